// The weapon loadout rules: marks, bank sizes, the four moves, the default
// loadout and its reconciliation with the pool, Apply to wing, the team
// set-up and Reset, the server's check of a client's request, and the
// conversions between slots, ships and waiting ships. The screen itself is in
// missionweaponscreen.cpp.

#include "missionui/missionweaponchoice.h"

#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missionshipchoice.h"
#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multimsgs.h"
#include "network/multiteamselect.h"
#include "object/object.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// One weapon class's icon record (per team). Frames 0-3 are drawn by state
// (normal, highlighted, selected, not allowed); 4 and 5 are kept when the
// file has them.
static weapon_icon Wl_team_icons[MAX_LOADOUT_TEAMS][LOADOUT_WEAPON_POOL_SIZE];
// Points at one team's row of Wl_team_icons, or is null. wl_set_team_icons aims it and
// wl_forget_icons clears it, so code that can run outside the screen has to test it first, as
// refresh_allowed does.
weapon_icon *Wl_icons = nullptr;

// The two lists hold weapon class numbers, each class at most once. Entries from the count upwards
// are -1 after wl_rebuild_lists, and a listed class may have run out in the pool.
int Wl_primary_list[LOADOUT_WEAPON_POOL_SIZE];
int Wl_primary_count = 0;
int Wl_primary_top = 0;
int Wl_secondary_list[LOADOUT_WEAPON_POOL_SIZE];
int Wl_secondary_count = 0;
int Wl_secondary_top = 0;

// -1 stands for no slot, no weapon or no bank in these five variables.
int Wl_selected_slot = -1;
int Wl_shown_weapon = -1;
// The three carry variables describe one weapon in hand and are reset together by clear_carry.
int Wl_carried_class = -1;
int Wl_carried_from_bank = -1;
int Wl_carried_from_slot = -1;
int Wl_inited = 0;

namespace {

// Apply to wing's messages: one per wing position and bank.
const int WL_MESSAGE_LEN = 114;

bool bank_ok(int bank)
{
    return bank >= 0 && bank < MAX_SHIP_WEAPONS;
}

// Checks no lower limit, so a bank of -1 would count as primary. Callers run bank_ok first or loop
// over valid banks.
bool is_primary_bank(int bank)
{
    return bank < MAX_LOADOUT_PRIMARY_BANKS;
}

// A class number out of range gives false, the same answer as a primary weapon, so callers that
// must tell the two apart check the class first.
bool is_secondary_weapon(int w)
{
    return loadout_weapon_class_ok(w) && Weapon_classes[w].subtype == WEAPON_SUBTYPE_SECONDARY;
}

bool is_ballistic(int w)
{
    return loadout_weapon_class_ok(w) && (Weapon_classes[w].flags2 & WCF2_BALLISTIC);
}

bool pools_ready()
{
    return Cur_weapon_pool && Cur_wing_slots;
}

// Number of weapons that fit a capacity, rounded to the nearest whole one, halves upwards.
// Capacity 50 with cargo size 4 gives 12.5, plus 0.5 is 13; capacity 40 with cargo size 3 gives
// 13.33, which ends as 13.
int rounded_quotient(int capacity, float cargo_size)
{
    // A cargo size of 0 never reaches the division.
    if (cargo_size <= 0.0f) {
        return 0;
    }
    return (int)((float)capacity / cargo_size + 0.5f);
}

// The net player whose move is being carried out (-1 this machine's own):
// a refusal shows its popup only to the player who made the move.
int Move_requester = -1;

// Relies on Move_requester, which wl_apply_move sets for the length of one move. On a host
// carrying out another player's move this returns without a popup.
void restriction_popup(int w)
{
    if (Move_requester != -1) {
        return;
    }
    char name[32];
    wl_weapon_display_name(w, name, sizeof(name));
    char text[160];
    snprintf(text, sizeof(text), XSTR("This bank is unable to carry %s weaponry", -1), name);
    popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", text);
}

int slot_class(int slot)
{
    return Cur_wing_slots[slot].ship_class;
}

// Bank contents back to the pool; the bank becomes empty.
void bank_to_pool(loadout_slot *s, int bank)
{
    const int w = s->weapon_class[bank];
    // A count of 0 or -1 adds nothing to the pool. The reset below also turns a count of -1 into
    // 0, which would make a missing bank look present, so callers rule out negative counts
    // beforehand.
    if (w >= 0 && s->weapon_count[bank] > 0 && w < LOADOUT_WEAPON_POOL_SIZE) {
        Cur_weapon_pool[w] += s->weapon_count[bank];
    }
    s->weapon_class[bank] = -1;
    s->weapon_count[bank] = 0;
}

// Adds a class at the end unless it is already listed, so repeated calls for the same class are
// harmless and the array cannot overflow.
void list_append(int *list, int *count, int w)
{
    for (int i = 0; i < *count; i++) {
        if (list[i] == w) {
            return;
        }
    }
    if (*count < LOADOUT_WEAPON_POOL_SIZE) {
        list[(*count)++] = w;
    }
}

void clear_carry()
{
    Wl_carried_class = -1;
    Wl_carried_from_bank = -1;
    Wl_carried_from_slot = -1;
}

// Recomputes the allowed mark of every icon for the ship in the selected slot. With no valid slot
// the ship class is -1, which wl_ship_may_carry answers with 0 for each weapon.
void refresh_allowed()
{
    if (!Wl_icons) {
        return;
    }
    const int sc = loadout_slot_ok(Wl_selected_slot) && Cur_wing_slots ? slot_class(Wl_selected_slot) : -1;
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        Wl_icons[w].allowed = wl_ship_may_carry(sc, w);
    }
}

}  // namespace

void wl_choose_shown_weapon()
{
    // A weapon that is already shown is kept. Otherwise the first slot's banks are looked at
    // first, then the primary list, then the secondary list.
    if (Wl_shown_weapon >= 0 || !Cur_wing_slots) {
        return;
    }
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        if (Cur_wing_slots[0].weapon_count[b] >= 0) {
            Wl_shown_weapon = Cur_wing_slots[0].weapon_class[b];
            return;
        }
    }
    for (int i = 0; i < Wl_primary_count; i++) {
        if (Wl_primary_list[i] >= 0) {
            Wl_shown_weapon = Wl_primary_list[i];
            return;
        }
    }
    for (int i = 0; i < Wl_secondary_count; i++) {
        if (Wl_secondary_list[i] >= 0) {
            Wl_shown_weapon = Wl_secondary_list[i];
            return;
        }
    }
}

