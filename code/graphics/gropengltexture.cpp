/*
 * Keeps the OpenGL textures of bitmaps in a fixed table of slots, and the framebuffers that let
 * textures be drawn into. A bind runs from gr_opengl_tcache_set to opengl_tcache_set_internal,
 * which calls opengl_create_texture when the slot holds another bitmap; that locks the pixels and
 * passes them to opengl_tcache_upload. Use counters protect slots bound in the current frame, so
 * opengl_tcache_frame has to run between frames. GL_texture_target is shared by sizing, unit
 * switching, upload and binding, and goes back to GL_TEXTURE_2D afterwards. Render targets sit in
 * the same slots without a bitmap handle, and targets of equal size share one framebuffer.
 */
#include "graphics/gropengltexture.h"
#include "graphics/gropengltexture_internal.h"

#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "osapi/osregistry.h"

#include <vector>

// Allocated by opengl_tcache_init and null again after opengl_tcache_shutdown; the slot functions
// test it to see whether the cache exists.
tcache_slot_opengl *Textures = nullptr;

// The detail level the cache was last flushed for. When Detail.effects_detail differs at a bind,
// the cache is flushed, because the level decides how many mipmaps are skipped.
int GL_texture_detail = 0;
int GL_min_texture_width = 0, GL_min_texture_height = 0;
int GL_max_texture_width = 0, GL_max_texture_height = 0;
int GL_square_textures = 0;
// 1 blends between two mipmap levels, 0 samples the nearest level only.
int GL_mipmap_filter = 1;
float GL_anisotropy = 1.0f;
// Negative means the driver has not been asked yet; after that its answer is kept.
float GL_max_anisotropy = -1.0f;
// Bytes of texture data held by the slots: an upload into a fresh texture adds its size and
// freeing the slot subtracts it.
int GL_textures_in = 0;
static int GL_textures_in_frame = 0;  // bytes uploaded in this frame
int GL_frame_count = 0;
// Together with the type below, this names the bitmap taken to be bound still. Code that binds
// something else has to set it to -1, or the next bind of the same bitmap is skipped.
int GL_last_bitmap_id = -1;
static int GL_last_bitmap_type = -1;  // the last bound texture's type, -1 none
GLenum GL_texture_target = GL_TEXTURE_2D;
int GL_supported_texture_units = 1;
int GL_rendering_to_texture = 0;
// Stays 0 without framebuffer support, and opengl_make_render_target reads 0 as "no limit known".
static int GL_max_renderbuffer_size = 0;
ubyte GL_xlat[256];

static int GL_tcache_inited = 0;
// Non-zero means bound since the last opengl_tcache_frame, which bars the slot from unforced
// freeing and from new uploads.
static ubyte *GL_tcache_used = nullptr;  // use counter per slot
static int GL_texture_unit_enabled[TCACHE_MAX_UNITS];
static GLenum GL_texture_unit_target[TCACHE_MAX_UNITS];
// Lets a pop request without an earlier push pass without touching the matrix stack.
static int GL_texture_matrix_pushed = 0;

// Adding or erasing an entry can move the others, so pointers from opengl_fbo_get and
// opengl_fbo_current do not outlive the making or killing of a render target.
static std::vector<fbo_t> GL_fbos;
static int GL_current_fbo = -1;  // index into GL_fbos, -1 = the screen
static int GL_fbo_exit_registered = 0;

int opengl_tcache_slot_use_count(int n)
{
    // -1 tells "no such slot or no cache" apart from 0, a slot not used this frame.
    if (!GL_tcache_used || n < 0 || n >= TCACHE_MAX_SLOTS) {
        return -1;
    }
    return GL_tcache_used[n];
}

int opengl_fbo_count()
{
    return (int)GL_fbos.size();
}

const fbo_t *opengl_fbo_get(int index)
{
    if (index < 0 || index >= (int)GL_fbos.size()) {
        return nullptr;
    }
    return &GL_fbos[(size_t)index];
}

const fbo_t *opengl_fbo_current()
{
    // With the screen selected the index is -1, which opengl_fbo_get turns into null.
    return opengl_fbo_get(GL_current_fbo);
}

static void opengl_tcache_count_use(int n)
{
    // Stops at 255 instead of wrapping: a count back at 0 would read as unused and let the slot be
    // freed in the middle of a frame.
    if (GL_tcache_used[n] < 255) {
        GL_tcache_used[n]++;
    }
}

static void opengl_tcache_clear_slot(tcache_slot_opengl *t)
{
    *t = tcache_slot_opengl();
    // 0 is a valid bitmap handle, so an empty slot needs -1.
    t->bitmap_handle = -1;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void opengl_tcache_init()
{
    GL_tcache_inited = 1;
    GL_min_texture_width = GL_min_texture_height = TCACHE_MIN_TEXTURE_SIZE;

    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    GL_max_texture_width = GL_max_texture_height = max_size;
    if (max_size < TCACHE_REQUIRED_TEXTURE_SIZE) {
        Error("A minimum texture size of \"1024x1024\" is required for CV2_Core but only \"%ix%i\" was found.  Can "
              "not continue.",
              max_size, max_size);
    }

    GL_square_textures = 0;
    // A second start-up without a shutdown keeps the tables already allocated; the slot records
    // and counters are reset either way.
    if (!Textures) {
        Textures = static_cast<tcache_slot_opengl *>(mem_alloc(sizeof(tcache_slot_opengl) * TCACHE_MAX_SLOTS, 1));
        GL_tcache_used = static_cast<ubyte *>(mem_alloc(TCACHE_MAX_SLOTS, 1));
        if (!Textures || !GL_tcache_used) {
            Error("Unable to allocate memory for OpenGL texture slots!");
        }
    }
    for (int i = 0; i < TCACHE_MAX_SLOTS; i++) {
        opengl_tcache_clear_slot(&Textures[i]);
    }
    memset(GL_tcache_used, 0, TCACHE_MAX_SLOTS);

    uint filter = settings_read_uint(nullptr, "TextureFilter", 1);
    GL_mipmap_filter = (filter >= 1) ? 1 : 0;

    if (opengl_extension_enabled(OGL_EXT_FRAMEBUFFER_OBJECT)) {
        GLint rb_size = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &rb_size);
        GL_max_renderbuffer_size = rb_size;
        if (rb_size < 128) {
            Cmdline_disable_fbo = 1;
        }
    }

    if (opengl_extension_enabled(OGL_EXT_TEXTURE_FILTER_ANISOTROPIC)) {
        if (GL_max_anisotropy < 0.0f) {
            GLfloat max_aniso = 0.0f;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_aniso);
            GL_max_anisotropy = max_aniso;
        }
        const char *text = settings_read_string(nullptr, "OGL_AnisotropicFilter", "1.0");
        // Text that is not a number reads as 0 and is raised to 1, which means no anisotropy. The
        // driver's maximum caps the other end: "8" on a driver that allows 4 gives 4.
        float level = (float)atof(text);
        if (level < 1.0f) {
            level = 1.0f;
        }
        if (level > GL_max_anisotropy) {
            level = GL_max_anisotropy;
        }
        GL_anisotropy = level;
    }

    // Alpha-only bitmaps carry 4-bit intensities: 0..15 spread over 0..255.
    memset(GL_xlat, 0, sizeof(GL_xlat));
    // 17 * 15 is exactly 255, so full intensity stays full, and 8 becomes 136. Bytes above 15 keep
    // the 0 from the memset and come out fully transparent.
    for (int i = 0; i < 16; i++) {
        GL_xlat[i] = (ubyte)(17 * i);
    }

    GL_last_bitmap_id = -1;
    GL_last_bitmap_type = -1;
    GL_textures_in = 0;
    GL_textures_in_frame = 0;
    GL_texture_detail = Detail.effects_detail;
    GL_texture_target = GL_TEXTURE_2D;
    // Starts from the assumption that no unit has texturing enabled, as in a fresh context. The
    // records must match OpenGL, because opengl_switch_texture_unit skips calls on the strength of
    // them.
    for (int i = 0; i < TCACHE_MAX_UNITS; i++) {
        GL_texture_unit_enabled[i] = 0;
        GL_texture_unit_target[i] = 0;
    }
    GL_texture_matrix_pushed = 0;
}

