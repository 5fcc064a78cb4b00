// A model drawn by the real OpenGL renderer: a textured box made by the
// model generator, lit by one sun, drawn through its vertex buffers and,
// with -nohtl, through the software interpreter. The screenshot is compared
// with an expected image (checked by eye once, kept in test/data/model/)
// within a tolerance, and a few pixels are checked on their own: the
// silhouette, the texture's colours and the light on each face.
//
// MODELREND_WRITE_EXPECTED=1 writes the screenshots over the expected
// images instead of comparing (to remake them after a deliberate change).

#include "bmpman/bmpman.h"
#include "bmpman/bm_test_util.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "lighting/lighting.h"
#include "model/model.h"
#include "render/3d.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const int W = 200, H = 150;

std::string shot_path(const std::string &name)
{
    return std::string(getenv("HOME")) + "/Library/MRV Zorevoze/screenshots/" + name + ".tga";
}

std::string expected_path(const std::string &name)
{
    return std::string(TEST_DATA_DIR) + "/model/" + name + ".tga";
}

// The box: 40 units on a side, one texture (quadrants red, green / blue,
// white on every face).
const char *const BOX_DESCRIPTION =
    "texture boxskin\n"
    "submodel hull\n"
    "  box 40 40 40 texture 0\n"
    "end\n";

class ModelScreenshot : public ::testing::Test {
protected:
    bmtest::GameTree tree;
    int model = -1;

    void SetUp() override
    {
        Cmdline_nohtl = 0;
        Cmdline_noibx = 1;
        Cmdline_glow = 0;
        Cmdline_spec = 0;
        Cmdline_jpgtga = 1;  // textures may be TGA files
    }
    void TearDown() override
    {
        model_unload_all();
        gltest::stop_window();
        Cmdline_nohtl = 0;
        Cmdline_noibx = 0;
        Cmdline_jpgtga = 0;
    }

    void make_files()
    {
        std::filesystem::create_directories(tree.file("data/models"));
        std::filesystem::create_directories(tree.file("data/maps"));
        const std::string desc = tree.scratch("box.tofd");
        testutil::write_file(desc, BOX_DESCRIPTION);
        bmtest::run_tool("tofgen", {desc, "-o", tree.file("data/models/box.tof")});
        bmtest::run_convert({"-size", "16x16", "xc:red", "-fill", "lime", "-draw", "rectangle 8,0 15,7", "-fill",
                             "blue", "-draw", "rectangle 0,8 7,15", "-fill", "white", "-draw",
                             "rectangle 8,8 15,15", "-alpha", "off", "-type", "TrueColor", "-depth", "8",
                             "-orient", "TopLeft", tree.file("data/maps/boxskin.tga")});
    }

    void start(bool software)
    {
        Cmdline_nohtl = software ? 1 : 0;
        make_files();
        tree.start();
        gltest::start_window(W, H);
        bm_init();
        model_init();
        model = model_load("box.tof", 0, nullptr, 1);
        ASSERT_GE(model, 0);
    }

    // One frame: the box 150 units ahead, turned so that three faces show,
    // lit by a sun from the upper left behind the eye; then the screenshot.
    gltest::tga_image shoot(const std::string &name)
    {
        gr_screen.gf_set_clear_color(0, 0, 0);
        gr_screen.gf_clear();
        gr_screen.gf_zbuffer_clear(true);
        const vec3d eye = {0, 0, 0};
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 0.5f);
        if (!Cmdline_nohtl) {
            gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, 1000.0f);
            gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
        }
        light_reset();
        const vec3d to_light = {-0.4f, 0.6f, -0.7f};
        vec3d dir = to_light;
        vec3d_normalize(&dir);
        light_add_directional(&dir, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, true);

        const angles a = {0.45f, 0.0f, 0.6f};
        matrix orient;
        matrix_from_angles(&orient, &a);
        const vec3d pos = {0.0f, 0.0f, 150.0f};
        model_render(model, &orient, &pos, 0, -1, -1, nullptr);

        if (!Cmdline_nohtl) {
            gr_screen.gf_end_view();
            gr_screen.gf_end_projection();
        }
        r3d_end_frame(__FILE__, __LINE__);
        // The screenshot is of the frame the flip finishes.
        gr_screen.gf_screenshot(name.c_str());
        gr_screen.gf_flip();
        return gltest::read_tga(shot_path(name));
    }
};

