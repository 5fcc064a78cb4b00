// Module state behind radarsetup.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef RADAR_RADARSETUP_INTERNAL_H
#define RADAR_RADARSETUP_INTERNAL_H

#include "radar/radarsetup.h"

// The two styles' settings records (the same values; filled by the first
// radar_setup call) and the installed style's one (null before radar_setup).
extern radar_settings Radar_settings_orb;

#endif
