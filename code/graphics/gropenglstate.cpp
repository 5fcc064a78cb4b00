/*
 * Drops redundant state changes by comparing each requested texture, blend and depth value with
 * the last one applied. opengl_set_state hands the texture value to the installed callback, then
 * applies blend and depth itself. opengl_set_texture_state has the callback's signature and does
 * its own comparison. Code that changes blending or depth directly has to restore them, or the
 * next comparison works from a stale value.
 */
#include "graphics/gropenglstate.h"
#include "graphics/gropenglstate_internal.h"

#include "graphics/gropengltexture.h"

int GL_current_texture_state = 0;
int GL_current_blend_mode = 0;
int GL_current_depth_mode = 0;
int GL_state_calls = 0;

static opengl_texture_state_fn GL_texture_state_fn = nullptr;

void opengl_set_texture_state_callback(opengl_texture_state_fn fn)
{
    GL_texture_state_fn = fn;
}

void opengl_state_reset()
{
    GL_current_texture_state = 0;
    GL_current_blend_mode = 0;
    GL_current_depth_mode = 0;
}

void opengl_set_texture_state(int texture_state)
{
    if (texture_state == GL_current_texture_state) {
        return;
    }
    switch (texture_state) {
    case OGL_TEXTURE_OFF:
        opengl_switch_texture_unit(-1, 0);
        // A handle of -1 binds nothing; it makes the texture cache forget the last bitmap, so the
        // next use binds again.
        gr_opengl_tcache_set(-1, 0, nullptr, nullptr, 0, 0, 0);
        break;
    case OGL_TEXTURE_LINEAR:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        break;
    case OGL_TEXTURE_NEAREST_MIN: {
        // A unit already on keeps its target: an interface bitmap may just
        // have been bound as a rectangle texture.
        if (!opengl_texture_unit_enabled(0)) {
            opengl_switch_texture_unit(0, 1);
        }
        // An enabled unit reports its own target; a unit that is off reports 0, and then the 2D
        // target is used.
        const GLenum target = opengl_texture_unit_target(0) ? opengl_texture_unit_target(0) : (GLenum)GL_TEXTURE_2D;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        break;
    }
    default:
        // An unknown value returns before the cache is touched, so the old state still counts as
        // current.
        return;
    }
    // Counts one per applied change, not one per OpenGL call.
    GL_state_calls++;
    GL_current_texture_state = texture_state;
}

void opengl_set_state(int texture_state, int blend_mode, int depth_mode)
{
    // Called on each request, even with an unchanged value: the handler does the filtering for
    // texture states.
    if (GL_texture_state_fn) {
        GL_texture_state_fn(texture_state);
    }

    if (blend_mode != GL_current_blend_mode) {
        switch (blend_mode) {
        case OGL_BLEND_NONE:
            glBlendFunc(GL_ONE, GL_ZERO);
            break;
        case OGL_BLEND_ADDITIVE:
            glBlendFunc(GL_ONE, GL_ONE);
            break;
        case OGL_BLEND_ALPHA_ADDITIVE:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case OGL_BLEND_ALPHA:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case OGL_BLEND_ALPHA_INV_COLOR:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
            break;
        default:
            break;
        }
        GL_current_blend_mode = blend_mode;
        // GL_ONE, GL_ZERO already overwrites the destination; switching blending off as well
        // spares the work.
        if (blend_mode == OGL_BLEND_NONE) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
        }
        GL_state_calls++;
    }

    if (depth_mode != GL_current_depth_mode) {
        switch (depth_mode) {
        case OGL_ZBUFF_NONE:
            glDepthFunc(GL_ALWAYS);
            glDepthMask(GL_FALSE);
            break;
        case OGL_ZBUFF_READ:
            glDepthFunc(GL_LESS);
            glDepthMask(GL_FALSE);
            break;
        case OGL_ZBUFF_WRITE:
            glDepthFunc(GL_ALWAYS);
            glDepthMask(GL_TRUE);
            break;
        case OGL_ZBUFF_FULL:
            glDepthFunc(GL_LESS);
            glDepthMask(GL_TRUE);
            break;
        default:
            break;
        }
        GL_current_depth_mode = depth_mode;
        // The test stays enabled for OGL_ZBUFF_WRITE although GL_ALWAYS passes everything, because
        // OpenGL writes no depth while the test is disabled.
        if (depth_mode == OGL_ZBUFF_NONE) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
        }
        GL_state_calls++;
    }
}
