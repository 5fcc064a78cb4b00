// Model octants: boxes, shield faces and hull polygon centres per octant,
// and the octant of a point.

#include "model/modelchunk.h"

#include "chunk_fixture.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using chunktest::Block;
using chunktest::P3;
using modeltest::ModelTest;

namespace {

// Hull polygons with centres in octants 7, 0 and 5 and one centred on the
// x = 0 plane (octants 2 and 6); a turret polygon in octant 7; two shield
// faces, the second with vertices in octants 3 and 7.
const char OCTANT_MODEL[] =
    "bounds -2 -2 -2 2 2 2\n"
    "submodel hull\n"
    "  polygon 0.5 1 1  1.5 1 1  1 1.5 1 color 1 1 1\n"
    "  polygon -1.5 -1 -1  -0.5 -1 -1  -1 -0.5 -1 color 1 1 1\n"
    "  polygon 0.5 -1 1  1.5 -1 1  1 -0.5 1 color 1 1 1\n"
    "  polygon -0.5 1 -1  0.5 1 -1  0 1.5 -1 color 1 1 1\n"
    "end\n"
    "submodel turret parent hull\n"
    "  polygon 0.5 0.5 0.5  1.5 0.5 0.5  1 1 0.5 color 1 1 1\n"
    "end\n"
    "shield\n"
    "  vertex 1 1 1\n  vertex 1.5 1 1\n  vertex 1 1.5 1\n  vertex -1 1 1\n"
    "  face 0 1 2\n  face 3 0 2\n"
    "end\n";

// Writes a block's bytes as lower-case hex, two digits a byte with the high half first, so 0x1f
// becomes "1f". OldFilesGetTheirPolygonCentresRecomputed uses it to put a hand-made chunk block
// behind the rawdata keyword of a text model.
std::string hex_of(const Block &b)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t v : b.b) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

}  // namespace

