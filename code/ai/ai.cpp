// AI records, the AI classes of "ai.tbl", the mission-level AI tables and
// the steering primitive.

#include "ai/ai.h"
#include "ai/aidock.h"
#include "ai/aichase.h"

#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "ai/ainav.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/staticrand.h"
#include "math/turntoward.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Holds the pool of AI records that ships borrow, the AI class table, small per-mission pools, and
// the steering and geometry helpers built on them. ai_init reads the table once and resets the
// mission state; a ship then takes a record with ai_alloc_slot, and ai_object_init fills it with
// defaults and the pilot values of its class at the current skill level. A record is free exactly
// when its ship_index is -1. Steering writes the new orientation and rotational velocity straight
// into the object, while throttle goes through the shared Ai_controls.
ai_info Ai_info[MAX_AI_INFO];
ai_info *Player_ai = nullptr;
flight_controls Ai_controls;

ai_class *Ai_classes = nullptr;
// Each pointer aims at the name inside the matching Ai_classes entry, so it goes stale whenever
// that array is reallocated; ai_grow_classes rebuilds the whole list.
const char **Ai_class_names = nullptr;
int Num_ai_classes = 0;

int Ai_goal_serial = 0;

ai_good_secondary Ai_good_secondaries[MAX_AI_GOOD_SECONDARIES];

char Ai_goal_target_names[MAX_AI_GOAL_NAMES][AI_GOAL_NAME_LENGTH];
// Only the first this many pool entries are in use. Setting it to 0 empties the pool without
// clearing the text.
int Num_ai_goal_target_names = 0;

// Looked up by position, so the order of the names has to follow the behaviour numbers.
const char *const Ai_behavior_names[MAX_AI_BEHAVIORS] = {
    "Chase",  "Evade",      "Get behind", "Stay Near",    "Still",  "Guard",     "Avoid",
    "Waypoints", "Dock",    "None",       "Big Ship",     "Path",   "Be Rearmed", "Safety",
    "Evade Weapon", "Strafe", "Play Dead", "Bay Emerge",  "Bay Depart", "Sentry Gun", "Warp Out",
};

