// The ship classes: "ships.tbl" and its add-on tables (classes, their
// subsystem definitions and triggered rotations, engine-wash types, the
// default player ship), the class defaults and the lookup by name.

#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "ship/shiprender.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "hud/hudshield.h"
#include "localization/localize.h"
#include "model/modelanim.h"
#include "parse/parselo.h"
#include "species_defs/species_defs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

// Subsystem definitions keep pointers to these entries in engine_wash. Adding at the end of a
// deque leaves references to existing elements valid, which a vector would not promise, so the
// container type matters here.
std::deque<engine_wash_info> Engine_wash_types;
// Entries in use, which may be fewer than the deque holds: a reload sets this to 0 and fills the
// old slots again. Loops must run to this count and not to the container's size.
int Num_engine_wash_types = 0;
// Empty means that no default has been chosen yet. ship_parse_table picks one from the class flags
// only in that state, so a name set by an earlier table stays unless a later table names another
// ship outright.
char Default_player_ship[DEFAULT_PLAYER_SHIP_LENGTH] = "";

const char *ship_default_player_ship_name()
{
    return Default_player_ship;
}
// Set once the class tables have been read and cleared by ship_close, so ship_init_tables can be
// called repeatedly without parsing them again.
int Ship_tables_loaded = 0;

namespace {

// The table being read, for messages and the report of a failed read.
char Ship_parse_filename[PARSE_FILENAME_SIZE] = "";

// Turns the time of one full turn into a rate in radians per second: a turn time of 4 seconds
// gives 6.2831853 / 4, about 1.571.
const float TWO_PI = 6.2831853f;

// Warp style names by index; index 1 has two names.
const char *const Warp_type_names[] = {"Default", "KESH", "VOSK"};
// Runs parallel to Warp_type_names: warp_type_lookup finds a position in one array and reads the
// value from the other. A new name needs a value at the same position.
const int Warp_type_values[] = {WT_DEFAULT, WT_SWEEPER, WT_SWEEPER};

// One word of the flag list and the bits it sets. An entry uses flag or flag2 and leaves the other
// 0, which is harmless when both are ORed into the class.
struct class_flag_name {
    const char *name;
    uint flag;   // bit of flags
    uint flag2;  // bit of flags2
};

// "$Flags:" words; "no_collide" clears its bit, "ballistic primaries" is
// handled apart.
const class_flag_name Class_flag_names[] = {
    {"no_collide", SCF_COLLIDES, 0},
    {"player_ship", SCF_PLAYER_SHIP, 0},
    {"default_player_ship", SCF_DEFAULT_PLAYER_SHIP, 0},
    {"repair_rearm", SCF_SUPPORT, 0},
    {"cargo", SCF_CARGO, 0},
    {"fighter", SCF_FIGHTER, 0},
    {"bomber", SCF_BOMBER, 0},
    {"cruiser", SCF_CRUISER, 0},
    {"freighter", SCF_FREIGHTER, 0},
    {"capital", SCF_CAPITAL, 0},
    {"transport", SCF_TRANSPORT, 0},
    {"navbuoy", SCF_NAVBUOY, 0},
    {"sentrygun", SCF_SENTRYGUN, 0},
    {"escapepod", SCF_ESCAPEPOD, 0},
    {"no type", SCF_NO_TYPE, 0},
    {"ship copy", SCF_SHIP_COPY, 0},
    {"in tech database", SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI, 0},
    {"in tech database multi", SCF_IN_TECH_DATABASE_MULTI, 0},
    {"stealth", SCF_STEALTH, 0},
    {"supercap", SCF_SUPERCAP, 0},
    {"drydock", SCF_DRYDOCK, 0},
    {"dont collide invisible", SCF_DONT_COLLIDE_INVISIBLE, 0},
    {"big damage", SCF_BIG_DAMAGE, 0},
    {"corvette", SCF_CORVETTE, 0},
    {"gas miner", SCF_GAS_MINER, 0},
    {"awacs", SCF_AWACS, 0},
    {"ambrith", SCF_AMBRITH, 0},
    {"no_orka", SCF_NO_ORKA, 0},
    {"flash", 0, SCF2_FLASH},
    {"show ship", 0, SCF2_SHOW_SHIP},
    {"surface shields", 0, SCF2_SURFACE_SHIELDS},
    {"generate icon", 0, SCF2_GENERATE_ICON},
    {"no weapon damage scaling", 0, SCF2_NO_WEAPON_DAMAGE_SCALING},
    {"gun convergence", 0, SCF2_GUN_CONVERGENCE},
};

// Flag words whose ship type has another name.
const struct {
    // A word such as "escapepod" sets a class flag under its own name, while the ship type of the
    // same meaning is called "escape pod". ship_parse_class_flags translates the word for the type
    // lookup only.
    const char *word;
    const char *type_name;
} Ship_type_aliases[] = {
    {"sentrygun", "sentry gun"}, {"escapepod", "escape pod"}, {"repair_rearm", "support"},
    {"supercap", "super cap"},   {"ambrith", "ambrith device"},
};

const flag_def_list Subsystem_flag_names[] = {
    {"untargetable", MSS_UNTARGETABLE},
    {"carry no damage", MSS_CARRY_NO_DAMAGE},
    {"use multiple guns", MSS_USE_MULTIPLE_GUNS},
    {"fire down normals", MSS_FIRE_DOWN_NORMALS},
};

const flag_def_list Man_thruster_use_names[] = {
    {"Bank right", MT_BANK_RIGHT},   {"Bank left", MT_BANK_LEFT},     {"Pitch up", MT_PITCH_UP},
    {"Pitch down", MT_PITCH_DOWN},   {"Roll right", MT_ROLL_RIGHT},   {"Roll left", MT_ROLL_LEFT},
    {"Slide right", MT_SLIDE_RIGHT}, {"Slide left", MT_SLIDE_LEFT},   {"Slide up", MT_SLIDE_UP},
    {"Slide down", MT_SLIDE_DOWN},   {"Forward", MT_FORWARD},         {"Reverse", MT_REVERSE},
};

// Sets the parser's item text to "\nin ship: NAME" plus a suffix.
void ship_set_context(const ship_class_info *sip, const char *suffix)
{
    char context[PARSE_CONTEXT_SIZE];
    snprintf(context, sizeof(context), "\nin ship: %s%s", sip->name, suffix ? suffix : "");
    parse_set_error_context(context);
}

// Armour by the rule of the class and subsystem keys: the first type whose
// name matches the start of the text over the name's own length.
int ship_armor_lookup_prefix(const char *text)
{
    // The order of Armor_types decides between names that begin alike. With "Light" listed before
    // "Light Plate", the text "Light Plate" gives the index of "Light", because only the first
    // five characters are compared.
    for (size_t i = 0; i < Armor_types.size(); i++) {
        const size_t len = strlen(Armor_types[i].name);
        if (strncasecmp(Armor_types[i].name, text, len) == 0) {
            return (int)i;
        }
    }
    return -1;
}

int species_lookup_name(const char *name)
{
    // string_lookup takes an array of name pointers, while the names sit inside the species
    // records, so a temporary array is built. Its pointers are needed only during the call.
    std::vector<const char *> names;
    names.reserve(Species.size());
    for (const species_info &s : Species) {
        names.push_back(s.species_name);
    }
    return string_lookup(name, names.data(), (int)names.size(), "species names", 1);
}

int warp_type_lookup(const char *name)
{
    for (size_t i = 0; i < sizeof(Warp_type_names) / sizeof(Warp_type_names[0]); i++) {
        if (!strcasecmp(name, Warp_type_names[i])) {
            return Warp_type_values[i];
        }
    }
    return -1;
}

// The bitmap must be -1 and not 0, because thruster_particle_page_in loads the animation only
// while the handle is negative.
void thruster_particle_clear(thruster_particle_info *tp)
{
    memset(tp, 0, sizeof(*tp));
    tp->bitmap = -1;
}

// Zero is a usable sound index and bitmap handle, so "none" has to be -1 for these four fields
// after the record is zeroed.
void man_thruster_clear(man_thruster *mt)
{
    memset(mt, 0, sizeof(*mt));
    mt->start_snd = -1;
    mt->loop_snd = -1;
    mt->stop_snd = -1;
    mt->tex_id = -1;
}

void free_text(char **text)
{
    mem_free(*text);
    *text = nullptr;
}

// Frees what one subsystem definition owns.
void subsystem_free(model_subsystem_info *sp)
{
    // The definition's two heap blocks are freed and the fields emptied, but the record itself
    // stays. It may be an element of a class's array or of the temporary list in
    // ship_parse_subsystems, and the owner disposes of it.
    mem_free(sp->triggered_rotations);
    sp->triggered_rotations = nullptr;
    sp->triggered_rotation_count = 0;
    mem_free(sp->stepped_rotation);
    sp->stepped_rotation = nullptr;
}

// Frees what a class record owns and empties those fields.
void ship_class_free(ship_class_info *sip)
{
    // Every text that the class keys allocate has to be listed here. ship_class_set_defaults
    // zeroes the record right after this function, so a text missing from the list would be lost
    // without being freed.
    char **texts[] = {&sip->type_text,   &sip->maneuverability_text, &sip->armor_text,
                      &sip->manufacturer_text, &sip->description,    &sip->tech_description,
                      &sip->length_text, &sip->gun_mounts_text,      &sip->missile_banks_text};
    for (char **t : texts) {
        free_text(t);
    }
    if (sip->subsystems) {
        // Each definition owns its own rotation blocks, so these must be freed while the array
        // that holds their pointers still exists.
        for (int i = 0; i < sip->subsystem_count; i++) {
            subsystem_free(&sip->subsystems[i]);
        }
        mem_free(sip->subsystems);
    }
    sip->subsystems = nullptr;
    sip->subsystem_count = 0;
}

// Meant for a fresh record: the memset overwrites the rotation pointers without freeing them. The
// fields set to -1 are indexes and handles for which 0 would be a real entry.
void subsystem_set_defaults(model_subsystem_info *sp, const char *name)
{
    memset(sp, 0, sizeof(*sp));
    SAFE_STRCPY(sp->subobj_name, name);
    sp->subobj_num = -1;
    sp->model_num = -1;
    sp->armor_type = -1;
    sp->alive_sound = -1;
    sp->dead_sound = -1;
    sp->rotation_sound = -1;
    for (int i = 0; i < MAX_SUBSYS_PRIMARY_BANKS; i++) {
        sp->primary_banks[i] = -1;
    }
    for (int i = 0; i < MAX_SUBSYS_SECONDARY_BANKS; i++) {
        sp->secondary_banks[i] = -1;
    }
}

// A weapon list of a bank key, bounded by the array, with the item text's
// suffix while it is read. Returns the count stored.
int stuff_bank_list(const ship_class_info *sip, const char *suffix, int *values, int max, int lookup_type)
{
    // The suffix tells a reader of an error message which list was being read. The plain ship name
    // is put back afterwards so that later messages do not carry the suffix of this key.
    ship_set_context(sip, suffix);
    const int count = stuff_int_list(values, max, lookup_type);
    ship_set_context(sip, nullptr);
    return count;
}

// The degrees of an animation key, as radians.
void stuff_anim_angles(vec3d *v)
{
    stuff_vec3d(v);
    // Converts in place: 90 degrees become 90 * 3.14159 / 180, about 1.5708. The animation keys
    // for angle, velocity and acceleration all come through here, so the stored values are in
    // radians.
    v->x = v->x * 3.14159f / 180.0f;
    v->y = v->y * 3.14159f / 180.0f;
    v->z = v->z * 3.14159f / 180.0f;
}

// "$animation:" blocks of one subsystem entry.
void ship_parse_animations(model_subsystem_info *sp)
{
    while (optional_string("$animation:")) {
        char kind[NAME_LENGTH + 1];
        stuff_string(kind, STUFF_NAME, (int)sizeof(kind));
        if (strcasecmp(kind, "triggered") != 0) {
            // "linked" and any other kind add nothing.
            continue;
        }
        triggered_rotation tr;
        // The record is built in a local variable and joins the subsystem only when its keys are
        // complete, so a parse abandoned in between leaves the subsystem's list unchanged. The -1
        // values mark a missing delay, subtype, instance or sound.
        memset(&tr, 0, sizeof(tr));
        tr.reverse_delay = -1;
        tr.subtype = -1;
        tr.instance = -1;
        tr.start_sound = -1;
        tr.loop_sound = -1;
        tr.end_sound = -1;

        char type_name[NAME_LENGTH + 1];
        required_string("$type:");
        stuff_string(type_name, STUFF_NAME, (int)sizeof(type_name));
        tr.type = model_anim_trigger_type_by_name(type_name);
        if (optional_string("+sub_type:")) {
            stuff_int(&tr.subtype);
        }

        // The two branches differ in what the table must supply. An initial position needs only an
        // angle and has no sound or reverse delay; the other kinds must also give delay, velocity
        // and acceleration. In both, a relative angle is demanded when no absolute one is found.
        if (tr.type == ANIM_TRIGGER_INITIAL) {
            if (optional_string("+delay:")) {
                stuff_int(&tr.delay);
            }
            if (optional_string("+absolute_angle:")) {
                tr.absolute = 1;
                stuff_anim_angles(&tr.angle);
            } else {
                required_string("+relative_angle:");
                stuff_anim_angles(&tr.angle);
            }
            if (optional_string("+velocity:")) {
                stuff_anim_angles(&tr.velocity);
            }
            if (optional_string("+acceleration:")) {
                stuff_anim_angles(&tr.acceleration);
            }
            if (optional_string("+time:")) {
                stuff_int(&tr.time);
            }
        } else {
            required_string("+delay:");
            stuff_int(&tr.delay);
            tr.reverse_delay = -1;
            if (optional_string("+reverse_delay:")) {
                stuff_int(&tr.reverse_delay);
            }
            if (optional_string("+absolute_angle:")) {
                tr.absolute = 1;
                stuff_anim_angles(&tr.angle);
            } else {
                required_string("+relative_angle:");
                stuff_anim_angles(&tr.angle);
            }
            required_string("+velocity:");
            stuff_anim_angles(&tr.velocity);
            required_string("+acceleration:");
            stuff_anim_angles(&tr.acceleration);
            if (optional_string("+time:")) {
                stuff_int(&tr.time);
            }
            if (optional_string("$Sound:")) {
                required_string("+Start:");
                stuff_int(&tr.start_sound);
                required_string("+Loop:");
                stuff_int(&tr.loop_sound);
                required_string("+End:");
                stuff_int(&tr.end_sound);
                required_string("+Radius:");
                stuff_float(&tr.sound_radius);
            }
        }
        // Runs after the type, angle, velocity, acceleration and time have been read, and before
        // the copy below, so the stored rotation is the adjusted one.
        model_anim_cap_velocity(&tr);

        const int n = sp->triggered_rotation_count;
        // The array grows by one and the new record goes at the end. For a subsystem that an
        // add-on table changes, the rotations it already has are kept and the new ones follow
        // them. mem_realloc may move the block, so no pointer into it may be held across this
        // call.
        sp->triggered_rotations = (triggered_rotation *)mem_realloc(sp->triggered_rotations,
                                                                    sizeof(triggered_rotation) * (size_t)(n + 1));
        sp->triggered_rotations[n] = tr;
        sp->triggered_rotation_count = n + 1;
    }
}

// The keys of one "$Subsystem:" entry after its first line.
void ship_parse_subsystem_keys(ship_class_info *sip, model_subsystem_info *sp)
{
    float value = 0.0f;
    // The first number is a percentage of the class's hull. A result of 2 means that a number was
    // stored; any result but 0 means that a turn time must follow. With a hull of 400, the entry
    // "50, 4" gives a strength of 200 and a turn rate of about 1.571 radians per second.
    const int found = stuff_float_optional(&value);
    if (found == 2) {
        // max_hull_strength must be final by now, which is why the subsystems are parsed after the
        // hull keys. The result is stored as an absolute strength, so a later table that changes
        // only the hit points does not rescale it.
        sp->max_subsys_strength = value / 100.0f * sip->max_hull_strength;
        sp->type = SUBSYSTEM_UNKNOWN;
    }
    if (found != 0) {
        float turn_time = 0.0f;
        if (stuff_float_optional(&turn_time) != 2) {
            Error("Optional not working");
        }
        // A turn time of 0 or less gives a rate of 0 instead of a division by zero.
        sp->turret_turn_rate = turn_time > 0.0f ? TWO_PI / turn_time : 0.0f;
    }

    if (optional_string("$Armor Type:")) {
        char text[NAME_LENGTH];
        stuff_string(text, STUFF_NAME, (int)sizeof(text));
        sp->armor_type = ship_armor_lookup_prefix(text);
    }
    if (optional_string("$Default PBanks:")) {
        stuff_bank_list(sip, "'s default primary banks", sp->primary_banks, MAX_SUBSYS_PRIMARY_BANKS,
                        WEAPON_LIST_TYPE);
    }
    if (optional_string("$PBank Capacity:")) {
        stuff_bank_list(sip, "'s primary banks capacities", sp->primary_bank_capacity, MAX_SUBSYS_PRIMARY_BANKS,
                        INTEGER_LIST_TYPE);
    }
    if (optional_string("$Default SBanks:")) {
        stuff_bank_list(sip, "'s default secondary banks", sp->secondary_banks, MAX_SUBSYS_SECONDARY_BANKS,
                        WEAPON_LIST_TYPE);
    }
    if (optional_string("$SBank Capacity:")) {
        stuff_bank_list(sip, "'s secondary banks capacities", sp->secondary_bank_capacity,
                        MAX_SUBSYS_SECONDARY_BANKS, INTEGER_LIST_TYPE);
    }
    if (optional_string("$Engine Wash:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        // Cleared first, so an unknown name leaves the subsystem without engine wash. The pointer
        // refers straight to an entry of Engine_wash_types, so the washes have to be read before
        // the ship classes.
        sp->engine_wash = nullptr;
        for (int i = 0; i < Num_engine_wash_types; i++) {
            if (!strcasecmp(Engine_wash_types[(size_t)i].name, name)) {
                sp->engine_wash = &Engine_wash_types[(size_t)i];
                break;
            }
        }
    }
    gamesnd_parse_optional_index("$AliveSnd:", &sp->alive_sound, sip->name);
    gamesnd_parse_optional_index("$DeadSnd:", &sp->dead_sound, sip->name);
    gamesnd_parse_optional_index("$RotationSnd:", &sp->rotation_sound, sip->name);

    sp->awacs_intensity = 0.0f;
    if (optional_string("$AWACS:")) {
        // The radius is looked for only after an intensity was found. The key also raises a flag
        // on the whole class, so other code can tell that some subsystem has this ability without
        // searching the list.
        if (stuff_float_optional(&sp->awacs_intensity) != 0) {
            stuff_float_optional(&sp->awacs_radius);
        }
        sip->flags |= SCF_HAS_AWACS;
    }

    if (optional_string("$Flags:")) {
        stuff_flag_list(&sp->flags, Subsystem_flag_names, (int)(sizeof(Subsystem_flag_names) /
                                                               sizeof(Subsystem_flag_names[0])));
    }
    // An older spelling that still works: it warns and then sets the same bit as "+untargetable".
    // These single-word keys add to whatever "$Flags:" has set.
    if (optional_string("+non-targetable")) {
        Warning("Grammar error in table file.  Please change \"+non-targetable\" to \"+untargetable\".");
        sp->flags |= MSS_UNTARGETABLE;
    }
    if (optional_string("+untargetable")) {
        sp->flags |= MSS_UNTARGETABLE;
    }
    if (optional_string("+carry-no-damage")) {
        sp->flags |= MSS_CARRY_NO_DAMAGE;
    }
    if (optional_string("+use-multiple-guns")) {
        sp->flags |= MSS_USE_MULTIPLE_GUNS;
    }
    if (optional_string("+fire-down-normals")) {
        sp->flags |= MSS_FIRE_DOWN_NORMALS;
    }

    ship_parse_animations(sp);
}

// The "$Subsystem:" entries of one class entry: existing definitions are
// changed in place, new ones collected in added.
void ship_parse_subsystem_entries(ship_class_info *sip, std::vector<model_subsystem_info> &added)
{
    for (;;) {
        // The result is the position of the string found, so 1 means another "$Subsystem:"
        // follows. "#End" or the next "$Name" closes the class entry and is left for the caller's
        // loop.
        if (required_string_3("#End", "$Subsystem:", "$Name") != 1) {
            break;
        }
        required_string("$Subsystem:");
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name), ",");
        // The name is read up to the comma, and this steps over the comma so that the strength can
        // follow. At the end of the text there is nothing to step over, and moving on would leave
        // the buffer.
        if (*parse_ptr != PARSE_EOF_CHAR && *parse_ptr != '\0') {
            parse_ptr++;
        }

        model_subsystem_info *sp = nullptr;
        // Searched from the end, so the last of several definitions with one name is the one
        // changed. New definitions of the current entry wait in added and are not searched: a name
        // used twice in one entry makes two definitions.
        for (int i = sip->subsystem_count - 1; i >= 0; i--) {
            if (!strcasecmp(sip->subsystems[i].subobj_name, name)) {
                sp = &sip->subsystems[i];
                break;
            }
        }
        if (sp) {
            ship_parse_subsystem_keys(sip, sp);
            continue;
        }
        // Definitions the class already has and those waiting in added share one limit, so an
        // add-on table can only use what the earlier tables left free.
        const int total = sip->subsystem_count + (int)added.size();
        if (total < MAX_SHIP_SUBOBJECTS) {
            added.emplace_back();
            subsystem_set_defaults(&added.back(), name);
            // The reference from added.back() stays valid during the call because reading the keys
            // does not grow the vector.
            ship_parse_subsystem_keys(sip, &added.back());
        } else {
            Warning("Number of subsystems for ship entry '%s' (%d) exceeds max of %d; only the first %d will be "
                    "used",
                    sip->name, total, MAX_SHIP_SUBOBJECTS, MAX_SHIP_SUBOBJECTS);
            // Read into a scratch record that is dropped.
            added.emplace_back();
            subsystem_set_defaults(&added.back(), name);
            ship_parse_subsystem_keys(sip, &added.back());
            // The record has to be emptied by hand before it is dropped, since popping it would
            // not free the rotation blocks that its keys may have allocated.
            subsystem_free(&added.back());
            added.pop_back();
        }
    }
}

