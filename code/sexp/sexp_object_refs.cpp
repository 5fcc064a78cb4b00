// Mission-language operators: object references and the operators built on
// them ("distance", "distance-ship-subsystem", "change-iff",
// "ship-change-alt-name", "invalidate-argument").
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "globalincs/gamemode.h"
#include "globalincs/pstypes.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "math/vecmat.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "ship/ship.h"

#include <cstring>

namespace {

int next_argument(int node)
{
    // A negative or too large index gives -1 instead of an out-of-range read, so calls can be
    // nested: past the last argument the result stays -1, and a missing argument shows up as -1.
    return node >= 0 && node < Num_sexp_nodes ? Sexp_nodes[node].rest : -1;
}

int sexp_op_distance(int node, int, int)
{
    sexp_object_ref first;
    sexp_object_ref second;
    sexp_resolve_object_ref(&first, sexp_node_text(node));
    sexp_resolve_object_ref(&second, sexp_node_text(next_argument(node)));
    // Both references are resolved before this test, so one lost object settles the answer
    // whatever state the other is in.
    if (first.kind == SEXP_REF_GONE || second.kind == SEXP_REF_GONE) {
        return SEXP_RESULT_NEVER;
    }
    return sexp_least_over_ref(first, [&](object *o) { return sexp_distance_to_ref(o, &second); });
}

int sexp_op_distance_ship_subsystem(int node, int, int)
{
    const int ship_node = next_argument(node);
    const char *ship_name = sexp_node_text(ship_node);
    const char *subsys_name = sexp_node_text(next_argument(ship_node));
    sexp_object_ref ref;
    sexp_resolve_object_ref(&ref, sexp_node_text(node));
    if (!ship_name || !subsys_name) {
        return SEXP_RESULT_NOT_YET;
    }
    // This has to come before the search for a living ship. A failed search alone does not say
    // whether the ship is gone for good; a log entry does, and makes the answer final. A ship that
    // is neither logged nor found gives SEXP_RESULT_NOT_YET.
    if (mission_log_get_time(LOG_SHIP_DESTROYED, ship_name, nullptr, nullptr) ||
        mission_log_get_time(LOG_SHIP_DEPARTED, ship_name, nullptr, nullptr) || ref.kind == SEXP_REF_GONE) {
        return SEXP_RESULT_NEVER;
    }
    int shipnum = sexp_find_living_ship(ship_name);
    if (shipnum < 0) {
        return SEXP_RESULT_NOT_YET;
    }
    // A ship that changed class may lack the subsystem the formula names.
    vec3d pos;
    if (!sexp_get_subsystem_world_pos(&Ships[shipnum], subsys_name, &pos)) {
        return SEXP_RESULT_NOT_YET;
    }
    // The cast drops the fraction, so 149.9 becomes 149. The distance runs to the object's
    // position, not to its hull.
    return sexp_least_over_ref(ref, [&](object *o) { return (int)vec3d_dist_quick(&pos, &o->pos); });
}

// The caller stores the new team in the ship itself; this passes it on from a multiplayer server.
// objnum is tested because it then indexes obj_array.
void announce_team(const ship *shipp, int team)
{
    if (game_is_multiplayer() && multi_is_server() && shipp->objnum >= 0) {
        send_ship_iff_change(obj_array[shipp->objnum].net_signature, team);
    }
}

// Every waiting parse object that belongs to the wing.
template <typename F>
void for_waiting_wing_members(const wing_record *w, F visit)
{
    // Pointer subtraction yields the wing's index, so w must point into the Wings array, not at a
    // copy.
    int wingnum = (int)(w - Wings);
    // The list is circular with Arrival_list as its head, so reaching the head again ends the
    // walk; the null test covers a list with no links. p->next is read after visit returns, so
    // visit must not unlink or free p.
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->wing == wingnum) {
            visit(p);
        }
    }
}

// Ships of a wing reference: every present ship of the wing.
template <typename F>
void for_wing_ships(const wing_record *w, F visit)
{
    for (int i = 0; i < w->present_count && i < MAX_SHIPS_PER_WING; i++) {
        int shipnum = w->ships[i];
        if (shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0) {
            visit(&Ships[shipnum]);
        }
    }
}

