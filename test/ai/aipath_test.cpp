// Model paths on our capital ship (building, detours, attack and reverse
// paths, the shared pool and its compaction, refreshing after the carrier
// moves, following), waypoint lists and flying to a ship.

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "ai/ainav.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/objcollide.h"
#include "ship/ship.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <cstring>
#include <strings.h>

namespace {
// The ship whose AI frame the test runs, as the frame hands it to the
// behaviours.
object *Frame_objp = nullptr;
}  // namespace

namespace {

using testworld::TestWorld;

vec3d v3(float x, float y, float z)
{
    return {x, y, z};
}

// Base fixture: a test starts with the carrier at the origin as the one ship, an empty path pool
// and the numbers of two of its model paths. Tests that need more derive from it and call this
// SetUp before their own.
class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        // Our capital ship as drawn, without its textures: the test world
        // loads no bitmaps, and a face without one is not solid to the model
        // collision tests that paths steer by.
        std::ifstream in(std::string(SOURCE_ROOT_DIR) + "/data/art/ships/bastion.tofd");
        // A fatal assertion here ends SetUp at once, and the framework then skips the test body,
        // so the tests may use carrier and the path numbers without checking them again.
        ASSERT_TRUE(in.good());
        std::stringstream text;
        text << in.rdbuf();
        // Two passes, because the word occurs in two places. This one cuts " texture 3" out of the
        // middle of a line, which needs the leading space and a number. The next one drops whole
        // lines that begin with the word, together with the newline before them, so no blank line
        // is left behind.
        std::string plain = std::regex_replace(text.str(), std::regex(" texture [0-9]+"), "");
        plain = std::regex_replace(plain, std::regex("\ntexture [^\n]*"), "");
        world.model("bastion.tof", plain);
        ASSERT_TRUE(world.start());
        // The profile table is global and outlives a test, so it is parsed by the first test of
        // the process and left alone by later ones.
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
        world.level_start();
        ai_path_points_reset();
        mission_log_init();
        // A frame of one thirtieth of a second. This is a global that the throttle test changes to
        // 0.1, so it has to be set again for each test.
        flFrametime = 1.0f / 30.0f;
        carrier = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Carrier");
        // Must hold before the lookups below, which reach the model through the carrier's ship
        // record.
        ASSERT_GE(carrier, 0);
        dock_path = model_path_named("dock01-path");
        cargo_path = model_path_named("cargo01-path");
        ASSERT_GE(dock_path, 0);
        ASSERT_GE(cargo_path, 0);
    }
    void TearDown() override
    {
        // Lists and wings are globals that the waypoint tests fill. Clearing the counts here, in
        // the base fixture, keeps them from leaking into whichever test runs next.
        Num_waypoint_lists = 0;
        Num_wings = 0;
        ai_path_points_reset();
    }

    // Gives the index of the first path whose name contains the given text, ignoring case, or -1
    // when none does. A name that is part of another path's name would therefore match whichever
    // comes first in the model.
    int model_path_named(const char *name)
    {
        const loaded_model *pm = model_get_polymodel(world.ship_of(carrier)->model_num);
        for (int i = 0; i < pm->path_count; i++) {
            if (strcasestr(pm->paths[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
    // Points into the loaded model's own table, and path is not range checked: it must come from
    // model_path_named.
    const model_path_info *model_path(int path)
    {
        return &model_get_polymodel(world.ship_of(carrier)->model_num)->paths[path];
    }
    // Works out where a path vertex should be, independently of the path code: model position
    // turned by the carrier's orientation, then shifted by its position. It reads the pose at the
    // time of the call, so calling it after the carrier has moved gives the new expected place,
    // not the one the path was built from.
    vec3d vertex_world(int path, int v)
    {
        const object *c = world.obj(carrier);
        vec3d out;
        vec3d_unrotate(&out, &model_path(path)->points[v].position, &c->orient);
        vec3d_add_to(&out, &c->pos);
        return out;
    }
    // Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function
    // returning void. After a failed creation the test goes on with a negative object number.
    int fighter(float x, float y, float z, const char *name = nullptr)
    {
        const int objnum = world.create_ship("Kestrel", {x, y, z}, nullptr, 0, name);
        EXPECT_GE(objnum, 0);
        return objnum;
    }
    // k counts from the start of the ship's run, not of the pool. path_first is read afresh on
    // each call, so this still finds the right entry after compaction has moved the run. The
    // result refers to the live pool entry, so a test that needs old values must copy them first.
    const ai_path_point &point(int objnum, int k) { return Ai_path_points[world.ai_of(objnum)->path_first + k]; }
    // Turns the carrier about its up axis.
    void turn_carrier(float degrees)
    {
        object *c = world.obj(carrier);
        matrix turn;
        const vec3d up = v3(0.0f, 1.0f, 0.0f);
        matrix_from_axis_angle(&turn, degrees * 3.14159265f / 180.0f, &up);
        // The old orientation is copied out because the product is written to c->orient, which is
        // also one of its factors. The position is left alone, so this is a pure turn on the spot.
        matrix before = c->orient;
        matrix_multiply(&c->orient, &before, &turn);
    }

    TestWorld world;
    // Object number of the carrier. Like the two path numbers below, it is -1 until SetUp has
    // filled it in.
    int carrier = -1;
    int dock_path = -1;
    int cargo_path = -1;
};

// Compares axis by axis, so the distance between the points may be somewhat more than tol. A tol
// of 0 demands equal coordinates, which the tests use for entries that must not have been touched.
void expect_vec_near(const vec3d &a, const vec3d &b, float tol = 0.01f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// ------------------------------------------------------------------ building

TEST_F(PathTest, ClearWayGivesExactlyTheModelVertices)
{
    // Well out to the side with nothing in between, so no detour points are put in front and the
    // run holds the model's vertices alone.
    const int f = fighter(1000.0f, 0.0f, 40.0f);
    ai_find_path(world.obj(f), carrier, dock_path, 0);
    const ai_info *aip = world.ai_of(f);
    const int n = model_path(dock_path)->point_count;
    ASSERT_EQ(aip->path_count, n);
    // The pool was reset in SetUp, so the first run begins at entry 0 and the top of the pool
    // equals its length.
    EXPECT_EQ(aip->path_first, 0);
    EXPECT_EQ(Ai_path_points_top, n);
    EXPECT_EQ(aip->path_current, aip->path_first);
    EXPECT_EQ(aip->path_step, 1);
    EXPECT_EQ(aip->path_obj, carrier);
    EXPECT_EQ(aip->goal_obj, carrier);
    EXPECT_EQ(aip->goal_sig, world.obj(carrier)->signature);
    EXPECT_EQ(aip->path_model_path, dock_path);
    // The stored hash is that of the pose the points were computed from. ai_path_refresh compares
    // against it to tell whether the carrier has moved.
    EXPECT_EQ(aip->path_obj_hash, ai_object_hash(world.obj(carrier)));
    EXPECT_FALSE(aip->flags & AI_FLAG_PATH_REVERSED);
    for (int k = 0; k < n; k++) {
        expect_vec_near(point(f, k).pos, vertex_world(dock_path, k));
        EXPECT_EQ(point(f, k).model_path, dock_path);
        EXPECT_EQ(point(f, k).model_vertex, k);
    }
}

TEST_F(PathTest, InsideTheSphereStartsAtTheProjectedPositionAndDetoursClearOfTheHull)
{
    // Beside the far side of the hull from the collar: the way to the first
    // vertex runs through the ship.
    const int f = fighter(-120.0f, 0.0f, 40.0f);
    object *carrier_obj = world.obj(carrier);
    object *fobj = world.obj(f);
    // This and the next assertion check the set-up itself. The ship is about 126 from the centre
    // (the root of 120 x 120 + 40 x 40), which must lie inside the bounding sphere, and the
    // straight way must really hit the hull. Otherwise no detour would be called for and the rest
    // would test nothing.
    ASSERT_GT(carrier_obj->radius, vec3d_dist_quick(&fobj->pos, &carrier_obj->pos));
    const vec3d v0 = vertex_world(dock_path, 0);
    ASSERT_GT(collide_line_with_ship_model(&fobj->pos, &v0, carrier_obj, fobj->radius), 0);

    ai_find_path(fobj, carrier, dock_path, 0);
    const ai_info *aip = world.ai_of(f);
    const int n = model_path(dock_path)->point_count;
    ASSERT_GT(aip->path_count, n);
    vec3d projected;
    ai_project_to_sphere(&projected, &carrier_obj->pos, carrier_obj->radius, &fobj->pos);
    expect_vec_near(point(f, 0).pos, projected);
    EXPECT_EQ(point(f, 0).model_path, dock_path);
    // Vertex -1 marks a point that was made up for the detour and has no counterpart in the model,
    // although it still carries the number of the path it leads to.
    EXPECT_EQ(point(f, 0).model_vertex, -1);
    // Whatever exceeds the model's vertex count is the detour. With 6 points for a path of 4
    // vertices, head would be 2: entries 0 and 1 are detour points and entries 2 to 5 are the
    // model's.
    const int head = aip->path_count - n;
    for (int k = 1; k < head; k++) {
        EXPECT_EQ(point(f, k).model_vertex, -1);
    }
    for (int k = 0; k < n; k++) {
        expect_vec_near(point(f, head + k).pos, vertex_world(dock_path, k));
    }
    // Every leg of the way in misses the hull.
    for (int k = 0; k + 1 <= head; k++) {
        // The last leg checked runs from the final detour point, head - 1, to the first model
        // vertex at index head. Legs between model vertices are not checked.
        EXPECT_EQ(collide_line_with_ship_model(&point(f, k).pos, &point(f, k + 1).pos, carrier_obj, fobj->radius), 0)
            << "leg " << k;
    }
}

TEST_F(PathTest, SphereProjectionAndDetourPoint)
{
    const vec3d centre = v3(10.0f, 0.0f, 0.0f);
    vec3d out;
    // The centre itself gives no direction to push out along, so the expected answer is straight
    // up at exactly one radius. A point with a direction goes out to 1.2 radii instead: 120 for a
    // radius of 100.
    ai_project_to_sphere(&out, &centre, 100.0f, &centre);
    expect_vec_near(out, v3(10.0f, 100.0f, 0.0f));
    const vec3d p = v3(10.0f, 0.0f, 50.0f);
    ai_project_to_sphere(&out, &centre, 100.0f, &p);
    expect_vec_near(out, v3(10.0f, 0.0f, 120.0f));

    // Start inside the sphere: the projection.
    ai_sphere_detour_point(&out, &p, &centre, &centre, 100.0f);
    expect_vec_near(out, v3(10.0f, 0.0f, 120.0f));
    // From 300 straight in front toward a point straight behind: r = 3, the
    // point lies 400 x (A + B x 4/3) from the start, off to the side.
    const vec3d start = v3(0.0f, 0.0f, 300.0f);
    const vec3d origin = v3(0.0f, 0.0f, 0.0f);
    // The 1 in x keeps the end off the line through start and centre. With the three points on one
    // line there would be no plane to choose a side in.
    const vec3d end = v3(1.0f, 0.0f, -300.0f);
    ai_sphere_detour_point(&out, &start, &origin, &end, 100.0f);
    EXPECT_NEAR(out.z, 300.0f - 400.0f, 0.01f);
    // The side is left open, hence the absolute value. The point is about (533, 0, -100) or its
    // mirror image, and the straight line to it from the start passes 300 x 0.8 = 240 from the
    // centre, well outside the sphere of 100.
    EXPECT_NEAR(fabsf(out.x), 400.0f * 4.0f / 3.0f, 0.5f);
    EXPECT_NEAR(out.y, 0.0f, 0.01f);
}

TEST_F(PathTest, AttackPathMovesTheVertexBeforeTheLastByThirtyTheSameWayEachTime)
{
    const int a = fighter(1000.0f, 0.0f, 40.0f);
    // A second ship at another place must get the same offset as the first, which rules out a
    // shift that depends on the asking ship or differs from call to call.
    const int b = fighter(1000.0f, 100.0f, 40.0f);
    ai_find_path(world.obj(a), carrier, dock_path, 1);
    ai_find_path(world.obj(b), carrier, dock_path, 1);
    const int n = model_path(dock_path)->point_count;
    ASSERT_EQ(world.ai_of(a)->path_count, n);
    vec3d off_a, off_b;
    const vec3d model_pos = vertex_world(dock_path, n - 2);
    vec3d_sub(&off_a, &point(a, n - 2).pos, &model_pos);
    vec3d_sub(&off_b, &point(b, n - 2).pos, &model_pos);
    EXPECT_NEAR(vec3d_mag(&off_a), 30.0f, 0.01f);
    expect_vec_near(off_a, off_b);
    // The other vertices must stay where the model has them. Index 1 is in this list, so the path
    // needs at least four vertices: with three, index 1 would be n - 2, the one that is moved.
    for (int k : {0, 1, n - 1}) {
        expect_vec_near(point(a, k).pos, vertex_world(dock_path, k));
    }
}

TEST_F(PathTest, ReversePathRunsFromTheLastVertexBackwards)
{
    const int f = fighter(0.0f, -300.0f, 0.0f);
    // Asks for three points, counted back from the last vertex. They are stored in flying order,
    // so path_step is still +1 and it is model_vertex that runs down: n - 1, n - 2, n - 3.
    ASSERT_TRUE(ai_build_reverse_path(world.obj(f), world.obj(carrier), dock_path, 3));
    const ai_info *aip = world.ai_of(f);
    const int n = model_path(dock_path)->point_count;
    ASSERT_EQ(aip->path_count, 3);
    EXPECT_EQ(aip->path_step, 1);
    EXPECT_TRUE(aip->flags & AI_FLAG_PATH_REVERSED);
    for (int k = 0; k < 3; k++) {
        expect_vec_near(point(f, k).pos, vertex_world(dock_path, n - 1 - k));
        EXPECT_EQ(point(f, k).model_vertex, n - 1 - k);
    }
    // Asking for more than the path holds gives the whole path.
    ASSERT_TRUE(ai_build_reverse_path(world.obj(f), world.obj(carrier), dock_path, 50));
    EXPECT_EQ(world.ai_of(f)->path_count, n);
}

TEST_F(PathTest, UnknownPathNumberIsFatal)
{
    const int f = fighter(1000.0f, 0.0f, 0.0f);
    const int count = model_get_polymodel(world.ship_of(carrier)->model_num)->path_count;
    // The path count is the first number past the end, since valid paths run from 0 to count - 1.
    // The call runs in a child process, which must die printing this text, so the pattern has to
    // match the message letter for letter, "tring" included.
    EXPECT_DEATH(ai_find_path(world.obj(f), carrier, count, 0), "ai_find_path tring to find a path");
}

TEST_F(PathTest, NoGoalOrANonShipGoalChangesNothing)
{
    const int f = fighter(1000.0f, 0.0f, 0.0f);
    ai_info *aip = world.ai_of(f);
    aip->goal_obj = -1;
    // With -1 as the goal the call must return before it takes anything from the pool, so both the
    // ship's path fields and the pool's top stay as they were.
    ai_find_path(world.obj(f), -1, dock_path, 0);
    EXPECT_EQ(aip->path_first, -1);
    EXPECT_EQ(aip->goal_obj, -1);
    EXPECT_EQ(Ai_path_points_top, 0);
}

// ------------------------------------------------------------------ the pool

TEST_F(PathTest, CompactionKeepsOtherShipsRunsAndCurrentPoints)
{
    const int a = fighter(1000.0f, 0.0f, 40.0f);
    const int dropped = fighter(1000.0f, 50.0f, 40.0f);
    const int c = fighter(-1000.0f, 0.0f, -40.0f);
    ai_find_path(world.obj(a), carrier, dock_path, 0);
    ai_find_path(world.obj(dropped), carrier, dock_path, 0);
    ai_find_path(world.obj(c), carrier, cargo_path, 0);
    // path_current is an index into the whole pool, not into the run. Both ships are put in
    // mid-path so that the test can see whether compaction shifts this index along with the
    // entries.
    world.ai_of(a)->path_current = world.ai_of(a)->path_first + 2;
    world.ai_of(c)->path_current = world.ai_of(c)->path_first + 1;
    // These two fields are what releases a run. Its entries stay in the pool as a gap between the
    // runs of a and c until compaction closes it.
    world.ai_of(dropped)->path_first = -1;
    world.ai_of(dropped)->path_count = 0;
    const int n = model_path(dock_path)->point_count;
    std::vector<ai_path_point> before_a(&Ai_path_points[world.ai_of(a)->path_first],
                                        &Ai_path_points[world.ai_of(a)->path_first + n]);
    // n is the dock path's length, but it is used for the cargo path too. This test relies on both
    // model paths having the same number of vertices, here and in the expected positions below.
    std::vector<ai_path_point> before_c(&Ai_path_points[world.ai_of(c)->path_first],
                                        &Ai_path_points[world.ai_of(c)->path_first + n]);
    const vec3d current_a = Ai_path_points[world.ai_of(a)->path_current].pos;
    const vec3d current_c = Ai_path_points[world.ai_of(c)->path_current].pos;

    // Runs nobody holds any more fill the pool up to 937 entries.
    Ai_path_points_top = 937;
    const int d = fighter(1000.0f, -50.0f, 40.0f);
    ai_find_path(world.obj(d), carrier, dock_path, 0);

    // The first run is already at the bottom and stays. The run of c slides down over the gap from
    // 2n to n, its current index going from 2n + 1 to n + 1, and the new run is appended at 2n.
    EXPECT_EQ(world.ai_of(a)->path_first, 0);
    EXPECT_EQ(world.ai_of(c)->path_first, n);
    EXPECT_EQ(world.ai_of(d)->path_first, 2 * n);
    EXPECT_EQ(Ai_path_points_top, 3 * n);
    for (int k = 0; k < n; k++) {
        expect_vec_near(point(a, k).pos, before_a[k].pos, 0.0f);
        expect_vec_near(point(c, k).pos, before_c[k].pos, 0.0f);
        EXPECT_EQ(point(c, k).model_vertex, before_c[k].model_vertex);
    }
    expect_vec_near(Ai_path_points[world.ai_of(a)->path_current].pos, current_a, 0.0f);
    expect_vec_near(Ai_path_points[world.ai_of(c)->path_current].pos, current_c, 0.0f);
}

TEST_F(PathTest, CompactionRunsOnlyWhenFewerThanSixtyFourEntriesAreFree)
{
    const int f = fighter(1000.0f, 0.0f, 40.0f);
    const int n = model_path(dock_path)->point_count;
    struct Case {
        int top;
        int first_after;
    };
    // The two sides of the limit: a top of 936 leaves 64 entries and the new run is simply
    // appended, while 937 leaves 63 and triggers compaction. In the second case the ship still
    // holds the run from the first, yet the new one starts at 0, so the asking ship's own old run
    // is not kept.
    for (const Case &c : {Case{936, 936}, Case{937, 0}}) {
        Ai_path_points_top = c.top;
        ai_find_path(world.obj(f), carrier, dock_path, 0);
        EXPECT_EQ(world.ai_of(f)->path_first, c.first_after) << c.top;
        EXPECT_EQ(Ai_path_points_top, c.first_after + n) << c.top;
    }
}

TEST_F(PathTest, PathThatDoesNotFitIsNotBuiltAndNothingIsWrittenPastThePool)
{
    const int holder = fighter(1000.0f, 0.0f, 40.0f);
    const int f = fighter(1000.0f, 100.0f, 40.0f);
    ai_info *hold = world.ai_of(holder);
    // The holder claims 998 entries by its fields alone. They count as in use, so compaction
    // cannot free them, and the two that are left are too few for the path.
    hold->path_first = 0;
    hold->path_count = 998;
    hold->path_current = 500;
    hold->path_step = 1;
    // Each entry gets its own index as x, so a stray write anywhere in the pool, the two free
    // entries at the end included, shows up in the comparison below.
    for (int i = 0; i < MAX_AI_PATH_POINTS; i++) {
        Ai_path_points[i].pos = v3((float)i, 0.0f, 0.0f);
        Ai_path_points[i].model_vertex = 7;
    }
    Ai_path_points_top = 998;
    ai_info *aip = world.ai_of(f);
    // Set so that the fall back to AI_MODE_NONE can be seen: a ship whose path could not be built
    // must not stay in path mode.
    aip->mode = AI_MODE_PATH;
    ai_find_path(world.obj(f), carrier, dock_path, 0);
    EXPECT_EQ(aip->path_first, -1);
    EXPECT_EQ(aip->path_count, 0);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
    EXPECT_EQ(Ai_path_points_top, 998);
    EXPECT_EQ(hold->path_first, 0);
    EXPECT_EQ(hold->path_current, 500);
    for (int i = 0; i < MAX_AI_PATH_POINTS; i++) {
        ASSERT_EQ(Ai_path_points[i].pos.x, (float)i) << i;
    }

    // Following a path that could not be built reads nothing.
    Frame_objp = world.obj(f);
    // The goal is made valid again, so that the missing path is what makes ai_path_follow return
    // 0. The path must also not be built as a side effect.
    aip->goal_obj = carrier;
    EXPECT_EQ(ai_path_follow(Frame_objp, flFrametime), 0.0f);
    EXPECT_EQ(aip->path_first, -1);
}

// ------------------------------------------------------------------ refresh

TEST_F(PathTest, HashChangesWithAnyWordOfPositionOrOrientation)
{
    object *c = world.obj(carrier);
    const int h = ai_object_hash(c);
    EXPECT_EQ(ai_object_hash(c), h);
    c->pos.z += 0.5f;
    EXPECT_NE(ai_object_hash(c), h);
    // Adding and taking away 0.5 from a z of 0 is exact in floating point, so the same bits come
    // back and with them the same hash. A step such as 0.1 on a larger coordinate might not return
    // exactly.
    c->pos.z -= 0.5f;
    EXPECT_EQ(ai_object_hash(c), h);
    turn_carrier(1.0f);
    EXPECT_NE(ai_object_hash(c), h);
}

TEST_F(PathTest, RefreshRewritesModelPointsAfterATurnButNotTheDetourHead)
{
    // The same start as in the detour test, chosen because it gives a run with both kinds of
    // points: a detour head followed by model vertices.
    const int f = fighter(-120.0f, 0.0f, 40.0f);
    ai_find_path(world.obj(f), carrier, dock_path, 0);
    ai_info *aip = world.ai_of(f);
    const int n = model_path(dock_path)->point_count;
    const int head = aip->path_count - n;
    ASSERT_GT(head, 0);
    // Copied, because a refresh rewrites the entries in place.
    std::vector<ai_path_point> before(&Ai_path_points[aip->path_first],
                                      &Ai_path_points[aip->path_first + aip->path_count]);

    // Not moved: nothing happens even when the check is due.
    aip->path_recheck_stamp = timestamp(0);
    EXPECT_EQ(ai_path_refresh(world.obj(f), aip, false, false), 0.0f);

    // A turn of 20 degrees in place: 25 x 2 x (1 - cos 20) is well above
    // the 2 that counts as movement (a turn of 5 degrees is not).
    turn_carrier(20.0f);
    // Not before the check is due.
    aip->path_recheck_stamp = timestamp(1000);
    // The hash no longer matches here, but the stamp has a second to run, so the turn goes
    // unnoticed and the points stay as they were.
    EXPECT_EQ(ai_path_refresh(world.obj(f), aip, false, false), 0.0f);
    expect_vec_near(point(f, head).pos, before[head].pos, 0.0f);

    aip->path_recheck_stamp = timestamp(0);
    // The returned measure for 20 degrees is 50 x (1 - 0.9397), about 3.02. For 5 degrees it would
    // be about 0.19, below the threshold of 2.
    EXPECT_GT(ai_path_refresh(world.obj(f), aip, false, false), 2.0f);
    // Detour points have no model vertex to be worked out from again, so they keep their old
    // places while the rest of the run follows the hull.
    for (int k = 0; k < head; k++) {
        expect_vec_near(point(f, k).pos, before[k].pos, 0.0f);
    }
    for (int k = 0; k < n; k++) {
        expect_vec_near(point(f, head + k).pos, vertex_world(dock_path, k));
    }
    EXPECT_EQ(aip->path_obj_hash, ai_object_hash(world.obj(carrier)));
    // Once a second at most.
    turn_carrier(20.0f);
    // The refresh above set the stamp anew, so this second turn is ignored although it is as large
    // as the first.
    EXPECT_EQ(ai_path_refresh(world.obj(f), aip, false, false), 0.0f);
}

TEST_F(PathTest, SmallMovesWaitAndBayPathsAreForcedEveryFourthFrame)
{
    const int f = fighter(1000.0f, 0.0f, 40.0f);
    ai_find_path(world.obj(f), carrier, dock_path, 0);
    ai_info *aip = world.ai_of(f);
    world.obj(carrier)->pos.x += 1.0f;
    // Taken after the move, so this is where the first point has to be once a refresh has gone
    // through.
    const vec3d moved_v0 = vertex_world(dock_path, 0);

    // A one-unit move is below the measure that counts.
    aip->path_recheck_stamp = timestamp(0);
    EXPECT_EQ(ai_path_refresh(world.obj(f), aip, false, false), 0.0f);

    aip->path_recheck_stamp = timestamp(100000);
    aip->mode = AI_MODE_BAY_EMERGE;
    // The object number decides which frames a ship gets. For object 5 the low two bits are 1, so
    // frame 2 passes it by and frame 5, four after 1, is its turn. Ships with different low bits
    // thus refresh on different frames.
    game_frame_count = (f & 3) + 1;
    EXPECT_EQ(ai_path_refresh(world.obj(f), aip, false, false), 0.0f);
    game_frame_count = (f & 3) + 4;
    // A forced refresh passes over both limits: the stamp is far from due and the move of 1 is
    // below the threshold of 2, yet the points are rewritten and the move is returned.
    EXPECT_NEAR(ai_path_refresh(world.obj(f), aip, false, false), 1.0f, 0.001f);
    expect_vec_near(point(f, 0).pos, moved_v0);
    // The frame counter is a global and would otherwise carry over into later tests.
    game_frame_count = 0;
}

TEST_F(PathTest, FixedPathsAreNeverRefreshed)
{
    const int f = fighter(1000.0f, 0.0f, 40.0f);
    ai_find_path(world.obj(f), carrier, dock_path, 0);
    ai_info *aip = world.ai_of(f);
    aip->flags |= AI_FLAG_PATH_FIXED;
    world.obj(carrier)->pos.x += 100.0f;
    // Both switches are true here, where the other refresh tests pass false, and the carrier has
    // moved by 100. The fixed flag has to win over all of that.
    EXPECT_EQ(ai_path_refresh(world.obj(f), aip, true, true), 0.0f);
}

// ------------------------------------------------------------------ following

class PathFollowTest : public PathTest {
protected:
    // The base SetUp must come first, since the path is built on the carrier it creates. The ship
    // starts where the way is clear, so its run holds model vertices alone and index 0 is the
    // first of them.
    void SetUp() override
    {
        PathTest::SetUp();
        f = fighter(1000.0f, 0.0f, 40.0f);
        ai_find_path(world.obj(f), carrier, dock_path, 0);
        aip = world.ai_of(f);
        aip->mode = AI_MODE_PATH;
        Frame_objp = world.obj(f);
        n = aip->path_count;
    }
    // Puts the ship at pos, having come from last this frame.
    void place(const vec3d &pos, const vec3d &last)
    {
        // Both positions matter: ai_path_follow looks at the stretch flown since the last frame,
        // and equal positions mean a ship that stands still.
        object *o = world.obj(f);
        o->pos = pos;
        o->last_pos = last;
    }
    int f = -1;
    int n = 0;
    ai_info *aip = nullptr;
};

TEST_F(PathFollowTest, ReachingAPointAdvancesAndTheEndsTurnTheShipRound)
{
    const vec3d p0 = point(f, 0).pos;
    // Still and more than 5 away, though within its radius: not reached.
    place(v3(p0.x, p0.y + 8.0f, p0.z), v3(p0.x, p0.y + 8.0f, p0.z));
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first);
    // Moving, within radius + 5: reached.
    place(v3(p0.x, p0.y + 8.0f, p0.z), v3(p0.x, p0.y + 9.0f, p0.z));
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first + 1);

    // Past the last point the step turns round and the index stays in the run.
    aip->path_current = aip->path_first + n - 1;
    const vec3d last = point(f, n - 1).pos;
    // One unit of movement, so that the wider reach of a moving ship applies.
    place(last, v3(last.x + 1.0f, last.y, last.z));
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first + n - 1);
    EXPECT_EQ(aip->path_step, -1);
    // The ship is still on the last point, so it is reached again, and this time the step of -1
    // takes the index to n - 2.
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first + n - 2);

    // Backwards through the first point flips the step to +1.
    aip->path_current = aip->path_first;
    aip->path_step = -1;
    place(p0, v3(p0.x + 1.0f, p0.y, p0.z));
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first);
    EXPECT_EQ(aip->path_step, 1);
}

