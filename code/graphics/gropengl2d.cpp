/*
 * Draws the renderer's 2-D primitives and its screen-space polygons in immediate mode. Callers
 * first store a bitmap, colour and clip rectangle in gr_screen; a draw call then clips in
 * clip-relative units, adds the clip offset, scales from the base resolution where asked, sets the
 * cached OpenGL state and emits vertices. Clipping comes before the texture and state work in the
 * section and line calls, so invisible pieces cost little. Polygons take either a hardware path
 * with unprojected vertices or a screen path with projected ones, which can add texture layers and
 * a second additive pass.
 */
#include "graphics/gropengl2d.h"
#include "graphics/gropengl2d_internal.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "graphics/font.h"
#include "graphics/gropengl.h"
#include "graphics/gropengllight.h"
#include "graphics/gropenglstate.h"
#include "graphics/gropengltexture.h"
#include "graphics/gropengltnl.h"
#include "graphics/grprofile.h"

// Mirrors what gr_opengl_set_cull last told OpenGL, so that the hardware polygon path can switch
// culling off and restore it without querying the driver. Changing GL_CULL_FACE directly would
// make this value stale.
int GL_cull_enabled = 0;

// The clip rectangle an operation works against, with its offsets, and
// whether its corners are scaled from the base resolution afterwards.
struct opengl_clip_rect {
    // All four edges are inclusive and relative to the offsets: a pixel at right or bottom is
    // still drawn, and a width is right - left + 1.
    int left, top, right, bottom;
    // Added after clipping and before any scaling, since they are in the same units as the edges.
    int offset_x, offset_y;
    bool scale;
};

// The scaling rule: base-resolution units when the screen has a base
// resolution and resize is asked for (or a render target is active).
static void opengl_get_clip_rect(bool resize, opengl_clip_rect *c)
{
    // Without a base resolution the first test fails, so resize has no effect and the plain screen
    // rectangle is used.
    c->scale = gr_screen.rendering_base_res != -1 && (resize || gr_screen.rendering_to_texture != -1);
    if (c->scale) {
        c->left = gr_screen.clip_left_unscaled;
        c->top = gr_screen.clip_top_unscaled;
        c->right = gr_screen.clip_right_unscaled;
        c->bottom = gr_screen.clip_bottom_unscaled;
        c->offset_x = gr_screen.offset_x_unscaled;
        c->offset_y = gr_screen.offset_y_unscaled;
    } else {
        c->left = gr_screen.clip_left;
        c->top = gr_screen.clip_top;
        c->right = gr_screen.clip_right;
        c->bottom = gr_screen.clip_bottom;
        c->offset_x = gr_screen.offset_x;
        c->offset_y = gr_screen.offset_y;
    }
}

static void opengl_screen_clip_rect(opengl_clip_rect *c)
{
    opengl_get_clip_rect(false, c);
}

static ubyte opengl_clamp_byte(int value)
{
    // Saturates where a bare cast would wrap: 300 becomes 255 instead of 44, and -5 becomes 0
    // instead of 251.
    if (value < 0) {
        return 0;
    }
    if (value > 255) {
        return 255;
    }
    return (ubyte)value;
}

// Screen-space drawing during a 3-D frame needs the 2-D matrices.
static void opengl_begin_screen_space()
{
    // Must be paired with opengl_end_screen_space, which repeats this test. Neither the switch nor
    // GL_htl_projection_active may change in between, and a return between the two has to call the
    // end function itself.
    if (!Cmdline_nohtl && GL_htl_projection_active) {
        opengl_set_2d_matrix();
    }
}

static void opengl_end_screen_space()
{
    if (!Cmdline_nohtl && GL_htl_projection_active) {
        opengl_end_2d_matrix();
    }
}

// ---------------------------------------------------------------------------
// Clear, clip, bitmap

void gr_opengl_clear()
{
    const color *c = &gr_screen.current_clear_color;
    glClearColor(c->red / 255.0f, c->green / 255.0f, c->blue / 255.0f, 1.0f);
    // glClear obeys the scissor test, so while a clip is set this clears the clip rectangle and
    // not the whole screen.
    glClear(GL_COLOR_BUFFER_BIT);
}

void gr_opengl_set_clear_color(int r, int g, int b)
{
    gr_init_color(&gr_screen.current_clear_color, r, g, b);
}

void gr_opengl_set_clip(int x, int y, int w, int h, bool resize)
{
    // Has to come first: the scissor box below is built from the offsets and sizes that this call
    // leaves in gr_screen.
    gr_apply_clip(x, y, w, h, resize);
    glEnable(GL_SCISSOR_TEST);
    // OpenGL measures the scissor box from the bottom of the window, gr_screen from the top. With
    // max_h 768, offset_y 100 and clip_height 200 the box starts at 768 - 100 - 200 = 468.
    glScissor(gr_screen.offset_x, gr_screen.max_h - gr_screen.offset_y - gr_screen.clip_height, gr_screen.clip_width,
              gr_screen.clip_height);
}

void gr_opengl_reset_clip()
{
    gr_apply_reset_clip();
    glDisable(GL_SCISSOR_TEST);
}

void gr_opengl_set_bitmap(int handle, int alphablend_mode, int bitblt_mode, float alpha)
{
    // Only records the choice. Texture and blend state are set by the draw calls, so a value
    // stored here lasts until the next call that replaces it, including those made inside
    // gr_opengl_string and gr_opengl_cross_fade.
    gr_screen.current_bitmap = handle;
    gr_screen.current_alphablend_mode = alphablend_mode;
    gr_screen.current_bitblt_mode = bitblt_mode;
    gr_screen.current_alpha = alpha;
}

// ---------------------------------------------------------------------------
// Bitmaps and sections

bool opengl_clip_section(int left, int top, int right, int bottom, int bw, int bh, int *x, int *y, int *w, int *h,
                         int *sx, int *sy)
{
    // Cuts a destination rectangle to the clip edges and moves the source offset along with it.
    // With left 0, x -10, w 50 and sx 0, the far edge is 39, sx becomes 10, x becomes 0 and the
    // width 40. The far corners are inclusive, hence the - 1 here and the + 1 when the size is
    // rebuilt.
    int dx1 = *x, dy1 = *y;
    int dx2 = *x + *w - 1, dy2 = *y + *h - 1;
    if (*w < 1 || *h < 1 || dx1 > right || dx2 < left || dy1 > bottom || dy2 < top) {
        return false;
    }
    if (dx1 < left) {
        *sx += left - dx1;
        dx1 = left;
    }
    if (dy1 < top) {
        *sy += top - dy1;
        dy1 = top;
    }
    if (dx2 > right) {
        dx2 = right;
    }
    if (dy2 > bottom) {
        dy2 = bottom;
    }
    // A negative source offset asks for columns before the bitmap's first. The destination moves
    // right by that amount instead: sx -5 at dx1 0 gives sx 0 at dx1 5. The width follows because
    // it is computed from the corners afterwards.
    if (*sx < 0) {
        dx1 -= *sx;
        *sx = 0;
    }
    if (*sy < 0) {
        dy1 -= *sy;
        *sy = 0;
    }
    int cw = dx2 - dx1 + 1;
    int ch = dy2 - dy1 + 1;
    // The section may not read past the bitmap: with bw 64 and sx 40, a width of 40 is cut to 24.
    // For a bitmap of width 0 the result is at most 0, so the function returns false and the
    // callers never divide by a zero size.
    if (*sx + cw > bw) {
        cw = bw - *sx;
    }
    if (*sy + ch > bh) {
        ch = bh - *sy;
    }
    *x = dx1;
    *y = dy1;
    *w = cw;
    *h = ch;
    // A false result here comes after the outputs were written, while the early return above
    // leaves them untouched. Callers must therefore not use the rectangle after false.
    return cw >= 1 && ch >= 1;
}

