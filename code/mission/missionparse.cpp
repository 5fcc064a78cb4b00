// The mission file reader: the spine of a mission load, the header, the
// objects section with its side tables, and the wings section.

#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "controlconfig/hotkeyscreen.h"
#include "corvessan2/corvessan2.h"
#include "fireball/fireballs.h"
#include "gamesnd/eventmusic.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "jumpnode/jumpnode.h"
#include "localization/localize.h"
#include "math/floating.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "missionui/missionshipchoice.h"
#include "missionui/redalert.h"
#include "model/model.h"
#include "nebula/neb.h"
#include "nebula/oldneb.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_ping.h"
#include "network/multi_respawn.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "playerman/managepilot.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "species_defs/species_defs.h"
#include "starfield/starfield.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

mission_info Mission_info;
ushort Mission_info_checksum = 0;
int All_teams_attack = 0;
float Neb_awacs_factor = -1.0f;
char Mission_storm_name[NAME_LENGTH] = "none";
int Num_teams = 1;

char Current_mission_filename[MISSION_FILENAME_LEN];
char Mission_filename[MISSION_FILENAME_LEN + 4];

char Recent_missions[MAX_RECENT_MISSIONS][MISSION_FILENAME_LEN];
int Num_recent_missions = 0;

const char *const Parse_object_flags[MAX_PARSE_OBJECT_FLAGS] = {
    "cargo-known", "ignore-count", "protect-ship", "reinforcement", "no-shields",
    "escort", "player-start", "no-arrival-music", "no-arrival-warp", "no-departure-warp",
    "locked", "invulnerable", "hidden-from-sensors", "scannable", "kamikaze",
    "no-dynamic", "red-alert-carry", "beam-protect-ship", "guardian", "special-warp",
};

const char *const Parse_object_flags_2[MAX_PARSE_OBJECT_FLAGS_2] = {
    "primitive-sensors", "no-subspace-drive", "nav-carry-status", "no-bank",
    "affected-by-gravity", "toggle-subsystem-scanning", "targetable-as-bomb", "no-builtin-messages",
    "primaries-locked", "secondaries-locked", "no-death-scream",
};

// Name tables of the "#Objects" keys, compared without regard to case (the
// behaviour names are the AI module's Ai_behavior_names).
static const char *const Status_desc_names[MAX_STATUS_NAMES] = {"Shields Critical", "Engines Damaged", "Fully Operational"};
static const char *const Status_type_names[MAX_STATUS_NAMES] = {"Damaged", "Disabled", "Corroded"};
static const char *const Status_target_names[MAX_STATUS_NAMES] = {"Weapons", "Engines", "Cable TV"};
static const char *const Arrival_location_names[MAX_ARRIVAL_NAMES] = {"Hyperspace", "Near Ship", "In front of ship",
                                                                "Docking Bay"};
static const char *const Departure_location_names[MAX_DEPARTURE_NAMES] = {"Hyperspace", "Docking Bay"};

parse_object Parse_objects[MAX_PARSE_OBJECTS];
int Num_parse_objects = 0;
parse_object Player_start_pobj;
parse_object Arrival_list;
// One pointer per loaded ship class, in table order, filled before a parse.
static ship_class_info *Ship_class_pointers[MAX_SHIP_CLASSES];

subsys_status *Subsys_status = nullptr;
int Subsys_index = 0;
int Subsys_status_size = 0;

char Cargo_names[MAX_CARGO][NAME_LENGTH];
int Num_cargo = 0;
char Anchor_names[MAX_ANCHOR_NAMES][NAME_LENGTH];
int Num_anchor_names = 0;
path_restriction Path_restrictions[MAX_PATH_RESTRICTIONS];
int Num_path_restrictions = 0;
initial_dock Initial_docks[MAX_INITIAL_DOCKS];
int Num_initial_docks = 0;
char Alt_type_names[MAX_ALT_TYPE_NAMES][NAME_LENGTH];
int Num_alt_type_names = 0;

char Starting_ship_name[NAME_LENGTH];

// Reinforcements the player may call ("#Reinforcements").
static const char *const Reinforcement_type_names[NUM_REINFORCEMENT_TYPES] = {"Attack/Protect", "Repair/Rearm"};
reinforcement Reinforcements[MAX_REINFORCEMENTS];
int Num_reinforcements = 0;
team_pool Team_pools[MAX_TEAM_POOLS];

waypoint_list Waypoint_lists[MAX_WAYPOINT_LISTS];
int Num_waypoint_lists = 0;

static const char *const Game_type_names[] = {"Single Player Only", "Multiplayer Only", "Single/Multi Player",
                                              "Training mission"};
static const int Game_type_values[] = {MISSION_TYPE_SINGLE, MISSION_TYPE_MULTI,
                                       MISSION_TYPE_SINGLE | MISSION_TYPE_MULTI, MISSION_TYPE_TRAINING};

static const flag_def_list Wing_flag_names[] = {
    {"ignore-count", WF_IGNORE_COUNT},         {"reinforcement", WF_REINFORCEMENT},
    {"no-arrival-music", WF_NO_ARRIVAL_MUSIC}, {"no-arrival-message", WF_NO_ARRIVAL_MESSAGE},
    {"no-arrival-warp", WF_NO_ARRIVAL_WARP},   {"no-departure-warp", WF_NO_DEPARTURE_WARP},
    {"no-dynamic", WF_NO_DYNAMIC},             {"nav-carry-status", WF_NAV_CARRY},
};
#define MAX_WING_FLAG_NAMES 8

// Netsignatures of mission ships end here; a wing may not reserve past it.
#define MISSION_SIG_LIMIT 0x2FFF

// ---------------------------------------------------------------------------
// Small helpers

// Copies src into a slot of size bytes, cut to fit.
static void copy_name(char *dest, const char *src, size_t size)
{
    const size_t n = strnlen(src, size - 1);
    memcpy(dest, src, n);
    dest[n] = '\0';
}

// The part of a path after its last "/".
static const char *base_name_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Reads a name after a key that was already consumed.
static void read_name(char *out, int size)
{
    stuff_string(out, STUFF_NAME, size);
}

// Reads a name and looks it up in a name list; -1 and the parser's warning
// when it is not there.
static int read_name_lookup(const char *const *list, int count, const char *label)
{
    char name[NAME_LENGTH];
    read_name(name, NAME_LENGTH);
    return string_lookup(name, list, count, label, 1);
}

