// Asteroid fields in the headless test world: creation values by skill, the
// field's contents, wrap decisions, seeded creation on two "machines",
// throwing at a big ship, time to impact, hits with the explosion's blast,
// and the break-up into fragments.

#include "../ship/ship_damage_fixture.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "asteroid/asteroid.h"
#include "asteroid/asteroid_internal.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "fireball/fireballs.h"
#include "hud/hudescort.h"
#include "hud/hudescort_internal.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "model/model.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/objcollide.h"
#include "particle/particle.h"
#include "particle/particle_internal.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "support/flight_packets.h"
#include "support/net_state.h"
#include "support/recording_transport.h"

#include "../fireball/fireball_standin.h"
#include "../sound/played_sounds.h"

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
        fbtest::write_standin_art(world.tree());
        ShipDamageTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fireball_types.define({FIREBALL_ASTEROID});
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
        fireball_types.restore();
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

    // A large rock at pos drifting with vel (its desired velocity too), its
    // checks not yet due.
    object *rock_at(const vec3d &pos, const vec3d &vel = {0.0f, 0.0f, 0.0f}, int type = 2)
    {
        object *obj = asteroid_create(&Asteroid_field, type, 0);
        EXPECT_NE(obj, nullptr);
        if (obj) {
            obj->pos = obj->last_pos = pos;
            obj->phys_info.vel = obj->phys_info.desired_vel = vel;
            rec(obj)->next_wrap_check = timestamp(100000);
            rec(obj)->next_target_check = timestamp(100000);
        }
        return obj;
    }
    // The fireball objects in use whose parent is the object.
    std::vector<object *> fireballs_of(const object *parent)
    {
        std::vector<object *> out;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_FIREBALL && obj_array[i].parent == OBJ_INDEX(parent)) {
                out.push_back(&obj_array[i]);
            }
        }
        return out;
    }
    static std::string console_screen()
    {
        std::string out;
        for (int r = 0; r <= Console_text_row; r++) {
            out += Console_text[r];
            out += "\n";
        }
        return out;
    }

    int rock_model = -1;
    float rock_radius = 0.0f;
    fbtest::StandinTypes fireball_types;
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

// With every object taken no asteroid is made and its record is given back,
// so that one can be made as soon as an object is free again.
TEST_F(AsteroidTest, NoFreeObjectGivesTheRecordBack)
{
    std::vector<int> points;
    for (int objnum; (objnum = obj_create(OBJ_POINT, -1, 0, nullptr, &vmd_zero_vector, 1.0f, 0)) >= 0;) {
        points.push_back(objnum);
    }
    ASSERT_FALSE(points.empty());
    for (int i = 0; i < MAX_ASTEROIDS + 5; i++) {
        ASSERT_EQ(asteroid_create(&Asteroid_field, 2, 0), nullptr);
    }
    EXPECT_EQ(Num_asteroids, 0);
    for (const asteroid &a : Asteroids) {
        EXPECT_EQ(a.flags, 0);
    }
    obj_delete(points.back());
    object *obj = asteroid_create(&Asteroid_field, 2, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->instance, 0);
    EXPECT_EQ(Num_asteroids, 1);
    for (size_t i = 0; i + 1 < points.size(); i++) {
        obj_delete(points[i]);
    }
}

