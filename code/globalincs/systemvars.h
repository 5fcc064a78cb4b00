/*
 * Program-wide small services: the common random source, the loading-progress
 * callback, detail levels, a stable insertion sort and the standard colours.
 */
#ifndef GLOBALINCS_SYSTEMVARS_H
#define GLOBALINCS_SYSTEMVARS_H

#include "globalincs/pstypes.h"

// The next value of the C library's generator (0 to 0x7FFFFFFF). Every random
// decision not seeded separately goes through it.
int rand_counted();

#endif
