/*
 * The routines that several operator families of the mission language share:
 * turning a name into an object reference (a ship, a wing, a waypoint, a
 * team, a ship still to arrive, or one already gone) and measuring distances
 * to it; facing a point; sending a mission message by the sender and
 * priority rules; vanishing a docked group; setting a weapon bank's
 * ammunition; closing the formula sound stream at level end.
 *
 * Invariants:
 * - A reference is valid only for the frame it was resolved in: it points
 *   into the ship, wing, object and parse-object tables.
 * - Distances are whole units, the float distance cut toward zero;
 *   SEXP_RESULT_NOT_YET stands for one that cannot be given now.
 */
#ifndef PARSE_SEXP_SUPPORT_H
#define PARSE_SEXP_SUPPORT_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "sexp/sexp.h"

struct object;
struct ship;
struct wing_record;
struct parse_object;

// Kinds of an object reference.
#define SEXP_REF_NONE 0
#define SEXP_REF_SHIP 1
#define SEXP_REF_WING 2
#define SEXP_REF_WAYPOINT 3
#define SEXP_REF_TEAM 4
#define SEXP_REF_NOT_ARRIVED 5
#define SEXP_REF_GONE 6

struct sexp_object_ref {
    const char *name;           // the name resolved
    int kind;                   // SEXP_REF_
    struct parse_object *parse_object;  // SEXP_REF_NOT_ARRIVED
    struct object *object;              // ship, wing leader, waypoint, first ship of a team
    struct ship *ship;                  // ship, wing leader, first ship of a team
    struct wing_record *wing;           // SEXP_REF_WING
    struct object *waypoint;            // SEXP_REF_WAYPOINT
    int team;                           // SEXP_REF_TEAM, else -1
};

// Slot of the ship of that name that is present and not dying, or -1.
int sexp_find_living_ship(const char *name);
// The AI class of that name, case ignored; of several, the last one counts.
// -1 for none or a null name.
int sexp_ai_class_by_name(const char *name);
// The record of that ship (its object number is a valid object), or null.
ship *sexp_living_ship(const char *name);

// Fills ref for name, asking in this order: the mission log (destroyed or
// departed: gone), "<any team>" (the first ship of that team), a living ship,
// a ship still to arrive, a wing whose leader is present, a waypoint object
// named "path:point". A null name resolves to nothing.
void sexp_resolve_object_ref(sexp_object_ref *ref, const char *name);

// 1 when the mission log says the ship of that name was destroyed or has
// departed; 0 otherwise (also for a null name).
int sexp_ship_name_gone(const char *name);

// The first subsystem of the ship whose name matches, ignoring case and one
// trailing "s"; null when there is none (or for a null ship or name).
struct ship_subsys;
ship_subsys *sexp_find_subsystem(ship *shipp, const char *name);

// World position of the ship's subsystem of that name into *out: 1, or 0
// with a developer warning when the ship has no such subsystem (a ship whose
// class was changed may lack what the formula names).
int sexp_get_subsystem_world_pos(ship *shipp, const char *name, vec3d *out);

// The player record of whoever flies the ship object: in a multiplayer game
// the net player flying it, in single player the local player when it is
// the player's own ship; null otherwise.
struct player;
player *sexp_player_of_object(const object *obj);

// Calls visit(object *) on the object of every present ship of a wing, and
// of every ship of a team in ship-list order.
void sexp_for_wing_objects(const wing_record *w, void (*visit)(object *, void *), void *data);
void sexp_for_team_objects(int team, void (*visit)(object *, void *), void *data);

// The least of measure(object) over what a reference stands for: its own
// object (a ship or waypoint), a wing's present ships or a team's ships.
// Results of SEXP_RESULT_NOT_YET take no part; NOT_YET when nothing gave a
// distance or the kind has no objects.
template <typename F>
int sexp_least_over_ref(const sexp_object_ref &ref, F measure);

// Distance from obj to the reference: to a ship's surface between two ships,
// the least over a wing's or a team's ships; SEXP_RESULT_NOT_YET for a null
// object, another kind or no candidate.
int sexp_distance_to_ref(object *obj, const sexp_object_ref *ref);

