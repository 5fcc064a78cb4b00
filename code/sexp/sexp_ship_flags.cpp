// Mission-language operators: ship flag and state change operators. Each
// switches a property of the named ships on or off; a ship still waiting to
// arrive gets it in its parse object, so that it is created with it. Names
// of ships already destroyed or departed are passed over, so that a later
// ship of the same name is not touched by an order meant for the first.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "globalincs/gamemode.h"
#include "globalincs/pstypes.h"
#include "hud/hudescort.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "parse/textutil.h"
#include "ship/ship.h"

#include <cstring>

// Parse-object flag bits that only these operators name.
#define PF_PROTECTED 0x4u
#define PF_NO_SHIELDS 0x10u
#define PF_INVULNERABLE 0x800u
#define PF_HIDDEN_FROM_SENSORS 0x1000u
#define PF_BEAM_PROTECTED 0x20000u
#define PF_GUARDIAN 0x40000u
#define PF_VAPORIZE 0x400000u
#define PF_FRIENDLY_STEALTH_INVISIBLE 0x1000000u
#define PF_WARP_BROKEN 0x20000000u
#define PF_WARP_NEVER 0x40000000u
// These two bits belong to the parse object's flags2 word, so they go in the parse_flags2 column
// of the pair table. Given as parse_flags they would alter the first word instead.
#define PF2_TARGETABLE_AS_BOMB 0x40u
#define PF2_NO_BUILTIN_MESSAGES 0x80u

// Ships in these states keep their class: arriving, departing or dying.
#define SHIP_CLASS_CHANGE_BLOCKED 0x5e000000u

