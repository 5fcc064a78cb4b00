#include "controlconfig/controlsconfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "support/control_input.h"

namespace {

class ControlTable : public testutil::ControlInput {
protected:
    void bind(int action, int key, int joy)
    {
        Control_config[action].key_id = static_cast<short>(key);
        Control_config[action].joy_id = static_cast<short>(joy);
    }
};

}  // namespace

TEST(ControlTableData, FixedOrderKindsAndTerminator)
{
    struct {
        int index;
        const char *text;
        int key;
        int joy;
        int tab;
        int kind;
    } cases[] = {
        {0, "Target Next Ship", 0x14, -1, CONTROL_TAB_TARGETING, CONTROL_KIND_TRIGGER},
        {17, "Fire Primary Weapon", 0x1d, 0, CONTROL_TAB_WEAPONS, CONTROL_KIND_CONTINUOUS},
        {59, "View Up", -1, 33, CONTROL_TAB_MISC, CONTROL_KIND_CONTINUOUS},
        {65, "Show Objectives", -1, -1, -1, CONTROL_KIND_TRIGGER},
        {68, "Afterburner", 0x0f, 5, CONTROL_TAB_SHIP, CONTROL_KIND_CONTINUOUS},
        {84, "Bank When Pressed", -1, -1, CONTROL_TAB_SHIP, CONTROL_KIND_CONTINUOUS},
        {111, "Down Thrust", 0x109c, -1, CONTROL_TAB_SHIP, CONTROL_KIND_CONTINUOUS},
        {112, "Toggle HUD Wireframe Target View", 0x3010, -1, CONTROL_TAB_MISC, CONTROL_KIND_TRIGGER},
        {117, "Toggle Gliding", 0x2022, -1, CONTROL_TAB_SHIP, CONTROL_KIND_TRIGGER},
    };
    for (const auto &c : cases) {
        const control_config_item &item = Control_config[c.index];
        EXPECT_STREQ(item.text, c.text);
        EXPECT_EQ(item.key_default, c.key) << c.index;
        EXPECT_EQ(item.joy_default, c.joy) << c.index;
        EXPECT_EQ(item.tab, c.tab) << c.index;
        EXPECT_EQ(item.kind, c.kind) << c.index;
    }
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        EXPECT_EQ(Control_config[i].localized, i < 113 ? 1 : 0) << i;
        if (Control_config[i].key_default >= 0) {
            EXPECT_EQ(Control_config[i].key_default & ~CONTROL_KEY_BINDING_MASK, 0) << i;
        }
        EXPECT_GT(strlen(Control_config[i].text), 0u) << i;
    }
    EXPECT_STREQ(Control_config[CONTROL_ACTION_COUNT].text, "");
    EXPECT_EQ(Control_config[CONTROL_ACTION_COUNT].tab, -1);
    EXPECT_STREQ(control_action_text(AFTERBURNER), "Afterburner");
    EXPECT_STREQ(control_action_text(CONTROL_ACTION_COUNT), "");
    EXPECT_STREQ(control_action_text(-1), "");
}

