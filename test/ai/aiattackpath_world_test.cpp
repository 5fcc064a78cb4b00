// A bomber flying the approach path of our capital ship's sensors in a
// running world: the path is found, followed and left once the sensors are
// in sight; and the same on a small cruiser whose sensors hide behind a
// wall, where the path runs close to them before they come in view.

#include "ai/turret_fixture.h"
#include "ai/ai_world.h"

#include "ai/ainav.h"
#include "../bmpman/bm_test_util.h"
#include "model/model.h"

#include <algorithm>
#include <string>

namespace {

// The bomber attacks the big ship's subsystem in the chase, as the AI's
// subsystem attack sets it on, with the attack path's sight check due now.
ai_info *attack_subsystem(testworld::TestWorld &world, int bomber, int big_ship, ship_subsys *subsys)
{
    ai_info *aip = world.ai_of(bomber);
    aip->mode = AI_MODE_CHASE;
    aip->submode = CHASE_SUB_ATTACK;
    aip->target_obj = big_ship;
    aip->target_sig = world.obj(big_ship)->signature;
    aip->target_subsys = subsys;
    aip->target_subsys_obj = big_ship;
    aip->goal_obj = big_ship;
    aip->attack_path_stamp = timestamp(0);
    return aip;
}

// The subsystem's point in the world.
vec3d subsys_world_point(testworld::TestWorld &world, int big_ship, const ship_subsys *subsys)
{
    vec3d q;
    vec3d_unrotate(&q, &subsys->system_info->position, &world.obj(big_ship)->orient);
    vec3d_add_to(&q, &world.obj(big_ship)->pos);
    return q;
}

// A run of the AI frame until the bomber has taken and left its attack
// path, at most the given frames: the frames at which it took and left it
// (-1 for what did not happen), the model path it took, and its nearest
// approach to a point while on the path.
struct PathRun {
    int taken_at = -1;
    int left_at = -1;
    int model_path = -1;
    float nearest = 1e9f;
};

PathRun fly_attack_path(testworld::TestWorld &world, int bomber, int frames, const vec3d &point)
{
    PathRun run;
    const ai_info *aip = world.ai_of(bomber);
    for (int f = 0; f < frames && run.left_at < 0; f++) {
        world.step(1);
        const bool on_path = (aip->flags & AI_FLAG_ATTACK_PATH) != 0;
        if (on_path && run.taken_at < 0) {
            run.taken_at = world.frame();
            run.model_path = aip->path_model_path;
        } else if (!on_path && run.taken_at >= 0) {
            run.left_at = world.frame();
        }
        if (on_path) {
            run.nearest = std::min(run.nearest, vec3d_dist(&world.obj(bomber)->pos, &point));
        }
    }
    return run;
}

}  // namespace

