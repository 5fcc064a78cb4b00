/*
 * The team select screen.
 */
#ifndef NETWORK_MULTITEAMSELECT_H
#define NETWORK_MULTITEAMSELECT_H

#include "globalincs/pstypes.h"

// Opens the team select screen.
void teamselect_init();
// One frame of the team select screen.
void teamselect_frame();

#endif
