// Model queries on known geometry, texture page-in and page-out, the debug
// drawing and the console switches of the model code.

#include "bmpman/bmpman.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "model/modelchunk.h"
#include "model/modelthrust.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/ship.h"

#include "geom_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using chunktest::Block;
using chunktest::P3;
using geomtest::GeomTest;
using modeltest::ModelTest;

namespace {

// A hull whose box is 4 x 6 x 10 around the origin (from its box polygon).
const char BOX_MODEL[] = "submodel hull\n  box 4 6 10\nend\n";

// Joins all console rows, each closed by a newline, so that a test can search the whole console at
// once. A search text has to fit in one row to be found.
std::string console_text()
{
    std::string s;
    for (int r = 0; r < CONSOLE_ROWS; r++) {
        s += Console_text[r];
        s += "\n";
    }
    return s;
}

// Runs the image converter and expects exit status 0. It takes the fixed path if that is
// executable and otherwise the bare program name. It returns void because ASSERT_EQ needs that,
// and a failure leaves only this helper: the calling test goes on.
void convert_image(const std::vector<std::string> &args)
{
    const std::string program = access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
    auto r = testutil::run_program(program, args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace

TEST_F(ModelTest, DistanceToTheBoxOfASubmodel)
{
    add_tof("box.tof", BOX_MODEL);
    int n = load("box.tof");
    ASSERT_GE(n, 0);
    const vec3d origin = vmd_zero_vector;
    struct Case {
        vec3d point;
        float distance;
    };
    // The half sizes are 2, 3 and 5. A point on a corner such as (2, 3, 5) counts as distance 0,
    // like one inside. At x = 12 the distance is 12 - 2 = 10, and beyond two faces the parts
    // combine as sqrt(3 * 3 + 4 * 4) = 5.
    const Case cases[] = {
        {{0, 0, 0}, 0.0f}, {{2, 3, 5}, 0.0f}, {{1.9f, -2.9f, 4.9f}, 0.0f}, {{12, 0, 0}, 10.0f},
        {{2, 6, 9}, 5.0f},  // 3 beyond y and 4 beyond z
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(model_distance_to_bbox(n, -1, &vmd_identity_matrix, &origin, &c.point), c.distance)
            << c.point.x << ", " << c.point.y << ", " << c.point.z;
    }
    // Placed at (100, 0, 0) and turned a quarter about y: the model's +z
    // (5 deep) points along world +x.
    matrix quarter = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    vec3d pos = {100, 0, 0};
    // The offset is 7 along world x, which is model z, so 7 - 5 = 2 remain. Without the turn the x
    // half size would count and give 5.
    vec3d p = {107, 0, 0};
    EXPECT_FLOAT_EQ(model_distance_to_bbox(n, 0, &quarter, &pos, &p), 2.0f);
    // A submodel number out of range gives 0, the same as a point inside, so the result alone
    // can't tell the two apart.
    EXPECT_FLOAT_EQ(model_distance_to_bbox(n, 5, &quarter, &pos, &p), 0.0f);  // bad submodel
}

TEST_F(ModelTest, DistanceToTheNearestFaceOfTheModelBox)
{
    add_tof("box.tof", BOX_MODEL);
    int n = load("box.tof");
    ASSERT_GE(n, 0);

    // The start value is neither 0 nor 1, so the check shows that the call wrote the flag.
    int inside = -1;
    vec3d closest;
    vec3d centre = vmd_zero_vector;
    // The result is signed: negative on the inner side of the nearest face plane. From the centre
    // both x faces are 2 away, nearer than 3 in y and 5 in z.
    EXPECT_FLOAT_EQ(model_bbox_face_distance(&closest, &centre, n, &inside, 0.0f), -2.0f);
    EXPECT_EQ(inside, 1);
    EXPECT_VEC_NEAR(closest, -2, 0, 0);  // the minimum-x face wins the tie
    model_bbox_face_distance(&closest, &centre, n, nullptr, 0.5f);
    EXPECT_VEC_NEAR(closest, -2.5f, 0, 0);  // moved out along the face normal

    // The +y face is nearest, at 3 - 2.5 = 0.5, against 1.5 in x and 4 in z. The offset of 1 moves
    // only the reported point, from y = 3 to 4; the returned distance stays -0.5.
    vec3d near_top = {0.5f, 2.5f, -1};
    EXPECT_FLOAT_EQ(model_bbox_face_distance(&closest, &near_top, n, &inside, 1.0f), -0.5f);
    EXPECT_EQ(inside, 1);
    EXPECT_VEC_NEAR(closest, 0.5f, 4, -1);

    // Outside: the nearest face plane counts, whatever side the point is on.
    vec3d beyond = {0, 0, 6};
    EXPECT_FLOAT_EQ(model_bbox_face_distance(&closest, &beyond, n, &inside, 0.0f), 1.0f);
    EXPECT_EQ(inside, 0);
    EXPECT_VEC_NEAR(closest, 0, 0, 5);
    // Here the result is negative though the point is outside the box, so callers must use the
    // inside flag and not the sign. The closest point keeps z = 7: it lies on the plane of the
    // face, not necessarily on the box itself.
    vec3d far_beyond = {0, 0, 7};  // 2 outside +z ties with 2 inside -x: the first face wins
    EXPECT_FLOAT_EQ(model_bbox_face_distance(&closest, &far_beyond, n, &inside, 0.0f), -2.0f);
    EXPECT_EQ(inside, 0);
    EXPECT_VEC_NEAR(closest, -2, 0, 7);

    // A ship object turned a quarter about y at (0, 0, 50): world +x is the
    // model's -z.
    ASSERT_GE(Num_ship_classes, 0);
    // The object query goes from the object's instance to Ships, then to the ship's class and its
    // model number. Entry 0 of both tables is therefore borrowed here and put back at the end. The
    // checks in between are non-fatal, so the restoring lines are reached.
    int saved_classes = Num_ship_classes;
    ship_class_info saved_class = Ship_classes[0];
    ship saved_ship = Ships[0];
    Num_ship_classes = 1;
    Ship_classes[0].model_num = n;
    Ships[0].ship_class = 0;
    object obj;
    memset((void *)&obj, 0, sizeof(obj));
    obj.type = OBJ_SHIP;
    obj.instance = 0;
    obj.pos = {0, 0, 50};
    obj.orient = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    // The offset from the object is (4, 0, 0) in the world. The closest point is found in model
    // space as (0, 0, 5) and returned in world space as (5, 0, 50).
    vec3d world = {4, 0, 50};  // model (0, 0, 4): 1 inside the +z face
    EXPECT_FLOAT_EQ(object_bbox_face_distance(&closest, &obj, &world, &inside, 0.0f), -1.0f);
    EXPECT_EQ(inside, 1);
    EXPECT_VEC_NEAR(closest, 5, 0, 50);
    // An object type without a box to measure gives distance 0.
    obj.type = OBJ_NONE;
    EXPECT_FLOAT_EQ(object_bbox_face_distance(&closest, &obj, &world, &inside, 0.0f), 0.0f);
    Num_ship_classes = saved_classes;
    Ship_classes[0] = saved_class;
    Ships[0] = saved_ship;
}

TEST_F(ModelTest, PolygonCountsWalkSortListsAndStopAtUnknownChunks)
{
    add_tof("plain.tof", chunktest::plain_fixture());
    add_tof("sorted.tof", chunktest::sorted_fixture() + "submodel empty\nend\n");
    int plain = load("plain.tof");
    int sorted = load("sorted.tof");
    ASSERT_GE(plain, 0);
    ASSERT_GE(sorted, 0);
    EXPECT_EQ(model_count_polys(plain, 0), 3);
    EXPECT_EQ(model_count_polys(sorted, 0), 3);
    EXPECT_EQ(model_count_polys(sorted, 1), 0);
    EXPECT_EQ(model_count_polys(sorted, 2), 0);
    // A model number that is not valid counts as no polygons instead of failing.
    EXPECT_EQ(model_count_polys(-1, 0), 0);

    // The hand-made sort block: one polygon in each of two lists; an unknown
    // chunk ending the back list makes that list count nothing.
    chunktest::SortBlock s = chunktest::sort_block();
    add_bytes("two.tof", geomtest::model_with_block(s.block));
    // A fresh block is made, so that patching it leaves the one behind two.tof as it was.
    chunktest::SortBlock u = chunktest::sort_block();
    // The two ints at the end of the back list are a chunk's id and its size. The back list's
    // polygon is dropped with the list while the front list still counts, so the total is 1
    // instead of 2.
    u.block.put_i32(u.back_end, 9);
    u.block.put_i32(u.back_end + 4, 8);
    add_bytes("unknown.tof", geomtest::model_with_block(u.block));
    int two = load("two.tof");
    int unknown = load("unknown.tof");
    ASSERT_GE(two, 0);
    ASSERT_GE(unknown, 0);
    EXPECT_EQ(model_count_polys(two, 0), 2);
    EXPECT_EQ(model_count_polys(unknown, 0), 1);
}

TEST_F(ModelTest, TwoRandomPointsAreVerticesWithTheirFirstNormals)
{
    Block b;
    // Vertex i sits at x = i + 1 and its first normal has z = i + 1, so a point and its normal
    // name their vertex. Vertex 0 has a second normal, (0, 1, 0), which shifts the later ones:
    // taking normals by vertex number from one flat list would give vertex 1 the wrong one.
    b.defpoints({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
                {{{0, 0, 1}, {0, 1, 0}}, {{0, 0, 2}}, {{0, 0, 3}}, {{0, 0, 4}}, {{0, 0, 5}}});
    b.flatpoly(P3{0, 0, 1}, P3{2, 0, 0}, 1, {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}});
    b.end();
    add_bytes("points.tof", geomtest::model_with_block(b));
    int n = load("points.tof");
    ASSERT_GE(n, 0);

    for (unsigned seed : {1u, 7u, 12345u}) {
        // The expected vertices are worked out with the same generator, which is then seeded again
        // so that the call draws the same numbers. This ties the function to one draw per point,
        // the first point first, and to the shift by 5 before the remainder. Any other rand() call
        // in between would break the match. Both draws may give the same vertex.
        srand(seed);
        const int a = (rand() >> 5) % 5;
        const int c = (rand() >> 5) % 5;
        srand(seed);
        vec3d p1, p2, n1, n2;
        model_submodel_two_random_points(n, -1, &p1, &p2, &n1, &n2);
        EXPECT_VEC_NEAR(p1, (float)(a + 1), 0, 0);
        EXPECT_VEC_NEAR(p2, (float)(c + 1), 0, 0);
        EXPECT_VEC_NEAR(n1, 0, 0, (float)(a + 1));
        EXPECT_VEC_NEAR(n2, 0, 0, (float)(c + 1));
        // Without normals asked for.
        srand(seed);
        model_submodel_two_random_points(n, 0, &p1, &p2);
        EXPECT_VEC_NEAR(p1, (float)(a + 1), 0, 0);
    }

    // A submodel without vertices gives the origin.
    add_tof("empty.tof", "submodel hull\nend\n");
    int empty = load("empty.tof");
    ASSERT_GE(empty, 0);
    // The nines make sure that the zeros below were written by the call. The last argument also
    // shows that one normal may be asked for without the other.
    vec3d p1 = {9, 9, 9}, p2 = {9, 9, 9}, n1 = {9, 9, 9};
    model_submodel_two_random_points(empty, -1, &p1, &p2, &n1, nullptr);
    EXPECT_VEC_NEAR(p1, 0, 0, 0);
    EXPECT_VEC_NEAR(p2, 0, 0, 0);
    EXPECT_VEC_NEAR(n1, 0, 0, 0);
}

TEST_F(GeomTest, TexturesPageInAndOut)
{
    const std::string maps = game() + "/data/maps/";
    std::filesystem::create_directories(maps);
    // The model names only Hull01; the file with the -glow ending becomes the glow map of the same
    // texture slot, and blink belongs to the glow bank. The file names are lower case while the
    // model's is not.
    for (const char *name : {"hull01", "hull01-glow", "blink"}) {
        convert_image({"-size", "8x8", "xc:rgb(200,40,40)", maps + name + ".tga"});
    }
    add_tof("tex.tof", "texture Hull01\nsubmodel hull\nend\n"
                       "glow_bank on 100 off 900 bitmap blink\n  point 0 0 0\nend\n");
    refresh();
    bm_init();
    // The switches are set before the load because the textures get their handles during it, as
    // the checks right after it show.
    Cmdline_jpgtga = 1;
    Cmdline_glow = 1;
    int n = load("tex.tof");
    ASSERT_GE(n, 0);
    loaded_model *pm = model_get_polymodel(n);
    const int base = pm->textures[0].base.loaded_handle;
    const int glow = pm->textures[0].glow.loaded_handle;
    ASSERT_GE(base, 0);
    ASSERT_GE(glow, 0);
    ASSERT_EQ(pm->glow_bank_count, 1);
    const int blink = pm->glow_banks[0].bitmap;
    ASSERT_GE(blink, 0);

    EXPECT_EQ(pm->textures[0].base.current_handle, base);

    // Page-in locks every map and bank bitmap at 16 bits as a texture.
    recording_renderer::clear();
    model_page_in_textures(n, -1);
    std::vector<int> locked;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_bm_lock") {
            locked.push_back((int)c.args[0]);
            EXPECT_EQ(c.args[2], 16);
            EXPECT_EQ(c.args[3], 8);
        }
    }
    EXPECT_NE(std::find(locked.begin(), locked.end(), base), locked.end());
    EXPECT_NE(std::find(locked.begin(), locked.end(), glow), locked.end());
    EXPECT_NE(std::find(locked.begin(), locked.end(), blink), locked.end());
    // A handle modulo BM_MAX_BITMAPS gives its slot in the bitmap table. The count of 0 shows that
    // page-in gives back each lock on this bitmap and does not hold it.
    EXPECT_EQ(bm_bitmaps[base % BM_MAX_BITMAPS].lock_count, 0);

    // Still in use: a releasing page-out keeps everything.
    ASSERT_EQ(pm->use_count, 1);
    // The release argument alone is not enough: with a use count of 1 the handles and the bitmap
    // slot stay. A slot type other than 0 means the slot is occupied.
    model_page_out_textures(n, true);
    EXPECT_EQ(pm->textures[0].base.loaded_handle, base);
    EXPECT_EQ(pm->textures[0].base.current_handle, base);
    EXPECT_NE(bm_bitmaps[base % BM_MAX_BITMAPS].type, 0);

    // Without release the slots stay.
    model_page_out_textures(n, false);
    EXPECT_EQ(pm->textures[0].base.loaded_handle, base);
    EXPECT_NE(bm_bitmaps[base % BM_MAX_BITMAPS].type, 0);

    // Unused: the references go and the freed maps lose their handles.
    pm->use_count = 0;
    model_page_out_textures(n, true);
    EXPECT_EQ(pm->textures[0].base.loaded_handle, -1);
    EXPECT_EQ(pm->textures[0].base.current_handle, -1);
    EXPECT_EQ(pm->textures[0].glow.loaded_handle, -1);
    EXPECT_EQ(bm_bitmaps[base % BM_MAX_BITMAPS].type, 0);
    // No texture slot may go on naming the freed bitmap, since its place in the table can be given
    // to another one.
    for (int i = 0; i < MAX_MODEL_TEXTURES; i++) {
        EXPECT_NE(pm->textures[i].base.current_handle, base) << i;
    }

    // Missing models do nothing.
    model_page_in_textures(-1, -1);
    model_page_out_textures(-1, true);
    model_page_out_textures(n + 1, true);
    bm_close();
}

TEST(ModelConsole, SwitchesOfTheModelCode)
{
    // The members copy the switches when the object is made, and the destructor writes them back,
    // also when a fatal check leaves the test early. A switch changed by a new step here has to be
    // added to both halves.
    struct Saved {
        int lightning = Interp_lightning, texturing = Model_texturing, polys = Model_polys, tiling = Model_tiling;
        float darkening = Model_darkening_distance;
        ~Saved()
        {
            Interp_lightning = lightning;
            Model_texturing = texturing;
            Model_polys = polys;
            Model_tiling = tiling;
            Model_darkening_distance = darkening;
        }
    } saved;

    Interp_lightning = 1;
    console_text_clear();
    // Without an argument the command flips the switch, here from 1 to 0. The status form below
    // only reports the value, and a word such as "on" sets it whatever it was.
    EXPECT_EQ(console_run_line("Arcs"), CONSOLE_RUN_DONE);
    EXPECT_EQ(Interp_lightning, 0);
    console_run_line("status Arcs");
    EXPECT_NE(console_text().find("Arcs is FALSE"), std::string::npos) << console_text();
    console_run_line("Arcs on");
    EXPECT_EQ(Interp_lightning, 1);
    // The console is emptied first so that the text found can only come from the help command.
    console_text_clear();
    console_run_line("help Arcs");
    EXPECT_NE(console_text().find("Usage: Arcs [bool]"), std::string::npos) << console_text();
    EXPECT_NE(console_text().find("Sets Interp_lightning to true or false."), std::string::npos) << console_text();

    console_run_line("model_texturing false");
    EXPECT_EQ(Model_texturing, 0);
    console_run_line("model_polys");
    EXPECT_EQ(Model_polys, 0);
    console_run_line("model_polys true");
    EXPECT_EQ(Model_polys, 1);

    console_run_line("model_darkening 2000");
    EXPECT_FLOAT_EQ(Model_darkening_distance, 2000.0f);
    console_text_clear();
    console_run_line("status model_darkening");
    EXPECT_NE(console_text().find("model_darkening = 2000.0"), std::string::npos) << console_text();
    console_text_clear();
    console_run_line("help model_darkening");
    EXPECT_NE(console_text().find("Usage: model_darkening float"), std::string::npos) << console_text();
    // Help prints the usage without the value line that status prints, and it leaves the distance
    // as it was.
    EXPECT_EQ(console_text().find("model_darkening ="), std::string::npos) << console_text();
    EXPECT_FLOAT_EQ(Model_darkening_distance, 2000.0f);

    Model_tiling = 1;
    console_text_clear();
    console_run_line("tiling");
    EXPECT_EQ(Model_tiling, 0);
    EXPECT_NE(console_text().find("Non-tiled textures"), std::string::npos) << console_text();
    console_run_line("tiling");
    EXPECT_EQ(Model_tiling, 1);
    // The console is not cleared between the two calls, so the earlier message is still there. The
    // capital T keeps this search from matching "Non-tiled textures".
    EXPECT_NE(console_text().find("Tiled textures"), std::string::npos) << console_text();

    EXPECT_EQ(console_run_line("skip 12"), CONSOLE_RUN_DONE);
    for (const char *name : {"skip", "Arcs", "model_texturing", "model_polys", "model_darkening", "tiling"}) {
        EXPECT_NE(console_command_find(name), nullptr) << name;
    }
    // A command may have no help text, so code that prints help has to expect a null pointer here.
    EXPECT_EQ(console_command_find("skip")->help, nullptr);
    EXPECT_STREQ(console_command_find("model_darkening")->help, "Makes models darker with distance");
}

namespace {

// Gives each drawing test a started frame on a 400 x 400 stub screen, with the eye at z = -50
// looking along +z. A point on the z axis ahead of the eye therefore projects to (200, 200).
class DebugDrawTest : public GeomTest {
protected:
    void SetUp() override
    {
        GeomTest::SetUp();
        gr_screen.rendering_to_texture = -1;
        gr_init_screen(GR_640, GR_STUB, 400, 400);
        r3d_start_frame(1, __FILE__, __LINE__);
        vec3d eye = {0, 0, -50};
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
    }
    void TearDown() override
    {
        // The loop closes every frame still open, the one from SetUp included, before the base
        // class takes down what the frames rely on.
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        GeomTest::TearDown();
    }
};

// The sizes give the counts checked below: the paths have 3 and 2 points, so 5 spheres and 2 + 1
// lines. The shield box reaches from -3 to 3 on each axis, and the two dock points have normals
// pointing away from each other along x.
const char DEBUG_MODEL[] = "submodel hull\n  box 4 4 4\nend\n"
                           "shield box 6 6 6\n"
                           "path $bay01\n  point 0 0 10\n  point 0 0 20\n  point 0 0 30\nend\n"
                           "path other\n  point 1 0 0\n  point 2 0 0\nend\n"
                           "dock\n  point 1 0 0 normal 1 0 0\n  point -1 0 0 normal -1 0 0\nend\n";

}  // namespace

TEST_F(DebugDrawTest, ShieldMeshDrawsTheFacesTurnedToTheEye)
{
    add_tof("debug.tof", DEBUG_MODEL);
    int n = load("debug.tof");
    ASSERT_GE(n, 0);
    recording_renderer::clear();
    model_draw_shield_mesh(n, 0);
    // Only the two triangles of the face at z = -3 look at the eye at z = -50.
    EXPECT_EQ(recording_renderer::count("gf_vertex_line"), 6);
    recording_renderer::clear();
    model_draw_shield_mesh(n, MRF_OUTLINE_NO_COLOR);
    EXPECT_EQ(recording_renderer::count("gf_vertex_line"), 0);
}

// A model with an auto-centre point: its boxes also show a white sphere of
// the model's radius / 4.5 there, after the red one at the origin.
TEST_F(DebugDrawTest, BoxesShowTheAutoCentrePoint)
{
    add_tof("centred.tof", std::string("autocentre 0 0 10\n") + DEBUG_MODEL);
    int n = load("centred.tof");
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    ASSERT_TRUE(pm->flags & MODEL_FLAG_AUTOCENTRE);
    ASSERT_GT(pm->radius, 0.0f);

    recording_renderer::clear();
    // The number -1 asks for the whole model, which draws the octant boxes and the spheres; a
    // submodel number draws that submodel's box with its own set of spheres.
    model_draw_bounding_box(n, -1, 0);
    ASSERT_EQ(recording_renderer::count("gf_circle"), 2);
    std::vector<const recorded_call *> circles;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_circle") {
            circles.push_back(&c);
        }
    }
    EXPECT_EQ(circles[0]->args[0], 200);  // the origin, 50 ahead of the eye
    EXPECT_EQ(circles[0]->args[1], 200);
    // The white one 60 ahead, on the same line of sight; diameters scale
    // with radius / distance: 2 / 50 against (radius / 4.5) / 60.
    EXPECT_EQ(circles[1]->args[0], 200);
    EXPECT_EQ(circles[1]->args[1], 200);
    // The first circle scales the second, so the test does not depend on the projection's
    // constants. With a model radius of 4.5, for example, the white sphere has radius 1, and its
    // circle is (1 / 60) / (2 / 50), about 0.42 times the size of the red one.
    const double want = circles[0]->args[2] * (pm->radius / 4.5 / 60.0) / (2.0 / 50.0);
    EXPECT_NEAR(circles[1]->args[2], want, 1.0);
    // The current colour is the last one set, so white here also shows that the auto-centre sphere
    // was drawn after the red one.
    EXPECT_EQ(gr_screen.current_color.red, 255);
    EXPECT_EQ(gr_screen.current_color.green, 255);
    EXPECT_EQ(gr_screen.current_color.blue, 255);

    // Submodel boxes and the no-colour flag draw no such sphere.
    recording_renderer::clear();
    model_draw_bounding_box(n, 0, 0);
    EXPECT_EQ(recording_renderer::count("gf_circle"), 3);  // origin, mass centre, geometric centre
    recording_renderer::clear();
    model_draw_bounding_box(n, -1, MRF_OUTLINE_NO_COLOR);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(DebugDrawTest, BoxesPathsAndDockPoints)
{
    add_tof("debug.tof", DEBUG_MODEL);
    int n = load("debug.tof");
    ASSERT_GE(n, 0);

    recording_renderer::clear();
    model_draw_bounding_box(n, -1, 0);
    // A box has 12 edges, so the whole model takes 96 lines, and the single submodel below takes
    // 12.
    EXPECT_EQ(recording_renderer::count("gf_vertex_line"), 8 * 12);  // the eight octant boxes
    recording_renderer::clear();
    model_draw_bounding_box(n, 0, 0);
    EXPECT_EQ(recording_renderer::count("gf_vertex_line"), 12);
    recording_renderer::clear();
    model_draw_bounding_box(n, 0, MRF_OUTLINE_NO_COLOR);
    EXPECT_TRUE(recording_renderer::calls().empty());

    // Without an auto-centre point the only sphere is the red one at the
    // origin.
    recording_renderer::clear();
    model_draw_bounding_box(n, -1, 0);
    EXPECT_EQ(recording_renderer::count("gf_circle"), 1);

    // Paths on the hardware path: a sphere per point, a line between
    // neighbours, culling off around them.
    recording_renderer::clear();
    model_draw_paths_htl(n, 0);
    EXPECT_EQ(recording_renderer::count("gf_sphere"), 5);
    EXPECT_EQ(recording_renderer::count("gf_line_3d"), 3);
    // With at least two calls recorded, front() and back() are different calls, and the pair shows
    // culling turned off before the first sphere and on again after the last line.
    ASSERT_GE(recording_renderer::calls().size(), 2u);
    EXPECT_EQ(recording_renderer::calls().front().name, "gf_set_cull");
    EXPECT_EQ(recording_renderer::calls().front().args[0], 0);
    EXPECT_EQ(recording_renderer::calls().back().name, "gf_set_cull");
    EXPECT_EQ(recording_renderer::calls().back().args[0], 1);

    // Dock points: a sphere and a normal line per point, then the bay path.
    recording_renderer::clear();
    model_draw_dock_points_htl(n, 0);
    EXPECT_EQ(recording_renderer::count("gf_sphere"), 2);
    // Two normals plus the two lines that join the three points of $bay01. The path named "other"
    // would add a third path line, and the sphere count of 2 shows that the path's points get no
    // spheres here.
    EXPECT_EQ(recording_renderer::count("gf_line_3d"), 2 + 2);
    const recorded_call *normal_line = nullptr;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_line_3d") {
            // The search stops at the first line, which is the normal of the first dock point. It
            // runs from (1, 0, 0) to (11, 0, 0), the point plus 10 times its normal.
            normal_line = &c;
            break;
        }
    }
    ASSERT_NE(normal_line, nullptr);
    EXPECT_EQ(normal_line->args, (std::vector<double>{1, 0, 0, 11, 0, 0}));
    recording_renderer::clear();
    // The no-colour flag also silences the variants without hardware transform: nothing reaches
    // the renderer, not even a culling change.
    model_draw_dock_points(n, MRF_OUTLINE_NO_COLOR);
    model_draw_paths(n, MRF_OUTLINE_NO_COLOR);
    EXPECT_TRUE(recording_renderer::calls().empty());
}