// Frees slot n's texture. Unless forced, only a bitmap's texture that is not
// in use this frame goes (render targets have no bitmap and stay).
static void opengl_tcache_free_slot(int n, int force)
{
    tcache_slot_opengl *t = &Textures[n];
    // A forced call also drops the use count, so the slot can be filled again within the same
    // frame.
    if (force) {
        GL_tcache_used[n] = 0;
    } else if (t->bitmap_handle < 0 || GL_tcache_used[n]) {
        return;
    }
    // Reached by a forced call on an empty slot, which has nothing to delete or subtract.
    if (!t->texture_id && t->bitmap_handle < 0) {
        return;
    }
    if (t->texture_id) {
        glDeleteTextures(1, &t->texture_id);
    }
    // OpenGL may give the deleted name out again, and the bitmap's next use must upload and bind
    // rather than take the "still bound" shortcut.
    if (GL_last_bitmap_id == t->bitmap_handle) {
        GL_last_bitmap_id = -1;
    }
    // Must come before the clear, which wipes the size.
    GL_textures_in -= t->size;
    opengl_tcache_clear_slot(t);
}

void opengl_free_texture_slot(int n)
{
    if (!Textures || n < 0 || n >= TCACHE_MAX_SLOTS) {
        return;
    }
    opengl_tcache_free_slot(n, 1);
}

void opengl_tcache_flush()
{
    if (!Textures) {
        return;
    }
    // Unforced, so textures bound this frame and render targets survive the flush.
    for (int i = 0; i < TCACHE_MAX_SLOTS; i++) {
        opengl_tcache_free_slot(i, 0);
    }
    GL_textures_in = 0;
    GL_last_bitmap_id = -1;
}

void opengl_tcache_free_idle()
{
    opengl_tcache_flush();
}

void opengl_tcache_shutdown()
{
    if (!Textures) {
        return;
    }
    opengl_tcache_flush();
    GL_textures_in_frame = 0;
    Textures = static_cast<tcache_slot_opengl *>(mem_free(Textures));
    GL_tcache_used = static_cast<ubyte *>(mem_free(GL_tcache_used));
    GL_tcache_inited = 0;
}

void opengl_tcache_frame()
{
    // The first bind of each frame is made in full, whatever was bound at the end of the last one.
    GL_last_bitmap_id = -1;
    GL_textures_in_frame = 0;
    // Uploads stamp this number into time_created.
    GL_frame_count++;
    // Clearing the counters is what makes last frame's slots available again: until then a bitmap
    // that maps to an occupied slot is refused by opengl_tcache_upload.
    if (GL_tcache_used) {
        memset(GL_tcache_used, 0, TCACHE_MAX_SLOTS);
    }
}

// ---------------------------------------------------------------------------
// Texture units and environments

int opengl_texture_unit_enabled(int unit)
{
    if (unit < 0 || unit >= TCACHE_MAX_UNITS) {
        return 0;
    }
    return GL_texture_unit_enabled[unit];
}

GLenum opengl_texture_unit_target(int unit)
{
    if (unit < 0 || unit >= TCACHE_MAX_UNITS) {
        return 0;
    }
    // 0 while the unit is off, which opengl_set_texture_state relies on to fall back to the 2D
    // target.
    return GL_texture_unit_target[unit];
}

void opengl_set_texture_target(GLenum target)
{
    GL_texture_target = target;
}

static void opengl_disable_all_targets()
{
    // Turns off every target this renderer enables, without looking up which one was on. The
    // cube-map and rectangle names are passed only where the extension exists, since OpenGL
    // reports an error for an enum it does not know.
    glDisable(GL_TEXTURE_2D);
    if (opengl_extension_enabled(OGL_ARB_TEXTURE_CUBE_MAP)) {
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
    if (opengl_extension_enabled(OGL_ARB_TEXTURE_RECTANGLE)) {
        glDisable(GL_TEXTURE_RECTANGLE_ARB);
    }
}

// Enables or disables texturing on one unit, or disables it on all units for a negative unit with
// on = 0; a negative unit with on set does nothing. The per-unit records are indexed up to
// GL_supported_texture_units, so that count must not exceed TCACHE_MAX_UNITS.
void opengl_switch_texture_unit(int unit, int on)
{
    if (unit >= GL_supported_texture_units) {
        return;
    }
    if (unit < 0) {
        if (on) {
            return;
        }
        for (int i = 0; i < GL_supported_texture_units; i++) {
            if (!GL_texture_unit_enabled[i]) {
                continue;
            }
            ogl_ActiveTextureARB(GL_TEXTURE0_ARB + i);
            opengl_disable_all_targets();
            if (!Cmdline_nohtl) {
                // Texture-coordinate arrays belong to the client-active unit, so that has to be
                // selected before the array is disabled; it returns to unit 0 below.
                ogl_ClientActiveTextureARB(GL_TEXTURE0_ARB + i);
                glDisableClientState(GL_VERTEX_ARRAY);
                glDisableClientState(GL_NORMAL_ARRAY);
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                glDisable(GL_TEXTURE_GEN_S);
                glDisable(GL_TEXTURE_GEN_T);
                glDisable(GL_TEXTURE_GEN_R);
                if (use_vbo) {
                    ogl_BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
                }
                ogl_ClientActiveTextureARB(GL_TEXTURE0_ARB);
            }
            GL_texture_unit_enabled[i] = 0;
            GL_texture_unit_target[i] = 0;
        }
        // Runs even when no unit was on, so callers can count on unit 0 being active afterwards.
        ogl_ActiveTextureARB(GL_TEXTURE0_ARB);
        return;
    }

    if (on) {
        // A unit keeps the target it has enabled; a different target replaces it.
        if (GL_texture_unit_enabled[unit] && GL_texture_unit_target[unit] == GL_texture_target) {
            // Returns without selecting the unit. A caller that goes on to bind has to make the
            // unit active itself, as opengl_tcache_set_internal does.
            return;
        }
        ogl_ActiveTextureARB(GL_TEXTURE0_ARB + unit);
        // The old target has to go off first: with several enabled on one unit OpenGL prefers cube
        // map over rectangle over 2D, so a newly enabled 2D target could be ignored.
        if (GL_texture_unit_enabled[unit]) {
            opengl_disable_all_targets();
        }
        glEnable(GL_texture_target);
        // Unlike the path that switches off, this one leaves the unit active, so the bind that
        // follows lands on it.
        GL_texture_unit_enabled[unit] = 1;
        GL_texture_unit_target[unit] = GL_texture_target;
    } else if (GL_texture_unit_enabled[unit]) {
        ogl_ActiveTextureARB(GL_TEXTURE0_ARB + unit);
        opengl_disable_all_targets();
        ogl_ActiveTextureARB(GL_TEXTURE0_ARB);
        GL_texture_unit_enabled[unit] = 0;
        GL_texture_unit_target[unit] = 0;
    }
}

void opengl_set_additive_tex_env()
{
    // Without the extension the environment stays as the last caller left it.
    if (!opengl_extension_enabled(OGL_ARB_TEXTURE_ENV_ADD)) {
        return;
    }
    if (opengl_extension_enabled(OGL_ARB_TEXTURE_ENV_COMBINE)) {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
        // The scale belongs to the unit and opengl_set_modulate_tex_env leaves it at 4, so it has
        // to go back to 1 here or added colours would come out four times too bright.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
    } else {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    }
}

void opengl_set_modulate_tex_env()
{
    if (opengl_extension_enabled(OGL_ARB_TEXTURE_ENV_COMBINE)) {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
        glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
        // The product is multiplied by 4 and clamped to 1: texture 0.5 times colour 0.5 gives
        // 0.25, shown as 1.0. The plain path below has no such scale and shows 0.25.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 4.0f);
    } else {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
}

// ---------------------------------------------------------------------------
// Filtering and addressing

float opengl_get_max_anisotropy()
{
    // 0 means "not supported", below the 1.0 that OpenGL uses for no anisotropy.
    if (!opengl_extension_enabled(OGL_EXT_TEXTURE_FILTER_ANISOTROPIC)) {
        return 0.0f;
    }
    if (GL_max_anisotropy < 0.0f) {
        GLfloat max_aniso = 0.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_aniso);
        GL_max_anisotropy = max_aniso;
    }
    return GL_max_anisotropy;
}

// Stores the level, clamped to 1 and the driver's maximum, and applies it to the texture bound on
// GL_texture_target, so the texture has to be bound first. Asking for 16 where the maximum is 8
// stores 8.
void opengl_set_anisotropy(float level)
{
    if (opengl_extension_enabled(OGL_EXT_TEXTURE_FILTER_ANISOTROPIC)) {
        // An unchanged level skips only the clamping. The parameter below is still set, since each
        // texture object has its own.
        if (level != GL_anisotropy) {
            const float max_level = opengl_get_max_anisotropy();
            if (level < 1.0f) {
                level = 1.0f;
            }
            if (level > max_level) {
                level = max_level;
            }
            GL_anisotropy = level;
        }
        glTexParameterf(GL_texture_target, GL_TEXTURE_MAX_ANISOTROPY_EXT, GL_anisotropy);
        if (opengl_extension_enabled(OGL_EXT_TEXTURE_LOD_BIAS)) {
            // A negative bias picks larger mipmap levels and sharpens the picture. It is used only
            // while anisotropy is below 2, and unconditionally where only the bias extension
            // exists.
            glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, (GL_anisotropy < 2.0f) ? -0.75f : 0.0f);
        }
    } else if (opengl_extension_enabled(OGL_EXT_TEXTURE_LOD_BIAS)) {
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, -0.75f);
    }
}

