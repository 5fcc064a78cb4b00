// A renderer for headless tests: the same slot table as the real ones,
// each slot logging its name and arguments and returning what the empty
// renderer returns (image headers and locks go to the empty renderer's own
// operations). Drawing code can then be checked by the slots it reaches.
#ifndef TEST_SUPPORT_RECORDING_RENDERER_H
#define TEST_SUPPORT_RECORDING_RENDERER_H

#include "graphics/2d.h"
#include "render/3d.h"

#include <cstddef>
#include <string>
#include <vector>

struct font;

struct recorded_call {
    int slot;          // 0..94
    std::string name;  // slot name, "slot_N" for the nameless slots
    // Scalar arguments in order: integers, floats and booleans (0/1) as
    // numbers; a vec3d adds 3 values, a matrix 9 (right, up, forward rows),
    // angles 3 (p, b, h), a vertex 8 (x, y, z, sx, sy, sw, u, v), a light 2
    // (kind, slot), a mesh_list 1 (n_verts). A null pointer adds nothing.
    std::vector<double> args;
    std::string text;  // the text argument of gf_string and gf_screenshot
    // Whole copies of the vertices handed to gf_vertex_line,
    // gf_stretch_bitmap and gf_textured_polygon, in order.
    std::vector<vertex> verts;
    // The screen's current colour when the call was made (what a text or an
    // alpha bitmap is drawn in).
    color colour;
    // The current font when the call was made, null without one.
    const font *typeface = nullptr;
    // The clip when the call was made: its offset and size in base
    // coordinates.
    int clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
    // "name(a, b, ...)" with the text in quotes first when there is one.
    std::string describe() const;
};

// A text drawn through gf_string, with what decided its look then.
struct drawn_text {
    std::string text;
    int x, y;  // as passed; x 0x8000 centres the line in the clip
    bool resize;
    int r, g, b, alpha;  // the current colour
    const font *typeface;  // the current font, null without one
    // Where its first glyph starts: x, or for a centred line the x that
    // centres it in the clip then.
    int left;
    int clip_x, clip_y, clip_w, clip_h;  // as in recorded_call
    size_t call;  // its place in calls()
};

// An image drawn through gf_alpha_bitmap or gf_alpha_bitmap_section.
struct drawn_bitmap {
    int bitmap;  // named by the last gf_set_bitmap before it, -1 when none
    int x, y;
    bool section;              // drawn through gf_alpha_bitmap_section
    int sx, sy, w, h;          // the section; 0 for a whole image
    int r, g, b, alpha;        // the current colour
    size_t call;               // its place in calls()
};

namespace recording_renderer {

// Fills every slot of gr_screen that the real renderers fill (all but 25,
// 28, 29, 67 and 68) with a recording operation, and clears the log.
void install();
// Empties the log.
void clear();
// The calls since the last install or clear, in order.
const std::vector<recorded_call> &calls();
// The slot names of the calls, in order.
std::vector<std::string> names();
// How many calls reached the named slot.
int count(const std::string &name);
// The last call of the named slot, or null.
const recorded_call *last(const std::string &name);
// The texts drawn since the last install or clear, in order. The list
// stays valid until then.
const std::vector<drawn_text> &texts();
// The texts drawn from the call numbered first on (see calls().size()).
std::vector<drawn_text> texts_since(size_t first);
// The first text drawn that reads text exactly, or null.
const drawn_text *find_text(const std::string &text);
// The images drawn since the last install or clear, in order; the bitmap
// set before the clear counts as none.
std::vector<drawn_bitmap> bitmaps();

}  // namespace recording_renderer

#endif
