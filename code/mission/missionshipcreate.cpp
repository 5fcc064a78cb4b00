// Ships from the mission: a parse object becomes a live ship, arriving ships
// and wing waves are put at their arrival locations, and the small services
// around parse objects (class change, alternate type names, look-ups, the
// page-in fix-up, release at shutdown).

#include "mission/missionparse.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "bmpman/bmpman.h"
#include "controlconfig/hotkeyscreen.h"
#include "demo/demo.h"
#include "fireball/fireballs.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "hud/hudescort.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/fvi.h"
#include "math/staticrand.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multi_team.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "parse/textutil.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "weapon/weapon.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// ---------------------------------------------------------------------------
// Flag tables: each set bit of the parse object sets the bits beside it.

struct parse_flag_effect {
    // Tested against a flag word of the parse object. The four columns after it are ORed into the
    // ship, object and AI flags, so a zero in a column leaves that destination as it is.
    uint parse_bit;
    uint ship_flags;
    uint ship_flags2;
    uint object_flags;
    uint ai_flags;
};

// These rows are matched against pobj->flags. A parse bit that leads to something other than a set
// flag is handled in parse_object_create: 0x40000 sets a guardian threshold and so has no row
// here, while 0x4000 has a row for its AI flag and a separate step there for the damage value.
static const parse_flag_effect Parse_flag_effects[] = {
    {0x1, SHIP_CARGO_REVEALED, 0, 0, 0},
    {0x2, SHIP_IGNORE_COUNT, 0, 0, 0},
    {0x4, 0, 0, OBJ_FLAG_PROTECTED, 0},
    {0x8, SHIP_REINFORCEMENT, 0, 0, 0},
    {0x10, 0, 0, OBJ_FLAG_NO_SHIELDS, 0},
    {0x20, SHIP_ESCORT, 0, 0, 0},
    {0x80, SHIP_NO_ARRIVAL_MUSIC, 0, 0, 0},
    {0x100, SHIP_NO_ARRIVAL_WARP, 0, 0, 0},
    {0x200, SHIP_NO_DEPARTURE_WARP, 0, 0, 0},
    {0x400, SHIP_LOCKED, 0, 0, 0},
    {0x800, 0, 0, OBJ_FLAG_INVULNERABLE, 0},
    {0x1000, SHIP_HIDDEN_FROM_SENSORS, 0, 0, 0},
    {0x2000, SHIP_SCANNABLE, 0, 0, 0},
    {0x4000, 0, 0, 0, AI_FLAG_KAMIKAZE},
    {0x8000, 0, 0, 0, AI_FLAG_NO_DYNAMIC_GOALS},
    {0x10000, SHIP_RED_ALERT_CARRY, 0, 0, 0},
    {0x20000, 0, 0, OBJ_FLAG_BEAM_PROTECTED, 0},
    {0x80000, 0, 0, OBJ_FLAG_SPECIAL_WARP, 0},
    {P_SF_STEALTH, 0, SHIP2_STEALTH, 0, 0},
    {P_SF_DONT_COLLIDE_INVISIBLE, 0, SHIP2_DONT_COLLIDE_INVISIBLE, 0, 0},
    {P_SF_DOCK_LEADER, SHIP_DOCK_LEADER, 0, 0, 0},
    // Set by the mission's formulas on a ship that has not arrived yet.
    {0x400000, SHIP_VAPORIZE, 0, 0, 0},
    {0x1000000, 0, SHIP2_FRIENDLY_STEALTH_INVISIBLE, 0, 0},
    {0x20000000, SHIP_WARP_BROKEN, 0, 0, 0},
    {0x40000000, SHIP_WARP_NEVER, 0, 0, 0},
};

// These rows are matched against pobj->flags2, a separate word whose low bits reuse the values of
// the first table. 0x1 here means primitive sensors, but cargo revealed in the table above, so
// each table must be passed with its own word.
static const parse_flag_effect Parse_flag2_effects[] = {
    {0x1, 0, SHIP2_PRIMITIVE_SENSORS, 0, 0},
    {0x2, 0, SHIP2_NO_SUBSPACE_DRIVE, 0, 0},
    {0x4, 0, SHIP2_NAV_CARRY_STATUS, 0, 0},
    {0x8, 0, SHIP2_NO_BANK, 0, 0},
    {0x10, 0, SHIP2_AFFECTED_BY_GRAVITY, 0, 0},
    {0x20, 0, SHIP2_TOGGLE_SUBSYSTEM_SCANNING, 0, 0},
    {0x40, 0, 0, OBJ_FLAG_TARGETABLE_AS_BOMB, 0},
    {0x80, 0, SHIP2_NO_BUILTIN_MESSAGES, 0, 0},
    {0x100, 0, SHIP2_PRIMARIES_LOCKED, 0, 0},
    {0x200, 0, SHIP2_SECONDARIES_LOCKED, 0, 0},
    {0x400, 0, SHIP2_NO_DEATH_SCREAM, 0, 0},
};

#define P_SF_NO_SHIELDS 0x10
// Must stay equal to the 0x4000 row of Parse_flag_effects: the row sets the AI flag, and this name
// guards the copy of the damage value.
#define P_SF_KAMIKAZE 0x4000
#define P_SF_GUARDIAN 0x40000

// Walks the rows and ORs in the columns of those whose bit is set. It sets bits and clears none,
// so flags the ship already had from its creation survive. With parse_flags 0x30, for example, the
// 0x10 row marks the object as having no shields and the 0x20 row sets SHIP_ESCORT.
static void apply_flag_table(const parse_flag_effect *table, int count, uint parse_flags, ship *shipp, object *objp,
                             ai_info *aip)
{
    for (int i = 0; i < count; i++) {
        const parse_flag_effect &e = table[i];
        if (!(parse_flags & e.parse_bit)) {
            continue;
        }
        shipp->flags |= e.ship_flags;
        shipp->flags2 |= e.ship_flags2;
        // Object flags go through obj_set_flags instead of a direct write, and the call is skipped
        // for rows that have no object bits.
        if (e.object_flags) {
            obj_set_flags(objp, objp->flags | e.object_flags);
        }
        // aip is null for a ship without an AI slot; the kamikaze and no-dynamic-goals rows then
        // have no effect.
        if (aip) {
            aip->flags |= e.ai_flags;
        }
    }
}

