/*
 * What the briefing, ship selection and weapon loadout screens share: the
 * per-team loadout (ship pool, weapon pool, twelve wing slots), the stored
 * copy of the player's last loadout, the drop classification, the
 * multiplayer loadout block and the commit; then the interface palette and
 * the screen music.
 *
 * Invariants every loadout operation keeps: a ship in a slot is not in its
 * pool; weapons in banks are not in the weapon pool; a slot that loses its
 * ship gives every bank with a class and a count above 0 back to the pool.
 * Every screen reads and writes the loadout only through Cur_ship_pool,
 * Cur_weapon_pool and Cur_wing_slots.
 */
#ifndef MISSIONUI_MISSIONSCREENCOMMON_H
#define MISSIONUI_MISSIONSCREENCOMMON_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"

#define MAX_WING_BLOCKS 3
#define MAX_WING_SLOTS 4
#define MAX_WSS_SLOTS (MAX_WING_BLOCKS * MAX_WING_SLOTS)  // 12 wing slots per team
#define MAX_LOADOUT_SLOTS MAX_WSS_SLOTS
#define MAX_SHIP_WEAPONS 7  // banks 0-2 primary, 3-6 secondary
#define MAX_LOADOUT_PRIMARY_BANKS 3
#define MAX_LOADOUT_TEAMS 2

// One wing slot of a loadout (fifteen 32-bit ints in this order).
struct loadout_slot {
    int32_t ship_class;                      // -1 empty slot
    int32_t weapon_class[MAX_SHIP_WEAPONS];  // -1 no weapon in the bank
    int32_t weapon_count[MAX_SHIP_WEAPONS];  // -1 a bank the class does not have, 0 an empty bank
};

#define LOADOUT_SHIP_POOL_SIZE 130
#define LOADOUT_WEAPON_POOL_SIZE 200

// The stored copy of a loadout, kept for the mission it belongs to.
struct stored_loadout {
    char mission_filename[32];
    char mission_modified[48];  // the mission's "$Modified:" text
    loadout_slot slots[MAX_WSS_SLOTS];
    int weapon_pool[LOADOUT_WEAPON_POOL_SIZE];
    int ship_pool[LOADOUT_SHIP_POOL_SIZE];
};
extern stored_loadout Stored_loadout;

// One team's entries of the three arrays; null while no loadout screen is
// set up.
extern int *Cur_ship_pool;
extern int *Cur_weapon_pool;
extern loadout_slot *Cur_wing_slots;
// The team (0 or 1) the pointers address after the common set-up.
extern int Common_team;

// Points the three current pointers, the ship selection records and the
// weapon icons at team (0 or 1); another value is ignored.
void common_set_team_pointers(int team);
// Nulls the three current pointers (the common close).
void common_clear_team_pointers();
// The team's wing slot of the last loadout (kept into the mission, after the
// screens have closed); null for a team or slot outside the tables.
const loadout_slot *common_team_wing_slot(int team, int slot);

// Copies the current team's pools and slots into Stored_loadout; the caller
// fills its mission name and "$Modified:" text first. Nothing without
// current pointers.
void common_store_loadout();
// 1 when every field of lo can be used: ship classes -1 or loaded, weapon
// classes -1 or loaded, counts -1 or more, both texts terminated.
int common_stored_loadout_valid(const stored_loadout *lo);
// Empties lo when it is not valid (a stored loadout read from a pilot file
// or a campaign save); 1 when it was kept.
int common_stored_loadout_check(stored_loadout *lo);
// The restore step of the common set-up (single player): when the stored
// loadout belongs to the current mission file (any case), copies it over
// the current pools and slots if its "$Modified:" text also matches, and in
// both cases has the ship and weapon records rebuilt. Returns 1 when the
// loadout was copied.
int common_restore_stored_loadout();
// Applies the stored loadout to the ships and waiting ships of the starting
// wings when it was stored for the current mission file (any case) and the
// mission's "$Modified:" text (any case); otherwise nothing. A starting
// wing with more than four waiting ships keeps the mission's loadout for the
// fifth and later ones.
void common_apply_stored_loadout();

// What a drop means: 0 slot to the pool, 1 pool into an empty slot, 2 slot to
// slot, 3 pool onto a filled slot, -1 nothing. With slot_of_bank -1 the slot
// arguments are wing slots; otherwise to_slot is a bank of that wing slot.
int common_get_drop_type(int from_slot, int from_list, int to_slot, int to_list, int slot_of_bank);

