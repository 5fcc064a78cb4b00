// Module state behind cmdline.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CMDLINE_CMDLINE_INTERNAL_H
#define CMDLINE_CMDLINE_INTERNAL_H

#include "cmdline/cmdline.h"

extern cmdline_option cmdline_option_list;

// For tests: overrides the data root of cmdline_data_root; null or "" returns
// to the default.
void cmdline_set_data_root(const char *folder);

// Game, HUD and effects.
extern float Cmdline_radar_reduce;  // > 0 when given with a usable value, else 0

#endif