// Wrap modes belong to the texture object, so this changes the texture bound now and not those
// bound later. Modes other than 1, 2 and 3 change nothing.
void gr_opengl_set_texture_addressing(int mode)
{
    GLint wrap;
    GLenum target = GL_TEXTURE_2D;
    switch (mode) {
    case 1:
        wrap = GL_REPEAT;
        break;
    case 2:
        // Without the extension mirroring falls back to plain repetition.
        wrap = opengl_extension_enabled(OGL_ARB_TEXTURE_MIRRORED_REPEAT) ? GL_MIRRORED_REPEAT_ARB : GL_REPEAT;
        break;
    case 3:
        wrap = GL_CLAMP_TO_EDGE;
        // Clamping follows the current target because rectangle textures accept it; they do not
        // accept repetition, so modes 1 and 2 stay on the 2D target.
        target = GL_texture_target;
        break;
    default:
        return;
    }
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}

void gr_opengl_set_texture_offset(float u, float v, bool push)
{
    if (Cmdline_nohtl) {
        return;
    }
    if (push) {
        GLint mode = 0;
        // The caller's matrix mode is read and put back, so code that goes on to change the
        // model-view matrix does not end up in the texture matrix.
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glTranslatef(u, v, 0.0f);
        glMatrixMode((GLenum)mode);
        GL_texture_matrix_pushed = 1;
    } else if (GL_texture_matrix_pushed) {
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode((GLenum)mode);
        GL_texture_matrix_pushed = 0;
    }
}

// ---------------------------------------------------------------------------
// Sizes

// The next power of two at or above size; 1 stays 1 and sizes above 65536
// stay as they are.
static int opengl_next_power_of_two(int size)
{
    if (size <= 1 || size > 65536) {
        return size;
    }
    int p = 1;
    // Doubles until the size fits: 640 gives 1024, while 512 stays 512.
    while (p < size) {
        p <<= 1;
    }
    return p;
}

// Power-of-two sides, at least the minimum and at most the maximum size.
static void opengl_tcache_power_of_two_size(int w, int h, int *tex_w, int *tex_h)
{
    int tw = opengl_next_power_of_two(w);
    int th = opengl_next_power_of_two(h);
    if (tw < GL_min_texture_width) {
        tw = GL_min_texture_width;
    }
    if (th < GL_min_texture_height) {
        th = GL_min_texture_height;
    }
    // The upper limit is applied after rounding, so it wins: a width of 3000 rounds to 4096 and
    // falls back to 2048 on a driver that stops there.
    if (tw > GL_max_texture_width) {
        tw = GL_max_texture_width;
    }
    if (th > GL_max_texture_height) {
        th = GL_max_texture_height;
    }
    // Both sides are within the limits already, so taking the larger one keeps them there:
    // 1024x512 becomes 1024x1024.
    if (GL_square_textures) {
        const int side = (tw > th) ? tw : th;
        tw = th = side;
    }
    *tex_w = tw;
    *tex_h = th;
}

void opengl_tcache_get_adjusted_size(int w, int h, int *tex_w, int *tex_h)
{
    if (!tex_w || !tex_h) {
        return;
    }
    // Here the size passes through as it is, with neither the minimum nor the maximum applied. The
    // answer depends on GL_texture_target, so the target must be chosen before asking.
    if (opengl_extension_enabled(OGL_ARB_TEXTURE_NON_POWER_OF_TWO) || GL_texture_target == GL_TEXTURE_RECTANGLE_ARB) {
        *tex_w = w;
        *tex_h = h;
        return;
    }
    opengl_tcache_power_of_two_size(w, h, tex_w, tex_h);
}

// ---------------------------------------------------------------------------
// Upload

// Block size of a compression kind (bm_get_compression_kind), 0 when the
// kind is not DXT.
static int opengl_dxt_block_size(int kind)
{
    switch (kind) {
    // Kinds 11, 13 and 15 are locked as cube maps by opengl_lock_params; their blocks are as large
    // as those of 1, 3 and 5.
    case 1:
    case 11:
        return 8;
    case 3:
    case 5:
    case 13:
    case 15:
        return 16;
    default:
        return 0;
    }
}