// ---------------------------------------------------------------------------
// Checks of indices that come from the mission file

static bool weapon_class_valid(int weapon_class)
{
    // The index must lie within both the loaded count and the fixed size of the array, as it is
    // used directly on Weapon_classes.
    return weapon_class >= 0 && weapon_class < Num_weapon_types && weapon_class < MAX_WEAPON_TYPES;
}

// A bank list of a status entry: each value is a weapon class or negative
// (no weapon); any other value refuses the whole list.
static bool bank_list_valid(const int *banks, int count, const char *ship_name)
{
    // The whole list is checked before the caller copies a single entry, so a bad value in the
    // last slot cannot leave a ship with half of the new banks.
    for (int i = 0; i < count; i++) {
        if (banks[i] >= 0 && !weapon_class_valid(banks[i])) {
            Warning("Ship %s names weapon class %d, which does not exist; its banks stay as they are.\n", ship_name,
                    banks[i]);
            return false;
        }
    }
    return true;
}

static bool cargo_index_valid(int index)
{
    // Negative values fail here, including -1. Callers that accept -1 as "no cargo" have to test
    // for it first, as apply_subsystem_status does.
    return index >= 0 && index < Num_cargo && index < MAX_CARGO;
}

// ---------------------------------------------------------------------------
// Subsystem status entries

// Ammunition of a bank filled to percent of the class's capacity, in rounds
// or missiles, never past the bank's full load.
static int bank_ammo_from_percent(int weapon_class, int capacity, int percent, int secondary)
{
    // Besides rejecting a bad class, this keeps the division below from dividing by a cargo size
    // of zero.
    if (!weapon_class_valid(weapon_class) || Weapon_classes[weapon_class].cargo_size <= 0.0f) {
        return 0;
    }
    // The filled volume is rounded to a whole number before it is divided, and the quotient is
    // rounded again. Capacity 45 at 50 percent gives 22.5, which becomes 23; with a cargo size of
    // 2 that is 11.5, rounded to 12 rounds. Without the first rounding, 11.25 would give 11.
    const float volume = (float)(int)((float)percent / 100.0f * (float)capacity + 0.5f);
    int ammo = (int)(volume / Weapon_classes[weapon_class].cargo_size + 0.5f);
    const int full = ship_bank_full_load(weapon_class, capacity, secondary);
    if (ammo > full) {
        ammo = full;
    }
    // A negative percentage in the status entry ends up as an empty bank.
    return ammo < 0 ? 0 : ammo;
}

// The "Pilot" entry: the ship's own banks and their ammunition.
static void apply_pilot_status(const subsys_status *sssp, ship *shipp)
{
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    ship_weapon *sw = &shipp->weapons;

    // The first slot speaks for the whole list: SUBSYS_STATUS_NO_CHANGE there keeps the weapons
    // the ship was created with.
    if (sssp->primary_banks[0] != SUBSYS_STATUS_NO_CHANGE &&
        bank_list_valid(sssp->primary_banks, MAX_SHIP_PRIMARY_BANKS, shipp->ship_name)) {
        int n = 0;
        for (int j = 0; j < MAX_SHIP_PRIMARY_BANKS; j++) {
            // Empty slots are squeezed out, so the ship's banks are contiguous and the count
            // matches them. A list of 4, -1, 7 becomes banks 4 and 7 with a count of 2.
            if (sssp->primary_banks[j] >= 0) {
                sw->primary_bank_weapons[n++] = sssp->primary_banks[j];
            }
        }
        sw->num_primary_banks = n;
    }
    if (sssp->secondary_banks[0] != SUBSYS_STATUS_NO_CHANGE &&
        bank_list_valid(sssp->secondary_banks, MAX_SHIP_SECONDARY_BANKS, shipp->ship_name)) {
        int n = 0;
        for (int j = 0; j < MAX_SHIP_SECONDARY_BANKS; j++) {
            if (sssp->secondary_banks[j] >= 0) {
                sw->secondary_bank_weapons[n++] = sssp->secondary_banks[j];
            }
        }
        sw->num_secondary_banks = n;
    }
    // Ammunition comes after the weapons because the number of rounds depends on the cargo size of
    // the weapon now in the bank. It is also set when the bank lists were left unchanged, using
    // the weapons already there.
    for (int i = 0; i < sw->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sw->primary_bank_ammo[i] =
            bank_ammo_from_percent(sw->primary_bank_weapons[i], sip->primary_bank_capacity[i], sssp->pbank_ammo[i], 0);
    }
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sw->secondary_bank_ammo[i] = bank_ammo_from_percent(sw->secondary_bank_weapons[i],
                                                            sip->secondary_bank_capacity[i], sssp->sbank_ammo[i], 1);
    }
}

