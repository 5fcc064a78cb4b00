/*
 * The sky behind a mission: the star and sun tables ("stars.tbl" and its
 * "*-str.tbm" add-ons), the mission's backgrounds and the suns and bitmaps
 * placed from them, the star points with their motion tails, the motion dust,
 * the subspace tunnel, the background model, the suns with their lights,
 * glows and lens flares, and the background bitmaps cut into grids on a
 * sphere around the eye.
 *
 * Invariants callers rely on:
 * - Table entries keep their index for the whole run (the tables are read
 *   once at start-up); their images are loaded on demand and released at the
 *   next level start.
 * - A placed item keeps its index for the level: removing one marks its slot
 *   (table index -1) and a later placement may reuse that slot.
 * - Everything here is drawn with depth buffering off, before the scene's
 *   objects; starfield_draw restores the depth mode it found.
 */
#ifndef STARFIELD_STARFIELD_H
#define STARFIELD_STARFIELD_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"
#include "math/vecmat.h"

#include <vector>

#define STARFIELD_NAME_LEN 32
#define MAX_STARS 2000
#define MAX_FLARE_TEXTURES 6
#define MAX_FLARE_GLOWS 10
#define MAX_MISSION_BACKGROUNDS 2
#define MAX_DUST_CLIPS 4
#define MAX_DUST_SPECKS 200
// Largest grid of a background bitmap, each way.
#define MAX_BITMAP_DIVISIONS 5

// ---------------------------------------------------------------- tables

struct flare_glow_info {
    float position;  // place along the line through the screen centre
    float scale;
    int texture;  // index into flare_textures, -1 = empty slot
};

struct flare_texture_info {
    char name[STARFIELD_NAME_LEN];
    int bitmap;  // -1 while not loaded
};

// One entry of Starfield_bitmap_table or Sun_table.
struct starfield_bitmap {
    char name[STARFIELD_NAME_LEN];
    char glow_name[STARFIELD_NAME_LEN];  // suns only
    int bitmap;                          // -1 while not loaded
    int frame_count;
    int fps;  // 0 = still image
    int glow_bitmap;
    int glow_frame_count;
    int glow_fps;
    int transparent;  // bitmaps: 1 for "$BitmapX:"
    float light_r, light_g, light_b, light_intensity;
    float specular_r, specular_g, specular_b;
    int glare;  // 0 after "$NoGlare:"
    int has_flare;
    flare_glow_info flare_glows[MAX_FLARE_GLOWS];
    flare_texture_info flare_textures[MAX_FLARE_TEXTURES];
    int flare_glow_count;
    int flare_texture_count;
    int paged_in;
    int preload;  // named by the mission's events: page-in loads it
};

extern std::vector<starfield_bitmap> Starfield_bitmap_table;
// Entry 0 is the default sun of a mission that places none.
extern std::vector<starfield_bitmap> Sun_table;

// At program start: "stars.tbl", then every "*-str.tbm" as an add-on.
void starfield_init();
// Reads one table text (a missing file counts as empty).
void starfield_parse_table(const char *filename);
// Index of the first entry named so (case ignored); -1 for none or null.
int starfield_find_bitmap(const char *name);
int starfield_find_sun(const char *name);
// Marks the entry of that name for page-in; nothing when it is absent.
void starfield_preload_bitmap(const char *name);
void starfield_preload_sun(const char *name);
// Loads an entry's images that are not loaded yet (a still image, else an
// animation; for a sun also its glow and flare textures).
void starfield_load_entry_bitmaps(starfield_bitmap *entry, int is_sun);

// ---------------------------------------------------------------- backgrounds

// One sun or bitmap of a mission background, as the mission reader gives it.
struct starfield_list_entry {
    char name[STARFIELD_NAME_LEN];
    float scale_x, scale_y;  // a sun uses scale_x
    int div_x, div_y;        // 1 and 1 for suns
    angles ang;              // radians
};

struct background_t {
    std::vector<starfield_list_entry> bitmaps;
    std::vector<starfield_list_entry> suns;
};

// A placed sun or bitmap.
struct starfield_bitmap_instance {
    float scale_x, scale_y;
    int div_x, div_y;  // bitmaps: 1..MAX_BITMAP_DIVISIONS
    angles ang;
    int n_prim;               // triangles of its grid in Bitmap_vertex_buffer
    int star_bitmap_index;    // table index; -1 = removed, slot reusable
    std::vector<ushort> verts;  // vertex indices of its grid; empty when none
};

extern background_t Mission_backgrounds[MAX_MISSION_BACKGROUNDS];
extern int Num_mission_backgrounds;
extern std::vector<starfield_bitmap_instance> Placed_bitmaps;
extern std::vector<starfield_bitmap_instance> Placed_suns;

