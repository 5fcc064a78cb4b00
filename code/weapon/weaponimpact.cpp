// The end of a weapon: arming, the impact sound, the explosion, the blast as
// a shockwave or instant area damage (the formula and push shared with
// shockwaves), disrupted electronics, EMP and child weapons.

#include "weapon/weapon_internal.h"

#include "asteroid/asteroid.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "particle/particle.h"
#include "physics/physics.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "weapon/emp.h"
#include "weapon/shockwave.h"

// The impact-sound gate: at most one gated impact sound in this time.
#define WEAPON_IMPACT_SOUND_GATE_MS 50
// A shield quadrant above this fraction turns a hit into a shield hit sound.
#define WEAPON_SHIELD_HIT_FRACTION 0.1f

// ---------------------------------------------------------------------------
// Arming and damage scale

int weapon_armed(const weapon_instance *wp)
{
    // Works as a chain of vetoes: a failed arming test returns 0, and a class with no criteria
    // counts as armed at once. A null weapon or a class index out of range is never armed.
    if (!wp || wp->weapon_info_index < 0 || wp->weapon_info_index >= Num_weapon_types) {
        return 0;
    }
    const weapon_class_info *wip = weapon_class_of(wp);
    // Zero in an arm field means that test is off. With all three off, the weapon is live from
    // launch, yet it still counts as unarmed when another weapon destroyed it, so weapon_impact()
    // then uses the dinky effects.
    const bool no_criteria = wip->arm_time == 0 && wip->arm_dist == 0.0f && wip->arm_radius == 0.0f;
    if ((wp->weapon_flags & WF_DESTROYED_BY_WEAPON) && no_criteria) {
        return 0;
    }
    if (wip->arm_time != 0 && mission_time - wp->creation_time < wip->arm_time) {
        return 0;
    }
    // The distance is measured to where the parent is now, not to the launch point. If the parent
    // slot is out of range or empty, the test is skipped and doesn't hold the weapon unarmed.
    if (wip->arm_dist != 0.0f && wp->objnum >= 0 && wp->objnum < MAX_OBJECTS) {
        const object *wobj = &obj_array[wp->objnum];
        if (wobj->parent >= 0 && wobj->parent < MAX_OBJECTS && obj_array[wobj->parent].type != OBJ_NONE &&
            vec3d_dist(&wobj->pos, &obj_array[wobj->parent].pos) < wip->arm_dist) {
            return 0;
        }
    }
    if (wip->arm_radius == 0.0f) {
        return 1;
    }
    // The head of the used-object list stands for "no target", just as null does. A weapon that
    // arms by closeness to its target can't arm without one.
    if (wp->homing_object == &obj_used_list || !wp->homing_object) {
        return 0;
    }
    if (wp->objnum < 0 || wp->objnum >= MAX_OBJECTS) {
        return 0;
    }
    const object *wobj = &obj_array[wp->objnum];
    const object *hobj = wp->homing_object;
    // With no subsystem picked, closeness is measured from centre to centre, so a large target
    // must be approached well inside its hull radius before a small arm_radius is met.
    if (!wp->homing_subsys) {
        return vec3d_dist(&wobj->pos, &hobj->pos) < wip->arm_radius;
    }
    vec3d spos;
    // When there is no subsystem position to measure to, the radius test is waived and the weapon
    // counts as armed.
    if (hobj->type != OBJ_SHIP || !ship_subsys_world_position(&spos, hobj, wp->homing_subsys)) {
        return 1;
    }
    return vec3d_dist(&wobj->pos, &spos) < wip->arm_radius;
}

