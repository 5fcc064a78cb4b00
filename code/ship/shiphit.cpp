// The damage road of ships: the three entry points (a hit at a point, an
// area blast, engine wash), the core that scales the damage and passes it
// through shield, subsystems, armour and hull, the damage sparks, whacks,
// and the damage and destruction of subsystems.

#include "ship/ship.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debris/debris.h"
#include "fireball/fireballs.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/floating.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "render/3d.h"
#include "ship/shield.h"
#include "ship/shipfx.h"
#include "stats/scoring.h"
#include "weapon/beam.h"
#include "weapon/shockwave.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <strings.h>

// Game sounds of this road.
#define SND_SUBSYS_DIE_1 32       // the player's own subsystem destroyed
#define SND_SUBSYS_EXPLODE 58     // a subsystem of a big ship blows up
#define SND_CAPSHIP_SUBSYS_EXPLODE 60

// Upper limit on how many subsystems one hit can consider. It sizes two local arrays in
// ship_apply_subsys_damage, and subsystems in range beyond it are left out of that hit.
#define SHIP_SUBSYS_CANDIDATES 200

// ------------------------------------------------------------------ helpers

bool ship_decides_damage()
{
    // True in single player and on the multiplayer server. Code that changes the outcome of a hit
    // asks this, so that one machine settles it.
    return !game_is_multiplayer() || multi_is_server();
}

// Exact opposite of ship_decides_damage. A client still walks through the damage code for flashes,
// sparks and gauges, but leaves hull and subsystem strength alone.
bool ship_is_damage_client()
{
    return game_is_multiplayer() && !multi_is_server();
}

// Skill-level multiplier for damage to a player's ship, from the subsystem table when subsystems
// is nonzero, else from the hull table. Without a profile, or with a skill level outside the
// table, the factor is 1 and the damage is unchanged.
static float ship_player_damage_factor(int subsystems)
{
    const ai_profile *profile = ai_profile_current();
    if (!profile || game_skill_level < 0 || game_skill_level >= AI_PROFILE_LEVELS) {
        return 1.0f;
    }
    return subsystems ? profile->player_subsys_damage_factor[game_skill_level]
                      : profile->player_damage_factor[game_skill_level];
}

// Both bounds matter: Num_weapon_types is how many classes are in use, MAX_WEAPON_TYPES is the
// fixed limit. A negative class is refused too, so a passing value can index Weapon_classes.
static bool weapon_class_ok(int weapon_class)
{
    return weapon_class >= 0 && weapon_class < Num_weapon_types && weapon_class < MAX_WEAPON_TYPES;
}

// The live weapon record behind a weapon object; null when the instance is
// out of range or the slot is free.
static const weapon_instance *ship_hit_weapon(const object *other)
{
    if (!other || other->type != OBJ_WEAPON || other->instance < 0 || other->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    const weapon_instance *wp = &Weapons[other->instance];
    return weapon_class_ok(wp->weapon_info_index) ? wp : nullptr;
}

static bool ship_hit_is_shockwave(const object *other)
{
    return other && other->type == OBJ_SHOCKWAVE && other->instance >= 0 && other->instance < MAX_SHOCKWAVES;
}

// Weapon class behind whatever did the hit: a live weapon, a shockwave or a beam. Collisions, null
// and classes out of range give -1, so callers must test for a negative value before indexing
// Weapon_classes.
int ship_hit_weapon_class(const object *other)
{
    if (const weapon_instance *wp = ship_hit_weapon(other)) {
        return wp->weapon_info_index;
    }
    if (ship_hit_is_shockwave(other)) {
        const int wc = shockwave_weapon_class(other->instance);
        return weapon_class_ok(wc) ? wc : -1;
    }
    if (other && other->type == OBJ_BEAM) {
        const int wc = beam_weapon_class(other);
        return weapon_class_ok(wc) ? wc : -1;
    }
    return -1;
}

// An unknown ship or class gives 0, so each flag test on the result simply fails and callers need
// no check of their own.
static uint ship_class_flags_of(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return 0;
    }
    return Ship_classes[shipp->ship_class].flags;
}

// The object behind a stored object number, when it still bears sig.
static object *ship_hit_live_object(int objnum, int sig)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    // Object slots are reused, so the number alone does not prove identity. A different signature
    // means the slot now holds something else.
    object *objp = &obj_array[objnum];
    if (objp->type == OBJ_NONE || objp->signature != sig) {
        return nullptr;
    }
    return objp;
}

static const char *ship_ai_class_name(const ship *shipp)
{
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    const int ai_class = Ai_info[shipp->ai_index].ai_class;
    if (!Ai_class_names || ai_class < 0 || ai_class >= Num_ai_classes) {
        return nullptr;
    }
    return Ai_class_names[ai_class];
}

// A ship without a readable AI class name counts as "none" too. The battle music test in
// ship_apply_local_damage uses this to leave out ships on either side that have no AI class.
static bool ship_ai_class_is_none(const ship *shipp)
{
    const char *name = ship_ai_class_name(shipp);
    return !name || !strcasecmp(name, "none");
}

// ------------------------------------------------------------------ sparks

int ship_max_hit_sparks(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return 1;
    }
    if (ship_class_flags_of(shipp) & SCF_FIGHTER) {
        // The limit for fighters grows as the hull falls: 1 spark above 80 percent, 2 above 30
        // percent, 3 below that. A maximum hull of zero is read as fraction 0, which avoids the
        // division and gives 3.
        const float fraction =
            shipp->ship_max_hull_strength > 0.0f ? objp->hull_strength / shipp->ship_max_hull_strength : 0.0f;
        if (fraction > 0.8f) {
            return 1;
        }
        if (fraction > 0.3f) {
            return 2;
        }
        return 3;
    }
    // Other ships get sparks by size, with at least 3 and at most MAX_SHIP_HIT_SPARKS. Radius 110
    // gives 8.8, cut to 8; radius 20 gives 1.6, cut to 1 and raised to 3.
    int count = (int)(0.08f * objp->radius);
    if (count < 3) {
        count = 3;
    }
    if (count > MAX_SHIP_HIT_SPARKS) {
        count = MAX_SHIP_HIT_SPARKS;
    }
    return count;
}

