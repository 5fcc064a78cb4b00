// The HUD configuration screen in a real window on the bundled data: opened
// from the main hall's options screen, a click on a gauge's picture selects
// it (the picture at full alpha in the gauge colour), the amber preset
// recolours the pictures, Save writes a new "hud_N.hcf" in the user's players folder, and
// Escape leaves with the configuration the pilot file held before; keeping
// the changes (Ctrl+Enter) puts the amber colours into the pilot file. The
// pictures show without boxes over them, and a colour file saved on the
// screen is chosen and read back in the same run.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

const gltest::rgb GREEN = {0, 255, 0};
const gltest::rgb AMBER = {255, 197, 0};
const gltest::rgb BLUE = {67, 123, 203};
// The face of a button without art (the interface kit's grey).
const gltest::rgb BUTTON_FACE = {105, 105, 105};
// A button under the pointer (tools/uiart).
const gltest::rgb HIGHLIGHT = {0xe6, 0xbe, 0x28};

// Gauge pictures of our art at 640x480 (data/art/screens/hudconfig.ui): the
// radar's and the target monitor's, each with a three-pixel outline.
struct picture {
    int x, y, w, h;
};
const picture RADAR = {317, 291, 110, 100};
const picture TARGET_MONITOR = {123, 249, 100, 100};

