// Module state behind radarorb.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef RADAR_RADARORB_INTERNAL_H
#define RADAR_RADARORB_INTERNAL_H

#include "radar/radarorb.h"

// Rings A (x-y plane), B (x-z) and C (y-z); point 24 closes each circle.
// Built by the orb's initialisation.
extern vec3d Orb_rings[3][ORB_RING_POINTS];

#endif
