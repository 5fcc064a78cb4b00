/*
 * Observers: bodiless objects (type 12) that carry a multiplayer observer's
 * view, one of 17 slots each.
 *
 * Invariants callers rely on:
 * - A slot is in use exactly while its object exists; the object's instance
 *   is its slot index.
 * - Slots live for one level: observer_init frees them all at level start.
 */
#ifndef OBSERVER_OBSERVER_H
#define OBSERVER_OBSERVER_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "object/object.h"

#define MAX_OBSERVER_OBS 17

// observer.flags bits.
#define OBS_FLAG_USED 0x2

// Top speed of an observer on every axis.
#define OBS_MAX_VEL 85.0f

struct observer {
    int objnum;         // -1 when free
    int target_objnum;  // -1 none
    int flags;          // OBS_FLAG_ bits
};

// Frees all 17 slots; called at level start.
void observer_init();

// A new observer object at position with orientation (null: identity), or -1
// when all slots are in use or no object slot is free.
int observer_create(const matrix *orient, const vec3d *pos);

// Frees the observer slot of an observer object being deleted (called by
// obj_delete); an instance outside the slots is ignored.
void observer_delete(object *obj);

// The eye of an observer object: its position and orientation, turned for
// the top, rear, left and right views.
void observer_get_eye(vec3d *eye_pos, matrix *eye_orient, const object *obj);

// Copies a ship record and an AI record (neither null) into the observer's
// stand-in records, kept outside the ship and AI tables for the whole run so
// that the HUD and other code reading the player's ship and AI records have
// valid records while the local player observes. The copy keeps the ship's
// values but owns nothing: its subsystem list is empty and its owned arrays
// are null, so it stays valid after the original ship is freed.
struct ship;
struct ai_info;
void observer_copy_records(const ship *shipp, const ai_info *aip);
// The stand-in records observer_copy_records fills; never null.
ship *observer_ship_copy();
ai_info *observer_ai_copy();

// The observer's per-frame HUD hook, drawn for a multiplayer observer; it
// draws nothing.
void hud_observer_hook();

#endif
