// Beam collisions: which pairs a beam tests, the hits it gathers along its
// length each frame, and the damage, whacks and impacts those hits deal.

#include "weapon/beam_internal.h"

#include "ai/ai_profiles.h"
#include "asteroid/asteroid.h"
#include "corvessan2/corvessan2.h"
#include "debris/debris.h"
#include "hud/hudshield.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/objcollide.h"
#include "particle/particle.h"
#include "playerman/player.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Object flag bit tested before a beam hit makes a shield impact.
#define OBJ_FLAG_NO_BEAM_SHIELD_IMPACT 0x40000000u
// Half-angle of the cull cone of every beam but a slash.
#define BEAM_CULL_CONE_RAD 0.8813906f

// ---------------------------------------------------------------------------
// Collisions
// ---------------------------------------------------------------------------

// Cone limit (cosine) and near distance of the cull test for the other object.
static void beam_cull_values(const beam_instance *b, const object *other, float *cone, float *near_dist)
{
    // A smaller cosine means a wider cone, so the factors below widen the beam's own cone by
    // lowering c. For a beam that is not a slash c is about 0.636, which gives a weapon 1 - 1.5 *
    // 0.364 = 0.454, roughly 63 degrees to each side instead of 50. A slash uses the angle between
    // its first and last directions, since it sweeps across that span.
    const float c = b->type == BEAM_B_SLASH ? vec3d_dot(&b->plan.dir_first, &b->plan.dir_last)
                                            : cosf(BEAM_CULL_CONE_RAD);
    switch (other->type) {
    case OBJ_WEAPON:
        *cone = 1.0f - 1.5f * (1.0f - c);
        *near_dist = 300.0f;
        return;
    case OBJ_SHIP:
        if (beam_class_is_big(beam_ship_of(other))) {
            *cone = 1.0f - 1.25f * (1.0f - c);
            *near_dist = 1.3f * other->radius;
        } else {
            *cone = 1.0f - 1.5f * (1.0f - c);
            *near_dist = 300.0f;
        }
        return;
    case OBJ_DEBRIS:
    case OBJ_ASTEROID:
        *cone = 1.0f - 1.1f * (1.0f - c);
        *near_dist = 50.0f;
        return;
    default:
        *cone = 1.0f;
        *near_dist = 0.0f;
        return;
    }
}

// Returns 1 to cull the pair and 0 to keep it. The cheap rejections come first, then the cone
// test; an object outside the cone is still kept when its centre lies within the near distance.
int beam_pair_culled(object *beam_obj, object *other_obj)
{
    beam_instance *b = beam_of_object(beam_obj);
    const weapon_class_info *wip = beam_class(b);
    if (!b || !wip || !other_obj || other_obj->instance < 0) {
        return 1;
    }
    // Range is measured to the near side of the object's bounding sphere. With a range of 1000, an
    // object of radius 200 centred 1150 away counts as 950 and passes.
    if (vec3d_dist(&b->start_pos, &other_obj->pos) - other_obj->radius > wip->beam.range) {
        return 1;
    }
    if (other_obj->type == OBJ_WEAPON) {
        // Shots of primary weapons are culled here; other weapon subtypes go on to the cone test.
        // An index out of bounds becomes -1, which skips the class lookup rather than reading past
        // the table.
        const int wc = other_obj->instance < MAX_WEAPONS ? Weapons[other_obj->instance].weapon_info_index : -1;
        if (wc >= 0 && wc < Num_weapon_types && Weapon_classes[wc].subtype == WEAPON_SUBTYPE_PRIMARY) {
            return 1;
        }
    }
    if (other_obj->type == OBJ_DEBRIS && !beam_hull_debris_of(other_obj)) {
        return 1;
    }
    float cone, near_dist;
    beam_cull_values(b, other_obj, &cone, &near_dist);
    vec3d u, v;
    vec3d_normalized_dir(&u, &other_obj->pos, &b->start_pos);
    vec3d_normalized_dir(&v, &b->end_pos, &b->start_pos);
    // Both directions start at the muzzle, so their dot product is the cosine of the angle between
    // the beam and the object's centre. For types without values of their own the limit is 1 and
    // the near distance 0, which culls practically everything.
    if (vec3d_dot(&u, &v) >= cone) {
        return 0;
    }
    // An object close to the muzzle can reach into the beam even when its centre is far off the
    // axis. A small ship 200 units away at a right angle has a dot product of 0, below 0.454, but
    // 200 is within 300, so the pair stays.
    return vec3d_dist_squared(&b->start_pos, &other_obj->pos) > near_dist * near_dist ? 1 : 0;
}