// Returns a factor for damage, built by multiplying independent penalties. Bad input gives 1.0,
// which leaves damage unchanged. The hull fraction is read at call time, so the same weapon scales
// lower as the target wears down.
float weapon_get_damage_scale(int weapon_class, const object *weapon_obj, const object *target_obj)
{
    if (weapon_class < 0 || weapon_class >= Num_weapon_types || !weapon_obj || !target_obj ||
        weapon_obj->type != OBJ_WEAPON || weapon_obj->instance < 0 || weapon_obj->instance >= MAX_WEAPONS) {
        return 1.0f;
    }
    const weapon_class_info *wip = &Weapon_classes[weapon_class];
    const weapon_instance *wp = &Weapons[weapon_obj->instance];
    float scale = 1.0f;
    // A lock-armed missile fired without a lock is a dud.
    if ((wip->flags & WCF_LOCKARM) && !(wp->weapon_flags & WF_LOCKED_WHEN_FIRED)) {
        scale = 0.1f;
    }
    // The lock penalty already in scale holds for any target; the class penalties below need a
    // ship with a valid class.
    const ship *shipp = target_obj->type == OBJ_SHIP ? ship_of_object(target_obj) : nullptr;
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return scale;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    // A class with no maximum hull is treated as full, which avoids a division by zero.
    const float hull_fraction =
        sip->max_hull_strength > 0.0f ? target_obj->hull_strength / sip->max_hull_strength : 1.0f;
    // With the hull at half strength this gives 0.5 * 0.25 = 0.125 of the damage.
    if ((sip->flags & SCF_SUPERCAP) && !(wip->flags & WCF_SUPERCAP)) {
        scale *= hull_fraction * 0.25f;
    }
    // The two penalties stack. A flak weapon with none of the four exempting flags gets 0.05 * 0.9
    // = 0.045 against a full hull, and less as the hull drops. If the supercap penalty applied
    // too, it is multiplied in as well.
    if (sip->flags & SCF_BIG_DAMAGE) {
        if (wip->flags & WCF_FLAK) {
            scale *= 0.05f;
        }
        if (!(wip->flags & (WCF_BEAM | WCF_HUGE | WCF_BOMB | WCF_BIG_SHIP))) {
            scale *= hull_fraction * 0.9f;
        }
    }
    return scale;
}

// ---------------------------------------------------------------------------
// Area damage

int weapon_area_calc_damage(const object *objp, const vec3d *pos, float inner_rad, float outer_rad, float max_blast,
                            float max_damage, float *blast, float *damage, float limit)
{
    // Returns 0 with both outputs set, or -1 with both left untouched, so callers must test the
    // result before using them.
    if (!objp || (objp->type != OBJ_SHIP && objp->type != OBJ_ASTEROID)) {
        return -1;
    }
    const float radius = objp->radius;
    const float dist = vec3d_dist_quick(&objp->pos, pos);
    // Adding the object's radius measures reach to its bounding sphere, not its centre. The limit
    // lets a caller stop short of the outer radius.
    if (dist > outer_rad + radius || dist > limit + radius) {
        return -1;
    }
    // Without a falloff zone (inner at or past outer) everything in reach
    // takes the whole blast; the falloff would divide by zero or turn over.
    if (dist < inner_rad + radius || inner_rad >= outer_rad) {
        *damage = max_damage;
        *blast = max_blast;
        return 0;
    }
    // From inner to outer radius damage falls with the square and blast falls linearly. For inner
    // 50, outer 100 and d 75, damage is 25 * 25 / (50 * 50) = 0.25 of the maximum and blast is -25
    // / -50 = 0.5. Both are full at the inner radius and zero at the outer, so there is no step at
    // either edge.
    const float d = dist - radius;
    const float span = inner_rad - outer_rad;
    *damage = max_damage * (outer_rad - d) * (outer_rad - d) / (span * span);
    *blast = max_blast * (d - outer_rad) / span;
    return 0;
}

