// The push button: mouse, hotkey and focus key turned into per-frame state
// bits, with auto-repeat, double click and a short press display.

#include "ui/ui.h"

#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/timer.h"

#include <cstring>

// Each process() call rebuilds the state bits in flags from the mouse, the window's key and the
// previous frame's bits; the query methods then read those bits, and draw() picks its look from
// them. A mouse click counts as pressed when the button goes up over the gadget, while a key
// counts at once. Two timers run beside the bits: repeat_at for auto-repeat and press_display_end,
// which keeps the button looking down after a brief press. Call create() before the setters, since
// it clears the flags, actions, focus key and custom pointer they set.
UI_BUTTON::UI_BUTTON()
    : text(nullptr), repeat_at(0), press_display_end(1), focus_key(UI_DEFAULT_FOCUS_KEY), skip_highlight_pending(1),
      hover_action(nullptr), disabled_click_action(nullptr), custom_cursor_bitmap(-1), previous_cursor_bitmap(-1)
{
}

UI_BUTTON::~UI_BUTTON() {}

void UI_BUTTON::create(UI_WINDOW *wnd, const char *label, int xx, int yy, int ww, int hh, int do_repeat,
                       int ignore_focus)
{
    // The button owns this copy of the label; destroy() releases it, the destructor does not.
    text = (label && label[0]) ? mem_strdup(label) : nullptr;
    base_create(wnd, UI_KIND_BUTTON, xx, yy, ww, hh);

    flags = 0;
    repeat_at = 0;
    hover_action = nullptr;
    disabled_click_action = nullptr;
    if (do_repeat) {
        flags = UI_BUTTON_REPEATS;
        repeat_at = 1;
    }
    press_display_end = 1;
    skip_highlight_pending = 1;
    focus_key = UI_DEFAULT_FOCUS_KEY;
    if (ignore_focus) {
        flags |= UI_BUTTON_IGNORE_FOCUS;
    }
    custom_cursor_bitmap = -1;
    previous_cursor_bitmap = -1;
}

void UI_BUTTON::destroy()
{
    text = (char *)mem_free(text);
    UI_GADGET::destroy();
}

void UI_BUTTON::set_hotkey_if_focus(int key)
{
    focus_key = key;
}

void UI_BUTTON::reset_status()
{
    flags &= ~UI_BUTTON_RESET_MASK;
}

int UI_BUTTON::button_down()
{
    // Stays true after the real press ends, until the display time runs out, so a key press
    // lasting one frame can still be seen.
    return (flags & UI_BUTTON_DOWN) || !timestamp_passed(press_display_end);
}

int UI_BUTTON::pressed()
{
    return (flags & UI_BUTTON_PRESSED) ? 1 : 0;
}

int UI_BUTTON::double_clicked()
{
    return (flags & UI_BUTTON_DOUBLE_CLICKED) ? 1 : 0;
}

int UI_BUTTON::button_hilighted()
{
    return (flags & UI_BUTTON_HIGHLIGHTED) ? 1 : 0;
}

void UI_BUTTON::set_highlight_action(void (*fn)())
{
    hover_action = fn;
}

void UI_BUTTON::set_disabled_action(void (*fn)())
{
    disabled_click_action = fn;
}

// Sets the bits only: press_function is not called and the display timer is not started. The next
// process() finds the down bit already set, so it does not take a held button for a new press.
void UI_BUTTON::press_button()
{
    if (!disabled_flag) {
        flags |= UI_BUTTON_DOWN | UI_BUTTON_PRESSED;
    }
}

void UI_BUTTON::reset_timestamps()
{
    press_display_end = 1;
    // Zero means no repeat is scheduled. If the button is being held, repeating resumes only after
    // a new press.
    repeat_at = 0;
}

void UI_BUTTON::skip_first_highlight_callback()
{
    flags |= UI_BUTTON_SKIP_FIRST_HIGHLIGHT;
    skip_highlight_pending = 1;
}

void UI_BUTTON::set_custom_cursor_bmap(int handle)
{
    // A negative handle means no custom pointer. A handle set while another custom pointer is
    // showing takes effect at the next hover.
    custom_cursor_bitmap = handle;
}