// The common start of the pair handlers: 0 to retain untested, 1 to drop,
// -1 to go on testing.
static int beam_pair_start(obj_pair *pair, beam_instance **out, int *model_out)
{
    if (!pair) {
        return 0;
    }
    beam_instance *b = beam_of_object(pair->a);
    if (!b) {
        return 1;
    }
    // A beam that is warming up, warming down or between shots touches nothing now but may fire
    // later, so the pair is retained with a zero delay instead of being dropped.
    if (!beam_firing(b) || (b->state_flags & BEAM_BETWEEN_SHOTS)) {
        pair->next_check_time = timestamp(0);
        return 0;
    }
    object *other = pair->b;
    // The shooter is never tested against its own beam. Dropping the pair is right here because
    // this does not change from one frame to the next.
    if (!other || other == b->shooter || other->instance < 0) {
        return 1;
    }
    const int model_num = beam_object_model(other);
    if (model_num < 0 || !model_get_polymodel(model_num)) {
        return 1;
    }
    *out = b;
    *model_out = model_num;
    return -1;
}

// Fills a fresh query. It keeps pointers to the object's position and orientation and to p0 and
// p1, so all of them must outlive the model_collide call. Clearing the whole structure also
// removes the result of an earlier pass, which matters in beam_collide_ship, where one query is
// filled twice.
static void beam_model_query(model_collision_query *mc, int model_num, const object *obj, const vec3d *p0,
                             const vec3d *p1, int flags, float radius)
{
    memset(mc, 0, sizeof(*mc));
    mc->model_num = model_num;
    mc->submodel_num = -1;
    mc->orientation = &obj->orient;
    mc->position = &obj->pos;
    mc->ray_start = p0;
    mc->ray_end = p1;
    mc->flags = flags;
    mc->sphere_radius = radius;
}

// One hull ray test for weapons, debris and asteroids.
static int beam_collide_simple(obj_pair *pair, bool light)
{
    beam_instance *b = nullptr;
    int model_num = -1;
    const int start = beam_pair_start(pair, &b, &model_num);
    if (start >= 0) {
        return start;
    }
    object *other = pair->b;
    model_collision_query mc;
    // The zero radius goes with a plain ray: unlike ships, these objects are not tested with a
    // swept sphere, however wide the beam is.
    beam_model_query(&mc, model_num, other, &b->start_pos, &b->end_pos, MC_TEST_MODEL, 0.0f);
    // A hull piece shares its ship's model: only its own submodel is the
    // piece, the rest of the model is not there.
    const debris_piece *db = beam_hull_debris_of(other);
    if (db) {
        mc.submodel_num = db->submodel_num;
        mc.flags |= MC_ONE_SUBMODEL;
    }
    if (model_collide(&mc) && mc.hit_count > 0) {
        beam_add_hit(b, other, &mc, -1, 0);
    }
    // The light is requested whether or not the ray hit, because a beam passing close by lights an
    // object too. beam_light_point later drops the objects that lie too far from the beam.
    if (light) {
        beam_add_light(b, OBJ_INDEX(other), 1, nullptr);
    }
    pair->next_check_time = timestamp(0);
    return 0;
}

// Weapons ask for no light of source 1; beam_apply_lights would ignore one for this type anyway.
int beam_collide_weapon(obj_pair *pair, float /*frametime*/)
{
    return beam_collide_simple(pair, false);
}

int beam_collide_debris(obj_pair *pair, float /*frametime*/)
{
    return beam_collide_simple(pair, true);
}

int beam_collide_asteroid(obj_pair *pair, float /*frametime*/)
{
    return beam_collide_simple(pair, true);
}

static bool beam_player_warping_out()
{
    return Player && Player->control_mode != 0;
}