// The field's contents: large rocks of the allowed variants; debris weighted
// 8/4/1 by size; nothing for a field without usable types or while off.
// Page-in fetches the models of what the field can make: for rocks, the
// chosen variants of the three sizes; for ship debris, variant 0 of each
// chosen type up to the first empty slot; nothing without a field.
TEST_F(AsteroidTest, PageInFetchesOnlyTheFieldsModels)
{
    struct page_case {
        const char *name;
        int initial_count;
        int contents;
        int slots[MAX_ACTIVE_DEBRIS_TYPES];
        const char *want;  // per type, per variant: 1 fetched, 0 not
    };
    const page_case cases[] = {
        {"no field", 0, FIELD_CONTENTS_ASTEROIDS, {0, 1, 2}, "000 000 000 000 000 000"},
        {"rock variants 0 and 2", 10, FIELD_CONTENTS_ASTEROIDS, {0, -1, 2}, "101 101 101 000 000 000"},
        {"debris up to the first gap", 10, FIELD_CONTENTS_SHIP_DEBRIS, {4, -1, 5}, "000 000 000 000 100 000"},
        {"debris types out of the table", 10, FIELD_CONTENTS_SHIP_DEBRIS, {3, 99, -7}, "000 000 000 100 000 000"},
    };
    for (const page_case &c : cases) {
        for (asteroid_info &info : Asteroid_info) {
            for (int v = 0; v < MAX_ASTEROID_VARIANTS; v++) {
                info.models[v] = nullptr;
            }
        }
        Asteroid_field.initial_count = c.initial_count;
        Asteroid_field.contents = c.contents;
        for (int j = 0; j < MAX_ACTIVE_DEBRIS_TYPES; j++) {
            Asteroid_field.content_slots[j] = c.slots[j];
        }
        asteroid_page_in();
        std::string got;
        for (const asteroid_info &info : Asteroid_info) {
            if (!got.empty()) {
                got += ' ';
            }
            for (int v = 0; v < MAX_ASTEROID_VARIANTS; v++) {
                got += info.models[v] == model_get_polymodel(rock_model) ? '1' : '0';
            }
        }
        EXPECT_EQ(got, c.want) << c.name;
    }
}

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
        asteroid_process(obj, flFrametime);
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

    // Strictly inside the inner box counts as leaving the field: the rock is
    // moved out through the nearer face on every axis.
    field_reset();
    Asteroid_field.has_inner_box = 1;
    Asteroid_field.inner_box_min = {-200.0f, -200.0f, -200.0f};
    Asteroid_field.inner_box_max = {200.0f, 200.0f, 200.0f};
    object *inner = rock_at({-150.0f, 50.0f, -100.0f}, {1.0f, 0.0f, 0.0f});
    ASSERT_NE(inner, nullptr);
    rec(inner)->next_wrap_check = timestamp(0);
    asteroid_process(inner, flFrametime);
    EXPECT_NEAR(inner->pos.x, 250.0f, 1e-3f);
    EXPECT_NEAR(inner->pos.y, -350.0f, 1e-3f);
    EXPECT_NEAR(inner->pos.z, 300.0f, 1e-3f);
    EXPECT_FLOAT_EQ(inner->phys_info.vel.x, 1.0f);
    obj_delete(OBJ_INDEX(inner));
    field_reset();

    // A still field never wraps.
    Asteroid_field.field_mode = 1;
    object *obj = asteroid_create(&Asteroid_field, 2, 0);
    ASSERT_NE(obj, nullptr);
    obj->pos = {1100.0f, 0.0f, -500.0f};
    rec(obj)->next_wrap_check = timestamp(0);
    asteroid_process(obj, flFrametime);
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
            // The speed factor is the seeded value in [skill / 5 + 0.5, 2 skill / 5 + 2) of seed s + 9.
            const float skill = (float)ai_skill_index();
            const float factor = seeded_rand_range(100 + i + 9, skill / 5.0f + 0.5f, 2.0f * skill / 5.0f + 2.0f);
            EXPECT_NEAR(vec3d_mag(&obj->phys_info.vel), 10.0f * factor, 1e-4f * 10.0f * factor) << i;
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
    asteroid_throw_frame(flFrametime);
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
    asteroid_throw_frame(flFrametime);
    EXPECT_EQ(Next_asteroid_throw, timestamp(1400));
    // Two thrown is above the limit of one: no throw.
    Next_asteroid_throw = timestamp(0);
    const size_t before = rocks().size();
    asteroid_throw_frame(flFrametime);
    EXPECT_EQ(rocks().size(), before);

    // A still field never throws.
    Asteroid_field.field_mode = 1;
    Mission_info.ai_profile->max_incoming_asteroids[2] = 10;
    asteroid_throw_frame(flFrametime);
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
        asteroid_break_up_check(parent, flFrametime);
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
    object *child = asteroid_spawn_child(parent, 1, &dir, flFrametime);
    ASSERT_NE(child, nullptr);
    // (2 + f) x 10 along +x.
    EXPECT_GE(child->phys_info.vel.x, 20.0f - 1e-3f);
    EXPECT_LT(child->phys_info.vel.x, 30.0f + 1e-3f);
    EXPECT_NEAR(child->pos.x, parent->pos.x + 0.5f * parent->radius, 1e-3f);

    parent->phys_info.vel = {0.0f, 0.0f, 60.0f};
    object *fast = asteroid_spawn_child(parent, 1, &dir, flFrametime);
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