namespace {

const char *const AI_TABLE_NAME = "ai.tbl";
const int AI_CLASS_GROWTH = 10;

// Set once the table has been read; later ai_init calls do not read again.
bool Ai_table_read = false;
// Entries allocated in both class arrays. Parsing keeps it above Num_ai_classes, so there is
// always a spare entry to parse into.
int Ai_class_capacity = 0;

const char *const SKILL_LEVEL_NAMES[AI_SKILL_LEVELS] = {"Very Easy", "Easy", "Medium", "Hard", "Insane"};
// The translated names have consecutive string ids in the order of SKILL_LEVEL_NAMES; level 2,
// "Medium", has id 471.
const int SKILL_LEVEL_XSTR_FIRST = 469;

bool ai_index_valid(int ai_index)
{
    return ai_index >= 0 && ai_index < MAX_AI_INFO;
}

// The AI class a ship class names, checked: a class that names none (-1) or
// one the table lacks gets class 0, so nothing indexes Ai_classes out of
// range. -1 only while no class exists at all.
int ai_class_of_ship_class(int ship_class)
{
    if (Num_ai_classes <= 0) {
        return -1;
    }
    int cls = -1;
    // The ship class may itself be out of range, for example -1 from an object that is no ship; it
    // then takes the same fallback to class 0 as a class without a valid AI class.
    if (ship_class >= 0 && ship_class < MAX_SHIP_CLASSES) {
        cls = Ship_classes[ship_class].ai_class;
    }
    if (cls < 0 || cls >= Num_ai_classes) {
        Warning("Ship class %d has no valid AI class (%d); using %s.\n", ship_class, cls, Ai_classes[0].name);
        return 0;
    }
    return cls;
}

void ai_grow_classes()
{
    // Capacity goes up in fixed steps, 10, 20, 30 and so on. New entries are not cleared here; the
    // parser zeroes each one just before filling it.
    Ai_class_capacity += AI_CLASS_GROWTH;
    Ai_classes = (ai_class *)mem_realloc(Ai_classes, sizeof(ai_class) * Ai_class_capacity);
    // The classes may have moved: every name pointer is made anew.
    mem_free(Ai_class_names);
    Ai_class_names = (const char **)mem_alloc(sizeof(const char *) * Ai_class_capacity);
    for (int i = 0; i < Num_ai_classes; i++) {
        Ai_class_names[i] = Ai_classes[i].name;
    }
}

// Warns once per field when a skill-level value lies outside lo..hi.
static void ai_class_check_range(const char *class_name, const char *key, const float *values, float lo, float hi)
{
    for (int i = 0; i < AI_SKILL_LEVELS; i++) {
        if (values[i] < lo || values[i] > hi) {
            Warning("AI class '%s': %s value %g at skill level %d is outside %g to %g", class_name, key,
                    (double)values[i], i, (double)lo, (double)hi);
            return;
        }
    }
}

// The keys are mandatory and must appear in exactly this order, each with one value per skill
// level. Patience is the one value with no range check.
void ai_parse_class(ai_class *cls)
{
    required_string("$Name:");
    stuff_string(cls->name, STUFF_NAME, AI_CLASS_NAME_LENGTH);
    required_string("$accuracy:");
    stuff_float_array(cls->accuracy, AI_SKILL_LEVELS);
    required_string("$evasion:");
    stuff_float_array(cls->evasion, AI_SKILL_LEVELS);
    required_string("$courage:");
    stuff_float_array(cls->courage, AI_SKILL_LEVELS);
    required_string("$patience:");
    stuff_float_array(cls->patience, AI_SKILL_LEVELS);

    // Accuracy is a fraction (the aim error scales with 1 - accuracy);
    // evasion and courage are percentages drawn against. A value off its
    // scale still loads, but the modder is told.
    ai_class_check_range(cls->name, "$accuracy:", cls->accuracy, 0.0f, 1.0f);
    ai_class_check_range(cls->name, "$evasion:", cls->evasion, 0.0f, 100.0f);
    ai_class_check_range(cls->name, "$courage:", cls->courage, 0.0f, 100.0f);
}

ship *ship_of_ai(const ai_info *aip)
{
    // Accepts only pointers into Ai_info. A free record has ship_index -1 and so gives null, which
    // means callers need no check of their own for either case.
    if (!aip || aip < Ai_info || aip >= Ai_info + MAX_AI_INFO) {
        return nullptr;
    }
    if (aip->ship_index < 0 || aip->ship_index >= MAX_SHIPS) {
        return nullptr;
    }
    return &Ships[aip->ship_index];
}

// Whether the local player's team attacks the ship's team (false without a
// player's ship).
bool player_attacks(const ship *shipp)
{
    return shipp && Player_ship && iff_attacks(Player_ship->team, shipp->team);
}

// Asks the question of player_attacks in the other direction; the two are separate because one
// team attacking another is looked up by attacker and target.
bool attacks_player(const ship *shipp)
{
    return shipp && Player_ship && iff_attacks(shipp->team, Player_ship->team);
}

}  // namespace

int ai_skill_index()
{
    // Clamps the game setting into the valid index range, so that it can index the per-skill
    // arrays directly: -2 becomes 0 and 7 becomes 4.
    if (game_skill_level < 0) {
        return 0;
    }
    return game_skill_level >= AI_SKILL_LEVELS ? AI_SKILL_LEVELS - 1 : game_skill_level;
}

// ------------------------------------------------------------------ classes

void ai_free_classes()
{
    Ai_classes = (ai_class *)mem_free(Ai_classes);
    Ai_class_names = (const char **)mem_free(Ai_class_names);
    // The count and the capacity go to 0 together with the arrays, so the next ai_grow_classes
    // starts again at the first step of 10.
    Num_ai_classes = 0;
    Ai_class_capacity = 0;
}

void ai_parse_table()
{
    // Opened outside the try block and closed on both ways out, so an aborted parse does not leave
    // it open. The exception is passed on to the caller.
    lcl_externalization_open();
    try {
        read_file_text(AI_TABLE_NAME, CF_TYPE_TABLES);
        reset_parse();

        // Dropping the old classes and growing once provides the first free entry before the loop
        // takes a pointer to it.
        ai_free_classes();
        ai_grow_classes();

        required_string("#AI Classes");
        while (required_string_either("#End", "$Name:")) {
            // This pointer is valid only until the next growth, which may move the array; that is
            // why growth comes last in the loop body.
            ai_class *cls = &Ai_classes[Num_ai_classes];
            memset(cls, 0, sizeof(*cls));
            ai_parse_class(cls);
            Ai_class_names[Num_ai_classes] = cls->name;
            Num_ai_classes++;
            // Grows as soon as the array is full and not when the next entry arrives: after the
            // tenth class, capacity becomes 20 and entry 10 exists for the next round.
            if (Num_ai_classes >= Ai_class_capacity) {
                ai_grow_classes();
            }
        }
    } catch (const parse_abort_exception &) {
        lcl_externalization_close();
        throw;
    }
    lcl_externalization_close();
}

