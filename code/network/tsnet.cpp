/*
 * Carries the game's datagrams over one non-blocking IPv4 UDP socket per endpoint; the functions
 * without an endpoint parameter work on the one Tsnet_current points to. tsnet_init opens and
 * binds the socket, but nothing is sent or received until tsnet_use_protocol has set send_fd and
 * the own address. The first byte of a datagram is a marker naming a queue:
 * TSNET_TOP_LAYER_PROCESS pulls what has arrived into the queues, and the read functions take it
 * out again in arrival order. Sends are checked, given marker 0 and passed through tsnet_transmit
 * to the endpoint's link or to the socket. tsnet_shutdown closes the socket, after which
 * tsnet_init can start the endpoint again.
 */
#include "network/tsnet.h"

#include "cmdline/cmdline.h"
#include "localization/localize.h"
#include "network/multi_log.h"
#include "network/tsnet_internal.h"
#include "osapi/osregistry.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

// Follows the default endpoint only: tsnet_init and tsnet_shutdown leave it alone when they run on
// another one.
int Tsnet_tcp_available = 0;
int Tsnet_ipx_available = 0;

// The function-local static creates the default endpoint at the first call, so code that runs
// during static initialisation, such as the initialiser of Tsnet_current, gets a complete endpoint
// whatever the order.
static tsnet_endpoint *tsnet_make_default()
{
    static tsnet_endpoint *endpoint = tsnet_endpoint_create();
    return endpoint;
}

tsnet_endpoint *Tsnet_current = tsnet_make_default();

tsnet_endpoint *tsnet_default_endpoint()
{
    return tsnet_make_default();
}

// Makes an endpoint current, with null standing for the default one, so Tsnet_current is not left
// null. The previous endpoint is returned so that a caller can switch for a few calls and then
// select it again.
tsnet_endpoint *tsnet_select(tsnet_endpoint *endpoint)
{
    tsnet_endpoint *old = Tsnet_current;
    Tsnet_current = endpoint ? endpoint : tsnet_default_endpoint();
    return old;
}

// A sequence of -1 marks a buffer as free, and an oldest of -1 marks a queue that has had no
// datagram since it was emptied. Unread datagrams are dropped.
static void tsnet_empty_queues(tsnet_endpoint *ep)
{
    for (tsnet_packet_queue &queue : ep->queues) {
        for (tsnet_packet_buffer &buffer : queue.buffers) {
            buffer.sequence = -1;
            buffer.len = 0;
        }
        queue.next_sequence = 0;
        queue.oldest = -1;
        queue.newest = -1;
    }
}

tsnet_endpoint *tsnet_endpoint_create()
{
    tsnet_endpoint *ep = new tsnet_endpoint();
    memset(ep->sockets, 0, sizeof(ep->sockets));
    // Descriptors start at -1 because 0 is a valid descriptor; the checks for a usable socket test
    // for below 0.
    ep->socket_fd = -1;
    ep->send_fd = -1;
    ep->server_socket = -1;
    // Kept in host byte order; tsnet_broadcast converts it.
    ep->broadcast_ip = INADDR_BROADCAST;
    ep->reliable_timeout_s = 30;
    tsnet_empty_queues(ep);
    return ep;
}

// Releases an endpoint from tsnet_endpoint_create; null is ignored. The socket is closed here
// directly, without the step-by-step close of the reliable sockets that tsnet_shutdown makes.
void tsnet_endpoint_destroy(tsnet_endpoint *endpoint)
{
    if (!endpoint) {
        return;
    }
    if (endpoint->socket_fd >= 0) {
        close(endpoint->socket_fd);
    }
    nw_clear_all(endpoint);
    // The default endpoint takes over before the delete, so that Tsnet_current does not point to
    // freed memory.
    if (Tsnet_current == endpoint) {
        tsnet_select(nullptr);
    }
    delete endpoint;
}

// Seconds from the endpoint's own clock when it has one, otherwise from the shared clock, so
// endpoints can run on different times.
float tsnet_now(const tsnet_endpoint *endpoint)
{
    net_clock *clock = endpoint->clock ? endpoint->clock : net_clock_get();
    return clock->seconds();
}

// The address bytes stay in network order while the port is turned to host order. Clearing first
// leaves the last two of the six address bytes 0, which matters because comparisons cover all six.
void tsnet_sockaddr_to_addr(net_addr *out, const sockaddr_in &from)
{
    memset(out, 0, sizeof(*out));
    out->type = NET_TCP;
    memcpy(out->addr, &from.sin_addr.s_addr, 4);
    out->port = ntohs(from.sin_port);
}

