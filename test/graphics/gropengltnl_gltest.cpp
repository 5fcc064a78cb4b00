// The transform-and-lighting path on a real driver: lit, textured vertex
// buffers drawn through the renderer table and checked pixel by pixel (in a
// screenshot and in the back buffer), light batches beyond the driver's
// units, the centre light, the clip plane, instance and scale matrices,
// index lists cut for the driver's index limit, buffers kept in memory,
// display lists, 3-D lines and spheres.
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/gropengllight.h"
#include "graphics/gropengltnl.h"
#include "graphics/gropengltnl_internal.h"
#include "lighting/lighting.h"
#include "math/vecmat.h"
#include "render/3d.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using gltest::rgb;

const int W = 320, H = 240;
// A 90-degree field of view: at depth z the screen spans x in
// [-z x 4/3, z x 4/3] and y in [-z, z].
const float FOV = 1.5707963f;

// Screen position of a world point seen from the origin looking along +z.
void project(float x, float y, float z, int *sx, int *sy)
{
    *sx = (int)(W * 0.5f + x / (z * (float)W / H) * W * 0.5f);
    *sy = (int)(H * 0.5f - y / z * H * 0.5f);
}

struct quad {
    float x0, y0, x1, y1, z;  // corners in the plane at depth z
    float u0, u1;             // u across, v 0 at the top and 1 at the bottom
    vec3d normal;
};

// Appends a quad as two triangles (six vertices, or four with indices).
void add_quad(mesh_list *list, std::vector<ushort> *indices, const quad &q)
{
    const float xs[4] = {q.x0, q.x1, q.x1, q.x0};
    const float ys[4] = {q.y1, q.y1, q.y0, q.y0};
    const float us[4] = {q.u0, q.u1, q.u1, q.u0};
    const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    auto put = [&](int corner) {
        vertex *v = &list->vert[list->n_verts];
        *v = vertex();
        v->x = xs[corner];
        v->y = ys[corner];
        v->z = q.z;
        v->u = us[corner];
        v->v = vs[corner];
        list->norm[list->n_verts] = q.normal;
        list->n_verts++;
    };
    if (indices) {
        const int base = list->n_verts;
        for (int c = 0; c < 4; c++) {
            put(c);
        }
        for (int k : order) {
            indices->push_back((ushort)(base + k));
        }
    } else {
        for (int k : order) {
            put(k);
        }
    }
}

class TransformAndLighting : public ::testing::Test {
protected:
    testutil::ScopedHome home;
    std::vector<ubyte> texels;
    int texture = -1;
    mesh_list list = {};

