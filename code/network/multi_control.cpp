/*
 * Gathers the local player's triggered control actions into one pending bit set, sends it to the
 * server under a sequence number, and runs the sets that arrive. Each call ORs new actions into
 * the static relay state; when a send is due, the sets still in the player's own history go out
 * again before the new one. On receipt the server records, echoes and runs a set, while a client
 * runs it when the echo matches its history. That history therefore holds unanswered sets on a
 * client and sets already run on the server.
 */
#include "network/multi_control.h"

#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"

#include "io/timer.h"
#include "playerman/playercontrol.h"

#include <cstring>

struct control_relay_state {
    uint pending[ACTION_BIT_WORDS] = {0, 0, 0, 0};
    int send_stamp = -1;
    int sequence = 0;
};

static control_relay_state Control_relay;

void multi_control_level_init()
{
    Control_relay = control_relay_state();
    executing_remote_actions = 0;
}

void multi_control_clear_pending()
{
    std::memset(Control_relay.pending, 0, sizeof(Control_relay.pending));
}

static bool control_bits_empty(const uint bits[ACTION_BIT_WORDS])
{
    for (int w = 0; w < ACTION_BIT_WORDS; w++) {
        if (bits[w] != 0) {
            return false;
        }
    }
    return true;
}

void multi_apply_control_actions(net_player *pl, uint bits[4], int local)
{
    if (!bits) {
        return;
    }
    executing_remote_actions = 1;
    for (int w = 0; w < ACTION_BIT_WORDS; w++) {
        if (bits[w] == 0) {
            continue;
        }
        for (int b = 0; b < 32; b++) {
            const uint mask = 1u << b;
            // Actions are numbered through the words: bit 5 of word 1 is action 1 * 32 + 5 = 37.
            // Clearing the bit changes the caller's array, so a set that is also to be sent must
            // go out before it is applied.
            if ((bits[w] & mask) && control_execute_action(w * 32 + b, local ? nullptr : pl)) {
                bits[w] &= ~mask;
            }
        }
    }
    executing_remote_actions = 0;
}

int multi_control_history_find(net_player *pl, int sequence, int remove)
{
    if (!pl) {
        return 0;
    }
    int count = pl->control_history_count;
    // The count is clamped before it is used as a loop bound, so a value above the capacity cannot
    // read past the array.
    if (count > NET_PLAYER_CONTROL_HISTORY) {
        count = NET_PLAYER_CONTROL_HISTORY;
    }
    for (int i = 0; i < count; i++) {
        if (pl->control_history[i].sequence != sequence) {
            continue;
        }
        if (remove) {
            for (int j = i; j < NET_PLAYER_CONTROL_HISTORY - 1; j++) {
                pl->control_history[j] = pl->control_history[j + 1];
            }
            // After the shift the last slot still holds a copy of its neighbour, so it is blanked.
            pl->control_history[NET_PLAYER_CONTROL_HISTORY - 1] = net_control_record();
            pl->control_history_count = count - 1;
        }
        return 1;
    }
    return 0;
}

// Appends a set to pl's history; a full history gives up its oldest entry.
static void control_history_add(net_player *pl, const uint bits[ACTION_BIT_WORDS], int sequence)
{
    int count = pl->control_history_count;
    if (count < 0) {
        count = 0;
    }
    // Dropping the oldest keeps the entries in the order they were added, with the newest at count
    // - 1.
    if (count >= NET_PLAYER_CONTROL_HISTORY) {
        for (int j = 0; j < NET_PLAYER_CONTROL_HISTORY - 1; j++) {
            pl->control_history[j] = pl->control_history[j + 1];
        }
        count = NET_PLAYER_CONTROL_HISTORY - 1;
    }
    net_control_record &rec = pl->control_history[count];
    for (int w = 0; w < ACTION_BIT_WORDS; w++) {
        rec.action_bits[w] = (int)bits[w];
    }
    rec.sequence = sequence;
    rec.time = timestamp_now();
    pl->control_history_count = count + 1;
}

