// The client stream socket: name look-up, a connect that gives up after
// 15 s, polling without waiting, and reads and writes that close the link
// as soon as it is found broken.

#include "tracker/tcp_socket.h"

#include "network/multi_log.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A blocking connect to an unreachable host could hold the game for
// minutes; the login sequence promises 15 s.
const int TCP_CONNECT_TIMEOUT_MS = 15000;
const int TCP_DISCARD_BYTES = 32768;

// Connects the blocking descriptor to addr within the time limit, leaving
// it blocking again; false on any failure.
bool connect_limited(int fd, const sockaddr_in &addr)
{
    // The original flags are kept whole, so the restore further down brings back exactly the mode
    // the descriptor came with.
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags == -1 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1) {
        return false;
    }
    int result = connect(fd, (const sockaddr *)&addr, sizeof(addr));
    // A non-blocking connect returns 0 if it finishes at once; EINPROGRESS means the handshake is
    // still under way. For any other error result stays -1 and the wait is skipped.
    if (result == -1 && errno == EINPROGRESS) {
        pollfd p = {fd, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&p, 1, TCP_CONNECT_TIMEOUT_MS);
        } while (ready == -1 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof(error);
        // Poll reports a refused connect as ready too, so only SO_ERROR tells success from
        // failure. On a time-out ready is 0 and result stays -1.
        if (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            result = 0;
        }
    }
    if (fcntl(fd, F_SETFL, flags) == -1) {
        return false;
    }
    return result == 0;
}

// An interrupted or would-block call says nothing about the link.
bool link_broken(int result)
{
    // A read result of 0 is the peer's orderly close. errno has to be tested before another call
    // can overwrite it.
    return result == 0 || (result < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace

TCP_Socket::TCP_Socket() : descriptor(-1), own_port(0), listening(false), link_serial(0) {}

TCP_Socket::~TCP_Socket()
{
    Close();
}

bool TCP_Socket::OpenWithoutHost()
{
    return OpenConnection("", 0);
}

bool TCP_Socket::OpenConnection(const char *host, ushort port)
{
    // Closing first also empties the kept bytes, so part of an old link's message cannot be joined
    // to the new stream. Every failure below therefore leaves the socket closed.
    Close();
    if (!host) {
        host = "";
    }

    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);

    // The cast matters because isdigit is undefined for negative char values.
    if (isdigit((unsigned char)host[0])) {
        addr.sin_addr.s_addr = inet_addr(host);
    } else {
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &found) != 0) {
            multi_log_printf("Failure from gethostbyname() for host '%s'!\n", host);
            return false;
        }
        if (!found) {
            multi_log_printf("Unable to determine IP from host name '%s'\n", host);
            return false;
        }
        if (found->ai_family != AF_INET || !found->ai_addr || found->ai_addrlen < sizeof(sockaddr_in)) {
            freeaddrinfo(found);
            multi_log_printf("Invalid address type returned by gethostbyname()!\n");
            return false;
        }
        // The address is copied out before freeaddrinfo releases the list that holds it.
        addr.sin_addr = ((const sockaddr_in *)found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }

    if (addr.sin_addr.s_addr == 0) {
        multi_log_printf("No valid server address to connect with!\n");
        return false;
    }

    descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor == -1) {
        multi_log_printf("CV2NetD ERROR: Couldn't get socket (\"%s\")!\n", strerror(errno));
        return false;
    }
    if (!connect_limited(descriptor, addr)) {
        multi_log_printf("CV2NetD ERROR: Couldn't connect to remote system!\n");
        Close();
        return false;
    }
    connected = true;
    // Failed attempts return earlier, so the serial changes only for a link that was really made.
    link_serial++;
    return true;
}

bool TCP_Socket::DataWaiting()
{
    if (descriptor < 0) {
        return false;
    }
    pollfd p = {descriptor, POLLIN, 0};
    // Hang-up and error count as waiting, so that the caller goes on to read, and that read finds
    // the broken link and closes it.
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

int TCP_Socket::Receive(void *buffer, int length, ubyte flags)
{
    if (!buffer || length <= 0) {
        return 0;
    }
    // Zeroing comes before the descriptor check, so a closed socket also leaves a clean buffer
    // along with its -1.
    std::memset(buffer, 0, (size_t)length);
    if (descriptor < 0) {
        return -1;
    }
    const int result = (int)recv(descriptor, buffer, (size_t)length, flags);
    if (link_broken(result)) {
        Close();
    }
    return result;
}

int TCP_Socket::Send(const void *buffer, int length, ubyte flags)
{
    if (descriptor < 0 || !buffer || length < 0) {
        return -1;
    }
    // A peer that has gone must not end the program with SIGPIPE.
    const int result = (int)send(descriptor, buffer, (size_t)length, flags | MSG_NOSIGNAL);
    // Unlike in a read, 0 is no sign of a lost link here, since a send of length 0 returns it. A
    // short count goes back to the caller without a retry.
    if (result < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        Close();
    }
    return result;
}

void TCP_Socket::DiscardPending()
{
    // Kept bytes go even when nothing is waiting; otherwise an old fragment would stand in front
    // of the next reply.
    kept.clear();
    if (!DataWaiting()) {
        return;
    }
    ubyte scratch[TCP_DISCARD_BYTES];
    // The poll above found something pending, so this blocking read returns at once. If it finds
    // the peer gone, the socket is closed and a Send that follows returns -1.
    const int result = (int)recv(descriptor, scratch, sizeof(scratch), 0);
    if (link_broken(result)) {
        Close();
    }
}

void TCP_Socket::Close()
{
    if (descriptor >= 0) {
        close(descriptor);
    }
    // With -1 stored, a repeated Close does nothing harmful, and the destructor can call it in any
    // state. link_serial is left alone so that it keeps growing from link to link.
    descriptor = -1;
    connected = false;
    kept.clear();
}

void TCP_Socket::Adopt(int fd)
{
    Close();
    // The socket now owns fd and will close it. A negative fd just leaves the socket closed, with
    // the serial unchanged.
    descriptor = fd;
    connected = fd >= 0;
    if (connected) {
        link_serial++;
    }
}
