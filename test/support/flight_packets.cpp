/*
 * Cuts a test's recorded sends back into single game packets. One send can hold several packets
 * with no common length field, so flight_packet_length works out each size from the type byte and,
 * for variable layouts, from fields inside, and flight_packets steps forward by it.
 * FlightRecorder::sent flushes the game's buffers first, so that waiting packets are included, and
 * clears the recording afterwards, so that the next call does not repeat them.
 */
#include "support/flight_packets.h"

#include "network/multi.h"
#include "network/multi_packet.h"

#include <cstring>

namespace testutil {

namespace {

int read_int(const ubyte *p)
{
    // The counts can sit at any offset, so the bytes are copied out instead of read through a
    // possibly misaligned pointer.
    int v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

int flight_packet_length(const ubyte *data, int length)
{
    if (!data || length < 1) {
        return 0;
    }
    int n = 0;
    switch (data[0]) {
    case 0x2B: case 0xD1: case 0xC5: case 0xAB: case 0x0E: case 0xED: n = 3; break;
    case 0x2C: case 0xA2: case 0xA1: case 0xD4: n = 7; break;
    case 0xA0: n = 9; break;
    // The byte at offset 10 picks the layout, so at least 11 bytes must be there before it is
    // read.
    case 0xA3: n = length > 10 ? (data[10] == 1 ? 20 : 18) : 0; break;
    case 0xAA: n = 21; break;
    case 0xA9: case 0x0C: n = 6; break;
    case 0xBC: n = 59; break;
    case 0xDA: n = 1; break;
    case 0xEB: n = 11; break;
    case 0xD3: n = 19; break;
    case 0xDB: n = 5; break;
    case 0x1A: n = 28; break;
    case 0x10: n = 16; break;
    case 0x1C: case 0xEE: n = 4; break;
    case 0x13: n = length > 3 ? (data[3] == 1 ? 57 : 4) : 0; break;
    case 0x19:
        if (length > 1) {
            n = data[1] == 1 ? 19 : data[1] == 2 ? 28 : data[1] == 3 ? 22 : 2;
        }
        break;
    case 0xD2:
        if (length >= 14) {
            // The count at offset 17 is added to 21 fixed bytes: a count of 5 gives 26.
            n = data[13] == 1 ? (length >= 21 ? 21 + read_int(data + 17) : 0) : 14;
        }
        break;
    case 0xEF: n = length >= 7 ? 11 + read_int(data + 3) : 0; break;
    case 0xA6:
        if (length >= 4) {
            const int code = data[3];
            if (code == 1) {
                n = 8;
            } else if (code == 2) {
                n = 6;
            } else if (code == 3) {
                n = length >= 8 ? ((read_int(data + 4) & (0x4 | 0x80000)) ? 16 : 14) : 0;
            } else {
                n = 4;
            }
        }
        break;
    case 0xA5: n = length > 1 ? (data[1] == 3 ? 9 : 13) : 0; break;
    case 0xE7:
        if (length >= 16) {
            const int first = read_int(data + 12);
            // Two counted runs follow each other: with first = 5 the second count sits at offset
            // 21, and a second count of 3 gives 20 + 5 + 3 = 28. The length test keeps that second
            // read inside the data.
            n = first >= 0 && length >= 20 + first ? 20 + first + read_int(data + 16 + first) : 0;
        }
        break;
    case 0x07:
        if (length > 1) {
            n = data[1] == 1 ? (length >= 27 ? 27 + read_int(data + 23) : 0) : data[1] == 2 ? 3 : data[1] == 3 ? 4 : 2;
        }
        break;
    default: return 0;
    }
    // A packet that would run past the end counts as cut short, so callers can copy the returned
    // length without another check.
    return (n > 0 && n <= length) ? n : 0;
}

std::vector<FlightPacket> flight_packets(const RecordingTransport &transport)
{
    std::vector<FlightPacket> out;
    for (const RecordingTransport::Sent &s : transport.sent()) {
        int at = 0;
        const int size = (int)s.bytes.size();
        while (at < size) {
            const int n = flight_packet_length(s.bytes.data() + at, size - at);
            if (n <= 0) {
                // Without a length the next packet's start is unknown, so the rest of this send is
                // dropped; later sends are still read.
                break;
            }
            FlightPacket p;
            p.reliable = s.reliable;
            p.socket = s.socket;
            p.to = s.to;
            p.bytes.assign(s.bytes.begin() + at, s.bytes.begin() + at + n);
            out.push_back(p);
            at += n;
        }
    }
    return out;
}

std::vector<FlightPacket> flight_packets_of(const RecordingTransport &transport, ubyte type)
{
    std::vector<FlightPacket> out;
    for (const FlightPacket &p : flight_packets(transport)) {
        if (p.bytes[0] == type) {
            out.push_back(p);
        }
    }
    return out;
}

std::vector<FlightPacket> FlightRecorder::sent()
{
    multi_flush_send_buffers();
    std::vector<FlightPacket> out = flight_packets(transport_);
    transport_.clear();
    return out;
}

void add_flight_client(int index, short id, int host, int socket)
{
    net_player &np = net_players[index];
    np.flags = NPF_CONNECTED;
    np.player_id = id;
    np.addr = test_address(host);
    np.reliable_socket = socket;
    np.objnum = -1;
    np.state = NETPLAYER_STATE_IN_MISSION;
}

}  // namespace testutil
