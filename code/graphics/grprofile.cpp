/*
 * Charges elapsed counter time to one current section at a time and turns the totals into rows of
 * bars. Push and pop add the time since the last switch to the section being left, then change the
 * current one, so an outer section's total excludes time spent in sections nested in it. Drawing
 * closes the running interval, lays out the totals through the installed callback and zeroes them.
 * Frame start resets the nesting and the clock but not the totals, so time between a draw and the
 * next frame start is counted nowhere.
 */
#include "graphics/grprofile.h"
#include "graphics/grprofile_internal.h"

#include "graphics/2d.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropenglstate.h"
#include "osapi/osutil.h"

static int64_t GL_profile_times[OGL_PROFILE_SECTIONS];
// Each entry is the section to return to on pop, not the one that was opened.
static int GL_profile_stack[OGL_PROFILE_STACK_DEPTH];
static int GL_profile_depth = 0;
static int GL_profile_current = 0;
static int64_t GL_profile_last_switch = 0;
static int64_t GL_profile_frame_start_time = 0;
static opengl_profile_bar_fn GL_profile_callback = nullptr;

static const float GL_profile_colors[8][3] = {
    {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.2f, 1.0f, 0.8f},
    {1.0f, 0.0f, 8.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.2f, 0.2f}, {1.0f, 1.0f, 1.0f},
};

static int64_t opengl_profile_now()
{
    int64_t now = 0;
    hires_counter_read(&now);
    return now;
}

void opengl_profile_set_callback(opengl_profile_bar_fn fn)
{
    GL_profile_callback = fn;
}

void opengl_profile_frame_start()
{
    GL_profile_depth = 0;
    GL_profile_current = 0;
    GL_profile_frame_start_time = opengl_profile_now();
    GL_profile_last_switch = GL_profile_frame_start_time;
}

void opengl_profile_push(int section)
{
    if (GL_profile_depth >= OGL_PROFILE_STACK_DEPTH) {
        return;
    }
    // Saved before the section number is checked, so a push with -1 or a too large number still
    // has an entry for its pop.
    GL_profile_stack[GL_profile_depth++] = GL_profile_current;
    if (section >= OGL_PROFILE_SECTIONS) {
        return;
    }
    const int64_t now = opengl_profile_now();
    GL_profile_times[GL_profile_current] += now - GL_profile_last_switch;
    if (section >= 0) {
        GL_profile_current = section;
    }
    // The clock is read again so that the bookkeeping since the first reading is charged to no
    // section.
    GL_profile_last_switch = opengl_profile_now();
}

void opengl_profile_pop()
{
    GL_profile_depth--;
    if (GL_profile_depth < 0) {
        // A pop without an open section leaves the current section and its running interval
        // untouched.
        GL_profile_depth = 0;
        return;
    }
    const int64_t now = opengl_profile_now();
    GL_profile_times[GL_profile_current] += now - GL_profile_last_switch;
    GL_profile_current = GL_profile_stack[GL_profile_depth];
    GL_profile_last_switch = opengl_profile_now();
}

// Bars follow one another in section order, and one that does not fit is split across rows. With
// 400 units used, 9000 ticks make 100 units: 80 end this row, 20 start the next, and the position
// becomes 20.
void opengl_profile_layout(const int64_t *times, opengl_profile_bar_fn fn)
{
    if (!times || !fn) {
        return;
    }
    // A full row of 480 units spans 480 / 484.8, about 0.99 of the screen width.
    const float unit = 484.8f;
    int row = 0;
    int pos = 0;
    for (int s = 0; s < OGL_PROFILE_SECTIONS; s++) {
        if (times[s] == 0) {
            continue;
        }
        // Only the low 32 bits of the time count, and under 90 ticks the bar has zero width.
        int length = (int)((uint32_t)(times[s] & 0xFFFFFFFF) / OGL_PROFILE_TICKS_PER_UNIT);
        if (pos + length <= OGL_PROFILE_ROW_UNITS) {
            fn(s, (float)pos / unit, (float)row * 0.01f, (float)length / unit, 0.005f);
            pos += length;
            continue;
        }
        const int first = OGL_PROFILE_ROW_UNITS - pos;
        fn(s, (float)pos / unit, (float)row * 0.01f, (float)first / unit, 0.005f);
        length -= first;
        row++;
        pos = 0;
        while (length > OGL_PROFILE_ROW_UNITS) {
            fn(s, 0.0f, (float)row * 0.01f, (float)OGL_PROFILE_ROW_UNITS / unit, 0.005f);
            length -= OGL_PROFILE_ROW_UNITS;
            row++;
        }
        fn(s, 0.0f, (float)row * 0.01f, (float)length / unit, 0.005f);
        pos = length;
    }
}

void opengl_profile_draw()
{
    if (!GL_profile_callback) {
        return;
    }
    const int64_t now = opengl_profile_now();
    GL_profile_times[GL_profile_current] += now - GL_profile_last_switch;
    GL_profile_last_switch = opengl_profile_now();
    opengl_profile_layout(GL_profile_times, GL_profile_callback);
    for (int s = 0; s < OGL_PROFILE_SECTIONS; s++) {
        GL_profile_times[s] = 0;
    }
}

// Sections from 8 up, and negative ones, come out black; null outputs are skipped.
void opengl_profile_section_color(int section, float *r, float *g, float *b)
{
    float cr = 0.0f, cg = 0.0f, cb = 0.0f;
    if (section >= 0 && section < 8) {
        cr = GL_profile_colors[section][0];
        cg = GL_profile_colors[section][1];
        cb = GL_profile_colors[section][2];
    }
    if (r) {
        *r = cr;
    }
    if (g) {
        *g = cg;
    }
    if (b) {
        *b = cb;
    }
}

void opengl_profile_draw_bar(int section, float x, float y, float w, float h)
{
    // The screen size of the first call is kept for the run.
    static float screen_w = -1.0f, screen_h = -1.0f;
    if (screen_w < 0.0f) {
        screen_w = (float)gr_screen.max_w;
        screen_h = (float)gr_screen.max_h;
    }
    float r, g, b;
    opengl_profile_section_color(section, &r, &g, &b);
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_NONE, OGL_ZBUFF_NONE);
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    // The 5 pixel offset is added after scaling, so it is the same at every screen height.
    glVertex2f(screen_w * x, screen_h * y + 5.0f);
    glVertex2f(screen_w * x, screen_h * y + 5.0f + screen_h * h);
    glVertex2f(screen_w * x + screen_w * w, screen_h * y + 5.0f + screen_h * h);
    glVertex2f(screen_w * x + screen_w * w, screen_h * y + 5.0f);
    glEnd();
}

int opengl_profile_depth()
{
    return GL_profile_depth;
}

int opengl_profile_current_section()
{
    return GL_profile_current;
}

int64_t opengl_profile_section_time(int section)
{
    if (section < 0 || section >= OGL_PROFILE_SECTIONS) {
        return 0;
    }
    return GL_profile_times[section];
}