void tsnet_addr_to_sockaddr(sockaddr_in *out, const net_addr *address)
{
    memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    memcpy(&out->sin_addr.s_addr, address->addr, 4);
    out->sin_port = htons(address->port);
}

// ---------------------------------------------------------------- start-up

static void tsnet_set_socket_options(tsnet_endpoint *ep, int sock)
{
    int on = 1;
    // Only records whether the system allows broadcasts; tsnet_init and tsnet_use_protocol copy it
    // to can_broadcast, which tsnet_broadcast tests.
    ep->broadcast_capable = setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0 ? 1 : 0;

    int size = TSNET_SOCKET_BUFFER_BYTES;
    socklen_t len = sizeof(size);
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    // The system may grant another size than the one asked for, so the size in force is read back
    // for the log. Starting from 0 keeps the requested size from being logged as granted if the
    // read fails.
    size = 0;
    getsockopt(sock, SOL_SOCKET, SO_RCVBUF, &size, &len);
    multi_log_printf("Receive buffer set to %d\n", size);

    size = TSNET_SOCKET_BUFFER_BYTES;
    len = sizeof(size);
    setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    size = 0;
    getsockopt(sock, SOL_SOCKET, SO_SNDBUF, &size, &len);
    multi_log_printf("Send buffer set to %d\n", size);
}

// Returns 1 with socket_fd set, or 0 with the system's error in last_error. socket_fd is stored
// only at the end, so a failed bind, which closes the descriptor, leaves no closed descriptor in
// the endpoint.
static int tsnet_open_game_socket(tsnet_endpoint *ep)
{
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0) {
        ep->last_error = errno;
        multi_log_printf("Error on TCP startup %d\n", ep->last_error);
        return 0;
    }
    // Non-blocking, so that a receive after a misleading select result returns at once instead of
    // stopping the game.
    const int flags = fcntl(sock, F_GETFL, 0);
    fcntl(sock, F_SETFL, flags | O_NONBLOCK);

    multi_log_printf("tsnet_get_ip() reports IP : %s\n", "0.0.0.0");

    sockaddr_in local;
    memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(ep->port);
    if (bind(sock, (const sockaddr *)&local, sizeof(local)) != 0) {
        ep->last_error = errno;
        multi_log_printf("Couldn't bind TCP socket (%d)! Invalidating TCP\n", ep->last_error);
        close(sock);
        return 0;
    }
    tsnet_set_socket_options(ep, sock);
    ep->socket_fd = sock;
    return 1;
}

// Starts the current endpoint. Only a running endpoint is skipped, so a call after a failed start
// or a shutdown tries again. The result is left in network_status: running, or no protocol when
// the socket could not be opened.
void tsnet_init(int protocol, int port)
{
    (void)protocol;
    tsnet_endpoint *ep = Tsnet_current;
    if (ep->network_status == NETWORK_STATUS_RUNNING) {
        multi_log_printf("Skipping tsnet_init() because network already running");
        return;
    }
    ep->connection_type = 3;
    ep->network_status = NETWORK_STATUS_STARTING;
    // Ports outside 1024 to 65534 give the default port: 80 and 65535 are both replaced, 7000 is
    // kept.
    ep->port = (ushort)((port >= 1024 && port <= 65534) ? port : TSNET_DEFAULT_PORT);

    ep->socket_valid = 1;
    if (!tsnet_open_game_socket(ep)) {
        multi_log_printf("Error on TCP startup %d\n", ep->last_error);
        ep->socket_valid = 0;
    }

    nw_clear_all(ep);
    ep->server_socket = -1;

    if (!ep->socket_valid) {
        ep->network_status = NETWORK_STATUS_NO_PROTOCOL;
        multi_log_printf("No protocol in tsnet_init()!");
    }

    // A timeout below 1 second from the command line counts as not given, and 30 seconds apply.
    ep->reliable_timeout_s = Cmdline_timeout >= 1 ? Cmdline_timeout : 30;

    if (ep->network_status != NETWORK_STATUS_NO_PROTOCOL) {
        ep->network_status = NETWORK_STATUS_RUNNING;
        ep->can_broadcast = ep->broadcast_capable;
        // Datagrams left from an earlier run must not be read in the new one.
        tsnet_empty_queues(ep);
    }
    if (ep == tsnet_default_endpoint()) {
        Tsnet_tcp_available = ep->network_status == NETWORK_STATUS_RUNNING ? 1 : 0;
    }
}

