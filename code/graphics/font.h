/*
 * Bitmap fonts (".bf"): at most three loaded fonts, the current font and
 * text measurement in it.
 */
#ifndef GRAPHICS_FONT_H
#define GRAPHICS_FONT_H

#include "globalincs/pstypes.h"

// Frees the data of every loaded font; called at graphics shutdown.
void font_close();

// Size of at most len characters of text (line feeds count) in the current
// font; either output may be null. Without a current font both are 16; with a
// null text both are 0.
void gr_get_string_size(int *w, int *h, const char *text, int len = 9999);

#endif
