// The sky drawn by the real OpenGL renderer against an empty frame, measured
// in the same run: every frame draws the full star field (2000 stars with
// their tails, star detail at its highest) and the 200 motion-dust specks
// from the bundled data set, with the view turning and the eye moving so that
// tails and dust streak; the baseline clears and flips the same 1024 x 768
// window and draws nothing. The difference of the two is the sky's cost.
//
// It needs an X display and the bundled data set (the game_data target, in
// <build>/data). Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" build/bench/engine_bench --benchmark_filter=Sky
// Without a display (or on SDL's dummy video driver) both benchmarks are
// skipped with an error message and the other benchmarks run as usual.

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "math/vecmat.h"
#include "model/model.h"
#include "render/3d.h"
#include "starfield/starfield.h"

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

// The window, the file layer on the bundled data and the sky, made once per
// process and kept until it exits. error is empty when all is ready.
struct SkyWindow : benchutil::BundledHome {

    SkyWindow()
    {
        if (!open_files("starfield_bench.cpp", "Sky", "tables/stars.tbl", "cv2skybench", true)) {
            return;
        }

        Cmdline_window = 1;
        Cmdline_nograb = 1;
        Cmdline_nohtl = 0;
        Cmdline_nomotiondebris = 0;
        gr_init(GR_1024, GR_OPENGL, 32, SCREEN_W, SCREEN_H);
        model_init();
        starfield_init();
        srand(7);
        starfield_create_stars();
        starfield_load_dust(0);
        Num_stars = MAX_STARS;
        Detail.star_count = 4;
        Detail_toggles = ~0;
    }
};

SkyWindow &sky_window()
{
    static SkyWindow w;
    return w;
}

void BM_SkyClearAndFlip(benchmark::State &state)
{
    if (!sky_window().error.empty()) {
        state.SkipWithError(sky_window().error.c_str());
        return;
    }
    for (auto _ : state) {
        gr_screen.gf_clear();
        gr_screen.gf_flip();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SkyClearAndFlip)->Unit(benchmark::kMillisecond);

void BM_SkyStarsAndDust(benchmark::State &state)
{
    if (!sky_window().error.empty()) {
        state.SkipWithError(sky_window().error.c_str());
        return;
    }
    starfield_camera_cut();
    vec3d eye = {0.0f, 0.0f, 0.0f};
    int frame = 0;
    for (auto _ : state) {
        gr_screen.gf_clear();

        // A slow turn and a steady flight: the stars draw tails and the
        // dust streaks and respawns.
        frame++;
        const angles turn = {0.002f * (float)frame, 0.0f, 0.003f * (float)frame};
        matrix orient;
        matrix_from_angles(&orient, &turn);
        eye.z += 0.5f;
        mission_time += F1_0 / 30;

        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&eye, &orient, 0.75f);
        gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, 5000.0f);
        gr_screen.gf_set_view(&eye, &orient);
        starfield_draw(1, 0, 0, 0, 0, flFrametime);
        gr_screen.gf_end_view();
        gr_screen.gf_end_projection();
        r3d_end_frame(__FILE__, __LINE__);

        gr_screen.gf_flip();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["stars"] = (double)Num_stars;
    state.counters["dust"] = (double)MAX_DUST_SPECKS;
}
BENCHMARK(BM_SkyStarsAndDust)->Unit(benchmark::kMillisecond);

}  // namespace
