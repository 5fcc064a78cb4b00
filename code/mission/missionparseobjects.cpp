// The "#Objects" section of a mission: its ships and the tables beside them
// (subsystem status, anchors, cargo names, alternate type names) and the
// lookups in the arrival list.

#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"
#include "mission/missionparse_sections_internal.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "fireball/fireballs.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "mission/missionmessage.h"
#include "missionui/redalert.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multi_ping.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

// Name tables of the "#Objects" keys, compared without regard to case (the
// behaviour names are the AI module's Ai_behavior_names).
static const char *const Status_desc_names[MAX_STATUS_NAMES] = {"Shields Critical", "Engines Damaged", "Fully Operational"};
// mission_parse_objects stores the position of a name in these tables, not its text, in
// status_description, status_type and status_target. Reordering a table therefore changes what a
// stored number means; an unknown name is stored as -1.
static const char *const Status_type_names[MAX_STATUS_NAMES] = {"Damaged", "Disabled", "Corroded"};
static const char *const Status_target_names[MAX_STATUS_NAMES] = {"Weapons", "Engines", "Cable TV"};
// The position is compared with the ARRIVE_ constants after the lookup, so the order here has to
// match theirs. It also decides whether "$Arrival Anchor:" is demanded.
const char *const Arrival_location_names[MAX_ARRIVAL_NAMES] = {"Hyperspace", "Near Ship", "In front of ship",
                                                         "Docking Bay"};
// The positions differ from those of the arrival table: "Docking Bay" is 1 here and 3 there, so an
// index from one table must not be used with the other.
const char *const Departure_location_names[MAX_DEPARTURE_NAMES] = {"Hyperspace", "Docking Bay"};

// Index of a cargo name (case ignored), appended while the table has room;
// -1 when it is full.
static int cargo_get_or_add(const char *name)
{
    // The name is cut before the search, so that it is compared in the form in which it would be
    // stored. Otherwise a name too long for a slot would never match its own earlier entry and
    // would be added again for each ship carrying it.
    char cut[NAME_LENGTH];
    mission_copy_name(cut, name, sizeof(cut));
    for (int i = 0; i < Num_cargo; i++) {
        if (!strcasecmp(Cargo_names[i], cut)) {
            return i;
        }
    }
    if (Num_cargo >= MAX_CARGO) {
        return -1;
    }
    // The plain strcpy fits because cut has already been limited to NAME_LENGTH. The count goes up
    // only after the slot is filled, and the value returned is the new entry's index.
    strcpy(Cargo_names[Num_cargo], cut);
    return Num_cargo++;
}

// Reads a cargo name (at most 127 characters) and gives its index.
static int read_cargo()
{
    char name[128];
    stuff_string(name, STUFF_NAME, sizeof(name));
    return cargo_get_or_add(name);
}

// Integer value of a mission variable; def when the slot is out of range or
// not in use.
static int variable_value_or(int index, int def, const char *ship_name)
{
    // The range tests must stay ahead of the type test, which reads the table at that index. A
    // caller may thus pass an index straight from the mission file, or one past it, without
    // checking it first.
    if (index < 0 || index >= MAX_SEXP_VARIABLES || !(Sexp_variables[index].type & SEXP_VARIABLE_IN_USE)) {
        Warning("Ship %s refers to mission variable %d, which does not exist; the class value stays.\n", ship_name,
                index);
        return def;
    }
    return sexp_text_to_int(Sexp_variables[index].text);
}

// ---------------------------------------------------------------------------
// "#Objects" and its side tables

