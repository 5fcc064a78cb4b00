// Module state behind missioncmdbrief.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSIONUI_MISSIONCMDBRIEF_INTERNAL_H
#define MISSIONUI_MISSIONCMDBRIEF_INTERNAL_H

#include "missionui/missioncmdbrief.h"

// Screen state: set up; the stage shown; the layout (1: "CommandBriefb"
// with the text scroll buttons, 0: "CommandBrief" without); the playing
// animation and the stage it belongs to (-1 none); the voice playing (-1
// none); paused; the text's 2-second moment reached; when that happened and
// when the stage was done (timer_milliseconds, 0 none); the first text line.
extern int Cmd_brief_inited;
extern int Cmd_brief_stage;
extern int Cmd_brief_wide_layout;
extern int Cmd_brief_background;
extern anim_instance *Cmd_brief_anim_instance;
extern int Cmd_brief_anim_stage;
extern int Cmd_brief_voice;
extern int Cmd_brief_top_line;

#endif
