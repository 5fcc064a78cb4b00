/*
 * The tech room.
 */
#ifndef MENUUI_TECHMENU_H
#define MENUUI_TECHMENU_H

#include "globalincs/pstypes.h"

#define MAX_INTEL_ENTRIES 30
#define IIF_IN_TECH_DATABASE 0x1          // shown now
#define IIF_DEFAULT_IN_TECH_DATABASE 0x2  // shown by default

// One intelligence entry of the tech room.
struct intel_data {
    char name[32];
    char desc[5120];
    char anim_filename[32];  // "none": no picture
    int flags;               // IIF_ bits
};
extern intel_data Techroom_intel_entries[MAX_INTEL_ENTRIES];
extern int Techroom_intel_count;

// Opens the tech room (enter function of its state).
void techroom_init();
// One frame of the tech room; frametime in seconds.
void techroom_do_frame(float frametime);
// Closes the tech room (leave function of its state).
void techroom_close();

// Once at game start: the intelligence entries of "species.tbl".
void techroom_intel_init();

#endif