class RealWindowHudConfig : public screentest::ScreenTest {
protected:
    void start()
    {
        screentest::Options opt;
        opt.res = 0;
        opt.program = screentest::test_program("mainhall_test_screen");
        start_screen(opt, "state GS_STATE_MAIN_MENU");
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
    // The options screen from the main hall, then its HUD configuration
    // button.
    void open_hud_config()
    {
        const int before = screen_->count_in_output("state GS_STATE_HUD_CONFIG");
        const int options = screen_->count_in_output("state GS_STATE_OPTIONS_MENU");
        screen_->key("F2");
        ASSERT_TRUE(wait_for_count("state GS_STATE_OPTIONS_MENU", options + 1)) << screen_->report();
        click_base(536, 459);
        ASSERT_TRUE(wait_for_count("state GS_STATE_HUD_CONFIG", before + 1)) << screen_->report();
        // The pointer away from every gauge.
        screen_->move_base(600, 200);
    }
    // Options' accept back to the main hall, which saves the pilot file.
    std::string accept_options_and_read_pilot()
    {
        const int halls = screen_->count_in_output("state GS_STATE_MAIN_MENU");
        click_base(600, 450);
        EXPECT_TRUE(wait_for_count("state GS_STATE_MAIN_MENU", halls + 1)) << screen_->report();
        return testutil::read_file(pilot_path());
    }
    bool wait_for_count(const std::string &text, int count)
    {
        for (int i = 0; i < 300 && screen_->count_in_output(text) < count; i++) {
            screen_->screenshot();
        }
        return screen_->count_in_output(text) >= count;
    }
    std::string pilot_path() const
    {
        const fs::path players = fs::path(screen_->user_folder()) / "data" / "players";
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(players, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file() && it->path().stem() == "Tester") {
                return it->path();
            }
        }
        return "";
    }
    // The "hud_N.hcf" file in the user's players folder, or empty.
    std::string saved_colour_file() const
    {
        std::error_code ec;
        for (auto it = fs::directory_iterator(screen_->user_folder() + "/data/players", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind("hud_", 0) == 0 && it->path().extension() == ".hcf") {
                return it->path().string();
            }
        }
        return "";
    }
    std::string list_players() const
    {
        std::string out;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(screen_->user_folder(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            out += it->path().string() + "\n";
        }
        return out;
    }
    // The window pixel in the middle of a picture's left outline.
    int outline_x(const picture &p) const { return screen_->base_to_window(p.x) + 2; }
    int outline_y(const picture &p) const { return screen_->base_to_window(p.y + p.h / 2); }
    gltest::rgb outline_colour(const picture &p)
    {
        const gltest::tga_image shot = screen_->screenshot();
        EXPECT_TRUE(shot.ok);
        return shot.ok ? shot.at(outline_x(p), outline_y(p)) : gltest::rgb{-1, -1, -1};
    }
};

TEST_F(RealWindowHudConfig, SelectRecolourSaveAndEscape)
{
    start();
    // The pilot file as the options screen first saves it.
    screen_->key("F2");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_OPTIONS_MENU", 30)) << screen_->report();
    const std::string pilot_before = accept_options_and_read_pilot();
    ASSERT_FALSE(pilot_before.empty()) << screen_->report();

    open_hud_config();
    // Unselected, the radar's picture is drawn at part alpha over the
    // background: green, but not the full gauge colour.
    const gltest::rgb idle = outline_colour(RADAR);
    EXPECT_GT(idle.g, 80) << screen_->report();
    EXPECT_LT(idle.g, 235);
    EXPECT_LT(idle.r, 40);

    // A click on the picture selects the gauge: full alpha.
    click_base(RADAR.x + RADAR.w / 2, RADAR.y + RADAR.h / 2);
    screen_->move_base(600, 200);
    EXPECT_TRUE(screen_->wait_for_colour(outline_x(RADAR), outline_y(RADAR), GREEN, 10)) << screen_->report();
    EXPECT_FALSE(gltest::near(outline_colour(TARGET_MONITOR), GREEN, 12));

    // Amber: the selected picture in the amber colour, the others amber at
    // part alpha.
    click_base(343, 429);
    screen_->move_base(600, 200);
    EXPECT_TRUE(screen_->wait_for_colour(outline_x(RADAR), outline_y(RADAR), AMBER, 10)) << screen_->report();
    const gltest::rgb other = outline_colour(TARGET_MONITOR);
    EXPECT_GT(other.r, 100);
    EXPECT_GT(other.r, other.g);
    EXPECT_LT(other.b, 60);

    // Save with an empty name: a new "hud_N.hcf" in the user's players
    // folder, in amber.
    screen_->move_base(21, 454);
    EXPECT_TRUE(screen_->wait_for_colour(screen_->base_to_window(21), screen_->base_to_window(447), HIGHLIGHT, 10))
        << screen_->report();
    click_base(21, 454);
    std::string hcf;
    for (int i = 0; i < 20 && (hcf = saved_colour_file()).empty(); i++) {
        screen_->screenshot();
    }
    ASSERT_FALSE(hcf.empty()) << screen_->report() << list_players();
    const std::string colours = testutil::read_file(hcf);
    EXPECT_NE(colours.find("+Gauge: radar\n+RGBA: 255 197 0"), std::string::npos) << colours;

    // Escape: back on the options screen with nothing changed.
    screen_->key("Escape");
    ASSERT_TRUE(wait_for_count("state GS_STATE_OPTIONS_MENU", 3)) << screen_->report();
    const std::string pilot_after_escape = accept_options_and_read_pilot();
    EXPECT_EQ(pilot_after_escape, pilot_before);
    EXPECT_EQ(pilot_after_escape.find("\xff\xc5"), std::string::npos);

    // Kept with Ctrl+Enter, the amber colours reach the pilot file.
    open_hud_config();
    click_base(343, 429);
    screen_->key("ctrl+Return");
    ASSERT_TRUE(wait_for_count("state GS_STATE_OPTIONS_MENU", 5)) << screen_->report();
    const std::string pilot_kept = accept_options_and_read_pilot();
    EXPECT_NE(pilot_kept.find(std::string("\xff\xc5\x00", 3)), std::string::npos);
    EXPECT_TRUE(screen_->running()) << screen_->report();
}

// The region buttons take the clicks on the pictures and draw nothing of
// their own; the blue colours saved as a file come back when the file is
// chosen after the green preset, without leaving the screen.
TEST_F(RealWindowHudConfig, PicturesWithoutBoxesAndASavedFileChosenAgain)
{
    start();
    open_hud_config();
    const gltest::tga_image shot = screen_->screenshot();
    ASSERT_TRUE(shot.ok) << screen_->report();
    for (const picture &p : {RADAR, TARGET_MONITOR}) {
        // Where a 60 x 30 button would lie at the picture's corner.
        const int x = screen_->base_to_window(p.x + 4), y = screen_->base_to_window(p.y + 4);
        EXPECT_LT(screentest::Driver::share_near(shot, x, y, screen_->base_to_window(50), screen_->base_to_window(20),
                                                 BUTTON_FACE, 8),
                  0.05)
            << "a box over the picture at " << p.x << ", " << p.y;
    }

    // The radar selected, the blue preset, saved.
    click_base(RADAR.x + RADAR.w / 2, RADAR.y + RADAR.h / 2);
    click_base(343, 448);
    screen_->move_base(600, 200);
    ASSERT_TRUE(screen_->wait_for_colour(outline_x(RADAR), outline_y(RADAR), BLUE, 10)) << screen_->report();
    click_base(21, 454);
    std::string hcf;
    for (int i = 0; i < 20 && (hcf = saved_colour_file()).empty(); i++) {
        screen_->screenshot();
    }
    ASSERT_FALSE(hcf.empty()) << screen_->report() << list_players();

    // Green, then the next file until the saved one is current: blue again.
    click_base(343, 467);
    screen_->move_base(600, 200);
    ASSERT_TRUE(screen_->wait_for_colour(outline_x(RADAR), outline_y(RADAR), GREEN, 10)) << screen_->report();
    bool blue = false;
    for (int i = 0; i < 4 && !blue; i++) {
        click_base(300, 462);
        screen_->move_base(600, 200);
        blue = screen_->wait_for_colour(outline_x(RADAR), outline_y(RADAR), BLUE, 3);
    }
    EXPECT_TRUE(blue) << "the saved colours never came back: " << screen_->report();
    EXPECT_TRUE(screen_->running()) << screen_->report();
}

}  // namespace
