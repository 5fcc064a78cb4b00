#include "bmpman/bmpman.h"

#include "cmdline/cmdline.h"

#include <strings.h>

bitmap_entry bm_bitmaps[BM_MAX_BITMAPS];

bm_pixel_format Screen_pixel_format;
bm_pixel_format Texture_pixel_format;
bm_pixel_format Alpha_pixel_format;

int Use_compressed_textures = 0;
int Texture_compression_available = 0;

bitmap *bm_lock(int handle, ubyte bpp, ubyte flags)
{
    ENGINE_STUB();
    (void)handle;
    (void)bpp;
    (void)flags;
    return nullptr;
}

void bm_unlock(int handle)
{
    ENGINE_STUB();
    (void)handle;
}

int bm_create(int bpp, int w, int h, void *data, int flags)
{
    ENGINE_STUB();
    (void)bpp;
    (void)w;
    (void)h;
    (void)data;
    (void)flags;
    return -1;
}

bool bm_set_render_target(int handle, int face)
{
    ENGINE_STUB();
    (void)handle;
    (void)face;
    return false;
}

int bm_get_cache_slot(int handle, int separate_frames)
{
    ENGINE_STUB();
    (void)separate_frames;
    return (handle < 0) ? -1 : handle % BM_MAX_BITMAPS;
}

int bm_get_compression_kind(int handle)
{
    ENGINE_STUB();
    (void)handle;
    return 0;
}

bool bm_has_alpha_channel(int handle)
{
    ENGINE_STUB();
    (void)handle;
    return false;
}

int bm_get_num_mipmaps(int handle)
{
    ENGINE_STUB();
    (void)handle;
    return 1;
}

bool bm_is_render_target(int handle)
{
    ENGINE_STUB();
    (void)handle;
    return false;
}
int Bm_dxt_supported = 0;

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
    (void)can_drop_frames;
    (void)dir_type;
    if (nframes) {
        *nframes = 0;
    }
    if (fps) {
        *fps = 0;
    }
    // The program stops without its two pointer animations. Until animations
    // load, a standalone server, which draws nothing, gets a one-frame
    // stand-in for them (slot 0, sequence 1) so that it can run headless.
    if (Cmdline_standalone && name && (!strcasecmp(name, "cursor") || !strcasecmp(name, "cursorweb"))) {
        if (nframes) {
            *nframes = 1;
        }
        if (fps) {
            *fps = 1;
        }
        return BM_MAX_BITMAPS;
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

ushort bm_pack_16(ubyte r, ubyte g, ubyte b, ubyte a)
{
    ENGINE_STUB();
    // Until the formats can be selected, pack with the texture format's rule:
    // transparent is 0, opaque adds the alpha mask.
    const bm_pixel_format &f = Texture_pixel_format;
    if (!a) {
        return 0;
    }
    int v = 0;
    if (f.red.scale > 0) {
        v |= (r / f.red.scale) << f.red.shift;
    }
    if (f.green.scale > 0) {
        v |= (g / f.green.scale) << f.green.shift;
    }
    if (f.blue.scale > 0) {
        v |= (b / f.blue.scale) << f.blue.shift;
    }
    return (ushort)(v | f.alpha.mask);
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

void bm_set_low_mem(int mode)
{
    ENGINE_STUB();
    (void)mode;
}

int bm_release(int handle, int clear_render_targets)
{
    ENGINE_STUB();
    (void)handle;
    (void)clear_render_targets;
    return 0;
}

void bm_close()
{
    ENGINE_STUB();
}
