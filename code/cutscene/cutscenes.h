/*
 * The cutscene list and its viewer screen.
 */
#ifndef CUTSCENE_CUTSCENES_H
#define CUTSCENE_CUTSCENES_H

#include "globalincs/pstypes.h"

// Bit i set: cutscene i may be watched (1 after the table is read and for
// a new pilot). Kept in multiplayer pilot files and campaign saves.
extern int Cutscenes_viewable;

// Opens the cutscene viewer (enter function of its state).
void cutscenes_screen_init();
// One frame of the cutscene viewer.
void cutscenes_screen_do_frame();
// Closes the cutscene viewer (leave function of its state).
void cutscenes_screen_close();

// Reads "cutscenes.tbl" once at program start.
void cutscene_init();

// Marks the first cutscene, in table order, whose file name contains the
// movie's name (cut at its first ".", case ignored) as viewable.
void cutscene_mark_viewable(const char *name);

#endif
