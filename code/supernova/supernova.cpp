// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "supernova/supernova.h"

int supernova_get_state()
{
    ENGINE_STUB();
    return 0;
}

void supernova_level_init()
{
    ENGINE_STUB();
}

void supernova_process()
{
    ENGINE_STUB();
}

bool supernova_camera_cut()
{
    ENGINE_STUB();
    return false;
}

void supernova_get_eye(vec3d *eye_pos, matrix *eye_orient)
{
    ENGINE_STUB();
    (void)eye_pos;
    (void)eye_orient;
}
