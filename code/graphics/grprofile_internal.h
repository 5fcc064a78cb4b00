// Module state behind grprofile.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef GRAPHICS_GRPROFILE_INTERNAL_H
#define GRAPHICS_GRPROFILE_INTERNAL_H

#include "graphics/grprofile.h"

// State for inspection: open depth, current section, accumulated time.
int opengl_profile_depth();
int opengl_profile_current_section();
int64_t opengl_profile_section_time(int section);

#endif
