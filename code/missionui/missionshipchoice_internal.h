// Module state behind missionshipchoice.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSIONUI_MISSIONSHIPCHOICE_INTERNAL_H
#define MISSIONUI_MISSIONSHIPCHOICE_INTERNAL_H

#include "missionui/missionshipchoice.h"

// Per team, and the current team's entries.
extern ss_wing_record Ship_select_wings[MAX_LOADOUT_TEAMS][MAX_WING_BLOCKS];
extern ss_wing_record *Ss_wings;
extern ss_icon_record *Ss_icons;

// Used wing records (0-3), the class shown in the information box (-1
// none), the ship list's entry count and first visible row.
extern int Ship_select_list_count;
extern int Ship_select_list_top;

// The drag state: carried class (-1 none) and the slot it came from (-1 the
// list).
extern int Ship_select_carried_class;
extern int Ship_select_carried_from;
// Ends a drag: nothing carried.
void ss_clear_drag();

// The slot's kind ignores the disabled bit.
inline int ss_slot_kind(int status)
{
    return status & ~SS_SLOT_DISABLED;
}

// 1 while the ship selection screen is open.
extern int Ship_select_open;

// The shown class's model (-1 none) and animating class (-1 none).
extern int Ship_select_model;
extern int Ship_select_anim_class;

#endif
