// Our campaign's "nw-depot" played headless by the mission runner through
// the whole flight frame, watched in what the frame draws:
// - the wingman status gauge: Alpha wing arrives through the mission's own
//   arrival code, the HUD draws its three ships in the lone wing's diamond,
//   a laser bolt that strikes Alpha 2 through the collision code makes its
//   dot flash, and Alpha 3's death marks its dot dead;
// - the mission's title, shown by its "show-subtitle" formula a second in,
//   fading in and out over the scene and gone after its time.
#include "support/mission_runner.h"
#include "support/recording_renderer.h"

#include "bmpman/bmpman.h"
#include "camera/camera.h"
#include "graphics/font.h"
#include "cfile/cfile.h"
#include "globalincs/alphacolors.h"
#include "hud/hud.h"
#include "hud/hudwingmanstatus.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

// The dots the gauge drew in one frame: where, which frame of "wingman4"
// and the colour current then.
struct dot {
    int x, y, frame;
    int r, g, b, alpha;
};

class DepotFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        input_ = std::make_unique<missionrunner::FlightInput>();
        ASSERT_TRUE(input_->ok()) << SDL_GetError();
        runner.use_bundled_data();
        ASSERT_TRUE(runner.start("nw-depot.cv2", 1)) << runner.report_text();
        runner.set_full_frames(true);
    }
    void TearDown() override { input_.reset(); }
    // One flight frame; the dots the HUD drew in it (and the texts drawn,
    // when asked for).
    std::vector<dot> frame(std::vector<drawn_text> *texts = nullptr)
    {
        std::vector<dot> dots;
        const int first = bm_load_animation("wingman4", nullptr, nullptr, 1, CF_TYPE_ANY);
        recording_renderer::clear();
        runner.step(1);
        for (const drawn_bitmap &b : recording_renderer::bitmaps()) {
            if (!b.section && first >= 0 && (b.bitmap == first || b.bitmap == first + 1)) {
                dots.push_back({b.x, b.y, b.bitmap - first, b.r, b.g, b.b, b.alpha});
            }
        }
        if (texts) {
            *texts = recording_renderer::texts();
        }
        return dots;
    }
    // The dot drawn at a slot's place of the lone wing's diamond, or null.
    static const dot *at_slot(const std::vector<dot> &dots, int slot)
    {
        int x = 0, y = 0;
        hud_wingman_dot_position(1, HUD_WINGMAN_MAX_WINGS - 1, slot, &x, &y);
        for (const dot &d : dots) {
            if (d.x == x && d.y == y) {
                return &d;
            }
        }
        return nullptr;
    }
    static ship *ship_named(const char *name)
    {
        const int n = ship_find_by_name(name, 0);
        return n >= 0 ? &Ships[n] : nullptr;
    }

    std::unique_ptr<missionrunner::FlightInput> input_;
    MissionRunner runner;
};

