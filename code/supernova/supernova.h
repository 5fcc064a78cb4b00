/*
 * The supernova countdown of a mission.
 */
#ifndef SUPERNOVA_SUPERNOVA_H
#define SUPERNOVA_SUPERNOVA_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// 0 none, 1 counting down, 2 under 5 s, 3 under 3 s, 4 time up, 5 popup shown.
int supernova_get_state();

// Level start: no supernova.
void supernova_level_init();

// Every simulation frame: the countdown.
void supernova_process();

// True when the supernova camera takes the view (5 s or less left).
bool supernova_camera_cut();
// The supernova camera's eye while supernova_camera_cut is true.
void supernova_get_eye(vec3d *eye_pos, matrix *eye_orient);

#endif
