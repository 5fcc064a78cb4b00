// The socket layer on real loopback sockets: start-up and the port rule,
// markers and queues, sends and their refusals, broadcasts, the address
// texts, the source address taken from CustomIP.

#include "network/tsnet.h"

#include "cmdline/cmdline.h"
#include "network/tsnet_internal.h"
#include "osapi/osregistry.h"
#include "support/net_test_kit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

namespace {

using testutil::FakeNetClock;
using testutil::NetEndpoint;
using testutil::RawUdp;
using testutil::ScopedNetLog;

// The search restarts one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count_of(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        count++;
    }
    return count;
}

// Takes ints so that characters, numbers such as 255 and loop variables can share one braced list;
// a list of ubyte would reject a loop variable as a narrowing conversion. Each value is cut to its
// low eight bits.
std::vector<ubyte> bytes(std::initializer_list<int> values)
{
    std::vector<ubyte> out;
    for (int v : values) {
        out.push_back((ubyte)v);
    }
    return out;
}

// Pulls until the queues stop growing: loopback delivery is immediate, but
// a loaded machine may let the kernel lag a moment.
void pull(NetEndpoint &endpoint)
{
    // The processing call takes no endpoint argument and works on the one in use, so the selection
    // must come first and last for the whole function.
    NetEndpoint::Use use(endpoint);
    for (int i = 0; i < 3; i++) {
        TSNET_TOP_LAYER_PROCESS();
        usleep(2000);
    }
    // Takes what arrived during the last of the three 2 ms sleeps; without it that datagram would
    // wait for the caller's next pull.
    TSNET_TOP_LAYER_PROCESS();
}

}  // namespace

