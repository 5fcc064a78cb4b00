// The player's friendly-fire account over two missions flown one after the
// other by the mission runner: what the player's guns did to a wingman in
// the first mission does not count in the second, so a pilot who stayed
// below the traitor line in each is never called a traitor.
#include "support/mission_runner.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "math/vecmat.h"
#include "mission/missiongoals.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

namespace {

using missionrunner::MissionRunner;

class FriendlyFireOverMissions : public ::testing::Test {
protected:
    void TearDown() override { game_skill_level = saved_skill_; }

    // Starts the bundled depot mission at Medium with the player holding.
    void start(MissionRunner &runner)
    {
        game_skill_level = 2;
        runner.use_bundled_data();
        runner.set_player_ai(false);
        ASSERT_TRUE(runner.start("nw-depot.cv2"));
        runner.step(2);
    }

    // The player, with the wingman targeted, puts `hits` laser shots into
    // it half a second apart (each shot starts 15 m short of it, aimed at
    // its centre); the hits the account counted.
    int shoot_wingman(MissionRunner &runner, int hits)
    {
        const int wingman = runner.ship_objnum("Alpha 2");
        const int laser = weapon_class_lookup_by_name("Red Laser");
        if (wingman < 0 || laser < 0 || !player_obj) {
            ADD_FAILURE() << "no wingman, laser or player";
            return 0;
        }
        ai_set_target(Player_ai, wingman);
        const int before = Player->friendly_fire_hit_count;
        for (int i = 0; i < hits; i++) {
            const object *target = &obj_array[wingman];
            vec3d from;
            vec3d_sub(&from, &target->pos, &player_obj->pos);
            vec3d_normalize(&from);
            vec3d start = target->pos;
            vec3d_scale_add(&start, &target->pos, &from, -15.0f);
            matrix orient;
            matrix_from_vectors(&orient, &from, nullptr, nullptr);
            EXPECT_GE(weapon_create(&start, &orient, laser, OBJ_INDEX(player_obj)), 0);
            runner.step(15);
        }
        return Player->friendly_fire_hit_count - before;
    }

    static bool traitor() { return Player_ship && Player_ship->team == Iff_traitor; }

    int saved_skill_ = game_skill_level;
};

TEST_F(FriendlyFireOverMissions, TheFirstMissionsHitsDoNotCountInTheSecond)
{
    // Medium's traitor line is about 117: seven full hits of 12 stay below
    // it in one mission, but not in two added up.
    {
        MissionRunner first;
        start(first);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(shoot_wingman(first, 7), 7);
        EXPECT_GT(Player->friendly_fire_total, 70.0f);
        EXPECT_FALSE(traitor());
    }
    MissionRunner second;
    start(second);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Player->friendly_fire_hit_count, 0);
    EXPECT_FLOAT_EQ(Player->friendly_fire_total, 0.0f);
    EXPECT_EQ(shoot_wingman(second, 7), 7);
    EXPECT_FALSE(traitor()) << "called a traitor for the hits of the mission before";
    for (int i = 0; i < Num_goals; i++) {
        EXPECT_EQ(Mission_goals[i].status, GOAL_INCOMPLETE) << Mission_goals[i].name;
    }
}

}  // namespace
