// Missiles of the bundled data set in the test world, stepped through the
// real per-frame passes: a heat seeker turns after a fighter flying off at
// an angle and hits it (the missile ends and the fighter loses strength); seekers turn at their class's rate; a decoy the fighter drops draws missiles off at the rate its
// effectiveness gives.

#include "support/test_world.h"

#include "ai/ai_internal.h"
#include "corvessan2/corvessan2.h"
#include "ai/ai_profiles.h"
#include "mission/missionparse.h"
#include "object/objcollide.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// What the ship has left to lose: hull and shields.
float strength(int objnum)
{
    return obj_array[objnum].hull_strength + obj_get_shield_strength(&obj_array[objnum]);
}

// Whether the missile of that signature has ended.
bool missile_gone(int objnum, int sig)
{
    return obj_array[objnum].signature != sig || obj_array[objnum].type != OBJ_WEAPON ||
           (obj_array[objnum].flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

class MissileWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        Debug_cmeasures_enabled = 1;
    }
    void TearDown() override
    {
    }
    // A fighter of the bundled set at pos facing along dir.
    int fighter(const char *cls, const vec3d &pos, const vec3d &dir, int team)
    {
        vec3d f = dir;
        vec3d_normalize(&f);
        matrix m;
        matrix_from_vectors(&m, &f, nullptr, nullptr);
        const int objnum = world.create_ship(cls, pos, &m, team);
        EXPECT_GE(objnum, 0) << cls;
        return objnum;
    }
    // A missile of the class launched from the shooter's nose at the target,
    // locked.
    int launch(const char *cls, int shooter, int target)
    {
        const object *s = &obj_array[shooter];
        vec3d pos;
        vec3d_scale_add(&pos, &s->pos, &s->orient.fvec, s->radius + 5.0f);
        const int m = weapon_create(&pos, &s->orient, weapon_class_lookup_by_name(cls), shooter);
        EXPECT_GE(m, 0);
        weapon_set_homing_target(m, shooter, target, 1, nullptr);
        return m;
    }

    testworld::TestWorld world;
};

TEST_F(MissileWorldTest, AHeatSeekerTurnsAfterAFleeingFighterAndHitsIt)
{
    world.level_start(3);
    const int shooter = fighter("Kestrel", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0);
    const int target = fighter("Heron", {0.0f, 0.0f, 300.0f}, {1.0f, 0.0f, 1.0f}, 1);
    world.hold_throttle(target, 1.0f);
    world.step(10);
    const int m = launch("Hornet Missile", shooter, target);
    const int sig = obj_array[m].signature;
    const float before = strength(target);
    float most_sideways = 0.0f;
    bool hit = false;
    for (int frame = 0; frame < 30 * 8 && !hit; frame++) {
        world.step(1);
        const object *mo = &obj_array[m];
        if (mo->signature == sig && mo->type == OBJ_WEAPON) {
            most_sideways = std::max(most_sideways, mo->orient.fvec.x);
        }
        hit = missile_gone(m, sig) && strength(target) < before;
    }
    EXPECT_TRUE(hit);
    // It had to turn well toward the fighter's course to catch it.
    EXPECT_GT(most_sideways, 0.5f);
}

// A heat seeker and an aspect seeker launched straight ahead at a fighter
// that crosses 45 degrees to the right: each swings round at the full rate
// its class's turn time gives (a full turn in "+Turn Time:" seconds), no
// faster, and hits.
TEST_F(MissileWorldTest, SeekersTurnAtTheirClassRateOntoACrossingTarget)
{
    const char *const classes[] = {"Hornet Missile", "Lance Missile"};
    for (const char *cls : classes) {
        SCOPED_TRACE(cls);
        world.level_start(4);
        const int shooter = fighter("Kestrel", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0);
        const int target = fighter("Heron", {250.0f, 0.0f, 250.0f}, {1.0f, 0.0f, 0.0f}, 1);
        world.hold_throttle(shooter, 0.0f);
        world.hold_throttle(target, 1.0f);
        const int m = launch(cls, shooter, target);
        const int sig = obj_array[m].signature;
        const float before = strength(target);
        const weapon_class_info &wc = Weapon_classes[Weapons[obj_array[m].instance].weapon_info_index];
        const float class_rate = 6.2831853f / wc.turn_time;
        const float frametime = 1.0f / 30.0f;
        vec3d last = obj_array[m].orient.fvec;
        float fastest = 0.0f;
        bool hit = false;
        for (int frame = 0; frame < 30 * 6 && !hit; frame++) {
            world.step(1, frametime);
            const object *mo = &obj_array[m];
            if (mo->signature == sig && mo->type == OBJ_WEAPON) {
                const float d = std::min(1.0f, std::max(-1.0f, vec3d_dot(&last, &mo->orient.fvec)));
                fastest = std::max(fastest, acosf(d) / frametime);
                last = mo->orient.fvec;
            }
            hit = missile_gone(m, sig) && strength(target) < before;
        }
        EXPECT_TRUE(hit);
        EXPECT_GT(fastest, 0.85f * class_rate);
        EXPECT_LT(fastest, 1.1f * class_rate);
    }
}

