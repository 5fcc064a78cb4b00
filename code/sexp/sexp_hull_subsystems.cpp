// Mission-language operators: hull, subsystem and cargo operators. They set
// the strength of a ship's hull and subsystems, the guardian values that
// keep them from being destroyed, release docked cargo and mark cargo that
// never runs out. Subsystem hits never go below 0 here; the hull may, and
// the ship then destroys itself.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "globalincs/pstypes.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "ship/ship.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// One bit of the ship's cargo1 byte. "cargo-no-deplete" sets and clears it and leaves the other
// seven bits alone.
#define CARGO_NO_DEPLETE 0x40

// The argument after node, or -1.
static int next_arg(int node)
{
    // Because -1 passes straight through, the operators below can step to a third or fourth
    // argument without testing each one before it.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// The living ship of that name with a valid object, or null.
static ship *sexp_hull_ship(const char *name)
{
    // The range test on objnum is what lets the callers index obj_array with it directly.
    ship *shipp = sexp_living_ship(name);
    return shipp && shipp->objnum >= 0 && shipp->objnum < MAX_OBJECTS ? shipp : nullptr;
}

// The subsystem the strength operators name (case and one trailing "s"
// ignored), or null.
static ship_subsys *sexp_strength_subsys(ship *shipp, const char *name)
{
    // A negative index means that no subsystem matched; it must not reach the second call.
    const int index = ship_get_subsys_index_by_name(shipp, name);
    return index >= 0 ? ship_get_subsys_by_index(shipp, index) : nullptr;
}

// Case is ignored here and a null name is not the hull. The sabotage, repair and set-strength
// operators use this test, while the guardian operator further down compares exactly.
static int sexp_names_hull(const char *name)
{
    return name && !strcasecmp(name, SEXP_HULL_STRING);
}

// A subsystem's model has two parts that can be shot away, base and barrel, and both marks are
// cleared so that it comes back whole.
static void sexp_clear_blown_off(ship_subsys *ss)
{
    ss->base_instance.blown_off = 0;
    ss->barrel_instance.blown_off = 0;
}

// The amount taken is a share of full strength, not of what is left. All arguments are read before
// the ship is checked, so the percentage is evaluated even for a ship that does not exist.
static int sexp_op_sabotage_subsystem(int node, int, int)
{
    const int subsys_node = next_arg(node);
    ship *shipp = sexp_hull_ship(sexp_node_text(node));
    const char *subsys_name = sexp_node_text(subsys_node);
    const float fraction = (float)sexp_eval_num(next_arg(subsys_node)) / 100.0f;
    if (!shipp || !subsys_name) {
        return 1;
    }
    object *objp = &obj_array[shipp->objnum];
    if (sexp_names_hull(subsys_name)) {
        // With a full strength of 1000, 200 left and an argument of 25, the hull goes to 200 - 250
        // = -50 and the ship destroys itself. The subsystem strengths are untouched in this
        // branch, so it returns without recalculating them.
        objp->hull_strength -= fraction * shipp->ship_max_hull_strength;
        if (objp->hull_strength <= 0.0f) {
            ship_self_destruct(objp);
        }
        return 1;
    }
    ship_subsys *ss = sexp_strength_subsys(shipp, subsys_name);
    if (!ss) {
        return 1;
    }
    ss->current_hits -= fraction * ss->max_hits;
    // The hits are brought up to 0 before the destruction is handled and the ship's totals are
    // worked out, so neither step sees a negative value.
    if (ss->current_hits < 0.0f) {
        ss->current_hits = 0.0f;
    }
    // A subsystem at 0 goes through its destruction again.
    if (ss->current_hits <= 0.0f) {
        ship_handle_subsys_destroyed(shipp, ss, nullptr);
    }
    // Has to come after the change to current_hits, as it works from the subsystems' new values.
    ship_recalc_subsys_strengths(shipp);
    return 1;
}

// The counterpart of "sabotage-subsystem": it adds a share of full strength and stops at the
// maximum, so 80 percent plus 30 ends at 100.
static int sexp_op_repair_subsystem(int node, int, int)
{
    const int subsys_node = next_arg(node);
    const int percent_node = next_arg(subsys_node);
    // The repair-submodel flag is evaluated whatever follows.
    const int repair_submodel = sexp_result_is_true(sexp_eval(next_arg(percent_node)));
    ship *shipp = sexp_hull_ship(sexp_node_text(node));
    const char *subsys_name = sexp_node_text(subsys_node);
    const float fraction = (float)sexp_eval_num(percent_node) / 100.0f;
    if (!shipp || !subsys_name) {
        return 1;
    }
    if (sexp_names_hull(subsys_name)) {
        object *objp = &obj_array[shipp->objnum];
        objp->hull_strength += fraction * shipp->ship_max_hull_strength;
        if (objp->hull_strength > shipp->ship_max_hull_strength) {
            objp->hull_strength = shipp->ship_max_hull_strength;
        }
        return 1;
    }
    ship_subsys *ss = sexp_strength_subsys(shipp, subsys_name);
    if (!ss) {
        return 1;
    }
    ss->current_hits += fraction * ss->max_hits;
    if (ss->current_hits > ss->max_hits) {
        ss->current_hits = ss->max_hits;
    }
    // Parts come back only if the subsystem has some strength after the repair. Adding 0 percent
    // to a destroyed one leaves them blown off even when the flag is true.
    if (ss->current_hits > 0.0f && repair_submodel) {
        sexp_clear_blown_off(ss);
    }
    ship_recalc_subsys_strengths(shipp);
    return 1;
}

// Unlike sabotage and repair, this sets the strength outright, whatever it was before. The flag
// for the model parts is evaluated first, even if the ship or subsystem turns out not to exist.
static int sexp_op_set_subsystem_strength(int node, int, int)
{
    const int subsys_node = next_arg(node);
    const int percent_node = next_arg(subsys_node);
    const int repair_submodel = sexp_result_is_true(sexp_eval(next_arg(percent_node)));
    ship *shipp = sexp_hull_ship(sexp_node_text(node));
    const char *subsys_name = sexp_node_text(subsys_node);
    int percent = sexp_eval_num(percent_node);
    // Limits the percentage to 0 to 100: 150 becomes 100 and -5 becomes 0, which then counts as
    // destruction.
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    const float fraction = (float)percent / 100.0f;
    if (!shipp || !subsys_name) {
        return 1;
    }
    if (sexp_names_hull(subsys_name)) {
        object *objp = &obj_array[shipp->objnum];
        // The whole number is tested, not the fraction, so the comparison with 0 is exact. The
        // hull strength itself is left for the self-destruction to deal with.
        if (percent == 0) {
            ship_self_destruct(objp);
        } else {
            objp->hull_strength = fraction * shipp->ship_max_hull_strength;
        }
        return 1;
    }
    ship_subsys *ss = sexp_strength_subsys(shipp, subsys_name);
    if (!ss) {
        return 1;
    }
    // Only a subsystem still standing is destroyed: once is enough.
    if (ss->current_hits > 0.0f && percent == 0) {
        ship_handle_subsys_destroyed(shipp, ss, nullptr);
    }
    ss->current_hits = fraction * ss->max_hits;
    if (ss->current_hits > 0.0f && repair_submodel) {
        sexp_clear_blown_off(ss);
    }
    ship_recalc_subsys_strengths(shipp);
    return 1;
}

// Walks the ship's subsystems twice: once to count them, so that the list of exclusions can be
// sized, and once to give each one not excluded its own random strength.
static int sexp_op_subsys_set_random(int node, int, int)
{
    const int low_node = next_arg(node);
    const int high_node = next_arg(low_node);
    ship *shipp = sexp_hull_ship(sexp_node_text(node));
    if (!shipp) {
        return 1;
    }
    int low = sexp_eval_num(low_node);
    int high = sexp_eval_num(high_node);
    // Each limit is corrected on one side only, as the comparison below catches the rest: a low of
    // 120 lies above any high, and a high of -5 lies below any low. Past that point 0 <= low <=
    // high <= 100 holds.
    low = low < 0 ? 0 : low;
    high = high > 100 ? 100 : high;
    if (high < low) {
        return 1;
    }
    int count = 0;
    // The list is a ring whose head, subsys_list, is not a subsystem itself; coming back to it
    // ends the walk.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        count++;
    }
    std::vector<char> excluded((size_t)count, 0);
    for (int n = next_arg(high_node); n >= 0; n = next_arg(n)) {
        // The index serves as a position in the list, so it has to follow the same order as the
        // walk below. Unknown names are passed over and a name given twice does no harm.
        const int index = ship_get_subsys_index_by_name(shipp, sexp_node_text(n));
        if (index >= 0 && index < count) {
            excluded[(size_t)index] = 1;
        }
    }
    int index = 0;
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next, index++) {
        if (excluded[(size_t)index]) {
            continue;
        }
        // The + 1 makes both limits reachable: with 20 and 50 the remainder is taken by 31, giving
        // 0 to 30 and so 20 to 50. Equal limits divide by 1 and always give that one value.
        const int percent = low + rand() % (high - low + 1);
        ss->current_hits = (float)percent * 0.01f * ss->max_hits;
    }
    return 1;
}

