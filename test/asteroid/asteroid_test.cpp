// Asteroid fields in the headless test world: creation values by skill, the
// field's contents, wrap decisions, seeded creation on two "machines",
// throwing at a big ship, time to impact, hits with the explosion's blast,
// and the break-up into fragments.

#include "../ship/ship_damage_fixture.h"

#include "ai/ai_profiles.h"
#include "asteroid/asteroid.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "model/model.h"
#include "network/multiutil.h"
#include "object/objcollide.h"
#include "render/3d.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char ROCK_MODEL[] = "version 2117\nsubmodel rock\n  sphere 10 segments 8 rings 6\nend\ndetail rock\n";

class AsteroidTest : public shipdmgtest::ShipDamageTest {
protected:
    void SetUp() override
    {
        world.model("rock.tof", ROCK_MODEL);
        ShipDamageTest::SetUp();
        rock_model = model_load("rock.tof");
        ASSERT_GE(rock_model, 0);
        rock_radius = model_get_radius(rock_model);
        Asteroid_info.clear();
        // Three rocks, then a debris set: types 3 (small), 4, 5 (large).
        const float limits[6] = {1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f};
        for (int type = 0; type < 6; type++) {
            asteroid_info info;
            memset(&info, 0, sizeof(info));
            snprintf(info.name, sizeof(info.name), "type %d", type);
            info.speed_limit = limits[type];
            info.hit_points = 100.0f * (float)(type % 3 + 1);
            for (int v = 0; v < MAX_ASTEROID_VARIANTS; v++) {
                info.model_numbers[v] = rock_model;
                info.models[v] = model_get_polymodel(rock_model);
            }
            Asteroid_info.push_back(info);
        }
        Asteroids_enabled = 1;
        asteroid_level_init();
        memset(Asteroids, 0, sizeof(Asteroids));
        field_reset();
        r3d_eye_position = vmd_zero_vector;
        matrix_set_identity(&r3d_eye_matrix);
    }
    void TearDown() override
    {
        Asteroid_info.clear();
        Asteroids_enabled = 1;
        ShipDamageTest::TearDown();
    }

    void field_reset()
    {
        asteroid_field &f = Asteroid_field;
        memset(&f, 0, sizeof(f));
        f.box_min = {-1000.0f, -1000.0f, -1000.0f};
        f.box_max = {1000.0f, 1000.0f, 1000.0f};
        f.average_speed = 10.0f;
        f.drift_velocity = {0.0f, 0.0f, 10.0f};
        f.content_slots[0] = 0;
        f.content_slots[1] = f.content_slots[2] = -1;
    }
    asteroid *rec(const object *obj) { return &Asteroids[obj->instance]; }
    // Every asteroid object in use.
    std::vector<object *> rocks()
    {
        std::vector<object *> out;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_ASTEROID && !(obj_array[i].flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
                out.push_back(&obj_array[i]);
            }
        }
        return out;
    }

    int rock_model = -1;
    float rock_radius = 0.0f;
};

// Positions in the box and out of the inner box; speed, mass and hull by
// skill level.
TEST_F(AsteroidTest, CreationValuesBySkill)
{
    Asteroid_field.has_inner_box = 1;
    Asteroid_field.inner_box_min = {-500.0f, -500.0f, -500.0f};
    Asteroid_field.inner_box_max = {500.0f, 500.0f, 500.0f};
    for (int skill = 0; skill <= 4; skill++) {
        SCOPED_TRACE(skill);
        game_skill_level = skill;
        const float lo = 10.0f * ((float)skill / 5.0f + 0.5f);
        const float hi = 10.0f * (2.0f * (float)skill / 5.0f + 2.0f);
        for (int i = 0; i < 40; i++) {
            object *obj = asteroid_create(&Asteroid_field, 2, i % 3);
            ASSERT_NE(obj, nullptr);
            const vec3d &p = obj->pos;
            const bool inner = p.x > -500 && p.x < 500 && p.y > -500 && p.y < 500 && p.z > -500 && p.z < 500;
            EXPECT_FALSE(inner) << p.x << " " << p.y << " " << p.z;
            EXPECT_TRUE(std::fabs(p.x) <= 1500.0f && std::fabs(p.y) <= 1500.0f && std::fabs(p.z) <= 1500.0f);
            const float speed = vec3d_mag(&obj->phys_info.vel);
            EXPECT_GE(speed, lo - 1e-3f);
            EXPECT_LT(speed, hi + 1e-3f);
            EXPECT_FLOAT_EQ(obj->phys_info.desired_vel.x, obj->phys_info.vel.x);
            EXPECT_FLOAT_EQ(obj->phys_info.mass, 700.0f * rock_radius);
            EXPECT_FLOAT_EQ(obj->phys_info.I_body_inv.uvec.y, 1.0f / (700.0f * rock_radius * rock_radius));
            EXPECT_FLOAT_EQ(obj->hull_strength, ((float)skill / 5.0f + 0.8f) * 300.0f * 0.5f);
            const float spin = vec3d_mag(&obj->phys_info.rotvel);
            EXPECT_GE(spin, 0.1f - 1e-4f);
            EXPECT_LT(spin, 0.35f + 1e-4f);
            EXPECT_EQ(rec(obj)->type_index, 2);
            EXPECT_EQ(rec(obj)->variant, i % 3);
            obj_delete(OBJ_INDEX(obj));
        }
    }
    EXPECT_EQ(Num_asteroids, 0);
}