// Negative codes exist only for a start in progress and a missing protocol; the other statuses,
// shut down included, answer 0.
int tsnet_network_status_code()
{
    switch (Tsnet_current->network_status) {
    case NETWORK_STATUS_STARTING: return -2;
    case NETWORK_STATUS_NO_PROTOCOL: return -3;
    default: return 0;
    }
}

int tsnet_network_ok()
{
    return 1;
}

// Needs a running endpoint, so tsnet_init comes first. Returns 1 once datagrams can flow, or 0
// when the protocol is not NET_TCP, the network is not running or the socket's name cannot be
// read.
int tsnet_use_protocol(int protocol)
{
    tsnet_endpoint *ep = Tsnet_current;
    // Cleared before the checks, so a refused call leaves no own address and no permission to
    // broadcast.
    memset(&ep->own_addr, 0, sizeof(ep->own_addr));
    ep->can_broadcast = 0;
    multi_log_printf("In tsnet_use_protocol()");

    if (protocol != NET_TCP) {
        return 0;
    }
    if (ep->network_status != NETWORK_STATUS_RUNNING) {
        multi_log_printf("Network_status != NETWORK_STATUS_RUNNING in NET_TCP in tsnet_use_protocol()");
        return 0;
    }
    // Sending and receiving both use send_fd, so this line is what opens the endpoint for traffic.
    ep->send_fd = ep->socket_fd;
    ep->can_broadcast = ep->broadcast_capable;
    if (ep->can_broadcast) {
        multi_log_printf("Tsnet : TCP broadcast\n");
    }

    sockaddr_in bound;
    socklen_t bound_len = sizeof(bound);
    if (getsockname(ep->send_fd, (sockaddr *)&bound, &bound_len) != 0) {
        ep->last_error = errno;
        multi_log_printf("Unable to get sock name for TCP unreliable socket (%d)\n", ep->last_error);
        return 0;
    }

    // A valid custom address is also the source of every datagram sent, so
    // that instances on one machine (each with its own loopback address)
    // are told apart by their peers; the socket stays bound to every
    // interface, so broadcasts still arrive.
    ep->source_ip = 0;
    const char *custom = settings_read_string("Network", "CustomIP", nullptr);
    if (custom && *custom) {
        if (tsnet_dotted_quad_valid(custom)) {
            in_addr ip;
            if (inet_aton(custom, &ip)) {
                bound.sin_addr = ip;
                // Held in network byte order, ready for the packet header; 0 leaves the choice of
                // source address to the system.
                ep->source_ip = ip.s_addr;
            }
        } else {
            multi_log_printf("WARNING  =>  tsnet_get_ip() custom IP is invalid: %s\n", custom);
        }
    }

    memset(&ep->own_addr, 0, sizeof(ep->own_addr));
    ep->own_addr.type = NET_TCP;
    memcpy(ep->own_addr.addr, &bound.sin_addr.s_addr, 4);
    ep->own_addr.port = ep->port;
    multi_log_printf("Tsnet using - NET_TCP\n");
    ep->protocol_in_use = NET_TCP;
    return 1;
}

const net_addr *tsnet_own_address()
{
    return &Tsnet_current->own_addr;
}

// ---------------------------------------------------------------- queues

static int tsnet_readable(tsnet_endpoint *ep, int *error)
{
    // The zero timeout makes this a poll: 1 when a datagram waits, 0 when none does, -1 with the
    // error code on failure. The set is built anew for each call because select overwrites it.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(ep->send_fd, &set);
    timeval zero = {0, 0};
    const int result = select(ep->send_fd + 1, &set, nullptr, nullptr, &zero);
    if (result < 0) {
        *error = errno;
        return -1;
    }
    return result > 0 ? 1 : 0;
}

