/*
 * Mission messages: the message and persona tables ("messages.tbl" and the
 * mission's "#Messages"), the priority queue of messages waiting to be
 * said, and their playback as a voice, a talking head and a HUD line,
 * distorted while the player's communications are impaired.
 *
 * Invariants callers rely on:
 * - Messages[0 .. Num_builtin_messages - 1] are the table's built-in
 *   messages; mission messages follow up to Num_messages - 1. Every level
 *   start cuts the tables back to their built-in part.
 * - Messages, Message_avis and Message_waves never hold more than
 *   MAX_MISSION_MESSAGES entries: the readers refuse the surplus with a
 *   parse warning.
 * - Message_queue holds Num_messages_queued live entries at its front, by
 *   priority and then by age; the rest are empty (priority -1).
 * - Message numbers arriving from outside (network) are checked against the
 *   table before use; texts never become format strings.
 * - Main thread only.
 */
#ifndef MISSION_MISSIONMESSAGE_H
#define MISSION_MISSIONMESSAGE_H

#include "globalincs/pstypes.h"

struct ship;
struct anim;
struct anim_instance;

#define MAX_MISSION_MESSAGES 500
#define MESSAGE_NAME_LENGTH 32
#define MESSAGE_LENGTH 512

// One message: the key by which it is found, its text, and its speaker.
struct mission_message {
    char name[MESSAGE_NAME_LENGTH];  // compared without regard to case
    char message[MESSAGE_LENGTH];    // may hold "$name" variable references
    int persona_index;  // into Personas, -1 none
    int multi_team;     // -1 everybody, else the team (0 or 1) that hears it
    int avi_info;       // into Message_avis, -1 none
    int wave_info;      // into Message_waves, -1 none
};

// One talking-head animation or voice file name, shared by every message
// naming the same file (compared without regard to case).
struct message_extra {
    char name[MESSAGE_NAME_LENGTH];
    int num;     // voices: the loaded sound, -1 when not loaded
    struct anim *anim;  // talking heads: the loaded animation, null when none
};

extern mission_message Messages[MAX_MISSION_MESSAGES];
extern int Num_messages;
extern message_extra Message_waves[MAX_MISSION_MESSAGES];
extern int Num_message_waves;

// Persona types and the mark of a persona given to a ship of this level.
#define PERSONA_FLAG_WINGMAN 0x1
#define PERSONA_FLAG_SUPPORT 0x2
#define PERSONA_FLAG_LARGE 0x4
#define PERSONA_FLAG_COMMAND 0x8
#define PERSONA_FLAG_USED 0x80000000u

// One speaker type.
struct persona {
    char name[MESSAGE_NAME_LENGTH];
    int flags;    // PERSONA_FLAG_ bits
    int species;  // index into Species; 0 unless the table names one
};

// Grown one entry per persona read; null before the table is read.
extern int Num_personas;

// The built-in messages the game sends by index, named as in the table.
#define MESSAGE_ARRIVE_ENEMY 0
#define MESSAGE_ATTACK_TARGET 1
#define MESSAGE_BETA_ARRIVED 2
#define MESSAGE_CHECK_6 3
#define MESSAGE_ENGAGE 4
#define MESSAGE_GAMMA_ARRIVED 5
#define MESSAGE_HELP 6
#define MESSAGE_PRAISE 7
#define MESSAGE_BACKUP 8
#define MESSAGE_IGNORE_TARGET 9
#define MESSAGE_NO 10
#define MESSAGE_OOPS 11
#define MESSAGE_PERMISSION 12
#define MESSAGE_STRAY 13
#define MESSAGE_DEPART 14
#define MESSAGE_YES 15
#define MESSAGE_REARM_ON_WAY 16
#define MESSAGE_ON_WAY 17
#define MESSAGE_REARM_WARPING_IN 18
#define MESSAGE_NO_TARGET 19
#define MESSAGE_DOCKING_START 20
#define MESSAGE_REPAIR_DONE 21
#define MESSAGE_REPAIR_ABORTED 22
#define MESSAGE_TRAITOR 23
#define MESSAGE_REARM 24
#define MESSAGE_DISABLE_TARGET 25
#define MESSAGE_DISARM_TARGET 26
#define MESSAGE_PLAYER_DEAD 27
#define MESSAGE_DEATH 28
#define MESSAGE_SUPPORT_KILLED 29
#define MESSAGE_ALL_CLEAR 30
#define MESSAGE_ALL_ALONE 31
#define MESSAGE_REPAIR 32
#define MESSAGE_DELTA_ARRIVED 33
#define MESSAGE_EPSILON_ARRIVED 34
#define MESSAGE_INSTRUCTOR_HIT 35
#define MESSAGE_INSTRUCTOR_ATTACK 36
#define MESSAGE_STRAY_WARNING 37
#define MESSAGE_STRAY_WARNING_FINAL 38
#define MESSAGE_AWACS_AT_75 39
#define MESSAGE_AWACS_AT_25 40
#define MAX_BUILTIN_MESSAGE_TYPES 41

