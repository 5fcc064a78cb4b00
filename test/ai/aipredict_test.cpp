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
    // Scale 0 sweeps the mover's core sphere against the other's model.
    m->phys_info.vel = {0, 0, 50};
    m->last_pos = m->pos;
    EXPECT_EQ(collide_predict_hit(m, o, 1.0f, 0.0f), 0);
    EXPECT_EQ(collide_predict_hit(m, o, 2.0f, 0.0f), 1);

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