// Moves waiting datagrams from the socket to the queues of the current endpoint. The read
// functions look only at the queues, so nothing new reaches them until this has run.
void TSNET_TOP_LAYER_PROCESS()
{
    tsnet_endpoint *ep = Tsnet_current;
    if (ep->network_status != NETWORK_STATUS_RUNNING) {
        multi_log_printf("Network ==> socket not inited in TSNET_TOP_LAYER_PROCESS\n");
        return;
    }
    // Bounded, so that a flood of datagrams cannot keep the main thread
    // here: what is left waits for the next call.
    for (int pulled = 0; pulled < TSNET_PULL_LIMIT; pulled++) {
        if (ep->send_fd < 0 || ep->protocol_in_use != NET_TCP) {
            return;
        }
        int error = 0;
        const int readable = tsnet_readable(ep, &error);
        if (readable < 0) {
            multi_log_printf("Error %d doing a socket select on read\n", error);
            return;
        }
        if (readable == 0) {
            return;
        }
        ubyte datagram[TSNET_MAX_DATAGRAM];
        sockaddr_in from;
        socklen_t from_len = sizeof(from);
        const ssize_t got = recvfrom(ep->send_fd, datagram, sizeof(datagram), 0, (sockaddr *)&from, &from_len);
        if (got < 0) {
            // select can report a datagram that the system then discards, for example for a bad
            // checksum; that is an ordinary end of the pull and is not logged.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            }
            multi_log_printf("Socket error on socket_get_data()");
            return;
        }
        // The result is ignored: a malformed datagram, or one whose queue is full, is dropped and
        // the pull goes on.
        tsnet_queue_datagram(ep, datagram, (int)got, from);
    }
}

// Files one datagram under the queue its first byte names; 1 when stored, 0 when dropped. For
// example, 5 bytes starting with marker 0 become a payload of 4 bytes in queue 0, where
// tsnet_read_unreliable finds it.
int tsnet_queue_datagram(tsnet_endpoint *ep, const ubyte *datagram, int len, const sockaddr_in &from)
{
    // A datagram needs its marker and at least one payload byte.
    if (len < 2 || len > TSNET_MAX_DATAGRAM) {
        return 0;
    }
    const int marker = datagram[0];
    if (marker >= TSNET_NUM_QUEUES) {
        return 0;
    }
    tsnet_packet_queue &queue = ep->queues[marker];
    tsnet_packet_buffer *slot = nullptr;
    for (tsnet_packet_buffer &buffer : queue.buffers) {
        if (buffer.sequence == -1) {
            slot = &buffer;
            break;
        }
    }
    // With every buffer taken the new datagram is the one lost; those already waiting keep their
    // place.
    if (!slot) {
        multi_log_printf("WARNING - Buffer overrun in tsnet\n");
        return 0;
    }
    // The marker is not stored, so the length is one less than the datagram's and at least 1.
    // Readers rely on this when they take 0 for an empty queue.
    slot->len = len - 1;
    memcpy(slot->data, datagram + 1, (size_t)slot->len);
    tsnet_sockaddr_to_addr(&slot->from, from);
    // Sequence numbers carry the arrival order, since buffers are reused in whatever order they
    // come free. Three datagrams get 0, 1 and 2, leaving oldest 0 and newest 2. After three reads
    // oldest is 3, beyond newest, which means empty; the next datagram gets 3 and is found without
    // resetting oldest.
    slot->sequence = queue.next_sequence;
    queue.newest = queue.next_sequence;
    queue.next_sequence++;
    if (queue.oldest == -1) {
        queue.oldest = slot->sequence;
    }
    return 1;
}

// The oldest unread buffer of a queue, or null.
static tsnet_packet_buffer *tsnet_oldest(tsnet_packet_queue &queue)
{
    // Covers both kinds of empty queue: never filled, and read to the end so that oldest has
    // passed newest.
    if (queue.oldest == -1 || queue.oldest > queue.newest) {
        return nullptr;
    }
    for (tsnet_packet_buffer &buffer : queue.buffers) {
        if (buffer.sequence == queue.oldest) {
            return &buffer;
        }
    }
    return nullptr;
}

// Takes the oldest payload from queue 0 and returns its length, or 0 when none waits. No size is
// passed, so the buffer must hold the largest payload, TSNET_MAX_DATAGRAM - 1 bytes. A null buffer
// discards the payload, and a null sender is allowed.
int tsnet_read_unreliable(ubyte *buffer, net_addr *sender)
{
    tsnet_packet_queue &queue = Tsnet_current->queues[0];
    tsnet_packet_buffer *oldest = tsnet_oldest(queue);
    if (!oldest) {
        return 0;
    }
    const int len = oldest->len;
    if (buffer) {
        memcpy(buffer, oldest->data, (size_t)len);
    }
    if (sender) {
        *sender = oldest->from;
    }
    // Frees the buffer and moves on to the next sequence number; both are needed, or the next read
    // would look for a datagram that is gone.
    oldest->sequence = -1;
    queue.oldest++;
    return len;
}

