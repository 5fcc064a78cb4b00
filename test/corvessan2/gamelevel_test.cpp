// Mission start, level set-up, page-in and level close: the step tables and
// what a start and a close leave behind, on the bundled data with the real
// modules behind every step; the loading screen on the recording renderer.

#include "corvessan2/corvessan2.h"

#include "asteroid/asteroid.h"
#include "asteroid/asteroid_internal.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "graphics/grstub.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "popup/popup_internal.h"
#include "ship/ship.h"
#include "support/flip_hook.h"
#include "support/mission_runner.h"
#include "support/network_recorder.h"
#include "support/recording_renderer.h"

#include "../bmpman/bm_test_util.h"
#include "corvessan2/gamelevel_internal.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

const char MISSION[] = "sm-patrol.cv2";

// Position of the step named name in steps, -1 when it has none.
int find_step(const game_level_step *steps, int count, const char *name)
{
    for (int i = 0; i < count; i++) {
        if (!strcmp(steps[i].name, name)) {
            return i;
        }
    }
    return -1;
}
int step_index(const game_level_step *steps, int count, const char *name)
{
    const int at = find_step(steps, count, name);
    EXPECT_GE(at, 0) << name << " is not a step";
    return at;
}

// The ships of the mission present now.
int ships_present()
{
    int n = 0;
    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        n++;
    }
    return n;
}

void count_busy(int) {}

// The bundled data, a mission flown as the game leaves it after the
// briefing; the tests start, restart and close it on the game's own road.
class GameLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = std::make_unique<MissionRunner>();
        runner_->use_bundled_data();
        // An empty mission file does not load.
        runner_->mission("broken.cv2", "");
        ASSERT_TRUE(runner_->start(MISSION));
        // From here the tests start the mission themselves, from the clock.
        Game_mission_seed = -1;
        game_clock_pause_depth = 0;
        paused_ticker = -1;
        low_mem = 0;
        Cmdline_snd_preload = 0;
    }
    void TearDown() override
    {
        game_busy_callback_set(nullptr);
        runner_.reset();
        local_net_player = nullptr;
        net_players[0] = net_player();
        netgame = netgame_info();
        game_clock_pause_depth = 0;
        Cmdline_snd_preload = 0;
        low_mem = 0;
    }
    std::unique_ptr<MissionRunner> runner_;
};

}  // namespace

