// The afterburner: engaging with fuel, the latch and the player's re-engage
// delay on the real-time clock, AI ships, burning dry, recharging, and the
// player's loop volume.

#include "shipfx_fixture.h"

#include "io/timer.h"
#include "io/timer_internal.h"
#include "ship/afterburner.h"
#include "ship/ets.h"
#include "ship/ship_internal.h"

namespace {

using shipfxtest::ShipFxWorld;

uint32_t Fake_ms = 0;
uint32_t fake_ms()
{
    return Fake_ms;
}

class Afterburner : public ShipFxWorld {
protected:
    void SetUp() override
    {
        ShipFxWorld::SetUp();
        timer_init();
        Fake_ms = 10000;
        timer_set_ms_source(fake_ms);
        afterburner_reset_level();
        me_ = spawn("Fx Fighter", 0.0f, 0.0f, 0.0f);
        o_ = world.obj(me_);
        s_ = world.ship_of(me_);
        s_->ets_engine_level = 4;
    }
    void TearDown() override
    {
        timer_set_ms_source(nullptr);
        afterburner_silence();
        ShipFxWorld::TearDown();
    }
    void make_player()
    {
        player_obj = o_;
        o_->flags |= OBJ_FLAG_PLAYER_SHIP;
    }
    bool on() const { return (o_->phys_info.flags & PF_AFTERBURNER_ON) != 0; }

