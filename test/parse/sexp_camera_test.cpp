// Camera, subtitle, fade-out and time-compression operators through formulas
// read, checked and evaluated by the real mission language on the action
// world ("Alpha 1" at the origin, "Enemy 1" 1000 m ahead, "Beta 1" still to
// arrive), with the level's "Free" camera made by the camera module and
// stepped over frames by it.
#include "parse/sexp_action_fixture.h"
#include "parse/sexp_eval_test_util.h"

#include "camera/camera.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "mission/missionlog.h"
#include "support/warning_sink.h"
#include "corvessan2/frametime_internal.h"

#include <cmath>
#include <string>

namespace {

using sexpaction::ActionWorldTest;

class SexpCamera : public ActionWorldTest {
protected:
    void SetUp() override
    {
        world.tree().write("data/maps/face.tga", bmtest::header_text(16, 16, 16));
        ActionWorldTest::SetUp();
        fresh();
    }
    void TearDown() override
    {
        subtitles_close();
        cameras_close();
        Viewer_mode = 0;
        hud_set_visible(1);
        Fade_type = FI_NONE;
        game_reset_time_compression();
        game_set_time_compression_lock(0);
        ActionWorldTest::TearDown();
    }
    // A new level's cameras, no subtitles, the player's view with the HUD.
    void fresh()
    {
        subtitles_close();
        cameras_close();
        cameras_level_start();
        sexp_init();
        reset_facts();
        Viewer_mode = 0;
        hud_set_visible(1);
        Fade_type = FI_NONE;
        Fade_time = 0.0f;
        gr_create_tint(&Fade_tint, 0.0f, 0.0f, 0.0f, 100.0f);
        game_reset_time_compression();
        game_set_time_compression_lock(0);
    }
    // Frames of the camera module, 10 per second.
    static void step_seconds(float seconds)
    {
        for (int i = 0; i < (int)std::lround(seconds * 10.0f); i++) {
            cameras_step_all(0.1f);
        }
    }
    static void expect_vec(const vec3d &v, float x, float y, float z, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(v.x, x, tolerance);
        EXPECT_NEAR(v.y, y, tolerance);
        EXPECT_NEAR(v.z, z, tolerance);
    }
    static bool camera_took_view() { return (Viewer_mode & VM_FREECAMERA) && current_camera == free_camera; }
    const subtitle &last_subtitle()
    {
        EXPECT_FALSE(subtitles.empty());
        return subtitles.back();
    }

    testutil::WarningRecorder warnings;
};

TEST_F(SexpCamera, ACutsceneMovesTheFreeCameraOverTime)
{
    ASSERT_NE(free_camera, nullptr);
    // The position jumps at once, whatever the time arguments say.
    run("( set-camera-position 100 0 -200 5000 1000 )");
    EXPECT_TRUE(camera_took_view());
    EXPECT_EQ(Hud_visible, 0);
    expect_vec(free_camera->pos, 100.0f, 0.0f, -200.0f);

    // A turn to heading 90 over two seconds: halfway there after one, done
    // after two.
    run("( set-camera-rotation 0 0 90 2000 500 )");
    step_seconds(1.0f);
    EXPECT_GT(free_camera->orient.fvec.x, 0.1f);
    EXPECT_LT(free_camera->orient.fvec.x, 0.99f);
    step_seconds(1.0f);
    expect_vec(free_camera->orient.fvec, 1.0f, 0.0f, 0.0f);

    // Facing a point turns at once without times.
    run("( set-camera-facing 100 0 800 )");
    expect_vec(free_camera->orient.fvec, 0.0f, 0.0f, 1.0f);

    // Facing a ship over a second: "Enemy 1" is at (0, 0, 1000).
    run("( set-camera-position 0 0 0 )");
    run("( set-camera-rotation 0 0 90 )");
    hud_set_visible(1);
    run("( set-camera-facing-object \"Enemy 1\" 1000 )");
    EXPECT_EQ(Hud_visible, 1);  // the HUD is left as it is
    step_seconds(1.0f);
    expect_vec(free_camera->orient.fvec, 0.0f, 0.0f, 1.0f);

    // "reset-camera" gives the view back.
    run("( reset-camera )");
    EXPECT_FALSE(Viewer_mode & VM_FREECAMERA);
    EXPECT_EQ(Hud_visible, 1);
}

TEST_F(SexpCamera, FacingWarnings)
{
    ASSERT_NE(free_camera, nullptr);
    // Facing its own position: the camera takes the view but does not turn.
    run("( set-camera-position 10 20 30 )");
    run("( set-camera-rotation 0 0 90 )");
    hud_set_visible(1);
    Viewer_mode = 0;
    warnings.clear();
    run("( set-camera-facing 10 20 30 )");
    EXPECT_EQ(warnings.count("Camera tried to point to self"), 1) << warnings.joined();
    EXPECT_TRUE(camera_took_view());
    EXPECT_EQ(Hud_visible, 0);
    expect_vec(free_camera->orient.fvec, 1.0f, 0.0f, 0.0f);

    // A departed ship: only the warning.
    fresh();
    ship_leaves(enemy1, 5.0, SEF_DEPARTED);
    warnings.clear();
    run("( set-camera-facing-object \"Enemy 1\" )", true);
    EXPECT_TRUE(warnings.contains("Camera tried to face destroyed/departed object Enemy 1")) << warnings.joined();
    EXPECT_FALSE(Viewer_mode & VM_FREECAMERA);

    // A ship still to arrive: nothing at all.
    fresh();
    warnings.clear();
    run("( set-camera-facing-object \"Beta 1\" )");
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    EXPECT_FALSE(Viewer_mode & VM_FREECAMERA);
    expect_vec(free_camera->orient.fvec, 0.0f, 0.0f, 1.0f);
}

TEST_F(SexpCamera, SubtitlesTakeTheirDefaultsAndColourRules)
{
    struct row {
        const char *formula;
        int red, green, blue;
        float fade;
        bool center_x, center_y;
    };
    static const row rows[] = {
        // Four arguments: white, uncentred, no fade.
        {"( show-subtitle 10 20 \"Hello\" 3000 )", 255, 255, 255, 0.0f, false, false},
        {"( show-subtitle 10 20 \"Hello\" 3000 \"\" 500 ( true ) ( false ) 100 300 )", 255, 255, 255, 0.5f, true,
         false},
        // Red given: green and blue default to 255 each... unless given.
        {"( show-subtitle 10 20 \"Hello\" 3000 \"\" 0 ( false ) ( false ) 100 0 0 )", 0, 0, 255, 0.0f, false,
         false},
        {"( show-subtitle 10 20 \"Hello\" 3000 \"\" 0 ( false ) ( true ) 100 12 34 56 )", 12, 34, 56, 0.0f,
         false, true},
        // A centre flag counts only when it is the operator "true" itself.
        {"( show-subtitle 10 20 \"Hello\" 3000 \"\" 0 ( not ( false ) ) ( true ) )", 255, 255, 255, 0.0f, false,
         true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.formula);
        fresh();
        run(r.formula);
        ASSERT_EQ(subtitles.size(), 1u);
        const subtitle &s = last_subtitle();
        EXPECT_EQ(s.text_color.red, r.red);
        EXPECT_EQ(s.text_color.green, r.green);
        EXPECT_EQ(s.text_color.blue, r.blue);
        EXPECT_EQ(s.text_color.alpha, 255);
        EXPECT_FLOAT_EQ(s.display_time, 3.0f);
        EXPECT_FLOAT_EQ(s.fade_time, r.fade);
        ASSERT_EQ(s.lines.size(), 1u);
        EXPECT_EQ(s.lines[0], "Hello");
        if (!r.center_x) {
            EXPECT_EQ(s.text_x, 10);
        }
        if (!r.center_y) {
            EXPECT_EQ(s.text_y, 20);
        }
    }
    // The image by name; an empty name gives none.
    fresh();
    run("( show-subtitle 10 20 \"Hello\" 3000 \"face\" )");
    EXPECT_STREQ(last_subtitle().image_filename, "face");
    EXPECT_GE(last_subtitle().image_id, 0);
    fresh();
    run("( show-subtitle 10 20 \"Hello\" 3000 \"\" )");
    EXPECT_STREQ(last_subtitle().image_filename, "");
    EXPECT_LT(last_subtitle().image_id, 0);

    // Subtitles are appended in order.
    fresh();
    run("( show-subtitle 0 0 \"One\" 1000 )");
    run("( show-subtitle 0 0 \"Two\" 1000 )");
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[0].lines[0], "One");
    EXPECT_EQ(subtitles[1].lines[0], "Two");
}