// Distance between two objects by the reference rules: ships measure to the
// other's surface (from the other ship when the first is the player's),
// anything else centre to centre.
int sexp_object_distance(object *a, object *b);

// Turns obj toward point: at once when turn_time_ms is 0 (nothing, with a
// developer warning, when the point is the object's position), else by one
// frame's share through the AI's turning routine; bank lets the turn bank.
void sexp_set_object_facing_point(object *obj, const vec3d *point, int turn_time_ms, int bank);

// Message priorities of the priority texts: "low" 1, "high" 3, else 2.
int sexp_message_priority(const char *priority_text);

// Who sends a message from the sender text at this priority: the source
// type of message_send_unique (1 ship, 2 wingman, 3 Command, 4 special name)
// with its data in *data (the ship record, the name after "#", or null), or
// 0 when the message is not sent at all.
int sexp_message_sender(const char *who_from, int priority, const void **data);

// Sends the mission message name from the sender the text names, by the
// sender rules; a sender that cannot talk drops the message unless the
// priority is high, which Command then sends.
void sexp_send_one_message(const char *name, const char *who_from, const char *priority, int group, int delay_ms);

// One object of a docked group leaves the mission without an explosion: the
// visit step of "ship-vanish".
struct dock_walk_info;
void sexp_vanish_object(object *obj, dock_walk_info *info);

// Rounds of the weapon class that fill a bank of capacity cargo units:
// rounded to the nearest with rounded set (a ship's primary banks), else
// cut toward zero. -1 for a class outside the table or one whose rounds take
// no room.
int sexp_bank_full_load(int weapon_class, int capacity, int rounded);

// Sets a bank's ammunition (at most the bank's full load) and, unless
// rearm_limit is negative, its rearm limit (the same bound). Nothing for a
// ship index not in use, a bad bank or a negative amount; a primary bank
// only for a weapon with a second-word flag. send tells the other players
// when this machine is the server.
void sexp_set_primary_ammo(int shipnum, int bank, int ammo, int rearm_limit, int send);
void sexp_set_secondary_ammo(int shipnum, int bank, int ammo, int rearm_limit, int send);

// Variable type bit: changed by a formula since the mission started.
#define SEXP_VARIABLE_MODIFIED 0x200

// Slot of the mission variable a variable atom names: 0..99 and in use;
// -1 (with a developer warning naming op_name) for any other node, so that a
// mission cannot make an operator write outside the variable table.
int sexp_variable_slot_of_node(int node, const char *op_name);

// Sets a variable's value text, marks it modified and, on the server of a
// multiplayer game, sends a network variable's new value to every player.
void sexp_set_variable_text(int slot, const char *text);

// The living ship named at ship_node, then each subsystem named after it in
// order, up to the first name the ship does not have: calls change(ss, data)
// for each. Nothing for a ship that is not here.
void sexp_for_named_subsystems(int ship_node, void (*change)(ship_subsys *ss, void *data), void *data);

// A freed turret's first shot waits a random 50 to 4000 ms, so that turrets
// freed together do not all fire on the same frame.
void sexp_turret_delay_first_shot(ship_subsys *ss);

// The stream of "play-sound-from-file", -1 none.
extern int Sexp_sound_stream;

// ---- template bodies ----

template <typename F>
int sexp_least_over_ref(const sexp_object_ref &ref, F measure)
{
    struct fold {
        F *measure;
        int least;
        static void visit(object *o, void *data)
        {
            fold *f = static_cast<fold *>(data);
            int d = (*f->measure)(o);
            if (d != SEXP_RESULT_NOT_YET && (f->least == SEXP_RESULT_NOT_YET || d < f->least)) {
                f->least = d;
            }
        }
    };
    fold f = {&measure, SEXP_RESULT_NOT_YET};
    switch (ref.kind) {
    case SEXP_REF_SHIP:
    case SEXP_REF_WAYPOINT:
        return ref.object ? measure(ref.object) : SEXP_RESULT_NOT_YET;
    case SEXP_REF_WING:
        sexp_for_wing_objects(ref.wing, fold::visit, &f);
        return f.least;
    case SEXP_REF_TEAM:
        sexp_for_team_objects(ref.team, fold::visit, &f);
        return f.least;
    default:
        return SEXP_RESULT_NOT_YET;
    }
}

#endif
