// Mission-language operators: kamikaze, tag, glow, escort, support-ship and
// sensor operators. Names of ships already destroyed or departed are passed
// over where a later ship of the same name must not be touched; a wing's
// waiting parse objects take the kamikaze order so that later waves arrive
// with it. "set-support-ship" writes its fields one after the other: a step
// that fails leaves the ones before it in place.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "ai/ai.h"
#include "globalincs/pstypes.h"
#include "hud/hudescort.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/ssm.h"

#include <cstring>

// Parse-object flag bit of a ship that arrives as a kamikaze.
#define PF_KAMIKAZE 0x4000u

// Most priorities "damaged-escort-priority-all" takes.
#define ESCORT_PRIORITY_ARGS 20

// Carries out orders about ships by writing straight into the shared ship, AI, parse-object and
// mission records. The bodies step through their arguments with next_arg, which stays at -1 once
// the chain has ended, resolve names to records and change the fields found there. A name that
// leads nowhere is passed over without a warning, and each body returns 1 whether or not it
// changed something. Escort changes also go through the HUD escort functions, and the register
// function at the end hands over the operator and help tables.
static int next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// ---- kamikaze ------------------------------------------------------------------

static void kamikaze_ship(const ship *shipp, int on, int damage)
{
    // Covers a null ship and an AI index outside Ai_info in one test, so callers can pass on what
    // they found without checking it.
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return;
    }
    ai_info *aip = &Ai_info[shipp->ai_index];
    if (on) {
        aip->flags |= AI_FLAG_KAMIKAZE;
        aip->kamikaze_damage = damage;
    } else {
        aip->flags &= ~AI_FLAG_KAMIKAZE;
        // The damage is zeroed along with the flag, so no old value is left behind when the order
        // is withdrawn.
        aip->kamikaze_damage = 0;
    }
}

// Does for a ship still waiting to arrive what kamikaze_ship does for one present. The damage is a
// float in this record, hence the conversion.
static void kamikaze_parse_object(parse_object *p, int on, int damage)
{
    if (on) {
        p->flags |= PF_KAMIKAZE;
        p->kamikaze_damage = (float)damage;
    } else {
        p->flags &= ~PF_KAMIKAZE;
        p->kamikaze_damage = 0.0f;
    }
}

static int sexp_op_kamikaze(int node, int, int op_value)
{
    int damage = 0;
    int n = node;
    // Only the kamikaze form starts with a number; in the other form the first argument is already
    // a name. Its damage stays 0, so on is 0 and the same loop withdraws the order.
    if (op_value == OP_KAMIKAZE) {
        damage = sexp_eval_num(node);
        n = next_arg(node);
    }
    // The number decides as well as the operator: 500 switches the order on, while 0 or a negative
    // damage switches it off just as the opposite operator would.
    const int on = damage >= 1;
    for (; n >= 0; n = next_arg(n)) {
        sexp_object_ref ref;
        sexp_resolve_object_ref(&ref, sexp_node_text(n));
        switch (ref.kind) {
        case SEXP_REF_SHIP:
            kamikaze_ship(ref.ship, on, damage);
            break;
        case SEXP_REF_WING: {
            const wing_record *w = ref.wing;
            if (!w) {
                break;
            }
            // The count is cut to the size of a wing before it is used as the loop bound, so the
            // walk over w->ships stays within that limit.
            int present = w->present_count;
            if (present > MAX_SHIPS_PER_WING) {
                present = MAX_SHIPS_PER_WING;
            }
            for (int i = 0; i < present; i++) {
                const int shipnum = w->ships[i];
                // Slots holding an index outside the ship array are skipped, not treated as the
                // end of the wing.
                if (shipnum >= 0 && shipnum < MAX_SHIPS) {
                    kamikaze_ship(&Ships[shipnum], on, damage);
                }
            }
            // The wing number is found by pointer subtraction, which requires ref.wing to point
            // into the Wings array. A pointer to the third element gives 2.
            const int wingnum = (int)(w - Wings);
            // The arrival list is circular with Arrival_list itself as its head, so the walk ends
            // on coming back to it. It runs even if ships of the wing are present, because one
            // wing can have both.
            for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
                if (p->wing == wingnum) {
                    kamikaze_parse_object(p, on, damage);
                }
            }
            break;
        }
        case SEXP_REF_NOT_ARRIVED:
            // A single ship that has not arrived has no AI record to change yet, so the order is
            // written into its parse object.
            if (ref.parse_object) {
                kamikaze_parse_object(ref.parse_object, on, damage);
            }
            break;
        default:
            break;
        }
    }
    return 1;
}

