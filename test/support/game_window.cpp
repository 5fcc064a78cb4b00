/*
 * Runs the built game as a child process, drives its window with xdotool and judges what it shows
 * by comparing captures with pictures composed from data files. A test starts a GameProcess, gets
 * the window id from wait_for_window and hands it to the capture, waiting and click helpers.
 * Captures go through decode into raw RGB, and compare gives the shares of matching pixels on
 * which shows, wait_until_settled and wait_for_look rest. The waits poll against a deadline and
 * also end when the process does.
 */
#include "support/game_window.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace gamewin {

namespace fs = std::filesystem;

const char *const XDOTOOL = "/usr/bin/xdotool";
const char *const IMPORT = "/usr/bin/import";
const char *const WINDOW_CAPTION = "Merovane: Zorevoze";
const char *const USER_FOLDER = "Library/MRV Zorevoze";

namespace {

std::string convert_program()
{
    return access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
}

}  // namespace

std::string bundled_data()
{
    return std::string(TEST_BINARY_DIR) + "/data";
}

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
    // Three bytes a pixel: a 4x2 picture needs 24. A mismatch is recorded as a test failure and
    // leaves an empty picture, so that no caller indexes past the data.
    if ((size_t)p.w * p.h * 3 != p.rgb.size()) {
        ADD_FAILURE() << path << ": " << p.rgb.size() << " bytes for " << p.w << "x" << p.h;
        p.w = p.h = 0;
        p.rgb.clear();
    }
    return p;
}

