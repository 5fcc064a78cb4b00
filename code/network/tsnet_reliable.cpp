// The reliable transport over the socket layer's queue 1. The header is
// written and read field by field (little-endian, the float through
// memcpy); every length in it comes from the peer and is checked against
// what arrived.

#include "network/tsnet_reliable.h"

#include "network/multi_log.h"
#include "network/tsnet_internal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------- records

void nw_clear_socket(reliable_socket *socket)
{
    // Empty slots hold null, which free ignores, so no test is needed. The record must have been
    // cleared at least once before it comes here: stray pointers in its slots would be freed too.
    for (nw_send_slot &slot : socket->send) {
        free(slot.buffer);
    }
    for (nw_recv_slot &slot : socket->recv) {
        free(slot.buffer);
    }
    // Has to follow the two loops, since it wipes the only pointers to the buffers. It also puts
    // send_seq and expected_seq back to 0, the number from which both ends of a new connection
    // count.
    memset(socket, 0, sizeof(*socket));
}

// The lowest free record (id 0 is never handed out), or -1 when all are taken.
static int nw_free_socket_id(const tsnet_endpoint *ep)
{
    for (int i = 1; i < NW_MAX_SOCKETS; i++) {
        if (ep->sockets[i].status == NW_STATUS_FREE) {
            return i;
        }
    }
    return -1;
}

void nw_clear_all(tsnet_endpoint *endpoint)
{
    for (reliable_socket &socket : endpoint->sockets) {
        nw_clear_socket(&socket);
    }
}

// The check belongs to the endpoint that is current at the time of the call. It is consulted only
// for requests from peers without a live record; with a null check any sender may connect.
void nw_set_connection_check(int (*accepts)(const net_addr *sender))
{
    Tsnet_current->accepts = accepts;
}

// A range test only: it does not say whether the record is in use, so callers look at the status
// as well.
static bool nw_valid_id(int id)
{
    return id >= 0 && id < NW_MAX_SOCKETS;
}

// ---------------------------------------------------------------- the wire

struct nw_header {
    // From byte 0 of the wire header. Byte 1 is sent as 0 and not read.
    int type;
    // Bytes 2 and 3. An ACK sends 0 here and carries the number it acknowledges in its four data
    // bytes.
    ushort seq;
    // Bytes 4 and 5, as claimed by the peer; nw_handle_datagram compares it with the received
    // length before it is used for a copy.
    ushort data_len;
    // Bytes 6 to 9, on the sender's clock. The receiver does not interpret it but echoes it in the
    // ACK.
    float send_time;
};

// Low byte first whatever the machine's byte order: 322 (0x0142) goes out as 42 01.
static void nw_put16(ubyte *p, ushort value)
{
    p[0] = (ubyte)(value & 0xFF);
    p[1] = (ubyte)(value >> 8);
}

static void nw_put32(ubyte *p, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        p[i] = (ubyte)(value >> (8 * i));
    }
}

