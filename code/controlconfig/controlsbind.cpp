// The editing half of the control configuration screen: binding capture,
// search, the Alt, Shift and Invert toggles, the clears, the defaults and the
// undo stack.

#include "controlconfig/controlsscreen.h"

#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "popup/popup.h"
#include "ui/ui.h"

#include <cstring>
#include <vector>

// Changes the key, button and axis assignments in Control_config, Joy_axis_binding and
// Joy_axis_invert, mostly for the line selected in Cc_lines. A start function puts the screen into
// capture or search mode, control_config_capture_step then handles the input of one call at a
// time, and control_config_capture_end leaves either mode. Each edit saves the old entries with
// push_undo before it writes, so control_config_undo can put them back as one step. Entries share
// one numbering: a plain action number, or an axis number with CONTROL_AXIS_LINE_BIT set. A
// binding of -1 means none.
control_undo_record *Cc_undo_head = nullptr;
// Last axis seen past its threshold during an axis capture; -1 outside a capture and until one
// moves.
int Cc_proposed_axis = -1;

namespace {

// Set when a binding capture starts; capture_action measures the mouse button delay from it.
int Cc_bind_start_ms = 0;
// Raw axis positions at the start of the capture. Movement is judged against these, so a stick or
// throttle resting off centre does not count as moved.
int Cc_axis_baseline[JOY_NUM_AXES];
// Scan code of the last modifier pressed on its own in this capture, -1 none. It lets
// BANK_WHEN_PRESSED take a modifier as its key once that modifier is released.
int Cc_last_lone_modifier = -1;

bool is_axis_index(int index)
{
    return (index & CONTROL_AXIS_LINE_BIT) != 0;
}

int axis_of(int index)
{
    return index & ~CONTROL_AXIS_LINE_BIT;
}

// Accepts both kinds of entry number. An index of -1 has every bit set and so takes the axis
// branch, where the remainder is out of range and is refused.
bool valid_entry(int index)
{
    if (is_axis_index(index)) {
        const int a = axis_of(index);
        return a >= 0 && a < CONTROL_AXIS_COUNT;
    }
    return index >= 0 && index < CONTROL_ACTION_COUNT;
}

// The selected line's index, or -1 when nothing valid is selected.
int selected_index()
{
    if (Cc_selected_line < 0 || Cc_selected_line >= Cc_line_count) {
        return -1;
    }
    const int index = Cc_lines[Cc_selected_line].index;
    return valid_entry(index) ? index : -1;
}

void play(int n)
{
    gamesnd_play_interface_sound(n);
}

bool is_modifier_scan(int scan)
{
    return scan == KEY_LSHIFT || scan == KEY_RSHIFT || scan == KEY_LALT || scan == KEY_RALT;
}

// Saves the current state of the given entries as one record on top of the stack. It must run
// before the entries are changed, and all entries of one user action belong in one call, because
// an undo takes back one record.
void push_undo(const std::vector<int> &indices)
{
    // No empty record is ever stored; control_config_undo relies on this when it reads indices[0].
    if (indices.empty()) {
        return;
    }
    auto *rec = (control_undo_record *)mem_alloc(sizeof(control_undo_record));
    rec->count = (int)indices.size();
    rec->indices = (int *)mem_alloc(sizeof(int) * indices.size());
    rec->saved = (control_config_item *)mem_alloc(sizeof(control_config_item) * indices.size());
    for (int i = 0; i < rec->count; i++) {
        const int index = indices[i];
        rec->indices[i] = index;
        // An axis has no control_config_item of its own, so its two values borrow fields of one:
        // joy_id carries the binding and last_used the invert flag. control_config_undo reads them
        // back from the same fields.
        if (is_axis_index(index)) {
            std::memset(&rec->saved[i], 0, sizeof(control_config_item));
            rec->saved[i].joy_id = (short)Joy_axis_binding[axis_of(index)];
            rec->saved[i].last_used = Joy_axis_invert[axis_of(index)];
        } else {
            rec->saved[i] = Control_config[index];
        }
    }
    rec->next = Cc_undo_head;
    Cc_undo_head = rec;
}

// Releases the record and both of its arrays. The record must be unlinked, or its next pointer
// read, before this call.
void free_record(control_undo_record *rec)
{
    mem_free(rec->indices);
    mem_free(rec->saved);
    mem_free(rec);
}

// Screen buttons are touched only while the window exists.
void set_capture_buttons(bool capturing)
{
    if (!Cc_window_open) {
        return;
    }
    for (int i = 0; i < CC_NUM_BUTTONS; i++) {
        if (capturing) {
            Cc_buttons[i].reset_status();
            // Cancel is the one button that works during a capture, and Esc becomes its hotkey;
            // outside a capture it is disabled and the hotkey is removed.
            if (i == CC_CANCEL_BIND_BUTTON) {
                Cc_buttons[i].enable();
                Cc_buttons[i].set_hotkey(KEY_ESC);
            } else {
                Cc_buttons[i].disable();
            }
        } else if (i == CC_CANCEL_BIND_BUTTON) {
            Cc_buttons[i].reset_status();
            Cc_buttons[i].disable();
            // This button was disabled with the others when the capture began but is not enabled
            // here. Inverting has an effect only on an axis line.
            Cc_buttons[i].set_hotkey(-1);
        } else if (i != CC_INVERT_AXIS) {
            Cc_buttons[i].enable();
        }
    }
    if (!capturing) {
        Cc_buttons[CC_SEARCH_BUTTON].reset_status();
        Cc_buttons[CC_BIND_BUTTON].reset_status();
    }
}

void reset_button_states()
{
    if (!Cc_window_open) {
        return;
    }
    for (int i = 0; i < CC_NUM_BUTTONS; i++) {
        Cc_buttons[i].reset_status();
    }
}

// Tells a click on a screen button from a click meant as input. During a capture only the cancel
// button is enabled, so clicking it is not taken as a mouse binding. Without a window there is
// nothing to click, and the answer is false.
bool pointer_over_enabled_button()
{
    if (!Cc_window_open) {
        return false;
    }
    for (int i = 0; i < CC_NUM_BUTTONS; i++) {
        if (Cc_buttons[i].enabled() && Cc_buttons[i].is_mouse_on()) {
            return true;
        }
    }
    return false;
}

// Reads and clears every joystick button's press count; the lowest pressed
// button, -1 none.
int lowest_pressed_joy_button()
{
    int found = -1;
    // The loop runs through all buttons even after a match, and the count is read before found is
    // tested, so every count is cleared. Stopping early would leave presses behind for the next
    // call.
    for (int b = 0; b < JOY_TOTAL_BUTTONS; b++) {
        if (joy_button_down_count(b, 1) && found < 0) {
            found = b;
        }
    }
    return found;
}

// The held mouse button as a joystick button number (left 0, right 1,
// middle 2), -1 none.
int held_mouse_button()
{
    if (mouse_down(MOUSE_LEFT_BUTTON)) {
        return 0;
    }
    if (mouse_down(MOUSE_RIGHT_BUTTON)) {
        return 1;
    }
    if (mouse_down(MOUSE_MIDDLE_BUTTON)) {
        return 2;
    }
    return -1;
}

const char *joy_axis_text(int axis)
{
    if (axis < 0 || axis >= CONTROL_JOY_AXIS_COUNT) {
        return XSTR("None", 211);
    }
    return XSTR(Joy_axis_names[axis], Joy_axis_name_xstr[axis]);
}

// Shared by joystick and mouse buttons, since mouse buttons use the joystick numbers 0 to 2. The
// key of the action is kept.
void bind_joy_button(int action, int button)
{
    push_undo({action});
    Control_config[action].joy_id = (short)button;
    control_config_set_message(joy_button_name_table[button]);
    control_config_changed();
}

// One step of capturing an axis. A movement past the threshold is bound at once; Enter or a
// joystick button without such a movement ends the capture as failed.
void capture_axis(int axis_line, int key)
{
    int raw[JOY_NUM_AXES];
    joy_read_raw_axes(JOY_NUM_AXES, raw);
    // best starts at the threshold and the test is strict, so an axis must exceed it, and the one
    // moved furthest wins. With movements of threshold + 5 on axis 0 and threshold + 9 on axis 2,
    // axis 2 is chosen; on a tie the lower number stays.
    int proposed = -1, best = CC_AXIS_THRESHOLD;
    for (int a = 0; a < JOY_NUM_AXES; a++) {
        int dist = raw[a] - Cc_axis_baseline[a];
        if (dist < 0) {
            dist = -dist;
        }
        if (dist > best) {
            best = dist;
            proposed = a;
        }
    }
    // The mouse counts only when no joystick axis qualified and mouse_flight is on. Its directions
    // are tried in the order x, y, z, and the first past the threshold wins, not the largest.
    if (proposed < 0 && mouse_flight) {
        int dx = 0, dy = 0, dz = 0;
        mouse_get_delta(&dx, &dy, &dz);
        if (dx > CC_MOUSE_AXIS_THRESHOLD || dx < -CC_MOUSE_AXIS_THRESHOLD) {
            proposed = 0;
        } else if (dy > CC_MOUSE_AXIS_THRESHOLD || dy < -CC_MOUSE_AXIS_THRESHOLD) {
            proposed = 1;
        } else if (dz > CC_MOUSE_AXIS_THRESHOLD || dz < -CC_MOUSE_AXIS_THRESHOLD) {
            proposed = 2;
        }
    }
    if (proposed >= 0) {
        Cc_proposed_axis = proposed;
    }

    // Esc is tested before anything is stored, so it cancels even when an axis moved in the same
    // call.
    if (key == KEY_ESC) {
        control_config_set_message(XSTR("Canceled", 206));
        control_config_capture_end(0);
        return;
    }
    const bool confirmed = key == KEY_ENTER;
    // Asked on every call that gets this far, which also clears the press counts.
    const bool joy_pressed = lowest_pressed_joy_button() >= 0;
    if (proposed < 0 && !confirmed && !joy_pressed) {
        return;
    }
    if (proposed < 0) {
        control_config_capture_end(1);
        return;
    }
    push_undo({CONTROL_AXIS_LINE_BIT | axis_line});
    Joy_axis_binding[axis_line] = proposed;
    control_config_set_message(joy_axis_text(proposed));
    control_config_changed();
    control_config_capture_end(0);
}

// One step of capturing a key or button for an action. Esc cancels; a key, a joystick button and a
// held mouse button are then tried in turn. If a key and a button arrive in the same call, both
// are stored, each with its own undo record.
void capture_action(int action, int key)
{
    if (key == KEY_ESC) {
        control_config_set_message(XSTR("Canceled", 206));
        control_config_capture_end(0);
        return;
    }

    const int scan = key & 0xff;
    // A modifier alone is remembered but not bound, so that the user can go on to press a
    // combination such as Shift with a letter.
    if (key && is_modifier_scan(scan)) {
        Cc_last_lone_modifier = scan;
        key = 0;
    }
    // For this action a lone modifier is a valid key. It is taken only when it is no longer held
    // and no other key came in this call.
    if (action == BANK_WHEN_PRESSED && Cc_last_lone_modifier >= 0 && !key) {
        if (!key_down_state[Cc_last_lone_modifier]) {
            key = Cc_last_lone_modifier;
        }
    }

    bool ended = false;
    if (key) {
        // The test looks at the low byte, the scan code, without modifier bits. A refused key
        // leaves the capture running, so the user can try another.
        if (!control_config_key_bindable(key & 0xff)) {
            popup(0, 1, XSTR("&Ok", 503), XSTR("That is a non-bindable key.  Please try again.", 207));
        } else {
            const int binding = key & CONTROL_KEY_BINDING_MASK;
            push_undo({action});
            Control_config[action].key_id = (short)binding;
            control_config_set_message(key_code_text(binding));
            control_config_changed();
            ended = true;
        }
    }

    const int button = lowest_pressed_joy_button();
    if (button >= 0) {
        bind_joy_button(action, button);
        ended = true;
    }

    // The delay keeps the click that started the capture from being bound as the left mouse
    // button.
    if (timer_milliseconds() - Cc_bind_start_ms > CC_MOUSE_BIND_DELAY_MS && !pointer_over_enabled_button()) {
        const int mouse_button = held_mouse_button();
        if (mouse_button >= 0) {
            bind_joy_button(action, mouse_button);
            reset_button_states();
            ended = true;
        }
    }

    if (ended) {
        control_config_capture_end(0);
    }
}

// The first action in table order whose key (when key) or button matches.
int find_action(int key, int button)
{
    // Pass -1 for the input that is not searched for. The tests for >= 0 keep -1 from matching all
    // the unbound actions.
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        if (key >= 0 && Control_config[i].key_id == key) {
            return i;
        }
        if (button >= 0 && Control_config[i].joy_id == button) {
            return i;
        }
    }
    return -1;
}

