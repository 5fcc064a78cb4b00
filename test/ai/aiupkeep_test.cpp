// The AI's per-frame upkeep: primary choice and linking, countermeasures,
// threat weapons, shields, lethality, rearm need and requests, secondary
// choice by weapon flags and the afterburner permission.
#include "ai_world.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture shared by the tests here. The world comes from AiWorld; this class adds the helpers and
// puts back two globals that the tests overwrite, the AI profile's flags and the mission clock, so
// a change made in one test does not reach the next.
class AiUpkeepTest : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        // The base goes first so that the values saved below are those its set-up leaves behind. A
        // missing profile is tolerated here and saves 0.
        AiWorld::SetUp();
        saved_profile_flags_ = Mission_info.ai_profile ? Mission_info.ai_profile->flags : 0;
        saved_mission_time_ = mission_time;
    }
    void TearDown() override
    {
        // The profile may be null, just as in SetUp, and is then skipped. The restoring is done
        // before the base tears the world down.
        if (Mission_info.ai_profile) {
            Mission_info.ai_profile->flags = saved_profile_flags_;
        }
        mission_time = saved_mission_time_;
        // Some tests point these globals at objects spawned in the test world. Clearing them keeps
        // a later test from following a pointer into a world that is gone.
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
        AiWorld::TearDown();
    }
    // Switches one AIPF_ bit on or off and leaves the others alone. The change lasts until
    // TearDown or the opposite call, so a table of cases has to set it for each row. The ASSERT
    // leaves only this helper on failure, not the test that called it.
    void smart(uint flag, bool on)
    {
        ASSERT_NE(Mission_info.ai_profile, nullptr);
        if (on) {
            Mission_info.ai_profile->flags |= flag;
        } else {
            Mission_info.ai_profile->flags &= ~flag;
        }
    }
    // Turns a weapon name into its class index. ASSERT macros need a function returning void, so
    // an unknown name is reported with EXPECT and the negative index is still returned to the
    // caller.
    static int wc(const char *name)
    {
        const int c = weapon_class_lookup_by_name(name);
        EXPECT_GE(c, 0) << name;
        return c;
    }
    // A missile of the class flying from pos toward the ship.
    int missile_at(const char *cls, int parent, const vec3d &pos, int target)
    {
        // The orientation is built from the line between pos and the target's present position, so
        // the weapon is aimed but not told to home. Speed is not set here either: tests that
        // depend on flight time write phys_info.speed themselves. The result is an index into
        // obj_array, not into Weapons, and parent is the object index of the shooter.
        vec3d dir;
        vec3d_normalized_dir(&dir, &world.obj(target)->pos, &pos);
        matrix orient;
        matrix_from_vectors(&orient, &dir, nullptr, nullptr);
        const int w = weapon_create(&pos, &orient, wc(cls), parent);
        EXPECT_GE(w, 0);
        obj_merge_created_list();
        return w;
    }
    uint saved_profile_flags_ = 0;
    fix saved_mission_time_ = 0;
};

TEST_F(AiUpkeepTest, PrimaryChoiceKeepsOrTakesThePunctureBank)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int enemy = spawn("Test Fighter", 500.0f, 0.0f, 0.0f, hostile_);
    ship_weapon *sw = &world.ship_of(me)->weapons;
    struct row {
        int current;
        int wanted;
        int expected;
    };
    // Each row is the current bank, the wanted flags and the expected bank. Row {1, 0, 0} shows
    // that with no flag wanted the choice goes back to bank 0 instead of staying, and the rows
    // starting at -1 show that having no current bank is a valid start.
    const row rows[] = {
        {0, 0, 0}, {1, 0, 0}, {0, WCF_PUNCTURE, 1}, {1, WCF_PUNCTURE, 1}, {-1, 0, 0}, {-1, WCF_PUNCTURE, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.current << " " << r.wanted);
        sw->current_primary_bank = r.current;
        EXPECT_EQ(ai_select_primary_weapon(world.obj(me), world.obj(enemy), r.wanted), r.expected);
        // The choice is both returned and stored in the ship's weapons, and the two have to agree.
        EXPECT_EQ(sw->current_primary_bank, r.expected);
    }
    // With no bank qualifying the current one stays, or bank 0 for none.
    sw->primary_bank_weapons[1] = sw->primary_bank_weapons[0];
    // Bank 1 now holds the same weapon as bank 0, so the puncture gun that the rows above found
    // there is gone and neither bank can satisfy the flag.
    sw->current_primary_bank = -1;
    EXPECT_EQ(ai_select_primary_weapon(world.obj(me), world.obj(enemy), WCF_PUNCTURE), 0);
    sw->current_primary_bank = 1;
    EXPECT_EQ(ai_select_primary_weapon(world.obj(me), world.obj(enemy), WCF_PUNCTURE), 1);
    // Without a target the call reports -1 even though bank 1 is current and usable.
    EXPECT_EQ(ai_select_primary_weapon(world.obj(me), nullptr, 0), -1);
}