TEST_F(PathFollowTest, PassingThroughAPointBetweenFramesCountsAsReaching)
{
    const vec3d p1 = point(f, 1).pos;
    aip->path_current = aip->path_first + 1;
    // Puts the next shortcut attempt far off, so that an advance in this test can come only from
    // reaching the point.
    aip->path_shortcut_stamp = timestamp(100000);
    // A jump of 120 in one frame. Both ends are 60 away from the point, but the line between them
    // passes 3 above it. In the second half the line passes 60 above it, which is too wide.
    place(v3(p1.x - 60.0f, p1.y + 3.0f, p1.z), v3(p1.x + 60.0f, p1.y + 3.0f, p1.z));
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first + 2);
    // Passing wide of it does not.
    place(v3(p1.x - 60.0f, p1.y + 60.0f, p1.z), v3(p1.x + 60.0f, p1.y + 60.0f, p1.z));
    aip->path_current = aip->path_first + 1;
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first + 1);
}

TEST_F(PathFollowTest, AnIndexLeftOutsideTheRunIsBroughtBackInside)
{
    // The list is evaluated once, before the loop changes anything. The run starts at entry 0 of a
    // fresh pool, so the second value is -2, which would read in front of the array if it were
    // used as it is. Which end the index is brought back to is left open.
    for (int bad : {aip->path_first + n + 3, aip->path_first - 2}) {
        aip->path_current = bad;
        ai_path_follow(Frame_objp, flFrametime);
        EXPECT_GE(aip->path_current, aip->path_first);
        EXPECT_LE(aip->path_current, aip->path_first + n - 1);
    }
}