// Shows the action found: switches to its tab, rebuilds the list, then selects and scrolls to its
// line.
void search_found(int action)
{
    const int tab = Control_config[action].tab;
    if (tab < 0 || tab >= CONTROL_TAB_COUNT) {
        // Listed on no tab: the list stays as it is and the name says what
        // the input is bound to.
        Cc_selected_line = -1;
        Cc_selected_column = -1;
        control_config_set_message(control_action_text(action));
        return;
    }
    Cc_tab = tab;
    // The list has to be rebuilt for the new tab before the line is looked up, because line
    // numbers refer to the list now shown.
    control_config_build_list();
    Cc_scroll = 0;
    int line = control_config_line_of(action);
    if (line < 0) {
        line = 0;
    }
    Cc_selected_line = line;
    Cc_selected_column = -1;
    // Scroll down until the selection is visible.
    while (Cc_scroll < line && !control_config_line_visible(line)) {
        Cc_scroll++;
    }
}

// One step of a search. A match does not end it: the user can try input after input until Esc.
// When several inputs match in one call, the mouse button wins over the joystick button, and that
// over the key.
void capture_search(int key)
{
    if (key == KEY_ESC) {
        control_config_capture_end(0);
        return;
    }
    int found = -1;
    const int binding = key & CONTROL_KEY_BINDING_MASK;
    // A binding of 0 means that no key was pressed. The search compares the whole binding with its
    // modifiers, so Shift with a key does not find an action bound to the key alone.
    if (binding && control_config_key_bindable(key & 0xff)) {
        found = find_action(binding, -1);
    }
    const int button = lowest_pressed_joy_button();
    if (button >= 0) {
        const int by_button = find_action(-1, button);
        if (by_button >= 0) {
            found = by_button;
        }
    }
    if (!pointer_over_enabled_button()) {
        const int mouse_button = held_mouse_button();
        if (mouse_button >= 0) {
            const int by_mouse = find_action(-1, mouse_button);
            if (by_mouse >= 0) {
                found = by_mouse;
            }
            reset_button_states();
        }
    }
    if (found >= 0) {
        search_found(found);
    }
}

