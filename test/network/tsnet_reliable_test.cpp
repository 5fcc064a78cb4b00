// The reliable transport between endpoints on loopback: the handshake byte
// for byte, delivery under loss, duplication and reordering (also across
// the 16-bit wrap), the window, the send table, round-trip times and
// resends, heartbeats and time-outs, malformed datagrams.

#include "network/tsnet_reliable.h"

#include "network/tsnet_internal.h"
#include "support/net_test_kit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using testutil::FakeNetClock;
using testutil::NetEndpoint;
using testutil::NetWorld;
using testutil::RawUdp;
using testutil::reliable_datagram;
using testutil::ScopedNetLog;

// One datagram taken apart. The integer fields are wider than on the wire, so -1 can't come from a
// real packet and marks a datagram too short to hold the header.
struct Parsed {
    int marker = -1;
    // Types used in these tests: 1 ACK, 2 and 3 data, 4 connection request, 5 closing notice, 6
    // heartbeat, 7 I-am-here.
    int type = -1;
    int pad = -1;
    int seq = -1;
    // The length the header claims. It is kept apart from data.size(), which is what really
    // arrived, so a test can compare the two.
    int len = -1;
    float time = 0.0f;
    std::vector<ubyte> data;
};

// Splits the 11-byte header, whose numbers are little-endian whatever the host: marker, type, pad,
// 16-bit sequence, 16-bit length, 32-bit float time. Bytes 0x42 0x01 at offset 3 give 0x0142 =
// 322. A shorter datagram comes back with the defaults, so no type test matches it.
Parsed parse(const std::vector<ubyte> &d)
{
    Parsed p;
    if (d.size() < 11) {
        return p;
    }
    p.marker = d[0];
    p.type = d[1];
    p.pad = d[2];
    p.seq = d[3] | (d[4] << 8);
    p.len = d[5] | (d[6] << 8);
    // Each byte is widened to uint32_t first. Left as a promoted int, a top byte of 0x80 or more
    // shifted by 24 would run into the sign bit.
    uint32_t bits = (uint32_t)d[7] | ((uint32_t)d[8] << 8) | ((uint32_t)d[9] << 16) | ((uint32_t)d[10] << 24);
    memcpy(&p.time, &bits, 4);
    p.data.assign(d.begin() + 11, d.end());
    return p;
}

// The payload of an ACK: the acknowledged number as four little-endian bytes, although sequence
// numbers have 16 bits. 65213 becomes BD FE 00 00.
std::vector<ubyte> le32(uint32_t v)
{
    return {(ubyte)v, (ubyte)(v >> 8), (ubyte)(v >> 16), (ubyte)(v >> 24)};
}

// Counts the places where the text occurs. The search goes on one character after each hit, so
// overlapping matches count too.
size_t count_of(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        count++;
    }
    return count;
}

// Every datagram waiting at the raw socket.
std::vector<Parsed> drain(RawUdp &raw, int first_wait_ms = 20)
{
    std::vector<Parsed> out;
    // Only the first receive waits; after one datagram the rest are taken without waiting. When
    // nothing comes, the call costs the full first wait in real time, not on the fake clock.
    int wait = first_wait_ms;
    for (;;) {
        std::vector<ubyte> d = raw.receive(wait);
        if (d.empty()) {
            return out;
        }
        out.push_back(parse(d));
        wait = 0;
    }
}

// A raw peer plays the client through the handshake with an endpoint
// server; the server's socket id.
int raw_connect(NetWorld &world, NetEndpoint &server, RawUdp &raw)
{
    // The two numbers belong to the handshake: the request carries 322 and the I-am-here 65213 in
    // the sequence field. Each reply is drained, so the caller starts with an empty queue and can
    // count answers to its own packets.
    raw.send_to(server.address(), reliable_datagram(4, 322, {}, 0.0f));
    world.step(1);
    drain(raw);
    raw.send_to(server.address(), reliable_datagram(7, 65213, {}, 0.0f));
    world.step(1);
    drain(raw);
    // The nw_ calls take no endpoint argument, so they are made inside a Use of the endpoint they
    // are meant for. This call also moves the socket from WAITING to CONNECTED; without it the
    // handshake would be left half done. It gives -1 if no connection is waiting.
    NetEndpoint::Use use(server);
    return nw_CheckListenSocket(nullptr);
}

// Builds message number index of a stream from the seed alone. The receiving side can make the
// same bytes again to compare, and nothing sent has to be kept.
std::vector<ubyte> message(uint32_t seed, int index)
{
    std::mt19937 rng(seed * 7919u + (uint32_t)index);
    // From 1 to NW_MAX_MESSAGE bytes. Length 0 is left out because a receive result of 0 means
    // that no message is ready.
    const int size = 1 + (int)(rng() % NW_MAX_MESSAGE);
    std::vector<ubyte> m((size_t)size);
    for (int j = 0; j < size; j++) {
        m[(size_t)j] = (ubyte)(rng() & 0xFF);
    }
    return m;
}

// A slot holds its buffer until the peer's ACK arrives, so no buffers left means that everything
// sent has been acknowledged.
bool send_slots_empty(NetEndpoint &e, int id)
{
    for (const nw_send_slot &slot : e.ep()->sockets[id].send) {
        if (slot.buffer) {
            return false;
        }
    }
    return true;
}