TEST_F(PathFollowTest, ShortcutSkipsAPointWhenTheWayIsClearAtMostEveryThreeSeconds)
{
    // Far out along the approach: the way to the second point is open.
    place(v3(1000.0f, 0.0f, 40.0f), v3(1000.0f, 0.0f, 40.0f));
    aip->path_shortcut_stamp = timestamp(0);
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first + 1);
    // The wait is 3000 ms. The 100 less allows for time passing between the call and this check.
    // The second call then finds the shortcut not yet due and the index stays.
    EXPECT_GT(timestamp_until(aip->path_shortcut_stamp), 2900);
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first + 1);
}

TEST_F(PathFollowTest, ShortcutWaitsWhenTheHullIsInTheWay)
{
    // On the other side of the ship: the hull lies between it and the
    // second point.
    place(v3(-300.0f, 0.0f, 40.0f), v3(-300.0f, 0.0f, 40.0f));
    // The attempt is due, so the blocked line to the second point is the reason why the index does
    // not move.
    aip->path_shortcut_stamp = timestamp(0);
    ai_path_follow(Frame_objp, flFrametime);
    EXPECT_EQ(aip->path_current, aip->path_first);
}

TEST_F(PathFollowTest, ThrottleOnAPath)
{
    object *o = world.obj(f);
    ship *s = world.ship_of(f);
    const float max = Ship_classes[s->ship_class].max_speed;
    // With the current limit equal to the class's top speed, a throttle and a share of max are the
    // same thing, as the "closing on a point" case needs.
    s->current_max_speed = max;
    flFrametime = 0.1f;
    struct Case {
        const char *what;
        float speed;  // physics speed
        float prev;   // previous frame's dot
        float last;   // previous throttle
        int mode;
        int index;    // from path_first
        // In the order ai_path_set_throttle takes them: note that dist_n stands before dist_c, the
        // other way round from the dots.
        float dot_c, dot_n, dist_n, dist_c;
        float throttle;
    };
    const float r = o->radius;
    // A fall of the dot from 0.9 to 0.8 in a frame of 0.1 s cuts the throttle to 0, while one from
    // 0.83 brakes by steps of 0.1: from 0.5 the result is -0.1, as forward throttle is dropped
    // first, and from -0.95 it stops at -1. The later cases have a previous dot no higher than
    // dot_c, so they do not count as turning away. "Otherwise" uses the mean of the dots, 0.4,
    // giving 1.05 / 4 = 0.2625.
    const Case cases[] = {
        {"backwards", -1.0f, 0.5f, 0.5f, AI_MODE_PATH, 0, 0.5f, 0.5f, 300.0f, 300.0f, 0.03125f},
        {"turning away fast", 10.0f, 0.9f, 0.5f, AI_MODE_PATH, 0, 0.8f, 0.8f, 300.0f, 300.0f, 0.0f},
        {"turning away slowly, coasting", 10.0f, 0.83f, 0.5f, AI_MODE_PATH, 0, 0.8f, 0.8f, 300.0f, 300.0f, -0.1f},
        {"turning away slowly, braking", 10.0f, 0.83f, -0.95f, AI_MODE_PATH, 0, 0.8f, 0.8f, 300.0f, 300.0f, -1.0f},
        {"sharp turn close ahead", 10.0f, 0.5f, 0.5f, AI_MODE_PATH, 0, 0.9f, 0.1f, 80.0f, 300.0f, 1.0f},
        {"far", 10.0f, 0.5f, 0.5f, AI_MODE_PATH, 0, 0.6f, 0.6f, 300.0f, 300.0f, 0.8f},
        {"near and aligned", 10.0f, 0.5f, 0.5f, AI_MODE_PATH, 0, 0.95f, 0.95f, 300.0f, 150.0f,
         0.95f * 0.95f * 0.95f},
        {"closing on a point", 10.0f, 0.5f, 0.5f, AI_MODE_PATH, 0, 0.5f, 0.5f, 300.0f, r,
         (r / 8.0f + 2.0f) / max},
        {"otherwise", 10.0f, 0.5f, 0.5f, AI_MODE_PATH, n - 1, 0.5f, 0.3f, 300.0f, 150.0f,
         (0.4f * 2.0f + 0.25f) / 4.0f},
        {"docking, near the end", 10.0f, 0.5f, 0.5f, AI_MODE_DOCK, n - 2, 0.5f, 0.5f, 100.0f, 150.0f, 1.0f},
    };
    for (const Case &c : cases) {
        // The call writes last_throttle and path_prev_dot, so the whole state is set for each case
        // and no case depends on the one before it.
        o->phys_info.speed = c.speed;
        aip->path_prev_dot = c.prev;
        aip->last_throttle = c.last;
        aip->mode = c.mode;
        aip->path_current = aip->path_first + c.index;
        ai_path_set_throttle(o, aip, c.dot_c, c.dot_n, c.dist_n, c.dist_c, flFrametime);
        EXPECT_NEAR(aip->last_throttle, c.throttle, 0.0001f) << c.what;
        // Stored whichever rule chose the throttle, since the next frame needs it to tell whether
        // the ship is turning away.
        EXPECT_EQ(aip->path_prev_dot, c.dot_c) << c.what;
    }
}

