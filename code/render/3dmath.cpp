// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "render/3d.h"

ubyte r3d_rotate_vertex(vertex *v, const vec3d *world_point)
{
    ENGINE_STUB();
    (void)v;
    (void)world_point;
    return 0;
}
