// Module state behind techmenu.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MENUUI_TECHMENU_INTERNAL_H
#define MENUUI_TECHMENU_INTERNAL_H

#include "menuui/techmenu.h"

// The tab the tech room shows (kept for the run).
extern int Techroom_tab;

// What the screen shows, for its tests.
struct tech_room_view {
    const tech_list_entry *list;  // null: none
    int count;
    int list_offset;
    int selection;       // -1 none
    int selected_index;  // -1 none
    int desc_lines;
    int desc_offset;
    int ship_model;  // -1 none
    float heading;   // radians
    int show_all;
    int dragging;
};
// For tests and tools: a read-out of module state.
tech_room_view techroom_view();

// For tests and tools: the next techroom_intel_init reads the table again.
void techroom_intel_forget();

#endif