void multi_send_control_packet(net_player *pl, const uint bits[4], int sequence)
{
    if (!pl || !bits) {
        return;
    }
    ubyte data[CONTROL_ACTION_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xA4);
    w.put_int(sequence);
    ubyte words[ACTION_BITS_PACKET_SIZE];
    action_bits_write(bits, words);
    w.put_bytes(words, (int)sizeof(words));
    if (w.failed()) {
        return;
    }
    if (multi_is_server()) {
        multi_send_reliable(pl, data, w.length());
    } else {
        multi_send_unreliable(pl, data, w.length());
    }
}

// The send step may go on: no stamp, reached, or so far ahead that it was
// set on a clock that has since been reset.
static bool control_send_due(int stamp)
{
    if (stamp == -1 || stamp == 0 || timestamp_passed(stamp)) {
        return true;
    }
    // A stamp set by this code lies at most 350 ms ahead, so an ordinary wait stays below the 800
    // ms limit; one found 5000 ms ahead counts as due.
    return timestamp_until(stamp) > CONTROL_STALE_STAMP_MS;
}

void multi_send_control_actions()
{
    if (!local_net_player) {
        return;
    }
    uint frame_bits[ACTION_BIT_WORDS] = {0, 0, 0, 0};
    control_collect_triggered_actions(frame_bits);
    action_bits_drop_local(frame_bits);
    for (int w = 0; w < ACTION_BIT_WORDS; w++) {
        Control_relay.pending[w] |= frame_bits[w];
    }

    if (!control_send_due(Control_relay.send_stamp)) {
        return;
    }

    // The datagram carrying a set may be lost: every set not yet echoed
    // goes again under its own number, which the server runs only once.
    net_player *me = local_net_player;
    const int outstanding = me->control_history_count < NET_PLAYER_CONTROL_HISTORY ? me->control_history_count
                                                                                    : NET_PLAYER_CONTROL_HISTORY;
    // The repeats go out before the new set joins the history; the other way round, the new set
    // would be sent twice in one step.
    for (int i = 0; i < outstanding; i++) {
        const net_control_record &rec = me->control_history[i];
        uint bits[ACTION_BIT_WORDS];
        for (int w = 0; w < ACTION_BIT_WORDS; w++) {
            bits[w] = (uint)rec.action_bits[w];
        }
        multi_send_control_packet(me, bits, rec.sequence);
    }

    if (!control_bits_empty(Control_relay.pending)) {
        // Only a set with at least one bit uses up a number, so idle send steps leave the sequence
        // unchanged.
        const int sequence = Control_relay.sequence++;
        if (me->control_history_count >= NET_PLAYER_CONTROL_HISTORY) {
            multi_log_printf("Control actions of sequence %d dropped unanswered",
                             me->control_history[0].sequence);
        }
        control_history_add(me, Control_relay.pending, sequence);
        multi_send_control_packet(me, Control_relay.pending, sequence);
    }

    // Pending bits are kept across the calls that return early above and cleared here, once the
    // history holds them. The stamp is renewed even when nothing was sent.
    std::memset(Control_relay.pending, 0, sizeof(Control_relay.pending));
    Control_relay.send_stamp = timestamp(CONTROL_SEND_INTERVAL_MS);
}

void process_control_action(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int sequence = r.get_int();
    ubyte words[ACTION_BITS_PACKET_SIZE];
    r.get_bytes(words, (int)sizeof(words));
    uint bits[ACTION_BIT_WORDS];
    action_bits_read(words, bits);
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }

    if (!multi_is_server()) {
        // Our own set back from the server: run it on its first echo only.
        if (multi_control_history_find(local_net_player, sequence, 1)) {
            multi_apply_control_actions(local_net_player, bits, 1);
        }
        return;
    }

    const int index = multi_player_index_by_id(hinfo->id);
    if (index < 0) {
        return;
    }
    net_player *sender = &net_players[index];
    if (sender->flags & NPF_OBSERVER) {
        return;
    }
    // A repeated set is dropped before the echo as well as before the run, so a resend cannot fire
    // an action twice.
    if (multi_control_history_find(sender, sequence, 0)) {
        return;
    }
    control_history_add(sender, bits, sequence);
    // The echo must leave before the actions run, because running them clears bits in this same
    // array and the client would receive a reduced set.
    multi_send_control_packet(sender, bits, sequence);
    multi_apply_control_actions(sender, bits, 0);
}
