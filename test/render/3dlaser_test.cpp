/*
 * Tests the screen-space and world-space drawing of laser bars and the console switch that turns
 * them off. A recording renderer stands in for the real one: a test calls laser_draw or
 * laser_draw_htl, then reads back the last gf_textured_polygon call and compares its four corners,
 * colours and flags with values worked out by hand. The fixture sets Cmdline_nohtl to 1, so
 * laser_draw takes the software path unless a test clears it. On that path a point lands at sx =
 * 200 + 200 * x / z and sy = 200 - 200 * y / z, which is where the numbers in the tables come
 * from.
 */
#include "render_fixture.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "render/3dlaser.h"
#include "render/3dlaser_internal.h"

#include <string>
#include <vector>

namespace {

// Fixture around the globals that these tests change: laser_enabled, Cmdline_nohtl and the console
// text. SetUp puts all three in a known state, so a test may leave the switch off or the hardware
// path on without upsetting the next one.
class Lasers : public RenderFrame {
protected:
    void SetUp() override
    {
        RenderFrame::SetUp();
        laser_enabled = 1;
        Cmdline_nohtl = 1;
        console_text_clear();
    }
    void TearDown() override
    {
        // ConsoleSwitch and NothingDrawnWhenHiddenOrSwitchedOff write laser_enabled, so it goes
        // back to 1 before the base fixture closes down.
        laser_enabled = 1;
        console_text_clear();
        RenderFrame::TearDown();
    }

    // Returns a copy of the vertices of the most recent polygon, or an empty vector when none was
    // recorded. Callers check for a size of 4 to tell "nothing drawn" from "drawn wrongly".
    static std::vector<vertex> corners()
    {
        const recorded_call *c = recording_renderer::last("gf_textured_polygon");
        return c ? c->verts : std::vector<vertex>();
    }
    // The recorder keeps arguments as numbers in a list, and the flags are the second one. With no
    // polygon recorded the result is -1, which differs from the flag values expected here.
    static int flags()
    {
        const recorded_call *c = recording_renderer::last("gf_textured_polygon");
        return c ? (int)c->args[1] : -1;
    }

    // The corners' screen positions and texture coordinates against a table
    // of {sx, sy, u, v}.
    static void expect_corners(const float expected[4][4], float tol = 1e-3f)
    {
        const std::vector<vertex> c = corners();
        // The assertion leaves only this helper, not the calling test, and it keeps the loop below
        // from indexing an empty vector.
        ASSERT_EQ(c.size(), 4u);
        for (int i = 0; i < 4; i++) {
            EXPECT_TRUE(screen_pos_near(c[i], expected[i][0], expected[i][1], tol)) << "corner " << i;
            // Texture coordinates are compared exactly because they are plain zeros and ones,
            // while screen positions come out of divisions and need a tolerance.
            EXPECT_EQ(c[i].u, expected[i][2]) << "corner " << i;
            EXPECT_EQ(c[i].v, expected[i][3]) << "corner " << i;
        }
    }

    // Joins the console rows up to and including the current one, each ended by a newline, so that
    // a test can search the output without knowing which row it landed on.
    static std::string console_screen()
    {
        std::string out;
        for (int r = 0; r <= Console_text_row; r++) {
            out += Console_text[r];
            out += "\n";
        }
        return out;
    }
};

}  // namespace