// ---- tags ----------------------------------------------------------------------

static int sexp_op_ship_tag(int node, int, int op_value)
{
    const char *name = sexp_node_text(node);
    if (!name || sexp_ship_name_gone(name)) {
        return 1;
    }
    const int shipnum = sexp_find_living_ship(name);
    // The object number is used as an index into obj_array further down, so its range is tested
    // here along with the ship index.
    if (shipnum < 0 || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
        return 1;
    }
    ship *shipp = &Ships[shipnum];
    if (op_value == OP_SHIP_UNTAG) {
        // Untagging resets both timers, so it does not matter at which level the ship was tagged.
        shipp->tag_left = -1.0f;
        shipp->level2_tag_left = -1.0f;
        return 1;
    }

    const int level_node = next_arg(node);
    const int time_node = next_arg(level_node);
    const int level = sexp_eval_num(level_node);
    const int seconds = sexp_eval_num(time_node);
    // The tag's target point is the ship's own position, taken from its object.
    const vec3d *target = &obj_array[shipp->objnum].pos;
    if (level != 3) {
        ship_apply_tag(shipnum, level, (float)seconds, target, nullptr, 0);
        return 1;
    }
    // Artillery needs a strike type and where it comes from: the four
    // arguments after the time, none of them left out.
    const int type_node = next_arg(time_node);
    const int x_node = next_arg(type_node);
    const int y_node = next_arg(x_node);
    const int z_node = next_arg(y_node);
    // Testing the last node covers all four, since next_arg passes -1 along: if only the strike
    // type is given, x_node is -1 and so are y_node and z_node. Nothing is applied in that case,
    // not even a tag without the strike.
    if (z_node < 0) {
        return 1;
    }
    const int ssm_index = ssm_lookup_by_name(sexp_node_text(type_node));
    // An unknown strike type ends the operator before a point is read or a tag applied.
    if (ssm_index < 0) {
        return 1;
    }
    vec3d origin;
    origin.x = (float)sexp_eval_num(x_node);
    origin.y = (float)sexp_eval_num(y_node);
    origin.z = (float)sexp_eval_num(z_node);
    ship_apply_tag(shipnum, level, (float)seconds, target, &origin, ssm_index);
    return 1;
}

// ---- glow-point banks ------------------------------------------------------------

// Dying ships count: a wreck keeps the lights it had.
static int sexp_op_glow_point_bank(int node, int, int op_value)
{
    const int shipnum = ship_find_by_name(sexp_node_text(node), 0);
    if (shipnum < 0) {
        return 1;
    }
    ship *shipp = &Ships[shipnum];
    // Both operators use this loop; only the value written into the bank differs.
    const ubyte state = op_value == OP_ACTIVATE_GLOW_POINT_BANK ? 1 : 0;
    for (int n = next_arg(node); n >= 0; n = next_arg(n)) {
        const int bank = sexp_eval_num(n);
        // The array pointer is tested because a ship may have no bank array. A bad number skips
        // just that bank: with 3 banks, the arguments 0, 7, 2 set banks 0 and 2.
        if (!shipp->glow_bank_active || bank < 0 || bank >= shipp->glow_bank_active_count) {
            continue;
        }
        shipp->glow_bank_active[bank] = state;
    }
    return 1;
}

