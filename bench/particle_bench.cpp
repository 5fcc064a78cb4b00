// A heavy particle load moved and drawn by the real OpenGL renderer against
// the same number of plain bitmap draws, measured in the same run: 4000
// particles of the three built-in animations from the bundled data set, each
// frame aged, moved and drawn through the per-frame batchers; the baseline
// draws 4000 screen-facing bitmaps of the same animation frames one call at
// a time (a bitmap made current for each).
//
// It needs an X display and the bundled data set (the game_data target, in
// <build>/data). Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" build/bench/engine_bench --benchmark_filter=Particle
// Without a display both benchmarks are skipped with an error message.

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "math/vecmat.h"
#include "particle/particle.h"
#include "particle/particle_internal.h"
#include "render/3d.h"

#include "bench_bundled.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const int SCREEN_W = 1024;
const int SCREEN_H = 768;
const int PARTICLE_COUNT = 4000;

// The window, the file layer on the bundled data and the particle
// animations, made once per process. error is empty when all is ready.
struct ParticleWindow : benchutil::BundledHome {
    int fire = -1;
    int fire_frames = 0;

    ParticleWindow()
    {
        if (!open_files("particle_bench.cpp", "Particle", "effects/particleexp01.ani", "cv2partbench", true)) {
            return;
        }
        Cmdline_window = 1;
        Cmdline_nograb = 1;
        Cmdline_nohtl = 0;
        gr_init(GR_1024, GR_OPENGL, 32, SCREEN_W, SCREEN_H);
        particle_init();
        fire = bm_load_animation("particleexp01", &fire_frames, nullptr, 0, CF_TYPE_ANY);
        if (fire < 0 || fire_frames < 1) {
            error = "the particle animations did not load";
        }
        Detail.particle_amount = 4;
    }
};

ParticleWindow &particle_window()
{
    static ParticleWindow w;
    return w;
}

// Where particle i sits: a block of space in front of the eye.
vec3d spot(int i)
{
    return vec3d{(float)(i % 40) * 4.0f - 80.0f, (float)((i / 40) % 25) * 4.0f - 50.0f, 150.0f + (float)(i / 1000)};
}

void open_view()
{
    const vec3d eye = {0.0f, 0.0f, 0.0f};
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&eye, &vmd_identity_matrix, 0.75f);
    gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, 5000.0f);
    gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
}

void close_view()
{
    gr_screen.gf_end_view();
    gr_screen.gf_end_projection();
    r3d_end_frame(__FILE__, __LINE__);
}

void BM_ParticleBaselinePlainBitmaps(benchmark::State &state)
{
    ParticleWindow &w = particle_window();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (auto _ : state) {
        gr_screen.gf_clear();
        open_view();
        for (int i = 0; i < PARTICLE_COUNT; i++) {
            const vec3d pos = spot(i);
            vertex v = vertex();
            r3d_transfer_vertex(&v, &pos);
            gr_screen.gf_set_bitmap(w.fire + i % w.fire_frames, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
            r3d_draw_bitmap(&v, i % 8, 1.5f, TMAP_FLAG_TEXTURED | TMAP_HTL_3D_UNLIT, 0.0f);
        }
        close_view();
        gr_screen.gf_flip();
    }
    state.SetItemsProcessed(state.iterations() * PARTICLE_COUNT);
}
BENCHMARK(BM_ParticleBaselinePlainBitmaps)->Unit(benchmark::kMillisecond);

void BM_ParticleMoveAndDraw(benchmark::State &state)
{
    ParticleWindow &w = particle_window();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    particle_kill_all();
    const int types[3] = {PARTICLE_FIRE, PARTICLE_SMOKE, PARTICLE_SMOKE2};
    for (int i = 0; i < PARTICLE_COUNT; i++) {
        const vec3d pos = spot(i);
        const vec3d vel = {0.0f, 0.0f, 0.01f};
        particle_create(&pos, &vel, 1.0e6f, 1.5f, types[i % 3]);
    }
    for (auto _ : state) {
        gr_screen.gf_clear();
        particle_move_all(1.0f / 60.0f);
        open_view();
        particle_render_all();
        close_view();
        gr_screen.gf_flip();
    }
    state.SetItemsProcessed(state.iterations() * PARTICLE_COUNT);
    state.counters["particles"] = (double)Particles.size();
    particle_kill_all();
}
BENCHMARK(BM_ParticleMoveAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
