// Damage sparks and electrical arcs of ships, and the sun and shadow ray
// tests. The warps live in shipfxwarp.cpp, the engine wash in
// shipfxwash.cpp, the fire lights and the cloak in shipfxcloak.cpp, the
// break-apart and death shockwaves in shipfx_split.cpp, debris and
// subsystem destruction in shipfx_debris.cpp.

#include "ship/shipfx.h"

#include "debris/debris.h"
#include "debugconsole/console.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "math/floating.h"
#include "model/model.h"
#include "object/object.h"
#include "particle/particle.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"

#include <math.h>

// Game sounds of an electrical arc, by its life (ms): below 101, 251, 501,
// 751, and longer.
#define SND_ARC_FIRST 139
// Exclusive upper limits in ascending order. shipfx_arc_sound takes the first limit the life is
// below, so the order matters, and the position found is the offset from SND_ARC_FIRST.
static const int Arc_sound_life_limits[4] = {101, 251, 501, 751};

// One random number in five (of 0 .. 2^31 - 1) moves an arc end this frame.
#define ARC_MOVE_CHANCE 429496729

// Ships above this radius keep their arc ends within a quarter radius.
#define ARC_BIG_SHIP_RADIUS 200.0f

// These three multipliers are set from the console and reach only the smoke branch of
// shipfx_emit_spark_particles, blended there by model radius. The fire of a single spark does not
// use them.
float Particle_width = 1.2f;
float Particle_number = 1.2f;
float Particle_life = 1.2f;

// A setting from 0 to 5 inclusive; anything else prints the refusal.
static void shipfx_particle_setting(float *value, const char *refusal)
{
    // Outside of processing, the handler reads no argument and leaves the setting as it was.
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT);
    // A whole number arrives as an integer argument, so both 2 and 2.5 are accepted.
    const float v = (console_arg_type & CONSOLE_ARG_INT) ? (float)console_arg_int : console_arg_float;
    if (v >= 0.0f && v <= 5.0f) {
        *value = v;
    } else {
        console_printf("%s", refusal);
    }
}

void shipfx_particle_width_cmd()
{
    shipfx_particle_setting(&Particle_width, "Illegal value for particle width. (Must be from 0-5) \n\n");
}

void shipfx_particle_num_cmd()
{
    shipfx_particle_setting(&Particle_number, "Illegal value for particle num. (Must be from 0-5) \n\n");
}

void shipfx_particle_life_cmd()
{
    shipfx_particle_setting(&Particle_life, "Illegal value for particle life. (Must be from 0-5) \n\n");
}

static console_command Particle_width_command("particle_width", "Multiplier for angular width of the particle spew",
                                              shipfx_particle_width_cmd);
static console_command Particle_num_command("particle_num", "Multiplier for the number of particles created",
                                            shipfx_particle_num_cmd);
static console_command Particle_life_command("particle_life", "Multiplier for the lifetime of particles created",
                                             shipfx_particle_life_cmd);

// Null for a null ship or a class index outside the table, so callers test one pointer instead of
// repeating the range check. The result points into the shared class table.
static const ship_class_info *shipfx_class_of(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return nullptr;
    }
    return &Ship_classes[shipp->ship_class];
}

// A point of the ship's model frame (or of one of its submodels, with the
// ship's current submodel angles) in the world.
static void shipfx_ship_point_to_world(vec3d *out, const vec3d *local, object *objp, const ship *shipp,
                                       int submodel)
{
    // A negative submodel means the point is already in the model frame. Otherwise the ship's
    // submodel angles are put into the model for the conversion and must be cleared again before
    // returning.
    if (submodel >= 0) {
        ship_set_model_instance(objp);
        model_submodel_point_to_world(out, local, shipp->model_num, submodel, &objp->orient, &objp->pos);
        ship_clear_model_instance(objp);
        return;
    }
    // The rotation comes before the offset because the point is relative to the model origin,
    // which sits at the object's position.
    vec3d_unrotate(out, local, &objp->orient);
    vec3d_add_to(out, &objp->pos);
}

