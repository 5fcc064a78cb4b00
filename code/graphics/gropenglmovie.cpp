// Movie textures on the OpenGL renderer.

#include "graphics/gropenglmovie.h"

#include "graphics/2d.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropengltexture.h"

// The movie being played: its texture and placement.
struct opengl_movie {
    // The OpenGL texture name doubles as the "movie open" flag: scale, draw and end do nothing
    // while it is 0.
    uint texture;      // 0 = none
    int rectangle;     // 1 when the rectangle-texture target is used
    int tex_w, tex_h;  // texture size
    int pixels;        // MOVIE_PIXELS_*
    int scaled;        // 1 while the model-view matrix holds the scale
};

static opengl_movie Opengl_movie;

bool opengl_movie_use_rectangle()
{
    // With non-power-of-two support the plain 2D target takes any picture size, so the rectangle
    // target is only the fallback.
    return opengl_extension_enabled(OGL_ARB_TEXTURE_RECTANGLE) &&
           !opengl_extension_enabled(OGL_ARB_TEXTURE_NON_POWER_OF_TWO);
}

static bool opengl_movie_make(opengl_movie *movie, int w, int h, int pixels)
{
    // Clearing first leaves texture at 0 on each failing return, so a failed begin needs no
    // matching end.
    memset(movie, 0, sizeof(*movie));
    movie->pixels = pixels;
    if (gr_screen.mode != GR_OPENGL || w <= 0 || h <= 0) {
        return false;
    }
    if (opengl_movie_use_rectangle()) {
        // The target has to be set before the size is worked out: opengl_tcache_get_adjusted_size
        // leaves the size alone for a rectangle texture, but turns 640x480 into 1024x512 for a 2D
        // one when only powers of two are supported.
        opengl_set_texture_target(GL_TEXTURE_RECTANGLE_ARB);
        movie->rectangle = 1;
    }
    opengl_tcache_get_adjusted_size(w, h, &movie->tex_w, &movie->tex_h);

    GLuint name = 0;
    glGenTextures(1, &name);
    // Nothing has been pushed yet, so only the target needs to go back.
    if (name == 0) {
        opengl_set_texture_target(GL_TEXTURE_2D);
        movie->rectangle = 0;
        return false;
    }
    movie->texture = name;

    // The blend and depth state the renderer's cache believes in comes back
    // at the end.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // All units go off first, then unit 0 comes on with the target chosen above; the bind below
    // goes to unit 0.
    opengl_switch_texture_unit(-1, 0);
    opengl_switch_texture_unit(0, 1);
    if (gr_screen.gf_set_lighting) {
        gr_screen.gf_set_lighting(false, false);
    }
    const GLenum target = GL_texture_target;
    glBindTexture(target, name);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (pixels == MOVIE_PIXELS_BGR24) {
        glTexImage2D(target, 0, GL_RGB8, movie->tex_w, movie->tex_h, 0, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glTexImage2D(target, 0, GL_RGB5_A1, movie->tex_w, movie->tex_h, 0, GL_BGRA,
                     GL_UNSIGNED_SHORT_1_5_5_5_REV, nullptr);
    }
    return true;
}

bool gr_opengl_movie_begin(int w, int h, int pixels, gr_movie_texture *texture)
{
    // A movie left open (a player that never ended it) is ended first, so
    // its texture and pushed state do not pile up.
    gr_opengl_movie_end();
    const bool made = opengl_movie_make(&Opengl_movie, w, h, pixels);
    if (texture) {
        *texture = {0, 0, 0};
        if (Opengl_movie.texture) {
            *texture = {Opengl_movie.tex_w, Opengl_movie.tex_h, Opengl_movie.rectangle};
        }
    }
    return made;
}

bool gr_opengl_movie_scale(float s, float z_scale)
{
    opengl_movie *movie = &Opengl_movie;
    if (!movie->texture) {
        return false;
    }
    // Only the first call pushes. Later calls return true but keep the first scale, so one pop in
    // gr_opengl_movie_end balances the stack.
    if (!movie->scaled) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glScalef(s, s, z_scale);
        movie->scaled = 1;
    }
    return true;
}

void gr_opengl_movie_draw(const void *data, int w, int h, int row_pixels, int left, int top, int right, int bottom,
                          float u, float v)
{
    const opengl_movie *movie = &Opengl_movie;
    if (!movie->texture || !data || w <= 0 || h <= 0 || w > movie->tex_w || h > movie->tex_h) {
        return;
    }
    const GLenum target = GL_texture_target;
    glBindTexture(target, movie->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length counts pixels, and 0 means "same as w": a 640-wide picture in rows of 800 sets
    // 800, so the 160 extra pixels of each row are stepped over.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_pixels > w ? row_pixels : 0);
    if (movie->pixels == MOVIE_PIXELS_BGR24) {
        glTexSubImage2D(target, 0, 0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, data);
    } else {
        glTexSubImage2D(target, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, data);
    }
    // Pixel-store settings are client state that glPushAttrib does not save; a row length left
    // here would skew later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    // v is 0 at the top edge, so the first row of data appears at the top of the rectangle.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(left, top);
    glTexCoord2f(0.0f, v);
    glVertex2i(left, bottom);
    glTexCoord2f(u, v);
    glVertex2i(right, bottom);
    glTexCoord2f(u, 0.0f);
    glVertex2i(right, top);
    glEnd();
}

void gr_opengl_movie_end()
{
    opengl_movie *movie = &Opengl_movie;
    if (!movie->texture) {
        return;
    }
    if (movie->scaled) {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        movie->scaled = 0;
    }
    opengl_switch_texture_unit(-1, 0);
    // GL_texture_target still names the movie's target here, so this must come before the target
    // goes back to 2D.
    glBindTexture(GL_texture_target, 0);
    GLuint name = movie->texture;
    glDeleteTextures(1, &name);
    movie->texture = 0;
    opengl_set_texture_target(GL_TEXTURE_2D);
    movie->rectangle = 0;
    // The renderer's cache does not know our binding.
    gr_opengl_tcache_set(-1, TCACHE_TYPE_NORMAL, nullptr, nullptr, 0, 0, 0);
    // Matches the push in opengl_movie_make, and keeps the blend and depth values cached by
    // opengl_set_state true.
    glPopAttrib();
}
