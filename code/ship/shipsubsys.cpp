// Subsystem questions of a ship: per-type strengths, lookups by position,
// name and type, line of sight to a subsystem, cargo of ships and
// subsystems, and the per-frame rotation of rotating subsystems.

#include "ship/ship.h"

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "model/modelanim.h"
#include "network/multimsgs.h"
#include "object/objectsnd.h"
#include "parse/textutil.h"

#include <cstring>
#include <strings.h>

// A line-of-sight ray is this long: far past any ship.
#define SHIP_LOS_RAY_LENGTH 100000.0f
// Start value of the attacker count of the best-subsystem search.
#define SHIP_SUBSYS_ATTACKERS_START 1000
// A visible subsystem is preferred while fewer ships than this target it.
#define SHIP_SUBSYS_CROWDED 4
// Bit of the cargo byte the mission code keeps for itself.
#define SHIP_CARGO_MISSION_BIT 0x40

// ------------------------------------------------------------- helpers

// The first subsystem of the ship's list; null for an empty or unlinked
// list. Walks end when they come back to the head.
static ship_subsys *subsys_first(ship *shipp)
{
    // The list head is a sentinel embedded in the ship. It is only compared by address and never
    // handed out as a subsystem.
    ship_subsys *head = &shipp->subsys_list;
    if (!head->next || head->next == head) {
        return nullptr;
    }
    return head->next;
}

// Turns both the way back to the head and a missing link into null, so the loops here test for
// null alone. The link is read after the loop body has run, so a body must not unlink or free its
// current subsystem.
static ship_subsys *subsys_next(ship *shipp, ship_subsys *ss)
{
    return (ss->next && ss->next != &shipp->subsys_list) ? ss->next : nullptr;
}

// The -1 for a subsystem without a definition equals no type the callers here ask for, so such an
// entry is passed over without a separate null test.
static int subsys_type(const ship_subsys *ss)
{
    return ss->system_info ? ss->system_info->type : -1;
}

static object *ship_object(const ship *shipp)
{
    // The object number indexes obj_array directly, hence the range check. Callers treat null as
    // "not in the world" and leave out the part that needs a position or a hull.
    if (!shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return &obj_array[shipp->objnum];
}

// ------------------------------------------------------------ strengths

void ship_recalc_subsys_strengths(ship *shipp)
{
    if (!shipp) {
        return;
    }
    // The totals are recounted before the object number is checked, because only the sounds below
    // need an object; a ship without one still gets correct totals.
    ship_recalc_subsys_totals(shipp);
    const int objnum = shipp->objnum;
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
        const model_subsystem_info *def = ss->system_info;
        if (!def) {
            continue;
        }
        if (ss->current_hits < ss->max_hits) {
            obj_snd_delete(objnum, -1, ss);
            // A negative sound index means the subsystem has no such sound, so nothing is
            // attached.
            if (def->dead_sound >= 0) {
                obj_snd_assign(objnum, def->dead_sound, &def->position, 1, ss);
            }
        } else {
            // The alive sound goes too before it is attached, so that a
            // repeated recount never stacks copies of it.
            if (def->dead_sound >= 0) {
                obj_snd_delete(objnum, def->dead_sound, ss);
            }
            if (def->alive_sound >= 0) {
                obj_snd_delete(objnum, def->alive_sound, ss);
                obj_snd_assign(objnum, def->alive_sound, &def->position, 1, ss);
            }
        }
    }
}

// Gives every subsystem of the type the same fraction of its own maximum, which evens out earlier
// differences in damage. With maxima of 100 and 300 and a fraction of 0.5 they end at 50 and 150,
// a sum of 200. The fraction is not clamped, so keeping it between 0 and 1 is up to the caller.
void ship_set_subsys_type_strength(ship *shipp, int type, float fraction)
{
    if (!shipp || type < 0 || type >= SHIP_SUBSYS_TYPE_COUNT) {
        return;
    }
    ship_subsys_info *info = &shipp->subsys_info[type];
    // A zero total means there is no strength of this type to scale, so neither the subsystems nor
    // the hull are touched.
    if (info->total_hits == 0.0f) {
        return;
    }
    float sum = 0.0f;
    for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
        if (subsys_type(ss) != type) {
            continue;
        }
        ss->current_hits = fraction * ss->max_hits;
        sum += ss->current_hits;
    }
    // The hull moves by the change in the type's sum: if the type held 320 and now holds 200, the
    // hull loses 120. This has to come before the stored sum is overwritten below, since the old
    // value is part of the difference.
    object *objp = ship_object(shipp);
    if (objp) {
        objp->hull_strength += sum - info->current_hits;
    }
    info->current_hits = sum;
}