Screen expected_screen(int w, int h, const std::vector<Placed> &layers)
{
    Screen screen;
    screen.picture.w = w;
    screen.picture.h = h;
    screen.picture.rgb.assign((size_t)w * h * 3, '\0');
    // Layers are painted in order, later ones over earlier ones, and pixels that fall outside the
    // screen are skipped.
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

Match compare(const Picture &shot, const Picture &want, const Rect &r, int tolerance)
{
    Match m;
    // Differing sizes, or a rectangle reaching outside the wanted picture, allow no comparison;
    // the bright share of 0 then makes shows fail.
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
            // Brightness is judged on the wanted pixel: (120, 100, 80) sums to 300 and reaches the
            // 288 needed. On a black picture with 1% bright pixels, an all-black shot still
            // matches 99% overall but 0% of the bright ones.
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

bool shows(const Picture &shot, const Screen &want, std::string *why)
{
    // Each layer is checked by itself as well as the whole screen: a 100x100 layer is about 1.3%
    // of 1024x768, so if it alone were missing the whole would still match at 98.7% and pass.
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

GameProcess::GameProcess(const std::vector<std::string> &args, const std::map<std::string, std::string> &env,
                         const std::string &log)
    : log_(log)
{
    pid_ = testutil::start_program_logged(testutil::game_program_path(), args, env, log);
}

bool GameProcess::running()
{
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    // A finished child is reaped here, once. Its status is kept for report, and pid_ = -1 stops
    // later calls from waiting on or killing a pid the system may have given to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        pid_ = -1;
        return false;
    }
    return true;
}

void GameProcess::stop()
{
    if (pid_ > 0) {
        // SIGKILL cannot be caught, so the blocking wait below does not depend on the game's
        // cooperation, and it leaves no zombie.
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
    }
}

bool GameProcess::wait_for_exit(int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (running() && Clock::now() < end) {
        pause_ms(100);
    }
    // Asked once more, so that an exit during the last pause still counts.
    return !running();
}

std::string GameProcess::report() const
{
    std::ostringstream text;
    if (pid_ > 0) {
        text << "still running";
    } else if (WIFEXITED(status_)) {
        text << "exit status " << WEXITSTATUS(status_);
    } else if (WIFSIGNALED(status_)) {
        text << "signal " << WTERMSIG(status_);
    }
    return text.str() + ", output:\n" + testutil::read_file(log_);
}

bool leak_checker_crashed(const std::string &report)
{
    return report.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

ToolResult xdotool(const std::vector<std::string> &args)
{
    testutil::ChildResult r = testutil::run_program(XDOTOOL, args, {}, "", 20, true);
    return {r.exit_status, r.out};
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string wait_for_window(GameProcess &game, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && game.running()) {
        // The name is a regular expression; the anchors keep out windows whose title merely
        // contains the caption.
        ToolResult r = xdotool({"search", "--limit", "1", "--name", std::string("^") + WINDOW_CAPTION + "$"});
        std::istringstream lines(r.out);
        std::string id;
        if (std::getline(lines, id) && !id.empty()) {
            return id;
        }
        pause_ms(100);
    }
    return "";
}

Picture capture(const std::string &window, const std::string &path)
{
    testutil::ChildResult r = testutil::run_program(IMPORT, {"-window", window, path});
    // A failed capture gives an empty picture without recording a test failure, because the
    // waiting helpers go on polling.
    if (r.exit_status != 0) {
        return Picture();
    }
    return decode(path);
}

Picture wait_until_settled(GameProcess &game, const std::string &window, const std::string &path, int seconds,
                           std::string *why)
{
    *why = "no capture of the window";
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    Screen previous;
    previous.picture = capture(window, path);
    while (Clock::now() < end) {
        if (!game.running()) {
            *why = "the program ended";
            return Picture();
        }
        pause_ms(1000);
        const Picture shot = capture(window, path);
        // Settled means that two captures about a second apart match. previous has no layers, so
        // only the whole picture is compared, and why keeps the last mismatch if time runs out.
        if (!previous.picture.rgb.empty() && shows(shot, previous, why)) {
            return shot;
        }
        previous.picture = shot;
    }
    return Picture();
}

Picture wait_for_look(GameProcess &game, const std::string &window, const std::string &shot_path,
                      const char *interface_file, const Rect &r, double share, int seconds, double *best)
{
    const Screen want = expected_screen(1024, 768, {{bundled_data() + "/interface/" + interface_file, 0, 0}});
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    *best = 0;
    Picture shot;
    while (Clock::now() < end && game.running()) {
        shot = capture(window, shot_path);
        // Only the overall share counts here; the bright share, which shows also demands, is
        // ignored.
        const double got = compare(shot, want.picture, r, 16).all;
        *best = std::max(*best, got);
        if (got >= share) {
            break;
        }
        pause_ms(500);
    }
    // The last capture is returned whether or not it reached share, so the caller tells success by
    // best, the highest share seen.
    return shot;
}

void write_frame_cap(const std::string &home, int max_fps)
{
    const fs::path folder = fs::path(home) / USER_FOLDER;
    fs::create_directories(folder);
    testutil::write_file((folder / "cv2_core.ini").string(),
                         "[Default]\nMaxFPS=" + std::to_string(max_fps) + "\n\n");
}

std::string linked_data_root(const std::string &root, const std::string &left_out)
{
    for (const auto &entry : fs::recursive_directory_iterator(bundled_data())) {
        // left_out is matched by file name alone, so files of that name are left out of every
        // folder.
        if (!entry.is_regular_file() || entry.path().filename() == left_out) {
            continue;
        }
        const fs::path link = fs::path(root) / "data" / fs::relative(entry.path(), bundled_data());
        fs::create_directories(link.parent_path());
        // create_symlink throws when the link already exists, so root must not hold an earlier
        // tree.
        fs::create_symlink(entry.path(), link);
    }
    return root;
}

void click_at(const std::string &window, int x, int y)
{
    xdotool({"windowfocus", "--sync", window});
    // A pixel aside first: a pointer already there sends no motion.
    const int aside = x > 0 ? x - 1 : x + 1;
    // At x = 0 the pointer comes from 1 instead of -1, which would lie outside the window.
    xdotool({"mousemove", "--window", window, std::to_string(aside), std::to_string(y), "mousemove", "--window", window,
             std::to_string(x), std::to_string(y)});
    pause_ms(150);
    // Held like a hand's click: the menus read the button once a frame.
    xdotool({"mousedown", "1"});
    pause_ms(250);
    xdotool({"mouseup", "1"});
}

}  // namespace gamewin
