// Module state behind hotkeyscreen.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CONTROLCONFIG_HOTKEYSCREEN_INTERNAL_H
#define CONTROLCONFIG_HOTKEYSCREEN_INTERNAL_H

#include "controlconfig/hotkeyscreen.h"

// Working copy of the sets, one word per ship slot: bit j = in set j.
extern int Hotkey_edit_bits[400];
extern hotkey_line Hotkey_lines[HOTKEY_MAX_LINES];
extern int Num_hotkey_lines;
extern int Hotkey_selected_line;
extern int Hotkey_scroll_offset;

// The set the edit keys act on; kept between visits.
extern int Hotkey_current_set;

// The saved list: the sets by ship name, written once 15 s into a level and
// applied at the next level start of the same mission. Memory only.
extern hotkey_saved_list Hotkey_saved;

#endif
