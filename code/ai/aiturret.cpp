// Turret targeting: which object a turret shoots at, searched by kind in the
// turret's own order and weighted by danger, and which subsystem of a big
// enemy it aims at. Also the weapon-set tests the ship, HUD and weapon code
// share, and the console switches that tune the choice.

#include "ai/aiturret.h"

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "ai/ai_profiles.h"
#include "asteroid/asteroid.h"
#include "debugconsole/console.h"
#include "iff_defs/iff_defs.h"
#include "math/floating.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "weapon/weapon.h"

// Weight of a ship's lethality in turret_evaluate_candidate. At 2.0, a ship of lethality 100 has
// its distance divided by 3 and so draws fire from farther off; at 0 lethality plays no part.
float Lethality_range_factor = 2.0f;
// When nonzero, turret_select_target may take over the target of a larger parent ship.
int Use_parent_target = 0;
// Roughly how many subsystems turret_pick_enemy_subsys rates per call, to bound the line-of-sight
// tests.
int Turret_subsys_pick_limit = 5;

CONSOLE_COMMAND(lethality_range, "N for modifying range: 1 / (1+N) at 100")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        Lethality_range_factor = console_arg_float;
    }
}

CONSOLE_COMMAND(use_parent_target, "Toggles Use_parent_target")
{
    console_standard_bool("use_parent_target", "Use_parent_target", &Use_parent_target);
}

// Sets Turret_subsys_pick_limit. Zero or a negative value lifts the limit, because the picker then
// keeps a step of 1 and rates all its candidates.
CONSOLE_COMMAND(mf, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        Turret_subsys_pick_limit = console_arg_int;
    }
}

namespace {

// Null for an index outside the class table, which is how callers recognise a bank without a
// weapon.
const weapon_class_info *wclass(int cls)
{
    return (cls >= 0 && cls < MAX_WEAPON_TYPES) ? &Weapon_classes[cls] : nullptr;
}

bool is_big_ship(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp && (ship_get_class_flags(shipp) & SCF_BIG_SHIP);
}

// Calls visit with each bank's class of the set, primaries first; stops when
// visit returns true and gives true then.
template <typename F> bool any_bank(const ship_weapon *sw, F visit)
{
    if (!sw) {
        return false;
    }
    // Bounded by the array size as well as by the bank count, so a count that is too large cannot
    // read past the array.
    for (int i = 0; i < sw->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
        if (visit(sw->primary_bank_weapons[i])) {
            return true;
        }
    }
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        if (visit(sw->secondary_bank_weapons[i])) {
            return true;
        }
    }
    return false;
}

// True when every filled bank's class has one of the bits (flags or flags2);
// an empty set has every property.
bool all_banks_have(const ship_weapon *sw, uint mask, uint mask2)
{
    // Looks for a counterexample: the visitor returns true, ending the walk, at the first filled
    // bank with none of the bits. A turret with one beam and one plain laser therefore fails a
    // test for beams. Empty banks are skipped.
    return !any_bank(sw, [&](int cls) {
        const weapon_class_info *wip = wclass(cls);
        if (!wip) {
            return false;
        }
        return !((wip->flags & mask) || (wip->flags2 & mask2));
    });
}

// The longest reach of any bank, 0 for an empty set. The visitor returns false throughout so that
// no bank is left out.
float turret_reach(const ship_weapon *sw)
{
    float range = 0.0f;
    any_bank(sw, [&](int cls) {
        const weapon_class_info *wip = wclass(cls);
        if (!wip) {
            return false;
        }
        float r;
        if (wip->flags2 & WCF2_LOCAL_SSM) {
            r = wip->lssm_lock_range;
        } else {
            // A shot gets as far as its speed and lifetime carry it, but no farther than
            // weapon_range: speed 400 for 2 seconds gives 800, cut to 600 by a range of 600.
            r = wip->max_speed * wip->lifetime;
            if (wip->weapon_range < r) {
                r = wip->weapon_range;
            }
        }
        if (r > range) {
            range = r;
        }
        return false;
    });
    return range;
}