TEST_F(AiUpkeepTest, SmartPrimaryChoiceFollowsTheTargetsShield)
{
    smart(AIPF_SMART_PRIMARY_WEAPON_SELECTION, true);
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int enemy = spawn("Test Fighter", 500.0f, 0.0f, 0.0f, hostile_);
    ship_weapon *sw = &world.ship_of(me)->weapons;
    struct row {
        const char *name;
        const char *banks[3];
        // A fraction of the enemy's maximum shield strength, scaled up when the row is applied.
        float shield;
        int wanted;
        int expected;
    };
    // Rates: laser 10 / 0.2 (armour 1, shield 1), ion 10 / 0.5 (0.1, 3),
    // cutter 10 / 0.25 (2, 0.5), piercer 5 / 1.
    const row rows[] = {
        {"a shield-piercing gun against 0.3 shields", {"Test Laser", "Test Piercer", "Test Ion"}, 0.3f, 0, 1},
        {"best armour rate against 0.03 shields", {"Test Laser", "Test Piercer", "Test Cutter"}, 0.03f, 0, 2},
        {"best armour plus shield rate at 0.3", {"Test Ion", "Test Laser", nullptr}, 0.3f, 0, 1},
        {"best shield rate at 0.8", {"Test Laser", "Test Ion", nullptr}, 0.8f, 0, 1},
        {"puncture asked for first", {"Test Laser", "Test Piercer", "Test Cutter"}, 0.8f, WCF_PUNCTURE, 2},
        {"ties keep the lower bank", {"Test Laser", "Test Laser", nullptr}, 0.8f, 0, 0},
    };
    // Damage per second decides the rows. Laser: 10 / 0.2 = 50 on both armour and shield. Ion: 20,
    // so 2 on armour and 60 on shield. Cutter: 40, so 80 and 20. At 0.03 the cutter's 80 beats the
    // laser's 50; at 0.3 the laser's sum of 100 beats the ion's 62; at 0.8 the ion's 60 beats the
    // laser's 50.
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The count restarts for each row and null names are skipped, so in a two-gun row the
        // third slot may still hold an old weapon, but it lies beyond the count.
        sw->num_primary_banks = 0;
        for (const char *b : r.banks) {
            if (b) {
                sw->primary_bank_weapons[sw->num_primary_banks++] = wc(b);
            }
        }
        sw->current_primary_bank = 0;
        obj_set_shield_strength(world.obj(enemy), r.shield * world.ship_of(enemy)->ship_max_shield_strength);
        EXPECT_EQ(ai_select_primary_weapon(world.obj(me), world.obj(enemy), r.wanted), r.expected);
    }
}

TEST_F(AiUpkeepTest, LinkingWaitsForTheMissionClockAndItsWindows)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int enemy = spawn("Test Fighter", 500.0f, 0.0f, 0.0f, hostile_);
    ship *s = world.ship_of(me);
    world.ai_of(me)->target_obj = enemy;
    s->weapon_energy = 100.0f;  // full: above "always" at every level

    // Mission time is fixed point with F1_0 as one second. 29 s is just short of the 30 s mark, so
    // even full energy does not link; 121 s is just past the 120 s mark, where energy alone is
    // enough.
    mission_time = 29 * F1_0;
    ai_decide_primary_linking(world.obj(me));
    EXPECT_FALSE(s->flags & SHIP_PRIMARY_LINKED);
    mission_time = 121 * F1_0;
    ai_decide_primary_linking(world.obj(me));
    EXPECT_TRUE(s->flags & SHIP_PRIMARY_LINKED);

    // Between 30 s and 120 s: the seeded draw of each 2-second window.
    int windows = 0;
    int linked = 0;
    // Stepping by two seconds visits each of the 45 windows once, from 30 s to 118 s.
    for (int t = 30; t < 120; t += 2) {
        mission_time = t * F1_0;
        ai_decide_primary_linking(world.obj(me));
        // Repeats the expected draw: shifting by 17 bits divides by two seconds, so t = 30 gives
        // window 15. Mixing in the object index gives ships different draws in the same window,
        // and the mask lets about one window in four link. The same ship and window give the same
        // answer, so linking does not flicker from frame to frame.
        const bool expect = (seeded_rand_int((int32_t)(mission_time >> 17) ^ me) & 3) == 0;
        EXPECT_EQ((s->flags & SHIP_PRIMARY_LINKED) != 0, expect) << t;
        windows++;
        linked += expect ? 1 : 0;
    }
    // Both outcomes have to occur in the range, otherwise the comparison above would also hold for
    // a rule that always or never links.
    EXPECT_GT(linked, 0);
    EXPECT_LT(linked, windows);

    // Half the energy links at Medium ("maybe" 40, "always" 60) only while
    // the hull is below a third.
    mission_time = 200 * F1_0;
    // 50 out of 100 lies between the two thresholds, so the energy leaves the matter open and the
    // hull decides. Only the hull changes between the two calls below.
    s->weapon_energy = 50.0f;
    ai_decide_primary_linking(world.obj(me));
    EXPECT_FALSE(s->flags & SHIP_PRIMARY_LINKED);
    world.obj(me)->hull_strength = 60.0f;
    ai_decide_primary_linking(world.obj(me));
    EXPECT_TRUE(s->flags & SHIP_PRIMARY_LINKED);

    // A big ship's hull: linked with dual fire at any time.
    mission_time = F1_0;
    const int big = spawn("Test Corvette", 0.0f, 0.0f, 3000.0f, hostile_);
    world.ai_of(me)->target_obj = big;
    ai_decide_primary_linking(world.obj(me));
    EXPECT_TRUE(s->flags & SHIP_PRIMARY_LINKED);
    EXPECT_TRUE(s->flags & SHIP_SECONDARY_DUAL_FIRE);
}

