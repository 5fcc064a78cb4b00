#include "network/multiutil.h"

#include "network/multi.h"

ushort multi_header_checksum(const ubyte *data, int length)
{
    uint sum1 = 0;
    uint sum2 = 0;
    for (int i = 0; i < length; i++) {
        sum1 += data[i];
        if (sum1 >= 255) {
            sum1 -= 255;
        }
        sum2 += sum1;
    }
    sum2 %= 255;
    return (ushort)((sum1 << 8) + sum2);
}

static ushort Netsig_counters[5];
static const ushort Netsig_first[5] = {0, 1, 0x6000, 0x8000, 0x4000};
static const ushort Netsig_last[5] = {0, SHIP_SIG_MAX, 0x7FFE, 0xFFFE, 0x5FFE};

ushort multi_netsig_next(int kind)
{
    ENGINE_STUB();
    if (kind < MULTI_SIG_SHIP || kind > MULTI_SIG_DEBRIS) {
        return 0;
    }
    if (Netsig_counters[kind] == 0) {
        Netsig_counters[kind] = Netsig_first[kind];
    }
    const ushort sig = Netsig_counters[kind];
    Netsig_counters[kind] = sig >= Netsig_last[kind] ? Netsig_first[kind] : (ushort)(sig + 1);
    return sig;
}

ushort multi_netsig_peek(int kind)
{
    ENGINE_STUB();
    if (kind < MULTI_SIG_SHIP || kind > MULTI_SIG_DEBRIS) {
        return 0;
    }
    if (Netsig_counters[kind] == 0) {
        Netsig_counters[kind] = Netsig_first[kind];
    }
    return Netsig_counters[kind];
}

void multi_netsig_set(ushort value, int kind)
{
    ENGINE_STUB();
    if (kind >= MULTI_SIG_SHIP && kind <= MULTI_SIG_DEBRIS) {
        Netsig_counters[kind] = value;
    }
}

void multi_kick_player_reason(int net_player_index, int ban, int reason)
{
    ENGINE_STUB();
    (void)net_player_index;
    (void)ban;
    (void)reason;
}

void multi_show_chat_line(const char *text, int from_player, int mode)
{
    ENGINE_STUB();
    (void)text;
    (void)from_player;
    (void)mode;
}

int multi_may_send_squad_message(const net_player *pl)
{
    ENGINE_STUB();
    // Until the netgame's squad-message rule is built: anyone connected may.
    return pl && (pl->flags & NPF_CONNECTED) ? 1 : 0;
}
