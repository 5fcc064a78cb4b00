// What a chasing AI ship decides about its guns and missiles: where to aim
// (a lead with a skill-scaled error that shrinks while the enemy stays in
// the sights), when to pull the primary trigger, which secondary bank to
// use, and when a secondary may leave its rail.

#include "ai/ai.h"
#include "ai/aichase.h"
#include "ai/ai_profiles.h"
#include "ai/ai_internal.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cmath>

// Turns a chasing ship's view of its enemy into gun and missile shots. ai_chase_fire drives a
// frame: it raises or decays enemy_in_sight_time, tests angle and distance, then calls
// ai_fire_primary and ai_chase_fire_secondary. The same sight time shrinks the error in
// ai_compute_aim_point. Aim point and gun position reach ai_fire_primary through two file-wide
// variables, so a ship's own aim has to be the last one computed before it fires. For missiles,
// ai_choose_secondary sets the bank and a fast-fire flag that decides how the next delay is worked
// out.
int Nebula_sec_range = 0;

namespace {

// The last aim point and gun position ai_compute_aim_point worked out,
// whichever ship computed them; ai_fire_primary snaps the nose to them.
vec3d Ai_last_aim_point = {0.0f, 0.0f, 0.0f};
vec3d Ai_last_gun_pos = {0.0f, 0.0f, 0.0f};

// Null for an index outside the weapon table; callers test the result before they read a speed or
// a flag from it.
const weapon_class_info *wclass(int cls)
{
    return (cls >= 0 && cls < MAX_WEAPON_TYPES) ? &Weapon_classes[cls] : nullptr;
}

bool multi_team_game()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM);
}

}  // namespace

// A level outside the table gets the middle entry, 400. The result scales the stealth error in
// ai_compute_aim_point, where it is a divisor, so no entry may be zero.
float ai_stealth_sight_range(int level)
{
    static const float ranges[AI_SKILL_LEVELS] = {260.0f, 360.0f, 400.0f, 440.0f, 520.0f};
    return (level >= 0 && level < AI_SKILL_LEVELS) ? ranges[level] : ranges[2];
}

// Uses the first point of the first gun bank whichever bank is selected, turned from model to
// world axes by the ship's orientation.
void ai_gun_position(vec3d *out, const object *objp)
{
    *out = objp->pos;
    const ship *shipp = ship_of_object(objp);
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    // A model without gun banks shoots from the ship's centre.
    if (pm && pm->gun_bank_count > 0 && pm->gun_banks && pm->gun_banks[0].slot_count > 0) {
        vec3d world;
        vec3d_unrotate(&world, &pm->gun_banks[0].points[0], &objp->orient);
        vec3d_add(out, &objp->pos, &world);
    }
}

