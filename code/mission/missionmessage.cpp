// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionmessage.h"

#include "parse/parselo.h"

void message_personas_free()
{
    ENGINE_STUB();
}

void message_kill_all()
{
    ENGINE_STUB();
}

void message_pagein_voices()
{
    ENGINE_STUB();
}

void message_queue_process()
{
    ENGINE_STUB();
}

void messages_init()
{
    ENGINE_STUB();
}

void message_send_unique(const char *name, const void *sender_data, int source, int priority, int group, int delay_ms)
{
    ENGINE_STUB();
    (void)name;
    (void)sender_data;
    (void)source;
    (void)priority;
    (void)group;
    (void)delay_ms;
}

void message_send_builtin(int builtin_type, ship *sender, int priority, int timing, int group, int delay_ms, int multi_target, int multi_team_filter)
{
    ENGINE_STUB();
    (void)builtin_type;
    (void)sender;
    (void)priority;
    (void)timing;
    (void)group;
    (void)delay_ms;
    (void)multi_target;
    (void)multi_team_filter;
}

void message_maybe_distort()
{
    ENGINE_STUB();
}

void message_parse()
{
    ENGINE_STUB();
    skip_to_start_of_string("#");
}

int message_head_anim_playing()
{
    ENGINE_STUB();
    return 0;
}
