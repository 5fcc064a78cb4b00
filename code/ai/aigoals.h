/*
 * AI goals: the orders a ship (or a wing) carries in its five goal slots.
 *
 * Invariants callers rely on:
 * - An empty slot has mode -1, signature -1 and priority -1.
 * - Names are held as pool references: target_name points into the
 *   goal-name pool of the AI records (or at a ship record's name for the
 *   undock goals the AI makes itself) and target_name_index is its pool
 *   index; the two dock-point words hold a pool index or a resolved dock
 *   point index, told apart by the goal's flags, never a pointer.
 */
#ifndef AI_AIGOALS_H
#define AI_AIGOALS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#define MAX_AI_GOALS 5

// active_goal_index of an AI record.
#define GOAL_NO_ACTIVE -1
#define GOAL_ACTIVE_RESERVED 999  // the ship acts on its own for now

// Goal modes (ai_goal.mode), one bit each.
#define GOAL_ATTACK_SHIP (1 << 1)
#define GOAL_DOCK (1 << 2)
#define GOAL_WAYPOINTS (1 << 3)
#define GOAL_WAYPOINTS_ONCE (1 << 4)
#define GOAL_DEPART (1 << 5)
#define GOAL_ATTACK_SUBSYS (1 << 6)
#define GOAL_FORM_ON_WING (1 << 7)
#define GOAL_UNDOCK (1 << 8)
#define GOAL_ATTACK_WING (1 << 9)
#define GOAL_GUARD_SHIP (1 << 10)
#define GOAL_DISABLE_SHIP (1 << 11)
#define GOAL_DISARM_SHIP (1 << 12)
#define GOAL_ATTACK_ANY (1 << 13)
#define GOAL_IGNORE_SHIP (1 << 14)
#define GOAL_GUARD_WING (1 << 15)
#define GOAL_EVADE_SHIP (1 << 16)
#define GOAL_STAY_NEAR_SHIP (1 << 17)
#define GOAL_KEEP_SAFE_DIST (1 << 18)
#define GOAL_REARM_SHIP (1 << 19)
#define GOAL_STAY_STILL (1 << 20)
#define GOAL_PLAY_DEAD (1 << 21)
#define GOAL_ATTACK_WEAPON (1 << 22)
#define GOAL_FLY_TO_SHIP (1 << 23)
#define GOAL_IGNORE_SHIP_NEW (1 << 24)

// Goal sources (ai_goal.source).
#define GOAL_SOURCE_MISSION_SHIP 1
#define GOAL_SOURCE_MISSION_WING 2
#define GOAL_SOURCE_ORDER_SHIP 3
#define GOAL_SOURCE_ORDER_WING 4
#define GOAL_SOURCE_DYNAMIC 5

// Goal flags (ai_goal.flags).
#define GOAL_FLAG_DOCKER_POINT_SET 0x1  // docker_point is a dock point index
#define GOAL_FLAG_DOCKEE_POINT_SET 0x2  // dockee_point is a dock point index
#define GOAL_FLAG_ON_HOLD 0x4
#define GOAL_FLAG_SUBSYS_BY_NAME 0x8    // docker_point is the subsystem's goal-name pool index
#define GOAL_FLAG_URGENT 0x10
#define GOAL_FLAG_PURGE 0x20
#define GOAL_FLAG_PURGE_DONE 0x40

// One goal. Every field is 32 bits but the name pointer.
struct ai_goal {
    int signature;   // serial from Ai_goal_serial; -1 empty
    int mode;        // one GOAL_ bit; -1 empty
    int submode;
    int source;      // GOAL_SOURCE_
    int flags;       // GOAL_FLAG_
    fix time;        // mission time at creation; larger is newer
    int priority;    // 0..100; -1 empty
    const char *target_name;  // pooled name or null
    int target_name_index;    // its goal-name pool index, -1 none
    int wp_index;
    int weapon_signature;
    // Dock goal: the dock-point name pool index until the matching
    // GOAL_FLAG_*_POINT_SET flag is set, then the dock point index. Rearm
    // goal: dock point indices. Attack-subsys goal: the subsystem name's
    // goal-name pool index while GOAL_FLAG_SUBSYS_BY_NAME is set.
    int docker_point;
    int dockee_point;
};

// The next goal serial number; reset by ai_init and ai_level_init.
extern int Ai_goal_serial;

// The dock-point names of mission-language dock goals: looked up without
// regard to case, appended when new, emptied at each level start.
#define MAX_DOCK_POINT_NAMES 25
#define DOCK_POINT_NAME_LENGTH 32
extern int Num_dock_point_names;
// Index of the pooled name (added when new); -1 for null or, with a warning,
// a new name when the pool is full.
int ai_dock_point_name_store(const char *name);
// The pooled name at index; null outside the pool.
const char *ai_dock_point_name(int index);

// Results of ai_goal_achievable.
#define AI_GOAL_ACHIEVABLE 1      // can be carried out now
#define AI_GOAL_NOT_ACHIEVABLE 2  // never: the slot is emptied
#define AI_GOAL_NOT_KNOWN 3       // not yet: the goal is held
#define AI_GOAL_SATISFIED 4       // done, or carried out on the spot

struct ai_info;
struct object;

