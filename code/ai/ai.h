/*
 * AI records of the ships, the AI classes of "ai.tbl" with their values per
 * skill level, the mission-level AI tables, the steering primitive that
 * every AI behaviour and every homing weapon turns with, and the prediction
 * queries the behaviours ask (where an object will be, whether a path runs
 * into a ship).
 *
 * Invariants callers rely on:
 * - Ai_info holds MAX_AI_INFO records; a record is free while its ship_index
 *   is -1. Only ship creation and deletion take and free records.
 * - No function here accepts an AI index outside 0..MAX_AI_INFO - 1: such an
 *   index is refused (nothing happens, or null/-1 comes back).
 * - An AI class index outside 0..Num_ai_classes - 1 (a ship class whose
 *   "$AI Class:" named no class) is never used to index Ai_classes: class 0
 *   stands in for it, with a warning.
 * - Every value that depends on the skill level is an array of
 *   NUM_SKILL_LEVELS indexed by game_skill_level.
 * - Every 16.16 time held here is a 32-bit fix.
 */
#ifndef AI_AI_H
#define AI_AI_H

#include "ai/aigoals.h"
#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;
struct ship_subsys;
struct flight_controls;
struct ship_weapon;
struct ship;

#define MAX_AI_INFO 400
#define AI_CLASS_NAME_LENGTH 32
#define AI_SKILL_LEVELS 5

// The game's skill level as an index into the per-skill tables: kept within
// 0 to AI_SKILL_LEVELS - 1, whatever was stored.
int ai_skill_index();

#define MAX_IGNORE_NEW_OBJECTS 7
#define AI_IGNORE_EMPTY -2000

// The goal-target name pool.
#define MAX_AI_GOAL_NAMES 100
#define AI_GOAL_NAME_LENGTH 32

// The good-secondary table.
#define MAX_AI_GOOD_SECONDARIES 10

// Behaviour modes (ai_info.mode).
#define AI_MODE_CHASE 0
#define AI_MODE_EVADE 1
#define AI_MODE_GET_BEHIND 2
#define AI_MODE_STAY_NEAR 3
#define AI_MODE_STILL 4
#define AI_MODE_GUARD 5
#define AI_MODE_AVOID 6
#define AI_MODE_WAYPOINTS 7
#define AI_MODE_DOCK 8
#define AI_MODE_NONE 9
#define AI_MODE_BIG_SHIP 10
#define AI_MODE_PATH 11
#define AI_MODE_BE_REARMED 12
#define AI_MODE_SAFETY 13
#define AI_MODE_EVADE_WEAPON 14
#define AI_MODE_STRAFE 15
#define AI_MODE_PLAY_DEAD 16
#define AI_MODE_BAY_EMERGE 17
#define AI_MODE_BAY_DEPART 18
#define AI_MODE_SENTRY_GUN 19
#define AI_MODE_WARP_OUT 20
#define AI_MODE_FLY_TO_SHIP 21
#define MAX_AI_MODES 22
// Modes 0..20 have a name in mission files ("$AI Behavior:").
#define MAX_AI_BEHAVIORS 21

// ai_info.flags bits.
#define AI_FLAG_WING_FORMATION 0x1
#define AI_FLAG_AWAITING_REARM 0x2
#define AI_FLAG_BEING_REARMED 0x4
#define AI_FLAG_REARMING_OTHER 0x8
#define AI_FLAG_SEEKING_LOCK 0x10
#define AI_FLAG_OBJECT_FORMATION 0x20
#define AI_FLAG_IGNORE_EXPIRES 0x40
#define AI_FLAG_PATH_REVERSED 0x80
#define AI_FLAG_PATH_FIXED 0x100
#define AI_FLAG_AVOIDING 0x200
#define AI_FLAG_FAST_SECONDARY_FIRE 0x400
#define AI_FLAG_ATTACK_PATH 0x800
#define AI_FLAG_SHOCKWAVE_SHIP 0x1000
#define AI_FLAG_SHOCKWAVE_WEAPON 0x2000
#define AI_FLAG_SHOCKWAVE_NOTICED 0x4000
#define AI_FLAG_SLOW_APPROACH 0x8000
#define AI_FLAG_DOCK_BLOCKED 0x10000
#define AI_FLAG_KAMIKAZE 0x20000
#define AI_FLAG_NO_DYNAMIC_GOALS 0x40000
#define AI_FLAG_PLAYER_IN_PATH 0x80000
#define AI_FLAG_BIG_SHIP_IN_PATH 0x100000
#define AI_FLAG_DETOUR_LEG_1 0x200000
#define AI_FLAG_DETOUR_LEG_2 0x400000
#define AI_FLAG_STEALTH_HUNT 0x800000
#define AI_FLAG_WARP_BLOCKED 0x2000000