// One textured quad of a section: corners bottom-left, bottom-right,
// top-right, top-left.
static void opengl_draw_section_quad(const opengl_clip_rect *c, int x, int y, int w, int h, float u0, float v0,
                                     float u1, float v1)
{
    // The far corner is x + w, one past the last pixel. Both corners are scaled as floats from
    // such shared edges, so two sections that touch in base units still touch after scaling.
    float x1 = (float)(x + c->offset_x);
    float y1 = (float)(y + c->offset_y);
    float x2 = x1 + (float)w;
    float y2 = y1 + (float)h;
    if (c->scale) {
        gr_resize_screen_posf(&x1, &y1);
        gr_resize_screen_posf(&x2, &y2);
    }
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v1);
    glVertex2f(x1, y2);
    glTexCoord2f(u1, v1);
    glVertex2f(x2, y2);
    glTexCoord2f(u1, v0);
    glVertex2f(x2, y1);
    glTexCoord2f(u0, v0);
    glVertex2f(x1, y1);
    glEnd();
}

void gr_opengl_draw_bitmap_section(int x, int y, int w, int h, int sx, int sy, bool resize)
{
    int bw = 0, bh = 0;
    bm_get_info(gr_screen.current_bitmap, &bw, &bh, nullptr, nullptr, nullptr);
    opengl_clip_rect c;
    opengl_get_clip_rect(resize, &c);
    // Clipping comes before the cache call, so a section that is fully outside does not touch the
    // texture cache.
    if (!opengl_clip_section(c.left, c.top, c.right, c.bottom, bw, bh, &x, &y, &w, &h, &sx, &sy)) {
        return;
    }

    float u_scale = 1.0f, v_scale = 1.0f;
    if (!gr_opengl_tcache_set(gr_screen.current_bitmap, TCACHE_TYPE_INTERFACE, &u_scale, &v_scale, 0, 0, 0)) {
        return;
    }
    opengl_set_state(OGL_TEXTURE_NEAREST_MIN, OGL_BLEND_ALPHA, OGL_ZBUFF_NONE);
    // The product is truncated, so an alpha of 0.5 gives 127. Values outside 0 to 1 are clamped.
    glColor4ub(255, 255, 255, opengl_clamp_byte((int)(gr_screen.current_alpha * 255.0f)));

    // The pixel position becomes a fraction of the bitmap, times the scale the cache reported.
    // With sx 16, w 32, bw 64 and u_scale 0.5, u0 is 0.125 and u1 is 0.375.
    const float u0 = (float)sx * u_scale / (float)bw;
    const float v0 = (float)sy * v_scale / (float)bh;
    const float u1 = (float)(sx + w) * u_scale / (float)bw;
    const float v1 = (float)(sy + h) * v_scale / (float)bh;
    opengl_draw_section_quad(&c, x, y, w, h, u0, v0, u1, v1);
}

void gr_opengl_draw_alpha_bitmap_section(int x, int y, int w, int h, int sx, int sy, bool resize, bool mirror)
{
    // The bitmap supplies only coverage here and the current colour supplies red, green, blue and
    // alpha, so nothing is drawn unless that colour is an alpha colour.
    if (!gr_screen.current_color.is_alphacolor) {
        return;
    }
    int bw = 0, bh = 0;
    bm_get_info(gr_screen.current_bitmap, &bw, &bh, nullptr, nullptr, nullptr);
    opengl_clip_rect c;
    opengl_get_clip_rect(resize, &c);
    if (!opengl_clip_section(c.left, c.top, c.right, c.bottom, bw, bh, &x, &y, &w, &h, &sx, &sy)) {
        return;
    }

    float u_scale = 1.0f, v_scale = 1.0f;
    if (!gr_opengl_tcache_set(gr_screen.current_bitmap, TCACHE_TYPE_ALPHA_ONLY, &u_scale, &v_scale, 0, 0, 0)) {
        return;
    }
    opengl_set_state(OGL_TEXTURE_NEAREST_MIN, OGL_BLEND_ALPHA, OGL_ZBUFF_NONE);
    const color *clr = &gr_screen.current_color;
    glColor4ub(clr->red, clr->green, clr->blue, clr->alpha);

    float u0 = (float)sx * u_scale / (float)bw;
    const float v0 = (float)sy * v_scale / (float)bh;
    float u1 = (float)(sx + w) * u_scale / (float)bw;
    const float v1 = (float)(sy + h) * v_scale / (float)bh;
    // Swapping the two u values reverses the columns while the corners and their order stay the
    // same, so neither the position nor the winding of the quad changes.
    if (mirror) {
        const float swap = u0;
        u0 = u1;
        u1 = swap;
    }
    opengl_draw_section_quad(&c, x, y, w, h, u0, v0, u1, v1);
}

void gr_opengl_draw_alpha_bitmap(int x, int y, bool resize, bool mirror)
{
    int bw = 0, bh = 0;
    bm_get_info(gr_screen.current_bitmap, &bw, &bh, nullptr, nullptr, nullptr);
    // The section drawing clips the whole bitmap and turns what is cut off
    // into source offsets.
    gr_opengl_draw_alpha_bitmap_section(x, y, bw, bh, 0, 0, resize, mirror);
}

// ---------------------------------------------------------------------------
// Text

