// Mission-language operators: ship, player and team queries. They read the
// live state of ships (stealth, tags, team, class, energy, banks, speed),
// counts of ships and players, and the local player's record; none of them
// changes anything.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "stats/medals.h"
#include "weapon/weapon.h"

#include <strings.h>

// The argument after node, or -1.
static int next_arg(int node)
{
    // Passing -1 through unchanged keeps a missing argument from being used as an index, so an
    // operator can ask for its second argument without first checking the first.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// The range is tested before the class table is indexed, so a bank with a negative or too large
// weapon number simply counts as not ballistic.
static int sexp_weapon_is_ballistic(int wclass)
{
    return wclass >= 0 && wclass < Num_weapon_types && (Weapon_classes[wclass].flags2 & WCF2_BALLISTIC);
}

// Bank counts as the ship's record holds them, limited to what it can hold.
static int sexp_primary_banks(const ship *shipp)
{
    // The result is used as a loop limit and as an index bound for the bank arrays, so it must
    // stay between 0 and the array size. A count of -1 gives 0, and one above
    // MAX_SHIP_PRIMARY_BANKS gives that maximum.
    const int n = shipp->weapons.num_primary_banks;
    return n < 0 ? 0 : n > MAX_SHIP_PRIMARY_BANKS ? MAX_SHIP_PRIMARY_BANKS : n;
}

// Does the same for the secondary arrays, which have a limit of their own; the two helpers cannot
// stand in for each other.
static int sexp_secondary_banks(const ship *shipp)
{
    const int n = shipp->weapons.num_secondary_banks;
    return n < 0 ? 0 : n > MAX_SHIP_SECONDARY_BANKS ? MAX_SHIP_SECONDARY_BANKS : n;
}

// "is-ship-stealthy" and "is-friendly-stealth-visible".
static int sexp_op_stealth(int node, int, int op_value)
{
    const char *name = sexp_node_text(node);
    // Gone names are sorted out first, so that a missing ship in the next test can be read as one
    // that has not come yet. NEVER and NOT_YET are distinct from a plain 0, which means that the
    // ship is there and the answer is no.
    if (sexp_ship_name_gone(name)) {
        return SEXP_RESULT_NEVER;
    }
    const ship *shipp = sexp_living_ship(name);
    if (!shipp) {
        return SEXP_RESULT_NOT_YET;
    }
    if (op_value == OP_IS_SHIP_STEALTHY) {
        return (shipp->flags2 & SHIP2_STEALTH) ? 1 : 0;
    }
    // The bit says hidden, while the operator asks for visible, so the answer is turned round. The
    // stealth bit itself is not looked at: a ship that is not stealthy gives 1 unless its
    // friendly-stealth bit is raised.
    return (shipp->flags2 & SHIP2_FRIENDLY_STEALTH_INVISIBLE) ? 0 : 1;
}

static int sexp_op_is_tagged(int node, int, int)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    // The ship is tested before its object number is used, so a name without a living ship gives
    // 0.
    return shipp && ship_is_tagged(&obj_array[shipp->objnum]) ? 1 : 0;
}

// A wing passes when every ship it holds now is of the team.
static bool sexp_wing_all_on_team(const wing_record *w, int team)
{
    // The walk is limited by the present count and also by the size of the ships array. A wing
    // that holds no ship runs no step and passes.
    for (int i = 0; i < w->present_count && i < MAX_SHIPS_PER_WING; i++) {
        const int shipnum = w->ships[i];
        // A slot whose ship number is out of range is skipped and does not fail the wing; only a
        // real ship of another team does.
        if (shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].team != team) {
            return false;
        }
    }
    return true;
}

