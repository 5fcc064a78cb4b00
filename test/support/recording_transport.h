// A recording transport: while one exists, the engine's calls of tsnet_send,
// nw_SendReliable, nw_SocketStatus, tsnet_read_unreliable and
// nw_ReceiveReliable come here (the linker's --wrap, test/CMakeLists.txt)
// instead of the socket and reliable layers. Sends are captured with their
// bytes, destination and reliability; reads hand out the datagrams and
// reliable messages a test injected, as if they came from a given address
// or player. Without one, the calls reach the layers unchanged. One at a
// time.
#ifndef TEST_SUPPORT_RECORDING_TRANSPORT_H
#define TEST_SUPPORT_RECORDING_TRANSPORT_H

#include "network/tsnet.h"

#include <deque>
#include <map>
#include <vector>

namespace testutil {

class RecordingTransport {
public:
    struct Sent {
        bool reliable;
        int socket;   // reliable sends; -1 for datagrams
        net_addr to;  // datagrams; zero for reliable sends
        std::vector<ubyte> bytes;
        int result;   // what the caller was told
    };

    RecordingTransport();
    ~RecordingTransport();
    RecordingTransport(const RecordingTransport &) = delete;
    RecordingTransport &operator=(const RecordingTransport &) = delete;

    const std::vector<Sent> &sent() const { return sent_; }
    void clear() { sent_.clear(); }

    // nw_SendReliable answers the next of these (0 the send table is full,
    // -1 refused); once they run out, 11 + length as a connected link does.
    std::deque<int> reliable_replies;
    // nw_SocketStatus answers these for the sockets listed (else
    // NW_STATUS_CONNECTED).
    std::map<int, int> socket_status;

    // Queues a datagram for tsnet_read_unreliable, as if from the address.
    void inject_datagram(const net_addr &from, const std::vector<ubyte> &bytes);
    // Queues a reliable message for nw_ReceiveReliable on the socket.
    void inject_reliable(int socket, const std::vector<ubyte> &bytes);
    size_t datagrams_waiting() const { return datagrams_.size(); }

    // The engine-facing side (the wrappers call these).
    int send(const net_addr *to, const void *data, int length);
    int send_reliable(int socket, const void *data, int length);
    int status(int socket);
    int read_unreliable(ubyte *buffer, net_addr *from);
    int receive_reliable(int socket, ubyte *buffer);

    static RecordingTransport *current() { return current_; }

private:
    static RecordingTransport *current_;
    std::vector<Sent> sent_;
    std::deque<std::pair<net_addr, std::vector<ubyte>>> datagrams_;
    std::map<int, std::deque<std::vector<ubyte>>> messages_;
};

// 10.0.0.host on port 7808, an address of the settings' protocol.
net_addr test_address(int host, int port = 7808);

}  // namespace testutil

#endif