int subsys_status_alloc()
{
    // The table grows one record early: with a size of 50 the growth comes at index 49, so a spare
    // record remains behind the last one handed out. Growing may move the table, which is why the
    // function returns an index; a pointer into Subsys_status must not be kept across a call.
    if (!Subsys_status || Subsys_index >= Subsys_status_size - 1) {
        Subsys_status_size += SUBSYS_STATUS_GROWTH;
        Subsys_status = (subsys_status *)mem_realloc(Subsys_status, sizeof(subsys_status) * Subsys_status_size, 1);
    }
    Verify(Subsys_status != NULL);

    subsys_status *s = &Subsys_status[Subsys_index];
    // After the clearing, the fields for which zero would be a real value get their own defaults.
    // Index 0 is a valid cargo name or AI class, so "not given" needs a marker of its own, and
    // ammunition starts at 100 rather than empty.
    memset(s, 0, sizeof(*s));
    s->damage = 0.0f;
    // Only the first slot of each bank list carries SUBSYS_STATUS_NO_CHANGE; the others hold -1. A
    // record whose bank list was left out of the file can so be told from one that had a list read
    // over these values.
    s->primary_banks[0] = SUBSYS_STATUS_NO_CHANGE;
    s->primary_banks[1] = s->primary_banks[2] = -1;
    s->secondary_banks[0] = SUBSYS_STATUS_NO_CHANGE;
    s->secondary_banks[1] = s->secondary_banks[2] = s->secondary_banks[3] = -1;
    for (int i = 0; i < 3; i++) {
        s->pbank_ammo[i] = 100;
    }
    for (int i = 0; i < 4; i++) {
        s->sbank_ammo[i] = 100;
    }
    s->ai_class = SUBSYS_STATUS_NO_CHANGE;
    s->cargo_name = -1;
    return Subsys_index++;
}

int mission_anchor_get_or_add(const char *name)
{
    if (!name) {
        return -1;
    }
    // As with cargo names, the cut comes before the search so that an overlong anchor finds its
    // earlier entry. Here a full table also produces a warning, and the caller gets -1, the same
    // value as for a null name.
    char cut[NAME_LENGTH];
    mission_copy_name(cut, name, sizeof(cut));
    for (int i = 0; i < Num_anchor_names; i++) {
        if (!strcasecmp(Anchor_names[i], cut)) {
            return i;
        }
    }
    if (Num_anchor_names >= MAX_ANCHOR_NAMES) {
        Warning("Too many arrival and departure anchors in the mission; %s is ignored.\n", cut);
        return -1;
    }
    strcpy(Anchor_names[Num_anchor_names], cut);
    return Num_anchor_names++;
}

int anchor_special_value(const char *name)
{
    static const char prefix[] = "<any ";
    // The size of prefix counts its terminator, hence the - 1: five characters are compared,
    // including the space after "any". A name without this prefix gives -1, as does an unknown
    // team further down.
    if (!name || strncasecmp(name, prefix, sizeof(prefix) - 1) != 0) {
        return -1;
    }
    const char *rest = name + sizeof(prefix) - 1;
    char team[NAME_LENGTH];
    // The team name ends at a space or at the closing bracket. For "<any friendly player>" rest is
    // "friendly player>", n is 8 and team becomes "friendly"; for "<any enemy>" n is 5 and the
    // lookup is made with "hostile" instead.
    size_t n = strcspn(rest, " >");
    if (n >= sizeof(team)) {
        n = sizeof(team) - 1;
    }
    memcpy(team, rest, n);
    team[n] = '\0';
    const int iff = iff_lookup_by_name(!strcasecmp(team, "enemy") ? "hostile" : team);
    if (iff < 0) {
        return -1;
    }
    // The flag bit marks the result as a team rather than an index into Anchor_names, while the
    // team's own index stays in the low bits. The second flag narrows it to players, and is looked
    // for in the whole remainder because team stops before that word.
    int value = iff | SPECIAL_ARRIVAL_ANCHOR_FLAG;
    if (strstr(rest, "player")) {
        value |= SPECIAL_ARRIVAL_ANCHOR_PLAYER_FLAG;
    }
    return value;
}