void weapon_area_apply_blast(object *objp, const vec3d *pos, float blast, int from_shockwave)
{
    if (!objp || blast == 0.0f) {
        return;
    }
    vec3d force;
    // The push points from the blast centre to the object's centre, and its length is the blast
    // value.
    vec3d_sub(&force, &objp->pos, pos);
    vec3d_normalize_quiet(&force);
    vec3d_scale(&force, blast);

    if (from_shockwave) {
        // Objects other than ships, and ships whose model can't be found, keep a zero-sized box;
        // their radius is still passed along.
        vec3d box_min = {0.0f, 0.0f, 0.0f};
        vec3d box_max = {0.0f, 0.0f, 0.0f};
        if (objp->type == OBJ_SHIP && objp->instance >= 0 && objp->instance < MAX_SHIPS) {
            const loaded_model *pm = model_get_polymodel(Ships[objp->instance].model_num);
            if (pm) {
                box_min = pm->box_min;
                box_max = pm->box_max;
            }
        }
        physics_shockwave_push(&force, blast, &objp->phys_info, &objp->orient, &box_min, &box_max, objp->radius);
        // Force feedback is not available on this platform.
    } else {
        // The whack takes its point of impact as an offset from the object's centre, still in
        // world axes.
        vec3d local;
        vec3d_sub(&local, pos, &objp->pos);
        ship_apply_whack(&force, &local, objp);
    }
}

static bool weapon_ship_is_navbuoy(const object *objp)
{
    // Also true for a ship with no valid class, so callers skip it along with the buoys. Past this
    // test the class index can be used without another check.
    const ship *shipp = ship_of_object(objp);
    return !shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes ||
           (Ship_classes[shipp->ship_class].flags & SCF_NAVBUOY);
}

// Applies the whole blast in one pass, for shockwave parameters without a speed. Only ships and
// asteroids are affected.
void weapon_area_damage(object *wobj, const shockwave_params *sw, const vec3d *pos, object *hit_obj)
{
    const weapon_instance *wp = weapon_of_object(wobj);
    if (!wp || !sw || !pos) {
        return;
    }
    // Every object in the area takes the scale of the object hit directly.
    const float scale = hit_obj ? weapon_get_damage_scale(wp->weapon_info_index, wobj, hit_obj) : 1.0f;

    obj_walk walk;
    obj_walk_start(&walk);
    for (object *o = obj_walk_next(&walk); o; o = obj_walk_next(&walk)) {
        if (o->type == OBJ_SHIP) {
            if (weapon_ship_is_navbuoy(o)) {
                continue;
            }
        } else if (o->type != OBJ_ASTEROID) {
            continue;
        }
        float damage = 0.0f;
        float blast = 0.0f;
        // The outer radius is passed as the limit too, so the limit cuts nothing off here.
        if (weapon_area_calc_damage(o, pos, sw->inner_radius, sw->outer_radius, sw->blast, sw->damage, &blast,
                                    &damage, sw->outer_radius) == -1) {
            continue;
        }
        // Only damage is scaled. The push keeps its full strength even for a weapon whose damage
        // is cut.
        damage *= scale;
        if (o->type == OBJ_SHIP) {
            ship_apply_blast_damage(o, wobj, pos, damage);
            weapon_area_apply_blast(o, pos, blast, 0);
        } else {
            // Asteroids take the damage but get no push from this path.
            asteroid_hit(o, nullptr, nullptr, damage);
        }
    }
    obj_walk_stop(&walk);
}

// ---------------------------------------------------------------------------
// Electronics

// 1 when a turret carries a beam among its banks.
static bool weapon_turret_has_beam(const ship_subsys *ss)
{
    const ship_weapon *sw = &ss->weapons;
    for (int i = 0; i < sw->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
        const int cls = sw->primary_bank_weapons[i];
        if (cls >= 0 && cls < Num_weapon_types && (Weapon_classes[cls].flags & WCF_BEAM)) {
            return true;
        }
    }
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        const int cls = sw->secondary_bank_weapons[i];
        if (cls >= 0 && cls < Num_weapon_types && (Weapon_classes[cls].flags & WCF_BEAM)) {
            return true;
        }
    }
    return false;
}

