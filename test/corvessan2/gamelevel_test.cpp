// Mission start, level set-up, page-in with its progress lines, and level
// close, through the call observer with every owner standing in.

#include "corvessan2/corvessan2.h"

#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "graphics/grstub.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"

#include "game_calls.h"
#include "../bmpman/bm_test_util.h"

#include "bmpman/bmpman.h"
#include "io/mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <cstring>
#include <ctime>

using gametest::RecordCalls;

namespace {

void no_event(int, int) {}
void no_change(int, int) {}
void no_frame(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_change, no_change, no_frame};

class GameLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        timer_init();
        timestamp_reset();
        game_clock_pause_depth = 0;
        paused_ticker = -1;
        gameseq_set_dispatch(&Quiet_dispatch);
        gameseq_init();
        gameseq_set_state(GS_STATE_BRIEFING);
        gr_screen = screen_info();
        gr_stub_init();
        player_init();
        *Player = player();
        local_net_player = nullptr;
        net_players[0] = net_player();
        netgame = netgame_info();
        Mission_info = mission_info();
        game_mode = GM_NORMAL;
        low_mem = 0;
        Cmdline_snd_preload = 0;
        SAFE_STRCPY(Current_mission_filename, "m01.cv2");
        // No data tree: the missions fly without motion dust.
        Cmdline_nomotiondebris = 1;
    }
    void TearDown() override
    {
        Game_call_observer = nullptr;
        Cmdline_nomotiondebris = 0;
        gameseq_set_dispatch(nullptr);
        gr_screen = screen_info();
        local_net_player = nullptr;
        game_mode = 0;
        game_clock_pause_depth = 0;
        Cmdline_snd_preload = 0;
        low_mem = 0;
    }
};

}  // namespace

TEST_F(GameLevelTest, MissionStartRunsEveryStepInOrder)
{
    RecordCalls calls;
    EXPECT_EQ(game_start_mission(), 1);
    const std::vector<std::string> expected = {
        "mission_read_info", "game_loading_screen_start", "bm_load", "anim_load", "game_busy_callback_set",
        // Level set-up.
        "game_level_init", "game_busy_tick", "batch_reset", "timestamp_reset", "obj_init", "model_level_init",
        "bm_page_in_start", "brief_common_init", "weapon_level_init", "nav_level_init", "ai_level_init",
        "ship_level_init", "player_controls_level_reset", "shipfx_split_level_init", "particle_init",
        "fireball_level_init", "debris_level_init", "shield_hit_level_init", "radar_level_reset",
        "mission_goals_level_init", "mission_log_init", "messages_init", "obj_snd_level_init", "anim_level_init",
        "shockwave_level_init", "afterburner_reset_level", "scoring_level_init", "key_level_init",
        "asteroid_level_init", "control_config_clear_used", "collide_sounds_reset", "observer_init",
        "flak_level_init", "awacs_level_init", "beam_level_init", "mflash_level_init", "ssm_level_init",
        "supernova_level_init", "cameras_level_start", "shipfx_engine_wash_level_init", "shipfx_fire_light_init",
        "starfield_level_clear",
        "neb2_level_init", "lightning_level_init",
        // The mission itself.
        "game_busy_tick", "mission_load", "free_parse_text",
        // After the mission is read.
        "game_busy_tick", "game_post_level_init", "hud_mission_init", "hud_escort_rebuild", "hotkey_level_init",
        "starfield_post_level_init", "neb2_level_setup", "mission_training_init", "asteroid_create_field",
        "gr_screen.gf_set_ambient_light",
        // Page-in.
        "game_level_page_in", "game_busy_tick", "event_music_level_init", "game_busy_tick",
        "gamesnd_unload_interface_sounds", "game_busy_tick", "gamesnd_preload_common_sounds", "game_busy_tick",
        "ship_assign_sound_all", "game_busy_tick", "mission_fix_up_player_ai", "level_page_in", "game_busy_tick",
        "ship_page_in", "game_busy_tick", "weapon_page_in", "game_busy_tick", "fireball_page_in",
        "particle_page_in", "debris_page_in", "hud_page_in", "radar_preload_bitmaps", "mission_training_page_in",
        "starfield_page_in", "shockwave_page_in", "shield_hit_page_in", "asteroid_page_in", "neb2_page_in",
        "mflash_page_in", "message_pagein_voices", "model_unload_unused", "bm_page_in_stop", "game_busy_tick",
        // The loading screen goes.
        "game_loading_screen_close", "game_loading_callback", "game_busy_callback_set", "bm_release",
        "common_free_interface_palette", "gr_set_font"};
    EXPECT_EQ(calls.rec.names, expected);
    // The mission header and the mission are read from the current file.
    EXPECT_NE(calls.rec.texts_of("mission_load")[0].find("Current_mission_filename"), std::string::npos);
    EXPECT_EQ(Game_sound_env.id, 3);
    EXPECT_FLOAT_EQ(Game_sound_env.volume, 0.2f);
    EXPECT_FLOAT_EQ(Game_sound_env.damping, 0.2f);
    EXPECT_FLOAT_EQ(Game_sound_env.decay, 1.0f);
}