// For every name from node on: on_ship for a ship and for each present ship
// of a wing; on_waiting for a ship not yet arrived and for each waiting
// member of a wing. Other kinds are skipped.
template <typename S, typename P>
void for_named_ships(int node, S on_ship, P on_waiting)
{
    for (int n = node; n >= 0; n = next_argument(n)) {
        sexp_object_ref ref;
        sexp_resolve_object_ref(&ref, sexp_node_text(n));
        switch (ref.kind) {
        case SEXP_REF_SHIP:
            on_ship(ref.ship);
            break;
        // A wing can be partly arrived, so both walks are needed: with two ships present and four
        // waiting, on_ship runs twice and on_waiting four times. A ship named both by itself and
        // through its wing is visited twice, so the callbacks must bear repetition.
        case SEXP_REF_WING:
            for_wing_ships(ref.wing, on_ship);
            for_waiting_wing_members(ref.wing, on_waiting);
            break;
        case SEXP_REF_NOT_ARRIVED:
            on_waiting(ref.parse_object);
            break;
        default:
            break;
        }
    }
}

int sexp_op_change_iff(int node, int, int)
{
    const int team = iff_lookup_by_name(sexp_node_text(node));
    // An unknown team would index past the team tables.
    if (team < 0) {
        return 1;
    }
    for_named_ships(
        next_argument(node),
        [&](ship *shipp) {
            shipp->team = team;
            announce_team(shipp, team);
        },
        [&](parse_object *p) { p->team = team; });
    return 1;
}

// The alternate type a ship or parse object of that class gets for name: -1
// for the class's own name.
int alt_type_for(int ship_class, const char *name)
{
    // The range test comes first because ship_class indexes Ship_classes. The comparison ignores
    // case, so a name that differs from the class name only in capitals also gives -1 and adds no
    // alternate type.
    if (ship_class >= 0 && ship_class < Num_ship_classes && !strcasecmp(Ship_classes[ship_class].name, name)) {
        return -1;
    }
    return mission_alt_type_add(name);
}

int sexp_op_ship_change_alt_name(int node, int, int)
{
    const char *name = sexp_node_text(node);
    if (!name) {
        return 1;
    }
    // The type is worked out per target because classes can differ: a ship whose class has this
    // very name gets -1, while a ship of another class in the same call gets the alternate type.
    for_named_ships(
        next_argument(node), [&](ship *shipp) { shipp->alt_type = alt_type_for(shipp->ship_class, name); },
        [&](parse_object *p) { p->alt_type = (signed char)alt_type_for(p->ship_class, name); });
    return 1;
}

// The node in use whose rest is node, or -1.
int previous_in_chain(int node)
{
    // Links run forward only, so finding a predecessor means scanning the node table. Free nodes
    // are skipped because a leftover link in one must not count.
    for (int i = 0; i < Num_sexp_nodes; i++) {
        if (Sexp_nodes[i].type != SEXP_NODE_FREE && Sexp_nodes[i].rest == node) {
            return i;
        }
    }
    return -1;
}

// The list node in use whose first is node, or -1.
int list_holding(int node)
{
    for (int i = 0; i < Num_sexp_nodes; i++) {
        if (Sexp_nodes[i].type != SEXP_NODE_FREE && Sexp_nodes[i].first == node) {
            return i;
        }
    }
    return -1;
}

// Steps back along rest links from node to the operator atom heading its
// chain; -1 when the chain has no head.
int chain_head(int node)
{
    // With ( op "A" "B" ) and node at "B", the loop goes to "A" and then to op. The step count
    // ends the walk on a chain that loops back on itself.
    int steps = 0;
    while (node >= 0 && Sexp_nodes[node].subtype != SEXP_SUB_OPERATOR) {
        node = previous_in_chain(node);
        if (++steps > Num_sexp_nodes) {
            return -1;
        }
    }
    return node;
}

bool op_is(int node, int op_value)
{
    // A node of -1, or a text that is not an operator, gives false, so the result of chain_head
    // can be passed in unchecked.
    int row = node >= 0 ? sexp_operator_index(Sexp_nodes[node].text) : -1;
    return row >= 0 && Sexp_operators[row].value == op_value;
}

