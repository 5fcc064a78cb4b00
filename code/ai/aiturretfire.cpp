// Turret aiming and firing: the per-frame turret behaviour that keeps its
// enemy, turns toward where the enemy will be, chooses the banks that may
// shoot and fires them with skill-dependent delays, lead and spread.

#include "ai/aiturret.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aichase.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "model/modelanim.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "sound/sound.h"
#include "weapon/beam.h"
#include "weapon/flak.h"
#include "weapon/swarm.h"
#include "weapon/weapon.h"

namespace {

// Bounds-checked lookup: an empty bank's -1 or an index past the table gives null, so callers test
// the pointer instead of the class number.
const weapon_class_info *wclass(int cls)
{
    return (cls >= 0 && cls < MAX_WEAPON_TYPES) ? &Weapon_classes[cls] : nullptr;
}

// Gives null for a null ship or an AI index outside the table. Callers then fall back to neutral
// values, for example accuracy 1 in the lead and AI class 0 in the fire delay.
ai_info *ai_of_ship(const ship *shipp)
{
    return (shipp && shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) ? &Ai_info[shipp->ai_index] : nullptr;
}

// The class of bank 0..6, -1 for an empty or missing bank.
int bank_class(const ship_weapon *sw, int bank)
{
    if (bank < MAX_SHIP_PRIMARY_BANKS) {
        return bank < sw->num_primary_banks ? sw->primary_bank_weapons[bank] : -1;
    }
    // Secondary banks follow the primaries in the numbering: with three primary banks, bank 4 is
    // secondary bank 1. The result is -1 when that bank lies beyond the mounted count or the
    // array.
    const int k = bank - MAX_SHIP_PRIMARY_BANKS;
    return (k < sw->num_secondary_banks && k < MAX_SHIP_SECONDARY_BANKS) ? sw->secondary_bank_weapons[k] : -1;
}

// Uses the same bank numbering as bank_class but checks no range, so the bank must already be
// known to lie in 0..6. The pointer goes into the turret's own weapons, so writing through it sets
// the stamp that turret_ai_frame reads.
int *bank_stamp(ship_weapon *sw, int bank)
{
    if (bank < MAX_SHIP_PRIMARY_BANKS) {
        return &sw->next_primary_fire_stamp[bank];
    }
    return &sw->next_secondary_fire_stamp[bank - MAX_SHIP_PRIMARY_BANKS];
}

bool turret_has_any_bank(const ship_weapon *sw)
{
    for (int b = 0; b < TURRET_MAX_BANKS; b++) {
        if (bank_class(sw, b) >= 0) {
            return true;
        }
    }
    return false;
}

// True when every filled bank's weapon carries all of flag (also for no bank).
bool turret_all_banks_have(const ship_weapon *sw, uint flag)
{
    for (int b = 0; b < TURRET_MAX_BANKS; b++) {
        const weapon_class_info *wip = wclass(bank_class(sw, b));
        if (wip && !(wip->flags & flag)) {
            return false;
        }
    }
    return true;
}

// Also true for a turret with no filled bank. turret_ai_frame therefore tests turret_has_any_bank
// first, otherwise an empty turret would count as a beam turret.
bool turret_all_beams(const ship_weapon *sw)
{
    return turret_all_banks_have(sw, WCF_BEAM);
}

bool turret_all_huge(const ship_weapon *sw)
{
    return turret_all_banks_have(sw, WCF_HUGE);
}

bool big_ship(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp && (ship_get_class_flags(shipp) & SCF_BIG_SHIP);
}

// The enemy changes: the aimed-at subsystem belonged to the old one.
void set_enemy(ship_subsys *ss, int objnum)
{
    // Choosing the same enemy again keeps the subsystem aimed at; only a real change clears it,
    // because the pointer belongs to the old enemy's ship.
    if (objnum != ss->turret_enemy_objnum) {
        ss->turret_enemy_subsys = nullptr;
    }
    ss->turret_enemy_objnum = objnum;
    // Object slots are reused, so the index alone cannot prove that the enemy is still the same
    // object. The stored signature lets turret_ai_frame notice at its start that the slot now
    // holds something else.
    ss->turret_enemy_signature = (objnum >= 0 && objnum < MAX_OBJECTS) ? obj_array[objnum].signature : -1;
}

// The signature is left as it was: the frame compares it only when the enemy index is not
// negative, and set_enemy writes a new one. The tracking time is untouched too, so callers that
// want the lead to start afresh must zero it themselves.
void drop_enemy(ship_subsys *ss)
{
    ss->turret_enemy_objnum = -1;
    ss->turret_enemy_subsys = nullptr;
}

// Keeps the tracking time within 0 to 5 seconds. The upper end matters to the aspect lock test in
// turret_ai_frame, which caps the lock time it asks for at the same 5.
void clamp_tracking(ship_subsys *ss)
{
    if (ss->turret_tracking_time < 0.0f) {
        ss->turret_tracking_time = 0.0f;
    } else if (ss->turret_tracking_time > 5.0f) {
        ss->turret_tracking_time = 5.0f;
    }
}

void play_launch_sound(int sound, const vec3d *pos)
{
    if (Snds && sound >= 0 && sound < Num_game_sounds) {
        snd_play_3d(&Snds[sound], pos, &r3d_eye_position);
    }
}

// The order of the teams matters: the question is whether the parent's team attacks the player's,
// not the reverse. False when there is no player object or no parent.
bool player_team_attacked_by(const object *parent)
{
    return player_obj && parent && iff_attacks(obj_team(parent), obj_team(player_obj));
}

// The range and minimum range of a bank against a target, by its class.
void bank_range(const ship *shipp, const weapon_class_info *wip, float *range, float *min_range)
{
    // For this kind the lock range alone counts and there is no minimum; speed and lifetime are
    // not looked at.
    if (wip->flags2 & WCF2_LOCAL_SSM) {
        *range = wip->lssm_lock_range;
        *min_range = 0.0f;
        return;
    }
    *range = wip->max_speed * wip->lifetime;
    // The shorter of flight distance and stated range wins: speed 400 and lifetime 5 give 2000,
    // and a weapon range of 1500 cuts that to 1500.
    if (wip->weapon_range < *range) {
        *range = wip->weapon_range;
    }
    *min_range = wip->min_range;
    if ((wip->flags & WCF_BEAM) && Nebula_sec_range && shipp && shipp->objnum >= 0 &&
        !ship_is_tagged(&obj_array[shipp->objnum])) {
        *range *= 0.8f;
    }
}

}  // namespace