TEST_F(AiUpkeepTest, CountermeasuresAgainstAMissileTwoSecondsOut)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int foe = spawn("Test Fighter", 0.0f, 0.0f, 5000.0f, hostile_);
    ship *s = world.ship_of(me);
    ai_info *aip = world.ai_of(me);
    aip->ai_class = 3;  // Legend: chance 3 / 4 x the Medium value (0.5)
    const int missile = missile_at("Test Missile", foe, {0.0f, 0.0f, 250.0f}, me);
    // 250 units at 150 per second is about 1.67 s, inside the two-second limit.
    obj_array[missile].phys_info.speed = 150.0f;
    aip->homing_threat_obj = missile;
    s->cmeasure_fire_stamp = timestamp(0);
    const int before = s->cmeasure_count;

    // Drawn with the seeded source: each try either launches (timer 666 ms)
    // or waits int(0.375 x 2000) + 333 ms.
    srand(3);
    int launched = 0;
    for (int i = 0; i < 200; i++) {
        // The stamp is made due and the stock refilled on each pass, so that all 200 tries are
        // real draws and none is stopped by the timer or by running out.
        s->cmeasure_fire_stamp = timestamp(0);
        s->cmeasure_count = 10;
        ai_maybe_launch_countermeasure(world.obj(me), aip);
        const int wait = timestamp_until(s->cmeasure_fire_stamp);
        EXPECT_TRUE(wait == 666 || wait == 750 + 333) << wait;
        // The wait left on the timer tells the two outcomes apart: 666 ms after a launch, 750 +
        // 333 = 1083 ms after a refusal.
        launched += wait == 666 ? 1 : 0;
    }
    EXPECT_FLOAT_EQ(aip->homing_threat_dist, 250.0f);
    // The chance is 0.75 x 0.5 = 0.375, so about 75 launches are expected in 200 tries. The bounds
    // leave room for the seeded sequence to stray by 25 either way.
    EXPECT_GT(launched, 50);
    EXPECT_LT(launched, 100);
    (void)before;

    // A missile more than two seconds out, or a timer still running: nothing.
    obj_array[missile].pos.z = 400.0f;
    // At 400 units the missile is about 2.67 s away. The stamp is due, so finding it unchanged
    // shows that neither a launch nor a refusal took place.
    s->cmeasure_fire_stamp = timestamp(0);
    ai_maybe_launch_countermeasure(world.obj(me), aip);
    EXPECT_EQ(s->cmeasure_fire_stamp, timestamp(0));
    obj_array[missile].pos.z = 250.0f;
    s->cmeasure_fire_stamp = timestamp(500);
    ai_maybe_launch_countermeasure(world.obj(me), aip);
    EXPECT_EQ(timestamp_until(s->cmeasure_fire_stamp), 500);
}

