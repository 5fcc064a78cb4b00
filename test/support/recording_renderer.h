// A renderer for headless tests: the same slot table as the real ones,
// each slot logging its name and arguments and returning what the empty
// renderer returns (image headers and locks go to the empty renderer's own
// operations). Drawing code can then be checked by the slots it reaches.
#ifndef TEST_SUPPORT_RECORDING_RENDERER_H
#define TEST_SUPPORT_RECORDING_RENDERER_H

#include "graphics/2d.h"
#include "render/3d.h"

#include <string>
#include <vector>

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
    // "name(a, b, ...)" with the text in quotes first when there is one.
    std::string describe() const;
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

}  // namespace recording_renderer

#endif
