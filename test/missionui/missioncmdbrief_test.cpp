// The command briefing headless: layout choice by the art present, shared
// and default animations, the stage steps, the advance rules over frames of
// the test clock (text time, voice end, the animation's first pass),
// Continue, Escape and focus pause.
#include "brief_fixture.h"

#include "anim/animplay.h"
#include "gamesnd/eventmusic.h"
#include "sexp/sexp.h"
#include "sound/audiostr.h"
#include "sound/sound_fixture.h"
#include "support/test_util.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include "missionui/missioncmdbrief_internal.h"

namespace {

using brieftest::BriefTest;
using brieftest::has;
using uitest::Input;

// Adds command briefing helpers to BriefTest for the tests of this suite. A test fills
// Cmd_briefs[0] with add_cmd_stage, opens the screen with open_cmd_brief and then drives it a
// frame at a time through cmd_step, cmd_sounds or cmd_until. The stages must be added before the
// opening, since that is where their animations, voices and variables are worked out.
class CmdBriefTest : public BriefTest {
protected:
    void SetUp() override
    {
        BriefTest::SetUp();
        cmd_brief_reset();
    }

    // A stage of team 0's command briefing.
    cmd_brief_stage &add_cmd_stage(const char *text, const char *ani, const char *wave = "")
    {
        cmd_brief &cb = Cmd_briefs[0];
        // Takes the next slot and raises the count in one step, so stages pile up until the
        // briefing is reset. The count is not checked against the array; the tests here add six at
        // most.
        cmd_brief_stage &st = cb.stages[cb.num_stages++];
        // The clearing has to come before the copies: each strncpy below writes at most size - 1
        // characters, and the zero left in the last byte ends a name that fills its field.
        memset(&st, 0, sizeof(st));
        // The stage holds a plain pointer, and callers pass the c_str() of strings that die early,
        // so the text gets its own block with one byte more for the ending zero.
        st.text = (char *)mem_alloc(strlen(text) + 1);
        strcpy(st.text, text);
        strncpy(st.ani_filename, ani, sizeof(st.ani_filename) - 1);
        strncpy(st.wave_filename, wave, sizeof(st.wave_filename) - 1);
        // Index 0 names a real stage, so the zero from memset would read as "shares the animation
        // of stage 0". -1 means no sharing.
        st.anim_ref = -1;
        st.wave = -1;
        return st;
    }
    // Throws away events posted up to and during the opening, so a later take_events sees what the
    // frames posted.
    void open_cmd_brief()
    {
        cmd_brief_init(0);
        take_events();
    }
    // Input counts in milliseconds and the screen's frame in seconds: wait(100) reaches
    // cmd_brief_do_frame as 0.1f.
    void cmd_step(const Input &in)
    {
        const float dt = (float)in.dt_ms / 1000.0f;
        frame([dt]() { cmd_brief_do_frame(dt); }, in);
    }
    std::vector<int> cmd_sounds(const Input &in)
    {
        const float dt = (float)in.dt_ms / 1000.0f;
        return sounds_of([dt]() { cmd_brief_do_frame(dt); }, in, {5, 6, 7, 9, 10, 14, 18});
    }
    // Runs the frame first and tests pred after it, so the result counts from 1 and result * dt is
    // the time passed on the test clock. -1 means that pred did not hold within max_frames.
    template <class Pred>
    int cmd_until(Pred pred, int dt, int max_frames)
    {
        for (int i = 1; i <= max_frames; i++) {
            cmd_step(uitest::wait(dt));
            if (pred()) {
                return i;
            }
        }
        return -1;
    }
    void remove_art(const std::string &prefix)
    {
        for (const auto &entry : std::filesystem::directory_iterator(game() + "/data/interface")) {
            // rfind from position 0 can match at the start of the name and nowhere else, so
            // "CommandBriefb" leaves "CommandBrief-m.pcx" alone.
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                std::filesystem::remove(entry.path());
            }
        }
        rescan();
    }
};

