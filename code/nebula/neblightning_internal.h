// State of the lightning storms shared by their source and its tests only:
// no other module includes this header.
#ifndef NEBULA_NEBLIGHTNING_INTERNAL_H
#define NEBULA_NEBLIGHTNING_INTERNAL_H

#include "nebula/neblightning.h"

extern bolt_type Bolt_types[LIGHTNING_MAX_BOLT_TYPES + 1];
extern int Num_bolt_types;
// The mission's storm (null none) and the timestamp of its next batch.
extern storm_type *Storm;
extern int Storm_next_strike;
extern bolt Bolts[LIGHTNING_MAX_BOLTS];
extern int Num_bolt_nodes_used;
// "lightning_intensity": stored, read by nothing else.
extern float Lightning_intensity;

#endif