// Gathers several hits on one ship. Entry passes run from the muzzle towards the beam's end, each
// starting just behind the last hit; after a miss the ray is turned round and exit passes run back
// from the far end. More than one pass happens only while the hull strength is below
// BEAM_PIERCE_FACTOR times the class damage, so a sturdy ship gets a single entry test.
int beam_collide_ship(obj_pair *pair, float /*frametime*/)
{
    // While the player's control mode is not 0 the player's ship is passed over, but the pair is
    // retained so that testing resumes once the mode returns to 0.
    if (pair && pair->b && pair->b == player_obj && beam_player_warping_out()) {
        pair->next_check_time = timestamp(0);
        return 0;
    }
    beam_instance *b = nullptr;
    int model_num = -1;
    const int start = beam_pair_start(pair, &b, &model_num);
    if (start >= 0) {
        return start;
    }
    object *ship_obj = pair->b;
    ship *shipp = beam_ship_of(ship_obj);
    if (!shipp) {
        return 1;
    }
    const weapon_class_info *wip = beam_class(b);
    const loaded_model *pm = model_get_polymodel(model_num);
    // Without a class the width is -1: no sphere and no shield test are chosen, and the loop ends
    // after one pass.
    const float w = beam_width(b);

    vec3d d;
    vec3d_normalized_dir(&d, &b->end_pos, &b->start_pos);
    vec3d p0 = b->start_pos;
    vec3d p1 = b->end_pos;
    int hits = 0;
    int exit_pass = 0;
    for (;;) {
        // A beam that is wide compared with the ship is swept as a sphere, since a thin ray could
        // miss a ship the beam plainly covers. For a ship of radius 20 the limit is 8, so a beam
        // 10 wide is tested with a sphere of radius 5.
        const bool sphere = w > 0.4f * ship_obj->radius;
        const int shape = sphere ? MC_SWEPT_SPHERE : 0;
        const float radius = wip ? 0.5f * w : -0.5f;
        // The shield is tested only if the beam does not pierce shields, some shield strength is
        // left, the class's shield factor is not negative and the model has a shield mesh.
        // Otherwise the same ray goes against the hull.
        const bool shield = wip && !(wip->flags2 & WCF2_PIERCE_SHIELDS) && obj_get_shield_strength(ship_obj) > 0.0f &&
                            wip->shield_factor >= 0.0f && pm->shield_vertex_count > 0 && pm->shield_face_count > 0;
        model_collision_query mc;
        beam_model_query(&mc, model_num, ship_obj, &p0, &p1, (shield ? MC_TEST_SHIELD : MC_TEST_MODEL) | shape,
                         radius);
        int hit = model_collide(&mc);
        int quadrant = -1;
        // A quadrant is also needed for ships with surface shields: there the hull test provides
        // the hit point, yet the damage still has to be assigned to a shield quadrant.
        if (hit && (shield || (!(ship_obj->flags & OBJ_FLAG_NO_SHIELDS) && wip &&
                               !(wip->flags2 & WCF2_PIERCE_SHIELDS) &&
                               (Ship_classes[shipp->ship_class].flags2 & SCF2_SURFACE_SHIELDS)))) {
            quadrant = shield_point_quadrant(&mc.hit_local);
        }
        // With a damage of 50 and a shield factor of 1 the limit is 100, so a quadrant at 60 gives
        // way and one at 120 holds. After the second test the hull hit replaces the shield hit but
        // keeps the quadrant; if the hull is missed, the pass counts as a miss.
        if (hit && shield && quadrant >= 0 && quadrant < 4 &&
            ship_obj->shield_quadrant[quadrant] < 2.0f * wip->damage * wip->shield_factor) {
            // The shield gives way: the hull behind it is tested at once.
            beam_model_query(&mc, model_num, ship_obj, &p0, &p1, MC_TEST_MODEL | shape, radius);
            hit = model_collide(&mc);
        }
        if (hit && mc.hit_count > 0) {
            beam_add_hit(b, ship_obj, &mc, quadrant, exit_pass);
            hits++;
            if (exit_pass) {
                // d has unit length, so the next ray starts one unit beyond this hit in the
                // direction of the pass. Starting at the hit point itself could find the same
                // surface again.
                vec3d_sub(&p0, &mc.hit_world, &d);
            } else {
                vec3d_add(&p0, &mc.hit_world, &d);
            }
        } else if (exit_pass) {
            break;
        } else {
            exit_pass = 1;
            p0 = b->end_pos;
            p1 = b->start_pos;
        }
        const ship *still = beam_ship_of(ship_obj);
        // The hit limit covers entry and exit passes together and keeps a complicated model from
        // filling the beam's hit list or holding the loop for long.
        if (!still || !wip || ship_obj->hull_strength >= BEAM_PIERCE_FACTOR * wip->damage ||
            hits > MAX_BEAM_HITS_PER_SHIP - 1) {
            break;
        }
    }
    beam_add_light(b, OBJ_INDEX(ship_obj), 1, nullptr);
    pair->next_check_time = timestamp(0);
    return 0;
}

