// Asteroid collisions, hits and break-up: the contact test against ships and
// weapons, damage with the explosion and its blast, and the fragments a
// destroyed asteroid breaks into.

#include "asteroid/asteroid.h"

#include "fireball/fireballs.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/objcollide.h"
#include "particle/particle.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "stats/scoring.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstring>

// Game sounds of an exploding asteroid: large ones, and the rest.
#define ASTEROID_SND_EXPLODE_LARGE 62
#define ASTEROID_SND_EXPLODE_SMALL 63

// Relative speed above which a contact is measured without the heavy
// object's rotating frame.
#define ASTEROID_MAX_ROTATING_SPEED 300.0f

// Null stands for every object that does not name a record in range, so callers test this one
// result instead of repeating the type and index checks. The AF_USED bit is not looked at here.
static asteroid *asteroid_record_of(const object *obj)
{
    if (!obj || obj->type != OBJ_ASTEROID || obj->instance < 0 || obj->instance >= MAX_ASTEROIDS) {
        return nullptr;
    }
    return &Asteroids[obj->instance];
}

// Gives -1 for indices out of range and also for a variant whose model is not loaded, since
// model_numbers starts at -1. The contact test treats both as a miss.
static int asteroid_model_of(const asteroid *ast)
{
    if (ast->type_index < 0 || ast->type_index >= (int)Asteroid_info.size() || ast->variant < 0 ||
        ast->variant >= MAX_ASTEROID_VARIANTS) {
        return -1;
    }
    return Asteroid_info[ast->type_index].model_numbers[ast->variant];
}

int asteroid_collision_test(object *asteroid_obj, object *other_obj, vec3d *hitpos, collision_info *info)
{
    if (!Asteroids_enabled) {
        return 0;
    }
    const asteroid *ast = asteroid_record_of(asteroid_obj);
    if (!ast) {
        return 0;
    }
    const int model_num = asteroid_model_of(ast);
    if (model_num < 0) {
        return 0;
    }

    // Without a contact record the other object counts as a point: the segment it flew this frame,
    // last_pos to pos, is tested against the model at the asteroid's current place. Testing only
    // the end point would let a fast object pass through between two frames.
    if (!info) {
        model_collision_query mc;
        memset(&mc, 0, sizeof(mc));
        mc.model_num = model_num;
        mc.submodel_num = -1;
        mc.orientation = &asteroid_obj->orient;
        mc.position = &asteroid_obj->pos;
        mc.ray_start = &other_obj->last_pos;
        mc.ray_end = &other_obj->pos;
        mc.flags = MC_TEST_MODEL;
        const int hits = model_collide(&mc);
        // The caller's hit point is written on a hit only; after a miss it keeps its old value.
        if (hits && hitpos) {
            *hitpos = mc.hit_world;
        }
        return hits;
    }
    return collide_target_ship_contact(info, hitpos, model_num, -1, ASTEROID_MAX_ROTATING_SPEED);
}

// Whether the weapon object's class has an impact explosion of its own.
static bool asteroid_weapon_has_impact_explosion(const object *other_obj)
{
    // True is also the answer for a non-weapon or an index out of range, which keeps asteroid_hit
    // from drawing the table's impact explosion for them.
    if (!other_obj || other_obj->type != OBJ_WEAPON || other_obj->instance < 0 ||
        other_obj->instance >= MAX_WEAPONS) {
        return true;
    }
    const int cls = Weapons[other_obj->instance].weapon_info_index;
    if (cls < 0 || cls >= MAX_WEAPON_TYPES) {
        return true;
    }
    return Weapon_classes[cls].impact_explosion >= 0;
}

void asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage)
{
    asteroid *ast = asteroid_record_of(asteroid_obj);
    // An asteroid already marked dead takes no more hits, so it is neither reported to clients nor
    // scored again.
    if (!ast || (asteroid_obj->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
        return;
    }
    if (game_is_multiplayer() && multi_is_server()) {
        send_asteroid_hit(asteroid_obj, other_obj, hitpos, damage);
    }
    asteroid_obj->hull_strength -= damage;

    // A hull of exactly 0 survives; only a value below 0 destroys the asteroid.
    if (asteroid_obj->hull_strength < 0.0f) {
        // A dying asteroid can still be hit until it breaks up. Testing the timer lets only the
        // first killing hit set off the explosion, the blast and the countdown.
        if (ast->break_up_time <= 0) {
            // Only the generic large type gets the 1.5 times larger fireball, while the sound
            // below goes by size class, so large ship debris (type 5, 8 and so on) is loud as
            // well.
            const bool large = (ast->flags & AF_USED) && ast->type_index == ASTEROID_TYPE_LARGE;
            const float size = asteroid_obj->radius * (large ? 1.5f : 1.0f);
            const int fireball = fireball_create(&asteroid_obj->pos, FIREBALL_ASTEROID, OBJ_INDEX(asteroid_obj), size,
                                                 0, &asteroid_obj->phys_info.vel);

            const int sound = (ast->type_index % 3 == 2) ? ASTEROID_SND_EXPLODE_LARGE : ASTEROID_SND_EXPLODE_SMALL;
            if (Snds && sound < Num_game_sounds) {
                snd_play_3d(&Snds[sound], &asteroid_obj->pos, &r3d_eye_position, asteroid_obj->radius, nullptr, 0,
                            1.0f, 0, nullptr, 1.0f, 0);
            }
            asteroid_blast_ships(asteroid_obj);

            int life_ms = 0;
            if (fireball >= 0) {
                life_ms = (int)(fireball_life_left(&obj_array[fireball]) * 1000.0f);
            }
            // The break-up comes after a fifth of the fireball's life, so the explosion hides the
            // swap to fragments. A fireball with 1.5 seconds left gives 1500 / 5 = 300 ms; without
            // a fireball the delay is 0.
            ast->break_up_time = timestamp(life_ms / 5);
            if (hitpos) {
                ast->last_hit_pos = *hitpos;
            } else {
                // Without a hit point a random one is taken, one unit from the centre. The centre
                // itself would give asteroid_break_up_direction a zero vector to normalize.
                vec3d offset;
                vec3d_rand_unit(&offset);
                vec3d_add(&ast->last_hit_pos, &asteroid_obj->pos, &offset);
            }
        }
    } else if (other_obj && other_obj->type == OBJ_WEAPON && hitpos && !asteroid_weapon_has_impact_explosion(other_obj) &&
               Asteroid_impact_explosion_ani >= 0) {
        particle_create(hitpos, &vmd_zero_vector, 0.0f, Asteroid_impact_explosion_radius, PARTICLE_BITMAP,
                        Asteroid_impact_explosion_ani);
    }

    // Reached for killing hits, surviving hits and hits on an asteroid that is already dying, so
    // each of them is passed to scoring.
    if (other_obj) {
        scoring_count_weapon_hit(asteroid_obj, other_obj, 0);
    }
}

void asteroid_blast_ships(object *asteroid_obj)
{
    const asteroid *ast = asteroid_record_of(asteroid_obj);
    if (!ast || ast->type_index < 0 || ast->type_index >= (int)Asteroid_info.size()) {
        return;
    }
    const asteroid_info *asip = &Asteroid_info[ast->type_index];
    // A type without blast damage also pushes nothing, even when its blast_force is set.
    if (!(asip->blast_damage > 0.0f)) {
        return;
    }
    for (ship_obj *so : ship_objs()) {
        object *sobj = ship_obj_object(so);
        if (!sobj) {
            continue;
        }
        if (sobj->type != OBJ_SHIP || sobj->instance < 0 || sobj->instance >= MAX_SHIPS) {
            continue;
        }
        const int cls = Ships[sobj->instance].ship_class;
        if (cls >= 0 && cls < MAX_SHIP_CLASSES && (Ship_classes[cls].flags & SCF_NAVBUOY)) {
            continue;
        }
        float blast = 0.0f;
        float damage = 0.0f;
        // A result of -1 means the ship gets neither damage nor push; otherwise both amounts come
        // back through the last pointers.
        if (weapon_area_calc_damage(sobj, &asteroid_obj->pos, asip->blast_inner_radius, asip->blast_outer_radius,
                                    asip->blast_force, asip->blast_damage, &blast, &damage,
                                    asip->blast_outer_radius) == -1) {
            continue;
        }
        ship_apply_blast_damage(sobj, asteroid_obj, &asteroid_obj->pos, damage);
        weapon_area_apply_blast(sobj, &asteroid_obj->pos, blast, 0);
    }
}

// Adds a random unit vector to the unit vector pointing from the hit to the centre, then
// normalizes the sum. The hit point must differ from the centre for the first vector to have a
// direction.
void asteroid_break_up_direction(vec3d *out, const object *asteroid_obj, const vec3d *hitpos)
{
    vec3d away;
    vec3d_sub(&away, &asteroid_obj->pos, hitpos);
    vec3d_normalize_quiet(&away);
    for (int attempt = 0; attempt < 3; attempt++) {
        vec3d r;
        vec3d_rand_unit(&r);
        vec3d_add(out, &away, &r);
        const float len = vec3d_mag_quick(out);
        // The sum of two unit vectors is 0 to 2 long. Near 0 its direction is unstable, and near 2
        // the fragment would fly almost straight away from the hit. The accepted range leaves
        // results about 32 to 84 degrees off that line. After three tries the last sum is used as
        // it is.
        if (len > 0.2f && len < 1.7f) {
            break;
        }
    }
    vec3d_normalize_quiet(out);
}

object *asteroid_spawn_child(object *parent_obj, int type, const vec3d *direction, float frametime)
{
    const asteroid *parent = asteroid_record_of(parent_obj);
    if (!parent) {
        return nullptr;
    }
    // The fragment keeps the parent's variant, so its type needs that variant's model loaded, or
    // no fragment is made.
    object *child = asteroid_create(&Asteroid_field, type, parent->variant);
    if (!child) {
        return nullptr;
    }
    if (game_is_multiplayer() && multi_is_server()) {
        // Sent before position and velocity are worked out: the message carries the direction, and
        // the random share of the speed can be repeated from the network signature.
        send_asteroid_fragment(child, parent_obj, type, direction);
    }
    vec3d dir = direction ? *direction : vmd_zero_vector;
    // The fragment starts half a parent radius from the centre, times the length of the direction,
    // which need not be 1.
    vec3d_scale_add(&child->pos, &parent_obj->pos, &dir, 0.5f * parent_obj->radius);

    // A parent that hardly moves would give fragments with almost no speed of their own, so the
    // field's drift speed serves as the base instead.
    float base = vec3d_mag_quick(&parent_obj->phys_info.vel);
    if (base < 0.1f) {
        base = vec3d_mag_quick(&Asteroid_field.drift_velocity);
    }
    // In multiplayer the fraction is seeded with the network signature, so every machine gets the
    // same speed for the same fragment.
    const float fraction = game_is_multiplayer() ? seeded_rand_float(child->net_signature) : rand_float01();
    float extra = (2.0f + fraction) * base;
    const float limit = Asteroid_info[type].speed_limit;
    if (limit > 0.0f) {
        // Halving brings the added speed down to at most twice the limit. With base 80, fraction
        // 0.5 and limit 40: 200, 100, 50, and then 50 * 0.75 = 37.5 below. The guard above is
        // needed because with a limit of 0 this loop would not end in any sensible number of
        // steps.
        while (extra > 2.0f * limit) {
            extra *= 0.5f;
        }
    }
    if (extra > limit) {
        extra *= 0.75f;
    }

    physics_info *pi = &child->phys_info;
    vec3d_scale_add(&pi->vel, &parent_obj->phys_info.vel, &dir, extra);
    // A single halving, not a clamp: 100 becomes 50, but 200 still leaves 100.
    if (vec3d_mag_quick(&pi->vel) > 80.0f) {
        vec3d_scale(&pi->vel, 0.5f);
    }
    // Desired and actual velocity must match, or the drift step before the move would pull the
    // fragment off its new course.
    pi->desired_vel = pi->vel;
    vec3d_scale_add(&child->last_pos, &child->pos, &pi->vel, -frametime);
    return child;
}

void asteroid_break_up_check(object *asteroid_obj, float frametime)
{
    asteroid *ast = asteroid_record_of(asteroid_obj);
    if (!ast || !timestamp_is_set(ast->break_up_time) || ast->break_up_time <= 0 ||
        !timestamp_passed(ast->break_up_time)) {
        return;
    }
    // The object is only marked here, so its position, radius and velocity can still be read for
    // the fragments below. Clients stop at this mark.
    asteroid_obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;

    if (!game_is_multiplayer() || multi_is_server()) {
        const int type = ast->type_index;
        // Ship debris and small asteroids vanish without fragments.
        if (type == ASTEROID_TYPE_MEDIUM || type == ASTEROID_TYPE_LARGE) {
            const int child_type = type == ASTEROID_TYPE_LARGE ? ASTEROID_TYPE_MEDIUM : ASTEROID_TYPE_SMALL;
            const vec3d hit = ast->last_hit_pos;
            vec3d d1;
            asteroid_break_up_direction(&d1, asteroid_obj, &hit);
            asteroid_spawn_child(asteroid_obj, child_type, &d1, frametime);

            vec3d away;
            vec3d_sub(&away, &asteroid_obj->pos, &hit);
            vec3d_normalize_quiet(&away);
            vec3d d2;
            // The second fragment mirrors the first about the line away from the hit: the two
            // directions add up to twice that line, so their sideways parts cancel. The result is
            // not normalized. With the first 60 degrees off the line it is about 1.73 long, which
            // scales both its start offset and its added speed.
            vec3d_copy_scale(&d2, &away, 2.0f);
            vec3d_sub_from(&d2, &d1);
            asteroid_spawn_child(asteroid_obj, child_type, &d2, frametime);

            if (type == ASTEROID_TYPE_LARGE) {
                // Each pass has a 40 percent chance, so a large asteroid throws off about 0.67
                // extra small pieces on average, with no fixed upper bound.
                while (rand_float01() > 0.6f) {
                    vec3d r;
                    vec3d_rand_unit(&r);
                    vec3d d3;
                    vec3d_scale_add(&d3, &away, &r, 0.75f);
                    asteroid_spawn_child(asteroid_obj, ASTEROID_TYPE_SMALL, &d3, frametime);
                }
            }
        }
    }
    // Clearing the timer makes a further call before the object is deleted return at the top, so
    // the fragments are not made twice.
    ast->break_up_time = 0;
}