// A negative spark index makes smoke at a randomly picked hit spark, limited by damage_spew_max.
// An index of 0 or more makes fire at that very spark, limited by impact_spew_max. The early
// returns leave next_spark_time untouched; only a run to the end sets it.
void shipfx_emit_spark_particles(int shipnum, int spark)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    const ship_class_info *sip = shipfx_class_of(shipp);
    if (!sip || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];
    // Zero turns this kind of spew off for the class. A negative value passes the test below and
    // selects the built-in upper counts further down.
    const int max = spark < 0 ? sip->damage_spew_max : sip->impact_spew_max;
    // Capped at the array size so that an index below count stays inside hit_sparks. The check for
    // a positive count also keeps the modulo below from dividing by zero.
    const int count = shipp->num_hit_sparks < MAX_SHIP_HIT_SPARKS ? shipp->num_hit_sparks : MAX_SHIP_HIT_SPARKS;
    if (max == 0 || count <= 0) {
        return;
    }

    // The console settings only reach ships above radius 20, fully from 40.
    const float model_radius = model_get_radius(shipp->model_num);
    // Weight of the console settings. A model radius of 30 gives t = 0.5, so a Particle_width of
    // 1.2 becomes 1.0 + 0.5 * 0.2 = 1.1.
    float t;
    if (model_radius <= 20.0f) {
        t = 0.0f;
    } else if (model_radius <= 40.0f) {
        t = (model_radius - 20.0f) / 20.0f;
    } else {
        t = 1.0f;
    }
    const float width = 1.0f + t * (Particle_width - 1.0f);
    const float number = 1.0f + t * (Particle_number - 1.0f);
    const float life = 1.0f + t * (Particle_life - 1.0f);

    float hull = obj_get_hull_fraction(objp);
    if (hull < 0.001f) {
        hull = 0.001f;
    }

    const int index = spark < 0 ? rand_counted() % count : spark;
    if (index >= count) {
        return;
    }
    ship_spark *sp = &shipp->hit_sparks[index];
    // An expired spark stays in the list but emits nothing. A spark whose end time was never set
    // counts as live.
    if (timestamp_is_set(sp->end_time) && timestamp_passed(sp->end_time)) {
        return;
    }

    vec3d pos;
    shipfx_ship_point_to_world(&pos, &sp->pos, objp, shipp, sp->submodel_num);

    bool suppressed = false;
    vec3d base_vel;
    if (shipp->flags & (SHIP_ARRIVING_STAGE_1 | SHIP_ARRIVING_STAGE_2 | SHIP_DEPART_WARP)) {
        // Nothing shows on the far side of the warp plane.
        vec3d rel;
        vec3d_sub(&rel, &pos, &shipp->warp_effect_pos);
        // A negative dot product puts the spark behind the plane through warp_effect_pos. Only the
        // emission is skipped then; the next spark time is still set.
        suppressed = vec3d_dot(&rel, &shipp->warp_effect_normal) < 0.0f;
        base_vel = vmd_zero_vector;
    } else {
        // Particles inherit only part of the ship's velocity, so they fall behind it.
        vec3d_copy_scale(&base_vel, &objp->phys_info.vel, 0.7f);
    }

    if (!suppressed) {
        vec3d dir;
        // Start with the direction outward from the object's centre through the spark.
        vec3d_sub(&dir, &pos, &objp->pos);
        vec3d_normalize_quiet(&dir);
        // A moving ship streams its sparks backwards.
        if (vec3d_mag(&objp->phys_info.vel) > 1.0f) {
            vec3d back;
            vec3d_copy_normalize_unchecked(&back, &objp->phys_info.vel);
            // Twice the unit velocity outweighs the unit outward direction. Even a spark right at
            // the front, pointing along the velocity, ends up at 1 - 2 = -1, straight back. The
            // speed test above keeps the unchecked normalize away from a zero vector.
            vec3d_sub_scaled(&dir, &back, 2.0f);
            vec3d_normalize_quiet(&dir);
        }

        particle_emitter_info pe = {};
        pe.pos = pos;
        pe.velocity = base_vel;
        pe.normal = dir;
        int type;
        if (spark < 0) {
            type = PARTICLE_SMOKE;
            pe.count_min = (int)(20.0f * number);
            // A positive class limit replaces the scaled count. With a negative one,
            // Particle_number 1.2 at full weight gives 60.
            pe.count_max = max >= 1 ? max : (int)(50.0f * number);
            pe.normal_variance = 0.2f * width;
            pe.speed_min = 0.7f * life;
            pe.speed_max = 1.5f * life;
            pe.life_min = 3.0f;
            pe.life_max = 12.0f;
            pe.radius_min = 0.7f;
            pe.radius_max = 1.3f;
        } else {
            type = PARTICLE_FIRE;
            pe.count_min = 25;
            pe.count_max = max > 0 ? max : 30;
            pe.normal_variance = 1.0f;
            pe.speed_min = 0.05f;
            pe.speed_max = 0.55f;
            pe.life_min = 2.0f;
            pe.life_max = 12.0f;
            pe.radius_min = 0.2f;
            pe.radius_max = 0.5f;
            // A lightly damaged fighter's sparks die out within seconds; a
            // badly damaged one sparks until the spark is removed.
            if (sip->flags & SCF_FIGHTER) {
                if (hull <= 0.6f) {
                    // About 27 hours, in effect no expiry.
                    sp->end_time = timestamp(100000000);
                } else {
                    // The base time doubles for each 0.2 of hull lost, and the random factor
                    // spreads it by 30 percent either way. Full hull gives 1000 * 2^1.5, about 2.8
                    // seconds; hull 0.7 gives 1000 * 2^3, 8 seconds.
                    const float ms = 1000.0f * powf(2.0f, -5.0f * (hull - 1.3f)) * (1.0f + 0.6f * (rand_float01() - 0.5f));
                    sp->end_time = timestamp((int)ms);
                }
            }
        }
        particle_emit(&pe, type, -1, 1.0f);
    }
    // The next emission is due in 50 to 100 ms.
    shipp->next_spark_time = timestamp(50 + rand_counted() % 51);
}

