// Module state behind hudconfigscreen.h, shared by the HUD's sources and its
// tests only: no other module includes this header.
#ifndef HUD_HUDCONFIGSCREEN_INTERNAL_H
#define HUD_HUDCONFIGSCREEN_INTERNAL_H

#include "hud/hudconfigscreen.h"

// The selected gauge (-1 none), and whether every gauge takes the colour
// changes.
extern int HC_gauge_selected;
extern int HC_select_all;

// The colour files of the players folder (names without ".hcf", sorted)
// and the current one (-1 none).
extern int HC_num_files;
extern char *HC_filenames[HC_MAX_COLOR_FILES];
extern int HC_current_file;

#endif
