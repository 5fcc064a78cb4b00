// The world of the weapon flight and impact tests: the fixture fighters of
// the test world with weapon classes of every kind the flight and impact
// code treats apart, a game clock far from its start, and recorders in the
// collision services table for what a weapon's end hands on (blast damage,
// pushes, asteroid hits, 3-D sounds, HUD flashes).
#ifndef TEST_WEAPON_WEAPON_FLIGHT_WORLD_H
#define TEST_WEAPON_WEAPON_FLIGHT_WORLD_H

#include "support/test_world.h"

#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "object/objcollide.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flighttest {

inline const char *flight_weapons_tbl()
{
    return "#Primary Weapons\n"
           "$Name: Test Laser\n"
           "@Laser Bitmap: testbolt\n"
           "$Velocity: 300\n"
           "$Damage: 12\n"
           "$Lifetime: 2\n"
           "$Name: Test Gun\n"
           "$Velocity: 250\n"
           "$Lifetime: 2\n"
           "$Flags: ( \"ballistic\" )\n"
           "$Name: Flak Shell\n"
           "$Velocity: 200\n"
           "$Lifetime: 2\n"
           "$Flags: ( \"Flak\" )\n"
           "#End\n"
           "#Secondary Weapons\n"
           "$Name: Test Missile\n"
           "$Velocity: 100\n"
           "$Damage: 40\n"
           "$Lifetime: 5\n"
           "$Name: Heat Seeker\n"
           "$Velocity: 100\n"
           "$Damage: 50\n"
           "$Lifetime: 10\n"
           "$Homing: YES\n"
           "+Type: HEAT\n"
           "+Turn Time: 1.0\n"
           "+View Cone: 90\n"
           "$Name: Aspect Seeker\n"
           "$Velocity: 100\n"
           "$Damage: 50\n"
           "$Lifetime: 10\n"
           "$Homing: YES\n"
           "+Type: ASPECT\n"
           "+Turn Time: 1.0\n"
           "+View Cone: 60\n"
           "$Name: Blast Missile\n"
           "$Velocity: 100\n"
           "$Damage: 40\n"
           "$Shockwave damage: 80\n"
           "$Blast Force: 20\n"
           "$Inner Radius: 10\n"
           "$Outer Radius: 50\n"
           "$Lifetime: 5\n"
           "$Name: Cluster\n"
           "$Velocity: 80\n"
           "$Lifetime: 4\n"
           "$Flags: ( \"Spawn Cluster Child,4\" )\n"
           "$Spawn Angle: 30\n"
           "$Name: Cluster Child\n"
           "$Velocity: 80\n"
           "$Lifetime: 2\n"
           "$Flags: ( \"child\" )\n"
           "#End\n"
           "#Countermeasures\n"
           "$Name: Test Decoy\n"
           "$Velocity: 20\n"
           "$Lifetime: 4\n"
           "$Flags: ( \"countermeasure\" )\n"
           "$Countermeasure:\n"
           "+Heat Effectiveness: 1.0\n"
           "+Aspect Effectiveness: 0.5\n"
           "+Effective Radius: 300\n"
           "#End\n"
           "$Player Weapon Precedence: ( \"Test Laser\" )\n";
}

// One call a weapon's end made through the services table.
struct handed {
    std::string what;  // "blast", "whack", "asteroid", "sound", "flash"
    int obj = -1;
    int other = -1;
    float value = 0.0f;  // damage, push strength, sound number, milliseconds
    vec3d vec = {0.0f, 0.0f, 0.0f};
    std::string text;
};

inline std::vector<handed> &handed_on()
{
    static std::vector<handed> calls;
    return calls;
}

inline int objnum_or_none(const object *o)
{
    return o ? OBJ_INDEX(o) : -1;
}

inline void rec_blast(object *ship_objp, object *other_objp, const vec3d *centre, float damage)
{
    handed h;
    h.what = "blast";
    h.obj = objnum_or_none(ship_objp);
    h.other = objnum_or_none(other_objp);
    h.value = damage;
    h.vec = *centre;
    handed_on().push_back(h);
}

inline void rec_whack(const vec3d *impulse, const vec3d *, object *objp)
{
    handed h;
    h.what = "whack";
    h.obj = objnum_or_none(objp);
    h.value = vec3d_mag(impulse);
    h.vec = *impulse;
    handed_on().push_back(h);
}