// Whether a candidate at the stored distance lies in the field of view,
// allowing for its size; only asked once the turret holds an enemy.
bool fits_view(const turret_search *s, const object *objp, float dist)
{
    if (s->current_enemy == -1) {
        return true;
    }
    vec3d to;
    vec3d_normalized_dir(&to, &objp->pos, s->turret_pos);
    // The allowance r / (dist + 2r) grows for large and near objects. With a radius of 100 at
    // distance 300 it is 0.2, so a turret with a turret_fov of 0.7 accepts a direction whose dot
    // product is only 0.5.
    const float r = objp->radius;
    const float fov = s->turret && s->turret->system_info ? s->turret->system_info->turret_fov : 0.0f;
    return vec3d_dot(&to, s->turret_fvec) + r / (dist + r + r) >= fov;
}

}  // namespace

// ------------------------------------------------------------- small tests

int object_is_stealth_ship(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return (shipp && (shipp->flags2 & SHIP2_STEALTH)) ? 1 : 0;
}

// Tries three tests in turn: ships that the sensors show outright, then the stealth check for
// stealth ships, then the sensor level for everything else. The limit of 0.4 matches the one in
// ai_evaluate_enemy_candidate, so ships and their turrets agree on what they can see.
int ai_object_is_visible_to_ship(object *objp, ship *viewer)
{
    if (!objp || !viewer) {
        return 0;
    }
    if (objp->type == OBJ_SHIP && awacs_get_visibility(objp, viewer)) {
        return 1;
    }
    if (object_is_stealth_ship(objp)) {
        // The stealth check works from the viewer's object; a viewer without one does not see the
        // ship.
        object *viewer_ship_obj =
            (viewer->objnum >= 0 && viewer->objnum < MAX_OBJECTS) ? &obj_array[viewer->objnum] : nullptr;
        return (viewer_ship_obj && ai_stealth_target_visibility(viewer_ship_obj, objp)) ? 1 : 0;
    }
    return awacs_get_level(objp, viewer, 1) > 0.4f ? 1 : 0;
}

// Counts fighters and bombers only, on the teams in the mask, measured to their centres. A ship at
// exactly dist is not counted.
int ai_count_hostile_fighters_near(int attack_mask, const vec3d *pnt, float dist)
{
    int count = 0;
    for (ship_obj *so : ship_objs()) {
        const object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (!shipp || !iff_matches_mask(shipp->team, attack_mask)) {
            continue;
        }
        if (!(ship_get_class_flags(shipp) & (SCF_FIGHTER | SCF_BOMBER))) {
            continue;
        }
        if (vec3d_dist(&objp->pos, pnt) < dist) {
            count++;
        }
    }
    return count;
}

// Destroyed and locked turrets are left out, since they do not fire. turret_evaluate_candidate
// uses the count to spread a ship's turrets over several targets; a turret already aimed at the
// object is part of it.
int ship_count_turrets_targeting(const object *ship_obj, int objnum)
{
    const ship *shipp = ship_of_object(ship_obj);
    if (!shipp) {
        return 0;
    }
    int count = 0;
    for (const ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        if (!ss->system_info || ss->system_info->type != SUBSYSTEM_TURRET) {
            continue;
        }
        if (ss->current_hits > 0.0f && !(ss->turret_flags & TURRET_FLAG_LOCKED) && ss->turret_enemy_objnum == objnum) {
            count++;
        }
    }
    return count;
}

// --------------------------------------------------------------- the search