TEST_F(AiUpkeepTest, AHomingMissileCloseByMakesTheShipEvade)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int foe = spawn("Test Fighter", 0.0f, 0.0f, 5000.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    const int missile = missile_at("Test Missile", foe, {0.0f, 0.0f, 300.0f}, me);
    // The missile has to be homing on this ship, because the reaction drops a recorded threat that
    // is homing on something else, as the end of this test shows.
    weapon_set_homing_target(missile, foe, me, 1, nullptr);
    obj_array[missile].phys_info.speed = 150.0f;
    aip->homing_threat_obj = missile;

    // An unusual submode is set so that the check on resume_submode proves it was saved. At 300
    // units and 150 per second the missile is 2 s away, within the four-second limit.
    aip->mode = AI_MODE_WAYPOINTS;
    aip->submode = 3;
    ai_react_to_incoming_missile(world.obj(me), aip);
    EXPECT_EQ(aip->mode, AI_MODE_EVADE_WEAPON);
    EXPECT_EQ(aip->resume_mode, AI_MODE_WAYPOINTS);
    EXPECT_EQ(aip->resume_submode, 3);
    EXPECT_EQ(aip->active_goal_index, GOAL_ACTIVE_RESERVED);
    EXPECT_EQ(timestamp_until(aip->mode_end_stamp), 15000);

    // A guard far from its charge keeps its station; kamikazes never evade.
    const int charge = spawn("Test Corvette", 0.0f, 3000.0f, 0.0f, friendly_);
    aip->mode = AI_MODE_GUARD;
    aip->guard_obj = charge;
    // The guard refers to its charge by index and signature together, so both are filled in to
    // make the charge valid. It stands 3000 units away, which is the far case.
    aip->guard_sig = world.obj(charge)->signature;
    ai_react_to_incoming_missile(world.obj(me), aip);
    EXPECT_EQ(aip->mode, AI_MODE_GUARD);
    aip->mode = AI_MODE_STAY_NEAR;
    aip->flags |= AI_FLAG_KAMIKAZE;
    ai_react_to_incoming_missile(world.obj(me), aip);
    EXPECT_EQ(aip->mode, AI_MODE_STAY_NEAR);
    // The flag is cleared so that the next check rests on distance alone: 700 units at 150 per
    // second is about 4.67 s.
    aip->flags &= ~AI_FLAG_KAMIKAZE;

    // Beyond four seconds nothing; a missile homing elsewhere is forgotten.
    obj_array[missile].pos.z = 700.0f;
    ai_react_to_incoming_missile(world.obj(me), aip);
    EXPECT_EQ(aip->mode, AI_MODE_STAY_NEAR);
    // The missile is still beyond four seconds here, so forgetting it does not depend on it being
    // close.
    Weapons[obj_array[missile].instance].homing_object = world.obj(charge);
    ai_react_to_incoming_missile(world.obj(me), aip);
    EXPECT_EQ(aip->homing_threat_obj, -1);
}

TEST_F(AiUpkeepTest, ThreatWeaponsAreTheNearestAimedAtTheShip)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int foe = spawn("Test Fighter", 0.0f, 0.0f, 5000.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    const int far_shot = missile_at("Test Rocket", foe, {0.0f, 0.0f, 1200.0f}, me);
    ai_note_weapon_fired_at(world.obj(me), &obj_array[far_shot]);
    EXPECT_EQ(aip->threat_weapon_obj, far_shot);
    // Nearer and as well aimed: it takes over; a shot flying past does not.
    const int near_shot = missile_at("Test Rocket", foe, {0.0f, 0.0f, 600.0f}, me);
    ai_note_weapon_fired_at(world.obj(me), &obj_array[near_shot]);
    EXPECT_EQ(aip->threat_weapon_obj, near_shot);
    // This shot starts nearer than the one already noted but is aimed at the foe, away from the
    // ship. Being nearest is therefore not enough without the aim.
    const int wide = missile_at("Test Rocket", foe, {0.0f, 0.0f, 300.0f}, foe);
    ai_note_weapon_fired_at(world.obj(me), &obj_array[wide]);
    EXPECT_EQ(aip->threat_weapon_obj, near_shot);
    // Too far to count at all.
    aip->threat_weapon_obj = -1;
    // The slot was emptied first, so the refusal is due to range and not to a nearer threat
    // already held. 1200 units counted above; 1600 does not.
    const int remote = missile_at("Test Rocket", foe, {0.0f, 0.0f, 1600.0f}, me);
    ai_note_weapon_fired_at(world.obj(me), &obj_array[remote]);
    EXPECT_EQ(aip->threat_weapon_obj, -1);

    // Time to reach: distance over speed for a shot aimed at the ship and
    // close to it (within 48 radii); none for one farther or flying past.
    const int close = missile_at("Test Rocket", foe, {0.0f, 0.0f, 150.0f}, me);
    object *shot = &obj_array[close];
    shot->phys_info.speed = 200.0f;
    EXPECT_NEAR(ai_weapon_time_to_reach(world.obj(me), shot), 0.75f, 1e-3f);
    // Aimed at the ship and 3 s away at this speed, but at 600 units it is outside the range
    // limit, so the answer is -1 and not 3.
    obj_array[near_shot].phys_info.speed = 200.0f;
    EXPECT_FLOAT_EQ(ai_weapon_time_to_reach(world.obj(me), &obj_array[near_shot]), -1.0f);
    obj_array[wide].phys_info.speed = 200.0f;
    EXPECT_FLOAT_EQ(ai_weapon_time_to_reach(world.obj(me), &obj_array[wide]), -1.0f);
    // A shot slower than 1 counts its distance plus one.
    shot->phys_info.speed = 0.5f;
    // Plain division would give 150 / 0.5 = 300. Below speed 1 the result is 150 + 1 = 151
    // instead, which also keeps a shot at rest from dividing by zero.
    EXPECT_NEAR(ai_weapon_time_to_reach(world.obj(me), shot), 151.0f, 1e-2f);
}

