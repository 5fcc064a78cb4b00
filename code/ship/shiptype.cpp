// Ship types: the reader of "objecttypes.tbl", its built-in text and its
// add-on tables, and the pursuit indices built after them.

#include "ship/shiptype.h"

#include "cfile/cfile.h"
#include "globalincs/def_files.h"
#include "localization/localize.h"
#include "parse/parselo.h"

#include <strings.h>

// Reads ship types from table text into one shared list and then links them to each other by
// index. The main table, or the built-in text in its place, is parsed first and the add-on tables
// after it, all through the same entry reader, so a later table can change a type or append one.
// Names of pursued types are only collected during parsing and are turned into indices once every
// table is in. Lookups are linear and by name, and a type's place in the list is its identity, so
// entries must not be removed or reordered.
std::vector<ship_type_info> Ship_types;

namespace {

const char SHIP_TYPE_TABLE_NAME[] = "objecttypes.tbl";

// Each name carries its own bit and the tables are searched by name, so the order of entries is
// free: "Ignore ship (new)" with 0x1000000 stands before "Guard wing" with 0x8000.
const flag_def_list Ai_goal_names[] = {
    {"Attack ship", 0x2},       {"Dock", 0x4},
    {"Waypoints", 0x8},         {"Waypoints once", 0x10},
    {"Depart", 0x20},           {"Attack subsys", 0x40},
    {"Form on wing", 0x80},     {"Undock", 0x100},
    {"Attack wing", 0x200},     {"Guard ship", 0x400},
    {"Disable ship", 0x800},    {"Disarm ship", 0x1000},
    {"Attack any", 0x2000},     {"Ignore ship", 0x4000},
    {"Ignore ship (new)", 0x1000000}, {"Guard wing", 0x8000},
    {"Evade ship", 0x10000},    {"Stay near ship", 0x20000},
    {"keep safe dist", 0x40000}, {"Rearm ship", 0x80000},
    {"Stay still", 0x100000},   {"Play dead", 0x200000},
    {"Attack weapon", 0x400000}, {"Fly to ship", 0x800000},
};

const flag_def_list Player_order_names[] = {
    {"attack ship", 0x1},      {"disable ship", 0x2},   {"disarm ship", 0x4},     {"disable subsys", 0x8000},
    {"guard ship", 0x8},       {"ignore ship", 0x10},   {"form on wing", 0x20},   {"cover me", 0x40},
    {"attack any", 0x80},      {"depart", 0x4000},      {"dock", 0x100},          {"rearm me", 0x200},
    {"abort rearm", 0x400},    {"stay near me", 0x800}, {"stay near ship", 0x1000}, {"keep safe dist", 0x2000},
};

const flag_def_list Dock_type_names[] = {
    {"cargo", DOCK_TYPE_CARGO},
    {"rearm", DOCK_TYPE_REARM},
    {"generic", DOCK_TYPE_GENERIC},
};

// Taking the array by reference lets the compiler deduce its length, so the name tables need no
// end marker. Bits are only ever added: the player orders "attack ship" and "guard ship" give 0x1
// | 0x8 = 0x9 on top of what an earlier table set.
template <size_t N>
void ship_type_stuff_words(int *bits, const flag_def_list (&names)[N])
{
    // Any number of words; those in no table are ignored.
    std::vector<std::string> words;
    stuff_string_vector(words);
    for (const std::string &word : words) {
        for (const flag_def_list &pair : names) {
            if (strcasecmp(word.c_str(), pair.name) == 0) {
                *bits |= pair.def;
            }
        }
    }
}

// Assigning a fresh value zeroes the numbers and empties both vectors. The reused scratch entry
// depends on this, or keys of an earlier dropped entry would linger in it.
void ship_type_clear(ship_type_info *type, const char *name)
{
    *type = ship_type_info();
    type->name[0] = '\0';
    SAFE_STRCPY(type->name, name);
}

}  // namespace

int ship_type_lookup(const char *name)
{
    if (!name || !name[0]) {
        return -1;
    }
    for (size_t i = 0; i < Ship_types.size(); i++) {
        if (strcasecmp(Ship_types[i].name, name) == 0) {
            return (int)i;
        }
    }
    return -1;
}

