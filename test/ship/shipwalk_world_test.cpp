// The walk of the ship-object list in the headless test world: whatever the
// walk's body deletes through the game (the ship in hand, the one after it,
// one behind it or far ahead; at once, or by its death in a frame stepped
// from inside the walk), the walk returns every ship still on the list
// exactly once, never one that has gone, and the world's frames go on with
// the ships that are left.

#include "support/test_world.h"

#include "object/object.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using testworld::TestWorld;

const int WALK_SHIPS = 5;

class ShipWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        new_level();
    }

    // A level start with a row of ships.
    void new_level()
    {
        world.level_start();
        ships.clear();
        for (int i = 0; i < WALK_SHIPS; i++) {
            // Far apart and held still, so nothing but the test ends a ship.
            const int objnum = world.create_ship("Test Fighter", {i * 1000.0f, 0.0f, 0.0f});
            ASSERT_GE(objnum, 0);
            world.hold_throttle(objnum, 0.0f);
            ships.push_back(objnum);
        }
    }

    // Object numbers on the list, in list order.
    static std::vector<int> listed()
    {
        std::vector<int> out;
        for (ship_obj *so : ship_objs()) {
            out.push_back(so->objnum);
        }
        return out;
    }

    // The ships that are left after some were deleted, in creation order.
    std::vector<int> all_but(const std::vector<int> &gone) const
    {
        std::vector<int> out;
        for (int objnum : ships) {
            if (std::find(gone.begin(), gone.end(), objnum) == gone.end()) {
                out.push_back(objnum);
            }
        }
        return out;
    }

    TestWorld world;
    std::vector<int> ships;
};

TEST_F(ShipWalk, DeletingShipsAtOnceFromTheBodyKeepsWalkingTheOthers)
{
    struct delete_case {
        const char *what;
        int stand_on;              // index of the ship whose visit deletes
        std::vector<int> deleted;  // indices deleted on that visit
        std::vector<int> visited;  // indices the walk returns
    };
    const delete_case cases[] = {
        {"the ship in hand", 2, {2}, {0, 1, 2, 3, 4}},
        {"the first ship in hand", 0, {0}, {0, 1, 2, 3, 4}},
        {"the last ship in hand", 4, {4}, {0, 1, 2, 3, 4}},
        {"the ship after it", 1, {2}, {0, 1, 3, 4}},
        {"the ship in hand and the one after it", 1, {1, 2}, {0, 1, 3, 4}},
        {"the ship after it and then the ship in hand", 1, {2, 1}, {0, 1, 3, 4}},
        {"a ship behind it", 3, {0}, {0, 1, 2, 3, 4}},
        {"a ship far ahead", 0, {4}, {0, 1, 2, 3}},
        {"every ship", 1, {0, 1, 2, 3, 4}, {0, 1}},
    };
    for (const delete_case &c : cases) {
        SCOPED_TRACE(c.what);
        new_level();
        std::vector<int> visited;
        std::vector<int> gone;
        for (ship_obj *so : ship_objs()) {
            const int objnum = so->objnum;
            ASSERT_GE(objnum, 0) << "a node that has left the list";
            ASSERT_EQ(obj_array[objnum].type, OBJ_SHIP) << "a ship that has gone";
            const int index = (int)(std::find(ships.begin(), ships.end(), objnum) - ships.begin());
            visited.push_back(index);
            if (index == c.stand_on) {
                for (int d : c.deleted) {
                    obj_delete(ships[d]);
                    gone.push_back(ships[d]);
                }
            }
        }
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(listed(), all_but(gone));
        EXPECT_EQ(ship_obj_count(), WALK_SHIPS - (int)c.deleted.size());

        // The frame's own walks run on over the ships that are left.
        world.step(3);
        std::vector<int> logged;
        for (const testworld::frame_entry &e : world.log()) {
            if (e.frame == world.frame()) {
                logged.push_back(e.objnum);
            }
        }
        EXPECT_EQ(logged, all_but(gone));
    }
}

TEST_F(ShipWalk, ShipsThatDieInAFrameSteppedFromTheBodyAreSteppedOver)
{
    // On the second ship's visit the ship itself and the one after it
    // vanish, and the frame's move pass removes them.
    std::vector<int> visited;
    for (ship_obj *so : ship_objs()) {
        ASSERT_EQ(obj_array[so->objnum].type, OBJ_SHIP);
        visited.push_back(so->objnum);
        if (so->objnum == ships[1]) {
            ship_vanish(&obj_array[ships[1]]);
            ship_vanish(&obj_array[ships[2]]);
            world.step(1);
            EXPECT_NE(obj_array[ships[1]].type, OBJ_SHIP);
            EXPECT_NE(obj_array[ships[2]].type, OBJ_SHIP);
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{ships[0], ships[1], ships[3], ships[4]}));
    EXPECT_EQ(listed(), all_but({ships[1], ships[2]}));
}

TEST_F(ShipWalk, ANestedWalkThatDeletesMovesTheOuterWalkOnToo)
{
    std::vector<int> outer_visits;
    std::vector<int> inner_visits;
    for (ship_obj *so : ship_objs()) {
        outer_visits.push_back(so->objnum);
        if (so->objnum != ships[0]) {
            continue;
        }
        // The inner walk deletes the ship the outer walk would return next.
        for (ship_obj *inner : ship_objs()) {
            inner_visits.push_back(inner->objnum);
            if (inner->objnum == ships[2]) {
                obj_delete(ships[1]);
            }
        }
    }
    EXPECT_EQ(inner_visits, (std::vector<int>{ships[0], ships[1], ships[2], ships[3], ships[4]}));
    EXPECT_EQ(outer_visits, (std::vector<int>{ships[0], ships[2], ships[3], ships[4]}));
    EXPECT_EQ(listed(), all_but({ships[1]}));
}

TEST_F(ShipWalk, AShipCreatedDuringTheWalkIsReachedAtTheTail)
{
    std::vector<int> visited;
    int created = -1;
    for (ship_obj *so : ship_objs()) {
        visited.push_back(so->objnum);
        if (so->objnum == ships[1]) {
            created = world.create_ship("Test Enemy", {0.0f, 0.0f, 5000.0f}, nullptr, 1);
            ASSERT_GE(created, 0);
        }
    }
    std::vector<int> expected = ships;
    expected.push_back(created);
    EXPECT_EQ(visited, expected);
}

TEST_F(ShipWalk, ANewLevelEndsAWalkThatIsRunning)
{
    std::vector<int> visited;
    for (ship_obj *so : ship_objs()) {
        visited.push_back(so->objnum);
        if (so->objnum == ships[1]) {
            world.level_start();
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{ships[0], ships[1]}));
    EXPECT_TRUE(listed().empty());
}

}  // namespace
