// The mission's state in our cooperative mission, played by the mission
// runner through the game's frame: the server's run evaluates the script
// and records what it sends its client frame by frame while the raiders
// arrive and die; a client's run of the same mission replays those frames
// without running the script itself and sees the same goals, events and
// messages, in the same order. (The engine's tables are global: the two
// machines are two runs.)

#include "network/multimsgs.h"

#include "globalincs/gamemode.h"
#include "mission/missiongoals.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "ship/ship.h"
#include "support/flight_packets.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using testutil::RecordingTransport;
using testutil::test_address;

const int SERVER_HOST = 9;

struct Sent {
    bool reliable;
    std::vector<ubyte> bytes;
};

void reset_signature_counters()
{
    multi_netsig_set(1, MULTI_SIG_SHIP);
    multi_netsig_set(0x4000, MULTI_SIG_DEBRIS);
    multi_netsig_set(0x6000, MULTI_SIG_ASTEROID);
    multi_netsig_set(0x8000, MULTI_SIG_NON_PERMANENT);
}

// The report lines of goals, messages queued and events (an event's
// satisfied time left out: the client takes it from its own clock).
std::vector<std::string> script_lines(const MissionRunner &runner)
{
    std::vector<std::string> out;
    for (const char *prefix : {"goal", "message queued", "event"}) {
        for (const missionrunner::report_line &l : runner.lines(prefix)) {
            const size_t cut = l.text.find(" satisfied");
            out.push_back(l.text.substr(0, cut));
        }
    }
    return out;
}

struct ServerRun {
    std::vector<std::vector<Sent>> frames;
    std::vector<std::string> lines;
    std::vector<int> event_results;
    std::vector<int> goal_status;
};

ServerRun run_server(int frames_to_run)
{
    ServerRun out;
    testutil::SavedNetState saved;
    RecordingTransport transport;
    const testutil::NetRole role(testutil::NetRole::SERVER);
    netgame.type_flags = NG_TYPE_COOP;
    testutil::add_flight_client(1, 2, 2, 5);
    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_multiplayer(true);
    reset_signature_counters();
    EXPECT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
    int after_arrival = -1;
    for (int f = 0; f < frames_to_run; f++) {
        runner.step(1);
        if (after_arrival < 0 && runner.ship_objnum("Raider A") >= 0) {
            after_arrival = 0;
        } else if (after_arrival >= 0 && ++after_arrival == 10) {
            for (const char *name : {"Raider A", "Raider B", "Raider C"}) {
                runner.kill_ship(name);
            }
        }
        transport.clear();
        multi_flush_send_buffers();
        std::vector<Sent> sends;
        for (const RecordingTransport::Sent &s : transport.sent()) {
            sends.push_back({s.reliable, s.bytes});
        }
        out.frames.push_back(sends);
    }
    out.lines = script_lines(runner);
    for (int i = 0; i < Num_mission_events; i++) {
        out.event_results.push_back(Mission_events[i].result);
    }
    for (int i = 0; i < Num_goals; i++) {
        out.goal_status.push_back(Mission_goals[i].status);
    }
    return out;
}

TEST(MissionStatePackets, TheClientSeesTheServersGoalsEventsAndMessagesInOrder)
{
    const ServerRun server = run_server(30 * 45);
    ASSERT_EQ(server.goal_status.size(), 3u);
    EXPECT_EQ(server.goal_status[1], GOAL_COMPLETE) << "the raiders' goal was not reached";
    bool orders = false;
    for (const std::string &l : server.lines) {
        orders = orders || l.find("message queued") == 0;
    }
    ASSERT_TRUE(orders) << "the server queued no message";

    testutil::SavedNetState saved;
    RecordingTransport transport;
    const testutil::NetRole role(testutil::NetRole::CLIENT);
    netgame.type_flags = NG_TYPE_COOP;
    testutil::add_flight_client(1, 1, SERVER_HOST, 5);
    net_players[1].flags |= NPF_SERVER;
    netgame.server_addr = test_address(SERVER_HOST);
    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_multiplayer(true);
    reset_signature_counters();
    ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
    const net_addr from = test_address(SERVER_HOST);
    for (const std::vector<Sent> &sends : server.frames) {
        runner.step(1);
        for (const Sent &s : sends) {
            multi_process_packet_buffer(s.bytes.data(), (int)s.bytes.size(), &from, s.reliable ? 1 : 0);
        }
    }
    EXPECT_EQ(script_lines(runner), server.lines);
    for (int i = 0; i < Num_mission_events && i < (int)server.event_results.size(); i++) {
        EXPECT_EQ(Mission_events[i].result, server.event_results[(size_t)i]) << Mission_events[i].name;
    }
    for (int i = 0; i < Num_goals && i < (int)server.goal_status.size(); i++) {
        EXPECT_EQ(Mission_goals[i].status, server.goal_status[(size_t)i]) << Mission_goals[i].name;
    }
}

}  // namespace
