/*
 * The mission file reader: the mission record and the header of a ".cv2"
 * file, the parse objects that stand for its ships before they exist, the
 * side tables the objects section fills, the wings section and the recently
 * played list.
 *
 * Invariants callers rely on:
 * - A mission file is read section by section in one fixed order; a missing
 *   required key or section abandons the load through the parser's abort and
 *   mission_load answers -1. Nothing is rolled back: after a failed load the
 *   tables hold whatever the readers reached.
 * - Every table here is a fixed global array with a count beside it; -1 in
 *   an index field means none. Names and lists read from a file are bounded
 *   by their slots (longer names are cut, extra entries dropped or refused).
 * - Parse objects stay valid until the next load or mission_parse_release;
 *   Subsys_status is released at the start of the next load and by
 *   mission_parse_release (which also empties the parse objects).
 */
#ifndef MISSION_MISSIONPARSE_H
#define MISSION_MISSIONPARSE_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct ai_profile;
struct object;
struct parse_dock_instance;
struct ship_class_info;

#ifndef NAME_LENGTH
#define NAME_LENGTH 32
#endif

// mission_info.game_type bits.
#define MISSION_TYPE_SINGLE 0x1
#define MISSION_TYPE_MULTI 0x2
#define MISSION_TYPE_TRAINING 0x4
#define MISSION_TYPE_MULTI_COOP 0x8
#define MISSION_TYPE_MULTI_TEAMS 0x10
#define MISSION_TYPE_MULTI_DOGFIGHT 0x20

// mission_info.flags bits.
#define MISSION_FLAG_SUBSPACE 0x1
#define MISSION_FLAG_NO_PROMOTION 0x2   // medals and promotions are withdrawn afterwards
#define MISSION_FLAG_FULLNEB 0x4        // the mission is inside a full nebula
#define MISSION_FLAG_NO_BUILTIN_MSGS 0x8
#define MISSION_FLAG_NO_TRAITOR 0x10    // friendly hits draw no reaction
#define MISSION_FLAG_SUPPORT_REPAIRS_HULL 0x40
#define MISSION_FLAG_BEAM_FREE_ALL 0x80     // turrets may fire their beams from the start
#define MISSION_FLAG_NO_BRIEFING 0x400
#define MISSION_FLAG_TOGGLE_DEBRIEFING 0x800
#define MISSION_FLAG_DOCK_TREE 0x2000   // dock groups are walked as whole trees
#define MISSION_FLAG_2D 0x4000          // ships keep their height and only turn
#define MISSION_FLAG_RED_ALERT 0x10000
#define MISSION_FLAG_SCRAMBLE 0x20000
#define MISSION_FLAG_NO_BUILTIN_COMMAND 0x40000
#define MISSION_FLAG_PLAYER_START_AI 0x80000  // the player's ship starts under AI control

#define MISSION_DESC_LENGTH 512
#define NOTES_LENGTH 1024
#define DATE_LENGTH 48

// Bytes of the header fields the checksum covers: name, author, version,
// created, modified as the file layout gives them.
#define MISSION_HEADER_CHECKSUM_BYTES 164

// Support ships of the mission.
struct support_ship_info {
    int arrival_location;    // 0 hyperspace, 1 near ship, 2 in front of ship, 3 docking bay
    int arrival_anchor;      // Anchor_names index or special value, -1 none
    int departure_location;  // 0 hyperspace, 1 docking bay
    int departure_anchor;
    float hull_repair_ceiling;       // percent of the maximum hull
    float subsystem_repair_ceiling;  // percent of a subsystem's maximum
    int max_support_ships;   // -1 no limit, 0 none allowed
    int ship_class;          // -1 any class of the requester's species
    int ships_used;
    int species_with_support;  // bit n: species n has a support class
};

