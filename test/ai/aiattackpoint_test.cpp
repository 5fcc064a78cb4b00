// Attack points on a big ship's hull (sampled on the generated cruiser, hit
// and missed rays, renewal times, turning with the enemy) and attack paths.

#include "ai/turret_fixture.h"

#include "ai/ainav.h"

#include <stdlib.h>

#include <cmath>
#include <functional>

namespace {
// The ship whose AI frame the test runs, as the frame hands it to the
// behaviours.
object *Frame_objp = nullptr;
}  // namespace

using turrettest::TurretTest;

namespace {

matrix looking(const vec3d &forward)
{
    matrix m;
    matrix_set_forward(&m, &forward, 0, 0);
    return m;
}

}  // namespace

TEST_F(TurretTest, AttackPointLiesOnTheHullFacingTheAttacker)
{
    object *enemy = world.obj(cruiser);
    const vec3d attacker = {0, 300, 0};
    const vec3d down = {0, -1, 0};
    for (int i = 0; i < 10; i++) {
        vec3d world_pt, local, normal;
        ai_big_ship_attack_point(enemy, &attacker, &down, &world_pt, &local, 0.8f, 99999.0f, &normal);
        // The top of the hull (20) or of the top turret (22), seen from above.
        EXPECT_GE(world_pt.y, 19.9f) << i;
        EXPECT_LE(world_pt.y, 23.1f) << i;
        EXPECT_NEAR(normal.y, 1.0f, 1e-3f) << i;
        EXPECT_NEAR(local.y, world_pt.y, 1e-3f);
    }
}

TEST_F(TurretTest, AttackPointRayThatMissesGivesTheCentre)
{
    // From inside the hull every surface faces away: the ray cast along the
    // attacker's forward vector meets nothing.
    object *enemy = world.obj(cruiser);
    const vec3d attacker = enemy->pos;
    const vec3d up = {0, 1, 0};
    vec3d world_pt = {1, 1, 1}, local = {1, 1, 1}, normal = {1, 1, 1};
    ai_big_ship_attack_point(enemy, &attacker, &up, &world_pt, &local, 2.0f, 99999.0f, &normal);
    if (vec3d_mag(&normal) == 0.0f) {
        EXPECT_EQ(vec3d_mag(&local), 0.0f);
        EXPECT_EQ(vec3d_dist(&world_pt, &enemy->pos), 0.0f);
    } else {
        // A two-sided hit from inside: on the hull straight above.
        EXPECT_NEAR(world_pt.y, 20.0f, 3.1f);
    }
}

TEST_F(TurretTest, TurretAttackPointIsRenewedEvery2To2Point5SecondsAndTurnsWithTheEnemy)
{
    const int enemy = spawn("T Cruiser", 0, 800, 60, hostile_);
    object *eobj = world.obj(enemy);
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    ASSERT_TRUE(timestamp_passed(top->turret_attack_point_timer));
    vec3d first;
    turret_big_ship_attack_point(eobj, top, &pos, &fvec, &first, 0.0f, 5000.0f);
    const int wait = timestamp_until(top->turret_attack_point_timer);
    EXPECT_GE(wait, 2000);
    EXPECT_LE(wait, 2499);
    // The belly of the enemy, seen from below.
    EXPECT_NEAR(first.y, 800.0f - 20.0f, 3.1f);
    // Kept between renewals, and carried with the enemy as it turns.
    vec3d again;
    turret_big_ship_attack_point(eobj, top, &pos, &fvec, &again, 0.0f, 5000.0f);
    EXPECT_LT(vec3d_dist(&again, &first), 1e-3f);
    eobj->orient = looking({1, 0, 0});
    turret_big_ship_attack_point(eobj, top, &pos, &fvec, &again, 0.0f, 5000.0f);
    vec3d expect;
    vec3d_unrotate(&expect, &top->turret_attack_point, &eobj->orient);
    vec3d_add_to(&expect, &eobj->pos);
    EXPECT_LT(vec3d_dist(&again, &expect), 1e-3f);
    // A timer of 0 keeps the point for good.
    top->turret_attack_point_timer = 0;
    world.step(90);
    turret_big_ship_attack_point(eobj, top, &pos, &fvec, &again, 0.0f, 5000.0f);
    EXPECT_EQ(top->turret_attack_point_timer, 0);
}

TEST_F(TurretTest, ShipAttackerKeepsItsPointUntilTheStampPasses)
{
    const int fighter = spawn("T Fighter", 0, 400, 60, hostile_);
    object *fobj = world.obj(fighter);
    fobj->orient = looking({0, -1, 0});
    ai_info *aip = world.ai_of(fighter);
    aip->attack_point_stamp = timestamp(0);
    vec3d out;
    ai_attacker_attack_point(world.obj(cruiser), fobj, &out, 0.8f);
    EXPECT_GE(out.y, 19.9f);
    EXPECT_LE(out.y, 23.1f);
    EXPECT_NEAR(aip->attack_normal.y, 1.0f, 1e-3f);
    const int wait = timestamp_until(aip->attack_point_stamp);
    EXPECT_GE(wait, 2000);
    EXPECT_LE(wait, 2499);
    // The stored point follows the enemy's motion.
    world.obj(cruiser)->pos.x += 50.0f;
    vec3d moved;
    ai_attacker_attack_point(world.obj(cruiser), fobj, &moved, 0.8f);
    EXPECT_NEAR(moved.x, out.x + 50.0f, 1e-3f);
    EXPECT_NEAR(moved.y, out.y, 1e-3f);
}

