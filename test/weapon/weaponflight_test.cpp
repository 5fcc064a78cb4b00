// Weapon flight in the headless test world: homing worked out by hand for a
// missile at the origin heading along +z at 100 units a second (frame 0.1 s,
// life 10 s), the heat seeker's search, the homing target given at launch,
// expiry, the fly-by sound and shot tracking.

#include "weapon_flight_world.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "mission/missionparse.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"

#include <cmath>

namespace flighttest {
namespace {

const float FT = 0.1f;

vec3d at_angle(float degrees, float dist)
{
    const float r = degrees * 3.14159265f / 180.0f;
    return {dist * std::sin(r), 0.0f, dist * std::cos(r)};
}

class HomingTest : public FlightWorld {
protected:
    void SetUp() override
    {
        FlightWorld::SetUp();
        // The shooter sits far behind, out of every cone.
        shooter = ship_at({0.0f, 0.0f, -5000.0f}, 0);
    }
    // A missile of the class at the origin heading +z, aged, homing on the
    // target (when given).
    int missile(const char *name, int target, float age = 2.0f)
    {
        const int m = fire(name, {0.0f, 0.0f, 0.0f}, shooter);
        set_age(m, age);
        wp(m).lifeleft = 10.0f;
        if (target >= 0) {
            wp(m).homing_object = o(target);
            wp(m).target_sig = o(target)->signature;
        }
        return m;
    }
    float desired_speed(int m) { return vec3d_mag(&o(m)->phys_info.desired_vel); }

