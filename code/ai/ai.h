/*
 * AI records of the ships.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef AI_AI_H
#define AI_AI_H

#include "globalincs/pstypes.h"

struct object;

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
};

// At game start: reads "ai.tbl" (first time only), seeds the AI random
// tables and frees every AI record.
void ai_init();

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
