// Module state behind debris.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef DEBRIS_DEBRIS_INTERNAL_H
#define DEBRIS_DEBRIS_INTERNAL_H

#include "debris/debris.h"

// The pieces in use, and how many of them are hull pieces.
extern int Num_debris;
extern int Num_hull_debris;
// Generic debris models ("debris01.tof", "debris02.tof"), -1 until loaded,
// and the submodel count of the first (0 until loaded).
extern int Debris_model;
extern int Debris_vaporize_model;
extern int Debris_num_submodels;

#endif
