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

// Adds the AI goal formula at node (an AI-goal operator with its arguments)
// to the wing's five goals and to its ships; source is a GOAL_SOURCE_ value.
void ai_add_wing_goal_sexp(int node, int source, int wingnum);
// Clears the five goals of the wing and of every ship of it.
void ai_clear_wing_goals(int wingnum);

// The short display text of a goal mode, by the position of the mode's
// lowest set bit (localised); null for a position without text.
const char *ai_goal_text(int bit);

struct ai_info;
// Empties every goal slot of a ship's AI record and drops the active goal.
void ai_clear_ship_goals(ai_info *aip);
// Adds the AI goal formula at node (an AI-goal operator with its arguments)
// to a ship's goals; source is a GOAL_SOURCE_ value.
void ai_add_ship_goal_sexp(int node, int source, ai_info *aip);
// Adds a goal given by a player order or the autopilot (target_name may be
// null) to a ship's goals.
void ai_add_ship_goal_order(int source, int mode, int submode, const char *target_name, ai_info *aip);
// Adds an undock or rearm goal the ship gives itself; process_now runs the
// goal selection at once.
void ai_add_dynamic_goal(ai_info *aip, int mode, const char *target_name, int process_now);
// The per-frame goal step of a ship: checks, sorts and picks the goal to
// carry out and starts its behaviour.
void ai_goals_process(int objnum, ai_info *aip);

// Copies a goal into the first empty slot of the ship's goals (a wing's goal
// given to a ship created for the wing).
void ai_goal_copy_to_ship(const ai_goal *goal, ai_info *aip);
// Formation goals on the wing's leader for the other ships of a new wave.
void ai_wing_form_on_leader(int wingnum);
// One pass of goal processing over every ship (mission start).
void ai_goals_process_all();

#endif
