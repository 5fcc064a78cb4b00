// Arrival placement of single ships and wing waves: every location, chosen
// anchors and radii, special anchors, bay emerge paths of our capital ship,
// the random signs in single player and the seeded ones in multiplayer.
#include "mission/ship_mission_fixture.h"

#include "ai/ai.h"
#include "iff_defs/iff_defs.h"
#include "math/staticrand.h"
#include "model/model.h"

#include <cmath>
#include <cstdlib>

namespace {

using shipmission::entry;
using shipmission::ShipMissionTest;
using shipmission::text;

// Each test loads a small mission, places the arriving ship with mission_set_arrival_location and
// compares the result with geometry worked out again from Home's position and orientation. SetUp
// makes only Home and the Arriver live; the three wing ships are loaded but stay uncreated until
// the derived wing fixture's make_wing creates them. The placement call returns 1 when it moved
// the ship and 0 when it left it alone, so a refused case checks both the return value and the
// position. Expected distances go through whole_distance, which repeats the integer arithmetic of
// the placement.
class ArrivalPlaceTest : public ShipMissionTest {
protected:
    // A capital ship "Home" away from the origin, turned so that its axes
    // are not the world's, and fighters at the origin.
    void SetUp() override
    {
        ShipMissionTest::SetUp();
        entry home{"Home", "Bastion", "Friendly", "1000, 200, -300"};
        std::string objects = text(home);
        for (const char *name : {"Arriver", "Wing 1", "Wing 2", "Wing 3"}) {
            objects += text(entry{name});
        }
        load(objects);
        home_obj = create("Home");
        ASSERT_GE(home_obj, 0);
        // With an unturned carrier, code that used the world's axes instead of Home's would still
        // pass; three different non-zero angles make the two disagree.
        angles a = {0.3f, 0.2f, 1.1f};
        matrix_from_angles(&world.obj(home_obj)->orient, &a);
        arriver = create("Arriver");
        ASSERT_GE(arriver, 0);
    }

    int anchor(const char *name) { return mission_anchor_get_or_add(name); }

    object *home() { return world.obj(home_obj); }

    // The whole-number distance between the two ships' centres.
    float whole_distance(int objnum, int distance)
    {
        // Each radius is cut to a whole number on its own before the sum: radii of 10.6 and 20.6
        // add 30, not 31.
        return (float)((int)world.obj(objnum)->radius + (int)home()->radius + distance);
    }

    void expect_faces_home(int objnum)
    {
        vec3d to_home;
        // The direction runs from the ship to Home. The dot product of two unit vectors is the
        // cosine of the angle between them, so a tolerance of 1e-4 lets the nose be off by about
        // 0.8 degrees.
        vec3d_normalized_dir(&to_home, &home()->pos, &world.obj(objnum)->pos);
        EXPECT_NEAR(vec3d_dot(&to_home, &world.obj(objnum)->orient.fvec), 1.0f, 1e-4f);
    }

