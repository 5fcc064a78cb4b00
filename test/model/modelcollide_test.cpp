// Model collision: rays, segments and moving spheres against models made by
// the model generator (a triangle, a textured quad over an "invisible" one,
// a box split by a sort plane, a hull with a turret, a barrel and a shield
// mesh), with hit points, fractions, texture coordinates and normals worked
// out by hand from the geometry.
#include "model/model_fixture.h"

#include "bmpman/bmpman.h"
#include "model/modelchunk.h"

#include <functional>

using modeltest::ModelTest;

namespace {

// Flat triangle in the plane z = 0, facing +z. Radius 10, box (0,0,0)-(10,10,0).
const char TRIANGLE_MODEL[] = R"(
submodel hull
  polygon 0 0 0  10 0 0  0 10 0 color 200 0 0
end
)";

// A textured quad at z = 0 (u along x, v along y) under a quad with an
// "invisible" texture at z = 2, and a flat half-quad (x up to 0) at z = 1
// that comes last in the block; all face +z.
const char QUAD_MODEL[] = R"(
texture hull
texture invisible
submodel hull
  polygon -5 -5 0  5 -5 0  5 5 0  -5 5 0 texture 0 uv 0 0 1 0 1 1 0 1
  polygon -5 -5 2  5 -5 2  5 5 2  -5 5 2 texture 1 uv 0 0 1 0 1 1 0 1
  polygon -5 -5 1  0 -5 1  0 5 1  -5 5 1 color 9 9 9
end
)";

// A 4-unit box split by the plane z = 0: its top in the front list, its
// bottom in the back list, its sides on the plane. Two more squares lie
// exactly on the top face, one in the pre-list and one in the post-list.
std::string sort_model(const std::string &pre_options, const std::string &post_options, int version = 2117)
{
    return "version " + std::to_string(version) + "\ntexture hull\nsubmodel hull\n  box 4 4 4 color 90 90 90\n" +
           "  polygon -1 -1 2  1 -1 2  1 1 2  -1 1 2 " + pre_options + " in pre\n" +
           "  polygon -1 -1 2  1 -1 2  1 1 2  -1 1 2 " + post_options + " in post\n" + "  sort z 0\nend\n";
}

// A hull box (y up to 2), a turret above it (long along x, at y 3) that
// turns about y, and a barrel on the turret (at y 4). The shield holds two
// triangles facing +z: face 0 at z = -1 (its corners in lower-z octants) and
// face 1 at z = 3 (upper-z octants).
const char SHIP_MODEL[] = R"(
radius 12
bounds -6 -6 -6 6 6 6
submodel hull
  box 4 4 4 color 90 90 90
end
submodel turret parent hull
  offset 0 3 0
  box 4 1 1 color 200 200 0
  movement rotate y
end
submodel barrel parent turret
  offset 0 1 0
  box 0.5 0.5 0.5 color 0 200 0
end
shield
  vertex -4 -4 -1
  vertex 4 -4 -1
  vertex 0 4 -1
  vertex -4 -4 3
  vertex 4 -4 3
  vertex 0 4 3
  face 0 1 2
  face 3 4 5
end
)";

enum { HULL = 0, TURRET = 1, BARREL = 2 };

vec3d v3(float x, float y, float z)
{
    vec3d v = {x, y, z};
    return v;
}

matrix heading_matrix(float h)
{
    angles a = {0, 0, h};
    matrix m;
    matrix_from_angles(&m, &a);
    return m;
}

// What a query should answer. Fields that do not apply are left at their
// "not checked" values.
enum HitKind { MISS, FLAT, TEXTURED, BOX, SHIELD, SPHERE };

struct Expected {
    HitKind kind;
    float distance;
    vec3d local;
    vec3d world;
    int submodel;
    vec3d normal;  // checked for FLAT, TEXTURED and SHIELD hits unless on an edge
    int on_edge;
    float u, v;      // TEXTURED face hits only
    int shield_face; // SHIELD only
};

struct Case {
    const char *name;
    vec3d start, end;
    int flags;
    float radius;
    Expected expect;
};

Expected miss()
{
    Expected e{};
    e.kind = MISS;
    return e;
}

Expected face_hit(HitKind kind, float t, vec3d local, vec3d world, int submodel, vec3d normal)
{
    Expected e{};
    e.kind = kind;
    e.distance = t;
    e.local = local;
    e.world = world;
    e.submodel = submodel;
    e.normal = normal;
    e.shield_face = -1;
    return e;
}

Expected uv_hit(float t, vec3d local, vec3d world, float u, float v)
{
    Expected e = face_hit(TEXTURED, t, local, world, 0, v3(0, 0, 1));
    e.u = u;
    e.v = v;
    return e;
}

Expected edge_hit(HitKind kind, float t, vec3d local, vec3d world)
{
    Expected e = face_hit(kind, t, local, world, 0, v3(0, 0, 0));
    e.on_edge = 1;
    return e;
}

Expected box_hit(float units, vec3d local, vec3d world, int submodel)
{
    Expected e = face_hit(BOX, units, local, world, submodel, v3(0, 0, 0));
    return e;
}

Expected shield_hit(float t, vec3d local, int face, vec3d normal)
{
    Expected e = face_hit(SHIELD, t, local, local, -1, normal);
    e.shield_face = face;
    return e;
}

// 5 - sqrt(0.75), over the 10-unit move: a unit sphere passing 0.5 beside
// an edge touches it when its centre is sqrt(0.75) above the plane.
const float EDGE_T = (5.0f - 0.8660254f) / 10.0f;

class ModelCollideTest : public ModelTest {
protected:
    void TearDown() override
    {
        for (loaded_model *pm : filled_octants_) {
            for (model_octant &oct : pm->octants) {
                mem_free(oct.shield_faces);
                mem_free(oct.polygons);
            }
            memset(pm->octants, 0, sizeof(pm->octants));
        }
        filled_octants_.clear();
        if (bitmaps_started_) {
            bm_close();
        }
        ModelTest::TearDown();
    }

