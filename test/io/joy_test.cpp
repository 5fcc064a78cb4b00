#include "io/joy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "osapi/osapi.h"
#include "osapi/osregistry.h"
#include "support/fake_joystick.h"
#include "support/sdl_input.h"
#include "support/test_util.h"

using testutil::FakeJoysticks;
using testutil::FakeStick;

namespace {

// Starts from the module's own settings and calibration (a pilot read by an
// earlier test brings its own) and restores those a test changes.
class JoySettings : public ::testing::Test {
protected:
    void SetUp() override { defaults(); }
    void TearDown() override { defaults(); }
    static void defaults()
    {
        Joy_sensitivity = 9;
        Joy_dead_zone = 10;
        for (int a = 0; a < JOY_NUM_AXES; a++) {
            joy_set_calibration(a, 0, JOY_AXIS_CENTER, 0x10000);
        }
    }
};

FakeStick stick(int axes, int buttons, int hats)
{
    FakeStick s;
    s.axes = axes;
    s.buttons = buttons;
    s.hats = hats;
    return s;
}

}  // namespace

TEST_F(JoySettings, ScaledReadingsWithDefaults)
{
    struct {
        int raw;
        int expected;
    } cases[] = {
        {0x8000, 0},
        {0x8000 + 6553, 0},       // edge of the dead zone
        {0x8000 - 6553, 0},
        {0x8000 + 6554, 2},       // 1 of 26215 past it
        {0x8000 - 6554, -2},
        {0xFFFF, 65533},          // 26214 / 26215 of the range
        {0, -65536},
        {0x10000, 65536},
        {0x20000, 65536},         // beyond the maximum: limited
        {-100, -65536},
        {0x8000 + 6553 + 13107, 32766},  // 13107 / 26215 x 65536 = 32766.75
    };
    for (const auto &c : cases) {
        EXPECT_EQ(joy_axis_scaled(c.raw, 0), c.expected) << std::hex << c.raw;
    }
}

TEST_F(JoySettings, SensitivityCurve)
{
    // Half way past the dead zone: x = 0.5.
    int half = 0x8000 + 6553 + 26215 / 2 + 1;  // value 13108 of 26215 (x slightly above 0.5)
    struct {
        int sensitivity;
        int raw;
        int expected;
    } cases[] = {
        {9, 0xFFFF, 65533},
        {0, 0x10000, 65536},     // full deflection is full at any sensitivity
        {5, 0, -65536},
        {9, half, 32769},
        {0, half, 2048},         // 65536 x x^5, x = 13108 / 26215
        {4, half, 15702},        // (4/9 x + 5/9 x^5) x 65536
    };
    for (const auto &c : cases) {
        Joy_sensitivity = c.sensitivity;
        EXPECT_EQ(joy_axis_scaled(c.raw, 1), c.expected) << c.sensitivity << " " << c.raw;
    }
}