// Writes one slot and starts its particles. The position must already be in the frame that
// submodel names: that submodel's own frame, or the ship's frame when it is -1. The caller must
// pass a slot inside hit_sparks, as it is not checked here.
static void ship_fill_spark(ship *shipp, int slot, const vec3d *pos, int submodel)
{
    shipp->hit_sparks[slot].pos = *pos;
    shipp->hit_sparks[slot].submodel_num = submodel;
    shipp->hit_sparks[slot].end_time = 0;
    shipfx_emit_spark_particles((int)(shipp - Ships), slot);
    // Slot 0 restarts the ship's spark timer; refilling a later slot leaves the running timer as
    // it is.
    if (slot == 0) {
        shipp->next_spark_time = timestamp(0);
    }
}

// Adds a spark whose position is already in the ship's own frame. It fills slots up to the array
// size, not the smaller limit of ship_max_hit_sparks, and overwrites a random slot once all are
// taken.
void ship_add_hit_spark(object *ship_obj, const vec3d *local_pos)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp || !local_pos) {
        return;
    }
    int slot;
    if (shipp->num_hit_sparks >= MAX_SHIP_HIT_SPARKS) {
        slot = rand() % MAX_SHIP_HIT_SPARKS;
    } else {
        if (shipp->num_hit_sparks < 0) {
            shipp->num_hit_sparks = 0;
        }
        slot = shipp->num_hit_sparks++;
    }
    ship_fill_spark(shipp, slot, local_pos, -1);
}

// The world position of a spark slot.
static void ship_spark_world_pos(vec3d *out, const object *objp, const ship *shipp, int slot)
{
    const ship_spark *sp = &shipp->hit_sparks[slot];
    // Sparks on a submodel are stored in that submodel's frame, so they follow it when it turns.
    // The rest are stored in the ship's frame and need just its orientation and position.
    if (sp->submodel_num >= 0) {
        model_submodel_point_to_world(out, &sp->pos, shipp->model_num, sp->submodel_num, &objp->orient, &objp->pos);
    } else {
        vec3d rotated;
        vec3d_unrotate(&rotated, &sp->pos, &objp->orient);
        vec3d_add(out, &rotated, &objp->pos);
    }
}

// Two spark slots and the squared distance between them; the square is enough for ordering and
// saves a root.
struct spark_pair {
    int a, b;
    float dist_squared;
};

static int spark_pair_compare(const void *x, const void *y)
{
    const spark_pair *p = (const spark_pair *)x;
    const spark_pair *q = (const spark_pair *)y;
    if (p->dist_squared < q->dist_squared) {
        return -1;
    }
    return p->dist_squared > q->dist_squared ? 1 : 0;
}

// The slot a new spark at world_pos replaces when every slot is taken: one
// within 1 unit of it, else at even chance a random one, else the member of
// the most crowded close pair.
static int ship_pick_spark_to_replace(const object *objp, const ship *shipp, const vec3d *world_pos)
{
    int count = shipp->num_hit_sparks;
    if (count > MAX_SHIP_HIT_SPARKS) {
        count = MAX_SHIP_HIT_SPARKS;
    }
    // With fewer than two sparks there is no pair to compare, so slot 0 is used. Past this point
    // the pair list holds at least one entry, which the reads of pairs[0] rely on.
    if (count < 2) {
        return 0;
    }
    vec3d pos[MAX_SHIP_HIT_SPARKS];
    for (int i = 0; i < count; i++) {
        ship_spark_world_pos(&pos[i], objp, shipp, i);
    }
    for (int i = 0; i < count; i++) {
        if (vec3d_dist_squared(&pos[i], world_pos) < 1.0f) {
            return i;
        }
    }
    if (rand_float01() > 0.5f) {
        return rand() % count;
    }
    // Room for each unordered pair once: n sparks make n * (n - 1) / 2 pairs, so 4 sparks make 6.
    // The inner loop starts at i + 1 to keep to that number.
    spark_pair pairs[MAX_SHIP_HIT_SPARKS * (MAX_SHIP_HIT_SPARKS - 1) / 2];
    int num_pairs = 0;
    for (int i = 0; i < count; i++) {
        for (int j = i + 1; j < count; j++) {
            pairs[num_pairs].a = i;
            pairs[num_pairs].b = j;
            pairs[num_pairs].dist_squared = vec3d_dist_squared(&pos[i], &pos[j]);
            num_pairs++;
        }
    }
    qsort(pairs, num_pairs, sizeof(pairs[0]), spark_pair_compare);
    // After the sort the first pair is the closest one. Whichever of its two sparks turns up more
    // often in the next five closest pairs sits in the denser cluster and is replaced; a tie goes
    // to b.
    const int a = pairs[0].a;
    const int b = pairs[0].b;
    int count_a = 0;
    int count_b = 0;
    for (int i = 1; i < num_pairs && i <= 5; i++) {
        if (pairs[i].a == a || pairs[i].b == a) {
            count_a++;
        }
        if (pairs[i].a == b || pairs[i].b == b) {
            count_b++;
        }
    }
    return count_b >= count_a ? b : a;
}

// Adds a spark at a world position, converting it to the frame it will be stored in. Below the
// ship's limit it takes a new slot; at the limit a big ship lets ship_pick_spark_to_replace
// choose, and other ships lose a random spark.
void ship_add_spark_at_hit(object *ship_obj, const vec3d *world_pos, int submodel)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp || !world_pos) {
        return;
    }
    const int limit = ship_max_hit_sparks(ship_obj);
    int slot;
    if (shipp->num_hit_sparks < limit) {
        if (shipp->num_hit_sparks < 0) {
            shipp->num_hit_sparks = 0;
        }
        slot = shipp->num_hit_sparks++;
    } else if (ship_class_flags_of(shipp) & SCF_BIG_SHIP) {
        slot = ship_pick_spark_to_replace(ship_obj, shipp, world_pos);
    } else {
        // The limit is at least 1 for every ship, so the remainder is defined.
        slot = rand() % limit;
    }
    if (slot < 0 || slot >= MAX_SHIP_HIT_SPARKS) {
        return;
    }

    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    // Root submodel of the most detailed level, which is the hull itself. A hit on it is stored in
    // the ship's frame, like a hit with no submodel.
    const int hull = (pm && pm->detail_level_count > 0) ? pm->detail_level_roots[0] : -1;
    vec3d local;
    if (submodel >= 0 && pm && submodel < pm->submodel_count && submodel != hull) {
        // The submodel's current frame in the world: its origin and axes.
        ship_set_model_instance(ship_obj);
        // There is no direct inverse at hand, so the frame is measured: the submodel's origin and
        // the tips of its three unit axes are taken to the world. Tip minus origin is an axis in
        // world space.
        const vec3d zero = {0.0f, 0.0f, 0.0f};
        const vec3d axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        vec3d origin;
        model_submodel_point_to_world(&origin, &zero, shipp->model_num, submodel, &ship_obj->orient, &ship_obj->pos);
        vec3d rel;
        vec3d_sub(&rel, world_pos, &origin);
        float coords[3];
        for (int i = 0; i < 3; i++) {
            vec3d tip;
            model_submodel_point_to_world(&tip, &axes[i], shipp->model_num, submodel, &ship_obj->orient,
                                          &ship_obj->pos);
            vec3d axis;
            vec3d_sub(&axis, &tip, &origin);
            // The offset projected on each axis gives the coordinate along it. A hit 2 units from
            // the origin along the submodel's x axis becomes (2, 0, 0). This holds as long as the
            // axes stay at right angles and of unit length.
            coords[i] = vec3d_dot(&rel, &axis);
        }
        // Pairs with the call that set the model instance above; both bracket the point
        // conversions, which depend on the submodel's current pose.
        ship_clear_model_instance(ship_obj);
        local = {coords[0], coords[1], coords[2]};
    } else {
        vec3d rel;
        vec3d_sub(&rel, world_pos, &ship_obj->pos);
        vec3d_rotate(&local, &rel, &ship_obj->orient);
        // The position is now in the ship's frame, so the slot must say -1. Keeping the old number
        // would make ship_spark_world_pos read it in the wrong frame.
        submodel = -1;
    }
    ship_fill_spark(shipp, slot, &local, submodel);
}