// The endangered ship is the last escorted big ship on the asteroid's path
// that is neither dying, warping out nor hostile to the player; none in a
// dogfight; a ship whose signature changed is forgotten.
TEST_F(AsteroidTest, EndangeredShipIsTheLastEscortOnThePath)
{
    ASSERT_TRUE(iff_attacks(0, 1));
    ASSERT_FALSE(iff_attacks(0, 0));
    make("Dmg Fighter", true, 0, {3000.0f, 0.0f, 0.0f});
    const int saved_max = Max_escort_ships;
    Max_escort_ships = 5;
    hud_escort_clear();
    for (int i = 0; i < 5; i++) {
        const int c = make("Dmg Cruiser", false, 0, {0.0f, 0.0f, -1000.0f + 500.0f * (float)i});
        hud_escort_add_ship(o(c), 1);
    }
    ASSERT_EQ(hud_escort_num_ships(), 5);
    std::vector<int> listed;
    for (int i = 0; i < 5; i++) {
        listed.push_back(hud_escort_ship_objnum(i));
        ASSERT_GE(listed.back(), 0);
    }
    Asteroid_field.box_min.z = -3000.0f;
    object *obj = rock_at({0.0f, 0.0f, -2000.0f}, {0.0f, 0.0f, 200.0f});
    ASSERT_NE(obj, nullptr);
    auto check = [&]() {
        rec(obj)->next_target_check = timestamp(0);
        asteroid_process(obj, flFrametime);
        return asteroid_endangered_ship(obj);
    };

    EXPECT_EQ(check(), listed[4]);
    EXPECT_EQ(rec(obj)->endangered_sig, o(listed[4])->signature);
    s(listed[4])->flags |= SHIP_DYING;
    EXPECT_EQ(check(), listed[3]);
    s(listed[3])->team = 1;
    EXPECT_EQ(check(), listed[2]);
    s(listed[2])->flags |= SHIP_DEPART_WARP;
    EXPECT_EQ(check(), listed[1]);
    o(listed[1])->pos.x = 2000.0f;
    EXPECT_EQ(check(), listed[0]);
    // Flying away from all of them.
    obj->phys_info.desired_vel.z = -200.0f;
    EXPECT_EQ(check(), -1);
    obj->phys_info.desired_vel.z = 200.0f;

    // A ship that is no longer the one marked is dropped at the next frame.
    EXPECT_EQ(check(), listed[0]);
    rec(obj)->endangered_sig = o(listed[0])->signature + 1;
    asteroid_process(obj, flFrametime);
    EXPECT_EQ(asteroid_endangered_ship(obj), -1);

    become_server(NG_TYPE_DOGFIGHT);
    EXPECT_EQ(check(), -1);
    leave_multiplayer();

    hud_escort_clear();
    Max_escort_ships = saved_max;
}

// The targeting key picks the endangering asteroid nearest the player; with
// none, the target stays.
TEST_F(AsteroidTest, NearestThreatBecomesThePlayersTarget)
{
    const int player = make("Dmg Fighter", true, 0, {0.0f, 0.0f, 0.0f});
    const int cruiser = make("Dmg Cruiser", false, 0, {0.0f, 0.0f, 3000.0f});
    object *far_rock = rock_at({0.0f, 0.0f, 300.0f});
    object *near_rock = rock_at({0.0f, 0.0f, -100.0f});
    object *harmless = rock_at({0.0f, 0.0f, 20.0f});
    ASSERT_TRUE(far_rock && near_rock && harmless);
    rec(far_rock)->endangered_objnum = cruiser;
    rec(near_rock)->endangered_objnum = cruiser;
    ai_set_target(Player_ai, -1);

    asteroid_target_nearest_threat();
    EXPECT_EQ(Player_ai->target_obj, OBJ_INDEX(near_rock));
    rec(near_rock)->endangered_objnum = -1;
    asteroid_target_nearest_threat();
    EXPECT_EQ(Player_ai->target_obj, OBJ_INDEX(far_rock));
    rec(far_rock)->endangered_objnum = -1;
    asteroid_target_nearest_threat();
    EXPECT_EQ(Player_ai->target_obj, OBJ_INDEX(far_rock));
    (void)player;
}

