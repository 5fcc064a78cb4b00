// The state dispatch of the main game file driven through the real state
// machine, with states whose screens need no data (the medals screen gets
// the two pictures it cannot open without).

#include "../bmpman/bm_test_util.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"

#include "graphics/2d.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "hud/hud.h"
#include "lab/skingui.h"
#include "io/mouse.h"
#include "menuui/mainhallmenu.h"
#include "menuui/readyroom.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "missionui/fictionviewer.h"
#include "missionui/fictionviewer_internal.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_pause.h"
#include "object/object.h"
#include "playerman/player.h"

#include "popup/popup.h"
#include "popup/popup_internal.h"
#include "support/flip_hook.h"
#include "support/mission_runner.h"
#include "corvessan2/gamestates_internal.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence_internal.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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

object Player_object;
ai_info Player_ai_record;

class GameStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fonts_before_ = Num_fonts;
        timer_init();
        timer_set_ms_source(fake_source);
        game_set_frame_wait(fake_wait);
        timestamp_reset();
        last_frame_time = 0;
        game_reset_time_compression();
        game_clock_pause_depth = 0;
        paused_ticker = -1;

        player_init();
        *Player = player();
        Player_object = object();
        Player_object.orient = vmd_identity_matrix;
        player_obj = &Player_object;
        Player_ai_record = ai_info();
        Player_ai = &Player_ai_record;
        local_net_player = nullptr;
        net_players[0] = net_player();
        netgame = netgame_info();

        game_mode = GM_NORMAL;
        Viewer_mode = 0;
        death_popup_timestamp = -1;
        death_popup_wall_time = -1;
        warpout_engine_sound = -1;
        warpout_forced = 0;
        warpout_elapsed = 0.0f;
        quick_start = 0;
        Campaign_end_after_supernova = 0;
        // Freed, then emptied as a new campaign record is.
        mission_campaign_clear();
        Campaign = campaign_info();
        for (campaign_mission &cm : Campaign.missions) {
            cm.formula = -1;
            cm.mission_loop_formula = -1;
        }
        Game_mouse_pointer = {-1, 0, -1, 0.0f, 0.0f};

        // The bundled data: the screens read their tables and art, and a
        // flight starts (and restarts) a real mission.
        world_ = std::make_unique<missionrunner::MissionRunner>();
        world_->use_bundled_data();
        // An empty mission file does not load.
        world_->mission("broken.cv2", "");
        ASSERT_TRUE(world_->world().start());
        snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", "sm-patrol.cv2");
        gameseq_init();

        // Headless, as a standalone server draws: the empty renderer.
        gr_screen = screen_info();
        gr_stub_init();
    }
    void TearDown() override
    {
        // The mission screens (briefings, loadout, red alert) stand on a
        // loaded level that only leaving them for the main hall closes: a
        // test that ends on one closes it too, or its cameras and the rest
        // of the level outlive the test.
        bool on_mission_screen = false;
        for (int state : {GS_STATE_CMD_BRIEF, GS_STATE_BRIEFING, GS_STATE_SHIP_SELECT, GS_STATE_WEAPON_SELECT,
                          GS_STATE_TEAM_SELECT, GS_STATE_RED_ALERT}) {
            on_mission_screen = on_mission_screen || gameseq_get_state() == state;
        }
        if (game_level_started || (game_mode & GM_IN_MISSION) || on_mission_screen) {
            game_level_close();
        }
        // A multiplayer pause screen the test entered and left is forgotten
        // with its chat box, as the next multiplayer level's start does.
        multi_pause_reset();
        chatbox_destroy();
        // The hall a test left open (a test may start the state machine
        // over from it) closes, as leaving its state does.
        main_hall_close();
        // The hall's music outlives its screen; it goes with the test.
        main_hall_stop_music();
        world_.reset();
        // The flight's last frame leaves the HUD shaken with the ship.
        hud_offsets_update(nullptr, 0);
        gr_screen = screen_info();
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        player_obj = nullptr;
        Player_ai = nullptr;
        local_net_player = nullptr;
        game_mode = 0;
        // A death or warp-out the test ended in leaves its view mode.
        Viewer_mode = 0;
        // The fonts the screens entered here read go with the test.
        if (fonts_before_ == 0 && Num_fonts > 0) {
            font_close();
        }
    }
    int fonts_before_ = 0;
    std::unique_ptr<missionrunner::MissionRunner> world_;

    int pass(std::initializer_list<int> events = {})
    {
        for (int e : events) {
            gameseq_post_event(e);
        }
        return gameseq_process_events();
    }

    // Entering the debriefing loads its mask and, in single player,
    // "traitor.tbl": a data tree with the bundled ones (and the font every
    // window reads).
    static void fill_debriefing_tree(bmtest::GameTree &tree)
    {
        for (const char *name : {"interface/Debrief-m.pcx", "fonts/font01.bf", "tables/traitor.tbl"}) {
            testutil::write_file(tree.file(std::string("data/") + name),
                                 testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/" + name));
        }
    }
    static void start_debriefing_tree(bmtest::GameTree &tree)
    {
        fill_debriefing_tree(tree);
        tree.start();
        bm_init();
    }

    // A multiplayer machine with the clock stopped as initialisation leaves it.
    void go_multiplayer(uint flags)
    {
        game_clock_pause();
        game_mode = GM_MULTIPLAYER;
        net_players[0].flags = flags;
        local_net_player = &net_players[0];
    }

    // Flying a single-player mission: the briefing stands before it, and the
    // clock is stopped as game initialisation leaves it.
    void start_flight()
    {
        game_clock_pause();
        pass({GS_EVENT_START_BRIEFING});
        ASSERT_EQ(gameseq_get_state(), GS_STATE_BRIEFING);
        pass({GS_EVENT_ENTER_GAME});
        ASSERT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
        ASSERT_EQ(game_clock_pause_depth, 0);
        ASSERT_TRUE(game_mode & GM_IN_MISSION);
    }
};

