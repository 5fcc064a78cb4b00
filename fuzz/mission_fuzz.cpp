// Mission files: the whole load of a mission text through mission_load (the
// header, every section: briefings, objects, wings, waypoints and jump nodes,
// reinforcements, backgrounds, pools, asteroids, music), the two header
// reads and the multiplayer list scan.
//
// Input: one mode byte, then the mission text.
// Mode bits: 0 tolerate parse errors (-noparseerrors); 1-2 the entry point
// (0 mission_load, 1 header read mode 0, 2 header read mode 1, 3 the
// multiplayer scan); 3 a multiplayer game; 4 a dogfight game.
//
// What must hold: no read or write outside the tables (the sanitizers watch
// them); the counts stay within their tables; every name stays terminated
// within its slot.
#include "fuzz_util.h"

#include "cmdline/cmdline.h"
#include "asteroid/asteroid.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "jumpnode/jumpnode.h"
#include "mission/missionbriefcommon.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "parse/sexp.h"
#include "ship/ship.h"
#include "starfield/starfield.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const char *slot, size_t size)
{
    return memchr(slot, '\0', size) != nullptr;
}

void check_tables()
{
    fuzz_check(Num_parse_objects >= 0 && Num_parse_objects <= MAX_PARSE_OBJECTS, "parse object count");
    fuzz_check(Num_wings >= 0 && Num_wings <= MAX_WINGS, "wing count");
    fuzz_check(Num_cargo >= 0 && Num_cargo <= MAX_CARGO, "cargo count");
    fuzz_check(Num_anchor_names >= 0 && Num_anchor_names <= MAX_ANCHOR_NAMES, "anchor count");
    fuzz_check(Num_path_restrictions >= 0 && Num_path_restrictions <= MAX_PATH_RESTRICTIONS, "path count");
    fuzz_check(Num_initial_docks >= 0 && Num_initial_docks <= MAX_INITIAL_DOCKS, "dock count");
    fuzz_check(Num_alt_type_names >= 0 && Num_alt_type_names <= MAX_ALT_TYPE_NAMES, "alternate type count");
    fuzz_check(Subsys_index >= 0 && Subsys_index <= Subsys_status_size, "subsystem status count");
    for (int i = 0; i < Num_parse_objects; i++) {
        const parse_object &p = Parse_objects[i];
        fuzz_check(terminated(p.name, sizeof(p.name)), "parse object name");
        fuzz_check(p.status_count >= 0 && p.status_count <= MAX_OBJECT_STATUS, "status count");
        fuzz_check(p.texture_replace_count >= 0 && p.texture_replace_count <= MAX_TEXTURE_REPLACEMENTS,
                   "texture replacement count");
        fuzz_check(p.cargo1 >= -1 && p.cargo1 < MAX_CARGO, "cargo index");
        fuzz_check(p.first_status_entry + p.status_entry_count <= Subsys_index, "subsystem status range");
    }
    for (int i = 0; i < Num_wings; i++) {
        fuzz_check(terminated(Wings[i].name, sizeof(Wings[i].name)), "wing name");
        fuzz_check(Wings[i].ships_per_wave >= 0 && Wings[i].ships_per_wave <= MAX_SHIPS_PER_WING, "wing size");
    }
    fuzz_check(Num_waypoint_lists >= 0 && Num_waypoint_lists <= MAX_WAYPOINT_LISTS, "waypoint list count");
    for (int i = 0; i < Num_waypoint_lists; i++) {
        fuzz_check(Waypoint_lists[i].count >= 0 && Waypoint_lists[i].count <= MAX_WAYPOINTS_PER_LIST, "waypoints");
        fuzz_check(terminated(Waypoint_lists[i].name, sizeof(Waypoint_lists[i].name)), "waypoint list name");
    }
    fuzz_check(Num_reinforcements >= 0 && Num_reinforcements <= MAX_REINFORCEMENTS, "reinforcement count");
    for (int i = 0; i < MAX_TEAM_POOLS; i++) {
        const team_pool &pool = Team_pools[i];
        fuzz_check(pool.ship_choice_count >= 0 && pool.ship_choice_count <= MAX_POOL_SHIP_CHOICES, "ship choices");
        for (int j = 0; j < pool.ship_choice_count; j++) {
            fuzz_check(pool.ship_choice_class[j] >= 0 && pool.ship_choice_class[j] < MAX_SHIP_CLASSES, "choice class");
        }
    }
    fuzz_check(Num_stars >= 0 && Num_stars <= MAX_STARS, "star count");
    fuzz_check(Num_mission_backgrounds >= 0 && Num_mission_backgrounds <= MAX_MISSION_BACKGROUNDS, "backgrounds");
    fuzz_check(Asteroid_field.initial_count >= 0, "asteroid count");
    for (int t = 0; t < MAX_TEAM_BRIEFINGS; t++) {
        const briefing &b = Briefings[t];
        fuzz_check(b.num_stages >= 0 && b.num_stages <= MAX_BRIEF_STAGES, "briefing stages");
        for (const brief_stage &s : b.stages) {
            fuzz_check(s.num_icons >= 0 && s.num_icons <= MAX_BRIEF_STAGE_ICONS, "icon count");
            fuzz_check(s.num_lines >= 0 && s.num_lines <= MAX_BRIEF_STAGE_LINES, "line count");
            for (int l = 0; l < s.num_lines; l++) {
                fuzz_check(s.lines[l].start_icon >= 0 && s.lines[l].start_icon < s.num_icons &&
                               s.lines[l].end_icon >= 0 && s.lines[l].end_icon < s.num_icons,
                           "line icons");
            }
            for (int k = 0; k < s.num_icons; k++) {
                fuzz_check(terminated(s.icons[k].label, sizeof(s.icons[k].label)), "icon label");
            }
        }
        fuzz_check(Debriefings[t].num_stages >= 0 && Debriefings[t].num_stages <= MAX_DEBRIEF_STAGES, "debriefing");
        fuzz_check(Cmd_briefs[t].num_stages >= 0 && Cmd_briefs[t].num_stages <= MAX_CMD_BRIEF_STAGES, "command brief");
    }
    fuzz_check(terminated(Mission_info.name, sizeof(Mission_info.name)), "mission name");
    fuzz_check(terminated(Mission_info.notes, sizeof(Mission_info.notes)), "mission notes");
    fuzz_check(terminated(Mission_info.description, sizeof(Mission_info.description)), "mission description");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    iff_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const std::string text = in.rest();
    fuzz_write_file(fuzz_user_dir() + "/data/missions/fuzz.cv2", text.data(), text.size());
    fuzz_rebuild_index();

    Cmdline_noparseerrors = (mode & 1) ? 1 : 0;
    game_mode = (mode & 8) ? GM_MULTIPLAYER : GM_NORMAL;
    netgame.type_flags = (mode & 16) ? NG_TYPE_DOGFIGHT : 0;
    const char *starting[] = {"Alpha", "Beta", "Gamma"};
    const char *tvt[] = {"Alpha", "Zeta"};
    for (int i = 0; i < MAX_STARTING_WINGS; i++) {
        strcpy(Starting_wing_names[i], starting[i]);
    }
    for (int i = 0; i < MAX_TVT_WINGS; i++) {
        strcpy(Tvt_wing_names[i], tvt[i]);
    }

    // What a level start does before a mission is loaded: the set-up after
    // reading creates the mission's ships in a fresh object world.
    obj_init();
    ship_level_init();
    try {
        mission_info info;
        char name[NAME_LENGTH];
        switch ((mode >> 1) & 3) {
        case 0:
            mission_load("fuzz");
            break;
        case 1:
            mission_read_info("fuzz", &info, 0);
            break;
        case 2:
            mission_read_info("fuzz", &info, 1);
            break;
        default:
            mission_get_multi_game_type("fuzz.cv2", name);
            break;
        }
        check_tables();
    } catch (const fuzz_fatal &) {
        // The process would have ended: nothing of this load is used again.
        fuzz_close_open_files();
    }
    for (int i = 0; i < Num_sexp_nodes; i++) {
        Sexp_nodes[i].type &= ~SEXP_NODE_MARKED;
    }
    mission_parse_release();
    // What a level close frees.
    jumpnode_level_close();
    briefs_free();
    debriefs_free();
    game_mode = GM_NORMAL;
    netgame.type_flags = 0;
    return 0;
}
