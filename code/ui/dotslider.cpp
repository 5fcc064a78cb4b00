// The dot slider: a level bar drawn as one bitmap per level on a hidden
// button linked to a mask hot spot, with optional repeating end buttons.

#include "ui/ui.h"

#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"

namespace {

void play_highlight()
{
    gamesnd_play_highlight_sound();
}

void play_refusal()
{
    gamesnd_play_interface_sound(UI_DISABLED_CLICK_SOUND);
}

}  // namespace

UI_DOT_SLIDER_NEW::UI_DOT_SLIDER_NEW() : has_end_buttons(0), level_count(0), dot_width(0), level(0) {}

// Returns 0 before anything is linked to the window if the arguments do not fit together. Either
// both end buttons come with a name and a hot spot of 0 or more, or both names are null and both
// hot spots are -1.
int UI_DOT_SLIDER_NEW::create(UI_WINDOW *wnd, int xx, int yy, int num_levels, const char *bar_name,
                              int bar_hotspot, const char *dec_name, int dec_hotspot, int dec_x, int dec_y,
                              const char *inc_name, int inc_hotspot, int inc_x, int inc_y, int dot_width_in)
{
    int end_buttons;
    if (dec_name) {
        if (dec_hotspot < 0 || !inc_name || inc_hotspot < 0) {
            return 0;
        }
        end_buttons = 1;
    } else {
        if (dec_hotspot != -1 || inc_hotspot != -1 || inc_name) {
            return 0;
        }
        end_buttons = 0;
    }
    // The level is the pointer offset divided by the dot width.
    if (num_levels < 1 || dot_width_in < 1) {
        return 0;
    }

    // With a width of 0 the slider's own rectangle holds no point, so process() asks the bar and
    // the end buttons about the mouse.
    base_create(wnd, UI_KIND_DOT_SLIDER_NEW, xx, yy, 0, 20);
    has_end_buttons = end_buttons;
    level_count = num_levels;
    dot_width = dot_width_in;
    level = 0;

    bar.create(wnd, "", xx, yy, 0, 0, 0, 1);
    bar.set_parent(this);
    bar.link_hotspot(bar_hotspot);
    // Frame numbers equal levels, starting at 0, which lets draw() use the level as the frame
    // index.
    bar.set_bmaps(bar_name, level_count, 0);
    // The slider draws the bar's bitmap itself, picked by level.
    bar.hide();

    if (has_end_buttons) {
        increase_button.create(wnd, "", inc_x, inc_y, 0, 0, 1, 1);
        increase_button.set_parent(this);
        increase_button.set_highlight_action(play_highlight);
        increase_button.link_hotspot(inc_hotspot);
        increase_button.set_bmaps(inc_name, 3, 1);

        decrease_button.create(wnd, "", dec_x, dec_y, 0, 0, 1, 1);
        decrease_button.set_parent(this);
        decrease_button.set_highlight_action(play_highlight);
        decrease_button.link_hotspot(dec_hotspot);
        decrease_button.set_bmaps(dec_name, 3, 1);
    }
    return 1;
}

// A press or drag on the bar sets the level directly; otherwise the end buttons move it by one.
// Both ways keep the level from 0 to level_count - 1.
void UI_DOT_SLIDER_NEW::process(int focus)
{
    if (disabled_flag) {
        if (!hidden && !window->mute_disabled_feedback) {
            const int went_down = ui_mouse.b1_status & UI_MOUSE_JUST_PRESSED;
            // The end buttons are tested only if has_end_buttons is set, since create() leaves
            // them unset otherwise.
            if (went_down && (bar.is_mouse_on() ||
                              (has_end_buttons && (increase_button.is_mouse_on() || decrease_button.is_mouse_on())))) {
                play_refusal();
            }
            if (hotkey >= 0 && window->key == hotkey) {
                play_refusal();
            }
        }
        return;
    }
    if (window->focus_gadget == this) {
        focus = 1;
    }

    bar.process(focus);
    // The capture keeps the drag going after the pointer has left the bar's hot spot.
    if (bar.button_down() || bar.pressed() || mouse_captured()) {
        capture_mouse();
        // With x 100 and a dot width of 10, a pointer at 137 gives level 3. A pointer at 80 gives
        // -2, which is raised to 0, and one far to the right is cut to the last level.
        int new_level = (ui_mouse.x - x) / dot_width;
        if (new_level > level_count - 1) {
            new_level = level_count - 1;
        }
        if (new_level < 0) {
            new_level = 0;
        }
        level = new_level;
        // The end buttons are not processed during a drag.
        return;
    }

    if (has_end_buttons) {
        increase_button.process(focus);
        decrease_button.process(focus);
        if (increase_button.pressed()) {
            // At the top level the press is answered with the refusal sound and the level stays.
            if (level < level_count - 1) {
                level++;
            } else {
                play_refusal();
            }
        }
        if (decrease_button.pressed()) {
            if (level > 0) {
                level--;
            } else {
                play_refusal();
            }
        }
    }
}

void UI_DOT_SLIDER_NEW::draw()
{
    if (hidden) {
        return;
    }
    if (has_end_buttons) {
        increase_button.draw();
        decrease_button.draw();
    }
    // The level is checked against the table size too, because create() sets no upper limit on the
    // number of levels.
    if (level >= 0 && level < UI_MAX_FRAMES && bar.frame_bitmaps[level] >= 0 && gr_screen.gf_set_bitmap) {
        if (gr_screen.gf_reset_clip) {
            gr_screen.gf_reset_clip();
        }
        gr_screen.gf_set_bitmap(bar.frame_bitmaps[level], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(bar.x, bar.y, true);
    }
}
