/*
 * Runs the renderer for a test, draws through it and hands pictures back as colour lists with the
 * top row first. The window functions share the global gr_screen: start_window fills it, the
 * drawing and reading calls go through its gf_ slots, and stop_window empties it again, so they
 * belong between those two. begin_scene also sets the r3d view that red_near projects with, so
 * red_near has to run while that view still stands. The helpers that only take pixels, and the TGA
 * and PPM functions, need no window.
 */
#include "gl_test_util.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "graphics/gropengl.h"
#include "render/3d.h"
#include "support/test_util.h"

#include <SDL.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

namespace gltest {

void start_window(int w, int h, int res, int depth)
{
    Cmdline_window = 1;
    Cmdline_nograb = 1;
    // A fresh record drops whatever an earlier window left, so the fields below must be set after
    // it.
    gr_screen = screen_info();
    gr_init_screen(res, GR_OPENGL, w, h);
    gr_screen.bits_per_pixel = depth;
    gr_screen.bytes_per_pixel = depth / 8;
    gr_screen.rendering_to_texture = -1;
    gr_init_color(&gr_screen.current_color, 0, 0, 0);
    gr_opengl_init();
    gr_screen.gf_set_clear_color(0, 0, 0);
}

void stop_window()
{
    gr_opengl_cleanup();
    // As the game's screen close: the fonts' glyph pages were this window's
    // textures, and a font kept would be found by name on the next window
    // with pages that are gone.
    font_close();
    gr_opengl_shutdown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gr_screen = screen_info();
    Cmdline_window = 0;
    Cmdline_nograb = 0;
}

std::vector<rgb> read_back_buffer()
{
    const int w = gr_screen.max_w, h = gr_screen.max_h;
    // Sized for 4 bytes a pixel whatever depth start_window was given; the fourth byte is skipped
    // when copying.
    std::vector<unsigned char> raw((size_t)w * (size_t)h * 4);
    gr_screen.gf_read_region(0, w, h, raw.data());
    // The region comes bottom row first.
    std::vector<rgb> out((size_t)w * (size_t)h);
    for (int y = 0; y < h; y++) {
        const unsigned char *row = raw.data() + (size_t)(h - 1 - y) * (size_t)w * 4;
        for (int x = 0; x < w; x++) {
            out[(size_t)y * (size_t)w + (size_t)x] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
        }
    }
    return out;
}

std::vector<rgb> draw_on_black(const std::function<void()> &draw)
{
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_reset_clip();
    gr_screen.gf_clear();
    draw();
    return read_back_buffer();
}

rgb pixel_at(const std::vector<rgb> &pixels, int w, int x, int y)
{
    // x and y must lie inside the picture; count_in cuts its box first for this reason.
    return pixels[(size_t)y * (size_t)w + (size_t)x];
}

int brightness(const rgb &p)
{
    return p.r + p.g + p.b;
}

int count_in(const std::vector<rgb> &pixels, int w, int x, int y, int bw, int bh,
             const std::function<bool(const rgb &)> &test)
{
    if (w <= 0) {
        return 0;
    }
    // The height follows from the pixel count: 307200 pixels at width 640 make 480 rows.
    const int h = (int)(pixels.size() / (size_t)w);
    int n = 0;
    // A box at x -5 with bw 10 covers columns 0 to 4; one wholly outside runs no loop and gives 0.
    for (int yy = std::max(0, y); yy < std::min(h, y + bh); yy++) {
        for (int xx = std::max(0, x); xx < std::min(w, x + bw); xx++) {
            n += test(pixel_at(pixels, w, xx, yy)) ? 1 : 0;
        }
    }
    return n;
}

int lit_in(const std::vector<rgb> &pixels, int w, int x, int y, int bw, int bh, int threshold)
{
    // The threshold is held against the sum of the three channels, so it ranges up to 765, and a
    // pixel exactly on it does not count.
    return count_in(pixels, w, x, y, bw, bh, [threshold](const rgb &p) { return brightness(p) > threshold; });
}

// Each early return leaves ok false, though the size fields may be filled by then, so ok is what
// tells a usable image.
tga_image read_tga(const std::string &path)
{
    tga_image img;
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp) {
        return img;
    }
    unsigned char header[18];
    if (fread(header, 1, 18, fp) != 18) {
        fclose(fp);
        return img;
    }
    // Sizes are little-endian: bytes 0x80, 0x02 give 640.
    img.width = header[12] | (header[13] << 8);
    img.height = header[14] | (header[15] << 8);
    img.bpp = header[16];
    img.descriptor = header[17];
    if (header[2] != 2 || img.bpp != 24 || img.width < 1 || img.height < 1) {
        fclose(fp);
        return img;
    }
    std::vector<unsigned char> raw((size_t)img.width * (size_t)img.height * 3);
    const size_t got = fread(raw.data(), 1, raw.size(), fp);
    fclose(fp);
    if (got != raw.size()) {
        return img;
    }
    img.pixels.resize((size_t)img.width * (size_t)img.height);
    // Bit 0x20 of the descriptor marks rows stored from the top; without it the first stored row
    // is the bottom one.
    const bool bottom_up = (img.descriptor & 0x20) == 0;
    for (int y = 0; y < img.height; y++) {
        const int src_row = bottom_up ? img.height - 1 - y : y;
        const unsigned char *row = raw.data() + (size_t)src_row * (size_t)img.width * 3;
        for (int x = 0; x < img.width; x++) {
            // TGA stores blue, green, red, hence the reversed indexes.
            img.pixels[(size_t)y * (size_t)img.width + (size_t)x] = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
        }
    }
    img.ok = true;
    return img;
}