namespace {

// The mission team's weapon pool copied into the current pool.
void fill_pool_from_mission(int team)
{
    // The team is not checked here. Both callers compare it with MAX_TEAM_POOLS before calling.
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        Cur_weapon_pool[w] = Team_pools[team].weapon_amount[w];
    }
}

// Every slot with a ship gets its default loadout out of the pool.
void fill_slot_banks()
{
    // Slots are served in rising order from one shared pool, so when a weapon is scarce the lower
    // slots get it and the later ones get what is left or a replacement.
    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        const int sc = slot_class(i);
        if (sc < 0) {
            continue;
        }
        int weapons[MAX_SHIP_WEAPONS];
        int counts[MAX_SHIP_WEAPONS];
        // The default is worked out first without touching the pool. wl_take_from_pool then edits
        // both arrays in place to what the pool could really supply, and that result is stored in
        // the slot.
        wl_get_default_loadout(sc, i, weapons, counts);
        wl_take_from_pool(weapons, counts, sc);
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            Cur_wing_slots[i].weapon_class[b] = weapons[b];
            Cur_wing_slots[i].weapon_count[b] = counts[b];
        }
    }
}

// The "pilot" subsystem entry of a parse object; a missing one is fatal.
subsys_status *pilot_entry(const parse_object *p)
{
    for (int i = 0; i < p->status_entry_count; i++) {
        const int index = p->first_status_entry + i;
        // The entry range comes from the parse object, so each index is checked against the filled
        // part of Subsys_status before it is read. A bad index ends the search and leads to the
        // fatal error below.
        if (index < 0 || index >= Subsys_index || !Subsys_status) {
            break;
        }
        if (!strcasecmp(Subsys_status[index].name, "pilot")) {
            return &Subsys_status[index];
        }
    }
    Error("Parse object doesn't have a pilot subsystem\n");
}

}  // namespace

void wl_forget_icons()
{
    // While the weapon screen is set up the pointer stays, because its icons are still in use.
    if (!Wl_inited) {
        Wl_icons = nullptr;
    }
}

void wl_set_team_icons(int team)
{
    if (team >= 0 && team < MAX_LOADOUT_TEAMS) {
        Wl_icons = Wl_team_icons[team];
    }
}

void wl_weapon_display_name(int w, char *out, size_t size)
{
    char name[32];
    // A class out of range yields an empty name instead of a read outside the table. The name is
    // copied because the German translation rewrites the buffer in place, and the class table must
    // keep the original for other uses.
    SAFE_STRCPY(name, loadout_weapon_class_ok(w) ? Weapon_classes[w].name : "");
    if (Lcl_current_lang == LCL_GERMAN) {
        lcl_translate_weapon_name(name, (int)sizeof(name));
    }
    engine_strlcpy(out, name, size);
}

// ---------------------------------------------------------------------------
// Marks and bank sizes

int wl_weapon_mark_bit()
{
    // The tests of allowed weapons in ships and banks all use this one bit, so the same tables can
    // give different answers in a dogfight and in any other game.
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT)) {
        return DOGFIGHT_WEAPON;
    }
    return REGULAR_WEAPON;
}

// Answers for the ship as a whole: the weapon needs the mark of the current game type, and a
// ballistic weapon also needs a ship with ballistic primaries. Whether a certain bank takes the
// weapon is a separate question for wl_bank_accepts.
int wl_ship_may_carry(int sc, int w)
{
    if (!loadout_ship_class_ok(sc) || !loadout_weapon_class_ok(w)) {
        return 0;
    }
    const ship_class_info &sip = Ship_classes[sc];
    if (!(sip.allowed_weapons[w] & wl_weapon_mark_bit())) {
        return 0;
    }
    if (is_ballistic(w) && !(sip.flags & SCF_BALLISTIC_PRIMARIES)) {
        return 0;
    }
    return 1;
}

int wl_bank_accepts(int sc, int bank, int w)
{
    if (!loadout_ship_class_ok(sc) || !bank_ok(bank) || !loadout_weapon_class_ok(w)) {
        return 0;
    }
    const ship_class_info &sip = Ship_classes[sc];
    const int bit = wl_weapon_mark_bit();
    // A bank without a restriction for this game type takes any valid class as far as this
    // function is concerned. The ship-wide marks are not consulted, which is why wl_apply_to_wing
    // asks wl_ship_may_carry as well.
    if (!(sip.bank_restricted[bank] & bit)) {
        return 1;
    }
    return (sip.bank_allowed_weapons[bank][w] & bit) ? 1 : 0;
}

int wl_bank_size(int sc, int bank, int w)
{
    if (!loadout_ship_class_ok(sc) || !bank_ok(bank) || !loadout_weapon_class_ok(w)) {
        return 0;
    }
    // A primary bank holds one weapon whatever its cargo size. Secondary banks are numbered after
    // the primary ones, so the offset is taken off before indexing the capacities: with three
    // primary banks, bank 4 reads capacity 1. A capacity of 80 and cargo size 4 give 20.
    if (is_primary_bank(bank)) {
        return 1;
    }
    return rounded_quotient(Ship_classes[sc].secondary_bank_capacity[bank - MAX_LOADOUT_PRIMARY_BANKS],
                            Weapon_classes[w].cargo_size);
}

// Rounds allotted to a ballistic weapon in primary bank k, from the bank's capacity. The loadout
// itself counts a primary as 1, so this number is needed only when a slot is turned into a real
// ship's weapons.
int wl_ballistic_ammo(int sc, int k, int w)
{
    if (!loadout_ship_class_ok(sc) || k < 0 || k >= MAX_SHIP_PRIMARY_BANKS || !loadout_weapon_class_ok(w)) {
        return 0;
    }
    return rounded_quotient(Ship_classes[sc].primary_bank_capacity[k], Weapon_classes[w].cargo_size);
}

