// Placeholders for the model effects (thrusters, glow points, insignias,
// arcs) until they are built: each keeps its contract from modelthrust.h
// with the simplest honest body.

#include "model/modelthrust.h"

model_thruster_state Model_thruster_state = {0.0f, 0.0f, 0.1f, -1, -1, 1.0f, false, -1, -1,
                                             1.0f, 1.0f, 1.0f, 1.0f, {0.0f, 0.0f, 0.0f}};
int Interp_lightning = 1;

void model_set_thruster_info(int reserved, const float *scale, int flame_bitmap, int glow_bitmap,
                             float glow_length_factor, bool afterburner, const model_thruster_secondary *secondary)
{
    ENGINE_STUB();
    (void)reserved;
    (void)scale;
    (void)flame_bitmap;
    (void)glow_bitmap;
    (void)glow_length_factor;
    (void)afterburner;
    (void)secondary;
}

void model_clear_thruster_info()
{
    ENGINE_STUB();
}

void model_render_thrusters(int model_num, int objnum, ship *shipp, const matrix *orient, const vec3d *pos)
{
    ENGINE_STUB();
    (void)model_num;
    (void)objnum;
    (void)shipp;
    (void)orient;
    (void)pos;
}

void model_update_glow_banks(loaded_model *pm)
{
    ENGINE_STUB();
    (void)pm;
}

void model_render_glow_points(loaded_model *pm, ship *shipp, const matrix *orient, bool software)
{
    ENGINE_STUB();
    (void)pm;
    (void)shipp;
    (void)orient;
    (void)software;
}

void model_render_insignias(int model_num, int detail_level)
{
    ENGINE_STUB();
    (void)model_num;
    (void)detail_level;
}

void model_draw_arcs(int model_num, int submodel_num, uint flags)
{
    ENGINE_STUB();
    (void)model_num;
    (void)submodel_num;
    (void)flags;
}

int model_subsystem_is_working(int objnum, int subsystem_index)
{
    ENGINE_STUB();
    (void)objnum;
    (void)subsystem_index;
    return 1;
}