struct Step {
    std::vector<int> posts;
    int state;
    int depth;
    int pending;  // events left on the current level after the pass
};

struct Scenario {
    const char *what;
    std::vector<Step> steps;
};

}  // namespace

TEST_F(GameStatesTest, SequencesOfPostsAndPasses)
{
    const int MM = GS_STATE_MAIN_MENU;
    const Scenario scenarios[] = {
        {"without a last pilot the game starts at pilot selection",
         {{{GS_EVENT_GAME_INIT}, GS_STATE_INITIAL_PLAYER_SELECT, 0, 0}, {{GS_EVENT_MAIN_MENU}, MM, 0, 0}}},
        {"menus replace each other on one level",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0},
          {{GS_EVENT_SIMULATOR_ROOM}, GS_STATE_SIMULATOR_ROOM, 0, 0},
          {{GS_EVENT_MAIN_MENU}, MM, 0, 0},
          {{GS_EVENT_BARRACKS_MENU}, GS_STATE_BARRACKS_MENU, 0, 0},
          {{GS_EVENT_VIEW_MEDALS}, GS_STATE_VIEW_MEDALS, 1, 0},
          {{GS_EVENT_PREVIOUS_STATE}, GS_STATE_BARRACKS_MENU, 0, 0}}},
        {"pushed screens stack up and pop down in order",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0},
          {{GS_EVENT_OPTIONS_MENU}, GS_STATE_OPTIONS_MENU, 1, 0},
          {{GS_EVENT_CONTROL_CONFIG}, GS_STATE_CONTROL_CONFIG, 2, 0},
          {{GS_EVENT_HUD_CONFIG}, GS_STATE_HUD_CONFIG, 3, 0},
          {{GS_EVENT_GAMEPLAY_HELP}, GS_STATE_GAMEPLAY_HELP, 4, 0},
          {{GS_EVENT_PREVIOUS_STATE}, GS_STATE_HUD_CONFIG, 3, 0},
          {{GS_EVENT_PREVIOUS_STATE}, GS_STATE_CONTROL_CONFIG, 2, 0},
          {{GS_EVENT_PREVIOUS_STATE}, GS_STATE_OPTIONS_MENU, 1, 0},
          {{GS_EVENT_PREVIOUS_STATE}, MM, 0, 0}}},
        {"an event behind a push waits on its level until the pop",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0},
          {{GS_EVENT_OPTIONS_MENU, GS_EVENT_OPTIONS_MENU}, GS_STATE_OPTIONS_MENU, 1, 0},
          {{GS_EVENT_PREVIOUS_STATE}, MM, 0, 1},
          {{}, GS_STATE_OPTIONS_MENU, 1, 0},
          {{GS_EVENT_OPTIONS_MENU}, GS_STATE_OPTIONS_MENU, 1, 0}}},
        {"a pop at the bottom does nothing",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0}, {{GS_EVENT_PREVIOUS_STATE}, MM, 0, 0}}},
        {"events that change nothing are all read in one pass",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0},
          {{GS_EVENT_TOGGLE_FULLSCREEN, GS_EVENT_TOGGLE_GLIDE, 66, 999, GS_EVENT_SIMULATOR_ROOM},
           GS_STATE_SIMULATOR_ROOM, 0, 0}}},
        {"a set drops what was queued behind it",
         {{{GS_EVENT_MAIN_MENU, GS_EVENT_CREDITS, GS_EVENT_TECH_MENU}, MM, 0, 0}, {{}, MM, 0, 0}}},
        {"end game only from the flight and the debriefings",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0},
          {{GS_EVENT_END_GAME}, MM, 0, 0},
          {{GS_EVENT_DEBRIEF}, GS_STATE_DEBRIEF, 0, 0},
          {{GS_EVENT_END_GAME}, MM, 0, 0}}},
        {"blew up only after died",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0}, {{GS_EVENT_DEATH_BLEW_UP}, MM, 0, 0}}},
        {"the end of the demo returns to the main hall by itself",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0}, {{GS_EVENT_END_DEMO}, GS_STATE_END_DEMO, 0, 1}, {{}, MM, 0, 0}}},
        {"a set from a pushed screen replaces only the top level",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0},
          {{GS_EVENT_LAB}, GS_STATE_LAB, 1, 0},
          {{GS_EVENT_SIMULATOR_ROOM}, GS_STATE_SIMULATOR_ROOM, 1, 0},
          {{GS_EVENT_PREVIOUS_STATE}, MM, 0, 0}}},
        {"quit ends the loop",
         {{{GS_EVENT_MAIN_MENU}, MM, 0, 0}, {{GS_EVENT_QUIT_GAME}, GS_STATE_QUIT_GAME, 0, 0}}},
    };
    // Entering the medals, pilot selection and barracks screens and the
    // mission simulator loads their backgrounds and masks: a data tree with
    // the bundled ones.
    bmtest::GameTree tree;
    for (const char *name : {"MedalsDisplayEmpty.pcx", "Medals-m.pcx", "LoadMission-m.pcx", "ChoosePilot.pcx",
                             "ChoosePilot-m.pcx", "Barracks.pcx", "Barracks-M.pcx"}) {
        testutil::write_file(tree.file(std::string("data/interface/") + name),
                             testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/interface/" + name));
    }
    // Every window reads the interface font; a missing one takes a font
    // slot each time.
    fill_debriefing_tree(tree);
    tree.start();
    bm_init();
    for (const Scenario &sc : scenarios) {
        SCOPED_TRACE(sc.what);
        gameseq_init();
        int n = 0;
        for (const Step &st : sc.steps) {
            SCOPED_TRACE("pass " + std::to_string(++n));
            for (int e : st.posts) {
                gameseq_post_event(e);
            }
            EXPECT_EQ(gameseq_process_events(), st.state);
            EXPECT_EQ(gameseq_get_state(), st.state);
            EXPECT_EQ(gameseq_get_depth(), st.depth);
            EXPECT_EQ(gameseq_get_pending_event_count(), st.pending);
        }
        // The next scenario starts the machine over without leaving this
        // one's screen: the simulator room left open closes here, as leaving
        // its state would close it.
        if (gameseq_get_state() == GS_STATE_SIMULATOR_ROOM) {
            sim_room_close();
        }
    }
    bm_close();
}

