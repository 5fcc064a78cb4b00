// The AI's firing decisions: the aim point (lead, skill error against time
// in sight, seeded directions, the gun position), the sight and fire cones,
// primary crowding, reselection, aim snap and protected targets, and the
// secondary choice, ranges, launch conditions and delays.
#include "chase_fixture.h"
#include "mission/missionparse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chasetest::ChaseWorld;

class AiFireTest : public ChaseWorld {
protected:
    static int wc(const char *name)
    {
        const int c = weapon_class_lookup_by_name(name);
        EXPECT_GE(c, 0) << name;
        return c;
    }
    int live_weapons() const
    {
        int n = 0;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_WEAPON) {
                n++;
            }
        }
        return n;
    }
};

TEST_F(AiFireTest, AimErrorShrinksWithTimeInSightAndFollowsTheSeededDirection)
{
    duel({0.0f, 0.0f, 300.0f});
    // A still enemy: the aim point is its position plus the error alone.
    // In-range time T is 2 s for a team that does not attack the player's.
    struct row {
        float accuracy;
        float in_sight;
        float error;
    };
    const row rows[] = {
        {0.5f, 0.0f, 10.0f},  // (4 + 1) x 0.5 x 4
        {0.5f, 2.0f, 6.0f},   // ((2 / -4 + 1) x 4 + 1) x 0.5 x 4
        {0.5f, 4.0f, 2.0f},   // 2T: the formula meets the floor
        {0.5f, 9.0f, 2.0f},   // beyond 2T: (1 - a) x 4
        {0.9f, 0.0f, 2.0f},
        {0.9f, 9.0f, 0.4f},
        {1.0f, 9.0f, 0.0f},
        {0.0f, 1.0f, 16.0f},  // ((1 / -4 + 1) x 4 + 1) x 4
    };
    for (const row &r : rows) {
        aip()->accuracy = r.accuracy;
        aip()->enemy_in_sight_time = r.in_sight;
        vec3d aim;
        ai_compute_aim_point(&aim, me(), foe(), aip());
        EXPECT_NEAR(vec3d_dist(&aim, &foe()->pos), r.error, 1e-3f) << r.accuracy << " " << r.in_sight;
        if (r.error > 0.0f) {
            vec3d dir, expected;
            vec3d_normalized_dir(&dir, &aim, &foe()->pos);
            seeded_rand_vec((me_ ^ (int)(mission_time >> 16)) & 7, &expected);
            EXPECT_GT(vec3d_dot(&dir, &expected), 0.999f);
        }
    }

    // The direction holds for a whole second and is one of eight per ship.
    aip()->accuracy = 0.5f;
    aip()->enemy_in_sight_time = 0.0f;
    vec3d a, b;
    mission_time = 100 * F1_0;
    ai_compute_aim_point(&a, me(), foe(), aip());
    mission_time = 100 * F1_0 + F1_0 - 1;
    ai_compute_aim_point(&b, me(), foe(), aip());
    EXPECT_LT(vec3d_dist(&a, &b), 1e-4f);
    mission_time = 108 * F1_0;  // eight seconds on: (n ^ 108) & 7 == (n ^ 100) & 7
    ai_compute_aim_point(&b, me(), foe(), aip());
    EXPECT_LT(vec3d_dist(&a, &b), 1e-4f);
}