void turret_evaluate_candidate(object *objp, turret_search *s)
{
    // Works in two stages: the switch and the ship tests reject what this turret may not or cannot
    // shoot at, then the distance is weighted and compared. The best of each kind is kept in its
    // own pair of fields in the search, so a ship never displaces a bomb. The caller must have set
    // the distances high and the indexes to -1.
    if (!objp || !s || s->parent_objnum < 0 || s->parent_objnum >= MAX_OBJECTS) {
        return;
    }
    object *parent = &obj_array[s->parent_objnum];
    if (objp == parent) {
        return;
    }
    ship *parent_ship = ship_of_object(parent);
    if (!parent_ship) {
        return;
    }
    const int objnum = OBJ_INDEX(objp);

    ship *shipp = nullptr;
    switch (objp->type) {
    case OBJ_SHIP: {
        shipp = ship_of_object(objp);
        const ship_class_info *sip = ai_ship_class_of(shipp);
        if (!shipp || !sip || (objp->flags & OBJ_FLAG_PROTECTED) || !(sip->flags & SCF_COLLIDES) ||
            (shipp->flags & SHIP_ARRIVING)) {
            return;
        }
        // A class without a valid ship type is not held to this test and stays a candidate.
        if (sip->ship_type >= 0 && sip->ship_type < (int)Ship_types.size() &&
            !(Ship_types[(size_t)sip->ship_type].ai_flags & STI_AI_TURRETS_ATTACK)) {
            return;
        }
        break;
    }
    case OBJ_WEAPON: {
        // weapons_ok is 0 once the parent's weapons subsystem has no strength left; its turrets
        // then ignore bombs but still look for ships and asteroids.
        if (!s->weapons_ok || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
            return;
        }
        const weapon_instance *wp = &Weapons[objp->instance];
        const weapon_class_info *wip = wclass(wp->weapon_info_index);
        // Among weapons only bombs are worth a turret's fire; other missiles and shots are passed
        // over.
        if (!wip || !(wip->flags & WCF_BOMB)) {
            return;
        }
        if ((wip->flags2 & WCF2_LOCAL_SSM) && wp->lssm_stage == 3) {
            return;
        }
        if (!iff_attacks(parent_ship->team, wp->team)) {
            return;
        }
        break;
    }
    case OBJ_ASTEROID:
        break;
    default:
        return;
    }

    if (shipp) {
        if (!iff_matches_mask(shipp->team, s->attack_mask)) {
            return;
        }
        // These limits apply when the whole weapon set shares the property. A turret with one beam
        // among other weapons may still choose a beam-protected ship.
        if (s->all_beams && (objp->flags & OBJ_FLAG_BEAM_PROTECTED)) {
            return;
        }
        const bool big = (ship_get_class_flags(shipp) & SCF_BIG_SHIP) != 0;
        // A turret with nothing but huge weapons takes big ships only, and one with nothing but
        // small-only weapons refuses them.
        if ((s->all_huge && !big) || (s->all_small_only && big)) {
            return;
        }
        if (s->tagged_only && !ship_is_tagged(objp)) {
            return;
        }
        if (!ai_object_is_visible_to_ship(objp, parent_ship)) {
            if (!object_is_stealth_ship(objp)) {
                return;
            }
            // A stealth ship slips through more often the faster it moves.
            const float speed = vec3d_mag(&objp->phys_info.vel);
            // The chance of being noticed is 0.6 minus speed / 70: 60 percent at rest, 30 percent
            // at speed 21 and none from 42 upward. It is drawn anew on each evaluation.
            if (!(rand_float01() > speed / 70.0f - 0.1f + 0.5f)) {
                return;
            }
        }
    }

    // Measured to the surface of the object's sphere, not to its centre. The result is clamped so
    // that a turret inside the sphere gets 0 instead of a negative distance.
    float d = vec3d_dist_quick(s->turret_pos, &objp->pos) - objp->radius;
    if (d < 0.0f) {
        d = 0.0f;
    }

    if (objp->type == OBJ_WEAPON) {
        const weapon_instance *wp = &Weapons[objp->instance];
        // Bombs homing on the parent are kept apart from the rest, because the caller prefers any
        // of them to a bomb that is merely passing.
        if (wp->homing_object == parent) {
            if (d < s->nearest_homing_bomb_dist && fits_view(s, objp, d)) {
                s->nearest_homing_bomb_dist = d;
                s->nearest_homing_bomb = objnum;
            }
        } else {
            vec3d to_parent;
            vec3d_normalized_dir(&to_parent, &parent->pos, &objp->pos);
            // A bomb that homes on something else counts only if its nose points into the
            // half-space toward the parent; one flying away is ignored.
            if (vec3d_dot(&objp->orient.fvec, &to_parent) > 0.0f && d < s->nearest_bomb_dist &&
                fits_view(s, objp, d)) {
                s->nearest_bomb_dist = d;
                s->nearest_bomb = objnum;
            }
        }
    } else if (shipp) {
        // Only ships are held to the turret's reach, and it is the unweighted distance that must
        // lie within it.
        if (d >= s->range) {
            return;
        }
        const int n = ship_count_turrets_targeting(parent, objnum);
        const int sk = ai_skill_index();
        // Limits how many of the parent's turrets may gather on one ship. At skill 0 a ship with
        // four turrets on it is passed over, at skill 2 one with eight.
        if (n > sk * sk + 3) {
            return;
        }
        // From here on a smaller value means a better target. Each turret already aimed at the
        // ship adds a tenth of the distance: five of them turn 800 into 1200.
        float w = (0.1f * (float)n + 1.0f) * d;
        const ai_info *cand_ai =
            (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) ? &Ai_info[shipp->ai_index] : nullptr;
        if (cand_ai) {
            w /= cand_ai->lethality * 0.01f * Lethality_range_factor + 1.0f;
        }
        if (shipp->level2_tag_left > 0.0f) {
            // A ship under a level 2 tag counts at less than a third of its distance, so it draws
            // fire ahead of nearer ships.
            w *= 0.3f;
        }
        // A ship that attacks this very turret counts at half the distance. Its targeted subsystem
        // must be the turret, and its target or the last object it hit must be the parent.
        if (cand_ai && (cand_ai->target_obj == s->parent_objnum ||
                        cand_ai->last_hit_target_signature == parent->signature) &&
            cand_ai->target_subsys == s->turret) {
            w *= 0.5f;
        }
        if (w < s->nearest_ship_dist && fits_view(s, objp, w)) {
            s->nearest_ship_dist = w;
            s->nearest_ship = objnum;
        }
    } else if (objp->type == OBJ_ASTEROID) {
        // An asteroid matters only if it threatens the parent ship.
        if (asteroid_endangered_ship(objp) != s->parent_objnum) {
            return;
        }
        const float t = asteroid_time_to_impact(objp);
        // The sooner the impact, the lower the weight: at a distance of 500, ten seconds to impact
        // give 500 and sixty give 750.
        const float w = (t * 0.01f + 0.9f) * d;
        if (w < s->nearest_asteroid_dist && fits_view(s, objp, w)) {
            s->nearest_asteroid_dist = w;
            s->nearest_asteroid = objnum;
        }
    }
}

