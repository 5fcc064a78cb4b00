// The scroll bar: two repeating arrow buttons, a track, and a thumb whose
// offset follows the position (and, while dragged, the position follows the
// thumb).

#include "ui/ui.h"

#include "graphics/2d.h"
#include "io/key.h"
#include "io/timer.h"

// Turns arrow clicks, track clicks and thumb drags into one integer position, and converts between
// that position and the thumb's pixel offset in both directions. create comes first: it sizes the
// thumb, and the track left over is the scale for both conversions. Each frame process runs the
// arrows, then a new grab, paging and dragging in that order, and finally compares the position
// with the one it started from. draw uses the offset this leaves behind.
UI_SCROLLBAR::UI_SCROLLBAR()
    : range_min(0), range_max(0), value(0), page_size(0), track_length(0), thumb_offset(0), thumb_size(0),
      last_page_ms(0), grab_x(0), grab_y(0), grab_offset(0), thumb_held(0), changed(0)
{
}

// Room the thumb can travel; 0 when the track is no longer than the thumb.
static int thumb_travel(const UI_SCROLLBAR *bar)
{
    const int travel = bar->track_length - bar->thumb_size;
    return travel > 0 ? travel : 0;
}

void UI_SCROLLBAR::place_thumb()
{
    const int span = range_max - range_min;
    const int travel = thumb_travel(this);
    // An empty range or track leaves the thumb at the top.
    if (span <= 0 || travel <= 0) {
        thumb_offset = 0;
        return;
    }
    // Multiplying before dividing keeps the fraction that integer division would lose: range 0 to
    // 10, travel 110 and value 5 give 5 * 110 / 10 = 55.
    thumb_offset = (value - range_min) * travel / span;
}

void UI_SCROLLBAR::create(UI_WINDOW *wnd, int xx, int yy, int hh, int start, int stop, int position,
                          int window_size)
{
    base_create(wnd, UI_KIND_SCROLLBAR, xx, yy + UI_SCROLLBAR_BUTTON_SIZE, UI_SCROLLBAR_BUTTON_SIZE,
                hh - 2 * UI_SCROLLBAR_BUTTON_SIZE);

    // The buttons are created in the window's ring, then set_parent moves them into the bar's
    // child ring, so the bar has to process them itself.
    up_arrow.create(wnd, "^", xx, yy, UI_SCROLLBAR_BUTTON_SIZE, UI_SCROLLBAR_BUTTON_SIZE, 1, 0);
    up_arrow.set_parent(this);
    up_arrow.set_hotkey_if_focus(KEY_UP);
    down_arrow.create(wnd, "v", xx, yy + hh - UI_SCROLLBAR_BUTTON_SIZE, UI_SCROLLBAR_BUTTON_SIZE,
                      UI_SCROLLBAR_BUTTON_SIZE, 1, 0);
    down_arrow.set_parent(this);
    down_arrow.set_hotkey_if_focus(KEY_DOWN);

    range_min = start;
    range_max = stop;
    value = position;
    page_size = window_size;
    track_length = hh - 2 * UI_SCROLLBAR_BUTTON_SIZE;
    if (range_min == range_max) {
        thumb_size = track_length;
    } else {
        const int denominator = page_size + range_max - range_min + 1;
        // The thumb takes the page's share of page plus range: with hh 200 the track is 160, and
        // page 5 over range 0 to 10 gives 5 * 160 / 16 = 50.
        thumb_size = denominator > 0 ? page_size * track_length / denominator : track_length;
        if (thumb_size <= UI_SCROLLBAR_MIN_THUMB - 1) {
            thumb_size = UI_SCROLLBAR_MIN_THUMB;
        }
    }
    // Needs value, range, track_length and thumb_size, so it comes after them.
    place_thumb();
    last_page_ms = 0;
    thumb_held = 0;
    changed = 1;
}

void UI_SCROLLBAR::unhide()
{
    hidden = 0;
    up_arrow.unhide();
    down_arrow.unhide();
}

int UI_SCROLLBAR::get_position()
{
    return value;
}

void UI_SCROLLBAR::set_position(int position)
{
    // The lower bound is tested last, so it wins if the two bounds ever cross. changed is left
    // alone, as process reports just the moves made within its own frame.
    if (position > range_max) {
        position = range_max;
    }
    if (position < range_min) {
        position = range_min;
    }
    value = position;
    place_thumb();
}

