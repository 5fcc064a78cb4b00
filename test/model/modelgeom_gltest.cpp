// Submodel vertex buffers on a real driver: the model file reader builds the
// buffer through the OpenGL renderer, whose copy holds the merged vertices,
// and the quad's index list draws the quad where it lies.

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/gropengltnl.h"
#include "model/model.h"
#include "render/3d.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include "chunk_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

const int W = 64, H = 64;

// The temporary directories are members, so they outlive TearDown, which still needs to leave and
// close what lies in them. SetUp builds the order that TearDown undoes: files, file layer, window,
// bitmaps, models.
class ModelBuffersGL : public ::testing::Test {
protected:
    testutil::ScopedHome home;
    testutil::TempDir prog;
    testutil::TempDir scratch;
    std::string old_cwd;

    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        old_cwd = cwd;
        unsetenv("CV2_DATA_ROOT");
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        Cmdline_nohtl = 0;
        // With 1 here no index cache file is read or written, so the buffers come from the model
        // file itself. Cmdline_nohtl has to be 0, since with 1 a submodel gets no vertex buffer at
        // all.
        Cmdline_noibx = 1;
        const std::string models = prog.path() + "/game/data/models";
        std::filesystem::create_directories(models);
        std::filesystem::create_directories(home.path() + "/Library/MRV Zorevoze");
        const std::string desc = scratch.file("plain.tofd");
        testutil::write_file(desc, chunktest::plain_fixture());
        auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/tofgen",
                                       {desc, "-o", models + "/plain.tof"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        // The executable named here is not created; its path matters for the directory, prog/game,
        // which holds data/models. The model is already there when the file layer starts.
        ASSERT_EQ(cfile_init((prog.path() + "/game/cv2.exe").c_str()), 0);
        gltest::start_window(W, H);
        bm_init();
        model_init();
        model_unload_all();
    }
    void TearDown() override
    {
        // Models go first, while the window they were loaded under still exists.
        model_unload_all();
        gltest::stop_window();
        cfile_exit();
        Cmdline_noibx = 0;
        if (chdir(old_cwd.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << old_cwd;
        }
    }
};

}  // namespace

TEST_F(ModelBuffersGL, QuadIndexListDrawsTheQuad)
{
    int n = model_load("plain.tof", 0, nullptr, 1);
    ASSERT_GE(n, 0);
    const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
    ASSERT_GE(sm->vertex_buffer, 0);
    const opengl_vertex_buffer *vb = opengl_get_vertex_buffer(sm->vertex_buffer);
    ASSERT_NE(vb, nullptr);
    // Three vertices of the triangle and four of the quad, whose six corners repeat two. The
    // stride is eight floats of 4 bytes: 2 + 3 + 3.
    EXPECT_EQ(vb->vertex_count, 7);
    EXPECT_EQ(vb->stride, 32);  // u, v, normal, position
    ASSERT_EQ(sm->buffer_count, 2);
    const buffer_data &quad = sm->buffers[1];
    ASSERT_EQ(quad.texture, 3);

    // A red texture; the eye looking along +z at the quad (x and y 0..1, z 1).
    std::vector<ubyte> texels(4 * 4 * 4, 0);
    // Four bytes a texel, with red at byte 2 and alpha at byte 3; blue and green stay 0.
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i + 2] = 255;
        texels[i + 3] = 255;
    }
    const int red = bm_create(32, 4, 4, texels.data(), 0);
    ASSERT_GE(red, 0);
    const vec3d eye = {0.5f, 0.5f, -1.0f};
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
    // The angle is in radians, half of pi. The quad lies 2 from the eye, between the near plane at
    // 0.5 and the far one at 100.
    gr_screen.gf_set_projection(1.5707963f, 1.0f, 0.5f, 100.0f);
    gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    gr_screen.gf_zbuffer_clear(true);
    // Without lighting the texture's red reaches the screen unshaded, and without culling the
    // quad's winding does not matter.
    gr_screen.gf_set_lighting(false, false);
    gr_screen.gf_set_bitmap(red, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_set_cull(false);
    gr_screen.gf_set_vertex_buffer(sm->vertex_buffer);
    gr_screen.gf_render_vertex_buffer(0, (int)quad.triangle_count, quad.index_list, TMAP_FLAG_TEXTURED);
    std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    gr_screen.gf_end_view();
    gr_screen.gf_end_projection();
    r3d_end_frame(__FILE__, __LINE__);

    // At depth 2 the 90-degree view spans 4 units: the unit quad fills the
    // middle quarter of the screen.
    auto at = [&](int x, int y) { return pixels[(size_t)(y * W + x)]; };
    // 64 pixels over 4 units is 16 a unit, so the quad covers 24 to 40 on both axes. 26 and 38 lie
    // inside, 4 and 60 outside in the cleared black.
    EXPECT_TRUE(gltest::near(at(W / 2, H / 2), {255, 0, 0})) << at(W / 2, H / 2).r;
    EXPECT_TRUE(gltest::near(at(W / 2 - 6, H / 2 - 6), {255, 0, 0}));
    EXPECT_TRUE(gltest::near(at(W / 2 + 6, H / 2 + 6), {255, 0, 0}));
    EXPECT_TRUE(gltest::near(at(4, 4), {0, 0, 0}));
    EXPECT_TRUE(gltest::near(at(W - 4, H - 4), {0, 0, 0}));
}
