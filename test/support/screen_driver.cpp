#include "support/screen_driver.h"

#include "support/test_paths.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace screentest {

namespace fs = std::filesystem;

namespace {

const char *const XDOTOOL = "/usr/bin/xdotool";
const char *const WINDOW_CAPTION = "Merovane: Zorevoze";
const char *const USER_FOLDER = "Library/MRV Zorevoze";

using Clock = std::chrono::steady_clock;

// How long a screenshot may take before the key is pressed again.
const int SCREENSHOT_REPRESS_MS = 500;
// How long a screenshot waits for the pictures of earlier presses still
// unanswered before it presses the key itself.
const int SCREENSHOT_DRAIN_MS = 1500;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

testutil::ChildResult xdotool(const std::vector<std::string> &args)
{
    return testutil::run_program(XDOTOOL, args, {}, "", 20, true);
}

}  // namespace

std::string skip_reason()
{
    if (!getenv("DISPLAY")) {
        return "needs an X display";
    }
    if (access(XDOTOOL, X_OK) != 0) {
        return "needs xdotool";
    }
    return "";
}

std::string test_program(const std::string &name)
{
    if (name.empty()) {
        return testutil::game_program_path();
    }
    return std::string(TEST_BINARY_DIR) + "/test/" + name;
}

std::string bundled_root()
{
    return TEST_BINARY_DIR;
}

DataRoot::DataRoot(const std::string &extra_interface_dir, bool low_res)
{
    const fs::path bundled = fs::path(bundled_root()) / "data";
    for (const auto &entry : fs::recursive_directory_iterator(bundled)) {
        if (!entry.is_regular_file() || (low_res && entry.path().filename() == "2_ChoosePilot-m.pcx")) {
            continue;
        }
        const fs::path link = fs::path(dir_.path()) / "data" / fs::relative(entry.path(), bundled);
        fs::create_directories(link.parent_path());
        fs::create_symlink(entry.path(), link);
    }
    if (!extra_interface_dir.empty()) {
        fs::create_directories(interface_dir());
        for (const auto &entry : fs::directory_iterator(extra_interface_dir)) {
            if (entry.is_regular_file()) {
                const fs::path to = fs::path(interface_dir()) / entry.path().filename();
                fs::remove(to);
                fs::copy_file(entry.path(), to);
            }
        }
    }
}

Driver::Driver(const Options &options)
{
    res_ = options.res ? 1 : 0;
    width_ = 1024;
    height_ = 768;
    std::string root = options.data_root;
    if (root.empty()) {
        if (res_ == 0) {
            own_root_ = std::make_unique<DataRoot>("", true);
            root = own_root_->path();
        } else {
            root = bundled_root();
        }
    }
    home_dir_ = options.home.empty() ? home_.file("home") : options.home;
    const std::string &home = home_dir_;
    fs::create_directories(fs::path(home) / USER_FOLDER);
    // The program numbers its pictures from 0 again (the settings file is
    // written anew below): pictures of an earlier run would pass for new.
    {
        std::error_code ec;
        fs::remove_all(fs::path(home) / USER_FOLDER / "screenshots", ec);
    }
    testutil::write_file(home + "/" + USER_FOLDER + "/cv2_core.ini",
                         "[Default]\nVideocardCv2core=OGL -(" + std::to_string(width_) + "x" +
                             std::to_string(height_) + ")x16 bit\nMaxFPS=" + std::to_string(options.max_fps) +
                             "\n" + options.extra_settings + "\n");
    log_ = home_.file("output.txt");

    std::map<std::string, std::string> env = {
        {"HOME", home},
        {"CV2_DATA_ROOT", root},
        {"SDL_VIDEODRIVER", ""},
        {"ALSOFT_DRIVERS", "null"},
    };
    if (options.fixed_step) {
        // Beside what the tests preload already (the sanitizer build's).
        const char *preload = getenv("LD_PRELOAD");
        env["LD_PRELOAD"] = std::string(preload && *preload ? std::string(preload) + ":" : "") + TEST_BINARY_DIR +
                            "/test/libframe_clock.so";
        env["FRAME_CLOCK_FPS"] = std::to_string(options.max_fps);
        clock_status_ = home_.file("frame_clock.txt");
        env["FRAME_CLOCK_STATUS"] = clock_status_;
    }
    for (const auto &kv : options.env) {
        env[kv.first] = kv.second;
    }
    const std::string program = options.program.empty() ? test_program() : options.program;
    std::vector<std::string> args = {"-window", "-nograb"};
    if (!options.movies) {
        args.push_back("-nomovies");
    }
    args.insert(args.end(), options.args.begin(), options.args.end());

    capture_from_display_ = options.file_size_limit > 0;
    pid_ = testutil::start_program_logged(program, args, env, log_, options.file_size_limit);

    // The window of this child: several instances may show the same caption.
    window_ = find_window_by_pid(pid_, options.start_timeout_s);
    if (started()) {
        xdotool({"windowfocus", "--sync", window_});
    }
}