// Index of a cargo name (case ignored), appended while the table has room;
// -1 when it is full.
static int cargo_get_or_add(const char *name)
{
    char cut[NAME_LENGTH];
    copy_name(cut, name, sizeof(cut));
    for (int i = 0; i < Num_cargo; i++) {
        if (!strcasecmp(Cargo_names[i], cut)) {
            return i;
        }
    }
    if (Num_cargo >= MAX_CARGO) {
        return -1;
    }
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

// Reads an anchor name: its special value, or its Anchor_names index.
static int read_anchor()
{
    char name[NAME_LENGTH];
    read_name(name, NAME_LENGTH);
    const int special = anchor_special_value(name);
    return special >= 0 ? special : mission_anchor_get_or_add(name);
}

// Reads a list of path names: the index of the matching or new
// Path_restrictions record, -1 for an empty list or a full table.
static int read_path_restriction()
{
    path_restriction pr;
    memset(&pr, 0, sizeof(pr));
    pr.num_paths = stuff_string_list(pr.path_names, MAX_SHIP_BAY_PATHS);
    pr.cached_mask = PATH_MASK_NOT_COMPUTED;
    if (pr.num_paths <= 0) {
        return -1;
    }
    for (int i = 0; i < Num_path_restrictions; i++) {
        const path_restriction *other = &Path_restrictions[i];
        if (other->num_paths != pr.num_paths) {
            continue;
        }
        int j = 0;
        while (j < pr.num_paths && !strcasecmp(other->path_names[j], pr.path_names[j])) {
            j++;
        }
        if (j == pr.num_paths) {
            return i;
        }
    }
    if (Num_path_restrictions >= MAX_PATH_RESTRICTIONS) {
        Warning("Maximum number of path restrictions reached");
        return -1;
    }
    Path_restrictions[Num_path_restrictions] = pr;
    return Num_path_restrictions++;
}

// Reads a delay in seconds; a negative one is fatal with the message.
static int read_delay(const char *fatal_format, const char *name)
{
    int delay = 0;
    stuff_int(&delay);
    if (delay < 0) {
        Error(fatal_format, name);
    }
    return delay;
}

// Reads a formula; when it holds already, the arrival delay starts now.
static int read_arrival_cue(int delay_seconds, int *arrival_delay)
{
    const int cue = sexp_parse_from_text();
    if (cue >= 0 && sexp_result_is_true(sexp_eval(cue))) {
        *arrival_delay = timestamp(delay_seconds * 1000);
    }
    return cue;
}

// Integer value of a mission variable; def when the slot is out of range or
// not in use.
static int variable_value_or(int index, int def, const char *ship_name)
{
    if (index < 0 || index >= MAX_SEXP_VARIABLES || !(Sexp_variables[index].type & SEXP_VARIABLE_IN_USE)) {
        Warning("Ship %s refers to mission variable %d, which does not exist; the class value stays.\n", ship_name,
                index);
        return def;
    }
    return sexp_text_to_int(Sexp_variables[index].text);
}

// Empties the circular arrival list.
static void arrival_list_init()
{
    Arrival_list.next = &Arrival_list;
    Arrival_list.prev = &Arrival_list;
}

void mission_info_header_bytes(const mission_info *pm, ubyte *out)
{
    size_t at = 0;
    memcpy(out + at, pm->name, NAME_LENGTH);
    at += NAME_LENGTH;
    memcpy(out + at, pm->author, NAME_LENGTH);
    at += NAME_LENGTH;
    uint bits;
    memcpy(&bits, &pm->version, sizeof(bits));
    for (int i = 0; i < 4; i++) {
        out[at++] = (ubyte)(bits >> (8 * i));
    }
    memcpy(out + at, pm->created, DATE_LENGTH);
    at += DATE_LENGTH;
    memcpy(out + at, pm->modified, DATE_LENGTH);
}

// ---------------------------------------------------------------------------
// "#Plot Info" and "#Players"

void mission_parse_plot_info()
{
    if (!optional_string("#Plot Info")) {
        return;
    }
    // An old section: its values are read and dropped.
    char dummy[64];
    required_string("$Tour:");
    stuff_string(dummy, STUFF_NAME, NAME_LENGTH);
    required_string("$Pre-Briefing Cutscene:");
    stuff_string(dummy, STUFF_FILESPEC, sizeof(dummy));
    required_string("$Pre-Mission Cutscene:");
    stuff_string(dummy, STUFF_FILESPEC, sizeof(dummy));
    required_string("$Next Mission Success:");
    stuff_string(dummy, STUFF_NAME, NAME_LENGTH);
    required_string("$Next Mission Partial:");
    stuff_string(dummy, STUFF_NAME, NAME_LENGTH);
    required_string("$Next Mission Failure:");
    stuff_string(dummy, STUFF_NAME, NAME_LENGTH);
}

// Whether a pool pair of class cls survives the campaign filter; allowed is
// the campaign's list of size entries.
static bool pool_class_allowed(int cls, const ubyte *allowed, int size)
{
    const bool campaign_allows = cls >= 0 && cls < size && allowed[cls] != 0;
    if (game_is_campaign_mode()) {
        return campaign_allows;
    }
    if (game_is_multiplayer()) {
        return multi_is_server() || campaign_allows;
    }
    return true;
}

// Pool lists hold (class, amount) pairs: at most this many numbers.
#define POOL_SHIP_LIST_MAX (2 * MAX_POOL_SHIP_CHOICES)
#define POOL_WEAPON_LIST_MAX 400
#define POOL_STARTING_WINGS_MAX 3

void mission_parse_player_pools()
{
    static_assert(MAX_POOL_SHIP_CHOICES == MAX_SHIP_CLASSES, "one choice per ship class");
    static_assert(MAX_POOL_WEAPONS == MAX_WEAPON_TYPES, "one amount per weapon class");
    static_assert(sizeof(Campaign.ships_allowed) == MAX_SHIP_CLASSES, "campaign ship list");
    static_assert(sizeof(Campaign.weapons_allowed) == MAX_WEAPON_TYPES, "campaign weapon list");

    const int teams = Num_teams < 1 ? 1 : (Num_teams > MAX_TEAM_POOLS ? MAX_TEAM_POOLS : Num_teams);
    for (int team = 0; team < teams; team++) {
        team_pool *pool = &Team_pools[team];

        if (optional_string("$Starting Shipname:")) {
            read_name(Starting_ship_name, NAME_LENGTH);
        }

        required_string("$Ship Choices:");
        int list[POOL_WEAPON_LIST_MAX];
        int count = stuff_int_list(list, POOL_SHIP_LIST_MAX, SHIP_CLASS_LIST_TYPE);
        pool->ship_choice_count = 0;
        for (int i = 0; i + 1 < count; i += 2) {
            const int cls = list[i];
            if (cls < 0 || cls >= MAX_SHIP_CLASSES) {
                parse_error_report(0, "Ship class %d in the ship choices is out of range; it is dropped.\n", cls);
                continue;
            }
            if (!pool_class_allowed(cls, Campaign.ships_allowed, MAX_SHIP_CLASSES)) {
                continue;
            }
            pool->ship_choice_class[pool->ship_choice_count] = cls;
            pool->ship_choice_amount[pool->ship_choice_count] = list[i + 1];
            pool->ship_choice_count++;
        }

        if (optional_string("+Starting Wings:")) {
            char wings[POOL_STARTING_WINGS_MAX][NAME_LENGTH];
            stuff_string_list(wings, POOL_STARTING_WINGS_MAX);
        }

        pool->default_ship = -1;
        if (optional_string("+Default_ship:")) {
            char name[NAME_LENGTH];
            read_name(name, NAME_LENGTH);
            pool->default_ship = ship_class_lookup_by_name(name);
        }
        if (pool->default_ship < 0) {
            // With no choice kept there is no first slot to take.
            pool->default_ship = pool->ship_choice_count > 0 ? pool->ship_choice_class[0] : -1;
        }

        memset(pool->weapon_amount, 0, sizeof(pool->weapon_amount));
        if (optional_string("+Weaponry Pool:")) {
            count = stuff_int_list(list, POOL_WEAPON_LIST_MAX, WEAPON_POOL_LIST_TYPE);
            for (int i = 0; i + 1 < count; i += 2) {
                const int cls = list[i];
                if (cls < 0 || cls >= MAX_WEAPON_TYPES) {
                    continue;
                }
                if (pool_class_allowed(cls, Campaign.weapons_allowed, MAX_WEAPON_TYPES)) {
                    pool->weapon_amount[cls] = list[i + 1];
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// "#Waypoints"

void mission_parse_waypoints(mission_info *pm)
{
    (void)pm;
    required_string("#Waypoints");

    while (optional_string("$Jump Node:")) {
        vec3d pos;
        stuff_vec3d(&pos);
        jump_node *node = new jump_node(&pos);
        if (optional_string("$Jump Node Name:") || optional_string("+Jump Node Name:")) {
            read_name(node->name, JUMP_NODE_NAME_LENGTH);
        }
        if (optional_string("+Model File:")) {
            char model[NAME_LENGTH];
            read_name(model, NAME_LENGTH);
            jumpnode_set_model(node, model, 0);
        }
        if (optional_string("+Alphacolor:")) {
            int rgba[4];
            stuff_int_array(rgba, 4);
            jumpnode_set_color(node, rgba[0], rgba[1], rgba[2], rgba[3]);
        }
        if (optional_string("+Hidden:")) {
            int hidden = 0;
            stuff_boolean_int(&hidden);
            if (hidden) {
                node->flags |= JN_HIDE;
            } else {
                node->flags &= ~JN_HIDE;
            }
        }
    }

    while (required_string_either("#Messages", "$Name:")) {
        waypoint_list spare;
        waypoint_list *wpl = &spare;
        const bool full = Num_waypoint_lists >= MAX_WAYPOINT_LISTS;
        if (!full) {
            wpl = &Waypoint_lists[Num_waypoint_lists];
        }
        required_string("$Name:");
        read_name(wpl->name, NAME_LENGTH);
        required_string("$List:");
        wpl->count = stuff_vec3d_list(wpl->waypoints, MAX_WAYPOINTS_PER_LIST);
        if (full) {
            parse_error_report(0, "Too many waypoint lists; the limit is %d. %s is ignored.\n", MAX_WAYPOINT_LISTS,
                               spare.name);
            continue;
        }
        Num_waypoint_lists++;
    }
}

// ---------------------------------------------------------------------------
// "#Reinforcements"

void mission_parse_reinforcement(mission_info *pm)
{
    (void)pm;
    reinforcement entry;
    memset(&entry, 0, sizeof(entry));

    required_string("$Name:");
    read_name(entry.name, NAME_LENGTH);
    required_string("$Type:");
    entry.type = read_name_lookup(Reinforcement_type_names, NUM_REINFORCEMENT_TYPES, "reinforcement type");
    required_string("$Num times:");
    stuff_int(&entry.uses);
    entry.num_used = 0;
    entry.flags = 0;
    entry.arrival_delay = 0;
    if (optional_string("+Arrival delay:")) {
        stuff_int(&entry.arrival_delay);
    }
    if (optional_string("+No Messages:")) {
        stuff_string_list(entry.no_messages, MAX_REINFORCEMENT_MESSAGES);
    }
    if (optional_string("+Yes Messages:")) {
        stuff_string_list(entry.yes_messages, MAX_REINFORCEMENT_MESSAGES);
    }

    wing_record *wing = nullptr;
    bool found = false;
    for (int i = 0; i < Num_parse_objects; i++) {
        const parse_object *p = &Parse_objects[i];
        if (!strcasecmp(p->name, entry.name)) {
            found = true;
            if (p->wing >= 0 && p->wing < Num_wings) {
                wing = &Wings[p->wing];
            }
            break;
        }
    }
    if (!wing) {
        for (int i = 0; i < Num_wings; i++) {
            if (!strcasecmp(Wings[i].name, entry.name)) {
                found = true;
                wing = &Wings[i];
                break;
            }
        }
    }
    if (!found) {
        Warning("Reinforcement %s not found as ship or wing", entry.name);
        return;
    }
    if (Num_reinforcements < 0 || Num_reinforcements >= MAX_REINFORCEMENTS) {
        parse_error_report(0, "Too many reinforcements; the limit is %d. %s is ignored.\n", MAX_REINFORCEMENTS,
                           entry.name);
        return;
    }
    if (wing) {
        wing->waves = entry.uses;
    }
    Reinforcements[Num_reinforcements++] = entry;
}

// ---------------------------------------------------------------------------
// "#Background bitmaps"

#define AMBIENT_LIGHT_DEFAULT 0x787878

// Reads "+Angles:" (pitch, bank, heading) into an entry.
static void read_background_angles(starfield_list_entry *entry)
{
    required_string("+Angles:");
    stuff_float(&entry->ang.p);
    stuff_float(&entry->ang.b);
    stuff_float(&entry->ang.h);
}

void mission_parse_background_list(background_t *background)
{
    background->suns.clear();
    background->bitmaps.clear();

    while (optional_string("$Sun:")) {
        starfield_list_entry sun;
        memset(&sun, 0, sizeof(sun));
        read_name(sun.name, STARFIELD_NAME_LEN);
        read_background_angles(&sun);
        required_string("+Scale:");
        stuff_float(&sun.scale_x);
        sun.scale_y = sun.scale_x;
        sun.div_x = 1;
        sun.div_y = 1;
        background->suns.push_back(sun);
    }

    while (optional_string("$Starbitmap:")) {
        starfield_list_entry bitmap;
        memset(&bitmap, 0, sizeof(bitmap));
        read_name(bitmap.name, STARFIELD_NAME_LEN);
        read_background_angles(&bitmap);
        if (optional_string("+Scale:")) {
            stuff_float(&bitmap.scale_x);
            bitmap.scale_y = bitmap.scale_x;
            bitmap.div_x = 1;
            bitmap.div_y = 1;
        } else {
            required_string("+ScaleX:");
            stuff_float(&bitmap.scale_x);
            required_string("+ScaleY:");
            stuff_float(&bitmap.scale_y);
            required_string("+DivX:");
            stuff_int(&bitmap.div_x);
            required_string("+DivY:");
            stuff_int(&bitmap.div_y);
        }
        background->bitmaps.push_back(bitmap);
    }
}

// Index of name in list (case ignored), or -1.
static int name_index(const char *name, const char *const *list, int count)
{
    for (int i = 0; i < count; i++) {
        if (!strcasecmp(name, list[i])) {
            return i;
        }
    }
    return -1;
}

void mission_parse_backgrounds(mission_info *pm)
{
    required_string("#Background bitmaps");

    required_string("$Num stars:");
    stuff_int(&Num_stars);
    if (Num_stars > MAX_STARS) {
        Num_stars = MAX_STARS;
    }
    // A negative count would draw nothing anyway; the star arrays take no sign.
    if (Num_stars < 0) {
        Num_stars = 0;
    }

    required_string("$Ambient light level:");
    stuff_int(&pm->ambient_light_level);
    if (pm->ambient_light_level == 0) {
        pm->ambient_light_level = AMBIENT_LIGHT_DEFAULT;
    }

    Old_nebula_index = -1;
    Old_nebula_color = 1;
    strcpy(Neb2_texture_name, "Eraseme3");
    Neb2_poof_flags = 0x3F;
    if (optional_string("+Neb2:")) {
        read_name(Neb2_texture_name, NEB2_TEXTURE_NAME_LEN);
        required_string("+Neb2Flags:");
        stuff_int(&Neb2_poof_flags);
    }

    if (pm->flags & MISSION_FLAG_FULLNEB) {
        old_nebula_close();
    } else {
        if (optional_string("+Nebula:")) {
            char name[NAME_LENGTH];
            read_name(name, NAME_LENGTH);
            Old_nebula_index = name_index(name, Old_nebula_filenames, NUM_OLD_NEBULAS);
        }
        if (optional_string("+Color:")) {
            char name[NAME_LENGTH];
            read_name(name, NAME_LENGTH);
            const int color = name_index(name, Old_nebula_colornames, NUM_OLD_NEBULA_COLORS);
            if (color >= 0) {
                Old_nebula_color = color;
            }
        }
        Old_nebula_pitch = 0;
        Old_nebula_bank = 0;
        Old_nebula_heading = 0;
        if (optional_string("+Pitch:")) {
            stuff_int(&Old_nebula_pitch);
        }
        if (optional_string("+Bank:")) {
            stuff_int(&Old_nebula_bank);
        }
        if (optional_string("+Heading:")) {
            stuff_int(&Old_nebula_heading);
        }
        if (Old_nebula_index >= 0) {
            old_nebula_load_angles(Old_nebula_filenames[Old_nebula_index], Old_nebula_pitch, Old_nebula_bank,
                                   Old_nebula_heading);
        } else {
            old_nebula_close();
        }
    }

    Num_mission_backgrounds = 0;
    while (optional_string("$Bitmap List:") || check_for_string("$Sun:") || check_for_string("$Starbitmap:")) {
        if (Num_mission_backgrounds >= MAX_MISSION_BACKGROUNDS) {
            Warning("Too many backgrounds in mission!  Max is %d.", MAX_MISSION_BACKGROUNDS);
            Num_mission_backgrounds = MAX_MISSION_BACKGROUNDS - 1;
        }
        mission_parse_background_list(&Mission_backgrounds[Num_mission_backgrounds]);
        Num_mission_backgrounds++;
    }
    starfield_set_mission_background();

    if (optional_string("$Environment Map:")) {
        read_name(pm->envmap_name, NAME_LENGTH);
    }

    skip_to_start_of_string("#");
}

// ---------------------------------------------------------------------------
// "#Asteroid Fields"

void mission_parse_asteroid_fields()
{
    asteroid_field *field = &Asteroid_field;
    field->initial_count = 0;
    if (!optional_string("#Asteroid Fields")) {
        return;
    }

    // Whether any "+Field Debris Type:" of this section was read.
    bool debris_type_read = false;
    while (check_for_string("$Density:")) {
        float density = 0.0f;
        required_string("$Density:");
        stuff_float(&density);
        // Truncated toward zero; a value outside int's range counts as none.
        field->initial_count = (density > 0.0f && density < 2147483520.0f) ? (int)density : 0;

        field->field_mode = 0;
        if (optional_string("+Field Type:")) {
            stuff_int(&field->field_mode);
        }
        field->contents = 0;
        if (optional_string("+Debris Genre:")) {
            stuff_int(&field->contents);
        }
        for (int &slot : field->content_slots) {
            slot = -1;
        }

        int read = 0;
        while (read < MAX_ACTIVE_DEBRIS_TYPES && optional_string("+Field Debris Type:")) {
            int value = -1;
            stuff_int(&value);
            debris_type_read = true;
            if (field->contents == 1) {
                field->content_slots[read] = value;
            } else if (value >= 0 && value < MAX_ACTIVE_DEBRIS_TYPES) {
                field->content_slots[value] = 1;
            } else {
                parse_error_report(0, "Field debris type %d is not 0, 1 or 2; it is ignored.\n", value);
            }
            read++;
        }
        if (field->contents == 0 && !debris_type_read) {
            field->content_slots[0] = 0;
        }

        required_string("$Average Speed:");
        stuff_float(&field->average_speed);
        vec3d direction;
        vec3d_rand_unit(&direction);
        vec3d_copy_scale(&field->drift_velocity, &direction, field->average_speed);

        required_string("$Minimum:");
        stuff_vec3d(&field->box_min);
        required_string("$Maximum:");
        stuff_vec3d(&field->box_max);

        if (optional_string("+Inner Bound:")) {
            field->has_inner_box = 1;
            required_string("$Minimum:");
            stuff_vec3d(&field->inner_box_min);
            required_string("$Maximum:");
            stuff_vec3d(&field->inner_box_max);
        } else {
            field->has_inner_box = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// "#Music"

void mission_parse_music(mission_info *pm)
{
    event_music_reset_choices();
    if (!optional_string("#Music")) {
        return;
    }

    required_string("$Event Music:");
    read_name(pm->event_music, NAME_LENGTH);
    if (optional_string("$Substitute Event Music:")) {
        read_name(pm->substitute_event_music, NAME_LENGTH);
    }
    required_string("$Briefing Music:");
    read_name(pm->briefing_music, NAME_LENGTH);
    if (optional_string("$Substitute Briefing Music:")) {
        read_name(pm->substitute_briefing_music, NAME_LENGTH);
    }

    char name[NAME_LENGTH];
    if (optional_string("$Debriefing Success Music:")) {
        read_name(name, NAME_LENGTH);
        event_music_set_score(SCORE_DEBRIEF_SUCCESS, name);
    }
    if (optional_string("$Debriefing Fail Music:")) {
        read_name(name, NAME_LENGTH);
        event_music_set_score(SCORE_DEBRIEF_FAIL, name);
    }

    if (optional_string("$Substitute Music:")) {
        stuff_string(pm->substitute_event_music, STUFF_NAME, NAME_LENGTH, ",");
        // Without the comma the line held only the first name.
        if (check_for_string_raw(",")) {
            optional_string(",");
            read_name(pm->substitute_briefing_music, NAME_LENGTH);
        }
    }

    const int substitute = event_music_get_soundtrack_index(pm->substitute_event_music);
    if (substitute >= 0 && (Soundtracks[substitute].flags & SOUNDTRACK_VALID)) {
        Current_soundtrack = substitute;
    } else {
        event_music_set_soundtrack(pm->event_music);
    }

    const int briefing = event_music_find_menu_track(pm->substitute_briefing_music);
    if (briefing >= 0 && (Menu_music_tracks[briefing].flags & MENU_MUSIC_VALID)) {
        Mission_music[SCORE_BRIEFING] = briefing;
    } else {
        event_music_set_score(SCORE_BRIEFING, pm->briefing_music);
    }
}

// ---------------------------------------------------------------------------
// Set-up after the last section

// The player flies the ship named as the starting ship. A single-player
// mission without that ship cannot be flown: the load is refused.
static void post_checks_player_start()
{
    Player_start_ship_index = -1;
    bool listed = false;
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        listed = listed || !strcasecmp(Parse_objects[i].name, Starting_ship_name);
    }
    if (!Starting_ship_name[0]) {
        // Nobody to fly (a file without "#Players" names).
        return;
    }
    // In multiplayer the players' ships come from the player starts the
    // network game hands out; only a single-player mission needs this one.
    if (!listed && !game_is_multiplayer()) {
        parse_error_report(0, "$Starting Shipname: %s names no ship of the mission.\n", Starting_ship_name);
        parse_abort(PARSE_ABORT_REQUIRED_STRING);
    }
    const int shipnum = ship_find_by_name(Starting_ship_name, 0);
    if (shipnum < 0 || Ships[shipnum].objnum < 0) {
        // A ship whose model the reader refuses cannot be flown: the start
        // fails rather than leaving the player without a ship.
        for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS && !game_is_multiplayer(); i++) {
            const parse_object &po = Parse_objects[i];
            if (strcasecmp(po.name, Starting_ship_name) != 0 || po.ship_class < 0 || po.ship_class >= Num_ship_classes
                || po.ship_class >= MAX_SHIP_CLASSES) {
                continue;
            }
            ship_class_info *sip = &Ship_classes[po.ship_class];
            if (sip->model_num < 0) {
                sip->model_num = model_load(sip->model_file, sip->subsystem_count, sip->subsystems);
            }
            if (sip->model_num < 0) {
                parse_error_report(0, "The player's ship %s cannot be flown: its model \"%s\" cannot be read.\n",
                                   Starting_ship_name, sip->model_file);
                parse_abort(PARSE_ABORT_REQUIRED_STRING);
            }
        }
        // Its ship is not there at the start (not due, or its class is
        // unknown): the player has no ship.
        Warning("The player's starting ship %s is not present at mission start.\n", Starting_ship_name);
        return;
    }
    Player_start_ship_index = shipnum;
    ship *shipp = &Ships[shipnum];
    object *objp = &obj_array[shipp->objnum];
    player_obj = objp;
    if (Player) {
        Player->objnum = shipp->objnum;
    }
    obj_set_flags(objp, objp->flags | OBJ_FLAG_PLAYER_SHIP);
    Player_ship = shipp;
    Player_ai = (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) ? &Ai_info[shipp->ai_index] : nullptr;
    if (Player_ai) {
        Player_ai->target_obj = -1;
        Player_ai->target_sig = 0;
    }
}

// What the formula starting at node belongs to, for a report ("event
// \"Name\"", "arrival cue of ship \"Alpha 1\"", ...); empty when nothing in
// the mission holds it.
static std::string post_checks_formula_owner(int node)
{
    char owner[2 * NAME_LENGTH + 64] = "";
    for (int i = 0; i < Num_mission_events && i < MAX_MISSION_EVENTS; i++) {
        if (Mission_events[i].formula == node) {
            snprintf(owner, sizeof(owner), "event \"%s\"", Mission_events[i].name);
            return owner;
        }
    }
    for (int i = 0; i < Num_goals && i < MAX_GOALS; i++) {
        if (Mission_goals[i].formula == node) {
            snprintf(owner, sizeof(owner), "goal \"%s\"", Mission_goals[i].name);
            return owner;
        }
    }
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        const parse_object &p = Parse_objects[i];
        const char *what = p.arrival_cue == node ? "arrival cue" : p.departure_cue == node ? "departure cue"
                           : p.ai_goals == node                                       ? "initial orders"
                                                                                      : nullptr;
        if (what) {
            snprintf(owner, sizeof(owner), "%s of ship \"%s\"", what, p.name);
            return owner;
        }
    }
    for (int i = 0; i < MAX_SHIPS; i++) {
        const ship &sh = Ships[i];
        if (sh.objnum >= 0 && (sh.arrival_cue == node || sh.departure_cue == node)) {
            snprintf(owner, sizeof(owner), "%s of ship \"%s\"", sh.arrival_cue == node ? "arrival cue" : "departure cue",
                     sh.ship_name);
            return owner;
        }
    }
    for (int i = 0; i < Num_wings && i < MAX_WINGS; i++) {
        const wing_record &w = Wings[i];
        if (w.arrival_cue == node || w.departure_cue == node) {
            snprintf(owner, sizeof(owner), "%s of wing \"%s\"", w.arrival_cue == node ? "arrival cue" : "departure cue",
                     w.name);
            return owner;
        }
    }
    return owner;
}

// The formula written whole: the writer is asked again with a larger buffer
// while it fills the one it has, up to a size no report needs.
static std::string post_checks_formula_text(int node)
{
    const size_t most = 1 << 22;
    std::vector<char> buf(8192);
    for (;;) {
        sexp_formula_to_text(node, buf.data(), (int)buf.size());
        const size_t length = strlen(buf.data());
        if (length < buf.size() - 1 || buf.size() >= most) {
            return std::string(buf.data(), length);
        }
        buf.resize(buf.size() * 2);
    }
}

// A formula that the checker refuses stops the load. The fatal message is
// cut short, so it opens with the error, the offending text and what the
// formula belongs to; the whole report, with the formula written out in
// full, goes to standard error first.
static ENGINE_NORETURN void post_checks_formula_error(int node, int error, int bad_node)
{
    const char *error_text = sexp_error_text(error);
    const char *blamed = (bad_node >= 0 && bad_node < Num_sexp_nodes) ? Sexp_nodes[bad_node].text : "";
    const std::string owner = post_checks_formula_owner(node);
    const std::string formula = post_checks_formula_text(node);
    const std::string in = owner.empty() ? std::string() : "In " + owner + ".\n";

    fprintf(stderr, "Mission formula error%s%s:\n%s.\n\nIn sexpression: %s\n(Error appears to be: %s)\n",
            owner.empty() ? "" : " in ", owner.c_str(), error_text, formula.c_str(), blamed);
    fflush(stderr);

    // Kept to the 8192 characters of the formula the report always had.
    const std::string shown = formula.size() > 8191 ? formula.substr(0, 8191) : formula;
    const std::string message = std::string(error_text) + ".\n(Error appears to be: " + blamed + ")\n" + in +
                                "\nIn sexpression: " + shown;
    // Shown as composed: a "%" inside the formula is no format.
    Error("%s", message.c_str());
}

// Every formula root is checked against the operator table; a wrong one
// stops the program with the formula shown. AI-goal operators are only
// valid inside a ship's "$AI Goals:" list: anywhere else they would reach
// the evaluator, which has no body for them.
static void post_checks_formulas()
{
    const int count = Num_sexp_nodes;
    if (count <= 0 || !Sexp_nodes) {
        return;
    }
    std::vector<char> referenced((size_t)count, 0);
    for (int i = 0; i < count; i++) {
        const sexp_node &n = Sexp_nodes[i];
        if (n.type == SEXP_NODE_FREE) {
            continue;
        }
        if (n.first >= 0 && n.first < count) {
            referenced[(size_t)n.first] = 1;
        }
        if (n.rest >= 0 && n.rest < count) {
            referenced[(size_t)n.rest] = 1;
        }
    }
    std::vector<char> goal_lists((size_t)count, 0);
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        if (Parse_objects[i].ai_goals >= 0 && Parse_objects[i].ai_goals < count) {
            goal_lists[(size_t)Parse_objects[i].ai_goals] = 1;
        }
    }
    for (int node = 0; node < count; node++) {
        if (Sexp_nodes[node].type == SEXP_NODE_FREE || referenced[(size_t)node]) {
            continue;
        }
        const int op = sexp_operator_index(Sexp_nodes[node].text);
        const int return_type = sexp_operator_return_type(op);
        int bad_node = node;
        int error = 0;
        if (!goal_lists[(size_t)node] && op >= 0 &&
            (return_type == SEXP_RETURN_AI_GOAL || Sexp_operators[op].value == OP_GOALS)) {
            error = SEXP_CHECK_TYPE_MISMATCH;
        } else {
            error = sexp_check_syntax(node, return_type, 1, &bad_node);
        }
        if (error) {
            post_checks_formula_error(node, error, bad_node);
        }
    }
}

static bool ship_counts_toward_types(const ship *shipp, const object *objp)
{
    if (objp == player_obj || (shipp->flags & SHIP_IGNORE_COUNT)) {
        return false;
    }
    return !(shipp->wingnum >= 0 && shipp->wingnum < MAX_WINGS && (Wings[shipp->wingnum].flags & WF_IGNORE_COUNT));
}

static void post_checks_type_counts()
{
    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        const object *objp = &obj_array[so->objnum];
        const ship *shipp = ship_of_object(objp);
        if (shipp && ship_counts_toward_types(shipp, objp)) {
            ship_type_counts_add_total(shipp->ship_class, 1);
        }
    }
    // Ships still to come: the first wave of a wing is among the ships made.
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->flags & 0x2) {  // "ignore-count"
            continue;
        }
        if (p->wing < 0 || p->wing >= MAX_WINGS) {
            ship_type_counts_add_total(p->ship_class, 1);
        } else if (!(Wings[p->wing].flags & WF_IGNORE_COUNT) && Wings[p->wing].waves > 1) {
            ship_type_counts_add_total(p->ship_class, Wings[p->wing].waves - 1);
        }
    }
}

void mission_parse_post_checks()
{
    mission_initial_arrivals();
    post_checks_player_start();

    for (int i = 0; i < MAX_STARTING_WINGS; i++) {
        Starting_wings[i] = wing_lookup_by_name(Starting_wing_names[i], 1);
    }
    for (int i = 0; i < MAX_SQUADRON_WINGS; i++) {
        Squadron_wings[i] = wing_lookup_by_name(Squadron_wing_names[i], 1);
    }
    for (int i = 0; i < MAX_TVT_WINGS; i++) {
        TVT_wings[i] = wing_lookup_by_name(Tvt_wing_names[i], 1);
    }
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM)) {
        Starting_wings[0] = TVT_wings[0];
        Starting_wings[1] = TVT_wings[1];
        Starting_wings[2] = -1;
    }

    ai_path_points_reset();

    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        const int cue = (p->wing >= 0 && p->wing < MAX_WINGS) ? Wings[p->wing].arrival_cue : p->arrival_cue;
        if (cue >= 0 && cue < Num_sexp_nodes && Sexp_nodes[cue].value == SEXP_STICKY_FALSE) {
            p->flags |= P_SF_CANNOT_ARRIVE;
        }
    }

    obj_merge_created_list();

    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        ship *shipp = ship_of_object(&obj_array[so->objnum]);
        if (shipp && shipp->wingnum < 0) {
            mission_set_arrival_location(shipp->arrival_anchor, shipp->arrival_location, shipp->arrival_distance,
                                         so->objnum, shipp->arrival_path_mask);
        }
    }
    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        if (Wings[w].present_count > 0) {
            mission_place_wing_wave(&Wings[w], Wings[w].present_count);
        }
    }

    mission_support_queue_reset();
    post_checks_formulas();
    ai_goals_process_all();
    post_checks_type_counts();

    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        ship *shipp = ship_of_object(&obj_array[so->objnum]);
        if (!shipp || !(shipp->flags & SHIP_FROM_PLAYER_WING)) {
            continue;
        }
        if (shipp->weapons.num_primary_banks > 0) {
            shipp->weapons.current_primary_bank = 0;
        }
        if (shipp->weapons.num_secondary_banks > 0) {
            shipp->weapons.current_secondary_bank = 0;
        }
    }

    if (player_obj) {
        ets_set_default_levels(player_obj);
    }
    if (game_is_multiplayer()) {
        multi_respawn_build_points();
    }
    if (Mission_info_checksum != Previous_info_checksum) {
        hotkey_saved_clear();
    }

    Arrival_music_allowed = timestamp(0);
    Enemy_arrival_msg_allowed = timestamp(0);
    Enemy_arrival_msg_due = 0;
    for (int t = 0; t < MAX_ARRIVAL_TEAMS; t++) {
        Team_arrival_msg_allowed[t] = timestamp(0);
        Team_arrival_msg_due[t] = 0;
    }
    Previous_info_checksum = Mission_info_checksum;
}

