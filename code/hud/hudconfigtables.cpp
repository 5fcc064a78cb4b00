// The fixed tables of the HUD screens.

#include "hud/hudconfigtables.h"
#include "hud/hudconfigtables_internal.h"

#include "io/timer.h"

// P is a string literal that the compiler joins to the name beside it: "" leaves "HCB_35", while
// "2_" gives "2_HCB_35". X and Y are looked up where the macro is used, not here, so both must be
// defined before each use; X(407, 652) becomes 407 in row 0 and 652 in row 1. Only an entry's
// place in the list ties it to its index below NUM_HUD_GAUGES, so the "none" entries hold places
// and must stay. Removing one would shift every later gauge down by one. Their position is a plain
// 1, 1, the same in both rows.
#define HC_REGION_ROW(P)                                                                                            \
    {                                                                                                               \
        HC_gauge_region(P "HCB_35", X(407, 652), Y(69, 112), 35, 1, 0, -1, 0, 2),                                  \
        HC_gauge_region(P "HCB_36", X(305, 489), Y(119, 191), 36, 1, 0, -1, 0, 2),                                 \
        HC_gauge_region("none", 1, 1, -1, 1, 0, -1, 0, 0),                                                          \
        HC_gauge_region(P "HCB_37", X(391, 626), Y(107, 173), 37, 1, 0, -1, 0, 2),                                 \
        HC_gauge_region(P "HCB_63", X(575, 920), Y(352, 564), 63, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region("none", 1, 1, 1, 0, 0, -1, 0, 0),                                                           \
        HC_gauge_region(P "HCB_40", X(285, 456), Y(146, 235), 40, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_50", X(317, 508), Y(291, 466), 50, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_31", X(123, 198), Y(249, 399), 31, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_41", X(361, 578), Y(188, 302), 41, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_30", X(123, 198), Y(221, 354), 30, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_49", X(237, 380), Y(303, 485), 49, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_51", X(435, 696), Y(304, 486), 51, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_58", X(524, 839), Y(299, 479), 58, 0, 1, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_61", X(566, 906), Y(299, 479), 61, 0, 1, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_62", X(566, 906), Y(317, 508), 62, 0, 1, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_55", X(504, 807), Y(216, 346), 55, 0, 1, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_54", X(496, 794), Y(166, 265), 54, 0, 1, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_29", X(123, 198), Y(142, 228), 29, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_43", X(398, 637), Y(147, 237), 43, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_39", X(250, 403), Y(212, 339), 39, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_44", X(449, 719), Y(212, 339), 44, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region("none", 1, 1, -1, 0, 0, -1, 0, 0),                                                          \
        HC_gauge_region(P "HCB_42", X(356, 569), Y(232, 371), 42, 0, 1, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_34", X(438, 701), Y(5, 9), 34, 1, 0, -1, 0, 2),                                     \
        HC_gauge_region(P "HCB_28", X(123, 198), Y(31, 50), 28, 0, 0, -1, 0, 0),                                   \
        HC_gauge_region(P "HCB_32", X(309, 495), Y(33, 55), 32, 0, 1, -1, 0, 0),                                   \
        HC_gauge_region(P "HCB_27", X(124, 199), Y(19, 30), 27, 0, 0, -1, 0, 0),                                   \
        HC_gauge_region(P "HCB_45", X(307, 491), Y(249, 399), 45, 1, 0, -1, 0, 1),                                 \
        HC_gauge_region(P "HCB_56", X(505, 808), Y(271, 433), 56, 0, 1, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_33", X(309, 495), Y(87, 141), 33, 0, 0, -1, 0, 0),                                  \
        HC_gauge_region(P "HCB_53", X(546, 873), Y(117, 188), 53, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region("none", 1, 1, -1, 0, 0, -1, 0, 0),                                                          \
        HC_gauge_region(P "HCB_57", X(505, 808), Y(285, 456), 57, 0, 1, -1, 0, 0),                                 \
        HC_gauge_region("none", 1, 1, -1, 0, 0, -1, 0, 0),                                                          \
        HC_gauge_region(P "HCB_38", X(342, 548), Y(138, 222), 38, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_52", X(465, 744), Y(8, 14), 52, 0, 0, -1, 0, 0),                                    \
        HC_gauge_region(P "HCB_46", X(324, 520), Y(264, 422), 46, 0, 0, -1, 0, 0),                                 \
        HC_gauge_region(P "HCB_47", X(418, 670), Y(262, 419), 47, 0, 0, -1, 0, 0),                                 \
    }

// Both rows come from one list so that only the positions can differ.
HC_gauge_region Hud_config_regions[HC_RES_COUNT][NUM_HUD_GAUGES] = {
#define X(lo, hi) lo
#define Y(lo, hi) lo
    HC_REGION_ROW(""),
#undef X
#undef Y
#define X(lo, hi) hi
#define Y(lo, hi) hi
    HC_REGION_ROW("2_"),
#undef X
#undef Y
};
#undef HC_REGION_ROW

// The first index is the resolution, the second a button index such as HC_GAUGE_ON, so the order
// must match those constants in both rows. The last number in an entry follows the digits in its
// name and is not the array index: the numbering skips from 3 to 8 and from 20 to 24, so "HCB_08"
// sits at index 4 and "HCB_24" at index 17. The second row's positions are listed separately
// because they are not an exact multiple of the first: x goes from 30 to 48, but from 80 to 127. A
// moved button needs both rows edited.
ui_button_info Hud_config_buttons[HC_RES_COUNT][HC_NUM_BUTTONS] = {
    {
        ui_button_info("HCB_00", 6, 27, -1, -1, 0),
        ui_button_info("HCB_01", 30, 27, -1, -1, 1),
        ui_button_info("HCB_02", 55, 27, -1, -1, 2),
        ui_button_info("HCB_03", 80, 27, -1, -1, 3),
        ui_button_info("HCB_08", 6, 291, -1, -1, 8),
        ui_button_info("HCB_09", 30, 291, -1, -1, 9),
        ui_button_info("HCB_10", 55, 291, -1, -1, 10),
        ui_button_info("HCB_11", 80, 291, -1, -1, 11),
        ui_button_info("HCB_12", 4, 329, -1, -1, 12),
        ui_button_info("HCB_13", 4, 348, -1, -1, 13),
        ui_button_info("HCB_14", 4, 367, -1, -1, 14),
        ui_button_info("HCB_15", 2, 439, -1, -1, 15),
        ui_button_info("HCB_16", 266, 456, -1, -1, 16),
        ui_button_info("HCB_17", 292, 456, -1, -1, 17),
        ui_button_info("HCB_18", 327, 421, -1, -1, 18),
        ui_button_info("HCB_19", 327, 440, -1, -1, 19),
        ui_button_info("HCB_20", 327, 459, -1, -1, 20),
        ui_button_info("HCB_24", 472, 436, -1, -1, 24),
        ui_button_info("HCB_25", 523, 433, -1, -1, 25),
        ui_button_info("HCB_26", 576, 434, -1, -1, 26),
    },
    {
        ui_button_info("2_HCB_00", 9, 44, -1, -1, 0),
        ui_button_info("2_HCB_01", 48, 44, -1, -1, 1),
        ui_button_info("2_HCB_02", 88, 44, -1, -1, 2),
        ui_button_info("2_HCB_03", 127, 44, -1, -1, 3),
        ui_button_info("2_HCB_08", 9, 466, -1, -1, 8),
        ui_button_info("2_HCB_09", 48, 466, -1, -1, 9),
        ui_button_info("2_HCB_10", 88, 466, -1, -1, 10),
        ui_button_info("2_HCB_11", 127, 466, -1, -1, 11),
        ui_button_info("2_HCB_12", 6, 526, -1, -1, 12),
        ui_button_info("2_HCB_13", 6, 556, -1, -1, 13),
        ui_button_info("2_HCB_14", 6, 586, -1, -1, 14),
        ui_button_info("2_HCB_15", 3, 703, -1, -1, 15),
        ui_button_info("2_HCB_16", 426, 730, -1, -1, 16),
        ui_button_info("2_HCB_17", 467, 730, -1, -1, 17),
        ui_button_info("2_HCB_18", 524, 674, -1, -1, 18),
        ui_button_info("2_HCB_19", 524, 704, -1, -1, 19),
        ui_button_info("2_HCB_20", 524, 734, -1, -1, 20),
        ui_button_info("2_HCB_24", 755, 698, -1, -1, 24),
        ui_button_info("2_HCB_25", 837, 693, -1, -1, 25),
        ui_button_info("2_HCB_26", 922, 695, -1, -1, 26),
    },
};

// Gives the address of the button object inside a table entry, for the last field of the text
// records below. Here n is the array index, not the number in the bitmap name, and res must equal
// the row the record stands in, or a label would be tied to a button of the other resolution. The
// addresses stay valid for the whole run because Hud_config_buttons is a global array that never
// moves.
#define HC_BTN(res, n) (&Hud_config_buttons[res][n].button)
UI_XSTR_RECORD Hud_config_texts[HC_RES_COUNT][HC_NUM_TEXTS] = {
    {
        {"R", 1512, 14, 8, UI_XSTR_COLOR_GREEN, -1, nullptr},
        {"G", 1513, 37, 8, UI_XSTR_COLOR_GREEN, -1, nullptr},
        {"B", 1514, 62, 8, UI_XSTR_COLOR_GREEN, -1, nullptr},
        {"I", 1515, 90, 8, UI_XSTR_COLOR_GREEN, -1, nullptr},
        {"On", 1285, 36, 334, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_GAUGE_ON)},
        {"Off", 1286, 36, 353, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_GAUGE_OFF)},
        {"Popup", 1453, 36, 372, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_GAUGE_POPUP)},
        {"Save", 1454, 51, 428, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_SAVE)},
        {"Amber", 1455, 364, 426, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_AMBER)},
        {"Blue", 1456, 364, 445, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_BLUE)},
        {"Green", 1457, 364, 464, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_GREEN)},
        {"Select", 1550, 442, 413, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_SELECT_ALL)},
        {"All", 1551, 442, 424, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_SELECT_ALL)},
        {"Reset", 1337, 515, 413, UI_XSTR_COLOR_GREEN, -1, HC_BTN(0, HC_RESET)},
        {"Accept", 1035, 573, 413, UI_XSTR_COLOR_PINK, -1, HC_BTN(0, HC_ACCEPT)},
    },
    {
        {"R", 1512, 23, 14, UI_XSTR_COLOR_GREEN, -1, nullptr},
        {"G", 1513, 60, 14, UI_XSTR_COLOR_GREEN, -1, nullptr},
        {"B", 1514, 100, 14, UI_XSTR_COLOR_GREEN, -1, nullptr},
        {"I", 1515, 144, 14, UI_XSTR_COLOR_GREEN, -1, nullptr},
        {"On", 1285, 58, 536, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_GAUGE_ON)},
        {"Off", 1286, 58, 566, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_GAUGE_OFF)},
        {"Popup", 1453, 58, 596, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_GAUGE_POPUP)},
        {"Save", 1454, 82, 688, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_SAVE)},
        {"Amber", 1455, 582, 685, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_AMBER)},
        {"Blue", 1456, 582, 715, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_BLUE)},
        {"Green", 1457, 582, 745, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_GREEN)},
        {"Select", 1550, 760, 671, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_SELECT_ALL)},
        {"All", 1551, 760, 682, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_SELECT_ALL)},
        {"Reset", 1337, 850, 669, UI_XSTR_COLOR_GREEN, -1, HC_BTN(1, HC_RESET)},
        {"Accept", 1035, 930, 670, UI_XSTR_COLOR_PINK, -1, HC_BTN(1, HC_ACCEPT)},
    },
};
#undef HC_BTN