// Ignores case and returns the first match, or -1 for a null or unknown name.
int ai_class_lookup(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_ai_classes; i++) {
        if (strcasecmp(name, Ai_classes[i].name) == 0) {
            return i;
        }
    }
    return -1;
}

// ------------------------------------------------------------------ set-up

void ai_init()
{
    if (!Ai_table_read) {
        try {
            ai_parse_table();
        } catch (const parse_abort_exception &abort) {
            Error("%s", parse_abort_report(AI_TABLE_NAME, abort.code).c_str());
        }
        // Set after the read, inside the guard, so the exit handler below is also registered only
        // once.
        Ai_table_read = true;
        atexit(ai_free_classes);
    }
    seeded_rand_table_init();
    ai_level_init();
}

void ai_level_init()
{
    ai_frame_level_init();
    ai_bay_level_init();
    for (ai_info &ai : Ai_info) {
        // Frees every record at once, since -1 is the mark ai_alloc_slot searches for. The other
        // fields keep their old contents until the record is handed out and initialised.
        ai.ship_index = -1;
    }
    Ai_goal_serial = 0;
    // The dock-point names of the last mission's goals go with those goals;
    // kept for a whole run, the pool would refuse dock goals after a few
    // missions.
    Num_dock_point_names = 0;
    // So do the goal target names: a name kept from the last mission would
    // lend its spelling to a ship of this one named alike.
    Num_ai_goal_target_names = 0;
    // How hard the player has been turning his wing: a new mission starts
    // level, not with the last one's final turn.
    Player_turn_intensity = 0.0f;
    Player_turn_intensity_frame = -1;
    for (iff_entry &iff : Iff_list) {
        iff.ai_rearm_timestamp = timestamp(-1);
    }
    for (ai_good_secondary &entry : Ai_good_secondaries) {
        entry.team = -1;
        // A weapon class of -1 marks the entry as free for ai_add_good_secondary_time.
        entry.weapon_class = -1;
        entry.seconds = -1;
        // These pointers lead into the goal name pool, which was emptied above, so they must be
        // cleared in the same reset.
        entry.ship_name = nullptr;
    }
}

int ai_alloc_slot(int ship_index)
{
    // Takes the lowest free record. Apart from the owner, mode and submode it leaves the contents
    // as they were; ai_object_init does the rest. The caller has to handle -1 when all records are
    // taken.
    for (int i = 0; i < MAX_AI_INFO; i++) {
        if (Ai_info[i].ship_index == -1) {
            Ai_info[i].ship_index = ship_index;
            // A reused record must not fly its last ship's behaviour (a
            // warp-out, say) until the new ship is given one.
            Ai_info[i].mode = AI_MODE_NONE;
            Ai_info[i].submode = 0;
            return i;
        }
    }
    Warning("Couldn't get AI slot");
    return -1;
}

void ai_free_slot(int ai_index)
{
    // Only the owner mark is cleared, and an invalid index is ignored, so a ship that never got a
    // record can be passed through here.
    if (ai_index_valid(ai_index)) {
        Ai_info[ai_index].ship_index = -1;
    }
}

