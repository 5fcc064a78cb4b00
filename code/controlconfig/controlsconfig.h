/*
 * The control actions: the fixed table of the 118 bindable actions with their
 * default and current key and joystick-button bindings, the five control axes
 * and the joystick axes they read, the per-frame activity tests the flight and
 * key code ask of them, the key and button names in three languages, and the
 * control configuration screen.
 *
 * Invariants callers rely on:
 * - An action's index is its identity (pilot files, the network's action
 *   bits, missions): the table's order and count never change at run time.
 * - Key codes are the key layer's: scan code in the low byte, KEY_SHIFTED_BIT,
 *   KEY_ALTED_BIT, KEY_CTRLED_BIT. A binding never keeps Ctrl (stored masked
 *   with CONTROL_KEY_BINDING_MASK); -1 is "no key" and never matches.
 * - Joystick buttons are 0-35 (32-35 the hat); bindings to buttons 0, 1 and 2
 *   also answer to the left, right and middle mouse buttons.
 * - Every operation taking an action index refuses an index outside
 *   0..CONTROL_ACTION_COUNT - 1 (answers 0, or does nothing) without touching
 *   the table, as such indices can arrive from files and packets.
 */
#ifndef CONTROLCONFIG_CONTROLSCONFIG_H
#define CONTROLCONFIG_CONTROLSCONFIG_H

#include "globalincs/pstypes.h"

// Number of bindable actions; Control_config has one terminating entry more.
#define CONTROL_ACTION_COUNT 118
// The bits a binding keeps of a key code: scan code, Shift and Alt.
#define CONTROL_KEY_BINDING_MASK 0x30ff
// First XSTR id of the actions' display texts (id = this + index).
#define CONTROL_XSTR_BASE 507
// Actions 0 .. CONTROL_LOCALIZED_COUNT - 1 have a localised display text.
#define CONTROL_LOCALIZED_COUNT 113

#define CONTROL_KIND_TRIGGER 0     // fires once per press
#define CONTROL_KIND_CONTINUOUS 1  // active while held

// Tabs of the configuration screen; -1 = not listed.
#define CONTROL_TAB_TARGETING 0
#define CONTROL_TAB_SHIP 1
#define CONTROL_TAB_WEAPONS 2
#define CONTROL_TAB_MISC 3
#define CONTROL_TAB_COUNT 4