namespace {
std::vector<std::string> progress_lines(const gametest::CallRecorder &rec)
{
    std::vector<std::string> lines;
    for (const std::string &text : rec.texts_of("game_busy_tick")) {
        lines.push_back(gametest::quoted_argument(text));
    }
    return lines;
}
}  // namespace

TEST_F(GameLevelTest, ProgressLinesOfTheMissionStart)
{
    const std::vector<std::string> common_start = {"** starting game_level_init() **", "** starting mission_load() **",
                                                   "** starting game_post_level_init() **"};
    const std::vector<std::string> page_in = {"*** paging in ships ***", "*** paging in weapons ***",
                                              "*** paging in various effects ***"};
    {
        RecordCalls calls;
        game_start_mission();
        std::vector<std::string> expected = common_start;
        expected.insert(expected.end(), {"** setting up event music **", "** unloading interface sounds **",
                                         "** preloading common game sounds **",
                                         "** assigning sound environment for mission **",
                                         "** fixing up player/ai stuff **"});
        expected.insert(expected.end(), page_in.begin(), page_in.end());
        expected.push_back("** finished with level_page_in() **");
        EXPECT_EQ(progress_lines(calls.rec), expected);
    }
    {
        // "-snd_preload" loads the gameplay sounds too.
        Cmdline_snd_preload = 1;
        RecordCalls calls;
        game_start_mission();
        const auto lines = progress_lines(calls.rec);
        const auto at = std::find(lines.begin(), lines.end(), "** preloading gameplay sounds **");
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(*(at - 1), "** preloading common game sounds **");
        EXPECT_TRUE(calls.rec.ran("gamesnd_preload_gameplay_sounds"));
    }
    {
        // A standalone server pages in without sounds, loading screen or bitmaps.
        Cmdline_snd_preload = 0;
        game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
        RecordCalls calls;
        game_start_mission();
        std::vector<std::string> expected = common_start;
        expected.insert(expected.end(), page_in.begin(), page_in.end());
        EXPECT_EQ(progress_lines(calls.rec), expected);
        for (const char *absent : {"game_loading_screen_start", "event_music_level_init",
                                   "gamesnd_preload_common_sounds", "bm_page_in_start", "bm_page_in_stop",
                                   "model_unload_unused", "radar_level_reset", "model_level_init"}) {
            EXPECT_FALSE(calls.rec.ran(absent)) << absent;
        }
        EXPECT_TRUE(calls.rec.ran("model_unload_all"));
        EXPECT_LT(calls.rec.index("mission_fix_up_player_ai"), calls.rec.index("level_page_in"));
    }
}

// Every progress line is one tick of the busy callback that the loading
// screen installs.
namespace {
void quiet_callback(int) {}
}  // namespace

TEST_F(GameLevelTest, ProgressLinesTickTheBusyCallback)
{
    const struct {
        int mode;
        int ticks;
    } cases[] = {{GM_NORMAL, 12}, {GM_MULTIPLAYER | GM_STANDALONE_SERVER, 6}};
    for (const auto &c : cases) {
        game_mode = c.mode;
        game_busy_callback_set(quiet_callback);
        RecordCalls calls;
        // Keep this callback instead of the loading screen's.
        calls.rec.skip = {"game_loading_screen_start", "game_loading_screen_close"};
        calls.rec.run.insert("game_busy_tick");
        game_start_mission();
        EXPECT_EQ(game_busy_callback_set(nullptr), c.ticks);
        EXPECT_EQ((int)progress_lines(calls.rec).size(), c.ticks);
    }
}

