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

const char *const XDOTOOL = "/usr/bin/xdotool";
const char *const IMPORT = "/usr/bin/import";
const char *const WINDOW_CAPTION = "Merovane: Zorevoze";
const char *const USER_FOLDER = "Library/MRV Zorevoze";

std::string convert_program()
{
    return access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
}

std::string bundled_data()
{
    return std::string(TEST_BINARY_DIR) + "/data";
}

// An RGB picture, 3 bytes a pixel, rows top to bottom.
struct Picture {
    int w = 0, h = 0;
    std::string rgb;

    const unsigned char *at(int x, int y) const { return (const unsigned char *)rgb.data() + ((size_t)y * w + x) * 3; }
};

// Any image file ImageMagick reads, decoded to 8-bit RGB. Bottom-up TGA files
// are turned upright.
Picture decode(const std::string &path)
{
    Picture p;
    testutil::ChildResult size = testutil::run_program(convert_program(), {path, "-format", "%w %h", "info:"});
    EXPECT_EQ(size.exit_status, 0) << path << ": " << size.err;
    std::istringstream(size.out) >> p.w >> p.h;
    testutil::ChildResult pixels =
        testutil::run_program(convert_program(), {path, "-auto-orient", "-depth", "8", "rgb:-"});
    EXPECT_EQ(pixels.exit_status, 0) << path << ": " << pixels.err;
    p.rgb = pixels.out;
    if ((size_t)p.w * p.h * 3 != p.rgb.size()) {
        ADD_FAILURE() << path << ": " << p.rgb.size() << " bytes for " << p.w << "x" << p.h;
        p.w = p.h = 0;
        p.rgb.clear();
    }
    return p;
}

// What the screen should show: black, with each picture copied in at its
// place. Each picture's rectangle on the screen is kept for the comparison.
struct Placed {
    std::string file;
    int x, y;
};

struct Rect {
    int x, y, w, h;
};

struct Screen {
    Picture picture;
    std::vector<Rect> layers;
};

Screen expected_screen(int w, int h, const std::vector<Placed> &layers)
{
    Screen screen;
    screen.picture.w = w;
    screen.picture.h = h;
    screen.picture.rgb.assign((size_t)w * h * 3, '\0');
    for (const Placed &layer : layers) {
        const Picture pic = decode(layer.file);
        for (int y = 0; y < pic.h; y++) {
            for (int x = 0; x < pic.w; x++) {
                const int sx = layer.x + x, sy = layer.y + y;
                if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
                    memcpy(&screen.picture.rgb[((size_t)sy * w + sx) * 3], pic.at(x, y), 3);
                }
            }
        }
        screen.layers.push_back({layer.x, layer.y, pic.w, pic.h});
    }
    return screen;
}

// How closely a screen capture matches the expected screen inside a
// rectangle: the share of all pixels, and of the bright ones (the title, the
// emblem, the planet's rim), whose channels are all within the tolerance. The
// bright share tells a drawn splash from a dark or blank screen, which the
// dark sky alone cannot.
struct Match {
    double all = 0, bright = 1;
};

Match compare(const Picture &shot, const Picture &want, const Rect &r, int tolerance)
{
    Match m;
    if (shot.w != want.w || shot.h != want.h || want.rgb.empty() || r.w < 1 || r.h < 1 || r.x < 0 || r.y < 0 ||
        r.x + r.w > want.w || r.y + r.h > want.h) {
        m.bright = 0;
        return m;
    }
    size_t close = 0, bright = 0, bright_close = 0;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            const unsigned char *a = shot.at(x, y), *b = want.at(x, y);
            const bool near = abs(a[0] - b[0]) <= tolerance && abs(a[1] - b[1]) <= tolerance &&
                              abs(a[2] - b[2]) <= tolerance;
            close += near;
            if (b[0] + b[1] + b[2] >= 3 * 96) {
                bright++;
                bright_close += near;
            }
        }
    }
    m.all = (double)close / ((double)r.w * r.h);
    if (bright) {
        m.bright = (double)bright_close / (double)bright;
    }
    return m;
}

// The capture shows the expected screen: as a whole, and inside each
// picture's rectangle (a missing emblem is a small part of the whole).
bool shows(const Picture &shot, const Screen &want, std::string *why)
{
    std::vector<Rect> rects = {{0, 0, want.picture.w, want.picture.h}};
    rects.insert(rects.end(), want.layers.begin(), want.layers.end());
    for (const Rect &r : rects) {
        const Match m = compare(shot, want.picture, r, 16);
        if (m.all < 0.98 || m.bright < 0.98) {
            std::ostringstream text;
            text << "in " << r.w << "x" << r.h << "+" << r.x << "+" << r.y << ", " << m.all * 100
                 << "% of the pixels and " << m.bright * 100 << "% of the bright ones match";
            *why = text.str();
            return false;
        }
    }
    return true;
}

