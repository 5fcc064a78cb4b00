// Module state behind missionloopbrief.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSIONUI_MISSIONLOOPBRIEF_INTERNAL_H
#define MISSIONUI_MISSIONLOOPBRIEF_INTERNAL_H

#include "missionui/missionloopbrief.h"

// Screen state: the background (-1 none), the animation and its playing
// copy (null none), the voice stream (-1 none).
extern anim *Loop_brief_anim;
extern anim_instance *Loop_brief_anim_instance;
extern int Loop_brief_voice;

#endif
