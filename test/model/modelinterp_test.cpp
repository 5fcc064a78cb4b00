// The software interpreter of submodel data through the recording
// renderer: sort-chunk order with the eye on either side, the per-normal
// light cache, unlit and centre-light greys, invisible faces, outlines, the
// thruster stretch and the -cell shell.

#include "model/chunk_fixture.h"
#include "model/modelchunk.h"
#include "model/modelinterp.h"
#include "model/modelinterp_internal.h"
#include "model/modelrender_fixture.h"
#include "render/3d_internal.h"

#include <cmath>

using namespace modelrendertest;
using chunktest::Block;
using chunktest::Corner;
using chunktest::P3;

namespace {

class ModelInterp : public ModelRenderFixture {
protected:
    void SetUp() override
    {
        ModelRenderFixture::SetUp();
        Cmdline_nohtl = 1;
    }

    // Gives submodel n the data block.
    static void attach(HandModel &hm, int n, Block &block)
    {
        hm.sub(n).data = block.b.data();
        hm.sub(n).data_size = block.size();
        hm.sub(n).vertex_buffer = -1;
    }

    // The model turned half a turn about y: its +z faces the eye.
    static matrix turned()
    {
        matrix m = vmd_identity_matrix;
        m.rvec.x = -1.0f;
        m.fvec.z = -1.0f;
        return m;
    }

    void draw_at(int model, uint flags, const matrix &orient, float z = 10.0f)
    {
        const vec3d pos = {0, 0, z};
        recording_renderer::clear();
        model_render(model, &orient, &pos, flags, -1, -1, nullptr);
    }

    // The handles of the bitmaps set, in order.
    static std::vector<int> bitmaps_set()
    {
        std::vector<int> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.slot == 12) {
                out.push_back((int)c.args[0]);
            }
        }
        return out;
    }

    static std::vector<const recorded_call *> polygons()
    {
        std::vector<const recorded_call *> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.slot == 26) {
                out.push_back(&c);
            }
        }
        return out;
    }
};

// Vertex definitions of a unit square at z with one normal each (facing -z,
// toward an eye in front of a model turned by turned()... or +z as given).
int square_defs(Block &b, float z, P3 normal)
{
    return b.defpoints({{0, 0, z}, {1, 0, z}, {0, 1, z}, {1, 1, z}}, {{normal}, {normal}, {normal}, {normal}});
}

// A sort on the plane z = 0 (normal +z): front list a textured triangle of
// texture 1, back list one of texture 2, on-plane list texture 3, pre-list
// texture 0 and post-list a flat triangle.
Block sort_lists_block()
{
    Block b;
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    const int sort = b.sort_header(P3{0, 0, 1}, P3{0, 0, 0});
    const std::vector<Corner> tri = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}};
    const int lists[4] = {MODEL_SORT_FRONT, MODEL_SORT_BACK, MODEL_SORT_ON, MODEL_SORT_PRE};
    const int textures[4] = {1, 2, 3, 0};
    for (int k = 0; k < 4; k++) {
        const int at = b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, textures[k], tri);
        b.set_sort_list(sort, lists[k], at);
        b.end();
    }
    const int post = b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, 3, tri);
    b.set_sort_list(sort, MODEL_SORT_POST, post);
    b.end();
    b.finish_sort(sort);
    b.end();
    return b;
}

}  // namespace

TEST_F(ModelInterp, SortChunkOrderFollowsTheEye)
{
    Block block = sort_lists_block();
    HandModel hm;
    attach(hm, hm.add(-1), block);
    const int model = hm.install(20);

    // Eye behind the plane (the model's +z points away from it): front list
    // first, then on-plane, then back.
    draw_at(model, MRF_UNLIT, vmd_identity_matrix);
    EXPECT_EQ(bitmaps_set(), (std::vector<int>{base_handle(0), base_handle(1), base_handle(3), base_handle(2),
                                               base_handle(3)}));
    // Eye in front of the plane: back list first.
    draw_at(model, MRF_UNLIT, turned());
    EXPECT_EQ(bitmaps_set(), (std::vector<int>{base_handle(0), base_handle(2), base_handle(3), base_handle(1),
                                               base_handle(3)}));
    // Every polygon reached the polygon drawer.
    EXPECT_EQ(polygons().size(), 5u);

    // A full cloak reverses it: post-list first, front before back.
    model_setup_cloak(nullptr, 1, 255);
    draw_at(model, MRF_UNLIT, turned());
    EXPECT_EQ(bitmaps_set(), (std::vector<int>{base_handle(3), base_handle(1), base_handle(3), base_handle(2),
                                               base_handle(0)}));
    // And the next draw is back to normal.
    draw_at(model, MRF_UNLIT, turned());
    EXPECT_EQ(bitmaps_set().front(), base_handle(0));
}

