// The team select model: each team's slots (ship, player, class), the rule
// of who may change which slot, the drops between the pool, the ship slots
// and the player slots, the lock and the commit checks, the team select
// packet, and the binding of players to ships at mission synchronisation.
// Only the host changes slots; every other machine sends its drops as
// requests and hears the results.

#include "network/multiteamselect.h"
#include "network/multiteamselect_internal.h"

#include "bmpman/bmpman.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionweaponchoice.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Shared state behind the queries, drops, commit checks and packets below, indexed by team and
// then by slot. Outside team versus team games player_team gives 0, so record 0 serves everyone. A
// slot's object number comes from ship names in teamselect_init_data, its class is recomputed from
// the wing slots by compute_slot_classes, and its player pointer refers to an entry of net_players
// that the record doesn't own. Players are arranged while locked is 0, ships once it is 1.
ts_team_record Ts_teams[MULTI_TEAM_COUNT];
ts_screen_state Ts_screen;
// -1 marks a frame that isn't loaded, which teamselect_release_lock_frames tests before it
// releases anything, so a second release does nothing.
int Ts_lock_frames[3] = {-1, -1, -1};

// Object numbers of the ships that multi_build_slot_ships removed because their slots were empty.
// Entries below Ts_deleted_count are valid until the next build or reset sets the count back to 0.
static int Ts_deleted_ships[MULTI_MAX_DELETED_SHIPS];
static int Ts_deleted_count = 0;