TEST_F(GameLevelTest, FailedMissionLoad)
{
    {
        // Single player: the popup, then back to the main hall; the loading
        // screen does not stay up.
        RecordCalls calls;
        calls.rec.results["mission_load"] = -1;
        EXPECT_EQ(game_start_mission(), 0);
        ASSERT_EQ(calls.rec.count("popup"), 1);
        EXPECT_NE(calls.rec.texts_of("popup")[0].find("\"Attempt to load the mission failed\""), std::string::npos);
        EXPECT_NE(calls.rec.texts_of("popup")[0].find("\"&Ok\", 503"), std::string::npos);
        EXPECT_EQ(gametest::pending_events(), (std::vector<int>{GS_EVENT_MAIN_MENU}));
        EXPECT_TRUE(calls.rec.ran("game_loading_screen_close"));
        EXPECT_LT(calls.rec.index("game_loading_screen_close"), calls.rec.index("popup"));
        EXPECT_FALSE(calls.rec.ran("game_post_level_init"));
        EXPECT_FALSE(calls.rec.ran("free_parse_text"));
    }
    {
        // Multiplayer: the game is left with reason 3, no popup.
        gameseq_init();
        game_mode = GM_MULTIPLAYER;
        net_players[0].flags = NPF_CONNECTED;
        local_net_player = &net_players[0];
        RecordCalls calls;
        calls.rec.results["mission_load"] = -1;
        EXPECT_EQ(game_start_mission(), 0);
        EXPECT_FALSE(calls.rec.ran("popup"));
        ASSERT_EQ(calls.rec.count("multi_request_quit"), 1);
        EXPECT_NE(calls.rec.texts_of("multi_request_quit")[0].find("MULTI_QUIT_LOAD_FAILED"), std::string::npos);
        EXPECT_TRUE(gametest::pending_events().empty());
        // Both multiplayer bookkeeping steps ran before the load.
        EXPECT_EQ(calls.rec.count("scoring_level_init_all_players"), 2);
        EXPECT_TRUE(Player->flags & 0x40);
    }
}

TEST_F(GameLevelTest, SinglePlayerSeedsWithTheTime)
{
    RecordCalls calls;
    const int before = (int)time(nullptr);
    game_level_init(-1);
    const int after = (int)time(nullptr);
    EXPECT_GE(Game_level_seed, before);
    EXPECT_LE(Game_level_seed, after);
    EXPECT_FALSE(calls.rec.ran("seeded_rand_table_init"));

    // A given seed is used as it is.
    game_level_init(1234);
    EXPECT_EQ(Game_level_seed, 1234);
    const int first = rand_counted();
    game_level_init(1234);
    EXPECT_EQ(rand_counted(), first);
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
        RecordCalls calls;
        calls.rec.run.insert("seeded_rand_table_init");
        game_level_init(-1);
        EXPECT_EQ(Game_level_seed, 777);
        EXPECT_TRUE(calls.rec.ran("seeded_rand_table_init"));
        for (int i = 0; i < 8; i++) {
            seeded[machine].push_back(seeded_rand_int(i * 37));
        }
        for (int i = 0; i < 8; i++) {
            draws[machine].push_back(rand_counted());
        }
    }
    EXPECT_EQ(seeded[0], seeded[1]);
    EXPECT_EQ(draws[0], draws[1]);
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
        RecordCalls calls;
        calls.rec.run = {"timestamp_reset"};
        game_level_init(1);
        EXPECT_EQ(game_clock_pause_depth, depth);
        // Once the clock runs again the timestamps count from their start.
        for (int i = 0; i < depth; i++) {
            game_clock_resume();
        }
        EXPECT_LT(timestamp_now(), 1000);
    }
}

TEST_F(GameLevelTest, LevelInitResetsTheFrameState)
{
    frame_count = 50;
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

    RecordCalls calls;
    game_level_init(1);
    EXPECT_EQ(frame_count, 0);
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
}

