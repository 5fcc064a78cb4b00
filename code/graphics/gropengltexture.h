/*
 * The OpenGL texture cache: one texture object per bitmap-manager slot,
 * made on demand from the bitmap's locked pixels, bound to texture units,
 * and freed when the bitmap goes, at page-in, on a detail change and at
 * shutdown. Also the render-target textures and the framebuffer objects
 * behind them, the per-unit enable state, texture environments, filtering,
 * anisotropy, addressing and the driver's DXT compression.
 *
 * Invariants callers rely on:
 * - Slot n belongs to the bitmap whose handle modulo TCACHE_MAX_SLOTS is n.
 * - A texture set in the current frame (its use counter is non-zero) is
 *   never freed or replaced before the next opengl_tcache_frame.
 * - Render targets of one size share one framebuffer object; it lives while
 *   a render target of that size exists.
 * - Every failure returns 0 and leaves the slot empty (or untouched when it
 *   is in use); only a too small driver limit and a failed slot allocation
 *   are fatal.
 */
#ifndef GRAPHICS_GROPENGLTEXTURE_H
#define GRAPHICS_GROPENGLTEXTURE_H

#include "bmpman/bmpman.h"
#include "graphics/gropenglextension.h"

#define TCACHE_MAX_SLOTS BM_MAX_BITMAPS

// Texture types (the bitmap kind given to gr_opengl_tcache_set).
#define TCACHE_TYPE_ALPHA_ONLY 0
#define TCACHE_TYPE_NORMAL 1
#define TCACHE_TYPE_TRANSPARENT 2
#define TCACHE_TYPE_NONDARKENING 3
#define TCACHE_TYPE_INTERFACE 4
#define TCACHE_TYPE_COMPRESSED 5
#define TCACHE_TYPE_CUBEMAP 6

// The smallest side of a texture, and the largest texture size the cache
// accepts as a driver's limit (smaller limits are fatal).
#define TCACHE_MIN_TEXTURE_SIZE 16
#define TCACHE_REQUIRED_TEXTURE_SIZE 1024

// Most texture units the cache keeps state for.
#define TCACHE_MAX_UNITS 32

// One cached texture. A free slot is all zero with bitmap_handle -1.
struct tcache_slot_opengl {
    GLuint texture_id;       // 0 = none
    GLenum texture_target;   // GL_TEXTURE_2D, cube map or rectangle; 0 = none yet
    float u_scale, v_scale;  // factors for the caller's texture coordinates
    int bitmap_handle;       // -1 = empty
    int size;                // texture memory counted for the slot, bytes
    int time_created;        // frame counter at upload
    ushort w, h;             // texture size in pixels
    ubyte bpp;               // bits per pixel of the locked bitmap
    ubyte mipmap_levels;     // levels in the texture
};

// One framebuffer object shared by the render targets of one size.
struct fbo_t {
    GLuint renderbuffer_id;  // 0: render targets are made without one
    GLuint framebuffer_id;
    int width, height;
    int ref_count;     // render-target textures sharing it
    int working_slot;  // texture slot attached now, -1 none
    int is_static;     // the attached target keeps its pixels when left
};

extern GLenum GL_texture_target;    // current texture target
extern int GL_supported_texture_units;

// Start-up, after the extensions are known. Fatal with a driver limit below
// 1024 or when the slot array cannot be allocated.
void opengl_tcache_init();
// Frees every texture and the slot array.
void opengl_tcache_shutdown();
// Per frame (from the flip): nothing is in use any more; counts a frame.
void opengl_tcache_frame();
// Frees every slot not in use this frame (render targets stay).
void opengl_tcache_flush();
// The page-in start: as opengl_tcache_flush.
void opengl_tcache_free_idle();
// Frees slot n's texture whatever its use (also a render target's).
void opengl_free_texture_slot(int n);

// Slot 48: makes the bitmap's texture current on texture unit stage. 1 with
// the two scales stored (either pointer may be null), 0 on failure. A
// negative handle only forgets the last bound texture (0).
bool gr_opengl_tcache_set(int handle, int type, float *u_scale, float *v_scale, int ignored, int force,
                          int stage);