void gr_opengl_string(int x, int y, const char *text, bool resize)
{
    // The entry pushed here must be popped on each way out, under the same switch, or the
    // profiler's stack loses its balance. An added early return needs its own pop.
    if (Cmdline_timerbar) {
        opengl_profile_push(4);
    }

    const int font_bitmap = gr_get_font_bitmap();
    if (font_bitmap < 0 || !text || !*text) {
        if (Cmdline_timerbar) {
            opengl_profile_pop();
        }
        return;
    }

    // This replaces the caller's current bitmap, modes and alpha in gr_screen and does not put
    // them back, so a bitmap drawn after text has to be set again.
    gr_opengl_set_bitmap(font_bitmap, 0, 0, 1.0f);
    float u_scale = 1.0f, v_scale = 1.0f;
    if (!gr_opengl_tcache_set(font_bitmap, TCACHE_TYPE_ALPHA_ONLY, &u_scale, &v_scale, 0, 0, 0)) {
        if (Cmdline_timerbar) {
            opengl_profile_pop();
        }
        return;
    }
    opengl_set_state(OGL_TEXTURE_NEAREST_MIN, OGL_BLEND_ALPHA, OGL_ZBUFF_NONE);

    const color *clr = &gr_screen.current_color;
    if (clr->is_alphacolor) {
        glColor4ub(clr->red, clr->green, clr->blue, clr->alpha);
    } else {
        // glColor3ub also sets alpha to full, so a colour without alpha draws opaque glyphs
        // whatever its alpha field holds.
        glColor3ub(clr->red, clr->green, clr->blue);
    }

    opengl_clip_rect c;
    opengl_get_clip_rect(resize, &c);

    int page_w = 0, page_h = 0;
    bm_get_info(font_bitmap, &page_w, &page_h, nullptr, nullptr, nullptr);
    // The page size is a divisor in the loop below, and the check has to stand before glBegin
    // because the early return would otherwise leave the primitive open.
    if (page_w < 1 || page_h < 1) {
        if (Cmdline_timerbar) {
            opengl_profile_pop();
        }
        return;
    }
    const int font_h = gr_get_font_height();

    // The x value 0x8000 (32768) is a marker that asks for centring. It is tested against the
    // original x again at each newline, so every line of the text is centred by its own width.
    int pen_x = (x == 0x8000) ? gr_line_center_x(text) : x;
    int pen_y = y;
    int spacing = 0;

    // All glyphs go into one primitive. Between glBegin and glEnd no texture or state change is
    // legal, which is why texture, blend and colour are settled above and the loop issues just
    // texture coordinates and vertices.
    glBegin(GL_QUADS);
    for (const char *s = text; *s; s++) {
        if (*s == '\n') {
            pen_y += font_h;
            pen_x = (x == 0x8000) ? gr_line_center_x(s + 1) : x;
            // Drops the spacing left over from the last letter of the old line, which would
            // otherwise indent the new one.
            spacing = 0;
            continue;
        }
        // The pen moves by the spacing of the previous letter, not by the width of this one. With
        // the pen at 100 and a spacing of 8 from the previous letter, this letter starts at 108.
        pen_x += spacing;
        int width = 0;
        // The following character is passed along because the spacing may depend on the pair. For
        // the last letter that is the terminating zero, so the read stays inside the string.
        const int letter = gr_char_width_and_spacing((ubyte)s[0], (ubyte)s[1], &width, &spacing);
        if (letter < 0) {
            continue;
        }

        int cx = pen_x, cy = pen_y, cw = width, ch = font_h;
        // Skipping a glyph does not disturb the layout: its spacing has been fetched already and
        // moves the pen in the next round.
        if (cw < 1 || cx > c.right || cx + cw - 1 < c.left || cy > c.bottom || cy + ch - 1 < c.top) {
            continue;
        }
        // The part cut off at the left or top is remembered, since the texture coordinates must
        // start that much later. With left 0, cx -3 and width 8, cut_x is 3, cx 0 and cw 5, so the
        // glyph is read from column + 3. A cut at the right or bottom just shortens the size.
        int cut_x = 0, cut_y = 0;
        if (cx < c.left) {
            cut_x = c.left - cx;
            cx = c.left;
            cw -= cut_x;
        }
        if (cy < c.top) {
            cut_y = c.top - cy;
            cy = c.top;
            ch -= cut_y;
        }
        if (cx + cw - 1 > c.right) {
            cw = c.right - cx + 1;
        }
        if (cy + ch - 1 > c.bottom) {
            ch = c.bottom - cy + 1;
        }

        int column = 0, row = 0;
        gr_get_font_glyph_position(letter, &column, &row);
        const float u0 = (float)(column + cut_x) * u_scale / (float)page_w;
        const float v0 = (float)(row + cut_y) * v_scale / (float)page_h;
        const float u1 = (float)(column + cut_x + cw) * u_scale / (float)page_w;
        const float v1 = (float)(row + cut_y + ch) * v_scale / (float)page_h;

        // Far edges are exclusive (x1 + cw), and both corners are scaled separately, so the scaled
        // glyph size follows from its scaled edges.
        int x1 = cx + c.offset_x, y1 = cy + c.offset_y;
        int x2 = x1 + cw, y2 = y1 + ch;
        if (c.scale) {
            gr_resize_screen_pos(&x1, &y1);
            gr_resize_screen_pos(&x2, &y2);
        }
        glTexCoord2f(u0, v1);
        glVertex2i(x1, y2);
        glTexCoord2f(u1, v1);
        glVertex2i(x2, y2);
        glTexCoord2f(u1, v0);
        glVertex2i(x2, y1);
        glTexCoord2f(u0, v0);
        glVertex2i(x1, y1);
    }
    glEnd();

    if (Cmdline_timerbar) {
        opengl_profile_pop();
    }
}

// ---------------------------------------------------------------------------
// Lines

// Outcode of a point against the rectangle.
static int opengl_outcode(int64_t x, int64_t y, int left, int top, int right, int bottom)
{
    // One bit per edge: 1 left, 2 right, 4 above, 8 below, and 0 for a point inside or on an edge.
    // In a rectangle from 0 to 99 the point (-5, 120) gives 1 + 8 = 9.
    int code = 0;
    if (x < left) {
        code |= 1;
    } else if (x > right) {
        code |= 2;
    }
    if (y < top) {
        code |= 4;
    } else if (y > bottom) {
        code |= 8;
    }
    return code;
}