namespace {

const ubyte TEAM_SELECT_UPDATE = 0x24;
// Ends the entry list in the packet. An entry opens with a 0x00 marker byte in the same position,
// so the reader can tell the two apart before it reads a slot number.
const int END_OF_ENTRIES = 0xFF;
// The slot ship states the packet carries.
const int SLOT_SHIP_AI = 0;
const int SLOT_SHIP_PLAYER = 1;
const int SLOT_SHIP_COULD_BE_PLAYER = 2;

// Error code of the end of the netgame when a player is left without a ship.
const int ASSIGN_ERROR = 7;

const char *const LOCK_FRAMES[2][3] = {{"TSB_340000", "TSB_340001", "TSB_340002"},
                                       {"2_TSB_340000", "2_TSB_340001", "2_TSB_340002"}};

bool slot_ok(int slot)
{
    return slot >= 0 && slot < TS_SLOTS;
}

bool team_ok(int team)
{
    return team >= 0 && team < MULTI_TEAM_COUNT;
}

// Maps a player to an index that can be used on Ts_teams directly. A null player, a game that
// isn't team versus team and a team number out of range all give 0, so callers need no check of
// their own.
int player_team(const net_player *np)
{
    if (!np || !teamselect_tvt_game() || !team_ok(np->team)) {
        return 0;
    }
    return np->team;
}

// Turns a pointer into net_players back into its index by pointer arithmetic; null or a pointer
// outside the array gives -1. A pointer to entry 3 gives 3.
int player_index(const net_player *np)
{
    if (!np || np < net_players || np >= net_players + MAX_NET_PLAYERS) {
        return -1;
    }
    return (int)(np - net_players);
}

bool local_is_host()
{
    return local_net_player && (local_net_player->flags & NPF_HOST);
}

// Resolves an object number to a live ship object, or null. Besides the range it checks the type
// and the instance, so callers may index Ships with o->instance without a further test. An empty
// slot's -1 also comes out as null.
object *ship_object(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    object *o = &obj_array[objnum];
    if (o->type != OBJ_SHIP || o->instance < 0 || o->instance >= MAX_SHIPS) {
        return nullptr;
    }
    return o;
}

// Whether name starts with the wing name, compared without regard to case
// over the wing name's length; an empty wing name matches nothing.
bool starts_with_wing(const char *name, const char *wing)
{
    const size_t len = strlen(wing);
    return len > 0 && strncasecmp(name, wing, len) == 0;
}

// The loadout screens address one team at a time: the acting team's pools
// and slots while this lives, the local team's again (or none, as before)
// after.
class team_pointers {
public:
    // had_ remembers whether the screens had pointers set at this moment. When they had none,
    // neither constructor nor destructor touches them, and callers must ask ready() before they
    // use Cur_wing_slots or Cur_ship_pool.
    explicit team_pointers(int team) : had_(Cur_wing_slots != nullptr)
    {
        if (had_) {
            common_set_team_pointers(team);
        }
    }
    // The pointers go back to the local team, not to the team that was set before. When one
    // instance lives inside another, the outer one's team is therefore no longer selected after
    // the inner one ends, so work on the acting team's pools has to come before calls such as
    // wing_slot_class.
    ~team_pointers()
    {
        if (had_) {
            common_set_team_pointers(teamselect_local_team());
        }
    }
    bool ready() const { return had_; }

private:
    bool had_;
};

// The class of the team's wing slot, or -1 when the screens are not set up.
int wing_slot_class(int team, int slot)
{
    team_pointers use(team);
    if (!use.ready() || !slot_ok(slot)) {
        return -1;
    }
    return Cur_wing_slots[slot].ship_class;
}

// Slot classes of both teams from the wing slots.
void compute_slot_classes()
{
    // Slots start as not existing, and the loops below give a class just to those with a ship
    // object. If the wing slots aren't set up, both teams stay without slots.
    for (ts_team_record &t : Ts_teams) {
        for (int &c : t.slot_classes) {
            c = TS_CLASS_NO_SLOT;
        }
    }
    if (!Cur_wing_slots) {
        return;
    }
    // In team versus team the two teams have separate wing slots, so wing_slot_class switches the
    // pointers for each lookup. Otherwise one set of slots serves team 0 and is read directly,
    // across the full TS_SLOTS range.
    if (teamselect_tvt_game()) {
        for (int team = 0; team < MULTI_TEAM_COUNT; team++) {
            for (int s = 0; s < MAX_WING_SLOTS; s++) {
                if (Ts_teams[team].slot_objects[s] != -1) {
                    Ts_teams[team].slot_classes[s] = wing_slot_class(team, s);
                }
            }
        }
    } else {
        for (int s = 0; s < TS_SLOTS; s++) {
            if (Ts_teams[0].slot_objects[s] != -1) {
                Ts_teams[0].slot_classes[s] = Cur_wing_slots[s].ship_class;
            }
        }
    }
}

// The slot rule: whether the player may change slot s of its own team.
bool may_change_slot(const net_player *np, int slot)
{
    // Observers may change no ship slot, whatever other marks they carry.
    if (!np || !slot_ok(slot) || (np->flags & NPF_OBSERVER)) {
        return false;
    }
    const ts_team_record &t = Ts_teams[player_team(np)];
    // Ships can be changed only after the team is locked, the reverse of player swaps and moves,
    // which teamselect_validate_drop refuses once it is locked. A player thus has a settled slot
    // before anyone picks ships.
    if (!t.locked) {
        return false;
    }
    const int index = player_index(np);
    const bool authority = teamselect_has_authority(index) != 0;
    // With this option set, the captain (team versus team) or host (other games) decides for the
    // whole team, and other players can't change even their own slot.
    if (netgame.options.flags & MSO_FLAG_SS_LEADERS) {
        return authority;
    }
    // The authority may change AI ships and its own, but not a ship that another player flies.
    // With the authority in slot 0 and another player flying slot 2, slots 0 and 3 are allowed and
    // slot 2 is refused.
    if (authority) {
        const object *o = ship_object(t.slot_objects[slot]);
        const bool other_players_ship = t.slot_players[slot] && o && (o->flags & OBJ_FLAG_PLAYER_SHIP) &&
                                        slot != np->loadout_slot_index;
        return !other_players_ship;
    }
    // An ordinary player has a say over one slot: with loadout_slot_index 2, slot 2 gives true and
    // slot 1 false.
    return slot == np->loadout_slot_index;
}

// The operation a drop stands for, -1 none: 0 fill an empty slot, 1 replace
// a slot's ship, 2 swap two slots' ships, 3 return a ship to the pool, 4
// swap two players, 5 move a player.
enum {
    OP_FILL = 0,
    OP_REPLACE,
    OP_SWAP_SHIPS,
    OP_RETURN,
    OP_SWAP_PLAYERS,
    OP_MOVE_PLAYER,
};

bool item_ok(int kind, int index)
{
    switch (kind) {
    case TS_ITEM_SHIP_SLOT:
    case TS_ITEM_PLAYER_SLOT:
        return slot_ok(index);
    case TS_ITEM_POOL:
        return index >= 0 && index < 4;
    default:
        return false;
    }
}

// Derives the operation from the two item kinds and the present content of the target, and changes
// nothing. Both teamselect_validate_drop and teamselect_apply_drop call it, so they agree on the
// meaning of a drop as long as the record doesn't change between them.
int drop_operation(const ts_team_record &t, int from_kind, int from_index, int to_kind, int to_index)
{
    if (!item_ok(from_kind, from_index) || !item_ok(to_kind, to_index)) {
        return -1;
    }
    if (from_kind == TS_ITEM_PLAYER_SLOT && to_kind == TS_ITEM_PLAYER_SLOT) {
        // Whether somebody already sits in the target decides between the two: dragging the player
        // of slot 1 onto an occupied slot 3 swaps them, onto a vacant slot 3 it moves the player
        // and leaves slot 1 vacant.
        return t.slot_players[to_index] ? OP_SWAP_PLAYERS : OP_MOVE_PLAYER;
    }
    if (from_kind == TS_ITEM_POOL && to_kind == TS_ITEM_SHIP_SLOT) {
        // A class of 0 or more means the slot holds a ship. A slot that doesn't exist is neither
        // filled nor empty, so a drop from the pool onto it has no operation.
        if (t.slot_classes[to_index] >= 0) {
            return OP_REPLACE;
        }
        return t.slot_classes[to_index] == TS_CLASS_EMPTY ? OP_FILL : -1;
    }
    if (from_kind == TS_ITEM_SHIP_SLOT && to_kind == TS_ITEM_SHIP_SLOT) {
        return OP_SWAP_SHIPS;
    }
    if (from_kind == TS_ITEM_SHIP_SLOT && to_kind == TS_ITEM_POOL) {
        return OP_RETURN;
    }
    return -1;
}

// Linear search without regard to case; null when no mission entry has the name. The live ship
// carries no player start mark that this code reads, so player_start_slot comes here by way of the
// ship's name.
const parse_object *parse_object_named(const char *name)
{
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        if (!strcasecmp(Parse_objects[i].name, name)) {
            return &Parse_objects[i];
        }
    }
    return nullptr;
}

// A player may be put into the slot: its ship's mission entry is a player
// start.
bool player_start_slot(const ts_team_record &t, int slot)
{
    const object *o = ship_object(t.slot_objects[slot]);
    if (!o) {
        return false;
    }
    const parse_object *p = parse_object_named(Ships[o->instance].ship_name);
    return p && (p->flags & P_SF_PLAYER_START_VALID);
}

// The player now in the slot takes its number and class and flies its ship.
void seat_player(ts_team_record &t, int team, int slot)
{
    net_player *np = t.slot_players[slot];
    if (!np) {
        return;
    }
    np->loadout_slot_index = slot;
    np->ship_class = wing_slot_class(team, slot);
    object *o = ship_object(t.slot_objects[slot]);
    if (o) {
        multi_bind_player_to_ship(player_index(np), o, np->ship_class);
    }
}