// The tab an entry belongs to; axes are on the Ship tab.
int entry_tab(int index)
{
    return is_axis_index(index) ? CONTROL_TAB_SHIP : Control_config[index].tab;
}

}  // namespace

// Takes a bare scan code without modifier bits. The ranges include both ends, and codes in the
// gaps are refused: 0x28 and 0x2a are accepted, 0x29 is not.
int control_config_key_bindable(int scan)
{
    if ((scan >= 0x02 && scan <= 0x28) || (scan >= 0x2a && scan <= 0x3a) || (scan >= 0x46 && scan <= 0x53)) {
        return 1;
    }
    switch (scan) {
    case 0x9c:
    case 0x9d:
    case 0xb5:
    case 0xb8:
    case 0xc7:
    case 0xc8:
    case 0xc9:
    case 0xcb:
    case 0xcd:
    case 0xcf:
    case 0xd0:
    case 0xd1:
    case 0xd2:
    case 0xd3:
        return 1;
    default:
        return 0;
    }
}

void control_config_bind_start()
{
    // Pending input is dropped first, so that keys pressed before the capture are not bound.
    game_flush_input();
    if (selected_index() < 0) {
        play(CC_SND_FAIL);
        return;
    }
    set_capture_buttons(true);
    // Called only to clear old press counts; the result is not needed. Otherwise a button pressed
    // earlier would be bound in the first step.
    lowest_pressed_joy_button();
    joy_read_raw_axes(JOY_NUM_AXES, Cc_axis_baseline);
    Cc_binding = 1;
    Cc_searching = 0;
    Cc_bind_start_ms = timer_milliseconds();
    Cc_last_lone_modifier = -1;
    Cc_proposed_axis = -1;
    play(CC_SND_CHANGE);
}

