// The pilot selection screen and the barracks in the real program on the
// bundled data set, under the test display with the screen-test driver, at
// the 1024x768 interface. A first run on an empty HOME takes a typed
// callsign at once and lands in our main hall with the pilot file written;
// a second run on the same HOME lists that pilot, and a click on it and on
// Select does the same; the barracks reached from the hall shows the
// pilot's statistics and portrait, and the portrait's next button changes
// the picture.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

const char *const USER_FOLDER = "Library/MRV Zorevoze";

// The closed barracks door's panel on the deck, and the door's place
// (640x480 layout, data/art/mainhall.sh).
const gltest::rgb DOOR_PANEL = {0x26, 0x34, 0x4a};
const int DOOR_X = 40, DOOR_Y = 150, DOOR_W = 90, DOOR_H = 190;

// 1024x768 places of the screens (code/menuui/playermenu.cpp, barracks.cpp).
const int LIST_X = 183, LIST_Y = 186;
const int SELECT_CX = 810, SELECT_CY = 361;
const int PORTRAIT_X = 782, PORTRAIT_Y = 58, PORTRAIT_W = 160, PORTRAIT_H = 120;
const int NEXT_PORTRAIT_CX = 982, NEXT_PORTRAIT_CY = 248;
const int STATS_X = 42, STATS_Y = 351, STATS_W = 330, STATS_H = 200;

class RealWindowPilotScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string skip = screentest::skip_reason();
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        std::filesystem::create_directories(home() + "/" + USER_FOLDER);
        testutil::write_file(home() + "/" + USER_FOLDER + "/cv2_core.ini",
                             "[Default]\nVideocardCv2core=OGL -(1024x768)x16 bit\n\n");
    }
    void TearDown() override
    {
        if (screen_ && screen_->running()) {
            screen_->stop();
        }
    }
    std::string home() const { return home_.path() + "/home"; }
    std::string pilot_file(const std::string &name) const
    {
        return home() + "/" + USER_FOLDER + "/data/players/single/" + name;
    }
    // Starts the game on the shared HOME (the previous run ends first).
    void start()
    {
        if (screen_) {
            screen_->stop();
        }
        screentest::Options opt;
        opt.res = 1;
        opt.env = {{"HOME", home()}};
        screen_ = std::make_unique<screentest::Driver>(opt);
        ASSERT_TRUE(screen_->started()) << screen_->report();
    }
    bool wait_for_file(const std::string &path, int timeout_s)
    {
        for (int i = 0; i < timeout_s * 10; i++) {
            if (std::filesystem::exists(path)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    int win640(int v) const { return v * 1024 / 640; }
    bool in_main_hall()
    {
        screen_->move(win640(620), win640(10));
        return screen_->wait_for_colour(win640(DOOR_X + 12), win640(DOOR_Y + 30), DOOR_PANEL, 60, 16);
    }
    // A click held over a frame (region menus and buttons see the press).
    void click_at(int x, int y)
    {
        screen_->move(x, y);
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
    }
    // Pixels of the rectangle that differ between two shots.
    static int changed(const gltest::tga_image &a, const gltest::tga_image &b, int x, int y, int w, int h)
    {
        int n = 0;
        for (int j = y; j < y + h; j++) {
            for (int i = x; i < x + w; i++) {
                n += !gltest::near(a.at(i, j), b.at(i, j), 8);
            }
        }
        return n;
    }

    testutil::TempDir home_;
    std::unique_ptr<screentest::Driver> screen_;
};

TEST_F(RealWindowPilotScreens, FirstRunSecondRunAndBarracks)
{
    // First run: no pilot, the callsign box takes keys at once.
    start();
    ASSERT_TRUE(screen_->screenshot(60).ok) << screen_->report();
    screen_->type("Maverick");
    screen_->key("Return");
    ASSERT_TRUE(wait_for_file(pilot_file("Maverick.pl2"), 30)) << screen_->report();
    ASSERT_TRUE(in_main_hall()) << screen_->report();

    // Second run: the pilot is listed; click it, then Select.
    start();
    ASSERT_TRUE(screen_->screenshot(60).ok) << screen_->report();
    click_at(LIST_X + 10, LIST_Y + 4);
    click_at(SELECT_CX, SELECT_CY);
    ASSERT_TRUE(in_main_hall()) << screen_->report();

    // The barracks: statistics and portrait; the next portrait changes it.
    click_at(win640(DOOR_X + DOOR_W / 2), win640(DOOR_Y + DOOR_H / 2));
    const bool shown = screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            return !gltest::near(shot.at(win640(DOOR_X + 12), win640(DOOR_Y + 30)), DOOR_PANEL, 16) &&
                   screentest::Driver::share_near(shot, STATS_X, STATS_Y, STATS_W, STATS_H, {105, 105, 105}, 10) >
                       0.002;
        },
        60);
    ASSERT_TRUE(shown) << screen_->report();
    const gltest::tga_image before = screen_->last_shot();
    click_at(NEXT_PORTRAIT_CX, NEXT_PORTRAIT_CY);
    const bool switched = screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            return changed(before, shot, PORTRAIT_X, PORTRAIT_Y, PORTRAIT_W, PORTRAIT_H) > PORTRAIT_W * PORTRAIT_H / 4;
        },
        30);
    EXPECT_TRUE(switched) << screen_->report();
}

}  // namespace