// Largest multiplayer loadout block: every ship and weapon class listed.
#define LOADOUT_BLOCK_MAX_BYTES (LOADOUT_SHIP_POOL_SIZE * 2 + 1 + LOADOUT_WEAPON_POOL_SIZE * 3 + 1 + MAX_WSS_SLOTS * 22 + 1 + 2)
// In multiplayer, writes the current team's pools and slots as a loadout
// block, with the interface sound (-1 none) that net player `player` (-1
// none) is to hear; returns the bytes written. Ship counts are clamped to
// 0..254 and weapon counts to 16 bits. Returns 0 outside multiplayer and -1
// when the block does not fit in size bytes (nothing usable written).
int common_pack_loadout(ubyte *buffer, int size, int sound, int player);
// In multiplayer, reads a loadout block that came from net player `sender`
// into the current team's pools and slots and returns the bytes read. The
// whole block is refused (-1, pools and slots unchanged) when the sender is
// not the server (on a standalone server: neither the server nor the host),
// a class or an entry count is out of range, or the buffer ends early.
// Returns 0 outside multiplayer.
int common_unpack_loadout(const ubyte *buffer, int size, int sender);

// The commit of the loadout screens: writes the loadout into the mission and
// posts GS_EVENT_ENTER_GAME (single player), or moves on to the multiplayer
// mission sync; on a refusal shows its popup and changes nothing further.
void loadout_commit();

// Index checks the loadout screens share before they index the pools, the
// slots or the class tables: 1 for a loaded ship class inside the ship
// pool, a loaded weapon class inside the weapon pool, one of the twelve
// wing slots; 0 otherwise.
int loadout_ship_class_ok(int ship_class);
int loadout_weapon_class_ok(int weapon_class);
int loadout_slot_ok(int slot);

// ---------------------------------------------------------------------------
// The common frame of the briefing, ship selection and weapon loadout screens

// Screen numbers of the group (Common_current_screen, Common_next_screen).
#define COMMON_BRIEFING_SCREEN 1
#define COMMON_SS_SCREEN 2
#define COMMON_WEAPON_SCREEN 3
#define NUM_COMMON_SCREENS 3

// Screen ids of the interface animations the briefing map and the ship and
// weapon screens play.
#define ON_BRIEFING_SELECT 1
#define ON_SHIP_SELECT 2

// The six common buttons, in table order.
#define COMMON_BRIEFING_BUTTON 0
#define COMMON_SS_BUTTON 1
#define COMMON_WEAPON_BUTTON 2
#define COMMON_COMMIT_BUTTON 3
#define COMMON_HELP_BUTTON 4
#define COMMON_OPTIONS_BUTTON 5
#define NUM_COMMON_BUTTONS 6

// Interface sounds of the common frame.
#define COMMON_SOUND_SWITCH 4
#define COMMON_SOUND_OPTIONS 5
#define COMMON_SOUND_HELP 6
#define COMMON_SOUND_REFUSED 10

// Idle time before the flash starts, and its toggle period.
#define COMMON_FLASH_IDLE_MS 60000
#define COMMON_FLASH_TOGGLE_MS 200

class UI_WINDOW;
class UI_BUTTON;
struct ship_class_info;
struct vec3d;

// One common button of one screen at one resolution.
struct brief_common_buttons {
    const char *filename;  // bitmap base name (three frames, first frame 1)
    int x, y;
    int text_x, text_y;  // label position
    int hotspot;
    int unused;
    UI_BUTTON *button;  // the button the showing screen created, null none

    brief_common_buttons(const char *name, int x, int y, int text_x, int text_y, int hotspot);
};
// [screen - 1][resolution][button]; the three screens' records are alike,
// each screen creates its own six buttons on its own window.
extern brief_common_buttons Common_buttons[NUM_COMMON_SCREENS][2][NUM_COMMON_BUTTONS];