// Chooses the first background with enough of its images in the tables and
// places it; warns when none qualifies.
void starfield_set_mission_background();
// The background chosen by the rule above, -1 if none qualifies.
int starfield_first_valid_background();
// Places the suns and bitmaps of Mission_backgrounds[index]; a negative
// index only clears the placed lists.
void starfield_load_background(int index);
// Place one item: 1 on success, 0 (with a warning) on failure.
int starfield_add_sun(const starfield_list_entry *entry);
int starfield_add_bitmap(const starfield_list_entry *entry);
// Marks a placed item removed; nothing for an index out of range.
void starfield_remove_placed(int index, int is_sun);
// of_tables: the size of the table; else the placed count, removed slots
// included.
int starfield_count(int is_sun, int of_tables);
// The table entry of a placed item; null for a bad index or a removed item.
starfield_bitmap *starfield_get_placed_type(int index, int is_sun);
// Grid index list of placed bitmap index sized for count entries (count < 1
// drops it).
void starfield_resize_placed_indices(int index, int count);
// Drops the vertex buffer and every placed item.
void starfield_clear_placed();

// ---------------------------------------------------------------- drawing

#define STAR_FLAG_TAIL 0x1
#define STAR_FLAG_DIM 0x2
#define STAR_FLAG_ANTIALIAS 0x4

struct star_point {
    vec3d pos;             // unit direction, fixed for the level
    vec3d last_star_pos;   // view-space position of the previous frame
    color col;
};

struct star_settings {
    int flags;         // STAR_FLAG_
    float max_length;  // longest tail on the unit sphere
    float cap;         // kept and shown only
    float dim;         // kept and shown only
    float tail;        // part of the frame's movement drawn as tail
};

struct dust_speck {
    vec3d pos;    // world
    vec3d trail;  // pos minus the eye of the previous frame
    int active;
    int clip;  // 0..3
    float size;
};

struct dust_clip {
    int bitmap;  // -1 when not loaded
    int frame_count;
    char name[STARFIELD_NAME_LEN];
};

#define DUST_SET_NORMAL 0
#define DUST_SET_NEBULA 1

extern int Num_stars;  // 500 at start; the mission sets it
extern int Last_stars_filled;
extern dust_clip Dust_sets[2][MAX_DUST_CLIPS];
extern dust_clip *Dust_set_current;
// Dust slots the tables filled, normal and nebula.
extern int Dust_table_count[2];

// The subspace tunnel: models, glow and the scrolling offsets.
extern int Subspace_model_inner;
extern int Subspace_model_outer;
extern int Subspace_glow_bitmap;

// The grids of all placed bitmaps; -1 when none.
extern int Bitmap_vertex_buffer;

// Draws the sky in its fixed order (see the flags' names); the subspace
// tunnel scrolls and flickers on by the frame's step (frametime seconds)
// outside the environment map.
void starfield_draw(int show_stars, int show_suns, int show_nebulas, int show_subspace, int env, float frametime);
// The camera jumped: the star tails and the dust trails start anew.
void starfield_camera_cut();
// Makes the nebula (non-zero) or the normal dust set current and loads it; a
// clip that loads neither as an animation nor as a bitmap is fatal.
void starfield_load_dust(int nebula);
// Makes the 2000 star directions and colours, zeroes the dust.
void starfield_create_stars();
// Replaces the background model (empty or null name: none) and its forced
// texture (empty or null: none).
void starfield_set_background_model(const char *model_name, const char *texture_name);
void starfield_draw_background_model();

// Suns and bitmaps; nothing when the flag is 0.
void starfield_draw_suns(int show);
void starfield_draw_bitmaps(int show);
// The glow and lens flare of placed sun index (after the scene).
void starfield_draw_sun_glow(int index);
// 1 when placed sun index exists, has a table entry and makes glare.
int starfield_sun_has_glare(int index);
// The direction of placed sun index; out unchanged for a bad index.
void starfield_get_sun_direction(int index, vec3d *out);
// Rebuilds the grids and the vertex buffer of all placed bitmaps.
void starfield_build_bitmap_buffers();

// ---------------------------------------------------------------- level life cycle

// Level start, before the mission is read (clear_backgrounds 1).
void starfield_level_clear(int clear_backgrounds);
// After the mission is read: background model, dust, stars, default sun.
void starfield_post_level_init();
// Level page-in of everything the sky will show.
void starfield_page_in();
// At program end: clears the placed lists.
void starfield_shutdown();
// Switches the full nebula on or off in flight.
void starfield_set_nebula(int on);

#endif
