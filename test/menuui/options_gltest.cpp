// Our options screen in a real window: from the main hall F2 opens it; the
// brightness keys write "GammaD3D" into the user's settings file (a virtual
// display has no gamma ramps, and that is no error); the Detail tab's preset
// buttons move the level bars in the screenshot; Accept returns to the hall.
// Dragging the music slider changes the hall's music as OpenAL's wave output
// records it.

#include "support/screen_driver.h"
#include "support/test_util.h"
#include "support/wave_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// Level bar colours of our art (tools/uiart).
const gltest::rgb DOT_LIT = {0x46, 0xc8, 0xd2};
const gltest::rgb DOT_UNLIT = {0x2c, 0x40, 0x58};

class RealWindowOptions : public ::testing::Test {
protected:
    void start(bool wave_output = false)
    {
        const std::string skip = screentest::skip_reason();
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        screentest::Options opt;
        opt.res = 0;
        opt.program = screentest::test_program("mainhall_test_screen");
        if (wave_output) {
            wave_.apply(opt);
        }
        screen_ = std::make_unique<screentest::Driver>(opt);
        ASSERT_TRUE(screen_->started()) << screen_->report();
        ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_MAIN_MENU", 60)) << screen_->report();
    }
    void TearDown() override
    {
        if (screen_ && screen_->running()) {
            screen_->stop();
        }
    }
    // A click at a 640x480 position, held over one frame.
    void click_base(int x, int y)
    {
        screen_->move_base(x, y);
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
        screen_->screenshot();
    }
    std::string settings()
    {
        const std::string path = screen_->user_folder() + "/cv2_core.ini";
        return testutil::read_file(path);
    }

    // The level of the hall's music (our 196 Hz track) over the next second.
    double music_level_of_next_second()
    {
        const size_t from = wave_.count();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return wave_.tone_level(196.0, from, wave_.count());
    }

    screentest::WaveOutput wave_;
    std::unique_ptr<screentest::Driver> screen_;
};

TEST_F(RealWindowOptions, BrightnessPresetsAndBackToTheHall)
{
    start();
    screen_->key("F2");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_OPTIONS_MENU", 30)) << screen_->report();
    screen_->move_base(320, 470);

    screen_->key("period");
    screen_->screenshot();
    screen_->key("period");
    screen_->screenshot();
    EXPECT_NE(settings().find("GammaD3D=1.10\n"), std::string::npos) << settings();
    screen_->key("comma");
    screen_->screenshot();
    EXPECT_NE(settings().find("GammaD3D=1.05\n"), std::string::npos) << settings();
    EXPECT_TRUE(screen_->running()) << screen_->report();

    // The Detail tab: Low lights the first star dot only, Very High all five.
    click_base(200, 15);
    const int x0 = screen_->base_to_window(31), x4 = screen_->base_to_window(111);
    const int y = screen_->base_to_window(362);
    click_base(625, 84);
    EXPECT_TRUE(screen_->wait_for_colour(x4, y, DOT_UNLIT, 10)) << screen_->report();
    EXPECT_TRUE(screen_->wait_for_colour(x0, y, DOT_LIT, 10));
    click_base(625, 141);
    EXPECT_TRUE(screen_->wait_for_colour(x4, y, DOT_LIT, 10)) << screen_->report();

    click_base(600, 450);
    EXPECT_TRUE(screen_->wait_for_output("state GS_STATE_MAIN_MENU", 30)) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("state GS_STATE_MAIN_MENU"), 2);
}

// The music slider: ten dots of 19 pixels from (31, 174). Dragged to its
// first dot the hall's music (its 196 Hz tone; the hall's ambient sounds
// play on) falls silent; to its last, it plays louder than at the start.
TEST_F(RealWindowOptions, TheMusicSliderChangesTheMusicHeard)
{
    start(true);
    if (IsSkipped()) {
        return;
    }
    screen_->key("F2");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_OPTIONS_MENU", 30)) << screen_->report();
    screen_->move_base(320, 470);
    screen_->screenshot();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double at_start = music_level_of_next_second();
    ASSERT_GT(at_start, 300.0) << "the hall's music is heard";

    auto drag = [&](int from_dot, int to_dot) {
        const int y = 174 + 8;
        screen_->move_base(31 + from_dot * 19 + 9, y);
        screen_->mouse_down();
        screen_->screenshot();
        for (int dot : {(from_dot + to_dot) / 2, to_dot}) {
            screen_->move_base(31 + dot * 19 + 9, y);
            screen_->screenshot();
        }
        screen_->mouse_up();
        screen_->screenshot();
        screen_->move_base(320, 470);
        // The stream's level follows within its next buffers.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    drag(5, 0);
    const double silenced = music_level_of_next_second();
    EXPECT_LT(silenced, at_start / 10) << "at the first dot (start " << at_start << ")";
    drag(0, 9);
    const double full = music_level_of_next_second();
    EXPECT_GT(full, at_start * 1.2) << "at the last dot (start " << at_start << ")";
    EXPECT_TRUE(screen_->running()) << screen_->report();
}

}  // namespace
