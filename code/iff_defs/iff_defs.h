/*
 * IFF (team) definitions from "iff_defs.tbl" or its built-in default.
 */
#ifndef IFF_DEFS_IFF_DEFS_H
#define IFF_DEFS_IFF_DEFS_H

#include "globalincs/pstypes.h"

// Reads "iff_defs.tbl" (or its built-in default) at start-up.
void iff_init();

#endif
