// The built program in a window under the test run's X display: starting it
// on a data set, finding its window, reading what the display shows and
// comparing that with pictures. Keys and clicks go through xdotool, captures
// through ImageMagick.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace gamewin {

extern const char *const XDOTOOL;
extern const char *const IMPORT;
extern const char *const WINDOW_CAPTION;
extern const char *const USER_FOLDER;

using Clock = std::chrono::steady_clock;

// The data set the build bundles.
std::string bundled_data();

// An RGB picture, 3 bytes a pixel, rows top to bottom.
struct Picture {
    int w = 0, h = 0;
    std::string rgb;

    const unsigned char *at(int x, int y) const { return (const unsigned char *)rgb.data() + ((size_t)y * w + x) * 3; }
};

// Any image file ImageMagick reads, decoded to 8-bit RGB (bottom-up TGA files
// turned upright). Empty, with a test failure added, when it cannot be read.
Picture decode(const std::string &path);

struct Placed {
    std::string file;
    int x, y;
};

struct Rect {
    int x, y, w, h;
};

// What the screen should show, and each picture's rectangle on it.
struct Screen {
    Picture picture;
    std::vector<Rect> layers;
};

// Black, with each picture copied in at its place.
Screen expected_screen(int w, int h, const std::vector<Placed> &layers);

// The share of all pixels, and of the bright ones, within a rectangle whose
// channels are all within the tolerance. The bright share tells a drawn
// picture from a dark or blank screen, which a dark background alone cannot.
struct Match {
    double all = 0, bright = 1;
};
Match compare(const Picture &shot, const Picture &want, const Rect &r, int tolerance);

// The capture shows the expected screen: as a whole and inside each layer's
// rectangle. On false, *why says where it differs.
bool shows(const Picture &shot, const Screen &want, std::string *why);

// The program running in the background, its output in a file.
class GameProcess {
public:
    // env: values to set; an empty value removes the variable.
    GameProcess(const std::vector<std::string> &args, const std::map<std::string, std::string> &env,
                const std::string &log);
    ~GameProcess() { stop(); }
    GameProcess(const GameProcess &) = delete;
    GameProcess &operator=(const GameProcess &) = delete;

    // False once the program has ended (its status is then kept).
    bool running();
    // Ends it with SIGKILL: the program reads SIGINT and SIGTERM as its
    // window's close request, which it leaves to its menus.
    void stop();
    // Waits up to the time for the program to end on its own.
    bool wait_for_exit(int seconds);
    // How it ended ("still running" while it runs) and what it wrote.
    std::string report() const;
    // Its process id while it runs, else -1.
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    std::string log_;
};

struct ToolResult {
    int exit_status = -1;
    std::string out;
};
ToolResult xdotool(const std::vector<std::string> &args);

void pause_ms(int ms);

// The game's window id once it has opened; empty after the time limit or when
// the program ended.
std::string wait_for_window(GameProcess &game, int seconds);

// One capture of the window as the display shows it; empty on failure.
Picture capture(const std::string &window, const std::string &path);

// Captures a second apart until two agree (the screen has settled) or the
// time runs out; returns the last capture, empty when it never settled or the
// program ended.
Picture wait_until_settled(GameProcess &game, const std::string &window, const std::string &path, int seconds,
                           std::string *why);

// Captures the window until it looks like the bundled picture inside the
// rectangle (at least the share of matching pixels), or the time runs out.
// Returns the last capture; *best is the closest share seen. The screens
// pass through black frames on the way, so a steady screen alone says
// nothing.
Picture wait_for_look(GameProcess &game, const std::string &window, const std::string &shot_path,
                      const char *interface_file, const Rect &r, double share, int seconds, double *best);

// Writes the settings file of the user folder under home with a frame cap
// ("MaxFPS", which the game takes from 16 to 119) and nothing else: at its
// own 120 the game keeps a processor busy even in a menu, beside the other
// tests.
void write_frame_cap(const std::string &home, int max_fps = 30);

// The bundled files linked from a data root of their own (less one file, when
// named), for a test to add files to. Returns the root.
std::string linked_data_root(const std::string &root, const std::string &left_out = "");

// True when the sanitizer runtime's leak checker itself crashed at the
// program's exit (its tracer took the fault while stopping the threads): the
// leak check never ran, and the run says nothing either way about the
// program, so the test runs it once more.
bool leak_checker_crashed(const std::string &report);

// Focuses the window and clicks at a point of it.
void click_at(const std::string &window, int x, int y);

}  // namespace gamewin
