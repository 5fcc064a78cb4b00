/*
 * The sound layer: every noise of the game goes through here. Each sound file
 * is loaded once into a device buffer (a slot of Loaded_sounds) and shared by
 * every table entry naming it; entries bind to their slot on first play. Plays
 * are one-shot, looping or positioned (volume and pan computed from the view).
 *
 * Invariants callers rely on:
 * - A play returns a channel signature (positive), -1 when nothing plays.
 *   Operations on a playing sound ignore -1 and do nothing once the sound has
 *   ended or its channel was taken by another play.
 * - Slot numbers stay valid while loaded; a slot's signature changes with every
 *   load, so a binding to an unloaded and refilled slot is noticed and redone.
 * - Everything runs on the main thread; nothing is logged.
 */
#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "sound/ds.h"

#include <vector>

// Entry flags.
#define GAME_SND_USE_DS3D (1 << 1)     // the row has 3-D distances
#define GAME_SND_VOICE (1 << 2)        // follows Master_voice_volume

// One playable sound as the sound tables describe it.
struct game_sound_entry {
    int sig;              // number written in the table
    char filename[32];    // empty: no sound
    float default_volume;
    int min;              // full volume up to this distance
    int max;              // refused beyond this distance
    int preload;
    int id;               // loaded slot, -1 unbound
    int id_sig;           // signature of the loaded sound, -1 unbound
    int flags;
};

// A sound environment: number, volume, damping, decay.
struct sound_env {
    int id;
    float volume;
    float damping;
    float decay;
};

#define SND_F_USED (1 << 0)

// One loaded sound file.
struct sound {
    int sid;               // row of Ds_buffers, -1 none
    char filename[32];     // compared without regard to case
    int sig;               // unique per load
    int flags;             // SND_F_USED
    sound_info info;
    int uncompressed_size; // bytes handed to the device buffer
    int duration;          // milliseconds
};

// Loaded sounds; a slot's index is stable while it is loaded.
extern int Sound_enabled;
extern float Master_sound_volume;  // 0..1, default 1.0
extern float Master_voice_volume;  // 0..1, default 0.7
extern int Sound_sample_bits;      // from the setting SoundSampleBits (16)

// Opens the sound system with the sample rate and bits (the first two values
// are not used; callers pass 0). 1 when open, 0 when sound stays off.
int snd_init(int unused1, int unused2, ushort sample_rate, ushort sample_bits);
// Stops and unloads every sound and closes the device; nothing when closed.
void snd_close();
// 1 when the device layer is open.
int snd_is_initialized();

// Loads the entry's file, or finds it loaded, and binds the entry. The slot,
// or -1 (no entry, no file name, device closed, unreadable or unsupported file).
int snd_load(game_sound_entry *entry, int allow_hardware_load = 0);
// Releases a slot's buffer. 1 unloaded, 0 nothing to do.
int snd_unload(int n);
// The bytes of sample data a loaded slot's file holds, as stored (PCM
// files only: the device buffer cannot be read back, so the file is read
// again). 0 with *size set, or -1 with *size untouched (slot not loaded,
// file unreadable or compressed).
int snd_query_data_size(int n, int *size);
// Copies those bytes to dest, which has room for at most room bytes. 0, or
// -1 (as above, or more bytes than room) with dest untouched.
int snd_get_data(int n, ubyte *dest, int room);

// One-shot 2-D play; pan from -1 (left) to 1 (right).
int snd_play(game_sound_entry *entry, float pan = 0.0f, float vol_scale = 1.0f, int priority = 0, bool voice_message = false);
// Looping 2-D play; the loop points are not used. force plays even when faint.
int snd_play_looping(game_sound_entry *entry, float pan = 0.0f, int start_loop = -1, int stop_loop = -1, float vol_scale = 1.0f, int priority = 0, int force = 0);
// Positioned play: the channel signature, -1 when nothing plays.
int snd_play_3d(game_sound_entry *entry, const vec3d *source_pos, const vec3d *listen_pos, float radius = 0.0f, const vec3d *source_vel = nullptr, int looping = 0, float vol_scale = 1.0f, int priority = 0, const vec3d *sound_fvec = nullptr, float range_factor = 1.0f, int force = 0);
// Plays a loaded slot directly as a voice message; -1 for a slot not loaded.
int snd_play_raw(int soundnum, float pan, float vol_scale = 1.0f, int priority = 0);

// Volume and pan of an entry heard from pos: 0, or -1 when the device is
// closed or the entry cannot be loaded. Both outputs start at 0.
int snd_get_3d_volume_and_pan(game_sound_entry *entry, const vec3d *pos, float *vol, float *pan, float radius = 0.0f);
// Re-applies volume and pan of a playing sound for a new position.
void snd_update_3d_position(int sig, game_sound_entry *entry, const vec3d *pos);

// Stops the channel; nothing for -1 or a finished sound.
void snd_stop(int sig);
// Stops every playing channel.
void snd_stop_all();
// 1 while the sound plays, else 0.
int snd_is_playing(int sig);
// Sets the volume (0..1, times the master volume) of a playing sound.
void snd_set_volume(int sig, float volume);
// Sets the pan (-1..1) of a playing sound.
void snd_set_pan(int sig, float pan);
// The pitch value of a playing sound (1000 normal), -1 when none plays under sig.
int snd_get_pitch(int sig);
// Sets the pitch value (100..100000, 1000 normal) of a playing sound.
void snd_set_pitch(int sig, int pitch);
void snd_set_looping(int sig, int looping);
// Moves the play to fraction of the entry's loaded data.
void snd_set_position(int sig, game_sound_entry *entry, float fraction);
// Milliseconds left to play, 0 when unknown or ended.
int snd_time_remaining(int sig);
// Length of a loaded slot in milliseconds; 0 for a slot outside the table.
int snd_get_duration(int n);

// Per-frame service of the device layer.
void snd_do_frame();
// Sets the audio listener: no effect (positioned sounds are computed here); 0.
int snd_update_listener(const vec3d *pos, const vec3d *vel, const matrix *orient);
// Sound environments are not supported: -1, nothing stored.
int snd_set_environment(const sound_env *env);
// 0, no effect.
int snd_clear_environment();

#endif
