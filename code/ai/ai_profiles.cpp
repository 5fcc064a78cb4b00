// AI profiles: the built-in profile and the profile tables.

#include "ai/ai_profiles.h"

#include "ai/ai_internal.h"
#include "globalincs/def_files.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "parse/parselo.h"

#include <cstring>
#include <strings.h>

// Holds the AI profiles read from tables and picks the one in force. Slots below Num_ai_profiles
// are filled in reading order, first from the built-in table, then from the optional table file,
// then from the modular tables. Slot 0 doubles as the template that later profiles are copied
// from. Default_ai_profile is settled by name once the tables have been read, and
// ai_profile_current falls back on it when the mission names no profile.
ai_profile Ai_profiles[MAX_AI_PROFILES];
int Num_ai_profiles = 0;
int Default_ai_profile = 0;
char Default_ai_profile_name[AI_PROFILE_NAME_LENGTH] = "";

namespace {

const char *const AI_PROFILES_TABLE_NAME = "ai_profiles.tbl";

// Set by ai_profiles_init and cleared by ai_profiles_close, so a second init without a close in
// between leaves the loaded profiles alone.
bool Ai_profiles_initted = false;

void stuff_level_floats(float *values)
{
    stuff_float_array(values, AI_PROFILE_LEVELS);
}

void stuff_level_ints(int *values)
{
    stuff_int_array(values, AI_PROFILE_LEVELS);
}

// Whether one of the two spellings of a key is next (consumed when it is).
bool optional_either(const char *a, const char *b)
{
    // The second spelling is tried only when the first does not match, so one call consumes at
    // most one key.
    return optional_string(a) || optional_string(b);
}

// Called at two places in the option pass, so this key is taken either before "$Predict Position
// Delay:" or after the fire delay scales without costing another pass. If both occur, the later
// values overwrite the earlier ones.
void stuff_subsys_damage_factor(ai_profile *profile)
{
    if (optional_either("$Player Subsys Damage Factor:", "$AI Damage Reduction to Player Subsys:")) {
        stuff_level_floats(profile->player_subsys_damage_factor);
    }
}

// Pairs the full key text, colon included, with the AIPF_ bit its boolean value controls.
struct profile_flag_key {
    const char *key;
    uint flag;
};

// In the order one option pass tries them.
const profile_flag_key PROFILE_FLAG_KEYS[] = {
    {"$big ships can attack beam turrets on untargeted ships:",
     AIPF_BIG_SHIPS_CAN_ATTACK_BEAM_TURRETS_ON_UNTARGETED_SHIPS},
    {"$smart primary weapon selection:", AIPF_SMART_PRIMARY_WEAPON_SELECTION},
    {"$smart secondary weapon selection:", AIPF_SMART_SECONDARY_WEAPON_SELECTION},
    {"$smart shield management:", AIPF_SMART_SHIELD_MANAGEMENT},
    {"$allow rapid secondary dumbfire:", AIPF_ALLOW_RAPID_SECONDARY_DUMBFIRE},
    {"$huge turret weapons ignore bombs:", AIPF_HUGE_TURRET_WEAPONS_IGNORE_BOMBS},
    {"$don't insert random turret fire delay:", AIPF_DONT_INSERT_RANDOM_TURRET_FIRE_DELAY},
    {"$hack improve non-homing swarm turret fire accuracy:", AIPF_HACK_IMPROVE_NON_HOMING_SWARM_TURRET_FIRE_ACCURACY},
    {"$shockwaves damage small ship subsystems:", AIPF_SHOCKWAVES_DAMAGE_SMALL_SHIP_SUBSYSTEMS},
    {"$navigation subsystem governs warpout capability:", AIPF_NAVIGATION_SUBSYS_GOVERNS_WARP},
    {"$ignore lower bound for minimum speed of docked ship:", AIPF_NO_MIN_DOCK_SPEED_CAP},
};

// One pass over every key, each tried once in its place; keys found are
// consumed with their values.
void profile_option_pass(ai_profile *profile)
{
    // Keys written in the order of these tests are all read in one pass; one that comes too late
    // waits for the next. With "$AI Turn Time Scale:" followed by "$AI In Range Time:", the first
    // pass takes the former and the second pass the latter. A key that is absent leaves its field
    // as the caller set it up.
    if (optional_string("$Player Afterburner Recharge Scale:")) {
        stuff_level_floats(profile->player_afterburner_recharge_scale);
    }
    if (optional_string("$Max Beam Friendly Fire Damage:")) {
        stuff_level_floats(profile->max_beam_friendly_fire);
    }
    if (optional_string("$Player Countermeasure Life Scale:")) {
        stuff_level_floats(profile->player_cm_life_scale);
    }
    if (optional_string("$AI Countermeasure Firing Chance:")) {
        stuff_level_floats(profile->cm_firing_chance);
    }
    if (optional_string("$AI In Range Time:")) {
        stuff_level_floats(profile->ai_in_range_time);
    }
    if (optional_string("$AI Always Links Ammo Weapons:")) {
        stuff_level_floats(profile->link_ammo_always);
    }
    if (optional_string("$AI Maybe Links Ammo Weapons:")) {
        stuff_level_floats(profile->link_ammo_maybe);
    }
    if (optional_string("$AI Always Links Energy Weapons:")) {
        stuff_level_floats(profile->link_energy_always);
    }
    if (optional_string("$AI Maybe Links Energy Weapons:")) {
        stuff_level_floats(profile->link_energy_maybe);
    }
    if (optional_string("$Max Missles Locked on Player:")) {
        stuff_level_ints(profile->max_missiles_locked_on_player);
    }
    if (optional_string("$Max Player Attackers:")) {
        stuff_level_ints(profile->max_player_attackers);
    }
    if (optional_string("$Max Incoming Asteroids:")) {
        stuff_level_ints(profile->max_incoming_asteroids);
    }
    if (optional_either("$Player Damage Factor:", "$AI Damage Reduction to Player Hull:")) {
        stuff_level_floats(profile->player_damage_factor);
    }
    stuff_subsys_damage_factor(profile);
    if (optional_string("$Predict Position Delay:")) {
        // The table gives seconds but the field holds fixed point with 65536 to the second, hence
        // the local buffer: 1.5 becomes 98304. The cast drops any remaining fraction.
        float seconds[AI_PROFILE_LEVELS];
        stuff_level_floats(seconds);
        for (int i = 0; i < AI_PROFILE_LEVELS; i++) {
            profile->predict_position_delay[i] = (fix)(seconds[i] * 65536.0f);
        }
    }
    if (optional_string("$Player Shield Recharge Scale:")) {
        stuff_level_floats(profile->player_shield_recharge_scale);
    }
    if (optional_either("$AI Shield Manage Delay:", "$AI Shield Manage Delays:")) {
        stuff_level_floats(profile->shield_manage_delay);
    }
    if (optional_string("$Friendly AI Fire Delay Scale:")) {
        stuff_level_floats(profile->friendly_fire_delay_scale);
    }
    if (optional_string("$Hostile AI Fire Delay Scale:")) {
        stuff_level_floats(profile->hostile_fire_delay_scale);
    }
    stuff_subsys_damage_factor(profile);
    if (optional_string("$AI Turn Time Scale:")) {
        stuff_level_floats(profile->turn_time_scale);
    }
    if (optional_string("$Player Weapon Recharge Scale:")) {
        stuff_level_floats(profile->player_weapon_recharge_scale);
    }

    for (const profile_flag_key &key : PROFILE_FLAG_KEYS) {
        if (optional_string(key.key)) {
            // stuff_boolean_flag works on an int while the field is unsigned, so the whole flag
            // word goes through a local and back, carrying the bits of the other keys with it.
            int flags = (int)profile->flags;
            stuff_boolean_flag(&flags, (int)key.flag);
            profile->flags = (uint)flags;
        }
    }
}

// The options of one profile block: passes until the next block or the end
// of the table, so that keys may come in any order and unknown ones are
// passed over.
void profile_parse_options(ai_profile *profile)
{
    // Where the last skip stopped; null before the first pass, so the stuck test below cannot
    // succeed on that pass.
    const char *previous_end = nullptr;
    while (!check_for_string("$Profile Name:") && !check_for_string("#End")) {
        if (*parse_ptr == PARSE_EOF_CHAR) {
            // No "#End": the caller's required "#End" reports it.
            return;
        }
        profile_option_pass(profile);
        // The pass consumed nothing, so the key here is unknown. Stepping past its "$" lets the
        // skip below move on to the next key; without it the skip would stop at the same place and
        // the loop would never end. An unknown first key therefore takes two passes: one to record
        // the position, one to step over it.
        if (parse_ptr == previous_end && *parse_ptr != PARSE_EOF_CHAR) {
            parse_ptr++;
        }
        skip_to_start_of_string_either("$", "#");
        previous_end = parse_ptr;
    }
}

}  // namespace