static GLenum opengl_dxt_internal_format(int kind)
{
    // Every kind not listed comes out as DXT5, so callers check for a non-zero block size first.
    switch (kind) {
    case 1:
    case 11:
        return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    case 3:
    case 13:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

static int opengl_dxt_level_size(int w, int h, int block_size)
{
    // DXT stores 4x4 blocks, and partly filled ones count whole: 10x6 at 8 bytes a block is 3 * 2
    // * 8 = 48 bytes, and a 1x1 level still takes one block.
    return ((w + 3) / 4) * ((h + 3) / 4) * block_size;
}

static int opengl_half(int size)
{
    // A side stops at 1 while the other goes on shrinking: 8x2, 4x1, 2x1, 1x1.
    return (size > 1) ? size / 2 : 1;
}

// Pixel transfer formats by the locked depth.
static void opengl_formats_for_bpp(int bpp, GLenum *format, GLenum *type, GLint *internal_format)
{
    // The transfer format follows the bitmap, but the format kept by the driver follows the
    // screen: on a 16-bit screen 32-bit pixels are stored with 5 bits a colour and 1 bit of alpha.
    const int screen32 = (gr_screen.bits_per_pixel == 32);
    switch (bpp) {
    case 32:
        *format = GL_BGRA;
        *type = GL_UNSIGNED_INT_8_8_8_8_REV;
        *internal_format = screen32 ? GL_RGBA8 : GL_RGB5_A1;
        break;
    case 24:
        *format = GL_BGR;
        *type = GL_UNSIGNED_BYTE;
        *internal_format = screen32 ? GL_RGB8 : GL_RGB5;
        break;
    case 16:
        *format = GL_BGRA;
        *type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        *internal_format = GL_RGB5_A1;
        break;
    case 8:
        *format = GL_ALPHA;
        *type = GL_UNSIGNED_BYTE;
        *internal_format = GL_ALPHA;
        break;
    default:
        *format = GL_BGRA;
        *type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        *internal_format = GL_RGBA;
        break;
    }
}

static int opengl_bytes_per_pixel(int bpp)
{
    switch (bpp) {
    case 32:
        return 4;
    case 24:
        return 3;
    case 8:
        return 1;
    // Unlisted depths are taken as 2 bytes, which agrees with the 1-5-5-5 default in
    // opengl_formats_for_bpp; the two have to change together, since sizes are computed from one
    // and read by the other.
    default:
        return 2;
    }
}

// Uploads one uncompressed image level (or sub-image when reloading).
static void opengl_upload_level(GLenum target, int level, GLint internal_format, int w, int h, GLenum format,
                                GLenum type, const void *pixels, int reload)
{
    // A sub-image keeps the existing storage, so a reload is valid only for a texture of the same
    // shape; opengl_create_texture makes that check.
    if (reload) {
        glTexSubImage2D(target, level, 0, 0, w, h, format, type, pixels);
    } else {
        glTexImage2D(target, level, internal_format, w, h, 0, format, type, pixels);
    }
}

static void opengl_upload_compressed_level(GLenum target, int level, GLenum internal_format, int w, int h, int size,
                                           const void *data, int reload)
{
    if (reload) {
        ogl_CompressedTexSubImage2D(target, level, 0, 0, w, h, internal_format, size, data);
    } else {
        ogl_CompressedTexImage2D(target, level, internal_format, w, h, 0, size, data);
    }
}

// Whether len bytes from offset lie inside data_size bytes.
static bool opengl_data_holds(int64_t offset, int64_t len, int data_size)
{
    // The sum is made in 64 bits, so a large offset cannot wrap round and pass the test.
    return offset >= 0 && len >= 0 && offset + len <= (int64_t)data_size;
}

// Fills slot t from locked pixels and returns 1, or 0 when nothing was uploaded. The caller must
// have set t->bpp and t->mipmap_levels already, the latter without the skipped levels, and t must
// point into Textures. bmp_w and bmp_h describe the data, tex_w and tex_h the texture wanted. Each
// case of the switch reports through size, and the code after the switch turns that into success
// or failure.
int opengl_tcache_upload(int handle, int type, int bmp_w, int bmp_h, int tex_w, int tex_h, const ubyte *data,
                         int data_size, tcache_slot_opengl *t, int skipped, int resize, int reload)
{
    if (!t || !data || !Textures || data_size < 1 || bmp_w < 1 || bmp_h < 1) {
        return 0;
    }
    const int n = (int)(t - Textures);
    // A slot bound this frame is refused, so two bitmaps whose handles map to the same slot cannot
    // replace each other's texture within one frame; the later one fails until opengl_tcache_frame
    // has run.
    if (n < 0 || n >= TCACHE_MAX_SLOTS || GL_tcache_used[n]) {
        return 0;
    }

    if (!reload && t->bitmap_handle >= 0) {
        // The clear below would wipe the depth and level count the caller has just stored for the
        // new bitmap, so both are carried over it.
        const ubyte keep_bpp = t->bpp;
        const ubyte keep_levels = t->mipmap_levels;
        if (t->texture_id) {
            glDeleteTextures(1, &t->texture_id);
        }
        if (GL_last_bitmap_id == t->bitmap_handle) {
            GL_last_bitmap_id = -1;
        }
        GL_textures_in -= t->size;
        opengl_tcache_clear_slot(t);
        t->bpp = keep_bpp;
        t->mipmap_levels = keep_levels;
    }

    if (type == TCACHE_TYPE_ALPHA_ONLY || type == TCACHE_TYPE_INTERFACE) {
        // Rectangle textures are addressed in texels and not in 0..1, so the far coordinate is the
        // size itself.
        if (GL_texture_target == GL_TEXTURE_RECTANGLE_ARB) {
            t->u_scale = (float)tex_w;
            t->v_scale = (float)tex_h;
        } else {
            // The bitmap fills only the corner of a padded texture: 100 pixels in 128 give
            // 0.78125, where drawing has to stop to keep the padding out.
            t->u_scale = (float)bmp_w / (float)tex_w;
            t->v_scale = (float)bmp_h / (float)tex_h;
        }
    } else {
        t->u_scale = 1.0f;
        t->v_scale = 1.0f;
    }

    if (!reload) {
        glGenTextures(1, &t->texture_id);
        if (!t->texture_id) {
            opengl_tcache_clear_slot(t);
            return 0;
        }
    }

    GLenum format, pixel_type;
    GLint internal_format;
    opengl_formats_for_bpp(t->bpp, &format, &pixel_type, &internal_format);
    const int kind = bm_get_compression_kind(handle);
    const int block_size = opengl_dxt_block_size(kind);
    const int levels = (t->mipmap_levels > 0) ? t->mipmap_levels : 1;
    const int bytes = opengl_bytes_per_pixel(t->bpp);

    glBindTexture(GL_texture_target, t->texture_id);
    // Alpha and interface pictures clamp, so linear filtering at an edge does not mix in texels
    // from the opposite side.
    const GLint wrap = (type == TCACHE_TYPE_ALPHA_ONLY || type == TCACHE_TYPE_INTERFACE) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_texture_target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_texture_target, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_texture_target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const int bitmap_levels = levels + skipped;
    // levels leaves out the skipped ones, so this holds when at least two levels remain. A mipmap
    // filter on a texture with a single level would make it incomplete, and OpenGL would then
    // sample nothing from it.
    if (type != TCACHE_TYPE_INTERFACE && bitmap_levels >= 2 && skipped + 1 < bitmap_levels) {
        glTexParameteri(GL_texture_target, GL_TEXTURE_MIN_FILTER,
                        GL_mipmap_filter ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    } else {
        glTexParameteri(GL_texture_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }

    int size = 0;
    // Levels uploaded: fewer than asked when the data ends early.
    int uploaded_levels = levels;
    switch (type) {
    case TCACHE_TYPE_ALPHA_ONLY: {
        const int rows = (bmp_h < tex_h) ? bmp_h : tex_h;
        const int cols = (bmp_w < tex_w) ? bmp_w : tex_w;
        // The last row has to hold only the columns copied: 3 rows of a 100-wide bitmap cut to 64
        // need 2 * 100 + 64 = 264 bytes.
        if (!opengl_data_holds(0, (int64_t)(rows - 1) * bmp_w + cols, data_size)) {
            break;
        }
        ubyte *expanded = static_cast<ubyte *>(mem_alloc((size_t)tex_w * (size_t)tex_h, 1));
        if (!expanded) {
            break;
        }
        // Texels outside the bitmap stay 0, fully transparent.
        memset(expanded, 0, (size_t)tex_w * (size_t)tex_h);
        const int copy_w = (bmp_w < tex_w) ? bmp_w : tex_w;
        const int copy_h = (bmp_h < tex_h) ? bmp_h : tex_h;
        for (int y = 0; y < copy_h; y++) {
            for (int x = 0; x < copy_w; x++) {
                expanded[(size_t)y * (size_t)tex_w + (size_t)x] = GL_xlat[data[(size_t)y * (size_t)bmp_w + (size_t)x]];
            }
        }
        opengl_upload_level(GL_texture_target, 0, GL_ALPHA, tex_w, tex_h, GL_ALPHA, GL_UNSIGNED_BYTE, expanded,
                            reload);
        mem_free(expanded);
        size = tex_w * tex_h;
        break;
    }
    case TCACHE_TYPE_INTERFACE: {
        const int rows = (bmp_h < tex_h) ? bmp_h : tex_h;
        const int cols = (bmp_w < tex_w) ? bmp_w : tex_w;
        // With resize the source rows are bmp_w apart and are copied one by one; without it the
        // data goes to OpenGL as it lies, so it must cover the whole texture.
        const int64_t needed = resize ? ((int64_t)(rows - 1) * bmp_w + cols) * bytes : (int64_t)tex_w * tex_h * bytes;
        if (!opengl_data_holds(0, needed, data_size)) {
            break;
        }
        // Interface pictures are padded or cropped, never scaled, so their pixels stay one to one
        // on the screen; u_scale and v_scale tell the drawing code how far the picture reaches.
        if (resize) {
            const size_t row = (size_t)tex_w * (size_t)bytes;
            ubyte *padded = static_cast<ubyte *>(mem_alloc(row * (size_t)tex_h, 1));
            if (!padded) {
                break;
            }
            memset(padded, 0, row * (size_t)tex_h);
            const int copy_w = (bmp_w < tex_w) ? bmp_w : tex_w;
            const int copy_h = (bmp_h < tex_h) ? bmp_h : tex_h;
            for (int y = 0; y < copy_h; y++) {
                memcpy(padded + (size_t)y * row, data + (size_t)y * (size_t)bmp_w * (size_t)bytes,
                       (size_t)copy_w * (size_t)bytes);
            }
            opengl_upload_level(GL_texture_target, 0, internal_format, tex_w, tex_h, format, pixel_type, padded, reload);
            mem_free(padded);
        } else {
            opengl_upload_level(GL_texture_target, 0, internal_format, tex_w, tex_h, format, pixel_type, data, reload);
        }
        t->mipmap_levels = 1;
        size = tex_w * tex_h * bytes;
        break;
    }
    case TCACHE_TYPE_COMPRESSED: {
        // Leaving here keeps size at 0, which counts as failure below.
        if (!block_size || !opengl_extension_enabled(OGL_ARB_TEXTURE_COMPRESSION)) {
            break;
        }
        int w = bmp_w, h = bmp_h;
        int64_t offset = 0;
        // Steps over the levels dropped for low detail. For a 256x256 picture of 8-byte blocks,
        // one skipped level moves the offset by 64 * 64 * 8 = 32768, and the 128x128 level becomes
        // level 0 of the texture.
        for (int i = 0; i < skipped; i++) {
            offset += opengl_dxt_level_size(w, h, block_size);
            w = opengl_half(w);
            h = opengl_half(h);
        }
        const GLenum dxt_format = opengl_dxt_internal_format(kind);
        uploaded_levels = 0;
        for (int level = 0; level < levels; level++) {
            const int level_size = opengl_dxt_level_size(w, h, block_size);
            // Stops at the first level that is cut short; the levels uploaded so far are kept, and
            // the maximum level is lowered after the switch.
            if (!opengl_data_holds(offset, level_size, data_size)) {
                break;
            }
            opengl_upload_compressed_level(GL_TEXTURE_2D, level, dxt_format, w, h, level_size, data + offset, reload);
            offset += level_size;
            size += level_size;
            uploaded_levels++;
            w = opengl_half(w);
            h = opengl_half(h);
        }
        break;
    }
    case TCACHE_TYPE_CUBEMAP: {
        // The faces lie one after another, each with all its levels: the
        // levels uploaded are those the last face still holds.
        int64_t face_size = 0;
        {
            int w = bmp_w, h = bmp_h;
            // The distance from one face to the next counts all levels, including those that may
            // turn out to be missing. A 64x64 face of 16-bit pixels with one level takes 8192
            // bytes, so the sixth starts at 40960.
            for (int level = 0; level < levels; level++) {
                face_size += block_size ? opengl_dxt_level_size(w, h, block_size) : (int64_t)w * h * bytes;
                w = opengl_half(w);
                h = opengl_half(h);
            }
        }
        uploaded_levels = 0;
        {
            int w = bmp_w, h = bmp_h;
            int64_t level_end = 0;
            for (int level = 0; level < levels; level++) {
                level_end += block_size ? opengl_dxt_level_size(w, h, block_size) : (int64_t)w * h * bytes;
                // Testing the sixth face is enough: the same level of the earlier faces ends
                // sooner in the data.
                if (!opengl_data_holds(5 * face_size, level_end, data_size)) {
                    break;
                }
                uploaded_levels++;
                w = opengl_half(w);
                h = opengl_half(h);
            }
        }
        // All six faces get the same number of levels, since a cube map whose faces differ is
        // incomplete.
        for (int face = 0; face < 6 && uploaded_levels > 0; face++) {
            int w = bmp_w, h = bmp_h;
            const ubyte *p = data + face * face_size;
            const GLenum face_target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face;
            for (int level = 0; level < uploaded_levels; level++) {
                int level_size;
                if (block_size) {
                    level_size = opengl_dxt_level_size(w, h, block_size);
                    opengl_upload_compressed_level(face_target, level, opengl_dxt_internal_format(kind), w, h,
                                                   level_size, p, reload);
                } else {
                    level_size = w * h * bytes;
                    opengl_upload_level(face_target, level, internal_format, w, h, format, pixel_type, p, reload);
                }
                p += level_size;
                size += level_size;
                w = opengl_half(w);
                h = opengl_half(h);
            }
        }
        break;
    }
    default: {
        // Scaling reads from all over the source, so the whole top level has to be there.
        if (resize && !opengl_data_holds(0, (int64_t)bmp_w * bmp_h * bytes, data_size)) {
            break;
        }
        if (resize) {
            // Nearest sampling in 16.16 steps; only the top level survives a
            // resize, so the texture has one level.
            ubyte *scaled = static_cast<ubyte *>(mem_alloc((size_t)tex_w * (size_t)tex_h * (size_t)bytes, 1));
            if (!scaled) {
                break;
            }
            // The step is based on bmp_w - 1, so the last sample stays inside the row: from 100 to
            // 128 it is 99 * 65536 / 128 = 50688, and x = 127 reads source pixel 98.
            const int64_t step_u = ((int64_t)bmp_w * 65536 - 65536) / tex_w;
            const int64_t step_v = ((int64_t)bmp_h * 65536 - 65536) / tex_h;
            int64_t v = 0;
            for (int y = 0; y < tex_h; y++, v += step_v) {
                const int src_y = (int)(v >> 16);
                int64_t u = 0;
                for (int x = 0; x < tex_w; x++, u += step_u) {
                    const int src_x = (int)(u >> 16);
                    memcpy(scaled + ((size_t)y * (size_t)tex_w + (size_t)x) * (size_t)bytes,
                           data + ((size_t)src_y * (size_t)bmp_w + (size_t)src_x) * (size_t)bytes, (size_t)bytes);
                }
            }
            opengl_upload_level(GL_texture_target, 0, internal_format, tex_w, tex_h, format, pixel_type, scaled,
                                reload);
            mem_free(scaled);
            size = tex_w * tex_h * bytes;
            if (levels > 1) {
                t->mipmap_levels = 1;
                // Undoes the mipmap filter chosen before the switch, as only one level exists now.
                glTexParameteri(GL_texture_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            }
        } else {
            // Without a resize the texture is as large as the bitmap, so the levels can be read
            // straight from the data, each right behind the one before.
            int w = tex_w, h = tex_h;
            int64_t offset = 0;
            uploaded_levels = 0;
            for (int level = 0; level < levels; level++) {
                const int level_size = w * h * bytes;
                if (!opengl_data_holds(offset, level_size, data_size)) {
                    break;
                }
                opengl_upload_level(GL_texture_target, level, internal_format, w, h, format, pixel_type, data + offset,
                                    reload);
                offset += level_size;
                size += level_size;
                uploaded_levels++;
                w = opengl_half(w);
                h = opengl_half(h);
            }
        }
        break;
    }
    }

    // Each case that gives up leaves size at 0. A failed reload keeps the texture and the handle
    // of the earlier bitmap in the slot; a failed fresh upload gives its texture name back.
    if (size == 0) {
        // Nothing could be uploaded: the slot stays empty.
        if (!reload && t->texture_id) {
            glDeleteTextures(1, &t->texture_id);
        }
        if (!reload) {
            opengl_tcache_clear_slot(t);
        }
        return 0;
    }

    // With 5 levels asked for and 3 held, the maximum level becomes 2. Without that limit OpenGL
    // would expect the missing levels and treat the texture as incomplete.
    if (uploaded_levels < t->mipmap_levels) {
        // The texture ends at the last level the data held.
        t->mipmap_levels = (ubyte)uploaded_levels;
        glTexParameteri(GL_texture_target, GL_TEXTURE_MAX_LEVEL, uploaded_levels - 1);
        if (uploaded_levels < 2) {
            glTexParameteri(GL_texture_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
    }

    t->bitmap_handle = handle;
    t->time_created = GL_frame_count;
    // A reload goes into storage of the same shape that was counted when it was made, so adding it
    // again would inflate the total.
    if (!reload) {
        t->size = size;
        GL_textures_in += size;
    }
    t->w = (ushort)tex_w;
    t->h = (ushort)tex_h;
    t->texture_target = GL_texture_target;
    GL_tcache_used[n] = 0;
    GL_textures_in_frame += size;
    return 1;
}

// Lock parameters of a texture type.
static void opengl_lock_params(int handle, int type, ubyte *bpp, ubyte *flags)
{
    // These are the depth and flags asked of bm_lock. The upload goes by the depth of the bitmap
    // that comes back, which opengl_create_texture copies into the slot.
    switch (type) {
    case TCACHE_TYPE_ALPHA_ONLY:
        *bpp = 8;
        *flags = BMP_AABITMAP;
        break;
    case TCACHE_TYPE_NORMAL:
    case TCACHE_TYPE_CUBEMAP:
        *bpp = 16;
        *flags = BMP_TEX_OTHER;
        break;
    case TCACHE_TYPE_TRANSPARENT:
    case TCACHE_TYPE_INTERFACE:
        *bpp = 16;
        *flags = BMP_TEX_XPARENT;
        break;
    case TCACHE_TYPE_NONDARKENING:
        *bpp = 16;
        *flags = BMP_TEX_NONDARK;
        break;
    case TCACHE_TYPE_COMPRESSED:
        switch (bm_get_compression_kind(handle)) {
        case 1:
            *bpp = 24;
            *flags = BMP_TEX_DXT1;
            break;
        case 3:
            *bpp = 32;
            *flags = BMP_TEX_DXT3;
            break;
        case 5:
            *bpp = 32;
            *flags = BMP_TEX_DXT5;
            break;
        case 11:
            *bpp = 24;
            *flags = BMP_TEX_CUBEMAP;
            break;
        case 13:
        case 15:
            *bpp = 32;
            *flags = BMP_TEX_CUBEMAP;
            break;
        default:
            *bpp = 16;
            *flags = 0;
            break;
        }
        break;
    default:
        *bpp = 16;
        *flags = 0;
        break;
    }
}

int opengl_tcache_skip_levels(int type, int levels, int detail)
{
    if (type != TCACHE_TYPE_COMPRESSED || levels < 2 || detail >= 4) {
        return 0;
    }
    // Below detail 4, one level is dropped for each step: detail 2 drops 2 of 9 levels. The cap
    // leaves at least one: detail 0 with 3 levels drops 2, not 4.
    int skipped = 4 - detail;
    if (skipped > levels - 1) {
        skipped = levels - 1;
    }
    return skipped;
}

// Locks the bitmap, settles type, level count and size, then uploads into slot t. The lock is held
// until the upload returns because the pixels are read straight from it, so each return after the
// lock has to unlock.
int opengl_create_texture(int handle, int type, tcache_slot_opengl *t)
{
    ubyte bpp = 16, flags = 0;
    opengl_lock_params(handle, type, &bpp, &flags);
    bitmap *bmp = bm_lock(handle, bpp, flags);
    if (!bmp) {
        return 0;
    }

    int levels = bm_get_num_mipmaps(handle);
    if (levels < 1) {
        levels = 1;
    }
    const int compressed = bm_get_compression_kind(handle) != 0;
    if (type == TCACHE_TYPE_INTERFACE) {
        // Interface pictures use the top level only, whatever the bitmap holds.
        levels = 1;
    }
    if (compressed && type != TCACHE_TYPE_CUBEMAP) {
        type = TCACHE_TYPE_COMPRESSED;
    }

    // Needs the final type: only compressed textures skip levels, and the type may have changed
    // just above.
    const int skipped = opengl_tcache_skip_levels(type, levels, GL_texture_detail);

    int tex_w = bmp->w, tex_h = bmp->h;
    int resize = 0;
    if (!opengl_extension_enabled(OGL_ARB_TEXTURE_NON_POWER_OF_TWO) && GL_texture_target != GL_TEXTURE_RECTANGLE_ARB) {
        opengl_tcache_power_of_two_size(bmp->w, bmp->h, &tex_w, &tex_h);
        // Set when rounding changed a side. What it leads to depends on the type: ordinary
        // textures are scaled, interface ones padded.
        resize = (tex_w != bmp->w || tex_h != bmp->h);
    } else if (type != TCACHE_TYPE_COMPRESSED && type != TCACHE_TYPE_CUBEMAP &&
               (tex_w > GL_max_texture_width || tex_h > GL_max_texture_height)) {
        // The driver takes nothing larger than its limit: scale down to it.
        tex_w = (tex_w > GL_max_texture_width) ? GL_max_texture_width : tex_w;
        tex_h = (tex_h > GL_max_texture_height) ? GL_max_texture_height : tex_h;
        resize = 1;
    }
    if (tex_w < 1 || tex_h < 1) {
        bm_unlock(handle);
        return 0;
    }

    // A sub-image upload reuses the texture object only when it has the
    // same shape: size, target, depth and level count.
    const ubyte new_levels = (ubyte)(levels - skipped);
    // Has to be worked out before the two assignments below, which overwrite the old depth and
    // level count it compares with.
    const int reload = (t->bitmap_handle >= 0 && t->bitmap_handle != handle && t->texture_id &&
                        t->w == tex_w && t->h == tex_h && t->texture_target == GL_texture_target &&
                        t->bpp == bmp->bpp && t->mipmap_levels == new_levels && !resize);

    t->bpp = bmp->bpp;
    t->mipmap_levels = new_levels;
    // The size the bitmap manager holds for the data, whatever the reader
    // that filled it claimed.
    const int data_size = bm_bitmaps[bm_get_cache_slot(handle, 1)].mem_taken;
    const int rc = opengl_tcache_upload(handle, type, bmp->w, bmp->h, tex_w, tex_h,
                                        static_cast<const ubyte *>(bmp->data), data_size, t, skipped, resize, reload);
    bm_unlock(handle);
    return rc;
}

// ---------------------------------------------------------------------------
// Binding

static int opengl_tcache_set_internal(int handle, int type, float *u_scale, float *v_scale, int stage)
{
    // Textures made for another detail level hold the wrong number of levels, so the idle ones are
    // dropped before the lookup.
    if (Detail.effects_detail != GL_texture_detail) {
        opengl_tcache_flush();
        GL_texture_detail = Detail.effects_detail;
    }

    // Handles that differ by a multiple of TCACHE_MAX_SLOTS share a slot, and the one used later
    // replaces the other's texture.
    const int n = handle % TCACHE_MAX_SLOTS;
    tcache_slot_opengl *t = &Textures[n];
    // A texture object can be bound only to the target it was made with, so the slot's recorded
    // target replaces the caller's choice.
    if (t->texture_target) {
        opengl_set_texture_target(t->texture_target);
    }

    // The bitmap is still bound, so only the use count and the scales are needed. The slot's
    // handle is compared too, in case the slot has since been emptied or refilled.
    if (handle == GL_last_bitmap_id && type == GL_last_bitmap_type && t->bitmap_handle == handle) {
        opengl_tcache_count_use(n);
        if (u_scale) {
            *u_scale = t->u_scale;
        }
        if (v_scale) {
            *v_scale = t->v_scale;
        }
        return 1;
    }

    // Needed even after opengl_switch_texture_unit, which returns without selecting a unit that is
    // already on.
    ogl_ActiveTextureARB(GL_TEXTURE0_ARB + stage);

    // A render target's slot has handle -1 and never equals the bitmap's, and its pixels come from
    // drawing; without this exception it would be uploaded over.
    if (!bm_is_render_target(handle) && t->bitmap_handle != handle) {
        if (!opengl_create_texture(handle, type, t)) {
            // Unbinds, so that a failed bitmap is not drawn with the picture bound before it.
            glBindTexture(GL_texture_target, 0);
            return 0;
        }
    }
    if (!t->texture_id) {
        glBindTexture(GL_texture_target, 0);
        return 0;
    }

    if (u_scale) {
        *u_scale = t->u_scale;
    }
    if (v_scale) {
        *v_scale = t->v_scale;
    }
    glBindTexture(GL_texture_target, t->texture_id);
    // Anisotropy is a texture parameter: applied once the texture is bound.
    opengl_set_anisotropy(GL_anisotropy);
    // Set again on each bind because the filter is kept in the texture object, and
    // opengl_set_texture_state may have changed it since the upload.
    if (t->mipmap_levels > 1) {
        glTexParameteri(GL_texture_target, GL_TEXTURE_MAX_LEVEL, t->mipmap_levels - 1);
        glTexParameteri(GL_texture_target, GL_TEXTURE_MIN_FILTER,
                        GL_mipmap_filter ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    } else {
        glTexParameteri(GL_texture_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    // Recorded only after a real bind, so a failure can never be taken for "still bound".
    GL_last_bitmap_id = handle;
    GL_last_bitmap_type = type;
    opengl_tcache_count_use(n);
    return 1;
}

bool gr_opengl_tcache_set(int handle, int type, float *u_scale, float *v_scale, int ignored, int force, int stage)
{
    (void)ignored;
    (void)force;
    if (handle < 0 || !GL_tcache_inited) {
        // Callers pass a negative handle on purpose, to make the cache forget the last bitmap
        // after they have changed the binding themselves.
        GL_last_bitmap_id = -1;
        return false;
    }

    // Tested before the interface case, so a compressed interface bitmap stays on the 2D target.
    if (type != TCACHE_TYPE_CUBEMAP && bm_get_compression_kind(handle)) {
        type = TCACHE_TYPE_COMPRESSED;
    } else if (type == TCACHE_TYPE_INTERFACE && opengl_extension_enabled(OGL_ARB_TEXTURE_RECTANGLE) &&
               !opengl_extension_enabled(OGL_ARB_TEXTURE_NON_POWER_OF_TWO)) {
        opengl_set_texture_target(GL_TEXTURE_RECTANGLE_ARB);
    } else if (type == TCACHE_TYPE_CUBEMAP) {
        opengl_set_texture_target(GL_TEXTURE_CUBE_MAP);
    }

    // Enables whatever GL_texture_target names, which is why the target is chosen above.
    opengl_switch_texture_unit(stage, 1);
    const int rc = opengl_tcache_set_internal(handle, type, u_scale, v_scale, stage);
    // Done on failure too: later code takes 2D for granted unless it sets a target itself.
    opengl_set_texture_target(GL_TEXTURE_2D);
    return rc != 0;
}

bool gr_opengl_preload(int handle, bool is_alpha_only)
{
    if (gr_screen.mode != GR_OPENGL || !GL_tcache_inited) {
        return false;
    }
    float u = 0.0f, v = 0.0f;
    // Goes through the normal bind, so the slot also counts as used this frame and the texture
    // cannot be flushed before the next one.
    const bool rc = gr_opengl_tcache_set(handle, is_alpha_only ? TCACHE_TYPE_ALPHA_ONLY : TCACHE_TYPE_NORMAL, &u, &v,
                                         0, 0, 0);
    glBindTexture(GL_texture_target, 0);
    // Nothing is bound now: the next use of this bitmap must bind it again
    // rather than take the "still bound" shortcut (which would sample no
    // texture and draw a solid block).
    GL_last_bitmap_id = -1;
    GL_last_bitmap_type = -1;
    return rc;
}

// ---------------------------------------------------------------------------
// Driver compression and read-back

int opengl_compress_image(ubyte **out, const ubyte *data, int w, int h, int alpha, int levels)
{
    // On success *out receives a buffer from mem_alloc that passes to the caller, and the byte
    // count is returned. On failure the result is 0 and *out is not written.
    if (!out || !data || w < 1 || h < 1 || !opengl_extension_enabled(OGL_ARB_TEXTURE_COMPRESSION)) {
        return 0;
    }
    if (levels < 1) {
        levels = 1;
    }
    const GLenum internal_format = alpha ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    const GLenum format = alpha ? GL_BGRA : GL_BGR;
    const GLenum type = alpha ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;

    GLuint tex = 0;
    glGenTextures(1, &tex);
    if (!tex) {
        return 0;
    }
    glBindTexture(GL_TEXTURE_2D, tex);

    // The proxy target asks the driver whether it would take this format and size without storing
    // an image; a width of 0 means refusal.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, (GLint)internal_format, w, h, 0, format, type, data);
    GLint is_compressed = 0, proxy_format = 0, proxy_width = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_ARB, &is_compressed);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &proxy_format);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxy_width);
    if (!is_compressed || (GLenum)proxy_format != internal_format || proxy_width == 0) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &tex);
        return 0;
    }

    // Generation has to be switched on before the real upload, since uploading level 0 is what
    // triggers it.
    const int generate = (levels > 1) && opengl_extension_enabled(OGL_SGIS_GENERATE_MIPMAP);
    if (generate) {
        glHint(GL_GENERATE_MIPMAP_HINT_SGIS, GL_NICEST);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    }
    glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_NICEST);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internal_format, w, h, 0, format, type, data);

    // Levels the driver did not make are not read.
    const int read_levels = generate ? levels : 1;
    int total = 0;
    // A first pass adds up the sizes so that all levels fit in one block: 8x8 with alpha and two
    // levels is 64 + 16 = 80 bytes.
    for (int level = 0; level < read_levels; level++) {
        GLint level_size = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &level_size);
        total += level_size;
    }

    ubyte *buffer = nullptr;
    if (total > 0) {
        buffer = static_cast<ubyte *>(mem_alloc((size_t)total, 1));
    }
    if (buffer) {
        memset(buffer, 0, (size_t)total);
        int offset = 0;
        for (int level = 0; level < read_levels; level++) {
            GLint level_size = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &level_size);
            // Levels are written back to back, largest first, without any header between them.
            ogl_GetCompressedTexImageARB(GL_TEXTURE_2D, level, buffer + offset);
            offset += level_size;
        }
    }

    if (generate) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
        glHint(GL_GENERATE_MIPMAP_HINT_SGIS, GL_DONT_CARE);
    }
    glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_DONT_CARE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &tex);

    // Tested only after the hints are reset and the texture deleted, so a failed allocation leaves
    // nothing behind.
    if (!buffer) {
        return 0;
    }
    *out = buffer;
    return total;
}