// ---------------------------------------------------------------------------
// Moves

int wl_pool_to_empty_bank(int w, int bank, int slot, int *sound)
{
    *sound = -1;
    if (!pools_ready() || !loadout_weapon_class_ok(w) || !bank_ok(bank) || !loadout_slot_ok(slot)) {
        *sound = WL_SOUND_RETURNED;
        return 0;
    }
    loadout_slot *s = &Cur_wing_slots[slot];
    // Two equal answers mean a mismatch: either a secondary weapon over a primary bank, or a
    // primary weapon over a secondary bank.
    if (is_secondary_weapon(w) == is_primary_bank(bank)) {
        *sound = WL_SOUND_RETURNED;
        return 0;
    }
    // A negative count marks a bank the ship does not have; 0 is a bank that exists and is empty.
    if (s->weapon_count[bank] < 0) {
        *sound = WL_SOUND_RETURNED;
        return 0;
    }
    if (Cur_weapon_pool[w] < 1) {
        return 0;
    }
    if (!wl_bank_accepts(s->ship_class, bank, w)) {
        restriction_popup(w);
        return 0;
    }
    // From here the bank's old contents are overwritten, not given back, so the bank must already
    // be empty or those weapons vanish from the pool's total.
    const int n = is_primary_bank(bank) ? 1 : wl_bank_size(s->ship_class, bank, w);
    *sound = WL_SOUND_PLACED;
    if (Cur_weapon_pool[w] >= n) {
        Cur_weapon_pool[w] -= n;
        s->weapon_class[bank] = w;
        s->weapon_count[bank] = n;
        return 1;
    }
    // The pool cannot fill the bank, so it gives all it has. With a bank size of 20 and 8 in the
    // pool, the bank gets 8, the pool drops to 0 and the result is 2, which wl_apply_to_wing
    // reports as a shortage.
    s->weapon_class[bank] = w;
    s->weapon_count[bank] = Cur_weapon_pool[w];
    Cur_weapon_pool[w] = 0;
    return 2;
}

// Replaces what a bank holds with a weapon from the pool. Unlike wl_pool_to_empty_bank it returns
// 1 for a partial fill too.
int wl_pool_to_filled_bank(int w, int bank, int slot, int *sound)
{
    *sound = -1;
    if (!pools_ready() || !loadout_weapon_class_ok(w) || !bank_ok(bank) || !loadout_slot_ok(slot)) {
        *sound = WL_SOUND_RETURNED;
        return 0;
    }
    loadout_slot *s = &Cur_wing_slots[slot];
    if (is_secondary_weapon(w) == is_primary_bank(bank)) {
        *sound = WL_SOUND_RETURNED;
        return 0;
    }
    if (s->weapon_count[bank] < 0 || Cur_weapon_pool[w] < 1) {
        return 0;
    }
    if (!wl_bank_accepts(s->ship_class, bank, w)) {
        restriction_popup(w);
        return 0;
    }
    // All refusals come before this line, so a refused move leaves the bank untouched. The old
    // contents go back before the pool is measured, so a bank can be topped up with its own class:
    // 5 in the bank and 3 in the pool make 8 available, and a bank of size 20 ends with 8.
    bank_to_pool(s, bank);
    const int n = is_primary_bank(bank) ? 1 : wl_bank_size(s->ship_class, bank, w);
    const int taken = Cur_weapon_pool[w] < n ? Cur_weapon_pool[w] : n;
    s->weapon_class[bank] = w;
    s->weapon_count[bank] = taken;
    Cur_weapon_pool[w] -= taken;
    if (Cur_weapon_pool[w] < 0) {
        Cur_weapon_pool[w] = 0;
    }
    *sound = WL_SOUND_PLACED;
    return 1;
}

// Moves weapons between two banks of one ship. Depending on the banks and their contents this
// becomes a return to the pool, a swap, or a top-up; the pool takes whatever no longer fits.
int wl_bank_to_bank(int from, int to, int slot, int *sound)
{
    *sound = -1;
    if (!pools_ready() || !bank_ok(from) || !bank_ok(to) || !loadout_slot_ok(slot)) {
        return 0;
    }
    loadout_slot *s = &Cur_wing_slots[slot];
    const int sc = s->ship_class;
    if (sc < 0) {
        return 0;
    }
    // Dropping a weapon back where it came from makes the placing sound, but the result 0 keeps
    // wl_apply_move from sending an update.
    if (from == to) {
        *sound = WL_SOUND_PLACED;
        return 0;
    }
    if (s->weapon_class[from] == -1 || s->weapon_count[from] < 1 || s->weapon_count[to] < 0) {
        return 0;
    }
    // A weapon dropped on a bank of the other kind cannot be mounted there, so it goes to the
    // pool. This counts as a change.
    if (is_primary_bank(from) != is_primary_bank(to)) {
        bank_to_pool(s, from);
        *sound = WL_SOUND_RETURNED;
        return 1;
    }
    const int from_class = s->weapon_class[from];
    if (!wl_bank_accepts(sc, to, from_class)) {
        restriction_popup(from_class);
        return 0;
    }
    int result = 0;
    // The weapon in the target bank would have to go into the source bank. If that bank refuses
    // it, it goes to the pool instead. The target then has class -1, so the swap below moves the
    // dragged weapon over and leaves the source empty.
    if (s->weapon_class[to] >= 0 && !wl_bank_accepts(sc, from, s->weapon_class[to])) {
        bank_to_pool(s, to);
        *sound = WL_SOUND_RETURNED;
        result = 1;
    }
    if (is_primary_bank(from)) {
        std::swap(s->weapon_class[from], s->weapon_class[to]);
        std::swap(s->weapon_count[from], s->weapon_count[to]);
        *sound = WL_SOUND_PLACED;
        return 1;
    }
    // Different classes change places whole, then each bank is cut to what it can hold of its new
    // class. Moving 20 weapons into a bank with room for 10 leaves 10 there and puts 10 in the
    // pool. Without the cut, a swap could overfill a smaller bank.
    if (s->weapon_class[from] != s->weapon_class[to]) {
        std::swap(s->weapon_class[from], s->weapon_class[to]);
        std::swap(s->weapon_count[from], s->weapon_count[to]);
        for (int bank : {from, to}) {
            const int w = s->weapon_class[bank];
            if (w < 0 || s->weapon_count[bank] <= 0) {
                continue;
            }
            const int excess = s->weapon_count[bank] - wl_bank_size(sc, bank, w);
            if (excess > 0 && w < LOADOUT_WEAPON_POOL_SIZE) {
                Cur_weapon_pool[w] += excess;
                s->weapon_count[bank] -= excess;
            }
        }
        *sound = WL_SOUND_PLACED;
        return 1;
    }
    // Both banks hold the same class, so only the free room is filled. If the target has size 20
    // and holds 15 while the source holds 8, the room is 5: the target ends with 20 and the source
    // with 3.
    const int room = wl_bank_size(sc, to, s->weapon_class[to]) - s->weapon_count[to];
    if (room < 1) {
        return result;
    }
    const int n = room < s->weapon_count[from] ? room : s->weapon_count[from];
    if (n < 1) {
        return result;
    }
    s->weapon_count[to] += n;
    s->weapon_count[from] -= n;
    *sound = WL_SOUND_PLACED;
    return 1;
}

