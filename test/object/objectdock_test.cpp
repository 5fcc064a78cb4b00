// Docking groups: symmetric lists, the walk forms, group queries, extents,
// the group move and the parse-object lists.

#include "globalincs/frameclock.h"
#include "support/object_world.h"

#include <cmath>

namespace {

// Extends ObjectWorld with helpers for placing ships and giving them model boxes, and empties the
// dock lists after each test so that no entries carry over into the next.
class Docking : public ObjectWorld {
protected:
    void TearDown() override
    {
        for (object &o : obj_array) {
            // Each call takes one entry off both sides, so the list shrinks until its head is
            // null, and a partner reached later may find its own list already empty. The head is
            // read afresh each time because the entry just used is gone.
            while (o.dock_list) {
                dock_unlink_objects(&o, o.dock_list->docked_objp);
            }
            while (o.dead_dock_list) {
                dock_dead_unlink(&o, o.dead_dock_list->docked_objp);
            }
        }
        for (parse_object &p : Parse_objects) {
            pdock_free_list(&p);
        }
        // The base teardown runs last, when no dock list hangs from an object or parse object any
        // more.
        ObjectWorld::TearDown();
    }

    object *ship_at(int shipnum, vec3d pos = {0.0f, 0.0f, 0.0f})
    {
        object *o = &obj_array[make_ship(shipnum)];
        o->pos = pos;
        return o;
    }

    // Gives ship shipnum a ship class whose model has this box.
    void give_box(int shipnum, vec3d box_min, vec3d box_max)
    {
        // The ship number doubles as class index and model index, so every ship has a box of its
        // own and changing one leaves the others alone.
        Ships[shipnum].ship_class = shipnum;
        Ship_classes[shipnum].model_num = shipnum;
        Loaded_models[shipnum].box_min = box_min;
        Loaded_models[shipnum].box_max = box_max;
    }
};

// The visitors passed to the walks below cannot capture variables, so they record what they see in
// this shared list. It must be cleared before each walk.
std::vector<int> Visited;

void visit_record(object *objp, dock_walk_info *)
{
    Visited.push_back(OBJ_INDEX(objp));
}

// Starts from an empty list and a zeroed info, so the stop flag is off, and returns a copy that
// later walks do not change.
std::vector<int> walk_from(object *objp)
{
    Visited.clear();
    dock_walk_info info = {};
    dock_evaluate_tree(objp, &info, visit_record);
    return Visited;
}

}  // namespace

TEST_F(Docking, LinkingIsSymmetricAndQueriesFindBothSides)
{
    object *a = ship_at(0);
    object *b = ship_at(1);
    object *c = ship_at(2);
    EXPECT_FALSE(obj_is_docked(a));
    EXPECT_EQ(dock_get_first_docked_object(a), nullptr);

    // The numbers are dock points: a uses its point 3 and b its point 7. Each side stores its own,
    // which is why the two lookups below give different answers for the same link.
    dock_link_objects(a, 3, b, 7);
    dock_link_objects(a, 4, c, 0);
    EXPECT_TRUE(obj_is_docked(a));
    EXPECT_EQ(dock_count_docked(a), 2);
    EXPECT_EQ(dock_count_docked(b), 1);
    EXPECT_EQ(dock_get_first_docked_object(a), c);  // pushed at the front
    EXPECT_TRUE(dock_check_docked_with(a, b));
    EXPECT_TRUE(dock_check_docked_with(b, a));
    EXPECT_FALSE(dock_check_docked_with(b, c));
    EXPECT_EQ(dock_find_dockpoint_used_by(a, b), 3);
    EXPECT_EQ(dock_find_dockpoint_used_by(b, a), 7);
    // Objects b and c are both docked to a but not to each other, so there is no dock point to
    // report and the answer is -1.
    EXPECT_EQ(dock_find_dockpoint_used_by(b, c), -1);
    EXPECT_EQ(dock_find_object_at_dockpoint(a, 4), c);
    EXPECT_EQ(dock_find_object_at_dockpoint(a, 9), nullptr);

    dock_unlink_objects(a, b);
    EXPECT_FALSE(dock_check_docked_with(a, b));
    EXPECT_FALSE(obj_is_docked(b));
    EXPECT_EQ(dock_count_docked(a), 1);

    // Undocking objects that are not docked to each other changes nothing.
    dock_unlink_objects(b, c);
    EXPECT_EQ(dock_count_docked(c), 1);
}