// The documented order of the level start and close, in the tables the code
// runs.
TEST_F(GameLevelTest, StepTablesKeepTheirOrder)
{
    const struct {
        const char *table;
        const game_level_step *steps;
        int count;
        const char *first;
        const char *then;
    } cases[] = {
        // The clock restarts before any module takes a timestamp.
        {"init", Game_level_init_steps, Game_level_init_num_steps, "timestamps", "obj_init"},
        // The object table is ready before the modules that hold objects.
        {"init", Game_level_init_steps, Game_level_init_num_steps, "obj_init", "weapon_level_init"},
        {"init", Game_level_init_steps, Game_level_init_num_steps, "obj_init", "ship_level_init"},
        {"init", Game_level_init_steps, Game_level_init_num_steps, "obj_init", "asteroid_level_init"},
        {"init", Game_level_init_steps, Game_level_init_num_steps, "obj_init", "observer_init"},
        // Models and bitmaps start over before the ships and weapons page in theirs.
        {"init", Game_level_init_steps, Game_level_init_num_steps, "model_level_init", "ship_level_init"},
        {"init", Game_level_init_steps, Game_level_init_num_steps, "bm_page_in_start", "weapon_level_init"},
        // The frame's own state goes last, after the cameras it resets.
        {"init", Game_level_init_steps, Game_level_init_num_steps, "cameras_level_start", "frame_level"},
        // The HUD knows the mission's ships before the escort list is built.
        {"post", Game_post_level_init_steps, Game_post_level_init_num_steps, "hud_mission_init",
         "hud_escort_rebuild"},
        {"post", Game_post_level_init_steps, Game_post_level_init_num_steps, "red_alert_restore_wingman_status",
         "game_level_page_in"},
        // The common sounds are in before the ships take theirs; the
        // player's AI is fixed before the page-in.
        {"page", Game_level_page_in_steps, Game_level_page_in_num_steps, "gamesnd_preload_common_sounds",
         "ship_assign_sound_all"},
        {"page", Game_level_page_in_steps, Game_level_page_in_num_steps, "mission_fix_up_player_ai",
         "level_page_in"},
        // The pilot's persistent state is stored while the level holds it;
        // sounds stop before the level's sounds are unloaded.
        {"close", Game_level_close_steps, Game_level_close_num_steps, "mission_campaign_store_player_persistent",
         "sexp_sound_level_close"},
        {"close", Game_level_close_steps, Game_level_close_num_steps, "snd_stop_all",
         "gamesnd_unload_gameplay_sounds"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + ": " + c.first + " before " + c.then);
        EXPECT_LT(step_index(c.steps, c.count, c.first), step_index(c.steps, c.count, c.then));
    }
    EXPECT_EQ(find_step(Game_level_close_steps, Game_level_close_num_steps,
                                    "mission_campaign_store_player_persistent"),
              0);
    EXPECT_EQ(find_step(Game_post_level_init_steps, Game_post_level_init_num_steps, "game_level_page_in"),
              Game_post_level_init_num_steps - 1);
    for (const auto *table : {Game_level_init_steps, Game_post_level_init_steps, Game_level_page_in_steps,
                              Game_level_close_steps}) {
        EXPECT_NE(table[0].run, nullptr);
    }
}

// What the order gives: a start over a level that still holds objects
// empties the object table before the mission's ships are made, so a restart
// holds the same ships as the first start, and each of them once.
TEST_F(GameLevelTest, RestartEmptiesTheObjectTableBeforeTheShipsAreMade)
{
    const int ships = ships_present();
    ASSERT_GT(ships, 1);
    runner_->step(30);
    // Every object of the old level is marked by where it stands.
    const vec3d mark = {12345.0f, -6789.0f, 4321.0f};
    for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        o->pos = mark;
    }
    ASSERT_EQ(game_start_mission(), 1);
    EXPECT_EQ(ships_present(), ships);
    for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        EXPECT_FALSE(o->pos.x == mark.x && o->pos.y == mark.y && o->pos.z == mark.z) << OBJ_INDEX(o);
    }
    for (int i = 0; i < Num_mission_events; i++) {
        EXPECT_EQ(Mission_events[i].result, 0) << Mission_events[i].name;
    }
    // The flight waits for its start, from a clean clock.
    EXPECT_EQ(mission_not_started, 1);
    EXPECT_EQ(mission_time, 0);
    EXPECT_EQ(game_frame_count, 0);
    EXPECT_EQ(Game_sound_env.id, 3);
    EXPECT_FLOAT_EQ(Game_sound_env.volume, 0.2f);
    EXPECT_FLOAT_EQ(Game_sound_env.damping, 0.2f);
    EXPECT_FLOAT_EQ(Game_sound_env.decay, 1.0f);
}

// The start ticks the busy callback that the loading screen installs, from
// its progress lines and from the modules' own loading; "-snd_preload" adds
// the gameplay sounds' line, and a standalone server, which pages in no
// sounds, ticks far less.
TEST_F(GameLevelTest, ProgressLinesTickTheBusyCallback)
{
    const struct {
        int mode;
        int snd_preload;
    } cases[] = {{GM_NORMAL, 0}, {GM_NORMAL, 1}, {GM_MULTIPLAYER | GM_STANDALONE_SERVER, 0}};
    int ticks[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        game_mode = cases[i].mode;
        Cmdline_snd_preload = cases[i].snd_preload;
        // The stub renderer shows no loading screen: this callback stays.
        game_busy_callback_set(count_busy);
        const int before = game_busy_callback_set(count_busy);
        ASSERT_EQ(game_start_mission(), 1);
        ticks[i] = game_busy_callback_set(nullptr) - before;
        EXPECT_GT(ships_present(), 0);
    }
    EXPECT_GT(ticks[2], 0);
    EXPECT_GT(ticks[1], ticks[0]);
    EXPECT_GT(ticks[0], ticks[2]);
    game_mode = GM_NORMAL;
}