bool ship_subsys_is_destructible(const ship_subsys *ss)
{
    // The small threshold instead of zero makes a subsystem with a maximum of 0.01 or less count
    // as indestructible, whatever its current hits are.
    return ss && ss->max_hits > 0.01f;
}

// -------------------------------------------------------------- lookups

int ship_get_subsys_index(const ship_subsys *ss, int objnum)
{
    if (!ss || objnum < 0 || objnum >= MAX_OBJECTS) {
        return -1;
    }
    ship *shipp = ship_of_object(&obj_array[objnum]);
    if (!shipp) {
        return -1;
    }
    // The count includes subsystems without a definition, so the index is a plain list position
    // and fits ship_get_subsys_by_index. The pointer is only compared, never followed; one that
    // belongs to another ship gives -1.
    int index = 0;
    for (ship_subsys *it = subsys_first(shipp); it; it = subsys_next(shipp, it)) {
        if (it == ss) {
            return index;
        }
        index++;
    }
    return -1;
}

int ship_get_subsys_index_by_name(ship *shipp, const char *name)
{
    if (!shipp || !name) {
        return -1;
    }
    // As in ship_get_subsys_index, entries without a definition are counted though they can't
    // match. When several names match, the first in list order wins.
    int index = 0;
    for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
        if (ss->system_info && !name_cmp_ignore_plural(ss->system_info->subobj_name, name)) {
            return index;
        }
        index++;
    }
    return -1;
}

ship_subsys *ship_find_subsys_by_name(ship *shipp, const char *name)
{
    if (!shipp || !name) {
        return nullptr;
    }
    // Uses the same comparison and order as ship_get_subsys_index_by_name, so both settle on the
    // same subsystem for a given name.
    for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
        if (ss->system_info && !name_cmp_ignore_plural(ss->system_info->subobj_name, name)) {
            return ss;
        }
    }
    return nullptr;
}

ship_subsys *ship_subsys_set_ai_class(int shipnum, const char *name, int ai_class)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return nullptr;
    }
    // A null name is caught by the lookup. With duplicate names only the first match gets the new
    // class; the others keep theirs.
    ship_subsys *ss = ship_find_subsys_by_name(&Ships[shipnum], name);
    if (ss) {
        ss->ai_class = ai_class;
    }
    return ss;
}

int ship_get_subsys_def_count(const ship *shipp)
{
    if (!shipp) {
        return 0;
    }
    // A ship with its own definitions is counted by those, not by its class. Either way this is
    // the number of definitions, not a walk of the live list.
    if (shipp->own_subsystems) {
        return shipp->n_own_subsystems;
    }
    if (shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    return Ship_classes[shipp->ship_class].subsystem_count;
}

// The live subsystem of a type to attack from attacker_pos (null: the first
// live one): the least targeted, preferring one in sight of the attacker
// while few ships target it.
static ship_subsys *ship_live_subsys_of_type(ship *shipp, int type, const vec3d *attacker_pos)
{
    object *objp = ship_object(shipp);
    ship_subsys *least = nullptr;
    ship_subsys *least_visible = nullptr;
    // Both counts start high so that the first live subsystem becomes the choice to beat, as long
    // as fewer than 1000 ships target it.
    int least_count = SHIP_SUBSYS_ATTACKERS_START;
    int least_visible_count = SHIP_SUBSYS_ATTACKERS_START;
    for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
        if (subsys_type(ss) != type || ss->current_hits <= 0.0f) {
            continue;
        }
        // Without an attacker position or a ship object there is nothing to measure sight from, so
        // list order decides.
        if (!attacker_pos || !objp) {
            return ss;
        }
        vec3d world;
        ship_subsys_world_position(&world, objp, ss);
        // Attackers are counted afresh for each candidate by looking at the AI target of every
        // listed ship. The match is on the subsystem pointer, so a ship targeting another
        // subsystem of the same type is not counted.
        int attackers = 0;
        for (const ship_obj *so : ship_objs()) {
            const ship *other = ship_obj_ship(so);
            if (other && other->ai_index >= 0 && other->ai_index < MAX_AI_INFO &&
                Ai_info[other->ai_index].target_subsys == ss) {
                attackers++;
            }
        }
        // The strict comparison keeps the earlier subsystem in the list when two have equally many
        // attackers.
        if (attackers < least_count) {
            least_count = attackers;
            least = ss;
        }
        // The count is compared first, so the costly ray test runs only for a candidate that could
        // still become the best visible one.
        if (attackers < least_visible_count &&
            ship_subsys_in_line_of_sight(objp, ss, attacker_pos, &world, 1, nullptr, nullptr)) {
            least_visible_count = attackers;
            least_visible = ss;
        }
    }
    // A visible subsystem with 3 attackers is chosen over a hidden one with none. From 4 attackers
    // on, the least targeted one is taken even if it is out of sight.
    if (least_visible && least_visible_count < SHIP_SUBSYS_CROWDED) {
        return least_visible;
    }
    return least;
}

