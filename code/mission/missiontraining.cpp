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

void training_message_expand(char *out, int out_size, const char *text)
{
    ENGINE_STUB();
    if (!out || out_size <= 0) {
        return;
    }
    engine_strlcpy(out, text ? text : "", (size_t)out_size);
}

void training_messages_kill()
{
    ENGINE_STUB();
}

void mission_mark_training_failed()
{
    ENGINE_STUB();
}
