// missionrun, the command-line front of the headless mission runner: it
// plays a bundled mission or a mission file named by path and prints the
// runner's report, the same report for the same seed; bad command lines and
// missions that do not start are refused with their exit codes.
#include "tools/tool_test_util.h"

#include <gtest/gtest.h>

#include <string>

using testutil::TempDir;

namespace {

TEST(Missionrun, PlaysOurMissionAndPrintsTheReport)
{
    const auto r = tooltest::run_tool("missionrun", {"--seconds", "10", "--seed", "5", "sm-picket.cv2"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    for (const char *line : {"ship present Warden", "event Picket orders: satisfied",
                             "message queued Picket Orders from Command",
                             "hud Command: Alpha, Command. Raiders are on their way to Depot 1.",
                             "message playing Picket Orders", "log 4 Raider  1 at 8.1", "ship present Raider 2"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    // Nothing after the time asked for.
    EXPECT_EQ(r.out.find("Hammer 1"), std::string::npos) << r.out;

    const auto again = tooltest::run_tool("missionrun", {"--seconds", "10", "--seed", "5", "sm-picket.cv2"});
    EXPECT_EQ(again.out, r.out);
}

TEST(Missionrun, PlaysAMissionFileNamedByPath)
{
    TempDir dir;
    std::string text = testutil::read_file(std::string(TEST_DATA_DIR) + "/mission/minimal.cv2");
    ASSERT_FALSE(text.empty());
    FILE *fp = fopen(dir.file("own.cv2").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(text.data(), 1, text.size(), fp);
    fclose(fp);
    const auto r = tooltest::run_tool("missionrun", {"--seconds", "1", "--player-holds", dir.file("own.cv2")});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("ship present "), std::string::npos) << r.out;
}

// The bundled campaign mission by mission through its own progress: the
// training first, the depot next, the loop taken when asked for, and the
// branch the depot's outcome picks to the campaign's end.
TEST(Missionrun, PlaysTheBundledCampaignMissionByMission)
{
    for (const bool loops : {false, true}) {
        SCOPED_TRACE(loops ? "loops" : "no loops");
        std::vector<std::string> args = {"--seconds", "300", "--campaign", "Corvessan2"};
        if (loops) {
            args.insert(args.begin(), "--loops");
        }
        const auto r = tooltest::run_tool("missionrun", args);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        std::vector<std::string> missions;
        size_t at = 0;
        while ((at = r.out.find("mission nw-", at)) != std::string::npos) {
            if (at == 0 || r.out[at - 1] == '\n') {
                missions.push_back(r.out.substr(at + 8, r.out.find('\n', at) - at - 8));
            }
            at++;
        }
        ASSERT_GE(missions.size(), 3u) << r.out;
        EXPECT_EQ(missions[0], "nw-training.cv2");
        EXPECT_EQ(missions[1], "nw-depot.cv2");
        const bool held = r.out.find("goal Hold the depot: complete") != std::string::npos;
        std::vector<std::string> want = {"nw-training.cv2", "nw-depot.cv2"};
        if (loops) {
            want.push_back("nw-freighter.cv2");
        }
        if (held) {
            want.insert(want.end(), {"nw-strike.cv2", "nw-recall.cv2"});
        } else {
            want.push_back("nw-fallback.cv2");
        }
        EXPECT_EQ(missions, want) << r.out;
        EXPECT_NE(r.out.find("\ncampaign ended\n"), std::string::npos) << r.out;
    }
    const auto bad = tooltest::run_tool("missionrun", {"--campaign", "Corvessan2", "sm-picket.cv2"});
    EXPECT_EQ(bad.exit_status, 2);
}

TEST(Missionrun, RefusesBadCommandLinesAndMissingMissions)
{
    const std::vector<std::vector<std::string>> bad = {
        {}, {"--seconds"}, {"--seconds", "-1", "sm-picket.cv2"}, {"--fps", "0", "sm-picket.cv2"},
        {"--seed", "x", "sm-picket.cv2"}, {"--unknown", "sm-picket.cv2"}, {"a.cv2", "b.cv2"}};
    for (const auto &args : bad) {
        const auto r = tooltest::run_tool("missionrun", args);
        EXPECT_EQ(r.exit_status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(r.err.find("usage: missionrun"), std::string::npos);
    }
    const auto r = tooltest::run_tool("missionrun", {"no-such-mission.cv2"});
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    // The mission reader's fatal error names the file.
    EXPECT_NE(r.err.find("Couldn't open mission 'no-such-mission.cv2'"), std::string::npos) << r.err;
}

}  // namespace