// Goes through the turret's three order slots and returns the best target of the first kind that
// has one, so a ship found in slot one wins over any bomb in slot two. Within a kind,
// turret_evaluate_candidate does the choosing. Returns -1 when no slot yields a target.
int turret_find_target_by_order(int parent_objnum, ship_subsys *turret, int attack_mask, const vec3d *turret_pos,
                                const vec3d *turret_fvec, int current_enemy, int all_huge, int all_small_only,
                                int tagged_only, int all_beams)
{
    if (parent_objnum < 0 || parent_objnum >= MAX_OBJECTS || !turret) {
        return -1;
    }
    ship *parent_ship = ship_of_object(&obj_array[parent_objnum]);
    if (!parent_ship) {
        return -1;
    }
    turret_search s;
    s.parent_objnum = parent_objnum;
    s.range = turret_reach(&turret->weapons);
    s.attack_mask = attack_mask;
    s.weapons_ok = ship_get_subsys_type_strength(parent_ship, SUBSYSTEM_WEAPONS) > 0.0f ? 1 : 0;
    s.all_huge = (ubyte)(all_huge ? 1 : 0);
    s.all_small_only = (ubyte)(all_small_only ? 1 : 0);
    s.tagged_only = (ubyte)(tagged_only ? 1 : 0);
    s.all_beams = (ubyte)(all_beams ? 1 : 0);
    s.turret_pos = turret_pos;
    s.turret_fvec = turret_fvec;
    s.turret = turret;
    s.current_enemy = current_enemy;
    // The start values that turret_evaluate_candidate relies on. A candidate with a weighted
    // distance of 99999 or more is never taken.
    s.nearest_ship_dist = s.nearest_homing_bomb_dist = s.nearest_bomb_dist = s.nearest_asteroid_dist = 99999.0f;
    s.nearest_ship = s.nearest_homing_bomb = s.nearest_bomb = s.nearest_asteroid = -1;

    const ai_profile *profile = Mission_info.ai_profile;
    for (int slot = 0; slot < 3; slot++) {
        switch (turret->turret_target_order[slot]) {
        case TURRET_TARGET_SHIPS:
            for (ship_obj *so : ship_objs()) {
                if (so->objnum >= 0 && so->objnum < MAX_OBJECTS) {
                    turret_evaluate_candidate(ship_obj_object(so), &s);
                }
            }
            if (s.nearest_ship >= 0) {
                return s.nearest_ship;
            }
            break;
        case TURRET_TARGET_BOMBS:
            if (profile && (profile->flags & AIPF_HUGE_TURRET_WEAPONS_IGNORE_BOMBS) && all_huge) {
                // Leaves the switch, not the loop, so the next slot is still tried.
                break;
            }
            for (missile_obj *mo = Missile_obj_list.next; mo && mo != &Missile_obj_list; mo = mo->next) {
                if (mo->objnum < 0 || mo->objnum >= MAX_OBJECTS) {
                    continue;
                }
                object *objp = &obj_array[mo->objnum];
                // The instance must be checked here because it is used as an index into Weapons
                // before turret_evaluate_candidate can test it.
                if (objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
                    continue;
                }
                const weapon_class_info *wip = wclass(Weapons[objp->instance].weapon_info_index);
                if (wip && (wip->flags & WCF_BOMB)) {
                    turret_evaluate_candidate(objp, &s);
                }
            }
            // A bomb homing on the parent comes first even when another bomb is nearer.
            if (s.nearest_homing_bomb >= 0) {
                return s.nearest_homing_bomb;
            }
            if (s.nearest_bomb >= 0) {
                return s.nearest_bomb;
            }
            break;
        case TURRET_TARGET_ASTEROIDS:
            // A turret whose filled banks all hold homing, spawning, huge or flak weapons does not
            // spend them on asteroids. One other weapon among them is enough for the search to
            // run. A turret without weapons is skipped too, since an empty set passes this test.
            if (all_banks_have(&turret->weapons, WCF_HOMING_HEAT | WCF_HOMING_ASPECT | WCF_SPAWN | WCF_HUGE | WCF_FLAK,
                               0)) {
                break;
            }
            for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
                if (objp->type == OBJ_ASTEROID) {
                    turret_evaluate_candidate(objp, &s);
                }
            }
            if (s.nearest_asteroid >= 0) {
                return s.nearest_asteroid;
            }
            break;
        default:
            break;
        }
    }
    return -1;
}

