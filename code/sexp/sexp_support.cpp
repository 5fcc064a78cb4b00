// Routines shared by the operator families: object references, distances,
// facing, message senders, vanishing, bank ammunition, the formula stream.
#include "sexp/sexp_support.h"

#include "ai/ai.h"
#include "cmdline/cmdline.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "globalincs/pstypes.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/vecmat.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Turns the names written in mission formulas into live engine records and applies the checks that
// operators would otherwise repeat. A name is resolved once into a sexp_object_ref; distance code
// then either measures the single object it holds or walks the wing or team again through a
// visitor. Ship lookups treat a dying ship as absent, so operators built on them leave wrecks
// alone. Setters check slots, banks and amounts before writing, and on a multiplayer server they
// also pass the stored result on to the players. The one piece of state owned here is the sound
// stream handle, which is -1 while no stream is open.
int Sexp_sound_stream = -1;

// Sender kinds of message_send_unique.
#ifndef MESSAGE_SOURCE_SHIP
#define MESSAGE_SOURCE_SHIP 1
#define MESSAGE_SOURCE_WINGMAN 2
#define MESSAGE_SOURCE_COMMAND 3
#define MESSAGE_SOURCE_SPECIAL 4
#endif

// ---- object references -----------------------------------------------------------

static bool sexp_name_is_gone(const char *name)
{
    // The same name is tried against both ship and wing entries, so a wing that was destroyed or
    // has departed counts as gone too. sexp_ship_name_gone asks for the ship entries alone.
    return mission_log_get_time(LOG_SHIP_DEPARTED, name, nullptr, nullptr) ||
           mission_log_get_time(LOG_SHIP_DESTROYED, name, nullptr, nullptr) ||
           mission_log_get_time(LOG_WING_DESTROYED, name, nullptr, nullptr) ||
           mission_log_get_time(LOG_WING_DEPARTED, name, nullptr, nullptr);
}

// The team of a "<any team>" text (the IFF name between "<any " and the last
// character), or -1.
static int sexp_team_of_reference(const char *name)
{
    // The prefix is compared without case, and whatever character comes last is dropped unchecked.
    // With "<any Friendly>", the text after the prefix is "Friendly>", 9 characters long, of which
    // 8 are copied and looked up.
    if (strncasecmp(name, "<any ", 5) != 0) {
        return -1;
    }
    size_t len = strlen(name + 5);
    char iff[NAME_LENGTH];
    // The length is unsigned, so an empty remainder has to be refused before len - 1 is used as a
    // copy size. The upper bound leaves room for the terminator written after the copy.
    if (len == 0 || len - 1 >= sizeof(iff)) {
        return -1;
    }
    memcpy(iff, name + 5, len - 1);
    iff[len - 1] = '\0';
    return iff_lookup_by_name(iff);
}

// The ship of a ship-list node, or null for a node that is not in use.
static ship *sexp_ship_of_node(const ship_obj *so)
{
    // The flag is tested before the node is turned into a ship, because the list walks below can
    // meet nodes that are not in use.
    if (!(so->flags & SHIP_OBJ_USED)) {
        return nullptr;
    }
    return ship_obj_ship(so);
}

int sexp_ship_name_gone(const char *name)
{
    if (!name) {
        return 0;
    }
    return mission_log_get_time(LOG_SHIP_DESTROYED, name, nullptr, nullptr) ||
           mission_log_get_time(LOG_SHIP_DEPARTED, name, nullptr, nullptr);
}

ship_subsys *sexp_find_subsystem(ship *shipp, const char *name)
{
    if (!shipp || !name) {
        return nullptr;
    }
    // The list is circular with its head embedded in the ship, so the walk ends on coming back to
    // the head. The null test ends it as well when the links were never set up.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        if (ss->system_info && !name_cmp_ignore_plural(name, ss->system_info->name)) {
            return ss;
        }
    }
    return nullptr;
}

int sexp_get_subsystem_world_pos(ship *shipp, const char *name, vec3d *out)
{
    ship_subsys *ss = sexp_find_subsystem(shipp, name);
    // A null ship already gave a null subsystem, so the first test also protects the reads of
    // shipp->objnum after it. On failure *out is left untouched.
    if (!ss || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        Warning("sexp_get_subsystem_world_pos could not find subsystem '%s'", name ? name : "");
        return 0;
    }
    hud_subsys_world_pos(&obj_array[shipp->objnum], ss, out);
    return 1;
}