// The actions, by index.
enum control_action_index {
    TARGET_NEXT = 0,
    TARGET_PREV,
    TARGET_NEXT_CLOSEST_HOSTILE,
    TARGET_PREV_CLOSEST_HOSTILE,
    TOGGLE_AUTO_TARGETING,
    TARGET_NEXT_CLOSEST_FRIENDLY,
    TARGET_PREV_CLOSEST_FRIENDLY,
    TARGET_SHIP_IN_RETICLE,
    TARGET_CLOSEST_SHIP_ATTACKING_TARGET,
    TARGET_LAST_TRANMISSION_SENDER,
    STOP_TARGETING_SHIP,
    TARGET_SUBOBJECT_IN_RETICLE,
    TARGET_NEXT_SUBOBJECT,
    TARGET_PREV_SUBOBJECT,
    STOP_TARGETING_SUBSYSTEM,
    MATCH_TARGET_SPEED,
    TOGGLE_AUTO_MATCH_TARGET_SPEED,
    FIRE_PRIMARY,
    FIRE_SECONDARY,
    CYCLE_NEXT_PRIMARY,
    CYCLE_PREV_PRIMARY,
    CYCLE_SECONDARY,
    CYCLE_NUM_MISSLES,
    LAUNCH_COUNTERMEASURE,
    FORWARD_THRUST,
    REVERSE_THRUST,
    BANK_LEFT,
    BANK_RIGHT,
    PITCH_FORWARD,
    PITCH_BACK,
    YAW_LEFT,
    YAW_RIGHT,
    ZERO_THROTTLE,
    MAX_THROTTLE,
    ONE_THIRD_THROTTLE,
    TWO_THIRDS_THROTTLE,
    PLUS_5_PERCENT_THROTTLE,
    MINUS_5_PERCENT_THROTTLE,
    ATTACK_MESSAGE,
    DISARM_MESSAGE,
    DISABLE_MESSAGE,
    ATTACK_SUBSYSTEM_MESSAGE,
    CAPTURE_MESSAGE,
    ENGAGE_MESSAGE,
    FORM_MESSAGE,
    IGNORE_MESSAGE,
    PROTECT_MESSAGE,
    COVER_MESSAGE,
    WARP_MESSAGE,
    REARM_MESSAGE,
    TARGET_CLOSEST_SHIP_ATTACKING_SELF,
    VIEW_CHASE_ACTION,
    VIEW_EXTERNAL_ACTION,
    VIEW_EXTERNAL_TOGGLE_CAMERA_LOCK,
    VIEW_SLEW,
    VIEW_OTHER_SHIP,
    VIEW_DIST_INCREASE,
    VIEW_DIST_DECREASE,
    VIEW_CENTER,
    PADLOCK_UP,
    PADLOCK_DOWN,
    PADLOCK_LEFT,
    PADLOCK_RIGHT,
    RADAR_RANGE_CYCLE,
    SQUADMSG_MENU,
    SHOW_GOALS,
    END_MISSION,
    TARGET_TARGETS_TARGET,
    AFTERBURNER,
    INCREASE_WEAPON,
    DECREASE_WEAPON,
    INCREASE_SHIELD,
    DECREASE_SHIELD,
    INCREASE_ENGINE,
    DECREASE_ENGINE,
    ETS_EQUALIZE,
    SHIELD_EQUALIZE,
    SHIELD_XFER_TOP,
    SHIELD_XFER_BOTTOM,
    SHIELD_XFER_LEFT,
    SHIELD_XFER_RIGHT,
    XFER_SHIELD,
    XFER_LASER,
    SHOW_DAMAGE_POPUP,
    BANK_WHEN_PRESSED,
    SHOW_NAVMAP,
    ADD_REMOVE_ESCORT,
    ESCORT_CLEAR,
    TARGET_NEXT_ESCORT_SHIP,
    TARGET_CLOSEST_REPAIR_SHIP,
    TARGET_NEXT_UNINSPECTED_CARGO,
    TARGET_PREV_UNINSPECTED_CARGO,
    TARGET_NEWEST_SHIP,
    TARGET_NEXT_LIVE_TURRET,
    TARGET_PREV_LIVE_TURRET,
    TARGET_NEXT_BOMB,
    TARGET_PREV_BOMB,
    MULTI_MESSAGE_ALL,
    MULTI_MESSAGE_FRIENDLY,
    MULTI_MESSAGE_HOSTILE,
    MULTI_MESSAGE_TARGET,
    MULTI_OBSERVER_ZOOM_TO,
    TIME_SPEED_UP,
    TIME_SLOW_DOWN,
    TOGGLE_HUD_CONTRAST,
    MULTI_TOGGLE_NETINFO,
    MULTI_SELF_DESTRUCT,
    TOGGLE_HUD,
    RIGHT_SLIDE_THRUST,
    LEFT_SLIDE_THRUST,
    UP_SLIDE_THRUST,
    DOWN_SLIDE_THRUST,
    HUD_TARGETBOX_TOGGLE_WIREFRAME,
    VIEW_TOPDOWN_ACTION,
    VIEW_TRACK_TARGET,
    AUTO_PILOT_TOGGLE,
    NAV_CYCLE,
    TOGGLE_GLIDING,
};

// One control action.
struct control_config_item {
    short key_default;  // default key code; -1 none
    short joy_default;  // default joystick button 0-35; -1 none
    sbyte tab;          // CONTROL_TAB_ value; -1 not listed
    ubyte localized;    // 1: display text is XSTR CONTROL_XSTR_BASE + index
    const char *text;   // English name
    ubyte kind;         // CONTROL_KIND_ value
    short key_id;       // current key code; -1 none
    short joy_id;       // current joystick button; -1 none
    int last_used;      // timestamp of the last time found active; 0 none since the last clear
};

// The 118 actions followed by one terminating entry (text "").
extern control_config_item Control_config[CONTROL_ACTION_COUNT + 1];

// Control axes.
#define AXIS_TURN 0
#define AXIS_PITCH 1
#define AXIS_BANK 2
#define AXIS_ABS_THROTTLE 3
#define AXIS_REL_THROTTLE 4
#define CONTROL_AXIS_COUNT 5
// Joystick axes a control axis may read.
#define CONTROL_JOY_AXIS_COUNT 6

