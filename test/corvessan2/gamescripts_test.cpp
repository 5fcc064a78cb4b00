// The hooks of "scripting.tbl" at their places in the game: a state's
// override on entering, leaving and in its frame, the state and "$Global:"
// hooks at every flip, the image cache on leaving, the splash, and in flight
// "$Simulation:", "$HUD:" and its override, the hook variables. Every hook
// writes a letter to the Lua global "log"; the renderer records what the
// engine drew.

#include "corvessan2/corvessan2.h"

#include "graphics/2d.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "menuui/mainhallmenu.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "popup/popupdead.h"
#include "scripting/lua.h"
#include "scripting/scripting.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "support/recording_renderer.h"
#include "corvessan2/gameinit_internal.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace {

// A hook item that appends letter to the log; an override item that does
// too and answers the global named by answer.
std::string logs(const char *letter)
{
    return std::string("[log = (log or '') .. '") + letter + "']";
}
std::string answers(const char *letter, const char *answer)
{
    return std::string("[log = (log or '') .. '") + letter + "' return " + answer + " == true]";
}

// The Lua state's hooks read from table, on the game's own call sites.
class ScriptHooksTest : public ::testing::Test {
protected:
    void start_scripts()
    {
        ASSERT_EQ(lua_init_state(&Script_host), 1);
        ASSERT_EQ(script_parse_table(&Script_host), 1);
        L = Script_host.lua_state;
        gr_set_frame_end_callback(game_run_frame_end_hooks);
    }
    void stop_scripts()
    {
        gr_set_frame_end_callback(nullptr);
        script_unload_images(&Script_host);
        script_attach_lua_state(&Script_host, nullptr);
    }
    // The log so far, emptied.
    std::string take_log()
    {
        lua_getglobal(L, "log");
        const std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_setglobal(L, "log");
        return out;
    }
    void set_answer(const char *name, bool value)
    {
        lua_pushboolean(L, value);
        lua_setglobal(L, name);
    }
    lua_State *L = nullptr;
};

// The state machine over the bundled data, headless.
class ScriptStatesTest : public ScriptHooksTest {
protected:
    void SetUp() override
    {
        timer_init();
        missionrunner::use_test_clock();
        timestamp_reset();
        player_init();
        *Player = player();
        game_mode = GM_NORMAL;
        Viewer_mode = 0;
        local_net_player = nullptr;

        world_ = std::make_unique<missionrunner::MissionRunner>();
        world_->use_bundled_data();
        world_->world().table("scripting.tbl", "#Global Hooks\n"
                                               "$Global: " + logs("G") + "\n"
                                               "$Splash: " + logs("S") + "\n"
                                               "+Override: " + answers("s", "splash_over") + "\n"
                                               "#End\n"
                                               "#State Hooks\n"
                                               "$State: GS_STATE_MAIN_MENU\n"
                                               "$Hook: " + logs("M") + "\n"
                                               "+Override: " + answers("o", "hall_over") + "\n"
                                               "$State: GS_STATE_BARRACKS_MENU\n"
                                               "$Hook: {not run}\n"
                                               "+Override: " + answers("b", "barracks_over") + "\n"
                                               "#End\n");
        ASSERT_TRUE(world_->world().start());
        gameseq_init();
        gr_screen = screen_info();
        gr_stub_init();
        recording_renderer::install();
        gr_screen.gf_bm_read_header = gr_stub_read_header;
        gr_screen.gf_bm_lock = gr_stub_lock;
        Main_hall_current = nullptr;
        start_scripts();
    }
    void TearDown() override
    {
        stop_scripts();
        main_hall_close();
        main_hall_stop_music();
        world_.reset();
        gr_screen = screen_info();
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        game_mode = 0;
        font_close();
    }
    void pass(int event)
    {
        gameseq_post_event(event);
        gameseq_process_events();
    }
    std::unique_ptr<missionrunner::MissionRunner> world_;
};

}  // namespace

