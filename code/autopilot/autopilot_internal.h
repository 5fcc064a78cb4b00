// Module state behind autopilot.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef AUTOPILOT_AUTOPILOT_INTERNAL_H
#define AUTOPILOT_AUTOPILOT_INTERNAL_H

#include "autopilot/autopilot.h"

// Set when the autopilot starts: 0.9 x the slowest carried ship's forward
// top speed / 50 (18000 with no carried ship). Scales the compression steps.
extern float Autopilot_compression_scale;
// Metres from the player to the nav point when the autopilot started.
extern unsigned int Autopilot_start_distance;

#endif
