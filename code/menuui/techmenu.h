/*
 * The tech room (ships, weapons and intelligence of the technical database)
 * and what decides which entries it lists: the intelligence entries of
 * "species.tbl" and the reset of every availability bit to its default.
 *
 * Invariants callers rely on:
 * - At most MAX_INTEL_ENTRIES intelligence entries; names and animation names
 *   are at most 31 characters, descriptions at most 5119.
 * - The tab shown last, the ship orientation and its heading last for the
 *   whole run; lists, models and animations only while the screen is open.
 * - Main thread only.
 */
#ifndef MENUUI_TECHMENU_H
#define MENUUI_TECHMENU_H

#include "globalincs/pstypes.h"

#define MAX_INTEL_ENTRIES 30
#define IIF_IN_TECH_DATABASE 0x1          // shown now
#define IIF_DEFAULT_IN_TECH_DATABASE 0x2  // shown by default

#define TECH_INTEL_DESC_LENGTH 5120

// One intelligence entry of the tech room.
struct intel_data {
    char name[32];
    char desc[TECH_INTEL_DESC_LENGTH];
    char anim_filename[32];  // "none": no picture
    int flags;               // IIF_ bits
};
extern intel_data Techroom_intel_entries[MAX_INTEL_ENTRIES];
extern int Techroom_intel_count;

// Tabs of the tech room.
#define TECH_TAB_SHIPS 0
#define TECH_TAB_WEAPONS 1
#define TECH_TAB_INTEL 2
#define TECH_MAX_DESC_LINES 100
#define TECH_LIST_BUTTONS 42

// One line of a tech room list.
struct anim;
struct tech_list_entry {
    int index;         // ship class, weapon class or intel entry; -1 placeholder
    const char *name;  // not owned
    const char *desc;  // not owned; null none
    anim *animation;   // owned; null none
    int bitmap;        // owned still image; -1 none
    int has_animation;
    int model_num;  // -1 none
    int textures_loaded;
};

// Opens the tech room (enter function of its state). A missing background
// is fatal.
void techroom_init();
// One frame of the tech room; frametime in seconds.
void techroom_do_frame(float frametime);
// Closes the tech room (leave function of its state).
void techroom_close();

// The four screens of the tech room, each reached from the strip of tabs
// that all four show.
#define TECH_ROOM_DATABASE 0
#define TECH_ROOM_SIMULATOR 1
#define TECH_ROOM_CUTSCENES 2
#define TECH_ROOM_CREDITS 3
// A tab of the strip pressed: plays the screen-switch click and posts the
// event of tech-room screen `screen` (TECH_ROOM_); returns 1. Returns 0 and
// does nothing for a number that names no screen.
int techroom_goto_screen(int screen);

// Shows tab (TECH_TAB_); lists are built the first time a visit shows them.
void techroom_change_tab(int tab);
// Applies the current selection: model, description and animation.
void techroom_select_new_entry();
// Acts on button n (0..15): 1 when the screen is being left.
int techroom_button_pressed(int n);
void techroom_prev_entry();
void techroom_next_entry();

// Once at game start: the intelligence entries of "species.tbl". A parse
// error keeps the entries read before it; a second call after a complete
// read does nothing.
void techroom_intel_init();
// The index of the first entry named name (case ignored); -1 for null or no
// match.
int techroom_intel_find(const char *name);
// Every availability bit of ship classes, weapon classes and intelligence
// entries back to its table default.
void techroom_restore_default_flags();

// The seconds one turn of the tech room's model takes for ship class flags.
float techroom_ship_turn_period(uint class_flags);

// Draws a screen's background at (0, 0), clearing the screen first when
// there is none or it does not cover the screen exactly (the tab screens).
void techroom_draw_screen_background(int bitmap);

#endif
