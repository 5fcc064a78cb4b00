// Training operators: keys pressed and reset through the control actions'
// last-used stamps, the speed and fly-path contexts advanced by the game
// frame's per-frame update, gauge flashing, and the context cleared at the
// next mission start.
#include "sexp/sexp_training_fixture.h"

#include "support/sdl_input.h"

#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "io/key.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "osapi/osapi.h"
#include "playerman/playercontrol.h"
#include "sexp/sexp_internal.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

using sexptraining::START_TICKER;

class SexpTrainingTest : public sexptraining::TrainingWorldTest {
protected:
    // The action whose default key is T, Shift-T and Alt-T.
    static int action_of(const char *key) { return control_action_by_key_name(key); }
    void put_player(float x, float y, float z)
    {
        player_obj->pos = {x, y, z};
    }
};

TEST_F(SexpTrainingTest, KeyPressedFollowsTheActionsLastUse)
{
    const int target_next = action_of("T");
    const int target_prev = action_of("Shift-T");
    ASSERT_GE(target_next, 0);
    ASSERT_GE(target_prev, 0);
    ASSERT_NE(target_next, target_prev);

    // Not used since the last clear.
    EXPECT_EQ(eval_ticker("( key-pressed \"T\" )", START_TICKER), 0);

    // Used at the start ticker through the control layer.
    control_action_mark_used(target_next);
    EXPECT_EQ(eval_ticker("( key-pressed \"T\" )", START_TICKER), 1);
    EXPECT_EQ(eval_ticker("( key-pressed \"Shift-T\" )", START_TICKER), 0);

    // With seconds: only once that long has passed since the use.
    EXPECT_EQ(eval_ticker("( key-pressed \"T\" 2 )", START_TICKER + 1999), 0);
    EXPECT_EQ(eval_ticker("( key-pressed \"T\" 2 )", START_TICKER + 2000), 1);

    // A key that names no action is never pressed, whatever was used.
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        control_action_mark_used(i);
    }
    EXPECT_EQ(eval_ticker("( key-pressed \"No Such Key\" )", START_TICKER + 3000), 0);
}