// ---- escort list -----------------------------------------------------------------

static int sexp_op_add_remove_escort(int node, int, int)
{
    ship *shipp = sexp_living_ship(sexp_node_text(node));
    if (!shipp) {
        return 1;
    }
    // The list is changed through the HUD functions; adding takes the object itself, removing only
    // its number.
    if (sexp_eval_num(next_arg(node))) {
        hud_escort_add_ship(&obj_array[shipp->objnum], 1);
    } else {
        hud_escort_remove_ship(shipp->objnum);
    }
    return 1;
}

// The most damaged of the named ships gets the first priority, every other
// one the second; all of them go on the escort list.
static int sexp_op_damaged_escort_priority(int node, int, int)
{
    const int priority_best = sexp_eval_num(node);
    const int other_node = next_arg(node);
    const int priority_other = sexp_eval_num(other_node);
    // Keeps a running minimum in a single pass, so the ship in the lead can change while names are
    // read.
    float lowest = 1.0f;
    ship *best = nullptr;
    for (int n = next_arg(other_node); n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        if (!name || sexp_ship_name_gone(name)) {
            continue;
        }
        ship *shipp = sexp_living_ship(name);
        if (!shipp) {
            continue;
        }
        object *objp = &obj_array[shipp->objnum];
        const float hull = obj_get_hull_fraction(objp);
        // With hulls 0.8, 0.5 and 0.9, the first ship takes the lead, the second replaces it and
        // the third gets the other priority. The comparison is strict, so of two ships at 0.5 the
        // one named first keeps the lead.
        if (hull < lowest) {
            // The former leader already holds the first priority and has to be moved down, or two
            // ships would end up with it.
            if (best) {
                best->escort_priority = priority_other;
            }
            shipp->escort_priority = priority_best;
            lowest = hull;
            best = shipp;
        } else {
            shipp->escort_priority = priority_other;
        }
        // The ship is added after its priority is set, so the escort code finds a current value at
        // that moment.
        hud_escort_add_ship(objp, 1);
    }
    return 1;
}

// Pairs an index into Ships with its hull fraction, so the sort works on values read once and can
// still find the ship afterwards.
struct escort_candidate {
    int shipnum;
    float hull;
};

static int sexp_op_damaged_escort_priority_all(int node, int, int)
{
    int priorities[ESCORT_PRIORITY_ARGS];
    int num_priorities = 0;
    // The loop bound protects the fixed array; priorities beyond the limit are not read.
    for (int n = node; n >= 0 && num_priorities < ESCORT_PRIORITY_ARGS; n = next_arg(n)) {
        priorities[num_priorities++] = sexp_eval_num(n);
    }
    if (num_priorities > 0) {
        // Static storage keeps this array off the stack. It is shared between calls, but only the
        // first count entries are read and those are rewritten each time.
        static escort_candidate candidates[MAX_SHIPS];
        int count = 0;
        for (int i = 0; i < MAX_SHIPS; i++) {
            const ship *shipp = &Ships[i];
            // The object number is tested before it indexes obj_array, and ships without the
            // escort flag keep their priority untouched.
            if (shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS || !(shipp->flags & SHIP_ESCORT)) {
                continue;
            }
            candidates[count].shipnum = i;
            candidates[count].hull = obj_get_hull_fraction(&obj_array[shipp->objnum]);
            count++;
        }
        // Each later entry is swapped with every earlier one holding more
        // hull: ascending, and equal hulls end in the order this gives.
        for (int i = 1; i < count; i++) {
            for (int j = 0; j < i; j++) {
                if (candidates[j].hull > candidates[i].hull) {
                    const escort_candidate held = candidates[i];
                    candidates[i] = candidates[j];
                    candidates[j] = held;
                }
            }
        }
        for (int k = 0; k < count; k++) {
            // Ships beyond the list share its last entry: priorities 10 and 5 for three ships give
            // 10, 5, 5. The index num_priorities - 1 is valid because an empty list was ruled out
            // above.
            Ships[candidates[k].shipnum].escort_priority =
                k < num_priorities ? priorities[k] : priorities[num_priorities - 1];
        }
    }
    // The rebuild comes after all priorities are written, so the HUD list is built from the
    // finished order.
    hud_escort_rebuild(1);
    return 1;
}