// Chooses in up to three steps. A small parent's own target is taken over directly; a larger
// parent's target may be taken over if Use_parent_target is on; otherwise the turret searches by
// its own order.
int turret_select_target(ship_subsys *turret, int parent_objnum, const vec3d *turret_pos, const vec3d *turret_fvec,
                         int current_enemy, float fov)
{
    if (!turret || parent_objnum < 0 || parent_objnum >= MAX_OBJECTS) {
        return -1;
    }
    object *parent = &obj_array[parent_objnum];
    ship *parent_ship = ship_of_object(parent);
    if (!parent_ship) {
        return -1;
    }
    const int attack_mask = iff_get_attack_mask(obj_team(parent));
    const ship_weapon *sw = &turret->weapons;
    // Each property holds only if all filled banks share it, so a turret with mixed weapons is
    // bound by none of these limits, apart from the turret's own tagged-only flag.
    const int all_huge = all_banks_have(sw, WCF_HUGE, 0) ? 1 : 0;
    const int all_small_only = all_banks_have(sw, 0, WCF2_SMALL_ONLY) ? 1 : 0;
    const int tagged_only =
        (all_banks_have(sw, 0, WCF2_TAGGED_ONLY) || (turret->turret_flags & TURRET_FLAG_TAGGED_ONLY)) ? 1 : 0;
    const int all_beams = all_banks_have(sw, WCF_BEAM, 0) ? 1 : 0;

    ai_info *aip = (parent_ship->ai_index >= 0 && parent_ship->ai_index < MAX_AI_INFO)
                       ? &Ai_info[parent_ship->ai_index]
                       : nullptr;
    const bool small_parent =
        (ship_get_class_flags(parent_ship) & (SCF_FIGHTER | SCF_BOMBER | SCF_SUPPORT | SCF_ESCAPEPOD)) != 0;
    if (aip && small_parent && aip->target_obj != -1) {
        const int t = aip->target_obj;
        // The target is used without testing range or field of view, so turrets of small ships
        // follow their ship's AI. A target whose slot now holds another object is cleared from the
        // parent's record, and the turret searches for itself.
        if (t >= 0 && t < MAX_OBJECTS && obj_array[t].signature == aip->target_sig) {
            const object *target = &obj_array[t];
            if (iff_matches_mask(obj_team(target), attack_mask) && !(target->flags & OBJ_FLAG_PROTECTED)) {
                return t;
            }
        } else {
            aip->target_obj = -1;
            aip->target_sig = -1;
        }
    } else if (aip && rand_float01() < 0.8f && aip->target_obj != -1 && Use_parent_target) {
        // Reached only by larger parents that have a target, and on about four calls in five while
        // the switch is on. The remaining calls go to the turret's own search, so the turrets do
        // not all follow the parent.
        const int t = aip->target_obj;
        if (t >= 0 && t < MAX_OBJECTS) {
            object *target = &obj_array[t];
            // A protected target ends the call without a search. ai_set_target may keep the old
            // target until the parent's retarget delay has elapsed.
            if (target->flags & OBJ_FLAG_PROTECTED) {
                ai_set_target(aip, -1);
                return -1;
            }
            const bool refused = ((target->flags & OBJ_FLAG_BEAM_PROTECTED) && all_beams) ||
                                 target->type != OBJ_SHIP || (all_huge && !is_big_ship(target));
            // Only a tagged target of a tagged-only turret is taken over.
            if (!refused && tagged_only && ship_is_tagged(target)) {
                vec3d to;
                vec3d_normalized_dir(&to, &target->pos, turret_pos);
                // Compares against the field of view without the allowance for size that fits_view
                // makes.
                if (vec3d_dot(turret_fvec, &to) > fov) {
                    return t;
                }
            }
        }
    }
    return turret_find_target_by_order(parent_objnum, turret, attack_mask, turret_pos, turret_fvec, current_enemy,
                                       all_huge, all_small_only, tagged_only, all_beams);
}

