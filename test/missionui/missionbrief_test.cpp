// The briefing screen headless: scripted keys and clicks on the test clock,
// the recording renderer, interface sounds, posted events and popups
// answered through the popup input hook. Stage steps and jumps with their
// sounds and transition, the automatic advance over frames, the guard after
// it, the objectives stage, the red-alert hand-over, the first-frame commit,
// Skip Training, mission variables in stage texts, and the icon close-up.
#include "brief_fixture.h"

#include "cmdline/cmdline.h"
#include "mission/missioncampaign.h"
#include "model/model.h"
#include "asteroid/asteroid.h"
#include "sexp/sexp.h"
#include "sound/audiostr.h"
#include "sound/sound_fixture.h"
#include "globalincs/gamemode.h"
#include "network/chatbox_internal.h"
#include "network/multi.h"
#include "support/chatbox_art.h"

#include <chrono>
#include <cmath>
#include <thread>
#include "missionui/missionbrief_internal.h"
#include "missionui/missionscreencommon_internal.h"
#include "mission/missionbriefcommon_internal.h"

namespace {

using brieftest::BriefTest;
using brieftest::has;
using uitest::Input;

// Fixture for the stage, timing and commit tests. Stages are added before open_briefing(), because
// opening drops stages, counts them and puts variables into their texts.
class BriefScreenTest : public BriefTest {
protected:
    // Three stages of one line each; the objectives stage makes four.
    void three_stages()
    {
        add_stage("Stage one.");
        add_stage("Stage two.");
        add_stage("Stage three.");
    }
    // Runs one frame with the key down and returns the stage as that frame leaves it; `sounds` is
    // overwritten, not added to. After a jump the result is still the old stage, since the
    // transition has only begun, so callers of a jump look at Brief_new_stage instead.
    int stage_after_key(SDLKey key, bool shift, std::vector<int> *sounds)
    {
        Input in = uitest::key_in(key);
        in.shift = shift;
        *sounds = brief_sounds(in);
        return Current_brief_stage;
    }
};

TEST_F(BriefScreenTest, OpensOnStageZeroWithTheObjectivesStageAfterTheBriefingsOwn)
{
    three_stages();
    open_briefing();
    ASSERT_TRUE(Brief_inited);
    // Three stages from the mission plus the objectives stage: 3 + 1 = 4, with indices 0 to 3.
    EXPECT_EQ(Num_brief_stages, 4);
    EXPECT_EQ(Current_brief_stage, 0);
    EXPECT_EQ(Brief_current_stage, 0);
    EXPECT_EQ(Common_current_screen, COMMON_BRIEFING_SCREEN);
    EXPECT_STRCASEEQ(Common_interface_palette_name, "BriefingPalette");
}

TEST_F(BriefScreenTest, StageKeysStepAndJumpWithTheirSounds)
{
    three_stages();
    open_briefing();
    brief_step(uitest::at(600, 300));

    struct Case {
        SDLKey key;
        bool shift;
        int from, to;
        // Sound expected on the key's own frame: 10 for a refused key, 14 for an accepted step.
        // Sound 42 belongs to the transition and must stay silent in these cases.
        int sound;
    };
    // One stage either way moves the camera directly; a jump goes through
    // the transition (checked below).
    const Case cases[] = {
        {SDLK_LEFT, false, 0, 0, 10},   // before the first: refused
        {SDLK_RIGHT, false, 0, 1, 14},  // next
        {SDLK_LEFT, false, 1, 0, 14},   // previous
        {SDLK_LEFT, true, 0, 0, 10},    // first, already there
    };
    // The cases share one open briefing and so form a chain: 0, 0, 1, 0, 0. Each `from` has to
    // equal the `to` of the row before it, so a row can't be moved or added without keeping the
    // chain intact.
    for (const Case &c : cases) {
        ASSERT_EQ(Current_brief_stage, c.from);
        std::vector<int> heard;
        const int now = stage_after_key(c.key, c.shift, &heard);
        EXPECT_EQ(now, c.to) << c.key << " shift " << c.shift;
        EXPECT_EQ(Last_brief_stage, c.to);
        EXPECT_TRUE(has(heard, c.sound)) << c.key << " shift " << c.shift;
        EXPECT_FALSE(has(heard, 42));
    }
}

TEST_F(BriefScreenTest, AJumpPlaysTheTransitionOnceAndArrivesAfterIt)
{
    three_stages();
    open_briefing();
    brief_step(uitest::at(600, 300));

    std::vector<int> heard;
    // Shift+Right asks for the last stage, index 3 of the four. The returned stage is ignored
    // because it is still 0 at this point.
    stage_after_key(SDLK_RIGHT, true, &heard);
    EXPECT_TRUE(has(heard, 14));
    EXPECT_TRUE(has(heard, 42));
    // The forward half holds the stage where it was.
    EXPECT_EQ(Brief_new_stage, 3);
    EXPECT_EQ(Current_brief_stage, 0);
    EXPECT_TRUE(Brief_start_transition);

    // Counts the frames after the key's own frame. The single transition sound was already heard
    // there, so the right total here is 0, not 1.
    int transition_sounds = 0;
    // The transition is over when no new stage is pending and neither half is running. The limit
    // of 40 frames of 50 ms, 2 s in all, keeps a transition that never ends from hanging the test;
    // the stage checks below then fail.
    for (int i = 0; i < 40 && (Brief_new_stage != -1 || Brief_start_transition || Brief_end_transition); i++) {
        if (has(brief_sounds(uitest::wait(50)), 42)) {
            transition_sounds++;
        }
    }
    EXPECT_EQ(transition_sounds, 0) << "the transition sound plays once";
    EXPECT_EQ(Current_brief_stage, 3);
    EXPECT_EQ(Last_brief_stage, 3);
    EXPECT_EQ(Brief_new_stage, -1);

    // Shift+Right on the last stage: refused.
    stage_after_key(SDLK_RIGHT, true, &heard);
    EXPECT_TRUE(has(heard, 10));
    EXPECT_EQ(Current_brief_stage, 3);
}

TEST_F(BriefScreenTest, LeavingAFlaggedStageGoesThroughTheTransition)
{
    three_stages();
    // A cut flag counts on the stage being left, in its own direction. Stage 0 cuts going forward
    // and stage 2 cuts going back, so the walk 0, 1, 2, 1 gives a cut, a plain step and a cut.
    Briefings[0].stages[0].flags = BRIEF_STAGE_CUT_FORWARD;
    Briefings[0].stages[2].flags = BRIEF_STAGE_CUT_BACKWARD;
    open_briefing();
    brief_step(uitest::at(600, 300));

    std::vector<int> heard;
    stage_after_key(SDLK_RIGHT, false, &heard);
    EXPECT_TRUE(has(heard, 42)) << "forward out of a stage cut forwards";
    // brief_until() returns the number of frames it took, or -1 if the condition never held. The
    // wait is needed because the stage number changes only within the transition, and the next key
    // must start from a settled stage 1.
    ASSERT_GT(brief_until([]() { return Brief_new_stage == -1 && Current_brief_stage == 1; }, 50, 40), 0);

    // Stage 1 has no flag: forward to 2 directly; back out of 2 is a cut.
    stage_after_key(SDLK_RIGHT, false, &heard);
    EXPECT_FALSE(has(heard, 42));
    EXPECT_EQ(Current_brief_stage, 2);
    stage_after_key(SDLK_LEFT, false, &heard);
    EXPECT_TRUE(has(heard, 42)) << "backward out of a stage cut backwards";
}

// Stages without a voice: the stage is shown once the camera has arrived and
// the text has shown for 2 s; it then moves on after 5 s, or 3.5 s a line
// when that is more.
TEST_F(BriefScreenTest, AStageWithoutVoiceAdvancesAfterItsTextTime)
{
    // The wait is the larger of 5000 ms and 3500 ms a line. One line gives 3500, so 5000 applies;
    // two lines give 7000 and three give 10500.
    const struct {
        const char *text;
        int lines;
        int wait_ms;  // after the stage is shown
    } cases[] = {
        {"One line.", 1, 5000},
        {"First line.\nSecond line.", 2, 7000},
        {"One.\nTwo.\nThree.", 3, 10500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        add_stage(c.text);
        add_stage("Next.");
        open_briefing();
        // The wait depends on the line count after the text has been split for display, so a text
        // that wrapped differently would make the expected time wrong.
        ASSERT_EQ(Num_brief_text_lines[0], c.lines);
        // Frames of 100 ms turn the frame count into time: about 20 frames make the 2000 ms, and
        // the tolerance is two frames.
        const int shown = brief_until([]() { return Brief_stage_shown != 0; }, 100, 100);
        ASSERT_GT(shown, 0);
        EXPECT_NEAR(shown * 100, 2000, 200);
        // Counting starts afresh at the frame on which the stage was shown, so the 2 s before it
        // are not included. The limit of 200 frames is 20 s, well past the longest wait of 10.5 s.
        const int advanced = brief_until([]() { return Current_brief_stage == 1; }, 100, 200);
        ASSERT_GT(advanced, 0);
        EXPECT_NEAR(advanced * 100, c.wait_ms, 150);
        // Closing the screen and freeing the stages lets the next case's text become stage 0
        // again.
        common_select_close();
        briefs_free();
    }
}

TEST_F(BriefScreenTest, NoAdvanceWhilePausedOrWithAutoAdvanceOff)
{
    add_stage("One line.");
    add_stage("Next.");
    open_briefing();
    Player->auto_advance = 0;
    // 60 frames of 200 ms are 12 s, while a one-line stage would move on after about 2 + 5 = 7 s.
    // The -1 therefore means it was held, not that the test stopped too early.
    EXPECT_EQ(brief_until([]() { return Current_brief_stage == 1; }, 200, 60), -1);
    // Automatic advance goes back on before the pause, so that the pause alone is what holds the
    // stage in the second wait.
    Player->auto_advance = 1;
    brief_pause_voice();
    EXPECT_EQ(brief_until([]() { return Current_brief_stage == 1; }, 200, 60), -1);
    brief_unpause_voice();
    EXPECT_GT(brief_until([]() { return Current_brief_stage == 1; }, 200, 60), 0);
}

TEST_F(BriefScreenTest, NextWithinHalfASecondOfAnAutomaticAdvanceIsIgnored)
{
    add_stage("One line.");
    add_stage("Two.");
    add_stage("Three.");
    open_briefing();
    // The wait ends on the very frame of the automatic advance, which makes that frame the zero
    // point for the times below.
    ASSERT_GT(brief_until([]() { return Current_brief_stage == 1; }, 100, 100), 0);

    // The key comes 100 ms after the advance, inside the half second. It must be ignored without a
    // sound: 14 would mean a step, and 10 would mean a refusal as at the last stage.
    std::vector<int> heard = brief_sounds(uitest::key_in(SDLK_RIGHT, 100));
    EXPECT_EQ(Current_brief_stage, 1);
    EXPECT_FALSE(has(heard, 14));
    EXPECT_FALSE(has(heard, 10));

    // 100 + 450 + 10 = 560 ms after the advance, the same key is past the guard and steps on.
    brief_step(uitest::wait(450));
    heard = brief_sounds(uitest::key_in(SDLK_RIGHT, 10));
    EXPECT_EQ(Current_brief_stage, 2);
    EXPECT_TRUE(has(heard, 14));
}

// A voiced stage: the voice starts 2 s into the text and the stage moves on
// 1 s after it ends.
TEST_F(BriefScreenTest, AVoicedStageAdvancesOneSecondAfterItsVoiceEnds)
{
    // The voice file has to be written before rescan(), and both have to come before
    // open_briefing(), which fills Brief_voices from the stages' voice names.
    std::filesystem::create_directories(game() + "/data/voice/briefing");
    sndtest::sox_tone(game() + "/data/voice/briefing/brief_voice.wav", 22050, 1, 16, 0.3);
    rescan();
    brief_stage &st = add_stage("A voiced stage.");
    strcpy(st.voice, "brief_voice.wav");
    add_stage("Next.");
    open_briefing();
    const int handle = Brief_voices[0];
    ASSERT_GE(handle, 0);

    const int started = brief_until([handle]() { return audio_stream_is_playing(handle) != 0; }, 100, 40);
    ASSERT_GT(started, 0);
    EXPECT_NEAR(started * 100, 2000, 150);
    // The stream plays in real time, not on the test clock, so the loop sleeps and runs no frames
    // meanwhile. It gives up after 1000 sleeps of 5 ms, about 5 s, and the assertion after it
    // catches a voice that is still playing.
    for (int i = 0; i < 1000 && audio_stream_is_playing(handle); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(audio_stream_is_playing(handle));
    const int advanced = brief_until([]() { return Current_brief_stage == 1; }, 100, 40);
    ASSERT_GT(advanced, 0);
    // The screen can notice the end of the voice only on its next frame, so the expected time is
    // that 100 ms frame plus the 1000 ms pause.
    EXPECT_NEAR(advanced * 100, 1100, 150);
    audio_stream_shutdown();
}

TEST_F(BriefScreenTest, TrainingHasNoObjectivesStageOthersEndWithIt)
{
    for (int training = 0; training < 2; training++) {
        SCOPED_TRACE(training);
        Mission_info.game_type = training ? MISSION_TYPE_TRAINING : MISSION_TYPE_SINGLE;
        add_stage("Only stage.");
        open_briefing();
        EXPECT_EQ(Num_brief_stages, training ? 1 : 2);
        // With one stage of its own, a training briefing is already at its last stage and refuses
        // the key. Otherwise the key leads to the objectives stage at index 1.
        std::vector<int> heard = brief_sounds(uitest::key_in(SDLK_RIGHT));
        if (training) {
            EXPECT_EQ(Current_brief_stage, 0);
            EXPECT_TRUE(has(heard, 10));
        } else {
            EXPECT_EQ(Current_brief_stage, 1);
            EXPECT_EQ(Brief_current_stage, 1);
            // The drawn text is kept as single coloured letters, so the first line is put together
            // again before it can be searched.
            std::string text;
            for (int i = 0; i < Brief_text_line_chars[0][0]; i++) {
                text += Brief_text_colored[0][0][i].letter;
            }
            EXPECT_NE(text.find("Please review your objectives"), std::string::npos) << text;
        }
        common_select_close();
        briefs_free();
    }
}

TEST_F(BriefScreenTest, ATrainingMissionWithoutStagesShowsTheNoBriefingText)
{
    Mission_info.game_type = MISSION_TYPE_TRAINING;
    strcpy(Current_mission_filename, "drill");
    open_briefing();
    EXPECT_EQ(Num_brief_stages, 0);
    // Drops the calls recorded while the screen opened, so that the text has to come from the one
    // frame that follows.
    recording_renderer::clear();
    brief_step(uitest::wait(10));
    bool shown = false;
    for (const recorded_call &c : recording_renderer::calls()) {
        shown = shown || c.text == "No Briefing exists for mission: drill";
    }
    EXPECT_TRUE(shown);
}

TEST_F(BriefScreenTest, ARedAlertMissionHandsOverToTheRedAlertScreen)
{
    add_stage("Stage.");
    Mission_info.flags = MISSION_FLAG_RED_ALERT;
    // brief_init() is called directly: for a red alert it posts the event and returns with
    // Brief_inited still false.
    brief_init();
    EXPECT_FALSE(Brief_inited);
    const std::vector<int> events = take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], GS_EVENT_RED_ALERT);
    // The state machine may still run a frame before it handles the event, so the frame function
    // has to cope with a briefing that was not set up, and must not set it up itself.
    brief_do_frame(0.01f);
    EXPECT_FALSE(Brief_inited);
    Mission_info.flags = 0;
}

TEST_F(BriefScreenTest, AMissionWithoutBriefingCommitsOnTheFirstFrame)
{
    add_stage("Stage.");
    Mission_info.flags = MISSION_FLAG_NO_BRIEFING;
    open_briefing();
    brief_step(uitest::wait(10));
    const std::vector<int> events = take_events();
    // The event is searched for and not expected at a fixed place, as the commit may post others
    // beside it.
    EXPECT_NE(std::find(events.begin(), events.end(), GS_EVENT_ENTER_GAME), events.end());
    Mission_info.flags = 0;
}

TEST_F(BriefScreenTest, SkipTrainingAsksFirstAndThenLeavesTheMission)
{
    Mission_info.game_type = MISSION_TYPE_TRAINING;
    add_stage("Training.");
    open_briefing();
    brief_step(uitest::at(600, 300));
    // The Skip Training button (562, 0) at 640x480.
    for (int answer = 0; answer < 2; answer++) {
        SCOPED_TRACE(answer);
        brief_step(uitest::at(600, 10));
        brief_step(uitest::press_at(600, 10));
        // Empties the event queue after the press, so the events read below come from the release
        // and the popup's answer alone.
        take_events();
        // The button acts on its release; the popup's frames get the answer.
        run({uitest::key_in(answer ? SDLK_y : SDLK_n)}, [&]() { brief_step(uitest::release_at(600, 10)); });
        const std::vector<int> events = take_events();
        if (answer) {
            ASSERT_GE(events.size(), 2u);
            EXPECT_EQ(events[0], GS_EVENT_MAIN_MENU) << "outside campaign mode";
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

// In a campaign's mission loop the Exit Loop button (at the Skip Training
// button's place) asks first; "Yes" leaves the loop and starts the campaign's
// next mission from the loop's re-entry, "No" stays. Outside a loop the
// button is not there.
class BriefExitLoopTest : public BriefScreenTest {
protected:
    void SetUp() override
    {
        // The base sets up first; the campaign values are saved and changed after it, so its own
        // set-up can't overwrite them.
        BriefScreenTest::SetUp();
        saved_mode_ = game_mode;
        saved_loop_ = Campaign.loop_enabled;
        saved_next_ = Campaign.next_mission;
        saved_current_ = Campaign.current_mission;
        saved_reentry_ = Campaign.loop_reentry;
        game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
        // Re-entry 3, current 5 and next 6 all differ, so a test can tell from next_mission
        // whether the loop was left (3) or nothing happened (6).
        Campaign.loop_reentry = 3;
        Campaign.current_mission = 5;
        Campaign.next_mission = 6;
    }
    void TearDown() override
    {
        // The briefing is taken down while the campaign values of the test still stand; the
        // globals are put back afterwards for the tests that follow.
        BriefScreenTest::TearDown();
        game_mode = saved_mode_;
        Campaign.loop_enabled = saved_loop_;
        Campaign.next_mission = saved_next_;
        Campaign.current_mission = saved_current_;
        Campaign.loop_reentry = saved_reentry_;
    }
    // Clicks the button's place and answers the popup if one comes; the
    // state events of the click.
    std::vector<int> click_and_answer(SDLKey answer)
    {
        brief_step(uitest::at(600, 10));
        brief_step(uitest::press_at(600, 10));
        take_events();
        run({uitest::key_in(answer)}, [&]() { brief_step(uitest::release_at(600, 10)); });
        return take_events();
    }
    int saved_mode_ = 0, saved_loop_ = 0, saved_next_ = 0, saved_current_ = 0, saved_reentry_ = 0;
};

TEST_F(BriefExitLoopTest, InALoopItAsksFirstAndThenLeavesTheLoop)
{
    Campaign.loop_enabled = 1;
    add_stage("Loop.");
    open_briefing();
    brief_step(uitest::at(600, 300));
    // Answering "No" posts no event and leaves the loop on, so the same open briefing can be used
    // for the "Yes" below.
    EXPECT_TRUE(click_and_answer(SDLK_n).empty());
    EXPECT_EQ(Campaign.loop_enabled, 1);
    const std::vector<int> events = click_and_answer(SDLK_y);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), GS_EVENT_START_GAME);
    EXPECT_EQ(Campaign.loop_enabled, 0);
    // Leaving the loop copies the re-entry mission 3 over the next mission 6 and clears the
    // current mission to -1.
    EXPECT_EQ(Campaign.next_mission, 3);
    EXPECT_EQ(Campaign.current_mission, -1);
}

TEST_F(BriefExitLoopTest, OutsideALoopTheButtonIsNotThere)
{
    Campaign.loop_enabled = 0;
    add_stage("No loop.");
    open_briefing();
    brief_step(uitest::at(600, 300));
    // The popup would be answered with "Yes", so if the button did work here, an event or a
    // changed next_mission would show it.
    EXPECT_TRUE(click_and_answer(SDLK_y).empty());
    EXPECT_EQ(Campaign.next_mission, 6);
}

TEST_F(BriefScreenTest, CommitKeyCommitsTheLoadout)
{
    add_stage("Stage.");
    open_briefing();
    brief_step(uitest::at(600, 300));
    // Ctrl+Enter is the commit key. The commit is finished within this frame, as
    // Common_commit_pressed is back at 0 afterwards.
    brief_step(techtest::ctrl_key(SDLK_RETURN));
    const std::vector<int> events = take_events();
    EXPECT_NE(std::find(events.begin(), events.end(), GS_EVENT_ENTER_GAME), events.end());
    EXPECT_EQ(Common_commit_pressed, 0);
}

// Variables in stage texts go into a new text of the briefing's limit: a
// text near the limit grows past the file's copy and is kept whole; one
// whose value would pass the limit keeps its reference.
TEST_F(BriefScreenTest, VariablesInStageTextsUpToTheLimit)
{
    // The variable table is global and slot 0 is overwritten, so the whole entry is kept and put
    // back at the end.
    const sexp_variable saved = Sexp_variables[0];
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_STRING;
    strcpy(Sexp_variables[0].name, "Wing");
    const std::string value(TOKEN_LENGTH - 1, 'w');
    strcpy(Sexp_variables[0].text, value.c_str());

    // "$Wing" (5 characters) becomes 31: 26 more.
    const std::string head(BRIEF_STAGE_TEXT_MAX - 1 - 26 - 5 - 1, 'a');
    // The head has BRIEF_STAGE_TEXT_MAX - 33 characters. With the space and the 31 characters of
    // the value it comes to BRIEF_STAGE_TEXT_MAX - 1, which just leaves room for the terminating
    // zero.
    const std::string fits = head + " $Wing";
    // Two characters more would make the replaced text BRIEF_STAGE_TEXT_MAX + 1 long. The text
    // must then stay exactly as written, with "$Wing" in it, and not be cut short.
    const std::string over = head + "xx $Wing";
    add_stage(fits.c_str());
    add_stage(over.c_str());
    add_stage("Alpha and $Wing and $Wing.");
    open_briefing();
    EXPECT_EQ(std::string(Briefings[0].stages[0].text), head + " " + value);
    EXPECT_EQ(std::string(Briefings[0].stages[1].text), over);
    // Both references are replaced, and the full stop after the second ends the name and is kept.
    EXPECT_EQ(std::string(Briefings[0].stages[2].text), "Alpha and " + value + " and " + value + ".");
    Sexp_variables[0] = saved;
}

TEST_F(BriefScreenTest, StagesWhoseFormulaIsFalseAreDropped)
{
    // Sets up the expression nodes first, since the stages below refer to Sexp_locked_false and
    // Sexp_locked_true. The first stage has no formula set here and has to be kept as well.
    sexp_init();
    add_stage("Kept one.");
    add_stage("Dropped.").formula = Sexp_locked_false;
    add_stage("Kept two.").formula = Sexp_locked_true;
    open_briefing();
    // Dropping a stage closes the gap: the third stage moves to index 1, so the kept stages stay
    // contiguous. With the objectives stage that makes 3.
    ASSERT_EQ(Briefings[0].num_stages, 2);
    EXPECT_STREQ(Briefings[0].stages[0].text, "Kept one.");
    EXPECT_STREQ(Briefings[0].stages[1].text, "Kept two.");
    EXPECT_EQ(Num_brief_stages, 3);
}

// ---------------------------------------------------------------- close-up

class BriefCloseupTest : public BriefTest {
protected:
    void SetUp() override
    {
        BriefTest::SetUp();
        // The flag changes the label of the close-up, so it starts from 0 whatever the command
        // line or an earlier test left in it.
        Cmdline_merova = 0;
    }
    void TearDown() override
    {
        Cmdline_merova = 0;
        // One test adds an asteroid entry to this global list; clearing it here keeps that entry
        // from later tests.
        Asteroid_info.clear();
        BriefTest::TearDown();
    }
    // The screen point of icon i of the current stage (its middle): icons
    // keep their place in the map's frame.
    static std::pair<int, int> icon_middle(int i)
    {
        // bi.x and bi.y are pixels from the map's top left corner, unlike the map positions given
        // to set_icons(). Callers open the briefing and run a frame before asking. Half the icon's
        // size is added so that the point falls inside it.
        const brief_icon &bi = Briefing->stages[Current_brief_stage].icons[i];
        int w = 0, h = 0;
        brief_get_icon_size(&w, &h, bi.type, bi.ship_class);
        return {Brief_map_rect.left + bi.x + w / 2, Brief_map_rect.top + bi.y + h / 2};
    }
    std::vector<int> click_icon(int i)
    {
        const auto p = icon_middle(i);
        std::vector<int> heard;
        // A click takes three frames: move, press, release. The sounds of all three are gathered,
        // so the caller need not know which of them made the sound.
        for (const Input &in : {uitest::at(p.first, p.second), uitest::press_at(p.first, p.second),
                                uitest::release_at(p.first, p.second)}) {
            for (int s : brief_sounds(in)) {
                heard.push_back(s);
            }
        }
        return heard;
    }
};

TEST_F(BriefCloseupTest, AClickOnAnIconOpensItsCloseUpAndTypeSevenHasNone)
{
    brief_stage &st = add_stage("Map.");
    set_icons(st, {{1, shipseltest::KESTREL, -300.0f, 200.0f}, {7, shipseltest::HERON, 300.0f, 200.0f}});
    open_briefing();
    brief_step(uitest::at(600, 450));
    brief_step(uitest::at(600, 450));

    // Type 7 is tried first, while nothing is open, so its refusal comes from the type and not
    // from a close-up already covering the map.
    std::vector<int> heard = click_icon(1);
    EXPECT_EQ(brief_closeup_active(), nullptr);
    EXPECT_TRUE(has(heard, 10));
    EXPECT_FALSE(has(heard, 16));

    heard = click_icon(0);
    ASSERT_EQ(brief_closeup_active(), &Briefing->stages[0].icons[0]);
    EXPECT_TRUE(has(heard, 16));
    EXPECT_STREQ(Brief_closeup_label, "Kestrel");

    // While it is open the map ignores clicks and the stage stays; Escape
    // closes it with the same sound.
    heard = click_icon(1);
    EXPECT_EQ(brief_closeup_active(), &Briefing->stages[0].icons[0]);
    heard = brief_sounds(uitest::key_in(SDLK_ESCAPE));
    EXPECT_EQ(brief_closeup_active(), nullptr);
    EXPECT_TRUE(has(heard, 16));
    EXPECT_TRUE(take_events().empty()) << "Escape only closed the close-up";
}

TEST_F(BriefCloseupTest, ClicksOffTheIconsOrOnTheStageButtonsOpenNothing)
{
    brief_stage &st = add_stage("Map.");
    set_icons(st, {{1, shipseltest::KESTREL, 0.0f, 200.0f}});
    open_briefing();
    brief_step(uitest::at(600, 450));
    const auto p = icon_middle(0);
    // Two points lie 60 pixels right of and below the icon's middle, and the third is a fixed
    // place on the stage buttons.
    const std::pair<int, int> misses[] = {{p.first + 60, p.second}, {p.first, p.second + 60}, {90, 120}};
    for (const auto &m : misses) {
        brief_step(uitest::at(m.first, m.second));
        brief_step(uitest::press_at(m.first, m.second));
        brief_step(uitest::release_at(m.first, m.second));
        EXPECT_EQ(brief_closeup_active(), nullptr) << m.first << "," << m.second;
    }
}

TEST_F(BriefCloseupTest, ModelEyeAndTurnPerIconType)
{
    // An icon of type 8 takes its model from Asteroid_info, so an entry is needed. It names the
    // same model file as the Mallard ship, and the eye still differs, -334 against -30: the
    // distance follows the icon's type, not just the model.
    Asteroid_info.emplace_back();
    strcpy(Asteroid_info[0].model_files[0], "mallard.tof");
    struct Case {
        int type;
        const char *label;
        const char *model;  // file of the model shown
        float eye_z;
        float period;
    };
    const Case cases[] = {
        {8, "asteroid", "mallard.tof", -334.0f, 6.0f},
        {20, "unknown", "unknownship.tof", -22.0f, 6.0f},
        {21, "unknown", "unknownship.tof", -22.0f, 6.0f},
        {33, "jump node", "subspacenode.tof", -2700.0f, 18.0f},
        {2, "Mallard", "mallard.tof", -30.0f, 6.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        brief_icon icon;
        memset(&icon, 0, sizeof(icon));
        icon.type = c.type;
        // The class is set for every row, yet types 8, 20, 21 and 33 must ignore it and show their
        // own label; type 2 uses it.
        icon.ship_class = shipseltest::MALLARD;
        ASSERT_EQ(brief_setup_closeup(&icon), 0);
        EXPECT_EQ(brief_closeup_active(), &icon);
        EXPECT_STREQ(Brief_closeup_label, c.label);
        ASSERT_GE(Brief_closeup_model, 0);
        EXPECT_STRCASEEQ(model_get_polymodel(Brief_closeup_model)->filename, c.model);
        EXPECT_FLOAT_EQ(Brief_closeup_eye.z, c.eye_z);
        EXPECT_FLOAT_EQ(Brief_closeup_turn_period, c.period);
        // Each set-up starts the heading at pi, half a turn, whatever the close-up before it had
        // reached.
        EXPECT_FLOAT_EQ(Brief_closeup_heading, 3.14159265f);
    }
    brief_icon none;
    memset(&none, 0, sizeof(none));
    none.type = 7;
    // The set-up reports failure with -1 and also leaves no close-up active, although the last row
    // of the loop had opened one.
    EXPECT_EQ(brief_setup_closeup(&none), -1);
    EXPECT_EQ(brief_closeup_active(), nullptr);
    // The close-up keeps a pointer to the caller's icon, here a local variable, so it is cleared
    // before the icon goes out of scope.
    Brief_closeup_icon = nullptr;
}

TEST_F(BriefCloseupTest, ClassKindsGetClassAppendedUnlessMerova)
{
    struct Case {
        const char *name;
        uint flags;
        int merova;
        const char *label;
    };
    // The label ends at a "#" in the name. Cargo and nav buoy flags alone get no "class", but a
    // capital ship that also carries the cargo flag does, and the merova setting turns the
    // addition off.
    const Case cases[] = {
        {"Kestrel", SCF_FIGHTER, 0, "Kestrel class"},
        {"Kestrel#2", SCF_FIGHTER, 0, "Kestrel class"},
        {"Kestrel", SCF_FIGHTER, 1, "Kestrel"},
        {"Kestrel", SCF_CARGO, 0, "Kestrel"},
        {"Kestrel", SCF_NAVBUOY, 0, "Kestrel"},
        {"Kestrel", SCF_CAPITAL | SCF_CARGO, 0, "Kestrel class"},
        {"Kestrel", SCF_AWACS, 0, "Kestrel class"},
    };
    // Name and flags of a shared class entry are changed below, so all of it is saved and then
    // restored for the other tests.
    const ship_class_info saved = Ship_classes[shipseltest::KESTREL];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        strcpy(Ship_classes[shipseltest::KESTREL].name, c.name);
        Ship_classes[shipseltest::KESTREL].flags = c.flags;
        Cmdline_merova = c.merova;
        brief_icon icon;
        memset(&icon, 0, sizeof(icon));
        icon.type = 1;
        icon.ship_class = shipseltest::KESTREL;
        ASSERT_EQ(brief_setup_closeup(&icon), 0);
        EXPECT_STREQ(Brief_closeup_label, c.label);
    }
    Ship_classes[shipseltest::KESTREL] = saved;
    Brief_closeup_icon = nullptr;
}

// The model turns one turn per period, but never more than 0.15 radians in
// a frame however long the frame.
TEST_F(BriefCloseupTest, TheHeadingStepIsCappedPerFrame)
{
    add_stage("Map.");
    open_briefing();
    struct Case {
        int type;
        float frametime;
        float step;
    };
    // The step is frametime * 2 pi / period. 0.01 s at period 6 gives about 0.0105. The long
    // frames would give 1.05 (1 s at period 6) and 0.17 (0.5 s at period 18), so both are held to
    // 0.15.
    const float two_pi = 6.28318530718f;
    const Case cases[] = {
        {1, 0.01f, 0.01f * two_pi / 6.0f},
        {33, 0.01f, 0.01f * two_pi / 18.0f},
        {1, 1.0f, 0.15f},
        {33, 0.5f, 0.15f},
    };
    brief_icon icon;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        memset(&icon, 0, sizeof(icon));
        icon.type = c.type;
        icon.ship_class = shipseltest::MALLARD;
        ASSERT_EQ(brief_setup_closeup(&icon), 0);
        // The set-up put the heading back to pi, so after f frames it is pi + f steps; for a
        // capped case the third frame gives 3.14 + 0.45 = 3.59.
        for (int f = 1; f <= 3; f++) {
            brief_render_closeup(icon.ship_class, c.frametime);
            EXPECT_NEAR(Brief_closeup_heading, 3.14159265f + f * c.step, 1e-4);
        }
    }
    // Past a whole turn the heading wraps.
    Brief_closeup_heading = two_pi - 0.05f;
    brief_render_closeup(shipseltest::MALLARD, 1.0f);
    EXPECT_NEAR(Brief_closeup_heading, 0.10f, 1e-4);
    Brief_closeup_icon = nullptr;
}


// The multiplayer briefing holds the chat box of the screens: a big box the
// client setup screen left open is kept with its lines and made small.
class BriefChatTest : public BriefTest {
protected:
    void SetUp() override
    {
        BriefTest::SetUp();
        testutil::copy_chatbox_art(game());
        // The multiplayer briefing's own mask is not bundled: a flat one.
        ASSERT_TRUE(uitest::make_flat_pcx(game() + "/data/interface/BriefMulti-m.pcx", 640, 480, "#102030"));
        // Runs after both the chat box art and the mask are in the game's folder, so that the
        // files just written are found.
        rescan();
        game_mode = GM_MULTIPLAYER;
        netgame = netgame_info();
        net_players[0] = net_player();
        // The local player is both server and host, with a second connected player beside it. The
        // pilot comes from Player, so the base set-up has to run first.
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        net_players[0].pilot = Player;
        net_players[1] = net_player();
        net_players[1].flags = NPF_CONNECTED;
        local_net_player = &net_players[0];
    }
    void TearDown() override
    {
        // The chat box goes before the base is taken down and while the network players it was
        // opened with still exist.
        chatbox_destroy();
        BriefTest::TearDown();
        net_players[0] = net_player();
        net_players[1] = net_player();
        local_net_player = nullptr;
        game_mode = GM_NORMAL;
    }
};

TEST_F(BriefChatTest, TheBriefingKeepsTheOpenChatBoxAndMakesItSmall)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_CLIENT_SETUP), 0);
    // Twelve lines are more than the small box can show, so the frame below tells both that the
    // lines were kept and which of them are visible.
    for (int i = 0; i < 12; i++) {
        chatbox_add_line(("line " + std::to_string(i)).c_str(), 1, 0);
    }
    add_stage("Stage one.");
    open_briefing();
    ASSERT_TRUE(Brief_inited);
    EXPECT_EQ(Chatbox.flags, CHATBOX_LAYOUT_SCREENS);

    std::vector<std::string> lines;
    for (const uitest::DrawnText &t : uitest::texts_drawn_by([&]() { brief_step(uitest::wait(10)); })) {
        // Picks the chat lines out of all the text of the frame by their place: x 214, within the
        // 70 pixels from y 13.
        if (t.x == 214 && t.y >= 13 && t.y < 13 + 70) {
            lines.push_back(t.text);
        }
    }
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "line 5");
    EXPECT_EQ(lines.back(), "line 11");
}

}  // namespace
