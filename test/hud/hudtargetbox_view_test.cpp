// The target monitor's 3-D view of a weapon, through the recording renderer
// in the test world: a homing missile the player fired shows the ship it
// homes on (a 3-D frame with its own projection, the view state put back
// afterwards); a weapon without a model and not homing for the player shows
// no view; the view's detail switch turns it off.

#include "hud/hudtargetbox.h"

#include "ai/ai.h"
#include "globalincs/systemvars.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

namespace {

using testworld::TestWorld;

class TargetMonitorView : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        enemy_objnum = world.create_ship("Test Enemy", {0.0f, 0.0f, 300.0f}, nullptr, 1, "Bandit 1");
        ASSERT_GE(player_objnum, 0);
        ASSERT_GE(enemy_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        player_obj = world.obj(player_objnum);
        Player_ship = world.ship_of(player_objnum);
        Player_ai = world.ai_of(player_objnum);
        target_monitor_init();
        missile_class = weapon_class_lookup_by_name("Test Missile");
        ASSERT_GE(missile_class, 0);
        saved_flags = Weapon_classes[missile_class].flags;
        saved_detail = Detail.target_view_model;
        Detail.target_view_model = 1;
    }
    void TearDown() override
    {
        if (missile_class >= 0) {
            Weapon_classes[missile_class].flags = saved_flags;
        }
        Detail.target_view_model = saved_detail;
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    // A missile 50 m ahead of its parent, homing on the enemy, targeted by
    // the player.
    int missile(int parent, bool homing)
    {
        if (homing) {
            Weapon_classes[missile_class].flags |= WCF_HOMING_HEAT;
        } else {
            Weapon_classes[missile_class].flags &= ~(WCF_HOMING_HEAT | WCF_HOMING_ASPECT);
        }
        const vec3d pos = {0.0f, 0.0f, 50.0f};
        const int objnum = weapon_create(&pos, &vmd_identity_matrix, missile_class, parent);
        EXPECT_GE(objnum, 0);
        if (objnum >= 0) {
            Weapons[obj_array[objnum].instance].homing_object = world.obj(enemy_objnum);
            ai_set_target(Player_ai, objnum);
        }
        return objnum;
    }
    void render()
    {
        recording_renderer::install();
        target_monitor_render();
    }

    TestWorld world;
    int player_objnum = -1, enemy_objnum = -1;
    int missile_class = -1;
    int saved_flags = 0;
    int saved_detail = 0;
};

TEST_F(TargetMonitorView, AHomingMissileOfThePlayerShowsItsTarget)
{
    ASSERT_GE(missile(player_objnum, true), 0);
    const vec3d eye_before = r3d_eye_position;
    render();
    EXPECT_GE(recording_renderer::count("gf_set_projection"), 1);
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), recording_renderer::count("gf_end_projection"));
    EXPECT_EQ(recording_renderer::count("gf_set_view"), recording_renderer::count("gf_end_view"));
    EXPECT_EQ(r3d_eye_position.x, eye_before.x);
    EXPECT_EQ(r3d_eye_position.y, eye_before.y);
    EXPECT_EQ(r3d_eye_position.z, eye_before.z);

    // The detail switch off: no view.
    Detail.target_view_model = 0;
    render();
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
}

TEST_F(TargetMonitorView, AWeaponWithoutAModelOrNotThePlayersShowsNoView)
{
    ASSERT_LT(Weapon_classes[missile_class].model_num, 0);  // our fixture's missile has no model
    ASSERT_GE(missile(player_objnum, false), 0);
    render();
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
    // Homing, but fired by the enemy: the missile itself, which has no model.
    ASSERT_GE(missile(enemy_objnum, true), 0);
    render();
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
}

}  // namespace
