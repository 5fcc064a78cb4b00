// The red alert screen headless, with the bundled art, scripted input, the
// test clock and the recording renderer: the title's pulse over frames,
// the stage text revealed after its delay and then its voice, Continue by
// button and Ctrl+Enter, Replay Previous Mission in and outside a campaign,
// Escape, and the first-frame commit of a mission without briefing.
#include "brief_fixture.h"

#include "globalincs/gamemode.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "mission/missioncampaign.h"
#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"
#include "sound/audiostr.h"
#include "sound/sound_fixture.h"
#include "support/recording_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

using brieftest::BriefTest;
using brieftest::has;
using uitest::Input;

// Middles of the 640x480 buttons.
const int REPLAY_X = 2 + 20, REPLAY_Y = 445 + 15;
const int CONTINUE_X = 575 + 30, CONTINUE_Y = 432 + 20;

class RedAlertScreenTest : public BriefTest {
protected:
    void SetUp() override
    {
        BriefTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        testutil::copy_prefixed_files(from, to, {"RedAlert", "2_RedAlert", "RAB_", "2_RAB_"});
        rescan();
        Mission_info.flags = MISSION_FLAG_RED_ALERT;
        saved_mode_ = game_mode;
        game_mode = GM_NORMAL;
        Red_alert_flash_time = 0.0f;
        Red_alert_flash_up = 0;
    }
    void TearDown() override
    {
        red_alert_close();
        common_clear_team_pointers();
        game_mode = saved_mode_;
        Mission_info.flags = 0;
        BriefTest::TearDown();
    }
    void open()
    {
        Briefing = nullptr;
        red_alert_init();
        ASSERT_TRUE(Red_alert_inited);
        take_events();
    }
    void step(const Input &in)
    {
        const float dt = (float)in.dt_ms / 1000.0f;
        frame([dt]() { red_alert_do_frame(dt); }, in);
    }
    std::vector<int> step_sounds(const Input &in)
    {
        const float dt = (float)in.dt_ms / 1000.0f;
        return sounds_of([dt]() { red_alert_do_frame(dt); }, in, {10});
    }
    // How often the title was drawn since the renderer's log was last
    // cleared, and the colour it was last drawn in.
    static int titles_drawn()
    {
        int n = 0;
        for (const drawn_text &t : recording_renderer::texts()) {
            n += t.text == "Incoming Transmission" ? 1 : 0;
        }
        return n;
    }
    static drawn_text title_colour()
    {
        drawn_text last = {};
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.text == "Incoming Transmission") {
                last = t;
            }
        }
        return last;
    }
    static void note_titles() { recording_renderer::clear(); }
    static bool text_drawn(const std::string &t)
    {
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.text.find(t) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    int saved_mode_ = 0;
};

TEST_F(RedAlertScreenTest, TheTitlePulsesBetweenBlackAndRedEveryHalfSecond)
{
    add_stage("Orders.");
    open();
    // The colour the title is drawn in for a pulse state; the colour is
    // grey again afterwards.
    struct row {
        float flash_time;
        int up;
        int red;
    };
    const row rows[] = {{0.0f, 0, 255}, {0.125f, 0, 127}, {0.0f, 1, 0}, {0.125f, 1, 127}, {0.1875f, 1, 191}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.flash_time);
        Red_alert_flash_time = r.flash_time;
        Red_alert_flash_up = r.up;
        note_titles();
        red_alert_blit_title(0.0f);
        ASSERT_EQ(titles_drawn(), 1);
        EXPECT_EQ(title_colour().r, r.red);
        EXPECT_EQ(title_colour().g, 0);
        EXPECT_EQ(title_colour().alpha, 255);
        EXPECT_EQ(gr_screen.current_color.red, 105);
    }

    // Over frames of 125 ms: the pulse turns every 0.25 s, so a full
    // period is four frames.
    Red_alert_flash_time = 0.0f;
    Red_alert_flash_up = 0;
    std::vector<int> reds;
    for (int i = 0; i < 9; i++) {
        note_titles();
        step(uitest::wait(125));
        ASSERT_EQ(titles_drawn(), 1);
        reds.push_back(title_colour().r);
    }
    EXPECT_EQ(reds, (std::vector<int>{255, 127, 0, 127, 255, 127, 0, 127, 255}));
}