// ---------------------------------------------------------------------------
// "#Mission Info"

void mission_parse_info_section(mission_info *pm, int mode)
{
    skip_to_start_of_string("#Mission Info");
    required_string("#Mission Info");

    required_string("$Version:");
    stuff_float(&pm->version);
    required_string("$Name:");
    read_name(pm->name, NAME_LENGTH);
    required_string("$Author:");
    read_name(pm->author, NAME_LENGTH);
    required_string("$Created:");
    stuff_string(pm->created, STUFF_DATE, DATE_LENGTH);
    required_string("$Modified:");
    stuff_string(pm->modified, STUFF_DATE, DATE_LENGTH);
    required_string("$Notes:");
    stuff_string(pm->notes, STUFF_NOTES, NOTES_LENGTH);

    if (optional_string("$Mission Desc:")) {
        stuff_string(pm->description, STUFF_MULTI_TEXT, MISSION_DESC_LENGTH);
    } else {
        strcpy(pm->description, "No description\n");
    }

    pm->game_type = MISSION_TYPE_SINGLE;
    if (optional_string("+Game Type:")) {
        char type[NAME_LENGTH];
        read_name(type, NAME_LENGTH);
        for (int i = 0; i < (int)(sizeof(Game_type_names) / sizeof(Game_type_names[0])); i++) {
            if (!strcasecmp(type, Game_type_names[i])) {
                pm->game_type = Game_type_values[i];
            }
        }
        if (pm->game_type & MISSION_TYPE_MULTI) {
            pm->game_type |= MISSION_TYPE_MULTI_COOP;
        }
    }
    if (optional_string("+Game Type Flags:")) {
        stuff_int(&pm->game_type);
    }

    pm->flags = 0;
    if (optional_string("+Flags:")) {
        stuff_int(&pm->flags);
    }

    Neb_awacs_factor = -1.0f;
    if (optional_string("+NebAwacs:")) {
        stuff_float(&Neb_awacs_factor);
    }

    if (optional_string("+Storm:")) {
        char storm[NAME_LENGTH];
        read_name(storm, NAME_LENGTH);
        if (mode == 0) {
            strcpy(Mission_storm_name, storm);
            lightning_select_storm(Mission_storm_name);
        }
    }

    pm->contrail_speed_threshold = 45;
    if (optional_string("$Contrail Speed Threshold:")) {
        stuff_int(&pm->contrail_speed_threshold);
    }

    pm->player_count = 1;
    pm->respawn_count = 0;
    if (pm->game_type & MISSION_TYPE_MULTI) {
        if (optional_string("+Num Players:")) {
            stuff_int(&pm->player_count);
        }
        if (optional_string("+Num Respawns:")) {
            stuff_int(&pm->respawn_count);
        }
    }

    if (optional_string("+Red Alert:")) {
        int red_alert = 0;
        stuff_int(&red_alert);
        if (red_alert) {
            pm->flags |= MISSION_FLAG_RED_ALERT;
        } else {
            pm->flags &= ~MISSION_FLAG_RED_ALERT;
        }
    }
    red_alert_clear();
    if (optional_string("+Scramble:")) {
        int scramble = 0;
        stuff_int(&scramble);
        if (scramble) {
            pm->flags |= MISSION_FLAG_SCRAMBLE;
        } else {
            pm->flags &= ~MISSION_FLAG_SCRAMBLE;
        }
    }

    if (mode == 1) {
        return;
    }

    support_ship_info *support = &pm->support;
    support->arrival_location = ARRIVE_AT_LOCATION;
    support->arrival_anchor = -1;
    support->departure_location = DEPART_AT_LOCATION;
    support->departure_anchor = -1;
    support->hull_repair_ceiling = 100.0f;
    support->subsystem_repair_ceiling = 100.0f;
    support->max_support_ships = -1;
    support->ship_class = -1;
    support->ships_used = 0;
    support->species_with_support = 0;
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        const int species = Ship_classes[i].species;
        if ((Ship_classes[i].flags & SCF_SUPPORT) && species >= 0 && species < 32) {
            support->species_with_support |= 1 << species;
        }
    }

    if (optional_string("+Disallow Support:")) {
        int disallow = 0;
        stuff_int(&disallow);
        support->max_support_ships = disallow > 0 ? 0 : -1;
    }
    if (optional_string("+Hull Repair Ceiling:")) {
        float ceiling = 0.0f;
        stuff_float(&ceiling);
        if (ceiling >= 0.0f && ceiling <= 100.0f) {
            support->hull_repair_ceiling = ceiling;
        }
    }
    if (optional_string("+Subsystem Repair Ceiling:")) {
        float ceiling = 0.0f;
        stuff_float(&ceiling);
        if (ceiling >= 0.0f && ceiling <= 100.0f) {
            support->subsystem_repair_ceiling = ceiling;
        }
    }

    All_teams_attack = optional_string("+All Teams Attack") ? 1 : 0;

    if (optional_string("+Player Entry Delay:")) {
        float delay;
        stuff_float(&delay);
    }
    if (optional_string("+Viewer pos:")) {
        vec3d pos;
        stuff_vec3d(&pos);
    }
    if (optional_string("+Viewer orient:")) {
        matrix orient;
        stuff_matrix(&orient);
    }

    pm->squad_reassign_name[0] = '\0';
    pm->squad_reassign_logo[0] = '\0';
    if (optional_string("+SquadReassignName:")) {
        read_name(pm->squad_reassign_name, NAME_LENGTH);
        if (optional_string("+SquadReassignLogo:")) {
            read_name(pm->squad_reassign_logo, NAME_LENGTH);
        }
    }
    if (game_is_multiplayer()) {
        pm->squad_reassign_name[0] = '\0';
        pm->squad_reassign_logo[0] = '\0';
    } else if (Player && pm->squad_reassign_name[0] && game_is_campaign_mode()) {
        pilot_set_squad_name(Player, pm->squad_reassign_name);
        pilot_set_squad_image(Player, pm->squad_reassign_logo);
    }

    if (optional_string("$Starting wing names:")) {
        stuff_string_list(Starting_wing_names, MAX_STARTING_WINGS);
    }
    if (optional_string("$Squadron wing names:")) {
        stuff_string_list(Squadron_wing_names, MAX_SQUADRON_WINGS);
    }
    if (optional_string("$Team-versus-team wing names:")) {
        stuff_string_list(Tvt_wing_names, MAX_TVT_WINGS);
    }
    if (strcmp(Starting_wing_names[0], Tvt_wing_names[0]) != 0) {
        Error("The first starting wing and the first team-versus-team wing must have the same wing name.\n");
    }

    Num_teams = ((pm->game_type & MISSION_TYPE_MULTI) && (pm->game_type & MISSION_TYPE_MULTI_TEAMS)) ? 2 : 1;

    pm->load_screen_640[0] = '\0';
    pm->load_screen_1024[0] = '\0';
    if (optional_string("$Load Screen 640:")) {
        read_name(pm->load_screen_640, NAME_LENGTH);
    }
    if (optional_string("$Load Screen 1024:")) {
        read_name(pm->load_screen_1024, NAME_LENGTH);
    }
    if (pm->load_screen_640[0] && !pm->load_screen_1024[0]) {
        Warning("Mission: %s\nhas a 640x480 loading screen but no 1024x768 loading screen!", pm->name);
    }
    if (pm->load_screen_1024[0] && !pm->load_screen_640[0]) {
        Warning("Mission: %s\nhas a 1024x768 loading screen but no 640x480 loading screen!", pm->name);
    }

    pm->skybox_model[0] = '\0';
    if (optional_string("$Skybox model:")) {
        read_name(pm->skybox_model, NAME_LENGTH);
    }

    const int default_profile =
        (Default_ai_profile >= 0 && Default_ai_profile < MAX_AI_PROFILES) ? Default_ai_profile : 0;
    pm->ai_profile = &Ai_profiles[default_profile];
    if (optional_string("$AI Profile:")) {
        char profile[NAME_LENGTH];
        read_name(profile, NAME_LENGTH);
        const int index = ai_profile_lookup(profile);
        if (index >= 0 && index < MAX_AI_PROFILES) {
            pm->ai_profile = &Ai_profiles[index];
        }
    }

    if (pm->flags & MISSION_FLAG_PLAYER_START_AI) {
        player_ai_controlled = 1;
    }
}

