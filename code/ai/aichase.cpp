// The dogfight: chase with its submode machine, the manoeuvres it switches
// between, evading a ship or a weapon, and hunting a stealth ship that the
// eyes and sensors have lost. Every routine works on the ship it is given and
// the enemy it is handed (the one its AI frame found).

#include "ai/ai.h"
#include "ai/aibigship.h"
#include "ai/aichase.h"
#include "ai/ai_profiles.h"
#include "ai/ai_internal.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/afterburner.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "weapon/weapon.h"

#include <cmath>

namespace {

// Mission time is 16.16 fixed point, so SECOND / 2 is half a second and a shift right by 16 yields
// whole seconds.
const fix SECOND = F1_0;

// More than the given 16.16 span has passed since the mission time t.
bool more_than(fix since, fix span)
{
    // The subtraction is done unsigned so that a clock that wraps cannot overflow a signed type.
    // The test is strict: exactly span elapsed still returns false.
    return (int32_t)((uint32_t)mission_time - (uint32_t)since) > span;
}

float turn_time_of(const object *objp)
{
    const ship_class_info *sip = ai_ship_class_of(ship_of_object(objp));
    return sip ? sip->mean_rotation_time : 0.0f;
}

void turn_to(const vec3d *goal, object *objp, float frametime, float bank = 0.0f, const vec3d *rel_pos = nullptr,
             const vec3d *rvec = nullptr, int flags = 0)
{
    ai_turn_towards_point(goal, objp, frametime, turn_time_of(objp), nullptr, rel_pos, bank, flags, rvec, 0);
}

// A formation member does not turn when it leads, and keeps its bank rate
// when it follows.
void formation_turn(const vec3d *goal, object *objp, ai_info *aip, float frametime, float bank = 0.0f)
{
    if (aip->flags & (AI_FLAG_WING_FORMATION | AI_FLAG_OBJECT_FORMATION)) {
        if (aip->goal_obj == OBJ_INDEX(objp)) {
            return;
        }
        const float roll = objp->phys_info.rotvel.z;
        turn_to(goal, objp, frametime, bank);
        objp->phys_info.rotvel.z = roll;
        return;
    }
    turn_to(goal, objp, frametime, bank);
}

// Turns a wanted speed into a fraction of the ship's current top speed: 40 with a top speed of 80
// gives throttle 0.5. A missing ship or a top speed of zero gives throttle 0 instead of a division
// by zero.
void set_speed(ai_info *aip, const ship *shipp, float speed)
{
    const float top = shipp ? shipp->current_max_speed : 0.0f;
    ai_set_throttle(aip, top > 0.0f ? speed / top : 0.0f);
}

bool afterburner_on(const object *objp)
{
    return (objp->phys_info.flags & PF_AFTERBURNER_ON) != 0;
}

// Each ship lights its afterburner only above its own fuel threshold,
// somewhere between 30 and 45 per cent.
bool fuel_test(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    const ship_class_info *sip = ai_ship_class_of(shipp);
    if (!sip || sip->afterburner_fuel <= 0.0f) {
        return false;
    }
    // The low four bits of the object index set the threshold: object 23 has 23 & 15 = 7 and needs
    // more than 37 per cent. The check above has already ruled out a class without fuel, which
    // would divide by zero here.
    return 100.0f * shipp->afterburner_fuel / sip->afterburner_fuel > (float)(30 + (OBJ_INDEX(objp) & 15));
}

fix fix_after(fix span)
{
    return (fix)((uint32_t)mission_time + (uint32_t)span);
}

// The per-ship burn end used by attack and evade: one second plus a seeded
// share of the 16.16 range.
fix seeded_burn_end(const object *objp)
{
    return fix_after(SECOND + seeded_rand_int(OBJ_INDEX(objp)) / 4);
}

// Submode and start time change together because the transition measures time in the submode from
// submode_start. A submode set without it would inherit the old clock and could end at once.
void enter(ai_info *aip, int submode)
{
    aip->submode = submode;
    aip->submode_start = mission_time;
}

// Restarting last_shot_time as well keeps the six-second rule in ai_chase from pushing a ship that
// has just begun its attack straight into close attack.
void enter_attack(ai_info *aip)
{
    enter(aip, CHASE_SUB_ATTACK);
    aip->last_shot_time = mission_time;
}

bool signed_flags_positive(const ship *shipp)
{
    // Read as signed, the flags are positive only when the top bit is clear and at least one other
    // bit is set, so a class with no flags at all fails too.
    return (int32_t)ship_get_class_flags(shipp) > 0;
}

// Unknown classes or types count as pursued, so missing data does not stop a chase. A known type
// with an empty list pursues nothing.
bool pursues(const ship *pursuer, const ship *enemy)
{
    const ship_class_info *ps = ai_ship_class_of(pursuer);
    const ship_class_info *es = ai_ship_class_of(enemy);
    if (!ps || !es || ps->ship_type < 0 || es->ship_type < 0 || ps->ship_type >= (int)Ship_types.size()) {
        return true;
    }
    for (int t : Ship_types[(size_t)ps->ship_type].ai_actively_pursues) {
        if (t == es->ship_type) {
            return true;
        }
    }
    return false;
}

// A target hidden from sensors loses the lock and the seeking flag in the same frame; otherwise
// the shared build-up goes on.
void aspect_lock(ai_info *aip, object *enemy, const vec3d *dir, float dist, bool hidden, float frametime)
{
    const ship *eship = ship_of_object(enemy);
    if ((eship && (eship->flags & SHIP_HIDDEN_FROM_SENSORS)) || hidden) {
        aip->target_locked = 0;
        aip->flags &= ~AI_FLAG_SEEKING_LOCK;
        return;
    }
    ai_update_aspect_lock(aip, dir, dist, enemy->radius, frametime);
}

// The stealth sight table.
const float Stealth_cone[AI_SKILL_LEVELS] = {0.9191f, 0.7777f, 0.707f, 0.6363f, 0.4949f};

}  // namespace

// ------------------------------------------------------------ transitions

