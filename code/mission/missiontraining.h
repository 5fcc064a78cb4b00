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

#endif