void UI_BUTTON::process(int focus)
{
    // Last frame's bits are kept because every "just" state below is found by comparing old with
    // new.
    const int old_flags = flags;
    flags &= ~UI_BUTTON_FRAME_BITS;

    const int mouse_on = is_mouse_on();

    // The saved pointer comes back on the first frame the button is not
    // hovered (or can no longer act). Restoring it every frame would leave
    // the pointer locked to the restored one while still hovering, so the
    // custom pointer would show for one frame only.
    if (previous_cursor_bitmap >= 0 && (!mouse_on || disabled_flag)) {
        gr_set_cursor_bitmap(previous_cursor_bitmap, GR_CURSOR_UNLOCK);
        previous_cursor_bitmap = -1;
    }
    const int went_down = (ui_mouse.b1_status & UI_MOUSE_JUST_PRESSED) && mouse_on;

    if (disabled_flag) {
        // Disabling a held button reports the release but never a press, so the click is
        // cancelled.
        if (old_flags & UI_BUTTON_DOWN) {
            flags |= UI_BUTTON_JUST_RELEASED;
        }
        if (!hidden && !window->mute_disabled_feedback) {
            if (went_down) {
                gamesnd_play_interface_sound(UI_DISABLED_CLICK_SOUND);
            }
            if (hotkey >= 0 && window->key == hotkey) {
                gamesnd_play_interface_sound(UI_DISABLED_CLICK_SOUND);
            }
        }
        // Runs even when the button is hidden or the window mutes its feedback; those two silence
        // only the sounds.
        if (went_down && disabled_click_action) {
            disabled_click_action();
        }
        return;
    }

    if (window->focus_gadget == this) {
        focus = 1;
    }

    // The test for no saved pointer makes this run once per hover; otherwise the custom pointer
    // would be saved as the one to restore.
    if (mouse_on && custom_cursor_bitmap >= 0 && previous_cursor_bitmap < 0) {
        previous_cursor_bitmap = gr_get_cursor_bitmap();
        gr_set_cursor_bitmap(custom_cursor_bitmap, GR_CURSOR_LOCK);
    }

    if (mouse_on) {
        flags |= UI_BUTTON_HIGHLIGHTED;
        if (!(old_flags & UI_BUTTON_HIGHLIGHTED)) {
            flags |= UI_BUTTON_JUST_HIGHLIGHTED;
            // The skip applies to the first hover after create() or
            // skip_first_highlight_callback(): that one is silent, the second calls the action.
            if (hover_action && !((flags & UI_BUTTON_SKIP_FIRST_HIGHLIGHT) && skip_highlight_pending)) {
                hover_action();
            }
            skip_highlight_pending = 0;
        }
    } else {
        // Auto-repeat needs the pointer on the button: a repeat scheduled by a key press elsewhere
        // is dropped here on the next frame.
        repeat_at = 0;
    }

    if ((ui_mouse.b1_status & UI_MOUSE_DOWN) && mouse_on) {
        flags |= UI_BUTTON_DOWN;
        capture_mouse();
    }

    if (hotkey >= 0 && window->key == hotkey) {
        flags |= UI_BUTTON_DOWN | UI_BUTTON_PRESSED;
    }

    if (!(flags & UI_BUTTON_IGNORE_FOCUS) && focus && focus_key >= 0) {
        // Key 28 works only while the default focus key is in place; set_hotkey_if_focus() with
        // another key replaces both, and a negative key turns focus presses off.
        if (window->key == focus_key || (focus_key == UI_DEFAULT_FOCUS_KEY && window->key == 28)) {
            flags |= UI_BUTTON_DOWN | UI_BUTTON_PRESSED;
        }
    }

    if (flags & UI_BUTTON_DOWN) {
        // Only the change from up to down gets here, so press_function runs once per press and not
        // on repeats. A repeating button reports its first press now instead of on release.
        if (!(old_flags & UI_BUTTON_DOWN)) {
            flags |= UI_BUTTON_JUST_PRESSED;
            press_display_end = timestamp(UI_BUTTON_PRESS_DISPLAY_MS);
            if (press_function) {
                press_function();
            }
            if (flags & UI_BUTTON_REPEATS) {
                repeat_at = timestamp(UI_BUTTON_FIRST_REPEAT_MS);
                flags |= UI_BUTTON_PRESSED;
            }
        }
        if (repeat_at && timestamp_passed(repeat_at) && (flags & UI_BUTTON_REPEATS)) {
            repeat_at = timestamp(UI_BUTTON_REPEAT_MS);
            flags |= UI_BUTTON_PRESSED;
            press_display_end = timestamp(UI_BUTTON_PRESS_DISPLAY_MS);
        }
        if ((ui_mouse.b1_status & UI_MOUSE_DBL_CLICK) && mouse_on) {
            flags |= UI_BUTTON_DOUBLE_CLICKED;
            press_display_end = timestamp(UI_BUTTON_PRESS_DISPLAY_MS);
        }
    } else {
        repeat_at = 0;
        // Keys have already reported pressed on their down frame, so that bit is checked to avoid
        // counting them twice. Dragging off the button while holding gives a release without a
        // press, as the highlight is gone.
        if ((old_flags & UI_BUTTON_DOWN) && !(old_flags & UI_BUTTON_PRESSED)) {
            flags |= UI_BUTTON_JUST_RELEASED;
            if (!(flags & UI_BUTTON_REPEATS) && (flags & UI_BUTTON_HIGHLIGHTED)) {
                flags |= UI_BUTTON_PRESSED;
            }
        }
    }
}

