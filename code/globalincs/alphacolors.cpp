/*
 * Holds one array of colour records, named references into it and a parallel table of red, green
 * and blue values that the init function copies in by index. The references are usable from the
 * start, but the records get their colours only once that function has run.
 */
#include "globalincs/alphacolors.h"
#include "globalincs/alphacolors_internal.h"

color alpha_colors[ALPHA_COLOR_COUNT];

color &alpha_color_blue = alpha_colors[0];
color &alpha_color_bright_blue = alpha_colors[1];
color &alpha_color_green = alpha_colors[2];
color &alpha_color_bright_green = alpha_colors[3];
color &alpha_color_black = alpha_colors[4];
color &alpha_color_grey = alpha_colors[5];
color &alpha_color_silver = alpha_colors[6];
color &alpha_color_white = alpha_colors[7];
color &alpha_color_violet_grey = alpha_colors[8];
color &alpha_color_dark_red = alpha_colors[9];
color &alpha_color_red = alpha_colors[10];
color &alpha_color_bright_red = alpha_colors[11];
color &alpha_color_sea_green = alpha_colors[12];
color &alpha_color_light_green = alpha_colors[13];
color &alpha_color_grey_green = alpha_colors[14];
color &alpha_color_pale_green = alpha_colors[15];
color &alpha_color_grey_red = alpha_colors[16];
color &alpha_color_pale_red = alpha_colors[17];

namespace {
const int ALPHA_COLOR_ALPHA = 255;
const int ALPHA_COLOR_TYPE = 1;

// Row i gives entry i its colour: row 7 is 255, 255, 255 and alpha_color_white refers to entry 7.
// Moving a row therefore means renumbering the references above as well.
const ubyte Alpha_color_values[ALPHA_COLOR_COUNT][3] = {
    {93, 93, 128},   {185, 185, 255}, {0, 120, 0},     {50, 190, 50},    {0, 0, 0},       {50, 50, 50},
    {105, 105, 105}, {255, 255, 255}, {160, 144, 160}, {80, 6, 6},       {126, 6, 6},     {200, 0, 0},
    {113, 184, 124}, {162, 210, 162}, {161, 184, 161}, {190, 228, 190}, {184, 161, 161}, {228, 190, 190},
};
}  // namespace

void alpha_colors_init()
{
    for (int i = 0; i < ALPHA_COLOR_COUNT; i++) {
        gr_init_alphacolor(&alpha_colors[i], Alpha_color_values[i][0], Alpha_color_values[i][1],
                           Alpha_color_values[i][2], ALPHA_COLOR_ALPHA, ALPHA_COLOR_TYPE);
    }
}
