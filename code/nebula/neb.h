/*
 * The full nebula and its lightning storms.
 */
#ifndef NEBULA_NEB_H
#define NEBULA_NEB_H

#include "globalincs/pstypes.h"

// Program start: reads "nebula.tbl".
void neb2_init();

// Program start: reads "lightning.tbl".
void lightning_init();

#endif
