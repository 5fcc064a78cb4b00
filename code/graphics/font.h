/*
 * Bitmap fonts (".bf"): at most three loaded fonts, the current font and
 * text measurement in it.
 */
#ifndef GRAPHICS_FONT_H
#define GRAPHICS_FONT_H

#include "globalincs/pstypes.h"

// Frees the data of every loaded font; called at graphics shutdown.
void font_close();

// The current font's height; 16 without a current font.
int gr_get_font_height();
// For the renderer's string operation: the glyph index of character c1 with
// its width and its spacing including kerning against c2 (0 when none); -1
// with width 0 and the fallback spacing outside the font.
int gr_char_width_and_spacing(int c1, int c2, int *width, int *spacing);
// The x that centres the first line of text in the clip width.
int gr_line_center_x(const char *text);
// The current font's glyph page (an alpha-only bitmap), -1 without a
// current font.
int gr_get_font_bitmap();
// Column and row of a glyph on the current font's glyph page (0, 0 outside
// the font or without a current font).
void gr_get_font_glyph_position(int glyph, int *column, int *row);
// Size of at most len characters of text (line feeds count) in the current
// font; either output may be null. Without a current font both are 16; with a
// null text both are 0.
void gr_get_string_size(int *w, int *h, const char *text, int len = 9999);

// Loads "font01.bf" to "font03.bf" in that order, each becoming the
// current font (none when it failed). Called once at start-up.
void font_init();

#endif