int sexp_invalidate_argument(int node, int, int)
{
    if (node < 0) {
        return 1;
    }
    // In ( when-argument ( any-of "A" "B" ) ( true ) ( invalidate-argument "A" ) ), node is the
    // last "A" and self the atom before it. The list node around self is an argument of
    // when-argument, so stepping back from it reaches the holder. Only the directly enclosing
    // operator counts: inside a nested "when" nothing changes.
    int self = chain_head(node);
    if (!op_is(self, OP_INVALIDATE_ARGUMENT)) {
        return 1;
    }
    int holder = chain_head(list_holding(self));
    if (!op_is(holder, OP_WHEN_ARGUMENT) && !op_is(holder, OP_EVERY_TIME_ARGUMENT)) {
        return 1;
    }
    int arg_list = Sexp_nodes[holder].rest;
    int list_op = arg_list >= 0 ? Sexp_nodes[arg_list].first : -1;
    if (list_op < 0 || (Sexp_nodes[arg_list].type & SEXP_NODE_KIND_MASK) != SEXP_NODE_LIST) {
        return 1;
    }
    static const int argument_lists[] = {OP_ANY_OF,       OP_EVERY_OF,  OP_RANDOM_OF,  OP_RANDOM_MULTIPLE_OF,
                                         OP_NUMBER_OF,    OP_IN_SEQUENCE};
    bool is_list = false;
    for (int op : argument_lists) {
        is_list = is_list || op_is(list_op, op);
    }
    if (!is_list) {
        return 1;
    }
    int first_candidate = Sexp_nodes[list_op].rest;
    // The first argument of "number-of" is its count, not a candidate.
    if (op_is(list_op, OP_NUMBER_OF) && first_candidate >= 0) {
        // For ( number-of 2 "A" "B" ) this moves from 2 to "A"; otherwise an argument written as 2
        // could match the count.
        first_candidate = Sexp_nodes[first_candidate].rest;
    }
    for (int n = node; n >= 0; n = Sexp_nodes[n].rest) {
        const char *text = sexp_node_text(n);
        if (!text) {
            continue;
        }
        for (int c = first_candidate; c >= 0; c = Sexp_nodes[c].rest) {
            const char *candidate = sexp_node_text(c);
            if (candidate && !strcmp(candidate, text)) {
                // Only the flag is cleared. The node stays linked with its text, so walks along
                // the list still pass through it, and repeating the operator has no further
                // effect.
                Sexp_nodes[c].flags &= ~SEXP_FLAG_ARGUMENT_VALID;
                break;
            }
        }
    }
    return 1;
}

const sexp_body_row Sexp_object_refs_bodies[] = {
    {OP_DISTANCE, sexp_op_distance},
    {OP_DISTANCE_SHIP_SUBSYSTEM, sexp_op_distance_ship_subsystem},
    {OP_CHANGE_IFF, sexp_op_change_iff},
    {OP_SHIP_CHANGE_ALT_NAME, sexp_op_ship_change_alt_name},
    {OP_INVALIDATE_ARGUMENT, sexp_invalidate_argument},
};

const sexp_help_text Sexp_object_refs_help[] = {
    {OP_DISTANCE,
     "Distance (Status operator)\r\n\tReturns the distance between two objects: ships, wings, waypoints "
     "(path name, a colon and the point number) or \"<any team>\" for the nearest ship of a team. Between "
     "two ships the distance is measured to the hull, not the centre.\r\n\r\n"
     "Returns a numeric value.  Takes 2 arguments...\r\n\t1:\tThe first object.\r\n\t2:\tThe second object."},
    {OP_DISTANCE_SHIP_SUBSYSTEM,
     "Distance from ship subsystem (Status operator)\r\n\tReturns the distance between an object and a "
     "subsystem of a ship.\r\n\r\n"
     "Returns a numeric value.  Takes 3 arguments...\r\n\t1:\tThe object (ship, wing, waypoint or team).\r\n"
     "\t2:\tThe ship the subsystem is on.\r\n\t3:\tThe name of the subsystem."},
    {OP_CHANGE_IFF,
     "Change IFF (Action operator)\r\n\tSets the team of the given ships and wings, and of ships that have not "
     "arrived yet.\r\n\r\n"
     "Takes 2 or more arguments...\r\n\t1:\tTeam to change to (\"friendly\", \"hostile\" or another team).\r\n"
     "\tRest:\tName of a ship or wing to change."},
    {OP_SHIP_CHANGE_ALT_NAME,
     "Ship-change-alt-name (Action operator)\r\n\tChanges the class name shown for the given ships; the "
     "class's own name removes the change.\r\n\r\n"
     "Takes 2 or more arguments...\r\n\t1:\tThe name to show.\r\n\tRest:\tName of a ship or wing."},
    {OP_INVALIDATE_ARGUMENT,
     "Invalidate-argument (Conditional operator)\r\n\tRemoves arguments from the argument list of the "
     "\"when-argument\" or \"every-time-argument\" that holds this operator as one of its actions, so that "
     "they are no longer tested.\r\n\r\n"
     "Takes 1 or more arguments...\r\n\tAll:\tAn argument to remove, written exactly as in the list."},
};

}  // namespace

void sexp_family_object_refs_register()
{
    // The count comes from the array itself, so a new row is registered without touching this
    // call. It needs the real array: on a pointer, sizeof would give the pointer's size.
    sexp_register_operator_bodies(Sexp_object_refs_bodies,
                                  (int)(sizeof(Sexp_object_refs_bodies) / sizeof(Sexp_object_refs_bodies[0])));
    sexp_register_help_texts(Sexp_object_refs_help,
                             (int)(sizeof(Sexp_object_refs_help) / sizeof(Sexp_object_refs_help[0])));
}
