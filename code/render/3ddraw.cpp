#include "render/3d.h"

int r3d_draw_poly(int count, vertex **list, int tmap_flags)
{
    ENGINE_STUB();
    (void)count;
    (void)list;
    (void)tmap_flags;
    return 0;
}

int r3d_draw_poly_constant_sw(int count, vertex **list, int tmap_flags, float depth)
{
    ENGINE_STUB();
    (void)count;
    (void)list;
    (void)tmap_flags;
    (void)depth;
    return 0;
}

int r3d_draw_screen_rects(bitmap_rect_list *list, int count, int tmap_flags)
{
    ENGINE_STUB();
    (void)list;
    (void)count;
    (void)tmap_flags;
    return 0;
}

int r3d_draw_screen_bitmap(float x, float y, float w, float h, int tmap_flags)
{
    ENGINE_STUB();
    (void)x;
    (void)y;
    (void)w;
    (void)h;
    (void)tmap_flags;
    return 0;
}

void r3d_draw_screen_rect_colored(int x, int y, int w, int h, int r, int g, int b, int a)
{
    ENGINE_STUB();
    (void)x;
    (void)y;
    (void)w;
    (void)h;
    (void)r;
    (void)g;
    (void)b;
    (void)a;
}

int r3d_draw_bitmap(vertex *pnt, int orient, float radius, int tmap_flags, float depth_offset)
{
    ENGINE_STUB();
    (void)pnt;
    (void)orient;
    (void)radius;
    (void)tmap_flags;
    (void)depth_offset;
    return 1;
}