// The argument after node, or -1.
static int next_arg(int node)
{
    // A negative node comes back as -1 without indexing Sexp_nodes, so calls can be chained past
    // the end of a list and the loops below can stop on n >= 0.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Raises or clears the bits of mask and leaves the others as they were. With *word at 0x14 and
// mask 0x10, a set of 0 leaves 0x04 and a nonzero set leaves 0x14.
static void alter_bits(uint *word, uint mask, int set)
{
    if (set) {
        *word |= mask;
    } else {
        *word &= ~mask;
    }
}

// The same for flag words that are declared int, so that callers need not care which type a field
// has.
static void alter_bits(int *word, uint mask, int set)
{
    // The work is done on an unsigned copy. Its address is a uint pointer, which makes the call
    // below pick the unsigned overload and not this function again.
    uint bits = (uint)*word;
    alter_bits(&bits, mask, set);
    *word = (int)bits;
}

// One ship name, when it is not gone: a present ship gets the object and
// ship masks, else its parse object still waiting to arrive gets the
// parse-object masks. A zero mask leaves its word alone.
static void sexp_alter_one_ship_flags(const char *name, uint object_flags, uint ship_flags, uint ship_flags2,
                                      uint parse_flags, uint parse_flags2, int set, int also_dying)
{
    // This test comes before both lookups, because a later ship or a waiting parse object can
    // carry the name of the one that is gone. A null name is dropped here too, so the lookups get
    // a real string.
    if (!name || sexp_ship_name_gone(name)) {
        return;
    }
    const int shipnum = ship_find_by_name(name, also_dying);
    if (shipnum >= 0) {
        ship *shipp = &Ships[shipnum];
        // The object number is checked against the array bounds before it is used as an index.
        // With an object mask of 0 the object is not touched and obj_set_flags is not called.
        if (object_flags && shipp->objnum >= 0 && shipp->objnum < MAX_OBJECTS) {
            object *objp = &obj_array[shipp->objnum];
            // Object flags are changed in a local copy and handed over through obj_set_flags,
            // while the ship words further down are written in place. Keep that path when adding
            // object bits.
            uint flags = objp->flags;
            alter_bits(&flags, object_flags, set);
            obj_set_flags(objp, flags);
        }
        if (ship_flags) {
            alter_bits(&shipp->flags, ship_flags, set);
        }
        if (ship_flags2) {
            alter_bits(&shipp->flags2, ship_flags2, set);
        }
        // A present ship ends the work here, so its parse-object masks are ignored. The arrival
        // lookup below is reached only when no ship was found.
        return;
    }
    // Bits stored here wait in the parse object for the ship's creation. When there is no waiting
    // parse object either, the name is passed over without a message.
    parse_object *p = mission_find_arrival_parse_object(name);
    if (p) {
        if (parse_flags) {
            alter_bits(&p->flags, parse_flags, set);
        }
        if (parse_flags2) {
            alter_bits(&p->flags2, parse_flags2, set);
        }
    }
}

// The same for every ship name of the chain from node on.
static void sexp_alter_ship_flags(int node, uint object_flags, uint ship_flags, uint ship_flags2, uint parse_flags,
                                  uint parse_flags2, int set, int also_dying)
{
    // The masks and the direction are the same for the whole chain, but each name is resolved on
    // its own: one call can alter a present ship, a waiting one and skip a third that is gone.
    for (int n = node; n >= 0; n = next_arg(n)) {
        sexp_alter_one_ship_flags(sexp_node_text(n), object_flags, ship_flags, ship_flags2, parse_flags,
                                  parse_flags2, set, also_dying);
    }
}

// One pair of operators that set and clear the same bits.
struct ship_flag_pair {
    // This half raises the bits and clear_op lowers them. The name follows the bit, not the
    // wording of the operator: shields-off is a set_op because its bit means that there are no
    // shields.
    int set_op;
    int clear_op;
    // The five masks name the same property in five different words: the object's flags, the
    // ship's two words and the parse object's two. A 0 means that the property has no bit in that
    // word.
    uint object_flags;
    uint ship_flags;
    uint ship_flags2;
    uint parse_flags;
    uint parse_flags2;
};

// Each row fills one mask for a present ship and one for a parse object; with only one of them the
// order would be lost for ships in the other state. A new pair also needs both its operators in
// the bodies table below, since this table does not register anything.
static const ship_flag_pair Ship_flag_pairs[] = {
    {OP_PROTECT_SHIP, OP_UNPROTECT_SHIP, OBJ_FLAG_PROTECTED, 0, 0, PF_PROTECTED, 0},
    {OP_BEAM_PROTECT_SHIP, OP_BEAM_UNPROTECT_SHIP, OBJ_FLAG_BEAM_PROTECTED, 0, 0, PF_BEAM_PROTECTED, 0},
    {OP_BREAK_WARP, OP_FIX_WARP, 0, SHIP_WARP_BROKEN, 0, PF_WARP_BROKEN, 0},
    {OP_NEVER_WARP, OP_ALLOW_WARP, 0, SHIP_WARP_NEVER, 0, PF_WARP_NEVER, 0},
    {OP_SHIP_INVULNERABLE, OP_SHIP_VULNERABLE, OBJ_FLAG_INVULNERABLE, 0, 0, PF_INVULNERABLE, 0},
    {OP_SHIELDS_OFF, OP_SHIELDS_ON, OBJ_FLAG_NO_SHIELDS, 0, 0, PF_NO_SHIELDS, 0},
    {OP_SHIP_VAPORIZE, OP_SHIP_NO_VAPORIZE, 0, SHIP_VAPORIZE, 0, PF_VAPORIZE, 0},
    {OP_DONT_COLLIDE_INVISIBLE, OP_COLLIDE_INVISIBLE, 0, 0, SHIP2_DONT_COLLIDE_INVISIBLE, P_SF_DONT_COLLIDE_INVISIBLE,
     0},
    {OP_SHIP_TARGETABLE_AS_BOMB, OP_SHIP_UNTARGETABLE_AS_BOMB, OBJ_FLAG_TARGETABLE_AS_BOMB, 0, 0, 0,
     PF2_TARGETABLE_AS_BOMB},
    {OP_SHIP_INVISIBLE, OP_SHIP_VISIBLE, 0, SHIP_HIDDEN_FROM_SENSORS, 0, PF_HIDDEN_FROM_SENSORS, 0},
    {OP_SHIP_STEALTHY, OP_SHIP_UNSTEALTHY, 0, 0, SHIP2_STEALTH, P_SF_STEALTH, 0},
    {OP_FRIENDLY_STEALTH_INVISIBLE, OP_FRIENDLY_STEALTH_VISIBLE, 0, 0, SHIP2_FRIENDLY_STEALTH_INVISIBLE,
     PF_FRIENDLY_STEALTH_INVISIBLE, 0},
    {OP_DISABLE_BUILTIN_MESSAGES, OP_ENABLE_BUILTIN_MESSAGES, 0, 0, SHIP2_NO_BUILTIN_MESSAGES, 0,
     PF2_NO_BUILTIN_MESSAGES},
};

// The pair of an operator value, with *set telling which half it is.
static const ship_flag_pair *sexp_flag_pair(int op_value, int *set)
{
    // The first row that holds the operator wins, so an operator must not stand in two rows. For
    // example OP_SHIELDS_ON is found as the clear_op of the shields-off row, which gives *set = 0
    // and that row's masks.
    for (const ship_flag_pair &pair : Ship_flag_pairs) {
        if (pair.set_op == op_value || pair.clear_op == op_value) {
            *set = pair.set_op == op_value;
            // The pointer leads into the static table, so it stays valid and the caller has
            // nothing to free.
            return &pair;
        }
    }
    // Without a match *set is left unwritten, so callers give it a value beforehand and test the
    // pointer before using either.
    return nullptr;
}

// Shared body of the operators in the pair table, apart from the two for built-in messages. The
// operator value picks the row and the direction, and the name chain is then altered in one go.
// Like the other action bodies here it returns 1 even when nothing could be changed.
static int sexp_op_alter_ship_flags(int node, int, int op_value)
{
    int set = 0;
    const ship_flag_pair *pair = sexp_flag_pair(op_value, &set);
    if (!pair) {
        return 1;
    }
    // The bits are altered for the whole chain before the escort step below, so that a ship is
    // handed to the escort list with its hiding bit already cleared.
    sexp_alter_ship_flags(node, pair->object_flags, pair->ship_flags, pair->ship_flags2, pair->parse_flags,
                          pair->parse_flags2, set, 0);

    // A ship coming back into view takes its place on the escort list again.
    if (op_value == OP_SHIP_VISIBLE || op_value == OP_SHIP_UNSTEALTHY || op_value == OP_FRIENDLY_STEALTH_VISIBLE) {
        // The chain is walked a second time, for present ships only. A ship still waiting to
        // arrive gives -1 here and has received no more than its parse-object bits.
        for (int n = node; n >= 0; n = next_arg(n)) {
            const char *name = sexp_node_text(n);
            // The null test stands first, so the two calls after it see a real name. A missing or
            // gone name becomes -1 and fails the range test on the next line.
            const int shipnum = name && !sexp_ship_name_gone(name) ? ship_find_by_name(name, 0) : -1;
            // Only ships that carry the escort mark are put on the list; becoming visible does not
            // make an ordinary ship an escort. The object number is checked before it indexes
            // obj_array.
            if (shipnum >= 0 && (Ships[shipnum].flags & SHIP_ESCORT) && Ships[shipnum].objnum >= 0 &&
                Ships[shipnum].objnum < MAX_OBJECTS) {
                hud_escort_add_ship(&obj_array[Ships[shipnum].objnum], 1);
            }
        }
    }
    return 1;
}

// Without names the switch is the whole mission's; "#Command" is Command's
// own; "<Any Wingman>" has no ship to mark.
static int sexp_op_builtin_messages(int node, int, int op_value)
{
    // Setting means silencing: the disable operator raises the bits and the enable operator lowers
    // them, for the mission, for Command and for single ships alike.
    const int set = op_value == OP_DISABLE_BUILTIN_MESSAGES;
    if (node < 0) {
        // This changes the mission's own bit and leaves the bits of single ships and of Command as
        // they are. Enabling for the whole mission therefore does not lift a silence that was
        // ordered for a named ship.
        alter_bits(&Mission_info.flags, MISSION_FLAG_NO_BUILTIN_MSGS, set);
        return 1;
    }
    for (int n = node; n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        if (!name) {
            continue;
        }
        // The two special names are compared without regard to case and before any ship lookup, so
        // they are not searched for as ship names. Special and ordinary names can be mixed in one
        // list.
        if (!strcasecmp(name, "#Command")) {
            alter_bits(&Mission_info.flags, MISSION_FLAG_NO_BUILTIN_COMMAND, set);
        } else if (!strcasecmp(name, "<Any Wingman>")) {
            continue;
        } else {
            int pair_set = 0;
            // Here pair_set comes out equal to set, because the disable operator is the set_op of
            // its row.
            const ship_flag_pair *pair = sexp_flag_pair(op_value, &pair_set);
            if (pair) {
                // Only the two second-word masks are passed on, since the built-in message row has
                // nothing in the others. If that row ever gains a bit in another word, this call
                // must pass it as well.
                sexp_alter_one_ship_flags(name, 0, 0, pair->ship_flags2, 0, pair->parse_flags2, pair_set, 0);
            }
        }
    }
    return 1;
}

// Guardian is not a row of the pair table because its two sides differ in kind: a present ship
// holds a threshold number, while a parse object holds a single bit. The loop therefore repeats
// the steps of sexp_alter_one_ship_flags by hand, with the gone test first, then the ship and then
// the parse object.
static int sexp_op_ship_guardian(int node, int, int op_value)
{
    const int set = op_value == OP_SHIP_GUARDIAN;
    for (int n = node; n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        if (!name || sexp_ship_name_gone(name)) {
            continue;
        }
        const int shipnum = ship_find_by_name(name, 0);
        if (shipnum >= 0) {
            // The threshold is overwritten, not adjusted: guardian stores 1 and no-guardian stores
            // 0, whatever value the ship had before.
            Ships[shipnum].ship_guardian_threshold = set ? 1 : 0;
            continue;
        }
        parse_object *p = mission_find_arrival_parse_object(name);
        if (p) {
            alter_bits(&p->flags, PF_GUARDIAN, set);
        }
    }
    return 1;
}

// Takes out ships that are present now. A name still waiting to arrive is skipped and its parse
// object is left alone, so that ship can still come later.
static int sexp_op_ship_vanish(int node, int, int)
{
    // Every machine of a multiplayer game must see the same ships.
    if (game_is_multiplayer()) {
        return 1;
    }
    for (int n = node; n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        if (!name || sexp_ship_name_gone(name)) {
            continue;
        }
        // Each name is looked up when its turn comes. Removing one ship can take docked ships with
        // it, and these may be named further on in the same list.
        const int shipnum = ship_find_by_name(name, 0);
        if (shipnum < 0 || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
            continue;
        }
        dock_walk_info info;
        // The walk record is cleared for every ship, so that nothing left by one docked group is
        // carried into the walk of the next.
        std::memset(&info, 0, sizeof(info));
        // The dock tree is walked from this ship's object and sexp_vanish_object is handed over as
        // the function to apply, which is how docked partners are reached without being named.
        dock_evaluate_tree(&obj_array[Ships[shipnum].objnum], &info, sexp_vanish_object);
    }
    return 1;
}

// Ties one ship to another as its way out. Both must be present at the time of the call; if either
// is gone, missing or still to arrive, the old setting stays.
static int sexp_op_special_warpout_name(int node, int, int)
{
    const char *name = sexp_node_text(node);
    const char *device = sexp_node_text(next_arg(node));
    if (!name || !device || sexp_ship_name_gone(name) || sexp_ship_name_gone(device)) {
        return 1;
    }
    const int shipnum = ship_find_by_name(name, 0);
    const int devnum = ship_find_by_name(device, 0);
    if (shipnum >= 0 && devnum >= 0) {
        // What is stored is the object number of the device ship, not its index in Ships. The two
        // number different arrays and must not be exchanged.
        Ships[shipnum].special_warp_objnum = Ships[devnum].objnum;
    }
    return 1;
}

// "set-scanned" and "set-unscanned": the ship's cargo, or that of every
// subsystem of the name given.
static int sexp_op_set_scanned_unscanned(int node, int, int op_value)
{
    const int scanned = op_value == OP_SET_SCANNED;
    const char *name = sexp_node_text(node);
    if (!name || sexp_ship_name_gone(name)) {
        return 1;
    }
    const int shipnum = ship_find_by_name(name, 0);
    if (shipnum < 0) {
        return 1;
    }
    ship *shipp = &Ships[shipnum];
    const int subsys_node = next_arg(node);
    // The choice rests on whether a second argument exists, not on whether its text can be read.
    // An unreadable subsystem name thus does not fall back to the cargo of the whole ship.
    if (subsys_node < 0) {
        if (scanned) {
            ship_reveal_cargo(shipp, 0);
        } else {
            ship_hide_cargo(shipp, 0);
        }
        return 1;
    }
    const char *subsys_name = sexp_node_text(subsys_node);
    int matched = 0;
    // The subsystems form a ring whose head is a member of the ship itself, so the walk ends on
    // coming back to that head. A null subsys_name stops the loop at once and leads to the warning
    // below.
    for (ship_subsys *ss = shipp->subsys_list.next; subsys_name && ss && ss != &shipp->subsys_list; ss = ss->next) {
        // The comparison gives nonzero when the names differ, so this skips the ones that do not
        // match. It ignores plurals, and the loop goes on after a match, so several subsystems can
        // be marked by one name.
        if (!ss->system_info || name_cmp_ignore_plural(subsys_name, ss->system_info->name)) {
            continue;
        }
        matched++;
        if (scanned) {
            ship_subsys_reveal_cargo(shipp, ss, 0);
        } else {
            ship_subsys_hide_cargo(shipp, ss, 0);
        }
    }
    // A class change can take away the subsystem a formula names.
    if (!matched) {
        // A null subsystem name is printed as an empty string, because a %s conversion must not be
        // given a null pointer.
        Warning("Couldn't find subsystem '%s' on ship '%s' in sexp_set_scanned_unscanned\n",
                subsys_name ? subsys_name : "", name);
    }
    return 1;
}

// Writes the same state into every glow bank of each present ship. Ships still to arrive are not
// prepared for it and keep their own setting.
static int sexp_op_glow_points(int node, int, int op_value)
{
    const ubyte state = op_value == OP_ACTIVATE_GLOW_POINTS ? 1 : 0;
    for (int n = node; n >= 0; n = next_arg(n)) {
        const int shipnum = ship_find_by_name(sexp_node_text(n), 0);
        if (shipnum < 0) {
            continue;
        }
        ship *shipp = &Ships[shipnum];
        // The array pointer is tested along with the count, so a ship without glow banks is passed
        // over before anything is indexed.
        for (int bank = 0; shipp->glow_bank_active && bank < shipp->glow_bank_active_count; bank++) {
            shipp->glow_bank_active[bank] = state;
        }
    }
    return 1;
}

// The first argument is the class and the rest are ships. A present ship is changed directly, and
// otherwise the waiting parse object is changed so that the ship is created with the new class.
static int sexp_op_change_ship_class(int node, int, int)
{
    // The class is resolved once, before the loop. An unknown class name ends the operator with no
    // ship touched.
    const int ship_class = ship_class_lookup_by_name(sexp_node_text(node));
    if (ship_class < 0) {
        return 1;
    }
    for (int n = next_arg(node); n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        if (!name) {
            continue;
        }
        const int shipnum = ship_find_by_name(name, 0);
        if (shipnum >= 0) {
            // One blocked bit is enough to keep the class. The continue below applies to blocked
            // ships as well, so they do not fall through to the arrival list.
            if (!(Ships[shipnum].flags & SHIP_CLASS_CHANGE_BLOCKED)) {
                ship_change_class(shipnum, ship_class, 1);
            }
            continue;
        }
        // The arrival list is a ring with Arrival_list as its head. Names must match exactly,
        // including case, and the search stops at the first match.
        for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
            if (!strcmp(p->name, name)) {
                parse_object_change_class(p, ship_class);
                break;
            }
        }
    }
    return 1;
}

