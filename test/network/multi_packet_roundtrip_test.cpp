// Every game packet type's handler against the round-trip table
// (support/packet_rows.h): each row's packet is consumed exactly; cut short
// at any length, or with a count, index or string length pushed past its
// bound, it is dropped with the walk's log line and never read past (each
// walk gets an exactly sized copy on the heap); bytes after it are the next
// packet's; and all rows of one receiver walk in sequence through the
// gathering of datagrams and reliable messages.

#include "network/multi_packet.h"
#include "network/multiutil.h"

#include "globalincs/gamemode.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_packet_internal.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "playerman/player.h"
#include "support/net_role.h"
#include "support/net_test_kit.h"
#include "support/packet_rows.h"
#include "support/recording_transport.h"
#include "support/scoped_ship_classes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::PacketPoke;
using testutil::PacketRow;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::packet_poked;
using testutil::packet_rows;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// JOIN_REJECTED cut to its type byte: whatever the receiver, a packet it
// takes from its peer and drops at once, so its log line tells where the
// walk stood.
const Bytes CUT_TRAILER{0xB3};

class PacketRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            saved_players_[i] = net_players[i];
        }
        saved_netgame_ = netgame;
        saved_mode_ = game_mode;
        saved_local_ = local_net_player;
        saved_teams_ = Num_teams;
        for (int i = 0; i < MAX_PLAYERS; i++) {
            saved_pilots_[i] = Players[i];
        }
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        // Handlers look ships up in the object lists, set up as in the game.
        obj_init();
    }
    void TearDown() override
    {
        role_.reset();
        log_.reset();
        net_clock_set(nullptr);
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_players[i] = saved_players_[i];
        }
        netgame = saved_netgame_;
        game_mode = saved_mode_;
        local_net_player = saved_local_;
        Num_teams = saved_teams_;
        // Newcomers announced to a client took player records.
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i] = saved_pilots_[i];
        }
        // The game-info replies of the table were listed as found games.
        multi_join_list_clear();
        // The campaign rows filled a client's campaign record.
        mission_campaign_clear();
        mission_campaign_init();
    }

    // This machine as the row's receiver: the server with a connected
    // client in entry 1, or a client whose server is entry 1.
    void receive_as(const PacketRow &row)
    {
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        role_.reset(new NetRole(row.to_server ? NetRole::SERVER : NetRole::CLIENT));
        net_player &self = net_players[0];
        self.player_id = 100;
        self.reliable_socket = 5;
        self.addr = test_address(row.to_server ? 1 : 2);
        self.flags |= row.local_flags;
        netgame.server_addr = test_address(1);
        net_player &peer = net_players[1];
        peer.flags = NPF_CONNECTED | (row.to_server ? 0 : NPF_SERVER);
        peer.player_id = 101;
        peer.reliable_socket = 11;
        peer.addr = row.to_server ? test_address(5, 4001) : test_address(1, 4001);
        if (!row.to_server) {
            netgame.server = &peer;
        }
        Num_teams = row.mission_teams;
    }

    // A new empty log, which keeps each walk's reading of it short.
    void fresh_log()
    {
        log_.reset();
        log_.reset(new ScopedNetLog());
    }

    // Walks the bytes as one reliable message from the peer; what the walk
    // wrote to the log meanwhile.
    std::string walk(const Bytes &bytes)
    {
        const size_t before = log_->contents().size();
        // Exactly the bytes on the heap: a read past them is caught by the
        // memory checker.
        std::unique_ptr<ubyte[]> data(new ubyte[bytes.size()]);
        std::memcpy(data.get(), bytes.data(), bytes.size());
        const net_addr from = net_players[1].addr;
        multi_process_packet_buffer(data.get(), (int)bytes.size(), &from, 1);
        return log_->contents().substr(before);
    }

    // Calls the type's handler on an exactly sized copy.
    packet_header_info dispatch(const Bytes &bytes)
    {
        std::unique_ptr<ubyte[]> data(new ubyte[bytes.size()]);
        std::memcpy(data.get(), bytes.data(), bytes.size());
        packet_header_info hinfo;
        hinfo.buffer_end = data.get() + bytes.size();
        multi_dispatch_packet(data.get(), &hinfo);
        return hinfo;
    }

    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<NetRole> role_;
    // Newcomers announced to a client are given a ship class.
    testutil::ScopedShipClasses ship_classes_;

