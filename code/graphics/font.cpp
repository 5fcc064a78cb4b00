#include "graphics/font.h"

void font_close()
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
