// Mission-language operators: weapon lock, turret, beam and rotation
// operators. Every one acts on a ship in the mission now that has an
// object; anything else makes it do nothing. The rotating-subsystem switches
// change the subsystem's definition, which every ship of the class shares.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "ai/aiturret.h"
#include "globalincs/pstypes.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/beam.h"
#include "weapon/weapon.h"

#include <cstring>

// A beam fired on command takes the least miss its class allows.
#define FIRE_BEAM_ACCURACY 0.000001f

// One full turn in radians, as the rotation code counts it.
#define FULL_TURN_RADIANS 6.2831855f

// Carries out the mission operators that lock ship weapons, free turrets, fire beams, set target
// orders and control rotating subsystems. The table near the end ties operator values to bodies,
// and sexp_family_weapon_locks_register hands it over with the help texts. The bodies walk their
// arguments with next_arg, resolve names to ships and subsystems, and return 1 whether or not
// anything changed. Operators that take a list of subsystems pass a small callback to
// sexp_for_named_subsystems, while the others look up their ship and subsystem themselves.
static int next_arg(int node)
{
    // -1 stands for a missing argument and is passed along unchanged, so calls can be chained past
    // the end of the list.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// "lock-primary-weapon" and its three kin: only ships already here; one
// still to arrive comes with the banks its mission entry gives it.
static int sexp_op_lock_weapons(int node, int, int op_value)
{
    // The operator value is split into two choices: the mask says which weapons, and the flag
    // below says whether to lock or unlock.
    const uint mask =
        (op_value == OP_LOCK_PRIMARY_WEAPON || op_value == OP_UNLOCK_PRIMARY_WEAPON) ? SHIP2_PRIMARIES_LOCKED
                                                                                      : SHIP2_SECONDARIES_LOCKED;
    const int lock = op_value == OP_LOCK_PRIMARY_WEAPON || op_value == OP_LOCK_SECONDARY_WEAPON;
    // The first argument is already a ship name, so the loop starts at node itself. A ship that is
    // not found is skipped and the rest of the list is still handled.
    for (int n = node; n >= 0; n = next_arg(n)) {
        ship *shipp = sexp_living_ship(sexp_node_text(n));
        if (!shipp) {
            continue;
        }
        if (lock) {
            shipp->flags2 |= mask;
        } else {
            // Clearing with the inverted mask leaves the other lock and the remaining flags alone.
            // Unlocking a ship that is not locked changes nothing.
            shipp->flags2 &= ~mask;
        }
    }
    return 1;
}

// Runs once for each turret found. data must point to the operator value, which decides between
// letting beams fire and lifting the lock; freeing the beams does not lift the lock.
static void free_turret(ship_subsys *ss, void *data)
{
    if (*static_cast<const int *>(data) == OP_BEAM_FREE) {
        ss->turret_flags |= TURRET_FLAG_BEAMS_FREE;
    } else {
        ss->turret_flags &= ~TURRET_FLAG_LOCKED;
    }
    // Both operators need the delay, or turrets freed by one call could all open fire at the same
    // moment.
    sexp_turret_delay_first_shot(ss);
}

// "turret-free" and "beam-free": the named turrets in order, up to the
// first name the ship does not have.
static int sexp_op_turret_free(int node, int, int op_value)
{
    // The callback gets the address of this function's own parameter, so it must not keep the
    // pointer after the call.
    sexp_for_named_subsystems(node, free_turret, &op_value);
    return 1;
}

// The beam class of the last primary bank of the turret that holds one, or
// -1.
static int turret_last_beam_class(const ship_subsys *turret)
{
    // The count is capped at the array size, so a larger one cannot take the loop past the last
    // bank.
    int banks = turret->weapons.num_primary_banks;
    if (banks > MAX_SHIP_PRIMARY_BANKS) {
        banks = MAX_SHIP_PRIMARY_BANKS;
    }
    int beam = -1;
    // The loop does not stop at a match, so a later beam replaces an earlier one. Banks holding
    // beam 4, a non-beam and beam 7 give 7.
    for (int i = 0; i < banks; i++) {
        const int cls = turret->weapons.primary_bank_weapons[i];
        // The class index is range-checked before it is used on Weapon_classes, so empty or
        // out-of-range entries are passed over.
        if (cls >= 0 && cls < Num_weapon_types && (Weapon_classes[cls].flags & WCF_BEAM)) {
            beam = cls;
        }
    }
    return beam;
}

// Resolves the shooter, its turret and the target, picks the beam and hands a filled request to
// beam_fire. Missing names and a destroyed turret end it silently, while a turret without primary
// banks or without a beam also gives a warning.
static int sexp_op_fire_beam(int node, int, int)
{
    const char *shooter_name = sexp_node_text(node);
    const int turret_node = next_arg(node);
    const int target_node = next_arg(turret_node);
    ship *shooter = sexp_living_ship(shooter_name);
    // The turret is searched for only when the shooter was found, since the lookup needs its ship.
    ship_subsys *turret = shooter ? ship_find_subsys_by_name(shooter, sexp_node_text(turret_node)) : nullptr;
    ship *target = sexp_living_ship(sexp_node_text(target_node));
    if (!shooter || !turret || !target) {
        return 1;
    }
    // Without a fourth argument this stays null, and the request then names the target ship with
    // no particular subsystem.
    ship_subsys *target_subsys = nullptr;
    const int subsys_node = next_arg(target_node);
    if (subsys_node >= 0) {
        target_subsys = ship_find_subsys_by_name(target, sexp_node_text(subsys_node));
    }

    // The name is needed only for the warnings, and a turret without a definition gets an empty
    // one so that the text can still be built.
    const char *turret_name = turret->system_info ? turret->system_info->name : "";
    // This comes before the check for a destroyed turret, so a turret without primary banks gives
    // the warning even when it has been shot away.
    if (turret->weapons.num_primary_banks <= 0) {
        Warning("Couldn't fire turret on ship %s; subsystem %s has no primary weapons", shooter->ship_name,
                turret_name);
        return 1;
    }
    // A destroyed turret has nothing to fire with.
    if (turret->current_hits <= 0.0f) {
        return 1;
    }
    const int beam_class = turret_last_beam_class(turret);
    if (beam_class < 0) {
        Warning("Couldn't fire turret on ship %s; subsystem %s has no beam weapons", shooter->ship_name,
                turret_name);
        return 1;
    }

    beam_fire_info fire;
    // Clearing the whole request gives a known value to fields that are not set below.
    std::memset(&fire, 0, sizeof(fire));
    fire.weapon_class = beam_class;
    // The object array is indexed directly here and for the target. This relies on
    // sexp_living_ship returning only ships that have an object.
    fire.shooter = &obj_array[shooter->objnum];
    fire.turret = turret;
    fire.target = &obj_array[target->objnum];
    fire.target_subsys = target_subsys;
    fire.accuracy = FIRE_BEAM_ACCURACY;
    fire.plan_override = nullptr;
    fire.from_fighter = false;
    beam_fire(&fire);
    return 1;
}

// The target kind a type word names: TURRET_TARGET_ value, or -1 for none
// (also for a missing word).
static int target_order_of_text(const char *text)
{
    if (!text) {
        return -1;
    }
    // The type words are matched without regard to case, so "bombs" and "Bombs" name the same
    // kind.
    if (!strcasecmp(text, "Bombs")) {
        return TURRET_TARGET_BOMBS;
    }
    if (!strcasecmp(text, "Ships")) {
        return TURRET_TARGET_SHIPS;
    }
    if (!strcasecmp(text, "Asteroids")) {
        return TURRET_TARGET_ASTEROIDS;
    }
    return -1;
}

// With the same kind in each slot there is no second choice left. Passing -1 empties the order.
static void set_target_order(ship_subsys *ss, int kind)
{
    for (int &slot : ss->turret_target_order) {
        slot = kind;
    }
}

// Only the first type word is read: it fills all three slots.
static int sexp_op_ship_turret_target_order(int node, int, int)
{
    ship *shipp = sexp_living_ship(sexp_node_text(node));
    if (!shipp) {
        return 1;
    }
    int kind = target_order_of_text(sexp_node_text(next_arg(node)));
    // A missing word and an unknown word both give -1 and so both become Bombs. The operator for a
    // single turret leaves the order empty instead.
    if (kind < 0) {
        kind = TURRET_TARGET_BOMBS;
    }
    // The subsystem list is a ring with the ship's own subsys_list as its head, so coming back to
    // the head ends the walk. Each subsystem in the ring gets the order, without a test for being
    // a turret.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        set_target_order(ss, kind);
    }
    return 1;
}

