// Fighters against big ships: the hull guard and throttle decisions, the
// stopped-ship reactions, the small-ship alarm, firing, the evade
// saw-tooth, strafing runs stepped frame by frame, detours, turret
// reactions to hits, and the broadside chase of a freighter.
#include "ai/ai_internal.h"
#include "chase_fixture.h"
#include "ai/aibigship.h"
#include "ai/aiturret.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "ship/shipthreat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A freighter (a broadside type) on a long thin model of its own, a
// transport on the big model, a fighter with an afterburner whose AI class
// (the last) may always light it, and a fighter whose one gun sits on a
// wing tip 20 off its centre line.
const char *const Extra_classes =
    "#Ship Classes\n"
    "$Name: Test Freighter\n$TOF file: aifreighter.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
    "$Max Velocity: 0.0, 0.0, 40.0\n$Rotation Time: 20.0, 20.0, 30.0\n$Rear Velocity: 0.0\n"
    "$Forward accel: 10.0\n$Forward decel: 10.0\n$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n"
    "$Hitpoints: 5000\n$Flags: ( \"freighter\" )\n$AI Class: Legend\n"
    "$Name: Test Transport\n$TOF file: aibig.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
    "$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 30.0, 30.0, 40.0\n$Rear Velocity: 0.0\n"
    "$Forward accel: 10.0\n$Forward decel: 10.0\n$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n"
    "$Hitpoints: 5000\n$Flags: ( \"transport\" )\n$AI Class: Legend\n"
    "$Name: Test Burner\n$TOF file: aifighter.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
    "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
    "$Forward accel: 2.0\n$Forward decel: 1.5\n"
    "$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n"
    "$Default SBanks: ( \"Test Missile\" )\n$SBank Capacity: ( 20 )\n"
    "$Shields: 400\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n"
    "$Flags: ( \"fighter\" )\n$AI Class: Legend\n"
    "$Afterburner: YES\n+Aburn Max Vel: 0.0, 0.0, 140.0\n+Aburn For accel: 1.0\n+Aburn Fuel: 100\n"
    "+Aburn Burn Rate: 10\n+Aburn Rec Rate: 5\n"
    "$Name: Test Wing Gun\n$TOF file: aiwinggun.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
    "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
    "$Forward accel: 2.0\n$Forward decel: 1.5\n"
    "$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n"
    "$Shields: 400\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n"
    "$Flags: ( \"fighter\" )\n$AI Class: Legend\n"
    "#End\n";

// Fixture for the tests of fighters against big ships. It adds its own ship classes and models to
// the chase world, and its helpers place me_ and foe_ so that a test can call one behaviour
// directly and look at the AI state it leaves. The nebula switch and the special mission names are
// globals that outlive a test, so TearDown puts them back. A test that changes some other global,
// such as a weapon class or an AI profile, has to restore it itself.
class BigShipTest : public chasetest::ChaseWorld {
protected:
    void SetUp() override
    {
        // The classes refer to models by file name, so a $TOF file entry in the table text has to
        // match a name registered with world.model, and a renamed model must be renamed in both
        // places.
        world.table("bigship-shp.tbm", Extra_classes);
        world.model("aifreighter.tof", "version 2117\n"
                                       "submodel hull\n  box 100 60 1600\nend\n"
                                       "detail hull\n"
                                       "eye hull at 0 0 500\n");
        // The gun point (20, 0, 5) is repeated as gun_model in the steering test, which measures
        // the miss from that very point. Move the gun here and the test's copy, as well as its
        // expected miss of 20 from the ship's centre, must move with it.
        world.model("aiwinggun.tof", "version 2117\n"
                                     "submodel hull\n  box 44 2 10\nend\n"
                                     "detail hull\n"
                                     "gun_bank\n  point 20 0 5 normal 0 0 1\nend\n"
                                     "eye hull at 0 0.5 2\n");
        ChaseWorld::SetUp();
        saved_nebula_ = Nebula_sec_range;
        // Clearing the whole buffer matters, not just its first character: the tests copy names in
        // with strncpy limited to one byte less than the size, so the last byte is never written
        // and has to be zero already for the name to be terminated.
        std::memset(Current_mission_filename, 0, sizeof(Current_mission_filename));
    }
    void TearDown() override
    {
        Nebula_sec_range = saved_nebula_;
        // An empty name switches the special case off, so cutting the first character is enough. A
        // name left behind would still be configured for the next test that happens to use the
        // same mission name.
        Ai_broadside_stop_mission[0] = '\0';
        Ai_broadside_stop_ship[0] = '\0';
        Ai_spawn_volley_mission[0] = '\0';
        ChaseWorld::TearDown();
    }

    // Our fighter at the origin facing +z attacking a hostile big ship of
    // the class whose centre is at z.
    void against_big(float z, const char *cls = "Test Corvette")
    {
        // The given z is the centre of the big ship, not its hull. The corvette's box begins 200
        // nearer, so z = 1000 leaves 800 of clear space. The AI fields are written after duel
        // because they belong to the ships it sets up, and both clocks start at the present
        // mission time, so neither the submode nor the last shot looks old to the first call.
        duel({0.0f, 0.0f, z}, {0.0f, 0.0f, 1.0f}, cls);
        aip()->submode = CHASE_SUB_ATTACK;
        aip()->submode_start = mission_time;
        aip()->last_shot_time = mission_time;
        aip()->target_age = 5.0f;
    }
    // Puts a laser at a chosen place and returns its object number, which indexes obj_array. The
    // direction may have any length, as a copy is normalised before the orientation is built. The
    // parent is what the hit reactions look at to tell a shot of the attacked big ship from that
    // of some other fighter.
    int shot_at_me(const vec3d &from, const vec3d &dir, int parent)
    {
        matrix orient;
        vec3d f = dir;
        vec3d_normalize(&f);
        matrix_from_vectors(&orient, &f, nullptr, nullptr);
        const int w = weapon_create(&from, &orient, weapon_class_lookup_by_name("Test Laser"), parent);
        EXPECT_GE(w, 0);
        // The new weapon is merged into the used list at once, so code that walks obj_used_list in
        // the same frame finds it without a world step in between.
        obj_merge_created_list();
        return w;
    }
    // Counts the live weapons with the given parent, so a test can tell whether one call fired by
    // comparing the number before and after. The merge comes first, or shots created by that very
    // call would be left out. The list is circular, so the walk ends on coming back to its head.
    int count_weapons_of(int parent)
    {
        obj_merge_created_list();
        int n = 0;
        for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
            if (o->type == OBJ_WEAPON && o->parent == parent) {
                n++;
            }
        }
        return n;
    }

    int saved_nebula_ = 0;
};

// ------------------------------------------------------------ decisions

TEST(BigShipDecision, HullGuardByDistanceSpeedAndTimeToHull)
{
    // The room k is the distance measured along the hull's normal. The slanted direction makes 60
    // degrees with it, so 250 ahead leaves 250 x 0.5 = 125, and 110 leaves 55. The zero vector
    // stands for a hull point without a known normal, where only 0.3 of the distance counts: 290
    // gives 87.
    const vec3d ahead = {0.0f, 0.0f, 1.0f};
    const vec3d slanted = {0.0f, 0.8660254f, 0.5f};
    const vec3d facing_us = {0.0f, 0.0f, -1.0f};
    const vec3d none = {0.0f, 0.0f, 0.0f};
    struct row {
        const char *what;
        float dist;
        const vec3d *dir;
        const vec3d *normal;
        float speed;
        int expected;
    } rows[] = {
        {"beyond 300 nothing is checked", 300.0f, &ahead, &none, 120.0f, AI_HULL_CLEAR},
        {"speed 120, hull 250 ahead: 2 s away, room above 200", 250.0f, &ahead, &facing_us, 120.0f, AI_HULL_CLEAR},
        {"speed 120, hull 190 ahead: room below 60 + 2 x 70", 190.0f, &ahead, &facing_us, 120.0f, AI_HULL_DETOUR},
        {"speed 120, no normal: k = 0.3 x 290 below 200", 290.0f, &ahead, &none, 120.0f, AI_HULL_DETOUR},
        {"speed 40, hull 200 ahead: 5 s away", 200.0f, &ahead, &facing_us, 40.0f, AI_HULL_CLEAR},
        {"speed 40, slanted: k = 125 below 150 brakes", 250.0f, &slanted, &facing_us, 40.0f, AI_HULL_BRAKE},
        {"speed 40, k = 55 below 60 detours", 110.0f, &slanted, &facing_us, 40.0f, AI_HULL_DETOUR},
        {"stopped, hull 290 ahead", 290.0f, &ahead, &facing_us, 0.0f, AI_HULL_CLEAR},
        {"stopped, no normal: k = 0.3 x 180 below 60", 180.0f, &ahead, &none, 0.0f, AI_HULL_DETOUR},
        {"speed 60 along the hull: never reaches it, k = 140 brakes", 140.0f, &ahead, &facing_us, 60.0f,
         AI_HULL_BRAKE},
    };
    for (const row &r : rows) {
        // The ship flies along its aim direction, except in the last row
        // where it slides along the hull.
        vec3d vel = *r.dir;
        vec3d_scale(&vel, r.speed);
        // The row's label steers the test here: the words "along the hull" select the sideways
        // velocity. Rewording that label would make the ship fly straight at the hull instead, and
        // the row would no longer cover a speed of 60 with no closing speed at all.
        if (std::strstr(r.what, "along the hull")) {
            vel = {r.speed, 0.0f, 0.0f};
        }
        EXPECT_EQ(ai_hull_guard_action(r.dist, r.dir, r.normal, &vel, r.speed), r.expected) << r.what;
    }
}

// Against the ship as a whole, inside half range the throttle is 1 - cos, so the fighter creeps
// while it still has to turn (0.1 at 0.9) and hovers once on target. Against a subsystem it is the
// larger of 1 - cos and the target's speed over the fighter's top speed: 0.2 against 10 / 70 =
// 0.14 gives 0.2, while 0 against 35 / 70 gives 0.5. A result of -1 is full reverse.
TEST(BigShipDecision, ThrottleBandsByFacingAndDistance)
{
    struct row {
        float cosine, dist, range;
        bool subsys;
        float target_speed, top;
        float expected;
    } rows[] = {
        {-0.5f, 800.0f, 1000.0f, false, 0.0f, 70.0f, 0.5f},   // facing away
        {0.5f, 800.0f, 1000.0f, false, 0.0f, 70.0f, 0.75f},   // half turned
        {1.0f, 400.0f, 1000.0f, false, 0.0f, 70.0f, 0.0f},    // on target inside half range: hover
        {0.9f, 400.0f, 1000.0f, false, 0.0f, 70.0f, 0.1f},    // nearly on target
        {0.9f, 600.0f, 1000.0f, false, 0.0f, 70.0f, 1.0f},    // beyond half range
        {1.0f, 140.0f, 1000.0f, false, 0.0f, 70.0f, -1.0f},   // too close: back off
        {-1.0f, 100.0f, 1000.0f, false, 0.0f, 70.0f, -1.0f},  // too close facing away
        {0.5f, 990.0f, 1000.0f, true, 0.0f, 70.0f, 1.0f},     // subsystem beyond range - 20
        {0.8f, 500.0f, 1000.0f, true, 10.0f, 70.0f, 0.2f},    // 1 - cos beats 10 / 70
        {1.0f, 500.0f, 1000.0f, true, 35.0f, 70.0f, 0.5f},    // keep up with the target
        {1.0f, 100.0f, 1000.0f, true, 0.0f, 70.0f, 0.0f},     // subsystem: no back-off band
    };
    for (const row &r : rows) {
        EXPECT_FLOAT_EQ(ai_big_ship_attack_throttle(r.cosine, r.dist, r.range, r.subsys, r.target_speed, r.top),
                        r.expected)
            << "cos " << r.cosine << " dist " << r.dist << " subsys " << r.subsys;
    }
}

