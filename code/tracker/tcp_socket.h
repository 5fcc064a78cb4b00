/*
 * A client stream socket over TCP: the links to the online tracker and to
 * the online lobby's chat server. Everything else in the network layer is
 * UDP.
 *
 * Invariants callers rely on:
 * - `connected` is true only while the descriptor is open and usable: a
 *   read that finds the peer gone (0 or -1) or a failed write closes the
 *   descriptor and clears it, so the next use opens a new connection.
 * - A write to a closed peer never raises SIGPIPE.
 * - Receive fills the first `length` bytes of the buffer with zeros before
 *   it reads: bytes beyond what arrived read as 0.
 * - Polling never waits and allocates nothing.
 */
#ifndef TRACKER_TCP_SOCKET_H
#define TRACKER_TCP_SOCKET_H

#include "globalincs/pstypes.h"

#include <vector>

class Generic_Socket {
public:
    Generic_Socket() : connected(false) {}
    virtual ~Generic_Socket() {}
    virtual bool OpenWithoutHost() = 0;

    bool connected;
};

class TCP_Socket : public Generic_Socket {
public:
    TCP_Socket();
    ~TCP_Socket() override;
    TCP_Socket(const TCP_Socket &) = delete;
    TCP_Socket &operator=(const TCP_Socket &) = delete;

    bool OpenWithoutHost() override;
    // A host text starting with a digit is taken as dotted numbers; any
    // other is looked up by name. The connect gives up after 15 s. An open
    // socket is closed first.
    bool OpenConnection(const char *host, ushort port);
    // Whether a read would not block (data, or the peer's close, pending).
    bool DataWaiting();
    // At most length bytes; the count read, 0 when the peer closed, -1 on
    // error (both close the socket).
    int Receive(void *buffer, int length, ubyte flags);
    // One write of length bytes; the count written or -1 (which closes the
    // socket).
    int Send(const void *buffer, int length, ubyte flags);
    // Drops what is waiting (one read of at most 32768 bytes) and any
    // partial message kept for the next read.
    void DiscardPending();
    void Close();

    // For tests and tools: takes over an already connected stream
    // descriptor (one end of a socket pair), closing any open one first.
    void Adopt(int descriptor);

private:
    friend struct tracker_stream;

    int descriptor;
    ushort own_port;
    bool listening;
    // What the tracker reader took from the stream but could not use yet
    // (the first part of a message cut by TCP), kept for the next read.
    std::vector<ubyte> kept;
    // Counts successful opens, so that readers can tell a new link from
    // the one they knew.
    uint link_serial;
};

#endif
