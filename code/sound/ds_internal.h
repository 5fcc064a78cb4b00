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

// Operations that stand behind the capture calls of ds.h, one per call. The
// program installs none; test support installs a stand-in device.
struct ds_capture_ops {
    int (*supported)();
    int (*create)(int freq, int bits, int nchannels, int nseconds);
    int (*start)();
    int (*stop)();
    int (*available)();
    int (*read)(void *data, int max_size);
    void (*release)();
};
// Installs ops (null: none) and returns the ones it replaces.
const ds_capture_ops *ds_capture_set_ops(const ds_capture_ops *ops);

#endif