TEST_F(GameLevelTest, FailedMissionLoad)
{
    snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", "broken.cv2");
    std::vector<std::string> popups;
    testutil::FlipHook answer([&](int) {
        if (popup_active()) {
            popups.push_back(Popup_info.raw_text);
            popup_kill_any_active();
        }
    });
    {
        // Single player: the popup, then back to the main hall.
        gameseq_init();
        game_mode = GM_NORMAL;
        EXPECT_EQ(game_start_mission(), 0);
        EXPECT_EQ(popups, std::vector<std::string>{"Attempt to load the mission failed"});
        const size_t posted = runner_->posted_events().size();
        gameseq_process_events();
        ASSERT_EQ(runner_->posted_events().size(), posted + 1);
        EXPECT_EQ(runner_->posted_events().back(), GS_EVENT_MAIN_MENU);
    }
    {
        // Multiplayer: no popup and no change of screen (the game is left
        // through the network's quit request, with the load failure's own
        // reason); the player was marked for the multiplayer level before
        // the load.
        popups.clear();
        gameseq_init();
        game_mode = GM_MULTIPLAYER;
        net_players[0].flags = NPF_CONNECTED;
        local_net_player = &net_players[0];
        Player->flags &= ~0x40;
        testutil::NetworkRecorder net;
        EXPECT_EQ(game_start_mission(), 0);
        EXPECT_TRUE(popups.empty());
        EXPECT_EQ(net.calls(), std::vector<std::string>{"request_quit 0 -1 3 -1"});
        EXPECT_EQ(multi_quit_pending(), 1) << "the client leaves at its next network step";
        const size_t posted = runner_->posted_events().size();
        gameseq_process_events();
        EXPECT_EQ(runner_->posted_events().size(), posted);
        EXPECT_TRUE(Player->flags & 0x40);
        multi_quit_state_reset();
    }
    game_mode = GM_NORMAL;
    snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", MISSION);
}

TEST_F(GameLevelTest, SinglePlayerSeedsWithTheTime)
{
    const int before = (int)time(nullptr);
    game_level_init(-1);
    const int after = (int)time(nullptr);
    EXPECT_GE(Game_level_seed, before);
    EXPECT_LE(Game_level_seed, after);

    // A given seed is used as it is.
    game_level_init(1234);
    EXPECT_EQ(Game_level_seed, 1234);
    const int first = rand_counted();
    game_level_init(1234);
    EXPECT_EQ(rand_counted(), first);
}

// A fixed mission seed makes every start play alike, whatever was drawn
// before it.
TEST_F(GameLevelTest, FixedMissionSeedStartsEveryGeneratorOver)
{
    std::vector<int> draws[2];
    for (int start = 0; start < 2; start++) {
        srand((unsigned int)(start * 7919 + 3));
        for (int i = 0; i < 5 + 11 * start; i++) {
            rand_counted();
            rand_lfsr();
        }
        Game_mission_seed = 99;
        ASSERT_EQ(game_start_mission(), 1);
        for (int i = 0; i < 4; i++) {
            draws[start].push_back(rand_counted());
            draws[start].push_back(rand_lfsr());
            draws[start].push_back(seeded_rand_int(i * 37));
        }
    }
    EXPECT_EQ(draws[0], draws[1]);
}