TEST_F(BigShipTest, PrimaryRangeAndSpeedOfTheCurrentBank)
{
    against_big(1000.0f);
    ship_weapon *sw = &world.ship_of(me_)->weapons;
    sw->current_primary_bank = 0;
    EXPECT_FLOAT_EQ(ai_current_primary_range(sw), 1000.0f);  // 500 x 2 s
    EXPECT_FLOAT_EQ(ai_current_primary_speed(sw), 500.0f);
    // With no bank selected the functions still return usable defaults instead of indexing with
    // -1. The default range happens to equal the laser's 1000, so only the speed, 100 in place of
    // 500, shows that the default was taken.
    sw->current_primary_bank = -1;
    EXPECT_FLOAT_EQ(ai_current_primary_range(sw), 1000.0f);
    EXPECT_FLOAT_EQ(ai_current_primary_speed(sw), 100.0f);
}

// The first point minus the second is the forward direction, so looking along +z gives a right
// vector of +x. Looking straight up, the usual construction would collapse to a zero vector; the
// result is then a vector with y = 1, so callers still get something they can use as an axis.
TEST(BigShipDecision, LevelRightVector)
{
    const vec3d a = {0.0f, 0.0f, 10.0f}, b = {0.0f, 0.0f, 0.0f};
    vec3d r;
    ai_level_right_vector(&r, &a, &b);
    EXPECT_FLOAT_EQ(r.x, 1.0f);
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.z, 0.0f);
    const vec3d up = {0.0f, 10.0f, 0.0f};
    ai_level_right_vector(&r, &up, &b);
    EXPECT_FLOAT_EQ(r.y, 1.0f);  // straight up: no level right vector exists
}

// ------------------------------------------------------------ big-ship chase

TEST_F(BigShipTest, StoppedShipTurnsOnANearShooterAndEvadesAFarOne)
{
    against_big(1500.0f);
    set_velocity(me_, {0.0f, 0.0f, 0.0f});
    struct row {
        float shooter_from_shot;
        bool toward;
        int expected_submode;
        bool expect_target_shooter;
    } rows[] = {
        {250.0f, true, CHASE_SUB_ATTACK, true},
        {350.0f, true, CHASE_SUB_EVADE, false},
        {250.0f, false, CHASE_SUB_ATTACK, false},  // a shot flying away is no threat
    };
    for (const row &r : rows) {
        // Each row starts from a new level with the same seed, so a shot or shooter from the row
        // before can neither threaten the ship nor be chosen as its target.
        world.level_start(3);
        against_big(1500.0f);
        set_velocity(me_, {0.0f, 0.0f, 0.0f});
        aip()->submode = CHASE_SUB_ATTACK;
        // A stamp of timestamp(0) is due at once, so the ship is free to change its target in this
        // very call.
        aip()->retarget_stamp = timestamp(0);
        const vec3d shot_pos = {150.0f, 0.0f, 0.0f};
        // The distance in the row runs from the shot to its shooter, not from the ship. The shot
        // is 150 to the side, so 250 puts the shooter 400 from the ship and 350 puts it 500 away.
        // The limit being tested lies between the two rows.
        const int shooter = spawn("Test Fighter", 150.0f + r.shooter_from_shot, 0.0f, 0.0f, hostile_);
        const vec3d dir = r.toward ? vec3d{-1.0f, 0.0f, 0.0f} : vec3d{1.0f, 0.0f, 0.0f};
        shot_at_me(shot_pos, dir, shooter);
        frame_of(me_, foe_);
        const vec3d aim = foe()->pos;
        ai_big_ship_attack(frame_objp_, aip(), frame_enemy_, &Ship_classes[world.ship_of(me_)->ship_class], &aim, 1500.0f,
                           world.ship_of(me_)->model_num, flFrametime);
        EXPECT_EQ(aip()->submode, r.expected_submode) << r.shooter_from_shot << " toward " << r.toward;
        EXPECT_EQ(aip()->target_obj == shooter, r.expect_target_shooter) << r.shooter_from_shot;
        if (r.expected_submode == CHASE_SUB_EVADE) {
            // The evade point keeps the big ship's own z, here 1500, so the dodge leads to a place
            // beside the target and not back the way the fighter came.
            EXPECT_FLOAT_EQ(aip()->evade_point.z, foe()->pos.z);
        }
    }
}

// The big-ship attack brings the gun, not the nose, onto the aim point; far
// from it the wings are also levelled.
TEST_F(BigShipTest, TheAttackSteersTheGunOntoTheAimPointAndLevelsTheWingsFarOut)
{
    // The two ranges lie on either side of 500, the bound the last check uses. The gun must come
    // to bear at both, but level wings are only demanded at the far one.
    for (float range : {1500.0f, 300.0f}) {
        SCOPED_TRACE(range);
        world.level_start(15);
        me_ = spawn("Test Wing Gun", 0.0f, 0.0f, 0.0f, friendly_);
        foe_ = spawn("Test Corvette", 300.0f, 200.0f, range + 300.0f, hostile_);
        frame_of(me_, foe_);
        aip()->mode = AI_MODE_CHASE;
        aip()->submode = CHASE_SUB_ATTACK;
        aip()->target_obj = foe_;
        aip()->target_sig = foe()->signature;
        // Rolled a quarter off level.
        const vec3d fwd = {0.0f, 0.0f, 1.0f};
        // The ship starts rolled by 45 degrees about its nose, so level wings at the end are the
        // work of the attack and not a leftover of the starting attitude.
        matrix_from_axis_angle(&me()->orient, 3.14159265f / 4.0f, &fwd);
        const vec3d aim = {40.0f, 30.0f, range};
        ship_class_info *sip = &Ship_classes[world.ship_of(me_)->ship_class];
        // Only the attack runs here, 150 times; the world itself is not stepped. What is measured
        // is the settled steering towards a fixed aim point, without flight, shots or an enemy
        // that moves.
        for (int f = 0; f < 150; f++) {
            ai_big_ship_attack(frame_objp_, aip(), frame_enemy_, sip, &aim, vec3d_dist(&me()->pos, &aim),
                               world.ship_of(me_)->model_num, flFrametime);
        }
        // The ray from the gun along the nose passes through the aim point;
        // the ray from the centre misses it by about the gun's offset.
        const vec3d gun_model = {20.0f, 0.0f, 5.0f};
        vec3d gun;
        vec3d_unrotate(&gun, &gun_model, &me()->orient);
        vec3d_add_to(&gun, &me()->pos);
        // The miss is how far the aim point lies from the line along the nose through the given
        // point. Removing the part along the nose leaves the sideways part: from the origin with
        // the nose on +z, an aim point (40, 30, 1500) leaves (40, 30, 0), a miss of 50.
        auto miss = [&](const vec3d &from) {
            vec3d to;
            vec3d_sub(&to, &aim, &from);
            const float along = vec3d_dot(&to, &me()->orient.fvec);
            vec3d_add_scaled(&to, &me()->orient.fvec, -along);
            return vec3d_mag(&to);
        };
        EXPECT_LT(miss(gun), 1.0f);
        // The gun sits 20 to the side and 5 ahead of the centre. The 5 lies along the line of fire
        // and does not count, so with the gun on target the nose line passes about 20 beside it.
        EXPECT_NEAR(miss(me()->pos), 20.0f, 1.5f);
        if (range > 500.0f) {
            EXPECT_NEAR(me()->orient.rvec.y, 0.0f, 0.02f);
        }
    }
}

TEST_F(BigShipTest, SmallShipAlarmSwitchesAStoppedFighterToTheStrafe)
{
    // The two distances straddle the alarm's reach of 600. The fighter is stopped and busy with a
    // big ship 1500 away, so the change of mode can only come from the small ship at its side.
    for (float enemy_dist : {590.0f, 610.0f}) {
        world.level_start(4);
        against_big(1500.0f);
        set_velocity(me_, {0.0f, 0.0f, 0.0f});
        spawn("Test Fighter", enemy_dist, 0.0f, 0.0f, hostile_);
        // A stamp of 1 is long past, so the look around happens in this call. The next test sets
        // the stamp a second ahead and shows that no look happens before it.
        aip()->small_ship_check_stamp = 1;
        frame_of(me_, foe_);
        const vec3d aim = foe()->pos;
        ai_big_ship_attack(frame_objp_, aip(), frame_enemy_, &Ship_classes[world.ship_of(me_)->ship_class], &aim, 1500.0f,
                           world.ship_of(me_)->model_num, flFrametime);
        if (enemy_dist < 600.0f) {
            EXPECT_EQ(aip()->mode, AI_MODE_STRAFE);
            EXPECT_EQ(aip()->submode, STRAFE_SUB_ATTACK);
            // The chase is remembered as the mode to go back to, and submode_parm receives the
            // start time of the strafe, from which its length is measured.
            EXPECT_EQ(aip()->resume_mode, AI_MODE_CHASE);
            EXPECT_EQ(aip()->submode_parm, mission_time);
        } else {
            EXPECT_EQ(aip()->mode, AI_MODE_CHASE);
            // Next look in two seconds.
            EXPECT_GT(timestamp_until(aip()->small_ship_check_stamp), 1900);
        }
    }
}

TEST_F(BigShipTest, SmallShipAlarmWaitsForItsStamp)
{
    against_big(1500.0f);
    set_velocity(me_, {0.0f, 0.0f, 0.0f});
    // At 400 this enemy is well inside the alarm's reach of 600, so only the stamp a second in the
    // future can keep the fighter in its chase.
    spawn("Test Fighter", 400.0f, 0.0f, 0.0f, hostile_);
    aip()->small_ship_check_stamp = timestamp(1000);
    const vec3d aim = foe()->pos;
    ai_big_ship_attack(frame_objp_, aip(), frame_enemy_, &Ship_classes[world.ship_of(me_)->ship_class], &aim, 1500.0f,
                       world.ship_of(me_)->model_num, flFrametime);
    EXPECT_EQ(aip()->mode, AI_MODE_CHASE);
}