void ship_type_parse_entry()
{
    // Takes the keys of an entry that is to be dropped. They still have to be read, so that the
    // parse position reaches the next "$Name:".
    static ship_type_info scratch;

    char name[SHIP_TYPE_NAME_LENGTH];
    required_string("$Name:");
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    const bool nocreate = optional_string("+nocreate") != 0;
    parse_set_error_context(name);

    ship_type_info *type = nullptr;
    const int existing = ship_type_lookup(name);
    // The existing type is looked for before "+nocreate" is considered, so that word has no effect
    // on a name already known.
    if (existing >= 0) {
        type = &Ship_types[(size_t)existing];
    } else if (!nocreate) {
        // The type joins the list before its keys are read, so a parse abort halfway leaves it
        // there with the keys read so far. The pointer stays good because nothing else is appended
        // until this entry is done.
        Ship_types.emplace_back();
        type = &Ship_types.back();
        ship_type_clear(type, name);
    } else {
        type = &scratch;
        ship_type_clear(type, name);
    }

    // Each key is tried once, in this order, so a table has to list its keys in the same order. A
    // missing key leaves the field alone: zero for a new type, the earlier value for a known one.
    if (optional_string("$Counts for Alone:")) {
        stuff_boolean_flag(&type->message_flags, STI_MSG_COUNTS_FOR_ALONE);
    }
    if (optional_string("$Praise Destruction:")) {
        stuff_boolean_flag(&type->message_flags, STI_MSG_PRAISE_DESTRUCTION);
    }
    if (optional_string("$On Hotkey list:")) {
        stuff_boolean_flag(&type->hud_flags, STI_HUD_HOTKEY_ON_LIST);
    }
    if (optional_string("$Target as Threat:")) {
        stuff_boolean_flag(&type->hud_flags, STI_HUD_TARGET_AS_THREAT);
    }
    if (optional_string("$Show Attack Direction:")) {
        stuff_boolean_flag(&type->hud_flags, STI_HUD_SHOW_ATTACK_DIRECTION);
    }
    if (optional_string("$Scannable:")) {
        stuff_boolean_flag(&type->ship_flags, STI_SHIP_SCANNABLE);
    }
    if (optional_string("$Warp Pushes:")) {
        stuff_boolean_flag(&type->ship_flags, STI_SHIP_WARP_PUSHES);
    }
    if (optional_string("$Warp Pushable:")) {
        stuff_boolean_flag(&type->ship_flags, STI_SHIP_WARP_PUSHABLE);
    }
    if (optional_string("$Max Debris Speed:")) {
        stuff_float(&type->max_debris_speed);
    }
    if (optional_string("$FF Multiplier:")) {
        stuff_float(&type->ff_multiplier);
    }
    if (optional_string("$EMP Multiplier:")) {
        stuff_float(&type->emp_multiplier);
    }
    if (optional_string("$Beams Easily Hit:")) {
        stuff_boolean_flag(&type->weapon_flags, STI_WEAP_BEAMS_EASILY_HIT);
    }
    // The two distances are looked for only after "$Fog:", and either may be left out.
    if (optional_string("$Fog:")) {
        if (optional_string("+Start dist:")) {
            stuff_float(&type->fog_start_dist);
        }
        if (optional_string("+Compl dist:")) {
            stuff_float(&type->fog_complete_dist);
        }
    }
    // The "+" keys below belong to this section and are tried only when "$AI:" was found.
    if (optional_string("$AI:")) {
        if (optional_string("+Valid goals:")) {
            ship_type_stuff_words(&type->ai_valid_goals, Ai_goal_names);
        }
        if (optional_string("+Accept Player Orders:")) {
            stuff_boolean_flag(&type->ai_flags, STI_AI_ACCEPT_PLAYER_ORDERS);
        }
        if (optional_string("+Player Orders:")) {
            ship_type_stuff_words(&type->ai_player_orders, Player_order_names);
        }
        if (optional_string("+Auto attacks:")) {
            stuff_boolean_flag(&type->ai_flags, STI_AI_AUTO_ATTACKS);
        }
        if (optional_string("+Attempt broadside:")) {
            stuff_boolean_flag(&type->ai_flags, STI_AI_ATTEMPT_BROADSIDE);
        }
        if (optional_string("+Actively Pursues:")) {
            // Kept as names for now, because a pursued type may be defined further down or in a
            // later add-on table and have no index yet.
            stuff_string_vector(type->ai_actively_pursues_temp);
        }
        if (optional_string("+Guards attack this:")) {
            stuff_boolean_flag(&type->ai_flags, STI_AI_GUARDS_ATTACK);
        }
        if (optional_string("+Turrets attack this:")) {
            stuff_boolean_flag(&type->ai_flags, STI_AI_TURRETS_ATTACK);
        }
        if (optional_string("+Can form wing:")) {
            stuff_boolean_flag(&type->ai_flags, STI_AI_CAN_FORM_WING);
        }
        if (optional_string("+Active docks:")) {
            ship_type_stuff_words(&type->ai_active_docks, Dock_type_names);
        }
        if (optional_string("+Passive docks:")) {
            ship_type_stuff_words(&type->ai_passive_docks, Dock_type_names);
        }
    }
}

void ship_type_parse_table(const char *filename)
{
    // Opened outside the try block and closed after the handler, so the pair stays balanced when a
    // parse abort ends the table early.
    lcl_externalization_open();
    try {
        if (filename) {
            read_file_text(filename, CF_TYPE_TABLES);
        } else {
            read_file_text_from_string(default_table_text(SHIP_TYPE_TABLE_NAME));
        }
        reset_parse();

        optional_string("#Ship Types");
        // The check only looks at the name key; ship_type_parse_entry reads it itself as its first
        // required string.
        while (check_for_string("$Name:")) {
            ship_type_parse_entry();
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        // The rest of this table is skipped; the types read so far stay.
        Warning(PARSE_ABORT_MESSAGE, filename ? filename : "internal default file", abort.code);
    }
    lcl_externalization_close();
}

void ship_type_build_pursuit_indices()
{
    for (ship_type_info &type : Ship_types) {
        for (const std::string &name : type.ai_actively_pursues_temp) {
            const int index = ship_type_lookup(name.c_str());
            // If "fighter" is at index 2, the names "fighter", "nosuch", "fighter" become 2, 2. A
            // type may also name itself.
            if (index >= 0) {
                type.ai_actively_pursues.push_back(index);
            }
        }
        // Emptying the names keeps a second run from adding the same indices again.
        type.ai_actively_pursues_temp.clear();
    }
}

int ship_type_read_tables()
{
    // The built-in text replaces a missing main table only; it is not merged with one that exists.
    if (cf_exists_in_search_path(SHIP_TYPE_TABLE_NAME, CF_TYPE_TABLES)) {
        ship_type_parse_table(SHIP_TYPE_TABLE_NAME);
    } else {
        ship_type_parse_table(nullptr);
    }
    const int add_ons = parse_modular_tables("*-obt.tbm", ship_type_parse_table);
    // Has to follow the add-ons, since a name in the main table may refer to a type that only an
    // add-on defines, and unknown names are lost at this step.
    ship_type_build_pursuit_indices();
    return add_ons;
}
