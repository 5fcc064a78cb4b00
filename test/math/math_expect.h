// Comparison helpers shared by the math library tests.
#ifndef TEST_MATH_MATH_EXPECT_H
#define TEST_MATH_MATH_EXPECT_H

#include "math/vecmat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mathtest {

// Supplies comparisons that return an AssertionResult instead of a bool, so a failed EXPECT_TRUE
// prints the values involved. Tolerances apply to each component and include the limit, so 0
// demands equality, and a NaN fails. Matrices are compared row by row through the vector check, or
// tested for being a rotation without any expected matrix. Small builders make the input vectors.
inline ::testing::AssertionResult vec_near(const vec3d &actual, const vec3d &expected, float tol)
{
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << "), expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ") within " << tol;
}

inline ::testing::AssertionResult matrix_near(const matrix &actual, const matrix &expected, float tol)
{
    // All three rows are compared before deciding, so one failure message covers each row that is
    // off.
    auto r = vec_near(actual.rvec, expected.rvec, tol);
    auto u = vec_near(actual.uvec, expected.uvec, tol);
    auto f = vec_near(actual.fvec, expected.fvec, tol);
    if (r && u && f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "right: " << r.message() << " / up: " << u.message()
                                         << " / forward: " << f.message();
}

// Rows of unit length, mutually perpendicular and right = up x forward.
inline ::testing::AssertionResult is_rotation(const matrix &m, float tol)
{
    vec3d c;
    vec3d_cross(&c, &m.uvec, &m.fvec);
    // Three length errors, three dot products, then the handedness check. A mirrored frame passes
    // the first six, but its right row is the reverse of up x forward, a distance of 2.
    const float checks[] = {vec3d_mag(&m.rvec) - 1.0f,
                            vec3d_mag(&m.uvec) - 1.0f,
                            vec3d_mag(&m.fvec) - 1.0f,
                            vec3d_dot(&m.rvec, &m.uvec),
                            vec3d_dot(&m.uvec, &m.fvec),
                            vec3d_dot(&m.fvec, &m.rvec),
                            vec3d_dist(&c, &m.rvec)};
    for (float e : checks) {
        // Written as a negated <= so that a NaN is rejected; a plain > would let it through.
        if (!(std::fabs(e) <= tol)) {
            return ::testing::AssertionFailure()
                   << "not a rotation: rows (" << m.rvec.x << ", " << m.rvec.y << ", " << m.rvec.z << ") ("
                   << m.uvec.x << ", " << m.uvec.y << ", " << m.uvec.z << ") (" << m.fvec.x << ", " << m.fvec.y
                   << ", " << m.fvec.z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

inline vec3d v3(float x, float y, float z)
{
    vec3d v = {x, y, z};
    return v;
}

inline vec3d unit(vec3d v)
{
    // The vector must not be zero, or the divisions by m give NaN. For example, (3, 4, 0) has m =
    // 5 and becomes (0.6, 0.8, 0).
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return v3(v.x / m, v.y / m, v.z / m);
}

}  // namespace mathtest

#endif
