// The receive walk: a buffer of many small game packets from a connected
// player, split and dispatched one by one through the table of types (each
// handler reading its body through the bounded reader), beside a memcpy of
// the same bytes.

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multi_packet_internal.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A full receive buffer of five-byte packets (type and a 32-bit value).
const int PACKET_BYTES = 5;
const int PACKETS = 16384 / PACKET_BYTES;
const ubyte BENCH_TYPE = 0xB7;

int Sum = 0;

void bench_handler(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    Sum += r.get_int();
    multi_packet_done(r, hinfo);
}

std::vector<ubyte> &packets()
{
    static std::vector<ubyte> bytes = [] {
        std::vector<ubyte> out;
        for (int i = 0; i < PACKETS; i++) {
            ubyte p[PACKET_BYTES];
            packet_writer w(p, sizeof(p));
            w.put_header(BENCH_TYPE);
            w.put_int(i);
            out.insert(out.end(), p, p + w.length());
        }
        return out;
    }();
    return bytes;
}

// This machine the server of a netgame with one connected player at
// 10.0.0.5; put back afterwards.
class BenchServer {
public:
    BenchServer() : saved_mode_(game_mode), saved_local_(local_net_player), row_(multi_packet_type_row(BENCH_TYPE))
    {
        saved_row_ = *row_;
        saved_[0] = net_players[0];
        saved_[1] = net_players[1];
        game_mode = GM_MULTIPLAYER;
        local_net_player = &net_players[0];
        net_players[0] = net_player();
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
        net_players[0].player_id = 1;
        net_players[1] = net_player();
        net_players[1].flags = NPF_CONNECTED;
        net_players[1].player_id = 2;
        net_players[1].addr.addr[0] = 10;
        net_players[1].addr.addr[3] = 5;
        sender_ = net_players[1].addr;
        row_->handler = bench_handler;
        row_->direction = PACKET_ANY;
    }
    ~BenchServer()
    {
        *row_ = saved_row_;
        net_players[0] = saved_[0];
        net_players[1] = saved_[1];
        local_net_player = saved_local_;
        game_mode = saved_mode_;
    }
    const net_addr &sender() const { return sender_; }

private:
    int saved_mode_;
    net_player *saved_local_;
    multi_packet_type *row_;
    multi_packet_type saved_row_;
    net_player saved_[2];
    net_addr sender_;
};

void BM_receive_walk_small_packets(benchmark::State &state)
{
    BenchServer server;
    std::vector<ubyte> &in = packets();
    for (auto _ : state) {
        multi_process_packet_buffer(in.data(), (int)in.size(), &server.sender(), 1);
        benchmark::DoNotOptimize(Sum);
    }
    state.SetItemsProcessed(state.iterations() * PACKETS);
    state.SetBytesProcessed(state.iterations() * (int64_t)in.size());
}
BENCHMARK(BM_receive_walk_small_packets);

void BM_receive_walk_memcpy_baseline(benchmark::State &state)
{
    std::vector<ubyte> &in = packets();
    std::vector<ubyte> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PACKETS);
    state.SetBytesProcessed(state.iterations() * (int64_t)in.size());
}
BENCHMARK(BM_receive_walk_memcpy_baseline);

}  // namespace