TEST_F(GameLevelTest, PostLevelInitSetsTheAmbientLightAndRedAlertWingmen)
{
    static int ambient[3];
    gr_screen.gf_set_ambient_light = [](int r, int g, int b) {
        ambient[0] = r;
        ambient[1] = g;
        ambient[2] = b;
    };
    Mission_info.ambient_light_level = 0x345678;
    {
        RecordCalls calls;
        calls.rec.run.insert("gr_screen.gf_set_ambient_light");
        calls.rec.skip.insert("game_level_page_in");
        calls.rec.results["red_alert_mission"] = 1;
        game_post_level_init();
        EXPECT_EQ(ambient[0], 0x78);
        EXPECT_EQ(ambient[1], 0x56);
        EXPECT_EQ(ambient[2], 0x34);
        // Not in a campaign: the wingmen are not carried over.
        EXPECT_FALSE(calls.rec.ran("red_alert_restore_wingman_status"));
        EXPECT_EQ(calls.rec.names.back(), "game_level_page_in");
    }
    game_mode |= GM_CAMPAIGN_MODE;
    {
        RecordCalls calls;
        calls.rec.skip.insert("game_level_page_in");
        calls.rec.results["red_alert_mission"] = 1;
        game_post_level_init();
        EXPECT_LT(calls.rec.index("red_alert_restore_wingman_status"), calls.rec.index("game_level_page_in"));
    }
}

TEST_F(GameLevelTest, LowMemorySkipsTheMessagePageIn)
{
    low_mem = 1;
    RecordCalls calls;
    level_page_in();
    EXPECT_FALSE(calls.rec.ran("message_pagein_voices"));
    EXPECT_TRUE(calls.rec.ran("bm_page_in_stop"));
    EXPECT_EQ(game_using_low_mem(), 1);
}

TEST_F(GameLevelTest, LevelCloseReleasesEveryModuleInOrder)
{
    game_level_started = 1;
    RecordCalls calls;
    game_level_close();
    const std::vector<std::string> expected = {
        "mission_campaign_store_player_persistent", "sexp_sound_level_close", "event_music_level_close",
        "game_stop_looped_sounds", "snd_stop_all", "obj_snd_level_close", "gamesnd_unload_gameplay_sounds",
        "anim_level_close", "message_kill_all", "shockwave_level_close", "fireball_level_close",
        "mission_goals_level_close", "asteroid_level_close", "jumpnode_level_close", "flak_level_end",
        "neb2_level_close", "beam_level_end", "mflash_level_close", "briefs_free", "cameras_close",
        "subtitles_close", "trail_free_all", "audio_stream_unpause_all"};
    EXPECT_EQ(calls.rec.names, expected);
    EXPECT_EQ(game_level_started, 0);
}

TEST_F(GameLevelTest, MissionStartIsAlwaysAllowed)
{
    EXPECT_EQ(game_mission_start_allowed(), 1);
    EXPECT_EQ(game_mission_start_allowed("m01.cv2"), 1);
}

// The whole start and close with the real modules behind it (placeholders
// where they are not built), headless on the empty renderer.
TEST_F(GameLevelTest, HeadlessStandaloneStartAndClose)
{
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    netgame.rand_seed = 42;
    // Mission files are not read yet: the load alone stands in. Without a
    // data tree there is no default shockwave to load, nor a message table.
    Game_call_observer = [](const char *name, const char *, int *result) {
        if (strcmp(name, "mission_load") == 0 || strcmp(name, "shockwave_level_init") == 0) {
            *result = 0;
            return 0;
        }
        return strcmp(name, "messages_init") == 0 ? 0 : 1;
    };
    EXPECT_EQ(game_start_mission(), 1);
    EXPECT_EQ(Game_level_seed, 42);
    EXPECT_EQ(mission_not_started, 1);
    EXPECT_EQ(obj_count, 0);
    game_level_close();
    EXPECT_EQ(game_level_started, 0);
    Game_call_observer = nullptr;
}

// ---------------------------------------------------------------- loading screen

class LoadingScreenTest : public GameLevelTest {
protected:
    void SetUp() override
    {
        GameLevelTest::SetUp();
        tree = std::make_unique<bmtest::GameTree>();
    }
    void TearDown() override
    {
        bm_close();
        tree.reset();
        GameLevelTest::TearDown();
    }
    // A loading animation of frames frames at rel, then the file layer and
    // the bitmap manager on the empty renderer.
    void start_with_animation(const std::string &rel, int frames)
    {
        const std::string out = tree->file(rel);
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        bmtest::run_tool("anigen", {"-o", out, "--pattern", "bars", "--size", "16x8", "--frames",
                                    std::to_string(frames)});
        tree->start();
        bm_init();
    }
    // Lets the animation, bitmap and drawing calls of the loading screen run.
    static void run_loading(gametest::CallRecorder &rec)
    {
        rec.run.insert({"anim_load", "anim_start_frame_decoding", "anim_get_next_frame_bitmap",
                        "anim_stop_frame_decoding", "anim_free", "bm_load", "bm_release", "gr_flip",
                        "gr_screen.gf_set_bitmap", "gr_draw_bitmap", "game_busy_tick"});
    }
    std::unique_ptr<bmtest::GameTree> tree;
};

