#include "model/model.h"

int model_render_get_cloak_texture()
{
    ENGINE_STUB();
    return -1;
}

int model_render_get_cloak_alpha()
{
    ENGINE_STUB();
    return 255;
}

float model_render_get_light_factor()
{
    ENGINE_STUB();
    return 1.0f;
}

int model_render_get_detail_level()
{
    ENGINE_STUB();
    return 0;
}

void model_render_get_submodel_origin(vec3d *origin)
{
    ENGINE_STUB();
    if (origin) {
        origin->x = origin->y = origin->z = 0.0f;
    }
}
