// The screen-test driver: runs a program of ours (the game, or a test
// executable that runs the game's start-up and then one screen) as a child
// under the test run's X display, drives it with scripted input through
// xdotool and checks what it shows through its own screenshots.
//
// Use it from a "*_gltest.cpp" test whose suite name begins with
// "RealWindow" (those run alone: keys and clicks go to the focused window,
// and a second window could take the focus):
//
//     screentest::Options opt;
//     opt.res = 1;                                  // 1024x768 interface
//     opt.program = screentest::test_program("ui_test_screen");
//     screentest::Driver game(opt);
//     ASSERT_TRUE(game.started()) << game.report();
//     game.move(100, 120);                          // window pixels
//     ASSERT_TRUE(game.wait_for_colour(100, 120, {230, 190, 40}, 10))
//         << game.report();                         // polls screenshots
//     game.click();
//     ASSERT_TRUE(game.wait_for_output("pressed Play", 10));
//
// What it sets up:
// - a temporary HOME whose settings file ("cv2_core.ini" in the user folder)
//   sets "VideocardCv2core" to "OGL -(1024x768)x16 bit": the game refuses
//   smaller windows, so the window is always 1024x768; the interface
//   resolution follows the data set (see DataRoot), and a 640x480 interface
//   is drawn scaled up (base_to_window converts); it also caps the frame
//   rate ("MaxFPS", see Options::max_fps);
// - the child started with "-window -nograb" (and "-nomovies" unless the
//   options ask for movies) and the options' arguments,
//   on the bundled data set (or the data root given), with
//   ALSOFT_DRIVERS=null and SDL's video driver left to the display; its
//   standard output and error go to a file read by output();
// - the window found by the process id that owns it (_NET_WM_PID): every
//   instance of the game shares the caption.
// Screenshots are the program's own: the Print Screen key writes
// "screenshots/screen%.4i.tga" in the user folder, read back here with our
// TGA reader. Every wait polls with a time limit; nothing sleeps a fixed
// time. The child is killed by its process id when the driver goes (or on
// stop()).
//
// Tests skip themselves when there is no display or no xdotool
// (screentest::skip_reason()).
#ifndef TEST_SUPPORT_SCREEN_DRIVER_H
#define TEST_SUPPORT_SCREEN_DRIVER_H

#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace screentest {

// Empty when the driver can run here; else why not (for GTEST_SKIP).
std::string skip_reason();

// A program built beside the tests (test/<name>), or the game itself for
// an empty name.
std::string test_program(const std::string &name = "");

// The bundled data set's root (its "data" folder is the set).
std::string bundled_root();

// A data root of its own: every file of the bundled set linked in, plus
// the files of extra_dir copied over them into "data/interface" (art a test
// generated). The folder is removed with the object. The game takes the
// 1024x768 interface whenever "2_ChoosePilot-m.pcx" exists, and then refuses
// a smaller window: a root for the 640x480 interface (low_res) leaves that
// file out.
class DataRoot {
public:
    explicit DataRoot(const std::string &extra_interface_dir = "", bool low_res = false);
    const std::string &path() const { return dir_.path(); }
    std::string interface_dir() const { return dir_.path() + "/data/interface"; }

private:
    testutil::TempDir dir_;
};