// Needs no selected line, unlike a binding capture, because the search itself chooses one.
void control_config_search_start()
{
    set_capture_buttons(true);
    lowest_pressed_joy_button();
    Cc_binding = 0;
    Cc_searching = 1;
    Cc_last_lone_modifier = -1;
    play(CC_SND_CHANGE);
}

// The common exit of both modes, for success, cancel and failure; failed selects only the sound.
// Bindings are not touched here, so callers store theirs before the call.
void control_config_capture_end(int failed)
{
    game_flush_input();
    set_capture_buttons(false);
    Cc_searching = 0;
    Cc_binding = 0;
    Cc_proposed_axis = -1;
    play(failed ? CC_SND_FAIL : CC_SND_CHANGE);
}

// Passes the input of one call to the running mode; key is 0 when none was pressed. Does nothing
// when neither mode is on.
void control_config_capture_step(int key)
{
    if (Cc_searching) {
        capture_search(key);
        return;
    }
    if (!Cc_binding) {
        return;
    }
    const int index = selected_index();
    // The selection is looked up anew in each step, so a capture whose line is no longer valid
    // ends as failed and writes nothing.
    if (index < 0) {
        control_config_capture_end(1);
        return;
    }
    if (is_axis_index(index)) {
        capture_axis(axis_of(index), key);
    } else {
        capture_action(index, key);
    }
}

