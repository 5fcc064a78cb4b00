/*
 * Ship debris: small chips that vanish within seconds and hull pieces (a
 * submodel of the ship's model) that spark, can be shot, rammed and blown
 * up. Each piece is the instance of an object of type 6.
 *
 * Invariants callers rely on:
 * - A record is in use (DEBRIS_USED) from debris_create until the object
 *   world deletes its object.
 * - At most 64 hull pieces of ships with a radius below 50 live at once
 *   (DEBRIS_EXPIRE, the hull-debris list); the oldest is destroyed first.
 * - In a multiplayer game only the server changes hull strength or destroys
 *   a piece on a hit.
 */
#ifndef DEBRIS_DEBRIS_H
#define DEBRIS_DEBRIS_H

#include "globalincs/pstypes.h"

struct collision_info;
#include "math/vecmat.h"
#include "object/object.h"

#define MAX_DEBRIS_PIECES 64
#define MAX_DEBRIS_ARCS 8
#define MAX_HULL_DEBRIS 64

// debris_piece.flags bits.
#define DEBRIS_USED 0x1
#define DEBRIS_EXPIRE 0x2  // on the hull-debris list: may be removed early

struct debris_piece {
    debris_piece *next, *prev;  // hull-debris list links, null when off it
    int flags;                  // DEBRIS_ bits
    int ship_objnum;
    int ship_signature;
    int ship_class;
    int team;
    int objnum;
    float time_left;            // seconds; negative = no time limit
    int model_num;
    int submodel_num;
    int next_arc_time;          // timestamp
    int hull_piece;             // 1 hull piece, 0 small debris
    int species;                // negative = none
    int arc_end_time;           // timestamp; 0 = no end set
    int ambient_sound_time;     // timestamp; 0 once attached or never
    fix time_created;           // mission time
    int distance_check_time;    // timestamp of the next distance check, 0 none
    // Electrical arcs: end points in the submodel's frame and the end time of
    // each (0 = free slot).
    vec3d arc_points[MAX_DEBRIS_ARCS][2];
    int arc_end[MAX_DEBRIS_ARCS];
    int arc_interval;           // ms between arc groups; 0 = never arcs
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

// Level page-in of the generic debris models and the species textures.
void debris_page_in();

// Nonzero when the other object touches the piece this frame; the hit
// point and (for ships) the contact go out. Weapons get the number of hits.
int debris_collision_test(object *debris_obj, object *other_obj, vec3d *hitpos, collision_info *info);

// A hit by a weapon or a ramming ship: sparks, then damage (not on a
// multiplayer client).
void debris_hit(object *debris_obj, object *other_obj, const vec3d *hitpos, float damage);

// A debris piece of the source ship: model -1 for a small generic piece,
// submodel -1 none; pos and exp_center may be null. The new debris object,
// or null when none could be made.
object *debris_create(object *source_obj, int model_num, int submodel_num, const vec3d *pos, const vec3d *exp_center,
                      int hull_flag, float exp_force);

// Takes the piece off the hull-debris list (nothing when it is not on it).
void debris_unlink_hull_piece(debris_piece *db);

// Destroys the piece: fireball and sound for hull pieces, object marked dead.
void debris_explode(object *obj, debris_piece *db);

#endif
