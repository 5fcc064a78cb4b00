// Ships drawn by the real OpenGL renderer against an empty frame, measured in
// the same run: every frame draws 50 ships of the bundled data set (fighters,
// bombers and a few bigger hulls in a loose formation ahead of the eye, each
// with its engine glow and thruster step) through ship_render and the
// manoeuvring-thruster batches; the baseline clears and flips the same
// 1024 x 768 window and draws nothing. The difference is the ships' cost.
//
// It needs an X display and the bundled data set (the game_data target, in
// <build>/data). Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" build/bench/engine_bench --benchmark_filter=Ships
// Without a display both benchmarks are skipped with an error message.

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "math/vecmat.h"
#include "model/model.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/armor.h"
#include "ship/ship.h"
#include "ship/shiprender.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"

#include "bench_bundled.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int SCREEN_W = 1024;
const int SCREEN_H = 768;
const int SHIP_COUNT = 50;

// The window, the file layer on the bundled data, the tables and 50 ships,
// made once per process. error is empty when all is ready.
struct ShipsWindow : benchutil::BundledHome {
    std::vector<int> objnums;

    ShipsWindow()
    {
        if (!open_files("shiprender_bench.cpp", "Ships", "tables/ships.tbl", "cv2shipbench", true)) {
            return;
        }

        Cmdline_window = 1;
        Cmdline_nograb = 1;
        Cmdline_nohtl = 0;
        gr_init(GR_1024, GR_OPENGL, 32, SCREEN_W, SCREEN_H);
        Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
        model_init();
        iff_init();
        species_parse_table("species_defs.tbl");
        armor_parse_table("armor.tbl");
        weapon_init();
        ai_free_classes();
        ai_parse_table();
        ai_profiles_init();
        ship_init_tables();
        srand(7);
        timestamp_reset();
        timestamp_set_ticker(2);
        obj_init();
        ai_level_init();
        ship_level_init();
        weapon_level_init();

        // Small ships in rows ahead, one bigger hull every tenth place.
        const char *small[] = {"Kestrel", "Heron", "Mallard"};
        const char *big[] = {"Ferry", "Coffer"};
        for (int i = 0; i < SHIP_COUNT; i++) {
            const char *name = (i % 10 == 9) ? big[(i / 10) % 2] : small[i % 3];
            const int cls = ship_class_lookup_by_name(name);
            if (cls < 0) {
                error = std::string("no class ") + name + " in the bundled data set";
                return;
            }
            const vec3d pos = {-120.0f + 60.0f * (float)(i % 5), -40.0f + 20.0f * (float)((i / 5) % 5),
                               120.0f + 60.0f * (float)(i / 25)};
            const int objnum = ship_create(nullptr, &pos, cls);
            if (objnum < 0) {
                error = "a ship could not be created";
                return;
            }
            obj_array[objnum].phys_info.forward_thrust = 1.0f;
            objnums.push_back(objnum);
        }
        bm_page_in_start();
        ship_page_in();
        bm_page_in_stop();
        light_reset();
        vec3d dir = {-0.3f, 0.7f, -0.6f};
        vec3d_normalize(&dir);
        light_add_directional(&dir, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, true);
    }
};

ShipsWindow &ships_window()
{
    static ShipsWindow w;
    return w;
}

void BM_ShipsClearAndFlip(benchmark::State &state)
{
    if (!ships_window().error.empty()) {
        state.SkipWithError(ships_window().error.c_str());
        return;
    }
    for (auto _ : state) {
        gr_screen.gf_clear();
        gr_screen.gf_flip();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShipsClearAndFlip)->Unit(benchmark::kMillisecond);

void BM_ShipsRendered(benchmark::State &state)
{
    ShipsWindow &w = ships_window();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const vec3d eye = {0.0f, 0.0f, -60.0f};
    r3d_eye_position = eye;
    r3d_eye_matrix = vmd_identity_matrix;
    for (auto _ : state) {
        gr_screen.gf_clear();
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 0.75f);
        gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, 5000.0f);
        gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
        for (int objnum : w.objnums) {
            object *obj = &obj_array[objnum];
            ship_thruster_anim_frame(&Ships[obj->instance], obj, 1.0f / 30.0f);
            ship_render(obj);
        }
        man_thrusters_render_all();
        gr_screen.gf_end_view();
        gr_screen.gf_end_projection();
        r3d_end_frame(__FILE__, __LINE__);
        gr_screen.gf_flip();
        timestamp_advance(1.0f / 30.0f);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)w.objnums.size());
    state.counters["ships"] = (double)w.objnums.size();
}
BENCHMARK(BM_ShipsRendered)->Unit(benchmark::kMillisecond);

}  // namespace