// A slot's ship is a player's ship exactly while a player sits in the slot.
void rewrite_slot_flags(const ts_team_record &t, int slot)
{
    object *o = ship_object(t.slot_objects[slot]);
    if (!o) {
        return;
    }
    uint flags = o->flags & ~(OBJ_FLAG_COULD_BE_PLAYER | OBJ_FLAG_PLAYER_SHIP);
    if (t.slot_players[slot]) {
        flags |= OBJ_FLAG_PLAYER_SHIP;
    }
    obj_set_flags(o, flags);
}

// After a player swap or move on the host: the marks, the other machines
// and the host's own sound.
void announce_player_change(int team)
{
    ss_refresh_empty_slot_flags();
    if (local_is_host()) {
        send_team_select_update(team, TS_UPDATE_SLOTS, TS_SOUND_PLACED);
        gamesnd_play_interface_sound(TS_SOUND_PLACED);
    }
}

void show_popup(const char *text)
{
    popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", text);
}

// Whether the slot's banks hold a primary and a secondary weapon.
void slot_weapon_kinds(const loadout_slot &s, bool *primary, bool *secondary)
{
    *primary = *secondary = false;
    // A bank counts only with a valid weapon class and at least one round or piece in it, so a
    // bank with a class but a count of 0 leaves its kind missing. teamselect_commit_pressed
    // refuses to commit on either result being false.
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        const int w = s.weapon_class[b];
        if (w < 0 || w >= Num_weapon_types || s.weapon_count[b] < 1) {
            continue;
        }
        if (Weapon_classes[w].subtype == WEAPON_SUBTYPE_PRIMARY) {
            *primary = true;
        } else if (Weapon_classes[w].subtype == WEAPON_SUBTYPE_SECONDARY) {
            *secondary = true;
        }
    }
}

// One slot entry of the team select packet, as read.
struct slot_entry {
    int slot;
    int ship_class;
    int objnum;
    int has_player;
    short player_id;
    int ship_state;
};

}  // namespace

// ---------------------------------------------------------------------------
// Queries

int teamselect_tvt_game()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM) ? 1 : 0;
}

int teamselect_local_team()
{
    return player_team(local_net_player);
}

// -1 stands for the local player, here and in the functions that take a player or requester
// number. Other numbers outside net_players give null.
net_player *teamselect_player(int player)
{
    if (player == -1) {
        return local_net_player;
    }
    if (player < 0 || player >= MAX_NET_PLAYERS) {
        return nullptr;
    }
    return &net_players[player];
}

// The mark that counts depends on the game: the team captain in team versus team, the host
// otherwise. A host who isn't a captain therefore has no authority by this test in a team versus
// team game.
int teamselect_has_authority(int player)
{
    const net_player *np = teamselect_player(player);
    if (!np) {
        return 0;
    }
    const uint mark = teamselect_tvt_game() ? NPF_TEAM_CAPTAIN : NPF_HOST;
    return (np->flags & mark) ? 1 : 0;
}

int teamselect_pool_class(int n)
{
    if (!Cur_ship_pool || n < 0) {
        return -1;
    }
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE && c < Num_ship_classes; c++) {
        // n counts down only on classes that are in stock, because the second half of the test
        // isn't evaluated for a count of 0. With counts 0, 2, 0, 5, n = 0 gives class 1, n = 1
        // gives class 3 and n = 2 gives -1.
        if (Cur_ship_pool[c] > 0 && n-- == 0) {
            return c;
        }
    }
    return -1;
}

int teamselect_slot_player_start(int team, int slot)
{
    if (!team_ok(team) || !slot_ok(slot)) {
        return 0;
    }
    return player_start_slot(Ts_teams[team], slot) ? 1 : 0;
}

// Reads the wing from the start of the name and the position from its last character. Both results
// are -1 unless the name ends in a digit from 1 to 6 and starts with a known wing name; if several
// wing names match, the last one counts.
void teamselect_parse_slot_name(const char *ship_name, int *team, int *slot)
{
    *team = -1;
    *slot = -1;
    if (!ship_name || !ship_name[0]) {
        return;
    }
    const char last = ship_name[strlen(ship_name) - 1];
    if (last < '1' || last > '6') {
        return;
    }
    // Digits count from 1, slots from 0. In team versus team the wing picks the team and the digit
    // alone the slot; otherwise the wings follow each other in team 0. If MAX_WING_SLOTS is 4, a
    // name ending in 3 in the second starting wing has d = 2 and slot 2 + 1 * 4 = 6.
    const int d = last - '1';
    if (teamselect_tvt_game()) {
        for (int i = 0; i < MAX_TVT_WINGS; i++) {
            if (starts_with_wing(ship_name, Tvt_wing_names[i])) {
                *team = i;
                *slot = d;
            }
        }
    } else {
        for (int i = 0; i < MAX_STARTING_WINGS; i++) {
            if (starts_with_wing(ship_name, Starting_wing_names[i])) {
                *team = 0;
                *slot = d + i * MAX_WING_SLOTS;
            }
        }
    }
    if (*slot >= TS_SLOTS) {
        *team = -1;
        *slot = -1;
    }
}

bool teamselect_is_second_team_ship(const char *ship_name)
{
    if (!ship_name) {
        return false;
    }
    return !starts_with_wing(ship_name, Tvt_wing_names[0]) && starts_with_wing(ship_name, Tvt_wing_names[1]);
}

// Gives the opposite sense of may_change_slot: 1 means the player can't use the slot. In single
// player nothing is disabled, and an unknown player number in multiplayer finds every slot
// disabled.
int teamselect_slot_disabled(int slot, int player)
{
    if (!game_is_multiplayer()) {
        return 0;
    }
    return may_change_slot(teamselect_player(player), slot) ? 0 : 1;
}