TEST_F(AiUpkeepTest, AThreatWeaponAboutToHitChangesTheChase)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int foe = spawn("Test Fighter", 0.0f, 0.0f, 5000.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    const int shot = missile_at("Test Rocket", foe, {0.0f, 0.0f, 100.0f}, me);
    obj_array[shot].phys_info.speed = 200.0f;  // half a second out
    struct row {
        int mode;
        int submode;
        float hull;
        int mode_after;
        int submode_after;
    };
    // Shields are set to zero below, so hull alone separates the first two rows: a sound ship
    // presses in to close attack, a damaged one evades. Locked attack and break-off are not
    // interrupted even at low hull. Outside a chase the whole mode changes and the submode becomes
    // -1, except while emerging from a bay, which is left to finish.
    const row rows[] = {
        {AI_MODE_CHASE, CHASE_SUB_ATTACK, 200.0f, AI_MODE_CHASE, CHASE_SUB_CLOSE_ATTACK},
        {AI_MODE_CHASE, CHASE_SUB_ATTACK, 50.0f, AI_MODE_CHASE, CHASE_SUB_EVADE_WEAPON},
        {AI_MODE_CHASE, CHASE_SUB_ATTACK_LOCKED, 50.0f, AI_MODE_CHASE, CHASE_SUB_ATTACK_LOCKED},
        {AI_MODE_CHASE, CHASE_SUB_BREAK_OFF, 50.0f, AI_MODE_CHASE, CHASE_SUB_BREAK_OFF},
        {AI_MODE_WAYPOINTS, 0, 200.0f, AI_MODE_EVADE_WEAPON, -1},
        {AI_MODE_BAY_EMERGE, 0, 200.0f, AI_MODE_BAY_EMERGE, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.mode << " " << r.submode);
        aip->mode = r.mode;
        aip->submode = r.submode;
        // Index and signature are written again for each row, since the check may change the AI's
        // state and every row needs a valid threat.
        aip->threat_weapon_obj = shot;
        aip->threat_weapon_sig = obj_array[shot].signature;
        world.obj(me)->hull_strength = r.hull;
        obj_set_shield_strength(world.obj(me), 0.0f);
        ai_check_threat_weapon(aip);
        EXPECT_EQ(aip->mode, r.mode_after);
        EXPECT_EQ(aip->submode, r.submode_after);
    }
    // A stale signature is forgotten.
    aip->mode = AI_MODE_CHASE;
    // Object slots are identified by index plus signature. A differing signature stands for a slot
    // that now holds another object, so the index must not be followed and is reset to -1.
    aip->threat_weapon_sig = obj_array[shot].signature + 1;
    ai_check_threat_weapon(aip);
    EXPECT_EQ(aip->threat_weapon_obj, -1);
}

