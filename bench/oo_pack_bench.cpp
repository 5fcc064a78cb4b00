// A full object update (position, velocity, orientation, rotational
// velocity) packed and unpacked for a set of objects, beside a memcpy of the
// same floats in and out of a packet buffer.

#include "math/vecmat.h"
#include "network/multiutil.h"
#include "physics/physics.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Two benchmarks take the same pseudo-random motions, one object at a time, through a small stack
// buffer into a separate output set. One uses the oo_pack routines in both directions, the other
// plain copies, and both count objects as items, so their rates compare directly.
const int N = 512;

struct Motion {
    vec3d pos;
    matrix orient;
    physics_info phys;
};

std::vector<Motion> &motions()
{
    static std::vector<Motion> m = [] {
        std::vector<Motion> out(N);
        unsigned s = 18140;
        // Steps a linear congruential generator, whose unsigned arithmetic wraps, and maps 16 of
        // its bits to [-1, 1): 0 gives -1.0, 0x8000 gives 0.0 and 0xFFFF about 0.99997. The fixed
        // seed repeats the same set on every run.
        auto next = [&s]() {
            s = s * 1103515245u + 12345u;
            return (float)((s >> 8) & 0xFFFF) / 65536.0f * 2.0f - 1.0f;
        };
        for (Motion &o : out) {
            o = Motion();
            o.pos = {next() * 5000.0f, next() * 5000.0f, next() * 5000.0f};
            angles a = {next(), next() * 3.0f, next() * 3.0f};
            matrix_from_angles(&o.orient, &a);
            o.phys.vel = {next() * 300.0f, next() * 300.0f, next() * 300.0f};
            o.phys.rotvel = {next() * 3.0f, next() * 3.0f, next() * 3.0f};
        }
        return out;
    }();
    return m;
}

void BM_object_update_pack_unpack(benchmark::State &state)
{
    std::vector<Motion> &in = motions();
    std::vector<Motion> out(N);
    ubyte buf[64];
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            int n = oo_pack_position(1, buf, &in[i].pos);
            n += oo_pack_velocity(1, buf + n, &in[i].orient, &in[i].phys);
            n += oo_pack_orientation(1, buf + n, &in[i].orient);
            oo_pack_rot_velocity(1, buf + n, &in[i].phys);
            n = oo_pack_position(0, buf, &out[i].pos);
            // Steps over the velocity's 4 bytes: after a 9-byte position the orientation starts at
            // 13. The velocity is then read back from offset 9, once out[i].orient is filled.
            // These literals must follow any change in the packed sizes.
            n += 4;  // the velocity needs the orientation, read next
            const int o = oo_pack_orientation(0, buf + n, &out[i].orient);
            oo_pack_velocity(0, buf + 9, &out[i].orient, &out[i].phys);
            oo_pack_rot_velocity(0, buf + n + o, &out[i].phys);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_object_update_pack_unpack);

void BM_object_update_memcpy_baseline(benchmark::State &state)
{
    std::vector<Motion> &in = motions();
    std::vector<Motion> out(N);
    // Exactly 12 + 12 + 36 + 12 bytes: three vectors of three floats and a matrix of nine.
    ubyte buf[72];
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            std::memcpy(buf, &in[i].pos, 12);
            std::memcpy(buf + 12, &in[i].phys.vel, 12);
            std::memcpy(buf + 24, &in[i].orient, 36);
            std::memcpy(buf + 60, &in[i].phys.rotvel, 12);
            // Keeps the compiler from dropping the buffer and copying in straight to out.
            benchmark::DoNotOptimize(buf);
            std::memcpy(&out[i].pos, buf, 12);
            std::memcpy(&out[i].phys.vel, buf + 12, 12);
            std::memcpy(&out[i].orient, buf + 24, 36);
            std::memcpy(&out[i].phys.rotvel, buf + 60, 12);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_object_update_memcpy_baseline);

}  // namespace