int opengl_clip_line(int *x1, int *y1, int *x2, int *y2, int left, int top, int right, int bottom)
{
    // Cohen-Sutherland clipping on inclusive edges. Returns 1 with both ends inside, or 0 with the
    // arguments unchanged. The 64-bit values are needed for the products below: differences of
    // 100000 multiply to 10000000000, which does not fit an int.
    int64_t ax = *x1, ay = *y1, bx = *x2, by = *y2;
    int code_a = opengl_outcode(ax, ay, left, top, right, bottom);
    int code_b = opengl_outcode(bx, by, left, top, right, bottom);
    // Each pass moves one end onto an edge; four edges bound the passes.
    for (int pass = 0; pass < 8; pass++) {
        if (!(code_a | code_b)) {
            *x1 = (int)ax;
            *y1 = (int)ay;
            *x2 = (int)bx;
            *y2 = (int)by;
            return 1;
        }
        // A common bit means that both ends lie beyond the same edge, so no part of the line can
        // be visible.
        if (code_a & code_b) {
            return 0;
        }
        const int code = code_a ? code_a : code_b;
        int64_t x, y;
        // The divisions cannot be by zero. The end being moved is beyond this edge and the other
        // end is not, or the test above would have returned, so the two differ in that coordinate.
        // For (0, -10) to (20, 10) with top 0, x is 0 + 20 * 10 / 20 = 10.
        if (code & 4) {
            y = top;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else if (code & 8) {
            y = bottom;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else if (code & 1) {
            x = left;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        } else {
            x = right;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        }
        // This tells which end was moved. If code came from the second end, code_a was 0 and code
        // is not, so the two cannot be equal by accident.
        if (code == code_a) {
            ax = x;
            ay = y;
            code_a = opengl_outcode(ax, ay, left, top, right, bottom);
        } else {
            bx = x;
            by = y;
            code_b = opengl_outcode(bx, by, left, top, right, bottom);
        }
    }
    return 0;
}

// The float form for projected vertices.
static int opengl_clip_line_float(float *x1, float *y1, float *x2, float *y2, float left, float top, float right,
                                  float bottom)
{
    // Liang-Barsky clipping: t0 and t1 bound the visible part of the line as fractions of its
    // length. Each edge raises t0 where the line enters (p below 0) or lowers t1 where it leaves.
    // From x -10 to 30 with left 0, p is -40 and q is -10, so t0 becomes 0.25 and the line starts
    // at x 0.
    float t0 = 0.0f, t1 = 1.0f;
    const float dx = *x2 - *x1, dy = *y2 - *y1;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {*x1 - left, right - *x1, *y1 - top, bottom - *y1};
    for (int i = 0; i < 4; i++) {
        // The line runs parallel to this edge, so it cannot cross it: it is rejected if outside
        // and otherwise unaffected. This also avoids the division by zero and lets a line of zero
        // length through when it lies inside.
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) {
                return 0;
            }
            continue;
        }
        const float r = q[i] / p[i];
        if (p[i] < 0.0f) {
            if (r > t1) {
                return 0;
            }
            if (r > t0) {
                t0 = r;
            }
        } else {
            if (r < t0) {
                return 0;
            }
            if (r < t1) {
                t1 = r;
            }
        }
    }
    // The start is copied because the first end is overwritten before the second is computed from
    // it.
    const float ox = *x1, oy = *y1;
    *x1 = ox + t0 * dx;
    *y1 = oy + t0 * dy;
    *x2 = ox + t1 * dx;
    *y2 = oy + t1 * dy;
    return 1;
}

// Draws a clipped, offset segment in screen pixels: one point, or a line
// whose horizontal or vertical far end reaches half a pixel further.
static void opengl_draw_segment(float x1, float y1, float x2, float y2, ubyte alpha1, ubyte alpha2)
{
    const color *clr = &gr_screen.current_color;
    // OpenGL draws nothing for a line of zero length, so this case needs a point. It is also how
    // gr_opengl_pixel gets its pixel.
    if (x1 == x2 && y1 == y2) {
        glBegin(GL_POINTS);
        glColor4ub(clr->red, clr->green, clr->blue, alpha1);
        glVertex3f(x1, y1, -0.99f);
        glEnd();
        return;
    }
    // OpenGL leaves out the final pixel of a line. Lengthening the end with the larger coordinate
    // by half a pixel brings it back, in whichever direction the line was given. Sloping lines are
    // passed as they are.
    if (y1 == y2) {
        if (x1 < x2) {
            x2 += 0.5f;
        } else {
            x1 += 0.5f;
        }
    } else if (x1 == x2) {
        if (y1 < y2) {
            y2 += 0.5f;
        } else {
            y1 += 0.5f;
        }
    }
    glBegin(GL_LINES);
    glColor4ub(clr->red, clr->green, clr->blue, alpha1);
    glVertex3f(x1, y1, -0.99f);
    glColor4ub(clr->red, clr->green, clr->blue, alpha2);
    glVertex3f(x2, y2, -0.99f);
    glEnd();
}

void gr_opengl_line(int x1, int y1, int x2, int y2, bool resize)
{
    opengl_clip_rect c;
    opengl_get_clip_rect(resize, &c);
    // Clips in the units of the chosen rectangle, before offset and scale. Returning here needs no
    // clean-up, because the screen-space matrices are entered later.
    if (!opengl_clip_line(&x1, &y1, &x2, &y2, c.left, c.top, c.right, c.bottom)) {
        return;
    }
    float fx1 = (float)(x1 + c.offset_x), fy1 = (float)(y1 + c.offset_y);
    float fx2 = (float)(x2 + c.offset_x), fy2 = (float)(y2 + c.offset_y);
    if (c.scale) {
        gr_resize_screen_posf(&fx1, &fy1);
        gr_resize_screen_posf(&fx2, &fy2);
    }
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_ALPHA, OGL_ZBUFF_NONE);
    opengl_begin_screen_space();
    const ubyte alpha = gr_screen.current_color.alpha;
    opengl_draw_segment(fx1, fy1, fx2, fy2, alpha, alpha);
    opengl_end_screen_space();
}

void gr_opengl_pixel(int x, int y, bool resize)
{
    // A line whose ends coincide: it shares the line's clipping and scaling and ends in the point
    // branch of opengl_draw_segment.
    gr_opengl_line(x, y, x, y, resize);
}

void gr_opengl_vertex_line(const vertex *a, const vertex *b)
{
    if (!a || !b) {
        return;
    }
    opengl_clip_rect c;
    opengl_screen_clip_rect(&c);
    // Projected positions are fractional, so they are clipped as floats. The integer clipper would
    // shift the ends to whole pixels and change the slope.
    float x1 = a->sx, y1 = a->sy, x2 = b->sx, y2 = b->sy;
    if (!opengl_clip_line_float(&x1, &y1, &x2, &y2, (float)c.left, (float)c.top, (float)c.right, (float)c.bottom)) {
        return;
    }
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_ALPHA, OGL_ZBUFF_NONE);
    opengl_begin_screen_space();
    const ubyte alpha = gr_screen.current_color.alpha;
    opengl_draw_segment(x1 + (float)c.offset_x, y1 + (float)c.offset_y, x2 + (float)c.offset_x,
                        y2 + (float)c.offset_y, alpha, alpha);
    opengl_end_screen_space();
}

void gr_opengl_gradient(int x1, int y1, int x2, int y2, bool resize)
{
    // Without an alpha colour there is nothing to fade, so the line is drawn in one strength.
    if (!gr_screen.current_color.is_alphacolor) {
        gr_opengl_line(x1, y1, x2, y2, resize);
        return;
    }
    if (resize || gr_screen.rendering_to_texture != -1) {
        gr_resize_screen_pos(&x1, &y1);
        gr_resize_screen_pos(&x2, &y2);
    }
    bool swapped = false;
    if (y2 < y1) {
        int t = x1;
        x1 = x2;
        x2 = t;
        t = y1;
        y1 = y2;
        y2 = t;
        // The ends are ordered from top to bottom, so the flag must remember which one the caller
        // gave first. Clipping keeps the order of the ends, so the flag still holds afterwards,
        // and the fade runs over the part that is left.
        swapped = true;
    }
    opengl_clip_rect c;
    opengl_screen_clip_rect(&c);
    if (!opengl_clip_line(&x1, &y1, &x2, &y2, c.left, c.top, c.right, c.bottom)) {
        return;
    }
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_ALPHA, OGL_ZBUFF_NONE);
    opengl_begin_screen_space();
    const ubyte full = gr_screen.current_color.alpha;
    // The caller's first point keeps the colour's alpha, the second fades out.
    opengl_draw_segment((float)(x1 + c.offset_x), (float)(y1 + c.offset_y), (float)(x2 + c.offset_x),
                        (float)(y2 + c.offset_y), swapped ? 0 : full, swapped ? full : 0);
    opengl_end_screen_space();
}

