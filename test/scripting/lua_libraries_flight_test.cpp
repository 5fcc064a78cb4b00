// The script libraries where the game reaches them: hooks of a
// "scripting.tbl" in a flight of the bundled patrol, run by the whole flight
// frame. The "$HUD:" hook draws with the Graphics library; the
// "$Simulation:" hook selects a script camera with the Testing library, which
// the frame's view then uses and under which the HUD hook stays silent. A
// handle of the hook variable "plr" kept in a global follows the player's
// ship; the bundled "$HUD:" hook shows the player's hull and target.

#include "corvessan2/corvessan2.h"

#include "ai/ai.h"
#include "camera/camera.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/popupdead.h"
#include "scripting/lua.h"
#include "scripting/scripting.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "support/recording_renderer.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <string>

extern "C" {
#include <lua.h>
}

namespace {

class ScriptLibrariesInFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        runner_->use_bundled_data();
        if (const char *table = table_text()) {
            runner_->world().table("scripting.tbl", table);
        }
        ASSERT_TRUE(runner_->start("sm-patrol.cv2"));
        runner_->set_full_frames(true);
        ASSERT_NE(player_obj, nullptr);
        missionrunner::use_test_clock();
        missionrunner::reset_frame_time();
        missionrunner::record_frames();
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

    // The "scripting.tbl" of the flight; null keeps the bundled one.
    virtual const char *table_text()
    {
        return "#Global Hooks\n"
               "$Simulation: [if want_camera then want_camera = false "
               "ts.setCamera(ts.createCamera('Hook', ma.newVector(7, 8, 9))) end]\n"
               "$HUD: [gr.setColor(0, 255, 0) gr.drawString('Scripted', 400, 12) "
               "gr.drawLine(1, 2, 3, 4)]\n"
               "#End\n";
    }

    // The texts one flight frame drew.
    std::vector<std::string> frame_strings()
    {
        recording_renderer::clear();
        game_frame(0);
        std::vector<std::string> out;
        const std::string head = "gf_string(\"";
        for (const recorded_call &c : recording_renderer::calls()) {
            const std::string d = c.describe();
            if (d.rfind(head, 0) == 0) {
                out.push_back(d.substr(head.size(), d.find("\", ", head.size()) - head.size()));
            }
        }
        return out;
    }
    // A float as Lua writes the number.
    static std::string global_number_text(float value)
    {
        char text[64];
        snprintf(text, sizeof(text), "%.14g", (double)value);
        return text;
    }
    static bool has(const std::vector<std::string> &texts, const std::string &text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // A Lua global of the game's state as text ("nil" when unset).
    std::string global(const char *name)
    {
        lua_State *L = Script_host.lua_state;
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        const std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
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

// A handle from a hook variable kept in a global names the same ship frame
// after frame and follows it as it flies.
class KeptHandlesInFlight : public ScriptLibrariesInFlight {
protected:
    const char *table_text() override
    {
        return "#Global Hooks\n"
               "$HUD: [if not kept then kept = plr end same = (kept == plr) "
               "where = kept.Position.z]\n"
               "#End\n";
    }
};

TEST_F(KeptHandlesInFlight, AHandleKeptAcrossFramesFollowsItsShip)
{
    for (int i = 0; i < 3; i++) {
        game_frame(0);
    }
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("where"), global_number_text(player_obj->pos.z));
    // The ship moved between frames: the kept handle reads where it is now.
    player_obj->pos.z += 1234.0f;
    game_frame(0);
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("where"), global_number_text(player_obj->pos.z));
}

// The bundled "$HUD:" hook shows the player's hull and target, read through
// the player's handle "plr".
class BundledHudInFlight : public ScriptLibrariesInFlight {
protected:
    const char *table_text() override { return nullptr; }
};

TEST_F(BundledHudInFlight, ShowsHullAndTargetThroughThePlayerHandle)
{
    Player_ai->target_obj = -1;
    std::vector<std::string> drawn = frame_strings();
    EXPECT_TRUE(has(drawn, "Hull 100%"));
    for (const std::string &t : drawn) {
        EXPECT_EQ(t.rfind("Target:", 0), std::string::npos) << t;
    }

    const ship *other = nullptr;
    for (const ship &s : Ships) {
        if (s.objnum >= 0 && &s != Player_ship) {
            other = &s;
            break;
        }
    }
    ASSERT_NE(other, nullptr);
    Player_ai->target_obj = other->objnum;
    Player_ai->target_sig = obj_array[other->objnum].signature;
    player_obj->hull_strength = Player_ship->ship_max_hull_strength * 0.5f;
    drawn = frame_strings();
    EXPECT_TRUE(has(drawn, "Hull 50%"));
    EXPECT_TRUE(has(drawn, std::string("Target: ") + other->ship_name));
}

// Once the player's ship is deleted it stays as a ghost for the view: "plr"
// is then a plain object, and the bundled hook shows no hull rather than
// asking the object for a ship's members (which would end the game).
TEST_F(BundledHudInFlight, AfterThePlayersShipIsGoneShowsNoHull)
{
    EXPECT_TRUE(has(frame_strings(), "Hull 100%"));
    obj_delete(OBJ_INDEX(player_obj));
    ASSERT_EQ(player_obj->type, OBJ_GHOST);
    const std::vector<std::string> drawn = frame_strings();
    for (const std::string &t : drawn) {
        EXPECT_EQ(t.rfind("Hull", 0), std::string::npos) << t;
    }
    EXPECT_FALSE(drawn.empty());  // the frame rate is still shown
}
