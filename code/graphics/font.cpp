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