static int sexp_op_turret_set_target_order(int node, int, int)
{
    ship *shipp = sexp_living_ship(sexp_node_text(node));
    const int turret_node = next_arg(node);
    ship_subsys *turret = shipp ? ship_find_subsys_by_name(shipp, sexp_node_text(turret_node)) : nullptr;
    if (!turret) {
        return 1;
    }
    // The order is emptied first, so a missing or unknown type word leaves the turret with no
    // order. The old order does not survive such a call.
    set_target_order(turret, -1);
    const int kind = target_order_of_text(sexp_node_text(next_arg(turret_node)));
    if (kind >= 0) {
        set_target_order(turret, kind);
    }
    return 1;
}

// The flag sits in system_info, which the ships of a class share. A subsystem without a definition
// has no flag to change and is skipped.
static void lock_rotation(ship_subsys *ss, void *)
{
    if (ss->system_info) {
        ss->system_info->flags &= ~MSS_ROTATES;
    }
}

// Undoes lock_rotation by setting the same definition flag. Rates are not touched, so a freed
// subsystem keeps whatever rates it had.
static void free_rotation(ship_subsys *ss, void *)
{
    if (ss->system_info) {
        ss->system_info->flags |= MSS_ROTATES;
    }
}

// Flips the sign of the definition's turn rate and of this subsystem's current and desired rates.
// A rate of 0.5 becomes -0.5, and a second call restores it.
static void reverse_rotation(ship_subsys *ss, void *)
{
    if (ss->system_info) {
        // This value belongs to the definition, whereas the two rates below are held by this
        // subsystem alone, which is why they stay outside the null check.
        ss->system_info->turn_rate = -ss->system_info->turn_rate;
    }
    ss->base_instance.current_rate = -ss->base_instance.current_rate;
    ss->base_instance.desired_rate = -ss->base_instance.desired_rate;
}

