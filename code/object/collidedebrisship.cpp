// Debris pieces and asteroids against ships: the owner's model test fills a
// contact, the shared impulse pushes both apart, and each takes damage by
// its own rule. Apart, the pair is scheduled by the two top speeds.

#include "object/collide_internal.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/floating.h"

// Collisions weaker than this do nothing.
#define COLLIDE_MIN_IMPULSE 0.5f

// The ship's speed estimate for scheduling: its top speed (or its warp-out
// speed while it leaves), at least 10, at least its world velocity's z.
static float collide_ship_speed_estimate(const object *ship_objp)
{
    const ship *shipp = ship_of_object(ship_objp);
    float estimate = ship_get_max_speed(shipp);
    if (ship_in_final_warpout(shipp)) {
        const float warp = ship_get_warpout_speed(ship_objp);
        if (warp > estimate) {
            estimate = warp;
        }
    }
    if (estimate < 10.0f) {
        estimate = 10.0f;
    }
    // The estimate must not fall below the ship's real motion, or the pair would be checked again
    // too late.
    if (ship_objp->phys_info.vel.z > estimate) {
        estimate = ship_objp->phys_info.vel.z;
    }
    return estimate;
}

// Large damage grows only half as fast.
static float collide_soften_damage(float damage)
{
    // The curve has no jump at 5: damage 5 stays 5, and 25 becomes 5 + 20 * 0.5 = 15.
    if (damage > 5.0f) {
        damage = 5.0f + (damage - 5.0f) * 0.5f;
    }
    return damage;
}