struct mission_info {
    char name[NAME_LENGTH];
    char author[NAME_LENGTH];
    float version;
    char created[DATE_LENGTH];
    char modified[DATE_LENGTH];
    char notes[NOTES_LENGTH];
    char description[MISSION_DESC_LENGTH];
    int game_type;      // MISSION_TYPE_ bits
    int flags;          // MISSION_FLAG_ bits
    int player_count;
    int respawn_count;
    support_ship_info support;
    char squad_reassign_logo[NAME_LENGTH];
    char squad_reassign_name[NAME_LENGTH];
    char load_screen_640[NAME_LENGTH];   // loading-screen backgrounds; empty: the default
    char load_screen_1024[NAME_LENGTH];
    char skybox_model[NAME_LENGTH];      // "$Skybox model:"; empty: none
    char envmap_name[NAME_LENGTH];       // environment map; empty: rendered from the stars
    int contrail_speed_threshold;
    int ambient_light_level;             // 0xBBGGRR
    char event_music[NAME_LENGTH];
    char briefing_music[NAME_LENGTH];
    char substitute_event_music[NAME_LENGTH];
    char substitute_briefing_music[NAME_LENGTH];
    struct ai_profile *ai_profile;       // the mission's AI profile; null before a load
    fix start_time;                      // mission time at which the flight starts
};

extern mission_info Mission_info;

// 1 while the mission has "+All Teams Attack": every team uses its
// all-teams-at-war attack mask (iff_defs/iff_defs.h).
extern int All_teams_attack;
// "+NebAwacs:" (-1.0 when absent) and "+Storm:" ("none" at start).
extern float Neb_awacs_factor;
// Teams with their own player pool and briefing: 2 for a team-versus-team
// mission, else 1.
extern int Num_teams;

#define MISSION_FILENAME_LEN 32
// The mission file the next mission start loads (with or without extension).
extern char Current_mission_filename[MISSION_FILENAME_LEN];
// The name (with ".cv2") under which a mission file was last parsed
// successfully.
extern char Mission_filename[MISSION_FILENAME_LEN + 4];

#define MAX_RECENT_MISSIONS 10
// Recently played missions, base names, most recent first.
extern char Recent_missions[MAX_RECENT_MISSIONS][MISSION_FILENAME_LEN];
extern int Num_recent_missions;

// Ship flag names of the mission file: name k is parse-object flag bit k of
// the first flag word (Parse_object_flags) and of the second
// (Parse_object_flags_2). Team default ship flags use the same bits.
#define MAX_PARSE_OBJECT_FLAGS 20
#define MAX_PARSE_OBJECT_FLAGS_2 11
extern const char *const Parse_object_flags[MAX_PARSE_OBJECT_FLAGS];
extern const char *const Parse_object_flags_2[MAX_PARSE_OBJECT_FLAGS_2];

// parse_object.flags bits: 0..19 are the "+Flags:" names in order.
#define P_SF_CARGO_KNOWN 0x1
#define P_SF_REINFORCEMENT 0x8
#define P_SF_PLAYER_START_VALID 0x40
#define P_SF_SPECIAL_WARP 0x80000
#define P_SF_STEALTH 0x800000             // the class is stealthy
#define P_SF_DONT_COLLIDE_INVISIBLE 0x2000000
#define P_SF_USE_UNIQUE_ORDERS 0x4000000  // orders_accepted holds the squad orders
#define P_SF_DOCK_LEADER 0x8000000
#define P_SF_CANNOT_ARRIVE 0x10000000
#define P_SF_PLAYER_START_COPY 0x80000000u  // the saved player-start copy

// parse_object.flags2 bit: visited by the current dock-tree pass.
#define P2_DOCK_VISITED 0x80000000u

// Name tables of the "#Objects" keys, compared without regard to case (the
// behaviour names are the AI module's Ai_behavior_names).
#define MAX_STATUS_NAMES 3
#define MAX_ARRIVAL_NAMES 4
#define MAX_DEPARTURE_NAMES 2

#define ARRIVE_AT_LOCATION 0
#define ARRIVE_NEAR_SHIP 1
#define ARRIVE_IN_FRONT_OF_SHIP 2
#define ARRIVE_FROM_DOCK_BAY 3
#define DEPART_AT_LOCATION 0
#define DEPART_AT_DOCK_BAY 1

#define MAX_PARSE_OBJECTS 100
#define MAX_OBJECT_STATUS 10
#define MAX_TEXTURE_REPLACEMENTS 64

// One "$Texture Replace:" entry of a ship: names without extension; the new
// bitmap is negative when it could not be loaded.
struct texture_replacement {
    char ship_name[32];  // empty inside a parse object
    char old_texture[128];
    char new_texture[128];
    int new_texture_id;
};