    void SetUp() override
    {
        Cmdline_no_emissive_light = 1;
        start();
    }
    void start()
    {
        gltest::start_window(W, H);
        bm_init();
        gr_screen.gf_set_clear_color(0, 0, 0);
        gr_screen.gf_clear();
        mesh_list_allocate(&list, 256);

        // 16 x 16 blue-green-red-alpha: the left half red, the right half blue.
        texels.assign(16 * 16 * 4, 0);
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                ubyte *p = &texels[(size_t)(y * 16 + x) * 4];
                p[0] = (x < 8) ? 0 : 255;
                p[2] = (x < 8) ? 255 : 0;
                p[3] = 255;
            }
        }
        texture = bm_create(32, 16, 16, texels.data(), 0);
        ASSERT_GE(texture, 0);

        // The eye at the origin looking along +z, for the scene and the lights.
        const vec3d eye = {0.0f, 0.0f, 0.0f};
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
        gr_screen.gf_set_projection(FOV, (float)W / H, 1.0f, 1000.0f);
        gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
    }
    void TearDown() override { stop(); }
    void stop()
    {
        if (gr_screen.gf_end_view) {
            gr_screen.gf_end_view();
            gr_screen.gf_end_projection();
        }
        r3d_end_frame(__FILE__, __LINE__);
        mesh_list_free(&list);
        gltest::stop_window();
        Cmdline_no_emissive_light = 0;
        Cmdline_nohtl = 0;
    }

    // Lighting on with an ambient grey; the lights given.
    void light_scene(int ambient, const std::vector<light> &scene)
    {
        gr_screen.gf_set_ambient_light(ambient, ambient, ambient);
        gr_screen.gf_set_bitmap(texture, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_screen.gf_set_lighting(true, true);
        gr_screen.gf_reset_lights();
        for (const light &l : scene) {
            gr_screen.gf_add_light(&l);
        }
    }

    int make_buffer(int flags = VB_FLAG_POSITION | VB_FLAG_NORMAL | VB_FLAG_UV1)
    {
        return gr_screen.gf_make_vertex_buffer(&list, flags);
    }

    void draw(int handle, const std::vector<ushort> *indices, int flags = TMAP_FLAG_TEXTURED)
    {
        gr_screen.gf_set_vertex_buffer(handle);
        const int triangles = indices ? (int)indices->size() / 3 : list.n_verts / 3;
        gr_screen.gf_render_vertex_buffer(0, triangles, indices ? indices->data() : nullptr, flags);
    }

    // Colour and depth: redrawing the same geometry must pass the depth test.
    void clear()
    {
        gr_screen.gf_clear();
        gr_screen.gf_zbuffer_clear(true);
    }
    std::vector<rgb> pixels;
    void grab() { pixels = gltest::read_back_buffer(); }
    rgb at(int x, int y) const { return pixels[(size_t)(y * W + x)]; }
    rgb at_world(float x, float y, float z) const
    {
        int sx, sy;
        project(x, y, z, &sx, &sy);
        return at(sx, sy);
    }
    static int level(float v) { return (int)std::lround(std::min(1.0f, v) * 255.0f); }
};

light sun(vec3d toward_light, float grey)
{
    light l = {};
    l.kind = LIGHT_DIRECTIONAL;
    // The lighting module keeps the direction the light travels.
    l.pos_world = {-toward_light.x, -toward_light.y, -toward_light.z};
    l.brightness = 1.0f;
    l.red = l.green = l.blue = grey;
    return l;
}

light lamp(vec3d pos, float radius, float grey)
{
    light l = {};
    l.kind = LIGHT_POINT;
    l.pos_world = pos;
    l.inner_radius = radius * 0.5f;
    l.outer_radius = radius;
    l.brightness = 1.0f;
    l.red = l.green = l.blue = grey;
    return l;
}

const vec3d TOWARD_EYE = {0.0f, 0.0f, -1.0f};
const vec3d AWAY_FROM_EYE = {0.0f, 0.0f, 1.0f};

// Directional light and ambient on faces turned toward and away from it:
// colour = texture x (ambient x ambient + 0.8 x diffuse x cos).
TEST_F(TransformAndLighting, LitTexturedQuadsFromABufferWithIndices)
{
    std::vector<ushort> indices;
    add_quad(&list, &indices, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.0f, 1.0f, TOWARD_EYE});
    add_quad(&list, &indices, {6.0f, -3.0f, 12.0f, 3.0f, 10.0f, 0.0f, 0.25f, AWAY_FROM_EYE});
    const int handle = make_buffer();
    ASSERT_GE(handle, 0);
    light_scene(51, {sun(TOWARD_EYE, 0.5f)});
    draw(handle, &indices);
    grab();

    const int lit = level(0.2f * 0.2f + 0.8f * 0.5f);
    const int dark = level(0.2f * 0.2f);
    EXPECT_TRUE(gltest::near(at_world(-2.5f, 0.0f, 10.0f), {lit, 0, 0}, 3)) << at_world(-2.5f, 0.0f, 10.0f).r;
    EXPECT_TRUE(gltest::near(at_world(2.5f, 2.0f, 10.0f), {0, 0, lit}, 3));
    EXPECT_TRUE(gltest::near(at_world(9.0f, 0.0f, 10.0f), {dark, 0, 0}, 3)) << at_world(9.0f, 0.0f, 10.0f).r;
    EXPECT_TRUE(gltest::near(at(5, 5), {0, 0, 0}, 0));
    EXPECT_TRUE(gltest::near(at_world(0.0f, 7.0f, 10.0f), {0, 0, 0}, 0));
}