// Adds one table to the profiles already loaded, without resetting them; null selects the built-in
// text. It also serves as the callback for modular tables, so nocreate_seen starts afresh for each
// one.
void ai_profiles_parse(const char *filename)
{
    const char *source = filename ? filename : "built-in ai_profiles.tbl";
    // A block without "+nocreate" after one with it in this table starts
    // empty instead of as a copy of the first profile.
    bool nocreate_seen = false;

    lcl_externalization_open();
    try {
        if (filename) {
            read_file_text(filename, CF_TYPE_TABLES);
        } else {
            read_file_text_from_string(default_table_text(AI_PROFILES_TABLE_NAME));
        }
        reset_parse();

        required_string("#AI Profiles");
        if (optional_string("$Default Profile:")) {
            // A later table that gives this key overwrites the name, so the last one read decides.
            stuff_string(Default_ai_profile_name, STUFF_NAME, AI_PROFILE_NAME_LENGTH);
        }

        while (required_string_either("#End", "$Profile Name:")) {
            // Tested before anything of the block is read, which keeps the index Num_ai_profiles
            // used below inside the array. The skip leaves the parser at the "#End" required after
            // the loop.
            if (Num_ai_profiles >= MAX_AI_PROFILES) {
                Warning("Too many profiles in %s!  Max is %d.\n", source, MAX_AI_PROFILES);
                skip_to_start_of_string("#End");
                break;
            }

            required_string("$Profile Name:");
            char name[AI_PROFILE_NAME_LENGTH];
            stuff_string(name, STUFF_NAME, AI_PROFILE_NAME_LENGTH);

            // Takes the options of a "+nocreate" block whose name matches no profile: they are
            // parsed to get past them, then dropped.
            ai_profile scratch;
            ai_profile *profile;
            if (optional_string("+nocreate")) {
                nocreate_seen = true;
                const int existing = ai_profile_lookup(name);
                if (existing >= 0) {
                    // Edited in place: options the block does not mention keep their values, and
                    // the count stays the same.
                    profile = &Ai_profiles[existing];
                } else {
                    memset(&scratch, 0, sizeof(scratch));
                    profile = &scratch;
                }
            } else {
                profile = &Ai_profiles[Num_ai_profiles];
                // The very first profile has nothing to copy, so it starts zeroed.
                if (Num_ai_profiles == 0 || nocreate_seen) {
                    memset(profile, 0, sizeof(*profile));
                } else {
                    *profile = Ai_profiles[0];
                }
                // Counted before its options are read, so a parse abort halfway through the block
                // keeps the profile with the options read up to then.
                Num_ai_profiles++;
            }
            // Must follow the copy from slot 0, which brings that profile's name along.
            engine_strlcpy(profile->profile_name, name, sizeof(profile->profile_name));

            profile_parse_options(profile);
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        // The rest of this table is abandoned; the profiles read so far stay.
        Warning(PARSE_ABORT_MESSAGE, source, abort.code);
    }
    // Reached after a parse abort as well, so the open above is matched on both paths.
    lcl_externalization_close();
}

// The order of loading matters: the first profile read becomes slot 0, the base for later copies,
// and "+nocreate" blocks can only change profiles that are already loaded.
void ai_profiles_init()
{
    if (Ai_profiles_initted) {
        return;
    }
    Ai_profiles_initted = true;

    Num_ai_profiles = 0;
    Default_ai_profile = 0;
    Default_ai_profile_name[0] = '\0';

    ai_profiles_parse(nullptr);
    if (cf_exists_in_search_path(AI_PROFILES_TABLE_NAME, CF_TYPE_TABLES)) {
        ai_profiles_parse(AI_PROFILES_TABLE_NAME);
    }
    parse_modular_tables("*-aip.tbm", ai_profiles_parse);

    // Looked up only now because a table may name its default before that profile is read. If no
    // profile matches, slot 0 stays the default.
    const int found = ai_profile_lookup(Default_ai_profile_name);
    if (found >= 0) {
        Default_ai_profile = found;
    }
}

// The array contents stay, but a count of zero hides them from lookups, and the next init fills
// the slots again from 0.
void ai_profiles_close()
{
    Ai_profiles_initted = false;
    Num_ai_profiles = 0;
    Default_ai_profile = 0;
    Default_ai_profile_name[0] = '\0';
}

// Ignores case and returns the first match, so of two profiles with the same name the earlier slot
// wins. Gives -1 for null or an unknown name.
int ai_profile_lookup(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_ai_profiles; i++) {
        if (strcasecmp(name, Ai_profiles[i].profile_name) == 0) {
            return i;
        }
    }
    return -1;
}

const ai_profile *ai_profile_current()
{
    const ai_profile *profile = Mission_info.ai_profile;
    // The index is checked against the array size, not the number loaded, so with the default at 0
    // the result is non-null even before any table is read.
    if (!profile && Default_ai_profile >= 0 && Default_ai_profile < MAX_AI_PROFILES) {
        profile = &Ai_profiles[Default_ai_profile];
    }
    return profile;
}