inline void rec_asteroid(object *asteroid_obj, object *other_obj, const vec3d *, float damage)
{
    handed h;
    h.what = "asteroid";
    h.obj = objnum_or_none(asteroid_obj);
    h.other = objnum_or_none(other_obj);
    h.value = damage;
    handed_on().push_back(h);
}

inline int rec_sound(int game_sound, const vec3d *pos)
{
    handed h;
    h.what = "sound";
    h.value = (float)game_sound;
    h.vec = *pos;
    handed_on().push_back(h);
    return -1;
}

inline void rec_flash(const char *text, int ms)
{
    handed h;
    h.what = "flash";
    h.value = (float)ms;
    h.text = text ? text : "";
    handed_on().push_back(h);
}

inline std::vector<handed> handed_of(const std::string &what)
{
    std::vector<handed> out;
    for (const handed &h : handed_on()) {
        if (h.what == what) {
            out.push_back(h);
        }
    }
    return out;
}

// Sound numbers played since the last clear, in order.
inline std::vector<int> sounds_played()
{
    std::vector<int> out;
    for (const handed &h : handed_of("sound")) {
        out.push_back((int)h.value);
    }
    return out;
}

class FlightWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        world.table("weapons.tbl", flight_weapons_tbl());
        world.tree().write("data/maps/testbolt.tga", bmtest::header_text(16, 16, 16));
        ASSERT_TRUE(world.start());
        world.level_start();
        // Far from the clock's start, so stamps and ages in the past exist.
        timestamp_set_ticker(100000);
        mission_time = fl2f(100.0f);
        flFrametime = 1.0f / 30.0f;
        game_skill_level = 2;
        Weapon_impact_sound_stamp = 1;
        Weapon_flyby_stamp = 1;
        handed_on().clear();
        collide_hooks_reset();
        Collide_hooks.ship_apply_blast_damage = rec_blast;
        Collide_hooks.ship_apply_whack = rec_whack;
        Collide_hooks.asteroid_hit = rec_asteroid;
        Collide_hooks.play_3d_sound = rec_sound;
        Collide_hooks.hud_start_text_flash = rec_flash;
    }
    void TearDown() override
    {
        collide_hooks_reset();
        handed_on().clear();
        game_mode = GM_NORMAL;
    }

public:
    int cls(const char *name)
    {
        const int index = weapon_class_lookup_by_name(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    weapon_class_info &wc(const char *name)
    {
        const int index = cls(name);
        return Weapon_classes[index < 0 ? 0 : index];
    }
    // A ship of the fixture class at pos on a team, in the world at once.
    int ship_at(const vec3d &pos, int team, const char *class_name = "Test Fighter")
    {
        const int objnum = world.create_ship(class_name, pos, nullptr, team);
        EXPECT_GE(objnum, 0);
        return objnum;
    }
    // A weapon of the class at pos heading along orient (null: +z), fired
    // by parent (-1 none), in the world at once and flying at full speed.
    int fire(const char *name, const vec3d &pos, int parent = -1, const matrix *orient = nullptr)
    {
        const int objnum = weapon_create(&pos, orient, cls(name), parent);
        EXPECT_GE(objnum, 0) << name;
        if (objnum >= 0) {
            obj_merge_created_list();
            object *o = &obj_array[objnum];
            const float speed = Weapon_classes[wp(objnum).weapon_info_index].max_speed;
            vec3d_copy_scale(&o->phys_info.vel, &o->orient.fvec, speed);
            o->phys_info.desired_vel = o->phys_info.vel;
            o->phys_info.speed = speed;
            o->last_pos = o->pos;
        }
        return objnum;
    }
    weapon_instance &wp(int objnum) { return Weapons[obj_array[objnum].instance]; }
    // Makes the weapon seconds old on the mission clock.
    void set_age(int objnum, float seconds) { wp(objnum).creation_time = mission_time - fl2f(seconds); }
    object *o(int objnum) { return &obj_array[objnum]; }

    testworld::TestWorld world;
};

// An orientation whose forward vector is dir.
inline matrix facing(const vec3d &dir)
{
    matrix m;
    vec3d f = dir;
    vec3d_normalize(&f);
    matrix_from_vectors(&m, &f, nullptr, nullptr);
    return m;
}

}  // namespace flighttest

#endif
