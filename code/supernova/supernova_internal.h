// Module state behind supernova.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef SUPERNOVA_SUPERNOVA_INTERNAL_H
#define SUPERNOVA_SUPERNOVA_INTERNAL_H

#include "supernova/supernova.h"

extern bool Supernova_active;
extern float Supernova_time_total;  // seconds; -1 when none
extern float Supernova_time_left;   // seconds; -1 when none, negative after zero
extern int Supernova_stage;         // SUPERNOVA_STAGE_

// The supernova's own state beside the countdown; reset at level start.
extern bool Supernova_popup_shown;
extern matrix Supernova_camera_orient;

// Console settings: milliseconds between fire bursts, camera shake factor,
// distance of the camera's look target on the sun side, sideways offset of
// the camera.
extern int Supernova_particle_ms;
extern float Supernova_shake_factor;
extern float Supernova_look_distance;
extern float Supernova_camera_distance;

#endif
