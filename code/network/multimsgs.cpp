// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multimsgs.h"

void send_netplayer_update(net_player *target)
{
    ENGINE_STUB();
    (void)target;
}

void send_primary_hit(net_player *pl, int weapon_class, float damage, const vec3d *impulse, const vec3d *hitpos)
{
    ENGINE_STUB();
    (void)pl;
    (void)weapon_class;
    (void)damage;
    (void)impulse;
    (void)hitpos;
}

void multi_msg_key_down(int group)
{
    ENGINE_STUB();
    (void)group;
}

void multi_obs_zoom_to_target()
{
    ENGINE_STUB();
}

void send_self_destruct_packet()
{
    ENGINE_STUB();
}

void send_mission_log_entry(int entry_index)
{
    ENGINE_STUB();
    (void)entry_index;
}

void send_mission_goal_status(int goal_index, int status, int valid)
{
    ENGINE_STUB();
    (void)goal_index;
    (void)status;
    (void)valid;
}

void send_mission_event_status(int event_index)
{
    ENGINE_STUB();
    (void)event_index;
}

void send_nebula_bolt(int type, const vec3d *start, const vec3d *strike)
{
    ENGINE_STUB();
    (void)type;
    (void)start;
    (void)strike;
}

int multi_text_msg_draw_prompt(char *buffer)
{
    ENGINE_STUB();
    (void)buffer;
    return 0;
}

void send_cargo_revealed(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}

void send_cargo_hidden(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}

void send_subsys_cargo_revealed(ship *shipp, int subsys_index)
{
    ENGINE_STUB();
    (void)shipp;
    (void)subsys_index;
}

void send_subsys_cargo_hidden(ship *shipp, int subsys_index)
{
    ENGINE_STUB();
    (void)shipp;
    (void)subsys_index;
}
