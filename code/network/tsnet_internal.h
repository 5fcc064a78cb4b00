// The socket layer's and reliable layer's state, shared by their sources,
// the test kit, the fuzz harness and the tools: no other module includes
// this header.
//
// Each endpoint is one instance of the whole layer (socket, queues, the 40
// reliable records, the server connection, its clock and broadcast
// address). The public functions act on the current endpoint, which is the
// program's one default endpoint unless a test or tool selects another.
#ifndef NETWORK_TSNET_INTERNAL_H
#define NETWORK_TSNET_INTERNAL_H

#include "network/net_clock.h"
#include "network/tsnet.h"
#include "network/tsnet_reliable.h"

#include <netinet/in.h>

// Datagrams pulled per TSNET_TOP_LAYER_PROCESS call at most.
#define TSNET_PULL_LIMIT (TSNET_NUM_QUEUES * TSNET_QUEUE_BUFFERS)
// Requested socket buffer sizes (Linux doubles them and charges overhead
// per datagram, so the design's 4096 bytes hold only a few datagrams).
#define TSNET_SOCKET_BUFFER_BYTES (256 * 1024)

#define NW_SEND_SLOTS 150
#define NW_RECV_SLOTS 150
#define NW_HEADER_BYTES 10
#define NW_ACK_BYTES (NW_HEADER_BYTES + 4)
// Largest payload the reliable layer reads from queue 1.
#define NW_MAX_DATAGRAM_PAYLOAD (NW_HEADER_BYTES + NW_MAX_MESSAGE)
#define NW_WINDOW 148
#define NW_RTT_SAMPLES 10

#define NW_TYPE_ACK 1
#define NW_TYPE_DATA 2
#define NW_TYPE_DATA_ALT 3
#define NW_TYPE_REQUEST 4
#define NW_TYPE_CLOSE 5
#define NW_TYPE_HEARTBEAT 6
#define NW_TYPE_IAMHERE 7

#define NW_REQUEST_SEQ 322
#define NW_IAMHERE_SEQ 65213

struct tsnet_packet_buffer {
    int sequence;  // arrival number, -1 free
    int len;
    net_addr from;
    ubyte data[TSNET_MAX_DATAGRAM];
};

struct tsnet_packet_queue {
    tsnet_packet_buffer buffers[TSNET_QUEUE_BUFFERS];
    int next_sequence;
    int oldest;  // -1 until the first arrival
    int newest;
};

struct nw_send_slot {
    ubyte *buffer;  // NW_MAX_MESSAGE bytes, null free
    ushort seq;
    float time;  // last transmission
    int len;
};

struct nw_recv_slot {
    ubyte *buffer;  // null free
    int len;
    ushort seq;
};

struct reliable_socket {
    nw_send_slot send[NW_SEND_SLOTS];
    nw_recv_slot recv[NW_RECV_SLOTS];
    float last_received;
    float last_sent;
    sockaddr_in peer;
    short status;
    ushort expected_seq;
    ushort send_seq;
    net_addr identity;
    ubyte connection_type;
    float rtt_samples[NW_RTT_SAMPLES];
    ubyte sample_index;
    int sample_count;
    float mean_rtt;
};

struct tsnet_endpoint;

// Where every datagram an endpoint sends goes; the tests put a lossy link
// of their own here. Returns the bytes sent or -1 with errno set, as
// tsnet_raw_send does.
class tsnet_link {
public:
    virtual ~tsnet_link() = default;
    virtual int transmit(tsnet_endpoint *endpoint, const ubyte *data, int len, const sockaddr_in &to) = 0;
};

// An endpoint's network_status.
#define NETWORK_STATUS_NOT_INITIALIZED 0
#define NETWORK_STATUS_SHUTDOWN 1
#define NETWORK_STATUS_STARTING 2
#define NETWORK_STATUS_NO_PROTOCOL 3
#define NETWORK_STATUS_RUNNING 5

struct tsnet_endpoint {
    int network_status;  // NETWORK_STATUS_
    int connection_type;
    int socket_fd;  // -1 none
    int send_fd;    // -1 until tsnet_use_protocol
    ushort port;
    int socket_valid;
    int can_broadcast;
    int broadcast_capable;  // the option could be set on the socket
    int protocol_in_use;
    net_addr own_addr;
    in_addr_t source_ip;  // network order; 0: the kernel's choice
    int reliable_timeout_s;
    int last_error;
    uint32_t broadcast_ip;  // host order

    tsnet_packet_queue queues[TSNET_NUM_QUEUES];

    reliable_socket sockets[NW_MAX_SOCKETS];
    int server_socket;  // -1: listening side
    float connect_time;
    float last_iamhere;
    int (*accepts)(const net_addr *sender);

    net_clock *clock;  // null: net_clock_get()
    tsnet_link *link;  // null: straight to the socket
    // Run at every pass of the blocking connect (the tests run the other
    // endpoint and move the clock there).
    void (*pump)(void *context);
    void *pump_context;
};

// A fresh endpoint record (not started): no socket, broadcast address
// 255.255.255.255, no reliable sockets. Owned by the caller (delete).
tsnet_endpoint *tsnet_endpoint_create();
void tsnet_endpoint_destroy(tsnet_endpoint *endpoint);

// The endpoint the public functions act on; never null.
extern tsnet_endpoint *Tsnet_current;
tsnet_endpoint *tsnet_default_endpoint();
// Makes endpoint current (null: the default one); returns the old one.
tsnet_endpoint *tsnet_select(tsnet_endpoint *endpoint);

// Seconds on the endpoint's clock.
float tsnet_now(const tsnet_endpoint *endpoint);

// The one way out of an endpoint: through its link when it has one,
// else tsnet_raw_send. Bytes sent, or -1 with errno set.
int tsnet_transmit(tsnet_endpoint *endpoint, const ubyte *data, int len, const sockaddr_in &to);
// Sends on the endpoint's socket, from its custom source address when it
// has one. Bytes sent, or -1 with errno set.
int tsnet_raw_send(tsnet_endpoint *endpoint, const ubyte *data, int len, const sockaddr_in &to);

// Sorts one datagram (marker first) into the endpoint's queues as if it had
// just arrived from the sender: 1 when queued, 0 when dropped (shorter than
// 2 bytes, marker 5 or more, or its queue full, which is logged).
int tsnet_queue_datagram(tsnet_endpoint *endpoint, const ubyte *datagram, int len, const sockaddr_in &from);

// Sender records and socket addresses.
void tsnet_sockaddr_to_addr(net_addr *out, const sockaddr_in &from);
void tsnet_addr_to_sockaddr(sockaddr_in *out, const net_addr *address);

// Frees every buffer of a reliable record and clears it.
void nw_clear_socket(reliable_socket *socket);
// Frees every reliable record of an endpoint and clears them.
void nw_clear_all(tsnet_endpoint *endpoint);

#endif