TEST_F(ModelInterp, SharedFixtureSortedModelDrawsEveryPolygon)
{
    chunktest::SortBlock s = chunktest::sort_block();
    HandModel hm;
    attach(hm, hm.add(-1), s.block);
    const int model = hm.install(21);
    // Facing the eye: the flat triangle of the back list first, then the
    // textured one.
    draw_at(model, MRF_UNLIT, turned());
    const auto polys = polygons();
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ((int)polys[0]->args[1], TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD);
    EXPECT_EQ((int)polys[1]->args[1] & TMAP_FLAG_TEXTURED, TMAP_FLAG_TEXTURED);
    EXPECT_EQ(bitmaps_set(), (std::vector<int>{base_handle(1)}));
    // Seen from behind, the flat triangle faces away and is left out.
    draw_at(model, MRF_UNLIT, vmd_identity_matrix);
    EXPECT_EQ(polygons().size(), 1u);
}

TEST_F(ModelInterp, TexturedPolygonStateAndFlags)
{
    Block b;
    square_defs(b, 0, P3{0, 0, 1});
    b.tmappoly(P3{0, 0, 1}, P3{0.5f, 0.5f, 0}, 1, 0, {{0, 0, 0, 0}, {1, 1, 1, 0}, {3, 3, 1, 1}, {2, 2, 0, 1}});
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    const int model = hm.install(22);

    draw_at(model, MRF_UNLIT, turned());
    auto polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ((int)polys[0]->args[0], 4);
    EXPECT_EQ((int)polys[0]->args[1], 0x1B | MODEL_TMAP_FLAG_SOFT_MODEL);
    const recorded_call *bm = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->args, (std::vector<double>{(double)base_handle(0), 0, 0, 1.0}));
    // Unlit corners are grey 191 and carry the polygon's u and v.
    ASSERT_EQ(polys[0]->verts.size(), 4u);
    EXPECT_EQ(polys[0]->verts[0].r, 191);
    EXPECT_EQ(polys[0]->verts[2].g, 191);
    EXPECT_FLOAT_EQ(polys[0]->verts[2].u, 1.0f);
    EXPECT_FLOAT_EQ(polys[0]->verts[2].v, 1.0f);
    EXPECT_EQ(gr_glowmap, -1);

    // All transparent: the model alpha and the call's flags without 0x200.
    model_set_alpha(0.25f);
    draw_at(model, MRF_UNLIT | MRF_ALL_TRANSPARENT, turned());
    EXPECT_EQ(recording_renderer::last("gf_set_bitmap")->args, (std::vector<double>{(double)base_handle(0), 1, 0, 0.25}));
    EXPECT_EQ((int)polygons()[0]->args[1], 0x1B);

    // An override bitmap: blended at the override alpha, flags 1.
    model_set_scale_and_fade(1, 1, 1, 808, 0.5f);
    draw_at(model, MRF_UNLIT, turned());
    EXPECT_EQ(recording_renderer::last("gf_set_bitmap")->args, (std::vector<double>{808, 1, 0, 0.5}));
    EXPECT_EQ((int)polygons()[0]->args[1], TMAP_FLAG_TEXTURED);
    model_set_scale_and_fade(1, 1, 1, -1, -1.0f);

    // Untextured: grey 128 and no bitmap.
    draw_at(model, MRF_UNLIT | MRF_UNTEXTURED, turned());
    EXPECT_TRUE(bitmaps_set().empty());
    EXPECT_EQ((int)polygons()[0]->args[1], 0x1A | MODEL_TMAP_FLAG_SOFT_MODEL);
    EXPECT_EQ(gr_screen.current_color.red, 128);

    // Scrolling texture: offsets, the effect's colour, flags 0x43, alpha 1.2.
    Model_texture_scroll = {1, 0.25f, 0.5f, 10, 20, 30};
    draw_at(model, MRF_UNLIT, turned());
    polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ((int)polys[0]->args[1], 0x43);
    EXPECT_FLOAT_EQ(polys[0]->verts[2].u, 1.25f);
    EXPECT_FLOAT_EQ(polys[0]->verts[2].v, 1.5f);
    EXPECT_EQ(polys[0]->verts[0].g, 20);
    EXPECT_FLOAT_EQ((float)recording_renderer::last("gf_set_bitmap")->args[3], 1.2f);
}

