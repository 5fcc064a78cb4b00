// The live-weapon tests' world: the fixture ships plus weapon classes of
// every kind the creation code treats apart, a small missile model, and the
// default shockwave animation, in the headless test world.
#ifndef TEST_WEAPON_WEAPON_WORLD_H
#define TEST_WEAPON_WEAPON_WORLD_H

#include "support/test_world.h"

#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace weapontest {

// The tests compare against these numbers directly, such as the laser's velocity of 300 or the
// bomb's lifetime of 10, so a change here needs the same change there. What a class leaves out
// matters as much: Test Gun and Remote Bomb have no model or head radius and so show the default
// radii.
inline const char *live_weapons_tbl()
{
    // Cluster names Cluster Child before that class is defined, so the table also relies on spawn
    // names being resolved once the entries are read.
    return "#Primary Weapons\n"
           "$Name: Test Laser\n"
           "@Laser Bitmap: testbolt\n"
           "@Laser Glow: testglow\n"
           "@Laser Color: 255 255 255\n"
           "@Laser Color2: 255 0 0\n"
           "@Laser Length: 10.0\n"
           "@Laser Head Radius: 0.75\n"
           "@Laser Tail Radius: 0.5\n"
           "$Mass: 0.2\n"
           "$Velocity: 300\n"
           "$Damage: 12\n"
           "$Lifetime: 2\n"
           "$Name: Test Gun\n"
           "$Velocity: 250\n"
           "$Lifetime: 2\n"
           "$Flags: ( \"ballistic\" )\n"
           "$Name: Fof Laser\n"
           "@Laser Bitmap: testbolt\n"
           "$Velocity: 300\n"
           "$Lifetime: 2\n"
           "$FOF: 10\n"
           "$Name: Flak Shell\n"
           "$Velocity: 200\n"
           "$Lifetime: 2\n"
           "$Flags: ( \"Flak\" )\n"
           "$Name: Glass Laser\n"
           "@Laser Bitmap: testbolt\n"
           "@Laser Glow: testglow\n"
           "@Laser Color: 0 200 100\n"
           "$Velocity: 300\n"
           "$Lifetime: 2\n"
           "$Transparent:\n"
           "+Alpha: 1.0\n"
           "+Alpha Min: 0.5\n"
           "+Alpha Cycle: 0.1\n"
           "$Name: Glow Only\n"
           "@Laser Glow: testglow\n"
           "$Velocity: 300\n"
           "$Lifetime: 2\n"
           "#End\n"
           "#Secondary Weapons\n"
           "$Name: Test Missile\n"
           "$Model file: testmissile.tof\n"
           "$Mass: 2\n"
           "$Velocity: 100\n"
           "$Damage: 40\n"
           "$Lifetime: 5\n"
           "$Name: Heat Missile\n"
           "$Model file: testmissile.tof\n"
           "$Velocity: 120\n"
           "$Lifetime: 5\n"
           "$Homing: YES\n"
           "+Type: HEAT\n"
           "+Turn Time: 1.0\n"
           "+View Cone: 90\n"
           "$Name: Ranged Missile\n"
           "$Velocity: 100\n"
           "$Lifetime Min: 2\n"
           "$Lifetime Max: 4\n"
           "$Name: Zero Min Missile\n"
           "$Velocity: 100\n"
           "$Lifetime Min: 0\n"
           "$Lifetime Max: 5\n"
           "$Name: One Min Missile\n"
           "$Velocity: 100\n"
           "$Lifetime Min: 1\n"
           "$Lifetime Max: 4\n"
           "$Name: Max Only Missile\n"
           "$Velocity: 100\n"
           "$Lifetime Max: 3\n"
           "$Name: Remote Bomb\n"
           "$Velocity: 60\n"
           "$Lifetime: 10\n"
           "$Flags: ( \"Remote Detonate\" \"Bomb\" )\n"
           "$Name: Cluster\n"
           "$Velocity: 80\n"
           "$Lifetime: 4\n"
           "$Flags: ( \"Spawn Cluster Child,3\" )\n"
           "$Name: Trail Missile\n"
           "$Velocity: 90\n"
           "$Lifetime: 4\n"
           "$Trail:\n"
           "+Start Width: 2.0\n"
           "+End Width: 0.5\n"
           "+Start Alpha: 1.0\n"
           "+End Alpha: 0.0\n"
           "+Max Life: 1.0\n"
           "+Bitmap: testtrail\n"
           "$Name: Spew Missile\n"
           "$Velocity: 100\n"
           "$Lifetime: 4\n"
           "$Flags: ( \"Particle Spew\" )\n"
           "$Pspew:\n"
           "+Count: 3\n"
           "+Time: 100\n"
           "+Vel: 0.5\n"
           "+Radius: 1.5\n"
           "+Life: 0.3\n"
           "+Scale: 1.0\n"
           "+Bitmap: nospew\n"
           "$Name: Cluster Child\n"
           "$Velocity: 80\n"
           "$Lifetime: 2\n"
           "$Flags: ( \"child\" )\n"
           "#End\n"
           "#Beam Weapons\n"
           "$Name: Test Beam\n"
           "$Velocity: 1000\n"
           "$Lifetime: 1\n"
           "$Flags: ( \"beam\" )\n"
           "#End\n"
           "$Player Weapon Precedence: ( \"Test Laser\" )\n";
}

