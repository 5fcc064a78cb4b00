/*
 * Relays UDP datagrams between several players and one server on a single background thread, and
 * keeps a timed copy of what the server sends. Players share the front socket; each player's
 * traffic leaves through a back socket of its own, so the socket an answer arrives on tells whose
 * it is. The thread starts in the constructor when the front socket is up and ends in the
 * destructor. While it runs, backs_ belongs to it alone, and to_players_ is shared with the test
 * under mutex_.
 */
#include "support/udp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testutil {

namespace {

// Bounds how long an idle relay thread takes to notice stop_, and so how long the destructor waits
// for it.
const int POLL_MS = 20;
// recvfrom cuts a longer datagram to this size.
const int MAX_DATAGRAM = 2048;

int bound_socket(const std::string &ip, int *port_out)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        return -1;
    }
    sockaddr_in at{};
    at.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free one; getsockname below reads back which it was.
    at.sin_port = 0;
    if (inet_pton(AF_INET, ip.c_str(), &at.sin_addr) != 1 || bind(s, (sockaddr *)&at, sizeof(at)) != 0) {
        close(s);
        return -1;
    }
    socklen_t len = sizeof(at);
    if (port_out && getsockname(s, (sockaddr *)&at, &len) == 0) {
        *port_out = ntohs(at.sin_port);
    }
    return s;
}

std::string text_of(const sockaddr_in &a)
{
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, ip, sizeof(ip));
    return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
}

}  // namespace

UdpRelay::UdpRelay(const std::string &ip, const std::string &server_ip, int server_port)
    : ip_(ip), server_ip_(server_ip), server_port_(server_port)
{
    front_ = bound_socket(ip_, &port_);
    if (front_ >= 0) {
        thread_ = std::thread([this] { run(); });
    }
}

UdpRelay::~UdpRelay()
{
    stop_ = true;
    if (thread_.joinable()) {
        // Join before closing: the thread polls these sockets and adds to backs_ until it ends.
        thread_.join();
    }
    for (const auto &b : backs_) {
        close(b.second);
    }
    if (front_ >= 0) {
        close(front_);
    }
}

std::string UdpRelay::endpoint() const
{
    return ip_ + ":" + std::to_string(port_);
}

std::vector<UdpRelay::Datagram> UdpRelay::to_players() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return to_players_;
}

size_t UdpRelay::bytes_to_players(Clock::time_point from, Clock::time_point to) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const Datagram &d : to_players_) {
        // The end is left out, so a datagram that passes exactly between two adjoining windows is
        // counted once.
        if (d.at >= from && d.at < to) {
            n += d.bytes.size();
        }
    }
    return n;
}

int UdpRelay::back_socket_for(const std::string &player)
{
    const auto found = backs_.find(player);
    if (found != backs_.end()) {
        return found->second;
    }
    // A failed socket is not stored, so the player's next datagram tries again.
    const int s = bound_socket(ip_, nullptr);
    if (s >= 0) {
        backs_[player] = s;
    }
    return s;
}

void UdpRelay::run()
{
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons((uint16_t)server_port_);
    inet_pton(AF_INET, server_ip_.c_str(), &server.sin_addr);
    std::map<int, sockaddr_in> player_of;  // back socket -> the player's address
    unsigned char buffer[MAX_DATAGRAM];
    while (!stop_) {
        // Built anew on each pass because a new player adds a back socket, which is then polled
        // from the next pass on.
        std::vector<pollfd> fds = {{front_, POLLIN, 0}};
        for (const auto &p : player_of) {
            fds.push_back({p.first, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), POLL_MS) <= 0) {
            continue;
        }
        for (const pollfd &f : fds) {
            if (!(f.revents & POLLIN)) {
                continue;
            }
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            const ssize_t n = recvfrom(f.fd, buffer, sizeof(buffer), 0, (sockaddr *)&from, &len);
            // An empty datagram gives 0 and is passed on like the others.
            if (n < 0) {
                continue;
            }
            if (f.fd == front_) {
                const int back = back_socket_for(text_of(from));
                if (back >= 0) {
                    player_of[back] = from;
                    sendto(back, buffer, (size_t)n, 0, (const sockaddr *)&server, sizeof(server));
                }
                continue;
            }
            const sockaddr_in &player = player_of[f.fd];
            {
                // Recorded before it is sent, so a test that sees a player react to a datagram
                // finds it in the list already. The lock is released before sendto.
                std::lock_guard<std::mutex> lock(mutex_);
                to_players_.push_back({Clock::now(), std::vector<unsigned char>(buffer, buffer + n)});
            }
            sendto(front_, buffer, (size_t)n, 0, (const sockaddr *)&player, sizeof(player));
        }
    }
}

}  // namespace testutil
