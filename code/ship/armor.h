/*
 * Damage types and armour types. Weapons deal damage of a named damage
 * type; hulls and subsystems carry an armour type whose rules change the
 * damage by damage type before it is applied. Armour types come from
 * "armor.tbl" and every "*-amr.tbm", read at start-up before the weapon and
 * ship tables.
 *
 * Invariants callers rely on:
 * - A damage type is an index into Damage_types and an armour type an index
 *   into Armor_types; both lists are only appended to, so indices stay valid
 *   for the whole run. -1 means none.
 * - Damage types are shared: the armour, weapon and ship tables all name
 *   them through ship_damage_type_add, which gives one name one index
 *   (compared without regard to case) whoever names it first.
 * - Armour names are not unique: a lookup by name takes the first.
 */
#ifndef SHIP_ARMOR_H
#define SHIP_ARMOR_H

#include "globalincs/pstypes.h"

#include <vector>

#define ARMOR_NAME_LENGTH 32
#define DAMAGE_TYPE_NAME_LENGTH 32

// Calculation codes of an armour rule, by their "+Calculation:" word.
#define ARMOR_CALC_ADDITIVE 0                // "additive": x + a
#define ARMOR_CALC_MULTIPLICATIVE 1          // "multiplicative": x * a
#define ARMOR_CALC_EXPONENTIAL 2             // "exponentional": x to the power a
#define ARMOR_CALC_EXPONENTIAL_BASE 3        // "exponential base": a to the power x
#define ARMOR_CALC_CUTOFF 4                  // "cutoff": 0 when x < a
#define ARMOR_CALC_REVERSE_CUTOFF 5          // "reverse cutoff": 0 when x > a
#define ARMOR_CALC_INSTANT_CUTOFF 6          // "instant cutoff": result 0 when x < a
#define ARMOR_CALC_INSTANT_REVERSE_CUTOFF 7  // "instant reverse cutoff": result 0 when x > a
#define NUM_ARMOR_CALCULATIONS 8

struct DamageTypeStruct {
    char name[DAMAGE_TYPE_NAME_LENGTH];
};

// One rule of an armour type: how damage of one damage type is changed.
// calculations and arguments always have the same length.
struct ArmorDamageType {
    int damage_type_idx;
    std::vector<int> calculations;  // ARMOR_CALC_ codes, applied in order
    std::vector<float> arguments;   // one per calculation
};

struct ArmorType {
    char name[ARMOR_NAME_LENGTH];
    std::vector<ArmorDamageType> damage_types;  // rules in table order
};

// Every damage type named so far.
extern std::vector<DamageTypeStruct> Damage_types;
// Every armour type read.
extern std::vector<ArmorType> Armor_types;

// Once per run (later calls do nothing): "armor.tbl", then every
// "*-amr.tbm". A parse abort abandons the rest of that file only.
void armor_init();

// Reads one armour file: each armour type in its own "#Armor Type" ...
// "#End" section. A parse abort keeps the types read so far and ends this
// file without a message.
void armor_parse_table(const char *filename);

// Reads one "$Name:" armour entry with its rules and appends it.
void armor_parse_entry();

// Reads the "$Damage Type:" rules of one armour at the parse position. Unknown
// calculation words are skipped with a warning; a rule left without
// calculations is dropped.
void armor_parse_damage_type(ArmorType *armor);

// Index of the damage type of that name (case ignored), added when new. A
// name longer than 31 characters is cut to 31 (with a warning) before it is
// compared, so it always finds its own entry again. A null name: -1.
int ship_damage_type_add(const char *name);

// Damage after the armour: the first rule for the damage type, its
// calculations in order. Unchanged for a damage type or armour index out of
// range or no rule. Never negative and never NaN.
float armor_type_scale_damage(int armor_type, float damage, int damage_type_idx);

#endif
