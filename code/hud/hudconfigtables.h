/*
 * The fixed tables of the HUD screens, built before the entry point: the
 * HUD configuration screen's gauge regions, buttons, captions and gadgets,
 * the scroll-back screen's buttons and window, and the targeting code's
 * list refresh timer.
 *
 * Invariants callers rely on:
 * - Row 0 of every two-row table is 640x480, row 1 is 1024x768; the
 *   1024x768 bitmap names are the 640x480 ones with "2_" in front.
 * - A region whose file name is "none" has no picture and no button.
 * - The screens create and destroy the gadgets; the tables are never
 *   rebuilt.
 */
#ifndef HUD_HUDCONFIGTABLES_H
#define HUD_HUDCONFIGTABLES_H

#include "hud/hudconfig.h"
#include "ui/ui.h"

// One gauge of the HUD configuration screen.
struct HC_gauge_region {
    const char *file_name;  // picture; "none": no picture, no button
    int x, y;               // picture and button position (base resolution)
    int mask_value;         // hot spot in the screen's mask
    int iff_colored;        // drawn in a fixed colour instead of its own
    int popup_allowed;      // may be switched to pop-up mode
    int bitmap;             // loaded picture, -1 none
    int frames_loaded;      // 1 while the picture is loaded
    int color_choice;       // with iff_colored: 1 yellow of IFF colour 2, else red
    UI_BUTTON button;       // 60 x 30 at x, y, linked to mask_value

    HC_gauge_region(const char *name, int init_x, int init_y, int init_mask_value, int init_iff_colored,
                    int init_popup_allowed, int init_bitmap, int init_frames_loaded, int init_color_choice)
        : file_name(name), x(init_x), y(init_y), mask_value(init_mask_value), iff_colored(init_iff_colored),
          popup_allowed(init_popup_allowed), bitmap(init_bitmap), frames_loaded(init_frames_loaded),
          color_choice(init_color_choice)
    {
    }
};

#define HC_RES_COUNT 2
extern HC_gauge_region Hud_config_regions[HC_RES_COUNT][NUM_HUD_GAUGES];

// The configuration screen's buttons, by action number.
#define HC_NUM_BUTTONS 20
#define HC_RED_UP 0
#define HC_GREEN_UP 1
#define HC_BLUE_UP 2
#define HC_INTENSITY_UP 3
#define HC_RED_DOWN 4
#define HC_GREEN_DOWN 5
#define HC_BLUE_DOWN 6
#define HC_INTENSITY_DOWN 7
#define HC_GAUGE_ON 8
#define HC_GAUGE_OFF 9
#define HC_GAUGE_POPUP 10
#define HC_SAVE 11
#define HC_FILE_PREV 12
#define HC_FILE_NEXT 13
#define HC_AMBER 14
#define HC_BLUE 15
#define HC_GREEN 16
#define HC_SELECT_ALL 17
#define HC_RESET 18
#define HC_ACCEPT 19
extern ui_button_info Hud_config_buttons[HC_RES_COUNT][HC_NUM_BUTTONS];

// The captions; owners point into Hud_config_buttons of the same row.
#define HC_NUM_TEXTS 15
extern UI_XSTR_RECORD Hud_config_texts[HC_RES_COUNT][HC_NUM_TEXTS];

// The colour sliders: red, green, blue, intensity.
#define HC_NUM_SLIDERS 4
extern UI_WINDOW Hud_config_window;
extern UI_INPUTBOX Hud_config_inputbox;
extern UI_SLIDER2 Hud_config_sliders[HC_NUM_SLIDERS];

// The scroll-back screen's buttons: line up, line down, the messages,
// events and objectives tabs, continue.
#define SCROLLBACK_NUM_BUTTONS 6
extern ui_button_info Scrollback_buttons[HC_RES_COUNT][SCROLLBACK_NUM_BUTTONS];
extern UI_WINDOW Scrollback_window;

#endif
