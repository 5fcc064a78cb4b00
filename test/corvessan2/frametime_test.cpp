// The frame clock with a controllable millisecond source: every step is exact
// and the frame cap's wait advances the source instead of spinning.

#include "corvessan2/corvessan2.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

uint32_t Fake_ms = 0;
std::vector<unsigned int> Waits;

uint32_t fake_source()
{
    return Fake_ms;
}

void fake_wait(unsigned int ms)
{
    Waits.push_back(ms);
    Fake_ms += ms;
}

// The timer's conversion of milliseconds to 16.16 seconds.
fix fx(uint32_t ms)
{
    return (fix)(uint32_t)(((uint64_t)ms * 65536) / 1000);
}

fix fix_product(fix a, fix b)
{
    return (fix)(((int64_t)a * b) >> 16);
}

class FrameTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        timer_init();
        timer_set_ms_source(fake_source);
        game_set_frame_wait(fake_wait);
        Fake_ms = 1000;
        Waits.clear();
        timestamp_reset();

        frametime_fix = 0;
        flFrametime = 0.0f;
        flRealframetime = 0.0f;
        last_frame_time = 0;
        game_reset_time_compression();
        time_compression_locked = 0;
        game_total_time = 0;
        mission_time = 0;
        game_clock_pause_depth = 0;
        paused_elapsed = 0;
        paused_ticker = -1;
        framerate_cap = 120;
        mission_not_started = 0;
        game_frame_count = 0;
        game_skill_level = 1;
        standalone_framerate = 0;
        game_mode = 0;
        Cmdline_no_fps_capping = 0;
        Cmdline_fps = 0;
    }
    void TearDown() override
    {
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        timestamp_reset();
        game_mode = 0;
        Cmdline_no_fps_capping = 0;
    }

    // One frame measured after ms milliseconds.
    void frame_after(uint32_t ms, int state = GS_STATE_MAIN_MENU)
    {
        Fake_ms += ms;
        game_set_frametime(state);
    }
};

}  // namespace

TEST_F(FrameTimeTest, FirstFrameIsOneThirtiethAndSetsTheBase)
{
    game_set_frametime(GS_STATE_MAIN_MENU);
    EXPECT_EQ(frametime_fix, 0x888);
    EXPECT_FLOAT_EQ(flFrametime, 2184.0f / 65536.0f);
    EXPECT_FLOAT_EQ(flRealframetime, 2184.0f / 65536.0f);
    EXPECT_EQ(last_frame_time, fx(1000));
    EXPECT_TRUE(Waits.empty());
    EXPECT_EQ(game_total_time, 0x888);
    // The game clock moved by the step in whole milliseconds.
    EXPECT_EQ(timestamp_now(), 2 + 33);
}

