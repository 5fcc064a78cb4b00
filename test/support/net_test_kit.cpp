/*
 * Several instances of the socket layer share one process, so each call into the layer runs with
 * one endpoint selected as current and the earlier selection restored afterwards. A datagram sent
 * over a lossy link is queued by KitLink and reaches the real UDP socket once the fake clock
 * passes its due time. NetWorld::step drives this: it moves the clock, flushes the links, then
 * lets the endpoints work, and the blocking connect calls it back through the pump. A log fixture
 * and a raw socket with a datagram builder serve tests that need no full endpoint.
 */
#include "support/net_test_kit.h"

#include "cfile/cfile.h"
#include "network/multi_log.h"
#include "osapi/osregistry.h"
#include "osapi/osutil.h"

#include <arpa/inet.h>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testutil {

static in_addr_t loopback_ip(int host)
{
    return htonl((127u << 24) | (uint32_t)host);
}

net_addr loopback_addr(int host, int port)
{
    net_addr a;
    memset(&a, 0, sizeof(a));
    a.type = NET_TCP;
    const in_addr_t ip = loopback_ip(host);
    memcpy(a.addr, &ip, 4);
    a.port = (ushort)port;
    return a;
}

int free_udp_port()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        throw std::runtime_error("no socket");
    }
    sockaddr_in local;
    memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    // Bound to every local address, so the port found is also free on whichever 127.0.0.x an
    // endpoint takes later.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    socklen_t len = sizeof(local);
    if (bind(fd, (sockaddr *)&local, sizeof(local)) != 0 || getsockname(fd, (sockaddr *)&local, &len) != 0) {
        close(fd);
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(local.sin_port);
}

// ---------------------------------------------------------------- link

int KitLink::transmit(tsnet_endpoint *endpoint, const ubyte *data, int len, const sockaddr_in &to)
{
    net_clock *clock = endpoint->clock ? endpoint->clock : net_clock_get();
    // The datagram is queued and then flushed at the same clock reading, so one with no delay can
    // leave within this call. len is returned even when the link drops it, so loss looks like a
    // successful send, as with real UDP.
    link_.submit(data, len, to, clock->milliseconds());
    flush(endpoint);
    return len;
}

void KitLink::flush(tsnet_endpoint *endpoint)
{
    net_clock *clock = endpoint->clock ? endpoint->clock : net_clock_get();
    link_.release(clock->milliseconds(), [endpoint](const lossy_link::datagram &d) {
        tsnet_raw_send(endpoint, d.bytes.data(), (int)d.bytes.size(), d.to);
    });
}

// ---------------------------------------------------------------- endpoint

NetEndpoint::NetEndpoint(int host, net_clock *clock)
{
    ip_ = loopback_ip(host);
    start("127.0.0." + std::to_string(host), clock, free_udp_port());
}

NetEndpoint::NetEndpoint(const std::string &custom_ip, net_clock *clock, int port)
{
    in_addr ip;
    // Text that does not parse leaves ip_ at 0, and address() then reports 0.0.0.0.
    ip_ = inet_aton(custom_ip.c_str(), &ip) ? ip.s_addr : 0;
    start(custom_ip, clock, port);
}

void NetEndpoint::start(const std::string &custom_ip, net_clock *clock, int port)
{
    ep_ = tsnet_endpoint_create();
    ep_->clock = clock;
    ep_->broadcast_ip = 0x7FFFFFFF;  // 127.255.255.255
    Use use(*this);
    // The settings file's folder may not exist yet in a fresh home.
    if (char *path = settings_file_path()) {
        make_dirs_for_path(path);
        mem_free(path);
    }
    // Written before tsnet_init so that start-up finds it, and on every start because endpoints in
    // one home share the setting.
    settings_write_string("Network", "CustomIP", custom_ip.empty() ? nullptr : custom_ip.c_str());
    tsnet_init(NET_TCP, port);
    port_ = ep_->port;
    tsnet_use_protocol(NET_TCP);
}

NetEndpoint::~NetEndpoint()
{
    {
        Use use(*this);
        // With the link detached, nothing sent during shutdown can be held in a queue that is
        // never flushed again. The inner block ends the selection before ep_ is destroyed.
        ep_->link = nullptr;
        tsnet_shutdown();
    }
    tsnet_endpoint_destroy(ep_);
}

net_addr NetEndpoint::address() const
{
    net_addr a;
    memset(&a, 0, sizeof(a));
    a.type = NET_TCP;
    memcpy(a.addr, &ip_, 4);
    a.port = (ushort)port_;
    return a;
}

void NetEndpoint::set_link(const lossy_link_config &config)
{
    // link_ owns the link and ep_ only borrows it. A second call discards whatever the earlier
    // link still held.
    link_.reset(new KitLink(config));
    ep_->link = link_.get();
}

void NetEndpoint::flush_link()
{
    if (link_) {
        link_->flush(ep_);
    }
}

void NetEndpoint::work()
{
    Use use(*this);
    nw_WorkReliable();
}

// ---------------------------------------------------------------- world

NetWorld::NetWorld() = default;

NetWorld::~NetWorld()
{
    // The endpoints point at clock_ and need the home folder, so they go while both still exist.
    endpoints_.clear();
}

NetEndpoint &NetWorld::add(int host)
{
    // Held by pointer, so the reference returned here stays valid when later calls grow the
    // vector.
    endpoints_.emplace_back(new NetEndpoint(host, &clock_));
    return *endpoints_.back();
}