// Reads slot n back as BGRA or BGR, level after level and, for a cube map, face after face, and
// returns the bytes written. No buffer size is passed, so the caller has to provide room for
// everything: 4x2 with alpha and two levels needs 32 + 8 = 40 bytes, six times that for a cube.
int opengl_read_texture(int n, int w, int h, int alpha, int levels, ubyte *buffer)
{
    if (!buffer || !Textures || n < 0 || n >= TCACHE_MAX_SLOTS) {
        return 0;
    }
    tcache_slot_opengl *t = &Textures[n];
    // Level count and size must match the slot exactly, because the caller sized its buffer by
    // them.
    if (!t->texture_target || t->mipmap_levels != levels) {
        return 0;
    }
    if (t->texture_target != GL_TEXTURE_2D && t->texture_target != GL_TEXTURE_CUBE_MAP) {
        return 0;
    }
    if (t->w != w || t->h != h) {
        return 0;
    }

    glBindTexture(t->texture_target, t->texture_id);
    opengl_set_texture_target(t->texture_target);
    opengl_switch_texture_unit(0, 1);

    const int faces = (t->texture_target == GL_TEXTURE_CUBE_MAP) ? 6 : 1;
    const int bytes = alpha ? 4 : 3;
    const GLenum format = alpha ? GL_BGRA : GL_BGR;
    const GLenum type = alpha ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
    int offset = 0;
    for (int face = 0; face < faces; face++) {
        const GLenum target =
            (faces == 6) ? (GLenum)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : (GLenum)GL_TEXTURE_2D;
        int lw = w, lh = h;
        for (int level = 0; level < levels; level++) {
            glGetTexImage(target, level, format, type, buffer + offset);
            offset += lw * lh * bytes;
            lw = opengl_half(lw);
            lh = opengl_half(lh);
        }
    }

    opengl_switch_texture_unit(0, 0);
    opengl_set_texture_target(GL_TEXTURE_2D);
    glBindTexture(t->texture_target, 0);
    return offset;
}

