/*
 * Seeded random values: an integer seed maps to the same pseudo-random value
 * on every machine once the 32-word table behind it has been filled from a
 * shared seed of the C generator (multiplayer mission start does that). The
 * table fills itself from rand_counted on first use when nothing filled it.
 *
 * Only bits 0 to 12 of a seed select table words. Also the self-contained
 * shift-register generator rand_lfsr.
 */
#ifndef MATH_STATICRAND_H
#define MATH_STATICRAND_H

#include "math/vecmat.h"

#define SEEDED_RAND_TABLE_SIZE 32

// Whether the table has been filled.
extern int seeded_rand_table_filled;

// Fills the table anew: word i = first x 32768 + second of two rand_counted
// draws, wrapping in 32 bits.
void seeded_rand_table_init();
// T[s & 31] ^ T[(s >> 4) & 31] ^ T[(s >> 8) & 31].
int seeded_rand_int(int seed);
// (seeded_rand_int(seed) & 65535) / 65536: in [0, 1).
float seeded_rand_float(int seed);
// seeded_rand_float(seed) x (b - a) + a.
float seeded_rand_range(int seed, float a, float b);
// out = unit vector from the fractions of seed, seed + 1 and seed + 2 less 0.5
// (no null test: all three exactly 0.5 gives a non-finite vector).
void seeded_rand_vec(int seed, vec3d *out);
// dst = v turned as vec3d_rand_in_cone does, by the angles
// f x 2 max_deg - max_deg for the fractions f of seed, seed + 1, seed + 2.
void seeded_rand_cone(int seed, vec3d *dst, const vec3d *v, float max_deg, const matrix *orient);

// Next value of the shift-register generator (period 32767, first value 24576).
int rand_lfsr();

#endif
