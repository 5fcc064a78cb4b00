/*
 * Playing ".ani" animations: the instance rings and the pause flag.
 */
#ifndef ANIM_ANIMPLAY_H
#define ANIM_ANIMPLAY_H

#include "globalincs/pstypes.h"

// Once: empties both instance rings, frees every instance record and clears
// the pause flag.
void anim_init();

#endif
