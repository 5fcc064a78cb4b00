// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hud.h"

color Hud_bright_green;
int Hud_color_red = 0;
int Hud_color_green = 255;
int Hud_color_blue = 0;
color Hud_level_colors[HUD_NUM_COLOR_LEVELS];

void hud_subspace_notify_abort()
{
    ENGINE_STUB();
}
