// Missiles of the bundled data set in the test world, stepped through the
// real per-frame passes: a heat seeker turns after a fighter flying off at
// an angle and hits it (by its hull or its blast, as the damage handed to
// the ship shows); a decoy the fighter drops draws missiles off at the rate its
// effectiveness gives.

#include "support/test_world.h"

#include "object/objcollide.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct weapon_hit {
    int ship;
    int weapon;
};

std::vector<weapon_hit> &hits()
{
    static std::vector<weapon_hit> recorded;
    return recorded;
}

void record_local_damage(object *ship_objp, object *other_objp, const vec3d *, float, int, int, int, const vec3d *)
{
    hits().push_back({OBJ_INDEX(ship_objp), other_objp ? OBJ_INDEX(other_objp) : -1});
}

void record_blast_damage(object *ship_objp, object *other_objp, const vec3d *, float)
{
    hits().push_back({OBJ_INDEX(ship_objp), other_objp ? OBJ_INDEX(other_objp) : -1});
}

class MissileWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        hits().clear();
        collide_hooks_reset();
        Collide_hooks.ship_apply_local_damage = record_local_damage;
        Collide_hooks.ship_apply_blast_damage = record_blast_damage;
        Debug_cmeasures_enabled = 1;
    }
    void TearDown() override
    {
        collide_hooks_reset();
        hits().clear();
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
    float most_sideways = 0.0f;
    bool hit = false;
    for (int frame = 0; frame < 30 * 8 && !hit; frame++) {
        world.step(1);
        const object *mo = &obj_array[m];
        if (mo->signature == sig && mo->type == OBJ_WEAPON) {
            most_sideways = std::max(most_sideways, mo->orient.fvec.x);
        }
        for (const weapon_hit &h : hits()) {
            hit = hit || (h.ship == target && h.weapon == m);
        }
    }
    EXPECT_TRUE(hit);
    // It had to turn well toward the fighter's course to catch it.
    EXPECT_GT(most_sideways, 0.5f);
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