// One window serves both resolutions, unlike the tables above, which have a row for each. The same
// holds for the input box and the sliders that follow, so none of them can hold gadgets for two
// resolutions at once.
UI_WINDOW Hud_config_window;
UI_INPUTBOX Hud_config_inputbox;
// No positions are given here, so moving a slider is not a matter of editing this file's tables.
UI_SLIDER2 Hud_config_sliders[HC_NUM_SLIDERS];

// In this table the last number does equal the array index, 0 to 5, so a new entry must keep both
// in step. The fourth and fifth numbers are a second position, or -1, -1 for the first two
// buttons, which have none. That position cannot be scaled from one row to the other: for the last
// button it lies left of the button in the first row (564 against 571) but right of it in the
// second (946 against 914). Set it by hand for each resolution.
ui_button_info Scrollback_buttons[HC_RES_COUNT][SCROLLBACK_NUM_BUTTONS] = {
    {
        ui_button_info("LB_00", 1, 67, -1, -1, 0),
        ui_button_info("LB_01", 1, 307, -1, -1, 1),
        ui_button_info("LB_02", 111, 376, 108, 413, 2),
        ui_button_info("LB_03", 209, 376, 205, 413, 3),
        ui_button_info("LB_04", 12, 376, 7, 413, 4),
        ui_button_info("CB_05a", 571, 425, 564, 413, 5),
    },
    {
        ui_button_info("2_LB_00", 1, 108, -1, -1, 0),
        ui_button_info("2_LB_01", 1, 492, -1, -1, 1),
        ui_button_info("2_LB_02", 177, 602, 173, 661, 2),
        ui_button_info("2_LB_03", 335, 602, 335, 661, 3),
        ui_button_info("2_LB_04", 20, 602, 11, 661, 4),
        ui_button_info("2_CB_05a", 914, 681, 946, 661, 5),
    },
};
// Kept apart from Hud_config_window, so that setting up or closing one screen's window does not
// involve the other's gadgets.
UI_WINDOW Scrollback_window;

// The starting value comes from a function call, so it is normally set while the program's globals
// are being initialised, before main runs. The order of that work between source files is not
// fixed: another file's global initialiser that reads this timer may still see 0, and timestamp
// has to work without any set-up done in main.
int Target_refresh_timer = timestamp(0);