// A fighter flies the collar path of the carrier to its end while the
// carrier steams ahead and turns.
TEST_F(PathTest, FighterFollowsTheCollarPathOfAMovingTurningCarrier)
{
    const int f = fighter(900.0f, 0.0f, 300.0f, "Follower");
    ai_find_path(world.obj(f), carrier, dock_path, 0);
    ai_info *aip = world.ai_of(f);
    const int n = aip->path_count;
    // The world runs this in the ship's AI frame on each step, so following, steering and physics
    // work together here, unlike in the tests that place the ship by hand.
    world.fly_by_behaviour(f, [](object *objp, float frametime) { ai_path_follow(objp, frametime); });
    flight_controls held;
    memset(&held, 0, sizeof(held));
    held.forward = 1.0f;
    held.heading = 0.3f;
    world.hold_controls(carrier, held);
    const vec3d carrier_start = world.obj(carrier)->pos;
    const vec3d fwd_start = world.obj(carrier)->orient.fvec;

    int frames = 0;
    // Reaching the end flips path_step to -1, which ends the loop. The limit is 3600 frames, two
    // minutes at 30 frames a second, so a ship that never arrives fails the test instead of
    // hanging it.
    while (frames < 30 * 120 && aip->path_step == 1) {
        world.step(1);
        frames++;
    }
    ASSERT_EQ(aip->path_step, -1) << "the end of the path was not reached";
    EXPECT_EQ(aip->path_current, aip->path_first + n - 1);
    // The carrier moved and turned on the way, and the path went with it.
    EXPECT_GT(vec3d_dist(&world.obj(carrier)->pos, &carrier_start), 50.0f);
    // A dot below 0.99 means a turn of more than about 8 degrees. Without these two checks a
    // carrier that stood still would let the test pass without proving anything.
    EXPECT_LT(vec3d_dot(&world.obj(carrier)->orient.fvec, &fwd_start), 0.99f);
    const vec3d end = vertex_world(dock_path, model_path(dock_path)->point_count - 1);
    // The end is taken from the carrier's pose at this moment, while the points are rewritten only
    // when a refresh goes through. The margin of 40 leaves room for that lag and for the distance
    // at which a point counts as reached.
    EXPECT_LT(vec3d_dist(&world.obj(f)->pos, &end), world.obj(f)->radius + 40.0f);
    // It never struck the hull.
    EXPECT_EQ(world.obj(f)->hull_strength, world.ship_of(f)->ship_max_hull_strength);
}

