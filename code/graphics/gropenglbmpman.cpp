#include "graphics/gropenglbmpman.h"

#include "anim/animplay.h"
#include "anim/packunpack.h"
#include "cmdline/cmdline.h"
#include "ddsutils/ddsutils.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/gropengltexture.h"
#include "graphics/grstub.h"
#include "jpgutils/jpgutils.h"
#include "pcxutils/pcxutils.h"
#include "tgautils/tgautils.h"

#include <climits>

void gr_opengl_bm_free_data(int slot)
{
    if (slot < 0 || slot >= BM_MAX_BITMAPS) {
        return;
    }
    const bitmap_entry *be = &bm_bitmaps[slot];
    if (be->type == BM_TYPE_USER) {
        return;
    }
    // The framebuffer is found by the texture's size, so it goes first.
    if (be->type == BM_TYPE_RENDER_TARGET_STATIC || be->type == BM_TYPE_RENDER_TARGET_DYNAMIC) {
        opengl_kill_render_target(slot);
    }
    opengl_free_texture_slot(slot);
}

// Never called.
void gr_opengl_bm_created(int) {}

// The header of an image file does not depend on the renderer.
int gr_opengl_bm_read_header(int kind, int slot, const char *filename, cfile *file, int *w, int *h, int *bpp,
                             ubyte *c_type, int *mipmap_count, int *size)
{
    return gr_stub_read_header(kind, slot, filename, file, w, h, bpp, c_type, mipmap_count, size);
}

void gr_opengl_bm_init(int) {}

void gr_opengl_bm_page_in_start()
{
    if (gr_screen.mode == GR_OPENGL) {
        opengl_tcache_free_idle();
    }
}

// Mip levels of a compressed image: every halving of the larger side down
// to 1 when the driver makes them (-mipmap), else the image alone.
static int opengl_compressed_levels(int w, int h)
{
    if (!Cmdline_mipmap || !opengl_extension_enabled(OGL_SGIS_GENERATE_MIPMAP)) {
        return 1;
    }
    int side = (w > h) ? w : h;
    int levels = 1;
    while (side > 1) {
        side >>= 1;
        levels++;
    }
    return levels;
}

// Driver compression of a plain image ("-img2dds"). 0 when the slot's data
// were replaced by DXT data, 1 otherwise (the caller then locks normally).
static int opengl_lock_compressed(int slot, bitmap_entry *be, bitmap *bmp, int bpp)
{
    if (be->type == BM_TYPE_EFF) {
        return 1;
    }
    // The PCX reader has no 3-byte output: it decodes with alpha.
    const int bytes = (be->type == BM_TYPE_PCX) ? 4 : bpp / 8;
    // The compressor takes 3-byte (opaque) or 4-byte pixels only.
    if (bytes != 3 && bytes != 4) {
        return 1;
    }
    const int w = bmp->w, h = bmp->h;
    const long long size = (long long)w * h * bytes;
    if (w < 1 || h < 1 || size > INT_MAX) {
        return 1;
    }

    bm_free_data(slot);
    ubyte *pixels = static_cast<ubyte *>(mem_alloc((size_t)size, 1));
    if (!pixels) {
        return 1;
    }
    memset(pixels, 0, (size_t)size);
    int rc = 1;
    switch (be->type) {
    case BM_TYPE_PCX:
        rc = pcx_read_bitmap(be->filename, pixels, nullptr, bytes);
        break;
    case BM_TYPE_TGA:
        rc = tga_read_bitmap(be->filename, pixels, nullptr, bytes);
        break;
    case BM_TYPE_JPG:
        rc = jpg_read_bitmap(be->filename, pixels, nullptr, bytes);
        break;
    default:
        break;
    }
    if (rc != 0) {
        mem_free(pixels);
        return 1;
    }

    const int levels = opengl_compressed_levels(w, h);
    ubyte *compressed = nullptr;
    const int compressed_size = opengl_compress_image(&compressed, pixels, w, h, bytes != 3, levels);
    mem_free(pixels);
    if (compressed_size <= 0 || !compressed) {
        if (compressed) {
            mem_free(compressed);
        }
        return 1;
    }

    bmp->data = compressed;
    bmp->bpp = (ubyte)((bytes == 3) ? 24 : 32);
    bmp->palette = nullptr;
    bmp->flags = 0;
    be->c_type = (ubyte)((bytes == 3) ? BM_TYPE_DXT1 : BM_TYPE_DXT5);
    be->mem_taken = compressed_size;
    be->num_mipmaps = levels;
    return 0;
}

