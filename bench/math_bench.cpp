// Math library hot paths against the same arithmetic written inline, measured
// in the same run: vector add / dot / cross, rotation into a frame, matrix
// multiply, normalise and the segment-sphere test. Each pair works through
// the same arrays, so the ratio of the two figures is what matters.

#include "math/fvi.h"
#include "math/vecmat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Times vector and matrix routines over arrays of N elements, each library call beside
// hand-written loops doing comparable work. All benchmarks draw on the one Data object from
// data(), built on first use from a fixed seed, so they see identical inputs. They only read a, b
// and m; out and f are scratch space that each may overwrite, so no benchmark may rely on what
// another left there. Items processed count single elements, not passes over the array.
const int N = 1024;

struct Data {
    std::vector<vec3d> a, b, out;
    std::vector<matrix> m;
    std::vector<float> f;

    Data() : a(N), b(N), out(N), m(N), f(N)
    {
        // A fixed seed makes the inputs the same in every run, which keeps figures from separate
        // runs comparable.
        unsigned s = 12345;
        auto next = [&s]() {
            // Unsigned arithmetic wraps modulo 2^32, which the generator depends on; a signed type
            // would overflow with undefined behaviour.
            s = s * 1103515245u + 12345u;
            // Takes bits 8 to 23, a value from 0 to 65535, and maps it to -5 up to just under 5: 0
            // gives -5, 32768 gives 0 and 65535 gives about 4.9998.
            return (float)((s >> 8) & 0xFFFF) / 6553.6f - 5.0f;
        };
        for (int i = 0; i < N; i++) {
            // Braced initialisers are evaluated left to right, so x, y and z take successive
            // values in a fixed order, which function arguments would not guarantee.
            a[i] = {next(), next(), next()};
            b[i] = {next(), next(), next()};
            // The scaling limits the first two angles to about -1.5 to 1.5 and the third to about
            // -3 to 3.
            angles ang = {next() * 0.3f, next() * 0.3f, next() * 0.6f};
            matrix_from_angles(&m[i], &ang);
        }
    }
};

Data &data()
{
    static Data d;
    return d;
}

// ---------------------------------------------------------------------------
// Vector add, dot, cross

void BM_vec_add_library(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            vec3d_add(&d.out[i], &d.a[i], &d.b[i]);
        }
        // Makes the compiler treat the stored results as observed, so it cannot drop the writes or
        // merge repeated passes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_vec_add_library);

void BM_vec_add_baseline(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            d.out[i].x = d.a[i].x + d.b[i].x;
            d.out[i].y = d.a[i].y + d.b[i].y;
            d.out[i].z = d.a[i].z + d.b[i].z;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_vec_add_baseline);

void BM_vec_dot_library(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < N; i++) {
            sum += vec3d_dot(&d.a[i], &d.b[i]);
        }
        // The loop writes no array, so the sum itself must be kept alive or the whole calculation
        // could be removed.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_vec_dot_library);

void BM_vec_dot_baseline(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < N; i++) {
            sum += d.a[i].x * d.b[i].x + d.a[i].y * d.b[i].y + d.a[i].z * d.b[i].z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_vec_dot_baseline);