// Reads any queue in the manner of a socket receive: -1 means an empty queue or a bad queue
// number, and the sender comes back as a socket address. The socket and flags arguments have no
// effect.
int tsnet_read_queue(int socket, ubyte *buffer, int maximum, int flags, sockaddr_in *sender, int *sender_len,
                     int queue_number)
{
    (void)socket;
    (void)flags;
    if (queue_number < 0 || queue_number >= TSNET_NUM_QUEUES) {
        return -1;
    }
    tsnet_packet_queue &queue = Tsnet_current->queues[queue_number];
    tsnet_packet_buffer *oldest = tsnet_oldest(queue);
    if (!oldest) {
        return -1;
    }
    int len = oldest->len;
    // A payload longer than the maximum is cut and its rest lost, because the buffer is freed
    // below all the same: with 300 bytes waiting and a maximum of 100, 100 are returned and the
    // other 200 cannot be read later.
    if (len > maximum) {
        len = maximum < 0 ? 0 : maximum;
    }
    if (buffer && len > 0) {
        memcpy(buffer, oldest->data, (size_t)len);
    }
    if (sender) {
        tsnet_addr_to_sockaddr(sender, &oldest->from);
    }
    if (sender_len) {
        *sender_len = (int)sizeof(sockaddr_in);
    }
    oldest->sequence = -1;
    queue.oldest++;
    return len;
}

// Discards what is already in queue 0. Datagrams still waiting in the socket are untouched and
// arrive with the next pull.
void tsnet_drain_unreliable()
{
    ubyte buffer[TSNET_MAX_DATAGRAM];
    while (tsnet_read_unreliable(buffer, nullptr) > 0) {
    }
}

// ---------------------------------------------------------------- sending

int tsnet_raw_send(tsnet_endpoint *ep, const ubyte *data, int len, const sockaddr_in &to)
{
    // Sets errno itself because no system call has run, so that callers find a reason as after a
    // failed send.
    if (ep->send_fd < 0) {
        errno = EBADF;
        return -1;
    }
    iovec iov;
    iov.iov_base = const_cast<ubyte *>(data);
    iov.iov_len = (size_t)len;
    msghdr msg;
    memset(&msg, 0, sizeof(msg));
    msg.msg_name = const_cast<sockaddr_in *>(&to);
    msg.msg_namelen = sizeof(to);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Ancillary data is read through cmsghdr pointers, so the byte array needs that type's
    // alignment. It is attached only when a source address is set.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    if (ep->source_ip) {
        memset(control, 0, sizeof(control));
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        cmsghdr *header = CMSG_FIRSTHDR(&msg);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info;
        memset(&info, 0, sizeof(info));
        // ipi_spec_dst is the local address the datagram leaves from. The interface index stays 0,
        // so the routing table still chooses the interface.
        info.ipi_spec_dst.s_addr = ep->source_ip;
        memcpy(CMSG_DATA(header), &info, sizeof(info));
    }
    const ssize_t sent = sendmsg(ep->send_fd, &msg, 0);
    return sent < 0 ? -1 : (int)sent;
}

// The point where a link can take over an endpoint's traffic: with a link set, the datagram goes
// to it and not to the socket. The data already includes the marker byte here.
int tsnet_transmit(tsnet_endpoint *ep, const ubyte *data, int len, const sockaddr_in &to)
{
    if (ep->link) {
        return ep->link->transmit(ep, data, len, to);
    }
    return tsnet_raw_send(ep, data, len, to);
}

static const ubyte Tsnet_zero_addr[6] = {0, 0, 0, 0, 0, 0};

