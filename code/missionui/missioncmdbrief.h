/*
 * The command briefing screen: up to ten stages shown before the briefing,
 * each with a full animation, a text revealed line by line and an optional
 * voice. Continue leads to the briefing, Escape to the main menu.
 *
 * Invariants callers rely on:
 * - The stage data are always the command briefing of the team given to
 *   cmd_brief_init (team 0 from the state machine).
 * - Stages naming the same animation file share one loaded animation; only
 *   the stage that loaded it frees it.
 * - Nothing is set up for a command briefing without stages: the first
 *   frame moves on to the briefing.
 */
#ifndef MISSIONUI_MISSIONCMDBRIEF_H
#define MISSIONUI_MISSIONCMDBRIEF_H

#include "globalincs/pstypes.h"

struct anim_instance;

#define CMD_BRIEF_BUTTON_FIRST_STAGE 0
#define CMD_BRIEF_BUTTON_PREV_STAGE 1
#define CMD_BRIEF_BUTTON_PAUSE 2
#define CMD_BRIEF_BUTTON_NEXT_STAGE 3
#define CMD_BRIEF_BUTTON_LAST_STAGE 4
#define CMD_BRIEF_BUTTON_HELP 5
#define CMD_BRIEF_BUTTON_OPTIONS 6
#define CMD_BRIEF_BUTTON_ACCEPT 7
#define CMD_BRIEF_BUTTON_SCROLL_UP 8
#define CMD_BRIEF_BUTTON_SCROLL_DOWN 9
#define NUM_CMD_BRIEF_BUTTONS 10

// Opens the command briefing of team (enter function of its state).
void cmd_brief_init(int team);
// One frame of the command briefing; frametime in seconds.
void cmd_brief_do_frame(float frametime);
// Closes the command briefing (leave function of its state); nothing when
// it is not set up.
void cmd_brief_close();
// Restarts the current stage (back from the options menu).
void cmd_brief_enter_stage();
// Stops the current stage's animation and voice.
void cmd_brief_stop_stage();
// Pauses the animation, the voice and the screen music (once until
// unpaused).
void cmd_brief_pause();
// Resumes them (once after a pause).
void cmd_brief_unpause();

#endif