std::string find_window_by_pid(pid_t pid, int timeout_s)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    while (Clock::now() < end && pid > 0 && kill(pid, 0) == 0) {
        // SDL names its window once it is mapped: a window of the pid with
        // the game's caption is the one that takes input.
        testutil::ChildResult r = xdotool({"search", "--all", "--limit", "1", "--pid", std::to_string(pid), "--name",
                                           std::string("^") + WINDOW_CAPTION + "$"});
        std::istringstream lines(r.out);
        std::string id;
        if (std::getline(lines, id) && !id.empty()) {
            return id;
        }
        pause_ms(100);
    }
    return "";
}

Driver::~Driver()
{
    stop();
}

void Driver::move(int x, int y)
{
    // Without --sync: it waits for the pointer to move and so hangs when the
    // pointer is there already (the game puts it back where it was on some
    // screens). The server handles the move before the next command's input.
    // A pointer already there (left by an earlier program on the display)
    // would send no motion at all, and the program would never learn where
    // it is: it first goes a pixel aside.
    const int aside = x > 0 ? x - 1 : x + 1;
    xdotool({"mousemove", "--window", window_, std::to_string(aside), std::to_string(y), "mousemove", "--window",
             window_, std::to_string(x), std::to_string(y)});
}

void Driver::click(int button)
{
    xdotool({"click", std::to_string(button)});
}

void Driver::double_click(int button)
{
    // One xdotool run, so that the two presses come within the toolkit's
    // double-click time; each press and release is held long enough for a
    // frame of its own.
    const std::string b = std::to_string(button);
    xdotool({"mousedown", b, "sleep", "0.05", "mouseup", b, "sleep", "0.05", "mousedown", b, "sleep", "0.05", "mouseup",
             b});
}

void Driver::mouse_down(int button)
{
    xdotool({"mousedown", std::to_string(button)});
}

void Driver::mouse_up(int button)
{
    xdotool({"mouseup", std::to_string(button)});
}

void Driver::key(const std::string &keysym)
{
    xdotool({"key", keysym});
}

void Driver::key_down(const std::string &keysym)
{
    xdotool({"keydown", keysym});
}

void Driver::key_up(const std::string &keysym)
{
    xdotool({"keyup", keysym});
}

void Driver::type(const std::string &text)
{
    xdotool({"type", text});
}

std::string Driver::user_folder() const
{
    return home_dir_ + "/" + USER_FOLDER;
}

// The finished screenshots of the game in the folder ("screenNNNN.tga" at
// full size) with their numbers, lowest first; a file still being written is
// left out.
static std::vector<std::pair<int, fs::path>> finished_game_shots(const std::string &folder, uintmax_t full_size)
{
    std::vector<std::pair<int, fs::path>> shots;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 14 || name.compare(0, 6, "screen") != 0 || name.compare(10, 4, ".tga") != 0 ||
            name.find_first_not_of("0123456789", 6) != 10) {
            continue;
        }
        std::error_code size_ec;
        if (fs::file_size(it->path(), size_ec) == full_size && !size_ec) {
            shots.emplace_back(std::stoi(name.substr(6, 4)), it->path());
        }
    }
    std::sort(shots.begin(), shots.end());
    return shots;
}

