// Shared set-up of the collision tests: the object world with collision
// pairs and ships, debris and asteroids on real models written by our model
// generator (a cube hull of a given half size, optionally inside a cube
// shield), the real owners of damage, impacts and notices, and helpers that
// read back what they produced.
#ifndef TEST_SUPPORT_COLLIDE_WORLD_H
#define TEST_SUPPORT_COLLIDE_WORLD_H

#include "support/object_world.h"
#include "support/played_sounds.h"
#include "support/test_util.h"

#include "object/objcollide.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A pair record outside the pool, for calling a handler directly.
obj_pair test_pair(int a, int b, int (*handler)(obj_pair *, float), int next_check_time);

// The weapon class slot of make_test_beam.
#define TEST_BEAM_CLASS 15

class CollideWorld : public ObjectWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // The model of a cube hull of half size hull (a single submodel, the
    // hull detail level) inside a cube shield of half size shield (0: no
    // shield), generated and loaded on first use.
    int cube_model(float hull, float shield = 0.0f);

    // A ship at pos of class and ship slot shipnum on a cube hull of half
    // size radius (no model for radius 0), merged onto the used ring. Its
    // class has no armour and 100 hull points; the object has the given mass
    // and no rotation.
    int make_test_ship(int shipnum, const vec3d &pos, float radius, float mass = 100.0f, uint class_flags = SCF_COLLIDES,
                       int team = 0);
    // Gives the ship a hull cube of half size hull and a shield cube of half
    // size shield (0: none).
    void set_ship_model(int objnum, float hull, float shield = 0.0f);
    // A weapon of class wclass in weapon slot slot, flying along +z at speed
    // from pos (last position one frame back), fired by parent (-1 none).
    int make_test_weapon(int slot, int wclass, const vec3d &pos, float speed, int parent = -1);
    // A debris piece or asteroid on a cube of half size radius at pos, with
    // 1000 hit points so that the hits of the tests do not break it.
    int make_test_debris(int slot, const vec3d &pos, float radius, float mass = 10.0f, int parent = -1);
    int make_test_asteroid(int slot, const vec3d &pos, float radius, float mass = 10.0f, int size = 0);

    // A beam object in beam slot slot, of a beam class (TEST_BEAM_CLASS)
    // that reaches everywhere, fired from (0, 0, -100) along +z.
    int make_test_beam(int slot, uint flags = OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES);

    // The live pair of the two objects, or null.
    obj_pair *find_pair(int a, int b);

    // What the owners produced (hull and shield strength are read off the
    // object itself).
    // Shield impact points queued this frame for the object, in its frame.
    std::vector<vec3d> shield_points(int objnum) const;
    // Hull spark positions of the ship, in its frame.
    std::vector<vec3d> hull_sparks(int objnum) const;
    // HUD messages shown since the last call.
    std::vector<std::string> hud_lines();
    // Opens the sound layer on OpenAL's null output over a tone for every
    // game sound; false (and the test skips) when the machine has none.
    bool start_sounds();
    // Game sounds started since the last call, by number.
    std::vector<int> sounds_started();

    player *saved_player = nullptr;
    bool saved = false;

private:
    std::unique_ptr<testutil::ScopedHome> home_;
    std::unique_ptr<testutil::TempDir> prog_;
    std::map<std::string, int> models_;
    std::unique_ptr<testutil::PlayedSounds> sounds_;
    int seen_lines_ = 0;
    int saved_class_count_ = 0;
    int saved_weapon_types_ = 0;
    std::vector<int> beams_;
    void restart_files();
};

#endif
