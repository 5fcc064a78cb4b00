// Game packets: the bounded writer and reader, the send buffers and their
// four routines on the recording transport, the receive walk with its
// trusted-sender rules, and the gathering of datagrams and reliable
// messages with its nesting.

#include "network/multi_packet.h"

#include "network/multi.h"
#include "network/multi_packet_internal.h"
#include "network/net_clock.h"
#include "network/tsnet_reliable.h"
#include "globalincs/gamemode.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// ---------------------------------------------------------------------------
// Writer and reader.

TEST(PacketCoding, EveryFieldKindRoundTripsLittleEndian)
{
    // Each kind of field is written once and read back in the same order. The packet has no field
    // tags, so the reads below must follow the order and widths of the writes exactly.
    ubyte buffer[MAX_PACKET_SIZE];
    packet_writer w(buffer, sizeof(buffer));
    w.put_header(0xE3);
    w.put_ubyte(0xFE);
    w.put_short(-2);
    w.put_ushort(0xBEEF);
    w.put_int(-123456789);
    w.put_uint(0xDEADBEEF);
    w.put_float(1.5f);
    w.put_vector(vec3d{-1.0f, 2.25f, 1e9f});
    w.put_string("Alpha 1");
    // A null string is written like an empty one, as a four-byte length of 0 with no characters,
    // and the reader returns "" for it.
    w.put_string(nullptr);
    const ubyte record[3] = {7, 8, 9};
    w.put_bytes(record, 3);
    ASSERT_FALSE(w.failed());
    // The sum runs in writing order: type byte, ubyte, two shorts, two ints, float, vector, "Alpha
    // 1" with its length, the empty string's length and the three raw bytes, 48 in all.
    ASSERT_EQ(w.length(), 1 + 1 + 2 + 2 + 4 + 4 + 4 + 12 + (4 + 7) + 4 + 3);

    // The wire form, field by field.
    const Bytes head(buffer, buffer + 14);
    // The low byte comes first in each field: -2 is 0xFFFE and gives FE FF, while -123456789 is
    // 0xF8A432EB and gives EB 32 A4 F8. The 14 bytes end with the uint, just before the float.
    EXPECT_EQ(head, (Bytes{0xE3, 0xFE, 0xFE, 0xFF, 0xEF, 0xBE, 0xEB, 0x32, 0xA4, 0xF8, 0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_EQ(Bytes(buffer + 14, buffer + 18), (Bytes{0x00, 0x00, 0xC0, 0x3F}));  // 1.5f
    // The vector takes bytes 18 to 29, so the string starts at 30: its length 7 in four bytes,
    // then the characters. No terminating zero goes on the wire.
    EXPECT_EQ(Bytes(buffer + 30, buffer + 41), (Bytes{7, 0, 0, 0, 'A', 'l', 'p', 'h', 'a', ' ', '1'}));

    packet_header_info hinfo;
    // The end of the data has to be set before the reader is built, since the reader is given
    // nothing else that tells it where to stop.
    hinfo.buffer_end = buffer + w.length();
    packet_reader r(buffer, &hinfo);
    // A reader built from the header info starts behind the type byte, so the first value is 0xFE
    // and not the type 0xE3.
    EXPECT_EQ(r.get_ubyte(), 0xFE);
    EXPECT_EQ(r.get_short(), -2);
    EXPECT_EQ(r.get_ushort(), 0xBEEF);
    EXPECT_EQ(r.get_int(), -123456789);
    EXPECT_EQ(r.get_uint(), 0xDEADBEEFu);
    EXPECT_EQ(r.get_float(), 1.5f);
    const vec3d v = r.get_vector();
    // Exact comparison is right here: the float's bits travel unchanged, so no rounding can creep
    // in between writing and reading.
    EXPECT_EQ(v.x, -1.0f);
    EXPECT_EQ(v.y, 2.25f);
    EXPECT_EQ(v.z, 1e9f);
    char name[NETGAME_NAME_LEN + 1];
    EXPECT_TRUE(r.get_string(name, sizeof(name)));
    EXPECT_STREQ(name, "Alpha 1");
    EXPECT_TRUE(r.get_string(name, sizeof(name)));
    EXPECT_STREQ(name, "");
    ubyte back[3];
    EXPECT_TRUE(r.get_bytes(back, 3));
    EXPECT_EQ(Bytes(back, back + 3), Bytes(record, record + 3));
    EXPECT_FALSE(r.failed());
    // Hands the reader's result to the walk: how many bytes the packet took, the type byte
    // included, and whether a read failed.
    multi_packet_done(r, &hinfo);
    EXPECT_EQ(hinfo.bytes_processed, w.length());
    EXPECT_EQ(hinfo.malformed, 0);
}

TEST(PacketCoding, WriterNeverPassesItsRoom)
{
    // A field is written whole or not at all. "12345" needs 4 + 5 = 9 bytes, so with room for 8
    // not even its length stays behind and the writer's length is 0, while a room of 9 takes it to
    // the last byte.
    struct Case {
        const char *what;
        int room;
        void (*write)(packet_writer &);
        int length;  // what stays written
    } cases[] = {
        {"int into 3 bytes", 3, [](packet_writer &w) { w.put_int(1); }, 0},
        {"string whose characters do not fit", 8, [](packet_writer &w) { w.put_string("12345"); }, 0},
        {"string that fits exactly", 9, [](packet_writer &w) { w.put_string("12345"); }, 9},
        {"byte after a full buffer", 2,
         [](packet_writer &w) {
             w.put_short(1);
             w.put_ubyte(2);
         },
         2},
        {"later fields after a failure", 4,
         [](packet_writer &w) {
             // The float fills the four bytes. The int then fails, and the length stays at 4
             // although two more writes were asked for.
             w.put_float(1.0f);
             w.put_int(5);
             w.put_ubyte(1);
         },
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Four extra bytes of a known value lie behind the room the writer is told of, so a write
        // past that room shows as a changed byte and still lands inside the allocation.
        std::vector<ubyte> buffer((size_t)c.room + 4, 0xAA);
        packet_writer w(buffer.data(), c.room);
        c.write(w);
        // The expected failure is worked out from the case itself: either nothing was written, or
        // the case's text contains "after", which marks the two cases where an early field fits
        // and a later one does not. Rewording `what` can therefore change what is expected.
        EXPECT_EQ(w.failed(), c.length == 0 || std::string(c.what).find("after") != std::string::npos);
        EXPECT_EQ(w.length(), c.length);
        for (size_t i = (size_t)c.room; i < buffer.size(); i++) {
            EXPECT_EQ(buffer[i], 0xAA) << "byte " << i << " past the room was written";
        }
    }
}

// A packet of a string field (room 8) and a trailing short.
Bytes string_packet(int length_field, const std::string &chars, bool with_tail)
{
    // The length field is passed apart from the characters so that the two can disagree, as in a
    // damaged packet. The type byte is only a placeholder for the reader tests; the walk tests
    // overwrite it.
    Bytes b{0xC3};
    for (int i = 0; i < 4; i++) {
        // The cast to unsigned makes the shifts of a negative length well defined: -1 becomes FF
        // FF FF FF on the wire.
        b.push_back((ubyte)((uint)length_field >> (8 * i)));
    }
    b.insert(b.end(), chars.begin(), chars.end());
    if (with_tail) {
        // The short 0x1234, low byte first. Reading it back correctly shows that the reader
        // stopped at the right place behind the string.
        b.push_back(0x34);
        b.push_back(0x12);
    }
    return b;
}

TEST(PacketCoding, ReaderStopsAtTheBufferEnd)
{
    // A string too long for its field is no failure. Of 12 characters the 8-byte field keeps 7 and
    // the terminator, yet the reader moves on by all 12, so the tail still reads 0x1234. Only a
    // length that is negative or runs past the buffer fails.
    struct Case {
        const char *what;
        Bytes bytes;
        bool fails;
        const char *text;  // the field after reading
        int tail;          // the short after the string, when it is read
    } cases[] = {
        {"string inside its field", string_packet(3, "abc", true), false, "abc", 0x1234},
        {"string longer than its field is cut and skipped whole", string_packet(12, "abcdefghijkl", true), false,
         "abcdefg", 0x1234},
        {"string exactly its field's room", string_packet(7, "abcdefg", true), false, "abcdefg", 0x1234},
        {"string length past the buffer", string_packet(40, "abcdefghijkl", true), true, "", 0},
        {"negative string length", string_packet(-1, "abc", true), true, "", 0},
        {"length cut short", Bytes{0xC3, 3, 0}, true, "", 0},
        {"tail cut short", string_packet(3, "abc", false), true, "abc", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the received bytes on the heap, so a read past them would
        // touch what the memory checker watches.
        std::unique_ptr<ubyte[]> data(new ubyte[c.bytes.size()]);
        std::memcpy(data.get(), c.bytes.data(), c.bytes.size());
        packet_header_info hinfo;
        hinfo.buffer_end = data.get() + c.bytes.size();
        packet_reader r(data.get(), &hinfo);
        char field[8];
        // With no zero byte in the field beforehand, the terminator the comparison needs has to
        // come from get_string, which must write one even when it fails and leaves "".
        std::memset(field, 'X', sizeof(field));
        r.get_string(field, sizeof(field));
        // Once a read has failed, later reads give 0 even if bytes remain. With a string length of
        // -1 the characters "abc" are still unread, but this short must be 0 and not made up from
        // them.
        const int tail = r.get_short();
        EXPECT_EQ(r.failed(), c.fails);
        EXPECT_STREQ(field, c.text);
        EXPECT_EQ(tail, c.tail);
        EXPECT_LE(r.offset(), (int)c.bytes.size());
        multi_packet_done(r, &hinfo);
        EXPECT_EQ(hinfo.malformed, c.fails ? 1 : 0);
        if (!c.fails) {
            // A packet that reads well must be used up entirely. The cut string, for example,
            // takes 1 + 4 + 12 + 2 = 19 bytes, or the walk would look for the next packet in the
            // middle of this one.
            EXPECT_EQ(hinfo.bytes_processed, (int)c.bytes.size());
        }
    }
}

TEST(PacketCoding, EveryCutOfAPacketFailsAndReadsZeros)
{
    ubyte buffer[64];
    packet_writer w(buffer, sizeof(buffer));
    w.put_header(0xE4);
    w.put_int(77);
    w.put_string("Hawk");
    w.put_ushort(9);
    w.put_vector(vec3d{1.0f, 2.0f, 3.0f});
    // The whole packet is 1 + 4 + 8 + 2 + 12 = 27 bytes, so the cuts run from 1, the type byte
    // alone, to 26, one byte short of the vector's end. Each one leaves at least one field
    // incomplete.
    for (int cut = 1; cut < w.length(); cut++) {
        SCOPED_TRACE(cut);
        std::unique_ptr<ubyte[]> data(new ubyte[(size_t)cut]);
        std::memcpy(data.get(), buffer, (size_t)cut);
        // This reader gets a plain length in place of header info, and the type byte is read like
        // any other field, so the reads below match the writes one for one.
        packet_reader r(data.get(), cut);
        r.get_ubyte();
        r.get_int();
        char name[29];
        r.get_string(name, sizeof(name));
        r.get_ushort();
        r.get_vector();
        EXPECT_TRUE(r.failed());
        EXPECT_LE(r.offset(), cut);
        // The failure sticks: a read made long after it still gives 0 and does not pick up
        // leftover bytes.
        EXPECT_EQ(r.get_int(), 0);
    }
}

TEST(PacketCoding, IndexChecksFailTheReader)
{
    // The two values test both sides of the limit of 12 players: 12 - 1 = 11 is the last index
    // that is accepted, and 11 + 1 = 12 the first that is refused.
    const ubyte data[2] = {12, 11};
    packet_reader r(data, 2);
    EXPECT_TRUE(r.check_index(r.get_ubyte() - 1, MAX_NET_PLAYERS));
    EXPECT_FALSE(r.check_index(r.get_ubyte() + 1, MAX_NET_PLAYERS));
    EXPECT_TRUE(r.failed());
    packet_reader negative(data, 2);
    // A negative index is refused as well, whatever the limit, and with no byte read at all.
    // Indexes computed from a field by subtraction can end up here.
    EXPECT_FALSE(negative.check_index(-1, 400));
}

// ---------------------------------------------------------------------------
// The multiplayer state a test changes, put back afterwards.

class NetState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The snapshot comes first, before the clock, the log, the transport or a test's role can
        // change anything it has to bring back.
        saved_.reset(new testutil::SavedNetState());
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        transport_.reset(new RecordingTransport());
    }
    void TearDown() override
    {
        // Things go down in the reverse order of their setting up. The snapshot is put back last,
        // so it has the final word over whatever the role and the transport leave behind on their
        // way out.
        role_.reset();
        transport_.reset();
        log_.reset();
        net_clock_set(nullptr);
        saved_.reset();
    }

    // This machine as role, every other entry cleared; entry 0 is local with id 100 at 10.0.0.1 for a
    // server, 10.0.0.2 for a client (its server is 10.0.0.1, entry 1).
    void become(NetRole::Role role)
    {
        // The old role ends before the tables are wiped and the new one starts after it, so
        // neither the old role's cleanup nor the wipe can undo what the new role sets up.
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        role_.reset(new NetRole(role));
        net_players[0].player_id = 100;
        net_players[0].reliable_socket = 5;
        net_players[0].addr = test_address(role == NetRole::CLIENT ? 2 : 1);
        netgame.server_addr = test_address(1);
        if (role == NetRole::CLIENT) {
            // The server's entry gets port 4001 while the game's server address keeps the default
            // port, so the two agree only in host.
            add_player(1, 1, NPF_SERVER);
            netgame.server = &net_players[1];
        }
    }
    // A connected entry at 10.0.0.host with id 100 + index and socket 10 + index.
    net_player &add_player(int index, int host, uint flags = 0)
    {
        net_player &np = net_players[index];
        // Only these four fields are set, and the flags replace the former ones. Queued bytes and
        // counters of the entry stay, so a clean entry needs become() first.
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = test_address(host, 4000 + index);
        return np;
    }
    int log_count(const std::string &needle) const
    {
        // Counts over the whole log since SetUp. A test that loops over cases has to take the
        // count before and compare the difference.
        const std::string text = log_->contents();
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
            n++;
        }
        return n;
    }

    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetRole> role_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
};

Bytes packet_of(ubyte type, int length)
{
    // The packet is filled with its own length, so packets of different lengths can be told apart
    // inside a shared buffer. The length must be at least 1, as the first byte is replaced by the
    // type.
    Bytes b((size_t)length, (ubyte)length);
    b[0] = type;
    return b;
}

// ---------------------------------------------------------------------------
// Queueing and flushing.

class MultiSend : public NetState {};

TEST_F(MultiSend, GuardsAndOverflowAsATable)
{
    // FOREIGN is a net_player on the stack, outside the player table. The send routines must turn
    // it away just like a null pointer.
    enum Target { LOCAL, PLAYER_3, NONE, FOREIGN };
    struct Case {
        const char *what;
        NetRole::Role role;
        bool reliable;
        Target target;
        // A buffer holds 512 bytes, and a packet that no longer fits sends what is queued first.
        // With 300, 200 and 100, the first two make 500; the third would make 600, so the 500 go
        // out and the 100 start the next buffer.
        std::vector<int> lengths;  // packets queued in turn
        int sends;                 // transport calls made while queueing
        int first_send_length;
        int left_queued;
    } cases[] = {
        {"single player queues nothing", NetRole::SINGLE_PLAYER, false, PLAYER_3, {10}, 0, 0, -1},
        {"server for its own entry", NetRole::SERVER, false, LOCAL, {10}, 0, 0, -1},
        {"client for another entry", NetRole::CLIENT, true, PLAYER_3, {10}, 0, 0, -1},
        {"null player", NetRole::SERVER, false, NONE, {10}, 0, 0, -1},
        {"record outside the table", NetRole::SERVER, true, FOREIGN, {10}, 0, 0, -1},
        {"packet longer than a buffer", NetRole::SERVER, false, PLAYER_3, {513}, 0, 0, 0},
        {"exactly 512 bytes stays queued", NetRole::SERVER, false, PLAYER_3, {512}, 0, 0, 512},
        {"one byte more sends the first datagram", NetRole::SERVER, false, PLAYER_3, {512, 1}, 1, 512, 1},
        {"server reliable overflow", NetRole::SERVER, true, PLAYER_3, {300, 200, 100}, 1, 500, 100},
        {"client unreliable overflow", NetRole::CLIENT, false, LOCAL, {400, 200}, 1, 400, 200},
        {"client reliable overflow", NetRole::CLIENT, true, LOCAL, {400, 200}, 1, 400, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(c.role);
        net_player &p3 = add_player(3, 7);
        transport_->clear();
        net_player foreign;
        // The same case table serves both roles: a server queues for the entry of the player it
        // sends to, a client for its own entry, whose packets go to the server.
        net_player *target = c.target == LOCAL ? &net_players[0]
                             : c.target == PLAYER_3 ? &p3
                             : c.target == FOREIGN  ? &foreign
                                                    : nullptr;
        for (int length : c.lengths) {
            const Bytes p = packet_of(0xE6, length);
            if (c.reliable) {
                multi_send_reliable(target, p.data(), length);
            } else {
                multi_send_unreliable(target, p.data(), length);
            }
        }
        ASSERT_EQ((int)transport_->sent().size(), c.sends);
        if (c.sends) {
            const RecordingTransport::Sent &s = transport_->sent()[0];
            EXPECT_EQ(s.reliable, c.reliable);
            EXPECT_EQ((int)s.bytes.size(), c.first_send_length);
            const bool server = c.role == NetRole::SERVER;
            if (c.reliable) {
                // A server sends on the socket of the player addressed, a client on its own
                // socket, which is its link to the server.
                EXPECT_EQ(s.socket, server ? p3.reliable_socket : net_players[0].reliable_socket);
            } else {
                const net_addr want = server ? p3.addr : netgame.server_addr;
                EXPECT_EQ(tsnet_addr_equal(&s.to, &want), 1);
                EXPECT_EQ(s.to.port, want.port);
                // Only a server counts the datagram bytes sent to a player, and it does so when
                // the buffer goes out and not when a packet is queued: for 512 and 1 the count is
                // 512.
                EXPECT_EQ(p3.loss_bytes_sent, server ? c.first_send_length : 0);
            }
        }
        // A value of -1 marks the cases where the target's buffer is not looked at here.
        if (c.left_queued >= 0 && target) {
            EXPECT_EQ(c.reliable ? target->reliable_buffer_size : target->unreliable_buffer_size, c.left_queued);
        }
        EXPECT_EQ(foreign.unreliable_buffer_size + foreign.reliable_buffer_size, 0);
        if (c.target != PLAYER_3) {
            EXPECT_EQ(p3.unreliable_buffer_size + p3.reliable_buffer_size, 0);
        }
        net_players[0].unreliable_buffer_size = net_players[0].reliable_buffer_size = 0;
    }
}

TEST_F(MultiSend, FlushSendsEveryBufferOnceInOrder)
{
    become(NetRole::SERVER);
    net_player &p1 = add_player(1, 5);
    add_player(2, 6);  // nothing queued: nothing sent
    net_player &p4 = add_player(4, 8);
    // The three lengths differ, so a sent buffer's size and content tell which packets went into
    // it.
    const Bytes a = packet_of(0x2B, 20), b = packet_of(0xC3, 30), c = packet_of(0xE6, 40);
    multi_send_unreliable(&p1, a.data(), 20);
    multi_send_unreliable(&p1, c.data(), 40);
    multi_send_reliable(&p1, b.data(), 30);
    multi_send_reliable(&p4, b.data(), 30);
    EXPECT_TRUE(transport_->sent().empty()) << "queued packets wait for the flush";

    multi_flush_send_buffers();
    const auto &sent = transport_->sent();
    // The flush goes player by player, and for each one the datagram leaves before the reliable
    // message: player 1's 20 + 40 bytes, player 1's reliable 30, then player 4's reliable 30.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_FALSE(sent[0].reliable);
    Bytes both = a;
    both.insert(both.end(), c.begin(), c.end());
    EXPECT_EQ(sent[0].bytes, both) << "packets to one player share a datagram in queueing order";
    EXPECT_EQ(tsnet_addr_equal(&sent[0].to, &p1.addr), 1);
    EXPECT_TRUE(sent[1].reliable);
    EXPECT_EQ(sent[1].socket, p1.reliable_socket);
    EXPECT_EQ(sent[2].socket, p4.reliable_socket);
    // The count covers the datagram's 60 bytes; the 30 reliable bytes are not part of it.
    EXPECT_EQ(p1.loss_bytes_sent, 60);
    for (const net_player &np : net_players) {
        EXPECT_EQ(np.unreliable_buffer_size + np.reliable_buffer_size, 0);
    }
    multi_flush_send_buffers();
    EXPECT_EQ(transport_->sent().size(), 3u) << "empty buffers send nothing";

    // A client's own buffers go to its server.
    become(NetRole::CLIENT);
    transport_->clear();
    // A client queues in its own entry, and the flush finds the destination in the game's server
    // address, not in the entry's own address.
    multi_send_unreliable(local_net_player, a.data(), 20);
    multi_send_reliable(local_net_player, b.data(), 30);
    multi_flush_send_buffers();
    ASSERT_EQ(transport_->sent().size(), 2u);
    EXPECT_EQ(tsnet_addr_equal(&transport_->sent()[0].to, &netgame.server_addr), 1);
    EXPECT_EQ(transport_->sent()[1].socket, net_players[0].reliable_socket);

    // Outside multiplayer the flush does nothing.
    multi_send_unreliable(local_net_player, a.data(), 20);
    // The packet is queued while still in multiplayer and the mode changed afterwards, so it is
    // the flush itself that must hold back a buffer with bytes in it.
    game_mode = GM_NORMAL;
    transport_->clear();
    multi_flush_send_buffers();
    EXPECT_TRUE(transport_->sent().empty());
}

TEST_F(MultiSend, BroadcastReachesOnlyEligiblePlayers)
{
    become(NetRole::SERVER);
    add_player(1, 5);                                        // plain player: yes
    add_player(2, 6, NPF_INGAME_JOIN);                       // joining in progress: no
    add_player(3, 7, NPF_INGAME_JOIN | NPF_OBSERVER_PLAYER); // observer who was a player: yes
    add_player(4, 8);                                        // excluded: no
    net_players[5].flags = 0;                                // free slot: no
    add_player(6, 9, NPF_OBSERVER);                          // observer: yes
    const Bytes p = packet_of(0xE3, 25);
    multi_broadcast_reliable(p.data(), 25, &net_players[4]);
    // Entry 0 is the server itself and gets nothing. A player joining in progress is left out, but
    // the same flag together with NPF_OBSERVER_PLAYER does not bar entry 3.
    const int want[MAX_NET_PLAYERS] = {0, 25, 0, 25, 0, 0, 25, 0, 0, 0, 0, 0};
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        EXPECT_EQ(net_players[i].reliable_buffer_size, want[i]) << "player " << i;
    }
    // The first broadcast is still queued, so the other receivers now hold 50 bytes. Player 4 has
    // 25 because it was left out the first time.
    multi_broadcast_reliable(p.data(), 25, nullptr);
    EXPECT_EQ(net_players[4].reliable_buffer_size, 25) << "no excluded player";

    become(NetRole::CLIENT);
    for (net_player &np : net_players) {
        np.reliable_buffer_size = 0;
    }
    // On a client a broadcast queues nothing in any entry, not even in that of its server.
    multi_broadcast_reliable(p.data(), 25, nullptr);
    for (const net_player &np : net_players) {
        EXPECT_EQ(np.reliable_buffer_size, 0);
    }
}

TEST_F(MultiSend, RefusedReliableSendsKeepOrDropTheLink)
{
    // A reply of 0 means the link has no room, and the buffer is kept for another try. On -1 the
    // socket's status decides: while it is connected the message counts as taken and the buffer is
    // emptied, otherwise a server removes the player and a client leaves the game.
    struct Case {
        const char *what;
        NetRole::Role role;
        int reply;
        int status;
        int left_queued;     // after the flush
        bool still_connected;
        const char *log;
    } cases[] = {
        {"server, send table full: kept", NetRole::SERVER, 0, NW_STATUS_CONNECTED, 30, true, nullptr},
        {"server, first transmission failed but queued", NetRole::SERVER, -1, NW_STATUS_CONNECTED, 0, true,
         nullptr},
        {"server, link not connected: player removed", NetRole::SERVER, -1, NW_STATUS_TIMED_OUT, 0, false,
         "Shutting down rel socket"},
        {"client, send table full: kept", NetRole::CLIENT, 0, NW_STATUS_CONNECTED, 30, true, nullptr},
        {"client, link not connected: leaves", NetRole::CLIENT, -1, NW_STATUS_FREE, 0, true, "leaving the game"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(c.role);
        net_player &target = c.role == NetRole::SERVER ? add_player(3, 7) : net_players[0];
        // Taken before the flush, because removing the player may clear the entry that holds the
        // socket number.
        const int socket = target.reliable_socket;
        transport_->clear();
        transport_->reliable_replies = {c.reply};
        transport_->socket_status = {{socket, c.status}};
        const int log_before = c.log ? log_count(c.log) : 0;
        const Bytes p = packet_of(0xB4, 30);
        multi_send_reliable(&target, p.data(), 30);
        multi_flush_send_buffers();
        EXPECT_EQ(target.reliable_buffer_size, c.left_queued);
        EXPECT_EQ((target.flags & NPF_CONNECTED) != 0, c.still_connected);
        if (c.log) {
            EXPECT_EQ(log_count(c.log), log_before + 1);
        }
        if (c.left_queued) {
            // The next step sends the same bytes on the link that has room.
            transport_->socket_status.clear();
            multi_flush_send_buffers();
            EXPECT_EQ(target.reliable_buffer_size, 0);
            // The refused attempt is recorded too, so the retry is the second send.
            ASSERT_EQ(transport_->sent().size(), 2u);
            EXPECT_EQ(transport_->sent()[1].bytes, p);
        }
        net_players[0].reliable_buffer_size = 0;
    }
}

TEST_F(MultiSend, AFullLinkKeepsItsBufferAndDropsWhatNoLongerFits)
{
    become(NetRole::SERVER);
    net_player &p1 = add_player(1, 5);
    const Bytes big = packet_of(0xB4, 400), more = packet_of(0xC2, 200);
    multi_send_reliable(&p1, big.data(), 400);
    // Scripted only now, since queueing the first 400 bytes calls no transport. The next packet
    // would make 600 of 512 bytes, which forces the send that this reply refuses.
    transport_->reliable_replies = {0};
    multi_send_reliable(&p1, more.data(), 200);
    EXPECT_EQ(p1.reliable_buffer_size, 400);
    // The older bytes win: they were accepted for reliable delivery, so they stay untouched and
    // the new packet is the one given up, with a line in the log.
    EXPECT_EQ(Bytes(p1.reliable_buffer, p1.reliable_buffer + 400), big);
    EXPECT_EQ(log_count("packet 0xC2 of 200 bytes dropped"), 1);

    // The same overflow on a dead link removes the player and queues nothing
    // for the entry it held.
    transport_->reliable_replies = {-1};
    // This time the refusal meets a timed-out socket. The player is removed in the middle of
    // queueing, and the 200 new bytes must not land in the freed entry, where the next player
    // would inherit them.
    transport_->socket_status = {{p1.reliable_socket, NW_STATUS_TIMED_OUT}};
    multi_send_reliable(&p1, more.data(), 200);
    EXPECT_EQ(p1.flags & NPF_CONNECTED, 0u);
    EXPECT_EQ(p1.reliable_buffer_size, 0);
}

// ---------------------------------------------------------------------------
// The walk.

// Handlers the walk tests install in place of the table's rows.
std::vector<std::string> Handled;

// Reads a short: three bytes.
void fixed_handler(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    r.get_short();
    // Only packets read in full are recorded, by their type in decimal, so 0x28 appears as "40".
    // The reader's result is handed over in either case, which is how the walk learns of a
    // malformed packet.
    if (!r.failed()) {
        Handled.push_back(std::to_string(packet[0]));
    }
    multi_packet_done(r, hinfo);
}

// A string into a 8-byte field, then a byte.
void string_handler(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    char field[8];
    r.get_string(field, sizeof(field));
    r.get_ubyte();
    if (!r.failed()) {
        // Records the text as it stands in the field, so an overlong string appears cut to 7
        // characters.
        Handled.push_back(field);
    }
    multi_packet_done(r, hinfo);
}

// A count (at most 4) and that many bytes.
void count_handler(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int count = r.get_ubyte();
    // The limit of 5 allows counts from 0 to 4. The check comes before the read: a count outside
    // the table fails the reader, and no bytes are taken on its word.
    if (r.check_index(count, 5)) {
        // With no destination the bytes are skipped and not copied, though they still count as
        // consumed and the next packet starts behind them.
        r.get_bytes(nullptr, count);
    }
    if (!r.failed()) {
        Handled.push_back("count " + std::to_string(count));
    }
    multi_packet_done(r, hinfo);
}

void zero_handler(const ubyte *packet, packet_header_info *hinfo)
{
    Handled.push_back("zero " + std::to_string(packet[0]));
    // Claims no progress at all. A walk that believed this would meet the same packet again
    // without end, so it has to stop there.
    hinfo->bytes_processed = 0;
}

// Puts a handler on a type's row for a scope.
class ScopedHandler {
public:
    // The whole row is copied before its handler is replaced. `row_` must stay declared before
    // `saved_`, because members are initialised in that order and `saved_` reads through the
    // pointer.
    ScopedHandler(ubyte type, multi_packet_handler handler) : row_(multi_packet_type_row(type)), saved_(*row_)
    {
        row_->handler = handler;
    }
    ~ScopedHandler() { *row_ = saved_; }

private:
    multi_packet_type *row_;
    multi_packet_type saved_;
};

class MultiWalk : public NetState {
protected:
    void SetUp() override
    {
        NetState::SetUp();
        Handled.clear();
        // The real types are kept and only their handlers replaced, so the rules on who may send
        // each type still apply while the tests see plainly which packets got through.
        for (ubyte type : {0xD5, 0xB1, 0xB2, 0xB3, 0xB7, 0xBB, 0xC9, 0xE2, 0xE6, 0x28, 0x0A, 0xC3}) {
            handlers_.emplace_back(new ScopedHandler(type, fixed_handler));
        }
        handlers_.emplace_back(new ScopedHandler(0xE3, string_handler));
        handlers_.emplace_back(new ScopedHandler(0xE4, count_handler));
        handlers_.emplace_back(new ScopedHandler(0xE7, zero_handler));
    }
    void TearDown() override
    {
        // The rows return before the network state does. Each type was installed only once, so the
        // order in which the vector destroys its entries does not matter.
        handlers_.clear();
        NetState::TearDown();
    }
    void walk(const net_addr &from, const Bytes &bytes, int reliable = 0)
    {
        // Exactly the bytes on the heap, so a read past them is caught by the
        // memory checker.
        std::unique_ptr<ubyte[]> data(new ubyte[bytes.size()]);
        std::memcpy(data.get(), bytes.data(), bytes.size());
        multi_process_packet_buffer(data.get(), (int)bytes.size(), &from, reliable);
    }
    std::vector<std::unique_ptr<ScopedHandler>> handlers_;
};

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

Bytes fixed(ubyte type)
{
    // A type byte and a short, exactly the three bytes that fixed_handler consumes.
    return Bytes{type, 1, 2};
}

TEST_F(MultiWalk, MixedBuffersAsATable)
{
    const Bytes string_ok = string_packet(3, "abc", false), tail{9};
    Bytes long_string = string_packet(12, "abcdefghijkl", false);
    long_string[0] = 0xE3;
    Bytes good_string = string_ok;
    good_string[0] = 0xE3;
    // The byte string_handler reads behind the string. Without it the packet would count as cut
    // short.
    good_string.push_back(9);
    long_string.push_back(9);
    // The string claims 90 characters and brings three. The packet put after it supplies more
    // bytes but far too few, so the check against the end of the buffer fails.
    Bytes string_past_end = string_packet(90, "abc", false);
    string_past_end[0] = 0xE3;
    struct Case {
        const char *what;
        // A stranger's buffer is judged packet by packet, and the first type not open to strangers
        // ends it. In the second case the ping at the end is lost with the options packet before
        // it, though it would be taken on its own.
        bool stranger;
        Bytes bytes;
        std::vector<std::string> handled;
        // A type without a handler also drops the rest of the buffer, but without a log line. The
        // line appears for malformed packets, for senders that are not allowed and for handlers
        // that consume nothing.
        bool logged;
    } cases[] = {
        {"stranger's ping then join request", true, cat({fixed(0xD5), fixed(0xB1)}), {"213", "177"}, false},
        {"stranger's join request then options", true, cat({fixed(0xB1), fixed(0x28), fixed(0xD5)}), {"177"}, true},
        {"stranger's query then object update", true, cat({fixed(0xE2), fixed(0xE6)}), {"226"}, true},
        {"player's packets in a row", false, cat({fixed(0x28), fixed(0xE6), fixed(0xD5)}), {"40", "230", "213"},
         false},
        {"type without handler drops the rest", false, cat({fixed(0x28), fixed(0x30), fixed(0xE6)}), {"40"}, false},
        {"packet cut at the end of the buffer", false, cat({fixed(0x28), Bytes{0xE6, 1}}), {"40"}, true},
        {"string longer than its field", false, cat({long_string, fixed(0x28)}), {"abcdefg", "40"}, false},
        {"string length past the end", false, cat({string_past_end, fixed(0x28)}), {}, true},
        {"count inside its table", false, cat({Bytes{0xE4, 4, 1, 2, 3, 4}, fixed(0x28)}), {"count 4", "40"}, false},
        {"count outside its table", false, cat({Bytes{0xE4, 5, 1, 2, 3, 4, 5}, fixed(0x28)}), {}, true},
        {"handler that consumes nothing", false, cat({fixed(0x28), Bytes{0xE7}, fixed(0xE6)}), {"40", "zero 231"},
         true},
        {"good string then a cut one", false, cat({good_string, Bytes{0xE3, 3, 0, 0, 0, 'a'}}), {"abc"}, true},
    };
    become(NetRole::SERVER);
    net_player &p1 = add_player(1, 5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Handled.clear();
        const int before = log_count("Dropped");
        // Host 9 belongs to no entry, which is what makes it a stranger; player 1's address is
        // found in the table.
        walk(c.stranger ? test_address(9) : p1.addr, c.bytes);
        EXPECT_EQ(Handled, c.handled);
        EXPECT_EQ(log_count("Dropped"), before + (c.logged ? 1 : 0));
    }
}

TEST_F(MultiWalk, TrustedSendersOnClientAndServer)
{
    enum From { SERVER_ENTRY, OTHER_CLIENT, STRANGER };
    // The outcome depends on role, type and sender together. On a client, type 0x0A is taken from
    // the server and not from another player, while 0xC3 is taken from that other player too.
    struct Case {
        NetRole::Role role;
        ubyte type;
        From from;
        bool handled;
    } cases[] = {
        // The server's own answers and orders, only from the server joined.
        {NetRole::CLIENT, 0xB2, SERVER_ENTRY, true},  {NetRole::CLIENT, 0xB2, STRANGER, false},
        {NetRole::CLIENT, 0xB3, STRANGER, false},     {NetRole::CLIENT, 0xBB, OTHER_CLIENT, false},
        {NetRole::CLIENT, 0xC9, STRANGER, false},     {NetRole::CLIENT, 0xC9, SERVER_ENTRY, true},
        {NetRole::CLIENT, 0xB7, STRANGER, false},     {NetRole::CLIENT, 0xB7, OTHER_CLIENT, false},
        {NetRole::CLIENT, 0xB7, SERVER_ENTRY, true},
        // Server-to-client types from another player are not taken.
        {NetRole::CLIENT, 0x0A, OTHER_CLIENT, false}, {NetRole::CLIENT, 0x0A, SERVER_ENTRY, true},
        {NetRole::CLIENT, 0xC3, OTHER_CLIENT, true},
        // Open to anyone.
        {NetRole::CLIENT, 0xD5, STRANGER, true},      {NetRole::SERVER, 0xD5, STRANGER, true},
        {NetRole::CLIENT, 0xE2, OTHER_CLIENT, true},
        // Join requests only on a server.
        {NetRole::CLIENT, 0xB1, STRANGER, false},     {NetRole::CLIENT, 0xB1, SERVER_ENTRY, false},
        {NetRole::SERVER, 0xB1, STRANGER, true},
        // A server takes a client's packets; a stranger's only when allowed.
        {NetRole::SERVER, 0x0A, OTHER_CLIENT, true},  {NetRole::SERVER, 0x28, STRANGER, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(NetRole::name(c.role)) + " type " + std::to_string(c.type) + " from " +
                     std::to_string(c.from));
        become(c.role);
        // Entry 2 is the other client. It is added again for each case, because become() has just
        // cleared the table.
        add_player(2, 3);
        Handled.clear();
        const net_addr from = c.from == SERVER_ENTRY ? test_address(1, 4001)
                              : c.from == OTHER_CLIENT ? net_players[2].addr
                                                       : test_address(9);
        walk(from, fixed(c.type));
        EXPECT_EQ(Handled.size(), c.handled ? 1u : 0u);
    }

    // A client still joining has no server entry yet: the address it asked
    // is the only one whose answer counts.
    become(NetRole::CLIENT);
    net_players[1] = net_player();
    netgame.server = nullptr;
    Handled.clear();
    // The port differs from the one the client asked and the answer still counts, since only the
    // host is compared. The second sender is another host, so a single "178", the type 0xB2, must
    // remain.
    walk(test_address(1, 7808), fixed(0xB2));
    walk(test_address(4), fixed(0xB2));
    EXPECT_EQ(Handled, std::vector<std::string>{"178"});
}

TEST_F(MultiWalk, LastHeardAndReceivedBytes)
{
    become(NetRole::CLIENT);
    net_player &server = net_players[1];
    // That is 108,000 seconds, while a signed 16.16 number ends just short of 32,768, a little
    // over nine hours. The time of last contact therefore has to be kept in whole milliseconds.
    clock_.advance_ms(1000LL * 3600 * 30);  // 30 hours: past what 16.16 seconds hold
    // The port is not compared: the server's datagrams come from any port.
    net_addr other_port = server.addr;
    other_port.port = 1234;
    walk(other_port, Bytes{0x30});  // a type without handler still counts as heard
    EXPECT_EQ(server.last_heard_ms, clock_.milliseconds());
    EXPECT_EQ(Handled.size(), 0u);

    struct Case {
        const char *what;
        NetRole::Role role;
        bool in_mission;
        int reliable;
        int counted;
    } cases[] = {
        {"client in a mission, datagram", NetRole::CLIENT, true, 0, 7},
        {"client in a mission, reliable", NetRole::CLIENT, true, 1, 0},
        {"client outside a mission", NetRole::CLIENT, false, 0, 0},
        {"server in a mission", NetRole::SERVER, true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(c.role);
        net_players[0].loss_bytes_reported = 0;
        if (c.in_mission) {
            // Added after become(), which has to start each case without it: the third case
            // follows two in a mission and expects to be outside one.
            game_mode |= GM_IN_MISSION;
        }
        // 3 + 4 = 7 bytes. The buffer's full size is counted, including the last byte, which
        // belongs to neither ping.
        walk(test_address(1, 4001), cat({fixed(0xD5), Bytes{0xD5, 0, 0, 9}}), c.reliable);
        EXPECT_EQ(net_players[0].loss_bytes_reported, c.counted);
    }
}

// Runs the real handlers without a fixture and with no role set up. Each gets a type byte and a
// single zero.
TEST(MultiDispatch, TheTableCoversItsTypes)
{
    // Types without a handler end the walk; the 102 others have one.
    int handled = 0;
    for (int type = 0; type < 256; type++) {
        const ubyte packet[2] = {(ubyte)type, 0};
        packet_header_info hinfo;
        hinfo.buffer_end = packet + 2;
        multi_dispatch_packet(packet, &hinfo);
        if (multi_packet_type_row((ubyte)type)->handler) {
            handled++;
            // At least 1, or the walk would stand still; at most 2, or the next packet would be
            // looked for outside the buffer. This holds for the packets that are too short for
            // their type as well.
            EXPECT_GE(hinfo.bytes_processed, 1) << type;
            EXPECT_LE(hinfo.bytes_processed, 2) << type << " consumed past the buffer";
        } else {
            EXPECT_EQ(hinfo.bytes_processed, PACKET_NO_HANDLER_LENGTH) << type;
        }
    }
    // A handler added to or taken from the table changes this number, and so does opening a type
    // to strangers with the count below.
    EXPECT_EQ(handled, 102);
    for (int type : {0x00, 0x05, 0x30, 0x9F, 0xBA, 0xE5, 0xFF}) {
        EXPECT_EQ(multi_packet_type_row((ubyte)type)->handler, nullptr) << type;
    }
    int strangers = 0;
    for (int type = 0; type < 256; type++) {
        // Adding up the results gives the number of types only because each is 0 or 1.
        strangers += multi_packet_allowed_from_stranger(type);
    }
    EXPECT_EQ(strangers, 11);
}

// ---------------------------------------------------------------------------
// Gathering.

class MultiReceive : public MultiWalk {};

std::vector<int> Depths;

void nesting_handler(const ubyte *packet, packet_header_info *hinfo)
{
    (void)packet;
    Depths.push_back(multi_receive_depth());
    // Set to 1 so that the walk goes on to the next byte, a 0. Type 0 has no handler, which ends
    // the walk there, so each three-byte datagram calls this handler once.
    hinfo->bytes_processed = 1;
    multi_receive_packets();
}

TEST_F(MultiReceive, DatagramsThenEachPlayersMessages)
{
    become(NetRole::SERVER);
    net_player &p1 = add_player(1, 5);
    net_player &p2 = add_player(2, 6);
    transport_->inject_datagram(test_address(9), fixed(0xD5));
    transport_->inject_datagram(p2.addr, fixed(0xE6));
    transport_->inject_reliable(p1.reliable_socket, fixed(0x28));
    transport_->inject_reliable(p1.reliable_socket, fixed(0xC3));
    transport_->inject_reliable(p2.reliable_socket, fixed(0x0A));
    transport_->inject_reliable(net_players[0].reliable_socket, fixed(0xE2));  // its own: never read
    multi_receive_packets();
    // Datagrams come first whatever their sender, then the sockets in the order of the player
    // table, each with its messages in arrival order. The missing "226" is the message on the
    // server's own socket.
    EXPECT_EQ(Handled, (std::vector<std::string>{"213", "230", "40", "195", "10"}));
    EXPECT_EQ(multi_receive_depth(), 0);
}

TEST_F(MultiReceive, ClientReadsItsServerSocketOnly)
{
    struct Case {
        const char *what;
        int socket;
        std::vector<std::string> handled;
    } cases[] = {
        {"socket 5", 5, {"10"}},
        {"socket 0 is none", 0, {}},
        {"socket -1 is none", -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::CLIENT);
        // The old transport has to be gone before the new one is made. A single reset with a new
        // object would build the second while the first still stands, and destroy the first
        // afterwards.
        transport_.reset();
        transport_.reset(new RecordingTransport());
        net_players[0].reliable_socket = c.socket;
        // The message is injected on 0 and -1 as well, so that reading from such a socket would
        // show up as a handled packet.
        transport_->inject_reliable(c.socket, fixed(0x0A));
        Handled.clear();
        multi_receive_packets();
        EXPECT_EQ(Handled, c.handled);
    }
}

TEST_F(MultiReceive, JoiningInProgressDropsDatagramsUntilShipSelect)
{
    become(NetRole::CLIENT);
    net_players[0].flags |= NPF_INGAME_JOIN;
    net_players[0].state = NETPLAYER_STATE_INGAME_SHIPS;
    transport_->inject_datagram(test_address(1), fixed(0x0A));
    transport_->inject_reliable(5, fixed(0x0A));
    multi_receive_packets();
    // Datagrams are taken off the transport and thrown away, so they cannot pile up and be handled
    // late, once the player has reached ship selection.
    EXPECT_EQ(transport_->datagrams_waiting(), 0u) << "taken all the same";
    EXPECT_EQ(Handled, std::vector<std::string>{"10"}) << "only the reliable message";

    // The joining flag is still set; the state alone opens the way for datagrams.
    net_players[0].state = NETPLAYER_STATE_INGAME_SHIP_SELECT;
    Handled.clear();
    transport_->inject_datagram(test_address(1), fixed(0x0A));
    multi_receive_packets();
    EXPECT_EQ(Handled, std::vector<std::string>{"10"});
}

TEST_F(MultiReceive, AFourthNestingReturnsAtOnce)
{
    become(NetRole::SERVER);
    ScopedHandler nest(0xE3, nesting_handler);
    Depths.clear();
    for (int i = 0; i < 5; i++) {
        transport_->inject_datagram(test_address(9), Bytes{0xD5, 0, 0});
    }
    // A stranger's ping is allowed; make it the nesting packet.
    ScopedHandler ping(0xD5, nesting_handler);
    multi_receive_packets();
    // The first datagram nests at depth 1, the second at 2, the third at 3. The call made from
    // depth 3 returns at once, so the loop at that depth takes the fourth and fifth itself, and
    // the outer loops find nothing left.
    EXPECT_EQ(Depths, (std::vector<int>{1, 2, 3, 3, 3}));
    // The depth must be back at 0 even after the refused call, or later gathering would start
    // nearer the limit and finally stop altogether.
    EXPECT_EQ(multi_receive_depth(), 0);
    EXPECT_EQ(transport_->datagrams_waiting(), 0u);
}

}  // namespace
