/*
 * The hotkey assignment screen: the mission's friendly and enemy ships and
 * wings, each line showing the keys of the sets it belongs to, edited as a
 * working copy (Hotkey_edit_bits) that replaces the real sets only on accept.
 *
 * Invariants callers rely on:
 * - At most HOTKEY_MAX_LINES lines; headings are never edited.
 * - A wing's expanded flag (HOTKEY_WING_EXPANDED in its flags) survives the
 *   screen's close.
 */
#ifndef CONTROLCONFIG_HOTKEYSCREEN_H
#define CONTROLCONFIG_HOTKEYSCREEN_H

#include "globalincs/pstypes.h"

// Opens the hotkey assignment screen (enter function of its state).
void hotkey_screen_init();
// One frame of the hotkey assignment screen; frametime in seconds.
void hotkey_screen_do_frame(float frametime);
// Closes the hotkey assignment screen (leave function of its state).
void hotkey_screen_close();

#define HOTKEY_MAX_LINES 200
#define HOTKEY_LIST_BUTTONS 42
#define HOTKEY_NUM_SETS 8
// Wing flag: the wing is listed with its ships under it.
#define HOTKEY_WING_EXPANDED 0x40

#define LINE_HEADING 1
#define LINE_WING 2
#define LINE_SHIP 3
#define LINE_WING_MEMBER 4

struct hotkey_line {
    const char *label;
    int type;   // LINE_ value
    int index;  // wing for LINE_WING, ship for LINE_SHIP and LINE_WING_MEMBER, 0 for headings
    int y;      // pixel offset within the list
};

// Appends the heading of the friendly (enemy false) or enemy ships of the
// IFF attack mask and its sorted lines; returns the y below them (y
// unchanged when no ship slot carries such a team).
int hotkey_build_team_list(int mask, int y, bool enemy);
// Empties and rebuilds both lists from the mission's ships and wings.
void hotkey_build_listing();
// Hotkey_edit_bits from the player's real sets.
void hotkey_fill_edit_bits();
// Scrolls one line down (fail sound at the end).
void hotkey_scroll_down();
// The action of table button 0-9; other values do nothing.
void hotkey_button_pressed(int button);
// Acts on one key code of the screen's key table.
void hotkey_screen_handle_key(int key);
// The sets (bits) a line stands for: a ship's bits, or the AND over a
// wing's current ships but the player's (all bits when none).
int hotkey_line_bits(int line);

// ---------------------------------------------------------------- hotkey sets
// The local player's eight target sets live in its player record (sentinels
// hotkey_sets[0..7], F5 to F12) and share a pool of 150 nodes: a full pool
// refuses additions silently. A set never holds the player's own ship nor
// the same object twice, and keeps its members in the order they came in.

// Origin of a set member: the player (keys, hotkey screen, restored saved
// list) or the mission file; the player's members keep the mission's out.
#define HOTKEY_USER_ADDED 1
#define HOTKEY_MISSION_FILE_ADDED 2

// The saved list: the sets by ship name, written once 15 s into a level and
// applied at the next level start of the same mission. Memory only.
struct hotkey_saved_entry {
    int set;  // 0-7, or -1 for applied or empty
    char ship_name[32];
};
struct hotkey_saved_list {
    hotkey_saved_entry entries[150];
    int count;           // entries written by the last save; 0 none
    int save_timestamp;  // when the sets are saved; 0 not armed
    int done;            // 1 once this level's sets were saved
};

// Targeting level start: every set empty, no set selected, all nodes free.
void hotkey_sets_level_reset();
// Level start of the eight hotkey sets once the mission's ships exist: the
// saved list when there is one, else the mission's ship and wing hotkeys.
void hotkey_level_init();
// Set index (0-7) of an F5..F12 key code; any other code gives 0.
int hotkey_key_to_set(int key);
// Puts a ship that arrives during the mission into hotkey set (0-7), unless
// the player's own saved sets are still being restored.
void hotkey_mission_add(int set, int objnum, int origin);
// Saves the sets once their time has come; before that, applies pending
// saved entries whose ships have arrived.
void hotkey_save_or_restore();

// Drops the saved hotkey assignments (a different mission was loaded).
void hotkey_saved_clear();

#endif