// ---------------------------------------------------------------------------
// Loading

// Two entries of the recent list name the same mission: equal up to their
// first "." (the pilot file keeps names without extension), case ignored.
static bool recent_names_same(const char *a, const char *b)
{
    const size_t la = strcspn(a, ".");
    const size_t lb = strcspn(b, ".");
    return la == lb && strncasecmp(a, b, la) == 0;
}

void mission_recent_list_add(const char *filename)
{
    if (!filename) {
        return;
    }
    char old[MAX_RECENT_MISSIONS][MISSION_FILENAME_LEN];
    const int old_count = Num_recent_missions < 0                     ? 0
                          : Num_recent_missions > MAX_RECENT_MISSIONS ? MAX_RECENT_MISSIONS
                                                                      : Num_recent_missions;
    memcpy(old, Recent_missions, sizeof(old));

    copy_name(Recent_missions[0], base_name_of(filename), MISSION_FILENAME_LEN);
    int count = 1;
    for (int i = 0; i < old_count && count < MAX_RECENT_MISSIONS; i++) {
        if (!recent_names_same(old[i], Recent_missions[0])) {
            strcpy(Recent_missions[count++], old[i]);
        }
    }
    Num_recent_missions = count;
}

int mission_load(const char *filename)
{
    if (!filename) {
        return -1;
    }
    // A longer name would be cut into the name of another file.
    if (filename != Current_mission_filename) {
        if (strlen(filename) >= MISSION_FILENAME_LEN) {
            return -1;
        }
        strcpy(Current_mission_filename, filename);
    }

    // Only the base name is opened: a name may come from a host, and the file
    // layer refuses folders in names.
    char name[128];
    const char *base = base_name_of(filename);
    if (strlen(base) >= MISSION_FILENAME_LEN) {
        return -1;
    }
    strcpy(name, base);
    char *dot = strchr(name, '.');
    if (dot) {
        *dot = '\0';
    }
    strcat(name, ".cv2");

    if (mission_parse_file(name, 0) != 0) {
        return -1;
    }
    if (quick_start) {
        ss_quick_start_ship(1);
    }
    mission_recent_list_add(filename);
    pilot_save_with_retry(nullptr);
    return 0;
}