    // Writes the bitmap of the texture "hull" and starts the bitmap manager
    // so that textured faces have a base bitmap.
    void start_bitmaps()
    {
        const std::string maps = game() + "/data/maps/";
        std::filesystem::create_directories(maps);
        const std::string program = access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
        auto r = testutil::run_program(program, {"-size", "8x8", "xc:rgb(200,40,40)", maps + "hull.tga"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        dirty_ = true;
        refresh();
        bm_init();
        bitmaps_started_ = true;
        Cmdline_jpgtga = 1;
    }

    int load_model(const std::string &name, const std::string &description)
    {
        add_tof(name, description);
        int n = load(name);
        EXPECT_GE(n, 0);
        return n;
    }

    // The octants of a model as the octant builder makes them (faces with a
    // corner inside each eighth of the box), when the model came without.
    void ensure_octants(int model_num)
    {
        loaded_model *pm = model_get_polymodel(model_num);
        for (const model_octant &oct : pm->octants) {
            if (oct.shield_face_count > 0) {
                return;
            }
        }
        vec3d c;
        vec3d_avg(&c, &pm->box_min, &pm->box_max);
        for (int i = 0; i < 8; i++) {
            model_octant *oct = &pm->octants[i];
            oct->box_min = v3((i & 4) ? c.x : pm->box_min.x, (i & 2) ? c.y : pm->box_min.y,
                              (i & 1) ? c.z : pm->box_min.z);
            oct->box_max = v3((i & 4) ? pm->box_max.x : c.x, (i & 2) ? pm->box_max.y : c.y,
                              (i & 1) ? pm->box_max.z : c.z);
            std::vector<model_shield_face *> faces;
            for (int f = 0; f < pm->shield_face_count; f++) {
                for (int k = 0; k < 3; k++) {
                    const vec3d &p = pm->shield_vertices[pm->shield_faces[f].vertices[k]];
                    if (p.x >= oct->box_min.x && p.x <= oct->box_max.x && p.y >= oct->box_min.y &&
                        p.y <= oct->box_max.y && p.z >= oct->box_min.z && p.z <= oct->box_max.z) {
                        faces.push_back(&pm->shield_faces[f]);
                        break;
                    }
                }
            }
            oct->shield_face_count = (int)faces.size();
            oct->shield_faces = (model_shield_face **)mem_alloc(sizeof(model_shield_face *) * (faces.size() + 1));
            std::copy(faces.begin(), faces.end(), oct->shield_faces);
        }
        filled_octants_.push_back(pm);
    }

    // Runs one query at the given frame and checks the answer.
    void check(int model_num, const Case &c, const matrix &orient = vmd_identity_matrix,
               const vec3d &pos = vmd_zero_vector, int submodel = 0)
    {
        SCOPED_TRACE(c.name);
        model_collision_query q;
        memset(&q, 0xA5, sizeof(q));  // the caller's leftovers must not matter
        q.model_num = model_num;
        q.submodel_num = submodel;
        q.orientation = &orient;
        q.position = &pos;
        q.ray_start = &c.start;
        q.ray_end = &c.end;
        q.flags = c.flags;
        q.sphere_radius = c.radius;
        const int result = model_collide(&q);
        EXPECT_EQ(result, q.hit_count);
        const Expected &e = c.expect;
        if (e.kind == MISS) {
            EXPECT_EQ(result, 0);
            return;
        }
        ASSERT_GT(result, 0);
        if (e.kind != SPHERE) {
            EXPECT_NEAR(q.hit_distance, e.distance, 1e-4f);
        }
        EXPECT_VEC_NEAR(q.hit_local, e.local.x, e.local.y, e.local.z);
        EXPECT_VEC_NEAR(q.hit_world, e.world.x, e.world.y, e.world.z);
        EXPECT_EQ(q.hit_submodel, e.submodel);
        EXPECT_EQ(q.hit_on_edge, e.on_edge);
        EXPECT_EQ(q.hit_shield_face, e.kind == SHIELD ? e.shield_face : -1);
        if ((e.kind == FLAT || e.kind == TEXTURED || e.kind == SHIELD) && !e.on_edge) {
            EXPECT_VEC_NEAR(q.hit_normal, e.normal.x, e.normal.y, e.normal.z);
        }
        const loaded_model *pm = model_get_polymodel(model_num);
        if (e.kind == TEXTURED) {
            EXPECT_EQ(q.hit_texture, pm->textures[0].base.current_handle);
            EXPECT_GE(q.hit_texture, 0);
            EXPECT_EQ(q.hit_flat_polygon, nullptr);
            expect_chunk(pm, q.hit_submodel, q.hit_textured_polygon, MODEL_CHUNK_TMAPPOLY);
            if (!e.on_edge) {
                EXPECT_NEAR(q.hit_u, e.u, 1e-4f);
                EXPECT_NEAR(q.hit_v, e.v, 1e-4f);
            }
        } else if (e.kind == FLAT) {
            EXPECT_EQ(q.hit_texture, -1);
            EXPECT_EQ(q.hit_textured_polygon, nullptr);
            expect_chunk(pm, q.hit_submodel, q.hit_flat_polygon, MODEL_CHUNK_FLATPOLY);
        } else {
            EXPECT_EQ(q.hit_texture, -1);
        }
    }

    // The polygon reference points at a chunk of that kind inside the hit
    // submodel's data block.
    static void expect_chunk(const loaded_model *pm, int submodel, const void *chunk, int id)
    {
        ASSERT_NE(chunk, nullptr);
        ASSERT_GE(submodel, 0);
        const submodel_info *sm = &pm->submodels[submodel];
        const ubyte *p = (const ubyte *)chunk;
        ASSERT_TRUE(p >= sm->data && p + 8 <= sm->data + sm->data_size);
        EXPECT_EQ(model_chunk_int(p), id);
    }

    std::vector<loaded_model *> filled_octants_;
    bool bitmaps_started_ = false;
};

}  // namespace

TEST_F(ModelCollideTest, RaysAndSegmentsAgainstATriangle)
{
    int n = load_model("tri.tof", TRIANGLE_MODEL);
    ASSERT_GE(n, 0);
    const Case cases[] = {
        {"segment through the face", v3(2, 2, 5), v3(2, 2, -5), MC_TEST_MODEL, 0,
         face_hit(FLAT, 0.5f, v3(2, 2, 0), v3(2, 2, 0), 0, v3(0, 0, 1))},
        {"nearer start", v3(1, 3, 1), v3(1, 3, -3), MC_TEST_MODEL, 0,
         face_hit(FLAT, 0.25f, v3(1, 3, 0), v3(1, 3, 0), 0, v3(0, 0, 1))},
        {"from behind", v3(2, 2, -5), v3(2, 2, 5), MC_TEST_MODEL, 0, miss()},
        {"segment ends short", v3(2, 2, 5), v3(2, 2, 1), MC_TEST_MODEL, 0, miss()},
        {"endless ray", v3(2, 2, 5), v3(2, 2, 1), MC_TEST_MODEL | MC_INFINITE_RAY, 0,
         face_hit(FLAT, 1.25f, v3(2, 2, 0), v3(2, 2, 0), 0, v3(0, 0, 1))},
        {"ray pointing away", v3(2, 2, 5), v3(2, 2, 6), MC_TEST_MODEL | MC_INFINITE_RAY, 0, miss()},
        {"beside the triangle", v3(6, 6, 10), v3(6, 6, -10), MC_TEST_MODEL, 0, miss()},
        {"on an edge", v3(5, 5, 5), v3(5, 5, -5), MC_TEST_MODEL, 0,
         face_hit(FLAT, 0.5f, v3(5, 5, 0), v3(5, 5, 0), 0, v3(0, 0, 1))},
        {"on a corner, at the sphere's rim", v3(10, 0, 5), v3(10, 0, -5), MC_TEST_MODEL, 0, miss()},
        {"outside the sphere", v3(20, 20, 5), v3(20, 20, -5), MC_TEST_MODEL, 0, miss()},
        {"no test flag", v3(2, 2, 5), v3(2, 2, -5), 0, 0, miss()},
    };
    for (const Case &c : cases) {
        check(n, c);
    }
}

TEST_F(ModelCollideTest, AMissInsideTheSphereLeavesTheSphereContactPoint)
{
    int n = load_model("tri.tof", TRIANGLE_MODEL);
    ASSERT_GE(n, 0);
    vec3d start = v3(6, 6, 10), end = v3(6, 6, -10);
    model_collision_query q{};
    q.model_num = n;
    q.orientation = &vmd_identity_matrix;
    q.position = &vmd_zero_vector;
    q.ray_start = &start;
    q.ray_end = &end;
    q.flags = MC_TEST_MODEL;
    EXPECT_EQ(model_collide(&q), 0);
    // Entry into the radius-10 sphere: z = sqrt(100 - 72).
    EXPECT_VEC_NEAR(q.hit_world, 6, 6, std::sqrt(28.0f));
}

TEST_F(ModelCollideTest, TheModelsFrameAndPlaceInTheWorld)
{
    int n = load_model("tri.tof", TRIANGLE_MODEL);
    ASSERT_GE(n, 0);
    // Heading 90 degrees: the model's +z points along world +x, its +x along
    // world -z; a model point (a, b, c) lies at pos + (c, b, -a).
    const matrix turned = heading_matrix(VM_HALF_PI);
    const vec3d pos = v3(100, 50, 0);
    const Case cases[] = {
        {"placed and turned", v3(105, 52, -2), v3(95, 52, -2), MC_TEST_MODEL, 0,
         face_hit(FLAT, 0.5f, v3(2, 2, 0), v3(100, 52, -2), 0, v3(0, 0, 1))},
        {"its back from the other side", v3(95, 52, -2), v3(105, 52, -2), MC_TEST_MODEL, 0, miss()},
        {"where it would be unturned", v3(102, 52, 5), v3(102, 52, -5), MC_TEST_MODEL, 0, miss()},
        {"moving sphere", v3(105, 52, -2), v3(95, 52, -2), MC_TEST_MODEL | MC_SWEPT_SPHERE, 1,
         face_hit(FLAT, 0.4f, v3(2, 2, 0), v3(100, 52, -2), 0, v3(0, 0, 1))},
    };
    for (const Case &c : cases) {
        check(n, c, turned, pos);
    }
}

TEST_F(ModelCollideTest, TexturedFacesGiveTheirTextureAndCoordinates)
{
    start_bitmaps();
    int n = load_model("quad.tof", QUAD_MODEL);
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    ASSERT_GE(pm->textures[0].base.current_handle, 0);
    ASSERT_LT(pm->textures[1].base.current_handle, 0);  // "invisible" has no bitmap

    const Case cases[] = {
        {"through the invisible face to the textured one", v3(2.5f, -2.5f, 5), v3(2.5f, -2.5f, -5), MC_TEST_MODEL, 0,
         uv_hit(0.5f, v3(2.5f, -2.5f, 0), v3(2.5f, -2.5f, 0), 0.75f, 0.25f)},
        {"second triangle of the fan", v3(2, 4, 5), v3(2, 4, -5), MC_TEST_MODEL, 0,
         uv_hit(0.5f, v3(2, 4, 0), v3(2, 4, 0), 0.7f, 0.9f)},
        {"moving sphere on the face", v3(2, 1.5f, 5), v3(2, 1.5f, -5), MC_TEST_MODEL | MC_SWEPT_SPHERE, 1,
         uv_hit(0.4f, v3(2, 1.5f, 0), v3(2, 1.5f, 0), 0.7f, 0.65f)},
        // The textured face is recorded first, then the nearer flat one: no
        // texture of the farther face may stay with the answer.
        {"nearer flat face walked later", v3(-2.5f, -2.5f, 5), v3(-2.5f, -2.5f, -5), MC_TEST_MODEL, 0,
         face_hit(FLAT, 0.4f, v3(-2.5f, -2.5f, 1), v3(-2.5f, -2.5f, 1), 0, v3(0, 0, 1))},
        {"the same with a moving sphere", v3(-2.5f, -2.5f, 5), v3(-2.5f, -2.5f, -5), MC_TEST_MODEL | MC_SWEPT_SPHERE,
         1, face_hit(FLAT, 0.3f, v3(-2.5f, -2.5f, 1), v3(-2.5f, -2.5f, 1), 0, v3(0, 0, 1))},
        {"moving sphere on an edge", v3(2.5f, -5.5f, 5), v3(2.5f, -5.5f, -5), MC_TEST_MODEL | MC_SWEPT_SPHERE, 1,
         edge_hit(TEXTURED, EDGE_T, v3(2.5f, -5, 0), v3(2.5f, -5, 0))},
    };
    for (const Case &c : cases) {
        check(n, c);
    }

    // With invisible faces included the face at z = 2 is nearer: both faces
    // are recorded in walk order, the nearer one last. It has no bitmap to
    // report.
    vec3d start = v3(2.5f, -2.5f, 5), end = v3(2.5f, -2.5f, -5);
    model_collision_query q{};
    q.model_num = n;
    q.orientation = &vmd_identity_matrix;
    q.position = &vmd_zero_vector;
    q.ray_start = &start;
    q.ray_end = &end;
    q.flags = MC_TEST_MODEL | MC_INVISIBLE_FACES;
    ASSERT_EQ(model_collide(&q), 2);
    EXPECT_NEAR(q.hit_distance, 0.3f, 1e-5f);
    EXPECT_VEC_NEAR(q.hit_local, 2.5f, -2.5f, 2);
    EXPECT_EQ(q.hit_texture, -1);
    EXPECT_NEAR(q.hit_u, 0.75f, 1e-4f);
    EXPECT_NEAR(q.hit_v, 0.25f, 1e-4f);
    expect_chunk(pm, 0, q.hit_textured_polygon, MODEL_CHUNK_TMAPPOLY);
    EXPECT_NE(q.hit_textured_polygon, nullptr);
}

TEST_F(ModelCollideTest, MovingSpheresMeetFacesAndEdges)
{
    int n = load_model("tri.tof", TRIANGLE_MODEL);
    ASSERT_GE(n, 0);
    const int sweep = MC_TEST_MODEL | MC_SWEPT_SPHERE;
    const Case cases[] = {
        {"face", v3(2, 2, 5), v3(2, 2, -5), sweep, 1, face_hit(FLAT, 0.4f, v3(2, 2, 0), v3(2, 2, 0), 0, v3(0, 0, 1))},
        {"bigger sphere", v3(2, 2, 5), v3(2, 2, -5), sweep, 2.5f,
         face_hit(FLAT, 0.25f, v3(2, 2, 0), v3(2, 2, 0), 0, v3(0, 0, 1))},
        {"grazing the lower edge", v3(2, -0.5f, 5), v3(2, -0.5f, -5), sweep, 1,
         edge_hit(FLAT, EDGE_T, v3(2, 0, 0), v3(2, 0, 0))},
        {"grazing the left edge", v3(-0.5f, 3, 5), v3(-0.5f, 3, -5), sweep, 1,
         edge_hit(FLAT, EDGE_T, v3(0, 3, 0), v3(0, 3, 0))},
        {"passing the edge", v3(2, -1.5f, 5), v3(2, -1.5f, -5), sweep, 1, miss()},
        {"stopping short of the face", v3(2, 2, 5), v3(2, 2, 2), sweep, 1, miss()},
        {"from behind", v3(2, 2, -5), v3(2, 2, 5), sweep, 1, miss()},
        {"the same path as a ray stays beside the edge", v3(2, -0.5f, 5), v3(2, -0.5f, -5), MC_TEST_MODEL, 0, miss()},
    };
    for (const Case &c : cases) {
        check(n, c);
    }
}

TEST_F(ModelCollideTest, SortListsAreWalkedPreBackOnFrontPost)
{
    start_bitmaps();
    // Three faces lie at the same fraction on the top (pre-list, front list,
    // post-list): the first one walked stays.
    int pre_textured = load_model("sort1.tof", sort_model("texture 0", "color 1 2 3"));
    int pre_flat = load_model("sort2.tof", sort_model("color 1 2 3", "texture 0"));
    ASSERT_GE(pre_textured, 0);
    ASSERT_GE(pre_flat, 0);
    const Case top_textured = {"top, pre-list textured", v3(0.5f, 0.5f, 10), v3(0.5f, 0.5f, -10), MC_TEST_MODEL, 0,
                               uv_hit(0.4f, v3(0.5f, 0.5f, 2), v3(0.5f, 0.5f, 2), 0, 0)};
    const Case top_flat = {"top, pre-list flat", v3(0.5f, 0.5f, 10), v3(0.5f, 0.5f, -10), MC_TEST_MODEL, 0,
                           face_hit(FLAT, 0.4f, v3(0.5f, 0.5f, 2), v3(0.5f, 0.5f, 2), 0, v3(0, 0, 1))};
    {
        SCOPED_TRACE("pre-list textured");
        model_collision_query q{};
        vec3d pos = vmd_zero_vector;
        q.model_num = pre_textured;
        q.orientation = &vmd_identity_matrix;
        q.position = &pos;
        q.ray_start = &top_textured.start;
        q.ray_end = &top_textured.end;
        q.flags = MC_TEST_MODEL;
        ASSERT_GT(model_collide(&q), 0);
        EXPECT_NEAR(q.hit_distance, 0.4f, 1e-5f);
        EXPECT_GE(q.hit_texture, 0);
        EXPECT_EQ(q.hit_flat_polygon, nullptr);
        expect_chunk(model_get_polymodel(pre_textured), 0, q.hit_textured_polygon, MODEL_CHUNK_TMAPPOLY);
    }
    check(pre_flat, top_flat);

    // The box's other faces sit in the back list (bottom) and on the plane
    // (sides); an edge-on square is still found through its sort box.
    const Case cases[] = {
        {"bottom, back list", v3(0.5f, 0.5f, -10), v3(0.5f, 0.5f, 10), MC_TEST_MODEL, 0,
         face_hit(FLAT, 0.4f, v3(0.5f, 0.5f, -2), v3(0.5f, 0.5f, -2), 0, v3(0, 0, -1))},
        {"side, on-plane list", v3(10, 0.5f, 1), v3(-10, 0.5f, 1), MC_TEST_MODEL, 0,
         face_hit(FLAT, 0.4f, v3(2, 0.5f, 1), v3(2, 0.5f, 1), 0, v3(1, 0, 0))},
        {"other side", v3(0.5f, -10, -1), v3(0.5f, 10, -1), MC_TEST_MODEL, 0,
         face_hit(FLAT, 0.4f, v3(0.5f, -2, -1), v3(0.5f, -2, -1), 0, v3(0, -1, 0))},
        {"past the box", v3(3, 3, 10), v3(3, 3, -10), MC_TEST_MODEL, 0, miss()},
        {"moving sphere onto the top", v3(1.5f, 1.5f, 10), v3(1.5f, 1.5f, -10), MC_TEST_MODEL | MC_SWEPT_SPHERE, 1,
         face_hit(FLAT, 0.35f, v3(1.5f, 1.5f, 2), v3(1.5f, 1.5f, 2), 0, v3(0, 0, 1))},
    };
    for (const Case &c : cases) {
        check(pre_flat, c);
    }

    // Files older than the sort box: the lists are walked without it.
    int old = load_model("sort3.tof", sort_model("color 1 2 3", "texture 0", 1999));
    ASSERT_GE(old, 0);
    check(old, top_flat);
    check(old, cases[0]);
}

TEST_F(ModelCollideTest, SubmodelsInTheirFramesWithTheirAnglesAndBlownOffMarks)
{
    int n = load_model("ship.tof", SHIP_MODEL);
    ASSERT_GE(n, 0);
    const vec3d up = v3(0, 1, 0);
    const Case barrel = {"barrel on top", v3(0, 10, 0), v3(0, -10, 0), MC_TEST_MODEL, 0,
                         face_hit(FLAT, 0.2875f, v3(0, 0.25f, 0), v3(0, 4.25f, 0), BARREL, up)};
    const Case turret = {"turret beside the barrel", v3(1.5f, 10, 0), v3(1.5f, -10, 0), MC_TEST_MODEL, 0,
                         face_hit(FLAT, 0.325f, v3(1.5f, 0.5f, 0), v3(1.5f, 3.5f, 0), TURRET, up)};
    const Case hull = {"hull beside the turret", v3(1.8f, 10, 1.8f), v3(1.8f, -10, 1.8f), MC_TEST_MODEL, 0,
                       face_hit(FLAT, 0.4f, v3(1.8f, 2, 1.8f), v3(1.8f, 2, 1.8f), HULL, up)};
    const Case over_hull = {"where the turned turret reaches", v3(0, 10, 1.5f), v3(0, -10, 1.5f), MC_TEST_MODEL, 0,
                            face_hit(FLAT, 0.4f, v3(0, 2, 1.5f), v3(0, 2, 1.5f), HULL, up)};
    const Case barrel_gone = {"barrel path with the turret gone", v3(0, 10, 0), v3(0, -10, 0), MC_TEST_MODEL, 0,
                              face_hit(FLAT, 0.4f, v3(0, 2, 0), v3(0, 2, 0), HULL, up)};
    for (const Case *c : {&barrel, &turret, &hull, &over_hull}) {
        check(n, *c);
    }

    // The turret turned a quarter about y: its long side runs along z and
    // the hit point comes back in its own turned frame.
    submodel_instance smi;
    submodel_instance_clear(&smi);
    smi.angles.h = VM_HALF_PI;
    model_apply_submodel_instance(n, TURRET, &smi);
    const Case turned = {"turned turret", v3(0, 10, 1.5f), v3(0, -10, 1.5f), MC_TEST_MODEL, 0,
                         face_hit(FLAT, 0.325f, v3(-1.5f, 0.5f, 0), v3(0, 3.5f, 1.5f), TURRET, up)};
    check(n, turned);
    check(n, barrel);  // the barrel sits on the turning axis
    const vec3d pos = v3(-30, 7, 12);
    const Case turned_away = {"turned turret, model placed", v3(-30, 17, 13.5f), v3(-30, -3, 13.5f), MC_TEST_MODEL, 0,
                              face_hit(FLAT, 0.325f, v3(-1.5f, 0.5f, 0), v3(-30, 10.5f, 13.5f), TURRET, up)};
    check(n, turned_away, vmd_identity_matrix, pos);

    // Turned submodel inside a turned model: pitch 90 degrees turns the
    // model's +y to world +z and its +z to world -y, so the turret (centre
    // at world (0, 0, 3)) has its long side along world y and its top
    // facing world +z.
    angles pitch = {VM_HALF_PI, 0, 0};
    matrix pitched;
    matrix_from_angles(&pitched, &pitch);
    const Case both_turned = {"turned turret in a pitched model", v3(0, 1.5f, 10), v3(0, 1.5f, -10), MC_TEST_MODEL, 0,
                              face_hit(FLAT, 0.325f, v3(1.5f, 0.5f, 0), v3(0, 1.5f, 3.5f), TURRET, up)};
    check(n, both_turned, pitched, vmd_zero_vector);

    // A blown-off turret takes its barrel with it.
    submodel_instance_clear(&smi);
    smi.blown_off = 1;
    model_apply_submodel_instance(n, TURRET, &smi);
    check(n, barrel_gone);
    Case none = turret;
    none.expect = face_hit(FLAT, 0.4f, v3(1.5f, 2, 0), v3(1.5f, 2, 0), HULL, up);
    check(n, none);

    // A blown-off root leaves nothing to hit.
    model_reset_instance(n);
    model_apply_submodel_instance(n, HULL, &smi);
    Case nothing = hull;
    nothing.expect = miss();
    check(n, nothing);
    nothing.flags |= MC_SWEPT_SPHERE;
    nothing.radius = 1;
    check(n, nothing);
}

TEST_F(ModelCollideTest, QueryFlagsChooseWhatIsTested)
{
    int n = load_model("ship.tof", SHIP_MODEL);
    int tri = load_model("tri.tof", TRIANGLE_MODEL);
    ASSERT_GE(n, 0);
    ASSERT_GE(tri, 0);
    const vec3d up = v3(0, 1, 0);

    struct FlagCase {
        Case c;
        int model;
        int submodel;
        vec3d pos;
    };
    const vec3d origin = v3(0, 0, 0);
    const vec3d turret_at = v3(50, 3, 0);
    const FlagCase cases[] = {
        // The bounding sphere of the model (radius 10 for the triangle).
        {{"sphere only", v3(20, 0, 0), v3(-20, 0, 0), MC_TEST_MODEL | MC_SPHERE_ONLY, 0,
          face_hit(SPHERE, 0, v3(10, 0, 0), v3(10, 0, 0), 0, v3(0, 0, 0))},
         tri, 0, origin},
        {{"sphere only, missed", v3(20, 20, 0), v3(-20, 20, 0), MC_TEST_MODEL | MC_SPHERE_ONLY, 0, miss()},
         tri, 0, origin},
        // Boxes: the distance is in units from the start.
        {{"box only", v3(2, 2, 5), v3(2, 2, -5), MC_TEST_MODEL | MC_BOX_ONLY, 0,
          box_hit(5, v3(2, 2, 0), v3(2, 2, 0), 0)},
         tri, 0, origin},
        {{"box only, segment too short", v3(2, 2, 5), v3(2, 2, 3), MC_TEST_MODEL | MC_BOX_ONLY, 0, miss()},
         tri, 0, origin},
        {{"box only, endless ray", v3(2, 2, 5), v3(2, 2, 3), MC_TEST_MODEL | MC_BOX_ONLY | MC_INFINITE_RAY, 0,
          box_hit(5, v3(2, 2, 0), v3(2, 2, 0), 0)},
         tri, 0, origin},
        {{"box only, nearest submodel box", v3(0, 10, 0), v3(0, -10, 0), MC_TEST_MODEL | MC_BOX_ONLY, 0,
          box_hit(5.75f, v3(0, 0.25f, 0), v3(0, 4.25f, 0), BARREL)},
         n, 0, origin},
        {{"box only, moving sphere", v3(0, 10, 0), v3(0, -10, 0), MC_TEST_MODEL | MC_BOX_ONLY | MC_SWEPT_SPHERE, 1,
          box_hit(4.75f, v3(0, 1.25f, 0), v3(0, 5.25f, 0), BARREL)},
         n, 0, origin},
        // One submodel in the frame the caller gives: the barrel above is
        // not tested.
        {{"one submodel", v3(50, 10, 0), v3(50, -10, 0), MC_TEST_MODEL | MC_ONE_SUBMODEL, 0,
          face_hit(FLAT, 0.325f, v3(0, 0.5f, 0), v3(50, 3.5f, 0), TURRET, up)},
         n, TURRET, turret_at},
        {{"one submodel, missing it", v3(51.8f, 10, 1.8f), v3(51.8f, -10, 1.8f), MC_TEST_MODEL | MC_ONE_SUBMODEL, 0,
          miss()},
         n, TURRET, turret_at},
        {{"one submodel, the root", v3(1.5f, 10, 0), v3(1.5f, -10, 0), MC_TEST_MODEL | MC_ONE_SUBMODEL, 0,
          face_hit(FLAT, 0.4f, v3(1.5f, 2, 0), v3(1.5f, 2, 0), HULL, up)},
         n, HULL, origin},
        {{"one submodel, sphere only", v3(50, 10, 0), v3(50, -10, 0), MC_TEST_MODEL | MC_ONE_SUBMODEL | MC_SPHERE_ONLY,
          0, face_hit(SPHERE, 0, v3(50, 3 + std::sqrt(4.5f), 0), v3(50, 3 + std::sqrt(4.5f), 0), TURRET, up)},
         n, TURRET, turret_at},
        // A submodel and its children, in the model's frame.
        {{"tree: the child on top", v3(0, 10, 0), v3(0, -10, 0), MC_TEST_MODEL | MC_SUBMODEL_TREE, 0,
          face_hit(FLAT, 0.2875f, v3(0, 0.25f, 0), v3(0, 4.25f, 0), BARREL, up)},
         n, TURRET, origin},
        {{"tree: the parent is not in it", v3(1.4f, 10, 0.8f), v3(1.4f, -10, 0.8f), MC_TEST_MODEL | MC_SUBMODEL_TREE, 0,
          miss()},
         n, TURRET, origin},
        {{"whole model on the same path", v3(1.4f, 10, 0.8f), v3(1.4f, -10, 0.8f), MC_TEST_MODEL, 0,
          face_hit(FLAT, 0.4f, v3(1.4f, 2, 0.8f), v3(1.4f, 2, 0.8f), HULL, up)},
         n, 0, origin},
        {{"tree: its own face", v3(1.5f, 10, 0), v3(1.5f, -10, 0), MC_TEST_MODEL | MC_SUBMODEL_TREE, 0,
          face_hit(FLAT, 0.325f, v3(1.5f, 0.5f, 0), v3(1.5f, 3.5f, 0), TURRET, up)},
         n, TURRET, origin},
        {{"tree from the root", v3(1.8f, 10, 1.8f), v3(1.8f, -10, 1.8f), MC_TEST_MODEL | MC_SUBMODEL_TREE, 0,
          face_hit(FLAT, 0.4f, v3(1.8f, 2, 1.8f), v3(1.8f, 2, 1.8f), HULL, up)},
         n, HULL, origin},
        {{"bad submodel number", v3(0, 10, 0), v3(0, -10, 0), MC_TEST_MODEL | MC_SUBMODEL_TREE, 0, miss()}, n, 7,
         origin},
    };
    for (const FlagCase &fc : cases) {
        check(fc.model, fc.c, vmd_identity_matrix, fc.pos, fc.submodel);
    }

    // A tree whose start submodel is turned: the caller gives the model's
    // frame, the submodel is placed and turned as it is drawn.
    submodel_instance smi;
    submodel_instance_clear(&smi);
    smi.angles.h = VM_HALF_PI;
    model_apply_submodel_instance(n, TURRET, &smi);
    const vec3d pos = v3(100, 0, 0);
    const Case turned_tree = {"tree: turned start submodel", v3(100, 10, 1.5f), v3(100, -10, 1.5f),
                              MC_TEST_MODEL | MC_SUBMODEL_TREE, 0,
                              face_hit(FLAT, 0.325f, v3(-1.5f, 0.5f, 0), v3(100, 3.5f, 1.5f), TURRET, up)};
    check(n, turned_tree, vmd_identity_matrix, pos, TURRET);
}

TEST_F(ModelCollideTest, ShieldMeshByOctants)
{
    int n = load_model("ship.tof", SHIP_MODEL);
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    ASSERT_EQ(pm->shield_face_count, 2);
    ensure_octants(n);
    const vec3d plus_z = v3(0, 0, 1);

    const Case cases[] = {
        // Face 1 is nearer, but face 0 sits in octant 0, which comes first.
        {"ray: lower octant first", v3(-1, -1, 10), v3(-1, -1, -10), MC_TEST_SHIELD, 0,
         shield_hit(0.55f, v3(-1, -1, -1), 0, plus_z)},
        // A slanting ray through face 1 that passes below face 0's edge.
        {"ray: slanting past face 0", v3(0.5f, 0, 10), v3(0.5f, -10, -10), MC_TEST_SHIELD, 0,
         shield_hit(0.35f, v3(0.5f, -3.5f, 3), 1, plus_z)},
        {"ray: endless", v3(-1, -1, 10), v3(-1, -1, 9), MC_TEST_SHIELD | MC_INFINITE_RAY, 0,
         shield_hit(11.0f, v3(-1, -1, -1), 0, plus_z)},
        {"ray: segment ends short", v3(-1, -1, 10), v3(-1, -1, 9), MC_TEST_SHIELD, 0, miss()},
        {"ray: from behind", v3(-1, -1, -10), v3(-1, -1, 10), MC_TEST_SHIELD, 0, miss()},
        {"ray: beside the faces", v3(-3.5f, 3.5f, 10), v3(-3.5f, 3.5f, -10), MC_TEST_SHIELD, 0, miss()},
        // A moving sphere looks at every face: the nearest wins.
        {"sphere: nearest face", v3(-1, -1, 10), v3(-1, -1, -10), MC_TEST_SHIELD | MC_SWEPT_SPHERE, 0.5f,
         shield_hit(0.325f, v3(-1, -1, 3), 1, plus_z)},
        {"sphere: from behind", v3(-1, -1, -10), v3(-1, -1, 10), MC_TEST_SHIELD | MC_SWEPT_SPHERE, 0.5f, miss()},
    };
    for (const Case &c : cases) {
        check(n, c);
    }

    // The hit point is in the model's frame; the world point follows the
    // model's place.
    const matrix turned = heading_matrix(VM_HALF_PI);
    const vec3d pos = v3(0, 0, 40);
    const Case placed = {"ray: model placed and turned", v3(10, -1, 41), v3(-10, -1, 41), MC_TEST_SHIELD, 0,
                         shield_hit(0.55f, v3(-1, -1, -1), 0, plus_z)};
    Case expect_world = placed;
    expect_world.expect.world = v3(-1, -1, 41);
    check(n, expect_world, turned, pos);

    // A model without a shield mesh has nothing to hit.
    int tri = load_model("tri.tof", TRIANGLE_MODEL);
    ASSERT_GE(tri, 0);
    Case bare = {"no shield mesh", v3(2, 2, 5), v3(2, 2, -5), MC_TEST_SHIELD, 0, miss()};
    check(tri, bare);
}

TEST_F(ModelCollideTest, ShieldAndModelTogetherIsFatal)
{
    int n = load_model("tri.tof", TRIANGLE_MODEL);
    ASSERT_GE(n, 0);
    auto r = testutil::run_in_child([n] {
        vec3d start = v3(2, 2, 5), end = v3(2, 2, -5);
        model_collision_query q{};
        q.model_num = n;
        q.orientation = &vmd_identity_matrix;
        q.position = &vmd_zero_vector;
        q.ray_start = &start;
        q.ray_end = &end;
        q.flags = MC_TEST_MODEL | MC_TEST_SHIELD;
        model_collide(&q);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Checking both shield and model!"), std::string::npos) << r.err;
}

TEST_F(ModelCollideTest, ThePointListGrowsForLargerVertexChunks)
{
    // A small model first, then one with many more vertices than any before:
    // the walk must see all of them.
    int tri = load_model("tri.tof", TRIANGLE_MODEL);
    int ball = load_model("ball.tof", "submodel hull\n  sphere 5 segments 64 rings 32 color 1 1 1\nend\n");
    ASSERT_GE(tri, 0);
    ASSERT_GE(ball, 0);
    check(tri, {"small", v3(2, 2, 5), v3(2, 2, -5), MC_TEST_MODEL, 0,
                face_hit(FLAT, 0.5f, v3(2, 2, 0), v3(2, 2, 0), 0, v3(0, 0, 1))});
    model_collide_ensure_points(2);
    vec3d start = v3(0.01f, 0.02f, 20), end = v3(0.01f, 0.02f, -20);
    model_collision_query q{};
    q.model_num = ball;
    q.orientation = &vmd_identity_matrix;
    q.position = &vmd_zero_vector;
    q.ray_start = &start;
    q.ray_end = &end;
    q.flags = MC_TEST_MODEL;
    ASSERT_GT(model_collide(&q), 0);
    // A faceted sphere of radius 5: the hit lies just inside the sphere.
    EXPECT_GT(q.hit_local.z, 4.9f);
    EXPECT_LE(q.hit_local.z, 5.0f + 1e-4f);
    EXPECT_NEAR(q.hit_distance, (20 - q.hit_local.z) / 40, 1e-5f);
}

namespace {

// Hexadecimal text of a hand-made submodel data block: a triangle
// (0,0,0), (10,0,0), (0,10,0) facing +z, led by the chunks given.
std::string triangle_block_hex(const std::function<void(modeltest::TofBytes &)> &lead)
{
    modeltest::TofBytes b;
    // Vertex definitions: 3 vertices with one normal each; data at 24.
    b.i32(1).i32(96).i32(3).i32(3).i32(24);
    b.bytes.insert(b.bytes.end(), {1, 1, 1, 0});
    const float corners[3][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    for (const auto &c : corners) {
        b.vec(c[0], c[1], c[2]).vec(0, 0, 1);
    }
    lead(b);
    // Flat polygon with 3 corners.
    b.i32(2).i32(56).vec(0, 0, 1).vec(10.0f / 3, 10.0f / 3, 0).f32(7.5f).i32(3);
    b.bytes.insert(b.bytes.end(), {200, 0, 0, 0});
    for (int k = 0; k < 3; k++) {
        b.bytes.insert(b.bytes.end(), {(uint8_t)k, 0, (uint8_t)k, 0});
    }
    b.i32(0).i32(0);
    std::string hex;
    char two[3];
    for (uint8_t byte : b.bytes) {
        snprintf(two, sizeof(two), "%02x", byte);
        hex += two;
    }
    return hex;
}

std::string raw_triangle_model(const std::string &hex)
{
    return "radius 12\nbounds 0 0 0 10 10 0\nsubmodel hull\n  radius 12\n  bounds 0 0 0 10 10 0\n  rawdata " + hex +
           "\nend\n";
}

// A regular polygon of the given corner count and radius 5 in the plane
// z = 0, facing +z.
std::string regular_polygon(int corners)
{
    std::string text = "submodel hull\n  polygon";
    for (int k = 0; k < corners; k++) {
        const double a = 2.0 * M_PI * k / corners;
        text += " " + std::to_string(5 * std::cos(a)) + " " + std::to_string(5 * std::sin(a)) + " 0";
    }
    return text + " color 1 1 1\nend\n";
}

}  // namespace

TEST_F(ModelCollideTest, BoundingBoxesUnknownChunksAndLargePolygonsInTheBlock)
{
    struct BlockCase {
        const char *name;
        std::string description;
        bool hit;
    };
    const BlockCase cases[] = {
        {"box around the polygon", raw_triangle_model(triangle_block_hex([](modeltest::TofBytes &b) {
             b.i32(5).i32(32).vec(0, 0, 0).vec(10, 10, 0);
         })),
         true},
        // A box the ray misses skips the rest of its list, even a polygon
        // the ray would meet.
        {"box elsewhere", raw_triangle_model(triangle_block_hex([](modeltest::TofBytes &b) {
             b.i32(5).i32(32).vec(50, 50, 50).vec(60, 60, 60);
         })),
         false},
        // An id the walk does not know ends the list.
        {"unknown chunk", raw_triangle_model(triangle_block_hex([](modeltest::TofBytes &b) { b.i32(9).i32(8); })),
         false},
        {"polygon of 25 corners", regular_polygon(25), true},
        {"polygon of 26 corners", regular_polygon(26), false},
    };
    int index = 0;
    for (const BlockCase &bc : cases) {
        SCOPED_TRACE(bc.name);
        const std::string name = "block" + std::to_string(index++) + ".tof";
        add_tof(name, bc.description);
        const int n = load(name);
        if (n < 0) {
            ADD_FAILURE() << "refused";
            continue;
        }
        const Case c = {bc.name, v3(1, 1, 5), v3(1, 1, -5), MC_TEST_MODEL, 0,
                        bc.hit ? face_hit(FLAT, 0.5f, v3(1, 1, 0), v3(1, 1, 0), 0, v3(0, 0, 1)) : miss()};
        check(n, c);
        Case sweep = c;
        sweep.flags |= MC_SWEPT_SPHERE;
        sweep.radius = 1;
        sweep.expect = bc.hit ? face_hit(FLAT, 0.4f, v3(1, 1, 0), v3(1, 1, 0), 0, v3(0, 0, 1)) : miss();
        check(n, sweep);
    }
}
