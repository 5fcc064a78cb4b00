// Asteroids and debris pieces against ships in the headless test world, as
// the collision pair handlers ask: the contact is measured in the heavier
// object's turning frame while that turns less than 30 degrees a frame (for
// asteroids only while the relative speed in it stays at most 300), and a
// ship heavier than the rock or piece has its rotating arm tested on its own
// in the arm's frame, so an arm swinging through a still rock strikes it.

#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "model/model.h"
#include "object/objcollide.h"
#include "ship/ship.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/asteroid_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using testworld::TestWorld;

// A small hub with one arm 40 long along +x that turns about the hub's
// vertical axis.
const char SWEEPER_MODEL[] = "version 2117\n"
                             "submodel hull\n  box 4 4 4\nend\n"
                             "submodel arm parent hull\n  properties \"$special=subsystem\"\n  movement rotate y\n"
                             "  box 40 1 1 at 25 0 0\nend\n"
                             "detail hull\n";
const char ROCK_MODEL[] = "version 2117\nsubmodel rock\n  sphere 1.5 segments 8 rings 6\nend\ndetail rock\n";

class TargetContact : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        world.model("sweeper.tof", SWEEPER_MODEL);
        world.model("smallrock.tof", ROCK_MODEL);
        const std::string table = world.tree().file("data/tables/ships.tbl");
        std::string text = testutil::read_file(table);
        text.insert(text.rfind("#End"), "$Name: Sweeper\n$TOF file: sweeper.tof\n$Density: 1\n$Shields: 0\n"
                                        "$Hitpoints: 500\n$Flags: ( \"cruiser\" )\n$AI Class: Pilot\n"
                                        "$Subsystem: arm, 20, 1.0\n");
        world.table("ships.tbl", text);
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        flFrametime = 1.0f / 30.0f;
        debris_level_init();

        const int rock = model_load("smallrock.tof");
        ASSERT_GE(rock, 0);
        testutil::stand_in_asteroids(rock, 3, 100.0f, 1000.0f);
    }
    void TearDown() override
    {
        debris_level_init();
        Asteroid_info.clear();
    }

    // Holds an object still at pos: no motion since the last frame.
    static void hold_still(object *obj, const vec3d &pos)
    {
        obj->pos = obj->last_pos = pos;
        obj->last_orient = obj->orient;
        obj->phys_info.vel = obj->phys_info.desired_vel = vmd_zero_vector;
        obj->phys_info.rotvel = obj->phys_info.desired_rotvel = vmd_zero_vector;
    }
    object *rock_at(const vec3d &pos)
    {
        object *obj = asteroid_create(&Asteroid_field, 0, 0);
        EXPECT_NE(obj, nullptr);
        if (obj) {
            hold_still(obj, pos);
        }
        return obj;
    }
    // A hull piece of a fighter (its hull submodel) at pos.
    object *piece_at(const vec3d &pos)
    {
        const int source = world.create_ship("Test Fighter", {0.0f, 300.0f, 0.0f});
        EXPECT_GE(source, 0);
        if (source < 0) {
            return nullptr;
        }
        object *src = world.obj(source);
        object *obj = debris_create(src, world.ship_of(source)->model_num, 0, &src->pos, &src->pos, 1, 1.0f);
        EXPECT_NE(obj, nullptr);
        if (obj) {
            hold_still(obj, pos);
        }
        return obj;
    }
    // The contact test of the rock or piece against the ship, with the
    // given heavier object.
    static int contact(object *target, object *ship_obj, object *heavy, collision_info *info)
    {
        collide_info_clear(info, heavy, heavy == target ? ship_obj : target);
        vec3d hit;
        return target->type == OBJ_ASTEROID ? asteroid_collision_test(target, ship_obj, &hit, info)
                                            : debris_collision_test(target, ship_obj, &hit, info);
    }

    TestWorld world;
};