TEST_F(TurretTest, AttackPathNeedsATargetedSubsystemWithAPath)
{
    const int bomber = spawn("T Bomber", 0, 400, 60, hostile_);
    ai_info *aip = world.ai_of(bomber);
    Frame_objp = world.obj(bomber);
    aip->target_obj = cruiser;
    aip->target_subsys = nullptr;
    EXPECT_EQ(ai_attack_path_to_subsys(Frame_objp, 1, flFrametime), 0);
    // The engine of the generated cruiser has no approach path.
    ship_subsys *engine = ship_find_subsys_by_name(world.ship_of(cruiser), "engine01");
    ASSERT_NE(engine, nullptr);
    aip->target_subsys = engine;
    EXPECT_EQ(ai_attack_path_to_subsys(Frame_objp, 1, flFrametime), 0);
    EXPECT_FALSE(aip->flags & AI_FLAG_ATTACK_PATH);
    // A path that has reached its last point ends and clears the flag.
    engine->system_info->path_index = 0;
    aip->flags |= AI_FLAG_ATTACK_PATH;
    aip->path_first = 0;
    aip->path_count = 3;
    aip->path_current = 2;
    aip->attack_path_end_dist = 5;
    aip->attack_path_stamp = timestamp(100000);
    EXPECT_EQ(ai_attack_path_to_subsys(Frame_objp, 1, flFrametime), 0);
    EXPECT_FALSE(aip->flags & AI_FLAG_ATTACK_PATH);
    EXPECT_EQ(aip->attack_path_end_dist, -1);
    EXPECT_EQ(aip->path_first, -1);
    // Part way along, the ship follows the path (its goal is the target).
    aip->path_first = 0;
    aip->path_count = 3;
    aip->path_current = 0;
    aip->goal_obj = cruiser;
    EXPECT_EQ(ai_attack_path_to_subsys(Frame_objp, 1, flFrametime), 1);
    // With another goal the mode is set aside for this frame.
    aip->goal_obj = -1;
    aip->mode = AI_MODE_CHASE;
    EXPECT_EQ(ai_attack_path_to_subsys(Frame_objp, 1, flFrametime), 1);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
    EXPECT_EQ(aip->resume_mode, AI_MODE_CHASE);
    // Within the end distance (5) of the path's second-to-last point the
    // path ends too, whatever point the ship is flying to.
    aip->mode = AI_MODE_CHASE;
    aip->goal_obj = cruiser;
    aip->flags |= AI_FLAG_ATTACK_PATH;
    aip->attack_path_end_dist = 5;
    aip->path_first = 0;
    aip->path_count = 3;
    aip->path_current = 0;
    Ai_path_points[0].pos = {0, 1000, 0};
    Ai_path_points[1].pos = world.obj(bomber)->pos;
    Ai_path_points[1].pos.x += 6.0f;
    Ai_path_points[2].pos = {0, 0, 0};
    EXPECT_EQ(ai_attack_path_to_subsys(Frame_objp, 1, flFrametime), 1);  // 6 away: still flying it
    EXPECT_TRUE(aip->flags & AI_FLAG_ATTACK_PATH);
    Ai_path_points[1].pos.x -= 2.0f;
    EXPECT_EQ(ai_attack_path_to_subsys(Frame_objp, 1, flFrametime), 0);  // 4 away: done
    EXPECT_FALSE(aip->flags & AI_FLAG_ATTACK_PATH);
    EXPECT_EQ(aip->path_first, -1);
    EXPECT_EQ(aip->path_count, 0);
    engine->system_info->path_index = -2;
}

// How many values of the random source fn draws.
static int draws_used(const std::function<void()> &fn)
{
    srand(77);
    fn();
    const int next = rand();
    srand(77);
    for (int m = 0; m < 100000; m++) {
        if (rand() == next) {
            return m;
        }
    }
    return -1;
}