// A killed rock: one asteroid fireball of its radius (half as large again
// for a large rock), moving with it; the break-up comes after a fifth of
// the fireball's life.
TEST_F(AsteroidTest, KillingHitMakesTheFireballAndSetsTheBreakUp)
{
    const struct {
        int type;
        float scale;
    } cases[] = {{2, 1.5f}, {1, 1.0f}, {0, 1.0f}, {5, 1.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        object *obj = rock_at({0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, c.type);
        ASSERT_NE(obj, nullptr);
        asteroid_hit(obj, nullptr, nullptr, 1e6f);
        const std::vector<object *> balls = fireballs_of(obj);
        ASSERT_EQ(balls.size(), 1u);
        EXPECT_NEAR(balls[0]->radius, c.scale * obj->radius, 1e-3f);
        EXPECT_FLOAT_EQ(balls[0]->phys_info.vel.y, 3.0f);
        const int life_ms = (int)(fireball_life_left(balls[0]) * 1000.0f);
        EXPECT_GT(life_ms, 0);
        EXPECT_EQ(rec(obj)->break_up_time, timestamp(life_ms / 5));
        // Without a hit point the killing blow lands a unit from the centre.
        EXPECT_NEAR(vec3d_dist(&rec(obj)->last_hit_pos, &obj->pos), 1.0f, 1e-3f);
        obj_delete(OBJ_INDEX(balls[0]));
        obj_delete(OBJ_INDEX(obj));
    }
}

// The table's impact explosion shows where a weapon without one of its own
// strikes a rock that survives; not for the killing hit, other weapons,
// ships, or a table without one.
TEST_F(AsteroidTest, ImpactExplosionOnlyForWeaponsWithoutTheirOwn)
{
    const int saved_ani = Asteroid_impact_explosion_ani;
    const float saved_radius = Asteroid_impact_explosion_radius;
    const int saved_enabled = particles_enabled;
    Asteroid_impact_explosion_ani = 5;
    Asteroid_impact_explosion_radius = 2.5f;
    particles_enabled = 1;
    Particles.clear();

    const int shooter = make("Dmg Fighter", false, 1, {0.0f, 0.0f, -100.0f});
    const int shot = fire("Plain Laser", shooter, -1);
    ASSERT_GE(shot, 0);
    weapon_class_info &cls = Weapon_classes[Weapons[o(shot)->instance].weapon_info_index];
    const int saved_impact = cls.impact_explosion;
    cls.impact_explosion = -1;
    object *obj = rock_at({0.0f, 0.0f, 0.0f});
    ASSERT_NE(obj, nullptr);
    const vec3d at = {0.0f, 0.0f, -rock_radius};

    asteroid_hit(obj, o(shot), &at, 1.0f);
    ASSERT_EQ(Particles.size(), 1u);
    EXPECT_EQ(Particles[0].type, PARTICLE_BITMAP);
    EXPECT_EQ(Particles[0].bitmap, 5);
    EXPECT_FLOAT_EQ(Particles[0].radius, 2.5f);
    EXPECT_FLOAT_EQ(Particles[0].pos.z, -rock_radius);
    EXPECT_FLOAT_EQ(vec3d_mag(&Particles[0].velocity), 0.0f);
    EXPECT_EQ(Particles[0].attached_objnum, -1);

    struct {
        const char *name;
        int weapon_impact;
        int table_ani;
        bool by_ship;
        float damage;
    } const none_cases[] = {
        {"weapon with its own", 3, 5, false, 1.0f},
        {"no table explosion", -1, -1, false, 1.0f},
        {"a ship", -1, 5, true, 1.0f},
        {"the killing hit", -1, 5, false, 1e6f},
    };
    for (const auto &c : none_cases) {
        SCOPED_TRACE(c.name);
        cls.impact_explosion = c.weapon_impact;
        Asteroid_impact_explosion_ani = c.table_ani;
        asteroid_hit(obj, c.by_ship ? o(shooter) : o(shot), &at, c.damage);
        EXPECT_EQ(Particles.size(), 1u);
    }

    cls.impact_explosion = saved_impact;
    Particles.clear();
    particles_enabled = saved_enabled;
    Asteroid_impact_explosion_ani = saved_ani;
    Asteroid_impact_explosion_radius = saved_radius;
}

// In a multiplayer game the server sends its clients an ASTEROID_INFO for
// each hit, fragment, wrap and throw (unreliably); a client sends none, still takes the damage, but makes no
// fragments, wraps nothing and throws nothing.
TEST_F(AsteroidTest, MultiplayerNoticesComeFromTheServerOnly)
{
    const int cruiser = make("Dmg Cruiser", false, 0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(Mission_info.ai_profile, nullptr);
    Mission_info.ai_profile->max_incoming_asteroids[2] = 5;
    Asteroid_field.initial_count = 1;
    const vec3d out_of_box = {1100.0f, 0.0f, -500.0f};

    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "client");
        testutil::SavedNetState saved_net;
        testutil::RecordingTransport transport;
        testutil::add_flight_client(1, 7, 2, 3);
        netgame.server_addr = testutil::test_address(9);
        // The notices by sub-code (hit 3, fragment 1, moved 2).
        const auto notices = [&](int sub_code) {
            multi_flush_send_buffers();
            int n = 0;
            for (const auto &p : testutil::flight_packets_of(transport, 0x19)) {
                EXPECT_FALSE(p.reliable);
                n += p.bytes[1] == sub_code;
            }
            return n;
        };
        if (server) {
            become_server(0);
        } else {
            become_client();
        }
        object *parent = rock_at({0.0f, 0.0f, 500.0f});
        ASSERT_NE(parent, nullptr);
        const float hull = parent->hull_strength;
        asteroid_hit(parent, nullptr, nullptr, 1.0f);
        EXPECT_FLOAT_EQ(parent->hull_strength, hull - 1.0f);
        asteroid_hit(parent, nullptr, nullptr, 1e6f);
        ASSERT_NE(rec(parent)->break_up_time, 0);
        timestamp_set_ticker(timestamp_now() + 5000);
        const size_t before = rocks().size();
        asteroid_break_up_check(parent, flFrametime);
        const int children = (int)rocks().size() - ((int)before - 1);

        object *wanderer = rock_at(out_of_box);
        ASSERT_NE(wanderer, nullptr);
        rec(wanderer)->next_wrap_check = timestamp(0);
        asteroid_process(wanderer, flFrametime);

        Next_asteroid_throw = timestamp(0);
        const size_t before_throw = rocks().size();
        asteroid_throw_frame(flFrametime);
        const int thrown = (int)(rocks().size() - before_throw);

        if (server) {
            EXPECT_EQ(notices(3), 2);
            EXPECT_GE(children, 2);
            EXPECT_EQ(notices(1), children);
            EXPECT_NE(wanderer->pos.x, out_of_box.x);
            EXPECT_EQ(thrown, 1);
            EXPECT_EQ(notices(2), 2);
        } else {
            EXPECT_EQ(children, 0);
            EXPECT_FLOAT_EQ(wanderer->pos.x, out_of_box.x);
            EXPECT_EQ(thrown, 0);
            multi_flush_send_buffers();
            EXPECT_TRUE(testutil::flight_packets(transport).empty());
        }
        EXPECT_NE(parent->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
        for (object *obj : rocks()) {
            obj_delete(OBJ_INDEX(obj));
        }
        obj_delete(OBJ_INDEX(parent));
        leave_multiplayer();
    }
    (void)cruiser;
}

// The server's break-up reaches a client as the hit and one fragment notice
// per piece: the client, replaying them, has the same pieces under the same
// signatures where the server has them.
TEST_F(AsteroidTest, AClientMakesTheServersFragmentsUnderItsSignatures)
{
    Asteroid_field.initial_count = 1;
    struct piece {
        int signature, type;
        vec3d pos;
    };
    std::vector<std::vector<ubyte>> sent;
    std::vector<piece> server_pieces;
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "client");
        testutil::SavedNetState saved_net;
        testutil::RecordingTransport transport;
        if (server) {
            become_server(0);
            testutil::add_flight_client(1, 2, 2, 5);
        } else {
            become_client();
            testutil::add_flight_client(1, 1, 9, 5);
            net_players[1].flags |= NPF_SERVER;
            netgame.server_addr = testutil::test_address(9);
        }
        multi_netsig_set(0x6000, MULTI_SIG_ASTEROID);
        object *parent = rock_at({0.0f, 0.0f, 500.0f});
        ASSERT_NE(parent, nullptr);
        ASSERT_EQ(parent->net_signature, 0x6000);
        if (server) {
            asteroid_hit(parent, nullptr, nullptr, 1e6f);
            timestamp_set_ticker(timestamp_now() + 5000);
            asteroid_break_up_check(parent, flFrametime);
            multi_flush_send_buffers();
            for (const auto &s : transport.sent()) {
                sent.push_back(s.bytes);
            }
        } else {
            const net_addr from = testutil::test_address(9);
            for (const auto &bytes : sent) {
                multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &from, 0);
            }
        }
        std::vector<piece> pieces;
        for (object *obj : rocks()) {
            if (obj != parent) {
                pieces.push_back({obj->net_signature, rec(obj)->type_index, obj->pos});
            }
        }
        if (server) {
            ASSERT_GE(pieces.size(), 2u);
            server_pieces = pieces;
        } else {
            ASSERT_EQ(pieces.size(), server_pieces.size());
            for (size_t i = 0; i < pieces.size(); i++) {
                EXPECT_EQ(pieces[i].signature, server_pieces[i].signature);
                EXPECT_EQ(pieces[i].type, server_pieces[i].type);
                EXPECT_NEAR(pieces[i].pos.x, server_pieces[i].pos.x, 0.01f);
                EXPECT_NEAR(pieces[i].pos.z, server_pieces[i].pos.z, 0.01f);
            }
            // The hit took the server's damage here too.
            EXPECT_LT(parent->hull_strength, 0.0f);
        }
        for (object *obj : rocks()) {
            obj_delete(OBJ_INDEX(obj));
        }
        obj_delete(OBJ_INDEX(parent));
        leave_multiplayer();
    }
}