struct Options {
    int res = 0;                          // interface: 0 640x480, 1 1024x768
    std::string program;                  // default: the game
    std::vector<std::string> args;        // after "-window -nograb"
    // The game's start-up movie plays only when asked: the screens are what
    // the driver's tests look at ("-nomovies" is given otherwise).
    bool movies = false;
    // Default: the bundled set, less its high-resolution marker for res 0.
    // A root given must match res (see DataRoot).
    std::string data_root;
    std::map<std::string, std::string> env;  // added; an empty value removes
    int start_timeout_s = 60;
    // A HOME of the test's (kept after the driver, so that a later start
    // finds the files of an earlier one); default: a fresh temporary one.
    std::string home;
    // Above 0: no file the program writes may grow past that many bytes, as
    // on a full disk (see testutil::start_program_logged). The program cannot
    // write its screenshots then: screenshot() captures the window from the
    // display instead, which also shows popups.
    long file_size_limit = 0;
    // The frame cap the settings file gives the program ("MaxFPS"; the game
    // takes 16 to 119, anything else is its own 120). At 120 the program
    // keeps a processor busy even in a menu, and the real-window tests run
    // beside each other; a screen waited on by pictures needs no more than
    // 30.
    int max_fps = 30;
    // Further lines of the settings file, after its "[Default]" lines (other
    // sections may follow, such as "[Network]\nCustomIP=127.0.0.2\n").
    std::string extra_settings;
    // The game's clock moves by a frame's length (at max_fps) at each
    // picture and by each wait it asks for, not with the machine's clock
    // (test/support/frame_clock.c), so a loaded machine slows the flight
    // down instead of changing it. A picture still takes a frame's length of
    // real time at least.
    bool fixed_step = false;
};

// The X window of the process (its _NET_WM_PID), polled for up to timeout_s
// while the process runs; empty when none came.
std::string find_window_by_pid(pid_t pid, int timeout_s);

// A picture of the data set (any format ImageMagick reads, such as the
// built interface's PCX files) as top-down pixels; not ok() when it cannot
// be read.
gltest::tga_image read_picture(const std::string &path);

// The share (0 to 1) of the rectangle's pixels that match the picture's
// pixel at the same place within tolerance: whether a screenshot shows
// that picture there (pixels outside either image do not count).
double share_like(const gltest::tga_image &shot, const gltest::tga_image &picture, int x, int y, int w, int h,
                  int tolerance = 16);

class Driver {
public:
    explicit Driver(const Options &options);
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    // True once the window is up (the constructor waits for it).
    bool started() const { return !window_.empty(); }
    // The window's size (1024x768).
    int width() const { return width_; }
    int height() const { return height_; }
    // A position of the interface's base resolution in window pixels.
    int base_to_window(int v) const { return res_ ? v : v * 1024 / 640; }

    // --- Input (xdotool; positions are window pixels) ---
    void move(int x, int y);
    // The same at a base-resolution position.
    void move_base(int x, int y) { move(base_to_window(x), base_to_window(y)); }
    // Clicks (press and release) the mouse button (1 left, 3 right).
    void click(int button = 1);
    // Two clicks in one quick run (a double-click for the toolkit).
    void double_click(int button = 1);
    void mouse_down(int button = 1);
    void mouse_up(int button = 1);
    // An X key name ("Escape", "Return", "space", "h", "ctrl+a").
    void key(const std::string &keysym);
    // The key held down until key_up (for controls that act while held).
    void key_down(const std::string &keysym);
    void key_up(const std::string &keysym);
    void type(const std::string &text);

    // --- Screenshots ---
    // Presses Print Screen (again every half second while no picture comes: a
    // press may be lost) and waits up to timeout_s for a new file; a picture
    // that is not ok() when none came. With a file-size limit: the window as
    // the display shows it.
    gltest::tga_image screenshot(int timeout_s = 10);
    // Takes screenshots until pred accepts one or the time runs out; the
    // last one is kept in last_shot().
    bool wait_for_shot(const std::function<bool(const gltest::tga_image &)> &pred, int timeout_s);
    // The window as the display shows it now (popups included, which take
    // the screenshot key); not ok() when it cannot be captured.
    gltest::tga_image display_shot();
    // wait_for_shot on the colour of one pixel.
    bool wait_for_colour(int x, int y, const gltest::rgb &want, int timeout_s, int tolerance = 12);
    // The share (0 to 1) of the rectangle's pixels near the colour.
    static double share_near(const gltest::tga_image &shot, int x, int y, int w, int h, const gltest::rgb &want,
                             int tolerance = 12);
    // The number of the rectangle's pixels that pred accepts.
    static int count_where(const gltest::tga_image &shot, int x, int y, int w, int h,
                           const std::function<bool(const gltest::rgb &)> &pred);
    // The number of the rectangle's pixels that differ between two shots.
    static int changed_pixels(const gltest::tga_image &a, const gltest::tga_image &b, int x, int y, int w, int h);
    const gltest::tga_image &last_shot() const { return last_shot_; }
    // From a test's tear-down: when the running test has failed, writes the
    // last screenshot beside the build as "Suite.Name.ppm" for a look.
    void keep_last_shot_if_failed() const;

