// The cloud poofs: the grid's re-centring as the eye moves, the bitmap walk
// over the enabled poofs, alpha by distance and screen position against the
// ramps, and the draws that reach the recording renderer.
#include "neb_fixture.h"
#include "nebula/neb_internal.h"

#include <cmath>

namespace {

class PoofTest : public nebtest::NebulaTest {
protected:
    void SetUp() override
    {
        NebulaTest::SetUp();
        start();
        Mission_info.flags |= MISSION_FLAG_FULLNEB;
        Neb2_render_mode = NEB2_RENDER_HTL;
        for (int i = 0; i < NEB2_MAX_POOFS; i++) {
            Neb2_poof_handles[i] = 100 + i;  // stand-ins: only compared
        }
    }
    // Moves the eye and runs one poof frame (no drawing: the frame is not
    // open, so draws are not looked at here).
    void frame_at(float x, float y, float z)
    {
        const vec3d eye = {x, y, z};
        open_frame();
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
        neb2_render_poofs(flFrametime);
    }
    // Empties the grid and puts one poof at pos with bitmap handle.
    static void only_cell(const vec3d &pos, int handle, float rot_speed = 0.0f)
    {
        for (auto &plane : Neb2_grid) {
            for (auto &row : plane) {
                for (neb2_poof &cell : row) {
                    cell.bitmap = -1;
                }
            }
        }
        Neb2_grid[0][0][0] = neb2_poof{pos, handle, 0.0f, rot_speed};
    }
    static std::vector<double> bitmap_alphas()
    {
        std::vector<double> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap") {
                out.push_back(c.args[3]);
            }
        }
        return out;
    }
};

TEST_F(PoofTest, RegenerationFillsTheGridAroundTheEyeWithJitter)
{
    srand(5);
    Neb2_regen = 1;
    frame_at(1000.0f, -40.0f, 7.0f);
    EXPECT_EQ(Neb2_regen, 0);
    EXPECT_FLOAT_EQ(Neb2_grid_center.x, 1000.0f);
    // Detail record 2: cube 550, 5 slices, cells of 110, jitter 1.
    for (int i = 0; i < 5; i++) {
        for (int j = 0; j < 5; j++) {
            for (int k = 0; k < 5; k++) {
                const neb2_poof &c = Neb2_grid[i][j][k];
                EXPECT_NEAR(c.pos.x, 1000.0f - 275.0f + 110.0f * i + 55.0f, 1.0f);
                EXPECT_NEAR(c.pos.y, -40.0f - 275.0f + 110.0f * j + 55.0f, 1.0f);
                EXPECT_NEAR(c.pos.z, 7.0f - 275.0f + 110.0f * k + 55.0f, 1.0f);
                EXPECT_GE(c.bitmap, 100);
                EXPECT_LT(std::fabs(c.rot_speed), 3.75f);
                EXPECT_EQ(c.rot, 0.0f);
            }
        }
    }
}

TEST_F(PoofTest, RecentringByLessThanExactlyAndMoreThanACell)
{
    Neb2_regen = 1;
    frame_at(0.0f, 0.0f, 0.0f);
    neb2_poof before[5][5][5];
    memcpy(before, Neb2_grid, sizeof(before));

    // Exactly one cell: nothing shifts.
    frame_at(110.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Neb2_grid_center.x, 0.0f);
    EXPECT_EQ(memcmp(before, Neb2_grid, sizeof(before)), 0);

    // A little more: one x-slice shifts and slice 4 is rebuilt ahead.
    frame_at(111.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Neb2_grid_center.x, 110.0f);
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(Neb2_grid[i][2][3].pos.x, before[i + 1][2][3].pos.x) << i;
        EXPECT_FLOAT_EQ(Neb2_grid[i][2][3].pos.y, before[i + 1][2][3].pos.y) << i;
    }
    EXPECT_NEAR(Neb2_grid[4][2][3].pos.x, 110.0f + 220.0f, 1.0f);
    EXPECT_NEAR(Neb2_grid[4][2][3].pos.z, 110.0f, 1.0f);

    // Back the other way: the slices move up and slice 0 is rebuilt.
    memcpy(before, Neb2_grid, sizeof(before));
    frame_at(-1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Neb2_grid_center.x, 0.0f);
    EXPECT_FLOAT_EQ(Neb2_grid[1][0][0].pos.x, before[0][0][0].pos.x);
    EXPECT_NEAR(Neb2_grid[0][0][0].pos.x, -220.0f, 1.0f);
}

