// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionparse.h"

mission_info Mission_info;
int All_teams_attack = 0;

const char *const Parse_object_flags[MAX_PARSE_OBJECT_FLAGS] = {
    "cargo-known", "ignore-count", "protect-ship", "reinforcement", "no-shields",
    "escort", "player-start", "no-arrival-music", "no-arrival-warp", "no-departure-warp",
    "locked", "invulnerable", "hidden-from-sensors", "scannable", "kamikaze",
    "no-dynamic", "red-alert-carry", "beam-protect-ship", "guardian", "special-warp",
};

const char *const Parse_object_flags_2[MAX_PARSE_OBJECT_FLAGS_2] = {
    "primitive-sensors", "no-subspace-drive", "nav-carry-status", "no-bank",
    "affected-by-gravity", "toggle-subsystem-scanning", "targetable-as-bomb", "no-builtin-messages",
    "primaries-locked", "secondaries-locked", "no-death-scream",
};
parse_object Parse_objects[MAX_PARSE_OBJECTS];
int Num_parse_objects = 0;
waypoint_list Waypoint_lists[MAX_WAYPOINT_LISTS];
int Num_waypoint_lists = 0;

void parse_object_dock_pair(parse_object *p1, parse_object *p2)
{
    ENGINE_STUB();
    (void)p1;
    (void)p2;
}

char Current_mission_filename[MISSION_FILENAME_LEN];

void mission_parse_release()
{
    ENGINE_STUB();
}

int mission_load(const char *filename)
{
    ENGINE_STUB();
    (void)filename;
    return -1;
}

int mission_read_info(const char *filename, mission_info *info, int mode)
{
    ENGINE_STUB();
    (void)filename;
    (void)info;
    (void)mode;
    return -1;
}

void mission_eval_arrivals_departures()
{
    ENGINE_STUB();
}

void mission_fix_up_player_ai()
{
    ENGINE_STUB();
}

int parse_object_create(parse_object *pobj)
{
    ENGINE_STUB();
    (void)pobj;
    return -1;
}
