// The tracker client's reader: the byte stream the tracker sends, cut into
// writes where the input says, answering one request or feeding the
// per-frame upkeep, through a socket pair whose one end a TCP_Socket has
// adopted. A helper thread starts writing once the client has sent its
// request and writes each piece once the client has read the one before,
// so the client's reads see the cuts; the writing end is closed after the
// stream, so no request waits for its deadline.
//
// Input:
//   byte 0  % 9: the request (0 login, 1 pilot data, 2 table list,
//           3 mission list, 4 ban list, 5 server list, 6 mission check,
//           7 pilot update) or 8 the upkeep; / 9 % 10 + 1: the netgame
//           state the upkeep's wall messages meet
//   byte 1  % 16: the number of cuts, then one byte per cut: the piece's
//           size - 1
//   the rest  the tracker's stream (at most 131072 bytes)
//
// What must hold: nothing crashes, reads past a field or buffer, allocates
// without bound or hangs; counts stay in their limits, texts terminated.
#include "fuzz_util.h"

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_tracker.h"
#include "playerman/player.h"
#include "tracker/tracker.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <linux/sockios.h>

namespace {

const size_t STREAM_MAX = 131072;

// Takes what the client sent (requests, pongs), so that its writes never
// wait for room; whether anything came.
bool drain(int fd)
{
    char sink[4096];
    bool got = false;
    while (recv(fd, sink, sizeof(sink), MSG_DONTWAIT) > 0) {
        got = true;
    }
    return got;
}

// Writes the pieces in order, each once the reader has taken everything
// before it (or has finished), then closes the writing end and goes on
// taking what the client sends until it is done.
void write_pieces(int fd, const std::vector<std::string> &pieces, const std::atomic<bool> *done)
{
    // The stream answers the client: it starts once the request (or the
    // upkeep's first ping) is out, or the drain before it would eat it.
    const auto start_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!done->load() && !drain(fd) && std::chrono::steady_clock::now() < start_by) {
        std::this_thread::yield();
    }
    for (const std::string &piece : pieces) {
        if (send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != (ssize_t)piece.size()) {
            break;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        int unread = 1;
        while (!done->load() && ioctl(fd, SIOCOUTQ, &unread) == 0 && unread > 0 &&
               std::chrono::steady_clock::now() < until) {
            drain(fd);
            std::this_thread::yield();
        }
    }
    shutdown(fd, SHUT_WR);
    while (!done->load()) {
        drain(fd);
        std::this_thread::yield();
    }
}

bool terminated(const char *text, size_t room)
{
    return memchr(text, 0, room) != nullptr;
}

void run_upkeep(int state)
{
    for (net_player &np : net_players) {
        np = net_player();
    }
    netgame = netgame_info();
    game_mode = GM_MULTIPLAYER;
    local_net_player = &net_players[0];
    local_net_player->flags = NPF_CONNECTED | NPF_SERVER;
    netgame.server = local_net_player;
    netgame.state = state;
    if (state == NETGAME_STATE_IN_MISSION) {
        local_net_player->state = NETPLAYER_STATE_IN_MISSION;
    }
    tracker_enabled = 1;
    multi_tracker_reset_timers();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (tracker_socket.connected && std::chrono::steady_clock::now() < until) {
        multi_tracker_frame();
    }
    tracker_enabled = 0;
}

void run_request(int op)
{
    TCP_Socket &sock = tracker_socket;
    int count = -1;
    switch (op) {
    case 0:
        tracker_login("login", "password", sock, 1);
        break;
    case 1: {
        std::unique_ptr<player> p(new player());
        GetPlayerData(1, "Pilot", p.get(), sock, true, 1);
        fuzz_check(p->stats.rank >= 0 && p->stats.rank < 10, "a rank outside the table");
        break;
    }
    case 2:
    case 3: {
        tracker_file_entry *list =
            op == 2 ? tracker_get_table_list(&count, sock, 1) : tracker_get_mission_list(&count, sock, 1);
        fuzz_check(count >= 0 && count <= TRACKER_MAX_LIST_ENTRIES, "a list count beyond its limit");
        fuzz_check(list || count == 0, "entries counted without a list");
        for (int i = 0; i < count; i++) {
            fuzz_check(terminated(list[i].name, sizeof(list[i].name)), "a file name left unterminated");
        }
        delete[] list;
        break;
    }
    case 4: {
        tracker_ban_mask *list = tracker_get_banlist(&count, sock, 1);
        fuzz_check(count >= 0 && count <= TRACKER_MAX_BAN_MASKS, "a ban count beyond its limit");
        fuzz_check(list || count == 0, "masks counted without a list");
        for (int i = 0; i < count; i++) {
            fuzz_check(terminated(list[i].mask, sizeof(list[i].mask)), "a mask left unterminated");
        }
        delete[] list;
        break;
    }
    case 5: {
        tracker_server_record *list = tracker_get_server_list(&count, sock, 1);
        fuzz_check(count >= 0 && count <= TRACKER_MAX_SERVERS, "a server count beyond its limit");
        fuzz_check((list != nullptr) == (count > 0), "servers counted without a list");
        for (int i = 0; i < count; i++) {
            fuzz_check(terminated(list[i].name, sizeof(list[i].name)) &&
                           terminated(list[i].address, sizeof(list[i].address)),
                       "a server text left unterminated");
        }
        delete[] list;
        break;
    }
    case 6:
        tracker_check_mission("mission.cv2", 1234, sock, 1);
        break;
    default: {
        std::unique_ptr<player> p(new player());
        tracker_send_pilot_update(1, "Pilot", "login", p.get(), sock, 1);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int first = in.byte();
    const int op = first % 9;
    const int state = first / 9 % 10 + 1;
    const int cuts = in.byte() % 16;
    std::vector<size_t> piece_sizes;
    for (int i = 0; i < cuts; i++) {
        piece_sizes.push_back((size_t)in.byte() + 1);
    }
    std::string stream = in.rest();
    if (stream.size() > STREAM_MAX) {
        stream.resize(STREAM_MAX);
    }
    std::vector<std::string> pieces;
    size_t at = 0;
    for (size_t n : piece_sizes) {
        if (at >= stream.size()) {
            break;
        }
        pieces.push_back(stream.substr(at, n));
        at += n;
    }
    if (at < stream.size()) {
        pieces.push_back(stream.substr(at));
    }

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return 0;
    }
    tracker_socket.Adopt(pair[0]);
    std::atomic<bool> done(false);
    std::thread writer(write_pieces, pair[1], pieces, &done);
    if (op == 8) {
        run_upkeep(state);
    } else {
        run_request(op);
    }
    done = true;
    writer.join();
    tracker_socket.Close();
    close(pair[1]);
    return 0;
}
