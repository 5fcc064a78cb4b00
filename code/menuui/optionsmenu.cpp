// The options screen and its Detail tab.

#include "menuui/optionsmenu.h"
#include "menuui/optionsmenu_internal.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "menuui/mainhallmenu.h"
#include "menuui/techmenu.h"
#include "mission/missionbriefcommon.h"
#include "missionui/missionscreencommon.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "network/optionsmulti.h"
#include "osapi/osregistry.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "popup/popupdead.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "ui/ui.h"
#include "weapon/beam.h"

#include <cmath>
#include <cstdio>

// Rows of every table here are picked by resolution first: row 0 holds the 640x480 layout and row
// 1 the 1024x768 one. A new gadget needs an entry in both rows at the same index, since the code
// addresses gadgets by index whatever the resolution.
#define OPTIONS_NUM_RES 2
// Tab numbers double as indexes: buttons 0 to 2 switch to the tab of the same number, the frame
// lights button Options_tab, and the bitmap table has one row for each tab.
#define OPTIONS_NUM_TABS 3
// Indexes 0 to 6 show on every tab, 7 to 12 belong to the Options tab and 13 to 23 to the Detail
// tab. options_handle_button, detail_tab_button and the label owners all use these numbers
// literally, so inserting a row in the middle means renumbering all of them.
#define OPTIONS_NUM_BUTTONS 24
#define OPTIONS_NUM_SLIDERS 7
#define OPTIONS_NUM_DETAIL_SLIDERS 8
#define OPTIONS_NUM_LABELS 49
// The Detail tab's buttons are the table's last rows.
#define OPTIONS_FIRST_DETAIL_BUTTON 13

// Button flags.
#define OPTIONS_BUTTON_REPEATS 1
// The flags are bits tested with &, so one button may carry several. A quiet button gets no
// highlight action and therefore makes no sound when the pointer reaches it.
#define OPTIONS_BUTTON_QUIET 2

// Interface sounds.
#define OPTIONS_SOUND_TAB 4
#define OPTIONS_SOUND_SCREEN 5
#define OPTIONS_SOUND_ACCEPT 7
#define OPTIONS_SOUND_REFUSED 10
#define OPTIONS_SOUND_HIGHLIGHT 17
#define OPTIONS_SOUND_CHANGE 18
#define OPTIONS_SOUND_VOICE_TEST 30

// Milliseconds the refusal to open the HUD configuration stays on screen; the height below it is
// the same at both resolutions.
#define OPTIONS_OBSERVER_MESSAGE_MS 3500
#define OPTIONS_OBSERVER_MESSAGE_Y 450

// Audio stream type of voices.
#define OPTIONS_VOICE_STREAMS 2

// Sliders of the Options tab.
enum {
    // These values index the rows of Options_sliders and are added to LABEL_SLIDER for label
    // owners, so their order must match the table: SLIDER_SKILL is 6 and picks the last row, the
    // one with 5 positions.
    SLIDER_EFFECTS,
    SLIDER_MUSIC,
    SLIDER_VOICE,
    SLIDER_MOUSE,
    SLIDER_JOY_SENS,
    SLIDER_JOY_DEADZONE,
    SLIDER_SKILL,
};

// Holds the tab being shown. options_switch_tab changes it only after the old tab has been hidden,
// because the old value tells which tab to hide; every opening of the screen sets it back to the
// main tab.
int Options_tab = OPTIONS_TAB_MAIN;

namespace {

// One button: its fixed layout data together with the live gadget. The gadget lives in a static
// table, so its address stays valid for the labels that name it as owner, even before
// create_button has run on it.
struct options_buttons {
    const char *bitmap_name;
    int x, y;
    int hotspot;
    int tab;    // -1: every tab
    int flags;  // OPTIONS_BUTTON_
    UI_BUTTON button;

    // Takes only the layout data; the UI_BUTTON is default constructed here and becomes part of
    // the window in create_button.
    options_buttons(const char *name, int init_x, int init_y, int init_hotspot, int init_tab, int init_flags)
        : bitmap_name(name), x(init_x), y(init_y), hotspot(init_hotspot), tab(init_tab), flags(init_flags)
    {
    }
};

// One dot slider with its optional arrow buttons. A null more_name or less_name with hotspot and
// position -1 stands for a slider without arrows, as in the mouse, joystick, skill and detail
// rows.
struct op_sliders {
    const char *bitmap_name;
    int x, y;
    int hotspot;
    int dot_width;
    int positions;
    // The table lists the "more" arrow before the "less" one, while the gadget's create call takes
    // "less" first; create_slider swaps them.
    const char *more_name;
    int more_hotspot, more_x, more_y;
    const char *less_name;
    int less_hotspot, less_x, less_y;
    UI_DOT_SLIDER_NEW slider;

