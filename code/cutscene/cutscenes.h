/*
 * The cutscene list and its viewer screen.
 *
 * "cutscenes.tbl" names the story movies (file, display name, description);
 * a cutscene becomes viewable once it has played, the first one always is.
 * The viewer lists the viewable ones, shows the selected one's description
 * and plays it through movie_play.
 *
 * Invariants callers rely on:
 * - At most MAX_CUTSCENES records: further table entries are refused with a
 *   developer warning, so bit i of Cutscenes_viewable always names a record
 *   that exists or none.
 * - Names and file names are at most 31 characters; descriptions are owned
 *   by the table and live until exit.
 * - Main thread only.
 */
#ifndef CUTSCENE_CUTSCENES_H
#define CUTSCENE_CUTSCENES_H

#include "globalincs/pstypes.h"

#include <cstdint>

#define MAX_CUTSCENES 10
#define CUTSCENE_NAME_LENGTH 32
// Longest description read from the table.
#define CUTSCENE_DESC_MAX 4096

struct cutscene_info {
    char filename[CUTSCENE_NAME_LENGTH];
    char name[CUTSCENE_NAME_LENGTH];
    char *description;  // owned; null when none
    int cd;             // stored only
};

// Bit i set: cutscene i may be watched (1 after the table is read and for
// a new pilot). Kept in pilot files and campaign saves as one 32-bit word.
extern uint32_t Cutscenes_viewable;

// Opens the cutscene viewer (enter function of its state).
void cutscenes_screen_init();
// One frame of the cutscene viewer.
void cutscenes_screen_do_frame();
// Closes the cutscene viewer (leave function of its state).
void cutscenes_screen_close();

// Reads "cutscenes.tbl" (once at program start; a second call reads it
// again, freeing the old descriptions). A parse failure is fatal; without
// the table there are no cutscenes.
void cutscene_init();
// Frees the descriptions (at exit).
void cutscene_free_descriptions();

// Marks the first cutscene, in table order, whose file name contains the
// movie's name (cut at its first ".", case ignored) as viewable. Null or
// empty names mark nothing.
void cutscene_mark_viewable(const char *name);

// Viewer internals, for the screen's own use and its tests.
// Acts on button n (0..7): 1 when the screen is being left for another tab.
int cutscenes_screen_button_pressed(int n);
// Plays the selected line; nothing when the list is empty.
void cutscenes_screen_play();

#endif