// ---------------------------------------------------------------- geometry

void turret_get_gun_position(const object *parent, const ship_subsys *turret, vec3d *gun_pos, vec3d *gun_dir,
                             int use_barrel_dir, const vec3d *target_point)
{
    // Starts from the parent's centre and forward axis, or from fixed defaults without a parent,
    // so both outputs hold usable values even when the turret has no model information.
    vec3d pos = parent ? parent->pos : vec3d{0.0f, 0.0f, 0.0f};
    vec3d dir = parent ? parent->orient.fvec : vec3d{0.0f, 0.0f, 1.0f};
    const model_subsystem_info *info = turret ? turret->system_info : nullptr;
    const ship *shipp = ship_of_object(parent);
    if (parent && info) {
        const int model_num = shipp ? shipp->model_num : info->model_num;
        // The barrel stands where the turret last turned it.
        if (shipp) {
            // Poses the model with this ship's current turret angles before points are read from
            // it. The model is addressed by number rather than by ship, so the pose has to be
            // undone by model_reset_instance below; both calls hang on the same test, which keeps
            // them paired.
            ship_set_model_instance(const_cast<object *>(parent));
        }
        const int submodel = info->turret_barrel_submodel >= 0 ? info->turret_barrel_submodel : info->subobj_num;
        if (info->turret_firing_point_count > 0 && info->turret_firing_point_count <= MAX_TURRET_FIRING_POINTS) {
            // The counter grows without limit and is wrapped here: with 3 firing points a counter
            // of 4 selects point 1. Its callers raise it after each use, which makes the shots
            // walk through the muzzles.
            const int n = turret->turret_gun_counter >= 0 ? turret->turret_gun_counter : 0;
            const vec3d *pnt = &info->turret_firing_points[n % info->turret_firing_point_count];
            model_submodel_point_to_world(&pos, pnt, model_num, submodel, &parent->orient, &parent->pos);
        } else {
            model_submodel_point_to_world(&pos, &info->position, model_num, -1, &parent->orient, &parent->pos);
        }
        model_submodel_dir_rotate(&dir, &info->turret_normal, model_num, submodel, &parent->orient);
        vec3d_normalize_quiet(&dir);
        if (shipp) {
            model_reset_instance(model_num);
        }
    }
    // This must come after the muzzle position is known, since the direction runs from that muzzle
    // and not from the turret's centre. Without a target point the barrel's normal stands.
    if (!use_barrel_dir && target_point) {
        vec3d_sub(&dir, target_point, &pos);
        vec3d_normalize_quiet(&dir);
    }
    if (gun_pos) {
        *gun_pos = pos;
    }
    if (gun_dir) {
        *gun_dir = dir;
    }
}

// ------------------------------------------------------------------ aiming

