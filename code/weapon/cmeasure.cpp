// Countermeasures: the decoy's launch motion, the check that lets homing
// weapons near a fresh decoy chase it instead, and the notice to the player
// whose decoy drew a missile off.

#include "weapon/weapon_internal.h"

#include "hud/hud.h"
#include "iff_defs/iff_defs.h"
#include "localization/localize.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "physics/physics.h"

// Decoys drift back from the launching ship at this speed.
#define CMEASURE_DRIFT_SPEED 25.0f
#define CMEASURE_DAMP_TIME 10000.0f
#define CMEASURE_EVADED_FLASH_MS 800

void cmeasure_set_launch_velocity(object *decoy_obj, object *ship_obj, int seed)
{
    if (!decoy_obj || !ship_obj) {
        return;
    }
    physics_info *pi = &decoy_obj->phys_info;
    vec3d jitter;
    seeded_rand_vec(seed + 1, &jitter);
    vec3d_scale_add(&pi->vel, &ship_obj->phys_info.vel, &ship_obj->orient.fvec, -CMEASURE_DRIFT_SPEED);
    vec3d_scale_add(&pi->vel, &pi->vel, &jitter, 2.0f);
    pi->rotvel = vmd_zero_vector;
    pi->side_slip_time_const = CMEASURE_DAMP_TIME;
    pi->rotdamp = CMEASURE_DAMP_TIME;
    pi->max_vel = vmd_zero_vector;
    pi->max_vel.z = -CMEASURE_DRIFT_SPEED;
    pi->max_rotvel = vmd_zero_vector;
    vec3d_copy_scale(&pi->desired_vel, &decoy_obj->orient.fvec, -CMEASURE_DRIFT_SPEED);
}

void weapon_cmeasure_evaded_notice(object *obj)
{
    if (!obj || obj->type != OBJ_WEAPON || obj->parent < 0 || obj->parent >= MAX_OBJECTS) {
        return;
    }
    object *parent = &obj_array[obj->parent];
    if (player_obj && parent == player_obj) {
        hud_start_text_flash(XSTR("Evaded", 1430), CMEASURE_EVADED_FLASH_MS);
        weapon_play_sound_2d(WEAPON_SND_CMEASURE_EVADED);
    } else if (parent->flags & OBJ_FLAG_PLAYER_SHIP) {
        if (multi_is_server()) {
            send_countermeasure_result(obj->parent);
        }
    }
}

// The decoys among the used objects, in list order; their number.
static int cmeasure_gather(object **decoys)
{
    int count = 0;
    for (object *o = obj_used_list.next; o && o != &obj_used_list && count < MAX_OBJECTS; o = o->next) {
        const weapon_instance *cwp = weapon_of_object(o);
        if (cwp && (weapon_class_of(cwp)->flags & WCF_COUNTERMEASURE)) {
            decoys[count++] = o;
        }
    }
    return count;
}

// The homing weapon obj judges the decoys (the used list's, in its order)
// near it and may turn to chase one.
static void cmeasure_check_against(object *obj, object *const *decoys, int count)
{
    weapon_instance *wp = weapon_of_object(obj);
    if (!wp) {
        return;
    }
    const weapon_class_info *wip = weapon_class_of(wp);
    float best = wip->fov;
    const bool traitor = wp->team >= 0 && wp->team == Iff_traitor;
    const object *old_homing = wp->homing_object;

    for (int i = 0; i < count; i++) {
        object *o = decoys[i];
        if (o == obj) {
            continue;
        }
        const weapon_instance *cwp = weapon_of_object(o);
        const weapon_class_info *cwip = weapon_class_of(cwp);
        if (cwp->team == wp->team && !traitor) {
            continue;
        }
        vec3d dir;
        const float dist = vec3d_normalized_dir(&dir, &o->pos, &obj->pos);
        if (dist >= cwip->cm_effective_radius) {
            continue;
        }
        if (o->signature == wp->cmeasure_ignore_sig) {
            continue;
        }
        if (o->signature != wp->cmeasure_chase_sig) {
            // Each decoy is judged once per missile.
            const float effectiveness =
                (wip->flags & WCF_HOMING_ASPECT) ? cwip->cm_aspect_effectiveness : cwip->cm_heat_effectiveness;
            const float chance = wip->seeker_strength != 0.0f ? effectiveness / wip->seeker_strength : 1.0f;
            if (rand_float01() >= chance) {
                wp->cmeasure_ignore_sig = o->signature;
                continue;
            }
            wp->cmeasure_chase_sig = o->signature;
        }
        const float dot = vec3d_dot(&dir, &obj->orient.fvec);
        if (dot > best) {
            wp->homing_object = o;
            weapon_cmeasure_evaded_notice(o);
            best = dot;
        }
    }
    if (multi_is_server() && wp->homing_object != old_homing) {
        send_homing_target(obj->instance);
    }
}

void weapon_process_cmeasures()
{
    if (Cmeasures_pending == 0) {
        return;
    }
    if (Cmeasures_pending < 0) {
        Cmeasures_pending = 1;
    }
    Cmeasures_pending--;

    // The decoys are gathered once for every missile: judging them changes
    // no object.
    static object *decoys[MAX_OBJECTS];
    const int count = cmeasure_gather(decoys);
    for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        const weapon_instance *wp = weapon_of_object(o);
        if (wp && (weapon_class_of(wp)->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT))) {
            cmeasure_check_against(o, decoys, count);
        }
    }
}