void control_config_toggle_modifier(int bit)
{
    const int index = selected_index();
    if (index >= 0 && !is_axis_index(index)) {
        // An unbound key must not be toggled: flipping a bit of -1 would give another negative
        // number that stands for no key.
        if (Control_config[index].key_id < 0) {
            play(CC_SND_FAIL);
        } else {
            push_undo({index});
            // Exclusive or flips the modifier, so a second call with the same bit restores the
            // key.
            Control_config[index].key_id = (short)(Control_config[index].key_id ^ bit);
            control_config_recompute_conflicts();
        }
    }
    play(CC_SND_CHANGE);
}

void control_config_toggle_invert()
{
    const int index = selected_index();
    if (index < 0 || !is_axis_index(index)) {
        return;
    }
    push_undo({index});
    Joy_axis_invert[axis_of(index)] = !Joy_axis_invert[axis_of(index)];
    play(CC_SND_CHANGE);
}

// Takes back the latest record and returns 0, or -1 when the stack is empty. The undo is not
// itself recorded, so it cannot be undone.
int control_config_undo()
{
    control_undo_record *rec = Cc_undo_head;
    if (!rec) {
        play(CC_SND_FAIL);
        return -1;
    }
    // Finds the tab that all entries of the record share, so the user sees what was restored. With
    // entries on different tabs the result is -1 and the current tab stays.
    int tab = entry_tab(rec->indices[0]);
    for (int i = 1; i < rec->count; i++) {
        if (entry_tab(rec->indices[i]) != tab) {
            tab = -1;
        }
    }
    const bool tab_changed = tab >= 0 && tab < CONTROL_TAB_COUNT && tab != Cc_tab;
    if (tab >= 0 && tab < CONTROL_TAB_COUNT) {
        Cc_tab = tab;
    }
    for (int i = 0; i < rec->count; i++) {
        const int index = rec->indices[i];
        if (is_axis_index(index)) {
            Joy_axis_binding[axis_of(index)] = rec->saved[i].joy_id;
            Joy_axis_invert[axis_of(index)] = rec->saved[i].last_used;
        } else {
            // The whole item is put back, not only its key and button.
            Control_config[index] = rec->saved[i];
        }
    }
    Cc_undo_head = rec->next;
    free_record(rec);
    control_config_changed();
    // The old selection and scroll position belong to the tab just left, so both start again at
    // the top.
    if (tab_changed) {
        Cc_selected_line = 0;
        Cc_scroll = 0;
    }
    play(CC_SND_CHANGE);
    return 0;
}

int control_config_clear_selected()
{
    const int index = selected_index();
    if (index < 0) {
        play(CC_SND_FAIL);
        return -1;
    }
    if (is_axis_index(index)) {
        const int a = axis_of(index);
        if (Joy_axis_binding[a] < 0) {
            play(CC_SND_FAIL);
            return -1;
        }
        push_undo({index});
        Joy_axis_binding[a] = -1;
    } else {
        control_config_item *item = &Control_config[index];
        if (item->key_id < 0 && item->joy_id < 0) {
            play(CC_SND_FAIL);
            return -1;
        }
        push_undo({index});
        // Column 0 is the key and column 1 the button; with any other value, such as -1 for the
        // whole line, both conditions hold and both are cleared.
        if (Cc_selected_column != 1) {
            item->key_id = -1;
        }
        if (Cc_selected_column != 0) {
            item->joy_id = -1;
        }
    }
    control_config_changed();
    play(CC_SND_CHANGE);
    Cc_selected_column = -1;
    return 0;
}

