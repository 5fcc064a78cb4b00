/*
 * Training missions: directives and training messages.
 */
#ifndef MISSION_MISSIONTRAINING_H
#define MISSION_MISSIONTRAINING_H

#include "globalincs/pstypes.h"

// 1 while training messages are held by the training pause screen.
extern int Training_message_paused;


#endif
