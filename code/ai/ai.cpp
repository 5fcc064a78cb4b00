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

void ai_init()
{
    ENGINE_STUB();
}

char **Ai_class_names = nullptr;
int Num_ai_classes = 0;

void ai_add_wing_goal_sexp(int node, int type, int wingnum)
{
    ENGINE_STUB();
    (void)node;
    (void)type;
    (void)wingnum;
}

void ai_clear_wing_goals(int wingnum)
{
    ENGINE_STUB();
    (void)wingnum;
}

void ai_level_init()
{
    ENGINE_STUB();
}

void ai_rearm_frame(object *objp, ai_info *aip, float frametime)
{
    ENGINE_STUB();
    (void)objp;
    (void)aip;
    (void)frametime;
}

void ai_dock_hold(object *objp, object *partner)
{
    ENGINE_STUB();
    (void)objp;
    (void)partner;
}

void ai_do_objects_docked_stuff(object *docker, int docker_point, object *dockee, int dockee_point)
{
    ENGINE_STUB();
    (void)docker;
    (void)docker_point;
    (void)dockee;
    (void)dockee_point;
}

void ai_do_objects_undocked_stuff(object *docker, object *dockee)
{
    ENGINE_STUB();
    (void)docker;
    (void)dockee;
}

float ai_weapon_time_to_reach(const object *objp, const object *weapon_obj)
{
    ENGINE_STUB();
    (void)objp;
    (void)weapon_obj;
    return -1.0f;
}