// A point light: its position in world coordinates, attenuation by the
// larger radius (x 1.25) and its own ambient of half its red, per vertex.
TEST_F(TransformAndLighting, PointLightAttenuatesWithDistance)
{
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.1f, 0.3f, TOWARD_EYE});
    const int handle = make_buffer();
    light_scene(51, {lamp({0.0f, 0.0f, 5.0f}, 10.0f, 0.5f)});
    draw(handle, nullptr);
    grab();

    // Every corner lies sqrt(75) from the lamp at the same angle.
    const float d = std::sqrt(75.0f);
    const float att = 1.0f / (1.25f / 10.0f * d);
    const float cosine = 5.0f / d;
    const int expected = level(0.04f + att * (0.25f * 0.2f + 0.8f * 0.5f * cosine));
    for (float x : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f}) {
        EXPECT_TRUE(gltest::near(at_world(x, 1.0f, 10.0f), {expected, 0, 0}, 3))
            << at_world(x, 1.0f, 10.0f).r << " for " << expected;
    }
}

// Lights past the driver's units come in additive batches; lights past the
// last batch drawn are left out.
TEST_F(TransformAndLighting, ExtraLightBatches)
{
    ASSERT_GE(GL_max_lights, 1);
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.1f, 0.3f, TOWARD_EYE});
    const int handle = make_buffer();
    const float d = std::sqrt(75.0f);
    const float lamp_light = (1.0f / (0.125f * d)) * (0.05f + 0.4f * 5.0f / d);

    struct row {
        int suns;  // directional lights turned away: sorted first, add nothing
        bool lamp_seen;
        int passes;
    };
    const int units = GL_max_lights;
    const std::vector<row> rows = {
        {units - 1, true, 1},      // the lamp fits batch 0
        {units, true, 2},          // the lamp alone in batch 1
        {3 * units, false, 3},     // batch 3 is past the two extra batches
    };
    for (const row &r : rows) {
        std::vector<light> scene(r.suns, sun(AWAY_FROM_EYE, 1.0f));
        scene.push_back(lamp({0.0f, 0.0f, 5.0f}, 10.0f, 0.5f));
        clear();
        light_scene(51, scene);
        const int calls = GL_buffer_draw_calls;
        draw(handle, nullptr);
        EXPECT_EQ(GL_buffer_draw_calls - calls, r.passes) << r.suns << " suns";
        grab();
        // Every pass adds the ambient term again.
        const float expected = 0.04f * r.passes + (r.lamp_seen ? lamp_light : 0.0f);
        EXPECT_TRUE(gltest::near(at_world(0.0f, 1.0f, 10.0f), {level(expected), 0, 0}, 3))
            << r.suns << " suns: " << at_world(0.0f, 1.0f, 10.0f).r << " for " << level(expected);
    }
}