int mission_parse_file(const char *filename, int flags)
{
    if (!filename || strlen(filename) >= sizeof(Mission_filename)) {
        return -1;
    }
    Num_anchor_names = 0;
    All_teams_attack = 0;
    Num_path_restrictions = 0;
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        Ship_class_pointers[i] = &Ship_classes[i];
    }

    try {
        lcl_externalization_open();
        cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_MISSIONS);
        if (!fp) {
            Error("Couldn't open mission '%s'\n", filename);
        }
        cf_close(fp);
        read_file_text(filename, CF_TYPE_MISSIONS);
        memset(&Mission_info, 0, sizeof(Mission_info));
        mission_parse_sections(&Mission_info, flags);
        lcl_externalization_close();
    } catch (const parse_abort_exception &abort) {
        lcl_externalization_close();
        return abort.code;
    }
    strcpy(Mission_filename, filename);
    return 0;
}

void mission_parse_sections(mission_info *pm, int flags)
{
    Num_wings = 0;
    Num_goals = 0;
    Num_waypoint_lists = 0;
    Num_cargo = 0;
    Starting_ship_name[0] = '\0';
    memset(&Player_start_pobj, 0, sizeof(Player_start_pobj));
    memset(Initial_docks, 0, sizeof(Initial_docks));
    Num_initial_docks = 0;
    arrival_list_init();
    reset_parse();
    Num_ai_goal_target_names = 0;
    sexp_init();
    mem_free(Subsys_status);
    Subsys_status = nullptr;
    Subsys_index = 0;
    Subsys_status_size = 0;

    mission_parse_info_section(pm, 0);
    ubyte header[MISSION_HEADER_CHECKSUM_BYTES];
    mission_info_header_bytes(pm, header);
    Mission_info_checksum = multi_header_checksum(header, MISSION_HEADER_CHECKSUM_BYTES);
    if (flags & MPF_ONLY_MISSION_INFO) {
        return;
    }

    mission_parse_plot_info();
    mission_parse_variables_section();
    mission_parse_briefing_info();
    cmd_brief_reset();
    if (required_string_either("#Command Briefing", "#Briefing") == 0) {
        for (int team = 0; team < Num_teams; team++) {
            mission_parse_cmd_brief(team);
        }
    }
    mission_parse_briefing(0);
    mission_parse_debriefing();
    mission_parse_alt_types(pm);
    mission_parse_objects_section(pm, flags);
    mission_parse_wings_section(pm);

    required_string("#Events");
    while (required_string_either("#Goals", "$Formula:")) {
        if (Num_mission_events >= MAX_MISSION_EVENTS) {
            parse_error_report(1, "Too many events in the mission; the limit is %d.\n", MAX_MISSION_EVENTS);
            required_string("$Formula:");
            skip_to_start_of_string_either("$Formula:", "#Goals");
            continue;
        }
        mission_parse_events();
        Num_mission_events++;
    }
    required_string("#Goals");
    while (required_string_either("#Waypoints", "$Type:")) {
        mission_parse_goals();
    }
    mission_parse_waypoints(pm);
    required_string("#Messages");
    while (required_string_either("#Reinforcements", "$Name")) {
        message_parse();
    }
    required_string("#Reinforcements");
    Num_reinforcements = 0;
    while (required_string_either("#Background bitmaps", "$Name:")) {
        mission_parse_reinforcement(pm);
    }
    mission_parse_backgrounds(pm);
    mission_parse_asteroid_fields();
    mission_parse_music(pm);
    mission_parse_post_checks();
}