struct parse_object {
    char name[NAME_LENGTH];
    parse_object *next, *prev;  // links of Arrival_list
    vec3d location;
    matrix orientation;
    int ship_class;
    int team;
    int ai_behavior;
    int ai_goals;               // formula node, -1 none
    signed char cargo1;         // Cargo_names index, -1 none
    int status_count;
    int status_description[MAX_OBJECT_STATUS];
    int status_type[MAX_OBJECT_STATUS];
    int status_target[MAX_OBJECT_STATUS];
    int first_status_entry;     // first Subsys_status record of this ship
    int status_entry_count;
    int initial_velocity;       // percent of maximum speed
    int initial_hull;
    int initial_shields;
    int arrival_location;
    int arrival_distance;
    int arrival_anchor;
    int arrival_paths;          // Path_restrictions index, then a path mask
    int arrival_cue;
    int arrival_delay;          // minus the seconds, or a started timestamp
    int departure_location;
    int departure_anchor;
    int departure_paths;
    int departure_cue;
    int departure_delay;
    char misc[NAME_LENGTH];
    int determination;
    int wing;
    int wing_position;
    uint flags;                 // "+Flags:" bits and P_SF_ bits
    uint flags2;                // "+Flags2:" bits and P2_DOCK_VISITED
    int escort_priority;
    int ai_class;
    int hotkey;
    int score;
    int orders_accepted;
    parse_dock_instance *dock_list;  // initial docking partners
    object *created_object;          // the latest ship made from it, or null
    int group;
    int persona_index;
    float kamikaze_damage;
    int special_exp_index;
    int special_hitpoint_index;
    ushort net_signature;
    int destroy_at;
    ubyte gauge_wing;
    ubyte gauge_slot;
    int respawn_count;
    int respawn_priority;
    signed char alt_type;       // Alt_type_names index, -1 none
    float max_hull;
    float max_shield;
    int texture_replace_count;
    texture_replacement texture_replacements[MAX_TEXTURE_REPLACEMENTS];
};

extern parse_object Parse_objects[MAX_PARSE_OBJECTS];
extern int Num_parse_objects;
// The fixed parse object a standalone server makes its own ship from.
extern parse_object Standalone_parse_object;
// Sentinel of the circular list of parse objects still waiting to arrive.
extern parse_object Arrival_list;

// Subsystem status records shared by the parse objects of a mission.
struct subsys_status {
    char name[NAME_LENGTH];
    float damage;            // percent
    int primary_banks[3];    // weapon classes; -999 in slot 0: class default
    int pbank_ammo[3];       // percent
    int secondary_banks[4];
    int sbank_ammo[4];
    int ai_class;            // -999: class default
    int cargo_name;          // Cargo_names index, -1 none
};
#define SUBSYS_STATUS_NO_CHANGE (-999)
#define SUBSYS_STATUS_GROWTH 25

extern subsys_status *Subsys_status;
extern int Subsys_index;       // records in use
extern int Subsys_status_size;  // records allocated

#define MAX_CARGO 30
extern char Cargo_names[MAX_CARGO][NAME_LENGTH];
extern int Num_cargo;

#define MAX_ANCHOR_NAMES 425
extern char Anchor_names[MAX_ANCHOR_NAMES][NAME_LENGTH];
extern int Num_anchor_names;
// Special anchors: 0x1000 + IFF for "<any team>", 0x1100 + IFF with "player".
#define SPECIAL_ARRIVAL_ANCHOR_FLAG 0x1000
#define SPECIAL_ARRIVAL_ANCHOR_PLAYER_FLAG 0x0100

#define MAX_PATH_RESTRICTIONS 10
#define MAX_SHIP_BAY_PATHS 10
#define PATH_MASK_NOT_COMPUTED 0x400
struct path_restriction {
    int num_paths;
    int cached_mask;  // PATH_MASK_NOT_COMPUTED until computed
    char path_names[MAX_SHIP_BAY_PATHS][NAME_LENGTH];
};
extern path_restriction Path_restrictions[MAX_PATH_RESTRICTIONS];
extern int Num_path_restrictions;

#define MAX_INITIAL_DOCKS 400
struct initial_dock {
    char docker[NAME_LENGTH];
    char dockee[NAME_LENGTH];
    char dockee_point[NAME_LENGTH];
    char docker_point[NAME_LENGTH];
};
extern initial_dock Initial_docks[MAX_INITIAL_DOCKS];
extern int Num_initial_docks;