void ai_object_init(object *obj)
{
    // Anything that is not a ship, or a ship without a valid record, is left untouched. The mode,
    // wing index and AI class are not set here: ai_alloc_slot and ai_ship_class_assigned handle
    // those.
    ship *shipp = ship_of_object(obj);
    if (!shipp || !ai_index_valid(shipp->ai_index)) {
        return;
    }
    ai_info *aip = &Ai_info[shipp->ai_index];

    // A point ahead of the ship, a little to its right.
    vec3d ahead = obj->pos;
    vec3d_add_scaled(&ahead, &obj->orient.fvec, 100.0f);
    vec3d_add_scaled(&ahead, &obj->orient.rvec, 10.0f);

    aip->flags = 0;
    aip->resume_mode = AI_MODE_NONE;
    aip->mode_end_stamp = -1;
    // Object references are kept as a number and a signature, and both halves are reset together
    // so that no stale signature remains beside an empty number.
    aip->target_obj = -1;
    aip->target_sig = -1;
    aip->prev_target_obj = -1;
    aip->target_age = 0.0f;
    aip->enemy_wing_limit = -1;
    aip->goal_obj = -1;
    aip->goal_sig = -1;
    aip->guard_obj = -1;
    aip->guard_sig = -1;
    aip->guard_wing = -1;
    aip->ignore_obj = AI_IGNORE_EMPTY;
    aip->ignore_sig = -1;
    for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        aip->ignore_list_obj[i] = AI_IGNORE_EMPTY;
        aip->ignore_list_sig[i] = -1;
    }
    aip->waypoint_list = -1;
    aip->waypoint_index = -1;
    aip->waypoint_speed_cap = -1;

    aip->path_first = -1;
    aip->path_count = 0;
    // Stamps set one millisecond ahead come due almost at once, so the checks they control are not
    // held back on a new ship.
    aip->path_recheck_stamp = timestamp(1);
    aip->path_obj_pos = obj->pos;
    aip->path_obj_orient = obj->orient;

    aip->submode = 0;
    aip->resume_submode = 0;
    aip->submode_start = 0;
    aip->submode_parm = 0;
    aip->predict_stamp = 0;
    aip->active_goal_index = GOAL_NO_ACTIVE;

    aip->enemy_in_sight_time = 0.0f;
    aip->last_shot_time = 0;
    aip->hit_time = 0;
    aip->hit_quadrant = 0;
    aip->getaway_time = mission_time;
    aip->last_attacker_obj = -1;
    aip->last_attacker_sig = -1;
    aip->enemy_scan_time = -1;
    aip->last_throttle = 0.0f;
    aip->path_prev_dot = 0.0f;
    // The station and evade points start on the same spot ahead, so neither holds a position left
    // by the record's previous ship.
    aip->station_point = ahead;
    aip->evade_point = ahead;

    const int cls = ai_class_of_ship_class(shipp->ship_class);
    const int skill = ai_skill_index();
    // Negative only when no AI class is loaded at all; the four pilot values are then not written.
    if (cls >= 0) {
        aip->accuracy = Ai_classes[cls].accuracy[skill];
        aip->evasion = Ai_classes[cls].evasion[skill];
        aip->courage = Ai_classes[cls].courage[skill];
        aip->patience = Ai_classes[cls].patience[skill];
    }

    aip->stay_near_range = 0.0f;
    aip->target_subsys = nullptr;
    aip->prev_target_subsys = nullptr;
    aip->target_subsys_obj = -1;
    aip->support_obj = -1;
    aip->support_sig = -1;
    aip->threat_weapon_obj = -1;
    aip->threat_weapon_sig = -1;
    aip->artillery_objnum = -1;
    aip->artillery_sig = -1;
    aip->artillery_lock_time = 0.0f;
    aip->homing_threat_obj = -1;
    aip->homing_threat_dist = 99999.0f;
    aip->afterburner_off_time = 0;
    aip->last_hit_target_signature = -1;
    aip->attack_point = vmd_zero_vector;
    aip->support_wait_stamp = -1;
    aip->lethality = 0.0f;

    // Starts equal to the present heading, so a comparison of the two shows no turn at first.
    obj->phys_info.prev_fvec = obj->orient.fvec;

    aip->ignore_end_stamp = timestamp(1);
    aip->rearm_check_stamp = timestamp(1);
    ai_rearm_progress_reset(aip);
    aip->primary_reselect_stamp = timestamp(1);
    aip->shield_balance_stamp = timestamp(1);
    aip->retarget_stamp = timestamp(1);
    aip->attack_point_stamp = timestamp(1);
    aip->avoid_check_stamp = timestamp(1);
    // Left at 0 these two would never come due: a new ship would neither
    // look for its subsystem's attack path nor raise the small-ship alarm.
    aip->attack_path_stamp = timestamp(1);
    aip->attack_path_end_dist = -1;
    aip->small_ship_check_stamp = timestamp(1);
    aip->depart_stamp = 0;
    aip->disabled_destruct_stamp = -1;
    aip->shockwave_source_obj = -1;
    // Better pilots look for enemies sooner: 1.5 to 3 s at the top skill
    // level, 7.5 to 15 s at the lowest.
    const int r = rand_lfsr();
    aip->enemy_search_stamp = timestamp((AI_SKILL_LEVELS - skill) * (r % 500 + 500) * 3);
}

