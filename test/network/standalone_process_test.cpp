// The built game started as a headless standalone server by the
// multiplayer rig, played by hand with the raw peer tool over loopback.

#include "support/multi_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The line a standalone server's start writes once its socket layer and
// netgame are up; datagrams that came before it are thrown away.
const char *const STARTED_LINE = "multi_level_init()";
const int START_TIMEOUT_S = 60;

std::string hex_byte(int value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%02x", value & 0xFF);
    return text;
}

class StandaloneProcess : public ::testing::Test {
protected:
    multirig::Instance &start_server()
    {
        multirig::Instance &server = rig_.start_standalone();
        EXPECT_TRUE(rig_.wait_for_log(server, STARTED_LINE, START_TIMEOUT_S));
        return server;
    }

    multirig::Rig rig_;
};

TEST_F(StandaloneProcess, StartsHeadlessAsTheServerOfAFormingGame)
{
    multirig::Instance &server = start_server();
    const std::string log = server.multi_log();
    EXPECT_NE(log.find("Standalone server initializing"), std::string::npos) << rig_.report();
    EXPECT_NE(log.find("Tsnet using - NET_TCP"), std::string::npos) << rig_.report();
    // The own address of its settings, not the machine's.
    EXPECT_EQ(log.find("custom IP is invalid"), std::string::npos) << rig_.report();
    EXPECT_TRUE(server.running()) << rig_.report();
}

// What a fresh standalone server tells a stranger, packet by packet: a
// pong for a ping, the game's information for a query (version bytes 46,
// the three empty names, no players, a cooperative game forming on a
// standalone server: flags 0x209) and its mission's empty description for
// an information request.
TEST_F(StandaloneProcess, AnswersAStrangersPingQueryAndInformationRequest)
{
    multirig::Instance &server = start_server();
    const int peer = rig_.take_host();
    struct exchange {
        const char *sent;
        std::vector<unsigned char> answer;
    };
    const std::vector<unsigned char> empty = {0, 0, 0, 0};
    std::vector<unsigned char> reply = {0xE1, 46, 46};
    for (int i = 0; i < 3; i++) {
        reply.insert(reply.end(), empty.begin(), empty.end());
    }
    // Flags 0x4200: a standalone server, its connection speed "Fast" (4, the
    // speed of a machine without the setting) in the top bits.
    reply.insert(reply.end(), {0x00, 0x09, 0x42});
    const exchange table[] = {
        {"d5", {0xD6}},
        {"e2", reply},
        {"e800", {0xE8, 0x01, 0, 0, 0, 0}},
    };
    for (const exchange &e : table) {
        SCOPED_TRACE(e.sent);
        const testutil::ChildResult r =
            multirig::raw_peer(peer, {"--to", server.endpoint(), "--send", e.sent, "--count", "1", "--wait-ms", "5000"});
        ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
        const std::vector<multirig::PeerDatagram> got = multirig::peer_datagrams(r.out);
        ASSERT_EQ(got.size(), 1u) << r.out << rig_.report();
        // From the server's own address and port, as a game packet.
        EXPECT_EQ(got[0].from, server.endpoint());
        EXPECT_EQ(got[0].queue, 0);
        EXPECT_EQ(got[0].bytes, e.answer) << r.out;
    }
    EXPECT_TRUE(server.running()) << rig_.report();
}

// The "multi.cfg" of a standalone server's user folder: its password
// makes a stranger's query see a password game (flag 0x100 beside the
// standalone and forming bits), and the password is written neither to the
// log nor to the output.
TEST_F(StandaloneProcess, ItsMultiCfgPasswordMarksTheGameAndStaysSecret)
{
    multirig::InstanceOptions options;
    options.files["data/multi.cfg"] = "+passwd Hushhush\n+max_players 4\n";
    multirig::Instance &server = rig_.start_standalone(options);
    ASSERT_TRUE(rig_.wait_for_log(server, STARTED_LINE, START_TIMEOUT_S)) << rig_.report();
    const testutil::ChildResult r = multirig::raw_peer(
        rig_.take_host(), {"--to", server.endpoint(), "--send", "e2", "--count", "1", "--wait-ms", "5000"});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const std::vector<multirig::PeerDatagram> got = multirig::peer_datagrams(r.out);
    ASSERT_EQ(got.size(), 1u) << r.out << rig_.report();
    ASSERT_GE(got[0].bytes.size(), 2u);
    const size_t n = got[0].bytes.size();
    // Password and standalone server (0x300) beside the connection speed
    // "Fast" (4 << 12) of a machine without the setting.
    EXPECT_EQ(got[0].bytes[n - 2] | (got[0].bytes[n - 1] << 8), 0x4309) << r.out;
    EXPECT_EQ(server.multi_log().find("Hushhush"), std::string::npos);
    EXPECT_EQ(server.output().find("Hushhush"), std::string::npos);
    EXPECT_TRUE(server.running()) << rig_.report();
}