// Submodes of AI_MODE_CHASE (11 is the unnamed pull-away after a collision).
#define CHASE_SUB_KEEP_TURNING 1
#define CHASE_SUB_ATTACK 2
#define CHASE_SUB_WEAVE 3
#define CHASE_SUB_EVADE_BRAKING 4
#define CHASE_SUB_EVADE 5
#define CHASE_SUB_CLOSE_ATTACK 6
#define CHASE_SUB_AVOID 7
#define CHASE_SUB_GET_BEHIND 8
#define CHASE_SUB_BREAK_OFF 9
#define CHASE_SUB_EVADE_WEAPON 10
#define CHASE_SUB_ATTACK_LOCKED 12
#define CHASE_SUB_STEALTH_SEARCH 13
#define CHASE_SUB_STEALTH_PATTERN 14
#define CHASE_SUB_BROADSIDE_APPROACH 15
#define CHASE_SUB_BROADSIDE_CIRCLE 16
#define CHASE_SUB_BROADSIDE_PARALLEL 17

// Submodes of AI_MODE_DOCK.
#define DOCK_SUB_ALIGN 23
#define DOCK_SUB_CLOSE 24
#define DOCK_SUB_UNDOCK_START 30

// Stages of ai_dock_align_and_approach.
#define DOCK_STAGE_ATTACHED 6

// ai_turn_towards_point: flags and sexp_flags values.
#define AITTV_NO_PROFILE_SCALE 1   // flags: keep the turn time as given
#define AITTV_IGNORE_ENGINES 2     // sexp_flags: turn without engines, no profile scaling
#define AITTV_NO_BANK 4            // sexp_flags: no bank

// One AI class of "ai.tbl": its values per skill level.
struct ai_class {
    char name[AI_CLASS_NAME_LENGTH];
    float accuracy[AI_SKILL_LEVELS];
    float evasion[AI_SKILL_LEVELS];
    float courage[AI_SKILL_LEVELS];
    float patience[AI_SKILL_LEVELS];
};

// The AI classes (heap array; it moves when it grows), a name pointer per
// class (rebuilt after every growth) and their count.
extern ai_class *Ai_classes;
extern const char **Ai_class_names;
extern int Num_ai_classes;