TEST_F(Lasers, BarAcrossTheScreen)
{
    // 20 pixels long, 10 wide at both ends (width 0.5 at z = 10 on a canvas
    // half 200 wide).
    const vec3d p0 = {0, 0, 10}, p1 = {1, 0, 10};
    // The return value is the mean depth of the two ends, here 10 and 10;
    // EndsKeepTheirOwnDepthAndWidth tells the ends apart with 10 and 20 giving 15.
    EXPECT_FLOAT_EQ(laser_draw(&p0, 0.5f, &p1, 0.5f, TMAP_FLAG_TEXTURED, 0), 10.0f);
    EXPECT_EQ(recording_renderer::names(), std::vector<std::string>{"gf_textured_polygon"});
    EXPECT_EQ(flags(), TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT);
    // Corners run start, end, end, start, with the larger sy first. The end is at 200 + 200 * 1 /
    // 10 = 220, and half the width of 10 gives 205 and 195.
    const float expected[4][4] = {{200, 205, 0, 0}, {220, 205, 1, 0}, {220, 195, 1, 1}, {200, 195, 0, 1}};
    expect_corners(expected);
    for (const vertex &c : corners()) {
        EXPECT_FLOAT_EQ(c.z, 10.0f);
        // sw is one over the depth, so 0.1 at z = 10.
        EXPECT_FLOAT_EQ(c.sw, 0.1f);
        EXPECT_EQ(c.r, 0);
        EXPECT_EQ(c.g, 0);
        EXPECT_EQ(c.b, 191);
        EXPECT_EQ(c.a, 0);
    }
}

TEST_F(Lasers, EndsKeepTheirOwnDepthAndWidth)
{
    // Start at z = 10, end at z = 20: the end is half as wide on screen.
    const vec3d p0 = {-1, 0, 10}, p1 = {6, 0, 20};
    EXPECT_FLOAT_EQ(laser_draw(&p0, 1.0f, &p1, 1.0f, 0, 0), 15.0f);
    // x0 = 180, x1 = 260; widths 20 and 10.
    const float expected[4][4] = {{180, 210, 0, 0}, {260, 205, 1, 0}, {260, 195, 1, 1}, {180, 190, 0, 1}};
    expect_corners(expected);
    const std::vector<vertex> c = corners();
    EXPECT_FLOAT_EQ(c[0].z, 10.0f);
    EXPECT_FLOAT_EQ(c[1].z, 20.0f);
    EXPECT_FLOAT_EQ(c[1].sw, 0.05f);
    EXPECT_FLOAT_EQ(c[3].sw, 0.1f);
}

TEST_F(Lasers, ShortBarBecomesASquareBox)
{
    // 3 pixels long, 8 wide: an 8 x 8 box (8 + 5 capped at 8).
    const vec3d p0 = {0, 0, 10}, p1 = {0.15f, 0, 10};
    laser_draw(&p0, 0.4f, &p1, 0.4f, 0, 0);
    // The bar runs from 200 to 203. The 5 pixels it gains are split evenly, 2.5 at each end, so
    // the box from 197.5 to 205.5 keeps the bar's midpoint of 201.5.
    const float expected[4][4] = {{197.5f, 204, 0, 0}, {205.5f, 204, 1, 0}, {205.5f, 196, 1, 1}, {197.5f, 196, 0, 1}};
    expect_corners(expected);
}

TEST_F(Lasers, BarPointingAtTheEyeIsDrawnUnturned)
{
    // Both ends project to (200, 200), so the bar has no direction on screen to take an angle
    // from.
    const vec3d p0 = {0, 0, 10}, p1 = {0, 0, 20};
    EXPECT_FLOAT_EQ(laser_draw(&p0, 0.4f, &p1, 0.4f, 0, 0), 15.0f);
    // Length 0, widths 8 and 4 grow to the box of 8; angle 0.
    const float expected[4][4] = {{196, 204, 0, 0}, {204, 204, 1, 0}, {204, 196, 1, 1}, {196, 196, 0, 1}};
    expect_corners(expected);
}

TEST_F(Lasers, SteepBarIsTurned)
{
    // Straight down the screen: angle pi / 2.
    const vec3d p0 = {0, 0, 10}, p1 = {0, -2, 10};
    laser_draw(&p0, 0.5f, &p1, 0.5f, 0, 0);
    // The far end is at 200 + 200 * 2 / 10 = 240. The turn carries the first corner's offset of
    // (0, 5) to (-5, 0), which puts it at x = 195, not 205.
    const float expected[4][4] = {{195, 200, 0, 0}, {195, 240, 1, 0}, {205, 240, 1, 1}, {205, 200, 0, 1}};
    expect_corners(expected);
}

