// Steering around big ships (the look-ahead, the points beside the hull,
// the check pacing) and around the player's ship.

#include "ai/ai_world.h"

#include "ai/aichase.h"
#include "ai/ainav.h"
#include "io/timer.h"
#include "object/objcollide.h"
#include "object/object.h"
#include "ship/ship.h"

#include <cmath>

namespace {
// The ship whose AI frame the test runs, as the frame hands it to the
// behaviours.
object *Frame_objp = nullptr;
}  // namespace

namespace {

vec3d v3(float x, float y, float z)
{
    return {x, y, z};
}

class AvoidTest : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        AiWorld::SetUp();
        flFrametime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        player_obj = nullptr;
        AiWorld::TearDown();
    }
    // A fighter whose object number is congruent to slot modulo 4, at pos.
    int fighter_in_slot(int slot, const vec3d &pos)
    {
        for (int tries = 0; tries < 8; tries++) {
            const int f = spawn("Test Fighter", pos.x, pos.y, pos.z, friendly_);
            if (f % 4 == slot) {
                return f;
            }
        }
        return -1;
    }
    void set_moving(int objnum, const vec3d &vel)
    {
        object *o = world.obj(objnum);
        o->phys_info.vel = vel;
        o->phys_info.speed = vec3d_mag(&vel);
    }
};

TEST_F(AvoidTest, NeighbouringSlotsPickMirroredPointsBesideTheHull)
{
    const int big = spawn("Test Corvette", 0.0f, 0.0f, 0.0f, hostile_);
    const float rb = world.obj(big)->radius;
    for (int slot : {0, 2}) {
        const int f = fighter_in_slot(slot, v3(0.0f, 0.0f, -1500.0f));
        ASSERT_GE(f, 0);
        const float rho = world.obj(f)->radius;
        vec3d hit = v3(0.0f, 0.0f, -200.0f);
        vec3d out;
        ai_big_ship_avoid_point(world.obj(f), world.obj(big), &hit, &out);
        // The four candidates lie at equal distances: the first, (+, +),
        // wins. Up = +y and right = +x for a ship looking down +z.
        const float a = (float)slot;
        const float b = (float)(slot ^ 2);
        EXPECT_NEAR(out.y, a * rho / 4.0f + 0.5f * rb, 0.01f) << slot;
        EXPECT_NEAR(out.x, b * rho / 4.0f + 0.5f * rb, 0.01f) << slot;
        EXPECT_NEAR(out.z, 0.0f, 0.01f) << slot;
    }
}

TEST_F(AvoidTest, WhenEveryCandidateIsBlockedTheShipHeadsStraightAway)
{
    const int big = spawn("Test Corvette", 0.0f, 0.0f, 0.0f, hostile_);
    // Off the bow, with a sphere this wide, every way to a candidate
    // brushes the hull.
    const int f = spawn("Test Fighter", 0.0f, 0.0f, -400.0f, friendly_);
    world.obj(f)->radius = 150.0f;
    vec3d hit = v3(0.0f, 0.0f, -200.0f);
    vec3d out;
    ai_big_ship_avoid_point(world.obj(f), world.obj(big), &hit, &out);
    const float rb = world.obj(big)->radius;
    EXPECT_NEAR(vec3d_dist(&out, &world.obj(f)->pos), 1.5f * rb, 0.01f);
    // Away from the last hit, which the blocked candidates moved.
    vec3d away, from_hit;
    vec3d_sub(&away, &out, &world.obj(f)->pos);
    vec3d_sub(&from_hit, &world.obj(f)->pos, &hit);
    EXPECT_GT(vec3d_dot(&away, &from_hit), 0.0f);
    EXPECT_FALSE(hit.x == 0.0f && hit.y == 0.0f && hit.z == -200.0f);
}

