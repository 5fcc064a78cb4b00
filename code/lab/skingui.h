/*
 * The skinned widget kit: one root (Gui_root) that owns the screens and the
 * skins read from "interface.tbl".
 */
#ifndef LAB_SKINGUI_H
#define LAB_SKINGUI_H

#include "globalincs/pstypes.h"

// The kit's root: its screens and skins arrive with the kit.
class GUIRoot {};

extern GUIRoot Gui_root;

// Reads the skins of the table into the root's class info.
void gui_parse_interface_table(GUIRoot *root, const char *filename);

#endif