TEST_F(AiUpkeepTest, ShieldsFeedTheHitQuadrantThenEvenOut)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    object *o = world.obj(me);
    ai_info *aip = world.ai_of(me);
    const float m = obj_get_max_shield_quad(o);  // 100
    for (float &q : o->shield_quadrant) {
        q = 50.0f;
    }
    mission_time = 100 * F1_0;
    // 9.9 s is just inside the ten-second period in which the hit quadrant is still being fed. A
    // stamp of 0 makes the management due at once.
    aip->hit_time = mission_time - (fix)(9.9f * F1_0);
    aip->hit_quadrant = 2;
    aip->shield_balance_stamp = timestamp(0);
    ai_manage_shields(o, aip);
    // Each other quadrant gives 0.1 x M (10); the hit one gets 30.
    EXPECT_FLOAT_EQ(o->shield_quadrant[2], 80.0f);
    EXPECT_FLOAT_EQ(o->shield_quadrant[0], 40.0f);
    // Near full, the share is cut so the hit quadrant just fills.
    o->shield_quadrant[2] = 94.0f;
    aip->shield_balance_stamp = timestamp(0);
    // The hit quadrant lacks 100 - 94 = 6, so each of the other three gives 2 instead of 10 and
    // goes from 40 to 38.
    ai_manage_shields(o, aip);
    EXPECT_FLOAT_EQ(o->shield_quadrant[2], m);
    EXPECT_FLOAT_EQ(o->shield_quadrant[0], 38.0f);

    // Ten seconds after the hit the quadrants move toward their mean.
    for (int i = 0; i < 4; i++) {
        o->shield_quadrant[i] = i == 2 ? 90.0f : 30.0f;
    }
    // Exactly ten seconds already counts as over, so the call switches from feeding to evening
    // out.
    aip->hit_time = mission_time - 10 * F1_0;
    aip->shield_balance_stamp = timestamp(0);
    ai_manage_shields(o, aip);
    // Mean 45, step 9, plain management moves a quarter step.
    EXPECT_FLOAT_EQ(o->shield_quadrant[2], 90.0f - 2.25f);
    EXPECT_FLOAT_EQ(o->shield_quadrant[0], 30.0f + 2.25f);
    // Smart management moves a whole step of the new mean (46.125).
    smart(AIPF_SMART_SHIELD_MANAGEMENT, true);
    // Called directly, so neither the stamp nor the time of the hit matters. Three quadrants rose
    // by 2.25 and one fell by it, which took the sum from 180 to 184.5 and the mean to 46.125. The
    // whole step is a fifth of that, 9.225.
    ai_balance_shields(o);
    EXPECT_NEAR(o->shield_quadrant[2], 87.75f - 0.2f * 46.125f, 1e-3f);
    EXPECT_NEAR(o->shield_quadrant[0], 32.25f + 0.2f * 46.125f, 1e-3f);
    // Full shields stay as they are.
    for (float &q : o->shield_quadrant) {
        q = m;
    }
    ai_balance_shields(o);
    EXPECT_FLOAT_EQ(o->shield_quadrant[1], m);
}

TEST_F(AiUpkeepTest, ShieldManagementIsPacedByClassAndSkill)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int player = spawn("Test Fighter", 0.0f, 0.0f, 9000.0f, hostile_);
    // The player's team decides which delay applies, so the player globals have to point at a real
    // ship. It begins as an enemy of the ship under test.
    player_obj = world.obj(player);
    Player_ship = world.ship_of(player);
    ai_info *aip = world.ai_of(me);
    const ai_profile *p = Mission_info.ai_profile;
    struct row {
        int skill;
        int ai_class;
        float expected_s;  // (D + ((3N - 3k - 3) div (N - 1)) x D), N = 4
    };
    // Friendly to the player: the Medium delay whatever the skill. Enemy of
    // it: the skill's delay.
    for (const row &r : {row{4, 0, p->shield_manage_delay[4] * 4.0f}, row{4, 3, p->shield_manage_delay[4]},
                         row{0, 1, p->shield_manage_delay[0] * 3.0f}}) {
        // The division is on integers. Class 0 gives 9 div 3 = 3 and so 4 x D, class 1 gives 6 div
        // 3 = 2 and so 3 x D, class 3 gives 0 and so D. Higher classes therefore manage their
        // shields more often.
        game_skill_level = r.skill;
        aip->ai_class = r.ai_class;
        aip->shield_balance_stamp = timestamp(0);
        ai_manage_shields(world.obj(me), aip);
        EXPECT_NEAR(timestamp_until(aip->shield_balance_stamp), r.expected_s * 1000.0f, 1.0f);
    }
    // Now both are on one team. The skill stays at 4, yet the delay of level 2 is expected.
    world.ship_of(player)->team = friendly_;
    game_skill_level = 4;
    aip->ai_class = 3;
    aip->shield_balance_stamp = timestamp(0);
    ai_manage_shields(world.obj(me), aip);
    EXPECT_NEAR(timestamp_until(aip->shield_balance_stamp), p->shield_manage_delay[2] * 1000.0f, 1.0f);

    // A single AI class: the base delay alone.
    const int saved = Num_ai_classes;
    // With one class the divisor N - 1 would be zero, so the class term has to be left out. The
    // count is a global that the fixture does not restore, hence it is put back before the check.
    Num_ai_classes = 1;
    aip->ai_class = 0;
    aip->shield_balance_stamp = timestamp(0);
    ai_manage_shields(world.obj(me), aip);
    Num_ai_classes = saved;
    EXPECT_NEAR(timestamp_until(aip->shield_balance_stamp), p->shield_manage_delay[2] * 1000.0f, 1.0f);
}

