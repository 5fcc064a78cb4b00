// Shared set-up of the collision tests: the object world with collision
// pairs, sphere-shaped stand-ins for model geometry (a model number maps to
// a hull sphere and an optional shield sphere), and recorders of the
// damage, impacts, notices and sounds the handlers cause.
#ifndef TEST_SUPPORT_COLLIDE_WORLD_H
#define TEST_SUPPORT_COLLIDE_WORLD_H

#include "support/object_world.h"

#include "object/objcollide.h"

#include <string>
#include <vector>

// Sphere radii of the stand-in models, by model number (0 = no geometry).
#define TEST_MAX_MODELS 128
extern float Test_model_hull_radius[TEST_MAX_MODELS];
extern float Test_model_shield_radius[TEST_MAX_MODELS];

// The sphere stand-in of model_collide: a ray or moving sphere against the
// hull sphere (MC_TEST_MODEL) or the shield sphere (MC_TEST_SHIELD) of the
// model, entering from outside only, answers in the model's frame like the
// real query.
int test_model_collide(model_collision_query *mc);
// Stand-in of the debris and asteroid model tests: the object is a sphere of
// its radius; with a collision record the contact of the two spheres is
// filled in relative to the heavy object.
int test_sphere_collision_test(object *target, object *other, vec3d *hitpos, collision_info *info);

// A pair record outside the pool, for calling a handler directly.
obj_pair test_pair(int a, int b, int (*handler)(obj_pair *), int next_check_time);

// One recorded call.
struct collide_event {
    std::string what;  // "damage", "blast", "impact", "debris_hit", "asteroid_hit", "whack",
                       // "flash", "message", "sound", "shield_hud", "wingman", "shield_point"
    int obj = -1;
    int other = -1;
    float value = 0.0f;  // damage, sound number, milliseconds, quadrant
    int quadrant = -1;
    int submodel = -1;
    vec3d point = {0.0f, 0.0f, 0.0f};
    std::string text;
};

extern std::vector<collide_event> Collide_events;

// Events of one kind, in order.
std::vector<collide_event> collide_events_of(const std::string &what);

class CollideWorld : public ObjectWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // A ship at pos of class and ship slot shipnum (model shipnum + 1 with a
    // hull sphere of radius), merged onto the used ring.
    int make_test_ship(int shipnum, const vec3d &pos, float radius, float mass = 100.0f, uint class_flags = SCF_COLLIDES,
                       int team = 0);
    // A weapon of class wclass in weapon slot slot, flying along +z at speed
    // from pos (last position one frame back), fired by parent (-1 none).
    int make_test_weapon(int slot, int wclass, const vec3d &pos, float speed, int parent = -1);
    // A debris piece or asteroid sphere at pos.
    int make_test_debris(int slot, const vec3d &pos, float radius, float mass = 10.0f, int parent = -1);
    int make_test_asteroid(int slot, const vec3d &pos, float radius, float mass = 10.0f, int size = 0);

    // The live pair of the two objects, or null.
    obj_pair *find_pair(int a, int b);

    player *saved_player = nullptr;
    bool saved = false;
};

#endif
