// A UDP relay between game instances on loopback, for what the wire
// carries: the players send to the relay's address as if it were the
// server's, the relay passes each datagram on to the server from a socket
// of its own per player (so that the server sees each player at an
// address of the relay's), and the server's answers go back to the player
// they were meant for. Every datagram the server sends through it is kept
// with the time it passed, for the bytes a player was sent and what they
// held.
//
//     testutil::UdpRelay relay("127.0.0.9", host.ip(), host.port());
//     // the client's "tcp.cfg" names relay.endpoint() ...
//     const size_t bytes = relay.bytes_to_players(from, to);
#ifndef TEST_SUPPORT_UDP_RELAY_H
#define TEST_SUPPORT_UDP_RELAY_H

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

class UdpRelay {
public:
    using Clock = std::chrono::steady_clock;

    struct Datagram {
        Clock::time_point at;
        std::vector<unsigned char> bytes;
    };

    // Listens on a free port of ip and relays to the server at
    // server_ip:server_port; ok() tells whether the sockets are up.
    UdpRelay(const std::string &ip, const std::string &server_ip, int server_port);
    ~UdpRelay();
    UdpRelay(const UdpRelay &) = delete;
    UdpRelay &operator=(const UdpRelay &) = delete;

    bool ok() const { return front_ >= 0; }
    // "address:port" for the players to send to.
    std::string endpoint() const;

    // The server's datagrams to the players so far, in the order they
    // passed.
    std::vector<Datagram> to_players() const;
    // Their bytes (UDP payloads) that passed in [from, to).
    size_t bytes_to_players(Clock::time_point from, Clock::time_point to) const;

private:
    void run();
    int back_socket_for(const std::string &player);

    std::string ip_;
    int port_ = 0;
    std::string server_ip_;
    int server_port_ = 0;
    int front_ = -1;
    // Per player "address:port": the socket towards the server.
    std::map<std::string, int> backs_;
    mutable std::mutex mutex_;
    std::vector<Datagram> to_players_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testutil

#endif