void mission_parse_initial_status(parse_object *pobj)
{
    // The defaults are written before the keys are tried, since an absent key leaves its field
    // untouched and the slot may hold values from an earlier mission.
    pobj->initial_velocity = 0;
    pobj->initial_hull = 100;
    pobj->initial_shields = 100;
    if (optional_string("+Initial Velocity:")) {
        stuff_int(&pobj->initial_velocity);
    }
    if (optional_string("+Initial Hull:")) {
        stuff_int(&pobj->initial_hull);
    }
    if (optional_string("+Initial Shields:")) {
        stuff_int(&pobj->initial_shields);
    }

    // A ship's subsystem records are one unbroken run in Subsys_status, described by its start and
    // length. If Subsys_index is 12 and three "+Subsystem:" entries follow, the ship owns records
    // 12 to 14 and the next ship starts at 15. Nothing else may allocate records while this loop
    // runs.
    pobj->first_status_entry = Subsys_index;
    pobj->status_entry_count = 0;
    while (optional_string("+Subsystem:")) {
        const int index = subsys_status_alloc();
        // The pointer is taken afresh on each pass because the allocation just above may have
        // moved the table. It stays good for the rest of the pass, as none of the reads below
        // allocates another record.
        subsys_status *s = &Subsys_status[index];
        mission_read_name(s->name, NAME_LENGTH);
        if (optional_string("$Damage:")) {
            stuff_float(&s->damage);
        }
        if (optional_string("+Cargo Name:")) {
            s->cargo_name = read_cargo();
        }
        if (optional_string("+AI Class:")) {
            s->ai_class = mission_read_name_lookup(Ai_class_names, Num_ai_classes, "AI class");
        }
        if (optional_string("+Primary Banks:")) {
            stuff_int_list(s->primary_banks, 3, WEAPON_LIST_TYPE);
        }
        if (optional_string("+Pbank Ammo:")) {
            stuff_int_list(s->pbank_ammo, 3, INTEGER_LIST_TYPE);
        }
        if (optional_string("+Secondary Banks:")) {
            stuff_int_list(s->secondary_banks, 4, WEAPON_LIST_TYPE);
        }
        if (optional_string("+Sbank Ammo:")) {
            stuff_int_list(s->sbank_ammo, 4, INTEGER_LIST_TYPE);
        }
        pobj->status_entry_count++;
    }
}

// Sets the bits of the known names of a "+Flags:" list.
static uint read_flag_names(const char *const *names, int count, const char *unknown_format)
{
    // The rows are sized for the larger use, so count must not exceed MAX_PARSE_OBJECT_FLAGS. It
    // must not exceed the number of bits in a uint either, because a name's position in the table
    // is its bit number.
    char list[MAX_PARSE_OBJECT_FLAGS][NAME_LENGTH];
    const int n = stuff_string_list(list, count);
    uint flags = 0;
    for (int i = 0; i < n; i++) {
        int bit = -1;
        for (int j = 0; j < count; j++) {
            if (!strcasecmp(list[i], names[j])) {
                bit = j;
                break;
            }
        }
        if (bit >= 0) {
            // The third name of the table, at index 2, sets the value 4. Repeating a name in the
            // list changes nothing, and an unknown one is reported and skipped without losing the
            // others.
            flags |= 1u << bit;
        } else {
            Warning(unknown_format, list[i]);
        }
    }
    return flags;
}

