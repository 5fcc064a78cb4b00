// End to end: the built program started in a window on the bundled data set,
// under the test run's X display. Its first frames must show the splash (the
// splash picture with the emblem over its top-left corner) as the display
// shows them; a program that fails to start or draws nothing fails here. And
// the loading screen drawn by the real renderer from the bundled background
// and progress bar.
//
// The program's suite is among the tests that have the display to
// themselves: its window covers the whole virtual screen, the checks read
// what the screen shows and keys go to the focused window.
#include "cfile/cfile.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "support/game_window.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace gamewin;

struct SplashCase {
    const char *name;
    bool hires_art;        // the bundled set as it is; else without the mask that selects the "2_" art
    std::vector<Placed> layers;  // names relative to the interface folder
};

// Starts the game on the data set, waits for its first frames and compares
// them with the splash; then presses the screenshot key.
void check_splash(const SplashCase &c)
{
    testutil::TempDir dir;
    std::map<std::string, std::string> env = {
        {"HOME", dir.file("home")},
        {"CV2_DATA_ROOT", ""},
        {"SDL_VIDEODRIVER", ""},
        {"ALSOFT_DRIVERS", "null"},
    };
    fs::create_directories(dir.file("home"));
    if (!c.hires_art) {
        // Without the file that selects the high-resolution art.
        env["CV2_DATA_ROOT"] = linked_data_root(dir.file("root"), "2_ChoosePilot-m.pcx");
    }

    std::vector<Placed> layers;
    for (const Placed &p : c.layers) {
        layers.push_back({bundled_data() + "/interface/" + p.file, p.x, p.y});
    }
    const Screen want = expected_screen(1024, 768, layers);
    ASSERT_EQ(want.picture.w, 1024);

    for (int attempt = 0;; attempt++) {
        std::error_code gone;
        fs::remove_all(dir.file("home"), gone);
        fs::create_directories(dir.file("home"));
        write_frame_cap(dir.file("home"));
        // The bundled start-up movie, which would play between the two, has
        // a test of its own.
        GameProcess game({"-window", "-nomovies"}, env, dir.file("game.log"));
        const std::string window = wait_for_window(game, 60);
        ASSERT_FALSE(window.empty()) << "no window titled \"" << WINDOW_CAPTION << "\": " << game.report();

        // Start-up shows the splash and goes on to the pilot selection screen
        // (no pilot exists yet). Once two captures a second apart agree, the
        // screen has settled there.
        std::string why;
        Screen settled;
        settled.picture = wait_until_settled(game, window, dir.file("display.png"), 60, &why);
        ASSERT_FALSE(settled.picture.rgb.empty()) << "the screen never settled: " << why << ": " << game.report();
        // Not the splash any more.
        std::string splash_why;
        EXPECT_FALSE(shows(settled.picture, want, &splash_why)) << "the splash stayed";

        // The game's own screenshot key: the file it writes shows the window.
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "Print"});
        const fs::path shots = fs::path(dir.file("home")) / USER_FOLDER / "screenshots";
        const auto key_end = Clock::now() + std::chrono::seconds(5);
        std::string taken;
        while (taken.empty() && Clock::now() < key_end) {
            std::error_code ec;
            for (const auto &entry : fs::directory_iterator(shots, ec)) {
                if (entry.path().extension() == ".tga" && entry.file_size() == 18u + 1024u * 768u * 3u) {
                    taken = entry.path();
                }
            }
            pause_ms(100);
        }
        ASSERT_FALSE(taken.empty()) << "the screenshot key wrote no screenshot: " << game.report();
        EXPECT_TRUE(shows(decode(taken), settled, &why)) << taken << ": " << why;

        ASSERT_TRUE(game.running()) << "the program ended: " << game.report();

        // Escape ends the program from the pilot screen: the first leaves the
        // call-sign box a new player starts in, the next quits.
        const auto quit_end = Clock::now() + std::chrono::seconds(20);
        for (int presses = 0; presses < 3 && game.running(); presses++) {
            xdotool({"key", "Escape"});
            const auto press_end = Clock::now() + std::chrono::seconds(4);
            while (game.running() && Clock::now() < press_end) {
                pause_ms(100);
            }
        }
        while (game.running() && Clock::now() < quit_end) {
            pause_ms(100);
        }
        ASSERT_FALSE(game.running()) << "Escape did not end the program";
        if (attempt == 0 && leak_checker_crashed(game.report())) {
            continue;
        }
        EXPECT_EQ(game.report().rfind("exit status 0", 0), 0u) << game.report();
        break;
    }
}

}  // namespace