TEST_F(ControlTable, ContinuousActivityByModifierState)
{
    // Forward Thrust rebound per case; "held" keys are pressed and stay down.
    struct {
        int binding;
        std::vector<SDLKey> held;
        bool active;
    } cases[] = {
        {0x101e, {SDLK_LSHIFT, SDLK_a}, true},
        {0x101e, {SDLK_RSHIFT, SDLK_a}, true},
        {0x101e, {SDLK_a}, false},
        {0x101e, {SDLK_LALT, SDLK_LSHIFT, SDLK_a}, false},
        {0x001e, {SDLK_a}, true},
        {0x001e, {SDLK_LSHIFT, SDLK_a}, false},
        {0x201e, {SDLK_RALT, SDLK_a}, true},
        {0x301e, {SDLK_LALT, SDLK_RSHIFT, SDLK_a}, true},
        // A modifier bound on its own answers whatever else is held.
        {0x002a, {SDLK_LSHIFT}, true},
        {0x002a, {SDLK_LALT, SDLK_LSHIFT}, true},
        {0x002a, {SDLK_RSHIFT}, false},
        {0x0038, {SDLK_LSHIFT, SDLK_LALT}, true},
        {-1, {SDLK_a}, false},
    };
    for (const auto &c : cases) {
        bind(FORWARD_THRUST, c.binding, -1);
        for (SDLKey k : c.held) {
            key_down(k);
        }
        EXPECT_EQ(control_action_active(FORWARD_THRUST, -1), c.active ? 1 : 0) << std::hex << c.binding;
        for (SDLKey k : c.held) {
            key_up(k);
        }
        // Consume the presses of this case.
        for (int code = 0; code < 256; code++) {
            key_down_count(code);
        }
        drain_key_queue();
    }
}

TEST_F(ControlTable, ContinuousActionSeesAPressReleasedWithinTheFrame)
{
    bind(FORWARD_THRUST, 0x001e, -1);
    key_tap(SDLK_a);
    EXPECT_EQ(control_action_active(FORWARD_THRUST, -1), 1);
    // The press count was consumed.
    EXPECT_EQ(control_action_active(FORWARD_THRUST, -1), 0);
}

TEST_F(ControlTable, TriggerMatchesTheWholeKeyCode)
{
    struct {
        int binding;
        int key;
        bool active;
    } cases[] = {
        {0x0014, 0x0014, true},
        {0x0014, 0x1014, false},  // Shift+T does not trigger T
        {0x1014, 0x1014, true},
        {0x1014, 0x0014, false},
        {0x2014, 0x2014, true},
        {-1, -1, false},
        {0x0014, 0, false},
    };
    for (const auto &c : cases) {
        bind(TARGET_NEXT, c.binding, -1);
        EXPECT_EQ(control_action_active(TARGET_NEXT, c.key), c.active ? 1 : 0)
            << std::hex << c.binding << " " << c.key;
    }
}

TEST_F(ControlTable, MinusOneReusesThePreviousKey)
{
    bind(TARGET_NEXT, 0x0014, -1);
    EXPECT_EQ(control_action_active(TARGET_PREV, 0x0014), 0);
    EXPECT_EQ(control_action_active(TARGET_NEXT, -1), 1);
    EXPECT_EQ(control_action_active(TARGET_NEXT, 0x0015), 0);
    EXPECT_EQ(control_action_active(TARGET_NEXT, -1), 0);
}

TEST_F(ControlTable, ButtonsAndMouseButtons)
{
    // Buttons 0-2 answer to the left, right and middle mouse buttons.
    struct {
        int joy;
        int sdl_mouse;
        bool active;
    } cases[] = {
        {0, SDL_BUTTON_LEFT, true},
        {1, SDL_BUTTON_RIGHT, true},
        {2, SDL_BUTTON_MIDDLE, true},
        {1, SDL_BUTTON_LEFT, false},
        {3, SDL_BUTTON_LEFT, false},
        {31, SDL_BUTTON_MIDDLE, false},
        {-1, SDL_BUTTON_LEFT, false},
    };
    for (const auto &c : cases) {
        bind(TARGET_NEXT, -1, c.joy);
        bind(FIRE_PRIMARY, -1, c.joy);
        mouse_tap(c.sdl_mouse);
        EXPECT_EQ(control_action_active(TARGET_NEXT, 0), c.active ? 1 : 0) << c.joy;
        mouse_flush();
        mouse_down(c.sdl_mouse);
        EXPECT_EQ(control_action_active(FIRE_PRIMARY, -1), c.active ? 1 : 0) << c.joy;
        mouse_up(c.sdl_mouse);
        mouse_flush();
    }

    // Joystick buttons and the hat, pressed through the event pump.
    bind(TARGET_NEXT, -1, 7);
    joy_tap(7);
    EXPECT_EQ(control_action_active(TARGET_NEXT, 0), 1);
    EXPECT_EQ(control_action_active(TARGET_NEXT, 0), 0);
    bind(PADLOCK_UP, -1, JOY_HATFORWARD);
    EXPECT_EQ(control_action_active(PADLOCK_UP, -1), 0);
    hat(SDL_HAT_UP);
    EXPECT_EQ(control_action_active(PADLOCK_UP, -1), 1);
    EXPECT_EQ(control_action_active(PADLOCK_UP, -1), 1);  // held is not consumed
    hat(SDL_HAT_CENTERED);
    // The press was never counted off while the hat was held: read once more.
    EXPECT_EQ(control_action_active(PADLOCK_UP, -1), 1);
    EXPECT_EQ(control_action_active(PADLOCK_UP, -1), 0);
}

