/*
 * Bitmap manager: every image of the program in a table of BM_MAX_BITMAPS
 * slots, referred to by handles (slot + n x BM_MAX_BITMAPS, -1 none).
 *
 * Invariants callers rely on:
 * - n runs from 1 to BM_MAX_HANDLE_NUMBER and then starts at 1 again; the slot
 *   of a handle is handle % BM_MAX_BITMAPS.
 * - Only bm_get_info checks that a handle is still current; the other
 *   by-handle functions trust it (a negative handle is ignored).
 * - All frames of an animation occupy consecutive slots and share n: frame i
 *   has the handle of frame 0 plus i. An animation has at most 255 frames.
 * - Pixel data is produced on demand by bm_lock through the renderer's lock
 *   slot; every successful lock is followed by one bm_unlock. A locked slot
 *   is never freed.
 * - Files are found by name without extension, in a fixed order of types;
 *   names are compared without regard to case.
 * - Main thread only.
 */
#ifndef BMPMAN_BMPMAN_H
#define BMPMAN_BMPMAN_H

#include "globalincs/pstypes.h"

#define BM_MAX_BITMAPS 4750
// Handle numbers n run from 1 to this value and wrap to 1.
#define BM_MAX_HANDLE_NUMBER 30000
// Longest image name before the extension, and of an animation.
#define BM_MAX_NAME_CHARS 27
#define BM_MAX_ANIM_NAME_CHARS 22
// The frame count of an animation is kept in a byte.
#define BM_MAX_ANIM_FRAMES 255
// Name of a released slot.
#define BM_RELEASED_NAME "IVE_BEEN_RELEASED!"
// First value of the data-signature counter.
#define BM_FIRST_DATA_SIGNATURE 4660

// Bitmap types (bitmap_entry.type); 8 to 14 are also the compression kinds
// (bitmap_entry.c_type) of DDS files.
#define BM_TYPE_NONE 0
#define BM_TYPE_USER 1
#define BM_TYPE_PCX 2
#define BM_TYPE_TGA 3
#define BM_TYPE_DDS 4
#define BM_TYPE_JPG 5
#define BM_TYPE_ANI 6
#define BM_TYPE_EFF 7
#define BM_TYPE_DXT1 8
#define BM_TYPE_DXT3 9
#define BM_TYPE_DXT5 10
#define BM_TYPE_CUBEMAP_DDS 11
#define BM_TYPE_CUBEMAP_DXT1 12
#define BM_TYPE_CUBEMAP_DXT3 13
#define BM_TYPE_CUBEMAP_DXT5 14
#define BM_TYPE_RENDER_TARGET_STATIC 16
#define BM_TYPE_RENDER_TARGET_DYNAMIC 17

// Lock flags and usage marks.
#define BMP_AABITMAP 0x01     // alpha-only: one intensity per pixel
#define BMP_TEX_XPARENT 0x02  // transparent texture: pure green is transparent
#define BMP_TEX_NONDARK 0x04  // non-darkening texture (passed to the PCX reader)
#define BMP_TEX_OTHER 0x08    // texture
#define BMP_TEX_DXT1 0x10
#define BMP_TEX_DXT3 0x20
#define BMP_TEX_DXT5 0x40
#define BMP_TEX_CUBEMAP 0x80

// bitmap.flags of locked data: transparent pixels have been cleared.
#define BMP_FLAG_XPARENT_DONE 0x02

// Render-target creation flags.
#define BMP_FLAG_RENDER_TARGET_STATIC 0x01
#define BMP_FLAG_RENDER_TARGET_DYNAMIC 0x02
#define BMP_FLAG_CUBEMAP 0x04

// Page-in marks (bitmap_entry.preloaded).
#define BM_PRELOAD_NONE 0
#define BM_PRELOAD_TEXTURE 1
#define BM_PRELOAD_ALPHA 2
#define BM_PRELOAD_XPARENT 3

// Low-memory modes (bm_set_low_mem).
#define BM_LOW_MEM_NORMAL 0
#define BM_LOW_MEM_HALF 1        // animations: every second frame at half size
#define BM_LOW_MEM_FIRST_ONLY 2  // animations: the first frame only

// The image as handed out by bm_lock.
struct bitmap {
    short w, h, rowsize;  // rowsize equals w
    ubyte bpp;            // depth of data, 0 while there is none
    ubyte true_bpp;       // depth of the file or target
    ubyte flags;          // locked data: BMP_FLAG_XPARENT_DONE; targets and created bitmaps: their flags
    void *data;           // owned by the manager, except for created bitmaps
    ubyte *palette;       // 768 bytes for 8-bit data, else null (not owned)
};