private:
    net_player saved_players_[MAX_NET_PLAYERS];
    netgame_info saved_netgame_;
    int saved_mode_ = 0;
    net_player *saved_local_ = nullptr;
    int saved_teams_ = 1;
    player saved_pilots_[MAX_PLAYERS];
};

int count_of(const std::string &text, const std::string &needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        n++;
    }
    return n;
}

// Whether the log text holds exactly one drop, of `dropped` of `total`
// bytes at a packet of that type.
::testing::AssertionResult one_drop(const std::string &log, int dropped, int total, ubyte type)
{
    char head[64], at[32];
    std::snprintf(head, sizeof(head), "Dropped %d of %d bytes from ", dropped, total);
    std::snprintf(at, sizeof(at), " at packet 0x%02X: ", type);
    if (count_of(log, "Dropped ") == 1 && count_of(log, head) == 1 && count_of(log, at) == 1) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected one line \"" << head << "... " << at << "...\", the log has:\n"
                                         << log;
}

Bytes cat(const Bytes &a, const Bytes &b)
{
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

bool ends_walk(const PacketRow &row)
{
    return row.length == PACKET_NO_HANDLER_LENGTH;
}

TEST_F(PacketRoundTrip, EveryRowIsConsumedExactly)
{
    for (const PacketRow &row : packet_rows()) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.bytes.empty()) << "the row's packet does not fit a packet's room";
        ASSERT_LE(row.bytes.size(), (size_t)MAX_PACKET_SIZE);
        ASSERT_EQ(row.bytes[0], row.type);
        receive_as(row);
        const packet_header_info hinfo = dispatch(row.bytes);
        EXPECT_EQ(hinfo.malformed, 0);
        if (ends_walk(row)) {
            // The rest of the buffer goes, as after a type without a handler.
            EXPECT_EQ(hinfo.bytes_processed, (int)row.bytes.size());
        } else {
            EXPECT_EQ((int)row.bytes.size(), row.length) << "the sender wrote another length than the layout's";
            EXPECT_EQ(hinfo.bytes_processed, row.length);
        }
    }
}

TEST_F(PacketRoundTrip, EveryHandledTypeHasARow)
{
    for (int type = 0; type < 256; type++) {
        if (!multi_packet_type_row((ubyte)type)->handler) {
            continue;
        }
        bool found = false;
        for (const PacketRow &row : packet_rows()) {
            found = found || row.type == type;
        }
        EXPECT_TRUE(found) << "type " << type << " has no round-trip row";
    }
}

TEST_F(PacketRoundTrip, CutShortAtEveryLengthIsDropped)
{
    for (const PacketRow &row : packet_rows()) {
        if (ends_walk(row)) {
            continue;
        }
        receive_as(row);
        fresh_log();
        for (int cut = 1; cut < (int)row.bytes.size(); cut++) {
            SCOPED_TRACE(row.name + " cut to " + std::to_string(cut) + " bytes");
            const Bytes part(row.bytes.begin(), row.bytes.begin() + cut);
            const packet_header_info hinfo = dispatch(part);
            EXPECT_EQ(hinfo.malformed, 1);
            EXPECT_LE(hinfo.bytes_processed, cut);
            EXPECT_TRUE(one_drop(walk(part), cut, cut, row.type));
        }
    }
}

TEST_F(PacketRoundTrip, BytesAfterAPacketAreTheNextPacket)
{
    for (const PacketRow &row : packet_rows()) {
        SCOPED_TRACE(row.name);
        receive_as(row);
        const Bytes longer = cat(row.bytes, CUT_TRAILER);
        const std::string log = walk(longer);
        if (ends_walk(row)) {
            EXPECT_EQ(count_of(log, "Dropped "), 0) << log;
        } else {
            EXPECT_TRUE(one_drop(log, 1, (int)longer.size(), 0xB3));
        }
    }
}

TEST_F(PacketRoundTrip, ValuesPastTheirBoundsAreDroppedOrLeftToTheFamily)
{
    for (const PacketRow &row : packet_rows()) {
        receive_as(row);
        for (const PacketPoke &poke : row.pokes) {
            SCOPED_TRACE(row.name + ": " + poke.what);
            const Bytes bytes = cat(packet_poked(row, poke), CUT_TRAILER);
            const std::string log = walk(bytes);
            if (poke.drops) {
                EXPECT_TRUE(one_drop(log, (int)bytes.size(), (int)bytes.size(), row.type));
            } else {
                EXPECT_TRUE(one_drop(log, 1, (int)bytes.size(), 0xB3));
            }
        }
    }
}