void ai_ship_class_assigned(object *objp, int ai_index)
{
    if (!ai_index_valid(ai_index)) {
        return;
    }
    ai_info *aip = &Ai_info[ai_index];
    // The wing and default mode are reset here too, so assigning a class discards earlier values
    // of both.
    aip->wing_index = -1;
    aip->default_mode = AI_MODE_NONE;
    const ship *shipp = ship_of_object(objp);
    const int cls = ai_class_of_ship_class(shipp ? shipp->ship_class : -1);
    // With no AI classes loaded the lookup gives -1, which is stored as 0 to keep the field from
    // going negative.
    aip->ai_class = cls >= 0 ? cls : 0;
}

const char *ai_skill_level_name(int level, int localised)
{
    // An out-of-range level gives null, which the caller must check before using the text.
    if (level < 0 || level >= AI_SKILL_LEVELS) {
        return nullptr;
    }
    if (localised) {
        return XSTR(SKILL_LEVEL_NAMES[level], SKILL_LEVEL_XSTR_FIRST + level);
    }
    return SKILL_LEVEL_NAMES[level];
}

// Finds or adds a name in the mission's pool, ignoring case, so the first spelling stored is the
// one returned later. Null means a null name or a full pool, with *index left at -1. The returned
// pointer is good until ai_level_init empties the pool and later names overwrite it.
const char *ai_goal_name_store(const char *name, int *index)
{
    if (index) {
        *index = -1;
    }
    if (!name) {
        return nullptr;
    }
    // Compare as stored, so that a name cut to the pool's width finds itself.
    char pooled[AI_GOAL_NAME_LENGTH];
    engine_strlcpy(pooled, name, sizeof(pooled));
    for (int i = 0; i < Num_ai_goal_target_names; i++) {
        if (strcasecmp(pooled, Ai_goal_target_names[i]) == 0) {
            if (index) {
                *index = i;
            }
            return Ai_goal_target_names[i];
        }
    }
    if (Num_ai_goal_target_names >= MAX_AI_GOAL_NAMES) {
        Warning("Too many goal target names (max %d); \"%s\" is not stored.\n", MAX_AI_GOAL_NAMES, name);
        return nullptr;
    }
    const int i = Num_ai_goal_target_names++;
    // Both buffers are AI_GOAL_NAME_LENGTH long, so copying the whole array brings the terminator
    // along.
    memcpy(Ai_goal_target_names[i], pooled, sizeof(pooled));
    if (index) {
        *index = i;
    }
    return Ai_goal_target_names[i];
}

void ai_set_good_rearm_time(int team, int seconds)
{
    // A team outside the loaded IFF list is ignored. The time is given in seconds and stamped in
    // milliseconds: 90 becomes 90000.
    if (team < 0 || team >= Num_iffs) {
        return;
    }
    Iff_list[team].ai_rearm_timestamp = timestamp(seconds * 1000);
}

// Records the entry in the first free place. Nothing is merged, so a repeated call takes another
// place, and when the table is full the request is dropped silently.
void ai_add_good_secondary_time(int team, int weapon_class, int seconds, const char *ship_name)
{
    if (weapon_class < 0) {
        return;
    }
    for (ai_good_secondary &entry : Ai_good_secondaries) {
        if (entry.weapon_class != -1) {
            continue;
        }
        int name_index;
        // The name is pooled only after a free entry is found, so a full table uses up no pool
        // space. A null ship name is accepted and stored as null.
        const char *pooled = ai_goal_name_store(ship_name, &name_index);
        if (ship_name && !pooled) {
            // The pool refused the name: an entry for no ship would match none.
            return;
        }
        entry.team = team;
        entry.weapon_class = weapon_class;
        entry.seconds = seconds;
        entry.ship_name = pooled;
        return;
    }
}

// ---------------------------------------------------------------- steering

