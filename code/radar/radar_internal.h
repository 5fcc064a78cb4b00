// Module state behind radar.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef RADAR_RADAR_INTERNAL_H
#define RADAR_RADAR_INTERNAL_H

#include "radar/radar.h"

extern radar_blip Radar_blips[RADAR_MAX_BLIPS];
extern int Radar_blip_count;

// [bright][kind] sentinel heads.
extern radar_blip Radar_blip_lists[2][RADAR_BLIP_KINDS];

// Contacts this near are bright; refreshed from the player's weapon range
// at most once a second.
extern float Radar_bright_range;
extern int Radar_bright_range_timer;

// Static: on/off, next flip, when the failing radar dies, whether the
// sensors were at 0.1 or more last frame, the looping sound's handle.
extern int Radar_static_on;
extern int Radar_static_next;
extern int Radar_static_sound;

// Two flicker channels: on/off and next flip.
extern int Radar_flicker_on[2];

// The radar animation: first frame handle (-1 when not loaded) and count.
extern int Radar_gauge_num_frames;

#endif