// Lists of more entries than their table holds, built apart from the rows.
TEST_F(PacketRoundTrip, ListsLongerThanTheirTablesAreDropped)
{
    struct Case {
        const char *what;
        bool to_server;
        Bytes head;
        Bytes entry;
        Bytes end;
        int limit;
    } cases[] = {
        {"NETPLAYER_UPDATE", false, {0xE4}, {0, 101, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}, {0xFF}, 12},
        {"PLAYER_SETTINGS", false, {0x21}, {0, 101, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0xFF}, 12},
        {"PLAYER_SHIP_ASSIGNMENT", false, {0x01}, {0xFF, 101, 0, 1, 0x10, 1, 0, 0, 0, 2, 0, 0, 0}, {0x00}, 12},
        {"TEAM_UPDATE team list", false, {0x25, 0}, {0, 101, 0, 1}, {0xFF}, 12},
        {"TEAM_SELECT_UPDATE slots", false, {0x24, 1, 0, 0xFF, 0xFF}, {0, 3, 0xFF, 0, 0, 0, 0, 0, 0}, {0xFF}, 12},
        {"VOICE mute list", true, {0xD8, 5}, {0, 101, 0}, {0xFF}, 12},
    };
    for (const Case &c : cases) {
        PacketRow receiver;
        receiver.to_server = c.to_server;
        receive_as(receiver);
        for (int entries : {c.limit, c.limit + 1}) {
            SCOPED_TRACE(std::string(c.what) + " with " + std::to_string(entries) + " entries");
            Bytes packet = c.head;
            for (int e = 0; e < entries; e++) {
                packet = cat(packet, c.entry);
            }
            packet = cat(packet, c.end);
            const Bytes bytes = cat(packet, CUT_TRAILER);
            if (entries <= c.limit) {
                EXPECT_TRUE(one_drop(walk(bytes), 1, (int)bytes.size(), 0xB3));
            } else {
                EXPECT_TRUE(one_drop(walk(bytes), (int)bytes.size(), (int)bytes.size(), c.head[0]));
            }
        }
    }
}

// The rows of each receiver, packed into datagrams and reliable messages of
// at most a packet's room as the send buffers pack them, go through the
// gathering in one network step.
TEST_F(PacketRoundTrip, EveryRowWalksInSequenceThroughTheGathering)
{
    std::map<std::tuple<bool, uint, int>, std::vector<const PacketRow *>> groups;
    for (const PacketRow &row : packet_rows()) {
        if (!ends_walk(row)) {
            groups[std::make_tuple(row.to_server, row.local_flags, row.mission_teams)].push_back(&row);
        }
    }
    for (const auto &group : groups) {
        const PacketRow &first = *group.second.front();
        SCOPED_TRACE(std::string(first.to_server ? "server" : "client") + " with flags " +
                     std::to_string(first.local_flags));
        receive_as(first);
        RecordingTransport transport;
        // A client still joining a mission in progress takes no datagrams.
        const bool datagrams = !(first.local_flags & NPF_INGAME_JOIN);
        std::vector<Bytes> buffers(1);
        for (const PacketRow *row : group.second) {
            if (buffers.back().size() + row->bytes.size() + CUT_TRAILER.size() > (size_t)MAX_PACKET_SIZE) {
                buffers.emplace_back();
            }
            buffers.back() = cat(buffers.back(), row->bytes);
        }
        std::vector<std::string> expected;
        for (size_t i = 0; i < buffers.size(); i++) {
            const Bytes bytes = cat(buffers[i], CUT_TRAILER);
            if (datagrams && i % 2 == 1) {
                transport.inject_datagram(net_players[1].addr, bytes);
            } else {
                transport.inject_reliable(first.to_server ? 11 : 5, bytes);
            }
            expected.push_back("Dropped 1 of " + std::to_string(bytes.size()) + " bytes from ");
        }
        const size_t before = log_->contents().size();
        multi_receive_packets();
        const std::string log = log_->contents().substr(before);
        EXPECT_EQ(count_of(log, "Dropped "), (int)buffers.size()) << log;
        EXPECT_EQ(count_of(log, " at packet 0xB3: "), (int)buffers.size()) << log;
        for (const std::string &line : expected) {
            EXPECT_GE(count_of(log, line), 1) << line;
        }
    }
}

}  // namespace