TEST_F(GameLevelTest, MultiplayerMachinesShareTheSeededTable)
{
    game_mode = GM_MULTIPLAYER;
    netgame.rand_seed = 777;

    // Two machines start the same level: same seed, same draws, same table.
    std::vector<int> draws[2];
    std::vector<int> seeded[2];
    for (int machine = 0; machine < 2; machine++) {
        // Whatever each machine drew before the level.
        srand((unsigned int)(machine * 99991 + 5));
        for (int i = 0; i < 17 * machine; i++) {
            rand_counted();
        }
        game_level_init(-1);
        EXPECT_EQ(Game_level_seed, 777);
        for (int i = 0; i < 8; i++) {
            seeded[machine].push_back(seeded_rand_int(i * 37));
        }
        for (int i = 0; i < 8; i++) {
            draws[machine].push_back(rand_counted());
        }
    }
    EXPECT_EQ(seeded[0], seeded[1]);
    EXPECT_EQ(draws[0], draws[1]);
    game_mode = GM_NORMAL;
}

TEST_F(GameLevelTest, LevelInitRestartsTimestampsAtAnyClockDepth)
{
    for (int depth = 0; depth <= 3; depth++) {
        SCOPED_TRACE(depth);
        timestamp_reset();
        game_clock_pause_depth = 0;
        paused_ticker = -1;
        timestamp_advance(5.0f);
        for (int i = 0; i < depth; i++) {
            game_clock_pause();
        }
        game_level_init(1);
        EXPECT_EQ(game_clock_pause_depth, depth);
        // Once the clock runs again the timestamps count from their start.
        for (int i = 0; i < depth; i++) {
            game_clock_resume();
        }
        EXPECT_LT(timestamp_now(), 1000);
    }
}

// What the order gives: the clock starts over before the modules take the
// timestamps of the new level, so a start after a long flight finds the
// asteroid field's first throw due at once, not when the old clock's time
// comes round again.
TEST_F(GameLevelTest, ModulesTakeTheirTimestampsFromTheRestartedClock)
{
    runner_->step(30);
    timestamp_advance(600.0f);
    ASSERT_GT(timestamp_now(), 600000);
    ASSERT_EQ(game_start_mission(), 1);
    EXPECT_LT(timestamp_now(), 1000);
    EXPECT_LE(timestamp_until(Next_asteroid_throw), 1);
}

TEST_F(GameLevelTest, LevelInitResetsTheFrameState)
{
    game_frame_count = 50;
    mission_time = i2f(100);
    mission_not_started = 0;
    Mission_info.start_time = i2f(3);
    Cutscene_bar_flags = CUB_CUTSCENE;
    Cutscene_bar_progress = 0.5f;
    Cutscene_bar_time = 3.0f;
    Fade_type = FI_FADEOUT;
    Fade_time = 4.0f;
    Game_shudder_stamp = 99;
    Game_flash_red = 0.5f;
    Sun_glare = 1.0f;
    Big_flash_stamp = 40;
    game_level_started = 1;
    Campaign_end_after_supernova = 1;
    cheats_enabled = 1;

    game_level_init(1);
    EXPECT_EQ(game_frame_count, 0);
    EXPECT_EQ(mission_time, 0);
    EXPECT_EQ(mission_not_started, 1);
    EXPECT_EQ(Mission_info.start_time, 0);
    EXPECT_EQ(Cutscene_bar_flags, 0);
    EXPECT_EQ(Cutscene_bar_progress, 1.0f);
    EXPECT_EQ(Cutscene_bar_time, 1.0f);
    EXPECT_EQ(Fade_type, FI_NONE);
    EXPECT_EQ(Fade_time, 1.0f);
    EXPECT_EQ(Fade_tint.alpha, 0.0f);
    EXPECT_EQ(Game_shudder_stamp, -1);
    EXPECT_EQ(Game_flash_red, 0.0f);
    EXPECT_EQ(Sun_glare, 0.0f);
    EXPECT_EQ(Big_flash_stamp, 0);
    EXPECT_EQ(game_level_started, 0);
    EXPECT_EQ(Campaign_end_after_supernova, 0);
    EXPECT_EQ(cheats_enabled, 0);
    // The object table is empty again.
    EXPECT_EQ(obj_count, 0);
    EXPECT_EQ(ships_present(), 0);
}

