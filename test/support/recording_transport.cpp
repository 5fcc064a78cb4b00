/*
 * Stands in for five network calls at link time, so that a test can see what the engine sends and
 * decide what it receives. Each wrapper asks for the current RecordingTransport on every call and
 * hands the call to it, or to the real function when there is none. Sends are appended to one log
 * shared by datagrams and reliable messages, which keeps their relative order. Reads take from
 * queues the test filled beforehand, one for datagrams and one per socket for reliable messages.
 */
#include "support/recording_transport.h"

#include "network/tsnet_reliable.h"

#include <cstring>

// The wrapped functions by their linker names (test/CMakeLists.txt lists the
// same names for --wrap).
extern "C" {
// The mangled names encode the parameter types, so changing a wrapped function's signature means
// changing its names here and in the --wrap list. C linkage keeps them from being mangled a second
// time.
int __real__Z10tsnet_sendPK8net_addrPKvi(const net_addr *address, const void *data, int length);
int __real__Z15nw_SendReliableiPKvi(int socket, const void *data, int length);
int __real__Z15nw_SocketStatusi(int socket);
int __real__Z21tsnet_read_unreliablePhP8net_addr(ubyte *buffer, net_addr *sender);
int __real__Z18nw_ReceiveReliableiPh(int socket, ubyte *buffer);

int __wrap__Z10tsnet_sendPK8net_addrPKvi(const net_addr *address, const void *data, int length);
int __wrap__Z15nw_SendReliableiPKvi(int socket, const void *data, int length);
int __wrap__Z15nw_SocketStatusi(int socket);
int __wrap__Z21tsnet_read_unreliablePhP8net_addr(ubyte *buffer, net_addr *sender);
int __wrap__Z18nw_ReceiveReliableiPh(int socket, ubyte *buffer);
}

namespace testutil {

RecordingTransport *RecordingTransport::current_ = nullptr;

RecordingTransport::RecordingTransport()
{
    current_ = this;
}

RecordingTransport::~RecordingTransport()
{
    current_ = nullptr;
}

void RecordingTransport::inject_datagram(const net_addr &from, const std::vector<ubyte> &bytes)
{
    datagrams_.emplace_back(from, bytes);
}

void RecordingTransport::inject_reliable(int socket, const std::vector<ubyte> &bytes)
{
    messages_[socket].push_back(bytes);
}

int RecordingTransport::send(const net_addr *to, const void *data, int length)
{
    // A null destination is logged as an all-zero address.
    Sent s{false, -1, to ? *to : net_addr{}, {}, length};
    if (data && length > 0) {
        s.bytes.assign((const ubyte *)data, (const ubyte *)data + length);
    }
    sent_.push_back(s);
    return 1;
}

int RecordingTransport::send_reliable(int socket, const void *data, int length)
{
    // With no scripted reply left, a 5-byte message returns 16. A scripted 0 or -1 is still logged
    // with its bytes, so sent() also holds sends that were turned down.
    int result = 11 + length;
    if (!reliable_replies.empty()) {
        result = reliable_replies.front();
        reliable_replies.pop_front();
    }
    Sent s{true, socket, net_addr{}, {}, result};
    if (data && length > 0) {
        s.bytes.assign((const ubyte *)data, (const ubyte *)data + length);
    }
    sent_.push_back(s);
    return result;
}

int RecordingTransport::status(int socket)
{
    // Looked up with find, since indexing would add a 0 entry to the test's own map.
    auto it = socket_status.find(socket);
    return it == socket_status.end() ? NW_STATUS_CONNECTED : it->second;
}

int RecordingTransport::read_unreliable(ubyte *buffer, net_addr *from)
{
    if (datagrams_.empty()) {
        return 0;
    }
    const auto &d = datagrams_.front();
    // The socket layer's room: longer injections are cut as it would.
    const int len = d.second.size() > TSNET_MAX_DATAGRAM ? TSNET_MAX_DATAGRAM : (int)d.second.size();
    // Copied before the pop, which destroys the datagram d refers to. Bytes beyond the limit are
    // lost, not kept for the next read.
    std::memcpy(buffer, d.second.data(), (size_t)len);
    if (from) {
        *from = d.first;
    }
    datagrams_.pop_front();
    return len;
}

int RecordingTransport::receive_reliable(int socket, ubyte *buffer)
{
    // Sockets have separate queues, so reading one never consumes or reorders another's messages.
    auto it = messages_.find(socket);
    if (it == messages_.end() || it->second.empty()) {
        return 0;
    }
    const std::vector<ubyte> &m = it->second.front();
    const int len = m.size() > NW_MAX_MESSAGE ? NW_MAX_MESSAGE : (int)m.size();
    std::memcpy(buffer, m.data(), (size_t)len);
    it->second.pop_front();
    return len;
}

net_addr test_address(int host, int port)
{
    net_addr a{};
    a.type = NET_TCP;
    a.addr[0] = 10;
    a.addr[3] = (ubyte)host;
    a.port = (ushort)port;
    return a;
}

}  // namespace testutil

using testutil::RecordingTransport;

// Keeps the C linkage of its declaration above, so the definition needs no extern "C" of its own.
int __wrap__Z10tsnet_sendPK8net_addrPKvi(const net_addr *address, const void *data, int length)
{
    RecordingTransport *t = RecordingTransport::current();
    return t ? t->send(address, data, length) : __real__Z10tsnet_sendPK8net_addrPKvi(address, data, length);
}

int __wrap__Z15nw_SendReliableiPKvi(int socket, const void *data, int length)
{
    RecordingTransport *t = RecordingTransport::current();
    return t ? t->send_reliable(socket, data, length) : __real__Z15nw_SendReliableiPKvi(socket, data, length);
}

int __wrap__Z15nw_SocketStatusi(int socket)
{
    RecordingTransport *t = RecordingTransport::current();
    return t ? t->status(socket) : __real__Z15nw_SocketStatusi(socket);
}

int __wrap__Z21tsnet_read_unreliablePhP8net_addr(ubyte *buffer, net_addr *sender)
{
    RecordingTransport *t = RecordingTransport::current();
    return t ? t->read_unreliable(buffer, sender) : __real__Z21tsnet_read_unreliablePhP8net_addr(buffer, sender);
}

int __wrap__Z18nw_ReceiveReliableiPh(int socket, ubyte *buffer)
{
    RecordingTransport *t = RecordingTransport::current();
    return t ? t->receive_reliable(socket, buffer) : __real__Z18nw_ReceiveReliableiPh(socket, buffer);
}
