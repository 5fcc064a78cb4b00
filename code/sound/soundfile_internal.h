// Module state behind soundfile.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef SOUND_SOUNDFILE_INTERNAL_H
#define SOUND_SOUNDFILE_INTERNAL_H

#include "sound/soundfile.h"

extern ov_callbacks Sound_file_callbacks;

#endif