TEST_F(ModelInterp, InvisibleFacesDisappearUnlessAsked)
{
    Block b;
    square_defs(b, 0, P3{0, 0, 1});
    b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, 2, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    const int model = hm.install(23);
    hm.pm()->textures[2].base.current_handle = -1;

    draw_at(model, MRF_UNLIT, turned());
    EXPECT_TRUE(polygons().empty());
    draw_at(model, MRF_UNLIT | MRF_SHOW_INVISIBLE_FACES, turned());
    ASSERT_EQ(polygons().size(), 1u);
    EXPECT_EQ((int)polygons()[0]->args[1], 0);
    EXPECT_EQ(gr_screen.current_color.red, 0);
    EXPECT_EQ(gr_screen.current_color.green, 255);
    EXPECT_TRUE(bitmaps_set().empty());
    // An override bitmap draws it anyway.
    model_set_scale_and_fade(1, 1, 1, 808, 0.5f);
    draw_at(model, MRF_UNLIT, turned());
    EXPECT_EQ(polygons().size(), 1u);
}

TEST_F(ModelInterp, LightIsComputedOncePerNormal)
{
    // Vertex 0 has two normals: 0 toward the light, 1 away from it. Two
    // triangles share vertex 0, each through another of its normals.
    Block b;
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                {{{0, 0, 1}, {0, 0, -1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    b.flatpoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}}, 200, 200, 200);
    b.flatpoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, {{0, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}}, 200, 200, 200);
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    const int model = hm.install(24);

    light_reset();
    // The sun shines from the model's +z side (the eye's side when turned).
    const vec3d dir = {0, 0, -1};
    light_add_directional(&dir, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, false);
    draw_at(model, 0, turned());
    const auto polys = polygons();
    ASSERT_EQ(polys.size(), 2u);
    const ubyte toward = polys[0]->verts[0].r;
    const ubyte away = polys[1]->verts[0].r;
    EXPECT_GT(toward, away) << "each corner takes the light of its own normal";
    // Same normal, same colour.
    EXPECT_EQ(polys[0]->verts[1].r, polys[1]->verts[1].r);
    EXPECT_EQ(Interp_num_norms, 4);
    for (int n = 0; n < 4; n++) {
        EXPECT_EQ(Interp_light_applied[n], 1) << n;
    }

    // Face shading lights every corner with the polygon's own normal.
    draw_at(model, MRF_FACE_SHADING, turned());
    ASSERT_EQ(polygons().size(), 2u);
    EXPECT_EQ(polygons()[0]->verts[0].r, polygons()[1]->verts[0].r);
    EXPECT_EQ(polygons()[1]->verts[0].r, toward);

    // Unlit: grey, no light cached.
    draw_at(model, MRF_UNLIT, turned());
    EXPECT_EQ(polygons()[0]->verts[0].r, 191);
    EXPECT_EQ(Interp_light_applied[0], 0);
}

TEST_F(ModelInterp, NormalTablesGrowToTheNormalsOfTheDefinitions)
{
    std::vector<P3> positions;
    std::vector<std::vector<P3>> normals;
    for (int i = 0; i < 10; i++) {
        positions.push_back(P3{(float)i, 0, 0});
        normals.push_back({P3{0, 0, 1}, P3{0, 1, 0}});
    }
    Block b;
    b.defpoints(positions, normals);
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    const int model = hm.install(25);
    draw_at(model, MRF_UNLIT, turned());
    EXPECT_EQ(Interp_num_verts, 10);
    EXPECT_EQ(Interp_num_norms, 20);
    EXPECT_GE(Interp_norms_allocated, 20);
    // Normal 19 is the second normal of vertex 9.
    const vec3d n = model_chunk_vec(Interp_norms[19]);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
}