// A random point of the ship's hull in its model frame.
static void shipfx_random_hull_point(vec3d *out, const ship *shipp)
{
    // The model call yields points in pairs; the second is dropped here.
    vec3d other;
    model_submodel_two_random_points(shipp->model_num, -1, out, &other);
}

// Moves p toward centre until it lies within max_dist of it.
static void shipfx_pull_within(vec3d *p, const vec3d *centre, float max_dist)
{
    vec3d d;
    vec3d_sub(&d, p, centre);
    const float len = vec3d_mag(&d);
    // Points already within reach stay as they are; others keep their direction from centre. At
    // distance 200 with max_dist 50, the offset is scaled by 0.25.
    if (len > max_dist && len > 0.0f) {
        vec3d_scale(&d, max_dist / len);
        vec3d_add(p, centre, &d);
    }
}

// The point is in the model frame and is moved to the world before playing. A life of 100 ms picks
// sound 139, 101 picks 140, 750 picks 142, and 751 or more picks 143.
static void shipfx_arc_sound(object *objp, const vec3d *local, int life_ms)
{
    int sound = SND_ARC_FIRST + 4;
    for (int i = 0; i < 4; i++) {
        if (life_ms < Arc_sound_life_limits[i]) {
            sound = SND_ARC_FIRST + i;
            break;
        }
    }
    if (!Snds || sound >= Num_game_sounds) {
        return;
    }
    vec3d pos;
    vec3d_unrotate(&pos, local, &objp->orient);
    vec3d_add_to(&pos, &objp->pos);
    snd_play_3d(&Snds[sound], &pos, &r3d_eye_position, objp->radius, nullptr, 0, 1.0f, 1);
}