TEST_F(BigShipTest, FireDecisionsByAccuracyRadiusAndDistance)
{
    // The cone is 0.95 - 0.5 R / (R + dist): with R 200 at 900 this is 0.95 - 100 / 1100 = 0.859.
    // A shot has to pass both bounds. The row with 0.85 is better than the accuracy bound of 0.728
    // but outside the cone, so nothing is fired and the time in sight does not grow.
    struct row {
        float dot, dist;
        bool fires;
        bool in_sight_grows;
    } rows[] = {
        // R 200, accuracy 0.5, dist 900: in-sight cone 0.859, accuracy 0.728.
        {0.85f, 900.0f, false, false},
        {0.87f, 900.0f, true, true},
        // Beyond the laser's 1000: in sight, no shot.
        {0.99f, 1100.0f, false, true},
        // Close: the accuracy threshold bottoms out at 0.5, the cone at 0.95 - 100 / 300.
        {0.65f, 100.0f, true, true},
    };
    for (const row &r : rows) {
        world.level_start(5);
        against_big(1500.0f);
        // The radius is forced to 200 so that the cone can be worked out by hand. The distance and
        // the cosine are passed in as well, so the real position of the enemy does not enter the
        // expected numbers.
        foe()->radius = 200.0f;
        aip()->accuracy = 0.5f;
        // The time in sight starts at 1 and not at 0, so growth shows as a value above 1, and a
        // reset or a standstill both count as no growth.
        aip()->enemy_in_sight_time = 1.0f;
        ship_weapon *sw = &world.ship_of(me_)->weapons;
        sw->current_primary_bank = 0;
        // Without secondary banks a new weapon can only come from a primary. All primary banks are
        // made ready below, so a row that does not fire was held back by aim or range and not by a
        // gun still reloading.
        sw->num_secondary_banks = 0;
        for (int b = 0; b < MAX_SHIP_PRIMARY_BANKS; b++) {
            sw->next_primary_fire_stamp[b] = timestamp(0);
        }
        const int before = count_weapons_of(me_);
        ai_big_ship_fire(frame_objp_, frame_enemy_, r.dist, r.dot, flFrametime);
        EXPECT_EQ(count_weapons_of(me_) > before, r.fires) << "dot " << r.dot << " dist " << r.dist;
        EXPECT_EQ(aip()->enemy_in_sight_time > 1.0f, r.in_sight_grows) << "dot " << r.dot << " dist " << r.dist;
    }
}

TEST_F(BigShipTest, NebulaShortensTheSecondaryRange)
{
    // The heat missile reaches 150 x 8 = 1200; in a full nebula 960. The
    // laser's 1000 does not reach, so only the missile may leave.
    for (bool nebula : {false, true}) {
        world.level_start(6);
        against_big(1500.0f);
        Mission_info.flags = nebula ? MISSION_FLAG_FULLNEB : 0;
        // The switch is set in both passes, so the only difference between them is the mission's
        // nebula flag. With it, 1200 x 0.8 = 960 falls short of the 1000 passed in; without it,
        // 1200 is enough.
        Nebula_sec_range = 1;
        ship_weapon *sw = &world.ship_of(me_)->weapons;
        sw->next_secondary_fire_stamp[0] = 1;
        const int ammo = sw->secondary_bank_ammo[0];
        ai_big_ship_fire(frame_objp_, frame_enemy_, 1000.0f, 1.0f, flFrametime);
        EXPECT_EQ(sw->secondary_bank_ammo[0] < ammo, !nebula) << "nebula " << nebula;
        if (nebula) {
            // A bank that is out of range is not tried again in the next frame: its stamp is put
            // 250 ms ahead. The same pause is checked for missiles beyond their range in the test
            // that follows.
            EXPECT_NEAR(timestamp_until(sw->next_secondary_fire_stamp[0]), 250, 1);
        }
    }
}

TEST_F(BigShipTest, ALocalSubspaceMissileLeavesOutToItsLockRange)
{
    // The heat missile reaches 150 x 8 = 1200; the local subspace missile
    // flies as far but locks on out to 3000.
    struct row {
        const char *weapon;
        float dist;
        bool fires;
    } const rows[] = {
        {"Test Missile", 2000.0f, false},
        {"Test Local SSM", 2000.0f, true},
        {"Test Local SSM", 3500.0f, false},
    };
    for (const row &r : rows) {
        world.level_start(6);
        against_big(r.dist);
        ship_weapon *sw = &world.ship_of(me_)->weapons;
        // Only the class in bank 0 is exchanged; the ammunition count stays as it was. At 2000 the
        // heat missile fails with its 1200 while the local subspace missile is within 3000, and at
        // 3500 even that one stays in its bank.
        sw->secondary_bank_weapons[0] = weapon_class_lookup_by_name(r.weapon);
        ASSERT_GE(sw->secondary_bank_weapons[0], 0) << r.weapon;
        sw->next_secondary_fire_stamp[0] = 1;
        const int ammo = sw->secondary_bank_ammo[0];
        ai_big_ship_fire(frame_objp_, frame_enemy_, r.dist, 1.0f, flFrametime);
        EXPECT_EQ(sw->secondary_bank_ammo[0] < ammo, r.fires) << r.weapon << " at " << r.dist;
        if (!r.fires) {
            EXPECT_NEAR(timestamp_until(sw->next_secondary_fire_stamp[0]), 250, 1) << r.weapon << " at " << r.dist;
        }
    }
}

TEST_F(BigShipTest, EvadeSawToothAndPointOverMissionTime)
{
    against_big(1000.0f);
    aip()->submode = CHASE_SUB_EVADE;
    aip()->submode_start = mission_time;
    // Mission time is fixed point with 65536 to the second. The base is a whole number of seconds,
    // so its low bits are zero and the step alone decides where in the saw-tooth the call falls.
    const fix base = 100 * F1_0;
    const vec3d marker = {1.0f, 2.0f, 3.0f};
    for (int step = 0; step < 64; step += 9) {
        for (bool fresh : {false, true}) {
            // One step is 256 units or 1/256 s, and 64 of them make 0x4000, a quarter of a second.
            // The throttle falls from 1 to about one half over that quarter and then starts again:
            // step 9 gives 1 - 9 / 128 = 0.93 in either quarter. Only in the quarter where the
            // 0x4000 bit is set is a new evade point picked.
            mission_time = base + (fresh ? 0x4000 : 0) + (step << 8);
            aip()->evade_point = marker;
            // The submode has to be set again for each call, because at this distance every call
            // already ends the evasion by switching back to the attack.
            aip()->submode = CHASE_SUB_EVADE;
            ai_big_ship_evade(frame_objp_, frame_enemy_, flFrametime);
            EXPECT_FLOAT_EQ(aip()->last_throttle, 1.0f - (float)step / 128.0f) << step;
            const bool moved = vec3d_dist(&aip()->evade_point, &marker) > 1.0f;
            EXPECT_EQ(moved, fresh) << step;
            if (fresh) {
                // Half the distance to the enemy around its position.
                EXPECT_NEAR(vec3d_dist(&aip()->evade_point, &foe()->pos), 0.5f * vec3d_dist_quick(&me()->pos, &foe()->pos),
                            1.0f);
            }
        }
    }
    // 800 clear of the box: the evasion ends.
    EXPECT_EQ(aip()->submode, CHASE_SUB_ATTACK);
}

TEST_F(BigShipTest, ProtectedEnemyIsDroppedForAnEnemyWithin2500)
{
    for (float other_dist : {2000.0f, 6000.0f}) {
        world.level_start(7);
        against_big(1500.0f);
        // The protected flag is what makes the ship let go of its target, in both rows. They
        // differ only in whether another enemy lies within 2500, which decides between staying
        // with the goal and going back to the default behaviour.
        foe()->flags |= OBJ_FLAG_PROTECTED;
        const int other = spawn("Test Fighter", other_dist, 0.0f, 0.0f, hostile_);
        aip()->enemy_search_stamp = 1;
        aip()->active_goal_index = 0;
        ai_big_ship_chase(frame_objp_, frame_enemy_, flFrametime);
        EXPECT_EQ(aip()->target_obj, -1);
        if (other_dist < 2500.0f) {
            // The frame went on against the frame's enemy.
            EXPECT_EQ(aip()->active_goal_index, 0);
            // The replacement is not chosen in the call that drops the protected ship, where the
            // target is -1. It comes from the search in the frames that follow, for which 150
            // frames or 5 s are allowed.
            world.step(150);
            EXPECT_EQ(aip()->target_obj, other);
        } else {
            // No other enemy near: back to the default behaviour.
            EXPECT_EQ(aip()->active_goal_index, GOAL_NO_ACTIVE);
        }
    }
}

// ------------------------------------------------------------------ strafe

TEST_F(BigShipTest, BreakOffByTimeAndRoomToTheHull)
{
    // Running out of time and running out of room are separate reasons. The first row has 250 of
    // room against 50 + 150 = 200 and breaks off on time alone, 250 / 150 = 1.7 s. The stopped
    // ship at 90 has no time to run out and breaks off on room alone. A kamikaze ignores both,
    // even at 50 with a speed of 150.
    struct row {
        float hull_dist, speed;
        uint flags;
        int expected;
    } rows[] = {
        {250.0f, 150.0f, 0, 1},  // 1.7 s from the hull
        {250.0f, 100.0f, 0, 0},  // 2.5 s and room above 150
        {140.0f, 100.0f, 0, 1},  // room below 50 + 100
        {90.0f, 0.0f, 0, 1},     // stopped, room below 100
        {150.0f, 0.0f, 0, 0},    // stopped never runs out of time
        {50.0f, 150.0f, AI_FLAG_KAMIKAZE, 0},
    };
    for (const row &r : rows) {
        world.level_start(8);
        against_big(2000.0f);
        // 30 above the top face of the box.
        me()->pos = {0.0f, 60.0f, 2000.0f};
        aip()->mode = AI_MODE_STRAFE;
        aip()->submode = STRAFE_SUB_ATTACK;
        aip()->flags |= r.flags;
        aip()->attack_normal = {0.0f, 0.0f, -1.0f};
        set_velocity(me_, {0.0f, 0.0f, r.speed});
        // The aim point lies as far ahead of the ship as the hull distance handed over next to it.
        // The two arguments describe the same hull point and must agree, or the time and the room
        // would be taken from different geometry.
        const vec3d aim = {0.0f, 60.0f, 2000.0f + r.hull_dist};
        EXPECT_EQ(ai_strafe_check_break_off(frame_objp_, frame_enemy_, r.hull_dist, &aim), r.expected)
            << r.hull_dist << " at " << r.speed;
        if (r.expected) {
            EXPECT_EQ(aip()->submode, STRAFE_SUB_RETREAT);
            // The retreat point lies 300 above the top face of the box.
            EXPECT_NEAR(aip()->station_point.x, 0.0f, 0.01f);
            // The box's top face is at y = 30 and the ship hovers over it, so the way out is up:
            // 30 + 300 = 330, with x and z kept from the ship.
            EXPECT_NEAR(aip()->station_point.y, 330.0f, 0.01f);
            EXPECT_NEAR(aip()->station_point.z, 2000.0f, 0.01f);
        } else {
            EXPECT_EQ(aip()->submode, STRAFE_SUB_ATTACK);
        }
    }
}