    // --- The program ---
    bool running();
    // Everything it wrote so far (standard output and error together).
    std::string output() const;
    // Polls output() for the text (anywhere in it, also what came before).
    bool wait_for_output(const std::string &text, int timeout_s);
    // Polls output() until the text occurs at least count times: what a
    // line the program prints again and again needs (take the count before
    // the input that should make it, and wait for one more).
    bool wait_for_output_count(const std::string &text, int count, int timeout_s);
    // How often text occurs in output().
    int count_in_output(const std::string &text) const;
    // Waits for the program to end; false on time-out (it keeps running).
    bool wait_exit(int timeout_s);
    // Exit status once ended (-1 while running or when killed by a signal).
    int exit_status() const;
    // Kills the child by its process id (SIGKILL) and reaps it.
    void stop();
    // Sends the signal to the child by its process id (nothing once ended).
    void send_signal(int sig);
    // The child's process id; -1 once ended.
    pid_t pid() const { return pid_; }
    // Status and output, for failure messages.
    std::string report();
    // With fixed_step: the game's clock in milliseconds as of a few
    // pictures ago; -1 before the first reading or without fixed_step.
    long long game_clock_ms() const;

    // The HOME the program runs with.
    const std::string &home() const { return home_dir_; }
    // The program's user folder under that HOME.
    std::string user_folder() const;

private:
    testutil::TempDir home_;
    std::string home_dir_;
    std::unique_ptr<DataRoot> own_root_;
    int res_ = 0;
    bool capture_from_display_ = false;
    std::string log_;
    std::string clock_status_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string window_;
    int width_ = 0, height_ = 0;
    int shots_taken_ = 0;
    gltest::tga_image last_shot_;
    // The highest picture number seen, and how many presses of the last
    // answered screenshot may still bring a picture (an upper bound: a lost
    // press counts).
    int last_shot_number_ = -1;
    int presses_unanswered_ = 0;
};

// A fixture for the tests of one screen program (Base: ::testing::Test or
// ::testing::TestWithParam<...>). Its tear-down keeps the last screenshot
// of a failed test beside the build (keep_last_shot_if_failed) and ends the
// program: by quit_key_ when a fixture sets one (the tear-down presses it and
// gives the program 20 seconds to end), else at once by stop().
template <typename Base = ::testing::Test>
class ScreenTestOf : public Base {
protected:
    // Starts the program of opt and, when ready is not empty, waits up to
    // ready_timeout_s for that text in its output. False when the test is
    // skipped here (no display or no xdotool) or has failed: the caller
    // returns then.
    bool start_screen(const Options &opt, const std::string &ready = "", int ready_timeout_s = 60)
    {
        start_or_fail(opt, ready, ready_timeout_s);
        return screen_ && !::testing::Test::HasFatalFailure() && !::testing::Test::IsSkipped();
    }

    void TearDown() override
    {
        if (!screen_) {
            return;
        }
        screen_->keep_last_shot_if_failed();
        if (!screen_->running()) {
            return;
        }
        if (!quit_key_.empty()) {
            screen_->key(quit_key_);
            if (screen_->wait_exit(20)) {
                return;
            }
        }
        screen_->stop();
    }

    // An X key name that ends the program, or empty (see above).
    std::string quit_key_;
    std::unique_ptr<Driver> screen_;

private:
    void start_or_fail(const Options &opt, const std::string &ready, int ready_timeout_s)
    {
        const std::string skip = skip_reason();
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        screen_ = std::make_unique<Driver>(opt);
        ASSERT_TRUE(screen_->started()) << screen_->report();
        if (!ready.empty()) {
            ASSERT_TRUE(screen_->wait_for_output(ready, ready_timeout_s)) << screen_->report();
        }
    }
};

using ScreenTest = ScreenTestOf<>;

}  // namespace screentest

#endif
