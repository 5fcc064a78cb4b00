// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "graphics/2d.h"

namespace {
void gr_stub_clear()
{
}

void gr_stub_string(int x, int y, const char *text, bool resize)
{
    (void)x;
    (void)y;
    (void)text;
    (void)resize;
}
}

screen_info gr_screen = {0, 0, -1, gr_stub_clear, gr_stub_string};

void gr_flip()
{
    ENGINE_STUB();
}

void gr_set_cursor_bitmap(int bitmap, int lock)
{
    ENGINE_STUB();
    (void)bitmap;
    (void)lock;
}

void gr_set_color_record(color *clr)
{
    ENGINE_STUB();
    (void)clr;
}

bool gr_unsize_screen_pos(int *x, int *y)
{
    ENGINE_STUB();
    (void)x;
    (void)y;
    return false;
}

void gr_init_alphacolor(color *clr, int r, int g, int b, int alpha, int type)
{
    ENGINE_STUB();
    (void)clr;
    (void)r;
    (void)g;
    (void)b;
    (void)alpha;
    (void)type;
}

void gr_activate(int active)
{
    ENGINE_STUB();
    (void)active;
}