TEST_F(Lasers, MaximumLengthCutsTheBar)
{
    // 400 pixels from edge to edge, widths 8 and 24: the first 100 pixels,
    // the end width a quarter of the way from 8 to 24.
    const vec3d p0 = {-10, 0, 10}, p1 = {10, 0, 10};
    EXPECT_FLOAT_EQ(laser_draw(&p0, 0.4f, &p1, 1.2f, 0, 100.0f), 10.0f);
    // 100 of 400 pixels is a quarter, so the end width is 8 + (24 - 8) / 4 = 12, giving 206 and
    // 194. The start keeps its own width of 8.
    const float expected[4][4] = {{0, 204, 0, 0}, {100, 206, 1, 0}, {100, 194, 1, 1}, {0, 196, 0, 1}};
    expect_corners(expected);

    // A maximum of 1 or less means none.
    recording_renderer::clear();
    laser_draw(&p0, 0.4f, &p1, 1.2f, 0, 1.0f);
    EXPECT_NEAR(corners()[1].sx, 400.0f, 1e-3f);
}

TEST_F(Lasers, ThinBarsAreAtLeastOnePixelWide)
{
    const vec3d p0 = {0, 0, 10}, p1 = {1, 0, 10};
    laser_draw(&p0, 0.001f, &p1, 0.001f, 0, 0);
    // A width of 0.001 at z = 10 would be 0.02 pixels. It is raised to 1, half a pixel on each
    // side of the centre line.
    const float expected[4][4] = {{200, 200.5f, 0, 0}, {220, 200.5f, 1, 0}, {220, 199.5f, 1, 1}, {200, 199.5f, 0, 1}};
    expect_corners(expected);
}

