// The control action table, its bindings and the per-frame activity tests.

#include "controlconfig/controlsconfig.h"
#include "controlconfig/controlsconfig_internal.h"

#include "globalincs/gamemode.h"
#include "hud/hudsquadmsg.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/multi.h"

// Holds the bindable actions in one static table and answers whether an action is active now, from
// the key, joystick and mouse layers. A question enters through control_action_active, which
// settles the key and the index and then takes the continuous or the trigger test by the entry's
// kind; a hit stamps last_used. The tests consume press counts, so asking twice in one frame can
// give two answers. The control axes are read through Joy_axis_binding and Joy_axis_invert. The
// conflict search compares the current bindings pairwise and writes into a structure the caller
// owns.
#define T CONTROL_TAB_TARGETING
#define S CONTROL_TAB_SHIP
#define W CONTROL_TAB_WEAPONS
#define M CONTROL_TAB_MISC
#define TRIG CONTROL_KIND_TRIGGER
#define CONT CONTROL_KIND_CONTINUOUS

// Current bindings start at the defaults; the pilot code replaces them (new
// pilot: the defaults; pilot file: what it holds).
#define ACTION(key, joy, tab, text, kind) {key, joy, tab, 1, text, kind, key, joy, 0}
// The same row with localized at 0, which makes control_action_text return the English text
// unchanged. The values are positional, so a change to the field order of control_config_item has
// to be repeated in both macros.
#define ACTION_NL(key, joy, tab, text, kind) {key, joy, tab, 0, text, kind, key, joy, 0}