// A world with the fixture ships, the classes above and their pictures
// (still images of the text-header reader), started with a level.
class LiveWeaponTest : public ::testing::Test {
protected:
    // Tables, model and pictures are written first because the start reads them, and the level can
    // begin only in a started world. If the start fails, ASSERT_TRUE leaves here and the test body
    // is not run.
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        world.table("weapons.tbl", live_weapons_tbl());
        world.model("testmissile.tof", "version 2117\nsubmodel hull\n  box 1 1 4\nend\ndetail hull\n");
        // These are the bitmap, glow and trail names used in the table; nospew gets no picture
        // here.
        for (const char *name : {"testbolt", "testglow", "testtrail"}) {
            world.tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
        }
        ASSERT_TRUE(world.start());
        world.level_start();
    }

public:
    // An unknown name is reported but does not stop the test, because ASSERT_GE cannot be used in
    // a function that returns a value. The caller then gets a negative index and must not use it
    // on Weapon_classes.
    int cls(const char *name)
    {
        const int index = weapon_class_lookup_by_name(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    // By default the weapon has no parent, sits at the origin and faces +z. The result is the
    // object number, or -1 when creation is refused, so check it before passing it to wp_of.
    int create(const char *name, const vec3d &pos = {0.0f, 0.0f, 0.0f}, int parent = -1,
               const matrix *orient = nullptr)
    {
        return weapon_create(&pos, orient, cls(name), parent);
    }
    // Goes from the object through its instance to the weapon slot. The reference is to the slot
    // itself, not a copy: once the weapon is deleted, it shows whatever the slot holds next.
    weapon_instance &wp_of(int objnum) { return Weapons[obj_array[objnum].instance]; }
    // The lives of count weapons of the class, each deleted after its
    // creation.
    std::vector<float> lives_of(const char *name, int count, int parent = -1)
    {
        std::vector<float> out;
        for (int i = 0; i < count; i++) {
            const int objnum = create(name, {0.0f, 0.0f, 0.0f}, parent);
            // Ends with a recorded failure and a shorter vector, so callers that loop over the
            // result still work.
            if (objnum < 0) {
                ADD_FAILURE() << name;
                break;
            }
            // The life has to be read before the deletion, which gives the slot back.
            out.push_back(wp_of(objnum).lifeleft);
            // With only one weapon live at a time, even 400 draws stay clear of the 345 live
            // weapons at which creation starts to free the slots of others.
            obj_delete(objnum);
        }
        return out;
    }

    // Googletest builds a new fixture object for each test, so each one gets its own world, torn
    // down with it.
    testworld::TestWorld world;
};

}  // namespace weapontest

#endif