// Sends a payload to the receiver's queue 0 from the current endpoint. Returns 1 when it was
// handed on and 0 when it was refused or failed; 1 does not mean that it arrived.
int tsnet_send(const net_addr *address, const void *data, int length)
{
    tsnet_endpoint *ep = Tsnet_current;
    if (ep->network_status != NETWORK_STATUS_RUNNING) {
        multi_log_printf("Network ==> Socket not inited in tsnet_send\n");
        return 0;
    }
    // The limit is one byte under the datagram size to leave room for the marker. Null data is
    // accepted only with a length of 0.
    if (!address || length < 0 || length > TSNET_MAX_DATAGRAM - 1 || (length > 0 && !data)) {
        return 0;
    }
    // An endpoint does not send to itself. All six address bytes are compared but not the port, so
    // any port at the own address is refused.
    if (memcmp(address->addr, ep->own_addr.addr, 6) == 0) {
        return 0;
    }
    if (memcmp(address->addr, Tsnet_zero_addr, 6) == 0) {
        multi_log_printf("Network ==> send to address is 0 in tsnet_send\n");
        return 0;
    }
    if (address->port == 0) {
        multi_log_printf("Network ==> destination port %d invalid in tsnet_send\n", 0);
        return 0;
    }
    if (ep->send_fd < 0) {
        return 0;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(ep->send_fd, &set);
    timeval zero = {0, 0};
    const int writable = select(ep->send_fd + 1, nullptr, &set, nullptr, &zero);
    if (writable < 0) {
        multi_log_printf("Error on blocking select for write %d\n", errno);
        return 0;
    }
    // A socket that cannot take data now means the datagram is dropped, not waited for, so a full
    // send buffer does not hold up the frame.
    if (writable == 0 || address->type != NET_TCP) {
        return 0;
    }
    ubyte datagram[TSNET_MAX_DATAGRAM];
    datagram[0] = 0;
    if (length > 0) {
        memcpy(datagram + 1, data, (size_t)length);
    }
    sockaddr_in to;
    tsnet_addr_to_sockaddr(&to, address);
    return tsnet_transmit(ep, datagram, length + 1, to) >= 0 ? 1 : 0;
}

// Only the type and port of the given address are used; its address bytes are replaced by the
// endpoint's broadcast address. The send then goes through the checks of tsnet_send.
int tsnet_broadcast(const net_addr *address, const void *data, int length)
{
    tsnet_endpoint *ep = Tsnet_current;
    if (ep->network_status != NETWORK_STATUS_RUNNING) {
        multi_log_printf("Network ==> Socket not inited in tsnet_broadcast\n");
        return 0;
    }
    if (!ep->can_broadcast) {
        multi_log_printf("Cannot broadcast -- returning without doing anything\n");
        return 0;
    }
    if (!address || (address->type != 1 && address->type != 2)) {
        return 0;
    }
    net_addr target = *address;
    memset(target.addr, 0, sizeof(target.addr));
    // Network order puts the first part of the address in the first byte: 0xC0A801FF is stored as
    // 192, 168, 1, 255.
    const uint32_t broadcast = htonl(ep->broadcast_ip);
    memcpy(target.addr, &broadcast, 4);
    if (ep->broadcast_ip == INADDR_BROADCAST) {
        // For the general broadcast address all six bytes become 255, not just the four of the
        // IPv4 address.
        memset(target.addr, 0xFF, sizeof(target.addr));
    }
    return tsnet_send(&target, data, length);
}

// ---------------------------------------------------------------- addresses

char *tsnet_addr_to_text(char *text, const net_addr *address)
{
    if (!text) {
        return text;
    }
    if (Tsnet_current->network_status != NETWORK_STATUS_RUNNING || !address) {
        strcpy(text, XSTR("[no networking]", 910));
        return text;
    }
    if (address->type == NET_TCP) {
        sprintf(text, "%d.%d.%d.%d", address->addr[0], address->addr[1], address->addr[2], address->addr[3]);
    } else {
        text[0] = '\0';
    }
    return text;
}

// The first IPv4 address of a host name; 0 when it does not resolve.
static int tsnet_resolve(const char *host, in_addr *out)
{
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    // Only IPv4 is asked for, since an address has room for nothing longer. The lookup can block
    // the calling thread until the resolver answers or gives up.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        return 0;
    }
    int ok = 0;
    for (addrinfo *entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            *out = ((const sockaddr_in *)entry->ai_addr)->sin_addr;
            ok = 1;
            break;
        }
    }
    // The list belongs to this function and is freed whether or not an entry was used; the address
    // has been copied out by then.
    freeaddrinfo(found);
    return ok;
}

#define TSNET_TEXT_MAX 256

