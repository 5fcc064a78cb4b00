// The AI's prediction queries on real ship models: the predicted hit of a
// moving object, a segment near an object, a swept sphere against a ship's
// model, and the blocked way ahead.

#include "support/collide_world.h"

#include "ai/ai.h"
#include "object/objectdock.h"
#include "ship/ship.h"

namespace {

class AiPredict : public CollideWorld {};

}  // namespace

TEST_F(AiPredict, WhereAnObjectWillBeAndWhatAPathMeets)
{
    const int mover = make_test_ship(0, {0, 0, 0}, 10.0f);
    const int other = make_test_ship(1, {0, 0, 100}, 10.0f);
    object *m = &obj_array[mover];
    object *o = &obj_array[other];
    m->phys_info.vel = {0, 0, 50};
    m->phys_info.speed = 50.0f;
    // In 1 s the mover passes within 50 of the other's centre: with scale 1
    // the radii sum is 20, so no; in 2 s it reaches it.
    EXPECT_EQ(collide_predict_hit(m, o, 1.0f, 1.0f), 0);
    EXPECT_EQ(collide_predict_hit(m, o, 2.0f, 1.0f), 1);
    EXPECT_EQ(collide_predict_hit(m, o, 1.0f, 3.0f), 1);
    // At rest only the distance counts.
    m->phys_info.speed = 0.0f;
    EXPECT_EQ(collide_predict_hit(m, o, 2.0f, 1.0f), 1);
    m->phys_info.vel = {0, 0, 0};
    EXPECT_EQ(collide_predict_hit(m, o, 2.0f, 1.0f), 0);

    const vec3d start = {-100, 0, 100};
    const vec3d end = {100, 0, 100};
    EXPECT_EQ(collide_segment_near_object(&start, &end, o, 1.0f), 1);
    const vec3d beside = {-100, 15, 100};
    const vec3d beside_end = {100, 15, 100};
    EXPECT_EQ(collide_segment_near_object(&beside, &beside_end, o, 1.0f), 0);
    EXPECT_EQ(collide_segment_near_object(&beside, &beside_end, o, 2.0f), 1);
    const vec3d short_end = {-50, 0, 100};
    EXPECT_EQ(collide_segment_near_object(&start, &short_end, o, 1.0f), 0);

    EXPECT_EQ(collide_line_with_ship_model(&start, &end, o, 1.0f), 1);
    EXPECT_EQ(collide_line_with_ship_model(&beside, &beside_end, o, 1.0f), 0);
    EXPECT_EQ(collide_line_with_ship_model(&beside, &beside_end, o, 6.0f), 1);
}

// With scale 0 the answer is the ships' contact test on a copy of the mover
// swept from its last position to where it will be; the other scales keep
// to the spheres.
TEST_F(AiPredict, ScaleZeroSweepsTheMoverAgainstTheOtherModel)
{
    struct Case {
        const char *what;
        vec3d from;
        vec3d vel;
        float time;
        int model_sweep;
        int spheres_scale_2;
    };
    // The mover is a cube of half size 2, the other one of half size 10 at
    // the origin: the spheres of scale 2 reach 24 from its centre.
    const Case cases[] = {
        {"head on, reaching it", {0, 0, -100}, {0, 0, 50}, 2.0f, 1, 1},
        {"head on, short of it", {0, 0, -100}, {0, 0, 50}, 1.0f, 0, 0},
        {"across its face", {-100, 5, 0}, {100, 0, 0}, 2.0f, 1, 1},
        {"near miss inside the spheres", {-100, 20, 0}, {100, 0, 0}, 2.0f, 0, 1},
        {"wide miss", {-100, 40, 0}, {100, 0, 0}, 2.0f, 0, 0},
        {"still, far away", {0, 0, -100}, {0, 0, 0}, 2.0f, 0, 0},
    };
    const int mover = make_test_ship(0, {0, 0, -100}, 2.0f, 100.0f, SCF_COLLIDES | SCF_FIGHTER, 0);
    const int other = make_test_ship(1, {0, 0, 0}, 10.0f, 100.0f, SCF_COLLIDES, 1);
    object *m = &obj_array[mover];
    object *o = &obj_array[other];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m->pos = c.from;
        m->last_pos = c.from;
        m->phys_info.vel = c.vel;
        m->phys_info.speed = vec3d_mag(&c.vel);
        EXPECT_EQ(collide_predict_hit(m, o, c.time, 0.0f), c.model_sweep);
        EXPECT_EQ(collide_predict_hit(m, o, c.time, 2.0f), c.spheres_scale_2);
        // Asking moves nothing and pushes no one.
        EXPECT_EQ(m->pos.z, c.from.z);
        EXPECT_EQ(m->phys_info.vel.x, c.vel.x);
        EXPECT_EQ(m->phys_info.vel.z, c.vel.z);
        EXPECT_EQ(o->phys_info.vel.x, 0.0f);
        EXPECT_EQ(o->phys_info.vel.z, 0.0f);
    }
}

TEST_F(AiPredict, PathBlockedByBigShipsAndAsteroids)
{
    const int self = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f, SCF_COLLIDES | SCF_FIGHTER);
    object *s = &obj_array[self];
    // A fighter ahead does not block; a cruiser does.
    const int fighter = make_test_ship(1, {0, 0, 120}, 30.0f, 100.0f, SCF_COLLIDES | SCF_FIGHTER);
    EXPECT_EQ(collide_path_blocked(s, 200.0f), 0);
    const int cruiser = make_test_ship(2, {0, 0, 150}, 30.0f, 1000.0f, SCF_COLLIDES | SCF_CRUISER);
    EXPECT_EQ(collide_path_blocked(s, 200.0f), 1);
    // Beyond the reach of the sweep it does not.
    obj_array[cruiser].pos = {0, 0, 400};
    EXPECT_EQ(collide_path_blocked(s, 200.0f), 0);
    // Docked to the ship it does not count.
    obj_array[cruiser].pos = {0, 0, 150};
    dock_link_objects(s, 0, &obj_array[cruiser], 0);
    EXPECT_EQ(collide_path_blocked(s, 200.0f), 0);
    dock_unlink_objects(s, &obj_array[cruiser]);
    obj_delete(cruiser);
    (void)fighter;

    // An asteroid in the stepped path (up to 2.5 d ahead) blocks a fighter
    // but not a big ship.
    const int rock = make_test_asteroid(0, {0, 0, 450}, 20.0f);
    EXPECT_EQ(collide_path_blocked(s, 200.0f), 1);
    obj_array[rock].pos = {60, 0, 300};
    EXPECT_EQ(collide_path_blocked(s, 200.0f), 0);
    obj_array[rock].pos = {0, 0, 300};
    Ship_classes[0].flags |= SCF_CORVETTE;
    EXPECT_EQ(collide_path_blocked(s, 200.0f), 0);
}