TEST_F(FrameTimeTest, MeasuredCappedAndClampedSteps)
{
    const fix MEASURED = -1;
    struct Case {
        const char *what;
        uint32_t delta_ms;
        int cap;
        int no_capping;
        fix expected;       // MEASURED: the clock's own difference
        int expected_wait;  // -1: no wait
    } cases[] = {
        {"5 ms at 120 fps waits and takes the cap", 5, 120, 0, 0x10000 / 120, 3},
        {"10 ms is longer than the cap", 10, 120, 0, MEASURED, -1},
        {"5 ms without capping", 5, 120, 1, MEASURED, -1},
        {"cap 0 means no cap", 5, 0, 0, MEASURED, -1},
        {"5 ms at 60 fps", 5, 60, 0, 0x10000 / 60, 11},
        {"half a second is clamped", 500, 120, 0, 0x4000, -1},
        {"exactly a quarter second", 250, 120, 0, 0x4000, -1},
        {"two seconds are clamped", 2000, 120, 0, 0x4000, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        last_frame_time = 0;
        game_set_frametime(GS_STATE_MAIN_MENU);
        Waits.clear();
        framerate_cap = c.cap;
        Cmdline_no_fps_capping = c.no_capping;

        const uint32_t start = Fake_ms;
        frame_after(c.delta_ms);
        const fix expected = c.expected == MEASURED ? fx(start + c.delta_ms) - fx(start) : c.expected;
        EXPECT_EQ(frametime_fix, expected);
        EXPECT_FLOAT_EQ(flRealframetime, (float)expected / 65536.0f);
        if (c.expected_wait < 0) {
            EXPECT_TRUE(Waits.empty());
            EXPECT_EQ(last_frame_time, fx(start + c.delta_ms));
        } else {
            ASSERT_EQ(Waits.size(), 1u);
            EXPECT_EQ((int)Waits[0], c.expected_wait);
            // The base is read again after the wait.
            EXPECT_EQ(last_frame_time, fx(start + c.delta_ms + c.expected_wait));
        }
    }
}

TEST_F(FrameTimeTest, NextFrameMeasuresFromAfterTheCapWait)
{
    game_set_frametime(GS_STATE_MAIN_MENU);
    frame_after(5);
    ASSERT_EQ(Waits.size(), 1u);
    const uint32_t after_wait = Fake_ms;
    frame_after(20);
    EXPECT_EQ(frametime_fix, fx(after_wait + 20) - fx(after_wait));
}

TEST_F(FrameTimeTest, BeforeMissionStartFlightStepsAreAQuarterSecond)
{
    game_set_frametime(GS_STATE_GAME_PLAY);
    mission_not_started = 1;
    frame_after(5, GS_STATE_GAME_PLAY);
    EXPECT_EQ(frametime_fix, 0x4000);
    EXPECT_TRUE(Waits.empty());

    // Other states measure as usual.
    frame_after(20, GS_STATE_BRIEFING);
    EXPECT_EQ(frametime_fix, fx(Fake_ms) - fx(Fake_ms - 20));

    mission_not_started = 0;
    frame_after(20, GS_STATE_GAME_PLAY);
    EXPECT_EQ(frametime_fix, fx(Fake_ms) - fx(Fake_ms - 20));
}

TEST_F(FrameTimeTest, ClampComesBeforeCompression)
{
    game_set_frametime(GS_STATE_MAIN_MENU);
    game_set_time_compression(2.0f, 0.0f);
    EXPECT_EQ(time_compression, 0x20000);
    EXPECT_EQ(time_compression_target, 0x20000);
    EXPECT_EQ(time_compression_rate, 0);

    const int ticker = timestamp_now();
    const fix total = game_total_time;
    frame_after(500);
    EXPECT_FLOAT_EQ(flRealframetime, 0.25f);
    EXPECT_EQ(frametime_fix, 0x8000);
    EXPECT_FLOAT_EQ(flFrametime, 0.5f);
    EXPECT_EQ(timestamp_now(), ticker + 500);
    EXPECT_EQ(game_total_time, total + 0x8000);
}

TEST_F(FrameTimeTest, CompressionRampsWithoutOvershoot)
{
    struct Ramp {
        const char *what;
        float start;
        float target;
        float seconds;
        std::vector<fix> expected;  // compression after each quarter-second frame
    } ramps[] = {
        {"1 to 4 over 2 s moves 0.375 a frame and stops at 4", 1.0f, 4.0f, 2.0f,
         {0x16000, 0x1C000, 0x22000, 0x28000, 0x2E000, 0x34000, 0x3A000, 0x40000, 0x40000}},
        {"1 to 2 over 0.3 s stops at 2", 1.0f, 2.0f, 0.3f, {65536 + 54613, 0x20000, 0x20000}},
        {"4 to 1 over 1 s", 4.0f, 1.0f, 1.0f, {0x34000, 0x28000, 0x1C000, 0x10000, 0x10000}},
        // The negative product rounds down, as the 16.16 multiply does.
        {"2 to 1 over 0.3 s stops at 1", 2.0f, 1.0f, 0.3f, {131072 - 54614, 0x10000, 0x10000}},
    };
    for (const Ramp &r : ramps) {
        SCOPED_TRACE(r.what);
        last_frame_time = 0;
        game_set_frametime(GS_STATE_MAIN_MENU);
        game_set_time_compression(r.start, 0.0f);
        game_set_time_compression(r.target, r.seconds);
        EXPECT_EQ(time_compression, (fix)(r.start * 65536.0f));
        EXPECT_EQ(time_compression_target, (fix)(r.target * 65536.0f));
        for (fix expected : r.expected) {
            frame_after(250);
            EXPECT_EQ(time_compression, expected);
            // The ramp uses the uncompressed step; the step uses the new value.
            EXPECT_EQ(frametime_fix, fix_product(0x4000, expected));
            EXPECT_FLOAT_EQ(flRealframetime, 0.25f);
        }
    }
}

TEST_F(FrameTimeTest, CompressionWithoutRateStaysPut)
{
    game_set_frametime(GS_STATE_MAIN_MENU);
    time_compression = 0x18000;
    time_compression_target = 0x20000;
    time_compression_rate = 0;
    frame_after(100);
    EXPECT_EQ(time_compression, 0x18000);

    game_scale_time_compression(2.0f);
    EXPECT_EQ(time_compression, 0x30000);
    EXPECT_EQ(time_compression_target, 0x30000);
    EXPECT_EQ(time_compression_rate, 0);

    game_reset_time_compression();
    EXPECT_EQ(time_compression, F1_0);
    EXPECT_EQ(time_compression_target, F1_0);
    EXPECT_EQ(time_compression_rate, 0);

    game_set_time_compression_lock(1);
    EXPECT_EQ(time_compression_locked, 1);
    game_set_time_compression_lock(0);
    EXPECT_EQ(time_compression_locked, 0);
}

TEST_F(FrameTimeTest, PausesNestAndRestoreTheBaseAndTicker)
{
    game_set_frametime(GS_STATE_MAIN_MENU);  // t = 1000
    frame_after(100);                        // t = 1100
    const int ticker_at_stop = timestamp_now();

    Fake_ms = 1150;
    game_clock_pause();
    EXPECT_EQ(game_clock_pause_depth, 1);
    EXPECT_EQ(paused_elapsed, fx(1150) - fx(1100));
    EXPECT_EQ(paused_ticker, ticker_at_stop);

    Fake_ms = 2000;
    game_clock_pause();
    EXPECT_EQ(game_clock_pause_depth, 2);
    EXPECT_EQ(paused_elapsed, fx(1150) - fx(1100));

    // Frames measured while stopped (the death states) move the ticker.
    frame_after(100);
    EXPECT_NE(timestamp_now(), ticker_at_stop);

    Fake_ms = 5000;
    game_clock_resume();
    EXPECT_EQ(game_clock_pause_depth, 1);
    EXPECT_EQ(paused_ticker, ticker_at_stop);

    Fake_ms = 6000;
    game_clock_resume();
    EXPECT_EQ(game_clock_pause_depth, 0);
    EXPECT_EQ(paused_ticker, -1);
    EXPECT_EQ(last_frame_time, fx(6000) - (fx(1150) - fx(1100)));
    EXPECT_EQ(timestamp_now(), ticker_at_stop);

    // The first frame after the pause counts only the 50 ms before the stop.
    frame_after(30);
    EXPECT_EQ(frametime_fix, fx(6030) - fx(6000) + fx(1150) - fx(1100));
}

TEST_F(FrameTimeTest, ResumeWithoutPauseIsRefused)
{
    game_set_frametime(GS_STATE_MAIN_MENU);
    frame_after(100);
    const fix base = last_frame_time;
    const int ticker = timestamp_now();

    Fake_ms += 5000;
    game_clock_resume();
    EXPECT_EQ(game_clock_pause_depth, 0);
    EXPECT_EQ(last_frame_time, base);
    EXPECT_EQ(timestamp_now(), ticker);

    // A later pause still stops the clock and its resume starts it again.
    game_clock_pause();
    EXPECT_EQ(game_clock_pause_depth, 1);
    const int stopped_ticker = timestamp_now();
    Fake_ms += 1000;
    game_clock_resume();
    EXPECT_EQ(game_clock_pause_depth, 0);
    EXPECT_EQ(timestamp_now(), stopped_ticker);
}

TEST_F(FrameTimeTest, PauseBeforeAnyFrameKeepsNoNegativeElapsedTime)
{
    // A base in the future (a screen reset it) must not give negative time.
    last_frame_time = fx(Fake_ms + 500);
    game_clock_pause();
    EXPECT_EQ(paused_elapsed, 0);
    game_clock_resume();
    EXPECT_EQ(last_frame_time, fx(Fake_ms));
}

TEST_F(FrameTimeTest, TotalTimeStartsAgainNearTheTop)
{
    game_set_frametime(GS_STATE_MAIN_MENU);
    game_total_time = 0x7fff0000 - 1;
    frame_after(100);
    EXPECT_EQ(game_total_time, 0x7fff0000 - 1 + (fx(1100) - fx(1000)));
    EXPECT_EQ(game_get_total_time(), game_total_time);

    game_total_time = 0x7fff0000;
    frame_after(100);
    EXPECT_EQ(game_total_time, frametime_fix);
}

TEST_F(FrameTimeTest, MissionTimeAdvancesByTheCompressedStep)
{
    game_set_frametime(GS_STATE_MAIN_MENU);
    game_set_time_compression(2.0f, 0.0f);
    frame_after(100);
    mission_time = 0x10000;
    game_advance_mission_time();
    EXPECT_EQ(mission_time, 0x10000 + 2 * (fx(1100) - fx(1000)));
}

TEST_F(FrameTimeTest, StandaloneServerHoldsItsOwnRate)
{
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    standalone_framerate = 10;
    game_set_frametime(GS_STATE_MULTI_STD_WAIT);
    Waits.clear();
    const fix base = last_frame_time;
    frame_after(20, GS_STATE_MULTI_STD_WAIT);
    ASSERT_EQ(Waits.size(), 1u);
    EXPECT_NEAR((int)Waits[0], 80, 1);
    // A tenth of a second from the previous frame, give or take rounding.
    EXPECT_NEAR(frametime_fix, 6554, 2);
    EXPECT_EQ(last_frame_time, base + frametime_fix);

    // Other programs ignore the standalone rate.
    game_mode = 0;
    Waits.clear();
    frame_after(20);
    EXPECT_TRUE(Waits.empty());
}

namespace {

// One frame of the meter with "-fps": the text it draws.
std::string meter_frame()
{
    recording_renderer::clear();
    game_frame_rate_meter();
    const recorded_call *text = recording_renderer::last("gf_string");
    return text ? text->text : std::string();
}

void meter_from_the_first_frame()
{
    recording_renderer::install();
    Cmdline_fps = 1;
    game_frame_count = 0;
    flRealframetime = 0.0f;
    EXPECT_EQ(meter_frame(), "FPS: ?");
    EXPECT_EQ(game_frame_count, 1);

    // Steady quarter-second frames: the ring fills and the rate settles at 4.
    flRealframetime = 0.25f;
    EXPECT_EQ(meter_frame(), "FPS: 4.0");  // sum 0.25 over 1 frame counted before
    for (int i = 0; i < 13; i++) {
        meter_frame();
    }
    // 16 slots: the first one still holds the 0 of the first call.
    EXPECT_EQ(meter_frame(), "FPS: 4.0");
    EXPECT_EQ(game_frame_count, 16);
    EXPECT_EQ(meter_frame(), "FPS: 4.0");
    EXPECT_EQ(game_frame_count, 17);

    // Faster frames push the slow ones out of the ring, hidden or shown.
    Cmdline_fps = 0;
    flRealframetime = 0.125f;
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(meter_frame(), "") << "nothing drawn without -fps";
    }
    Cmdline_fps = 1;
    EXPECT_EQ(meter_frame(), "FPS: 8.0");
}

}  // namespace

