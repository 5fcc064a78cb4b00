// The server's object-update pass in a netgame of 12 (the server and 11
// clients at update levels 0, 1, 2 and 3 in turn) over about 100 of our
// ships in the headless test world: wings of four flying in formation and
// pairs in a dogfight, the clients flying ships of the wings. Three frames
// are timed in the same run: the simulation frame alone, the simulation
// frame with the update pass (choice, sort, checksums, packing, sending),
// and the simulation frame with the naive pass that packs every ship's full
// record for every client each frame. The bytes per second each level's
// clients were sent come back as counters beside the naive pass's and the
// level's cap. The server is a LAN host (level 3), so each client's budget
// is its level's cap.
//
// A receive-side pair: smoothing 100 remote ships for a frame on a client
// beside their plain physics step.

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "math/bezier.h"
#include "network/multi.h"
#include "network/multi_obj.h"
#include "network/multi_obj_internal.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/recording_transport.h"
#include "support/test_world.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const float FRAME = 1.0f / 60.0f;
const int FRAME_MS = 16;
const int CLIENTS = 11;
const int WINGS = 16;           // of four: 64 ships in formation
const int DOGFIGHT_PAIRS = 18;  // 36 ships turning around each other
const int LEVEL_CAPS[4] = {1800, 3400, 100000000, 0};

// The netgame's records for as long as one lives, put back afterwards.
class NetgameOf12 {
public:
    NetgameOf12()
        : mode_(game_mode), local_(local_net_player), player_(Player), netgame_(netgame),
          datarate_(network_settings.datarate)
    {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            players_[i] = net_players[i];
            pilots_[i] = Players[i];
            net_players[i] = net_player();
        }
        game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
        for (int i = 0; i <= CLIENTS; i++) {
            net_player &np = net_players[i];
            np.flags = NPF_CONNECTED | (i == 0 ? NPF_SERVER | NPF_HOST : 0);
            np.player_id = (short)(100 + i);
            np.pilot = &Players[i];
            np.addr = testutil::test_address(1 + i);
            np.local_options.obj_update_level = i == 0 ? 3 : (i - 1) % 4;
            Players[i].objnum = -1;
        }
        local_net_player = &net_players[0];
        Player = &Players[0];
        netgame.server = &net_players[0];
    }
    ~NetgameOf12()
    {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_players[i] = players_[i];
            Players[i] = pilots_[i];
        }
        game_mode = mode_;
        local_net_player = local_;
        Player = player_;
        netgame = netgame_;
        network_settings.datarate = datarate_;
        multi_oo_reset_timers();
        multi_oo_reset_sequence();
    }
    NetgameOf12(const NetgameOf12 &) = delete;
    NetgameOf12 &operator=(const NetgameOf12 &) = delete;

private:
    int mode_;
    net_player *local_;
    player *player_;
    netgame_info netgame_;
    int datarate_;
    net_player players_[MAX_NET_PLAYERS];
    player pilots_[MAX_NET_PLAYERS];
};

struct update_world {
    std::unique_ptr<testworld::TestWorld> world;
    std::vector<int> ships;
};