TEST_F(JoySettings, DeadZoneAndCalibration)
{
    struct {
        int dead_zone;
        int min, center, max;
        int raw;
        int expected;
    } cases[] = {
        {0, 0, 0x8000, 0x10000, 0x8001, 2},        // 1 / 32768 x 65536
        {0, 0, 0x8000, 0x10000, 0x7FFF, -2},
        {20, 0, 0x8000, 0x10000, 0x8000 + 13107, 0},
        {20, 0, 0x8000, 0x10000, 0x8000 + 13108, 3},  // 1 / 19661 x 65536 = 3.3
        // Off-centre calibration: each side scales on its own range.
        {0, 1000, 3000, 11000, 2000, -32768},
        {0, 1000, 3000, 11000, 7000, 32768},
        {0, 1000, 3000, 11000, 11000, 65536},
        // Degenerate calibrations give 0.
        {10, 0, 4, 0x10000, 0, 0},
        {10, 0, 0x8000, 0x8004, 0x8004, 0},
        // A dead zone of half the range or more leaves only full deflection.
        {50, 0, 0x8000, 0x10000, 0xFFFF, 0},
        {50, 0, 0x8000, 0x10000, 0x10001, 65536},  // nothing left to scale: no 0 / 0
        {50, 0, 0x8000, 0x10000, -1, -65536},
        {60, 0, 0x8000, 0x10000, 0x10000, 0},
        {60, 0, 0x8000, 0x10000, 0x10000 + 10000, 65536},
    };
    for (const auto &c : cases) {
        Joy_dead_zone = c.dead_zone;
        joy_set_calibration(2, c.min, c.center, c.max);
        EXPECT_EQ(joy_axis_scaled(c.raw, 2), c.expected)
            << c.dead_zone << " " << c.min << "/" << c.center << "/" << c.max << " raw " << c.raw;
    }
    // Axes outside 0 to 5 have no calibration.
    EXPECT_EQ(joy_axis_scaled(0, 6), 0);
    EXPECT_EQ(joy_axis_scaled(0, -1), 0);
    EXPECT_EQ(joy_axis_unscaled(0x8000, 6), 0);
}

TEST_F(JoySettings, UnscaledReadings)
{
    struct {
        int min, center, max;
        int raw;
        int expected;
    } cases[] = {
        {0, 0x8000, 0x10000, 0, 0},
        {0, 0x8000, 0x10000, 0x8000, 32768},
        {0, 0x8000, 0x10000, 0xFFFF, 65535},
        {0, 0x8000, 0x10000, 0x10000, 65536},  // full span
        {0, 0x8000, 0x10000, -5, 0},
        {0, 0x8000, 0x10000, 0x30000, 65536},
        {1000, 2000, 5000, 3000, 32768},
        {0, 0x10000, 0x20000, 0x20000, 65536},  // wide span: no wrap in the product
        {0, 4, 100, 50, 0},
    };
    for (const auto &c : cases) {
        joy_set_calibration(3, c.min, c.center, c.max);
        EXPECT_EQ(joy_axis_unscaled(c.raw, 3), c.expected) << c.min << "/" << c.center << "/" << c.max << " " << c.raw;
    }
}

TEST(JoyNoDevice, RestingReadingsWithoutAJoystick)
{
    testutil::ScopedHome home;  // joy_init reads the settings file
    FakeJoysticks sticks({});
    EXPECT_EQ(joy_init(), 0);
    int axes[8];
    EXPECT_EQ(joy_read_raw_axes(8, axes), 0);
    for (int a : axes) {
        EXPECT_EQ(a, JOY_AXIS_CENTER);
    }
    int x = 1, y = 1, z = 1, r = 1;
    EXPECT_EQ(joy_poll(&x, &y, &z, &r), 0);
    EXPECT_EQ(x | y | z | r, 0);
    joy_record_button(3, 1);
    joy_record_hat(SDL_HAT_UP);
    EXPECT_EQ(joy_button_down(3), 0);
    EXPECT_EQ(joy_button_down(JOY_HATFORWARD), 0);
    EXPECT_EQ(joy_button_down_count(3, 1), 0);
    EXPECT_EQ(joy_down_fraction(3), 0.0f);
}

TEST(JoyNoDevice, SdlWithoutJoysticksOpensNone)
{
    testutil::ScopedHome home;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    int present = SDL_NumJoysticks();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (present > 0) {
        GTEST_SKIP() << "this machine has a joystick";
    }
    EXPECT_EQ(joy_init(), 0);
    int raw[2];
    EXPECT_EQ(joy_read_raw_axes(2, raw), 0);
    EXPECT_EQ(raw[1], JOY_AXIS_CENTER);
    joy_close();
}