player *sexp_player_of_object(const object *obj)
{
    if (!obj) {
        return nullptr;
    }
    if (game_is_multiplayer()) {
        const int index = multi_player_index_by_object(obj);
        return index >= 0 && index < MAX_NET_PLAYERS ? net_players[index].pilot : nullptr;
    }
    return obj == player_obj ? Player : nullptr;
}

int sexp_ai_class_by_name(const char *name)
{
    int found = -1;
    for (int i = 0; name && i < Num_ai_classes; i++) {
        if (!strcasecmp(Ai_classes[i].name, name)) {
            found = i;
        }
    }
    return found;
}

int sexp_find_living_ship(const char *name)
{
    int shipnum = ship_find_by_name(name, 0);
    // A dying ship still occupies its slot but is reported as not found, so callers cannot start
    // acting on it while it breaks up.
    return (shipnum >= 0 && !(Ships[shipnum].flags & SHIP_DYING)) ? shipnum : -1;
}

ship *sexp_living_ship(const char *name)
{
    const int shipnum = sexp_find_living_ship(name);
    return shipnum >= 0 ? &Ships[shipnum] : nullptr;
}

void sexp_resolve_object_ref(sexp_object_ref *ref, const char *name)
{
    // Clearing first means that the early returns below leave every pointer they did not set null.
    // The team is then set to -1 because 0 passes as a team number in the test further down.
    memset(ref, 0, sizeof(*ref));
    ref->kind = SEXP_REF_NONE;
    ref->team = -1;
    ref->name = name;
    if (!name) {
        return;
    }

    // The log is asked before any live table, so a logged name yields SEXP_REF_GONE with no
    // object, even if something live also carries that name.
    if (sexp_name_is_gone(name)) {
        ref->kind = SEXP_REF_GONE;
        return;
    }

    // A result of -1 covers both ordinary names and "<any ...>" texts with an unknown IFF name;
    // both go on to the lookups below.
    int team = sexp_team_of_reference(name);
    if (team >= 0) {
        for (ship_obj *so : ship_objs()) {
            ship *shipp = sexp_ship_of_node(so);
            if (shipp && shipp->team == team) {
                ref->kind = SEXP_REF_TEAM;
                ref->object = ship_obj_object(so);
                ref->ship = shipp;
                ref->team = team;
                return;
            }
        }
        // A known team without a ship in the list stays SEXP_REF_NONE, with team still -1. The
        // text is not tried as a ship, wing or waypoint name.
        return;
    }

    int shipnum = sexp_find_living_ship(name);
    if (shipnum >= 0) {
        ref->kind = SEXP_REF_SHIP;
        ref->ship = &Ships[shipnum];
        ref->object = &obj_array[Ships[shipnum].objnum];
        return;
    }

    parse_object *p = mission_find_arrival_parse_object(name);
    if (p) {
        ref->kind = SEXP_REF_NOT_ARRIVED;
        ref->parse_object = p;
        return;
    }

    int wingnum = wing_lookup_by_name(name);
    if (wingnum >= 0) {
        wing_record *w = &Wings[wingnum];
        // special_ship is a position within the wing's own ship array, not a ship slot, so it is
        // range-checked first and then translated. The slot it yields is checked again before it
        // indexes Ships.
        int leader = (w->special_ship >= 0 && w->special_ship < MAX_SHIPS_PER_WING) ? w->ships[w->special_ship] : -1;
        if (w->present_count >= 0 && leader >= 0 && leader < MAX_SHIPS && Ships[leader].objnum >= 0) {
            ref->kind = SEXP_REF_WING;
            ref->wing = w;
            ref->ship = &Ships[leader];
            ref->object = &obj_array[Ships[leader].objnum];
        }
        // A name that matches a wing ends the search even when no leader was found. The reference
        // is then SEXP_REF_NONE, and a waypoint of the same name is not considered.
        return;
    }

    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        if (o->type != OBJ_WAYPOINT) {
            continue;
        }
        // A waypoint's instance packs the path index in the upper 16 bits and the zero-based point
        // in the lower 16. For example, 0x00020003 is path 2, point 3, and is written as that
        // path's name followed by ":4", since formulas count points from 1.
        int path = (o->instance >> 16) & 0xffff;
        if (path >= Num_waypoint_lists) {
            continue;
        }
        char text[NAME_LENGTH + 16];
        snprintf(text, sizeof(text), "%s:%d", Waypoint_lists[path].name, (o->instance & 0xffff) + 1);
        if (!strcasecmp(text, name)) {
            ref->kind = SEXP_REF_WAYPOINT;
            ref->object = o;
            ref->waypoint = o;
            return;
        }
    }
}

