// The round-trip table of game packets: per packet type one or more rows,
// each a valid packet written with the bounded writer as its sender writes
// it (with counts, optional parts and strings worth reading, some of them
// longer than their fields), the length its handler must consume, the
// machine that receives it, and fields that can be pushed past their bounds
// with what the handler must then do. The table drives the round-trip
// tests and the packet fuzz seeds; each family that makes its handlers real
// keeps its rows here.
#ifndef TEST_SUPPORT_PACKET_ROWS_H
#define TEST_SUPPORT_PACKET_ROWS_H

#include "globalincs/pstypes.h"

#include <string>
#include <vector>

namespace testutil {

// A field of a row's packet set to another value.
struct PacketPoke {
    std::string what;
    int offset;  // from the type byte
    int width;   // 1, 2 or 4 bytes, little-endian
    int value;
    // Whether the packet is then dropped (with the rest of its buffer), or
    // still consumed exactly: the field is the family's to judge.
    bool drops;
};

struct PacketRow {
    std::string name;
    ubyte type = 0;
    // The receiving machine: the server (the packet comes from a connected
    // client) or a client (it comes from its server), with these flags on
    // its own net-player entry, in a mission of this many teams.
    bool to_server = false;
    uint local_flags = 0;
    int mission_teams = 1;
    std::vector<ubyte> bytes;
    // What the handler consumes; PACKET_NO_HANDLER_LENGTH: the walk ends at
    // the packet, as after a type without a handler.
    int length = 0;
    std::vector<PacketPoke> pokes;
};

const std::vector<PacketRow> &packet_rows();

// A copy of the row's bytes with the poke applied.
std::vector<ubyte> packet_poked(const PacketRow &row, const PacketPoke &poke);

}  // namespace testutil

#endif