static uint32_t nw_get32(const ubyte *p)
{
    // Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 128 or more
    // would be shifted into the sign bit.
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Reads ten bytes without looking at a length, so the caller must have checked for NW_HEADER_BYTES
// first.
static void nw_read_header(const ubyte *payload, nw_header *out)
{
    out->type = payload[0];
    out->seq = (ushort)(payload[2] | (payload[3] << 8));
    out->data_len = (ushort)(payload[4] | (payload[5] << 8));
    const uint32_t bits = nw_get32(payload + 6);
    memcpy(&out->send_time, &bits, sizeof(float));
}

// Sends marker 1, the header and the data. Bytes sent or -1 (errno set).
static int nw_send_datagram(tsnet_endpoint *ep, const sockaddr_in &to, int type, ushort seq, const void *data,
                            int data_len, float send_time)
{
    // Sized for the largest message. data_len is not checked here, so callers must keep it within
    // 0 to NW_MAX_MESSAGE.
    ubyte datagram[1 + NW_HEADER_BYTES + NW_MAX_MESSAGE];
    datagram[0] = 1;
    ubyte *header = datagram + 1;
    header[0] = (ubyte)type;
    header[1] = 0;
    nw_put16(header + 2, seq);
    nw_put16(header + 4, (ushort)data_len);
    uint32_t bits;
    memcpy(&bits, &send_time, sizeof(bits));
    nw_put32(header + 6, bits);
    if (data_len > 0) {
        memcpy(header + NW_HEADER_BYTES, data, (size_t)data_len);
    }
    // The count covers the marker and header too: a 100-byte message gives 111 on success.
    return tsnet_transmit(ep, datagram, 1 + NW_HEADER_BYTES + data_len, to);
}

// Must be asked directly after the send, before another call can change errno.
static bool nw_would_block(int result)
{
    return result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

static void rel_send_ack_on(tsnet_endpoint *ep, const sockaddr_in &to, uint32_t seq, int protocol, float send_time)
{
    if (protocol != NET_TCP) {
        multi_log_printf("Unknown protocol type in nw_SendReliable()");
        return;
    }
    if (!ep->socket_valid) {
        multi_log_printf("No TCP in rel_send_ack()");
        return;
    }
    ubyte data[4];
    nw_put32(data, seq);
    nw_send_datagram(ep, to, NW_TYPE_ACK, 0, data, 4, send_time);
}

// s_addr lies in memory in network order, so its bytes print left to right on any machine. The
// text needs room for 16 characters, the longest address and its terminator.
static char *nw_dotted(char *text, const sockaddr_in &address)
{
    const ubyte *b = (const ubyte *)&address.sin_addr.s_addr;
    sprintf(text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

// The port counts, so two programs behind one address are different peers. net_id is left out of
// the comparison.
static bool nw_same_identity(const net_addr &a, const net_addr &b)
{
    return a.type == b.type && memcmp(a.addr, b.addr, sizeof(a.addr)) == 0 && a.port == b.port;
}

// ---------------------------------------------------------------- the walk

static float nw_resend_interval(const reliable_socket &socket)
{
    // A mean of 0 says that fewer than ten samples have come in. That case and means above 3 s use
    // a fixed 0.75 s.
    if (socket.mean_rtt == 0.0f || socket.mean_rtt > 3.0f) {
        return 0.75f;
    }
    // Keeps quick links from resending too eagerly: a mean of 0.1 s gives 0.2 s, while 0.4 s gives
    // 0.5 s.
    if (socket.mean_rtt < 0.2f) {
        return 0.2f;
    }
    return socket.mean_rtt * 1.25f;
}

static void nw_take_rtt_sample(reliable_socket &socket, float sample)
{
    socket.sample_count++;
    socket.rtt_samples[socket.sample_index] = sample;
    // Until the ring has been filled once, mean_rtt stays 0 and nw_resend_interval uses its fixed
    // value.
    if (socket.sample_count >= NW_RTT_SAMPLES) {
        float sorted[NW_RTT_SAMPLES];
        // The sort works on a copy because the ring must keep its arrival order: sample_index
        // relies on it to overwrite the oldest sample next.
        memcpy(sorted, socket.rtt_samples, sizeof(sorted));
        for (int i = 1; i < NW_RTT_SAMPLES; i++) {
            const float value = sorted[i];
            int j = i - 1;
            while (j >= 0 && sorted[j] > value) {
                sorted[j + 1] = sorted[j];
                j--;
            }
            sorted[j + 1] = value;
        }
        socket.mean_rtt = (sorted[5] + sorted[6]) / 2.0f;
    }
    socket.sample_index = (ubyte)((socket.sample_index + 1) % NW_RTT_SAMPLES);
}

// A DATA datagram on a connected socket: stored when new and inside the
// window, acknowledged when stored or already seen. Sequence numbers are
// compared modulo 65536 (serial-number arithmetic), so the wrap changes
// nothing.
static void nw_handle_data(tsnet_endpoint *ep, reliable_socket &socket, const nw_header &header,
                           const ubyte *data)
{
    // The cast back to 16 bits is what makes the comparison circular. With 65530 expected, number
    // 4 is at distance 10 and ahead; with 100 expected, number 99 is at distance 65535 and so
    // behind.
    const ushort distance = (ushort)(header.seq - socket.expected_seq);
    if (distance <= NW_WINDOW) {
        bool held = false;
        // A resent message that is still waiting for delivery must not take a second slot; it only
        // gets its ACK again.
        for (const nw_recv_slot &slot : socket.recv) {
            if (slot.buffer && slot.seq == header.seq) {
                held = true;
                break;
            }
        }
        if (!held) {
            // Held numbers are distinct and lie at distances 0 to 148, so at most 149 of the 150
            // slots are ever taken and a new message finds one free.
            nw_recv_slot *free_slot = nullptr;
            for (nw_recv_slot &slot : socket.recv) {
                if (!slot.buffer) {
                    free_slot = &slot;
                    break;
                }
            }
            ubyte *buffer = free_slot ? (ubyte *)malloc(NW_MAX_MESSAGE) : nullptr;
            if (!buffer) {
                // Not acknowledged: the sender tries again later.
                return;
            }
            memcpy(buffer, data, header.data_len);
            free_slot->buffer = buffer;
            free_slot->len = header.data_len;
            free_slot->seq = header.seq;
        }
    } else if (distance < 32768) {
        // Ahead of the window: dropped without an ACK, so it comes again
        // once the receiver has caught up.
        multi_log_printf("Received reliable packet out of order!\n");
        return;
    }
    // New, already held, or behind (delivered, its ACK lost): acknowledged
    // either way. Behind is the whole lower half of the sequence space, not
    // only the last 149: one lost ACK can leave a message unacknowledged
    // while hundreds of later ones are delivered, and without an ACK its
    // sender would resend it for the rest of the connection.
    rel_send_ack_on(ep, socket.peer, header.seq, NET_TCP, header.send_time);
}

// A connection request: a record for a new peer, or the ACK again for a
// known one.
static void nw_handle_request(tsnet_endpoint *ep, const nw_header &header, const net_addr &sender,
                              const sockaddr_in &from)
{
    // The first ACK may have been lost, so a peer that asks again is answered from its existing
    // record and does not use up another one.
    for (int i = 1; i < NW_MAX_SOCKETS; i++) {
        reliable_socket &socket = ep->sockets[i];
        if ((socket.status == NW_STATUS_CONNECTED || socket.status == NW_STATUS_LIMBO ||
             socket.status == NW_STATUS_WAITING) &&
            nw_same_identity(socket.identity, sender)) {
            multi_log_printf("Received duplicate connection request. %d\n", i);
            rel_send_ack_on(ep, socket.peer, header.seq, NET_TCP, header.send_time);
            return;
        }
    }
    // A record waits 30 s for its handshake, so requests from anyone could
    // lock the players out: only the senders the multiplayer core accepts,
    // and even those one connecting record per address (an accepted player
    // could otherwise take every record from as many ports).
    char text[32];
    if (ep->accepts && !ep->accepts(&sender)) {
        multi_log_printf("Refused connection request from %s:%d\n", nw_dotted(text, from), ntohs(from.sin_port));
        return;
    }
    for (int i = 1; i < NW_MAX_SOCKETS; i++) {
        const reliable_socket &socket = ep->sockets[i];
        if (socket.status == NW_STATUS_LIMBO && memcmp(socket.identity.addr, sender.addr, 6) == 0) {
            multi_log_printf("Refused connection request from %s:%d\n", nw_dotted(text, from), ntohs(from.sin_port));
            return;
        }
    }
    const int id = nw_free_socket_id(ep);
    if (id < 0) {
        multi_log_printf("Out of incoming reliable connection sockets\n");
        return;
    }
    reliable_socket &socket = ep->sockets[id];
    // Starts the record from zero, so that numbering, samples and slots owe nothing to an earlier
    // peer.
    nw_clear_socket(&socket);
    socket.connection_type = NET_TCP;
    socket.identity = sender;
    socket.peer = from;
    socket.sample_index = 0;
    socket.sample_count = 0;
    socket.status = NW_STATUS_LIMBO;
    // nw_upkeep measures the handshake time of a listening record from here. Left at 0, the record
    // could time out at its first upkeep.
    socket.last_received = tsnet_now(ep);
    multi_log_printf("Connect from %s:%d\n", nw_dotted(text, from), ntohs(from.sin_port));
    rel_send_ack_on(ep, socket.peer, header.seq, NET_TCP, header.send_time);
}

// One datagram of queue 1 (payload after the marker).
static void nw_handle_datagram(tsnet_endpoint *ep, const ubyte *payload, int len, const sockaddr_in &from)
{
    char text[32];
    // Everything below reads the header and trusts its length only as far
    // as the bytes that arrived.
    if (len < NW_HEADER_BYTES) {
        return;
    }
    nw_header header;
    nw_read_header(payload, &header);
    // Done before the length test below, so that both data types pass through it.
    if (header.type == NW_TYPE_DATA_ALT) {
        header.type = NW_TYPE_DATA;
    }
    // The acknowledged number is read from the four bytes after the header, so an ACK shorter than
    // 14 bytes cannot be used.
    if (header.type == NW_TYPE_ACK && len < NW_ACK_BYTES) {
        return;
    }
    // Two limits: the receive buffer, which holds NW_MAX_MESSAGE bytes, and what really arrived. A
    // datagram of 110 bytes may claim at most 100 bytes of data. Extra bytes beyond data_len are
    // ignored.
    if (header.type == NW_TYPE_DATA &&
        (header.data_len > NW_MAX_MESSAGE || header.data_len > len - NW_HEADER_BYTES)) {
        return;
    }
    const ubyte *data = payload + NW_HEADER_BYTES;
    net_addr sender;
    tsnet_sockaddr_to_addr(&sender, from);
    const float now = tsnet_now(ep);

    // Handled before the lookup, because a new peer has no record yet and would be turned away as
    // unconnected.
    if (header.type == NW_TYPE_REQUEST) {
        nw_handle_request(ep, header, sender, from);
        return;
    }

    int id = -1;
    for (int i = 1; i < NW_MAX_SOCKETS; i++) {
        if (ep->sockets[i].status != NW_STATUS_FREE && nw_same_identity(ep->sockets[i].identity, sender)) {
            id = i;
            break;
        }
    }
    if (id < 0) {
        multi_log_printf("Received reliable data from unconnected client.\n");
        multi_log_printf("Received from %s:%d\n", nw_dotted(text, from), ntohs(from.sin_port));
        return;
    }
    reliable_socket &socket = ep->sockets[id];
    // Any well-formed datagram from a known peer counts as a sign of life, whatever its type and
    // the state of the record. This is all a heartbeat has to achieve.
    socket.last_received = now;

    const bool connecting_side = ep->server_socket != -1;
    // The handshake differs by side. The listening side goes from LIMBO to WAITING on IAMHERE, and
    // nw_CheckListenSocket then makes it CONNECTED. The connecting side goes straight to CONNECTED
    // on the ACK for its IAMHERE; a repeated ACK for the request carries 322 instead of 65213 and
    // changes nothing.
    if (socket.status == NW_STATUS_LIMBO) {
        if (!connecting_side && header.type == NW_TYPE_IAMHERE) {
            socket.status = NW_STATUS_WAITING;
            rel_send_ack_on(ep, socket.peer, header.seq, NET_TCP, header.send_time);
            multi_log_printf("Got IAMHERE!\n");
            return;
        }
        if (connecting_side && header.type == NW_TYPE_ACK) {
            if (nw_get32(data) == NW_IAMHERE_SEQ) {
                socket.status = NW_STATUS_CONNECTED;
                multi_log_printf("Got ACK for IAMHERE!\n");
            }
            return;
        }
    }
    if (socket.status != NW_STATUS_CONNECTED) {
        // Data from the server shows that it has accepted the connection, even if its ACK for
        // IAMHERE was lost. The datagram is then processed below like any other. On the listening
        // side, data for a record still WAITING is dropped without an ACK, so the peer sends it
        // again.
        if (connecting_side && header.type == NW_TYPE_DATA) {
            socket.status = NW_STATUS_CONNECTED;
        } else {
            return;
        }
    }

    switch (header.type) {
    case NW_TYPE_ACK: {
        nw_take_rtt_sample(socket, now - header.send_time);
        const uint32_t acked = nw_get32(data);
        // A repeated ACK finds no matching slot and frees nothing. The acknowledged number is
        // compared in full 32 bits, so values above 65535 match no slot.
        for (nw_send_slot &slot : socket.send) {
            if (slot.buffer && slot.seq == acked) {
                free(slot.buffer);
                slot.buffer = nullptr;
                slot.len = 0;
            }
        }
        break;
    }
    case NW_TYPE_DATA: nw_handle_data(ep, socket, header, data); break;
    default: break;
    }
}

// Runs the timers of one record in use: handshake limit, resends, heartbeat and silence limit. The
// order matters little for a healthy link, but a record that leaves LIMBO here must not reach the
// sending part.
static void nw_upkeep(tsnet_endpoint *ep, int id, float now)
{
    reliable_socket &socket = ep->sockets[id];
    const bool connecting_side = ep->server_socket != -1;
    const float timeout = (float)ep->reliable_timeout_s;
    if (socket.status == NW_STATUS_LIMBO) {
        // The listening side frees the record at once, as no caller has been given its id yet. The
        // connecting side's caller may hold the id, so that record stays, marked TIMED_OUT, for
        // nw_SocketStatus to report. Its limit counts from connect_time, because repeated ACKs
        // from the server keep renewing last_received.
        if (!connecting_side && now - socket.last_received > timeout) {
            multi_log_printf("Reliable (but in limbo) socket (%d) timed out in nw_WorkReliable().\n", id);
            nw_clear_socket(&socket);
        } else if (connecting_side && now - ep->connect_time > timeout) {
            socket.status = NW_STATUS_TIMED_OUT;
            multi_log_printf("Reliable socket (%d) timed out in nw_WorkReliable().\n", id);
        }
    }
    if (socket.status != NW_STATUS_CONNECTED) {
        return;
    }
    const float interval = nw_resend_interval(socket);
    for (nw_send_slot &slot : socket.send) {
        if (!slot.buffer || now - slot.time < interval) {
            continue;
        }
        const int result = nw_send_datagram(ep, socket.peer, NW_TYPE_DATA, slot.seq, slot.buffer, slot.len, now);
        if (nw_would_block(result)) {
            // Backdated so that the message is due again soon: with the fixed interval of 0.75 s,
            // an age of 3 s makes the next walk retry it.
            slot.time = now - 3.0f;
        } else {
            slot.time = now;
            socket.last_sent = now;
        }
    }
    // Keeps the peer's last_received fresh while there is nothing to resend. A failed heartbeat
    // leaves last_sent alone, so the next walk tries again.
    if (now - socket.last_sent > 3.0f) {
        if (nw_send_datagram(ep, socket.peer, NW_TYPE_HEARTBEAT, 0, nullptr, 0, now) >= 0) {
            socket.last_sent = now;
        }
    }
    if (now - socket.last_received > timeout) {
        multi_log_printf("Reliable Socket (%d) timed out in nw_WorkReliable().\n", id);
        // The record and its buffers stay until it is cleared, for instance by nw_CloseSocket;
        // until then sending on it is refused.
        socket.status = NW_STATUS_TIMED_OUT;
    }
}

// One pass of the transport: pull datagrams, repeat the handshake if needed, handle queue 1, then
// run the timers. Nothing here runs in the background, so resends, ACKs and heartbeats depend on
// this being called regularly; nw_SendReliable and nw_ReceiveReliable call it themselves.
void nw_WorkReliable()
{
    tsnet_endpoint *ep = Tsnet_current;
    TSNET_TOP_LAYER_PROCESS();

    if (ep->server_socket != -1 && ep->sockets[ep->server_socket].status == NW_STATUS_LIMBO) {
        const float now = tsnet_now(ep);
        if (now - ep->last_iamhere > 0.75f) {
            reliable_socket &socket = ep->sockets[ep->server_socket];
            // Set before the send, so a failed attempt also waits 0.75 s for the next one.
            ep->last_iamhere = now;
            if (socket.connection_type == NET_TCP) {
                if (!ep->socket_valid) {
                    multi_log_printf("Unable to use this network connection type in nw_WorkReliable()\n");
                    return;
                }
                const int result =
                    nw_send_datagram(ep, socket.peer, NW_TYPE_IAMHERE, NW_IAMHERE_SEQ, nullptr, 0, 0.0f);
                socket.last_sent = nw_would_block(result) ? now - 0.75f : now;
            } else {
                multi_log_printf("Unknown protocol type in nw_WorkReliable()!\n");
            }
        }
    }

    while (ep->socket_valid && ep->protocol_in_use == NET_TCP) {
        ubyte payload[NW_MAX_DATAGRAM_PAYLOAD];
        sockaddr_in from;
        int from_len = 0;
        const int len = tsnet_read_queue(ep->send_fd, payload, (int)sizeof(payload), 0, &from, &from_len, 1);
        if (len < 0) {
            break;
        }
        if (len == 0) {
            continue;
        }
        nw_handle_datagram(ep, payload, len, from);
    }

    // Read again after the queue has been handled, so that it is not earlier than the
    // last_received times just stamped there.
    const float now = tsnet_now(ep);
    // Comes after the queue on purpose: waiting ACKs have freed their slots before anything is
    // resent, and after a long pause of the program the waiting datagrams renew last_received
    // before the silence limit is tested.
    for (int id = 0; id < NW_MAX_SOCKETS; id++) {
        if (ep->sockets[id].status != NW_STATUS_FREE) {
            nw_upkeep(ep, id, now);
        }
    }
}

// ---------------------------------------------------------------- connecting

void nw_ConnectToServer(int *socket_out, const net_addr *server)
{
    tsnet_endpoint *ep = Tsnet_current;
    // Set first, so that each early return below reports failure.
    if (socket_out) {
        *socket_out = -1;
    }
    ubyte payload[NW_MAX_DATAGRAM_PAYLOAD];
    sockaddr_in from;
    int from_len = 0;
    // Empties queue 1, so that an old ACK for 322 from an earlier attempt cannot pass for the
    // answer to the new request.
    while (tsnet_read_queue(ep->send_fd, payload, (int)sizeof(payload), 0, &from, &from_len, 1) >= 0) {
    }
    if (!server || server->type != NET_TCP) {
        multi_log_printf("Unknown protocol type in nw_ConnectToServer()!\n");
        return;
    }
    if (!ep->socket_valid) {
        return;
    }
    sockaddr_in server_address;
    tsnet_addr_to_sockaddr(&server_address, server);
    if (nw_send_datagram(ep, server_address, NW_TYPE_REQUEST, NW_REQUEST_SEQ, nullptr, 0, 0.0f) < 0) {
        multi_log_printf("Unable to send UDP packet in nw_ConnectToServer()! -- %d\n", errno);
        return;
    }

    const float start = tsnet_now(ep);
    bool answered = false;
    while (!answered && tsnet_now(ep) - start < 7.0f) {
        if (ep->pump) {
            ep->pump(ep->pump_context);
        }
        TSNET_TOP_LAYER_PROCESS();
        int len;
        // Reads the queue itself instead of calling nw_WorkReliable: the server has no record yet,
        // so nw_handle_datagram would discard the ACK as coming from an unconnected peer.
        while (!answered &&
               (len = tsnet_read_queue(ep->send_fd, payload, (int)sizeof(payload), 0, &from, &from_len, 1)) >= 0) {
            // The step marks go out per datagram, not per pass: the wait
            // polls without sleeping.
            multi_log_printf("received data after select in tsnet_rel_connect_to_server()");
            if (len == 0) {
                multi_log_printf("Received 0 bytes from recvfrom() in nw_ConnectToServer().\n");
                continue;
            }
            if (len < NW_HEADER_BYTES) {
                continue;
            }
            nw_header header;
            nw_read_header(payload, &header);
            multi_log_printf("about to check ack_header.type");
            if (header.type != NW_TYPE_ACK) {
                multi_log_printf("Received something that isn't an ACK in nw_ConnectToServer().\n");
                continue;
            }
            // The length is tested first because the last condition reads bytes 10 to 13.
            // Addresses and ports are compared in network order on both sides, without conversion.
            if (len >= NW_ACK_BYTES && from.sin_addr.s_addr == server_address.sin_addr.s_addr &&
                from.sin_port == server_address.sin_port && nw_get32(payload + NW_HEADER_BYTES) == NW_REQUEST_SEQ) {
                answered = true;
            } else {
                multi_log_printf("Received out of sequence ACK in nw_ConnectToServer().\n");
            }
        }
    }
    if (!answered) {
        return;
    }

    const int id = nw_free_socket_id(ep);
    if (id < 0) {
        multi_log_printf("Out of reliable socket space in nw_ConnectToServer().\n");
        return;
    }
    reliable_socket &socket = ep->sockets[id];
    nw_clear_socket(&socket);
    socket.connection_type = NET_TCP;
    tsnet_sockaddr_to_addr(&socket.identity, server_address);
    socket.peer = server_address;
    socket.last_received = tsnet_now(ep);
    socket.status = NW_STATUS_LIMBO;
    if (socket_out) {
        *socket_out = id;
    }
    multi_log_printf("Succesfully connected to server in nw_ConnectToServer().\n");

    // From here on the endpoint counts as the connecting side. It must be set before
    // nw_WorkReliable runs below, or the record in LIMBO would be treated as one of a listening
    // side and the ACK for IAMHERE ignored.
    ep->server_socket = id;
    ep->connect_time = tsnet_now(ep);
    ep->last_iamhere = ep->connect_time;
    // Without this first IAMHERE the attempt is undone completely: id, record and server_socket
    // all go back to unconnected.
    if (nw_send_datagram(ep, socket.peer, NW_TYPE_IAMHERE, NW_IAMHERE_SEQ, nullptr, 0, 0.0f) < 0) {
        if (socket_out) {
            *socket_out = -1;
        }
        nw_clear_socket(&socket);
        ep->server_socket = -1;
        multi_log_printf("Unable to send packet in nw_ConnectToServer()\n");
        return;
    }
    socket.last_sent = tsnet_now(ep);
    const float handshake_start = tsnet_now(ep);
    // Gives the handshake 2 s and uses all of it, even when the connection is made sooner. The
    // record may still be in LIMBO afterwards; later nw_WorkReliable calls then continue the
    // handshake, so the caller has to look at nw_SocketStatus.
    while (tsnet_now(ep) - handshake_start < 2.0f) {
        if (ep->pump) {
            ep->pump(ep->pump_context);
        }
        nw_WorkReliable();
    }
}

// Hands out one finished handshake per call, lowest id first. The change to CONNECTED ensures that
// it is reported once, so a caller can repeat the call until it gives -1.
int nw_CheckListenSocket(net_addr *address)
{
    tsnet_endpoint *ep = Tsnet_current;
    for (int i = 1; i < NW_MAX_SOCKETS; i++) {
        reliable_socket &socket = ep->sockets[i];
        if (socket.status != NW_STATUS_WAITING) {
            continue;
        }
        socket.status = NW_STATUS_CONNECTED;
        multi_log_printf("New reliable connection in nw_CheckListenSocket().\n");
        if (socket.connection_type == NET_TCP && address) {
            tsnet_sockaddr_to_addr(address, socket.peer);
        }
        return i;
    }
    return -1;
}

// ---------------------------------------------------------------- messages

int nw_SendReliable(int id, const void *data, int length)
{
    if (!nw_valid_id(id)) {
        multi_log_printf("Invalid socket id passed to tsnet_rel_send() -- %d\n", id);
        return -1;
    }
    tsnet_endpoint *ep = Tsnet_current;
    // Runs before the status and slot tests, so that ACKs already received free their slots and a
    // timeout is noticed.
    nw_WorkReliable();
    reliable_socket &socket = ep->sockets[id];
    if (socket.status != NW_STATUS_CONNECTED) {
        multi_log_printf("Can't send packet because of status %d in nw_SendReliable(). socket = %d\n",
                         socket.status, id);
        return -1;
    }
    if (length < 0 || length > NW_MAX_MESSAGE || (length > 0 && !data)) {
        multi_log_printf("Message of %d bytes refused by nw_SendReliable(). socket = %d\n", length, id);
        return -1;
    }
    nw_send_slot *slot = nullptr;
    for (nw_send_slot &candidate : socket.send) {
        if (!candidate.buffer) {
            slot = &candidate;
            break;
        }
    }
    // All 150 messages are still unacknowledged. Nothing was stored and no number used, so the
    // same message can be offered again later.
    if (!slot) {
        multi_log_printf("TSNET RELIABLE SEND BUFFER OVERRUN. socket = %d\n", id);
        return 0;
    }
    ubyte *buffer = (ubyte *)malloc(NW_MAX_MESSAGE);
    if (!buffer) {
        return 0;
    }
    if (length > 0) {
        // The slot needs its own copy: resends happen long after the caller may have reused its
        // data.
        memcpy(buffer, data, (size_t)length);
    }
    slot->buffer = buffer;
    slot->len = length;
    slot->seq = socket.send_seq;
    const float now = tsnet_now(ep);
    const int result = nw_send_datagram(ep, socket.peer, NW_TYPE_DATA, slot->seq, buffer, length, now);
    slot->time = nw_would_block(result) ? now - 3.0f : now;
    // Advances even if the transmission failed, because the message now sits in its slot and
    // nw_upkeep sends it again. Wraps from 65535 to 0.
    socket.send_seq++;
    return result;
}

// Delivers strictly in sequence, one message per call. With 5 expected and 6 and 7 held, it
// returns 0 until 5 arrives; three calls then give 5, 6 and 7. No size is passed, so the buffer
// needs room for NW_MAX_MESSAGE bytes.
int nw_ReceiveReliable(int id, ubyte *buffer)
{
    if (!nw_valid_id(id)) {
        multi_log_printf("Invalid socket id passed to nw_NewReceiveReliable() -- %d\n", id);
        return -1;
    }
    tsnet_endpoint *ep = Tsnet_current;
    nw_WorkReliable();
    reliable_socket &socket = ep->sockets[id];
    if (socket.status != NW_STATUS_CONNECTED && socket.status != NW_STATUS_LIMBO) {
        multi_log_printf("Can't receive packet because it isn't connected in nw_ReceiveReliable(). socket = %d\n",
                         id);
        return 0;
    }
    for (nw_recv_slot &slot : socket.recv) {
        if (slot.buffer && slot.seq == socket.expected_seq) {
            const int len = slot.len;
            // With a null buffer the message is still consumed and its length returned.
            if (buffer && len > 0) {
                memcpy(buffer, slot.buffer, (size_t)len);
            }
            free(slot.buffer);
            slot.buffer = nullptr;
            slot.len = 0;
            // Also moves the receive window on by one, so a number that was just too far ahead can
            // now be stored.
            socket.expected_seq++;
            return len;
        }
    }
    return 0;
}

void nw_CloseSocket(int id)
{
    if (!nw_valid_id(id)) {
        multi_log_printf("Invalid socket id passed to nw_NewCloseSocket() -- %d\n", id);
        return;
    }
    tsnet_endpoint *ep = Tsnet_current;
    reliable_socket &socket = ep->sockets[id];
    multi_log_printf("Closing socket %d\n", id);
    // Closing the connection to the server turns the endpoint back into a listening side.
    if (ep->server_socket == id) {
        ep->server_socket = -1;
    }
    if (socket.connection_type == NET_TCP) {
        // Must precede the clearing below, which erases the peer's address.
        nw_send_datagram(ep, socket.peer, NW_TYPE_CLOSE, NW_REQUEST_SEQ, nullptr, 0, 0.0f);
    } else {
        multi_log_printf("Unknown protocol type in nw_CloseSocket()!\n");
    }
    // Discards received messages not yet read and sent ones not yet acknowledged.
    nw_clear_socket(&socket);
}

int nw_SocketStatus(int id)
{
    if (!nw_valid_id(id)) {
        return -1;
    }
    return Tsnet_current->sockets[id].status;
}

// Restarts the silence limit that nw_upkeep measures from last_received. It does not extend the
// connecting side's handshake, which counts from connect_time.
void nw_RefreshReceiveTime(int id)
{
    if (!nw_valid_id(id)) {
        return;
    }
    Tsnet_current->sockets[id].last_received = tsnet_now(Tsnet_current);
}

int nw_ReliableTimeout()
{
    return Tsnet_current->reliable_timeout_s;
}
