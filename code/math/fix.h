/*
 * 16.16 fixed-point arithmetic: a `fix` (globalincs/pstypes.h) is a signed
 * 32-bit number in which 65536 is 1.0. Products are formed in 64 bits.
 */
#ifndef MATH_FIX_H
#define MATH_FIX_H

#include "globalincs/pstypes.h"

// (a x b) >> 16 from the 64-bit product, truncated to 32 bits.
fix fix_mul(fix a, fix b);
// a x b / d from the 64-bit product, truncating toward zero and then to 32
// bits; 0 when d is 0.
fix fix_mul_div(fix a, fix b, fix d);

#endif
