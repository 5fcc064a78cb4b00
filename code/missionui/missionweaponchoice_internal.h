// Module state behind missionweaponchoice.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSIONUI_MISSIONWEAPONCHOICE_INTERNAL_H
#define MISSIONUI_MISSIONWEAPONCHOICE_INTERNAL_H

#include "missionui/missionweaponchoice.h"

// Screen state: 1 when the wide layout ("b" background) is in use; the list
// row (0-7), bank and wing slot under the mouse and the bank a carried
// weapon would go to (-1 none); the region under the mouse when the left
// button last went down; the mouse at pick-up and the carried icon's offset
// from it (interface pixels).
extern int Wl_wide_layout;
extern int Wl_hot_row;
extern int Wl_hot_bank;

// The overhead view: per ship class the overhead bitmap and model (-1 none)
// and an animation with its instance (never loaded here; released at close).
extern wl_overhead_entry Wl_overhead_cache[LOADOUT_SHIP_POOL_SIZE];

// The class drawn last (-1 after init) and how it is drawn: 0 the overhead
// bitmap, 1 the model from straight above, 2 the model turning, -1 undecided.
extern int Wl_overhead_class;
extern int Wl_overhead_mode;

// The weapon shown on the right: the class whose animation instance is
// current (-1 none), the turning model's angle, and the description rows
// (0-1 the title, 2-6 the description; 49 characters each) with the typing
// clock in seconds.
extern int Wl_anim_weapon;
extern char Wl_desc_rows[WL_DESC_ROWS][WL_DESC_ROW_LEN];
extern float Wl_desc_elapsed;
extern int Wl_desc_done;

#endif
