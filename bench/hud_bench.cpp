// One HUD update and 2-D drawing pass per frame with every gauge switched on,
// on the real OpenGL renderer (run under a virtual display), beside an empty
// clear-and-flip loop at the same resolution measured in the same run. The
// difference per frame is the HUD's cost. Without a display both report an
// error and measure nothing.

#include "hud/hud.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "graphics/gropengl.h"
#include "hud/hudconfig.h"
#include "io/timer.h"
#include "object/object.h"
#include "playerman/player.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The renderer in a 1024 x 768 window over the build's bundled data, with
// HOME in a temporary folder; null-safe to call again.
bool hud_bench_window()
{
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state != 0) {
        return state > 0;
    }
    state = -1;
    if (!std::getenv("DISPLAY")) {
        return false;
    }
    char exe[PATH_MAX] = {};
    if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0) {
        return false;
    }
    // The benchmark program lives in <build>/bench; the data in <build>/data.
    const fs::path root = fs::path(exe).parent_path().parent_path();
    char home[] = "/tmp/cv2hudbench.XXXXXX";
    if (!mkdtemp(home)) {
        return false;
    }
    setenv("HOME", home, 1);
    if (cfile_init((root / "cv2.exe").c_str()) != 0) {
        return false;
    }
    Cmdline_window = 1;
    Cmdline_nograb = 1;
    gr_screen = screen_info();
    gr_init_screen(GR_1024, GR_OPENGL, 1024, 768);
    gr_screen.bits_per_pixel = 32;
    gr_screen.bytes_per_pixel = 4;
    gr_screen.rendering_to_texture = -1;
    gr_init_color(&gr_screen.current_color, 0, 0, 0);
    gr_opengl_init();
    bm_init();
    font_init();
    gr_set_font(0);
    timestamp_reset();
    timestamp_set_ticker(2);
    obj_init();
    Player = &Players[0];
    Detail_toggles = ~0;
    Viewer_mode = 0;
    game_mode = GM_NORMAL;
    hud_config_defaults();
    // Every gauge on, none a pop-up.
    Hud_settings.shown_mask_low = 0xFFFFFFFFu;
    Hud_settings.shown_mask_high = 0x7Fu;
    hud_mission_init();
    hud_start_text_flash("Collision", 1000000);
    hud_objective_notify_start(0, 1);
    hud_support_view_begin();
    state = 1;
    return true;
}

void clear_screen()
{
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_reset_clip();
    gr_screen.gf_clear();
}

void BM_ClearAndFlip(benchmark::State &state)
{
    if (!hud_bench_window()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        clear_screen();
        gr_screen.gf_flip();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearAndFlip)->Unit(benchmark::kMillisecond);

void BM_HudUpdateAndDraw(benchmark::State &state)
{
    if (!hud_bench_window()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        clear_screen();
        timestamp_advance(1.0f / 60.0f);
        hud_frame_update();
        hud_draw_2d(1.0f / 60.0f);
        gr_screen.gf_flip();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HudUpdateAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
