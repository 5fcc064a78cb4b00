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

// The screen's first shown line.
// For tests and tools: a read-out of module state.
int goal_screen_scroll_offset();

#endif