// The switch is the subsystem definition's: every ship of the class follows.
static int sexp_op_lock_rotating_subsystem(int node, int, int op_value)
{
    // Any operator value other than OP_LOCK_ROTATING_SUBSYSTEM selects free_rotation, so a further
    // operator sharing this body would need its own case. The callbacks take no data, hence the
    // null.
    sexp_for_named_subsystems(node, op_value == OP_LOCK_ROTATING_SUBSYSTEM ? lock_rotation : free_rotation, nullptr);
    return 1;
}

static int sexp_op_reverse_rotating_subsystem(int node, int, int)
{
    // Naming a subsystem twice in one list would turn it around twice and leave it as it was.
    sexp_for_named_subsystems(node, reverse_rotation, nullptr);
    return 1;
}

// The turn time is the atom's text in milliseconds, the sign giving the
// direction; a fourth argument is accepted and has no effect.
static int sexp_op_rotating_subsys_set_turn_time(int node, int, int)
{
    ship *shipp = sexp_living_ship(sexp_node_text(node));
    const int subsys_node = next_arg(node);
    ship_subsys *ss = shipp ? ship_find_subsys_by_name(shipp, sexp_node_text(subsys_node)) : nullptr;
    // A missing ship and an unknown subsystem name both end up here as null, so nothing is changed
    // for either.
    if (!ss) {
        return 1;
    }
    const int time_node = next_arg(subsys_node);
    const int turn_time_ms = sexp_text_to_int(sexp_node_text(time_node));
    // No turn in no time: the subsystem keeps the rate it has.
    if (turn_time_ms == 0) {
        return 1;
    }
    // Milliseconds become seconds, and a full turn divided by them gives radians per second. A
    // time of 10000 gives about 0.628, and -5000 gives about -1.257, which turns the other way.
    const float rate = FULL_TURN_RADIANS / ((float)turn_time_ms / 1000.0f);
    ss->base_instance.current_rate = rate;
    if (next_arg(time_node) < 0) {
        ss->base_instance.desired_rate = rate;
    }
    return 1;
}

// The four lock operators share one body, as do the two freeing ones and the lock and free pair
// for rotation. Those bodies read the operator value to tell which was called.
static const sexp_body_row Sexp_weapon_locks_bodies[] = {
    {OP_LOCK_PRIMARY_WEAPON, sexp_op_lock_weapons},
    {OP_UNLOCK_PRIMARY_WEAPON, sexp_op_lock_weapons},
    {OP_LOCK_SECONDARY_WEAPON, sexp_op_lock_weapons},
    {OP_UNLOCK_SECONDARY_WEAPON, sexp_op_lock_weapons},
    {OP_TURRET_FREE, sexp_op_turret_free},
    {OP_BEAM_FREE, sexp_op_turret_free},
    {OP_FIRE_BEAM, sexp_op_fire_beam},
    {OP_SHIP_TURRET_TARGET_ORDER, sexp_op_ship_turret_target_order},
    {OP_TURRET_SET_TARGET_ORDER, sexp_op_turret_set_target_order},
    {OP_LOCK_ROTATING_SUBSYSTEM, sexp_op_lock_rotating_subsystem},
    {OP_FREE_ROTATING_SUBSYSTEM, sexp_op_lock_rotating_subsystem},
    {OP_REVERSE_ROTATING_SUBSYSTEM, sexp_op_reverse_rotating_subsystem},
    {OP_ROTATING_SUBSYS_SET_TURN_TIME, sexp_op_rotating_subsys_set_turn_time},
};

// These endings are joined to the text before them as neighbouring string literals, so each must
// stay a plain literal. The leading line breaks set the argument list apart from the description.
#define SHIPS_ARGS "\r\n\r\nTakes 1 or more arguments...\r\n\tAll:\tName of a ship."
#define TURRETS_ARGS \
    "\r\n\r\nTakes 2 or more arguments...\r\n\t1:\tName of a ship.\r\n\tRest:\tName of a turret."