void gr_opengl_circle(int x, int y, int diameter, bool resize)
{
    const int r = diameter / 2;
    if (resize || gr_screen.rendering_to_texture != -1) {
        gr_resize_screen_pos(&x, &y);
    }
    opengl_clip_rect c;
    opengl_screen_clip_rect(&c);
    if (x + r < c.left || x - r > c.right || y + r < c.top || y - r > c.bottom) {
        return;
    }

    // A filled circle made of horizontal spans by Bresenham's method, with i shrinking from the
    // radius while j grows from 0. For diameter 4, i is 2 and e is -1: rows 0 and 1 away from the
    // centre reach 2 pixels to each side, and the rows 2 away reach 1. The spans pass false for
    // resize because the centre is in screen units already.
    int i = r, j = 0;
    int e = 3 - diameter;
    while (j < i) {
        gr_opengl_line(x - i, y - j, x + i, y - j, false);
        gr_opengl_line(x - i, y + j, x + i, y + j, false);
        if (e < 0) {
            e += 4 * j + 6;
        } else {
            // The rows at distance i are drawn when i is about to shrink, with the widest j for
            // that i. Drawing them in each step would blend narrower spans into the same row.
            gr_opengl_line(x - j, y - i, x + j, y - i, false);
            gr_opengl_line(x - j, y + i, x + j, y + i, false);
            e += 4 * (j - i) + 10;
            i--;
        }
        j++;
    }
    // When the two counters meet, the rows at that distance have not been drawn yet. Diameter 6
    // ends with i and j both 2, and without this step the rows 2 above and below the centre would
    // be missing.
    if (j == i) {
        gr_opengl_line(x - j, y - j, x + j, y - j, false);
        gr_opengl_line(x - j, y + j, x + j, y + j, false);
    }
}

// One arc point of a curve: the point and its neighbour towards the centre.
static void opengl_curve_point(int px, int py, int toward_x)
{
    // Takes base-resolution coordinates and leaves clipping and scaling to the line call, so
    // gr_opengl_curve must not scale its points itself.
    gr_opengl_line(px, py, px + toward_x, py, true);
}

void gr_opengl_curve(int x, int y, int radius, int direction)
{
    // A quick way out for a curve wholly left of or above the clip rectangle. One beyond the right
    // or bottom edge is still walked, and each of its points is clipped away by the line call.
    if (x + radius < gr_screen.clip_left_unscaled || y + radius < gr_screen.clip_top_unscaled) {
        return;
    }
    int cx, cy, sign_x, sign_y;
    // The point (x, y) is the top-left corner of a box with the radius as its side, and direction
    // picks the rounded corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right. The centre
    // lies on the opposite corner of the box, and the signs point from it towards the arc. Other
    // values draw nothing.
    switch (direction) {
    case 0:
        cx = x + radius;
        cy = y + radius;
        sign_x = -1;
        sign_y = -1;
        break;
    case 1:
        cx = x;
        cy = y + radius;
        sign_x = 1;
        sign_y = -1;
        break;
    case 2:
        cx = x + radius;
        cy = y;
        sign_x = -1;
        sign_y = 1;
        break;
    case 3:
        cx = x;
        cy = y;
        sign_x = 1;
        sign_y = 1;
        break;
    default:
        return;
    }

    // The same stepping as in the circle, with 2 * radius for the diameter. Each step plots a
    // point and its mirror image across the diagonal, so two eighths of the circle grow towards
    // each other and form the quarter.
    int i = radius, j = 0;
    int e = 3 - 2 * radius;
    while (j < i) {
        opengl_curve_point(cx + sign_x * i, cy + sign_y * j, -sign_x);
        opengl_curve_point(cx + sign_x * j, cy + sign_y * i, -sign_x);
        if (e < 0) {
            e += 4 * j + 6;
        } else {
            e += 4 * (j - i) + 10;
            i--;
        }
        j++;
    }
    if (j == i) {
        opengl_curve_point(cx + sign_x * j, cy + sign_y * j, -sign_x);
    }
}

// ---------------------------------------------------------------------------
// Flashes

void gr_opengl_flash_alpha(int r, int g, int b, int a)
{
    const ubyte cr = opengl_clamp_byte(r), cg = opengl_clamp_byte(g), cb = opengl_clamp_byte(b);
    const ubyte ca = opengl_clamp_byte(a);
    // A flash that is black after clamping draws nothing, whatever its alpha.
    if (!cr && !cg && !cb) {
        return;
    }
    // An alpha of 255, or more before clamping, chooses additive blending and brightens the
    // picture. Lower values blend the colour over it.
    opengl_set_state(OGL_TEXTURE_OFF, (ca == 255) ? OGL_BLEND_ALPHA_ADDITIVE : OGL_BLEND_ALPHA, OGL_ZBUFF_NONE);
    glColor4ub(cr, cg, cb, ca);
    // The quad's edges lie on pixel boundaries: the far edges are one past
    // the last column and row, so the whole clip rectangle is covered.
    const float left = (float)(gr_screen.offset_x + gr_screen.clip_left);
    const float right = (float)(gr_screen.offset_x + gr_screen.clip_right + 1);
    const float top = (float)(gr_screen.offset_y + gr_screen.clip_top);
    const float bottom = (float)(gr_screen.offset_y + gr_screen.clip_bottom + 1);
    glBegin(GL_QUADS);
    glVertex2f(left, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glVertex2f(left, top);
    glEnd();
}

void gr_opengl_flash(int r, int g, int b)
{
    // Passing 255 always selects the additive branch.
    gr_opengl_flash_alpha(r, g, b, 255);
}

// ---------------------------------------------------------------------------
// Depth buffer, fog, culling, fill mode

int gr_opengl_zbuffer_get()
{
    // Reports 0 while gr_zbuffering is off, even if a mode is stored. gr_opengl_zbuffer_set
    // changes the mode and the global flag but not gr_zbuffering.
    return gr_zbuffering ? gr_zbuffering_mode : 0;
}

int gr_opengl_zbuffer_set(int mode)
{
    // The old mode is returned so that a caller can put it back after a temporary change.
    const int previous = gr_zbuffering_mode;
    gr_zbuffering_mode = mode;
    if (mode) {
        gr_global_zbuffering = 1;
        glEnable(GL_DEPTH_TEST);
    } else {
        gr_global_zbuffering = 0;
        glDisable(GL_DEPTH_TEST);
    }
    return previous;
}

void gr_opengl_zbuffer_clear(bool on)
{
    if (on) {
        gr_zbuffering = 1;
        gr_zbuffering_mode = 3;
        gr_global_zbuffering = 1;
        // glClear obeys the depth mask, so the full depth mode has to be set first. With depth
        // writes off the buffer would keep its old contents.
        opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_NONE, OGL_ZBUFF_FULL);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        gr_zbuffering = 0;
        gr_zbuffering_mode = 0;
        gr_global_zbuffering = 0;
        glDisable(GL_DEPTH_TEST);
    }
}

