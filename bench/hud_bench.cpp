// One HUD update and 2-D drawing pass per frame with every gauge switched on,
// on the real OpenGL renderer (run under a virtual display), beside an empty
// clear-and-flip loop at the same resolution measured in the same run. The
// difference per frame is the HUD's cost. Without a display both report an
// error and measure nothing. Run them on their own:
//   xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset"
//       build/bench/engine_bench --benchmark_filter='Hud|^BM_ClearAndFlip'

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
#include "bench_bundled.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The bundled data and the temporary HOME, kept to the process's end, which
// removes the HOME.
benchutil::BundledHome &hud_files()
{
    static benchutil::BundledHome files;
    return files;
}

// Why the window did not open, for the skip message.
const char *hud_skip_reason()
{
    return hud_files().error.empty() ? "the window did not open" : hud_files().error.c_str();
}

// The renderer in a 1024 x 768 window over the build's bundled data, with
// HOME in a temporary folder; safe to call again.
bool hud_bench_window()
{
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state != 0) {
        return state > 0;
    }
    state = -1;
    if (!hud_files().open_files("hud_bench.cpp", "Hud|^BM_ClearAndFlip", "fonts/font01.bf", "cv2hudbench", false)) {
        return false;
    }
    Cmdline_window = 1;
    Cmdline_nograb = 1;
    // Through gr_init, as the game opens it: gr_inited then tells the other
    // window benchmarks in this process that the renderer is taken.
    gr_init(GR_1024, GR_OPENGL, 32, 1024, 768);
    gr_init_color(&gr_screen.current_color, 0, 0, 0);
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
        state.SkipWithError(hud_skip_reason());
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
        state.SkipWithError(hud_skip_reason());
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
