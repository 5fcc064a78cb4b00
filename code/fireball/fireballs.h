/*
 * Fireballs: short-lived animated explosions and the warp holes ships open
 * when they jump, each the instance of an object of type OBJ_FIREBALL with a
 * record in a fixed table of MAX_FIREBALLS. Six types, fixed by index, name
 * their animations in "fireball.tbl" and "*-fbl.tbm"; each has up to four
 * levels of detail chosen by on-screen size. Warp holes are drawn by the warp
 * effect (warpineffect.cpp).
 *
 * Invariants callers rely on:
 * - A slot is free while its objnum is -1; the module counts the others.
 * - fireball_create never takes a slot without an object: on any refusal it
 *   returns -1 and changes nothing.
 * - A fireball dies only through its object (should-be-dead, then
 *   obj_delete), which frees the slot through fireball_delete.
 */
#ifndef FIREBALL_FIREBALLS_H
#define FIREBALL_FIREBALLS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "object/object.h"

#include <vector>

#define MAX_FIREBALLS 200
#define MAX_FIREBALL_LOD 4

// Fireball types, fixed by index.
#define FIREBALL_EXPLOSION_MEDIUM 0
#define FIREBALL_WARP 1
#define FIREBALL_AMBRITH_WARP 2  // warp hole of the jump-portal device
#define FIREBALL_ASTEROID 3
#define FIREBALL_EXPLOSION_LARGE1 4
#define FIREBALL_EXPLOSION_LARGE2 5
#define MAX_FIREBALL_TYPES 6

// Fireball flags.
#define FBF_WARP_CLOSE_SOUND_PLAYED 0x1
#define FBF_WARP_CAPITAL_SIZE 0x2
#define FBF_WARP_CRUISER_SIZE 0x4
#define FBF_WARP_3D 0x8
#define FBF_WARP_VIA_SEXP 0x10  // close with the fireball's own close sound

// Seconds a warp hole takes to open, and to close at the end of its life.
#define FIREBALL_WARP_OPEN_TIME 2.35f

// One level of detail of a type.
struct fireball_lod {
    char filename[32];
    int bitmap_id;  // first frame, -1 when not loaded
    int num_frames;
    int fps;
};

struct fireball_type {
    int lod_count;  // 0..4; 0 = type not defined, fireball_create refuses it
    fireball_lod lod[MAX_FIREBALL_LOD];
};

// One entry of the fireball tables while they are read.
struct fireball_lod_checker {
    char filename[32];
    int num_lods;
    int type;  // 0..5, -1 when the entry names none
};

struct fireball {
    int objnum;          // -1 = free slot
    int type;            // index into Fireball_types
    int current_bitmap;  // frame to draw, -1 before the first frame
    int orient;  // medium: 0..7; large and asteroid: degrees; warp: 0 opening, 1 reversed
    int flags;   // FBF_ bits and the creator's extra bits
    sbyte lod;
    float time_elapsed;  // seconds since creation
    float total_time;    // lifetime in seconds
    int warp_open_sound_index;   // game sound of the opening without a ship class
    int warp_close_sound_index;  // game sound of the closing under FBF_WARP_VIA_SEXP
};

extern fireball Fireballs[MAX_FIREBALLS];

// Warp-effect art: "warpglow01", "warpball01" and the model "warp.tof"; -1
// until loaded or when missing.
extern int Warp_glow_bitmap;
extern int Warp_ball_bitmap;
extern int Warp_model;

// 1 when the level needs the jump-portal warp effect.
extern int Ambrith_warp_used;

// Reads "fireball.tbl" and every "*-fbl.tbm" into Fireball_types (zeroed
// first). A parse abort ends the read of that file with the parser's report.
void fireball_parse_tables();

// Level start: every slot free, Ambrith_warp_used cleared, "warp.tof" loaded
// when present. The first call reads the tables and loads every animation
// (fatal when one is missing).
void fireball_level_init();

// Makes a fireball; returns its object number or -1 (undefined type, a type
// switched off by the detail toggle, full tables without a perishable
// fireball, or no object). reverse plays a warp hole closing; velocity (may
// be null) gives it physics; warp_lifetime is the lifetime of warp holes;
// ship_class (-1 none) picks the warp opening sound; orient_override (may be
// null) replaces the parent's orientation.
int fireball_create(const vec3d *pos, int fb_type, int parent_obj, float size, int reverse = 0,
                    const vec3d *velocity = nullptr, float warp_lifetime = 0.0f, int ship_class = -1,
                    const matrix *orient_override = nullptr, int low_res = 0, int extra_flags = 0,
                    int warp_open_sound = -1, int warp_close_sound = -1);

// The level of detail to draw a fireball of that type and size at pos with:
// 1 for an undefined type.
int fireball_select_lod(const vec3d *pos, int fb_type, float size);

// Frees the fireball record of a fireball object being deleted.
void fireball_delete(object *obj);
// The fireball's step before it moves; it does nothing.
void fireball_process_pre(object *obj, float frametime);
// Lifetime, close sound and animation frame after the fireball moved.
void fireball_process_post(object *obj, float frametime);
// Draws one fireball object.
void fireball_render(object *obj);
// 1 when the fireball may be removed early to free an object slot.
int fireball_is_perishable(object *obj);
// Seconds left of the fireball's life (negative once past it).
float fireball_life_left(object *obj);
// Total lifetime of the fireball in seconds.
float fireball_lifetime(object *obj);
// Fraction 0..1 of the fireball's life still to run.
float fireball_life_left_fraction(object *obj);
// The radius a warp hole of full radius max_radius has at elapsed seconds of
// a life of total seconds: it opens for 2.35 s and closes in the last 2.35 s.
float fireball_warp_radius(float elapsed, float total, float max_radius);

// At program end: deletes the object of every fireball when the tables were
// read.
void fireball_close();

// Level end: deletes the object of every fireball.
void fireball_level_close();

// Level page-in of the fireball animations (the jump-portal warp only when
// Ambrith_warp_used) and the warp bitmaps.
void fireball_page_in();

// Draws a warp hole: the flickering glow, the hole (flat disc, or the warp
// model under "-3dwarp" or warp_3d when the model exists) and the flash of
// rays. objp is read for the nebula fog; radius is the hole now, life the
// fraction of its life passed, max_radius its full radius.
void warp_effect_render(object *objp, const matrix *orient, const vec3d *pos, int texture, float radius,
                        float life, float max_radius, int warp_3d);
// Program end: frees the flash of rays.
void warp_effect_close();

#endif
