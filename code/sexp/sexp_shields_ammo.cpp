// Mission-language operators: shield, ammunition and secondary-preference
// operators. Training checks ask how weak a small ship's shields are and how
// much ammunition it has left; "good-secondary-time" tells the AI which
// secondary to favour against a ship.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "ai/ai.h"
#include "iff_defs/iff_defs.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

// The argument after node, or -1.
static int next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Only small ships report weak quadrants: support ships, fighters, bombers
// and escape pods.
static int sexp_op_shield_quad_low(int node, int, int)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    const int percent = sexp_eval_num(next_arg(node));
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes ||
        !(Ship_classes[shipp->ship_class].flags & SCF_SMALL_SHIP)) {
        return 0;
    }
    const object *objp = &obj_array[shipp->objnum];
    const float quad_max = obj_get_max_shield_quad(objp);
    // A ship without shield strength has no quadrant to compare.
    if (quad_max <= 0.0f) {
        return 0;
    }
    const float limit = (float)percent;
    for (int quad = 0; quad < 4; quad++) {
        if (limit >= objp->shield_quadrant[quad] / quad_max * 100.0f) {
            return 1;
        }
    }
    return 0;
}

// Percentage of one bank's start ammunition it still holds, truncated; an
// energy primary counts as full. A bank that started empty counts as 0.
static int sexp_bank_ammo_pct(const ship_weapon &sw, int bank, int primary)
{
    int ammo;
    int start;
    if (primary) {
        const int wclass = sw.primary_bank_weapons[bank];
        if (wclass < 0 || wclass >= Num_weapon_types || !(Weapon_classes[wclass].flags2 & WCF2_BALLISTIC)) {
            return 100;
        }
        ammo = sw.primary_bank_ammo[bank];
        start = sw.primary_bank_start_ammo[bank];
    } else {
        ammo = sw.secondary_bank_ammo[bank];
        start = sw.secondary_bank_start_ammo[bank];
    }
    if (start <= 0) {
        return 0;
    }
    return (int)((float)ammo / (float)start * 100.0f);
}

// "primary-ammo-pct" and "secondary-ammo-pct": one bank, or with bank 3
// (primaries) or 4 (secondaries) the average over all banks of that kind.
static int sexp_op_ammo_pct(int node, int, int op_value)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    const int bank = sexp_eval_num(next_arg(node));
    if (!shipp) {
        return 0;
    }
    const int primary = op_value == OP_PRIMARY_AMMO_PCT;
    const ship_weapon &sw = shipp->weapons;
    int banks = primary ? sw.num_primary_banks : sw.num_secondary_banks;
    const int most = primary ? MAX_SHIP_PRIMARY_BANKS : MAX_SHIP_SECONDARY_BANKS;
    banks = banks < 0 ? 0 : banks > most ? most : banks;
    if (bank == (primary ? 3 : 4)) {
        // A ship without banks of this kind has nothing to average.
        if (banks == 0) {
            return 0;
        }
        int sum = 0;
        for (int b = 0; b < banks; b++) {
            sum += sexp_bank_ammo_pct(sw, b, primary);
        }
        return sum / banks;
    }
    if (bank < 0 || bank >= banks) {
        return 0;
    }
    return sexp_bank_ammo_pct(sw, bank, primary);
}

static int sexp_op_good_secondary_time(int node, int, int)
{
    const int count_node = next_arg(node);
    const int weapon_node = next_arg(count_node);
    const int weapon_class = weapon_class_lookup_by_name(sexp_node_text(weapon_node));
    if (weapon_class < 0) {
        return 1;
    }
    const int team = iff_lookup_by_name(sexp_node_text(node));
    const int max_count = sexp_eval_num(count_node);
    const char *ship_name = sexp_node_text(next_arg(weapon_node));
    // A preference against a ship that has left would never be used.
    if (sexp_ship_name_gone(ship_name)) {
        return 1;
    }
    ai_add_good_secondary_time(team, weapon_class, max_count, ship_name);
    return 1;
}

static const sexp_body_row Sexp_shields_ammo_bodies[] = {
    {OP_SHIELD_QUAD_LOW, sexp_op_shield_quad_low},
    {OP_PRIMARY_AMMO_PCT, sexp_op_ammo_pct},
    {OP_SECONDARY_AMMO_PCT, sexp_op_ammo_pct},
    {OP_GOOD_SECONDARY_TIME, sexp_op_good_secondary_time},
};

static const sexp_help_text Sexp_shields_ammo_help[] = {
    {OP_SHIELD_QUAD_LOW,
     "Shield quad low (Boolean operator)\r\n\tTrue when any of the ship's four shield quadrants holds at most "
     "the given percentage of its full strength.  Only support ships, fighters, bombers and escape pods "
     "answer; every other ship is false.\r\n\r\nReturns a boolean value.  Takes 2 arguments...\r\n"
     "\t1:\tName of the ship.\r\n\t2:\tPercentage (0 to 100)."},
    {OP_PRIMARY_AMMO_PCT,
     "Primary ammo pct (Status operator)\r\n\tReturns the percentage of its starting ammunition that a "
     "primary bank still holds.  A bank firing energy weapons counts as full.\r\n\r\nReturns a number "
     "(0 to 100).  Takes 2 arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\tBank number (0, 1 or 2), or 3 for the average over all primary banks."},
    {OP_SECONDARY_AMMO_PCT,
     "Secondary ammo pct (Status operator)\r\n\tReturns the percentage of its starting ammunition that a "
     "secondary bank still holds.\r\n\r\nReturns a number (0 to 100).  Takes 2 arguments...\r\n"
     "\t1:\tName of the ship.\r\n\t2:\tBank number (0 to 3), or 4 for the average over all secondary banks."},
    {OP_GOOD_SECONDARY_TIME,
     "Good secondary time (Action operator)\r\n\tTells the AI of a team to favour a secondary weapon "
     "against a ship.  At most ten such preferences are kept; later ones are dropped.\r\n\r\n"
     "Takes 4 arguments...\r\n\t1:\tTeam name.\r\n\t2:\tMaximum number of the weapon to fire.\r\n"
     "\t3:\tName of the secondary weapon.\r\n\t4:\tName of the ship it is used against."},
};

void sexp_family_shields_ammo_register()
{
    sexp_register_operator_bodies(Sexp_shields_ammo_bodies,
                                  (int)(sizeof(Sexp_shields_ammo_bodies) / sizeof(Sexp_shields_ammo_bodies[0])));
    sexp_register_help_texts(Sexp_shields_ammo_help,
                             (int)(sizeof(Sexp_shields_ammo_help) / sizeof(Sexp_shields_ammo_help[0])));
}