void ai_compute_aim_point(vec3d *out, object *objp, object *enemy, ai_info *aip)
{
    if (!out) {
        return;
    }
    // With a null argument the caller still gets a usable point: the enemy's centre, else the
    // ship's own, else the origin. The remembered aim point is left as it was.
    if (!objp || !enemy || !aip) {
        *out = enemy ? enemy->pos : (objp ? objp->pos : vec3d{0.0f, 0.0f, 0.0f});
        return;
    }
    const ship *shipp = ship_of_object(objp);
    const int level = ai_skill_index();

    // 1. Shot speed.
    float shot_speed = 100.0f;
    if (shipp) {
        const ship_weapon *sw = &shipp->weapons;
        const int bank = sw->current_primary_bank;
        if (bank >= 0 && bank < sw->num_primary_banks && bank < MAX_SHIP_PRIMARY_BANKS) {
            const weapon_class_info *wc = wclass(sw->primary_bank_weapons[bank]);
            if (wc) {
                // The speed divides the distance below, so it is held at 1 or more. Without a
                // valid bank or weapon the default of 100 stays.
                shot_speed = wc->max_speed < 1.0f ? 1.0f : wc->max_speed;
            }
        }
    }

    // 2. In-range time.
    float in_range = 2.0f;
    // Ships hostile to the player's team get the profile's extra time for the skill level, except
    // in team multiplayer. A longer in_range delays both the exact lead and the smallest error: an
    // extra 1.5 makes it 3.5 seconds, and the error then stops shrinking at 7.
    if (!multi_team_game() && shipp && Player_ship && iff_attacks(shipp->team, Player_ship->team)) {
        const ai_profile *p = Mission_info.ai_profile;
        in_range = 2.0f + (p ? p->ai_in_range_time[level] : 0.0f);
    }

    // 3. Lead.
    const float t = aip->enemy_in_sight_time;
    vec3d point = enemy->pos;
    vec3d gun;
    ai_gun_position(&gun, objp);
    if (t < in_range) {
        // The rough lead is the shot's flight time multiplied by the sight time. At distance 600
        // and shot speed 300 the flight takes 2 seconds: after 0.5 seconds in sight the lead is 1
        // second of enemy motion, after 1 second the full 2, after 1.5 seconds 3.
        const float lead = vec3d_dist_quick(&objp->pos, &enemy->pos) * t / shot_speed;
        vec3d_add_scaled(&point, &enemy->phys_info.vel, lead);
    } else {
        float ti = ai_intercept_time(&gun, &enemy->phys_info.vel, &enemy->pos, shot_speed);
        // A time of zero is taken as no solution and replaced by 100 seconds, which puts the aim
        // far ahead on the enemy's course.
        if (ti == 0.0f) {
            ti = 100.0f;
        }
        vec3d_add_scaled(&point, &enemy->phys_info.vel, ti);
    }
    Ai_last_gun_pos = gun;

    // 4.-6. Error size.
    const float a = aip->accuracy;
    float err;
    // The error falls in a straight line with sight time and then stays level; both formulas meet
    // at t = 2 * in_range. With accuracy 0.75 and in_range 2 it is 5 units at first sight, 3 after
    // 2 seconds and 1 from 4 seconds on. Accuracy 1 gives no error at all.
    if (t > 2.0f * in_range) {
        err = (1.0f - a) * 4.0f;
    } else {
        err = ((t / (-2.0f * in_range) + 1.0f) * 4.0f + 1.0f) * (1.0f - a) * 4.0f;
    }
    if (aip->flags & AI_FLAG_STEALTH_HUNT) {
        const float d = vec3d_dist_quick(&objp->pos, &enemy->pos);
        vec3d u;
        vec3d_normalized_dir(&u, &enemy->pos, &objp->pos);
        // Hunting a stealth ship adds an error that grows with distance and with the angle off the
        // nose. For accuracy 0.5 at exactly the sight range it is 0.4 * 3 * 2 * 0.5 = 1.2 units
        // dead ahead and 7.2 directly behind. The 1.4 keeps a remainder even when the nose is
        // exactly on the enemy.
        err += (1.4f - vec3d_dot(&u, &objp->orient.fvec)) * 3.0f * (d / ai_stealth_sight_range(level) + 1.0f) *
               (1.0f - a);
    }

    // 7. One of eight directions per ship, changing every second.
    vec3d dir;
    // Shifting the fixed-point time by 16 bits leaves whole seconds. Object 5 uses seed 5 ^ 3 = 6
    // in second 3 and 5 ^ 4 = 1 in second 4. Within one second the miss keeps its direction, so
    // the aim doesn't jitter from frame to frame.
    seeded_rand_vec((OBJ_INDEX(objp) ^ (int)((int32_t)mission_time >> 16)) & 7, &dir);
    vec3d_add_scaled(&point, &dir, err);
    *out = point;
    Ai_last_aim_point = point;
}