void ai_chase_transition(ai_info *aip, const ai_chase_view *v)
{
    // Runs once per chase frame, after the manoeuvre, and picks the submode for the next frame
    // from the measurements in v. Within each case the tests form a chain where the first match
    // wins, so their order matters.
    const int level = ai_skill_index();
    const fix in_sub = (fix)((uint32_t)mission_time - (uint32_t)aip->submode_start);
    // Makes (ai_class + level) / classes a chance that grows with class and skill. With 7 classes,
    // a pilot of class 3 at level 2 gets 5 / 12, about 0.42.
    const float classes = (float)(Num_ai_classes + 5);
    switch (aip->submode) {
    case CHASE_SUB_KEEP_TURNING:
        if (in_sub > 3 * SECOND) {
            enter_attack(aip);
        }
        break;
    case CHASE_SUB_ATTACK: {
        // Losing sight of a hunted stealth ship comes first, since the angles tested below mean
        // little against an enemy that is not seen.
        if ((aip->flags & AI_FLAG_STEALTH_HUNT) && v->visibility == 0) {
            enter(aip, CHASE_SUB_STEALTH_SEARCH);
            aip->submode_parm = 0;
        } else if ((v->hull_fraction > 0.9f || v->shield_fraction > 0.8f) && more_than(aip->getaway_time, 3 * SECOND) &&
                   v->dist < 500.0f && v->dot_to < 0.5f) {
            // For a ship in good shape that is within 500 but more than 60 degrees off its aim,
            // and that did not break off in the last three seconds.
            enter(aip, CHASE_SUB_CLOSE_ATTACK);
        } else if (more_than(aip->getaway_time, 6 * SECOND) && v->dist < 500.0f && v->dot_to < 0.2f &&
                   rand_float01() < (float)level / 5.0f) {
            // Ships in good shape were taken by the test before, whose limits are wider, so this
            // one is left with hull at or below 0.9 and shields at or below 0.8. The roll is level
            // / 5 per frame, so level 0 does not break off here.
            enter(aip, CHASE_SUB_BREAK_OFF);
            aip->getaway_time = mission_time;
        } else if (v->enemy_small && v->dot_from > v->dot_to && v->enemy_speed > 15.0f && v->dist > 50.0f &&
                   v->dist < 200.0f && v->dot_to < 0.1f && in_sub > 2 * SECOND) {
            // Braking is meant for an enemy on the tail that will fly past, hence the demand for
            // more than 15 speed. The braking submode gives up below 10, and the gap between the
            // limits prevents an immediate switch back.
            enter(aip, CHASE_SUB_EVADE_BRAKING);
        } else if (v->dot_to > 0.2f && v->dot_from > -0.2f && v->dot_from < 0.1f) {
            // The enemy is roughly side-on while our nose is at least partly on it, which is a
            // good moment to swing round to its tail.
            enter(aip, CHASE_SUB_GET_BEHIND);
        } else if (v->enemy_small && v->dist < 150.0f && v->dot_from > v->dot_to + 0.5f + aip->courage * 0.002f) {
            // Courage raises the disadvantage a pilot tolerates: courage 50 adds 0.1, so with
            // dot_to at 0.2 the enemy's dot_from must exceed 0.8 before the ship leaves its
            // attack.
            if (more_than(aip->getaway_time, 5 * SECOND) &&
                rand_float01() < (float)(aip->ai_class + level) / classes) {
                enter(aip, CHASE_SUB_BREAK_OFF);
                aip->getaway_time = mission_time;
            } else {
                enter(aip, CHASE_SUB_WEAVE);
            }
        } else if (in_sub > 2 * SECOND) {
            // After two seconds without another match, a ship that is out-turned tosses a coin
            // between two escapes. Any other ship restarts the clock and is judged again two
            // seconds later.
            if (v->dot_to < 0.8f && v->dot_to < v->dot_from) {
                if (rand_float01() > 0.5f) {
                    enter(aip, CHASE_SUB_KEEP_TURNING);
                    // The four random bits are directions for ai_chase_keep_turning: 1 right, 2
                    // left, 4 up, 8 down.
                    aip->submode_parm = rand_counted() & 15;
                } else {
                    enter(aip, CHASE_SUB_EVADE);
                }
            } else {
                aip->submode_start = mission_time;
            }
        }
        // Refreshed on each frame spent attacking, whether or not a gun fired, so the six-second
        // rule in ai_chase really counts time spent outside the attack submodes.
        aip->last_shot_time = mission_time;
        break;
    }
    case CHASE_SUB_WEAVE:
        if (in_sub > 5 * SECOND || v->dist > 300.0f) {
            if (v->dist < 100.0f && v->dot_to < 0.0f && v->dot_from > 0.5f) {
                enter(aip, CHASE_SUB_EVADE_BRAKING);
            } else {
                enter_attack(aip);
            }
        }
        break;
    case CHASE_SUB_EVADE_BRAKING:
        if (v->dist < 15.0f || v->enemy_speed < 10.0f) {
            enter(aip, CHASE_SUB_AVOID);
        } else if (v->dot_to > 0.9f || (v->dot_from > 0.9f && in_sub > SECOND) || in_sub > 4 * SECOND) {
            enter_attack(aip);
        }
        break;
    case CHASE_SUB_EVADE:
        if (v->dot_to < 0.2f && v->dot_from < 0.8f && v->dist < 100.0f && v->enemy_speed > 15.0f) {
            enter(aip, CHASE_SUB_EVADE_BRAKING);
            aip->last_shot_time = mission_time;
        } else if (v->dot_to > v->dot_from - 0.1f && in_sub > SECOND) {
            enter_attack(aip);
        } else if (v->dist > 2.0f * v->radii + 150.0f) {
            // The radii are already a sum: two ships of radius 10 give 2 * 20 + 150 = 190, beyond
            // which the evasion has gained enough room to attack again.
            enter_attack(aip);
        } else if (in_sub > 2 * SECOND && v->dot_from > 0.8f) {
            enter(aip, CHASE_SUB_WEAVE);
        }
        break;
    case CHASE_SUB_CLOSE_ATTACK:
        if ((aip->flags & AI_FLAG_STEALTH_HUNT) && v->visibility == 0) {
            enter(aip, CHASE_SUB_STEALTH_SEARCH);
            aip->submode_parm = 0;
        } else if (v->dist < 100.0f && v->dot_to < 0.8f && v->enemy_small && in_sub > 5 * SECOND) {
            aip->flags &= ~AI_FLAG_SLOW_APPROACH;
            // One draw in five keeps turning with whatever direction bits are stored, one stays
            // for another five seconds, one compares angles, and the remaining two weigh class and
            // skill.
            switch (rand_counted() % 5) {
            case 0:
                enter(aip, CHASE_SUB_KEEP_TURNING);
                break;
            case 1:
                aip->submode_start = mission_time;
                break;
            case 4:
                // The handicap is 0.5 at level 0 and 0.1 at level 4, so a weaker pilot evades at
                // angles where a better one breaks off.
                enter(aip, (float)(5 - level) * 0.1f + v->dot_from > v->dot_to ? CHASE_SUB_EVADE : CHASE_SUB_BREAK_OFF);
                break;
            default:
                enter(aip, rand_float01() < (float)(aip->ai_class + level) * 0.5f / classes ? CHASE_SUB_BREAK_OFF
                                                                                              : CHASE_SUB_EVADE);
                break;
            }
        }
        aip->last_shot_time = mission_time;
        break;
    case CHASE_SUB_AVOID:
        // The first test keeps the divisor above 0.1, so it cannot reach zero or change sign. At
        // distance 60 with dot_to 0.5 the quotient is 75, below 100, and the avoidance is
        // extended.
        if (v->dot_to > -0.2f && v->dist / (v->dot_to + 0.3f) < 100.0f) {
            aip->submode_start = mission_time;
        } else if (in_sub > SECOND / 2) {
            // The angle limit widens as the ships get closer: with radii 40 at distance 200 it is
            // 0.8 - 0.4 = 0.4. The avoidance lasts while a hit is still predicted inside that
            // cone.
            if (v->dist < 3.0f * v->own_speed + 2.0f * v->radii && v->dot_to > 0.8f - 2.0f * v->radii / v->dist &&
                v->collision_ahead) {
                aip->submode_start = mission_time;
            } else {
                enter(aip, CHASE_SUB_GET_BEHIND);
            }
        }
        break;
    case CHASE_SUB_GET_BEHIND:
        if (v->dot_from < -0.7f || in_sub > 2 * SECOND) {
            enter_attack(aip);
        }
        break;
    case CHASE_SUB_BREAK_OFF: {
        // The shift by 17 counts two-second steps, so the wanted distance cycles through 200, 300,
        // 400 and 500 as the mission runs.
        const float w = 200.0f + 100.0f * (float)(((int32_t)mission_time >> 17) & 3);
        // The break-off lasts more than two seconds and no more than five. In between it ends
        // early once the ship is farther than w or the enemy's nose has swung away.
        if (in_sub <= 2 * SECOND || (in_sub <= 5 * SECOND && v->dist <= w && v->dot_from >= 0.4f)) {
            break;
        }
        // Tells ai_attack_set_speed to come back in at reduced throttle while the distance is
        // between 200 and 800.
        aip->flags |= AI_FLAG_SLOW_APPROACH;
        enter_attack(aip);
        aip->enemy_in_sight_time = 2.0f;
        break;
    }
    case CHASE_SUB_EVADE_WEAPON:
        // ai_evade_weapon sets this index to -1 once the weapon is gone or has passed, and that is
        // what ends the submode.
        if (aip->threat_weapon_obj == -1) {
            enter_attack(aip);
        }
        break;
    case CHASE_SUB_STEALTH_SEARCH:
        if (!(aip->flags & AI_FLAG_STEALTH_HUNT) || v->visibility == 1) {
            enter_attack(aip);
        } else if (in_sub > 5 * SECOND || aip->submode_parm == 2) {
            // enter_attack is called for its clock resets, then the submode is overwritten. The
            // parameter -1 tells ai_stealth_pattern to lay out a new search box.
            enter_attack(aip);
            aip->submode = CHASE_SUB_STEALTH_PATTERN;
            aip->submode_parm = -1;
        }
        break;
    case CHASE_SUB_STEALTH_PATTERN:
        if (!(aip->flags & AI_FLAG_STEALTH_HUNT) || v->visibility == 1) {
            enter_attack(aip);
        } else if (timestamp_now() - aip->stealth_known_stamp < 5000) {
            enter(aip, CHASE_SUB_STEALTH_SEARCH);
            aip->submode_parm = 0;
        } else if (aip->submode_parm >= 7) {
            // Pattern points 0 to 6 have been used up, so the target is dropped and the pilot
            // stops hunting it.
            ai_set_target(aip, -1);
            enter_attack(aip);
        }
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ chase

void ai_chase(object *objp, object *enemy, float frametime)
{
    // Order matters here: positions and angles are measured first, then the current submode
    // steers, then the transition chooses the next submode, and firing comes last. The early
    // returns for big ships, broadsides, pulling away and detours skip the transition and the
    // firing below.
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_record_of_object(objp);
    ship_class_info *sip = ai_ship_class_of(shipp);
    if (!shipp || !aip || !sip || !enemy) {
        return;
    }
    const ship *eship = ship_of_object(enemy);

    // 1. Only the types this type pursues are chased.
    if (eship && !pursues(shipp, eship)) {
        // Leaving the mode as it is would bring the ship back to this same refusal on the next
        // chase frame. Enemies that are not ships skip this check.
        aip->mode = AI_MODE_NONE;
        return;
    }
    // 2. Broadside tactics.
    if (sip->ship_type >= 0 && sip->ship_type < (int)Ship_types.size() &&
        (Ship_types[(size_t)sip->ship_type].ai_flags & STI_AI_ATTEMPT_BROADSIDE)) {
        ai_broadside_chase(objp, enemy, frametime);
        return;
    }
    // 3. Big ships have a chase of their own.
    if (eship && (ship_get_class_flags(eship) & SCF_BIG_SHIP) && signed_flags_positive(eship)) {
        ai_big_ship_chase(objp, enemy, frametime);
        return;
    }
    // 4. Just collided with the target.
    if ((aip->flags & AI_FLAG_AVOIDING) || aip->submode == 11) {
        ai_chase_pull_away(objp, aip, frametime);
        return;
    }

    // 5. Remembered position.
    ai_known_enemy_position(objp, enemy, aip, nullptr, nullptr);
    ai_chase_view v = {};
    // Distance and direction come from the believed position refreshed just above, not from the
    // enemy's true one, so a pilot with a prediction delay reacts late.
    v.dist = vec3d_dist_quick(&objp->pos, &aip->predicted_enemy_pos);
    vec3d vec_to_enemy;
    vec3d_normalized_dir(&vec_to_enemy, &aip->predicted_enemy_pos, &objp->pos);
    const float real_dot = vec3d_dot(&vec_to_enemy, &objp->orient.fvec);

    // 6. A stealth enemy the sensors do not show.
    bool hidden = false;
    // -1 means not asked yet. Step 11 reuses a value found here and does the visibility test
    // itself only when this one was skipped.
    int visibility = -1;
    if (eship && signed_flags_positive(eship) && (eship->flags2 & SHIP2_STEALTH)) {
        visibility = ai_stealth_target_visibility(objp, enemy);
        // Seeing the ship by eye (1) is not enough for a lock; only sensor visibility (2) allows
        // the build-up.
        hidden = visibility != 2;
    }

    // 7. Aspect lock.
    aspect_lock(aip, enemy, &vec_to_enemy, v.dist, hidden, frametime);

    // 8. Aim point.
    vec3d aim;
    // No lead is computed while the nose is more than about 75 degrees off, while the target is
    // new, or while a lock is being sought, since the lock needs the nose on the ship itself.
    if (real_dot < 0.25f || aip->target_age < 1.0f || (aip->flags & AI_FLAG_SEEKING_LOCK)) {
        aim = aip->predicted_enemy_pos;
    } else if (aip->target_subsys && obj_get_shield_fraction(enemy) < 0.25f) {
        // Subsystems are aimed at only once the shields are below a quarter; until then the aim
        // stays on the ship with lead.
        ship_subsys_world_position(&aim, enemy, aip->target_subsys);
    } else {
        ai_compute_aim_point(&aim, objp, enemy, aip);
    }
    vec3d to_aim;
    vec3d_normalized_dir(&to_aim, &aim, &objp->pos);
    // Both cosines reach 1 at a direct stare: dot_to when our nose is on the aim point, dot_from
    // when the enemy's nose points at us. The minus sign is needed because vec_to_enemy runs from
    // us to the enemy.
    v.dot_to = vec3d_dot(&objp->orient.fvec, &to_aim);
    v.dot_from = -vec3d_dot(&enemy->orient.fvec, &vec_to_enemy);

    // 9. The submode's manoeuvre.
    switch (aip->submode) {
    case 0:
        enter_attack(aip);
        break;
    case CHASE_SUB_KEEP_TURNING:
        ai_chase_keep_turning(objp, frametime);
        break;
    case CHASE_SUB_ATTACK:
    case CHASE_SUB_CLOSE_ATTACK:
    case CHASE_SUB_ATTACK_LOCKED:
        // Obstacles are avoided only beyond twice the enemy's radius plus 100, which is 140 for a
        // radius of 20. Closer in, the run is carried through. A detour ends the frame without a
        // transition or a shot.
        if (vec3d_dist_quick(&objp->pos, &aim) > 2.0f * enemy->radius + 100.0f &&
            ai_avoid_big_ship(objp, enemy, aip, &aim, 10.0f, frametime)) {
            return;
        }
        ai_chase_attack(objp, aip, enemy, sip, &aim, v.dist, shipp->model_num, frametime);
        break;
    case CHASE_SUB_WEAVE:
        ai_chase_weave(objp, aip, sip, frametime);
        break;
    case CHASE_SUB_EVADE_BRAKING:
        ai_chase_evade_braking(objp, aip, enemy, sip, &aim, frametime);
        break;
    case CHASE_SUB_EVADE:
        ai_evade(objp, enemy, frametime);
        break;
    case CHASE_SUB_AVOID:
        ai_chase_avoid(objp, enemy, frametime);
        break;
    case CHASE_SUB_GET_BEHIND:
        ai_chase_get_behind(objp, aip, enemy, sip, frametime);
        break;
    case CHASE_SUB_BREAK_OFF:
        ai_chase_break_off(objp, aip, enemy, sip, frametime);
        break;
    case CHASE_SUB_EVADE_WEAPON:
        ai_evade_weapon(objp, frametime);
        break;
    case CHASE_SUB_STEALTH_SEARCH:
        ai_stealth_search(objp, enemy, frametime);
        break;
    case CHASE_SUB_STEALTH_PATTERN:
        ai_stealth_pattern(objp, enemy, frametime);
        break;
    default:
        // A broadside submode left over from another kind of chase has no handler here, so the
        // ship starts over with an attack.
        if (aip->submode >= CHASE_SUB_BROADSIDE_APPROACH) {
            enter_attack(aip);
        }
        break;
    }

    // 10. Close attack after a long time without a shot, and the collision
    // check.
    const float radii = objp->radius + enemy->radius;
    // Avoidance is already the answer to a collision, so it must not be interrupted by the
    // close-attack timer or restarted by the check below.
    if (aip->submode != CHASE_SUB_AVOID && aip->submode != CHASE_SUB_ATTACK_LOCKED) {
        if (aip->submode != CHASE_SUB_CLOSE_ATTACK && aip->submode != CHASE_SUB_BREAK_OFF &&
            !(aip->flags & AI_FLAG_STEALTH_HUNT) && more_than(aip->last_shot_time, 6 * SECOND)) {
            enter(aip, CHASE_SUB_CLOSE_ATTACK);
            aip->last_shot_time = mission_time;
        }
        // Only an enemy that is coming at us or hardly moving is checked. With speed 50 and radii
        // 30 the check starts at 4 * 50 + 60 = 260, and at distance 200 the nose cosine must
        // exceed 0.8 - 0.3 = 0.5.
        if (v.dot_from > 0.5f || enemy->phys_info.speed < 10.0f) {
            if (v.dist < 4.0f * objp->phys_info.speed + 2.0f * radii && v.dot_to > 0.8f - 2.0f * radii / v.dist &&
                collide_predict_hit(objp, enemy, 4.0f, 2.0f)) {
                // The ship reverses only when it is inside twice the radii and has not been hit
                // for four seconds; otherwise it steers clear under way.
                if (!more_than(aip->hit_time, 4 * SECOND) || v.dist >= 2.0f * radii) {
                    enter(aip, CHASE_SUB_AVOID);
                } else {
                    ai_set_throttle(aip, -1.0f);
                }
            }
        }
    }

    // 11. Transition.
    v.enemy_speed = enemy->phys_info.speed;
    v.own_speed = objp->phys_info.speed;
    v.radii = radii;
    v.enemy_small = eship && (ship_get_class_flags(eship) & SCF_SMALL_SHIP);
    v.hull_fraction = obj_get_hull_fraction(objp);
    v.shield_fraction = obj_get_shield_fraction(objp);
    // The transition reads visibility only in these situations, so the test is saved elsewhere and
    // 2 is filled in. The same goes for collision_ahead, which matters only while avoiding.
    if ((aip->flags & AI_FLAG_STEALTH_HUNT) || aip->submode == CHASE_SUB_STEALTH_SEARCH ||
        aip->submode == CHASE_SUB_STEALTH_PATTERN) {
        v.visibility = visibility >= 0 ? visibility : ai_stealth_target_visibility(objp, enemy);
    } else {
        v.visibility = 2;
    }
    v.collision_ahead = aip->submode == CHASE_SUB_AVOID && collide_predict_hit(objp, enemy, 3.0f, 2.0f);
    ai_chase_transition(aip, &v);

    // 12. Firing.
    ai_chase_fire(objp, aip, enemy, v.dist, v.dot_to, frametime);
}

// -------------------------------------------------------------- manoeuvres

void ai_chase_attack(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, const vec3d *aim, float dist,
                     int model_num, float frametime)
{
    ship *shipp = ship_of_object(objp);
    (void)sip;
    if (!objp || !enemy || !aip || !shipp) {
        return;
    }
    if (ai_avoid_player(objp, aim, frametime)) {
        return;
    }
    vec3d u;
    vec3d_normalized_dir(&u, &enemy->pos, &objp->pos);
    // a tells how well our nose is on the enemy, b how well its nose is on us. Both are passed on
    // to ai_attack_set_speed, which picks the throttle from them.
    const float a = vec3d_dot(&objp->orient.fvec, &u);
    const float b = -vec3d_dot(&enemy->orient.fvec, &u);

    // Point the guns, not the centre, at the goal.
    const vec3d *gun = nullptr;
    const loaded_model *pm = model_get_polymodel(model_num);
    const int bank = shipp->weapons.current_primary_bank;
    if (pm && pm->gun_banks && bank >= 0 && bank < pm->gun_bank_count && pm->gun_banks[bank].slot_count > 0) {
        gun = &pm->gun_banks[bank].points[0];
    }

    const float r = enemy->radius;
    const float espeed = enemy->phys_info.speed;
    vec3d goal = *aim;
    if (r > espeed) {
        // A fixed spot of its own on a large slow target for each ship.
        vec3d offset;
        seeded_rand_vec(OBJ_INDEX(objp), &offset);
        // The spread grows with size and shrinks with speed and closeness. For a still target of
        // radius 100 at distance 100 the scale is 0.5 * 100 * 0.5 = 25.
        vec3d_add_scaled(&goal, &offset, (dist / (dist + r)) * r * (0.5f * r / (r + espeed)));
    }
    // Rolls the ship while it closes in under the enemy's guns; otherwise no extra bank is asked
    // for.
    const float bank_rate = (dist < 250.0f && b > 0.7f) ? objp->phys_info.speed : 0.0f;
    if (dist <= 500.0f) {
        turn_to(&goal, objp, frametime, bank_rate, gun);
    } else {
        vec3d right;
        ai_level_right_vector(&right, aim, &objp->pos);
        turn_to(&goal, objp, frametime, bank_rate, gun, &right);
    }
    ai_attack_set_speed(objp, aip, enemy, dist, a, b, frametime);
}

void ai_attack_set_speed(object *objp, ai_info *aip, object *enemy, float d, float a, float b, float frametime)
{
    ship *shipp = ship_of_object(objp);
    if (!objp || !enemy || !aip || !shipp) {
        return;
    }
    const float own = objp->phys_info.speed;
    const float espeed = enemy->phys_info.speed;
    // Ratio of own speed to the enemy's. A target that hardly moves gets a fixed 5, which avoids
    // dividing by a tiny number and makes the ship slow down from farther out.
    const float q = espeed <= 1.0f ? 5.0f : own / espeed;

    if (aip->flags & AI_FLAG_SLOW_APPROACH) {
        if (d <= 200.0f || d >= 800.0f) {
            aip->flags &= ~AI_FLAG_SLOW_APPROACH;
        } else if (!(b >= 0.9f && obj_get_hull_fraction(objp) <= 0.9f && obj_get_shield_fraction(objp) <= 0.8f)) {
            // Throttle rises as the ship comes closer: 0.5 at distance 500, nearly 1 just beyond
            // 200, with a floor of 0.1 near 800. A damaged ship with the enemy's nose on it skips
            // this and uses the normal rules.
            ai_set_throttle(aip, std::fmax(0.1f, 1.0f - (d - 200.0f) / 600.0f));
            return;
        }
    }

    const float vq = vec3d_mag_quick(&enemy->phys_info.vel);
    // The near zone grows with an enemy flying at us and shrinks with one flying away. Enemy speed
    // 50 with b = -1 and own speed 60 give -50 + 200 + 1.2 * 60 = 222.
    if (d <= vq * b + 200.0f + q * own) {
        // The condition is negated: the ship stops dead only if it was not hit for seven seconds,
        // the target is slower than 10 and farther than 25, our nose is on it and its nose is not
        // on us.
        if (!more_than(aip->hit_time, 7 * SECOND) || espeed >= 10.0f || d <= 25.0f || a <= 0.8f || b >= 0.8f) {
            if (b >= 0.25f || a <= 0.5f) {
                if (own < 15.0f) {
                    ai_set_throttle(aip, 1.0f);
                } else if (own <= espeed - 1.0f) {
                    // Ramps up by half the throttle range per second, so a frame of 0.1 seconds
                    // adds 0.05. A negative last throttle counts as zero, which ends a reverse at
                    // once.
                    float t = std::fmax(aip->last_throttle, 0.0f) + 0.5f * frametime;
                    t = t < -1.0f ? -1.0f : (t > 1.0f ? 1.0f : t);
                    ai_set_throttle(aip, t);
                } else if (b > 0.75f) {
                    ai_set_throttle(aip, 1.0f);
                } else {
                    // Slightly slower than the target at normal speeds, so the ship does not
                    // overrun it: an enemy at 40 gives 33.
                    set_speed(aip, shipp, 0.75f * espeed + 3.0f);
                }
            } else {
                // Behind it: match its speed.
                set_speed(aip, shipp, espeed);
            }
        } else {
            ai_set_throttle(aip, 0.0f);
        }
        return;
    }

    // The afterburner is kept for distances above 800 and is not relit while burning, which would
    // push its end time back each frame.
    if (ai_may_use_afterburner(objp, aip) && d > 800.0f && !afterburner_on(objp) && fuel_test(objp)) {
        afterburner_start(objp);
        aip->afterburner_off_time = seeded_burn_end(objp);
    }
    ai_set_throttle(aip, 1.0f);
}

void ai_chase_keep_turning(object *objp, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip) {
        return;
    }
    vec3d p = objp->pos;
    const int parm = aip->submode_parm;
    if (parm & 1) {
        vec3d_add_to(&p, &objp->orient.rvec);
    }
    if (parm & 2) {
        vec3d_sub_from(&p, &objp->orient.rvec);
    }
    if (parm & 4) {
        vec3d_add_to(&p, &objp->orient.uvec);
    }
    if (parm & 8) {
        vec3d_sub_from(&p, &objp->orient.uvec);
    }
    // Opposite bits cancel, as in parm 3 (right and left), and leave the goal on the ship itself
    // with no direction to turn to. The stored bits are cut down to right and up, so 15 becomes 5,
    // and 0 or 3 becomes 1.
    if (vec3d_dist_quick(&p, &objp->pos) < 0.1f) {
        aip->submode_parm = (parm & 5) ? (parm & 5) : 1;
        vec3d_add_to(&p, &objp->orient.rvec);
    }
    turn_to(&p, objp, frametime);
    ai_set_throttle(aip, 1.0f);
}

void ai_chase_weave_point(vec3d *out, const object *objp)
{
    const int s = (int)((int32_t)mission_time >> 16);
    // Steps of a quarter, one per second, in a cycle of sixteen seconds. In second 5, k2 is 1.25
    // and k1, with bit 16 flipped, is 0.25; bits 1 and 4 are set, so the point lies 0.25 right and
    // 0.25 up.
    const int k = (s & 15) * 16384;
    const float k1 = (float)(k ^ 0x10000) / 65536.0f;
    const float k2 = (float)k / 65536.0f;
    vec3d p = objp->pos;
    if (s & 1) {
        vec3d_add_scaled(&p, &objp->orient.rvec, k1);
    }
    if (s & 2) {
        vec3d_sub_scaled(&p, &objp->orient.rvec, k2);
    }
    if (s & 4) {
        vec3d_add_scaled(&p, &objp->orient.uvec, k1);
    }
    if (s & 8) {
        vec3d_sub_scaled(&p, &objp->orient.uvec, k2);
    }
    // Seconds 0 and 4 of the cycle leave the point on the ship: 0 sets no bit, and 4 sets only the
    // up bit while k1 is 0. Random steps are added until there is a direction to turn to.
    while (vec3d_dist_quick(&p, &objp->pos) < 0.1f) {
        p.x += rand_float01();
        p.y += rand_float01();
    }
    *out = p;
}

void ai_chase_weave(object *objp, ai_info *aip, ship_class_info *sip, float frametime)
{
    (void)sip;
    if (!objp || !aip) {
        return;
    }
    vec3d p;
    ai_chase_weave_point(&p, objp);
    turn_to(&p, objp, frametime, objp->phys_info.speed);
    ai_set_throttle(aip, 1.0f);
}

void ai_chase_evade_braking(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, const vec3d *aim,
                            float frametime)
{
    (void)sip;
    if (!objp || !enemy || !aip) {
        return;
    }
    vec3d u;
    vec3d_normalized_dir(&u, &enemy->pos, &objp->pos);
    const float a = vec3d_dot(&objp->orient.fvec, &u);
    // Opposite in sign to dot_from: positive means the enemy is pointing away from us.
    const float b = vec3d_dot(&enemy->orient.fvec, &u);
    vec3d goal = *aim;
    if (a > 0.1f - b || a > 0.9f) {
        // Lines up with the enemy's heading instead of its position. With the throttle at zero the
        // enemy slides ahead while our nose already points its way.
        goal = objp->pos;
        vec3d_add_scaled(&goal, &enemy->orient.fvec, 100.0f);
    }
    turn_to(&goal, objp, frametime);
    ai_set_throttle(aip, 0.0f);
}

void ai_chase_get_behind(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, float frametime)
{
    (void)sip;
    if (!objp || !enemy || !aip) {
        return;
    }
    vec3d goal = enemy->pos;
    vec3d_sub_scaled(&goal, &enemy->orient.fvec, 100.0f);
    turn_to(&goal, objp, frametime);
    vec3d u;
    vec3d_normalized_dir(&u, &objp->pos, &enemy->pos);
    // 1 when the ship sits in front of the enemy's nose, -1 when it is right behind. Throttle
    // falls accordingly, from full in front to 0.5 abeam and 0 on the tail, so the ship does not
    // overshoot its spot.
    const float d = vec3d_dot(&u, &enemy->orient.fvec);
    ai_set_throttle(aip, d <= 0.25f ? (d + 1.0f) / 2.0f : 1.0f);
}

void ai_chase_break_off(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, float frametime)
{
    (void)sip;
    if (!objp || !aip) {
        return;
    }
    vec3d w = objp->orient.fvec;
    if (enemy) {
        vec3d_normalized_dir(&w, &objp->pos, &enemy->pos);
    }
    vec3d jitter;
    // The seed changes every half second, so the escape course jumps at that rate instead of
    // trembling each frame.
    seeded_rand_vec((int)((int32_t)mission_time >> 15), &jitter);
    vec3d goal = objp->pos;
    vec3d_add_scaled(&goal, &w, 300.0f);
    vec3d_add_scaled(&goal, &jitter, 100.0f);
    turn_to(&goal, objp, frametime, objp->phys_info.speed);
    ai_set_throttle(aip, 2.0f);
    if (ai_may_use_afterburner(objp, aip) && !afterburner_on(objp) && fuel_test(objp)) {
        afterburner_start(objp);
        aip->afterburner_off_time = fix_after(SECOND + SECOND / 2);
    }
}

void ai_chase_avoid(object *objp, object *enemy, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    const ship_class_info *sip = ai_ship_class_of(ship_of_object(objp));
    if (!enemy || !aip || !sip) {
        return;
    }
    const ship *eship = ship_of_object(enemy);
    if (eship && (eship->flags2 & SHIP2_STEALTH)) {
        // Close enough to collide, a stealth ship counts as known, so its position, speed and time
        // are recorded. A later search starts from here.
        aip->stealth_known_pos = enemy->pos;
        aip->stealth_known_vel = enemy->phys_info.vel;
        aip->stealth_known_stamp = timestamp_now();
    }
    ai_known_enemy_position(objp, enemy, aip, nullptr, nullptr);
    vec3d v;
    const float d = vec3d_normalized_dir(&v, &aip->predicted_enemy_pos, &objp->pos);
    // Positive when the enemy is behind us, negative when it is ahead. It picks the turn below and
    // also serves as a throttle, so a ship that faces away leaves faster.
    const float f = -vec3d_dot(&objp->orient.fvec, &v);
    // Only classes that can slide get side and vertical thrust, each pointed away from the enemy.
    if (sip->max_velocity.x > 0.0f || sip->max_velocity.y > 0.0f) {
        Ai_controls.sideways = vec3d_dot(&objp->orient.rvec, &v) <= 0.0f ? 1.0f : -1.0f;
        Ai_controls.vertical = vec3d_dot(&objp->orient.uvec, &v) <= 0.0f ? 1.0f : -1.0f;
    }
    if (f < 0.0f) {
        // Mirrors the enemy through our own position: with us at x = 100 and the enemy at 130 the
        // goal is at 70, directly away from it.
        vec3d goal = objp->pos;
        vec3d_add_to(&goal, &objp->pos);
        vec3d_sub_from(&goal, &aip->predicted_enemy_pos);
        turn_to(&goal, objp, frametime, objp->phys_info.speed, nullptr, nullptr, AITTV_NO_PROFILE_SCALE);
    } else {
        vec3d goal = enemy->pos;
        vec3d_sub_scaled(&goal, &enemy->orient.fvec, 100.0f);
        formation_turn(&goal, objp, aip, frametime, objp->phys_info.speed);
    }
    const float r = objp->radius + enemy->radius;
    if (d < r) {
        ai_set_throttle(aip, std::fmax(f, 0.2f));
    } else if (d < 2.0f * r) {
        // Between one and two sums of the radii the throttle grows with the gap: at 1.5 times it
        // is at least 0.5 + 0.2 = 0.7. Closer in, the floor is 0.2, so the ship keeps moving.
        ai_set_throttle(aip, std::fmax((d - r) / r, f) + 0.2f);
    } else {
        ai_set_throttle(aip, 1.0f);
    }
}

void ai_chase_pull_away(object *objp, ai_info *aip, float frametime)
{
    if (!objp || !aip) {
        return;
    }
    // The flag is a one-time request. It is cleared and turned into submode 11, whose fresh start
    // time limits the pull-away to one second.
    if (aip->flags & AI_FLAG_AVOIDING) {
        aip->flags &= ~AI_FLAG_AVOIDING;
        enter(aip, 11);
    }
    // Object slots are reused, so the signature must still match before the target's position is
    // trusted. If the target is gone or the second has passed, the attack resumes.
    const int t = aip->target_obj;
    if (t < 0 || t >= MAX_OBJECTS || obj_array[t].type == OBJ_NONE || obj_array[t].signature != aip->target_sig ||
        more_than(aip->submode_start, SECOND)) {
        enter_attack(aip);
        return;
    }
    const object *target = &obj_array[t];
    vec3d u;
    vec3d_normalized_dir(&u, &target->pos, &objp->pos);
    const float d = vec3d_dot(&objp->orient.fvec, &u);
    // Facing the target straight on gives 0, and throttle opens as the nose swings away, so the
    // ship does not drive deeper into what it hit.
    ai_set_throttle(aip, d >= 0.0f ? 1.0f - d : 1.0f);
    vec3d goal = objp->pos;
    vec3d_add_to(&goal, &objp->pos);
    vec3d_sub_from(&goal, &target->pos);
    turn_to(&goal, objp, frametime, 0.0f, nullptr, nullptr, AITTV_NO_PROFILE_SCALE);
}

// ---------------------------------------------------------------- evasion

float ai_evade_throttle(const object *objp)
{
    const int level = ai_skill_index();
    if (level == 4) {
        // At the top level the throttle moves between 0.5 and about 0.97, changing every quarter
        // second. Mixing in the object index keeps ships from changing pace together. Lower levels
        // hold a constant: level 1 gives 0.5, level 3 about 0.83.
        const int32_t mixed = seeded_rand_int(OBJ_INDEX(objp)) ^ (int32_t)mission_time;
        return (float)((mixed >> 14) & 15) * 0.03125f + 0.5f;
    }
    return (float)(level + 2) / 6.0f;
}

void ai_evade(object *objp, object *enemy, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    const ship_class_info *sip = ai_ship_class_of(ship_of_object(objp));
    if (!enemy || !aip || !sip) {
        return;
    }
    ai_known_enemy_position(objp, enemy, aip, nullptr, nullptr);
    const vec3d e = aip->predicted_enemy_pos;
    ai_set_throttle(aip, ai_evade_throttle(objp));
    if (more_than(aip->submode_start, SECOND / 2) && sip->afterburner_fuel > 0.0f && fuel_test(objp)) {
        afterburner_start(objp);
        aip->afterburner_off_time = seeded_burn_end(objp);
    }

    vec3d v;
    vec3d_sub(&v, &objp->pos, &e);
    const float d = vec3d_mag(&v);
    vec3d_normalize_quiet(&v);
    // 1 when the enemy's nose is straight on us. The branches below are ordered by this value once
    // the distance is 250 or less.
    const float ef = vec3d_dot(&enemy->orient.fvec, &v);
    const vec3d *er = &enemy->orient.rvec;
    vec3d goal;
    float bank = 0.0f;
    vec3d to_e;
    vec3d_normalized_dir(&to_e, &e, &objp->pos);
    if (d > 250.0f) {
        // Far out, the ship heads for the nearer of two points 250 off the enemy's wings, which
        // brings it in beside the enemy's line of fire.
        vec3d p1 = e, p2 = e;
        vec3d_add_scaled(&p1, er, 250.0f);
        vec3d_sub_scaled(&p2, er, 250.0f);
        goal = vec3d_dist_quick(&objp->pos, &p1) < vec3d_dist_quick(&objp->pos, &p2) ? p1 : p2;
    } else if (ef < 0.1f) {
        // The enemy is not pointing at us, so the ship makes for the space far behind it.
        goal = e;
        vec3d_sub_scaled(&goal, &enemy->orient.fvec, 1000.0f);
    } else if (ef > 0.9f && vec3d_dot(&objp->orient.fvec, &to_e) > 0.75f) {
        // Nose to nose: veers to its own right, and rolls as well inside 100.
        goal = e;
        vec3d_add_scaled(&goal, &objp->orient.rvec, 1000.0f);
        bank = d < 100.0f ? objp->phys_info.speed : 0.0f;
    } else {
        bank = ef > 0.9f ? objp->phys_info.speed : 0.0f;
        // Rolled each frame: evasion 70 picks a new jink in about 70 per cent of frames, and the
        // other frames hold the previous goal.
        if (rand_float01() * 100.0f < aip->evasion) {
            // The dividing line between left and right drifts from -0.5 to 0.4375 in
            // quarter-second steps, so a ship near the enemy's axis changes sides at uneven
            // moments.
            const float k = (float)((((int32_t)mission_time >> 14) & 15) - 8) * 0.0625f;
            goal = e;
            vec3d_add_scaled(&goal, er, vec3d_dot(&v, er) <= k ? -1000.0f : 1000.0f);
            const int j = (int)(((int32_t)mission_time >> 16) & 7);
            // Shuffles the seconds 0 to 7 into -4, -3, -1, 2, -2, 3, 1, 0, so the height jumps
            // about without a random draw.
            const int i = ((j * (j + 1)) % 16) / 2 - 4;
            const int m = (k == 0.0f && i == 0) ? 3 : i;
            vec3d_add_scaled(&goal, &enemy->orient.uvec, 200.0f * (float)m);
        } else if (aip->evade_point.x != 0.0f || aip->evade_point.y != 0.0f || aip->evade_point.z != 0.0f) {
            goal = aip->evade_point;
        } else {
            goal = e;
            vec3d_add_scaled(&goal, er, 100.0f);
        }
    }
    formation_turn(&goal, objp, aip, frametime, bank);
    // Stored whichever branch chose it, so that a later frame whose evasion roll fails can keep
    // the same course. An all-zero point means none has been chosen yet.
    aip->evade_point = goal;
}

void ai_evade_weapon(object *objp, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip || ai_is_instructor(objp)) {
        return;
    }
    object *w1 = nullptr;
    if (aip->homing_threat_obj >= 0 && aip->homing_threat_obj < MAX_OBJECTS &&
        obj_array[aip->homing_threat_obj].type == OBJ_WEAPON) {
        w1 = &obj_array[aip->homing_threat_obj];
    }
    object *w2 = nullptr;
    if (aip->threat_weapon_obj >= 0 && aip->threat_weapon_obj < MAX_OBJECTS &&
        obj_array[aip->threat_weapon_obj].type != OBJ_NONE &&
        obj_array[aip->threat_weapon_obj].signature == aip->threat_weapon_sig) {
        w2 = &obj_array[aip->threat_weapon_obj];
    } else {
        // Besides dropping the stale reference, this lets the transition leave the evade-weapon
        // submode.
        aip->threat_weapon_obj = -1;
    }
    object *w = w1 ? w1 : w2;
    if (w1 && w2) {
        // The homing threat takes precedence unless it is at least 1.5 times as far away: homing
        // at 150 against the other at 100 picks the other.
        w = vec3d_dist_quick(&w1->pos, &objp->pos) >= 1.5f * vec3d_dist_quick(&w2->pos, &objp->pos) ? w2 : w1;
    }

    if (w && w->type == OBJ_WEAPON) {
        ai_set_throttle(aip, 1.0f);
        vec3d v;
        const float d = vec3d_normalized_dir(&v, &objp->pos, &w->pos);
        const float a = -vec3d_dot(&objp->orient.fvec, &v);
        const float b = vec3d_dot(&w->orient.fvec, &v);
        // v runs from the weapon to us, so a small b means the weapon no longer points our way.
        // Between 0.3 and 0.7 the pilot waits without turning.
        if (b < 0.3f) {
            if (w == w2) {
                aip->threat_weapon_obj = -1;
            }
            return;
        }
        if (b <= 0.7f) {
            return;
        }
        if (d < 200.0f && !afterburner_on(objp) && ai_may_use_afterburner(objp, aip)) {
            afterburner_start(objp);
            aip->afterburner_off_time = fix_after(SECOND / 2);
        }
        // Already flying across the weapon's path, within 30 degrees of side-on, which is what the
        // turn below is for.
        if (a >= -0.5f && a <= 0.5f) {
            return;
        }
        const float r = vec3d_dot(&objp->orient.rvec, &v);
        vec3d goal = objp->pos;
        vec3d_add_scaled(&goal, &objp->orient.rvec, (r < -0.5f || r > 0.5f) ? -200.0f : 200.0f);
        formation_turn(&goal, objp, aip, frametime);
        return;
    }

    // Reached only when there is no live weapon to dodge, because the block above returns on each
    // path. It restores the mode and submode saved before the evasion. A stamp of 0 means no time
    // limit.
    if (aip->mode == AI_MODE_EVADE_WEAPON && aip->active_goal_index == GOAL_ACTIVE_RESERVED) {
        if (!w || (aip->mode_end_stamp != 0 && aip->mode_end_stamp <= timestamp_now())) {
            aip->mode = aip->resume_mode;
            aip->submode = aip->resume_submode;
            aip->submode_start = mission_time;
            aip->active_goal_index = GOAL_NO_ACTIVE;
            aip->mode_end_stamp = -1;
        }
    }
}

