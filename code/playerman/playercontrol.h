/*
 * The player's controls around a flight: the per-frame key handling that turns
 * queued keys and pressed buttons into control actions and executes them, the
 * flight step that reads the continuous actions and axes into the player's
 * flight_controls and hands them to the physics (with the warp-out stages),
 * the views' state, and the player state around a flight.
 *
 * Invariants callers rely on:
 * - An action bit set is ACTION_BIT_WORDS 32-bit words; action n is bit
 *   (n mod 32) of word (n div 32). Only 0..CONTROL_ACTION_COUNT - 1 are used;
 *   an index outside that range is refused by every operation here.
 * - An action handler returns 1 when it consumed the action (its bit is then
 *   cleared) and 0 when it leaves it for later readers (the flight step, the
 *   multiplayer send step).
 * - throttle_percent runs 0..100; readers wanting 0..1 divide by 100.
 */
#ifndef PLAYERMAN_PLAYERCONTROL_H
#define PLAYERMAN_PLAYERCONTROL_H

#include "globalincs/pstypes.h"
#include "object/object.h"
#include "playerman/player.h"

struct net_player;

// Set by the cheat code in a single-player game; cleared at every level start.
// The keyboard gives the debug modifier only while it (or "-ktitpwlczdq") is on.
extern int cheats_enabled;

// Debug switches of the firing code: the local player's ammunition never
// runs out (off at start), and countermeasures can be launched (on).
extern int Debug_infinite_ammo;
extern int Debug_cmeasures_enabled;

// ---- The flight step ----

// The flight step of one frame for the player's ship: controls and warp-out.
void player_warp_out_request(object *objp, float frametime);
// Fills the record from this frame's inputs (flight step with no warp-out).
void player_controls_frame(flight_controls *ci, float frametime);
// forward, sideways and vertical from the thrust actions' held times.
void player_read_thrust(flight_controls *ci);
// The five axis readings of this frame (16.16: 65536 full deflection): the
// joystick sampled at most every 100 ms, plus the mouse when flying with it.
void control_read_axes(int readings[5], float frametime);
// Toggles matching the target's speed. Each text may be null (nothing shown).
void player_toggle_speed_match(const char *no_target_text, const char *off_text, const char *on_text);

// ---- Key handling ----

#define ACTION_BIT_WORDS 4
// Bytes of an action bit set on the network: four little-endian words.
#define ACTION_BITS_PACKET_SIZE 16

// The actions a key can trigger while the player is dead, in checking order.
#define ACTIONS_DEAD_COUNT 34
extern const int ACTIONS_DEAD[ACTIONS_DEAD_COUNT];

// Per-frame handling of the player's keys and control actions.
void key_controls_frame();
// Sets the bits of the actions the key (0: buttons and held keys only)
// triggers in the player's buttons.
void key_set_action_bits(int key);
// Executes one triggered action for the local player; 1 consumed, 0 left.
int key_process_action(int action);
// The view actions and time compression; 1 consumed, 0 left.
int view_action_execute(int action);
// The ship-system actions for the local player (remote null) or, on the
// server, for a client's ship; 1 consumed, 0 left.
int control_execute_action(int action, net_player *remote);
// Raised while action bits that came over the network run: the server's
// for a client's set, a client's for the server's echo of its own.
extern int executing_remote_actions;
// Runs every set bit through view_action_execute, then key_process_action,
// clearing the bits consumed.
void action_bits_process(uint bits[ACTION_BIT_WORDS]);
// Sets in the player's buttons the bit of each listed action active with key.
void action_bits_set_from_list(int key, int count, const int *list);
// Non-zero when bit n is set; 0 for n outside the table.
int action_bit_test(const uint bits[ACTION_BIT_WORDS], int n);
// Clears every local-only action (what remains may be sent).
void action_bits_drop_local(uint bits[ACTION_BIT_WORDS]);
// Marks in bits the local player's actions triggered this frame.
void control_collect_triggered_actions(uint bits[ACTION_BIT_WORDS]);
// The set as it travels: four little-endian 32-bit words.
void action_bits_write(const uint bits[ACTION_BIT_WORDS], ubyte out[ACTION_BITS_PACKET_SIZE]);
// Reads a set; bits beyond the action table are dropped.
void action_bits_read(const ubyte in[ACTION_BITS_PACKET_SIZE], uint bits[ACTION_BIT_WORDS]);
// The pause key: in multiplayer a pause request, else GS_EVENT_PAUSE_GAME.
void game_request_pause();
// The Esc question: end the mission, restart it, or go on.
void end_mission_query();
// The hotkey-set function keys and the HUD brightness keys.
void hotkey_function_keys(int key);