// ------------------------------------------------------------- subsystems

float turret_rate_subsystem(object *parent, object *enemy, const vec3d *turret_pos, ship_subsys *turret,
                            ship_subsys *candidate)
{
    // The rating is the cosine between the turret's normal and the direction to the subsystem: 1
    // straight ahead, 0 at a right angle, negative behind. Bad input and a blocked view also give
    // -1, which the picker below can never choose.
    if (!parent || !enemy || !turret || !candidate || !turret->system_info) {
        return -1.0f;
    }
    vec3d pos;
    ship_subsys_world_position(&pos, enemy, candidate);
    if (!ship_subsys_in_line_of_sight(enemy, candidate, turret_pos, &pos, 1)) {
        return -1.0f;
    }
    vec3d normal;
    turret_world_position_and_normal(parent, turret->system_info, nullptr, &normal);
    vec3d to;
    vec3d_normalized_dir(&to, &pos, turret_pos);
    return vec3d_dot(&normal, &to);
}

// Collects the living subsystems worth shooting at, rates a sample of them and returns the best,
// or null. The rating stored through best_rating is set to 0 before the first return, so it holds
// a valid value on each way out.
ship_subsys *turret_pick_enemy_subsys(object *parent, ship_subsys *turret, object *enemy, float *best_rating)
{
    if (best_rating) {
        *best_rating = 0.0f;
    }
    ship *eship = ship_of_object(enemy);
    // Only big ships have their subsystems picked out; for smaller enemies the result is null.
    if (!parent || !turret || !eship || !(ship_get_class_flags(eship) & SCF_BIG_SHIP) || !turret->system_info) {
        return nullptr;
    }
    const int MAX_CANDIDATES = 60;
    ship_subsys *cands[MAX_CANDIDATES];
    float weights[MAX_CANDIDATES];
    int n = 0;
    // The arrays hold 60 entries; later subsystems in the list are not considered.
    for (ship_subsys *ss = eship->subsys_list.next; ss && ss != &eship->subsys_list && n < MAX_CANDIDATES;
         ss = ss->next) {
        if (ss->current_hits <= 0.0f || !ss->system_info) {
            continue;
        }
        float w;
        // The weights express preference: weapons subsystems first, then turrets, then engines and
        // sensors alike. A weapons subsystem at a cosine of 0.75 scores 1.05 and beats an engine
        // straight ahead at 1.0. Other types are skipped.
        switch (ss->system_info->type) {
        case SUBSYSTEM_TURRET:
            w = 1.2f;
            break;
        case SUBSYSTEM_ENGINE:
            w = 1.0f;
            break;
        case SUBSYSTEM_WEAPONS:
            w = 1.4f;
            break;
        case SUBSYSTEM_SENSORS:
            w = 1.0f;
            break;
        default:
            continue;
        }
        cands[n] = ss;
        weights[n] = w;
        n++;
    }
    if (n == 0) {
        return nullptr;
    }
    int step = 1;
    int start = 0;
    if (Turret_subsys_pick_limit > 0 && n > Turret_subsys_pick_limit) {
        // Samples evenly through the list instead of rating everything. With 30 candidates and a
        // limit of 5, the step is 6 and five are rated; with 23 the step is 4, which can give six,
        // so the limit is approximate.
        step = n / Turret_subsys_pick_limit;
    }
    if (step <= 0) {
        step = 1;
    }
    if (step > 1) {
        // The samples begin at a random offset below n mod step.
        start = (int)rand_float_range(0.0f, (float)(n % step));
    }
    vec3d turret_pos;
    // Computed once for all candidates; the normal is fetched inside turret_rate_subsystem.
    turret_world_position_and_normal(parent, turret->system_info, &turret_pos, nullptr);
    ship_subsys *best = nullptr;
    // Starting from 0 keeps out anything rated zero or below, that is hidden subsystems and those
    // to the side of or behind the turret. If nothing scores higher, the result is null.
    float best_value = 0.0f;
    for (int i = start; i < n; i += step) {
        const float value = turret_rate_subsystem(parent, enemy, &turret_pos, turret, cands[i]) * weights[i];
        if (value > best_value) {
            best_value = value;
            best = cands[i];
        }
    }
    if (best_rating) {
        *best_rating = best ? best_value : 0.0f;
    }
    return best;
}

// --------------------------------------------------------- turret geometry

void turret_world_position_and_normal(const object *parent, const model_subsystem_info *tp, vec3d *pos,
                                      vec3d *normal)
{
    // On a null parent or subsystem neither output is written, so callers must not rely on them
    // then. Either output pointer may be null if it is not wanted.
    if (!parent || !tp) {
        return;
    }
    if (pos) {
        vec3d world;
        // The position is stored relative to the model, so it is turned by the parent's
        // orientation first and then moved to the parent's place.
        vec3d_unrotate(&world, &tp->position, &parent->orient);
        vec3d_add(pos, &world, &parent->pos);
    }
    if (normal) {
        // A normal is a direction, so it is only turned and never moved.
        vec3d_unrotate(normal, &tp->turret_normal, &parent->orient);
    }
}