// Any other entry, on one matching subsystem.
static void apply_subsystem_status(const subsys_status *sssp, ship *shipp, ship_subsys *ss)
{
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    // Subsystems follow the ship's own hull maximum. A ship with 600 hull in a class with 400 has
    // scale 1.5, so a subsystem of 100 gets max_hits 150, and 20 percent damage leaves 120. A
    // class without hull strength falls back to 1 to avoid a division by zero.
    const float scale = sip->max_hull_strength > 0.0f ? shipp->ship_max_hull_strength / sip->max_hull_strength : 1.0f;
    const float max_hits = scale * ss->system_info->max_subsys_strength;
    const float remaining = (100.0f - sssp->damage) * max_hits / 100.0f;
    // Computed afresh from the class's subsystem record, not from the current max_hits. The
    // scaling that parse_object_create does for special hit points is therefore replaced here and
    // not applied twice.
    ss->max_hits = max_hits;
    const int type = ss->system_info->type;
    // The type comes from model data and is used as an index, so a value outside the table skips
    // the per-type total.
    if (type >= 0 && type < SHIP_SUBSYS_TYPE_COUNT) {
        shipp->subsys_info[type].current_hits -= max_hits - remaining;
    }
    // Less than half a percent remaining counts as destroyed. Damage of 99.5 still leaves a sliver
    // of strength, while 99.6 sets the hits to zero and marks the part as blown off from the
    // start.
    if (100.0f - sssp->damage >= 0.5f) {
        ss->current_hits = remaining;
    } else {
        ss->current_hits = 0.0f;
        ss->base_instance.blown_off = 1;
    }

    if (sssp->primary_banks[0] != SUBSYS_STATUS_NO_CHANGE &&
        bank_list_valid(sssp->primary_banks, MAX_SHIP_PRIMARY_BANKS, shipp->ship_name)) {
        // Unlike the pilot's banks, these are copied slot by slot with their gaps, negative values
        // included, and no bank count is changed.
        for (int j = 0; j < MAX_SHIP_PRIMARY_BANKS; j++) {
            ss->weapons.primary_bank_weapons[j] = sssp->primary_banks[j];
        }
    }
    if (sssp->secondary_banks[0] != SUBSYS_STATUS_NO_CHANGE &&
        bank_list_valid(sssp->secondary_banks, MAX_SHIP_SECONDARY_BANKS, shipp->ship_name)) {
        for (int j = 0; j < MAX_SHIP_SECONDARY_BANKS; j++) {
            ss->weapons.secondary_bank_weapons[j] = sssp->secondary_banks[j];
        }
    }
    // Percentages as the file gives them: the turret code reads them so.
    for (int j = 0; j < MAX_SHIP_PRIMARY_BANKS; j++) {
        ss->weapons.primary_bank_ammo[j] = sssp->pbank_ammo[j];
    }
    for (int j = 0; j < MAX_SHIP_SECONDARY_BANKS; j++) {
        ss->weapons.secondary_bank_ammo[j] = sssp->sbank_ammo[j];
    }

    // -1 is stored as it is, meaning no cargo name. A bad index leaves the subsystem's earlier
    // cargo in place.
    if (sssp->cargo_name == -1 || cargo_index_valid(sssp->cargo_name)) {
        ss->subsys_cargo_name = sssp->cargo_name;
    } else {
        Warning("Subsystem %s of ship %s names cargo %d, which does not exist.\n", sssp->name, shipp->ship_name,
                sssp->cargo_name);
    }
    if (sssp->ai_class != SUBSYS_STATUS_NO_CHANGE) {
        if (sssp->ai_class >= 0 && sssp->ai_class < Num_ai_classes) {
            ss->ai_class = sssp->ai_class;
        } else {
            Warning("Subsystem %s of ship %s names AI class %d, which does not exist.\n", sssp->name,
                    shipp->ship_name, sssp->ai_class);
        }
    }
    ss->turret_enemy_objnum = -1;
}

// A mission whose turrets fire their beams from the start frees every
// turret of every ship, whether or not the mission lists its subsystems.
static void free_turret_beams(ship *shipp)
{
    // Runs once per created ship, from parse_object_create, and does nothing unless the mission
    // carries the flag.
    if (!(Mission_info.flags & MISSION_FLAG_BEAM_FREE_ALL)) {
        return;
    }
    // The subsystem list is a ring whose head sits inside the ship, so the walk ends on returning
    // to the head. The null test also ends it for a list that was not linked.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        if (ss->system_info && ss->system_info->type == SUBSYSTEM_TURRET) {
            ss->turret_flags |= 0x1;
            // The first fire check falls at a random time between 50 and 4000 milliseconds from
            // now, so that the freed turrets do not all check in the same frame.
            ss->turret_next_fire_check = timestamp((int)rand_float_range(50.0f, 4000.0f));
        }
    }
}