    int me_ = -1;
    object *o_ = nullptr;
    ship *s_ = nullptr;
};

TEST_F(Afterburner, AnAiShipEngagesWithFuelAndHasNoDelay)
{
    ASSERT_FLOAT_EQ(s_->afterburner_fuel, 100.0f);
    afterburner_start(o_);
    EXPECT_TRUE(on());
    EXPECT_TRUE(o_->phys_info.flags & PF_AFTERBURNER_LATCH);
    EXPECT_EQ(timestamp_until(o_->phys_info.reduced_damp_decay), 1500);
    afterburner_stop(o_, 0);
    EXPECT_FALSE(on());
    // No re-engage delay and no latch for ships the AI flies.
    afterburner_start(o_);
    EXPECT_TRUE(on());

    // Below 10 fuel it does not engage.
    afterburner_stop(o_, 0);
    s_->afterburner_fuel = 9.9f;
    afterburner_start(o_);
    EXPECT_FALSE(on());
    s_->afterburner_fuel = 10.0f;
    afterburner_start(o_);
    EXPECT_TRUE(on());
}

TEST_F(Afterburner, AClassWithoutAfterburnerOrABoostedShipNeverEngages)
{
    const int plain = spawn("Fx Timed", 100.0f, 0.0f, 0.0f);
    afterburner_start(world.obj(plain));
    EXPECT_FALSE(world.obj(plain)->phys_info.flags & PF_AFTERBURNER_ON);

    o_->phys_info.flags |= PF_BOOSTER_ON;
    afterburner_start(o_);
    EXPECT_FALSE(on());
    // The other speed mode starting while burning ends the burn.
    o_->phys_info.flags &= ~PF_BOOSTER_ON;
    afterburner_start(o_);
    ASSERT_TRUE(on());
    o_->phys_info.flags |= PF_BOOSTER_ON;
    afterburner_process(o_, 0.1f);
    EXPECT_FALSE(on());
}

TEST_F(Afterburner, ThePlayerWaitsForTheControlAndTheRealTimeDelay)
{
    make_player();
    afterburner_start(o_);
    ASSERT_TRUE(on());
    EXPECT_EQ(Afterburner_player.last_engage_ms, 10000);
    // Let go, press again 500 ms later: refused even with full fuel.
    afterburner_stop(o_, 1);
    EXPECT_FALSE(o_->phys_info.flags & PF_AFTERBURNER_LATCH);
    Fake_ms = 10500;
    afterburner_start(o_);
    EXPECT_FALSE(on());
    // The delay runs on the real-time clock, not the game clock.
    timestamp_advance(5.0f);
    afterburner_start(o_);
    EXPECT_FALSE(on());
    Fake_ms = 11300;
    afterburner_start(o_);
    EXPECT_TRUE(on());

    // Stopped by code while the control is still held: latched.
    afterburner_stop(o_, 0);
    Fake_ms = 20000;
    afterburner_start(o_);
    EXPECT_FALSE(on());
    afterburner_stop(o_, 1);
    afterburner_start(o_);
    EXPECT_TRUE(on());
}

TEST_F(Afterburner, BurningDryStopsAndTheHeldControlDoesNotReEngage)
{
    make_player();
    afterburner_start(o_);
    ASSERT_TRUE(on());
    // 10 fuel a second: 100 fuel lasts 10 s.
    afterburner_process(o_, 1.0f);
    EXPECT_NEAR(s_->afterburner_fuel, 90.0f, 1e-4f);
    afterburner_process(o_, 9.0f);
    EXPECT_NEAR(s_->afterburner_fuel, 0.0f, 1e-4f);
    EXPECT_TRUE(on());
    // At exactly 0 the next frame stops it.
    afterburner_process(o_, 0.1f);
    EXPECT_FALSE(on());
    // Recharged a little, the held control still does not engage.
    s_->afterburner_fuel = 50.0f;
    Fake_ms = 30000;
    afterburner_start(o_);
    EXPECT_FALSE(on());
}

TEST_F(Afterburner, FuelRechargesWithTheEngineLevelAndTheProfile)
{
    s_->afterburner_fuel = 20.0f;
    const float scale = Mission_info.ai_profile ? Mission_info.ai_profile->player_afterburner_recharge_scale[2] : 1.0f;
    afterburner_process(o_, 0.5f);
    // 2 x engine share (level 4) x profile scale x 0.5 s x 5 a second.
    EXPECT_NEAR(s_->afterburner_fuel, 20.0f + 2.0f * Ets_level_fractions[4] * scale * 0.5f * 5.0f, 1e-4f);
    s_->ets_engine_level = 12;
    s_->afterburner_fuel = 99.9f;
    afterburner_process(o_, 1.0f);
    EXPECT_FLOAT_EQ(s_->afterburner_fuel, 100.0f);
    // No recharge while burning.
    afterburner_start(o_);
    afterburner_process(o_, 1.0f);
    EXPECT_NEAR(s_->afterburner_fuel, 90.0f, 1e-4f);
}

TEST_F(Afterburner, ThePlayersLoopStartsWithFuelAndQuietensWhenLow)
{
    make_player();
    // Enough fuel: the loop is due 200 ms after the engage.
    afterburner_start(o_);
    EXPECT_EQ(timestamp_until(Afterburner_player.loop_start_stamp), 200);
    EXPECT_FLOAT_EQ(Afterburner_player.loop_volume, 0.5f);
    timestamp_advance(0.3f);
    afterburner_process(o_, 0.01f);
    EXPECT_EQ(Afterburner_player.loop_start_stamp, 0);
    // Below 30 % fuel the volume follows the fuel at the next update.
    s_->afterburner_fuel = 20.0f;
    timestamp_advance(0.3f);
    afterburner_process(o_, 0.0f);
    EXPECT_NEAR(Afterburner_player.loop_volume, 0.2f * 3.3333333f * 0.5f, 1e-4f);

    // Engaging with a third of the fuel or less starts no loop.
    afterburner_stop(o_, 1);
    Fake_ms = 20000;
    s_->afterburner_fuel = 33.0f;
    afterburner_start(o_);
    ASSERT_TRUE(on());
    EXPECT_EQ(Afterburner_player.loop_start_stamp, 0);

    afterburner_silence();
    EXPECT_EQ(Afterburner_player.loop_handle, -1);
    EXPECT_EQ(Afterburner_player.fade_stamp, 1);
}

}  // namespace