// Through the world's own collision pass: a laser striking a rock takes its
// damage off the rock's hull and is spent; a fighter flying into a rock
// damages both.
TEST_F(AsteroidTest, WeaponsAndShipsStrikeRocksInTheWorld)
{
    object *target = rock_at({0.0f, 0.0f, 0.0f});
    ASSERT_NE(target, nullptr);
    const float hull = target->hull_strength;
    const int shooter = make("Dmg Fighter", false, 1, {0.0f, 0.0f, -100.0f});
    const int shot = fire("Plain Laser", shooter, -1);
    ASSERT_GE(shot, 0);
    const int shot_sig = o(shot)->signature;
    world.step(30);
    EXPECT_FLOAT_EQ(target->hull_strength, hull - 10.0f);
    EXPECT_TRUE(o(shot)->type != OBJ_WEAPON || o(shot)->signature != shot_sig);

    const int rammer = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 95.0f});
    object *hard_rock = rock_at({0.0f, 0.0f, 120.0f});
    ASSERT_NE(hard_rock, nullptr);
    const float rock_hull = hard_rock->hull_strength;
    // The ship's damage may land on its shield or its hull.
    auto ship_strength = [&]() {
        const object *f = o(rammer);
        return f->hull_strength + f->shield_quadrant[0] + f->shield_quadrant[1] + f->shield_quadrant[2] +
               f->shield_quadrant[3];
    };
    const float ship_before = ship_strength();
    world.hold_throttle(rammer, 1.0f);
    world.step(60);
    EXPECT_LT(hard_rock->hull_strength, rock_hull);
    EXPECT_LT(ship_strength(), ship_before);
    world.release_controls(rammer);
}