// Returns 1 once both fire calls were made, whether or not a gun went off, and 0 when the ship
// held its fire. ai_chase_fire releases the banks on 0.
int ai_fire_primary(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_record_of_object(objp);
    if (!shipp || !aip) {
        return 0;
    }
    // 1. A crowded weapon table halves AI fire.
    if (Num_weapons > 315 && rand_float01() > 0.5f) {
        return 0;
    }
    ship_weapon *sw = &shipp->weapons;
    object *target = (aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS) ? &obj_array[aip->target_obj] : nullptr;

    // 2. Bank choice, renewed every five seconds.
    const bool bank_valid = sw->current_primary_bank >= 0 && sw->current_primary_bank < sw->num_primary_banks;
    // An invalid bank forces a new choice at once, whatever the stamp says. With a valid bank, a
    // stamp that was never set doesn't trigger one. Without a target the bank stays and just the
    // stamp is renewed.
    if (!bank_valid || (timestamp_is_set(aip->primary_reselect_stamp) && timestamp_passed(aip->primary_reselect_stamp))) {
        if (target) {
            ai_select_primary_weapon(objp, target, aip->target_subsys ? WCF_PUNCTURE : 0);
        }
        ship_animate_primary_banks(shipp);
        aip->primary_reselect_stamp = timestamp(5000);
    }

    // 3. Aim snap within 3 degrees.
    if (vec3d_mag_quick(&Ai_last_aim_point) >= 0.001f && vec3d_dist_exceeds_epsilon(&Ai_last_aim_point, &Ai_last_gun_pos)) {
        vec3d d;
        vec3d_normalized_dir(&d, &Ai_last_aim_point, &Ai_last_gun_pos);
        // 0.9986295 is the cosine of 3 degrees. Inside that cone the whole ship is turned onto the
        // aim line, with the old up vector passed along to settle the roll. The tests before this
        // skip an aim point still at its zero start and two points too close together to give a
        // direction.
        if (vec3d_dot(&d, &objp->orient.fvec) > 0.9986295f) {
            vec3d up = objp->orient.uvec;
            matrix_from_vectors(&objp->orient, &d, &up, nullptr);
        }
    }

    // 4. Protected targets.
    if (target && (target->flags & OBJ_FLAG_PROTECTED)) {
        const ship *tship = ship_of_object(target);
        const bool subsys_alive = aip->target_subsys && tship && aip->target_subsys->system_info &&
                                  ship_get_subsys_type_strength(tship, aip->target_subsys->system_info->type) > 0.0f;
        // A protected ship may be shot at just for a targeted subsystem that still works. Once
        // that is gone the target is dropped, so the following calls don't come back to it.
        if (!subsys_alive) {
            aip->target_obj = -1;
            return 0;
        }
        const int bank = sw->current_primary_bank;
        const weapon_class_info *wc = (bank >= 0 && bank < sw->num_primary_banks)
                                          ? wclass(sw->primary_bank_weapons[bank])
                                          : nullptr;
        // Near the end of the hull, guns without the puncture flag could kill the ship before its
        // subsystem. With 660 hits on the subsystem, a hull of 700 is below 710 and fire pauses
        // for a second; with 600 hits the limit is 650 and the guns go on. A non-null wc also
        // proves that bank is a valid index for the stamp.
        if (target->hull_strength < 750.0f &&
            (!aip->target_subsys || target->hull_strength < aip->target_subsys->current_hits + 50.0f) && wc &&
            !(wc->flags & WCF_PUNCTURE)) {
            sw->next_primary_fire_stamp[bank] = timestamp(1000);
            return 0;
        }
    }

    // Linked guns (and paired missiles against a big hull) are decided each
    // time the guns fire, so the choice follows the target and the energy.
    ai_decide_primary_linking(objp);

    // 5. Fire the plain banks, then the stream banks with the trigger held.
    ship_fire_primary_weapons(objp, 0, 0, frametime);
    // The flag is raised just around the stream pass and then put back, so a trigger that was
    // already down stays down and one that was up doesn't remain held.
    const uint had_trigger = shipp->flags & SHIP_TRIGGER_DOWN;
    shipp->flags |= SHIP_TRIGGER_DOWN;
    ship_fire_primary_weapons(objp, 1, 0, frametime);
    if (!had_trigger) {
        shipp->flags &= ~SHIP_TRIGGER_DOWN;
    }
    return 1;
}

