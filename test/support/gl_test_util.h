// Helpers for tests that open the real OpenGL renderer under a virtual
// display: start it in a window of a chosen size, read pixels back through
// the renderer's own slots, and read the TGA files it writes.
#ifndef TEST_SUPPORT_GL_TEST_UTIL_H
#define TEST_SUPPORT_GL_TEST_UTIL_H

#include "math/vecmat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gltest {

// Starts the OpenGL renderer in a w x h window (as "-window" with
// "-nograb"), with base resolution res (0: 640 x 480, 1: 1024 x 768) and
// the given depth. The screen record is filled as gr_init fills it.
void start_window(int w, int h, int res = 0, int depth = 32);
// Shuts the renderer and SDL's video down, closes the fonts (as gr_close
// does) and clears the screen record and the window options start_window
// set.
void stop_window();

struct rgb {
    int r, g, b;
};

// The back buffer as top-down red-green-blue pixels, read through the
// region slot (needs a 32-bit screen).
std::vector<rgb> read_back_buffer();
// Clears the back buffer to black with the clip reset, runs draw and reads
// the back buffer before any flip.
std::vector<rgb> draw_on_black(const std::function<void()> &draw);

// The pixel at (x, y) of a top-down picture w pixels wide.
rgb pixel_at(const std::vector<rgb> &pixels, int w, int x, int y);
// Red, green and blue added up.
int brightness(const rgb &p);
// How many pixels of the box at (x, y), bw x bh, pass test; the box is cut
// to the top-down picture w pixels wide.
int count_in(const std::vector<rgb> &pixels, int w, int x, int y, int bw, int bh,
             const std::function<bool(const rgb &)> &test);
// How many pixels of the box are brighter than threshold.
int lit_in(const std::vector<rgb> &pixels, int w, int x, int y, int bw, int bh, int threshold);

// A TGA image as written by the renderer.
struct tga_image {
    int width = 0, height = 0, bpp = 0, descriptor = 0;
    std::vector<rgb> pixels;  // top-down once read
    bool ok = false;
    rgb at(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};
// Reads an uncompressed 24-bit TGA written bottom-up.
tga_image read_tga(const std::string &path);
// Writes a picture as a binary PPM (for a look by eye), making its folder.
void write_ppm(const tga_image &shot, const std::string &path);

// Starts a 3-D frame on a black, depth-cleared screen seen from eye with the
// given orientation and zoom: the 3-D pipeline's eye and view, and the
// renderer's projection (near 1, far z_far) and view. end_scene_view undoes
// the projection and view; the frame itself ends with r3d_end_frame.
void begin_scene(const vec3d &eye, const matrix &orient, float zoom, float z_far = 5000.0f);
void end_scene_view();

// The brightest red channel within reach pixels above and below the
// projection of a world point in a w x h picture, among pixels where red
// leads; -1 when the point does not project.
int red_near(const std::vector<rgb> &pixels, int w, int h, const vec3d &point, int reach);

// True when the two colours differ by at most tolerance in every component.
bool near(const rgb &a, const rgb &b, int tolerance = 2);

}  // namespace gltest

#endif