// The level's end gives every record back and marks every rock for the
// object world's sweep, which then leaves none counted or listed; the field
// is empty until the next mission reads one, and new rocks can be made.
TEST_F(AsteroidTest, LevelCloseReleasesEveryRock)
{
    for (int i = 0; i < 5; i++) {
        ASSERT_NE(rock_at({100.0f * (float)i, 0.0f, 500.0f}), nullptr);
    }
    Asteroid_field.initial_count = 5;
    ASSERT_EQ(Num_asteroids, 5);
    const std::vector<object *> made = rocks();
    ASSERT_EQ(made.size(), 5u);

    asteroid_level_close();
    for (const asteroid &ast : Asteroids) {
        EXPECT_EQ(ast.flags, 0);
    }
    for (const object *obj : made) {
        EXPECT_NE(obj->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
    }
    EXPECT_EQ(Asteroid_field.initial_count, 0);
    for (object *obj : made) {
        obj_delete(OBJ_INDEX(obj));
    }
    EXPECT_EQ(Num_asteroids, 0);
    EXPECT_EQ(Asteroid_obj_list.next, &Asteroid_obj_list);
    EXPECT_TRUE(rocks().empty());

    object *again = rock_at({0.0f, 0.0f, 500.0f});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Num_asteroids, 1);
}