int mission_read_info(const char *filename, mission_info *info, int mode)
{
    if (!filename) {
        return -1;
    }
    char name[56];
    size_t length = strcspn(filename, ".");
    if (length + 4 >= sizeof(name)) {
        return -1;
    }
    memcpy(name, filename, length);
    strcpy(name + length, ".cv2");
    if (!info) {
        info = &Mission_info;
    }

    try {
        lcl_externalization_open();
        cfile *fp = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
        const int file_length = fp ? cf_length(fp) : 0;
        if (fp) {
            cf_close(fp);
        }
        if (file_length <= 0) {
            lcl_externalization_close();
            return -1;
        }
        read_file_text(name, CF_TYPE_MISSIONS);
        memset(info, 0, sizeof(*info));
        reset_parse();
        Num_cargo = 0;
        Num_ai_goal_target_names = 0;
        if (mode == 0) {
            sexp_init();
        }
        mission_parse_info_section(info, mode);
        lcl_externalization_close();
    } catch (const parse_abort_exception &abort) {
        lcl_externalization_close();
        return abort.code;
    }
    return 0;
}

int mission_get_num_players(const char *filename)
{
    if (mission_read_info(filename, &Mission_info, 1) != 0) {
        return -1;
    }
    return Mission_info.player_count;
}