// Before the lock no slot is changeable, so this lets a caller tell the player's own slot, which
// merely awaits the lock, from slots that belong to others.
int teamselect_is_own_unlocked_slot(int slot, int player)
{
    const net_player *np = teamselect_player(player);
    if (!game_is_multiplayer() || !np) {
        return 0;
    }
    return !Ts_teams[player_team(np)].locked && slot_ok(slot) && slot == np->loadout_slot_index ? 1 : 0;
}

int teamselect_local_team_locked()
{
    if (!game_is_multiplayer()) {
        return 0;
    }
    return Ts_teams[teamselect_local_team()].locked;
}

// ---------------------------------------------------------------------------
// Set-up

void teamselect_load_lock_frames()
{
    // Frames of an earlier load are released first, since their handles would be lost when the
    // array is overwritten.
    teamselect_release_lock_frames();
    const int res = gr_screen.res == GR_1024 ? 1 : 0;
    for (int i = 0; i < 3; i++) {
        Ts_lock_frames[i] = bm_load(LOCK_FRAMES[res][i]);
    }
}

void teamselect_release_lock_frames()
{
    for (int &f : Ts_lock_frames) {
        if (f >= 0) {
            bm_release(f);
        }
        f = -1;
    }
}

void teamselect_reset()
{
    for (ts_team_record &t : Ts_teams) {
        for (int s = 0; s < TS_SLOTS; s++) {
            t.slot_objects[s] = -1;
            t.slot_players[s] = nullptr;
            t.slot_classes[s] = TS_CLASS_NO_SLOT;
        }
        t.locked = 0;
    }
    Ts_screen = ts_screen_state();
    // 0 is a valid index, so "nothing hovered, selected or dragged" has to be written as -1 after
    // the value initialisation.
    Ts_screen.hover_kind = Ts_screen.hover_index = -1;
    Ts_screen.selected_kind = Ts_screen.selected_index = -1;
    Ts_screen.info_class = -1;
    Ts_screen.drag_class = -1;
    Ts_deleted_count = 0;
}

// Rebuilds the whole model for a new visit to the screen. It relies on the loadout_slot_index of
// the players, which teamselect_assign_players_to_ships sets, and finds the ships by name. Classes
// come last because compute_slot_classes looks only at slots whose object is known.
void teamselect_init_data()
{
    teamselect_reset();

    net_player *me = local_net_player;
    // The selection is taken from the local player's slot before an observer's slot number is
    // cleared further down; an observer who is also marked as an observer player still gets an
    // initial selection from it.
    if (me && (!(me->flags & NPF_OBSERVER) || (me->flags & NPF_OBSERVER_PLAYER))) {
        Ts_screen.selected_kind = TS_ITEM_SHIP_SLOT;
        Ts_screen.selected_index = me->loadout_slot_index;
        Ts_screen.info_class = (Cur_wing_slots && slot_ok(me->loadout_slot_index))
                                   ? Cur_wing_slots[me->loadout_slot_index].ship_class
                                   : -1;
    }
    teamselect_load_lock_frames();

    if (me && (me->flags & NPF_OBSERVER)) {
        me->loadout_slot_index = -1;
    }
    // Seats are derived from the players' own slot numbers. Disconnected entries and the
    // standalone server's entry take no seat, and observers lose their slot number.
    for (net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np)) {
            continue;
        }
        if (np.flags & NPF_OBSERVER) {
            np.loadout_slot_index = -1;
            continue;
        }
        if (slot_ok(np.loadout_slot_index)) {
            Ts_teams[player_team(&np)].slot_players[np.loadout_slot_index] = &np;
        }
    }

    for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        if (!ship_object(OBJ_INDEX(o))) {
            continue;
        }
        int team = -1;
        int slot = -1;
        teamselect_parse_slot_name(Ships[o->instance].ship_name, &team, &slot);
        // Ships outside the starting wings come back from the name parser as -1 and are left out
        // of the model.
        if (team_ok(team) && slot_ok(slot)) {
            Ts_teams[team].slot_objects[slot] = OBJ_INDEX(o);
        }
    }
    teamselect_refresh_slots();
}

// Recounts the pool and recomputes the classes, then tells the screen which of the local team's
// slots are empty or full. It reads Cur_ship_pool directly, so it must run while the local team's
// pointers are set, not inside a team_pointers block for another team.
void teamselect_refresh_slots()
{
    Ts_screen.pool_classes = 0;
    if (Cur_ship_pool) {
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE && c < Num_ship_classes; c++) {
            if (Cur_ship_pool[c] > 0) {
                Ts_screen.pool_classes++;
            }
        }
    }
    compute_slot_classes();
    const ts_team_record &t = Ts_teams[teamselect_local_team()];
    for (int s = 0; s < TS_SLOTS; s++) {
        if (t.slot_classes[s] == TS_CLASS_EMPTY) {
            ss_make_slot_empty(s);
        } else if (t.slot_classes[s] >= 0) {
            ss_make_slot_full(s);
        }
    }
    ss_refresh_empty_slot_flags();
}