#define MAX_ALT_TYPE_NAMES 25
extern char Alt_type_names[MAX_ALT_TYPE_NAMES][NAME_LENGTH];
extern int Num_alt_type_names;
// Appends an alternate type name (cut to its field) and returns its index;
// -1 for a null name or when the list is full.
int mission_alt_type_add(const char *name);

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

// Index of the first waypoint list of that name (case ignored); -1 for none
// or a null name.
int waypoint_list_lookup(const char *name);

// Reinforcements the player may call ("#Reinforcements").
#define MAX_REINFORCEMENTS 10
#define MAX_REINFORCEMENT_MESSAGES 5
#define REINFORCEMENT_TYPE_ATTACK_PROTECT 0
#define REINFORCEMENT_TYPE_REPAIR_REARM 1
#define NUM_REINFORCEMENT_TYPES 2

struct reinforcement {
    char name[NAME_LENGTH];  // a ship or wing of the mission
    int type;                // REINFORCEMENT_TYPE_, -1 for an unknown name
    int uses;                // "$Num times:"
    int num_used;
    int arrival_delay;       // seconds; 0 when not given
    int flags;               // run-time bits of the squad menu and the arrivals
    char no_messages[MAX_REINFORCEMENT_MESSAGES][NAME_LENGTH];   // message names, empty slots ""
    char yes_messages[MAX_REINFORCEMENT_MESSAGES][NAME_LENGTH];
};

// reinforcement.flags bit: its arrival cue came true, the player may call it.
#define REINFORCEMENT_AVAILABLE 0x1

extern reinforcement Reinforcements[MAX_REINFORCEMENTS];
extern int Num_reinforcements;

// Per team, the ship classes and weapons the player may pick ("#Players").
#define MAX_TEAM_POOLS 2
#define MAX_POOL_SHIP_CHOICES 130
#define MAX_POOL_WEAPONS 200
struct team_pool {
    int default_ship;  // ship class preselected for the player, -1 none
    int ship_choice_count;
    int ship_choice_class[MAX_POOL_SHIP_CHOICES];   // in file order
    int ship_choice_amount[MAX_POOL_SHIP_CHOICES];
    int weapon_amount[MAX_POOL_WEAPONS];            // per weapon class; 0 none
};
extern team_pool Team_pools[MAX_TEAM_POOLS];

// Section readers of the mission file, in file order: "#Plot Info" (optional),
// one "#Players" entry, "#Waypoints", one "#Reinforcements" entry,
// "#Background bitmaps", "#Asteroid Fields" and "#Music" (optional), then the
// set-up after the last section.
// Every reader leaves the parser in front of the next section. Entries over
// a table's size are read and dropped with a parse warning; names are cut to
// their slots.
void mission_parse_plot_info();
// One entry per team into Team_pools, team 0 first.
void mission_parse_player_pools();
// Jump nodes (created at once) and waypoint lists up to "#Messages".
void mission_parse_waypoints(mission_info *pm);
// One entry; one naming no ship or wing of the mission is dropped with a
// developer warning.
void mission_parse_reinforcement(mission_info *pm);
// Stars, light, nebula, the background lists (placed through the sky) and
// the environment map; unknown keys are skipped up to the next section.
void mission_parse_backgrounds(mission_info *pm);
// The suns and bitmaps of one background, emptied first.
struct background_t;
void mission_parse_background_list(background_t *background);
void mission_parse_asteroid_fields();
// Always resets the event music's choices first, then reads "#Music".
void mission_parse_music(mission_info *pm);
void mission_parse_post_checks();

// Frees the subsystem status list and the dock lists of the parse objects,
// and empties the mission header (Mission_info) (shutdown).
void mission_parse_release();

// Loads the mission file (folder part dropped, extension made ".cv2"): 0 on
// success, -1 when it could not be read or parsed or the name does not fit
// Current_mission_filename.
int mission_load(const char *filename);

// Opens and reads the whole mission file (a missing one is fatal). 0, or the
// parser's abort code; -1 for a name too long for Mission_filename.
// flags: MPF_ bits, passed to mission_parse_sections.
#define MPF_ONLY_MISSION_INFO 0x1
int mission_parse_file(const char *filename, int flags);

// Reads every section into pm in order (the parser points at the text).
void mission_parse_sections(mission_info *pm, int flags);

// Reads "#Mission Info": mode 0 in full, mode 1 up to "+Scramble:".
void mission_parse_info_section(mission_info *pm, int mode);