int mission_parse_objects(mission_info *pm, int flags, parse_object *pobj)
{
    (void)pm;
    (void)flags;
    // The fields are read in the fixed order in which the keys stand in the file, and each
    // optional one gets its default first. A new key has to be tried at the place where it appears
    // in the text, or the next required_string will meet it instead.
    pobj->created_object = nullptr;
    pobj->next = nullptr;
    pobj->prev = nullptr;
    // A slot reused from an earlier mission must not keep these.
    pobj->misc[0] = '\0';
    pobj->kamikaze_damage = 0.0f;
    pobj->orders_accepted = 0;

    required_string("$Name:");
    mission_read_name(pobj->name, NAME_LENGTH);
    // The entry being read sits at index Num_parse_objects, which the caller has not yet raised,
    // so the search covers the earlier ships only and never finds the new one itself.
    for (int i = 0; i < Num_parse_objects; i++) {
        if (!strcasecmp(Parse_objects[i].name, pobj->name)) {
            parse_error_report(0, "Redundant ship name: %s\n", pobj->name);
            break;
        }
    }

    required_string("$Class:");
    char class_name[NAME_LENGTH];
    mission_read_name(class_name, NAME_LENGTH);
    int ship_class = ship_class_lookup_by_name(class_name);
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        Warning("Ship \"%s\" has an invalid ship type (ships.tbl probably changed).  Making it type 0", pobj->name);
        // Falling back to class 0 keeps the index valid for sip, from which the AI class, hull,
        // shield and class flags are taken further down.
        ship_class = 0;
    }
    pobj->ship_class = ship_class;
    const ship_class_info *sip = &Ship_classes[ship_class];

    // Support ships are left out of dogfights. Returning here, before any cargo name, subsystem
    // record, initial dock or network signature has been taken, means that the dropped ship leaves
    // nothing behind in the shared tables.
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT) && (sip->flags & SCF_SUPPORT)) {
        return 0;
    }

    // The names come from the list that mission_parse_alt_types filled, so that section has to be
    // read first. Unlike the other name searches here this one respects case, and a name not in
    // the list leaves -1.
    pobj->alt_type = -1;
    if (optional_string("$Alt:")) {
        char alt[NAME_LENGTH];
        mission_read_name(alt, NAME_LENGTH);
        for (int i = 0; i < Num_alt_type_names; i++) {
            if (!strcmp(Alt_type_names[i], alt)) {
                pobj->alt_type = (signed char)i;
                break;
            }
        }
    }

    required_string("$Team:");
    char team[NAME_LENGTH];
    mission_read_name(team, NAME_LENGTH);
    pobj->team = iff_lookup_by_name(team);
    if (pobj->team < 0) {
        parse_error_report(0, "Unable to find [%s] in %s list.\n", team, "team name");
    }

    required_string("$Location:");
    stuff_vec3d(&pobj->location);
    required_string("$Orientation:");
    stuff_matrix(&pobj->orientation);

    // The value is consumed but not stored; the ship's side comes from "$Team:" alone. The read is
    // still needed to bring the parser to the next key, and the same goes for "$Cargo 2:" below.
    if (optional_string("$IFF:")) {
        char iff[NAME_LENGTH];
        mission_read_name(iff, NAME_LENGTH);
    }

    required_string("$AI Behavior:");
    pobj->ai_behavior = mission_read_name_lookup(Ai_behavior_names, MAX_AI_BEHAVIORS, "AI behavior");

    pobj->ai_goals = -1;
    if (optional_string("+AI Class:")) {
        pobj->ai_class = mission_read_name_lookup(Ai_class_names, Num_ai_classes, "AI class");
    } else {
        pobj->ai_class = sip->ai_class;
    }
    if (optional_string("$AI Goals:")) {
        pobj->ai_goals = sexp_parse_from_text();
    }

    required_string("$Cargo 1:");
    pobj->cargo1 = (signed char)read_cargo();
    if (optional_string("$Cargo 2:")) {
        char cargo2[128];
        stuff_string(cargo2, STUFF_NAME, sizeof(cargo2));
    }

    mission_parse_initial_status(pobj);

    int status = 0;
    // The check only looks ahead and the required_string inside the loop consumes the key. The
    // three keys of a group belong together, so "$Status:" and "$Target:" must follow each
    // description.
    while (check_for_string("$Status Description:")) {
        required_string("$Status Description:");
        const int desc = mission_read_name_lookup(Status_desc_names, MAX_STATUS_NAMES, "Status Description");
        required_string("$Status:");
        const int type = mission_read_name_lookup(Status_type_names, MAX_STATUS_NAMES, "Status Type");
        required_string("$Target:");
        const int target = mission_read_name_lookup(Status_target_names, MAX_STATUS_NAMES, "Target");
        // The record holds ten entries; later ones are read and dropped.
        if (status < MAX_OBJECT_STATUS) {
            pobj->status_description[status] = desc;
            pobj->status_type[status] = type;
            pobj->status_target[status] = target;
            status++;
        }
    }
    pobj->status_count = status;

    pobj->arrival_anchor = -1;
    pobj->arrival_distance = 0;
    pobj->arrival_paths = -1;
    required_string("$Arrival Location:");
    pobj->arrival_location = mission_read_name_lookup(Arrival_location_names, MAX_ARRIVAL_NAMES, "Arrival Location");
    if (optional_string("+Arrival Distance:")) {
        stuff_int(&pobj->arrival_distance);
        // Only the two arrivals placed relative to another ship need a positive distance. For
        // these a value of 0 or -5 becomes 1, while for the other locations the number is kept as
        // read.
        if (pobj->arrival_distance <= 0 && (pobj->arrival_location == ARRIVE_NEAR_SHIP ||
                                            pobj->arrival_location == ARRIVE_IN_FRONT_OF_SHIP)) {
            Warning("Arrival distance for ship %s cannot be %d.  Setting to 1.\n", pobj->name,
                    pobj->arrival_distance);
            pobj->arrival_distance = 1;
        }
    }
    if (pobj->arrival_location != ARRIVE_AT_LOCATION) {
        required_string("$Arrival Anchor:");
        pobj->arrival_anchor = mission_read_anchor();
    }
    if (optional_string("+Arrival Paths:")) {
        pobj->arrival_paths = mission_read_path_restriction();
    }
    int delay = 0;
    if (optional_string("+Arrival Delay:")) {
        delay = mission_read_delay("Cannot have arrival delay < 0 (ship %s)", pobj->name);
    }
    // A delay is stored negated while it has not begun to run: 30 seconds becomes -30. This must
    // come before the cue is read, since mission_read_arrival_cue may replace the value with a
    // running one when the cue already holds.
    pobj->arrival_delay = -delay;
    required_string("$Arrival Cue:");
    pobj->arrival_cue = mission_read_arrival_cue(delay, &pobj->arrival_delay);

    pobj->departure_anchor = -1;
    pobj->departure_paths = -1;
    required_string("$Departure Location:");
    pobj->departure_location =
        mission_read_name_lookup(Departure_location_names, MAX_DEPARTURE_NAMES, "Departure Location");
    if (pobj->departure_location != DEPART_AT_LOCATION) {
        required_string("$Departure Anchor:");
        pobj->departure_anchor = mission_read_anchor();
    }
    if (optional_string("+Departure Paths:")) {
        pobj->departure_paths = mission_read_path_restriction();
    }
    delay = 0;
    if (optional_string("+Departure Delay:")) {
        delay = mission_read_delay("Cannot have departure delay < 0 (ship %s)", pobj->name);
    }
    // The departure delay keeps its negated form here whatever the cue says, because this cue is
    // parsed directly and not through the arrival helper.
    pobj->departure_delay = -delay;
    required_string("$Departure Cue:");
    pobj->departure_cue = sexp_parse_from_text();

    if (optional_string("$Misc Properties:")) {
        mission_read_name(pobj->misc, NAME_LENGTH);
    }
    required_string("$Determination:");
    stuff_int(&pobj->determination);

    pobj->flags = 0;
    if (optional_string("+Flags:")) {
        pobj->flags = read_flag_names(Parse_object_flags, MAX_PARSE_OBJECT_FLAGS, "Unknown flag in mission file: %s\n");
    }
    // The visit mark of the dock walks is not the file's.
    pobj->flags2 = 0;
    if (optional_string("+Flags2:")) {
        pobj->flags2 =
            read_flag_names(Parse_object_flags_2, MAX_PARSE_OBJECT_FLAGS_2, "Unknown flag2 in mission file: %s\n");
    }
    // The class flags are added after "+Flags:" because that read assigns the whole field; set
    // earlier, they would be lost. A ship therefore has them even if the mission does not list
    // them.
    if (sip->flags & SCF_STEALTH) {
        pobj->flags |= P_SF_STEALTH;
    }
    if (sip->flags & SCF_DONT_COLLIDE_INVISIBLE) {
        pobj->flags |= P_SF_DONT_COLLIDE_INVISIBLE;
    }

    pobj->respawn_priority = 0;
    if (optional_string("+Respawn Priority:")) {
        stuff_int(&pobj->respawn_priority);
    }
    pobj->escort_priority = 0;
    if (optional_string("+Escort Priority:")) {
        stuff_int(&pobj->escort_priority);
    }

    if (pobj->flags & P_SF_PLAYER_START_VALID) {
        pobj->flags |= P_SF_CARGO_KNOWN;
    }

    pobj->special_exp_index = -1;
    if (optional_string("+Special Exp index:")) {
        stuff_int(&pobj->special_exp_index);
    }
    pobj->special_hitpoint_index = -1;
    if (optional_string("+Special Hitpoint index:")) {
        stuff_int(&pobj->special_hitpoint_index);
    }
    pobj->max_shield = sip->max_shield_strength;
    pobj->max_hull = sip->max_hull_strength;
    // The index names the first of two neighbouring variables: with 4, shields come from variable
    // 4 and hull from variable 5. Each is checked separately, so if only one is in use the other
    // keeps the class value.
    if (pobj->special_hitpoint_index >= 0) {
        const int n = pobj->special_hitpoint_index;
        pobj->max_shield = (float)variable_value_or(n, (int)sip->max_shield_strength, pobj->name);
        pobj->max_hull = (float)variable_value_or(n + 1, (int)sip->max_hull_strength, pobj->name);
    }

    if (optional_string("+Kamikaze Damage:")) {
        int damage = 0;
        stuff_int(&damage);
        pobj->kamikaze_damage = (float)damage;
    }
    pobj->hotkey = -1;
    if (optional_string("+Hotkey:")) {
        stuff_int(&pobj->hotkey);
    }

    while (optional_string("+Docked With:")) {
        initial_dock dock;
        mission_copy_name(dock.docker, pobj->name, NAME_LENGTH);
        mission_read_name(dock.dockee, NAME_LENGTH);
        required_string("$Docker Point:");
        mission_read_name(dock.docker_point, NAME_LENGTH);
        required_string("$Dockee Point:");
        mission_read_name(dock.dockee_point, NAME_LENGTH);
        // When the table is full the pair is dropped, but only after all its keys were read, so
        // that the loop finds the next "+Docked With:" where it expects it.
        if (Num_initial_docks < MAX_INITIAL_DOCKS) {
            Initial_docks[Num_initial_docks++] = dock;
        }
    }

    pobj->destroy_at = -1;
    if (optional_string("+Destroy At:")) {
        stuff_int(&pobj->destroy_at);
        // A ship with a destroy time counts as arrived from the start, so the cue read earlier is
        // replaced by one that is true and its delay by a timestamp of now. The old tree is
        // released first, as its only index in this record is about to be overwritten.
        sexp_free_tree(pobj->arrival_cue);
        pobj->arrival_cue = Sexp_locked_true;
        pobj->arrival_delay = timestamp(0);
    }

    if (optional_string("+Orders Accepted:")) {
        stuff_int(&pobj->orders_accepted);
        // A value of -1 stands for no special order set, so it is stored without the flag. Any
        // other number, 0 included, makes the ship use its own set.
        if (pobj->orders_accepted != -1) {
            pobj->flags |= P_SF_USE_UNIQUE_ORDERS;
        }
    }
    pobj->group = 0;
    if (optional_string("+Group:")) {
        stuff_int(&pobj->group);
    }
    pobj->score = 0;
    if (optional_string("+Score:")) {
        stuff_int(&pobj->score);
    }
    pobj->persona_index = -1;
    if (optional_string("+Persona Index:")) {
        stuff_int(&pobj->persona_index);
    }

    pobj->texture_replace_count = 0;
    if (optional_string("$Texture Replace:") || optional_string("$Duplicate Model Texture Replace:")) {
        while (optional_string("+old:")) {
            texture_replacement tr;
            memset(&tr, 0, sizeof(tr));
            mission_read_name(tr.old_texture, NAME_LENGTH);
            required_string("+new:");
            mission_read_name(tr.new_texture, NAME_LENGTH);
            // The limit is tested after both names have been read, so that an ignored pair is
            // still consumed and the loop can go on to the next "+old:".
            if (pobj->texture_replace_count >= MAX_TEXTURE_REPLACEMENTS) {
                Warning("Ship %s has more than %d texture replacements; %s is ignored.\n", pobj->name,
                        MAX_TEXTURE_REPLACEMENTS, tr.old_texture);
                continue;
            }
            // Textures are named without extension: "hull.dds" becomes "hull". For a name without
            // a dot, strcspn gives its full length and the write merely replaces the terminator.
            tr.old_texture[strcspn(tr.old_texture, ".")] = '\0';
            tr.new_texture[strcspn(tr.new_texture, ".")] = '\0';
            tr.new_texture_id = bm_load(tr.new_texture);
            if (tr.new_texture_id < 0) {
                Warning("Could not load replacement texture %s for ship %s\n", tr.new_texture, pobj->name);
            }
            // The entry is stored even if the load failed, with its negative texture id, so users
            // of the list have to check the id.
            pobj->texture_replacements[pobj->texture_replace_count++] = tr;
        }
    }

    pobj->wing = -1;
    pobj->wing_position = -1;
    // A signature is drawn for each ship as it is read, so the numbers follow the order of the
    // ships in the file. Outside multiplayer the field is 0 for all of them.
    pobj->net_signature = game_is_multiplayer() ? multi_netsig_next(MULTI_SIG_SHIP) : 0;
    pobj->gauge_wing = 0xFF;
    pobj->gauge_slot = 0xFF;
    pobj->respawn_count = 0;

    // The copy is made this late so that it holds the finished fields, including the network
    // signature. The extra flag goes on the copy alone and the entry in Parse_objects stays
    // unmarked. The empty-name test covers a mission whose starting ship has not been read.
    if (Starting_ship_name[0] && !strcasecmp(pobj->name, Starting_ship_name)) {
        Player_start_pobj = *pobj;
        Player_start_pobj.flags |= P_SF_PLAYER_START_COPY;
    }

    if (pobj->flags & P_SF_SPECIAL_WARP) {
        Ambrith_warp_used = 1;
    }
    return 1;
}