// The AI record of one ship. Names ending in _obj hold an object number and
// those ending in _sig its signature; a _stamp is a game timestamp (0 not
// set); a fix is 16.16 mission time.
struct ai_info {
    uint flags;            // AI_FLAG_ bits
    int ship_index;        // owning ship; -1 marks a free record
    int wing_index;
    int default_mode;
    int mode;
    int resume_mode;
    int mode_end_stamp;    // end of a temporary mode, -1 none
    int target_obj;        // current target; -1 none
    int target_sig;
    int prev_target_obj;
    int stealth_seen_stamp;
    int stealth_known_stamp;
    float search_box_size;
    vec3d stealth_known_pos;
    vec3d stealth_known_vel;
    float target_age;      // seconds since the target was set
    int enemy_wing_limit;  // -1 any
    int goal_obj;          // object of the current behaviour; -1 none
    int goal_sig;
    int guard_obj;
    int guard_sig;
    int guard_wing;
    int ignore_obj;        // AI_IGNORE_EMPTY none
    int ignore_sig;
    int ignore_list_obj[MAX_IGNORE_NEW_OBJECTS];
    int ignore_list_sig[MAX_IGNORE_NEW_OBJECTS];
    int ai_class;          // index into Ai_classes
    int waypoint_list;
    int waypoint_index;
    int waypoint_repeat;
    int waypoint_defaulted;
    int waypoint_speed_cap;  // 0 or less: none
    int path_first;
    int path_current;
    int path_count;
    int path_step;
    int path_obj;
    int path_obj_hash;
    int path_recheck_stamp;
    vec3d path_obj_pos;
    matrix path_obj_orient;
    int path_model_path;
    int path_shortcut_stamp;
    int attack_path_end_dist;
    int attack_path_stamp;
    int submode;
    int resume_submode;
    fix submode_start;
    int submode_parm;
    fix predict_stamp;
    ai_goal goals[MAX_AI_GOALS];
    int active_goal_index;  // GOAL_NO_ACTIVE, a slot, or GOAL_ACTIVE_RESERVED
    vec3d predicted_enemy_pos;
    float enemy_in_sight_time;
    fix last_shot_time;
    fix hit_time;
    int hit_quadrant;
    fix getaway_time;
    int last_attacker_obj;
    int last_attacker_sig;
    fix enemy_scan_time;   // -1 none
    float last_throttle;   // 0..1
    float path_prev_dot;
    vec3d station_point;
    vec3d evade_point;
    float accuracy;        // class values at the skill level of initialisation
    float evasion;
    float courage;
    float patience;
    float stay_near_range;
    ship_subsys *target_subsys;  // targeted subsystem, null none
    ship_subsys *prev_target_subsys;
    int target_subsys_obj;
    // The player's record only: the HUD's view of the target. Distance
    // measured each frame, what the previous frame's change check saw, and
    // the trends (1 falling, 0 rising, 2 steady).
    float target_distance;
    int last_target;
    ship_subsys *last_target_subsys;
    float last_target_distance;
    float last_target_speed;
    int target_distance_trend;
    int target_speed_trend;
    float aspect_lock_age;
    int support_obj;
    int support_sig;
    // The most dangerous weapon flying at this ship; -1 none.
    int threat_weapon_obj;
    int threat_weapon_sig;
    vec3d guard_offset;
    int homing_threat_obj;
    float homing_threat_dist;  // 99999.0 when none
    int target_locked;         // 1 once a secondary's lock is complete
    fix afterburner_off_time;
    int last_hit_target_signature;
    int ignore_end_stamp;
    int depart_stamp;
    int rearm_check_stamp;
    // Rearm progress while docked with a support ship: set when the next
    // frame starts the first load of the secondaries (primaries), and the
    // stamp after which a finished rearm lets go (0 not yet set).
    int rearm_secondary_start;
    int rearm_primary_start;
    int rearm_done_stamp;
    int primary_reselect_stamp;
    int small_ship_check_stamp;
    int enemy_search_stamp;
    int warp_out_stamp;
    int shockwave_source_obj;
    int shield_balance_stamp;
    int disabled_destruct_stamp;
    int retarget_stamp;
    int kamikaze_damage;
    vec3d attack_point;
    vec3d attack_normal;
    int attack_point_stamp;
    int avoid_ship_obj;
    vec3d avoid_point;
    int avoid_check_stamp;
    vec3d detour_direction;
    vec3d detour_point_1;
    vec3d detour_point_2;
    int detour_start_stamp;
    int support_wait_stamp;
    float lethality;  // 0..110
    // Artillery lock of a targeting laser: the object lased (-1 none), its
    // signature, the seconds it has been lased and the point in its frame.
    int artillery_objnum;
    int artillery_sig;
    float artillery_lock_time;
    vec3d artillery_lock_pos;
};

extern ai_info Ai_info[MAX_AI_INFO];

// The point to aim at to hit enemy from ship objp (out); also remembered
// for the AI's gun checks.
void ai_compute_aim_point(vec3d *out, object *objp, object *enemy, ai_info *aip);

// The local player's AI record; set by the mission code, null between
// levels.
extern ai_info *Player_ai;

// The AI's flying controls of the ship whose frame runs; behaviours set the
// forward input through ai_set_throttle.
extern flight_controls Ai_controls;

// Mission-file names of the modes 0..20 ("$AI Behavior:").
extern const char *const Ai_behavior_names[MAX_AI_BEHAVIORS];

// One entry of the good-secondary table: a weapon class a team should favour
// against a ship for some seconds. Free while weapon_class is -1.
struct ai_good_secondary {
    int team;
    int weapon_class;
    int seconds;
    const char *ship_name;  // pooled goal-target name
};
extern ai_good_secondary Ai_good_secondaries[MAX_AI_GOOD_SECONDARIES];