// The "$Subsystem:" entries that close a class entry.
void ship_parse_subsystems(ship_class_info *sip)
{
    // New definitions are gathered here and joined to the class in a single step at the end. Until
    // then they are owned by this list, whose elements hold raw pointers that the vector itself
    // does not free.
    std::vector<model_subsystem_info> added;
    try {
        ship_parse_subsystem_entries(sip, added);
    } catch (...) {
        // An abandoned parse must not strand what the new records own.
        for (model_subsystem_info &sp : added) {
            subsystem_free(&sp);
        }
        throw;
    }

    if (!added.empty()) {
        const size_t total = (size_t)sip->subsystem_count + added.size();
        // Ownership of the rotation blocks passes to the class with the memcpy, and the vector
        // then drops its plain copies. The array may move, so a pointer to one of the class's
        // definitions taken before this call can no longer be used.
        sip->subsystems = (model_subsystem_info *)mem_realloc(sip->subsystems, sizeof(model_subsystem_info) * total);
        memcpy(&sip->subsystems[sip->subsystem_count], added.data(), sizeof(model_subsystem_info) * added.size());
        sip->subsystem_count = (int)total;
    }
    // Runs for each parsed class entry, even when no definition was added, because existing ones
    // may have gained rotations.
    model_anim_fix_class_timing(sip);
}

