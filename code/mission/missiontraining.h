/*
 * Training missions: the directives list (the mission's events that carry
 * objective texts, rebuilt and ordered every frame and drawn in a HUD gauge
 * with their states) and the instructor's messages (a queue of timed
 * messages, shown one at a time in a text box with an optional voice). Both
 * also serve ordinary missions.
 *
 * Invariants callers rely on:
 * - Training_obj_lines holds at most MAX_TRAINING_OBJ_LINES line words; a
 *   word is an event index in its low 16 bits plus TRAINING_LINE_ bits. Only
 *   the last TRAINING_LINES_SHOWN lines are drawn.
 * - Every text written here stays inside its buffer: expansions longer than
 *   the buffer are cut, markup tags beyond TRAINING_MAX_MARKUP are removed
 *   from the text but not recorded.
 * - Main thread only.
 */
#ifndef MISSION_MISSIONTRAINING_H
#define MISSION_MISSIONTRAINING_H

#include "globalincs/pstypes.h"

#define MAX_TRAINING_OBJ_LINES 50
#define TRAINING_LINES_SHOWN 5
// Line word bits; KEEP and OLD live only while the list is being ordered.
#define TRAINING_LINE_KEY 0x40000000
#define TRAINING_LINE_OLD 0x20000000
#define TRAINING_LINE_KEEP 0x10000000
#define TRAINING_LINE_EVENT_MASK 0xffff

// A current directive is listed this long after it became current.
#define TRAINING_DIRECTIVE_DELAY_MS 3000

#define MAX_TRAINING_MESSAGE_QUEUE 40
#define TRAINING_MESSAGE_LENGTH 512
#define TRAINING_MESSAGE_MAX_LINES 10
#define TRAINING_MESSAGE_WIDTH 250
#define TRAINING_MAX_MARKUP 20
// Longest control-action name between two '$'.
#define TRAINING_MAX_TOKEN_LENGTH 39
// Voice files longer than this many bytes are streamed.
#define TRAINING_VOICE_STREAM_BYTES 100000

// 1 while training messages are held by the training pause screen.
extern int Training_message_paused;

// One queued instructor message.
struct training_message_queue_entry {
    int message;         // index into Messages, -1 for "none"
    int start;           // timestamp at which it starts; 0 none
    int length;          // seconds to show it, or -1 (from the voice or the text)
    char *special_text;  // owned: the text with variables replaced, else null
};

// One markup tag of the current message: where it was in Training_buf and
// the state it switches to (1 after "<b>", 0 after "</b>").
struct training_markup {
    char *position;
    int state;
};

// 1 once the training has failed, until the next level start.
extern int Training_failed;

// At every level start after the mission is loaded: empties the list and
// the queue, loads the directive animations once per run, and in a training
// mission clears the player's speed-match, menu, auto-target, auto-match and
// weapon-link flags and the training context.
void mission_training_init();

// Level page-in of the directive animations.
void mission_training_page_in();

// Every simulation frame after the goals: rebuilds and orders the list.
void mission_training_frame();

// Every HUD frame: starts due queued messages, draws the directives and the
// instructor's text box.
void mission_training_render();

// Queues the named message (case ignored; "none" queues an empty one) to
// start at the timestamp start, shown length seconds (-1: from its voice or
// text). Unknown names and a full queue are ignored.
void training_message_queue_add(const char *name, int start, int length);

// Makes message (an index into Messages; below 0 clears the box) current:
// expands special_text (or the message's text), records it in the HUD
// history, strips and records the markup, wraps it and starts its voice.
void training_message_start(int message, int length, const char *special_text);

// Plays the voice of the message wave (an index into Message_waves) and
// returns it, or -1 when it cannot play; a negative wave stops the voice.
int training_message_play_voice(int wave);

// Copies text into out (out_size bytes, always terminated; the rest of a
// longer text is dropped), control-action names between "$" becoming their
// keys and "#wp#" the next training waypoint. In a training mission an
// unbound action offers to bind it or abort, and the expansion stops there.
void training_message_expand(char *out, int out_size, const char *text);

// Stops the training voice and clears the training messages and the list.
void training_messages_kill();

// Marks the training as failed: queued messages stop starting, the box is
// no longer drawn and only the "Training failed" directives are listed.
void training_fail();

#endif