// Every frame of an ".ani" compressed to DXT1 by the driver. False when the
// animation cannot be compressed as it is kept; the frames are then left to
// the ordinary lock.
static bool opengl_lock_ani_compressed(bitmap_entry *be)
{
    const int first = be->info.ani.first_frame;
    if (first < 0 || first >= BM_MAX_BITMAPS) {
        return false;
    }
    bitmap_entry *first_be = &bm_bitmaps[first];
    const int nframes = first_be->info.ani.num_frames;
    const int w = first_be->bm.w, h = first_be->bm.h;

    anim *the_anim = anim_load(first_be->filename);
    if (!the_anim) {
        return false;
    }
    // Frames kept at another size (low-memory mode) need the scaling of the
    // ordinary lock.
    if (the_anim->width != w || the_anim->height != h || first + nframes > BM_MAX_BITMAPS) {
        anim_free(the_anim);
        return false;
    }
    anim_instance *inst = anim_start_frame_decoding(the_anim, 24);
    if (!inst) {
        anim_free(the_anim);
        return false;
    }

    const int levels = opengl_compressed_levels(w, h);
    const bool skip = the_anim->total_frames > nframes;
    bool ok = true;
    for (int i = 0; i < nframes; i++) {
        const int frame_slot = first + i;
        bitmap_entry *frame_be = &bm_bitmaps[frame_slot];
        bm_free_data(frame_slot);
        frame_be->bm.flags = 0;
        frame_be->bm.bpp = 24;

        const ubyte *frame = anim_get_next_frame(inst, 0, 0, 24);
        ubyte *compressed = nullptr;
        const int compressed_size = frame ? opengl_compress_image(&compressed, frame, w, h, 0, levels) : 0;
        if (compressed_size <= 0 || !compressed) {
            if (compressed) {
                mem_free(compressed);
            }
            ok = false;
            break;
        }
        frame_be->bm.data = compressed;
        frame_be->bm.palette = nullptr;
        frame_be->c_type = BM_TYPE_DXT1;
        frame_be->mem_taken = compressed_size;
        frame_be->num_mipmaps = levels;

        if (skip && i + 1 < nframes) {
            anim_get_next_frame(inst, 0, 0, 24);
        }
    }

    anim_stop_frame_decoding(inst);
    anim_free(the_anim);
    if (!ok) {
        // Frames compressed before the failure go too: the ordinary lock
        // starts every frame afresh.
        for (int i = 0; i < nframes; i++) {
            bm_free_data(first + i);
            bm_bitmaps[first + i].c_type = 0;
            bm_bitmaps[first + i].num_mipmaps = 0;
        }
    }
    return ok;
}

// Compresses the kinds worth it (deep enough, and not an animation with
// transparency) instead of reading them plain.
static bool opengl_lock_compressed_kind(int type, int slot, bitmap_entry *entry, bitmap *bmp, ubyte bpp,
                                        ubyte flags)
{
    switch (type) {
    case BM_TYPE_PCX:
        return bpp > 15 && opengl_lock_compressed(slot, entry, bmp, bpp) == 0;
    case BM_TYPE_TGA:
        return bpp > 23 && opengl_lock_compressed(slot, entry, bmp, bpp) == 0;
    case BM_TYPE_JPG:
        return opengl_lock_compressed(slot, entry, bmp, bpp) == 0;
    case BM_TYPE_ANI:
        return bpp > 15 && !(flags & BMP_TEX_XPARENT) && opengl_lock_ani_compressed(entry);
    default:
        return false;
    }
}