// "$Flags:" of a class.
void ship_parse_class_flags(ship_class_info *sip)
{
    char words[MAX_SHIP_FLAG_NAMES][NAME_LENGTH];
    const int count = stuff_string_list(words, MAX_SHIP_FLAG_NAMES);
    for (int i = 0; i < count; i++) {
        const char *word = words[i];
        bool matched = false;

        // Each word is tried twice: as a ship type, through the alias table, and as a flag name.
        // Either match makes it a known word, so a type without a flag of the same name draws no
        // warning.
        const char *type_name = word;
        for (const auto &alias : Ship_type_aliases) {
            if (!strcasecmp(word, alias.word)) {
                type_name = alias.type_name;
            }
        }
        const int type = ship_type_lookup(type_name);
        if (type >= 0) {
            matched = true;
            // The first word that names a type decides. Later words, and later tables that change
            // the class, do not replace it, because ship_type is -1 only until then.
            if (sip->ship_type < 0) {
                sip->ship_type = type;
            }
        }

        // Accepted but sets nothing. The ballistic flag is derived in ship_class_keys_banks from
        // the weapons that the primary banks may carry.
        if (!strcasecmp(word, "ballistic primaries")) {
            Warning("Use of 'ballistic primaries' flag for ship '%s' - this flag is no longer needed.", sip->name);
            matched = true;
        }
        for (const class_flag_name &f : Class_flag_names) {
            if (strcasecmp(word, f.name) != 0) {
                continue;
            }
            matched = true;
            // The one word that takes a bit away: classes start with SCF_COLLIDES set by
            // ship_class_set_defaults. The other words only add bits, so a flag list in an add-on
            // table extends the flags from before.
            if (f.flag == SCF_COLLIDES) {
                sip->flags &= ~SCF_COLLIDES;
            } else {
                sip->flags |= f.flag;
                sip->flags2 |= f.flag2;
            }
        }
        if (!matched) {
            Warning("Bogus string in ship flags: %s\n", word);
        }
    }
    // The two database bits are repeated in flags2. "in tech database" sets both bits in flags and
    // so both copies, while "in tech database multi" sets just the second pair.
    if (sip->flags & SCF_IN_TECH_DATABASE) {
        sip->flags2 |= SCF2_IN_TECH_DATABASE;
    }
    if (sip->flags & SCF_IN_TECH_DATABASE_MULTI) {
        sip->flags2 |= SCF2_IN_TECH_DATABASE_MULTI;
    }
}

// "$Allowed PBanks:" and its sisters: one list per bank of the kind.
void ship_parse_allowed_banks(ship_class_info *sip, const char *key, const char *suffix, int bit, bool primary)
{
    if (!optional_string(key)) {
        return;
    }
    // Both kinds of bank share one table of rows: primary banks from row 0, secondary banks from
    // row MAX_SHIP_PRIMARY_BANKS. The second list of a secondary key thus goes to row
    // MAX_SHIP_PRIMARY_BANKS + 1.
    const int first = primary ? 0 : MAX_SHIP_PRIMARY_BANKS;
    const int bank_max = primary ? MAX_SHIP_PRIMARY_BANKS : MAX_SHIP_SECONDARY_BANKS;
    // One shared buffer for the calls, filled again for each list. Its contents must be used
    // before the next list is read.
    static int list[MAX_WEAPON_TYPES];
    int lists = 0;
    bool warned = false;
    // Lists beyond the last bank are still read, with one warning for the key, so that the parser
    // ends up after them. Their weapons are not stored.
    while (check_for_string("(")) {
        const int count = stuff_bank_list(sip, suffix, list, MAX_WEAPON_TYPES, WEAPON_LIST_TYPE);
        if (lists < bank_max) {
            for (int i = 0; i < count; i++) {
                if (list[i] >= 0 && list[i] < MAX_WEAPON_TYPES) {
                    // The bit is ORed in, so regular and dogfight permission for one weapon can
                    // stand side by side. An add-on table can grant a weapon to a bank this way
                    // but cannot withdraw one.
                    sip->bank_allowed_weapons[first + lists][list[i]] |= bit;
                }
            }
        } else if (!warned) {
            warned = true;
            if (primary) {
                Warning("%s bank-specific loadout for %s exceeds permissible number of primary banks.  Ignoring the "
                        "rest...",
                        key, sip->name);
            } else if (bit == DOGFIGHT_WEAPON) {
                Warning("%s bank-specific loadout for %s exceeds permissible number of secondary banks.  Ignoring the "
                        "rest.",
                        key, sip->name);
            } else {
                Warning("%s bank-specific loadout for %s exceeds permissible number of secondary banks.  Ignoring the "
                        "rest...",
                        key, sip->name);
            }
        }
        lists++;
    }
    // A single list restricts no bank; its weapons reach the class through allowed_weapons. From
    // two lists on, each bank that received one is marked. With 3 lists and a limit of 2 banks,
    // used is 2 and the surplus list marks nothing.
    if (lists > 1) {
        const int used = lists < bank_max ? lists : bank_max;
        for (int b = first; b < first + used; b++) {
            sip->bank_restricted[b] |= bit;
        }
    }
}

// One "$Thruster Particles:" block (the key itself read).
void ship_parse_thruster_particles(ship_class_info *sip)
{
    bool afterburner;
    if (optional_string("$Thruster Particle Bitmap:")) {
        afterburner = false;
    } else if (optional_string("$Afterburner Particle Bitmap:")) {
        afterburner = true;
    } else {
        Error("formatting error in the thruster's particle section for ship %s\n", sip->name);
    }
    // The first key of the block decides which of the two arrays is filled. Each has its own count
    // and the same limit, and blocks from later tables are added after those already present.
    int *count = afterburner ? &sip->afterburner_particle_count : &sip->thruster_particle_count;
    thruster_particle_info scratch;
    thruster_particle_info *tp = &scratch;
    if (*count < MAX_THRUSTER_PARTICLES) {
        tp = afterburner ? &sip->afterburner_particles[*count] : &sip->thruster_particles[*count];
        ++*count;
    } else if (afterburner) {
        Warning("%s has more afterburner thruster particles than the max of %d", sip->name, MAX_THRUSTER_PARTICLES);
    } else {
        Warning("%s has more thruster particles than the max of %d", sip->name, MAX_THRUSTER_PARTICLES);
    }
    // A definition over the limit is still read (and dropped) so that its keys
    // do not derail the rest of the entry.
    thruster_particle_clear(tp);
    stuff_string(tp->bitmap_name, STUFF_NAME, (int)sizeof(tp->bitmap_name));
    required_string("$Min Radius:");
    stuff_float(&tp->min_radius);
    required_string("$Max Radius:");
    stuff_float(&tp->max_radius);
    required_string("$Min created:");
    stuff_int(&tp->count_min);
    required_string("$Max created:");
    stuff_int(&tp->count_max);
    required_string("$Variance:");
    stuff_float(&tp->variance);
}

// One "$Trail:" block (the key itself read).
void ship_parse_contrail(ship_class_info *sip)
{
    trail_info scratch;
    trail_info *ci = &scratch;
    if (sip->contrail_count < MAX_SHIP_CONTRAILS) {
        ci = &sip->contrails[sip->contrail_count++];
    } else {
        Warning("%s has more contrails than the max of %d", sip->name, MAX_SHIP_CONTRAILS);
    }
    // As with particles, a contrail over the limit is read and dropped.
    memset(ci, 0, sizeof(*ci));
    required_string("+Offset:");
    stuff_vec3d(&ci->pt);
    required_string("+Start Width:");
    stuff_float(&ci->w_start);
    required_string("+End Width:");
    stuff_float(&ci->w_end);
    required_string("+Start Alpha:");
    stuff_float(&ci->a_start);
    required_string("+End Alpha:");
    stuff_float(&ci->a_end);
    required_string("+Max Life:");
    stuff_float(&ci->max_life);
    required_string("+Spew Time:");
    // The field called stamp holds the spew time from the table.
    stuff_int(&ci->stamp);
    required_string("+Bitmap:");
    char name[NAME_LENGTH];
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    // The scratch record gets no bitmap, as nobody would keep its handle. The name is read in
    // either case to move the parser past it.
    ci->bitmap = ci == &scratch ? -1 : bm_load(name);
}