// Disrupts each subsystem within reach for its own length of time. The new style scales the time
// by ship type and kind of subsystem, while the old style starts from the same lifetime for all of
// them.
void weapon_do_electronics(object *ship_obj, const vec3d *pos, int weapon_class)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp || !pos || weapon_class < 0 || weapon_class >= Num_weapon_types) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[weapon_class];
    float base = (float)wip->elec_lifetime;
    int type = -1;
    if (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes) {
        type = Ship_classes[shipp->ship_class].ship_type;
    }
    // Without a valid ship type, the base stays at the plain lifetime, but the per-subsystem
    // multipliers below still apply in the new style.
    if (wip->elec_new_style && type >= 0 && type < (int)Ship_types.size()) {
        base = (float)wip->elec_lifetime * wip->elec_intensity * Ship_types[type].emp_multiplier;
    }

    // The list is circular and its head sits inside the ship, so the walk ends on coming back to
    // the head.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        const model_subsystem_info *info = ss->system_info;
        if (!info) {
            continue;
        }
        vec3d spos;
        ship_subsys_world_position(&spos, ship_obj, ss);
        if (vec3d_dist(&spos, pos) >= wip->shockwave.outer_radius) {
            continue;
        }
        float time;
        if (wip->elec_new_style) {
            time = base;
            switch (info->type) {
            case SUBSYSTEM_ENGINE:
                time *= wip->elec_engine_mult;
                break;
            case SUBSYSTEM_TURRET:
                time *= weapon_turret_has_beam(ss) ? wip->elec_beam_turret_mult : wip->elec_weapon_mult;
                break;
            case SUBSYSTEM_WEAPONS:
                time *= wip->elec_weapon_mult;
                break;
            default:
                break;
            }
            // This comes on top of the switch, so a turret with the AWACS flag gets two
            // multipliers: a base of 8000 with 0.5 for the turret and 3 for sensors gives 12000.
            if (info->type == SUBSYSTEM_SENSORS || (info->flags & MSS_AWACS)) {
                time *= wip->elec_sensors_mult;
            }
            // A zero multiplier makes a subsystem immune. The test must come before the random
            // part, which could otherwise lift the time above zero.
            if (time <= 0.0f) {
                continue;
            }
        } else {
            time = (float)wip->elec_lifetime;
        }
        // The spread goes both ways: a time of 8000 with a randomness of 2000 lands between 6000
        // and 10000. A result of zero or less disrupts nothing.
        const float t = time + (float)wip->elec_randomness * rand_float_range(-1.0f, 1.0f);
        if (t > 0.0f) {
            ship_subsys_disrupt(ss, (int)t);
        }
    }
}

// ---------------------------------------------------------------------------
// Children