// ---- support ship ------------------------------------------------------------------

struct location_name {
    const char *text;
    // The number belongs to its own table: "Docking Bay" is 3 for arrivals but 1 for departures,
    // so the tables cannot stand in for each other.
    int value;
};

static const location_name Support_arrival_locations[] = {
    {"Hyperspace", 0},
    {"Near Ship", 1},
    {"In front of ship", 2},
    {"Docking Bay", 3},
};

static const location_name Support_departure_locations[] = {
    {"Hyperspace", 0},
    {"Docking Bay", 1},
};

static int location_value(const location_name *table, int count, const char *text)
{
    // Matching ignores case. A null text fails the loop condition at once and gives -1, the same
    // answer as an unknown name.
    for (int i = 0; text && i < count; i++) {
        if (!strcasecmp(table[i].text, text)) {
            return table[i].value;
        }
    }
    return -1;
}

// "<no anchor>" sends the support ship through hyperspace and keeps the
// anchor; any other name becomes an anchor of the mission (-1, with a
// warning, when the anchor list is full).
static void set_support_anchor(const char *text, int *location, int *anchor)
{
    // The 0 replaces the location the caller has just stored, so this must be called after that
    // store. "Near Ship" followed by "<no anchor>" writes 1 and then 0, which is hyperspace in
    // both tables.
    if (text && !strcasecmp(text, "<no anchor>")) {
        *location = 0;
        return;
    }
    *anchor = mission_anchor_get_or_add(text);
}

// Works through six arguments in fixed order, checking each location and the class before storing
// it. The lookups use local variables, so a value that fails its check does not overwrite the
// stored one.
static int sexp_op_set_support_ship(int node, int, int)
{
    support_ship_info *support = &Mission_info.support;
    int n = node;

    const char *text = sexp_node_text(n);
    int location = location_value(Support_arrival_locations,
                                  (int)(sizeof(Support_arrival_locations) / sizeof(Support_arrival_locations[0])),
                                  text);
    if (location < 0) {
        Warning("Support ship arrival location '%s' not found.\n", text ? text : "");
        return 1;
    }
    support->arrival_location = location;

    n = next_arg(n);
    // Passing the address of the stored location lets the anchor step override it.
    set_support_anchor(sexp_node_text(n), &support->arrival_location, &support->arrival_anchor);

    n = next_arg(n);
    text = sexp_node_text(n);
    location = location_value(Support_departure_locations,
                              (int)(sizeof(Support_departure_locations) / sizeof(Support_departure_locations[0])),
                              text);
    if (location < 0) {
        Warning("Support ship departure location '%s' not found.\n", text ? text : "");
        return 1;
    }
    support->departure_location = location;

    n = next_arg(n);
    set_support_anchor(sexp_node_text(n), &support->departure_location, &support->departure_anchor);

    n = next_arg(n);
    text = sexp_node_text(n);
    int ship_class = -1;
    // The wildcard skips the lookup and stores -1 as the class. A missing text does not count as
    // the wildcard and goes through the lookup.
    if (!text || strcasecmp(text, "<any support ship class>")) {
        ship_class = ship_class_lookup_by_name(text);
        // The range test has to come before the flag test below, which uses the class as an index.
        if (ship_class < 0 || ship_class >= Num_ship_classes) {
            Warning("Support ship class '%s' not found.\n", text ? text : "");
            return 1;
        }
        if (!(Ship_classes[ship_class].flags & SCF_SUPPORT)) {
            Warning("Ship %s is not a support ship!", Ship_classes[ship_class].name);
            return 1;
        }
    }
    support->ship_class = ship_class;

    n = next_arg(n);
    // The number is stored as given, without a range test, so that -1 can stand for no limit.
    support->max_support_ships = sexp_eval_num(n);
    return 1;
}