// ------------------------------------------------------------------ waypoints

class WaypointTest : public PathTest {
protected:
    void SetUp() override
    {
        PathTest::SetUp();
        Num_waypoint_lists = 1;
        waypoint_list *list = &Waypoint_lists[0];
        memset(list, 0, sizeof(*list));
        strcpy(list->name, "Route");
        // Two waypoints, so indices 0 and 1 are flown to, and an index of 2 means that the list is
        // finished.
        list->count = 2;
        list->waypoints[0] = v3(0.0f, 2000.0f, 0.0f);
        list->waypoints[1] = v3(0.0f, 2000.0f, 1000.0f);
    }
    // A repeat of 1 flies the list as a loop and 0 flies it once. No goal is set here, so tests
    // that need one call give_goal as well.
    void put_on_list(int objnum, int repeat)
    {
        ai_info *aip = world.ai_of(objnum);
        aip->mode = AI_MODE_WAYPOINTS;
        aip->waypoint_list = 0;
        aip->waypoint_index = 0;
        aip->waypoint_repeat = repeat;
    }
    // A goal in the ship's first slot, made active.
    void give_goal(int objnum, int mode, int source, const char *target)
    {
        ai_info *aip = world.ai_of(objnum);
        ai_goal *g = &aip->goals[0];
        g->signature = 77;
        g->mode = mode;
        g->submode = 0;
        g->source = source;
        g->flags = 0;
        g->priority = 50;
        g->target_name = ai_goal_name_store(target, &g->target_name_index);
        // Refers to the slot filled above. Finishing the goal shows as that slot's mode going to
        // -1.
        aip->active_goal_index = 0;
    }
    void pass_through(int objnum, const vec3d &p)
    {
        object *o = world.obj(objnum);
        // A stretch of 100 in one frame, from 50 before the point to 50 beyond it and ending 2
        // above. Neither end is on the waypoint, so arrival has to be found from the line flown.
        o->last_pos = v3(p.x, p.y, p.z - 50.0f);
        o->pos = v3(p.x, p.y + 2.0f, p.z + 50.0f);
    }
    // Makes a wing of the ships.
    int make_wing(const char *name, std::initializer_list<int> objnums)
    {
        // Reuses wing slot 0 each time, so a test can have one wing. The caller must not pass more
        // than MAX_SHIPS_PER_WING ships, as this is not checked.
        Num_wings = 1;
        wing_record *w = &Wings[0];
        memset(w, 0, sizeof(*w));
        strcpy(w->name, name);
        for (int s = 0; s < MAX_SHIPS_PER_WING; s++) {
            // After the memset an unused slot would read as ship 0, which can be a real ship, so
            // empty slots need -1. The goals below get -1 for the same reason.
            w->ships[s] = -1;
        }
        for (int s = 0; s < MAX_AI_GOALS; s++) {
            w->ai_goals[s].mode = -1;
            w->ai_goals[s].signature = -1;
            w->ai_goals[s].priority = -1;
        }
        for (int objnum : objnums) {
            const int shipnum = obj_array[objnum].instance;
            // Membership is kept in three places that must agree: the wing's ship list, the ship's
            // wingnum and the AI's wing_index. The list takes ship numbers, not object numbers.
            w->ships[w->present_count++] = shipnum;
            Ships[shipnum].wingnum = 0;
            world.ai_of(objnum)->wing_index = 0;
        }
        return 0;
    }
};

