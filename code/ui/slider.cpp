// The vertical slider: a bitmap thumb over a track selecting one of
// item_max + 1 values, stepped by clicks beside the thumb and dragged.

#include "ui/ui.h"

#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "io/timer.h"

// Steps an integer value between 0 and item_max and places the thumb by that value's share of the
// free track. process first settles whether the thumb is hovered, grabbed or released, then moves
// the value towards the pointer, running the caller's callbacks as it goes, and then places the
// thumb again. The setters change value and thumb without running callbacks. A maximum below 1
// disables the slider, which stops both input and drawing.
UI_SLIDER2::UI_SLIDER2()
    : item_max(0), track_pixels(0), item(0), thumb_y(0), last_step_ms(0), thumb_grabbed(0),
      thumb_state(S2_THUMB_NORMAL), up_callback(nullptr), down_callback(nullptr), moved_callback(nullptr),
      thumb_w(0), thumb_h(0), thumb_half_h(0)
{
}

void UI_SLIDER2::create(UI_WINDOW *wnd, int xx, int yy, int ww, int hh, int num_items, const char *bitmap_name,
                        void (*up_cb)(), void (*down_cb)(), void (*moved_cb)())
{
    base_create(wnd, UI_KIND_SLIDER2, xx, yy, ww, hh);
    up_callback = up_cb;
    down_callback = down_cb;
    moved_callback = moved_cb;

    set_bmaps(bitmap_name, 3, 0);
    thumb_w = thumb_h = 0;
    // Without frame 0 the thumb size stays 0 and the track takes the full height; with hh 200 and
    // a 20 pixel thumb it is 180.
    if (frame_bitmaps[0] >= 0) {
        bm_get_info(frame_bitmaps[0], &thumb_w, &thumb_h);
    }
    thumb_half_h = thumb_h / 2;
    track_pixels = hh - thumb_h;

    item_max = num_items;
    item = 0;
    thumb_y = 0;
    last_step_ms = 0;
    thumb_grabbed = 0;
    thumb_state = S2_THUMB_NORMAL;
    if (item_max < 1) {
        disable();
    }
}

void UI_SLIDER2::place_thumb(float bias)
{
    if (item_max < 1) {
        thumb_y = 0;
        return;
    }
    // The cast truncates towards zero: item 3 of 10 on 101 pixels is 30.3, giving 30 with no bias
    // and 29 with 0.49.
    thumb_y = (int)((float)item / (float)item_max * (float)track_pixels - bias);
    if (thumb_y > track_pixels) {
        thumb_y = track_pixels;
    }
    if (thumb_y < 0) {
        thumb_y = 0;
    }
}

int UI_SLIDER2::value_under_pointer()
{
    if (track_pixels <= 0) {
        return 0;
    }
    // Measures from the thumb's middle, matching the test in process. With track 100 and item_max
    // 10, a pointer 65 pixels along gives 6.5 - 0.49 = 6.01, so 6. The result is not clamped; the
    // loops in process stop at 0 and item_max.
    return (int)((float)(ui_mouse.y - y - thumb_half_h) / (float)track_pixels * (float)item_max - 0.49f);
}

int UI_SLIDER2::set_number_items(int n, int reset)
{
    item_max = n;
    if (reset) {
        item = 0;
        thumb_y = 0;
    } else {
        // The value stays within the new range.
        if (item > item_max) {
            // A maximum of 0 or less leaves the value at 0, not at a negative maximum.
            item = item_max > 0 ? item_max : 0;
        }
        place_thumb(0.0f);
    }
    if (item_max < 1) {
        disable();
    } else {
        enable();
    }
    return disabled_flag;
}

void UI_SLIDER2::set_current_item(int v)
{
    // Too large a value is refused, while a negative one is taken as 0.
    if (v > item_max || v == item) {
        return;
    }
    item = v < 0 ? 0 : v;
    place_thumb(0.0f);
}

void UI_SLIDER2::force_up()
{
    if (item < item_max) {
        // Raises the value, so the thumb moves towards the bottom of the track.
        item++;
        place_thumb(0.0f);
    }
}

void UI_SLIDER2::force_down()
{
    if (item > 0) {
        item--;
        place_thumb(0.0f);
    }
}