void UI_SCROLLBAR::process(int focus)
{
    // Cleared ahead of the disabled test, so a bar disabled after a move does not go on reporting
    // it.
    changed = 0;
    if (disabled_flag) {
        return;
    }
    if (window->focus_gadget == this) {
        focus = 1;
    }

    up_arrow.process(focus);
    down_arrow.process(focus);

    if (range_min == range_max) {
        value = range_min;
        thumb_offset = 0;
        return;
    }

    const int start_value = value;

    if (up_arrow.pressed()) {
        set_position(value - 1);
        set_focus();
    }
    if (down_arrow.pressed()) {
        set_position(value + 1);
        set_focus();
    }

    const int held = ui_mouse.b1_status & UI_MOUSE_DOWN;
    // Ending the grab before the drag step below keeps a released thumb from following the pointer
    // for one more frame.
    if (!held) {
        thumb_held = 0;
    }
    const int over = is_mouse_on();
    // Uses the offset after any arrow step above. The lower edge is exclusive: y 100, offset 20
    // and size 30 cover 120 to 149.
    const int on_thumb =
        over && ui_mouse.y >= y + thumb_offset && ui_mouse.y < y + thumb_offset + thumb_size;

    // Needs a fresh press, so a button already held while the pointer slides onto the thumb does
    // not grab it.
    if ((ui_mouse.b1_status & UI_MOUSE_JUST_PRESSED) && on_thumb) {
        thumb_held = 1;
        grab_x = ui_mouse.x;
        grab_y = ui_mouse.y;
        grab_offset = thumb_offset;
        set_focus();
    }

    // Paging on the track; a dragged thumb follows the pointer instead.
    if (held && over && !on_thumb && !thumb_held) {
        const int now = timestamp_now();
        if (now - last_page_ms > UI_SCROLLBAR_PAGE_MS) {
            last_page_ms = now;
            if (ui_mouse.y < y + thumb_offset) {
                set_position(value - page_size);
            } else {
                set_position(value + page_size);
            }
            set_focus();
        }
    }

    // Does not ask for over, so a drag goes on after the pointer leaves the track.
    if (held && thumb_held) {
        const int travel = thumb_travel(this);
        // Measured from where the grab began, so the thumb does not jump to put its top at the
        // pointer.
        int offset = grab_offset + (ui_mouse.y - grab_y);
        if (offset > travel) {
            offset = travel;
        }
        if (offset < 0) {
            offset = 0;
        }
        thumb_offset = offset;
        // A thumb with no room to travel keeps the position at the start.
        int position = range_min;
        if (travel > 0) {
            // thumb_offset keeps the pointer's exact place instead of snapping to the value: with
            // range 0 to 10 and travel 110, offset 60 gives 600 / 110 = 5, whose own offset would
            // be 55.
            position = range_min + (range_max - range_min) * thumb_offset / travel;
        }
        if (position > range_max) {
            position = range_max;
        }
        if (position < range_min) {
            position = range_min;
        }
        value = position;
        set_focus();
    }

    changed = (value != start_value);
}

void UI_SCROLLBAR::draw()
{
    if (hidden) {
        return;
    }
    UI_GADGET::draw();

    if (has_bitmaps) {
        const int frame = disabled_flag ? 1 : 0;
        if (frame_bitmaps[frame] >= 0 && gr_screen.gf_set_bitmap) {
            gr_screen.gf_set_bitmap(frame_bitmaps[frame], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(x, y, true);
        }
    } else {
        if (window->focus_gadget == this) {
            gr_set_color(50, 190, 50);
        } else {
            gr_set_color(UI_DARK_R, UI_DARK_G, UI_DARK_B);
        }
        ui_fill_rect(x, y, x + w - 1, y + h - 1);
    }

    if (gr_screen.gf_set_clip) {
        // The clip also moves the drawing origin to the track's corner, which is why the thumb is
        // drawn from 0 and thumb_offset.
        gr_screen.gf_set_clip(x, y, w, h, true);
    }
    ui_draw_raised_box(0, thumb_offset, w - 1, thumb_offset + thumb_size - 1);
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
}
