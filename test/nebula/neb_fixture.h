// Shared set-up of the full-nebula tests: a game tree read through the real
// file layer, the recording renderer with the text-header image reader, the
// nebula's and the storm's state back to their program-start values, ship
// classes of each size group, and the console's text.
#ifndef TEST_NEBULA_NEB_FIXTURE_H
#define TEST_NEBULA_NEB_FIXTURE_H

#include "../bmpman/bm_test_util.h"

#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "nebula/neb_internal.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "support/recording_renderer.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace nebtest {

// The nebula's and the storm's state as at program start.
inline void reset_nebula()
{
    Neb2_render_mode = NEB2_RENDER_NONE;
    strcpy(Neb2_texture_name, "Eraseme3");
    Neb2_poof_flags = 0x3F;
    Nebula_toggle_used = false;
    Neb2_regen = 0;
    Neb2_bitmap_count = 0;
    Neb2_poof_count = 0;
    for (int &h : Neb2_poof_handles) {
        h = -1;
    }
    Neb2_fog_color[0] = NEB2_DEFAULT_FOG_R;
    Neb2_fog_color[1] = NEB2_DEFAULT_FOG_G;
    Neb2_fog_color[2] = NEB2_DEFAULT_FOG_B;
    Neb2_background_color[0] = 0;
    Neb2_background_color[1] = 0;
    Neb2_background_color[2] = 255;
    Neb2_awacs = -1.0f;
    Neb2_skip_enabled = 1;
    Neb2_cur_detail = &Neb2_detail_levels[2];
    Neb2_slices = NEB2_MAX_SLICES;
    Neb2_last_poof = 0;
    Neb2_rot_max = 3.75f;
    Neb2_grid_center = vec3d{0.0f, 0.0f, 0.0f};
    Neb2_last_sample_size = -1;
    Num_bolt_types = 0;
    Num_storm_types = 0;
    Mission_info = mission_info();
    game_mode = GM_NORMAL;
    mission_time = 0;
    Cmdline_nohtl = 0;
    Cmdline_2d_poof = 0;
    flFrametime = 0.0f;
    r3d_eye_position = vec3d{0.0f, 0.0f, 0.0f};
    r3d_eye_matrix = vmd_identity_matrix;
    lightning_level_init();
}

// Ship classes 0 fighter, 1 cruiser, 2 capital and 3 with no size flag, all
// of ship type 1 (fog 100 .. 800); ship n flies class n.
class NebulaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_nebula();
        memcpy(saved_detail_, Neb2_detail_levels, sizeof(saved_detail_));
        saved_types_ = Ship_types;
        saved_class_count_ = Num_ship_classes;
        for (int i = 0; i < 4; i++) {
            saved_flags_[i] = Ship_classes[i].flags;
            saved_type_[i] = Ship_classes[i].ship_type;
            saved_ship_class_[i] = Ships[i].ship_class;
        }
        Ship_types.clear();
        Ship_types.resize(2);
        Ship_types[0].fog_start_dist = 50.0f;
        Ship_types[0].fog_complete_dist = 300.0f;
        Ship_types[1].fog_start_dist = 100.0f;
        Ship_types[1].fog_complete_dist = 800.0f;
        const uint flags[4] = {SCF_FIGHTER, SCF_CRUISER, SCF_CAPITAL, SCF_NAVBUOY};
        for (int i = 0; i < 4; i++) {
            Ship_classes[i].flags = flags[i];
            Ship_classes[i].ship_type = 1;
            Ships[i].ship_class = i;
        }
        Num_ship_classes = 4;
        console_text_clear();
    }
    void TearDown() override
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        Ship_types = saved_types_;
        Num_ship_classes = saved_class_count_;
        for (int i = 0; i < 4; i++) {
            Ship_classes[i].flags = saved_flags_[i];
            Ship_classes[i].ship_type = saved_type_[i];
            Ships[i].ship_class = saved_ship_class_[i];
        }
        reset_nebula();
        memcpy(Neb2_detail_levels, saved_detail_, sizeof(saved_detail_));
        gr_screen = screen_info();
        // Parse errors are fatal again for the next test, as the program
        // starts.
        Cmdline_noparseerrors = 0;
    }

    // An object of the type at distance dist along +z from the origin.
    static object thing(int type, int instance = 0, float dist = 0.0f, float radius = 1.0f)
    {
        object o = object();
        o.type = (sbyte)type;
        o.instance = instance;
        o.pos = vec3d{0.0f, 0.0f, dist};
        o.radius = radius;
        return o;
    }

    // A still image of the text-header reader under data/maps.
    void image(const std::string &name, int w = 16, int h = 16)
    {
        tree.write("data/maps/" + name + ".tga", bmtest::header_text(w, h, 16));
    }
    void table(const std::string &name, const std::string &text) { tree.write("data/tables/" + name, text); }
    // Starts the file layer and the recording renderer.
    void start()
    {
        tree.start();
        bmtest::install_renderer();
        Cmdline_noparseerrors = 1;
        unpause_parse();
    }
    // A 3-D frame on a w x h screen, eye at the origin looking down +z.
    void open_frame(int w = 640, int h = 480)
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        gr_init_screen(GR_640, GR_STUB, w, h);
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
        recording_renderer::clear();
    }
    // The console's text so far.
    static std::string console_text()
    {
        std::string out;
        for (int r = 0; r <= Console_text_row && r < CONSOLE_ROWS; r++) {
            out += Console_text[r];
            out += "\n";
        }
        return out;
    }

    bmtest::GameTree tree;
    testutil::WarningRecorder warnings;

private:
    neb2_detail saved_detail_[NEB2_DETAIL_LEVELS];
    std::vector<ship_type_info> saved_types_;
    int saved_class_count_ = 0;
    uint saved_flags_[4] = {};
    int saved_type_[4] = {};
    int saved_ship_class_[4] = {};
};

}  // namespace nebtest

#endif