TEST_F(TurretTest, AttackPointSamplesFewerVerticesTheFartherTheAttacker)
{
    // A ball of radius 100: every octant holds two dozen faces.
    const int ball = spawn("T Ball", -3000, 0, 0, hostile_);
    object *enemy = world.obj(ball);
    const float r = enemy->radius;
    ASSERT_NEAR(r, 100.0f, 1.0f);
    const vec3d down = {0, -1, 0};
    struct Case {
        float radii;  // attacker's distance from the centre
        int draws;    // 4 octants x tries
    } cases[] = {
        {0.5f, 16}, {1.5f, 12}, {2.5f, 8}, {3.5f, 4}, {5.0f, 4}, {12.0f, 4},
    };
    for (const Case &c : cases) {
        const vec3d attacker = {-3000.0f, c.radii * r, 0.0f};
        vec3d world_pt, local, normal;
        // No vertex can pass a cosine above 1: every try is taken.
        const int n = draws_used(
            [&]() { ai_big_ship_attack_point(enemy, &attacker, &down, &world_pt, &local, 1.0f, 99999.0f, &normal); });
        EXPECT_EQ(n, c.draws) << c.radii << " radii";
    }
    // Seen from five radii every vertex lies within 12 degrees of the
    // centre: the first sample is good enough (cosine above (0.8 + 1) / 2)
    // and ends the sampling.
    const vec3d far_attacker = {-3000.0f, 5.0f * r, 0.0f};
    vec3d world_pt, local, normal;
    EXPECT_EQ(draws_used([&]() {
                  ai_big_ship_attack_point(enemy, &far_attacker, &down, &world_pt, &local, 0.8f, 99999.0f, &normal);
              }),
              1);
    EXPECT_NEAR(vec3d_dist(&world_pt, &enemy->pos), r, 2.0f);  // on the ball, toward the attacker
    EXPECT_GT(world_pt.y, 90.0f);
}

TEST_F(TurretTest, AttackPointRayThroughAGapMissesAndGivesTheCentre)
{
    // Two pods 40 apart: the line from above through the centre meets
    // neither.
    const int twin = spawn("T Twin", 3000, 0, 0, hostile_);
    object *enemy = world.obj(twin);
    const vec3d attacker = {3000, 300, 0};
    const vec3d down = {0, -1, 0};
    vec3d world_pt = {1, 1, 1}, local = {1, 1, 1}, normal = {1, 1, 1};
    // Nothing nearer than 1: the centre is chosen and the ray misses.
    ai_big_ship_attack_point(enemy, &attacker, &down, &world_pt, &local, 0.0f, 1.0f, &normal);
    EXPECT_EQ(vec3d_mag(&local), 0.0f);
    EXPECT_EQ(vec3d_mag(&normal), 0.0f);
    EXPECT_EQ(vec3d_dist(&world_pt, &enemy->pos), 0.0f);
    // Any vertex in reach: the ray meets the top of a pod.
    ai_big_ship_attack_point(enemy, &attacker, &down, &world_pt, &local, 0.0f, 99999.0f, &normal);
    EXPECT_NEAR(world_pt.y, 10.0f, 1e-2f);
    EXPECT_GT(std::fabs(world_pt.x - 3000.0f), 19.9f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(local.y, 10.0f, 1e-2f);
}

TEST_F(TurretTest, AMissKeepsAShipsPointButNotAWeapons)
{
    const int twin = spawn("T Twin", 3000, 0, 0, hostile_);
    object *enemy = world.obj(twin);
    const int fighter = spawn("T Fighter", 3000, 300, 0, friendly_);
    object *fobj = world.obj(fighter);
    fobj->orient = looking({0, -1, 0});
    ai_info *aip = world.ai_of(fighter);
    // A hit first: a point on a pod's top.
    aip->attack_point_stamp = 1;
    vec3d out;
    ai_attacker_attack_point(enemy, fobj, &out, 0.8f);
    const vec3d kept_point = aip->attack_point;
    const vec3d kept_normal = aip->attack_normal;
    ASSERT_NEAR(kept_point.y, 10.0f, 1e-2f);
    ASSERT_NEAR(kept_normal.y, 1.0f, 1e-3f);
    // Renewed with a cone no vertex fits: the ray through the gap misses.
    // The ship keeps its point and normal; the new stamp stands.
    aip->attack_point_stamp = 1;
    ai_attacker_attack_point(enemy, fobj, &out, 2.0f);
    EXPECT_LT(vec3d_dist(&aip->attack_point, &kept_point), 1e-5f);
    EXPECT_LT(vec3d_dist(&aip->attack_normal, &kept_normal), 1e-5f);
    EXPECT_GE(timestamp_until(aip->attack_point_stamp), 2000);
    EXPECT_LE(timestamp_until(aip->attack_point_stamp), 2499);
    EXPECT_LT(vec3d_dist(&out, &enemy->pos), 1e-3f);  // this time's answer: the centre

    // A weapon stores whatever comes, a miss too.
    const vec3d above = {3000, 300, 0};
    matrix down = looking({0, -1, 0});
    const int missile = weapon_create(&above, &down, wclass("T Heat"), fighter);
    ASSERT_GE(missile, 0);
    weapon_instance *wp = &Weapons[obj_array[missile].instance];
    wp->attack_point = {5, 5, 5};
    wp->attack_point_stamp = 1;
    ai_attacker_attack_point(enemy, &obj_array[missile], &out, 2.0f);
    EXPECT_EQ(vec3d_mag(&wp->attack_point), 0.0f);
    EXPECT_GE(timestamp_until(wp->attack_point_stamp), 2000);
    EXPECT_LE(timestamp_until(wp->attack_point_stamp), 2499);
}
