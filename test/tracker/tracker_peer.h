// A hand-played tracker for the client's tests: a loopback TCP listener
// whose one accepted connection the test reads from and writes to, piece
// by piece, from a helper thread while the client waits in a request. Plus
// builders of the tracker's replies, little-endian as on the wire.
#ifndef TEST_TRACKER_TRACKER_PEER_H
#define TEST_TRACKER_TRACKER_PEER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace trackerpeer {

typedef std::vector<uint8_t> Bytes;

// Writes v low byte first whatever the host's byte order, growing the buffer with zeros if needed.
// 258 becomes 02 01 00 00; the cast to unsigned keeps the shift well defined for negative values,
// so -1 becomes four FF bytes.
inline void put32(Bytes &b, size_t at, int32_t v)
{
    if (b.size() < at + 4) {
        b.resize(at + 4);
    }
    for (int i = 0; i < 4; i++) {
        b[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
    }
}

// Reverse of put32, but without its growth: at + 4 must not exceed the size of b.
inline int32_t get32(const Bytes &b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) {
        v |= (uint32_t)b[at + i] << (8 * i);
    }
    return (int32_t)v;
}

// Adds no terminator. Shorter texts end in a zero because the builders start from zero-filled
// buffers; a text as long as its field has none.
inline void put_text(Bytes &b, size_t at, const std::string &text)
{
    if (b.size() < at + text.size()) {
        b.resize(at + text.size());
    }
    std::memcpy(b.data() + at, text.data(), text.size());
}

// Stops at the first zero byte or after len characters, so a field filled to its end is read
// correctly too.
inline std::string get_text(const Bytes &b, size_t at, size_t len)
{
    std::string s;
    for (size_t i = 0; i < len && b[at + i]; i++) {
        s += (char)b[at + i];
    }
    return s;
}

inline Bytes msg8(int id, int value)
{
    Bytes b(8, 0);
    put32(b, 0, id);
    put32(b, 4, value);
    return b;
}

// The answer is the single byte at 4; bytes 5 to 7 and 12 to 15 stay zero.
inline Bytes login_reply(bool accept, int session)
{
    Bytes b(16, 0);
    put32(b, 0, 5);
    b[4] = accept ? 1 : 0;
    put32(b, 8, session);
    return b;
}

// A mission (6) or table (8) list; names longer than 60 are cut.
inline Bytes file_list(int id, const std::vector<std::pair<std::string, uint32_t>> &entries, int count = -2)
{
    // Each entry takes 64 bytes, 60 of name and 4 of checksum: entry 1 starts at 72 and its
    // checksum is at 132.
    Bytes b(8 + 64 * entries.size(), 0);
    put32(b, 0, id);
    // -2 stands for the real number of entries. Other values, -1 included, go out unchanged, so a
    // reply can claim a count that its entries don't match.
    put32(b, 4, count == -2 ? (int)entries.size() : count);
    for (size_t i = 0; i < entries.size(); i++) {
        put_text(b, 8 + 64 * i, entries[i].first.substr(0, 60));
        put32(b, 8 + 64 * i + 60, (int32_t)entries[i].second);
    }
    return b;
}

// Masks are 16 bytes each, and one of 16 characters has no terminator. The count works as in
// file_list.
inline Bytes ban_list(const std::vector<std::string> &masks, int count = -2)
{
    Bytes b(8 + 16 * masks.size(), 0);
    put32(b, 0, 18);
    put32(b, 4, count == -2 ? (int)masks.size() : count);
    for (size_t i = 0; i < masks.size(); i++) {
        put_text(b, 8 + 16 * i, masks[i].substr(0, 16));
    }
    return b;
}

// The message is 256 bytes whatever the text; a text of 252 characters or more fills it without a
// terminating zero.
inline Bytes wall(const std::string &text)
{
    Bytes b(256, 0);
    put32(b, 0, 19);
    put_text(b, 4, text.substr(0, 252));
    return b;
}

inline Bytes server_record(const std::string &name, const std::string &address, int port, int players,
                           int type_flags)
{
    Bytes b(228, 0);
    put32(b, 0, 77);
    put_text(b, 4, name.substr(0, 65));
    // The player count takes two bytes, low byte first: 300 is stored as 44 and 1.
    b[200] = (uint8_t)players;
    b[201] = (uint8_t)(players >> 8);
    put32(b, 204, type_flags);
    put_text(b, 208, address.substr(0, 16));
    put32(b, 224, port);
    return b;
}

