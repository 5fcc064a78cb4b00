#include "nebula/neb.h"

int Neb2_render_mode = 0;

void neb2_set_detail_level(int level)
{
    ENGINE_STUB();
    (void)level;
}

void neb2_get_pixel(int x, int y, int *r, int *g, int *b)
{
    ENGINE_STUB();
    (void)x;
    (void)y;
    *r = *g = *b = 0;
}