// The goal-target name pool; the mission reader empties it by setting the
// count to 0.
extern char Ai_goal_target_names[MAX_AI_GOAL_NAMES][AI_GOAL_NAME_LENGTH];
extern int Num_ai_goal_target_names;

// ------------------------------------------------------------------ set-up

// At game start: reads "ai.tbl" the first time only (a parse error is
// fatal: "Error parsing 'ai.tbl'..."), seeds the seeded random table, then
// does what ai_level_init does.
void ai_init();

// At every level start: frees every AI record, resets Ai_goal_serial, every
// team's good-rearm time and the good-secondary table.
void ai_level_init();

// Frees the class arrays (process exit; also safe to call again).
void ai_free_classes();

// Reads the AI classes of "ai.tbl" (replacing any read before). Throws the
// parser's abort on a parse error; ai_init turns that into the fatal error.
void ai_parse_table();

// Index of the AI class of that name (case ignored); -1 for none or null.
int ai_class_lookup(const char *name);

// The first free record, now owned by the ship; -1 (with the warning
// "Couldn't get AI slot") when all are taken: the caller must not create
// the ship.
int ai_alloc_slot(int ship_index);

// Frees a record; nothing for an index outside the table.
void ai_free_slot(int ai_index);

// Defaults of a new ship's record, class values at the current skill level.
// Nothing for an object that is not a ship with a valid AI record.
void ai_object_init(object *obj);

// A ship's class was set: no wing, default mode none, the class's AI class.
// Nothing for an AI index outside the table.
void ai_ship_class_assigned(object *objp, int ai_index);

// "Very Easy" .. "Insane" (localised when localised is non-zero); null for a
// level outside 0..4.
const char *ai_skill_level_name(int level, int localised);

// The subsystem type (SUBSYSTEM_ENGINE .. SUBSYSTEM_ACTIVATION) a name
// stands for: one containing "engine", "radar", "turret" or "navigation"
// (case counts), or beginning with "communication", "weapons", "sensors",
// "solar", "gas" or "activator" (case ignored); SUBSYSTEM_UNKNOWN for any
// other name or null.
int ai_subsystem_type_from_name(const char *name);

// Pools a goal-target name: an entry equal without regard to case is reused,
// else the name is added. Returns the pooled copy (valid until the pool is
// emptied) and writes its index; a null name, or a new name with the pool
// full (a warning), gives null and index -1.
const char *ai_goal_name_store(const char *name, int *index);

// The team's good-rearm time := now + seconds. Nothing for an unknown team.
void ai_set_good_rearm_time(int team, int seconds);

// Adds a good-secondary entry in the first free slot; nothing when the table
// is full or weapon_class is negative. The ship name is pooled.
void ai_add_good_secondary_time(int team, int weapon_class, int seconds, const char *ship_name);

// ---------------------------------------------------------------- steering

// Turns objp so that its nose (or the point rel_pos of its own frame) faces
// goal_point over one frame of frame_time seconds,
// within rates given by turn_time (seconds for a full turn; at or below 0 no
// turn). slide_vec, rel_pos and rvec may be null. flags AITTV_NO_PROFILE_SCALE;
// sexp_flags AITTV_IGNORE_ENGINES, AITTV_NO_BANK. With rvec the object turns
// toward the whole orientation made of the goal direction and rvec.
void ai_turn_towards_point(const vec3d *goal_point, object *objp, float frame_time, float turn_time,
                           const vec3d *slide_vec, const vec3d *rel_pos, float bank_override, int flags,
                           const vec3d *rvec, int sexp_flags);

// The turn the behaviour modes use: the class's turn time, no extras; a
// formation follower keeps its bank rate.
void ai_mode_turn_towards_point(const vec3d *point, object *objp, float frametime);

// last_throttle := value and the forward input := value, capped for a docked
// ship by its share of its group's mass.
void ai_set_throttle(ai_info *aip, float value);

// Seconds until a shot fired now at shot_speed from shooter_pos can meet a
// target at target_pos moving at target_vel; 0 when it cannot.
float ai_intercept_time(const vec3d *shooter_pos, const vec3d *target_vel, const vec3d *target_pos,
                        float shot_speed);

