// The world of the swarm, corkscrew and subspace-strike tests: the fixture
// fighters of the test world with a swarm missile, two corkscrew missiles
// (homing and not), a strike missile and a warp hole of our own, and a game
// clock far from its start.
#ifndef TEST_WEAPON_SPECIAL_WORLD_H
#define TEST_WEAPON_SPECIAL_WORLD_H

#include "support/test_world.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "fireball/fireballs.h"
#include "fireball/fireballs_internal.h"
#include "io/timer.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace specialtest {

// Supplies the weapon table text and the base fixture that the suites including this header derive
// from. The fixture writes its tables and the warp animation to the world's tree, starts the
// world, then moves the clock. Its helpers work on the engine's global arrays and pass object
// numbers around: the number that ship_at or fire returns is what arm_secondary, wp and o take.
// Because those arrays and the warp hole type are global, TearDown has to put back what a test
// leaves in them.
inline const char *special_weapons_tbl()
{
    return "#Primary Weapons\n"
           "$Name: Test Laser\n"
           "$Velocity: 300\n"
           "$Lifetime: 2\n"
           "#End\n"
           "#Secondary Weapons\n"
           "$Name: Test Missile\n"
           "$Velocity: 100\n"
           "$Lifetime: 5\n"
           "$Name: Swarm Missile\n"
           "$Velocity: 100\n"
           "$Fire Wait: 2\n"
           "$Damage: 10\n"
           "$Lifetime: 20\n"
           "$Homing: YES\n"
           "+Type: HEAT\n"
           "+Turn Time: 1.0\n"
           "+View Cone: 120\n"
           "$Swarm: 4\n"
           "+SwarmWait: 0.15\n"
           "$Name: Screw Missile\n"
           "$Velocity: 100\n"
           "$Fire Wait: 2\n"
           "$Lifetime: 20\n"
           "$Homing: YES\n"
           "+Type: HEAT\n"
           "+Turn Time: 1.0\n"
           "+View Cone: 90\n"
           "$Flags: ( \"Corkscrew\" )\n"
           "$Corkscrew:\n"
           "+Num Fired: 4\n"
           "+Radius: 2\n"
           "+Fire Delay: 30\n"
           "+Counter rotate: NO\n"
           "+Twist: 5\n"
           "$Name: Plain Screw\n"
           "$Velocity: 100\n"
           "$Lifetime: 20\n"
           "$Flags: ( \"Corkscrew\" )\n"
           "$Corkscrew:\n"
           "+Num Fired: 2\n"
           "+Radius: 3\n"
           "+Counter rotate: YES\n"
           "+Twist: 4\n"
           "$Name: Strike Missile\n"
           "$Velocity: 150\n"
           "$Lifetime: 20\n"
           "$Homing: YES\n"
           "+Type: HEAT\n"
           "+Turn Time: 1.0\n"
           "+View Cone: 90\n"
           "#End\n"
           "$Player Weapon Precedence: ( \"Test Laser\" )\n";
}

class SpecialWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The special weapon text goes in after the fixture tables, and all files are in place
        // before start, when the world's files are indexed.
        testworld::write_fixture_tables(world);
        world.table("weapons.tbl", special_weapons_tbl());
        bmtest::make_ani(world.tree(), "data/effects/testwarp.ani", 8, 8, {{90, 90, 255}, {40, 40, 200}},
                         {"--fps", "10"});
        // A failed ASSERT leaves SetUp at this point; gtest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(world.start());
        world.level_start();
        // Both clocks are set to the same moment, 100000 ms and 100 s, and after level_start.
        // Helpers count on the large value: a fire stamp of 1 is then long past.
        timestamp_set_ticker(100000);
        mission_time = fl2f(100.0f);
        flFrametime = 1.0f / 30.0f;
        game_skill_level = 2;
    }
    void TearDown() override
    {
        // The entry is global and would otherwise carry this test's bitmap handle into the next
        // test.
        std::memset(&Fireball_types[FIREBALL_WARP], 0, sizeof(Fireball_types[FIREBALL_WARP]));
        game_mode = GM_NORMAL;
    }

