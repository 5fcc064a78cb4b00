/*
 * The full nebula: a mission inside a cloud of one colour. Objects fade into
 * the fog with distance and vanish beyond a range set by their kind, cloud
 * poofs drift on a grid of cells around the eye, and the renderer takes its
 * per-vertex fog colours from the nebula's background capture. The lightning
 * storms that flash through it are in neblightning.h.
 *
 * Invariants callers rely on:
 * - Fog queries (range, amount, skipping, detail factor) never allocate and
 *   use the quick distance; they may be asked for every object every frame.
 * - The poof grid holds at most NEB2_MAX_SLICES cells per axis; Neb2_slices
 *   stays within 1 .. NEB2_MAX_SLICES.
 * - Neb2_cur_detail always points at one of the four detail records.
 */
#ifndef NEBULA_NEB_H
#define NEBULA_NEB_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "nebula/neblightning.h"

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

// --- "nebula.tbl" ---
#define NEB2_NAME_LEN 32
#define NEB2_MAX_BITMAPS 10
#define NEB2_MAX_POOFS 6
extern char Neb2_poof_names[NEB2_MAX_POOFS][NEB2_NAME_LEN];
// Bitmap handle of each poof, -1 when not loaded.
extern int Neb2_poof_handles[NEB2_MAX_POOFS];

// --- Fog and mission values ---
extern float Neb2_fog_far;
#define NEB2_DEFAULT_FOG_R 30
#define NEB2_DEFAULT_FOG_G 52
#define NEB2_DEFAULT_FOG_B 157

// --- The model-background capture (mode 2) ---
#define NEB2_SAMPLE_SIZE 32

// One full-nebula detail record.
struct neb2_detail {
    float max_alpha;    // highest poof alpha
    float break_alpha;  // poofs at or below this alpha are not drawn
    float break_x;      // pixels beyond the left or right edge where a poof has faded out
    float break_y;      // the same beyond the top or bottom edge
    float cube_dim;     // edge of the poof grid
    float cube_inner;   // distance of full poof alpha
    float cube_outer;   // distance at which poofs vanish
    float prad;         // poof radius
    float jitter_x, jitter_y, jitter_z;  // random displacement from the cell centre
};
#define NEB2_DETAIL_LEVELS 4
extern neb2_detail *Neb2_cur_detail;

// --- The poof grid ---
#define NEB2_MAX_SLICES 5
// One cell of the grid.
struct neb2_poof {
    vec3d pos;        // world position
    int bitmap;       // handle, -1 for an empty cell
    float rot;        // degrees
    float rot_speed;  // degrees per second
};
extern neb2_poof Neb2_grid[NEB2_MAX_SLICES][NEB2_MAX_SLICES][NEB2_MAX_SLICES];
extern int Neb2_slices;     // cells per axis, 1 .. NEB2_MAX_SLICES
extern float Neb2_rot_max;  // degrees per second

// Selects the detail record: below 0 the first, above 3 the last; 0 to 3
// that record and a poof rebuild.
void neb2_set_detail_level(int level);

// Program start: reads "nebula.tbl" (a missing or broken table keeps what
// was read, with a developer warning for a broken one).
void neb2_init();
// Reads one nebula table by name; the lists start empty.
void neb2_parse_table(const char *filename);

// Level end: releases the poofs and leaves the nebula (unless standalone or
// no nebula was prepared).
void neb2_level_close();

// Level start: clears Nebula_toggle_used.
void neb2_level_init();

// After the mission is read: mode, fog colour and poof bitmaps.
void neb2_level_setup();

// Asks that the poof grid be regenerated next frame (sets Neb2_regen).
void neb2_mark_for_regen();

// Level page-in of the enabled poof bitmaps.
void neb2_page_in();

// Each frame in the scene: keeps the poof grid around the eye and draws it,
// the poofs turning by the frame's step (frametime seconds).
void neb2_render_poofs(float frametime);

// Rebuilds the cells of one slice of the grid (axis 0 x, 1 y, 2 z) for the
// given grid centre. An index outside the grid does nothing.
void neb2_regen_slice(int axis, int index, const vec3d *center);

// The alpha a poof is drawn with at quick distance dist from the eye and
// screen position (sx, sy); 0 when it is not drawn (at or below break_alpha).
float neb2_poof_alpha(float dist, float sx, float sy);

// The fog distances for an object (null: 10 and 1000).
void neb2_object_fog_range(float *fog_near, float *fog_far, const object *obj);

// Fog factor 0..1 of an object (never null); stores its range in
// Neb2_fog_near and Neb2_fog_far.
float neb2_object_fog_amount(const object *obj);

// True when the object (never null) is hidden in the fog at that depth.
bool neb2_skip_render(const object *obj, float depth);

// The fog colour for a vertex at screen position (x, y); positions off the
// screen take the nearest edge of the capture.
void neb2_get_pixel(int x, int y, int *r, int *g, int *b);
// The renderer's screen fog source: neb2_get_pixel while the render mode
// fogs screen-space polygons (not none, not the hardware-fog mode); false,
// with the colour untouched, otherwise.
bool neb2_screen_fog_color(int x, int y, int *r, int *g, int *b);
// Each frame before the scene: the nebula's preparation for the eye.
void neb2_render_setup(const vec3d *eye_pos, const matrix *eye_orient);
// The factor that multiplies the model detail distance of an object in the
// nebula (1 for objects that are not ships).
float neb2_get_lod_scale(int objnum);
// The nebula's fog colour; each output may be null.
void neb2_get_fog_color(ubyte *r, ubyte *g, ubyte *b);
// Fog factor 0..1 of a point.
float neb2_get_fog_amount_at(const vec3d *point);

// True when the mission is in full nebula.
bool neb2_mission_full_nebula();

#endif
