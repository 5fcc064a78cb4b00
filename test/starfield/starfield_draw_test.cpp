// Drawing the sky through the recording renderer: the order of starfield_draw
// and its depth-buffer handling, stars by detail level and their tails, the
// motion dust's shell, suns with their lights, glows and flares, the
// background bitmaps, and the "stars" and "subspace_set" consoles.
#include "starfield_fixture.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "math/vecmat.h"

#include <cmath>
#include "starfield/starfield_internal.h"
#include "supernova/supernova_internal.h"

namespace {

using skytest::entry;
using skytest::SkyTest;

const char *const TABLE = "$Bitmap: Planet01\n$BitmapX: Ring01\n#end\n"
                          "$Sun: SunA\n$Sunglow: GlowA\n$SunRGBI: 1 0.5 0.25 2\n"
                          "$Flare:\n+FlareCount: 3\n$FlareTexture1: flareA\n$FlareTexture2: flareB\n"
                          "$FlareGlow1:\n+FlareTexture: 0\n+FlarePos: 0.5\n+FlareScale: 1\n"
                          "$FlareGlow2:\n+FlareTexture: 1\n+FlarePos: 1.0\n+FlareScale: 2\n"
                          "$FlareGlow3:\n+FlareTexture: 0\n+FlarePos: -0.5\n+FlareScale: 1\n#end\n#end\n#end\n";

class DrawTest : public SkyTest {
protected:
    void SetUp() override
    {
        SkyTest::SetUp();
        table("stars.tbl", TABLE);
        for (const char *n : {"Planet01", "Ring01", "SunA", "GlowA", "flareA", "flareB"}) {
            image(n);
        }
        dust({"debris01", "debris02", "debris03", "debris04"});
        start();
        open_frame();
        Detail_toggles = ~0;
    }

    // Every star straight ahead, so that all drawn ones reach the screen.
    void stars_ahead()
    {
        starfield_create_stars();
        for (star_point &sp : Star_points) {
            sp.pos = {0.001f, 0.002f, 1.0f};
            vec3d_normalize(&sp.pos);
        }
    }

    std::string console(const std::string &line)
    {
        console_text_clear();
        console_run_line(line.c_str());
        std::string out;
        for (int r = 0; r <= Console_text_row; r++) {
            out += Console_text[r];
            if (r < Console_text_row) {
                out += "\n";
            }
        }
        return out;
    }

    // Centres of the bitmaps drawn since the last clear.
    std::vector<std::pair<float, float>> bitmap_centres()
    {
        std::vector<std::pair<float, float>> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_stretch_bitmap" && c.verts.size() == 2) {
                out.push_back({(c.verts[0].sx + c.verts[1].sx) * 0.5f, (c.verts[0].sy + c.verts[1].sy) * 0.5f});
            }
        }
        return out;
    }
    float last_bitmap_width()
    {
        const recorded_call *c = recording_renderer::last("gf_stretch_bitmap");
        return c ? c->verts[1].sx - c->verts[0].sx : -1.0f;
    }
};

