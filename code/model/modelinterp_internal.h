// State of the model drawing's point tables shared by their source and
// its tests only: no other module includes this header.
#ifndef MODEL_MODELINTERP_INTERNAL_H
#define MODEL_MODELINTERP_INTERNAL_H

#include "model/modelinterp.h"

// Capacities of the tables (entries allocated).
extern int Interp_verts_allocated;
extern int Interp_norms_allocated;
extern int Interp_list_allocated;

#endif
