// The check box: an 18 by 18 on/off box with an optional label.

#include "ui/ui.h"

#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"

// Turns mouse and key presses into an on/off flag and draws the result. After create(), process()
// compares the press state of its previous call with the new one and flips the flag on release,
// not on press. changed() tells of a flip and checked() gives the flag, while draw() shows both
// the flag and the press state.
UI_CHECKBOX::UI_CHECKBOX() : label(nullptr), press_state(0), toggled(0), checked_flag(0) {}

// base_create() clears the hotkey, the press function, the hot spot and the frames, so a caller
// sets these after create().
void UI_CHECKBOX::create(UI_WINDOW *wnd, const char *text, int xx, int yy, int state)
{
    label = text ? mem_strdup(text) : nullptr;
    base_create(wnd, UI_KIND_CHECKBOX, xx, yy, UI_CHECKBOX_SIZE, UI_CHECKBOX_SIZE);
    press_state = 0;
    toggled = 0;
    checked_flag = state ? 1 : 0;
}

void UI_CHECKBOX::destroy()
{
    label = (char *)mem_free(label);
    UI_GADGET::destroy();
}

int UI_CHECKBOX::changed()
{
    return toggled;
}

int UI_CHECKBOX::checked()
{
    return checked_flag;
}

void UI_CHECKBOX::set_state(int state)
{
    checked_flag = state ? 1 : 0;
}

void UI_CHECKBOX::process(int focus)
{
    if (disabled_flag) {
        press_state = 0;
        return;
    }
    if (window->focus_gadget == this) {
        focus = 1;
    }

    const int old_state = press_state;
    const int mouse_on = is_mouse_on();
    // Dragging off the box drops the state to 0 with mouse_on false, so letting go elsewhere flips
    // nothing.
    press_state = ((ui_mouse.b1_status & UI_MOUSE_DOWN) && mouse_on) ? 1 : 0;

    // The hotkey is taken whether or not the box has the focus.
    if (hotkey >= 0 && window->key == hotkey) {
        press_state = 2;
        window->leftover_key = 0;
    }

    if (focus) {
        if (window->key == KEY_SPACEBAR || window->key == KEY_ENTER) {
            press_state = 2;
        }
        // A key press lasts as long as the key is down; without this the box would flip one call
        // after the press instead of on release.
        if (old_state == 2 && (key_down_state[KEY_SPACEBAR] || key_down_state[KEY_ENTER])) {
            press_state = 2;
        }
    }

    toggled = 0;
    if (press_state == 0 && ((old_state == 1 && mouse_on) || (old_state == 2 && focus))) {
        if (press_function) {
            // This runs before the flip, so checked() still gives the old value inside the
            // function.
            press_function();
        }
        checked_flag = !checked_flag;
        toggled = 1;
    }
}

void UI_CHECKBOX::draw()
{
    if (hidden) {
        return;
    }
    // Even frames are off and odd ones on for the disabled pair 4 and 5; otherwise 0 and 1 are
    // off, 2 and 3 on, so a checked box held down shows frame 3.
    if (has_bitmaps) {
        int frame;
        if (disabled_flag) {
            frame = checked_flag ? 5 : 4;
        } else if (press_state) {
            frame = checked_flag ? 3 : 1;
        } else {
            frame = checked_flag ? 2 : 0;
        }
        if (frame_bitmaps[frame] >= 0 && gr_screen.gf_set_bitmap) {
            if (gr_screen.gf_reset_clip) {
                gr_screen.gf_reset_clip();
            }
            gr_screen.gf_set_bitmap(frame_bitmaps[frame], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(x, y, true);
        }
        return;
    }

    gr_set_font(window->font_number);
    if (gr_screen.gf_set_clip) {
        gr_screen.gf_set_clip(x, y, w, h, true);
    }
    int offset;
    if (press_state) {
        ui_draw_sunken_box(0, 0, UI_CHECKBOX_SIZE - 1, UI_CHECKBOX_SIZE - 1);
        offset = 1;
    } else {
        ui_draw_raised_box(0, 0, UI_CHECKBOX_SIZE - 1, UI_CHECKBOX_SIZE - 1);
        offset = 0;
    }
    if (disabled_flag) {
        gr_set_color(UI_DARK_R, UI_DARK_G, UI_DARK_B);
    } else if (window->focus_gadget == this) {
        gr_set_color(50, 190, 50);
    } else {
        gr_set_color(0, 120, 0);
    }
    ui_draw_text_centered(offset + 9, offset + 9, checked_flag ? "X" : " ");
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
    // The label starts 22 pixels right of x, outside the box's own clip, so the clip is reset
    // first.
    if (label && gr_screen.gf_string) {
        gr_screen.gf_string(x + 22, y + 2, label, true);
    }
}
