#include "bmpman/bmpman.h"

bitmap_entry bm_bitmaps[BM_MAX_BITMAPS];

bm_pixel_format Screen_pixel_format;
bm_pixel_format Texture_pixel_format;
bm_pixel_format Alpha_pixel_format;

void bm_init()
{
    ENGINE_STUB();
}

int bm_load(const char *name)
{
    ENGINE_STUB();
    (void)name;
    return -1;
}

int bm_load_animation(const char *name, int *nframes, int *fps, int can_drop_frames, int dir_type)
{
    ENGINE_STUB();
    (void)name;
    (void)can_drop_frames;
    (void)dir_type;
    if (nframes) {
        *nframes = 0;
    }
    if (fps) {
        *fps = 0;
    }
    return -1;
}

int bm_unload(int handle, int clear_render_targets)
{
    ENGINE_STUB();
    (void)handle;
    (void)clear_render_targets;
    return -1;
}

int bm_make_render_target(int w, int h, int flags)
{
    ENGINE_STUB();
    (void)w;
    (void)h;
    (void)flags;
    return -1;
}

int bm_get_info(int handle, int *w, int *h, ubyte *flags, int *nframes, int *fps)
{
    ENGINE_STUB();
    (void)handle;
    if (w) {
        *w = 0;
    }
    if (h) {
        *h = 0;
    }
    if (flags) {
        *flags = 0;
    }
    if (nframes) {
        *nframes = 0;
    }
    if (fps) {
        *fps = 0;
    }
    return -1;
}

void bm_get_filename(int handle, char *filename)
{
    ENGINE_STUB();
    (void)handle;
    if (filename) {
        filename[0] = '\0';
    }
}

void bm_select_screen_format()
{
    ENGINE_STUB();
}

void bm_select_texture_format()
{
    ENGINE_STUB();
}

void bm_select_alpha_format()
{
    ENGINE_STUB();
}

void bm_lock_user(int, int, bitmap_entry *, bitmap *, ubyte, ubyte)
{
    ENGINE_STUB();
}

void bm_lock_pcx(int, int, bitmap_entry *, bitmap *, ubyte, ubyte)
{
    ENGINE_STUB();
}

void bm_lock_tga(int, int, bitmap_entry *, bitmap *, ubyte, ubyte)
{
    ENGINE_STUB();
}

void bm_lock_dds(int, int, bitmap_entry *, bitmap *, ubyte, ubyte)
{
    ENGINE_STUB();
}

void bm_lock_jpg(int, int, bitmap_entry *, bitmap *, ubyte, ubyte)
{
    ENGINE_STUB();
}

void bm_lock_ani(int, int, bitmap_entry *, bitmap *, ubyte, ubyte)
{
    ENGINE_STUB();
}