TEST_F(Lasers, NothingDrawnWhenHiddenOrSwitchedOff)
{
    const vec3d behind = {0, 0, -5}, ahead = {0, 0, 10};
    // One end behind the eye is enough to drop the bar, whichever end it is. The return of 0 tells
    // the caller that nothing was drawn.
    EXPECT_EQ(laser_draw(&behind, 1, &ahead, 1, 0, 0), 0.0f);
    EXPECT_EQ(laser_draw(&ahead, 1, &behind, 1, 0, 0), 0.0f);

    // Both ends off the left edge.
    const vec3d left0 = {-20, 0, 10}, left1 = {-30, 5, 10};
    EXPECT_EQ(laser_draw(&left0, 1, &left1, 1, 0, 0), 0.0f);
    EXPECT_TRUE(recording_renderer::calls().empty());

    const vec3d other = {1, 0, 10};
    // The points are visible ones, so the switch alone must stop the drawing. It is tried on the
    // software path first and then, with Cmdline_nohtl at 0, on the hardware path.
    laser_enabled = 0;
    EXPECT_EQ(laser_draw(&ahead, 1, &other, 1, 0, 0), 0.0f);
    Cmdline_nohtl = 0;
    EXPECT_EQ(laser_draw(&ahead, 1, &other, 1, TMAP_HTL_3D_UNLIT, 0), 0.0f);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Lasers, WorldSpaceQuadFacesTheEye)
{
    const vec3d p0 = {-1, 0, 10}, p1 = {1, 0, 10};
    EXPECT_FLOAT_EQ(laser_draw_htl(&p0, 2, &p1, 4, 10, 20, 30, TMAP_FLAG_TEXTURED), 10.0f);
    EXPECT_EQ(flags(), TMAP_FLAG_TEXTURED | 0x1A);

    // Side (0, -1, 0), along (1, 0, 0); half a width past each end.
    const std::vector<vertex> c = corners();
    ASSERT_EQ(c.size(), 4u);
    // Each end is pushed out by half its own width: -1 - 1 = -2 at the start and 1 + 2 = 3 at the
    // end. The same halves give y of 1 and -1 at the start, 2 and -2 at the end.
    const float expected[4][5] = {{-2, 1, 10, 0, 0}, {3, 2, 10, 1, 0}, {3, -2, 10, 1, 1}, {-2, -1, 10, 0, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(view_pos_near(c[i], expected[i][0], expected[i][1], expected[i][2])) << i;
        EXPECT_EQ(c[i].u, expected[i][3]);
        EXPECT_EQ(c[i].v, expected[i][4]);
        EXPECT_EQ(c[i].r, 10);
        EXPECT_EQ(c[i].g, 20);
        EXPECT_EQ(c[i].b, 30);
        EXPECT_EQ(c[i].a, 255);
    }
}

TEST_F(Lasers, WorldSpaceQuadSeenAtAnAngle)
{
    // Eye off to the side: the quad stays square to the line of sight.
    const vec3d eye = {0, 10, 0};
    open_view(400, 400, &eye);
    const vec3d p0 = {-1, 0, 10}, p1 = {1, 0, 10};
    laser_draw_htl(&p0, 2, &p1, 2, 255, 255, 255, 0);
    const std::vector<vertex> c = corners();
    ASSERT_EQ(c.size(), 4u);
    // Unit vector from the bar's midpoint (0, 0, 10) to the eye at (0, 10, 0). The corners are in
    // world coordinates, so their offsets from that midpoint must have no part along it.
    const vec3d to_eye = {0, 10.0f / std::sqrt(200.0f), -10.0f / std::sqrt(200.0f)};
    for (int i = 0; i < 4; i++) {
        const vec3d offset = {c[i].x, c[i].y, c[i].z - 10.0f};
        EXPECT_NEAR(vec3d_dot(&offset, &to_eye), 0.0f, 1e-4f) << i;
    }
    // Width 2 across the bar, length 2 + 1 + 1 along it.
    EXPECT_NEAR(c[0].x, -2.0f, 1e-5f);
    EXPECT_NEAR(c[1].x, 2.0f, 1e-5f);
    const vec3d across = {c[3].x - c[0].x, c[3].y - c[0].y, c[3].z - c[0].z};
    EXPECT_NEAR(vec3d_mag(&across), 2.0f, 1e-4f);
}

TEST_F(Lasers, HardwarePathDrawsInWhite)
{
    // With the hardware path on and TMAP_HTL_3D_UNLIT passed, laser_draw goes through the
    // world-space quad. That call takes no colour from the caller, so the quad comes out white.
    Cmdline_nohtl = 0;
    const vec3d p0 = {-1, 0, 10}, p1 = {1, 0, 10};
    EXPECT_FLOAT_EQ(laser_draw(&p0, 2, &p1, 4, TMAP_HTL_3D_UNLIT, 0), 10.0f);
    EXPECT_EQ(flags(), TMAP_HTL_3D_UNLIT | 0x1A);
    for (const vertex &c : corners()) {
        EXPECT_EQ(c.r, 255);
        EXPECT_EQ(c.g, 255);
        EXPECT_EQ(c.b, 255);
    }
}

TEST_F(Lasers, ConsoleSwitch)
{
    // The switch starts at 1 from SetUp. Without an argument the command flips it, 1 to 0 and back
    // to 1; with one it sets the value named, whatever it was before.
    EXPECT_EQ(console_run_line("lasers"), CONSOLE_RUN_DONE);
    EXPECT_EQ(laser_enabled, 0);
    console_run_line("lasers");
    EXPECT_EQ(laser_enabled, 1);
    console_run_line("lasers false");
    EXPECT_EQ(laser_enabled, 0);
    console_run_line("lasers on");
    EXPECT_EQ(laser_enabled, 1);

    // The screen is cleared before each query so that a match can only come from that command's
    // own output.
    console_text_clear();
    console_run_line("status lasers");
    EXPECT_NE(console_screen().find("lasers is TRUE"), std::string::npos) << console_screen();
    console_text_clear();
    console_run_line("help lasers");
    EXPECT_NE(console_screen().find("Usage: lasers [bool]"), std::string::npos) << console_screen();
    EXPECT_NE(console_screen().find("Sets Lasers to true or false.  If nothing passed, then toggles it."),
              std::string::npos)
        << console_screen();

    const console_command *cmd = console_command_find("lasers");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->help, "Toggles Lasers");
}