// Pilot data of status 0: the sixteen fields base+0 .. base+15 (k and m at
// their places), kill entry i with kills 1000 + i, medal j with 500 + j.
inline Bytes pilot_data(int k, int m, int base = 10)
{
    // The header is 8 + 16 * 4 = 72 bytes, then 72 per kill entry and 4 per medal. With k = 2 and
    // m = 3 the medals start at 216 and the message is 228 bytes long.
    Bytes b(72 + 72 * (size_t)k + 4 * (size_t)m, 0);
    put32(b, 0, 10);
    put32(b, 4, 0);
    for (int f = 0; f < 16; f++) {
        put32(b, 8 + 4 * f, base + f);
    }
    // Fields 13 and 15 hold the two counts. They must be written after the loop, which would
    // otherwise overwrite them with base + 13 and base + 15.
    put32(b, 8 + 52, k);
    put32(b, 8 + 60, m);
    for (int i = 0; i < k; i++) {
        put_text(b, 72 + 72 * (size_t)i, "class" + std::to_string(i));
        put32(b, 72 + 72 * (size_t)i + 68, 1000 + i);
    }
    for (int j = 0; j < m; j++) {
        put32(b, 72 + 72 * (size_t)k + 4 * (size_t)j, 500 + j);
    }
    return b;
}

inline Bytes join(const std::vector<Bytes> &parts)
{
    Bytes all;
    for (const Bytes &p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// The helper thread of answer() uses client_fd_ and request_ without a lock. Accept the client
// before calling answer(), and join() before using the connection from the test's thread again.
class Peer {
public:
    Peer()
    {
        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at 0, so the kernel picks a free one and getsockname reads it back.
        // port_ stays 0 if bind or listen fails.
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listen_fd_, (sockaddr *)&a, sizeof(a)) == 0 && listen(listen_fd_, 4) == 0) {
            socklen_t len = sizeof(a);
            getsockname(listen_fd_, (sockaddr *)&a, &len);
            port_ = ntohs(a.sin_port);
        }
    }
    ~Peer()
    {
        // The thread must end before the descriptors are closed under it; destroying a joinable
        // std::thread would also terminate the program.
        join();
        close_client();
        if (listen_fd_ >= 0) {
            close(listen_fd_);
        }
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    int port() const { return port_; }
    // Closes the listener: the port then refuses connections.
    void stop_listening()
    {
        if (listen_fd_ >= 0) {
            close(listen_fd_);
            listen_fd_ = -1;
        }
    }
    bool accept_client(int timeout_ms = 2000)
    {
        pollfd p = {listen_fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) != 1) {
            return false;
        }
        // A new client replaces the former one, but a timeout returns earlier and leaves the
        // former connection open.
        close_client();
        client_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return client_fd_ >= 0;
    }
    void close_client()
    {
        if (client_fd_ >= 0) {
            close(client_fd_);
            client_fd_ = -1;
        }
    }
    // Up to n bytes, waiting at most timeout_ms for all of them.
    Bytes read(size_t n, int timeout_ms = 2000)
    {
        Bytes got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (got.size() < n && std::chrono::steady_clock::now() < until) {
            pollfd p = {client_fd_, POLLIN, 0};
            // Waiting in slices of 10 ms lets the loop check the deadline again between polls.
            if (poll(&p, 1, 10) != 1) {
                continue;
            }
            uint8_t buf[16384];
            // Never asks for more than is missing, so bytes of a following message stay in the
            // socket for the next read.
            const size_t want = n - got.size() < sizeof(buf) ? n - got.size() : sizeof(buf);
            const ssize_t r = recv(client_fd_, buf, want, 0);
            // On end of stream or an error, the bytes received so far are returned.
            if (r <= 0) {
                break;
            }
            got.insert(got.end(), buf, buf + r);
        }
        return got;
    }
    // Whatever arrives within timeout_ms.
    Bytes read_all(int timeout_ms = 100) { return read(1 << 20, timeout_ms); }
    void write(const Bytes &b, size_t piece = 0, int gap_ms = 2)
    {
        // A piece of 0 sends everything at once. Otherwise 10 bytes in pieces of 4 go out as 4, 4
        // and 2, with a pause between pieces and none after the last.
        if (piece == 0) {
            piece = b.size();
        }
        for (size_t at = 0; at < b.size(); at += piece) {
            const size_t n = b.size() - at < piece ? b.size() - at : piece;
            // Without MSG_NOSIGNAL, a client that has already gone would end the test process by
            // SIGPIPE.
            send(client_fd_, b.data() + at, n, MSG_NOSIGNAL);
            if (at + n < b.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
            }
        }
    }
    // In a helper thread: reads the client's request of request_size bytes
    // (kept in request()), then writes the reply in pieces.
    void answer(size_t request_size, const Bytes &reply, size_t piece = 0, int gap_ms = 2)
    {
        // Assigning to a std::thread that is still joinable terminates the program, so the
        // previous answer is finished first.
        join();
        // The reply is captured by copy, so the caller's buffer may go away while the thread still
        // writes.
        thread_ = std::thread([this, request_size, reply, piece, gap_ms] {
            request_ = read(request_size);
            write(reply, piece, gap_ms);
        });
    }
    void join()
    {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    const Bytes &request()
    {
        // Joining first makes request_ complete and free of races. The next answer() overwrites
        // what the returned reference shows.
        join();
        return request_;
    }

private:
    int listen_fd_ = -1;
    int client_fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    Bytes request_;
};

}  // namespace trackerpeer

#endif
