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
// Positioned play: volume and pan from the distance between source and
// listener and from the view. The velocity and direction are not used.
int snd_play_3d(game_sound_entry *entry, const vec3d *source, const vec3d *listener, float radius = 0.0f,
                const vec3d *source_vel = nullptr, int looping = 0, float vol_scale = 1.0f, int priority = 0,
                const vec3d *sound_fvec = nullptr, float range_factor = 1.0f, int force = 0);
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

#endif