TEST_F(GameLevelTest, PostLevelInitSetsTheAmbientLight)
{
    static int ambient[3];
    gr_screen.gf_set_ambient_light = [](int r, int g, int b) {
        ambient[0] = r;
        ambient[1] = g;
        ambient[2] = b;
    };
    Mission_info.ambient_light_level = 0x345678;
    game_post_level_init();
    EXPECT_EQ(ambient[0], 0x78);
    EXPECT_EQ(ambient[1], 0x56);
    EXPECT_EQ(ambient[2], 0x34);
    gr_screen.gf_set_ambient_light = nullptr;
}

TEST_F(GameLevelTest, LowMemoryIsReported)
{
    low_mem = 1;
    level_page_in();
    EXPECT_EQ(game_using_low_mem(), 1);
    low_mem = 0;
    EXPECT_EQ(game_using_low_mem(), 0);
}

// The close after some flight: nothing of the level plays on.
TEST_F(GameLevelTest, LevelCloseStopsWhatTheLevelPlays)
{
    runner_->step(60);
    game_level_started = 1;
    game_level_close();
    EXPECT_EQ(game_level_started, 0);
    EXPECT_EQ(Num_messages_playing, 0);
    EXPECT_EQ(Num_messages_queued, 0);
    // A second close finds nothing left to release.
    game_level_close();
    EXPECT_EQ(game_level_started, 0);
    // The runner closes the level once more at its end; start it again so
    // that close has a level.
    ASSERT_EQ(game_start_mission(), 1);
}

TEST_F(GameLevelTest, MissionStartIsAlwaysAllowed)
{
    EXPECT_EQ(game_mission_start_allowed(), 1);
    EXPECT_EQ(game_mission_start_allowed("m01.cv2"), 1);
}

// The whole start and close of a standalone server, headless.
TEST_F(GameLevelTest, HeadlessStandaloneStartAndClose)
{
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    netgame.rand_seed = 42;
    EXPECT_EQ(game_start_mission(), 1);
    EXPECT_EQ(Game_level_seed, 42);
    EXPECT_EQ(mission_not_started, 1);
    EXPECT_GT(ships_present(), 0);
    game_level_close();
    EXPECT_EQ(game_level_started, 0);
    game_mode = GM_NORMAL;
    ASSERT_EQ(game_start_mission(), 1);
}

// ---------------------------------------------------------------- loading screen

namespace {

// The bitmaps the loading screen set, in order.
std::vector<int> bitmaps_set()
{
    std::vector<int> out;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_bitmap" && !c.args.empty()) {
            out.push_back((int)c.args[0]);
        }
    }
    return out;
}

class LoadingScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        timer_init();
        timestamp_reset();
        tree = std::make_unique<bmtest::GameTree>();
        gr_screen = screen_info();
        gr_stub_init();
        Mission_info = mission_info();
        game_mode = GM_NORMAL;
    }
    void TearDown() override
    {
        game_busy_callback_set(nullptr);
        bm_close();
        tree.reset();
        gr_screen = screen_info();
        game_mode = 0;
    }
    // A loading animation of frames frames at rel, then the file layer and
    // the bitmap manager, and a renderer that draws (records) what it is given.
    void start_with_animation(const std::string &rel, int frames)
    {
        if (!rel.empty()) {
            const std::string out = tree->file(rel);
            std::filesystem::create_directories(std::filesystem::path(out).parent_path());
            bmtest::run_tool("anigen", {"-o", out, "--pattern", "bars", "--size", "16x8", "--frames",
                                        std::to_string(frames)});
        }
        tree->start();
        bm_init();
        recording_renderer::install();
        gr_screen.mode = GR_OPENGL;
    }
    std::unique_ptr<bmtest::GameTree> tree;
};

}  // namespace

