// The sky's two model draws through the recording renderer: the subspace
// tunnel (the bundled tunnel models, outer then inner, each with its own
// texture scroll, depth buffering off, the glow frame from the flicker
// table) and the background model (drawn or not, and with which nebula mode,
// per flag combination of starfield_draw; its forced texture).
#include "starfield_fixture.h"

#include "model/model.h"
#include "model/modelrender.h"
#include "model/modelthrust.h"

#include <cmath>
#include <filesystem>
#include "starfield/starfield_internal.h"

namespace {

using skytest::SkyTest;

// Triangles of the bundled tubes: 16 and 12 faces of two triangles each.
const int OUTER_TRIANGLES = 32;
const int INNER_TRIANGLES = 24;
const float OUTER_RADIUS = 60.0f;
const float TWO_PI = 6.2831855f;

// What one vertex-buffer draw saw, gathered from the log in order.
struct buffer_seen {
    int bitmap = -1;
    int blend = -1;
    float alpha = 0.0f;
    int zbuffer = -1;
    int cull = -1;
    int triangles = 0;
    int tmap_flags = 0;
    bool panning = false;
    float pan_v = 0.0f;
};

// The depth-buffer slots keep a mode of their own, so that what starfield_draw
// saves and restores can be seen (the recording renderer always answers 0).
int Zbuffer_mode = 0;
int (*Recorded_zbuffer_get)() = nullptr;
int (*Recorded_zbuffer_set)(int) = nullptr;

int tracked_zbuffer_get()
{
    Recorded_zbuffer_get();
    return Zbuffer_mode;
}

int tracked_zbuffer_set(int mode)
{
    Recorded_zbuffer_set(mode);
    const int previous = Zbuffer_mode;
    Zbuffer_mode = mode;
    return previous;
}

class SkyModelTest : public SkyTest {
protected:
    void SetUp() override
    {
        SkyTest::SetUp();
        Cmdline_nomotiondebris = 1;
        flFrametime = 0.0f;
    }
    void TearDown() override
    {
        model_unload_all();
        Model_texture_scroll = {0, 0.0f, 0.0f, 255, 255, 255};
        Subspace_offset_u = Subspace_offset_u_inner = Subspace_offset_v = Subspace_glow_time = 0.0f;
        Subspace_u_speed = 0.07f;
        Subspace_v_speed = 0.05f;
        flFrametime = 0.0f;
        SkyTest::TearDown();
    }

    // The bundled tunnel models, their texture and glow, a background model
    // (a box around the eye textured "bgsky") and a second texture to force.
    void start_with_models(bool nohtl = false)
    {
        namespace fs = std::filesystem;
        Cmdline_nohtl = nohtl ? 1 : 0;
        fs::create_directories(tree.file("data/models"));
        for (const char *name : {"subspace_big.tof", "subspace_small.tof"}) {
            const fs::path bundled = fs::path(TEST_BINARY_DIR) / "data" / "models" / name;
            ASSERT_TRUE(fs::exists(bundled)) << bundled << " (build the game_data target)";
            fs::copy_file(bundled, tree.file(std::string("data/models/") + name));
        }
        const std::string desc = tree.scratch("skybox.tofd");
        testutil::write_file(desc, "texture bgsky\nsubmodel sky\n  box 200 200 200\nend\n");
        bmtest::run_tool("tofgen", {desc, "-o", tree.file("data/models/skybox.tof")});
        for (const char *n : {"subspace_tunnel", "SunGlow01", "bgsky", "bgforced"}) {
            image(n);
        }
        start(false);
        model_init();
        Recorded_zbuffer_get = gr_screen.gf_zbuffer_get;
        Recorded_zbuffer_set = gr_screen.gf_zbuffer_set;
        gr_screen.gf_zbuffer_get = tracked_zbuffer_get;
        gr_screen.gf_zbuffer_set = tracked_zbuffer_set;
        open_frame();
    }

    // Draws with the depth buffer on (mode 1) and the eye at eye.
    void draw(int show_stars, int show_subspace, int env = 0, const vec3d &eye = {0, 0, 0})
    {
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
        Zbuffer_mode = 1;
        recording_renderer::clear();
        starfield_draw(show_stars, 0, 0, show_subspace, env, flFrametime);
    }

