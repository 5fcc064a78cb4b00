/*
 * The eighteen standard interface colours: prepared colour records, all with
 * alpha 255 and blend type 1, given their values once by alpha_colors_init
 * near the end of game initialisation and read-only afterwards. Make one
 * current with gr_set_color_record(&alpha_color_white).
 */
#ifndef GLOBALINCS_ALPHACOLORS_H
#define GLOBALINCS_ALPHACOLORS_H

#include "graphics/2d.h"

#define ALPHA_COLOR_COUNT 18

// Named entries of the colour table, in table order.
extern color &alpha_color_blue;          // 93, 93, 128
extern color &alpha_color_bright_blue;   // 185, 185, 255
extern color &alpha_color_green;         // 0, 120, 0
extern color &alpha_color_bright_green;  // 50, 190, 50
extern color &alpha_color_silver;        // 105, 105, 105
extern color &alpha_color_white;         // 255, 255, 255
extern color &alpha_color_violet_grey;   // 160, 144, 160
extern color &alpha_color_red;           // 126, 6, 6
extern color &alpha_color_bright_red;    // 200, 0, 0
extern color &alpha_color_sea_green;     // 113, 184, 124
extern color &alpha_color_pale_green;    // 190, 228, 190

// Gives the eighteen colours their values (gr_init_alphacolor, alpha 255,
// type 1). Called once by game initialisation; calling again refills them.
void alpha_colors_init();

#endif
