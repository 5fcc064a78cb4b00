// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ai/ai.h"

ai_info Ai_info[MAX_AI_INFO];

float ai_dock_align_and_approach(object *docker, int docker_point, object *dockee, int dockee_point, int stage,
                                 void *approach)
{
    ENGINE_STUB();
    (void)docker;
    (void)docker_point;
    (void)dockee;
    (void)dockee_point;
    (void)stage;
    (void)approach;
    return -99999.9f;
}
