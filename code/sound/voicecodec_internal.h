// Module state behind voicecodec.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef SOUND_VOICECODEC_INTERNAL_H
#define SOUND_VOICECODEC_INTERNAL_H

#include "sound/voicecodec.h"

// Encoder only: the 3-bit level index of each sample value, per row.
extern ubyte Voice_index_table[8][256];

// The decoder's current row of table codes; 1 at program start.
extern int Voice_row;

#endif