TEST_F(DrawTest, DrawOrderAndDepthBuffer)
{
    starfield_create_stars();
    starfield_load_dust(0);
    const starfield_list_entry sun = entry("SunA");
    const starfield_list_entry planet = entry("Planet01");
    starfield_add_sun(&sun);
    starfield_add_bitmap(&planet);
    gr_screen.gf_zbuffer_set(1);
    recording_renderer::clear();

    starfield_draw(1, 1, 1, 0, 0, flFrametime);
    const std::vector<std::string> names = recording_renderer::names();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "gf_zbuffer_get");
    EXPECT_EQ(names[1], "gf_zbuffer_set");
    EXPECT_EQ(recording_renderer::calls()[1].args[0], 0);
    // Stars, then dust, then the sun, then the bitmaps; the depth mode last.
    const auto first = [&](const std::string &n) {
        return std::find(names.begin(), names.end(), n) - names.begin();
    };
    const auto last_of = [&](const std::string &n) {
        return names.rend() - std::find(names.rbegin(), names.rend(), n) - 1;
    };
    ASSERT_LT(first("gf_line"), (long)names.size());
    EXPECT_LT(last_of("gf_line"), first("gf_set_bitmap"));  // the dust's first clip
    EXPECT_LT(first("gf_set_bitmap"), first("gf_stretch_bitmap"));
    EXPECT_LT(first("gf_stretch_bitmap"), first("gf_render_vertex_buffer"));
    EXPECT_LT(first("gf_render_vertex_buffer"), (long)names.size());
    EXPECT_EQ(names.back(), "gf_zbuffer_set");  // the saved mode back
    EXPECT_EQ(Rendering_to_env, 0);
    EXPECT_EQ(Last_stars_filled, 1);

    // Environment-map draw: no stars, no dust, no lights.
    light_reset();
    recording_renderer::clear();
    starfield_draw(1, 1, 0, 0, 1, flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_pixel") + recording_renderer::count("gf_line") +
                  recording_renderer::count("gf_vertex_line"),
              0);
    EXPECT_EQ(light_get_global_count(), 0);
    EXPECT_GE(recording_renderer::count("gf_stretch_bitmap"), 1);  // the sun

    // Without show_suns nothing of the suns or bitmaps.
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_render_vertex_buffer"), 0);
    EXPECT_EQ(recording_renderer::count("gf_stretch_bitmap"), 0);

    // A full-nebula mission draws no stars and no bitmaps.
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    recording_renderer::clear();
    starfield_draw(1, 1, 0, 0, 0, flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_line"), 0);
    EXPECT_EQ(recording_renderer::count("gf_render_vertex_buffer"), 0);
}

TEST_F(DrawTest, StarsDrawnFollowTheDetailLevel)
{
    stars_ahead();
    Num_stars = 2000;
    Cmdline_nomotiondebris = 1;
    for (int level = 0; level <= 4; level++) {
        SCOPED_TRACE(level);
        Detail.star_count = level;
        starfield_camera_cut();
        recording_renderer::clear();
        starfield_draw(1, 0, 0, 0, 0, flFrametime);
        EXPECT_EQ(recording_renderer::count("gf_line"), 2000 * level / 4);
    }
    // The mission's count is clamped to 2000.
    Num_stars = 5000;
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    EXPECT_EQ(Num_stars, 2000);
    EXPECT_EQ(recording_renderer::count("gf_line"), 2000);

    // The star toggle, and a supernova past its first stage, hide them.
    Detail_toggles &= ~DETAIL_TOGGLE_STARS;
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_line"), 0);
    Detail_toggles = ~0;
    Supernova_active = true;
    Supernova_time_total = 10.0f;
    Supernova_time_left = 2.0f;
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_line"), 0);
}

TEST_F(DrawTest, StarTailsFollowTheView)
{
    gr_screen.mode = GR_OPENGL;  // the line path the game uses
    srand(7);
    starfield_create_stars();
    Num_stars = 2000;
    Cmdline_nomotiondebris = 1;

    // The first frame after a cut: no tail, one pixel long.
    starfield_camera_cut();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    int lines = 0;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name != "gf_vertex_line") {
            continue;
        }
        lines++;
        ASSERT_EQ(c.verts.size(), 2u);
        EXPECT_FLOAT_EQ(c.verts[0].sx, c.verts[1].sx + 1.0f);
        EXPECT_FLOAT_EQ(c.verts[0].sy, c.verts[1].sy);
    }
    EXPECT_GT(lines, 100);

    // The view turns: each tail points back along the movement, no longer
    // than the maximum length allows.
    const angles turn = {0.0f, 0.0f, 0.05f};
    matrix orient;
    matrix_from_angles(&orient, &turn);
    open_frame(400, 400, &orient);
    gr_screen.mode = GR_OPENGL;
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    int long_tails = 0;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name != "gf_vertex_line") {
            continue;
        }
        const float dx = c.verts[0].sx - c.verts[1].sx;
        const float dy = c.verts[0].sy - c.verts[1].sy;
        // A turn about the vertical axis: the tails run mostly sideways, at
        // most 0.75 x 0.04 units long (6 pixels at the centre of a 400-pixel
        // canvas, up to twice that towards its edges).
        EXPECT_LE(std::fabs(dy), std::fabs(dx) + 1.0f);
        EXPECT_LE(std::fabs(dx), 14.0f);
        if (std::fabs(dx) > 2.0f) {
            long_tails++;
        }
    }
    EXPECT_GT(long_tails, 50);

    // A camera cut refills the previous positions: no tails again.
    starfield_camera_cut();
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_vertex_line") {
            EXPECT_FLOAT_EQ(c.verts[0].sx, c.verts[1].sx + 1.0f);
        }
    }

    // Neither tail nor dim: stars are one-pixel points, never lines from the
    // screen's corner.
    Star_settings.flags = 0;
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_vertex_line") {
            EXPECT_FLOAT_EQ(c.verts[0].sx, c.verts[1].sx + 1.0f);
            EXPECT_FLOAT_EQ(c.verts[0].sy, c.verts[1].sy);
        }
    }
}