TEST_F(GameStatesTest, OverlayStates)
{
    const int overlays[] = {3, 5, 12, 15, 17, 18, 22, 23, 31, 33, 35, 46, 50};
    int count = 0;
    for (int s = -1; s <= GS_NUM_STATES; s++) {
        count += game_state_is_overlay(s);
    }
    EXPECT_EQ(count, 13);
    for (int s : overlays) {
        EXPECT_EQ(game_state_is_overlay(s), 1) << s;
    }
}

TEST_F(GameStatesTest, OptionsOverSinglePlayerFlightStopsTheClock)
{
    start_flight();
    pass({GS_EVENT_OPTIONS_MENU});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_OPTIONS_MENU);
    EXPECT_EQ(game_clock_pause_depth, 1);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);

    pass({GS_EVENT_PREVIOUS_STATE});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(game_clock_pause_depth, 0);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);
}

TEST_F(GameStatesTest, PauseScreenStopsTheClockTwiceAndResumesTwice)
{
    start_flight();
    pass({GS_EVENT_PAUSE_GAME});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PAUSED);
    EXPECT_EQ(game_clock_pause_depth, 2);
    pass({GS_EVENT_PREVIOUS_STATE});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(game_clock_pause_depth, 0);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);
}

TEST_F(GameStatesTest, TrainingPauseRoundTripLeavesTheClockRunning)
{
    start_flight();
    Training_message_paused = 1;
    pass({GS_EVENT_TRAINING_PAUSE});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_TRAINING_PAUSED);
    EXPECT_EQ(game_clock_pause_depth, 1);

    // Leaving resumes once and entering the flight resumes again: the second
    // resume has no pause to match and must not drive the depth below zero.
    pass({GS_EVENT_PREVIOUS_STATE});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(Training_message_paused, 0);
    EXPECT_EQ(game_clock_pause_depth, 0);

    // So the next stop really stops the clock.
    pass({GS_EVENT_OPTIONS_MENU});
    EXPECT_EQ(game_clock_pause_depth, 1);
}

