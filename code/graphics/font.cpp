// Placeholder of the bitmap fonts: no font can be loaded yet, so there is
// never a current font.
#include "graphics/font.h"

void font_close()
{
    ENGINE_STUB();
}

void gr_get_string_size(int *w, int *h, const char *text, int len)
{
    ENGINE_STUB();
    (void)text;
    (void)len;
    if (w) {
        *w = 16;
    }
    if (h) {
        *h = 16;
    }
}

void font_init()
{
    ENGINE_STUB();
}

int gr_get_font_height()
{
    ENGINE_STUB();
    return 16;
}

int gr_char_width_and_spacing(int c1, int c2, int *width, int *spacing)
{
    ENGINE_STUB();
    (void)c1;
    (void)c2;
    if (width) {
        *width = 0;
    }
    if (spacing) {
        *spacing = 0;
    }
    return -1;
}

int gr_line_center_x(const char *text)
{
    ENGINE_STUB();
    (void)text;
    return 0;
}

int gr_get_font_bitmap()
{
    ENGINE_STUB();
    return -1;
}

void gr_get_font_glyph_position(int glyph, int *column, int *row)
{
    ENGINE_STUB();
    (void)glyph;
    if (column) {
        *column = 0;
    }
    if (row) {
        *row = 0;
    }
}