// Looks for a counterexample: the first name found on another team ends the check with 0, and
// reaching the end of the list gives 1.
static int sexp_op_is_iff(int node, int, int)
{
    const int team = iff_lookup_by_name(sexp_node_text(node));
    for (int n = next_arg(node); n >= 0; n = next_arg(n)) {
        sexp_object_ref ref;
        // Each name is resolved into a fresh record, and its kind tells which of the pointers
        // ship, wing or parse_object may be used.
        sexp_resolve_object_ref(&ref, sexp_node_text(n));
        switch (ref.kind) {
        case SEXP_REF_SHIP:
            if (ref.ship->team != team) {
                return 0;
            }
            break;
        case SEXP_REF_WING:
            if (!sexp_wing_all_on_team(ref.wing, team)) {
                return 0;
            }
            break;
        case SEXP_REF_NOT_ARRIVED:
            // A ship still to arrive is judged by the team in its parse object, so the question
            // can be answered before it comes.
            if (ref.parse_object->team != team) {
                return 0;
            }
            break;
        // Names of other kinds, among them ships that are gone, have no say. A list made up only
        // of such names therefore gives 1.
        default:
            break;
        }
    }
    return 1;
}

static int sexp_op_is_ship_class(int node, int, int)
{
    const int ship_class = ship_class_lookup_by_name(sexp_node_text(node));
    for (int n = next_arg(node); n >= 0; n = next_arg(n)) {
        const ship *shipp = sexp_living_ship(sexp_node_text(n));
        if (!shipp) {
            // A missing ship makes the question unanswerable, but only if the walk gets that far.
            // With a ship of the wrong class named first and a missing one second the result is 0;
            // in the opposite order it is SEXP_RESULT_CANNOT_EVAL.
            return SEXP_RESULT_CANNOT_EVAL;
        }
        // An unknown class name has to fail by itself. Compared alone, its negative number could
        // equal that of a ship whose class is not set.
        if (ship_class < 0 || shipp->ship_class != ship_class) {
            return 0;
        }
    }
    return 1;
}

// "shield-recharge-pct", "weapon-recharge-pct" and "engine-recharge-pct".
static int sexp_op_recharge_pct(int node, int, int op_value)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    if (!shipp) {
        return 0;
    }
    // The ship stores a step number for each system, not a percentage. An operator value other
    // than the shield or weapon one is read as the engine.
    int level = op_value == OP_SHIELD_RECHARGE_PCT   ? shipp->ets_shield_level
                : op_value == OP_WEAPON_RECHARGE_PCT ? shipp->ets_weapon_level
                                                     : shipp->ets_engine_level;
    if (level < 0 || level >= ETS_LEVEL_COUNT) {
        return 0;
    }
    // The step picks a fraction from the table, and the cast cuts off what is left after the
    // point: a fraction of 0.5 gives 50, and 0.333 gives 33.
    return (int)(Ets_level_fractions[level] * 100.0f);
}

// "get-primary-ammo" (bank 3: every ballistic bank) and "get-secondary-ammo"
// (bank 4: every bank).
static int sexp_op_get_ammo(int node, int, int op_value)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    const int bank = sexp_eval_num(next_arg(node));
    if (!shipp) {
        return 0;
    }
    const ship_weapon &sw = shipp->weapons;
    if (op_value == OP_GET_PRIMARY_AMMO) {
        const int banks = sexp_primary_banks(shipp);
        // The total is handled before the range test, so 3 always means the sum, whatever number
        // of banks the ship has.
        if (bank == 3) {
            int sum = 0;
            for (int b = 0; b < banks; b++) {
                // Banks that are not ballistic are left out of the sum, whatever their ammunition
                // field holds. Ballistic banks with 200 and 50 rounds and an energy bank between
                // them give 250.
                if (sexp_weapon_is_ballistic(sw.primary_bank_weapons[b])) {
                    sum += sw.primary_bank_ammo[b];
                }
            }
            return sum;
        }
        // The bank number is checked first and the weapon after it; in the other order a bad
        // number would already have indexed the array.
        if (bank < 0 || bank >= banks || !sexp_weapon_is_ballistic(sw.primary_bank_weapons[bank])) {
            return 0;
        }
        return sw.primary_bank_ammo[bank];
    }
    const int banks = sexp_secondary_banks(shipp);
    // The secondary total has its own number, 4. The sum takes in all banks without a look at the
    // weapon, unlike the primary one.
    if (bank == 4) {
        int sum = 0;
        for (int b = 0; b < banks; b++) {
            sum += sw.secondary_bank_ammo[b];
        }
        return sum;
    }
    if (bank < 0 || bank >= banks) {
        return 0;
    }
    return sw.secondary_bank_ammo[bank];
}

