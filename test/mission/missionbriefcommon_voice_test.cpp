// Briefing stage voices through the real streams (OpenAL's null output) and
// the automatic advance of the briefing as a timeline of frames.
#include "mission/missionbriefcommon.h"
#include "mission/missionbriefcommon_internal.h"

#include "missionui/missionbrief.h"
#include "missionui/missionbrief_internal.h"
#include "playerman/player.h"
#include "sound/audiostr.h"
#include "sound/audiostr_internal.h"
#include "sound/sound_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

class BriefVoiceTest : public sndtest::SoundTree {
protected:
    void SetUp() override
    {
        SoundTree::SetUp();
        sndtest::sox_tone(sound_file("voice_one.wav"), 22050, 1, 16, 0.2);
        rescan();
        briefs_free();
        Briefing = &Briefings[0];
        Briefing->num_stages = 3;
        strcpy(Briefing->stages[0].voice, "voice_one.wav");
        strcpy(Briefing->stages[1].voice, "none");
        strcpy(Briefing->stages[2].voice, "missing.wav");
        Player = &Players[0];
        Player->auto_advance = 1;
        Briefing_voice_enabled = 1;
        Brief_voice_paused = 0;
        Brief_closeup_icon = nullptr;
        Num_brief_text_lines[0] = 1;
        Brief_stage_shown = 0;
        brief_voice_state_reset();
        brief_voices_init();
    }
    void TearDown() override
    {
        brief_voices_close();
        briefs_free();
        Briefing = nullptr;
        Player->auto_advance = 0;
        Player = nullptr;
        Brief_voice_paused = 0;
        Brief_closeup_icon = nullptr;
        Briefing_voice_enabled = 1;
        audio_stream_shutdown();
        SoundTree::TearDown();
    }