// Reads only the header of a mission file into info (null: Mission_info):
// 0 on success, -1 for a missing or empty file or an over-long name, else
// the parser's abort code.
int mission_read_info(const char *filename, mission_info *info = nullptr, int mode = 0);

// player_count of the file's header (read into Mission_info), -1 when the
// file cannot be read.
int mission_get_num_players(const char *filename);

// The "+Game Type Flags:" word of a file when it has the multiplayer bit,
// else 0; the mission's "$Name:" goes into name (32 bytes). A file that
// cannot be read or parsed answers 0.
int mission_get_multi_game_type(const char *filename, char *name);

// Puts the base name of filename at the head of Recent_missions.
void mission_recent_list_add(const char *filename);

// "#Objects" section and one of its entries (1 kept, 0 dropped).
void mission_parse_objects_section(mission_info *pm, int flags);
int mission_parse_objects(mission_info *pm, int flags, parse_object *pobj);
// Optional "#Alternate Types:", then the required "#Players" section.
void mission_parse_alt_types(mission_info *pm);
// Initial velocity, hull, shields and "+Subsystem:" blocks of one entry.
void mission_parse_initial_status(parse_object *pobj);
// "#Wings" section and one of its entries into Wings[Num_wings].
void mission_parse_wings_section(mission_info *pm);
void mission_parse_wings(mission_info *pm);

// Index of a new Subsys_status record with its defaults.
int subsys_status_alloc();

// Index of name in Anchor_names, appended when new; -1 when the list is
// full (with a warning).
int mission_anchor_get_or_add(const char *name);

// The special anchor value of "<any ...>" texts, else -1.
int anchor_special_value(const char *name);

// First member of Arrival_list with that name (case ignored) or signature;
// null when absent or for a null name.
parse_object *mission_find_arrival_parse_object(const char *name);
parse_object *mission_find_arrival_parse_object_by_sig(ushort net_signature);

// Serialises the header fields the checksum covers, little-endian, into out
// (MISSION_HEADER_CHECKSUM_BYTES bytes).
void mission_info_header_bytes(const mission_info *pm, ubyte *out);

// Arrivals and departures of ships and wings (every game-play frame).
void mission_eval_arrivals_departures();

// Player and AI fix-up after loading.
void mission_fix_up_player_ai();

// Creates the ship of a parse object (ships present at the start, arrivals,
// wing waves, the support ship): copies every mission-file property into the
// ship, its object, AI record and subsystems and, while the mission is in
// progress, does the arrival work (log, placement of a lone ship, hotkey,
// escort list). Returns the object number, or -1 when no ship could be made:
// then nothing of a ship is touched and created_object stays as it was.
int parse_object_create(parse_object *pobj);

// Puts an arriving ship at its arrival location (ARRIVE_ values) relative to
// the anchor (Anchor_names index or special anchor; -1 none): 1 when it was
// placed, 0 when it keeps where it was made (hyperspace, no anchor ship, no
// bay path). new_pos and new_orient, when given, receive the result.
int mission_set_arrival_location(int anchor, int location, int distance, int objnum, int path_mask,
                                 vec3d *new_pos = nullptr, matrix *new_orient = nullptr);

struct wing_record;
// Places the last count ships of the wing's present ships at the wing's
// arrival location; near and in-front arrivals fly in formation behind the
// first, which must have been placed. Waves arriving in flight warp in.
void mission_place_wing_wave(wing_record *wingp, int count);

// Moves a new special-warp ship onto the first special-warp device near its
// file position; its device object becomes -1 when none is near.
void parse_object_special_warp_place(parse_object *pobj, int shipnum, int objnum);

// Changes the class of a parse object that has not arrived: scales the two
// maxima and fits its first ("Pilot") status entry to the new class's banks.
// Nothing for a class outside the table.
void parse_object_change_class(parse_object *pobj, int new_class);

// Copies alternate type name index into dest (32 bytes); an index outside
// the list warns once per run and copies nothing; a null dest does nothing.
void mission_alt_type_get(int index, char *dest);

// Level page-in: merges newly created objects and re-initialises the AI of
// every player ship.
void mission_fix_up_player_ai();

// Non-zero when the loaded mission is a training mission.
int mission_is_training();

// Per frame after the arrivals: starts the departure of ships and wings whose
// departure cue holds and whose delay has passed.
void mission_eval_departures();