void gr_opengl_fog_set(int mode, int r, int g, int b, float fog_near, float fog_far)
{
    if (mode == 0) {
        if (gr_screen.current_fog_mode) {
            glDisable(GL_FOG);
        }
        gr_screen.current_fog_mode = 0;
        return;
    }

    // Range and enable are sent when the mode changes, not on repeated calls. A new range for the
    // same mode takes effect after a call with mode 0.
    if (gr_screen.current_fog_mode != mode) {
        if (opengl_fog_method == OGL_FOG_COORDINATES && Cmdline_nohtl) {
            glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FOG_COORDINATE_EXT);
            // The screen path supplies squared distances as fog coordinates, so the range must be
            // squared too: 10 to 100 becomes 100 to 10000.
            fog_near *= fog_near;
            fog_far *= fog_far;
        }
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, fog_near);
        glFogf(GL_FOG_END, fog_far);
        gr_screen.current_fog_mode = mode;
    }

    const color *fc = &gr_screen.current_fog_color;
    // The colour is compared with the stored one to avoid a redundant driver call. It is checked
    // apart from the mode, so fog can change colour while it stays on.
    if (fc->red != r || fc->green != g || fc->blue != b) {
        gr_init_color(&gr_screen.current_fog_color, r, g, b);
        const GLfloat fog_color[4] = {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
        glFogfv(GL_FOG_COLOR, fog_color);
    }
}

void gr_opengl_set_cull(bool on)
{
    if (on) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    GL_cull_enabled = on ? 1 : 0;
}

void gr_opengl_set_fill_mode(int mode)
{
    // Mode 1 draws outlines; every other value fills. It applies to both faces, so culling does
    // not decide which style is seen.
    glPolygonMode(GL_FRONT_AND_BACK, (mode == 1) ? GL_LINE : GL_FILL);
}

void gr_opengl_cross_fade(int bitmap1, int bitmap2, int x1, int y1, int x2, int y2, float pct)
{
    // The weights add up to 1: a pct of 0.25 draws the first bitmap at 0.75 and the second at
    // 0.25. The second one stays the current bitmap afterwards.
    gr_opengl_set_bitmap(bitmap1, 1, 0, 1.0f - pct);
    gr_draw_bitmap(x1, y1, true);
    gr_opengl_set_bitmap(bitmap2, 1, 0, pct);
    gr_draw_bitmap(x2, y2, true);
}

// ---------------------------------------------------------------------------
// Polygons

void opengl_set_polygon_state(int flags, int is_scaler, int *texture_type, ubyte *r, ubyte *g, ubyte *b,
                              ubyte *alpha)
{
    const int textured = (flags & TMAP_FLAG_TEXTURED) != 0;
    int depth_mode;
    // Scalers and blended surfaces get the read mode, so that nearer solid objects hide them while
    // they do not block what is drawn behind them later.
    if (!gr_global_zbuffering) {
        depth_mode = OGL_ZBUFF_NONE;
    } else if (is_scaler || gr_screen.current_alphablend_mode == 1) {
        depth_mode = OGL_ZBUFF_READ;
    } else {
        depth_mode = OGL_ZBUFF_FULL;
    }

    if (textured) {
        *r = *g = *b = 255;
    } else {
        *r = gr_screen.current_color.red;
        *g = gr_screen.current_color.green;
        *b = gr_screen.current_color.blue;
    }
    *texture_type = TCACHE_TYPE_NORMAL;

    int blend_mode;
    // A blended bitmap with an alpha channel is faded through the vertex alpha. One without it is
    // added to the picture, where a fade means a darker colour: at alpha 0.5 a textured polygon
    // gets 127 for red, green and blue.
    if (gr_screen.current_alphablend_mode == 1) {
        if (bm_has_alpha_channel(gr_screen.current_bitmap)) {
            *texture_type = TCACHE_TYPE_TRANSPARENT;
            *alpha = (gr_screen.current_alpha >= 1.0f) ? 255 : opengl_clamp_byte((int)(gr_screen.current_alpha * 255.0f));
            blend_mode = OGL_BLEND_ALPHA;
        } else {
            *alpha = 255;
            if (gr_screen.current_alpha < 1.0f) {
                *r = (ubyte)((float)*r * gr_screen.current_alpha);
                *g = (ubyte)((float)*g * gr_screen.current_alpha);
                *b = (ubyte)((float)*b * gr_screen.current_alpha);
            }
            blend_mode = OGL_BLEND_ADDITIVE;
        }
    } else {
        *alpha = 255;
        blend_mode = OGL_BLEND_ALPHA;
    }

    // Has to follow the blend choice, because it overrides the texture type picked there.
    if (flags & TMAP_FLAG_INTERFACE) {
        *texture_type = TCACHE_TYPE_INTERFACE;
    }
    int texture_state = OGL_TEXTURE_OFF;
    if (textured) {
        texture_state = (flags & TMAP_FLAG_INTERFACE) ? OGL_TEXTURE_NEAREST_MIN : OGL_TEXTURE_LINEAR;
    }
    opengl_set_state(texture_state, blend_mode, depth_mode);
}

void opengl_start_specular_pass()
{
    // Prepares a second drawing of the same polygon that adds just the highlights. The test for
    // equal depth limits it to pixels the first pass left visible, so the caller must send the
    // same vertices again, with depths that match exactly.
    float u_scale, v_scale;
    gr_opengl_tcache_set(gr_specmap, TCACHE_TYPE_NORMAL, &u_scale, &v_scale, 0, 0, 0);
    opengl_set_material(0, 0, 1);
    opengl_set_modulate_tex_env();
    opengl_set_state(GL_current_texture_state, OGL_BLEND_ADDITIVE, GL_current_depth_mode);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
}

void opengl_end_specular_pass()
{
    opengl_set_material(1, 1, 1);
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_NONE, OGL_ZBUFF_NONE);
}

static GLenum opengl_polygon_mode(int flags)
{
    // The strip flag wins over the list flag if both are set, and with neither the vertices form a
    // fan.
    if (flags & TMAP_FLAG_TRISTRIP) {
        return GL_TRIANGLE_STRIP;
    }
    if (flags & TMAP_FLAG_TRILIST) {
        return GL_TRIANGLES;
    }
    return GL_TRIANGLE_FAN;
}