// The server's socket takes every interface's datagrams: a query sent to
// the loopback network's broadcast address on its port finds it.
TEST_F(StandaloneProcess, ABroadcastQueryReachesTheServer)
{
    multirig::Instance &server = start_server();
    const testutil::ChildResult r = multirig::raw_peer(
        rig_.take_host(), {"--broadcast", std::to_string(server.port()), "--send", "e2", "--count", "1", "--wait-ms", "5000"});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const std::vector<multirig::PeerDatagram> got = multirig::peer_datagrams(r.out);
    ASSERT_EQ(got.size(), 1u) << r.out << rig_.report();
    EXPECT_EQ(got[0].from, server.endpoint());
    ASSERT_FALSE(got[0].bytes.empty());
    EXPECT_EQ(got[0].bytes[0], 0xE1);
}

TEST_F(StandaloneProcess, IgnoresAStrangersPacketsOfTypesOnlyPlayersMaySend)
{
    multirig::Instance &server = start_server();
    const int peer = rig_.take_host();
    // A player-left notice, voice chat, a game update and a net-player
    // update: none of them from a machine that has not joined.
    for (int type : {0xC2, 0xE4, 0xD8, 0xE3}) {
        SCOPED_TRACE(hex_byte(type));
        const std::string line = "at packet 0x" + std::string(1, "0123456789ABCDEF"[type >> 4]) +
                                 std::string(1, "0123456789ABCDEF"[type & 0xF]) +
                                 ": not allowed from an unknown sender";
        const int before = server.count_in_log(line);
        const testutil::ChildResult r =
            multirig::raw_peer(peer, {"--to", server.endpoint(), "--send", hex_byte(type) + "0000", "--wait-ms", "700"});
        ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
        EXPECT_TRUE(multirig::peer_datagrams(r.out).empty()) << r.out;
        EXPECT_TRUE(rig_.wait_for_log(server, line, 10, before + 1));
        // Logged with the stranger's own address: the source-address rule.
        EXPECT_NE(server.multi_log().find("from 127.0.0." + std::to_string(peer) + " " + line), std::string::npos)
            << rig_.report();
    }
    EXPECT_TRUE(server.running()) << rig_.report();
}

TEST_F(StandaloneProcess, AnIdleServerLeavesTheProcessorAlone)
{
    multirig::Instance &server = start_server();
    const double before = server.cpu_seconds();
    ASSERT_GE(before, 0.0) << rig_.report();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = server.cpu_seconds() - before;
    // A coarse bound: a server that polled the clock would use a whole core.
    EXPECT_LT(used, 0.2 * wall) << used << " s of processor time in " << wall << " s\n" << rig_.report();
}

TEST_F(StandaloneProcess, AQuitSignalShutsItDownCleanly)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        multirig::Instance &server = start_server();
        server.send_signal(sig);
        ASSERT_TRUE(server.wait_exit(30)) << rig_.report();
        EXPECT_EQ(server.exit_status(), 0) << rig_.report();
        const std::string log = server.multi_log();
        EXPECT_NE(log.find("Standalone server stopping on a quit signal"), std::string::npos) << rig_.report();
        // The log's closing banner is its last line.
        const size_t closing = log.rfind("Corvessan Multi Log - Closing on");
        ASSERT_NE(closing, std::string::npos) << rig_.report();
        EXPECT_EQ(log.find('\n', closing), log.size() - 1) << rig_.report();
    }
}

}  // namespace