TEST(TsnetStartup, PortRuleStatusAndLogLines)
{
    ScopedNetLog log;
    FakeNetClock clock;
    // The cases sit on both sides of each limit: 1023 and 65535 fall back to the default port,
    // while 1024 and 65534 are kept. Zero and a negative port fall back as well.
    struct Case {
        int asked;
        int expected;  // -1: the asked port itself
    } cases[] = {{1023, TSNET_DEFAULT_PORT}, {65535, TSNET_DEFAULT_PORT}, {0, TSNET_DEFAULT_PORT},
                 {-5, TSNET_DEFAULT_PORT}, {1024, 1024}, {65534, 65534}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        // Each case starts from a new endpoint, because tsnet_init on a network that is already
        // running only logs that it skips.
        tsnet_endpoint *ep = tsnet_endpoint_create();
        ep->clock = &clock;
        tsnet_endpoint *old = tsnet_select(ep);
        EXPECT_EQ(ep->network_status, NETWORK_STATUS_NOT_INITIALIZED);
        // The status code is 0 here and again below on a running network, so the code alone does
        // not tell the two states apart; network_status does.
        EXPECT_EQ(tsnet_network_status_code(), 0);
        tsnet_init(NET_TCP, c.asked);
        EXPECT_EQ(ep->port, c.expected);
        // The port may be taken on this machine; only the rule is checked.
        tsnet_shutdown();
        // The earlier endpoint is selected again before this one is destroyed, so the current
        // endpoint never points at freed memory.
        tsnet_select(old);
        tsnet_endpoint_destroy(ep);
    }

    NetEndpoint a(2, &clock);
    {
        NetEndpoint::Use use(a);
        EXPECT_EQ(Tsnet_current->network_status, NETWORK_STATUS_RUNNING);
        EXPECT_EQ(tsnet_network_status_code(), 0);
        // A second start on a running endpoint, which must leave the "Skipping" line looked for at
        // the end of the test.
        tsnet_init(NET_TCP, a.port());
    }
    // All the starts above write to this one log, so the searches below show that a line was
    // written, not which start wrote it or in what order.
    const std::string text = log.contents();
    EXPECT_NE(text.find("~   tsnet_get_ip() reports IP : 0.0.0.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("~   Receive buffer set to "), std::string::npos);
    EXPECT_NE(text.find("~   Send buffer set to "), std::string::npos);
    EXPECT_NE(text.find("~   In tsnet_use_protocol()\n"), std::string::npos);
    EXPECT_NE(text.find("~   Tsnet : TCP broadcast\n"), std::string::npos);
    EXPECT_NE(text.find("~   Tsnet using - NET_TCP\n"), std::string::npos);
    EXPECT_NE(text.find("~   Skipping tsnet_init() because network already running\n"), std::string::npos);
}

TEST(TsnetStartup, PortInUseLeavesNoProtocol)
{
    ScopedNetLog log;
    FakeNetClock clock;
    // This socket must exist before tsnet_init and outlive it: it occupies the very port that the
    // endpoint then asks for.
    RawUdp holder(2);
    tsnet_endpoint *ep = tsnet_endpoint_create();
    ep->clock = &clock;
    tsnet_endpoint *old = tsnet_select(ep);
    tsnet_init(NET_TCP, holder.port());
    // The failed bind does not abort anything. The endpoint stays usable as an object in the
    // NO_PROTOCOL state, and later calls answer 0 and log a line of their own.
    EXPECT_EQ(ep->network_status, NETWORK_STATUS_NO_PROTOCOL);
    EXPECT_EQ(tsnet_network_status_code(), -3);
    EXPECT_EQ(tsnet_use_protocol(NET_TCP), 0);
    const net_addr to = testutil::loopback_addr(3, 4000);
    EXPECT_EQ(tsnet_send(&to, "x", 1), 0);
    tsnet_select(old);
    tsnet_endpoint_destroy(ep);
    const std::string text = log.contents();
    EXPECT_NE(text.find("Couldn't bind TCP socket ("), std::string::npos) << text;
    EXPECT_NE(text.find("! Invalidating TCP\n"), std::string::npos);
    EXPECT_NE(text.find("~   No protocol in tsnet_init()!\n"), std::string::npos);
    EXPECT_NE(text.find("~   Network_status != NETWORK_STATUS_RUNNING in NET_TCP in tsnet_use_protocol()\n"),
              std::string::npos);
    EXPECT_NE(text.find("~   Network ==> Socket not inited in tsnet_send\n"), std::string::npos);
}

TEST(TsnetStartup, ProtocolOtherThanTcpAndInvalidCustomAddress)
{
    ScopedNetLog log;
    FakeNetClock clock;
    // The first number, 300, is above 255, so the text cannot be an IPv4 address. Start-up still
    // has to succeed without it.
    NetEndpoint a("300.1.2.3", &clock, testutil::free_udp_port());
    NetEndpoint::Use use(a);
    // The invalid custom address is ignored: the own address is the bound one.
    const net_addr *own = tsnet_own_address();
    EXPECT_EQ(own->type, (uint)NET_TCP);
    // The OR of the four bytes is 0 only if every one of them is 0, so this one check covers the
    // whole of 0.0.0.0.
    EXPECT_EQ(own->addr[0] | own->addr[1] | own->addr[2] | own->addr[3], 0);
    EXPECT_EQ(own->port, a.port());
    // Refused although the network is running, so the 0 comes from the protocol asked for and not
    // from the state.
    EXPECT_EQ(tsnet_use_protocol(NET_IPX), 0);
    EXPECT_NE(log.contents().find("~   WARNING  =>  tsnet_get_ip() custom IP is invalid: 300.1.2.3\n"),
              std::string::npos);
}

TEST(TsnetQueues, MarkersSortDatagramsAndShortOnesVanish)
{
    ScopedNetLog log;
    FakeNetClock clock;
    NetEndpoint a(2, &clock);
    RawUdp peer(5);
    const net_addr to = a.address();
    // The first byte picks the queue and is not handed to the reader: this datagram comes back as
    // "ab" with length 2.
    peer.send_to(to, bytes({0, 'a', 'b'}));
    peer.send_to(to, bytes({5, 'x'}));
    peer.send_to(to, bytes({255, 'y'}));
    peer.send_to(to, {});          // empty datagram
    peer.send_to(to, bytes({0}));  // marker alone
    peer.send_to(to, bytes({2, 'q'}));
    peer.send_to(to, bytes({0, 'c'}));
    pull(a);

    NetEndpoint::Use use(a);
    // tsnet_read_unreliable is not told the buffer's size, so the caller has to provide room for
    // the largest datagram.
    ubyte buffer[TSNET_MAX_DATAGRAM];
    net_addr from;
    ASSERT_EQ(tsnet_read_unreliable(buffer, &from), 2);
    EXPECT_EQ(memcmp(buffer, "ab", 2), 0);
    EXPECT_EQ(from.type, (uint)NET_TCP);
    const net_addr peer_addr = peer.address();
    EXPECT_TRUE(tsnet_addr_equal(&from, &peer_addr));
    // The port needs its own check, since tsnet_addr_equal does not compare it.
    EXPECT_EQ(from.port, peer.port());
    ASSERT_EQ(tsnet_read_unreliable(buffer, &from), 1);
    EXPECT_EQ(buffer[0], 'c');
    // An empty queue gives 0 here but -1 from tsnet_read_queue below, which also answers -1 for
    // the markers 5 and -1. Callers must not mix up the two conventions.
    EXPECT_EQ(tsnet_read_unreliable(buffer, &from), 0);
    // Marker 2 is kept (nothing in the game reads it).
    sockaddr_in sender;
    int sender_len = 0;
    ASSERT_EQ(tsnet_read_queue(0, buffer, 10, 0, &sender, &sender_len, 2), 1);
    EXPECT_EQ(buffer[0], 'q');
    // 16 is the size of a sockaddr_in. The variable starts at 0, so the read itself must have
    // filled it in.
    EXPECT_EQ(sender_len, 16);
    EXPECT_EQ(ntohs(sender.sin_port), peer.port());
    EXPECT_EQ(tsnet_read_queue(0, buffer, 10, 0, &sender, &sender_len, 2), -1);
    EXPECT_EQ(tsnet_read_queue(0, buffer, 10, 0, &sender, &sender_len, 5), -1);
    EXPECT_EQ(tsnet_read_queue(0, buffer, 10, 0, &sender, &sender_len, -1), -1);
    // Datagrams dropped for their marker or their length are not reported as an overrun; that line
    // belongs to a full queue.
    EXPECT_EQ(log.contents().find("Buffer overrun"), std::string::npos);
}

TEST(TsnetQueues, QueueHolds75AndDropsThe76thWithItsLine)
{
    ScopedNetLog log;
    FakeNetClock clock;
    NetEndpoint a(2, &clock);
    RawUdp peer(5);
    // In batches, pulled in between: the kernel buffer holds only so many.
    for (int i = 0; i < 76; i++) {
        // Each payload starts with its own number, 0 to 75, so the reads below can tell both the
        // order and which datagram was dropped.
        peer.send_to(a.address(), bytes({2, i, i + 1}));
        // Pulls after i = 7, 15 and so on up to 71; the last four datagrams, 72 to 75, are taken
        // by the pull after the loop.
        if (i % 8 == 7) {
            pull(a);
        }
    }
    pull(a);
    NetEndpoint::Use use(a);
    EXPECT_EQ(count_of(log.contents(), "~   WARNING - Buffer overrun in tsnet\n"), 1u);
    ubyte buffer[TSNET_MAX_DATAGRAM];
    for (int i = 0; i < 75; i++) {
        // Sender and length may both be null when the caller does not want them. The values 0 to
        // 74 come out in order, so a full queue keeps its oldest entries and drops the newcomer.
        ASSERT_EQ(tsnet_read_queue(0, buffer, sizeof(buffer), 0, nullptr, nullptr, 2), 2) << i;
        EXPECT_EQ(buffer[0], i);
    }
    EXPECT_EQ(tsnet_read_queue(0, buffer, sizeof(buffer), 0, nullptr, nullptr, 2), -1);
    // A read cut to the caller's maximum still takes the datagram.
    peer.send_to(a.address(), bytes({3, 1, 2, 3, 4}));
    pull(a);
    // Four payload bytes are waiting and the maximum is 2: two are returned and the other two are
    // lost, as the next read finds the queue empty.
    ASSERT_EQ(tsnet_read_queue(0, buffer, 2, 0, nullptr, nullptr, 3), 2);
    EXPECT_EQ(tsnet_read_queue(0, buffer, 2, 0, nullptr, nullptr, 3), -1);
}

TEST(TsnetQueues, OneCallPullsAtMostTheQueuesTotal)
{
    FakeNetClock clock;
    testutil::ScopedHome home;
    NetEndpoint a(2, &clock);
    RawUdp peer(5);
    // Dropped on arrival, but each counts as pulled.
    for (int i = 0; i < TSNET_PULL_LIMIT; i++) {
        peer.send_to(a.address(), bytes({9, 1}));
    }
    peer.send_to(a.address(), bytes({0, 'z'}));
    // A plain sleep stands in for pull(), which processes four times and would hide which call
    // brought the 'z' in.
    usleep(20000);
    NetEndpoint::Use use(a);
    ubyte buffer[TSNET_MAX_DATAGRAM];
    TSNET_TOP_LAYER_PROCESS();
    EXPECT_EQ(tsnet_read_unreliable(buffer, nullptr), 0);
    TSNET_TOP_LAYER_PROCESS();
    ASSERT_EQ(tsnet_read_unreliable(buffer, nullptr), 1);
    EXPECT_EQ(buffer[0], 'z');
}

TEST(TsnetQueues, DrainEmptiesQueueZeroOnly)
{
    FakeNetClock clock;
    testutil::ScopedHome home;
    NetEndpoint a(2, &clock);
    RawUdp peer(5);
    for (int i = 0; i < 5; i++) {
        peer.send_to(a.address(), bytes({0, i}));
    }
    peer.send_to(a.address(), bytes({1, 7}));
    pull(a);
    NetEndpoint::Use use(a);
    // The marker 1 datagram was pulled together with the five others, so finding it afterwards
    // shows that the drain left its queue alone.
    tsnet_drain_unreliable();
    ubyte buffer[TSNET_MAX_DATAGRAM];
    EXPECT_EQ(tsnet_read_unreliable(buffer, nullptr), 0);
    EXPECT_EQ(tsnet_read_queue(0, buffer, sizeof(buffer), 0, nullptr, nullptr, 1), 1);
}

TEST(TsnetSend, DatagramCarriesMarkerAndComesFromTheCustomAddress)
{
    ScopedNetLog log;
    FakeNetClock clock;
    NetEndpoint a(2, &clock);
    RawUdp peer(5);
    NetEndpoint::Use use(a);
    const net_addr to = peer.address();
    // The length counts the payload without the marker: 5 is passed and 6 bytes arrive, the first
    // of them 0.
    ASSERT_EQ(tsnet_send(&to, "hello", 5), 1);
    sockaddr_in from;
    const std::vector<ubyte> got = peer.receive(1000, &from);
    EXPECT_EQ(got, bytes({0, 'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(from.sin_addr.s_addr, htonl(0x7F000002));
    EXPECT_EQ(ntohs(from.sin_port), a.port());
    // The own address is the custom one, with the game port.
    const net_addr *own = tsnet_own_address();
    const net_addr mine = a.address();
    EXPECT_TRUE(tsnet_addr_equal(own, &mine));
    EXPECT_EQ(own->port, a.port());
}

TEST(TsnetSend, WithoutCustomAddressTheKernelPicksTheSource)
{
    FakeNetClock clock;
    testutil::ScopedHome home;
    NetEndpoint a("", &clock, testutil::free_udp_port());
    RawUdp peer(5);
    NetEndpoint::Use use(a);
    const net_addr to = peer.address();
    ASSERT_EQ(tsnet_send(&to, "x", 1), 1);
    sockaddr_in from;
    // Two bytes: the marker and the 'x'. The ASSERT also keeps the checks below from reading a
    // sender that was never filled in.
    ASSERT_EQ(peer.receive(1000, &from).size(), 2u);
    // The shift leaves the first number of the address, so any 127.x.x.x source passes; the next
    // line rules out 127.0.0.2.
    EXPECT_EQ(ntohl(from.sin_addr.s_addr) >> 24, 127u);
    EXPECT_NE(from.sin_addr.s_addr, htonl(0x7F000002));
}

TEST(TsnetSend, RefusalsAndTheirLines)
{
    ScopedNetLog log;
    FakeNetClock clock;
    NetEndpoint a(2, &clock);
    RawUdp peer(5);
    NetEndpoint::Use use(a);
    // With a port that is not its own, the endpoint's address must still be refused: the
    // comparison with the own address ignores the port.
    net_addr own = a.address();
    own.port = 9999;
    // Only the address bytes are cleared. The port stays valid, so the refusal can come only from
    // the zero address.
    net_addr zero = peer.address();
    memset(zero.addr, 0, sizeof(zero.addr));
    net_addr no_port = peer.address();
    no_port.port = 0;
    net_addr ipx = peer.address();
    ipx.type = NET_IPX;
    const net_addr good = peer.address();
    // Exactly as long as a whole datagram, which is one byte too many as a payload because the
    // marker needs room too.
    std::string big(TSNET_MAX_DATAGRAM, 'b');
    // A null line means that the case checks no log text; it does not claim that nothing is
    // logged.
    struct Case {
        const char *what;
        const net_addr *to;
        int length;
        const char *line;
    } cases[] = {
        {"own address", &own, 1, nullptr},
        {"zero address", &zero, 1, "~   Network ==> send to address is 0 in tsnet_send\n"},
        {"port 0", &no_port, 1, "~   Network ==> destination port 0 invalid in tsnet_send\n"},
        {"not TCP", &ipx, 1, nullptr},
        {"longer than a datagram", &good, TSNET_MAX_DATAGRAM, nullptr},
        {"negative length", &good, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tsnet_send(c.to, big.data(), c.length), 0);
        if (c.line) {
            EXPECT_NE(log.contents().find(c.line), std::string::npos);
        }
    }
    // The last three cases hold the peer's real address and port, so its silence shows that they
    // were stopped before anything reached the wire.
    EXPECT_TRUE(peer.receive(50).empty());
    // The largest payload goes.
    EXPECT_EQ(tsnet_send(&good, big.data(), TSNET_MAX_DATAGRAM - 1), 1);
    EXPECT_EQ(peer.receive(1000).size(), (size_t)TSNET_MAX_DATAGRAM);
}

TEST(TsnetSend, BroadcastReachesEndpointsOnThePortAndKeepsTheCallersRecord)
{
    ScopedNetLog log;
    FakeNetClock clock;
    NetEndpoint a(2, &clock);
    NetEndpoint b(3, &clock);
    // The target supplies the port that b listens on. The copy beside it is for checking that the
    // call leaves the caller's record unchanged, byte for byte.
    net_addr target = b.address();
    const net_addr before = target;
    {
        // The block ends a's use before b is pulled and read.
        NetEndpoint::Use use(a);
        EXPECT_EQ(tsnet_broadcast(&target, "hi", 2), 1);
    }
    EXPECT_EQ(memcmp(&target, &before, sizeof(target)), 0);
    pull(b);
    NetEndpoint::Use use(b);
    ubyte buffer[TSNET_MAX_DATAGRAM];
    net_addr from;
    ASSERT_EQ(tsnet_read_unreliable(buffer, &from), 2);
    EXPECT_EQ(memcmp(buffer, "hi", 2), 0);
    const net_addr sender = a.address();
    // The receiver sees a's own address and port as the sender, so it can answer a broadcast
    // directly.
    EXPECT_TRUE(tsnet_addr_equal(&from, &sender));
    EXPECT_EQ(from.port, a.port());

    // Without the broadcast capability: refused with its line.
    b.ep()->can_broadcast = 0;
    // b is the endpoint in use by now, so the flag just cleared on b is the one that decides.
    EXPECT_EQ(tsnet_broadcast(&target, "hi", 2), 0);
    EXPECT_NE(log.contents().find("~   Cannot broadcast -- returning without doing anything\n"), std::string::npos);
}

TEST(TsnetAddress, DottedQuadAndHostTexts)
{
    struct Case {
        const char *text;
        int dotted;
        int host;
    } cases[] = {
        {"10.0.0.5", 1, 1},      {"10.0.0.5:7000", 1, 1}, {"0.0.0.0", 0, 1},      {"256.1.1.1", 0, 0},
        {"1.2.3", 0, 1},         {"1.2.3.4.5", 0, 0},     {"127.0.0.1", 1, 1},    {"255.255.255.255", 1, 1},
        {"localhost", 0, 1},     {"localhost:80", 0, 1},  {"", 0, 0},             {"no-such-host.invalid", 0, 0},
        {"12a.1.1.1", 1, 1},
    };
    // A text the resolver reads as an address passes as a host name (1.2.3
    // is 1.2.0.3 to it), though it is no dotted quad.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tsnet_dotted_quad_valid(c.text), c.dotted);
        EXPECT_EQ(tsnet_host_text_valid(c.text), c.host);
    }
    EXPECT_EQ(tsnet_dotted_quad_valid(nullptr), 0);
    EXPECT_EQ(tsnet_host_text_valid(nullptr), 0);
}

TEST(TsnetAddress, TextToAddressAndBack)
{
    ScopedNetLog log;
    FakeNetClock clock;
    NetEndpoint a(2, &clock);
    NetEndpoint::Use use(a);
    net_addr address;
    // Clears all six address bytes, so the check below can expect the two after the IPv4 address
    // to be 0.
    memset(&address, 0, sizeof(address));
    address.type = NET_TCP;
    address.port = 1234;
    ASSERT_EQ(tsnet_text_to_addr(&address, "10.0.0.5:7000"), 1);
    EXPECT_EQ(bytes({address.addr[0], address.addr[1], address.addr[2], address.addr[3], address.addr[4],
                     address.addr[5]}),
              bytes({10, 0, 0, 5, 0, 0}));
    // The port in the text replaces the 1234 set above, and the text written back from the address
    // leaves the port out.
    EXPECT_EQ(address.port, 7000);
    char text[32];
    EXPECT_STREQ(tsnet_addr_to_text(text, &address), "10.0.0.5");
    // Without a port the old one stays; a name resolves.
    ASSERT_EQ(tsnet_text_to_addr(&address, "localhost"), 1);
    // Only the first number is checked, which holds for any loopback address that the name may
    // resolve to.
    EXPECT_EQ(address.addr[0], 127);
    EXPECT_EQ(address.port, 7000);

    // An unresolvable name leaves the address 0 (never the broadcast
    // address), which every send refuses.
    EXPECT_EQ(tsnet_text_to_addr(&address, "no-such-host.invalid:7001"), 0);
    EXPECT_EQ(bytes({address.addr[0], address.addr[1], address.addr[2], address.addr[3]}), bytes({0, 0, 0, 0}));
    EXPECT_EQ(address.port, 7001);
    EXPECT_NE(log.contents().find("~   Unable to resolve host name no-such-host.invalid\n"), std::string::npos);
    EXPECT_EQ(tsnet_send(&address, "x", 1), 0);

    // Equality looks at the address bytes only.
    net_addr other = address;
    other.port = 1;
    other.type = NET_IPX;
    EXPECT_EQ(tsnet_addr_equal(&address, &other), 1);
    // The sixth byte lies beyond the four of an IPv4 address and still counts in the comparison,
    // so leftovers there would make equal IPv4 addresses differ.
    other.addr[5] = 1;
    EXPECT_EQ(tsnet_addr_equal(&address, &other), 0);
}

TEST(TsnetAddress, NotRunningGivesNoNetworkingAndLeavesTheAddress)
{
    // tsnet_init is never called on this endpoint, which is what makes the text functions refuse.
    tsnet_endpoint *ep = tsnet_endpoint_create();
    tsnet_endpoint *old = tsnet_select(ep);
    net_addr address;
    memset(&address, 0, sizeof(address));
    address.type = NET_TCP;
    // A non-zero byte set beforehand: unlike a name that does not resolve, a network that is not
    // running must leave the record as it was.
    address.addr[0] = 9;
    char text[32];
    EXPECT_STREQ(tsnet_addr_to_text(text, &address), "[no networking]");
    EXPECT_EQ(tsnet_text_to_addr(&address, "10.0.0.5:7000"), 0);
    EXPECT_EQ(address.addr[0], 9);
    EXPECT_EQ(address.port, 0);
    // Gives 1 even though nothing was started, so it cannot serve as a test for a running network.
    EXPECT_EQ(tsnet_network_ok(), 1);
    tsnet_select(old);
    tsnet_endpoint_destroy(ep);
}

TEST(TsnetStartup, ReliableTimeOutComesFromTheCommandLineWhenOneOrMore)
{
    FakeNetClock clock;
    testutil::ScopedHome home;
    // The option is a global shared with other tests, so it is put back at the end. The checks in
    // the loop are EXPECTs, which do not leave the function early and skip that.
    const int saved = Cmdline_timeout;
    // -1 and 0 both give the default of 30; from 1 upwards the option is taken as it is.
    struct Case {
        int option;
        int expected;
    } cases[] = {{-1, 30}, {0, 30}, {1, 1}, {45, 45}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        // Has to be set before the endpoint is built, and each case builds a new one to pick up
        // its own value.
        Cmdline_timeout = c.option;
        NetEndpoint a(2, &clock);
        EXPECT_EQ(a.ep()->reliable_timeout_s, c.expected);
    }
    Cmdline_timeout = saved;
}