// The row number is the action's index, so the rows must keep the order of control_action_index:
// row 17, "Fire Primary Weapon", is FIRE_PRIMARY. A surplus row fails to compile, but a missing
// one compiles and leaves a zeroed entry at the end, with key 0 and a null text instead of -1 and
// "".
control_config_item Control_config[CONTROL_ACTION_COUNT + 1] = {
    ACTION(0x0014, -1, T, "Target Next Ship", TRIG),
    ACTION(0x1014, -1, T, "Target Previous Ship", TRIG),
    ACTION(0x0023, 2, T, "Target Next Closest Hostile Ship", TRIG),
    ACTION(0x1023, -1, T, "Target Previous Closest Hostile Ship", TRIG),
    ACTION(0x2023, -1, T, "Toggle Auto Targeting", TRIG),
    ACTION(0x0021, -1, T, "Target Next Closest Friendly Ship", TRIG),
    ACTION(0x1021, -1, T, "Target Previous Closest Friendly Ship", TRIG),
    ACTION(0x0015, 4, T, "Target Ship in Reticle", TRIG),
    ACTION(0x0022, -1, T, "Target Target's Nearest Attacker", TRIG),
    ACTION(0x2015, -1, T, "Target Last Ship to Send Transmission", TRIG),
    ACTION(0x2014, -1, T, "Turn Off Targeting", TRIG),
    ACTION(0x002f, -1, T, "Target Subsystem in Reticle", TRIG),
    ACTION(0x001f, -1, T, "Target Next Subsystem", TRIG),
    ACTION(0x101f, -1, T, "Target Previous Subsystem", TRIG),
    ACTION(0x201f, -1, T, "Turn Off Targeting of Subsystems", TRIG),
    ACTION(0x0032, -1, M, "Match Target Speed", TRIG),
    ACTION(0x2032, -1, M, "Toggle Auto Speed Matching", TRIG),
    ACTION(0x001d, 0, W, "Fire Primary Weapon", CONT),
    ACTION(0x0039, 1, W, "Fire Secondary Weapon", CONT),
    ACTION(0x0034, -1, W, "Cycle Forward Primary Weapon", TRIG),
    ACTION(0x0033, -1, W, "Cycle Backward Primary Weapon", TRIG),
    ACTION(0x0035, -1, W, "Cycle Secondary Weapon Bank", TRIG),
    ACTION(0x1035, -1, W, "Cycle Secondary Weapon Firing Rate", TRIG),
    ACTION(0x002d, 3, W, "Launch Countermeasure", TRIG),
    ACTION(0x001e, -1, S, "Forward Thrust", CONT),
    ACTION(0x002c, -1, S, "Reverse Thrust", CONT),
    ACTION(0x0047, -1, S, "Bank Left", CONT),
    ACTION(0x0049, -1, S, "Bank Right", CONT),
    ACTION(0x0048, -1, S, "Pitch Forward", CONT),
    ACTION(0x0050, -1, S, "Pitch Backward", CONT),
    ACTION(0x004b, -1, S, "Turn Left", CONT),
    ACTION(0x004d, -1, S, "Turn Right", CONT),
    ACTION(0x000e, -1, S, "Set Throttle to Zero", TRIG),
    ACTION(0x002b, -1, S, "Set Throttle to Max", TRIG),
    ACTION(0x001a, -1, S, "Set Throttle to One-Third", TRIG),
    ACTION(0x001b, -1, S, "Set Throttle to Two-Thirds", TRIG),
    ACTION(0x000d, -1, S, "Increase Throttle 5 Percent", TRIG),
    ACTION(0x000c, -1, S, "Decrease Throttle 5 Percent", TRIG),
    ACTION(0x101e, -1, M, "Attack My Target", TRIG),
    ACTION(0x102c, -1, M, "Disarm My Target", TRIG),
    ACTION(0x1020, -1, M, "Disable My Target", TRIG),
    ACTION(0x102f, -1, M, "Attack My Subsystem", TRIG),
    ACTION(0x102d, -1, M, "Capture My Target", TRIG),
    ACTION(0x1012, -1, M, "Engage Enemy", TRIG),
    ACTION(0x1011, -1, M, "Form on My Wing", TRIG),
    ACTION(0x1017, -1, M, "Ignore My Target", TRIG),
    ACTION(0x1019, -1, M, "Protect My Target", TRIG),
    ACTION(0x102e, -1, M, "Cover Me", TRIG),
    ACTION(0x1024, -1, M, "Return to Base", TRIG),
    ACTION(0x1013, -1, M, "Rearm Me", TRIG),
    ACTION(0x0013, 6, T, "Target Closest Attacking Ship", TRIG),
    ACTION(0x0037, -1, M, "Chase View", TRIG),
    ACTION(0x0053, -1, M, "External View", TRIG),
    ACTION(0x009c, -1, M, "Toggle External Camera Lock", TRIG),
    ACTION(0x0052, -1, M, "Free Look View", CONT),
    ACTION(0x00b5, -1, M, "Current Target View", TRIG),
    ACTION(0x004e, -1, M, "Increase View Distance", CONT),
    ACTION(0x004a, -1, M, "Decrease View Distance", CONT),
    ACTION(0x004c, -1, M, "Center View", CONT),
    ACTION(-1, 33, M, "View Up", CONT),
    ACTION(-1, 32, M, "View Rear", CONT),
    ACTION(-1, 34, M, "View Left", CONT),
    ACTION(-1, 35, M, "View Right", CONT),
    ACTION(0x0028, -1, M, "Cycle Radar Range", TRIG),
    ACTION(0x002e, -1, M, "Communications Menu", TRIG),
    ACTION(-1, -1, -1, "Show Objectives", TRIG),
    ACTION(0x2024, -1, M, "Enter Subspace (End Mission)", TRIG),
    ACTION(0x0024, -1, T, "Target Target's Target", TRIG),
    ACTION(0x000f, 5, S, "Afterburner", CONT),
    ACTION(0x00d2, -1, M, "Increase Weapon Energy", TRIG),
    ACTION(0x00d3, -1, M, "Decrease Weapon Energy", TRIG),
    ACTION(0x00c7, -1, M, "Increase Shield Energy", TRIG),
    ACTION(0x00cf, -1, M, "Decrease Shield Energy", TRIG),
    ACTION(0x00c9, -1, M, "Increase Engine Energy", TRIG),
    ACTION(0x00d1, -1, M, "Decrease Engine Energy", TRIG),
    ACTION(0x2020, -1, M, "Equalize Energy Settings", TRIG),
    ACTION(0x0010, 7, M, "Equalize Shields", TRIG),
    ACTION(0x00c8, -1, M, "Augment Forward Shield", TRIG),
    ACTION(0x00d0, -1, M, "Augment Rear Shield", TRIG),
    ACTION(0x00cb, -1, M, "Augment Left Shield", TRIG),
    ACTION(0x00cd, -1, M, "Augment Right Shield", TRIG),
    ACTION(0x0046, -1, M, "Transfer Energy Laser->Shield", TRIG),
    ACTION(0x1046, -1, M, "Transfer Energy Shield->Laser", TRIG),
    ACTION(-1, -1, -1, "Show Damage Popup Window", TRIG),
    ACTION(-1, -1, S, "Bank When Pressed", CONT),
    ACTION(-1, -1, -1, "Show Nav Map", TRIG),
    ACTION(0x2012, -1, M, "Add or Remove Escort", TRIG),
    ACTION(0x3012, -1, M, "Clear Escort List", TRIG),
    ACTION(0x0012, -1, T, "Target Next Escort Ship", TRIG),
    ACTION(0x2013, -1, T, "Target Closest Repair Ship", TRIG),
    ACTION(0x0016, -1, T, "Target Next Uninspected Cargo", TRIG),
    ACTION(0x1016, -1, T, "Target Previous Uninspected Cargo", TRIG),
    ACTION(0x0031, -1, T, "Target Newest Ship in Area", TRIG),
    ACTION(0x0025, -1, T, "Target Next Live Turret", TRIG),
    ACTION(0x1025, -1, T, "Target Previous Live Turret", TRIG),
    ACTION(0x0030, -1, T, "Target Next Hostile Bomb or Bomber", TRIG),
    ACTION(0x1030, -1, T, "Target Previous Hostile Bomb or Bomber", TRIG),
    ACTION(0x0002, -1, M, "(Multiplayer) Message All", CONT),
    ACTION(0x0003, -1, M, "(Multiplayer) Message Friendly", CONT),
    ACTION(0x0004, -1, M, "(Multiplayer) Message Hostile", CONT),
    ACTION(0x0005, -1, M, "(Multiplayer) Message Target", CONT),
    ACTION(0x202d, -1, M, "(Multiplayer) Observer Zoom to Target", TRIG),
    ACTION(0x1034, -1, M, "Increase Time Compression", TRIG),
    ACTION(0x1033, -1, M, "Decrease Time Compression", TRIG),
    ACTION(0x0026, -1, M, "Toggle High HUD Contrast", TRIG),
    ACTION(0x1031, -1, M, "(Multiplayer) Toggle Network Info", TRIG),
    ACTION(0x10cf, -1, M, "(Multiplayer) Self Destruct", TRIG),
    ACTION(0x1018, -1, M, "Toggle HUD", TRIG),
    ACTION(0x1004, -1, S, "Right Thrust", CONT),
    ACTION(0x1002, -1, S, "Left Thrust", CONT),
    ACTION(0x104e, -1, S, "Up Thrust", CONT),
    ACTION(0x109c, -1, S, "Down Thrust", CONT),
    ACTION(0x3010, -1, M, "Toggle HUD Wireframe Target View", TRIG),
    ACTION_NL(-1, -1, M, "Top-Down View", TRIG),
    ACTION_NL(-1, -1, M, "Track Targeted Object", CONT),
    ACTION_NL(0x201e, -1, M, "Toggle Auto Pilot", TRIG),
    ACTION_NL(0x2031, -1, M, "Cycle Nav Points", TRIG),
    ACTION_NL(0x2022, -1, S, "Toggle Gliding", TRIG),
    ACTION_NL(-1, -1, -1, "", TRIG),
};

