// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "starfield/starfield.h"

void starfield_init()
{
    ENGINE_STUB();
}

void starfield_shutdown()
{
    ENGINE_STUB();
}

void starfield_draw(int show_stars, int show_suns, int show_nebulas, int show_subspace, int env)
{
    ENGINE_STUB();
    (void)show_stars;
    (void)show_suns;
    (void)show_nebulas;
    (void)show_subspace;
    (void)env;
}

void starfield_level_clear(int clear_backgrounds)
{
    ENGINE_STUB();
    (void)clear_backgrounds;
}

void starfield_page_in()
{
    ENGINE_STUB();
}

void starfield_post_level_init()
{
    ENGINE_STUB();
}

void starfield_camera_cut()
{
    ENGINE_STUB();
}

int starfield_count(int is_sun, int of_tables)
{
    ENGINE_STUB();
    (void)is_sun;
    (void)of_tables;
    return 0;
}

void starfield_get_sun_direction(int index, vec3d *out)
{
    ENGINE_STUB();
    (void)index;
    (void)out;
}

int starfield_sun_has_glare(int index)
{
    ENGINE_STUB();
    (void)index;
    return 0;
}

void starfield_preload_bitmap(const char *name)
{
    ENGINE_STUB();
    (void)name;
}

void starfield_preload_sun(const char *name)
{
    ENGINE_STUB();
    (void)name;
}
