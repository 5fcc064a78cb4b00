// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "sound/sound.h"

int snd_play(game_sound_entry *entry, float pan, float vol_scale, int priority, bool voice_message)
{
    ENGINE_STUB();
    (void)entry;
    (void)pan;
    (void)vol_scale;
    (void)priority;
    (void)voice_message;
    return -1;
}

int snd_play_looping(game_sound_entry *entry, float pan, int start_loop, int stop_loop, float vol_scale, int priority, int force)
{
    ENGINE_STUB();
    (void)entry;
    (void)pan;
    (void)start_loop;
    (void)stop_loop;
    (void)vol_scale;
    (void)priority;
    (void)force;
    return -1;
}

void snd_stop(int sig)
{
    ENGINE_STUB();
    (void)sig;
}

int snd_is_playing(int sig)
{
    ENGINE_STUB();
    (void)sig;
    return 0;
}

void snd_do_frame()
{
    ENGINE_STUB();
}

int snd_set_environment(const sound_env *env)
{
    ENGINE_STUB();
    (void)env;
    return -1;
}

int snd_clear_environment()
{
    ENGINE_STUB();
    return 0;
}

int snd_init(int unused1, int unused2, ushort sample_rate, ushort sample_bits)
{
    ENGINE_STUB();
    (void)unused1;
    (void)unused2;
    (void)sample_rate;
    (void)sample_bits;
    return 0;
}

void snd_close()
{
    ENGINE_STUB();
}

int snd_update_listener(const vec3d *pos, const vec3d *vel, const matrix *orient)
{
    ENGINE_STUB();
    (void)pos;
    (void)vel;
    (void)orient;
    return 0;
}

void snd_stop_all()
{
    ENGINE_STUB();
}

int snd_play_3d(game_sound_entry *entry, const vec3d *source_pos, const vec3d *listen_pos, float radius, const vec3d *source_vel, int looping, float vol_scale, int priority, const vec3d *sound_fvec, float range_factor, int force)
{
    ENGINE_STUB();
    (void)entry;
    (void)source_pos;
    (void)listen_pos;
    (void)radius;
    (void)source_vel;
    (void)looping;
    (void)vol_scale;
    (void)priority;
    (void)sound_fvec;
    (void)range_factor;
    (void)force;
    return -1;
}

void snd_set_volume(int sig, float volume)
{
    ENGINE_STUB();
    (void)sig;
    (void)volume;
}

void snd_set_pan(int sig, float pan)
{
    ENGINE_STUB();
    (void)sig;
    (void)pan;
}

int snd_get_pitch(int sig)
{
    ENGINE_STUB();
    (void)sig;
    return -1;
}

void snd_set_pitch(int sig, int pitch)
{
    ENGINE_STUB();
    (void)sig;
    (void)pitch;
}

int snd_get_3d_volume_and_pan(game_sound_entry *entry, const vec3d *pos, float *vol, float *pan, float radius)
{
    ENGINE_STUB();
    (void)entry;
    (void)pos;
    (void)radius;
    *vol = 0.0f;
    *pan = 0.0f;
    return -1;
}

int snd_is_initialized()
{
    ENGINE_STUB();
    return 0;
}
