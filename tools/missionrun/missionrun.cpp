// missionrun: plays a mission file headless and prints what happened.
//
//   missionrun [--seconds N] [--seed N] [--fps N] [--player-holds] MISSION.cv2
//   missionrun [--seconds N] [--seed N] [--fps N] [--player-holds] [--loops] --campaign CAMPAIGN
//
// The mission is played by the headless mission runner of the test support
// on the bundled data set of the build (the file named is copied beside the
// bundled missions, so a mission of the set can be named by its file name
// alone), the player's ship flown by the AI unless --player-holds is given.
// The report lists, one line each with frame and mission time, the events,
// goals, log entries, messages queued and played, HUD lines, ships present
// and gone, and the game events posted.
//
// With --campaign the bundled campaign is played from its first mission in
// campaign mode: each mission until all its goals are resolved (and five
// seconds more) or for --seconds at most, then closed as the debriefing
// closes it, the campaign's formulas choosing the next one (a loop is taken
// with --loops; a red alert moves on by itself). Each mission's report
// follows a line "mission NAME"; the last line is "campaign ended" or
// "campaign stopped".
//
// Exit status 0 when the mission (every mission) started, 1 when one did not
// (a file the reader cannot open is its fatal error, on stderr), 2 for a bad
// command line.
#include "support/mission_runner.h"

#include "gamesequence/gamesequence.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "missionui/redalert.h"

#include <algorithm>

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
    "       missionrun [--seconds N] [--seed N] [--fps N] [--player-holds] [--loops] --campaign CAMPAIGN\n"
    "  --seconds N      mission time to play (default 60)\n"
    "  --seed N         random seed (default 1)\n"
    "  --fps N          frames per second of mission time (default 30)\n"
    "  --player-holds   the player's ship holds its position instead of flying under the AI\n"
    "  --campaign NAME  play the bundled campaign NAME (without \".cc2\") mission by mission\n"
    "  --loops          in a campaign, take every mission loop offered\n";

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

// The first "$Mission:" of the bundled campaign file; empty when none.
std::string first_campaign_mission(const std::string &campaign)
{
    namespace fs = std::filesystem;
    std::ifstream in(fs::path(TEST_BINARY_DIR) / "data" / "missions" / (campaign + ".cc2"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("$Mission:", 0) == 0) {
            const size_t start = line.find_first_not_of(" \t", 9);
            const size_t end = line.find_last_not_of(" \t\r");
            return start == std::string::npos ? "" : line.substr(start, end - start + 1);
        }
    }
    return "";
}

bool all_goals_resolved()
{
    for (int i = 0; i < Num_goals; i++) {
        if (Mission_goals[i].status == GOAL_INCOMPLETE && !(Mission_goals[i].type & GOAL_FLAG_INVALID)) {
            return false;
        }
    }
    return true;
}

bool posted(const missionrunner::MissionRunner &runner, int event)
{
    const std::vector<int> events = runner.posted_events();
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Plays the campaign mission by mission; the exit status.
int play_campaign(const std::string &campaign, double seconds, unsigned seed, double fps, bool player_ai, bool loops)
{
    std::string mission = first_campaign_mission(campaign);
    if (mission.empty()) {
        fprintf(stderr, "missionrun: campaign %s has no mission\n", campaign.c_str());
        return 1;
    }
    for (int played = 0; played < 32 && !mission.empty(); played++) {
        printf("mission %s\n", mission.c_str());
        missionrunner::MissionRunner runner;
        runner.use_bundled_data();
        runner.set_campaign(campaign);
        if (played > 0) {
            runner.continue_campaign();
        }
        runner.set_player_ai(player_ai);
        if (!runner.start(mission, seed)) {
            fprintf(stderr, "missionrun: %s did not start\n", mission.c_str());
            return 1;
        }
        float resolved_at = -1.0f;
        runner.run_until(
            [&] {
                // The HUD's red alert gauge polls the countdown each frame.
                red_alert_check_status();
                if (resolved_at < 0.0f && all_goals_resolved()) {
                    resolved_at = runner.time();
                }
                return posted(runner, GS_EVENT_START_GAME) ||
                       (resolved_at >= 0.0f && runner.time() >= resolved_at + 5.0f);
            },
            (float)seconds, (float)(1.0 / fps));
        fputs(runner.report_text().c_str(), stdout);
        if (posted(runner, GS_EVENT_START_GAME)) {
            const int m = Campaign.current_mission;
            mission = (m >= 0 && m < Campaign.num_missions) ? Campaign.missions[m].name : "";
        } else {
            mission = runner.finish_campaign_mission(loops);
        }
    }
    puts(mission.empty() ? "campaign ended" : "campaign stopped");
    mission_campaign_clear();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    double seconds = 60.0;
    double seed = 1.0;
    double fps = 30.0;
    bool player_ai = true;
    bool loops = false;
    const char *path = nullptr;
    const char *campaign = nullptr;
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
        } else if (!strcmp(argv[i], "--loops")) {
            loops = true;
        } else if (!strcmp(argv[i], "--campaign") && has_value && !campaign) {
            campaign = argv[++i];
        } else if (argv[i][0] != '-' && !path) {
            path = argv[i];
        } else {
            fputs(MISSIONRUN_USAGE, stderr);
            return 2;
        }
    }
    if (campaign && !path) {
        return play_campaign(campaign, seconds, (unsigned)seed, fps, player_ai, loops);
    }
    if (!path || campaign || loops) {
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