extern int Common_current_screen;
extern int Common_next_screen;
extern int Common_commit_pressed;
// Left-button state of the frame: held, released (one copy for each of the
// two drag-and-drop screens) and pressed this frame.
extern int Common_mouse_down;
extern int Common_mouse_released_ss;
extern int Common_mouse_pressed;
// Frames 0 and 1 of "iconwing01" (no ship, empty slot); -1 none.
extern int Common_wing_icons[2];
// Icon colours: normal, highlighted, selected, player, disabled, disabled
// own slot.
#define NUM_ICON_COLORS 6
extern color Common_icon_colors[NUM_ICON_COLORS];

// Sets up the group once (the first of the three screens entered calls it);
// nothing when already set up. A missing "iconwing01" is fatal.
void common_select_init();
// Releases the group: every screen, the palette, the wing icons, the
// animations, the music and the current-team pointers. Nothing unless set
// up.
void common_select_close();
// Creates the showing screen's six buttons with their labels on window.
void common_buttons_init(UI_WINDOW *window);
// Reloads the bitmaps of the showing screen's six buttons.
void common_buttons_load_bitmaps();
// Clears the pressed and highlight state of the showing screen's buttons
// and mutes the next highlight sound of its own tab.
void common_reset_buttons();
void common_set_active_window(UI_WINDOW *window);
// The common step of a frame: help overlays, window input, mouse flags,
// idle flash, music and the screen switch. Returns the key no gadget took,
// or 0 when the frame's input only closed a help overlay.
int common_select_do(float frametime);
void common_check_buttons();
// Acts on common button index (other values: nothing).
void common_button_do(int index);
// Acts on the common keys; a key refused in a briefing-only mission plays
// interface sound 10.
void common_check_keys(int key);
void common_redraw_pressed_buttons();
void common_draw_screen_button();
// The briefing's background and the interface animations of screens 0 and 2.
void common_render(float frametime);
// 1 when some slot holds a ship; otherwise shows the refusal popup and
// returns 0.
int common_weapon_check();

// Restarts the idle time of the flash.
void common_flash_button_init();
// The flash state: toggles every 200 ms once the idle time has passed.
int common_flash_button();

// The end of a loadout screen's drawing, over everything it drew itself:
// the idle flash of its Commit button (screen COMMON_SS_SCREEN or
// COMMON_WEAPON_SCREEN; the button under the mouse restarts the idle time
// instead), in multiplayer the chat box and voice icon when with_chat is
// set, then the help overlay help_overlay_id when it is on.
void common_loadout_draw_end(int screen, int help_overlay_id, int with_chat);
// Carries out a Commit pressed this frame, once: team select's commit in
// multiplayer, loadout_commit otherwise. Nothing when none was pressed.
void common_loadout_take_commit();
// Draws a bitmap unscaled with its top left at (x, y); -1 draws nothing.
void common_draw_bitmap_at(int bitmap, int x, int y);

// A model turning about its vertical axis in a screen rectangle; *angle
// advances by one turn per seconds_per_turn. A null eye places the eye 1.5
// radii in front of the model.
void common_render_rotating_model(int model_num, int x, int y, int w, int h, float *angle, const vec3d *eye,
                                  float zoom, float seconds_per_turn, int render_flags, int resize);
// A still model framed to the rectangle; with a class, seen from its
// close-up position (small ships from above), without one from the side.
void common_render_model_icon(int model_num, int render_flags, float zoom, int x, int y, int w, int h,
                              const ship_class_info *sip, int resize);

// Moves the first visible row of a list of `rows` entries with `visible`
// rows shown; 1 when it moved.
int common_scroll_down(int *first_row, int rows, int visible);
int common_scroll_up(int *first_row, int rows, int visible);

// ---------------------------------------------------------------------------
// Interface palette and screen music

// When the screen music starts (timestamp, 0 none pending) and its stream
// (-1 none).
extern int Brief_music_stream;

// Names the interface palette; null means "palette01". The same name in any
// letter case keeps a loaded palette; another name releases it.
void common_set_interface_palette(const char *name);
// Releases the interface palette and restores the game palette.
void common_free_interface_palette();

// Opens the screen music of slot 0..3 of Mission_music (menu track 0 when the
// mission has none for the slot) and starts it 2500 ms later, when frames
// call common_music_do. Nothing with music off, a slot above 3 or no menu
// tracks.
void common_music_init(int slot);
// Per frame: starts the opened screen music looping at Event_music_volume
// once its start time has passed.
void common_music_do();
// Closes the screen music with a fade-out.
void common_music_close();

#endif