TEST_F(AvoidTest, LookAheadKeepsTheNearerBigShipAndPacesItsChecks)
{
    const int near_big = spawn("Test Corvette", 0.0f, 0.0f, 0.0f, hostile_);
    const int far_big = spawn("Test Corvette", 0.0f, 0.0f, 1200.0f, hostile_);
    const int f = spawn("Test Fighter", 0.0f, 0.0f, -800.0f, friendly_);
    set_moving(f, v3(0.0f, 0.0f, 70.0f));
    ai_info *aip = world.ai_of(f);
    Frame_objp = world.obj(f);
    const vec3d goal = v3(0.0f, 0.0f, 2500.0f);

    aip->avoid_check_stamp = timestamp(0);
    EXPECT_EQ(ai_avoid_big_ship(world.obj(f), nullptr, aip, &goal, 60.0f, flFrametime), 1);
    EXPECT_TRUE(aip->flags & AI_FLAG_BIG_SHIP_IN_PATH);
    EXPECT_EQ(aip->avoid_ship_obj, near_big);
    const int q = (int)(2.0f * vec3d_dist_quick(&world.obj(f)->pos, &aip->avoid_point));
    EXPECT_EQ(timestamp_until(aip->avoid_check_stamp), 2000 + (q < 1000 ? q : 1000));
    // Steering toward the avoid point at ((f . dir) + 1)^2 / 4.
    vec3d dir;
    vec3d_normalized_dir(&dir, &aip->avoid_point, &world.obj(f)->pos);
    const float dot = vec3d_dot(&world.obj(f)->orient.fvec, &dir) + 1.0f;
    EXPECT_NEAR(aip->last_throttle, dot * dot / 4.0f, 1e-5f);

    // Until the next check the decision holds, even with the way now clear.
    const vec3d beside = v3(3000.0f, 0.0f, -800.0f);
    EXPECT_EQ(ai_avoid_big_ship(world.obj(f), nullptr, aip, &beside, 60.0f, flFrametime), 1);
    aip->avoid_check_stamp = timestamp(0);
    aip->flags |= AI_FLAG_PLAYER_IN_PATH;
    EXPECT_EQ(ai_avoid_big_ship(world.obj(f), nullptr, aip, &beside, 60.0f, flFrametime), 0);
    EXPECT_FALSE(aip->flags & (AI_FLAG_BIG_SHIP_IN_PATH | AI_FLAG_PLAYER_IN_PATH));
    EXPECT_EQ(aip->avoid_ship_obj, -1);
    EXPECT_EQ(timestamp_until(aip->avoid_check_stamp), 1500);

    // The ship it must not avoid (its charge or its target) is skipped, and
    // one out of reach in the time given is not tested.
    aip->avoid_check_stamp = timestamp(0);
    EXPECT_EQ(ai_avoid_big_ship(world.obj(f), world.obj(near_big), aip, &goal, 60.0f, flFrametime), 1);
    EXPECT_EQ(aip->avoid_ship_obj, far_big);
    aip->avoid_check_stamp = timestamp(0);
    EXPECT_EQ(ai_avoid_big_ship(world.obj(f), nullptr, aip, &goal, 1.0f, flFrametime), 0);
}

