// The script libraries where the game reaches them: hooks of a
// "scripting.tbl" in a flight of the bundled patrol, run by the whole flight
// frame. The "$HUD:" hook draws with the Graphics library; the
// "$Simulation:" hook selects a script camera with the Testing library, which
// the frame's view then uses and under which the HUD hook stays silent.

#include "corvessan2/corvessan2.h"

#include "camera/camera.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "parse/lua.h"
#include "parse/scripting.h"
#include "playerman/player.h"
#include "popup/popupdead.h"
#include "support/mission_runner.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

extern "C" {
#include <lua.h>
}

namespace {

uint32_t Fake_ms = 1000;
uint32_t fake_source()
{
    return Fake_ms;
}
void fake_wait(unsigned int ms)
{
    Fake_ms += ms;
}

class ScriptLibrariesInFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        runner_->use_bundled_data();
        runner_->world().table("scripting.tbl",
                               "#Global Hooks\n"
                               "$Simulation: [if want_camera then want_camera = false "
                               "ts.setCamera(ts.createCamera('Hook', ma.newVector(7, 8, 9))) end]\n"
                               "$HUD: [gr.setColor(0, 255, 0) gr.drawString('Scripted', 400, 12) "
                               "gr.drawLine(1, 2, 3, 4)]\n"
                               "#End\n");
        ASSERT_TRUE(runner_->start("sm-patrol.cv2"));
        runner_->set_full_frames(true);
        ASSERT_NE(player_obj, nullptr);
        timer_set_ms_source(fake_source);
        game_set_frame_wait(fake_wait);
        last_frame_time = 0;
        game_reset_time_compression();
        game_clock_pause_depth = 0;
        flFrametime = flRealframetime = 1.0f / 30.0f;
        frametime_fix = fl2f(flFrametime);
        recording_renderer::install();
        gr_screen.gf_bm_read_header = gr_stub_read_header;
        gr_screen.gf_bm_lock = gr_stub_lock;
        font_close();
        Viewer_mode = 0;
        mission_not_started = 0;
        game_frame_level_reset();
        // The graphics layer is running, as in the game.
        saved_inited_ = gr_inited;
        gr_inited = 1;
        ASSERT_EQ(lua_init_state(&Script_host), 1);
        ASSERT_EQ(script_parse_table(&Script_host), 1);
        gr_set_frame_end_callback(game_run_frame_end_hooks);
    }
    void TearDown() override
    {
        gr_set_frame_end_callback(nullptr);
        script_unload_images(&Script_host);
        script_attach_lua_state(&Script_host, nullptr);
        gr_inited = saved_inited_;
        popupdead_close();
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        runner_.reset();
        gr_screen = screen_info();
        player_obj = nullptr;
        Player_ai = nullptr;
        Player_ship = nullptr;
        viewer_obj = nullptr;
        game_mode = 0;
        Viewer_mode = 0;
        hud_offsets_update(nullptr, 0);
    }

    // One flight frame; whether it drew the HUD hook's text and line.
    bool frame_drew_hook()
    {
        recording_renderer::clear();
        game_frame(0);
        bool text = false;
        bool line = false;
        for (const recorded_call &c : recording_renderer::calls()) {
            text = text || c.describe() == "gf_string(\"Scripted\", 400, 12, 0)";
            line = line || c.describe() == "gf_line(1, 2, 3, 4, 0)";
        }
        EXPECT_EQ(text, line);
        return text && line;
    }

    std::unique_ptr<missionrunner::MissionRunner> runner_;
    int saved_inited_ = 0;
};

}  // namespace

TEST_F(ScriptLibrariesInFlight, HudHookDrawsAndSimulationHookTakesTheView)
{
    EXPECT_TRUE(frame_drew_hook());
    EXPECT_TRUE(frame_drew_hook());

    // The simulation hook makes a camera and selects it: from the next
    // frame on the view is the camera's and the HUD hook is not run.
    lua_pushboolean(Script_host.lua_state, 1);
    lua_setglobal(Script_host.lua_state, "want_camera");
    frame_drew_hook();
    ASSERT_TRUE(Viewer_mode & VM_FREECAMERA);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(current_camera, cameras[1]);
    vec3d eye;
    matrix orient;
    game_compute_view_eye(&eye, &orient);
    EXPECT_EQ(eye.x, 7.0f);
    EXPECT_EQ(eye.z, 9.0f);
    EXPECT_FALSE(frame_drew_hook());

    Viewer_mode &= ~VM_FREECAMERA;
    EXPECT_TRUE(frame_drew_hook());
}
