// The colour table behind alphacolors.h and the entries no other module
// names, shared by its source and its tests only.
#ifndef GLOBALINCS_ALPHACOLORS_INTERNAL_H
#define GLOBALINCS_ALPHACOLORS_INTERNAL_H

#include "globalincs/alphacolors.h"

// The eighteen colours in table order; every named reference points into it.
extern color alpha_colors[ALPHA_COLOR_COUNT];

extern color &alpha_color_black;         // 0, 0, 0
extern color &alpha_color_grey;          // 50, 50, 50
extern color &alpha_color_dark_red;      // 80, 6, 6
extern color &alpha_color_light_green;   // 162, 210, 162
extern color &alpha_color_grey_green;    // 161, 184, 161
extern color &alpha_color_grey_red;      // 184, 161, 161
extern color &alpha_color_pale_red;      // 228, 190, 190

#endif