// count messages each way between a (socket ia) and b (socket ib); every
// message must arrive once, in order, intact, and all send slots must
// empty.
void transfer(NetWorld &world, NetEndpoint &a, int ia, NetEndpoint &b, int ib, int count, uint32_t seed)
{
    // One direction of the traffic. Both entries use the same two endpoints with the roles
    // swapped, and each counts its own messages.
    struct Side {
        NetEndpoint *from;
        int from_id;
        NetEndpoint *to;
        int to_id;
        int sent = 0;
        int received = 0;
    } sides[2] = {{&a, ia, &b, ib}, {&b, ib, &a, ia}};
    ubyte buffer[NW_MAX_MESSAGE];
    // A bound on the run: 400000 steps of 5 ms are 2000 s on the fake clock. A transfer that hangs
    // ends in the report at the bottom instead of looping forever.
    for (int step = 0; step < 400000; step++) {
        bool done = true;
        for (int s = 0; s < 2; s++) {
            Side &side = sides[s];
            {
                NetEndpoint::Use use(*side.from);
                // At most eight messages go out per step, so sending, receiving and resending of
                // the two sides interleave.
                for (int burst = 0; burst < 8 && side.sent < count; burst++) {
                    // The side number shifts the seed, so the two directions carry different
                    // streams and a message delivered to the wrong side would not compare equal.
                    // The receiving half below must use the same formula.
                    const std::vector<ubyte> m = message(seed + (uint32_t)s * 1000003u, side.sent);
                    const int r = nw_SendReliable(side.from_id, m.data(), (int)m.size());
                    // 0 means that the send table is full. The count stays as it is, so the same
                    // message is built and tried again in the next step.
                    if (r == 0) {
                        break;
                    }
                    // The result counts the 11 header bytes as well as the payload. A failed
                    // ASSERT leaves just this function, which is why callers that loop test
                    // HasFatalFailure() afterwards.
                    ASSERT_EQ(r, 11 + (int)m.size()) << "side " << s << " message " << side.sent;
                    side.sent++;
                }
            }
            {
                NetEndpoint::Use use(*side.to);
                int len;
                while ((len = nw_ReceiveReliable(side.to_id, buffer)) > 0) {
                    // Checked before the comparison, so a duplicate delivered after the last
                    // message is reported as a surplus and not as wrong content.
                    ASSERT_LT(side.received, count) << "side " << s << ": more messages than sent";
                    const std::vector<ubyte> expected = message(seed + (uint32_t)s * 1000003u, side.received);
                    ASSERT_EQ(std::vector<ubyte>(buffer, buffer + len), expected)
                        << "side " << s << " message " << side.received;
                    side.received++;
                }
            }
            // Receiving everything is not enough: the last ACKs may still be lost or under way.
            // Waiting for empty slots also proves that resending comes to an end.
            if (side.received < count || !send_slots_empty(*side.from, side.from_id)) {
                done = false;
            }
            ASSERT_EQ(side.from->ep()->sockets[side.from_id].status, NW_STATUS_CONNECTED);
        }
        if (done) {
            return;
        }
        world.step(5);
    }
    // Lists the unacknowledged sequence numbers beside the number the peer expects next. That
    // tells a lost ACK (slot number behind the expected one) from a missing message (equal to it).
    std::string stuck;
    for (const Side &side : sides) {
        for (const nw_send_slot &slot : side.from->ep()->sockets[side.from_id].send) {
            if (slot.buffer) {
                stuck += " " + std::to_string(slot.seq);
            }
        }
        stuck += " (expected there " + std::to_string(side.to->ep()->sockets[side.to_id].expected_seq) + ");";
    }
    FAIL() << "transfer did not finish: " << sides[0].received << " and " << sides[1].received << " of " << count
           << "; unacknowledged:" << stuck;
}

// The pump of a connect against a raw server: moves the clock, answers as
// told and keeps what the client sent.
struct RawServer {
    FakeNetClock *clock = nullptr;
    RawUdp *raw = nullptr;
    net_addr client;
    bool answer_request = true;
    bool answer_iamhere = true;
    bool noise_first = false;  // a heartbeat and a wrong ACK before the answer
    std::vector<std::vector<ubyte>> seen;

    static void pump(void *context)
    {
        RawServer *self = static_cast<RawServer *>(context);
        // Moves fake time on by 5 ms per call. The resends and time limits of the connect depend
        // on this, as nothing else advances the clock while it blocks.
        self->clock->advance_ms(5);
        for (;;) {
            std::vector<ubyte> d = self->raw->receive(0);
            if (d.empty()) {
                break;
            }
            // Kept before any answer is chosen, so packets that get no answer are recorded too.
            self->seen.push_back(d);
            const Parsed p = parse(d);
            if (p.type == 4 && self->noise_first) {
                // Three things that must not count as the answer: a heartbeat, an ACK naming 99
                // instead of 322, and three bytes that break off inside the header. They go out
                // before the real ACK, so the client has to get past them.
                self->raw->send_to(self->client, reliable_datagram(6, 0, {}, 0.0f));
                self->raw->send_to(self->client, reliable_datagram(1, 0, le32(99), p.time));
                self->raw->send_to(self->client, {1, 1, 0});
            }
            if (p.type == 4 && self->answer_request) {
                // An ACK echoes the time field of the packet it answers; the sender takes the
                // round-trip time from it.
                self->raw->send_to(self->client, reliable_datagram(1, 0, le32(322), p.time));
            }
            if (p.type == 7 && self->answer_iamhere) {
                self->raw->send_to(self->client, reliable_datagram(1, 0, le32(65213), p.time));
            }
        }
    }
};

}  // namespace