// One "$Thruster:" block (the key itself read).
void ship_parse_man_thruster(ship_class_info *sip)
{
    man_thruster scratch;
    man_thruster_clear(&scratch);
    man_thruster *mtp = &scratch;
    int index = -1;
    if (optional_string("+index:")) {
        stuff_int(&index);
    }
    // A given index changes an existing thruster; without one, a new thruster is added. With 3
    // thrusters, "+index: 1" changes the second, while "+index: 3" draws a warning and its keys go
    // to the scratch record.
    if (index >= 0) {
        if (index < sip->maneuver_thruster_count) {
            mtp = &sip->maneuver_thrusters[index];
        } else {
            Warning("Invalid index (%d) specified for maneuvering thruster on ship %s", index, sip->name);
        }
    } else if (sip->maneuver_thruster_count < MAX_MAN_THRUSTERS) {
        mtp = &sip->maneuver_thrusters[sip->maneuver_thruster_count++];
        // Only a new thruster is cleared. One chosen by index keeps each value that the block does
        // not mention.
        man_thruster_clear(mtp);
    } else {
        Warning("Too many maneuvering thrusters on ship '%s'; maximum is %d", sip->name, MAX_MAN_THRUSTERS);
    }

    if (optional_string("+Used for:")) {
        stuff_flag_list(&mtp->use_flags, Man_thruster_use_names,
                        (int)(sizeof(Man_thruster_use_names) / sizeof(Man_thruster_use_names[0])));
    }
    if (optional_string("+Position:")) {
        float v[3] = {0.0f, 0.0f, 0.0f};
        stuff_float_list(v, 3);
        mtp->pos.x = v[0];
        mtp->pos.y = v[1];
        mtp->pos.z = v[2];
    }
    if (optional_string("+Normal:")) {
        float v[3] = {0.0f, 0.0f, 0.0f};
        stuff_float_list(v, 3);
        mtp->norm.x = v[0];
        mtp->norm.y = v[1];
        mtp->norm.z = v[2];
    }
    if (optional_string("+Texture:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        int frames = 0, fps = 0;
        // The name may belong to an animation or a still image. The animation is tried first; when
        // that fails, the bitmap is loaded as one frame at 0 frames per second.
        int handle = bm_load_animation(name, &frames, &fps, 1, CF_TYPE_ANY);
        if (handle < 0) {
            handle = bm_load(name);
            frames = 1;
            fps = 0;
        }
        if (handle >= 0) {
            // A texture replaced through "+index:" must be released, but not when the load
            // returned the handle already held, since the thruster goes on using it. When both
            // loads fail, the old texture stays.
            if (mtp->tex_id >= 0 && mtp->tex_id != handle) {
                bm_release(mtp->tex_id);
            }
            mtp->tex_id = handle;
            mtp->tex_nframes = frames;
            mtp->tex_fps = fps;
        }
    }
    if (optional_string("+Radius:")) {
        stuff_float(&mtp->radius);
    }
    if (optional_string("+Length:")) {
        stuff_float(&mtp->length);
    }
    gamesnd_parse_optional_index("+StartSnd:", &mtp->start_snd, sip->name);
    gamesnd_parse_optional_index("+LoopSnd:", &mtp->loop_snd, sip->name);
    gamesnd_parse_optional_index("+StopSnd:", &mtp->stop_snd, sip->name);

    // No class record holds the scratch thruster, so a texture loaded for it is released here.
    if (mtp == &scratch && scratch.tex_id >= 0) {
        bm_release(scratch.tex_id);
    }
}

// A warp-time key: seconds into whole milliseconds, refused below 1 ms.
void stuff_warp_time(int *field, const char *message, const char *name)
{
    float seconds = 0.0f;
    stuff_float(&seconds);
    const double ms = (double)seconds * 1000.0;
    // Written as a negated comparison so that a value that is not a number is refused too. 3.5
    // seconds become 3500, while 0.0005 seconds are 0.5 ms and refused, leaving the field as it
    // was. Times too long for an int are held at its largest value.
    if (!(ms >= 1.0)) {
        Warning(message, name);
        return;
    }
    *field = ms > 2147483647.0 ? 2147483647 : (int)ms;
}

// The five warp keys of one direction.
void ship_parse_warp_keys(ship_class_info *sip, bool in)
{
    // The keys of the two directions differ just in this word, so "$Warp%s type:" becomes "$Warpin
    // type:" or "$Warpout type:". The fields are then chosen by the same flag.
    const char *const dir = in ? "in" : "out";
    char key[40];
    snprintf(key, sizeof(key), "$Warp%s type:", dir);
    if (optional_string(key)) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        int type = warp_type_lookup(name);
        if (type < 0) {
            if (in) {
                Warning("Invalid warpin type '%s' specified for ship '%s'", name, sip->name);
            } else {
                Warning("Invalid warpout type '%s' specified for ship '%s'", name, sip->name);
            }
            // An unknown type falls back to the default and replaces an earlier setting, unlike
            // the refused speed, time and radius values, which leave the field unchanged.
            type = WT_DEFAULT;
        }
        (in ? sip->warpin_type : sip->warpout_type) = type;
    }
    snprintf(key, sizeof(key), "$Warp%s speed:", dir);
    if (optional_string(key)) {
        float speed = 0.0f;
        stuff_float(&speed);
        if (speed == 0.0f) {
            Warning(in ? "Warp-in speed specified as 0 on ship '%s'; value ignored"
                       : "Warp-out speed specified as 0 on ship '%s'; value ignored",
                    sip->name);
        } else {
            (in ? sip->warpin_speed : sip->warpout_speed) = speed;
        }
    }
    snprintf(key, sizeof(key), "$Warp%s time:", dir);
    if (optional_string(key)) {
        stuff_warp_time(in ? &sip->warpin_time : &sip->warpout_time,
                        in ? "Warp-in time specified as 0 or less on ship '%s'; value ignored"
                           : "Warp-out time specified as 0 or less on ship '%s'; value ignored",
                        sip->name);
    }
    snprintf(key, sizeof(key), "$Warp%s radius:", dir);
    if (optional_string(key)) {
        float radius = 0.0f;
        stuff_float(&radius);
        if (radius <= 0.0f) {
            Warning(in ? "Warp-in radius specified as 0 or less on ship '%s'; value ignored"
                       : "Warp-out radius specified as 0 or less on ship '%s'; value ignored",
                    sip->name);
        } else {
            (in ? sip->warpin_radius : sip->warpout_radius) = radius;
        }
    }
    snprintf(key, sizeof(key), "$Warp%s animation:", dir);
    if (optional_string(key)) {
        // Behind the pointer sizeof would give the pointer's size, so the limit is passed as
        // NAME_LENGTH; both arrays must have room for that many characters.
        char *anim = in ? sip->warpin_anim : sip->warpout_anim;
        stuff_string(anim, STUFF_NAME, NAME_LENGTH);
    }
}

// A thruster bitmap key: the name unless it is "none".
bool stuff_thruster_name(const char *key, char *name)
{
    if (!optional_string(key)) {
        return false;
    }
    stuff_string(name, STUFF_NAME, NAME_LENGTH);
    // "none" counts as no name given: the caller then leaves the field alone, so a new class keeps
    // its species' default. It does not remove a bitmap that was set before. The buffer passed in
    // must hold NAME_LENGTH characters.
    return strcasecmp(name, "none") != 0;
}

// "$TOF file:" and "$TOF target file:": an add-on table replaces a model name
// only with a file that exists.
void stuff_model_name(char *field, bool replace_rule)
{
    char name[NAME_LENGTH];
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    // An empty field takes the name without a search for the file, so a class that an add-on table
    // creates gets its model name even if the file is absent. Only an existing name is protected.
    if (replace_rule && field[0] && !cf_exists_in_search_path(name, CF_TYPE_MODELS)) {
        return;
    }
    engine_strlcpy(field, name, NAME_LENGTH);
}

// Keeps the copy flag only for a class whose name has a suffix and whose base class is already
// known. The base must therefore come earlier in the tables, and the flags must have been read
// before this runs.
void ship_copy_check(ship_class_info *sip)
{
    if (!(sip->flags & SCF_SHIP_COPY)) {
        return;
    }
    char base[NAME_LENGTH];
    SAFE_STRCPY(base, sip->name);
    if (!strip_name_suffix(base)) {
        Warning("Ships %s is a copy, but does not use the ship copy name extension.", sip->name);
        sip->flags &= ~SCF_SHIP_COPY;
        return;
    }
    if (ship_class_lookup_by_name(base) < 0) {
        Warning("Ship %s is a copy, but base ship %s couldn't be found.", sip->name, base);
        sip->flags &= ~SCF_SHIP_COPY;
    }
}