// Returns 1 only when pair->b has no ship record. A hit, a miss, a skipped pair and a scheduled
// one all return 0.
static int collide_target_ship(obj_pair *pair, float frametime, int is_asteroid)
{
    // The order in the pair is fixed: the debris piece or asteroid is a, the ship is b.
    object *target = pair->a;
    object *ship_objp = pair->b;
    ship *shipp = ship_of_object(ship_objp);
    if (!shipp) {
        return 1;
    }

    if (is_asteroid && !Asteroids_enabled) {
        return 0;
    }
    // The player passes through debris and asteroids from the first warp-out stage on, while ship
    // contacts stop only at stage 2.
    if (collide_player_warpout_stage() > 0 && ship_objp == player_obj) {
        return 0;
    }
    if (is_asteroid && target->hull_strength < 0.0f) {
        return 0;
    }

    const float dist = vec3d_dist(&target->pos, &ship_objp->pos);
    if (dist < target->radius + ship_objp->radius) {
        // With equal masses the ship counts as the heavy one.
        object *heavy = ship_objp;
        object *light = target;
        if (target->phys_info.mass > ship_objp->phys_info.mass) {
            heavy = target;
            light = ship_objp;
        }
        collision_info info;
        collide_info_clear(&info, heavy, light, frametime);

        vec3d hitpos;
        const int hit = is_asteroid ? asteroid_collision_test(target, ship_objp, &hitpos, &info)
                                    : debris_collision_test(target, ship_objp, &hitpos, &info);
        // The spheres overlap but the models do not touch, so the pair's next check time is left
        // as it was.
        if (!hit) {
            return 0;
        }

        // Saved before collide_impulse pushes the target, because the asteroid limit below needs
        // the approach speed.
        const vec3d target_vel_before = target->phys_info.vel;
        collide_impulse(&info);
        float impulse = info.impulse;
        // The push and the separation are already applied here; a weak contact skips only damage,
        // warning text and sounds.
        if (impulse < COLLIDE_MIN_IMPULSE) {
            return 0;
        }

        float damage;
        if (!is_asteroid) {
            // An impulse of 3000 gives 15, softened to 10.
            damage = collide_soften_damage(impulse * 0.005f);
            if (collide_class_flags(ship_objp) & SCF_SUPERCAP) {
                const float cap = rand_float_range(0.1f, 0.2f) * shipp->ship_max_hull_strength;
                if (damage > cap) {
                    damage = cap;
                }
            }
        } else {
            const float ms = ship_objp->phys_info.mass;
            const float ma = target->phys_info.mass;
            // Speed times reduced mass bounds the impulse used for damage, not the push already
            // given. Masses 300 and 100 give 75; with target speed 20 and top speed 40 the limit
            // is (20 + 80) * 75 = 7500.
            const float limit = (vec3d_mag_quick(&target_vel_before) + 2.0f * ship_objp->phys_info.max_vel.z) *
                                (ms * ma) / (ms + ma);
            if (impulse > limit) {
                impulse = limit;
            }
            damage = collide_soften_damage(impulse * 0.001f);
            // This replaces the damage instead of capping it: a maximum hull of 8000 gives 1000.
            if (damage > 500.0f) {
                damage = 0.125f * shipp->ship_max_hull_strength;
            }
            if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO &&
                Ai_info[shipp->ai_index].mode == AI_MODE_WARP_OUT) {
                damage /= 3.0f;
            }
        }

        // The target takes the larger of the two values, so light pieces suffer more: impulse 3000
        // on mass 50 gives 60, not 10.
        const float target_damage = impulse / target->phys_info.mass > damage ? impulse / target->phys_info.mass
                                                                              : damage;
        if (is_asteroid) {
            asteroid_hit(target, ship_objp, &hitpos, target_damage);
        } else {
            debris_hit(target, ship_objp, &hitpos, target_damage);
        }

        // A ship takes no damage from debris that carries its own signature, though the debris is
        // still hit and both are pushed.
        const int own_debris = !is_asteroid && target->parent_sig == ship_objp->signature;
        if (!own_debris) {
            // The hit submodel belongs to the heavy body's model, so it names a part of the ship
            // only when the ship is the heavy one; otherwise -1 is passed.
            if (heavy == ship_objp) {
                int quadrant = -1;
                if (!(ship_objp->flags & OBJ_FLAG_NO_SHIELDS)) {
                    quadrant = collide_shield_quadrant_at(&hitpos, ship_objp);
                    if (!ship_is_shield_up(ship_objp, quadrant)) {
                        quadrant = -1;
                    }
                }
                ship_apply_local_damage(ship_objp, target, &hitpos, damage, quadrant, 0, info.hit_submodel, nullptr);
            } else {
                ship_apply_local_damage(ship_objp, target, &hitpos, damage, -1, 0, -1, nullptr);
            }
        }

        if (ship_objp == player_obj) {
            hud_start_text_flash(XSTR("Collision", 1431), 2000);
        }
        collide_play_sounds(&hitpos, ship_objp, target, ship_objp == player_obj);
        return 0;
    }

    const float ship_speed = collide_ship_speed_estimate(ship_objp);
    float target_speed;
    if (is_asteroid) {
        target_speed = vec3d_mag(&target->phys_info.vel);
        if (target_speed < 10.0f) {
            target_speed = 10.0f;
        }
    } else {
        // Debris needs no floor of its own: the ship's estimate of at least 10 keeps a piece at
        // rest from making the divisor zero.
        target_speed = target->phys_info.speed;
    }
    // Time to close the gap in milliseconds, less 10 units and 200 ms of margin. Distance 500,
    // radii 100 and 40, speeds 60 and 10 give 350 * 1000 / 70 - 200 = 4800. A small gap gives a
    // negative value.
    const float ms = (dist - ship_objp->radius - target->radius - 10.0f) * 1000.0f / (ship_speed + target_speed) -
                     200.0f;
    collide_schedule(pair, truncf(ms), 100.0f);
    return 0;
}

int collide_debris_ship_pair(obj_pair *pair, float frametime)
{
    return collide_target_ship(pair, frametime, 0);
}

int collide_asteroid_ship_pair(obj_pair *pair, float frametime)
{
    return collide_target_ship(pair, frametime, 1);
}