TEST_F(LoadingScreenTest, AnimationReachesItsLastFrameOnTheFinalCall)
{
    start_with_animation("data/interface/Loading.ani", 10);
    for (int ticks : {0, 40, 2000}) {
        SCOPED_TRACE(ticks);
        RecordCalls calls;
        run_loading(calls.rec);
        game_loading_screen_start();
        // The first call (count 0) shows frames 0 and 1.
        EXPECT_EQ(calls.rec.count("anim_get_next_frame_bitmap"), 2);
        EXPECT_EQ(calls.rec.count("gr_flip"), 2);
        for (int i = 0; i < ticks; i++) {
            game_busy_tick("** tick **");
        }
        // Never beyond the last frame, whatever the ticks.
        EXPECT_LE(calls.rec.count("anim_get_next_frame_bitmap"), 10);
        game_loading_screen_close();
        // Every frame shown once, the last one by the final call; each
        // frame's bitmap released when the next replaced it, the last at close.
        EXPECT_EQ(calls.rec.count("anim_get_next_frame_bitmap"), 10);
        EXPECT_EQ(calls.rec.count("gr_flip"), 10);
        EXPECT_EQ(calls.rec.count("bm_release"), 10);
        EXPECT_TRUE(calls.rec.ran("anim_stop_frame_decoding"));
        EXPECT_TRUE(calls.rec.ran("anim_free"));
        EXPECT_EQ(calls.rec.names.back(), "gr_set_font");
        EXPECT_EQ(mouse_hidden, 0);
        // The busy callback is gone: ticks do nothing more.
        calls.rec.clear();
        game_busy_tick("** after **");
        EXPECT_FALSE(calls.rec.ran("anim_get_next_frame_bitmap"));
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
        RecordCalls calls;
        run_loading(calls.rec);
        game_loading_screen_start();
        EXPECT_EQ(calls.rec.count("bm_load"), 1);
        EXPECT_NE(calls.rec.texts_of("anim_load")[0].find("\"2_Loading.ani\""), std::string::npos);
        // The background is drawn under every frame.
        EXPECT_EQ(calls.rec.count("gr_draw_bitmap"), 2 * calls.rec.count("gr_flip"));
        game_loading_screen_close();
        EXPECT_EQ(calls.rec.count("anim_get_next_frame_bitmap"), 3);
        // Three frames and the background.
        EXPECT_EQ(calls.rec.count("bm_release"), 4);
    }
    {
        // At 640 x 480 the mission's background is missing: the default is
        // tried, and is missing too; the animation of this resolution is
        // missing as well.
        gr_screen.res = GR_640;
        RecordCalls calls;
        run_loading(calls.rec);
        game_loading_screen_start();
        const auto loads = calls.rec.texts_of("bm_load");
        ASSERT_EQ(loads.size(), 2u);
        EXPECT_NE(loads[1].find("\"LoadingBG\""), std::string::npos);
        EXPECT_NE(calls.rec.texts_of("anim_load")[0].find("\"Loading.ani\""), std::string::npos);
        game_loading_screen_close();
        EXPECT_FALSE(calls.rec.ran("anim_get_next_frame_bitmap"));
        EXPECT_FALSE(calls.rec.ran("bm_release"));
    }
    Cmdline_jpgtga = 0;
}

TEST_F(LoadingScreenTest, MissingAnimationLeavesTheScreenQuiet)
{
    tree->start();
    bm_init();
    RecordCalls calls;
    run_loading(calls.rec);
    game_loading_screen_start();
    EXPECT_FALSE(calls.rec.ran("anim_start_frame_decoding"));
    EXPECT_FALSE(calls.rec.ran("anim_get_next_frame_bitmap"));
    game_loading_screen_close();
    EXPECT_FALSE(calls.rec.ran("anim_free"));
    EXPECT_FALSE(calls.rec.ran("gr_flip"));
}
