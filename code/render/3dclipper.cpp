#include "render/3d.h"

int clip_points_in_use = 0;

void clip_init_points()
{
    ENGINE_STUB();
}