// The index has two meanings: zero or more is a list position, while a negative value is a negated
// type, so -3 asks for a live subsystem of type 3. Type 0 can't be asked for this way, because 0
// is the first list position. The attacker position matters only for a type.
ship_subsys *ship_get_subsys_by_index(ship *shipp, int index, const vec3d *attacker_pos)
{
    if (!shipp) {
        return nullptr;
    }
    if (index >= 0) {
        int i = 0;
        for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
            if (i++ == index) {
                return ss;
            }
        }
        return nullptr;
    }
    const int type = -index;
    // The range check must stay in front, as the type indexes subsys_info. A type whose summed
    // strength is zero is given up without walking the list.
    if (type >= SHIP_SUBSYS_TYPE_COUNT || shipp->subsys_info[type].current_hits == 0.0f) {
        return nullptr;
    }
    return ship_live_subsys_of_type(shipp, type, attacker_pos);
}

// ------------------------------------------------------ positions and sight

int ship_subsys_world_position(vec3d *out, const object *objp, const ship_subsys *ss)
{
    // The defined position is in model space, so it is turned by the ship's orientation before the
    // ship's position is added; the other order would rotate the world offset too. The subsystem
    // must have a definition. Its own rotation angle plays no part.
    vec3d turned;
    vec3d_unrotate(&turned, &ss->system_info->position, &objp->orient);
    vec3d_add(out, &turned, &objp->pos);
    return 1;
}

// The first point of the subsystem's model path in world space; false when
// the subsystem has no usable path (an index outside the model's paths, or
// fewer than two points).
static bool subsys_path_first_point(const object *objp, const ship_subsys *ss, vec3d *out)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !ss->system_info) {
        return false;
    }
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    const int path = ss->system_info->path_index;
    if (!pm || path < 0 || path >= pm->path_count || pm->paths[path].point_count < 2) {
        return false;
    }
    vec3d turned;
    vec3d_unrotate(&turned, &pm->paths[path].points[0].position, &objp->orient);
    vec3d_add(out, &turned, &objp->pos);
    return true;
}