// Steps through the listening side's states: LIMBO after the request, WAITING after the I-am-here,
// CONNECTED once nw_CheckListenSocket() has handed the socket out.
TEST(ReliableHandshake, ServerAnswersARawClientByteForByte)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &server = world.add(2);
    RawUdp raw(5);

    raw.send_to(server.address(), reliable_datagram(4, 322, {}, 0.0f));
    world.step(1);
    sockaddr_in from;
    std::vector<ubyte> ack = raw.receive(1000, &from);
    // Marker 1, type 1, pad, sequence 0, length 4, time 0, then 322 as four bytes. The handshake
    // number comes back in the payload, not in the sequence field.
    EXPECT_EQ(ack, (std::vector<ubyte>{1, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0x42, 0x01, 0, 0}));
    EXPECT_EQ(from.sin_addr.s_addr, htonl(0x7F000002));
    EXPECT_EQ(ntohs(from.sin_port), server.port());
    {
        NetEndpoint::Use use(server);
        // A bare request must not show up as a connection: until the I-am-here arrives nothing
        // proves that the sender gets the replies.
        EXPECT_EQ(nw_CheckListenSocket(nullptr), -1);
        EXPECT_EQ(nw_SocketStatus(1), NW_STATUS_LIMBO);
    }

    // A duplicate request is answered again from the same record.
    raw.send_to(server.address(), reliable_datagram(4, 322, {}, 1.5f));
    world.step(1);
    const Parsed again = parse(raw.receive(1000));
    EXPECT_EQ(again.type, 1);
    // The new time value is echoed, so the reply is made afresh for this request and is not a
    // stored copy of the first ACK.
    EXPECT_EQ(again.time, 1.5f);
    EXPECT_EQ(again.data, le32(322));

    raw.send_to(server.address(), reliable_datagram(7, 65213, {}, 0.0f));
    world.step(1);
    ack = raw.receive(1000);
    EXPECT_EQ(ack, (std::vector<ubyte>{1, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0xBD, 0xFE, 0, 0}));

    NetEndpoint::Use use(server);
    EXPECT_EQ(nw_SocketStatus(1), NW_STATUS_WAITING);
    net_addr peer;
    EXPECT_EQ(nw_CheckListenSocket(&peer), 1);
    EXPECT_EQ(nw_SocketStatus(1), NW_STATUS_CONNECTED);
    // Socket 2 is still free: the repeated request did not take a second record.
    EXPECT_EQ(nw_SocketStatus(2), NW_STATUS_FREE);
    const net_addr raw_addr = raw.address();
    EXPECT_TRUE(tsnet_addr_equal(&peer, &raw_addr));
    EXPECT_EQ(peer.port, raw.port());
    // A connection is handed out once; a second call finds nothing waiting.
    EXPECT_EQ(nw_CheckListenSocket(nullptr), -1);

    const std::string text = log.contents();
    EXPECT_NE(text.find("~   Connect from 127.0.0.5:" + std::to_string(raw.port()) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("~   Received duplicate connection request. 1\n"), std::string::npos);
    EXPECT_NE(text.find("~   Got IAMHERE!\n"), std::string::npos);
    EXPECT_NE(text.find("~   New reliable connection in nw_CheckListenSocket().\n"), std::string::npos);
}

TEST(ReliableHandshake, ClientSendsRequestAndIAmHereAndIsConnectedByTheAck)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &client = world.add(2);
    RawUdp raw(5);
    RawServer server;
    server.clock = &world.clock();
    server.raw = &raw;
    server.client = client.address();
    client.ep()->pump = RawServer::pump;
    client.ep()->pump_context = &server;

    // -2 is neither a socket id nor the failure value -1, so the checks show that the call really
    // wrote a result.
    int id = -2;
    {
        NetEndpoint::Use use(client);
        const net_addr to = raw.address();
        nw_ConnectToServer(&id, &to);
        EXPECT_EQ(id, 1);
        EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_CONNECTED);
    }
    // At least two, as a resend may add more. The first two must be the request and the I-am-here,
    // in that order.
    ASSERT_GE(server.seen.size(), 2u);
    EXPECT_EQ(server.seen[0], (std::vector<ubyte>{1, 4, 0, 0x42, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(server.seen[1], (std::vector<ubyte>{1, 7, 0, 0xBD, 0xFE, 0, 0, 0, 0, 0, 0}));
    const std::string text = log.contents();
    EXPECT_NE(text.find("~   Succesfully connected to server in nw_ConnectToServer().\n"), std::string::npos);
    EXPECT_NE(text.find("~   Got ACK for IAMHERE!\n"), std::string::npos);
    EXPECT_NE(text.find("~   received data after select in tsnet_rel_connect_to_server()\n"), std::string::npos);
    EXPECT_NE(text.find("~   about to check ack_header.type\n"), std::string::npos);
}

TEST(ReliableHandshake, LostIAmHereAckLeavesLimboUntilDataOrTimeOut)
{
    // Both passes build a fresh world and reach the same LIMBO state; they differ in what happens
    // afterwards.
    for (bool data_arrives : {true, false}) {
        SCOPED_TRACE(data_arrives ? "data arrives" : "nothing arrives");
        ScopedNetLog log;
        NetWorld world;
        NetEndpoint &client = world.add(2);
        RawUdp raw(5);
        RawServer server;
        server.clock = &world.clock();
        server.raw = &raw;
        server.client = client.address();
        // The request is answered but the I-am-here is not. The client still gets a valid id,
        // because the server may well have accepted it with just the ACK lost.
        server.answer_iamhere = false;
        client.ep()->pump = RawServer::pump;
        client.ep()->pump_context = &server;
        int id = -2;
        NetEndpoint::Use use(client);
        const net_addr to = raw.address();
        nw_ConnectToServer(&id, &to);
        ASSERT_EQ(id, 1);
        EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_LIMBO);
        // The I-am-here is repeated every 0.75 s meanwhile.
        size_t iamheres = 0;
        for (const auto &d : server.seen) {
            iamheres += parse(d).type == 7 ? 1 : 0;
        }
        // Within the 2 s spent here, sends at about 0, 0.75 and 1.5 s make three.
        EXPECT_GE(iamheres, 3u);
        ubyte buffer[NW_MAX_MESSAGE];
        if (data_arrives) {
            raw.send_to(client.address(), reliable_datagram(2, 0, {'o', 'k'}, 3.0f));
            // A real pause, as the datagram passes through the kernel and the fake clock has no
            // effect on that.
            usleep(2000);
            ASSERT_EQ(nw_ReceiveReliable(id, buffer), 2);
            EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_CONNECTED);
            // Unread handshake packets may still be queued here, so the ACK is searched for among
            // all of them instead of being expected alone.
            const std::vector<Parsed> got = drain(raw);
            bool acked = false;
            for (const Parsed &p : got) {
                acked = acked || (p.type == 1 && p.data == le32(0) && p.time == 3.0f);
            }
            EXPECT_TRUE(acked);
        } else {
            // 30 s after the connect time (2 s of handshake already gone).
            world.clock().advance_ms(27900);
            nw_WorkReliable();
            EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_LIMBO);
            world.clock().advance_ms(200);
            nw_WorkReliable();
            EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_TIMED_OUT);
            // Small "socket" here, for a time-out in LIMBO on the connecting side. The line for an
            // established connection has a capital "Socket", and the search minds the case.
            EXPECT_NE(log.contents().find("~   Reliable socket (1) timed out in nw_WorkReliable().\n"),
                      std::string::npos);
        }
    }
}