void turret_predict_target_position(vec3d *out, const vec3d *gun_pos, const object *parent, const vec3d *aim_point,
                                    const vec3d *target_vel, float weapon_speed, float tracking)
{
    // A floor of 1 keeps the divisions by speed below finite for weapons with little or no speed.
    const float speed = weapon_speed > 1.0f ? weapon_speed : 1.0f;
    float limit = 2.0f;
    const ai_profile *profile = Mission_info.ai_profile;
    // Turrets hostile to the player's team need longer tracking, by a skill-dependent time, before
    // they get the exact intercept. Others switch over at 2.
    if (profile && player_team_attacked_by(parent)) {
        limit += profile->ai_in_range_time[ai_skill_index()];
    }
    // Early tracking uses a rough lead: flight time scaled by the tracking value. At distance 1000
    // and speed 500 the flight takes 2 s; tracking 0.5 moves the point by 1 s of target motion,
    // which is half the needed lead, and tracking 0 aims at where the target is now.
    if (tracking < limit) {
        const float d = parent ? vec3d_dist_quick(&parent->pos, aim_point) : 0.0f;
        vec3d_scale_add(out, aim_point, target_vel, tracking * d / speed);
        return;
    }
    float t = ai_intercept_time(gun_pos, target_vel, aim_point, speed);
    // A result of 0 is replaced by 100 seconds, which puts the aim far ahead along the target's
    // path instead of on its present place.
    if (t == 0.0f) {
        t = 100.0f;
    }
    vec3d_scale_add(out, aim_point, target_vel, t);

    float k = 1.0f;
    // The error factor k shrinks as tracking goes on. With limit 2 it is 3 at tracking 2, 2 at
    // tracking 3 and 1 from tracking 4 on.
    if (tracking <= 2.0f * limit) {
        k = (tracking / (-2.0f * limit) + 1.0f) * 4.0f + 1.0f;
    }
    const ship *shipp = ship_of_object(parent);
    const ai_info *aip = ai_of_ship(shipp);
    const float accuracy = aip ? aip->accuracy : 1.0f;
    // Accuracy 1 gives no error at all. With accuracy 0.8 and k = 3 the random vector is scaled by
    // 0.2 * 4 * 3 = 2.4.
    const float e = (1.0f - accuracy) * 4.0f * k;
    if (e != 0.0f) {
        const int parent_objnum = parent ? OBJ_INDEX(parent) : 0;
        // The seed changes once per second of mission time and differs between neighbouring object
        // numbers. The error thus holds still within a second instead of shaking the barrel every
        // frame; only 8 different errors occur.
        const int seed = (parent_objnum ^ (int)f2i(mission_time)) & 7;
        vec3d err;
        seeded_rand_vec(seed, &err);
        vec3d_add_scaled(out, &err, e);
    }
}

int turret_aim(ship *shipp, int parent_objnum, ship_subsys *turret, object *parent, object *enemy, vec3d *predicted,
               const vec3d *turret_fvec, float frametime)
{
    (void)parent_objnum;
    if (!turret || !turret->system_info) {
        return 0;
    }
    model_subsystem_info *tp = turret->system_info;
    const int down_normals = (tp->flags & MSS_FIRE_DOWN_NORMALS) ? 1 : 0;
    // Returns before predicted is written, as does the missing weapon class below. The caller must
    // therefore put a sensible point into it beforehand.
    if (!enemy || !parent) {
        return down_normals;
    }
    const ship_weapon *sw = &turret->weapons;
    // One weapon stands for the whole turret when leading: the first primary bank, or the first
    // secondary when there are no primaries. Its speed sets the lead even if another bank fires.
    int ref = sw->num_primary_banks > 0 ? sw->primary_bank_weapons[0]
                                        : (sw->num_secondary_banks > 0 ? sw->secondary_bank_weapons[0] : -1);
    const weapon_class_info *wip = wclass(ref);
    if (!wip) {
        return 0;
    }
    const float s = ship_get_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS);
    vec3d turret_pos;
    turret_world_position_and_normal(parent, tp, &turret_pos, nullptr);

    vec3d aim;
    // The order of choice is the picked subsystem, then a point on the hull of a big ship, then
    // the centre. A big ship's centre may lie far inside or out of the turret's view, which is why
    // it is the last resort.
    if (turret->turret_enemy_subsys && enemy->type == OBJ_SHIP) {
        ship_subsys_world_position(&aim, enemy, turret->turret_enemy_subsys);
    } else if (big_ship(enemy)) {
        float reach = wip->max_speed * wip->lifetime;
        if (wip->weapon_range < reach) {
            reach = wip->weapon_range;
        }
        turret_big_ship_attack_point(enemy, turret, &turret_pos, turret_fvec, &aim, tp->turret_fov, reach);
    } else {
        aim = enemy->pos;
    }

    // The state of the weapons subsystem slows the gain in precision: at full strength the
    // tracking time counts whole, at zero strength half, so 4 seconds count as 2.
    turret_predict_target_position(predicted, &turret_pos, parent, &aim, &enemy->phys_info.vel, wip->max_speed,
                                   (s + 1.0f) * turret->turret_tracking_time * 0.5f);

    // At strength 0.5 against an enemy of radius 100 the random vector is scaled by 0.5 * 1.5 *
    // 100 = 75.
    if (s < 0.7f) {
        // A damaged weapons subsystem spreads the aim over the enemy, anew
        // every 4 seconds.
        vec3d spread;
        seeded_rand_vec((int)(mission_time >> 18), &spread);
        vec3d_add_scaled(predicted, &spread, (1.0f - s) * 1.5f * enemy->radius);
    }

    vec3d to;
    vec3d_normalized_dir(&to, predicted, &turret_pos);
    // The field of view is a cosine, so a larger dot product means nearer to the normal. A point
    // outside the cone leaves the barrel where it is, and turret_ai_frame later drops such an
    // enemy.
    if (vec3d_dot(&to, turret_fvec) > tp->turret_fov && shipp) {
        model_turn_turret_toward(shipp->model_num, tp, &parent->orient, &turret->base_instance.angles,
                                 &turret->barrel_instance.angles, &parent->pos, predicted, frametime);
    }
    return down_normals;
}

