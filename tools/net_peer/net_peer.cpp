// net_peer: one end of a reliable connection, for two-process tests.
//
//   net_peer --listen --ip A --port P --count N --seed S [--timeout S]
//   net_peer --connect HOST:PORT --ip A --port P --count N --seed S [--timeout S]
//
// Speaks from address A (the CustomIP rule, in a settings file of a
// temporary home folder of its own), sends N messages of random sizes made
// from the seed and prints, once everything it sent was acknowledged and
// all N messages of the peer arrived, "sent <digest>" and
// "received <digest> <count>". The peer's seed is the seed + 1, so the two
// digests of a run can be compared. Exit status 0 when done, 1 on time-out.

#include "../common/tool_common.h"

#include "network/multi_log.h"
#include "network/tsnet_internal.h"
#include "osapi/osregistry.h"

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

struct digest {
    uint64_t value = 1469598103934665603ull;
    void add(const ubyte *data, int len)
    {
        const ubyte size[2] = {(ubyte)(len & 0xFF), (ubyte)(len >> 8)};
        for (ubyte b : size) {
            value = (value ^ b) * 1099511628211ull;
        }
        for (int i = 0; i < len; i++) {
            value = (value ^ data[i]) * 1099511628211ull;
        }
    }
};

std::vector<ubyte> make_message(uint32_t seed, int index)
{
    std::mt19937 rng(seed * 2654435761u + (uint32_t)index);
    const int size = 1 + (int)(rng() % NW_MAX_MESSAGE);
    std::vector<ubyte> m((size_t)size);
    for (ubyte &b : m) {
        b = (ubyte)(rng() & 0xFF);
    }
    return m;
}

double seconds_now()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

bool slots_empty(int id)
{
    for (const nw_send_slot &slot : Tsnet_current->sockets[id].send) {
        if (slot.buffer) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    tool_name() = "net_peer";
    bool listen = false;
    std::string connect_to;
    std::string ip;
    int port = 0;
    int count = 100;
    uint32_t seed = 1;
    double timeout_s = 60.0;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        auto next = [&]() { return tool_option_value(argc, argv, i); };
        if (arg == "--listen") {
            listen = true;
        } else if (arg == "--connect") {
            connect_to = next();
        } else if (arg == "--ip") {
            ip = next();
        } else if (arg == "--port") {
            port = atoi(next().c_str());
        } else if (arg == "--count") {
            count = atoi(next().c_str());
        } else if (arg == "--seed") {
            seed = (uint32_t)strtoul(next().c_str(), nullptr, 10);
        } else if (arg == "--timeout") {
            timeout_s = atof(next().c_str());
        } else {
            tool_fail("unknown argument %s", arg.c_str());
        }
    }
    if (listen == !connect_to.empty() || port <= 0 || count < 0) {
        tool_fail("usage: net_peer (--listen | --connect HOST:PORT) --ip A --port P --count N --seed S");
    }

    // A home of its own, so the address setting never touches the user's.
    char home[] = "/tmp/net_peer.XXXXXX";
    if (!mkdtemp(home)) {
        tool_fail("cannot make a home folder");
    }
    setenv("HOME", home, 1);
    if (!ip.empty()) {
        settings_write_string("Network", "CustomIP", ip.c_str());
    }
    tsnet_init(NET_TCP, port);
    if (Tsnet_current->network_status != NETWORK_STATUS_RUNNING || !tsnet_use_protocol(NET_TCP)) {
        tool_fail("cannot start the socket layer on port %d", port);
    }

    const double deadline = seconds_now() + timeout_s;
    int id = -1;
    if (listen) {
        while (id < 0 && seconds_now() < deadline) {
            nw_WorkReliable();
            id = nw_CheckListenSocket(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        net_addr server;
        memset(&server, 0, sizeof(server));
        server.type = NET_TCP;
        if (!tsnet_text_to_addr(&server, connect_to.c_str())) {
            tool_fail("cannot read the address %s", connect_to.c_str());
        }
        while (id < 0 && seconds_now() < deadline) {
            nw_ConnectToServer(&id, &server);
        }
    }
    if (id < 0) {
        fprintf(stderr, "net_peer: no connection\n");
        return 1;
    }

    const uint32_t peer_seed = listen ? seed + 1 : seed - 1;
    digest sent;
    digest received;
    int sent_count = 0;
    int received_count = 0;
    ubyte buffer[NW_MAX_MESSAGE];
    bool done = false;
    while (!done && seconds_now() < deadline) {
        while (sent_count < count) {
            const std::vector<ubyte> m = make_message(seed, sent_count);
            const int r = nw_SendReliable(id, m.data(), (int)m.size());
            if (r == 0) {
                break;
            }
            if (r < 0 && nw_SocketStatus(id) != NW_STATUS_CONNECTED) {
                fprintf(stderr, "net_peer: connection lost\n");
                return 1;
            }
            sent.add(m.data(), (int)m.size());
            sent_count++;
        }
        int len;
        while ((len = nw_ReceiveReliable(id, buffer)) > 0) {
            const std::vector<ubyte> expected = make_message(peer_seed, received_count);
            if (std::vector<ubyte>(buffer, buffer + len) != expected) {
                fprintf(stderr, "net_peer: message %d differs\n", received_count);
            }
            received.add(buffer, len);
            received_count++;
        }
        done = sent_count == count && received_count >= count && slots_empty(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Keep answering for a while: the peer may still wait for an ACK.
    const double linger_end = seconds_now() + 2.0;
    while (seconds_now() < linger_end) {
        nw_WorkReliable();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    printf("sent %016llx\nreceived %016llx %d\n", (unsigned long long)sent.value, (unsigned long long)received.value,
           received_count);
    tsnet_shutdown();
    std::string settings = std::string(home) + "/Library/MRV Zorevoze/" SETTINGS_FILE_NAME;
    unlink(settings.c_str());
    rmdir((std::string(home) + "/Library/MRV Zorevoze").c_str());
    rmdir((std::string(home) + "/Library").c_str());
    rmdir(home);
    return done ? 0 : 1;
}
