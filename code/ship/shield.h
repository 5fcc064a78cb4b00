/*
 * Shields: the quadrant arithmetic of the damage code, the player's
 * transfers between quadrants (equalize, augment one) and the shield-hit
 * effect (impact points of a frame turned into glowing patches of the
 * model's shield mesh, drawn until they fade).
 *
 * Everything is fixed-size: a frame keeps at most 100 impacts, the effect
 * 800 pool triangles and 20 hit records; when full, random slots are reused.
 */
#ifndef SHIP_SHIELD_H
#define SHIP_SHIELD_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#define MAX_SHIELD_POINTS 100
#define MAX_SHIELD_TRI_BUFFER 800
#define MAX_SHIELD_HITS 20
#define MAX_TRIS_PER_HIT 40

// One impact of this frame: object, shield-mesh triangle, model-space point.
struct shield_point {
    int objnum;
    int shield_tri;
    vec3d hit_point;
};
struct shield_vertex {
    vec3d pos;  // model space
    float u, v;
};
// One pool triangle (or square patch: trinum -1, four vertices).
struct shield_tri {
    int used;
    int trinum;
    fix creation_time;  // mission time
    shield_vertex verts[4];
};
// One shield hit being drawn; type -1 marks a free record.
struct shield_hit {
    fix start_time;
    int type;
    int objnum;
    int num_tris;
    int tri_list[MAX_TRIS_PER_HIT];
    ubyte rgb[3];
};

// Level start: frees every shield hit and pool triangle, empties the
// lists, then loads the hit animations.
void shield_hit_level_init();
// Once per run: each species' shield-hit animation.
void shield_hit_load_anims();

// Pages in the shield hit animations.
void shield_hit_page_in();

// After drawing: the impacts the server reported are carried over to the
// next frame's list.
void shield_hit_process_points();
// Queues an impact reported by the server (at most 100 pending; the rest are
// dropped).
void shield_hit_add_point_remote(int objnum, int shield_tri, const vec3d *model_point);

struct object;
// While the ship is drawn: this frame's impacts on it become shield hits
// (nothing with the shield-effects detail off).
void ship_shield_hits_create(object *objp);

// Draws every live shield hit (after all objects); the hits age faster by
// the frame's step (frametime seconds) at the lower detail levels and on
// dying ships.
void shield_hits_render_all(float frametime);

// The shield quadrant 0..3 of a point in the object's frame (negative none).
int shield_point_quadrant(const vec3d *local_point);

// Takes damage off a shield quadrant 0..3 and returns what the quadrant
// could not hold (for the hull). Any other quadrant, and a multiplayer
// client, absorbs nothing: the whole damage comes back.
float shield_apply_damage(object *objp, int quadrant, float damage);

// Queues one impact point for drawing this frame (the 101st is dropped) and
// counts it on its ship.
void shield_hit_add_point(int objnum, int shield_tri, const vec3d *model_point);

// Start of each game-play frame: the last frame's impacts are forgotten and
// the server's carried-over impacts join while there is room.
void shield_hit_frame_start();

struct player;
// "Equalize Shields": spreads the shield total evenly over the quadrants;
// outside the player's 1 s free window it costs 2 % of the total. Plays the
// shield sound for the player's object even when nothing changed.
void shield_equalize_quadrants(object *objp, player *pl);
// "Augment ... Shield": moves up to 8.3 % of the shield maximum into the
// quadrant from the three others in proportion, never above the quadrant
// maximum. Nothing (and no sound) when the quadrant is already full.
void shield_augment_quadrant(object *objp, int quadrant);

#endif