// New arcs when they are wanted and their time has come.
static void shipfx_arcs_start(ship *shipp, object *objp, float hull, bool strong)
{
    // Zero means no arc is scheduled. The delay is drawn once, from the state at that moment, so a
    // later change of hull or strength does not move a stamp already set.
    if (shipp->next_arc_stamp == 0) {
        // Strong arcs come after 300 to 600 ms. Otherwise hull 0 waits 1 to 2 seconds and hull 0.3
        // about 4 to 8. The caller clamps hull at 0, which keeps d + 1 positive for the modulo.
        const int d = strong ? 300 : (int)((hull + 0.1f) * 5000.0f) * 2;
        shipp->next_arc_stamp = timestamp(d + rand_counted() % (d + 1));
    }
    if (!timestamp_passed(shipp->next_arc_stamp)) {
        return;
    }
    // Cleared even if both slots turn out to be busy, so the next frame that wants arcs draws a
    // fresh delay.
    shipp->next_arc_stamp = 0;
    const int n = 1 + (rand_counted() >> 5) % 3;
    vec3d a;
    vec3d s;
    vec3d b;
    vec3d c;
    model_submodel_two_random_points(shipp->model_num, -1, &a, &s);
    model_submodel_two_random_points(shipp->model_num, -1, &b, &c);
    // On big ships the other points are drawn toward s, the end that new arcs share. A radius of
    // 400 limits each to 100 from s.
    if (objp->radius > ARC_BIG_SHIP_RADIUS) {
        const float reach = objp->radius / 4.0f;
        shipfx_pull_within(&a, &s, reach);
        shipfx_pull_within(&b, &s, reach);
        shipfx_pull_within(&c, &s, reach);
    }
    // Larger ships have longer arcs in time: radius 200 gives f = 1.5 and a life of 150 to 1500
    // ms.
    const float f = 0.0025f * objp->radius + 1.0f;
    const int lo = (int)(f * 100.0f);
    const int hi = (int)(f * 1000.0f);
    const int life = lo + rand_counted() % (hi - lo + 1);
    const ubyte kind = strong ? 1 : 0;

    int count = 0;
    // A slot is free only when its stamp is 0. With n = 1 and this slot free, a single arc from a
    // to s is made and the function ends.
    if (shipp->arc_end_stamp[0] == 0) {
        shipp->arc_end_stamp[0] = timestamp(life);
        shipp->arc_ends[0][0] = a;
        shipp->arc_ends[0][1] = s;
        shipp->arc_kind[0] = kind;
        if (n == 1) {
            return;
        }
        count = 1;
    }
    shipfx_arc_sound(objp, &s, life);

    if (shipp->arc_end_stamp[1] == 0) {
        shipp->arc_end_stamp[1] = timestamp(life);
        // If slot 0 was filled in this call, the second arc goes on from s to b, so the two join
        // at s. If slot 0 was busy, this one takes the a to s path itself.
        if (count == 1) {
            shipp->arc_ends[1][0] = s;
            shipp->arc_ends[1][1] = b;
        } else {
            shipp->arc_ends[1][0] = a;
            shipp->arc_ends[1][1] = s;
        }
        shipp->arc_kind[1] = kind;
        if (n == count + 1) {
            return;
        }
    }
    shipfx_arc_sound(objp, &s, life);
}

// Order matters here: expired slots are freed first, since shipfx_arcs_start fills only slots with
// a zero stamp, and the crackle pass comes last, so it can move new arcs too.
void shipfx_arcs_frame(ship *shipp)
{
    if (!shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];
    float hull = obj_get_hull_fraction(objp);
    if (hull < 0.0f) {
        hull = 0.0f;
    }
    const bool disrupted = ship_subsys_type_disrupted(shipp, SUBSYSTEM_ENGINE) ||
                           ship_subsys_type_disrupted(shipp, SUBSYSTEM_WEAPONS) ||
                           ship_subsys_type_disrupted(shipp, SUBSYSTEM_SENSORS);
    const bool strong = shipp->emp_intensity > 0.0f || disrupted;
    // When arcs are no longer wanted, only new ones stop; those running live out their time.
    const bool wanted = strong || hull <= 0.3f;

    for (int i = 0; i < MAX_SHIP_ARCS; i++) {
        if (timestamp_passed(shipp->arc_end_stamp[i])) {
            shipp->arc_end_stamp[i] = 0;
        }
    }
    if (wanted) {
        shipfx_arcs_start(shipp, objp, hull, strong);
    }

    // Live arcs crackle: now and then one end jumps to a new hull point.
    for (int i = 0; i < MAX_SHIP_ARCS; i++) {
        if (!timestamp_is_set(shipp->arc_end_stamp[i]) || timestamp_passed(shipp->arc_end_stamp[i])) {
            continue;
        }
        const int r = rand_counted();
        if (r >= ARC_MOVE_CHANCE) {
            continue;
        }
        vec3d q;
        shipfx_random_hull_point(&q, shipp);
        // The low bit of the same random number picks the end that stays: odd keeps end 0 and
        // moves end 1, even the reverse.
        const int keep = (r & 1) ? 0 : 1;
        if (objp->radius > ARC_BIG_SHIP_RADIUS) {
            // Pulled toward the end that stays, so the moved arc is at most a quarter radius long.
            shipfx_pull_within(&q, &shipp->arc_ends[i][keep], objp->radius / 4.0f);
        }
        shipp->arc_ends[i][1 - keep] = q;
    }
}

