// Module state behind missiongoals.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSION_MISSIONGOALS_INTERNAL_H
#define MISSION_MISSIONGOALS_INTERNAL_H

#include "mission/missiongoals.h"

extern goal_display_state Goal_display;

// When the directive-satisfied sound is due, 0 none.
extern int Directive_sound_timestamp;

// When a wave pause shows as satisfied, 0 none.
extern int Directive_wave_timestamp;

#endif