int sexp_object_distance(object *a, object *b)
{
    if (!a || !b) {
        return SEXP_RESULT_NOT_YET;
    }
    // If either ship is the player's, it ends up as the first argument: (player, x) is passed as
    // it stands and (x, player) is swapped. Two other ships are passed swapped as well. The cast
    // drops the fraction, so 12.9 becomes 12.
    if (a->type == OBJ_SHIP && b->type == OBJ_SHIP) {
        // The same surface distance whichever of the two is the player's.
        if (a == player_obj) {
            return (int)hud_target_distance(a, b);
        }
        return (int)hud_target_distance(b, a);
    }
    return (int)vec3d_dist_quick(&a->pos, &b->pos);
}

void sexp_for_wing_objects(const wing_record *w, void (*visit)(object *, void *), void *data)
{
    // The count and the array size both bound the walk, and a null wing visits nothing. The count
    // is read again on every pass, so a visitor that changes the wing affects the rest of the
    // walk.
    for (int i = 0; w && i < w->present_count && i < MAX_SHIPS_PER_WING; i++) {
        int shipnum = w->ships[i];
        if (shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0) {
            visit(&obj_array[Ships[shipnum].objnum], data);
        }
    }
}

void sexp_for_team_objects(int team, void (*visit)(object *, void *), void *data)
{
    for (ship_obj *so : ship_objs()) {
        ship *shipp = sexp_ship_of_node(so);
        if (shipp && shipp->team == team) {
            visit(ship_obj_object(so), data);
        }
    }
}

int sexp_distance_to_ref(object *obj, const sexp_object_ref *ref)
{
    if (!obj || !ref) {
        return SEXP_RESULT_NOT_YET;
    }
    // The lambda borrows obj by reference, which is fine because the measuring finishes before
    // this call returns. For a wing or team it runs once per candidate and the smallest usable
    // result wins.
    return sexp_least_over_ref(*ref, [&](object *o) { return sexp_object_distance(obj, o); });
}

// ---- facing -----------------------------------------------------------------------

void sexp_set_object_facing_point(object *obj, const vec3d *point, int turn_time_ms, int bank)
{
    if (!obj || !point) {
        return;
    }
    // This path turns the object by one step based on flFrametime, so the caller has to repeat it
    // each frame until the turn is done. The time is converted to seconds: 2500 ms becomes 2.5.
    if (turn_time_ms != 0) {
        ai_turn_towards_point(point, obj, flFrametime, (float)turn_time_ms / 1000.0f, nullptr, nullptr, 0.0f, 0,
                              nullptr, bank ? (AITTV_IGNORE_ENGINES | AITTV_NO_BANK) : AITTV_IGNORE_ENGINES);
        return;
    }
    vec3d forward;
    vec3d_sub(&forward, point, &obj->pos);
    // A zero-length direction cannot define an orientation. The test comes before anything is
    // written, so the object keeps its old facing.
    if (vec3d_mag(&forward) <= 0.0f) {
        Warning("error in sexp setting ship orientation: can't point to self; quitting...\n");
        return;
    }
    matrix orient;
    // Only the forward vector is supplied, so the object's previous roll is not carried over into
    // the new orientation.
    matrix_from_vectors(&orient, &forward, nullptr, nullptr);
    obj->orient = orient;
}

// ---- messages ---------------------------------------------------------------------

int sexp_message_priority(const char *priority_text)
{
    if (priority_text && !strcasecmp(priority_text, "low")) {
        return MESSAGE_PRIORITY_LOW;
    }
    if (priority_text && !strcasecmp(priority_text, "high")) {
        return MESSAGE_PRIORITY_HIGH;
    }
    return MESSAGE_PRIORITY_NORMAL;
}