    // Every buffer draw of the log with the state current at it.
    static std::vector<buffer_seen> buffers()
    {
        std::vector<buffer_seen> out;
        buffer_seen now;
        now.zbuffer = 1;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap") {
                now.bitmap = (int)c.args[0];
                now.blend = (int)c.args[1];
                now.alpha = (float)c.args[3];
            } else if (c.name == "gf_zbuffer_set") {
                now.zbuffer = (int)c.args[0];
            } else if (c.name == "gf_set_cull") {
                now.cull = (int)c.args[0];
            } else if (c.name == "gf_set_texture_panning") {
                now.pan_v = (float)c.args[1];
                now.panning = c.args[2] != 0;
            } else if (c.name == "gf_render_vertex_buffer") {
                now.triangles = (int)c.args[1];
                now.tmap_flags = (int)c.args[2];
                out.push_back(now);
            }
        }
        return out;
    }
};

TEST_F(SkyModelTest, TunnelDrawsOuterThenInnerWithTheirScrollAndNoDepth)
{
    start_with_models();
    Subspace_offset_u = 0.25f;
    Subspace_offset_u_inner = 0.5f;
    Subspace_offset_v = 0.1f;
    Subspace_glow_time = 0.2f;
    flFrametime = 0.1f;
    const vec3d eye = {3.0f, 4.0f, 5.0f};
    draw(0, 1, 0, eye);

    ASSERT_GE(Subspace_model_outer, 0);
    ASSERT_GE(Subspace_model_inner, 0);
    ASSERT_GE(Subspace_glow_bitmap, 0);
    const float u = 0.25f + 0.1f * 0.07f;
    const float u_inner = 0.5f + 0.1f * 0.07f * 3.0f;
    const float v = 0.1f + 0.1f * 0.05f;
    EXPECT_FLOAT_EQ(Subspace_offset_u, u);
    EXPECT_FLOAT_EQ(Subspace_offset_u_inner, u_inner);
    EXPECT_FLOAT_EQ(Subspace_offset_v, v);

    // Outer tube first, then the inner one, each scrolled by its own offset,
    // blended with the full alpha and drawn without the depth buffer.
    const std::vector<buffer_seen> seen = buffers();
    ASSERT_EQ(seen.size(), 2u);
    const int texture = bm_load("subspace_tunnel");
    const int triangles[2] = {OUTER_TRIANGLES, INNER_TRIANGLES};
    const float pan[2] = {1.0f - u, 1.0f - u_inner};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i == 0 ? "outer" : "inner");
        EXPECT_EQ(seen[i].triangles, triangles[i]);
        EXPECT_EQ(seen[i].bitmap, texture);
        EXPECT_EQ(seen[i].blend, GR_ALPHABLEND_FILTER);
        EXPECT_FLOAT_EQ(seen[i].alpha, 1.0f);
        EXPECT_EQ(seen[i].zbuffer, 0);
        EXPECT_TRUE(seen[i].panning);
        EXPECT_FLOAT_EQ(seen[i].pan_v, pan[i]);
    }

    // The texture translation is switched on for each tube and reset after
    // it, before the next one.
    std::vector<float> enabled;
    bool on = false;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name != "gf_set_texture_panning") {
            continue;
        }
        if (c.args[2] != 0) {
            EXPECT_FALSE(on) << "a tube's translation was still on";
            enabled.push_back((float)c.args[1]);
        }
        on = c.args[2] != 0;
    }
    EXPECT_FALSE(on);
    ASSERT_EQ(enabled.size(), 2u);
    EXPECT_FLOAT_EQ(enabled[0], pan[0]);
    EXPECT_FLOAT_EQ(enabled[1], pan[1]);

    // Both tubes sit at the eye, turned about the view axis by the v offset,
    // the inner one the other way.
    std::vector<const recorded_call *> instances;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_start_instance") {
            instances.push_back(&c);
        }
    }
    ASSERT_GE(instances.size(), 2u);
    const float banks[2] = {v * TWO_PI, -v * TWO_PI};
    for (int i = 0; i < 2; i++) {
        const recorded_call &c = *instances[(size_t)i * instances.size() / 2];
        EXPECT_NEAR(c.args[0], eye.x, 1e-4);
        EXPECT_NEAR(c.args[1], eye.y, 1e-4);
        EXPECT_NEAR(c.args[2], eye.z, 1e-4);
        const angles a = {0.0f, banks[i], 0.0f};
        matrix m;
        matrix_from_angles(&m, &a);
        EXPECT_NEAR(c.args[3], m.rvec.x, 1e-4) << i;
        EXPECT_NEAR(c.args[4], m.rvec.y, 1e-4) << i;
    }

    // The glow of the thruster state is "SunGlow01" at the flicker value of
    // frame 4 (0.3 s x 15); the scroll is off again and the depth mode back.
    EXPECT_EQ(Model_thruster_state.primary_glow_bitmap, Subspace_glow_bitmap);
    EXPECT_FLOAT_EQ(Model_thruster_state.glow_length_factor, Flicker_noise[4]);
    EXPECT_EQ(Model_texture_scroll.enabled, 0);
    EXPECT_EQ(Zbuffer_mode, 1);
    EXPECT_EQ(recording_renderer::calls().back().name, "gf_zbuffer_set");
}

