/*
 * Music tables and event-driven mission music.
 *
 * "music.tbl" and its add-on tables "*-mus.tbm" name soundtracks (up to 14
 * short pattern files each, strung together during a mission) and menu music
 * (single named files the front end plays as streams). During a mission a
 * small machine plays the current soundtrack's patterns one after another and
 * switches, at a measure boundary when the pattern allows it, as the mission
 * reports arrivals, battle, goals and the player's death.
 *
 * Invariants callers rely on:
 * - Names are compared without regard to case; every name and file name
 *   holds at most 31 characters.
 * - Everything runs on the main thread. The streams' own timer thread only
 *   raises the past-fade-mark flag that the frame step reads.
 * - Events return 0 when handled or ignored for a reason of the music, -1
 *   when event music is off or not set up for the level (unless said
 *   otherwise). Operations on the current pattern do nothing without one.
 */
#ifndef GAMESND_EVENTMUSIC_H
#define GAMESND_EVENTMUSIC_H

#include "globalincs/pstypes.h"

#define MAX_SOUNDTRACKS 30
#define MAX_PATTERNS 14
#define MAX_SPOOLED_MUSIC 30
#define MUSIC_NAME_LENGTH 32

// Pattern numbers.
#define SONG_NRML_1 0
#define SONG_NRML_2 1
#define SONG_NRML_3 2
#define SONG_AARV_1 3
#define SONG_AARV_2 4
#define SONG_EARV_1 5
#define SONG_EARV_2 6
#define SONG_BTTL_1 7
#define SONG_BTTL_2 8
#define SONG_BTTL_3 9
#define SONG_FAIL_1 10
#define SONG_VICT_1 11
#define SONG_VICT_2 12
#define SONG_DEAD_1 13

// Soundtrack flags.
#define SOUNDTRACK_VALID 0x1           // every named pattern file is in the music folder
#define SOUNDTRACK_ALLIED_OVERLAY 0x2  // a friendly arrival plays over the running music
#define SOUNDTRACK_OLD_CYCLE 0x4       // the older cycle of patterns

#define MENU_MUSIC_VALID 0x1  // the file is in the music folder

// Mission_music slots.
#define SCORE_BRIEFING 0
#define SCORE_DEBRIEF_SUCCESS 1
#define SCORE_DEBRIEF_AVERAGE 2
#define SCORE_DEBRIEF_FAIL 3
#define NUM_SCORES 4

struct soundtrack_entry {
    int flags;
    int num_patterns;  // one more than the highest pattern filled
    char name[MUSIC_NAME_LENGTH];
    char pattern_fnames[MAX_PATTERNS][MUSIC_NAME_LENGTH];  // "none.wav" when not given
};

struct menu_music_entry {
    int flags;
    char name[MUSIC_NAME_LENGTH];
    char filename[MUSIC_NAME_LENGTH];  // empty when none
};

// The built-in pattern vocabulary, indexed by pattern number.
struct pattern_info {
    const char *code;
    const char *name;
    int can_force;       // a requested change may cut it at a measure boundary
    int loop_for;        // plays before moving on
    int next_old_cycle;  // follower under SOUNDTRACK_OLD_CYCLE, -1 none
    int next_default;    // follower otherwise, -1 none
};

extern soundtrack_entry Soundtracks[MAX_SOUNDTRACKS];
extern int Num_soundtracks;
extern menu_music_entry Menu_music_tracks[MAX_SPOOLED_MUSIC];
extern int Num_menu_music_tracks;

// The mission's soundtrack (index into Soundtracks, -1 none) and menu tracks
// (indices into Menu_music_tracks by SCORE_ slot, -1 none).
extern int Current_soundtrack;
extern int Mission_music[NUM_SCORES];

// Run-time state of one pattern of the current soundtrack.
struct event_pattern {
    int default_next;
    int next;  // differs from default_next while a change is pending
    int default_loop_for;
    int loop_for;
    int handle;  // music stream, -1 none
    int force_pattern;
    int can_force;
    int samples_per_measure;
    float num_measures;
};

extern int Event_music_enabled;
extern int Event_music_battle_on;
// The music volume 0..1: the menus and screens play at it too.
extern float Event_music_volume;

// The stream operations the machine uses; the stream layer's by default.
// Tests put recorders in their place.
struct event_music_stream_ops {
    int (*open)(const char *filename, int type);
    void (*play)(int handle, float volume, int looping);
    void (*stop)(int handle, int rewind, int paused);
    void (*close)(int handle, int fade);
    void (*close_all)(int fade);
    int (*is_playing)(int handle);
    int (*is_paused)(int handle);
    void (*set_fade_mark)(int handle, int sample_count);
    uint (*samples_read)(int handle);
    int (*past_fade_mark)(int handle);
    void (*set_type_volume)(float volume, int type);
    int (*is_initialized)();
};
extern event_music_stream_ops Event_music_streams;

// ---------------------------------------------------------------------------
// Tables

// Reads "music.tbl", then every "*-mus.tbm", once at program start. Switches
// event music off when the sound layer is not open; nothing with music off
// by the start-up options or when already read. A table the parser cannot
// read is fatal.
void event_music_init();
// Marks the tables as not read (shutdown); nothing is freed.
void event_music_close();

// Index of the first soundtrack / menu track of that name, or -1 (also for
// a null name).
int event_music_get_soundtrack_index(const char *name);
int event_music_find_menu_track(const char *name);
// Current_soundtrack = the soundtrack of that name, or -1.
void event_music_set_soundtrack(const char *name);
// Mission_music[which] (0..3) = the menu track of that name, or -1; another
// slot number is ignored.
void event_music_set_score(int which, const char *name);
// No soundtrack, no briefing music, the debriefing tracks "Success",
// "Average" and "Failure", and both substitute music names "None".
void event_music_reset_choices();

// ---------------------------------------------------------------------------
// Level life cycle

// Opens the streams of a soundtrack (-1: the mission's own).
void event_music_level_init(int soundtrack = -1);
// Arms the level's first pattern when the game-play state is entered.
void event_music_level_start();
// Per-frame step of the pattern machine.
void event_music_do_frame();
// Closes the pattern streams (the current one fading) and resets the state.
void event_music_level_close();

// ---------------------------------------------------------------------------
// Events

// A ship of that team arrived; nothing in a training mission.
void event_music_arrival(int team);
int event_music_friendly_arrival();
int event_music_battle_start();
// Keeps the battle music going for 15 s more.
void event_music_hostile_ship_destroyed();
int event_music_goal_completed();
int event_music_goal_failed();
// Switches to the death pattern.
int event_music_player_death();
// Back to the normal pattern after a respawn.
int event_music_player_respawn();
// Ends the pattern when the player becomes an observer.
int event_music_player_respawn_as_observer();

// ---------------------------------------------------------------------------
// Control

void event_music_enable();
// Applies a 0..1 volume to every open music stream; Event_music_volume is
// left to the caller.
void event_music_set_volume(float volume);
// Switches to the soundtrack of that name (the old one stays for a name
// that matches none).
void event_music_change_soundtrack(const char *name);
// Steps the soundtrack by delta; the new Current_soundtrack, or -1.
int event_music_next_soundtrack(int delta);
// The soundtrack's name for the developer keys' message, at most size - 1
// characters into outbuf ("Event music is not playing" when none plays).
void event_music_get_soundtrack_name(char *outbuf, int size);

#endif