TEST_F(WaypointTest, ArrivalAdvancesAndALoopWrapsAround)
{
    const int f = fighter(0.0f, 1500.0f, 0.0f);
    put_on_list(f, 1);
    Frame_objp = world.obj(f);
    ai_info *aip = world.ai_of(f);
    // The ship is 500 short of the first waypoint, so this call must leave the index alone.
    ai_waypoints(Frame_objp, flFrametime);
    EXPECT_EQ(aip->waypoint_index, 0);
    pass_through(f, Waypoint_lists[0].waypoints[0]);
    ai_waypoints(Frame_objp, flFrametime);
    EXPECT_EQ(aip->waypoint_index, 1);
    pass_through(f, Waypoint_lists[0].waypoints[1]);
    ai_waypoints(Frame_objp, flFrametime);
    EXPECT_EQ(aip->waypoint_index, 0);
    EXPECT_EQ(aip->mode, AI_MODE_WAYPOINTS);
}

TEST_F(WaypointTest, AShipWithoutAListIsPutOnTheFirstInALoop)
{
    const int f = fighter(0.0f, 1500.0f, 0.0f);
    ai_info *aip = world.ai_of(f);
    // An index of -1 stands for having no list. waypoint_defaulted then records that the list was
    // picked for the ship and not given to it.
    aip->waypoint_index = -1;
    aip->mode = AI_MODE_WAYPOINTS;
    Frame_objp = world.obj(f);
    ai_waypoints(Frame_objp, flFrametime);
    EXPECT_EQ(aip->waypoint_list, 0);
    EXPECT_EQ(aip->waypoint_index, 0);
    EXPECT_EQ(aip->waypoint_repeat, 1);
    EXPECT_EQ(aip->waypoint_defaulted, 1);
    EXPECT_TRUE(aip->flags & AI_FLAG_WING_FORMATION);
}