// A speed beyond twice the type's limit is halved until it is not, then cut
// by a quarter when still above the limit.
TEST_F(AsteroidTest, SpeedLimit)
{
    Asteroid_info[2].speed_limit = 4.0f;
    Asteroid_field.average_speed = 100.0f;
    for (int i = 0; i < 30; i++) {
        object *obj = asteroid_create(&Asteroid_field, 2, 0);
        ASSERT_NE(obj, nullptr);
        const float speed = vec3d_mag(&obj->phys_info.vel);
        EXPECT_LE(speed, 6.0f + 1e-3f);
        EXPECT_GT(speed, 0.0f);
    }
}

// Refusals: no field, types outside the list (a short table is not read
// past), bad variants, models not loaded; the record stays free.
TEST_F(AsteroidTest, CreationRefusals)
{
    Asteroid_info.resize(4);
    Asteroid_info[3].model_numbers[0] = -1;
    EXPECT_EQ(asteroid_create(nullptr, 0, 0), nullptr);
    EXPECT_EQ(asteroid_create(&Asteroid_field, -1, 0), nullptr);
    EXPECT_EQ(asteroid_create(&Asteroid_field, 4, 0), nullptr);
    EXPECT_EQ(asteroid_create(&Asteroid_field, 9, 0), nullptr);
    EXPECT_EQ(asteroid_create(&Asteroid_field, 0, 3), nullptr);
    EXPECT_EQ(asteroid_create(&Asteroid_field, 3, 0), nullptr);
    EXPECT_EQ(Num_asteroids, 0);
    for (const asteroid &a : Asteroids) {
        EXPECT_EQ(a.flags, 0);
    }
}

// The field's contents: large rocks of the allowed variants; debris weighted
// 8/4/1 by size; nothing for a field without usable types or while off.
TEST_F(AsteroidTest, FieldContents)
{
    Asteroid_field.initial_count = 30;
    Asteroid_field.content_slots[0] = -1;
    Asteroid_field.content_slots[1] = 1;
    asteroid_create_field();
    std::vector<object *> made = rocks();
    ASSERT_EQ(made.size(), 30u);
    for (object *obj : made) {
        EXPECT_EQ(rec(obj)->type_index, 2);
        EXPECT_EQ(rec(obj)->variant, 1);
        obj_delete(OBJ_INDEX(obj));
    }

    // Ship debris: type 3 (small) weighs 8, type 5 (large) 1.
    Asteroid_field.contents = FIELD_CONTENTS_SHIP_DEBRIS;
    Asteroid_field.initial_count = 200;
    Asteroid_field.content_slots[0] = 3;
    Asteroid_field.content_slots[1] = 5;
    Asteroid_field.content_slots[2] = -1;
    asteroid_create_field();
    made = rocks();
    ASSERT_EQ(made.size(), 200u);
    int small = 0;
    for (object *obj : made) {
        small += rec(obj)->type_index == 3;
        EXPECT_EQ(rec(obj)->variant, 0);
        obj_delete(OBJ_INDEX(obj));
    }
    EXPECT_GT(small, 150);
    EXPECT_LT(small, 200);

    // No usable type: nothing, and no endless loop.
    Asteroid_field.content_slots[0] = Asteroid_field.content_slots[1] = -1;
    asteroid_create_field();
    Asteroid_field.contents = FIELD_CONTENTS_ASTEROIDS;
    asteroid_create_field();
    EXPECT_TRUE(rocks().empty());

    // Switched off: no field.
    Asteroid_field.content_slots[0] = 0;
    Asteroids_enabled = 0;
    asteroid_create_field();
    EXPECT_TRUE(rocks().empty());
}