update_world build_world()
{
    update_world w;
    w.world = std::make_unique<testworld::TestWorld>();
    w.world->use_bundled_data();
    w.world->start();
    w.world->level_start(7);
    ushort sig = 0x100;
    const auto add = [&](const char *cls, const vec3d &pos, const matrix *orient, int team) {
        const int objnum = w.world->create_ship(cls, pos, orient, team);
        if (objnum >= 0) {
            obj_array[objnum].net_signature = sig++;
            w.ships.push_back(objnum);
        }
        return objnum;
    };
    for (int wing = 0; wing < WINGS; wing++) {
        const float x = (float)(wing % 4) * 300.0f - 450.0f;
        const float y = (float)(wing / 4) * 300.0f - 450.0f;
        for (int m = 0; m < 4; m++) {
            const int objnum = add("Kestrel", {x + (float)m * 30.0f, y, (float)m * -30.0f}, nullptr, 0);
            w.world->hold_throttle(objnum, 0.8f);
        }
    }
    for (int pair = 0; pair < DOGFIGHT_PAIRS; pair++) {
        const float x = (float)(pair % 6) * 250.0f - 600.0f;
        const float y = (float)(pair / 6) * 250.0f;
        for (int side = 0; side < 2; side++) {
            const int objnum = add(side ? "Heron" : "Kestrel", {x, y + (float)side * 60.0f, 1200.0f}, nullptr, side);
            flight_controls c = {};
            c.forward = 1.0f;
            c.heading = side ? 1.0f : -1.0f;
            c.pitch = 0.3f;
            w.world->hold_controls(objnum, c);
        }
    }
    // The clients fly the first ship of each of the first 11 wings.
    for (int i = 1; i <= CLIENTS; i++) {
        const int objnum = w.ships[(size_t)(i - 1) * 4];
        Players[i].objnum = objnum;
        net_players[i].objnum = objnum;
        obj_array[objnum].flags |= OBJ_FLAG_PLAYER_SHIP;
        net_players[i].oo_player_pos = obj_array[objnum].pos;
        net_players[i].oo_player_orient = obj_array[objnum].orient;
    }
    // The level start made this a single-player game again.
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    multi_oo_reset_timers();
    multi_oo_reset_sequence();
    return w;
}

// What each client was sent since the last report (unreliable bytes).
void take_bytes(double by_level[4])
{
    for (int i = 1; i <= CLIENTS; i++) {
        by_level[net_players[i].local_options.obj_update_level] += net_players[i].loss_bytes_sent;
        net_players[i].loss_bytes_sent = 0;
    }
}

void report(benchmark::State &state, const double by_level[4], int frames)
{
    const double seconds = frames * (FRAME_MS / 1000.0);
    int clients_at[4] = {};
    for (int i = 1; i <= CLIENTS; i++) {
        clients_at[net_players[i].local_options.obj_update_level]++;
    }
    const char *names[4] = {"L0_Bps", "L1_Bps", "L2_Bps", "L3_Bps"};
    const char *caps[4] = {"L0_cap_Bps", "L1_cap_Bps", "L2_cap_Bps", nullptr};
    for (int level = 0; level < 4; level++) {
        state.counters[names[level]] = seconds > 0 ? by_level[level] / clients_at[level] / seconds : 0.0;
        if (caps[level] && level < 2) {
            state.counters[caps[level]] = LEVEL_CAPS[level] * oo_update_rate;
        }
    }
    state.counters["ships"] = (double)ship_obj_count();
}

// One frame of the server: the simulation, then its network step's update
// pass.
void server_frame(update_world &w, int *ticker)
{
    *ticker += FRAME_MS;
    w.world->step(1, FRAME);
    timestamp_set_ticker(*ticker);
    for (int i = 1; i <= CLIENTS; i++) {
        const object *own = &obj_array[Players[i].objnum];
        net_players[i].oo_player_pos = own->pos;
        net_players[i].oo_player_orient = own->orient;
    }
}