// Slot 49: uploads ahead of use on unit 0 (alpha-only or normal). 0 outside
// the OpenGL renderer or before start-up.
bool gr_opengl_preload(int handle, bool is_alpha_only);
// The texture size the cache would choose for a w x h bitmap; nothing when
// either output is null.
void opengl_tcache_get_adjusted_size(int w, int h, int *tex_w, int *tex_h);

// Top mip levels an upload leaves out: 4 - detail for a compressed texture
// of 2 or more levels at a detail below 4, at most levels - 1; else none.
int opengl_tcache_skip_levels(int type, int levels, int detail);

// Locks the bitmap, chooses the texture size and uploads it into t. 1 on
// success, 0 on failure.
int opengl_create_texture(int handle, int type, tcache_slot_opengl *t);
// Uploads data (the locked bitmap, t->bpp and t->mipmap_levels already set)
// as a tex_w x tex_h texture of the given type into t: a fresh texture
// object, or a sub-image upload into t's object when reload is set. Nothing
// past data_size bytes is read: the levels that do not fit are left out
// (t->mipmap_levels then counts those uploaded). 1 on success, 0 on failure
// (no slot, no data, slot in use this frame, not even the top level fits).
int opengl_tcache_upload(int handle, int type, int bmp_w, int bmp_h, int tex_w, int tex_h, const ubyte *data,
                         int data_size, tcache_slot_opengl *t, int skipped, int resize, int reload);

// Texture units: on = 1 enables the current target on the unit; on = 0
// disables it; a negative unit with on = 0 switches every unit off. Units
// beyond the driver's count are ignored.
void opengl_switch_texture_unit(int unit, int on);
// Whether a unit is switched on, and the target it has enabled (0 none).
int opengl_texture_unit_enabled(int unit);
GLenum opengl_texture_unit_target(int unit);
// The target used by the next unit switch and upload.
void opengl_set_texture_target(GLenum target);

// Environments of the active unit for layered texturing.
void opengl_set_additive_tex_env();
void opengl_set_modulate_tex_env();

// The driver's largest anisotropy, 0 without the extension.
float opengl_get_max_anisotropy();
// Keeps level (clamped to 1 .. maximum) and applies it and the matching LOD
// bias to the current target.
void opengl_set_anisotropy(float level);

// Slot 62: 1 wrap, 2 mirror, 3 clamp; other values do nothing.
void gr_opengl_set_texture_addressing(int mode);
// Slot 91: push (and translate by u, v) or pop the texture matrix. Nothing
// with -nohtl.
void gr_opengl_set_texture_offset(float u, float v, bool push);

// Compresses a w x h image (4-byte blue-green-red-alpha pixels with alpha,
// else 3-byte blue-green-red) to DXT5 or DXT1 through the driver, with
// levels mip levels. Returns the byte count and hands over a new buffer in
// *out (release with mem_free), or 0.
int opengl_compress_image(ubyte **out, const ubyte *data, int w, int h, int alpha, int levels);
// Reads slot n's texture back (all faces of a cube map, every level) as
// blue-green-red(-alpha) bytes. Returns the bytes written, or 0.
int opengl_read_texture(int n, int w, int h, int alpha, int levels, ubyte *buffer);

// Render targets. Make: a w x h texture in slot n (cube map with flag 4)
// attached to a framebuffer of its size (shared). 1 on success with the
// outputs set (bpp 24, one level), 0 on failure.
int opengl_make_render_target(int handle, int n, int *w, int *h, ubyte *bpp, int *levels, int flags);
// Draws into slot n's texture (a cube face), or with n = -1 into the screen
// again. 1 on success, 0 on failure.
int opengl_set_render_target(int n, int face, int is_static);
// Drops slot n's reference on its framebuffer; the last one deletes it.
void opengl_kill_render_target(int n);
// Deletes every framebuffer (at exit).
void opengl_kill_all_render_targets();
// 0 when the bound framebuffer is complete, else the status code.
int opengl_check_framebuffer();

// Called when a static render target stops being drawn into: reads its
// pixels back into the bitmap (defined with the bitmap-manager side).
void opengl_save_render_target(int n);

#endif