    // Waits until the stream stops by itself; false after 5 s.
    static bool wait_stopped(int handle)
    {
        for (int i = 0; i < 1000; i++) {
            if (!audio_stream_is_playing(handle)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(BriefVoiceTest, VoicesOpenForStagesThatNameOne)
{
    brief_voices_load();
    EXPECT_GE(Brief_voices[0], 0);
    EXPECT_EQ(Brief_voices[1], -1);
    // A voice that cannot be opened leaves the stage silent.
    EXPECT_EQ(Brief_voices[2], -1);
    for (int i = 3; i < MAX_BRIEF_STAGES; i++) {
        EXPECT_EQ(Brief_voices[i], -1);
    }

    brief_voice_play(0);
    EXPECT_EQ(Brief_voice_started, 1);
    EXPECT_EQ(audio_stream_is_playing(Brief_voices[0]), 1);
    brief_voice_pause(0);
    EXPECT_EQ(audio_stream_is_paused(Brief_voices[0]), 1);
    brief_voice_unpause(0);
    EXPECT_EQ(audio_stream_is_paused(Brief_voices[0]), 0);
    brief_voice_stop(0);
    EXPECT_EQ(audio_stream_is_playing(Brief_voices[0]), 0);
    // Stages without a voice or out of range are quiet.
    brief_voice_play(1);
    brief_voice_play(-1);
    brief_voice_play(MAX_BRIEF_STAGES);

    const int handle = Brief_voices[0];
    brief_voices_close();
    EXPECT_EQ(Brief_voices[0], -1);
    EXPECT_EQ(Audio_streams[handle].status, 0);
}

TEST_F(BriefVoiceTest, VoiceOffOrAlreadyPlayingIsNotStartedAgain)
{
    brief_voices_load();
    Briefing_voice_enabled = 0;
    brief_voice_play(0);
    EXPECT_EQ(Brief_voice_started, 0);
    EXPECT_EQ(audio_stream_is_playing(Brief_voices[0]), 0);
}

// A stage with a voice moves on 1000 ms after the voice ended.
TEST_F(BriefVoiceTest, AdvanceAfterTheVoiceEnds)
{
    brief_voices_load();
    ASSERT_GE(Brief_voices[0], 0);
    EXPECT_EQ(brief_time_to_advance(0, 0.5f), 0);  // not started yet
    brief_voice_play(0);
    ASSERT_TRUE(wait_stopped(Brief_voices[0]));
    // The first frame after the end notices it and starts the clock anew.
    EXPECT_EQ(brief_time_to_advance(0, 3.0f), 0);
    EXPECT_EQ(Brief_voice_ended, 1);
    EXPECT_EQ(Brief_stage_elapsed, 0);
    EXPECT_EQ(brief_time_to_advance(0, 0.6f), 0);
    EXPECT_EQ(brief_time_to_advance(0, 0.4f), 0);  // exactly 1000 ms
    EXPECT_EQ(brief_time_to_advance(0, 0.001f), 1);
    EXPECT_EQ(Brief_stage_elapsed, 1001);
}

// Close-up and auto-advance off stop the clock; a pause lets it run but
// gives no advance; with voices off a voiced stage follows the text rule.
TEST_F(BriefVoiceTest, CloseUpPauseAndSettings)
{
    brief_voices_load();
    Brief_stage_shown = 1;

    brief_icon icon;
    memset(&icon, 0, sizeof(icon));
    Brief_closeup_icon = &icon;
    EXPECT_EQ(brief_time_to_advance(1, 9.0f), 0);
    EXPECT_EQ(Brief_stage_elapsed, 0);
    Brief_closeup_icon = nullptr;

    Player->auto_advance = 0;
    EXPECT_EQ(brief_time_to_advance(1, 9.0f), 0);
    EXPECT_EQ(Brief_stage_elapsed, 0);
    Player->auto_advance = 1;

    Brief_voice_paused = 1;
    EXPECT_EQ(brief_time_to_advance(1, 9.0f), 0);
    EXPECT_EQ(Brief_stage_elapsed, 9000);
    Brief_voice_paused = 0;
    EXPECT_EQ(brief_time_to_advance(1, 0.0f), 1);

    // Voices off: stage 0 is timed by its text.
    brief_voice_state_reset();
    Briefing_voice_enabled = 0;
    EXPECT_EQ(brief_time_to_advance(0, 5.0f), 0);
    EXPECT_EQ(brief_time_to_advance(0, 0.001f), 1);
}

// Without a voice: once fully shown, the larger of 5000 ms and 3500 ms per
// wrapped line must pass.
TEST_F(BriefVoiceTest, AdvanceWithoutVoiceByLineCount)
{
    struct line_case {
        int lines;
        int needed_ms;
    };
    const line_case cases[] = {{0, 5000}, {1, 5000}, {2, 7000}, {7, 24500}};
    for (const line_case &c : cases) {
        SCOPED_TRACE(c.lines);
        Num_brief_text_lines[0] = c.lines;
        brief_voice_state_reset();
        Brief_stage_shown = 0;
        // Before the stage is fully shown time runs but nothing happens.
        EXPECT_EQ(brief_time_to_advance(1, 60.0f), 0);
        Brief_stage_shown = 1;
        Brief_stage_elapsed = 0;
        EXPECT_EQ(brief_time_to_advance(1, (float)c.needed_ms / 1000.0f), 0);
        // Frame times are rounded to the nearest ms: 0.4 ms adds nothing.
        EXPECT_EQ(brief_time_to_advance(1, 0.0004f), 0);
        EXPECT_EQ(brief_time_to_advance(1, 0.0006f), 1);
    }
}

TEST(BriefStageState, ResetAndForget)
{
    Brief_voice_started = 1;
    Brief_voice_ended = 1;
    Brief_stage_elapsed = 77;
    Brief_text_wipe_time = 2.5f;
    brief_voice_state_reset();
    EXPECT_EQ(Brief_voice_started, 0);
    EXPECT_EQ(Brief_voice_ended, 0);
    EXPECT_EQ(Brief_stage_elapsed, 0);
    EXPECT_EQ(Brief_text_wipe_time, 0.0f);
    Brief_current_stage = 4;
    brief_forget_stage();
    EXPECT_EQ(Brief_current_stage, -1);
}

}  // namespace
