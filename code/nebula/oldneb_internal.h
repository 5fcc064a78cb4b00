// The old nebula's loaded mesh, shared by its source and its tests only:
// no other module includes this header.
#ifndef NEBULA_OLDNEB_INTERNAL_H
#define NEBULA_OLDNEB_INTERNAL_H

#include "nebula/oldneb.h"

extern old_nebula_state Old_nebula;

#endif
