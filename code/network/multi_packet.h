/*
 * Game packets: the one-byte header, the field encoding, the bounded
 * writer and reader every sender and handler uses, the send buffers' four
 * routines and the receive walk with its dispatch.
 *
 * Invariants callers rely on:
 * - A packet is its type byte (PACKET_HEADER_LENGTH) and a body of fields
 *   without padding, little-endian, at most MAX_PACKET_SIZE bytes. Strings
 *   travel as an int length and the characters, no terminator.
 * - A reader never reads past the received bytes: a field that would run
 *   past them, or a value that fails the handler's bounds test, marks the
 *   reader failed, and every later read gives 0 or an empty string. A
 *   failed packet is dropped with the rest of its buffer by the walk.
 * - A writer never writes past its room; a field that does not fit marks
 *   it failed, and a failed packet is never sent.
 * - On a client, netgame.server_addr is the server it has joined or is
 *   joining; packets the server alone may send are taken only from there.
 */
#ifndef NETWORK_MULTI_PACKET_H
#define NETWORK_MULTI_PACKET_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "network/tsnet.h"

struct net_player;

#define PACKET_HEADER_LENGTH 1
// The largest game packet and the room of each send buffer.
#define MAX_PACKET_SIZE 512
// The bytes a packet of a type without a handler counts as: it ends the walk.
#define PACKET_NO_HANDLER_LENGTH 10000

// What the walk tells a handler about the packet in front of it, and what
// the handler answers.
struct packet_header_info {
    // Written by the handler: the packet's full length, type byte included.
    int bytes_processed = 0;
    ubyte net_id[4] = {};
    ubyte addr[6] = {};
    ushort port = 0;
    // The sender's player id, -1 when it is not a connected net player.
    short id = -1;
    // One past the last received byte of the buffer the packet sits in.
    const ubyte *buffer_end = nullptr;
    // Written by the handler: nonzero when the packet ran past the buffer
    // or held a count or index outside its table.
    int malformed = 0;
};

// Builds one packet in a caller's buffer of the given room.
class packet_writer {
public:
    packet_writer(ubyte *buffer, int room) : buffer_(buffer), room_(room > 0 && buffer ? room : 0) {}

    // The type byte; call first.
    void put_header(ubyte type) { put_ubyte(type); }
    void put_ubyte(ubyte value);
    void put_short(short value);
    void put_ushort(ushort value);
    void put_int(int value);
    void put_uint(uint value);
    void put_float(float value);
    void put_vector(const vec3d &value);
    // A string as its length and characters; null writes an empty one.
    void put_string(const char *text);
    // Raw bytes of a fixed record laid out by its packet.
    void put_bytes(const void *data, int length);

    int length() const { return length_; }
    bool failed() const { return failed_; }

private:
    bool room_for(int bytes);
    ubyte *buffer_;
    int room_;
    int length_ = 0;
    bool failed_ = false;
};

// Reads one received packet's fields in order, never past the buffer's end.
class packet_reader {
public:
    // The packet the walk hands a handler: the body starts after the type
    // byte and the readable bytes end at hinfo->buffer_end.
    packet_reader(const ubyte *packet, const packet_header_info *hinfo);
    // Any bounded bytes (the type byte is not skipped).
    packet_reader(const ubyte *data, int length);

    ubyte get_ubyte();
    signed char get_byte() { return (signed char)get_ubyte(); }
    short get_short();
    ushort get_ushort();
    int get_int();
    uint get_uint();
    float get_float();
    vec3d get_vector();
    // A string into a field of room bytes (terminator included). A longer
    // string is cut to room - 1 characters and skipped whole; a negative
    // length or one past the buffer fails the reader. The field is always
    // terminated (empty after a failure). Returns false after a failure.
    bool get_string(char *field, int room);
    // count bytes into out (zeroed when they are not all there).
    bool get_bytes(void *out, int count);
    // Fails the reader unless 0 <= value < limit: for counts and indices
    // from the network that select a table entry. Returns whether it holds.
    bool check_index(int value, int limit);

    bool failed() const { return failed_; }
    // Bytes read so far, from the start given to the constructor.
    int offset() const { return (int)(pos_ - start_); }
    int remaining() const { return (int)(end_ - pos_); }

private:
    bool take(void *out, int count);
    const ubyte *start_;
    const ubyte *pos_;
    const ubyte *end_;
    bool failed_ = false;
};

// A handler's last step: records the length it consumed (from the type
// byte on) and whether the packet was malformed.
void multi_packet_done(const packet_reader &reader, packet_header_info *hinfo);

// ---------------------------------------------------------------------------
// Send buffers.

// Queues a packet on the player's unreliable buffer. Nothing when the player
// is null or not an entry of net_players, outside multiplayer, on the server
// for its own entry, on a client for another entry, or for a length outside
// 1..MAX_PACKET_SIZE. A packet that would overflow the buffer sends the
// buffer first.
void multi_send_unreliable(net_player *pl, const ubyte *data, int length);
// The same for the reliable buffer. When the reliable layer's send table is
// full, the buffer stays for the next step (a packet that no longer fits is
// dropped with a log line); a link that is not connected, or whose table
// stays full past the reliable time-out, is a dead link: the server removes
// the player, a client leaves the game.
void multi_send_reliable(net_player *pl, const ubyte *data, int length);
// Server: queues the packet reliably for every connected player other than
// itself and except (null: nobody), leaving out players still joining a
// mission in progress unless they are observers who were players. A client
// queues nothing.
void multi_broadcast_reliable(const ubyte *data, int length, net_player *except);
// The same on the unreliable buffers.
void multi_broadcast_unreliable(const ubyte *data, int length, net_player *except);
// Sends every non-empty buffer (server: each connected player's; client: its
// own) and empties it; nothing outside multiplayer.
void multi_flush_send_buffers();

// ---------------------------------------------------------------------------
// Receiving.

// 1 for the types a sender that is not a connected net player may send.
int multi_packet_allowed_from_stranger(int type);
// Walks one received buffer from an address: looks the sender up (address
// without the port), refreshes its last-heard time and hands each packet to
// its handler. A stranger's buffer, or one holding a packet its sender may
// not send, stops at that packet; a malformed packet drops itself and the
// rest with one "multi.log" line; a handler that consumes nothing ends it.
void multi_process_packet_buffer(const ubyte *data, int length, const net_addr *from, int reliable);
// Calls the handler of the packet's type; a type without one consumes
// PACKET_NO_HANDLER_LENGTH.
void multi_dispatch_packet(const ubyte *packet, packet_header_info *hinfo);
// Takes in every waiting datagram and in-sequence reliable message and walks
// each. Re-entered by handlers that run frames; a fourth nesting returns at
// once.
void multi_receive_packets();

#endif
