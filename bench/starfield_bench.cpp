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
struct SkyWindow {
    std::string error;
    std::string home;

    SkyWindow()
    {
        namespace fs = std::filesystem;
        const char *display = getenv("DISPLAY");
        if (!display || !display[0]) {
            error = "no X display: run under xvfb-run (see the head of bench/starfield_bench.cpp)";
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
            error = std::string("SDL video did not start: ") + SDL_GetError();
            return;
        }
        char driver[32] = "";
        SDL_VideoDriverName(driver, sizeof(driver));
        if (std::string(driver) != "x11") {
            error = std::string("SDL video driver is '") + driver + "', not x11: unset SDL_VIDEODRIVER";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return;
        }

        // <build>/bench/engine_bench: the data set is <build>/data.
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n <= 0) {
            error = "cannot find the benchmark's own folder";
            return;
        }
        exe[n] = '\0';
        const fs::path build = fs::path(exe).parent_path().parent_path();
        if (!fs::exists(build / "data" / "tables" / "stars.tbl")) {
            error = "no bundled data set in " + (build / "data").string() + ": build the game_data target";
            return;
        }

        std::string templ = "/tmp/cv2skybench.XXXXXX";
        if (!mkdtemp(templ.data())) {
            error = "cannot make a temporary HOME";
            return;
        }
        home = templ;
        fs::create_directories(home + "/Library/MRV Zorevoze");
        setenv("HOME", home.c_str(), 1);
        unsetenv("CV2_DATA_ROOT");
        if (cfile_init((build / "cv2.exe").c_str()) != 0) {
            error = "the file layer did not start";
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

    ~SkyWindow()
    {
        if (!home.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(home, ec);
        }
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
        starfield_draw(1, 0, 0, 0, 0);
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