// Object number of the first ship on the ship list whose model the segment
// p0-p1 (swept by radius) hits, skipping the two ignored objects (-1 none)
// and, with big_only, ships that are not big; -1 when none.
int ai_first_ship_on_line(const vec3d *p0, const vec3d *p1, float radius, int ignore1, int ignore2, int big_only);

// The point of the ship model's bounding box nearest to point, in world
// coordinates; true when point lies inside the box. A ship without a model
// gives its centre and false.
bool ai_nearest_point_on_bbox(const object *objp, const vec3d *point, vec3d *out);

// ------------------------------------------------------------- predictions

// Whether the object, moved on by its velocity for time seconds, hits the
// other: scale 0 sweeps the object against the other ship's model, else the
// radii scaled by scale are compared.
int collide_predict_hit(object *objp, object *other_objp, float time, float scale);
// Whether the segment passes within scale x radius of the object.
int collide_segment_near_object(const vec3d *start, const vec3d *end, const object *objp, float scale);
// Number of hits of a sphere of radius swept from start to end against the
// ship's model; 0 for an object that is not a ship.
int collide_line_with_ship_model(const vec3d *start, const vec3d *end, object *ship_objp, float radius);
// Whether a big ship or an asteroid lies in the ship's path up to distance
// ahead.
int collide_path_blocked(object *ship_objp, float distance);

// ------------------------------------------------- docking, rearm, threats

// Moves the docker toward the dockee's dock point in the given stage;
// stage DOCK_STAGE_ATTACHED sets it exactly onto the dock. approach may be
// null. Returns the stage's remaining distance (-99999.9 when none).
float ai_dock_align_and_approach(object *docker, int docker_point, object *dockee, int dockee_point, int stage,
                                 void *approach, float frametime);

// Per-frame rearm upkeep of one ship (also players' ships, from the game
// frame).
void ai_rearm_frame(object *objp, ai_info *aip, float frametime);
// Clears the rearm progress of a record: the next rearm starts afresh.
void ai_rearm_progress_reset(ai_info *aip);

// Keeps the object in place at the dock point it shares with its partner.
void ai_dock_hold(object *objp, object *partner, float frametime);

// Docking bookkeeping of two objects docking at the given dock points.
void ai_do_objects_docked_stuff(object *docker, int docker_point, object *dockee, int dockee_point);

// Undocking bookkeeping of two objects.
void ai_do_objects_undocked_stuff(object *docker, object *dockee);

// Seconds until the weapon reaches the object, -1 when it is no threat.
float ai_weapon_time_to_reach(const object *objp, const object *weapon_obj);
// The target's AI takes note of a homing weapon just fired at it.
void ai_note_weapon_fired_at(object *target_obj, object *weapon_obj);
// Live weapons of homing classes (heat or aspect) homing on each object slot,
// in one walk of the used objects: counts (MAX_OBJECTS entries) gets
// obj_array[i]'s at i.
void ai_count_homing_weapons_all(int *counts);
// The point on enemy's hull (world frame, into out) that the attacker (an AI
// ship or a weapon) aims at, within the cone fov of its approach.
void ai_attacker_attack_point(object *enemy, object *attacker, vec3d *out, float fov);


// Type of ai_start_docking.
#define AIS_DOCK_TYPE_DOCK 1
#define AIS_DOCK_TYPE_START_DOCKED 2  // the two are docked at once
#define AIS_DOCK_TYPE_UNDOCK 3

// Starts docking (type 1), undocking (type 3) or, with type 2, docks the two
// at once at the given dock points; priority is not used.
void ai_start_docking(object *docker, int docker_point, object *dockee, int dockee_point, int priority, int type);

// A ship arriving from the carrier's fighter bay: picks one of the carrier's
// bay paths allowed by allowed_mask (bit n: bay path n; 0 any) and gives its
// first point and direction in world space. -1 when the carrier is missing or
// has no bay paths, else the bay path index.
int ai_acquire_emerge_path(object *objp, int carrier_objnum, int allowed_mask, vec3d *first_point,
                           vec3d *first_dir);

// A ship leaving through a fighter bay of the carrier (negative: its team's
// carrier) along an allowed bay path: 0 when the departure started, -1 when
// there is no carrier or it has no allowed bay path.
int ai_acquire_depart_path(object *objp, int carrier_objnum, int allowed_mask);