void BM_vec_cross_library(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            vec3d_cross(&d.out[i], &d.a[i], &d.b[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_vec_cross_library);

void BM_vec_cross_baseline(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            const vec3d &a = d.a[i];
            const vec3d &b = d.b[i];
            // The references point into a and b, never into out, so storing x here cannot disturb
            // the operands of the next two lines.
            d.out[i].x = a.y * b.z - a.z * b.y;
            d.out[i].y = a.z * b.x - a.x * b.z;
            d.out[i].z = a.x * b.y - a.y * b.x;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_vec_cross_baseline);

// ---------------------------------------------------------------------------
// Rotation into a frame and matrix multiply

void BM_vec_rotate_library(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            vec3d_rotate(&d.out[i], &d.a[i], &d.m[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_vec_rotate_library);

void BM_vec_rotate_baseline(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            const vec3d &v = d.a[i];
            const matrix &m = d.m[i];
            // Each output component is the dot product of v with one row of m: with rvec = (0, 1,
            // 0) and v = (2, 3, 4), x becomes 3.
            d.out[i].x = v.x * m.rvec.x + v.y * m.rvec.y + v.z * m.rvec.z;
            d.out[i].y = v.x * m.uvec.x + v.y * m.uvec.y + v.z * m.uvec.z;
            d.out[i].z = v.x * m.fvec.x + v.y * m.fvec.y + v.z * m.fvec.z;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_vec_rotate_baseline);

void BM_matrix_multiply_library(benchmark::State &state)
{
    Data &d = data();
    // Allocated outside the timed loop, so only the multiplications are measured.
    std::vector<matrix> out(N);
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            // The modulo pairs the last matrix, 1023, with matrix 0, which keeps the index in
            // range.
            matrix_multiply(&out[i], &d.m[i], &d.m[(i + 1) % N]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_matrix_multiply_library);

void BM_matrix_multiply_baseline(benchmark::State &state)
{
    Data &d = data();
    std::vector<matrix> out(N);
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            // out = b a, row-major, with the rows as plain float triples.
            const float *a = &d.m[i].rvec.x;
            const float *b = &d.m[(i + 1) % N].rvec.x;
            float *o = &out[i].rvec.x;
            for (int r = 0; r < 3; r++) {
                for (int c = 0; c < 3; c++) {
                    // Indexing runs across all nine floats from rvec.x, so the rows must lie next
                    // to each other in memory. For r = 1, c = 2 this is o[5] = b[3] * a[2] + b[4]
                    // * a[5] + b[5] * a[8].
                    o[r * 3 + c] = b[r * 3] * a[c] + b[r * 3 + 1] * a[3 + c] + b[r * 3 + 2] * a[6 + c];
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_matrix_multiply_baseline);

// ---------------------------------------------------------------------------
// Normalise

void BM_normalize_library(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            // The call works in place, so the input is copied first; otherwise later passes would
            // be fed vectors that are already normalised. The copy is part of the measured time.
            d.out[i] = d.a[i];
            d.f[i] = vec3d_normalize(&d.out[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_normalize_library);

void BM_normalize_unchecked_library(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            // The same copy and store as in BM_normalize_library, so the two figures differ only
            // through the routine called.
            d.out[i] = d.a[i];
            d.f[i] = vec3d_normalize_unchecked(&d.out[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_normalize_unchecked_library);

void BM_normalize_baseline(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            const vec3d &v = d.a[i];
            // Needs a non-zero vector, since 0 / 0 would give NaN components. For (0, 3, 4) the
            // length is 5 and the result (0, 0.6, 0.8).
            const float mag = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            d.out[i].x = v.x / mag;
            d.out[i].y = v.y / mag;
            d.out[i].z = v.z / mag;
            d.f[i] = mag;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_normalize_baseline);

void BM_mag_quick_library(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            d.f[i] = vec3d_mag_quick(&d.a[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_mag_quick_library);

void BM_mag_quick_baseline(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            float x = std::fabs(d.a[i].x), y = std::fabs(d.a[i].y), z = std::fabs(d.a[i].z);
            // These swaps order the absolute values so that x >= y >= z, as the weights below
            // require.
            if (x < y) {
                std::swap(x, y);
            }
            if (y < z) {
                std::swap(y, z);
                // The value just moved up from z may be the largest of all, so it is compared with
                // x too: 1, 2, 3 becomes 2, 1, 3, then 2, 3, 1, and only this swap gives 3, 2, 1.
                if (x < y) {
                    std::swap(x, y);
                }
            }
            // An estimate without a square root: (3, 4, 0) gives 4 + 0.375 * 3 = 5.125, where the
            // exact length is 5. A vector along one axis comes out exact.
            d.f[i] = x + 0.375f * y + 0.1875f * z;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_mag_quick_baseline);

// The exact length, for comparison with the quick one.
void BM_mag_exact_baseline(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            const vec3d &v = d.a[i];
            d.f[i] = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_mag_exact_baseline);

// ---------------------------------------------------------------------------
// Segment against sphere: the segment a[i] -> b[i] against a sphere at the
// origin of radius 2 (about a third of the segments hit).

void BM_segment_sphere_library(benchmark::State &state)
{
    Data &d = data();
    const vec3d centre = {0, 0, 0};
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < N; i++) {
            hits += segment_sphere_intersect(&d.out[i], &d.a[i], &d.b[i], &centre, 2.0f);
        }
        // Both barriers are needed: this one keeps the count, the next one the points written to
        // d.out.
        benchmark::DoNotOptimize(hits);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_segment_sphere_library);

void BM_segment_sphere_baseline(benchmark::State &state)
{
    // The textbook test: smallest root of |a + (b - a) t - c|^2 = r^2 in [0, 1].
    Data &d = data();
    const float r2 = 4.0f;
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < N; i++) {
            const vec3d &s = d.a[i];
            // The direction is left unnormalised, so t = 0 is the start of the segment and t = 1
            // its end.
            const vec3d dir = {d.b[i].x - s.x, d.b[i].y - s.y, d.b[i].z - s.z};
            const float qa = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
            const float qb = 2 * (dir.x * s.x + dir.y * s.y + dir.z * s.z);
            // Negative when the segment starts inside the sphere; the t < 0 case below relies on
            // this sign.
            const float qc = s.x * s.x + s.y * s.y + s.z * s.z - r2;
            const float disc = qb * qb - 4 * qa * qc;
            // A line that only touches the sphere (disc = 0) counts as a miss. The qa test rejects
            // a segment of zero length before the division by 2 * qa.
            if (disc <= 0 || qa <= 0) {
                continue;
            }
            // The smaller root is the entry point. From (-4, 0, 0) to (4, 0, 0): qa = 64, qb =
            // -64, qc = 12, disc = 1024, so t = (64 - 32) / 128 = 0.25 and the hit is at x = -2.
            float t = (-qb - std::sqrt(disc)) / (2 * qa);
            if (t > 1) {
                continue;
            }
            // The entry lies behind the start. A start inside the sphere is a hit at the start
            // point itself; from outside, the sphere is behind the segment and it is a miss.
            if (t < 0) {
                if (qc >= 0) {
                    continue;
                }
                t = 0;
            }
            d.out[i].x = s.x + dir.x * t;
            d.out[i].y = s.y + dir.y * t;
            d.out[i].z = s.z + dir.z * t;
            // Reached only on a hit; a miss leaves d.out[i] with whatever it held before.
            hits++;
        }
        benchmark::DoNotOptimize(hits);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_segment_sphere_baseline);

}  // namespace