// Without an override the hall enters, runs and leaves as it does alone;
// its hook runs at the flip before "$Global:", and leaving empties the
// script image cache.
TEST_F(ScriptStatesTest, StateHookRunsAtTheFlipAndOverridesAnswerFalse)
{
    set_answer("hall_over", false);
    pass(GS_EVENT_MAIN_MENU);
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MAIN_MENU);
    // Entering consults the override; the pass then runs the hall's first
    // frame.
    EXPECT_EQ(take_log(), "oooMG");
    EXPECT_NE(Main_hall_current, nullptr);

    recording_renderer::clear();
    game_do_state(GS_STATE_MAIN_MENU);
    // The dispatcher's consultation, then at the flip: the override again,
    // the state's hook and the global one.
    EXPECT_EQ(take_log(), "ooMG");
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    EXPECT_GT(recording_renderer::calls().size(), 2u);

    ASSERT_GE(script_load_image(&Script_host, "MainHall1"), 0);
    // The barracks' hook is of another language: its override is never
    // consulted.
    pass(GS_EVENT_BARRACKS_MENU);
    ASSERT_EQ(gameseq_get_state(), GS_STATE_BARRACKS_MENU);
    // Leaving consults it; the barracks' first frame flips once.
    EXPECT_EQ(take_log(), "oG");
    EXPECT_TRUE(Script_host.images.empty());
}

// A true override replaces the hall's enter, frame and leave code.
TEST_F(ScriptStatesTest, ATrueStateOverrideReplacesEnterFrameAndLeave)
{
    set_answer("hall_over", true);
    pass(GS_EVENT_MAIN_MENU);
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MAIN_MENU);
    // Entered without the hall's own code, then the script's first frame.
    EXPECT_EQ(take_log(), "ooMoG");
    EXPECT_EQ(Main_hall_current, nullptr);

    recording_renderer::clear();
    game_do_state(GS_STATE_MAIN_MENU);
    // The script's frame: cleared, its hook, the flip (where the override
    // keeps the hook from running twice).
    EXPECT_EQ(take_log(), "oMoG");
    EXPECT_EQ(recording_renderer::count("gf_clear"), 1);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);

    const int image = script_load_image(&Script_host, "MainHall1");
    ASSERT_GE(image, 0);
    pass(GS_EVENT_BARRACKS_MENU);
    ASSERT_EQ(gameseq_get_state(), GS_STATE_BARRACKS_MENU);
    EXPECT_EQ(take_log(), "oG");
    ASSERT_EQ(Script_host.images.size(), 1u);
    EXPECT_EQ(Script_host.images[0].handle, image);
}

// Every flip runs the global hook, whatever the state; with no state at
// all only the global one.
TEST_F(ScriptStatesTest, EveryFlipRunsTheGlobalHook)
{
    gr_flip();
    EXPECT_EQ(take_log(), "G");
    pass(GS_EVENT_BARRACKS_MENU);
    take_log();
    gr_flip();
    EXPECT_EQ(take_log(), "G");
}

// The splash: its hook after the pictures, or in their place.
TEST_F(ScriptStatesTest, SplashHookAndItsOverride)
{
    for (bool over : {false, true}) {
        SCOPED_TRACE(over);
        set_answer("splash_over", over);
        recording_renderer::clear();
        game_show_splash();
        bm_release(game_splash_screen);
        game_splash_screen = -1;
        bm_release(game_splash_logo);
        game_splash_logo = -1;
        EXPECT_EQ(take_log(), "sSG");
        EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
        EXPECT_EQ(recording_renderer::count("gf_set_bitmap") > 0, !over);
    }
}