void weapon_spawn_children(object *obj)
{
    weapon_instance *wp = weapon_of_object(obj);
    if (!wp) {
        return;
    }
    // Object slots are reused, so type and signature must both match before the parent is credited
    // with the children. If the parent is gone, no children appear.
    if (obj->parent < 0 || obj->parent >= MAX_OBJECTS || obj_array[obj->parent].type != obj->parent_type ||
        obj_array[obj->parent].signature != obj->parent_sig) {
        return;
    }
    const weapon_class_info *wip = weapon_class_of(wp);
    const bool multi = game_is_multiplayer();
    ushort saved_sig = 0;
    if (multi) {
        // The children take the signatures reserved when this weapon was made.
        saved_sig = multi_netsig_peek(MULTI_SIG_NON_PERMANENT);
        // This moves a shared counter, so the saved value has to be put back after the loop. An
        // early return between the two would leave later objects with wrong signatures.
        multi_netsig_set(obj->net_signature, MULTI_SIG_NON_PERMANENT);
    }
    const int parent = obj->parent;
    const int locked = (wp->weapon_flags & WF_LOCKED_WHEN_FIRED) ? 1 : 0;
    const vec3d origin = obj->pos;
    const matrix orient = obj->orient;
    const float radius = obj->radius;
    const int signature = obj->net_signature;
    for (int i = 0; i < wip->spawn_count; i++) {
        vec3d dir;
        if (multi) {
            // Seeding from the network signature plus the child's index gives the same direction
            // wherever the same signature is used, with nothing sent.
            seeded_rand_cone(signature + i, &dir, &orient.fvec, wip->spawn_angle, &orient);
        } else {
            vec3d_rand_in_cone(&dir, &orient.fvec, wip->spawn_angle, &orient);
        }
        vec3d_normalize_quiet(&dir);
        vec3d at;
        // Children start on the weapon's bounding sphere, spread out along their own headings,
        // instead of all at one point.
        vec3d_scale_add(&at, &origin, &dir, radius);
        matrix child_orient;
        matrix_from_vectors(&child_orient, &dir, nullptr, nullptr);
        const int child = weapon_create(&at, &child_orient, wip->spawn_type, parent, -1, locked, 1);
        // A failed child is skipped without upsetting the others' seeds, since these depend on the
        // index and not on how many were made.
        if (child < 0) {
            continue;
        }
        const float r = multi ? seeded_rand_float(signature + i) : rand_float01();
        // Varies the lifetime between 0.8 and 1.2 times its normal value, so the children don't
        // all expire together.
        Weapons[obj_array[child].instance].lifeleft *= 0.8f + 0.4f * r;
    }
    if (multi) {
        multi_netsig_set(saved_sig, MULTI_SIG_NON_PERMANENT);
    }
}

// ---------------------------------------------------------------------------
// Impact

void weapon_hit_sound(const object *hit_obj, int weapon_class, const vec3d *pos, int armed)
{
    if (weapon_class < 0 || weapon_class >= Num_weapon_types || !pos) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[weapon_class];
    const int class_sound = armed ? wip->impact_snd : wip->disarmed_impact_snd;
    const bool primary = wip->subtype == WEAPON_SUBTYPE_PRIMARY;

    // With nothing hit, a primary other than flak ends silently. This path neither checks nor
    // restarts the sound gate.
    if (!hit_obj) {
        if (!primary || (wip->flags & WCF_FLAK)) {
            weapon_play_sound_3d(class_sound, pos);
        }
        return;
    }
    // Leaves before the gate, so a silent hit doesn't use up the slot of an audible one.
    if (primary && hit_obj->type != OBJ_SHIP && hit_obj->type != OBJ_ASTEROID) {
        return;
    }

    // Many hits at once make one sound.
    if (!timestamp_is_set(Weapon_impact_sound_stamp) || !timestamp_passed(Weapon_impact_sound_stamp)) {
        return;
    }
    Weapon_impact_sound_stamp = timestamp(WEAPON_IMPACT_SOUND_GATE_MS);

    const bool on_player = player_obj && hit_obj == player_obj;
    // Shield and player sounds take the place of the class sound, which is heard only for hits
    // that are neither on a held shield quadrant nor on the player.
    if (hit_obj->type == OBJ_SHIP && ship_shield_fraction_at_point(hit_obj, pos) > WEAPON_SHIELD_HIT_FRACTION) {
        if (on_player) {
            weapon_play_sound_3d(WEAPON_SND_HIT_PLAYER_SHIELD, pos);
            if (!primary) {
                weapon_play_sound_3d(WEAPON_SND_HIT_PLAYER_SECONDARY, pos);
            }
        } else {
            weapon_play_sound_3d(WEAPON_SND_HIT_SHIELD, pos);
        }
        return;
    }
    if (on_player) {
        weapon_play_sound_3d(primary ? WEAPON_SND_HIT_PLAYER_PRIMARY : WEAPON_SND_HIT_PLAYER_SECONDARY, pos);
        return;
    }
    weapon_play_sound_3d(class_sound, pos);
}

