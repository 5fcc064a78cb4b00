/*
 * Corkscrew missiles: the helix records of live weapons and the ships'
 * corkscrew groups.
 *
 * A missile's object is drawn on the helix; an unseen centre, the object's
 * position plus the record's offset, flies the real course. Between frames
 * the object sits on the helix; the pre-move step puts it on the centre for
 * physics and homing, the post-move step back onto the helix.
 */
#ifndef WEAPON_CORKSCREW_H
#define WEAPON_CORKSCREW_H

#include "object/object.h"

#define MAX_CSCREW_MISSILES 100

#define CSFLAG_IN_USE 0x1
#define CSFLAG_COUNTER_ROTATE 0x2  // turns the other way

struct cscrew_state {
    int flags;
    vec3d offset;          // centre minus drawn position, world frame
    matrix course_orient;  // orientation of the centre's course
    vec3d last_pos;        // the drawn position in the previous frame
};

// Level start: clears every corkscrew record.
void cscrew_reset_all();
// A corkscrew record for a new weapon object (position, orientation and
// speed set); its index, -1 when none is free (the missile flies plain).
int cscrew_attach(object *objp);
// Frees the record (nothing for a bad index).
void cscrew_release(int index);
// The helix steps of a corkscrew missile: to the helix centre before the
// move, and out onto the helix again after it.
void cscrew_pre_move(object *objp);
void cscrew_post_move(object *objp, float frametime);

// The queued corkscrew missiles of ship shipnum (per frame): one launch per
// the class's fire delay at most, one a frame.
void ship_cscrew_volley_frame(int shipnum);

// Prints the settings listing to the debug console.
void cscrew_print_settings();

#endif