// The entries of the parse object, last to first.
static void apply_status_entries(const parse_object *pobj, ship *shipp)
{
    const int first = pobj->first_status_entry;
    const int count = pobj->status_entry_count;
    if (count <= 0) {
        return;
    }
    // The range test subtracts instead of adding first and count, so large values from the file
    // cannot overflow it. count is compared first, which keeps the difference from going negative.
    // With 10 records and a count of 3, first may be at most 7, covering records 7 to 9.
    if (!Subsys_status || first < 0 || count > Subsys_index || first > Subsys_index - count) {
        Warning("Ship %s refers to subsystem status records %d to %d, which do not exist.\n", pobj->name, first,
                first + count - 1);
        return;
    }
    // Later writes win, so when two entries set the same field of one subsystem, the value of the
    // one listed first is what remains.
    for (int i = first + count - 1; i >= first; i--) {
        const subsys_status *sssp = &Subsys_status[i];
        // "Pilot" is a reserved name for the ship's own weapons and is not looked up among the
        // subsystems.
        if (!strcasecmp(sssp->name, "Pilot")) {
            apply_pilot_status(sssp, shipp);
            continue;
        }
        // The loop does not stop at a match: an entry whose name fits several subsystems is
        // applied to each of them.
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            if (!ss->system_info) {
                continue;
            }
            if (name_cmp_ignore_plural(ss->system_info->subobj_name, sssp->name) == 0) {
                apply_subsystem_status(sssp, shipp, ss);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Creation

// The ship's own table of replacement textures, by texture position of the
// class's model.
static void apply_texture_replacements(const parse_object *pobj, ship *shipp)
{
    if (pobj->texture_replace_count <= 0) {
        return;
    }
    // The table is allocated once and belongs to the ship. A table that is already there is reused
    // and reset below.
    if (!shipp->ship_replacement_textures) {
        shipp->ship_replacement_textures = (int *)malloc(sizeof(int) * MAX_TEXTURE_REPLACEMENTS);
        if (!shipp->ship_replacement_textures) {
            Error("Out of memory for the replacement textures of %s", shipp->ship_name);
        }
    }
    // -1 means that the model's own texture is used. The reset comes before the model look-up, so
    // the table holds valid values even when no model is found.
    for (int i = 0; i < MAX_TEXTURE_REPLACEMENTS; i++) {
        shipp->ship_replacement_textures[i] = -1;
    }
    const loaded_model *pm = model_get_polymodel(Ship_classes[shipp->ship_class].model_num);
    if (!pm) {
        return;
    }
    // The count comes from the mission, so it is capped at the size of the array in the parse
    // object.
    const int count =
        pobj->texture_replace_count < MAX_TEXTURE_REPLACEMENTS ? pobj->texture_replace_count : MAX_TEXTURE_REPLACEMENTS;
    for (int r = 0; r < count; r++) {
        const texture_replacement *tr = &pobj->texture_replacements[r];
        for (int t = 0; t < pm->texture_count && t < MAX_TEXTURE_REPLACEMENTS; t++) {
            const int handle = pm->textures[t].base.loaded_handle;
            if (handle < 0) {
                continue;
            }
            char file[NAME_LENGTH];
            bm_get_filename(handle, file);
            // Cuts the extension so that the bare names are compared: "hull01.dds" becomes
            // "hull01". Without a dot, strcspn gives the length and the terminator is merely
            // written again.
            file[strcspn(file, ".")] = '\0';
            if (!strcasecmp(file, tr->old_texture)) {
                shipp->ship_replacement_textures[t] = tr->new_texture_id;
                // Each replacement takes the first texture position that matches and then stops.
                // If two replacements name the same texture, the later one overwrites the earlier.
                break;
            }
        }
    }
}

// Hull, shields, starting speed and damage sparks.
static void apply_initial_condition(const parse_object *pobj, ship *shipp, object *objp)
{
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    // initial_hull is a percentage of the ship's own maximum, not the class's: 50 with a maximum
    // of 600 gives 300. This replaces the full hull set earlier in parse_object_create, so
    // ship_max_hull_strength has to be set before this function is called.
    objp->hull_strength = (float)pobj->initial_hull * shipp->ship_max_hull_strength / 100.0f;
    const float quadrant = obj_get_max_shield_quad(objp);
    for (int q = 0; q < 4; q++) {
        objp->shield_quadrant[q] = (float)pobj->initial_shields * quadrant / 100.0f;
    }
    // Ships present at the start are already moving; arrivals take the speed
    // their arrival gives them.
    if (!game_is_in_mission()) {
        // Also a percentage: 33 with a class maximum of 60 gives 19.8 along the ship's forward
        // axis. The current, previous ramp and desired velocities are made equal, so the ship does
        // not start out with a speed that differs from the one it wants.
        const float v = (float)pobj->initial_velocity * sip->max_velocity.z / 100.0f;
        objp->phys_info.speed = v;
        objp->phys_info.vel.z = v;
        objp->phys_info.prev_ramp_vel = objp->phys_info.vel;
        objp->phys_info.desired_vel = objp->phys_info.vel;
    }
    ship_recalc_subsys_strengths(shipp);

    // One spark for each full five percent of hull missing, up to the limit for the object. An
    // initial hull of 62 gives 38 / 5 = 7.6, so 7 sparks. A hull above 100 gives a negative count
    // and the loop does not run.
    int sparks = (int)((100 - pobj->initial_hull) / 5.0);
    const int limit = ship_max_hit_sparks(objp);
    if (sparks > limit) {
        sparks = limit;
    }
    for (int i = 0; i < sparks; i++) {
        vec3d point, unused;
        // The model call yields two points at a time; the second is not needed here.
        model_submodel_two_random_points(shipp->model_num, -1, &point, &unused);
        ship_add_hit_spark(objp, &point);
    }
}

// Log entry, placement of a lone ship, hotkey and escort list of a ship that
// arrives while the mission runs.
static void do_arrival_work(const parse_object *pobj, ship *shipp, int objnum)
{
    mission_log_add_entry(LOG_SHIP_ARRIVED, shipp->ship_name, nullptr, -1);
    // Ships of a wing are left where they are, because mission_place_wing_wave positions a wave as
    // a group.
    if (pobj->wing < 0) {
        // A client is told where the server put the ship.
        const int location =
            (game_is_multiplayer() && !multi_is_server()) ? ARRIVE_AT_LOCATION : pobj->arrival_location;
        mission_set_arrival_location(pobj->arrival_anchor, location, pobj->arrival_distance, objnum,
                                     pobj->arrival_paths);
    }
    // A wing's hotkey takes precedence: the ship's own hotkey is not looked at for a wing member,
    // even if the wing has none.
    if (pobj->wing >= 0 && pobj->wing < MAX_WINGS) {
        if (Wings[pobj->wing].hotkey != -1) {
            hotkey_mission_add(Wings[pobj->wing].hotkey, objnum, HOTKEY_MISSION_FILE_ADDED);
        }
    } else if (pobj->hotkey != -1) {
        hotkey_mission_add(pobj->hotkey, objnum, HOTKEY_MISSION_FILE_ADDED);
    }
    // Reads the ship's flag and not the parse object's, so the flag tables must have been applied
    // before this function runs.
    if (shipp->flags & SHIP_ESCORT) {
        hud_escort_add_or_remove(objnum, 1);
    }
}

// Returns the object number, or -1 if the class is bad or no object could be made. Once
// ship_create has succeeded, the other bad indices in the parse object produce a warning and leave
// a usable value, so the ship still appears. The order of steps matters: maxima before the status
// entries and initial condition, flags before the arrival work.
int parse_object_create(parse_object *pobj)
{
    if (!pobj) {
        return -1;
    }
    if (pobj->ship_class < 0 || pobj->ship_class >= Num_ship_classes || pobj->ship_class >= MAX_SHIP_CLASSES) {
        Warning("Ship %s has ship class %d, which does not exist; it is not created.\n", pobj->name,
                pobj->ship_class);
        return -1;
    }
    // Below the ship limit the object table may still be full: the parse
    // object is then simply not created (its callers try again later).
    const int objnum = ship_create(&pobj->orientation, &pobj->location, pobj->ship_class, pobj->name);
    if (objnum < 0) {
        return -1;
    }
    object *objp = &obj_array[objnum];
    const int shipnum = objp->instance;
    ship *shipp = &Ships[shipnum];
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    ai_info *aip = shipp->ai_index >= 0 ? &Ai_info[shipp->ai_index] : nullptr;
    // Links the parse object to its live object. parse_object_dock_pair relies on this pointer and
    // does nothing while it is null.
    pobj->created_object = objp;

    if ((pobj->flags & P_SF_SPECIAL_WARP) && !game_is_multiplayer()) {
        parse_object_special_warp_place(pobj, shipnum, objnum);
    }

    shipp->group = pobj->group;
    shipp->team = pobj->team;
    // The memcpy below copies the full size of the destination, so the two arrays must have the
    // same length. The terminator is written explicitly in case the source fills its array.
    static_assert(sizeof(shipp->ship_name) == sizeof(pobj->name), "ship and parse object names differ in size");
    memcpy(shipp->ship_name, pobj->name, sizeof(shipp->ship_name));
    shipp->ship_name[sizeof(shipp->ship_name) - 1] = '\0';
    shipp->escort_priority = pobj->escort_priority;
    shipp->explosion_override = pobj->special_exp_index;
    shipp->hull_shield_override = pobj->special_hitpoint_index;
    shipp->ship_max_shield_strength = pobj->max_shield;
    // Both the subsystem scaling and the initial hull percentage read this maximum, so it must be
    // in place before them.
    shipp->ship_max_hull_strength = pobj->max_hull;

    // With special hit points, the subsystems are scaled in the same ratio as the hull and start
    // at full strength. Status entries applied later can still lower them.
    if (pobj->special_hitpoint_index >= 0 && sip->max_hull_strength > 0.0f) {
        const float scale = shipp->ship_max_hull_strength / sip->max_hull_strength;
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            ss->max_hits *= scale;
            ss->current_hits = ss->max_hits;
        }
        ship_recalc_subsys_strengths(shipp);
    }

    objp->hull_strength = pobj->max_hull;
    shipp->respawn_priority = pobj->respawn_priority;

    // In a dogfight, ships of the starting wings are moved to the traitor team, overriding the
    // team copied from the parse object above.
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT) && pobj->wing >= 0 && pobj->wing < MAX_WINGS) {
        for (int i = 0; i < MAX_STARTING_WINGS; i++) {
            if (!strcasecmp(Starting_wing_names[i], Wings[pobj->wing].name)) {
                shipp->team = Iff_traitor;
                break;
            }
        }
    }

    ship_assign_sound(shipp);

    if (aip) {
        if (pobj->ai_behavior >= 0 && pobj->ai_behavior < MAX_AI_BEHAVIORS) {
            aip->default_mode = pobj->ai_behavior;
            aip->mode = pobj->ai_behavior;
        } else {
            Warning("Ship %s has AI behaviour %d, which does not exist.\n", pobj->name, pobj->ai_behavior);
        }
        if (pobj->ai_class >= 0 && pobj->ai_class < Num_ai_classes) {
            aip->ai_class = pobj->ai_class;
            // The AI class is kept in two places, the AI record and the ship's weapons, and both
            // have to be changed together.
            shipp->weapons.ai_class = pobj->ai_class;
        } else {
            Warning("Ship %s has AI class %d, which does not exist; the class default stays.\n", pobj->name,
                    pobj->ai_class);
        }
        // Clears the goal list before the mission's goals are added further down; moving it after
        // them would discard those goals.
        ai_clear_ship_goals(aip);
    }
    // -1 stands for no alternate type and is a valid value.
    if (pobj->alt_type == -1 || (pobj->alt_type >= 0 && pobj->alt_type < Num_alt_type_names)) {
        shipp->alt_type = pobj->alt_type;
    } else {
        Warning("Ship %s has alternate type %d, which does not exist.\n", pobj->name, pobj->alt_type);
    }

    if (cargo_index_valid(pobj->cargo1)) {
        shipp->cargo1 = (ubyte)pobj->cargo1;
    } else {
        Warning("Ship %s has cargo %d, which does not exist.\n", pobj->name, pobj->cargo1);
    }
    shipp->arrival_location = pobj->arrival_location;
    shipp->arrival_distance = pobj->arrival_distance;
    shipp->arrival_anchor = pobj->arrival_anchor;
    shipp->arrival_path_mask = pobj->arrival_paths;
    shipp->arrival_cue = pobj->arrival_cue;
    shipp->arrival_delay = pobj->arrival_delay;
    shipp->departure_location = pobj->departure_location;
    shipp->departure_anchor = pobj->departure_anchor;
    shipp->departure_path_mask = pobj->departure_paths;
    shipp->departure_cue = pobj->departure_cue;
    shipp->departure_delay = pobj->departure_delay;
    shipp->determination = pobj->determination;
    // Set before the team assignment below, which is given nothing but the ship and works from its
    // wing.
    shipp->wingnum = pobj->wing;
    // In a team game a ship of a team's starting wing is on that team.
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM)) {
        teamplay_set_ship_team_from_wing(shipp);
    }
    shipp->hotkey = pobj->hotkey;
    shipp->score = pobj->score;
    if (pobj->persona_index == -1 || (pobj->persona_index >= 0 && pobj->persona_index < Num_personas)) {
        shipp->persona_index = pobj->persona_index;
    } else {
        Warning("Ship %s has persona %d, which does not exist.\n", pobj->name, pobj->persona_index);
        shipp->persona_index = -1;
    }

    apply_texture_replacements(pobj, shipp);

    if (pobj->flags & P_SF_USE_UNIQUE_ORDERS) {
        shipp->orders_accepted = pobj->orders_accepted;
    }

    apply_flag_table(Parse_flag_effects, (int)(sizeof(Parse_flag_effects) / sizeof(Parse_flag_effects[0])),
                     pobj->flags, shipp, objp, aip);
    apply_flag_table(Parse_flag2_effects, (int)(sizeof(Parse_flag2_effects) / sizeof(Parse_flag2_effects[0])),
                     pobj->flags2, shipp, objp, aip);
    // A maximum of exactly zero means no shields, even if the parse flag for it is not set.
    if (pobj->max_shield == 0.0f) {
        obj_set_flags(objp, objp->flags | OBJ_FLAG_NO_SHIELDS);
    }
    // Applies to ships created before play begins. A player-start ship that arrives during the
    // mission does not get the flag here.
    if ((pobj->flags & P_SF_PLAYER_START_VALID) && game_is_multiplayer() && !game_is_in_mission()) {
        obj_set_flags(objp, objp->flags | OBJ_FLAG_PLAYER_SHIP);
    }
    if ((pobj->flags & P_SF_KAMIKAZE) && aip) {
        aip->kamikaze_damage = (int)pobj->kamikaze_damage;
    }
    if (pobj->flags & P_SF_GUARDIAN) {
        shipp->ship_guardian_threshold = 1;
    }
    if (pobj->flags & P_SF_SPECIAL_WARP) {
        Ambrith_warp_used = 1;
    }

    // A wing's warp and navigation flags can add to those of the ship but do not remove any. Its
    // departure location, anchor and paths replace the ship's own values copied above, while the
    // departure cue and delay stay those of the parse object.
    if (pobj->wing >= 0 && pobj->wing < MAX_WINGS) {
        const wing_record *wingp = &Wings[pobj->wing];
        if (wingp->flags & WF_NO_ARRIVAL_WARP) {
            shipp->flags |= SHIP_NO_ARRIVAL_WARP;
        }
        if (wingp->flags & WF_NO_DEPARTURE_WARP) {
            shipp->flags |= SHIP_NO_DEPARTURE_WARP;
        }
        if (wingp->flags & WF_NAV_CARRY) {
            shipp->flags2 |= SHIP2_NAV_CARRY_STATUS;
        }
        shipp->departure_location = wingp->departure_location;
        shipp->departure_anchor = wingp->departure_anchor;
        shipp->departure_path_mask = wingp->departure_paths;
    }

    shipp->wing_status_wing = pobj->gauge_wing;
    shipp->wing_status_pos = pobj->gauge_slot;

    if (pobj->ai_goals >= 0 && pobj->ai_goals < Num_sexp_nodes && aip) {
        // The walk starts at the node after the head of the list, so the head itself is not added
        // as a goal.
        for (int goal = Sexp_nodes[pobj->ai_goals].rest; goal >= 0; goal = Sexp_nodes[goal].rest) {
            ai_add_ship_goal_sexp(goal, GOAL_SOURCE_MISSION_SHIP, aip);
        }
        // Wing members keep the tree for the later waves.
        if (pobj->wing < 0) {
            sexp_free_tree(pobj->ai_goals);
            // Resetting the index keeps a later creation from the same parse object from walking a
            // freed tree.
            pobj->ai_goals = -1;
        }
    }

    free_turret_beams(shipp);
    // Status entries change subsystem hits, and apply_initial_condition calls
    // ship_recalc_subsys_strengths afterwards, so the two calls must stay in this order.
    apply_status_entries(pobj, shipp);
    apply_initial_condition(pobj, shipp, objp);

    if (game_is_in_mission()) {
        do_arrival_work(pobj, shipp, objnum);
    }

    if (game_is_multiplayer()) {
        objp->net_signature = pobj->net_signature;
        // The support ship of the support issue is not built: no ship is
        // announced as the support ship yet.
        if (game_is_in_mission() && multi_is_server() && pobj->wing < 0) {
            send_ship_create(objp, 0);
        }
    }

    if (game_is_demo_recording()) {
        demo_write_object_create(pobj->name, objp->signature);
    }
    return objnum;
}