// One slot of the table.
struct bitmap_entry {
    char filename[32];  // with extension; frames 1.. of an animation "name.ani[i]"
    int signature;      // data signature: new each time the pixel data is made or freed
    int reserved;
    int handle;     // -1 when released
    int last_used;  // milliseconds of the last successful lock, -1 when filled
    ubyte type;     // BM_TYPE_*, 0 free
    ubyte c_type;   // compression kind of the file data
    sbyte lock_count;
    int dir_type;   // path type loaded with: -1 for bm_load
    int mem_taken;  // bytes of pixel data
    int num_mipmaps;
    ubyte preloaded;  // BM_PRELOAD_*
    int preload_count;
    ubyte used_flags;  // lock flags of the last lock, or the page-in usage mark
    int load_count;    // references held by callers of the load functions
    bitmap bm;
    union {
        struct {
            int first_frame;  // slot of frame 0
            ubyte num_frames;
            ubyte fps;
            ubyte eff_type;          // ".eff" frames: file type of the frame files
            char eff_filename[33];   // ".eff" frames: frame file name without extension
        } ani;
        struct {
            void *data;  // the caller's pixels
            ubyte bpp;
            ubyte flags;
        } user;
    } info;
};

extern bitmap_entry bm_bitmaps[BM_MAX_BITMAPS];
// 1 once the table has been initialised.
extern int bm_inited;

// One channel of a pixel format: a component c (0..255) packs as
// (c / scale) << shift and unpacks as ((pixel & mask) >> shift) * scale.
struct bm_channel {
    int bits, shift, scale, mask;
};

// A pixel format: four channel records in the order alpha, blue, green, red.
struct bm_pixel_format {
    bm_channel alpha, blue, green, red;
};

// The three formats, filled by the renderer when it starts.
extern bm_pixel_format Screen_pixel_format;
extern bm_pixel_format Texture_pixel_format;
extern bm_pixel_format Alpha_pixel_format;

// Compressed-texture support, set by the renderer when it starts: DXT
// textures can be used; compressed upload is available.
extern int Bm_dxt_supported;
extern int Bm_compressed_upload_supported;

// --- Life cycle ---

// Resets every slot (also when the table is running already); called by
// gr_init.
void bm_init();
// Frees all pixel data; runs at program exit once the table is initialised.
void bm_close();
// Changes each time every handle dies (bm_init, bm_close). What a module
// loads once per run, it loads once per generation: art kept from an
// earlier generation is gone, and a failed load may succeed now.
int bm_generation();
// BM_LOW_MEM_NORMAL, BM_LOW_MEM_HALF or BM_LOW_MEM_FIRST_ONLY.
void bm_set_low_mem(int mode);

// --- Loading and creating: each returns a handle or -1 ---

// Loads a still image by name; an extension in the name is ignored. An image
// loaded already (same name, any extension of the current order) is shared
// and gains a reference. Null or empty names give -1.
int bm_load(const char *name);
// The same, but always into a new slot.
int bm_load_duplicate(const char *name);
// Loads an ".eff" (tried first) or ".ani" animation into consecutive slots;
// returns the handle of frame 0. The out pointers may be null; both are set
// to 0 first. can_drop_frames lets the low-memory mode thin out ".ani" files.
int bm_load_animation(const char *name, int *nframes, int *fps, int can_drop_frames, int dir_type);
// Reads an ".eff" descriptor: 0 with the frame count, fps (30 when absent)
// and frame file type (BM_TYPE_*), -1 when it is invalid.
int bm_read_eff(const char *filename, int dir_type, int *nframes, int *fps, ubyte *type);
// A bitmap over memory the caller keeps (never freed by the manager); -1 for
// null pixels or when no slot is free.
int bm_create(int bpp, int w, int h, void *data, int flags);
// A render target (BMP_FLAG_RENDER_TARGET_* and BMP_FLAG_CUBEMAP); -1 when
// the renderer refuses or no slot is free.
int bm_make_render_target(int w, int h, int flags);
// Draws into a render target (face of a cube map) or, with -1, into the
// screen again. False when the handle is no render target or the renderer
// refuses.
bool bm_set_render_target(int handle, int face = 0);

// --- Information ---

// For a current handle: w, h and flags, and the frame count and fps of its
// animation (1 and 0 for other bitmaps); returns the handle of frame 0 (the
// handle itself for other bitmaps). A stale or invalid handle gives -1 with
// every output 0; before initialisation -1 with the outputs untouched. Any
// out pointer may be null.
int bm_get_info(int handle, int *w = nullptr, int *h = nullptr, ubyte *flags = nullptr, int *nframes = nullptr,
                int *fps = nullptr);
