// Turret swarm volleys on the turret tests' cruiser: a volley started by a
// turret launches one missile per wait, a destroyed turret only counts down,
// a dead target is let go, records of ships that are gone are pruned, and a
// record that no longer matches its ship is dropped with a warning.

#include "../ai/turret_fixture.h"

#include "weapon/swarm.h"
#include "weapon/weapon_internal.h"

#include <vector>

namespace turrettest {
namespace {

class TurretSwarmTest : public TurretTest {
protected:
    void SetUp() override
    {
        TurretTest::SetUp();
        timestamp_set_ticker(100000);
        swarm_reset_all();
        cls = wclass("T Heat");
        saved_ = Weapon_classes[cls];
        Weapon_classes[cls].flags |= WCF_SWARM;
        Weapon_classes[cls].swarm_count = 3;
        Weapon_classes[cls].swarm_wait = 150;
        enemy = spawn("T Fighter", 0.0f, 400.0f, 60.0f, hostile_);
        top->turret_enemy_objnum = enemy;
        top->turret_enemy_subsys = nullptr;
    }
    void TearDown() override
    {
        Weapon_classes[cls] = saved_;
        TurretTest::TearDown();
    }
    ship *cruiser_ship() { return world.ship_of(cruiser); }
    int shipnum() { return world.obj(cruiser)->instance; }
    // Runs the volley step every step_ms milliseconds; the turret's shots in
    // flight after each step.
    std::vector<int> run(int steps, int step_ms)
    {
        std::vector<int> out;
        for (int i = 0; i < steps; i++) {
            turret_swarm_volley_frame(shipnum());
            out.push_back(shots_of(top));
            timestamp_set_ticker(timestamp_now() + step_ms);
        }
        return out;
    }

    int cls = -1;
    int enemy = -1;
    weapon_class_info saved_;
};

TEST_F(TurretSwarmTest, VolleyLaunchesOnePerWaitThenLetsGo)
{
    top->turret_anim_state = 2;
    turret_swarm_start(cruiser, top, cls);
    ASSERT_EQ(top->turret_swarm_index, 0);
    EXPECT_EQ(cruiser_ship()->turret_swarm_count, 1);
    const turret_swarm_info &r = Turret_swarm_infos[0];
    EXPECT_EQ(r.missiles_left, 3);
    EXPECT_EQ(r.parent_sig, world.obj(cruiser)->signature);
    EXPECT_EQ(r.target_objnum, enemy);
    EXPECT_EQ(r.target_sig, world.obj(enemy)->signature);
    EXPECT_EQ(r.next_launch, 1);

    // 50 ms apart: at once, then every third step.
    EXPECT_EQ(run(8, 50), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3}));
    EXPECT_EQ(top->turret_swarm_index, -1);
    EXPECT_EQ(cruiser_ship()->turret_swarm_count, 0);
    EXPECT_EQ(r.flags & SWARM_IN_USE, 0);
    // The firing animation closes three waits after the last missile.
    EXPECT_GT(top->turret_anim_timer, timestamp_now());
    EXPECT_LE(top->turret_anim_timer - timestamp_now(), 450);
}

TEST_F(TurretSwarmTest, NewVolleyOnTheSameTurretReplacesTheOld)
{
    turret_swarm_start(cruiser, top, cls);
    turret_swarm_start(cruiser, top, cls);
    EXPECT_EQ(top->turret_swarm_index, 1);
    EXPECT_EQ(Turret_swarm_infos[0].flags & SWARM_IN_USE, 0);
    EXPECT_EQ(cruiser_ship()->turret_swarm_count, 1);
}

TEST_F(TurretSwarmTest, DestroyedTurretOnlyCountsDown)
{
    turret_swarm_start(cruiser, top, cls);
    top->current_hits = 0.0f;
    EXPECT_EQ(run(8, 50), (std::vector<int>(8, 0)));
    EXPECT_EQ(top->turret_swarm_index, -1);
    EXPECT_EQ(cruiser_ship()->turret_swarm_count, 0);
}

TEST_F(TurretSwarmTest, MissilesLeaveWithoutATargetThatDied)
{
    turret_swarm_start(cruiser, top, cls);
    run(1, 200);
    world.obj(enemy)->signature += 1000;  // the slot now holds something else
    run(1, 200);
    const turret_swarm_info &r = Turret_swarm_infos[0];
    EXPECT_EQ(r.target_objnum, -1);
    EXPECT_EQ(r.target_subsys, nullptr);
    EXPECT_EQ(shots_of(top), 2);
}

TEST_F(TurretSwarmTest, RecordOfAnotherShipIsDroppedWithAWarning)
{
    turret_swarm_start(cruiser, top, cls);
    Turret_swarm_infos[0].parent_sig += 7;
    world.warnings().clear();
    run(1, 50);
    EXPECT_EQ(shots_of(top), 0);
    EXPECT_EQ(top->turret_swarm_index, -1);
    EXPECT_EQ(cruiser_ship()->turret_swarm_count, 0);
    ASSERT_EQ(world.warnings().messages().size(), 1u) << world.warnings().joined();
    EXPECT_NE(world.warnings().messages()[0].find("Found turret swarm info on ship: "), std::string::npos);
    EXPECT_NE(world.warnings().messages()[0].find("but signature does not match."), std::string::npos);
}

TEST_F(TurretSwarmTest, PruneFreesRecordsOfShipsThatAreGoneEveryFiveSeconds)
{
    turret_swarm_start(cruiser, top, cls);
    Turret_swarm_infos[0].parent_sig += 7;  // as if the ship died and its slot was reused
    timestamp_set_ticker(timestamp_now() + 4900);
    turret_swarm_prune();
    EXPECT_NE(Turret_swarm_infos[0].flags & SWARM_IN_USE, 0);
    timestamp_set_ticker(timestamp_now() + 200);
    turret_swarm_prune();
    EXPECT_EQ(Turret_swarm_infos[0].flags & SWARM_IN_USE, 0);
    EXPECT_EQ(Turret_swarm_prune_stamp - timestamp_now(), SWARM_PRUNE_MS);
}

TEST_F(TurretSwarmTest, RefusedStarts)
{
    const int plain = wclass("T Aspect");
    turret_swarm_start(cruiser, top, plain);  // no swarm class
    turret_swarm_start(-1, top, cls);
    turret_swarm_start(cruiser, nullptr, cls);
    top->turret_enemy_objnum = -1;
    turret_swarm_start(cruiser, top, cls);  // nothing to shoot at
    top->turret_enemy_objnum = enemy;
    Weapon_classes[cls].swarm_count = 0;
    turret_swarm_start(cruiser, top, cls);
    EXPECT_EQ(top->turret_swarm_index, -1);
    EXPECT_EQ(cruiser_ship()->turret_swarm_count, 0);

    // With every record taken nothing starts, and nothing is said.
    Weapon_classes[cls].swarm_count = 3;
    for (turret_swarm_info &t : Turret_swarm_infos) {
        t.flags = SWARM_IN_USE;
    }
    turret_swarm_start(cruiser, top, cls);
    EXPECT_EQ(top->turret_swarm_index, -1);
    for (turret_swarm_info &t : Turret_swarm_infos) {
        t.flags = 0;
    }
}

}  // namespace
}  // namespace turrettest