// The console switch: no argument toggles, on and off set; help and status
// print their texts; while off no rock drifts or is made.
TEST_F(AsteroidTest, ConsoleSwitch)
{
    Asteroids_enabled = 1;
    EXPECT_EQ(console_run_line("asteroids"), CONSOLE_RUN_DONE);
    EXPECT_EQ(Asteroids_enabled, 0);
    console_run_line("asteroids");
    EXPECT_EQ(Asteroids_enabled, 1);
    console_run_line("asteroids off");
    EXPECT_EQ(Asteroids_enabled, 0);
    console_text_clear();
    console_run_line("status asteroids");
    EXPECT_NE(console_screen().find("asteroids are OFF"), std::string::npos) << console_screen();
    console_run_line("asteroids on");
    EXPECT_EQ(Asteroids_enabled, 1);
    console_text_clear();
    console_run_line("help asteroids");
    EXPECT_NE(console_screen().find("Usage: asteroids [bool]"), std::string::npos) << console_screen();
    EXPECT_NE(console_screen().find("Turns asteroid system on/off.  If nothing passed, then toggles it."),
              std::string::npos);

    object *obj = rock_at({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(obj, nullptr);
    obj->phys_info.desired_vel = {0.0f, 0.0f, 30.0f};
    console_run_line("asteroids false");
    asteroid_pre_move(obj, flFrametime);
    EXPECT_FLOAT_EQ(obj->phys_info.vel.z, 0.0f);
    Asteroid_field.initial_count = 5;
    asteroid_create_field();
    EXPECT_EQ(rocks().size(), 1u);
    console_run_line("asteroids true");
    asteroid_pre_move(obj, flFrametime);
    EXPECT_FLOAT_EQ(obj->phys_info.vel.z, 30.0f * flFrametime);
}

// Rocks heard through the sound layer on OpenAL's null output.
class AsteroidSounds : public AsteroidTest {
protected:
    void SetUp() override
    {
        sndtest::write_played_tone(world.tree());
        AsteroidTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(sndtest::open_played_sounds({62, 63}));
    }
    void TearDown() override
    {
        sndtest::close_played_sounds();
        AsteroidTest::TearDown();
    }
};

// A destroyed rock of size class large sounds 62, the others 63; once only.
TEST_F(AsteroidSounds, ExplosionSoundBySizeClass)
{
    const struct {
        int type;
        int sound;
    } cases[] = {{2, 62}, {1, 63}, {0, 63}, {5, 62}, {4, 63}, {3, 63}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        object *obj = rock_at({0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 0.0f}, c.type);
        ASSERT_NE(obj, nullptr);
        sndtest::take_played_sounds({62, 63});
        asteroid_hit(obj, nullptr, nullptr, 1.0f);
        EXPECT_TRUE(sndtest::take_played_sounds({62, 63}).empty());
        asteroid_hit(obj, nullptr, nullptr, 1e6f);
        EXPECT_EQ(sndtest::take_played_sounds({62, 63}), std::vector<int>{c.sound});
        asteroid_hit(obj, nullptr, nullptr, 1e6f);
        EXPECT_TRUE(sndtest::take_played_sounds({62, 63}).empty());
        obj_delete(OBJ_INDEX(obj));
    }
}

}  // namespace