TEST_F(ModelTest, OctantsListShieldFacesAndHullPolygonCentres)
{
    add_tof("oct.tof", OCTANT_MODEL);
    int n = load("oct.tof");
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);

    // An octant's number is a sum: 4 for the upper half in x, 2 for y and 1 for z. Octant 5 is
    // therefore upper x, lower y and upper z, which gives the box from (0, -2, 0) to (2, 0, 2).
    EXPECT_VEC_NEAR(pm->octants[0].box_min, -2, -2, -2);
    EXPECT_VEC_NEAR(pm->octants[0].box_max, 0, 0, 0);
    EXPECT_VEC_NEAR(pm->octants[5].box_min, 0, -2, 0);
    EXPECT_VEC_NEAR(pm->octants[5].box_max, 2, 0, 2);
    EXPECT_VEC_NEAR(pm->octants[7].box_min, 0, 0, 0);
    EXPECT_VEC_NEAR(pm->octants[7].box_max, 2, 2, 2);

    // Polygon centres (the averages of the corners), the turret's left out.
    const float third = 7.0f / 6.0f;
    struct Expect {
        int octant;
        std::vector<P3> centres;
    };
    // The y values come from corners such as 1, 1 and 1.5, whose average is 3.5 / 3 = 7/6. The
    // polygon centred on x = 0 is expected in both 2 and 6, because a centre on a dividing plane
    // belongs to the boxes on both sides.
    const Expect polys[] = {
        {0, {{-1, -5.0f / 6.0f, -1}}}, {1, {}}, {2, {{0, third, -1}}}, {3, {}},
        {4, {}},  {5, {{1, -5.0f / 6.0f, 1}}}, {6, {{0, third, -1}}}, {7, {{1, third, 1}}},
    };
    for (const Expect &e : polys) {
        const model_octant *oct = &pm->octants[e.octant];
        // This has to be fatal: the loop below indexes polygons[k] by the expected number of
        // centres, so a shorter list would be read past its end.
        ASSERT_EQ(oct->polygon_count, (int)e.centres.size()) << "octant " << e.octant;
        if (e.centres.empty()) {
            EXPECT_EQ(oct->polygons, nullptr) << "octant " << e.octant;
        }
        for (size_t k = 0; k < e.centres.size(); k++) {
            EXPECT_VEC_NEAR(model_chunk_vec(oct->polygons[k]), e.centres[k].x, e.centres[k].y, e.centres[k].z);
            // The reference lies inside the detail-0 root's block, after the plane normal.
            const submodel_info *root = &pm->submodels[pm->detail_level_roots[0]];
            // The list holds pointers into the submodel's own chunk data, not copies of the
            // centres, so an entry is only good as long as that data is.
            EXPECT_GE(oct->polygons[k], root->data + 20);
            EXPECT_LT(oct->polygons[k], root->data + root->data_size);
        }
    }

    // Shield faces with a vertex inside, in face order.
    for (int i = 0; i < 8; i++) {
        const model_octant *oct = &pm->octants[i];
        // Face 0 has its three vertices in octant 7. Face 1 uses vertex 3 at (-1, 1, 1), which is
        // octant 2 + 1 = 3, and two vertices of octant 7, so it is listed in both. A face is thus
        // found from each octant it has a corner in.
        if (i == 7) {
            ASSERT_EQ(oct->shield_face_count, 2);
            EXPECT_EQ(oct->shield_faces[0], &pm->shield_faces[0]);
            EXPECT_EQ(oct->shield_faces[1], &pm->shield_faces[1]);
        } else if (i == 3) {
            ASSERT_EQ(oct->shield_face_count, 1);
            EXPECT_EQ(oct->shield_faces[0], &pm->shield_faces[1]);
        } else {
            EXPECT_EQ(oct->shield_face_count, 0) << "octant " << i;
            EXPECT_EQ(oct->shield_faces, nullptr) << "octant " << i;
        }
    }

    // Freeing clears every list.
    loaded_model *mutable_pm = model_get_polymodel(n);
    // The free function needs a writable model. Both pointers name the same one, so the cleared
    // lists can be checked through pm.
    model_octants_free(mutable_pm);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(pm->octants[i].polygon_count, 0);
        EXPECT_EQ(pm->octants[i].polygons, nullptr);
        EXPECT_EQ(pm->octants[i].shield_face_count, 0);
        EXPECT_EQ(pm->octants[i].shield_faces, nullptr);
    }
}

TEST_F(ModelTest, SortedHullPolygonsReachTheirOctantsAndShieldlessModelsHaveNone)
{
    std::string desc = OCTANT_MODEL;
    // Searching for the hull's end together with the turret line picks the right "end"; only its
    // four characters are replaced, so the sort line lands inside the hull. The next statement
    // cuts the text at the shield section.
    desc.replace(desc.find("end\nsubmodel turret"), 4, "  sort x\nend\n");
    desc = desc.substr(0, desc.find("shield\n"));
    add_tof("sorted.tof", desc);
    int n = load("sorted.tof");
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    // The same hull counts as without sorting: 0, 5 and 7 hold one polygon each, and the one on
    // the x = 0 plane counts in 2 and 6. The turret is still in the model, so a 2 for octant 7
    // would mean its polygon was wrongly included.
    const int expected[8] = {1, 0, 1, 0, 0, 1, 1, 1};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(pm->octants[i].polygon_count, expected[i]) << "octant " << i;
        EXPECT_EQ(pm->octants[i].shield_face_count, 0);
    }
}

