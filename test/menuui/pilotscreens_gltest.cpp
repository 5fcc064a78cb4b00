// End to end: the built program on the bundled data, its pilot screens driven
// through the window with keys and clicks. A new player types a call sign
// and lands in the main hall; a later run lists that pilot and selects it;
// the barracks shows the pilot and its portrait buttons change the picture.
#include "support/game_window.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace gamewin;

const char *const CALLSIGN = "Tester";

// Without the input grab the program reads the pointer where the display
// puts it; grabbed, it follows only the pointer's movements.
std::vector<std::string> game_args()
{
    // The start-up movie has its own test.
    return {"-window", "-nograb", "-nomovies"};
}

std::map<std::string, std::string> game_env(const std::string &home)
{
    return {
        {"HOME", home},
        {"CV2_DATA_ROOT", ""},
        {"SDL_VIDEODRIVER", ""},
        {"ALSOFT_DRIVERS", "null"},
    };
}

// The pilot file the program wrote for the call sign, or empty.
std::string pilot_file(const std::string &home)
{
    const fs::path players = fs::path(home) / USER_FOLDER / "data" / "players";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(players, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().stem() == CALLSIGN) {
            return it->path();
        }
    }
    return "";
}

std::string wait_for_pilot_file(GameProcess &game, const std::string &home, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::string file;
    while ((file = pilot_file(home)).empty() && Clock::now() < end && game.running()) {
        pause_ms(200);
    }
    return file;
}

// The main hall below its animated corner, once any new-user tip is closed
// (Enter takes the popup's first choice). The door under the pointer opens.
void expect_main_hall(GameProcess &game, const std::string &window, const std::string &shot_path)
{
    const Rect hall = {0, 300, 1024, 468};
    double best = 0;
    // First the hall, perhaps under the tip's popup.
    wait_for_look(game, window, shot_path, "2_MainHall1.pcx", hall, 0.5, 60, &best);
    ASSERT_GE(best, 0.5) << "not the main hall: " << game.report();
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "Return"});
    // The pointer off every door and away from the tool tips.
    xdotool({"mousemove", "--window", window, "1000", "300"});
    wait_for_look(game, window, shot_path, "2_MainHall1.pcx", hall, 0.85, 30, &best);
    EXPECT_GE(best, 0.85) << "the main hall stayed covered: " << game.report();
}

size_t pixels_changed(const Picture &a, const Picture &b, const Rect &r)
{
    if (a.w != b.w || a.h != b.h || a.rgb.empty()) {
        return 0;
    }
    size_t changed = 0;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            changed += memcmp(a.at(x, y), b.at(x, y), 3) != 0;
        }
    }
    return changed;
}

// On an empty HOME: the pilot screen with the call-sign box active; the
// call sign typed and Enter write the pilot file and open the main hall.
void new_pilot_to_main_hall(GameProcess &game, const std::string &window, const std::string &home,
                            const std::string &shot_path)
{
    const Rect whole = {0, 0, 1024, 768};
    double best = 0;
    wait_for_look(game, window, shot_path, "2_ChoosePilot.pcx", whole, 0.8, 60, &best);
    ASSERT_GE(best, 0.8) << "not the pilot screen: " << game.report();

    // With no pilot the call-sign box takes the keys at once (once the
    // screen has finished coming up).
    std::string why;
    ASSERT_FALSE(wait_until_settled(game, window, shot_path, 30, &why).rgb.empty()) << why;
    xdotool({"windowfocus", "--sync", window});
    xdotool({"type", "--delay", "60", CALLSIGN});
    xdotool({"key", "Return"});
    const std::string file = wait_for_pilot_file(game, home, 30);
    ASSERT_FALSE(file.empty()) << "no pilot file was written: " << game.report();
    expect_main_hall(game, window, shot_path);
}

bool tools_present()
{
    return access(XDOTOOL, X_OK) == 0 && access(IMPORT, X_OK) == 0;
}

