// Module state behind ds.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef SOUND_DS_INTERNAL_H
#define SOUND_DS_INTERNAL_H

#include "sound/ds.h"

extern ds_channel *Ds_channels;
extern int Ds_channel_count;
extern ds_buffer_entry Ds_buffers[MAX_DS_BUFFERS];
extern int Ds_use_play_position_ext;
extern int Ds_channel_signature_counter;
extern int Ds_volume_table[DS_VOLUME_TABLE_SIZE];

#endif