// Carries out one move of a known type on the current team's slots and pool. The result is 0 for
// no change, 1 for a change and 2 for a partly filled bank. A player of -1 means the move was made
// on this machine.
int wl_apply_move(int type, int from_bank, int from_list, int to_bank, int to_list, int slot, int player, bool quiet)
{
    if (!pools_ready() || !loadout_slot_ok(slot)) {
        return 0;
    }
    int sound = -1;
    int result = 0;
    // Must be back at -1 when the move is over, or later refusals on this machine would show no
    // popup. The cases below therefore leave through break and do not return.
    Move_requester = player;
    switch (type) {
    case 0: {
        if (!bank_ok(from_bank)) {
            break;
        }
        loadout_slot *s = &Cur_wing_slots[slot];
        const int w = s->weapon_class[from_bank];
        if (w != -1 && s->weapon_count[from_bank] > 0) {
            // The weapons go back under the bank's own class.
            (void)to_list;
            bank_to_pool(s, from_bank);
            sound = WL_SOUND_RETURNED;
            result = 1;
        }
        break;
    }
    case 1:
        result = wl_pool_to_empty_bank(from_list, to_bank, slot, &sound);
        break;
    case 2:
        result = wl_bank_to_bank(from_bank, to_bank, slot, &sound);
        break;
    case 3:
        result = wl_pool_to_filled_bank(from_list, to_bank, slot, &sound);
        break;
    default:
        break;
    }
    Move_requester = -1;
    if (sound >= 0 && player == -1 && !quiet) {
        gamesnd_play_interface_sound(sound);
    }
    // The host tells everybody, also when a standalone server relays it.
    if (result != 0 && game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_HOST)) {
        ubyte block[LOADOUT_BLOCK_MAX_BYTES];
        const int length = common_pack_loadout(block, (int)sizeof(block), sound, player);
        if (length > 0) {
            const int team = (player >= 0 && player < MAX_NET_PLAYERS) ? net_players[player].team : Common_team;
            multi_send_wss_update(team, block, length);
        }
    }
    return result;
}

int wl_request_move(int from_bank, int from_list, int to_bank, int to_list, int slot, int player, bool quiet)
{
    // A client changes nothing itself: it sends the request and returns 0. For a client, 0
    // therefore does not mean that the move was refused.
    if (game_is_multiplayer() && !(local_net_player && (local_net_player->flags & NPF_HOST))) {
        multi_send_wss_change_request(local_net_player ? local_net_player->player_id : -1, from_bank, from_list,
                                      to_bank, to_list, slot, -1, 1, nullptr);
        return 0;
    }
    // The host works on the requesting player's team.
    const bool team_host = game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM);
    if (team_host && player >= 0 && player < MAX_NET_PLAYERS) {
        // The drop type and the move must be worked out on the requester's slots and pool, so the
        // pointers are switched before both.
        common_set_team_pointers(net_players[player].team);
    }
    int result = 0;
    const int type = common_get_drop_type(from_bank, from_list, to_bank, to_list, slot);
    if (type >= 0) {
        result = wl_apply_move(type, from_bank, from_list, to_bank, to_list, slot, player, quiet);
    }
    // Runs even when no move came out of the request. Otherwise the host would go on working with
    // the other team's loadout.
    if (team_host && local_net_player) {
        common_set_team_pointers(local_net_player->team);
    }
    return result;
}

// Entry point for a request made by another player. Returns -1 when the request is dropped here,
// otherwise the result of wl_request_move.
int wl_handle_move_request(int player, int from_bank, int from_list, int to_bank, int to_list, int slot)
{
    const char *why = nullptr;
    // The order of the tests matters: the player number is proved in range before it indexes
    // net_players, and the slot before teamselect_slot_disabled gets it. For banks and classes -1
    // is allowed, since it means that this end of the move is not used.
    if (player < 0 || player >= MAX_NET_PLAYERS || !(net_players[player].flags & NPF_CONNECTED)) {
        why = "unknown player";
    } else if (net_players[player].flags & NPF_OBSERVER) {
        why = "observer";
    } else if (!loadout_slot_ok(slot)) {
        why = "slot out of range";
    } else if ((from_bank != -1 && !bank_ok(from_bank)) || (to_bank != -1 && !bank_ok(to_bank))) {
        why = "bank out of range";
    } else if ((from_list != -1 && !loadout_weapon_class_ok(from_list)) || (to_list != -1 && !loadout_weapon_class_ok(to_list))) {
        why = "weapon class out of range";
    } else if (teamselect_slot_disabled(slot, player)) {
        why = "slot closed to the player";
    }
    if (why) {
        multi_log_printf("Dropped loadout request of player %d (%s): banks %d, %d, classes %d, %d, slot %d\n", player,
                         why, from_bank, to_bank, from_list, to_list, slot);
        return -1;
    }
    return wl_request_move(from_bank, from_list, to_bank, to_list, slot, player, false);
}