// A fresh HOME for the program and a file for the window's captures.
class RealWindowPilots : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY")) {
            GTEST_SKIP() << "needs an X display";
        }
        if (!tools_present()) {
            GTEST_SKIP() << "needs xdotool and ImageMagick";
        }
        fs::create_directories(home);
    }
    testutil::TempDir dir;
    const std::string home = dir.file("home");
    const std::string shot_path = dir.file("display.png");
    const Rect whole = {0, 0, 1024, 768};
};

}  // namespace

TEST_F(RealWindowPilots, ANewPilotIsTypedInAndALaterRunSelectsIt)
{

    {
        SCOPED_TRACE("first run");
        GameProcess game(game_args(), game_env(home), dir.file("game1.log"));
        const std::string window = wait_for_window(game, 60);
        ASSERT_FALSE(window.empty()) << "no window: " << game.report();
        new_pilot_to_main_hall(game, window, home, shot_path);
        ASSERT_FALSE(HasFatalFailure());
        double best = 0;
        std::string why;

        // The barracks door of the hall.
        click_at(window, 136, 400);
        const Picture barracks =
            wait_for_look(game, window, shot_path, "2_Barracks.pcx", whole, 0.7, 60, &best);
        ASSERT_GE(best, 0.7) << "not the barracks: " << game.report();
        // Let the screen finish drawing before the button.
        const Picture before = wait_until_settled(game, window, shot_path, 30, &why);
        ASSERT_FALSE(before.rgb.empty()) << "the screen never settled: " << why;

        // The next-portrait button changes the pilot's picture.
        click_at(window, 958 + 24, 229 + 19);
        const Picture next = wait_until_settled(game, window, shot_path, 30, &why);
        ASSERT_FALSE(next.rgb.empty()) << "the screen never settled: " << why << ": " << game.report();
        EXPECT_GT(pixels_changed(before, next, whole), 400u) << "the portrait did not change";
        game.stop();
    }

    for (int attempt = 0;; attempt++) {
        SCOPED_TRACE("second run");
        {
            GameProcess game(game_args(), game_env(home), dir.file("game2.log"));
            const std::string window = wait_for_window(game, 60);
            ASSERT_FALSE(window.empty()) << "no window: " << game.report();
            double best = 0;
            wait_for_look(game, window, shot_path, "2_ChoosePilot.pcx", whole, 0.8, 60, &best);
            ASSERT_GE(best, 0.8) << "not the pilot screen: " << game.report();

            // The pilot on the list's first line, then the accept button.
            click_at(window, 183 + 30, 186 + 6);
            pause_ms(500);
            click_at(window, 770 + 40, 332 + 29);
            expect_main_hall(game, window, shot_path);
            ASSERT_FALSE(HasFatalFailure());

            // The exit door asks first; "Yes" ends the program cleanly.
            click_at(window, 903, 630);
            pause_ms(2000);
            ASSERT_TRUE(game.running()) << "the program ended without asking: " << game.report();
            xdotool({"key", "y"});
            ASSERT_TRUE(game.wait_for_exit(30)) << "Yes did not end the program";
            if (attempt == 0 && leak_checker_crashed(game.report())) {
                continue;
            }
            EXPECT_EQ(game.report().rfind("exit status 0", 0), 0u) << game.report();
        }
        break;
    }
}

// The tech room door of the main hall opens the ship database, where our
// fighter's model turns.
TEST_F(RealWindowPilots, TheTechRoomDoorShowsTheTurningFighter)
{

    GameProcess game(game_args(), game_env(home), dir.file("game.log"));
    const std::string window = wait_for_window(game, 60);
    ASSERT_FALSE(window.empty()) << "no window: " << game.report();
    new_pilot_to_main_hall(game, window, home, shot_path);
    ASSERT_FALSE(HasFatalFailure());

    click_at(window, 648, 400);
    double best = 0;
    wait_for_look(game, window, shot_path, "2_TechShipData.pcx", whole, 0.6, 60, &best);
    ASSERT_GE(best, 0.6) << "not the tech room: " << game.report();
    // Turning: captures a second apart differ (the rest of the screen holds
    // still once it is up).
    pause_ms(1000);
    const Picture first = capture(window, shot_path);
    pause_ms(1000);
    const Picture second = capture(window, shot_path);
    EXPECT_GT(pixels_changed(first, second, whole), 200u) << "the model does not turn";
    game.stop();
}
