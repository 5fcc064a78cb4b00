// What the window benchmarks share: an X display, the bundled data set the
// build writes beside the benchmark program (<build>/bench/engine_bench: the
// set is <build>/data) and a temporary HOME with the game's user folder,
// removed when the benchmark's singleton goes at exit.
#ifndef BENCH_BENCH_BUNDLED_H
#define BENCH_BENCH_BUNDLED_H

#include "cfile/cfile.h"
#include "graphics/2d.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace benchutil {

struct BundledHome {
    std::string error;  // empty when all is ready
    std::string home;
    std::string user;  // the user folder under home
    std::filesystem::path build;

    // Checks the display (and, with video, starts SDL's video on X11; the
    // dummy driver would draw nothing), finds the build folder, checks that
    // the data set holds marker (a path under "data") and makes the HOME,
    // named after prefix, and its user folder. source names the benchmark's
    // file for the hint on how to run it, filter the benchmark filter that
    // runs its benchmarks alone: each opens the renderer for itself, and
    // one that finds it open by another would measure another set-up.
    // False with error set.
    bool open(const char *source, const char *filter, const std::string &marker, const char *prefix, bool video)
    {
        namespace fs = std::filesystem;
        const char *display = getenv("DISPLAY");
        if (!display || !display[0]) {
            error = std::string("no X display: run under xvfb-run (see the head of bench/") + source + ")";
            return false;
        }
        if (gr_inited) {
            error = std::string("the renderer is already open: run these benchmarks on their own "
                                "(--benchmark_filter=") +
                    filter + ")";
            return false;
        }
        if (video) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
                error = std::string("SDL video did not start: ") + SDL_GetError();
                return false;
            }
            char driver[32] = "";
            SDL_VideoDriverName(driver, sizeof(driver));
            if (std::string(driver) != "x11") {
                error = std::string("SDL video driver is '") + driver + "', not x11: unset SDL_VIDEODRIVER";
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                return false;
            }
        }
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n <= 0) {
            error = "cannot find the benchmark's own folder";
            return false;
        }
        exe[n] = '\0';
        build = fs::path(exe).parent_path().parent_path();
        if (!fs::exists(build / "data" / marker)) {
            error = "no bundled data set in " + (build / "data").string() + ": build the game_data target";
            return false;
        }
        std::string templ = std::string("/tmp/") + prefix + ".XXXXXX";
        if (!mkdtemp(templ.data())) {
            error = "cannot make a temporary HOME";
            return false;
        }
        home = templ;
        user = home + "/Library/MRV Zorevoze";
        fs::create_directories(user);
        return true;
    }

    // open, then HOME set and the file layer started on the bundled set.
    bool open_files(const char *source, const char *filter, const std::string &marker, const char *prefix,
                    bool video)
    {
        if (!open(source, filter, marker, prefix, video)) {
            return false;
        }
        setenv("HOME", home.c_str(), 1);
        unsetenv("CV2_DATA_ROOT");
        if (cfile_init((build / "cv2.exe").c_str()) != 0) {
            error = "the file layer did not start";
            return false;
        }
        return true;
    }

    ~BundledHome()
    {
        if (!home.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(home, ec);
        }
    }
};

}  // namespace benchutil

#endif
