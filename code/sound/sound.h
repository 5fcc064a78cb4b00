/*
 * The sound layer: one-shot, looping and positioned playback of game sound
 * entries. Every play returns a channel signature, -1 when nothing plays.
 */
#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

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

// One-shot 2-D play; pan from -1 (left) to 1 (right).
int snd_play(game_sound_entry *entry, float pan = 0.0f, float vol_scale = 1.0f, int priority = 0, bool voice_message = false);
// Looping 2-D play; the loop points are not used.
int snd_play_looping(game_sound_entry *entry, float pan = 0.0f, int start_loop = -1, int stop_loop = -1, float vol_scale = 1.0f, int priority = 0, int force = 0);
// Stops the channel; nothing for -1 or a finished sound.
void snd_stop(int sig);
// 1 while the sound plays, else 0.
int snd_is_playing(int sig);
// Per-frame service of the device layer.
void snd_do_frame();
// Sets the sound environment; -1 when refused.
int snd_set_environment(const sound_env *env);
// Clears the sound environment; 0.
int snd_clear_environment();

// Opens the sound system with the sample rate and bits (the first two values
// are not used; callers pass 0). 1 when open, 0 when sound stays off.
int snd_init(int unused1, int unused2, ushort sample_rate, ushort sample_bits);

// Stops and unloads every sound and closes the device; nothing when closed.
void snd_close();

// Sets the audio listener; 0.
int snd_update_listener(const vec3d *pos, const vec3d *vel, const matrix *orient);

// Stops every playing channel.
void snd_stop_all();

// Positioned play: the channel signature, -1 when nothing plays.
int snd_play_3d(game_sound_entry *entry, const vec3d *source_pos, const vec3d *listen_pos, float radius = 0.0f, const vec3d *source_vel = nullptr, int looping = 0, float vol_scale = 1.0f, int priority = 0, const vec3d *sound_fvec = nullptr, float range_factor = 1.0f, int force = 0);

// Sets the volume (0..1) of a playing sound; nothing for -1.
void snd_set_volume(int sig, float volume);

// Sets the pan (-1..1) of a playing sound; nothing for -1.
void snd_set_pan(int sig, float pan);

// The pitch of a playing sound, -1 when none plays under sig.
int snd_get_pitch(int sig);

// Sets the pitch of a playing sound; nothing for -1.
void snd_set_pitch(int sig, int pitch);

// Volume and pan of an entry heard from pos: 0, or -1 when the device is
// closed or the entry cannot be loaded.
int snd_get_3d_volume_and_pan(game_sound_entry *entry, const vec3d *pos, float *vol, float *pan, float radius = 0.0f);

// 1 when the device layer is open.
int snd_is_initialized();

#endif
