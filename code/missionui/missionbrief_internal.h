// Module state behind missionbrief.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSIONUI_MISSIONBRIEF_INTERNAL_H
#define MISSIONUI_MISSIONBRIEF_INTERNAL_H

#include "missionui/missionbrief.h"

// The icon whose close-up window is open, null when none.
extern brief_icon *Brief_closeup_icon;

// Screen state: set up; stages shown (the briefing's plus the objectives
// stage, outside training); the stage shown or asked for and the stage last
// started; the transition's target (-1 none), halves and clock (seconds).
extern int Brief_inited;
extern int Num_brief_stages;
extern int Current_brief_stage;
extern int Last_brief_stage;
extern int Brief_new_stage;
extern int Brief_start_transition;
extern int Brief_end_transition;

// The close-up's model (-1 none), its radius, label, heading (radians) and
// seconds per turn.
extern int Brief_closeup_model;
extern char Brief_closeup_label[64];
extern float Brief_closeup_heading;
extern float Brief_closeup_turn_period;

// The close-up's eye (the model sits at the origin) and zoom.
extern vec3d Brief_closeup_eye;

#endif