TEST_F(AvoidTest, PlayerInThePathIsPassedAtFourHundred)
{
    const int player = spawn("Test Fighter", 0.0f, 0.0f, 100.0f, friendly_);
    const int f = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    player_obj = world.obj(player);
    set_moving(player, v3(0.0f, 0.0f, 50.0f));
    set_moving(f, v3(0.0f, 0.0f, 60.0f));
    ai_info *aip = world.ai_of(f);
    Frame_objp = world.obj(f);
    const vec3d goal = v3(10.0f, 0.0f, 1000.0f);

    aip->avoid_check_stamp = timestamp(0);
    EXPECT_EQ(ai_avoid_player(world.obj(f), &goal, flFrametime), 1);
    EXPECT_TRUE(aip->flags & AI_FLAG_PLAYER_IN_PATH);
    EXPECT_EQ(aip->last_throttle, 0.5f);
    EXPECT_EQ(timestamp_until(aip->avoid_check_stamp), 1000);
    // v = (g x unit(g - p)) x p, 400 from the player: off to the side of
    // the line toward the goal.
    vec3d g, p, v;
    vec3d_normalized_dir(&g, &goal, &world.obj(f)->pos);
    vec3d_normalized_dir(&p, &world.obj(player)->pos, &world.obj(f)->pos);
    vec3d_sub(&v, &g, &p);
    vec3d_normalize(&v);
    vec3d gv;
    vec3d_cross(&gv, &g, &v);
    vec3d_cross(&v, &gv, &p);
    vec3d expected = world.obj(player)->pos;
    vec3d_add_scaled(&expected, &v, 400.0f);
    EXPECT_NEAR(aip->avoid_point.x, expected.x, 0.01f);
    EXPECT_NEAR(aip->avoid_point.y, expected.y, 0.01f);
    EXPECT_NEAR(aip->avoid_point.z, expected.z, 0.01f);
    EXPECT_GT(fabsf(aip->avoid_point.x), 10.0f);

    // A clear way: the flag goes, the next check in d / 200 + 500 ms.
    const vec3d clear = v3(1000.0f, 0.0f, 0.0f);
    aip->avoid_check_stamp = timestamp(0);
    EXPECT_EQ(ai_check_player_in_path(world.obj(f), &clear), 0);
    EXPECT_FALSE(aip->flags & AI_FLAG_PLAYER_IN_PATH);
    const float d = vec3d_dist_quick(&world.obj(f)->pos, &world.obj(player)->pos);
    EXPECT_EQ(timestamp_until(aip->avoid_check_stamp), (int)(d / 200.0f + 500.0f));

    // Farther than twice both speeds: never avoided, the stamp untouched.
    world.obj(player)->pos = v3(0.0f, 0.0f, 300.0f);
    aip->avoid_check_stamp = timestamp(0);
    const int stamp = aip->avoid_check_stamp;
    EXPECT_EQ(ai_check_player_in_path(world.obj(f), &goal), 0);
    EXPECT_EQ(aip->avoid_check_stamp, stamp);
    EXPECT_EQ(ai_avoid_player(world.obj(f), &goal, flFrametime), 0);
}

// A fighter making for a point behind the corvette flies round it; flown
// straight, the same course runs into the hull.
TEST_F(AvoidTest, FighterHeadingForAPointBehindTheCorvetteStepsAroundIt)
{
    struct Run {
        bool avoid;
        float closest_to_goal;
        float hull_lost;
    };
    auto run = [&](bool avoid) {
        world.level_start();
        const int big = spawn("Test Corvette", 0.0f, 0.0f, 0.0f, hostile_);
        const int f = spawn("Test Fighter", 0.0f, 0.0f, -900.0f, friendly_);
        (void)big;
        static vec3d goal;
        static bool use_avoid;
        goal = v3(0.0f, 0.0f, 900.0f);
        use_avoid = avoid;
        ai_info *aip = world.ai_of(f);
        aip->avoid_check_stamp = timestamp(0);
        world.fly_by_behaviour(f, [](object *o, object *, float frametime) {
            ai_info *me = &Ai_info[Ships[o->instance].ai_index];
            if (use_avoid && ai_avoid_big_ship(o, nullptr, me, &goal, 5.0f, frametime)) {
                return;
            }
            ai_mode_turn_towards_point(&goal, o, frametime);
            ai_set_throttle(me, 1.0f);
        });
        const float hull = world.obj(f)->hull_strength;
        float closest = 1e9f;
        for (int frame = 0; frame < 30 * 60 && world.obj(f); frame++) {
            world.step(1);
            if (!world.obj(f)) {
                break;
            }
            const float d = vec3d_dist(&world.obj(f)->pos, &goal);
            closest = d < closest ? d : closest;
            if (d < 30.0f) {
                break;
            }
        }
        Run r;
        r.avoid = avoid;
        r.closest_to_goal = closest;
        r.hull_lost = world.obj(f) ? hull - world.obj(f)->hull_strength : hull;
        return r;
    };
    const Run straight = run(false);
    EXPECT_GT(straight.hull_lost, 0.0f) << "the straight course should strike the hull";
    const Run around = run(true);
    EXPECT_EQ(around.hull_lost, 0.0f);
    EXPECT_LT(around.closest_to_goal, 30.0f);
}

}  // namespace