int mission_get_multi_game_type(const char *filename, char *name)
{
    if (!filename) {
        return 0;
    }
    cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    const int file_length = fp ? cf_length(fp) : 0;
    if (fp) {
        cf_close(fp);
    }
    if (file_length <= 0) {
        return 0;
    }

    int result = 0;
    lcl_externalization_open();
    try {
        read_file_text(filename, CF_TYPE_ANY);
        reset_parse();
        if (skip_to_string("$Name:") == 1) {
            char mission_name[NAME_LENGTH];
            read_name(mission_name, NAME_LENGTH);
            if (name) {
                strcpy(name, mission_name);
            }
            if (skip_to_string("+Game Type Flags:") == 1) {
                int type = 0;
                stuff_int(&type);
                if (type & MISSION_TYPE_MULTI) {
                    result = type;
                }
            }
        }
    } catch (const parse_abort_exception &) {
        // One malformed file in the missions folder must not end the
        // program while the lists are built: it is skipped.
        Warning("Bogus!  Trying to get multi game type on mission %s returned as a mission from cf_get_filelist\n",
                filename);
        result = 0;
    }
    lcl_externalization_close();
    return result;
}

// ---------------------------------------------------------------------------
// "#Objects" and its side tables

int subsys_status_alloc()
{
    if (!Subsys_status || Subsys_index >= Subsys_status_size - 1) {
        Subsys_status_size += SUBSYS_STATUS_GROWTH;
        Subsys_status = (subsys_status *)mem_realloc(Subsys_status, sizeof(subsys_status) * Subsys_status_size, 1);
    }
    Verify(Subsys_status != NULL);

    subsys_status *s = &Subsys_status[Subsys_index];
    memset(s, 0, sizeof(*s));
    s->damage = 0.0f;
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
    char cut[NAME_LENGTH];
    copy_name(cut, name, sizeof(cut));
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
    if (!name || strncasecmp(name, prefix, sizeof(prefix) - 1) != 0) {
        return -1;
    }
    const char *rest = name + sizeof(prefix) - 1;
    char team[NAME_LENGTH];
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
    int value = iff | SPECIAL_ARRIVAL_ANCHOR_FLAG;
    if (strstr(rest, "player")) {
        value |= SPECIAL_ARRIVAL_ANCHOR_PLAYER_FLAG;
    }
    return value;
}