int gr_opengl_bm_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags)
{
    // A standalone server keeps its images at 8 bits: it never shows them.
    const int standalone = Cmdline_standalone != 0;
    const bitmap *bmp = &entry->bm;
    ubyte true_bpp = bpp;
    if (standalone) {
        true_bpp = 8;
    } else if (Cmdline_jpgtga && bmp->true_bpp > bpp) {
        true_bpp = bmp->true_bpp;
    }

    const int is_pow2 = ((bmp->w & (bmp->w - 1)) == 0) && ((bmp->h & (bmp->h - 1)) == 0);
    const bool try_compress = Cmdline_img2dds && opengl_extension_enabled(OGL_ARB_TEXTURE_COMPRESSION) &&
                              bmp->w >= 16 && bmp->h >= 16 && is_pow2 && !(flags & BMP_AABITMAP) && !standalone;
    const bm_lock_plan plan = {true_bpp, true_bpp, true_bpp, true_bpp, true_bpp, true_bpp,
                               try_compress ? opengl_lock_compressed_kind : nullptr};
    return bm_lock_by_plan(entry, handle, slot, flags, plan);
}

bool gr_opengl_bm_make_render_target(int slot, int *w, int *h, ubyte *bpp, int *mipmap_count, int flags)
{
    if (Cmdline_disable_fbo || !opengl_extension_enabled(OGL_EXT_FRAMEBUFFER_OBJECT)) {
        return false;
    }
    if (!w || !h || slot < 0 || slot >= BM_MAX_BITMAPS) {
        return false;
    }
    if (flags & BMP_FLAG_CUBEMAP) {
        if (!opengl_extension_enabled(OGL_ARB_TEXTURE_CUBE_MAP)) {
            return false;
        }
        const int side = (*w > *h) ? *w : *h;
        *w = *h = side;
    }
    return opengl_make_render_target(bm_bitmaps[slot].handle, slot, w, h, bpp, mipmap_count, flags) != 0;
}

bool gr_opengl_bm_set_render_target(int slot, int face)
{
    if (Cmdline_disable_fbo || !opengl_extension_enabled(OGL_EXT_FRAMEBUFFER_OBJECT)) {
        return false;
    }
    if (slot < 0) {
        return opengl_set_render_target(-1, 0, 0) != 0;
    }
    if (slot >= BM_MAX_BITMAPS) {
        return false;
    }
    const int is_static = (bm_bitmaps[slot].type == BM_TYPE_RENDER_TARGET_STATIC);
    return opengl_set_render_target(slot, face, is_static) != 0;
}

void opengl_save_render_target(int slot)
{
    if (Cmdline_disable_fbo || !opengl_extension_enabled(OGL_EXT_FRAMEBUFFER_OBJECT)) {
        return;
    }
    if (slot < 0 || slot >= BM_MAX_BITMAPS) {
        return;
    }
    bitmap_entry *be = &bm_bitmaps[slot];
    bitmap *bmp = &be->bm;
    if (!bmp->data) {
        return;
    }
    const int levels = (be->num_mipmaps > 0) ? be->num_mipmaps : 1;
    const int alpha = (bmp->true_bpp == 32);
    // Only a buffer of the target's whole size can take the read-back.
    int expected = 0;
    int w = bmp->w, h = bmp->h;
    for (int level = 0; level < levels; level++) {
        expected += w * h * (alpha ? 4 : 3);
        w = (w > 1) ? w / 2 : 1;
        h = (h > 1) ? h / 2 : 1;
    }
    if ((bmp->flags & BMP_FLAG_CUBEMAP) != 0) {
        expected *= 6;
    }
    if (expected > be->mem_taken) {
        return;
    }
    const int size = opengl_read_texture(slot, bmp->w, bmp->h, alpha, levels, static_cast<ubyte *>(bmp->data));
    if (size == be->mem_taken && Cmdline_save_render_target) {
        dds_save_image(bmp->w, bmp->h, bmp->true_bpp, levels, static_cast<ubyte *>(bmp->data),
                       (bmp->flags & BMP_FLAG_CUBEMAP) != 0);
    }
}