TEST_F(AiFireTest, TheLeadGrowsWithTimeInSightUntilTheInterception)
{
    duel({0.0f, 0.0f, 300.0f});
    aip()->accuracy = 1.0f;  // no error: the lead alone
    set_velocity(foe_, {50.0f, 0.0f, 0.0f});
    const float laser_speed = Weapon_classes[wc("Test Laser")].max_speed;
    ASSERT_EQ(world.ship_of(me_)->weapons.current_primary_bank, 0);

    aip()->enemy_in_sight_time = 0.0f;
    vec3d aim;
    ai_compute_aim_point(&aim, me(), foe(), aip());
    EXPECT_NEAR(aim.x, 0.0f, 1e-3f);

    aip()->enemy_in_sight_time = 1.0f;
    ai_compute_aim_point(&aim, me(), foe(), aip());
    const float quick = vec3d_dist_quick(&me()->pos, &foe()->pos);
    EXPECT_NEAR(aim.x, 50.0f * quick * 1.0f / laser_speed, 1e-3f);

    // At T and beyond: the full interception from the first gun point.
    aip()->enemy_in_sight_time = 2.5f;
    ai_compute_aim_point(&aim, me(), foe(), aip());
    vec3d gun;
    ai_gun_position(&gun, me());
    EXPECT_NEAR(gun.x, -1.0f, 1e-4f);  // the model's first gun point (-1, 0, 5)
    EXPECT_NEAR(gun.z, 5.0f, 1e-4f);
    const float t = ai_intercept_time(&gun, &foe()->phys_info.vel, &foe()->pos, laser_speed);
    ASSERT_GT(t, 0.0f);
    EXPECT_NEAR(aim.x, 50.0f * t, 1e-3f);
}

TEST_F(AiFireTest, AShipWithoutGunBanksShootsFromItsCentre)
{
    const int big = spawn("Test Corvette", 10.0f, 20.0f, 30.0f, friendly_);
    vec3d gun;
    ai_gun_position(&gun, world.obj(big));
    EXPECT_LT(vec3d_dist(&gun, &world.obj(big)->pos), 1e-5f);
}

TEST_F(AiFireTest, StealthHuntWidensTheErrorOffTheNose)
{
    duel({0.0f, 0.0f, 200.0f});
    aip()->accuracy = 0.5f;
    aip()->enemy_in_sight_time = 9.0f;  // floor error 2
    aip()->flags |= AI_FLAG_STEALTH_HUNT;
    vec3d aim;
    ai_compute_aim_point(&aim, me(), foe(), aip());
    // Straight ahead: (1.4 - 1) x 3 x (200 / 400 + 1) x 0.5 = 0.9 more.
    EXPECT_NEAR(vec3d_dist(&aim, &foe()->pos), 2.9f, 1e-3f);
}

TEST_F(AiFireTest, SightAndFireConesRangeAndPrimaries)
{
    duel({0.0f, 0.0f, 300.0f});
    ship *s = world.ship_of(me_);
    // Accuracy 1 makes the fire cone narrower than the sight cone.
    aip()->accuracy = 1.0f;
    const float r = foe()->radius;
    enum where { OUTSIDE_SIGHT, SIGHT_ONLY, FIRE_CONE };
    struct row {
        where cone;
        float dist;
        bool in_sight;
        bool fires;
    };
    // The laser (500) reaches 500 x 1.6 against a still enemy.
    const row rows[] = {
        {OUTSIDE_SIGHT, 300.0f, false, false}, {SIGHT_ONLY, 300.0f, true, false}, {FIRE_CONE, 300.0f, true, true},
        {FIRE_CONE, 790.0f, true, true},       {FIRE_CONE, 810.0f, true, false},
    };
    for (const row &rw : rows) {
        const float sight = 0.95f - 0.5f * r / (r + rw.dist);
        const float fire = std::fmax(0.5f, 0.9f + aip()->accuracy / 10.0f - r / rw.dist);
        ASSERT_GT(fire, sight);
        const float dot = rw.cone == OUTSIDE_SIGHT ? sight - 0.001f
                          : rw.cone == SIGHT_ONLY  ? (sight + fire) / 2.0f
                                                   : (fire + 1.0f) / 2.0f;
        aip()->enemy_in_sight_time = 1.0f;
        for (int b = 0; b < MAX_SHIP_PRIMARY_BANKS; b++) {
            s->weapons.next_primary_fire_stamp[b] = timestamp(0);
        }
        const int before = live_weapons();
        ai_chase_fire(me(), aip(), foe(), rw.dist, dot, flFrametime);
        obj_merge_created_list();
        EXPECT_EQ(aip()->enemy_in_sight_time > 1.0f, rw.in_sight) << rw.cone << " " << rw.dist;
        EXPECT_EQ(live_weapons() > before, rw.fires) << rw.cone << " " << rw.dist;
    }
    // A faster enemy shortens the reach: s = 500 / 600 gives k = 1.35.
    set_velocity(foe_, {0.0f, 0.0f, 100.0f});
    s->weapons.next_primary_fire_stamp[0] = timestamp(0);
    int before = live_weapons();
    ai_chase_fire(me(), aip(), foe(), 680.0f, 0.9999f, flFrametime);
    obj_merge_created_list();
    EXPECT_EQ(live_weapons(), before);
    s->weapons.next_primary_fire_stamp[0] = timestamp(0);
    ai_chase_fire(me(), aip(), foe(), 670.0f, 0.9999f, flFrametime);
    obj_merge_created_list();
    EXPECT_GT(live_weapons(), before);

    // Out of sight, time in sight decays by the frame time share.
    aip()->enemy_in_sight_time = 1.0f;
    ai_chase_fire(me(), aip(), foe(), 300.0f, 0.0f, flFrametime);
    EXPECT_NEAR(aip()->enemy_in_sight_time, 1.0f - flFrametime, 1e-6f);
    // An evading ship never fires and loses sight the same way.
    aip()->mode = AI_MODE_EVADE;
    ai_chase_fire(me(), aip(), foe(), 300.0f, 1.0f, flFrametime);
    EXPECT_NEAR(aip()->enemy_in_sight_time, (1.0f - flFrametime) * (1.0f - flFrametime), 1e-6f);
}