TEST_F(Docking, UndockingRemovesOnlyTheFirstEntryForThePartner)
{
    object *a = ship_at(0);
    object *b = ship_at(1);
    dock_link_objects(a, 0, b, 0);
    dock_link_objects(a, 1, b, 1);
    // New entries go to the front, so a's list reads point 1, then point 0. One call removes only
    // the newer link, and the pair stays docked through point 0.
    dock_unlink_objects(a, b);
    EXPECT_TRUE(dock_check_docked_with(a, b));
    EXPECT_EQ(dock_count_docked(a), 1);
    EXPECT_EQ(dock_find_dockpoint_used_by(a, b), 0);
}

TEST_F(Docking, DeadDockListsKeepFormerPartners)
{
    object *a = ship_at(0);
    object *b = ship_at(1);
    dock_dead_link(a, 2, b, 5);
    EXPECT_TRUE(obj_is_dead_docked(a));
    EXPECT_TRUE(obj_is_dead_docked(b));
    // The lists of dead and live partners are separate; an entry in one does not make the object
    // count as docked in the other.
    EXPECT_FALSE(obj_is_docked(a));
    EXPECT_EQ(dock_get_first_dead_docked_object(a), b);
    EXPECT_EQ(dock_get_first_dead_docked_object(b), a);
    // Linked from a to b but unlinked from b to a, to show that either side may be named first.
    dock_dead_unlink(b, a);
    EXPECT_FALSE(obj_is_dead_docked(a));
    EXPECT_EQ(dock_get_first_dead_docked_object(b), nullptr);
}

TEST_F(Docking, AnUndockedObjectIsItsOwnGroup)
{
    object *a = ship_at(0, {1.0f, 2.0f, 3.0f});
    a->phys_info.mass = 25.0f;
    a->phys_info.speed = 4.0f;
    a->phys_info.fspeed = -2.0f;
    EXPECT_EQ(walk_from(a), std::vector<int>{OBJ_INDEX(a)});
    EXPECT_EQ(dock_total_mass(a), 25.0f);
    EXPECT_EQ(dock_group_max_speed(a), 4.0f);
    EXPECT_EQ(dock_max_forward_speed(a), 0.0f);  // none positive
    vec3d c;
    dock_group_centre(&c, a);
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.z, 3.0f);
    EXPECT_TRUE(dock_group_contains(a, a));
}

TEST_F(Docking, WalkFormsWithoutTheDockTreeFlag)
{
    object *a = ship_at(0);
    object *b = ship_at(1);
    object *c = ship_at(2);
    object *d = ship_at(3);
    const int A = OBJ_INDEX(a), B = OBJ_INDEX(b), C = OBJ_INDEX(c);

    dock_link_objects(a, 0, b, 0);
    // With a single link neither object is a hub, so the walk starts with the object it was given.
    EXPECT_EQ(walk_from(a), (std::vector<int>{A, B}));
    EXPECT_EQ(walk_from(b), (std::vector<int>{B, A}));

    // Chain A-B-C from A: the hub B and its spokes (its list order: C, A).
    dock_link_objects(b, 1, c, 0);
    EXPECT_EQ(walk_from(a), (std::vector<int>{B, C, A}));
    EXPECT_EQ(walk_from(b), (std::vector<int>{B, C, A}));

    // A chain of four is only walked in part: D hangs off C, not off the hub.
    dock_link_objects(c, 1, d, 0);
    EXPECT_EQ(walk_from(a), (std::vector<int>{B, C, A}));
    // The group query sees no more than the walk does, so d is missing from a's group although c
    // links them.
    EXPECT_FALSE(dock_group_contains(a, d));
    EXPECT_TRUE(dock_group_contains(a, c));
}

TEST_F(Docking, DockTreeFlagWalksWholeTreesAndCyclesOnce)
{
    Mission_info.flags = MISSION_FLAG_DOCK_TREE;
    object *a = ship_at(0);
    object *b = ship_at(1);
    object *c = ship_at(2);
    object *d = ship_at(3);
    const int A = OBJ_INDEX(a), B = OBJ_INDEX(b), C = OBJ_INDEX(c), D = OBJ_INDEX(d);
    dock_link_objects(a, 0, b, 0);
    dock_link_objects(b, 1, c, 0);
    dock_link_objects(c, 1, d, 0);
    // The same chain of four as in the test without the flag, but now the walk starts at a itself
    // and also reaches D.
    EXPECT_EQ(walk_from(a), (std::vector<int>{A, B, C, D}));
    EXPECT_TRUE(dock_group_contains(a, d));

    dock_link_objects(d, 1, a, 1);  // close the ring
    const std::vector<int> ring = walk_from(c);
    // Exactly four visits show that the closed ring neither repeats an object nor keeps the walk
    // running.
    EXPECT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring[0], C);
}