// Ties operator values to the functions that carry them out. Opposite operators share one
// function, which receives the operator value as its third argument and so learns which of them
// was called.
static const sexp_body_row Sexp_ship_flags_bodies[] = {
    {OP_PROTECT_SHIP, sexp_op_alter_ship_flags},
    {OP_UNPROTECT_SHIP, sexp_op_alter_ship_flags},
    {OP_BEAM_PROTECT_SHIP, sexp_op_alter_ship_flags},
    {OP_BEAM_UNPROTECT_SHIP, sexp_op_alter_ship_flags},
    {OP_BREAK_WARP, sexp_op_alter_ship_flags},
    {OP_FIX_WARP, sexp_op_alter_ship_flags},
    {OP_NEVER_WARP, sexp_op_alter_ship_flags},
    {OP_ALLOW_WARP, sexp_op_alter_ship_flags},
    {OP_SHIP_INVULNERABLE, sexp_op_alter_ship_flags},
    {OP_SHIP_VULNERABLE, sexp_op_alter_ship_flags},
    {OP_SHIELDS_ON, sexp_op_alter_ship_flags},
    {OP_SHIELDS_OFF, sexp_op_alter_ship_flags},
    {OP_SHIP_VAPORIZE, sexp_op_alter_ship_flags},
    {OP_SHIP_NO_VAPORIZE, sexp_op_alter_ship_flags},
    {OP_COLLIDE_INVISIBLE, sexp_op_alter_ship_flags},
    {OP_DONT_COLLIDE_INVISIBLE, sexp_op_alter_ship_flags},
    {OP_SHIP_TARGETABLE_AS_BOMB, sexp_op_alter_ship_flags},
    {OP_SHIP_UNTARGETABLE_AS_BOMB, sexp_op_alter_ship_flags},
    {OP_SHIP_INVISIBLE, sexp_op_alter_ship_flags},
    {OP_SHIP_VISIBLE, sexp_op_alter_ship_flags},
    {OP_SHIP_STEALTHY, sexp_op_alter_ship_flags},
    {OP_SHIP_UNSTEALTHY, sexp_op_alter_ship_flags},
    {OP_FRIENDLY_STEALTH_INVISIBLE, sexp_op_alter_ship_flags},
    {OP_FRIENDLY_STEALTH_VISIBLE, sexp_op_alter_ship_flags},
    {OP_DISABLE_BUILTIN_MESSAGES, sexp_op_builtin_messages},
    {OP_ENABLE_BUILTIN_MESSAGES, sexp_op_builtin_messages},
    {OP_SHIP_GUARDIAN, sexp_op_ship_guardian},
    {OP_SHIP_NO_GUARDIAN, sexp_op_ship_guardian},
    {OP_SHIP_VANISH, sexp_op_ship_vanish},
    {OP_SPECIAL_WARPOUT_NAME, sexp_op_special_warpout_name},
    {OP_SET_SCANNED, sexp_op_set_scanned_unscanned},
    {OP_SET_UNSCANNED, sexp_op_set_scanned_unscanned},
    {OP_ACTIVATE_GLOW_POINTS, sexp_op_glow_points},
    {OP_DEACTIVATE_GLOW_POINTS, sexp_op_glow_points},
    {OP_CHANGE_SHIP_CLASS, sexp_op_change_ship_class},
};