TEST_F(BigShipTest, BreakOffAfterACollisionStartsADetour)
{
    against_big(2000.0f);
    // The flag stands for a collision just suffered. It outweighs the distance, since the hull is
    // 1800 off here and neither time nor room would end the run, and it is cleared in the same
    // call so that one collision starts one detour.
    aip()->flags |= AI_FLAG_AVOIDING;
    const vec3d aim = {0.0f, 0.0f, 1800.0f};
    EXPECT_EQ(ai_strafe_check_break_off(frame_objp_, frame_enemy_, 1800.0f, &aim), 1);
    EXPECT_FALSE(aip()->flags & AI_FLAG_AVOIDING);
    EXPECT_TRUE(aip()->flags & AI_FLAG_DETOUR_LEG_1);
}

TEST_F(BigShipTest, DetourLegs)
{
    against_big(1000.0f);
    // 30 above the top face of the box, over its middle.
    me()->pos = {0.0f, 60.0f, 1000.0f};
    // With no direction given, the first leg backs out against the ship's heading: it faces +z at
    // z = 1000, so the point is at 900. The second leg climbs from there to 300 above the top
    // face. Only the first leg's flag is set at the start.
    ai_start_detour(me(), foe(), &me()->pos, nullptr);
    EXPECT_TRUE(aip()->flags & AI_FLAG_DETOUR_LEG_1);
    EXPECT_FALSE(aip()->flags & AI_FLAG_DETOUR_LEG_2);
    // Back out 100, then to 300 above the top face.
    EXPECT_NEAR(aip()->detour_point_1.z, 900.0f, 0.01f);
    EXPECT_NEAR(aip()->detour_point_2.y, 330.0f, 0.01f);
    EXPECT_NEAR(aip()->detour_point_2.z, 900.0f, 0.01f);
    EXPECT_FLOAT_EQ(aip()->last_throttle, 0.0f);
    EXPECT_NEAR(timestamp_until(aip()->detour_start_stamp), 500, 1);

    // The leg under way is kept until its stamp passes.
    const vec3d sideways = {1.0f, 0.0f, 0.0f};
    ai_start_detour(me(), foe(), &me()->pos, &sideways);
    EXPECT_NEAR(aip()->detour_point_1.z, 900.0f, 0.01f);
    // Sixteen frames are 533 ms, just past the 500 ms stamp of the first detour, so the second
    // request is now accepted where the same one was refused a moment ago.
    world.step(16);
    ai_start_detour(me(), foe(), &me()->pos, &sideways);
    // With a direction given, the first point is 100 along it from where the ship is now. The
    // position is read again because the ship may have drifted during the sixteen frames. The hold
    // is also longer this way, 2000 ms in place of 500.
    EXPECT_NEAR(aip()->detour_point_1.x, me()->pos.x + 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(aip()->detour_direction.x, 1.0f);
    EXPECT_NEAR(timestamp_until(aip()->detour_start_stamp), 2000, 1);
}

TEST_F(BigShipTest, StrafeSubmodesSteppedFrameByFrame)
{
    against_big(900.0f);
    ai_start_attack(me(), foe(), 0, 0);
    // The attack order comes first and the strafe is then forced by hand. Its clock, submode_parm,
    // starts now and the last hit is set to time 0, so the limit of 20 s without a hit runs from
    // the first frame. The 40 s loop leaves ample room for it.
    aip()->mode = AI_MODE_STRAFE;
    aip()->submode = STRAFE_SUB_ATTACK;
    aip()->submode_start = mission_time;
    aip()->submode_parm = mission_time;
    aip()->hit_time = 0;
    set_velocity(me_, {0.0f, 0.0f, 60.0f});
    std::vector<int> seen;
    int exit_frame = -1;
    fix strafe_start = mission_time;
    for (int f = 0; f < 30 * 40 && exit_frame < 0; f++) {
        world.step(1);
        const ai_info *a = aip();
        if (a->mode != AI_MODE_STRAFE) {
            exit_frame = f;
            break;
        }
        // Only changes are recorded, so a submode held for many frames appears once and each
        // neighbouring pair in the list is a real transition.
        if (seen.empty() || seen.back() != a->submode) {
            seen.push_back(a->submode);
        }
    }
    ASSERT_GE(seen.size(), 4u);
    // Every change follows the strafe's arrows.
    for (size_t i = 1; i < seen.size(); i++) {
        const int from = seen[i - 1], to = seen[i];
        // The permitted transitions are written with the raw submode numbers, so renumbering the
        // STRAFE_SUB_ values means changing this table too. A new arrow in the strafe's logic has
        // to be added here before the test accepts it.
        const bool allowed = (from == 201 && (to == 202 || to == 203)) || (from == 202 && (to == 201 || to == 203)) ||
                             (from == 203 && (to == 204 || to == 205)) || (from == 204 && (to == 203 || to == 205)) ||
                             (from == 205 && to == 201);
        EXPECT_TRUE(allowed) << from << " -> " << to;
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), STRAFE_SUB_RETREAT), seen.end());
    // After 20 s of strafing with no hit, back to chase.
    ASSERT_GE(exit_frame, 0);
    EXPECT_EQ(aip()->mode, AI_MODE_CHASE);
    EXPECT_GE(mission_time - strafe_start, 20 * F1_0);
    // The fighter never flew into the hull.
    EXPECT_FLOAT_EQ(me()->hull_strength, world.ship_of(me_)->ship_max_hull_strength);
}

TEST_F(BigShipTest, RetreatReachedResumesAndSidestepReturnsAfterAShortWhile)
{
    against_big(2000.0f);
    aip()->mode = AI_MODE_STRAFE;
    // Within 70 of the retreat point: resume, then attack the next frame.
    aip()->submode = STRAFE_SUB_RETREAT;
    // The point is 50 away, inside the 70 that count as arrived. Each call makes one change of
    // submode, so it takes two calls to get from the retreat through the resume to the next attack
    // run.
    aip()->station_point = {0.0f, 0.0f, 50.0f};
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, STRAFE_SUB_RESUME);
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, STRAFE_SUB_ATTACK);

    // Far from it: after 1.5 s the ship side-steps beside the point.
    aip()->submode = STRAFE_SUB_RETREAT;
    aip()->station_point = {0.0f, 0.0f, -1000.0f};
    // Two seconds into the retreat and still 1000 away, the ship is past the 1.5 s after which it
    // stops flying straight and begins to weave.
    aip()->submode_start = mission_time - F1_0 * 2;
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, STRAFE_SUB_SIDESTEP);
    // The expected 283 is the diagonal of a square with sides of 200: the side point is displaced
    // by 200 along each of two directions at right angles.
    EXPECT_NEAR(vec3d_dist(&aip()->evade_point, &aip()->station_point), 200.0f * std::sqrt(2.0f), 1.0f);
    // The side-step lasts 0.7 s whether or not the side point was reached.
    aip()->submode_start = mission_time - F1_0 / 2;
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, STRAFE_SUB_SIDESTEP);
    aip()->submode_start = mission_time - F1_0 * 8 / 10;
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, STRAFE_SUB_RETREAT);
}

TEST_F(BigShipTest, StrafeAgainstASmallShipReturnsToChase)
{
    duel({0.0f, 0.0f, 500.0f});
    aip()->mode = AI_MODE_STRAFE;
    aip()->submode = STRAFE_SUB_ATTACK;
    // The foe here is a small ship, and a strafe only makes sense against a big one. The call
    // hands over to the chase at once and notes the strafe as the mode it came from.
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->mode, AI_MODE_CHASE);
    EXPECT_EQ(aip()->submode, CHASE_SUB_ATTACK);
    EXPECT_EQ(aip()->resume_mode, AI_MODE_STRAFE);
}

TEST_F(BigShipTest, KamikazeNeverBreaksOffAndRamsWithAfterburner)
{
    against_big(600.0f);
    aip()->mode = AI_MODE_STRAFE;
    aip()->submode = STRAFE_SUB_ATTACK;
    aip()->flags |= AI_FLAG_KAMIKAZE;
    set_velocity(me_, {0.0f, 0.0f, 60.0f});
    aip()->ai_class = Num_ai_classes - 1;
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, STRAFE_SUB_ATTACK);
    EXPECT_FLOAT_EQ(aip()->last_throttle, 1.0f);
}