gltest::tga_image Driver::screenshot(int timeout_s)
{
    // A press can be lost (the program flushes its keys when a screen
    // starts, a popup takes every key, a busy frame may drop it) or come
    // late, so the key is pressed again while no picture comes. A late
    // picture of an earlier call's press shows a frame from before the input
    // sent since, so it must not answer this call: the program numbers its
    // pictures in the order it handles the presses, so pictures of presses
    // still unanswered are waited out first (for a while: such a press may
    // have been lost) and then only a higher number answers.
    if (capture_from_display_) {
        const auto end = Clock::now() + std::chrono::seconds(timeout_s);
        while (Clock::now() < end && running()) {
            last_shot_ = display_shot();
            if (last_shot_.ok) {
                shots_taken_++;
                return last_shot_;
            }
            pause_ms(100);
        }
        return gltest::tga_image();
    }
    const std::string folder = user_folder() + "/screenshots";
    const uintmax_t full = 18u + (uintmax_t)width_ * (uintmax_t)height_ * 3u;
    std::error_code ec;
    // Takes the finished pictures off the folder; the number of those above
    // the highest seen before, and the newest of them.
    auto collect = [&](gltest::tga_image *newest) {
        int count = 0;
        for (const auto &shot : finished_game_shots(folder, full)) {
            if (shot.first > last_shot_number_) {
                count++;
                last_shot_number_ = shot.first;
                if (newest) {
                    *newest = gltest::read_tga(shot.second.string());
                }
            }
            fs::remove(shot.second, ec);
        }
        return count;
    };
    const auto drain_end = Clock::now() + std::chrono::milliseconds(SCREENSHOT_DRAIN_MS);
    while (presses_unanswered_ > 0 && Clock::now() < drain_end && running()) {
        presses_unanswered_ -= std::min(presses_unanswered_, collect(nullptr));
        if (presses_unanswered_ > 0) {
            pause_ms(20);
        }
    }
    presses_unanswered_ = 0;
    collect(nullptr);

    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    auto next_press = Clock::now();
    int presses = 0;
    while (Clock::now() < end && running()) {
        if (Clock::now() >= next_press) {
            key("Print");
            presses++;
            next_press = Clock::now() + std::chrono::milliseconds(SCREENSHOT_REPRESS_MS);
        }
        gltest::tga_image newest;
        const int came = collect(&newest);
        if (came > 0) {
            shots_taken_++;
            last_shot_ = newest;
            // Presses after the one pictured may still bring a picture.
            presses_unanswered_ = std::max(0, presses - came);
            return last_shot_;
        }
        pause_ms(20);
    }
    // The presses of a call that got no picture were taken by a popup or a
    // screen's flush (or the program is stuck): they are not waited for.
    return gltest::tga_image();
}

gltest::tga_image Driver::display_shot()
{
    const std::string png = home_.file("display.png");
    const std::string tga = home_.file("display.tga");
    if (testutil::run_program("/usr/bin/import", {"-window", window_, png}).exit_status != 0) {
        return gltest::tga_image();
    }
    // Plain 24-bit rows written bottom-up, as the reader takes them.
    if (testutil::run_program("/usr/bin/convert",
                              {png, "-alpha", "off", "-type", "TrueColor", "-compress", "None", "-flip", tga})
            .exit_status != 0) {
        return gltest::tga_image();
    }
    return gltest::read_tga(tga);
}

bool Driver::wait_for_shot(const std::function<bool(const gltest::tga_image &)> &pred, int timeout_s)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    while (Clock::now() < end && running()) {
        const gltest::tga_image shot = screenshot(timeout_s);
        if (shot.ok && pred(shot)) {
            return true;
        }
        pause_ms(50);
    }
    return false;
}

bool Driver::wait_for_colour(int x, int y, const gltest::rgb &want, int timeout_s, int tolerance)
{
    return wait_for_shot(
        [&](const gltest::tga_image &shot) {
            return x >= 0 && y >= 0 && x < shot.width && y < shot.height &&
                   gltest::near(shot.at(x, y), want, tolerance);
        },
        timeout_s);
}

gltest::tga_image read_picture(const std::string &path)
{
    testutil::TempDir dir;
    const std::string tga = dir.path() + "/picture.tga";
    const testutil::ChildResult r =
        testutil::run_program("/usr/bin/convert", {path, "-type", "TrueColor", "-compress", "none", "-orient", "TopLeft",
                                                   "TGA:" + tga});
    if (r.exit_status != 0) {
        return gltest::tga_image();
    }
    return gltest::read_tga(tga);
}

double share_like(const gltest::tga_image &shot, const gltest::tga_image &picture, int x, int y, int w, int h,
                  int tolerance)
{
    size_t total = 0, close = 0;
    for (int yy = y; yy < y + h; yy++) {
        for (int xx = x; xx < x + w; xx++) {
            if (xx < 0 || yy < 0 || xx >= shot.width || yy >= shot.height || xx >= picture.width ||
                yy >= picture.height) {
                continue;
            }
            total++;
            close += gltest::near(shot.at(xx, yy), picture.at(xx, yy), tolerance);
        }
    }
    return total ? (double)close / (double)total : 0.0;
}

