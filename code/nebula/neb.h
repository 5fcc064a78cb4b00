/*
 * The full nebula and its lightning storms; the renderer takes per-vertex
 * fog colours from the nebula's background capture.
 */
#ifndef NEBULA_NEB_H
#define NEBULA_NEB_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;

// Render mode: 0 none, 1 poofs, 2 model background, 3 lame, 4 HTL.
#define NEB2_RENDER_NONE 0
#define NEB2_RENDER_POLY 1
#define NEB2_RENDER_POF 2
#define NEB2_RENDER_LAME 3
#define NEB2_RENDER_HTL 4
extern int Neb2_render_mode;

// The mission's nebula texture (the mission reader's default "Eraseme3").
#define NEB2_TEXTURE_NAME_LEN 32
extern char Neb2_texture_name[NEB2_TEXTURE_NAME_LEN];
// Mask of the poofs the mission uses (bit n: poof n); 0x3F before a mission.
extern int Neb2_poof_flags;

// Set when the mission's events may switch the full nebula on in flight, so
// that a mission starting outside the nebula prepares it anyway; cleared at
// level start.
extern bool Nebula_toggle_used;

// Non-zero: the poof grid is rebuilt before the next poof drawing.
extern int Neb2_regen;

// Selects the nebula's detail record for preset 0 to 3.
void neb2_set_detail_level(int level);

// Program start: reads "nebula.tbl".
void neb2_init();

// Program start: reads "lightning.tbl".
void lightning_init();

// Level end of the full nebula.
void neb2_level_close();

// Level start of the full nebula.
void neb2_level_init();

// After the mission is read: mode, fog colour and poof bitmaps.
void neb2_level_setup();

// Asks that the poof grid be regenerated next frame (sets Neb2_regen).
void neb2_mark_for_regen();

// Level page-in of the poof bitmaps.
void neb2_page_in();

// Draws the nebula poofs (each frame in the scene).
void neb2_render_poofs();

// The fog distances for an object (null: the default).
void neb2_object_fog_range(float *fog_near, float *fog_far, const object *obj);

// True when the object is hidden in the fog at that depth.
bool neb2_skip_render(const object *obj, float depth);

// Level start of the lightning storms.
void lightning_level_init();

// Makes the storm of that name current (none when there is no such storm).
void lightning_select_storm(const char *name);

// Draws the lightning (in the scene, after beams and trails).
void lightning_render_all();

// The fog colour for a vertex at screen position (x, y).
void neb2_get_pixel(int x, int y, int *r, int *g, int *b);
// Each frame before the scene: the nebula's preparation for the eye.
void neb2_render_setup(const vec3d *eye_pos, const matrix *eye_orient);
// The factor that multiplies the model detail distance of an object in the
// nebula (1 for objects that are not ships).
float neb2_get_lod_scale(int objnum);
// The nebula's fog colour; each output may be null.
void neb2_get_fog_color(ubyte *r, ubyte *g, ubyte *b);
// Fog factor 0..1 of a point.
float neb2_get_fog_amount_at(const vec3d *point);
// End of every game frame: random strikes of the current lightning storm.
void lightning_storm_frame();

// Fog factor 0..1 of an object (never null) at its distance from the eye.
float neb2_object_fog_amount(const object *obj);

#endif
