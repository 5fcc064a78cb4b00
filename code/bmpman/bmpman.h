/*
 * Bitmap manager: every image of the program in a table of BM_MAX_BITMAPS
 * slots, referred to by handles (slot + n x BM_MAX_BITMAPS, -1 none).
 *
 * Invariants callers rely on:
 * - Only bm_get_info checks that a handle is still current.
 * - All frames of an animation occupy consecutive slots; frame i has the
 *   handle of frame 0 plus i.
 * - Pixel data is produced on demand by bm_lock through the renderer's lock
 *   slot; every successful lock is followed by one bm_unlock.
 */
#ifndef BMPMAN_BMPMAN_H
#define BMPMAN_BMPMAN_H

#include "globalincs/pstypes.h"

#define BM_MAX_BITMAPS 4750

// Bitmap types (bitmap_entry.type).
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
#define BMP_AABITMAP 0x01
#define BMP_TEX_XPARENT 0x02
#define BMP_TEX_NONDARK 0x04
#define BMP_TEX_OTHER 0x08
#define BMP_TEX_DXT1 0x10
#define BMP_TEX_DXT3 0x20
#define BMP_TEX_DXT5 0x40
#define BMP_TEX_CUBEMAP 0x80

// Render-target creation flags.
#define BMP_FLAG_RENDER_TARGET_STATIC 0x01
#define BMP_FLAG_RENDER_TARGET_DYNAMIC 0x02
#define BMP_FLAG_CUBEMAP 0x04

// The image as handed out by bm_lock.
struct bitmap {
    short w, h, rowsize;
    ubyte bpp;       // depth of data, 0 while there is none
    ubyte true_bpp;  // depth of the file or target
    ubyte flags;
    void *data;
    ubyte *palette;  // 768 bytes for 8-bit data, else null
};

// One slot of the table.
struct bitmap_entry {
    char filename[32];
    int signature;
    int reserved;
    int handle;
    int last_used;
    ubyte type;
    ubyte c_type;
    sbyte lock_count;
    int dir_type;
    int mem_taken;
    int num_mipmaps;
    ubyte preloaded;
    int preload_count;
    ubyte used_flags;
    int load_count;
    bitmap bm;
    union {
        struct {
            int first_frame;
            ubyte num_frames;
            ubyte fps;
            ubyte eff_type;
            char eff_filename[33];
        } ani;
        struct {
            void *data;
            ubyte bpp;
            ubyte flags;
        } user;
    } info;
};

extern bitmap_entry bm_bitmaps[BM_MAX_BITMAPS];

// One channel of a pixel format: a component c packs as (c / scale) << shift.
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

// Resets every slot; called by gr_init.
void bm_init();
// Loads a still image by name (extension ignored); handle or -1.
int bm_load(const char *name);
// Loads an animation into consecutive slots; handle of frame 0 or -1. The
// out pointers may be null and are set to 0 first.
int bm_load_animation(const char *name, int *nframes, int *fps, int can_drop_frames, int dir_type);
// Drops one reference; at none frees the data but keeps the slot. -1 for a
// free slot or a render target (unless clear_render_targets), 0 while
// locked or referenced, 1 when unloaded.
int bm_unload(int handle, int clear_render_targets);
// Makes a render target; handle or -1.
int bm_make_render_target(int w, int h, int flags);
// Size, flags and frames of a current handle; -1 (outputs 0) when stale.
int bm_get_info(int handle, int *w, int *h, ubyte *flags, int *nframes, int *fps);
// Copies the slot's name (at most 31 characters and a zero) into filename;
// an empty text for a negative handle.
void bm_get_filename(int handle, char *filename);

// Select the pixel format used by the following conversions.
void bm_select_screen_format();
void bm_select_texture_format();
void bm_select_alpha_format();

// The converters of the lock: each fills the slot's pixel data from its
// source at the given depth with the given lock flags.
void bm_lock_user(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_pcx(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_tga(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_dds(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_jpg(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);
void bm_lock_ani(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags);

#endif