// Starts the departure of a ship: through its anchor's fighter bay when it
// can, else by warping out. 1 when started; 0 when it cannot leave (its
// departing flags are cleared and its AI mode becomes AI_MODE_NONE).
int mission_do_departure(object *objp);

// Replaces the Path_restrictions index in *path_field by the bay path mask of
// the anchor's model (0: no restriction). The mask is cached in the record,
// so records shared by several ships keep the first anchor's mask. Anchors
// that are not ships of "#Objects" give 0.
void mission_resolve_path_mask(int anchor, int *path_field);

struct dock_walk_info;
// Docked-group walk callback choosing the one arrival leader of a group
// docked at the start. The walk context: info->results.int_value counts the
// candidates (members whose arrival cue is not sticky false),
// info->params.int_value holds the Parse_objects index of the leader so far
// (-1 before the first). The member with the largest ship type index leads
// (the last visited on ties); the others' arrival cues become false.
void dock_leader_choose(parse_object *pobj, dock_walk_info *info);
// Runs dock_leader_choose over the docked group of pobj and reports a group
// without a leader or with several as developer warnings; the leader, or
// null.
parse_object *mission_dock_group_choose_leader(parse_object *pobj);

// ---------------------------------------------------------------------------
// Arrivals (missionarrive.cpp)
//
// A parse object waits while it is in Arrival_list (its next and prev both
// set). It leaves the list when its ship is made (a lone ship), when its
// docked group's leader arrives, or with its wing's last wave. Arrival and
// departure cues belong to the parse objects and wings: ships made from them
// only refer to the formulas.

// Ship index of the player's starting ship after the set-up; -1 none.
extern int Player_start_ship_index;
// Mission_info_checksum of the previous load (0 before the first).
extern ushort Previous_info_checksum;
// Arrival message and music pacing (timestamps; 0 never).
extern int Arrival_music_allowed;
extern int Enemy_arrival_msg_allowed;
extern int Enemy_arrival_msg_due;
#define MAX_ARRIVAL_TEAMS 2
extern int Team_arrival_msg_allowed[MAX_ARRIVAL_TEAMS];
extern int Team_arrival_msg_due[MAX_ARRIVAL_TEAMS];

// Mission start: path masks, docked groups and their leaders, the ships due
// now (the rest wait in Arrival_list) and every first wave that is due.
void mission_initial_arrivals();
// Links the parse objects of the "+Docked With:" entries and picks one
// arrival leader per docked group.
void mission_link_initial_docks();
// Creates a parse object at mission start when it is due (with its docked
// group; a "+Destroy At:" ship as drifted wreckage), else queues it.
void mission_create_initial_ship(parse_object *pobj);
// Per frame: the pending enemy-arrival message, lone ships, the arriving
// support ship and wing waves.
void mission_check_arrivals();
// Arrival check of one waiting parse object: the object number of the ship
// it made, or -1 (cue false, delay running, carrier missing, reinforcement).
int mission_try_ship_arrival(parse_object *pobj);
// Creates the next wave of a wing: count ships (at most six present). Without
// force the cue, delays, carrier and wave timer must allow it. skip passes
// over that many waiting members in multiplayer (-1 none). Returns count when
// a wave was created, else 0.
int wing_create_wave(int wingnum, int count, int force, int skip);
// Creates a parse object's ship with its whole docked group, docked; a lone
// ship arriving in flight warps in. The object number, or -1.
int parse_object_create_arriving(parse_object *pobj);
// Takes a parse object out of Arrival_list (nothing when not in it).
void mission_arrival_list_remove(parse_object *pobj);

// ---------------------------------------------------------------------------
// The support ship (missionsupport.cpp)

#define MAX_SUPPORT_WAITING 5
// Set while a support ship is on its way.
extern parse_object *Support_ship_arriving;

// Empties the queue: no support ship on its way, nobody waiting.
void mission_support_queue_reset();
// Brings a support ship in for the requester, or puts the requester on the
// waiting list of the one on its way.
void mission_warp_in_support_ship(object *requester);
// 1 when a support ship is on its way and the ship waits for it.
int mission_is_ship_awaiting_support(const object *objp);
// 1 when the ship was on the waiting list and has left it.
int mission_remove_from_support_queue(object *objp);
// The support ship (object number) has arrived: the waiting ships are handed
// to it and the queue is emptied.
void mission_support_ship_arrived(int objnum);

#endif