void NetWorld::step(int ms, NetEndpoint *skip)
{
    clock_.advance_ms(ms);
    // All links are flushed before any endpoint works, so what an endpoint finds waiting does not
    // depend on the order of adding. The skipped endpoint's link is flushed too, or its connect
    // request could never leave.
    for (auto &endpoint : endpoints_) {
        endpoint->flush_link();
    }
    for (auto &endpoint : endpoints_) {
        if (endpoint.get() != skip) {
            endpoint->work();
        }
    }
}

void NetWorld::set_pump(NetEndpoint &connecting)
{
    connecting_ = &connecting;
    connecting.ep()->pump = [](void *context) {
        NetWorld *world = static_cast<NetWorld *>(context);
        // Fake time moves only here during a blocking connect: 200 passes make one second.
        // Skipping the connecting endpoint keeps its nw_WorkReliable from being entered from
        // inside its own connect.
        world->step(5, world->connecting_);
    };
    connecting.ep()->pump_context = this;
}

void NetWorld::connect(NetEndpoint &client, NetEndpoint &server, int *client_socket, int *server_socket)
{
    set_pump(client);
    int id = -1;
    {
        NetEndpoint::Use use(client);
        const net_addr to = server.address();
        nw_ConnectToServer(&id, &to);
    }
    // Cleared so that later calls on the client do not step the world.
    client.ep()->pump = nullptr;
    int accepted = -1;
    {
        NetEndpoint::Use use(server);
        accepted = nw_CheckListenSocket(nullptr);
    }
    if (client_socket) {
        *client_socket = id;
    }
    if (server_socket) {
        *server_socket = accepted;
    }
}

// ---------------------------------------------------------------- log

ScopedNetLog::ScopedNetLog()
{
    char cwd[4096];
    // Noted before the file layer starts, for the destructor to return to; if getcwd fails it
    // stays empty and no return is tried.
    if (getcwd(cwd, sizeof(cwd))) {
        old_cwd_ = cwd;
    }
    home_.reset(new ScopedHome());
    write_file(root_.file("game/.keep"), "");
    // Stops a file layer left running, so cfile_init starts on this root.
    cfile_exit();
    const std::string exe = root_.file("game/cv2.exe");
    if (cfile_init(exe.c_str()) != 0) {
        throw std::runtime_error("no file layer");
    }
    char path[CF_MAX_PATH_LENGTH];
    cf_build_path(path, sizeof(path), CF_TYPE_DATA, MULTI_LOG_FILENAME);
    path_ = path;
    multi_log_open();
}

ScopedNetLog::~ScopedNetLog()
{
    // The log closes while its file layer still runs, and the working directory is restored before
    // root_ is destroyed as a member.
    multi_log_close();
    cfile_exit();
    if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
        // The folder went away; the next test starts from wherever it is.
    }
    home_.reset();
}

std::string ScopedNetLog::contents() const
{
    return read_file(path_);
}

// ---------------------------------------------------------------- raw socket

RawUdp::RawUdp(int host)
{
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    ip_ = loopback_ip(host);
    sockaddr_in local;
    memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ip_;
    local.sin_port = 0;
    socklen_t len = sizeof(local);
    if (fd_ < 0 || bind(fd_, (sockaddr *)&local, sizeof(local)) != 0 ||
        getsockname(fd_, (sockaddr *)&local, &len) != 0) {
        throw std::runtime_error("no raw socket");
    }
    port_ = ntohs(local.sin_port);
}

RawUdp::~RawUdp()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

net_addr RawUdp::address() const
{
    net_addr a;
    memset(&a, 0, sizeof(a));
    a.type = NET_TCP;
    memcpy(a.addr, &ip_, 4);
    a.port = (ushort)port_;
    return a;
}

void RawUdp::send_to(const net_addr &to, const std::vector<ubyte> &bytes)
{
    sockaddr_in address;
    tsnet_addr_to_sockaddr(&address, &to);
    sendto(fd_, bytes.data(), bytes.size(), 0, (const sockaddr *)&address, sizeof(address));
}

std::vector<ubyte> RawUdp::receive(int timeout_ms, sockaddr_in *from)
{
    pollfd p = {fd_, POLLIN, 0};
    // Timeout and error both give an empty result, and from is then left untouched.
    if (poll(&p, 1, timeout_ms) <= 0) {
        return {};
    }
    std::vector<ubyte> bytes(2048);
    sockaddr_in sender;
    socklen_t len = sizeof(sender);
    const ssize_t got = recvfrom(fd_, bytes.data(), bytes.size(), 0, (sockaddr *)&sender, &len);
    if (got < 0) {
        return {};
    }
    if (from) {
        *from = sender;
    }
    bytes.resize((size_t)got);
    return bytes;
}

std::vector<ubyte> reliable_datagram(int type, int seq, const std::vector<ubyte> &data, float send_time,
                                     int length_field)
{
    std::vector<ubyte> out;
    out.push_back(1);
    out.push_back((ubyte)type);
    out.push_back(0);
    out.push_back((ubyte)(seq & 0xFF));
    out.push_back((ubyte)((seq >> 8) & 0xFF));
    // A length_field of 0 or more goes into the header in place of the real size, so the two can
    // disagree on purpose.
    const int len = length_field >= 0 ? length_field : (int)data.size();
    out.push_back((ubyte)(len & 0xFF));
    out.push_back((ubyte)((len >> 8) & 0xFF));
    uint32_t bits;
    memcpy(&bits, &send_time, 4);
    for (int i = 0; i < 4; i++) {
        // Low byte first on any host: 1.0f is 0x3F800000 and goes out as 00 00 80 3F. The data
        // then starts at offset 11.
        out.push_back((ubyte)(bits >> (8 * i)));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace testutil