// Display names of the control axes and of the joystick axes (English; the
// XSTR ids beside them localise them).
extern const char *Control_axis_names[CONTROL_AXIS_COUNT];
extern const int Control_axis_name_xstr[CONTROL_AXIS_COUNT];
extern const char *Joy_axis_names[CONTROL_JOY_AXIS_COUNT];
extern const int Joy_axis_name_xstr[CONTROL_JOY_AXIS_COUNT];

// The joystick axis (0-5, -1 none) each control axis reads, and its inversion.
extern int Joy_axis_binding[CONTROL_AXIS_COUNT];
extern int Joy_axis_invert[CONTROL_AXIS_COUNT];
extern const int Joy_axis_invert_defaults[CONTROL_AXIS_COUNT];

// 1 when the action is active this frame (and marks it used), else 0. key is
// the key code being handled, or -1 for the one given to the previous call.
// Every press count it reads is consumed.
int control_action_active(int action, int key);
// For an active continuous action the held fraction of the frame (key plus
// button), 1.0 when active without a measured time; 0.0 when not active.
float control_action_time(int action);
// Sets the action's last_used to now.
void control_action_mark_used(int action);
// last_used := 0 for every action.
void control_config_clear_used();
// key_id and joy_id := -1 for every action; the axis binding is kept.
// For tests and tools: the pilot reader unbinds in its scratch record, so a
// failed read keeps the bindings it found.
void control_bindings_clear();
// Every binding and the axis binding back to the defaults; bank and both
// throttles stay unbound when the joystick lacks their default axis.
void control_bindings_reset_defaults();
// The joystick axis control axis axis reads by default: -1 for bank and both
// throttles when the joystick lacks that axis, and for an axis out of range.
int control_axis_default_binding(int axis);
// The five control axes read from the joystick now (any pointer may be null):
// turn, pitch, bank and relative throttle -65536..65536, absolute throttle
// 0..65536; 0 for an unbound axis.
void control_axes_read(int *turn, int *pitch, int *bank, int *abs_throttle, int *rel_throttle);

// Conflicts among the current bindings: per action the index of a conflicting
// action on the key and on the button (-1 none), per control axis the other
// axis reading the same joystick axis, and per tab whether any of its actions
// (or, for the Ship tab, the axes) conflicts.
struct control_conflict {
    int key;
    int joy;
};
struct control_conflicts {
    control_conflict action[CONTROL_ACTION_COUNT];
    int axis[CONTROL_AXIS_COUNT];
    int tab[CONTROL_TAB_COUNT];
};
void control_config_find_conflicts(control_conflicts *out);

// The display text of an action (localised for 0-112); "" for an index
// outside the table.
const char *control_action_text(int action);

// ---- Key and button names ----

// The current tables: 256 key names by scan code ("" for codes without a
// name) and 36 joystick button names.
extern const char *const *key_name_table;
extern const char *const *joy_button_name_table;

// Once, after the language is known: chooses the name tables; for German also
// moves four default keys so that Y and Z keep their meaning.
void key_names_init();
// "None" for a negative code; else "Alt-", then "Shift-" (French "Maj.-"),
// then the scan code's name. The text lives until the next call.
const char *key_code_text(int key);
// The action whose default key (not its binding) is the named key (English
// names, "Alt-" and the language's shift word as prefixes); -1 for none.
int control_action_by_key_name(const char *name);
// The binding of the action with that English text (case ignored): its key
// text, else its button name, else "none"; null when the name is no action.
const char *control_binding_text(const char *action_name);

// ---- The control configuration screen ----

// Opens the control configuration screen (enter function of its state).
void control_config_init();
// One frame of the control configuration screen; frametime in seconds.
void control_config_do_frame(float frametime);
// Closes the control configuration screen (leave function of its state):
// the pilot file is saved, after accept and cancel alike.
void control_config_close();
// Puts the bindings back as they were when the screen opened and returns to
// the previous state (used when the screens over a game are closed).
void control_config_discard_and_exit();

// Per-frame reset of the controls screen's flag.
void control_config_frame_reset();

#endif
