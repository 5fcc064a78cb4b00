// A headless standalone server of the built game in online mode, pointed at
// the tracker test server (tools/tracker_server) over loopback: it validates
// its missions at its start, keeps the tracker link up and shows the
// tracker's wall messages; without a tracker it writes no verdicts and runs
// on.

#include "support/multi_rig.h"
#include "support/test_util.h"
#include "support/tracker_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::multiset<std::string>;

const char *const STARTED_LINE = "multi_level_init()";
const int START_TIMEOUT_S = 60;
// Client message ids of the tracker protocol.
const int TRACKER_HEARTBEAT_ID = 3;
const int TRACKER_GET_MISSIONS_ID = 5;
const int TRACKER_PING_ID = 13;

// The settings that turn online mode on.
const char *const ONLINE_SETTINGS = "[TQO]\nCV2CoreTQO=1\n";

// The bundled missions the server finds besides its user folder's.
std::vector<std::string> bundled_missions()
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(std::string(TEST_BINARY_DIR) + "/data/missions")) {
        if (entry.is_regular_file() && entry.path().extension() == ".cv2") {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

bool wait_for_file_gone(const std::string &path, int timeout_s)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    while (std::chrono::steady_clock::now() < end) {
        if (!fs::exists(path)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !fs::exists(path);
}

class TrackerRig : public ::testing::Test {
protected:
    // A standalone server in online mode with its own mission "own.cv2";
    // its "cv2core_tqo.cfg" names the tracker's port.
    multirig::Instance &start_server(int tracker_port)
    {
        multirig::InstanceOptions options;
        options.settings = ONLINE_SETTINGS;
        options.files["data/cv2core_tqo.cfg"] = "127.0.0.1\n" + std::to_string(tracker_port) + "\n";
        options.files["data/missions/own.cv2"] = "abc";
        // A verdict file of an earlier run: every validation starts by
        // deleting it.
        options.files["data/mvalid.cfg"] = "'own.cv2' ... valid\n";
        return rig_.start_standalone(options);
    }
    std::string mvalid_path(multirig::Instance &server) const { return server.user_folder() + "/data/mvalid.cfg"; }

    multirig::Rig rig_;
};

TEST_F(TrackerRig, AStandaloneServerValidatesItsMissionsAndKeepsTheLinkUp)
{
    const std::vector<std::string> bundled = bundled_missions();
    ASSERT_GE(bundled.size(), 2u);
    const std::string listed = bundled[0];
    const std::string altered = bundled[1];
    const std::string wall = "Tracker maintenance at noon";
    trackertest::Server tracker("mission own.cv2 3395655888\n"
                                "mission-file " + listed + " " + std::string(TEST_BINARY_DIR) + "/data/missions/" +
                                    listed +
                                "\n"
                                "mission " + altered + " 1\n"
                                "after-recv 3 wall " + wall + "\n");
    ASSERT_NE(tracker.port(), 0);

    multirig::Instance &server = start_server(tracker.port());
    ASSERT_TRUE(rig_.wait_for_log(server, STARTED_LINE, START_TIMEOUT_S));
    ASSERT_TRUE(tracker.wait_for(TRACKER_GET_MISSIONS_ID, 1, 30)) << tracker.record_text() << rig_.report();

    // Every local mission with its verdict.
    Lines expected;
    for (const std::string &name : bundled) {
        const char *verdict = name == listed ? " ... valid" : name == altered ? " ... invalid" : " ... (not on server)";
        expected.insert("'" + name + "'" + verdict);
    }
    expected.insert("'own.cv2' ... valid");
    ASSERT_TRUE(rig_.wait_for_log(server, "Mission Validation: own.cv2", 30));
    auto verdicts = [&] { return testutil::line_set(testutil::read_file(mvalid_path(server))); };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (verdicts() != expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(verdicts(), expected) << rig_.report();

    // Its first ping and heartbeat go as soon as the link runs, long before
    // their periods (30 s and 120 s) are up.
    ASSERT_TRUE(tracker.wait_for(TRACKER_PING_ID, 1, 20)) << tracker.record_text() << rig_.report();
    ASSERT_TRUE(tracker.wait_for(TRACKER_HEARTBEAT_ID, 1, 20)) << tracker.record_text() << rig_.report();
    const long connected_ms = tracker.of_kind("connect").at(0).ms;
    EXPECT_LT(tracker.received(TRACKER_PING_ID).at(0).ms - connected_ms, 20000) << tracker.record_text();
    EXPECT_LT(tracker.received(TRACKER_HEARTBEAT_ID).at(0).ms - connected_ms, 20000) << tracker.record_text();

    // The wall message that answers the heartbeat shows in its log.
    EXPECT_TRUE(rig_.wait_for_log(server, wall, 20)) << tracker.record_text();
    EXPECT_TRUE(server.running()) << rig_.report();
}

TEST_F(TrackerRig, WithoutATrackerNoVerdictsAreWrittenAndTheServerRunsOn)
{
    trackertest::Server tracker("");
    const int port = tracker.port();
    ASSERT_NE(port, 0);
    tracker.stop();

    multirig::Instance &server = start_server(port);
    ASSERT_TRUE(rig_.wait_for_log(server, STARTED_LINE, START_TIMEOUT_S));
    // The old verdicts go at the validation's start.
    EXPECT_TRUE(wait_for_file_gone(mvalid_path(server), 30)) << rig_.report();
    // The connect failed and was logged; it answers a stranger's ping after
    // it: still serving.
    EXPECT_TRUE(rig_.wait_for_log(server, "Network (CV2CoreTQO): Could not initialize Socket!!", 30));
    const testutil::ChildResult r = multirig::raw_peer(
        rig_.take_host(), {"--to", server.endpoint(), "--send", "d5", "--count", "1", "--wait-ms", "5000"});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(multirig::peer_datagrams(r.out).size(), 1u) << r.out << rig_.report();
    EXPECT_FALSE(fs::exists(mvalid_path(server))) << rig_.report();
    EXPECT_TRUE(server.running()) << rig_.report();
}

}  // namespace
