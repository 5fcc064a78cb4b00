// Module state behind mvedecode.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CUTSCENE_MVEDECODE_INTERNAL_H
#define CUTSCENE_MVEDECODE_INTERNAL_H

#include "cutscene/mvedecode.h"

// The DPCM step of each delta byte.
extern const short mve_dpcm_deltas[256];

#endif