// ------------------------------------------------------------------ whacks

struct whack_mass_walk {
    // Running totals for a docked group: the summed mass, and the positions each multiplied by
    // their mass. Dividing the second by the first gives the centre of mass.
    float mass;
    vec3d weighted;
};

static void whack_add_mass(object *objp, dock_walk_info *info)
{
    // The walk's parameters have no field for this struct, so ship_apply_whack passes its address
    // through the vector pointer. The type here must match what was put in there.
    whack_mass_walk *acc = (whack_mass_walk *)info->params.vecp_value;
    const float m = objp->phys_info.mass;
    acc->mass += m;
    vec3d_add_scaled(&acc->weighted, &objp->pos, m);
}

// Pushes and turns an object by an impulse given in world space. The player's view is jolted
// first, before the mass test, so that happens even when the body itself is not moved. A null
// local_point means the object's own centre.
void ship_apply_whack(const vec3d *impulse, const vec3d *local_point, object *obj)
{
    if (!impulse || !obj) {
        return;
    }
    if (obj == player_obj) {
        vec3d local_impulse;
        vec3d_rotate(&local_impulse, impulse, &obj->orient);
        game_whack_view(-local_impulse.x, -local_impulse.y);
    }
    vec3d point = local_point ? *local_point : vec3d{0.0f, 0.0f, 0.0f};
    float mass = obj->phys_info.mass;
    if (obj->dock_list) {
        // The whole docked group turns about its centre of mass.
        whack_mass_walk acc = {0.0f, {0.0f, 0.0f, 0.0f}};
        dock_walk_info info = {};
        info.params.vecp_value = (vec3d *)&acc;
        dock_evaluate_tree(obj, &info, whack_add_mass);
        vec3d world_point;
        vec3d_unrotate(&world_point, &point, &obj->orient);
        vec3d_add_to(&world_point, &obj->pos);
        if (acc.mass > 0.0f) {
            vec3d centre;
            // Masses 10 at x = 0 and 30 at x = 100 sum to 40 with a weighted x of 3000, so the
            // centre lies at x = 75. If the summed mass is zero, the object's own mass and point
            // stay in use.
            vec3d_copy_scale(&centre, &acc.weighted, 1.0f / acc.mass);
            vec3d_sub(&point, &world_point, &centre);
            mass = acc.mass;
        }
    }
    if (mass <= 0.0f) {
        return;
    }
    physics_hit_impulse(impulse, &point, &obj->phys_info, &obj->orient, mass);
}

void ship_hit_flash_player(float damage)
{
    // Red goes up and green and blue go down by half as much: 30 damage gives +2, -1 and -1.
    game_flash_add(damage / 15.0f, -damage / 30.0f, -damage / 30.0f);
    // In multiplayer the game runs on behind a popup, so a hit closes one that would keep the
    // player from reacting.
    if (game_is_multiplayer()) {
        popup_kill_any_active();
    }
}

// ----------------------------------------------------- subsystem damage

struct subsys_candidate {
    // One subsystem in reach of a hit: its distance from the hit or blast centre, and the distance
    // at which it stops taking damage.
    float dist;
    float range;
    ship_subsys *ss;
};

