// A bomber flying the approach path of our capital ship's sensors in a
// running world: the path is found, followed and left once the sensors are
// in sight.

#include "ai/turret_fixture.h"

#include "ai/ainav.h"
#include "../bmpman/bm_test_util.h"
#include "model/model.h"

#include <algorithm>
#include <string>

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
    struct HooksBack {
        ~HooksBack() { ai_hooks_reset(); }
    } hooks_back;
    ai_hooks_reset();
    Ai_hooks.chase = [] {
        if (ai_attack_path_to_subsys(1)) {
            return;
        }
        object *objp = Ai_cur_objp;
        ai_info *aip = &Ai_info[Ships[objp->instance].ai_index];
        vec3d goal;
        ship_subsys_world_position(&goal, Ai_enemy_objp, aip->target_subsys);
        ai_turn_towards_point(&goal, objp, Ai_frametime, 2.0f, nullptr, nullptr, 0.0f, 0, nullptr, 0);
        ai_set_throttle(aip, 0.3f);
    };
    ai_info *aip = world.ai_of(bomber);
    aip->mode = AI_MODE_CHASE;
    aip->submode = CHASE_SUB_ATTACK;
    aip->target_obj = bastion;
    aip->target_sig = world.obj(bastion)->signature;
    aip->target_subsys = sensors;
    aip->target_subsys_obj = bastion;
    aip->goal_obj = bastion;
    aip->attack_path_stamp = timestamp(0);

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
    vec3d q;
    vec3d_unrotate(&q, &sensors->system_info->position, &world.obj(bastion)->orient);
    vec3d_add_to(&q, &world.obj(bastion)->pos);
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
    ai_info *aip = world.ai_of(bomber);
    aip->mode = AI_MODE_CHASE;
    aip->submode = CHASE_SUB_ATTACK;
    aip->target_obj = bastion;
    aip->target_sig = world.obj(bastion)->signature;
    aip->target_subsys = sensors;
    aip->target_subsys_obj = bastion;
    aip->goal_obj = bastion;
    aip->attack_path_stamp = timestamp(0);

    int taken_at = -1, left_at = -1;
    for (int f = 0; f < 180 * 30 && left_at < 0; f++) {
        world.step(1);
        const bool on_path = (aip->flags & AI_FLAG_ATTACK_PATH) != 0;
        if (on_path && taken_at < 0) {
            taken_at = world.frame();
            EXPECT_EQ(aip->path_model_path, sensors->system_info->path_index);
        } else if (!on_path && taken_at >= 0) {
            left_at = world.frame();
        }
    }
    ASSERT_GT(taken_at, 0) << "the bomber never took the attack path";
    EXPECT_LE(taken_at, 3 * 30);
    ASSERT_GT(left_at, 0) << "the bomber never left its attack path";
    EXPECT_EQ(aip->attack_path_end_dist, -1);
    const object *bobj = world.obj(bomber);
    vec3d q;
    vec3d_unrotate(&q, &sensors->system_info->position, &world.obj(bastion)->orient);
    vec3d_add_to(&q, &world.obj(bastion)->pos);
    EXPECT_TRUE(ship_subsys_in_line_of_sight(world.obj(bastion), sensors, &bobj->pos, &q, 1));
    EXPECT_FLOAT_EQ(bobj->hull_strength, world.ship_of(bomber)->ship_max_hull_strength);
}