// The shine map adds a specular pass; with -env the environment cube map,
// seen through the view's reflection matrix, is added first.
TEST_F(TransformAndLighting, SpecularAndEnvironmentPasses)
{
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.1f, 0.3f, TOWARD_EYE});
    const int handle = make_buffer();
    std::vector<ubyte> white(16 * 16 * 4, 255);
    const int shine = bm_create(32, 16, 16, white.data(), 0);
    ASSERT_GE(shine, 0);

    // A cube map whose face toward -z (behind the eye) is green, the rest red.
    const int cube = bm_make_render_target(16, 16, BMP_FLAG_RENDER_TARGET_DYNAMIC | BMP_FLAG_CUBEMAP);
    ASSERT_GE(cube, 0);
    for (int face = 0; face < 6; face++) {
        ASSERT_TRUE(bm_set_render_target(cube, face));
        gr_screen.gf_set_clear_color(face == 5 ? 0 : 128, face == 5 ? 128 : 0, 0);
        gr_screen.gf_clear();
    }
    ASSERT_TRUE(bm_set_render_target(-1));
    gr_screen.gf_set_clear_color(0, 0, 0);

    Cmdline_spec = 1;
    const int base = level(0.8f * 0.5f);
    struct row {
        bool env;
        float shine_light;  // specular colour of the sun
        rgb expected;       // -1: brighter than the base in every channel
    };
    // The environment: lit colour x cube face x 2, added.
    const int env_green = level(0.4f + 0.4f * (128.0f / 255.0f) * 2.0f);
    const std::vector<row> rows = {
        {false, 0.0f, {base, base, base}},
        {false, 0.05f, {-1, -1, -1}},
        {true, 0.0f, {base, env_green, base}},
    };
    for (const row &r : rows) {
        Cmdline_env = r.env ? 1 : 0;
        // The reflection matrix is made with the view.
        gr_screen.gf_end_view();
        const vec3d eye = {0.0f, 0.0f, 0.0f};
        gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
        EXPECT_EQ(GL_env_texture_matrix_set, r.env ? 1 : 0);
        gr_envmap = r.env ? cube : -1;

        clear();
        light sunlight = sun(TOWARD_EYE, 0.5f);
        sunlight.spec_red = sunlight.spec_green = sunlight.spec_blue = r.shine_light;
        gr_screen.gf_set_ambient_light(0, 0, 0);
        gr_screen.gf_set_bitmap(shine, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_screen.gf_set_lighting(true, true);
        gr_screen.gf_reset_lights();
        gr_screen.gf_add_light(&sunlight);
        gr_specmap = shine;
        draw(handle, nullptr);
        gr_specmap = -1;
        grab();
        const rgb got = at_world(0.0f, 0.0f, 10.0f);
        if (r.expected.r < 0) {
            EXPECT_GT(got.r, base + 30);
            EXPECT_EQ(got.r, got.g);
            EXPECT_EQ(got.g, got.b);
        } else {
            EXPECT_TRUE(gltest::near(got, r.expected, 3))
                << "env " << r.env << ": " << got.r << " " << got.g << " " << got.b;
        }
    }
    Cmdline_env = 0;
    Cmdline_spec = 0;
    gr_envmap = -1;
}

// The centre light: -1 lights what faces the eye, 1 the edges seen side-on;
// it belongs to the next draw only.
TEST_F(TransformAndLighting, CentreLight)
{
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.0f, 1.0f, TOWARD_EYE});
    const int handle = make_buffer();
    gr_screen.gf_set_lighting(false, false);
    gr_set_color(40, 90, 140);
    gr_screen.gf_set_bitmap(-1, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);

    // Each corner sees the eye at cos = 10 / sqrt(150).
    const float cosine = 10.0f / std::sqrt(150.0f);
    const float intensity = 254.0f / 255.0f;
    struct row {
        int mode;
        rgb expected;
    };
    const int facing = level(intensity * cosine);
    const int edges = level(intensity * (1.0f - cosine));
    const std::vector<row> rows = {{-1, {facing, facing, facing}}, {1, {edges, edges, edges}}, {0, {40, 90, 140}}};
    for (const row &r : rows) {
        clear();
        gr_screen.gf_center_alpha(r.mode);
        draw(handle, nullptr, 0);
        grab();
        EXPECT_TRUE(gltest::near(at_world(0.0f, 0.0f, 10.0f), r.expected, 3))
            << "mode " << r.mode << ": " << at_world(0.0f, 0.0f, 10.0f).r;
        // Next draw without a mode: the plain colour again.
        clear();
        draw(handle, nullptr, 0);
        grab();
        EXPECT_TRUE(gltest::near(at_world(0.0f, 0.0f, 10.0f), {40, 90, 140}, 1)) << "after mode " << r.mode;
    }
}

