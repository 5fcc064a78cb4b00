// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "sound/audiostr.h"

void audio_stream_pause_all()
{
    ENGINE_STUB();
}

void audio_stream_unpause_all()
{
    ENGINE_STUB();
}

void audio_stream_init()
{
    ENGINE_STUB();
}

void audio_stream_shutdown()
{
    ENGINE_STUB();
}