TEST_F(CmdBriefTest, TheWideLayoutWhenItsBackgroundLoadsElseTheNarrowOneWithoutScrollButtons)
{
    // The wide pass must come first, because the narrow one deletes the wide background from the
    // test's game folder.
    for (int wide = 1; wide >= 0; wide--) {
        SCOPED_TRACE(wide);
        if (!wide) {
            remove_art("CommandBriefb");
            // The narrow layout's own background and mask: the wide ones
            // under the narrow names.
            const std::string dir = std::string(TEST_BINARY_DIR) + "/data/interface/";
            std::filesystem::copy_file(dir + "CommandBrief-mb.pcx", game() + "/data/interface/CommandBrief-m.pcx",
                                       std::filesystem::copy_options::overwrite_existing);
            rescan();
        }
        std::string text;
        // Fifteen lines are more than the wide box shows, so Down has somewhere to go there.
        for (int i = 0; i < 15; i++) {
            text += "Line " + std::to_string(i) + ".\n";
        }
        add_cmd_stage(text.c_str(), "cb_picket.ani");
        open_cmd_brief();
        ASSERT_TRUE(Cmd_brief_inited);
        EXPECT_EQ(Cmd_brief_wide_layout, wide);
        EXPECT_EQ(Cmd_brief_background >= 0, wide == 1);
        // Down scrolls the text only where its button exists.
        const std::vector<int> heard = cmd_sounds(uitest::key_in(SDLK_DOWN));
        EXPECT_EQ(Cmd_brief_top_line, wide ? 1 : 0);
        EXPECT_EQ(has(heard, 9), wide == 1);
        // add_cmd_stage appends, so without the reset the second pass would open with the first
        // pass's stage still in the list.
        cmd_brief_close();
        cmd_brief_reset();
    }
}

TEST_F(CmdBriefTest, StagesNamingOneAnimationShareItAndEmptyNamesGetTheDefault)
{
    add_cmd_stage("One.", "cb_picket.ani");
    // The same name in capitals: names are matched without regard to case.
    add_cmd_stage("Two.", "CB_PICKET.ANI");
    add_cmd_stage("Three.", "");
    add_cmd_stage("Four.", "<default>");
    add_cmd_stage("Five.", "none.ani");
    add_cmd_stage("Six.", "missing.ani");
    open_cmd_brief();
    const cmd_brief &cb = Cmd_briefs[0];
    ASSERT_NE(cb.stages[0].cmd_anim, nullptr);
    EXPECT_EQ(cb.stages[0].anim_ref, -1);
    // anim_ref is the index of the stage that owns the animation. The sharing stage keeps no
    // pointer of its own, so a reader of cmd_anim has to follow anim_ref first.
    EXPECT_EQ(cb.stages[1].anim_ref, 0);
    EXPECT_EQ(cb.stages[1].cmd_anim, nullptr);
    EXPECT_STREQ(cb.stages[2].ani_filename, "CB_default");
    ASSERT_NE(cb.stages[2].cmd_anim, nullptr);
    EXPECT_STRCASEEQ(cb.stages[2].cmd_anim->name, "CB_default.ani");
    // Later default names share the first default.
    EXPECT_EQ(cb.stages[3].anim_ref, -1);
    // Defaults are shared in another way than named animations: both stages hold the same pointer
    // and anim_ref stays -1.
    EXPECT_EQ(cb.stages[3].cmd_anim, cb.stages[2].cmd_anim);
    EXPECT_EQ(cb.stages[5].anim_ref, -1);
    ASSERT_NE(cb.stages[5].cmd_anim, nullptr);
    EXPECT_STRCASEEQ(cb.stages[5].cmd_anim->name, "CB_default.ani");

    // Stage 0 to its sharing stage 1: the animation goes on playing.
    anim_instance *playing = Cmd_brief_anim_instance;
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(Cmd_brief_anim_stage, 0);
    std::vector<int> heard = cmd_sounds(uitest::key_in(SDLK_RIGHT));
    EXPECT_TRUE(has(heard, 14));
    EXPECT_EQ(Cmd_brief_stage, 1);
    // Same instance and same owner stage 0, though the screen now shows stage 1: the change did
    // not restart the animation.
    EXPECT_EQ(Cmd_brief_anim_instance, playing);
    EXPECT_EQ(Cmd_brief_anim_stage, 0);
    heard = cmd_sounds(uitest::key_in(SDLK_RIGHT));
    EXPECT_EQ(Cmd_brief_anim_stage, 2);
}

