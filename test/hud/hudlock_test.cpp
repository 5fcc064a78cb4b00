// The missile lock stepped frame by frame in the headless test world: the
// player looks down +z through the 3-D pipeline at 640x480, so a target
// straight ahead projects onto the screen centre and one off to the side a
// known number of pixels from it.

#include "hud/hudlock.h"
#include "hud/lock_fixture.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "hud/hudtarget.h"
#include "mission/missionparse.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testworld::TestWorld;

class LockWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        player_objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        world.set_player_pointers(player_objnum);
        game_mode = GM_NORMAL;
        Mission_info.flags = 0;
        Nebula_sec_range = 0;

        // The secondary becomes an aspect seeker: 1 s lock at 100 pixels/s.
        wc = locktest::arm_aspect_seeker(&saved);
        ASSERT_GE(wc, 0);
        weapon_class_info *wip = &Weapon_classes[wc];
        wip->max_speed = 200.0f;
        wip->lifetime = 10.0f;

        enemy = world.create_ship("Kestrel", {0.0f, 0.0f, 500.0f}, nullptr, 1, "Enemy");
        ASSERT_GE(enemy, 0);
        hud_targeting_level_init();
        ai_set_target(Player_ai, enemy);
        hud_lock_reset(1.0f);
    }
    void TearDown() override
    {
        Weapon_classes[wc] = saved;
        Nebula_sec_range = 0;
        Mission_info.flags = 0;
    }

    // One lock frame with the view at the player's position and orientation.
    void frame(float frametime = 0.25f)
    {
        r3d_start_frame(0, __FILE__, __LINE__);
        r3d_set_view_matrix(&player_obj->pos, &player_obj->orient, 1.0f);
        missile_lock_frame(frametime);
        r3d_end_frame(__FILE__, __LINE__);
    }
    int mark_x() const { return Player->lock_mark_x; }
    int mark_y() const { return Player->lock_mark_y; }

    TestWorld world;
    int player_objnum = -1;
    int enemy = -1;
    int wc = -1;
    weapon_class_info saved = {};
};

TEST_F(LockWorld, ATargetAtTheCentreLocksTwoFramesAfterTheTimerRunsOut)
{
    frame();
    ASSERT_EQ(Player->lock_in_cone, 1);
    ASSERT_EQ(Player->lock_mark_shown, 1);
    const int tx = Player->target_screen_x;
    const int ty = Player->target_screen_y;
    EXPECT_EQ(tx, 320);
    EXPECT_EQ(ty, 240);
    // Started 100 pixels right of the target, moved 25 in the first frame.
    EXPECT_EQ(mark_x(), tx + 75);
    EXPECT_EQ(mark_y(), ty);
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 0.75f);
    EXPECT_TRUE(Player_ai->flags & AI_FLAG_SEEKING_LOCK);

    frame();
    frame();
    EXPECT_EQ(mark_x(), tx + 25);
    frame();  // the timer reaches 0 as the indicator arrives
    EXPECT_EQ(mark_x(), tx);
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 0.0f);
    EXPECT_EQ(Player_ai->target_locked, 0);
    frame();
    EXPECT_EQ(Player_ai->target_locked, 0);
    frame();  // third frame on target at 0
    EXPECT_EQ(Player_ai->target_locked, 1);
    EXPECT_FALSE(Player_ai->flags & AI_FLAG_SEEKING_LOCK);
}

TEST_F(LockWorld, AFarTargetGetsTheIndicatorFromRightOfTheCentreAndTakesLonger)
{
    // About 200 pixels left of the centre.
    obj_array[enemy].pos = {-300.0f, 0.0f, 500.0f};
    frame(0.05f);
    const int tx = Player->target_screen_x;
    ASSERT_LT(tx, 320 - 100);
    EXPECT_EQ(Player->lock_mark_origin_x, 420);
    EXPECT_EQ(Player->lock_mark_origin_y, 240);
    int frames = 1;
    while (!Player_ai->target_locked && frames < 200) {
        frame(0.05f);
        frames++;
    }
    EXPECT_EQ(Player_ai->target_locked, 1);
    EXPECT_GT(frames, 22);  // more than the 1 s lock time plus the two frames
}

