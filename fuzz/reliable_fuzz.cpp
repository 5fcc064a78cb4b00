// The reliable transport's datagram reader: a script of datagrams from a
// few fake senders, sorted by the socket layer into its queues and walked
// by the reliable layer, on a listening endpoint and on one with an open
// connection to a server.
//
// Input: records until the input ends, each
//   byte 0  bit 0 the target (0 listening, 1 connected), bits 1-2 the
//           sender (0 and 2 share an address on other ports, 3 is the
//           connected endpoint's server), bit 3 the listening endpoint
//           sends a message on each connection afterwards, bit 4 the
//           connected one does, bit 5 a socket (byte 1 & 63) is closed
//   byte 1  the time step, in units of 20 ms
//   bytes 2-3  the datagram's length L (little-endian, at most 1500)
//   L bytes  the datagram, marker first
//
// What must hold: nothing crashes, reads outside its buffers or hangs;
// every message handed out by nw_ReceiveReliable is whole: the data of a
// DATA datagram that arrived from that socket's peer with that sequence
// number, at most 600 bytes.
#include "fuzz_util.h"

#include "network/tsnet_internal.h"

#include <arpa/inet.h>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

class fuzz_clock : public net_clock {
public:
    int64_t milliseconds() override { return ms; }
    time_t calendar_seconds() override { return 1767225600 + (time_t)(ms / 1000); }
    int64_t ms = 1000;
};

// Everything sent vanishes: the harness plays every peer itself.
class fuzz_link : public tsnet_link {
public:
    int transmit(tsnet_endpoint *, const ubyte *data, int len, const sockaddr_in &) override
    {
        fuzz_check(len >= 1 + NW_HEADER_BYTES && len <= 1 + NW_HEADER_BYTES + NW_MAX_MESSAGE && data[0] == 1,
                   "the reliable layer sent a datagram of a wrong size");
        return len;
    }
};

sockaddr_in sender_address(int index)
{
    static const uint32_t hosts[4] = {0x7F00000A, 0x7F00000B, 0x7F00000A, 0x7F00000C};
    static const uint16_t ports[4] = {5000, 5001, 5002, 6000};
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(hosts[index]);
    a.sin_port = htons(ports[index]);
    return a;
}

int sender_of(const reliable_socket &socket)
{
    for (int i = 0; i < 4; i++) {
        const sockaddr_in a = sender_address(i);
        if (socket.peer.sin_addr.s_addr == a.sin_addr.s_addr && socket.peer.sin_port == a.sin_port) {
            return i;
        }
    }
    return -1;
}

tsnet_endpoint *make_endpoint(fuzz_clock *clock, fuzz_link *link)
{
    tsnet_endpoint *ep = tsnet_endpoint_create();
    ep->network_status = NETWORK_STATUS_RUNNING;
    ep->socket_valid = 1;
    ep->protocol_in_use = NET_TCP;
    ep->clock = clock;
    ep->link = link;
    return ep;
}

using payload_key = std::pair<int, int>;  // sender, sequence

// The messages each endpoint may hand out: what arrived as DATA.
struct arrivals {
    std::map<payload_key, std::set<std::vector<ubyte>>> data;
};

void note_arrival(arrivals &seen, int sender, const ubyte *datagram, int len)
{
    if (len < 1 + NW_HEADER_BYTES || datagram[0] != 1) {
        return;
    }
    const ubyte *h = datagram + 1;
    if (h[0] != NW_TYPE_DATA && h[0] != NW_TYPE_DATA_ALT) {
        return;
    }
    const int seq = h[2] | (h[3] << 8);
    const int data_len = h[4] | (h[5] << 8);
    if (data_len <= NW_MAX_MESSAGE && data_len <= len - 1 - NW_HEADER_BYTES) {
        seen.data[{sender, seq}].insert(std::vector<ubyte>(h + NW_HEADER_BYTES, h + NW_HEADER_BYTES + data_len));
    }
}