// Fills goal from the goal operator at node (a list element holding the
// operator, or the operator atom); own_name names the receiving ship or
// wing. 1 when a goal was made; 0 when the node is no goal operator (slot
// untouched), a name pool is full (slot untouched, warning) or the goal
// names its own holder (slot emptied).
int ai_goal_from_sexp(int node, int source, ai_goal *goal, const char *own_name);
// Adds the AI goal formula at node to a ship's goals (slot: the first empty
// one, else the oldest not being carried out); source is a GOAL_SOURCE_.
void ai_add_ship_goal_sexp(int node, int source, ai_info *aip);
// The same for every present ship of the wing and, while waves remain, for
// the wing's own list.
void ai_add_wing_goal_sexp(int node, int source, int wingnum);
// Adds a goal given by a player order or the autopilot (target_name may be
// null) to a ship's goals; nothing when the name pool refuses the name.
void ai_add_ship_goal_order(int source, int mode, int submode, const char *target_name, ai_info *aip);
// The same for every present ship of the wing and for the wing's list.
void ai_add_wing_goal_order(int source, int mode, int submode, const char *target_name, int wingnum);
// Adds an undock or rearm goal the ship gives itself (other modes: nothing);
// target_name must live as long as the goal (a ship record's name).
// process_now runs the goal selection at once.
void ai_add_dynamic_goal(ai_info *aip, int mode, const char *target_name, int process_now);
// Formation goals on the wing's leader for its other ships whose first slot
// is empty (the player's excepted).
void ai_wing_form_on_leader(int wingnum);
// Copies a goal into the first empty slot of the ship's goals; with all five
// taken the goal is dropped with a warning.
void ai_goal_copy_to_ship(const ai_goal *goal, ai_info *aip);

// Empties one slot (mode, signature, priority -1, flags 0); the active index
// pointing there becomes GOAL_NO_ACTIVE.
void ai_goal_clear_slot(ai_info *aip, int slot);
// Empties every slot, drops the active goal and gives the ship its default
// behaviour (not the player's ship while the player flies it).
void ai_clear_ship_goals(ai_info *aip);
// ai_clear_ship_goals for every present ship of the wing, then empties the
// wing's own list.
void ai_clear_wing_goals(int wingnum);
// The behaviour of the active goal has ended: its slot is emptied and the
// ship falls back to its default behaviour. Nothing with no active goal or
// GOAL_ACTIVE_RESERVED.
void ai_active_goal_done(ai_info *aip);
// One ship of the wing completed the wing goal: the matching goal of every
// present ship of the wing and of the wing's list is removed.
void ai_wing_goal_withdraw(int wingnum, const ai_goal *goal);

// The short display text of a goal mode, by the position of the mode's
// lowest set bit (localised); null for a position without text.
const char *ai_goal_text(int bit);
// Subsystem type (SUBSYSTEM_ of the model module) of a subsystem name;
// SUBSYSTEM_UNKNOWN for null or no match.
int ai_subsystem_type_from_name(const char *name);
// Chooses the docker and dockee points of a dock or rearm goal whose target
// is the dockee (indices, -1 when none) and marks both as set.
void ai_goal_pick_dock_points(ai_info *aip, ai_goal *goal);

// Whether the goal of the ship object can be carried out (AI_GOAL_);
// resolves names into indices on the way, may carry out ignore goals and
// add an undock goal.
int ai_goal_achievable(int objnum, ai_goal *goal);
// Drops, holds or releases each goal of the ship by its achievability.
void ai_goals_validate(int objnum, ai_info *aip);
// Sort order of goals: negative when a comes before b.
int ai_goal_order_compare(const ai_goal *a, const ai_goal *b);
// The per-frame goal step of a ship: checks, sorts and picks the goal to
// carry out and starts its behaviour.
void ai_goals_process(int objnum, ai_info *aip);
// One pass of goal processing over every ship (mission start).
void ai_goals_process_all();

// ------------------------------------------------------------ starters
// Each rearranges the AI record of the ship object self for a behaviour.

// Targets the subsystem of the current target by index (-1 disable, -2
// disarm); 1 when a subsystem was set, else 0.
int ai_start_attack_subsystem(object *self, int subsys_index);
void ai_start_waypoints(object *self, int waypoint_list, int repeat);
void ai_start_fly_to_ship(object *self, int shipnum);
// point null: station 100 ahead of the ship.
void ai_start_stay_still(object *self, const vec3d *point);
void ai_start_stay_near(object *self, object *target, float range);
void ai_start_keep_safe_distance(object *self);
void ai_compute_guard_offset(object *self, object *guarded);
void ai_start_guard_ship(object *self, object *guarded);
void ai_start_guard_wing(object *self, int wingnum);
void ai_start_evade_ship(object *self, object *other);
void ai_start_attack_wing(object *self, int wingnum);
void ai_start_form_on_wing(object *self, object *leader);
void ai_start_rearm_dock(object *support, int support_point, object *served, int served_point, int priority);
// Plain ignore (new_list 0) or an entry in the seven-slot new-ignore list.
void ai_start_ignore(object *self, object *other, int priority, int new_list);

// ------------------------------------------------------------ reactions

// A ship without a goal: fighters and bombers hunt, support ships keep safe,
// sentry guns watch, the rest idle.
void ai_default_behaviour(object *objp);
// The ship of aip attacks obj now (within the player-attacker limit).
void ai_retaliate(ai_info *aip, object *obj);
// A guard engages obj.
void ai_guard_attack_object(object *guard_objp, object *obj);
// The guard, in its AI frame, looks for threats to its charge.
void ai_guard_threat_scan(object *guard);
// Among the AI ships attacking obj the nearest one backs off. deciding is the
// ship about to attack obj (null: none); a released guard whose charge is far
// from it returns to guarding.
void ai_release_one_attacker(object *obj, const object *deciding);
// The player's friendly-fire account for a hit by weapon on hit_objp fired
// by attacker_objp.
void ai_player_friendly_fire(object *attacker_objp, object *hit_objp, object *weapon_objp);

#endif