#undef T
#undef S
#undef W
#undef M
#undef TRIG
#undef CONT
#undef ACTION
#undef ACTION_NL

const char *Control_axis_names[CONTROL_AXIS_COUNT] = {
    "Turn (Yaw) Axis", "Pitch Axis", "Bank Axis", "Absolute Throttle Axis", "Relative Throttle Axis",
};
// Entry n is the id for name n above; the two arrays have to be changed together, as do the two
// for the joystick axes.
const int Control_axis_name_xstr[CONTROL_AXIS_COUNT] = {1016, 1017, 1018, 1019, 1020};
const char *Joy_axis_names[CONTROL_JOY_AXIS_COUNT] = {
    "Joystick/Mouse X Axis", "Joystick/Mouse Y Axis", "Joystick Z Axis",
    "Joystick rX Axis",      "Joystick rY Axis",      "Joystick rZ Axis",
};
const int Joy_axis_name_xstr[CONTROL_JOY_AXIS_COUNT] = {1021, 1022, 1023, 1024, 1025, 1026};

// Indexed by control axis: turn reads joystick axis 0, pitch 1 and bank 3, while both throttles
// start unbound.
const int Joy_axis_binding_defaults[CONTROL_AXIS_COUNT] = {0, 1, 3, -1, -1};
const int Joy_axis_invert_defaults[CONTROL_AXIS_COUNT] = {0, 0, 0, 0, 0};
// Starts from the same numbers as the defaults without asking whether the joystick has axis 3;
// control_bindings_reset_defaults does ask.
int Joy_axis_binding[CONTROL_AXIS_COUNT] = {0, 1, 3, -1, -1};
int Joy_axis_invert[CONTROL_AXIS_COUNT] = {0, 0, 0, 0, 0};

