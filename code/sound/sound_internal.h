// Module state behind sound.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef SOUND_SOUND_INTERNAL_H
#define SOUND_SOUND_INTERNAL_H

#include "sound/sound.h"

// Loaded sounds; a slot's index is stable while it is loaded.
extern std::vector<sound> Loaded_sounds;
extern int Sound_debug;            // flipped by "show_sounds"

#endif