TEST_F(Docking, EarlyStopEndsTheWalk)
{
    object *hub = ship_at(0);
    object *s1 = ship_at(1);
    object *s2 = ship_at(2);
    object *s3 = ship_at(3);
    dock_link_objects(hub, 0, s1, 0);
    dock_link_objects(hub, 1, s2, 0);
    dock_link_objects(hub, 2, s3, 0);
    Visited.clear();
    dock_walk_info info = {};
    // The object to stop at travels in the walk's parameters, because the visitor is a lambda
    // without captures.
    info.params.objp_value = s2;
    dock_evaluate_tree(hub, &info, [](object *objp, dock_walk_info *wi) {
        Visited.push_back(OBJ_INDEX(objp));
        if (objp == wi->params.objp_value) {
            wi->stop = true;
        }
    });
    // Hub first, then its list (s3, s2, s1): the walk stops at s2.
    EXPECT_EQ(Visited, (std::vector<int>{OBJ_INDEX(hub), OBJ_INDEX(s3), OBJ_INDEX(s2)}));
}

TEST_F(Docking, GroupMassSpeedsAndCentre)
{
    object *hub = ship_at(0, {0.0f, 0.0f, 0.0f});
    object *s1 = ship_at(1, {10.0f, 0.0f, 0.0f});
    object *s2 = ship_at(2, {0.0f, 20.0f, 0.0f});
    dock_link_objects(hub, 0, s1, 0);
    dock_link_objects(hub, 1, s2, 0);
    hub->phys_info.mass = 100.0f;
    s1->phys_info.mass = 10.0f;
    s2->phys_info.mass = 1.0f;
    hub->phys_info.speed = 5.0f;
    s1->phys_info.speed = 9.0f;
    s2->phys_info.speed = 9.0f;
    hub->phys_info.fspeed = 3.0f;
    s2->phys_info.fspeed = 7.0f;

    // Asking a spoke gives the sum for the whole group. The masses 100, 10 and 1 make a missing
    // member easy to spot from the total.
    EXPECT_FLOAT_EQ(dock_total_mass(s1), 111.0f);
    EXPECT_FLOAT_EQ(dock_group_max_speed(s1), 9.0f);
    EXPECT_FLOAT_EQ(dock_max_forward_speed(hub), 7.0f);
    vec3d c;
    dock_group_centre(&c, s2);
    // The plain mean of the positions, not weighted by mass.
    EXPECT_FLOAT_EQ(c.x, 10.0f / 3.0f);
    EXPECT_FLOAT_EQ(c.y, 20.0f / 3.0f);
}