TEST_F(ModelInterp, CentreLightGreys)
{
    // A triangle facing the eye squarely at its first corner.
    Block b;
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, 0, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    const int model = hm.install(26);
    model_set_scale_and_fade(1, 1, 1, 808, 1.0f);
    draw_at(model, MRF_UNLIT | MRF_CENTER_LIGHT_MINUS, turned());
    ASSERT_EQ(polygons().size(), 1u);
    EXPECT_NEAR(polygons()[0]->verts[0].r, 254, 1);
    draw_at(model, MRF_UNLIT | MRF_CENTER_LIGHT_PLUS, turned());
    EXPECT_NEAR(polygons()[0]->verts[0].r, 0, 1);
    // The override alpha scales it.
    model_set_scale_and_fade(1, 1, 1, 808, 0.5f);
    draw_at(model, MRF_UNLIT | MRF_CENTER_LIGHT_MINUS, turned());
    EXPECT_NEAR(polygons()[0]->verts[0].r, 127, 1);
}

TEST_F(ModelInterp, OutlinesDrawEveryEdge)
{
    Block b;
    square_defs(b, 0, P3{0, 0, 1});
    b.flatpoly(P3{0, 0, 1}, P3{0.5f, 0.5f, 0}, 1, {{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 3, 0, 0}, {2, 2, 0, 0}}, 9, 8,
               7);
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    const int model = hm.install(27);
    model_set_outline_color(1, 2, 3);

    // Software outline (also with hardware transform): no fill, four edges in
    // the outline colour.
    Cmdline_nohtl = 0;
    draw_at(model, MRF_UNLIT | MRF_NO_POLYS | MRF_OUTLINE, turned());
    EXPECT_TRUE(polygons().empty());
    EXPECT_EQ(recording_renderer::count("gf_vertex_line") + recording_renderer::count("gf_line"), 4);
    EXPECT_EQ(gr_screen.current_color.red, 1);
    EXPECT_EQ(gr_screen.current_color.blue, 3);
    EXPECT_EQ(recording_renderer::count("gf_set_vertex_buffer"), 0);

    // In the current colour: the polygon's own colour is not taken either.
    gr_set_color(50, 60, 70);
    draw_at(model, MRF_UNLIT | MRF_NO_POLYS | MRF_OUTLINE_NO_COLOR, turned());
    EXPECT_EQ(recording_renderer::count("gf_vertex_line") + recording_renderer::count("gf_line"), 4);
    EXPECT_EQ(gr_screen.current_color.red, 50);

    // Filled with outlines on top without hardware transform.
    Cmdline_nohtl = 1;
    draw_at(model, MRF_UNLIT | MRF_OUTLINE, turned());
    EXPECT_EQ(polygons().size(), 1u);
    EXPECT_EQ(recording_renderer::count("gf_vertex_line") + recording_renderer::count("gf_line"), 4);
}

TEST(ModelInterpStretch, ThrusterStretchThreshold)
{
    const struct {
        float z;
        uint flags;
        float out;
    } cases[] = {{-2.0f, 0, -1.0f}, {-1.0f, 0, -1.0f}, {-1.5f, 0, -1.5f}, {-2.0f, MRF_CENTRE_Z, -1.0f},
                 {-1.0f, MRF_CENTRE_Z, -0.5f}, {0.4f, MRF_CENTRE_Z, 0.2f}, {0.6f, MRF_CENTRE_Z, 0.6f}};
    for (const auto &c : cases) {
        const vec3d in = {3.0f, 4.0f, c.z};
        vec3d out;
        model_interp_thruster_stretch(&out, &in, 0.5f, c.flags);
        EXPECT_FLOAT_EQ(out.z, c.out) << c.z << " flags " << c.flags;
        EXPECT_FLOAT_EQ(out.x, 3.0f);
        EXPECT_FLOAT_EQ(out.y, 4.0f);
    }
}