void ai_choose_secondary(object *objp, ai_info *aip, object *enemy)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip) {
        return;
    }
    ship_weapon *sw = &shipp->weapons;
    if (sw->num_secondary_banks <= 0) {
        sw->current_secondary_bank = -1;
        return;
    }
    const int nbanks = sw->num_secondary_banks < MAX_SHIP_SECONDARY_BANKS ? sw->num_secondary_banks
                                                                           : MAX_SHIP_SECONDARY_BANKS;
    // 2. A mission may name a good weapon against this enemy.
    for (int bank = 0; bank < nbanks; bank++) {
        // Empty banks are passed over, so a mission's preferred weapon stops counting when its
        // ammunition runs out and the choice by enemy type takes over.
        if (sw->secondary_bank_ammo[bank] <= 0 || sw->secondary_bank_capacity[bank] <= 0) {
            continue;
        }
        for (const ai_good_secondary &g : Ai_good_secondaries) {
            if (g.weapon_class < 0 || g.weapon_class != sw->secondary_bank_weapons[bank] || g.team != shipp->team ||
                g.seconds == -1 || !enemy) {
                continue;
            }
            const int sidx = ship_find_by_name(g.ship_name, 0);
            if (sidx < 0 || sidx >= MAX_SHIPS || Ships[sidx].objnum < 0) {
                continue;
            }
            const object *named = &obj_array[Ships[sidx].objnum];
            if (named != enemy || named->signature != enemy->signature) {
                continue;
            }
            // A lock gained with another bank is dropped on a switch. The test matters because
            // this runs on each firing frame: clearing without it would keep an aspect lock from
            // ever building up.
            if (sw->current_secondary_bank != bank) {
                aip->target_locked = 0;
                aip->aspect_lock_age = 0.0f;
            }
            sw->current_secondary_bank = bank;
            aip->flags |= AI_FLAG_FAST_SECONDARY_FIRE;
            return;
        }
    }

    // 3. Masks by the kind of enemy.
    aip->flags &= ~AI_FLAG_FAST_SECONDARY_FIRE;
    const uint homing = WCF_HOMING_HEAT | WCF_HOMING_ASPECT;
    const ai_profile *p = Mission_info.ai_profile;
    const bool smart = p && (p->flags & AIPF_SMART_SECONDARY_WEAPON_SELECTION);
    const ship *eship = ship_of_object(enemy);
    const uint eflags = eship ? ship_get_class_flags(eship) : 0;
    uint p1 = homing;
    uint p2 = 0;
    // The tests run in order of priority: a big ship with a healthy targeted subsystem still gets
    // the huge-weapon mask, not puncture. The subsystem case needs more than 100 hits left, so a
    // nearly destroyed one falls back to plain homing.
    if (eflags & SCF_BIG_SHIP) {
        p1 = WCF_HUGE;
        p2 = smart ? WCF_BOMBER_PLUS : homing;
    } else if (eflags & SCF_BOMBER) {
        p1 = WCF_BOMBER_PLUS;
        p2 = homing;
    } else if (aip->target_subsys && aip->target_subsys->current_hits > 100.0f) {
        p1 = WCF_PUNCTURE;
        p2 = homing;
    } else if (enemy && enemy->type == OBJ_ASTEROID && smart) {
        p1 = 0;
        p2 = 0;
    }
    ai_select_secondary_by_flags(objp, sw, p1, p2);
}

int ai_fire_secondary(object *objp)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_record_of_object(objp);
    if (!shipp || !aip) {
        return 0;
    }
    ship_weapon *sw = &shipp->weapons;
    const int bank = sw->current_secondary_bank;
    if (bank < 0 || bank >= sw->num_secondary_banks || bank >= MAX_SHIP_SECONDARY_BANKS) {
        return 0;
    }
    const weapon_class_info *wc = wclass(sw->secondary_bank_weapons[bank]);
    if (!wc) {
        return 0;
    }
    // Aspect seekers wait for the lock. The short stamp makes the ship ask again in a quarter of a
    // second instead of on the next frame.
    if ((wc->flags & WCF_HOMING_ASPECT) && !aip->target_locked) {
        sw->next_secondary_fire_stamp[bank] = timestamp(250);
        return 0;
    }
    const object *target = (aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS) ? &obj_array[aip->target_obj]
                                                                                    : nullptr;
    // Below 50 units anything but a bomb is held back. No stamp is set here, so the shot is tried
    // again as soon as the distance opens.
    if (!(wc->flags & WCF_BOMB) && target && vec3d_dist_quick(&objp->pos, &target->pos) < 50.0f) {
        return 0;
    }
    if (!ai_homing_fire_allowed(OBJ_INDEX(objp), aip->target_obj, sw->secondary_bank_weapons[bank])) {
        sw->next_secondary_fire_stamp[bank] = timestamp(500);
        return 0;
    }
    if (ship_fire_secondary_weapon(objp, 0) > 0) {
        // A provisional wait; ai_chase_fire_secondary replaces it with the full delay when it sees
        // the 1.
        sw->next_secondary_fire_stamp[bank] = timestamp(500);
        return 1;
    }
    return 0;
}