TEST_F(AiUpkeepTest, LethalityGrowsWithDamageDoneToEnemies)
{
    const int shooter = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int victim = spawn("Test Fighter", 0.0f, 0.0f, 500.0f, hostile_);
    const int mate = spawn("Test Fighter", 0.0f, 100.0f, 500.0f, friendly_);
    // The shot's parent is the only link to the shooter. The calls below pass just the victim and
    // the shot, and the credit must still reach the shooter's AI.
    const int shot = missile_at("Test Laser", shooter, {0.0f, 0.0f, 400.0f}, victim);
    ai_info *aip = world.ai_of(shooter);
    aip->lethality = 0.0f;
    ai_update_lethality(world.obj(victim), &obj_array[shot], 100.0f);
    EXPECT_FLOAT_EQ(aip->lethality, 2.5f);
    ai_update_lethality(world.obj(mate), &obj_array[shot], 100.0f);  // a friend hit
    EXPECT_FLOAT_EQ(aip->lethality, 2.5f);
    // 100 damage added 2.5, so at that rate this would add 25000; the value stops at 110. The
    // large negative damage after it shows the lower limit of 0.
    ai_update_lethality(world.obj(victim), &obj_array[shot], 1.0e6f);
    EXPECT_FLOAT_EQ(aip->lethality, 110.0f);
    ai_update_lethality(world.obj(victim), &obj_array[shot], -1.0e7f);
    EXPECT_FLOAT_EQ(aip->lethality, 0.0f);
}

TEST_F(AiUpkeepTest, RearmNeedCountsDamageAndAmmunition)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    object *o = world.obj(me);
    ship *s = world.ship_of(me);
    EXPECT_EQ(ai_rearm_need(o), 0);
    // Half the missiles gone: int(0.5 x 3) = 1.
    s->weapons.secondary_bank_ammo[0] /= 2;
    EXPECT_EQ(ai_rearm_need(o), 1);
    // Engines destroyed: 6; sensors at a quarter: int(0.75 x 3) = 2.
    for (ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
        if (ss->system_info->type == SUBSYSTEM_ENGINE) {
            ss->current_hits = 0.0f;
        }
        if (ss->system_info->type == SUBSYSTEM_SENSORS) {
            ss->current_hits = ss->max_hits / 4.0f;
        }
    }
    // The hits were written straight into the subsystems, so the totals kept on the ship are stale
    // until they are recalculated.
    ship_recalc_subsys_totals(s);
    EXPECT_EQ(ai_rearm_need(o), 1 + 6 + 2);
    // With hull repairs, a hull at half adds 3.
    Mission_info.flags |= MISSION_FLAG_SUPPORT_REPAIRS_HULL;
    // The parts simply add up: 1 + 6 + 2 = 9 before, 12 with the hull.
    o->hull_strength = s->ship_max_hull_strength / 2.0f;
    EXPECT_EQ(ai_rearm_need(o), 1 + 6 + 2 + 3);
}