// ---------------------------------------------------------------------------
// Apply to wing

void wl_apply_to_wing()
{
    if (!pools_ready()) {
        return;
    }
    static char messages[MAX_WING_SLOTS][MAX_SHIP_WEAPONS][WL_MESSAGE_LEN];
    // The array is static and keeps the last call's texts. An empty string means that no problem
    // was met for that ship and bank.
    memset(messages, 0, sizeof(messages));
    wl_drop_on_list();

    // Without a selected slot the first one serves as the model. With four positions per wing,
    // slot 6 would belong to wing 1 and be copied to slots 4, 5 and 7.
    const int source = loadout_slot_ok(Wl_selected_slot) ? Wl_selected_slot : 0;
    const int wing = source / MAX_WING_SLOTS;
    // A client's moves are carried out by the server; the block it sends
    // back shows the result, so nothing is reported here.
    const bool client = game_is_multiplayer() && !(local_net_player && (local_net_player->flags & NPF_HOST));
    bool any = false;

    for (int p = 0; p < MAX_WING_SLOTS; p++) {
        const int t = wing * MAX_WING_SLOTS + p;
        if (t == source || !ss_slot_usable(t)) {
            continue;
        }
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            const loadout_slot *src = &Cur_wing_slots[source];
            loadout_slot *dst = &Cur_wing_slots[t];
            // Both ships must have the bank. A bank missing on either side is passed over without
            // a message.
            if (src->weapon_count[b] < 0 || dst->weapon_count[b] < 0) {
                continue;
            }
            // The target bank is emptied first, which puts its weapons in the pool where the
            // second request can draw on them. It also means that an empty source bank asks for
            // nothing more than this.
            wl_request_move(b, -1, -1, dst->weapon_class[b], t, -1, true);
            const int w = src->weapon_class[b];
            if (w == -1) {
                continue;
            }
            char ship_name[NAME_LENGTH];
            ss_slot_display_name(wing, p, ship_name, (int)sizeof(ship_name));
            char weapon_name[32];
            wl_weapon_display_name(w, weapon_name, sizeof(weapon_name));
            char *msg = messages[p][b];
            // The ship is tested before the bank, so a weapon barred from the whole ship gets the
            // general message and not one that names a bank.
            if (!wl_ship_may_carry(dst->ship_class, w)) {
                snprintf(msg, WL_MESSAGE_LEN, XSTR("%s is unable to carry %s weaponry", -1), ship_name, weapon_name);
            } else if (!wl_bank_accepts(dst->ship_class, b, w)) {
                if (is_primary_bank(b)) {
                    snprintf(msg, WL_MESSAGE_LEN, XSTR("%s is unable to carry %s weaponry in primary bank %d", -1),
                             ship_name, weapon_name, b + 1);
                } else {
                    // Secondary banks start at index 3 and players count from 1, so bank 3 is
                    // shown as secondary bank 1.
                    snprintf(msg, WL_MESSAGE_LEN, XSTR("%s is unable to carry %s weaponry in secondary bank %d", -1),
                             ship_name, weapon_name, b - 2);
                }
            } else {
                const int result = wl_request_move(-1, w, b, -1, t, -1, true);
                // 0 means the bank got nothing and 2 means it got fewer than it holds. A client
                // gets 0 for every request it sends, so its results say nothing about the stock.
                if ((result == 0 || result == 2) && !client) {
                    snprintf(msg, WL_MESSAGE_LEN, XSTR("Insufficient %s available to arm %s", -1),
                             loadout_weapon_class_ok(w) ? Weapon_classes[w].name : "", ship_name);
                }
            }
            if (msg[0]) {
                any = true;
            }
        }
    }
    gamesnd_play_interface_sound(WL_SOUND_PLACED);
    if (!any) {
        return;
    }

    char text[POPUP_MAX_CHARS + 1];
    engine_strlcpy(text, XSTR("The following errors were encountered:\n\n", -1), sizeof(text));
    // One index runs over all ships and banks: dividing gives the wing position and the remainder
    // gives the bank.
    for (int i = 0; i < MAX_WING_SLOTS * MAX_SHIP_WEAPONS; i++) {
        const char *msg = messages[i / MAX_SHIP_WEAPONS][i % MAX_SHIP_WEAPONS];
        if (!msg[0]) {
            continue;
        }
        // A ship short of the same weapon in two banks produces the same text twice, so a message
        // already seen at a lower index is left out.
        bool repeated = false;
        for (int j = 0; j < i && !repeated; j++) {
            repeated = !strcmp(msg, messages[j / MAX_SHIP_WEAPONS][j % MAX_SHIP_WEAPONS]);
        }
        if (repeated) {
            continue;
        }
        const size_t used = strlen(text);
        // snprintf stops at the end of the buffer, so a long list of messages is cut short and
        // stays terminated.
        snprintf(text + used, sizeof(text) - used, "%s\n", msg);
    }
    const size_t len = strlen(text);
    if (len > 0 && text[len - 1] == '\n') {
        text[len - 1] = '\0';
    }
    popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", text);
}

// ---------------------------------------------------------------------------
// Default loadout and the pool

