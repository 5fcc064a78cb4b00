/*
 * The OpenAL device layer: the only owner of the OpenAL device and context.
 * It keeps a table of channels (one OpenAL source each, made on demand), a
 * table of 256 sample buffers, the volume levels, and the channel choice of
 * every play by priority and volume.
 *
 * Invariants callers rely on:
 * - Volume levels run from -10000 (silent) to 0 (full); the gain halves every
 *   600 levels.
 * - Every source is a 2-D sound in front of a fixed listener: the device does
 *   no positional mixing and no distance attenuation; pan is a source position.
 * - Per-channel operations given an index outside the channel table (such as
 *   the -1 of a failed ds_find_playing_channel) do nothing and return 0.
 * - Every OpenAL call is followed by ds_check_error; errors are ignored unless
 *   an operation says otherwise.
 */
#ifndef SOUND_DS_H
#define SOUND_DS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

struct wave_format_header;

#define MAX_DS_CHANNELS 32
#define MAX_DS_BUFFERS 256

#define DS_VOLUME_SILENT -10000
#define DS_VOLUME_FULL 0
#define DS_VOLUME_TABLE_SIZE 101

// Channel pan that means full left (-) or right (+).
#define DS_PAN_FULL 1500

// The format of a loaded sound, as the sound layer keeps it.
struct sound_info {
    int format;               // 1 PCM, 2 Microsoft ADPCM, 0x3000 Ogg Vorbis
    OggVorbis_File ogg_info;  // used only while an Ogg Vorbis file loads
    int size;                 // bytes of sample data as stored in the file
    int sample_rate;
    int avg_bytes_per_sec;
    int n_block_align;
    int bits;                 // 8 or 16; 4 for ADPCM
    int n_channels;
    ubyte *data;              // file data, held only during the load
};

struct ds_channel {
    int sig;             // signature of the play that started it; -1 idle
    int snd_id;          // the loaded sound's signature; -1 idle
    ALuint source_id;    // 0: no source
    int sid;             // row of Ds_buffers; -1 idle
    int looping;
    int vol;             // level it was started with
    int priority;
    ubyte is_voice_msg;
    uint last_position;  // byte position at the last frame check (voice)
};

struct ds_buffer_entry {
    ALuint buf_id;   // 0: free row
    int channel_id;  // channel that last started this buffer, -1 none
    int frequency;
    int bits_per_sample;
    int nchannels;
    int nseconds;
    int nbytes;
};

extern int Ds_initialized;

// Opens the default device with a context at the sample rate and builds the
// tables. 0, or -1 with nothing left open.
int ds_init(int sample_rate);
// Deletes every buffer, closes every channel and releases the device.
void ds_close();

// With context_flag set the pending error of the device's context, else the
// pending OpenAL error, as text; null when there is none.
const char *ds_check_error(int context_flag);

// Level of a 0..1 volume: row trunc(100 * volume) of Ds_volume_table, clamped.
int ds_volume_level(float volume);
// OpenAL gain of a level: 2^(level / 600), and 0 for the silent level.
float ds_get_gain(int level);

// Decodes and uploads a whole sound into a free row. 0, or -1 (*sid -1, no row
// taken). Frees the decoded copy of ADPCM and Ogg Vorbis; the Ogg Vorbis state
// is cleared whatever happens; si->data stays with the caller.
int ds_load_buffer(int *sid, int *final_size, const wave_format_header *header, sound_info *si);
// A free row with an OpenAL buffer and no data; -1 when closed or full.
int ds_create_buffer(int frequency, int bits_per_sample, int nchannels, int nseconds);
// Replaces the row's samples with size bytes of data in the row's format
// (cut to whole sample frames); channels that held the row are closed
// first. 0, or -1 (closed device, free row, no data, OpenAL refused).
int ds_fill_buffer(int sid, const void *data, int size);
// Closes the row's recorded channel, deletes its buffer, frees the row. -1 ignored.
void ds_unload_buffer(int sid);
// Stops the row's recorded channel; -1 when none, else 0.
int ds_stop_buffer(int sid);

// The channel for a new play (see the stealing rules in ds.cpp), with a
// source; -1 when none may be taken.
int ds_get_free_channel(int new_volume, int snd_id, int priority);
// Starts a 2-D play of row sid. The channel signature, or -1.
int ds_play(int sid, int snd_id, int priority, int volume, int pan, int looping, bool is_voice_msg = false);

// The channel with this signature whose source is playing, or -1.
int ds_find_playing_channel(int sig);
int ds_is_channel_playing(int channel);
void ds_stop_channel(int channel);
void ds_stop_all_channels();
// Stops and deletes the source and makes the channel idle.
void ds_close_channel(int channel);
void ds_set_volume(int channel, int vol);
// Only while playing: source at (pan / 1500, 0, 1).
void ds_set_pan(int channel, int pan);
// 10^(pitch + 2) of the playing source (100 when stopped); -1 on error.
int ds_get_pitch(int channel);
// Only while playing: the value clamped to 100..100000, pitch log10(value) - 2.
void ds_set_pitch(int channel, int pitch);
void ds_set_looping(int channel, int looping);
void ds_set_position(int channel, uint offset);
// Byte position of the play, 0 when unknown.
uint ds_get_play_position(int channel);
// Bytes in the channel's buffer row, 0 when it has none.
int ds_channel_data_size(int channel);
int ds_channel_sound_id(int channel);

// Closes voice-message channels whose position went backwards (they ended).
void ds_do_frame();

// 0: the device never mixes positioned sounds itself.
int ds_device_3d_active();

// Updates a positioned channel (distances, position, velocity). Reached only
// when the device mixes positioned sounds, which it never does: no effect.
void snd_channel_update_3d(int channel, int min, int max, const vec3d *pos, const vec3d *vel);

// Capture (voice chat) is not supported: each answers at once ("no
// capture": 0 from ds_capture_supported, -1 from the others), unless a test
// installed a stand-in device.
int ds_capture_supported();
int ds_capture_create(int freq, int bits, int nchannels, int nseconds);
int ds_capture_start();
int ds_capture_stop();
int ds_capture_available();
int ds_capture_read(void *data, int max_size);
void ds_capture_release();

#endif
