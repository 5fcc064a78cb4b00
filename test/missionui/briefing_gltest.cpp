// The road into our first mission in a real window: the briefing screen
// program runs "sm-picket" under the test display with the screen-test
// driver at the 1024x768 interface, OpenAL writing what it plays to a wave
// file. The command briefing shows its first stage's animation and voice;
// Continue leads to the briefing, whose map and text are drawn, the text
// growing line by line; the keys and the stage buttons move between the
// stages; a click on a map icon opens the close-up with its model turning;
// Commit enters the mission.

#include "support/screen_driver.h"
#include "support/test_util.h"
#include "support/wave_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

// States of the game's state machine.
const int STATE_GAME_PLAY = 2;
const int STATE_BRIEFING = 10;

// Our art: the briefing's map frame (art/briefing_screen.sh), the command
// briefing animation's ship (cb_picket), the white of the stage text.
const gltest::rgb MAP_FRAME = {0x5a, 0x78, 0xa0};
const gltest::rgb PICKET_HULL = {0xe6, 0x6e, 0x28};

// 1024x768 places: the command briefing's animation (200 x 120 centred on
// 394, 573), the briefing's text box and the close-up's viewport.
const int ANIM_X = 294, ANIM_Y = 513, ANIM_W = 200, ANIM_H = 120;
const int TEXT_X = 46, TEXT_Y = 637, TEXT_W = 630, TEXT_H = 120;
const int VIEW_X = 337, VIEW_Y = 253, VIEW_W = 345, VIEW_H = 252;

// Pixels of the rectangle well brighter than the box's dark background.
int bright_pixels(const gltest::tga_image &shot, int x, int y, int w, int h)
{
    int n = 0;
    for (int py = y; py < y + h; py++) {
        for (int px = x; px < x + w; px++) {
            const gltest::rgb c = shot.at(px, py);
            if (c.r + c.g + c.b > 240) {
                n++;
            }
        }
    }
    return n;
}

// Pixels that differ between two shots in the rectangle.
int changed_pixels(const gltest::tga_image &a, const gltest::tga_image &b, int x, int y, int w, int h)
{
    int n = 0;
    for (int py = y; py < y + h; py++) {
        for (int px = x; px < x + w; px++) {
            const gltest::rgb p = a.at(px, py), q = b.at(px, py);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                n++;
            }
        }
    }
    return n;
}

// The value after "<key> " on the last line of the output starting so.
std::string last_line_with(const std::string &out, const std::string &key)
{
    std::string found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            found = line;
        }
    }
    return found;
}

