// The supernova's countdown state and its queries. The countdown itself
// (start, per-frame progress, camera) is still a placeholder.

#include "supernova/supernova.h"

bool Supernova_active = false;
float Supernova_time_total = -1.0f;
float Supernova_time_left = -1.0f;
int Supernova_stage = SUPERNOVA_STAGE_COUNTING;
int Supernova_status = 0;

int supernova_get_state()
{
    if (!Supernova_active) {
        return SUPERNOVA_NONE;
    }
    switch (Supernova_stage) {
    case SUPERNOVA_STAGE_TIME_UP:
        return SUPERNOVA_TOAST;
    case SUPERNOVA_STAGE_FINISHED:
        return SUPERNOVA_POPUP;
    default:
        break;
    }
    if (Supernova_time_total <= 0.0f || Supernova_time_left <= 0.0f) {
        return SUPERNOVA_NONE;
    }
    if (Supernova_time_left >= 5.0f) {
        return SUPERNOVA_STARTED;
    }
    if (Supernova_time_left >= 3.0f) {
        return SUPERNOVA_CLOSE;
    }
    return SUPERNOVA_HIT;
}

float supernova_time_left()
{
    return Supernova_time_left;
}

float supernova_fraction()
{
    if (supernova_get_state() == SUPERNOVA_NONE || Supernova_time_total <= 0.0f) {
        return -1.0f;
    }
    return (Supernova_time_total - Supernova_time_left) / Supernova_time_total;
}

void supernova_level_init()
{
    Supernova_active = false;
    Supernova_time_total = -1.0f;
    Supernova_time_left = -1.0f;
    Supernova_stage = SUPERNOVA_STAGE_COUNTING;
    Supernova_status = 0;
}

void supernova_process()
{
    ENGINE_STUB();
    // What the end sequence reads follows the state, once the countdown runs.
    const int state = supernova_get_state();
    if (state == SUPERNOVA_STARTED) {
        Supernova_status = 1;
    } else if (state >= SUPERNOVA_CLOSE) {
        Supernova_status = 2;
    }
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
