// Engine wash: where behind a big ship's thruster a fighter is washed, how
// strongly, how often it is measured and what it costs the fighter.

#include "shipfx_fixture.h"

#include "io/timer.h"
#include "ship/shipfx_internal.h"

namespace {

using shipfxtest::ShipFxWorld;

class ShipFxWash : public ShipFxWorld {
protected:
    void SetUp() override
    {
        ShipFxWorld::SetUp();
        saved_wash_on_ = Wash_on;
        Wash_on = 1;
    }
    void TearDown() override
    {
        Wash_on = saved_wash_on_;
        ShipFxWorld::TearDown();
    }
    // A source of the class at the origin facing +z, flying at speed, and a
    // fighter at pos; one wash measurement of the fighter.
    float wash_at(const char *source_class, float speed, const vec3d &pos, float *hull_lost = nullptr)
    {
        const int src = spawn(source_class, 0.0f, 0.0f, 0.0f);
        world.obj(src)->phys_info.vel = {0.0f, 0.0f, speed};
        const int me = spawn("Fx Fighter", pos.x, pos.y, pos.z);
        ship *s = world.ship_of(me);
        const float hull = world.obj(me)->hull_strength;
        shipfx_engine_wash(s);
        const float intensity = s->wash_intensity;
        if (hull_lost) {
            *hull_lost = hull - world.obj(me)->hull_strength;
        }
        obj_delete(me);
        obj_delete(src);
        return intensity;
    }

private:
    int saved_wash_on_ = 1;
};

TEST_F(ShipFxWash, WashDependsOnWhereTheFighterSitsBehindTheThruster)
{
    // The capital's one thruster: at z -200 facing back, radius 20; huge
    // ships take the first wash type (18 degrees, radius x2, reach 500).
    // The cone's apex lies 20 / tan(18 degrees) ahead of the thruster.
    const float apex_z = -200.0f + 20.0f / tanf(18.0f * 3.14159265f / 180.0f);
    auto at_angle = [&](float deg, float dist) {
        const float a = deg * 3.14159265f / 180.0f;
        return vec3d{dist * sinf(a), 0.0f, apex_z - dist * cosf(a)};
    };
    const struct {
        const char *what;
        vec3d pos;
        float speed;
        float intensity;  // -1: just above 0
        bool damaged;
    } cases[] = {
        {"behind, close", {0.0f, 0.0f, -300.0f}, 20.0f, 1.0f - 10000.0f / 250000.0f, true},
        {"behind, beyond half the reach", {0.0f, 0.0f, -500.0f}, 20.0f, 1.0f - 90000.0f / 250000.0f, false},
        {"in front of the thruster", {0.0f, 0.0f, -180.0f}, 20.0f, 0.0f, false},
        {"out of reach", {0.0f, 0.0f, -720.0f}, 20.0f, 0.0f, false},
        {"just inside the cone", at_angle(17.5f, 200.0f), 20.0f, -1.0f, true},
        {"just outside the cone", at_angle(18.5f, 200.0f), 20.0f, 0.0f, false},
        // Inside the inner sphere (radius 40) though outside the cone.
        {"inside the inner sphere", {35.0f, 0.0f, -210.0f}, 20.0f, 1.0f - 1325.0f / 250000.0f, true},
        {"slow source", {0.0f, 0.0f, -300.0f}, 10.0f, 0.5f * (1.0f - 10000.0f / 250000.0f), true},
        {"resting source", {0.0f, 0.0f, -300.0f}, 0.0f, 0.0f, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        float lost = 0.0f;
        const float w = wash_at("Fx Capital", c.speed, c.pos, &lost);
        if (c.intensity < 0.0f) {
            EXPECT_GT(w, 0.0f);
        } else {
            EXPECT_NEAR(w, c.intensity, 1e-3f);
        }
        if (c.damaged) {
            // 0.00075 x maximum hull (200) x the intensity.
            EXPECT_NEAR(lost, 0.00075f * 200.0f * w, 1e-4f);
            EXPECT_GT(lost, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(lost, 0.0f);
        }
    }
}

TEST_F(ShipFxWash, OnlyWorkingBigShipEnginesWithAWashTypeWash)
{
    const vec3d behind = {0.0f, 0.0f, -300.0f};
    // A cruiser is not huge: its bank without a wash type never washes.
    EXPECT_FLOAT_EQ(wash_at("Fx Cruiser", 20.0f, behind), 0.0f);
    // A type with no cone angle washes only inside its inner sphere (20).
    EXPECT_FLOAT_EQ(wash_at("Fx Flat Cruiser", 20.0f, behind), 0.0f);
    EXPECT_NEAR(wash_at("Fx Flat Cruiser", 20.0f, {0.0f, 0.0f, -210.0f}), 1.0f - 100.0f / 250000.0f, 1e-4f);
    // Engines below 1 %: nothing.
    const int src = spawn("Fx Capital", 0.0f, 0.0f, 0.0f);
    world.obj(src)->phys_info.vel = {0.0f, 0.0f, 20.0f};
    ship *ss = world.ship_of(src);
    for (ship_subsys *sub = ss->subsys_list.next; sub != &ss->subsys_list; sub = sub->next) {
        sub->current_hits = 0.0f;
    }
    ship_recalc_subsys_totals(ss);
    const int me = spawn("Fx Fighter", behind.x, behind.y, behind.z);
    shipfx_engine_wash(world.ship_of(me));
    EXPECT_FLOAT_EQ(world.ship_of(me)->wash_intensity, 0.0f);
}

TEST_F(ShipFxWash, WashIsMeasuredEvery250MsAndOnlyForFightersAndBombers)
{
    const int src = spawn("Fx Capital", 0.0f, 0.0f, 0.0f);
    world.obj(src)->phys_info.vel = {0.0f, 0.0f, 20.0f};
    const int me = spawn("Fx Fighter", 0.0f, 0.0f, -300.0f);
    ship *s = world.ship_of(me);
    object *o = world.obj(me);
    shipfx_engine_wash(s);
    const float first = s->wash_intensity;
    ASSERT_GT(first, 0.0f);
    const int next = shipfx_wash_check_stamp(s);
    EXPECT_EQ(timestamp_until(next), 249);  // due 1 ms before this check

    // Moved out of the wash: nothing changes until the next measurement.
    o->pos.z = -900.0f;
    timestamp_advance(0.2f);
    shipfx_engine_wash(s);
    EXPECT_FLOAT_EQ(s->wash_intensity, first);
    // Due 31 ms late: the one after keeps the cadence.
    timestamp_advance(0.08f);
    shipfx_engine_wash(s);
    EXPECT_FLOAT_EQ(s->wash_intensity, 0.0f);
    EXPECT_EQ(timestamp_until(shipfx_wash_check_stamp(s)), 219);

    // With the console switch off nothing is measured.
    o->pos.z = -300.0f;
    Wash_on = 0;
    timestamp_advance(1.0f);
    shipfx_engine_wash(s);
    EXPECT_FLOAT_EQ(s->wash_intensity, 0.0f);
    Wash_on = 1;

    // A big ship behind another is not washed.
    const int other = spawn("Fx Cruiser", 0.0f, 0.0f, -900.0f);
    world.obj(other)->pos.z = -300.0f;
    shipfx_engine_wash(world.ship_of(other));
    EXPECT_FLOAT_EQ(world.ship_of(other)->wash_intensity, 0.0f);
}

TEST_F(ShipFxWash, AFighterBehindACapitalShipsEnginesTakesDamageInFlight)
{
    const int src = spawn("Fx Capital", 0.0f, 0.0f, 0.0f);
    const int me = spawn("Fx Fighter", 0.0f, 0.0f, -300.0f);
    world.hold_throttle(src, 1.0f);
    world.hold_throttle(me, 0.0f);
    const float hull = world.obj(me)->hull_strength;
    world.step(90);
    EXPECT_GT(world.speed(src), 2.0f);
    EXPECT_LT(world.obj(me)->hull_strength, hull);
    EXPECT_GT(world.ship_of(me)->wash_intensity, 0.0f);
}

}  // namespace