TEST(FrameRateMeter, CountsFramesOverTheLastSixteen)
{
    // The ring starts empty at the first call of the run: a new process.
    const testutil::ChildResult r = testutil::run_in_new_process([] { meter_from_the_first_frame(); });
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}


TEST(SkillLevel, StepsAndWraps)
{
    EXPECT_EQ(game_get_default_skill_level(), 1);
    game_skill_level = 1;
    const int expected[] = {2, 3, 4, 0, 1};
    for (int e : expected) {
        game_increase_skill_level();
        EXPECT_EQ(game_skill_level, e);
    }
}

TEST(FrameCapWait, TheRealWaitTakesTheCapWithoutHoldingTheProcessor)
{
    timer_init();
    timer_set_ms_source(nullptr);
    game_set_frame_wait(nullptr);
    framerate_cap = 5;  // 200 ms frames
    Cmdline_no_fps_capping = 0;
    game_mode = 0;
    game_reset_time_compression();
    // A base of 0 means "no frame yet" (a first frame of 1/30 s), and the
    // clock reads 0 in its first millisecond: wait that out.
    while (timer_fixed_seconds() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The start is read before the frame's base: a process held off between
    // the two reads would otherwise see a shorter wait than the cap.
    const int start = timer_milliseconds();
    last_frame_time = timer_fixed_seconds();
    const testutil::WaitCost cost = testutil::measure_wait([] { game_set_frametime(GS_STATE_MAIN_MENU); });
    // The cap is 0x10000 / 5 = 13107 (199.99 ms): the wait is 199 ms on the
    // tick count from the frame's base.
    EXPECT_GE(timer_milliseconds() - start, 199);
    EXPECT_EQ(frametime_fix, 0x10000 / 5);
    EXPECT_LT(cost.cpu_ms, cost.wall_ms / 4);
    framerate_cap = 120;
    last_frame_time = 0;
}

TEST_F(FrameTimeTest, FrameRateTextIsDrawnInBrightGreen)
{
    Cmdline_fps = 1;
    // Whatever screen the colour meets (a fresh one or a later one), it is the
    // HUD's bright green, not black.
    for (int signature : {0, 7}) {
        SCOPED_TRACE(signature);
        gr_screen = screen_info();
        gr_screen.signature = signature;
        recording_renderer::install();
        frame_after(10);
        game_frame_rate_meter();
        const recorded_call *call = recording_renderer::last("gf_string");
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->text.rfind("FPS: ", 0), 0u) << call->text;
        const color &c = gr_screen.current_color;
        EXPECT_EQ(c.red, 128);
        EXPECT_EQ(c.green, 255);
        EXPECT_EQ(c.blue, 128);
        EXPECT_EQ(c.alpha, 128);
        EXPECT_EQ(c.is_alphacolor, 1);
        EXPECT_EQ(c.ac_type, AC_TYPE_HALF);
    }
    gr_screen = screen_info();
    Cmdline_fps = 0;
}