// Keeps only what is used later of a collision result.
static void beam_keep_result(model_collision_query *dst, const model_collision_query *src, const beam_instance *b)
{
    // The source query still points at ray ends that are local variables of the collision handler.
    // Clearing the copy leaves those pointers null, so a stored hit holds no address that goes
    // stale when the handler returns.
    memset(dst, 0, sizeof(*dst));
    dst->model_num = src->model_num;
    dst->submodel_num = -1;
    dst->hit_count = src->hit_count;
    dst->hit_local = src->hit_local;
    dst->hit_world = src->hit_world;
    dst->hit_shield_face = src->hit_shield_face;
    dst->hit_submodel = src->hit_submodel;
    // Hits from the entry and the exit passes are measured from different
    // ends: along the beam they are ordered by their distance from its start.
    const float len = vec3d_dist(&b->start_pos, &b->end_pos);
    // The result is a fraction of the beam's length. On a beam 1000 long, an exit hit found 200
    // units from the far end is stored as 0.8. A beam of zero length keeps the raw value, which
    // avoids the division.
    dst->hit_distance = len > 0.0f ? vec3d_dist(&b->start_pos, &src->hit_world) / len : src->hit_distance;
}

// A quadrant chosen by the caller wins. Without one it is worked out from the local hit point if a
// shield face was struck, and a plain hull hit gives -1.
static int beam_hit_quadrant(const model_collision_query *result, int quadrant)
{
    if (result->hit_shield_face >= 0 || quadrant >= 0) {
        return quadrant >= 0 ? quadrant : shield_point_quadrant(&result->hit_local);
    }
    return -1;
}

// Stores a hit for beam_apply_hits to deal with later; nothing is damaged here. The list is shared
// by everything the beam touches in the frame.
void beam_add_hit(beam_instance *b, object *hit_obj, const model_collision_query *result, int quadrant, int exit_flag)
{
    if (!b || !hit_obj || !result) {
        return;
    }
    const bool shield_hit = result->hit_shield_face >= 0;
    if (b->hit_count < MAX_BEAM_HITS) {
        beam_hit_record *h = &b->hits[b->hit_count++];
        memset(h, 0, sizeof(*h));
        h->objnum = OBJ_INDEX(hit_obj);
        beam_keep_result(&h->result, result, b);
        h->is_exit = exit_flag;
        h->quadrant = beam_hit_quadrant(result, quadrant);
        // -1 stands for no damage time yet. beam_apply_hits looks for one among the previous
        // frame's hits.
        h->next_damage = -1;
        if (h->quadrant >= 0 && shield_hit && !(hit_obj->flags & OBJ_FLAG_NO_BEAM_SHIELD_IMPACT)) {
            shield_hit_add_point(OBJ_INDEX(hit_obj), result->hit_shield_face, &result->hit_local);
            hud_shield_quadrant_hit(hit_obj, h->quadrant);
        }
        return;
    }
    // Full: the farthest stored hit gives way.
    int farthest = 0;
    // Near hits matter more, because the beam may end at one of them and never reach those behind
    // it. Of equally distant hits the lowest index is replaced.
    for (int i = 1; i < MAX_BEAM_HITS; i++) {
        if (b->hits[i].result.hit_distance > b->hits[farthest].result.hit_distance) {
            farthest = i;
        }
    }
    beam_hit_record *h = &b->hits[farthest];
    memset(h, 0, sizeof(*h));
    h->objnum = OBJ_INDEX(hit_obj);
    beam_keep_result(&h->result, result, b);
    h->is_exit = exit_flag;
    h->quadrant = beam_hit_quadrant(result, quadrant);
    h->next_damage = -1;
}

// Sorts nearest first. The sign is returned instead of the difference because distances are
// fractions: 0.3 - 0.8 converted to int would be 0 and make the two hits look equal.
int beam_hit_compare(const void *a, const void *b)
{
    const float da = ((const beam_hit_record *)a)->result.hit_distance;
    const float db = ((const beam_hit_record *)b)->result.hit_distance;
    return da < db ? -1 : (da > db ? 1 : 0);
}