// The threshold is evaluated once and given to every ship named. A ship that is gone or unknown is
// passed over and the rest of the list is still handled.
static int sexp_op_ship_guardian_threshold(int node, int, int)
{
    const int threshold = sexp_eval_num(node);
    for (int n = next_arg(node); n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        if (!name || sexp_ship_name_gone(name)) {
            continue;
        }
        ship *shipp = sexp_hull_ship(name);
        if (shipp) {
            shipp->ship_guardian_threshold = threshold;
        }
    }
    return 1;
}

// Takes one ship and then any number of its subsystems. If the ship is gone or unknown nothing is
// set; an unknown subsystem is skipped by itself.
static int sexp_op_ship_subsys_guardian_threshold(int node, int, int)
{
    const int threshold = sexp_eval_num(node);
    const int ship_node = next_arg(node);
    const char *name = sexp_node_text(ship_node);
    if (!name || sexp_ship_name_gone(name)) {
        return 1;
    }
    ship *shipp = sexp_hull_ship(name);
    if (!shipp) {
        return 1;
    }
    for (int n = next_arg(ship_node); n >= 0; n = next_arg(n)) {
        const char *subsys_name = sexp_node_text(n);
        if (!subsys_name) {
            continue;
        }
        // Only the exact word means the hull; "hull" names a subsystem.
        if (!strcmp(subsys_name, SEXP_HULL_STRING)) {
            // This is the same field that "ship-guardian-threshold" writes, so whichever operator
            // runs last decides.
            shipp->ship_guardian_threshold = threshold;
            continue;
        }
        ship_subsys *ss = ship_find_subsys_by_name(shipp, subsys_name);
        if (ss) {
            ss->subsys_guardian_threshold = threshold;
        }
    }
    return 1;
}