// "is-primary-selected" and "is-secondary-selected".
static int sexp_op_is_bank_selected(int node, int, int op_value)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    const int bank = sexp_eval_num(next_arg(node));
    if (!shipp) {
        return 0;
    }
    const int primary = op_value == OP_IS_PRIMARY_SELECTED;
    const int banks = primary ? sexp_primary_banks(shipp) : sexp_secondary_banks(shipp);
    // A bank the ship does not have gives 0 before the comparison. So an argument of -1 is not
    // reported as selected even if the current-bank field also holds -1.
    if (bank < 0 || bank >= banks) {
        return 0;
    }
    const int current = primary ? shipp->weapons.current_primary_bank : shipp->weapons.current_secondary_bank;
    return bank == current ? 1 : 0;
}

// Starts from the ship's class: without the ballistic-primaries flag the answer is 0, even if the
// banks hold no rounds.
static int sexp_op_primaries_depleted(int node, int, int)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes ||
        !(Ship_classes[shipp->ship_class].flags & SCF_BALLISTIC_PRIMARIES)) {
        return 0;
    }
    const ship_weapon &sw = shipp->weapons;
    for (int b = 0; b < sexp_primary_banks(shipp); b++) {
        // One bank is enough to say no, either because it still has rounds or because its weapon
        // is not ballistic and so cannot run out. A ship of such a class with no primary banks
        // reaches the end and gives 1.
        if (!sexp_weapon_is_ballistic(sw.primary_bank_weapons[b]) || sw.primary_bank_ammo[b] != 0) {
            return 0;
        }
    }
    return 1;
}

// Needs no class flag, unlike the primary version. A living ship without secondary banks has
// nothing left to fire and gives 1, while a missing ship gives 0.
static int sexp_op_secondaries_depleted(int node, int, int)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    if (!shipp) {
        return 0;
    }
    for (int b = 0; b < sexp_secondary_banks(shipp); b++) {
        if (shipp->weapons.secondary_bank_ammo[b] != 0) {
            return 0;
        }
    }
    return 1;
}

// A ship, or a wing's leader: the fastest of its docked group.
static int sexp_op_current_speed(int node, int, int)
{
    sexp_object_ref ref;
    sexp_resolve_object_ref(&ref, sexp_node_text(node));
    switch (ref.kind) {
    case SEXP_REF_SHIP:
    case SEXP_REF_WING:
        // For a wing the resolver has already put an object in ref.object, so both kinds share
        // this line. The speed is cut to a whole number, for example 62.9 to 62, and a reference
        // without an object gives 0.
        return ref.object ? (int)dock_max_forward_speed(ref.object) : 0;
    case SEXP_REF_GONE:
        return SEXP_RESULT_NOT_YET;
    default:
        return 0;
    }
}

static int sexp_op_num_ships_in_battle(int node, int, int)
{
    // Whether to count everyone is kept in a flag of its own. The -1 given to team below is only a
    // filler, so a failed team lookup is not taken for a missing argument.
    const int any_team = node < 0;
    const int team = any_team ? -1 : iff_lookup_by_name(sexp_node_text(node));
    int count = 0;
    for (ship_obj *so : ship_objs()) {
        const ship *shipp = ship_obj_ship(so);
        // List entries that yield no ship are not counted, and the pointer is tested before the
        // team is read.
        if (shipp && (any_team || shipp->team == team)) {
            count++;
        }
    }
    return count;
}

// Adds up the ships present in each named wing. Unknown wings and those with no ship present add
// nothing, and a wing named twice is counted twice.
static int sexp_op_num_ships_in_wing(int node, int, int)
{
    int count = 0;
    for (int n = node; n >= 0; n = next_arg(n)) {
        const int wingnum = wing_lookup_by_name(sexp_node_text(n), 1);
        if (wingnum >= 0 && Wings[wingnum].present_count > 0) {
            count += Wings[wingnum].present_count;
        }
    }
    return count;
}

static int sexp_op_num_players(int, int, int)
{
    int count = 0;
    // The used objects form a ring that starts and ends at obj_used_list. Ships carrying the
    // player flag are counted, not player records, so a player without a ship in the mission does
    // not add to the result.
    for (const object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        if (o->type == OBJ_SHIP && (o->flags & OBJ_FLAG_PLAYER_SHIP)) {
            count++;
        }
    }
    return count;
}

