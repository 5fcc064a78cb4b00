// The world of the weapon flight and impact tests: the fixture fighters of
// the test world with weapon classes of every kind the flight and impact
// code treats apart, a game clock far from its start, the sound layer on
// OpenAL's null output, and looks at what a weapon's end leaves behind (ships
// that lost strength or were pushed, asteroids hit, sounds started).
#ifndef TEST_WEAPON_WEAPON_FLIGHT_WORLD_H
#define TEST_WEAPON_WEAPON_FLIGHT_WORLD_H

#include "support/played_sounds.h"
#include "support/test_world.h"

#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "io/timer.h"
#include "object/objcollide.h"
#include "render/3d.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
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

// One outcome of a weapon's end, read back from the world: a ship that lost
// strength ("blast": value the hull and shield lost), a ship pushed
// ("whack": value the impulse, vec its direction times it), an asteroid
// hit ("asteroid": value the hull lost), a sound started ("sound": value the
// game sound number).
struct handed {
    std::string what;
    int obj = -1;
    float value = 0.0f;
    vec3d vec = {0.0f, 0.0f, 0.0f};
};

// What the ships and asteroids were at the last look.
struct seen_object {
    int signature = -1;
    float strength = 0.0f;
    vec3d vel = {0.0f, 0.0f, 0.0f};
};

inline std::map<int, seen_object> &seen_objects()
{
    static std::map<int, seen_object> seen;
    return seen;
}

inline std::unique_ptr<testutil::PlayedSounds> &flight_sounds()
{
    static std::unique_ptr<testutil::PlayedSounds> sounds;
    return sounds;
}

inline float strength_of(const object *o)
{
    return o->type == OBJ_SHIP ? o->hull_strength + obj_get_shield_strength(o) : o->hull_strength;
}

// Notes how every ship and asteroid stands now; later looks report changes
// from here. A ship that appears later starts at its full strength at rest.
inline void forget_handed()
{
    seen_objects().clear();
    for (int i = 0; i < MAX_OBJECTS; i++) {
        const object *o = &obj_array[i];
        if (o->type == OBJ_SHIP || o->type == OBJ_ASTEROID) {
            seen_objects()[i] = {o->signature, strength_of(o), o->phys_info.vel};
        }
    }
    if (flight_sounds()) {
        flight_sounds()->clear();
    }
}

// Sound numbers started since the last look, in channel order.
inline std::vector<int> sounds_played()
{
    std::vector<int> out;
    if (!flight_sounds()) {
        return out;
    }
    for (const std::string &file : flight_sounds()->started()) {
        for (int n = 0; n < Num_game_sounds; n++) {
            if (testutil::PlayedSounds::game_file(n) == file) {
                out.push_back(n);
                break;
            }
        }
    }
    return out;
}

// The changes of the kind since the last forget_handed, in object order.
inline std::vector<handed> handed_of(const std::string &what)
{
    std::vector<handed> out;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        const object *o = &obj_array[i];
        if (o->type != OBJ_SHIP && o->type != OBJ_ASTEROID) {
            continue;
        }
        const auto known = seen_objects().find(i);
        seen_object was;
        if (known != seen_objects().end() && known->second.signature == o->signature) {
            was = known->second;
        } else {
            was.strength = o->type == OBJ_SHIP ? Ships[o->instance].ship_max_hull_strength +
                                                     Ships[o->instance].ship_max_shield_strength
                                               : o->hull_strength;
        }
        handed h;
        h.obj = i;
        const float lost = was.strength - strength_of(o);
        if (what == "blast" && o->type == OBJ_SHIP && lost > 1e-4f) {
            h.what = what;
            h.value = lost;
            out.push_back(h);
        } else if (what == "asteroid" && o->type == OBJ_ASTEROID && lost > 1e-4f) {
            h.what = what;
            h.value = lost;
            out.push_back(h);
        } else if (what == "whack" && o->type == OBJ_SHIP) {
            vec3d dv;
            vec3d_sub(&dv, &o->phys_info.vel, &was.vel);
            if (vec3d_mag(&dv) > 1e-5f) {
                h.what = what;
                vec3d_copy_scale(&h.vec, &dv, o->phys_info.mass);
                h.value = vec3d_mag(&h.vec);
                out.push_back(h);
            }
        }
    }
    return out;
}

// Every change since the last look.
inline std::vector<handed> handed_on()
{
    std::vector<handed> out;
    for (const char *what : {"blast", "whack", "asteroid"}) {
        for (const handed &h : handed_of(what)) {
            out.push_back(h);
        }
    }
    for (int n : sounds_played()) {
        handed h;
        h.what = "sound";
        h.value = (float)n;
        out.push_back(h);
    }
    return out;
}

class FlightWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        testutil::write_tone_sounds(world.tree().game(), {"Holmar", "Olmaran", "Kethra"});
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
        r3d_eye_position = vmd_zero_vector;
        flight_sounds() = std::make_unique<testutil::PlayedSounds>();
        // Heard at any distance from the eye.
        for (int n = 0; n < Num_game_sounds; n++) {
            Snds[n].max = 100000.0f;
        }
        forget_handed();
    }
    void TearDown() override
    {
        flight_sounds().reset();
        seen_objects().clear();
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