static int sexp_op_jettison_cargo(int node, int, int)
{
    const int delay_node = next_arg(node);
    // The delay is read but the cargo goes at once.
    (void)sexp_eval_num(delay_node);
    ship *shipp = sexp_hull_ship(sexp_node_text(node));
    if (!shipp) {
        return 1;
    }
    object *objp = &obj_array[shipp->objnum];
    const int first_cargo = next_arg(delay_node);
    if (first_cargo < 0) {
        // The first docked object is fetched anew each time round, because releasing one changes
        // what the ship is docked with.
        while (obj_is_docked(objp)) {
            object *cargo = dock_get_first_docked_object(objp);
            ship_jettison_docked(objp, cargo);
            // Should the undocking not take, stop rather than spin.
            if (obj_is_docked(objp) && dock_get_first_docked_object(objp) == cargo) {
                break;
            }
        }
        return 1;
    }
    for (int n = first_cargo; n >= 0; n = next_arg(n)) {
        ship *cargo = sexp_hull_ship(sexp_node_text(n));
        // Ships that are not docked with this one are ignored, so a wrong name in the list
        // releases nothing.
        if (cargo && dock_check_docked_with(objp, &obj_array[cargo->objnum])) {
            ship_jettison_docked(objp, &obj_array[cargo->objnum]);
        }
    }
    return 1;
}

static int sexp_op_cargo_no_deplete(int node, int, int)
{
    ship *shipp = sexp_hull_ship(sexp_node_text(node));
    // The class number is checked before it is used as an index into Ship_classes.
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return 1;
    }
    // A ship without the big-ship flag gets a warning and keeps its cargo byte as it was, even
    // when the call would only have cleared the bit.
    if (!(Ship_classes[shipp->ship_class].flags & SCF_BIG_SHIP)) {
        Warning("Trying to make non BIG or HUGE ship %s with non-depletable cargo.\n", shipp->ship_name);
        return 1;
    }
    const int flag_node = next_arg(node);
    // A missing second argument means "do not deplete". It is tested first, so nothing is
    // evaluated in that case.
    if (flag_node < 0 || sexp_eval_num(flag_node) != 0) {
        // The cast is there because the bit operation yields an int. A cargo1 of 0x05 becomes 0x45
        // here, and clearing the bit brings back 0x05.
        shipp->cargo1 = (ubyte)(shipp->cargo1 | CARGO_NO_DEPLETE);
    } else {
        shipp->cargo1 = (ubyte)(shipp->cargo1 & ~CARGO_NO_DEPLETE);
    }
    return 1;
}