// ----------------------------------------------------------------- stealth

int ai_stealth_target_visibility(object *viewer, object *target)
{
    const ship *vship = ship_of_object(viewer);
    if (!vship || !target) {
        return 0;
    }
    if (awacs_get_visibility(target, vship)) {
        return 2;
    }
    const int level = ai_skill_index();
    const float range = ai_stealth_sight_range(game_skill_level);
    const float cone = (game_skill_level >= 0 && game_skill_level < AI_SKILL_LEVELS) ? Stealth_cone[level]
                                                                                     : Stealth_cone[2];
    vec3d v;
    vec3d_sub(&v, &target->pos, &viewer->pos);
    const float d = vec3d_mag_quick(&v);
    if (d <= 0.0f) {
        // On top of the viewer: nothing hides it.
        return 1;
    }
    // The farther the ship, the closer to the nose it must be. At half the sight range on level 2
    // the limit is 0.5 * 0.707, about 0.35; under 100 anything in the front half is seen.
    const float threshold = d < 100.0f ? 0.0f : (d / range) * cone;
    return (vec3d_dot(&v, &viewer->orient.fvec) / d > threshold && d < range) ? 1 : 0;
}

void ai_stealth_search(object *objp, object *enemy, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip || !enemy) {
        return;
    }
    const int e = timestamp_now() - aip->stealth_known_stamp;
    if (e > 10000) {
        // After ten seconds without news the guess is too old; the transition reads 2 as the
        // signal to begin the pattern.
        aip->submode_parm = 2;
    }
    vec3d goal = aip->stealth_known_pos;
    // Extends the last known course: the age is in milliseconds, so 2000 moves the goal by two
    // seconds of flight.
    vec3d_add_scaled(&goal, &aip->stealth_known_vel, (float)e * 0.001f);
    if (aip->submode_parm == 1) {
        goal = aip->station_point;
    }
    if (ai_avoid_big_ship(objp, enemy, aip, &goal, 10.0f, frametime)) {
        return;
    }
    vec3d v;
    const float d = vec3d_normalized_dir(&v, &goal, &objp->pos);
    const float f = vec3d_dot(&v, &objp->orient.fvec);
    const float range = ai_stealth_sight_range(game_skill_level);
    if (e > 800 && aip->submode_parm == 0 && f > 0.94f && d < range + 50.0f) {
        // It should be in sight by now and is not: turn back.
        aip->station_point = objp->pos;
        // The point 300 behind is fixed once, at the moment of turning back, and parameter 1 makes
        // later frames fly to it. The 800 ms wait gives a fresh sighting time to be confirmed.
        vec3d_sub_scaled(&aip->station_point, &objp->orient.fvec, 300.0f);
        aip->submode_parm = 1;
    }
    if (d > range && f > 0.94f) {
        ai_set_throttle(aip, 1.0f);
        if (!afterburner_on(objp) && ai_may_use_afterburner(objp, aip)) {
            afterburner_start(objp);
            aip->afterburner_off_time = fix_after(SECOND + SECOND / 2);
        }
        turn_to(&goal, objp, frametime);
        return;
    }
    if (d <= 500.0f) {
        turn_to(&goal, objp, frametime);
    } else {
        // Level and at right angles to the course, so the wings stay level on the long approach.
        const vec3d right = {v.z, 0.0f, -v.x};
        turn_to(&goal, objp, frametime, 0.0f, nullptr, &right);
    }
    // The speed rules of the attack are reused with the distance and angle to the guessed
    // position.
    ai_attack_set_speed(objp, aip, enemy, d, f, -vec3d_dot(&v, &enemy->orient.fvec), frametime);
}