// Copies the slot's name (at most 31 characters and a zero) into filename;
// an empty text for a negative handle.
void bm_get_filename(int handle, char *filename);
// The slot whose texture the renderer uses: frame 0's slot for an animation
// frame unless separate_frames; -1 for a negative handle.
int bm_get_cache_slot(int handle, int separate_frames);
// The texture compression code for the renderer (1, 3, 5, 11, 13, 15) or 0.
int bm_get_compression_kind(int handle);
bool bm_has_alpha_channel(int handle);
// Mipmap levels, at least 1.
int bm_get_num_mipmaps(int handle);
bool bm_is_render_target(int handle);
// Splits a pixel with the selected format (32 bits for the screen format of
// a 32-bit screen, else 16 bits). Any out pointer may be null.
void bm_get_components(const ubyte *pixel, ubyte *r, ubyte *g, ubyte *b, ubyte *a);

// --- Pixel formats and the pack functions the image readers use ---

void bm_select_screen_format();
void bm_select_texture_format();
void bm_select_alpha_format();
// A pixel of the selected format from red, green, blue and a transparency
// byte (0 transparent). Screen format: transparent gives the green mask.
// Texture and alpha formats: transparent gives 0, else the alpha mask is set.
ushort bm_pack_16(ubyte r, ubyte g, ubyte b, ubyte a);

// --- Pixel access ---

// Makes the slot's pixel data exist (see bm_lock_* below) and returns the
// slot's bitmap, or null on failure. A standalone server and alpha-only
// locks use 8 bits.
bitmap *bm_lock(int handle, ubyte bpp, ubyte flags);
// One lock less.
void bm_unlock(int handle);

// The converters of the lock, called by the renderer's lock slot with the
// pixel format selected: each frees the slot's old data and fills it from its
// source at the given depth with the given lock flags. No data means failure.
void bm_lock_user(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_pcx(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_tga(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_dds(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_jpg(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_ani(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);

// How a renderer locks: the depth each kind of source is read at, and a way
// to give a kind's data already compressed (null: not this lock). compressed answers
// true when it filled the slot, false to read the source as usual.
struct bm_lock_plan {
    ubyte bpp_user, bpp_pcx, bpp_tga, bpp_ani, bpp_dds, bpp_jpg;
    bool (*compressed)(int type, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
};
// The renderers' lock slot: selects the pixel format the lock flags ask for,
// fills the slot from its source by the source's kind (an effect by its
// frames' kind) as plan says, and selects the screen format again. 0 when
// the slot holds data (at once when it already did), -1 otherwise (with a
// warning for a kind no converter reads).
int bm_lock_by_plan(bitmap_entry *be, int handle, int slot, ubyte flags, const bm_lock_plan &plan);

// --- Release ---

// Drops one reference; at none frees everything of the slot (every frame of
// an animation) and clears it. 0 when nothing was freed (free slot, dynamic
// render target, static one without clear_render_targets, locked,
// references left), 1 when freed.
int bm_release(int handle, int clear_render_targets = 0);
// Drops one reference; at none frees the pixel and renderer data but keeps
// the slot for a later page-in. -1 for a free slot or a render target
// (unless clear_render_targets), 0 while locked or referenced, 1 unloaded.
int bm_unload(int handle, int clear_render_targets = 0);
// Unloads every slot in use that is not locked, ignoring references.
void bm_unload_all();
// Frees only the pixel data (every frame when given frame 0 of an
// animation). -1 for a free slot, a created bitmap or (without
// include_render_targets) a render target; 0 when locked; 1 otherwise.
int bm_free_pixel_data(int handle, int include_render_targets = 0);
// Frees the renderer's and the manager's pixel data of one slot and gives it
// a new data signature; a created bitmap's pixels are never freed.
void bm_free_data(int slot);

// --- Page-in between missions ---

void bm_page_in_start();
// Mark count slots from the handle's slot as wanted (nothing for a negative
// handle or a count below 1).
void bm_page_in_texture(int handle, int count = 1);
void bm_page_in_transparent_texture(int handle, int count = 1);
void bm_page_in_alpha_bitmap(int handle, int count = 1);
// Loads what was marked and frees the pixel data of what was not.
void bm_page_in_stop();
// Run by bm_page_in_stop after each image it has loaded, so that a long load
// keeps the game's network connections alive. The game installs it; null for
// nothing.
typedef void (*bm_page_in_tick_fn)();
void bm_set_page_in_tick(bm_page_in_tick_fn fn);
// Sets the palette's non-darkening colours for an image that bm_page_in_stop
// is about to load (the ship code gives those of the ship class whose model
// uses the image). The ship code installs it; null: the default list for
// every image.
typedef void (*bm_page_in_colors_fn)(int handle);
void bm_set_page_in_colors_source(bm_page_in_colors_fn fn);

#endif