TEST_F(SexpTrainingTest, KeyResetSettlesOnceAndResetMultipleActsEveryTime)
{
    const int target_next = action_of("T");
    const int target_prev = action_of("Shift-T");
    control_action_mark_used(target_next);
    control_action_mark_used(target_prev);

    int value = 0;
    EXPECT_EQ(eval_ticker("( key-reset \"T\" \"Shift-T\" )", START_TICKER, &value), 1);
    EXPECT_EQ(value, SEXP_STICKY_TRUE);
    EXPECT_EQ(Control_config[target_next].last_used, 0);
    EXPECT_EQ(Control_config[target_prev].last_used, 0);
    EXPECT_EQ(eval_ticker("( key-pressed \"T\" )", START_TICKER), 0);

    // Pressed again after the reset.
    control_action_mark_used(target_next);
    EXPECT_EQ(eval_ticker("( key-pressed \"T\" )", START_TICKER + 10), 1);

    EXPECT_EQ(eval_ticker("( key-reset-multiple \"T\" )", START_TICKER + 20, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Control_config[target_next].last_used, 0);
}

// Keys typed on the keyboard: SDL events on the dummy video driver, read by
// the flight frame's key handling, which marks the actions they trigger.
class SexpTrainingKeysTest : public SexpTrainingTest {
protected:
    void SetUp() override
    {
        SexpTrainingTest::SetUp();
        video_ = std::make_unique<testutil::DummyVideo>();
        ASSERT_TRUE(video_->ok()) << SDL_GetError();
        key_close();
        key_init();
    }
    void TearDown() override
    {
        key_close();
        video_.reset();
        SexpTrainingTest::TearDown();
    }
    // The key tapped (with the modifier held) and one frame of key handling.
    static void type(SDLKey key, SDLKey modifier = SDLK_UNKNOWN)
    {
        if (modifier != SDLK_UNKNOWN) {
            testutil::push_key(modifier, true);
        }
        testutil::push_key(key, true);
        testutil::push_key(key, false);
        if (modifier != SDLK_UNKNOWN) {
            testutil::push_key(modifier, false);
        }
        os_poll();
        key_controls_frame();
    }
    std::unique_ptr<testutil::DummyVideo> video_;
};

TEST_F(SexpTrainingKeysTest, TypedKeysArePressedForTheirDefaultKeyName)
{
    const struct {
        SDLKey key, modifier;
        const char *pressed, *not_pressed;
    } cases[] = {
        {SDLK_t, SDLK_UNKNOWN, "T", "Shift-T"},
        {SDLK_t, SDLK_LSHIFT, "Shift-T", "T"},
        {SDLK_t, SDLK_LALT, "Alt-T", "T"},
        {SDLK_RIGHTBRACKET, SDLK_UNKNOWN, "]", "["},
        {SDLK_BACKSPACE, SDLK_UNKNOWN, "Backspace", "Tab"},
    };
    int ticker = START_TICKER;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pressed);
        control_config_clear_used();
        timestamp_set_ticker(ticker);
        const std::string pressed = std::string("( key-pressed \"") + c.pressed + "\" )";
        const std::string other = std::string("( key-pressed \"") + c.not_pressed + "\" )";
        EXPECT_EQ(eval_ticker(pressed.c_str(), ticker), 0);
        type(c.key, c.modifier);
        EXPECT_EQ(eval_ticker(pressed.c_str(), ticker), 1);
        EXPECT_EQ(eval_ticker(other.c_str(), ticker), 0);
        // Held for the seconds given only once they have passed.
        const std::string later = std::string("( key-pressed \"") + c.pressed + "\" 1 )";
        EXPECT_EQ(eval_ticker(later.c_str(), ticker + 999), 0);
        EXPECT_EQ(eval_ticker(later.c_str(), ticker + 1000), 1);
        ticker += 5000;
    }

    // A reset forgets the press until the key is typed again.
    control_config_clear_used();
    timestamp_set_ticker(ticker);
    type(SDLK_t);
    EXPECT_EQ(eval_ticker("( key-reset \"T\" )", ticker), 1);
    EXPECT_EQ(eval_ticker("( key-pressed \"T\" )", ticker), 0);
    type(SDLK_t);
    EXPECT_EQ(eval_ticker("( key-pressed \"T\" )", ticker), 1);
}

TEST_F(SexpTrainingTest, SpeedBecomesStickyAfterTheRangeWasHeld)
{
    // Without the context the speed is never held.
    EXPECT_EQ(eval_ticker("( speed 5 )", START_TICKER), 0);

    EXPECT_EQ(eval_ticker("( set-training-context-speed 10 20 )", START_TICKER), 1);
    EXPECT_TRUE(Training_context.flags & TRAINING_CONTEXT_SPEED);
    EXPECT_EQ(Training_context.speed_min, 10);
    EXPECT_EQ(Training_context.speed_max, 20);

    // Too slow: not in range.
    player_obj->phys_info.fspeed = 5.0f;
    track_at(START_TICKER);
    EXPECT_EQ(eval_ticker("( speed 5 )", START_TICKER), 0);

    // In range from the next frame on.
    player_obj->phys_info.fspeed = 15.0f;
    track_at(START_TICKER + 100);
    EXPECT_EQ(Training_context.speed_in_range, 1);
    EXPECT_EQ(eval_ticker("( speed 5 )", START_TICKER + 5099), 0);

    // Leaving the range starts the wait again.
    player_obj->phys_info.fspeed = 25.0f;
    track_at(START_TICKER + 3000);
    EXPECT_EQ(eval_ticker("( speed 5 )", START_TICKER + 5100), 0);
    player_obj->phys_info.fspeed = 20.0f;
    track_at(START_TICKER + 4000);
    EXPECT_EQ(eval_ticker("( speed 5 )", START_TICKER + 8999), 0);
    int value = 0;
    EXPECT_EQ(eval_ticker("( speed 5 )", START_TICKER + 9000, &value), 1);
    EXPECT_EQ(value, SEXP_STICKY_TRUE);
}

