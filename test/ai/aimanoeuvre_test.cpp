// The chase manoeuvres (throttles and goal points for chosen geometry),
// evading a ship and a weapon, and sighting and searching for a stealth
// ship.
#include "chase_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using chasetest::ChaseWorld;

// A duel between `me_`, the ship under test, and `foe_`. The tests call one manoeuvre directly
// with chosen poses, then read its effect from the AI state (throttle, goal point, submode) or
// from the signed result of `turn_toward`, which is positive when the nose came closer to the
// given point.
class AiManoeuvreTest : public ChaseWorld {
protected:
    ship_class_info *sip() { return &Ship_classes[world.ship_of(me_)->ship_class]; }
    float top_speed() { return world.ship_of(me_)->current_max_speed; }
    // `local` is right, up and forward in the object's own axes. The result is a world point
    // worked out from the pose at the time of the call, so it stays put when the ship turns
    // afterwards.
    vec3d ahead_of(int objnum, const vec3d &local)
    {
        const object *o = world.obj(objnum);
        vec3d p = o->pos;
        vec3d_add_scaled(&p, &o->orient.rvec, local.x);
        vec3d_add_scaled(&p, &o->orient.uvec, local.y);
        vec3d_add_scaled(&p, &o->orient.fvec, local.z);
        return p;
    }
    // `dir` may have any non-zero length, since a copy is normalised before the orientation is
    // built from it. The weapon belongs to `foe_`, so it counts as enemy fire, and the created
    // list is merged before the index is returned so that the caller can use the missile at once.
    int missile_at(const vec3d &pos, const vec3d &dir)
    {
        matrix orient;
        vec3d f = dir;
        vec3d_normalize(&f);
        matrix_from_vectors(&orient, &f, nullptr, nullptr);
        const int w = weapon_create(&pos, &orient, weapon_class_lookup_by_name("Test Missile"), foe_);
        EXPECT_GE(w, 0);
        obj_merge_created_list();
        return w;
    }
};

TEST_F(AiManoeuvreTest, KeepTurningRewritesCancellingBits)
{
    duel({0.0f, 0.0f, 500.0f});
    struct row {
        int parm;
        int after;
    };
    // The low two bits form one pair and the next two another. A pair with both bits set cancels
    // out and keeps its lower bit: 3 becomes 1, 12 becomes 4, and 15 becomes 1 + 4 = 5. With no
    // bits set there is no turn at all, so 0 becomes 1. A value such as 6 (2 + 4) has one bit from
    // each pair and is left alone.
    const row rows[] = {{0, 1}, {3, 1}, {12, 4}, {15, 5}, {1, 1}, {6, 6}};
    for (const row &r : rows) {
        face(me_, {0.0f, 0.0f, 1.0f});
        aip()->submode_parm = r.parm;
        const bool cancels = r.parm == 0 || r.parm == 3 || r.parm == 12 || r.parm == 15;
        // Taken after `face` and before the turn, so the point marks where right was at the start
        // and does not swing round with the ship.
        const vec3d right = ahead_of(me_, {1.0f, 0.0f, 0.0f});
        const float turned = turn_toward(me_, right, [&] { ai_chase_keep_turning(frame_objp_, flFrametime); });
        EXPECT_EQ(aip()->submode_parm, r.after) << r.parm;
        if (cancels) {
            EXPECT_GT(turned, 0.0f) << r.parm;
        }
        EXPECT_FLOAT_EQ(aip()->last_throttle, 1.0f);
    }
}

