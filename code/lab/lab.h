/*
 * The lab: ship and weapon viewer.
 */
#ifndef LAB_LAB_H
#define LAB_LAB_H

#include "globalincs/pstypes.h"

// Opens the lab (enter function of its state).
void lab_init();
// One frame of the lab; frametime in seconds.
void lab_do_frame(float frametime);
// Closes the lab (leave function of its state).
void lab_close();

#endif
