// The control configuration screen in a real window on the bundled data
// (1024x768 interface), opened from the main hall's options screen: the
// current tab shows pressed; binding the first Targeting action to a key of
// a Ship action marks the Ship tab as holding a conflict and Accept is
// refused; Escape leaves with the pilot file as it was; binding a free key
// and accepting changes exactly that action's key in the pilot file.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Button frame colours of our art (tools/uiart): pressed and warning.
const gltest::rgb PRESSED = {0xc8, 0x32, 0x32};
const gltest::rgb WARNING = {0xa0, 0x3c, 0xb4};

// Centres of buttons of data/art/screens/controlconfig.ui at 1024x768.
const int TARGETING_TAB[2] = {102, 581};
const int SHIP_TAB[2] = {213, 581};
const int BIND[2] = {865, 35};
const int ACCEPT[2] = {967, 724};
// A point on the list's first line, left of the binding column.
const int FIRST_LINE[2] = {100, 99};

const int KEY_CODE_T = 0x14;
const int KEY_CODE_O = 0x18;

class RealWindowControlConfig : public screentest::ScreenTest {
protected:
    void start()
    {
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("mainhall_test_screen");
        start_screen(opt, "state GS_STATE_MAIN_MENU");
    }
    void click_at(const int at[2])
    {
        screen_->move(at[0], at[1]);
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
        screen_->screenshot();
    }
    bool wait_for_count(const std::string &text, int count)
    {
        for (int i = 0; i < 300 && screen_->count_in_output(text) < count; i++) {
            screen_->screenshot();
        }
        return screen_->count_in_output(text) >= count;
    }
    void open_options()
    {
        const int options = screen_->count_in_output("state GS_STATE_OPTIONS_MENU");
        screen_->key("F2");
        ASSERT_TRUE(wait_for_count("state GS_STATE_OPTIONS_MENU", options + 1)) << screen_->report();
    }
    void open_control_config()
    {
        const int before = screen_->count_in_output("state GS_STATE_CONTROL_CONFIG");
        open_options();
        const int button[2] = {705, 735};
        click_at(button);
        ASSERT_TRUE(wait_for_count("state GS_STATE_CONTROL_CONFIG", before + 1)) << screen_->report();
    }
    // Options' accept back to the main hall, which saves the pilot file.
    std::string accept_options_and_read_pilot()
    {
        const int halls = screen_->count_in_output("state GS_STATE_MAIN_MENU");
        const int accept[2] = {970, 726};
        click_at(accept);
        EXPECT_TRUE(wait_for_count("state GS_STATE_MAIN_MENU", halls + 1)) << screen_->report();
        return testutil::read_file(pilot_path());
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
    // Selects the first line and binds it to the key typed.
    void bind_first_line(const std::string &keysym)
    {
        click_at(FIRST_LINE);
        click_at(BIND);
        screen_->move(600, 700);
        EXPECT_TRUE(screen_->wait_for_colour(BIND[0], BIND[1], PRESSED, 10)) << "not binding: " << screen_->report();
        screen_->key(keysym);
        screen_->screenshot();
    }
};

TEST_F(RealWindowControlConfig, ConflictRefusedCancelKeepsPilotBindingSaved)
{
    start();
    open_options();
    const std::string pilot_before = accept_options_and_read_pilot();
    ASSERT_FALSE(pilot_before.empty()) << screen_->report();

    open_control_config();
    screen_->move(600, 700);
    EXPECT_TRUE(screen_->wait_for_colour(TARGETING_TAB[0], TARGETING_TAB[1], PRESSED, 10)) << screen_->report();

    // "a" is Forward Thrust's key: the Ship tab holds a conflict now.
    bind_first_line("a");
    EXPECT_TRUE(screen_->wait_for_colour(SHIP_TAB[0], SHIP_TAB[1], WARNING, 10)) << screen_->report();
    const int options = screen_->count_in_output("state GS_STATE_OPTIONS_MENU");
    click_at(ACCEPT);
    screen_->screenshot();
    EXPECT_EQ(screen_->count_in_output("state GS_STATE_OPTIONS_MENU"), options);

    // Cancel: the pilot file as it was.
    screen_->key("Escape");
    ASSERT_TRUE(wait_for_count("state GS_STATE_OPTIONS_MENU", options + 1)) << screen_->report();
    EXPECT_EQ(accept_options_and_read_pilot(), pilot_before);

    // A free key, accepted: one binding changes, to that key.
    open_control_config();
    bind_first_line("o");
    EXPECT_FALSE(gltest::near(screen_->screenshot().at(SHIP_TAB[0], SHIP_TAB[1]), WARNING, 12));
    click_at(ACCEPT);
    ASSERT_TRUE(wait_for_count("state GS_STATE_OPTIONS_MENU", options + 3)) << screen_->report();
    const std::string pilot_after = accept_options_and_read_pilot();
    ASSERT_EQ(pilot_after.size(), pilot_before.size());
    size_t first = std::string::npos, last = 0;
    for (size_t i = 0; i < pilot_after.size(); i++) {
        if (pilot_after[i] != pilot_before[i]) {
            first = first == std::string::npos ? i : first;
            last = i;
        }
    }
    ASSERT_NE(first, std::string::npos) << "the pilot file did not change";
    // Target Next Ship's key, T (0x0014), became O: one byte of one
    // little-endian 16-bit key code.
    EXPECT_EQ(first, last);
    EXPECT_EQ((unsigned char)pilot_before[first], KEY_CODE_T);
    EXPECT_EQ((unsigned char)pilot_after[first], KEY_CODE_O);
    EXPECT_EQ((unsigned char)pilot_after[first + 1], 0);
    EXPECT_TRUE(screen_->running()) << screen_->report();
}

}  // namespace
