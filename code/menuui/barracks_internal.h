// Module state behind barracks.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MENUUI_BARRACKS_INTERNAL_H
#define MENUUI_BARRACKS_INTERNAL_H

#include "menuui/barracks.h"

// Which pilots the list shows: 0 single-player, 1 multiplayer.
extern char Barracks_names[BARRACKS_MAX_PILOTS][PLAYER_SELECT_NAME_LEN];
extern int Barracks_count;
extern int Barracks_pilot_ranks[BARRACKS_MAX_PILOTS];
extern int Barracks_selected;
extern int Barracks_input_mode;
extern int Barracks_clone;

// The current pilot's portrait and insignia among Pilot_images and
// Squad_images, -1 none.
extern int Barracks_pic_index;

// The statistics text: Barracks_stats_count labels and values (a label
// beginning "*" is a heading), shown from Barracks_stats_top.
extern char **Barracks_stats_labels;
extern char **Barracks_stats_values;
extern int Barracks_stats_count;

// Frame 0 of "IconRankMini.ani" (-1 when it did not load) and its frames.
extern int Barracks_rank_icons;
extern int Barracks_rank_icon_frames;

#endif
