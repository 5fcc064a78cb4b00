// Placeholders for model rendering and its state until it is built: each keeps its contract from
// model.h with the simplest honest body.

#include "model/model.h"

void model_render(int model_num, const matrix *orient, const vec3d *pos, uint flags, int objnum, int reserved,
                  const int *replacement_textures)
{
    ENGINE_STUB();
    (void)model_num;
    (void)orient;
    (void)pos;
    (void)flags;
    (void)objnum;
    (void)reserved;
    (void)replacement_textures;
}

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

// The insignia bitmap kept by the two placeholders below.
static int Model_insignia_bitmap = -1;

int model_render_get_insignia_bitmap()
{
    ENGINE_STUB();
    return Model_insignia_bitmap;
}

void model_set_insignia_bitmap(int bitmap)
{
    ENGINE_STUB();
    Model_insignia_bitmap = bitmap;
}

void model_set_outline_color(int r, int g, int b)
{
    ENGINE_STUB();
    (void)r;
    (void)g;
    (void)b;
}
