// The loop briefing headless with the bundled art, scripted input and the
// recording renderer: the loop animation (or the default one) on the
// screen's own animation list, the text and voice, Accept and Decline, and
// Escape's popup that cannot itself be escaped.
#include "brief_fixture.h"

#include "anim/animplay.h"
#include "mission/missioncampaign.h"
#include "missionui/missionloopbrief.h"
#include "missionui/missionloopbrief_internal.h"
#include "sound/audiostr.h"
#include "sound/sound_fixture.h"
#include "support/recording_renderer.h"

#include <cstring>
#include <filesystem>

namespace {

using brieftest::BriefTest;
using brieftest::has;
using uitest::Input;

// Middles of the 640x480 buttons.
const int DECLINE_X = 529 + 20, DECLINE_Y = 437 + 18;
// Decline is clicked at (549, 455) and Accept at (605, 453), so only x tells the two apart.
const int ACCEPT_X = 575 + 30, ACCEPT_Y = 433 + 20;

// The campaign's text fields are released with mem_free in TearDown, so a string literal can't be
// stored there directly. The extra byte holds the terminator that strcpy writes.
char *owned(const char *text)
{
    char *copy = (char *)mem_alloc(strlen(text) + 1);
    strcpy(copy, text);
    return copy;
}

// Gives each test a three-mission campaign whose first mission has a loop, and puts the global
// Campaign back afterwards.
class LoopBriefTest : public BriefTest {
protected:
    void SetUp() override
    {
        BriefTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        testutil::copy_prefixed_files(from, to, {"LoopBrief", "2_LoopBrief", "2_Loopbrief", "LBB_", "2_LBB_", "boom"});
        rescan();
        // Saved before any field changes. The memset then drops the slot's old pointers without
        // freeing them; they stay in the saved copy, and TearDown frees only what the test put in.
        saved_campaign_ = Campaign;
        memset(&Campaign.missions[0], 0, sizeof(Campaign.missions[0]));
        Campaign.num_missions = 3;
        // Next and loop mission differ (1 and 2), so a test can read from next_mission which road
        // was taken. The -1 in loop_reentry shows whether Accept wrote it.
        Campaign.current_mission = 0;
        Campaign.next_mission = 1;
        Campaign.loop_mission = 2;
        Campaign.loop_enabled = 0;
        Campaign.loop_reentry = -1;
        Campaign.missions[0].has_mission_loop = 1;
    }
    void TearDown() override
    {
        // Reached with the screen still open when a test doesn't close it itself or a failed
        // ASSERT ends it early. Closing comes first, while the mission's strings are still
        // allocated.
        if (open_) {
            loop_brief_close();
        }
        // These must go before Campaign is assigned below, which overwrites the pointers and would
        // leak the strings.
        campaign_mission &cm = Campaign.missions[0];
        mem_free(cm.mission_loop_desc);
        mem_free(cm.mission_loop_brief_anim);
        mem_free(cm.mission_loop_brief_sound);
        Campaign = saved_campaign_;
        BriefTest::TearDown();
    }
    void open()
    {
        loop_brief_init();
        open_ = true;
        // Drops events queued up to now, so later checks can compare the whole event list with
        // just what the input caused.
        take_events();
    }
    void close()
    {
        loop_brief_close();
        open_ = false;
    }
    void step(const Input &in)
    {
        // The screen takes seconds: a 100 ms input becomes 0.1.
        const float dt = (float)in.dt_ms / 1000.0f;
        frame([dt]() { loop_brief_do_frame(dt); }, in);
    }
    std::vector<int> step_sounds(const Input &in)
    {
        const float dt = (float)in.dt_ms / 1000.0f;
        return sounds_of([dt]() { loop_brief_do_frame(dt); }, in, {18});
    }
    // A click takes three frames: hover, press, release. Only the release frame's sounds reach
    // heard_, so the click tests expect sound 18 there.
    void press(int x, int y)
    {
        step(uitest::at(x, y));
        step(uitest::press_at(x, y));
        heard_ = step_sounds(uitest::release_at(x, y));
    }