// Goes from name to ship to object to player, and a break at either the ship or the player gives
// 0. The kills belong to the player's record, not to the ship.
static int sexp_op_num_kills(int node, int, int)
{
    const ship *shipp = sexp_living_ship(sexp_node_text(node));
    const player *pl = shipp ? sexp_player_of_object(&obj_array[shipp->objnum]) : nullptr;
    return pl ? pl->stats.mission_kill_count : 0;
}

static int sexp_op_team_score(int node, int, int)
{
    // Both conditions are needed: the type flags in netgame are consulted only when a multiplayer
    // game is running.
    if (!game_is_multiplayer() || !(netgame.type_flags & NG_TYPE_TEAM)) {
        return 0;
    }
    const int team = sexp_eval_num(node);
    // Missions number teams from 1 and the score array starts at 0, so team 1 reads
    // teamplay_scores[0]. A number outside the range is reported and gives 0 before it can become
    // an index.
    if (team < 1 || team > MULTI_TEAM_COUNT) {
        Warning("sexp-team-score: team %d is not a valid team #", team);
        return 0;
    }
    return teamplay_scores[team - 1];
}

// Turns the name into a level by comparing it with each level's name, ignoring case, and then
// compares the numbers. A name that matches no level gives 0.
static int sexp_op_skill_level_at_least(int node, int, int)
{
    const char *name = sexp_node_text(node);
    if (!name) {
        return 0;
    }
    for (int level = 0; level < AI_SKILL_LEVELS; level++) {
        const char *level_name = ai_skill_level_name(level, 0);
        if (level_name && !strcasecmp(name, level_name)) {
            // Levels are compared by their index. If the name stands at index 2, a game at level 2
            // or 3 gives 1 and a game at level 1 gives 0.
            return level <= game_skill_level ? 1 : 0;
        }
    }
    return 0;
}

static int sexp_op_was_promotion_granted(int, int, int)
{
    // The && binds tighter than the ?:, so the whole test picks 1 or 0, and without a local player
    // the flags are not read.
    return Player && (Player->flags & PLAYER_FLAG_PROMOTED) ? 1 : 0;
}

static int sexp_op_was_medal_granted(int node, int, int)
{
    // Having no player is treated like having no medal, with -1 for both, so the code below needs
    // no further null test.
    const int granted = Player ? Player->stats.mission_medal : -1;
    if (node < 0) {
        return granted >= 0 ? 1 : 0;
    }
    const int medal = medals_lookup(sexp_node_text(node));
    // The test for a valid medal matters when nothing was granted: a failed lookup that gives -1
    // would otherwise equal the -1 in granted and be reported as a medal won.
    return medal >= 0 && medal == granted ? 1 : 0;
}

// Operators that differ only in the field they read share a function and are told apart by the
// operator value it receives. An operator has to be listed here for its query to be registered.
static const sexp_body_row Sexp_ship_queries_bodies[] = {
    {OP_IS_SHIP_STEALTHY, sexp_op_stealth},
    {OP_IS_FRIENDLY_STEALTH_VISIBLE, sexp_op_stealth},
    {OP_IS_TAGGED, sexp_op_is_tagged},
    {OP_IS_IFF, sexp_op_is_iff},
    {OP_IS_SHIP_CLASS, sexp_op_is_ship_class},
    {OP_SHIELD_RECHARGE_PCT, sexp_op_recharge_pct},
    {OP_WEAPON_RECHARGE_PCT, sexp_op_recharge_pct},
    {OP_ENGINE_RECHARGE_PCT, sexp_op_recharge_pct},
    {OP_GET_PRIMARY_AMMO, sexp_op_get_ammo},
    {OP_GET_SECONDARY_AMMO, sexp_op_get_ammo},
    {OP_IS_PRIMARY_SELECTED, sexp_op_is_bank_selected},
    {OP_IS_SECONDARY_SELECTED, sexp_op_is_bank_selected},
    {OP_PRIMARIES_DEPLETED, sexp_op_primaries_depleted},
    {OP_SECONDARIES_DEPLETED, sexp_op_secondaries_depleted},
    {OP_CURRENT_SPEED, sexp_op_current_speed},
    {OP_NUM_SHIPS_IN_BATTLE, sexp_op_num_ships_in_battle},
    {OP_NUM_SHIPS_IN_WING, sexp_op_num_ships_in_wing},
    {OP_NUM_PLAYERS, sexp_op_num_players},
    {OP_NUM_KILLS, sexp_op_num_kills},
    {OP_TEAM_SCORE, sexp_op_team_score},
    {OP_SKILL_LEVEL_AT_LEAST, sexp_op_skill_level_at_least},
    {OP_WAS_PROMOTION_GRANTED, sexp_op_was_promotion_granted},
    {OP_WAS_MEDAL_GRANTED, sexp_op_was_medal_granted},
};

