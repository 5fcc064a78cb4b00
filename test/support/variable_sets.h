// A connected client in net-player entry 1 and a recording transport, for
// as long as a VariableSetListener lives: the network variables the server
// sends (MISSION_VARIABLE_SET) are read back from what the transport caught.
#ifndef TEST_SUPPORT_VARIABLE_SETS_H
#define TEST_SUPPORT_VARIABLE_SETS_H

#include "network/multi.h"
#include "network/multi_packet.h"
#include "support/recording_transport.h"

#include <string>
#include <vector>

namespace testutil {

class VariableSetListener {
public:
    VariableSetListener() : saved_(net_players[1])
    {
        net_players[1] = net_player();
        net_players[1].flags = NPF_CONNECTED;
        net_players[1].player_id = 101;
        net_players[1].reliable_socket = 11;
    }
    ~VariableSetListener() { net_players[1] = saved_; }
    VariableSetListener(const VariableSetListener &) = delete;
    VariableSetListener &operator=(const VariableSetListener &) = delete;

    // "variable_set <index> <text>" for each packet sent to the client.
    std::vector<std::string> calls()
    {
        multi_flush_send_buffers();
        std::vector<std::string> out;
        for (const RecordingTransport::Sent &s : transport_.sent()) {
            packet_reader r(s.bytes.data(), (int)s.bytes.size());
            while (s.reliable && r.remaining() > 0 && r.get_ubyte() == 0xF0) {
                const int index = r.get_int();
                char text[64];
                r.get_string(text, sizeof(text));
                if (r.failed()) {
                    break;
                }
                out.push_back("variable_set " + std::to_string(index) + " " + text);
            }
        }
        transport_.clear();
        return out;
    }

private:
    net_player saved_;
    RecordingTransport transport_;
};

}  // namespace testutil

#endif