// ---------------------------------------------------------------------------
// Arrival placement

int mission_set_arrival_location(int anchor, int location, int distance, int objnum, int path_mask,
                                 vec3d *new_pos, matrix *new_orient)
{
    // Returns 1 if the object was moved and 0 if it was left where it stood. ARRIVE_AT_LOCATION
    // falls out here, since the object already has its position from the mission. The optional
    // outputs are written only when 1 is returned.
    if (location != ARRIVE_NEAR_SHIP && location != ARRIVE_IN_FRONT_OF_SHIP && location != ARRIVE_FROM_DOCK_BAY) {
        return 0;
    }
    if (objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type == OBJ_NONE) {
        return 0;
    }
    object *objp = &obj_array[objnum];

    int anchor_shipnum = -1;
    // The sign is tested first because -1 has all its bits set and would otherwise look like a
    // special anchor.
    if (anchor >= 0 && (anchor & SPECIAL_ARRIVAL_ANCHOR_FLAG)) {
        // A special anchor packs two marker bits and a team into one number. Clearing the markers
        // leaves the team, and the player marker limits the choice to ships flown by players.
        const int team = anchor & ~(SPECIAL_ARRIVAL_ANCHOR_FLAG | SPECIAL_ARRIVAL_ANCHOR_PLAYER_FLAG);
        const int kind = (anchor & SPECIAL_ARRIVAL_ANCHOR_PLAYER_FLAG) ? SHIP_GET_ONLY_PLAYERS : SHIP_GET_ANY_SHIP;
        anchor_shipnum = ship_random_team_ship(iff_get_mask(team), kind, 0.0f);
    } else if (anchor >= 0 && anchor < Num_anchor_names) {
        anchor_shipnum = ship_find_by_name(Anchor_names[anchor], 0);
    }
    // No anchor ship could be found, so the object keeps its position.
    if (anchor_shipnum < 0) {
        return 0;
    }
    const int anchor_objnum = Ships[anchor_shipnum].objnum;
    const object *anchor_objp = &obj_array[anchor_objnum];

    if (location == ARRIVE_FROM_DOCK_BAY) {
        vec3d pos, fvec;
        if (ai_acquire_emerge_path(objp, anchor_objnum, path_mask, &pos, &fvec) == -1) {
            return 0;
        }
        objp->pos = pos;
        objp->orient.fvec = fvec;
    } else {
        if (distance < 1) {
            Warning("Distance of %d is invalid in mission_set_arrival_location.  Defaulting to 100.\n", distance);
            distance = 100;
        }
        vec3d dir;
        if (location == ARRIVE_NEAR_SHIP) {
            // In multiplayer the object's net signature is the seed, so the same signature leads
            // to the same direction; in single player the direction is simply random.
            if (game_is_multiplayer()) {
                seeded_rand_vec(objp->net_signature, &dir);
            } else {
                vec3d_rand_unit(&dir);
            }
        } else {
            // c is the cosine of 45 degrees. The direction is 0.707 forward plus 0.293 to the left
            // or right and 0.293 up or down, which after normalising lies about 30 degrees off the
            // anchor's nose. The two signs give four possible directions.
            const float c = 0.70710677f;
            int r1, r2;
            if (game_is_multiplayer()) {
                r1 = seeded_rand_int(objp->net_signature);
                r2 = seeded_rand_int(objp->net_signature + 1);
            } else {
                r1 = rand();
                r2 = rand();
            }
            const float s1 = r1 < 0x3fffffff ? -1.0f : 1.0f;
            const float s2 = r2 < 0x3fffffff ? -1.0f : 1.0f;
            vec3d_copy_scale(&dir, &anchor_objp->orient.fvec, c);
            vec3d_add_scaled(&dir, &anchor_objp->orient.rvec, (1.0f - c) * s1);
            vec3d_add_scaled(&dir, &anchor_objp->orient.uvec, (1.0f - c) * s2);
            vec3d_normalize(&dir);
        }
        // Whole numbers, as the mission designer's distances are.
        const int total = (int)objp->radius + (int)anchor_objp->radius + distance;
        // Both radii are included, so the distance counts from the edges of the two bounding
        // spheres and not from their centres. Radii of 12.7 and 30.9 with a distance of 100 give
        // 12 + 30 + 100 = 142.
        vec3d_scale_add(&objp->pos, &anchor_objp->pos, &dir, (float)total);
        vec3d toward;
        // The arriving ship is turned to face its anchor.
        vec3d_sub(&toward, &anchor_objp->pos, &objp->pos);
        matrix_from_vectors(&objp->orient, &toward, nullptr, nullptr);
    }
    if (new_pos) {
        *new_pos = objp->pos;
    }
    if (new_orient) {
        *new_orient = objp->orient;
    }
    return 1;
}