TEST_F(ModelInterp, ThrusterSubmodelStretchedInTheThrusterPass)
{
    Block hull;
    hull.defpoints({{0, 0, 0}}, {{{0, 0, 1}}});
    hull.end();
    // The flame: a triangle reaching back to z = -4, corner 1 at z = -1.
    Block flame;
    flame.defpoints({{0, 0, -4}, {1, 0, -1}, {0, 1, -4}}, {{{0, 0, -1}}, {{0, 0, -1}}, {{0, 0, -1}}});
    flame.tmappoly(P3{0, 0, -1}, P3{0.3f, 0.3f, -3}, 1, 0, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    flame.end();
    HandModel hm;
    const int root = hm.add(-1);
    const int thruster = hm.add(root);
    attach(hm, root, hull);
    attach(hm, thruster, flame);
    hm.sub(thruster).is_thruster = 1;
    const int model = hm.install(28);

    Model_thruster_state.length = 0.5f;
    Model_thruster_state.flame_bitmap = 951;
    draw_at(model, MRF_UNLIT, vmd_identity_matrix, 20.0f);
    EXPECT_TRUE(polygons().empty());

    draw_at(model, MRF_UNLIT | MRF_SHOW_THRUSTERS, vmd_identity_matrix, 20.0f);
    auto polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0]->verts.size(), 3u);
    EXPECT_NEAR(polys[0]->verts[0].z, 18.0f, 1e-3f);  // -4 x 0.5
    EXPECT_NEAR(polys[0]->verts[1].z, 19.0f, 1e-3f);  // -1 kept
    EXPECT_EQ((int)polys[0]->args[1], TMAP_FLAG_TEXTURED);
    EXPECT_EQ(recording_renderer::last("gf_set_bitmap")->args, (std::vector<double>{951, 1, 0, 1.2000000476837158}));

    // Without a flame: untextured in (128, 128, 255).
    Model_thruster_state.flame_bitmap = -1;
    draw_at(model, MRF_UNLIT | MRF_SHOW_THRUSTERS, vmd_identity_matrix, 20.0f);
    polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ((int)polys[0]->args[1], 0x18);
    EXPECT_EQ(gr_screen.current_color.blue, 255);
    EXPECT_EQ(gr_screen.current_color.red, 128);
}

TEST_F(ModelInterp, ScaledModelVertices)
{
    Block b;
    b.defpoints({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, 0, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    const int model = hm.install(29);
    model_set_scale_and_fade(3.0f, 0.5f, 1.0f, -1, -1.0f);
    draw_at(model, MRF_UNLIT, vmd_identity_matrix, 20.0f);
    const auto polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_NEAR(polys[0]->verts[1].x, 6.0f, 1e-4f);
    EXPECT_NEAR(polys[0]->verts[2].y, 1.0f, 1e-4f);
}

TEST_F(ModelInterp, CellShadingShellAndBlackFaces)
{
    Block b;
    // Vertex 0 has two normals, +x and +z: its shell point moves along
    // their unit sum.
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    b.flatpoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}}, 200, 100, 50);
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    hm.sub(0).radius = 100.0f;  // shell 1 unit out
    const int model = hm.install(30);

    Cmdline_cell = 1;
    light_reset();
    const vec3d dir = {0, 0, -1};
    light_add_directional(&dir, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, false);
    draw_at(model, 0, turned());
    ASSERT_EQ(polygons().size(), 1u);
    EXPECT_EQ(polygons()[0]->verts[0].r, 0);
    EXPECT_EQ(polygons()[0]->verts[1].g, 0);
    const float k = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(Interp_splode_verts[0].x, k, 1e-4f);
    EXPECT_NEAR(Interp_splode_verts[0].z, k, 1e-4f);
    EXPECT_NEAR(Interp_splode_verts[1].z, 1.0f, 1e-4f);
    EXPECT_NEAR(Interp_splode_verts[1].x, 1.0f, 1e-4f);

    // Without -cell the vertices keep their light.
    Cmdline_cell = 0;
    draw_at(model, 0, turned());
    EXPECT_GT(polygons()[0]->verts[1].g, 0);
}

