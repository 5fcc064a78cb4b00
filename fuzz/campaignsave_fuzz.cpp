// Campaign saves (".cs2", and the older ".csg" with its ".css" statistics
// file): mission_campaign_savefile_load with its version gates, the mission
// blocks, the red-alert block, tech flags, loadout and statistics, the merge
// and the conversion of older versions.
//
// Input: a mode byte, a 16-bit length L, then L bytes of save and the rest as
// the statistics file. Mode bit 0: the save is the older ".csg"; bit 1: a
// statistics file is present; bit 2: a merge (the pilot's current campaign)
// rather than a full load.
//
// What must hold: no read or write outside the records (the sanitizers watch
// them); a refused save changes nothing of the campaign, the pilot's
// statistics, the red-alert records or the loadout; an accepted one leaves
// counts and classes within their ranges and every text terminated.
#include "fuzz_util.h"

#include "cfile/cfile.h"
#include "menuui/techmenu.h"
#include "mission/missioncampaign.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"
#include "missionui/redalert_internal.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const char *text, size_t size)
{
    return std::memchr(text, '\0', size) != nullptr;
}

std::string single_path(const char *name)
{
    char buf[CF_MAX_PATH_LENGTH];
    if (!cf_build_path(buf, sizeof(buf), CF_TYPE_SINGLE_PLAYERS, name)) {
        return "";
    }
    return buf;
}

// What a save can change, compared by value.
struct snapshot {
    int prev, next, loop_reentry, loop_enabled, completed_count;
    int completed[MAX_CAMPAIGN_MISSIONS];
    ubyte ships_allowed[130];
    int score;
    int red_alert_slots;
    char loadout_file[32];
};

snapshot take()
{
    snapshot s;
    std::memset(&s, 0, sizeof(s));
    s.prev = Campaign.prev_mission;
    s.next = Campaign.next_mission;
    s.loop_reentry = Campaign.loop_reentry;
    s.loop_enabled = Campaign.loop_enabled;
    s.completed_count = Campaign.num_missions_completed;
    for (int i = 0; i < MAX_CAMPAIGN_MISSIONS; i++) {
        s.completed[i] = Campaign.missions[i].completed;
    }
    std::memcpy(s.ships_allowed, Campaign.ships_allowed, sizeof(s.ships_allowed));
    s.score = Player->stats.score;
    s.red_alert_slots = Red_alert_num_slots;
    std::memcpy(s.loadout_file, Stored_loadout.mission_filename, sizeof(s.loadout_file));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    Num_ship_classes = 2;
    std::strcpy(Ship_classes[0].name, "Falcon");
    std::strcpy(Ship_classes[1].name, "Kestrel");
    Num_weapon_types = 2;
    std::strcpy(Weapon_classes[0].name, "Lancer");
    std::strcpy(Weapon_classes[1].name, "Hornet");
    Techroom_intel_count = 2;
    player_init();
    std::strcpy(Player->callsign, "Fuzz");
    mission_campaign_init();
    std::strcpy(Campaign.filename, "run");
    Campaign.num_missions = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const size_t save_size = in.u16();
    const std::string save = in.take(save_size);
    const std::string stats = in.rest();

    const std::string current = single_path("Fuzz.run.cs2");
    const std::string older = single_path("Fuzz.run.csg");
    const std::string stats_file = single_path("Fuzz.run.css");
    fuzz_remove_file(current);
    fuzz_remove_file(older);
    fuzz_remove_file(stats_file);
    fuzz_write_file((mode & 1) ? older : current, save.data(), save.size());
    if (mode & 2) {
        fuzz_write_file(stats_file, stats.data(), stats.size());
    }
    std::strcpy(Player->campaign_file, (mode & 4) ? "run" : "other");

    // A fresh campaign record each time.
    mission_campaign_clear();
    mission_campaign_init();
    std::strcpy(Campaign.filename, "run");
    const snapshot before = take();

    const int result = mission_campaign_savefile_load("run", Player);
    if (!result) {
        const snapshot after = take();
        fuzz_check(std::memcmp(&before, &after, sizeof(before)) == 0, "a refused save changed the campaign");
    } else {
        fuzz_check(Campaign.num_missions_completed >= 0 &&
                       Campaign.num_missions_completed <= MAX_CAMPAIGN_MISSIONS,
                   "completed count");
        for (const campaign_mission &cm : Campaign.missions) {
            fuzz_check(cm.num_goals >= 0 && (cm.num_goals == 0 || cm.goals), "goal count");
            fuzz_check(cm.num_events >= 0 && (cm.num_events == 0 || cm.events), "event count");
            for (int g = 0; g < cm.num_goals; g++) {
                fuzz_check(terminated(cm.goals[g].name, sizeof(cm.goals[g].name)), "goal name");
            }
            for (int v = 0; v < cm.num_saved_variables; v++) {
                fuzz_check(terminated(cm.saved_variables[v].name, sizeof(cm.saved_variables[v].name)) &&
                               terminated(cm.saved_variables[v].text, sizeof(cm.saved_variables[v].text)),
                           "variable texts");
            }
        }
        fuzz_check(Red_alert_num_slots >= 0 && Red_alert_num_slots <= MAX_RED_ALERT_SLOTS, "red-alert count");
        for (int i = 0; i < Red_alert_num_slots; i++) {
            const red_alert_ship_status &r = Red_alert_wingman_status[i];
            fuzz_check(r.ship_class >= -1 && r.ship_class < Num_ship_classes, "red-alert class");
            for (int w : r.wep) {
                fuzz_check(w >= -1 && w < Num_weapon_types, "red-alert weapon");
            }
        }
        for (const loadout_slot &slot : Stored_loadout.slots) {
            fuzz_check(slot.ship_class >= -1 && slot.ship_class < Num_ship_classes, "loadout ship");
            for (int w : slot.weapon_class) {
                fuzz_check(w >= -1 && w < Num_weapon_types, "loadout weapon");
            }
        }
        fuzz_check(terminated(Stored_loadout.mission_filename, sizeof(Stored_loadout.mission_filename)) &&
                       terminated(Stored_loadout.mission_modified, sizeof(Stored_loadout.mission_modified)),
                   "loadout texts");
    }
    fuzz_check(fuzz_open_file_count() == 0, "a file was left open");
    return 0;
}
