// missionrun: plays a mission file headless and prints what happened.
//
//   missionrun [--seconds N] [--seed N] [--fps N] [--player-holds] MISSION.cv2
//
// The mission is played by the headless mission runner of the test support
// on the bundled data set of the build (the file named is copied beside the
// bundled missions, so a mission of the set can be named by its file name
// alone), the player's ship flown by the AI unless --player-holds is given.
// The report lists, one line each with frame and mission time, the events,
// goals, log entries, messages queued and played, HUD lines, ships present
// and gone, and the game events posted. Exit status 0 when the mission
// started, 1 when it did not (a file the reader cannot open is its fatal
// error, on stderr), 2 for a bad command line.
#include "support/mission_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char MISSIONRUN_USAGE[] =
    "usage: missionrun [--seconds N] [--seed N] [--fps N] [--player-holds] MISSION.cv2\n"
    "  --seconds N      mission time to play (default 60)\n"
    "  --seed N         random seed (default 1)\n"
    "  --fps N          frames per second of mission time (default 30)\n"
    "  --player-holds   the player's ship holds its position instead of flying under the AI\n";

bool read_number(const char *text, double low, double high, double *out)
{
    char *end = nullptr;
    const double value = strtod(text, &end);
    if (!end || *end != '\0' || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    double seconds = 60.0;
    double seed = 1.0;
    double fps = 30.0;
    bool player_ai = true;
    const char *path = nullptr;
    for (int i = 1; i < argc; i++) {
        const bool has_value = i + 1 < argc;
        if (!strcmp(argv[i], "--seconds") && has_value && read_number(argv[i + 1], 0.0, 36000.0, &seconds)) {
            i++;
        } else if (!strcmp(argv[i], "--seed") && has_value && read_number(argv[i + 1], 0.0, 4294967295.0, &seed)) {
            i++;
        } else if (!strcmp(argv[i], "--fps") && has_value && read_number(argv[i + 1], 1.0, 1000.0, &fps)) {
            i++;
        } else if (!strcmp(argv[i], "--player-holds")) {
            player_ai = false;
        } else if (argv[i][0] != '-' && !path) {
            path = argv[i];
        } else {
            fputs(MISSIONRUN_USAGE, stderr);
            return 2;
        }
    }
    if (!path) {
        fputs(MISSIONRUN_USAGE, stderr);
        return 2;
    }

    namespace fs = std::filesystem;
    const std::string filename = fs::path(path).filename().string();
    missionrunner::MissionRunner runner;
    runner.use_bundled_data();
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        runner.mission(filename, text.str());
    }
    runner.set_player_ai(player_ai);
    if (!runner.start(filename, (unsigned)seed)) {
        fprintf(stderr, "missionrun: %s did not start\n", path);
        return 1;
    }
    runner.run_until([] { return false; }, (float)seconds, (float)(1.0 / fps));
    fputs(runner.report_text().c_str(), stdout);
    return 0;
}