void mission_parse_objects_section(mission_info *pm, int flags)
{
    required_string("#Objects");
    Num_parse_objects = 0;
    int last_ping = -1;
    // Neither string is consumed here: mission_parse_objects demands "$Name:" again itself, and
    // "#Wings" is left in place for the reader of the next section.
    while (required_string_either("#Wings", "$Name:")) {
        if (Num_parse_objects >= MAX_PARSE_OBJECTS) {
            skip_to_start_of_string("#Wings");
            break;
        }
        // The count rises only after a successful read, so a dropped ship's slot is overwritten by
        // the next one and the table has no gaps.
        if (!mission_parse_objects(pm, flags, &Parse_objects[Num_parse_objects])) {
            // A dropped entry: the rest of its text up to the next one.
            skip_to_start_of_string_either("$Name:", "#Wings");
            continue;
        }
        Num_parse_objects++;
        if (game_is_multiplayer()) {
            const int now = timer_milliseconds();
            // A long ship list takes time to read, so the other machines are pinged after the
            // first ship and then no more than once in ten seconds. The -1 start value is what
            // triggers the first ping.
            if (last_ping < 0 || now - last_ping >= 10000) {
                multi_ping_all();
                last_ping = now;
            }
        }
    }
}

void mission_parse_alt_types(mission_info *pm)
{
    Num_alt_type_names = 0;
    if (optional_string("#Alternate Types:")) {
        while (!optional_string("#end")) {
            required_string("$Alt:");
            char alt[NAME_LENGTH];
            mission_read_name(alt, NAME_LENGTH);
            // Names beyond the table's size are read and dropped, so that the loop still reaches
            // "#end". A ship that uses such a name later finds no match and keeps -1.
            if (Num_alt_type_names < MAX_ALT_TYPE_NAMES) {
                strcpy(Alt_type_names[Num_alt_type_names++], alt);
            }
        }
    }
    (void)pm;
    required_string("#Players");
    while (check_for_string("$") && !check_for_string("#Objects")) {
        mission_parse_player_pools();
    }
}

