// Module state behind readyroom.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MENUUI_READYROOM_INTERNAL_H
#define MENUUI_READYROOM_INTERNAL_H

#include "menuui/readyroom.h"

// The lines of the running screen.
extern sim_room_line Sim_room_lines[SIM_MAX_LINES];
extern int Sim_room_num_lines;

// First visible line (shared by both screens), the simulator's selection
// and its show-all switch (Ctrl+Shift+S).
extern int Sim_room_scroll_offset;
extern int Sim_room_selected_line;
extern int Sim_room_show_all;

// Campaign list indices of the campaign pointed at and of the player's
// campaign; -1 none. Valid while the campaign room runs.
extern int Campaign_room_selected;
extern int Campaign_room_active;

// Wrapped lines of the selected campaign's description, and the first shown.
extern int Campaign_room_desc_count;
extern int Campaign_room_desc_scroll;

#endif
