/*
 * Measures round trips to the other net players. multi_ping_all stores the current time in each
 * connected peer's record and sends a packet that is only a header; when the pong is recorded, the
 * elapsed time becomes a sample and the average is taken anew. The packet carries no time, so the
 * start must be in the record before a pong can count.
 */
#include "network/multi_ping.h"

#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/net_clock.h"

#include <climits>

#define PING_PACKET 0xD5

void multi_ping_record_init(ping_struct *ps)
{
    if (ps) {
        *ps = ping_struct();
    }
}

void multi_ping_reset_all()
{
    for (net_player &np : net_players) {
        multi_ping_record_init(&np.ping);
    }
}

int multi_ping_record_pong(ping_struct *ps)
{
    if (!ps) {
        return -1;
    }
    if (ps->ping_start_ms < 0) {
        return ps->ping_avg;
    }
    int64_t sample = net_clock_get()->milliseconds() - ps->ping_start_ms;
    // Clamped before the cast, so the stored int is between 0 and INT_MAX.
    if (sample < 0) {
        sample = 0;
    } else if (sample > INT_MAX) {
        sample = INT_MAX;
    }
    if (ps->num_pings < MAX_PING_SAMPLES) {
        ps->ping_times_ms[ps->ping_add] = (int)sample;
        ps->ping_add++;
        ps->num_pings++;
    } else {
        // Once the ring is full the position moves first, so the oldest
        // sample is the one overwritten.
        ps->ping_add = ps->ping_add >= MAX_PING_SAMPLES - 1 ? 0 : ps->ping_add + 1;
        ps->ping_times_ms[ps->ping_add] = (int)sample;
    }
    // Summed in 64 bits, because two samples near INT_MAX would already overflow an int.
    int64_t sum = 0;
    for (int i = 0; i < ps->num_pings; i++) {
        sum += ps->ping_times_ms[i];
    }
    ps->ping_avg = (int)(sum / ps->num_pings);
    return ps->ping_avg;
}

void multi_send_ping(const net_addr *addr)
{
    if (!addr) {
        return;
    }
    ubyte data[PACKET_HEADER_LENGTH];
    packet_writer w(data, sizeof(data));
    w.put_header(PING_PACKET);
    tsnet_send(addr, data, w.length());
}

void multi_ping_all()
{
    if (!local_net_player) {
        return;
    }
    const int64_t now = net_clock_get()->milliseconds();
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && np.player_id != local_net_player->player_id) {
            np.ping.ping_start_ms = now;
            multi_send_ping(&np.addr);
        }
    }
}