// A bare string literal that joins the literals beside it. It describes argument 1 only, so texts
// with further arguments add their own lines after it.
#define SHIP_ARG "\t1:\tName of the ship.\r\n"
// Both parameters must be string literals, since the text is put together by joining neighbouring
// literals at compile time.
#define RECHARGE_HELP(title, what)                                                                            \
    title " (Status operator)\r\n\tReturns the share of the ship's power given to its " what                 \
          ", as a percentage.\r\n\r\nReturns a number (0 to 100).  Takes 1 argument...\r\n" SHIP_ARG

static const sexp_help_text Sexp_ship_queries_help[] = {
    {OP_IS_SHIP_STEALTHY,
     "Is ship stealthy (Boolean operator)\r\n\tTrue when the ship is stealthy (cannot be seen on "
     "sensors).\r\n\r\nReturns a boolean value.  Takes 1 argument...\r\n" SHIP_ARG},
    {OP_IS_FRIENDLY_STEALTH_VISIBLE,
     "Is friendly stealth visible (Boolean operator)\r\n\tTrue unless the ship is hidden from its own "
     "team's sensors.\r\n\r\nReturns a boolean value.  Takes 1 argument...\r\n" SHIP_ARG},
    {OP_IS_TAGGED,
     "Is tagged (Boolean operator)\r\n\tTrue while the ship is tagged.\r\n\r\nReturns a boolean value.  "
     "Takes 1 argument...\r\n" SHIP_ARG},
    {OP_IS_IFF,
     "Is IFF (Boolean operator)\r\n\tTrue when all the named ships and wings are on the given team.\r\n\r\n"
     "Returns a boolean value.  Takes 2 or more arguments...\r\n\t1:\tTeam name.\r\n"
     "\tRest:\tName of a ship or wing to check."},
    {OP_IS_SHIP_CLASS,
     "Is ship class (Boolean operator)\r\n\tTrue when all the named ships are of the given class.\r\n\r\n"
     "Returns a boolean value.  Takes 2 or more arguments...\r\n\t1:\tShip class name.\r\n"
     "\tRest:\tName of a ship to check."},
    {OP_SHIELD_RECHARGE_PCT, RECHARGE_HELP("Shield recharge pct", "shields")},
    {OP_WEAPON_RECHARGE_PCT, RECHARGE_HELP("Weapon recharge pct", "weapons")},
    {OP_ENGINE_RECHARGE_PCT, RECHARGE_HELP("Engine recharge pct", "engines")},
    {OP_GET_PRIMARY_AMMO,
     "Get primary ammo (Status operator)\r\n\tReturns the rounds left in a ballistic primary bank; energy "
     "weapons have none.\r\n\r\nReturns a number.  Takes 2 arguments...\r\n" SHIP_ARG
     "\t2:\tBank number (0, 1 or 2), or 3 for all primary banks together."},
    {OP_GET_SECONDARY_AMMO,
     "Get secondary ammo (Status operator)\r\n\tReturns the weapons left in a secondary bank.\r\n\r\n"
     "Returns a number.  Takes 2 arguments...\r\n" SHIP_ARG
     "\t2:\tBank number (0 to 3), or 4 for all secondary banks together."},
    {OP_IS_PRIMARY_SELECTED,
     "Is primary selected (Boolean operator)\r\n\tTrue when the bank is the ship's current primary bank."
     "\r\n\r\nReturns a boolean value.  Takes 2 arguments...\r\n" SHIP_ARG "\t2:\tBank number (from 0)."},
    {OP_IS_SECONDARY_SELECTED,
     "Is secondary selected (Boolean operator)\r\n\tTrue when the bank is the ship's current secondary bank."
     "\r\n\r\nReturns a boolean value.  Takes 2 arguments...\r\n" SHIP_ARG "\t2:\tBank number (from 0)."},
    {OP_PRIMARIES_DEPLETED,
     "Primaries depleted (Boolean operator)\r\n\tTrue when the ship's class uses ballistic primaries and "
     "every primary bank is out of ammunition.\r\n\r\nReturns a boolean value.  Takes 1 argument...\r\n" SHIP_ARG},
    {OP_SECONDARIES_DEPLETED,
     "Secondaries depleted (Boolean operator)\r\n\tTrue when every secondary bank of the ship is empty."
     "\r\n\r\nReturns a boolean value.  Takes 1 argument...\r\n" SHIP_ARG},
    {OP_CURRENT_SPEED,
     "Current speed (Status operator)\r\n\tReturns the forward speed of a ship, or of a wing's leader; a "
     "docked group moves as fast as its fastest member.\r\n\r\nReturns a number.  Takes 1 argument...\r\n"
     "\t1:\tName of the ship or wing."},
    {OP_NUM_SHIPS_IN_BATTLE,
     "Num ships in battle (Status operator)\r\n\tReturns the number of ships in the mission, or of those "
     "on the given team.\r\n\r\nReturns a number.  Takes 0 or 1 argument...\r\n\t1:\tTeam name (optional)."},
    {OP_NUM_SHIPS_IN_WING,
     "Num ships in wing (Status operator)\r\n\tReturns the number of ships the named wings hold now.\r\n\r\n"
     "Returns a number.  Takes 1 or more arguments...\r\n\tAll:\tName of a wing."},
    {OP_NUM_PLAYERS,
     "Num players (Status operator)\r\n\tReturns the number of ships flown by players.\r\n\r\n"
     "Returns a number.  Takes no arguments."},
    {OP_NUM_KILLS,
     "Num kills (Status operator)\r\n\tReturns the kills that the player flying the ship has made in this "
     "mission; 0 for a ship no player flies.\r\n\r\nReturns a number.  Takes 1 argument...\r\n"
     "\t1:\tName of the player's ship."},
    {OP_TEAM_SCORE,
     "Team score (Status operator)\r\n\tReturns the score of a team in a multiplayer team game; 0 in any "
     "other game.\r\n\r\nReturns a number.  Takes 1 argument...\r\n\t1:\tTeam number (1 or 2)."},
    {OP_SKILL_LEVEL_AT_LEAST,
     "Skill level at least (Boolean operator)\r\n\tTrue when the game is played at the given skill level "
     "or a harder one.\r\n\r\nReturns a boolean value.  Takes 1 argument...\r\n"
     "\t1:\tSkill level name (Very Easy, Easy, Medium, Hard or Insane)."},
    {OP_WAS_PROMOTION_GRANTED,
     "Was promotion granted (Boolean operator)\r\n\tTrue when the player was granted a promotion in this "
     "mission.\r\n\r\nReturns a boolean value.  Takes no arguments."},
    {OP_WAS_MEDAL_GRANTED,
     "Was medal granted (Boolean operator)\r\n\tTrue when the player was granted a medal in this mission; "
     "with a name, when it was that medal.\r\n\r\nReturns a boolean value.  Takes 0 or 1 argument...\r\n"
     "\t1:\tName of the medal (optional)."},
};

// Registers bodies and help as two separate tables, matched by operator value and not by position,
// so their rows need not be in the same order.
void sexp_family_ship_queries_register()
{
    // Dividing the size of the array by that of its first row gives the row count. This works
    // because the name is still the array here and not a pointer to it.
    sexp_register_operator_bodies(Sexp_ship_queries_bodies,
                                  (int)(sizeof(Sexp_ship_queries_bodies) / sizeof(Sexp_ship_queries_bodies[0])));
    sexp_register_help_texts(Sexp_ship_queries_help,
                             (int)(sizeof(Sexp_ship_queries_help) / sizeof(Sexp_ship_queries_help[0])));
}
