// The receive walk of game packets: one buffer walked by
// multi_process_packet_buffer against the real table of types, on a server,
// a client or a standalone server, from a connected player, the server or a
// stranger, as a datagram or a reliable message.
//
// Input:
//   byte 0  the role: % 3 (0 server, 1 client, 2 standalone server)
//   byte 1  the sender: % 3 (0 connected player 2, 1 the server's address,
//           2 a stranger)
//   byte 2  bit 0 reliable, bit 1 a mission runs
//   the rest  the buffer (at most 16384 bytes, the walk's buffer size)
//
// What must hold: nothing crashes, reads outside the buffer (it is an
// exactly sized copy) or hangs; the net-player table keeps its entries in
// range and no send buffer passes its room.
#include "fuzz_util.h"

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "object/object.h"
#include "ship/ship.h"

#include <cstring>
#include <vector>

namespace {

net_addr address(int host, int port)
{
    net_addr a;
    std::memset(&a, 0, sizeof(a));
    a.type = NET_TCP;
    a.addr[0] = 10;
    a.addr[3] = (ubyte)host;
    a.port = (ushort)port;
    return a;
}

void set_up(int role)
{
    for (net_player &np : net_players) {
        np = net_player();
    }
    netgame = netgame_info();
    game_mode = GM_MULTIPLAYER;
    local_net_player = &net_players[0];
    net_player &self = net_players[0];
    self.flags = NPF_CONNECTED;
    self.player_id = 1;
    self.reliable_socket = 3;
    netgame.server_addr = address(1, 7808);
    if (role == 1) {
        self.addr = address(3, 7808);
        net_player &server = net_players[1];
        server.flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        server.player_id = 2;
        server.addr = netgame.server_addr;
        netgame.server = &server;
    } else {
        self.flags |= NPF_SERVER | (role == 0 ? NPF_HOST : 0);
        self.addr = netgame.server_addr;
        netgame.server = &self;
        net_player &host = net_players[1];
        host.flags = NPF_CONNECTED | (role == 2 ? NPF_HOST : 0);
        host.player_id = 2;
        host.addr = address(4, 7808);
        host.reliable_socket = 4;
    }
    net_player &other = net_players[2];
    other.flags = NPF_CONNECTED;
    other.player_id = 3;
    other.addr = address(5, 7808);
    other.reliable_socket = 5;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    // Handlers look ships up by network signature in the object lists, which
    // the game sets up at start-up.
    obj_init();
    // Newcomers announced to a client are given a ship class.
    Num_ship_classes = 1;
    std::strcpy(Ship_classes[0].name, "Fuzz Class");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int role = in.byte() % 3;
    const int sender = in.byte() % 3;
    const int form = in.byte();
    std::string bytes = in.rest();
    if (bytes.size() > 16384) {
        bytes.resize(16384);
    }
    if (bytes.empty()) {
        return 0;
    }
    set_up(role);
    if (form & 2) {
        game_mode |= GM_IN_MISSION;
    }
    const net_addr from = sender == 0 ? net_players[2].addr : sender == 1 ? netgame.server_addr : address(9, 4321);
    std::vector<ubyte> buffer(bytes.begin(), bytes.end());
    multi_process_packet_buffer(buffer.data(), (int)buffer.size(), &from, form & 1);

    for (const net_player &np : net_players) {
        fuzz_check(np.unreliable_buffer_size >= 0 && np.unreliable_buffer_size <= NET_PLAYER_BUFFER_SIZE,
                   "an unreliable send buffer passed its room");
        fuzz_check(np.reliable_buffer_size >= 0 && np.reliable_buffer_size <= NET_PLAYER_BUFFER_SIZE,
                   "a reliable send buffer passed its room");
    }
    fuzz_check(local_net_player == &net_players[0], "the walk changed the local net player");
    return 0;
}
