/*
 * Swarm missiles and turret swarm records.
 */
#ifndef WEAPON_SWARM_H
#define WEAPON_SWARM_H

#include "globalincs/pstypes.h"

struct object;
struct ship_subsys;

// Drops turret swarm records whose ships are gone (acts every 5000 ms).
void turret_swarm_prune();

// The queued swarm missiles of ship shipnum and of its turrets (per frame).
void ship_swarm_volley_frame(int shipnum);
void turret_swarm_volley_frame(int shipnum);
// Starts a swarm volley of the class from the turret of the ship on
// parent_objnum; its missiles leave one by one in later frames.
void turret_swarm_start(int parent_objnum, ship_subsys *turret, int weapon_class);
// The queued corkscrew missiles of ship shipnum (per frame).
void ship_cscrew_volley_frame(int shipnum);

// Level start: frees every swarm record and turret swarm record.
void swarm_reset_all();
// A swarm record for a new swarm missile; its index, -1 when all are in use
// (the missile then flies without weaving).
int swarm_attach();
// Frees the record (nothing for a bad index).
void swarm_release(int index);

struct object;
// The weave of one swarm missile, once per frame after its homing step.
void swarm_steer(object *objp, float frame_time);

#endif