TEST_F(GameStatesTest, OptionsOverMultiplayerFlightKeepTheClockRunning)
{
    go_multiplayer(NPF_SERVER | NPF_NETWORKING);
    pass({GS_EVENT_MULTI_MISSION_SYNC});
    pass({GS_EVENT_ENTER_GAME});
    ASSERT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_IN_MISSION);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);
    EXPECT_EQ(game_clock_pause_depth, 0);

    pass({GS_EVENT_OPTIONS_MENU});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_OPTIONS_MENU);
    EXPECT_EQ(game_clock_pause_depth, 0);
    pass({GS_EVENT_PREVIOUS_STATE});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(game_clock_pause_depth, 0);

    // The multiplayer pause stops the clock (the pause's decision sets the
    // flag before it posts the event).
    multi_paused = 1;
    pass({GS_EVENT_MULTI_PAUSE});
    EXPECT_EQ(game_clock_pause_depth, 1);
    multi_paused = 0;
    pass({GS_EVENT_PREVIOUS_STATE});
    EXPECT_EQ(game_clock_pause_depth, 0);
}

TEST_F(GameStatesTest, EnterGameRestartsOnlyInSinglePlayer)
{
    start_flight();
    game_set_time_compression(2.0f, 0.0f);
    pass({GS_EVENT_ENTER_GAME});
    // The flight was left and entered again: the level closed, compression
    // reset, the mission started anew and the clock runs again.
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(time_compression, F1_0);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);
    EXPECT_EQ(game_clock_pause_depth, 0);

    // A restart whose mission does not load goes back to the main hall with
    // the clock stopped once, as initialisation leaves it.
    snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", "broken.cv2");
    // The failure's popup is answered as soon as it is drawn.
    std::string popup_text;
    testutil::FlipHook answer([&](int) {
        if (popup_active()) {
            popup_text = Popup_info.raw_text;
            popup_kill_any_active();
        }
    });
    pass({GS_EVENT_ENTER_GAME});
    pass();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MAIN_MENU);
    EXPECT_FALSE(game_mode & GM_IN_MISSION);
    EXPECT_EQ(game_clock_pause_depth, 1);
    EXPECT_EQ(popup_text, "Attempt to load the mission failed");
    snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", "sm-patrol.cv2");

    gameseq_init();
    game_clock_pause_depth = 0;
    game_mode = 0;
    go_multiplayer(NPF_SERVER);
    pass({GS_EVENT_MULTI_MISSION_SYNC});
    pass({GS_EVENT_ENTER_GAME});
    game_set_time_compression(2.0f, 0.0f);
    pass({GS_EVENT_ENTER_GAME});
    EXPECT_EQ(time_compression, 0x20000);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);
}