// ---------------------------------------------------------------------------
// Render targets

static int opengl_find_fbo(int w, int h)
{
    // Framebuffers are looked up by size alone, which is how targets of equal size come to share
    // one.
    for (size_t i = 0; i < GL_fbos.size(); i++) {
        if (GL_fbos[i].width == w && GL_fbos[i].height == h) {
            return (int)i;
        }
    }
    return -1;
}

int opengl_check_framebuffer()
{
    const GLenum status = ogl_CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    // 0 means complete; otherwise the OpenGL status code is passed on.
    return (status == GL_FRAMEBUFFER_COMPLETE_EXT) ? 0 : (int)status;
}

void opengl_kill_all_render_targets()
{
    // Without the extension or its delete function no OpenGL call can be made, so only the records
    // are dropped.
    if (!opengl_extension_enabled(OGL_EXT_FRAMEBUFFER_OBJECT) || !GL_functions[OGL_FN_DELETE_FRAMEBUFFERS].address) {
        GL_fbos.clear();
        GL_current_fbo = -1;
        return;
    }
    for (fbo_t &fbo : GL_fbos) {
        // The colour textures are not touched here: they belong to the slots.
        if (fbo.renderbuffer_id) {
            ogl_DeleteRenderbuffersEXT(1, &fbo.renderbuffer_id);
        }
        if (fbo.framebuffer_id) {
            ogl_DeleteFramebuffersEXT(1, &fbo.framebuffer_id);
        }
    }
    GL_fbos.clear();
    GL_current_fbo = -1;
}