// A fighter closing on a heavy rock or piece: the turning frame gives the
// relative velocity from the positions, unless the heavy object turns 30
// degrees or more this frame, or (asteroids only) the speed in that frame
// is above 300; then it is the difference of the two velocities.
TEST_F(TargetContact, TheTurningFrameIsDroppedForFastTurnsAndForFastAsteroids)
{
    struct frame_case {
        const char *what;
        bool asteroid;
        float closing;    // speed in the turning frame
        float turn_rate;  // of the heavy object about y, radians per second
        int rotating;
        float rel_z;      // the record's relative velocity along z
    };
    const frame_case cases[] = {
        {"asteroid, slow", true, 200.0f, 0.0f, 1, 200.0f},
        {"asteroid, just at 300", true, 299.0f, 0.0f, 1, 299.0f},
        {"asteroid, above 300", true, 400.0f, 0.0f, 0, 50.0f},
        {"debris keeps the frame at any speed", false, 400.0f, 0.0f, 1, 400.0f},
        {"asteroid turning 36 degrees a frame", true, 200.0f, 18.0f, 0, 50.0f},
        {"debris turning 36 degrees a frame", false, 200.0f, 18.0f, 0, 50.0f},
        {"debris turning 17 degrees a frame", false, 200.0f, 9.0f, 1, 200.0f},
    };
    const int fighter = world.create_ship("Test Fighter", {0.0f, 0.0f, -100.0f});
    ASSERT_GE(fighter, 0);
    object *f = world.obj(fighter);
    for (const frame_case &c : cases) {
        SCOPED_TRACE(c.what);
        object *target = c.asteroid ? rock_at({0.0f, 0.0f, 0.0f}) : piece_at({0.0f, 0.0f, 0.0f});
        ASSERT_NE(target, nullptr);
        target->phys_info.mass = 1e6f;
        target->phys_info.rotvel = {0.0f, c.turn_rate, 0.0f};
        // The fighter's own velocity says 50, its positions say `closing`.
        f->last_pos = {0.0f, 0.0f, -100.0f};
        f->pos = {0.0f, 0.0f, -100.0f + c.closing * flFrametime};
        f->phys_info.vel = {0.0f, 0.0f, 50.0f};
        collision_info info;
        EXPECT_EQ(contact(target, f, target, &info), 0) << "still apart";
        EXPECT_EQ(info.rotating_frame, c.rotating);
        EXPECT_NEAR(info.light_rel_vel.z, c.rel_z, 0.05f);
        EXPECT_NEAR(info.light_rel_vel.x, 0.0f, 0.05f);
        obj_delete(OBJ_INDEX(target));
    }
}

// The ship is the heavy object and its arm turned from 0 to 0.5 radians
// this frame: a still rock or piece that the arm swept over is struck by
// the arm (a hit on the rotating submodel, in the world frame), one on the
// side the arm turned away from is not, and neither is the same rock when
// the arm did not move or while the ship itself turns too fast for its
// frame.
TEST_F(TargetContact, AnArmTurningThroughAStillRockOrPieceStrikesIt)
{
    const int sweeper = world.create_ship("Sweeper", {0.0f, 0.0f, 0.0f});
    ASSERT_GE(sweeper, 0);
    object *ship_obj = world.obj(sweeper);
    hold_still(ship_obj, {0.0f, 0.0f, 0.0f});
    ship_obj->phys_info.mass = 1e6f;
    ship_subsys *arm = ship_find_subsys_by_name(world.ship_of(sweeper), "arm");
    ASSERT_NE(arm, nullptr);
    ASSERT_GE(arm->system_info->subobj_num, 0);

    // A point 35 from the hub at heading h of the arm's turn.
    auto along_arm = [](float h) {
        const angles a = {0.0f, 0.0f, h};
        matrix m;
        matrix_from_angles(&m, &a);
        const vec3d local = {35.0f, 0.0f, 0.0f};
        vec3d out;
        vec3d_unrotate(&out, &local, &m);
        return out;
    };
    struct arm_case {
        const char *what;
        bool asteroid;
        float at;          // heading of the rock or piece
        float arm_before;  // the arm's heading last frame
        float ship_turn;   // the ship's turn rate about y
        int hits;
    };
    const arm_case cases[] = {
        {"rock swept over", true, 0.25f, 0.0f, 0.0f, 1},
        {"piece swept over", false, 0.25f, 0.0f, 0.0f, 1},
        {"rock on the far side", true, -0.25f, 0.0f, 0.0f, 0},
        {"piece on the far side", false, -0.25f, 0.0f, 0.0f, 0},
        {"arm at rest", true, 0.25f, 0.5f, 0.0f, 0},
        {"ship turning too fast for its frame", true, 0.25f, 0.0f, 18.0f, 0},
    };
    for (const arm_case &c : cases) {
        SCOPED_TRACE(c.what);
        arm->base_instance.previous_angles = {0.0f, 0.0f, c.arm_before};
        arm->base_instance.angles = {0.0f, 0.0f, 0.5f};
        ship_obj->phys_info.rotvel = {0.0f, c.ship_turn, 0.0f};
        const vec3d pos = along_arm(c.at);
        object *target = c.asteroid ? rock_at(pos) : piece_at(pos);
        ASSERT_NE(target, nullptr);
        collision_info info;
        collide_info_clear(&info, ship_obj, target);
        vec3d hit = {0.0f, 0.0f, 0.0f};
        const int n = c.asteroid ? asteroid_collision_test(target, ship_obj, &hit, &info)
                                 : debris_collision_test(target, ship_obj, &hit, &info);
        EXPECT_EQ(n, c.hits);
        if (c.hits) {
            EXPECT_EQ(info.moving_submodel_hit, 1);
            EXPECT_EQ(info.hit_submodel, arm->system_info->subobj_num);
            // The contact lies on the arm between the rock's heading and the
            // arm's, about as far out as the rock.
            const float r = sqrtf(hit.x * hit.x + hit.z * hit.z);
            EXPECT_NEAR(r, 35.0f, 4.0f);
            EXPECT_NEAR(hit.y, 0.0f, 1.0f);
        }
        obj_delete(OBJ_INDEX(target));
    }
}

}  // namespace