TEST(ReliableHandshake, WhatIsNotTheAnswerIsLoggedAndPassedOver)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &client = world.add(2);
    RawUdp raw(5);
    RawServer server;
    server.clock = &world.clock();
    server.raw = &raw;
    server.client = client.address();
    server.noise_first = true;
    client.ep()->pump = RawServer::pump;
    client.ep()->pump_context = &server;
    int id = -2;
    NetEndpoint::Use use(client);
    const net_addr to = raw.address();
    nw_ConnectToServer(&id, &to);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_CONNECTED);
    const std::string text = log.contents();
    EXPECT_NE(text.find("~   Received something that isn't an ACK in nw_ConnectToServer().\n"), std::string::npos);
    EXPECT_NE(text.find("~   Received out of sequence ACK in nw_ConnectToServer().\n"), std::string::npos);
}

TEST(ReliableHandshake, NoAnswerWithinSevenSecondsGivesMinusOne)
{
    NetWorld world;
    NetEndpoint &client = world.add(2);
    RawUdp raw(5);
    RawServer server;
    server.clock = &world.clock();
    server.raw = &raw;
    server.client = client.address();
    server.answer_request = false;
    client.ep()->pump = RawServer::pump;
    client.ep()->pump_context = &server;
    const int64_t start = world.clock().milliseconds();
    int id = -2;
    NetEndpoint::Use use(client);
    const net_addr to = raw.address();
    nw_ConnectToServer(&id, &to);
    EXPECT_EQ(id, -1);
    const int64_t waited = world.clock().milliseconds() - start;
    EXPECT_GE(waited, 7000);
    // The limit is noticed between two pumps of 5 ms each, so the wait may run over by a step or
    // two.
    EXPECT_LE(waited, 7010);
    // A failed connect must give its record back, or repeated tries would fill the socket table.
    for (int i = 1; i < NW_MAX_SOCKETS; i++) {
        EXPECT_EQ(nw_SocketStatus(i), NW_STATUS_FREE);
    }
}

TEST(ReliableHandshake, TwoEndpointsConnectAndExchange)
{
    NetWorld world;
    NetEndpoint &server = world.add(2);
    NetEndpoint &client = world.add(3);
    int c = -1;
    int s = -1;
    world.connect(client, server, &c, &s);
    ASSERT_EQ(c, 1);
    ASSERT_EQ(s, 1);
    EXPECT_EQ(client.ep()->sockets[c].status, NW_STATUS_CONNECTED);
    transfer(world, client, c, server, s, 20, 1);
}

TEST(ReliableHandshake, ConnectionRequestsCannotLockPlayersOut)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &server = world.add(2);
    // 39 requests from one address on different ports: one record only.
    std::vector<std::unique_ptr<RawUdp>> flood;
    for (int i = 0; i < 39; i++) {
        flood.emplace_back(new RawUdp(9));
        flood.back()->send_to(server.address(), reliable_datagram(4, 322, {}, 0.0f));
    }
    world.step(1);
    int taken = 0;
    for (int i = 1; i < NW_MAX_SOCKETS; i++) {
        taken += server.ep()->sockets[i].status != NW_STATUS_FREE ? 1 : 0;
    }
    EXPECT_EQ(taken, 1);
    // The first of the 39 took the record, which leaves 38 refusals. The colon after the address
    // ends the match there, whatever the port.
    EXPECT_EQ(count_of(log.contents(), "~   Refused connection request from 127.0.0.9:"), 38u);
    // A player from elsewhere still gets in.
    RawUdp player(6);
    EXPECT_GT(raw_connect(world, server, player), 0);

    // With the multiplayer core's test installed, only accepted senders
    // take a record.
    {
        NetEndpoint::Use use(server);
        nw_set_connection_check([](const net_addr *sender) { return sender->addr[3] == 7 ? 1 : 0; });
    }
    RawUdp stranger(8);
    RawUdp joiner(7);
    stranger.send_to(server.address(), reliable_datagram(4, 322, {}, 0.0f));
    joiner.send_to(server.address(), reliable_datagram(4, 322, {}, 0.0f));
    world.step(1);
    // A refused sender gets no reply at all; the refusal appears in the server's log alone.
    EXPECT_TRUE(drain(stranger).empty());
    EXPECT_EQ(drain(joiner).size(), 1u);
    EXPECT_NE(log.contents().find("~   Refused connection request from 127.0.0.8:"), std::string::npos);
}