void ai_turn_towards_point(const vec3d *goal_point, object *objp, float frame_time, float turn_time,
                           const vec3d *slide_vec, const vec3d *rel_pos, float bank_override, int flags,
                           const vec3d *rvec, int sexp_flags)
{
    if (!goal_point || !objp) {
        return;
    }
    const ship *shipp = ship_of_object(objp);

    // A ship with no engine strength left does not turn at all, and its orientation and rotational
    // velocity stay as they are, unless the caller asks for engines to be ignored.
    if (shipp && !(sexp_flags & AITTV_IGNORE_ENGINES) && ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE) <= 0.0f) {
        return;
    }

    vec3d vel_limit = vmd_zero_vector;
    vec3d acc_limit = vmd_zero_vector;
    if (turn_time > 0.0f) {
        if (!(flags & AITTV_NO_PROFILE_SCALE) && !(sexp_flags & AITTV_IGNORE_ENGINES) && player_attacks(shipp) &&
            Mission_info.ai_profile) {
            // Applies only to ships the player's team attacks, so the skill level changes how fast
            // the player's opponents turn and leaves the others alone.
            turn_time *= Mission_info.ai_profile->turn_time_scale[ai_skill_index()];
        }
        // Tested again because the profile's scale may have brought the time down to 0, which
        // would divide by zero below.
        if (turn_time > 0.0f) {
            // A full turn in turn_time seconds: 4 seconds gives about 1.57 radians per second on
            // each axis. Acceleration gets the same number, or 8 times that for weapons.
            const float rate = 2.0f * VM_PI / turn_time;
            vel_limit.x = vel_limit.y = vel_limit.z = rate;
            acc_limit = vel_limit;
            if (objp->type == OBJ_WEAPON) {
                vec3d_scale(&acc_limit, 8.0f);
            }
        }
    }

    vec3d from = objp->pos;
    if (rel_pos) {
        vec3d offset;
        // rel_pos is given in the object's own axes and is turned into world axes here, so aiming
        // starts from that point of the hull and not from the centre.
        vec3d_unrotate(&offset, rel_pos, &objp->orient);
        vec3d_add_to(&from, &offset);
    }
    vec3d goal_dir;
    vec3d_normalized_dir(&goal_dir, goal_point, &from);
    if (slide_vec) {
        // Added to a direction of length 1, so a slide vector's length counts relative to 1; the
        // sum is then normalised again.
        vec3d_add_to(&goal_dir, slide_vec);
        vec3d_normalize_quiet(&goal_dir);
    }

    float bank;
    if (objp->type == OBJ_WEAPON || (sexp_flags & AITTV_NO_BANK) || (shipp && (shipp->flags2 & SHIP2_NO_BANK))) {
        bank = 0.0f;
    } else if (bank_override == 0.0f || !attacks_player(shipp)) {
        // Bank into the turn the ship made last frame.
        bank = (1.0f - vec3d_dot(&objp->orient.rvec, &objp->last_orient.rvec)) * 100.0f;
        // After a turn to the right the old heading lies to the left of the new right vector, the
        // product is negative and so is the bank.
        if (vec3d_dot(&objp->last_orient.fvec, &objp->orient.rvec) < 0.0f) {
            bank = -bank;
        }
    } else {
        // Reached only with a nonzero override on a ship that attacks the player's team; for other
        // ships the override has no effect.
        bank = bank_override;
    }

    matrix next_orient;
    vec3d next_rotvel;
    if (!rvec) {
        matrix_turn_forward_toward(&goal_dir, &objp->orient, &objp->phys_info.rotvel, frame_time, bank, &next_orient,
                                   &next_rotvel, &vel_limit, &acc_limit, 0);
    } else {
        // With a right vector the caller fixes the roll as well, so a complete goal orientation is
        // built and the bank computed above is not used.
        matrix goal_orient;
        matrix_from_vectors(&goal_orient, &goal_dir, nullptr, rvec);
        matrix_rotate_toward_goal(&goal_orient, &objp->orient, &objp->phys_info.rotvel, frame_time, &next_orient,
                                  &next_rotvel, &vel_limit, &acc_limit, 0);
    }
    objp->orient = next_orient;
    objp->phys_info.rotvel = next_rotvel;
}