// Pushes a ship away from the beam's line. local_hit must be relative to the ship's position and
// in its own axes, as beam_damage_ship computes it.
void beam_apply_whack(beam_instance *b, object *ship_obj, const vec3d *local_hit)
{
    const ship *shipp = beam_ship_of(ship_obj);
    const weapon_class_info *wip = beam_class(b);
    if (!b || !shipp || !local_hit || !wip || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return;
    }
    float strength = wip->mass;
    if (strength == 0.0f) {
        return;
    }
    // A mass of exactly 100 selects one of the two console strengths, split at Beam_whack_damage;
    // other non-zero masses are used as the strength directly.
    if (strength == 100.0f) {
        strength = wip->damage < Beam_whack_damage ? Beam_whack_small : Beam_whack_big;
    }
    vec3d nearest;
    // The push runs from the point of the beam nearest the ship's centre towards that centre, so
    // its direction depends on which side the beam passes and not on where the beam comes from.
    vec3d_closest_point_on_segment(&ship_obj->pos, &b->start_pos, &b->end_pos, &nearest, nullptr);
    vec3d impulse;
    vec3d_sub(&impulse, &ship_obj->pos, &nearest);
    vec3d_normalize_quiet(&impulse);
    vec3d_scale(&impulse, strength);
    ship_apply_whack(&impulse, local_hit, ship_obj);
}

static bool beam_is_client()
{
    return game_is_multiplayer() && !multi_is_server();
}