TEST_F(DrawTest, DustLivesInItsShell)
{
    srand(11);
    starfield_create_stars();
    starfield_load_dust(0);
    Detail.star_count = 0;
    vec3d eye = vmd_zero_vector;
    int respawned = 0;
    for (int frame = 0; frame < 12; frame++) {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
        recording_renderer::clear();
        std::vector<vec3d> before;
        for (const dust_speck &ds : Dust_specks) {
            before.push_back(ds.pos);
        }
        starfield_draw(1, 0, 0, 0, 0, flFrametime);
        for (int i = 0; i < MAX_DUST_SPECKS; i++) {
            const dust_speck &ds = Dust_specks[i];
            if (frame > 0 && (ds.pos.x != before[i].x || ds.pos.y != before[i].y)) {
                respawned++;
            }
            if (!ds.active) {
                continue;
            }
            const float d = vec3d_dist(&ds.pos, &eye);
            // The shell is measured with the quick distance, a few per cent off.
            EXPECT_GE(d, 14.0f * 0.9f) << "speck " << i;
            EXPECT_LE(d, 60.0f * 1.1f) << "speck " << i;
            EXPECT_EQ(ds.clip, i % 4);
        }
        // Move 15 units a frame: specks fall out of the shell and respawn.
        eye.z += 15.0f;
    }
    EXPECT_GT(respawned, 200);
    EXPECT_EQ(Dust_reset, 0);

    // -nomotiondebris draws no dust.
    Cmdline_nomotiondebris = 1;
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);
}

