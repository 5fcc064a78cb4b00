/*
 * Training missions: directives and training messages.
 */
#ifndef MISSION_MISSIONTRAINING_H
#define MISSION_MISSIONTRAINING_H

#include "globalincs/pstypes.h"

// 1 while training messages are held by the training pause screen.
extern int Training_message_paused;

// Every simulation frame after the goals: the directive list.
void mission_training_frame();

// At every level start after the mission is loaded: training set-up.
void mission_training_init();

// Level page-in of the directive animations.
void mission_training_page_in();

// Draws the training directives and instructor text (HUD 2-D pass).
void mission_training_render();

// Copies text into out (out_size bytes, always terminated), control-action
// names between "$" becoming their keys and "#wp#" the current waypoint.
void training_message_expand(char *out, int out_size, const char *text);
// Stops the training voice and clears the training messages.
void training_messages_kill();

// Sets the mark that the training mission failed.
void mission_mark_training_failed();

#endif