TEST_F(SexpCamera, FadeOutAndTimeCompression)
{
    struct fade_row {
        const char *formula;
        int type;
        float time;
        float red, green, blue, alpha;
    };
    static const fade_row rows[] = {
        {"( fade-out )", FI_NONE, 0.0f, 0.0f, 0.0f, 0.0f, 255.0f},
        {"( fade-out 2000 2 )", FI_FADEOUT, 2.0f, 255.0f, 0.0f, 0.0f, 100.0f},
        {"( fade-out 1000 1 )", FI_FADEOUT, 1.0f, 255.0f, 255.0f, 255.0f, 100.0f},
        {"( fade-out 1000 9 )", FI_FADEOUT, 1.0f, 0.0f, 0.0f, 0.0f, 100.0f},
        // No time: fully dark in the colour at once.
        {"( fade-out 0 2 )", FI_NONE, 0.0f, 255.0f, 0.0f, 0.0f, 255.0f},
    };
    for (const fade_row &r : rows) {
        SCOPED_TRACE(r.formula);
        fresh();
        run(r.formula);
        EXPECT_EQ(Fade_type, r.type);
        EXPECT_FLOAT_EQ(Fade_time, r.time);
        EXPECT_FLOAT_EQ(Fade_tint.red, r.red);
        EXPECT_FLOAT_EQ(Fade_tint.green, r.green);
        EXPECT_FLOAT_EQ(Fade_tint.blue, r.blue);
        EXPECT_FLOAT_EQ(Fade_tint.alpha, r.alpha);
    }

    // Half speed at once, then double speed at once, locked.
    fresh();
    run("( set-time-compression 200 0 50 )");
    EXPECT_EQ(time_compression, 2 * F1_0);
    EXPECT_EQ(time_compression_target, 2 * F1_0);
    EXPECT_EQ(time_compression_locked, 1);

    // From half speed to double speed over two seconds.
    fresh();
    run("( set-time-compression 200 2000 50 )");
    EXPECT_EQ(time_compression, F1_0 / 2);
    EXPECT_EQ(time_compression_target, 2 * F1_0);
    EXPECT_NEAR(f2fl(time_compression_rate), 0.75f, 1e-3f);
    EXPECT_EQ(time_compression_locked, 1);

    // "reset-time-compression" unlocks it at normal speed.
    run("( reset-time-compression )");
    EXPECT_EQ(time_compression, F1_0);
    EXPECT_EQ(time_compression_locked, 0);
}

TEST_F(SexpCamera, HelpRowsForEveryOperator)
{
    sexptest::expect_help_rows({"set-camera-position", "set-camera-rotation", "set-camera-facing",
                                "set-camera-facing-object", "show-subtitle", "fade-out", "set-time-compression"});
}

}  // namespace