TEST_F(WaypointTest, OnceOnlyListOfAShipGoalFinishesTheGoalAndLogsTheShip)
{
    const int f = fighter(0.0f, 1500.0f, 0.0f, "Scout");
    put_on_list(f, 0);
    give_goal(f, GOAL_WAYPOINTS_ONCE, GOAL_SOURCE_MISSION_SHIP, "Route");
    ai_info *aip = world.ai_of(f);
    aip->waypoint_index = 1;
    Frame_objp = world.obj(f);
    pass_through(f, Waypoint_lists[0].waypoints[1]);
    ai_waypoints(Frame_objp, flFrametime);
    EXPECT_EQ(aip->waypoint_index, 2);
    EXPECT_EQ(aip->goals[0].mode, -1);
    EXPECT_TRUE(mission_log_get_time(LOG_WAYPOINTS_DONE, "Scout", "Route", nullptr));
    // A finished list flies nowhere.
    ai_waypoints(Frame_objp, flFrametime);
    // The index stays one past the last waypoint. Flying on from here would mean reading an entry
    // the list does not have.
    EXPECT_EQ(aip->waypoint_index, 2);
}

TEST_F(WaypointTest, OnceOnlyListOfAWingGoalLeavesEveryMemberAndLogsTheWing)
{
    const int a = fighter(0.0f, 1500.0f, 0.0f, "Alpha 1");
    const int b = fighter(100.0f, 1500.0f, 0.0f, "Alpha 2");
    make_wing("Alpha", {a, b});
    for (int objnum : {a, b}) {
        put_on_list(objnum, 0);
        give_goal(objnum, GOAL_WAYPOINTS_ONCE, GOAL_SOURCE_MISSION_WING, "Route");
    }
    // Only the first ship gets to the end. The goal came from the wing, so it must go from the
    // second ship too, and the log entry must carry the wing's name and not the ship's.
    world.ai_of(a)->waypoint_index = 1;
    Frame_objp = world.obj(a);
    pass_through(a, Waypoint_lists[0].waypoints[1]);
    ai_waypoints(Frame_objp, flFrametime);
    EXPECT_EQ(world.ai_of(a)->goals[0].mode, -1);
    EXPECT_EQ(world.ai_of(b)->goals[0].mode, -1);
    EXPECT_TRUE(mission_log_get_time(LOG_WAYPOINTS_DONE, "Alpha", "Route", nullptr));
    EXPECT_FALSE(mission_log_get_time(LOG_WAYPOINTS_DONE, "Alpha 1", nullptr, nullptr));
}

TEST_F(WaypointTest, WingShipWithoutAGoalStopsAtTheEndOfTheList)
{
    const int a = fighter(0.0f, 1500.0f, 0.0f, "Alpha 1");
    make_wing("Alpha", {a});
    put_on_list(a, 0);
    ai_info *aip = world.ai_of(a);
    // The ship has no goal to finish, so the end of the list just stops it, and nothing is logged
    // for the wing.
    aip->active_goal_index = GOAL_ACTIVE_RESERVED;
    aip->waypoint_index = 1;
    Frame_objp = world.obj(a);
    pass_through(a, Waypoint_lists[0].waypoints[1]);
    ai_waypoints(Frame_objp, flFrametime);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
    EXPECT_FALSE(mission_log_get_time(LOG_WAYPOINTS_DONE, "Alpha", nullptr, nullptr));
}