void wl_get_default_loadout(int sc, int slot, int weapons[MAX_SHIP_WEAPONS], int counts[MAX_SHIP_WEAPONS])
{
    // Class -1 with count -1 means that the ship has no such bank. Banks found below get a count
    // of 0 or more, and the moves rely on that difference.
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        weapons[b] = -1;
        counts[b] = -1;
    }
    if (!loadout_ship_class_ok(sc)) {
        return;
    }
    const ship_class_info &sip = Ship_classes[sc];
    bool from_ship = false;
    // The mission's own settings count only while the slot still holds the ship class the mission
    // gave it. A parse object of -1 here leads to a look for a ship that already exists, whose
    // present weapons become the default.
    if (sc == ss_slot_mission_class(slot) && ss_slot_parse_object(slot) == -1) {
        int shipnum = -1;
        int pobj = -1;
        ss_slot_mission_ship(slot / MAX_WING_SLOTS, slot % MAX_WING_SLOTS, &shipnum, &pobj);
        if (shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0) {
            const ship_weapon &sw = Ships[shipnum].weapons;
            for (int i = 0; i < sw.num_primary_banks && i < MAX_LOADOUT_PRIMARY_BANKS; i++) {
                weapons[i] = sw.primary_bank_weapons[i];
                counts[i] = weapons[i] < 0 ? 0 : 1;
            }
            for (int i = 0; i < sw.num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
                weapons[3 + i] = sw.secondary_bank_weapons[i];
                counts[3 + i] = weapons[3 + i] < 0 ? 0 : sw.secondary_bank_ammo[i];
            }
            from_ship = true;
        }
    }
    if (!from_ship) {
        for (int i = 0; i < sip.primary_bank_count && i < MAX_LOADOUT_PRIMARY_BANKS; i++) {
            weapons[i] = sip.primary_bank_weapons[i];
            counts[i] = 1;
        }
        for (int i = 0; i < sip.secondary_bank_count && i < MAX_SHIP_SECONDARY_BANKS; i++) {
            weapons[3 + i] = sip.secondary_bank_weapons[i];
            counts[3 + i] = weapons[3 + i] < 0 ? 0 : wl_bank_size(sc, 3 + i, weapons[3 + i]);
        }
        // The ship is still waiting to arrive, so its parse object overrides the class defaults
        // filled in above. Those must be set first, because the parse object may leave them
        // unchanged.
        if (sc == ss_slot_mission_class(slot) && ss_slot_parse_object(slot) >= 0) {
            wl_get_parse_object_weapons(ss_slot_parse_object(slot), sc, weapons, counts);
        }
    }
    const int bit = wl_weapon_mark_bit();
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        const int w = weapons[b];
        if (!loadout_weapon_class_ok(w)) {
            continue;
        }
        // A bank with its own restriction is judged by its own marks alone, any other bank by the
        // ship's. A refused weapon keeps its class and loses its count, and wl_take_from_pool
        // takes that 0 as a cue to look for a replacement.
        const int mark = (sip.bank_restricted[b] & bit) ? sip.bank_allowed_weapons[b][w] : sip.allowed_weapons[w];
        if (!(mark & bit)) {
            counts[b] = 0;
        }
    }
}

// Charges a loadout to the pool and edits both arrays to what was obtained. Banks are served in
// rising order, so two banks with the same weapon compete for the same stock.
void wl_take_from_pool(int weapons[MAX_SHIP_WEAPONS], int counts[MAX_SHIP_WEAPONS], int sc)
{
    if (!Cur_weapon_pool) {
        return;
    }
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        int w = weapons[b];
        // Banks without a weapon keep their count, so a missing bank stays -1 and an empty one
        // stays 0.
        if (w < 0) {
            continue;
        }
        if (!loadout_weapon_class_ok(w)) {
            weapons[b] = -1;
            counts[b] = 0;
            continue;
        }
        if (counts[b] > 0 && Cur_weapon_pool[w] >= counts[b]) {
            Cur_weapon_pool[w] -= counts[b];
            continue;
        }
        // With no wings to arm, the weapon is listed and the loadout left as it is, even though
        // the pool cannot cover it.
        if (Ship_select_num_wings < 1) {
            if (is_secondary_weapon(w)) {
                list_append(Wl_secondary_list, &Wl_secondary_count, w);
            } else {
                list_append(Wl_primary_list, &Wl_primary_count, w);
            }
            continue;
        }
        if (Cur_weapon_pool[w] < 1 || counts[b] == 0) {
            // Takes the first class in table order that is in stock, of the same kind, allowed for
            // the ship and named in the player precedence list. The list only decides which
            // classes qualify; its own order has no effect.
            for (int j = 0; j < Num_weapon_types && j < LOADOUT_WEAPON_POOL_SIZE; j++) {
                if (Cur_weapon_pool[j] <= 0 || Weapon_classes[j].subtype != Weapon_classes[w].subtype) {
                    continue;
                }
                if (!loadout_ship_class_ok(sc) || !(Ship_classes[sc].allowed_weapons[j] & wl_weapon_mark_bit())) {
                    continue;
                }
                bool listed = false;
                for (int k = 0; k < Num_player_weapon_precedence && !listed; k++) {
                    listed = Player_weapon_precedence[k] == j;
                }
                if (listed) {
                    w = j;
                    weapons[b] = j;
                    break;
                }
            }
        }
        // A secondary bank asks for a full load again, since a replacement may have another cargo
        // size. A default of 20 with 6 in the pool keeps its class, asks for 20, gets 6 and leaves
        // the pool at 0.
        int n = is_secondary_weapon(w) ? wl_bank_size(sc, b, w) : counts[b];
        if (n > Cur_weapon_pool[w]) {
            n = Cur_weapon_pool[w];
        }
        if (n < 0) {
            n = 0;
        }
        counts[b] = n;
        Cur_weapon_pool[w] -= n;
        // The count is 0 and not -1 here, so the bank stays usable and merely empty.
        if (n < 1) {
            weapons[b] = -1;
        }
    }
}

// ---------------------------------------------------------------------------
// Team set-up, Reset, selection

void wl_rebuild_lists()
{
    // Cleared before the pool is tested, so that without a pool both lists end up empty instead of
    // stale.
    Wl_primary_count = 0;
    Wl_secondary_count = 0;
    Wl_primary_top = 0;
    Wl_secondary_top = 0;
    for (int i = 0; i < LOADOUT_WEAPON_POOL_SIZE; i++) {
        Wl_primary_list[i] = -1;
        Wl_secondary_list[i] = -1;
    }
    if (!Cur_weapon_pool) {
        return;
    }
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        if (Cur_weapon_pool[w] <= 0) {
            continue;
        }
        if (is_secondary_weapon(w)) {
            Wl_secondary_list[Wl_secondary_count++] = w;
        } else {
            Wl_primary_list[Wl_primary_count++] = w;
        }
    }
}