TEST_F(AiManoeuvreTest, TheWeavePointChangesEachSecond)
{
    duel({0.0f, 0.0f, 500.0f});
    struct row {
        int second;
        float right;
        float up;
    };
    // Second 17 expects the same point as second 1, so the pattern has come round again after 16
    // seconds. The offsets are compared with world coordinates directly, which relies on the ship
    // being at the origin with +x to its right.
    const row rows[] = {{1, 1.25f, 0.0f}, {2, -0.5f, 0.0f}, {5, 0.25f, 0.25f}, {17, 1.25f, 0.0f}, {3, 0.25f, -0.0f}};
    for (const row &r : rows) {
        // Half a second past the boundary, so the point has to depend on the whole second and not
        // on the exact time.
        mission_time = r.second * F1_0 + F1_0 / 2;
        vec3d p;
        ai_chase_weave_point(&p, me());
        if (r.second == 3) {
            // Second 3: k = 0.75, right x (0.75 ^ 1) then left x 0.75.
            EXPECT_NEAR(p.x, 1.75f - 0.75f, 1e-5f);
            continue;
        }
        EXPECT_NEAR(p.x, r.right, 1e-5f) << r.second;
        EXPECT_NEAR(p.y, r.up, 1e-5f) << r.second;
        EXPECT_NEAR(p.z, 0.0f, 1e-5f) << r.second;
    }
    // Seconds 0 and 4 would land on the ship itself: a random nudge.
    for (int second : {0, 4, 16, 20}) {
        mission_time = second * F1_0;
        vec3d p;
        ai_chase_weave_point(&p, me());
        // The nudge is random, so the checks give its bounds: at least 0.1 from the ship, never to
        // the left or down, and nothing along z.
        EXPECT_GE(vec3d_dist_quick(&p, &me()->pos), 0.1f) << second;
        EXPECT_GE(p.x, 0.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    ai_chase_weave(frame_objp_, aip(), sip(), flFrametime);
    EXPECT_FLOAT_EQ(aip()->last_throttle, 1.0f);
}

TEST_F(AiManoeuvreTest, AttackSpeedRules)
{
    duel({0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 1.0f});
    // A hit a minute old keeps the recent-hit rule, which covers 7 s, out of the table below.
    aip()->hit_time = mission_time - 60 * F1_0;
    struct row {
        const char *what;
        float own, enemy;  // speeds (along +z)
        float d, a, b;
        uint flags;
        float last;
        float expected;  // negative: a speed, as -speed
    };
    const float ft = flFrametime;
    // A negative `expected` is turned into a throttle by dividing by the top speed: "side on,
    // faster" wants 0.75 * 20 + 3 = 18, so 18 / top speed. The ramp adds 0.5 per second to the
    // last throttle, and a reverse throttle of -0.5 counts as 0 first, leaving just 0.5 * ft. With
    // the slow-approach flag the farther row is the slower one: 0.5 at 500 but 0.1 at 790.
    const row rows[] = {
        {"behind a slower target: match it", 30, 20, 100, 1.0f, -1.0f, 0, 0, -20.0f},
        {"slow nose-on stalk: stop", 30, 5, 100, 0.9f, 0.5f, 0, 0, 0.0f},
        {"facing us: full", 30, 20, 100, 0.9f, 0.8f, 0, 0, 1.0f},
        {"slow ourselves: full", 10, 20, 100, 0.9f, 0.3f, 0, 0, 1.0f},
        {"slower than it: ramp", 20, 30, 100, 0.9f, 0.3f, 0, 0.4f, 0.4f + 0.5f * ft},
        {"ramp from reverse", 20, 30, 100, 0.9f, 0.3f, 0, -0.5f, 0.5f * ft},
        {"side on, faster", 40, 20, 100, 0.4f, 0.3f, 0, 0, -(0.75f * 20 + 3)},
        {"far: full", 30, 20, 1000, 1.0f, -1.0f, 0, 0, 1.0f},
        {"slow approach mid-range", 30, 20, 500, 1.0f, 0.0f, AI_FLAG_SLOW_APPROACH, 0, 0.5f},
        {"slow approach near end", 30, 20, 790, 1.0f, 0.0f, AI_FLAG_SLOW_APPROACH, 0, 0.1f},
    };
    for (const row &r : rows) {
        set_velocity(me_, {0.0f, 0.0f, r.own});
        set_velocity(foe_, {0.0f, 0.0f, r.enemy});
        aip()->flags = r.flags;
        // The call both reads and writes the last throttle, so it is set for each row; otherwise
        // the ramp would start from the previous row's result.
        aip()->last_throttle = r.last;
        // Distance and the two bearings are passed in, so the rows can vary them while the ships
        // stay where `duel` put them. The speeds do come from the objects.
        ai_attack_set_speed(frame_objp_, aip(), frame_enemy_, r.d, r.a, r.b, flFrametime);
        const float want = r.expected < 0.0f ? -r.expected / top_speed() : r.expected;
        EXPECT_NEAR(aip()->last_throttle, want, 1e-5f) << r.what;
    }
    // A ship hit within 7 s never stops dead in front of a slow target.
    set_velocity(me_, {0.0f, 0.0f, 30.0f});
    set_velocity(foe_, {0.0f, 0.0f, 5.0f});
    aip()->flags = 0;
    // Speeds, distance and bearings match the "slow nose-on stalk" row, which expects a full stop.
    // The hit 6 s ago is what must keep the throttle above zero here.
    aip()->hit_time = mission_time - 6 * F1_0;
    ai_attack_set_speed(frame_objp_, aip(), frame_enemy_, 100.0f, 0.9f, 0.5f, flFrametime);
    EXPECT_GT(aip()->last_throttle, 0.0f);
    // The slow approach ends inside 200.
    aip()->flags = AI_FLAG_SLOW_APPROACH;
    ai_attack_set_speed(frame_objp_, aip(), frame_enemy_, 150.0f, 0.9f, 0.5f, flFrametime);
    EXPECT_FALSE(aip()->flags & AI_FLAG_SLOW_APPROACH);
}

TEST_F(AiManoeuvreTest, GetBehindEvadeBrakingBreakOffAndAvoid)
{
    // The enemy 200 ahead, flying away from us.
    duel({0.0f, 0.0f, 200.0f}, {0.0f, 0.0f, 1.0f});
    const vec3d behind_it = {0.0f, 0.0f, 100.0f};
    face(me_, {1.0f, 0.0f, 0.0f});
    EXPECT_GT(turn_toward(me_, behind_it, [&] { ai_chase_get_behind(frame_objp_, aip(), frame_enemy_, sip(), flFrametime); }), 0.0f);
    // The throttle is (c + 1) / 2, where c is the cosine between the enemy's heading and the
    // direction from it to us. Here the enemy flies along +z and we lie along -z from it, so c =
    // -1 and the result is 0.
    EXPECT_NEAR(aip()->last_throttle, 0.0f, 1e-5f);  // right behind it: (-1 + 1) / 2
    // Abeam of it: half; ahead of it: full.
    face(me_, {0.0f, 0.0f, 1.0f});
    // Only the position moves; the enemy still heads along +z. From here we lie along -x of it, so
    // c = 0 and the throttle is 0.5. At z = -200 below we are ahead of it, so c = 1 and the
    // throttle is 1.
    foe()->pos = {200.0f, 0.0f, 0.0f};
    ai_chase_get_behind(frame_objp_, aip(), frame_enemy_, sip(), flFrametime);
    EXPECT_NEAR(aip()->last_throttle, 0.5f, 1e-5f);
    foe()->pos = {0.0f, 0.0f, -200.0f};
    ai_chase_get_behind(frame_objp_, aip(), frame_enemy_, sip(), flFrametime);
    EXPECT_FLOAT_EQ(aip()->last_throttle, 1.0f);

    // Braking: nose on the enemy that flies our way: turn to fly along its
    // heading, throttle 0.
    foe()->pos = {0.0f, 0.0f, 200.0f};
    face(foe_, {0.0f, 0.0f, -1.0f});
    // The 0.1 to the side matters: the goal is dead astern, and with the nose exactly opposite to
    // it there would be no defined way to turn.
    face(me_, {0.1f, 0.0f, 1.0f});
    const vec3d along = {0.0f, 0.0f, -100.0f};
    const vec3d aim = foe()->pos;
    EXPECT_GT(turn_toward(me_, along, [&] { ai_chase_evade_braking(frame_objp_, aip(), frame_enemy_, sip(), &aim, flFrametime); }),
              0.0f);
    EXPECT_FLOAT_EQ(aip()->last_throttle, 0.0f);

    // Break off: away from the enemy at full throttle and more.
    face(me_, {0.1f, 0.0f, 1.0f});
    const vec3d away = {0.0f, 0.0f, -300.0f};
    EXPECT_GT(turn_toward(me_, away, [&] { ai_chase_break_off(frame_objp_, aip(), frame_enemy_, sip(), flFrametime); }), 0.0f);
    EXPECT_GE(aip()->last_throttle, 1.0f);

    // Avoid: throttle by the gap to the sum of the radii.
    const float r = me()->radius + foe()->radius;
    struct row {
        float dist;
        float expected;
    };
    // With r as the sum of the radii, 0.5 r is an overlap, so there is no gap and just the base of
    // 0.2 remains. At 1.5 r the gap is half of r, giving 0.5 + 0.2 = 0.7. At 3 r the gap is twice
    // r and the throttle stops at 1.
    const row rows[] = {{0.5f * r, 0.2f}, {1.5f * r, 0.5f + 0.2f}, {3.0f * r, 1.0f}};
    for (const row &rw : rows) {
        face(me_, {1.0f, 0.0f, 0.0f});  // f = 0: beam-on to it
        foe()->pos = {0.0f, 0.0f, rw.dist};
        aip()->predict_stamp = 0;
        ai_chase_avoid(frame_objp_, frame_enemy_, flFrametime);
        EXPECT_NEAR(aip()->last_throttle, rw.expected, 1e-3f) << rw.dist;
    }
}

TEST_F(AiManoeuvreTest, AttackTurnsTheGunsAtTheAimPoint)
{
    duel({100.0f, 0.0f, 300.0f});
    // The aim point is the enemy's own position, with no lead added. It lies 100 right and 300
    // ahead, about 18 degrees off the nose, so there is a real turn to measure.
    const vec3d aim = foe()->pos;
    const float turned = turn_toward(me_, aim, [&] {
        ai_chase_attack(frame_objp_, aip(), frame_enemy_, sip(), &aim, vec3d_dist_quick(&me()->pos, &aim),
                        world.ship_of(me_)->model_num, flFrametime);
    });
    EXPECT_GT(turned, 0.0f);
}

TEST_F(AiManoeuvreTest, EvadingThrottleBySkill)
{
    duel({0.0f, 0.0f, 200.0f});
    struct row {
        int skill;
        float throttle;
    };
    // These rows follow (skill + 2) / 6: skill 0 gives 2 / 6 and skill 3 gives 5 / 6.
    const row rows[] = {{0, 1.0f / 3.0f}, {1, 0.5f}, {2, 4.0f / 6.0f}, {3, 5.0f / 6.0f}};
    for (const row &r : rows) {
        game_skill_level = r.skill;
        EXPECT_NEAR(ai_evade_throttle(me()), r.throttle, 1e-6f) << r.skill;
    }
    // Insane: a per-ship value in [0.5, 0.96875] that changes every
    // quarter second and holds within one.
    game_skill_level = 4;
    mission_time = 100 * F1_0;
    const float a = ai_evade_throttle(me());
    // 100 s lies on a quarter-second boundary, so this is the last fixed-point tick of the same
    // quarter and the value must still hold.
    mission_time += F1_0 / 4 - 1;
    EXPECT_FLOAT_EQ(ai_evade_throttle(me()), a);
    bool changed = false;
    for (int q = 1; q <= 16; q++) {
        mission_time = 100 * F1_0 + q * (F1_0 / 4);
        const float t = ai_evade_throttle(me());
        EXPECT_GE(t, 0.5f);
        EXPECT_LE(t, 0.96875f);
        // Two quarters may happen to pick the same value, so one difference in the 16 quarters
        // tried is enough.
        changed = changed || t != a;
    }
    EXPECT_TRUE(changed);
}

TEST_F(AiManoeuvreTest, AFarEvaderHeadsForTheEnemysNearerFlank)
{
    // The enemy 400 ahead and slightly right, facing us.
    duel({100.0f, 0.0f, 400.0f});
    aip()->predict_stamp = 0;
    ai_evade(frame_objp_, frame_enemy_, flFrametime);
    const vec3d e = foe()->pos;
    vec3d p1 = e, p2 = e;
    vec3d_add_scaled(&p1, &foe()->orient.rvec, 250.0f);
    vec3d_sub_scaled(&p2, &foe()->orient.rvec, 250.0f);
    // The flanks lie 250 to either side of the enemy along its right vector. Choosing by distance
    // keeps the check independent of which side that vector points to.
    const vec3d &nearer = vec3d_dist_quick(&me()->pos, &p1) < vec3d_dist_quick(&me()->pos, &p2) ? p1 : p2;
    EXPECT_LT(vec3d_dist(&aip()->evade_point, &nearer), 1e-3f);

    // Close, with the enemy looking away: behind it.
    foe()->pos = {0.0f, 0.0f, 200.0f};
    face(foe_, {0.0f, 0.0f, 1.0f});
    // The stamp is cleared before each of the three calls, because the ships are moved in between
    // and `evade_point` is checked against the new poses.
    aip()->predict_stamp = 0;
    ai_evade(frame_objp_, frame_enemy_, flFrametime);
    // The point is 1000 behind the enemy along its heading: 200 - 1000 = -800.
    EXPECT_LT(vec3d_dist(&aip()->evade_point, &(const vec3d &)vec3d{0.0f, 0.0f, -800.0f}), 1e-3f);

    // Close and head-on: 1000 off to our right.
    face(foe_, {0.0f, 0.0f, -1.0f});
    // The earlier calls steer the ship, so its heading is set again. The expected point is
    // measured from the enemy, not from us: its position (0, 0, 200) plus 1000 along our right
    // vector.
    face(me_, {0.0f, 0.0f, 1.0f});
    aip()->predict_stamp = 0;
    ai_evade(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_LT(vec3d_dist(&aip()->evade_point, &(const vec3d &)vec3d{1000.0f, 0.0f, 200.0f}), 1e-3f);
}

TEST_F(AiManoeuvreTest, MissileJinksByBearing)
{
    duel({0.0f, 0.0f, 2000.0f});
    struct row {
        const char *what;
        vec3d from;
        float turn_right;  // +1 toward a point 200 right, -1 left, 0 none
    };
    // The turns bring the missile abeam. From the right front, at (150, 150) in x and z, a 45
    // degree left turn points the nose along (-1, 1), square to the missile's path; from the left
    // rear the same left turn does it too. A missile already abeam needs no turn. Dead ahead or
    // astern either side would serve, and right is taken.
    const row rows[] = {
        {"dead ahead", {0.0f, 0.0f, 150.0f}, 1.0f},
        {"dead astern", {0.0f, 0.0f, -150.0f}, 1.0f},
        {"front quarter", {150.0f, 0.0f, 150.0f}, -1.0f},
        {"rear quarter", {-150.0f, 0.0f, -150.0f}, -1.0f},
        {"abeam", {150.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const row &r : rows) {
        face(me_, {0.0f, 0.0f, 1.0f});
        // Spin left over from the previous row would carry into this one, and the "abeam" row
        // expects the nose not to move at all.
        me()->phys_info.rotvel = {0.0f, 0.0f, 0.0f};
        vec3d dir;
        vec3d_normalized_dir(&dir, &me()->pos, &r.from);
        const int w = missile_at(r.from, dir);
        aip()->homing_threat_obj = w;
        // With the other threat slot empty, the homing missile alone drives the reaction.
        aip()->threat_weapon_obj = -1;
        const vec3d right = {200.0f, 0.0f, 0.0f};
        const vec3d before = me()->orient.fvec;
        const float turned = turn_toward(me_, right, [&] { ai_evade_weapon(frame_objp_, flFrametime); });
        EXPECT_FLOAT_EQ(aip()->last_throttle, 1.0f) << r.what;
        if (r.turn_right > 0.0f) {
            EXPECT_GT(turned, 0.0f) << r.what;
        } else if (r.turn_right < 0.0f) {
            EXPECT_LT(turned, 0.0f) << r.what;
        } else {
            EXPECT_LT(vec3d_dist(&before, &me()->orient.fvec), 1e-6f) << r.what;
        }
        obj_delete(w);
    }
    // A weapon that flies away is forgotten.
    const int away = missile_at({0.0f, 0.0f, 150.0f}, {0.0f, 0.0f, 1.0f});
    aip()->homing_threat_obj = -1;
    aip()->threat_weapon_obj = away;
    // Index and signature are set together so that they name this very weapon. The -1 expected
    // below then comes from its heading away, not from a mismatched pair.
    aip()->threat_weapon_sig = obj_array[away].signature;
    ai_evade_weapon(frame_objp_, flFrametime);
    EXPECT_EQ(aip()->threat_weapon_obj, -1);
}

TEST_F(AiManoeuvreTest, AShipOfItsOwnWillReturnsToItsModeOnceNothingComes)
{
    duel({0.0f, 0.0f, 2000.0f});
    aip()->mode = AI_MODE_EVADE_WEAPON;
    // The reserved value stands in the goal slot during the evasion. Going back to the saved mode
    // must replace it with `GOAL_NO_ACTIVE` and clear the mode's end time.
    aip()->active_goal_index = GOAL_ACTIVE_RESERVED;
    aip()->resume_mode = AI_MODE_CHASE;
    aip()->resume_submode = CHASE_SUB_ATTACK;
    aip()->homing_threat_obj = -1;
    aip()->threat_weapon_obj = -1;
    ai_evade_weapon(frame_objp_, flFrametime);
    EXPECT_EQ(aip()->mode, AI_MODE_CHASE);
    EXPECT_EQ(aip()->submode, CHASE_SUB_ATTACK);
    EXPECT_EQ(aip()->active_goal_index, GOAL_NO_ACTIVE);
    EXPECT_EQ(aip()->mode_end_stamp, -1);
}

TEST_F(AiManoeuvreTest, AnInstructorNeverReactsToIncomingWeapons)
{
    duel({0.0f, 0.0f, 2000.0f});
    // The ship's name is what exempts it; nothing else sets it apart from an ordinary ship here.
    strcpy(world.ship_of(me_)->ship_name, "Instructor Hale");
    const int w = missile_at({0.0f, 0.0f, 150.0f}, {0.0f, 0.0f, -1.0f});
    aip()->homing_threat_obj = w;
    // A marker value. The same missile from dead ahead makes an ordinary ship go to full throttle,
    // so an unchanged 0.25 shows that no evasion ran.
    aip()->last_throttle = 0.25f;
    ai_evade_weapon(frame_objp_, flFrametime);
    EXPECT_FLOAT_EQ(aip()->last_throttle, 0.25f);
}

TEST_F(AiManoeuvreTest, StealthSightByDistanceBearingAndSkill)
{
    duel({0.0f, 0.0f, 100.0f});
    world.ship_of(me_)->flags2 |= SHIP2_PRIMITIVE_SENSORS;  // eyes only
    struct row {
        int skill;
        vec3d at;
        int seen;
    };
    // The quick distance is the longer leg plus 3/8 of the shorter: 200 + 75 = 275. The target's
    // bearing cosine is then 200 / 275 = 0.727, and the 0.486 it must beat is 0.707 * 275 / 400,
    // with 400 as Medium's range. The cone therefore narrows as distance grows, while inside 100
    // the whole front half is seen. At skill 0 a target at exactly 260 is already out of sight.
    const row rows[] = {
        {4, {0.0f, 0.0f, 500.0f}, 1},    {4, {0.0f, 0.0f, 530.0f}, 0},    {0, {0.0f, 0.0f, 259.0f}, 1},
        {0, {0.0f, 0.0f, 260.0f}, 0},    {2, {200.0f, 0.0f, 200.0f}, 1},  // quick 275: cone 0.486 < 0.727
        {2, {247.5f, 0.0f, 90.0f}, 0},   // quick 281: cone 0.497 > 0.32
        {2, {27.5f, 0.0f, 10.0f}, 1},    // the same bearing inside 100
        {2, {50.0f, 0.0f, 1.0f}, 1},     {2, {50.0f, 0.0f, -1.0f}, 0},    // front half only
        {7, {0.0f, 0.0f, 399.0f}, 1},    {7, {0.0f, 0.0f, 401.0f}, 0},    // other levels: Medium's
    };
    for (const row &r : rows) {
        game_skill_level = r.skill;
        foe()->pos = r.at;
        EXPECT_EQ(ai_stealth_target_visibility(me(), foe()), r.seen)
            << r.skill << " " << r.at.x << "," << r.at.z;
    }
}

TEST_F(AiManoeuvreTest, StealthSearchGivesUpAndTurnsBack)
{
    duel({0.0f, 0.0f, 3000.0f});
    aip()->stealth_known_pos = {0.0f, 0.0f, 300.0f};
    aip()->stealth_known_vel = {0.0f, 0.0f, 0.0f};
    aip()->submode_parm = 0;
    // One millisecond past 10 s since the last sighting, which ends the search: `submode_parm`
    // becomes 2. The enemy itself is 3000 away, so it is not found by sight first.
    aip()->stealth_known_stamp = timestamp_now() - 10001;
    ai_stealth_search(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode_parm, 2);

    // Seen 1 s ago at 300 straight ahead, inside sight range + 50: it
    // should be visible and is not, so the ship turns back.
    aip()->submode_parm = 0;
    aip()->stealth_known_stamp = timestamp_now() - 1000;
    ai_stealth_search(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode_parm, 1);
    // The goal is the last known position mirrored through the ship at the origin: 300 ahead
    // becomes 300 astern.
    EXPECT_LT(vec3d_dist(&aip()->station_point, &(const vec3d &)vec3d{0.0f, 0.0f, -300.0f}), 1e-3f);
}

TEST_F(AiManoeuvreTest, TheStealthPatternBox)
{
    duel({0.0f, 0.0f, 3000.0f});
    aip()->stealth_known_pos = {0.0f, 0.0f, 1000.0f};
    aip()->stealth_known_vel = {0.0f, 5.0f, 0.0f};
    aip()->stealth_known_stamp = timestamp_now() - 2000;
    // -1 means the pattern has not begun. The first call fixes the centre and the box size and
    // moves on to step 0.
    aip()->submode_parm = -1;
    ai_stealth_pattern(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode_parm, 0);
    EXPECT_FLOAT_EQ(aip()->search_box_size, 500.0f);
    const vec3d centre = {0.0f, 10.0f, 1000.0f};  // 2 s at 5 upward
    EXPECT_LT(vec3d_dist(&aip()->station_point, &centre), 1e-3f);
    // Velocity along y: R comes from the z axis; F is up.
    for (int step = 0; step <= 6; step++) {
        // The step is set by hand, and the point is worked out from the centre and box size that
        // the call above stored.
        aip()->submode_parm = step;
        vec3d p;
        ai_stealth_pattern_point(&p, aip());
        if (step == 0 || step == 3 || step == 6) {
            EXPECT_LT(vec3d_dist(&p, &centre), 1e-3f) << step;
        } else {
            EXPECT_NEAR(p.y - centre.y, 250.0f, 1e-3f) << step;  // half a box ahead
            // Only the distance to the sides is checked, 500 each way, so the order in which the
            // corners are visited is left open.
            EXPECT_NEAR(std::fabs(p.x - centre.x), 500.0f, 1e-3f) << step;
            EXPECT_NEAR(std::fabs(p.z - centre.z), 500.0f, 1e-3f) << step;
        }
    }
    // Reaching a point moves on to the next step.
    aip()->submode_parm = 0;
    // Step 0 aims at the centre, so placing the ship there counts as arriving.
    me()->pos = centre;
    ai_stealth_pattern(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode_parm, 1);
}

}  // namespace