void UI_BUTTON::draw()
{
    if (has_bitmaps) {
        if (gr_screen.gf_reset_clip) {
            gr_screen.gf_reset_clip();
        }
        int frame;
        // Down is tested first, so a button disabled just after a press still shows its down frame
        // until the display time ends.
        if (button_down()) {
            frame = UI_FRAME_DOWN;
        } else if (disabled_flag) {
            frame = UI_FRAME_DISABLED;
        } else if (flags & UI_BUTTON_HIGHLIGHTED) {
            frame = UI_FRAME_HIGHLIGHT;
        } else {
            frame = UI_FRAME_NORMAL;
        }
        // A frame without a bitmap draws nothing; no other frame stands in for it.
        if (frame_bitmaps[frame] >= 0 && gr_screen.gf_set_bitmap) {
            gr_screen.gf_set_bitmap(frame_bitmaps[frame], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(x, y, true);
        }
        return;
    }

    gr_set_font(window->font_number);
    if (gr_screen.gf_set_clip) {
        gr_screen.gf_set_clip(x, y, w, h, true);
    }
    // Coordinates are now relative to the clip corner. The label moves one pixel right and down
    // with the sunken box: with w 80 and h 20 its centre goes from 40,10 to 41,11.
    int offset;
    if (button_down()) {
        ui_draw_sunken_box(0, 0, w - 1, h - 1);
        offset = 1;
    } else {
        ui_draw_raised_box(0, 0, w - 1, h - 1);
        offset = 0;
    }
    if (disabled_flag) {
        gr_set_color(255, 255, 255);
    } else if (window->focus_gadget == this) {
        gr_set_color(50, 190, 50);
    } else {
        gr_set_color(0, 0, 0);
    }
    if (text) {
        ui_draw_text_centered(offset + w / 2, offset + h / 2, text);
    }
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
}

// Draws the given frame whatever the button's state, and does nothing for a frame out of range or
// not loaded.
void UI_BUTTON::draw_forced(int frame)
{
    if (!has_bitmaps || frame < 0 || frame >= UI_MAX_FRAMES || frame_bitmaps[frame] < 0) {
        return;
    }
    if (gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(frame_bitmaps[frame], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(x, y, true);
    }
    window->draw_xstr_forced(this, frame);
}

void ui_create_screen_button(UI_WINDOW *wnd, ui_button_info *info, int repeat)
{
    if (!wnd || !info) {
        return;
    }
    // The button is part of info, so info must live as long as the button is in use. Creation
    // comes first because it would clear the highlight action set next.
    info->button.create(wnd, "", info->x, info->y, 1, 1, repeat, 1);
    info->button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
    info->button.set_bmaps(info->bitmap_name, 3, 1);
    info->button.link_hotspot(info->hotspot);
}