// ----------------------------------------------------------------- firing

int ai_homing_fire_allowed(int shooter_objnum, int target_objnum, int weapon_class)
{
    if (target_objnum < 0 || target_objnum >= MAX_OBJECTS) {
        return 1;
    }
    const weapon_class_info *wip = wclass(weapon_class);
    object *target = &obj_array[target_objnum];
    int k = 0;
    const ship *tship = ship_of_object(target);
    if (tship) {
        if (wip && (wip->flags & WCF_BEAM) && (target->flags & OBJ_FLAG_BEAM_PROTECTED)) {
            return 0;
        }
        // Homing weapons already in flight are counted for small ships only. For a bigger ship k
        // stays 0 and the limits that depend on it do not bite.
        if (ship_get_class_flags(tship) & SCF_SMALL_SHIP) {
            for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
                if (o->type != OBJ_WEAPON || o->instance < 0 || o->instance >= MAX_WEAPONS) {
                    continue;
                }
                const weapon_instance *wp = &Weapons[o->instance];
                const weapon_class_info *w = wclass(wp->weapon_info_index);
                if (w && (w->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) && wp->homing_object == target) {
                    k++;
                }
            }
        }
    }
    // Everything past this point concerns homing weapons. The beam protection test has to stand
    // above it, because beams would otherwise leave here with permission.
    if (!wip || !(wip->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT))) {
        return 1;
    }
    if (!(target->flags & OBJ_FLAG_PLAYER_SHIP)) {
        // Up to three homing weapons already on the target raise no question. From four on, their
        // damage is added up and a further one is allowed while the sum does not exceed the hull:
        // four of 100 against a hull of 300 refuse it.
        if (k < 4) {
            return 1;
        }
        float damage = 0.0f;
        for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
            if (o->type != OBJ_WEAPON || o->instance < 0 || o->instance >= MAX_WEAPONS) {
                continue;
            }
            const weapon_instance *wp = &Weapons[o->instance];
            const weapon_class_info *w = wclass(wp->weapon_info_index);
            if (w && (w->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) && wp->homing_object == target) {
                damage += w->damage;
            }
        }
        return damage <= target->hull_strength ? 1 : 0;
    }
    // The player's ship: outside the skill's time windows only when the
    // player has turned on the shooter.
    const bool player_targets_shooter = Player_ai && Player_ai->target_obj == shooter_objnum;
    if (!player_targets_shooter) {
        const int seconds = (int)f2i(mission_time);
        // The window changes every 10 seconds and differs by target number. For target 0 at 50 s
        // it is (5 ^ 1) % 7 = 4, which refuses at skill 2; at 30 s it is (3 ^ 1) % 7 = 2, which
        // passes. Higher skill leaves fewer closed windows.
        if ((((seconds / 10) ^ target_objnum ^ 1) % 7) > ai_skill_index()) {
            return 0;
        }
    }
    const ai_profile *profile = Mission_info.ai_profile;
    if (!profile) {
        return 1;
    }
    const int allowed = profile->max_missiles_locked_on_player[ai_skill_index()] + ((wip->flags & WCF_SWARM) ? 2 : 0);
    return allowed >= k ? 1 : 0;
}

void turret_set_next_fire_timestamp(int bank, int weapon_class, ship_subsys *turret, const ai_info *aip)
{
    const weapon_class_info *wip = wclass(weapon_class);
    if (!turret || !wip || bank < 0 || bank >= TURRET_MAX_BANKS) {
        return;
    }
    const float w = 1000.0f * wip->fire_wait;
    float delay;
    // These weapons wait exactly their fire wait: neither skill, AI class nor the random spread
    // below touches them.
    if (wip->flags2 & WCF2_SAME_TURRET_COOLDOWN) {
        delay = w;
    } else {
        const int n = Num_ai_classes;
        const int cls = aip ? aip->ai_class : 0;
        const ai_profile *profile = Mission_info.ai_profile;
        const float f = profile ? profile->friendly_fire_delay_scale[ai_skill_index()] : 1.0f;
        const float h = profile ? profile->hostile_fire_delay_scale[ai_skill_index()] : 1.0f;
        bool friendly = false;
        if (aip && Player_ship) {
            const int ai_index = (int)(aip - Ai_info);
            // The AI record is matched to its ship by index, and the ship's team is compared with
            // the player's. If no ship matches, or there is no player ship, the hostile scale
            // applies.
            for (ship_obj *so : ship_objs()) {
                const ship *own = (so->objnum >= 0 && so->objnum < MAX_OBJECTS) ? ship_obj_ship(so)
                                                                                 : nullptr;
                if (own && own->ai_index == ai_index) {
                    friendly = own->team == Player_ship->team;
                    break;
                }
            }
        }
        const float scale = friendly ? f : h;
        const bool team_game = game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM);
        if (team_game) {
            // A lower AI class waits longer. With 5 classes, class 2, a fire wait of 2 s and scale
            // 1, an ordinary weapon gets 2000 + 2 * 100 = 2200 ms and flak 1000 + 2 * 40 = 1080
            // ms, before the 10 percent spread either way.
            delay = (wip->flags & WCF_FLAK) ? 0.5f * f * w + (float)(n - cls - 1) * 40.0f
                                             : f * w + (float)(n - cls - 1) * 100.0f;
        } else if (wip->flags & WCF_FLAK) {
            delay = 0.5f * scale * w + (float)(n - cls - 1) * 40.0f;
        } else if (wip->flags & WCF_HUGE) {
            delay = f * w + (float)(n - cls - 1) * 100.0f;
        } else {
            delay = scale * w + (float)(n - cls - 1) * 100.0f;
        }
        delay *= rand_float_range(0.9f, 1.1f);
    }
    *bank_stamp(&turret->weapons, bank) = timestamp((int)delay);
}