bool near(const rgb &a, const rgb &b, int tolerance)
{
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance;
}

// The same eye and orientation go to the r3d pipeline and to the renderer, so points projected on
// the CPU land where the renderer draws them.
void begin_scene(const vec3d &eye, const matrix &orient, float zoom, float z_far)
{
    r3d_eye_position = eye;
    r3d_eye_matrix = orient;
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    gr_screen.gf_zbuffer_clear(true);
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&eye, &orient, zoom);
    gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, z_far);
    gr_screen.gf_set_view(&eye, &orient);
}

void end_scene_view()
{
    // Undone in reverse: begin_scene sets the projection first, then the view.
    gr_screen.gf_end_view();
    gr_screen.gf_end_projection();
}

void write_ppm(const tga_image &shot, const std::string &path)
{
    std::string ppm = "P6 " + std::to_string(shot.width) + " " + std::to_string(shot.height) + " 255\n";
    for (const rgb &p : shot.pixels) {
        ppm += (char)p.r;
        ppm += (char)p.g;
        ppm += (char)p.b;
    }
    testutil::write_file(path, ppm);
}

int red_near(const std::vector<rgb> &pixels, int w, int h, const vec3d &point, int reach)
{
    vertex v = {};
    r3d_rotate_vertex(&v, &point);
    r3d_project_vertex(&v);
    // -1 keeps a point that cannot be projected apart from 0, which means no red was found.
    if (v.flags & PF_OVERFLOW) {
        return -1;
    }
    int best = 0;
    for (int dy = -reach; dy <= reach; dy++) {
        // The cast drops the fraction, so sx 100.7 searches column 100 only; reach widens the
        // search in y alone.
        const int x = (int)v.sx;
        const int y = (int)v.sy + dy;
        if (x < 0 || x >= w || y < 0 || y >= h) {
            continue;
        }
        const rgb &p = pixels[(size_t)y * (size_t)w + (size_t)x];
        // Ties pass, so a grey of 200, 200, 200 counts as 200, while 200, 210, 0 is left out.
        if (p.r >= p.g && p.r >= p.b) {
            best = std::max(best, p.r);
        }
    }
    return best;
}

}  // namespace gltest