TEST_F(BigShipTest, HitByTheBigShipStartsAStrafe)
{
    against_big(1500.0f);
    // The parent decides the outcome. This laser belongs to the very ship under attack, so the
    // fighter takes it as a sign to keep moving and starts a strafe in the dash. The two later
    // cases change one thing each, the shooter or the kind of target.
    const int w = shot_at_me({0.0f, 0.0f, 1000.0f}, {0.0f, 0.0f, -1.0f}, foe_);
    EXPECT_EQ(ai_maybe_strafe_on_hit(me(), w), 1);
    EXPECT_EQ(aip()->mode, AI_MODE_STRAFE);
    EXPECT_EQ(aip()->submode, STRAFE_SUB_DASH);
    EXPECT_EQ(aip()->resume_mode, AI_MODE_CHASE);

    // A fighter's shot while attacking the big ship does not.
    world.level_start(9);
    against_big(1500.0f);
    const int raider = spawn("Test Fighter", 300.0f, 0.0f, 0.0f, hostile_);
    const int w2 = shot_at_me({200.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, raider);
    EXPECT_EQ(ai_maybe_strafe_on_hit(me(), w2), 0);
    EXPECT_EQ(aip()->mode, AI_MODE_CHASE);

    // Nor a hit while attacking a transport.
    world.level_start(10);
    against_big(1500.0f, "Test Transport");
    const int w3 = shot_at_me({0.0f, 0.0f, 1000.0f}, {0.0f, 0.0f, -1.0f}, foe_);
    EXPECT_EQ(ai_maybe_strafe_on_hit(me(), w3), 0);
}

TEST_F(BigShipTest, TurretThatHitsMayBecomeTheTarget)
{
    against_big(1500.0f);
    // The subsystem list is circular, with its head inside the ship. On a ship without subsystems
    // the first link would lead back to the head, which is no subsystem; the check below rules
    // that out.
    ship_subsys *engine = world.ship_of(foe_)->subsys_list.next;
    ASSERT_NE(engine, &world.ship_of(foe_)->subsys_list);
    struct row {
        // Courage sets the chance of turning on the turret. At 100 it is 85 % in the beam test
        // further down; 115 and 10 are far enough to either side for a single hit to decide the
        // row without luck.
        float courage;
        bool expect;
    } rows[] = {{115.0f, true}, {10.0f, false}};
    for (const row &r : rows) {
        aip()->courage = r.courage;
        aip()->target_subsys = nullptr;
        aip()->target_obj = foe_;
        aip()->target_sig = foe()->signature;
        const int w = shot_at_me({0.0f, 0.0f, 1000.0f}, {0.0f, 0.0f, -1.0f}, foe_);
        // The weapon is told which subsystem fired it, and that pointer is all the reaction goes
        // by. The engine can therefore play the part of a turret, and the big ship needs no real
        // one.
        Weapons[obj_array[w].instance].turret_subsys = engine;
        ai_maybe_target_turret(me(), &obj_array[w]);
        EXPECT_EQ(aip()->target_subsys == engine, r.expect) << r.courage;
    }
}

TEST_F(BigShipTest, BeamTurretsAreTargetedAboutOneHitInFive)
{
    against_big(1500.0f);
    ship_subsys *engine = world.ship_of(foe_)->subsys_list.next;
    const int ion = weapon_class_lookup_by_name("Test Ion");
    ASSERT_GE(ion, 0);
    const uint saved_flags = Weapon_classes[ion].flags;
    ai_profile *profile = Mission_info.ai_profile;
    ASSERT_NE(profile, nullptr);
    const uint saved_profile = profile->flags;
    Weapon_classes[ion].flags |= WCF_BEAM;
    profile->flags |= AIPF_BIG_SHIPS_CAN_ATTACK_BEAM_TURRETS_ON_UNTARGETED_SHIPS;
    const int w = weapon_create(&foe()->pos, nullptr, weapon_class_lookup_by_name("Test Laser"), foe_);
    ASSERT_GE(w, 0);
    // The object is created as a laser and only then relabelled as the ion weapon, so the beam
    // flag is in force for the reaction without a beam having to be fired. Further down the index
    // goes back to the laser before the flags are restored, so the live object ends with the class
    // it was made from.
    Weapons[obj_array[w].instance].weapon_info_index = ion;
    Weapons[obj_array[w].instance].turret_subsys = engine;
    aip()->courage = 100.0f;
    int hits = 0;
    const int tries = 2000;
    for (int i = 0; i < tries; i++) {
        aip()->target_subsys = nullptr;
        ai_maybe_target_turret(me(), &obj_array[w]);
        hits += aip()->target_subsys == engine ? 1 : 0;
    }
    Weapons[obj_array[w].instance].weapon_info_index = weapon_class_lookup_by_name("Test Laser");
    Weapon_classes[ion].flags = saved_flags;
    profile->flags = saved_profile;
    // 85 % x 25 %.
    EXPECT_GT(hits, tries * 17 / 100);
    EXPECT_LT(hits, tries * 26 / 100);
}

// ------------------------------------------------------------ afterburner

// Each burst the strafe and the kamikaze run light, and how long it lasts;
// the side-step puts out a burner whose time is up.
TEST_F(BigShipTest, AfterburnerWindows)
{
    const fix second = F1_0;
    struct row {
        const char *what;
        float big_at;
        int mode, submode;
        uint flags;
        bool hit_lately;
        bool allowed;
        int expected_submode;
        fix span;  // afterburner_off_time - now; 0: no burner
    } rows[] = {
        {"kamikaze strafe run inside 400", 300.0f, AI_MODE_STRAFE, STRAFE_SUB_ATTACK, AI_FLAG_KAMIKAZE, false, true,
         STRAFE_SUB_ATTACK, 3 * second},
        {"kamikaze strafe run beyond 400", 1000.0f, AI_MODE_STRAFE, STRAFE_SUB_ATTACK, AI_FLAG_KAMIKAZE, false, true,
         STRAFE_SUB_ATTACK, 0},
        {"kamikaze chase beyond 400", 1000.0f, AI_MODE_CHASE, CHASE_SUB_ATTACK, AI_FLAG_KAMIKAZE, false, true, -1, 0},
        {"kamikaze chase inside 400", 300.0f, AI_MODE_CHASE, CHASE_SUB_ATTACK, AI_FLAG_KAMIKAZE, false, true, -1,
         3 * second},
        {"dodging a shot", 2000.0f, AI_MODE_STRAFE, STRAFE_SUB_ATTACK, 0, false, true, STRAFE_SUB_DASH, second / 2},
        {"side-step ends soon after a hit", 2000.0f, AI_MODE_STRAFE, STRAFE_SUB_SIDESTEP, 0, true, true,
         STRAFE_SUB_RETREAT, second},
        {"side-step ends long after a hit", 2000.0f, AI_MODE_STRAFE, STRAFE_SUB_SIDESTEP, 0, false, true,
         STRAFE_SUB_RETREAT, 0},
        {"kamikaze run without leave to burn", 300.0f, AI_MODE_STRAFE, STRAFE_SUB_ATTACK, AI_FLAG_KAMIKAZE, false,
         false, STRAFE_SUB_ATTACK, 0},
    };
    // The rows share one set-up and differ in mode, submode, distance, flags and how recent the
    // last hit was. The burner's off time starts at 0, so a row with a span of 0 also shows that
    // the field was left alone.
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world.level_start(12);
        me_ = spawn("Test Burner", 0.0f, 0.0f, 0.0f, friendly_);
        foe_ = spawn("Test Corvette", 0.0f, 0.0f, r.big_at, hostile_);
        frame_of(me_, foe_);
        ai_info *a = aip();
        a->mode = r.mode;
        a->submode = r.submode;
        a->submode_start = mission_time;
        a->submode_parm = mission_time;
        a->target_obj = foe_;
        a->target_sig = foe()->signature;
        a->target_age = 5.0f;
        a->flags |= r.flags;
        // The last hit is put 2 s or 6 s back. Only the recent one makes the ship light its burner
        // when it returns from the side-step to the retreat.
        a->hit_time = r.hit_lately ? mission_time - 2 * second : mission_time - 6 * second;
        a->afterburner_off_time = 0;
        if (!r.allowed) {
            // The last AI class may light the burner at any time; class 0 may not. The final row
            // repeats the first with this one change, so the difference in outcome comes from the
            // class.
            a->ai_class = 0;
        }
        if (r.submode == STRAFE_SUB_SIDESTEP) {
            // 0.8 s into the side-step, far from the retreat point.
            a->submode_start = mission_time - second * 8 / 10;
            a->station_point = {0.0f, 0.0f, -1500.0f};
            a->evade_point = {200.0f, 0.0f, -1500.0f};
        }
        if (r.expected_submode == STRAFE_SUB_DASH) {
            // A laser 200 ahead flying at the ship: it hits in 0.4 s.
            const int w = shot_at_me({0.0f, 0.0f, 200.0f}, {0.0f, 0.0f, -1.0f}, foe_);
            // The number and the signature are stored together. Object slots are reused, and
            // without a matching signature the shot would be forgotten as a threat instead of
            // being dodged.
            a->threat_weapon_obj = w;
            a->threat_weapon_sig = obj_array[w].signature;
        }
        if (r.mode == AI_MODE_STRAFE) {
            ai_strafe(frame_objp_, frame_enemy_, flFrametime);
        } else {
            ai_big_ship_chase(frame_objp_, frame_enemy_, flFrametime);
        }
        // An expected submode of -1 marks the chase rows, where only the afterburner is of
        // interest and the submode is left unchecked.
        if (r.expected_submode >= 0) {
            EXPECT_EQ(a->submode, r.expected_submode);
        }
        EXPECT_EQ((me()->phys_info.flags & PF_AFTERBURNER_ON) != 0, r.span > 0);
        EXPECT_EQ(a->afterburner_off_time, r.span > 0 ? mission_time + r.span : 0);
    }

    // Breaking off before the hull (250 ahead at 150 a second) lights it for
    // 3 s on the way to the retreat point.
    world.level_start(13);
    me_ = spawn("Test Burner", 0.0f, 60.0f, 2000.0f, friendly_);
    foe_ = spawn("Test Corvette", 0.0f, 0.0f, 2000.0f, hostile_);
    frame_of(me_, foe_);
    aip()->mode = AI_MODE_STRAFE;
    aip()->submode = STRAFE_SUB_ATTACK;
    aip()->attack_normal = {0.0f, 0.0f, -1.0f};
    set_velocity(me_, {0.0f, 0.0f, 150.0f});
    const vec3d aim = {0.0f, 60.0f, 2250.0f};
    ASSERT_EQ(ai_strafe_check_break_off(frame_objp_, frame_enemy_, 250.0f, &aim), 1);
    EXPECT_EQ(aip()->submode, STRAFE_SUB_RETREAT);
    EXPECT_TRUE(me()->phys_info.flags & PF_AFTERBURNER_ON);
    EXPECT_EQ(aip()->afterburner_off_time, mission_time + 3 * second);

    // In the side-step the burner stays lit until its time is up, then goes
    // out.
    aip()->submode = STRAFE_SUB_SIDESTEP;
    // The side-step begins now, well short of its 0.7 s, so the submode cannot end during these
    // calls and the burner is judged inside the side-step alone. With a second left on its time it
    // stays lit; with the time just passed it goes out.
    aip()->submode_start = mission_time;
    aip()->station_point = {0.0f, 0.0f, -1500.0f};
    aip()->afterburner_off_time = mission_time + second;
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_TRUE(me()->phys_info.flags & PF_AFTERBURNER_ON);
    aip()->afterburner_off_time = mission_time - 1;
    ai_strafe(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_FALSE(me()->phys_info.flags & PF_AFTERBURNER_ON);
}

// ------------------------------------------------------- shared operations

TEST_F(BigShipTest, AspectLockGrowsInItsConeDecaysOutsideAndNeedsAnAspectSeeker)
{
    against_big(1500.0f);
    const int missile = weapon_class_lookup_by_name("Test Missile");
    ASSERT_GE(missile, 0);
    weapon_class_info *wc = &Weapon_classes[missile];
    const uint saved_flags = wc->flags;
    const float saved_lock = wc->min_lock_time;
    // The test missile does not seek by aspect of its own accord, so the flag and a lock time of
    // 0.5 s are lent to its class. The class table is shared by the tests, and both values are put
    // back at the end.
    wc->flags |= WCF_HOMING_ASPECT;
    wc->min_lock_time = 0.5f;
    ship_weapon *sw = &world.ship_of(me_)->weapons;
    sw->current_secondary_bank = 0;
    ai_info *a = aip();
    const vec3d ahead = {0.0f, 0.0f, 1.0f};
    // The lock builds by the AI's frame time, which other flights leave
    // behind: a frame of 1/30 s here.
    flFrametime = 1.0f / 30.0f;

    // Seeking beyond the lock distance: 300 - radius for a small target,
    // 200 for one of radius 100 or more.
    struct reach {
        float radius, dist;
        // For radius 50 the limit is 300 - 50 = 250, which 260 and 240 straddle. For radius 150
        // the same sum would give 150, but the limit stops at 200, which is why 190 is already too
        // close.
        bool seeking;
    } reaches[] = {{50.0f, 260.0f, true}, {50.0f, 240.0f, false}, {150.0f, 210.0f, true}, {150.0f, 190.0f, false}};
    for (const reach &r : reaches) {
        ai_update_aspect_lock(a, &ahead, r.dist, r.radius, flFrametime);
        EXPECT_EQ((a->flags & AI_FLAG_SEEKING_LOCK) != 0, r.seeking) << r.radius << " at " << r.dist;
    }

    // In the cone the lock builds by the frame time up to the class's lock
    // time, then holds.
    a->aspect_lock_age = 0.0f;
    a->target_locked = 0;
    int frames = 0;
    // Half a second at 1/30 s a frame is 15 frames; one either way is allowed for rounding in the
    // sum. The cap of 100 only keeps the loop from running on if the lock never comes.
    while (!a->target_locked && frames < 100) {
        ai_update_aspect_lock(a, &ahead, 400.0f, 50.0f, flFrametime);
        frames++;
    }
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 16);
    ai_update_aspect_lock(a, &ahead, 400.0f, 50.0f, flFrametime);
    EXPECT_EQ(a->target_locked, 1);
    EXPECT_FLOAT_EQ(a->aspect_lock_age, 0.5f);

    // Outside the cone (0.9 - 0.5 x 50 / 450 = 0.844) it falls by twice the
    // frame time, not below 0, and the lock is lost at once.
    const vec3d off = {0.0f, 0.6f, 0.8f};
    const vec3d inside = {0.0f, 0.5f, 0.866f};
    // The cosine for this direction is 0.8, under the bound of 0.844, while the one called inside
    // has 0.866. One frame out and one frame in give 0.5 - 2/30 + 1/30, so regaining the cone
    // recovers only half of what the frame outside cost.
    ai_update_aspect_lock(a, &off, 400.0f, 50.0f, flFrametime);
    EXPECT_EQ(a->target_locked, 0);
    EXPECT_NEAR(a->aspect_lock_age, 0.5f - 2.0f * flFrametime, 1e-5f);
    ai_update_aspect_lock(a, &inside, 400.0f, 50.0f, flFrametime);
    EXPECT_NEAR(a->aspect_lock_age, 0.5f - flFrametime, 1e-5f);
    // Thirty frames outside would take off 2 s, far more than is stored, so the result of exactly
    // 0 shows that the age is held at zero and does not go negative.
    for (int i = 0; i < 30; i++) {
        ai_update_aspect_lock(a, &off, 400.0f, 50.0f, flFrametime);
    }
    EXPECT_FLOAT_EQ(a->aspect_lock_age, 0.0f);

    // No bank selected: nothing changes.
    a->aspect_lock_age = 0.3f;
    a->flags |= AI_FLAG_SEEKING_LOCK;
    sw->current_secondary_bank = -1;
    ai_update_aspect_lock(a, &ahead, 400.0f, 50.0f, flFrametime);
    EXPECT_FLOAT_EQ(a->aspect_lock_age, 0.3f);
    EXPECT_TRUE(a->flags & AI_FLAG_SEEKING_LOCK);
    sw->current_secondary_bank = 0;

    // Out of missiles, or a missile that does not seek by aspect: no lock.
    for (bool empty : {true, false}) {
        a->aspect_lock_age = 0.3f;
        a->target_locked = 1;
        a->flags |= AI_FLAG_SEEKING_LOCK;
        const int ammo = sw->secondary_bank_ammo[0];
        if (empty) {
            sw->secondary_bank_ammo[0] = 0;
        } else {
            wc->flags = saved_flags;
        }
        ai_update_aspect_lock(a, &ahead, 400.0f, 50.0f, flFrametime);
        EXPECT_FLOAT_EQ(a->aspect_lock_age, 0.0f) << empty;
        EXPECT_EQ(a->target_locked, 0) << empty;
        EXPECT_FALSE(a->flags & AI_FLAG_SEEKING_LOCK) << empty;
        sw->secondary_bank_ammo[0] = ammo;
    }
    wc->flags = saved_flags;
    wc->min_lock_time = saved_lock;
}