int sexp_message_sender(const char *who_from, int priority, const void **data)
{
    *data = nullptr;
    if (!who_from) {
        return 0;
    }
    // *data points into the caller's text just past the "#", so that text must stay alive while
    // the sender is in use. "#Alpha" gives "Alpha".
    if (who_from[0] == '#') {
        *data = who_from + 1;
        return MESSAGE_SOURCE_SPECIAL;
    }
    // This sender returns 0 before the fallback at the end, so even a high-priority message from
    // it is not handed to Command.
    if (!strcasecmp(who_from, "<any allied>")) {
        return 0;
    }

    int wingnum = wing_lookup_by_name(who_from);
    // A wing name is settled here: if no ship can be picked, control drops to the Command fallback
    // and the name is not tried as a ship.
    if (wingnum >= 0) {
        int shipnum = ship_random_wing_ship(wingnum, 1, 1.0f, 0);
        if (shipnum >= 0) {
            // The picked ship speaks for its wing.
            *data = &Ships[shipnum];
            return MESSAGE_SOURCE_SHIP;
        }
    } else if (!sexp_name_is_gone(who_from)) {
        // The wingman source leaves *data null; no particular ship is chosen here.
        if (!strcasecmp(who_from, "<any wingman>")) {
            return MESSAGE_SOURCE_WINGMAN;
        }
        int shipnum = sexp_find_living_ship(who_from);
        if (shipnum >= 0) {
            *data = &Ships[shipnum];
            return MESSAGE_SOURCE_SHIP;
        }
    }

    // Nobody can send it: only a high-priority message reaches the player,
    // from Command.
    return priority == MESSAGE_PRIORITY_HIGH ? MESSAGE_SOURCE_COMMAND : 0;
}

void sexp_send_one_message(const char *name, const char *who_from, const char *priority, int group, int delay_ms)
{
    if (!name) {
        return;
    }
    // The priority has to be known before the sender, because it decides whether Command steps in
    // when nobody else can speak.
    const int pri = sexp_message_priority(priority);
    const void *data = nullptr;
    int source = sexp_message_sender(who_from, pri, &data);
    if (source != 0) {
        message_send_unique(name, data, source, pri, group, delay_ms);
    }
}

// ---- vanishing --------------------------------------------------------------------

void sexp_vanish_object(object *obj, dock_walk_info *info)
{
    (void)info;
    // A docked group can contain objects other than ships; those are passed over and stay in the
    // mission.
    if (obj && obj->type == OBJ_SHIP) {
        ship_vanish(obj);
    }
}

// ---- bank ammunition --------------------------------------------------------------

int sexp_bank_full_load(int weapon_class, int capacity, int rounded)
{
    if (weapon_class < 0 || weapon_class >= MAX_WEAPON_TYPES) {
        return -1;
    }
    const float size = Weapon_classes[weapon_class].cargo_size;
    // Besides marking weapons that take no room, this keeps the division below away from zero.
    if (size <= 0.0f) {
        return -1;
    }
    // With a capacity of 50 and a round size of 4 the quotient is 12.5, which gives 13 rounds when
    // rounded and 12 when cut.
    return rounded ? (int)((float)capacity / size + 0.5f) : (int)((float)capacity / size);
}

// The ship in slot shipnum when the slot is in use with a valid object.
static ship *sexp_ammo_ship(int shipnum)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return nullptr;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return shipp;
}

// Shared body of the primary and secondary setters; secondary selects which of the two parallel
// sets of bank arrays is read and written. Every check comes before the first write, so a refused
// call changes nothing.
static void sexp_set_bank_ammo(int shipnum, int bank, int ammo, int rearm_limit, int send, int secondary)
{
    // The ship index may come from a packet: check it before the record.
    ship *shipp = sexp_ammo_ship(shipnum);
    if (!shipp || bank < 0 || ammo < 0) {
        return;
    }
    ship_weapon *sw = &shipp->weapons;
    int banks = secondary ? sw->num_secondary_banks : sw->num_primary_banks;
    int max_banks = secondary ? MAX_SHIP_SECONDARY_BANKS : MAX_SHIP_PRIMARY_BANKS;
    // The bank must lie within the ship's own bank count and also within the fixed array size, so
    // a count larger than the arrays cannot lead to an index past their end.
    if (bank >= banks || bank >= max_banks) {
        return;
    }
    int weapon = secondary ? sw->secondary_bank_weapons[bank] : sw->primary_bank_weapons[bank];
    if (weapon < 0 || weapon >= MAX_WEAPON_TYPES) {
        return;
    }
    if (!secondary && Weapon_classes[weapon].flags2 == 0) {
        return;
    }
    int capacity = secondary ? sw->secondary_bank_capacity[bank] : sw->primary_bank_capacity[bank];
    // Primary banks round to the nearest full load and secondary banks cut it. This value caps
    // both the ammunition and the rearm limit: with a full load of 13, an amount of 20 is stored
    // as 13 and a limit of 5 stays 5.
    int full = sexp_bank_full_load(weapon, capacity, !secondary);
    // A weapon without a round size has no count of rounds to set.
    if (full < 0) {
        return;
    }

    int *bank_ammo = secondary ? &sw->secondary_bank_ammo[bank] : &sw->primary_bank_ammo[bank];
    int *bank_limit = secondary ? &sw->secondary_bank_start_ammo[bank] : &sw->primary_bank_start_ammo[bank];
    *bank_ammo = ammo < full ? ammo : full;
    // The limit is capped by the full load and not by the ammunition, so a bank may hold more
    // rounds than its rearm limit.
    if (rearm_limit >= 0) {
        *bank_limit = rearm_limit < full ? rearm_limit : full;
    }

    // The capped amounts are sent, not the requested ones. A negative limit goes out as given, so
    // it still reads as "no limit set" instead of being replaced by the bank's stored limit.
    if (send && game_is_multiplayer() && multi_is_server()) {
        send_bank_ammo(shipnum, secondary ? 1 : 0, bank, *bank_ammo, rearm_limit < 0 ? rearm_limit : *bank_limit, -1);
    }
}

