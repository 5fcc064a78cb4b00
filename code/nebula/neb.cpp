// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "nebula/neb.h"

int Neb2_render_mode = 0;

void neb2_object_fog_range(float *fog_near, float *fog_far, const object *obj)
{
    ENGINE_STUB();
    (void)obj;
    if (fog_near) {
        *fog_near = 0.0f;
    }
    if (fog_far) {
        *fog_far = 0.0f;
    }
}

bool neb2_skip_render(const object *obj, float depth)
{
    ENGINE_STUB();
    (void)obj;
    (void)depth;
    return false;
}
