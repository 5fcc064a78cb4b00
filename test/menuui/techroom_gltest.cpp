// The tab screens in a real window: the tab screen program run under the test
// display with the screen-test driver on the bundled data set (1024x768
// interface). The tech room shows our fighter's model turning (two
// screenshots differ in the model's area) and, on the weapons tab, our red
// laser's animation; the credits text scrolls; the cutscene viewer lists our
// first movie, plays it and comes back to the list.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const gltest::rgb SELECTED = {185, 185, 255};
const gltest::rgb LASER_RED = {255, 48, 32};

struct Rect {
    int x, y, w, h;
};

// Pixels of the rectangle whose colour differs between the two pictures.
int changed_pixels(const gltest::tga_image &a, const gltest::tga_image &b, const Rect &r)
{
    int changed = 0;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            const gltest::rgb p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) {
                changed++;
            }
        }
    }
    return changed;
}

class RealWindowTechRoom : public screentest::ScreenTest {
protected:
    void start(const std::string &state)
    {
        quit_key_ = "Escape";
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("techroom_test_screen");
        opt.env["TECH_TEST_STATE"] = state;
        // The viewer's test plays the movie: without movies the game answers
        // Return with its "Unable to play" popup, which takes the keys sent
        // before it opens.
        opt.movies = state == "cutscenes";
        if (!start_screen(opt, "screen up", 30)) {
            return;
        }
        screen_->move(1000, 20);
    }
};

TEST_F(RealWindowTechRoom, TheShipModelTurnsAndTheWeaponsTabShowsTheLaserAnimation)
{
    start("tech");
    if (IsSkipped()) {
        return;
    }
    const Rect view = {382, 158, 629, 355};
    const gltest::tga_image first = screen_->screenshot(20);
    ASSERT_TRUE(first.ok) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) { return changed_pixels(first, shot, view) > 200; }, 20))
        << screen_->report();
    // Outside the model's area the screen stays as it was.
    EXPECT_LT(changed_pixels(first, screen_->last_shot(), {700, 620, 300, 40}), 50);

    screen_->key("Tab");
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, 449, 245, 160, 120, LASER_RED, 40) > 0.005;
        },
        20))
        << screen_->report();
}

TEST_F(RealWindowTechRoom, TheCreditsTextScrolls)
{
    start("credits");
    if (IsSkipped()) {
        return;
    }
    const Rect text = {144, 507, 568, 249};
    const gltest::tga_image first = screen_->screenshot(20);
    ASSERT_TRUE(first.ok) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) { return changed_pixels(first, shot, text) > 100; }, 20))
        << screen_->report();
}

TEST_F(RealWindowTechRoom, TheViewerListsTheFirstMovieAndReturnsAfterPlayingIt)
{
    start("cutscenes");
    if (IsSkipped()) {
        return;
    }
    // The first line, selected, at the top of the list box (14, 188).
    auto first_line_lit = [](const gltest::tga_image &shot) {
        return screentest::Driver::share_near(shot, 14, 188, 100, 14, SELECTED, 30) > 0.005;
    };
    ASSERT_TRUE(screen_->wait_for_shot(first_line_lit, 20)) << screen_->report();
    screen_->key("Return");
    // Skips the movie; should the press come before the player reads keys,
    // the movie plays to its end and the list comes back all the same.
    screen_->key("Escape");
    ASSERT_TRUE(screen_->wait_for_shot(first_line_lit, 30)) << screen_->report();
    EXPECT_TRUE(screen_->running());
    EXPECT_EQ(screen_->count_in_output("Unable to play"), 0);
}

}  // namespace
