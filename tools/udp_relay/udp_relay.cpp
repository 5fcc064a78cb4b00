// udp_relay: a seeded lossy relay between two loopback addresses.
//
//   udp_relay --near IP:PORT --far-ip IP --target IP:PORT [--loss P]
//             [--duplicate P] [--reorder P] [--delay-ms N] [--seed S]
//             [--duration S]
//
// Datagrams that arrive at the near socket go out of a far socket (bound to
// --far-ip on a port of the kernel's choice) to the target; the target's
// answers go back out of the near socket to the last near sender. Each
// direction passes a lossy_link with its own seed (S and S + 1). Runs for
// --duration seconds (default 60), then prints what it forwarded and lost.

#include "../common/lossy_link.h"
#include "../common/tool_common.h"

#include <arpa/inet.h>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace {

sockaddr_in parse_address(const std::string &text, bool with_port)
{
    sockaddr_in out;
    memset(&out, 0, sizeof(out));
    out.sin_family = AF_INET;
    std::string host = text;
    if (with_port) {
        const size_t colon = text.rfind(':');
        if (colon == std::string::npos) {
            tool_fail("%s has no port", text.c_str());
        }
        host = text.substr(0, colon);
        out.sin_port = htons((uint16_t)atoi(text.c_str() + colon + 1));
    }
    if (!inet_aton(host.c_str(), &out.sin_addr)) {
        tool_fail("%s is not a dotted address", host.c_str());
    }
    return out;
}

int open_socket(const sockaddr_in &at)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0 || bind(fd, (const sockaddr *)&at, sizeof(at)) != 0) {
        tool_fail("cannot bind %s:%d", inet_ntoa(at.sin_addr), ntohs(at.sin_port));
    }
    return fd;
}

int64_t now_ms()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv)
{
    tool_name() = "udp_relay";
    std::string near_text;
    std::string far_ip;
    std::string target_text;
    lossy_link_config config;
    double duration_s = 60.0;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        auto next = [&]() { return tool_option_value(argc, argv, i); };
        if (arg == "--near") {
            near_text = next();
        } else if (arg == "--far-ip") {
            far_ip = next();
        } else if (arg == "--target") {
            target_text = next();
        } else if (arg == "--loss") {
            config.loss = atof(next().c_str());
        } else if (arg == "--duplicate") {
            config.duplicate = atof(next().c_str());
        } else if (arg == "--reorder") {
            config.reorder = atof(next().c_str());
        } else if (arg == "--delay-ms") {
            config.delay_ms = atoi(next().c_str());
        } else if (arg == "--seed") {
            config.seed = (uint32_t)strtoul(next().c_str(), nullptr, 10);
        } else if (arg == "--duration") {
            duration_s = atof(next().c_str());
        } else {
            tool_fail("unknown argument %s", arg.c_str());
        }
    }
    if (near_text.empty() || far_ip.empty() || target_text.empty()) {
        tool_fail("usage: udp_relay --near IP:PORT --far-ip IP --target IP:PORT [options]");
    }
    const int near_fd = open_socket(parse_address(near_text, true));
    sockaddr_in far_at = parse_address(far_ip, false);
    far_at.sin_port = 0;
    const int far_fd = open_socket(far_at);
    const sockaddr_in target = parse_address(target_text, true);

    lossy_link to_far(config);
    lossy_link_config back_config = config;
    back_config.seed = config.seed + 1;
    lossy_link to_near(back_config);
    sockaddr_in near_peer;
    memset(&near_peer, 0, sizeof(near_peer));
    bool have_near_peer = false;
    long forwarded = 0;

    const int64_t end = now_ms() + (int64_t)(duration_s * 1000.0);
    unsigned char buffer[2048];
    while (now_ms() < end) {
        pollfd fds[2] = {{near_fd, POLLIN, 0}, {far_fd, POLLIN, 0}};
        poll(fds, 2, 1);
        for (int side = 0; side < 2; side++) {
            if (!(fds[side].revents & POLLIN)) {
                continue;
            }
            sockaddr_in from;
            socklen_t from_len = sizeof(from);
            const ssize_t got =
                recvfrom(fds[side].fd, buffer, sizeof(buffer), MSG_DONTWAIT, (sockaddr *)&from, &from_len);
            if (got < 0) {
                continue;
            }
            if (side == 0) {
                near_peer = from;
                have_near_peer = true;
                to_far.submit(buffer, (int)got, target, now_ms());
            } else if (have_near_peer) {
                to_near.submit(buffer, (int)got, near_peer, now_ms());
            }
        }
        to_far.release(now_ms(), [&](const lossy_link::datagram &d) {
            sendto(far_fd, d.bytes.data(), d.bytes.size(), 0, (const sockaddr *)&d.to, sizeof(d.to));
            forwarded++;
        });
        to_near.release(now_ms(), [&](const lossy_link::datagram &d) {
            sendto(near_fd, d.bytes.data(), d.bytes.size(), 0, (const sockaddr *)&d.to, sizeof(d.to));
            forwarded++;
        });
    }
    printf("forwarded %ld lost %d\n", forwarded, to_far.lost() + to_near.lost());
    close(near_fd);
    close(far_fd);
    return 0;
}
