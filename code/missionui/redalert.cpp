// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/redalert.h"

void red_alert_init()
{
    ENGINE_STUB();
}

void red_alert_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void red_alert_reset_timer()
{
    ENGINE_STUB();
}

void red_alert_close()
{
    ENGINE_STUB();
}

int red_alert_mission()
{
    ENGINE_STUB();
    return 0;
}

void red_alert_voice_pause()
{
    ENGINE_STUB();
}

void red_alert_voice_unpause()
{
    ENGINE_STUB();
}

void red_alert_restore_wingman_status()
{
    ENGINE_STUB();
}