TEST(JoyInit, FailuresLeaveTheModuleClosed)
{
    testutil::ScopedHome home;  // joy_init reads the settings file
    {
        FakeJoysticks sticks({});
        EXPECT_EQ(joy_init(), 0);
        EXPECT_FALSE(sticks.subsystem_up());
    }
    {
        FakeJoysticks sticks({stick(2, 4, 0)});
        sticks.fail_init = true;
        EXPECT_EQ(joy_init(), 0);
    }
    {
        FakeJoysticks sticks({stick(2, 4, 0)});
        sticks.refuse_events = true;
        EXPECT_EQ(joy_init(), 0);
        EXPECT_FALSE(sticks.subsystem_up());
        EXPECT_EQ(joy_button_down_count(0, 0), 0);
    }
}

TEST(JoyInit, OpensTheDefaultJoystickAndItsAxes)
{
    testutil::ScopedHome home;  // no settings file: joystick 0
    FakeJoysticks sticks({stick(3, 12, 1), stick(6, 4, 0)});
    EXPECT_EQ(joy_init(), 2);
    EXPECT_EQ(sticks.open_index(), 0);
    EXPECT_EQ(sticks.open_count(), 1);  // the scan closed what it opened
    const int expected[JOY_NUM_AXES] = {1, 1, 1, 0, 0, 0};
    for (int a = 0; a < JOY_NUM_AXES; a++) {
        EXPECT_EQ(joy_axis_exists[a], expected[a]) << a;
    }
    EXPECT_EQ(joy_init(), 0);  // already open
    joy_close();
    EXPECT_EQ(sticks.open_count(), 0);
    EXPECT_FALSE(sticks.subsystem_up());
}

TEST(JoyInit, SettingChoosesTheJoystick)
{
    testutil::ScopedHome home;
    testutil::write_file(home.file("Library/MRV Zorevoze/cv2_core.ini"), "[Default]\nCurrentJoystick=1\n");
    ASSERT_EQ(settings_read_uint(nullptr, "CurrentJoystick", 0), 1u);

    FakeJoysticks sticks({stick(2, 8, 0), stick(4, 8, 0)});
    EXPECT_EQ(joy_init(), 2);
    EXPECT_EQ(sticks.open_index(), 1);
    const int expected[JOY_NUM_AXES] = {1, 1, 1, 1, 0, 0};
    for (int a = 0; a < JOY_NUM_AXES; a++) {
        EXPECT_EQ(joy_axis_exists[a], expected[a]) << a;
    }
    // The axes read are the second joystick's.
    sticks.set_axis(0, 3, 30000);
    sticks.set_axis(1, 3, -32768);
    int raw[4];
    joy_read_raw_axes(4, raw);
    EXPECT_EQ(raw[3], 0);
    int r = 1;
    joy_poll(nullptr, nullptr, nullptr, &r);
    EXPECT_EQ(r, -65536);
}

TEST(JoyInit, SettingNamingAMissingJoystickOpensNone)
{
    testutil::ScopedHome home;
    testutil::write_file(home.file("Library/MRV Zorevoze/cv2_core.ini"), "[Default]\nCurrentJoystick=3\n");
    FakeJoysticks sticks({stick(2, 8, 0), stick(4, 8, 0)});
    EXPECT_EQ(joy_init(), 0);
    EXPECT_EQ(sticks.open_count(), 0);
    EXPECT_FALSE(sticks.subsystem_up());
    EXPECT_EQ(joy_button_down_count(0, 0), 0);
}

TEST_F(JoySettings, PollReadsOnlyTheAxesTheJoystickHas)
{
    testutil::ScopedHome home;  // joy_init reads the settings file
    FakeJoysticks sticks({stick(2, 8, 0)});
    ASSERT_EQ(joy_init(), 1);
    sticks.set_axis(0, 0, 32767);
    sticks.set_axis(0, 1, -32768);
    int x = 9, y = 9, z = 9, r = 9;
    EXPECT_EQ(joy_poll(&x, &y, &z, &r), 1);
    EXPECT_EQ(x, 65533);
    EXPECT_EQ(y, -65536);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(joy_poll(nullptr, nullptr, nullptr, nullptr), 1);

    int raw[4] = {0, 0, 0, 0};
    EXPECT_EQ(joy_read_raw_axes(4, raw), 1);
    EXPECT_EQ(raw[0], 0xFFFF);
    EXPECT_EQ(raw[1], 0);
    EXPECT_EQ(raw[2], JOY_AXIS_CENTER);
    EXPECT_EQ(raw[3], JOY_AXIS_CENTER);
}