TEST_F(BigShipTest, KnownEnemyPositionIsRenewedOnlyWhenItsStampIsDue)
{
    against_big(1500.0f);
    ai_profile *profile = Mission_info.ai_profile;
    ASSERT_NE(profile, nullptr);
    fix saved[AI_PROFILE_LEVELS];
    std::memcpy(saved, profile->predict_position_delay, sizeof(saved));
    // The delay is set for every level of the profile, so the expected half second holds whichever
    // level the game looks up. The stamp of 0 below makes the first call renew the position.
    for (fix &d : profile->predict_position_delay) {
        d = F1_0 / 2;
    }
    ai_info *a = aip();
    a->predict_stamp = 0;
    vec3d own, seen;
    ai_known_enemy_position(me(), foe(), a, &own, &seen);
    EXPECT_FLOAT_EQ(own.z, me()->pos.z);
    EXPECT_FLOAT_EQ(seen.z, 1500.0f);
    EXPECT_EQ(a->predict_stamp, mission_time + F1_0 / 2);

    // The enemy moves: until the stamp comes round the old position is
    // what the ship knows.
    foe()->pos.x += 100.0f;
    me()->pos.y += 10.0f;
    mission_time += F1_0 / 4;
    ai_known_enemy_position(me(), foe(), a, &own, &seen);
    EXPECT_FLOAT_EQ(seen.x, 0.0f);
    EXPECT_FLOAT_EQ(own.y, me()->pos.y);
    // The second quarter brings mission time exactly to the stamp, so this also fixes the
    // boundary: the position is renewed when the stamp is reached, not only once it has passed.
    mission_time += F1_0 / 4;
    ai_known_enemy_position(me(), foe(), a, &own, &seen);
    EXPECT_FLOAT_EQ(seen.x, 100.0f);
    EXPECT_EQ(a->predict_stamp, mission_time + F1_0 / 2);

    // Without an enemy only the own position is given.
    seen = {1.0f, 2.0f, 3.0f};
    // With no enemy the output for its position is left as it was, so a caller must not take it
    // for a fresh value. The marker (1, 2, 3) makes that visible.
    ai_known_enemy_position(me(), nullptr, a, &own, &seen);
    EXPECT_FLOAT_EQ(seen.x, 1.0f);
    EXPECT_FLOAT_EQ(own.y, me()->pos.y);
    std::memcpy(profile->predict_position_delay, saved, sizeof(saved));
}

TEST_F(BigShipTest, ThreatWeaponTimeAndTheDumbfireWarning)
{
    against_big(1500.0f);
    ai_info *a = aip();
    ship *shipp = world.ship_of(me_);
    a->threat_weapon_obj = -1;
    EXPECT_FLOAT_EQ(ai_threat_weapon_time(a), -1.0f);
    EXPECT_FALSE(ship_dumbfire_threat(shipp));

    // A laser 200 ahead flying at the ship reaches it in 200 / 500 s.
    const int w = shot_at_me({0.0f, 0.0f, 200.0f}, {0.0f, 0.0f, -1.0f}, foe_);
    a->threat_weapon_obj = w;
    a->threat_weapon_sig = obj_array[w].signature;
    EXPECT_NEAR(ai_threat_weapon_time(a), 200.0f / obj_array[w].phys_info.speed, 1e-3f);
    EXPECT_NEAR(obj_array[w].phys_info.speed, 500.0f, 1.0f);
    EXPECT_TRUE(ship_dumbfire_threat(shipp));
    // Not for an observer of a multiplayer game.
    const int saved_mode = game_mode;
    net_player observer{};
    observer.flags = NPF_OBSERVER;
    game_mode = GM_MULTIPLAYER;
    // The player record is a local variable, so the global pointer to it has to be cleared again
    // before the function ends. The game mode is restored for the same reason: the checks after
    // this one expect a single-player game.
    local_net_player = &observer;
    EXPECT_FALSE(ship_dumbfire_threat(shipp));
    game_mode = saved_mode;
    local_net_player = nullptr;

    // Flying past the ship, it is no threat but stays remembered.
    const vec3d sideways = {1.0f, 0.0f, 0.0f};
    // Only the weapon's orientation is turned, its velocity stays as it was. The threat is thus
    // judged by where the shot points. It remains remembered, in contrast to the cases below,
    // where the slot no longer holds the same weapon.
    matrix_from_vectors(&obj_array[w].orient, &sideways, nullptr, nullptr);
    EXPECT_FLOAT_EQ(ai_threat_weapon_time(a), -1.0f);
    EXPECT_EQ(a->threat_weapon_obj, w);

    // Once its slot holds something else, it is forgotten.
    a->threat_weapon_sig = obj_array[w].signature + 1;
    EXPECT_FLOAT_EQ(ai_threat_weapon_time(a), -1.0f);
    EXPECT_EQ(a->threat_weapon_obj, -1);
    // Here the signature is right, but the object is a ship. The check needs a live weapon as well
    // as a matching signature, and clears the remembered number when either is lacking.
    a->threat_weapon_obj = foe_;
    a->threat_weapon_sig = foe()->signature;
    EXPECT_FLOAT_EQ(ai_threat_weapon_time(a), -1.0f);
    EXPECT_EQ(a->threat_weapon_obj, -1);
}

// The one configured mission's spawn volley: empty by default, so it never
// fires; configured, it fires one spawn secondary from "Delta" ships in
// their window when enemy fighters are near, and holds bank b0 for 2.5 s.
TEST_F(BigShipTest, ConfiguredSpawnVolleyFiresOnlyInItsMissionWindowAndShip)
{
    const int missile = weapon_class_lookup_by_name("Test Missile");
    ASSERT_GE(missile, 0);
    const uint saved_flags = Weapon_classes[missile].flags;
    Weapon_classes[missile].flags |= WCF_SPAWN;
    struct row {
        const char *what, *configured, *mission, *ship_name;
        bool subspace;
        int seconds;
        float enemy_at;
        bool fires;
    } rows[] = {
        {"nothing configured", "", "volley", "Delta 1", true, 137, 1000.0f, false},
        {"in the window", "volley", "VOLLEY", "Delta 1", true, 137, 1000.0f, true},
        {"the second second of the window", "volley", "volley", "Delta 1", true, 138, 1000.0f, true},
        {"past the window", "volley", "volley", "Delta 1", true, 139, 1000.0f, false},
        {"Delta 2's window is 20 s", "volley", "volley", "Delta 2", true, 140, 1000.0f, true},
        {"another mission", "volley", "other", "Delta 1", true, 137, 1000.0f, false},
        {"not a subspace mission", "volley", "volley", "Delta 1", false, 137, 1000.0f, false},
        {"another ship", "volley", "volley", "Alpha 1", true, 137, 1000.0f, false},
        {"no enemy fighter near", "volley", "volley", "Delta 1", true, 137, 2000.0f, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world.level_start(14);
        me_ = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, friendly_, r.ship_name);
        ASSERT_GE(me_, 0);
        foe_ = spawn("Test Fighter", r.enemy_at, 0.0f, 0.0f, hostile_);
        frame_of(me_, foe_);
        std::strncpy(Ai_spawn_volley_mission, r.configured, AI_SPECIAL_NAME_LENGTH - 1);
        // strncpy fills the rest of the buffer with zeros, so a shorter name leaves no tail of the
        // longer one from the row before.
        std::strncpy(Current_mission_filename, r.mission, sizeof(Current_mission_filename) - 1);
        Mission_info.flags = r.subspace ? MISSION_FLAG_SUBSPACE : 0;
        // The clock is set straight to the wanted second instead of flying there, and only after
        // the level start. The bank is made ready as well, so a row that does not fire was stopped
        // by its condition and not by reloading.
        mission_time = r.seconds * F1_0;
        ship_weapon *sw = &world.ship_of(me_)->weapons;
        sw->current_secondary_bank = 0;
        sw->next_secondary_fire_stamp[0] = 1;
        const int ammo = sw->secondary_bank_ammo[0];
        ai_named_mission_secondary(me(), aip());
        EXPECT_EQ(sw->secondary_bank_ammo[0], r.fires ? ammo - 1 : ammo);
        if (r.fires) {
            EXPECT_NEAR(timestamp_until(sw->next_secondary_fire_stamp[0]), 2500, 1);
            // The bank is held: a second call in the window fires nothing.
            ai_named_mission_secondary(me(), aip());
            EXPECT_EQ(sw->secondary_bank_ammo[0], ammo - 1);
        }
    }
    Ai_spawn_volley_mission[0] = '\0';
    Weapon_classes[missile].flags = saved_flags;
}