void BM_oo_simulation_frame(benchmark::State &state)
{
    NetgameOf12 game;
    testutil::RecordingTransport transport;
    update_world w = build_world();
    int ticker = timestamp_now();
    for (auto _ : state) {
        server_frame(w, &ticker);
    }
    state.counters["ships"] = (double)ship_obj_count();
}
BENCHMARK(BM_oo_simulation_frame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_oo_simulation_frame_with_updates(benchmark::State &state)
{
    NetgameOf12 game;
    testutil::RecordingTransport transport;
    update_world w = build_world();
    int ticker = timestamp_now();
    double bytes[4] = {};
    int frames = 0;
    for (auto _ : state) {
        server_frame(w, &ticker);
        multi_oo_frame();
        multi_oo_send_all();
        multi_flush_send_buffers();
        transport.clear();
        frames++;
    }
    take_bytes(bytes);
    report(state, bytes, frames);
}
BENCHMARK(BM_oo_simulation_frame_with_updates)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The toy: every ship's full record to every client every frame.
void naive_pass()
{
    ubyte packet[OO_MAX_PACKET + 8];
    ubyte record[OO_MAX_RECORD_DATA + 64];
    for (int i = 1; i <= CLIENTS; i++) {
        net_player *np = &net_players[i];
        packet[0] = 0xE6;
        int length = 1;
        for (ship_obj *so : ship_objs()) {
            object *objp = ship_obj_object(so);
            const int n =
                multi_oo_pack_ship(np, objp, OO_POS_NEW | OO_ORIENT_NEW | OO_HULL_NEW | OO_SUBSYSTEMS_AI_NEW, record);
            if (length + n > 480) {
                packet[length++] = 0;
                multi_send_unreliable(np, packet, length);
                length = 1;
            }
            if (n > 0) {
                packet[length++] = 0xFF;
                std::memcpy(packet + length, record, (size_t)n);
                length += n;
            }
        }
        if (length > 1) {
            packet[length++] = 0;
            multi_send_unreliable(np, packet, length);
        }
    }
}

void BM_oo_simulation_frame_with_naive_pass(benchmark::State &state)
{
    NetgameOf12 game;
    testutil::RecordingTransport transport;
    update_world w = build_world();
    int ticker = timestamp_now();
    double bytes[4] = {};
    int frames = 0;
    for (auto _ : state) {
        server_frame(w, &ticker);
        naive_pass();
        multi_flush_send_buffers();
        transport.clear();
        frames++;
    }
    take_bytes(bytes);
    report(state, bytes, frames);
}
BENCHMARK(BM_oo_simulation_frame_with_naive_pass)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// ---------------------------------------------------------------------------
// Receiving: 100 remote ships on a client.

// This machine a client whose server sent records about every ship: each
// has its two positions, five arrivals and splines.
void prime_splines(const update_world &w)
{
    local_net_player = &net_players[1];
    for (int objnum : w.ships) {
        const object *objp = &obj_array[objnum];
        oo_interp_state *in = multi_oo_interp_state(objp->instance);
        in->positions[0] = objp->pos;
        in->positions[1] = objp->pos;
        in->positions[1].z += 10.0f;
        in->position_count = 2;
        for (int a = 0; a < OO_ARRIVALS; a++) {
            in->arrivals[a] = 0.1f * (float)a;
        }
        in->arrival_count = OO_ARRIVALS;
        in->average_interval = 0.1f;
        vec3d ahead = in->positions[1];
        ahead.z += 10.0f;
        const vec3d *a_pts[3] = {&in->positions[0], &objp->pos, &ahead};
        const vec3d *b_pts[3] = {&in->positions[0], &in->positions[1], &ahead};
        bezier_set_points(&in->spline_a, 3, a_pts);
        bezier_set_points(&in->spline_b, 3, b_pts);
    }
}

void BM_oo_smooth_100_remote_ships(benchmark::State &state)
{
    NetgameOf12 game;
    update_world w = build_world();
    prime_splines(w);
    const size_t count = w.ships.size() < 100 ? w.ships.size() : 100;
    int frame = 0;
    for (auto _ : state) {
        // Within the interval: the spline blend, not the fallback.
        const bool restart = (frame++ % 5) == 0;
        for (size_t i = 0; i < count; i++) {
            object *objp = &obj_array[w.ships[i]];
            if (restart) {
                multi_oo_interp_state(objp->instance)->since_update = 0.0f;
            }
            multi_oo_interp_frame(objp, FRAME);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)count);
}
BENCHMARK(BM_oo_smooth_100_remote_ships);

void BM_oo_physics_100_ships_baseline(benchmark::State &state)
{
    NetgameOf12 game;
    update_world w = build_world();
    const size_t count = w.ships.size() < 100 ? w.ships.size() : 100;
    for (auto _ : state) {
        for (size_t i = 0; i < count; i++) {
            object *objp = &obj_array[w.ships[i]];
            physics_sim(&objp->pos, &objp->orient, &objp->phys_info, FRAME);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)count);
}
BENCHMARK(BM_oo_physics_100_ships_baseline);

}  // namespace