// Builds one team's pool, lists, icons and default loadouts. The ships must already be in the
// team's slots, because fill_slot_banks reads their classes and skips slots without one.
void wl_init_team(int team)
{
    if (team < 0 || team >= MAX_LOADOUT_TEAMS || team >= MAX_TEAM_POOLS) {
        return;
    }
    // Comes first because the later steps work through the current pool and slot pointers.
    common_set_team_pointers(team);
    fill_pool_from_mission(team);
    wl_rebuild_lists();
    wl_overhead_cache_reset();
    // Old handles and pointers are wiped before loading, so a class that is not loaded this time
    // has -1 or null in its record.
    for (weapon_icon &icon : Wl_team_icons[team]) {
        for (int &f : icon.frames) {
            f = -1;
        }
        icon.still_bitmap = -1;
        icon.model = -1;
        icon.animation = nullptr;
        icon.instance = nullptr;
        icon.allowed = 0;
    }
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        if (loadout_weapon_class_ok(w) && Cur_weapon_pool[w] > 0) {
            wl_load_icon(w);
        }
    }
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        if (loadout_weapon_class_ok(w) && Cur_weapon_pool[w] > 0 && Weapon_classes[w].anim_name[0]) {
            wl_load_anim(w);
        }
    }
    // Has to stay last. It draws the pool down, and the lists and icons above are chosen by what
    // is in stock: a weapon used up by the default loadouts would otherwise be neither listed nor
    // loaded.
    fill_slot_banks();
}

// Tries three choices in turn: the net player's own slot, the first unlocked player slot with a
// ship, then the first slot with any ship. If none has a ship the selection stays -1.
void wl_select_default_slot()
{
    Wl_selected_slot = -1;
    if (!Cur_wing_slots) {
        return;
    }
    if (game_is_multiplayer() && local_net_player
        && (!(local_net_player->flags & NPF_OBSERVER) || (local_net_player->flags & 0x100))) {
        const int s = local_net_player->loadout_slot_index;
        if (loadout_slot_ok(s) && Cur_wing_slots[s].ship_class >= 0) {
            Wl_selected_slot = s;
        }
    }
    if (Wl_selected_slot < 0) {
        for (int i = 0; i < MAX_WSS_SLOTS; i++) {
            if (!ss_slot_locked(i) && ss_slot_is_player(i) && Cur_wing_slots[i].ship_class >= 0) {
                Wl_selected_slot = i;
                break;
            }
        }
    }
    if (Wl_selected_slot < 0) {
        for (int i = 0; i < MAX_WSS_SLOTS; i++) {
            if (Cur_wing_slots[i].ship_class >= 0) {
                Wl_selected_slot = i;
                break;
            }
        }
    }
    if (Wl_selected_slot < 0) {
        return;
    }
    // The allowed marks depend on the selected slot's ship, so they are renewed after the choice.
    refresh_allowed();
}

void wl_common_init()
{
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM)) {
        wl_init_team(0);
        wl_init_team(1);
    }
    // Runs last so that the lists, which both teams share, end up describing this machine's team.
    // In a team game that team is set up twice, but its pool is refilled from the mission first,
    // so nothing is charged twice.
    wl_init_team(Common_team);
    wl_select_default_slot();
    clear_carry();
    wl_choose_shown_weapon();
}

void wl_reset_loadout()
{
    // Works in single player only. In multiplayer a local reset would part this machine from the
    // state the host sends out.
    if (game_is_multiplayer() || !pools_ready() || Common_team < 0 || Common_team >= MAX_TEAM_POOLS) {
        return;
    }
    // The pool is written afresh and the banks are overwritten afterwards. Returning the old bank
    // contents as well would count those weapons twice. The ships in the slots stay as they are.
    fill_pool_from_mission(Common_team);
    wl_rebuild_lists();
    fill_slot_banks();
    wl_select_default_slot();
    clear_carry();
    wl_choose_shown_weapon();
}

void wl_rebuild_after_restore()
{
    // The lists follow the restored pool; classes the mission offered but
    // the stored pool has used up stay listed, as after any move.
    int primary[LOADOUT_WEAPON_POOL_SIZE];
    int secondary[LOADOUT_WEAPON_POOL_SIZE];
    const int primary_count = Wl_primary_count;
    const int secondary_count = Wl_secondary_count;
    // The copies must be made before wl_rebuild_lists, which clears both lists. If the list held
    // 2, 5 and 9 and the restored pool has 5 and 7, the new list is 5, 7, 2, 9.
    memcpy(primary, Wl_primary_list, sizeof(primary));
    memcpy(secondary, Wl_secondary_list, sizeof(secondary));
    wl_rebuild_lists();
    for (int i = 0; i < primary_count; i++) {
        if (primary[i] >= 0) {
            list_append(Wl_primary_list, &Wl_primary_count, primary[i]);
        }
    }
    for (int i = 0; i < secondary_count; i++) {
        if (secondary[i] >= 0) {
            list_append(Wl_secondary_list, &Wl_secondary_count, secondary[i]);
        }
    }
}

// ---------------------------------------------------------------------------
// Conversions

void wl_set_ship_weapons_from_slot(ship_weapon *sw, const loadout_slot *slot)
{
    if (!sw || !slot) {
        return;
    }
    // Every bank is cleared first, so banks beyond the ones filled below do not keep weapons from
    // an earlier loadout.
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sw->primary_bank_weapons[i] = -1;
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sw->secondary_bank_weapons[i] = -1;
    }
    int n = 0;
    // Filled banks are packed together: with banks 0 and 2 filled and bank 1 empty, the ship gets
    // banks 0 and 1 and a bank count of 2. Here n is the ship's bank and b the slot's.
    for (int b = 0; b < MAX_LOADOUT_PRIMARY_BANKS && n < MAX_SHIP_PRIMARY_BANKS; b++) {
        const int w = slot->weapon_class[b];
        if (slot->weapon_count[b] < 1 || w < 0) {
            continue;
        }
        sw->primary_bank_weapons[n] = w;
        sw->primary_bank_ammo[n] = is_ballistic(w) ? wl_ballistic_ammo(slot->ship_class, b, w) : 0;
        n++;
    }
    sw->num_primary_banks = n;
    n = 0;
    for (int b = MAX_LOADOUT_PRIMARY_BANKS; b < MAX_SHIP_WEAPONS && n < MAX_SHIP_SECONDARY_BANKS; b++) {
        const int w = slot->weapon_class[b];
        if (slot->weapon_count[b] < 1 || w < 0) {
            continue;
        }
        sw->secondary_bank_weapons[n] = w;
        sw->secondary_bank_ammo[n] = slot->weapon_count[b];
        n++;
    }
    sw->num_secondary_banks = n;
}