// ---- sensors -------------------------------------------------------------------------

static int sexp_op_awacs_set_radius(int node, int, int)
{
    ship *shipp = sexp_living_ship(sexp_node_text(node));
    const int subsys_node = next_arg(node);
    ship_subsys *ss = shipp ? ship_find_subsys_by_name(shipp, sexp_node_text(subsys_node)) : nullptr;
    // The order of the tests matters: ss is null without a living ship or a matching subsystem,
    // and system_info must be known before its flags are read. A subsystem that is not AWACS keeps
    // its radius.
    if (!ss || !ss->system_info || !(ss->system_info->flags & MSS_AWACS)) {
        return 1;
    }
    ss->awacs_radius = (float)sexp_eval_num(next_arg(subsys_node));
    return 1;
}

static int sexp_op_primitive_sensors_set_range(int node, int, int)
{
    // The range is evaluated before the ship is looked up, so its expression runs even when the
    // ship turns out to be gone.
    const int range = sexp_eval_num(next_arg(node));
    const char *name = sexp_node_text(node);
    if (!name || sexp_ship_name_gone(name)) {
        return 1;
    }
    const int shipnum = sexp_find_living_ship(name);
    if (shipnum >= 0) {
        Ships[shipnum].primitive_sensor_range = range;
    }
    return 1;
}

// Three pairs of opposite operators share a body, which compares op_value to tell which one was
// called; the other rows have bodies of their own.
static const sexp_body_row Sexp_escort_support_bodies[] = {
    {OP_KAMIKAZE, sexp_op_kamikaze},
    {OP_NOT_KAMIKAZE, sexp_op_kamikaze},
    {OP_SHIP_TAG, sexp_op_ship_tag},
    {OP_SHIP_UNTAG, sexp_op_ship_tag},
    {OP_ACTIVATE_GLOW_POINT_BANK, sexp_op_glow_point_bank},
    {OP_DEACTIVATE_GLOW_POINT_BANK, sexp_op_glow_point_bank},
    {OP_ADD_REMOVE_ESCORT, sexp_op_add_remove_escort},
    {OP_DAMAGED_ESCORT_PRIORITY, sexp_op_damaged_escort_priority},
    {OP_DAMAGED_ESCORT_PRIORITY_ALL, sexp_op_damaged_escort_priority_all},
    {OP_SET_SUPPORT_SHIP, sexp_op_set_support_ship},
    {OP_AWACS_SET_RADIUS, sexp_op_awacs_set_radius},
    {OP_PRIMITIVE_SENSORS_SET_RANGE, sexp_op_primitive_sensors_set_range},
};