// The key of the previous activity test, reused for a key of -1.
static int Control_last_key = -1;

// The gate in front of the table for indices from outside. It also refuses 118, the terminating
// entry, which exists in the array but is no action.
static bool control_action_valid(int action)
{
    return action >= 0 && action < CONTROL_ACTION_COUNT;
}

// Mouse flag of a button binding: only buttons 0-2 are mouse buttons.
static int control_mouse_flag(int joy_id)
{
    // The -1 of an unbound button gets 0 here, which callers read as "no mouse button". Without
    // this test -1 would become a huge shift count, which is undefined in C++.
    if (joy_id < 0 || joy_id >= MOUSE_NUM_BUTTONS) {
        return 0;
    }
    // Button 0 gives flag 1, button 1 gives 2 and button 2 gives 4.
    return static_cast<int>(1u << static_cast<unsigned>(joy_id));
}

// Held, or pressed since the count was last read (the count is consumed).
static bool key_held_or_pressed(int scan)
{
    // A key that is down answers through the first operand and leaves its press count unread. The
    // count is there for a tap that began and ended between two tests, which the state alone would
    // miss.
    return key_down_state[scan & KEY_MASK] || key_down_count(scan & KEY_MASK);
}

// Tries the button, then the mouse, then the key. A hit on the button or mouse returns before the
// modifiers are looked at, so those work whatever Shift and Alt are doing.
static bool control_continuous_active(const control_config_item *item)
{
    int joy = item->joy_id;
    if (joy >= 0 && (joy_button_down(joy) || joy_button_down_count(joy, 1))) {
        return true;
    }
    int mouse_flag = control_mouse_flag(joy);
    if (mouse_flag && (mouse_down(mouse_flag) || mouse_down_count(mouse_flag, 1))) {
        return true;
    }

    // Both counts of each pair are read, so a press of either modifier is
    // consumed alike.
    int modifiers = 0;
    bool lshift = key_held_or_pressed(KEY_LSHIFT);
    bool rshift = key_held_or_pressed(KEY_RSHIFT);
    if (lshift || rshift) {
        modifiers |= KEY_SHIFTED_BIT;
    }
    bool lalt = key_held_or_pressed(KEY_LALT);
    bool ralt = key_held_or_pressed(KEY_RALT);
    if (lalt || ralt) {
        modifiers |= KEY_ALTED_BIT;
    }

    int key = item->key_id;
    // Placed after the modifier reads, so their press counts are consumed even for an action
    // without a key.
    if (key < 0) {
        return false;
    }
    // A modifier bound by itself carries no modifier bit in its code, yet holding it sets one in
    // modifiers. Compared like other keys, a binding to left Shift would be refused exactly while
    // left Shift is held.
    bool lone_modifier = key == KEY_LSHIFT || key == KEY_RSHIFT || key == KEY_LALT || key == KEY_RALT;
    // The modifiers must match exactly: a plain key is refused while Shift is held, and a Shift
    // binding is refused when Alt is held as well. Ctrl is not looked at, as bindings do not keep
    // it.
    if (!lone_modifier && (key & (KEY_SHIFTED_BIT | KEY_ALTED_BIT)) != modifiers) {
        return false;
    }
    if (!key_held_or_pressed(key & KEY_MASK)) {
        return false;
    }
    // A key that squadmsg_shortcut_key claims does not count for the action. By now its press
    // count may already have been consumed.
    if (squadmsg_shortcut_key(key & KEY_MASK)) {
        return false;
    }
    return true;
}