TEST_F(ModelInterp, CellOutlineDrawsTheFarFacesOnTheShellInBlack)
{
    Block b;
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, 0, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    hm.sub(0).radius = 100.0f;
    const int model = hm.install(31);

    Cmdline_nohtl = 0;
    Cmdline_cell = 1;
    // Seen from behind (identity orientation: the face points away).
    draw_at(model, MRF_UNLIT | MRF_NO_POLYS | MRF_OUTLINE, vmd_identity_matrix, 20.0f);
    auto polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ((int)polys[0]->args[1], 0);
    EXPECT_EQ(gr_screen.current_color.red, 0);
    // On the shell: one unit out along +z.
    EXPECT_NEAR(polys[0]->verts[0].z, 21.0f, 1e-3f);
    EXPECT_EQ(polys[0]->verts[0].r, 250);

    // Without -cell a face turned away is not drawn at all.
    Cmdline_cell = 0;
    draw_at(model, MRF_UNLIT | MRF_NO_POLYS | MRF_OUTLINE, vmd_identity_matrix, 20.0f);
    EXPECT_TRUE(polygons().empty());
    EXPECT_EQ(recording_renderer::count("gf_vertex_line") + recording_renderer::count("gf_line"), 0);
}

TEST_F(ModelInterp, ChildrenAndBlownOffSubmodels)
{
    Block root_block, child_block, gone_block;
    for (Block *b : {&root_block, &child_block, &gone_block}) {
        b->defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, -1}}, {{0, 0, -1}}, {{0, 0, -1}}});
    }
    root_block.tmappoly(P3{0, 0, -1}, P3{0.3f, 0.3f, 0}, 1, 0, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}});
    child_block.tmappoly(P3{0, 0, -1}, P3{0.3f, 0.3f, 0}, 1, 1, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}});
    gone_block.tmappoly(P3{0, 0, -1}, P3{0.3f, 0.3f, 0}, 1, 2, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}});
    for (Block *b : {&root_block, &child_block, &gone_block}) {
        b->end();
    }
    HandModel hm;
    const int root = hm.add(-1);
    const int child = hm.add(root, 2, 0, 0);
    const int gone = hm.add(root, -2, 0, 0);
    attach(hm, root, root_block);
    attach(hm, child, child_block);
    attach(hm, gone, gone_block);
    hm.sub(gone).blown_off = 1;
    const int model = hm.install(32);

    draw_at(model, MRF_UNLIT, vmd_identity_matrix, 20.0f);
    // Children first, then the root.
    EXPECT_EQ(bitmaps_set(), (std::vector<int>{base_handle(1), base_handle(0)}));
    const auto polys = polygons();
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_NEAR(polys[0]->verts[0].x, 2.0f, 1e-4f);
    EXPECT_NEAR(polys[1]->verts[0].x, 0.0f, 1e-4f);
    EXPECT_EQ(r3d_instance_depth, 0);
}

TEST_F(ModelInterp, UnknownChunkEndsTheList)
{
    Block b;
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, -1}}, {{0, 0, -1}}, {{0, 0, -1}}});
    b.i32(9).i32(8);
    b.tmappoly(P3{0, 0, -1}, P3{0.3f, 0.3f, 0}, 1, 0, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}});
    b.end();
    HandModel hm;
    attach(hm, hm.add(-1), b);
    hm.install(33);
    EXPECT_EQ(model_interp_sub(0, hm.pm(), 0, false), 0);

    Block ok;
    ok.defpoints({{0, 0, 0}}, {{{0, 0, 1}}});
    ok.end();
    HandModel hm2;
    attach(hm2, hm2.add(-1), ok);
    hm2.install(34);
    EXPECT_EQ(model_interp_sub(0, hm2.pm(), 0, false), 1);
    // Bad submodel numbers are refused.
    EXPECT_EQ(model_interp_sub(0, hm2.pm(), 5, false), 0);
}

TEST_F(ModelInterp, SubmodelDrawnByItselfWithoutHardwareTransform)
{
    Block b;
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, -1}}, {{0, 0, -1}}, {{0, 0, -1}}});
    b.tmappoly(P3{0, 0, -1}, P3{0.3f, 0.3f, 0}, 1, 1, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}});
    b.end();
    HandModel hm;
    const int root = hm.add(-1);
    const int part = hm.add(root, 5, 0, 0);
    attach(hm, part, b);
    const int model = hm.install(35);
    const vec3d pos = {0, 0, 20};
    recording_renderer::clear();
    model_render_submodel(model, part, &vmd_identity_matrix, &pos, MRF_UNLIT);
    const auto polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    // At pos itself: the submodel's offset is not applied.
    EXPECT_NEAR(polys[0]->verts[1].x, 1.0f, 1e-4f);
    EXPECT_EQ(bitmaps_set(), (std::vector<int>{base_handle(1)}));
}