// "ship-untag" has no help row of its own.
static const sexp_help_text Sexp_escort_support_help[] = {
    {OP_KAMIKAZE,
     "kamikaze\r\n\tThe ships, and the ships of the wings, fly into their targets.  Ships and waves still to "
     "arrive come as kamikazes too.  A damage below 1 ends it.\r\n\r\nTakes 2 or more arguments...\r\n"
     "\t1:\tDamage the crash does.\r\n\tRest:\tName of a ship or wing."},
    {OP_NOT_KAMIKAZE,
     "not-kamikaze\r\n\tThe ships, and the ships of the wings, stop flying into their targets; ships and waves "
     "still to arrive come as ordinary ships.\r\n\r\nTakes 1 or more arguments...\r\n"
     "\tAll:\tName of a ship or wing."},
    {OP_SHIP_TAG,
     "ship-tag\r\n\tTags a ship for the given time.  Level 3 calls in an artillery strike from the given "
     "point.\r\n\r\nTakes 3 or 7 arguments...\r\n\t1:\tName of a ship.\r\n\t2:\tTag level (1 to 3).\r\n"
     "\t3:\tTime in seconds.\r\n\t4:\tArtillery strike type (level 3 only).\r\n"
     "\t5:\tX of the point the strike comes from.\r\n\t6:\tY of that point.\r\n\t7:\tZ of that point."},
    {OP_ACTIVATE_GLOW_POINT_BANK,
     "activate-glow-point-bank\r\n\tSwitches on the ship's glow-point banks of the given numbers; numbers the "
     "model has no bank for are passed over.  Dying ships count too.\r\n\r\nTakes 2 or more arguments...\r\n"
     "\t1:\tName of a ship.\r\n\tRest:\tNumber of a glow-point bank (from 0)."},
    {OP_DEACTIVATE_GLOW_POINT_BANK,
     "deactivate-glow-point-bank\r\n\tSwitches off the ship's glow-point banks of the given numbers; numbers "
     "the model has no bank for are passed over.  Dying ships count too.\r\n\r\nTakes 2 or more arguments..."
     "\r\n\t1:\tName of a ship.\r\n\tRest:\tNumber of a glow-point bank (from 0)."},
    {OP_ADD_REMOVE_ESCORT,
     "add-remove-escort\r\n\tPuts a ship on the escort list or takes it off.\r\n\r\nTakes 2 arguments...\r\n"
     "\t1:\tName of a ship.\r\n\t2:\tNon-zero to add the ship, 0 to remove it."},
    {OP_DAMAGED_ESCORT_PRIORITY,
     "damaged-escort-priority\r\n\tPuts the ships on the escort list: the most damaged of them gets the first "
     "priority, all others the second.\r\n\r\nTakes 3 or more arguments...\r\n"
     "\t1:\tPriority of the most damaged ship.\r\n\t2:\tPriority of the others.\r\n\tRest:\tName of a ship."},
    {OP_DAMAGED_ESCORT_PRIORITY_ALL,
     "damaged-escort-priority-all\r\n\tOrders every escort ship by damage: the most damaged gets the first "
     "priority, the next the second and so on; the rest get the last one given.\r\n\r\n"
     "Takes 1 to 20 arguments...\r\n\tAll:\tA priority."},
    {OP_SET_SUPPORT_SHIP,
     "set-support-ship\r\n\tSets how support ships arrive and depart in this mission.\r\n\r\n"
     "Takes 6 arguments...\r\n"
     "\t1:\tArrival location\r\n"
     "\t2:\tArrival anchor\r\n"
     "\t3:\tDeparture location\r\n"
     "\t4:\tDeparture anchor\r\n"
     "\t5:\tShip class\r\n"
     "\t6:\tMaximum number of support ships consecutively (-1 for infinite)"},
    {OP_AWACS_SET_RADIUS,
     "awacs-set-radius\r\n\tSets how far an AWACS subsystem of a ship sees.\r\n\r\nTakes 3 arguments...\r\n"
     "\t1:\tName of a ship.\r\n\t2:\tName of its AWACS subsystem.\r\n\t3:\tRadius."},
    {OP_PRIMITIVE_SENSORS_SET_RANGE,
     "primitive-sensors-set-range\r\n\tSets how far the primitive sensors of a ship reach.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of a ship.\r\n\t2:\tRange."},
};

void sexp_family_escort_support_register()
{
    // The counts follow from the array sizes and may differ between the two tables, as one
    // operator has a body row but no help row.
    sexp_register_operator_bodies(Sexp_escort_support_bodies,
                                  (int)(sizeof(Sexp_escort_support_bodies) / sizeof(Sexp_escort_support_bodies[0])));
    sexp_register_help_texts(Sexp_escort_support_help,
                             (int)(sizeof(Sexp_escort_support_help) / sizeof(Sexp_escort_support_help[0])));
}
