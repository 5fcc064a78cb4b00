// The control configuration screen's shell: its window and buttons, the list
// of the current tab and its navigation, drawing, accept and cancel.

#include "controlconfig/controlsscreen.h"
#include "controlconfig/controlsscreen_internal.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "missionui/missionscreencommon.h"
#include "osapi/osapi.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Runs the control configuration screen: it shows the actions of one tab as a list, passes input
// to the binding operations and draws the result. Opening copies the table and axis settings, so
// that leaving by discard can put them back; closing saves the pilot file. In a frame, input goes
// either to a running capture or to the window and handle_key, then pressed buttons and list
// clicks are handled, and drawing comes last. Drawing also places the list's click areas, which
// the next frame's clicks are tested against. After a binding changes, control_config_changed must
// refresh the conflicts and the list.
int Cc_tab = 0;
// The lines of the current tab, rebuilt by control_config_build_list, which does not check the
// size: CC_LIST_MAX has to cover the longest tab, for Ship with its five axis lines.
control_list_line Cc_lines[CC_LIST_MAX];
int Cc_line_count = 0;
// An index into Cc_lines, not an action index; Cc_lines[Cc_selected_line].index leads to the
// action or axis.
int Cc_selected_line = 0;
// Which binding of the line is picked: 0 the key, 1 the joystick button, -1 neither in particular.
int Cc_selected_column = -1;
// Index of the first line shown. Scrolling moves by whole lines, not by pixels.
int Cc_scroll = 0;
int Cc_binding = 0;
int Cc_searching = 0;
// A stored result of control_config_find_conflicts. It goes stale with each binding change until
// control_config_recompute_conflicts runs.
control_conflicts Cc_conflicts;
// One entry shorter than Control_config: the terminating entry is not saved, and copies in both
// directions take their size from this array.
control_config_item Cc_saved_table[CONTROL_ACTION_COUNT];
int Cc_saved_axis_binding[CONTROL_AXIS_COUNT];
int Cc_saved_axis_invert[CONTROL_AXIS_COUNT];
char Cc_message[CC_MESSAGE_LEN];
static int Cc_message_timestamp = 0;
UI_WINDOW Cc_window;
UI_BUTTON Cc_buttons[CC_NUM_BUTTONS];
// Guards the gadgets: while it is 0, drawing and clicks leave the window and its buttons alone.
int Cc_window_open = 0;