static void opengl_draw_polygon_hardware(int count, vertex **list, int flags)
{
    int texture_type;
    ubyte r, g, b, alpha;
    opengl_set_polygon_state(flags, 0, &texture_type, &r, &g, &b, &alpha);
    if (flags & TMAP_FLAG_TEXTURED) {
        float u_scale, v_scale;
        // Failing here is harmless to the state below, since culling has not been switched off
        // yet.
        if (!gr_opengl_tcache_set(gr_screen.current_bitmap, texture_type, &u_scale, &v_scale, 0, 0, 0)) {
            return;
        }
    }
    // The polygon is drawn without culling, so it shows from both sides, and the old setting is
    // put back afterwards.
    const int was_culling = GL_cull_enabled;
    if (was_culling) {
        gr_opengl_set_cull(false);
    }
    glColor4ub(r, g, b, alpha);
    glBegin(opengl_polygon_mode(flags));
    for (int i = 0; i < count; i++) {
        const vertex *v = list[i];
        glTexCoord2f(v->u, v->v);
        if (flags & (TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD)) {
            glColor3ub(v->r, v->g, v->b);
        }
        glVertex3f(v->x, v->y, v->z);
    }
    glEnd();
    if (was_culling) {
        gr_opengl_set_cull(true);
    }
}

