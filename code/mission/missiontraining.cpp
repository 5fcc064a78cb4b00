// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missiontraining.h"

int Training_message_paused = 0;

void mission_training_frame()
{
    ENGINE_STUB();
}

void mission_training_init()
{
    ENGINE_STUB();
}

void mission_training_page_in()
{
    ENGINE_STUB();
}

void mission_training_render()
{
    ENGINE_STUB();
}