// The clip plane of the 3-D module keeps the side its normal points to.
TEST_F(TransformAndLighting, ClipPlane)
{
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.0f, 1.0f, TOWARD_EYE});
    const int handle = make_buffer();
    gr_screen.gf_set_lighting(false, false);
    gr_screen.gf_set_bitmap(texture, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);

    const vec3d point = {0.0f, 1.0f, 0.0f};
    const vec3d up = {0.0f, 1.0f, 0.0f};
    r3d_start_user_clip_plane(&point, &up);
    draw(handle, nullptr);
    grab();
    EXPECT_TRUE(gltest::near(at_world(-3.0f, 3.0f, 10.0f), {255, 0, 0}));
    EXPECT_TRUE(gltest::near(at_world(3.0f, 3.0f, 10.0f), {0, 0, 255}));
    EXPECT_TRUE(gltest::near(at_world(-3.0f, -3.0f, 10.0f), {0, 0, 0}, 0));
    EXPECT_TRUE(gltest::near(at_world(3.0f, 0.5f, 10.0f), {0, 0, 0}, 0));

    r3d_end_user_clip_plane();
    clear();
    draw(handle, nullptr);
    grab();
    EXPECT_TRUE(gltest::near(at_world(-3.0f, -3.0f, 10.0f), {255, 0, 0}));
}