TEST_F(GameStatesTest, DeathStates)
{
    start_flight();
    Player->flags = PLAYER_FLAG_AUTO_TARGET | 0x10;
    Player_ai->target_obj = 12;
    Viewing_other_notice = 1;

    pass({GS_EVENT_DEATH_BLEW_UP});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);

    pass({GS_EVENT_DEATH_DIED});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_DEATH_DIED);
    EXPECT_TRUE(game_mode & GM_DEAD_DIED);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);

    const int now = timestamp_now();
    pass({GS_EVENT_DEATH_BLEW_UP});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_DEATH_BLEW_UP);
    EXPECT_FALSE(game_mode & GM_DEAD_DIED);
    EXPECT_TRUE(game_mode & GM_DEAD_BLEW_UP);
    EXPECT_EQ(death_popup_timestamp, now + 2500);
    EXPECT_EQ(death_popup_wall_time, -1);
    // Auto targeting is off, the player's other flags stay.
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_AUTO_TARGET);
    EXPECT_TRUE(Player->flags & 0x10);
    EXPECT_EQ(Player_ai->target_obj, -1);
    EXPECT_EQ(Viewing_other_notice, 0);

    // Ending the flight from there closes the level.
    pass({GS_EVENT_END_GAME});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MAIN_MENU);
    EXPECT_FALSE(game_mode & (GM_DEAD_BLEW_UP | GM_IN_MISSION));
}

TEST_F(GameStatesTest, MultiplayerDeathUsesTheWallClockAndClosesForTheDebriefing)
{
    bmtest::GameTree tree;
    start_debriefing_tree(tree);
    go_multiplayer(NPF_SERVER);
    pass({GS_EVENT_MULTI_MISSION_SYNC});
    pass({GS_EVENT_ENTER_GAME});
    pass({GS_EVENT_DEATH_DIED});
    EXPECT_TRUE(game_mode & GM_DEAD_DIED);
    const int before = (int)time(nullptr);
    pass({GS_EVENT_DEATH_BLEW_UP});
    const int after = (int)time(nullptr);
    EXPECT_GE(death_popup_wall_time, before);
    EXPECT_LE(death_popup_wall_time, after);

    pass({GS_EVENT_DEBRIEF});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_DEBRIEF);
    EXPECT_EQ(game_clock_pause_depth, 1);
    EXPECT_FALSE(game_mode & (GM_IN_MISSION | GM_DEAD_BLEW_UP));
    EXPECT_EQ(death_popup_wall_time, -1);
}

TEST_F(GameStatesTest, BriefingClosesTheLevelOnlyForTheMainHall)
{
    pass({GS_EVENT_START_BRIEFING});
    game_mode |= GM_IN_MISSION;
    pass({GS_EVENT_MAIN_MENU});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MAIN_MENU);
    EXPECT_FALSE(game_mode & GM_IN_MISSION);

    pass({GS_EVENT_START_BRIEFING});
    game_mode |= GM_IN_MISSION;
    pass({GS_EVENT_SHIP_SELECTION});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_SHIP_SELECT);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);
    // Leaving for the hall closes the selection screen the test opened.
    pass({GS_EVENT_MAIN_MENU});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MAIN_MENU);
}

TEST_F(GameStatesTest, QuickStartAndStart)
{
    pass({GS_EVENT_MAIN_MENU});
    pass({GS_EVENT_START_GAME_QUICK});
    EXPECT_EQ(quick_start, 1);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);

    pass({GS_EVENT_MAIN_MENU});
    death_popup_wall_time = 5;
    pass({GS_EVENT_START_GAME});
    EXPECT_EQ(quick_start, 0);
    EXPECT_EQ(death_popup_wall_time, -1);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_CMD_BRIEF);
}

