// Module state behind animplay.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef ANIM_ANIMPLAY_INTERNAL_H
#define ANIM_ANIMPLAY_INTERNAL_H

#include "anim/animplay.h"

// Set by anim_ignore_next_frametime: the next render call uses frame time 0.
extern int anim_skip_frametime;

// The list of loaded animations, newest first.
extern anim *first_anim;

#endif
