// Multiplayer loadout blocks from the server: `common_unpack_loadout` on a
// client, then the block packed again from what was read.
//
// Input: the block, as it arrives in the loadout update packet.
//
// What must hold: no read outside the input (it is copied into a buffer of
// exactly its size, which the sanitizers watch); a refused block (-1) leaves
// the pools and slots exactly as they were; an accepted one reports at most
// the input's size, and every class it wrote is -1 or inside the pools' and
// the tables' index ranges, every ship count -1 or 0..254, every weapon count
// a 16-bit value; packing what was read gives a block that reads back to the
// same slots and the same pool counts above 0 (the only ones a block carries).
#include "fuzz_util.h"

#include "globalincs/gamemode.h"
#include "missionui/missionscreencommon.h"
#include "network/multi.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct snapshot {
    int ships[LOADOUT_SHIP_POOL_SIZE];
    int weapons[LOADOUT_WEAPON_POOL_SIZE];
    loadout_slot slots[MAX_WSS_SLOTS];
};

void take(snapshot *s)
{
    memcpy(s->ships, Cur_ship_pool, sizeof(s->ships));
    memcpy(s->weapons, Cur_weapon_pool, sizeof(s->weapons));
    memcpy(s->slots, Cur_wing_slots, sizeof(s->slots));
}

// Pools as the block carries them: only counts above 0 are sent.
bool same_sent(const snapshot &a, const snapshot &b)
{
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        if ((a.ships[c] > 0 ? a.ships[c] : 0) != (b.ships[c] > 0 ? b.ships[c] : 0)) {
            return false;
        }
    }
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        if ((a.weapons[w] > 0 ? a.weapons[w] : 0) != (b.weapons[w] > 0 ? b.weapons[w] : 0)) {
            return false;
        }
    }
    return !memcmp(a.slots, b.slots, sizeof(a.slots));
}

bool same(const snapshot &a, const snapshot &b)
{
    return !memcmp(a.ships, b.ships, sizeof(a.ships)) && !memcmp(a.weapons, b.weapons, sizeof(a.weapons))
           && !memcmp(a.slots, b.slots, sizeof(a.slots));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int saved_mode = game_mode;
    game_mode = GM_MULTIPLAYER;
    local_net_player = &net_players[0];
    net_players[0].flags = NPF_CONNECTED;
    net_players[0].player_id = 3;
    net_players[1].flags = NPF_CONNECTED | NPF_SERVER;
    common_set_team_pointers(0);

    // A known loadout the block replaces (or must leave alone).
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        Cur_ship_pool[c] = c % 3 - 1;
    }
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        Cur_weapon_pool[w] = w;
    }
    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        Cur_wing_slots[i].ship_class = i;
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            Cur_wing_slots[i].weapon_class[b] = b;
            Cur_wing_slots[i].weapon_count[b] = i - b;
        }
    }
    snapshot before;
    take(&before);

    const std::vector<ubyte> block(data, data + size);
    const int read = common_unpack_loadout(block.empty() ? nullptr : block.data(), (int)block.size(), 1);
    snapshot after;
    take(&after);
    if (read < 0) {
        fuzz_check(same(before, after), "a refused block changed the loadout");
    } else {
        fuzz_check(read <= (int)size, "more bytes read than given");
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            fuzz_check(after.ships[c] >= -1 && after.ships[c] <= 254, "a ship count out of range");
        }
        for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
            fuzz_check(after.weapons[w] >= -32768 && after.weapons[w] <= 32767, "a weapon count out of range");
        }
        for (const loadout_slot &s : after.slots) {
            fuzz_check(s.ship_class >= -1 && s.ship_class < LOADOUT_SHIP_POOL_SIZE, "a slot's ship class out of range");
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                fuzz_check(s.weapon_class[b] >= -1 && s.weapon_class[b] < LOADOUT_WEAPON_POOL_SIZE,
                           "a bank's weapon class out of range");
            }
        }

        // What was read packs into a block that reads back the same.
        ubyte packed[LOADOUT_BLOCK_MAX_BYTES];
        const int length = common_pack_loadout(packed, (int)sizeof(packed), -1, -1);
        fuzz_check(length > 0 && length <= LOADOUT_BLOCK_MAX_BYTES, "no block packed");
        const std::vector<ubyte> again(packed, packed + length);
        fuzz_check(common_unpack_loadout(again.data(), length, 1) == length, "a packed block was refused");
        snapshot round;
        take(&round);
        fuzz_check(same_sent(after, round), "a packed block read back differently");
    }

    common_clear_team_pointers();
    local_net_player = nullptr;
    net_players[0] = net_player();
    net_players[1] = net_player();
    game_mode = saved_mode;
    return 0;
}