// Carries out the results of a subsystem's loss: fireballs, network message, strength totals, log
// entries, ship state, submodel and sound. The caller must have set the subsystem's current_hits
// to zero already, since the totals are summed from the subsystem records. A null hitpos is
// allowed and replaced by the subsystem's own position.
void ship_handle_subsys_destroyed(ship *shipp, ship_subsys *ss, const vec3d *hitpos)
{
    if (!shipp || !ss || !ss->system_info || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];
    model_subsystem_info *psub = ss->system_info;
    const uint class_flags = ship_class_flags_of(shipp);

    vec3d pos;
    hud_subsys_world_pos(objp, ss, &pos);

    if (objp->radius > 100.0f) {
        // The first fireball sits at the hit. A subsystem of radius 3 or more gets four others
        // scattered around its position.
        const int count = psub->radius >= 3.0f ? 5 : 1;
        vec3d from_centre;
        vec3d_sub(&from_centre, &pos, &objp->pos);
        vec3d from_dir = from_centre;
        vec3d_normalize_quiet(&from_dir);
        for (int i = 0; i < count; i++) {
            vec3d fb_pos;
            if (i == 0) {
                fb_pos = hitpos ? *hitpos : pos;
            } else {
                vec3d r;
                vec3d_rand_unit(&r);
                // Takes out the part of the random vector that points along the line from the
                // ship's centre, so the blasts spread sideways across the hull rather than into or
                // away from it.
                vec3d_sub_scaled(&r, &from_dir, vec3d_dot(&r, &from_dir));
                fb_pos = pos;
                vec3d_add_scaled(&fb_pos, &r, psub->radius * 0.5f);
            }
            vec3d vel;
            vec3d_cross(&vel, &objp->phys_info.rotvel, &from_centre);
            vec3d_add_to(&vel, &objp->phys_info.vel);
            // A fifth of the subsystem's radius but at least 10: radius 80 gives 16, radius 30
            // gives 6 and is raised to 10.
            float size = 0.2f * psub->radius;
            if (size < 10.0f) {
                size = 10.0f;
            }
            fireball_create(&fb_pos, 0, OBJ_INDEX(objp), size, 0, &vel);
        }
    }

    if (game_is_multiplayer() && multi_is_server()) {
        send_subsystem_destroyed(shipp, ship_get_subsys_index(ss, shipp->objnum), hitpos ? hitpos : &pos);
    }

    const int type = psub->type;
    if (type >= 0 && type < SHIP_SUBSYS_TYPE_COUNT) {
        ship_subsys_info *info = &shipp->subsys_info[type];
        // The total for the type is set afresh rather than trusted after many subtractions. A lone
        // subsystem makes it zero; otherwise the survivors are added up. When all are gone the sum
        // is exactly 0, and the tests for disarmed and disabled below compare with exactly 0.
        if (info->num == 1) {
            info->current_hits = 0.0f;
        } else {
            float sum = 0.0f;
            for (ship_subsys *s = shipp->subsys_list.next; s && s != &shipp->subsys_list; s = s->next) {
                if (s->system_info && s->system_info->type == type) {
                    sum += s->current_hits;
                }
            }
            info->current_hits = sum;
        }
    }

    // Definition index: its position in the definitions the ship uses.
    int def_index = 0;
    const ship_class_info *sip =
        (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes) ? &Ship_classes[shipp->ship_class] : nullptr;
    // A ship may carry its own copy of the definitions or share those of its class. The index is a
    // pointer difference, which is valid only inside the array that holds psub, so each range is
    // checked first; if neither fits, the index stays 0.
    if (shipp->own_subsystems && psub >= shipp->own_subsystems &&
        psub < shipp->own_subsystems + shipp->n_own_subsystems) {
        def_index = (int)(psub - shipp->own_subsystems);
    } else if (sip && sip->subsystems && psub >= sip->subsystems && psub < sip->subsystems + sip->subsystem_count) {
        def_index = (int)(psub - sip->subsystems);
    }

    if (type != SUBSYSTEM_UNKNOWN) {
        // The last argument packs two numbers: class 3 with definition 7 is logged as 3 * 65536 +
        // 7 = 196615. They can be separated again as long as the definition index stays below
        // 65536.
        mission_log_add_entry(LOG_SHIP_SUBSYS_DESTROYED, shipp->ship_name, psub->subobj_name,
                              shipp->ship_class * 65536 + def_index);
        if (objp == player_obj) {
            if (Snds && SND_SUBSYS_DIE_1 < Num_game_sounds) {
                snd_play(&Snds[SND_SUBSYS_DIE_1], 0.0f, 1.0f, 1);
            }
            hud_message_printf(XSTR("Your %s subsystem has been destroyed", 499), psub->name);
        }
    }

    // The turret total reaches zero when the last turret falls, and that counts as disarmed except
    // on small ships. Losing the last engine also sets SHIP_DISABLED on the ship, whatever its
    // size.
    if (type == SUBSYSTEM_TURRET && type < SHIP_SUBSYS_TYPE_COUNT && shipp->subsys_info[type].current_hits == 0.0f &&
        !(class_flags & SCF_SMALL_SHIP)) {
        mission_log_add_entry(LOG_SHIP_DISARMED, shipp->ship_name, nullptr, -1);
    } else if (type == SUBSYSTEM_ENGINE && shipp->subsys_info[type].current_hits == 0.0f) {
        mission_log_add_entry(LOG_SHIP_DISABLED, shipp->ship_name, nullptr, -1);
        shipp->flags |= SHIP_DISABLED;
    }

    // Subsystems without a submodel have nothing to remove from the model. A turret's barrel is
    // hidden separately when it is a submodel of its own.
    if (psub->subobj_num >= 0) {
        shipfx_subsys_destroyed_effects(objp, shipp, ss, &pos);
        ss->base_instance.blown_off = 1;
        if (psub->turret_barrel_submodel >= 0 && psub->turret_barrel_submodel != psub->subobj_num) {
            ss->barrel_instance.blown_off = 1;
        }
    }

    int sound = -1;
    // The huge flag is tested first, so a ship that has both flags gets the sound of the huge
    // class.
    if (class_flags & SCF_HUGE_SHIP) {
        sound = SND_CAPSHIP_SUBSYS_EXPLODE;
    } else if (class_flags & SCF_BIG_SHIP) {
        sound = SND_SUBSYS_EXPLODE;
    }
    if (sound >= 0 && Snds && sound < Num_game_sounds) {
        snd_play_3d(&Snds[sound], &pos, &r3d_eye_position);
    }
}