// A campaign mission whose entry asks for the story: the start shows the
// story screen before anything loads; Options opens over the story and comes
// back to a new screen of it; Continue loads the mission into its command
// briefing. Without the entry's ask,
// or outside the campaign, the start goes to the command briefing.
TEST_F(GameStatesTest, AStoryEntryOfTheCampaignShowsTheStoryBeforeTheCommandBriefing)
{
    struct Case {
        bool campaign, fiction;
        int first_state;
    };
    const Case cases[] = {{true, true, GS_STATE_STORYBOOK},
                          {true, false, GS_STATE_CMD_BRIEF},
                          {false, true, GS_STATE_CMD_BRIEF}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.campaign ? "campaign" : "single mission") + (c.fiction ? ", story" : ""));
        gameseq_init();
        pass({GS_EVENT_MAIN_MENU});
        game_mode = c.campaign ? GM_CAMPAIGN_MODE : GM_NORMAL;
        Campaign.num_missions = 1;
        Campaign.current_mission = 0;
        Campaign.missions[0].fiction_viewer = c.fiction ? 1 : 0;
        // The mission read fills its header: empty, nothing was read.
        Mission_info = mission_info();
        pass({GS_EVENT_START_GAME});
        EXPECT_EQ(gameseq_get_state(), c.first_state);
        if (c.first_state != GS_STATE_STORYBOOK) {
            EXPECT_NE(Mission_info.name[0], '\0');
            EXPECT_EQ(Fiction_viewer_screen, nullptr);
            continue;
        }
        ASSERT_NE(Fiction_viewer_screen, nullptr);
        EXPECT_EQ(Fiction_viewer_screen->name, "Storybook");
        EXPECT_EQ(Mission_info.name[0], '\0') << "the story comes before the mission loads";

        pass({GS_EVENT_OPTIONS_MENU});
        EXPECT_EQ(gameseq_get_state(), GS_STATE_OPTIONS_MENU);
        EXPECT_EQ(Fiction_viewer_screen, nullptr);
        pass({GS_EVENT_PREVIOUS_STATE});
        EXPECT_EQ(gameseq_get_state(), GS_STATE_STORYBOOK);
        EXPECT_NE(Fiction_viewer_screen, nullptr);

        fiction_viewer_continue(nullptr);
        pass();
        EXPECT_EQ(gameseq_get_state(), GS_STATE_CMD_BRIEF);
        EXPECT_EQ(Fiction_viewer_screen, nullptr);
        ASSERT_NE(Mission_info.name[0], '\0');
        // Marked: a second read would put the mission's name back.
        SAFE_STRCPY(Mission_info.name, "read once");
        // The command briefing's frames go on to the briefing (this mission
        // has none), not back to the story.
        pass();
        pass();
        EXPECT_EQ(gameseq_get_state(), GS_STATE_BRIEFING);
        EXPECT_STREQ(Mission_info.name, "read once");
    }
    Campaign.missions[0].fiction_viewer = 0;
    Campaign.num_missions = 0;
    Campaign.current_mission = -1;
}

TEST_F(GameStatesTest, MainHallResetsCompressionAndStopsTheNetworkStep)
{
    game_set_time_compression(3.0f, 1.0f);
    go_multiplayer(NPF_SERVER | NPF_NETWORKING);
    pass({GS_EVENT_MAIN_MENU});
    EXPECT_EQ(time_compression, F1_0);
    EXPECT_EQ(time_compression_target, F1_0);
    EXPECT_EQ(time_compression_rate, 0);
    EXPECT_EQ(local_net_player->flags, (uint)NPF_SERVER);
}

TEST_F(GameStatesTest, DebriefingOfTheShippedCampaignsEnd)
{
    bmtest::GameTree tree;
    start_debriefing_tree(tree);
    pass({GS_EVENT_MAIN_MENU});
    Campaign_end_after_supernova = 1;
    game_mode |= GM_CAMPAIGN_MODE;
    SAFE_STRCPY(Campaign.filename, "Corvessan2");
    pass({GS_EVENT_DEBRIEF});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_END_OF_CAMPAIGN);

    gameseq_init();
    pass({GS_EVENT_MAIN_MENU});
    SAFE_STRCPY(Campaign.filename, "another");
    pass({GS_EVENT_DEBRIEF});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_DEBRIEF);
}