TEST(ReliableDelivery, ManySeedsAndRatesArriveOnceInOrderIntact)
{
    struct Case {
        double loss, duplicate, reorder;
        int delay_ms;
        int count;
    } cases[] = {
        {0.0, 0.0, 0.0, 0, 2000},     {0.1, 0.1, 0.2, 10, 2000}, {0.3, 0.0, 0.0, 0, 1000},
        {0.0, 0.5, 0.5, 20, 1000},    {0.2, 0.2, 0.3, 50, 1000},
    };
    for (uint32_t seed = 1; seed <= 3; seed++) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " loss " << c.loss << " duplicate " << c.duplicate
                                            << " reorder " << c.reorder << " delay " << c.delay_ms);
            NetWorld world;
            NetEndpoint &server = world.add(2);
            NetEndpoint &client = world.add(3);
            int cs = -1;
            int ss = -1;
            // Connected before the links turn bad, so a failure here concerns data transfer and
            // not the handshake.
            world.connect(client, server, &cs, &ss);
            ASSERT_GT(cs, 0);
            ASSERT_GT(ss, 0);
            lossy_link_config link;
            link.loss = c.loss;
            link.duplicate = c.duplicate;
            link.reorder = c.reorder;
            link.delay_ms = c.delay_ms;
            link.seed = seed;
            client.set_link(link);
            // A different seed per direction keeps the losses of the two sides from following the
            // same pattern.
            link.seed = seed + 100;
            server.set_link(link);
            transfer(world, client, cs, server, ss, c.count, seed);
            // A fatal failure inside transfer() ends just that function; without this test the
            // remaining cases would run on after it.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(ReliableDelivery, AcrossTheSixteenBitWrap)
{
    for (uint32_t seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        NetWorld world;
        NetEndpoint &server = world.add(2);
        NetEndpoint &client = world.add(3);
        int cs = -1;
        int ss = -1;
        world.connect(client, server, &cs, &ss);
        ASSERT_GT(cs, 0);
        for (auto pair : {std::make_pair(&client, cs), std::make_pair(&server, ss)}) {
            // Both counters are set on both sides. A sender's next number must equal what its peer
            // expects, or the first message would fall outside the window. From 65500 on, the 37th
            // message has number 0.
            pair.first->ep()->sockets[pair.second].send_seq = 65500;
            pair.first->ep()->sockets[pair.second].expected_seq = 65500;
        }
        lossy_link_config link;
        link.loss = 0.25;
        link.duplicate = 0.1;
        link.reorder = 0.2;
        link.seed = seed;
        client.set_link(link);
        link.seed = seed + 50;
        server.set_link(link);
        transfer(world, client, cs, server, ss, 400, seed);
        if (HasFatalFailure()) {
            return;
        }
        // 65900 - 65536 = 364, the next number to be used after 400 messages.
        EXPECT_EQ(client.ep()->sockets[cs].send_seq, (ushort)(65500 + 400));
    }
}

TEST(ReliableWindow, EdgesDuplicatesAndOrder)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &server = world.add(2);
    RawUdp raw(5);
    const int id = raw_connect(world, server, raw);
    ASSERT_EQ(id, 1);
    // Sends one data packet with a sequence number of the test's choice and returns all that came
    // back.
    auto send_data = [&](int seq, std::vector<ubyte> data) {
        raw.send_to(server.address(), reliable_datagram(2, seq, data, 2.0f));
        world.step(1);
        return drain(raw);
    };
    // Goes by the ACK's payload, which names the message; the ACK's own sequence field is not
    // looked at.
    auto acks_of = [](const std::vector<Parsed> &got, int seq) {
        int n = 0;
        for (const Parsed &p : got) {
            n += (p.type == 1 && p.data == le32((uint32_t)seq)) ? 1 : 0;
        }
        return n;
    };
    // E = 0: E + 149 is dropped without an ACK, E + 148 stored and acknowledged,
    // E - 1 acknowledged and not stored.
    EXPECT_EQ(acks_of(send_data(149, {1}), 149), 0);
    EXPECT_NE(log.contents().find("~   Received reliable packet out of order!\n"), std::string::npos);
    EXPECT_EQ(acks_of(send_data(148, {2}), 148), 1);
    // 65535 is one behind 0 in 16-bit arithmetic. It counts as already delivered, so an ACK is
    // right even though nothing is stored.
    EXPECT_EQ(acks_of(send_data(65535, {3}), 65535), 1);
    // Messages 0, 2, 1 come out as 0, 1, 2.
    EXPECT_EQ(acks_of(send_data(0, {10}), 0), 1);
    EXPECT_EQ(acks_of(send_data(2, {12}), 2), 1);
    NetEndpoint::Use use(server);
    ubyte buffer[NW_MAX_MESSAGE];
    ASSERT_EQ(nw_ReceiveReliable(id, buffer), 1);
    EXPECT_EQ(buffer[0], 10);
    // 2 is held but 1 is missing, so nothing may be handed out yet.
    EXPECT_EQ(nw_ReceiveReliable(id, buffer), 0);
    {
        NetEndpoint::Use outside(server);
        EXPECT_EQ(acks_of(send_data(1, {11}), 1), 1);
        // A duplicate of a held message is acknowledged again, stored once.
        EXPECT_EQ(acks_of(send_data(2, {12}), 2), 1);
    }
    ASSERT_EQ(nw_ReceiveReliable(id, buffer), 1);
    EXPECT_EQ(buffer[0], 11);
    ASSERT_EQ(nw_ReceiveReliable(id, buffer), 1);
    EXPECT_EQ(buffer[0], 12);
    // 2 came out once, although it was sent twice; next in line is 3, not the stored 148.
    EXPECT_EQ(nw_ReceiveReliable(id, buffer), 0);
    // Type 3 is taken as DATA; 148 stays waiting for 3..147.
    {
        NetEndpoint::Use outside(server);
        EXPECT_EQ(acks_of(send_data(3, {13}), 3), 1);
        raw.send_to(server.address(), reliable_datagram(3, 4, {14}, 2.0f));
        world.step(1);
        EXPECT_EQ(acks_of(drain(raw), 4), 1);
    }
    ASSERT_EQ(nw_ReceiveReliable(id, buffer), 1);
    EXPECT_EQ(buffer[0], 13);
    ASSERT_EQ(nw_ReceiveReliable(id, buffer), 1);
    EXPECT_EQ(buffer[0], 14);
    EXPECT_EQ(nw_ReceiveReliable(id, buffer), 0);
}

