// The tracker's message reader over a TCP_Socket, shared by the requests
// and the per-frame upkeep only: no other module includes this header.
//
// TCP delivers the tracker's messages in pieces of any size. The reader
// keeps what it has taken but cannot use yet inside the socket (dropped by
// DiscardPending and by a close), reads only while data is waiting, and
// never asks for more than the message in hand still lacks, so that one
// read never swallows the start of the next message.
#ifndef TRACKER_TRACKER_STREAM_H
#define TRACKER_TRACKER_STREAM_H

#include "tracker/tcp_socket.h"

#include <cstdint>
#include <cstring>

struct tracker_stream {
    // Bytes kept from earlier reads.
    static int kept(const TCP_Socket &sock) { return (int)sock.kept.size(); }
    static const ubyte *data(const TCP_Socket &sock) { return sock.kept.data(); }
    // Reads what is waiting, up to the kept bytes reaching total; the bytes
    // read, 0 when nothing was waiting or nothing is missing, -1 when the
    // read found the link gone (the socket is then closed).
    static int fill_to(TCP_Socket &sock, int total)
    {
        const int missing = total - (int)sock.kept.size();
        if (missing <= 0 || !sock.connected || !sock.DataWaiting()) {
            return 0;
        }
        ubyte piece[1024];
        const int want = missing < (int)sizeof(piece) ? missing : (int)sizeof(piece);
        const int got = sock.Receive(piece, want, 0);
        if (got <= 0) {
            return sock.connected ? 0 : -1;
        }
        sock.kept.insert(sock.kept.end(), piece, piece + got);
        return got;
    }
    // Drops the first count kept bytes (all of them when count is larger).
    static void consume(TCP_Socket &sock, int count)
    {
        if (count >= (int)sock.kept.size()) {
            sock.kept.clear();
        } else if (count > 0) {
            sock.kept.erase(sock.kept.begin(), sock.kept.begin() + count);
        }
    }
    static void drop(TCP_Socket &sock) { sock.kept.clear(); }
    // Changes whenever the socket is opened anew.
    static uint link(const TCP_Socket &sock) { return sock.link_serial; }
};

// Little-endian fields of a message buffer; the caller keeps offset + width
// inside the buffer.
inline int32_t tracker_get_int32(const ubyte *buf, int offset)
{
    const uint32_t v = (uint32_t)buf[offset] | ((uint32_t)buf[offset + 1] << 8) | ((uint32_t)buf[offset + 2] << 16) |
                       ((uint32_t)buf[offset + 3] << 24);
    return (int32_t)v;
}

inline int16_t tracker_get_int16(const ubyte *buf, int offset)
{
    return (int16_t)((uint16_t)buf[offset] | ((uint16_t)buf[offset + 1] << 8));
}

inline void tracker_put_int32(ubyte *buf, int offset, int32_t value)
{
    const uint32_t v = (uint32_t)value;
    buf[offset] = (ubyte)v;
    buf[offset + 1] = (ubyte)(v >> 8);
    buf[offset + 2] = (ubyte)(v >> 16);
    buf[offset + 3] = (ubyte)(v >> 24);
}

inline void tracker_put_int16(ubyte *buf, int offset, int16_t value)
{
    const uint16_t v = (uint16_t)value;
    buf[offset] = (ubyte)v;
    buf[offset + 1] = (ubyte)(v >> 8);
}

// Copies a text into a zero-padded field of field_len bytes: at most
// max_chars characters (null copies nothing).
inline void tracker_put_text(ubyte *buf, int offset, int field_len, int max_chars, const char *text)
{
    if (!text) {
        return;
    }
    for (int i = 0; i < max_chars && i < field_len && text[i]; i++) {
        buf[offset + i] = (ubyte)text[i];
    }
}

// Copies a raw text field of field_len bytes into out (room for field_len + 1),
// stopping at the first zero byte and always terminating: a full field has
// no terminator of its own.
inline void tracker_get_text(const ubyte *buf, int offset, int field_len, char *out)
{
    int i = 0;
    for (; i < field_len && buf[offset + i]; i++) {
        out[i] = (char)buf[offset + i];
    }
    out[i] = '\0';
}

// Message ids, client to tracker.
#define TRACKER_MSG_GET_SERVER_LIST 1
#define TRACKER_MSG_HEARTBEAT 3
#define TRACKER_MSG_LOGIN 4
#define TRACKER_MSG_GET_MISSIONS 5
#define TRACKER_MSG_GET_TABLES 7
#define TRACKER_MSG_PING 13
#define TRACKER_MSG_PONG 14
#define TRACKER_MSG_MISSION_CHECK 15
#define TRACKER_MSG_GET_BANLIST 17
#define TRACKER_MSG_PILOT_UPDATE 20
#define TRACKER_MSG_GET_PILOT 21
// Tracker to client (13 and 14 too).
#define TRACKER_MSG_LOGIN_REPLY 5
#define TRACKER_MSG_MISSION_LIST 6
#define TRACKER_MSG_TABLE_LIST 8
#define TRACKER_MSG_PILOT_DATA 10
#define TRACKER_MSG_PILOT_UPDATE_REPLY 12
#define TRACKER_MSG_MISSION_CHECK_REPLY 16
#define TRACKER_MSG_BANLIST 18
#define TRACKER_MSG_WALL 19

#define TRACKER_PING_SIZE 8
#define TRACKER_WALL_SIZE 256
// No reply of the tracker is larger.
#define TRACKER_REPLY_MAX 16384

// The tracker's clock for deadlines and pings: 64-bit milliseconds that
// never go back (the network clock, which tests replace).
int64_t tracker_now_ms();

#endif