static void opengl_kill_all_render_targets_at_exit()
{
    // The context may be gone by now; the driver releases what is left.
    if (!opengl_initialised) {
        GL_fbos.clear();
        GL_current_fbo = -1;
        return;
    }
    opengl_kill_all_render_targets();
}

// Makes an empty texture in slot n that can be drawn into, and a framebuffer for its size if there
// is none yet. The limits are written back through w and h, so the caller has to use those values
// afterwards: 4096 becomes 2048 where that is the largest renderbuffer.
int opengl_make_render_target(int handle, int n, int *w, int *h, ubyte *bpp, int *levels, int flags)
{
    (void)handle;
    if (!Textures || n < 0 || n >= TCACHE_MAX_SLOTS || !w || !h || *w < 1 || *h < 1) {
        return 0;
    }
    if (!opengl_extension_enabled(OGL_EXT_FRAMEBUFFER_OBJECT)) {
        return 0;
    }
    if (GL_max_renderbuffer_size > 0) {
        if (*w > GL_max_renderbuffer_size) {
            *w = GL_max_renderbuffer_size;
        }
        if (*h > GL_max_renderbuffer_size) {
            *h = GL_max_renderbuffer_size;
        }
    }

    tcache_slot_opengl *t = &Textures[n];
    if (t->texture_id) {
        opengl_free_texture_slot(n);
    }

    const int cube = (flags & BMP_FLAG_CUBEMAP) != 0;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    opengl_set_texture_target(target);
    opengl_switch_texture_unit(0, 1);

    GLuint tex = 0;
    glGenTextures(1, &tex);
    if (!tex) {
        opengl_set_texture_target(GL_TEXTURE_2D);
        return 0;
    }
    glBindTexture(target, tex);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (cube) {
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        // Each face needs storage of its own; a null pointer reserves it without defining the
        // contents.
        for (int face = 0; face < 6; face++) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB8, *w, *h, 0, GL_BGR, GL_UNSIGNED_BYTE,
                         nullptr);
        }
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, *w, *h, 0, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    }

    int index = opengl_find_fbo(*w, *h);
    // Only the first target of a size is tested for completeness here; later ones are tested when
    // they are selected.
    if (index < 0) {
        fbo_t fbo = {};
        fbo.working_slot = -1;
        ogl_GenFramebuffersEXT(1, &fbo.framebuffer_id);
        ogl_BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.framebuffer_id);
        ogl_FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                    cube ? (GLenum)GL_TEXTURE_CUBE_MAP_POSITIVE_X : (GLenum)GL_TEXTURE_2D, tex, 0);
        const int status = opengl_check_framebuffer();
        // Leave the new framebuffer without an attachment: the target is
        // attached again whenever it is selected.
        ogl_FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
        // Goes back to the framebuffer in use before, so making a target while another is being
        // drawn into does not redirect that drawing.
        ogl_BindFramebufferEXT(GL_FRAMEBUFFER_EXT,
                               (GL_current_fbo >= 0) ? GL_fbos[(size_t)GL_current_fbo].framebuffer_id : 0);
        if (status != 0) {
            glBindTexture(target, 0);
            glDeleteTextures(1, &tex);
            ogl_DeleteFramebuffersEXT(1, &fbo.framebuffer_id);
            opengl_set_texture_target(GL_TEXTURE_2D);
            t->texture_id = 0;
            return 0;
        }
        fbo.width = *w;
        fbo.height = *h;
        fbo.ref_count = 1;
        GL_fbos.push_back(fbo);
        // The exit handler is registered once, with the first framebuffer, however many follow.
        if (!GL_fbo_exit_registered) {
            GL_fbo_exit_registered = 1;
            atexit(opengl_kill_all_render_targets_at_exit);
        }
    } else {
        // One reference for each target of this size; opengl_kill_render_target gives it back.
        GL_fbos[(size_t)index].ref_count++;
    }

    opengl_tcache_clear_slot(t);
    t->texture_id = tex;
    t->texture_target = target;
    t->u_scale = t->v_scale = 1.0f;
    t->w = (ushort)*w;
    t->h = (ushort)*h;
    t->bpp = 24;
    t->mipmap_levels = 1;
    // Without a handle the slot is passed over by opengl_tcache_flush, which matters because the
    // drawn contents could not be uploaded again.
    t->bitmap_handle = -1;
    if (bpp) {
        *bpp = 24;
    }
    if (levels) {
        *levels = 1;
    }

    glBindTexture(target, 0);
    opengl_set_texture_target(GL_TEXTURE_2D);
    return 1;
}