TEST(ReliableWindow, JustBehindTheWindowAfterTheWrapIsAcknowledgedAgain)
{
    NetWorld world;
    NetEndpoint &server = world.add(2);
    RawUdp raw(5);
    const int id = raw_connect(world, server, raw);
    ASSERT_EQ(id, 1);
    // Set by hand to save sending thousands of messages. 65534 - 3 is -5 in 16-bit arithmetic, so
    // the packet below is five behind and not far ahead.
    server.ep()->sockets[id].expected_seq = 3;
    // 65534 was delivered before the wrap but its ACK was lost: it comes
    // again and must be acknowledged, or its sender resends it forever.
    raw.send_to(server.address(), reliable_datagram(2, 65534, {9}, 1.0f));
    world.step(1);
    const std::vector<Parsed> got = drain(raw);
    bool acked = false;
    for (const Parsed &p : got) {
        acked = acked || (p.type == 1 && p.data == le32(65534));
    }
    EXPECT_TRUE(acked);
    // Far behind (hundreds of messages delivered since): still acknowledged
    // and not stored; far ahead: dropped without an ACK.
    server.ep()->sockets[id].expected_seq = 600;
    raw.send_to(server.address(), reliable_datagram(2, 21, {9}, 1.0f));
    // 749 is the first number past the window, 600 to 748. 30600 is 30000 ahead, which is under
    // half the number range of 32768 and so still counts as ahead.
    raw.send_to(server.address(), reliable_datagram(2, 600 + 149, {9}, 1.0f));
    raw.send_to(server.address(), reliable_datagram(2, 600 + 30000, {9}, 1.0f));
    world.step(1);
    int acks_21 = 0;
    int acks_ahead = 0;
    for (const Parsed &p : drain(raw)) {
        acks_21 += (p.type == 1 && p.data == le32(21)) ? 1 : 0;
        // Catches an ACK for any number but 21, so both of the packets ahead are covered.
        acks_ahead += (p.type == 1 && p.data != le32(21)) ? 1 : 0;
    }
    EXPECT_EQ(acks_21, 1);
    EXPECT_EQ(acks_ahead, 0);
    NetEndpoint::Use use(server);
    ubyte buffer[NW_MAX_MESSAGE];
    EXPECT_EQ(nw_ReceiveReliable(id, buffer), 0);
}

TEST(ReliableSend, OverrunRefusesThe151stAndBadCallsAreRefused)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &server = world.add(2);
    RawUdp raw(5);
    const int id = raw_connect(world, server, raw);
    ASSERT_EQ(id, 1);
    NetEndpoint::Use use(server);
    const ubyte data[NW_MAX_MESSAGE] = {7};
    // The raw peer acknowledges nothing, so each send keeps its slot and the table of 150 fills
    // up. 20 bytes and the 11 of the header make 31.
    for (int i = 0; i < 150; i++) {
        ASSERT_EQ(nw_SendReliable(id, data, 20), 31) << i;
    }
    EXPECT_EQ(nw_SendReliable(id, data, 20), 0);
    EXPECT_NE(log.contents().find("~   TSNET RELIABLE SEND BUFFER OVERRUN. socket = 1\n"), std::string::npos);
    // The first transmission went out as DATA with its sequence number.
    const std::vector<Parsed> sent = drain(raw);
    // Exactly 150: the refused message was not sent, and with the clock standing still no resend
    // is due.
    ASSERT_EQ(sent.size(), 150u);
    EXPECT_EQ(sent[149].type, 2);
    EXPECT_EQ(sent[149].seq, 149);
    EXPECT_EQ(sent[149].len, 20);
    EXPECT_EQ(sent[149].data.size(), 20u);
    // Acknowledging one frees its slot.
    raw.send_to(server.address(), reliable_datagram(1, 0, le32(5), 0.0f));
    usleep(2000);
    // No step or work call comes between the ACK and this send, so the send itself must take in
    // the ACK to find the free slot.
    EXPECT_EQ(nw_SendReliable(id, data, NW_MAX_MESSAGE), 11 + NW_MAX_MESSAGE);

    // Refused calls give -1, unlike the 0 of a full table, which is worth trying again. A null
    // line means that just the result is checked.
    struct Case {
        int socket;
        int length;
        int result;
        const char *line;
    } cases[] = {
        {40, 1, -1, "~   Invalid socket id passed to tsnet_rel_send() -- 40\n"},
        {-1, 1, -1, "~   Invalid socket id passed to tsnet_rel_send() -- -1\n"},
        {2, 1, -1, "~   Can't send packet because of status 0 in nw_SendReliable(). socket = 2\n"},
        {id, NW_MAX_MESSAGE + 1, -1, nullptr},
        {id, -1, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.socket);
        EXPECT_EQ(nw_SendReliable(c.socket, data, c.length), c.result);
        if (c.line) {
            EXPECT_NE(log.contents().find(c.line), std::string::npos);
        }
    }
    ubyte buffer[NW_MAX_MESSAGE];
    EXPECT_EQ(nw_ReceiveReliable(40, buffer), -1);
    // An id in range without a connection gives 0, the same as no message; -1 is kept for ids out
    // of range.
    EXPECT_EQ(nw_ReceiveReliable(2, buffer), 0);
    EXPECT_NE(log.contents().find("~   Invalid socket id passed to nw_NewReceiveReliable() -- 40\n"),
              std::string::npos);
    EXPECT_NE(log.contents().find(
                  "~   Can't receive packet because it isn't connected in nw_ReceiveReliable(). socket = 2\n"),
              std::string::npos);
    EXPECT_EQ(nw_SocketStatus(40), -1);
    // There is no result to look at; it is enough that an id out of range does no harm to the
    // sockets checked afterwards.
    nw_RefreshReceiveTime(99);
    nw_CloseSocket(40);
    EXPECT_NE(log.contents().find("~   Invalid socket id passed to nw_NewCloseSocket() -- 40\n"), std::string::npos);

    // Closing frees everything and tells the peer.
    drain(raw);
    nw_CloseSocket(id);
    EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_FREE);
    EXPECT_TRUE(send_slots_empty(server, id));
    const std::vector<Parsed> notice = drain(raw);
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0].type, 5);
    // The notice carries the same number as the connection request.
    EXPECT_EQ(notice[0].seq, 322);
    EXPECT_NE(log.contents().find("~   Closing socket 1\n"), std::string::npos);
}

