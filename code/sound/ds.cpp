// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "sound/ds.h"

int ds_find_playing_channel(int sig)
{
    ENGINE_STUB();
    (void)sig;
    return -1;
}

int ds_device_3d_active()
{
    ENGINE_STUB();
    return 0;
}

void snd_channel_update_3d(int channel, int min, int max, const vec3d *pos, const vec3d *vel)
{
    ENGINE_STUB();
    (void)channel;
    (void)min;
    (void)max;
    (void)pos;
    (void)vel;
}