struct glow_case {
    const char *name;
    float glow_time;
    float frame_time;
    int env;
    float time_after;
    int frame;
};

TEST_F(SkyModelTest, GlowTimeAndOffsetsOverFrames)
{
    start_with_models();
    const glow_case cases[] = {
        {"plain step", 0.2f, 0.1f, 0, 0.3f, 4},
        {"past one second", 0.5f, 0.6f, 0, 0.1f, 1},
        {"whole seconds dropped", 3.5f, 0.25f, 0, 0.75f, 11},
        {"last frame", 0.99f, 0.0f, 0, 0.99f, 14},
        {"past 100 starts over", 99.95f, 0.1f, 0, 0.0f, 0},
        {"negative held at zero", -5.0f, 0.1f, 0, 0.0f, 0},
        {"environment map", 0.5f, 0.1f, 1, 0.5f, 0},
    };
    for (const glow_case &c : cases) {
        SCOPED_TRACE(c.name);
        Subspace_glow_time = c.glow_time;
        Subspace_offset_u = 0.5f;
        Subspace_offset_u_inner = 0.5f;
        Subspace_offset_v = 0.5f;
        flFrametime = c.frame_time;
        draw(0, 1, c.env);
        EXPECT_NEAR(Subspace_glow_time, c.time_after, 1e-5f);
        EXPECT_FLOAT_EQ(Model_thruster_state.glow_length_factor, Flicker_noise[c.frame]);
        if (c.env) {
            EXPECT_FLOAT_EQ(Subspace_offset_u, 0.5f);
            EXPECT_FLOAT_EQ(Subspace_offset_u_inner, 0.5f);
            EXPECT_FLOAT_EQ(Subspace_offset_v, 0.5f);
        }
        EXPECT_EQ(buffers().size(), 2u);
    }

    // An offset that passes 1 drops by 1.
    Subspace_offset_u = 0.99f;
    Subspace_offset_u_inner = 0.9f;
    Subspace_offset_v = 0.98f;
    flFrametime = 1.0f;
    draw(0, 1);
    EXPECT_NEAR(Subspace_offset_u, 0.06f, 1e-5f);
    EXPECT_NEAR(Subspace_offset_u_inner, 0.11f, 1e-5f);
    EXPECT_NEAR(Subspace_offset_v, 0.03f, 1e-5f);
}

TEST_F(SkyModelTest, TunnelWithoutHardwareTransformScrollsItsPolygons)
{
    start_with_models(true);
    Subspace_offset_u = 0.25f;
    Subspace_offset_u_inner = 0.5f;
    draw(0, 1);

    EXPECT_EQ(recording_renderer::count("gf_set_texture_panning"), 0);
    EXPECT_EQ(recording_renderer::count("gf_render_vertex_buffer"), 0);
    // The tube's u runs 0..1 around it: scrolled, the outer tube's corners
    // lie in 0.75..1.75 and the inner's in 0.5..1.5.
    int outer = 0, inner = 0;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name != "gf_textured_polygon" || c.verts.empty()) {
            continue;
        }
        const vertex &first = c.verts[0];
        const bool is_outer = std::hypot(first.x, first.y) > 0.9f * OUTER_RADIUS;
        const float shift = is_outer ? 0.75f : 0.5f;
        (is_outer ? outer : inner)++;
        for (const vertex &v : c.verts) {
            EXPECT_GE(v.u, shift - 1e-4f) << (is_outer ? "outer" : "inner");
            EXPECT_LE(v.u, shift + 1.0f + 1e-4f) << (is_outer ? "outer" : "inner");
        }
    }
    EXPECT_GT(outer, 0);
    EXPECT_GT(inner, 0);
    EXPECT_EQ(Model_texture_scroll.enabled, 0);
    EXPECT_EQ(Zbuffer_mode, 1);
}