namespace {

// A flight of the bundled patrol on the whole flight frame.
class ScriptFlightTest : public ScriptHooksTest {
protected:
    void SetUp() override
    {
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        runner_->use_bundled_data();
        runner_->world().table("scripting.tbl",
                               "#Global Hooks\n"
                               "$Global: " + logs("G") + "\n"
                               "$Simulation: " + logs("S") + "\n"
                               "$HUD: [log = (log or '') .. 'H' .. (plr and 'p' or '') .. (slf and 's' or '')]\n"
                               "+Override: " + answers("h", "hud_over") + "\n"
                               "#End\n");
        ASSERT_TRUE(runner_->start("sm-patrol.cv2"));
        runner_->set_full_frames(true);
        ASSERT_NE(player_obj, nullptr);
        missionrunner::use_test_clock();
        missionrunner::reset_frame_time();
        missionrunner::record_frames();
        Viewer_mode = 0;
        mission_not_started = 0;
        game_frame_level_reset();
        start_scripts();
    }
    void TearDown() override
    {
        stop_scripts();
        popupdead_close();
        hud_set_visible(1);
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
    // One flight frame: its log and the texts it drew.
    std::string frame(int *strings)
    {
        recording_renderer::clear();
        game_frame(0);
        *strings = recording_renderer::count("gf_string");
        return take_log();
    }
    std::unique_ptr<missionrunner::MissionRunner> runner_;
};

}  // namespace

TEST_F(ScriptFlightTest, SimulationHudAndGlobalHooksOfAFrame)
{
    int with_hud = 0;
    set_answer("hud_over", false);
    // The player and the viewer are handed to the scripts before the scene.
    EXPECT_EQ(frame(&with_hud), "SHpshG");
    ASSERT_GT(with_hud, 0);

    // A true override keeps the built-in HUD from being drawn.
    set_answer("hud_over", true);
    int without_hud = 0;
    EXPECT_EQ(frame(&without_hud), "SHpshG");
    EXPECT_LT(without_hud, with_hud);

    // Under a script camera or with the HUD hidden the HUD hook does not
    // run; its override is still asked.
    set_answer("hud_over", false);
    int strings = 0;
    Viewer_mode = VM_FREECAMERA;
    EXPECT_EQ(frame(&strings), "ShG");
    Viewer_mode = 0;
    hud_set_visible(0);
    EXPECT_EQ(frame(&strings), "ShG");
    hud_set_visible(1);
    EXPECT_EQ(frame(&strings), "SHpshG");
}

namespace {

// The bundled "scripting.tbl" and its scripts, as the game reads them.
class BundledHallScript : public ScriptHooksTest {
protected:
    void SetUp() override
    {
        timer_init();
        missionrunner::use_test_clock();
        timestamp_reset();
        player_init();
        *Player = player();
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        world_ = std::make_unique<missionrunner::MissionRunner>();
        world_->use_bundled_data();
        ASSERT_TRUE(world_->world().start());
        gameseq_init();
        gr_screen = screen_info();
        gr_stub_init();
        recording_renderer::install();
        gr_screen.gf_bm_read_header = gr_stub_read_header;
        gr_screen.gf_bm_lock = gr_stub_lock;
        Main_hall_current = nullptr;
        // The graphics layer and the bundled fonts are up, as in the game.
        saved_inited_ = gr_inited;
        gr_inited = 1;
        font_init();
        start_scripts();
    }
    void TearDown() override
    {
        stop_scripts();
        main_hall_close();
        main_hall_stop_music();
        world_.reset();
        gr_inited = saved_inited_;
        gr_screen = screen_info();
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        game_mode = 0;
        font_close();
    }
    std::unique_ptr<missionrunner::MissionRunner> world_;
    int saved_inited_ = 0;
};

}  // namespace

// The main hall's hook draws its note with what the Tables library finds in
// our ship table: the number of classes and the first class's name.
TEST_F(BundledHallScript, TheHallNoteNamesTheShipClassesOfOurTable)
{
    gameseq_post_event(GS_EVENT_MAIN_MENU);
    gameseq_process_events();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MAIN_MENU);
    recording_renderer::clear();
    game_do_state(GS_STATE_MAIN_MENU);
    std::vector<std::string> texts;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_string") {
            texts.push_back(c.text);
        }
    }
    const std::string expected = std::to_string(Num_ship_classes) + " ship classes, first " + Ship_classes[0].name;
    EXPECT_EQ(expected, "10 ship classes, first Kestrel");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Scripts on"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end());
}