// Colour of one screen-path vertex.
static void opengl_vertex_color(const vertex *v, int flags, ubyte r, ubyte g, ubyte b, ubyte alpha, int cloak_bitmap,
                                int specular_pass, ubyte *out)
{
    // Fills four bytes in a fixed order of precedence: the flag cases first, then the cloak, then
    // the specular colour. Later steps overwrite earlier ones, so their order matters.
    out[3] = (flags & TMAP_FLAG_ALPHA) ? v->a : alpha;
    if (flags & 0x80) {
        // Maps 0 to 255 onto entries 0 to 19 of a table with three bytes per entry: 128 gives 2432
        // / 255 = 9, which reads bytes 27 to 29.
        const int index = v->b * 19 / 255;
        out[0] = gr_palette[index * 3];
        out[1] = gr_palette[index * 3 + 1];
        out[2] = gr_palette[index * 3 + 2];
    } else if ((flags & TMAP_FLAG_RAMP) && (flags & TMAP_FLAG_GOURAUD)) {
        out[0] = out[1] = out[2] = v->b;
    } else if ((flags & TMAP_FLAG_RGB) && (flags & TMAP_FLAG_GOURAUD)) {
        out[0] = v->r;
        out[1] = v->g;
        out[2] = v->b;
    } else {
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
    if (cloak_bitmap) {
        const ubyte intensity = opengl_clamp_byte(gr_cloak.alpha);
        out[0] = out[1] = out[2] = intensity;
        out[3] = 255;
    }
    // Replaces the colour but keeps the alpha chosen above.
    if (specular_pass) {
        out[0] = v->spec_r;
        out[1] = v->spec_g;
        out[2] = v->spec_b;
    }
}

static void opengl_emit_screen_vertices(int count, vertex **list, int flags, int is_scaler, ubyte r, ubyte g,
                                        ubyte b, ubyte alpha, float u_scale, float v_scale, int cloak_bitmap,
                                        int specular_pass)
{
    const float offset_x = (float)gr_screen.offset_x;
    const float offset_y = (float)gr_screen.offset_y;
    const int fog_coords = gr_screen.current_fog_mode && opengl_fog_method == OGL_FOG_COORDINATES &&
                           opengl_extension_enabled(OGL_EXT_FOG_COORD);
    vec3d fog_origin = {0.0f, 0.0f, 0.0f};
    if (fog_coords && gr_fog_origin_source) {
        gr_fog_origin_source(&fog_origin);
    }
    (void)is_scaler;

    glBegin(opengl_polygon_mode(flags));
    // The vertices are sent from last to first, which reverses the winding OpenGL sees and with it
    // the side that culling treats as the front.
    for (int i = count - 1; i >= 0; i--) {
        const vertex *v = list[i];
        float depth;
        if (gr_global_zbuffering || (flags & 0x80)) {
            // Squeezes an open-ended z into the range from 0 up to but not including 1: 0 gives 0,
            // 32768 gives 0.5 and 98304 gives 0.75. Near distances therefore get more of the range
            // than far ones.
            depth = 1.0f - 1.0f / (v->z / 32768.0f + 1.0f);
        } else {
            depth = 0.99f;
        }
        float w = 1.0f;
        // A zero sw would be a divisor further down, so such a vertex keeps w at 1 and is textured
        // without perspective.
        if ((flags & TMAP_FLAG_CORRECT) && v->sw != 0.0f) {
            w = v->sw;
        }

        ubyte rgba[4];
        opengl_vertex_color(v, flags, r, g, b, alpha, cloak_bitmap, specular_pass, rgba);
        glColor4ub(rgba[0], rgba[1], rgba[2], rgba[3]);

        if (flags & TMAP_FLAG_TEXTURED) {
            // Every unit receives the base texture's scaled coordinates, so the cloak and glow
            // layers lie exactly over it.
            const float tu = v->u * u_scale, tv = v->v * v_scale;
            ogl_MultiTexCoord2fARB(GL_TEXTURE0_ARB, tu, tv);
            ogl_MultiTexCoord2fARB(GL_TEXTURE1_ARB, tu, tv);
            if (GL_supported_texture_units > 2) {
                ogl_MultiTexCoord2fARB(GL_TEXTURE2_ARB, tu, tv);
            }
        }
        if (fog_coords) {
            const vec3d point = {fog_origin.x + v->world.x, fog_origin.y + v->world.y, fog_origin.z + v->world.z};
            // A squared distance, which matches the squared range that gr_opengl_fog_set stores
            // for this fog method.
            const float dist = vec3d_dist_squared(&r3d_eye_position, &point);
            ogl_FogCoordfEXT(dist);
        }
        // The position is divided by w and 1/w is passed as the fourth component, so OpenGL's own
        // division restores the screen position. With w 0.5, x 200 is sent as 400 with a fourth
        // component of 2 and lands on 200 again. What changes is the interpolation of the texture,
        // which becomes correct in perspective.
        glVertex4f((v->sx + offset_x) / w, (v->sy + offset_y) / w, -depth / w, 1.0f / w);
    }
    glEnd();
}

// The screen path: vertices already projected to the screen.
static void opengl_draw_polygon_screen(int count, vertex **list, int flags, int is_scaler)
{
    // From here on each return must call opengl_end_screen_space, as the two failure branches
    // below do.
    opengl_begin_screen_space();

    int texture_type;
    ubyte r, g, b, alpha;
    opengl_set_polygon_state(flags, is_scaler, &texture_type, &r, &g, &b, &alpha);

    float u_scale = 1.0f, v_scale = 1.0f;
    int units_used = 1;
    int specular_pass = 0;
    if (flags & TMAP_FLAG_TEXTURED) {
        if (!gr_opengl_tcache_set(gr_screen.current_bitmap, texture_type, &u_scale, &v_scale, 0, 0, 0)) {
            opengl_end_screen_space();
            return;
        }
        const int cloak_texture = gr_cloak.texture;
        if (cloak_texture >= 1) {
            // A cloaked polygon gets neither glow nor highlights. These are shared variables, so
            // they stay at -1 after this polygon until they are set again.
            gr_glowmap = -1;
            gr_specmap = -1;
            float cu, cv;
            if (!gr_opengl_tcache_set(cloak_texture, TCACHE_TYPE_NORMAL, &cu, &cv, 0, 0, 1)) {
                opengl_end_screen_space();
                return;
            }
            opengl_set_additive_tex_env();
            units_used = 2;
        }
        // Reached with a map only when no cloak is active, so the glow takes unit 1. If it cannot
        // be loaded the polygon is drawn without it, while a missing cloak texture cancels the
        // drawing.
        if (gr_glowmap > -1 && Cmdline_glow) {
            float gu, gv;
            if (gr_opengl_tcache_set(gr_glowmap, TCACHE_TYPE_NORMAL, &gu, &gv, 0, 0, units_used)) {
                opengl_set_additive_tex_env();
                units_used++;
            }
        }
        // If a separate pass will add the highlights, the material leaves them out here; otherwise
        // they would be counted twice.
        specular_pass = GL_lighting_flag && gr_specmap > -1 && Cmdline_spec;
        opengl_set_material(1, 1, !specular_pass);
    }

    // One fog colour for the polygon, the average over its vertices: reds of 30, 60 and 90 give
    // 60. The loop stops at the first vertex without fog, and the fog state is then left as it
    // was.
    if ((flags & 0x800) && gr_screen_fog_source) {
        int sum_r = 0, sum_g = 0, sum_b = 0;
        bool fogged = true;
        for (int i = 0; i < count && fogged; i++) {
            int nr = 0, ng = 0, nb = 0;
            fogged = gr_screen_fog_source((int)(list[i]->sx + (float)gr_screen.offset_x),
                                          (int)(list[i]->sy + (float)gr_screen.offset_y), &nr, &ng, &nb);
            sum_r += nr;
            sum_g += ng;
            sum_b += nb;
        }
        if (fogged && count > 0) {
            gr_opengl_fog_set(1, sum_r / count, sum_g / count, sum_b / count, -1.0f, -1.0f);
        }
    }

    // The check for a negative map_bitmap keeps an unset value from matching an unset current
    // bitmap.
    const int cloak_bitmap = (gr_cloak.map_bitmap >= 0 && gr_screen.current_bitmap == gr_cloak.map_bitmap);
    if (cloak_bitmap) {
        // Blend ONE, ONE through the cache, so that it stays truthful.
        opengl_set_state(GL_current_texture_state, OGL_BLEND_ADDITIVE, GL_current_depth_mode);
    }

    opengl_emit_screen_vertices(count, list, flags, is_scaler, r, g, b, alpha, u_scale, v_scale, cloak_bitmap, 0);

    if (specular_pass) {
        opengl_start_specular_pass();
        // Sends the same list with the same flags, as the equal-depth test requires, but passes 0
        // for the cloak and 1 for the specular colours.
        opengl_emit_screen_vertices(count, list, flags, is_scaler, r, g, b, alpha, u_scale, v_scale, 0, 1);
        opengl_end_specular_pass();
    }

    // The extra layers belong to this polygon only.
    for (int unit = units_used - 1; unit >= 1; unit--) {
        opengl_switch_texture_unit(unit, 0);
    }

    opengl_end_screen_space();
}

void gr_opengl_draw_polygon(int count, vertex **list, int flags)
{
    if (count < 1 || !list) {
        return;
    }
    // The two paths expect different vertex fields: the hardware path reads x, y and z and relies
    // on the current matrices, while the screen path reads sx, sy and sw and needs projected
    // vertices.
    if (!Cmdline_nohtl && (flags & TMAP_HTL_3D_UNLIT)) {
        opengl_draw_polygon_hardware(count, list, flags);
    } else {
        opengl_draw_polygon_screen(count, list, flags, 0);
    }
}

void gr_opengl_scaler(const vertex *a, const vertex *b)
{
    if (!a || !b) {
        return;
    }
    float x0 = a->sx, y0 = a->sy, x1 = b->sx, y1 = b->sy;
    // The first vertex must be the top-left corner and the second the bottom-right one. Rejecting
    // empty and reversed rectangles also keeps the divisors below above zero.
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const float clip_left = (float)gr_screen.clip_left, clip_right = (float)gr_screen.clip_right;
    const float clip_top = (float)gr_screen.clip_top, clip_bottom = (float)gr_screen.clip_bottom;
    if (x1 < clip_left || x0 > clip_right || y1 < clip_top || y0 > clip_bottom) {
        return;
    }

    float u0 = a->u, v0 = a->v, u1 = b->u, v1 = b->v;
    // Texture change per pixel, taken from the uncut rectangle before any edge moves. For x from
    // -10 to 90, u from 0 to 1 and a clip edge at 0, du is 0.01 and u0 becomes 0.1, so the picture
    // is cut and not squeezed.
    const float du = (u1 - u0) / (x1 - x0);
    const float dv = (v1 - v0) / (y1 - y0);
    if (x0 < clip_left) {
        u0 += (clip_left - x0) * du;
        x0 = clip_left;
    }
    if (y0 < clip_top) {
        v0 += (clip_top - y0) * dv;
        y0 = clip_top;
    }
    if (x1 > clip_right) {
        u1 -= (x1 - clip_right) * du;
        x1 = clip_right;
    }
    if (y1 > clip_bottom) {
        v1 -= (y1 - clip_bottom) * dv;
        y1 = clip_bottom;
    }

    vertex corners[4];
    for (int i = 0; i < 4; i++) {
        // All four corners inherit depth, sw and colour from the first vertex, so the quad is flat
        // and parallel to the screen. The second vertex contributes just its position and texture
        // coordinates.
        corners[i] = *a;
        corners[i].flags = PF_PROJECTED;
    }
    corners[0].sx = x0;
    corners[0].sy = y0;
    corners[0].u = u0;
    corners[0].v = v0;
    corners[1].sx = x1;
    corners[1].sy = y0;
    corners[1].u = u1;
    corners[1].v = v0;
    corners[2].sx = x1;
    corners[2].sy = y1;
    corners[2].u = u1;
    corners[2].v = v1;
    corners[3].sx = x0;
    corners[3].sy = y1;
    corners[3].u = u0;
    corners[3].v = v1;
    vertex *list[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    // Goes straight to the screen path, since the corners are projected already. The final 1 marks
    // a scaler, which gets read-only depth even when it is not blended.
    opengl_draw_polygon_screen(4, list, TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT, 1);
}
