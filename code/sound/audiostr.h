/*
 * Streamed audio: music, briefing voices and other long sounds read from their
 * files in slices of about half a second through four OpenAL buffers queued
 * on one source per stream. Up to 30 streams are open at once; a handle is the
 * slot number 0..29, -1 for none.
 *
 * Invariants callers rely on:
 * - A playing stream owns a 250 ms SDL timer whose service runs on SDL's timer
 *   thread (the program's only second thread): it refills the queue, runs the
 *   fades and notices the end of the data.
 * - Lock order: a slot's mutex, then the decode mutex; never the reverse. The
 *   main thread takes a slot's mutex around every change of that slot and
 *   never takes the decode mutex. Cancelling a timer never waits for a
 *   service in progress; such a service finds its slot closed, stopped or
 *   restarted (each timer start has a generation of its own) and leaves.
 * - Every operation taking a handle does nothing (or answers 0) when
 *   streaming is not set up or the handle is -1 or outside the slots.
 * - A file inside a pack file reads like a loose one and never past its own
 *   end; only mono and stereo files are accepted.
 */
#ifndef SOUND_AUDIOSTR_H
#define SOUND_AUDIOSTR_H

#include "globalincs/pstypes.h"

#include <AL/al.h>
#include <SDL/SDL.h>
#include <mutex>

#define MAX_AUDIO_STREAMS 30
#define AUDIO_STREAM_BUFFERS 4

// Stream types given at open; the volume setters select by type.
#define ASF_SOUNDFX 0
#define ASF_EVENTMUSIC 1
#define ASF_VOICE 2
#define ASF_NONE 3

// Output bytes a decode buffer holds, and ADPCM source bytes.
#define AUDIO_STREAM_DECODE_BUFFER_SIZE 180000
#define AUDIO_STREAM_COMPRESSED_BUFFER_SIZE 88300

// Timer period of a playing stream, in ms.
#define AUDIO_STREAM_PERIOD_MS 250
// Fade step per service and span below the starting level where a fade ends.
#define AUDIO_STREAM_FADE_STEP 400
#define AUDIO_STREAM_FADE_SPAN 3000
// After the reader passes the fade mark: the fade starts, then the past-mark
// flag is raised.
#define AUDIO_STREAM_FADE_DELAY_MS 1700
#define AUDIO_STREAM_PAST_MARK_DELAY_MS 2000

// Fade mark value meaning none; fade floor value meaning unset.
#define AUDIO_STREAM_NO_FADE_MARK 999999999u
#define AUDIO_STREAM_FLOOR_UNSET (-10000)

struct audio_stream_reader;

// One stream slot. Every field is guarded by the slot's mutex
// (Audio_stream_slot_mutex) once streaming is set up.
struct audio_stream_slot {
    int status;  // 0 free, 1 open
    int type;    // ASF_ type given at open; ASF_NONE when free
    ALuint source;
    ALuint buffers[AUDIO_STREAM_BUFFERS];
    int next_buffer;      // ring position filled next
    SDL_TimerID timer_id;  // null when no timer is held
    uint timer_generation;  // raised at each timer start
    audio_stream_reader *reader;  // null when not open
    ubyte primed;
    ubyte playing;
    int buffer_factor;     // 2000
    int bytes_per_buffer;  // output bytes read per refill
    int period;            // timer period in ms
    ubyte looping;
    ubyte fading;
    ubyte close_after_fade;
    int volume_level;   // current level, -10000..0
    int fade_floor;     // AUDIO_STREAM_FLOOR_UNSET when not set
    ubyte paused;
    ubyte done;          // the reader reported the end of the data
    int fade_start_time;  // ms; 0 none
    int past_mark_time;   // ms; 0 none
    ubyte past_mark;
    int default_volume_level;  // level given to the last play
};

// Sets up streaming (slots, decode buffers, timer); nothing when already set
// up or when the ADPCM decoder is not ready. Called by snd_init.
void audio_stream_init();
// Closes every stream and releases the streaming set-up (game shutdown).
void audio_stream_shutdown();
// 1 while streaming is set up.
int audio_stream_is_initialized();

// Opens a stream of type 0..2 on a file found anywhere in the game's file
// system (Ogg Vorbis, or RIFF WAVE with PCM or Microsoft ADPCM), primed and
// stopped. The handle, or -1 (nothing is reported, no slot is taken).
int audio_stream_open(const char *filename, int type);
// Closes now (fade 0), or fades out and then closes (a stream that is not
// playing stays open until it plays or is closed).
void audio_stream_close(int handle, int fade);
void audio_stream_close_all(int fade);

// Starts or restarts: volume 0..1, exactly -1.0 keeps the default level.
void audio_stream_play(int handle, float volume, int looping);
// Rewind set: stop and drop the queue (the next play starts from the
// beginning). Else halt keeping the queue: stop (pause 0) or pause.
void audio_stream_stop(int handle, int rewind = 1, int paused = 0);
// Pauses a playing stream / resumes a paused one at its default level.
void audio_stream_pause(int handle);
void audio_stream_unpause(int handle);
// The same for every open stream, in slot order.
void audio_stream_pause_all();
void audio_stream_unpause_all();

// 1 while playing; 0 for -1 or a free slot.
int audio_stream_is_playing(int handle);
// 1 or 0; -1 for a free slot; 0 for -1.
int audio_stream_is_paused(int handle);

// Sets the level of every open stream of the type from a 0..1 volume; the
// default levels (used to resume) are left alone.
void audio_stream_set_type_volume(float volume, int type);
// Fade mark at a count of single samples (a stereo frame is two).
void audio_stream_set_fade_mark(int handle, int sample_count);
// Single samples delivered since the last rewind; 0 for -1 or a free slot.
uint audio_stream_samples_read(int handle);
// The past-mark flag: raised 2000 ms after the reader passed its fade mark.
int audio_stream_past_fade_mark(int handle);

#endif