TEST_F(DrawTest, SunLightGlowAndFlarePositions)
{
    // Straight ahead: the sun sits at the screen centre, and so does every
    // flare glow (the line through the centre has length 0).
    const starfield_list_entry ahead = entry("SunA");
    starfield_add_sun(&ahead);
    light_reset();
    recording_renderer::clear();
    starfield_draw_suns(1);
    EXPECT_EQ(Num_suns_drawn, 1);
    ASSERT_EQ(light_get_global_count(), 1);
    vec3d dir;
    light_get_global_dir(&dir, 0);
    EXPECT_NEAR(dir.z, 1.0f, 1e-5f);
    auto centres = bitmap_centres();
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_NEAR(centres[0].first, 200.0f, 0.5f);
    EXPECT_NEAR(centres[0].second, 200.0f, 0.5f);
    const float sun_width = last_bitmap_width();

    recording_renderer::clear();
    starfield_draw_sun_glow(0);
    centres = bitmap_centres();
    ASSERT_EQ(centres.size(), 4u);  // the glow and three flare glows
    for (const auto &c : centres) {
        EXPECT_NEAR(c.first, 200.0f, 1.5f);
        EXPECT_NEAR(c.second, 200.0f, 1.5f);
    }
    // The last flare glow is texture 1's: scale 2, twice the sun's radius.
    EXPECT_NEAR(last_bitmap_width(), 2.0f * sun_width, 1.0f);

    // A sun off centre: flare glows along the line through the
    // centre, at their positions.
    starfield_clear_placed();
    const starfield_list_entry off = entry("SunA", -0.2f, 0.3f);
    starfield_add_sun(&off);
    recording_renderer::clear();
    starfield_draw_sun_glow(0);
    centres = bitmap_centres();
    ASSERT_EQ(centres.size(), 4u);
    const float sx = centres[0].first, sy = centres[0].second;
    EXPECT_GT(std::fabs(sx - 200.0f), 20.0f);
    EXPECT_GT(std::fabs(sy - 200.0f), 20.0f);
    const float dx = 2.0f * (200.0f - sx), dy = 2.0f * (200.0f - sy);
    // Texture 0 first (glows 1 and 3), then texture 1 (glow 2).
    const float expected_pos[3] = {0.5f, -0.5f, 1.0f};
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(centres[i + 1].first, sx + dx * expected_pos[i], 1.5f) << i;
        EXPECT_NEAR(centres[i + 1].second, sy + dy * expected_pos[i], 1.5f) << i;
    }

    // Behind the viewer: no glow, no flare.
    starfield_clear_placed();
    const starfield_list_entry behind = entry("SunA", 0.0f, 3.14159f);
    starfield_add_sun(&behind);
    recording_renderer::clear();
    starfield_draw_suns(1);
    starfield_draw_sun_glow(0);
    EXPECT_EQ(recording_renderer::count("gf_stretch_bitmap"), 0);
    EXPECT_EQ(Num_suns_drawn, 0);

    // Index out of range, removed sun: nothing.
    starfield_remove_placed(0, 1);
    recording_renderer::clear();
    starfield_draw_sun_glow(0);
    starfield_draw_sun_glow(4);
    starfield_draw_suns(1);
    EXPECT_EQ(recording_renderer::count("gf_stretch_bitmap"), 0);
}

TEST_F(DrawTest, TheSupernovaGrowsTheSun)
{
    const starfield_list_entry ahead = entry("SunA");
    starfield_add_sun(&ahead);
    recording_renderer::clear();
    starfield_draw_suns(1);
    const float normal = last_bitmap_width();

    Supernova_active = true;
    Supernova_time_total = 10.0f;
    Supernova_time_left = 5.0f;  // halfway: 1 + 3 x 0.5
    recording_renderer::clear();
    starfield_draw_suns(1);
    EXPECT_NEAR(last_bitmap_width(), normal * 2.5f, 1.0f);

    Supernova_time_left = 0.001f;  // nearly done: 4 times
    recording_renderer::clear();
    starfield_draw_sun_glow(0);
    const recorded_call *glow = nullptr;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_stretch_bitmap") {
            glow = &c;
            break;
        }
    }
    ASSERT_NE(glow, nullptr);
    EXPECT_NEAR(glow->verts[1].sx - glow->verts[0].sx, normal * 2.0f * 4.0f, 2.0f);
}