// Instances move and turn the model frame; scales stretch it; a null
// instance is the identity.
TEST_F(TransformAndLighting, InstanceAndScaleMatrices)
{
    // A small red square one unit right of the model's origin.
    add_quad(&list, nullptr, {2.0f, -0.5f, 3.0f, 0.5f, 0.0f, 0.0f, 0.25f, TOWARD_EYE});
    const int handle = make_buffer();
    gr_screen.gf_set_lighting(false, false);
    gr_screen.gf_set_bitmap(texture, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    const vec3d ahead = {0.0f, 0.0f, 10.0f};
    const rgb red = {255, 0, 0};

    // The model's right axis pointing up.
    const matrix turned = {{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const int depth = GL_modelview_matrix_depth;
    gr_screen.gf_start_instance(&ahead, &turned);
    EXPECT_EQ(GL_modelview_matrix_depth, depth + 1);
    draw(handle, nullptr);
    gr_screen.gf_end_instance();
    EXPECT_EQ(GL_modelview_matrix_depth, depth);
    grab();
    EXPECT_TRUE(gltest::near(at_world(0.0f, 2.5f, 10.0f), red));
    EXPECT_TRUE(gltest::near(at_world(2.5f, 0.0f, 10.0f), {0, 0, 0}, 0));

    // The same through angles: a bank of 90 degrees turns right into up.
    clear();
    const angles bank = {0.0f, 1.5707963f, 0.0f};
    matrix from_angles;
    matrix_from_angles(&from_angles, &bank);
    gr_screen.gf_start_instance_angles(&ahead, &bank);
    draw(handle, nullptr);
    gr_screen.gf_end_instance();
    grab();
    vec3d where;
    const vec3d right = {2.5f, 0.0f, 0.0f};
    vec3d_unrotate(&where, &right, &from_angles);
    EXPECT_TRUE(gltest::near(at_world(where.x, where.y, 10.0f), red)) << where.x << ", " << where.y;

    // A scale of 2 in x moves the square to x = 5.
    clear();
    const vec3d stretch = {2.0f, 1.0f, 1.0f};
    gr_screen.gf_start_instance(&ahead, nullptr);
    gr_screen.gf_push_scale(&stretch);
    draw(handle, nullptr);
    gr_screen.gf_pop_scale();
    gr_screen.gf_end_instance();
    grab();
    EXPECT_TRUE(gltest::near(at_world(5.0f, 0.0f, 10.0f), red));
    EXPECT_TRUE(gltest::near(at_world(2.5f, 0.0f, 10.0f), {0, 0, 0}, 0));

    // Null position and orientation: the square stays at the eye's origin,
    // behind the near plane, so nothing shows.
    clear();
    gr_screen.gf_start_instance(nullptr, nullptr);
    draw(handle, nullptr);
    gr_screen.gf_end_instance();
    grab();
    EXPECT_TRUE(gltest::near(at(W / 2 + 60, H / 2), {0, 0, 0}, 0));
}

// Index lists longer than the driver takes in one call are drawn in pieces
// of whole triangles that still cover every triangle.
TEST_F(TransformAndLighting, IndexLimitSplitsTheDraw)
{
    std::vector<ushort> indices;
    for (int i = 0; i < 10; i++) {
        const float x = -12.0f + i * 2.4f;
        add_quad(&list, &indices, {x, -1.0f, x + 2.0f, 1.0f, 10.0f, 0.0f, 0.25f, TOWARD_EYE});
    }
    ASSERT_EQ(indices.size(), 60u);
    const int handle = make_buffer();
    gr_screen.gf_set_lighting(false, false);
    gr_screen.gf_set_bitmap(texture, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);

    const int real_limit = GL_max_elements_indices;
    struct row {
        int limit;
        int calls;
    };
    for (const row &r : std::vector<row>{{real_limit, 1}, {6, 10}, {7, 10}, {13, 5}, {59, 2}, {1, 20}}) {
        GL_max_elements_indices = r.limit;
        clear();
        const int before = GL_buffer_draw_calls;
        draw(handle, &indices);
        EXPECT_EQ(GL_buffer_draw_calls - before, r.calls) << "limit " << r.limit;
        grab();
        for (int i = 0; i < 10; i++) {
            const float x = -12.0f + i * 2.4f;
            // Both triangles of every quad.
            EXPECT_TRUE(gltest::near(at_world(x + 0.5f, 0.5f, 10.0f), {255, 0, 0})) << "limit " << r.limit << " quad " << i;
            EXPECT_TRUE(gltest::near(at_world(x + 1.5f, -0.5f, 10.0f), {255, 0, 0})) << "limit " << r.limit << " quad " << i;
        }
    }
    GL_max_elements_indices = real_limit;
}

// A buffer whose first float is 0.0 stays in memory and still draws; one
// that is uploaded drops its memory copy; the last destroy empties the table.
TEST_F(TransformAndLighting, BufferTableAndMemoryCopies)
{
    ASSERT_EQ(use_vbo, 1);
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.0f, 1.0f, TOWARD_EYE});
    const int in_memory = make_buffer();  // u of the first vertex is 0.0
    const opengl_vertex_buffer *vb = opengl_get_vertex_buffer(in_memory);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->buffer_object, 0u);
    EXPECT_NE(vb->vertex_data, nullptr);
    EXPECT_EQ(vb->stride, 32);
    EXPECT_EQ(vb->vertex_count, 6);
    EXPECT_EQ(vb->triangle_count, 2);

    list.n_verts = 0;
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.01f, 1.0f, TOWARD_EYE});
    const int bytes_before = GL_vertex_buffer_bytes;
    const int uploaded = make_buffer(VB_FLAG_POSITION | VB_FLAG_UV1);
    vb = opengl_get_vertex_buffer(uploaded);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(uploaded, in_memory + 1);
    EXPECT_NE(vb->buffer_object, 0u);
    EXPECT_EQ(vb->vertex_data, nullptr);
    EXPECT_EQ(vb->stride, 20);
    EXPECT_EQ(vb->buffer_size, 6 * 20);
    EXPECT_EQ(GL_vertex_buffer_bytes, bytes_before + 6 * 20);
    const int positions_only = make_buffer(VB_FLAG_POSITION);
    EXPECT_EQ(opengl_get_vertex_buffer(positions_only)->stride, 12);

    gr_screen.gf_set_lighting(false, false);
    gr_screen.gf_set_bitmap(texture, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    for (int handle : {in_memory, uploaded}) {
        clear();
        draw(handle, nullptr);
        grab();
        EXPECT_TRUE(gltest::near(at_world(-3.0f, 0.0f, 10.0f), {255, 0, 0})) << "buffer " << handle;
        EXPECT_TRUE(gltest::near(at_world(3.0f, 0.0f, 10.0f), {0, 0, 255})) << "buffer " << handle;
    }

    // Destroying one twice counts it once: the others stay.
    gr_screen.gf_destroy_vertex_buffer(in_memory);
    gr_screen.gf_destroy_vertex_buffer(in_memory);
    EXPECT_EQ(GL_vertex_buffers_in_use, 2);
    EXPECT_NE(opengl_get_vertex_buffer(uploaded), nullptr);
    // A destroyed or unknown handle selects nothing: drawing does nothing.
    clear();
    draw(in_memory, nullptr);
    draw(99, nullptr);
    grab();
    EXPECT_TRUE(gltest::near(at_world(-3.0f, 0.0f, 10.0f), {0, 0, 0}, 0));

    gr_screen.gf_destroy_vertex_buffer(uploaded);
    gr_screen.gf_destroy_vertex_buffer(positions_only);
    EXPECT_EQ(GL_vertex_buffers_in_use, 0);
    EXPECT_EQ(opengl_vertex_buffer_table_size(), 0);
    EXPECT_EQ(GL_vertex_buffer_bytes, bytes_before);
    EXPECT_EQ(make_buffer(), 0);
}