TEST_F(AiUpkeepTest, SecondaryChoiceByWeaponFlags)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    ship_weapon *sw = &world.ship_of(me)->weapons;
    ai_info *aip = world.ai_of(me);
    struct row {
        const char *name;
        const char *banks[4];
        uint p1, p2;
        bool smart;
        int expected;
    };
    // p1 is the first wish and p2 the second. In the first row the missile in bank 0 already meets
    // p2, yet the torpedo in bank 1 wins by meeting p1. In the second row nothing meets p1, both
    // missiles meet p2, and the later bank is taken. An expected -1 means no bank is acceptable,
    // not that the old one stays.
    const row rows[] = {
        {"first priority wins outright", {"Test Missile", "Test Torpedo", "Test Rocket", nullptr},
         WCF_HUGE, WCF_HOMING_HEAT, false, 1},
        {"the last second-priority match", {"Test Missile", "Test Rocket", "Test Missile", nullptr},
         WCF_PUNCTURE, WCF_HOMING_HEAT, false, 2},
        {"huge and bomber weapons are avoided unless asked", {"Test Torpedo", "Test Bomb", "Test Rocket", nullptr},
         WCF_HOMING_HEAT, 0, false, 2},
        {"smart with no wishes avoids homing and huge", {"Test Missile", "Test Torpedo", nullptr, nullptr},
         0, 0, true, -1},
        {"smart with no wishes takes a dumb rocket", {"Test Missile", "Test Torpedo", "Test Rocket", nullptr},
         0, 0, true, 2},
        {"plain selection falls back to the first unavoided bank", {"Test Torpedo", "Test Missile", nullptr, nullptr},
         WCF_PUNCTURE, 0, false, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        smart(AIPF_SMART_SECONDARY_WEAPON_SELECTION, r.smart);
        sw->num_secondary_banks = 0;
        for (const char *b : r.banks) {
            if (b) {
                sw->secondary_bank_weapons[sw->num_secondary_banks] = wc(b);
                // Every bank gets ammunition, because an empty one would be passed over whatever
                // its flags.
                sw->secondary_bank_ammo[sw->num_secondary_banks] = 5;
                sw->num_secondary_banks++;
            }
        }
        sw->current_secondary_bank = 0;
        ai_select_secondary_by_flags(world.obj(me), sw, r.p1, r.p2);
        EXPECT_EQ(sw->current_secondary_bank, r.expected);
    }
    // An empty bank is never chosen; a new choice resets the lock, the same
    // one does not.
    smart(AIPF_SMART_SECONDARY_WEAPON_SELECTION, false);
    sw->num_secondary_banks = 2;
    sw->secondary_bank_weapons[0] = wc("Test Missile");
    sw->secondary_bank_weapons[1] = wc("Test Rocket");
    // The homing missile is the one asked for but has no rounds, so the rocket is taken although
    // it does not match the wish.
    sw->secondary_bank_ammo[0] = 0;
    sw->secondary_bank_ammo[1] = 5;
    sw->current_secondary_bank = 0;
    aip->aspect_lock_age = 2.0f;
    aip->target_locked = 1;
    ai_select_secondary_by_flags(world.obj(me), sw, WCF_HOMING_HEAT, 0);
    EXPECT_EQ(sw->current_secondary_bank, 1);
    EXPECT_EQ(aip->target_locked, 0);
    // The age is set again because the change of bank touched the lock. The second call picks bank
    // 1 once more, so the value must survive; otherwise repeated selection would keep a lock from
    // ever building up.
    aip->aspect_lock_age = 2.0f;
    ai_select_secondary_by_flags(world.obj(me), sw, WCF_HOMING_HEAT, 0);
    EXPECT_FLOAT_EQ(aip->aspect_lock_age, 2.0f);
    // Rapid dumbfire: a quick unguided rocket marks fast secondary fire.
    EXPECT_FALSE(aip->flags & AI_FLAG_FAST_SECONDARY_FIRE);
    smart(AIPF_ALLOW_RAPID_SECONDARY_DUMBFIRE, true);
    // The rocket is still the choice, as bank 0 is empty. Only the profile flag differs from the
    // calls before, which left fast fire unmarked.
    ai_select_secondary_by_flags(world.obj(me), sw, 0, 0);
    EXPECT_TRUE(aip->flags & AI_FLAG_FAST_SECONDARY_FIRE);
}

TEST_F(AiUpkeepTest, AfterburnerPermissionBySlotsOfFourSeconds)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    // The counts expected for each class below hold for four classes only, so the test stops here
    // if the table differs.
    ASSERT_EQ(Num_ai_classes, 4);
    for (int cls = 0; cls < 4; cls++) {
        SCOPED_TRACE(cls);
        aip->ai_class = cls;
        int allowed = 0;
        for (int slot = 0; slot < 12; slot++) {
            // Shifting by 18 bits makes each slot four seconds long, and the extra 5 ticks place
            // the clock just inside it.
            mission_time = (fix)(slot << 18) + 5;
            const bool may = ai_may_use_afterburner(world.obj(me), aip);
            if (cls == 1) {
                // Class 1 may burn in one slot out of three. Adding the object index staggers
                // ships so that they do not all burn together. Twelve slots hold four full rounds,
                // so the total is 4 whatever the index.
                EXPECT_EQ(may, (me + slot) % 3 == 0) << slot;
            }
            allowed += may ? 1 : 0;
        }
        EXPECT_EQ(allowed, cls == 0 ? 0 : (cls == 1 ? 4 : 12));
    }
    // Not right up behind the player of its own team.
    const int player = spawn("Test Fighter", 0.0f, 0.0f, 100.0f, hostile_);
    player_obj = world.obj(player);
    Player_ship = world.ship_of(player);
    aip->ai_class = 3;
    // Class 3 was allowed in all the slots tried, and the clock still stands in the last of them,
    // so the refusal comes from the player 100 units away. At 300 units the permission returns.
    EXPECT_FALSE(ai_may_use_afterburner(world.obj(me), aip));
    world.obj(player)->pos.z = 300.0f;
    EXPECT_TRUE(ai_may_use_afterburner(world.obj(me), aip));
}

}  // namespace
