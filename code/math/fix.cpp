// 16.16 fixed-point arithmetic.

#include "math/fix.h"

#include "osapi/osutil.h"

fix fix_mul(fix a, fix b)
{
    const int64_t product = (int64_t)a * (int64_t)b;
    // Arithmetic shift of the signed product, then wrap to 32 bits.
    const int64_t shifted = (product < 0) ? ~(~product >> 16) : (product >> 16);
    return (fix)(uint32_t)(uint64_t)shifted;
}

fix fix_mul_div(fix a, fix b, fix d)
{
    return (fix)(uint32_t)(uint64_t)mul_div(a, b, d);
}