TEST_F(TransformAndLighting, NoHtlMakesNoBufferAndLeavesTheMatrices)
{
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.5f, 1.0f, TOWARD_EYE});
    Cmdline_nohtl = 1;
    EXPECT_EQ(make_buffer(), -1);
    const int depth = GL_modelview_matrix_depth;
    const vec3d ahead = {0.0f, 0.0f, 10.0f};
    gr_screen.gf_start_instance(&ahead, nullptr);
    gr_screen.gf_push_scale(&ahead);
    EXPECT_EQ(GL_modelview_matrix_depth, depth);
    gr_screen.gf_end_projection();
    EXPECT_EQ(GL_htl_projection_active, 1);
    Cmdline_nohtl = 0;
}

// The view's look-at values are computed only when the eye moves or turns.
TEST_F(TransformAndLighting, ViewMatrixReusesItsLookAt)
{
    gr_screen.gf_end_view();
    EXPECT_EQ(GL_modelview_matrix_depth, 1);
    EXPECT_EQ(GL_htl_view_active, 0);
    const vec3d eye = {1.0f, 2.0f, 3.0f};
    gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
    const int computed = GL_view_look_at.computations;
    EXPECT_EQ(GL_modelview_matrix_depth, 2);
    gr_screen.gf_end_view();
    gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
    EXPECT_EQ(GL_view_look_at.computations, computed);
    gr_screen.gf_end_view();
    const vec3d moved = {1.0f, 2.0f, 3.5f};
    gr_screen.gf_set_view(&moved, &vmd_identity_matrix);
    EXPECT_EQ(GL_view_look_at.computations, computed + 1);
    EXPECT_DOUBLE_EQ(GL_view_look_at.center[2], 4.5);
}

// Display lists are numbered from 1 and replay what they recorded.
TEST_F(TransformAndLighting, DisplayLists)
{
    EXPECT_EQ(gr_screen.gf_end_display_list(), -1);
    gr_set_color(0, 255, 0);
    gr_screen.gf_start_display_list();
    EXPECT_TRUE(gr_screen.recording_display_list);
    const vec3d a = {-5.0f, 0.0f, 10.0f}, b = {5.0f, 0.0f, 10.0f};
    gr_screen.gf_line_3d(&a, &b);
    EXPECT_EQ(gr_screen.gf_end_display_list(), 1);
    EXPECT_FALSE(gr_screen.recording_display_list);
    grab();
    EXPECT_TRUE(gltest::near(at_world(0.0f, 0.0f, 10.0f), {0, 0, 0}, 0));  // compiled, not drawn

    gr_screen.gf_call_display_list(1);
    gr_screen.gf_call_display_list(-1);
    grab();
    int sx, sy;
    project(0.0f, 0.0f, 10.0f, &sx, &sy);
    const bool on_line = gltest::near(at(sx, sy), {0, 255, 0}) || gltest::near(at(sx, sy - 1), {0, 255, 0});
    EXPECT_TRUE(on_line);

    gr_screen.gf_start_display_list();
    EXPECT_EQ(gr_screen.gf_end_display_list(), 2);
}