void ai_mode_turn_towards_point(const vec3d *point, object *objp, float frametime)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    // Stays 0 for a ship without a valid class, in which case ai_turn_towards_point leaves its
    // rate limits at zero.
    float turn_time = 0.0f;
    if (shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES) {
        turn_time = Ship_classes[shipp->ship_class].mean_rotation_time;
    }
    // Saved first, because the turn replaces the whole rotational velocity.
    const float bank_rate = objp->phys_info.rotvel.z;
    ai_turn_towards_point(point, objp, frametime, turn_time, nullptr, nullptr, 0.0f, 0, nullptr, 0);

    // A formation follower keeps the bank it had: its leader sets the pace.
    if (ai_index_valid(shipp->ai_index)) {
        const ai_info *aip = &Ai_info[shipp->ai_index];
        // The test on goal_obj keeps a ship that is its own goal from counting as a follower.
        if ((aip->flags & (AI_FLAG_WING_FORMATION | AI_FLAG_OBJECT_FORMATION)) && aip->goal_obj != OBJ_INDEX(objp)) {
            objp->phys_info.rotvel.z = bank_rate;
        }
    }
}

void ai_set_throttle(ai_info *aip, float value)
{
    const ship *shipp = ship_of_ai(aip);
    if (!aip || aip < Ai_info || aip >= Ai_info + MAX_AI_INFO) {
        return;
    }
    // Remembers the throttle as requested; the limit for docked ships below affects only
    // Ai_controls.
    aip->last_throttle = value;
    Ai_controls.forward = value;

    if (!shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];
    if (!obj_is_docked(objp)) {
        return;
    }
    const float total = dock_total_mass(objp);
    if (total <= 0.0f) {
        return;
    }
    // A ship pushing a heavier group may not slow down past its share of
    // the mass, and not below 0.8 unless the profile lifts that floor.
    const float share = objp->phys_info.mass / total;
    const ai_profile *profile = Mission_info.ai_profile;
    const float floor = (profile && (profile->flags & AIPF_NO_MIN_DOCK_SPEED_CAP)) ? 0.1f : 0.8f;
    // The larger of mass share and floor caps the forward throttle. A ship with 20 of 100 mass
    // units gets at most 0.8, or 0.2 when the profile lowers the floor to 0.1. Without a profile
    // the floor is 0.8.
    const float limit = share > floor ? share : floor;
    if (Ai_controls.forward > limit) {
        Ai_controls.forward = limit;
    }
}

// Returns the earliest positive time at which a shot can meet a target in steady flight, or 0 when
// there is none or it is 99999 seconds or more away. Callers must therefore read 0 as "no
// intercept".
float ai_intercept_time(const vec3d *shooter_pos, const vec3d *target_vel, const vec3d *target_pos,
                        float shot_speed)
{
    // Solve |d + v t| = s t with d from the shooter to the target.
    vec3d d;
    vec3d_sub(&d, target_pos, shooter_pos);
    const float b = vec3d_dot(&d, target_vel);
    const float a = vec3d_dot(target_vel, target_vel) - shot_speed * shot_speed;
    const float c = vec3d_dot(&d, &d);

    const float scale = shot_speed * shot_speed + vec3d_dot(target_vel, target_vel);
    // Near equal speeds the quadratic term vanishes and the division by a would blow up, so the
    // linear case takes over. The tolerance grows with the squared speeds, which keeps it
    // meaningful for fast shots.
    if (fabsf(a) <= 1e-6f * (scale > 1.0f ? scale : 1.0f)) {
        // Shot and target equally fast: 2 b t + c = 0.
        if (b >= 0.0f) {
            return 0.0f;
        }
        // A target 100 ahead closing at 50, with a shot speed of 50, gives b = -5000 and c =
        // 10000, so t = 1.
        const float t = -c / (2.0f * b);
        return t < 99999.0f ? t : 0.0f;
    }

    const float disc = b * b - c * a;
    if (disc <= 0.0f) {
        return 0.0f;
    }
    const float root = sqrtf(disc);
    // For a target at rest 100 away and a shot speed of 50, a = -2500, b = 0, c = 10000 and root =
    // 5000: t1 is -2 and is pushed out of range, t2 is 2 and is the answer.
    float t1 = (root - b) / a;
    const float t2 = (-b - root) / a;
    if (t1 <= 0.0f) {
        t1 = 100000.0f;
    }
    float t = t1;
    if (t2 > 0.0f && t2 < t1) {
        t = t2;
    }
    return t < 99999.0f ? t : 0.0f;
}

