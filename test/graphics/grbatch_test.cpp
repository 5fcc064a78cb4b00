#include "graphics/2d.h"
#include "graphics/grbatch.h"
#include "graphics/grbatch_internal.h"
#include "physics/physics.h"
#include "render/3d.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

const float R = 1.4142135f;  // half diagonal of a unit-radius square

void expect_vec(const vertex &v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

void expect_uv(const vertex &v, float u, float tv)
{
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, tv);
}

// The eye at the origin looking down +z, outside any instance.
class Batcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        gr_screen = screen_info();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        recording_renderer::install();
        r3d_view_position = vmd_zero_vector;
        r3d_eye_position = vmd_zero_vector;
        r3d_view_matrix = vmd_identity_matrix;
        r3d_set_view_roll(0.0f);
        batch_reset();
    }
    void TearDown() override
    {
        batch_reset();
        gr_screen = screen_info();
    }
};

vertex point_vertex(float x, float y, float z)
{
    vertex v = {};
    v.x = x;
    v.y = y;
    v.z = z;
    v.r = 10;
    v.g = 20;
    v.b = 30;
    v.a = 40;
    return v;
}

}  // namespace

TEST_F(Batcher, AllocateSizesAndKeepsArraysWhenLargeEnough)
{
    geom_batcher b;
    geom_batcher_allocate(&b, 2, 1);
    EXPECT_EQ(b.n_allocated, 15);
    EXPECT_EQ(b.n_to_render, 0);
    ASSERT_NE(b.vert, nullptr);
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(b.vert_list[i], &b.vert[i]);
    }
    vertex *old = b.vert;
    b.n_to_render = 3;
    geom_batcher_allocate(&b, -1, 0);
    EXPECT_EQ(b.vert, old);
    EXPECT_EQ(b.n_allocated, 15);
    EXPECT_EQ(b.n_to_render, 0);

    geom_batcher empty;
    geom_batcher_allocate(&empty, 0, -4);
    EXPECT_EQ(empty.n_allocated, 0);
    EXPECT_EQ(empty.vert, nullptr);
}

TEST_F(Batcher, GrowKeepsQueuedTriangles)
{
    geom_batcher b;
    geom_batcher_allocate(&b, 1, 0);
    vertex p = point_vertex(0, 0, 10);
    geom_batcher_add_bitmap(&b, &p, 0, 1.0f, 0.0f);
    ASSERT_EQ(b.n_to_render, 2);
    vertex queued[6];
    memcpy(static_cast<void *>(queued), b.vert, sizeof(queued));

    geom_batcher_grow(&b, 1, 0);
    EXPECT_EQ(b.n_allocated, 12);
    EXPECT_EQ(b.n_to_render, 2);
    EXPECT_EQ(memcmp(queued, b.vert, sizeof(queued)), 0);
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(b.vert_list[i], &b.vert[i]);
    }
    EXPECT_FLOAT_EQ(b.vert[11].x, 0.0f);  // new room is cleared

    vertex *arrays = b.vert;
    geom_batcher_grow(&b, 1, 0);  // room for one more quad is there
    EXPECT_EQ(b.vert, arrays);
    geom_batcher_grow(&b, 0, 3);  // 6 queued + 9 needed
    EXPECT_EQ(b.n_allocated, 15);
}

TEST_F(Batcher, CopiesOwnTheirArrays)
{
    geom_batcher a;
    geom_batcher_allocate(&a, 1, 0);
    vertex p = point_vertex(1, 2, 10);
    geom_batcher_add_bitmap(&a, &p, 0, 1.0f, 0.0f);

    geom_batcher b(a);
    EXPECT_NE(b.vert, a.vert);
    EXPECT_EQ(b.n_to_render, 2);
    EXPECT_EQ(memcmp(b.vert, a.vert, sizeof(vertex) * 6), 0);
    EXPECT_EQ(b.vert_list[5], &b.vert[5]);

    geom_batcher c;
    c = a;
    const geom_batcher &self = c;  // self-assignment, written so compilers do not flag it
    c = self;
    EXPECT_EQ(c.n_allocated, 6);
    EXPECT_EQ(c.vert_list[0], &c.vert[0]);
    EXPECT_NE(c.vert, a.vert);

    geom_batcher none;
    geom_batcher d(none);
    EXPECT_EQ(d.vert, nullptr);
    EXPECT_EQ(d.vert_list, nullptr);
}