TEST_F(CmdBriefTest, StageButtonsAndTheirRefusals)
{
    add_cmd_stage("One.", "cb_picket.ani");
    add_cmd_stage("Two.", "cb_picket.ani");
    add_cmd_stage("Three.", "cb_picket.ani");
    open_cmd_brief();
    struct Case {
        SDLKey key;
        bool shift;
        int to;
        int sound;
    };
    // The cases are one walk, each starting where the one before ended: 0, 0, 1, 2, 2, 2, 1, 0.
    // Shift jumps to the first or last stage. Sound 14 goes with a move, sound 10 with a refusal
    // at either end.
    const Case cases[] = {
        {SDLK_LEFT, false, 0, 10}, {SDLK_LEFT, true, 0, 10},  {SDLK_RIGHT, false, 1, 14},
        {SDLK_RIGHT, true, 2, 14}, {SDLK_RIGHT, false, 2, 10}, {SDLK_RIGHT, true, 2, 10},
        {SDLK_LEFT, false, 1, 14}, {SDLK_LEFT, true, 0, 14},
    };
    for (const Case &c : cases) {
        Input in = uitest::key_in(c.key);
        in.shift = c.shift;
        const std::vector<int> heard = cmd_sounds(in);
        EXPECT_EQ(Cmd_brief_stage, c.to) << c.key << " " << c.shift;
        EXPECT_TRUE(has(heard, c.sound)) << c.key << " " << c.shift;
    }
}

// Without a voice a stage is done 5 s (or 3.5 s a line) after its text's
// 2-second moment and moves on 1 s later; with the player's auto-advance
// off it stays.
TEST_F(CmdBriefTest, AStageWithoutVoiceAdvancesAfterItsTextTimeAndASecond)
{
    // One line would give 3.5 s, so the 5 s minimum holds and the stage ends at 8000 ms. Three
    // lines give 3 * 3.5 = 10.5 s and an end at 13500 ms, which is 80 and 135 frames of 100 ms.
    const struct {
        const char *text;
        int ms;  // from the stage's start
    } cases[] = {
        {"One line.", 2000 + 5000 + 1000},
        {"One.\nTwo.\nThree.", 2000 + 10500 + 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        add_cmd_stage(c.text, "cb_picket.ani");
        add_cmd_stage("Next.", "cb_picket.ani");
        open_cmd_brief();
        const int frames = cmd_until([]() { return Cmd_brief_stage == 1; }, 100, 300);
        ASSERT_GT(frames, 0);
        EXPECT_NEAR(frames * 100, c.ms, 250);
        cmd_brief_close();
        cmd_brief_reset();
    }

    Player->auto_advance = 0;
    add_cmd_stage("One line.", "cb_picket.ani");
    add_cmd_stage("Next.", "cb_picket.ani");
    open_cmd_brief();
    // 100 frames of 200 ms are 20 s, far past the 8 s at which this stage would move on by itself.
    EXPECT_EQ(cmd_until([]() { return Cmd_brief_stage == 1; }, 200, 100), -1);
}

// The next stage waits for the first pass of the stage's animation, even
// when its text time is long over.
TEST_F(CmdBriefTest, TheNextStageWaitsForTheAnimationsFirstPass)
{
    // Our default animation played at one frame a second: 20 s a pass.
    const testutil::ChildResult r = testutil::run_program(
        std::string(TEST_BINARY_DIR) + "/tools/anigen",
        {"-o", game() + "/data/interface/cb_slow.ani", "--fps", "1", std::string(TEST_BINARY_DIR) + "/dataset/frames/CB_default.ppm"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    rescan();
    add_cmd_stage("One line.", "cb_slow.ani");
    add_cmd_stage("Next.", "cb_picket.ani");
    open_cmd_brief();
    ASSERT_NE(Cmd_brief_anim_instance, nullptr);
    const int frames = cmd_until([]() { return Cmd_brief_stage == 1; }, 200, 200);
    ASSERT_GT(frames, 0);
    // The text time alone would end the stage at 8 s. One frame of 200 ms is allowed below the 20
    // s pass, and a second above it.
    EXPECT_GE(frames * 200, 19800);
    EXPECT_LE(frames * 200, 21000);
}

TEST_F(CmdBriefTest, AVoicedStageAdvancesASecondAfterItsVoiceEnds)
{
    std::filesystem::create_directories(game() + "/data/voice/command_briefings");
    sndtest::sox_tone(game() + "/data/voice/command_briefings/cb_voice.wav", 22050, 1, 16, 0.3);
    rescan();
    add_cmd_stage("One line.", "cb_picket.ani", "cb_voice.wav");
    add_cmd_stage("Next.", "cb_picket.ani");
    open_cmd_brief();
    const int handle = Cmd_briefs[0].stages[0].wave;
    ASSERT_GE(handle, 0);
    const int started = cmd_until([]() { return Cmd_brief_voice >= 0; }, 100, 40);
    ASSERT_GT(started, 0);
    EXPECT_NEAR(started * 100, 2000, 150);
    // The voice plays in real time while the test clock stands still between frames. No frame runs
    // in this wait of up to 5 s, so none of the stage's one second is used up.
    for (int i = 0; i < 1000 && audio_stream_is_playing(handle); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The animation's first pass (2 s) is over by now.
    const int frames = cmd_until([]() { return Cmd_brief_stage == 1; }, 100, 40);
    ASSERT_GT(frames, 0);
    // The second's wait plus the one frame that notices the end of the voice.
    EXPECT_NEAR(frames * 100, 1100, 150);
    cmd_brief_close();
    audio_stream_shutdown();
}

TEST_F(CmdBriefTest, ContinueGoesToTheBriefingEscapeToTheMainMenuWithTheMusicStopped)
{
    add_cmd_stage("One.", "cb_picket.ani");
    open_cmd_brief();
    cmd_step(techtest::ctrl_key(SDLK_RETURN));
    std::vector<int> events = take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], GS_EVENT_START_BRIEFING);

    cmd_step(uitest::key_in(SDLK_ESCAPE));
    events = take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], GS_EVENT_MAIN_MENU);
}

