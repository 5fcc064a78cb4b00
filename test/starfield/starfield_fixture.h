// Shared set-up of the sky tests: a game tree read through the real file
// layer, the recording renderer with the text-header image reader, the sky's
// state back to its program-start values, and a 3-D frame with the eye at the
// origin looking down +z.
#ifndef TEST_STARFIELD_STARFIELD_FIXTURE_H
#define TEST_STARFIELD_STARFIELD_FIXTURE_H

#include "../bmpman/bm_test_util.h"

#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"
#include "lighting/lighting.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "parse/parselo.h"
#include "render/3d.h"
#include "starfield/starfield.h"
#include "starfield/starfield_internal.h"
#include "supernova/supernova.h"
#include "support/recording_renderer.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace skytest {

// The sky's state as at program start.
inline void reset_sky()
{
    Starfield_bitmap_table.clear();
    Sun_table.clear();
    for (background_t &bg : Mission_backgrounds) {
        bg.bitmaps.clear();
        bg.suns.clear();
    }
    Num_mission_backgrounds = 0;
    Current_background = -1;
    Placed_bitmaps.clear();
    Placed_suns.clear();
    Bitmap_vertex_buffer = -1;
    for (int i = 0; i < MAX_DUST_CLIPS; i++) {
        Dust_sets[DUST_SET_NORMAL][i] = dust_clip{-1, 0, ""};
        snprintf(Dust_sets[DUST_SET_NORMAL][i].name, STARFIELD_NAME_LEN, "debris0%d", i + 1);
        Dust_sets[DUST_SET_NEBULA][i] = dust_clip{-1, 0, "Neb01-64"};
    }
    Dust_set_current = Dust_sets[DUST_SET_NORMAL];
    Dust_set_loaded = 0;
    Dust_reset = 1;
    Dust_table_count[0] = Dust_table_count[1] = 0;
    Num_stars = 500;
    Last_stars_filled = 0;
    Star_settings = star_settings{STAR_FLAG_TAIL | STAR_FLAG_DIM, 0.04f, 75.0f, 7800.0f, 0.75f};
    Subspace_model_inner = Subspace_model_outer = Subspace_glow_bitmap = -1;
    Background_model = Background_model_texture = -1;
    Rendering_to_env = 0;
    Num_suns_drawn = 0;
    Mission_info = mission_info();
    Neb2_render_mode = NEB2_RENDER_NONE;
    Nebula_toggle_used = false;
    Neb2_regen = 0;
    Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
    Detail_toggles = ~0;
    Cmdline_nohtl = 0;
    Cmdline_nomotiondebris = 0;
    parse_modular_table_flag = 0;
    supernova_level_init();
    light_reset();
}

class SkyTest : public ::testing::Test {
protected:
    void SetUp() override { reset_sky(); }
    void TearDown() override
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        reset_sky();
        gr_screen = screen_info();
    }

    // A still image of the text-header reader under data/maps.
    void image(const std::string &name, int w = 16, int h = 16)
    {
        tree.write("data/maps/" + name + ".tga", bmtest::header_text(w, h, 16));
    }
    void table(const std::string &name, const std::string &text) { tree.write("data/tables/" + name, text); }
    // Dust animations of the given names (two frames each) under data/effects.
    void dust(std::initializer_list<const char *> names)
    {
        for (const char *n : names) {
            bmtest::make_ani(tree, std::string("data/effects/") + n + ".ani", 4, 4, {{200, 200, 200}, {90, 90, 90}});
        }
    }
    // Starts the file layer and the renderer; reads the tables.
    void start(bool read_tables = true)
    {
        tree.start();
        bmtest::install_renderer();
        if (read_tables) {
            starfield_init();
        }
    }
    // A 3-D frame on a w x h screen, eye at the origin looking down +z.
    void open_frame(int w = 400, int h = 400, const matrix *orient = nullptr)
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        gr_init_screen(GR_640, GR_STUB, w, h);
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&vmd_zero_vector, orient ? orient : &vmd_identity_matrix, 1.0f);
        recording_renderer::clear();
    }

    bmtest::GameTree tree;
    testutil::WarningRecorder warnings;
};

inline starfield_list_entry entry(const char *name, float pitch = 0.0f, float heading = 0.0f, float scale = 1.0f,
                                  int div_x = 1, int div_y = 1)
{
    starfield_list_entry e;
    memset(&e, 0, sizeof(e));
    SAFE_STRCPY(e.name, name);
    e.scale_x = e.scale_y = scale;
    e.div_x = div_x;
    e.div_y = div_y;
    e.ang = angles{pitch, 0.0f, heading};
    return e;
}

}  // namespace skytest

#endif