void turret_fire_weapon(int bank, ship_subsys *turret, int parent_objnum, const vec3d *gun_pos,
                        const vec3d *fire_dir, const vec3d *predicted)
{
    if (!turret || parent_objnum < 0 || parent_objnum >= MAX_OBJECTS || bank < 0 || bank >= TURRET_MAX_BANKS) {
        return;
    }
    object *parent = &obj_array[parent_objnum];
    ship *shipp = ship_of_object(parent);
    const int cls = bank_class(&turret->weapons, bank);
    const weapon_class_info *wip = wclass(cls);
    if (!shipp || !wip) {
        return;
    }
    const ai_profile *profile = Mission_info.ai_profile;
    const int enemy_objnum = turret->turret_enemy_objnum;
    object *enemy = (enemy_objnum >= 0 && enemy_objnum < MAX_OBJECTS) ? &obj_array[enemy_objnum] : nullptr;

    // A refusal comes before any stamp is written, so the bank itself stays loaded and does not
    // pay its fire wait for a shot that was not made.
    if (!ai_homing_fire_allowed(parent_objnum, enemy_objnum, cls)) {
        if (!profile || !(profile->flags & AIPF_DONT_INSERT_RANDOM_TURRET_FIRE_DELAY)) {
            turret->turret_next_fire_check = timestamp((int)(1000.0f * rand_float_range(0.9f, 1.1f)));
        }
        return;
    }

    matrix orient;
    matrix_set_forward(&orient, fire_dir, 0, 0);
    // Kept for shots that come later without an aim of their own: turret_swarm_fire_one and the
    // spawn branch of turret_ai_frame read this direction.
    turret->turret_last_fire_direction = *fire_dir;
    // Stamped before the weapon kind is looked at, so a beam bank that is not free to fire also
    // waits its full time instead of being tried at every check.
    turret_set_next_fire_timestamp(bank, cls, turret, ai_of_ship(shipp));
    // The tracking time decays by the fire wait of the bank that fired last.
    turret->turret_decay_weapon = cls;

    if (wip->flags & WCF_BEAM) {
        if (turret->turret_flags & TURRET_FLAG_BEAMS_FREE) {
            beam_fire_info fire;
            memset(&fire, 0, sizeof(fire));
            fire.weapon_class = cls;
            fire.shooter = parent;
            fire.target = enemy;
            fire.target_subsys = nullptr;
            fire.turret = turret;
            fire.accuracy = 1.0f;
            fire.from_fighter = false;
            beam_fire(&fire);
            if (shipp->cloak_stage == 2) {
                const beam_params *b = &wip->beam;
                // The time handed over covers the whole beam and one second more: warmup 1500,
                // warmdown 500 and life 2 s give 1500 + 500 + 1000 + 2000 = 5000 ms. Ordinary
                // shots further down use 500 ms.
                shipfx_cloak_pending(shipp, b->warmup + b->warmdown + 1000 + (int)(1000.0f * b->life), 0);
            }
        }
    } else if (wip->flags & WCF_SWARM) {
        // This only starts the volley; the single missiles are made by turret_swarm_fire_one,
        // which works out the muzzle anew for each of them.
        turret_swarm_start(parent_objnum, turret, cls);
    } else {
        for (int shot = 0; shot < wip->shots; shot++) {
            const int wobj = weapon_create(gun_pos, &orient, cls, parent_objnum, -1, 1);
            weapon_set_homing_target(wobj, parent_objnum, enemy_objnum, 1, turret->turret_enemy_subsys);
            if (wobj < 0) {
                continue;
            }
            weapon_instance *wp = &Weapons[obj_array[wobj].instance];
            wp->target_num = enemy_objnum;
            // Index and signature are stored together, so that a later reuse of the enemy's slot
            // can be told from the enemy itself.
            wp->target_sig = enemy ? enemy->signature : -1;
            wp->turret_subsys = turret;
            float flak_range = 0.0f;
            if (wip->flags & WCF_FLAK) {
                flak_create_muzzle_flash(gun_pos, fire_dir, &parent->phys_info, cls);
                flak_pick_range(&obj_array[wobj], gun_pos, predicted ? predicted : gun_pos,
                                ship_get_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS));
                flak_range = flak_get_range(&obj_array[wobj]);
            }
            // Only the server announces turret shots. The flak message carries the burst range as
            // well, since that was picked here for this very shell.
            if (game_is_multiplayer() && multi_is_server()) {
                const int index = ship_get_subsys_index(turret, parent_objnum);
                if (wip->flags & WCF_FLAK) {
                    send_turret_flak_fired(parent_objnum, index, wobj, flak_range);
                } else {
                    send_turret_fired(parent_objnum, index, wobj);
                }
            }
            if (parent != player_obj) {
                play_launch_sound(wip->launch_snd, gun_pos);
            }
        }
        if (shipp->cloak_stage == 1 || shipp->cloak_stage == 2) {
            shipfx_cloak_pending(shipp, 500, 0);
        }
    }
    // Each shot renews the timer of the opened turret, so it runs from the last shot and not from
    // the moment of opening.
    if (turret->turret_anim_state == 2) {
        turret->turret_anim_timer = timestamp(100);
    }
}