void ai_stealth_pattern_point(vec3d *out, const ai_info *aip)
{
    vec3d vel = aip->stealth_known_vel;
    const vec3d yaxis = {0.0f, 1.0f, 0.0f};
    const vec3d zaxis = {0.0f, 0.0f, 1.0f};
    vec3d r;
    vec3d_cross(&r, &vel, &yaxis);
    // A course almost straight up or down has no usable cross product with the vertical axis, so
    // the z axis stands in. The caller replaces a near-zero velocity beforehand, which would fail
    // with both.
    if (vec3d_mag_quick(&r) < 0.01f) {
        vec3d_cross(&r, &vel, &zaxis);
    }
    vec3d_normalize_quiet(&r);
    vec3d f = vel;
    vec3d_normalize_quiet(&f);
    vec3d u;
    vec3d_cross(&u, &f, &r);
    const float s = aip->search_box_size;
    float su = 0.0f, sr = 0.0f, sf = 0.0f;
    // Values 0, 3 and 6 fall through to the centre, so the ship crosses the middle between pairs
    // of corners. With s = 500, value 1 is 500 down u, 500 along r and 250 ahead.
    switch (aip->submode_parm) {
    case 1:
        su = -s, sr = s, sf = s / 2.0f;
        break;
    case 2:
        su = s, sr = -s, sf = s / 2.0f;
        break;
    case 4:
        su = s, sr = s, sf = s / 2.0f;
        break;
    case 5:
        su = -s, sr = -s, sf = s / 2.0f;
        break;
    default:
        break;
    }
    *out = aip->station_point;
    vec3d_add_scaled(out, &u, su);
    vec3d_add_scaled(out, &r, sr);
    vec3d_add_scaled(out, &f, sf);
}