// The skill level caps how many missiles hunt one ship: a heat seeker
// looking for a target passes over any ship (not only the player's) that
// already has more homing on it than the profile allows.
TEST_F(MissileWorldTest, AHeatSeekerPassesOverAShipHuntedByTooManyMissiles)
{
    // The profiles are read once per run; a test before may have emptied
    // them.
    if (Num_ai_profiles == 0) {
        ai_profiles_parse(nullptr);
    }
    for (int extra : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "cap + " << extra);
        world.level_start(5);
        ASSERT_NE(Mission_info.ai_profile, nullptr);
        const int saved_skill = game_skill_level;
        game_skill_level = 2;
        const int cap = Mission_info.ai_profile->max_missiles_locked_on_player[2];
        const int shooter = fighter("Kestrel", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0);
        const int target = fighter("Heron", {0.0f, 0.0f, 900.0f}, {0.0f, 0.0f, 1.0f}, 1);
        world.hold_throttle(shooter, 0.0f);
        world.hold_throttle(target, 0.0f);
        for (int i = 0; i < cap + extra; i++) {
            launch("Hornet Missile", shooter, target);
        }
        // A heat seeker fired without a target, looking for one.
        const object *s = &obj_array[shooter];
        vec3d pos;
        vec3d_scale_add(&pos, &s->pos, &s->orient.fvec, s->radius + 5.0f);
        pos.x += 10.0f;
        const int free_m = weapon_create(&pos, &s->orient, weapon_class_lookup_by_name("Hornet Missile"), shooter);
        ASSERT_GE(free_m, 0);
        world.step(30);
        const weapon_instance &w = Weapons[obj_array[free_m].instance];
        ASSERT_EQ(obj_array[free_m].type, OBJ_WEAPON);
        const bool homes_on_target = w.homing_object == &obj_array[target];
        EXPECT_EQ(homes_on_target, extra == 0);
        game_skill_level = saved_skill;
    }
}

TEST_F(MissileWorldTest, ADroppedDecoyDrawsMissilesOffAtItsRate)
{
    // The decoy's heat effectiveness 0.6 against seeker strength 1.
    const int runs = 40;
    int drawn = 0;
    for (int run = 0; run < runs; run++) {
        world.level_start(100 + run);
        const int shooter = fighter("Kestrel", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0);
        const int target = fighter("Heron", {0.0f, 0.0f, 420.0f}, {0.0f, 0.0f, 1.0f}, 1);
        world.step(2);
        const int m = launch("Hornet Missile", shooter, target);
        obj_array[m].pos.z = 250.0f;
        ASSERT_EQ(ship_launch_countermeasure(&obj_array[target], -1), 1);
        world.step(3);
        const weapon_instance &wp = Weapons[obj_array[m].instance];
        const object *homing = wp.homing_object;
        if (homing != &obj_used_list && homing->type == OBJ_WEAPON &&
            (Weapon_classes[Weapons[homing->instance].weapon_info_index].flags & WCF_COUNTERMEASURE)) {
            drawn++;
        }
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_SHIP) {
                obj_delete(i);
            }
        }
    }
    EXPECT_GE(drawn, 16);
    EXPECT_LE(drawn, 32);
}

}  // namespace
