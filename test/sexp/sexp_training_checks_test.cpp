// Training check operators: the facing cones at their boundary angles, the
// waypoint cone, and every numbered special check on chosen shield,
// ammunition, target and lock states of the player.
#include "sexp/sexp_training_fixture.h"

#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>
#include <string>

namespace {

using sexptraining::START_TICKER;

// Each check is read and evaluated as its own one-operator formula at the start ticker, so the
// cases differ only in the records a test writes straight into the player, the enemy or a weapon.
// Weapons a test creates go into the weapons list, which the tear-down empties out of the world
// before the base class puts its records back.
class SexpTrainingChecksTest : public sexptraining::TrainingWorldTest {
protected:
    void SetUp() override
    {
        // The weapon class one check looks for by name.
        world.table("training-wep.tbm", "#Secondary Weapons\n$Name: Interceptor#weak\n#End\n");
        // Added ahead of the base set-up; the homing test looks this class up by name and stops if
        // it is absent.
        sexptraining::TrainingWorldTest::SetUp();
    }
    void TearDown() override
    {
        // Deleted while the world still stands, since the base tear-down that follows takes it
        // down.
        for (int objnum : weapons) {
            obj_delete(objnum);
        }
        obj_merge_created_list();
        sexptraining::TrainingWorldTest::TearDown();
    }

public:
    // The number is pasted into the formula text, so negative and unknown numbers can be tried
    // too. One call is one evaluation: the checks that drain or recharge shields act once per
    // call.
    int check(int n)
    {
        return eval_ticker(("( special-check " + std::to_string(n) + " )").c_str(), START_TICKER);
    }
    float quad(int q) { return player_obj->shield_quadrant[q]; }
    // "Enemy 1" goes by the name the checks look for.
    void enemy_is_freighter() { std::strcpy(ship_at(enemy1).ship_name, "Freighter 1"); }
    // Writes the player's AI record directly. A null subsystem name clears the targeted subsystem,
    // so nothing is left over from an earlier call.
    void target_enemy(int locked, const char *subsystem_name)
    {
        Player_ai->target_obj = enemy1;
        Player_ai->target_locked = locked;
        Player_ai->target_subsys = subsystem_name ? subsystem(enemy1, subsystem_name) : nullptr;
    }
    std::vector<int> weapons;
};

TEST_F(SexpTrainingChecksTest, FacingConeAtItsBoundaries)
{
    // The player at the origin looking along +z; "Enemy 1" is moved around.
    obj_at(alpha1).pos = {0, 0, 0};
    struct cone_case {
        vec3d enemy;
        const char *angle;
        int result;
    };
    // The angle is measured from the nose to one side, so 180 takes in everything. An enemy at x
    // 1000, z 1000 lies 45 degrees off: inside a cone of 46, outside one of 44.
    const cone_case cases[] = {
        {{0, 0, 1000}, "0", 1},     // exactly ahead: even a cone of 0 degrees
        {{10, 0, 1000}, "0", 0},
        {{1000, 0, 0}, "90", 1},    // square to the side: inside with pi at single precision
        {{1000, 0, -1}, "90", 0},   // just behind the side
        {{0, 0, -1000}, "90", 0},
        {{0, 0, -1000}, "180", 1},
        {{1000, 0, 1000}, "46", 1},
        {{1000, 0, 1000}, "44", 0},
    };
    for (const cone_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.enemy.x << " " << c.enemy.z << " at " << c.angle);
        obj_at(enemy1).pos = c.enemy;
        const std::string formula = std::string("( facing \"Enemy 1\" ") + c.angle + " )";
        EXPECT_EQ(eval_ticker(formula.c_str(), START_TICKER), c.result);
    }

    // A ship still to arrive: false for good.
    int value = 0;
    EXPECT_EQ(eval_ticker("( facing \"Beta 1\" 90 )", START_TICKER, &value), 0);
    // The call returns a plain 0, while the node keeps the sticky value that marks the answer as
    // final.
    EXPECT_EQ(value, SEXP_STICKY_FALSE);
    // Without a player object nothing is faced.
    player_obj = nullptr;
    // A cone of 180 degrees would hold the enemy wherever it is, so this 0 can only come from the
    // missing player.
    EXPECT_EQ(eval_ticker("( facing \"Enemy 1\" 180 )", START_TICKER), 0);
}

