// Module state behind mveplayer.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CUTSCENE_MVEPLAYER_INTERNAL_H
#define CUTSCENE_MVEPLAYER_INTERNAL_H

#include "cutscene/mveplayer.h"

// 1 while the movie may go on; skip keys and opcode 0 clear it.
extern int mve_playing;

#endif