// Names and the texts of the ship screens; the short name defaults to the
// name without blanks.
void ship_class_keys_texts(ship_class_info *sip, bool first_time)
{
    if (optional_string("$Short name:")) {
        stuff_string(sip->short_name, STUFF_NAME, (int)sizeof(sip->short_name));
    } else if (first_time) {
        // "Scout Mk 2" becomes "ScoutMk2". This is done for a new class only, so an add-on table
        // that omits the key does not overwrite a short name given before.
        char *out = sip->short_name;
        for (const char *p = sip->name; *p; p++) {
            if (*p != ' ' && *p != '\t') {
                *out++ = *p;
            }
        }
        *out = '\0';
    }
    if (optional_string("$Species:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        sip->species = species_lookup_name(name);
    }
    if (optional_string("+Type:")) {
        // The text is allocated and belongs to the class record; a new text takes the place of the
        // old one. ship_class_free releases these fields by its own list, so the two places have
        // to agree.
        stuff_string_alloc_replace(&sip->type_text, STUFF_NAME);
    }
    if (optional_string("+Maneuverability:")) {
        stuff_string_alloc_replace(&sip->maneuverability_text, STUFF_NAME);
    }
    if (optional_string("+Armor:")) {
        stuff_string_alloc_replace(&sip->armor_text, STUFF_NAME);
    }
    if (optional_string("+Manufacturer:")) {
        stuff_string_alloc_replace(&sip->manufacturer_text, STUFF_NAME);
    }
    if (optional_string("+Description:")) {
        stuff_string_alloc_replace(&sip->description, STUFF_MULTI_TEXT);
    }
    if (optional_string("+Tech Description:")) {
        stuff_string_alloc_replace(&sip->tech_description, STUFF_MULTI_TEXT);
    }
    if (optional_string("+Length:")) {
        stuff_string_alloc_replace(&sip->length_text, STUFF_NAME);
    }
    if (optional_string("+Gun Mounts:")) {
        stuff_string_alloc_replace(&sip->gun_mounts_text, STUFF_NAME);
    }
    if (optional_string("+Missile Banks:")) {
        stuff_string_alloc_replace(&sip->missile_banks_text, STUFF_NAME);
    }
}

// Models, detail distances, non-darkening colours and spew.
void ship_class_keys_model(ship_class_info *sip, bool modular)
{
    if (optional_string("$TOF file:")) {
        stuff_model_name(sip->model_file, modular);
    }
    if (optional_string("$TOF target file:")) {
        stuff_model_name(sip->target_model_file, modular);
    }
    if (optional_string("$TOF target LOD:")) {
        stuff_int(&sip->target_model_lod);
    }
    if (optional_string("$Detail distance:")) {
        sip->detail_count = stuff_int_list(sip->detail_distances, MAX_SHIP_DETAIL_LEVELS, INTEGER_LIST_TYPE);
    }
    while (optional_string("$ND:")) {
        ubyte rgb[3];
        stuff_ubyte(&rgb[0]);
        stuff_ubyte(&rgb[1]);
        stuff_ubyte(&rgb[2]);
        // Colours over the limit are read and dropped, so the parser stays in step with the table.
        // As the count goes on from its present value, an add-on table adds colours and does not
        // replace them.
        if (sip->nondarkening_count < MAX_NONDARK_COLORS) {
            memcpy(sip->nondarkening_colors[sip->nondarkening_count++], rgb, 3);
        }
    }
    if (optional_string("$Show damage:")) {
        int ignored = 0;
        // The value is read to get past the key and then discarded.
        stuff_boolean_int(&ignored);
    }
    // The second key is looked for only when the first was found, so a heading without "+Max
    // particles:" leaves the limit at its earlier value, which is -1 for a new class.
    if (optional_string("$Impact Spew:") && optional_string("+Max particles:")) {
        stuff_int(&sip->impact_spew_max);
    }
    if (optional_string("$Damage Spew:") && optional_string("+Max particles:")) {
        stuff_int(&sip->damage_spew_max);
    }
}

void ship_class_keys_flight(ship_class_info *sip)
{
    if (optional_string("$Density:")) {
        stuff_float(&sip->density);
    }
    if (optional_string("$Damp:")) {
        stuff_float(&sip->damp);
    }
    if (optional_string("$Rotdamp:")) {
        stuff_float(&sip->rotdamp);
    }
    if (optional_string("$Max Velocity:")) {
        stuff_vec3d(&sip->max_velocity);
    }
    // Recomputed on each pass, whether or not the key was present, so it cannot drift from
    // max_velocity. A velocity of (30, 0, 40) gives a speed of 50.
    sip->max_speed = vec3d_mag(&sip->max_velocity);
    if (optional_string("$Rotation Time:")) {
        stuff_vec3d(&sip->rotation_time);
        // A full turn in no time would be an endless rate (NaN positions
        // within seconds): such an axis does not turn at all.
        float *times[3] = {&sip->rotation_time.x, &sip->rotation_time.y, &sip->rotation_time.z};
        float *rates[3] = {&sip->max_rotation_velocity.x, &sip->max_rotation_velocity.y,
                           &sip->max_rotation_velocity.z};
        static const char *const axis_names[3] = {"pitch", "heading", "bank"};
        // Each axis is judged by itself: times of 4, 0 and 2 give rates of about 1.571, 0 and
        // 3.142 radians per second, with a warning for the second axis. The negated test also
        // catches values that are not numbers.
        for (int a = 0; a < 3; a++) {
            if (!(*times[a] > 0.0f)) {
                Warning("Ship class '%s': $Rotation Time: of %g for %s is not above 0; that axis will not turn",
                        sip->name, (double)*times[a], axis_names[a]);
                *times[a] = 0.0f;
                *rates[a] = 0.0f;
            } else {
                *rates[a] = TWO_PI / *times[a];
            }
        }
        // The AI's turn time: the mean of the turning pitch and bank axes (0,
        // no turn, when neither turns).
        const int turning = (sip->rotation_time.x > 0.0f ? 1 : 0) + (sip->rotation_time.y > 0.0f ? 1 : 0);
        // The sum is divided by the number of turning axes only. Times of 3 and 5 give 4; when the
        // second was refused and set to 0, the result is 3 and not 1.5.
        sip->mean_rotation_time = turning ? (sip->rotation_time.x + sip->rotation_time.y) / (float)turning : 0.0f;
    }
    if (optional_string("$Rear Velocity:")) {
        stuff_float(&sip->max_rear_velocity);
    }
    if (optional_string("$Forward accel:")) {
        stuff_float(&sip->forward_accel);
    }
    if (optional_string("$Forward decel:")) {
        stuff_float(&sip->forward_decel);
    }
    if (optional_string("$Slide accel:")) {
        stuff_float(&sip->slide_accel);
    }
    if (optional_string("$Slide decel:")) {
        stuff_float(&sip->slide_decel);
    }
    if (optional_string("$Glide:")) {
        stuff_boolean(&sip->can_glide);
    }
}

void ship_class_keys_warps(ship_class_info *sip)
{
    ship_parse_warp_keys(sip, true);
    ship_parse_warp_keys(sip, false);
    if (optional_string("$Player warpout speed:")) {
        float speed = 0.0f;
        stuff_float(&speed);
        // Zero is refused here as it is for the two warp speeds, and the earlier value stays.
        if (speed == 0.0f) {
            Warning("Player warp-out speed cannot be 0; value ignored.");
        } else {
            sip->player_warpout_speed = speed;
        }
    }
}

// The death explosion and its shockwave.
void ship_class_keys_explosion(ship_class_info *sip)
{
    if (optional_string("$Expl inner rad:")) {
        stuff_float(&sip->shockwave.inner_radius);
    }
    if (optional_string("$Expl outer rad:")) {
        stuff_float(&sip->shockwave.outer_radius);
    }
    if (optional_string("$Expl damage:")) {
        stuff_float(&sip->shockwave.damage);
    }
    if (optional_string("$Expl blast:")) {
        stuff_float(&sip->shockwave.blast);
    }
    if (optional_string("$Expl Propagates:")) {
        stuff_boolean_int(&sip->explosion_propagates);
    }
    if (optional_string("$Shockwave Damage Type:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        // The shockwave keeps a number for the damage type; the name itself is not stored in the
        // class.
        sip->shockwave.damage_type = ship_damage_type_add(name);
    }
    if (optional_string("$Shockwave Speed:")) {
        stuff_float(&sip->shockwave.speed);
    }
    if (optional_string("$Shockwave Count:")) {
        stuff_int(&sip->shockwave_count);
    }
    if (optional_string("$Shockwave model:")) {
        stuff_string(sip->shockwave.model_name, STUFF_NAME, (int)sizeof(sip->shockwave.model_name));
    }
    if (optional_string("$Shockwave name:")) {
        stuff_string(sip->shockwave.name, STUFF_NAME, (int)sizeof(sip->shockwave.name));
    }
    if (optional_string("$Weapon Model Draw Distance:")) {
        stuff_float(&sip->weapon_model_draw_distance);
    }
}

// Weapon banks: what each may carry, the defaults and their capacities.
void ship_class_keys_banks(ship_class_info *sip)
{
    // The regular and dogfight lists fill the same rows of bank_allowed_weapons and differ only in
    // the bit they set.
    ship_parse_allowed_banks(sip, "$Allowed PBanks:", "'s primary banks", REGULAR_WEAPON, true);
    ship_parse_allowed_banks(sip, "$Allowed Dogfight PBanks:", "'s primary dogfight banks", DOGFIGHT_WEAPON, true);
    if (optional_string("$Default PBanks:")) {
        // Read whole (bounded) so that too many banks can be told apart from
        // a list cut at the bank count.
        static int banks[MAX_WEAPON_TYPES];
        const int count = stuff_bank_list(sip, "'s default primary banks", banks, MAX_WEAPON_TYPES, WEAPON_LIST_TYPE);
        for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
            sip->primary_bank_weapons[i] = i < count ? banks[i] : -1;
        }
        // The full length of the list is stored even when it exceeds the array, so that
        // ship_class_keys_hull can report it. Code that walks the banks by this count therefore
        // has to stop at MAX_SHIP_PRIMARY_BANKS as well, as the page-in and the capacity check do.
        sip->primary_bank_count = count;
    }
    if (optional_string("$PBank Capacity:")) {
        const int count = stuff_bank_list(sip, "'s default primary banks' ammo", sip->primary_bank_capacity,
                                          MAX_SHIP_PRIMARY_BANKS, INTEGER_LIST_TYPE);
        // A difference only draws a warning. Capacities the list did not give keep the value they
        // had, which is 0 for a new class.
        if (count != sip->primary_bank_count) {
            Warning("Primary bank capacities have not been completely specified for ship class %s... fix this!!",
                    sip->name);
        }
    }
    if (optional_string("$Show Primary Models:")) {
        stuff_bool_list(sip->draw_primary_models, MAX_SHIP_PRIMARY_BANKS);
        sip->draw_weapon_models = 1;
    }
    ship_parse_allowed_banks(sip, "$Allowed SBanks:", "'s secondary banks", REGULAR_WEAPON, false);
    ship_parse_allowed_banks(sip, "$Allowed Dogfight SBanks:", "'s secondary dogfight banks", DOGFIGHT_WEAPON, false);
    if (optional_string("$Default SBanks:")) {
        const int count = stuff_bank_list(sip, "'s default secondary banks", sip->secondary_bank_weapons,
                                          MAX_SHIP_SECONDARY_BANKS, WEAPON_LIST_TYPE);
        sip->secondary_bank_count = count;
        for (int i = 0; i < count; i++) {
            if (sip->secondary_bank_weapons[i] < 0) {
                Warning("%s has no secondary weapons, this cannot be!", sip->name);
            }
        }
        // Required directly after the default secondary banks, while primary capacities are an
        // optional key of their own. An add-on table that restates the banks must restate the
        // capacities too.
        required_string("$SBank Capacity:");
        const int caps = stuff_bank_list(sip, "'s secondary banks capacities", sip->secondary_bank_capacity,
                                         MAX_SHIP_SECONDARY_BANKS, INTEGER_LIST_TYPE);
        if (caps != sip->secondary_bank_count) {
            Warning("Secondary bank capacities have not been completely specified for ship class %s... fix this!!",
                    sip->name);
        }
    }
    if (optional_string("$Show Secondary Models:")) {
        stuff_bool_list(sip->draw_secondary_models, MAX_SHIP_SECONDARY_BANKS);
        sip->draw_weapon_models = 1;
    }
    // Builds the class-wide permission for each weapon from the bank rows. A weapon that is
    // regular in one bank and dogfight in another ends up with both bits. Old bits stay, as the
    // result is ORed in.
    for (int b = 0; b < MAX_SHIP_BANKS; b++) {
        for (int w = 0; w < MAX_WEAPON_TYPES; w++) {
            const int bits = sip->bank_allowed_weapons[b][w] & (REGULAR_WEAPON | DOGFIGHT_WEAPON);
            sip->allowed_weapons[w] |= bits;
            // Any permitted ballistic weapon in a primary bank, regular or dogfight, makes this a
            // ballistic class; secondary rows are ignored. The weapon classes must be loaded by
            // now, since their flags are read here.
            if (bits && b < MAX_SHIP_PRIMARY_BANKS && w < Num_weapon_types &&
                (Weapon_classes[w].flags2 & WCF2_BALLISTIC)) {
                sip->flags |= SCF_BALLISTIC_PRIMARIES;
            }
        }
    }
}

// Shields, energy, hull, repair, armour and the flags.
void ship_class_keys_hull(ship_class_info *sip, bool first_time)
{
    if (optional_string("$Shields:")) {
        stuff_float(&sip->max_shield_strength);
    }
    if (optional_string("$Shield Color:")) {
        stuff_ubyte(&sip->shield_color[0]);
        stuff_ubyte(&sip->shield_color[1]);
        stuff_ubyte(&sip->shield_color[2]);
    }
    if (optional_string("$Power Output:")) {
        stuff_float(&sip->power_output);
    }
    if (optional_string("$Max Oclk Speed:")) {
        stuff_float(&sip->max_overclock_speed);
    } else if (first_time) {
        // Depends on max_velocity, so the flight keys come first: a forward speed of 70 gives 105.
        // The value is fixed when the class is created; an add-on table that changes only the
        // velocity leaves it alone.
        sip->max_overclock_speed = 1.5f * sip->max_velocity.z;
    }
    if (optional_string("$Max Weapon Eng:")) {
        stuff_float(&sip->max_weapon_energy);
    }
    if (optional_string("$Hitpoints:")) {
        stuff_float(&sip->max_hull_strength);
        if (sip->max_hull_strength < 0.0f) {
            Warning("Max hull strength on ship %s cannot be less than 0.  Defaulting to 100.\n", sip->name);
            sip->max_hull_strength = 100.0f;
        }
    }
    const char *const repair_keys[] = {"$Hull Repair Rate:", "$Subsystem Repair Rate:"};
    float *const repair_fields[] = {&sip->hull_repair_rate, &sip->subsystem_repair_rate};
    for (int i = 0; i < 2; i++) {
        if (optional_string(repair_keys[i])) {
            float rate = 0.0f;
            stuff_float(&rate);
            // The table gives percent and the field holds a fraction: 5 becomes 0.05, and 250
            // becomes 2.5 and is cut to 1. The range kept is -1 to 1, so the default subsystem
            // rate of -2 can still be told from a value given in a table.
            rate *= 0.01f;
            if (rate > 1.0f) {
                rate = 1.0f;
            } else if (rate < -1.0f) {
                rate = -1.0f;
            }
            *repair_fields[i] = rate;
        }
    }
    if (optional_string("$Armor Type:")) {
        char text[NAME_LENGTH];
        stuff_string(text, STUFF_NAME, (int)sizeof(text));
        sip->armor_type = ship_armor_lookup_prefix(text);
        if (sip->armor_type < 0) {
            Warning("Invalid armor name %s specified in ship class %s", text, sip->name);
        }
    }
    if (optional_string("$Flags:")) {
        ship_parse_class_flags(sip);
    }
    // Checked on each pass through the keys, against the unclipped count that
    // ship_class_keys_banks stored.
    if (sip->primary_bank_count > MAX_SHIP_PRIMARY_BANKS) {
        Error("Sship %s has too many primary banks (%d).  Maximum for ships is currently %d.\n", sip->name,
              sip->primary_bank_count, MAX_SHIP_PRIMARY_BANKS);
    }
}

// AI class, afterburner and its trails.
void ship_class_keys_ai_and_afterburner(ship_class_info *sip)
{
    if (optional_string("$AI Class:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        sip->ai_class = string_lookup(name, Ai_class_names, Num_ai_classes, "AI class names", 1);
    }
    if (optional_string("$Afterburner:")) {
        ubyte on = 0;
        stuff_boolean(&on);
        // The "+Aburn" keys are looked for only after a yes. A no leaves the flag and the
        // afterburner values as they were, so it does not take away an afterburner that an earlier
        // table gave.
        if (on) {
            sip->flags |= SCF_AFTERBURNER;
            if (optional_string("+Aburn Max Vel:")) {
                stuff_vec3d(&sip->afterburner_max_velocity);
            }
            if (optional_string("+Aburn For accel:")) {
                stuff_float(&sip->afterburner_forward_accel);
            }
            if (optional_string("+Aburn Fuel:")) {
                stuff_float(&sip->afterburner_fuel);
            }
            if (optional_string("+Aburn Burn Rate:")) {
                stuff_float(&sip->afterburner_burn_rate);
            }
            if (optional_string("+Aburn Rec Rate:")) {
                stuff_float(&sip->afterburner_recover_rate);
            }
        }
    }
    if (optional_string("$Trails:")) {
        sip->has_afterburner_trails = 1;
        // Serves the warning alone: a "$Trails:" heading without properties still turns the trails
        // on, with the widths, alpha and life already in the record.
        bool any = false;
        if (optional_string("+Bitmap:")) {
            any = true;
            stuff_string(sip->afterburner_trail_bitmap_name, STUFF_NAME,
                         (int)sizeof(sip->afterburner_trail_bitmap_name));
            sip->afterburner_trail_bitmap = bm_load(sip->afterburner_trail_bitmap_name);
        }
        if (optional_string("+Width:")) {
            any = true;
            stuff_float(&sip->afterburner_trail_width);
        }
        if (optional_string("+Alpha:")) {
            any = true;
            stuff_float(&sip->afterburner_trail_alpha);
        }
        if (optional_string("+Life:")) {
            any = true;
            stuff_float(&sip->afterburner_trail_life);
        }
        if (!any) {
            Warning("Ship %s entry has $Trails field specified, but no properties given.", sip->name);
        }
    }
}

// Countermeasures, scan time and the engine sound.
void ship_class_keys_countermeasures(ship_class_info *sip)
{
    if (optional_string("$Countermeasure type:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        const int cm = weapon_class_lookup_by_name(name);
        // An unknown weapon or a beam is refused with a warning, and the class keeps the
        // countermeasure it had, which for a new class is the game's default.
        if (cm < 0) {
            Warning("Could not find weapon type '%s' to use as countermeasure on ship class '%s'", name, sip->name);
        } else if (Weapon_classes[cm].flags & WCF_BEAM) {
            Warning("Attempt made to set a beam weapon as a countermeasure on ship class '%s'", sip->name);
        } else {
            sip->countermeasure_type = cm;
        }
    }
    if (optional_string("$Countermeasures:")) {
        stuff_int(&sip->countermeasure_count);
    }
    if (optional_string("$Scan time:")) {
        stuff_int(&sip->scan_time);
    }
    gamesnd_parse_optional_index("$EngineSnd:", &sip->engine_sound, sip->name);
}

// Views and icons of the ship screens, and the score.
void ship_class_keys_views(ship_class_info *sip, int index, bool first_time)
{
    if (optional_string("$Closeup_pos:")) {
        stuff_vec3d(&sip->closeup_position);
    } else if (first_time && sip->model_file[0]) {
        // The model is loaded just to measure it and unloaded again at the end of this branch, so
        // model_num stays unset. With a box from -12 to 8 along z, the larger distance is 12 and
        // the camera is placed at z = -24.
        const int model = model_load(sip->model_file);
        const loaded_model *pm = model >= 0 ? model_get_polymodel(model) : nullptr;
        if (pm) {
            const float zmin = fabsf(pm->box_min.z);
            const float zmax = fabsf(pm->box_max.z);
            sip->closeup_position.z = -2.0f * (zmin > zmax ? zmin : zmax);
        }
        if (model >= 0) {
            model_unload(model);
        }
    }
    if (optional_string("$Closeup_zoom:")) {
        stuff_float(&sip->closeup_zoom);
    }
    if (optional_string("$Topdown offset:")) {
        stuff_vec3d(&sip->topdown_offset);
        sip->has_topdown_offset = 1;
    }
    if (optional_string("$Shield_icon:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        // The icon is filed under the class's index in the HUD's own list, which is why this
        // function needs the index besides the record. ship_close clears that list together with
        // the classes.
        hud_shield_register_icon(index, name);
    }
    if (optional_string("$Ship_icon:")) {
        stuff_string(sip->ship_icon, STUFF_NAME, (int)sizeof(sip->ship_icon));
    }
    if (optional_string("$Ship_anim:")) {
        stuff_string(sip->ship_anim, STUFF_NAME, (int)sizeof(sip->ship_anim));
    }
    if (optional_string("$Ship_overhead:")) {
        stuff_string(sip->ship_overhead, STUFF_NAME, (int)sizeof(sip->ship_overhead));
    }
    if (optional_string("$Score:")) {
        stuff_int(&sip->score);
    }
}

// Thruster looks: the species' defaults for a new class, then the keys.
void ship_class_keys_thrusters(ship_class_info *sip, bool first_time)
{
    if (first_time && sip->species >= 0 && sip->species < (int)Species.size()) {
        // A class whose species is unknown keeps empty references.
        // The class's glow animation ("$Thruster Bitmap 1") defaults to the
        // species' glow animation; the flames themselves always come from
        // the species. The secondary and tertiary glows follow likewise.
        const species_info &sp = Species[(size_t)sip->species];
        // Only the file names are taken over here; the bitmaps are loaded at page-in. An add-on
        // table skips this block, so it cannot reset names that an earlier table chose.
        generic_anim_init(&sip->thruster_flame, sp.thruster_glow_normal.filename);
        generic_anim_init(&sip->thruster_flame_afterburner, sp.thruster_glow_afterburn.filename);
        generic_bitmap_init(&sip->thruster_glow, sp.thruster_sec_normal.filename);
        generic_bitmap_init(&sip->thruster_glow_afterburner, sp.thruster_sec_afterburn.filename);
        generic_bitmap_init(&sip->thruster_secondary_glow, sp.thruster_ter_normal.filename);
        generic_bitmap_init(&sip->thruster_secondary_glow_afterburner, sp.thruster_ter_afterburn.filename);
    }
    char name[NAME_LENGTH];
    if (stuff_thruster_name("$Thruster Bitmap 1:", name)) {
        generic_anim_init(&sip->thruster_flame, name);
    }
    if (stuff_thruster_name("$Thruster Bitmap 1a:", name)) {
        generic_anim_init(&sip->thruster_flame_afterburner, name);
    }
    if (optional_string("$Thruster01 Radius factor:")) {
        stuff_float(&sip->thruster01_radius_factor);
    }
    if (stuff_thruster_name("$Thruster Bitmap 2:", name)) {
        generic_bitmap_init(&sip->thruster_glow, name);
    }
    if (stuff_thruster_name("$Thruster Bitmap 2a:", name)) {
        generic_bitmap_init(&sip->thruster_glow_afterburner, name);
    }
    if (optional_string("$Thruster02 Radius factor:")) {
        stuff_float(&sip->thruster02_radius_factor);
    }
    if (optional_string("$Thruster01 Length factor:")) {
        // The old key still sets the value. The correct key below writes the same field, so it
        // wins when both are present.
        stuff_float(&sip->thruster_glow_length_factor);
        Warning("Deprecated spelling: \"$Thruster01 Length factor:\".  Use \"$Thruster02 Length factor:\" "
                "instead.");
    }
    if (optional_string("$Thruster02 Length factor:")) {
        stuff_float(&sip->thruster_glow_length_factor);
    }
    if (stuff_thruster_name("$Thruster Bitmap 3:", name)) {
        generic_bitmap_init(&sip->thruster_secondary_glow, name);
    }
    if (stuff_thruster_name("$Thruster Bitmap 3a:", name)) {
        generic_bitmap_init(&sip->thruster_secondary_glow_afterburner, name);
    }
    if (optional_string("$Thruster03 Radius factor:")) {
        stuff_float(&sip->thruster03_radius_factor);
    }
    while (optional_string("$Thruster Particles:")) {
        ship_parse_thruster_particles(sip);
    }
}

void ship_class_keys_stealth_and_decals(ship_class_info *sip, bool first_time)
{
    // The key with the colon is tried first because the shorter one is its beginning. Both forms
    // set the same flag, and the second also warns.
    if (optional_string("$Stealth:")) {
        sip->flags |= SCF_STEALTH;
    } else if (optional_string("$Stealth")) {
        Warning("Ship %s is missing the colon after \"$Stealth\". Note that you may also use the ship flag "
                "\"stealth\".",
                sip->name);
        sip->flags |= SCF_STEALTH;
    }
    if (optional_string("$max decals:")) {
        stuff_int(&sip->max_decals);
    } else if (first_time) {
        // Depends on the flags read by ship_class_keys_hull, so this group has to run after it.
        // The small craft are tested first: a fighter that also carries the AWACS flag gets 50 and
        // not 100. A class with none of the listed flags gets 300.
        if (sip->flags & (SCF_SUPPORT | SCF_FIGHTER | SCF_BOMBER | SCF_ESCAPEPOD)) {
            sip->max_decals = 50;
        } else if (sip->flags &
                   (SCF_CRUISER | SCF_FREIGHTER | SCF_TRANSPORT | SCF_CORVETTE | SCF_GAS_MINER | SCF_AWACS)) {
            sip->max_decals = 100;
        } else {
            sip->max_decals = 300;
        }
    }
}

// The class keys after "$Name:", in their fixed order.
void ship_parse_class_keys(ship_class_info *sip, int index, bool first_time)
{
    // Several groups rely on earlier ones: the default overclock speed needs the maximum velocity,
    // the default thruster art needs the species, the bank count check needs the banks, and the
    // decal limit needs the flags. The subsystems come late because their strengths are shares of
    // the hull.
    ship_class_keys_texts(sip, first_time);
    ship_class_keys_model(sip, parse_modular_table_flag != 0);
    ship_class_keys_flight(sip);
    ship_class_keys_warps(sip);
    ship_class_keys_explosion(sip);
    ship_class_keys_banks(sip);
    ship_class_keys_hull(sip, first_time);
    ship_class_keys_ai_and_afterburner(sip);
    ship_class_keys_countermeasures(sip);
    ship_class_keys_views(sip, index, first_time);
    ship_class_keys_thrusters(sip, first_time);
    ship_class_keys_stealth_and_decals(sip, first_time);
    while (optional_string("$Trail:")) {
        ship_parse_contrail(sip);
    }
    while (optional_string("$Thruster:")) {
        ship_parse_man_thruster(sip);
    }
    ship_parse_subsystems(sip);
    // Needs the flags and the class's name, and looks among the classes read so far. The item text
    // is cleared only afterwards, so its warnings still name the ship.
    ship_copy_check(sip);
    parse_set_error_context(nullptr);
}

// Skips the rest of an entry that is not read.
int ship_skip_entry()
{
    // Stops at the next "$Name:" or "#End", the two strings that the loop in ship_parse_table
    // expects. The -1 is passed on as the result of ship_parse_class, meaning that nothing was
    // read.
    skip_to_start_of_string_either("$Name:", "#End");
    return -1;
}

}  // namespace

// Puts a class slot into its starting state. Fields whose 0 would be a real handle, index or type
// are set to -1 after the record is zeroed, and a new field of that sort needs a line here. An
// index outside the array is ignored.
void ship_class_set_defaults(int index)
{
    if (index < 0 || index >= MAX_SHIP_CLASSES) {
        return;
    }
    ship_class_info *sip = &Ship_classes[index];
    // Must come before the memset, which would otherwise wipe out the pointers to texts and
    // subsystems that the slot still owns from an earlier load.
    ship_class_free(sip);
    memset(sip, 0, sizeof(*sip));
    sip->ship_type = -1;
    sip->detail_count = 1;
    sip->model_num = -1;
    sip->target_model_num = -1;
    sip->target_model_lod = -1;
    sip->density = 1.0f;
    sip->flags = SCF_COLLIDES;
    sip->shockwave_count = 1;
    sip->impact_spew_max = -1;
    sip->damage_spew_max = -1;
    // Taken over as it stands at this moment, so the default countermeasure class must be known
    // before the ship tables are read.
    sip->countermeasure_type = Default_countermeasure_class;
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sip->primary_bank_weapons[i] = -1;
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sip->secondary_bank_weapons[i] = -1;
    }
    sip->max_hull_strength = 100.0f;
    // Lies outside the -1 to 1 range that the table key can produce, so it marks a class for which
    // no rate was given.
    sip->subsystem_repair_rate = -2.0f;
    sip->engine_sound = -1;
    sip->closeup_zoom = 0.5f;
    sip->shield_icon = -1;
    sip->scan_time = 2000;
    sip->shield_color[0] = sip->shield_color[1] = sip->shield_color[2] = 255;
    sip->afterburner_trail_bitmap = -1;
    sip->afterburner_trail_width = 1.0f;
    sip->afterburner_trail_alpha = 1.0f;
    sip->afterburner_trail_life = 5.0f;
    for (int i = 0; i < MAX_THRUSTER_PARTICLES; i++) {
        thruster_particle_clear(&sip->thruster_particles[i]);
        thruster_particle_clear(&sip->afterburner_particles[i]);
    }
    generic_anim_init(&sip->thruster_flame);
    generic_anim_init(&sip->thruster_flame_afterburner);
    generic_bitmap_init(&sip->thruster_glow);
    generic_bitmap_init(&sip->thruster_glow_afterburner);
    generic_bitmap_init(&sip->thruster_secondary_glow);
    generic_bitmap_init(&sip->thruster_secondary_glow_afterburner);
    sip->thruster01_radius_factor = 1.0f;
    sip->thruster02_radius_factor = 1.0f;
    sip->thruster03_radius_factor = 1.0f;
    sip->thruster_glow_length_factor = 1.0f;
    sip->weapon_model_draw_distance = 200.0f;
    sip->armor_type = -1;
    for (int i = 0; i < MAX_SHIP_CONTRAILS; i++) {
        sip->contrails[i].bitmap = -1;
    }
}

// Reads one class entry and returns 0, or returns -1 after skipping it. A known name is an error
// in the main table and a change in an add-on table. An unknown name makes a new class unless
// "+nocreate" says otherwise or the array is full.
int ship_parse_class(int modular)
{
    char fname[NAME_LENGTH];
    required_string("$Name:");
    stuff_string(fname, STUFF_NAME, (int)sizeof(fname));

    bool nocreate = false;
    if (optional_string("+nocreate")) {
        // The word means something only in an add-on table, where it limits the entry to changing
        // a class that exists. In the main table it is warned about and ignored.
        if (!modular) {
            Warning("+nocreate flag used for ship in non-modular table");
        } else {
            nocreate = true;
        }
    }
    {
        char context[PARSE_CONTEXT_SIZE];
        snprintf(context, sizeof(context), "\nin ship: %s", fname);
        parse_set_error_context(context);
    }
    // A leading '@' is removed before the lookup, so "@Scout" and "Scout" name the same class.
    if (fname[0] == '@') {
        drop_first_char(fname);
    }

    // The lookup also accepts the other way of writing a suffix, so an add-on entry for "Scout
    // (Fast)" changes a class stored as "Scout#Fast" and does not create a second one.
    int index = ship_class_lookup_by_name(fname);
    bool first_time = false;
    if (index < 0) {
        if (modular && nocreate) {
            return ship_skip_entry();
        }
        if (Num_ship_classes >= MAX_SHIP_CLASSES) {
            Warning("Too many ship classes before '%s'; maximum is %d, so only the first %d will be used", fname,
                    MAX_SHIP_CLASSES, MAX_SHIP_CLASSES);
            return ship_skip_entry();
        }
        index = Num_ship_classes;
        ship_class_set_defaults(index);
        SAFE_STRCPY(Ship_classes[index].name, fname);
        // Counted before its keys are read, so lookups made while the keys are parsed can already
        // find the class. The defaults and the name must therefore be in place first.
        Num_ship_classes++;
        first_time = true;
    } else if (!modular) {
        Warning("Error:  Ship name %s already exists in %s.  All ship class names must be unique.", fname,
                Ship_parse_filename);
        return ship_skip_entry();
    }

    ship_parse_class_keys(&Ship_classes[index], index, first_time);
    return 0;
}

void ship_parse_engine_wash(int modular)
{
    char name[NAME_LENGTH];
    required_string("$Name:");
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    bool nocreate = false;
    if (optional_string("+nocreate")) {
        if (!modular) {
            Warning("+nocreate flag used for engine wash in non-modular table");
        } else {
            nocreate = true;
        }
    }

    engine_wash_info *ewp = nullptr;
    for (int i = 0; i < Num_engine_wash_types; i++) {
        if (!strcasecmp(Engine_wash_types[(size_t)i].name, name)) {
            ewp = &Engine_wash_types[(size_t)i];
            break;
        }
    }
    // The main table may not define a name twice; an add-on table uses the same entry to change
    // it. In that case the values whose keys are missing stay as they are.
    if (ewp && !modular) {
        Error("Error:  Engine wash %s already exists.  All engine wash names must be unique.", name);
    }
    if (!ewp) {
        if (modular && nocreate) {
            skip_to_start_of_string_either("$Name:", "#End");
            return;
        }
        // Slots past the count are kept from an earlier run and reused, so
        // no pointer into the list ever moves.
        if ((size_t)Num_engine_wash_types >= Engine_wash_types.size()) {
            Engine_wash_types.emplace_back();
        }
        ewp = &Engine_wash_types[(size_t)Num_engine_wash_types++];
        // A reused slot still holds the wash of an earlier load, so it is cleared and given the
        // full set of defaults before the keys are read.
        memset(ewp, 0, sizeof(*ewp));
        SAFE_STRCPY(ewp->name, name);
        // Already in radians: a tenth of pi, which is 18 degrees.
        ewp->angle = 3.14159265f / 10.0f;
        ewp->radius_mult = 1.0f;
        ewp->length = 500.0f;
        ewp->intensity = 1.0f;
    }

    if (optional_string("$Angle:")) {
        stuff_float(&ewp->angle);
        // The table gives degrees, so the factor belongs inside this block; outside it would
        // shrink the default or an earlier value again. An angle of 20 becomes about 0.349.
        ewp->angle *= 0.0174533f;
    }
    if (optional_string("$Radius Mult:")) {
        stuff_float(&ewp->radius_mult);
    }
    if (optional_string("$Length:")) {
        stuff_float(&ewp->length);
    }
    if (optional_string("$Intensity:")) {
        stuff_float(&ewp->intensity);
    }
}

// Reads the main table or one add-on table; parse_modular_table_flag tells the entry parsers which
// it is. The washes come before the classes because a subsystem looks its wash up by name. The
// checks after the sections run once per table and cover the classes of all tables read so far.
void ship_parse_table(const char *filename)
{
    // Kept in a file-wide buffer because ship_init_tables needs the name after a parse was
    // abandoned and this function has been left.
    SAFE_STRCPY(Ship_parse_filename, filename);
    lcl_externalization_open();
    read_file_text(filename, CF_TYPE_TABLES);
    reset_parse();

    if (optional_string("#Default Player Ship")) {
        required_string("$Name:");
        stuff_string(Default_player_ship, STUFF_NAME, (int)sizeof(Default_player_ship));
        required_string("#End");
    }
    if (optional_string("#Engine Wash Info")) {
        while (required_string_either("#End", "$Name:")) {
            ship_parse_engine_wash(parse_modular_table_flag);
        }
        required_string("#End");
    }
    if (optional_string("#Ship Classes")) {
        while (required_string_either("#End", "$Name:")) {
            ship_parse_class(parse_modular_table_flag);
        }
        required_string("#End");
    }

    if (!Default_player_ship[0] && Num_ship_classes > 0) {
        int pick = -1;
        // The loops stop once pick is set: first the earliest class flagged as the default player
        // ship, then the earliest one a player may fly, else class 0. As this runs only while the
        // name is empty, a default flag in a later table does not change the choice.
        for (int i = 0; i < Num_ship_classes && pick < 0; i++) {
            if (Ship_classes[i].flags & SCF_DEFAULT_PLAYER_SHIP) {
                pick = i;
            }
        }
        for (int i = 0; i < Num_ship_classes && pick < 0; i++) {
            if (Ship_classes[i].flags & SCF_PLAYER_SHIP) {
                pick = i;
            }
        }
        SAFE_STRCPY(Default_player_ship, Ship_classes[pick < 0 ? 0 : pick].name);
    }

    for (int i = 0; i < Num_ship_classes; i++) {
        ship_class_info *sip = &Ship_classes[i];
        if (sip->primary_bank_count <= 0) {
            continue;
        }
        // The count may be larger than the array, as the full length of the default list is
        // stored, so the walk over the capacities is limited here.
        const int banks = sip->primary_bank_count < MAX_SHIP_PRIMARY_BANKS ? sip->primary_bank_count
                                                                           : MAX_SHIP_PRIMARY_BANKS;
        bool any = false;
        for (int b = 0; b < banks; b++) {
            any = any || sip->primary_bank_capacity[b] > 0;
        }
        // Brings capacities and the ballistic flag into agreement: no ballistic weapon allowed
        // means a capacity of 0, and a ballistic class without capacities gets 1 per bank. After
        // either correction both tests fail for the class, so the next table does not bring the
        // same warning again.
        if (any && !(sip->flags & SCF_BALLISTIC_PRIMARIES)) {
            Warning("Pbank capacity specified for non-ballistic-primary-enabled ship %s.\nResetting capacities to "
                    "0.\n",
                    sip->name);
            for (int b = 0; b < MAX_SHIP_PRIMARY_BANKS; b++) {
                sip->primary_bank_capacity[b] = 0;
            }
        } else if (!any && (sip->flags & SCF_BALLISTIC_PRIMARIES)) {
            Warning("Pbank capacity not specified for ballistic-primary-enabled ship %s.\nDefaulting to capacity of "
                    "1 per bank.\n",
                    sip->name);
            for (int b = 0; b < MAX_SHIP_PRIMARY_BANKS; b++) {
                sip->primary_bank_capacity[b] = 1;
            }
        }
    }

    lcl_externalization_close();
}

// Finds a class in two passes, both ignoring case: first the name as given, then, for a name with
// a suffix, its other spelling. Returns -1 for a null or unknown name. Without a suffix there is
// no second spelling, and the search ends early.
int ship_class_lookup_by_name(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_ship_classes; i++) {
        if (!strcasecmp(name, Ship_classes[i].name)) {
            return i;
        }
    }

    char text[PARSE_MAX_LINE_LENGTH + 1];
    // A copy, because the suffix search works on a writable buffer. The suffix pointer refers into
    // this copy and is used again below, so the buffer has to stay unchanged.
    SAFE_STRCPY(text, name);
    char *suffix = find_name_suffix(text);
    if (!suffix) {
        return -1;
    }

    // Old class names and what replaced them; this build carries none.
    struct renamed_class {
        const char *old_name;
        const char *replacements[2];
    };
    static const renamed_class *const Renamed_classes = nullptr;
    static const int Num_renamed_classes = 0;
    for (int i = 0; i < Num_renamed_classes; i++) {
        if (!strcasecmp(name, Renamed_classes[i].old_name)) {
            for (const char *replacement : Renamed_classes[i].replacements) {
                for (int c = 0; c < Num_ship_classes; c++) {
                    if (!strcasecmp(replacement, Ship_classes[c].name)) {
                        return c;
                    }
                }
            }
            return -1;
        }
    }

    char base[PARSE_MAX_LINE_LENGTH + 1];
    SAFE_STRCPY(base, name);
    // Works on a second copy, since cutting the suffix off text would destroy what suffix points
    // at. "Scout (Fast)" is then looked up as "Scout#Fast", and "Scout#Fast" as "Scout (Fast)".
    strip_name_suffix(base);
    std::string other = base;
    if (*suffix == '(') {
        // base (variant) -> base#variant
        const char *variant = suffix + 1;
        // Without a closing parenthesis the variant runs to the end of the name.
        const char *close = strchr(variant, ')');
        other += "#";
        other.append(variant, close ? (size_t)(close - variant) : strlen(variant));
    } else {
        // base#variant -> base (variant)
        other += " (";
        other += suffix + 1;
        other += ")";
    }
    for (int i = 0; i < Num_ship_classes; i++) {
        if (!strcasecmp(other.c_str(), Ship_classes[i].name)) {
            return i;
        }
    }
    return -1;
}

// Names in the integer lists of tables: ships present in the mission and
// ship classes. Installed from program start, as tables are read before any
// start-up code of the ship module runs.
static int ship_lookup_listed_ship(const char *name)
{
    return ship_find_by_name(name, 0);
}

// The variable exists for the sake of its initialiser: the comma expression makes both
// registrations and then yields true, and it runs with the other static initialisers of the
// program.
static const bool Ship_list_lookups_installed =
    (parse_set_name_lookup(SHIP_NAME_LIST_TYPE, ship_lookup_listed_ship),
     parse_set_name_lookup(SHIP_CLASS_LIST_TYPE, ship_class_lookup_by_name), true);

// Reads the tables on the first call, and on the first one after ship_close. Each call also sets
// the texture colour callback, loads the cloak map if it is still missing and resets the level
// state, so it is more than a one-time start-up.
void ship_init_tables()
{
    bm_set_page_in_colors_source(ship_set_texture_colors);
    if (!Ship_tables_loaded) {
        // The ship types have to be known before the classes, as ship_parse_class_flags turns the
        // flag words into types.
        if (ship_type_read_tables() > 0) {
            Modular_tables_loaded = 1;
        }
        try {
            // Starting from empty matters: class names are tested for duplicates against
            // Num_ship_classes entries, and a default ship is picked only while its name is empty.
            Num_engine_wash_types = 0;
            Num_ship_classes = 0;
            Default_player_ship[0] = '\0';
            ship_parse_table("ships.tbl");
            // Add-on tables come after the main one, as their entries change classes that exist
            // already. Each file goes through the same ship_parse_table.
            if (parse_modular_tables("*-shp.tbm", ship_parse_table) > 0) {
                Modular_tables_loaded = 1;
            }
        } catch (const parse_abort_exception &abort) {
            Error("%s", parse_abort_report(Ship_parse_filename, abort.code).c_str());
        }
        Ship_tables_loaded = 1;
    }
    if (Ship_cloakmap_bitmap == -1) {
        Ship_cloakmap_bitmap = bm_load("cloakmap");
    }
    ship_level_init();
}

// Takes down what ship_init_tables built and leaves the module ready for a new load. The ship
// records are freed before the classes they refer to by index.
void ship_close()
{
    ship_free_all_ship_records();
    ship_thruster_anims_forget();
    man_thrusters_free();
    // Walks the whole array and not just the counted classes, so that slots beyond the count are
    // emptied too. Slots without data hold null pointers and a subsystem count of 0.
    for (int i = 0; i < MAX_SHIP_CLASSES; i++) {
        ship_class_free(&Ship_classes[i]);
    }
    Num_ship_classes = 0;
    // The icon list is built from the classes' entries.
    hud_shield_icons_clear();
    // Only the count is reset. The deque keeps its slots, and ship_parse_engine_wash clears and
    // refills them on the next load.
    Num_engine_wash_types = 0;
    Default_player_ship[0] = '\0';
    Ship_tables_loaded = 0;
}
