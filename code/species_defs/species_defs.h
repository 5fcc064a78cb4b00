/*
 * Species definitions from "species_defs.tbl" or its built-in default.
 */
#ifndef SPECIES_DEFS_SPECIES_DEFS_H
#define SPECIES_DEFS_SPECIES_DEFS_H

#include "globalincs/pstypes.h"

// Once per run: reads "species_defs.tbl" (or its built-in default), then
// every "*-sdf.tbm".
void species_init();

#endif