// Every function here serves a single operator, which is why none of them reads the operator value
// it is passed.
static const sexp_body_row Sexp_hull_subsystems_bodies[] = {
    {OP_SABOTAGE_SUBSYSTEM, sexp_op_sabotage_subsystem},
    {OP_REPAIR_SUBSYSTEM, sexp_op_repair_subsystem},
    {OP_SET_SUBSYSTEM_STRENGTH, sexp_op_set_subsystem_strength},
    {OP_SUBSYS_SET_RANDOM, sexp_op_subsys_set_random},
    {OP_SHIP_GUARDIAN_THRESHOLD, sexp_op_ship_guardian_threshold},
    {OP_SHIP_SUBSYS_GUARDIAN_THRESHOLD, sexp_op_ship_subsys_guardian_threshold},
    {OP_JETTISON_CARGO_DELAY, sexp_op_jettison_cargo},
    {OP_CARGO_NO_DEPLETE, sexp_op_cargo_no_deplete},
};

// The capital in "Hull" matters to mission authors for "ship-subsys-guardian-threshold", which
// compares the word exactly; the three strength operators accept any case.
static const sexp_help_text Sexp_hull_subsystems_help[] = {
    {OP_SABOTAGE_SUBSYSTEM,
     "Sabotage subsystem (Action operator)\r\n\tTakes a percentage of its full strength from a subsystem or "
     "the hull.  A hull brought to 0 makes the ship destroy itself.\r\n\r\nTakes 3 arguments...\r\n"
     "\t1:\tName of the ship.\r\n\t2:\tName of the subsystem, or Hull.\r\n\t3:\tPercentage to take away."},
    {OP_REPAIR_SUBSYSTEM,
     "Repair subsystem (Action operator)\r\n\tAdds a percentage of its full strength to a subsystem or the "
     "hull, at most up to full strength.\r\n\r\nTakes 3 or 4 arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\tName of the subsystem, or Hull.\r\n\t3:\tPercentage to add.\r\n"
     "\t4:\tTrue to show shot-away parts of the model again (optional)."},
    {OP_SET_SUBSYSTEM_STRENGTH,
     "Set subsystem strength (Action operator)\r\n\tSets a subsystem or the hull to a percentage of its full "
     "strength (0 to 100).  A hull set to 0 makes the ship destroy itself.\r\n\r\nTakes 3 or 4 arguments..."
     "\r\n\t1:\tName of the ship.\r\n\t2:\tName of the subsystem, or Hull.\r\n\t3:\tPercentage.\r\n"
     "\t4:\tTrue to show shot-away parts of the model again (optional)."},
    {OP_SUBSYS_SET_RANDOM,
     "Subsys set random (Action operator)\r\n\tSets every subsystem of a ship to a random percentage of its "
     "full strength between two limits.\r\n\r\nTakes 3 or more arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\tLowest percentage.\r\n\t3:\tHighest percentage.\r\n\tRest:\tName of a subsystem to leave alone."},
    {OP_SHIP_GUARDIAN_THRESHOLD,
     "Ship guardian threshold (Action operator)\r\n\tThe ships' hulls never drop below this percentage of "
     "their full strength (0: no limit).\r\n\r\nTakes 2 or more arguments...\r\n\t1:\tPercentage.\r\n"
     "\tRest:\tName of a ship."},
    {OP_SHIP_SUBSYS_GUARDIAN_THRESHOLD,
     "Ship subsys guardian threshold (Action operator)\r\n\tThe named subsystems, or the hull for Hull, never "
     "drop below this percentage of their full strength (0: no limit).\r\n\r\nTakes 3 or more arguments..."
     "\r\n\t1:\tPercentage.\r\n\t2:\tName of the ship.\r\n\tRest:\tName of a subsystem, or Hull."},
    {OP_JETTISON_CARGO_DELAY,
     "Jettison cargo delay (Action operator)\r\n\tReleases cargo docked to a ship and pushes it away.  "
     "Without cargo names everything docked to the ship is released.\r\n\r\nTakes 2 or more arguments..."
     "\r\n\t1:\tName of the ship.\r\n\t2:\tDelay in seconds (not used: the cargo goes at once).\r\n"
     "\tRest:\tName of a docked cargo ship (optional)."},
    {OP_CARGO_NO_DEPLETE,
     "Cargo no deplete (Action operator)\r\n\tThe cargo of a large ship is not used up when it is "
     "transferred.\r\n\r\nTakes 1 or 2 arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\t0 to make the cargo deplete again, anything else to keep it (optional, default 1)."},
};

// Registers bodies and help together, with the row counts computed from the arrays above.
void sexp_family_hull_subsystems_register()
{
    sexp_register_operator_bodies(Sexp_hull_subsystems_bodies,
                                  (int)(sizeof(Sexp_hull_subsystems_bodies) / sizeof(Sexp_hull_subsystems_bodies[0])));
    sexp_register_help_texts(Sexp_hull_subsystems_help,
                             (int)(sizeof(Sexp_hull_subsystems_help) / sizeof(Sexp_hull_subsystems_help[0])));
}