    int home_obj = -1;
    int arriver = -1;
};

TEST_F(ArrivalPlaceTest, HyperspaceAndMissingAnchorsLeaveTheShipAlone)
{
    // This has to be a copy, because the placement writes into the object itself and a reference
    // would compare the position with itself.
    const vec3d before = world.obj(arriver)->pos;
    EXPECT_EQ(mission_set_arrival_location(anchor("Home"), ARRIVE_AT_LOCATION, 500, arriver, 0), 0);
    EXPECT_EQ(mission_set_arrival_location(anchor("Nobody"), ARRIVE_NEAR_SHIP, 500, arriver, 0), 0);
    EXPECT_EQ(mission_set_arrival_location(anchor("Nobody"), ARRIVE_FROM_DOCK_BAY, 500, arriver, 0), 0);
    EXPECT_TRUE(vec3d_equal(&before, &world.obj(arriver)->pos));
}

TEST_F(ArrivalPlaceTest, NearShipAtTheWholeNumberDistanceFacingTheAnchor)
{
    vec3d out_pos;
    matrix out_orient;
    ASSERT_EQ(mission_set_arrival_location(anchor("Home"), ARRIVE_NEAR_SHIP, 500, arriver, 0, &out_pos, &out_orient),
              1);
    EXPECT_NEAR(vec3d_dist(&world.obj(arriver)->pos, &home()->pos), whole_distance(arriver, 500), 0.01f);
    expect_faces_home(arriver);
    // The optional output arguments must report the same pose that was written to the object.
    EXPECT_TRUE(vec3d_equal(&out_pos, &world.obj(arriver)->pos));
    EXPECT_TRUE(vec3d_equal(&out_orient.fvec, &world.obj(arriver)->orient.fvec));
}

TEST_F(ArrivalPlaceTest, RadiiAreTruncatedBeforeTheDistanceIsAdded)
{
    // The fractions are chosen to show in the result: 100 + 50 + 500 is 650, while keeping them
    // would give 650.9 and rounding each radius 651, both outside the tolerance.
    home()->radius = 100.2f;
    world.obj(arriver)->radius = 50.7f;
    ASSERT_EQ(mission_set_arrival_location(anchor("Home"), ARRIVE_IN_FRONT_OF_SHIP, 500, arriver, 0), 1);
    EXPECT_NEAR(vec3d_dist(&world.obj(arriver)->pos, &home()->pos), 650.0f, 0.01f);
}

TEST_F(ArrivalPlaceTest, InFrontOfShipTakesItsSignsFromTheCLibraryRandom)
{
    for (unsigned seed : {1u, 2u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        srand(seed);
        // Two separate statements fix the order of the draws: the first decides right or left, the
        // second up or down.
        const float s1 = rand() < 0x3fffffff ? -1.0f : 1.0f;
        const float s2 = rand() < 0x3fffffff ? -1.0f : 1.0f;
        // The forward axis gets weight c and each side axis 1 - c, about 0.293. That sum is only
        // about 0.82 long, so it is normalized before scaling. The point ends up about 30 degrees
        // off Home's nose.
        const float c = 0.70710677f;
        vec3d dir;
        vec3d_copy_scale(&dir, &home()->orient.fvec, c);
        vec3d_add_scaled(&dir, &home()->orient.rvec, (1.0f - c) * s1);
        vec3d_add_scaled(&dir, &home()->orient.uvec, (1.0f - c) * s2);
        vec3d_normalize(&dir);
        vec3d expected;
        vec3d_scale_add(&expected, &home()->pos, &dir, whole_distance(arriver, 400));

        // Seeding again rewinds the sequence, so the call sees the two draws used above. It must
        // take them first and in the same order.
        srand(seed);
        ASSERT_EQ(mission_set_arrival_location(anchor("Home"), ARRIVE_IN_FRONT_OF_SHIP, 400, arriver, 0), 1);
        EXPECT_NEAR(world.obj(arriver)->pos.x, expected.x, 0.01f);
        EXPECT_NEAR(world.obj(arriver)->pos.y, expected.y, 0.01f);
        EXPECT_NEAR(world.obj(arriver)->pos.z, expected.z, 0.01f);
        expect_faces_home(arriver);
    }
}

TEST_F(ArrivalPlaceTest, MultiplayerPlacementFollowsTheNetworkSignature)
{
    game_mode = GM_MULTIPLAYER;
    // In multiplayer the signature replaces the library's random state as the source of the
    // placement, so it is set to a known value.
    world.obj(arriver)->net_signature = 4321;
    for (int location : {ARRIVE_NEAR_SHIP, ARRIVE_IN_FRONT_OF_SHIP}) {
        SCOPED_TRACE(location);
        // Another machine's random draws do not move the point.
        srand(3);
        ASSERT_EQ(mission_set_arrival_location(anchor("Home"), location, 400, arriver, 0), 1);
        const vec3d first = world.obj(arriver)->pos;
        // Moving the ship away first means a second call that did nothing could not pass as a
        // repeat of the first.
        world.obj(arriver)->pos = vmd_zero_vector;
        srand(99);
        (void)rand();
        ASSERT_EQ(mission_set_arrival_location(anchor("Home"), location, 400, arriver, 0), 1);
        EXPECT_TRUE(vec3d_equal(&first, &world.obj(arriver)->pos));
        EXPECT_NEAR(vec3d_dist(&first, &home()->pos), whole_distance(arriver, 400), 0.01f);
    }
    // The in-front signs are the seeded values of the signature and the next.
    const float s1 = seeded_rand_int(4321) < 0x3fffffff ? -1.0f : 1.0f;
    const float s2 = seeded_rand_int(4322) < 0x3fffffff ? -1.0f : 1.0f;
    vec3d offset;
    // The loop ended with the in-front location, so the ship still stands there. Home's axes are
    // perpendicular, so the offset's projection on the right or up axis keeps just the sign of
    // that axis's own term.
    vec3d_sub(&offset, &world.obj(arriver)->pos, &home()->pos);
    EXPECT_EQ(vec3d_dot(&offset, &home()->orient.rvec) > 0.0f ? 1.0f : -1.0f, s1);
    EXPECT_EQ(vec3d_dot(&offset, &home()->orient.uvec) > 0.0f ? 1.0f : -1.0f, s2);
}

TEST_F(ArrivalPlaceTest, ADistanceBelowOneWarnsAndUsesOneHundred)
{
    // Warnings from loading are dropped so that the size and index checks below see only what this
    // call reports.
    world.warnings().clear();
    ASSERT_EQ(mission_set_arrival_location(anchor("Home"), ARRIVE_NEAR_SHIP, 0, arriver, 0), 1);
    EXPECT_NEAR(vec3d_dist(&world.obj(arriver)->pos, &home()->pos), whole_distance(arriver, 100), 0.01f);
    ASSERT_EQ(world.warnings().messages().size(), 1u);
    EXPECT_EQ(world.warnings().messages()[0],
              "Distance of 0 is invalid in mission_set_arrival_location.  Defaulting to 100.\n");
}

TEST_F(ArrivalPlaceTest, SpecialAnchorsPickAShipOfTheTeam)
{
    const int friendly = iff_lookup_by_name("Friendly");
    // A special anchor is not the index of a name: a flag bit marks it and the team number is
    // combined into the same integer.
    const int any_friendly = SPECIAL_ARRIVAL_ANCHOR_FLAG | friendly;
    const int friendly_player = any_friendly | SPECIAL_ARRIVAL_ANCHOR_PLAYER_FLAG;
    // The arriving fighter itself is friendly: make it the only candidate's
    // opposite by putting it on another team.
    ship_of(arriver)->team = iff_lookup_by_name("Hostile");

    const vec3d before = world.obj(arriver)->pos;
    // Home is friendly but not yet a player ship, so no candidate fits and nothing moves.
    EXPECT_EQ(mission_set_arrival_location(friendly_player, ARRIVE_NEAR_SHIP, 300, arriver, 0), 0);
    EXPECT_TRUE(vec3d_equal(&before, &world.obj(arriver)->pos));

    ASSERT_EQ(mission_set_arrival_location(any_friendly, ARRIVE_NEAR_SHIP, 300, arriver, 0), 1);
    EXPECT_NEAR(vec3d_dist(&world.obj(arriver)->pos, &home()->pos), whole_distance(arriver, 300), 0.01f);

    home()->flags |= OBJ_FLAG_PLAYER_SHIP;
    // Without putting the ship back, the distance check could pass on the position left by the
    // previous placement, which used the same 300.
    world.obj(arriver)->pos = before;
    ASSERT_EQ(mission_set_arrival_location(friendly_player, ARRIVE_NEAR_SHIP, 300, arriver, 0), 1);
    EXPECT_NEAR(vec3d_dist(&world.obj(arriver)->pos, &home()->pos), whole_distance(arriver, 300), 0.01f);
}

TEST_F(ArrivalPlaceTest, DockingBayArrivalsStartOnABayPathOfTheCarrier)
{
    const loaded_model *pm = model_get_polymodel(ship_of(home_obj)->model_num);
    ASSERT_NE(pm, nullptr);
    ASSERT_NE(pm->bay_list, nullptr);
    ASSERT_EQ(pm->bay_list->count, 2);

    // Mask 0x2 allows only the second bay path.
    ASSERT_EQ(mission_set_arrival_location(anchor("Home"), ARRIVE_FROM_DOCK_BAY, 0, arriver, 0x2), 1);
    // The mask bit is a position in the bay list, and the list entry there is in turn an index
    // into the model's paths: bit 1 leads to bay_list->paths[1].
    const model_path_info *path = &pm->paths[pm->bay_list->paths[1]];
    vec3d p0, p1, dir;
    // Path points are in the model's own space, so they are turned by Home's orientation and then
    // shifted by its position. The ship must sit on the first point and look towards the second.
    vec3d_unrotate(&p0, &path->points[0].position, &home()->orient);
    vec3d_add_to(&p0, &home()->pos);
    vec3d_unrotate(&p1, &path->points[1].position, &home()->orient);
    vec3d_add_to(&p1, &home()->pos);
    vec3d_normalized_dir(&dir, &p1, &p0);
    EXPECT_NEAR(vec3d_dist(&world.obj(arriver)->pos, &p0), 0.0f, 0.01f);
    EXPECT_NEAR(vec3d_dot(&world.obj(arriver)->orient.fvec, &dir), 1.0f, 1e-4f);
    EXPECT_EQ(world.ai_of(arriver)->mode, AI_MODE_BAY_EMERGE);

    // A mask naming no bay of this model: no path, no placement.
    const vec3d before = world.obj(arriver)->pos;
    // 0x10 is bit 4, while the two bays of this model answer to bits 0 and 1.
    EXPECT_EQ(mission_set_arrival_location(anchor("Home"), ARRIVE_FROM_DOCK_BAY, 0, arriver, 0x10), 0);
    EXPECT_TRUE(vec3d_equal(&before, &world.obj(arriver)->pos));
}

// make_wing fills a wing record directly and creates its ships; each test then calls
// mission_place_wing_wave and looks at the ships through objs, which keeps their object numbers in
// wing order.
class WingWaveTest : public ArrivalPlaceTest {
protected:
    // Wing 1..3 as the present ships of a wing arriving near Home.
    void make_wing(int location, const char *anchor_name)
    {
        wing_record *w = &Wings[0];
        Num_wings = 1;
        strcpy(w->name, "Alpha");
        w->arrival_location = location;
        w->arrival_anchor = anchor(anchor_name);
        w->arrival_distance = 600;
        w->arrival_paths = 0;
        w->present_count = 3;
        const char *names[] = {"Wing 1", "Wing 2", "Wing 3"};
        for (int k = 0; k < 3; k++) {
            const int objnum = create(names[k]);
            ASSERT_GE(objnum, 0);
            objs[k] = objnum;
            // The wing stores ship instances, not object numbers, so the two arrays must not be
            // mixed up.
            w->ships[k] = world.obj(objnum)->instance;
            // Starting at x = 0, 10 and 20 gives each ship a recognisable place, so one that was
            // not moved can be told from one that was.
            world.obj(objnum)->pos = {10.0f * (float)k, 0.0f, 0.0f};
        }
    }
    int objs[3] = {-1, -1, -1};
};

TEST_F(WingWaveTest, NearShipWavesFlyInFormationOnTheirFirstShip)
{
    make_wing(ARRIVE_NEAR_SHIP, "Home");
    mission_place_wing_wave(&Wings[0], 3);
    const object *leader = world.obj(objs[0]);
    EXPECT_NEAR(vec3d_dist(&leader->pos, &home()->pos), whole_distance(objs[0], 600), 0.01f);
    for (int k = 1; k < 3; k++) {
        SCOPED_TRACE(k);
        vec3d slot;
        // The slot is computed from the leader's pose after placement, so followers are right only
        // if the leader was placed before them.
        ai_formation_slot_pos(&slot, world.obj(objs[0]), k, 0);
        EXPECT_NEAR(vec3d_dist(&slot, &world.obj(objs[k])->pos), 0.0f, 0.01f);
        // Spaced by at least 50 x the slot's unit offset.
        EXPECT_GT(vec3d_dist(&leader->pos, &world.obj(objs[k])->pos), 30.0f);
        EXPECT_TRUE(vec3d_equal(&leader->orient.fvec, &world.obj(objs[k])->orient.fvec));
    }
}

TEST_F(WingWaveTest, OnlyTheLastShipsOfTheWaveArePlaced)
{
    make_wing(ARRIVE_IN_FRONT_OF_SHIP, "Home");
    // With three ships present and a wave of two, placement starts at index 3 - 2 = 1, and the
    // ship at index 0 keeps its place.
    mission_place_wing_wave(&Wings[0], 2);
    EXPECT_FLOAT_EQ(world.obj(objs[0])->pos.x, 0.0f);
    EXPECT_NEAR(vec3d_dist(&world.obj(objs[1])->pos, &home()->pos), whole_distance(objs[1], 600), 0.01f);
    vec3d slot;
    // Slots count from the wave's own leader: the wing's third ship takes slot 1 behind the
    // second, not slot 2.
    ai_formation_slot_pos(&slot, world.obj(objs[1]), 1, 0);
    EXPECT_NEAR(vec3d_dist(&slot, &world.obj(objs[2])->pos), 0.0f, 0.01f);
}

TEST_F(WingWaveTest, AFailedFirstPlacementLeavesTheWaveInPlace)
{
    make_wing(ARRIVE_NEAR_SHIP, "Nobody");
    // The followers depend on the leader's new position, so when the leader finds no anchor they
    // must keep their starting places too.
    mission_place_wing_wave(&Wings[0], 3);
    for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(world.obj(objs[k])->pos.x, 10.0f * (float)k) << k;
        EXPECT_FLOAT_EQ(world.obj(objs[k])->pos.y, 0.0f) << k;
    }
}

TEST_F(WingWaveTest, BayWavesEmergeOneByOneAlongTheBays)
{
    make_wing(ARRIVE_FROM_DOCK_BAY, "Home");
    // The record's path mask is 0 here, and the ships still get bay paths, so zero does not mean
    // that no bay is allowed.
    mission_place_wing_wave(&Wings[0], 3);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(world.ai_of(objs[k])->mode, AI_MODE_BAY_EMERGE);
        // Each one sits at the start of a bay path, close under the hull.
        EXPECT_LT(vec3d_dist(&world.obj(objs[k])->pos, &home()->pos), 60.0f);
    }
}

}  // namespace
