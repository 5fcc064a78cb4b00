// The in-flight game packets (weapon fire, ship life cycle, respawns,
// subsystems, cargo, AI and orders, mission log entries) a test's recording
// transport caught, cut out of the datagrams and reliable messages they left
// in, with where each went; and a connected client entry for a server test
// to send to.
#ifndef TEST_SUPPORT_FLIGHT_PACKETS_H
#define TEST_SUPPORT_FLIGHT_PACKETS_H

#include "globalincs/pstypes.h"
#include "support/net_state.h"
#include "support/recording_transport.h"

#include <vector>

namespace testutil {

struct FlightPacket {
    bool reliable = false;
    int socket = -1;   // reliable sends
    net_addr to = {};  // datagrams
    std::vector<ubyte> bytes;
};

// The length of the in-flight packet at the front of the bytes, as its
// layout says; 0 when it is not one of them or is cut short.
int flight_packet_length(const ubyte *data, int length);
// Every in-flight packet of every send the transport recorded, in order; a
// send stops at the first packet of another family.
std::vector<FlightPacket> flight_packets(const RecordingTransport &transport);
// Only those of one type.
std::vector<FlightPacket> flight_packets_of(const RecordingTransport &transport, ubyte type);

// Makes net player index a connected client (id, address 10.0.0.host,
// reliable socket) flying nothing.
void add_flight_client(int index, short id, int host, int socket);

// For its lifetime: the recording transport and, with the net players and
// netgame saved and cleared, a connected client at net player 1 (id 2,
// 10.0.0.2, reliable socket 5) for a server's sends to reach. Make it before
// a NetRole, which then sets up the local entry.
class FlightRecorder {
public:
    FlightRecorder() { add_flight_client(1, 2, 2, 5); }
    // Flushes the send buffers; the in-flight packets sent since the last
    // call (or clear).
    std::vector<FlightPacket> sent();
    void clear() { transport_.clear(); }
    RecordingTransport &transport() { return transport_; }

private:
    SavedNetState saved_;
    RecordingTransport transport_;
};

}  // namespace testutil

#endif
