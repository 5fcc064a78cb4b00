// Module state behind missiontraining.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSION_MISSIONTRAINING_INTERNAL_H
#define MISSION_MISSIONTRAINING_INTERNAL_H

#include "mission/missiontraining.h"

extern int Training_obj_lines[MAX_TRAINING_OBJ_LINES];
extern int Training_obj_num_lines;

// One queued instructor message.
extern training_message_queue_entry Training_message_queue[MAX_TRAINING_MESSAGE_QUEUE];
extern int Training_message_queue_count;

// The current message: expanded text, its lines at 250 pixels, markup.
extern char Training_buf[TRAINING_MESSAGE_LENGTH];
extern int Training_message_lines;
extern training_markup Training_markup[TRAINING_MAX_MARKUP];

// Timestamp at which the text disappears; 0 while the voice plays.
extern int Training_message_end;

// The message-wave index of the voice playing (-1 none), its sound or
// stream handle and whether it is a stream.
extern int Training_voice;
extern int Training_voice_handle;
extern int Training_voice_is_stream;

// 1 when the text box was drawn this frame.
extern int Training_message_visible;

// The bitmap generation (bm_generation) in which mission_training_init
// tried to load the directive animations; they are loaded again while it
// differs from the current one (0: not yet).
extern int Directive_anims_loaded;

#endif