// Keeps the selected entry and removes its key, button or axis from all others that share it.
// Returns -1 and records nothing when there is no conflict.
int control_config_clear_conflicting()
{
    const int index = selected_index();
    if (index < 0) {
        play(CC_SND_FAIL);
        return -1;
    }
    std::vector<int> others;
    if (is_axis_index(index)) {
        const int a = axis_of(index);
        if (Joy_axis_binding[a] < 0) {
            play(CC_SND_FAIL);
            return -1;
        }
        for (int b = 0; b < CONTROL_AXIS_COUNT; b++) {
            if (b != a && Joy_axis_binding[b] == Joy_axis_binding[a]) {
                others.push_back(CONTROL_AXIS_LINE_BIT | b);
            }
        }
        if (others.empty()) {
            play(CC_SND_FAIL);
            return -1;
        }
        push_undo(others);
        for (int o : others) {
            Joy_axis_binding[axis_of(o)] = -1;
        }
    } else {
        const int key = Control_config[index].key_id;
        const int button = Control_config[index].joy_id;
        for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
            if (i != index && ((key >= 0 && Control_config[i].key_id == key)
                               || (button >= 0 && Control_config[i].joy_id == button))) {
                others.push_back(i);
            }
        }
        if (others.empty()) {
            play(CC_SND_FAIL);
            return -1;
        }
        push_undo(others);
        for (int o : others) {
            // Only the shared half is cleared. If the selected action has key 30 and button 2, an
            // action with key 30 and button 5 loses its key but keeps button 5.
            if (key >= 0 && Control_config[o].key_id == key) {
                Control_config[o].key_id = -1;
            }
            if (button >= 0 && Control_config[o].joy_id == button) {
                Control_config[o].joy_id = -1;
            }
        }
    }
    control_config_changed();
    play(CC_SND_CHANGE);
    return 0;
}

// Clears the key and button of every action; axis bindings are left alone. Only actions with
// something bound enter the undo record, and one undo restores them all.
int control_config_clear_all_bindings()
{
    std::vector<int> bound;
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        if (Control_config[i].key_id >= 0 || Control_config[i].joy_id >= 0) {
            bound.push_back(i);
        }
    }
    if (bound.empty()) {
        play(CC_SND_FAIL);
        return -1;
    }
    push_undo(bound);
    for (int i : bound) {
        Control_config[i].key_id = -1;
        Control_config[i].joy_id = -1;
    }
    control_config_changed();
    play(CC_SND_RESET);
    return 0;
}

// Resets actions and axes, including the invert flags. Only entries that differ from their default
// are recorded and written; when none differs, it returns -1 and adds no undo step.
int control_config_restore_defaults()
{
    int axis_default[CONTROL_AXIS_COUNT];
    for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
        axis_default[a] = control_axis_default_binding(a);
    }
    std::vector<int> changed;
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        if (Control_config[i].key_id != Control_config[i].key_default
            || Control_config[i].joy_id != Control_config[i].joy_default) {
            changed.push_back(i);
        }
    }
    for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
        if (Joy_axis_binding[a] != axis_default[a] || Joy_axis_invert[a] != Joy_axis_invert_defaults[a]) {
            changed.push_back(CONTROL_AXIS_LINE_BIT | a);
        }
    }
    if (changed.empty()) {
        play(CC_SND_FAIL);
        return -1;
    }
    push_undo(changed);
    for (int index : changed) {
        if (is_axis_index(index)) {
            Joy_axis_binding[axis_of(index)] = axis_default[axis_of(index)];
            Joy_axis_invert[axis_of(index)] = Joy_axis_invert_defaults[axis_of(index)];
        } else {
            Control_config[index].key_id = Control_config[index].key_default;
            Control_config[index].joy_id = Control_config[index].joy_default;
        }
    }
    control_config_changed();
    play(CC_SND_RESET);
    return 0;
}

// Empties the stack and leaves Cc_undo_head null, so a second call does nothing. The edits
// themselves stay in force.
void control_config_free_undo()
{
    while (Cc_undo_head) {
        // The link is read first because free_record releases the record that holds it.
        control_undo_record *next = Cc_undo_head->next;
        free_record(Cc_undo_head);
        Cc_undo_head = next;
    }
}