// Arms a ship object from a slot. The result is -1 only when the player's own ship would be left
// without a weapon while the screen is set up; every other outcome gives 0, including those where
// nothing was written.
int wl_apply_slot_to_object(int objnum, const loadout_slot *slot)
{
    if (!slot || objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type != OBJ_SHIP) {
        return 0;
    }
    if (Player_ship && loadout_ship_class_ok(Player_ship->ship_class)) {
        const ship_class_info &psip = Ship_classes[Player_ship->ship_class];
        // When the player's ship class has no weapon banks at all, no object is changed, whichever
        // one was asked for.
        if (psip.primary_bank_count <= 0 && psip.secondary_bank_count <= 0) {
            return 0;
        }
    }
    if (player_obj && objnum == OBJ_INDEX(player_obj) && Wl_inited) {
        // Tested before anything is written, so the ship keeps its present weapons when the
        // loadout is refused.
        bool empty = true;
        for (int b = 0; b < MAX_SHIP_WEAPONS && empty; b++) {
            empty = slot->weapon_count[b] < 1 || slot->weapon_class[b] < 0;
        }
        if (empty) {
            return -1;
        }
    }
    const int shipnum = obj_array[objnum].instance;
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return 0;
    }
    wl_set_ship_weapons_from_slot(&Ships[shipnum].weapons, slot);
    return 0;
}

// Lays a waiting ship's weapons over the arrays, which must already hold the class defaults.
void wl_get_parse_object_weapons(int pobj, int sc, int weapons[MAX_SHIP_WEAPONS], int counts[MAX_SHIP_WEAPONS])
{
    if (pobj < 0 || pobj >= MAX_PARSE_OBJECTS) {
        return;
    }
    const subsys_status *ss = pilot_entry(&Parse_objects[pobj]);
    // The first bank speaks for its whole group: if it is marked as unchanged, all banks of that
    // kind keep what the arrays hold.
    if (ss->primary_banks[0] != SUBSYS_STATUS_NO_CHANGE) {
        for (int i = 0; i < MAX_LOADOUT_PRIMARY_BANKS; i++) {
            weapons[i] = ss->primary_banks[i];
        }
    }
    if (ss->secondary_banks[0] != SUBSYS_STATUS_NO_CHANGE) {
        for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
            weapons[3 + i] = ss->secondary_banks[i];
        }
    }
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        // A bank the entry leaves empty holds nothing, not the class
        // default's count.
        if (weapons[b] < 0 && counts[b] > 0) {
            counts[b] = 0;
        }
    }
    for (int k = 0; k < MAX_SHIP_SECONDARY_BANKS; k++) {
        const int w = weapons[3 + k];
        if (w < 0) {
            continue;
        }
        if (!loadout_weapon_class_ok(w) || !loadout_ship_class_ok(sc)) {
            counts[3 + k] = 0;
            continue;
        }
        // The entry stores ammunition as a percentage of the bank's capacity, so it is turned into
        // a volume first and then into weapons. At 50 percent, capacity 80 gives 40, and cargo
        // size 4 makes that 10 weapons.
        const int volume = (int)((float)ss->sbank_ammo[k] / 100.0f * (float)Ship_classes[sc].secondary_bank_capacity[k] + 0.5f);
        counts[3 + k] = rounded_quotient(volume, Weapon_classes[w].cargo_size);
    }
}

// The reverse of wl_get_parse_object_weapons: writes a slot's loadout into the pilot entry of a
// ship that has yet to arrive, with empty banks closed up.
void wl_set_parse_object_weapons(parse_object *pobj, const loadout_slot *slot)
{
    if (!pobj || !slot) {
        return;
    }
    subsys_status *ss = pilot_entry(pobj);
    for (int i = 0; i < MAX_LOADOUT_PRIMARY_BANKS; i++) {
        ss->primary_banks[i] = -1;
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        ss->secondary_banks[i] = -1;
    }
    int n = 0;
    for (int b = 0; b < MAX_LOADOUT_PRIMARY_BANKS; b++) {
        const int w = slot->weapon_class[b];
        if (slot->weapon_count[b] < 1 || w < 0) {
            continue;
        }
        ss->primary_banks[n] = w;
        // Ammunition is a percentage here too, so a ballistic primary starts full and other
        // primaries carry 0.
        ss->pbank_ammo[n] = is_ballistic(w) ? 100 : 0;
        n++;
    }
    n = 0;
    for (int b = MAX_LOADOUT_PRIMARY_BANKS; b < MAX_SHIP_WEAPONS; b++) {
        const int w = slot->weapon_class[b];
        if (slot->weapon_count[b] < 1 || w < 0) {
            continue;
        }
        ss->secondary_banks[n] = w;
        // A bank that fits no weapon of this class gets 0 percent rather
        // than a division by zero.
        int size = 0;
        if (loadout_weapon_class_ok(w) && loadout_ship_class_ok(slot->ship_class)) {
            // Uses the capacity of bank n, where the weapon ends up after packing, and not that of
            // bank b, where it sat in the slot. The percentage is later read back against bank n.
            size = rounded_quotient(Ship_classes[slot->ship_class].secondary_bank_capacity[n], Weapon_classes[w].cargo_size);
        }
        // 10 weapons in a bank that holds 20 are stored as 50 percent. Adding 0.5 rounds to the
        // nearest percent: 1 of 3 becomes 33.
        ss->sbank_ammo[n] = size > 0 ? (int)((float)slot->weapon_count[b] / (float)size * 100.0f + 0.5f) : 0;
        n++;
    }
}