TEST_F(GameStatesTest, WarpOutStages)
{
    bmtest::GameTree tree;
    start_debriefing_tree(tree);
    // The ship looks along +x with its up along +y.
    Player_object.orient.rvec = {0.0f, 0.0f, -1.0f};
    Player_object.orient.uvec = {0.0f, 1.0f, 0.0f};
    Player_object.orient.fvec = {1.0f, 0.0f, 0.0f};
    Player_object.pos = {100.0f, 50.0f, 10.0f};
    pass({GS_EVENT_MAIN_MENU});
    Viewer_mode = VM_CHASE;

    pass({GS_EVENT_PLAYER_WARPOUT_START});
    EXPECT_EQ(Player->control_mode, 1);
    EXPECT_EQ(Player->saved_view_mode, VM_CHASE);
    EXPECT_EQ(warpout_forced, 0);
    EXPECT_EQ(warpout_elapsed, 0.0f);

    // A second start while under way changes nothing.
    warpout_elapsed = 1.5f;
    pass({GS_EVENT_PLAYER_WARPOUT_START});
    EXPECT_EQ(warpout_elapsed, 1.5f);

    // An event in the wrong stage turns into a stop, handled in the same pass.
    pass({GS_EVENT_PLAYER_WARPOUT_DONE_STAGE2});
    EXPECT_EQ(Player->control_mode, 0);
    EXPECT_EQ(Viewer_mode, VM_CHASE);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);

    pass({GS_EVENT_PLAYER_WARPOUT_START, GS_EVENT_PLAYER_WARPOUT_DONE_STAGE1});
    EXPECT_EQ(Player->control_mode, 2);
    EXPECT_EQ(Viewer_mode, VM_CHASE | VM_WARP_CHASE);
    EXPECT_EQ(Player->saved_view_mode, VM_CHASE);
    // 0.952 up and 1.782 back from the eye; moving up and forward.
    EXPECT_FLOAT_EQ(Warp_camera.pos.x, 100.0f - 1.782f);
    EXPECT_FLOAT_EQ(Warp_camera.pos.y, 50.0f + 0.952f);
    EXPECT_FLOAT_EQ(Warp_camera.pos.z, 10.0f);
    EXPECT_FLOAT_EQ(Warp_camera.vel.x, 14.7f);
    EXPECT_FLOAT_EQ(Warp_camera.vel.y, 5.1919f);
    EXPECT_FLOAT_EQ(Warp_camera.vel.z, 0.0f);
    EXPECT_FLOAT_EQ(Warp_camera.desired_vel.x, 14.7f);
    EXPECT_FLOAT_EQ(Warp_camera.orient.fvec.x, 1.0f);
    EXPECT_EQ(Warp_camera.clock, 0.0f);

    // An aborted warp-out puts the view back.
    pass({GS_EVENT_PLAYER_WARPOUT_STOP});
    EXPECT_EQ(Player->control_mode, 0);
    EXPECT_EQ(Viewer_mode, VM_CHASE);

    // A forced warp-out cannot be stopped and runs to the debriefing.
    pass({GS_EVENT_PLAYER_WARPOUT_START_FORCED});
    EXPECT_EQ(warpout_forced, 1);
    EXPECT_EQ(Player->control_mode, 1);
    pass({GS_EVENT_PLAYER_WARPOUT_STOP});
    EXPECT_EQ(Player->control_mode, 1);
    pass({GS_EVENT_PLAYER_WARPOUT_DONE_STAGE1});
    pass({GS_EVENT_PLAYER_WARPOUT_DONE_STAGE2});
    EXPECT_EQ(Player->control_mode, 3);
    pass({GS_EVENT_PLAYER_WARPOUT_DONE});
    EXPECT_EQ(Player->control_mode, 0);
    EXPECT_EQ(Viewer_mode, VM_CHASE);
    EXPECT_EQ(warpout_engine_sound, -1);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_DEBRIEF);
}

TEST_F(GameStatesTest, WarpOutOfADogfightGoesToItsDebriefing)
{
    // The main hall leaves multiplayer: the machine joins a dogfight after.
    pass({GS_EVENT_MAIN_MENU});
    go_multiplayer(NPF_SERVER);
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    pass({GS_EVENT_PLAYER_WARPOUT_DONE});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_DOGFIGHT_DEBRIEF);
}

TEST_F(GameStatesTest, MousePointerHidesInFlightAndAnimatesElsewhere)
{
    pass({GS_EVENT_MAIN_MENU});
    Game_mouse_pointer = {100, 4, 0, 0.0f, 1.0f};
    const int expected[] = {0, 1, 2, 3, 3, 0};
    for (int e : expected) {
        game_mouse_cursor_frame(0.25f);
        EXPECT_EQ(mouse_hidden, 0);
        EXPECT_EQ(Game_mouse_pointer.current_frame, e);
    }
    EXPECT_EQ(Game_mouse_pointer.elapsed_time, 0.0f);

    start_flight();
    Game_mouse_pointer.elapsed_time = 0.0f;
    game_mouse_cursor_frame(0.25f);
    EXPECT_EQ(mouse_hidden, 1);
    EXPECT_EQ(Game_mouse_pointer.elapsed_time, 0.0f);

    pass({GS_EVENT_OPTIONS_MENU});
    Game_mouse_pointer.elapsed_time = 0.0f;
    game_mouse_cursor_frame(0.25f);
    EXPECT_EQ(mouse_hidden, 0);
    EXPECT_EQ(Game_mouse_pointer.elapsed_time, 0.25f);
}