TEST_F(Batcher, BitmapSquareCornersAndTextureCoordinates)
{
    geom_batcher b;
    geom_batcher_allocate(&b, 2, 0);
    vertex p = point_vertex(0, 0, 10);
    geom_batcher_add_bitmap(&b, &p, 0, 1.0f, 0.0f);
    // Facing the eye: f = (0, 0, -1), right = f x up = (1, 0, 0), up = f x right = (0, -1, 0).
    // A = p + rR + uR, B = p - rR - uR, C = p - rR + uR, D = p + rR - uR; order A C D C B D.
    expect_vec(b.vert[0], R, -R, 10);
    expect_vec(b.vert[1], -R, -R, 10);
    expect_vec(b.vert[2], R, R, 10);
    expect_vec(b.vert[3], -R, -R, 10);
    expect_vec(b.vert[4], -R, R, 10);
    expect_vec(b.vert[5], R, R, 10);
    expect_uv(b.vert[0], 0, 1);  // A
    expect_uv(b.vert[1], 1, 1);  // C
    expect_uv(b.vert[2], 0, 0);  // D
    expect_uv(b.vert[4], 1, 0);  // B
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(b.vert[i].flags, PF_PROJECTED);
        EXPECT_EQ(b.vert[i].codes, 0);
        EXPECT_EQ(b.vert[i].r, 10);
        EXPECT_EQ(b.vert[i].g, 20);
        EXPECT_EQ(b.vert[i].b, 30);
        EXPECT_EQ(b.vert[i].a, 40);
    }

    // Orient 3 mirrors both axes; depth 2 moves the square toward the eye.
    geom_batcher_add_bitmap(&b, &p, 3, 1.0f, 2.0f);
    EXPECT_EQ(b.n_to_render, 4);
    expect_vec(b.vert[6], R, -R, 8);
    expect_uv(b.vert[6], 1, 0);   // A
    expect_uv(b.vert[10], 0, 1);  // B
}

TEST_F(Batcher, RotatedSquareTurnsWithAngleAndViewerRoll)
{
    geom_batcher b;
    geom_batcher_allocate(&b, 3, 0);
    vertex p = point_vertex(0, 0, 10);
    geom_batcher_add_bitmap_rotated(&b, &p, 0, 1.0f, 0.0f, 0.0f);
    geom_batcher plain;
    geom_batcher_allocate(&plain, 1, 0);
    geom_batcher_add_bitmap(&plain, &p, 0, 1.0f, 0.0f);
    for (int i = 0; i < 6; i++) {
        expect_vec(b.vert[i], plain.vert[i].x, plain.vert[i].y, plain.vert[i].z);
    }

    // A quarter turn: the up direction (0, 1, 0) turned about f = (0, 0, -1)
    // becomes (-1, 0, 0); then right = (0, 1, 0) and up = (1, 0, 0), so A
    // sits at (R, R) and B at (-R, -R).
    geom_batcher_add_bitmap_rotated(&b, &p, 0, 1.0f, 1.5707964f, 0.0f);
    expect_vec(b.vert[6], R, R, 10);
    expect_vec(b.vert[10], -R, -R, 10);

    // The same turn coming from the viewer's roll, with a negative angle wrapped.
    r3d_set_view_roll(1.5707964f + 1.0f);
    geom_batcher_add_bitmap_rotated(&b, &p, 0, 1.0f, -1.0f, 0.0f);
    expect_vec(b.vert[12], R, R, 10);
    expect_vec(b.vert[16], -R, -R, 10);
}

TEST_F(Batcher, BeamQuad)
{
    geom_batcher b;
    geom_batcher_allocate(&b, 1, 0);
    const vec3d start = {0, 0, 10}, end = {0, 10, 10};
    geom_batcher_add_beam(&b, &start, &end, 2.0f, 0.5f);
    EXPECT_EQ(b.n_to_render, 2);
    // d = (0, 1, 0); at both ends d x (eye - point) points along -x.
    // S- = (2, 0, 10), E- = (2, 10, 10), E+ = (-2, 10, 10), S+ = (-2, 0, 10).
    expect_vec(b.vert[0], 2, 0, 10);
    expect_vec(b.vert[1], 2, 10, 10);
    expect_vec(b.vert[2], -2, 10, 10);
    expect_vec(b.vert[3], 2, 0, 10);
    expect_vec(b.vert[4], -2, 10, 10);
    expect_vec(b.vert[5], -2, 0, 10);
    const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; i++) {
        expect_uv(b.vert[i], uv[i][0], uv[i][1]);
        EXPECT_EQ(b.vert[i].r, 127);  // 0.5 x 255 = 127.5
        EXPECT_EQ(b.vert[i].a, 127);
    }
}

TEST_F(Batcher, LaserQuadExtendsPastBothEnds)
{
    geom_batcher b;
    geom_batcher_allocate(&b, 1, 0);
    r3d_eye_position = {10, 0, 5};
    const vec3d p0 = {0, 0, 0}, p1 = {0, 0, 10};
    EXPECT_FLOAT_EQ(geom_batcher_add_laser(&b, &p0, 2.0f, &p1, 4.0f, 255, 128, 0), 5.0f);
    // Seen from +x: the side axis is y; the ends move out by their half widths:
    // P = (0, 0, -1), Q = (0, 0, 12).
    expect_vec(b.vert[0], 0, 2, 12);    // Q+
    expect_vec(b.vert[1], 0, 1, -1);    // P+
    expect_vec(b.vert[2], 0, -1, -1);   // P-
    expect_vec(b.vert[3], 0, 2, 12);    // Q+
    expect_vec(b.vert[4], 0, -1, -1);   // P-
    expect_vec(b.vert[5], 0, -2, 12);   // Q-
    const float uv[6][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 6; i++) {
        expect_uv(b.vert[i], uv[i][0], uv[i][1]);
        EXPECT_EQ(b.vert[i].r, 255);
        EXPECT_EQ(b.vert[i].g, 128);
        EXPECT_EQ(b.vert[i].b, 0);
        EXPECT_EQ(b.vert[i].a, 255);
    }

    // Seen along its own line it still reports its midpoint depth.
    geom_batcher c;
    geom_batcher_allocate(&c, 1, 0);
    r3d_eye_position = vmd_zero_vector;
    EXPECT_FLOAT_EQ(geom_batcher_add_laser(&c, &p0, 1.0f, &p1, 1.0f, 1, 1, 1), 5.0f);
}