int tsnet_text_to_addr(net_addr *address, const char *text)
{
    if (Tsnet_current->network_status != NETWORK_STATUS_RUNNING || !address || !text) {
        return 0;
    }
    char host[TSNET_TEXT_MAX];
    strncpy(host, text, sizeof(host) - 1);
    host[sizeof(host) - 1] = '\0';
    char *colon = strrchr(host, ':');
    const char *port_text = nullptr;
    if (colon) {
        *colon = '\0';
        port_text = colon + 1;
    }
    int result = 1;
    if (address->type == NET_TCP) {
        in_addr ip;
        ip.s_addr = 0;
        // Numeric addresses are tried first, so they need no name lookup.
        if (tsnet_dotted_quad_valid(host)) {
            inet_aton(host, &ip);
        } else if (!tsnet_resolve(host, &ip)) {
            // A mistyped server must not become the broadcast address: the
            // address stays 0, which every send refuses.
            multi_log_printf("Unable to resolve host name %s\n", host);
            ip.s_addr = 0;
            result = 0;
        }
        memcpy(address->addr, &ip.s_addr, 4);
        // tsnet_send and tsnet_addr_equal compare six bytes, so leftovers in the last two would
        // make equal IPv4 addresses differ.
        address->addr[4] = 0;
        address->addr[5] = 0;
    }
    if (port_text) {
        address->port = (ushort)atoi(port_text);
    }
    return result;
}

// Compares the address bytes only: two programs at one address with different ports count as
// equal. A null on either side is never equal, not even to another null.
int tsnet_addr_equal(const net_addr *a, const net_addr *b)
{
    if (!a || !b) {
        return 0;
    }
    return memcmp(a->addr, b->addr, sizeof(a->addr)) == 0 ? 1 : 0;
}

int tsnet_dotted_quad_valid(const char *text)
{
    if (!text) {
        return 0;
    }
    int values[4];
    int count = 0;
    const char *p = text;
    for (;;) {
        const char *end = strchr(p, '.');
        const size_t len = end ? (size_t)(end - p) : strlen(p);
        char part[16];
        // Tested before the part is stored, so a fifth part cannot run past the four values and a
        // long one cannot overrun the copy.
        if (count == 4 || len >= sizeof(part)) {
            return 0;
        }
        memcpy(part, p, len);
        part[len] = '\0';
        values[count++] = atoi(part);
        if (!end) {
            break;
        }
        p = end + 1;
    }
    if (count != 4) {
        return 0;
    }
    int all_zero = 1;
    for (int value : values) {
        if (value < 0 || value > 255) {
            return 0;
        }
        if (value != 0) {
            all_zero = 0;
        }
    }
    return all_zero ? 0 : 1;
}

// Tells whether the host part of a text can be used, with any port after the last colon ignored. A
// name that is not numeric is looked up, so the call can block as tsnet_text_to_addr can.
int tsnet_host_text_valid(const char *text)
{
    if (!text) {
        return 0;
    }
    char host[TSNET_TEXT_MAX];
    strncpy(host, text, sizeof(host) - 1);
    host[sizeof(host) - 1] = '\0';
    char *colon = strrchr(host, ':');
    if (colon) {
        *colon = '\0';
    }
    if (tsnet_dotted_quad_valid(host)) {
        return 1;
    }
    in_addr ip;
    // An empty host, as in ":7000", is refused without a lookup.
    return (host[0] && tsnet_resolve(host, &ip)) ? 1 : 0;
}

// ---------------------------------------------------------------- shutdown

void tsnet_shutdown()
{
    tsnet_endpoint *ep = Tsnet_current;
    if (ep->network_status != NETWORK_STATUS_RUNNING) {
        return;
    }
    // The reliable sockets are closed while the game socket is still open and the status still
    // running, because sending is refused once either is gone.
    for (int i = 0; i < NW_MAX_SOCKETS; i++) {
        if (ep->sockets[i].status != NW_STATUS_FREE) {
            nw_CloseSocket(i);
        }
    }
    if (ep->socket_fd >= 0) {
        shutdown(ep->socket_fd, SHUT_WR);
        close(ep->socket_fd);
    }
    // Both fields held the same descriptor, so both are reset; a number left behind could later
    // belong to an unrelated file.
    ep->socket_fd = -1;
    ep->send_fd = -1;
    ep->socket_valid = 0;
    ep->protocol_in_use = 0;
    ep->network_status = NETWORK_STATUS_SHUTDOWN;
    if (ep == tsnet_default_endpoint()) {
        Tsnet_tcp_available = 0;
    }
}