TEST_F(SexpTrainingTest, FlyPathInOrderSkippedAndTwice)
{
    // "Nav Path": (0 0 0) (100 0 0) (200 0 0).
    const char *missed = "( waypoint-missed )";
    const char *twice = "( waypoint-twice )";
    const char *flown = "( path-flown )";
    put_player(0, 0, 500);
    // No context: all three are false.
    EXPECT_EQ(eval_ticker(missed, START_TICKER), 0);
    EXPECT_EQ(eval_ticker(flown, START_TICKER), 0);

    // An unknown path changes nothing.
    eval_raw("( set-training-context-fly-path \"Nowhere\" 10 )", START_TICKER);
    EXPECT_EQ(Training_context.flags, 0);

    struct step {
        float x;
        int goal, at, missed, twice, flown;
    };
    // In order: every flag stays false until the last point is reached.
    const step in_order[] = {
        {0, 1, 0, 0, 0, 0},
        {100, 2, 1, 0, 0, 0},
        {200, 3, 2, 0, 0, 1},
    };
    eval_ticker("( set-training-context-fly-path \"Nav Path\" 10 )", START_TICKER);
    EXPECT_EQ(Training_context.flags, TRAINING_CONTEXT_FLY_PATH);
    EXPECT_FLOAT_EQ(Training_context.distance, 10.0f);
    EXPECT_EQ(Training_context.goal_waypoint, 0);
    EXPECT_EQ(Training_context.at_waypoint, -1);
    for (const step &s : in_order) {
        SCOPED_TRACE(s.x);
        put_player(s.x + 5.0f, 0, 0);
        track_at(START_TICKER + 10);
        EXPECT_EQ(Training_context.goal_waypoint, s.goal);
        EXPECT_EQ(Training_context.at_waypoint, s.at);
        EXPECT_EQ(eval_ticker(missed, START_TICKER + 10), s.missed);
        EXPECT_EQ(eval_ticker(twice, START_TICKER + 10), s.twice);
        EXPECT_EQ(eval_ticker(flown, START_TICKER + 10), s.flown);
    }

    // Skipping the second point: missed at once.
    eval_ticker("( set-training-context-fly-path \"Nav Path\" 10 )", START_TICKER);
    put_player(0, 0, 0);
    track_at(START_TICKER + 20);
    put_player(200, 0, 0);
    track_at(START_TICKER + 30);
    EXPECT_EQ(Training_context.goal_waypoint, 1);
    EXPECT_EQ(Training_context.at_waypoint, 2);
    EXPECT_EQ(eval_ticker(missed, START_TICKER + 30), 1);

    // Flying back to the first point after the second: twice.
    eval_ticker("( set-training-context-fly-path \"Nav Path\" 10 )", START_TICKER);
    for (float x : {0.0f, 100.0f, 0.0f}) {
        put_player(x, 0, 0);
        track_at(START_TICKER + 40);
    }
    EXPECT_EQ(Training_context.goal_waypoint, 2);
    EXPECT_EQ(Training_context.at_waypoint, 0);
    EXPECT_EQ(eval_ticker(twice, START_TICKER + 40), 1);
    EXPECT_EQ(eval_ticker(missed, START_TICKER + 40), 0);
}

TEST_F(SexpTrainingTest, PathFlownChecksTheContextsPath)
{
    // A path index the context holds from elsewhere is checked before use.
    Training_context.flags = TRAINING_CONTEXT_FLY_PATH;
    Training_context.path = Num_waypoint_lists + 3;
    Training_context.goal_waypoint = 0;
    EXPECT_EQ(eval_ticker("( path-flown )", START_TICKER), 0);
    Training_context.path = -1;
    EXPECT_EQ(eval_ticker("( path-flown )", START_TICKER), 0);
    player_obj->pos = {0, 0, 0};
    track_at(START_TICKER);
    EXPECT_EQ(Training_context.goal_waypoint, 0);
}

