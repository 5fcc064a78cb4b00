// The network test kit: endpoints of the socket and reliable layers held
// side by side in one process, a fake clock, and a seeded lossy link.
//
// Each NetEndpoint is a whole instance of the layer (socket, queues,
// reliable records) speaking from its own loopback address 127.0.0.x (set
// as CustomIP in the settings file of the test's home folder, so the real
// start-up path is taken) on a port the kernel had free, never 7808.
// Broadcasts go to 127.255.255.255. A NetWorld moves the clock, flushes the
// links and runs every endpoint's nw_WorkReliable; the blocking connect runs
// the others through it. Requires a ScopedHome (the settings file) for the
// endpoints' lifetime; NetWorld holds one.
#ifndef TEST_SUPPORT_NET_TEST_KIT_H
#define TEST_SUPPORT_NET_TEST_KIT_H

#include "network/net_clock_internal.h"
#include "network/tsnet_internal.h"
#include "support/test_util.h"

#include "common/lossy_link.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testutil {

// Time that moves only when told; calendar seconds follow it.
class FakeNetClock : public net_clock {
public:
    int64_t milliseconds() override { return ms_; }
    time_t calendar_seconds() override { return calendar_base_ + (time_t)(ms_ / 1000); }
    void advance_ms(int64_t ms) { ms_ += ms; }

private:
    int64_t ms_ = 1000;
    time_t calendar_base_ = 1767225600;  // 2026-01-01 00:00:00 UTC
};

// A UDP port the kernel had free a moment ago (bind to port 0, read back).
int free_udp_port();

class NetEndpoint;

// The link of an endpoint: its datagrams pass a lossy_link on the
// endpoint's clock and leave when due (NetWorld flushes them).
class KitLink : public tsnet_link {
public:
    explicit KitLink(const lossy_link_config &config) : link_(config) {}
    int transmit(tsnet_endpoint *endpoint, const ubyte *data, int len, const sockaddr_in &to) override;
    void flush(tsnet_endpoint *endpoint);
    lossy_link &link() { return link_; }

private:
    lossy_link link_;
};

class NetEndpoint {
public:
    // host: the last byte of 127.0.0.host (2 and up); custom_ip empty: no
    // CustomIP setting at all.
    NetEndpoint(int host, net_clock *clock);
    NetEndpoint(const std::string &custom_ip, net_clock *clock, int port);
    ~NetEndpoint();
    NetEndpoint(const NetEndpoint &) = delete;
    NetEndpoint &operator=(const NetEndpoint &) = delete;

    tsnet_endpoint *ep() { return ep_; }
    int port() const { return port_; }
    // 127.0.0.host on this endpoint's port.
    net_addr address() const;
    // Puts a lossy link on everything this endpoint sends.
    void set_link(const lossy_link_config &config);
    KitLink *link() { return link_.get(); }
    // Sends what the link holds that is due.
    void flush_link();
    // Runs nw_WorkReliable with this endpoint current.
    void work();

    // Makes the endpoint current for a scope.
    class Use {
    public:
        explicit Use(NetEndpoint &endpoint) : old_(tsnet_select(endpoint.ep())) {}
        ~Use() { tsnet_select(old_); }

    private:
        tsnet_endpoint *old_;
    };

private:
    void start(const std::string &custom_ip, net_clock *clock, int port);
    tsnet_endpoint *ep_ = nullptr;
    std::unique_ptr<KitLink> link_;
    int port_ = 0;
    in_addr_t ip_ = 0;
};

// A test's network: a home folder, a fake clock, endpoints.
class NetWorld {
public:
    NetWorld();
    ~NetWorld();
    FakeNetClock &clock() { return clock_; }
    // A new endpoint speaking from 127.0.0.host.
    NetEndpoint &add(int host);
    // Advances the clock by ms, sends what the links hold that is due and
    // runs nw_WorkReliable on every endpoint but skip.
    void step(int ms, NetEndpoint *skip = nullptr);
    // Steps until pred() holds or max_ms have passed; pred()'s last value.
    template <typename Pred>
    bool step_until(Pred pred, int max_ms, int step_ms = 5)
    {
        for (int t = 0; t <= max_ms; t += step_ms) {
            if (pred()) {
                return true;
            }
            step(step_ms);
        }
        return pred();
    }
    // client connects to server through nw_ConnectToServer, the server side
    // accepting with nw_CheckListenSocket. The two socket ids (-1 on
    // failure).
    void connect(NetEndpoint &client, NetEndpoint &server, int *client_socket, int *server_socket);
    // The pump the blocking connect runs: every endpoint but the one
    // connecting, 5 ms a pass.
    void set_pump(NetEndpoint &connecting);

private:
    ScopedHome home_;
    FakeNetClock clock_;
    std::vector<std::unique_ptr<NetEndpoint>> endpoints_;
    NetEndpoint *connecting_ = nullptr;
};

// Opens "multi.log" in a fresh file layer for its lifetime (the log is
// closed and the file layer stopped at the end); contents() reads it.
class ScopedNetLog {
public:
    ScopedNetLog();
    ~ScopedNetLog();
    std::string contents() const;
    const std::string &path() const { return path_; }
    // The game folder the file layer reads (restart the layer after adding
    // files to it).
    std::string game_root() const { return root_.file("game"); }

private:
    TempDir root_;
    std::unique_ptr<ScopedHome> home_;
    std::string path_;
    std::string old_cwd_;
};

// A raw UDP socket on 127.0.0.host for tests that play the peer by hand.
class RawUdp {
public:
    explicit RawUdp(int host);
    ~RawUdp();
    int port() const { return port_; }
    net_addr address() const;
    void send_to(const net_addr &to, const std::vector<ubyte> &bytes);
    // Waits up to timeout_ms of real time for one datagram; empty when none.
    std::vector<ubyte> receive(int timeout_ms = 500, sockaddr_in *from = nullptr);

private:
    int fd_ = -1;
    int port_ = 0;
    in_addr_t ip_ = 0;
};

// Builds a reliable datagram (marker 1, header, data) as a peer would.
std::vector<ubyte> reliable_datagram(int type, int seq, const std::vector<ubyte> &data, float send_time,
                                     int length_field = -1);

// 127.0.0.host on port.
net_addr loopback_addr(int host, int port);

}  // namespace testutil

#endif