class RealWindowBriefing : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("briefing_test_screen");
        wave_.apply(opt);
        if (!start_screen(opt, "screen up")) {
            return;
        }
        screen_->move(1010, 760);
    }

    bool heard_tone(double freq) const { return wave_.heard_tone(freq); }
    // Polls the output until text occurs at least n times.
    bool wait_count(const std::string &text, int n, int timeout_s)
    {
        for (int i = 0; i < timeout_s * 20; i++) {
            if (screen_->count_in_output(text) >= n) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // A press held over a frame and then released.
    void click(int x, int y)
    {
        screen_->move(x, y);
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
        screen_->screenshot();
        screen_->move(1010, 760);
    }

    screentest::WaveOutput wave_;
};

TEST_F(RealWindowBriefing, FromTheCommandBriefingThroughTheBriefingIntoTheMission)
{
    if (IsSkipped()) {
        return;
    }
    // The command briefing: our animation of the picket ship plays, the
    // stage's voice (a 262 Hz tone) is heard after the text's 2 s.
    ASSERT_TRUE(screen_->wait_for_output("cmd stage 0 anim cb_picket.ani", 60)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, ANIM_X, ANIM_Y, ANIM_W, ANIM_H, PICKET_HULL, 30) > 0.005;
        },
        30))
        << screen_->report();
    ASSERT_TRUE(wait_count("voice done", 1, 30)) << screen_->report();
    EXPECT_TRUE(heard_tone(262.0)) << "the command briefing's voice on the wave output";

    // Continue (Ctrl+Enter) leads to the briefing.
    screen_->key("ctrl+Return");
    ASSERT_TRUE(screen_->wait_for_output("state " + std::to_string(STATE_BRIEFING), 30)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("brief stage 0", 30)) << screen_->report();

    // The text grows line by line: the first shots hold fewer of its pixels
    // than the last; the map's frame is drawn around the map.
    int first_text = -1, last_text = -1;
    for (int i = 0; i < 40 && screen_->count_in_output("stage shown") == 0; i++) {
        const gltest::tga_image shot = screen_->screenshot();
        ASSERT_TRUE(shot.ok) << screen_->report();
        const int n = bright_pixels(shot, TEXT_X, TEXT_Y, TEXT_W, TEXT_H);
        if (first_text < 0) {
            first_text = n;
        }
        last_text = n;
    }
    ASSERT_TRUE(screen_->wait_for_output("stage shown", 30)) << screen_->report();
    const gltest::tga_image shown = screen_->screenshot();
    ASSERT_TRUE(shown.ok);
    last_text = bright_pixels(shown, TEXT_X, TEXT_Y, TEXT_W, TEXT_H);

    EXPECT_GT(last_text, 200) << "the stage text";
    EXPECT_LT(first_text, last_text) << "the text is revealed over time";
    EXPECT_GT(screentest::Driver::share_near(shown, 29, 235, 890, 2, MAP_FRAME, 20), 0.5) << "the map's frame";

    // The stage keys and buttons: Right, the previous-stage button, Shift+
    // Right (a jump through the transition) and Shift+Left.
    screen_->key("Right");
    ASSERT_TRUE(screen_->wait_for_output("brief stage 1", 20)) << screen_->report();
    click(47 + 17, 187 + 16);
    ASSERT_TRUE(wait_count("brief stage 0", 2, 20)) << screen_->report();
    screen_->key("shift+Right");
    ASSERT_TRUE(screen_->wait_for_output("brief stage 3", 20)) << screen_->report();
    screen_->key("shift+Left");
    ASSERT_TRUE(wait_count("brief stage 0", 3, 20)) << screen_->report();

    // Stage 2 (after two steps) has our jump point: a click on it opens the
    // close-up, whose model turns between two shots.
    screen_->key("Right");
    ASSERT_TRUE(wait_count("brief stage 1", 2, 20));
    screen_->key("Right");
    ASSERT_TRUE(screen_->wait_for_output("brief stage 2", 20));
    ASSERT_TRUE(screen_->wait_for_output("icon 1 33 ", 30)) << screen_->report();
    int x = 0, y = 0, w = 0, h = 0, n = 0, type = 0;
    ASSERT_EQ(sscanf(last_line_with(screen_->output(), "icon 1 ").c_str(), "icon %d %d %d %d %d %d", &n, &type, &x,
                     &y, &w, &h),
              6);
    click(x + w / 2, y + h / 2);
    ASSERT_TRUE(screen_->wait_for_output("closeup jump node", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("heading", 20)) << screen_->report();
    const gltest::tga_image a = screen_->screenshot();
    const std::string heading_a = last_line_with(screen_->output(), "heading");
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            return changed_pixels(a, shot, VIEW_X, VIEW_Y, VIEW_W, VIEW_H) > 50;
        },
        20))
        << "the close-up's model turns";
    // The heading is printed every ten frames, so a shot can change before
    // the next line comes: wait for a line with another heading.
    bool turned = false;
    for (int i = 0; i < 20 * 20 && !turned; i++) {
        turned = last_line_with(screen_->output(), "heading") != heading_a;
        if (!turned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(turned) << "the close-up's heading stays " << heading_a;

    // The stage's voice (a 330 Hz tone) plays 2 s into its text.
    ASSERT_TRUE(wait_count("voice done", 2, 30)) << screen_->report();
    EXPECT_TRUE(heard_tone(330.0)) << "the briefing stage's voice on the wave output";

    // Commit enters the mission: the game-play state's first frame replaces
    // the briefing's picture.
    screen_->key("ctrl+Return");
    ASSERT_TRUE(screen_->wait_for_output("state " + std::to_string(STATE_GAME_PLAY) + "\n", 60))
        << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("game shot", 60)) << screen_->report();
    const gltest::tga_image game = gltest::read_tga(screen_->user_folder() + "/screenshots/gameplay.tga");
    ASSERT_TRUE(game.ok);
    EXPECT_LT(screentest::Driver::share_near(game, 29, 235, 890, 2, MAP_FRAME, 20), 0.1) << "no briefing map";
    EXPECT_LT(bright_pixels(game, TEXT_X, TEXT_Y, TEXT_W, TEXT_H), last_text / 2) << "no briefing text";
}

}  // namespace