// Directs drawing into slot n, or back to the screen when n is negative. face picks the side of a
// cube map and is ignored for a 2D target; is_static asks for the picture to be saved when the
// target is left.
int opengl_set_render_target(int n, int face, int is_static)
{
    if (!opengl_extension_enabled(OGL_EXT_FRAMEBUFFER_OBJECT)) {
        return 0;
    }
    if (n < 0) {
        if (GL_current_fbo >= 0) {
            fbo_t *fbo = &GL_fbos[(size_t)GL_current_fbo];
            // Saving has to come before the detach below, while the texture is still attached to
            // the framebuffer.
            if (fbo->working_slot >= 0 && fbo->is_static) {
                opengl_save_render_target(fbo->working_slot);
            }
            // Sampling a texture that is still attached to the bound framebuffer gives undefined
            // results, so it is detached before it can be used for drawing.
            ogl_FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
            fbo->working_slot = -1;
            fbo->is_static = 0;
        }
        ogl_BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        ogl_BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        GL_current_fbo = -1;
        GL_rendering_to_texture = 0;
        return 1;
    }

    if (!Textures || n >= TCACHE_MAX_SLOTS) {
        return 0;
    }
    tcache_slot_opengl *t = &Textures[n];
    if (!t->texture_id) {
        return 0;
    }
    // The slot's recorded size is the key to its framebuffer, so it must stay as
    // opengl_make_render_target stored it.
    const int index = opengl_find_fbo(t->w, t->h);
    if (index < 0) {
        return 0;
    }
    fbo_t *fbo = &GL_fbos[(size_t)index];
    if (!ogl_IsFramebufferEXT(fbo->framebuffer_id)) {
        return 0;
    }

    // Leaving another target first keeps a static one's pixels.
    if (GL_current_fbo >= 0 && GL_current_fbo != index) {
        opengl_set_render_target(-1, 0, 0);
    }

    ogl_BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo->framebuffer_id);
    const GLenum attach_target = (t->texture_target == GL_TEXTURE_CUBE_MAP)
                                     ? (GLenum)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)
                                     : (GLenum)GL_TEXTURE_2D;
    ogl_FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, attach_target, t->texture_id, 0);
    // On failure drawing goes to the screen, with the index and flag set to match.
    if (opengl_check_framebuffer() != 0) {
        ogl_FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
        ogl_BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        GL_current_fbo = -1;
        GL_rendering_to_texture = 0;
        return 0;
    }
    // Recorded only once the framebuffer is complete, so the working slot names a target that was
    // really attached.
    fbo->working_slot = n;
    fbo->is_static = is_static;
    GL_current_fbo = index;
    GL_rendering_to_texture = 1;
    return 1;
}

// Gives up slot n's share in the framebuffer of its size and deletes the framebuffer with the last
// share. The texture stays in the slot and has to be freed separately, but only afterwards:
// freeing the slot first clears the size that is looked up here.
void opengl_kill_render_target(int n)
{
    if (!Textures || n < 0 || n >= TCACHE_MAX_SLOTS) {
        return;
    }
    const tcache_slot_opengl *t = &Textures[n];
    const int index = opengl_find_fbo(t->w, t->h);
    if (index < 0) {
        return;
    }
    fbo_t *fbo = &GL_fbos[(size_t)index];
    fbo->ref_count--;
    if (fbo->working_slot == n) {
        fbo->working_slot = -1;
    }
    // Other targets of the same size still need the framebuffer.
    if (fbo->ref_count > 0) {
        return;
    }
    if (GL_current_fbo == index) {
        ogl_BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        GL_current_fbo = -1;
        GL_rendering_to_texture = 0;
    } else if (GL_current_fbo > index) {
        // Erasing moves later entries down by one, so the current index has to follow: with entry
        // 1 erased, current entry 3 becomes 2.
        GL_current_fbo--;
    }
    if (fbo->renderbuffer_id) {
        ogl_DeleteRenderbuffersEXT(1, &fbo->renderbuffer_id);
    }
    if (fbo->framebuffer_id) {
        ogl_DeleteFramebuffersEXT(1, &fbo->framebuffer_id);
    }
    // Must come last, because fbo points into the vector and is no longer valid after the erase.
    GL_fbos.erase(GL_fbos.begin() + index);
}