// The object of a wing's ship slot, or -1.
static int wing_ship_objnum(const wing_record *wingp, int position)
{
    // Checks the slot, the ship index and the object in turn, so callers can skip an empty or
    // stale slot by testing for a negative result.
    if (position < 0 || position >= MAX_SHIPS_PER_WING) {
        return -1;
    }
    const int shipnum = wingp->ships[position];
    if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
        return -1;
    }
    return Ships[shipnum].objnum;
}

// Expects the new wave to be in the last count slots of the wing, so it must be called after those
// ships are created and counted in present_count. Ships of earlier waves, in the lower slots, are
// not touched.
void mission_place_wing_wave(wing_record *wingp, int count)
{
    if (!wingp || count <= 0) {
        return;
    }
    int present = wingp->present_count;
    if (present > MAX_SHIPS_PER_WING) {
        present = MAX_SHIPS_PER_WING;
    }
    if (count > present) {
        count = present;
    }
    // With 5 ships present and a wave of 2, first is 3 and slots 3 and 4 are placed.
    const int first = present - count;
    const int location = wingp->arrival_location;

    // Each ship is handled by itself here: from a dock bay each asks for its own path, and at a
    // fixed location the call returns at once and leaves the ship where it was created.
    if (location == ARRIVE_AT_LOCATION || location == ARRIVE_FROM_DOCK_BAY) {
        for (int k = first; k < present; k++) {
            const int objnum = wing_ship_objnum(wingp, k);
            if (objnum >= 0) {
                mission_set_arrival_location(wingp->arrival_anchor, location, wingp->arrival_distance, objnum,
                                             wingp->arrival_paths);
            }
        }
    } else if (location == ARRIVE_NEAR_SHIP || location == ARRIVE_IN_FRONT_OF_SHIP) {
        // The first ship of the wave acts as leader. It alone is placed relative to the anchor,
        // and the rest form up on it, so the wave arrives together instead of scattered around the
        // anchor.
        const int leader_objnum = wing_ship_objnum(wingp, first);
        vec3d pos;
        matrix orient;
        if (leader_objnum >= 0 && mission_set_arrival_location(wingp->arrival_anchor, location,
                                                               wingp->arrival_distance, leader_objnum,
                                                               wingp->arrival_paths, &pos, &orient)) {
            // If the leader could not be placed, this is skipped and the ships stay at their
            // mission positions, but they still warp in below.
            for (int k = first + 1; k < present; k++) {
                const int objnum = wing_ship_objnum(wingp, k);
                if (objnum < 0) {
                    continue;
                }
                // Formation slots count from the leader of this wave: with first at 3, the ship in
                // slot 4 takes formation position 1. The leader's orientation is copied so that
                // the wave faces one way.
                ai_formation_slot_pos(&obj_array[objnum].pos, &obj_array[leader_objnum], k - first, 0);
                obj_array[objnum].orient = orient;
            }
        }
    }

    // Ships leaving a fighter bay fly out instead.
    if (game_is_in_mission() && location != ARRIVE_FROM_DOCK_BAY) {
        for (int k = first; k < present; k++) {
            const int objnum = wing_ship_objnum(wingp, k);
            if (objnum >= 0) {
                shipfx_start_warp_in(&obj_array[objnum]);
            }
        }
    }
}