TEST_F(SexpTrainingChecksTest, FacingWaypointLooksAtTheFirstPoint)
{
    // "Nav Path" starts at the origin.
    obj_at(alpha1).pos = {0, 0, -100};
    // From z -100 the origin is dead ahead, 0 degrees off. The lower-case name also shows that
    // paths are matched without regard to case.
    EXPECT_EQ(eval_ticker("( facing-waypoint \"nav path\" 10 )", START_TICKER), 1);
    // From z 100 the same point is 180 degrees off, well outside a cone of 90.
    obj_at(alpha1).pos = {0, 0, 100};
    EXPECT_EQ(eval_ticker("( facing-waypoint \"Nav Path\" 90 )", START_TICKER), 0);
    player_obj = nullptr;
    int value = 0;
    EXPECT_EQ(eval_ticker("( facing-waypoint \"Nav Path\" 90 )", START_TICKER, &value), 0);
    EXPECT_EQ(value, SEXP_RESULT_CANNOT_EVAL);
    // The player is put back so that the unknown path is the only reason left for the next result.
    player_obj = &obj_at(alpha1);
    EXPECT_EQ(eval_raw("( facing-waypoint \"No Path\" 90 )", START_TICKER, &value), 0);
    EXPECT_EQ(value, SEXP_RESULT_CANNOT_EVAL);
}

TEST_F(SexpTrainingChecksTest, ShieldChecks)
{
    const float max = obj_get_max_shield_quad(player_obj);
    ASSERT_GT(max, 20.0f);
    // Fixes the step of check 5: 200 a second for 0.1 seconds adds 20.
    flFrametime = 0.1f;
    struct shield_case {
        int check;
        float before[4];
        int result;
        float after[4];
    };
    // Check 3 takes 10 from the front, stops at 0 and is true. Check 4 takes 10 too, but is true
    // with 1 left (11 - 10) and false with 2. Check 5 recharges first and then compares with
    // quadrant 2: 10 + 20 = 30 is short of 40, 20 + 20 = 40 is enough. Checks 7 and 8 change
    // nothing: they want the other quadrants below 1, or their own quadrant less than 5 short of
    // the maximum.
    const shield_case cases[] = {
        {3, {50, 50, 50, 50}, 1, {50, 40, 50, 50}},
        {3, {50, 5, 50, 50}, 1, {50, 0, 50, 50}},
        {4, {50, 11, 50, 50}, 1, {50, 1, 50, 50}},
        {4, {50, 12, 50, 50}, 0, {50, 2, 50, 50}},
        // Recharge of 200 a second: 20 in a tenth.
        {5, {50, 10, 40, 50}, 0, {50, 30, 40, 50}},
        {5, {50, 20, 40, 50}, 1, {50, 40, 40, 50}},
        {5, {50, max - 5, 0, 50}, 1, {50, max, 0, 50}},
        {6, {50, 50, 50, 50}, 1, {50, 1, 1, 1}},
        {7, {0.5f, 10, 0.5f, 0.5f}, 1, {0.5f, 10, 0.5f, 0.5f}},
        {7, {1, 10, 0.5f, 0.5f}, 0, {1, 10, 0.5f, 0.5f}},
        {7, {50, max - 4, 50, 50}, 1, {50, max - 4, 50, 50}},
        {7, {50, max - 5, 50, 50}, 0, {50, max - 5, 50, 50}},
        {8, {0.5f, 0.5f, 10, 0.5f}, 1, {0.5f, 0.5f, 10, 0.5f}},
        {8, {50, 50, max - 4, 50}, 1, {50, 50, max - 4, 50}},
        {8, {50, 50, 10, 50}, 0, {50, 50, 10, 50}},
        {9, {50, 50, 50, 50}, 1, {0, 50, 50, 0}},
        {13, {50, 50, 50, 50}, 1, {50, 0, 50, 50}},
    };
    for (const shield_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "check " << c.check << " front " << c.before[1]);
        // All four quadrants are set for every row, because the check before may have changed
        // them.
        quadrants(alpha1, c.before[0], c.before[1], c.before[2], c.before[3]);
        EXPECT_EQ(check(c.check), c.result);
        for (int q = 0; q < 4; q++) {
            EXPECT_FLOAT_EQ(quad(q), c.after[q]) << "quadrant " << q;
        }
    }
}

TEST_F(SexpTrainingChecksTest, RechargeNeverPassesTheQuadrantMaximum)
{
    const float max = obj_get_max_shield_quad(player_obj);
    flFrametime = 0.05f;
    quadrants(alpha1, 0, 0, 0, 0);
    // Each frame adds 200 * 0.05 = 10, so 100 frames offer 1000 from empty, and the test needs
    // that to fill the quadrant.
    for (int frame = 0; frame < 100; frame++) {
        check(5);
        // Tested in every frame, as an overshoot corrected later would not show in the final
        // value.
        EXPECT_LE(quad(1), max);
    }
    EXPECT_FLOAT_EQ(quad(1), max);
}