struct background_case {
    const char *name;
    int render_mode;
    int show_stars;
    int show_subspace;
    bool drawn;
    bool fogged;  // drawn under the mission's nebula mode rather than 0
};

TEST_F(SkyModelTest, BackgroundModelPerFlagCombination)
{
    start_with_models();
    starfield_set_background_model("skybox.tof", nullptr);
    ASSERT_GE(Background_model, 0);
    const int own_texture = bm_load("bgsky");
    // A full-nebula mission, so that the nebula mode in force shows as fog.
    Mission_info.flags |= MISSION_FLAG_FULLNEB;

    const background_case cases[] = {
        {"no nebula, stars", NEB2_RENDER_NONE, 1, 0, true, false},
        {"no nebula, no stars", NEB2_RENDER_NONE, 0, 0, true, false},
        {"no nebula, subspace only", NEB2_RENDER_NONE, 0, 1, false, false},
        {"no nebula, stars and subspace", NEB2_RENDER_NONE, 1, 1, true, false},
        {"model nebula, stars", NEB2_RENDER_POF, 1, 0, true, false},
        {"hardware nebula, stars", NEB2_RENDER_HTL, 1, 0, true, false},
        {"polygon nebula, stars", NEB2_RENDER_POLY, 1, 0, true, true},
        {"polygon nebula, stars and subspace", NEB2_RENDER_POLY, 1, 1, false, false},
        {"plain nebula, no stars", NEB2_RENDER_LAME, 0, 0, true, true},
        {"plain nebula, subspace", NEB2_RENDER_LAME, 1, 1, false, false},
    };
    for (const background_case &c : cases) {
        SCOPED_TRACE(c.name);
        Neb2_render_mode = c.render_mode;
        draw(c.show_stars, c.show_subspace);
        EXPECT_EQ(Neb2_render_mode, c.render_mode);  // restored
        std::vector<buffer_seen> sky;
        for (const buffer_seen &b : buffers()) {
            if (b.bitmap == own_texture) {
                sky.push_back(b);
            }
        }
        ASSERT_EQ(sky.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            // Blended, no culling, no depth buffer.
            EXPECT_EQ(sky[0].blend, GR_ALPHABLEND_FILTER);
            EXPECT_FLOAT_EQ(sky[0].alpha, 1.0f);
            EXPECT_EQ(sky[0].cull, 0);
            EXPECT_EQ(sky[0].zbuffer, 0);
            EXPECT_EQ((sky[0].tmap_flags & MODEL_TMAP_FLAG_FOG) != 0, c.fogged);
        }
        EXPECT_EQ(Zbuffer_mode, 1);
    }
}

TEST_F(SkyModelTest, BackgroundModelAtTheEyeWithItsForcedTexture)
{
    start_with_models();
    starfield_set_background_model("skybox.tof", "bgforced");
    ASSERT_GE(Background_model, 0);
    ASSERT_GE(Background_model_texture, 0);
    const vec3d eye = {10.0f, -20.0f, 30.0f};
    draw(1, 0, 0, eye);
    std::vector<buffer_seen> seen = buffers();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bitmap, Background_model_texture);
    const recorded_call *at = nullptr;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_start_instance") {
            at = &c;
            break;
        }
    }
    ASSERT_NE(at, nullptr);
    EXPECT_NEAR(at->args[0], eye.x, 1e-4);
    EXPECT_NEAR(at->args[1], eye.y, 1e-4);
    EXPECT_NEAR(at->args[2], eye.z, 1e-4);
    EXPECT_NEAR(at->args[3], 1.0, 1e-5);  // identity orientation
    EXPECT_NEAR(at->args[7], 1.0, 1e-5);

    // The forced texture does not outlive the draw: another model drawn after
    // it shows its own.
    recording_renderer::clear();
    model_render(Background_model, &vmd_identity_matrix, &eye, MRF_NO_ZBUFFER);
    seen = buffers();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bitmap, bm_load("bgsky"));

    // Replacing the model with none draws nothing in its place.
    starfield_set_background_model("", nullptr);
    EXPECT_EQ(Background_model, -1);
    EXPECT_EQ(Background_model_texture, -1);
    draw(1, 0);
    EXPECT_TRUE(buffers().empty());
}

}  // namespace
