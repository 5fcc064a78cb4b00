// Swarm missiles: weave records, the choice of pattern and side, the weave
// geometry near and far, ship volleys over stepped frames, and a volley from
// one fighter reaching another.

#include "special_world.h"

#include "ai/ai.h"
#include "ship/ship.h"
#include "weapon/swarm.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace specialtest {
namespace {

class SwarmTest : public SpecialWorld {
protected:
    void SetUp() override
    {
        SpecialWorld::SetUp();
        shooter = ship_at({0.0f, 0.0f, 0.0f}, 0, "Shooter");
        // Its AI stays idle: the test pulls the trigger.
        world.ai_of(shooter)->mode = AI_MODE_PLAY_DEAD;
        arm_secondary(shooter, "Swarm Missile");
    }
    swarm_state &state_of(int m) { return Swarm_states[wp(m).swarm_index]; }
    int shooter = -1;
};

TEST_F(SwarmTest, RecordsRunOutAndMissilesThenFlyPlain)
{
    std::vector<int> taken;
    for (int i = 0; i < MAX_SWARM_MISSILES; i++) {
        taken.push_back(swarm_attach());
        EXPECT_EQ(taken.back(), i);
    }
    const int plain = fire("Swarm Missile", {0.0f, 0.0f, 50.0f}, shooter);
    EXPECT_EQ(wp(plain).swarm_index, -1);
    swarm_release(17);
    swarm_release(-1);
    swarm_release(MAX_SWARM_MISSILES);
    const int weaving = fire("Swarm Missile", {0.0f, 0.0f, 60.0f}, shooter);
    EXPECT_EQ(wp(weaving).swarm_index, 17);
    EXPECT_EQ(state_of(weaving).pattern, -1);
    EXPECT_EQ(state_of(weaving).next_change, 1);
    // Deleting the weapon frees its record.
    obj_delete(weaving);
    EXPECT_EQ(Swarm_states[17].flags & SWARM_IN_USE, 0);
}

TEST_F(SwarmTest, ConsecutiveMissilesTakeConsecutivePatternsAndEveryFourthFlipsTheSide)
{
    std::vector<int> missiles;
    for (int i = 0; i < 6; i++) {
        missiles.push_back(fire("Swarm Missile", {(float)i * 20.0f, 0.0f, 50.0f}, shooter));
    }
    for (int m : missiles) {
        swarm_steer(o(m), 0.05f);
    }
    const int expect_pattern[] = {0, 1, 2, 3, 0, 1};
    const bool expect_side[] = {false, false, false, true, false, false};
    for (size_t i = 0; i < missiles.size(); i++) {
        const swarm_state &s = state_of(missiles[i]);
        EXPECT_EQ(s.pattern, expect_pattern[i]) << i;
        EXPECT_EQ((s.flags & SWARM_POSITIVE_PATH) != 0, expect_side[i]) << i;
        EXPECT_GE(s.change_interval, 300) << i;
        EXPECT_LE(s.change_interval, 500) << i;
    }
    EXPECT_EQ(world.ship_of(shooter)->swarm_path_counter, 6);

    // A missile without a ship behind it draws its pattern.
    srand(4);
    const int orphan = fire("Swarm Missile", {0.0f, 100.0f, 50.0f}, -1);
    swarm_steer(o(orphan), 0.05f);
    EXPECT_GE(state_of(orphan).pattern, 0);
    EXPECT_LE(state_of(orphan).pattern, 3);
    EXPECT_EQ(world.ship_of(shooter)->swarm_path_counter, 6);
}

TEST_F(SwarmTest, FirstWeaveAimsAtAFarPointSetOffByTheWeaveAngle)
{
    const int m = fire("Swarm Missile", {0.0f, 0.0f, 0.0f}, shooter);
    swarm_steer(o(m), 0.05f);
    const swarm_state &s = state_of(m);
    // A young missile keeps the point 10000 ahead of its launch.
    EXPECT_NEAR(s.aim_point.z, 10000.0f, 1e-2f);
    EXPECT_NEAR(s.aim_point.x, 0.0f, 1e-3f);
    const float d = s.change_interval * 100.0f / 1000.0f;
    EXPECT_NEAR(s.weave_angle, std::asin(2.0f / d), 1e-5f);
    // Pattern 0 with the side clear: down along the up vector by r.
    const float r = std::tan(s.weave_angle) * s.last_dist;
    EXPECT_NEAR(s.shift.y, -r, 1e-2f);
    EXPECT_NEAR(s.shift.x, 0.0f, 1e-3f);
    EXPECT_NEAR(s.steer_point.y, -r, 1e-2f);
    EXPECT_EQ(s.next_change - timestamp_now(), s.change_interval);

    // Between changes a young missile keeps its steer point.
    const vec3d before = s.steer_point;
    swarm_steer(o(m), 0.05f);
    EXPECT_EQ(s.steer_point.y, before.y);
    EXPECT_EQ(s.steer_point.z, before.z);
}

struct pattern_case {
    int pattern;
    bool side;
    float right, up;  // shift in units of r along the ring's right and up vectors
};

TEST_F(SwarmTest, PatternsShiftAlongTheRingVectors)
{
    const pattern_case cases[] = {
        {0, true, 0, 1},  {0, false, 0, -1}, {1, true, 1, 0},   {1, false, -1, 0},
        {2, true, 1, 1},  {2, false, -1, -1}, {3, true, -1, 1}, {3, false, 1, -1},
    };
    for (const pattern_case &c : cases) {
        const int m = fire("Swarm Missile", {0.0f, 0.0f, 0.0f}, -1);
        swarm_state &s = state_of(m);
        // Set up already, with the next change the second of the cycle, so
        // that the pattern stays.
        s.pattern = c.pattern;
        s.flags = SWARM_IN_USE | (c.side ? SWARM_POSITIVE_PATH : 0);
        s.change_counter = 1;  // the next change is the cycle's second: no new pattern
        s.change_interval = 400;
        s.weave_angle = 0.1f;
        s.aim_point = {0.0f, 0.0f, 5000.0f};
        s.ring_rvec = {1.0f, 0.0f, 0.0f};
        s.ring_uvec = {0.0f, 1.0f, 0.0f};
        s.next_change = 1;
        swarm_steer(o(m), 0.05f);
        const float r = std::tan(0.1f) * s.last_dist;
        EXPECT_NEAR(s.shift.x, c.right * r, 1e-2f) << c.pattern << c.side;
        EXPECT_NEAR(s.shift.y, c.up * r, 1e-2f) << c.pattern << c.side;
        EXPECT_EQ(s.pattern, c.pattern);
        obj_delete(m);
    }
}

TEST_F(SwarmTest, CloseToItsTargetAMissileFliesStraightIn)
{
    const int target = ship_at({0.0f, 0.0f, 200.0f}, 1);
    const int m = fire("Swarm Missile", {0.0f, 0.0f, 0.0f}, shooter);
    wp(m).homing_object = o(target);
    wp(m).homing_pos = o(target)->pos;
    wp(m).creation_time = mission_time - fl2f(1.0f);
    swarm_steer(o(m), 0.05f);
    const swarm_state &s = state_of(m);
    EXPECT_EQ(s.target_objnum, target);
    EXPECT_LT(s.last_dist, SWARM_STRAIGHT_DIST);
    EXPECT_NEAR(s.steer_point.z, 200.0f, 1e-3f);
    EXPECT_NEAR(s.steer_point.y, 0.0f, 1e-3f);
    // Until the next change, while homing, it steers at the homing point.
    wp(m).homing_pos = {5.0f, 5.0f, 190.0f};
    swarm_steer(o(m), 0.05f);
    EXPECT_NEAR(s.steer_point.x, 5.0f, 1e-3f);
    EXPECT_NEAR(s.steer_point.y, 5.0f, 1e-3f);

    // Losing the target sets the weave up again at once.
    wp(m).homing_object = &obj_used_list;
    const int counter = world.ship_of(shooter)->swarm_path_counter;
    swarm_steer(o(m), 0.05f);
    EXPECT_EQ(s.target_objnum, -1);
    EXPECT_EQ(world.ship_of(shooter)->swarm_path_counter, counter + 1);
    EXPECT_GT(s.aim_point.z, 5000.0f);
}

TEST_F(SwarmTest, AgainstASmallTargetTheWeaveCentresOnTheTargetItself)
{
    // The homing step leaves no aim point against a fighter-sized target.
    const int target = ship_at({50.0f, 0.0f, 800.0f}, 1);
    const int m = fire("Swarm Missile", {0.0f, 0.0f, 0.0f}, shooter);
    wp(m).homing_object = o(target);
    wp(m).homing_pos = {0.0f, 0.0f, 0.0f};
    wp(m).creation_time = mission_time - fl2f(1.0f);
    swarm_steer(o(m), 0.05f);
    const swarm_state &s = state_of(m);
    EXPECT_NEAR(s.aim_point.x, 50.0f, 1e-3f);
    EXPECT_NEAR(s.aim_point.z, 800.0f, 1e-3f);
    EXPECT_GT(s.steer_point.z, 700.0f);
}

// Missiles of the class in flight after each of frames frames of dt.
std::vector<int> launches_per_frame(SwarmTest &t, int frames, float dt)
{
    std::vector<int> out;
    for (int i = 0; i < frames; i++) {
        t.world.step(1, dt);
        out.push_back(t.count_of("Swarm Missile"));
    }
    return out;
}

TEST_F(SwarmTest, ShipVolleyLaunchesOnePerWaitAndFrame)
{
    ship *sp = world.ship_of(shooter);
    EXPECT_EQ(ship_fire_secondary_weapon(o(shooter), 0), 1);
    EXPECT_EQ(sp->swarm_missiles_left, 4);
    EXPECT_EQ(count_of("Swarm Missile"), 0);
    // 50 ms frames: at once, then every third frame (150 ms).
    EXPECT_EQ(launches_per_frame(*this, 12, 0.05f), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(sp->swarm_missiles_left, 0);
    EXPECT_EQ(sp->weapons.secondary_bank_ammo[0], 36);

    // 200 ms frames: one a frame at most.
    sp->weapons.next_secondary_fire_stamp[0] = 1;
    EXPECT_EQ(ship_fire_secondary_weapon(o(shooter), 0), 1);
    EXPECT_EQ(launches_per_frame(*this, 5, 0.2f), (std::vector<int>{5, 6, 7, 8, 8}));
}

TEST_F(SwarmTest, TwoTriggersMakeEightAndSwitchingBanksDropsTheRest)
{
    ship *sp = world.ship_of(shooter);
    ship_fire_secondary_weapon(o(shooter), 0);
    world.step(1, 0.05f);
    sp->weapons.next_secondary_fire_stamp[0] = 1;
    ship_fire_secondary_weapon(o(shooter), 0);
    EXPECT_EQ(sp->swarm_missiles_left, 7);
    world.step(40, 0.05f);
    EXPECT_EQ(count_of("Swarm Missile"), 8);

    sp->weapons.next_secondary_fire_stamp[0] = 1;
    ship_fire_secondary_weapon(o(shooter), 0);
    world.step(1, 0.05f);
    sp->weapons.secondary_bank_weapons[0] = cls("Test Missile");
    world.step(1, 0.05f);
    EXPECT_EQ(sp->swarm_missiles_left, 0);
    world.step(10, 0.05f);
    EXPECT_EQ(count_of("Swarm Missile"), 9);
}

// The queue is a plain count: 70 pulls of a four-missile class queue 280
// (a byte would have wrapped to 24), and a count below zero launches
// nothing.
TEST_F(SwarmTest, TheQueueCountsPastAByteAndBelowZeroLaunchesNothing)
{
    ship *sp = world.ship_of(shooter);
    for (int i = 0; i < 70; i++) {
        sp->weapons.next_secondary_fire_stamp[0] = 1;
        ASSERT_EQ(ship_fire_secondary_weapon(o(shooter), 0), 1) << i;
    }
    EXPECT_EQ(sp->swarm_missiles_left, 280);
    world.step(1, 0.05f);
    EXPECT_EQ(count_of("Swarm Missile"), 1);
    EXPECT_EQ(sp->swarm_missiles_left, 279);

    sp->swarm_missiles_left = -3;
    world.step(10, 0.2f);
    EXPECT_EQ(count_of("Swarm Missile"), 1);
    EXPECT_EQ(sp->swarm_missiles_left, -3);
}

TEST_F(SwarmTest, VolleyFromAFighterWeavesOntoItsTarget)
{
    const int target = ship_at({0.0f, 0.0f, 900.0f}, 1, "Target");
    world.hold_throttle(target, 0.0f);
    ai_info *aip = world.ai_of(shooter);
    aip->target_obj = target;
    aip->target_sig = o(target)->signature;
    aip->target_locked = 1;

    ship_fire_secondary_weapon(o(shooter), 0);
    const int swarm = cls("Swarm Missile");
    std::map<int, vec3d> last_pos;  // by weapon signature
    float widest = 0.0f;
    for (int frame = 0; frame < 400; frame++) {
        world.step(1, 0.05f);
        for (int i = 0; i < MAX_WEAPONS; i++) {
            if (Weapons[i].objnum < 0 || Weapons[i].weapon_info_index != swarm) {
                continue;
            }
            const object *m = &obj_array[Weapons[i].objnum];
            last_pos[m->signature] = m->pos;
            widest = std::max(widest, std::sqrt(m->pos.x * m->pos.x + m->pos.y * m->pos.y));
        }
        if (last_pos.size() == 4 && count_of("Swarm Missile") == 0) {
            break;
        }
    }
    ASSERT_EQ(last_pos.size(), 4u);
    EXPECT_EQ(count_of("Swarm Missile"), 0);
    // They left the straight line to the target on their way (a plain
    // seeker would keep to it)...
    EXPECT_GT(widest, 4.0f);
    // ...and each ended at the target.
    for (const auto &entry : last_pos) {
        EXPECT_LT(vec3d_dist(&entry.second, &o(target)->pos), 40.0f);
    }
}

}  // namespace
}  // namespace specialtest