    int shooter = -1;
};

struct homing_case {
    const char *what;
    const char *cls;
    vec3d target_pos;
    vec3d target_vel;
    float age;
    bool keeps;        // still homes on the target afterwards
    float lifeleft;    // after the frame
    float speed;       // asked of the physics (desired velocity)
    int turn_x;        // the forward vector's x after the turn: 1 above 0, 0 none, -1 not checked
};

TEST_F(HomingTest, SituationsWorkedOutByHand)
{
    const vec3d still = {0.0f, 0.0f, 0.0f};
    const vec3d sideways = {50.0f, 0.0f, 0.0f};
    const float d30 = 0.8660254f;  // cos 30: the dot of a target 30 degrees off
    const homing_case cases[] = {
        // Straight ahead: full speed, no turn; a look straight at the target
        // costs no life (0.95 - 1 < 0 gives a little back).
        {"heat ahead", "Heat Seeker", {0, 0, 500}, still, 2.0f, true, 10.0f - (0.95f - 1.0f) * FT, 100.0f, 0},
        // Behind a heat seeker: out of its cone, it searches and finds
        // nothing; the speed it had stays.
        {"heat behind", "Heat Seeker", {0, 0, -500}, still, 2.0f, false, 10.0f, 100.0f, 0},
        // Behind an aspect seeker: it keeps turning, slowed to 0.75 of its
        // speed, and burns (0.95 + 1) x 0.1 s of life.
        {"aspect behind", "Aspect Seeker", {0, 0, -500}, still, 2.0f, true, 10.0f - 1.95f * FT, 75.0f, -1},
        // 30 degrees off, inside the heat cone of 45: turns toward it.
        {"heat in cone", "Heat Seeker", at_angle(30.0f, 500.0f), still, 2.0f, true, 10.0f - (0.95f - d30) * FT,
         75.0f, 1},
        // 60 degrees off: outside the cone, the target is lost.
        {"heat out of cone", "Heat Seeker", at_angle(60.0f, 500.0f), still, 2.0f, false, 10.0f, 100.0f, 0},
        // An aspect seeker leads a target crossing its path: aim 2 s ahead
        // (time to target 5 s, capped at 2), 100 units to the right. Speed
        // and life go by the target itself, straight ahead.
        {"aspect lead", "Aspect Seeker", {0, 0, 500}, sideways, 2.0f, true, 10.0f - (0.95f - 1.0f) * FT, 100.0f, 1},
        // A heat seeker does not lead.
        {"heat no lead", "Heat Seeker", {0, 0, 500}, sideways, 2.0f, true, 10.0f - (0.95f - 1.0f) * FT, 100.0f, 0},
        // Half a second after launch the speed is a quarter.
        {"speed ramp", "Heat Seeker", {0, 0, 500}, still, 0.5f, true, 10.0f - (0.95f - 1.0f) * FT, 25.0f, 0},
    };
    for (const homing_case &c : cases) {
        SCOPED_TRACE(c.what);
        const int target = ship_at(c.target_pos, 1);
        o(target)->phys_info.vel = c.target_vel;
        const int m = missile(c.cls, target, c.age);
        weapon_home(o(m), o(m)->instance, FT);

        EXPECT_EQ(wp(m).homing_object == o(target), c.keeps);
        EXPECT_NEAR(wp(m).lifeleft, c.lifeleft, 1e-4f);
        EXPECT_NEAR(desired_speed(m), c.speed, 1e-2f);
        const float x = o(m)->orient.fvec.x;
        if (c.turn_x > 0) {
            EXPECT_GT(x, 1e-3f);
        } else if (c.turn_x == 0) {
            EXPECT_NEAR(x, 0.0f, 1e-4f);
        }
        obj_delete(m);
        obj_delete(target);
    }
}

TEST_F(HomingTest, AMissileAboutToPassItsTargetBurstsNextFrame)
{
    // 20 units behind, closer than speed x frame x 4 + 10 = 50.
    const int target = ship_at({0.0f, 0.0f, -20.0f}, 1);
    const int m = missile("Heat Seeker", target);
    weapon_home(o(m), o(m)->instance, FT);
    EXPECT_FLOAT_EQ(wp(m).lifeleft, 0.01f);

    // A ship marked exempt lets the missile fly on.
    world.ship_of(target)->flags2 |= SHIP2_DONT_COLLIDE_INVISIBLE;
    const int m2 = missile("Heat Seeker", target);
    weapon_home(o(m2), o(m2)->instance, FT);
    EXPECT_FLOAT_EQ(wp(m2).lifeleft, 10.0f);

    // A target far behind is not about to be passed.
    const int far = ship_at({0.0f, 0.0f, -60.0f}, 1);
    const int m3 = missile("Aspect Seeker", far);
    weapon_home(o(m3), o(m3)->instance, FT);
    EXPECT_GT(wp(m3).lifeleft, 9.0f);
}

TEST_F(HomingTest, LargeTargetsGetAnAimPointThatIsKeptFromAfar)
{
    const int target = ship_at({0.0f, 0.0f, 1000.0f}, 1);
    o(target)->radius = 60.0f;
    const int m = missile("Heat Seeker", target);
    weapon_home(o(m), o(m)->instance, 0.0f);
    EXPECT_FLOAT_EQ(wp(m).homing_pos.z, 1000.0f);

    // Beyond 500 units, with no chance of a renewal (frame 0), the point stays
    // while the target moves.
    o(target)->pos.x = 30.0f;
    weapon_home(o(m), o(m)->instance, 0.0f);
    EXPECT_FLOAT_EQ(wp(m).homing_pos.x, 0.0f);

    // Within 500 units it follows every frame.
    o(target)->pos.z = 400.0f;
    weapon_home(o(m), o(m)->instance, 0.0f);
    EXPECT_FLOAT_EQ(wp(m).homing_pos.x, 30.0f);
    EXPECT_FLOAT_EQ(wp(m).homing_pos.z, 400.0f);

    // A small target is aimed at its centre and the point is not kept.
    const int small = ship_at({0.0f, 0.0f, 300.0f}, 1);
    const int m2 = missile("Heat Seeker", small);
    weapon_home(o(m2), o(m2)->instance, 0.0f);
    EXPECT_TRUE(vec3d_equal(&wp(m2).homing_pos, &vmd_zero_vector));
}

TEST_F(HomingTest, AHostileDecoyCloseByBurnsOutTheMissilesItDraws)
{
    const int enemy = ship_at({0.0f, 0.0f, 3000.0f}, 1);
    const int decoy = fire("Test Decoy", {0.0f, 0.0f, 30.0f}, enemy);
    const int m = missile("Heat Seeker", -1);
    wp(m).homing_object = o(decoy);
    wp(m).target_sig = o(decoy)->signature;
    // Other missiles of the shooter's side near the decoy: old enough, too
    // young, and too far.
    const int near_old = fire("Test Missile", {0.0f, 10.0f, 30.0f}, shooter);
    set_age(near_old, 1.0f);
    const int near_young = fire("Test Missile", {0.0f, -10.0f, 30.0f}, shooter);
    set_age(near_young, 0.3f);
    const int far_old = fire("Test Missile", {0.0f, 60.0f, 30.0f}, shooter);
    set_age(far_old, 1.0f);
    const float young_life = wp(near_young).lifeleft;
    const float far_life = wp(far_old).lifeleft;
    const vec3d before = o(m)->orient.fvec;

    weapon_home(o(m), o(m)->instance, FT);
    EXPECT_FLOAT_EQ(wp(m).lifeleft, 0.2f);
    EXPECT_FLOAT_EQ(wp(near_old).lifeleft, 0.2f);
    EXPECT_FLOAT_EQ(wp(near_young).lifeleft, young_life);
    EXPECT_FLOAT_EQ(wp(far_old).lifeleft, far_life);
    // No steering in that frame.
    EXPECT_TRUE(vec3d_equal(&o(m)->orient.fvec, &before));
}

TEST_F(HomingTest, TheTargetsAiKeepsTheNearestHomingThreat)
{
    const int target = ship_at({0.0f, 0.0f, 500.0f}, 1);
    ai_info *aip = world.ai_of(target);
    aip->homing_threat_obj = -1;
    const int far = missile("Heat Seeker", target);
    weapon_home(o(far), o(far)->instance, FT);
    EXPECT_EQ(aip->homing_threat_obj, far);
    EXPECT_NEAR(aip->homing_threat_dist, 500.0f, 1e-2f);

    const int near = fire("Heat Seeker", {0.0f, 0.0f, 300.0f}, shooter);
    set_age(near, 2.0f);
    wp(near).homing_object = o(target);
    wp(near).target_sig = o(target)->signature;
    weapon_home(o(near), o(near)->instance, FT);
    EXPECT_EQ(aip->homing_threat_obj, near);

    weapon_home(o(far), o(far)->instance, FT);
    EXPECT_EQ(aip->homing_threat_obj, near);
}

TEST_F(HomingTest, FreeFlightOnlySettlesTheSpeed)
{
    const int target = ship_at({0.0f, 0.0f, 500.0f}, 1);
    // Without a homing object a heat seeker starts searching 0.5 s after
    // launch.
    const int young = missile("Heat Seeker", -1, 0.3f);
    weapon_home(o(young), o(young)->instance, FT);
    EXPECT_EQ(wp(young).homing_object, &obj_used_list);
    const int old = missile("Heat Seeker", -1, 0.6f);
    weapon_home(o(old), o(old)->instance, FT);
    EXPECT_EQ(wp(old).homing_object, o(target));
    EXPECT_EQ(wp(old).target_sig, o(target)->signature);

    // Too fast: slows by 4 x frame time; too slow: a heat seeker jumps to a
    // quarter of its speed, an aspect seeker does not.
    const int fast = missile("Aspect Seeker", -1);
    o(fast)->phys_info.speed = 150.0f;
    weapon_home(o(fast), o(fast)->instance, FT);
    EXPECT_NEAR(desired_speed(fast), 149.6f, 1e-3f);
    const int slow_heat = missile("Heat Seeker", -1, 0.2f);
    o(slow_heat)->phys_info.speed = 10.0f;
    weapon_home(o(slow_heat), o(slow_heat)->instance, FT);
    EXPECT_NEAR(desired_speed(slow_heat), 25.0f, 1e-3f);
    const int slow_aspect = missile("Aspect Seeker", -1);
    o(slow_aspect)->phys_info.speed = 10.0f;
    weapon_home(o(slow_aspect), o(slow_aspect)->instance, FT);
    EXPECT_NEAR(desired_speed(slow_aspect), 100.0f, 1e-3f);

    // Within the class's free flight time a missile with a target does not
    // steer, even at a target off its nose.
    wc("Aspect Seeker").free_flight_time = 1.0f;
    const int side = ship_at(at_angle(20.0f, 400.0f), 1);
    const int freeflying = missile("Aspect Seeker", side, 0.8f);
    weapon_home(o(freeflying), o(freeflying)->instance, FT);
    EXPECT_EQ(wp(freeflying).homing_object, o(side));
    EXPECT_FLOAT_EQ(o(freeflying)->orient.fvec.x, 0.0f);
    set_age(freeflying, 1.2f);
    weapon_home(o(freeflying), o(freeflying)->instance, FT);
    EXPECT_GT(o(freeflying)->orient.fvec.x, 0.0f);
}

TEST_F(HomingTest, ALostTargetEndsAspectHomingAndRestartsTheHeatSearch)
{
    const int target = ship_at({0.0f, 0.0f, 500.0f}, 1);
    const int other = ship_at({0.0f, 0.0f, 800.0f}, 1);
    const int aspect = missile("Aspect Seeker", target);
    const int heat = missile("Heat Seeker", target);
    obj_delete(target);
    weapon_home(o(aspect), o(aspect)->instance, FT);
    EXPECT_EQ(wp(aspect).homing_object, &obj_used_list);
    weapon_home(o(heat), o(heat)->instance, FT);
    EXPECT_EQ(wp(heat).homing_object, o(other));
}

// ---------------------------------------------------------------------------
// The heat seeker's search

TEST_F(HomingTest, HeatSearchTakesTheNearestHostileInTheCone)
{
    const int m = missile("Heat Seeker", -1);
    const int friendly = ship_at({0.0f, 0.0f, 100.0f}, 0);
    const int outside = ship_at(at_angle(60.0f, 150.0f), 1);
    const int inside = ship_at(at_angle(30.0f, 400.0f), 1);
    const int farther = ship_at({0.0f, 0.0f, 600.0f}, 1);
    weapon_find_heat_target(o(m), o(m)->instance);
    EXPECT_EQ(wp(m).homing_object, o(inside));
    EXPECT_EQ(wp(m).target_sig, o(inside)->signature);
    (void)friendly;
    (void)outside;
    (void)farther;
}

TEST_F(HomingTest, DecoysCountAtHalfTheirDistance)
{
    const int enemy = ship_at({0.0f, 0.0f, 200.0f}, 1);
    const int m = missile("Heat Seeker", -1);
    // A decoy of the enemy's at 300 counts as 150: nearer than the ship.
    const int decoy = fire("Test Decoy", {0.0f, 0.0f, 300.0f}, enemy);
    weapon_find_heat_target(o(m), o(m)->instance);
    EXPECT_EQ(wp(m).homing_object, o(decoy));
    // At 500 it counts as 250: the ship is nearer.
    o(decoy)->pos.z = 500.0f;
    weapon_find_heat_target(o(m), o(m)->instance);
    EXPECT_EQ(wp(m).homing_object, o(enemy));
    // A decoy of the missile's own side is no target.
    const int own = fire("Test Decoy", {0.0f, 0.0f, 50.0f}, shooter);
    weapon_find_heat_target(o(m), o(m)->instance);
    EXPECT_EQ(wp(m).homing_object, o(enemy));
    (void)own;
}

TEST_F(HomingTest, ThePlayersShipTakesNoMoreMissilesThanTheSkillAllows)
{
    ASSERT_NE(Mission_info.ai_profile, nullptr);
    ai_profile *profile = const_cast<ai_profile *>(Mission_info.ai_profile);
    profile->max_missiles_locked_on_player[game_skill_level] = 1;
    const int player = ship_at({0.0f, 0.0f, 300.0f}, 1);
    player_obj = o(player);
    player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;

    // One missile already on the player: not above the limit of 1.
    const int first = missile("Heat Seeker", player);
    const int second = missile("Heat Seeker", -1);
    weapon_find_heat_target(o(second), o(second)->instance);
    EXPECT_EQ(wp(second).homing_object, o(player));
    // The player hears the lock once.
    EXPECT_TRUE(wp(second).weapon_flags & WF_LOCK_WARNING_PLAYED);

    // Two on the player: the third looks elsewhere.
    const int third = missile("Heat Seeker", -1);
    weapon_find_heat_target(o(third), o(third)->instance);
    EXPECT_EQ(wp(third).homing_object, &obj_used_list);
    EXPECT_FALSE(wp(third).weapon_flags & WF_LOCK_WARNING_PLAYED);
    (void)first;
    player_obj = nullptr;
}

// ---------------------------------------------------------------------------
// The target given at launch

struct launch_case {
    const char *what;
    const char *cls;
    int locked;
    int team;          // of the target
    bool homes;        // the target becomes the homing object
    bool tracked;      // target_num is set
    float lifeleft;
};

TEST_F(HomingTest, LaunchTargetsByLockAndTeam)
{
    const launch_case cases[] = {
        {"aspect locked", "Aspect Seeker", 1, 1, true, true, 12.0f},
        {"aspect unlocked", "Aspect Seeker", 0, 1, false, true, 10.0f},
        {"heat unlocked", "Heat Seeker", 0, 1, true, true, 10.0f},
        {"heat locked", "Heat Seeker", 1, 1, true, true, 10.0f},
        {"dumb", "Test Missile", 1, 1, false, true, 10.0f},
        {"friendly target", "Aspect Seeker", 1, 0, false, false, 10.0f},
    };
    for (const launch_case &c : cases) {
        SCOPED_TRACE(c.what);
        const int target = ship_at({0.0f, 0.0f, 400.0f}, c.team);
        const int m = missile(c.cls, -1);
        weapon_set_homing_target(m, shooter, target, c.locked, nullptr);
        EXPECT_EQ(wp(m).homing_object == o(target), c.homes);
        EXPECT_EQ(wp(m).target_num == target, c.tracked);
        if (c.tracked) {
            EXPECT_EQ(wp(m).target_sig, o(target)->signature);
            EXPECT_FLOAT_EQ(wp(m).nearest_dist, 99999.0f);
        } else {
            EXPECT_EQ(wp(m).target_num, -1);
            EXPECT_EQ(wp(m).target_sig, -1);
        }
        EXPECT_FLOAT_EQ(wp(m).lifeleft, c.lifeleft);
        obj_delete(m);
        obj_delete(target);
    }
}

TEST_F(HomingTest, LaunchTargetKeepsTheSubsystemAndWarnsThePlayer)
{
    const int target = ship_at({0.0f, 0.0f, 400.0f}, 1);
    ship *tship = world.ship_of(target);
    ship_subsys *ss = tship->subsys_list.next;
    ASSERT_NE(ss, &tship->subsys_list);
    player_obj = o(target);
    const int m = missile("Heat Seeker", -1);
    weapon_set_homing_target(m, shooter, target, 0, ss);
    EXPECT_EQ(wp(m).homing_subsys, ss);
    EXPECT_TRUE(wp(m).weapon_flags & WF_LOCK_WARNING_PLAYED);
    player_obj = nullptr;

    // No parent ship: nothing is set.
    const int orphan = missile("Heat Seeker", -1);
    weapon_set_homing_target(orphan, -1, target, 1, nullptr);
    EXPECT_EQ(wp(orphan).homing_object, &obj_used_list);
    EXPECT_EQ(wp(orphan).target_num, -1);
    // A negative weapon object is ignored.
    weapon_set_homing_target(-1, shooter, target, 1, nullptr);
}

// ---------------------------------------------------------------------------
// Expiry

TEST_F(FlightWorld, AnExpiredLaserVanishesSilently)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int enemy = ship_at({0.0f, 0.0f, 30.0f}, 1);
    const int laser = fire("Test Laser", {0.0f, 0.0f, 0.0f}, shooter);
    wp(laser).lifeleft = 0.01f;
    weapon_process_post(o(laser), FT);
    EXPECT_TRUE(o(laser)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_TRUE(handed_on().empty());
    (void)enemy;
}

TEST_F(FlightWorld, AnExpiredMissileBurstsWhereItIs)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int enemy = ship_at({0.0f, 0.0f, 30.0f}, 1);
    const int m = fire("Blast Missile", {0.0f, 0.0f, 0.0f}, shooter);
    wp(m).lifeleft = 0.01f;
    weapon_process_post(o(m), FT);
    EXPECT_TRUE(o(m)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    const std::vector<handed> blasts = handed_of("blast");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].obj, enemy);

