// Damage types, the armour table reader and the armour calculation.

#include "ship/armor.h"

#include "localization/localize.h"
#include "parse/parselo.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

// Builds the lists of damage types and armour types from the tables and applies an armour's rules
// to a damage amount. The parser turns each damage type name into an index through
// ship_damage_type_add and stores the calculations as codes with their values.
// armor_type_scale_damage then picks a rule by that index and runs its codes in order, so no names
// are compared when damage is dealt. Both lists are shared global state that must be filled before
// indices into them are used.
std::vector<DamageTypeStruct> Damage_types;
std::vector<ArmorType> Armor_types;

namespace {

// A word's position here is its ARMOR_CALC_ code, so the order must follow those defines. Tables
// have to use these spellings, "exponentional" included: the lookup forgives only case.
const char *const Armor_calculation_names[NUM_ARMOR_CALCULATIONS] = {
    "additive",    "multiplicative", "exponentional",  "exponential base",
    "cutoff",      "reverse cutoff", "instant cutoff", "instant reverse cutoff",
};

bool Armor_initted = false;

// Longest name kept, and the buffer that detects a longer one.
const int ARMOR_NAME_MAX = ARMOR_NAME_LENGTH - 1;
// Reading into a larger buffer lets the warning tell how many characters were too many: a name of
// 40 is 9 over the 31 that are kept.
const int ARMOR_NAME_READ_SIZE = 256;

int armor_calculation_lookup(const char *word)
{
    for (int i = 0; i < NUM_ARMOR_CALCULATIONS; i++) {
        if (strcasecmp(word, Armor_calculation_names[i]) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

int ship_damage_type_add(const char *name)
{
    if (!name) {
        return -1;
    }
    DamageTypeStruct entry;
    SAFE_STRCPY(entry.name, name);
    // The copy is shorter than the source only if it was cut.
    if (strlen(name) > strlen(entry.name)) {
        Warning("Damage type name '%s' is too long and has been truncated to '%s'", name, entry.name);
    }
    // The cut name is compared, so a long name finds the entry it made.
    for (size_t i = 0; i < Damage_types.size(); i++) {
        if (strcasecmp(Damage_types[i].name, entry.name) == 0) {
            return (int)i;
        }
    }
    Damage_types.push_back(entry);
    return (int)Damage_types.size() - 1;
}

void armor_parse_damage_type(ArmorType *armor)
{
    required_string("$Damage Type:");
    do {
        char type_name[NAME_LENGTH];
        stuff_string(type_name, STUFF_NAME, (int)sizeof(type_name));
        ArmorDamageType rule;
        // The name is registered even if the rule is dropped later for having no calculations.
        rule.damage_type_idx = ship_damage_type_add(type_name);

        required_string("+Calculation:");
        do {
            char word[NAME_LENGTH];
            stuff_string(word, STUFF_NAME, (int)sizeof(word));
            const int code = armor_calculation_lookup(word);
            if (code < 0) {
                Warning("Armor '%s': Armor calculation type '%s' is invalid, and has been skipped", armor->name, word);
            }
            // The value is read for an unknown word too, so that the parser stands at the next
            // entry; only the storing is skipped.
            required_string("+Value:");
            float value = 0.0f;
            stuff_float(&value);
            if (code >= 0) {
                rule.calculations.push_back(code);
                rule.arguments.push_back(value);
            }
        } while (optional_string("+Calculation:"));

        if (!rule.calculations.empty()) {
            if (rule.calculations.size() != rule.arguments.size()) {
                Warning("Armor '%s', damage type %d: Armor has a different number of calculation types than arguments "
                        "(%d, %d)",
                        armor->name, rule.damage_type_idx, (int)rule.calculations.size(), (int)rule.arguments.size());
            }
            armor->damage_types.push_back(rule);
        }
    } while (optional_string("$Damage Type:"));
}

void armor_parse_entry()
{
    ArmorType armor;
    armor.name[0] = '\0';

    required_string("$Name:");
    char name[ARMOR_NAME_READ_SIZE];
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    const int length = (int)strlen(name);
    if (length > ARMOR_NAME_MAX) {
        Warning("Armor name %s is %d characters too long, and will be truncated", name, length - ARMOR_NAME_MAX);
    }
    SAFE_STRCPY(armor.name, name);
    parse_set_error_context(armor.name);

    armor_parse_damage_type(&armor);
    // Appended only once fully read: a parse abort inside the entry leaves no half-filled armour
    // in the list.
    Armor_types.push_back(armor);
}

void armor_parse_table(const char *filename)
{
    lcl_externalization_open();
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();
        while (optional_string("#Armor Type")) {
            armor_parse_entry();
            required_string("#End");
        }
    } catch (const parse_abort_exception &) {
        // The rest of this file is abandoned; the armour types read so far
        // stay and the next file is read.
    }
    // Placed after the catch so that a parse abort also closes what was opened above.
    lcl_externalization_close();
}

void armor_init()
{
    if (Armor_initted) {
        return;
    }
    Armor_initted = true;
    // Read first, so its armours get the lower indices and win a lookup by name over a modular
    // table's armour of the same name.
    armor_parse_table("armor.tbl");
    parse_modular_tables("*-amr.tbm", armor_parse_table);
}

float armor_type_scale_damage(int armor_type, float damage, int damage_type_idx)
{
    if (damage_type_idx < 0 || armor_type < 0 || armor_type >= (int)Armor_types.size()) {
        return damage;
    }
    const ArmorType &armor = Armor_types[(size_t)armor_type];
    const ArmorDamageType *rule = nullptr;
    // Several rules for one damage type can be stored; the first in table order counts and the
    // others are ignored.
    for (const ArmorDamageType &candidate : armor.damage_types) {
        if (candidate.damage_type_idx == damage_type_idx) {
            rule = &candidate;
            break;
        }
    }
    if (!rule) {
        return damage;
    }

    float x = damage;
    // Keeps both indices in range should the two lists ever differ in length.
    const size_t count = std::min(rule->calculations.size(), rule->arguments.size());
    for (size_t i = 0; i < count; i++) {
        const float a = rule->arguments[i];
        switch (rule->calculations[i]) {
        case ARMOR_CALC_ADDITIVE:
            // x may go below 0 between steps; only the end result is limited. Damage 20 through
            // "multiplicative" 0.5 and "additive" -15 goes to 10, then -5, and returns 0.
            x += a;
            break;
        case ARMOR_CALC_MULTIPLICATIVE:
            x *= a;
            break;
        case ARMOR_CALC_EXPONENTIAL:
            // A negative base to a fractional power has no value; a hull hit
            // by NaN would never reach 0.
            if (x < 0.0f) {
                x = 0.0f;
            }
            x = powf(x, a);
            if (std::isnan(x)) {
                x = 0.0f;
            }
            break;
        case ARMOR_CALC_EXPONENTIAL_BASE:
            // A damage of 0 comes out as 1 here, as any base to the power 0 is 1. A negative base
            // with a fractional damage has no value and is turned into 0.
            x = powf(a, x);
            if (std::isnan(x)) {
                x = 0.0f;
            }
            break;
        case ARMOR_CALC_CUTOFF:
            // Later calculations still run on the 0: damage 8 through "cutoff" 10 and "additive" 5
            // ends as 5.
            if (x < a) {
                x = 0.0f;
            }
            break;
        case ARMOR_CALC_REVERSE_CUTOFF:
            if (x > a) {
                x = 0.0f;
            }
            break;
        case ARMOR_CALC_INSTANT_CUTOFF:
            // Leaves the function at once, so nothing later can add damage back: damage 8 through
            // "instant cutoff" 10 and "additive" 5 ends as 0.
            if (x < a) {
                return 0.0f;
            }
            break;
        case ARMOR_CALC_INSTANT_REVERSE_CUTOFF:
            if (x > a) {
                return 0.0f;
            }
            break;
        default:
            break;
        }
    }
    // Armour never heals, and a damage that is not a number counts as none.
    return x > 0.0f ? x : 0.0f;
}
