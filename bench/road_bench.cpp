// Start-up of the built game as a player meets it, measured from outside:
// from the run command to the pilot selection screen in the game's own
// screenshots, beside the bare start of the same program (process start,
// libraries and the command line, then the "-get_flags" tool run that ends
// before any initialisation).
//
// The game runs on the bundled data set in a 1024x768 window of the virtual
// display with a fresh HOME (no pilot yet, so the pilot screen comes up).
// From its start the screenshot key is pressed every few milliseconds (the
// window covers the whole screen, so it takes the keys without being looked
// up first); the time is taken from the write time of the first picture
// that shows the pilot screen, so the polling does not add to it.
//
// It needs an X display, xdotool and the built game with its data set:
//   xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset"
//       build/bench/engine_bench --benchmark_filter=StartUp
// Without them both benchmarks are skipped with an error message.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>

namespace {

namespace fs = std::filesystem;

const int START_LIMIT_S = 60;

double realtime_now()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

// The pilot screen at 1024x768: the Single button lit red beside the blue
// Multi one.
bool pilot_screen(const gltest::tga_image &s)
{
    return screentest::Driver::share_near(s, 690, 136, 60, 10, {206, 49, 49}) > 0.9 &&
           screentest::Driver::share_near(s, 770, 136, 60, 10, {57, 90, 140}) > 0.9;
}

// Seconds from start_s (wall clock) to the write of the first screenshot
// in folder that shows the pilot screen; negative when none came in time or
// the program ended.
double pilot_screen_time(pid_t pid, const std::string &folder, double start_s)
{
    const uintmax_t full = 18u + 1024u * 768u * 3u;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(START_LIMIT_S);
    while (std::chrono::steady_clock::now() < end && waitpid(pid, nullptr, WNOHANG) == 0) {
        testutil::run_program("/usr/bin/xdotool", {"key", "Print"}, {}, "", 10);
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), stop; !ec && it != stop; it.increment(ec)) {
            std::error_code size_ec;
            if (it->path().extension() != ".tga" || fs::file_size(it->path(), size_ec) != full || size_ec) {
                continue;
            }
            struct stat st;
            if (stat(it->path().c_str(), &st) != 0) {
                continue;
            }
            const gltest::tga_image shot = gltest::read_tga(it->path().string());
            fs::remove(it->path(), ec);
            if (shot.ok && pilot_screen(shot)) {
                return (double)st.st_mtim.tv_sec + (double)st.st_mtim.tv_nsec * 1e-9 - start_s;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1.0;
}

void BM_StartUpBareProgram(benchmark::State &state)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        state.SkipWithError(skip.c_str());
        return;
    }
    testutil::TempDir dir;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const testutil::ChildResult r = testutil::run_program(screentest::test_program(), {"-get_flags"},
                                                              {{"HOME", dir.path()}}, dir.path(), START_LIMIT_S);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::error_code ec;
        if (!fs::exists(dir.file("flags.lch")) || r.signal != 0) {
            state.SkipWithError("the program's -get_flags run wrote no flag list");
            return;
        }
        fs::remove(dir.file("flags.lch"), ec);
    }
}
BENCHMARK(BM_StartUpBareProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_StartUpToPilotScreen(benchmark::State &state)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        state.SkipWithError(skip.c_str());
        return;
    }
    for (auto _ : state) {
        testutil::TempDir dir;
        const std::string user = dir.file("home/Library/MRV Zorevoze");
        fs::create_directories(user);
        // The window size comes from the settings file.
        testutil::write_file(user + "/cv2_core.ini", "[Default]\nVideocardCv2core=OGL -(1024x768)x16 bit\n\n");
        const std::map<std::string, std::string> env = {
            {"HOME", dir.file("home")},
            {"CV2_DATA_ROOT", screentest::bundled_root()},
            {"SDL_VIDEODRIVER", ""},
            {"ALSOFT_DRIVERS", "null"},
        };
        const double start_s = realtime_now();
        const pid_t pid = testutil::start_program_logged(screentest::test_program(), {"-window", "-nograb"}, env,
                                                         dir.file("output.txt"));
        const double seconds = pilot_screen_time(pid, user + "/screenshots", start_s);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (seconds < 0.0) {
            const std::string why = "the pilot screen did not come: " + testutil::read_file(dir.file("output.txt"));
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartUpToPilotScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