// Spreads damage over the subsystems near the hit, nearest first, and returns what the hull should
// take. That is normally the full incoming damage, not what the subsystems left over. armor_flag
// comes back 1 when the hull's armour is still to be applied, and 0 when a subsystem's armour has
// already scaled the result.
float ship_apply_subsys_damage(object *ship_obj, object *other_obj, const vec3d *hitpos, float damage,
                               int *armor_flag)
{
    if (armor_flag) {
        *armor_flag = 1;
    }
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp || !hitpos) {
        return damage;
    }
    // In training missions the player's subsystems take no damage; the hull figure passes through
    // unchanged.
    if ((Mission_info.game_type & MISSION_TYPE_TRAINING) && ship_obj == player_obj) {
        return damage;
    }
    const uint class_flags = ship_class_flags_of(shipp);
    const bool shockwave = ship_hit_is_shockwave(other_obj);
    const int weapon_class = ship_hit_weapon_class(other_obj);

    vec3d centre = *hitpos;
    float remaining = damage;
    if (!shockwave) {
        if (weapon_class >= 0 && other_obj->type == OBJ_WEAPON) {
            // Only remaining, the share meant for subsystems, is scaled by the weapon's factor;
            // damage is kept as it came for the hull result.
            remaining *= Weapon_classes[weapon_class].subsystem_factor;
        }
    } else {
        const ai_profile *profile = ai_profile_current();
        // Small ships are spared subsystem damage from shockwaves unless the AI profile asks for
        // it.
        if ((class_flags & SCF_SMALL_SHIP) &&
            !(profile && (profile->flags & AIPF_SHOCKWAVES_DAMAGE_SMALL_SHIP_SUBSYSTEMS))) {
            return damage;
        }
        // A shockwave brings its own figure instead of the one passed in: a quarter of its base
        // damage, so 400 becomes 100. Distances are then measured from the shockwave's position
        // instead of hitpos.
        remaining = shockwave_damage(other_obj->instance) * 0.25f;
        centre = other_obj->pos;
    }

    // Small bits fly off at the hit.
    const float r = rand_float01();
    if (r <= 0.75f) {
        // Three hits in four throw debris, and the same random number sets how much. With a detail
        // amount of 4 and r = 0.6 the count is 2 + 1 = 3; it is capped at 16.
        int n = (int)((float)Detail.debris_amount * r) + 1;
        if (n > 16) {
            n = 16;
        }
        for (int i = 0; i < n; i++) {
            debris_create(ship_obj, -1, -1, hitpos, hitpos, 0, 1.0f);
        }
    }

    subsys_candidate list[SHIP_SUBSYS_CANDIDATES];
    int count = 0;
    const float sw_outer = shockwave ? shockwave_outer_radius(other_obj->instance) : 0.0f;
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        if (count >= SHIP_SUBSYS_CANDIDATES) {
            break;
        }
        // Subsystems already at zero are skipped, so they soak up nothing and are not destroyed a
        // second time.
        if (!ss->system_info || ss->current_hits <= 0.0f) {
            continue;
        }
        vec3d pos;
        hud_subsys_world_pos(ship_obj, ss, &pos);
        const float d = vec3d_dist_quick(&centre, &pos);
        float range;
        if (shockwave) {
            // Reach depends on the cause: three quarters of the outer radius for a shockwave,
            // otherwise three radii for a turret and two for other subsystems.
            range = 0.75f * sw_outer;
        } else if (ss->system_info->type == SUBSYSTEM_TURRET) {
            range = 3.0f * ss->system_info->radius;
        } else {
            range = 2.0f * ss->system_info->radius;
        }
        if (d < range) {
            list[count].dist = d;
            list[count].range = range;
            list[count].ss = ss;
            count++;
        }
    }

    int damage_type = -1;
    if (shockwave) {
        damage_type = shockwave_damage_type(other_obj->instance);
    } else if (weapon_class >= 0) {
        damage_type = Weapon_classes[weapon_class].damage_type;
    }

    // Nothing in reach: the hull takes it all, and armor_flag is still 1, so the hull's armour
    // applies.
    if (count == 0) {
        return damage;
    }

    float hull_result = damage;
    // The first candidate in the order of the ship's list decides whether subsystem armour
    // replaces the hull's for the damage that goes on to the hull.
    if (list[0].ss->system_info->armor_type >= 0) {
        hull_result = armor_type_scale_damage(list[0].ss->system_info->armor_type, damage, damage_type);
        if (armor_flag) {
            *armor_flag = 0;
        }
    }

    // Clients and demo playback still gather the candidates and return a hull figure, but skip
    // every change to subsystem strength.
    const bool may_change = !ship_is_damage_client() && !game_is_demo_playback();
    bool used[SHIP_SUBSYS_CANDIDATES] = {};
    for (int n = 0; n < count; n++) {
        // Picks the nearest candidate not yet used on each pass. The list is short and the loop
        // often ends early, so it is not sorted.
        int best = -1;
        for (int i = 0; i < count; i++) {
            if (!used[i] && (best < 0 || list[i].dist < list[best].dist)) {
                best = i;
            }
        }
        used[best] = true;
        ship_subsys *ss = list[best].ss;
        const float d = list[best].dist;
        const float range = list[best].range;

        if (shockwave && d < 10.0f) {
            const int sw_class = shockwave_weapon_class(other_obj->instance);
            if (weapon_class_ok(sw_class)) {
                remaining *= 4.0f * Weapon_classes[sw_class].subsystem_factor;
            }
        }
        float share;
        // Inside half the range a subsystem is offered everything that remains. Farther out the
        // share falls in a straight line to zero at the edge: at three quarters of the range it is
        // 25 percent.
        if (d < range / 2.0f) {
            share = remaining;
        } else if (d < range) {
            share = (1.0f - d / range) * remaining;
        } else {
            continue;
        }
        if (share <= 0.1f || !may_change) {
            continue;
        }
        if (ship_obj->flags & OBJ_FLAG_PLAYER_SHIP) {
            share *= ship_player_damage_factor(1);
        }
        if (ss->subsys_guardian_threshold > 0) {
            // The threshold is a percentage of full strength. With 20 and 200 max_hits the floor
            // is 40, so a subsystem at 50 loses at most 10. One already under its floor gets a
            // share of 0, since a negative share would repair it.
            const float floor = (float)ss->subsys_guardian_threshold * 0.01f * ss->max_hits;
            if (ss->current_hits - share < floor) {
                share = ss->current_hits - floor;
                if (share < 0.0f) {
                    share = 0.0f;
                }
            }
        }
        // Taken off before the armour is applied, so damage the armour stops is used up and does
        // not move on to the next subsystem.
        remaining -= share;
        if (ss->system_info->armor_type >= 0) {
            share = armor_type_scale_damage(ss->system_info->armor_type, share, damage_type);
        }
        const int type = ss->system_info->type;
        ship_subsys_info *info = (type >= 0 && type < SHIP_SUBSYS_TYPE_COUNT) ? &shipp->subsys_info[type] : nullptr;
        ss->current_hits -= share;
        if (info) {
            info->current_hits -= share;
        }
        if (ss->current_hits < 0.0f) {
            // Damage beyond what the subsystem had is handed on. A share of 30 on 10 hits leaves
            // -20; the 20 goes back into remaining and into the type's total, which has then
            // dropped by just the 10 that were there.
            const float overshoot = -ss->current_hits;
            remaining += overshoot;
            if (info) {
                info->current_hits += overshoot;
            }
            ss->current_hits = 0.0f;
        }
        if (info && info->current_hits < 0.0f) {
            info->current_hits = 0.0f;
        }
        // Runs after the clamp to zero, because ship_handle_subsys_destroyed adds up current_hits
        // for the type.
        if (ss->current_hits <= 0.0f) {
            ship_handle_subsys_destroyed(shipp, ss, hitpos);
        }
        if (remaining <= 0.0f) {
            remaining = 0.0f;
            break;
        }
    }

    // With this flag on the first candidate, the hull gets just what the subsystems did not use
    // up.
    if (list[0].ss->system_info->flags & MSS_CARRY_NO_DAMAGE) {
        return remaining;
    }
    return hull_result;
}

// ------------------------------------------------------------------ the core