TEST_F(ControlTable, OnePressServesOnlyTheFirstActionTested)
{
    bind(TARGET_NEXT, -1, 4);
    bind(TARGET_PREV, -1, 4);
    joy_tap(4);
    EXPECT_EQ(control_action_active(TARGET_NEXT, 0), 1);
    EXPECT_EQ(control_action_active(TARGET_PREV, 0), 0);

    bind(TARGET_NEXT, -1, 1);
    bind(TARGET_PREV, -1, 1);
    mouse_tap(SDL_BUTTON_RIGHT);
    EXPECT_EQ(control_action_active(TARGET_PREV, 0), 1);
    EXPECT_EQ(control_action_active(TARGET_NEXT, 0), 0);
}

TEST_F(ControlTable, LastUsedAndOutOfRangeActions)
{
    timestamp_advance(2.0f);
    bind(TARGET_NEXT, 0x0014, -1);
    EXPECT_EQ(Control_config[TARGET_NEXT].last_used, 0);
    ASSERT_EQ(control_action_active(TARGET_NEXT, 0x0014), 1);
    EXPECT_EQ(Control_config[TARGET_NEXT].last_used, timestamp_now());
    EXPECT_NE(Control_config[TARGET_NEXT].last_used, 0);
    control_action_mark_used(AFTERBURNER);
    EXPECT_EQ(Control_config[AFTERBURNER].last_used, timestamp_now());
    control_config_clear_used();
    EXPECT_EQ(Control_config[TARGET_NEXT].last_used, 0);
    EXPECT_EQ(Control_config[AFTERBURNER].last_used, 0);

    // Indices from a packet or a file outside the table are refused.
    Control_config[CONTROL_ACTION_COUNT].key_id = 0x14;
    for (int bad : {-1, CONTROL_ACTION_COUNT, 127, 100000}) {
        EXPECT_EQ(control_action_active(bad, 0x0014), 0) << bad;
        EXPECT_EQ(control_action_time(bad), 0.0f) << bad;
        control_action_mark_used(bad);
    }
    EXPECT_EQ(Control_config[CONTROL_ACTION_COUNT].last_used, 0);
    Control_config[CONTROL_ACTION_COUNT].key_id = -1;
}

TEST_F(ControlTable, ActionTimeTable)
{
    // Key held for the whole measured span: 1.0; with Shift the code has no
    // measured time and an active action counts 1.0; inactive 0.0.
    bind(YAW_RIGHT, 0x004d, -1);
    bind(YAW_LEFT, 0x104b, -1);
    bind(PITCH_FORWARD, 0x0048, -1);
    EXPECT_EQ(control_action_time(YAW_RIGHT), 0.0f);

    key_down(SDLK_KP6);
    key_down_fraction(KEY_PAD6);  // start of the measured span
    clock_->advance(50);
    EXPECT_FLOAT_EQ(control_action_time(YAW_RIGHT), 1.0f);

    key_down(SDLK_LSHIFT);
    key_down(SDLK_KP4);
    EXPECT_FLOAT_EQ(control_action_time(YAW_LEFT), 1.0f);
    key_up(SDLK_KP4);
    key_up(SDLK_LSHIFT);
    key_up(SDLK_KP6);
    // A press of Shift counts as held until its count is read.
    key_down_count(KEY_LSHIFT);

    // Held for half of the span.
    key_down_fraction(KEY_PAD8);
    key_down(SDLK_KP8);
    clock_->advance(50);
    key_up(SDLK_KP8);
    clock_->advance(50);
    float half = control_action_time(PITCH_FORWARD);
    EXPECT_NEAR(half, 0.5f, 0.02f);
    EXPECT_EQ(control_action_time(PITCH_FORWARD), 0.0f);
}