TEST_F(DepotFlight, AlphasShipsShowFlashWhenHitAndAreMarkedDead)
{
    // Alpha came in at the start: each ship has its wing's gauge slot in
    // wing order.
    const char *const names[] = {"Alpha 1", "Alpha 2", "Alpha 3"};
    for (int k = 0; k < 3; k++) {
        const ship *s = ship_named(names[k]);
        ASSERT_NE(s, nullptr) << names[k];
        EXPECT_EQ(s->wing_status_wing, 0) << names[k];
        EXPECT_EQ(s->wing_status_pos, k) << names[k];
    }

    // The gauge draws three live dots in the diamond, in the gauge's colour.
    std::vector<dot> dots;
    for (int i = 0; i < 10; i++) {
        dots = frame();
    }
    ASSERT_EQ(dots.size(), 3u) << runner.report_text();
    hud_gauge_set_color(HUD_GAUGE_WINGMEN_STATUS, -1);
    const color normal = gr_screen.current_color;
    hud_gauge_set_color(HUD_GAUGE_WINGMEN_STATUS, -3);
    const color bright = gr_screen.current_color;
    ASSERT_NE(normal.alpha, bright.alpha);
    for (int k = 0; k < 3; k++) {
        const dot *d = at_slot(dots, k);
        ASSERT_NE(d, nullptr) << "slot " << k;
        EXPECT_EQ(d->frame, 0) << "slot " << k;
        EXPECT_EQ(d->alpha, normal.alpha) << "slot " << k;
    }

    // A bolt fired at Alpha 2 from close by strikes it in the next frames:
    // its dot turns bright and back while the others stay as they were.
    const int alpha2 = ship_find_by_name("Alpha 2", 0);
    ASSERT_GE(alpha2, 0);
    object *target = &obj_array[Ships[alpha2].objnum];
    const int laser = weapon_class_lookup_by_name("Red Laser");
    ASSERT_GE(laser, 0);
    const float hull_before = target->hull_strength + obj_get_shield_strength(target);
    vec3d from = target->pos;
    from.z -= target->radius + 12.0f;
    const int bolt = weapon_create(&from, &vmd_identity_matrix, laser, OBJ_INDEX(player_obj));
    ASSERT_GE(bolt, 0);
    int bright_frames = 0, normal_frames = 0;
    for (int i = 0; i < 45; i++) {
        dots = frame();
        const dot *hit = at_slot(dots, 1);
        ASSERT_NE(hit, nullptr);
        bright_frames += hit->alpha == bright.alpha ? 1 : 0;
        normal_frames += hit->alpha == normal.alpha ? 1 : 0;
        const dot *other = at_slot(dots, 2);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->alpha, normal.alpha) << "frame " << i;
    }
    EXPECT_LT(target->hull_strength + obj_get_shield_strength(target), hull_before) << "the bolt did not strike";
    EXPECT_GT(bright_frames, 5) << "no flash";
    EXPECT_GT(normal_frames, 5) << "the flash does not blink";
    // 1.4 s after the hit the flash is over.
    for (int i = 0; i < 20; i++) {
        dots = frame();
    }
    ASSERT_NE(at_slot(dots, 1), nullptr);
    EXPECT_EQ(at_slot(dots, 1)->alpha, normal.alpha);

    // Alpha 3 dies: its dot becomes the dead mark, in red.
    const int alpha3 = ship_find_by_name("Alpha 3", 0);
    ASSERT_GE(alpha3, 0);
    ship_kill(&obj_array[Ships[alpha3].objnum], nullptr, 1.0f, 0);
    for (int i = 0; i < 300 && ship_find_by_name("Alpha 3", 0) >= 0; i++) {
        frame();
    }
    dots = frame();
    const dot *dead = at_slot(dots, 2);
    ASSERT_NE(dead, nullptr) << runner.report_text();
    EXPECT_EQ(dead->frame, 1);
    EXPECT_EQ(dead->r, alpha_color_red.red);
    EXPECT_EQ(dead->g, alpha_color_red.green);
    EXPECT_EQ(dead->b, alpha_color_red.blue);
    ASSERT_NE(at_slot(dots, 0), nullptr);
    EXPECT_EQ(at_slot(dots, 0)->frame, 0);
}

// The title comes a second in, centred across the screen 96 pixels down,
// fades in over a second, holds for four and fades out over one more; then
// it is no longer drawn.
TEST_F(DepotFlight, TheMissionsTitleIsShownOverTheScene)
{
    const char *const title = "Depot 1, on the border line";
    struct seen {
        float time;
        int x, y, alpha;
    };
    std::vector<seen> shown;
    while (runner.time() < 9.0f) {
        std::vector<drawn_text> texts;
        frame(&texts);
        for (const drawn_text &t : texts) {
            if (t.text == title) {
                shown.push_back({runner.time(), t.x, t.y, t.alpha});
            }
        }
    }
    ASSERT_FALSE(shown.empty()) << "the title was never drawn";
    int w = 0;
    gr_get_string_size(&w, nullptr, title);
    for (const seen &s : shown) {
        EXPECT_EQ(s.x, (gr_screen.max_w - w) / 2);
        EXPECT_EQ(s.y, 96);
    }
    EXPECT_NEAR(shown.front().time, 1.0f, 0.1f);
    EXPECT_NEAR(shown.back().time, 7.0f, 0.1f);
    EXPECT_LT(shown.front().alpha, 40) << "it fades in";
    EXPECT_LT(shown.back().alpha, 40) << "it fades out";
    int full = 0;
    for (const seen &s : shown) {
        full += s.alpha == 255 ? 1 : 0;
    }
    EXPECT_NEAR(full / 30.0f, 4.0f, 0.2f) << "seconds at full strength";
}

}  // namespace
