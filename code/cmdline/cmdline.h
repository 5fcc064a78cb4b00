/*
 * Program-wide settings from the command line.
 */
#ifndef CMDLINE_CMDLINE_H
#define CMDLINE_CMDLINE_H

#include "globalincs/pstypes.h"

// "-no_fps_capping": frames are not held to the frame-rate cap.
extern int Cmdline_no_fps_capping;
// "-fps": the frame-rate meter is drawn.
extern int Cmdline_fps;


#endif
