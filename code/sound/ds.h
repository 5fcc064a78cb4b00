/*
 * The OpenAL device layer: channels and buffers under the sound layer.
 *
 * Only the operations other modules reach so far are declared.
 */
#ifndef SOUND_DS_H
#define SOUND_DS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// The channel whose source plays the sound with that signature, or -1.
int ds_find_playing_channel(int sig);

// 1 when the device mixes positioned sounds itself; 0 in this build.
int ds_device_3d_active();

// Updates a positioned channel: distances min and max, position and velocity
// (null: none). Nothing for channel -1.
void snd_channel_update_3d(int channel, int min, int max, const vec3d *pos, const vec3d *vel);

#endif