// -------------------------------------------------------------- broadside

TEST_F(BigShipTest, BroadsidePointsForChosenGeometry)
{
    const int freighter = spawn("Test Freighter", 500.0f, 0.0f, 0.0f, friendly_);
    const int other = spawn("Test Corvette", 0.0f, 0.0f, 0.0f, hostile_);
    object *f = world.obj(freighter);
    object *o = world.obj(other);
    face(other, {0.0f, 0.0f, 1.0f});
    face(freighter, {0.0f, 0.0f, 1.0f});

    vec3d n;
    float wanted, current;
    // The target lies at the origin with its axis along z, and the freighter is 500 to its right.
    // The current distance is measured from that axis and not from the target's centre; the wanted
    // one is 1100, so the ship has to move outwards.
    ai_broadside_lateral(f, o, &n, &wanted, &current);
    EXPECT_FLOAT_EQ(wanted, 2.0f * 50.0f + 1000.0f);  // the box is 100 wide
    EXPECT_NEAR(current, 500.0f, 0.01f);

    // Running alongside a target making 20 of the freighter's 40.
    set_velocity(other, {0.0f, 0.0f, 20.0f});
    vec3d p;
    float throttle;
    // The point is 1100 to the side the freighter is already on and 2000 along its own heading,
    // far enough ahead that steering for it bends the course gently into a parallel one. The
    // throttle of 20 / 40 matches the target's pace.
    ai_broadside_parallel_point(&p, f, o, &throttle);
    EXPECT_NEAR(p.x, 1100.0f, 0.01f);
    EXPECT_NEAR(p.z, 2000.0f, 0.01f);
    EXPECT_FLOAT_EQ(throttle, 0.5f);
    // Facing the other way: the point is behind it.
    face(freighter, {0.0f, 0.0f, -1.0f});
    ai_broadside_parallel_point(&p, f, o, &throttle);
    EXPECT_NEAR(p.z, -2000.0f, 0.01f);
    // Right on its axis: alongside on its right.
    f->pos = {0.0f, 0.0f, -800.0f};
    // On the axis there is no side to keep, so a default one has to be chosen. The distance
    // checked is the diagonal of 2000 along and 1100 across, about 2283; a zero sideways vector
    // would leave only 2000.
    ai_broadside_parallel_point(&p, f, o, &throttle);
    EXPECT_NEAR(vec3d_dist(&p, &o->pos), std::sqrt(2000.0f * 2000.0f + wanted * wanted), 1.0f);

    // Circling: the point lies on the side the ship already turns toward.
    f->pos = {0.0f, 0.0f, 0.0f};
    face(freighter, {1.0f, 0.0f, 0.0f});
    const vec3d target = {0.0f, 0.0f, 1000.0f};
    // The target is 1000 ahead, and the point is 300 to the side and 300 short of it, which gives
    // z = 700. Heading decides the side: facing +x yields +300 and facing -x yields -300, so the
    // ship does not have to swing its nose across the target.
    ai_broadside_circle_point(&p, f, &target, 300.0f);
    EXPECT_NEAR(p.x, 300.0f, 0.01f);
    EXPECT_NEAR(p.z, 700.0f, 0.01f);
    face(freighter, {-1.0f, 0.0f, 0.0f});
    ai_broadside_circle_point(&p, f, &target, 300.0f);
    EXPECT_NEAR(p.x, -300.0f, 0.01f);
}

// Fixture for a freighter that brings its side to bear in place of its nose. Its pair helper takes
// the part of duel and also gives the enemy a heading, because parallel and circling courses
// depend on which way the target faces. The submode is left to the caller, who must set it before
// the chase is run.
class BroadsideTest : public BigShipTest {
protected:
    // Our freighter at the origin facing +z, a hostile corvette at pos.
    void pair(const vec3d &enemy_pos, const vec3d &enemy_fwd)
    {
        me_ = spawn("Test Freighter", 0.0f, 0.0f, 0.0f, friendly_);
        matrix orient;
        vec3d f = enemy_fwd;
        vec3d_normalize(&f);
        matrix_from_vectors(&orient, &f, nullptr, nullptr);
        foe_ = world.create_ship("Test Corvette", enemy_pos, &orient, hostile_);
        ASSERT_GE(foe_, 0);
        frame_of(me_, foe_);
        aip()->mode = AI_MODE_CHASE;
        aip()->target_obj = foe_;
        aip()->target_sig = foe()->signature;
    }
};

TEST_F(BroadsideTest, SubmodeTransitions)
{
    struct row {
        const char *what;
        int from;
        vec3d enemy_pos, enemy_fwd, own_fwd;
        float enemy_speed;
        int expected;
    } rows[] = {
        {"attack becomes approach", CHASE_SUB_ATTACK, {0, 0, 3000}, {0, 0, 1}, {0, 0, 1}, 0.0f,
         CHASE_SUB_BROADSIDE_APPROACH},
        {"approach far away keeps approaching", CHASE_SUB_BROADSIDE_APPROACH, {0, 0, 3000}, {0, 0, 1}, {0, 0, 1}, 0.0f,
         CHASE_SUB_BROADSIDE_APPROACH},
        {"approach close circles", CHASE_SUB_BROADSIDE_APPROACH, {0, 0, 500}, {0, 0, 1}, {0, 0, 1}, 0.0f,
         CHASE_SUB_BROADSIDE_CIRCLE},
        {"circle abeam behind a moving enemy, same heading: parallel", CHASE_SUB_BROADSIDE_CIRCLE, {1500, 0, 100},
         {0, 0, 1}, {0, 0, 1}, 10.0f, CHASE_SUB_BROADSIDE_PARALLEL},
        {"circle ahead of a moving enemy facing it: keeps circling", CHASE_SUB_BROADSIDE_CIRCLE, {1500, 0, -100},
         {0, 0, 1}, {0, 0, -1}, 10.0f, CHASE_SUB_BROADSIDE_CIRCLE},
        {"circle ahead of a stopped enemy facing it: parallel", CHASE_SUB_BROADSIDE_CIRCLE, {1500, 0, -100}, {0, 0, 1},
         {0, 0, -1}, 0.0f, CHASE_SUB_BROADSIDE_PARALLEL},
        {"circle too close: keeps circling", CHASE_SUB_BROADSIDE_CIRCLE, {500, 0, 100}, {0, 0, 1}, {0, 0, 1}, 10.0f,
         CHASE_SUB_BROADSIDE_CIRCLE},
        {"parallel against a stopped enemy holds", CHASE_SUB_BROADSIDE_PARALLEL, {1500, 0, 0}, {0, 0, 1}, {0, 0, -1},
         0.0f, CHASE_SUB_BROADSIDE_PARALLEL},
        {"parallel, enemy moves off the other way: approach", CHASE_SUB_BROADSIDE_PARALLEL, {1500, 0, 0}, {0, 0, 1},
         {0, 0, -1}, 10.0f, CHASE_SUB_BROADSIDE_APPROACH},
        {"parallel, a sideways drift is not moving", CHASE_SUB_BROADSIDE_PARALLEL, {1500, 0, 0}, {0, 0, 1}, {0, 0, -1},
         -1.0f, CHASE_SUB_BROADSIDE_PARALLEL},
    };
    // The freighter stays at the origin, so its place relative to the enemy comes from the enemy's
    // position: an enemy at z = 100 facing +z has the freighter 100 behind it. A single call is
    // made per row, which tests one decision and not where the ship would end up later.
    for (const row &c : rows) {
        world.level_start(11);
        pair(c.enemy_pos, c.enemy_fwd);
        face(me_, c.own_fwd);
        // A negative speed is a marker, not a speed. It gives the enemy a drift of 10 along x,
        // across its heading, to show that only movement along its own axis counts as moving.
        if (c.enemy_speed >= 0.0f) {
            vec3d v = c.enemy_fwd;
            vec3d_scale(&v, c.enemy_speed);
            set_velocity(foe_, v);
        } else {
            set_velocity(foe_, {10.0f, 0.0f, 0.0f});
        }
        aip()->submode = c.from;
        ai_broadside_chase(frame_objp_, frame_enemy_, flFrametime);
        EXPECT_EQ(aip()->submode, c.expected) << c.what;
    }
}

TEST_F(BroadsideTest, ApproachThresholdIsAQuarterMoreThanBothRadiiPlus200)
{
    pair({0.0f, 0.0f, 1000.0f}, {0.0f, 0.0f, 1.0f});
    // With both radii forced to 100 the threshold is 1.25 x 200 + 200 = 450, so 460 still
    // approaches and 440 circles. The submode is reset each time, since the last distance changes
    // it.
    me()->radius = 100.0f;
    foe()->radius = 100.0f;
    for (float z : {1000.0f, 460.0f, 440.0f}) {
        foe()->pos = {0.0f, 0.0f, z};
        aip()->submode = CHASE_SUB_BROADSIDE_APPROACH;
        ai_broadside_chase(frame_objp_, frame_enemy_, flFrametime);
        EXPECT_EQ(aip()->submode, z < 450.0f ? CHASE_SUB_BROADSIDE_CIRCLE : CHASE_SUB_BROADSIDE_APPROACH) << z;
    }
}

TEST_F(BroadsideTest, KamikazeRamsAndNeverCircles)
{
    pair({0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 1.0f});
    aip()->flags |= AI_FLAG_KAMIKAZE;
    aip()->submode = CHASE_SUB_ATTACK;
    // At 500 an ordinary freighter turns from the approach to circling. Thirty calls in a row show
    // that the kamikaze flag keeps the ramming course for good and does not merely delay the
    // change.
    for (int i = 0; i < 30; i++) {
        ai_broadside_chase(frame_objp_, frame_enemy_, flFrametime);
        EXPECT_EQ(aip()->submode, CHASE_SUB_ATTACK);
        EXPECT_FLOAT_EQ(aip()->last_throttle, 1.0f);
    }
}