// Fires on a new press, not on a held state: the key must be the one being handled, and button and
// mouse are judged by their press counts.
static bool control_trigger_active(const control_config_item *item, int key)
{
    // The whole code is compared, modifier bits included, so a Shift binding does not fire on the
    // plain key. The test for >= 0 keeps an unbound action from matching a key of -1.
    if (item->key_id >= 0 && key == item->key_id) {
        return true;
    }
    if (item->joy_id >= 0 && joy_button_down_count(item->joy_id, 1)) {
        return true;
    }
    int mouse_flag = control_mouse_flag(item->joy_id);
    return mouse_flag && mouse_down_count(mouse_flag, 1);
}

int control_action_active(int action, int key)
{
    // Lets a caller ask about several actions for one key press by passing the code once and -1
    // afterwards. The key is stored before the index is checked, so a call with a refused index
    // still replaces it.
    if (key < 0) {
        key = Control_last_key;
    }
    Control_last_key = key;

    if (!control_action_valid(action)) {
        return 0;
    }
    // In a multiplayer game multi_handle_key comes first; when it answers nonzero the action
    // counts as inactive and no press count of the action is read.
    if (game_is_multiplayer() && multi_handle_key(-1)) {
        return 0;
    }

    control_config_item *item = &Control_config[action];
    // The continuous test works from the live key state and has no use for key.
    bool active = item->kind == CONTROL_KIND_CONTINUOUS ? control_continuous_active(item)
                                                        : control_trigger_active(item, key);
    if (!active) {
        return 0;
    }
    item->last_used = timestamp_now();
    return 1;
}

// Asks control_action_active first, so it consumes press counts just as that does; calling both
// for one action in a frame can lose a tap.
float control_action_time(int action)
{
    if (!control_action_active(action, -1)) {
        return 0.0f;
    }
    control_config_item *item = &Control_config[action];
    float key_time = 0.0f;
    if (item->key_id >= 0) {
        // A code with Shift or Alt lies above 255 and has no measured time.
        key_time = key_down_fraction(item->key_id);
        if (key_time != 0.0f) {
            item->last_used = timestamp_now();
        }
    }
    float joy_time = 0.0f;
    if (item->joy_id >= 0) {
        joy_time = joy_down_fraction(item->joy_id);
        if (joy_time != 0.0f) {
            item->last_used = timestamp_now();
        }
    }
    float total = key_time + joy_time;
    // An active action without a measured time counts as a full frame, for example a middle mouse
    // click or a Shift binding. Otherwise the times add up: 0.25 from the key and 0.5 from the
    // button give 0.75.
    return total != 0.0f ? total : 1.0f;
}

void control_action_mark_used(int action)
{
    if (control_action_valid(action)) {
        Control_config[action].last_used = timestamp_now();
    }
}

void control_config_clear_used()
{
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        Control_config[i].last_used = 0;
    }
}

void control_bindings_clear()
{
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        Control_config[i].key_id = -1;
        Control_config[i].joy_id = -1;
    }
}

// Restores bindings only; last_used stays as it is. The axis part asks joy_axis_exists through
// control_axis_default_binding, so the outcome depends on the joystick known at the time of the
// call.
void control_bindings_reset_defaults()
{
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        Control_config[i].key_id = Control_config[i].key_default;
        Control_config[i].joy_id = Control_config[i].joy_default;
    }
    for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
        Joy_axis_binding[a] = control_axis_default_binding(a);
        Joy_axis_invert[a] = Joy_axis_invert_defaults[a];
    }
}

int control_axis_default_binding(int axis)
{
    if (axis < 0 || axis >= CONTROL_AXIS_COUNT) {
        return -1;
    }
    int joy_axis = Joy_axis_binding_defaults[axis];
    // The check starts at AXIS_BANK, so turn and pitch keep axes 0 and 1 even without such a
    // joystick axis. The range is tested before joy_axis_exists is indexed, as the throttle
    // defaults are -1.
    if (axis >= AXIS_BANK && (joy_axis < 0 || joy_axis >= JOY_NUM_AXES || !joy_axis_exists[joy_axis])) {
        joy_axis = -1;
    }
    return joy_axis;
}

