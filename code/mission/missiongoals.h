/*
 * Mission goals and events, and the objectives screen.
 */
#ifndef MISSION_MISSIONGOALS_H
#define MISSION_MISSIONGOALS_H

#include "globalincs/pstypes.h"

// At mission end: every incomplete goal fails and every pending event closes.
void mission_goals_fail_unresolved();
// Opens the objectives screen.
void goal_screen_init();
// One frame of the objectives screen; the frame time is not needed.
void goal_screen_do_frame(float frametime);
// Closes the objectives screen.
void goal_screen_close();

// Set to 1 before an event's formula is evaluated; the evaluator clears it
// when the formula cannot be evaluated yet.
extern int Directive_current;

// Once per game-play frame: evaluates the mission's events and goals.
void mission_goals_frame();

// Frees the event and goal texts at level close.
void mission_goals_level_close();

// Level start of goals and events.
void mission_goals_level_init();

// Goals and events read from the mission file.
extern int Num_goals;
extern int Num_mission_events;
// One "#Events" entry (the caller counts it) and one "#Goals" entry (counted
// here).
void mission_parse_events();
void mission_parse_goals();

// 1 when no valid primary or secondary goal is failed or incomplete (also 1
// with no goals).
int mission_goals_all_complete();

#endif