int mission_alt_type_add(const char *name)
{
    if (!name || Num_alt_type_names >= MAX_ALT_TYPE_NAMES) {
        return -1;
    }
    // The name is appended without looking for an equal one, so adding it twice gives two indexes.
    // A null name or a full table gives -1 and changes nothing.
    mission_copy_name(Alt_type_names[Num_alt_type_names], name, NAME_LENGTH);
    return Num_alt_type_names++;
}

parse_object *parse_object_by_name(const char *name)
{
    // The null test is part of the loop condition, so a null name falls through to the null
    // result. With duplicate names the first one in the file wins. The pointer refers to a table
    // slot, which the next mission's "#Objects" section fills again.
    for (int i = 0; name && i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        if (!strcasecmp(Parse_objects[i].name, name)) {
            return &Parse_objects[i];
        }
    }
    return nullptr;
}

parse_object *mission_find_arrival_parse_object(const char *name)
{
    if (!name || !Arrival_list.next) {
        return nullptr;
    }
    // The list is a ring whose head, Arrival_list, is no ship itself: reaching it again ends the
    // search. Its next pointer is null before the list is set up, which the test above catches.
    // Ships in Parse_objects that are not linked into this list are not found.
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (!strcasecmp(p->name, name)) {
            return p;
        }
    }
    return nullptr;
}

parse_object *mission_find_arrival_parse_object_by_sig(ushort net_signature)
{
    if (!Arrival_list.next) {
        return nullptr;
    }
    // The same walk as the search by name, but comparing signatures. mission_parse_objects hands
    // out distinct numbers only in multiplayer, so this search is of use only there.
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->net_signature == net_signature) {
            return p;
        }
    }
    return nullptr;
}