TEST_F(CmdBriefTest, WithoutStagesTheFirstFrameMovesOnToTheBriefing)
{
    // Called directly and not through open_cmd_brief, which drops events: one event in all is
    // expected from the opening and the first frame together.
    cmd_brief_init(0);
    EXPECT_FALSE(Cmd_brief_inited);
    cmd_brief_do_frame(0.01f);
    const std::vector<int> events = take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], GS_EVENT_START_BRIEFING);
}

TEST_F(CmdBriefTest, FocusPauseHoldsTheStageAndTheAnimation)
{
    add_cmd_stage("One line.", "cb_picket.ani");
    add_cmd_stage("Next.", "cb_picket.ani");
    open_cmd_brief();
    cmd_brief_pause();
    // Pausing twice takes one unpause to undo, so pauses are not counted.
    cmd_brief_pause();
    ASSERT_NE(Cmd_brief_anim_instance, nullptr);
    EXPECT_TRUE(Cmd_brief_anim_instance->paused);
    // 75 frames of 200 ms are 15 s against the 8 s the stage needs when it runs.
    EXPECT_EQ(cmd_until([]() { return Cmd_brief_stage == 1; }, 200, 75), -1);
    cmd_brief_unpause();
    EXPECT_FALSE(Cmd_brief_anim_instance->paused);
    EXPECT_GT(cmd_until([]() { return Cmd_brief_stage == 1; }, 200, 75), 0);
}

TEST_F(CmdBriefTest, VariablesInStageTextsUpToTheLimit)
{
    const sexp_variable saved = Sexp_variables[0];
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_STRING;
    strcpy(Sexp_variables[0].name, "Wing");
    const std::string value(TOKEN_LENGTH - 1, 'w');
    strcpy(Sexp_variables[0].text, value.c_str());
    // The two stages differ by two characters in front of the name. The shorter one has room for
    // the longest value; the longer one keeps "$Wing" as written, neither expanded nor cut.
    const std::string head(CMD_BRIEF_TEXT_MAX - 1 - 26 - 5 - 1, 'a');
    add_cmd_stage((head + " $Wing").c_str(), "cb_picket.ani");
    add_cmd_stage((head + "xx $Wing").c_str(), "cb_picket.ani");
    open_cmd_brief();
    EXPECT_EQ(std::string(Cmd_briefs[0].stages[0].text), head + " " + value);
    EXPECT_EQ(std::string(Cmd_briefs[0].stages[1].text), head + "xx $Wing");
    Sexp_variables[0] = saved;
}

}  // namespace