// World position of formation slot slot behind the leader (slot 0 is the
// leader's own place); object_formation: the ships flying on the leader as
// an object, else its wing.
void ai_formation_slot_pos(vec3d *out, object *leader_objp, int slot, int object_formation);

// Starts the ship's warp-out (AI_MODE_WARP_OUT), unless it is under way.
void ai_start_warp_out(object *objp, ai_info *aip);


// A ship was hit by other_obj at hitpos (quadrant -1: the hull): the hit
// ship's reaction.
void ai_ship_hit(object *ship_obj, object *other_obj, const vec3d *hitpos, int quadrant, const vec3d *hit_normal);
// Raises the lethality of the ship whose weapon or shockwave other_obj hit
// ship_obj for damage.
void ai_update_lethality(object *ship_obj, object *other_obj, float damage);
// A ship leaves the mission (destroyed, departed, vanished): its docks and
// support links are dropped.
void ai_ship_leaving(object *objp);
// Ship slot shipnum is gone: every AI reference to it is cleared.
void ai_ship_gone(int shipnum);
// A ship starts its death roll: the ships docked to it let go.
void ai_undock_dying_ship(object *objp);

// ------------------------------------------------------------------ frame

// Safety submodes and warp-out submodes.
#define SAFETY_SUB_PICK_SPOT 41
#define SAFETY_SUB_GO_TO_SPOT 42
#define SAFETY_SUB_HOLD_SPOT 43
// Guard submodes that keep station.
#define GUARD_SUB_STATION 101
#define GUARD_SUB_HOLD 104
#define WARP_OUT_SUB_START 300
#define WARP_OUT_SUB_CLEAR_PATH 301
#define WARP_OUT_SUB_ACCELERATE 302
#define WARP_OUT_SUB_ENGAGE 303
#define WARP_OUT_SUB_WARPING 304

// Grows each time the walk of ai_process starts over.
extern int ai_frame_count;

// The AI step of one ship object for this frame: one AI frame, then its
// flying controls into physics. Nothing for an object marked dead, a dying
// ship that is not big, or an AI index outside the table.
void ai_process(object *obj, int ai_index, float frametime);
// One AI frame of the ship object (warp-out, goals, reactions, target and
// defensive upkeep, the mode, subsystems, ends of temporary modes).
void ai_frame(int objnum, float frametime);
// Runs the handler of the record's mode for the ship objp against enemy (the
// enemy its frame's target upkeep found; null none), then the threat-weapon
// check; modes without a handler do nothing.
void ai_mode_dispatch(object *objp, ai_info *aip, object *enemy, float frametime);
// Level start of the frame's own state.
void ai_frame_level_init();

// Safety mode: pick a spot away from the enemies, fly there, circle it.
void ai_safety(object *objp, ai_info *aip, float frametime);
// The station point: 2000 beyond the centre of the box of nearby enemy
// attackers, or 100 ahead when none is within 1000.
void ai_pick_safety_spot(object *objp);
// The box around the ships of team_mask's teams of the attacking classes
// within range; false when there are none.
bool ai_enemy_box_near(object *objp, float range, int team_mask, vec3d *box_min, vec3d *box_max);
// Circles centre at radius (turning by the formation rule); returns the
// alignment of the ship's nose with the point it turned toward.
float ai_circle_point(object *objp, const vec3d *centre, float radius, float frametime);
// Sets the approach speed toward station_point; returns the distance.
float ai_approach_speed(object *objp);

// One step of the warp-out submodes; sets AI_FLAG_WARP_BLOCKED (and starts
// over) while the engines or navigation forbid the jump.
void ai_warp_out_step(object *objp, float frametime);
// True when fleeing a shockwave takes the ship over this frame.
bool ai_avoid_shockwave(object *objp, ai_info *aip, float frametime);
// The point to flee to from the shockwave the record's flags name; false
// when there is none (and the flag may be cleared).
bool ai_shockwave_escape_point(object *objp, ai_info *aip, vec3d *point);
// A ship starts to die: small ships, transports and freighters keep clear
// of its blast when it is large.
void ai_warn_ships_of_ship_shockwave(object *objp);
// The firing ship's team keeps clear of the blast of a weapon of the class
// it just launched (classes with a moving shockwave only).
void ai_warn_team_of_weapon_shockwave(object *objp, int weapon_class);
// Flies the legs of a detour; true when a leg was flown.
bool ai_fly_detour(object *objp, ai_info *aip, float frametime);
// A ship waiting for its support ship holds a station below it; true when
// that took the ship over.
bool ai_await_rearm(object *objp, ai_info *aip, float frametime);
// Single player: a wing's small ship without engines or weapons for 90 s
// destroys itself.
void ai_maybe_self_destruct(object *objp, ai_info *aip, float frametime);
// Support ships, fighters and bombers leave once their time has come.
void ai_maybe_depart(object *objp);
// Turns the ship's live subsystems and runs its turrets; a fighter or
// bomber without engines attacks whatever is near.
void ai_process_subsystems(int objnum, float frametime);
// A docked pair was split: the undock bookkeeping of both.
void ai_undock_pair(object *a, object *b);
// After a mission was read: the path points are emptied and the waypoint
// objects are made again at the next AI frame.
void ai_path_points_reset();

