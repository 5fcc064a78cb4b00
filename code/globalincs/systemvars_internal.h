// The detail presets behind systemvars.h, shared by its source and its
// tests only: everyone else chooses one with detail_level_set.
#ifndef GLOBALINCS_SYSTEMVARS_INTERNAL_H
#define GLOBALINCS_SYSTEMVARS_INTERNAL_H

#include "globalincs/systemvars.h"

// The built-in presets 0 to 3, lowest first.
extern const detail_levels Detail_presets[DETAIL_NUM_PRESETS];

#endif
