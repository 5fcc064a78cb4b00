// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/shield.h"

void shield_hit_level_init()
{
    ENGINE_STUB();
}

void shield_hit_page_in()
{
    ENGINE_STUB();
}

void shield_hit_process_points()
{
    ENGINE_STUB();
}

void shield_hits_render_all()
{
    ENGINE_STUB();
}

int shield_point_quadrant(const vec3d *local_point)
{
    ENGINE_STUB();
    int quadrant = 0;
    if (local_point->x < local_point->z) {
        quadrant |= 1;
    }
    if (local_point->x < -local_point->z) {
        quadrant |= 2;
    }
    return quadrant;
}

void shield_hit_add_point(int objnum, int shield_tri, const vec3d *model_point)
{
    ENGINE_STUB();
    (void)objnum;
    (void)shield_tri;
    (void)model_point;
}

void shield_hit_frame_start()
{
    ENGINE_STUB();
}