// A string literal that the compiler joins to the text before it, so it is written without a
// comma. It fits only operators whose arguments are all ship names; others spell out their own
// list.
#define SHIPS_ARGS "\r\n\r\nTakes 1 or more arguments...\r\n\tAll:\tName of a ship."

static const sexp_help_text Sexp_ship_flags_help[] = {
    {OP_PROTECT_SHIP,
     "Protect ship (Action operator)\r\n\tProtects the ships from being attacked by any other ship.  A ship "
     "still to arrive arrives protected." SHIPS_ARGS},
    {OP_UNPROTECT_SHIP,
     "Unprotect ship (Action operator)\r\n\tLets other ships attack the ships again." SHIPS_ARGS},
    {OP_BEAM_PROTECT_SHIP,
     "Beam protect ship (Action operator)\r\n\tProtects the ships from being fired on by beam weapons." SHIPS_ARGS},
    {OP_BEAM_UNPROTECT_SHIP,
     "Beam unprotect ship (Action operator)\r\n\tLets beam weapons fire on the ships again." SHIPS_ARGS},
    {OP_BREAK_WARP,
     "Break warp (Action operator)\r\n\tBreaks the ships' warp drives: they cannot warp out until fixed."
     SHIPS_ARGS},
    {OP_FIX_WARP, "Fix warp (Action operator)\r\n\tRepairs the warp drives broken by break-warp." SHIPS_ARGS},
    {OP_NEVER_WARP,
     "Never warp (Action operator)\r\n\tThe ships never warp out, whatever their orders say." SHIPS_ARGS},
    {OP_ALLOW_WARP, "Allow warp (Action operator)\r\n\tLets the ships warp out again after never-warp." SHIPS_ARGS},
    {OP_SHIP_INVULNERABLE,
     "Ship invulnerable (Action operator)\r\n\tNothing can damage the ships." SHIPS_ARGS},
    {OP_SHIP_VULNERABLE,
     "Ship vulnerable (Action operator)\r\n\tThe ships take damage again." SHIPS_ARGS},
    {OP_SHIELDS_ON, "Shields on (Action operator)\r\n\tTurns the ships' shields on." SHIPS_ARGS},
    {OP_SHIELDS_OFF, "Shields off (Action operator)\r\n\tTurns the ships' shields off." SHIPS_ARGS},
    {OP_SHIP_VAPORIZE,
     "Ship vaporize (Action operator)\r\n\tThe ships vanish at once when destroyed, without a death roll "
     "or debris." SHIPS_ARGS},
    {OP_SHIP_NO_VAPORIZE,
     "Ship no vaporize (Action operator)\r\n\tThe ships die normally again." SHIPS_ARGS},
    {OP_DONT_COLLIDE_INVISIBLE,
     "Don't collide invisible (Action operator)\r\n\tThe ships do not collide with anything while they are "
     "invisible." SHIPS_ARGS},
    {OP_COLLIDE_INVISIBLE,
     "Collide invisible (Action operator)\r\n\tThe ships collide again while invisible." SHIPS_ARGS},
    {OP_SHIP_TARGETABLE_AS_BOMB,
     "Ship targetable as bomb (Action operator)\r\n\tThe ships can be targeted with the bomb targeting keys."
     SHIPS_ARGS},
    {OP_SHIP_UNTARGETABLE_AS_BOMB,
     "Ship untargetable as bomb (Action operator)\r\n\tThe bomb targeting keys pass the ships over again."
     SHIPS_ARGS},
    {OP_SHIP_INVISIBLE,
     "Ship invisible (Action operator)\r\n\tHides the ships from sensors: they cannot be targeted or seen "
     "on radar." SHIPS_ARGS},
    {OP_SHIP_VISIBLE,
     "Ship visible (Action operator)\r\n\tShows the ships on sensors again; escort ships return to the "
     "escort list." SHIPS_ARGS},
    {OP_SHIP_STEALTHY, "Ship stealthy (Action operator)\r\n\tMakes the ships stealthy." SHIPS_ARGS},
    {OP_SHIP_UNSTEALTHY,
     "Ship unstealthy (Action operator)\r\n\tThe ships are no longer stealthy; escort ships return to the "
     "escort list." SHIPS_ARGS},
    {OP_FRIENDLY_STEALTH_INVISIBLE,
     "Friendly stealth invisible (Action operator)\r\n\tStealthy ships are invisible to the sensors of their "
     "own side too." SHIPS_ARGS},
    {OP_FRIENDLY_STEALTH_VISIBLE,
     "Friendly stealth visible (Action operator)\r\n\tStealthy ships show on their own side's sensors again; "
     "escort ships return to the escort list." SHIPS_ARGS},
    {OP_DISABLE_BUILTIN_MESSAGES,
     "Disable builtin messages (Action operator)\r\n\tStops the automatic radio messages.  Without "
     "arguments no built-in message is sent at all.\r\n\r\nTakes 0 or more arguments...\r\n"
     "\tAll:\tName of a ship, or #Command for Command's own messages."},
    {OP_ENABLE_BUILTIN_MESSAGES,
     "Enable builtin messages (Action operator)\r\n\tAllows the automatic radio messages again.  Without "
     "arguments for the whole mission.\r\n\r\nTakes 0 or more arguments...\r\n"
     "\tAll:\tName of a ship, or #Command for Command's own messages."},
    {OP_SHIP_GUARDIAN,
     "Ship guardian (Action operator)\r\n\tThe ships cannot be destroyed: their hull never drops below one "
     "percent." SHIPS_ARGS},
    {OP_SHIP_NO_GUARDIAN,
     "Ship no guardian (Action operator)\r\n\tThe ships can be destroyed again." SHIPS_ARGS},
    {OP_SHIP_VANISH,
     "Ship vanish (Action operator)\r\n\tRemoves the ships, and everything docked to them, from the mission "
     "without an explosion.  Does nothing in a multiplayer game." SHIPS_ARGS},
    {OP_SPECIAL_WARPOUT_NAME,
     "Special warpout name (Action operator)\r\n\tThe ship leaves through the jump device of another ship "
     "when it warps out.\r\n\r\nTakes 2 arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\tName of the ship with the jump device."},
    {OP_SET_SCANNED,
     "Set scanned (Action operator)\r\n\tMarks the cargo of a ship, or of its subsystem, as scanned."
     "\r\n\r\nTakes 1 or 2 arguments...\r\n\t1:\tName of the ship.\r\n\t2:\tName of a subsystem (optional)."},
    {OP_SET_UNSCANNED,
     "Set unscanned (Action operator)\r\n\tMarks the cargo of a ship, or of its subsystem, as not scanned."
     "\r\n\r\nTakes 1 or 2 arguments...\r\n\t1:\tName of the ship.\r\n\t2:\tName of a subsystem (optional)."},
    {OP_ACTIVATE_GLOW_POINTS,
     "Activate glow points (Action operator)\r\n\tSwitches on every glow point of the ships." SHIPS_ARGS},
    {OP_DEACTIVATE_GLOW_POINTS,
     "Deactivate glow points (Action operator)\r\n\tSwitches off every glow point of the ships." SHIPS_ARGS},
    {OP_CHANGE_SHIP_CLASS,
     "Change ship class (Action operator)\r\n\tGives the ships another class.  Ships that are arriving, "
     "departing or dying keep theirs; ships still to arrive get the new class when they come."
     "\r\n\r\nTakes 2 or more arguments...\r\n\t1:\tName of the ship class.\r\n\tRest:\tName of a ship."},
};

// Has to run before these operators can be found by their values. Both tables are static, so the
// pointers handed over stay valid for the whole run.
void sexp_family_ship_flags_register()
{
    // The length is computed from the array itself, so a row added to the table is registered
    // without changing a count here.
    sexp_register_operator_bodies(Sexp_ship_flags_bodies,
                                  (int)(sizeof(Sexp_ship_flags_bodies) / sizeof(Sexp_ship_flags_bodies[0])));
    sexp_register_help_texts(Sexp_ship_flags_help,
                             (int)(sizeof(Sexp_ship_flags_help) / sizeof(Sexp_ship_flags_help[0])));
}