// The debug primitives: a line and a sphere in the current colour.
TEST_F(TransformAndLighting, LineAndSphere)
{
    gr_set_color(255, 255, 0);
    const vec3d centre = {0.0f, 0.0f, 10.0f};
    r3d_draw_htl_sphere(&centre, 2.0f);
    gr_set_color(0, 255, 255);
    const vec3d a = {6.0f, -5.0f, 10.0f}, b = {6.0f, 5.0f, 10.0f};
    r3d_draw_htl_line(&a, &b);
    grab();
    EXPECT_TRUE(gltest::near(at_world(0.0f, 0.0f, 10.0f), {255, 255, 0}));
    EXPECT_TRUE(gltest::near(at_world(1.5f, 0.0f, 10.0f), {255, 255, 0}));
    EXPECT_TRUE(gltest::near(at_world(0.0f, 2.5f, 10.0f), {0, 0, 0}, 0));
    int sx, sy;
    project(6.0f, 0.0f, 10.0f, &sx, &sy);
    const bool on_line = gltest::near(at(sx, sy), {0, 255, 255}) || gltest::near(at(sx - 1, sy), {0, 255, 255});
    EXPECT_TRUE(on_line);
}

// Screen-space drawing inside a 3-D frame goes through the 2-D matrices and
// lands where it would without a projection.
TEST_F(TransformAndLighting, ScreenDrawingDuringAProjection)
{
    ASSERT_EQ(GL_htl_projection_active, 1);
    gr_set_color(0, 0, 255);
    gr_screen.gf_line(10, 20, 60, 20, false);
    gr_set_color(255, 0, 0);
    gr_draw_rect(100, 50, 20, 10, false);
    EXPECT_EQ(GL_htl_2d_matrix_depth, 0);
    grab();
    const bool on_line = gltest::near(at(30, 20), {0, 0, 255}) || gltest::near(at(30, 19), {0, 0, 255});
    EXPECT_TRUE(on_line);
    EXPECT_TRUE(gltest::near(at(110, 55), {255, 0, 0}));
    EXPECT_TRUE(gltest::near(at(110, 70), {0, 0, 0}, 0));
}

// The screenshot of a lit, textured buffer: what the display shows.
TEST_F(TransformAndLighting, ScreenshotShowsTheLitTexture)
{
    add_quad(&list, nullptr, {-5.0f, -5.0f, 5.0f, 5.0f, 10.0f, 0.0f, 1.0f, TOWARD_EYE});
    const int handle = make_buffer();
    light_scene(51, {sun(TOWARD_EYE, 0.5f)});
    draw(handle, nullptr);
    // The screenshot is of the frame the flip finishes.
    gr_screen.gf_screenshot("lit");
    gr_screen.gf_flip();

    const gltest::tga_image img = gltest::read_tga(home.file("Library/MRV Zorevoze/screenshots/lit.tga"));
    ASSERT_TRUE(img.ok);
    const int lit = level(0.04f + 0.4f);
    int sx, sy;
    project(-2.5f, 0.0f, 10.0f, &sx, &sy);
    EXPECT_TRUE(gltest::near(img.at(sx, sy), {lit, 0, 0}, 3)) << img.at(sx, sy).r;
    project(2.5f, 0.0f, 10.0f, &sx, &sy);
    EXPECT_TRUE(gltest::near(img.at(sx, sy), {0, 0, lit}, 3)) << img.at(sx, sy).b;
    EXPECT_TRUE(gltest::near(img.at(5, 5), {0, 0, 0}, 0));
}

}  // namespace