// ------------------------------------------------------------------ targets

// Sets (or with -1 clears) the AI's target: remembers the previous one,
// stores the new target's signature (-1 none) and clears the targeted
// subsystem. An AI ship's record (not the player's) changes only once its
// retarget_stamp has passed. Returns the target in force afterwards; a null
// record gives -1, an object number outside the table changes nothing.
int ai_set_target(ai_info *aip, int objnum);
// Sets the targeted subsystem (null none) and the object owning it; an AI
// ship aiming at engines picks a puncturing primary, the player's lock
// restarts. Returns the subsystem in force (null for a null record).
ship_subsys *ai_set_targeted_subsystem(ai_info *aip, ship_subsys *subsys, int parent_obj);
// Leaves an attack path on a big ship's subsystem, if one is being flown.
void ai_clear_attack_path(ai_info *aip);

// One enemy search in progress: the searching ship, what it looks for, and
// the best candidate so far (best_obj -1 while none beats best_dist).
struct ai_enemy_search {
    object *searcher;
    ai_info *aip;
    int team_mask;
    int wing_limit;       // -1 any wing
    int max_attackers;    // small ships with this many attackers are skipped
    const int *attackers; // attack counts by object number; null: counted
    bool skip_visibility;
    int best_obj;
    float best_dist;
};
// Scores one candidate ship (distance shaded by type, attackers and the
// player's skill) and keeps it when it beats the best so far.
void ai_evaluate_enemy_candidate(ai_enemy_search *search, object *candidate);
// The best enemy ship of the teams in team_mask within range, first in the
// wing wing_limit (-1 any) and then in any wing; -1 none.
int ai_find_enemy_in_mask(int objnum, int team_mask, int wing_limit, float range, int max_attackers);
// The ship's current enemy target while still valid, else the best enemy
// within range; paced by enemy_search_stamp (before it passes: the target
// is dropped and -1 comes back). -1 for a non-ship.
int ai_find_nearest_enemy(int objnum, float range, int max_attackers);
// The attacker attacks target (null: the nearest enemy) in chase mode;
// keep_subsys keeps the targeted subsystem. priority is not used.
void ai_start_attack(object *attacker, object *target, int priority, int keep_subsys);
// Ships attacking the object: enemies targeting it in chase mode (player
// ships in multiplayer whatever their mode); the training instructor does
// not count. 0 for an object number outside the table.
int ai_count_attackers(int objnum);
// The ship's name begins with "instructor" (case ignored); false for a
// non-ship.
bool ai_is_instructor(const object *objp);

// ------------------------------------------------------------------ upkeep

// Chooses the shooter's current primary bank against target (wanted_flags
// 0 or WCF_PUNCTURE) and returns it; -1 for a null target or shooter.
int ai_select_primary_weapon(object *shooter, object *target, int wanted_flags);