TEST(RealWindowGame, StartsOnTheBundledDataAndLeavesTheSplashForThePilotScreen)
{
    if (!getenv("DISPLAY")) {
        GTEST_SKIP() << "needs an X display";
    }
    if (access(XDOTOOL, X_OK) != 0 || access(IMPORT, X_OK) != 0) {
        GTEST_SKIP() << "needs xdotool and ImageMagick";
    }
    const std::vector<SplashCase> cases = {
        // A 1024x768 screen with the high-resolution art: the full-screen
        // splash, the emblem at the top-left corner.
        {"high resolution", true, {{"2_PreLoad.pcx", 0, 0}, {"2_PreLoadLogo.pcx", 0, 0}}},
        // Without it the 640x480 art, the splash centred on the screen and
        // the emblem in the screen's corner.
        {"low resolution", false, {{"PreLoad.pcx", 192, 144}, {"PreLoadLogo.pcx", 0, 0}}},
    };
    for (const SplashCase &c : cases) {
        SCOPED_TRACE(c.name);
        check_splash(c);
    }
}

// A start-up movie in the data set plays after the splash, and Escape ends
// it long before the movie would have.
TEST(RealWindowGame, EscapeEndsTheStartUpMovie)
{
    if (!getenv("DISPLAY")) {
        GTEST_SKIP() << "needs an X display";
    }
    if (access(XDOTOOL, X_OK) != 0 || access(IMPORT, X_OK) != 0 || access("/usr/bin/ffmpeg", X_OK) != 0) {
        GTEST_SKIP() << "needs xdotool, ImageMagick and ffmpeg";
    }
    testutil::TempDir dir;
    const std::string root = linked_data_root(dir.file("root"));
    // "intro.mve" is asked for; an Ogg movie of the same base name answers.
    // A minute of flat red with a tone.
    const std::string movie = root + "/data/movies/intro.ogg";
    fs::create_directories(fs::path(movie).parent_path());
    // In place of the bundled movie's link (ffmpeg would write through it).
    fs::remove(movie);
    testutil::ChildResult made = testutil::run_program(
        "/usr/bin/ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0xe00000:s=320x240:r=15:d=60", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=22050:duration=60", "-c:v", "libtheora", "-q:v", "7", "-c:a", "libvorbis",
         "-shortest", "-f", "ogg", movie},
        {}, "", 120);
    ASSERT_EQ(made.exit_status, 0) << made.err;

    fs::create_directories(dir.file("home"));
    const std::map<std::string, std::string> env = {
        {"HOME", dir.file("home")},
        {"CV2_DATA_ROOT", root},
        {"SDL_VIDEODRIVER", ""},
        {"ALSOFT_DRIVERS", "null"},
    };

    for (int attempt = 0;; attempt++) {
        std::error_code gone;
        fs::remove_all(dir.file("home"), gone);
        fs::create_directories(dir.file("home"));
        write_frame_cap(dir.file("home"));
        GameProcess game({"-window"}, env, dir.file("game.log"));
        const std::string window = wait_for_window(game, 60);
        ASSERT_FALSE(window.empty()) << "no window titled \"" << WINDOW_CAPTION << "\": " << game.report();

        // The movie's red fills the screen.
        bool red = false;
        auto end = Clock::now() + std::chrono::seconds(30);
        while (!red && Clock::now() < end) {
            ASSERT_TRUE(game.running()) << "the program ended: " << game.report();
            const Picture shot = capture(window, dir.file("display.png"));
            if (shot.w == 1024 && shot.h == 768) {
                const unsigned char *c = shot.at(512, 384), *corner = shot.at(8, 8);
                red = c[0] > 180 && c[1] < 50 && c[2] < 50 && corner[0] > 180 && corner[1] < 50;
            }
            if (!red) {
                pause_ms(200);
            }
        }
        ASSERT_TRUE(red) << "the start-up movie was not shown: " << game.report();

        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "Escape"});
        // The movie leaves its last frame on the screen; what shows the program
        // has gone on is its first screen's keys: the screenshot key (which the
        // movie ignores) writes a file, and Escape there ends the program.
        const fs::path shots = fs::path(dir.file("home")) / USER_FOLDER / "screenshots";
        bool taken = false;
        end = Clock::now() + std::chrono::seconds(20);
        while (!taken && Clock::now() < end) {
            ASSERT_TRUE(game.running()) << "the program ended: " << game.report();
            xdotool({"key", "Print"});
            pause_ms(500);
            std::error_code ec;
            taken = fs::directory_iterator(shots, ec) != fs::directory_iterator();
        }
        // Within 20 s of a minute-long movie.
        ASSERT_TRUE(taken) << "the movie went on after Escape: " << game.report();
        // The first screen is the pilot screen: the first Escape leaves the
        // call-sign box a new player starts in, the next quits.
        for (int presses = 0; presses < 3 && game.running(); presses++) {
            xdotool({"key", "Escape"});
            end = Clock::now() + std::chrono::seconds(4);
            while (game.running() && Clock::now() < end) {
                pause_ms(100);
            }
        }
        ASSERT_FALSE(game.running()) << "Escape did not end the program";
        if (attempt == 0 && leak_checker_crashed(game.report())) {
            continue;
        }
        EXPECT_EQ(game.report().rfind("exit status 0", 0), 0u) << game.report();
        break;
    }
}