TEST_F(AiFireTest, ACrowdedWeaponTableHalvesPrimaryFire)
{
    duel({0.0f, 0.0f, 300.0f});
    const int saved = Num_weapons;
    int fired_at = 0, fired_over = 0;
    for (int i = 0; i < 400; i++) {
        Num_weapons = 315;
        fired_at += ai_fire_primary(me(), flFrametime);
        Num_weapons = 316;
        fired_over += ai_fire_primary(me(), flFrametime);
    }
    Num_weapons = saved;
    EXPECT_EQ(fired_at, 400);
    EXPECT_GT(fired_over, 140);
    EXPECT_LT(fired_over, 260);
}

TEST_F(AiFireTest, PrimaryBankIsChosenAgainEveryFiveSeconds)
{
    duel({0.0f, 0.0f, 300.0f});
    aip()->primary_reselect_stamp = timestamp(0);  // due now
    ai_fire_primary(me(), flFrametime);
    const int stamp = aip()->primary_reselect_stamp;
    EXPECT_NEAR(timestamp_until(stamp), 5000, 1);
    ai_fire_primary(me(), flFrametime);
    EXPECT_EQ(aip()->primary_reselect_stamp, stamp);  // not yet due
}

TEST_F(AiFireTest, AnAimPointWithinThreeDegreesSnapsTheNose)
{
    duel({0.0f, 0.0f, 300.0f});
    aip()->accuracy = 1.0f;
    aip()->enemy_in_sight_time = 9.0f;
    for (float deg : {2.0f, 4.0f}) {
        face(me_, {0.0f, 0.0f, 1.0f});
        const float rad = deg * 3.14159265f / 180.0f;
        // Put the enemy so that the line from the gun to it is deg off.
        vec3d gun;
        ai_gun_position(&gun, me());
        foe()->pos = {gun.x + 300.0f * std::sin(rad), gun.y, gun.z + 300.0f * std::cos(rad)};
        vec3d aim;
        ai_compute_aim_point(&aim, me(), foe(), aip());
        ai_fire_primary(me(), flFrametime);
        vec3d dir;
        vec3d_normalized_dir(&dir, &aim, &gun);
        if (deg < 3.0f) {
            EXPECT_GT(vec3d_dot(&dir, &me()->orient.fvec), 0.99999f);
        } else {
            EXPECT_NEAR(me()->orient.fvec.z, 1.0f, 1e-6f);
        }
    }
}

