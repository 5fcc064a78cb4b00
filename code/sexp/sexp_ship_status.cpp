// Mission-language operators: ship status queries. Numbers are whole numbers
// (fractions cut toward zero). A ship that has left answers "never" so that
// formulas waiting on it settle; one not in the mission yet answers "not
// yet". A subsystem that a formula names but the ship lacks (a class change
// can take it away) gives a developer warning and "not yet".
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "math/fvi.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "ship/shiptype.h"

#include <cmath>
#include <strings.h>

// The argument after node, or -1.
static int next_arg(int node)
{
    // A negative node passes straight through as -1, so calls can be chained past the end of the
    // list; a missing optional argument then shows up as a negative node instead of an
    // out-of-range index.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// The ship of that name among the ship objects, or null.
static ship *sexp_status_ship(const char *name)
{
    const int shipnum = ship_find_by_name(name, 0);
    return shipnum >= 0 ? &Ships[shipnum] : nullptr;
}

// SEXP_RESULT_NEVER for a ship that has left, SEXP_RESULT_NOT_YET for one
// that is not here; 0 with *out set for a present ship.
static int sexp_status_lookup(const char *name, ship **out)
{
    *out = nullptr;
    // This test has to come before the search. A departed ship that fell through to the last line
    // could answer "not yet", and a formula waiting on it would never settle.
    if (sexp_ship_name_gone(name)) {
        return SEXP_RESULT_NEVER;
    }
    *out = sexp_status_ship(name);
    // Callers test the result as a truth value, so both SEXP_RESULT codes must stay nonzero; 0 is
    // the one value that promises *out is set.
    return *out ? 0 : SEXP_RESULT_NOT_YET;
}

static int sexp_op_shields_left(int node, int, int)
{
    ship *shipp;
    if (int r = sexp_status_lookup(sexp_node_text(node), &shipp)) {
        return r;
    }
    // A ship with no shield capacity has no meaningful share to report, so it answers 0 before the
    // fraction is asked for.
    if (shipp->ship_max_shield_strength == 0.0f) {
        return 0;
    }
    // The cast drops the fraction: 0.756 of full strength gives 75, and 0.004 gives 0 although
    // some shield is left.
    return (int)(obj_get_shield_fraction(&obj_array[shipp->objnum]) * 100.0f);
}

static int sexp_op_hits_left(int node, int, int)
{
    ship *shipp;
    if (int r = sexp_status_lookup(sexp_node_text(node), &shipp)) {
        return r;
    }
    // Cut the same way as the shields, so a present ship with less than one percent of its hull
    // reads 0; a 0 here does not by itself mean the ship is destroyed.
    return (int)(obj_get_hull_fraction(&obj_array[shipp->objnum]) * 100.0f);
}

// A name of a subsystem type gives the strength of all the ship's
// subsystems of that type; any other name that one subsystem.
static int sexp_op_hits_left_subsystem(int node, int, int)
{
    ship *shipp;
    if (int r = sexp_status_lookup(sexp_node_text(node), &shipp)) {
        return r;
    }
    const char *subsys_name = sexp_node_text(next_arg(node));
    // The name is tried as a type first, so a subsystem whose own name is also a type name is
    // reached only through the sum for that type.
    const int type = ai_subsystem_type_from_name(subsys_name);
    // Both bounds are strict: SUBSYSTEM_NONE and SUBSYSTEM_UNKNOWN are not real types, and names
    // that map to them go on to the search by single name.
    if (type > SUBSYSTEM_NONE && type < SUBSYSTEM_UNKNOWN) {
        return (int)(ship_get_subsys_type_strength(shipp, type) * 100.0f);
    }
    const ship_subsys *ss = sexp_find_subsystem(shipp, subsys_name);
    if (!ss) {
        // The name can be null when the argument is absent, and a null pointer must not reach %s,
        // hence the empty string.
        Warning("Invalid subsystem '%s' passed to hits-left-subsystem", subsys_name ? subsys_name : "");
        return SEXP_RESULT_NOT_YET;
    }
    // Guards the division below; a zero maximum would give an infinity or NaN, whose conversion to
    // int is undefined.
    if (ss->max_hits <= 0.0f) {
        return 0;
    }
    // With 45 of 60 hits left this gives 0.75 * 100, that is 75.
    return (int)(ss->current_hits / ss->max_hits * 100.0f);
}

// 2 seen fully, 1 partly, 0 not at all by the player's ship.
static int sexp_op_is_ship_visible(int node, int, int)
{
    // Decided before the ship name is even looked up, so in multiplayer the answer is the same for
    // present, absent and departed ships.
    if (game_is_multiplayer()) {
        return SEXP_RESULT_NEVER;
    }
    ship *shipp;
    if (int r = sexp_status_lookup(sexp_node_text(node), &shipp)) {
        return r;
    }
    // Comes after the lookup on purpose of order: a departed ship still answers "never" and an
    // absent one "not yet" even while there is no player ship.
    if (!Player_ship) {
        return 0;
    }
    const object *objp = &obj_array[shipp->objnum];
    if (awacs_get_visibility(objp, Player_ship)) {
        return 2;
    }
    // Reached only when the plain visibility test fails. The level then decides: 1.0 or more still
    // counts as full, 0.4 gives 1, and zero or less gives 0.
    const float level = awacs_get_level(objp, Player_ship, 1);
    return level >= 1.0f ? 2 : level > 0.0f ? 1 : 0;
}

// How far the ship has passed through the plane of the jump portal it
// arrived by, as a percentage of its length.
static int sexp_op_special_warp_dist(int node, int, int)
{
    ship *shipp;
    if (int r = sexp_status_lookup(sexp_node_text(node), &shipp)) {
        return r;
    }
    const int device_objnum = shipp->special_warp_objnum;
    // The stored number is used as an index into obj_array, so a ship without a portal, or with a
    // number out of range, must leave here.
    if (device_objnum < 0 || device_objnum >= MAX_OBJECTS) {
        return SEXP_RESULT_NOT_YET;
    }
    const object *device = &obj_array[device_objnum];
    const ship *device_ship = ship_of_object(device);
    // An object number alone does not say what the object is. It must be a ship, its class index
    // must be valid before Ship_classes is read, and that class must carry SCF_AMBRITH.
    if (!device_ship || device_ship->ship_class < 0 || device_ship->ship_class >= Num_ship_classes ||
        !(Ship_classes[device_ship->ship_class].flags & SCF_AMBRITH)) {
        return SEXP_RESULT_NOT_YET;
    }
    const object *objp = &obj_array[shipp->objnum];
    // The dot product of two unit vectors is the cosine of their angle, so 0.707 is about 45
    // degrees. The absolute value accepts travel through either face of the portal. Closer to
    // parallel with the plane, the distance measured along the ship's nose would grow without
    // limit.
    if (fabsf(vec3d_dot(&objp->orient.fvec, &device->orient.fvec)) < 0.707f) {
        return SEXP_RESULT_NOT_YET;
    }
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    // A model without length has no share to give.
    if (!pm || pm->box_max.z - pm->box_min.z <= 0.0f) {
        return SEXP_RESULT_NOT_YET;
    }
    vec3d hit;
    // The ray starts at the ship's centre and runs along its nose; just the returned distance is
    // used, the hit point is not.
    const float d = ray_plane_intersect(&hit, &device->pos, &device->orient.fvec, &objp->pos, &objp->orient.fvec, 0.0f);
    return (int)((d + pm->box_min.z) * 100.0f / (pm->box_max.z - pm->box_min.z));
}

// Cargo name of a cargo index (a signed byte: negative none; bit 0x40 is the
// mission code's), or null.
static const char *sexp_cargo_name(int index)
{
    // The sign must be tested before the mask: -1 & 0xbf is 191, which would turn "no cargo" into
    // an ordinary positive index.
    if (index < 0) {
        return nullptr;
    }
    // Clears bit 0x40 and keeps the rest, so 0x43 becomes cargo 3.
    index &= 0xbf;
    // The index has to be below both the number of names in use and the size of the table.
    return index < Num_cargo && index < MAX_CARGO ? Cargo_names[index] : nullptr;
}

static int sexp_op_is_cargo(int node, int, int)
{
    const char *cargo = sexp_node_text(node);
    const int ship_node = next_arg(node);
    const char *ship_name = sexp_node_text(ship_node);
    const char *subsys_name = sexp_node_text(next_arg(ship_node));
    int index = -1;
    // Sources are tried in order: the present ship, then the record of an exited one, then the
    // arrival list. Unlike the percentage operators, this one can therefore still answer for a
    // ship that is not in the mission.
    if (ship *shipp = sexp_status_ship(ship_name)) {
        if (subsys_name) {
            const ship_subsys *ss = sexp_find_subsystem(shipp, subsys_name);
            if (!ss) {
                return 0;
            }
            index = ss->subsys_cargo_name;
        } else {
            // The cast restores the sign of the byte, so a stored 0xff becomes -1 and reads as no
            // cargo.
            index = (signed char)shipp->cargo1;
        }
    } else {
        // Subsystem cargo is read only from a present ship; the exited and arrival records
        // consulted below supply the ship's own cargo alone.
        if (subsys_name) {
            return SEXP_RESULT_CANNOT_EVAL;
        }
        const int exited = ship_find_exited_ship_by_name(ship_name);
        if (exited >= 0) {
            index = (signed char)Exited_ships[exited].cargo1;
        } else if (const parse_object *p = mission_find_arrival_parse_object(ship_name)) {
            index = p->cargo1;
        } else {
            return 0;
        }
    }
    const char *carried = sexp_cargo_name(index);
    // Both names are checked before strcasecmp, which must not be given null. Letter case is
    // ignored, and a missing name on either side counts as no match.
    return carried && cargo && !strcasecmp(carried, cargo) ? 1 : 0;
}

static int sexp_op_is_ai_class(int node, int, int)
{
    const char *class_name = sexp_node_text(node);
    const int ai_class = sexp_ai_class_by_name(class_name);
    const int ship_node = next_arg(node);
    ship *shipp = sexp_status_ship(sexp_node_text(ship_node));
    if (!shipp) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    const int first_subsys = next_arg(ship_node);
    // With no subsystem named, the question is about the ship itself, and the AI class in its ship
    // class entry is the one compared.
    if (first_subsys < 0) {
        const int ship_class = shipp->ship_class;
        if (ship_class < 0 || ship_class >= Num_ship_classes) {
            return 0;
        }
        return Ship_classes[ship_class].ai_class == ai_class ? 1 : 0;
    }
    // Every named subsystem has to match; the first that differs settles the answer as 0 and the
    // rest are not looked at.
    for (int n = first_subsys; n >= 0; n = next_arg(n)) {
        const ship_subsys *ss = sexp_find_subsystem(shipp, sexp_node_text(n));
        if ((ss ? ss->ai_class : -1) != ai_class) {
            return 0;
        }
    }
    return 1;
}

static int sexp_op_is_ship_type(int node, int, int)
{
    const int type = ship_type_lookup(sexp_node_text(node));
    // Ships are checked in argument order and the first decisive one wins: a present ship of the
    // wrong type followed by an absent ship gives 0, while the reverse order gives
    // SEXP_RESULT_CANNOT_EVAL.
    for (int n = next_arg(node); n >= 0; n = next_arg(n)) {
        const ship *shipp = sexp_status_ship(sexp_node_text(n));
        if (!shipp) {
            return SEXP_RESULT_CANNOT_EVAL;
        }
        if (ship_class_get_type(shipp->ship_class) != type) {
            return 0;
        }
    }
    return 1;
}

// The player flying the named ship, or null.
static const player *sexp_kills_player(int node)
{
    const ship *shipp = sexp_status_ship(sexp_node_text(node));
    // The object number is checked before it indexes obj_array. Both kill operators turn the null
    // result into a count of 0, so an absent ship and one no player flies look alike to a formula.
    if (!shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return sexp_player_of_object(&obj_array[shipp->objnum]);
}

static int sexp_op_num_class_kills(int node, int, int)
{
    const player *pl = sexp_kills_player(node);
    if (!pl) {
        return 0;
    }
    const int ship_class = ship_class_lookup_by_name(sexp_node_text(next_arg(node)));
    // Two separate limits: the class must exist, and it must also have a slot in mission_kills,
    // which is sized by SCORING_MAX_SHIP_CLASSES.
    if (ship_class < 0 || ship_class >= Num_ship_classes || ship_class >= SCORING_MAX_SHIP_CLASSES) {
        return 0;
    }
    return pl->stats.mission_kills[ship_class];
}

static int sexp_op_num_type_kills(int node, int, int)
{
    const player *pl = sexp_kills_player(node);
    if (!pl) {
        return 0;
    }
    const int type = ship_type_lookup(sexp_node_text(next_arg(node)));
    // Without this exit an unknown type name could match any class whose own type lookup is
    // negative, and their kills would be added up.
    if (type < 0) {
        return 0;
    }
    int total = 0;
    // Kills are stored per class, so a type total is a sum over classes: 3 kills in one class and
    // 2 in another of the same type give 5.
    for (int i = 0; i < Num_ship_classes && i < SCORING_MAX_SHIP_CLASSES; i++) {
        if (pl->stats.mission_kills[i] > 0 && ship_class_get_type(i) == type) {
            total += pl->stats.mission_kills[i];
        }
    }
    return total;
}

// The box reaches each size from the centre to a face; faces count as in.
struct sexp_box {
    // The corners must satisfy lo <= hi on each axis. A negative size swaps them, for instance
    // centre 0 and size -5 give lo 5 and hi -5, and the box then holds nothing.
    vec3d lo;
    vec3d hi;
    bool holds(const vec3d &p) const
    {
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
};

static int sexp_op_num_within_box(int node, int, int)
{
    float v[6];
    int n = node;
    // Reads the centre x, y, z and then the three sizes, moving n along as it goes, so that n ends
    // on the first ship or wing name.
    for (float &f : v) {
        f = (float)sexp_eval_num(n);
        n = next_arg(n);
    }
    // A centre of 100 with a size of 50 spans 50 to 150 on that axis, so the full extent is twice
    // the size given.
    const sexp_box box = {{v[0] - v[3], v[1] - v[4], v[2] - v[5]}, {v[0] + v[3], v[1] + v[4], v[2] + v[5]}};
    int count = 0;
    for (; n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        // A name is tried as a ship first; the wing lookup is reached only when no ship is found
        // under it.
        if (const ship *shipp = sexp_status_ship(name)) {
            count += box.holds(obj_array[shipp->objnum].pos) ? 1 : 0;
            continue;
        }
        const int wingnum = wing_lookup_by_name(name, 1);
        // A name that is neither a present ship nor a wing adds nothing, and the count goes on
        // with the next name.
        if (wingnum < 0) {
            continue;
        }
        const wing_record &w = Wings[wingnum];
        bool inside = true;
        for (int i = 0; i < w.present_count && i < MAX_SHIPS_PER_WING; i++) {
            const int shipnum = w.ships[i];
            // The checks run left to right, so each index is proven before it is used. A slot with
            // no valid ship or object is passed over and does not put the wing outside.
            if (shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0 &&
                !box.holds(obj_array[Ships[shipnum].objnum].pos)) {
                inside = false;
                break;
            }
        }
        // A wing adds one however many ships it has: four ships all inside count as 1, and a
        // single one outside makes it 0.
        count += inside ? 1 : 0;
    }
    return count;
}

// "get-object-x", "get-object-y" and "get-object-z": the point of a ship
// (or one of its subsystems), a wing's leader, a waypoint or a team's first
// ship, moved by an offset given in the object's own frame.
static int sexp_op_get_object_coordinate(int node, int, int op_value)
{
    sexp_object_ref ref;
    sexp_resolve_object_ref(&ref, sexp_node_text(node));
    // This split keeps the file's rule for references that are not plain ships: gone settles the
    // formula, while every other unresolved state below keeps it waiting.
    if (ref.kind == SEXP_REF_GONE) {
        return SEXP_RESULT_NEVER;
    }
    if (ref.kind == SEXP_REF_NONE || ref.kind == SEXP_REF_NOT_ARRIVED || !ref.object) {
        return SEXP_RESULT_NOT_YET;
    }
    // A copy, so the subsystem position and the offset applied below never move the object itself.
    vec3d point = ref.object->pos;
    const int subsys_node = next_arg(node);
    const char *subsys_name = sexp_node_text(subsys_node);
    // The subsystem argument matters only for a ship reference. The "none" and hull strings keep
    // the ship's own position, which lets a formula fill this place and still go on to give
    // offsets.
    if (ref.kind == SEXP_REF_SHIP && subsys_name && strcasecmp(subsys_name, SEXP_NONE_STRING) &&
        strcasecmp(subsys_name, SEXP_HULL_STRING)) {
        if (!ref.ship) {
            Warning("Error - nonexistent ship.\n");
            return SEXP_RESULT_NOT_YET;
        }
        if (!sexp_get_subsystem_world_pos(ref.ship, subsys_name, &point)) {
            return SEXP_RESULT_NOT_YET;
        }
    }
    // When the subsystem argument is missing, subsys_node is -1 and so is this, and the offset
    // step is skipped.
    int offset_node = next_arg(subsys_node);
    if (offset_node >= 0) {
        vec3d offset;
        offset.x = (float)sexp_eval_num(offset_node);
        offset_node = next_arg(offset_node);
        offset.y = (float)sexp_eval_num(offset_node);
        offset.z = (float)sexp_eval_num(next_arg(offset_node));
        vec3d world_offset;
        // Turns the offset from the object's frame into world axes. An offset of 0, 0, 100 lands
        // 100 units along the object's forward vector, wherever it points. The object's
        // orientation is used even when the point is a subsystem.
        vec3d_unrotate(&world_offset, &offset, &ref.object->orient);
        vec3d_add_to(&point, &world_offset);
    }
    // One body serves three operators and op_value picks the axis; anything other than the x and y
    // operators yields z, so a new operator bound to this body needs its own case here.
    const float coordinate = op_value == OP_GET_OBJECT_X ? point.x : op_value == OP_GET_OBJECT_Y ? point.y : point.z;
    return (int)coordinate;
}

// Ties each operator to its body. The bodies share one signature, and only the coordinate one uses
// the operator value passed as its third argument.
static const sexp_body_row Sexp_ship_status_bodies[] = {
    {OP_SHIELDS_LEFT, sexp_op_shields_left},
    {OP_HITS_LEFT, sexp_op_hits_left},
    {OP_HITS_LEFT_SUBSYSTEM, sexp_op_hits_left_subsystem},
    {OP_IS_SHIP_VISIBLE, sexp_op_is_ship_visible},
    {OP_SPECIAL_WARP_DIST, sexp_op_special_warp_dist},
    {OP_IS_CARGO, sexp_op_is_cargo},
    {OP_IS_AI_CLASS, sexp_op_is_ai_class},
    {OP_IS_SHIP_TYPE, sexp_op_is_ship_type},
    {OP_NUM_CLASS_KILLS, sexp_op_num_class_kills},
    {OP_NUM_TYPE_KILLS, sexp_op_num_type_kills},
    {OP_NUM_WITHIN_BOX, sexp_op_num_within_box},
    {OP_GET_OBJECT_X, sexp_op_get_object_coordinate},
    {OP_GET_OBJECT_Y, sexp_op_get_object_coordinate},
    {OP_GET_OBJECT_Z, sexp_op_get_object_coordinate},
};

// The pieces are joined by adjacent string literal concatenation, so title and axis must be
// literals; a variable would not compile.
#define COORD_HELP(title, axis)                                                                                   \
    title " (Status operator)\r\n\tReturns the " axis " coordinate of a ship, wing, waypoint or team, or of one " \
          "of a ship's subsystems, optionally moved by an offset in the object's own frame.\r\n\r\nReturns a "   \
          "number.  Takes 1 to 5 arguments...\r\n\t1:\tName of the ship, wing, waypoint or team.\r\n"              \
          "\t2:\tName of a subsystem, or <none> (optional).\r\n\t3:\tOffset along the object's x axis "            \
          "(optional).\r\n\t4:\tOffset along its y axis (optional).\r\n\t5:\tOffset along its z axis (optional)."

// Each entry carries its own operator value, so a new row in the body table should get a matching
// entry here, whatever its position.
static const sexp_help_text Sexp_ship_status_help[] = {
    {OP_SHIELDS_LEFT,
     "Shields left (Status operator)\r\n\tReturns the ship's shield strength as a percentage of its "
     "maximum.\r\n\r\nReturns a number (0 to 100).  Takes 1 argument...\r\n\t1:\tName of the ship."},
    {OP_HITS_LEFT,
     "Hits left (Status operator)\r\n\tReturns the ship's hull strength as a percentage of its "
     "maximum.\r\n\r\nReturns a number (0 to 100).  Takes 1 argument...\r\n\t1:\tName of the ship."},
    {OP_HITS_LEFT_SUBSYSTEM,
     "Hits left subsystem (Status operator)\r\n\tReturns a subsystem's strength as a percentage of its "
     "maximum.  A subsystem type name (engine, turret, weapons, sensors ...) gives the strength of all the "
     "ship's subsystems of that type.\r\n\r\nReturns a number (0 to 100).  Takes 2 arguments...\r\n"
     "\t1:\tName of the ship.\r\n\t2:\tName of the subsystem."},
    {OP_IS_SHIP_VISIBLE,
     "Is ship visible (Status operator)\r\n\tReturns 2 when the player's ship sees the ship fully, 1 when "
     "partly (on the edge of sensor range), 0 when not at all.\r\n\r\nReturns a number.  Takes 1 "
     "argument...\r\n\t1:\tName of the ship."},
    {OP_SPECIAL_WARP_DIST,
     "Special warp dist (Status operator)\r\n\tReturns how far the ship has passed through the plane of "
     "the jump portal it came through, as a percentage of its length.\r\n\r\nReturns a number.  Takes 1 "
     "argument...\r\n\t1:\tName of the ship."},
    {OP_IS_CARGO,
     "Is cargo (Boolean operator)\r\n\tTrue when the ship, or one of its subsystems, carries the named "
     "cargo.\r\n\r\nReturns a boolean value.  Takes 2 or 3 arguments...\r\n\t1:\tName of the cargo.\r\n"
     "\t2:\tName of the ship.\r\n\t3:\tName of a subsystem (optional)."},
    {OP_IS_AI_CLASS,
     "Is AI class (Boolean operator)\r\n\tTrue when the ship, or each named subsystem of it, has the given "
     "AI class.\r\n\r\nReturns a boolean value.  Takes 2 or more arguments...\r\n\t1:\tAI class name.\r\n"
     "\t2:\tName of the ship.\r\n\tRest:\tName of a subsystem (optional)."},
    {OP_IS_SHIP_TYPE,
     "Is ship type (Boolean operator)\r\n\tTrue when all the named ships are of the given type.\r\n\r\n"
     "Returns a boolean value.  Takes 2 or more arguments...\r\n\t1:\tShip type name.\r\n"
     "\tRest:\tName of a ship to check."},
    {OP_NUM_CLASS_KILLS,
     "Num class kills (Status operator)\r\n\tReturns how many ships of the class the player flying the "
     "ship has destroyed in this mission.\r\n\r\nReturns a number.  Takes 2 arguments...\r\n"
     "\t1:\tName of the player's ship.\r\n\t2:\tShip class name."},
    {OP_NUM_TYPE_KILLS,
     "Num type kills (Status operator)\r\n\tReturns how many ships of the type the player flying the ship "
     "has destroyed in this mission.\r\n\r\nReturns a number.  Takes 2 arguments...\r\n"
     "\t1:\tName of the player's ship.\r\n\t2:\tShip type name."},
    {OP_NUM_WITHIN_BOX,
     "Num within box (Status operator)\r\n\tReturns how many of the named ships and wings are inside the "
     "box; a wing counts when all its ships are.  Each size is the distance from the centre to a face.\r\n"
     "\r\nReturns a number.  Takes 7 or more arguments...\r\n\t1:\tCentre x.\r\n\t2:\tCentre y.\r\n"
     "\t3:\tCentre z.\r\n\t4:\tWidth.\r\n\t5:\tHeight.\r\n\t6:\tDepth.\r\n\tRest:\tName of a ship or wing."},
    {OP_GET_OBJECT_X, COORD_HELP("Get object x", "x")},
    {OP_GET_OBJECT_Y, COORD_HELP("Get object y", "y")},
    {OP_GET_OBJECT_Z, COORD_HELP("Get object z", "z")},
};

void sexp_family_ship_status_register()
{
    // Counts are derived from the arrays, so adding a row needs no change here. Both tables have
    // static storage and stay valid for the whole run.
    sexp_register_operator_bodies(Sexp_ship_status_bodies,
                                  (int)(sizeof(Sexp_ship_status_bodies) / sizeof(Sexp_ship_status_bodies[0])));
    sexp_register_help_texts(Sexp_ship_status_help,
                             (int)(sizeof(Sexp_ship_status_help) / sizeof(Sexp_ship_status_help[0])));
}