// The program running in the background, its output in a file.
class GameProcess {
public:
    // env: values to set; an empty value removes the variable.
    GameProcess(const std::vector<std::string> &args, const std::map<std::string, std::string> &env,
                const std::string &log)
        : log_(log)
    {
        const std::string program = testutil::game_program_path();
        pid_ = testutil::start_program_logged(program, args, env, log);
    }
    ~GameProcess() { stop(); }
    GameProcess(const GameProcess &) = delete;
    GameProcess &operator=(const GameProcess &) = delete;

    // False once the program has ended (its status is then kept).
    bool running()
    {
        if (pid_ <= 0) {
            return false;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            pid_ = -1;
            return false;
        }
        return true;
    }

    // The program reads SIGINT and SIGTERM as its window's close request,
    // which it leaves to its menus: it is ended with SIGKILL.
    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            pid_ = -1;
        }
    }

    std::string report() const
    {
        std::ostringstream text;
        if (WIFEXITED(status_)) {
            text << "exit status " << WEXITSTATUS(status_);
        } else if (WIFSIGNALED(status_)) {
            text << "signal " << WTERMSIG(status_);
        }
        return text.str() + ", output:\n" + testutil::read_file(log_);
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    std::string log_;
};

testutil::ChildResult xdotool(const std::vector<std::string> &args)
{
    return testutil::run_program(XDOTOOL, args, {}, "", 20);
}

using Clock = std::chrono::steady_clock;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The game's window id, once it has opened; empty after the time limit or
// when the program ended.
std::string wait_for_window(GameProcess &game, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && game.running()) {
        testutil::ChildResult r = xdotool({"search", "--limit", "1", "--name", std::string("^") + WINDOW_CAPTION + "$"});
        std::istringstream lines(r.out);
        std::string id;
        if (std::getline(lines, id) && !id.empty()) {
            return id;
        }
        pause_ms(100);
    }
    return "";
}

// One capture of the window as the display shows it.
Picture capture(const std::string &window, const std::string &path)
{
    testutil::ChildResult r = testutil::run_program(IMPORT, {"-window", window, path});
    if (r.exit_status != 0) {
        return Picture();
    }
    return decode(path);
}

// The bundled files linked from a data root of their own (less one file, when
// named), for a test to add files to. Returns the root.
std::string linked_data_root(const std::string &root, const std::string &left_out = "")
{
    for (const auto &entry : fs::recursive_directory_iterator(bundled_data())) {
        if (!entry.is_regular_file() || entry.path().filename() == left_out) {
            continue;
        }
        const fs::path link = fs::path(root) / "data" / fs::relative(entry.path(), bundled_data());
        fs::create_directories(link.parent_path());
        fs::create_symlink(entry.path(), link);
    }
    return root;
}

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

    GameProcess game({"-window"}, env, dir.file("game.log"));
    const std::string window = wait_for_window(game, 60);
    ASSERT_FALSE(window.empty()) << "no window titled \"" << WINDOW_CAPTION << "\": " << game.report();

    // Start-up shows the splash and goes on to the pilot selection screen
    // (no pilot exists yet). Once two captures a second apart agree, the
    // screen has settled there.
    std::string why = "no capture of the window";
    Screen settled;
    bool stable = false;
    const auto end = Clock::now() + std::chrono::seconds(60);
    Picture previous = capture(window, dir.file("display.png"));
    while (!stable && Clock::now() < end) {
        ASSERT_TRUE(game.running()) << "the program ended: " << game.report();
        pause_ms(1000);
        const Picture shot = capture(window, dir.file("display.png"));
        settled.picture = previous;
        stable = shows(shot, settled, &why);
        previous = shot;
    }
    ASSERT_TRUE(stable) << "the screen never settled: " << why;
    // Not the splash any more.
    std::string splash_why;
    EXPECT_FALSE(shows(previous, want, &splash_why)) << "the splash stayed";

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
    EXPECT_EQ(game.report().rfind("exit status 0", 0), 0u) << game.report();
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
    EXPECT_EQ(game.report().rfind("exit status 0", 0), 0u) << game.report();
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