float ai_secondary_range(const object *objp, const ai_info *aip, int weapon_class)
{
    const weapon_class_info *wc = wclass(weapon_class);
    if (!wc || !aip) {
        return 0.0f;
    }
    float range;
    if (wc->flags2 & WCF2_LOCAL_SSM) {
        range = wc->lssm_lock_range;
    } else if (wc->flags & WCF_BOMB) {
        range = std::fmin(wc->max_speed * wc->lifetime * 0.75f, wc->weapon_range);
    } else {
        // ai_class is halved as an integer: class 3 at skill 2 gives (1 + 2 + 1) / 5 = 0.8, so a
        // missile that can fly 2000 units is used out to 1600. The factor can pass 1, and
        // weapon_range then sets the limit.
        const float factor = (float)(aip->ai_class / 2 + ai_skill_index() + 1) / 5.0f;
        range = std::fmin(wc->max_speed * wc->lifetime * factor, wc->weapon_range);
    }
    (void)objp;
    // Nebula_sec_range works as a switch here; its size doesn't matter.
    if ((Mission_info.flags & MISSION_FLAG_FULLNEB) && Nebula_sec_range) {
        range *= 0.8f;
    }
    return range;
}

float ai_secondary_fire_delay(const object *objp, const ai_info *aip, int weapon_class, float draw, float coin)
{
    const weapon_class_info *wc = wclass(weapon_class);
    const ship *shipp = ship_of_object(objp);
    if (!wc || !aip || !shipp) {
        return 0.0f;
    }
    if (aip->flags & AI_FLAG_FAST_SECONDARY_FIRE) {
        return wc->fire_wait;
    }
    const int level = ai_skill_index();
    const bool players_team = Player_ship && shipp->team == Player_ship->team;
    // The skill level works in opposite directions for the two sides. With a fire_wait of 5, level
    // 0 gives the player's team 2 seconds and others 7; level 4 gives them 6 and 3.
    const float base = players_team ? (float)(level + 2) * wc->fire_wait / 5.0f
                                    : (float)(7 - level) * wc->fire_wait / 5.0f;
    float delay = ((float)(Num_ai_classes - aip->ai_class + 1) * 0.5f + base) * (0.8f + 0.4f * draw);
    // Half of the short delays are stretched to break up quick volleys: 4.8 seconds becomes 11.6,
    // while 5 or more stays as drawn.
    if (delay < 5.0f && coin < 0.5f) {
        delay = 2.0f * delay + 2.0f;
    }
    return delay;
}

// Both numbers are drawn even in the fast-fire case, which ignores them, so each call moves the
// random sequence on by two.
float ai_secondary_fire_delay_drawn(const object *objp, const ai_info *aip, int weapon_class)
{
    // Two draws in one argument list come in the compiler's order.
    const float coin = rand_float01();
    const float draw = rand_float01();
    return ai_secondary_fire_delay(objp, aip, weapon_class, draw, coin);
}

// The secondary part of a chase frame against an unprotected enemy.
void ai_chase_fire_secondary(object *objp, ai_info *aip, object *enemy, float dist)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip || !enemy) {
        return;
    }
    ai_choose_secondary(objp, aip, enemy);
    ship_weapon *sw = &shipp->weapons;
    const int bank = sw->current_secondary_bank;
    if (bank < 0 || bank >= sw->num_secondary_banks || bank >= MAX_SHIP_SECONDARY_BANKS) {
        return;
    }
    const int cls = sw->secondary_bank_weapons[bank];
    const weapon_class_info *wc = wclass(cls);
    if (!wc) {
        return;
    }
    // The stamp may still hold a long ordinary delay from before the flag was set. It is shortened
    // to the weapon's own wait: 9 seconds left with a fire_wait of 4 becomes 4, while 2 seconds
    // left stays.
    if (aip->flags & AI_FLAG_FAST_SECONDARY_FIRE) {
        const int wait_ms = (int)(wc->fire_wait * 1000.0f);
        if (timestamp_until(sw->next_secondary_fire_stamp[bank]) > wait_ms) {
            sw->next_secondary_fire_stamp[bank] = timestamp(wait_ms);
        }
    }
    if (!timestamp_is_set(sw->next_secondary_fire_stamp[bank]) || !timestamp_passed(sw->next_secondary_fire_stamp[bank])) {
        return;
    }

    bool launch_now = false;
    if (wc->flags & WCF_SPAWN) {
        // A spawning missile is worth it against a crowd of small enemies.
        const int mask = iff_get_attack_mask(shipp->team);
        int count = 0;
        for (ship_obj *so : ship_objs()) {
            const object *other = ship_obj_object(so);
            if (!other) {
                continue;
            }
            const ship *os = ship_of_object(other);
            if (!os || other == objp || !iff_matches_mask(os->team, mask)) {
                continue;
            }
            if (!(ship_get_class_flags(os) & (SCF_FIGHTER | SCF_BOMBER))) {
                continue;
            }
            if (vec3d_dist_quick(&objp->pos, &other->pos) < 1000.0f) {
                count++;
            }
        }
        if (count >= 4) {
            launch_now = true;
        } else if (count >= 1) {
            const float hull = shipp->ship_max_hull_strength > 0.0f ? objp->hull_strength / shipp->ship_max_hull_strength
                                                                     : 0.0f;
            // The fewer hull points remain, the likelier the launch. Three enemies give 0.25 / 30
            // * 3 = 0.025 at full hull and 0.25 at a tenth; below one hundredth q stays at 0.3,
            // which avoids a division by zero and makes two enemies enough for certain.
            const float q = hull < 0.01f ? 0.3f : 30.0f * hull;
            launch_now = rand_float01() < 0.25f / q * (float)count;
        }
    }
    // A crowd launch skips the range test. Otherwise the wait is a quarter second, which also
    // spaces out the crowd draws while the enemy is out of range.
    if (!launch_now && ai_secondary_range(objp, aip, cls) <= dist) {
        sw->next_secondary_fire_stamp[bank] = timestamp(250);
        return;
    }
    if (ai_fire_secondary(objp) == 1) {
        const float delay = ai_secondary_fire_delay_drawn(objp, aip, cls);
        sw->next_secondary_fire_stamp[bank] = timestamp((int)(delay * 1000.0f));
    }
}

