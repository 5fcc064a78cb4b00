/*
 * Mission messages, personas and their voices.
 */
#ifndef MISSION_MISSIONMESSAGE_H
#define MISSION_MISSIONMESSAGE_H

#include "globalincs/pstypes.h"

struct ship;

// Frees the personas (shutdown).
void message_personas_free();

// Stops and frees every playing and queued message.
void message_kill_all();

// Loads the voice of every mission message (level page-in).
void message_pagein_voices();

// Once per game-play frame: starts the next message and ends finished ones.
void message_queue_process();

// Before every mission: the message tables back to their built-in part
// (the first call reads "messages.tbl").
void messages_init();

// One "$Name:" entry of a mission's "#Messages" section.
void message_parse();

// Sends the message of that name from the sender given by the source type
// (1 ship, 2 wingman, 3 command, 4 special) and its data.
void message_send_unique(const char *name, const void *sender_data, int source, int priority, int group = 0, int delay_ms = 0);

// Queues a built-in message in the sender's persona voice.
void message_send_builtin(int builtin_type, ship *sender, int priority, int timing, int group, int delay_ms, int multi_target, int multi_team_filter);

// Per frame: distorts the playing message voice while the player's ship is
// disrupted.
void message_maybe_distort();

// Built-in messages the ship code sends by index.
#define MESSAGE_PRIORITY_LOW 1
#define MESSAGE_PRIORITY_NORMAL 2
#define MESSAGE_PRIORITY_HIGH 3

#define MESSAGE_STRAY_WARNING 37
#define MESSAGE_STRAY_WARNING_FINAL 38

// 1 while a message with a talking-head animation plays.
int message_head_anim_playing();

#endif