// Our capital ship's sensors have an approach path down to the top of its
// tower. A bomber under the hull cannot see them: it takes the attack path,
// flies it, and leaves it once it sees the sensors from along the path.
TEST(AttackPathWorld, ABomberFliesTheApproachPathToTheCapitalShipsSensors)
{
    testworld::TestWorld world;
    world.use_bundled_data();
    // The headless world reads no real images: stand-ins under the names of
    // the hull textures, since a face without its texture is not solid.
    for (const char *name : {"hull_capital", "hull_dark", "hull_bomber"}) {
        world.tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
    }
    ASSERT_TRUE(world.start());
    world.level_start();
    const int friendly = iff_lookup_by_name("Friendly");
    const int hostile = iff_lookup_by_name("Hostile");
    ASSERT_GE(friendly, 0);
    ASSERT_GE(hostile, 0);
    const int bastion = world.create_ship("Bastion", {0, 0, 0}, nullptr, friendly, "Bastion 1");
    const int bomber = world.create_ship("Mallard", {0, -200, 100}, nullptr, hostile, "Bomber 1");
    ASSERT_GE(bastion, 0);
    ASSERT_GE(bomber, 0);
    world.hold_throttle(bastion, 0.0f);
    ship_subsys *sensors = ship_find_subsys_by_name(world.ship_of(bastion), "sensors");
    ASSERT_NE(sensors, nullptr);
    ASSERT_GE(sensors->system_info->path_index, 0);
    // Every turret stands down so that only the path matters.
    for (ship_subsys *ss = world.ship_of(bastion)->subsys_list.next; ss != &world.ship_of(bastion)->subsys_list;
         ss = ss->next) {
        ss->turret_flags |= TURRET_FLAG_LOCKED;
    }

    // The bomber attacks the sensors the way the big-ship attack does: the
    // attack path first, else straight at the subsystem.
    ai_info *aip = attack_subsystem(world, bomber, bastion, sensors);
    world.fly_by_behaviour(bomber, [](object *objp, object *enemy, float frametime) {
        if (ai_attack_path_to_subsys(objp, 1, frametime)) {
            return;
        }
        ai_info *me = &Ai_info[Ships[objp->instance].ai_index];
        vec3d goal;
        ship_subsys_world_position(&goal, enemy, me->target_subsys);
        ai_turn_towards_point(&goal, objp, frametime, 2.0f, nullptr, nullptr, 0.0f, 0, nullptr, 0);
        ai_set_throttle(me, 0.3f);
    });

    world.step(1);
    ASSERT_TRUE(aip->flags & AI_FLAG_ATTACK_PATH);
    EXPECT_EQ(aip->attack_path_end_dist, 5);
    EXPECT_EQ(aip->path_model_path, sensors->system_info->path_index);
    ASSERT_GE(aip->path_count, 4);
    // The path ends at the model path's last point, just above the tower.
    const vec3d last = Ai_path_points[aip->path_first + aip->path_count - 1].pos;
    EXPECT_NEAR(last.x, 0.0f, 1e-2f);
    EXPECT_NEAR(last.y, 75.0f, 1e-2f);
    EXPECT_NEAR(last.z, 75.0f, 1e-2f);
    // From under the hull the way to the path's first point is blocked: the
    // path begins with a detour.
    EXPECT_EQ(Ai_path_points[aip->path_first].model_vertex, -1);

    // It flies the points in order, past the detour onto the model's own
    // points, until it sees the sensors.
    const int first = aip->path_first;
    int first_model_point = 0;
    while (first_model_point < aip->path_count && Ai_path_points[first + first_model_point].model_vertex == -1) {
        first_model_point++;
    }
    int furthest = 0;
    int left_at = -1;
    for (int f = 0; f < 60 * 30 && left_at < 0; f++) {
        world.step(1);
        if (aip->flags & AI_FLAG_ATTACK_PATH) {
            const int at = aip->path_current - first;
            EXPECT_GE(at, furthest);
            furthest = std::max(furthest, at);
        } else {
            left_at = world.frame();
        }
    }
    ASSERT_GT(left_at, 0) << "the bomber never left its attack path";
    EXPECT_GT(furthest, first_model_point);
    EXPECT_EQ(aip->path_first, -1);
    EXPECT_EQ(aip->attack_path_end_dist, -1);
    // It left the path above the hull, in sight of the sensors.
    const object *bobj = world.obj(bomber);
    EXPECT_GT(bobj->pos.y, 40.0f);
    const vec3d q = subsys_world_point(world, bastion, sensors);
    EXPECT_TRUE(ship_subsys_in_line_of_sight(world.obj(bastion), sensors, &bobj->pos, &q, 1));
    // And it never flew into the hull.
    EXPECT_GT(world.ship_of(bomber)->ship_max_hull_strength, 0.0f);
    EXPECT_FLOAT_EQ(bobj->hull_strength, world.ship_of(bomber)->ship_max_hull_strength);
}

// The same attack flown by the big-ship chase itself, as the AI frame runs
// it for a bomber that attacks a subsystem of a big ship.
TEST(AttackPathWorld, TheBigShipChaseTakesAndLeavesTheAttackPath)
{
    testworld::TestWorld world;
    world.use_bundled_data();
    for (const char *name : {"hull_capital", "hull_dark", "hull_bomber"}) {
        world.tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
    }
    ASSERT_TRUE(world.start());
    world.level_start();
    const int friendly = iff_lookup_by_name("Friendly");
    const int hostile = iff_lookup_by_name("Hostile");
    const int bastion = world.create_ship("Bastion", {0, 0, 0}, nullptr, friendly, "Bastion 1");
    const int bomber = world.create_ship("Mallard", {0, -200, 100}, nullptr, hostile, "Bomber 1");
    ASSERT_GE(bastion, 0);
    ASSERT_GE(bomber, 0);
    world.hold_throttle(bastion, 0.0f);
    ship_subsys *sensors = ship_find_subsys_by_name(world.ship_of(bastion), "sensors");
    ASSERT_NE(sensors, nullptr);
    for (ship_subsys *ss = world.ship_of(bastion)->subsys_list.next; ss != &world.ship_of(bastion)->subsys_list;
         ss = ss->next) {
        ss->turret_flags |= TURRET_FLAG_LOCKED;
    }
    const ai_info *aip = attack_subsystem(world, bomber, bastion, sensors);

    const vec3d q = subsys_world_point(world, bastion, sensors);
    const PathRun run = fly_attack_path(world, bomber, 180 * 30, q);
    ASSERT_GT(run.taken_at, 0) << "the bomber never took the attack path";
    EXPECT_LE(run.taken_at, 3 * 30);
    EXPECT_EQ(run.model_path, sensors->system_info->path_index);
    ASSERT_GT(run.left_at, 0) << "the bomber never left its attack path";
    EXPECT_EQ(aip->attack_path_end_dist, -1);
    const object *bobj = world.obj(bomber);
    EXPECT_TRUE(ship_subsys_in_line_of_sight(world.obj(bastion), sensors, &bobj->pos, &q, 1));
    EXPECT_FLOAT_EQ(bobj->hull_strength, world.ship_of(bomber)->ship_max_hull_strength);
}