TEST_F(ControlTable, ClearAndResetBindings)
{
    Joy_axis_binding[AXIS_BANK] = 5;
    Joy_axis_invert[AXIS_TURN] = 1;
    control_bindings_clear();
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        EXPECT_EQ(Control_config[i].key_id, -1);
        EXPECT_EQ(Control_config[i].joy_id, -1);
    }
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], 5);  // the axes are not touched
    control_bindings_reset_defaults();
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x1d);
    EXPECT_EQ(Control_config[FIRE_PRIMARY].joy_id, 0);
    EXPECT_EQ(Joy_axis_binding[AXIS_TURN], 0);
    EXPECT_EQ(Joy_axis_binding[AXIS_PITCH], 1);
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], 3);
    EXPECT_EQ(Joy_axis_binding[AXIS_ABS_THROTTLE], -1);
    EXPECT_EQ(Joy_axis_invert[AXIS_TURN], 0);
}

namespace {

// A joystick with only the X axis: bank's rX is missing.
class ControlTableOneAxis : public testutil::ControlInput {
protected:
    int stick_axes() const override { return 1; }
};

}  // namespace

TEST_F(ControlTableOneAxis, ResetLeavesMissingAxesUnbound)
{
    control_bindings_reset_defaults();
    EXPECT_EQ(Joy_axis_binding[AXIS_TURN], 0);
    EXPECT_EQ(Joy_axis_binding[AXIS_PITCH], 1);  // kept even though missing
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], -1);
    EXPECT_EQ(Joy_axis_binding[AXIS_ABS_THROTTLE], -1);
    EXPECT_EQ(Joy_axis_binding[AXIS_REL_THROTTLE], -1);

    // The missing pitch axis reads at rest.
    sticks()->set_axis(0, 0, 32767);
    int turn = 0, pitch = 7;
    control_axes_read(&turn, &pitch, nullptr, nullptr, nullptr);
    EXPECT_GT(turn, 60000);
    EXPECT_EQ(pitch, 0);
    control_bindings_reset_defaults();  // leave the defaults for later tests
}

TEST_F(ControlTable, AxisReadingsThroughTheJoystickScaling)
{
    // Signed 16-bit values of the fake stick become raw 0..65535 readings.
    struct {
        int binding[CONTROL_AXIS_COUNT];
        int invert[CONTROL_AXIS_COUNT];
        int stick[6];
        int expected[CONTROL_AXIS_COUNT];
    } cases[] = {
        // At rest: zero everywhere; the absolute throttle at mid travel.
        {{0, 1, 3, 2, 4}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 32768, 0}},
        // Inside the dead zone (10 % of the range) the scaled axes read 0.
        {{0, 1, 3, 2, 4}, {0, 0, 0, 0, 0}, {3000, -3000, 0, 0, 0, 0}, {0, 0, 0, 32768, 0}},
        // Full deflection; inversion negates or mirrors the absolute throttle.
        {{0, 1, 3, 2, 4}, {0, 0, 0, 0, 0}, {-32768, 0, 0, 0, 0, 0}, {-65536, 0, 0, 32768, 0}},
        {{0, 1, 3, 2, 4}, {1, 0, 0, 1, 0}, {-32768, 0, -32768, 0, 0, 0}, {65536, 0, 0, 65536, 0}},
        // Unbound axes read 0 whatever the stick does.
        {{-1, -1, -1, -1, -1}, {1, 1, 1, 1, 1}, {-32768, 20000, 20000, 20000, 20000, 0}, {0, 0, 0, 0, 0}},
        // Two control axes may read one joystick axis.
        {{5, 5, -1, -1, -1}, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, -32768}, {-65536, 65536, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
            Joy_axis_binding[a] = c.binding[a];
            Joy_axis_invert[a] = c.invert[a];
        }
        for (int j = 0; j < 6; j++) {
            sticks()->set_axis(0, j, c.stick[j]);
        }
        int r[CONTROL_AXIS_COUNT] = {1, 1, 1, 1, 1};
        control_axes_read(&r[0], &r[1], &r[2], &r[3], &r[4]);
        for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
            EXPECT_EQ(r[a], c.expected[a]) << "axis " << a;
        }
    }
    control_bindings_reset_defaults();
}