#define ROTATING_ARGS \
    "\r\n\r\nTakes 2 or more arguments...\r\n\t1:\tName of a ship.\r\n\tRest:\tName of a rotating subsystem."

// The texts describe behaviour fixed in the bodies, such as where a list ends or what a missing
// type word does, so both have to change together.
static const sexp_help_text Sexp_weapon_locks_help[] = {
    {OP_LOCK_PRIMARY_WEAPON,
     "lock-primary-weapon\r\n\tThe ships cannot fire their primary weapons." SHIPS_ARGS},
    {OP_UNLOCK_PRIMARY_WEAPON,
     "unlock-primary-weapon\r\n\tThe ships can fire their primary weapons again." SHIPS_ARGS},
    {OP_LOCK_SECONDARY_WEAPON,
     "lock-secondary-weapon\r\n\tThe ships cannot fire their secondary weapons." SHIPS_ARGS},
    {OP_UNLOCK_SECONDARY_WEAPON,
     "unlock-secondary-weapon\r\n\tThe ships can fire their secondary weapons again." SHIPS_ARGS},
    {OP_TURRET_FREE,
     "turret-free\r\n\tLets the named turrets fire again, each after a short random delay.  The list ends at "
     "the first name the ship does not have." TURRETS_ARGS},
    {OP_BEAM_FREE,
     "beam-free\r\n\tLets the named beam turrets fire their beams on their own, each after a short random "
     "delay.  The list ends at the first name the ship does not have." TURRETS_ARGS},
    {OP_FIRE_BEAM,
     "fire-beam\r\n\tFires the beam of a turret at a ship at once.  The turret fires the beam of its last "
     "bank that holds one.\r\n\r\nTakes 3 or 4 arguments...\r\n\t1:\tName of the ship that fires.\r\n"
     "\t2:\tName of its turret.\r\n\t3:\tName of the ship to hit.\r\n"
     "\t4:\tName of a subsystem of that ship to aim at (optional)."},
    {OP_SHIP_TURRET_TARGET_ORDER,
     "ship-turret-target-order\r\n\tSets what every turret of the ship shoots at first: the first type given "
     "fills the whole order (Bombs when none is given).\r\n\r\nTakes 1 to 4 arguments...\r\n"
     "\t1:\tName of a ship.\r\n\tRest:\tBombs, Ships or Asteroids."},
    {OP_TURRET_SET_TARGET_ORDER,
     "turret-set-target-order\r\n\tSets what one turret shoots at first: the first type given fills the "
     "whole order; without one the turret has no order.\r\n\r\nTakes 2 to 5 arguments...\r\n"
     "\t1:\tName of a ship.\r\n\t2:\tName of its turret.\r\n\tRest:\tBombs, Ships or Asteroids."},
    {OP_LOCK_ROTATING_SUBSYSTEM,
     "lock-rotating-subsystem\r\n\tStops the named rotating subsystems, on every ship of the class.  The list "
     "ends at the first name the ship does not have." ROTATING_ARGS},
    {OP_FREE_ROTATING_SUBSYSTEM,
     "free-rotating-subsystem\r\n\tLets the named subsystems rotate, on every ship of the class.  The list "
     "ends at the first name the ship does not have." ROTATING_ARGS},
    {OP_REVERSE_ROTATING_SUBSYSTEM,
     "reverse-rotating-subsystem\r\n\tThe named rotating subsystems turn the other way.  The list ends at the "
     "first name the ship does not have." ROTATING_ARGS},
    {OP_ROTATING_SUBSYS_SET_TURN_TIME,
     "rotating-subsys-set-turn-time\r\n\tSets how long a rotating subsystem takes for one full turn.  A "
     "negative time turns it the other way; 0 changes nothing.\r\n\r\nTakes 3 or 4 arguments...\r\n"
     "\t1:\tName of a ship.\r\n\t2:\tName of a rotating subsystem.\r\n"
     "\t3:\tTime of one turn in milliseconds.\r\n\t4:\tAcceleration (has no effect)."},
};

// The operators can be called only after their bodies are registered. Row counts are taken from
// the arrays, so adding a row needs no change here.
void sexp_family_weapon_locks_register()
{
    sexp_register_operator_bodies(Sexp_weapon_locks_bodies,
                                  (int)(sizeof(Sexp_weapon_locks_bodies) / sizeof(Sexp_weapon_locks_bodies[0])));
    sexp_register_help_texts(Sexp_weapon_locks_help,
                             (int)(sizeof(Sexp_weapon_locks_help) / sizeof(Sexp_weapon_locks_help[0])));
}