void control_axes_read(int *turn, int *pitch, int *bank, int *abs_throttle, int *rel_throttle)
{
    int raw[JOY_NUM_AXES];
    joy_read_raw_axes(JOY_NUM_AXES, raw);

    int out[CONTROL_AXIS_COUNT] = {0, 0, 0, 0, 0};
    for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
        int j = Joy_axis_binding[a];
        // Skips an unbound axis and keeps an out-of-range binding from reading past raw. Because
        // the inversion comes later, an unbound inverted absolute throttle still reads 0 and not
        // 65536.
        if (j < 0 || j >= JOY_NUM_AXES) {
            continue;
        }
        if (a == AXIS_ABS_THROTTLE) {
            out[a] = joy_axis_unscaled(raw[j], j);
            if (Joy_axis_invert[a]) {
                // Absolute throttle runs from 0 to F1_0, so it is mirrored within that range:
                // 16384 becomes 49152. Negating it, as for the centred axes below, would leave the
                // range.
                out[a] = F1_0 - out[a];
            }
        } else {
            out[a] = joy_axis_scaled(raw[j], j);
            if (Joy_axis_invert[a]) {
                out[a] = -out[a];
            }
        }
    }

    int *const dest[CONTROL_AXIS_COUNT] = {turn, pitch, bank, abs_throttle, rel_throttle};
    for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
        if (dest[a]) {
            *dest[a] = out[a];
        }
    }
}

// Fills every field of out, so the caller need not clear it first.
void control_config_find_conflicts(control_conflicts *out)
{
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        out->action[i].key = -1;
        out->action[i].joy = -1;
    }
    for (int t = 0; t < CONTROL_TAB_COUNT; t++) {
        out->tab[t] = 0;
    }
    // An unlisted action has tab -1, which must not be used as an index; in a clash with a listed
    // action just the listed one's tab is flagged.
    auto flag_tab = [out](int action) {
        int tab = Control_config[action].tab;
        if (tab >= 0 && tab < CONTROL_TAB_COUNT) {
            out->tab[tab] = 1;
        }
    };

    // Each pair is visited once and written in both directions, and a later partner replaces an
    // earlier one. If actions 0, 1 and 2 share a key, 0 ends up naming 2, 1 names 2 and 2 names 1.
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        const control_config_item *a = &Control_config[i];
        for (int j = i + 1; j < CONTROL_ACTION_COUNT; j++) {
            const control_config_item *b = &Control_config[j];
            bool conflict = false;
            // Codes are compared with their modifiers, so a key and its Shift form do not clash.
            // Two unbound actions share -1, which the >= 0 test keeps from counting.
            if (a->key_id >= 0 && a->key_id == b->key_id) {
                out->action[i].key = j;
                out->action[j].key = i;
                conflict = true;
            }
            if (a->joy_id >= 0 && a->joy_id == b->joy_id) {
                out->action[i].joy = j;
                out->action[j].joy = i;
                conflict = true;
            }
            if (conflict) {
                flag_tab(i);
                flag_tab(j);
            }
        }
    }

    for (int c = 0; c < CONTROL_AXIS_COUNT; c++) {
        out->axis[c] = -1;
    }
    for (int c = 0; c < CONTROL_AXIS_COUNT; c++) {
        for (int d = c + 1; d < CONTROL_AXIS_COUNT; d++) {
            if (Joy_axis_binding[c] >= 0 && Joy_axis_binding[c] == Joy_axis_binding[d]) {
                out->axis[c] = d;
                out->axis[d] = c;
                // The axis lines are listed under the Ship tab, so an axis clash is shown there.
                out->tab[CONTROL_TAB_SHIP] = 1;
            }
        }
    }
}

const char *control_action_text(int action)
{
    if (!control_action_valid(action)) {
        return "";
    }
    const control_config_item *item = &Control_config[action];
    if (item->localized) {
        // The id is the base plus the index: action 0 uses 507 and action 112, the last localised
        // one, uses 619.
        return XSTR(item->text, CONTROL_XSTR_BASE + action);
    }
    return item->text;
}