TEST_F(JoySettings, PollScalesXYAndRAndThrottleZ)
{
    testutil::ScopedHome home;  // joy_init reads the settings file
    FakeJoysticks sticks({stick(6, 8, 0)});
    ASSERT_EQ(joy_init(), 1);
    sticks.set_axis(0, 0, 0);        // rest
    sticks.set_axis(0, 1, 13107);    // raw 45875
    sticks.set_axis(0, 2, -32768);   // throttle at its minimum
    sticks.set_axis(0, 3, -20000);
    int x, y, z, r;
    ASSERT_EQ(joy_poll(&x, &y, &z, &r), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, joy_axis_scaled(45875, 1));
    EXPECT_EQ(y, 16384);  // (13107 - 6553) / 26215 x 65536
    EXPECT_EQ(z, 0);
    EXPECT_EQ(r, -33616);  // (20000 - 6553) / 26215 x 65536
    sticks.set_axis(0, 2, 0);
    joy_poll(nullptr, nullptr, &z, nullptr);
    EXPECT_EQ(z, 32768);
}

TEST(JoyButtons, PressReleaseAndCounts)
{
    testutil::ScopedHome home;  // joy_init reads the settings file
    FakeJoysticks sticks({stick(2, 8, 1)});
    ASSERT_EQ(joy_init(), 1);
    joy_record_button(3, 1);
    EXPECT_EQ(joy_button_down(3), 1);
    joy_record_button(3, 0);
    EXPECT_EQ(joy_button_down(3), 0);
    EXPECT_EQ(joy_button_down_count(3, 0), 1);
    EXPECT_EQ(joy_button_down_count(3, 1), 1);
    EXPECT_EQ(joy_button_down_count(3, 1), 0);
    EXPECT_EQ(joy_button_down(36), 0);
    EXPECT_EQ(joy_button_down(-1), 0);
    EXPECT_EQ(joy_button_down_count(40, 1), 0);

    // Repeated presses while held count once.
    joy_record_button(5, 1);
    joy_record_button(5, 1);
    EXPECT_EQ(joy_button_down_count(5, 1), 1);

    joy_flush();
    EXPECT_EQ(joy_button_down(5), 0);
    EXPECT_EQ(joy_button_down_count(5, 1), 0);
    // Only the pump's button range is recorded directly.
    joy_record_button(32, 1);
    EXPECT_EQ(joy_button_down(32), 0);
}

TEST(JoyButtons, HatDirectionsAreButtons32To35)
{
    testutil::ScopedHome home;  // joy_init reads the settings file
    FakeJoysticks sticks({stick(2, 32, 1)});
    ASSERT_EQ(joy_init(), 1);
    joy_record_button(31, 1);

    joy_record_hat(SDL_HAT_UP);
    EXPECT_EQ(joy_button_down(JOY_HATFORWARD), 1);
    joy_record_hat(SDL_HAT_RIGHT);
    EXPECT_EQ(joy_button_down(JOY_HATFORWARD), 0);
    EXPECT_EQ(joy_button_down(JOY_HATRIGHT), 1);
    EXPECT_EQ(joy_button_down_count(JOY_HATFORWARD, 1), 1);
    EXPECT_EQ(joy_button_down_count(JOY_HATRIGHT, 1), 1);
    EXPECT_EQ(joy_button_down(31), 1);  // untouched
    EXPECT_EQ(joy_button_down_count(31, 1), 1);

    joy_record_hat(SDL_HAT_DOWN);
    EXPECT_EQ(joy_button_down(JOY_HATBACK), 1);
    joy_record_hat(SDL_HAT_LEFT);
    EXPECT_EQ(joy_button_down(JOY_HATLEFT), 1);
    EXPECT_EQ(joy_button_down(JOY_HATBACK), 0);
    joy_record_hat(SDL_HAT_LEFTUP);  // a diagonal releases all four
    for (int b = JOY_HATBACK; b <= JOY_HATRIGHT; b++) {
        EXPECT_EQ(joy_button_down(b), 0) << b;
    }
    joy_record_hat(SDL_HAT_UP);
    joy_record_hat(SDL_HAT_CENTERED);
    for (int b = JOY_HATBACK; b <= JOY_HATRIGHT; b++) {
        EXPECT_EQ(joy_button_down(b), 0) << b;
    }
}

