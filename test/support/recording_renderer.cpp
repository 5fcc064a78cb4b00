/*
 * Fills the function slots of gr_screen with functions that log their arguments instead of
 * drawing, so that a test can read back what the game tried to draw. Each rec_ function packs its
 * arguments into an arg_list and hands them to record(), which adds the screen state of that
 * moment and appends to Calls; strings also go to Texts with the index of their call. The queries
 * at the end read these two shared lists, and bitmaps() replays the log to pair draws with the
 * bitmap set before them. install() comes first, and clear() starts a new log.
 */
#include "support/recording_renderer.h"

#include "graphics/2d.h"
#include "graphics/2d_internal.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "lighting/lighting.h"

#include <cmath>
#include <cstdio>

namespace {

// In the order the calls were made. Positions in this list serve as time marks: drawn_text and
// drawn_bitmap store them, and texts_since() compares against them.
std::vector<recorded_call> Calls;
std::vector<drawn_text> Texts;

// Collects the arguments of one call.
struct arg_list {
    // Numbers of all kinds share one list of doubles. Ints and floats fit in a double exactly, and
    // a bool becomes 0 or 1.
    std::vector<double> values;
    std::string text;
    std::vector<vertex> verts;

    // Returns the list itself so that calls can be chained; the order of the chain is the order of
    // args in the recorded call.
    arg_list &n(double v)
    {
        values.push_back(v);
        return *this;
    }
    // A null pointer adds nothing, not three zeros, so the arguments after it move up. The same
    // holds for mat, ang, vert and lite.
    arg_list &vec(const vec3d *v)
    {
        if (v) {
            n(v->x).n(v->y).n(v->z);
        }
        return *this;
    }
    arg_list &mat(const matrix *m)
    {
        if (m) {
            vec(&m->rvec).vec(&m->uvec).vec(&m->fvec);
        }
        return *this;
    }
    arg_list &ang(const angles *a)
    {
        if (a) {
            n(a->p).n(a->b).n(a->h);
        }
        return *this;
    }
    // Keeps a copy of the whole vertex, which stays readable after the caller's own is gone, and
    // also adds eight of its numbers to the values, so that describe() shows them.
    arg_list &vert(const vertex *v)
    {
        if (v) {
            verts.push_back(*v);
            n(v->x).n(v->y).n(v->z).n(v->sx).n(v->sy).n(v->sw).n(v->u).n(v->v);
        }
        return *this;
    }
    arg_list &lite(const light *l)
    {
        if (l) {
            n(l->kind).n(l->slot);
        }
        return *this;
    }
    // Text is held apart from the numbers, so where str() stands in a chain makes no difference.
    // Null is recorded as an empty string.
    arg_list &str(const char *s)
    {
        text = s ? s : "";
        return *this;
    }
};

// The slot number is both the index into gr_slot_names and the key that describe() and bitmaps()
// test, so it must agree with the slot the function is installed in. A slot with an empty name is
// logged by number, for example "slot_44".
void record(int slot, const arg_list &args = arg_list())
{
    recorded_call call;
    call.slot = slot;
    call.name = gr_slot_names[slot][0] ? gr_slot_names[slot] : "slot_" + std::to_string(slot);
    call.args = args.values;
    call.text = args.text;
    call.verts = args.verts;
    // Colour, font and clip are set outside the argument lists, so they are copied now; by the
    // time a test looks at the call, gr_screen may hold other values.
    call.colour = gr_screen.current_color;
    call.typeface = Current_font;
    call.clip_x = gr_screen.offset_x_unscaled;
    call.clip_y = gr_screen.offset_y_unscaled;
    call.clip_w = gr_screen.clip_width_unscaled;
    call.clip_h = gr_screen.clip_height_unscaled;
    Calls.push_back(call);
}

// Clears the recording flag, since no list is built here: the draws that follow are logged one by
// one as usual, and the matching end returns -1 in place of a list number.
void rec_start_display_list()
{
    record(0);
    gr_screen.recording_display_list = false;
}
int rec_end_display_list()
{
    record(1);
    return -1;
}
void rec_call_display_list(int id)
{
    record(2, arg_list().n(id));
}
void rec_flip()
{
    record(3);
}
void rec_none_4()
{
    record(4);
}
void rec_set_palette(const ubyte *, int restrict_upper)
{
    record(5, arg_list().n(restrict_upper));
}
void rec_none_6()
{
    record(6);
}
void rec_none_7()
{
    record(7);
}
void rec_flash(int r, int g, int b)
{
    record(8, arg_list().n(r).n(g).n(b));
}
void rec_flash_alpha(int r, int g, int b, int a)
{
    record(9, arg_list().n(r).n(g).n(b).n(a));
}
void rec_set_clip(int x, int y, int w, int h, bool resize)
{
    record(10, arg_list().n(x).n(y).n(w).n(h).n(resize));
}
void rec_reset_clip()
{
    record(11);
}
void rec_set_bitmap(int handle, int alphablend, int bitblt, float alpha)
{
    // The handle has to stay the first argument: bitmaps() takes it from args[0] as the bitmap of
    // the draws that follow.
    record(12, arg_list().n(handle).n(alphablend).n(bitblt).n(alpha));
}
void rec_clear()
{
    record(13);
}
void rec_bitmap_section(int x, int y, int w, int h, int sx, int sy, bool resize)
{
    record(14, arg_list().n(x).n(y).n(w).n(h).n(sx).n(sy).n(resize));
}
void rec_alpha_bitmap(int x, int y, bool resize, bool mirror)
{
    record(15, arg_list().n(x).n(y).n(resize).n(mirror));
}
void rec_alpha_bitmap_section(int x, int y, int w, int h, int sx, int sy, bool resize, bool mirror)
{
    // bitmaps() picks these out by position: x and y at 0 and 1, w and h at 2 and 3, sx and sy at
    // 4 and 5. Changing the order here means changing it there.
    record(16, arg_list().n(x).n(y).n(w).n(h).n(sx).n(sy).n(resize).n(mirror));
}
void rec_string(int x, int y, const char *text, bool resize)
{
    record(17, arg_list().str(text).n(x).n(y).n(resize));
    // This reference into Calls is good only until the next append, so nothing may be recorded
    // before the text entry is complete.
    const recorded_call &call = Calls.back();
    const color &c = call.colour;
    // Centred as the string slots centre a line: in the clip, with the
    // font current now.
    const int left = (x == 0x8000 && text) ? gr_line_center_x(text) : x;
    // Both x as passed and the resolved left edge are kept. For x = 0x8000 the entry still shows
    // 0x8000 in x, while left holds the centred position; for any other x the two are equal. The
    // last value is the index of the call just recorded, which texts_since() filters on.
    Texts.push_back({call.text, x, y, resize, c.red, c.green, c.blue, c.alpha, call.typeface, left, call.clip_x,
                     call.clip_y, call.clip_w, call.clip_h, Calls.size() - 1});
}
void rec_gradient_line(int x1, int y1, int x2, int y2, bool resize)
{
    record(18, arg_list().n(x1).n(y1).n(x2).n(y2).n(resize));
}
void rec_circle(int x, int y, int diameter, bool resize)
{
    record(19, arg_list().n(x).n(y).n(diameter).n(resize));
}
void rec_curve(int x, int y, int radius, int corner)
{
    record(20, arg_list().n(x).n(y).n(radius).n(corner));
}
void rec_line(int x1, int y1, int x2, int y2, bool resize)
{
    record(21, arg_list().n(x1).n(y1).n(x2).n(y2).n(resize));
}
void rec_vertex_line(const vertex *a, const vertex *b)
{
    record(22, arg_list().vert(a).vert(b));
}
void rec_pixel(int x, int y, bool resize)
{
    record(23, arg_list().n(x).n(y).n(resize));
}
void rec_stretch_bitmap(const vertex *a, const vertex *b)
{
    record(24, arg_list().vert(a).vert(b));
}
void rec_textured_polygon(int count, vertex **list, int flags)
{
    arg_list args;
    // Count and flags come first, then eight numbers for each vertex: a triangle with no null
    // entries gives 2 + 3 * 8 = 26 arguments. With a null list only the first two are recorded.
    args.n(count).n(flags);
    for (int i = 0; list && i < count; i++) {
        args.vert(list[i]);
    }
    record(26, args);
}
void rec_screenshot(const char *name)
{
    record(27, arg_list().str(name));
}
int rec_zbuffer_get()
{
    record(30);
    return 0;
}
int rec_zbuffer_set(int mode)
{
    record(31, arg_list().n(mode));
    return 0;
}
void rec_zbuffer_clear(bool on)
{
    record(32, arg_list().n(on));
}
// Nothing is saved; the fixed id 1 goes back to the caller and turns up in the restore and free
// calls if the caller passes it on.
int rec_save_screen()
{
    record(33);
    return 1;
}
void rec_restore_screen(int id)
{
    record(34, arg_list().n(id));
}
void rec_free_screen(int id)
{
    record(35, arg_list().n(id));
}
void rec_frame_dump_start(int first, int per_write)
{
    record(36, arg_list().n(first).n(per_write));
}
void rec_frame_dump()
{
    record(37);
}
void rec_frame_dump_stop()
{
    record(38);
}
void rec_set_gamma(float gamma)
{
    record(39, arg_list().n(gamma));
}
int rec_lock()
{
    record(40);
    return 1;
}
void rec_unlock()
{
    record(41);
}
// The caller's buffer is neither written nor logged, so its contents after the call are what they
// were before.
void rec_read_region(int front, int w, int h, ubyte *)
{
    record(42, arg_list().n(front).n(w).n(h));
}
void rec_set_fog(int mode, int r, int g, int b, float fog_near, float fog_far)
{
    record(43, arg_list().n(mode).n(r).n(g).n(b).n(fog_near).n(fog_far));
}
void rec_none_44()
{
    record(44);
}
void rec_set_cull(bool on)
{
    record(45, arg_list().n(on));
}
void rec_cross_fade(int bmp1, int bmp2, int x1, int y1, int x2, int y2, float pct)
{
    record(46, arg_list().n(bmp1).n(bmp2).n(x1).n(y1).n(x2).n(y2).n(pct));
}
void rec_set_filter(bool on)
{
    record(47, arg_list().n(on));
}
// The two float pointers are not written and do not appear in the log, so args[2] is the parameter
// after them. The result is false whatever the handle.
bool rec_set_texture(int handle, int kind, float *, float *, int ignored, int force, int stage)
{
    record(48, arg_list().n(handle).n(kind).n(ignored).n(force).n(stage));
    return false;
}
bool rec_preload_texture(int handle, bool alpha_only)
{
    record(49, arg_list().n(handle).n(alpha_only));
    return false;
}
void rec_set_clear_color(int r, int g, int b)
{
    record(50, arg_list().n(r).n(g).n(b));
}
void rec_bm_free_data(int slot)
{
    record(51, arg_list().n(slot));
}
void rec_bm_created(int slot)
{
    record(52, arg_list().n(slot));
}
int rec_bm_read_header(int kind, int slot, const char *filename, cfile *file, int *w, int *h, int *bpp,
                       ubyte *c_type, int *mipmap_count, int *size)
{
    // Logged before the stub does the work, so a header read that fails is in the log too. The
    // results the caller sees are the stub's own.
    record(53, arg_list().str(filename).n(kind).n(slot));
    return gr_stub_read_header(kind, slot, filename, file, w, h, bpp, c_type, mipmap_count, size);
}
void rec_bm_slot_init(int slot)
{
    record(54, arg_list().n(slot));
}
void rec_bm_page_in_start()
{
    record(55);
}
int rec_bm_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags)
{
    // As with the header, the call is logged and then passed to the stub, whose result is
    // returned.
    record(56, arg_list().n(handle).n(slot).n(bpp).n(flags));
    return gr_stub_lock(entry, handle, slot, bpp, flags);
}
bool rec_bm_make_render_target(int slot, int *w, int *h, ubyte *, int *, int flags)
{
    // The size is read through the pointers at the time of the call, with 0 for a null one. The
    // result is false and neither size is changed.
    record(57, arg_list().n(slot).n(w ? *w : 0).n(h ? *h : 0).n(flags));
    return false;
}
bool rec_bm_set_render_target(int slot, int face)
{
    record(58, arg_list().n(slot).n(face));
    return false;
}
void rec_translate_texture_matrix(int unit, const vec3d *delta)
{
    record(59, arg_list().n(unit).vec(delta));
}
void rec_push_texture_matrix(int unit)
{
    record(60, arg_list().n(unit));
}
void rec_pop_texture_matrix(int unit)
{
    record(61, arg_list().n(unit));
}
void rec_set_texture_addressing(int mode)
{
    record(62, arg_list().n(mode));
}
int rec_make_vertex_buffer(mesh_list *list, int flags)
{
    arg_list args;
    if (list) {
        args.n(list->n_verts);
    }
    // With a mesh list the arguments are the vertex count and the flags; without one the flags are
    // the only argument and stand at args[0].
    record(63, args.n(flags));
    return 0;
}
void rec_destroy_vertex_buffer(int index)
{
    record(64, arg_list().n(index));
}
void rec_set_vertex_buffer(int index)
{
    record(65, arg_list().n(index));
}
void rec_render_vertex_buffer(int start, int count, const ushort *, int flags)
{
    record(66, arg_list().n(start).n(count).n(flags));
}
void rec_set_projection(float fov, float aspect, float z_near, float z_far)
{
    record(69, arg_list().n(fov).n(aspect).n(z_near).n(z_far));
}
void rec_end_projection()
{
    record(70);
}
void rec_set_view(const vec3d *pos, const matrix *orient)
{
    // Three numbers of position, then nine of orientation (rvec, uvec, fvec): twelve in all when
    // neither pointer is null.
    record(71, arg_list().vec(pos).mat(orient));
}
void rec_end_view()
{
    record(72);
}
void rec_push_scale(const vec3d *scale)
{
    record(73, arg_list().vec(scale));
}
void rec_pop_scale()
{
    record(74);
}
void rec_start_instance(const vec3d *pos, const matrix *orient)
{
    record(75, arg_list().vec(pos).mat(orient));
}
void rec_start_instance_angles(const vec3d *pos, const angles *orient)
{
    record(76, arg_list().vec(pos).ang(orient));
}
void rec_end_instance()
{
    record(77);
}
int rec_make_light(const light *l, int index, int priority)
{
    record(78, arg_list().lite(l).n(index).n(priority));
    return 0;
}
void rec_none_79()
{
    record(79);
}
void rec_none_80()
{
    record(80);
}
void rec_add_light(const light *l)
{
    record(81, arg_list().lite(l));
}
void rec_reset_lights()
{
    record(82);
}
void rec_set_ambient_light(int r, int g, int b)
{
    record(83, arg_list().n(r).n(g).n(b));
}
void rec_set_lighting(bool set, bool state)
{
    record(84, arg_list().n(set).n(state));
}
void rec_center_alpha(int mode)
{
    record(85, arg_list().n(mode));
}
void rec_start_clip_plane()
{
    record(86);
}
void rec_end_clip_plane()
{
    record(87);
}
void rec_model_drawing(bool on)
{
    record(88, arg_list().n(on));
}
void rec_none_89()
{
    record(89);
}
void rec_set_fill_mode(int mode)
{
    record(90, arg_list().n(mode));
}
void rec_set_texture_panning(float u, float v, bool enable)
{
    record(91, arg_list().n(u).n(v).n(enable));
}
void rec_none_92()
{
    record(92);
}
void rec_line_3d(const vec3d *a, const vec3d *b)
{
    record(93, arg_list().vec(a).vec(b));
}
void rec_sphere(float radius)
{
    record(94, arg_list().n(radius));
}
// Movies play as under the empty renderer (unscaled); the calls are kept.
bool rec_movie_begin(int w, int h, int pixels, gr_movie_texture *texture)
{
    record(95, arg_list().n(w).n(h).n(pixels));
    // The texture description is zeroed so that the caller does not go on with uninitialised
    // fields after the true result.
    if (texture) {
        *texture = {0, 0, 0};
    }
    return true;
}
bool rec_movie_scale(float s, float z_scale)
{
    record(96, arg_list().n(s).n(z_scale));
    return false;
}
void rec_movie_draw(const void *, int w, int h, int row_pixels, int left, int top, int right, int bottom, float u,
                    float v)
{
    record(97, arg_list().n(w).n(h).n(row_pixels).n(left).n(top).n(right).n(bottom).n(u).n(v));
}
void rec_movie_end()
{
    record(98, arg_list());
}

}  // namespace