int UI_SLIDER2::get_number_items()
{
    return item_max;
}

int UI_SLIDER2::get_current_position()
{
    return item;
}

void UI_SLIDER2::process(int focus)
{
    (void)focus;
    if (disabled_flag) {
        return;
    }

    const int mouse_on = is_mouse_on();
    const int held = ui_mouse.b1_status & UI_MOUSE_DOWN;
    const int went_down = ui_mouse.b1_status & UI_MOUSE_JUST_PRESSED;

    if (mouse_on && ui_mouse.y >= y + thumb_y && ui_mouse.y <= y + thumb_y + thumb_h) {
        thumb_state = S2_THUMB_OVER;
        // Tests held, not a fresh press, so a thumb that has stepped to a waiting pointer is
        // grabbed from then on.
        if (held) {
            thumb_grabbed = 1;
        }
    } else {
        thumb_state = S2_THUMB_NORMAL;
    }

    if (!held) {
        // Reports the end of a drag once, even if the value is unchanged; the flag is cleared
        // after this test because the test depends on it.
        if (thumb_grabbed && moved_callback) {
            moved_callback();
        }
        thumb_grabbed = 0;
    }

    // A grabbed thumb keeps following the pointer outside the gadget.
    if (!((mouse_on && held) || thumb_grabbed)) {
        return;
    }

    const int now = timestamp_now();
    const int middle = y + thumb_y + thumb_half_h;
    // A drag or a fresh press acts at once; a button held beside the thumb waits
    // UI_SLIDER2_STEP_MS between steps.
    const int may_step = thumb_grabbed || went_down || now - last_step_ms >= UI_SLIDER2_STEP_MS;

    // One pixel either side of the middle does nothing, which keeps a resting thumb still: with
    // middle 150, pointers 149 to 151 are ignored.
    if (ui_mouse.y < middle - 1 && may_step) {
        last_step_ms = now;
        if (thumb_grabbed) {
            const int target = value_under_pointer();
            // Goes one item at a time so that up_callback runs once per item: from 5 to 2 it runs
            // three times. Each call sees the new item, but thumb_y is updated after the loop.
            while (item > target && item > 0) {
                item--;
                if (up_callback) {
                    up_callback();
                }
            }
        } else if (item > 0) {
            // A single step runs moved_callback straight after up_callback, whereas a drag leaves
            // it to the release.
            item--;
            if (up_callback) {
                up_callback();
                if (moved_callback) {
                    moved_callback();
                }
            }
        }
        place_thumb(0.49f);
        thumb_state = S2_THUMB_MOVING;
    } else if (ui_mouse.y > middle + 1 && may_step) {
        last_step_ms = now;
        if (thumb_grabbed) {
            const int target = value_under_pointer();
            while (item < target && item < item_max) {
                item++;
                if (down_callback) {
                    down_callback();
                }
            }
        } else if (item < item_max) {
            item++;
            if (down_callback) {
                down_callback();
                if (moved_callback) {
                    moved_callback();
                }
            }
        }
        place_thumb(0.49f);
        thumb_state = S2_THUMB_MOVING;
    }

    if (thumb_grabbed || (mouse_on && held)) {
        thumb_state = S2_THUMB_MOVING;
    }
}

void UI_SLIDER2::draw()
{
    if (hidden || disabled_flag || !has_bitmaps) {
        return;
    }
    // The thumb states are not frame numbers (S2_THUMB_NORMAL is 2 but uses frame 0), so they are
    // mapped here.
    int frame = 0;
    if (thumb_state == S2_THUMB_OVER) {
        frame = 1;
    } else if (thumb_state == S2_THUMB_MOVING) {
        frame = 2;
    }
    if (frame_bitmaps[frame] >= 0 && gr_screen.gf_set_bitmap) {
        // The thumb is placed in absolute coordinates, so a clip left by earlier drawing must not
        // shift or cut it.
        if (gr_screen.gf_reset_clip) {
            gr_screen.gf_reset_clip();
        }
        gr_screen.gf_set_bitmap(frame_bitmaps[frame], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(x, y + thumb_y, true);
    }
}