TEST_F(ControlTable, ConflictRecordsAndTabFlags)
{
    control_conflicts out;
    control_config_find_conflicts(&out);
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        EXPECT_EQ(out.action[i].key, -1) << i;  // the defaults are free of conflicts
        EXPECT_EQ(out.action[i].joy, -1) << i;
    }
    for (int t = 0; t < CONTROL_TAB_COUNT; t++) {
        EXPECT_EQ(out.tab[t], 0);
    }

    // Three actions on one key: each entry ends as the highest partner above,
    // or the highest below when none is above.
    Control_config[TARGET_NEXT].key_id = 0x0050;     // 0, Targeting
    Control_config[FIRE_PRIMARY].key_id = 0x0050;    // 17, Weapons
    // PITCH_BACK (29, Ship) has 0x0050 by default.
    // T and Shift+T do not conflict.
    Control_config[TARGET_PREV].key_id = 0x0014;
    // Two on button 9: one listed, one not listed.
    Control_config[SHOW_GOALS].joy_id = 9;
    Control_config[AFTERBURNER].joy_id = 9;
    control_config_find_conflicts(&out);
    EXPECT_EQ(out.action[TARGET_NEXT].key, PITCH_BACK);
    EXPECT_EQ(out.action[FIRE_PRIMARY].key, PITCH_BACK);
    EXPECT_EQ(out.action[PITCH_BACK].key, FIRE_PRIMARY);
    EXPECT_EQ(out.action[TARGET_PREV].key, -1);
    EXPECT_EQ(out.action[SHOW_GOALS].joy, AFTERBURNER);
    EXPECT_EQ(out.action[AFTERBURNER].joy, SHOW_GOALS);
    EXPECT_EQ(out.tab[CONTROL_TAB_TARGETING], 1);
    EXPECT_EQ(out.tab[CONTROL_TAB_WEAPONS], 1);
    EXPECT_EQ(out.tab[CONTROL_TAB_SHIP], 1);
    EXPECT_EQ(out.tab[CONTROL_TAB_MISC], 0);  // SHOW_GOALS has no tab

    // Axes: only the Ship flag.
    control_bindings_reset_defaults();
    Joy_axis_binding[AXIS_REL_THROTTLE] = 0;
    Joy_axis_binding[AXIS_ABS_THROTTLE] = 0;
    control_config_find_conflicts(&out);
    EXPECT_EQ(out.axis[AXIS_TURN], AXIS_REL_THROTTLE);
    EXPECT_EQ(out.axis[AXIS_ABS_THROTTLE], AXIS_REL_THROTTLE);
    EXPECT_EQ(out.axis[AXIS_REL_THROTTLE], AXIS_ABS_THROTTLE);
    EXPECT_EQ(out.axis[AXIS_PITCH], -1);
    EXPECT_EQ(out.tab[CONTROL_TAB_SHIP], 1);
    EXPECT_EQ(out.tab[CONTROL_TAB_TARGETING], 0);
    control_bindings_reset_defaults();
}