// Gives the call as one line. A slot 17 call named "string" with the text Hi at 10, 20 and resize
// on reads string("Hi", 10, 20, 1).
std::string recorded_call::describe() const
{
    std::string out = name + "(";
    bool first = true;
    // These are the slots whose functions record a text. It is printed first, even when empty, so
    // a slot that starts to record text has to be added here.
    if (slot == 17 || slot == 27 || slot == 53) {
        out += "\"" + text + "\"";
        first = false;
    }
    for (double v : args) {
        char buf[64];
        // Whole numbers (handles among them) keep every digit.
        if (v == std::floor(v) && std::fabs(v) < 1e15) {
            // With %g a handle such as 1234567 would come out as 1.23457e+06. The limit of 1e15
            // keeps the digits well inside buf, and larger values, infinities and NaN take the
            // other branch.
            snprintf(buf, sizeof(buf), "%.0f", v);
        } else {
            snprintf(buf, sizeof(buf), "%g", v);
        }
        out += (first ? "" : ", ");
        out += buf;
        first = false;
    }
    return out + ")";
}

namespace recording_renderer {

// Overwrites the slots in place and keeps no copy of the old ones, so a caller that needs the
// earlier renderer again has to save gr_screen first. Size, colour, clip and the other state of
// the screen are left as they are.
void install()
{
    screen_info &s = gr_screen;
    s.gf_start_display_list = rec_start_display_list;
    s.gf_end_display_list = rec_end_display_list;
    s.gf_call_display_list = rec_call_display_list;
    s.gf_flip = rec_flip;
    s.gf_none_4 = rec_none_4;
    s.gf_set_palette = rec_set_palette;
    s.gf_none_6 = rec_none_6;
    s.gf_none_7 = rec_none_7;
    s.gf_flash = rec_flash;
    s.gf_flash_alpha = rec_flash_alpha;
    s.gf_set_clip = rec_set_clip;
    s.gf_reset_clip = rec_reset_clip;
    s.gf_set_bitmap = rec_set_bitmap;
    s.gf_clear = rec_clear;
    s.gf_bitmap_section = rec_bitmap_section;
    s.gf_alpha_bitmap = rec_alpha_bitmap;
    s.gf_alpha_bitmap_section = rec_alpha_bitmap_section;
    s.gf_string = rec_string;
    s.gf_gradient_line = rec_gradient_line;
    s.gf_circle = rec_circle;
    s.gf_curve = rec_curve;
    s.gf_line = rec_line;
    s.gf_vertex_line = rec_vertex_line;
    s.gf_pixel = rec_pixel;
    s.gf_stretch_bitmap = rec_stretch_bitmap;
    // The empty slots are set to null, which also removes whatever an earlier renderer had put
    // there.
    s.gf_empty_25 = nullptr;
    s.gf_textured_polygon = rec_textured_polygon;
    s.gf_screenshot = rec_screenshot;
    s.gf_empty_28 = nullptr;
    s.gf_empty_29 = nullptr;
    s.gf_zbuffer_get = rec_zbuffer_get;
    s.gf_zbuffer_set = rec_zbuffer_set;
    s.gf_zbuffer_clear = rec_zbuffer_clear;
    s.gf_save_screen = rec_save_screen;
    s.gf_restore_screen = rec_restore_screen;
    s.gf_free_screen = rec_free_screen;
    s.gf_frame_dump_start = rec_frame_dump_start;
    s.gf_frame_dump = rec_frame_dump;
    s.gf_frame_dump_stop = rec_frame_dump_stop;
    s.gf_set_gamma = rec_set_gamma;
    s.gf_lock = rec_lock;
    s.gf_unlock = rec_unlock;
    s.gf_read_region = rec_read_region;
    s.gf_set_fog = rec_set_fog;
    s.gf_none_44 = rec_none_44;
    s.gf_set_cull = rec_set_cull;
    s.gf_cross_fade = rec_cross_fade;
    s.gf_set_filter = rec_set_filter;
    s.gf_set_texture = rec_set_texture;
    s.gf_preload_texture = rec_preload_texture;
    s.gf_set_clear_color = rec_set_clear_color;
    s.gf_bm_free_data = rec_bm_free_data;
    s.gf_bm_created = rec_bm_created;
    s.gf_bm_read_header = rec_bm_read_header;
    s.gf_bm_slot_init = rec_bm_slot_init;
    s.gf_bm_page_in_start = rec_bm_page_in_start;
    s.gf_bm_lock = rec_bm_lock;
    s.gf_bm_make_render_target = rec_bm_make_render_target;
    s.gf_bm_set_render_target = rec_bm_set_render_target;
    s.gf_translate_texture_matrix = rec_translate_texture_matrix;
    s.gf_push_texture_matrix = rec_push_texture_matrix;
    s.gf_pop_texture_matrix = rec_pop_texture_matrix;
    s.gf_set_texture_addressing = rec_set_texture_addressing;
    s.gf_make_vertex_buffer = rec_make_vertex_buffer;
    s.gf_destroy_vertex_buffer = rec_destroy_vertex_buffer;
    s.gf_set_vertex_buffer = rec_set_vertex_buffer;
    s.gf_render_vertex_buffer = rec_render_vertex_buffer;
    s.gf_empty_67 = nullptr;
    s.gf_empty_68 = nullptr;
    s.gf_set_projection = rec_set_projection;
    s.gf_end_projection = rec_end_projection;
    s.gf_set_view = rec_set_view;
    s.gf_end_view = rec_end_view;
    s.gf_push_scale = rec_push_scale;
    s.gf_pop_scale = rec_pop_scale;
    s.gf_start_instance = rec_start_instance;
    s.gf_start_instance_angles = rec_start_instance_angles;
    s.gf_end_instance = rec_end_instance;
    s.gf_make_light = rec_make_light;
    s.gf_none_79 = rec_none_79;
    s.gf_none_80 = rec_none_80;
    s.gf_add_light = rec_add_light;
    s.gf_reset_lights = rec_reset_lights;
    s.gf_set_ambient_light = rec_set_ambient_light;
    s.gf_set_lighting = rec_set_lighting;
    s.gf_center_alpha = rec_center_alpha;
    s.gf_start_clip_plane = rec_start_clip_plane;
    s.gf_end_clip_plane = rec_end_clip_plane;
    s.gf_model_drawing = rec_model_drawing;
    s.gf_none_89 = rec_none_89;
    s.gf_set_fill_mode = rec_set_fill_mode;
    s.gf_set_texture_panning = rec_set_texture_panning;
    s.gf_none_92 = rec_none_92;
    s.gf_line_3d = rec_line_3d;
    s.gf_sphere = rec_sphere;
    s.gf_movie_begin = rec_movie_begin;
    s.gf_movie_scale = rec_movie_scale;
    s.gf_movie_draw = rec_movie_draw;
    s.gf_movie_end = rec_movie_end;
    clear();
}

// The two lists are emptied together because the entries of Texts hold indexes into Calls. Marks
// and pointers taken from the log before this no longer apply.
void clear()
{
    Calls.clear();
    Texts.clear();
}

// This is the live list, not a copy: it grows with further drawing, which can invalidate
// references to its elements. Its size makes a mark for texts_since().
const std::vector<recorded_call> &calls()
{
    return Calls;
}

std::vector<std::string> names()
{
    std::vector<std::string> out;
    for (const recorded_call &c : Calls) {
        out.push_back(c.name);
    }
    return out;
}

// Compares whole names as record() stored them, so an unnamed slot is counted under its "slot_"
// name.
int count(const std::string &name)
{
    int n = 0;
    for (const recorded_call &c : Calls) {
        if (c.name == name) {
            n++;
        }
    }
    return n;
}

const std::vector<drawn_text> &texts()
{
    return Texts;
}

// The argument is an index into the calls, not into the texts. If calls().size() was 40 before a
// step, texts_since(40) gives the strings drawn from that step on.
std::vector<drawn_text> texts_since(size_t first)
{
    std::vector<drawn_text> out;
    for (const drawn_text &t : Texts) {
        if (t.call >= first) {
            out.push_back(t);
        }
    }
    return out;
}

// Finds the oldest entry whose text matches exactly, or null. The pointer leads into Texts, so it
// must not be kept across further drawing or clear().
const drawn_text *find_text(const std::string &text)
{
    for (const drawn_text &t : Texts) {
        if (t.text == text) {
            return &t;
        }
    }
    return nullptr;
}

// Walks the log from its start and remembers the last handle set. After set_bitmap(7) and then two
// alpha bitmap draws, both entries carry bitmap 7. Draws through slot 14 are not listed.
std::vector<drawn_bitmap> bitmaps()
{
    std::vector<drawn_bitmap> out;
    // Stays -1 for draws logged before any bitmap was set, which also happens when clear() falls
    // between the setting and the draw.
    int bitmap = -1;
    for (size_t i = 0; i < Calls.size(); i++) {
        const recorded_call &c = Calls[i];
        const color &k = c.colour;
        if (c.slot == 12) {
            bitmap = (int)c.args[0];
        } else if (c.slot == 15) {
            // A whole-bitmap draw is marked false and has zeros for the section's origin and size;
            // the size of the bitmap is not looked up.
            out.push_back({bitmap, (int)c.args[0], (int)c.args[1], false, 0, 0, 0, 0, k.red, k.green, k.blue, k.alpha,
                           i});
        } else if (c.slot == 16) {
            // The section's origin comes before its size in the entry, the reverse of the recorded
            // order, hence args 4 and 5 ahead of 2 and 3.
            out.push_back({bitmap, (int)c.args[0], (int)c.args[1], true, (int)c.args[4], (int)c.args[5],
                           (int)c.args[2], (int)c.args[3], k.red, k.green, k.blue, k.alpha, i});
        }
    }
    return out;
}

// Searches from the newest call backwards and gives null when there is none of that name. As with
// find_text(), the pointer does not outlast further recording.
const recorded_call *last(const std::string &name)
{
    for (auto it = Calls.rbegin(); it != Calls.rend(); ++it) {
        if (it->name == name) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace recording_renderer