// Looks for a ship of a class flagged SCF_AMBRITH near the start location and shifts the arriving
// ship along its own heading to suit that device. If none is close enough, the position is
// unchanged and special_warp_objnum stays -1.
void parse_object_special_warp_place(parse_object *pobj, int shipnum, int objnum)
{
    if (!pobj || shipnum < 0 || shipnum >= MAX_SHIPS || objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    object *objp = &obj_array[objnum];
    shipp->special_warp_objnum = -1;
    for (ship_obj *so : ship_objs()) {
        if (so->objnum == objnum) {
            continue;
        }
        const object *device = ship_obj_object(so);
        const ship *device_ship = ship_of_object(device);
        if (!device_ship || !(Ship_classes[device_ship->ship_class].flags & SCF_AMBRITH)) {
            continue;
        }
        // The reach is twice the sum of the radii: a device of radius 150 and a ship of radius 50
        // must be less than 400 units apart. The first device within reach is used, not the
        // nearest.
        if (vec3d_dist_quick(&pobj->location, &device->pos) >= 2.0f * (device->radius + objp->radius)) {
            continue;
        }
        shipp->special_warp_objnum = so->objnum;
        vec3d hit;
        // t is the distance along the ship's heading to the plane through the device's centre,
        // facing the device's forward axis.
        const float t =
            ray_plane_intersect(&hit, &device->pos, &device->orient.fvec, &pobj->location, &pobj->orientation.fvec, 0.0f);
        const loaded_model *pm = model_get_polymodel(shipp->model_num);
        const float rear = pm ? pm->box_min.z : 0.0f;
        // rear is the model's lowest z and normally negative, so it shortens the move: t of 300
        // and rear of -80 shift the ship by 220.
        vec3d_add_scaled(&objp->pos, &objp->orient.fvec, t + rear);
        // A huge ship is also moved sideways, by the offset from where its path meets the plane to
        // the device's centre, so that its path runs through the middle of the device.
        if (Ship_classes[shipp->ship_class].flags & SCF_HUGE_SHIP) {
            vec3d sideways;
            vec3d_sub(&sideways, &device->pos, &hit);
            vec3d_add_to(&objp->pos, &sideways);
        }
        break;
    }
}

// Both parse objects must already have live ships, so call this after parse_object_create has
// succeeded for the two. Each dock point is looked up by name from that ship's side of the
// pairing, and a missing name or point leaves the ships undocked without a message.
void parse_object_dock_pair(parse_object *p1, parse_object *p2)
{
    if (!p1 || !p2 || !p1->created_object || !p2->created_object) {
        return;
    }
    const char *point1 = pdock_dockpoint_name_for(p1, p2);
    const char *point2 = pdock_dockpoint_name_for(p2, p1);
    const ship *s1 = ship_of_object(p1->created_object);
    const ship *s2 = ship_of_object(p2->created_object);
    if (!point1 || !point2 || !s1 || !s2) {
        return;
    }
    const int dock1 = model_find_dock_point_by_name(s1->model_num, point1);
    const int dock2 = model_find_dock_point_by_name(s2->model_num, point2);
    if (dock1 < 0 || dock2 < 0) {
        return;
    }
    ai_start_docking(p1->created_object, dock1, p2->created_object, dock2, 89, AIS_DOCK_TYPE_START_DOCKED);
}

// Changes the parse object and its status record, not a ship already made from it, so it has to
// run before parse_object_create to have an effect on that ship.
void parse_object_change_class(parse_object *pobj, int new_class)
{
    if (!pobj || new_class < 0 || new_class >= Num_ship_classes || new_class >= MAX_SHIP_CLASSES ||
        pobj->ship_class < 0 || pobj->ship_class >= Num_ship_classes) {
        return;
    }
    // The old class is looked up before ship_class is overwritten, because the ratios below need
    // both classes.
    const ship_class_info *old_sip = &Ship_classes[pobj->ship_class];
    const ship_class_info *new_sip = &Ship_classes[new_class];
    pobj->ship_class = new_class;

    if (old_sip->max_hull_strength > 0.0f) {
        // Keeps the ratio of special hull to class hull: 300 in a class of 200 becomes 750 in a
        // class of 500. The fraction is dropped.
        pobj->max_hull = (float)(int)(pobj->max_hull / old_sip->max_hull_strength * new_sip->max_hull_strength);
    } else {
        pobj->max_hull = new_sip->max_hull_strength;
    }

    // A shield equal to the old class's value was not customised and simply takes the new class's
    // value. A customised one keeps its ratio: 150 against 100 becomes 450 against 300.
    if (pobj->max_shield == old_sip->max_shield_strength || pobj->max_shield <= 0.0f) {
        pobj->max_shield = new_sip->max_shield_strength;
    } else if (new_sip->max_shield_strength > 0.0f) {
        pobj->max_shield = new_sip->max_shield_strength * (pobj->max_shield / old_sip->max_shield_strength);
    }

    const int first = pobj->first_status_entry;
    if (pobj->status_entry_count <= 0 || !Subsys_status || first < 0 || first >= Subsys_index) {
        return;
    }
    subsys_status *sssp = &Subsys_status[first];
    // Fits the bank list to the new class. Slots past its bank count are emptied, slots holding -1
    // take the class's default weapon, and a weapon named by the mission stays. With two banks and
    // a list of 5, -1, 8, the result is 5, the default of the second bank, and -1.
    if (sssp->primary_banks[0] != SUBSYS_STATUS_NO_CHANGE) {
        for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
            if (i >= new_sip->primary_bank_count) {
                sssp->primary_banks[i] = -1;
            } else if (sssp->primary_banks[i] == -1) {
                sssp->primary_banks[i] = new_sip->primary_bank_weapons[i];
            }
        }
    }
    if (sssp->secondary_banks[0] != SUBSYS_STATUS_NO_CHANGE) {
        for (int j = 0; j < MAX_SHIP_SECONDARY_BANKS; j++) {
            if (j >= new_sip->secondary_bank_count) {
                sssp->secondary_banks[j] = -1;
            } else if (sssp->secondary_banks[j] == -1) {
                sssp->secondary_banks[j] = new_sip->secondary_bank_weapons[j];
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Small services

void mission_alt_type_get(int index, char *dest)
{
    // Static, so the warning appears once per run of the program and not again for later missions.
    static bool warned = false;
    if (!dest) {
        return;
    }
    // With a bad index, dest is left unwritten, so callers should fill it beforehand if they read
    // it regardless. On success it must have room for the full name.
    if (index < 0 || index >= Num_alt_type_names || index >= MAX_ALT_TYPE_NAMES) {
        if (!warned) {
            warned = true;
            Warning("Ship with invalid alt_name.  Get a programmer");
        }
        return;
    }
    strcpy(dest, Alt_type_names[index]);
}

void mission_fix_up_player_ai()
{
    // Comes before the walk over ship_objs so that newly created objects are merged before the
    // list is read.
    obj_merge_created_list();
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        const ship *shipp = ship_of_object(objp);
        if (!shipp || !(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
            continue;
        }
        game_busy_tick("** fixing up player/ai stuff **");
        if (shipp->ai_index >= 0) {
            // Goals from the mission are dropped for ships marked as player ships, and their AI
            // state is then initialised again.
            ai_clear_ship_goals(&Ai_info[shipp->ai_index]);
        }
        ai_object_init(objp);
    }
}

int mission_is_training()
{
    // Returns the masked bit and not 1, so the result should be tested for being nonzero.
    return Mission_info.game_type & MISSION_TYPE_TRAINING;
}

void mission_parse_release()
{
    // The dock lists are freed while Num_parse_objects still holds the count; resetting it first
    // would skip them.
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        pdock_free_list(&Parse_objects[i]);
    }
    // The parse objects go with the status records they index.
    Num_parse_objects = 0;
    // The pointer, the used count and the size are cleared together. apply_status_entries and
    // parse_object_change_class test the pointer and count, so after release they find no records
    // instead of reading freed memory.
    mem_free(Subsys_status);
    Subsys_status = nullptr;
    Subsys_index = 0;
    Subsys_status_size = 0;
    // Nor does the mission's header outlive it: what reads it between
    // missions sees no mission, not the flags and type of the last one.
    memset(&Mission_info, 0, sizeof(Mission_info));
}
