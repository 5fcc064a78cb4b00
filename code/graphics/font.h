/*
 * Bitmap fonts (".bf"): at most three loaded fonts and the current one.
 */
#ifndef GRAPHICS_FONT_H
#define GRAPHICS_FONT_H

#include "globalincs/pstypes.h"

// Frees the data of every loaded font; called at graphics shutdown.
void font_close();

#endif