// Returns the object number of the first ship in list order whose model the segment touches, which
// need not be the one nearest p0, or -1. The two ignore numbers usually suit the shooter and its
// target; -1 ignores nothing.
int ai_first_ship_on_line(const vec3d *p0, const vec3d *p1, float radius, int ignore1, int ignore2, int big_only)
{
    for (ship_obj *so : ship_objs()) {
        const int objnum = so->objnum;
        if (objnum < 0 || objnum >= MAX_OBJECTS || objnum == ignore1 || objnum == ignore2) {
            continue;
        }
        object *objp = &obj_array[objnum];
        const ship *shipp = ship_of_object(objp);
        if (!shipp) {
            continue;
        }
        if (big_only && !(ship_get_class_flags(shipp) & SCF_BIG_SHIP)) {
            continue;
        }
        // The test runs against model geometry, so ships without a model cannot be hit.
        if (shipp->model_num < 0) {
            continue;
        }
        model_collision_query query;
        memset(&query, 0, sizeof(query));
        query.model_num = shipp->model_num;
        query.submodel_num = -1;
        query.orientation = &objp->orient;
        query.position = &objp->pos;
        query.ray_start = p0;
        query.ray_end = p1;
        query.flags = MC_TEST_MODEL;
        // A positive radius sweeps a sphere along the segment, which also catches ships the bare
        // line would just miss.
        if (radius > 0.0f) {
            query.flags |= MC_SWEPT_SPHERE;
            query.sphere_radius = radius;
        }
        if (model_collide(&query)) {
            return objnum;
        }
    }
    return -1;
}

bool ai_nearest_point_on_bbox(const object *objp, const vec3d *point, vec3d *out)
{
    const ship *shipp = ship_of_object(objp);
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    // Without a model there is no box: the answer falls back to the object's centre and false. For
    // a null object, out is not written.
    if (!pm) {
        if (objp) {
            *out = objp->pos;
        }
        return false;
    }

    vec3d offset;
    vec3d_sub(&offset, point, &objp->pos);
    vec3d local;
    vec3d_rotate(&local, &offset, &objp->orient);

    // The loop walks x, y and z through float pointers, which relies on the three lying next to
    // each other in vec3d. With a box from -5 to 5, a coordinate of 8 is pulled back to 5 and one
    // of 3 stays and counts as inside.
    const float *lo = &pm->box_min.x;
    const float *hi = &pm->box_max.x;
    float *p = &local.x;
    int inside = 0;
    for (int i = 0; i < 3; i++) {
        if (p[i] < lo[i]) {
            p[i] = lo[i];
        } else if (p[i] > hi[i]) {
            p[i] = hi[i];
        } else {
            inside++;
        }
    }

    vec3d world;
    vec3d_unrotate(&world, &local, &objp->orient);
    vec3d_add(out, &world, &objp->pos);
    // True only when no axis had to be clamped, so the point lies in the box or on its surface and
    // out is the point itself.
    return inside == 3;
}

// The object a live homing weapon (heat or aspect) homes on; null for
// anything else.
static const object *ai_homing_weapon_target(const object *o)
{
    if (o->type != OBJ_WEAPON || o->instance < 0 || o->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    const weapon_instance *wp = &Weapons[o->instance];
    if (wp->weapon_info_index < 0 || wp->weapon_info_index >= Num_weapon_types) {
        return nullptr;
    }
    if (!(Weapon_classes[wp->weapon_info_index].flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT))) {
        return nullptr;
    }
    return wp->homing_object;
}

int ai_count_homing_weapons_on(const object *objp)
{
    // The early exit for null matters: objects that are not homing weapons also give a null
    // target, so a null argument would match them.
    if (!objp) {
        return 0;
    }
    int count = 0;
    for (const object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        if (ai_homing_weapon_target(o) == objp) {
            count++;
        }
    }
    return count;
}

// Fills one counter per object in a single walk of the list, where calling
// ai_count_homing_weapons_on for each object would walk it every time. counts must have room for
// MAX_OBJECTS entries.
void ai_count_homing_weapons_all(int *counts)
{
    memset(counts, 0, sizeof(int) * MAX_OBJECTS);
    for (const object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        const object *target = ai_homing_weapon_target(o);
        // Also filters out the null returned for objects that home on nothing, before the pointer
        // is turned into an index.
        if (target >= obj_array && target < obj_array + MAX_OBJECTS) {
            counts[target - obj_array]++;
        }
    }
}