// 1 when the ray from start to end meets the model placed at pos and orient.
static int shipfx_ray_hits_model(int model_num, int submodel_num, const matrix *orient, const vec3d *pos,
                                 const vec3d *start, const vec3d *end, int flags)
{
    // Fields not set below start at zero. The query holds pointers to the caller's vectors and
    // matrix, which must outlive the call.
    model_collision_query q = {};
    q.model_num = model_num;
    q.submodel_num = submodel_num;
    q.orientation = orient;
    q.position = pos;
    q.ray_start = start;
    q.ray_end = end;
    q.flags = flags;
    return model_collide(&q) > 0 ? 1 : 0;
}

// 1 when the ship object blocks the ray from point along dir over ten times
// its radius.
static int shipfx_ship_blocks(object *objp, const vec3d *point, const vec3d *dir)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !model_get_polymodel(shipp->model_num)) {
        return 0;
    }
    vec3d end = *point;
    // The reach depends on the blocker's size, not on the distance to the sun: a ship of radius 10
    // blocks from up to 100 away, one of radius 500 from up to 5000.
    vec3d_add_scaled(&end, dir, 10.0f * objp->radius);
    // The ship's submodel angles must be in the model during the test, so that turned parts block
    // where they really are, and are cleared before returning.
    ship_set_model_instance(objp);
    const int hit = shipfx_ray_hits_model(shipp->model_num, -1, &objp->orient, &objp->pos, point, &end, MC_TEST_MODEL);
    ship_clear_model_instance(objp);
    return hit;
}

// Tests ships first, then hull debris, and stops at the first blocker. A null point, a sun index
// out of range or a light without a direction counts as not blocked. A null ignore excludes
// nothing.
int shipfx_sun_blocked(const vec3d *point, const object *ignore, int sun)
{
    vec3d dir;
    if (!point || sun < 0 || sun >= light_get_global_count() || !light_get_global_dir(&dir, sun)) {
        return 0;
    }
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        if (objp == ignore || objp->type != OBJ_SHIP) {
            continue;
        }
        if (shipfx_ship_blocks(objp, point, &dir)) {
            return 1;
        }
    }
    for (const debris_piece &db : Debris_pieces) {
        // The index check comes before obj_array is read with it. Debris that is not a hull piece
        // never blocks the sun.
        if (!(db.flags & DEBRIS_USED) || !db.hull_piece || db.objnum < 0 || db.objnum >= MAX_OBJECTS) {
            continue;
        }
        const object *objp = &obj_array[db.objnum];
        if (objp == ignore || !model_get_polymodel(db.model_num)) {
            continue;
        }
        vec3d end = *point;
        vec3d_add_scaled(&end, &dir, 10.0f * objp->radius);
        // Debris has no ship to supply submodel angles, so the model is reset instead of being set
        // from an object.
        model_reset_instance(db.model_num);
        // A piece is one submodel of its model, so the test is confined to that one; ships are
        // tested with -1.
        if (shipfx_ray_hits_model(db.model_num, db.submodel_num, &objp->orient, &objp->pos, point, &end,
                                  MC_TEST_MODEL | MC_ONE_SUBMODEL)) {
            return 1;
        }
    }
    return 0;
}

// Only the object's centre is tested, against ships and not debris. One blocked global light is
// enough for 1, even if others still reach the object.
int shipfx_in_ship_shadow(const object *objp)
{
    if (!objp) {
        return 0;
    }
    const int global_lights = light_get_global_count();
    for (int i = 0; i < global_lights; i++) {
        vec3d dir;
        // Lights that yield no direction cannot cast a shadow here and are passed over.
        if (!light_get_global_dir(&dir, i)) {
            continue;
        }
        for (ship_obj *so : ship_objs()) {
            object *other = ship_obj_object(so);
            if (!other) {
                continue;
            }
            // The object itself is left out, since a ray starting at its own centre could hit its
            // own model.
            if (other == objp || other->type != OBJ_SHIP) {
                continue;
            }
            if (shipfx_ship_blocks(other, &objp->pos, &dir)) {
                return 1;
            }
        }
    }
    return 0;
}
