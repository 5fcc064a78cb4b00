/*
 * The standard prepared colours (alpha_colors).
 */
#ifndef GLOBALINCS_ALPHACOLORS_H
#define GLOBALINCS_ALPHACOLORS_H

#include "globalincs/pstypes.h"

// Gives the standard colours their values; once, near the end of start-up.
void alpha_colors_init();

#endif