TEST_F(PoofTest, SeveralCellsTakeThreePassesAFrameOneAxisAPass)
{
    Neb2_regen = 1;
    frame_at(0.0f, 0.0f, 0.0f);
    // Five cells along x: three shifts this frame, the rest on the next.
    frame_at(560.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Neb2_grid_center.x, 330.0f);
    frame_at(560.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Neb2_grid_center.x, 550.0f);

    // Diagonal: x first, then y, then z, one shift per pass.
    Neb2_regen = 1;
    frame_at(0.0f, 0.0f, 0.0f);
    frame_at(200.0f, 200.0f, -200.0f);
    EXPECT_FLOAT_EQ(Neb2_grid_center.x, 110.0f);
    EXPECT_FLOAT_EQ(Neb2_grid_center.y, 110.0f);
    EXPECT_FLOAT_EQ(Neb2_grid_center.z, -110.0f);
}

TEST_F(PoofTest, ModesZeroAndThreeRegenerateButNeitherShiftNorDraw)
{
    for (int mode : {NEB2_RENDER_NONE, NEB2_RENDER_LAME}) {
        Neb2_render_mode = mode;
        Neb2_regen = 1;
        frame_at(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(Neb2_regen, 0) << mode;
        frame_at(500.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(Neb2_grid_center.x, 0.0f) << mode;
        EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0) << mode;
    }
    // Outside a nebula nothing happens at all.
    Mission_info.flags = 0;
    Neb2_render_mode = NEB2_RENDER_HTL;
    Neb2_regen = 1;
    frame_at(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Neb2_regen, 1);
}

TEST_F(PoofTest, TheBitmapWalkOverMasks)
{
    const vec3d centre = {0.0f, 0.0f, 0.0f};
    // Only poof 0 enabled: every cell gets it.
    Neb2_poof_flags = 0x1;
    neb2_regen_slice(0, 2, &centre);
    for (int j = 0; j < 5; j++) {
        EXPECT_EQ(Neb2_grid[2][j][4].bitmap, 100);
    }
    // Only poof 3, whose bitmap failed: poof 0's bitmap instead.
    Neb2_poof_flags = 0x8;
    Neb2_poof_handles[3] = -1;
    neb2_regen_slice(1, 0, &centre);
    EXPECT_EQ(Neb2_grid[4][0][1].bitmap, 100);
    EXPECT_EQ(Neb2_last_poof, 3);
    // Two poofs: both are used, the walk carrying over from cell to cell.
    Neb2_poof_flags = 0x6;
    srand(9);
    neb2_regen_slice(2, 1, &centre);
    int seen[2] = {0, 0};
    for (int i = 0; i < 5; i++) {
        for (int j = 0; j < 5; j++) {
            const int b = Neb2_grid[i][j][1].bitmap;
            ASSERT_TRUE(b == 101 || b == 102) << b;
            seen[b - 101]++;
        }
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);

    // No enabled bit among 0..5: the cells are empty and the walk ends.
    for (int mask : {0, 0x40, 0x7FFFFFC0}) {
        Neb2_poof_flags = mask;
        neb2_regen_slice(0, 0, &centre);
        for (int j = 0; j < 5; j++) {
            EXPECT_EQ(Neb2_grid[0][j][j].bitmap, -1) << mask;
        }
    }
    // An index outside the grid does nothing.
    Neb2_slices = 2;
    Neb2_poof_flags = 0x1;
    Neb2_grid[0][0][4].bitmap = 77;
    neb2_regen_slice(2, 4, &centre);
    EXPECT_EQ(Neb2_grid[0][0][4].bitmap, 77);
}

TEST_F(PoofTest, AlphaAgainstTheRampsAndTheScreenEdges)
{
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    // Record 2: max 0.575, break 0.1, break_x 300, break_y 225.0056,
    // inner 150, outer 250, prad 125 (a quarter radius is 31.25).
    struct {
        float dist, sx, sy;
        float alpha;
    } cases[] = {
        {31.25f, 320, 240, 0.0f},
        {20.0f, 320, 240, 0.0f},
        {100.0f, 320, 240, 0.575f / (150.0f - 31.25f) * (100.0f - 31.25f)},
        {150.0f, 320, 240, 0.575f},
        {200.0f, 320, 240, 0.2875f},
        {250.0f, 320, 240, 0.0f},
        {400.0f, 320, 240, 0.0f},
        // The screen edges: 150 pixels past the right edge halves the alpha,
        // the same past the left; 112.5 past the bottom halves it too.
        {150.0f, 790, 240, 0.2875f},
        {150.0f, -150, 240, 0.2875f},
        {150.0f, 320, 480.0f + 112.5028f, 0.2875f},
        // Off both ways: the larger offset counts.
        {150.0f, 790, 530, 0.2875f},
        {150.0f, 690, 480.0f + 112.5028f, 0.2875f},
        // Faded past break_x, or at or below break_alpha.
        {150.0f, 940, 240, 0.0f},
        {150.0f, 640 + 260, 240, 0.0f},
        // On the edges themselves nothing fades.
        {150.0f, 640, 480, 0.575f},
        {150.0f, 0, 0, 0.575f},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(neb2_poof_alpha(c.dist, c.sx, c.sy), c.alpha, 1e-4f) << c.dist << " " << c.sx << "," << c.sy;
    }
}

TEST_F(PoofTest, DrawsAdditiveScreenFacingBitmapsInFront)
{
    flFrametime = 0.5f;
    r3d_eye_position = vmd_zero_vector;
    Neb2_grid_center = vmd_zero_vector;
    open_frame();

    only_cell(vec3d{0.0f, 0.0f, 150.0f}, 123, -10.0f);
    neb2_render_poofs(flFrametime);
    ASSERT_EQ(recording_renderer::count("gf_set_bitmap"), 1);
    const recorded_call *bm = recording_renderer::last("gf_set_bitmap");
    EXPECT_EQ(bm->args[0], 123);
    EXPECT_EQ(bm->args[1], GR_ALPHABLEND_FILTER);
    EXPECT_EQ(bm->args[2], GR_BITBLT_MODE_NORMAL);
    EXPECT_NEAR(bm->args[3], 0.575, 1e-5);
    const recorded_call *fog = recording_renderer::last("gf_set_fog");
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->args[0], 0);
    const recorded_call *light = recording_renderer::last("gf_set_lighting");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->args[0], 0);
    EXPECT_GE(recording_renderer::count("gf_textured_polygon"), 1);
    // Turning backwards does not wrap.
    EXPECT_FLOAT_EQ(Neb2_grid[0][0][0].rot, -5.0f);

    // Behind the eye, or too close: not drawn (but still turning).
    recording_renderer::clear();
    only_cell(vec3d{0.0f, 0.0f, -150.0f}, 123, 10.0f);
    neb2_render_poofs(flFrametime);
    only_cell(vec3d{0.0f, 0.0f, 20.0f}, 123, 10.0f);
    neb2_render_poofs(flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);
    EXPECT_FLOAT_EQ(Neb2_grid[0][0][0].rot, 5.0f);

    // A full turn wraps to 0.
    only_cell(vec3d{0.0f, 0.0f, 150.0f}, 123, 720.0f);
    neb2_render_poofs(flFrametime);
    EXPECT_FLOAT_EQ(Neb2_grid[0][0][0].rot, 0.0f);

    // Without hardware transform the view-space path draws it too.
    recording_renderer::clear();
    Cmdline_nohtl = 1;
    open_frame();
    only_cell(vec3d{0.0f, 0.0f, 150.0f}, 123);
    neb2_render_poofs(flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 1);
    EXPECT_EQ(recording_renderer::count("gf_set_lighting"), 0);
    EXPECT_GE(recording_renderer::count("gf_textured_polygon"), 1);
}

}  // namespace
