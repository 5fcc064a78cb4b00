// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missionbrief.h"

#include "mission/missionparse.h"

int Brief_voice_paused = 0;
brief_icon *Brief_closeup_icon = nullptr;
int Brief_background_bitmap = -1;

int brief_only_allow_briefing()
{
    if (Mission_info.game_type & MISSION_TYPE_TRAINING) {
        return 1;
    }
    return (Mission_info.flags & (MISSION_FLAG_RED_ALERT | MISSION_FLAG_SCRAMBLE)) ? 1 : 0;
}

void brief_turn_off_closeup()
{
    ENGINE_STUB();
    Brief_closeup_icon = nullptr;
}

void brief_close()
{
    ENGINE_STUB();
}

brief_icon *brief_get_closeup_icon()
{
    return Brief_closeup_icon;
}

void brief_init()
{
    ENGINE_STUB();
}

void brief_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void brief_pause_voice()
{
    ENGINE_STUB();
}

void brief_unpause_voice()
{
    ENGINE_STUB();
}

void brief_stop_voice()
{
    ENGINE_STUB();
}
