// Shared set-up of the ship page-in, rendering and class-change tests: the
// ship table fixture (real file layer, recording renderer, real bitmap and
// model managers) with an object world, AI records and a fighter model of
// our model writer.
#ifndef TEST_SHIP_SHIPRENDER_FIXTURE_H
#define TEST_SHIP_SHIPRENDER_FIXTURE_H

#include "ship_fixture.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/modelrender.h"
#include "object/object.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship_internal.h"
#include "ship/shiprender.h"

#include <cstring>
#include <string>

namespace shiprendertest {

// A fighter of 10 x 20 x 40: two gun banks (two points in the first), one
// missile bank of two points, a backward thruster on an engine, a shield.
const char FIGHTER_MODEL[] = "version 2117\n"
                             "submodel hull\n  box 10 20 40\nend\n"
                             "detail hull\n"
                             "special $engine01 at 0 0 -20 radius 1 properties \"$special=subsystem\"\n"
                             "gun_bank\n  point -3 0 10 normal 0 0 1\n  point 3 0 10 normal 0 0 1\nend\n"
                             "gun_bank\n  point 0 3 10 normal 0 0 1\nend\n"
                             "missile_bank\n  point -2 -2 5 normal 0 0 1\n  point 2 -2 5 normal 0 0 1\nend\n"
                             "thruster_bank engine $engine01\n  point 0 0 -21 normal 0 0 -1 radius 2\nend\n"
                             "shield box 12 22 42\n";

// A bigger hull for class changes.
const char CRUISER_MODEL[] = "version 2117\n"
                             "submodel hull\n  box 40 40 200\nend\n"
                             "detail hull\n"
                             "special $engine01 at 0 0 -100 radius 5 properties \"$special=subsystem\"\n"
                             "special $sensors at 0 20 50 radius 5 properties \"$special=subsystem\"\n"
                             "gun_bank\n  point 0 20 100 normal 0 0 1\nend\n"
                             "thruster_bank engine $engine01\n  point 0 0 -101 normal 0 0 -1 radius 6\nend\n";

// One class entry on a model; extra keys go before "$Flags:" or after it.
inline std::string ship_class_entry(const std::string &name, const std::string &model, const std::string &flags,
                                    const std::string &before_flags = "", const std::string &after_flags = "",
                                    const std::string &hull = "200", const std::string &shields = "400")
{
    return "$Name: " + name + "\n$TOF file: " + model + "\n$Density: 1\n" +
           "$Max Velocity: 10.0, 20.0, 60.0\n$Rotation Time: 2, 4, 8\n"
           "$Default PBanks: ( \"Laser A\" \"Laser B\" )\n$PBank Capacity: ( 1, 1 )\n"
           "$Default SBanks: ( \"Missile A\" )\n$SBank Capacity: ( 40 )\n"
           "$Shields: " +
           shields + "\n$Power Output: 2.0\n$Max Weapon Eng: 80\n$Hitpoints: " + hull + "\n" + before_flags +
           "$Flags: ( " + flags + " )\n" + after_flags + "$Subsystem: engine01, 20, 0.0\n";
}

class ShipRenderTest : public shiptest::ShipTest {
protected:
    void SetUp() override
    {
        ShipTest::SetUp();
        saved_classes_ = Ai_classes;
        memset(classes_, 0, sizeof(classes_));
        Ai_classes = classes_;
        timestamp_set_ticker(1000);
        obj_init();
        ai_level_init();
        player_obj = nullptr;
        Player_ship = nullptr;
        viewer_obj = nullptr;
        Viewer_mode = 0;
        model_render_reset_state();
        Mission_info.flags = 0;
        Cmdline_nohtl = 0;
        Show_shield_hits = 0;
        ship_show_velocity_dot = 0;
        Ship_shadows = 0;
        man_thrusters_level_init();
    }
    void TearDown() override
    {
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_SHIP) {
                obj_delete(i);
            }
        }
        man_thrusters_free();
        viewer_obj = nullptr;
        player_obj = nullptr;
        Player_ship = nullptr;
        Viewer_mode = 0;
        Ai_classes = saved_classes_;
        ShipTest::TearDown();
    }

    int create(const char *cls, const vec3d &pos = {0.0f, 0.0f, 0.0f})
    {
        return ship_create(nullptr, &pos, ship_class_lookup_by_name(cls));
    }
    static ship &ship_at(int objnum) { return Ships[obj_array[objnum].instance]; }

    // A 3-D frame with the eye at eye looking down +z.
    static void open_view(const vec3d &eye = {0.0f, 0.0f, -200.0f})
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
        recording_renderer::clear();
    }

    ai_class classes_[4];
    ai_class *saved_classes_ = nullptr;
};

}  // namespace shiprendertest

#endif