void turret_swarm_fire_one(int parent_objnum, ship_subsys *turret, int weapon_class, int target_objnum,
                           ship_subsys *target_subsys)
{
    if (!turret || parent_objnum < 0 || parent_objnum >= MAX_OBJECTS) {
        return;
    }
    object *parent = &obj_array[parent_objnum];
    const weapon_class_info *wip = wclass(weapon_class);
    if (parent->type != OBJ_SHIP || !wip) {
        return;
    }
    vec3d gun_pos, dir;
    turret_get_gun_position(parent, turret, &gun_pos, &dir, 1, nullptr);
    // Raised for each missile, after the position was read, so a volley spreads over the turret's
    // firing points.
    turret->turret_gun_counter++;
    const ai_profile *profile = Mission_info.ai_profile;
    // Primary weapons, and non-homing ones when the profile asks for it, cannot correct their
    // course. They take the direction aimed at when the volley began instead of the barrel's
    // normal.
    if (wip->subtype == WEAPON_SUBTYPE_PRIMARY ||
        (profile && (profile->flags & AIPF_HACK_IMPROVE_NON_HOMING_SWARM_TURRET_FIRE_ACCURACY) &&
         !(wip->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)))) {
        dir = turret->turret_last_fire_direction;
    }
    matrix orient;
    matrix_set_forward(&orient, &dir, 0, 0);
    const int wobj = weapon_create(&gun_pos, &orient, weapon_class, parent_objnum, -1, 1);
    weapon_set_homing_target(wobj, parent_objnum, target_objnum, 1, target_subsys);
    if (wobj < 0) {
        return;
    }
    weapon_instance *wp = &Weapons[obj_array[wobj].instance];
    wp->target_num = target_objnum;
    wp->target_sig = (target_objnum >= 0 && target_objnum < MAX_OBJECTS) ? obj_array[target_objnum].signature : -1;
    wp->turret_subsys = turret;
    if (parent != player_obj) {
        play_launch_sound(wip->launch_snd, &gun_pos);
    }
    if (game_is_multiplayer() && multi_is_server()) {
        send_turret_fired(parent_objnum, ship_get_subsys_index(turret, parent_objnum), wobj);
    }
}

// ------------------------------------------------------------- the frame