TEST(ReliableTiming, RoundTripMeanIsTheMiddleOfTheTenAndSetsTheResendInterval)
{
    NetWorld world;
    NetEndpoint &server = world.add(2);
    RawUdp raw(5);
    const int id = raw_connect(world, server, raw);
    ASSERT_EQ(id, 1);
    // A reference into the live table, so mean_rtt below is read anew after each ACK.
    reliable_socket &socket = server.ep()->sockets[id];
    const float now = world.clock().seconds();
    // Samples 0.10, 0.09 ... 0.01 s: the 6th and 7th smallest are 0.06 and 0.07.
    for (int i = 0; i < 10; i++) {
        // The time field is set back from now, and the clock stands still, so the sample is
        // exactly the difference: 0.10 s for i = 0, 0.01 s for i = 9. The ACK names message 1000,
        // which was never sent; its time is measured all the same.
        raw.send_to(server.address(), reliable_datagram(1, 0, le32(1000), now - 0.1f + 0.01f * (float)i));
        usleep(1000);
        server.work();
        if (i < 9) {
            // The mean stays 0 until ten samples are in.
            EXPECT_EQ(socket.mean_rtt, 0.0f) << i;
        }
    }
    EXPECT_NEAR(socket.mean_rtt, 0.065f, 0.0005f);
    // Recomputed from the ten most recent at every later ACK: 0.005 s takes
    // the place of the oldest, 0.10 s.
    raw.send_to(server.address(), reliable_datagram(1, 0, le32(1000), now - 0.005f));
    usleep(1000);
    server.work();
    // Sorted, the samples are now 0.005, 0.01, 0.02 and so on to 0.09. The 6th and 7th are 0.05
    // and 0.06, with 0.055 between them.
    EXPECT_NEAR(socket.mean_rtt, 0.055f, 0.0005f);
}

TEST(ReliableTiming, ResendIntervalFollowsAFixedDelayLink)
{
    struct Case {
        int one_way_ms;
        int expected_interval_ms;
    } cases[] = {{0, 200}, {50, 200}, {500, 1250}, {1000, 2500}, {1750, 750}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.one_way_ms);
        NetWorld world;
        NetEndpoint &server = world.add(2);
        NetEndpoint &client = world.add(3);
        int cs = -1;
        int ss = -1;
        world.connect(client, server, &cs, &ss);
        ASSERT_GT(cs, 0);
        lossy_link_config link;
        link.delay_ms = c.one_way_ms;
        client.set_link(link);
        server.set_link(link);
        reliable_socket &socket = client.ep()->sockets[cs];
        // Ten acknowledged messages give the mean.
        for (int i = 0; i < 10; i++) {
            NetEndpoint::Use use(client);
            const ubyte m[4] = {1, 2, 3, (ubyte)i};
            ASSERT_GT(nw_SendReliable(cs, m, 4), 0);
            world.step(10);
        }
        // All ten must be acknowledged, because the mean needs ten samples and the search below
        // relies on the slots being empty.
        ASSERT_TRUE(world.step_until([&] { return send_slots_empty(client, cs); }, 20000, 10));
        // The tolerance leaves room for the 10 ms steps, since a packet is noticed at the next
        // step after it arrives.
        EXPECT_NEAR(socket.mean_rtt, 2 * c.one_way_ms / 1000.0f, 0.025f);
        // With the server silent, a message is sent again after the interval.
        lossy_link_config all_lost;
        all_lost.loss = 1.0;
        // The server's replies are lost, not the client's message, so no ACK can free the slot
        // while its resend is awaited.
        server.set_link(all_lost);
        const ubyte m[1] = {9};
        {
            NetEndpoint::Use use(client);
            ASSERT_GT(nw_SendReliable(cs, m, 1), 0);
        }
        // One message is outstanding, so the one slot with a buffer is the one to watch.
        nw_send_slot *slot = nullptr;
        for (nw_send_slot &s : socket.send) {
            if (s.buffer) {
                slot = &s;
            }
        }
        ASSERT_NE(slot, nullptr);
        const float first = slot->time;
        // The slot's time is renewed at each transmission, so its first change marks the first
        // resend. Steps of 5 ms fit the tolerance of 6 ms below.
        world.step_until([&] { return slot->time != first; }, 5000, 5);
        EXPECT_NEAR((slot->time - first) * 1000.0f, (float)c.expected_interval_ms, 6.0f);
    }
}