namespace {

// A cruiser of our own: a plain hull with a wall standing across its back
// in front of the sensors, so that from ahead the wall hides them. Their
// approach path comes in low from astern, where they are in plain view.
const char *const Walled_cruiser_model = "version 2117\n"
                                         "submodel hull\n"
                                         "  box 80 40 240\n"
                                         "  box 80 60 10 at 0 50 -70\n"
                                         "end\n"
                                         "detail hull\n"
                                         "special $sensors at 0 21 -100 radius 4 properties \"$special=subsystem\"\n"
                                         "path $path-sensors parent $sensors\n"
                                         "  point 0 100 -800 radius 20\n"
                                         "  point 0 50 -300 radius 15\n"
                                         "  point 0 35 -160 radius 10\n"
                                         "  point 0 28 -110 radius 8\n"
                                         "end\n";

const char *const Walled_cruiser_class =
    "#Ship Classes\n"
    "$Name: Test Walled Cruiser\n$TOF file: aiwalled.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
    "$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 30.0, 30.0, 40.0\n$Rear Velocity: 0.0\n"
    "$Forward accel: 10.0\n$Forward decel: 10.0\n$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n"
    "$Hitpoints: 5000\n$Flags: ( \"cruiser\" )\n$AI Class: Legend\n"
    "$Subsystem: sensors, 30, 0.0\n"
    "#End\n";

class AttackPathOwnWorld : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        world.table("walled-shp.tbm", Walled_cruiser_class);
        world.model("aiwalled.tof", Walled_cruiser_model);
        AiWorld::SetUp();
    }
};

}  // namespace

// A bomber ahead of the cruiser cannot see the sensors past the wall: the
// big-ship chase takes the attack path over the hull and round to astern.
// The path runs within 300 of the sensors long before they come in sight;
// the chase's hull guard, which watches the closing on the aim point, must
// not brake the ship there, or it backs off the path and hovers for good.
TEST_F(AttackPathOwnWorld, TheHullGuardLetsTheAttackPathRunPastTheSubsystem)
{
    const int cruiser = spawn("Test Walled Cruiser", 0.0f, 0.0f, 0.0f, friendly_);
    const int bomber = spawn("Test Bomber", 0.0f, 100.0f, 300.0f, hostile_);
    world.hold_throttle(cruiser, 0.0f);
    ship_subsys *sensors = ship_find_subsys_by_name(world.ship_of(cruiser), "sensors");
    ASSERT_NE(sensors, nullptr);
    ASSERT_GE(sensors->system_info->path_index, 0);
    attack_subsystem(world, bomber, cruiser, sensors);

    const vec3d q = subsys_world_point(world, cruiser, sensors);
    const PathRun run = fly_attack_path(world, bomber, 60 * 30, q);
    ASSERT_GT(run.taken_at, 0) << "the bomber never took the attack path";
    EXPECT_LE(run.taken_at, 3 * 30);
    ASSERT_GT(run.left_at, 0) << "the bomber never left its attack path";
    // On the path it came well inside the hull guard's 300.
    EXPECT_LT(run.nearest, 200.0f);
    // It left the path astern, with the sensors in sight.
    const object *bobj = world.obj(bomber);
    EXPECT_LT(bobj->pos.z, -120.0f);
    EXPECT_TRUE(ship_subsys_in_line_of_sight(world.obj(cruiser), sensors, &bobj->pos, &q, 1));
    EXPECT_FLOAT_EQ(bobj->hull_strength, world.ship_of(bomber)->ship_max_hull_strength);
}
