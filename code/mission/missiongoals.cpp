// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missiongoals.h"

#include "parse/parselo.h"

int Directive_current = 0;
int Num_goals = 0;

void mission_goals_fail_unresolved()
{
    ENGINE_STUB();
}

void goal_screen_init()
{
    ENGINE_STUB();
}

void goal_screen_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void goal_screen_close()
{
    ENGINE_STUB();
}

void mission_goals_frame()
{
    ENGINE_STUB();
}

void mission_goals_level_close()
{
    ENGINE_STUB();
}

void mission_goals_level_init()
{
    ENGINE_STUB();
}

int Num_mission_events = 0;

void mission_parse_events()
{
    ENGINE_STUB();
    skip_to_start_of_string("#");
}

void mission_parse_goals()
{
    ENGINE_STUB();
    skip_to_start_of_string("#");
    Num_goals++;
}

int mission_goals_all_complete()
{
    ENGINE_STUB();
    return 1;
}