void sexp_set_primary_ammo(int shipnum, int bank, int ammo, int rearm_limit, int send)
{
    sexp_set_bank_ammo(shipnum, bank, ammo, rearm_limit, send, 0);
}

void sexp_set_secondary_ammo(int shipnum, int bank, int ammo, int rearm_limit, int send)
{
    sexp_set_bank_ammo(shipnum, bank, ammo, rearm_limit, send, 1);
}

// ---- level close ------------------------------------------------------------------

void sexp_sound_level_close()
{
    if (Cmdline_nomusic) {
        return;
    }
    // Resetting the handle after closing makes a second call do nothing and keeps a stale stream
    // number from being closed again.
    if (Sexp_sound_stream >= 0) {
        audio_stream_close(Sexp_sound_stream, 1);
        Sexp_sound_stream = -1;
    }
}

// ---- variables ----------------------------------------------------------------------

int sexp_variable_slot_of_node(int node, const char *op_name)
{
    if (node < 0 || !(Sexp_nodes[node].type & SEXP_NODE_VARIABLE)) {
        Warning("%s: argument is not a variable; nothing done\n", op_name);
        return -1;
    }
    // The text of a variable atom is the slot number in decimal, written by the formula reader,
    // and not the variable's name: "7" means slot 7. A text such as "-1" fails the range test
    // before the table is read.
    const int slot = sexp_text_to_int(Sexp_nodes[node].text);
    if (slot < 0 || slot >= MAX_SEXP_VARIABLES || !(Sexp_variables[slot].type & SEXP_VARIABLE_IN_USE)) {
        Warning("%s: variable slot %d is not in use; nothing done\n", op_name, slot);
        return -1;
    }
    return slot;
}

void sexp_set_variable_text(int slot, const char *text)
{
    // The slot is used as an index straight away, so callers must pass one that has already been
    // checked, such as a result of sexp_variable_slot_of_node.
    sexp_variable &v = Sexp_variables[slot];
    snprintf(v.text, sizeof(v.text), "%s", text ? text : "");
    v.type |= SEXP_VARIABLE_MODIFIED;
    // The stored text is sent, already cut to the size of the field, so the other players receive
    // the same value the server holds.
    if (game_is_multiplayer() && multi_is_server() && (v.type & SEXP_VARIABLE_NETWORK)) {
        send_mission_variable_set(slot, v.text);
    }
}

void sexp_for_named_subsystems(int ship_node, void (*change)(ship_subsys *ss, void *data), void *data)
{
    ship *shipp = sexp_living_ship(sexp_node_text(ship_node));
    if (!shipp || !change) {
        return;
    }
    // The next link is read after change has run, so the callback must not free or relink the
    // formula's nodes.
    for (int n = ship_node >= 0 ? Sexp_nodes[ship_node].rest : -1; n >= 0; n = Sexp_nodes[n].rest) {
        ship_subsys *ss = ship_find_subsys_by_name(shipp, sexp_node_text(n));
        if (!ss) {
            // Stopping here leaves the subsystems handled so far changed and ignores the names
            // that follow, even those the ship does have.
            break;
        }
        change(ss, data);
    }
}

void sexp_turret_delay_first_shot(ship_subsys *ss)
{
    if (ss) {
        // This replaces any check time the turret already had, counting the random delay from now.
        ss->turret_next_fire_check = timestamp((int)rand_float_range(50.0f, 4000.0f));
    }
}
