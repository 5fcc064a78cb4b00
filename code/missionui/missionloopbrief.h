/*
 * The loop briefing: after a campaign mission that offers an optional side
 * mission, an animation, a text and a voice describe it and the player
 * accepts or declines. Either answer goes on to the resulting next
 * mission; closing the screen closes the campaign's current mission.
 */
#ifndef MISSIONUI_MISSIONLOOPBRIEF_H
#define MISSIONUI_MISSIONLOOPBRIEF_H

#include "globalincs/pstypes.h"

#define LOOP_BRIEF_DECLINE 0
#define LOOP_BRIEF_ACCEPT 1

// Opens the loop briefing (enter function of its state).
void loop_brief_init();
// One frame of the loop briefing; frametime in seconds.
void loop_brief_do_frame(float frametime);
// Closes the loop briefing (leave function of its state).
void loop_brief_close();
// Applies the answer (LOOP_BRIEF_ACCEPT makes the loop mission the next
// one and remembers where to return) and goes on to the next mission.
void loop_brief_choose(int choice);

// Screen state: the background (-1 none), the animation and its playing
// copy (null none), the voice stream (-1 none).
struct anim;
struct anim_instance;

#endif