TEST_F(SexpTrainingChecksTest, AmmunitionAndCountermeasureChecks)
{
    const int missile = weapon_of("Test Missile");
    struct ammo_case {
        int bank0, bank1;
        int fewer_than_8, at_least_8, fewer_than_4;
    };
    // The banks are added up: 2 + 2 is no longer fewer than 4, 4 + 3 = 7 is still fewer than 8,
    // and 4 + 4 = 8 turns checks 10 and 11 over together.
    const ammo_case cases[] = {
        {0, 0, 1, 0, 1}, {3, 0, 1, 0, 1}, {2, 2, 1, 0, 0}, {4, 3, 1, 0, 0}, {4, 4, 0, 1, 0}, {20, 20, 0, 1, 0},
    };
    for (const ammo_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bank0 << " + " << c.bank1);
        secondaries(alpha1, {{missile, c.bank0, 20}, {missile, c.bank1, 20}});
        EXPECT_EQ(check(10), c.fewer_than_8);
        EXPECT_EQ(check(11), c.at_least_8);
        EXPECT_EQ(check(12), c.fewer_than_4);
    }
    // A count below zero is treated as empty, just like 0.
    for (int count : {-1, 0, 1, 5}) {
        ship_at(alpha1).cmeasure_count = count;
        EXPECT_EQ(check(100), count <= 0 ? 1 : 0) << count;
    }
}

TEST_F(SexpTrainingChecksTest, TargetAndLockChecks)
{
    // Check 0: target named "Freighter 1" (any case) with a lock.
    target_enemy(1, nullptr);
    // The lock is there but the name is not yet right; the renaming alone turns the answer.
    EXPECT_EQ(check(0), 0);
    enemy_is_freighter();
    EXPECT_EQ(check(0), 1);
    std::strcpy(ship_at(enemy1).ship_name, "FREIGHTER 1");
    EXPECT_EQ(check(0), 1);
    target_enemy(0, nullptr);
    EXPECT_EQ(check(0), 0);

    // Check 2: the same on its "Weapons" subsystem, plural or not.
    target_enemy(1, "weapons");
    // Relies on the enemy still carrying the freighter's name from the steps above.
    EXPECT_EQ(check(2), 1);
    target_enemy(1, "engine01");
    EXPECT_EQ(check(2), 0);
    target_enemy(0, "weapons");
    EXPECT_EQ(check(2), 0);
    Player_ai->target_obj = -1;
    EXPECT_EQ(check(0), 0);
    EXPECT_EQ(check(2), 0);
}

TEST_F(SexpTrainingChecksTest, InterceptorHomingOnTheFreighter)
{
    const int interceptor = weapon_of("Interceptor#weak");
    ASSERT_GE(interceptor, 0);
    enemy_is_freighter();
    // The right ship name is not enough while no such weapon is in flight.
    EXPECT_EQ(check(1), 0);

    const vec3d pos = {0, 0, 50};
    const int objnum = weapon_create(&pos, nullptr, interceptor, alpha1);
    ASSERT_GE(objnum, 0);
    weapons.push_back(objnum);
    // Moves the new weapon from the list of created objects to the used list, where live objects
    // are kept.
    obj_merge_created_list();
    Weapons[obj_array[objnum].instance].homing_object = &obj_array[alpha2];
    EXPECT_EQ(check(1), 0);
    Weapons[obj_array[objnum].instance].homing_object = &obj_array[enemy1];
    EXPECT_EQ(check(1), 1);
    // The list head is no ship, and a weapon pointing at it is homing on nothing.
    Weapons[obj_array[objnum].instance].homing_object = &obj_used_list;
    EXPECT_EQ(check(1), 0);
}

TEST_F(SexpTrainingChecksTest, UnknownNumbersAndTrainingFailed)
{
    quadrants(alpha1, 50, 50, 50, 50);
    // Mostly neighbours of numbers in use: 14 follows 13, 99 and 101 surround 100, 1999 and 2001
    // surround 2000.
    for (int n : {-1, 14, 42, 99, 101, 1999, 2001}) {
        EXPECT_EQ(check(n), 0) << n;
    }
    // The shield is still at 50, so the unknown numbers had no side effect either.
    EXPECT_FLOAT_EQ(quad(1), 50.0f);
    EXPECT_EQ(check(2000), 0);
    training_fail();
    EXPECT_EQ(check(2000), 1);
    // Without a player object every numbered check is 0.
    player_obj = nullptr;
    EXPECT_EQ(check(3), 0);
    EXPECT_EQ(check(100), 0);
}

}  // namespace
