// Pilot files (".pl2" and ".plr"): the whole reader with its version gates,
// the statistics, loadout, red-alert and tech-room blocks, the conversion of
// an earlier single-player pilot, and the header check of the pilot lists.
//
// Input: a mode byte, then the file. Mode bit 0: read as a multiplayer pilot
// (".plr" in the multiplayer folder) instead of a single-player one; bit 1:
// read into another record than the current pilot; bit 2: the single-player
// file is an earlier ".plr" in the single-player folder (read and converted).
//
// What must hold: no read or write outside the records (the sanitizers watch
// them); a refused file changes neither the record nor the program's
// settings; a file that was read leaves every text terminated and every
// index and count within its range.
#include "fuzz_util.h"

#include "cfile/cfile.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "hud/hudconfig.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "playerman/managepilot.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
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

std::string folder_path(int path_type, const char *name)
{
    char buf[CF_MAX_PATH_LENGTH];
    if (!cf_build_path(buf, sizeof(buf), path_type, name)) {
        return "";
    }
    return buf;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    // Two weapon classes that loadouts and red-alert records can name.
    Num_weapon_types = 2;
    std::strcpy(Weapon_classes[0].name, "Lancer");
    std::strcpy(Weapon_classes[1].name, "Hornet Pod");
    player_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int mode = data[0];
    const bool multi = (mode & 1) != 0;
    const bool other = (mode & 2) != 0;
    const bool earlier = !multi && (mode & 4) != 0;

    const std::string single_file = folder_path(CF_TYPE_SINGLE_PLAYERS, "Fuzz.pl2");
    const std::string earlier_file = folder_path(CF_TYPE_SINGLE_PLAYERS, "Fuzz.plr");
    const std::string multi_file = folder_path(CF_TYPE_MULTI_PLAYERS, "Fuzz.plr");
    fuzz_remove_file(single_file);
    fuzz_remove_file(earlier_file);
    fuzz_remove_file(multi_file);
    const std::string &target = multi ? multi_file : (earlier ? earlier_file : single_file);
    fuzz_write_file(target, data + 1, size - 1);

    player *rec = other ? &Players[1] : Player;
    const player before = *rec;
    const hud_settings hud_before = Hud_settings;
    const short key_before = Control_config[0].key_id;

    int rank = -1;
    pilot_verify_file("Fuzz", multi ? 0 : 1, &rank);
    fuzz_check(rank == -1 || (rank >= 0 && rank <= 9), "the header check gave a rank out of range");

    const int result = pilot_file_read("Fuzz", multi ? 0 : 1, rec);
    if (result != 0) {
        fuzz_check(std::memcmp(rec, &before, sizeof(before)) == 0, "a refused file changed the record");
        fuzz_check(std::memcmp(&Hud_settings, &hud_before, sizeof(hud_before)) == 0,
                   "a refused file changed the HUD configuration");
        fuzz_check(Control_config[0].key_id == key_before, "a refused file changed the bindings");
        return 0;
    }
    fuzz_check(terminated(rec->callsign, sizeof(rec->callsign)), "callsign not terminated");
    fuzz_check(terminated(rec->pilot_image, sizeof(rec->pilot_image)), "pilot image not terminated");
    fuzz_check(terminated(rec->squad_image, sizeof(rec->squad_image)), "squad image not terminated");
    fuzz_check(terminated(rec->squad_name, sizeof(rec->squad_name)), "squad name not terminated");
    fuzz_check(terminated(rec->campaign_file, sizeof(rec->campaign_file)), "campaign not terminated");
    fuzz_check(rec->num_variables >= 0 && rec->num_variables <= MAX_PLAYER_VARIABLES, "variable count out of range");
    for (int i = 0; i < rec->num_variables; i++) {
        fuzz_check(terminated(rec->variables[i].text, sizeof(rec->variables[i].text)) &&
                       terminated(rec->variables[i].name, sizeof(rec->variables[i].name)),
                   "a variable is not terminated");
    }
    fuzz_check(rec->stats.rank >= 0 && rec->stats.rank <= 9, "rank out of range");
    fuzz_check(Hud_settings.radar_range >= 0 && Hud_settings.radar_range <= 2, "radar range out of range");
    fuzz_check(Num_recent_missions >= 0 && Num_recent_missions <= MAX_RECENT_MISSIONS, "recent missions out of range");
    for (int i = 0; i < Num_recent_missions; i++) {
        fuzz_check(terminated(Recent_missions[i], sizeof(Recent_missions[i])), "a recent mission is not terminated");
    }
    fuzz_check(game_skill_level >= 0 && game_skill_level < NUM_SKILL_LEVELS, "skill out of range");
    for (int i = 0; i < CONTROL_AXIS_COUNT; i++) {
        fuzz_check(Joy_axis_binding[i] >= -1 && Joy_axis_binding[i] < CONTROL_JOY_AXIS_COUNT, "axis out of range");
    }
    fuzz_check(Red_alert_num_slots >= 0 && Red_alert_num_slots <= MAX_RED_ALERT_SLOTS, "red-alert count out of range");
    for (int i = 0; i < Red_alert_num_slots; i++) {
        const red_alert_ship_status &ras = Red_alert_wingman_status[i];
        fuzz_check(terminated(ras.name, sizeof(ras.name)), "a red-alert name is not terminated");
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            fuzz_check(ras.wep[b] >= -1 && ras.wep[b] < Num_weapon_types, "a red-alert weapon names no class");
        }
    }
    for (const loadout_slot &slot : Stored_loadout.slots) {
        for (int w : slot.weapon_class) {
            fuzz_check(w >= -1 && w < Num_weapon_types, "a loadout weapon names no class");
        }
    }
    fuzz_check(terminated(Stored_loadout.mission_filename, sizeof(Stored_loadout.mission_filename)) &&
                   terminated(Stored_loadout.mission_modified, sizeof(Stored_loadout.mission_modified)),
               "loadout texts not terminated");
    return 0;
}
