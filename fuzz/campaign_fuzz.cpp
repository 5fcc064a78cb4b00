// Campaign files (".cc2"): the whole read through mission_campaign_load
// (header, pools, mission blocks with their branch and loop formulas), the
// header readers, the two mission-name readers and the campaign list.
//
// Input: one mode byte, then the campaign text.
// Mode bits: 0 tolerate parse errors (-noparseerrors); 1-2 the entry point
// (0 the load, 1 the info and type readers, 2 the mission-name readers,
// 3 the campaign list).
//
// What must hold: no read or write outside the tables (the sanitizers watch
// them); at most 100 missions; every name terminated within its field; every
// formula the campaign holds is a marked node of the pool; clearing releases
// every string.
#include "fuzz_util.h"

#include "cmdline/cmdline.h"
#include "mission/missioncampaign.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const char *slot, size_t size)
{
    return std::memchr(slot, '\0', size) != nullptr;
}

bool marked_formula(int node)
{
    return node == -1 || (node >= 0 && node < Num_sexp_nodes && (Sexp_nodes[node].type & SEXP_NODE_MARKED));
}

void check_campaign()
{
    fuzz_check(Campaign.num_missions >= 0 && Campaign.num_missions <= MAX_CAMPAIGN_MISSIONS, "mission count");
    fuzz_check(terminated(Campaign.name, sizeof(Campaign.name)), "campaign name");
    fuzz_check(terminated(Campaign.filename, sizeof(Campaign.filename)), "campaign file name");
    fuzz_check(Campaign.type >= 0 && Campaign.type <= CAMPAIGN_TYPE_MULTI_TEAMS, "campaign type");
    for (int i = 0; i < Campaign.num_missions; i++) {
        const campaign_mission &cm = Campaign.missions[i];
        fuzz_check(!cm.name || std::strlen(cm.name) < 32, "mission name length");
        fuzz_check(terminated(cm.briefing_cutscene, sizeof(cm.briefing_cutscene)), "briefing cutscene");
        fuzz_check(marked_formula(cm.formula), "branch formula");
        fuzz_check(marked_formula(cm.mission_loop_formula), "loop formula");
        fuzz_check(!cm.mission_loop_brief_anim || std::strlen(cm.mission_loop_brief_anim) < 32, "loop anim");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    Num_ship_classes = 2;
    std::strcpy(Ship_classes[0].name, "Falcon");
    Ship_classes[0].flags = SCF_PLAYER_SHIP;
    std::strcpy(Ship_classes[1].name, "Freighter");
    Num_weapon_types = 1;
    std::strcpy(Weapon_classes[0].name, "Lancer");
    player_init();
    std::strcpy(Player->callsign, "Fuzz");
    mission_campaign_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const std::string text = in.rest();
    fuzz_write_file(fuzz_user_dir() + "/data/missions/fuzz.cc2", text.data(), text.size());
    fuzz_rebuild_index();
    Cmdline_noparseerrors = (mode & 1) ? 1 : 0;

    try {
        switch ((mode >> 1) & 3) {
        case 0:
            mission_campaign_load("fuzz", Player, 1);
            check_campaign();
            break;
        case 1: {
            char name[32];
            int type = 0;
            int players = 0;
            char *desc = nullptr;
            if (mission_campaign_get_info("fuzz", name, &type, &players, &desc)) {
                fuzz_check(terminated(name, sizeof(name)), "info name");
                fuzz_check(type >= 0 && type <= 2, "info type");
            }
            fuzz_check(!desc || std::strlen(desc) < CAMPAIGN_DESC_LENGTH, "description length");
            mem_free(desc);
            mission_campaign_get_type("fuzz.cc2", name);
            break;
        }
        case 2: {
            char *names[8] = {};
            const int n = mission_campaign_get_mission_names("fuzz", names, 8);
            fuzz_check(n >= -1 && n <= 8, "mission name count");
            for (int i = 0; i < n; i++) {
                fuzz_check(std::strlen(names[i]) < 32, "mission name");
                mem_free(names[i]);
            }
            static char slots[MAX_CAMPAIGN_MISSIONS][32];
            int count = 0;
            mission_campaign_read_mission_list("fuzz.cc2", slots, &count);
            fuzz_check(count >= 0 && count <= MAX_CAMPAIGN_MISSIONS, "mission list count");
            break;
        }
        default:
            campaign_list_build(1, 1, 0);
            fuzz_check(Campaign_list_count >= 0 && Campaign_list_count <= 1, "list count");
            campaign_list_free();
            break;
        }
    } catch (const fuzz_fatal &) {
        // The process would have ended: nothing of this read is used again.
        fuzz_close_open_files();
    }
    mission_campaign_clear();
    campaign_list_free();
    for (int i = 0; i < Num_sexp_nodes; i++) {
        Sexp_nodes[i].type &= ~SEXP_NODE_MARKED;
    }
    Cmdline_noparseerrors = 0;
    return 0;
}