TEST_F(AiFireTest, AProtectedTargetWithoutASubsystemIsDropped)
{
    duel({0.0f, 0.0f, 300.0f});
    foe()->flags |= OBJ_FLAG_PROTECTED;
    EXPECT_EQ(ai_fire_primary(me(), flFrametime), 0);
    EXPECT_EQ(aip()->target_obj, -1);
}

TEST_F(AiFireTest, SecondaryRangesByClassSkillAndNebula)
{
    duel({0.0f, 0.0f, 300.0f});
    const int missile = wc("Test Missile");  // 150 x 8 = 1200 of flight
    const int bomb = wc("Test Bomb");        // 100 x 10 = 1000
    const int local = wc("Test Local SSM");  // locks out to 3000, whatever its flight
    const weapon_class_info &m = Weapon_classes[missile];
    const float flight = m.max_speed * m.lifetime;
    struct row {
        int ai_class;
        int skill;
        float factor;
    };
    const row rows[] = {{0, 0, 0.2f}, {1, 2, 0.6f}, {2, 2, 0.8f}, {3, 4, 1.2f}};
    for (const row &r : rows) {
        aip()->ai_class = r.ai_class;
        game_skill_level = r.skill;
        EXPECT_NEAR(ai_secondary_range(me(), aip(), missile), std::fmin(flight * r.factor, m.weapon_range), 1e-2f)
            << r.ai_class << " " << r.skill;
        EXPECT_FLOAT_EQ(ai_secondary_range(me(), aip(), local), 3000.0f) << r.ai_class << " " << r.skill;
    }
    // A bomb flies three quarters of its flight whatever the class.
    const uint saved_flags = Weapon_classes[bomb].flags;
    Weapon_classes[bomb].flags |= WCF_BOMB;
    const weapon_class_info &bw = Weapon_classes[bomb];
    EXPECT_NEAR(ai_secondary_range(me(), aip(), bomb), std::fmin(bw.max_speed * bw.lifetime * 0.75f, bw.weapon_range),
                1e-2f);
    Weapon_classes[bomb].flags = saved_flags;
    // A full nebula shrinks ranges only while the switch is on.
    game_skill_level = 2;
    aip()->ai_class = 1;
    const float clear = ai_secondary_range(me(), aip(), missile);
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    EXPECT_NEAR(ai_secondary_range(me(), aip(), missile), clear, 1e-3f);
    Nebula_sec_range = 1;
    EXPECT_NEAR(ai_secondary_range(me(), aip(), missile), clear * 0.8f, 1e-3f);
    EXPECT_NEAR(ai_secondary_range(me(), aip(), local), 3000.0f * 0.8f, 1e-2f);
    Nebula_sec_range = 0;
}

TEST_F(AiFireTest, SecondaryDelaysByTeamSkillAndTheDoublingCoin)
{
    duel({0.0f, 0.0f, 300.0f});
    const int missile = wc("Test Missile");
    const float fw = Weapon_classes[missile].fire_wait;  // 1.0
    game_skill_level = 2;
    aip()->ai_class = 1;
    // Not the player's team: (7 - 2) x fw / 5 = fw; plus (4 - 1 + 1) x 0.5.
    const float base = (float)(Num_ai_classes - 1 + 1) * 0.5f + 5.0f * fw / 5.0f;
    EXPECT_NEAR(ai_secondary_fire_delay(me(), aip(), missile, 0.5f, 0.9f), base, 1e-4f);
    EXPECT_NEAR(ai_secondary_fire_delay(me(), aip(), missile, 0.0f, 0.9f), base * 0.8f, 1e-4f);
    // Under 5 s, a coin below one half doubles it and adds 2 s.
    EXPECT_NEAR(ai_secondary_fire_delay(me(), aip(), missile, 0.5f, 0.1f), 2.0f * base + 2.0f, 1e-4f);
    // The player's team waits (2 + 2) x fw / 5 instead.
    Player_ship = world.ship_of(me_);
    EXPECT_NEAR(ai_secondary_fire_delay(me(), aip(), missile, 0.5f, 0.9f),
                (float)Num_ai_classes * 0.5f + 4.0f * fw / 5.0f, 1e-4f);
    Player_ship = nullptr;
    // Fast fire: the class's own wait.
    aip()->flags |= AI_FLAG_FAST_SECONDARY_FIRE;
    EXPECT_NEAR(ai_secondary_fire_delay(me(), aip(), missile, 0.5f, 0.1f), fw, 1e-6f);
}