    // A missile with life left only ages.
    const int young = fire("Blast Missile", {0.0f, 0.0f, 0.0f}, shooter);
    wp(young).lifeleft = 1.0f;
    weapon_process_post(o(young), FT);
    EXPECT_FALSE(o(young)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_NEAR(wp(young).lifeleft, 0.9f, 1e-5f);
}

TEST_F(FlightWorld, AMultiplayerClientWaitsForTheServerUpToTwoSeconds)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    game_mode = GM_MULTIPLAYER;
    ASSERT_TRUE(multi_is_client());
    const int m = fire("Blast Missile", {0.0f, 0.0f, 0.0f}, shooter);
    wp(m).lifeleft = 0.05f;
    weapon_process_post(o(m), 1.0f);
    EXPECT_FALSE(o(m)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    weapon_process_post(o(m), 1.0f);
    EXPECT_FALSE(o(m)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    weapon_process_post(o(m), 0.1f);
    EXPECT_TRUE(o(m)->flags & OBJ_FLAG_SHOULD_BE_DEAD);

    // A child class bursts at once.
    const int child = fire("Cluster Child", {0.0f, 0.0f, 0.0f}, shooter);
    wp(child).lifeleft = 0.05f;
    weapon_process_post(o(child), 0.1f);
    EXPECT_TRUE(o(child)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(FlightWorld, ALocalSubspaceMissileDoesNotAgeWhileItWarps)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    weapon_class_info &lssm = wc("Test Missile");
    lssm.flags2 |= WCF2_LOCAL_SSM;
    lssm.lssm_warpout_delay = 1000;
    lssm.lssm_warpin_delay = 1000;
    const int m = fire("Test Missile", {0.0f, 0.0f, 0.0f}, shooter);
    ASSERT_EQ(wp(m).lssm_stage, 1);
    const float life = wp(m).lifeleft;
    weapon_process_post(o(m), 0.5f);
    EXPECT_FLOAT_EQ(wp(m).lifeleft, life);
    EXPECT_EQ(wp(m).lssm_stage, 1);

    // Its warp-out is due with no target to warp to: it flies on as a
    // normal missile, and ages.
    timestamp_advance(1.0f);
    weapon_process_post(o(m), 0.5f);
    EXPECT_EQ(wp(m).lssm_stage, 0);
    weapon_process_post(o(m), 0.5f);
    EXPECT_FLOAT_EQ(wp(m).lifeleft, life - 0.5f);

    // In its last stage it ages like any missile.
    wp(m).lssm_stage = 5;
    weapon_process_post(o(m), 0.5f);
    EXPECT_FLOAT_EQ(wp(m).lifeleft, life - 1.0f);
}

// ---------------------------------------------------------------------------
// Fly-by

class FlybyTest : public FlightWorld {
protected:
    void SetUp() override
    {
        FlightWorld::SetUp();
        r3d_eye_position = vmd_zero_vector;
        r3d_eye_matrix = vmd_identity_matrix;
        viewer_obj = nullptr;
    }
    // A visible bolt at pos whose heading makes the given angle (degrees)
    // with the direction from the eye to it.
    int bolt(const vec3d &pos, float angle_deg, const char *cls = "Test Laser")
    {
        vec3d out = pos;
        vec3d_normalize(&out);
        // Turn the outward direction by angle_deg about the y axis.
        const float r = angle_deg * 3.14159265f / 180.0f;
        const vec3d heading = {out.x * std::cos(r) + out.z * std::sin(r), out.y,
                               -out.x * std::sin(r) + out.z * std::cos(r)};
        const matrix m = facing(heading);
        const int b = fire(cls, pos, -1, &m);
        wp(b).weapon_flags |= WF_VISIBLE;
        wp(b).weapon_flags &= ~WF_NO_FLYBY;
        return b;
    }
};

TEST_F(FlybyTest, ABoltHeadingAlmostAtTheEyePlaysOnceAndThenRests)
{
    const int first = bolt({0.0f, 0.0f, 40.0f}, 150.0f);
    weapon_process_post(o(first), 1.0f / 60.0f);
    EXPECT_EQ(sounds_played(), std::vector<int>{67});
    EXPECT_TRUE(wp(first).weapon_flags & WF_NO_FLYBY);

    forget_handed();
    const int second = bolt({0.0f, 0.0f, 40.0f}, 150.0f);
    weapon_process_post(o(second), 1.0f / 60.0f);
    EXPECT_TRUE(sounds_played().empty());

    timestamp_advance(0.21f);
    weapon_process_post(o(second), 1.0f / 60.0f);
    EXPECT_EQ(sounds_played(), std::vector<int>{67});
}

TEST_F(FlybyTest, ConditionsThatKeepItQuiet)
{
    struct flyby_case {
        const char *what;
        vec3d pos;
        float angle;
        const char *cls;
        bool visible;
    };
    const flyby_case cases[] = {
        {"too far", {0.0f, 0.0f, 60.0f}, 150.0f, "Test Laser", true},
        {"straight at the eye", {0.0f, 0.0f, 40.0f}, 170.0f, "Test Laser", true},
        {"passing wide", {0.0f, 0.0f, 40.0f}, 130.0f, "Test Laser", true},
        {"behind the eye", {0.0f, 0.0f, -40.0f}, 150.0f, "Test Laser", true},
        {"not drawn", {0.0f, 0.0f, 40.0f}, 150.0f, "Test Laser", false},
        {"a missile", {0.0f, 0.0f, 40.0f}, 150.0f, "Test Missile", true},
    };
    for (const flyby_case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_handed();
        const int b = bolt(c.pos, c.angle, c.cls);
        if (!c.visible) {
            wp(b).weapon_flags &= ~WF_VISIBLE;
        }
        weapon_process_post(o(b), 1.0f / 60.0f);
        EXPECT_TRUE(sounds_played().empty());
        obj_delete(b);
    }
    // Inside the viewer's own radius.
    const int viewer = ship_at({0.0f, 0.0f, 0.0f}, 0);
    viewer_obj = o(viewer);
    viewer_obj->radius = 45.0f;
    forget_handed();
    const int b = bolt({0.0f, 0.0f, 40.0f}, 150.0f);
    weapon_process_post(o(b), 1.0f / 60.0f);
    EXPECT_TRUE(sounds_played().empty());
    viewer_obj = nullptr;
}

// ---------------------------------------------------------------------------
// Shot tracking

TEST_F(FlightWorld, ShotTrackingDropsATargetTheShotMovesAwayFrom)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int target = ship_at({0.0f, 0.0f, 100.0f}, 1);
    const int m = fire("Test Missile", {0.0f, 0.0f, 0.0f}, shooter);
    weapon_set_homing_target(m, shooter, target, 0, nullptr);
    ASSERT_EQ(wp(m).target_num, target);

    // Closing in: the nearest distance follows the midpoint of the move.
    o(m)->last_pos = {0.0f, 0.0f, 0.0f};
    o(m)->pos = {0.0f, 0.0f, 20.0f};
    weapon_process_post(o(m), FT);
    EXPECT_NEAR(wp(m).nearest_dist, 90.0f, 1e-3f);
    // Within a unit of the nearest: still tracked.
    o(m)->last_pos = {0.0f, 0.0f, 20.0f};
    o(m)->pos = {0.0f, 0.0f, 0.5f};
    weapon_process_post(o(m), FT);
    EXPECT_EQ(wp(m).target_num, target);
    // Farther than that: missed.
    o(m)->last_pos = {0.0f, 0.0f, 0.0f};
    o(m)->pos = {0.0f, 0.0f, -10.0f};
    weapon_process_post(o(m), FT);
    EXPECT_EQ(wp(m).target_num, -1);
}

}  // namespace
}  // namespace flighttest