TEST(ReliableTiming, HeartbeatsEveryThreeSecondsAndTimeOutAfterThirty)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &server = world.add(2);
    RawUdp raw(5);
    const int id = raw_connect(world, server, raw);
    ASSERT_EQ(id, 1);
    int heartbeats = 0;
    for (int t = 0; t < 29000; t += 100) {
        world.step(100);
        // No waiting here: 290 rounds with the default 20 ms would add up to 5.8 s of real time.
        for (const Parsed &p : drain(raw, 0)) {
            heartbeats += p.type == 6 ? 1 : 0;
        }
    }
    // 29 s hold nine full intervals of 3 s; one more or less is allowed for where the first falls.
    EXPECT_GE(heartbeats, 8);
    EXPECT_LE(heartbeats, 10);
    {
        NetEndpoint::Use use(server);
        EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_CONNECTED);
        // A pong counts as hearing from the peer.
        nw_RefreshReceiveTime(id);
    }
    // 29.5 s after the refresh, but 58.5 s after the raw peer's last packet. The connection can be
    // alive only because the refresh counted. One more second passes the 30 s.
    world.step(29500);
    {
        NetEndpoint::Use use(server);
        EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_CONNECTED);
    }
    world.step(1000);
    NetEndpoint::Use use(server);
    EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_TIMED_OUT);
    EXPECT_NE(log.contents().find("~   Reliable Socket (1) timed out in nw_WorkReliable().\n"), std::string::npos);
}

TEST(ReliableTiming, LimboRecordOnTheListeningSideIsFreedAfterTheTimeOut)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &server = world.add(2);
    // The limit is a setting of the endpoint; 10 s here also shows that LIMBO records on this side
    // follow it.
    server.ep()->reliable_timeout_s = 10;
    RawUdp raw(5);
    raw.send_to(server.address(), reliable_datagram(4, 322, {}, 0.0f));
    world.step(1);
    EXPECT_EQ(server.ep()->sockets[1].status, NW_STATUS_LIMBO);
    world.step(9900);
    EXPECT_EQ(server.ep()->sockets[1].status, NW_STATUS_LIMBO);
    world.step(200);
    // Freed outright, whereas the connecting side goes to TIMED_OUT: here no caller has been given
    // the id, so nobody could close it.
    EXPECT_EQ(server.ep()->sockets[1].status, NW_STATUS_FREE);
    EXPECT_NE(log.contents().find("~   Reliable (but in limbo) socket (1) timed out in nw_WorkReliable().\n"),
              std::string::npos);
}

TEST(ReliableMalformed, ShortAndLyingDatagramsAreDropped)
{
    ScopedNetLog log;
    NetWorld world;
    NetEndpoint &server = world.add(2);
    RawUdp raw(5);
    RawUdp stranger(6);
    const int id = raw_connect(world, server, raw);
    ASSERT_EQ(id, 1);
    std::vector<ubyte> short_ack = reliable_datagram(1, 0, le32(0), 0.0f);
    // The header and two of the four payload bytes.
    short_ack.resize(13);
    std::vector<ubyte> short_header = reliable_datagram(2, 0, {}, 0.0f);
    // Ends in the middle of the length field.
    short_header.resize(6);
    // The last argument of reliable_datagram() sets the length field apart from the real payload.
    // 601 claimed with 610 bytes present can be refused for the limit of 600 alone; 100 claimed
    // with 20 present for the missing bytes alone.
    struct Case {
        const char *what;
        std::vector<ubyte> bytes;
    } cases[] = {
        {"marker alone", {1}},
        {"header cut", short_header},
        {"ACK without its sequence", short_ack},
        {"DATA longer than 600", reliable_datagram(2, 0, std::vector<ubyte>(610, 1), 0.0f, 601)},
        {"DATA length beyond what arrived", reliable_datagram(2, 0, std::vector<ubyte>(20, 1), 0.0f, 100)},
        {"length field 65535", reliable_datagram(2, 0, {}, 0.0f, 65535)},
        {"unknown type", reliable_datagram(99, 0, {1, 2}, 0.0f)},
        {"oversized datagram", reliable_datagram(2, 0, std::vector<ubyte>(1400, 1), 0.0f, 1400)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        raw.send_to(server.address(), c.bytes);
        world.step(1);
        EXPECT_TRUE(drain(raw, 5).empty());
        NetEndpoint::Use use(server);
        ubyte buffer[NW_MAX_MESSAGE];
        // The data cases use number 0, the one expected next, so a packet taken by mistake would
        // come out here at once.
        EXPECT_EQ(nw_ReceiveReliable(id, buffer), 0);
        EXPECT_EQ(nw_SocketStatus(id), NW_STATUS_CONNECTED);
    }
    // Data from an unconnected sender is logged and dropped.
    stranger.send_to(server.address(), reliable_datagram(2, 0, {1}, 0.0f));
    world.step(1);
    EXPECT_TRUE(drain(stranger, 5).empty());
    EXPECT_NE(log.contents().find("~   Received reliable data from unconnected client.\n"), std::string::npos);
    // The connection still works.
    raw.send_to(server.address(), reliable_datagram(2, 0, std::vector<ubyte>(600, 4), 0.0f));
    world.step(1);
    NetEndpoint::Use use(server);
    ubyte buffer[NW_MAX_MESSAGE];
    EXPECT_EQ(nw_ReceiveReliable(id, buffer), 600);
}