// Two tests in turn: the subsystem must face the eye, if do_facing is set, and then a ray from the
// eye must strike the ship's model close to the subsystem. dot_out and vec_out are written only
// when do_facing is set, but before the facing can fail, so they also hold values when that test
// returns false.
bool ship_subsys_in_line_of_sight(object *objp, ship_subsys *ss, const vec3d *eye, const vec3d *ss_pos,
                                  int do_facing, float *dot_out, vec3d *vec_out)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !ss || !eye || !ss_pos) {
        return false;
    }
    if (do_facing) {
        vec3d facing;
        vec3d first;
        // The subsystem faces along the line from itself to the first point of its path. Without a
        // usable path, the direction from the ship's centre out to the subsystem stands in for it.
        if (subsys_path_first_point(objp, ss, &first)) {
            vec3d_normalized_dir(&facing, &first, ss_pos);
        } else {
            vec3d_normalized_dir(&facing, ss_pos, &objp->pos);
        }
        vec3d view;
        vec3d_normalized_dir(&view, eye, ss_pos);
        const float dot = vec3d_dot(&facing, &view);
        if (dot_out) {
            *dot_out = dot;
        }
        if (vec_out) {
            // The view vector runs from the subsystem to the eye; negated, the caller gets the
            // direction from the eye to the subsystem.
            vec3d_copy_scale(vec_out, &view, -1.0f);
        }
        // An eye exactly side-on gives 0 and passes; one at 120 degrees from the facing gives -0.5
        // and is rejected.
        if (dot < 0.0f) {
            return false;
        }
    }

    // Set and clear must stay paired around the collision query. All early returns lie above this
    // line; one added below would have to clear the instance first.
    ship_set_model_instance(objp);
    vec3d dir;
    vec3d_normalized_dir(&dir, ss_pos, eye);
    vec3d end;
    // The ray runs on well past the subsystem's centre instead of ending there, so it can still
    // strike a surface lying behind that point.
    vec3d_scale_add(&end, eye, &dir, SHIP_LOS_RAY_LENGTH);
    model_collision_query query{};
    query.model_num = shipp->model_num;
    query.submodel_num = -1;
    query.orientation = &objp->orient;
    query.position = &objp->pos;
    query.ray_start = eye;
    query.ray_end = &end;
    query.flags = MC_TEST_MODEL;
    const int hit = model_collide(&query);
    ship_clear_model_instance(objp);
    // The first operand guards the second, as the hit point means something only after a hit. With
    // a radius of 10, a hit 6 units from the centre counts as sight, while hull struck 40 units in
    // front of it blocks the view.
    return hit && vec3d_dist(&query.hit_world, ss_pos) <= ss->system_info->radius;
}

int ship_subsys_path_direction(const object *objp, const ship_subsys *ss, const vec3d *from, vec3d *out)
{
    vec3d first;
    if (!objp || !ss || !subsys_path_first_point(objp, ss, &first)) {
        // Here 1 means failure and 0 success, unlike ship_subsys_world_position. On failure the
        // output vector is left untouched.
        return 1;
    }
    vec3d_normalized_dir(out, &first, from);
    return 0;
}

// ------------------------------------------------------------------ cargo

// The cargo name a cargo index stands for; null for an index outside the
// cargo table.
static const char *cargo_name(int index)
{
    // Num_cargo limits the index to entries in use and MAX_CARGO to the array itself, so the
    // lookup stays inside the table even if the count is too large.
    if (index < 0 || index >= Num_cargo || index >= MAX_CARGO) {
        return nullptr;
    }
    return Cargo_names[index];
}

int ship_reveal_cargo(ship *shipp, int from_network)
{
    if (!shipp || (shipp->flags & SHIP_CARGO_REVEALED)) {
        return 0;
    }
    // A reveal that arrived over the network is not sent on again, which would echo it between
    // machines.
    if (game_is_multiplayer() && !from_network) {
        send_cargo_revealed(shipp);
    }
    shipp->flags |= SHIP_CARGO_REVEALED;
    shipp->time_cargo_revealed = mission_time;
    // The mission bit must be removed before the lookup: a cargo byte of 0x45 stands for table
    // entry 5.
    const int index = shipp->cargo1 & ~SHIP_CARGO_MISSION_BIT;
    const char *name = cargo_name(index);
    // Cargo named "nothing" gets no log entry, but the ship still counts as revealed and the
    // result is still 1.
    if (name && strcasecmp(name, "nothing") != 0) {
        mission_log_add_entry(LOG_CARGO_REVEALED, shipp->ship_name, nullptr, index);
    }
    return 1;
}

void ship_hide_cargo(ship *shipp, int from_network)
{
    if (!shipp || !(shipp->flags & SHIP_CARGO_REVEALED)) {
        return;
    }
    if (game_is_multiplayer() && !from_network) {
        send_cargo_hidden(shipp);
    }
    // With the flag gone, a later reveal runs in full again, with a new time and another log
    // entry.
    shipp->flags &= ~SHIP_CARGO_REVEALED;
}