TEST_F(LockWorld, AJumpOfTheTargetCatchesUpWithTheTimerPaused)
{
    frame();
    frame();
    ASSERT_EQ(mark_x(), 370);
    ASSERT_FLOAT_EQ(Player->lock_seconds_left, 0.5f);
    // The target jumps well over 2 pixels away from the indicator.
    obj_array[enemy].pos.x = -60.0f;
    frame();
    ASSERT_LT(Player->target_screen_x, 320 - 10);
    // Catch-up speed (200 pixels/s) instead of the normal 100: 50 pixels in
    // the quarter second, and the timer waits.
    EXPECT_EQ(mark_x(), 320);
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 0.5f);
    // Within the penalty of the old distance the timer runs again.
    frame();
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 0.25f);
}

TEST_F(LockWorld, LeavingTheConeRetreatsAtTwiceTheSpeedAndHides)
{
    frame();
    frame();
    frame();
    ASSERT_EQ(mark_x(), 345);
    ASSERT_FLOAT_EQ(Player->lock_seconds_left, 0.25f);
    // Turn away: the target is now far outside the 0.85 cone.
    const vec3d side = {1.0f, 0.0f, 0.0f};
    matrix_from_vectors(&player_obj->orient, &side, nullptr, nullptr);
    frame();
    EXPECT_EQ(Player->lock_in_cone, 0);
    EXPECT_EQ(Player_ai->target_locked, 0);
    // 50 pixels back toward the origin right of the centre; the timer grows
    // by the frame time.
    EXPECT_EQ(Player->lock_mark_shown, 1);
    EXPECT_EQ(mark_x(), 395);
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 0.5f);
    frame();
    EXPECT_EQ(mark_x(), 420);
    EXPECT_EQ(Player->lock_mark_shown, 0);
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 0.75f);
}

TEST_F(LockWorld, ResetsScaleTheLockTimeAndOtherSecondariesNeverLock)
{
    hud_lock_reset(0.5f);
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 0.5f);
    EXPECT_EQ(Player->target_screen_x, -1);
    hud_lock_reset(1.0f);
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 1.0f);

    // A heat seeker shows no indicator.
    Weapon_classes[wc].flags = (Weapon_classes[wc].flags & ~WCF_HOMING_ASPECT) | WCF_HOMING_HEAT;
    frame();
    EXPECT_EQ(Player->lock_mark_shown, 0);
    Weapon_classes[wc].flags = (Weapon_classes[wc].flags & ~WCF_HOMING_HEAT) | WCF_HOMING_ASPECT;

    // No ammunition: reset at once, nothing drawn.
    frame();
    ASSERT_EQ(Player->lock_mark_shown, 1);
    Player_ship->weapons.secondary_bank_ammo[0] = 0;
    frame();
    EXPECT_EQ(Player->lock_mark_shown, 0);
    recording_renderer::clear();
    missile_lock_draw(0.25f);
    EXPECT_TRUE(recording_renderer::calls().empty());

    // A friendly target never locks.
    Player_ship->weapons.secondary_bank_ammo[0] = 4;
    world.ship_of(enemy)->team = 0;
    frame();
    EXPECT_EQ(Player->lock_mark_shown, 0);
}

TEST_F(LockWorld, TheNebulaSwitchShortensTheRange)
{
    EXPECT_FLOAT_EQ(missile_lock_weapon_range(&Weapon_classes[wc]), 2000.0f);
    obj_array[enemy].pos = {0.0f, 0.0f, 1700.0f};  // 85% of the range
    frame();
    EXPECT_EQ(Player->lock_in_cone, 1);
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    Nebula_sec_range = 1;
    EXPECT_FLOAT_EQ(missile_lock_weapon_range(&Weapon_classes[wc]), 1600.0f);
    frame();
    EXPECT_EQ(Player->lock_in_cone, 0);
}

// A local subspace missile locks on out to its lock range, past its flight
// of 2000.
TEST_F(LockWorld, ALocalSubspaceMissileLocksOutToItsLockRange)
{
    weapon_class_info *wip = &Weapon_classes[wc];
    wip->lssm_lock_range = 3000.0f;
    struct Case {
        bool local;
        float z;
        int in_cone;
    } const cases[] = {
        {false, 2500.0f, 0},
        {true, 2500.0f, 1},
        {true, 3500.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.local ? "local" : "plain") + " at " + std::to_string(c.z));
        wip->flags2 = c.local ? (saved.flags2 | WCF2_LOCAL_SSM) : (saved.flags2 & ~WCF2_LOCAL_SSM);
        EXPECT_FLOAT_EQ(missile_lock_weapon_range(wip), c.local ? 3000.0f : 2000.0f);
        obj_array[enemy].pos = {0.0f, 0.0f, c.z};
        hud_lock_reset(1.0f);
        frame();
        EXPECT_EQ(Player->lock_in_cone, c.in_cone);
    }
}

}  // namespace