void weapon_impact(object *weapon_obj, object *hit_obj, const vec3d *pos)
{
    // The common end of a weapon, with or without an object hit. The order is sound, explosion,
    // blast, electronics, EMP, then children.
    weapon_instance *wp = weapon_of_object(weapon_obj);
    if (!wp || !pos) {
        return;
    }
    const int weapon_class = wp->weapon_info_index;
    const weapon_class_info *wip = weapon_class_of(wp);
    // Worked out once, so that sound, explosion and blast all agree on whether the weapon was
    // live.
    const int armed = weapon_armed(wp);

    // A client leaves its own ship's primary hits to the server's word.
    const bool client_own_primary = multi_is_client() && wip->subtype == WEAPON_SUBTYPE_PRIMARY && player_obj &&
                                    hit_obj == player_obj;
    if (!client_own_primary) {
        weapon_hit_sound(hit_obj, weapon_class, pos, armed);
    }

    const int explosion = armed ? wip->impact_explosion : wip->dinky_impact_explosion;
    const float explosion_radius = armed ? wip->impact_explosion_radius : wip->dinky_impact_explosion_radius;
    if (explosion >= 0) {
        const int bitmap = weapon_expl_get_bitmap(explosion, pos, explosion_radius);
        if (bitmap >= 0) {
            particle_create(pos, &vmd_zero_vector, 0.0f, explosion_radius, PARTICLE_BITMAP_PERSISTENT, bitmap);
        }
    }

    // Only marks the weapon for removal; the steps below still read its object and instance.
    weapon_obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;

    const shockwave_params *sw = armed ? &wip->shockwave : &wip->dinky_shockwave;
    // Two zero radii mean the class has no blast. Otherwise a positive speed makes a travelling
    // shockwave, and any other speed deals the damage at once.
    if (sw->inner_radius != 0.0f || sw->outer_radius != 0.0f) {
        if (sw->speed > 0.0f) {
            const bool by_weapon =
                (hit_obj && hit_obj->type == OBJ_WEAPON) || (wp->weapon_flags & WF_DESTROYED_BY_WEAPON);
            shockwave_create(OBJ_INDEX(weapon_obj), pos, sw, by_weapon ? (SW_WEAPON | SW_WEAPON_KILL) : SW_WEAPON,
                             -1);
        } else {
            weapon_area_damage(weapon_obj, sw, pos, hit_obj);
        }
    }

    if (wip->flags & WCF_ELECTRONICS) {
        obj_walk walk;
        obj_walk_start(&walk);
        for (object *o = obj_walk_next(&walk); o; o = obj_walk_next(&walk)) {
            if (o->type != OBJ_SHIP || weapon_ship_is_navbuoy(o)) {
                continue;
            }
            // A coarse test on the whole ship. weapon_do_electronics() then checks each
            // subsystem's own distance.
            if (vec3d_dist(&o->pos, pos) <= wip->shockwave.outer_radius + o->radius) {
                weapon_do_electronics(o, pos, weapon_class);
            }
        }
        obj_walk_stop(&walk);
    }

    if (wip->flags & WCF_EMP) {
        emp_apply_area(pos, wip->shockwave.inner_radius, wip->shockwave.outer_radius, wip->emp_intensity,
                       wip->emp_time);
    }

    if (wip->flags & WCF_SPAWN) {
        weapon_spawn_children(weapon_obj);
    }
}

void weapon_detonate(object *weapon_obj)
{
    if (!weapon_of_object(weapon_obj)) {
        return;
    }
    // The server tells the other machines first, before the impact marks the weapon dead.
    if (multi_is_server()) {
        send_weapon_detonate(weapon_obj);
    }
    // With no object hit, area damage keeps a scale of 1.0 and the sound follows the rule for
    // hitting nothing.
    weapon_impact(weapon_obj, nullptr, &weapon_obj->pos);
}
