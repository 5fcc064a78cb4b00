// Ships in the headless test world: created from the bundled data set and
// from fixture tables, flying under physics with their per-frame step.

#include "ai/ai.h"
#include "support/test_world.h"

#include "physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testworld::frame_entry;
using testworld::TestWorld;

bool same_entry(const frame_entry &a, const frame_entry &b)
{
    return a.frame == b.frame && a.objnum == b.objnum && a.pos.x == b.pos.x && a.pos.y == b.pos.y &&
           a.pos.z == b.pos.z && a.vel.z == b.vel.z && a.hull == b.hull && a.shields == b.shields &&
           a.flags == b.flags && a.ai_mode == b.ai_mode;
}

TEST(ShipWorld, BundledShipsAreCreatedAndFly)
{
    TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    world.level_start();
    const int kestrel = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
    const int heron = world.create_ship("Heron", {0.0f, 0.0f, 500.0f}, nullptr, 1);
    ASSERT_GE(kestrel, 0);
    ASSERT_GE(heron, 0);
    EXPECT_STREQ(world.ship_of(kestrel)->ship_name, "Alpha 1");
    EXPECT_STREQ(world.ship_of(heron)->ship_name, "Heron 1");
    EXPECT_EQ(world.ship_of(heron)->team, 1);
    EXPECT_GT(world.obj(kestrel)->phys_info.mass, 0.0f);

    // The Heron is told to hold still: an idle fighter would circle.
    world.ai_of(heron)->mode = AI_MODE_STILL;
    world.hold_throttle(kestrel, 1.0f);
    world.step(30);
    EXPECT_GT(world.obj(kestrel)->pos.z, 1.0f);
    EXPECT_FLOAT_EQ(world.obj(heron)->pos.z, 500.0f);
    // Every frame logs both ships, in creation order.
    ASSERT_EQ(world.log().size(), 60u);
    EXPECT_EQ(world.log()[0].objnum, kestrel);
    EXPECT_EQ(world.log()[1].objnum, heron);
    EXPECT_EQ(world.log_of(kestrel).back().frame, 30);
}

TEST(ShipWorld, EveryBundledClassIsCreatedWholeAndQuietly)
{
    TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    world.level_start();
    world.warnings().clear();
    for (int i = 0; i < Num_ship_classes; i++) {
        const ship_class_info &sip = Ship_classes[i];
        SCOPED_TRACE(sip.name);
        const int objnum = world.create_ship(sip.name, {2000.0f * (float)i, 0.0f, 0.0f});
        ASSERT_GE(objnum, 0);
        const ship *s = world.ship_of(objnum);
        // Every subsystem of the table is on the model: each has its instance.
        int count = 0;
        for (const ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
            count++;
        }
        EXPECT_EQ(count, sip.subsystem_count);
        EXPECT_EQ(s->weapons.num_primary_banks, sip.primary_bank_count);
        EXPECT_FLOAT_EQ(world.obj(objnum)->hull_strength, sip.max_hull_strength);
        EXPECT_GT(world.obj(objnum)->phys_info.mass, 0.0f);
    }
    world.step(30);
    // The world reads no pictures (textures, and the thruster art the first
    // engine step loads): only the ship code's other warnings count.
    for (const std::string &w : world.warnings().messages()) {
        const bool picture = w.rfind("Couldn't open texture", 0) == 0 || w.rfind("Couldn't load animation", 0) == 0 ||
                             w.rfind("Couldn't load thruster glow animation", 0) == 0;
        EXPECT_TRUE(picture) << w;
    }
}

class FixtureWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        world.level_start();
    }
    TestWorld world;
};

TEST_F(FixtureWorld, AShipAtFullThrottleReachesItsClassSpeed)
{
    const int objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    ASSERT_GE(objnum, 0);
    world.hold_throttle(objnum, 1.0f);
    // Forward acceleration time 2 s: within 10 s the ship flies at its top
    // speed of 70 along its nose and never beyond.
    world.step(300);
    EXPECT_NEAR(world.speed(objnum), 70.0f, 0.5f);
    for (const frame_entry &e : world.log_of(objnum)) {
        EXPECT_LE(e.vel.z, 70.01f) << e.frame;
    }
    // Half throttle settles at half speed.
    world.hold_throttle(objnum, 0.5f);
    world.step(300);
    EXPECT_NEAR(world.speed(objnum), 35.0f, 0.5f);
}

TEST_F(FixtureWorld, AShipWithoutEnginesStaysDisabled)
{
    const int objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    ASSERT_GE(objnum, 0);
    world.hold_throttle(objnum, 1.0f);
    world.step(60);
    const float cruising = world.speed(objnum);
    ASSERT_GT(cruising, 20.0f);

    ship *s = world.ship_of(objnum);
    for (ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
        if (ss->system_info->type == SUBSYSTEM_ENGINE) {
            ss->current_hits = 0.0f;
        }
    }
    ship_recalc_subsys_totals(s);
    ASSERT_TRUE(s->flags & SHIP_DISABLED);

    // The throttle is still held, but the ship drifts to a stop and stays
    // disabled: nothing repairs a destroyed engine.
    world.step(600);
    EXPECT_TRUE(world.ship_of(objnum)->flags & SHIP_DISABLED);
    EXPECT_LT(world.speed(objnum), 1.0f);
    EXPECT_TRUE(world.obj(objnum)->phys_info.flags & PF_DEAD_DAMP);
    for (const frame_entry &e : world.log_of(objnum)) {
        if (e.frame > 60) {
            EXPECT_TRUE(e.flags & SHIP_DISABLED) << e.frame;
        }
    }
}

TEST_F(FixtureWorld, ShieldTransfersAndRepairRunInTheFrame)
{
    const int objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    object *o = world.obj(objnum);
    // Shield level 0 and no energy rebalance: the energy transfer system
    // recharges nothing, so only the transfer moves shield energy.
    world.ship_of(objnum)->ets_shield_level = 0;
    world.ship_of(objnum)->ets_ai_timer = 0;
    obj_set_shield_strength(o, 100.0f);
    world.ship_of(objnum)->target_shield_transfer = 24.0f;
    ship_subsys *engine = world.ship_of(objnum)->subsys_list.next;
    engine->current_hits = engine->max_hits / 2.0f;
    // Two seconds: 4% of 300 per second moves all 24 units; a fighter
    // repairs 1% of its engine per second.
    world.step(60);
    EXPECT_NEAR(obj_get_shield_strength(o), 124.0f, 0.01f);
    EXPECT_NEAR(engine->current_hits, engine->max_hits * 0.52f, 0.01f);
}

TEST(ShipWorldRepeat, TwoRunsOfOneScriptLogTheSame)
{
    std::vector<frame_entry> runs[2];
    for (auto &run : runs) {
        TestWorld world;
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        world.level_start(7);
        const int a = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
        const int b = world.create_ship("Test Enemy", {30.0f, 0.0f, 200.0f}, nullptr, 1);
        flight_controls turn{};
        turn.forward = 1.0f;
        turn.heading = 0.5f;
        world.hold_controls(a, turn);
        world.hold_throttle(b, 0.7f);
        world.step(90);
        run = world.log();
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); i++) {
        EXPECT_TRUE(same_entry(runs[0][i], runs[1][i])) << i;
    }
}

}  // namespace