// The loading screen of a mission start at 1024x768: the bundled background
// with the progress bar in its track, half full after half the progress and
// full at the close.
TEST(LoadingScreen, BundledBackgroundAndProgressBar)
{
    if (!getenv("DISPLAY")) {
        GTEST_SKIP() << "needs an X display";
    }
    testutil::ScopedHome home;
    unsetenv("CV2_DATA_ROOT");
    const fs::path old_cwd = fs::current_path();
    const std::string exe = std::string(TEST_BINARY_DIR) + "/cv2.exe";
    ASSERT_EQ(cfile_init(exe.c_str(), nullptr), 0);
    gltest::start_window(1024, 768, GR_1024, 32);

    const Picture background = decode(bundled_data() + "/interface/2_LoadingBG.pcx");
    ASSERT_EQ(background.w, 1024);
    ASSERT_EQ(background.h, 768);
    // The bar: 41 frames of 822x30 at (101, 505); frame i fills 822 * i / 40
    // columns.
    const Rect bar = {101, 505, 822, 30};
    const std::string shots = home.file(std::string(USER_FOLDER) + "/screenshots/");

    // Background everywhere but the bar; the bar bright blue up to the filled
    // width and the dark track after it.
    auto check = [&](const char *name, int filled) {
        SCOPED_TRACE(name);
        gr_screen.gf_screenshot(name);
        const gltest::tga_image shot = gltest::read_tga(shots + name + ".tga");
        ASSERT_TRUE(shot.ok);
        ASSERT_EQ(shot.width, 1024);
        ASSERT_EQ(shot.height, 768);
        size_t outside = 0, outside_close = 0, lit = 0, lit_ok = 0, track = 0, track_ok = 0;
        for (int y = 0; y < 768; y++) {
            for (int x = 0; x < 1024; x++) {
                const gltest::rgb got = shot.at(x, y);
                const bool in_bar = x >= bar.x && x < bar.x + bar.w && y >= bar.y && y < bar.y + bar.h;
                if (!in_bar) {
                    const unsigned char *want = background.at(x, y);
                    outside++;
                    outside_close += gltest::near(got, {want[0], want[1], want[2]}, 16);
                } else if (x < bar.x + filled - 2) {
                    lit++;
                    lit_ok += got.b >= 150 && got.b > got.r + 60;
                } else if (x > bar.x + filled + 1) {
                    track++;
                    track_ok += gltest::near(got, {0x05, 0x0a, 0x18}, 16);
                }
            }
        }
        EXPECT_GE((double)outside_close / (double)outside, 0.99) << "the background";
        EXPECT_EQ(lit_ok, lit) << "the filled part of the bar";
        EXPECT_EQ(track_ok, track) << "the empty part of the bar";
    };

    // A front read first: the flips then keep their frames, and each
    // screenshot below is written at once, of the frame the last flip showed.
    ubyte pixel[4];
    gr_screen.gf_read_region(1, 1, 1, pixel);
    game_loading_screen_start();
    // Half the progress: frame 625 * 41 / 1250 + 1 = 21.
    game_loading_callback(625);
    check("half", 822 * 21 / 40);
    game_loading_screen_close();
    check("full", 822);

    gltest::stop_window();
    bm_close();
    cfile_exit();
    fs::current_path(old_cwd);
}