public:
    // Warp holes of our own for the strikes (the test world reads no
    // fireball table).
    void define_warp_hole()
    {
        fireball_type *fbt = &Fireball_types[FIREBALL_WARP];
        std::memset(fbt, 0, sizeof(*fbt));
        fbt->lod_count = 1;
        std::snprintf(fbt->lod[0].filename, sizeof(fbt->lod[0].filename), "%s", "testwarp");
        fbt->lod[0].bitmap_id = bm_load_animation("testwarp", &fbt->lod[0].num_frames, &fbt->lod[0].fps, 0,
                                                  CF_TYPE_ANY);
        // ASSERT returns from this helper alone, so on failure the caller goes on, with the
        // fireball slots not reset.
        ASSERT_GE(fbt->lod[0].bitmap_id, 0);
        // The slots and the count are reset together, so that no slot looks taken while
        // Num_fireballs is 0.
        for (fireball &fb : Fireballs) {
            fb.objnum = -1;
        }
        Num_fireballs = 0;
    }
    int cls(const char *name)
    {
        const int index = weapon_class_lookup_by_name(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    // An unknown name has already failed the EXPECT in cls; the clamp turns its negative index
    // into 0, so the test goes on with class 0 instead of reading before the array.
    weapon_class_info &wc(const char *name) { return Weapon_classes[std::max(0, cls(name))]; }
    int ship_at(const vec3d &pos, int team, const char *name = nullptr, const matrix *orient = nullptr)
    {
        const int objnum = world.create_ship("Test Fighter", pos, orient, team, name);
        EXPECT_GE(objnum, 0);
        return objnum;
    }
    // Puts the class into the ship's first secondary bank and selects it.
    void arm_secondary(int objnum, const char *name, int ammo = 40)
    {
        ship *sp = world.ship_of(objnum);
        sp->weapons.secondary_bank_weapons[0] = cls(name);
        sp->weapons.secondary_bank_ammo[0] = ammo;
        sp->weapons.current_secondary_bank = 0;
        // The stamp is already past on the fixture's clock, so the bank can fire at once.
        sp->weapons.next_secondary_fire_stamp[0] = 1;
    }
    // A weapon of the class at pos heading along orient (null: +z), fired by
    // parent (-1 none), in the world at once and flying at full speed.
    int fire(const char *name, const vec3d &pos, int parent = -1, const matrix *orient = nullptr)
    {
        const int objnum = weapon_create(&pos, orient, cls(name), parent);
        EXPECT_GE(objnum, 0) << name;
        if (objnum >= 0) {
            obj_merge_created_list();
            object *o = &obj_array[objnum];
            // Velocity, desired velocity and speed are set together so that they agree: a Swarm
            // Missile heading along +z gets (0, 0, 100) and speed 100. last_pos is set to pos, so
            // the first frame's path starts where the missile is.
            const float speed = Weapon_classes[wp(objnum).weapon_info_index].max_speed;
            vec3d_copy_scale(&o->phys_info.vel, &o->orient.fvec, speed);
            o->phys_info.desired_vel = o->phys_info.vel;
            o->phys_info.speed = speed;
            o->last_pos = o->pos;
        }
        return objnum;
    }
    // Valid for weapon objects only: a ship's instance would pick an unrelated slot of Weapons.
    weapon_instance &wp(int objnum) { return Weapons[obj_array[objnum].instance]; }
    object *o(int objnum) { return &obj_array[objnum]; }
    // Live weapons of the class.
    int count_of(const char *name)
    {
        const int c = cls(name);
        int n = 0;
        for (int i = 0; i < MAX_WEAPONS; i++) {
            // The objnum test has to come before the flags are read, since a free slot holds a
            // negative number that must not index obj_array.
            if (Weapons[i].weapon_info_index == c && Weapons[i].objnum >= 0 &&
                !(obj_array[Weapons[i].objnum].flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
                n++;
            }
        }
        return n;
    }

    // Public so that helper functions outside the fixture classes can step it.
    testworld::TestWorld world;
};

}  // namespace specialtest

#endif