TEST_F(Batcher, RenderEmptiesTheQueueAndKeepsCapacity)
{
    geom_batcher b;
    geom_batcher_allocate(&b, 1, 0);
    geom_batcher_render(&b, 0);
    EXPECT_EQ(b.n_to_render, 0);
    vertex p = point_vertex(0, 0, 10);
    geom_batcher_add_bitmap(&b, &p, 0, 1.0f, 0.0f);
    geom_batcher_render(&b, TMAP_FLAG_TEXTURED);
    EXPECT_EQ(b.n_to_render, 0);
    EXPECT_EQ(b.n_allocated, 6);
    EXPECT_NE(b.vert, nullptr);
}

TEST_F(Batcher, TextureBatchesShareOneItemPerTexture)
{
    vertex p = point_vertex(0, 0, 10);
    EXPECT_EQ(batch_add_bitmap(-1, 1, &p, 0, 1.0f, 0.5f, 0.0f), 1);
    EXPECT_EQ(batch_item_count(), 0);

    EXPECT_EQ(batch_add_bitmap(4750, 0x11, &p, 0, 1.0f, 0.5f, 0.0f), 0);
    EXPECT_EQ(batch_add_bitmap(4750, 0x13, &p, 0, 2.0f, 0.25f, 0.0f), 0);
    EXPECT_EQ(batch_add_bitmap(9500, 0x01, &p, 0, 1.0f, 1.0f, 0.0f), 0);
    ASSERT_EQ(batch_item_count(), 2);
    const batch_item *item = batch_get_item(0);
    EXPECT_EQ(item->texture, 4750);
    EXPECT_EQ(item->batch.n_to_render, 4);
    EXPECT_EQ(item->tmap_flags, 0x13);
    EXPECT_FLOAT_EQ(item->alpha, 0.25f);
    EXPECT_EQ(item->laser, 0);
    EXPECT_EQ(batch_get_item(2), nullptr);

    const vec3d p0 = {0, 0, 0}, p1 = {0, 0, 10};
    EXPECT_FLOAT_EQ(batch_add_laser(-5, &p0, 1.0f, &p1, 1.0f, 1, 2, 3), 0.0f);
    EXPECT_FLOAT_EQ(batch_add_laser(14250, &p0, 1.0f, &p1, 1.0f, 1, 2, 3), 5.0f);
    ASSERT_EQ(batch_item_count(), 3);
    EXPECT_EQ(batch_get_item(2)->laser, 1);

    recording_renderer::clear();
    batch_render_all();
    // Each item: its bitmap, then its triangles.
    EXPECT_EQ(recording_renderer::names(),
              (std::vector<std::string>{"gf_set_bitmap", "gf_textured_polygon", "gf_set_bitmap",
                                        "gf_textured_polygon", "gf_set_bitmap", "gf_textured_polygon"}));
    std::vector<recorded_call> calls;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_bitmap") {
            calls.push_back(c);
        }
    }
    ASSERT_EQ(calls.size(), 3u);
    // Lasers first, at almost full alpha, then the bitmaps in list order.
    EXPECT_EQ(calls[0].name, "gf_set_bitmap");
    EXPECT_EQ(calls[0].args[0], 14250);
    EXPECT_EQ(calls[0].args[1], 1);
    EXPECT_EQ(calls[0].args[2], 0);
    EXPECT_FLOAT_EQ((float)calls[0].args[3], 0.99999f);
    EXPECT_EQ(calls[1].args, (std::vector<double>{4750, 1, 0, 0.25}));
    EXPECT_EQ(calls[2].args, (std::vector<double>{9500, 1, 0, 1.0}));
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(batch_get_item(i)->batch.n_to_render, 0);
    }

    // Nothing queued: nothing drawn.
    recording_renderer::clear();
    batch_render_all();
    EXPECT_TRUE(recording_renderer::calls().empty());

    batch_reset();
    EXPECT_EQ(batch_item_count(), 0);
}

TEST_F(Batcher, FailedAllocationIsAVerifyFailure)
{
    auto r = testutil::run_in_child([] {
        geom_batcher b;
        geom_batcher_allocate_vertices(&b, INT_MAX);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Verify failure: (vert != NULL) && (vert_list != NULL)"), std::string::npos) << r.err;
}
