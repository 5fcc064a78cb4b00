// Module state behind staticrand.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MATH_STATICRAND_INTERNAL_H
#define MATH_STATICRAND_INTERNAL_H

#include "math/staticrand.h"

// The table words.
extern int32_t seeded_rand_table[SEEDED_RAND_TABLE_SIZE];

#endif
