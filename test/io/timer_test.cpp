/*
 * Checks two clocks apart from each other: the millisecond timer, fed from a replaceable source
 * that returns Fake_ms, and the timestamp ticker, which the tests set and advance by hand. Tests
 * that depend on the first moments of a run execute in a new process and hand their result back as
 * printed text. The ticker is global, so its fixture resets it on both sides of each test.
 */
#include "io/timer.h"
#include "io/timer_internal.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {
uint32_t Fake_ms = 0;
uint32_t fake_source()
{
    return Fake_ms;
}

// After a reset the ticker stands at 2. Stamps 0 and 1 have meanings of their own, not set and
// already passed, so counting starts above them.
class TimestampTest : public ::testing::Test {
protected:
    void SetUp() override { timestamp_reset(); }
    void TearDown() override { timestamp_reset(); }
};
}

TEST(Timer, ReadsZeroBeforeInit)
{
    // Before the first timer_init of the run: looked at in a new process.
    const testutil::ChildResult r = testutil::run_in_new_process([] {
        printf("%d %d", timer_milliseconds(), (int)timer_fixed_seconds());
    });
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "0 0");
}

TEST(Timer, FixedSecondsFromMilliseconds)
{
    timer_init();
    // Set after timer_init, so from here each reading is exactly Fake_ms.
    timer_set_ms_source(fake_source);
    struct {
        uint32_t ms;
        // The value is ms * 65536 / 1000, rounded down: 1 ms is 65.536 and gives 65. In the last
        // row 6553600000 does not fit, and its low 32 bits are 2258632704.
        fix expected;
    } cases[] = {
        {0, 0},
        {1500, 98304},
        {1000, 65536},
        {1, 65},
        // 64-bit product, truncated to 32 bits
        {100000000, (fix)(uint32_t)((100000000ULL * 65536) / 1000)},
    };
    for (const auto &c : cases) {
        Fake_ms = c.ms;
        EXPECT_EQ(timer_fixed_seconds(), c.expected) << c.ms;
        EXPECT_EQ(timer_fixed_seconds_frame(), c.expected) << c.ms;
        EXPECT_EQ(timer_milliseconds(), (int)c.ms);
    }
    // Drops the fake source so that later tests do not go on reading Fake_ms.
    timer_set_ms_source(nullptr);
}

TEST(Timer, RealTicksStartNearZeroWithoutDisplay)
{
    // Ticks count from the start of the run: looked at in a new process.
    const testutil::ChildResult r = testutil::run_in_new_process([] {
        timer_init();
        timer_init();  // second call does nothing
        printf("%d", timer_milliseconds());
    });
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const int ms = atoi(r.out.c_str());
    EXPECT_GE(ms, 0);
    // A loose limit that leaves room for a slow start.
    EXPECT_LT(ms, 10000);
}

TEST_F(TimestampTest, SpecialValues)
{
    EXPECT_EQ(timestamp(0), 1);
    EXPECT_TRUE(timestamp_passed(timestamp(0)));
    EXPECT_EQ(timestamp(-5), 0);
    EXPECT_FALSE(timestamp_passed(timestamp(-5)));
    EXPECT_FALSE(timestamp_is_set(0));
    EXPECT_TRUE(timestamp_is_set(1));
}

TEST_F(TimestampTest, DelayAndPassing)
{
    int t = timestamp(100);
    // The ticker is at 2 after the reset, so 2 + 100 = 102.
    EXPECT_EQ(t, 102);
    EXPECT_EQ(timestamp_until(t), 100);
    timestamp_advance(0.099f);
    EXPECT_FALSE(timestamp_passed(t));
    timestamp_advance(0.002f);
    EXPECT_TRUE(timestamp_passed(t));
    // Float seconds need not land on a whole millisecond, so the remaining time is checked by a
    // bound.
    EXPECT_LT(timestamp_until(t), 1);
}

TEST_F(TimestampTest, WrapOfStampAndTicker)
{
    struct {
        int ticker;
        int delay;
        // The largest stamp is 0x3FFFFFFF; a sum beyond it has 0x3FFFFFFF taken off once.
        // 0x40000000 - 256 + 512 thus gives 257.
        int expected;
    } stamps[] = {
        {0x40000000 - 256, 512, 257},
        {0x40000000 - 1, 1, 2},  // lands on 1: becomes 2
        {0x3FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
        {2, 1000, 1002},
    };
    for (const auto &c : stamps) {
        timestamp_set_ticker(c.ticker);
        EXPECT_EQ(timestamp(c.delay), c.expected) << c.ticker << " + " << c.delay;
    }

    timestamp_set_ticker(0x40000000 - 16);
    // Unlike a stamp, the ticker does not carry its excess over the limit: 84 past 0x40000000
    // restarts it at 2.
    timestamp_advance(0.1f);
    EXPECT_EQ(timestamp_now(), 2);

    timestamp_set_ticker(0x40000000 - 101);
    timestamp_advance(0.1f);
    EXPECT_EQ(timestamp_now(), 0x40000000 - 1);
}

TEST_F(TimestampTest, AdvanceTruncatesBelowOneMillisecond)
{
    timestamp_advance(0.0009f);
    EXPECT_EQ(timestamp_now(), 2);
    // The 0.9 ms from before is lost, not saved up: 0.9 + 1.5 would have made 2 ms and a reading
    // of 4.
    timestamp_advance(0.0015f);
    EXPECT_EQ(timestamp_now(), 3);
    timestamp_advance(-1.0f);  // never drops below 2
    EXPECT_EQ(timestamp_now(), 2);
}

TEST_F(TimestampTest, ElapsedSince)
{
    // A delay of zero or less has elapsed at once, even for a start far ahead of the ticker.
    EXPECT_TRUE(timestamp_elapsed_since(1000000, 0));
    EXPECT_TRUE(timestamp_elapsed_since(1000000, -3));
    int start = timestamp_now();
    EXPECT_FALSE(timestamp_elapsed_since(start, 50));
    timestamp_advance(0.05f);
    EXPECT_TRUE(timestamp_elapsed_since(start, 50));
}