double Driver::share_near(const gltest::tga_image &shot, int x, int y, int w, int h, const gltest::rgb &want,
                          int tolerance)
{
    size_t total = 0, close = 0;
    for (int yy = y; yy < y + h; yy++) {
        for (int xx = x; xx < x + w; xx++) {
            if (xx < 0 || yy < 0 || xx >= shot.width || yy >= shot.height) {
                continue;
            }
            total++;
            close += gltest::near(shot.at(xx, yy), want, tolerance);
        }
    }
    return total ? (double)close / (double)total : 0.0;
}

int Driver::count_where(const gltest::tga_image &shot, int x, int y, int w, int h,
                        const std::function<bool(const gltest::rgb &)> &pred)
{
    int n = 0;
    for (int yy = y; yy < y + h; yy++) {
        for (int xx = x; xx < x + w; xx++) {
            if (xx >= 0 && yy >= 0 && xx < shot.width && yy < shot.height && pred(shot.at(xx, yy))) {
                n++;
            }
        }
    }
    return n;
}

int Driver::changed_pixels(const gltest::tga_image &a, const gltest::tga_image &b, int x, int y, int w, int h)
{
    int n = 0;
    for (int yy = y; yy < y + h; yy++) {
        for (int xx = x; xx < x + w; xx++) {
            if (xx < 0 || yy < 0 || xx >= a.width || yy >= a.height || xx >= b.width || yy >= b.height) {
                continue;
            }
            const gltest::rgb p = a.at(xx, yy), q = b.at(xx, yy);
            n += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
        }
    }
    return n;
}

bool Driver::running()
{
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        ended_ = true;
        pid_ = -1;
        return false;
    }
    return true;
}

std::string Driver::output() const
{
    return testutil::read_file(log_);
}

bool Driver::wait_for_output(const std::string &text, int timeout_s)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    while (Clock::now() < end) {
        if (output().find(text) != std::string::npos) {
            return true;
        }
        if (!running()) {
            return output().find(text) != std::string::npos;
        }
        pause_ms(50);
    }
    return false;
}

bool Driver::wait_for_output_count(const std::string &text, int count, int timeout_s)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    while (Clock::now() < end) {
        if (count_in_output(text) >= count) {
            return true;
        }
        if (!running()) {
            return count_in_output(text) >= count;
        }
        pause_ms(50);
    }
    return false;
}

int Driver::count_in_output(const std::string &text) const
{
    const std::string out = output();
    int n = 0;
    for (size_t at = out.find(text); !text.empty() && at != std::string::npos; at = out.find(text, at + text.size())) {
        n++;
    }
    return n;
}

bool Driver::wait_exit(int timeout_s)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    while (running() && Clock::now() < end) {
        pause_ms(50);
    }
    return !running();
}

int Driver::exit_status() const
{
    return (ended_ && WIFEXITED(status_)) ? WEXITSTATUS(status_) : -1;
}

void Driver::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
        pid_ = -1;
    }
}

void Driver::send_signal(int sig)
{
    if (running()) {
        kill(pid_, sig);
    }
}

std::string Driver::report()
{
    running();
    std::ostringstream text;
    if (!ended_) {
        text << "running";
    } else if (WIFEXITED(status_)) {
        text << "exit status " << WEXITSTATUS(status_);
    } else if (WIFSIGNALED(status_)) {
        text << "signal " << WTERMSIG(status_);
    }
    const long long clock_ms = game_clock_ms();
    if (clock_ms >= 0) {
        text << ", game clock " << clock_ms << " ms";
    }
    return text.str() + ", output:\n" + output();
}

long long Driver::game_clock_ms() const
{
    if (clock_status_.empty()) {
        return -1;
    }
    FILE *f = std::fopen(clock_status_.c_str(), "r");
    if (!f) {
        return -1;
    }
    long long ms = -1;
    if (std::fscanf(f, "%lld", &ms) != 1) {
        ms = -1;
    }
    std::fclose(f);
    return ms;
}

}  // namespace screentest

namespace screentest {

void Driver::keep_last_shot_if_failed() const
{
    if (!::testing::Test::HasFailure() || !last_shot_.ok) {
        return;
    }
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    gltest::write_ppm(last_shot_,
                      std::string(TEST_BINARY_DIR) + "/" + info->test_suite_name() + "." + info->name() + ".ppm");
}

}  // namespace screentest