TEST_F(RedAlertScreenTest, TheTextAppearsAfterItsDelayAndTheVoiceOnlyOnceItIsShown)
{
    std::filesystem::create_directories(game() + "/data/voice/briefing");
    // Long enough to be still playing when the pause hooks run.
    sndtest::sox_tone(game() + "/data/voice/briefing/ra_orders.wav", 22050, 1, 16, 3.0);
    rescan();
    brief_stage &st = add_stage("Jump at once.");
    strcpy(st.voice, "ra_orders.wav");
    open();
    ASSERT_GE(Red_alert_voice, 0);

    recording_renderer::clear();
    step(uitest::wait(100));
    EXPECT_EQ(Red_alert_voice_started, 0);
    const int before = recording_renderer::count("gf_string");
    // Still inside the 200 ms: only labels and the title are drawn.
    recording_renderer::clear();
    step(uitest::wait(50));
    const int early = recording_renderer::count("gf_string");
    EXPECT_EQ(early, before);

    int frames = 0;
    while (!Red_alert_voice_started && frames < 60) {
        step(uitest::wait(100));
        frames++;
    }
    EXPECT_TRUE(Red_alert_voice_started);
    // The wipe takes two seconds after the delay.
    EXPECT_GE(frames * 100 + 150, 2000);
    EXPECT_LE(frames * 100 + 150, 2500);

    // The game's pause hooks pause the orders and let them go on.
    const int voice = Red_alert_voice;
    EXPECT_EQ(audio_stream_is_paused(voice), 0);
    red_alert_voice_pause();
    EXPECT_EQ(audio_stream_is_paused(voice), 1);
    red_alert_voice_unpause();
    EXPECT_EQ(audio_stream_is_paused(voice), 0);
    EXPECT_EQ(audio_stream_is_playing(voice), 1);
    red_alert_close();
    EXPECT_EQ(Red_alert_voice, -1);
    audio_stream_shutdown();
}

TEST_F(RedAlertScreenTest, ANoneVoiceOpensNoStreamAndNoStagesLeaveTheButtonsWorking)
{
    brief_stage &st = add_stage("Orders.");
    strcpy(st.voice, "None.wav");
    open();
    EXPECT_EQ(Red_alert_voice, -1);
    red_alert_close();

    briefs_free();
    open();
    step(uitest::wait(500));
    step(techtest::ctrl_key(SDLK_RETURN));
    EXPECT_TRUE(has(take_events(), GS_EVENT_ENTER_GAME));
}

TEST_F(RedAlertScreenTest, ContinueAndCtrlEnterEnterTheMissionWithThePointerCentred)
{
    add_stage("Orders.");
    for (int how = 0; how < 2; how++) {
        SCOPED_TRACE(how);
        open();
        mouse_set_pos(5, 5);
        if (how == 0) {
            step(uitest::at(CONTINUE_X, CONTINUE_Y));
            step(uitest::press_at(CONTINUE_X, CONTINUE_Y));
            step(uitest::release_at(CONTINUE_X, CONTINUE_Y));
        } else {
            step(techtest::ctrl_key(SDLK_RETURN));
        }
        const std::vector<int> events = take_events();
        EXPECT_TRUE(has(events, GS_EVENT_ENTER_GAME));
        int mx = 0, my = 0;
        mouse_get_pos(&mx, &my);
        EXPECT_EQ(mx, gr_screen.max_w / 2);
        EXPECT_EQ(my, gr_screen.max_h / 2);
        red_alert_close();
    }
}

TEST_F(RedAlertScreenTest, ReplayOutsideACampaignIsRefused)
{
    add_stage("Orders.");
    open();
    step(uitest::at(REPLAY_X, REPLAY_Y));
    step(uitest::press_at(REPLAY_X, REPLAY_Y));
    const std::vector<int> heard = step_sounds(uitest::release_at(REPLAY_X, REPLAY_Y));
    EXPECT_TRUE(has(heard, 10));
    EXPECT_TRUE(take_events().empty());
}

TEST_F(RedAlertScreenTest, ReplayInACampaignStepsBackAndStartsThePreviousMission)
{
    add_stage("Orders.");
    open();
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    // A campaign at its second mission that came from the first.
    const campaign_info saved = Campaign;
    Campaign.num_missions = 2;
    Campaign.current_mission = 1;
    Campaign.prev_mission = 0;
    red_alert_button_pressed(RED_ALERT_BUTTON_REPLAY);
    EXPECT_EQ(Campaign.current_mission, 0);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_GAME});
    // With no mission to go back to: refused.
    Campaign.prev_mission = -1;
    const std::vector<int> heard = sounds_of([]() { red_alert_button_pressed(RED_ALERT_BUTTON_REPLAY); },
                                             uitest::wait(10), {10});
    EXPECT_TRUE(has(heard, 10));
    EXPECT_TRUE(take_events().empty());
    Campaign = saved;
}

TEST_F(RedAlertScreenTest, EscapeGoesToTheMainMenu)
{
    add_stage("Orders.");
    open();
    step(uitest::key_in(SDLK_ESCAPE));
    EXPECT_TRUE(has(take_events(), GS_EVENT_MAIN_MENU));
}

TEST_F(RedAlertScreenTest, AMissionWithoutBriefingCommitsOnTheFirstFrameWithoutDrawing)
{
    add_stage("Orders.");
    Mission_info.flags |= MISSION_FLAG_NO_BRIEFING;
    open();
    recording_renderer::clear();
    step(uitest::wait(10));
    EXPECT_TRUE(has(take_events(), GS_EVENT_ENTER_GAME));
    EXPECT_FALSE(text_drawn("Incoming Transmission"));
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    EXPECT_EQ(recording_renderer::count("gf_string"), 0);
}

TEST_F(RedAlertScreenTest, ASecondInitDoesNothingAndCloseWithoutInitIsHarmless)
{
    red_alert_close();
    add_stage("Orders.");
    open();
    const int voice = Red_alert_voice;
    red_alert_init();
    EXPECT_EQ(Red_alert_voice, voice);
    red_alert_close();
    EXPECT_FALSE(Red_alert_inited);
    red_alert_close();
}

}  // namespace
