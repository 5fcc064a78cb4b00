// raw_peer: plays a peer by hand for tests of a running game. Sends the
// datagrams it is given from the socket layer's endpoint and prints what
// comes back.
//
//   raw_peer --ip A [--port P] (--to HOST:PORT | --broadcast PORT)
//            [--send HEX]... [--raw HEX]... [--wait-ms MS] [--count N]
//
// Speaks from address A (the CustomIP rule, in a settings file of a
// temporary home folder of its own) on port P (default: one the kernel has
// free). --send queues a game packet (the layer adds the unreliable
// marker); --raw sends the bytes as the whole datagram, marker included.
// --broadcast sends to the endpoint's broadcast address (127.255.255.255
// on loopback) on that port. The datagrams go out in the order given;
// then every datagram that arrives within MS milliseconds (default 1500)
// is printed as "from A.B.C.D:PORT q<queue> <hex>": the queue its marker
// chose and its payload (queue 0: the game packets); with --count it stops
// after N datagrams. Exit status 0, or 1 when a send was refused.

#include "../common/tool_common.h"

#include "network/tsnet_internal.h"
#include "osapi/osregistry.h"
#include "osapi/osutil.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct outgoing {
    bool raw = false;
    std::vector<ubyte> bytes;
};

std::vector<ubyte> parse_hex(const std::string &text)
{
    std::vector<ubyte> out;
    int nibble = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        } else if (c == ' ' || c == ':' || c == ',') {
            continue;
        } else {
            tool_fail("not a hex byte string: %s", text.c_str());
        }
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back((ubyte)(nibble << 4 | v));
            nibble = -1;
        }
    }
    if (nibble >= 0) {
        tool_fail("odd number of hex digits: %s", text.c_str());
    }
    return out;
}

std::string hex(const ubyte *data, int len)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < len; i++) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 0xF];
    }
    return s;
}

int free_port()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    socklen_t len = sizeof(a);
    int port = 0;
    if (fd >= 0 && bind(fd, (sockaddr *)&a, sizeof(a)) == 0 && getsockname(fd, (sockaddr *)&a, &len) == 0) {
        port = ntohs(a.sin_port);
    }
    if (fd >= 0) {
        close(fd);
    }
    return port;
}

double seconds_now()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char **argv)
{
    tool_name() = "raw_peer";
    std::string ip;
    std::string to;
    int broadcast_port = 0;
    int port = 0;
    int wait_ms = 1500;
    int count = -1;
    std::vector<outgoing> sends;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        auto next = [&]() { return tool_option_value(argc, argv, i); };
        if (arg == "--ip") {
            ip = next();
        } else if (arg == "--port") {
            port = atoi(next().c_str());
        } else if (arg == "--to") {
            to = next();
        } else if (arg == "--broadcast") {
            broadcast_port = atoi(next().c_str());
        } else if (arg == "--send" || arg == "--raw") {
            sends.push_back({arg == "--raw", parse_hex(next())});
        } else if (arg == "--wait-ms") {
            wait_ms = atoi(next().c_str());
        } else if (arg == "--count") {
            count = atoi(next().c_str());
        } else {
            tool_fail("unknown argument %s", arg.c_str());
        }
    }
    if (to.empty() == (broadcast_port <= 0)) {
        tool_fail("usage: raw_peer --ip A [--port P] (--to HOST:PORT | --broadcast PORT) [--send HEX]... "
                  "[--raw HEX]... [--wait-ms MS] [--count N]");
    }
    if (port <= 0) {
        port = free_port();
    }

    // A home of its own, so the address setting never touches the user's.
    char home[] = "/tmp/raw_peer.XXXXXX";
    if (!mkdtemp(home)) {
        tool_fail("cannot make a home folder");
    }
    setenv("HOME", home, 1);
    if (!ip.empty()) {
        // The settings file's folder does not exist yet in the new home.
        if (char *path = settings_file_path()) {
            make_dirs_for_path(path);
            mem_free(path);
        }
        if (!settings_write_string("Network", "CustomIP", ip.c_str())) {
            tool_fail("cannot write the address setting");
        }
    }
    tsnet_endpoint *ep = Tsnet_current;
    // On loopback the broadcast address of 127.0.0.0/8.
    ep->broadcast_ip = 0x7FFFFFFF;
    tsnet_init(NET_TCP, port);
    if (Tsnet_current->network_status != NETWORK_STATUS_RUNNING || !tsnet_use_protocol(NET_TCP)) {
        tool_fail("cannot start the socket layer on port %d", port);
    }

    net_addr target;
    memset(&target, 0, sizeof(target));
    target.type = NET_TCP;
    if (!to.empty()) {
        if (!tsnet_text_to_addr(&target, to.c_str())) {
            tool_fail("cannot read the address %s", to.c_str());
        }
    } else {
        target.port = (ushort)broadcast_port;
    }

    int status = 0;
    for (const outgoing &o : sends) {
        int ok;
        if (o.raw) {
            sockaddr_in dest;
            memset(&dest, 0, sizeof(dest));
            dest.sin_family = AF_INET;
            dest.sin_port = htons(target.port);
            uint32_t addr;
            if (!to.empty()) {
                memcpy(&addr, target.addr, 4);
            } else {
                addr = htonl(ep->broadcast_ip);
            }
            dest.sin_addr.s_addr = addr;
            ok = tsnet_raw_send(ep, o.bytes.data(), (int)o.bytes.size(), dest) == (int)o.bytes.size();
        } else if (!to.empty()) {
            ok = tsnet_send(&target, o.bytes.data(), (int)o.bytes.size());
        } else {
            ok = tsnet_broadcast(&target, o.bytes.data(), (int)o.bytes.size());
        }
        if (!ok) {
            fprintf(stderr, "raw_peer: send of %s refused\n", hex(o.bytes.data(), (int)o.bytes.size()).c_str());
            status = 1;
        }
    }
    printf("sent %d\n", (int)sends.size());
    fflush(stdout);

    // Every queue is read, so that nothing that came back goes unseen.
    const double deadline = seconds_now() + wait_ms / 1000.0;
    int received = 0;
    while (seconds_now() < deadline && (count < 0 || received < count)) {
        TSNET_TOP_LAYER_PROCESS();
        bool any = false;
        for (int q = 0; q < TSNET_NUM_QUEUES; q++) {
            ubyte buffer[TSNET_MAX_DATAGRAM];
            sockaddr_in from;
            int from_len = sizeof(from);
            const int len = tsnet_read_queue(0, buffer, sizeof(buffer), 0, &from, &from_len, q);
            if (len < 0) {
                continue;
            }
            any = true;
            char text[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
            printf("from %s:%d q%d %s\n", text, ntohs(from.sin_port), q, hex(buffer, len).c_str());
            fflush(stdout);
            received++;
        }
        if (!any) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    printf("received %d\n", received);
    tsnet_shutdown();
    std::string settings = std::string(home) + "/Library/MRV Zorevoze/" SETTINGS_FILE_NAME;
    unlink(settings.c_str());
    rmdir((std::string(home) + "/Library/MRV Zorevoze").c_str());
    rmdir((std::string(home) + "/Library").c_str());
    rmdir(home);
    return status;
}