TEST_F(BroadsideTest, ConfiguredStopCaseClearsGoalsOnlyWhenBothNamesMatch)
{
    pair({0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 1.0f});
    const std::string foe_name = world.ship_of(foe_)->ship_name;
    struct row {
        const char *mission, *configured_mission, *configured_ship;
        bool stops;
    } rows[] = {
        {"", "", "", false},
        {"stand", "", "", false},
        {"stand", "STAND", foe_name.c_str(), true},
        {"other", "stand", foe_name.c_str(), false},
    };
    for (const row &r : rows) {
        std::strncpy(Current_mission_filename, r.mission, sizeof(Current_mission_filename) - 1);
        std::strncpy(Ai_broadside_stop_mission, r.configured_mission, AI_SPECIAL_NAME_LENGTH - 1);
        std::strncpy(Ai_broadside_stop_ship, r.configured_ship, AI_SPECIAL_NAME_LENGTH - 1);
        // The row that stops leaves the ship without a mode, so mode and submode are set again for
        // each row. In a normal row the approach at 500 turns into circling; when the special case
        // applies, the submode stays untouched.
        aip()->mode = AI_MODE_CHASE;
        aip()->submode = CHASE_SUB_BROADSIDE_APPROACH;
        ai_broadside_chase(frame_objp_, frame_enemy_, flFrametime);
        EXPECT_EQ(aip()->mode == AI_MODE_NONE, r.stops) << r.mission << "/" << r.configured_mission;
        EXPECT_EQ(aip()->submode, r.stops ? CHASE_SUB_BROADSIDE_APPROACH : CHASE_SUB_BROADSIDE_CIRCLE);
    }
}

}  // namespace

// ------------------------------------------------------------- test world

namespace {

// Adds a distance from a fighter to a big ship's box for the tests that fly whole engagements.
// Here the AI is run only through world steps, so steering, shooting and collisions act together.
class BigShipWorldTest : public BigShipTest {
protected:
    // Frames until the fighter's hull or the box is touched; the closest
    // the fighter came to the box.
    float closest_to_box(int fighter, int big)
    {
        const ship *b = world.ship_of(big);
        const object *f = world.obj(fighter);
        const object *o = world.obj(big);
        // Either ship may be destroyed along the way. The -1 cannot be confused with a real
        // distance, as 0 already means inside the box, and the caller's check for at least 0 ends
        // the test on it.
        if (!b || !f || !o) {
            return -1.0f;
        }
        return model_distance_to_bbox(b->model_num, -1, &o->orient, &o->pos, &f->pos);
    }
};

TEST_F(BigShipWorldTest, FighterClosesOnACorvetteFiresWithinRangeAndKeepsOffTheHull)
{
    world.level_start(21);
    awacs_level_init();
    const int fighter = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int corvette = spawn("Test Corvette", 0.0f, 0.0f, 2500.0f, hostile_);
    ai_start_attack(world.obj(fighter), world.obj(corvette), 0, 0);
    const float hull0 = world.obj(corvette)->hull_strength;
    float closest = 1e9f;
    int first_hit_frame = -1;
    float dist_at_first_hit = 0.0f;
    for (int f = 0; f < 30 * 45; f++) {
        world.step(1);
        const float d = closest_to_box(fighter, corvette);
        ASSERT_GE(d, 0.0f);
        closest = std::fmin(closest, d);
        EXPECT_GT(d, 0.0f) << "inside the hull at frame " << f;
        // Only the first drop in hull strength is noted, with the distance between centres at that
        // moment. The bound is therefore the laser's reach of 1000 plus the corvette's radius,
        // since the shots land on the hull and not at its centre.
        if (first_hit_frame < 0 && world.obj(corvette)->hull_strength < hull0) {
            first_hit_frame = f;
            dist_at_first_hit = vec3d_dist(&world.obj(fighter)->pos, &world.obj(corvette)->pos);
        }
    }
    // It closed in, and its lasers (1000 of reach) hit from within range.
    EXPECT_LT(closest, 600.0f);
    ASSERT_GE(first_hit_frame, 0);
    EXPECT_LT(dist_at_first_hit, 1000.0f + world.obj(corvette)->radius);
    // A loss of more than 100 asks for sustained fire, so one lucky hit in 45 s would not pass.
    // The fighter's own hull must still be whole.
    EXPECT_LT(world.obj(corvette)->hull_strength, hull0 - 100.0f);
    // Never rammed the hull.
    EXPECT_FLOAT_EQ(world.obj(fighter)->hull_strength, world.ship_of(fighter)->ship_max_hull_strength);
}

TEST_F(BigShipWorldTest, FreighterKeepsAnEnemyCorvetteAbeam)
{
    world.level_start(22);
    awacs_level_init();
    const int freighter = spawn("Test Freighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int corvette = spawn("Test Corvette", 500.0f, 0.0f, 3000.0f, hostile_);
    ai_start_attack(world.obj(freighter), world.obj(corvette), 0, 0);
    std::vector<int> submodes;
    int abeam_frames = 0, parallel_frames = 0;
    for (int f = 0; f < 30 * 120; f++) {
        world.step(1);
        const ai_info *a = world.ai_of(freighter);
        if (submodes.empty() || submodes.back() != a->submode) {
            submodes.push_back(a->submode);
        }
        if (a->submode == CHASE_SUB_BROADSIDE_PARALLEL) {
            parallel_frames++;
            const object *o = world.obj(freighter);
            vec3d to;
            vec3d_normalized_dir(&to, &world.obj(corvette)->pos, &o->pos);
            // A cosine below 0.5 either way means the enemy is more than 60 degrees off both nose
            // and tail, which is where a broadside can reach it. More than half of the parallel
            // frames must satisfy this, leaving time for the ship to settle.
            abeam_frames += std::fabs(vec3d_dot(&to, &o->orient.fvec)) < 0.5f ? 1 : 0;
        }
    }
    ASSERT_GE(submodes.size(), 3u);
    EXPECT_EQ(submodes[0], CHASE_SUB_BROADSIDE_APPROACH);
    EXPECT_NE(std::find(submodes.begin(), submodes.end(), CHASE_SUB_BROADSIDE_CIRCLE), submodes.end());
    EXPECT_NE(std::find(submodes.begin(), submodes.end(), CHASE_SUB_BROADSIDE_PARALLEL), submodes.end());
    EXPECT_GT(parallel_frames, 0);
    EXPECT_GT(abeam_frames, parallel_frames / 2) << abeam_frames << " of " << parallel_frames;
    // Alongside at about the wanted distance from its axis.
    vec3d n;
    float wanted, current;
    // Measured once, after the last of the 120 s, so it checks that the course has settled and not
    // merely passed through the right distance.
    ai_broadside_lateral(world.obj(freighter), world.obj(corvette), &n, &wanted, &current);
    EXPECT_GT(current, 0.9f * wanted);
    EXPECT_LT(current, 1.1f * wanted);
}

}  // namespace

namespace {

// Two teams of the bundled ships: a capital ship each, fighters against
// fighters and bombers against the other capital ship, run with a fixed
// seed until a capital ship dies or the time runs out.
class BigShipBattleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        // The profiles are read once per run; a test before may have
        // emptied them.
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
    }
    // What one battle leaves for the checks. The strafe and chase counters add up bombers as well
    // as frames, so with two bombers on each team a single frame can add up to four.
    struct outcome {
        std::vector<testworld::frame_entry> log;
        int frames = 0;
        float capital_hull[2] = {0.0f, 0.0f};
        int strafe_frames = 0;
        int chase_big_frames = 0;
    };
    // Sets both teams up as mirror images, gives every fighter the opponent of the same number and
    // both bombers the enemy capital ship, then steps until a capital ship is gone or dying, or
    // 120 s have passed. The seed goes to the level start, so the caller chooses the run.
    outcome battle(unsigned seed)
    {
        outcome out;
        world.level_start(seed);
        awacs_level_init();
        matrix facing[2];
        matrix_set_identity(&facing[0]);
        matrix_set_identity(&facing[1]);
        // Forward and right are both reversed, which turns the ship half round about its vertical
        // axis. Reversing just one of them would give a mirrored matrix that is no rotation.
        facing[1].fvec.z = -1.0f;
        facing[1].rvec.x = -1.0f;
        int capital[2];
        std::vector<int> fighters[2], bombers[2];
        for (int team = 0; team < 2; team++) {
            const float z0 = team == 0 ? 0.0f : 3000.0f;
            capital[team] = world.create_ship("Bastion", {0.0f, 0.0f, team == 0 ? -600.0f : 3600.0f}, &facing[team],
                                              team);
            for (int i = 0; i < 4; i++) {
                fighters[team].push_back(world.create_ship(team == 0 ? "Kestrel" : "Heron",
                                                           {(float)i * 150.0f - 225.0f, 100.0f, z0}, &facing[team],
                                                           team));
            }
            for (int i = 0; i < 2; i++) {
                bombers[team].push_back(
                    world.create_ship("Mallard", {(float)i * 150.0f - 75.0f, -100.0f, z0}, &facing[team], team));
            }
        }
        for (int team = 0; team < 2; team++) {
            for (size_t i = 0; i < fighters[team].size(); i++) {
                ai_start_attack(world.obj(fighters[team][i]), world.obj(fighters[1 - team][i]), 0, 0);
            }
            for (int b : bombers[team]) {
                ai_start_attack(world.obj(b), world.obj(capital[1 - team]), 0, 0);
            }
        }
        for (out.frames = 0; out.frames < 30 * 120; out.frames++) {
            world.step(1);
            for (int team = 0; team < 2; team++) {
                for (int b : bombers[team]) {
                    const ai_info *a = world.ai_of(b);
                    // A bomber that has been shot down has no AI any more; it is passed over while
                    // the others are still counted.
                    if (!a) {
                        continue;
                    }
                    out.strafe_frames += a->mode == AI_MODE_STRAFE ? 1 : 0;
                    out.chase_big_frames += a->mode == AI_MODE_CHASE && a->target_obj == capital[1 - team] ? 1 : 0;
                }
            }
            const ship *c0 = world.ship_of(capital[0]);
            const ship *c1 = world.ship_of(capital[1]);
            // A capital ship counts as lost from the moment it is dying, not only when its object
            // has gone, so the battle does not run on through the death sequence.
            if (!c0 || !c1 || (c0->flags & SHIP_DYING) || (c1->flags & SHIP_DYING)) {
                break;
            }
        }
        for (int team = 0; team < 2; team++) {
            const object *c = world.obj(capital[team]);
            // A capital ship whose object no longer exists is reported with hull 0, so the result
            // can be read without asking whether the ship survived.
            out.capital_hull[team] = c ? c->hull_strength : 0.0f;
        }
        out.log = world.log();
        return out;
    }

    testworld::TestWorld world;
};

TEST_F(BigShipBattleTest, BombersWorkOverTheCapitalShipsWhileFightersDogfight)
{
    const outcome run = battle(31);
    // It ran to its end, and the bombers went for the other team's capital
    // ship all along (chasing it or strafing it).
    EXPECT_GT(run.frames, 0);
    // The bound of 1800 is in bomber frames: with all four alive it is reached after 450 frames,
    // or 15 s. Chasing and strafing are added together because bombers switch between them during
    // an attack.
    EXPECT_GT(run.chase_big_frames + run.strafe_frames, 30 * 60);
}

}  // namespace
