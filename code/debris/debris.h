/*
 * Ship debris, each piece the instance of an object of type 6.
 *
 * Only the fields and operations other modules touch so far are laid out.
 */
#ifndef DEBRIS_DEBRIS_H
#define DEBRIS_DEBRIS_H

#include "globalincs/pstypes.h"

struct collision_info;
#include "math/vecmat.h"
#include "object/object.h"

#define MAX_DEBRIS_PIECES 64
#define MAX_DEBRIS_ARCS 8

// debris_piece.flags bits.
#define DEBRIS_USED 0x1
#define DEBRIS_EXPIRE 0x2  // on the hull-debris list: may be removed early

struct debris_piece {
    int flags;  // DEBRIS_ bits
    int team;
    int objnum;
    // Electrical arcs: end points in the piece's frame and the end time of
    // each (0 = free slot).
    vec3d arc_points[MAX_DEBRIS_ARCS][2];
    int arc_end[MAX_DEBRIS_ARCS];
};

extern debris_piece Debris_pieces[MAX_DEBRIS_PIECES];

// Frees the record of a debris object being deleted.
void debris_delete(object *obj);
// The piece's step before it moves; it does nothing.
void debris_pre_move(object *obj);
// The per-frame step after the piece moved.
void debris_process(object *obj, float frametime);
// Draws one piece.
void debris_render(object *obj);
// The team of the object's piece.
int debris_team_of(const object *obj);

// Level start: clears the debris table.
void debris_level_init();

// Level page-in of the debris models.
void debris_page_in();

// Nonzero when the other object touches the piece this frame; the hit
// point and the contact go out.
int debris_collision_test(object *debris_obj, object *other_obj, vec3d *hitpos, collision_info *info);

// A hit by a weapon or a ramming ship.
void debris_hit(object *debris_obj, object *other_obj, const vec3d *hitpos, float damage);

// A debris piece of the source ship: model -1 for a small generic piece,
// submodel -1 none; pos and exp_center may be null. The new debris object,
// or null when none could be made.
object *debris_create(object *source_obj, int model_num, int submodel_num, const vec3d *pos, const vec3d *exp_center,
                      int hull_flag, float exp_force);

#endif
