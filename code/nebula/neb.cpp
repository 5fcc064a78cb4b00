#include "nebula/neb.h"

#include "globalincs/pstypes.h"

int Neb2_render_mode = NEB2_RENDER_NONE;
char Neb2_texture_name[NEB2_TEXTURE_NAME_LEN] = "Eraseme3";
int Neb2_poof_flags = 0x3F;
bool Nebula_toggle_used = false;
int Neb2_regen = 0;

void neb2_set_detail_level(int level)
{
    ENGINE_STUB();
    (void)level;
}

void neb2_init()
{
    ENGINE_STUB();
}

void lightning_init()
{
    ENGINE_STUB();
}

void neb2_level_close()
{
    ENGINE_STUB();
}

void neb2_level_init()
{
    ENGINE_STUB();
    Nebula_toggle_used = false;
}

void neb2_level_setup()
{
    ENGINE_STUB();
}

void neb2_mark_for_regen()
{
    Neb2_regen = 1;
}

void neb2_page_in()
{
    ENGINE_STUB();
}

void neb2_render_poofs()
{
    ENGINE_STUB();
}

void neb2_object_fog_range(float *fog_near, float *fog_far, const object *obj)
{
    ENGINE_STUB();
    (void)obj;
    *fog_near = 0.0f;
    *fog_far = 0.0f;
}

bool neb2_skip_render(const object *obj, float depth)
{
    ENGINE_STUB();
    (void)obj;
    (void)depth;
    return false;
}

void lightning_level_init()
{
    ENGINE_STUB();
}

void lightning_select_storm(const char *name)
{
    ENGINE_STUB();
    (void)name;
}

void lightning_render_all()
{
    ENGINE_STUB();
}

void neb2_get_pixel(int x, int y, int *r, int *g, int *b)
{
    ENGINE_STUB();
    (void)x;
    (void)y;
    *r = *g = *b = 0;
}

void neb2_render_setup(const vec3d *eye_pos, const matrix *eye_orient)
{
    ENGINE_STUB();
    (void)eye_pos;
    (void)eye_orient;
}

float neb2_get_fog_amount_at(const vec3d *point)
{
    ENGINE_STUB();
    (void)point;
    return 0.0f;
}

void lightning_storm_frame()
{
    ENGINE_STUB();
}

float neb2_get_lod_scale(int objnum)
{
    ENGINE_STUB();
    (void)objnum;
    return 1.0f;
}

void neb2_get_fog_color(ubyte *r, ubyte *g, ubyte *b)
{
    ENGINE_STUB();
    if (r) {
        *r = 0;
    }
    if (g) {
        *g = 0;
    }
    if (b) {
        *b = 0;
    }
}

float neb2_object_fog_amount(const object *obj)
{
    ENGINE_STUB();
    (void)obj;
    return 0.0f;
}
