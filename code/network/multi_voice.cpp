// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_voice.h"

void multi_voice_close()
{
    ENGINE_STUB();
}

int multi_voice_status()
{
    ENGINE_STUB();
    return 0;
}

void multi_voice_status_draw()
{
    ENGINE_STUB();
}

void multi_voice_init()
{
    ENGINE_STUB();
}

void multi_voice_frame()
{
    ENGINE_STUB();
}

void multi_voice_quality_command()
{
    ENGINE_STUB();
}

void multi_voice_set_quality(int quality, int record_time_ms)
{
    ENGINE_STUB();
    (void)quality;
    (void)record_time_ms;
}
