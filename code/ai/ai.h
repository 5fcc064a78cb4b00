/*
 * AI records of the ships.
 *
 * Only the fields and operations other modules touch so far are laid out;
 * the rest of the record arrives with the AI code.
 */
#ifndef AI_AI_H
#define AI_AI_H

#include "globalincs/pstypes.h"

struct object;
struct ship_subsys;

#define MAX_AI_INFO 400

// Behaviour modes (ai_info.mode).
#define AI_MODE_DOCK 8
#define AI_MODE_NONE 9
#define AI_MODE_BAY_EMERGE 17
#define AI_MODE_BAY_DEPART 18
#define AI_MODE_WARP_OUT 20

// ai_info.flags bits.
#define AI_FLAG_KAMIKAZE 0x20000

// Submodes of AI_MODE_DOCK.
#define DOCK_SUB_ALIGN 23
#define DOCK_SUB_CLOSE 24
#define DOCK_SUB_UNDOCK_START 30

// Stages of ai_dock_align_and_approach.
#define DOCK_STAGE_ATTACHED 6

struct ai_info {
    uint flags;
    int ship_index;  // owning ship; -1 marks a free record
    int wing_index;
    int default_mode;
    int mode;
    int resume_mode;
    int mode_end_stamp;
    int target_obj;  // current target; -1 none
    int target_sig;
    int goal_obj;    // object of the current behaviour; -1 none
    int goal_sig;
    int submode;
    // The most dangerous weapon flying at this ship; -1 none.
    int threat_weapon_obj;
    int threat_weapon_sig;
    ship_subsys *target_subsys;  // targeted subsystem, null none
    int target_locked;           // 1 once a secondary's lock is complete
};

extern ai_info Ai_info[MAX_AI_INFO];

// Moves the docker toward the dockee's dock point in the given stage;
// stage DOCK_STAGE_ATTACHED sets it exactly onto the dock. approach may be
// null. Returns the stage's remaining distance (-99999.9 when none).
float ai_dock_align_and_approach(object *docker, int docker_point, object *dockee, int dockee_point, int stage,
                                 void *approach);

// At game start: reads "ai.tbl" (first time only), seeds the AI random
// tables and frees every AI record.
void ai_init();

// Names of the AI classes ("ai.tbl"), Num_ai_classes of them.
extern char **Ai_class_names;
extern int Num_ai_classes;

// Source of a goal given to a wing by its mission entry.
#define AIG_TYPE_EVENT_WING 2
// Adds the AI goal formula at node to the wing's goals and to its ships.
void ai_add_wing_goal_sexp(int node, int type, int wingnum);
// Clears the five goals of the wing and of every ship of it.
void ai_clear_wing_goals(int wingnum);

// At every level start: ai_init without the table read and the seeding.
void ai_level_init();

// Per-frame rearm upkeep of one ship (also players' ships, from the game
// frame).
void ai_rearm_frame(object *objp, ai_info *aip, float frametime);

// Keeps the object in place at the dock point it shares with its partner.
void ai_dock_hold(object *objp, object *partner);

// Docking bookkeeping of two objects docking at the given dock points.
void ai_do_objects_docked_stuff(object *docker, int docker_point, object *dockee, int dockee_point);

// Undocking bookkeeping of two objects.
void ai_do_objects_undocked_stuff(object *docker, object *dockee);

// Seconds until the weapon reaches the object, -1 when it is no threat.
float ai_weapon_time_to_reach(const object *objp, const object *weapon_obj);

#endif
