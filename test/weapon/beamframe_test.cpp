// The game's scene pass draws the beams of a bundled mission with the frame's
// own time: a firing beam's section textures scroll by the section's
// translation times the time of each drawn frame.
#include "support/mission_runner.h"
#include "support/recording_renderer.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "math/vecmat.h"
#include "weapon/beam.h"
#include "weapon/beam_internal.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A beam past its warm-up and its first firing frame (which draws nothing).
beam_instance *drawn_beam()
{
    for (beam_instance *b = Beams_active.next; b && b != &Beams_active; b = b->next) {
        if (b->warmup_end == -1 && b->warmdown_end == -1 && !(b->state_flags & BEAM_BETWEEN_SHOTS) &&
            b->time_left < b->time_total - 0.05f && b->time_left > 0.5f) {
            return b;
        }
    }
    return nullptr;
}

TEST(BeamFrame, TheSceneScrollsBeamSectionsByTheFrameTime)
{
    missionrunner::MissionRunner runner;
    runner.use_bundled_data();
    ASSERT_TRUE(runner.start("nw-strike.cv2"));
    // The capital ships free their beams a few seconds in.
    runner.run_until([] { return drawn_beam() != nullptr; }, 60.0f);
    beam_instance *b = drawn_beam();
    ASSERT_NE(b, nullptr);
    const beam_params &bp = Weapon_classes[b->weapon_class].beam;
    ASSERT_GE(bp.section_count, 1);
    beam_section_params &sec = Weapon_classes[b->weapon_class].beam.sections[0];
    ASSERT_NE(sec.translation, 0.0f);
    // The runner reads the tables before it reads images: the section gets
    // its bundled texture now, and gives it back at the end.
    const int table_texture = sec.texture;
    sec.texture = bm_load("beam_glow");
    ASSERT_GE(sec.texture, 0);

    // The eye off to the side of the beam's middle, looking at it.
    vec3d mid, across, eye, view;
    vec3d_avg(&mid, &b->start_pos, &b->end_pos);
    const vec3d up = {0.0f, 1.0f, 0.0f};
    vec3d beam_dir;
    vec3d_normalized_dir(&beam_dir, &b->end_pos, &b->start_pos);
    vec3d_cross(&across, &beam_dir, &up);
    vec3d_normalize_quiet(&across);
    vec3d_scale_add(&eye, &mid, &across, 1500.0f);
    vec3d_normalized_dir(&view, &mid, &eye);
    matrix orient;
    matrix_from_vectors(&orient, &view, nullptr, nullptr);

    const screen_info saved_screen = gr_screen;
    const float saved_frametime = flFrametime;
    recording_renderer::install();
    // The u of the section's first corner in a scene drawn with frame_time;
    // NaN when the section was not drawn.
    auto section_u = [&](float frame_time) {
        flFrametime = frame_time;
        recording_renderer::clear();
        game_render_frame(&eye, &orient);
        bool ours = false;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap" && !c.args.empty()) {
                const int frames = sec.frames > 1 ? sec.frames : 1;
                ours = (int)c.args[0] >= sec.texture && (int)c.args[0] < sec.texture + frames;
            } else if (ours && c.name == "gf_textured_polygon" && c.verts.size() == 4) {
                return c.verts[0].u;
            }
        }
        return NAN;
    };
    const float u0 = section_u(0.25f);
    const float u1 = section_u(0.25f);
    const float u2 = section_u(0.5f);
    const float u3 = section_u(0.0f);
    flFrametime = saved_frametime;
    gr_screen = saved_screen;
    sec.texture = table_texture;

    ASSERT_TRUE(std::isfinite(u0) && std::isfinite(u1) && std::isfinite(u2) && std::isfinite(u3));
    EXPECT_NEAR(u1 - u0, sec.translation * 0.25f, 1e-3f);
    EXPECT_NEAR(u2 - u1, sec.translation * 0.5f, 1e-3f);
    EXPECT_NEAR(u3 - u2, 0.0f, 1e-3f);
}

}  // namespace