void turret_ai_frame(ship *shipp, ship_subsys *ss, int parent_objnum, float frametime)
{
    if (!shipp || !ss || !ss->system_info || parent_objnum < 0 || parent_objnum >= MAX_OBJECTS) {
        return;
    }
    model_subsystem_info *tp = ss->system_info;
    ship_weapon *sw = &ss->weapons;

    // 1-2: dead, disrupted, locked, empty, or beams held back.
    if (ss->current_hits < 0.0f || ship_subsys_disrupted(ss) || (ss->turret_flags & TURRET_FLAG_LOCKED)) {
        return;
    }
    if (!turret_has_any_bank(sw)) {
        return;
    }
    const bool all_beams = turret_all_beams(sw);
    if (all_beams && !(ss->turret_flags & TURRET_FLAG_BEAMS_FREE)) {
        return;
    }

    // 3: the "turret firing" animation opens before the first shot.
    if (ss->turret_anim_state == 0) {
        bool started = false;
        for (int i = 0; i < tp->triggered_rotation_count; i++) {
            const triggered_rotation *entry = &tp->triggered_rotations[i];
            if (entry->type == ANIM_TRIGGER_TURRET_FIRING) {
                model_anim_start_subsys(&ss->anim_state, entry, 1);
                started = true;
            }
        }
        if (started) {
            ss->turret_anim_state = 1;
            ss->turret_anim_timer = model_anim_subsys_done_time(ss, ANIM_TRIGGER_TURRET_FIRING, -1);
        }
    }
    if (ss->turret_anim_state == 1) {
        if (!timestamp_is_set(ss->turret_anim_timer) || !timestamp_passed(ss->turret_anim_timer)) {
            return;
        }
        ss->turret_anim_state = 2;
        ss->turret_anim_timer = timestamp(1000);
    }

    // 4: an enemy that is gone is forgotten.
    if (ss->turret_enemy_objnum >= 0) {
        if (ss->turret_enemy_objnum >= MAX_OBJECTS ||
            obj_array[ss->turret_enemy_objnum].signature != ss->turret_enemy_signature) {
            drop_enemy(ss);
        }
    } else {
        ss->turret_enemy_subsys = nullptr;
    }

    object *parent = &obj_array[parent_objnum];
    vec3d tpos, tvec;
    turret_world_position_and_normal(parent, tp, &tpos, &tvec);
    object *enemy = ss->turret_enemy_objnum >= 0 ? &obj_array[ss->turret_enemy_objnum] : nullptr;
    // A starting value for the cases in which turret_aim returns without writing a prediction; the
    // distance test below reads it either way.
    vec3d predicted = enemy ? enemy->pos : tpos;
    int down_normals = turret_aim(shipp, parent_objnum, ss, parent, enemy, &predicted, &tvec, frametime);

    // 6: the rest waits for the fire check.
    if (!timestamp_is_set(ss->turret_next_fire_check) || !timestamp_passed(ss->turret_next_fire_check)) {
        return;
    }

    float d = 0.0f;
    if (enemy) {
        // Measured to the enemy's surface rather than its centre: 1200 away with radius 300 counts
        // as 900. Inside the radius it is 0, which fails any positive minimum range.
        d = vec3d_dist(&tpos, &predicted) - enemy->radius;
        if (d < 0.0f) {
            d = 0.0f;
        }
    }
    const int attack_mask = iff_get_attack_mask(obj_team(parent));
    const int near = ai_count_hostile_fighters_near(attack_mask, &tpos, 1500.0f);

    // 9: the banks that may fire now.
    int list[TURRET_MAX_BANKS];
    int count = 0;
    for (int b = 0; b < TURRET_MAX_BANKS; b++) {
        const int cls = bank_class(sw, b);
        const weapon_class_info *wip = wclass(cls);
        if (!wip) {
            continue;
        }
        const int stamp = *bank_stamp(sw, b);
        if (!timestamp_is_set(stamp) || !timestamp_passed(stamp)) {
            continue;
        }
        if (wip->flags & WCF_SPAWN) {
            // Spawn weapons go into crowds of small ships, whatever the enemy.
            if (near >= 3 || (near == 2 && rand_float01() < 0.1f)) {
                turret_fire_weapon(b, ss, parent_objnum, &tpos, &ss->turret_last_fire_direction, nullptr);
            } else {
                ss->turret_next_fire_check = timestamp(1000);
            }
            continue;
        }
        if (!enemy) {
            continue;
        }
        float range, min_range;
        bank_range(shipp, wip, &range, &min_range);
        if (d > range || d < min_range) {
            continue;
        }
        if ((wip->flags & WCF_HUGE) && !big_ship(enemy)) {
            continue;
        }
        if (enemy->type == OBJ_SHIP) {
            if ((enemy->flags & OBJ_FLAG_PROTECTED) ||
                ((enemy->flags & OBJ_FLAG_BEAM_PROTECTED) && (wip->flags & WCF_BEAM))) {
                drop_enemy(ss);
                ss->turret_tracking_time = 0.0f;
                enemy = nullptr;
                continue;
            }
        } else if ((wip->flags2 & WCF2_TAGGED_ONLY) || (ss->turret_flags & TURRET_FLAG_TAGGED_ONLY)) {
            continue;
        }
        list[count++] = b;
    }
    // The list can be empty because banks are still reloading, not just because of range or kind.
    // The enemy is given up in either case and has to be found again by the search.
    if (count == 0) {
        drop_enemy(ss);
        enemy = nullptr;
    }

    // 11: the target search, when due.
    if (timestamp_is_set(ss->turret_next_target_check) && timestamp_passed(ss->turret_next_target_check)) {
        int t = turret_select_target(ss, parent_objnum, &tpos, &tvec, ss->turret_enemy_objnum, tp->turret_fov);
        if (t >= 0) {
            const object *cand = &obj_array[t];
            // The search may return a target that none of the banks may hurt: a beam-protected
            // object for a turret with beams alone, or a small ship for one with huge weapons
            // alone. Such a result counts as nothing found.
            if ((all_beams && (cand->flags & OBJ_FLAG_BEAM_PROTECTED)) ||
                (turret_all_huge(sw) && cand->type == OBJ_SHIP && !big_ship(cand))) {
                t = -1;
            }
        }
        if (t < 0) {
            drop_enemy(ss);
            enemy = nullptr;
        } else {
            const bool had_enemy = ss->turret_enemy_objnum >= 0;
            set_enemy(ss, t);
            enemy = &obj_array[t];
            // A turret that had no enemy only takes note of the new one and leaves. The search
            // stamp is not renewed, so the next frame that gets this far searches again, with this
            // enemy as the current one, and then picks the subsystem.
            if (!had_enemy) {
                return;
            }
        }
        if (!enemy) {
            ss->turret_next_target_check = timestamp((int)(2000.0f * rand_float_range(0.9f, 1.1f)));
        } else {
            float b = 1.0f;
            if (enemy->type == OBJ_SHIP) {
                ss->turret_enemy_subsys = turret_pick_enemy_subsys(parent, ss, enemy, &b);
            }
            // A well-seen subsystem is kept longer: rating 1 waits 3000 ms, 0.6 waits 2200 ms, and
            // 0.5 or less a flat 2000 ms. Targets that are not ships keep b at 1 and get 3000 ms.
            ss->turret_next_target_check = timestamp(b > 0.5f ? (int)(1000.0f + 2000.0f * b) : 2000);
        }
        // The new enemy is aimed at from here on.
        down_normals = turret_aim(shipp, parent_objnum, ss, parent, enemy, &predicted, &tvec, frametime);
    }
    if (!enemy) {
        // Raises the wait to at least half a second but leaves a longer one alone, such as the
        // full second set by a spawn bank without enough targets.
        if (timestamp_until(ss->turret_next_fire_check) < 500) {
            ss->turret_next_fire_check = timestamp(500);
        }
        return;
    }

    // Drop conditions: docked with us, being docked with, protected.
    ai_info *aip = ai_of_ship(shipp);
    // Protection is tested again because the search above may have put a new enemy in place after
    // the bank loop made its test.
    if (dock_group_contains(parent, enemy) ||
        (aip && aip->mode == AI_MODE_DOCK && aip->goal_obj == ss->turret_enemy_objnum) ||
        (enemy->flags & OBJ_FLAG_PROTECTED)) {
        drop_enemy(ss);
        return;
    }
    // 12: out of the field of view.
    vec3d to_pred;
    vec3d_normalized_dir(&to_pred, &predicted, &tpos);
    if (!(vec3d_dot(&to_pred, &tvec) > tp->turret_fov)) {
        drop_enemy(ss);
        ss->turret_tracking_time = 0.0f;
        return;
    }

    // 13: the gun.
    vec3d gun, gun_dir;
    // With down_normals 0 the direction returned already points at the predicted point, so dot
    // below comes out at about 1 and the angle tests pass. They matter for turrets that fire along
    // their barrel normals.
    turret_get_gun_position(parent, ss, &gun, &gun_dir, down_normals, &predicted);
    ss->turret_gun_counter++;
    vec3d v;
    const float dist = vec3d_normalized_dir(&v, &predicted, &gun);
    const float dot = vec3d_dot(&v, &gun_dir);

    // 14: each bank by its kind.
    bool fired = false;
    for (int i = 0; i < count && ss->turret_enemy_objnum >= 0; i++) {
        const int b = list[i];
        const weapon_class_info *wip = wclass(bank_class(sw, b));
        vec3d fire_dir = v;
        if (wip->flags & WCF_FLAK) {
            flak_jitter_aim(&fire_dir, dist, ship_get_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS));
        }
        bool shoot;
        if (wip->flags & WCF_HOMING_HEAT) {
            shoot = dist < 50.0f || dot > 0.7f;
        } else if (wip->flags & WCF_HOMING_ASPECT) {
            shoot = false;
            if (dist < 50.0f || dot > 0.8f) {
                // Tracking builds up toward the lock even when no shot follows. The lock time
                // asked for is capped at 5, as the tracking time is: a class needing 8 seconds
                // could otherwise never fire.
                ss->turret_tracking_time += 2.0f * wip->fire_wait;
                clamp_tracking(ss);
                const float lock = wip->min_lock_time < 5.0f ? wip->min_lock_time : 5.0f;
                shoot = dot > 0.8f && ss->turret_tracking_time >= lock;
            }
        } else {
            shoot = dist < 75.0f || dot > 0.8f;
        }
        if (!shoot) {
            continue;
        }
        // Firing improves the aim: a fire wait of 0.5 s adds 1 s of tracking, which turret_aim
        // passes on to the lead.
        ss->turret_tracking_time += 2.0f * wip->fire_wait;
        clamp_tracking(ss);
        turret_fire_weapon(b, ss, parent_objnum, &gun, &fire_dir, &predicted);
        fired = true;
    }

    // 15: the next fire check.
    if (fired) {
        // The next check falls on the earliest stamp of the banks, so the quickest one is not held
        // up by the slower. Values of 0 and 1 are passed over as not being real times.
        int earliest = 0;
        const int *stamps[2] = {sw->next_primary_fire_stamp, sw->next_secondary_fire_stamp};
        const int counts[2] = {MAX_SHIP_PRIMARY_BANKS, MAX_SHIP_SECONDARY_BANKS};
        for (int kind = 0; kind < 2; kind++) {
            for (int i = 0; i < counts[kind]; i++) {
                const int stamp = stamps[kind][i];
                if (stamp > 1 && (earliest == 0 || stamp < earliest)) {
                    earliest = stamp;
                }
            }
        }
        if (earliest > 0) {
            ss->turret_next_fire_check = earliest;
        }
    } else {
        // A check without a shot costs twice what a shot gains: with a fire wait of 0.5 s tracking
        // falls by 2 s, down to 0 at the lowest. If no valid class is recorded, nothing is taken
        // off.
        const weapon_class_info *decay = wclass(ss->turret_decay_weapon);
        ss->turret_tracking_time -= 4.0f * (decay ? decay->fire_wait : 0.0f);
        clamp_tracking(ss);
        ss->turret_next_fire_check = timestamp(500);
    }
}