// Sets or clears the ship's primary link (SHIP_PRIMARY_LINKED, with
// SHIP_SECONDARY_DUAL_FIRE against a big ship's hull) by energy or ammunition,
// mission time and goals.
void ai_decide_primary_linking(object *objp);
// Launches a countermeasure against the homing threat when the timer, the
// class's chance and the threat's distance allow.
void ai_maybe_launch_countermeasure(object *objp, ai_info *aip);
// A small ship under a close homing missile evades it (by mode).
void ai_react_to_incoming_missile(object *objp, ai_info *aip);
// Switches the record into evade weapon for up to 15 s, to resume its mode.
void ai_start_evade_weapon(ai_info *aip);
// After the mode handler: a threat weapon about to hit makes the ship evade
// or close in.
void ai_check_threat_weapon(ai_info *aip);
// Feeds shield energy toward the quadrant last hit, or evens the
// quadrants out ten seconds after the last hit; paced by the AI class.
void ai_manage_shields(object *objp, ai_info *aip);
// Moves the quadrants toward their mean; nothing when the shields are full.
void ai_balance_shields(object *objp);
// The ship's rearm need: 0 none, above 7 desperate.
int ai_rearm_need(object *objp);
// Calls a support ship when the need and the enemies nearby say so; true
// for a request that counts (a desperate call gives false).
bool ai_maybe_request_rearm(object *objp);
// A support ship was assigned: the requester waits, the support ship gets
// its rearm goal (and a player order for a player's ship).
void ai_issue_rearm_goal(object *requester_objp, object *support_objp);
// Selects the secondary bank of sw by wanted weapon flags (first priority
// wins outright, the last second-priority match otherwise), avoiding huge
// and bomber weapons unless asked for; -1 when no loaded bank fits.
void ai_select_secondary_by_flags(object *objp, ship_weapon *sw, uint priority1, uint priority2);
// Whether the AI ship may light its afterburner now: never for AI class 0,
// not straight at the nearby player, lower classes only in their 4-second
// slot. Fuel and the afterburner state are the caller's.
bool ai_may_use_afterburner(object *objp, const ai_info *aip);

// ------------------------------------------------- modes, paths and events

// Mode handlers: one frame of frametime seconds of the mode for the ship.
void ai_chase(object *objp, object *enemy, float frametime);
void ai_chase_without_enemy(object *objp, float frametime);
void ai_evade(object *objp, object *enemy, float frametime);
void ai_evade_weapon(object *objp, float frametime);
void ai_stay_near(object *objp, float frametime);
void ai_guard(object *objp, float frametime);
void ai_waypoints(object *objp, float frametime);
void ai_dock_mode(object *docker, float frametime);
void ai_strafe(object *objp, object *enemy, float frametime);
void ai_bay_emerge(object *objp, float frametime);
void ai_bay_depart(object *objp, float frametime);
void ai_fly_to_ship(object *objp, float frametime);
// Gives the ship a path along model path path_num of goal_objnum's model.
void ai_find_path(object *objp, int goal_objnum, int path_num, int attack_path);
// One frame along the path; the distance to its current point.
float ai_path_follow(object *objp, float frametime);
// False when the ship held its formation this frame (its mode is not run).
bool ai_formation_fly(object *objp, float frametime);
// The turret's behaviour for this frame (frametime seconds).
void turret_ai_frame(ship *shipp, ship_subsys *ss, int parent_objnum, float frametime);

// 1 when a hit by the weapon made the ship strafe the big ship that fired.
int ai_maybe_strafe_on_hit(object *objp, int weapon_objnum);
// The ship asks for a support ship: its object number, or -1 (none sent
// yet, or no request made).
int ai_request_rearm(object *objp);

// 2 when the viewer's sensors show the target, 1 when the viewer sees it
// with its own eyes, 0 otherwise.
int ai_stealth_target_visibility(object *viewer, object *target);
// Calls off the rearm the ship waits for or receives; false when there was
// none.
bool ai_abort_rearm(object *objp);

// Rearm link reason codes.
#define REARM_STARTED 1
#define REARM_ENDED 2
#define REARM_REQUESTED 4
#define REARM_ABORTED 5
#define REARM_PAUSED 6
#define REARM_SUPPORT_ASSIGNED 9
#define REARM_SUPPORT_GONE 10
#define REARM_COMPLETE 11
// Updates the rearm link between a served ship and its support ship (may
// be null) for the reason code.
void ai_rearm_link_update(object *served, object *support, int code);
// A ship leaving through or coming out of a fighter bay lets its doors go.
void bay_doors_release(ship *shipp);
// A small ship rammed by a big ship flies a detour around it.
void ai_start_detour(object *objp, object *big_objp, const vec3d *hit_pos, const vec3d *hit_normal);
// A strafing ship hit by a turret's weapon may target that turret.
void ai_maybe_target_turret(object *objp, object *weapon_objp);


#endif
