/*
 * Shockwaves: expanding blasts that damage and push the ships and asteroids
 * they sweep over, each the instance of an object of type 10 with a record
 * in one of MAX_SHOCKWAVES slots. A shockwave is drawn as a 3-D model scaled
 * with its radius or as a 2-D animation; its type is loaded by name.
 *
 * Invariants callers rely on:
 * - A slot is in use exactly while its flags have SW_USED and its object
 *   exists; shockwave_delete frees it.
 * - A ship is damaged at most once by one shockwave; an asteroid inside it
 *   is hit every frame.
 * - Type 0 is the default type from the first level start on.
 */
#ifndef WEAPON_SHOCKWAVE_H
#define WEAPON_SHOCKWAVE_H

#include "globalincs/pstypes.h"
#include "object/object.h"
#include "weapon/weapon.h"

#include <vector>

#define MAX_SHOCKWAVES 16

// shockwave_record.flags: bit 0 marks the slot used; the creator's bits sit
// above it (weapon impacts pass 2 or 10, ship deaths and the mission
// operator 4).
#define SW_USED 0x1
#define SW_WEAPON 0x2
#define SW_SHIP_DEATH 0x4
#define SW_WEAPON_KILL 0x8

// Texture flags of the 2-D animation and render flags of the 3-D model.
#define SHOCKWAVE_MODEL_RENDER_FLAGS 0x3100100u

struct shockwave_info {
    char name[32];
    int bitmap;       // first frame of the animation, -1 none
    int model;        // -1 none
    int frame_count;
    int fps;
};

struct shockwave_record {
    shockwave_record *next, *prev;  // live list, creation order
    int flags;
    int objnum;
    std::vector<int> hit_list;  // signatures of the ships already damaged
    float speed;
    float radius;               // current; starts at 1.0
    float inner_radius, outer_radius, damage;
    int weapon_class;           // class of the weapon that made it, -1 other origins
    int damage_type;
    vec3d pos;
    float blast;
    int type;                   // index of its shockwave type
    int frame_bitmap;           // animation frame to draw, -1 before the first step
    float age;                  // seconds
    float life;                 // outer_radius / speed
    int start_stamp;            // no growth and no drawing before it; -1 none, 0 never
    vec3d rotation;             // pitch, bank, heading (radians)
    int model;                  // model of its type, -1 for a 2-D type
};

// Loads a type by name as a 2-D animation or as a 3-D model (is_3d); its
// index, or -1 for an empty name, "none" or "<none>". A name that cannot be
// loaded ends the program.
int shockwave_load_type(const char *name, bool is_3d);
// Loads the type a request names ahead of use: name as 2-D, else model_name
// as 3-D.
void shockwave_params_load(const shockwave_params *sw);

// A shockwave of the request at pos after delay_ms (-1: none); its object
// number, or -1 when no slot or object is free, no type can be loaded, or the
// request's speed is not positive (with a warning). parent may be a weapon
// object: the shockwave then belongs to the weapon's parent and carries its
// class.
int shockwave_create(int parent_objnum, const vec3d *pos, const shockwave_params *sw, int flags, int delay_ms = -1);

// Frees the shockwave slot of a shockwave object being deleted.
void shockwave_delete(object *obj);
// One frame of a shockwave object: growth, animation and the blast on what
// it reaches.
void shockwave_step(object *obj, float frametime);
// Draws one shockwave object.
void shockwave_render(object *obj);
// The animation frame of slot num for an animation of frame_count frames.
int shockwave_frame_index(int num, int frame_count);

// Queries of slot num for the ship damage code (-1 or 0 for a bad slot).
int shockwave_weapon_class(int num);
float shockwave_outer_radius(int num);
float shockwave_inner_radius(int num);
float shockwave_damage(int num);
int shockwave_damage_type(int num);
int shockwave_flags_of(int num);

// Level start: loads the default shockwave (fatal when there is none) and
// clears the slots.
void shockwave_level_init();

// Pages in the shockwave types used in the level.
void shockwave_page_in();

// Level close: kills the live shockwaves and unloads every type but the
// default.
void shockwave_level_close();


// Once per frame: grows every shockwave and applies its blast.
void shockwave_move_all(float frametime);

#endif