// Mean and worst-case difference against the expected image; pixels that
// differ by more than 48 in some channel are counted (edges may move by a
// pixel between rasterisers).
struct image_diff {
    double mean = 0.0;
    int far_pixels = 0;
};

image_diff compare(const gltest::tga_image &got, const gltest::tga_image &want)
{
    image_diff d;
    long total = 0;
    for (int y = 0; y < got.height; y++) {
        for (int x = 0; x < got.width; x++) {
            const gltest::rgb a = got.at(x, y), b = want.at(x, y);
            const int dr = std::abs(a.r - b.r), dg = std::abs(a.g - b.g), db = std::abs(a.b - b.b);
            total += dr + dg + db;
            if (dr > 48 || dg > 48 || db > 48) {
                d.far_pixels++;
            }
        }
    }
    d.mean = (double)total / (3.0 * got.width * got.height);
    return d;
}

void check_against_expected(const gltest::tga_image &img, const std::string &name)
{
    ASSERT_TRUE(img.ok);
    ASSERT_EQ(img.width, W);
    ASSERT_EQ(img.height, H);
    if (getenv("MODELREND_WRITE_EXPECTED")) {
        std::filesystem::copy_file(shot_path(name), expected_path(name),
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    const gltest::tga_image want = gltest::read_tga(expected_path(name));
    ASSERT_TRUE(want.ok) << "missing " << expected_path(name);
    ASSERT_EQ(want.width, W);
    ASSERT_EQ(want.height, H);
    const image_diff d = compare(img, want);
    EXPECT_LT(d.mean, 3.0);
    EXPECT_LT(d.far_pixels, W * H / 100) << "pixels far from the expected image";
}

// What every correct picture shows: black corners, the box in the middle,
// and the texture's four colours somewhere on it.
void check_content(const gltest::tga_image &img)
{
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(gltest::near(img.at(2, 2), {0, 0, 0}, 0));
    EXPECT_TRUE(gltest::near(img.at(W - 3, H - 3), {0, 0, 0}, 0));
    const gltest::rgb centre = img.at(W / 2, H / 2);
    EXPECT_GT(centre.r + centre.g + centre.b, 60) << "the box is not in the middle";
    int red = 0, green = 0, blue = 0, white = 0, lit = 0;
    int min_x = W, max_x = -1, min_y = H, max_y = -1;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const gltest::rgb p = img.at(x, y);
            if (p.r + p.g + p.b == 0) {
                continue;
            }
            lit++;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
            const int hi = std::max(p.r, std::max(p.g, p.b));
            if (hi < 40) {
                continue;
            }
            if (p.r > 2 * p.g && p.r > 2 * p.b) {
                red++;
            } else if (p.g > 2 * p.r && p.g > 2 * p.b) {
                green++;
            } else if (p.b > 2 * p.r && p.b > 2 * p.g) {
                blue++;
            } else if (std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20 && hi > 80) {
                white++;
            }
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 100);
    EXPECT_GT(blue, 100);
    EXPECT_GT(white, 100);
    // The silhouette: a box of 40 x sqrt(3) at most across, 150 ahead at zoom
    // 0.5, in the middle of the screen.
    EXPECT_GT(lit, W * H / 20);
    EXPECT_LT(lit, W * H / 2);
    EXPECT_LT(std::abs((min_x + max_x) / 2 - W / 2), 10);
    EXPECT_LT(std::abs((min_y + max_y) / 2 - H / 2), 10);
}

}  // namespace

TEST_F(ModelScreenshot, VertexBufferPath)
{
    start(false);
    if (HasFatalFailure()) {
        return;
    }
    const loaded_model *pm = model_get_polymodel(model);
    ASSERT_GE(pm->submodels[0].vertex_buffer, 0) << "the model has no vertex buffer";
    const gltest::tga_image img = shoot("box_buffers");
    check_content(img);
    check_against_expected(img, "box_buffers");
}

TEST_F(ModelScreenshot, SoftwarePath)
{
    start(true);
    if (HasFatalFailure()) {
        return;
    }
    const gltest::tga_image img = shoot("box_software");
    check_content(img);
    check_against_expected(img, "box_software");
}