// Wrap decisions: (position, targeted, in view, count) -> stay, wrap,
// remove or turn back. The eye is at the origin looking along +z.
TEST_F(AsteroidTest, WrapDecisions)
{
    const int hunter = make("Dmg Fighter", false, 1, {0.0f, -3000.0f, 0.0f});
    enum Outcome { STAY, WRAP, REMOVE, REVERSE };
    struct Case {
        const char *name;
        vec3d pos;
        bool targeted;
        int count;  // Num_asteroids during the test
        Outcome outcome;
        vec3d wrapped;
    } cases[] = {
        {"inside the box", {100.0f, 0.0f, -500.0f}, false, 1, STAY, {}},
        {"out on +x behind the eye", {1100.0f, 0.0f, -500.0f}, false, 1, WRAP, {-900.0f, 0.0f, -500.0f}},
        {"out on -y behind the eye", {0.0f, -1200.0f, -500.0f}, false, 1, WRAP, {0.0f, 800.0f, -500.0f}},
        {"out but in plain view", {0.0f, 0.0f, 1100.0f}, false, 1, STAY, {}},
        {"out, beyond view distance", {0.0f, 0.0f, 3100.0f}, false, 1, WRAP, {0.0f, 0.0f, -900.0f}},
        {"out and targeted", {1100.0f, 0.0f, -500.0f}, true, 1, STAY, {}},
        {"out in a crowded field", {1100.0f, 0.0f, -500.0f}, false, 247, REMOVE, {}},
        {"would pop into view", {0.0f, 0.0f, -1100.0f}, false, 1, REVERSE, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pos.z > 3000.0f) {
            Asteroid_field.box_max.z = 3000.0f;
            Asteroid_field.box_min.z = -1000.0f;
        } else {
            field_reset();
        }
        object *obj = asteroid_create(&Asteroid_field, 2, 0);
        ASSERT_NE(obj, nullptr);
        obj->pos = c.pos;
        obj->phys_info.vel = {1.0f, 2.0f, 3.0f};
        obj->phys_info.desired_vel = obj->phys_info.vel;
        ai(hunter)->target_obj = c.targeted ? OBJ_INDEX(obj) : -1;
        const int saved = Num_asteroids;
        Num_asteroids = c.count;
        rec(obj)->next_wrap_check = timestamp(0);
        rec(obj)->next_target_check = timestamp(100000);
        rec(obj)->thrown_at_objnum = 5;
        asteroid_process(obj);
        Num_asteroids = saved;

        switch (c.outcome) {
        case STAY:
            EXPECT_FLOAT_EQ(obj->pos.x, c.pos.x);
            EXPECT_FLOAT_EQ(obj->pos.z, c.pos.z);
            EXPECT_EQ(obj->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
            break;
        case WRAP:
            EXPECT_NEAR(obj->pos.x, c.wrapped.x, 1e-3f);
            EXPECT_NEAR(obj->pos.y, c.wrapped.y, 1e-3f);
            EXPECT_NEAR(obj->pos.z, c.wrapped.z, 1e-3f);
            EXPECT_EQ(rec(obj)->thrown_at_objnum, -1);
            EXPECT_FLOAT_EQ(obj->phys_info.vel.z, 3.0f);
            break;
        case REMOVE:
            EXPECT_NE(obj->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
            break;
        case REVERSE:
            EXPECT_FLOAT_EQ(obj->pos.z, c.pos.z);
            EXPECT_FLOAT_EQ(obj->phys_info.vel.z, -3.0f);
            EXPECT_FLOAT_EQ(obj->phys_info.desired_vel.x, -1.0f);
            break;
        }
        obj_delete(OBJ_INDEX(obj));
    }
    ai(hunter)->target_obj = -1;

    // A still field never wraps.
    Asteroid_field.field_mode = 1;
    object *obj = asteroid_create(&Asteroid_field, 2, 0);
    ASSERT_NE(obj, nullptr);
    obj->pos = {1100.0f, 0.0f, -500.0f};
    rec(obj)->next_wrap_check = timestamp(0);
    asteroid_process(obj);
    EXPECT_FLOAT_EQ(obj->pos.x, 1100.0f);
}

// Two machines that start from the same shared seed and signatures make the
// same asteroids, whatever else their common random source did.
TEST_F(AsteroidTest, SeededCreationMatchesOnTwoMachines)
{
    become_server(0);
    struct made {
        vec3d pos, vel, rotvel;
        matrix orient;
    };
    auto run = [&](unsigned noise) {
        std::vector<made> out;
        srand(77);
        seeded_rand_table_init();
        multi_netsig_set(100, MULTI_SIG_ASTEROID);
        srand(noise);
        for (int i = 0; i < 5; i++) {
            object *obj = asteroid_create(&Asteroid_field, 2, 2);
            EXPECT_NE(obj, nullptr);
            if (!obj) {
                break;
            }
            EXPECT_EQ(rec(obj)->variant, 0);
            EXPECT_EQ(obj->net_signature, 100 + i);
            out.push_back({obj->pos, obj->phys_info.vel, obj->phys_info.rotvel, obj->orient});
        }
        for (object *obj : rocks()) {
            obj_delete(OBJ_INDEX(obj));
        }
        return out;
    };
    const std::vector<made> a = run(1);
    const std::vector<made> b = run(999);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(memcmp(&a[i], &b[i], sizeof(made)), 0) << i;
    }
    EXPECT_NE(memcmp(&a[0].pos, &a[1].pos, sizeof(vec3d)), 0);
    leave_multiplayer();
}

// Throwing at a big ship in the field: the asteroid is aimed to reach the
// ship's future position; the interval grows with the asteroids thrown and
// shrinks with skill; the profile's limit still lets one more through.
TEST_F(AsteroidTest, ThrowingAtABigShip)
{
    const int cruiser = make("Dmg Cruiser", false, 0, {0.0f, 0.0f, 0.0f});
    o(cruiser)->phys_info.vel = {0.0f, 0.0f, 20.0f};
    Asteroid_field.initial_count = 1;
    ASSERT_NE(asteroid_create(&Asteroid_field, 0, 0), nullptr);
    ASSERT_NE(Mission_info.ai_profile, nullptr);
    Mission_info.ai_profile->max_incoming_asteroids[2] = 1;
    Asteroid_info[0].speed_limit = 40.0f;

    game_skill_level = 2;
    Next_asteroid_throw = timestamp(0);
    asteroid_throw_frame();
    EXPECT_EQ(Asteroid_throw_objnum, cruiser);
    std::vector<object *> thrown;
    for (object *obj : rocks()) {
        if (rec(obj)->thrown_at_objnum == cruiser) {
            thrown.push_back(obj);
        }
    }
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(Next_asteroid_throw, timestamp(1000));

    // Aim: after t seconds the rock is within half the ship's radius of where
    // the ship will be, for some t in 24..44.
    object *rock = thrown[0];
    const float speed = vec3d_mag(&rock->phys_info.vel);
    EXPECT_GE(speed, 20.0f - 1e-3f);
    EXPECT_LT(speed, 40.0f + 1e-3f);
    float best = 1e30f;
    for (float t = 24.0f; t <= 44.0f; t += 0.01f) {
        vec3d rock_at, ship_at;
        vec3d_scale_add(&rock_at, &rock->pos, &rock->phys_info.vel, t);
        vec3d_scale_add(&ship_at, &o(cruiser)->pos, &o(cruiser)->phys_info.vel, t);
        best = std::min(best, vec3d_dist(&rock_at, &ship_at));
    }
    EXPECT_LE(best, 0.5f * o(cruiser)->radius + 1.0f);

    // One thrown: the next interval is 1200 / 3 + 1000.
    Next_asteroid_throw = timestamp(0);
    asteroid_throw_frame();
    EXPECT_EQ(Next_asteroid_throw, timestamp(1400));
    // Two thrown is above the limit of one: no throw.
    Next_asteroid_throw = timestamp(0);
    const size_t before = rocks().size();
    asteroid_throw_frame();
    EXPECT_EQ(rocks().size(), before);

    // A still field never throws.
    Asteroid_field.field_mode = 1;
    Mission_info.ai_profile->max_incoming_asteroids[2] = 10;
    asteroid_throw_frame();
    EXPECT_EQ(rocks().size(), before);
}

// Time to impact: the distance to the box hit less the radius, over the
// speed; -1 without an endangered ship or when the path misses.
TEST_F(AsteroidTest, TimeToImpact)
{
    const int cruiser = make("Dmg Cruiser", false, 0, {0.0f, 0.0f, 0.0f});
    object *obj = asteroid_create(&Asteroid_field, 2, 0);
    ASSERT_NE(obj, nullptr);
    obj->pos = {0.0f, 0.0f, -400.0f};
    obj->phys_info.vel = obj->phys_info.desired_vel = {0.0f, 0.0f, 20.0f};
    EXPECT_FLOAT_EQ(asteroid_time_to_impact(obj), -1.0f);
    rec(obj)->endangered_objnum = cruiser;
    // The hull's box starts at z = -120.
    EXPECT_NEAR(asteroid_time_to_impact(obj), (280.0f - rock_radius) / 20.0f, 0.05f);
    EXPECT_EQ(asteroid_endangered_ship(obj), cruiser);
    obj->phys_info.vel = obj->phys_info.desired_vel = {20.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(asteroid_time_to_impact(obj), -1.0f);
}

// A destroyed rock blasts the ships around it, but not navigation buoys.
TEST_F(AsteroidTest, ExplosionBlastsShipsButNotBuoys)
{
    Asteroid_info[2].blast_inner_radius = 50.0f;
    Asteroid_info[2].blast_outer_radius = 200.0f;
    Asteroid_info[2].blast_damage = 40.0f;
    Asteroid_info[2].blast_force = 10.0f;
    const int near_ship = make("Dmg Cargo", false, 0, {0.0f, 0.0f, 30.0f});
    const int buoy = make("Dmg Fighter", false, 0, {30.0f, 0.0f, 0.0f});
    const int far_ship = make("Dmg Cargo", false, 0, {0.0f, 0.0f, 900.0f});
    const int buoy_class = s(buoy)->ship_class;
    const uint saved_flags = Ship_classes[buoy_class].flags;
    Ship_classes[buoy_class].flags |= SCF_NAVBUOY;
    const float hull_near = o(near_ship)->hull_strength;
    const float hull_buoy = o(buoy)->hull_strength;
    const float hull_far = o(far_ship)->hull_strength;

    object *obj = asteroid_create(&Asteroid_field, 2, 0);
    ASSERT_NE(obj, nullptr);
    obj->pos = vmd_zero_vector;
    asteroid_hit(obj, nullptr, nullptr, 1e6f);
    Ship_classes[buoy_class].flags = saved_flags;

    EXPECT_LT(o(near_ship)->hull_strength, hull_near);
    EXPECT_FLOAT_EQ(o(buoy)->hull_strength, hull_buoy);
    EXPECT_FLOAT_EQ(o(far_ship)->hull_strength, hull_far);
    EXPECT_NE(rec(obj)->break_up_time, 0);
}

// Break-up: large into two medium (and, while a random fraction exceeds 0.6,
// small ones), medium into two small, small and debris into nothing; the
// fragments start from the parent's speed plus their push.
TEST_F(AsteroidTest, BreakUp)
{
    struct Case {
        const char *name;
        int type;
        int min_children, max_children;
        int child_type;  // -1: mixed
    } cases[] = {
        {"large", 2, 2, 40, -1},
        {"medium", 1, 2, 2, 0},
        {"small", 0, 0, 0, -1},
        {"debris", 5, 0, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        object *parent = asteroid_create(&Asteroid_field, c.type, 0);
        ASSERT_NE(parent, nullptr);
        parent->pos = {0.0f, 0.0f, 0.0f};
        parent->phys_info.vel = {0.0f, 5.0f, 0.0f};
        const vec3d hit = {0.0f, 0.0f, -10.0f};
        asteroid_hit(parent, nullptr, &hit, 1e6f);
        ASSERT_NE(rec(parent)->break_up_time, 0);
        // A second killing hit changes nothing but the hull.
        const int when = rec(parent)->break_up_time;
        asteroid_hit(parent, nullptr, &hit, 1.0f);
        EXPECT_EQ(rec(parent)->break_up_time, when);

        timestamp_set_ticker(timestamp_now() + 5000);
        asteroid_break_up_check(parent);
        EXPECT_NE(parent->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
        EXPECT_EQ(rec(parent)->break_up_time, 0);

        const std::vector<object *> children = rocks();
        EXPECT_GE((int)children.size(), c.min_children);
        EXPECT_LE((int)children.size(), c.max_children);
        int medium = 0;
        for (object *child : children) {
            const int t = rec(child)->type_index;
            if (c.child_type >= 0) {
                EXPECT_EQ(t, c.child_type);
            }
            medium += t == 1;
            // Half a parent radius out along its direction.
            EXPECT_NEAR(vec3d_dist(&child->pos, &parent->pos), 0.5f * parent->radius, 0.5f * parent->radius + 0.01f);
            EXPECT_LE(vec3d_mag_quick(&child->phys_info.vel), 80.0f);
            EXPECT_FLOAT_EQ(child->phys_info.desired_vel.y, child->phys_info.vel.y);
        }
        if (c.type == 2) {
            EXPECT_EQ(medium, 2);
        }
        for (object *child : children) {
            obj_delete(OBJ_INDEX(child));
        }
        obj_delete(OBJ_INDEX(parent));
    }
}

// A fragment of a parent at rest takes the field's drift speed as its base;
// a fast result is halved once.
TEST_F(AsteroidTest, FragmentSpeeds)
{
    object *parent = asteroid_create(&Asteroid_field, 2, 0);
    ASSERT_NE(parent, nullptr);
    parent->phys_info.vel = vmd_zero_vector;
    const vec3d dir = {1.0f, 0.0f, 0.0f};
    object *child = asteroid_spawn_child(parent, 1, &dir);
    ASSERT_NE(child, nullptr);
    // (2 + f) x 10 along +x.
    EXPECT_GE(child->phys_info.vel.x, 20.0f - 1e-3f);
    EXPECT_LT(child->phys_info.vel.x, 30.0f + 1e-3f);
    EXPECT_NEAR(child->pos.x, parent->pos.x + 0.5f * parent->radius, 1e-3f);

    parent->phys_info.vel = {0.0f, 0.0f, 60.0f};
    object *fast = asteroid_spawn_child(parent, 1, &dir);
    ASSERT_NE(fast, nullptr);
    // 60 + (120..180) sideways: quick length far above 80, halved once.
    EXPECT_NEAR(fast->phys_info.vel.z, 30.0f, 1e-3f);
}

// A weapon's path against the rock's model; with asteroids off nothing
// collides.
TEST_F(AsteroidTest, WeaponRayAndTheSwitch)
{
    object *obj = asteroid_create(&Asteroid_field, 2, 0);
    ASSERT_NE(obj, nullptr);
    obj->pos = vmd_zero_vector;
    const int shooter = make("Dmg Fighter", false, 1, {0.0f, 0.0f, -100.0f});
    const int shot = fire("Plain Laser", shooter, -1);
    ASSERT_GE(shot, 0);
    object *w = o(shot);
    w->last_pos = {0.0f, 0.0f, -30.0f};
    w->pos = {0.0f, 0.0f, 30.0f};
    vec3d hit;
    ASSERT_GT(asteroid_collision_test(obj, w, &hit, nullptr), 0);
    EXPECT_NEAR(hit.z, -rock_radius, 0.6f);

    w->pos = {0.0f, 0.0f, -20.0f};
    EXPECT_EQ(asteroid_collision_test(obj, w, &hit, nullptr), 0);

    w->pos = {0.0f, 0.0f, 30.0f};
    Asteroids_enabled = 0;
    EXPECT_EQ(asteroid_collision_test(obj, w, &hit, nullptr), 0);
}

}  // namespace