namespace {

// The layout arrays below hold the 640x480 value first and the 1024x768 value second, and are
// indexed by res().
const int CC_NUM_RES = 2;

const char *Cc_background_name[CC_NUM_RES] = {"ControlConfig", "2_ControlConfig"};
const char *Cc_mask_name[CC_NUM_RES] = {"ControlConfig-m", "2_ControlConfig-m"};

// List area x, y, clickable width, height. The 640x480 width is the
// 1024x768 one (904) scaled to the smaller base width, so that the binding
// column (x 397, 198 wide) lies inside the clickable lines.
const int Cc_list_coords[CC_NUM_RES][4] = {{32, 58, 565, 259}, {32, 94, 904, 424}};
// Keeps a long label out of the binding column: from x 32 a label ends at 382 at the latest,
// before the column at 397; on the larger screen it ends at 632, before 712.
const int Cc_label_width[CC_NUM_RES] = {350, 600};
const int Cc_binding_column[CC_NUM_RES][2] = {{397, 198}, {712, 230}};
const int Cc_message_box[CC_NUM_RES][4] = {{32, 313, 250, 32}, {48, 508, 354, 46}};
const int Cc_banner_y[CC_NUM_RES] = {420, 669};
const int Cc_more_coords[CC_NUM_RES][2] = {{320, 326}, {500, 542}};

// One button's layout. hotspot is its number in the mask bitmap, repeat is passed on to the
// gadget, and a hotkey of -1 means none.
struct cc_button_def {
    const char *bitmap;
    int hotspot;
    int x[CC_NUM_RES], y[CC_NUM_RES];
    int frames;
    int repeat;
    int hotkey;
};

// The row number is the button's index in Cc_buttons and must match the CC_ constants. It is not
// the hotspot: row 8 has hotspot 9 and row 16 has hotspot 18. The tabs have five frames because
// draw_screen forces frame 4 on a tab with a conflict.
const cc_button_def Cc_button_defs[CC_NUM_BUTTONS] = {
    {"CCB_00", 0, {32, 51}, {348, 557}, 5, 0, -1},
    {"CCB_01", 1, {101, 162}, {348, 557}, 5, 0, -1},
    {"CCB_02", 2, {173, 277}, {352, 563}, 5, 0, -1},
    {"CCB_03", 3, {242, 388}, {347, 555}, 5, 0, -1},
    {"CCB_04", 4, {614, 982}, {73, 117}, 3, 1, KEY_PAGEUP},
    {"CCB_05", 5, {614, 982}, {296, 474}, 3, 1, KEY_PAGEDOWN},
    {"CCB_06", 6, {17, 28}, {452, 723}, 3, 0, -1},
    {"CCB_07", 7, {56, 89}, {452, 723}, 3, 0, -1},
    {"CCB_09", 9, {162, 260}, {452, 723}, 3, 0, KEY_I},
    {"CCB_10", 10, {404, 646}, {1, 2}, 3, 0, -1},
    {"CCB_11", 11, {582, 932}, {347, 555}, 3, 0, KEY_CTRLED_BIT | KEY_Z},
    {"CCB_12", 12, {576, 921}, {1, 1}, 3, 0, KEY_CTRLED_BIT | KEY_R},
    {"CCB_13", 13, {457, 732}, {4, 6}, 3, 0, -1},
    {"CCB_14", 14, {516, 825}, {4, 6}, 3, 0, KEY_ENTER},
    {"CCB_15", 15, {540, 864}, {428, 685}, 3, 0, KEY_F1},
    {"CCB_16", 16, {574, 919}, {432, 692}, 3, 0, KEY_CTRLED_BIT | KEY_ENTER},
    {"CCB_18", 18, {420, 672}, {346, 553}, 3, 0, KEY_CTRLED_BIT | KEY_DELETE},
    {"CCB_19", 19, {476, 761}, {346, 553}, 3, 0, -1},
    {"CCB_20", 20, {524, 838}, {346, 553}, 3, 0, KEY_DELETE},
};

// button is the index in Cc_buttons, not the hotspot. A caption of two lines is made of two
// entries for the same button, such as "Clear" and "Conflict" on button 16.
struct cc_label {
    const char *text;
    int id;
    int x[CC_NUM_RES], y[CC_NUM_RES];
    int colour_set;
    int button;
};

const cc_label Cc_labels[] = {
    {"Targeting", 1340, {17, 47}, {384, 615}, 0, 0},
    {"Ship", 1341, {103, 176}, {384, 615}, 0, 1},
    {"Weapons", 1065, {154, 266}, {384, 615}, 0, 2},
    {"Misc", 1411, {244, 401}, {384, 615}, 0, 3},
    {"Alt", 1510, {12, 29}, {440, 704}, 0, 6},
    {"Shift", 1511, {50, 85}, {440, 704}, 0, 7},
    {"Invert", 1342, {155, 254}, {440, 704}, 0, 8},
    {"Cancel", 641, {397, 655}, {45, 71}, 1, 9},
    {"Undo", 1343, {586, 938}, {386, 619}, 0, 10},
    {"Defaults", 1344, {568, 923}, {45, 71}, 0, 11},
    {"Search", 1345, {453, 746}, {45, 71}, 0, 12},
    {"Bind", 1346, {519, 846}, {45, 71}, 1, 13},
    {"Help", 928, {500, 800}, {440, 704}, 0, 14},
    {"Accept", 1035, {571, 914}, {412, 660}, 1, 15},
    {"Clear", 1347, {417, 683}, {386, 619}, 0, 16},
    {"Conflict", 1348, {406, 666}, {396, 634}, 0, 16},
    {"Clear", 1413, {474, 759}, {386, 619}, 0, 17},
    {"All", 1349, {483, 772}, {396, 634}, 0, 17},
    {"Clear", 1414, {529, 871}, {388, 619}, 1, 18},
    {"Selected", 1350, {517, 852}, {396, 634}, 1, 18},
};

// Invisible click areas, one per visible line. Slot n stands for line Cc_scroll + n, and draw_list
// moves the slots to where the lines are.
UI_BUTTON Cc_list_buttons[CC_LIST_BUTTONS];
int Cc_background = -1;
// Seconds since the screen opened; it drives the blinking question mark during binding.
float Cc_flash_clock = 0.0f;
int Cc_conflict_flash = 0;
int Cc_conflict_flash_timestamp = 0;
int Cc_hovered_line = -1;
// Copies owned by this screen: slots 0-4 are the control axes, 5-10 the joystick axes. The axis
// lines of the list point into them.
char *Cc_axis_names[CONTROL_AXIS_COUNT + CONTROL_JOY_AXIS_COUNT];

int res()
{
    // Folds any other resolution value to GR_640, so the result can index the two-entry layout
    // arrays.
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// Actions and axes share the index field of a list line; the bit marks an axis, and axis_of strips
// it again.
bool is_axis_index(int index)
{
    return (index & CONTROL_AXIS_LINE_BIT) != 0;
}

int axis_of(int index)
{
    return index & ~CONTROL_AXIS_LINE_BIT;
}

// Needed before Cc_lines[line].index is used to index Control_config: false for an axis line, an
// empty list and a line out of range.
bool line_is_action(int line)
{
    return line >= 0 && line < Cc_line_count && !is_axis_index(Cc_lines[line].index)
           && Cc_lines[line].index >= 0 && Cc_lines[line].index < CONTROL_ACTION_COUNT;
}

bool line_is_axis(int line)
{
    return line >= 0 && line < Cc_line_count && is_axis_index(Cc_lines[line].index)
           && axis_of(Cc_lines[line].index) < CONTROL_AXIS_COUNT;
}

// Relies on the tab flags, which axis clashes set as well (on the Ship tab).
bool any_conflict()
{
    for (int t = 0; t < CONTROL_TAB_COUNT; t++) {
        if (Cc_conflicts.tab[t]) {
            return true;
        }
    }
    return false;
}

const char *axis_name(int slot)
{
    // Falls back to the localised text while no copy exists, which is also how make_axis_names
    // gets the text it copies.
    if (Cc_axis_names[slot]) {
        return Cc_axis_names[slot];
    }
    if (slot < CONTROL_AXIS_COUNT) {
        return XSTR(Control_axis_names[slot], Control_axis_name_xstr[slot]);
    }
    return XSTR(Joy_axis_names[slot - CONTROL_AXIS_COUNT], Joy_axis_name_xstr[slot - CONTROL_AXIS_COUNT]);
}

void make_axis_names()
{
    for (int i = 0; i < CONTROL_AXIS_COUNT + CONTROL_JOY_AXIS_COUNT; i++) {
        // Cleared in a pass of its own, since axis_name would return an old pointer instead of the
        // text. The old copies are dropped here, not freed, so free_axis_names has to run between
        // two calls.
        Cc_axis_names[i] = nullptr;
    }
    for (int i = 0; i < CONTROL_AXIS_COUNT + CONTROL_JOY_AXIS_COUNT; i++) {
        const char *name = axis_name(i);
        const size_t len = std::strlen(name) + 1;
        Cc_axis_names[i] = (char *)mem_alloc(len);
        std::memcpy(Cc_axis_names[i], name, len);
    }
}

void free_axis_names()
{
    for (char *&name : Cc_axis_names) {
        mem_free(name);
        // Nulling the pointer sends axis_name back to the localised text and prevents a second
        // free.
        name = nullptr;
    }
}

void cc_sound(int n)
{
    gamesnd_play_interface_sound(n);
}

// 1 when the line ends within the list height from the first visible line.
int list_height()
{
    // The fourth column is the height of the list area: 259 or 424.
    return Cc_list_coords[res()][3];
}

// Moves the list as little as needed: a line above the view becomes the first one, a line below
// scrolls up until it just fits. The loop stops at Cc_scroll == line at the latest, so it ends
// even if the line never fits.
void scroll_to_show(int line)
{
    if (line < Cc_scroll) {
        Cc_scroll = line;
    }
    while (Cc_scroll < line && !control_config_line_visible(line)) {
        Cc_scroll++;
    }
}

// Tab by key: next (+1) or previous (-1), wrapping.
void step_tab(int dir)
{
    // Adding the tab count keeps the sum from going negative, as % would then give -1, which
    // control_config_set_tab refuses. From tab 0 backwards: (0 - 1 + 4) % 4 = 3; from tab 3
    // forwards: 8 % 4 = 0.
    control_config_set_tab((Cc_tab + dir + CONTROL_TAB_COUNT) % CONTROL_TAB_COUNT);
    cc_sound(CC_SND_TAB);
}

bool line_shows_key(int line)
{
    return line_is_action(line) && Control_config[Cc_lines[line].index].key_id >= 0;
}

bool line_shows_button(int line)
{
    return line_is_action(line) && Control_config[Cc_lines[line].index].joy_id >= 0;
}

// Called outside of captures only. Key 0, meaning no key this frame, falls through to the default
// case.
void handle_key(int key)
{
    switch (key) {
    case KEY_ESC:
        control_config_discard_and_exit();
        break;
    case KEY_BACKSP:
        control_config_undo();
        break;
    case KEY_TAB:
        step_tab(1);
        break;
    case KEY_SHIFTED_BIT | KEY_TAB:
        step_tab(-1);
        break;
    case KEY_UP:
        if (Cc_selected_line > 0) {
            Cc_selected_line--;
            scroll_to_show(Cc_selected_line);
            // The new line may lack the binding that was picked on the old one, so the column
            // choice is dropped.
            Cc_selected_column = -1;
            cc_sound(CC_SND_SCROLL);
        } else {
            cc_sound(CC_SND_FAIL);
        }
        break;
    case KEY_DOWN:
        if (Cc_selected_line + 1 < Cc_line_count) {
            Cc_selected_line++;
            scroll_to_show(Cc_selected_line);
            Cc_selected_column = -1;
            cc_sound(CC_SND_SCROLL);
        } else {
            cc_sound(CC_SND_FAIL);
        }
        break;
    case KEY_LEFT:
        // From no column, Left enters at the right-hand end: the button if one is bound, else the
        // key. On an axis line both tests fail and the column stays -1.
        if (Cc_selected_column == -1) {
            Cc_selected_column = line_shows_button(Cc_selected_line) ? 1
                                 : line_shows_key(Cc_selected_line)  ? 0
                                                                     : -1;
        } else if (Cc_selected_column == 1) {
            Cc_selected_column = 0;
        } else {
            Cc_selected_column = -1;
        }
        cc_sound(CC_SND_SCROLL);
        break;
    case KEY_RIGHT:
        // Right walks from the key to the button and back to no column. A line without a key stays
        // at -1.
        if (Cc_selected_column == -1) {
            Cc_selected_column = line_shows_key(Cc_selected_line) ? 0 : -1;
        } else if (Cc_selected_column == 0) {
            Cc_selected_column = line_shows_button(Cc_selected_line) ? 1 : -1;
        } else {
            Cc_selected_column = -1;
        }
        cc_sound(CC_SND_SCROLL);
        break;
    default:
        break;
    }
}

void set_text_colour(int r, int g, int b)
{
    gr_set_color(r, g, b);
}

const int NORMAL_RGB[3] = {105, 105, 105};
const int SELECTED_RGB[3] = {185, 185, 255};
const int HOVER_RGB[3] = {93, 93, 128};
const int NONE_RGB[3] = {50, 50, 50};
const int CONFLICT_RGB[3] = {126, 6, 6};
const int CONFLICT_HOT_RGB[3] = {200, 0, 0};

void colour(const int *rgb)
{
    set_text_colour(rgb[0], rgb[1], rgb[2]);
}

void centred_string(int cx, int y, const char *text)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    gr_screen.gf_string(cx - w / 2, y, text, true);
}

// text cut to width (a copy).
void fit(char *buf, size_t size, const char *text, int width)
{
    std::snprintf(buf, size, "%s", text);
    gr_force_fit_string(buf, (int)size - 1, width);
}

// Shows one thing at a time: the binding prompt, else the selected line's conflict, else the timed
// message.
void draw_message_box()
{
    const int *box = Cc_message_box[res()];
    const int cx = box[0] + box[2] / 2;
    const int cy = box[1] + box[3] / 2;
    const int font_h = gr_get_font_height();
    if (Cc_binding) {
        // Three steps a second, shown on the odd ones: at 0.4 s the product is 1.2, so the mark
        // shows; at 0.7 s it is 2.1, so it does not.
        if (((int)(Cc_flash_clock * 3.0f)) & 1) {
            colour(NORMAL_RGB);
            centred_string(cx, cy - font_h / 2, XSTR("?", 208));
        }
        return;
    }
    char buf[256];
    if (line_is_action(Cc_selected_line)) {
        const control_conflict &c = Cc_conflicts.action[Cc_lines[Cc_selected_line].index];
        // With clashes on both key and button, the key's partner is the one named.
        const int other = c.key >= 0 ? c.key : c.joy;
        if (other >= 0) {
            colour(NORMAL_RGB);
            centred_string(cx, cy - font_h - font_h / 2, XSTR("Control conflicts with:", 209));
            fit(buf, sizeof(buf), control_action_text(other), box[2]);
            centred_string(cx, cy - font_h / 2, buf);
            return;
        }
    }
    if (Cc_message[0]) {
        // An expired message is dropped when its turn to be drawn comes. Its time also runs on
        // while a prompt or a conflict covers it, so it may expire unseen.
        if (timestamp_passed(Cc_message_timestamp)) {
            Cc_message[0] = 0;
            return;
        }
        colour(NORMAL_RGB);
        fit(buf, sizeof(buf), Cc_message, box[2]);
        centred_string(cx, cy - font_h / 2, buf);
    }
}

// Draws the visible lines; true when a conflict text was drawn on the
// selected or hovered line.
bool draw_list()
{
    const int r = res();
    const int list_x = Cc_list_coords[r][0], list_y = Cc_list_coords[r][1];
    const int col_x = Cc_binding_column[r][0], col_w = Cc_binding_column[r][1];
    const int font_h = gr_get_font_height();
    bool hot_conflict = false;
    char buf[256];

    int slot = 0;
    // Ends at the last line, at the last slot or at the first line that no longer fits, whichever
    // comes first.
    for (int i = Cc_scroll; i < Cc_line_count && slot < CC_LIST_BUTTONS; i++, slot++) {
        if (!control_config_line_visible(i)) {
            break;
        }
        control_list_line &line = Cc_lines[i];
        const int y = list_y + line.y - Cc_lines[Cc_scroll].y;
        if (Cc_window_open) {
            Cc_list_buttons[slot].update_dimensions(list_x, y, Cc_list_coords[r][2], font_h);
            // During binding a click can be the input being captured, so the lines must not react
            // to it.
            Cc_list_buttons[slot].enable(!Cc_binding);
        }
        const bool selected = i == Cc_selected_line;
        const bool hot = selected || i == Cc_hovered_line;
        const int *line_rgb = selected ? SELECTED_RGB : i == Cc_hovered_line ? HOVER_RGB : NORMAL_RGB;
        const int *conflict_rgb = hot ? CONFLICT_HOT_RGB : CONFLICT_RGB;
        colour(line_rgb);
        fit(buf, sizeof(buf), line.label, Cc_label_width[r]);
        gr_screen.gf_string(list_x, y, buf, true);
        // A width of 0 tells list_clicks that the binding is not there. Without the reset, a
        // binding since removed would keep its old click area.
        line.key_w = line.joy_w = 0;

        if (is_axis_index(line.index)) {
            const int a = axis_of(line.index);
            int joy_axis = Joy_axis_binding[a];
            // While an axis is being bound, the selected line shows the proposed axis before it is
            // stored in Joy_axis_binding.
            if (Cc_binding && selected && Cc_proposed_axis >= 0) {
                joy_axis = Cc_proposed_axis;
            }
            // Covers unbound axes and keeps an out-of-range value from indexing past the names.
            if (joy_axis < 0 || joy_axis >= CONTROL_JOY_AXIS_COUNT) {
                colour(NONE_RGB);
                gr_screen.gf_string(col_x, y, XSTR("None", 211), true);
            } else {
                if (Cc_conflicts.axis[a] >= 0) {
                    colour(conflict_rgb);
                    hot_conflict = hot_conflict || hot;
                } else {
                    colour(Cc_selected_column != 0 ? line_rgb : NORMAL_RGB);
                }
                gr_screen.gf_string(col_x, y, axis_name(CONTROL_AXIS_COUNT + joy_axis), true);
            }
            continue;
        }

        const control_config_item &item = Control_config[line.index];
        const control_conflict &c = Cc_conflicts.action[line.index];
        if (item.key_id < 0 && item.joy_id < 0) {
            colour(NONE_RGB);
            gr_screen.gf_string(col_x, y, XSTR("None", 211), true);
            continue;
        }
        int x = col_x;
        if (item.key_id >= 0) {
            if (c.key >= 0) {
                colour(conflict_rgb);
                hot_conflict = hot_conflict || hot;
            } else {
                // With the button picked, the key falls back to the normal colour, so just the
                // picked part looks selected.
                colour(selected && Cc_selected_column == 1 ? NORMAL_RGB : line_rgb);
            }
            const char *text = key_code_text(item.key_id);
            int w = 0;
            gr_get_string_size(&w, nullptr, text);
            gr_screen.gf_string(x, y, text, true);
            // Stored relative to the list's left edge, where the line's click area starts, as
            // list_clicks compares it with the mouse position inside that area.
            line.key_x = x - list_x;
            line.key_w = w;
            x += w;
        }
        // The name table has 36 entries, so a number beyond it is not drawn.
        if (item.joy_id >= 0 && item.joy_id < 36) {
            if (item.key_id >= 0) {
                const char *sep = XSTR(", ", 212);
                int w = 0;
                gr_get_string_size(&w, nullptr, sep);
                colour(NORMAL_RGB);
                gr_screen.gf_string(x, y, sep, true);
                x += w;
            }
            if (c.joy >= 0) {
                colour(conflict_rgb);
                hot_conflict = hot_conflict || hot;
            } else {
                colour(selected && Cc_selected_column == 0 ? NORMAL_RGB : line_rgb);
            }
            // The button name gets what the key and the separator left of the column: at 640x480
            // the column ends at 397 + 198 = 595, so a name starting at 500 has 95 to fill. A long
            // key text could make this negative, hence the 0 below.
            const int room = col_x + col_w - x;
            fit(buf, sizeof(buf), joy_button_name_table[item.joy_id], room > 0 ? room : 0);
            int w = 0;
            gr_get_string_size(&w, nullptr, buf);
            gr_screen.gf_string(x, y, buf, true);
            line.joy_x = x - list_x;
            line.joy_w = w;
        }
    }
    if (Cc_window_open) {
        // The remaining slots still lie where earlier lines were and would catch clicks there.
        for (; slot < CC_LIST_BUTTONS; slot++) {
            Cc_list_buttons[slot].disable();
        }
    }
    return hot_conflict;
}

void draw_screen()
{
    const int r = res();
    gr_screen.gf_reset_clip();
    int w = 0, h = 0;
    // The clear is skipped only when the background covers the full screen; a missing or smaller
    // one would leave parts of the last frame visible.
    if (Cc_background < 0 || bm_get_info(Cc_background, &w, &h) < 0 || w != gr_screen.max_w_unscaled
        || h != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (Cc_background >= 0) {
        gr_screen.gf_set_bitmap(Cc_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    if (Cc_window_open) {
        // Comes before the draw_forced calls, which paint over the normal look of single buttons.
        Cc_window.draw();
    }

    if (any_conflict()) {
        if (Cc_window_open) {
            for (int t = 0; t < CONTROL_TAB_COUNT; t++) {
                if (Cc_conflicts.tab[t]) {
                    Cc_buttons[t].draw_forced(4);
                }
            }
        }
        if (timestamp_passed(Cc_conflict_flash_timestamp)) {
            Cc_conflict_flash = !Cc_conflict_flash;
            // Toggles four times a second by the clock, independent of the frame rate.
            Cc_conflict_flash_timestamp = timestamp(250);
        }
        gr_set_font(1);
        colour(Cc_conflict_flash ? CONFLICT_HOT_RGB : CONFLICT_RGB);
        centred_string(gr_screen.max_w_unscaled / 2, Cc_banner_y[r], XSTR("Conflict!", 205));
        // Back to font 0 before the list is drawn, as line heights and text widths are measured in
        // the current font.
        gr_set_font(0);
    }

    if (Cc_window_open) {
        bool tab_held = false;
        for (int t = 0; t < CONTROL_TAB_COUNT; t++) {
            tab_held = tab_held || Cc_buttons[t].button_down();
        }
        // While a tab button is held down its own pressed look is enough; otherwise the current
        // tab is drawn as pressed. This comes after the conflict frames and so covers frame 4 on
        // the current tab.
        if (!tab_held) {
            Cc_buttons[Cc_tab].draw_forced(2);
        }
        if (Cc_searching) {
            Cc_buttons[CC_SEARCH_BUTTON].draw_forced(2);
        }
        if (Cc_binding) {
            Cc_buttons[CC_BIND_BUTTON].draw_forced(2);
        }
        // Invert, Shift and Alt light up to show the state of the selected line, not whether the
        // button is being pressed.
        if (line_is_axis(Cc_selected_line)) {
            if (Joy_axis_invert[axis_of(Cc_lines[Cc_selected_line].index)]) {
                Cc_buttons[CC_INVERT_AXIS].draw_forced(2);
            }
        } else if (line_is_action(Cc_selected_line)) {
            const int key = Control_config[Cc_lines[Cc_selected_line].index].key_id;
            if (key >= 0 && (key & KEY_SHIFTED_BIT)) {
                Cc_buttons[CC_SHIFT_TOGGLE].draw_forced(2);
            }
            if (key >= 0 && (key & KEY_ALTED_BIT)) {
                Cc_buttons[CC_ALT_TOGGLE].draw_forced(2);
            }
        }
    }

    draw_message_box();

    if (Cc_line_count > 0) {
        const control_list_line &last = Cc_lines[Cc_line_count - 1];
        // The same sum as in control_config_line_visible, turned round: the hint shows while the
        // last line ends below the list area.
        if (last.y - Cc_lines[Cc_scroll].y + gr_get_font_height() > list_height()) {
            colour(NORMAL_RGB);
            gr_screen.gf_string(Cc_more_coords[r][0], Cc_more_coords[r][1], XSTR("More...", 210), true);
        }
    }

    // Has to run before the button is set, since it reports whether the selected or hovered line
    // shows a clash. Without one there is nothing for "Clear Conflict" to work on.
    const bool hot_conflict = draw_list();
    if (Cc_window_open) {
        Cc_buttons[CC_CLEAR_OTHER_BUTTON].enable(hot_conflict && !Cc_binding && !Cc_searching);
    }
}

// Reads the areas and text positions that draw_list left in the previous frame.
void list_clicks()
{
    Cc_hovered_line = -1;
    if (!Cc_window_open) {
        return;
    }
    for (int slot = 0; slot < CC_LIST_BUTTONS; slot++) {
        UI_BUTTON &b = Cc_list_buttons[slot];
        if (!b.enabled()) {
            continue;
        }
        const int line = slot + Cc_scroll;
        // A slot may stand for a line beyond the end when the list has become shorter since it was
        // placed.
        if (line >= Cc_line_count) {
            continue;
        }
        if (b.is_mouse_on()) {
            Cc_hovered_line = line;
        }
        if (b.pressed()) {
            Cc_selected_line = line;
            int mx = 0;
            b.get_mouse_pos(&mx, nullptr);
            const control_list_line &l = Cc_lines[line];
            // The right edge is exclusive: a key text at 365 with width 40 takes 365 to 404. A
            // click elsewhere on the line selects the line without a column.
            if (l.key_w > 0 && mx >= l.key_x && mx < l.key_x + l.key_w) {
                Cc_selected_column = 0;
            } else if (l.joy_w > 0 && mx >= l.joy_x && mx < l.joy_x + l.joy_w) {
                Cc_selected_column = 1;
            } else {
                Cc_selected_column = -1;
            }
            cc_sound(CC_SND_CHANGE);
        }
        if (b.double_clicked()) {
            Cc_selected_line = line;
            // A search still running is ended first, so that the two kinds of capture do not
            // overlap.
            if (Cc_searching) {
                control_config_capture_end(0);
            }
            control_config_bind_start();
        }
    }
}

}  // namespace

int control_config_line_visible(int line)
{
    // The scroll position is checked too, as it indexes Cc_lines below; with an empty list this
    // makes the answer 0.
    if (line < 0 || line >= Cc_line_count || Cc_scroll < 0 || Cc_scroll >= Cc_line_count) {
        return 0;
    }
    return Cc_lines[line].y - Cc_lines[Cc_scroll].y + gr_get_font_height() <= list_height() ? 1 : 0;
}

// index carries the axis bit for axis lines. -1 means the item is not in the current tab's list,
// which does not say that it does not exist.
int control_config_line_of(int index)
{
    for (int i = 0; i < Cc_line_count; i++) {
        if (Cc_lines[i].index == index) {
            return i;
        }
    }
    return -1;
}

void control_config_build_list()
{
    // Measured in the current font, so font 0 has to be set when the list is built, or the spacing
    // will not match the drawing.
    const int step = gr_get_font_height() + 2;
    Cc_line_count = 0;
    int y = 0;
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        // Actions keep their table order, and those with tab -1 match no tab and are left out.
        if (Control_config[i].tab != Cc_tab) {
            continue;
        }
        control_list_line &line = Cc_lines[Cc_line_count++];
        // The click positions start at 0 and are filled in when the line is drawn.
        line = control_list_line{control_action_text(i), i, y, 0, 0, 0, 0};
        y += step;
    }
    if (Cc_tab == CONTROL_TAB_SHIP) {
        for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
            control_list_line &line = Cc_lines[Cc_line_count++];
            line = control_list_line{axis_name(a), CONTROL_AXIS_LINE_BIT | a, y, 0, 0, 0, 0};
            y += step;
        }
    }
}

void control_config_recompute_conflicts()
{
    control_config_find_conflicts(&Cc_conflicts);
}

// To be called after a change to the bindings. Selection and scroll position are kept, since the
// tab still has the same lines.
void control_config_changed()
{
    control_config_recompute_conflicts();
    control_config_build_list();
}

void control_config_set_tab(int tab)
{
    if (tab < 0 || tab >= CONTROL_TAB_COUNT) {
        return;
    }
    Cc_tab = tab;
    Cc_selected_line = 0;
    Cc_scroll = 0;
    Cc_selected_column = -1;
    // Must follow the assignment of Cc_tab, which decides what goes into the list.
    control_config_build_list();
}

void control_config_set_message(const char *text)
{
    // A null text clears the message, and a text too long for the buffer is cut. The copy means
    // the caller's text need not outlive the call.
    std::snprintf(Cc_message, sizeof(Cc_message), "%s", text ? text : "");
    Cc_message_timestamp = timestamp(CC_MESSAGE_MS);
}

void control_config_discard_and_exit()
{
    // Whole entries are copied back, so last_used also returns to its value at opening.
    std::memcpy(Control_config, Cc_saved_table, sizeof(Cc_saved_table));
    // Axis changes are taken back with the actions: the pilot file is saved
    // on close whichever way the screen is left.
    std::memcpy(Joy_axis_binding, Cc_saved_axis_binding, sizeof(Cc_saved_axis_binding));
    std::memcpy(Joy_axis_invert, Cc_saved_axis_invert, sizeof(Cc_saved_axis_invert));
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
}

// Answers the tag "@conflict" while there is a conflict; null for other texts, for a null text and
// when nothing clashes.
const char *control_config_tooltip_text(const char *text)
{
    if (text && !strcasecmp(text, "@conflict") && any_conflict()) {
        return XSTR("Conflict!", 205);
    }
    return nullptr;
}

void control_config_button_pressed(int n)
{
    switch (n) {
    case CC_TAB_TARGETING_BUTTON:
    case CC_TAB_SHIP_BUTTON:
    case CC_TAB_WEAPONS_BUTTON:
    case CC_TAB_MISC_BUTTON:
        // The button number is used directly as the tab, so the first four button indices must
        // equal the CONTROL_TAB_ values.
        control_config_set_tab(n);
        cc_sound(CC_SND_TAB);
        break;
    case CC_SCROLL_UP_BUTTON:
        if (Cc_scroll > 0) {
            Cc_scroll--;
            // Scrolling up can push the selected line out at the bottom; it then moves up until it
            // is visible again.
            while (Cc_selected_line > Cc_scroll && !control_config_line_visible(Cc_selected_line)) {
                Cc_selected_line--;
            }
            Cc_selected_column = -1;
            cc_sound(CC_SND_SCROLL);
        } else {
            cc_sound(CC_SND_FAIL);
        }
        break;
    case CC_SCROLL_DOWN_BUTTON:
        // The end is reached once the last line is fully visible, so the list does not scroll on
        // into empty space.
        if (Cc_line_count == 0 || control_config_line_visible(Cc_line_count - 1)) {
            cc_sound(CC_SND_FAIL);
        } else {
            Cc_scroll++;
            // The selection moves with the top edge, so it does not stay on a line above the view.
            if (Cc_selected_line < Cc_scroll) {
                Cc_selected_line = Cc_scroll;
            }
            Cc_selected_column = -1;
            cc_sound(CC_SND_SCROLL);
        }
        break;
    case CC_ALT_TOGGLE:
        control_config_toggle_modifier(KEY_ALTED_BIT);
        break;
    case CC_SHIFT_TOGGLE:
        control_config_toggle_modifier(KEY_SHIFTED_BIT);
        break;
    case CC_INVERT_AXIS:
        control_config_toggle_invert();
        break;
    case CC_CANCEL_BIND_BUTTON:
        control_config_capture_end(0);
        break;
    case CC_UNDO_BUTTON:
        control_config_undo();
        break;
    case CC_RESET_BUTTON:
        control_config_restore_defaults();
        break;
    case CC_SEARCH_BUTTON:
        control_config_search_start();
        break;
    case CC_BIND_BUTTON:
        control_config_bind_start();
        break;
    case CC_HELP_BUTTON:
        launch_context_help();
        cc_sound(CC_SND_HELP);
        break;
    case CC_ACCEPT_BUTTON:
        // The screen cannot be accepted while a tab has a conflict. Leaving by Escape stays
        // possible, as that restores the old bindings.
        if (any_conflict()) {
            cc_sound(CC_SND_FAIL);
        } else {
            gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
            cc_sound(CC_SND_ACCEPT);
        }
        break;
    case CC_CLEAR_OTHER_BUTTON:
        control_config_clear_conflicting();
        break;
    case CC_CLEAR_ALL_BUTTON:
        control_config_clear_all_bindings();
        break;
    case CC_CLEAR_BUTTON:
        control_config_clear_selected();
        break;
    default:
        break;
    }
}

void control_config_init()
{
    // The copies come first, before anything on the screen can change a binding; they are what
    // control_config_discard_and_exit restores.
    std::memcpy(Cc_saved_table, Control_config, sizeof(Cc_saved_table));
    std::memcpy(Cc_saved_axis_binding, Joy_axis_binding, sizeof(Cc_saved_axis_binding));
    std::memcpy(Cc_saved_axis_invert, Joy_axis_invert, sizeof(Cc_saved_axis_invert));
    common_set_interface_palette("ControlConfigPalette");

    const int r = res();
    // The window has to exist before the buttons and labels below attach to it.
    Cc_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    // Without the mask the buttons answer only to their hotkeys.
    const int mask = bm_load(Cc_mask_name[r]);
    if (mask >= 0) {
        Cc_window.set_mask_bmap_id(mask, Cc_mask_name[r]);
    }
    Cc_window.tooltip_handler = control_config_tooltip_text;
    help_overlay_load(HELP_CONTROL);
    help_overlay_set_state(HELP_CONTROL, 0);
    Cc_conflict_flash = 0;
    Cc_conflict_flash_timestamp = timestamp(250);

    for (int i = 0; i < CC_NUM_BUTTONS; i++) {
        const cc_button_def &d = Cc_button_defs[i];
        UI_BUTTON &b = Cc_buttons[i];
        b.create(&Cc_window, "", d.x[r], d.y[r], 60, 30, d.repeat, 1);
        b.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        if (r == GR_1024) {
            char name[32];
            // The larger screen's bitmaps carry a prefix: "CCB_00" becomes "2_CCB_00".
            std::snprintf(name, sizeof(name), "2_%s", d.bitmap);
            b.set_bmaps(name, d.frames);
        } else {
            b.set_bmaps(d.bitmap, d.frames);
        }
        b.link_hotspot(d.hotspot);
    }
    for (const cc_label &l : Cc_labels) {
        Cc_window.add_xstr(l.text, l.id, l.x[r], l.y[r], &Cc_buttons[l.button], l.colour_set);
    }
    for (UI_BUTTON &b : Cc_list_buttons) {
        b.create(&Cc_window, "", 0, 0, 60, 30, 0, 1);
        // The list slots have no picture and no useful position yet. They stay disabled until
        // draw_list puts them under lines.
        b.hide();
        b.disable();
    }
    for (int i = 0; i < CC_NUM_BUTTONS; i++) {
        if (Cc_button_defs[i].hotkey >= 0) {
            Cc_buttons[i].set_hotkey(Cc_button_defs[i].hotkey);
        }
    }
    // Neither has anything to do at the start: no capture is running, and no line has been found
    // to clash. draw_screen enables the second one when it does.
    Cc_buttons[CC_CANCEL_BIND_BUTTON].disable();
    Cc_buttons[CC_CLEAR_OTHER_BUTTON].disable();
    // Set once all gadgets exist, as the drawing code relies on this flag before touching them.
    Cc_window_open = 1;

    Cc_background = bm_load(Cc_background_name[r]);

    // The selection starts afresh, but Cc_tab is left alone, so the screen reopens on the tab last
    // shown.
    Cc_selected_line = 0;
    Cc_selected_column = -1;
    Cc_scroll = 0;
    Cc_binding = Cc_searching = 0;
    Cc_hovered_line = -1;
    Cc_flash_clock = 0.0f;
    Cc_message[0] = 0;
    control_config_free_undo();
    control_config_recompute_conflicts();
    // Must come before the list is built, because the Ship tab's axis lines keep pointers to these
    // names.
    make_axis_names();
    control_config_build_list();
}

void control_config_do_frame(float frametime)
{
    Cc_flash_clock += frametime;
    // While the help overlay is up the window ignores its gadgets, which
    // then keep last frame's flags: the Help button that opened it would
    // read as pressed again and close it.
    const bool overlay_at_start = help_overlay_active(HELP_CONTROL) != 0;

    // In a capture the raw key is polled here and the window gets 0, so hotkeys cannot act on a
    // key that is meant to be bound or searched for.
    if (Cc_binding || Cc_searching) {
        os_poll();
        const int key = game_poll();
        // The key belongs to the capture: the window runs without it, and
        // the disabled buttons keep quiet when clicked.
        Cc_window.mute_disabled_feedback = 1;
        Cc_window.process(0);
        // With the help overlay up, the key or click just closes it and is not passed to the
        // capture.
        if (help_overlay_active(HELP_CONTROL) && (key || mouse_down(MOUSE_LEFT_BUTTON))) {
            help_overlay_set_state(HELP_CONTROL, 0);
        } else {
            // Also called with key 0, so the capture gets a step in frames without a key.
            control_config_capture_step(key);
        }
    } else {
        const int selected_key =
            line_is_action(Cc_selected_line) ? Control_config[Cc_lines[Cc_selected_line].index].key_id : -1;
        const bool lone_modifier = selected_key == KEY_LSHIFT || selected_key == KEY_RSHIFT
                                   || selected_key == KEY_LALT || selected_key == KEY_RALT;
        // Shift or Alt bound by itself cannot take a further modifier, and an axis line has no
        // key, so the Alt and Shift buttons are off for both.
        const bool modifiers = line_is_action(Cc_selected_line) && !lone_modifier;
        Cc_buttons[CC_ALT_TOGGLE].enable(modifiers);
        Cc_buttons[CC_SHIFT_TOGGLE].enable(modifiers);
        Cc_buttons[CC_INVERT_AXIS].enable(line_is_axis(Cc_selected_line));
        Cc_buttons[CC_UNDO_BUTTON].enable(Cc_undo_head != nullptr);

        const bool overlay = help_overlay_active(HELP_CONTROL) != 0;
        Cc_window.set_ignore_gadgets(overlay ? 1 : 0);
        int key = Cc_window.process();
        if (overlay && (key || mouse_down(MOUSE_LEFT_BUTTON))) {
            help_overlay_set_state(HELP_CONTROL, 0);
            Cc_window.set_ignore_gadgets(0);
            // The key that closes the overlay is used up; otherwise Escape would close the help
            // and leave the screen at once.
            key = 0;
        }
        handle_key(key);
    }

    // Uses the state from the start of the frame, so the click that closed the overlay does not
    // also work a button.
    if (!overlay_at_start) {
        for (int i = 0; i < CC_NUM_BUTTONS; i++) {
            if (Cc_buttons[i].pressed()) {
                control_config_button_pressed(i);
            }
        }
        // Tested after the buttons, so a binding just started by the Bind button already blocks
        // the list. During a search the list stays clickable.
        if (!Cc_binding) {
            list_clicks();
        }
    }

    draw_screen();
    // Drawn after the screen and before the flip, so that it lies on top.
    help_overlay_maybe_blit(HELP_CONTROL);
    gr_flip();
}

void control_config_close()
{
    control_config_free_undo();
    help_overlay_unload(HELP_CONTROL);
    if (Cc_background >= 0) {
        bm_release(Cc_background);
    }
    // Marks the bitmap as released, so draw_screen would not use it again.
    Cc_background = -1;
    if (Cc_window_open) {
        Cc_window.destroy();
        Cc_window_open = 0;
    }
    common_free_interface_palette();
    game_flush_input();
    // Without a player nothing is saved. After a discard the old bindings are already back in the
    // table, so the save writes those.
    if (Player) {
        pilot_save_with_retry(Player);
    }
    // From here on the axis labels in Cc_lines point to freed text; the list must be rebuilt
    // before it is drawn again, as control_config_init does.
    free_axis_names();
}

void control_config_frame_reset()
{
    // The window's one-frame flag, set by a capture frame; processing the
    // window clears it too, this covers a frame that never got that far.
    if (Cc_window_open) {
        Cc_window.mute_disabled_feedback = 0;
    }
}