void read_all(tsnet_endpoint *ep, arrivals &seen)
{
    tsnet_select(ep);
    for (int id = 1; id < NW_MAX_SOCKETS; id++) {
        for (int guard = 0; guard < NW_RECV_SLOTS + 1; guard++) {
            const reliable_socket &socket = ep->sockets[id];
            if (socket.status != NW_STATUS_CONNECTED && socket.status != NW_STATUS_LIMBO) {
                break;
            }
            const int seq = socket.expected_seq;
            const int sender = sender_of(socket);
            ubyte buffer[NW_MAX_MESSAGE + 64];
            memset(buffer, 0xA5, sizeof(buffer));
            const int len = nw_ReceiveReliable(id, buffer);
            fuzz_check(len >= 0 && len <= NW_MAX_MESSAGE, "a delivered message has a bad length");
            for (size_t i = NW_MAX_MESSAGE; i < sizeof(buffer); i++) {
                fuzz_check(buffer[i] == 0xA5, "a delivery wrote past 600 bytes");
            }
            if (len == 0 && ep->sockets[id].expected_seq == (ushort)seq) {
                break;
            }
            const auto found = seen.data.find({sender, seq});
            fuzz_check(found != seen.data.end() &&
                           found->second.count(std::vector<ubyte>(buffer, buffer + len)) == 1,
                       "a delivered message is not one that arrived whole");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_clock clock;
    fuzz_link link;
    tsnet_endpoint *listening = make_endpoint(&clock, &link);
    tsnet_endpoint *connected = make_endpoint(&clock, &link);
    // An open connection to the server (sender 3), as nw_ConnectToServer
    // leaves it.
    reliable_socket &server = connected->sockets[1];
    server.connection_type = NET_TCP;
    server.peer = sender_address(3);
    tsnet_sockaddr_to_addr(&server.identity, server.peer);
    server.status = NW_STATUS_CONNECTED;
    server.last_received = clock.seconds();
    connected->server_socket = 1;
    connected->connect_time = clock.seconds();

    tsnet_endpoint *endpoints[2] = {listening, connected};
    arrivals seen[2];
    tsnet_endpoint *old = tsnet_select(listening);
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t flags = data[at];
        const uint8_t step = data[at + 1];
        size_t len = (size_t)(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        if (len > 1500) {
            len = 1500;
        }
        if (len > size - at) {
            len = size - at;
        }
        const int target = flags & 1;
        const int sender = (flags >> 1) & 3;
        // The socket layer reads at most 680 bytes of a datagram.
        const int taken = (int)(len > TSNET_MAX_DATAGRAM ? TSNET_MAX_DATAGRAM : len);
        if (tsnet_queue_datagram(endpoints[target], data + at, taken, sender_address(sender))) {
            const int queued_len = taken;
            note_arrival(seen[target], sender, data + at, queued_len);
        }
        at += len;
        clock.ms += 20 * (int64_t)step;
        for (int e = 0; e < 2; e++) {
            tsnet_select(endpoints[e]);
            nw_WorkReliable();
            if (e == 0) {
                nw_CheckListenSocket(nullptr);
            }
            read_all(endpoints[e], seen[e]);
            if (flags & (e == 0 ? 0x08 : 0x10)) {
                tsnet_select(endpoints[e]);
                const ubyte message[40] = {1, 2, 3};
                for (int id = 1; id < NW_MAX_SOCKETS; id++) {
                    if (nw_SocketStatus(id) == NW_STATUS_CONNECTED) {
                        nw_SendReliable(id, message, (int)(step % 41));
                    }
                }
            }
        }
        if (flags & 0x20) {
            tsnet_select(endpoints[target]);
            nw_CloseSocket(step & 63);
        }
    }
    tsnet_select(old);
    tsnet_endpoint_destroy(listening);
    tsnet_endpoint_destroy(connected);
    return 0;
}
