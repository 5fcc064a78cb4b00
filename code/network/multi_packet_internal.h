// The table of game packet types, shared by the dispatch, its tests and the
// packet fuzz harness: no other module includes this header.
#ifndef NETWORK_MULTI_PACKET_INTERNAL_H
#define NETWORK_MULTI_PACKET_INTERNAL_H

#include "network/multi_packet.h"

typedef void (*multi_packet_handler)(const ubyte *packet, packet_header_info *hinfo);

// Who sends a type: a client takes PACKET_FROM_SERVER types only from the
// netgame's server.
enum packet_direction { PACKET_FROM_SERVER, PACKET_TO_SERVER, PACKET_EITHER, PACKET_ANY, PACKET_NOT_SENT };

struct multi_packet_type {
    multi_packet_handler handler;  // null: the type has no handler
    packet_direction direction;
};

// The row of a type byte; never null.
multi_packet_type *multi_packet_type_row(ubyte type);

// The nesting depth of multi_receive_packets (0 at rest).
int multi_receive_depth();

#endif