// The object of a hit while it still lives and has a model to hit; null
// otherwise.
static object *beam_hit_object(const beam_hit_record *hit)
{
    if (hit->objnum < 0 || hit->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    object *obj = &obj_array[hit->objnum];
    // Hits refer to objects by number, and damage dealt for a nearer hit in the same loop may
    // already have removed this one, so its state is checked again just before use.
    if (obj->type == OBJ_NONE || obj->instance < 0 || beam_object_model(obj) < 0) {
        return nullptr;
    }
    return obj;
}

// Carries the next damage time over from the last frame's hit on the same
// object (same signature); 1 when the beam touches it for the first time.
static bool beam_carry_damage_time(const beam_instance *b, beam_hit_record *rec)
{
    rec->next_damage = -1;
    // The signature guards against an object slot that was reused since the last frame. Only the
    // previous frame is searched, so two hits on one ship in the same frame do not affect each
    // other's timing.
    for (int k = 0; k < b->prev_hit_count; k++) {
        if (b->prev_hits[k].objnum == rec->objnum && b->prev_hits[k].signature == rec->signature) {
            rec->next_damage = b->prev_hits[k].next_damage;
            return false;
        }
    }
    return true;
}

// 1 when the hit deals damage this frame; a due hit starts the next wait.
static bool beam_damage_due(const weapon_class_info *wip, beam_hit_record *rec)
{
    // -1 means a first contact and is due at once. After that a continuous touch deals damage once
    // per BEAM_DAMAGE_TIME, however many frames are drawn in between.
    if (rec->next_damage != -1 && !beam_stamp_reached(rec->next_damage)) {
        return false;
    }
    rec->next_damage = timestamp(BEAM_DAMAGE_TIME);
    return wip->damage > 0.0f;
}

static void beam_impact_explosion(const weapon_class_info *wip, const vec3d *where)
{
    if (wip->impact_explosion < 0) {
        return;
    }
    const int bitmap = weapon_expl_get_bitmap(wip->impact_explosion, where, wip->impact_explosion_radius);
    const vec3d still = {0.0f, 0.0f, 0.0f};
    particle_create(where, &still, 0.0f, wip->impact_explosion_radius, 5, bitmap);
}

// The class damage, capped by the mission's AI profile on the beam's own team.
static float beam_ship_damage(const beam_instance *b, const weapon_class_info *wip, const ship *shipp)
{
    float damage = wip->damage;
    // Firing on its own team with a damage of 200 and a cap of 50 deals 50; a ship of another team
    // takes the full 200.
    if (shipp->team == b->team && Mission_info.ai_profile) {
        const float cap = Mission_info.ai_profile->max_beam_friendly_fire[ai_skill_index()];
        if (damage > cap) {
            damage = cap;
        }
    }
    return damage;
}

// Damages (entry hits only) and pushes a ship.
static void beam_damage_ship(beam_instance *b, const weapon_class_info *wip, object *obj, const beam_hit_record *hit,
                             object *beam_obj)
{
    const ship *shipp = beam_ship_of(obj);
    // An exit hit marks where the beam leaves the hull, so it deals no damage of its own, but it
    // still pushes the ship below.
    if (!hit->is_exit && shipp) {
        ship_apply_local_damage(obj, beam_obj, &hit->result.hit_world, beam_ship_damage(b, wip, shipp), hit->quadrant,
                                1, -1, nullptr);
    }
    // The damage may have taken the ship away.
    if (!beam_ship_of(obj)) {
        return;
    }
    vec3d offset, local;
    vec3d_sub(&offset, &hit->result.hit_world, &obj->pos);
    vec3d_rotate(&local, &offset, &obj->orient);
    beam_apply_whack(b, obj, &local);
}

static void beam_damage_object(beam_instance *b, const weapon_class_info *wip, object *obj,
                               const beam_hit_record *hit, object *beam_obj)
{
    switch (obj->type) {
    case OBJ_WEAPON:
        // In multiplayer, impacts on weapons and asteroids are left to the server. Ships and
        // debris are handled on clients as well.
        if (!beam_is_client()) {
            weapon_impact(obj, nullptr, &obj->pos);
        }
        break;
    case OBJ_SHIP:
        beam_damage_ship(b, wip, obj, hit, beam_obj);
        break;
    case OBJ_DEBRIS:
        debris_hit(obj, beam_obj, &hit->result.hit_world, wip->damage);
        break;
    case OBJ_ASTEROID:
        if (!beam_is_client()) {
            asteroid_hit(obj, beam_obj, &hit->result.hit_world, wip->damage);
        }
        break;
    default:
        break;
    }
}

// 1 when the beam cannot pass the object: a narrow beam stops at anything
// wider than it, unless it is strong enough to pierce a ship's hull.
static bool beam_stops_at(const weapon_class_info *wip, const object *obj, float width)
{
    // Called after the damage is dealt, so the hull strength already reflects this frame's hit. If
    // the ship is gone by then, its size alone decides. For a radius of 10, a beam wider than 4
    // passes on.
    const bool is_ship = obj->type == OBJ_SHIP && obj->instance >= 0 && obj->instance < MAX_SHIPS;
    return width <= 0.4f * obj->radius && (!is_ship || BEAM_PIERCE_FACTOR * wip->damage <= obj->hull_strength);
}

// Applies the frame's hits from the muzzle outwards and remembers them for the next frame. A frame
// without hits returns early and leaves prev_hits as it was.
void beam_apply_hits(beam_instance *b)
{
    const weapon_class_info *wip = beam_class(b);
    if (!b || b->hit_count < 1 || !wip) {
        return;
    }
    const float w = beam_width(b);
    // The order is essential: the loop stops at the first object that blocks the beam, so nearer
    // hits must be handled before those behind them.
    qsort(b->hits, (size_t)b->hit_count, sizeof(beam_hit_record), beam_hit_compare);

    beam_hit_record applied[MAX_BEAM_HITS];
    int applied_count = 0;
    object *beam_obj = (b->objnum >= 0 && b->objnum < MAX_OBJECTS) ? &obj_array[b->objnum] : nullptr;
    for (int i = 0; i < b->hit_count; i++) {
        const beam_hit_record *hit = &b->hits[i];
        object *obj = beam_hit_object(hit);
        if (!obj) {
            continue;
        }
        beam_add_light(b, hit->objnum, 2, &hit->result.hit_world);

        beam_hit_record *rec = &applied[applied_count++];
        *rec = *hit;
        rec->signature = obj->signature;
        // The old time has to be carried over before beam_damage_due runs, because that call may
        // overwrite it. The signature must be set before both, since the search compares it.
        const bool first_contact = beam_carry_damage_time(b, rec);
        const bool damage_due = beam_damage_due(wip, rec);
        if (first_contact) {
            beam_play_sound(wip->impact_snd, &hit->result.hit_world, &r3d_eye_position);
        }
        if (damage_due) {
            beam_impact_explosion(wip, &hit->result.hit_world);
            beam_damage_object(b, wip, obj, hit, beam_obj);
        }
        // The beam ends at the first object it cannot pass.
        if (beam_stops_at(wip, obj, w)) {
            // Shortening the beam here makes it appear to stop at the object: the drawing code and
            // the lights applied later read end_pos.
            b->end_pos = hit->result.hit_world;
            break;
        }
    }
    // Only the hits actually reached are remembered. An object hidden behind a blocking one drops
    // out and counts as a first contact when the beam reaches it again.
    memcpy(b->prev_hits, applied, sizeof(beam_hit_record) * (size_t)applied_count);
    b->prev_hit_count = applied_count;
}