void mission_parse_initial_status(parse_object *pobj)
{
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

    pobj->first_status_entry = Subsys_index;
    pobj->status_entry_count = 0;
    while (optional_string("+Subsystem:")) {
        const int index = subsys_status_alloc();
        subsys_status *s = &Subsys_status[index];
        read_name(s->name, NAME_LENGTH);
        if (optional_string("$Damage:")) {
            stuff_float(&s->damage);
        }
        if (optional_string("+Cargo Name:")) {
            s->cargo_name = read_cargo();
        }
        if (optional_string("+AI Class:")) {
            s->ai_class = read_name_lookup(Ai_class_names, Num_ai_classes, "AI class");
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
    pobj->created_object = nullptr;
    pobj->next = nullptr;
    pobj->prev = nullptr;
    // A slot reused from an earlier mission must not keep these.
    pobj->misc[0] = '\0';
    pobj->kamikaze_damage = 0.0f;
    pobj->orders_accepted = 0;

    required_string("$Name:");
    read_name(pobj->name, NAME_LENGTH);
    for (int i = 0; i < Num_parse_objects; i++) {
        if (!strcasecmp(Parse_objects[i].name, pobj->name)) {
            parse_error_report(0, "Redundant ship name: %s\n", pobj->name);
            break;
        }
    }

    required_string("$Class:");
    char class_name[NAME_LENGTH];
    read_name(class_name, NAME_LENGTH);
    int ship_class = ship_class_lookup_by_name(class_name);
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        Warning("Ship \"%s\" has an invalid ship type (ships.tbl probably changed).  Making it type 0", pobj->name);
        ship_class = 0;
    }
    pobj->ship_class = ship_class;
    const ship_class_info *sip = &Ship_classes[ship_class];

    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT) && (sip->flags & SCF_SUPPORT)) {
        return 0;
    }

    pobj->alt_type = -1;
    if (optional_string("$Alt:")) {
        char alt[NAME_LENGTH];
        read_name(alt, NAME_LENGTH);
        for (int i = 0; i < Num_alt_type_names; i++) {
            if (!strcmp(Alt_type_names[i], alt)) {
                pobj->alt_type = (signed char)i;
                break;
            }
        }
    }

    required_string("$Team:");
    char team[NAME_LENGTH];
    read_name(team, NAME_LENGTH);
    pobj->team = iff_lookup_by_name(team);
    if (pobj->team < 0) {
        parse_error_report(0, "Unable to find [%s] in %s list.\n", team, "team name");
    }

    required_string("$Location:");
    stuff_vec3d(&pobj->location);
    required_string("$Orientation:");
    stuff_matrix(&pobj->orientation);

    if (optional_string("$IFF:")) {
        char iff[NAME_LENGTH];
        read_name(iff, NAME_LENGTH);
    }

    required_string("$AI Behavior:");
    pobj->ai_behavior = read_name_lookup(Ai_behavior_names, MAX_AI_BEHAVIORS, "AI behavior");

    pobj->ai_goals = -1;
    if (optional_string("+AI Class:")) {
        pobj->ai_class = read_name_lookup(Ai_class_names, Num_ai_classes, "AI class");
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
    while (check_for_string("$Status Description:")) {
        required_string("$Status Description:");
        const int desc = read_name_lookup(Status_desc_names, MAX_STATUS_NAMES, "Status Description");
        required_string("$Status:");
        const int type = read_name_lookup(Status_type_names, MAX_STATUS_NAMES, "Status Type");
        required_string("$Target:");
        const int target = read_name_lookup(Status_target_names, MAX_STATUS_NAMES, "Target");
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
    pobj->arrival_location = read_name_lookup(Arrival_location_names, MAX_ARRIVAL_NAMES, "Arrival Location");
    if (optional_string("+Arrival Distance:")) {
        stuff_int(&pobj->arrival_distance);
        if (pobj->arrival_distance <= 0 && (pobj->arrival_location == ARRIVE_NEAR_SHIP ||
                                            pobj->arrival_location == ARRIVE_IN_FRONT_OF_SHIP)) {
            Warning("Arrival distance for ship %s cannot be %d.  Setting to 1.\n", pobj->name,
                    pobj->arrival_distance);
            pobj->arrival_distance = 1;
        }
    }
    if (pobj->arrival_location != ARRIVE_AT_LOCATION) {
        required_string("$Arrival Anchor:");
        pobj->arrival_anchor = read_anchor();
    }
    if (optional_string("+Arrival Paths:")) {
        pobj->arrival_paths = read_path_restriction();
    }
    int delay = 0;
    if (optional_string("+Arrival Delay:")) {
        delay = read_delay("Cannot have arrival delay < 0 (ship %s)", pobj->name);
    }
    pobj->arrival_delay = -delay;
    required_string("$Arrival Cue:");
    pobj->arrival_cue = read_arrival_cue(delay, &pobj->arrival_delay);

    pobj->departure_anchor = -1;
    pobj->departure_paths = -1;
    required_string("$Departure Location:");
    pobj->departure_location =
        read_name_lookup(Departure_location_names, MAX_DEPARTURE_NAMES, "Departure Location");
    if (pobj->departure_location != DEPART_AT_LOCATION) {
        required_string("$Departure Anchor:");
        pobj->departure_anchor = read_anchor();
    }
    if (optional_string("+Departure Paths:")) {
        pobj->departure_paths = read_path_restriction();
    }
    delay = 0;
    if (optional_string("+Departure Delay:")) {
        delay = read_delay("Cannot have departure delay < 0 (ship %s)", pobj->name);
    }
    pobj->departure_delay = -delay;
    required_string("$Departure Cue:");
    pobj->departure_cue = sexp_parse_from_text();

    if (optional_string("$Misc Properties:")) {
        read_name(pobj->misc, NAME_LENGTH);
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
        copy_name(dock.docker, pobj->name, NAME_LENGTH);
        read_name(dock.dockee, NAME_LENGTH);
        required_string("$Docker Point:");
        read_name(dock.docker_point, NAME_LENGTH);
        required_string("$Dockee Point:");
        read_name(dock.dockee_point, NAME_LENGTH);
        if (Num_initial_docks < MAX_INITIAL_DOCKS) {
            Initial_docks[Num_initial_docks++] = dock;
        }
    }

    pobj->destroy_at = -1;
    if (optional_string("+Destroy At:")) {
        stuff_int(&pobj->destroy_at);
        sexp_free_tree(pobj->arrival_cue);
        pobj->arrival_cue = Sexp_locked_true;
        pobj->arrival_delay = timestamp(0);
    }

    if (optional_string("+Orders Accepted:")) {
        stuff_int(&pobj->orders_accepted);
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
            read_name(tr.old_texture, NAME_LENGTH);
            required_string("+new:");
            read_name(tr.new_texture, NAME_LENGTH);
            if (pobj->texture_replace_count >= MAX_TEXTURE_REPLACEMENTS) {
                Warning("Ship %s has more than %d texture replacements; %s is ignored.\n", pobj->name,
                        MAX_TEXTURE_REPLACEMENTS, tr.old_texture);
                continue;
            }
            tr.old_texture[strcspn(tr.old_texture, ".")] = '\0';
            tr.new_texture[strcspn(tr.new_texture, ".")] = '\0';
            tr.new_texture_id = bm_load(tr.new_texture);
            if (tr.new_texture_id < 0) {
                Warning("Could not load replacement texture %s for ship %s\n", tr.new_texture, pobj->name);
            }
            pobj->texture_replacements[pobj->texture_replace_count++] = tr;
        }
    }

    pobj->wing = -1;
    pobj->wing_position = -1;
    pobj->net_signature = game_is_multiplayer() ? multi_netsig_next(MULTI_SIG_SHIP) : 0;
    pobj->gauge_wing = 0xFF;
    pobj->gauge_slot = 0xFF;
    pobj->respawn_count = 0;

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
    while (required_string_either("#Wings", "$Name:")) {
        if (Num_parse_objects >= MAX_PARSE_OBJECTS) {
            skip_to_start_of_string("#Wings");
            break;
        }
        if (!mission_parse_objects(pm, flags, &Parse_objects[Num_parse_objects])) {
            // A dropped entry: the rest of its text up to the next one.
            skip_to_start_of_string_either("$Name:", "#Wings");
            continue;
        }
        Num_parse_objects++;
        if (game_is_multiplayer()) {
            const int now = timer_milliseconds();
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
            read_name(alt, NAME_LENGTH);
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
    copy_name(Alt_type_names[Num_alt_type_names], name, NAME_LENGTH);
    return Num_alt_type_names++;
}

parse_object *mission_find_arrival_parse_object(const char *name)
{
    if (!name || !Arrival_list.next) {
        return nullptr;
    }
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
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->net_signature == net_signature) {
            return p;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// "#Wings"

void mission_parse_wings(mission_info *pm)
{
    (void)pm;
    const int wingnum = Num_wings;
    wing_record *wingp = &Wings[wingnum];

    required_string("$Name:");
    read_name(wingp->name, NAME_LENGTH);
    for (int i = 0; i < wingnum; i++) {
        if (!strcasecmp(Wings[i].name, wingp->name)) {
            parse_error_report(0, "Redundant wing name: %s\n", wingp->name);
            break;
        }
    }
    wingp->arrived_total = 0;
    wingp->destroyed_total = 0;
    wingp->departed_total = 0;
    wingp->flags = 0;

    if (optional_string("+Squad Logo:")) {
        read_name(wingp->squad_logo, NAME_LENGTH);
        int shared = -1;
        for (int i = 0; i < wingnum; i++) {
            if (Wings[i].squad_logo_bitmap >= 0 && !strcasecmp(Wings[i].squad_logo, wingp->squad_logo)) {
                shared = i;
                break;
            }
        }
        if (shared >= 0) {
            wingp->squad_logo_bitmap = Wings[shared].squad_logo_bitmap;
        } else {
            wingp->squad_logo_bitmap = -1;
            wing_load_squad_logo(wingp);
        }
    }

    required_string("$Waves:");
    stuff_int(&wingp->waves);
    wingp->wave = 0;
    required_string("$Wave Threshold:");
    stuff_int(&wingp->wave_threshold);
    required_string("$Special Ship:");
    stuff_int(&wingp->special_ship);

    wingp->arrival_anchor = -1;
    wingp->arrival_distance = 0;
    wingp->arrival_paths = -1;
    required_string("$Arrival Location:");
    wingp->arrival_location = read_name_lookup(Arrival_location_names, MAX_ARRIVAL_NAMES, "Arrival Location");
    if (optional_string("+Arrival Distance:")) {
        stuff_int(&wingp->arrival_distance);
        if (wingp->arrival_distance <= 0 && (wingp->arrival_location == ARRIVE_NEAR_SHIP ||
                                             wingp->arrival_location == ARRIVE_IN_FRONT_OF_SHIP)) {
            Warning("Arrival distance for wing %s cannot be %d.  Setting to 1.\n", wingp->name,
                    wingp->arrival_distance);
            wingp->arrival_distance = 1;
        }
    }
    if (wingp->arrival_location != ARRIVE_AT_LOCATION) {
        required_string("$Arrival Anchor:");
        wingp->arrival_anchor = read_anchor();
    }
    if (optional_string("+Arrival Paths:")) {
        wingp->arrival_paths = read_path_restriction();
    }
    int delay = 0;
    if (optional_string("+Arrival delay:")) {
        delay = read_delay("Cannot have arrival delay < 0 on wing %s", wingp->name);
    }
    wingp->arrival_delay = -delay;
    required_string("$Arrival Cue:");
    wingp->arrival_cue = read_arrival_cue(delay, &wingp->arrival_delay);

    wingp->departure_anchor = -1;
    wingp->departure_paths = -1;
    required_string("$Departure Location:");
    wingp->departure_location =
        read_name_lookup(Departure_location_names, MAX_DEPARTURE_NAMES, "Departure Location");
    if (wingp->departure_location != DEPART_AT_LOCATION) {
        required_string("$Departure Anchor:");
        wingp->departure_anchor = read_anchor();
    }
    if (optional_string("+Departure Paths:")) {
        wingp->departure_paths = read_path_restriction();
    }
    delay = 0;
    if (optional_string("+Departure delay:")) {
        delay = read_delay("Cannot have departure delay < 0 on wing %s", wingp->name);
    }
    wingp->departure_delay = -delay;
    required_string("$Departure Cue:");
    wingp->departure_cue = sexp_parse_from_text();

    required_string("$Ships:");
    char ship_names[MAX_SHIPS_PER_WING][NAME_LENGTH];
    const int ship_count = stuff_string_list(ship_names, MAX_SHIPS_PER_WING);
    wingp->ships_per_wave = ship_count;
    wingp->present_count = 0;

    int goals = -1;
    if (optional_string("$AI Goals:")) {
        goals = sexp_parse_from_text();
    }

    wingp->hotkey = -1;
    if (optional_string("+Hotkey:")) {
        stuff_int(&wingp->hotkey);
    }

    if (optional_string("+Flags:")) {
        char flag_names[MAX_WING_FLAG_NAMES][NAME_LENGTH];
        const int n = stuff_string_list(flag_names, MAX_WING_FLAG_NAMES);
        for (int i = 0; i < n; i++) {
            int found = 0;
            for (const flag_def_list &f : Wing_flag_names) {
                if (!strcasecmp(flag_names[i], f.name)) {
                    wingp->flags |= f.def;
                    found = 1;
                    break;
                }
            }
            if (!found) {
                Warning("unknown wing flag\n%s\n\nSkipping.", flag_names[i]);
            }
        }
    }

    wingp->wave_delay_min = 0;
    wingp->wave_delay_max = 0;
    if (optional_string("+Wave Delay Min:")) {
        stuff_int(&wingp->wave_delay_min);
    }
    if (optional_string("+Wave Delay Max:")) {
        stuff_int(&wingp->wave_delay_max);
    }
    wingp->wave_timer = timestamp(0);

    ai_clear_wing_goals(wingnum);

    // Only a multiplayer game numbers the wing's ships; a record used by an
    // earlier mission keeps no number of its own.
    wingp->net_signature = 0;
    if (game_is_multiplayer()) {
        if (multi_is_server() && wingp->waves > 1) {
            bool player_wing = false;
            for (int i = 0; i < MAX_STARTING_WINGS; i++) {
                player_wing = player_wing || !strcasecmp(wingp->name, Starting_wing_names[i]);
            }
            for (int i = 0; i < MAX_TVT_WINGS; i++) {
                player_wing = player_wing || !strcasecmp(wingp->name, Tvt_wing_names[i]);
            }
            if (player_wing) {
                multi_request_quit(0, -1, 10, -1);
            }
        }
        wingp->net_signature = multi_netsig_next(MULTI_SIG_SHIP);
        // 64-bit: waves come from the file and may be anything.
        const long long next = (long long)wingp->net_signature + (long long)wingp->ships_per_wave * wingp->waves;
        if (next > MISSION_SIG_LIMIT) {
            Error("Too many total ships in mission (%d) for network signature assignment", MISSION_SIG_LIMIT);
        }
        multi_netsig_set((ushort)next, MULTI_SIG_SHIP);
    }

    for (int i = 0; i < MAX_SHIPS_PER_WING; i++) {
        wingp->ships[i] = -1;
    }

    if (goals >= 0) {
        for (int goal = Sexp_nodes[goals].rest; goal >= 0; goal = Sexp_nodes[goal].rest) {
            ai_add_wing_goal_sexp(goal, GOAL_SOURCE_MISSION_WING, wingnum);
        }
        sexp_free_tree(goals);
    }

    for (int position = 0; position < ship_count; position++) {
        int matches = 0;
        for (int i = 0; i < Num_parse_objects; i++) {
            if (!strcmp(Parse_objects[i].name, ship_names[position])) {
                Parse_objects[i].wing = wingnum;
                Parse_objects[i].wing_position = position;
                matches++;
            }
        }
        if (matches == 0) {
            Error("Cannot load mission -- for wing %s, ship %s is not present in #Objects section.\n", wingp->name,
                  ship_names[position]);
        }
        if (matches > 1) {
            Error("Cannot load mission -- for wing %s, ship %s is specified multiple times in wing.\n", wingp->name,
                  ship_names[position]);
        }
    }
}

void mission_parse_wings_section(mission_info *pm)
{
    required_string("#Wings");
    while (required_string_either("#Events", "$Name:")) {
        if (Num_wings >= MAX_WINGS) {
            parse_error_report(1, "Too many wings in the mission; the limit is %d.\n", MAX_WINGS);
            required_string("$Name:");
            skip_to_start_of_string_either("$Name:", "#Events");
            continue;
        }
        mission_parse_wings(pm);
        Num_wings++;
    }
}


