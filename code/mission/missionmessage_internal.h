// Module state behind missionmessage.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSION_MISSIONMESSAGE_INTERNAL_H
#define MISSION_MISSIONMESSAGE_INTERNAL_H

#include "mission/missionmessage.h"

extern int Num_builtin_messages;
extern message_extra Message_avis[MAX_MISSION_MESSAGES];
extern int Num_message_avis;
extern int Num_builtin_avis;
extern int Num_builtin_waves;

// Grown one entry per persona read; null before the table is read.
extern persona *Personas;

// The last "command" persona of the table, -1 when none.
extern int Default_command_persona;
extern message_queue_entry Message_queue[MAX_MESSAGE_Q];
extern int Num_messages_queued;
extern playing_message Playing_messages[MAX_PLAYING_MESSAGES];
extern int Num_messages_playing;

// Milliseconds of the voice of the message being started (0: none).
extern int Message_wave_duration;

// Voice and text distortion state.
extern const float Distort_patterns[MAX_DISTORT_PATTERNS][MAX_DISTORT_LEVELS];
extern int Distort_row;
extern int Distort_index;
extern int Distort_muted;

// The debug keys' cursor into Messages; messages_init puts it on the last
// built-in message.
extern int Message_debug_index;

#endif
