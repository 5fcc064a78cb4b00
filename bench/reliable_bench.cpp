// Reliable messages between two endpoints on loopback against raw
// sendto/recvfrom of the same datagrams (header and message) between two
// plain UDP sockets, in the same run: the ratio is the reliable layer's
// cost (acknowledgements, slot tables, queues, the selects).

#include "network/tsnet_reliable.h"
#include "support/net_test_kit.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const int BATCH = 64;
const int MESSAGE_BYTES = 256;

struct Pair {
    testutil::ScopedHome home;
    testutil::NetEndpoint server{2, nullptr};
    testutil::NetEndpoint client{3, nullptr};
    int server_id = -1;
    int client_id = -1;

    Pair()
    {
        // Handshake by the layer's own calls, on the real clock.
        {
            testutil::NetEndpoint::Use use(client);
            const net_addr to = server.address();
            struct Pump {
                static void run(void *context) { static_cast<testutil::NetEndpoint *>(context)->work(); }
            };
            client.ep()->pump = Pump::run;
            client.ep()->pump_context = &server;
            nw_ConnectToServer(&client_id, &to);
            client.ep()->pump = nullptr;
        }
        testutil::NetEndpoint::Use use(server);
        server_id = nw_CheckListenSocket(nullptr);
    }
};

void BM_ReliableMessages(benchmark::State &state)
{
    Pair pair;
    if (pair.client_id < 0 || pair.server_id < 0) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<ubyte> message(MESSAGE_BYTES, 0x5A);
    ubyte buffer[NW_MAX_MESSAGE];
    for (auto _ : state) {
        int received = 0;
        {
            testutil::NetEndpoint::Use use(pair.client);
            for (int i = 0; i < BATCH; i++) {
                if (nw_SendReliable(pair.client_id, message.data(), MESSAGE_BYTES) <= 0) {
                    state.SkipWithError("send refused");
                    return;
                }
            }
        }
        while (received < BATCH) {
            {
                testutil::NetEndpoint::Use use(pair.server);
                while (nw_ReceiveReliable(pair.server_id, buffer) > 0) {
                    received++;
                }
            }
            pair.client.work();  // the acknowledgements free the send slots
        }
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    state.SetBytesProcessed(state.iterations() * BATCH * MESSAGE_BYTES);
}
BENCHMARK(BM_ReliableMessages);

int bound_socket(in_addr_t ip)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at;
    memset(&at, 0, sizeof(at));
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = ip;
    bind(fd, (const sockaddr *)&at, sizeof(at));
    return fd;
}

// The same datagrams, marker and header included, with no layer at all.
void BM_RawSendRecv(benchmark::State &state)
{
    const int a = bound_socket(htonl(0x7F000002));
    const int b = bound_socket(htonl(0x7F000003));
    sockaddr_in to;
    socklen_t len = sizeof(to);
    getsockname(b, (sockaddr *)&to, &len);
    std::vector<ubyte> datagram(1 + 10 + MESSAGE_BYTES, 0x5A);
    ubyte buffer[2048];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            sendto(a, datagram.data(), datagram.size(), 0, (const sockaddr *)&to, sizeof(to));
        }
        for (int i = 0; i < BATCH; i++) {
            recvfrom(b, buffer, sizeof(buffer), 0, nullptr, nullptr);
        }
    }
    close(a);
    close(b);
    state.SetItemsProcessed(state.iterations() * BATCH);
    state.SetBytesProcessed(state.iterations() * BATCH * MESSAGE_BYTES);
}
BENCHMARK(BM_RawSendRecv);

}  // namespace