TEST_F(Docking, ExtentAndRadiusOfOneShip)
{
    object *a = ship_at(0);
    give_box(0, {-2.0f, -3.0f, -4.0f}, {2.0f, 3.0f, 10.0f});
    struct Case {
        int axis;
        float extent;
        float radius;
    };
    // The extent is the largest distance from the centre to either side, so forward gives 10 and
    // not 4. The radius is the larger reach on the two other axes, not their diagonal: across
    // forward it is 3, from 2 and 3. Axis numbers outside the three known ones give 0.
    const Case cases[] = {
        {DOCK_AXIS_RIGHT, 2.0f, 10.0f},
        {DOCK_AXIS_UP, 3.0f, 10.0f},
        {DOCK_AXIS_FORWARD, 10.0f, 3.0f},
        {3, 0.0f, 0.0f},
        {-1, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(dock_group_extent_along_axis(a, c.axis), c.extent, 1e-4f) << c.axis;
        EXPECT_NEAR(dock_group_radius_across_axis(a, c.axis), c.radius, 1e-4f) << c.axis;
    }
}

TEST_F(Docking, ExtentOfAGroupUsesEachMembersOwnOrientation)
{
    // A at the origin facing +z; B docked 20 to its right, turned 45
    // degrees to the right, its model reaching 10 ahead of its centre.
    object *a = ship_at(0);
    object *b = ship_at(1, {20.0f, 0.0f, 0.0f});
    // A's box is a single point, so every distance measured below comes from B.
    give_box(0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    give_box(1, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f});
    const angles turn = {0.0f, 0.0f, VM_PI / 4.0f};
    matrix_from_angles(&b->orient, &turn);
    dock_link_objects(a, 0, b, 0);

    // B's nose lies at (20 + 7.07, 0, 7.07) in the world.
    const float s = 10.0f * sinf(VM_PI / 4.0f);
    EXPECT_NEAR(dock_group_extent_along_axis(a, DOCK_AXIS_RIGHT), 20.0f + s, 1e-3f);
    EXPECT_NEAR(dock_group_radius_across_axis(a, DOCK_AXIS_FORWARD), 20.0f + s, 1e-3f);
    EXPECT_NEAR(dock_group_extent_along_axis(a, DOCK_AXIS_FORWARD), s, 1e-3f);

    // Turning A turns the axes the group is measured along.
    const angles quarter = {0.0f, 0.0f, VM_HALF_PI};
    matrix_from_angles(&a->orient, &quarter);  // A now faces +x
    // B has not moved, but A's forward axis now runs along world x, so the forward extent grows
    // from 7.07 to 27.07.
    EXPECT_NEAR(dock_group_extent_along_axis(a, DOCK_AXIS_FORWARD), 20.0f + s, 1e-3f);
}

TEST_F(Docking, GroupMoveMarksTheWholeGroupOncePerPass)
{
    object *a = ship_at(0);
    object *b = ship_at(1);
    object *c = ship_at(2);
    dock_link_objects(a, 0, b, 0);
    dock_link_objects(b, 1, c, 0);

    // The whole group is moved from the object the pass reaches first, and
    // marked so that its other members do not move it again.
    dock_move_group(a, flFrametime);
    // Ship c is docked only to b, so its mark shows that the move goes through the whole chain and
    // not just to a's direct partners.
    for (object *o : {a, b, c}) {
        EXPECT_TRUE(o->flags & OBJ_FLAG_DOCK_MOVED) << OBJ_INDEX(o);
    }
    // A lone ship is not marked.
    object *lone = ship_at(3);
    dock_move_group(lone, flFrametime);
    EXPECT_FALSE(lone->flags & OBJ_FLAG_DOCK_MOVED);
}

TEST_F(Docking, OnlyDockedShipsAndStartMarkersMoveTheirGroup)
{
    object *a = ship_at(0);
    object *w = &obj_array[make(OBJ_WAYPOINT)];
    // The group is real, but the move is asked for by a waypoint, so nothing happens and the ship
    // stays unmarked.
    dock_link_objects(w, 0, a, 0);
    dock_move_group(w, flFrametime);
    EXPECT_FALSE(a->flags & OBJ_FLAG_DOCK_MOVED);
    object *lone = ship_at(1);
    dock_move_group(lone, flFrametime);
    EXPECT_FALSE(lone->flags & OBJ_FLAG_DOCK_MOVED);
}

TEST_F(Docking, ParseObjectListsAndWalks)
{
    parse_object *p = Parse_objects;
    pdock_link(&p[0], "bay one", &p[1], "a very long dock point name that runs on and on");
    EXPECT_TRUE(pdock_has_docked(&p[0]));
    EXPECT_TRUE(pdock_check_docked_with(&p[1], &p[0]));
    EXPECT_FALSE(pdock_check_docked_with(&p[1], &p[2]));
    EXPECT_STREQ(pdock_dockpoint_name_for(&p[0], &p[1]), "bay one");
    // The name passed in is longer than this; it is stored cut off at 31 characters.
    EXPECT_EQ(strlen(pdock_dockpoint_name_for(&p[1], &p[0])), 31u);
    EXPECT_EQ(pdock_dockpoint_name_for(&p[0], &p[2]), nullptr);

    // Static, so that the visitor lambda below can reach it without a capture.
    static std::vector<int> seen;
    auto walk = [](parse_object *start) {
        seen.clear();
        dock_walk_info info = {};
        pdock_evaluate_tree(start, &info,
                            [](parse_object *po, dock_walk_info *) { seen.push_back((int)(po - Parse_objects)); });
        return seen;
    };
    EXPECT_EQ(walk(&p[3]), std::vector<int>{3});
    EXPECT_EQ(walk(&p[1]), (std::vector<int>{1, 0}));
    pdock_link(&p[1], "x", &p[2], "y");
    pdock_link(&p[2], "z", &p[0], "w");  // a cycle
    // The link to p[2] was added last and so stands first in p[0]'s list, ahead of p[1]. Each of
    // the three appears once despite the cycle.
    EXPECT_EQ(walk(&p[0]), (std::vector<int>{0, 2, 1}));

    pdock_free_list(&p[0]);
    EXPECT_FALSE(pdock_has_docked(&p[0]));
}

TEST_F(Docking, WholeParseTreeIsVisitedOnce)
{
    parse_object *p = Parse_objects;
    pdock_link(&p[0], "a", &p[1], "b");
    pdock_link(&p[1], "c", &p[2], "d");
    pdock_link(&p[0], "e", &p[3], "f");

    pdock_dock_whole_tree(&p[5]);  // no dock list: nothing
    EXPECT_FALSE(p[5].flags2 & P2_DOCK_VISITED);
    pdock_dock_whole_tree(&p[0]);
    // p[2] has no direct link to p[0] and is reached through p[1], so its mark shows that the
    // whole tree was covered.
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(p[i].flags2 & P2_DOCK_VISITED) << i;
    }
    EXPECT_FALSE(p[4].flags2 & P2_DOCK_VISITED);
}