// ---- Developer keys ----

// Every key code (0 included) of the flight and the menus: the cheat codes,
// recognised from the last 17 characters typed. In a multiplayer game no code
// is recognised and cheats_enabled is cleared.
void cheat_code_key(int key);
// A key code with the developer bit; nothing in a multiplayer game.
void key_debug_keys(int key);
// Swaps the player object's physics with the alternative flight model and
// back, with its HUD message.
void physics_style_toggle();
// Switches the event music to the next (+1) or previous (-1) soundtrack,
// with its HUD message.
void debug_next_soundtrack(int direction);

// ---- Views ----

// Slews a view by the turn and pitch keys (a sixteenth of the held time per
// frame on the rate) and the axes; rates stay within -1..1 radian per second,
// the view's pitch and heading within min..max. Null does nothing. In
// external view without free_look nothing moves while the camera is locked.
void view_slew_update(angles *view, angles *rate, float min, float max, int free_look, float frametime);
// The external camera's keys, every frame in external view: orbit, centring,
// distance (never below 0, scaled by the "camera_speed" console factor);
// angles wrap at +-pi.
void external_camera_controls(float frametime);
// The look-direction keys (hat), every frame: sets at most one look bit.
void view_direction_keys();

// Every frame from the eye computation: shows the look direction's name
// briefly, except in external, slewed or chase view.
void view_direction_name_show();

// Turns a view orientation for the top, rear, left or right view (the first
// look bit set in Viewer_mode); unchanged without one. Null does nothing.
void viewer_mode_adjust_orientation(matrix *orient);

// The local player's eye as the multiplayer frame reports it. Leaves both
// untouched without a player object, on a standalone server or outside a
// mission. While dead it moves the dead camera (and a blown-up wreck).
void player_view_eye(vec3d *pos, matrix *orient);

// The view state of the player's cameras: the free-look slew and its rate,
// the external camera's orbit and extra distance, and the chase camera's
// extra distance. The rates and the chase distance carry over from one
// mission to the next.
extern angles free_look_angles;
extern angles free_look_rate;
extern angles external_camera_angles;
extern float external_camera_distance;
extern float chase_camera_distance;

// ---- Player state around a flight ----

// Remembers the player settings a mission restart must restore.
void player_flags_save();
// Puts the remembered player settings back.
void player_flags_restore();
// Shows the single-player death message for 30 seconds, building it first
// when the player record holds none.
void player_death_text_show();
// Composes pl's death_message from its killer fields (bounded to the field;
// names are arguments, never part of the format). Null does nothing.
void player_death_text_build(player *pl);
// Stops the player's repair and cargo-scan loops.
void player_sounds_stop_all();
// The looping repair sound while a support ship repairs the player's ship:
// started once, stopped once.
void player_start_repair_sound();
void player_stop_repair_sound();
// The looping cargo-scan sound: started once while a scan runs, stopped
// when it ends or the target changes.
void player_start_scan_sound();
void player_stop_scan_sound();

// ---- Cargo inspection ----

// Writes the target monitor's cargo line for the player's current target
// into out (at least 256 characters) and advances the scan by frametime
// seconds. Returns 0 when the target gets no cargo line (out is then empty),
// else 1. On large ships (or with the mission's toggle) the targeted
// subsystem is scanned instead.
int player_cargo_scan_text(float frametime, char *out);
// The same for the targeted subsystem.
int player_subsys_scan_text(float frametime, char *out);

// Once at start-up: the player's control set-up; a second call does nothing.
void player_controls_setup();

// A new pilot's flags: auto-targeting on (also in saved_flags) and briefing
// auto-advance on. Null does nothing.
void player_new_pilot_flags(player *pl);

// Once per simulation frame: the praise for a kill.
void player_praise_check();

// Once per simulation frame, after the praise: the all-alone message.
void player_all_alone_check();
// Puts the all-alone notice off by 30 seconds (the player is calling
// reinforcements).
void player_next_chatter_timestamp();

// Level start: clears the control record, the view state, the player
// object pointers and the mission part of the player record; the
// remembered settings become the flags.
void player_controls_level_reset();
// The all-alone notice's part of the level start: its first-frame check
// runs again and its done bit is cleared.
void player_all_alone_level_reset();

// The reach of the player's weapons: the larger of the best primary range and
// the current secondary's range; 0 without a player ship.
float player_weapons_range();

#endif