    campaign_info saved_campaign_;
    bool open_ = false;
    std::vector<int> heard_;
};

TEST_F(LoopBriefTest, TheLoopAnimationPlaysOnTheScreensOwnListElseTheDefault)
{
    struct row {
        const char *anim;
        const char *loaded;  // null: none
    };
    // A null name and a name with no file must both end at the default animation.
    const row rows[] = {{"boom", "boom.ani"}, {nullptr, "CB_default.ani"}, {"missing", "CB_default.ani"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.anim ? r.anim : "(none)");
        campaign_mission &cm = Campaign.missions[0];
        // Frees the previous row's string before it is replaced; SetUp left the pointer null for
        // the first row.
        mem_free(cm.mission_loop_brief_anim);
        cm.mission_loop_brief_anim = r.anim ? owned(r.anim) : nullptr;
        open();
        // An ASSERT, because the next line reads through the pointer.
        ASSERT_NE(Loop_brief_anim, nullptr);
        EXPECT_STRCASEEQ(Loop_brief_anim->name, r.loaded);
        ASSERT_NE(Loop_brief_anim_instance, nullptr);
        EXPECT_EQ(Loop_brief_anim_instance->screen_id, GS_STATE_LOOP_BRIEF);
        EXPECT_EQ(GS_STATE_LOOP_BRIEF, 48);
        close();
        // Close must clear both globals, or the next row's null checks could pass on stale
        // pointers.
        EXPECT_EQ(Loop_brief_anim, nullptr);
        EXPECT_EQ(Loop_brief_anim_instance, nullptr);
    }

    // Neither loads: the screen works without one.
    std::filesystem::remove(game() + "/data/interface/CB_default.ani");
    // The mission still names "missing" from the last row, so with the default's file removed
    // there is nothing left to fall back on.
    rescan();
    open();
    EXPECT_EQ(Loop_brief_anim, nullptr);
    step(uitest::wait(10));
    press(ACCEPT_X, ACCEPT_Y);
    EXPECT_TRUE(has(take_events(), GS_EVENT_START_GAME));
}

TEST_F(LoopBriefTest, TheTextIsDrawnAndTheVoicePlays)
{
    std::filesystem::create_directories(game() + "/data/voice/briefing");
    sndtest::sox_tone(game() + "/data/voice/briefing/loop_voice.wav", 22050, 1, 16, 0.3);
    // Runs after the tone is written, so the new file is there when the directory is scanned.
    rescan();
    campaign_mission &cm = Campaign.missions[0];
    cm.mission_loop_desc = owned("A derelict drifts in the Vesk belt.");
    cm.mission_loop_brief_sound = owned("loop_voice.wav");
    open();
    ASSERT_GE(Loop_brief_voice, 0);
    EXPECT_TRUE(audio_stream_is_playing(Loop_brief_voice));
    bool shown = false;
    // Allows up to 30 frames of 100 ms, 3 seconds in all, for the word to appear, and stops at the
    // first frame that draws it. Clearing each time keeps the search to one frame's calls.
    for (int i = 0; i < 30 && !shown; i++) {
        recording_renderer::clear();
        step(uitest::wait(100));
        for (const recorded_call &c : recording_renderer::calls()) {
            shown = shown || c.text.find("derelict") != std::string::npos;
        }
    }
    EXPECT_TRUE(shown);
    close();
    EXPECT_EQ(Loop_brief_voice, -1);
    audio_stream_shutdown();
}

TEST_F(LoopBriefTest, WithoutVoiceOrTextNothingIsOpenedOrDrawn)
{
    open();
    EXPECT_EQ(Loop_brief_voice, -1);
    recording_renderer::clear();
    // One 3000 ms step covers the same time as the 30 steps allowed in the voice test.
    step(uitest::wait(3000));
    for (const recorded_call &c : recording_renderer::calls()) {
        EXPECT_EQ(c.text.find("derelict"), std::string::npos);
    }
}

TEST_F(LoopBriefTest, AcceptEntersTheLoopAndDeclineKeepsTheCampaignsRoad)
{
    open();
    press(ACCEPT_X, ACCEPT_Y);
    EXPECT_TRUE(has(heard_, 18));
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_GAME});
    EXPECT_EQ(Campaign.loop_enabled, 1);
    // Accept moves the old next mission, 1, into loop_reentry and puts loop_mission, 2, in its
    // place.
    EXPECT_EQ(Campaign.loop_reentry, 1);
    EXPECT_EQ(Campaign.next_mission, 2);
    close();

    // Undoes what Accept changed, so the Decline half starts from the values SetUp gave.
    Campaign.loop_enabled = 0;
    Campaign.loop_reentry = -1;
    Campaign.next_mission = 1;
    open();
    press(DECLINE_X, DECLINE_Y);
    EXPECT_TRUE(has(heard_, 18));
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_GAME});
    EXPECT_EQ(Campaign.loop_enabled, 0);
    EXPECT_EQ(Campaign.next_mission, 1);
}

TEST_F(LoopBriefTest, EscapeAsksAndEitherAnswerReturnsToTheMainHall)
{
    struct row {
        std::vector<Input> answer;
        int loop;
    };
    // The popup's first choice is Decline; Escape does not close it.
    const row rows[] = {
        {{uitest::key_in(SDLK_RETURN)}, 0},
        {{uitest::key_in(SDLK_DOWN), uitest::key_in(SDLK_RETURN)}, 1},
        {{uitest::key_in(SDLK_ESCAPE), uitest::key_in(SDLK_DOWN), uitest::key_in(SDLK_RETURN)}, 1},
    };
    for (const row &r : rows) {
        // The answers have 1, 2 and 3 keys, so the size names the failing row.
        SCOPED_TRACE(r.answer.size());
        Campaign.loop_enabled = 0;
        Campaign.next_mission = 1;
        open();
        // The Escape frame brings up the popup, and run() feeds it the answer keys. In the third
        // row the first key is another Escape, which must leave the popup up for Down and Return
        // to pick Accept.
        const popuptest::PopupRun pr = run(r.answer, [&]() { step(uitest::key_in(SDLK_ESCAPE)); });
        EXPECT_FALSE(pr.capped);
        EXPECT_GE(pr.frames, (int)r.answer.size());
        // Compared as a whole list: even when the loop is accepted here, no start-game event may
        // come with it.
        EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_MAIN_MENU});
        EXPECT_EQ(Campaign.loop_enabled, r.loop);
        EXPECT_EQ(Campaign.next_mission, r.loop ? 2 : 1);
        close();
    }
}

}  // namespace
