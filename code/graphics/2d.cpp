#include "graphics/2d.h"

screen_info gr_screen = {0, 0, 0, 0, 0, 0, -1};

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