TEST_F(DrawTest, BitmapsBlendByTransparency)
{
    const starfield_list_entry planet = entry("Planet01");
    const starfield_list_entry ring = entry("Ring01", 0, 0, 1.0f, 3, 2);
    starfield_add_bitmap(&planet);
    starfield_add_bitmap(&ring);
    recording_renderer::clear();
    starfield_draw_bitmaps(1);
    std::vector<const recorded_call *> bitmaps, renders;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_bitmap") {
            bitmaps.push_back(&c);
        } else if (c.name == "gf_render_vertex_buffer") {
            renders.push_back(&c);
        }
    }
    ASSERT_EQ(bitmaps.size(), 2u);
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(bitmaps[0]->args[1], GR_ALPHABLEND_FILTER);
    EXPECT_NEAR(bitmaps[0]->args[3], 0.9999, 1e-5);
    EXPECT_EQ(bitmaps[1]->args[1], GR_ALPHABLEND_NONE);
    EXPECT_NEAR(bitmaps[1]->args[3], 1.0, 1e-6);
    EXPECT_EQ(renders[0]->args[1], 2);   // 1 x 1: two triangles
    EXPECT_EQ(renders[1]->args[1], 12);  // 3 x 2
    EXPECT_EQ(recording_renderer::count("gf_start_instance"), 1);
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 1);

    // The planets-and-suns detail setting off: nothing.
    Detail.planets_and_suns = 0;
    recording_renderer::clear();
    starfield_draw_bitmaps(1);
    EXPECT_TRUE(recording_renderer::calls().empty());
    Detail.planets_and_suns = 1;

    // -nohtl: the perspective-bitmap path, polygons instead of the buffer.
    starfield_clear_placed();
    Cmdline_nohtl = 1;
    starfield_add_bitmap(&planet);
    recording_renderer::clear();
    starfield_draw_bitmaps(1);
    EXPECT_EQ(recording_renderer::count("gf_render_vertex_buffer"), 0);
    EXPECT_GE(recording_renderer::count("gf_textured_polygon"), 1);
}

// Which of the stars and the dust one starfield_draw reaches, per switch.
struct step_case {
    const char *name;
    void (*setup)();
    int show_stars;
    int env;
    bool stars;
    bool dust;
};

TEST_F(DrawTest, StarsAndDustFollowTheirSwitches)
{
    const step_case cases[] = {
        {"everything on", [] {}, 1, 0, true, true},
        {"stars not shown", [] {}, 0, 0, false, true},
        {"environment map", [] {}, 1, 1, false, false},
        {"star toggle off", [] { Detail_toggles &= ~DETAIL_TOGGLE_STARS; }, 1, 0, false, true},
        {"dust toggle off", [] { Detail_toggles &= ~0x4; }, 1, 0, true, false},
        {"-nomotiondebris", [] { Cmdline_nomotiondebris = 1; }, 1, 0, true, false},
        {"full nebula", [] { Mission_info.flags |= MISSION_FLAG_FULLNEB; }, 1, 0, false, true},
        {"supernova, 4 s left",
         [] {
             Supernova_active = true;
             Supernova_time_total = 10.0f;
             Supernova_time_left = 4.0f;
         },
         1, 0, true, true},
        {"supernova, 2 s left",
         [] {
             Supernova_active = true;
             Supernova_time_total = 10.0f;
             Supernova_time_left = 2.0f;
         },
         1, 0, false, false},
    };
    stars_ahead();
    starfield_load_dust(0);
    for (const step_case &c : cases) {
        SCOPED_TRACE(c.name);
        Detail_toggles = ~0;
        Cmdline_nomotiondebris = 0;
        Mission_info.flags = 0;
        supernova_level_init();
        c.setup();
        starfield_camera_cut();
        recording_renderer::clear();
        starfield_draw(c.show_stars, 0, 0, 0, c.env, flFrametime);
        EXPECT_EQ(recording_renderer::count("gf_line") > 0, c.stars);
        EXPECT_EQ(recording_renderer::count("gf_set_bitmap") > 0, c.dust);
        EXPECT_EQ(Last_stars_filled, 1);
    }

    // Dust in a full nebula with a nebula mode: fog off, faint and wide.
    supernova_level_init();
    Detail_toggles = ~0;
    Cmdline_nomotiondebris = 0;
    Mission_info.flags = MISSION_FLAG_FULLNEB;
    Neb2_render_mode = NEB2_RENDER_HTL;
    for (dust_speck &ds : Dust_specks) {
        ds.active = 0;
    }
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    const recorded_call *fog = recording_renderer::last("gf_set_fog");
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->args[0], 0);
    const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NEAR(bitmap->args[3], 0.3, 1e-6);
    for (const dust_speck &ds : Dust_specks) {
        EXPECT_TRUE(ds.size == 0.0f || ds.size == 0.5f || ds.size == 1.0f || ds.size == 1.5f) << ds.size;
    }

    // The stub renderer draws a star without a tail as a pixel.
    Mission_info.flags = 0;
    Neb2_render_mode = NEB2_RENDER_NONE;
    Cmdline_nomotiondebris = 1;
    Num_stars = 100;
    Star_settings.flags = STAR_FLAG_DIM;
    recording_renderer::clear();
    starfield_draw(1, 0, 0, 0, 0, flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_pixel"), 100);
    EXPECT_EQ(recording_renderer::count("gf_line"), 0);
}