void ai_stealth_pattern(object *objp, object *enemy, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip || !enemy) {
        return;
    }
    const int e = timestamp_now() - aip->stealth_known_stamp;
    // First frame of a pattern: the box is centred on the extrapolated position and then stays put
    // while the points are visited.
    if (aip->submode_parm == -1) {
        vec3d q = aip->stealth_known_pos;
        vec3d_add_scaled(&q, &aip->stealth_known_vel, (float)e * 0.001f);
        aip->search_box_size = 500.0f;
        aip->station_point = q;
        aip->submode_parm = 0;
    }
    if (vec3d_mag_quick(&aip->stealth_known_vel) < 1.0f) {
        // A ship last seen at rest has no heading to build the box axes from, so a random
        // direction is stored for it.
        vec3d_rand_unit(&aip->stealth_known_vel);
    }
    vec3d p;
    ai_stealth_pattern_point(&p, aip);
    const float d = vec3d_dist(&p, &objp->pos);
    if (d < 15.0f) {
        aip->submode_parm++;
    }
    if (ai_avoid_big_ship(objp, enemy, aip, &p, 10.0f, frametime)) {
        // A blocked point counts as visited; otherwise an obstacle on one corner could hold up the
        // whole pattern and keep the transition from reaching 7.
        aip->submode_parm++;
        return;
    }
    turn_to(&p, objp, frametime);
    if (d >= 100.0f) {
        ai_set_throttle(aip, 0.8f);
    } else {
        vec3d to_p;
        vec3d_normalized_dir(&to_p, &p, &objp->pos);
        // Near the point the throttle follows the nose cosine, so a ship that is not yet facing it
        // slows down instead of circling around it.
        ai_set_throttle(aip, 0.8f * vec3d_dot(&objp->orient.fvec, &to_p));
    }
}