// The hull damage of a shockwave on a huge ship, measured at the subsystem
// nearest to it rather than at the hull.
static float ship_shockwave_damage_near_subsys(const object *ship_obj, const ship *shipp, const object *sw_obj)
{
    // With no subsystems the distance stays at FLT_MAX, beyond any radius, and the ship takes the
    // quarter share. Destroyed subsystems count as well, since their strength is not looked at.
    float d = FLT_MAX;
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        vec3d pos;
        hud_subsys_world_pos(ship_obj, ss, &pos);
        const float dist = vec3d_dist(&pos, &sw_obj->pos);
        if (dist < d) {
            d = dist;
        }
    }
    const int sw = sw_obj->instance;
    float damage = shockwave_damage(sw);
    if (shockwave_flags_of(sw) & SW_WEAPON_KILL) {
        damage *= 4.0f;
    }
    const float inner = shockwave_inner_radius(sw);
    const float outer = shockwave_outer_radius(sw);
    if (d > outer) {
        return damage * 0.25f;
    }
    if (d < inner) {
        return damage;
    }
    // Reached only when the distance and both radii are equal; without it the line below would
    // divide by zero.
    if (outer <= inner) {
        return damage;
    }
    // Falls in a straight line from full damage at the inner radius to a quarter at the outer one.
    // With radii 50 and 150 and a distance of 100 the factor is 1 - 0.75 * 0.5 = 0.625.
    return damage * (1.0f - 0.75f * (d - inner) / (outer - inner));
}

// Works for live weapon objects only, so beams and shockwaves drain nothing. Fuel and energy stop
// at zero.
static void ship_energy_suck(ship *shipp, const object *other_obj)
{
    const weapon_instance *wp = ship_hit_weapon(other_obj);
    if (!wp) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];
    if (!(wip->flags & WCF_ENERGY_SUCK)) {
        return;
    }
    shipp->afterburner_fuel -= wip->leech_afterburner;
    if (shipp->afterburner_fuel < 0.0f) {
        shipp->afterburner_fuel = 0.0f;
    }
    shipp->weapon_energy -= wip->leech_weapon;
    if (shipp->weapon_energy < 0.0f) {
        shipp->weapon_energy = 0.0f;
    }
}

// Whom the hull damage counts for: a shockwave's owner, a weapon's parent, a
// fighter or bomber firing a beam; nobody for collisions.
static object *ship_damage_credit(object *other_obj)
{
    if (!other_obj) {
        return nullptr;
    }
    switch (other_obj->type) {
    case OBJ_SHOCKWAVE:
    case OBJ_WEAPON:
        if (other_obj->parent < 0 || other_obj->parent >= MAX_OBJECTS) {
            return nullptr;
        }
        // The weapon or shockwave object itself is returned, not its parent. The parent is checked
        // only for being a valid object number.
        return other_obj;
    case OBJ_BEAM: {
        const int shooter = beam_shooter_objnum(other_obj);
        if (shooter < 0 || shooter >= MAX_OBJECTS) {
            return nullptr;
        }
        object *sobj = &obj_array[shooter];
        const ship *sp = ship_of_object(sobj);
        if (!sp || !(ship_class_flags_of(sp) & (SCF_FIGHTER | SCF_BOMBER))) {
            return nullptr;
        }
        return sobj;
    }
    default:
        return nullptr;
    }
}

