// Seeded random values and the shift-register generator.

#include "math/staticrand.h"
#include "math/staticrand_internal.h"

#include "globalincs/systemvars.h"
#include "math/floating.h"

int32_t seeded_rand_table[SEEDED_RAND_TABLE_SIZE];
int seeded_rand_table_filled = 0;

namespace {

// The shift-register generator starts from this seed on its first call.
const int32_t LFSR_SEED = 1;
const int32_t LFSR_TAPS = 0x6000;

int Lfsr_started = 0;
int32_t Lfsr_state = 0;

// seed + k with 32-bit wrap-around.
int seed_plus(int seed, int k)
{
    // The sum is made unsigned because signed overflow is undefined; 0x7FFFFFFF + 1 becomes the
    // most negative int.
    return (int)(uint32_t)((uint32_t)seed + (uint32_t)k);
}

}  // namespace

void seeded_rand_table_init()
{
    for (int i = 0; i < SEEDED_RAND_TABLE_SIZE; i++) {
        // The two draws are separate statements because their order decides the word, and equal
        // tables need equal draws. A fill takes 64 draws from the counted source.
        const uint32_t first = (uint32_t)rand_counted();
        const uint32_t second = (uint32_t)rand_counted();
        seeded_rand_table[i] = (int32_t)(first * 32768u + second);
    }
    seeded_rand_table_filled = 1;
}

int seeded_rand_int(int seed)
{
    if (!seeded_rand_table_filled) {
        seeded_rand_table_init();
    }
    const uint32_t s = (uint32_t)seed;
    // The three 5-bit indices overlap by one bit: seed 0x123 selects words 3, 18 and 1. The
    // unsigned copy gives negative seeds valid indices.
    return seeded_rand_table[s & 31] ^ seeded_rand_table[(s >> 4) & 31] ^ seeded_rand_table[(s >> 8) & 31];
}

float seeded_rand_float(int seed)
{
    // The mask removes the sign, so the largest result is 65535 / 65536.
    return (float)(seeded_rand_int(seed) & 65535) / 65536.0f;
}

float seeded_rand_range(int seed, float a, float b)
{
    return seeded_rand_float(seed) * (b - a) + a;
}

void seeded_rand_vec(int seed, vec3d *out)
{
    out->x = seeded_rand_float(seed) - 0.5f;
    // Neighbouring seeds share fractions: y here uses the same fraction as x for seed + 1. Vectors
    // that should share none need seeds at least 3 apart.
    out->y = seeded_rand_float(seed_plus(seed, 1)) - 0.5f;
    out->z = seeded_rand_float(seed_plus(seed, 2)) - 0.5f;
    vec3d_normalize_unchecked(out);
}

void seeded_rand_cone(int seed, vec3d *dst, const vec3d *v, float max_deg, const matrix *orient)
{
    // With max_deg 10, a fraction of 0.25 gives -5 degrees.
    const float a0 = seeded_rand_float(seed) * 2.0f * max_deg - max_deg;
    const float a1 = seeded_rand_float(seed_plus(seed, 1)) * 2.0f * max_deg - max_deg;
    const float a2 = seeded_rand_float(seed_plus(seed, 2)) * 2.0f * max_deg - max_deg;
    vec3d_turn_in_cone(dst, v, orient, a0, a1, a2);
}

int rand_lfsr()
{
    if (!Lfsr_started) {
        Lfsr_state = LFSR_SEED;
        Lfsr_started = 1;
    }
    const int32_t out_bit = Lfsr_state & 1;
    // Arithmetic shift, written so that it does not depend on the compiler.
    Lfsr_state = (Lfsr_state < 0) ? ~(~Lfsr_state >> 1) : (Lfsr_state >> 1);
    // The bit shifted out decides whether the taps are mixed in: state 1 becomes 24576, and the
    // next call halves that to 12288.
    if (out_bit) {
        Lfsr_state ^= LFSR_TAPS;
    }
    return Lfsr_state;
}