TEST_F(AiFireTest, SecondaryLaunchConditions)
{
    duel({0.0f, 0.0f, 300.0f});
    ship *s = world.ship_of(me_);
    s->weapons.current_secondary_bank = 0;
    const int missile = s->weapons.secondary_bank_weapons[0];
    ASSERT_EQ(missile, wc("Test Missile"));

    // An aspect seeker waits for its lock.
    const uint saved_flags = Weapon_classes[missile].flags;
    Weapon_classes[missile].flags |= WCF_HOMING_ASPECT;
    aip()->target_locked = 0;
    EXPECT_EQ(ai_fire_secondary(me()), 0);
    EXPECT_NEAR(timestamp_until(s->weapons.next_secondary_fire_stamp[0]), 250, 1);
    Weapon_classes[missile].flags = saved_flags;

    // Not within 50 of the enemy (a bomb would be).
    foe()->pos = {0.0f, 0.0f, 40.0f};
    EXPECT_EQ(ai_fire_secondary(me()), 0);

    foe()->pos = {0.0f, 0.0f, 300.0f};
    s->weapons.next_secondary_fire_stamp[0] = timestamp(0);
    const int ammo = s->weapons.secondary_bank_ammo[0];
    EXPECT_EQ(ai_fire_secondary(me()), 1);
    EXPECT_EQ(s->weapons.secondary_bank_ammo[0], ammo - 1);
    EXPECT_NEAR(timestamp_until(s->weapons.next_secondary_fire_stamp[0]), 500, 1);
}

TEST_F(AiFireTest, OutOfRangeSecondariesRetryAfterAQuarterSecond)
{
    duel({0.0f, 0.0f, 300.0f});
    ship *s = world.ship_of(me_);
    s->weapons.current_secondary_bank = 0;
    s->weapons.next_secondary_fire_stamp[0] = timestamp(0);
    const int ammo = s->weapons.secondary_bank_ammo[0];
    const float range = ai_secondary_range(me(), aip(), s->weapons.secondary_bank_weapons[0]);
    ai_chase_fire_secondary(me(), aip(), foe(), range);
    EXPECT_EQ(s->weapons.secondary_bank_ammo[0], ammo);
    EXPECT_NEAR(timestamp_until(s->weapons.next_secondary_fire_stamp[0]), 250, 1);

    // In range: a launch, and the next one waits the drawn delay.
    s->weapons.next_secondary_fire_stamp[0] = timestamp(0);
    ai_chase_fire_secondary(me(), aip(), foe(), range - 1.0f);
    EXPECT_EQ(s->weapons.secondary_bank_ammo[0], ammo - 1);
    EXPECT_GT(timestamp_until(s->weapons.next_secondary_fire_stamp[0]), 1000);
}

TEST_F(AiFireTest, AGoodSecondaryNamedByTheMissionIsChosenForFastFire)
{
    duel({0.0f, 0.0f, 300.0f});
    ship *s = world.ship_of(me_);
    aip()->flags &= ~AI_FLAG_FAST_SECONDARY_FIRE;
    ai_add_good_secondary_time(s->team, s->weapons.secondary_bank_weapons[0], 30, world.ship_of(foe_)->ship_name);
    ai_choose_secondary(me(), aip(), foe());
    EXPECT_EQ(s->weapons.current_secondary_bank, 0);
    EXPECT_TRUE(aip()->flags & AI_FLAG_FAST_SECONDARY_FIRE);
    // Against anyone else the flag goes again.
    const int other = spawn("Test Fighter", 0.0f, 500.0f, 0.0f, hostile_);
    ai_choose_secondary(me(), aip(), world.obj(other));
    EXPECT_FALSE(aip()->flags & AI_FLAG_FAST_SECONDARY_FIRE);
}

}  // namespace