void ai_chase_fire(object *objp, ai_info *aip, object *enemy, float dist, float dot_to, float frametime)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip || !enemy) {
        return;
    }
    // Losing sight wears the time down instead of clearing it: about 37 percent is left after a
    // second, so an enemy that slips away briefly is met with a partly settled aim.
    const float decay = 1.0f - frametime;
    if (aip->mode == AI_MODE_EVADE) {
        aip->enemy_in_sight_time *= decay;
        ship_stop_fire_primary_banks(objp, frametime);
        return;
    }
    const float r = enemy->radius;
    // The cone widens for big and close enemies. Radius 100 at distance 100 needs a dot above
    // 0.70, radius 10 at distance 990 one above 0.945.
    if (dot_to <= 0.95f - 0.5f * r / std::fmax(1.0f, r + dist)) {
        aip->enemy_in_sight_time *= decay;
        ship_stop_fire_primary_banks(objp, frametime);
        return;
    }
    aip->enemy_in_sight_time += frametime;

    ship_weapon *sw = &shipp->weapons;
    // A better shot waits for a tighter aim: accuracy 0.8 against radius 10 at distance 500 asks
    // for 0.9 + 0.08 - 0.02 = 0.96. Very close to a big hull the 0.5 floor holds. Missiles lie
    // behind this test too.
    const float limit = std::fmax(0.5f, 0.9f + aip->accuracy / 10.0f - r / std::fmax(1.0f, dist));
    if (dot_to <= limit || sw->num_primary_banks <= 0) {
        ship_stop_fire_primary_banks(objp, frametime);
        return;
    }
    bool fired = false;
    const int bank = sw->current_primary_bank;
    const weapon_class_info *wc = (bank >= 0 && bank < sw->num_primary_banks) ? wclass(sw->primary_bank_weapons[bank])
                                                                              : nullptr;
    const float v = wc ? wc->max_speed : 0.0f;
    const float s = (v + enemy->phys_info.speed) > 0.0f ? v / (v + enemy->phys_info.speed) : 0.0f;
    // Guns open up at one second of shot flight, or more against slow enemies. Shot speed 300
    // against an enemy at 100 gives s = 0.75, k = 1.225 and a limit of 367 units; a standing enemy
    // gives 480. Without a valid weapon the limit is 0 and nothing fires.
    const float k = s > 0.6f ? 1.0f + (s - 0.6f) * 1.5f : 1.0f;
    if (dist < v * k) {
        fired = ai_fire_primary(objp, frametime) == 1;
    }
    if (!(enemy->flags & OBJ_FLAG_PROTECTED)) {
        ai_chase_fire_secondary(objp, aip, enemy, dist);
    }
    if (!fired) {
        ship_stop_fire_primary_banks(objp, frametime);
    }
}