TEST(JoyButtons, DownFractionWithTheHoldStep)
{
    testutil::ScopedHome home;  // joy_init reads the settings file
    testutil::FakeClock clock(10000);
    FakeJoysticks sticks({stick(2, 8, 1)});
    ASSERT_EQ(joy_init(), 1);
    joy_flush();  // last check 10000 for every button

    joy_record_button(2, 1);
    clock.set(10110);
    // A fresh press has no held time yet: credited one hold step.
    EXPECT_FLOAT_EQ(joy_down_fraction(2), 55.0f / 110.0f);
    // Repeated reports of the held button add a hold step each.
    joy_record_button(2, 1);
    joy_record_button(2, 1);
    clock.set(10220);
    EXPECT_FLOAT_EQ(joy_down_fraction(2), 1.0f);
    // Polled every frame a held button gives 1.
    clock.set(10240);
    EXPECT_FLOAT_EQ(joy_down_fraction(2), 1.0f);
    EXPECT_FLOAT_EQ(joy_down_fraction(2), 0.0f);  // same millisecond
    joy_record_button(2, 0);
    clock.set(10300);
    EXPECT_FLOAT_EQ(joy_down_fraction(2), 0.0f);

    // The held hat credits its steps the same way.
    EXPECT_FLOAT_EQ(joy_down_fraction(JOY_HATFORWARD), 0.0f);
    joy_record_hat(SDL_HAT_UP);
    joy_record_hat(SDL_HAT_UP);
    clock.set(10410);
    EXPECT_FLOAT_EQ(joy_down_fraction(JOY_HATFORWARD), 55.0f / 110.0f);
    EXPECT_EQ(joy_down_fraction(36), 0.0f);
}

TEST(JoyPump, ButtonAndHatEventsArriveThroughThePump)
{
    testutil::ScopedHome home;  // joy_init reads the settings file
    testutil::DummyVideo video;
    ASSERT_TRUE(video.ok()) << SDL_GetError();
    FakeJoysticks sticks({stick(2, 40, 2)});
    ASSERT_EQ(joy_init(), 1);

    testutil::push_joy_button(7, true);
    testutil::push_joy_button(31, true);
    testutil::push_joy_button(32, true);  // beyond the 32 real buttons
    testutil::push_joy_hat(0, SDL_HAT_LEFT);
    testutil::push_joy_hat(1, SDL_HAT_UP);  // second hat: no logical buttons
    os_poll();
    EXPECT_EQ(joy_button_down(7), 1);
    EXPECT_EQ(joy_button_down(31), 1);
    EXPECT_EQ(joy_button_down(32), 0);
    EXPECT_EQ(joy_button_down(JOY_HATLEFT), 1);
    EXPECT_EQ(joy_button_down(JOY_HATFORWARD), 0);
    EXPECT_EQ(joy_button_down_count(32, 1), 0);

    testutil::push_joy_button(7, false);
    os_poll();
    EXPECT_EQ(joy_button_down(7), 0);
    EXPECT_EQ(joy_button_down_count(7, 1), 1);
}