// Core that the three entry points share. It carries two figures side by side, one for the hull
// and one for the subsystems, because factors and shield affect them differently. A quadrant of -1
// skips the shield. wash_damage only marks the ship as killed by engine wash if this damage brings
// the hull to zero.
void ship_apply_damage(object *ship_obj, object *other_obj, const vec3d *hitpos, float damage, int quadrant,
                       int wash_damage)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp || !hitpos) {
        return;
    }
    const uint class_flags = ship_class_flags_of(shipp);
    const bool is_weapon = ship_hit_weapon(other_obj) != nullptr;
    const bool is_shockwave = ship_hit_is_shockwave(other_obj);
    const int weapon_class = ship_hit_weapon_class(other_obj);
    const bool decides = ship_decides_damage();

    float hull_damage = damage;
    float subsys_damage = damage;

    // 1. A shockwave on a huge ship is measured at its subsystems.
    if (is_shockwave && (class_flags & SCF_HUGE_SHIP)) {
        hull_damage = ship_shockwave_damage_near_subsys(ship_obj, shipp, other_obj);
    }

    // 2. Lethality and the weapon's scale against this ship.
    if (is_weapon || is_shockwave) {
        // Lethality is updated with the damage before weapon scale, skill level, shield and
        // armour.
        ai_update_lethality(ship_obj, other_obj, hull_damage);
    }
    if (is_weapon) {
        const ship_class_info *sip =
            (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes) ? &Ship_classes[shipp->ship_class] : nullptr;
        if (!sip || !(sip->flags2 & SCF2_NO_WEAPON_DAMAGE_SCALING)) {
            hull_damage *= weapon_get_damage_scale(weapon_class, other_obj, ship_obj);
        }
    }

    // 3. The player warping out is beyond harm.
    if (ship_obj == player_obj && Player && Player->control_mode >= 2) {
        return;
    }

    // 4. Skill level, outside team games.
    if (is_weapon && (ship_obj->flags & OBJ_FLAG_PLAYER_SHIP) &&
        (!game_is_multiplayer() || !(netgame.type_flags & (NG_TYPE_TEAM | NG_TYPE_DOGFIGHT)))) {
        // Both figures are scaled here; ship_apply_subsys_damage later applies the separate
        // subsystem factor on top for a player's ship.
        const float factor = ship_player_damage_factor(0);
        hull_damage *= factor;
        subsys_damage *= factor;
    }

    // 5. The player's screen flashes red.
    if (ship_obj == player_obj && other_obj && (other_obj->type == OBJ_BEAM || is_weapon)) {
        // A client does not flash for its own view of a laser hit, as it does not decide that hit.
        // Other weapons and beams flash everywhere.
        const bool primary = weapon_class >= 0 && Weapon_classes[weapon_class].subtype == WP_LASER;
        if (!primary || decides) {
            ship_hit_flash_player(hull_damage);
        }
    }

    // 6. Invulnerable.
    if (ship_obj->flags & OBJ_FLAG_INVULNERABLE) {
        return;
    }

    // 7. A dying ship ends sooner instead.
    if (shipp->flags & SHIP_DYING) {
        if (shipp->final_death_time == 0 || (shipp->flags & SHIP_VAPORIZE) || ship_obj->radius > 80.0f ||
            shipp->ship_max_hull_strength <= 0.0f) {
            return;
        }
        // Damage shortens the time to the final explosion, with the full hull worth 12 seconds: 50
        // damage on a hull of 500 takes off 1200 ms.
        int cut = (int)(12000.0f * hull_damage / shipp->ship_max_hull_strength);
        if (cut > 12000) {
            cut = 12000;
        }
        if (cut < 0) {
            cut = 0;
        }
        const bool player_ship = (ship_obj->flags & OBJ_FLAG_PLAYER_SHIP) != 0;
        int left = timestamp_until(shipp->final_death_time);
        if (player_ship && left < 1000) {
            return;
        }
        left -= cut;
        // Player ships keep at least a second of their death roll; other ships keep 2 ms, so the
        // time still lies ahead.
        const int floor = player_ship ? 1000 : 2;
        if (left < floor) {
            left = floor;
        }
        shipp->final_death_time = timestamp(left);
        return;
    }

    // 8. The shield quadrant facing the hit.
    if (quadrant >= 0 && !(ship_obj->flags & OBJ_FLAG_NO_SHIELDS)) {
        // Only weapons and shockwaves carry a shield factor.
        const float factor =
            ((is_weapon || is_shockwave) && weapon_class >= 0) ? Weapon_classes[weapon_class].shield_factor : -1.0f;
        // A negative factor means the cause has none, so beams and collisions meet the shield
        // unscaled.
        if (factor >= 0.0f) {
            hull_damage *= factor;
            subsys_damage *= factor;
        }
        // Guards the division below. The subsystem figure shrinks by the same fraction that the
        // shield let through.
        if (hull_damage > 0.0f) {
            const float before = hull_damage;
            hull_damage = shield_apply_damage(ship_obj, quadrant, hull_damage);
            subsys_damage *= hull_damage / before;
        }
        // A bonus against shields must not carry over to the hull. With factor 2, 50 damage
        // strikes as 100; if 40 gets through, the hull figure is 20. A factor below 1 is not
        // undone, so the loss stays.
        if (factor > 1.0f) {
            hull_damage /= factor;
            subsys_damage /= factor;
        }
    }

    if (hull_damage > 0.0f || subsys_damage > 0.0f) {
        // 10. Subsystems near the hit first.
        int armor_flag = 1;
        if (subsys_damage > 0.0f) {
            const float result = ship_apply_subsys_damage(ship_obj, other_obj, hitpos, subsys_damage, &armor_flag);
            // The result is used as a ratio, since the two figures may differ. With 40 offered to
            // subsystems, 30 returned and a hull figure of 60, the hull takes 45.
            hull_damage = result > 0.0f ? hull_damage * result / subsys_damage : 0.0f;
        } else {
            // Nothing reaches the subsystems; the hull keeps its share.
            armor_flag = 1;
        }

        // 11. The hull's armour.
        const ship_class_info *sip =
            (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes) ? &Ship_classes[shipp->ship_class] : nullptr;
        // Skipped when subsystem armour already scaled the damage, so that two armours do not
        // stack.
        if (armor_flag && (is_weapon || is_shockwave) && sip && sip->armor_type >= 0) {
            const int damage_type = is_shockwave ? shockwave_damage_type(other_obj->instance)
                                                 : Weapon_classes[weapon_class].damage_type;
            hull_damage = armor_type_scale_damage(sip->armor_type, hull_damage, damage_type);
        }

        if (hull_damage > 0.0f && !isnan(hull_damage)) {
            // 12. Puncture and the armour factor.
            if ((is_weapon || is_shockwave) && weapon_class >= 0) {
                const weapon_class_info *wip = &Weapon_classes[weapon_class];
                if (wip->flags & WCF_PUNCTURE) {
                    hull_damage *= 0.25f;
                }
                hull_damage *= wip->armor_factor;
            }

            // 13. The hull guardian.
            if (shipp->ship_guardian_threshold > 0) {
                // A threshold of 10 on a hull of 1000 holds it at 100: at 130, a hit of 50 is cut
                // to 30. A hull already below the floor gives a negative figure, which is set to
                // zero next.
                const float floor = (float)shipp->ship_guardian_threshold * 0.01f * shipp->ship_max_hull_strength;
                if (ship_obj->hull_strength - hull_damage < floor) {
                    hull_damage = ship_obj->hull_strength - floor;
                }
            }
            if (hull_damage < 0.0f || isnan(hull_damage)) {
                hull_damage = 0.0f;
            }

            // 14. The hull.
            if (!ship_is_damage_client() && !game_is_demo_playback()) {
                ship_obj->hull_strength -= hull_damage;
            }
            if (ship_obj == player_obj) {
                hud_gauge_popup_start(HUD_GAUGE_DAMAGE, 5000);
            }
            // Credited after armour and guardian have been applied, so scoring sees the damage the
            // hull is charged.
            if (object *credit = ship_damage_credit(other_obj)) {
                scoring_add_damage(ship_obj, credit, hull_damage);
            }

            // 15. The kill.
            if (ship_obj->hull_strength <= 0.0f) {
                // A huge beam vaporizes a small ship. This flag and wash_killed are set before
                // ship_kill so that they are in place when the death is handled.
                if (decides && !(shipp->flags & SHIP_VAPORIZE) && (class_flags & SCF_SMALL_SHIP) && other_obj &&
                    other_obj->type == OBJ_BEAM && weapon_class >= 0 && (Weapon_classes[weapon_class].flags & WCF_HUGE)) {
                    shipp->flags |= SHIP_VAPORIZE;
                }
                if (wash_damage) {
                    shipp->wash_killed = 1;
                }
                // The hull is at or below zero here, so the sign is turned to give ship_kill the
                // amount by which the hit went past it, capped at 1.
                float overkill = -obj_get_hull_fraction(ship_obj);
                if (overkill > 1.0f) {
                    overkill = 1.0f;
                }
                // A ship that is already dying is not killed twice, and clients and demo playback
                // do not start a death themselves.
                if (!(shipp->flags & SHIP_DYING) && !ship_is_damage_client() && !game_is_demo_playback()) {
                    ship_kill(ship_obj, other_obj, overkill, 0);
                }
            }
        }
    }

    // 16. Energy suck.
    ship_energy_suck(shipp, other_obj);
}

// ------------------------------------------------------------ entry points

