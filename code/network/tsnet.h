/*
 * The socket layer: the one UDP socket of all game traffic.
 *
 * Datagrams carry a marker byte first; the layer pulls what the operating
 * system holds into five receive queues by marker (0 unreliable game
 * packets, 1 the reliable layer, 2 to 4 kept and never read, 5 and above
 * dropped) and hands them out per queue in arrival order.
 *
 * Invariants callers rely on:
 * - Nothing blocks: every socket test is a select with a zero time-out.
 * - Failures come back as return values (0 or -1) with a line in
 *   "multi.log"; nothing stops the program.
 * - Senders are net_addr records of NET_TCP with the IPv4 address in the
 *   first four address bytes and the port in host order.
 * - Main thread only.
 */
#ifndef NETWORK_TSNET_H
#define NETWORK_TSNET_H

#include "globalincs/pstypes.h"

#include <netinet/in.h>

// Protocols of network_settings and net_addr.
#define NET_TCP 1
#define NET_IPX 2

#define TSNET_DEFAULT_PORT 7808
// Largest datagram on the wire: the marker and up to 679 payload bytes.
#define TSNET_MAX_DATAGRAM 680
#define TSNET_NUM_QUEUES 5
#define TSNET_QUEUE_BUFFERS 75

// A network address: 16 bytes.
struct net_addr {
    uint type;       // NET_TCP
    ubyte net_id[4];
    ubyte addr[6];   // IPv4 address in the first four bytes
    ushort port;     // host order
};

// Starts the layer on the port (outside 1024..65534: 7808); the protocol is
// not used. Logs and does nothing while the layer runs.
void tsnet_init(int protocol, int port);

// Closes the layer (program exit): the game socket and every reliable
// socket. Nothing when the layer does not run.
void tsnet_shutdown();

// Readiness of networking: 0 running (or never started), -2 while the layer
// starts, -3 when its start-up found no usable socket.
int tsnet_network_status_code();

// 1 while the socket layer runs on TCP/IP; IPX is never started (always 0).
extern int Tsnet_tcp_available;
extern int Tsnet_ipx_available;

// Selects the protocol (1 TCP/IP only), fixes the own address (the
// setting CustomIP of section "Network" when it is a valid dotted address)
// and starts reading. 1 on success, 0 otherwise.
int tsnet_use_protocol(int protocol);

// Whether networking allows a join: always 1 (the join screen asks it
// before it sends a join request).
int tsnet_network_ok();

// Moves what waits in the operating system into the queues: at most the
// queues' total of datagrams per call, so a flood cannot hold the caller.
void TSNET_TOP_LAYER_PROCESS();

// Takes the oldest datagram of queue 0: copies its payload into buffer
// (room for TSNET_MAX_DATAGRAM bytes) and fills sender (may be null).
// Returns the payload length, 0 when the queue is empty.
int tsnet_read_unreliable(ubyte *buffer, net_addr *sender);

// Takes the oldest datagram of a queue: copies at most maximum bytes of
// its payload, fills the sender (may be null) as an IPv4 socket address
// with its length. The copied length, or -1 when the queue number is bad
// or the queue is empty.
int tsnet_read_queue(int socket, ubyte *buffer, int maximum, int flags, sockaddr_in *sender, int *sender_len,
                     int queue);

// Discards everything in queue 0.
void tsnet_drain_unreliable();

// Sends marker 0 and length bytes to one address. 1 when the operating
// system took the datagram; 0 when refused (not running, own or zero
// address, port 0, bad length) or the send failed.
int tsnet_send(const net_addr *address, const void *data, int length);

// Sends the same datagram to the broadcast address on the port of address
// (the caller's record is not changed). The send's result, or 0.
int tsnet_broadcast(const net_addr *address, const void *data, int length);

// The dotted form of an address into text (room for 32 characters);
// "[no networking]" when the layer does not run. Returns text.
char *tsnet_addr_to_text(char *text, const net_addr *address);

// Parses "host" or "host:port" into address (a dotted address or a host
// name, whose first IPv4 address is taken). 1 on success; 0 when the layer
// does not run (address untouched) or the host cannot be resolved (logged;
// the address bytes are left 0, which tsnet_send refuses).
int tsnet_text_to_addr(net_addr *address, const char *text);

// 1 when the address bytes (not the port, not the type) are equal.
int tsnet_addr_equal(const net_addr *a, const net_addr *b);

// 1 for four '.'-separated numbers 0..255, not all zero.
int tsnet_dotted_quad_valid(const char *text);
// 1 when the text before its last ':' is a valid dotted address or a host
// name that resolves.
int tsnet_host_text_valid(const char *text);

// The address datagrams from this machine carry (CustomIP, else 0.0.0.0),
// with the game port.
const net_addr *tsnet_own_address();

#endif