TEST_F(WaypointTest, WingIsHeldToNinetyPercentOfItsSlowestMemberOrTheCap)
{
    const int a = fighter(0.0f, 0.0f, 0.0f, "Alpha 1");
    const int b = fighter(100.0f, 0.0f, 0.0f, "Alpha 2");
    const int c = fighter(200.0f, 0.0f, 0.0f, "Alpha 3");
    make_wing("Alpha", {a, b, c});
    for (int objnum : {a, b, c}) {
        put_on_list(objnum, 1);
    }
    world.ship_of(a)->current_max_speed = 75.0f;
    world.ship_of(b)->current_max_speed = 40.0f;
    world.ship_of(c)->current_max_speed = 4.0f;  // crippled: not waited for
    Frame_objp = world.obj(a);
    ai_info *aip = world.ai_of(a);
    // Heading straight for a far waypoint: full throttle before the limit.
    Waypoint_lists[0].waypoints[0] = v3(0.0f, 0.0f, 5000.0f);
    ai_waypoints(Frame_objp, flFrametime);
    // The throttle is a share of this ship's own 75, so multiplying gives the speed: 0.9 x 40 =
    // 36, a throttle of 0.48. Had the crippled ship counted, the wing would crawl at 3.6.
    EXPECT_NEAR(aip->last_throttle * 75.0f, 0.9f * 40.0f, 0.01f);
    aip->waypoint_speed_cap = 20;
    ai_waypoints(Frame_objp, flFrametime);
    // The cap of 20 is below the 36 from the wing and so decides. The lower of the two limits
    // applies.
    EXPECT_NEAR(aip->last_throttle * 75.0f, 20.0f, 0.01f);
}

TEST_F(WaypointTest, ThrottleFromDistanceAndHeadingBySize)
{
    // Nearly still and facing the waypoint straight on (k = 1 beyond 250,
    // k = 0.2 when facing away at range): a small ship asks for d / 5, any
    // other ship for d / 10, as a share of its current top speed.
    struct Case {
        const char *what;
        const char *cls;
        float dist;
        bool facing;
        float speed;
    };
    const Case cases[] = {
        {"fighter, straight on", "Kestrel", 300.0f, true, 300.0f / 5.0f},
        {"capital ship, straight on", "Bastion", 300.0f, true, 300.0f / 10.0f},
        {"fighter facing away", "Kestrel", 300.0f, false, 300.0f * 0.2f / 5.0f},
        {"fighter closer in", "Kestrel", 200.0f, true, 200.0f / 5.0f},
    };
    for (const Case &c : cases) {
        world.level_start();
        // Set again after level_start, so that a case does not depend on what starting a level
        // leaves in the count.
        Num_waypoint_lists = 1;
        const int f = world.create_ship(c.cls, {0.0f, 0.0f, -5000.0f}, nullptr, 0, "Mover");
        ASSERT_GE(f, 0) << c.what;
        Waypoint_lists[0].waypoints[0] = v3(0.0f, 0.0f, -5000.0f + (c.facing ? c.dist : -c.dist));
        put_on_list(f, 1);
        ai_info *aip = world.ai_of(f);
        // The lowest value a dot of unit vectors can have, so the heading cannot seem to have
        // become worse since the last frame, which would bring in braking.
        aip->path_prev_dot = -1.0f;
        Frame_objp = world.obj(f);
        ai_waypoints(Frame_objp, flFrametime);
        // Turns the throttle back into a speed. The four cases come to 60, 30, 12 and 40.
        EXPECT_NEAR(aip->last_throttle * world.ship_of(f)->current_max_speed, c.speed, 0.01f) << c.what;
    }
}

TEST_F(WaypointTest, TurnTimeGrowsWithTheWing)
{
    // Same ship, same goal: the wing of four turns less in one frame.
    auto turned = [&](bool in_wing) {
        world.level_start();
        const int a = fighter(0.0f, 0.0f, 0.0f, "Alpha 1");
        if (in_wing) {
            const int b = fighter(100.0f, 0.0f, 0.0f, "Alpha 2");
            const int c = fighter(200.0f, 0.0f, 0.0f, "Alpha 3");
            const int d = fighter(300.0f, 0.0f, 0.0f, "Alpha 4");
            make_wing("Alpha", {a, b, c, d});
        } else {
            Num_wings = 0;
        }
        put_on_list(a, 1);
        Num_waypoint_lists = 1;
        Waypoint_lists[0].waypoints[0] = v3(1000.0f, 0.0f, 0.0f);
        Frame_objp = world.obj(a);
        // The world is not stepped, so any turning comes from ai_waypoints itself, added up over
        // five calls.
        for (int i = 0; i < 5; i++) {
            ai_waypoints(Frame_objp, flFrametime);
        }
        // The ship starts out facing along z and the waypoint lies along x, so this begins at 0
        // and grows as the nose comes round.
        return world.obj(a)->orient.fvec.x;
    };
    const float alone = turned(false);
    const float wing = turned(true);
    // Both must have turned at all. Otherwise a wing ship that never turns would pass the
    // comparison below.
    EXPECT_GT(alone, 0.0f);
    EXPECT_GT(wing, 0.0f);
    EXPECT_LT(wing, alone);
}

TEST_F(WaypointTest, FlyToShipArrivesAndFinishesTheGoal)
{
    const int f = fighter(0.0f, 1500.0f, 0.0f, "Runner");
    const int target = fighter(0.0f, 2000.0f, 0.0f, "Beacon");
    // The goal names "beacon" while the ship is "Beacon": the target has to be found without
    // regard to case.
    give_goal(f, GOAL_FLY_TO_SHIP, GOAL_SOURCE_MISSION_SHIP, "beacon");
    ai_info *aip = world.ai_of(f);
    aip->mode = AI_MODE_FLY_TO_SHIP;
    Frame_objp = world.obj(f);
    ai_fly_to_ship(Frame_objp, flFrametime);
    EXPECT_EQ(aip->goals[0].mode, GOAL_FLY_TO_SHIP);
    EXPECT_GT(aip->last_throttle, 0.0f);
    pass_through(f, world.obj(target)->pos);
    ai_fly_to_ship(Frame_objp, flFrametime);
    EXPECT_EQ(aip->goals[0].mode, -1);
    // Arriving at a ship ends the goal in the same way as a finished list, but it must not be
    // logged as waypoints done.
    EXPECT_FALSE(mission_log_get_time(LOG_WAYPOINTS_DONE, "Runner", nullptr, nullptr));
}

TEST_F(WaypointTest, FlyToShipWithoutAnExistingShipStopsAndEndsTheGoal)
{
    const int f = fighter(0.0f, 1500.0f, 0.0f, "Runner");
    give_goal(f, GOAL_FLY_TO_SHIP, GOAL_SOURCE_MISSION_SHIP, "Nobody");
    ai_info *aip = world.ai_of(f);
    aip->mode = AI_MODE_FLY_TO_SHIP;
    const matrix before = world.obj(f)->orient;
    Frame_objp = world.obj(f);
    ai_fly_to_ship(Frame_objp, flFrametime);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
    EXPECT_EQ(aip->goals[0].mode, -1);
    // Compared byte for byte: with no target to steer for, the ship must not have turned even
    // slightly.
    EXPECT_EQ(memcmp(&before, &world.obj(f)->orient, sizeof(before)), 0);
}

}  // namespace