void ship_subsys_reveal_cargo(ship *shipp, ship_subsys *ss, int from_network)
{
    if (!shipp || !ss || (ss->flags & SSF_CARGO_REVEALED)) {
        return;
    }
    if (game_is_multiplayer() && !from_network) {
        // The subsystem travels as its list position, since a pointer has no meaning on another
        // machine. It is -1 when the ship has no object.
        const int index = shipp->objnum >= 0 ? ship_get_subsys_index(ss, shipp->objnum) : -1;
        send_subsys_cargo_revealed(shipp, index);
    }
    ss->flags |= SSF_CARGO_REVEALED;
    ss->time_subsys_cargo_revealed = mission_time;
    // Index 0 counts as no cargo here, while ship_reveal_cargo looks it up like any other. No
    // mission bit is masked off either.
    const char *name = ss->subsys_cargo_name >= 1 ? cargo_name(ss->subsys_cargo_name) : nullptr;
    if (name && strcasecmp(name, "nothing") != 0 && ss->system_info) {
        mission_log_add_entry(LOG_CAP_SUBSYS_CARGO_REVEALED, shipp->ship_name, ss->system_info->subobj_name,
                              ss->subsys_cargo_name);
    }
}

void ship_subsys_hide_cargo(ship *shipp, ship_subsys *ss, int from_network)
{
    // The flag test makes a repeated call do nothing, so no second message goes out.
    if (!shipp || !ss || !(ss->flags & SSF_CARGO_REVEALED)) {
        return;
    }
    if (game_is_multiplayer() && !from_network) {
        const int index = shipp->objnum >= 0 ? ship_get_subsys_index(ss, shipp->objnum) : -1;
        send_subsys_cargo_hidden(shipp, index);
    }
    ss->flags &= ~SSF_CARGO_REVEALED;
}

int subsys_name_allows_cargo(const char *name)
{
    if (!name) {
        return 0;
    }
    // The words match anywhere in the name and with regard to case: "navigation" passes through
    // "nav" and "communications" through "comm".
    for (const char *word : {"nav", "comm", "engines", "fighter", "sensors", "weapons"}) {
        if (strstr(name, word)) {
            return 1;
        }
    }
    return 0;
}

// --------------------------------------------------------------- rotation

void ship_subsys_rotate(ship *shipp, model_subsystem_info *psub, ship_subsys *pss, float frametime)
{
    if (!shipp || !psub || !pss || !(psub->flags & MSS_ROTATES)) {
        return;
    }
    // Triggered subsystems move only through their animation, so the bank and stepped rules below
    // never apply to them. Due animations are started before the step, so that one starting now
    // already moves in this frame.
    if (psub->flags & MSS_TRIGGERED) {
        model_anim_start_due(&pss->anim_state);
        model_anim_step(psub, pss, frametime);
        return;
    }
    if (psub->flags & MSS_ROTATES_WITH_BANK) {
        if (!(shipp->flags & SHIP_TRIGGER_DOWN)) {
            return;
        }
        const ship_weapon *sw = &shipp->weapons;
        // With linked primaries any ammunition in any bank keeps the part turning, so banks
        // holding 0 and 50 are enough; rotation_bank is not looked at.
        if (shipp->flags & SHIP_PRIMARY_LINKED) {
            int total = 0;
            for (int i = 0; i < sw->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
                total += sw->primary_bank_ammo[i];
            }
            if (total < 1) {
                return;
            }
        } else {
            const int bank = psub->rotation_bank;
            // Unlinked, the part turns only while its own bank is the selected one and has
            // ammunition. The range checks come first because the bank indexes the ammunition
            // array.
            if (bank < 0 || bank >= MAX_SHIP_PRIMARY_BANKS || bank != sw->current_primary_bank ||
                sw->primary_bank_ammo[bank] < 1) {
                return;
            }
        }
    }
    if (psub->flags & MSS_STEPPED) {
        model_update_stepped_rotation(psub, &pss->base_instance);
    } else {
        model_update_rotation(psub, &pss->base_instance, frametime);
    }
}