void ship_apply_local_damage(object *ship_obj, object *other_obj, const vec3d *hitpos, float damage, int quadrant,
                             int make_spark, int submodel, const vec3d *hit_normal)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp || !hitpos) {
        return;
    }
    const bool decides = ship_decides_damage();
    const weapon_instance *wp = ship_hit_weapon(other_obj);

    // Computer ships do not hurt their own side by accident.
    if (wp && decides && wp->team == shipp->team && wp->target_num != OBJ_INDEX(ship_obj)) {
        const object *parent = (other_obj->parent >= 0 && other_obj->parent < MAX_OBJECTS) ? &obj_array[other_obj->parent]
                                                                                             : nullptr;
        if (!parent || !(parent->flags & OBJ_FLAG_PLAYER_SHIP)) {
            return;
        }
    }

    // The AI hears of the hit before the damage is done, while the ship is still in its earlier
    // state.
    if (decides && !game_is_demo_playback() && other_obj && (other_obj->type == OBJ_SHIP || wp)) {
        ai_ship_hit(ship_obj, other_obj, hitpos, quadrant, hit_normal);
    }

    if ((Mission_info.game_type & MISSION_TYPE_TRAINING) && ship_obj == player_obj) {
        damage *= 0.25f;
    }

    if (decides && wp) {
        const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];
        if (wip->flags & WCF_TAG) {
            // A strike starts from the shooter when it is still there.
            const object *parent = ship_hit_live_object(other_obj->parent, other_obj->parent_sig);
            const vec3d *start = parent ? &parent->pos : &other_obj->pos;
            // If the shooter is gone, the weapon's own position serves as the start and the team
            // is passed as -1.
            ship_apply_tag(ship_obj->instance, wip->tag_level, wip->tag_time, hitpos,
                           start, wip->ssm_index, parent ? obj_team(parent) : -1);
        }
    }

    // Battle music once two sides fight.
    if (other_obj && !ship_ai_class_is_none(shipp)) {
        int attacker_team = -1;
        bool counts = false;
        if (const ship *other_ship = ship_of_object(other_obj)) {
            counts = !ship_ai_class_is_none(other_ship);
            attacker_team = other_ship->team;
        } else if (wp) {
            counts = true;
            const ship *parent_ship = ship_of_object(ship_hit_live_object(other_obj->parent, other_obj->parent_sig));
            // The shooter's present team is preferred; the team noted on the weapon serves when
            // the shooter no longer exists.
            attacker_team = parent_ship ? parent_ship->team : wp->team;
        }
        if (counts && attacker_team >= 0 && iff_attacks(attacker_team, shipp->team)) {
            event_music_battle_start();
        }
    }

    // A NaN fails every comparison, so the test for negative damage would let it through; it is
    // caught by name.
    if (damage < 0.0f || isnan(damage)) {
        damage = 0.0f;
    }
    scoring_count_weapon_hit(ship_obj, other_obj, 0);

    ship_apply_damage(ship_obj, other_obj, hitpos, damage, quadrant, 0);

    // Sparks belong to hull hits, which come with quadrant -1. The type is tested again because
    // the damage may have killed the ship and freed its record, which the loop below reads.
    if (quadrant == -1 && make_spark && ship_obj->type == OBJ_SHIP) {
        if (submodel >= 0) {
            for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
                // The submodel of a destroyed subsystem gets no spark, as that part may no longer
                // be there to carry one.
                if (ss->system_info && ss->system_info->subobj_num == submodel && ss->current_hits <= 0.0f) {
                    return;
                }
            }
        }
        ship_add_spark_at_hit(ship_obj, hitpos, submodel);
    }
}

// Area damage with no exact point of impact. With a centre, the hit is placed on the ship's
// bounding sphere on the side facing the blast, and that side's shield quadrant takes it. Without
// one, the four quadrants share it equally: 80 damage becomes four passes of 20 with the hit at
// the nose.
void ship_apply_blast_damage(object *ship_obj, object *other_obj, const vec3d *blast_centre, float damage)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp) {
        return;
    }
    if (blast_centre) {
        vec3d dir;
        vec3d_sub(&dir, blast_centre, &ship_obj->pos);
        vec3d_normalize_quiet(&dir);
        vec3d hitpos = ship_obj->pos;
        vec3d_add_scaled(&hitpos, &dir, ship_obj->radius);
        vec3d local;
        vec3d rel;
        vec3d_sub(&rel, &hitpos, &ship_obj->pos);
        vec3d_rotate(&local, &rel, &ship_obj->orient);
        const int quadrant = shield_point_quadrant(&local);
        if (!Cmdline_nohtl && other_obj && other_obj->type == OBJ_SHOCKWAVE &&
            (ship_class_flags_of(shipp) & SCF_HUGE_SHIP)) {
            // Moves just the hit position to the blast centre; the quadrant chosen from the facing
            // side stays as it is.
            hitpos = *blast_centre;
        }
        ship_apply_damage(ship_obj, other_obj, &hitpos, damage, quadrant, 0);
    } else {
        vec3d hitpos = ship_obj->pos;
        vec3d_add_scaled(&hitpos, &ship_obj->orient.fvec, ship_obj->radius);
        for (int quadrant = 0; quadrant < 4; quadrant++) {
            // A pass may kill the ship and free its record; stop then.
            if (ship_obj->type != OBJ_SHIP) {
                break;
            }
            ship_apply_damage(ship_obj, other_obj, &hitpos, damage / 4.0f, quadrant, 0);
        }
    }
    if (ship_obj == player_obj) {
        hud_start_text_flash(XSTR("Blast", 1428), 2000);
    }
    scoring_count_weapon_hit(ship_obj, other_obj, 1);
}

// Damage from another ship's thrusters, which passes the shield because the quadrant is -1. The
// damage may be zero: shipfx_engine_wash calls this whenever it measures any wash, and the
// player's warning text then still flashes.
void ship_apply_engine_wash_damage(object *ship_obj, object *washer_obj, float damage)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp) {
        return;
    }
    vec3d r;
    vec3d_rand_unit(&r);
    vec3d dir = ship_obj->orient.fvec;
    // A random vector half as long as the forward one bends the direction by at most 30 degrees,
    // so the hit point wanders over the front of the ship.
    vec3d_add_scaled(&dir, &r, 0.5f);
    vec3d_normalize_quiet(&dir);
    vec3d hitpos = ship_obj->pos;
    vec3d_add_scaled(&hitpos, &dir, ship_obj->radius);
    ship_apply_damage(ship_obj, washer_obj, &hitpos, damage, -1, 1);
    if (ship_obj == player_obj) {
        hud_start_text_flash(XSTR("Engine Wash", 1429), 2000);
    }
    scoring_count_weapon_hit(ship_obj, washer_obj, 1);
}