void teamselect_player_left()
{
    for (ts_team_record &t : Ts_teams) {
        for (int s = 0; s < TS_SLOTS; s++) {
            // The pointer refers to the fixed net_players array, so the flags of a player who has
            // left can still be read, and a missing connected flag is what identifies the vacated
            // seat.
            if (!t.slot_players[s] || (t.slot_players[s]->flags & NPF_CONNECTED)) {
                continue;
            }
            t.slot_players[s] = nullptr;
            object *o = ship_object(t.slot_objects[s]);
            if (o) {
                // The ship stays in its slot and is marked as one a player could take, unlike in
                // rewrite_slot_flags, which clears both marks on a vacated slot.
                obj_set_flags(o, (o->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Drops

int teamselect_validate_drop(int from_kind, int from_index, int to_kind, int to_index, int ship_class, int requester)
{
    const net_player *np = teamselect_player(requester);
    if (!np) {
        return 0;
    }
    const int team = player_team(np);
    const ts_team_record &t = Ts_teams[team];
    const int op = drop_operation(t, from_kind, from_index, to_kind, to_index);
    switch (op) {
    case OP_FILL:
    case OP_REPLACE: {
        if (!loadout_ship_class_ok(ship_class)) {
            return 0;
        }
        // The stock is that of the requester's team, which may not be the team the host is
        // viewing, so the pointers are switched before the count is read.
        team_pointers use(team);
        const bool in_pool = use.ready() && Cur_ship_pool[ship_class] >= 1;
        return in_pool && may_change_slot(np, to_index) && t.slot_classes[to_index] != TS_CLASS_NO_SLOT;
    }
    case OP_SWAP_SHIPS:
        // A swap alters two slots, so the requester needs a say over both. An ordinary player owns
        // one slot and so can't swap with another.
        return may_change_slot(np, from_index) && may_change_slot(np, to_index) &&
               t.slot_classes[to_index] != TS_CLASS_NO_SLOT;
    case OP_RETURN:
        // The pool has no slot: the slot the ship leaves must exist.
        return may_change_slot(np, from_index) && t.slot_classes[from_index] != TS_CLASS_NO_SLOT;
    case OP_SWAP_PLAYERS:
        if (t.locked || !t.slot_players[from_index] || !t.slot_players[to_index]) {
            return 0;
        }
        // The target must be able to carry a player; a target slot without a ship object passes
        // here, whereas a move to a vacant slot requires a player start ship.
        if (t.slot_objects[to_index] != -1 && !player_start_slot(t, to_index)) {
            return 0;
        }
        return teamselect_has_authority(requester);
    case OP_MOVE_PLAYER:
        if (t.locked || !t.slot_players[from_index] || !player_start_slot(t, to_index)) {
            return 0;
        }
        return teamselect_has_authority(requester);
    default:
        return 0;
    }
}

// Carries out a drop and returns the sound that goes with it, or -1 if nothing changed. It doesn't
// ask who may change the slots, so teamselect_validate_drop has to be called first, as
// teamselect_process_change_request does.
int teamselect_apply_drop(int from_kind, int from_index, int to_kind, int to_index, int ship_class, int requester)
{
    const net_player *np = teamselect_player(requester);
    if (!np) {
        return -1;
    }
    const int team = player_team(np);
    ts_team_record &t = Ts_teams[team];
    const int op = drop_operation(t, from_kind, from_index, to_kind, to_index);
    if (op < 0 || !Cur_wing_slots) {
        return -1;
    }
    int sound = -1;
    {
        team_pointers use(team);
        int changed = 0;
        switch (op) {
        case OP_FILL:
        case OP_REPLACE:
            changed = loadout_ship_class_ok(ship_class) && ss_pool_to_slot(ship_class, to_index, &sound);
            break;
        case OP_SWAP_SHIPS:
            changed = ss_swap_slots(from_index, to_index, &sound);
            break;
        case OP_RETURN:
            changed = ss_slot_to_pool(from_index, ship_class, &sound);
            break;
        case OP_SWAP_PLAYERS: {
            // Both pointers are exchanged before either player is seated, because seat_player
            // reads whoever is in the slot at that time. The flags follow once the players are
            // bound to their new ships.
            net_player *held = t.slot_players[to_index];
            t.slot_players[to_index] = t.slot_players[from_index];
            t.slot_players[from_index] = held;
            seat_player(t, team, to_index);
            seat_player(t, team, from_index);
            rewrite_slot_flags(t, to_index);
            rewrite_slot_flags(t, from_index);
            changed = 1;
            sound = TS_SOUND_RETURNED;
            break;
        }
        case OP_MOVE_PLAYER:
            t.slot_players[to_index] = t.slot_players[from_index];
            // The old seat is vacated before the flags are rewritten; otherwise its ship would
            // still be marked as a player's ship. No one is left there to seat, so seat_player
            // runs for the target alone.
            t.slot_players[from_index] = nullptr;
            seat_player(t, team, to_index);
            rewrite_slot_flags(t, to_index);
            rewrite_slot_flags(t, from_index);
            changed = 1;
            sound = TS_SOUND_RETURNED;
            break;
        default:
            break;
        }
        if (!changed) {
            return -1;
        }
        if (op == OP_SWAP_PLAYERS || op == OP_MOVE_PLAYER) {
            announce_player_change(team);
        } else if (requester == -1) {
            gamesnd_play_interface_sound(sound);
        }
        const bool ship_change = op != OP_SWAP_PLAYERS && op != OP_MOVE_PLAYER;
        if (ship_change) {
            ss_rebuild_list(1);
        }
        // The loadout must be packed while the acting team's pointers are still set, so it comes
        // before send_team_select_update, whose class lookups leave the local team's pointers
        // behind. The sound travels in the block, hence -1 in the second packet, which keeps it
        // from being played twice.
        if (ship_change && game_is_multiplayer() && local_is_host()) {
            ubyte block[LOADOUT_BLOCK_MAX_BYTES];
            const int length = common_pack_loadout(block, (int)sizeof(block), sound, requester);
            if (length > 0) {
                multi_send_wss_update(team, block, length);
            }
            send_team_select_update(team, TS_UPDATE_SLOTS, -1);
        }
    }
    // Placed after the block that holds the team_pointers, so that the local team's pool is
    // counted even when the host acted for the other team.
    teamselect_refresh_slots();
    return sound;
}

void teamselect_process_change_request(int from_kind, int from_index, int to_kind, int to_index, int ship_class,
                                       int requester)
{
    // The host judges and applies the request at once, and a request that fails validation is
    // dropped without a reply. Other machines only pass it on and change nothing themselves.
    if (local_is_host()) {
        if (teamselect_validate_drop(from_kind, from_index, to_kind, to_index, ship_class, requester)) {
            teamselect_apply_drop(from_kind, from_index, to_kind, to_index, ship_class, requester);
        }
        return;
    }
    // A standalone server passes a player's request on to the host in that
    // player's name, so that the host judges it for the player who made it.
    const net_player *from = teamselect_player(requester);
    const short id = from ? from->player_id : (local_net_player ? local_net_player->player_id : (short)-1);
    // Only a server names the host as the addressee; a client passes null and leaves the routing
    // to the send function.
    net_player *to = multi_is_server() ? netgame.host : nullptr;
    multi_send_wss_change_request(id, from_kind, from_index, to_kind, to_index, -1, ship_class, 2, to);
}

// ---------------------------------------------------------------------------
// Lock and commit

void teamselect_lock_pressed()
{
    if (teamselect_local_team_locked()) {
        gamesnd_play_interface_sound(TS_SOUND_REFUSED);
        return;
    }
    gamesnd_play_interface_sound(TS_SOUND_CLICK);
    const int team = teamselect_local_team();
    send_team_select_update(team, TS_UPDATE_LOCKED, -1);
    Ts_teams[team].locked = 1;
    Ts_screen.lock_text = 1;
    teamselect_refresh_slots();
    ss_refresh_empty_slot_flags();
    teamselect_screen_lock_done();
}

void teamselect_commit_pressed()
{
    const int team = teamselect_local_team();
    ts_team_record &t = Ts_teams[team];
    if (!t.locked) {
        // Nobody needs to be assigned when a single player is in the game, so the commit locks the
        // team itself. With two or more players an unlocked team stops the commit with a popup.
        if (multi_count_players() != 1) {
            show_popup(XSTR("Players have not yet been assigned to their ships", 751));
            return;
        }
        t.locked = 1;
    }
    // Observers have no ships of their own, so they commit without the slot checks.
    if (local_net_player && (local_net_player->flags & NPF_OBSERVER)) {
        loadout_commit();
        return;
    }
    {
        team_pointers use(team);
        for (int s = 0; use.ready() && s < TS_SLOTS; s++) {
            const object *o = ship_object(t.slot_objects[s]);
            // Checks cover only ships that the local player is responsible for. An ordinary player
            // isn't held up by another player's unarmed ship, while the authority also answers for
            // the AI slots it may change.
            if (!o || !may_change_slot(local_net_player, s)) {
                continue;
            }
            const loadout_slot &ls = Cur_wing_slots[s];
            if (t.slot_players[s] && ls.ship_class == -1) {
                gamesnd_play_interface_sound(TS_SOUND_REFUSED);
                show_popup(XSTR("You have not yet assigned all necessary ships", 752));
                return;
            }
            // Weapons are demanded of ships that a player flies or could take; plain AI ships may
            // go without.
            if (!(o->flags & (OBJ_FLAG_PLAYER_SHIP | OBJ_FLAG_COULD_BE_PLAYER))) {
                continue;
            }
            bool primary = false;
            bool secondary = false;
            slot_weapon_kinds(ls, &primary, &secondary);
            if (!primary) {
                gamesnd_play_interface_sound(TS_SOUND_REFUSED);
                show_popup(XSTR("There are ships without primary weapons!", 753));
                return;
            }
            if (!secondary) {
                gamesnd_play_interface_sound(TS_SOUND_REFUSED);
                show_popup(XSTR("There are ships without secondary weapons!", 754));
                return;
            }
        }
    }
    loadout_commit();
}

// ---------------------------------------------------------------------------
// Mission synchronisation

void teamselect_assign_players_to_ships()
{
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np)) {
            np.loadout_slot_index = -1;
        }
    }
    // Newly created objects have to be in obj_used_list before the walk below, or their ships
    // would be passed over.
    obj_merge_created_list();
    int left = multi_count_players();

    // Stays true if the host's ship can't be found. The other players are then not seated at all
    // and the netgame is ended.
    bool failed = true;
    net_player *host = netgame.host;
    if (host) {
        char name[2 * sizeof(Tvt_wing_names[0]) + 8];
        const int wing = teamselect_tvt_game() ? player_team(host) : 0;
        snprintf(name, sizeof(name), "%s 1", Tvt_wing_names[wing]);
        const int shipnum = ship_find_by_name(name, 0);
        if (shipnum >= 0 && shipnum < MAX_SHIPS && ship_object(Ships[shipnum].objnum)) {
            const ship &hs = Ships[shipnum];
            object *o = &obj_array[hs.objnum];
            multi_bind_player_to_ship(player_index(host), o, hs.ship_class);
            int team = -1;
            int slot = -1;
            teamselect_parse_slot_name(hs.ship_name, &team, &slot);
            host->loadout_slot_index = slot;
            host->ship_class = hs.ship_class;
            if (host->pilot) {
                host->pilot->objnum = hs.objnum;
            }
            left--;
            failed = false;
        }
    }

    if (!failed) {
        for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
            // The host's ship is already taken and must not be handed out again.
            if (!(o->flags & OBJ_FLAG_PLAYER_SHIP) || !ship_object(OBJ_INDEX(o)) || o == &obj_array[host->objnum]) {
                continue;
            }
            const ship &sp = Ships[o->instance];
            int team = -1;
            int slot = -1;
            teamselect_parse_slot_name(sp.ship_name, &team, &slot);
            net_player *taker = nullptr;
            if (left > 0) {
                for (net_player &np : net_players) {
                    if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np) || (np.flags & NPF_OBSERVER) ||
                        np.loadout_slot_index != -1) {
                        continue;
                    }
                    if (teamselect_tvt_game() && np.team != team) {
                        continue;
                    }
                    taker = &np;
                    break;
                }
            }
            if (!taker) {
                // More player ships than players is normal: with 3 player ships and 2 players, the
                // third loses its player mark and becomes one that a player could take later.
                obj_set_flags(o, (o->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
                continue;
            }
            multi_bind_player_to_ship(player_index(taker), o, sp.ship_class);
            taker->loadout_slot_index = slot;
            taker->ship_class = sp.ship_class;
            if (taker->pilot) {
                taker->pilot->objnum = OBJ_INDEX(o);
            }
            left--;
        }
    }

    // A standalone server flies no ship, so its own pilot must not point to an object.
    if (game_is_standalone() && local_net_player && local_net_player->pilot) {
        local_net_player->pilot->objnum = -1;
    }

    for (const net_player &np : net_players) {
        // A final pass over the players, observers excepted, catches the case of more players than
        // ships, which the walk over the ships can't notice.
        if ((np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np) && !(np.flags & NPF_OBSERVER) &&
            np.loadout_slot_index == -1) {
            failed = true;
        }
    }
    if (failed) {
        multi_log_printf("Team select: a player was left without a ship\n");
        multi_request_quit(0, -1, ASSIGN_ERROR, -1);
    }
}

// Turns the loadout choices into the actual ships: a filled slot's ship gets the chosen class and
// weapons, an empty slot's ship is removed from the mission and recorded. Clients of the list read
// it through multi_deleted_ship_count and multi_deleted_ship.
void multi_build_slot_ships()
{
    Ts_deleted_count = 0;
    // The wing slots may have changed since the last drop (a loadout block
    // from the host): the slots take their classes from them now.
    compute_slot_classes();
    for (int team = 0; team < MULTI_TEAM_COUNT; team++) {
        team_pointers use(team);
        if (!use.ready()) {
            return;
        }
        for (int s = 0; s < TS_SLOTS; s++) {
            const int sc = Ts_teams[team].slot_classes[s];
            const object *o = ship_object(Ts_teams[team].slot_objects[s]);
            if (sc == TS_CLASS_NO_SLOT || !o) {
                continue;
            }
            const int shipnum = o->instance;
            if (sc >= 0) {
                // The class is changed only when it differs from the present one, but the weapons
                // are applied either way, and after the class change, since they must end up on
                // the ship as it finally is.
                if (sc < Num_ship_classes && Ships[shipnum].ship_class != sc) {
                    ship_change_class(shipnum, sc, 0);
                }
                wl_apply_slot_to_object(OBJ_INDEX(o), &Cur_wing_slots[s]);
                continue;
            }
            ship *shipp = &Ships[shipnum];
            if (Ts_deleted_count < MULTI_MAX_DELETED_SHIPS) {
                Ts_deleted_ships[Ts_deleted_count++] = OBJ_INDEX(o);
            }
            // The wing number is saved and the exit recorded while the ship is still there; after
            // obj_delete the code works from the saved numbers alone.
            const int wingnum = shipp->wingnum;
            ship_add_exited_ship(shipp, SEF_PLAYER_DELETED);
            obj_delete(OBJ_INDEX(o));
            if (wingnum >= 0 && wingnum < MAX_WINGS) {
                ship_remove_from_wing(shipnum, &Wings[wingnum]);
            }
            // Keeps the record from pointing to an object number that may be used again for
            // something else.
            Ts_teams[team].slot_objects[s] = -1;
        }
    }
}

int multi_deleted_ship_count()
{
    return Ts_deleted_count;
}

int multi_deleted_ship(int index)
{
    if (index < 0 || index >= Ts_deleted_count) {
        return -1;
    }
    return Ts_deleted_ships[index];
}

// ---------------------------------------------------------------------------
// The team select packet

void send_team_select_update(int team, int operation, int sound)
{
    if (!game_is_multiplayer() || !team_ok(team)) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(TEAM_SELECT_UPDATE);
    w.put_ubyte((ubyte)operation);
    w.put_ubyte((ubyte)team);
    w.put_short((short)sound);
    if (operation == TS_UPDATE_SLOTS) {
        ts_team_record &t = Ts_teams[team];
        for (int s = 0; s < TS_SLOTS; s++) {
            if (t.slot_classes[s] == TS_CLASS_NO_SLOT) {
                continue;
            }
            const int sc = wing_slot_class(team, s);
            w.put_ubyte(0x00);
            w.put_ubyte((ubyte)s);
            w.put_ubyte((ubyte)sc);
            w.put_int(t.slot_objects[s]);
            net_player *np = t.slot_players[s];
            w.put_ubyte(np ? 1 : 0);
            if (np) {
                w.put_short(np->player_id);
                // Sending also brings the sender's own player entries into line with what the
                // receivers will store, so both sides agree on slot and class.
                np->loadout_slot_index = s;
                np->ship_class = sc;
            }
            const object *o = ship_object(t.slot_objects[s]);
            int state = SLOT_SHIP_AI;
            // One byte carries a single state, so "could be player" wins if a ship has both marks.
            if (o && (o->flags & OBJ_FLAG_COULD_BE_PLAYER)) {
                state = SLOT_SHIP_COULD_BE_PLAYER;
            } else if (o && (o->flags & OBJ_FLAG_PLAYER_SHIP)) {
                state = SLOT_SHIP_PLAYER;
            }
            w.put_ubyte((ubyte)state);
        }
        w.put_ubyte(END_OF_ENTRIES);
    }
    if (w.failed()) {
        return;
    }
    // A server reaches the other machines itself; a client or a host that isn't the server sends
    // to the server, whose handler passes it on.
    if (multi_is_server()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    } else {
        multi_send_reliable(netgame.server, data, w.length());
    }
}

// Works in three stages: read the packet to its end, check the sender and the object numbers, then
// apply. The order matters because the reader must be finished with multi_packet_done even when
// the content is refused.
void multi_handle_team_select_update(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int operation = r.get_ubyte();
    const int team = r.get_ubyte();
    r.check_index(team, MULTI_TEAM_COUNT);
    const int sound = r.get_short();
    slot_entry entries[TS_SLOTS];
    int count = 0;
    if (operation == TS_UPDATE_SLOTS) {
        while (!r.failed()) {
            const int marker = r.get_ubyte();
            if (r.failed() || marker == END_OF_ENTRIES) {
                break;
            }
            // One entry per slot: a longer list is not one a sender wrote.
            if (!r.check_index(count, TS_SLOTS)) {
                // entries has room for TS_SLOTS, so the count is checked before the next element
                // is taken.
                break;
            }
            slot_entry &e = entries[count++];
            e.slot = r.get_ubyte();
            r.check_index(e.slot, TS_SLOTS);
            const int sc = r.get_ubyte();
            // Reverses the sender's cast of -1 to a byte. An empty slot isn't checked against
            // Num_ship_classes, since -1 would fail there.
            e.ship_class = sc == 0xFF ? -1 : sc;
            if (e.ship_class != -1) {
                r.check_index(e.ship_class, Num_ship_classes);
            }
            e.objnum = r.get_int();
            r.check_index(e.objnum, MAX_OBJECTS);
            e.has_player = r.get_ubyte() == 1;
            e.player_id = e.has_player ? r.get_short() : (short)-1;
            e.ship_state = r.get_ubyte();
        }
    }
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }

    // Only the server speaks for the teams to a client; a server hears only
    // the player with the authority over the team.
    const int sender = multi_player_index_by_id(hinfo ? hinfo->id : (short)-1);
    // An unknown sender leaves this null, and both branches below then refuse the packet.
    const net_player *from = sender >= 0 ? &net_players[sender] : nullptr;
    if (multi_is_server()) {
        const bool authority = from && ((from->flags & NPF_HOST) ||
                                        ((from->flags & NPF_TEAM_CAPTAIN) && player_team(from) == team));
        if (!authority) {
            multi_log_printf("Ignored a team select update from player %d, who has no say over team %d\n", sender, team);
            return;
        }
    } else if (!from || !(from->flags & NPF_SERVER)) {
        multi_log_printf("Ignored a team select update from player %d, who is not the server\n", sender);
        return;
    }
    // A separate pass, before anything is written: a single entry whose object isn't a ship here
    // causes the complete update to be dropped, rather than half applied.
    for (int i = 0; i < count; i++) {
        if (!ship_object(entries[i].objnum)) {
            return;
        }
    }

    const int length = hinfo ? hinfo->bytes_processed : r.offset() + PACKET_HEADER_LENGTH;
    ts_team_record &t = Ts_teams[team];
    if (operation == TS_UPDATE_LOCKED) {
        t.locked = 1;
        if (team == teamselect_local_team() && !game_is_standalone()) {
            Ts_screen.lock_text = 1;
            teamselect_refresh_slots();
        }
        if (multi_is_server()) {
            // The sender has already locked its own copy and is left out. On a server, sender is a
            // valid index here because the authority test needed a known player.
            multi_broadcast_reliable(packet, length, &net_players[sender]);
        }
    } else if (operation == TS_UPDATE_SLOTS) {
        for (int i = 0; i < count; i++) {
            const slot_entry &e = entries[i];
            // Clearing as the entries arrive also vacates old seats. If a player moved from slot 2
            // to slot 5, entry 2 empties the old seat and entry 5 fills the new one; an entry
            // touches just its own seat, so the order of the two makes no difference.
            t.slot_players[e.slot] = nullptr;
            if (e.has_player) {
                const int index = multi_player_index_by_id(e.player_id);
                if (index >= 0) {
                    net_player *np = &net_players[index];
                    // Read before the new number is stored, so that the weapon screen picks its
                    // default slot again only when the local player really changed slots.
                    const int old_slot = np->loadout_slot_index;
                    np->loadout_slot_index = e.slot;
                    np->ship_class = e.ship_class;
                    multi_bind_player_to_ship(index, &obj_array[e.objnum], e.ship_class);
                    t.slot_players[e.slot] = np;
                    if (np == local_net_player && old_slot != e.slot && Cur_wing_slots) {
                        wl_select_default_slot();
                    }
                }
            }
            // Flags are set after the binding, so the state sent by the other side is the one that
            // stays. State 1 restores the player mark, state 2 the "could be player" mark, and 0
            // leaves both off.
            object *o = &obj_array[e.objnum];
            uint flags = o->flags & ~(OBJ_FLAG_PLAYER_SHIP | OBJ_FLAG_COULD_BE_PLAYER);
            if (e.ship_state == SLOT_SHIP_PLAYER) {
                flags |= OBJ_FLAG_PLAYER_SHIP;
            }
            obj_set_flags(o, flags);
            if (e.ship_state == SLOT_SHIP_COULD_BE_PLAYER) {
                obj_set_flags(o, o->flags | OBJ_FLAG_COULD_BE_PLAYER);
            }
        }
        if (sound != -1 && !game_is_standalone() && gameseq_get_state() == GS_STATE_TEAM_SELECT) {
            gamesnd_play_interface_sound(sound);
        }
        if (game_is_standalone()) {
            // The standalone server relays the packet unchanged to the clients. The host is left
            // out, as are the server's own entry and disconnected ones.
            for (net_player &np : net_players) {
                if ((np.flags & NPF_CONNECTED) && &np != local_net_player && !(np.flags & NPF_HOST)) {
                    multi_send_reliable(&np, packet, length);
                }
            }
        }
    }
    if (!game_is_standalone()) {
        ss_refresh_empty_slot_flags();
    }
}