TEST_F(LoadingScreenTest, NothingUnderTheStubRenderer)
{
    start_with_animation("data/interface/Loading.ani", 4);
    gr_screen.mode = GR_STUB;
    game_loading_screen_start();
    game_busy_tick();
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    EXPECT_EQ(mouse_hidden, 0);
}

TEST_F(LoadingScreenTest, AnimationReachesItsLastFrameOnTheFinalCall)
{
    start_with_animation("data/interface/Loading.ani", 10);
    for (int ticks : {0, 40, 2000}) {
        SCOPED_TRACE(ticks);
        recording_renderer::clear();
        game_loading_screen_start();
        EXPECT_EQ(mouse_hidden, 1);
        // The first call (count 0) shows frames 0 and 1.
        EXPECT_EQ(recording_renderer::count("gf_flip"), 2);
        for (int i = 0; i < ticks; i++) {
            game_busy_tick("** tick **");
        }
        // Never beyond the last frame, whatever the ticks.
        EXPECT_LE(recording_renderer::count("gf_flip"), 10);
        game_loading_screen_close();
        // Every frame shown once, the last one by the final call, each its
        // own bitmap; all of them released by the close.
        EXPECT_EQ(recording_renderer::count("gf_flip"), 10);
        const std::vector<int> frames = bitmaps_set();
        ASSERT_EQ(frames.size(), 10u);
        for (size_t i = 1; i < frames.size(); i++) {
            EXPECT_NE(frames[i], frames[i - 1]);
        }
        for (int handle : frames) {
            EXPECT_LT(bm_get_info(handle), 0) << handle;
        }
        EXPECT_EQ(mouse_hidden, 0);
        // The busy callback is gone: ticks draw nothing more.
        recording_renderer::clear();
        game_busy_tick("** after **");
        EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    }
}

TEST_F(LoadingScreenTest, BackgroundAndAnimationByResolution)
{
    // The mission names a 1024 background that exists (a 24-bit TGA, read
    // with "-jpgtga") and a 640 one that does not.
    Cmdline_jpgtga = 1;
    std::filesystem::create_directories(tree->file("data/interface"));
    bmtest::run_convert({"-size", "8x8", "xc:red", "-orient", "TopLeft", tree->file("data/interface/StormBG.tga")});
    start_with_animation("data/interface/2_Loading.ani", 3);
    SAFE_STRCPY(Mission_info.load_screen_1024, "StormBG");
    SAFE_STRCPY(Mission_info.load_screen_640, "CalmBG");
    {
        gr_screen.res = GR_1024;
        game_loading_screen_start();
        game_loading_screen_close();
        // The background is set under every one of the three frames.
        const std::vector<int> set = bitmaps_set();
        ASSERT_EQ(set.size(), 6u);
        EXPECT_EQ(recording_renderer::count("gf_flip"), 3);
        EXPECT_EQ(set[0], set[2]);
        EXPECT_EQ(set[0], set[4]);
        EXPECT_NE(set[1], set[3]);
        // Three frames and the background, all released.
        for (int handle : set) {
            EXPECT_LT(bm_get_info(handle), 0) << handle;
        }
    }
    {
        // At 640 x 480 the mission's background is missing, and so are the
        // default one and the animation of this resolution: nothing is drawn.
        gr_screen.res = GR_640;
        recording_renderer::clear();
        game_loading_screen_start();
        game_loading_screen_close();
        EXPECT_TRUE(bitmaps_set().empty());
        EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    }
    Cmdline_jpgtga = 0;
}

TEST_F(LoadingScreenTest, MissingAnimationLeavesTheScreenQuiet)
{
    start_with_animation("", 0);
    game_loading_screen_start();
    for (int i = 0; i < 20; i++) {
        game_busy_tick();
    }
    game_loading_screen_close();
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    EXPECT_EQ(mouse_hidden, 0);
}
