/*
 * Program-wide settings filled from the command-line options before game
 * initialisation. Subsystems read these and never parse the command line.
 * Each setting is named Cmdline_ followed by its option without the dash.
 */
#ifndef CMDLINE_CMDLINE_H
#define CMDLINE_CMDLINE_H

#include "globalincs/pstypes.h"

extern int Cmdline_standalone;  // "-standalone": no window, renders nothing
extern int Cmdline_window;      // "-window": windowed instead of full screen
extern int Cmdline_nohtl;       // "-nohtl": no hardware transform and lighting
extern int Cmdline_env;         // "-env": environment maps
extern int Cmdline_spec;        // "-spec": specular lighting
extern float Cmdline_spec_exp;     // "-spec_exp": specular exponent, 0 when not given
extern float Cmdline_spec_static;  // "-spec_static": specular factor of directional lights
extern float Cmdline_spec_point;   // "-spec_point": specular factor of point lights
extern float Cmdline_spec_tube;    // "-spec_tube": specular factor of tube lights
extern float Cmdline_clipdist;     // "-clipdist": near clip distance, 0 when not given

#endif