    op_sliders(const char *name, int init_x, int init_y, int init_hotspot, int init_dot_width, int init_positions,
               const char *more, int init_more_hotspot, int init_more_x, int init_more_y, const char *less,
               int init_less_hotspot, int init_less_x, int init_less_y)
        : bitmap_name(name), x(init_x), y(init_y), hotspot(init_hotspot), dot_width(init_dot_width),
          positions(init_positions), more_name(more), more_hotspot(init_more_hotspot), more_x(init_more_x),
          more_y(init_more_y), less_name(less), less_hotspot(init_less_hotspot), less_x(init_less_x),
          less_y(init_less_y)
    {
    }
};

// Pictures of one tab. The handles are -1 while nothing is loaded, and both the refusal in
// options_switch_tab and the releases in options_menu_close rely on that.
struct options_tab_bitmap {
    const char *background_name;
    const char *mask_name;
    int background;
    int mask;
};

// On/off pairs are not ordered alike: on the Options tab the "off" button comes first (7 off, 8
// on; 9 off, 10 on), on the Detail tab the "on" button does (13 on, 14 off). The callers of
// draw_pair pass the indexes accordingly.
options_buttons Options_buttons[OPTIONS_NUM_RES][OPTIONS_NUM_BUTTONS] = {
    {
        {"OPT_00", 17, 2, 0, -1, 0},
        {"OPT_01", 102, 2, 1, -1, 0},
        {"OPT_02", 170, 2, 2, -1, 0},
        {"OPT_03", 10, 444, 3, -1, 0},
        {"OPT_04", 411, 444, 4, -1, 0},
        {"OPT_05", 506, 444, 5, -1, 0},
        {"OPT_06", 576, 434, 6, -1, 0},
        {"OMB_07", 51, 74, 7, 0, OPTIONS_BUTTON_QUIET},
        {"OMB_08", 106, 74, 8, 0, OPTIONS_BUTTON_QUIET},
        {"OMB_18", 51, 266, 18, 0, OPTIONS_BUTTON_QUIET},
        {"OMB_19", 106, 266, 19, 0, OPTIONS_BUTTON_QUIET},
        {"OMB_26", 578, 149, 26, 0, OPTIONS_BUTTON_REPEATS},
        {"OMB_27", 607, 149, 27, 0, OPTIONS_BUTTON_REPEATS},
        {"ODB_21", 597, 261, 21, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_20", 539, 261, 20, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_23", 597, 307, 23, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_22", 539, 307, 22, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_25", 597, 354, 25, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_24", 539, 354, 24, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_14", 614, 76, 14, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_15", 614, 96, 15, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_16", 614, 114, 16, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_17", 614, 133, 17, 2, OPTIONS_BUTTON_QUIET},
        {"ODB_18", 614, 152, 18, 2, OPTIONS_BUTTON_QUIET},
    },
    {
        {"2_OPT_00", 27, 4, 0, -1, 0},
        {"2_OPT_01", 164, 4, 1, -1, 0},
        {"2_OPT_02", 272, 4, 2, -1, 0},
        {"2_OPT_03", 16, 711, 3, -1, 0},
        {"2_OPT_04", 657, 711, 4, -1, 0},
        {"2_OPT_05", 809, 711, 5, -1, 0},
        {"2_OPT_06", 922, 694, 6, -1, 0},
        {"2_OMB_07", 81, 118, 7, 0, OPTIONS_BUTTON_QUIET},
        {"2_OMB_08", 170, 118, 8, 0, OPTIONS_BUTTON_QUIET},
        {"2_OMB_18", 81, 425, 18, 0, OPTIONS_BUTTON_QUIET},
        {"2_OMB_19", 170, 425, 19, 0, OPTIONS_BUTTON_QUIET},
        {"2_OMB_26", 925, 238, 26, 0, OPTIONS_BUTTON_REPEATS},
        {"2_OMB_27", 971, 238, 27, 0, OPTIONS_BUTTON_REPEATS},
        {"2_ODB_21", 956, 417, 21, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_20", 863, 417, 20, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_23", 956, 492, 23, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_22", 863, 492, 22, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_25", 956, 567, 25, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_24", 863, 567, 24, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_14", 983, 122, 14, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_15", 983, 153, 15, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_16", 983, 183, 16, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_17", 983, 213, 17, 2, OPTIONS_BUTTON_QUIET},
        {"2_ODB_18", 983, 243, 18, 2, OPTIONS_BUTTON_QUIET},
    },
};

// Rows follow the SLIDER_ enum. The first six sliders have 10 positions, and the volume code
// divides by 9, the highest level; changing the count of a volume slider means changing that
// divisor and the rounding in options_menu_init and options_accept too.
op_sliders Options_sliders[OPTIONS_NUM_RES][OPTIONS_NUM_SLIDERS] = {
    {
        {"OMB_10", 31, 139, 10, 20, 10, "OMB_11", 11, 226, 137, "OMB_09", 9, 4, 137},
        {"OMB_13", 31, 174, 13, 20, 10, "OMB_14", 14, 226, 172, "OMB_12", 12, 4, 172},
        {"OMB_16", 31, 209, 16, 20, 10, "OMB_17", 17, 226, 206, "OMB_15", 15, 4, 206},
        {"OMB_20", 6, 316, 20, 20, 10, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"OMB_28", 440, 259, 28, 20, 10, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"OMB_29", 440, 290, 29, 20, 10, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"OMB_21", 440, 75, 21, 36, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
    },
    {
        {"2_OMB_10", 50, 223, 10, 32, 10, "2_OMB_11", 11, 361, 219, "2_OMB_09", 9, 7, 219},
        {"2_OMB_13", 50, 281, 13, 32, 10, "2_OMB_14", 14, 361, 275, "2_OMB_12", 12, 7, 275},
        {"2_OMB_16", 50, 335, 16, 32, 10, "2_OMB_17", 17, 361, 330, "2_OMB_15", 15, 7, 330},
        {"2_OMB_20", 9, 505, 20, 32, 10, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_OMB_28", 704, 414, 28, 32, 10, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_OMB_29", 704, 464, 29, 32, 10, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_OMB_21", 704, 120, 21, 60, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
    },
};

// Row i edits the setting that detail_slider_setting(i) returns, so the two must be kept in the
// same order. The last row stands apart on the right of the screen and edits the lighting.
op_sliders Options_detail_sliders[OPTIONS_NUM_RES][OPTIONS_NUM_DETAIL_SLIDERS] = {
    {
        {"ODB_07", 21, 71, 7, 20, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"ODB_08", 21, 119, 8, 20, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"ODB_09", 21, 166, 9, 20, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"ODB_10", 21, 212, 10, 20, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"ODB_11", 21, 260, 11, 20, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"ODB_12", 21, 307, 12, 20, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"ODB_13", 21, 354, 13, 20, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"ODB_19", 518, 212, 19, 20, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
    },
    {
        {"2_ODB_07", 34, 114, 7, 32, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_ODB_08", 34, 190, 8, 32, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_ODB_09", 34, 265, 9, 32, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_ODB_10", 34, 340, 10, 32, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_ODB_11", 34, 416, 11, 32, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_ODB_12", 34, 492, 12, 32, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_ODB_13", 34, 567, 13, 32, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
        {"2_ODB_19", 829, 340, 19, 32, 5, nullptr, -1, -1, -1, nullptr, -1, -1, -1},
    },
};

// The middle row has no names because the Multi tab supplies its own background through
// options_multi_background_bitmap. Its handles stay -1, so code that demands a mask has to exempt
// that tab.
options_tab_bitmap Options_tab_bitmaps[OPTIONS_NUM_RES][OPTIONS_NUM_TABS] = {
    {{"OptionsMain", "OptionsMain-M", -1, -1}, {nullptr, nullptr, -1, -1}, {"OptionsDetail", "OptionsDetail-M", -1, -1}},
    {{"2_OptionsMain", "2_OptionsMain-M", -1, -1},
     {nullptr, nullptr, -1, -1},
     {"2_OptionsDetail", "2_OptionsDetail-M", -1, -1}},
};

// Which gadget a label belongs to.
#define LABEL_MAIN_GROUP 100
// Owner numbers below OPTIONS_NUM_BUTTONS are button indexes, so these group values must stay
// above the button count, and the ranges starting at 200 and 300 must not overlap.
#define LABEL_DETAIL_GROUP 101
#define LABEL_DETAIL_SLIDER 200  // + slider: the Detail group at 640x480, the slider at 1024x768
#define LABEL_SLIDER 300         // + Options-tab slider

// A text drawn by the window on behalf of an owner gadget. The owner ties it to a tab: when
// options_switch_tab hides the main group, for instance, that group stands for the headings that
// belong to no single button.
struct options_label {
    const char *text;
    int id;
    // Index 0 is the position at 640x480, index 1 the one at 1024x768. "Accept", for example, sits
    // at (573, 412) or at (927, 672).
    int x[OPTIONS_NUM_RES], y[OPTIONS_NUM_RES];
    int owner;
    int colour_set;
};

// The "Off" and "On" texts repeat with the same string number but different owners, one for each
// button of a pair, so an entry is identified by its owner and not by its text.
const options_label Options_labels[OPTIONS_NUM_LABELS] = {
    {"Options", 1036, {10, 16}, {35, 57}, 0, 0},
    {"Multi", 1042, {97, 172}, {35, 57}, 1, 0},
    {"Detail", 1351, {166, 283}, {35, 57}, 2, 0},
    {"Exit", 1059, {8, 13}, {417, 685}, 3, 1},
    {"Game", 1412, {8, 13}, {430, 696}, 3, 1},
    {"Control", 1352, {409, 655}, {418, 685}, 4, 0},
    {"Config", 1353, {409, 655}, {430, 696}, 4, 0},
    {"HUD", 1354, {504, 806}, {418, 685}, 5, 0},
    {"Config", 1415, {504, 806}, {430, 696}, 5, 0},
    {"Accept", 1035, {573, 927}, {412, 672}, 6, 1},
    {"Preset Detail Levels", 1355, {455, 809}, {56, 90}, LABEL_DETAIL_GROUP, 0},
    {"Low", 1160, {570, 944}, {82, 131}, 19, 0},
    {"Medium", 1161, {550, 924}, {100, 161}, 20, 0},
    {"High", 1162, {568, 942}, {120, 192}, 21, 0},
    {"Very High", 1163, {530, 903}, {139, 222}, 22, 0},
    {"Custom", 1356, {546, 922}, {158, 252}, 23, 0},
    {"Off", 1286, {509, 835}, {267, 427}, 14, 0},
    {"On", 1285, {573, 936}, {267, 427}, 13, 0},
    {"Off", 1286, {509, 835}, {314, 503}, 16, 0},
    {"On", 1285, {573, 936}, {314, 503}, 15, 0},
    {"Off", 1286, {509, 835}, {361, 578}, 18, 0},
    {"On", 1285, {573, 936}, {361, 578}, 17, 0},
    {"Planets/Backgrounds", 1357, {455, 808}, {244, 391}, LABEL_DETAIL_GROUP, 0},
    {"Target View Rendering", 1358, {446, 799}, {291, 466}, LABEL_DETAIL_GROUP, 0},
    {"Weapon Extras", 1359, {497, 850}, {338, 542}, LABEL_DETAIL_GROUP, 0},
    {"Model Detail", 1360, {27, 44}, {56, 99}, LABEL_DETAIL_SLIDER + 0, 0},
    {"Nebula Detail", 1361, {27, 44}, {103, 175}, LABEL_DETAIL_SLIDER + 1, 0},
    {"3D Hardware Textures", 1362, {27, 44}, {150, 250}, LABEL_DETAIL_SLIDER + 2, 0},
    {"Particles", 1363, {27, 44}, {197, 325}, LABEL_DETAIL_SLIDER + 3, 0},
    {"Impact Effects", 1364, {27, 44}, {244, 401}, LABEL_DETAIL_SLIDER + 4, 0},
    {"Shield Hit Effects", 1365, {27, 44}, {291, 476}, LABEL_DETAIL_SLIDER + 5, 0},
    {"Stars", 1366, {27, 44}, {338, 552}, LABEL_DETAIL_SLIDER + 6, 0},
    {"Lighting", 1367, {549, 903}, {197, 326}, LABEL_DETAIL_SLIDER + 7, 0},
    {"Briefing Voice", 1368, {14, 23}, {58, 93}, LABEL_MAIN_GROUP, 0},
    {"Off", 1286, {20, 32}, {81, 130}, 7, 0},
    {"On", 1285, {83, 134}, {81, 130}, 8, 0},
    {"Volume", 1369, {14, 23}, {111, 178}, LABEL_MAIN_GROUP, 0},
    {"Effects", 1370, {20, 33}, {130, 209}, LABEL_MAIN_GROUP, 0},
    {"Music", 1371, {20, 33}, {165, 264}, LABEL_MAIN_GROUP, 0},
    {"Voice", 1372, {20, 33}, {199, 319}, LABEL_MAIN_GROUP, 0},
    {"Mouse", 1373, {14, 23}, {249, 399}, LABEL_MAIN_GROUP, 0},
    {"Off", 1286, {20, 32}, {273, 437}, 9, 0},
    {"On", 1285, {83, 134}, {273, 437}, 10, 0},
    {"Sensitivity", 1529, {20, 34}, {297, 477}, LABEL_SLIDER + SLIDER_MOUSE, 0},
    {"Skill Level", 1509, {533, 854}, {58, 93}, LABEL_MAIN_GROUP, 0},
    {"Brightness", 1375, {532, 852}, {133, 214}, LABEL_MAIN_GROUP, 0},
    {"Joystick", 1376, {556, 891}, {231, 370}, LABEL_MAIN_GROUP, 0},
    {"Sensitivity", 1374, {538, 861}, {250, 400}, LABEL_MAIN_GROUP, 0},
    {"Deadzone", 1377, {538, 861}, {281, 451}, LABEL_MAIN_GROUP, 0},
};

// Fixed positions per resolution.
const int Options_gamma_rect[OPTIONS_NUM_RES][4] = {{435, 179, 195, 28}, {692, 287, 308, 44}};
// Left edge, text height and width of the box in which the skill name is centred. A name 55 pixels
// wide at 640x480 starts at 468 + (155 - 55) / 2 = 518.
const int Options_skill_box[OPTIONS_NUM_RES][3] = {{468, 104, 155}, {750, 169, 246}};
const int Options_gamma_text[OPTIONS_NUM_RES][2] = {{489, 159}, {779, 254}};

// Which detail setting each detail slider edits.
int *detail_slider_setting(int slider)
{
    // Returns a pointer so that one loop can both load the sliders from the settings and store
    // them back. Any index from 7 up gives the lighting; callers pass 0 to 7.
    switch (slider) {
    case 0: return &Detail.model_detail_distance;
    case 1: return &Detail.nebula_detail;
    case 2: return &Detail.effects_detail;
    case 3: return &Detail.particle_amount;
    case 4: return &Detail.debris_amount;
    case 5: return &Detail.shield_effects;
    case 6: return &Detail.star_count;
    default: return &Detail.lighting;
    }
}

// The window owns the event handling and drawing of the screen's gadgets. It is created in
// options_menu_init and destroyed in options_menu_close.
UI_WINDOW Options_window;
// The two groups are gadgets of zero size that serve only as owners of labels; hiding a group is
// how the labels of a whole tab are switched off.
UI_GADGET Options_main_group;
UI_GADGET Options_detail_group;

// Chosen once at each opening and used by every accessor until the close, so that the gadgets
// created, shown and released are always from the same table row.
int Options_res = GR_640;
// Both flags mean "built since the screen was opened". The Multi and Detail tabs are built at
// their first visit, and options_menu_close clears the flags so that the next opening builds them
// anew.
int Options_multi_inited = 0;
int Options_detail_inited = 0;

// Values put back by Escape.
float Backup_sound_volume;
// Mouse sensitivity, the joystick settings and the brightness have no copy here: changes to them
// stay when the player leaves with Escape.
float Backup_music_volume;
float Backup_voice_volume;
int Backup_skill_level;
int Backup_brief_voice;
int Backup_mouse_flight;
// Filled when the Detail tab is built, not when the screen opens, so it is meaningful only while
// Options_detail_inited is set; options_accept checks the flag before using it.
detail_levels Backup_detail;

// Last slider positions seen, to notice changes.
int Sound_volume_position;
// Comparing positions instead of volumes keeps an untouched volume exact. A stored 0.5 shows as
// position (int)(0.5 * 9 + 0.5) = 5; as long as the slider stays at 5 nothing is written, and the
// volume does not drift to 5/9.
int Music_volume_position;
int Voice_volume_position;
// Used only to decide when to play the change sound; the settings themselves are written from the
// sliders in every frame of the Detail tab.
int Detail_positions[OPTIONS_NUM_DETAIL_SLIDERS];

// Handle of the sample played when the voice volume changes, -1 when there is none. Go through
// stop_voice_test to drop it, so that the sound is stopped as well.
int Voice_test_sound = -1;
int Observer_message_until = 0;  // timestamp; 0 none
color Options_colour_grey;
color Options_colour_white;

UI_BUTTON &opt_button(int i)
{
    return Options_buttons[Options_res][i].button;
}

UI_DOT_SLIDER_NEW &opt_slider(int i)
{
    return Options_sliders[Options_res][i].slider;
}

UI_DOT_SLIDER_NEW &detail_slider(int i)
{
    return Options_detail_sliders[Options_res][i].slider;
}

// Has the plain function form that set_highlight_action needs; create_button installs it on the
// buttons that are not quiet.
void play_highlight()
{
    gamesnd_play_interface_sound(OPTIONS_SOUND_HIGHLIGHT);
}

// Adds one table entry to the window. An entry without a picture is still created, so the loops
// over all buttons can address it, but it is hidden and gets no region of the mask.
void create_button(options_buttons &b)
{
    b.button.create(&Options_window, "", b.x, b.y, 60, 30, (b.flags & OPTIONS_BUTTON_REPEATS) ? 1 : 0, 1);
    if (!b.bitmap_name) {
        b.button.hide();
        return;
    }
    b.button.set_bmaps(b.bitmap_name, 3, 1);
    if (!(b.flags & OPTIONS_BUTTON_QUIET)) {
        b.button.set_highlight_action(play_highlight);
    }
    b.button.link_hotspot(b.hotspot);
}

// Passes the layout of one table row on to the gadget. The level is not set here: the caller has
// to fill it from the settings before the next frame reads the sliders, or the gadget's own
// starting level would end up in the settings.
void create_slider(op_sliders &s)
{
    s.slider.create(&Options_window, s.x, s.y, s.positions, s.bitmap_name, s.hotspot, s.less_name, s.less_hotspot,
                    s.less_x, s.less_y, s.more_name, s.more_hotspot, s.more_x, s.more_y, s.dot_width);
}

// Works on a table row of either kind of slider. Showing also enables the skill slider, so a
// caller that shows the Options sliders must apply the skill lock afterwards, as show_tab_gadgets
// does.
void show_sliders(op_sliders *table, int count, bool on)
{
    for (int i = 0; i < count; i++) {
        if (on) {
            table[i].slider.enable();
            table[i].slider.unhide();
        } else {
            table[i].slider.hide();
            table[i].slider.disable();
        }
    }
}

// The skill level is locked throughout a multiplayer game, and in single player during a mission
// unless the popupdead popup is active, which leaves the player free to change it.
bool skill_locked()
{
    if (game_is_multiplayer()) {
        return true;
    }
    return game_is_in_mission() && !popupdead_is_active();
}

// Only ever disables. Unlocking happens through show_sliders, which enables all sliders before
// this is called again.
void apply_skill_lock()
{
    if (skill_locked()) {
        opt_slider(SLIDER_SKILL).disable();
    }
}

// Brings the shared window into line with Options_tab: mask, buttons, sliders and the tab's own
// gadgets. It does not hide what the previous tab had shown on the Multi and Detail side;
// options_switch_tab does that first.
void show_tab_gadgets()
{
    const int res = Options_res;
    if (Options_tab != OPTIONS_TAB_MULTI && Options_tab_bitmaps[res][Options_tab].mask >= 0) {
        Options_window.set_mask_bmap_id(Options_tab_bitmaps[res][Options_tab].mask,
                                        Options_tab_bitmaps[res][Options_tab].mask_name);
    }
    // Marks mask regions already given to a button. Hotspot numbers repeat between tabs (18 is the
    // mouse "off" button on one and the custom preset on the other), so a region must go to a
    // button of the current tab; if two qualified, the earlier table row would win.
    bool taken[256] = {};
    for (options_buttons &b : Options_buttons[res]) {
        const bool mine = b.tab == -1 || b.tab == Options_tab;
        if (mine && b.hotspot >= 0 && b.hotspot < 256 && !taken[b.hotspot]) {
            taken[b.hotspot] = true;
            b.button.enable();
            b.button.unhide();
        } else {
            b.button.disable();
            b.button.hide();
        }
    }
    show_sliders(Options_sliders[res], OPTIONS_NUM_SLIDERS, Options_tab == OPTIONS_TAB_MAIN);
    // Must follow show_sliders, which has just enabled every slider of the main tab, the skill one
    // included.
    apply_skill_lock();
    if (Options_tab == OPTIONS_TAB_MULTI) {
        options_multi_show();
    } else if (Options_tab == OPTIONS_TAB_DETAIL) {
        show_sliders(Options_detail_sliders[res], OPTIONS_NUM_DETAIL_SLIDERS, true);
        Options_detail_group.unhide();
    }
}

// Counterpart of the Detail branch in show_tab_gadgets. The buttons are left alone here, since
// show_tab_gadgets disables those that are not of the new tab.
void hide_detail_tab()
{
    show_sliders(Options_detail_sliders[Options_res], OPTIONS_NUM_DETAIL_SLIDERS, false);
    Options_detail_group.hide();
}

// ---------------------------------------------------------------- Detail tab

void detail_sliders_from_settings()
{
    // Updating the remembered position along with the level keeps the next frame from taking the
    // change for a move by the player and playing a second sound. Whatever changes Detail while
    // the tab is open must call this, because the frame copies the sliders back over the settings.
    for (int i = 0; i < OPTIONS_NUM_DETAIL_SLIDERS; i++) {
        detail_slider(i).level = *detail_slider_setting(i);
        Detail_positions[i] = detail_slider(i).level;
    }
}

// Runs once per opening of the screen, at the first switch to the Detail tab. The copy of the
// settings comes first, before any slider or button of the tab can alter them.
void options_detail_tab_build()
{
    const int res = Options_res;
    Backup_detail = Detail;
    for (int tab = OPTIONS_TAB_DETAIL; tab == OPTIONS_TAB_DETAIL; tab++) {
        options_tab_bitmap &t = Options_tab_bitmaps[res][tab];
        t.background = bm_load(t.background_name);
        t.mask = bm_load(t.mask_name);
    }
    // options_menu_init creates only the buttons below OPTIONS_FIRST_DETAIL_BUTTON; the rest wait
    // until here.
    for (int i = OPTIONS_FIRST_DETAIL_BUTTON; i < OPTIONS_NUM_BUTTONS; i++) {
        create_button(Options_buttons[res][i]);
    }
    for (op_sliders &s : Options_detail_sliders[res]) {
        create_slider(s);
    }
    detail_sliders_from_settings();
}

// Buttons 13 to 23; true when the index was one of them.
bool detail_tab_button(int i)
{
    switch (i) {
    case 13: Detail.planets_and_suns = 1; break;
    case 14: Detail.planets_and_suns = 0; break;
    case 15: Detail.target_view_model = 1; break;
    case 16: Detail.target_view_model = 0; break;
    case 17: Detail.weapon_trails = 1; break;
    case 18: Detail.weapon_trails = 0; break;
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        // Buttons 19 to 22 map to presets 0 to 3, so "High", button 21, sets preset 2. Button 23
        // asks for the custom preset.
        detail_level_set(i == 23 ? DETAIL_PRESET_CUSTOM : i - 19);
        // Without this the old slider positions would overwrite the preset in the same frame.
        detail_sliders_from_settings();
        break;
    default: return false;
    }
    gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
    return true;
}

// Draws button on in frame 2 and off in frame 0, each unless held down.
void draw_pair(int on_button, int off_button, int value)
{
    // Both buttons are repainted from the setting in every frame, after the window has drawn them,
    // so the pair shows the stored value and not the last click. A button held down keeps the
    // picture the window gave it.
    UI_BUTTON &on = opt_button(on_button);
    UI_BUTTON &off = opt_button(off_button);
    if (!on.button_down()) {
        on.draw_forced(value ? UI_FRAME_DOWN : UI_FRAME_NORMAL);
    }
    if (!off.button_down()) {
        off.draw_forced(value ? UI_FRAME_NORMAL : UI_FRAME_DOWN);
    }
}

// Runs after the window has processed input and drawn its gadgets. The order inside matters too:
// sliders go into the settings first, then the preset is worked out from them, then the preset
// button is lit.
void options_detail_tab_frame()
{
    for (int i = 0; i < OPTIONS_NUM_DETAIL_SLIDERS; i++) {
        if (detail_slider(i).level != Detail_positions[i]) {
            Detail_positions[i] = detail_slider(i).level;
            gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
        }
        *detail_slider_setting(i) = detail_slider(i).level;
    }
    // The nebula code is told its level by a call in every frame of this tab, in addition to the
    // value stored in Detail.
    neb2_set_detail_level(Detail.nebula_detail);

    draw_pair(13, 14, Detail.planets_and_suns);
    draw_pair(15, 16, Detail.target_view_model);
    draw_pair(17, 18, Detail.weapon_trails);

    // Once custom, the settings stay custom until a preset is pressed.
    if (Detail.preset != DETAIL_PRESET_CUSTOM) {
        Detail.preset = detail_level_get_preset();
    }
    // All five preset buttons are drawn unlit first, then the current one is drawn over in its lit
    // frame, so no record of the previously lit button is needed.
    for (int i = 19; i <= 23; i++) {
        if (!opt_button(i).button_down()) {
            opt_button(i).draw_forced(UI_FRAME_NORMAL);
        }
    }
    // Preset 1 lights button 20, "Medium". The custom value and any number outside the presets
    // light button 23.
    const int current = Detail.preset >= 0 && Detail.preset < DETAIL_NUM_PRESETS ? 19 + Detail.preset : 23;
    if (!opt_button(current).button_down()) {
        opt_button(current).draw_forced(UI_FRAME_DOWN);
    }
}

// ---------------------------------------------------------------- Options tab

void options_switch_tab(int target)
{
    const int res = Options_res;
    // Refused before anything is touched, so the current tab stays fully usable behind the popup.
    if (target == OPTIONS_TAB_MULTI && Multiplayer_disabled) {
        game_feature_disabled_popup();
        return;
    }
    if (target == OPTIONS_TAB_MULTI && !Options_multi_inited) {
        // The tab is closed right after it is built because showing it is the work of
        // show_tab_gadgets, which runs for a first visit and a later one alike.
        options_multi_init(&Options_window);
        options_multi_close();
        Options_multi_inited = 1;
    }
    if (target == OPTIONS_TAB_DETAIL && !Options_detail_inited) {
        options_detail_tab_build();
        hide_detail_tab();
        Options_detail_inited = 1;
    }
    // The group carrying the Options tab's headings is switched here alone; show_tab_gadgets
    // handles the sliders and buttons but not this group.
    if (target == OPTIONS_TAB_MAIN) {
        Options_main_group.enable();
        Options_main_group.unhide();
        show_sliders(Options_sliders[res], OPTIONS_NUM_SLIDERS, true);
    } else {
        Options_main_group.hide();
        Options_main_group.disable();
        show_sliders(Options_sliders[res], OPTIONS_NUM_SLIDERS, false);
    }
    // A negative mask means the picture did not load. The Multi tab is exempt because its row of
    // the bitmap table never holds a mask.
    if (target != OPTIONS_TAB_MULTI && Options_tab_bitmaps[res][target].mask < 0) {
        gamesnd_play_interface_sound(OPTIONS_SOUND_REFUSED);
        return;
    }
    // Options_tab still names the tab being left at this point, which is why it is assigned only
    // afterwards.
    if (Options_tab == OPTIONS_TAB_MULTI) {
        options_multi_close();
    } else if (Options_tab == OPTIONS_TAB_DETAIL) {
        hide_detail_tab();
    }
    Options_tab = target;
    show_tab_gadgets();
    gamesnd_play_interface_sound(OPTIONS_SOUND_TAB);
}

// Writes the brightness with a decimal point whatever the locale.
void write_gamma_setting(int hundredths)
{
    // Whole numbers are formatted because %f would follow the locale's decimal sign. 105 gives
    // "1.05": the two-digit field keeps the zero that "%d.%d" would lose. The value must not be
    // negative, which the limits in options_step_gamma take care of.
    char text[32];
    snprintf(text, sizeof(text), "%d.%02d", hundredths / 100, hundredths % 100);
    settings_write_string(nullptr, "GammaD3D", text);
}

// Changes the brightness by a signed number of hundredths, applies it to the display and stores it
// at once. Working in whole hundredths keeps repeated steps from gathering rounding error.
void options_step_gamma(int delta_hundredths)
{
    // Rounds instead of truncating: a float such as 1.15 may lie slightly under its decimal value,
    // and cutting 114.99999 down to 114 would lose a hundredth at a step.
    int h = (int)lroundf(game_gamma * 100.0f) + delta_hundredths;
    // Reaching a limit exactly counts as a normal change; only a step that would go beyond it is
    // held at the limit and answered with the refusal sound.
    if (h < OPTIONS_GAMMA_MIN_HUNDREDTHS) {
        h = OPTIONS_GAMMA_MIN_HUNDREDTHS;
        gamesnd_play_interface_sound(OPTIONS_SOUND_REFUSED);
    } else if (h > OPTIONS_GAMMA_MAX_HUNDREDTHS) {
        h = OPTIONS_GAMMA_MAX_HUNDREDTHS;
        gamesnd_play_interface_sound(OPTIONS_SOUND_REFUSED);
    } else {
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
    }
    game_gamma = (float)h / 100.0f;
    // A display without gamma ramps (a virtual one among them) keeps the
    // value all the same: it is stored below and used where ramps exist.
    if (gr_screen.gf_set_gamma) {
        gr_screen.gf_set_gamma(game_gamma);
    }
    write_gamma_setting(h);
}

// The grey bands match the checkered ones' mean brightness when the gamma
// suits the display.
void options_draw_gamma_test()
{
    // The rectangle holds x, y, width and height. The pixel buffer below has room for exactly the
    // larger one, 308 by 44, so a bigger rectangle needs a bigger buffer.
    const int *r = Options_gamma_rect[Options_res];
    const int w = r[2], h = r[3];
    // Solves (level / 255) ^ gamma = 0.5 for the level: gamma 1 gives 127.5, cut to 127, and gamma
    // 2 gives about 180. A gamma of zero or below is treated as 1 to keep the division valid.
    float level = 255.0f * powf(0.5f, 1.0f / (game_gamma > 0.0f ? game_gamma : 1.0f));
    int g = (int)level;
    if (g < 0) {
        g = 0;
    } else if (g > 255) {
        g = 255;
    }
    static ushort pixels[308 * 44];
    // The colours must be packed while the texture format is selected, since they end up in a
    // bitmap; the screen format is selected again straight after, so that later packing is not
    // affected.
    bm_select_texture_format();
    const ushort white = bm_pack_16(255, 255, 255, 255);
    const ushort black = bm_pack_16(0, 0, 0, 255);
    const ushort grey = bm_pack_16((ubyte)g, (ubyte)g, (ubyte)g, 255);
    bm_select_screen_format();
    for (int row = 0; row < h; row++) {
        for (int col = 0; col < w; col++) {
            ushort p;
            // Bands are 20 pixels wide: columns 0 to 19 are checkered, 20 to 39 grey, and so on.
            // In a checkered band a pixel is white when its row and column are both even or both
            // odd, so half of the pixels are white.
            if ((col / 20) & 1) {
                p = grey;
            } else {
                p = ((col & 1) == (row & 1)) ? white : black;
            }
            pixels[row * w + col] = p;
        }
    }
    // The pattern depends on the gamma, so the bitmap is made afresh in each frame and released
    // after drawing. If it cannot be created, the frame goes on without the pattern.
    const int bitmap = bm_create(16, w, h, pixels, 0);
    if (bitmap < 0) {
        return;
    }
    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(r[0], r[1], true);
    bm_release(bitmap);
}

// May be called at any time: with no sample, or one that has already ended, it merely sets the
// handle to -1.
void stop_voice_test()
{
    if (Voice_test_sound >= 0 && snd_is_playing(Voice_test_sound)) {
        snd_stop(Voice_test_sound);
    }
    Voice_test_sound = -1;
}

// Runs in every frame on every tab and carries slider moves into the settings. A setting is
// written only when its slider differs from the last known value, which is also what triggers the
// sound.
void options_read_sliders()
{
    int pos = opt_slider(SLIDER_EFFECTS).level;
    if (pos != Sound_volume_position) {
        Sound_volume_position = pos;
        Master_sound_volume = (float)pos / 9.0f;
        main_hall_reset_ambient_vol();
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
    }
    pos = opt_slider(SLIDER_MUSIC).level;
    if (pos != Music_volume_position) {
        Music_volume_position = pos;
        Event_music_volume = (float)pos / 9.0f;
        // Raising the volume above zero enables the music. At zero the music is only turned down
        // here; the Accept button closes it if the volume is still zero then.
        if (Event_music_volume > 0.0f) {
            event_music_enable();
        }
        event_music_set_volume(Event_music_volume);
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
    }
    pos = opt_slider(SLIDER_VOICE).level;
    if (pos != Voice_volume_position) {
        Voice_volume_position = pos;
        Master_voice_volume = (float)pos / 9.0f;
        audio_stream_set_type_volume(Master_voice_volume, OPTIONS_VOICE_STREAMS);
        // The earlier sample is stopped before a new one starts, so dragging the slider does not
        // pile up voices. The sample takes the place of the usual change sound.
        stop_voice_test();
        // The interface sound table may be shorter than this index, so the size is checked before
        // the entry is read. If the sound does not load, the handle stays -1.
        if (OPTIONS_SOUND_VOICE_TEST < Num_interface_sounds) {
            const int slot = snd_load(&Snds_iface[OPTIONS_SOUND_VOICE_TEST]);
            if (slot >= 0) {
                Voice_test_sound = snd_play_raw(slot, 0.0f, 1.0f);
            }
        }
    }
    pos = opt_slider(SLIDER_MOUSE).level;
    if (pos != mouse_sensitivity) {
        mouse_sensitivity = pos;
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
    }
    pos = opt_slider(SLIDER_JOY_SENS).level;
    if (pos != Joy_sensitivity) {
        Joy_sensitivity = pos;
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
    }
    // The dead zone moves in steps of 5: position 3 means 15, and the highest position, 9, means
    // 45.
    pos = opt_slider(SLIDER_JOY_DEADZONE).level * 5;
    if (pos != Joy_dead_zone) {
        Joy_dead_zone = pos;
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
    }
    // A locked skill belongs to the game (in multiplayer its host sets it):
    // the disabled slider only shows it and must not put back the value it
    // was opened with.
    if (skill_locked()) {
        opt_slider(SLIDER_SKILL).level = game_skill_level;
        return;
    }
    pos = opt_slider(SLIDER_SKILL).level;
    if (pos != game_skill_level) {
        game_skill_level = pos;
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
    }
}

// Carries out the action of one button by table index. Keyboard shortcuts call it too, so a key
// and its button behave the same. Indexes from 13 up go to detail_tab_button.
void options_handle_button(int i)
{
    switch (i) {
    case 0:
    case 1:
    case 2:
        // Pressing the button of the tab already shown does nothing, not even a sound.
        if (Options_tab != i) {
            options_switch_tab(i);
        }
        break;
    case 3:
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
        // The result is the index of the choice, so 1 is "Yes". Every other result, including one
        // that stands for no choice at all, leaves the game running.
        if (popup(POPUP_NO_NETWORK | POPUP_BODY_LARGE, 2, XSTR("&No", 506), XSTR("&Yes", 505), "%s",
                  XSTR("Exit Game?", 374)) == 1) {
            gameseq_post_event(GS_EVENT_QUIT_GAME);
        }
        break;
    case 4:
        gamesnd_play_interface_sound(OPTIONS_SOUND_SCREEN);
        gameseq_post_event(GS_EVENT_CONTROL_CONFIG);
        break;
    case 5:
        // An observer in a multiplayer game gets the refusal sound and a timed message, which
        // options_menu_do_frame draws until the timestamp passes.
        if (game_is_multiplayer() && multi_is_observer()) {
            gamesnd_play_interface_sound(OPTIONS_SOUND_REFUSED);
            Observer_message_until = timestamp(OPTIONS_OBSERVER_MESSAGE_MS);
        } else {
            gamesnd_play_interface_sound(OPTIONS_SOUND_SCREEN);
            gameseq_post_event(GS_EVENT_HUD_CONFIG);
        }
        break;
    case 6:
        // The Multi tab has settings to take over only if it was visited since the screen opened.
        // The settings of the other tabs took effect as they were changed, so nothing has to be
        // copied here.
        if (Options_multi_inited) {
            options_multi_accept();
        }
        if (Event_music_volume <= 0.0f) {
            event_music_level_close();
        }
        gamesnd_play_interface_sound(OPTIONS_SOUND_ACCEPT);
        gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
        break;
    case 7:
    case 8:
        Briefing_voice_enabled = i == 8 ? 1 : 0;
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
        break;
    case 9:
    case 10:
        mouse_flight = i == 10 ? 1 : 0;
        gamesnd_play_interface_sound(OPTIONS_SOUND_CHANGE);
        break;
    case 11:
        options_step_gamma(-OPTIONS_GAMMA_STEP_HUNDREDTHS);
        break;
    case 12:
        options_step_gamma(OPTIONS_GAMMA_STEP_HUNDREDTHS);
        break;
    default:
        detail_tab_button(i);
        break;
    }
}

// Draws the whole background, so it has to come before the window's gadgets in the frame.
void draw_background()
{
    techroom_draw_screen_background(Options_tab == OPTIONS_TAB_MULTI
                                        ? options_multi_background_bitmap()
                                        : Options_tab_bitmaps[Options_res][Options_tab].background);
}

// Drawn over the window's gadgets at the end of the frame. draw_pair takes the "on" button first,
// hence 8 before 7 and 10 before 9.
void draw_main_tab()
{
    const int res = Options_res;
    draw_pair(8, 7, Briefing_voice_enabled);
    draw_pair(10, 9, mouse_flight);

    const char *name = ai_skill_level_name(game_skill_level, 1);
    // With no name for the level the text is left out and the rest of the tab is drawn as usual.
    if (name) {
        int w = 0;
        gr_get_string_size(&w, nullptr, name);
        const int *box = Options_skill_box[res];
        gr_set_color_record(&Options_colour_white);
        gr_printf(box[0] + (box[2] - w) / 2, box[1], "%s", name);
    }
    options_draw_gamma_test();
    gr_set_color_record(&Options_colour_grey);
    // Rounds to hundredths the same way options_step_gamma does, so the number shown agrees with
    // the one stored.
    gr_printf(Options_gamma_text[res][0], Options_gamma_text[res][1], "%d.%02d",
              (int)lroundf(game_gamma * 100.0f) / 100, (int)lroundf(game_gamma * 100.0f) % 100);
}

}  // namespace

// Prepares the window, the gadgets of the Options tab and the copies for Escape. The Multi and
// Detail tabs are left for options_switch_tab to build. Each call needs a matching
// options_menu_close, which also resumes the beam sounds paused here.
void options_menu_init()
{
    // Any resolution other than GR_1024 uses the 640x480 tables.
    const int res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    Options_res = res;
    beam_pause_sounds();
    Options_tab = OPTIONS_TAB_MAIN;
    gr_init_color(&Options_colour_grey, 105, 105, 105);
    gr_init_color(&Options_colour_white, 255, 255, 255);
    common_set_interface_palette("InterfacePalette");

    Options_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    for (int i = 0; i < OPTIONS_FIRST_DETAIL_BUTTON; i++) {
        create_button(Options_buttons[res][i]);
    }
    for (const options_label &l : Options_labels) {
        UI_GADGET *owner = nullptr;
        // The owner number is decoded by range: 13 is a button, 303 is Options slider 3, 202 is
        // Detail slider 2. The addresses belong to static objects, so they can be handed over
        // although the groups and sliders are created further down.
        if (l.owner < OPTIONS_NUM_BUTTONS) {
            owner = &Options_buttons[res][l.owner].button;
        } else if (l.owner == LABEL_MAIN_GROUP) {
            owner = &Options_main_group;
        } else if (l.owner == LABEL_DETAIL_GROUP) {
            owner = &Options_detail_group;
        } else if (l.owner >= LABEL_SLIDER) {
            owner = &Options_sliders[res][l.owner - LABEL_SLIDER].slider;
        } else {
            // At 640x480 the eight slider names belong to the Detail group as a whole, at 1024x768
            // each belongs to its own slider.
            owner = res == GR_640 ? &Options_detail_group
                                  : static_cast<UI_GADGET *>(&Options_detail_sliders[res][l.owner - LABEL_DETAIL_SLIDER].slider);
        }
        Options_window.add_xstr(l.text, l.id, l.x[res], l.y[res], owner, l.colour_set);
    }
    Options_detail_group.base_create(&Options_window, UI_KIND_ICON, 0, 0, 0, 0);
    Options_main_group.base_create(&Options_window, UI_KIND_ICON, 0, 0, 0, 0);
    // Comma lowers the brightness and period raises it. The hotkeys are set after the buttons have
    // been created above.
    opt_button(11).set_hotkey(KEY_COMMA);
    opt_button(12).set_hotkey(KEY_PERIOD);

    // Marks all tabs as not loaded. The Detail row gets its pictures at the first visit, and the
    // close releases only handles that are not negative.
    for (options_tab_bitmap &t : Options_tab_bitmaps[res]) {
        t.background = -1;
        t.mask = -1;
    }
    options_tab_bitmap &main_tab = Options_tab_bitmaps[res][OPTIONS_TAB_MAIN];
    main_tab.background = bm_load(main_tab.background_name);
    main_tab.mask = bm_load(main_tab.mask_name);
    // Needs the main mask loaded just above, since it hands that mask to the window.
    show_tab_gadgets();

    // Copies of the settings as they are on opening, taken before the first frame can change any
    // of them.
    Backup_sound_volume = Master_sound_volume;
    Backup_music_volume = Event_music_volume;
    Backup_voice_volume = Master_voice_volume;
    Backup_skill_level = game_skill_level;
    Backup_brief_voice = Briefing_voice_enabled;
    Backup_mouse_flight = mouse_flight;

    for (op_sliders &s : Options_sliders[res]) {
        create_slider(s);
    }
    // Repeated because the sliders were created only after show_tab_gadgets had applied the lock.
    apply_skill_lock();

    // Adding 0.5 rounds to the nearest position: 0.7 * 9 + 0.5 = 6.8 gives 6. The remembered
    // position and the slider get the same number, so the first frame sees no change and plays no
    // sound.
    Sound_volume_position = (int)(Master_sound_volume * 9.0f + 0.5f);
    Music_volume_position = (int)(Event_music_volume * 9.0f + 0.5f);
    Voice_volume_position = (int)(Master_voice_volume * 9.0f + 0.5f);
    opt_slider(SLIDER_EFFECTS).level = Sound_volume_position;
    opt_slider(SLIDER_MUSIC).level = Music_volume_position;
    opt_slider(SLIDER_VOICE).level = Voice_volume_position;
    opt_slider(SLIDER_MOUSE).level = mouse_sensitivity;
    opt_slider(SLIDER_JOY_SENS).level = Joy_sensitivity;
    opt_slider(SLIDER_JOY_DEADZONE).level = Joy_dead_zone / 5;
    opt_slider(SLIDER_SKILL).level = game_skill_level;

    key_clear_filter();
    hide_detail_tab();
    Observer_message_until = 0;
    Voice_test_sound = -1;
}

// This is the Escape path: it puts back the copied settings and returns to the previous state. The
// Accept button does not come here; its work is in options_handle_button.
void options_accept()
{
    Master_sound_volume = Backup_sound_volume;
    // The ambient loop and the audio streams are already playing, so changing the volume variables
    // is not enough; each is told separately.
    main_hall_reset_ambient_vol();
    Event_music_volume = Backup_music_volume;
    event_music_set_volume(Event_music_volume);
    Master_voice_volume = Backup_voice_volume;
    audio_stream_set_type_volume(Master_voice_volume, OPTIONS_VOICE_STREAMS);
    // In multiplayer the skill level may have been changed by the game while the screen was open,
    // so the value from the opening must not return.
    if (!game_is_multiplayer()) {
        game_skill_level = Backup_skill_level;
    }
    Briefing_voice_enabled = Backup_brief_voice;
    mouse_flight = Backup_mouse_flight;
    // Backup_detail is filled only when the Detail tab is built; without that visit there is
    // nothing to put back.
    if (Options_detail_inited) {
        Detail = Backup_detail;
    }
    // The rest of this frame reads the sliders into the settings again: they
    // must show what was put back, or the frame would undo it.
    Sound_volume_position = opt_slider(SLIDER_EFFECTS).level = (int)(Master_sound_volume * 9.0f + 0.5f);
    Music_volume_position = opt_slider(SLIDER_MUSIC).level = (int)(Event_music_volume * 9.0f + 0.5f);
    Voice_volume_position = opt_slider(SLIDER_VOICE).level = (int)(Master_voice_volume * 9.0f + 0.5f);
    opt_slider(SLIDER_SKILL).level = game_skill_level;
    if (Options_detail_inited) {
        detail_sliders_from_settings();
    }
    // Posting the event does not end the current frame, which still runs to its end after this
    // call.
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
}

// One frame in a fixed order: input, actions, sliders into settings, background, window, then
// whatever is drawn over the window. Lit buttons and texts drawn any earlier would be covered by
// the background or the gadgets.
void options_menu_do_frame(float frametime)
{
    (void)frametime;
    // The key is kept for the whole frame, because the Multi tab receives it again further down.
    const int key = Options_window.process() & ~KEY_DEBUGGED_BIT;
    switch (key) {
    case KEY_ESC:
        // The multiplayer tab's open address input takes Escape for itself.
        if (Options_tab == OPTIONS_TAB_MULTI && options_multi_address_input_open()) {
            break;
        }
        options_accept();
        break;
    case KEY_TAB:
    case KEY_RIGHT:
        // While the login field has the focus, Tab is left to the Multi tab, which gets the key in
        // its own frame function. The right arrow still switches tabs.
        if (key == KEY_TAB && Options_tab == OPTIONS_TAB_MULTI && options_multi_login_has_focus()) {
            break;
        }
        // The tab numbers wrap around: from 2 the next is (2 + 1) % 3 = 0. Going back adds 3
        // before subtracting 1, so that 0 leads to 2 and the remainder is never taken of a
        // negative number.
        options_switch_tab((Options_tab + 1) % OPTIONS_NUM_TABS);
        break;
    case KEY_SHIFTED_BIT | KEY_TAB:
    case KEY_LEFT:
        options_switch_tab((Options_tab + OPTIONS_NUM_TABS - 1) % OPTIONS_NUM_TABS);
        break;
    case KEY_H:
        // The H and C shortcuts work on the Options tab only, although their buttons are shown on
        // every tab.
        if (Options_tab == OPTIONS_TAB_MAIN) {
            options_handle_button(5);
        }
        break;
    case KEY_C:
        if (Options_tab == OPTIONS_TAB_MAIN) {
            options_handle_button(4);
        }
        break;
    case KEY_CTRLED_BIT | KEY_ENTER:
        options_handle_button(6);
        break;
    default:
        break;
    }

    for (int i = 0; i < OPTIONS_NUM_BUTTONS; i++) {
        if (opt_button(i).pressed()) {
            options_handle_button(i);
        }
    }
    // Comes after the keys and buttons, so this frame's changes, including values put back by
    // Escape, are what the sliders are compared with.
    options_read_sliders();

    draw_background();
    Options_window.draw();

    if (Options_tab == OPTIONS_TAB_MULTI) {
        options_multi_do_frame(key);
    } else if (Options_tab == OPTIONS_TAB_DETAIL) {
        options_detail_tab_frame();
    } else {
        // With a locked skill this changes nothing, because options_read_sliders has just set the
        // slider to game_skill_level.
        game_skill_level = opt_slider(SLIDER_SKILL).level;
    }

    // The message is independent of the tab and is centred on the unscaled screen width. Once its
    // time has passed the stamp returns to 0, which stands for no message.
    if (Observer_message_until) {
        if (timestamp_passed(Observer_message_until)) {
            Observer_message_until = 0;
        } else {
            const char *text = XSTR("Cannot use HUD config when an observer!", 375);
            int w = 0;
            gr_get_string_size(&w, nullptr, text);
            gr_set_color_record(&Options_colour_white);
            gr_printf((gr_screen.max_w_unscaled - w) / 2, OPTIONS_OBSERVER_MESSAGE_Y, "%s", text);
        }
    }

    // The current tab's button is shown as pressed, except while any of the three tab buttons is
    // held down; then the window's own drawing of them stands.
    if (!opt_button(0).button_down() && !opt_button(1).button_down() && !opt_button(2).button_down()) {
        opt_button(Options_tab).draw_forced(UI_FRAME_DOWN);
    }
    if (Options_tab == OPTIONS_TAB_MAIN) {
        draw_main_tab();
    } else if (Options_tab == OPTIONS_TAB_MULTI) {
        options_multi_draw_mic_test();
    }
    gr_flip();
}

// Releases everything opened since options_menu_init, saves the pilot and clears the flags, so
// that the screen can be opened again from scratch.
void options_menu_close()
{
    const int res = Options_res;
    for (int tab = 0; tab < OPTIONS_NUM_TABS; tab++) {
        options_tab_bitmap &t = Options_tab_bitmaps[res][tab];
        // Tabs that were not visited still hold -1 and are skipped.
        if (t.background >= 0) {
            bm_release(t.background);
        }
        // The window releases the mask it holds.
        if (t.mask >= 0 && !(tab == Options_tab && Options_window.mask_bitmap == t.mask)) {
            bm_release(t.mask);
        }
        t.background = -1;
        t.mask = -1;
    }
    stop_voice_test();
    options_multi_free();
    // Comes after the loop above, which looks at the window's mask to avoid releasing it twice.
    Options_window.destroy();
    common_free_interface_palette();
    // The settings are saved with the pilot on every way out of the screen, Escape included;
    // without a current player there is nothing to save to.
    if (Player) {
        pilot_save_with_retry(Player);
    }
    game_flush_input();
    beam_unpause_sounds();
    // Makes the next opening rebuild both tabs, which for the Detail tab also means a new copy of
    // the settings for Escape.
    Options_multi_inited = 0;
    Options_detail_inited = 0;
}