TEST_F(ModelTest, OldFilesGetTheirPolygonCentresRecomputed)
{
    // The stored centre says octant 0; the corners lie in octant 7.
    Block b;
    b.defpoints({{0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}},
                {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    // The stored centre (-1, -1, -1) and radius 0.25 disagree with the corners on purpose, so the
    // loaded values show whether they were kept or recomputed.
    b.flatpoly(P3{0, 0, 1}, P3{-1, -1, -1}, 0.25f, {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}});
    b.end();
    // The two versions lie on either side of the change: 2002 is the last one recomputed, 2003 the
    // first one whose stored values are taken as they are.
    for (int version : {2002, 2003}) {
        std::string name = "v" + std::to_string(version) + ".tof";
        add_tof(name, "version " + std::to_string(version) +
                          "\nbounds -2 -2 -2 2 2 2\nsubmodel hull\n  rawdata " + hex_of(b) + "\nend\n");
        int n = load(name);
        ASSERT_GE(n, 0);
        const loaded_model *pm = model_get_polymodel(n);
        const submodel_info *sm = &pm->submodels[0];
        model_chunk_iter it;
        model_chunk_iter_init(&it, sm->data, sm->data_size, 0, MODEL_CHUNK_STOP_ALL);
        // The first step reaches the point definitions and the second the flat polygon, the order
        // in which the block was built. Only then can the iterator be read as a polygon.
        ASSERT_TRUE(model_chunk_iter_next(&it));
        ASSERT_TRUE(model_chunk_iter_next(&it));
        model_poly poly;
        model_chunk_poly(&it, &poly);
        if (version == 2002) {
            EXPECT_VEC_NEAR(poly.centre, 2.5f / 3, 2.5f / 3, 0.5f);
            // The farthest corners lie sqrt((2/3)^2 + (1/3)^2) from there.
            EXPECT_NEAR(poly.radius, std::sqrt(5.0f) / 3, 1e-5f);
            EXPECT_EQ(pm->octants[7].polygon_count, 1);
            EXPECT_EQ(pm->octants[0].polygon_count, 0);
        } else {
            EXPECT_VEC_NEAR(poly.centre, -1, -1, -1);
            EXPECT_FLOAT_EQ(poly.radius, 0.25f);
            EXPECT_EQ(pm->octants[7].polygon_count, 0);
            EXPECT_EQ(pm->octants[0].polygon_count, 1);
        }
    }
}

TEST_F(ModelTest, OctantOfAPointAndItsNeighbours)
{
    add_tof("oct.tof", OCTANT_MODEL);
    int n = load("oct.tof");
    ASSERT_GE(n, 0);

    struct Case {
        vec3d point;
        // Entry 0 is the point's own octant; entries 1 to 3 are its neighbours across x, y and z,
        // which flip the 4, 2 and 1 of the number. For 5 that gives 1, 7 and 4.
        int octants[4];
    };
    const Case cases[] = {
        {{1, -1, 1}, {5, 1, 7, 4}},
        {{0, 0, 0}, {0, 4, 2, 1}},  // on the centre planes: the lower halves
        {{-1, 1, -0.001f}, {2, 6, 0, 3}},
        {{5, 5, 5}, {7, 3, 5, 6}},  // outside the box: still by the centre
    };
    for (const Case &c : cases) {
        // No octant has the number -1, so an entry left unwritten would show up.
        int got[4] = {-1, -1, -1, -1};
        loaded_model *pm = nullptr;
        model_find_octant(&c.point, n, nullptr, nullptr, &pm, got);
        EXPECT_EQ(pm, model_get_polymodel(n));
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(got[k], c.octants[k]) << "point (" << c.point.x << ", " << c.point.y << ", " << c.point.z
                                            << ") entry " << k;
        }
    }

    // In the world: the model at (10, 0, 0) turned half a turn about y.
    matrix turned = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    vec3d pos = {10, 0, 0};
    // Less the position this is (-1, -1, -1), and the half turn makes it (1, -1, 1), octant 5.
    // Leaving out the turn would give 0, and leaving out the position 1.
    vec3d world = {9, -1, -1};
    int got[4];
    model_find_octant(&world, n, &turned, &pos, nullptr, got);
    EXPECT_EQ(got[0], 5);
    // Orientation without position: the point is taken as is.
    vec3d local = {1, -1, 1};
    model_find_octant(&local, n, &turned, nullptr, nullptr, got);
    EXPECT_EQ(got[0], 5);
}
