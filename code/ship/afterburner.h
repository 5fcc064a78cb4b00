/*
 * Afterburners: engaging, burning fuel and their sounds.
 */
#ifndef SHIP_AFTERBURNER_H
#define SHIP_AFTERBURNER_H

#include "globalincs/pstypes.h"

// Level start of the afterburner sounds.
void afterburner_reset_level();

#endif