TEST_F(SexpTrainingTest, FlashHudGaugeByName)
{
    for (int i = 0; i < NUM_SEXP_HUD_GAUGES; i++) {
        Hud_gauge_flash_end[i] = 0;
    }
    // Names match without regard to case.
    std::string formula = std::string("( flash-hud-gauge \"") + Sexp_hud_gauge_names[HUD_GAUGE_ESCORT] + "\" )";
    for (char &c : formula) {
        c = (char)tolower((unsigned char)c);
    }
    EXPECT_EQ(eval_ticker(formula.c_str(), START_TICKER), 1);
    for (int i = 0; i < NUM_SEXP_HUD_GAUGES; i++) {
        EXPECT_EQ(Hud_gauge_flash_end[i] != 0, i == HUD_GAUGE_ESCORT) << i;
    }
    Hud_gauge_flash_end[HUD_GAUGE_ESCORT] = 0;
    // Mission files spell some names their own way; a name spelt otherwise
    // flashes nothing.
    struct spelling {
        const char *name;
        int gauge;
    };
    const spelling spellings[] = {{"support guage", 37}, {"TARGER_MINI_ICON", 23}, {"SUPPORT GAUGE", -1},
                                  {"NO_SUCH_GAUGE", -1}};
    for (const spelling &sp : spellings) {
        const std::string call = std::string("( flash-hud-gauge \"") + sp.name + "\" )";
        EXPECT_EQ(eval_raw(call.c_str(), START_TICKER), 1) << sp.name;
        for (int i = 0; i < NUM_SEXP_HUD_GAUGES; i++) {
            EXPECT_EQ(Hud_gauge_flash_end[i] != 0, i == sp.gauge) << sp.name << " " << i;
            Hud_gauge_flash_end[i] = 0;
        }
    }
}

TEST_F(SexpTrainingTest, OrderNotGivenIsFalse)
{
    EXPECT_EQ(eval_ticker("( order \"Alpha\" \"Attack my target\" )", START_TICKER), 0);
    EXPECT_EQ(eval_ticker("( order \"Alpha 2\" \"Attack my target\" \"Enemy 1\" )", START_TICKER), 0);
}

TEST_F(SexpTrainingTest, MissionStartClearsTheContext)
{
    eval_ticker("( set-training-context-speed 10 20 )", START_TICKER);
    eval_ticker("( set-training-context-fly-path \"Nav Path\" 10 )", START_TICKER);
    ASSERT_EQ(Training_context.flags, TRAINING_CONTEXT_SPEED | TRAINING_CONTEXT_FLY_PATH);
    mission_training_init();
    EXPECT_EQ(Training_context.flags, 0);
    EXPECT_EQ(Training_context.at_waypoint, -1);
    EXPECT_EQ(eval_ticker("( path-flown )", START_TICKER), 0);
}

TEST_F(SexpTrainingTest, EveryTrainingOperatorHasHelp)
{
    for (const char *name :
         {"key-pressed", "key-reset", "key-reset-multiple", "speed", "waypoint-missed", "waypoint-twice", "path-flown",
          "order", "flash-hud-gauge", "set-training-context-fly-path", "set-training-context-speed", "special-check",
          "facing", "facing-waypoint", "is-event-true-delay", "is-event-false-delay", "is-goal-true-delay",
          "is-goal-false-delay", "targeted", "missile-locked", "training-msg"}) {
        const int row = sexp_operator_index(name);
        ASSERT_GE(row, 0) << name;
        EXPECT_NE(sexp_operator_help_text(Sexp_operators[row].value), nullptr) << name;
        EXPECT_NE(sexp_operator_body(row), nullptr) << name;
    }
}

}  // namespace
