/*
 * State of the control configuration screen, shared by its shell (layout,
 * list, drawing, accept and cancel) and its editing half (binding capture,
 * search, toggles, clears, defaults and undo).
 *
 * Invariants callers rely on:
 * - A list line's index is an action 0-117, or CONTROL_AXIS_LINE_BIT plus a
 *   control axis 0-4.
 * - Every edit pushes exactly one undo record holding every entry it changes,
 *   before changing it; the stack lives from the screen's opening to its close.
 * - After every edit the conflicts are recomputed (and usually the list
 *   rebuilt); the screen never recomputes them per frame.
 * - The screen's buttons are touched only while the screen's window exists;
 *   every edit also works without it (nothing to enable or reset then).
 */
#ifndef CONTROLCONFIG_CONTROLSSCREEN_H
#define CONTROLCONFIG_CONTROLSSCREEN_H

#include "controlconfig/controlsconfig.h"

class UI_WINDOW;
class UI_BUTTON;

// List line index of a control axis: this bit plus the axis.
#define CONTROL_AXIS_LINE_BIT 0x80000
#define CC_LIST_MAX (CONTROL_ACTION_COUNT + CONTROL_AXIS_COUNT)
#define CC_NUM_BUTTONS 19
#define CC_LIST_BUTTONS 42
#define CC_MESSAGE_LEN 40
// How long a capture's message stays.
#define CC_MESSAGE_MS 2500
// Mouse buttons bind only after this long, so the click that started binding
// does not bind itself.
#define CC_MOUSE_BIND_DELAY_MS 375
// Raw joystick travel from the baseline that proposes an axis.
#define CC_AXIS_THRESHOLD 16384
// Mouse movement in a frame that proposes an axis while flying by mouse.
#define CC_MOUSE_AXIS_THRESHOLD 7

// The screen buttons by number.
enum {
    CC_TAB_TARGETING_BUTTON = 0,
    CC_TAB_SHIP_BUTTON,
    CC_TAB_WEAPONS_BUTTON,
    CC_TAB_MISC_BUTTON,
    CC_SCROLL_UP_BUTTON,
    CC_SCROLL_DOWN_BUTTON,
    CC_ALT_TOGGLE,
    CC_SHIFT_TOGGLE,
    CC_INVERT_AXIS,
    CC_CANCEL_BIND_BUTTON,
    CC_UNDO_BUTTON,
    CC_RESET_BUTTON,
    CC_SEARCH_BUTTON,
    CC_BIND_BUTTON,
    CC_HELP_BUTTON,
    CC_ACCEPT_BUTTON,
    CC_CLEAR_OTHER_BUTTON,
    CC_CLEAR_ALL_BUTTON,
    CC_CLEAR_BUTTON,
};

// Interface sounds the screen plays.
#define CC_SND_TAB 4
#define CC_SND_HELP 6
#define CC_SND_ACCEPT 7
#define CC_SND_SCROLL 9
#define CC_SND_FAIL 10
#define CC_SND_CHANGE 18
#define CC_SND_RESET 19

struct control_list_line {
    const char *label;
    int index;
    int y;  // offset from the tab's first line
    int key_x, key_w;  // span of the key text drawn last frame (x from the list's left)
    int joy_x, joy_w;  // the same for the button text
};

// One undo step: the entries one edit changed, as they were before it. An
// axis entry keeps its binding in joy_id and its inversion in last_used.
struct control_undo_record {
    int count;
    int *indices;
    control_config_item *saved;
    control_undo_record *next;
};

extern int Cc_tab;
extern control_list_line Cc_lines[CC_LIST_MAX];
extern int Cc_line_count;
extern int Cc_selected_line;
extern int Cc_selected_column;  // -1 whole line, 0 key, 1 button
extern int Cc_scroll;
extern int Cc_binding;
extern int Cc_searching;
extern control_undo_record *Cc_undo_head;
// The axis a running axis capture proposes, -1 none.
extern int Cc_proposed_axis;

// The screen's window and buttons; Cc_window_open while they exist.
extern UI_BUTTON Cc_buttons[CC_NUM_BUTTONS];
extern int Cc_window_open;

// ---- Shell (controlsconfig.cpp) ----

// The lines of Cc_tab in table order, the five axes after the Ship tab's
// actions; line y from the current font's height.
void control_config_build_list();
// Recomputes Cc_conflicts from the current bindings.
void control_config_recompute_conflicts();
// Recompute and rebuild, the two steps after every change.
void control_config_changed();
// Selection and scroll to line 0 and the list rebuilt for tab (0-3).
void control_config_set_tab(int tab);
// Puts the actions and the axes back as they were when the screen opened and
// posts the return to the previous state.
void control_config_discard_and_exit();
// The window's tooltip handler: "Conflict!" for "@conflict" while any tab has
// a conflict, else null.
const char *control_config_tooltip_text(const char *text);
// Acts on screen button n (0-18); other values do nothing.
void control_config_button_pressed(int n);
// Sets the status message (cut to the buffer) for CC_MESSAGE_MS.
void control_config_set_message(const char *text);
// The line an action or axis index is listed on, -1 none.
int control_config_line_of(int index);
// 1 when line ends within the list's height as seen from Cc_scroll.
int control_config_line_visible(int line);

// ---- Editing (controlsbind.cpp) ----

void control_config_bind_start();
void control_config_search_start();
void control_config_capture_end(int failed);
// One capture frame; key is the frame's key (0 none). Runs instead of the
// normal input while binding or searching.
void control_config_capture_step(int key);
// Each returns 0 when done, -1 (after the fail sound) when refused.
int control_config_undo();
int control_config_clear_selected();
int control_config_clear_conflicting();
int control_config_clear_all_bindings();
int control_config_restore_defaults();
// Buttons 6, 7, 8: flip Alt, Shift or the axis inversion of the selection.
void control_config_toggle_modifier(int bit);
void control_config_toggle_invert();
// Frees every undo record.
void control_config_free_undo();
// 1 for scan codes a binding may use.
int control_config_key_bindable(int scan);

#endif
