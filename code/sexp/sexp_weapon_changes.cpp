// Mission-language operators: weapon and ammunition change operators. Ship
// banks are numbered from 0, turret slots from 1. The server tells the other
// players of every ship-bank change; turret changes stay local.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "globalincs/gamemode.h"
#include "globalincs/pstypes.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

// The argument after node, or -1.
static int next_arg(int node)
{
    // A missing argument stays -1 through a whole chain of calls, so the operators can fetch
    // optional arguments without testing each step, and the node array is never indexed with -1.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// "set-primary-ammo" and "set-secondary-ammo": ship, bank, amount and an
// optional rearm limit.
static int sexp_op_set_ammo(int node, int, int op_value)
{
    const int bank_node = next_arg(node);
    const int amount_node = next_arg(bank_node);
    const int limit_node = next_arg(amount_node);
    // The first node is itself the ship argument, so the chain of next_arg calls starts from it
    // and yields the bank as the second argument.
    const int shipnum = sexp_find_living_ship(sexp_node_text(node));
    const int bank = sexp_eval_num(bank_node);
    const int amount = sexp_eval_num(amount_node);
    const int limit = limit_node >= 0 ? sexp_eval_num(limit_node) : -1;
    // A negative amount makes the operator do nothing, whereas sexp_op_set_weapon turns a negative
    // amount into 0.
    if (shipnum < 0 || bank < 0 || amount < 0) {
        return 1;
    }
    if (op_value == OP_SET_PRIMARY_AMMO) {
        sexp_set_primary_ammo(shipnum, bank, amount, limit, 1);
    } else {
        sexp_set_secondary_ammo(shipnum, bank, amount, limit, 1);
    }
    return 1;
}

// "set-primary-weapon" and "set-secondary-weapon": ship, bank, weapon and
// optionally the amount and the rearm limit.
static int sexp_op_set_weapon(int node, int, int op_value)
{
    // Both operators share this body. This flag picks the secondary or primary arrays at each step
    // below.
    const int secondary = op_value == OP_SET_SECONDARY_WEAPON;
    const int bank_node = next_arg(node);
    const int weapon_node = next_arg(bank_node);
    const int amount_node = next_arg(weapon_node);
    const int limit_node = next_arg(amount_node);
    const int shipnum = sexp_find_living_ship(sexp_node_text(node));
    // The object index is checked as well as the ship, so a ship without a valid object is left
    // alone.
    if (shipnum < 0 || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
        return 1;
    }
    const int bank = sexp_eval_num(bank_node);
    const int weapon_class = weapon_class_lookup_by_name(sexp_node_text(weapon_node));
    // An unknown weapon name ends the operator before the bank is touched.
    if (weapon_class < 0) {
        return 1;
    }
    ship_weapon *sw = &Ships[shipnum].weapons;
    const int banks = secondary ? sw->num_secondary_banks : sw->num_primary_banks;
    const int most = secondary ? MAX_SHIP_SECONDARY_BANKS : MAX_SHIP_PRIMARY_BANKS;
    // The bank must lie below both the ship's own count and the size of the arrays. A ship with 2
    // banks accepts 0 and 1.
    const bool valid_bank = bank >= 0 && bank < banks && bank < most;
    int *bank_ammo = nullptr;
    int *bank_limit = nullptr;
    // bank_ammo and bank_limit are set only for a valid bank and stay null otherwise, so each
    // later use of them sits behind valid_bank.
    if (valid_bank) {
        if (secondary) {
            sw->secondary_bank_weapons[bank] = weapon_class;
            bank_ammo = &sw->secondary_bank_ammo[bank];
            bank_limit = &sw->secondary_bank_start_ammo[bank];
        } else {
            sw->primary_bank_weapons[bank] = weapon_class;
            bank_ammo = &sw->primary_bank_ammo[bank];
            bank_limit = &sw->primary_bank_start_ammo[bank];
        }
    }

    int ammo = 0;
    int limit = -1;
    // With an amount, the count is capped at a full load and written to the bank. Asking for 50
    // where a full load is 30 stores 30. The limit is capped the same way, and an omitted limit
    // leaves the bank's old one in place.
    if (amount_node >= 0) {
        ammo = sexp_eval_num(amount_node);
        ammo = ammo < 0 ? 0 : ammo;
        limit = limit_node >= 0 ? sexp_eval_num(limit_node) : -1;
        // Energy primaries hold no rounds.
        const bool counts_rounds = secondary || Weapon_classes[weapon_class].flags2 != 0;
        if (valid_bank && counts_rounds) {
            const int capacity = secondary ? sw->secondary_bank_capacity[bank] : sw->primary_bank_capacity[bank];
            // The load is worked out for the new weapon, so the same capacity can give another
            // maximum than it did for the old one. A negative result leaves the bank's count and
            // limit unchanged.
            const int full = sexp_bank_full_load(weapon_class, capacity, !secondary);
            if (full >= 0) {
                *bank_ammo = ammo < full ? ammo : full;
                if (limit >= 0) {
                    *bank_limit = limit < full ? limit : full;
                }
            }
        }
        // The values are read back from the bank, so the message carries what was really stored
        // and not what was asked for. An omitted limit goes out as -1.
        if (valid_bank) {
            ammo = *bank_ammo;
            if (limit >= 0) {
                limit = *bank_limit;
            }
        }
    } else if (valid_bank) {
        ammo = *bank_ammo;
        limit = *bank_limit;
    }

    // Only the server of a multiplayer game sends the change; in single player the writes above
    // are all that happens.
    if (game_is_multiplayer() && multi_is_server()) {
        send_bank_ammo(shipnum, secondary ? 1 : 0, bank, ammo, limit, weapon_class);
    }
    return 1;
}

// Ship, turret and weapon are resolved and the slot is checked before any bank is added, so a bad
// argument never leaves the turret with an extra bank.
static int sexp_op_turret_change_weapon(int node, int, int)
{
    const int turret_node = next_arg(node);
    const int weapon_node = next_arg(turret_node);
    const int primary_node = next_arg(weapon_node);
    const int secondary_node = next_arg(primary_node);
    const int shipnum = sexp_find_living_ship(sexp_node_text(node));
    if (shipnum < 0 || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
        return 1;
    }
    ship_subsys *turret = ship_find_subsys_by_name(&Ships[shipnum], sexp_node_text(turret_node));
    const int weapon_class = weapon_class_lookup_by_name(sexp_node_text(weapon_node));
    if (!turret || weapon_class < 0) {
        return 1;
    }
    const int primary_slot = sexp_eval_num(primary_node);
    const int secondary_slot = sexp_eval_num(secondary_node);
    ship_weapon *sw = &turret->weapons;

    int *num_banks;
    int most;
    int slot;
    int secondary;
    // A non-zero primary slot wins, and the secondary slot is then ignored. With both at 0 the
    // operator does nothing.
    if (primary_slot != 0) {
        num_banks = &sw->num_primary_banks;
        most = MAX_SHIP_PRIMARY_BANKS;
        slot = primary_slot;
        secondary = 0;
    } else if (secondary_slot != 0) {
        num_banks = &sw->num_secondary_banks;
        most = MAX_SHIP_SECONDARY_BANKS;
        slot = secondary_slot;
        secondary = 1;
    } else {
        return 1;
    }
    // A negative primary slot also ends here and does not fall back to the secondary slot.
    if (slot < 1 || slot > 3) {
        return 1;
    }
    int bank;
    // Slots count from 1 and banks from 0, so slot 2 on a turret with two banks is bank 1. Slot 3
    // on a turret with one bank adds bank 1 and raises the count to 2.
    if (*num_banks >= slot) {
        bank = slot - 1;
    } else {
        // A turret grows by one bank at most, whatever slot was asked for.
        if (*num_banks < 0) {
            *num_banks = 0;
        }
        // A turret whose arrays are full cannot grow, so it stays unchanged.
        if (*num_banks >= most) {
            return 1;
        }
        bank = (*num_banks)++;
    }

    // These pointers select one set of arrays, so the steps below are written once for both kinds
    // of bank.
    int *weapons = secondary ? sw->secondary_bank_weapons : sw->primary_bank_weapons;
    int *ammo = secondary ? sw->secondary_bank_ammo : sw->primary_bank_ammo;
    int *start = secondary ? sw->secondary_bank_start_ammo : sw->primary_bank_start_ammo;
    const int *capacity = secondary ? sw->secondary_bank_capacity : sw->primary_bank_capacity;
    int *next_fire = secondary ? sw->next_secondary_fire_stamp : sw->next_primary_fire_stamp;
    weapons[bank] = weapon_class;
    // A negative full load leaves the bank's ammunition and its start value as they were, though
    // the weapon has already been changed.
    const int full = sexp_bank_full_load(weapon_class, capacity[bank], 0);
    if (full >= 0) {
        ammo[bank] = full;
        start[bank] = full;
    }
    // The old weapon's waiting time is overwritten with a stamp that adds no delay.
    next_fire[bank] = timestamp(0);
    return 1;
}

// Operators that share a body are told apart by the operator value passed to it, so a new row for
// a shared body also needs a case for its value there.
static const sexp_body_row Sexp_weapon_changes_bodies[] = {
    {OP_SET_PRIMARY_AMMO, sexp_op_set_ammo},
    {OP_SET_SECONDARY_AMMO, sexp_op_set_ammo},
    {OP_SET_PRIMARY_WEAPON, sexp_op_set_weapon},
    {OP_SET_SECONDARY_WEAPON, sexp_op_set_weapon},
    {OP_TURRET_CHANGE_WEAPON, sexp_op_turret_change_weapon},
};

// These texts repeat rules kept by the bodies, such as bank numbers from 0 and turret slots from
// 1, so a change in a body has to be made here too.
static const sexp_help_text Sexp_weapon_changes_help[] = {
    {OP_SET_PRIMARY_AMMO,
     "Set primary ammo (Action operator)\r\n\tSets the rounds of a ship's ballistic primary bank, at most "
     "what the bank holds.\r\n\r\nTakes 3 or 4 arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\tBank number (from 0).\r\n\t3:\tRounds.\r\n\t4:\tRounds rearming brings the bank back to (optional)."},
    {OP_SET_SECONDARY_AMMO,
     "Set secondary ammo (Action operator)\r\n\tSets the weapons of a ship's secondary bank, at most what "
     "the bank holds.\r\n\r\nTakes 3 or 4 arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\tBank number (from 0).\r\n\t3:\tNumber of weapons.\r\n"
     "\t4:\tNumber rearming brings the bank back to (optional)."},
    {OP_SET_PRIMARY_WEAPON,
     "Set primary weapon (Action operator)\r\n\tPuts another weapon into a ship's primary bank.\r\n\r\n"
     "Takes 3 to 5 arguments...\r\n\t1:\tName of the ship.\r\n\t2:\tBank number (from 0).\r\n"
     "\t3:\tName of the weapon.\r\n\t4:\tRounds (optional; without it the bank keeps its count).\r\n"
     "\t5:\tRounds rearming brings the bank back to (optional)."},
    {OP_SET_SECONDARY_WEAPON,
     "Set secondary weapon (Action operator)\r\n\tPuts another weapon into a ship's secondary bank.\r\n\r\n"
     "Takes 3 to 5 arguments...\r\n\t1:\tName of the ship.\r\n\t2:\tBank number (from 0).\r\n"
     "\t3:\tName of the weapon.\r\n\t4:\tNumber of weapons (optional; without it the bank keeps its count).\r\n"
     "\t5:\tNumber rearming brings the bank back to (optional)."},
    {OP_TURRET_CHANGE_WEAPON,
     "Turret change weapon (Action operator)\r\n\tPuts a weapon into a turret's bank, fully loaded.  A turret "
     "asked for a slot it does not have gets one more bank.\r\n\r\nTakes 5 arguments...\r\n"
     "\t1:\tName of the ship.\r\n\t2:\tName of the turret.\r\n\t3:\tName of the weapon.\r\n"
     "\t4:\tPrimary slot (1 to 3), or 0 to use the secondary slot.\r\n\t5:\tSecondary slot (1 to 3), or 0."},
};

// The row counts come from the array sizes, so a new table row is registered without any change
// here.
void sexp_family_weapon_changes_register()
{
    sexp_register_operator_bodies(Sexp_weapon_changes_bodies,
                                  (int)(sizeof(Sexp_weapon_changes_bodies) / sizeof(Sexp_weapon_changes_bodies[0])));
    sexp_register_help_texts(Sexp_weapon_changes_help,
                             (int)(sizeof(Sexp_weapon_changes_help) / sizeof(Sexp_weapon_changes_help[0])));
}
