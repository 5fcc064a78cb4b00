/*
 * The mission record filled from the mission file, and the parse objects
 * that stand for its ships before they are created.
 *
 * Only the fields the game loop and the object world touch are laid out so
 * far.
 */
#ifndef MISSION_MISSIONPARSE_H
#define MISSION_MISSIONPARSE_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct ai_profile;
struct object;
struct parse_dock_instance;

#define MISSION_FLAG_SUBSPACE 0x1
#define MISSION_FLAG_FULLNEB 0x4      // the mission is inside a full nebula
#define MISSION_FLAG_DOCK_TREE 0x2000  // dock groups are walked as whole trees
#define MISSION_FLAG_2D 0x4000         // ships keep their height and only turn

#define MISSION_TYPE_SINGLE 0x1
#define MISSION_TYPE_MULTI 0x2
#define MISSION_TYPE_TRAINING 0x4

struct mission_info {
    int flags;                // MISSION_FLAG_ bits
    struct ai_profile *ai_profile;  // the mission's AI profile; null before a load
    char load_screen_640[32];   // loading-screen backgrounds; empty: the default
    char load_screen_1024[32];
    char envmap_name[32];       // environment map; empty: rendered from the stars
    int ambient_light_level;    // 0xBBGGRR
    fix start_time;             // mission time at which the flight starts
    char skybox_model[32];      // "$Skybox model:"; empty: none
    int game_type;              // MISSION_TYPE_ bits
    char substitute_event_music[32];     // soundtrack tried before the mission's own; "None"
    char substitute_briefing_music[32];  // briefing track tried before the mission's own; "None"
};

extern mission_info Mission_info;

// 1 while the mission has "+All Teams Attack": every team uses its
// all-teams-at-war attack mask (iff_defs/iff_defs.h).
extern int All_teams_attack;

// Ship flag names of the mission file: name k is parse-object flag bit k of
// the first flag word (Parse_object_flags) and of the second
// (Parse_object_flags_2). Team default ship flags use the same bits.
#define MAX_PARSE_OBJECT_FLAGS 20
#define MAX_PARSE_OBJECT_FLAGS_2 11
extern const char *const Parse_object_flags[MAX_PARSE_OBJECT_FLAGS];
extern const char *const Parse_object_flags_2[MAX_PARSE_OBJECT_FLAGS_2];

#define MAX_PARSE_OBJECTS 100
#define MAX_TEXTURE_REPLACEMENTS 64

// One "$Texture Replace:" entry of a ship: names without extension; the new
// bitmap is negative when it could not be loaded.
struct texture_replacement {
    char ship_name[32];  // empty inside a parse object
    char old_texture[128];
    char new_texture[128];
    int new_texture_id;
};

// parse_object.flags2 bit: visited by the current dock-tree pass.
#define P2_DOCK_VISITED 0x80000000u

struct parse_object {
    char name[32];
    uint flags2;
    parse_dock_instance *dock_list;  // initial docking partners
    object *created_object;          // the latest ship made from it, or null
    int texture_replace_count;
    texture_replacement texture_replacements[MAX_TEXTURE_REPLACEMENTS];
};

extern parse_object Parse_objects[MAX_PARSE_OBJECTS];
extern int Num_parse_objects;

// Docks the created ships of two parse objects at the dock points the
// mission names; nothing when a ship or a dock point is missing.
void parse_object_dock_pair(parse_object *p1, parse_object *p2);

#define MAX_WAYPOINT_LISTS 32
#define MAX_WAYPOINTS_PER_LIST 20

// One waypoint path of the mission.
struct waypoint_list {
    char name[32];
    int count;  // points in use, at most MAX_WAYPOINTS_PER_LIST
    char flags[MAX_WAYPOINTS_PER_LIST];
    vec3d waypoints[MAX_WAYPOINTS_PER_LIST];
};

extern waypoint_list Waypoint_lists[MAX_WAYPOINT_LISTS];
extern int Num_waypoint_lists;

#define MISSION_FILENAME_LEN 32
// The mission file the next mission start loads (with or without extension).
extern char Current_mission_filename[MISSION_FILENAME_LEN];

// Frees the subsystem status list and the dock lists of the parse objects
// (shutdown).
void mission_parse_release();

// Loads the mission file (extension made ".cv2"): 0 on success, -1 when it
// could not be read or parsed.
int mission_load(const char *filename);

// Reads only the header of a mission file into info (null: Mission_info):
// 0 on success, -1 for a missing or empty file, else the parse error code.
int mission_read_info(const char *filename, mission_info *info = nullptr, int mode = 0);

// Arrivals and departures of ships and wings (every game-play frame).
void mission_eval_arrivals_departures();

// Player and AI fix-up after loading.
void mission_fix_up_player_ai();

// Creates the ship of a parse object: its object number, -1 on failure.
int parse_object_create(parse_object *pobj);

#endif