extern const char *const Builtin_message_names[MAX_BUILTIN_MESSAGE_TYPES];

// Priorities (higher plays first).
#define MESSAGE_PRIORITY_LOW 1
#define MESSAGE_PRIORITY_NORMAL 2
#define MESSAGE_PRIORITY_HIGH 3

// Timing: how long a built-in message stays worth playing.
#define MESSAGE_TIME_SHORT 1  // 1000 ms
#define MESSAGE_TIME_LONG 2   // 5000 ms
#define MESSAGE_TIME_ANY 3    // no limit

// Source types of message_send_unique.
#define MESSAGE_SOURCE_SHIP 1     // the data is a ship record
#define MESSAGE_SOURCE_WINGMAN 2  // a ship of the player's wings is picked
#define MESSAGE_SOURCE_COMMAND 3
#define MESSAGE_SOURCE_SPECIAL 4  // the data is a sender name

// HUD source of a message line from Command; a ship's lines take
// hud_message_source_for_team.
#define MESSAGE_HUD_SOURCE_COMMAND 6

// Queue entry flags.
#define MQF_AS_COMMAND 1        // a wingman's message voiced as Command
#define MQF_SENDER_MUST_LIVE 2  // dropped when its sender ship is gone

#define MAX_MESSAGE_Q 30
#define MAX_PLAYING_MESSAGES 2

// One queued message.
struct message_queue_entry {
    fix time_queued;       // mission time when queued; the tie-break
    int window_timestamp;  // after it a built-in message is dropped; 0 none
    int priority;          // -1 in an empty entry
    int message_num;       // -1 in an empty entry
    char *special_message; // owned text after variable replacement, or null
    char who_from[MESSAGE_NAME_LENGTH];
    int source;            // HUD source
    int builtin_type;      // -1 for mission messages and empty entries
    int flags;             // MQF_ bits
    int min_delay_stamp;   // may not start before it; -1 in an empty entry
    int group;             // 0 none
};

// One message on the air.
struct playing_message {
    anim_instance *anim;  // talking head, null none
    int wave;             // playing voice, -1 none
    int id;               // message number
    int priority;
    int shipnum;          // sender ship, -1 none
    int builtin_type;
};

// The ship whose message started last, -1 after a message ends.
extern int Message_shipnum;

// Voice and text distortion state.
#define MAX_DISTORT_PATTERNS 2
#define MAX_DISTORT_LEVELS 6
// While non-zero every message is distorted; set and cleared only by the
// mission language.
extern ubyte Messages_scrambled;

// Before every mission: the first call reads "messages.tbl"; every call cuts
// the tables back to their built-in part, clears the personas' used marks
// and resets the queue, the playing slots and the distortion.
void messages_init();
// Reads "messages.tbl" (a parse error or an unknown persona type is fatal).
void message_table_parse();
// One "$Persona:" entry of the table.
void persona_parse();
// One "$Name:" entry (the table's or a mission's "#Messages"); an entry past
// the table's size is read and refused with a parse warning.
void message_parse();
// A persona for the ship (kept by the ship for the level): 0 for a null ship
// or when none fits; unused ones first, then one at random.
int message_get_persona(ship *shipp);
// Loads the voice of every mission message (level page-in).
void message_pagein_voices();
// Frees the personas (shutdown and program exit) and forgets the table's
// messages, which name them: the next messages_init reads "messages.tbl" again.
void message_personas_free();

// Queues message number msgnum (ignored when outside the table) from the
// named sender; delay_ms holds it back, timing (MESSAGE_TIME_) limits how
// long a built-in message waits.
void message_queue_add(int msgnum, int priority, int timing, const char *who_from, int source, int group,
                       int delay_ms, int builtin_type);
// Sends the built-in message of that type from the ship (null: Command) in
// its persona's voice; multi_target -1 or one net player, multi_team_filter
// -1 or the one team that hears it.
void message_send_builtin(int builtin_type, ship *sender, int priority, int timing, int group, int delay_ms,
                          int multi_target, int multi_team_filter);
// Sends the message of that name from the sender given by the source type
// (MESSAGE_SOURCE_) and its data; an unknown name sends nothing.
void message_send_unique(const char *name, const void *sender_data, int source, int priority, int group = 0,
                         int delay_ms = 0);

// Once per game-play frame: ends finished messages, starts the next one.
void message_queue_process();
// Once per game-play frame after message_queue_process: silences and
// restores the playing voices while distorted.
void message_maybe_distort();
// Distorts text (of the message being started) in place: runs of "-".
void message_maybe_distort_text(char *text);

// Stops and frees everything (level close, skipped training).
void message_kill_all();
// 1 while a playing slot is in use.
int message_anything_playing();
// 1 while a talking head plays.
int message_head_anim_playing();
// 1 when this machine must not play a message received from the network.
int message_filter_multi(int msgnum);

#endif
