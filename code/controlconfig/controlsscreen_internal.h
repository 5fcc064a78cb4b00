// Module state behind controlsscreen.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CONTROLCONFIG_CONTROLSSCREEN_INTERNAL_H
#define CONTROLCONFIG_CONTROLSSCREEN_INTERNAL_H

#include "controlconfig/controlsscreen.h"

extern control_conflicts Cc_conflicts;
extern control_config_item Cc_saved_table[CONTROL_ACTION_COUNT];
extern int Cc_saved_axis_binding[CONTROL_AXIS_COUNT];
extern int Cc_saved_axis_invert[CONTROL_AXIS_COUNT];
extern char Cc_message[CC_MESSAGE_LEN];

// The screen's window and buttons; Cc_window_open while they exist.
extern UI_WINDOW Cc_window;

#endif