TEST_F(DrawTest, StarsConsole)
{
    const std::string usage_head = "Usage: stars keyword\nWhere keyword can be in the following forms:\n";
    Num_stars = 700;
    std::string out = console("stars num 2001");
    EXPECT_EQ(out.rfind(usage_head.substr(0, 20), 0), 0u) << out;
    EXPECT_NE(out.find("stars num X     Sets number of stars to X.  Between 0 and 2000."), std::string::npos);
    EXPECT_EQ(Num_stars, 700);
    console("stars num -1");
    EXPECT_EQ(Num_stars, 700);
    console("stars num 2000");
    EXPECT_EQ(Num_stars, 2000);

    console("stars tail 1.5");
    EXPECT_FLOAT_EQ(Star_settings.tail, 0.75f);
    console("stars tail 0.5");
    EXPECT_FLOAT_EQ(Star_settings.tail, 0.5f);
    console("stars cap 256");
    EXPECT_FLOAT_EQ(Star_settings.cap, 75.0f);
    console("stars dim -1");
    EXPECT_FLOAT_EQ(Star_settings.dim, 7800.0f);
    console("stars len 0.1");
    EXPECT_FLOAT_EQ(Star_settings.max_length, 0.1f);
    console("stars flag aa");
    EXPECT_EQ(Star_settings.flags, STAR_FLAG_TAIL | STAR_FLAG_DIM | STAR_FLAG_ANTIALIAS);
    console("stars flag tail");
    EXPECT_EQ(Star_settings.flags, STAR_FLAG_DIM | STAR_FLAG_ANTIALIAS);
    out = console("stars bogus");
    EXPECT_NE(out.find("Usage: stars keyword"), std::string::npos);

    console("stars m0");
    EXPECT_EQ(Star_settings.flags, 0);
    EXPECT_FLOAT_EQ(Star_settings.tail, 0.0f);
    console("stars m2");
    EXPECT_EQ(Star_settings.flags, 7);
    EXPECT_FLOAT_EQ(Star_settings.dim, 20.0f);
    console("stars default");
    EXPECT_EQ(Star_settings.flags, 3);
    EXPECT_FLOAT_EQ(Star_settings.dim, 7800.0f);
    EXPECT_FLOAT_EQ(Star_settings.max_length, 0.04f);

    out = console("status stars");
    EXPECT_EQ(out, "Num_stars: 2000\nTail: 0.75\nDim: 7800.00\nCap: 75.00\nMax length: 0.04\nFlags:\n"
                   "  Tail: On\n  Dim: On\n  Antialias: Off\n\nTHESE AREN'T SAVED TO DISK, SO IF YOU TWEAK\n"
                   "THESE AND LIKE THEM, WRITE THEM DOWN!!\n");
}

TEST_F(DrawTest, SubspaceConsole)
{
    std::string out = console("subspace_set u -1");
    EXPECT_EQ(out, "Usage: subspace keyword\nWhere keyword can be in the following forms:\n"
                   "subspace u X    Where X is how fast u moves.\nsubspace v X    Where X is how fast v moves.\n"
                   "\nUse '? subspace' to see current values.\n");
    EXPECT_FLOAT_EQ(Subspace_u_speed, 0.07f);
    console("subspace_set u 0.5");
    console("subspace_set v 0.25");
    EXPECT_EQ(console("status subspace_set"), "u: 0.50\nv: 0.25\n");
    Subspace_u_speed = 0.07f;
    Subspace_v_speed = 0.05f;
}

}  // namespace
