// Ship against ship: the contact sweep of the lighter ship through the
// heavier one's model (in the heavy's turning frame when it turns slowly,
// with rotating submodels tested in their own moving frames), the impulse
// and separation shared with debris and asteroid contacts, damage, sounds,
// and the special cases: planets, warp pushes, kamikaze ships and the
// player's warp-out.

#include "object/collide_internal.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudshield.h"
#include "io/joy.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "model/model.h"
#include "object/objectdock.h"
#include "ship/ship.h"
#include "sound/sound.h"

#include <cfloat>
#include <cmath>
#include <strings.h>
#include <vector>

int Player_collide_scrape_snd = -1;
int Other_collide_scrape_snd = -1;
// Shield sound handles of the player's and the other ships' contacts; -1
// when none.
static int Player_collide_shield_snd = -1;
static int Other_collide_shield_snd = -1;

// Mission time of the last planet warning; unset at level start.
static fix Collide_planet_warning_time = 0;
static int Collide_planet_warning_set = 0;

// (pi / 2)^2: a heavy ship whose top turn over 0.2 s stays below a quarter
// turn is followed in its turning frame.
#define COLLIDE_ROTATING_FRAME_LIMIT 2.4674012660980225f
// Collision damage per unit of impulse before the mass division.
#define COLLIDE_DAMAGE_PER_IMPULSE 0.005f
// The "Collision" warning and how long it flashes.
#define COLLIDE_FLASH_MS 2000
// Speed of the sideways kick that keeps touching friendly small ships apart.
#define COLLIDE_KICK_SPEED 5.0f
// The planet damage counts a ship nearer the centre than this share of the
// planet's reach (3 radii) as that near: at most 1e9 times the damage at the
// edge of the reach.
#define COLLIDE_PLANET_MIN_DIST_FRACTION 0.001f

void collide_sounds_reset()
{
    Player_collide_scrape_snd = -1;
    Other_collide_scrape_snd = -1;
    Player_collide_shield_snd = -1;
    Other_collide_shield_snd = -1;
    Collide_planet_warning_set = 0;
}

void collide_info_clear(collision_info *info, object *heavy, object *light, float frametime)
{
    memset(info, 0xFF, sizeof(*info));
    info->heavy = heavy;
    info->light = light;
    info->hit_time = FLT_MAX;
    info->frametime = frametime;
}

void collide_copy_hit_info(collision_info *info, const model_collision_query *mc, int moving_submodel)
{
    info->edge_hit = mc->hit_on_edge;
    info->hit_point = mc->hit_world;
    info->hit_time = mc->hit_distance;
    info->hit_submodel = mc->hit_submodel;
    info->moving_submodel_hit = moving_submodel;
}

int collide_shield_quadrant_at(const vec3d *world_point, const object *objp)
{
    vec3d rel;
    vec3d local;
    vec3d_sub(&rel, world_point, &objp->pos);
    vec3d_rotate(&local, &rel, &objp->orient);
    return shield_point_quadrant(&local);
}

// ------------------------------------------------------------ moving submodels

// The model of an object in a contact (ships only have one here).
static int collide_model_of(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp ? shipp->model_num : -1;
}

// Frames of a rotating submodel of the heavy's model: its offset and the
// matrices of its angles now and one frame ago.
struct collide_submodel_frame {
    vec3d offset;
    matrix now;
    matrix last;
};

static int collide_submodel_frame_of(const loaded_model *pm, int submodel, collide_submodel_frame *frame)
{
    if (!pm || !pm->submodels || submodel < 0 || submodel >= pm->submodel_count) {
        return 0;
    }
    const submodel_info *sm = &pm->submodels[submodel];
    frame->offset = sm->offset;
    matrix_from_angles(&frame->now, &sm->angles);
    if (sm->instance) {
        matrix_from_angles(&frame->last, &sm->instance->previous_angles);
    } else {
        frame->last = frame->now;
    }
    return 1;
}

// A point relative to the heavy's centre (world axes) in the submodel's
// frame at the given angle matrix.
static void collide_to_submodel(vec3d *out, const vec3d *rel, const object *heavy, const vec3d *offset,
                                const matrix *angle_matrix)
{
    vec3d model_point;
    vec3d_rotate(&model_point, rel, &heavy->orient);
    vec3d_sub_from(&model_point, offset);
    vec3d_rotate(out, &model_point, angle_matrix);
}

// The inverse of collide_to_submodel.
static void collide_from_submodel(vec3d *out, const vec3d *local, const object *heavy, const vec3d *offset,
                                  const matrix *angle_matrix)
{
    vec3d model_point;
    vec3d_unrotate(&model_point, local, angle_matrix);
    vec3d_add_to(&model_point, offset);
    vec3d_unrotate(out, &model_point, &heavy->orient);
}

// Velocity (world) of a point of the heavy's rotating submodel due to the
// submodel's turn over the last frame (frametime seconds); zero without
// frame time.
static void collide_submodel_point_velocity(vec3d *out, const object *heavy, int submodel, const vec3d *rel_point,
                                            float frametime)
{
    *out = vmd_zero_vector;
    collide_submodel_frame frame;
    if (frametime <= 0.0f || !collide_submodel_frame_of(model_get_polymodel(collide_model_of(heavy)), submodel,
                                                        &frame)) {
        return;
    }
    vec3d local;
    vec3d before;
    collide_to_submodel(&local, rel_point, heavy, &frame.offset, &frame.now);
    collide_from_submodel(&before, &local, heavy, &frame.offset, &frame.last);
    vec3d_sub(out, rel_point, &before);
    vec3d_scale(out, 1.0f / frametime);
}

// ------------------------------------------------------------ impulse

// World inverse inertia applied to v: R^T Ib R v.
static void collide_world_inv_inertia(vec3d *out, const object *objp, const vec3d *v)
{
    vec3d body;
    vec3d scaled;
    vec3d_rotate(&body, v, &objp->orient);
    vec3d_rotate(&scaled, &body, &objp->phys_info.I_body_inv);
    vec3d_unrotate(out, &scaled, &objp->orient);
}

// How strongly a body resists a push along normal at lever.
static float collide_resistance(const object *objp, const vec3d *lever, const vec3d *normal)
{
    const float linear = 1.0f / objp->phys_info.mass;
    if (objp == player_obj) {
        return linear;
    }
    vec3d torque;
    vec3d turn;
    vec3d back;
    vec3d_cross(&torque, lever, normal);
    collide_world_inv_inertia(&turn, objp, &torque);
    vec3d_scale(&turn, 0.2f);
    vec3d_cross(&back, &turn, lever);
    const float angular = vec3d_dot(&back, normal);
    return linear + (angular > 0.0f ? angular : 0.0f);
}

// Multiplier of an asteroid's mass against a big ship, by its size class.
static float collide_asteroid_mass_factor(const object *asteroid_obj)
{
    int size = 2;
    if (asteroid_obj->instance >= 0 && asteroid_obj->instance < MAX_ASTEROIDS) {
        size = Asteroids[asteroid_obj->instance].type_index;
    }
    if (size == 0) {
        return 10.0f;
    }
    if (size == 1) {
        return 4.0f;
    }
    return 2.0f;
}

// Ship classes against which a light asteroid counts heavier.
#define COLLIDE_ASTEROID_HEAVY_TARGETS \
    (SCF_CRUISER | SCF_FREIGHTER | SCF_TRANSPORT | SCF_CORVETTE | SCF_GAS_MINER | SCF_AWACS)

static void collide_apply_impulse_to(object *objp, const vec3d *lever, const vec3d *normal, float signed_impulse)
{
    vec3d impulse_vec;
    vec3d_copy_scale(&impulse_vec, normal, signed_impulse);
    vec3d torque;
    vec3d delta_rotvel;
    vec3d_cross(&torque, lever, normal);
    collide_world_inv_inertia(&delta_rotvel, objp, &torque);
    vec3d_scale(&delta_rotvel, 0.2f * signed_impulse);
    physics_collision_impulse(&impulse_vec, &delta_rotvel, &objp->phys_info, &objp->orient);
}

void collide_impulse(collision_info *info)
{
    object *heavy = info->heavy;
    object *light = info->light;
    const float heavy_mass = heavy->phys_info.mass;
    const float light_mass = light->phys_info.mass;

    if (heavy->type == OBJ_ASTEROID && (collide_class_flags(light) & SCF_BIG_SHIP)) {
        const float raised = heavy_mass * collide_asteroid_mass_factor(heavy);
        if (raised > light->phys_info.mass) {
            light->phys_info.mass = raised;
        }
    }
    if (light->type == OBJ_ASTEROID && (collide_class_flags(heavy) & COLLIDE_ASTEROID_HEAVY_TARGETS)) {
        const float raised = light_mass * collide_asteroid_mass_factor(light);
        if (raised > heavy->phys_info.mass) {
            heavy->phys_info.mass = raised;
        }
    }
    const float mh = heavy->phys_info.mass;
    const float ml = light->phys_info.mass;

    // Velocities of the contact point on each body.
    vec3d rotvel_world;
    vec3d spin;
    vec3d light_vel = info->light_rel_vel;
    vec3d_unrotate(&rotvel_world, &light->phys_info.rotvel, &light->orient);
    vec3d_cross(&spin, &rotvel_world, &info->light_lever);
    vec3d_add_to(&light_vel, &spin);

    vec3d heavy_vel;
    vec3d_unrotate(&rotvel_world, &heavy->phys_info.rotvel, &heavy->orient);
    vec3d_cross(&heavy_vel, &rotvel_world, &info->heavy_lever);
    vec3d submodel_vel = vmd_zero_vector;
    if (info->moving_submodel_hit == 1) {
        collide_submodel_point_velocity(&submodel_vel, heavy, info->hit_submodel, &info->heavy_lever,
                                        info->frametime);
        vec3d_add_to(&heavy_vel, &submodel_vel);
    }

    vec3d rel;
    vec3d_sub(&rel, &light_vel, &heavy_vel);
    float vn = vec3d_dot(&rel, &info->normal);
    if (vn > 0.0f) {
        vn = -vn;
    }

    const float resist = collide_resistance(heavy, &info->heavy_lever, &info->normal) +
                         collide_resistance(light, &info->light_lever, &info->normal);
    const float impulse = -1.1f * vn / resist;
    info->impulse = impulse;

    // The normal points out of the heavy toward the light, so the light is
    // pushed along it and the heavy against it.
    const float magnitude = fabsf(impulse);
    collide_apply_impulse_to(heavy, &info->heavy_lever, &info->normal, -magnitude);
    collide_apply_impulse_to(light, &info->light_lever, &info->normal, magnitude);

    // Separation: back along the approach, then apart along the normal.
    collide_broad_moved(heavy);
    collide_broad_moved(light);
    vec3d_add(&light->pos, &heavy->pos, &info->light_contact_pos);
    vec3d approach;
    vec3d_sub(&approach, &info->light_rel_vel, &submodel_vel);
    vec3d_normalize(&approach);
    const float total = ml + mh;
    vec3d_add_scaled(&heavy->pos, &approach, 0.2f * ml / total);
    vec3d_sub_scaled(&light->pos, &approach, 0.2f * mh / total);
    vec3d_sub_scaled(&heavy->pos, &info->normal, 0.1f * ml / total);
    vec3d_add_scaled(&light->pos, &info->normal, 0.1f * mh / total);

    heavy->phys_info.mass = heavy_mass;
    light->phys_info.mass = light_mass;
}

// ------------------------------------------------------------ contact test

static int collide_ai_mode_with_goal(const object *objp, int mode, const object *goal)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return 0;
    }
    const ai_info *aip = &Ai_info[shipp->ai_index];
    return aip->mode == mode && aip->goal_obj == OBJ_INDEX(goal);
}

// Pairs of ships that pass through each other without a test.
static int collide_ships_exempt(object *heavy, object *light)
{
    const ship *hs = ship_of_object(heavy);
    const ship *ls = ship_of_object(light);
    const ship_class_info *hsip = collide_ship_class_of(heavy);
    const ship_class_info *lsip = collide_ship_class_of(light);
    if (!hs || !ls || !hsip || !lsip) {
        return 1;
    }
    if (hs->flags & SHIP_ARRIVING_STAGE_1) {
        return 1;
    }
    if (dock_check_docked_with(heavy, light)) {
        return 1;
    }
    if (collide_ai_mode_with_goal(heavy, AI_MODE_DOCK, light) || collide_ai_mode_with_goal(light, AI_MODE_DOCK, heavy)) {
        return 1;
    }
    if (collide_ai_mode_with_goal(light, AI_MODE_BAY_EMERGE, heavy) ||
        collide_ai_mode_with_goal(light, AI_MODE_BAY_DEPART, heavy)) {
        return 1;
    }
    if ((heavy->flags & OBJ_FLAG_SHOULD_BE_DEAD) || (light->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
        return 1;
    }
    if (hs->team == ls->team && !(heavy->flags & OBJ_FLAG_WAS_RENDERED) && !(light->flags & OBJ_FLAG_WAS_RENDERED)) {
        return 1;
    }
    return !(hsip->flags & SCF_COLLIDES) || !(lsip->flags & SCF_COLLIDES);
}

// Sweeps the light's core sphere from start to end (relative to the heavy's
// centre) through the heavy's model; the nearest hit so far wins.
// The levers from each ship's contact point to the hit, the heavy ship's
// taken from its centre; an edge hit pushes straight back along the light
// ship's lever.
static void collide_set_levers(collision_info *info)
{
    info->heavy_contact_pos = vmd_zero_vector;
    info->heavy_lever = info->hit_point;
    vec3d_sub(&info->light_lever, &info->hit_point, &info->light_contact_pos);
    if (info->edge_hit) {
        vec3d_copy_scale(&info->normal, &info->light_lever, -1.0f);
        vec3d_normalize(&info->normal);
    }
}

static void collide_sweep_heavy(collision_info *info, const vec3d *start, const vec3d *end, int flags,
                                float radius)
{
    object *heavy = info->heavy;
    const int model_num = collide_model_of(heavy);
    loaded_model *pm = model_get_polymodel(model_num);

    model_collision_query mc;
    memset(&mc, 0, sizeof(mc));
    mc.model_num = model_num;
    mc.submodel_num = -1;
    mc.sphere_radius = radius;
    mc.flags = flags;

    std::vector<int> rotating;
    int rotating_count = 0;
    if (info->rotating_frame && pm && pm->submodels && pm->submodel_count > 0) {
        rotating.resize((size_t)pm->submodel_count);
        model_list_rotating_submodels(rotating.data(), &rotating_count, heavy);
    }

    // Rotating submodels, each alone in its own frame: the light's start
    // taken at the submodel's angle of the last frame, its end at the
    // current one, so the turn of the submodel is part of the sweep.
    for (int i = 0; i < rotating_count; i++) {
        collide_submodel_frame frame;
        if (!collide_submodel_frame_of(pm, rotating[i], &frame)) {
            continue;
        }
        vec3d local_start;
        vec3d local_end;
        collide_to_submodel(&local_start, start, heavy, &frame.offset, &frame.last);
        collide_to_submodel(&local_end, end, heavy, &frame.offset, &frame.now);
        model_collision_query sub = mc;
        sub.submodel_num = rotating[i];
        sub.flags = flags | MC_ONE_SUBMODEL;
        sub.orientation = &vmd_identity_matrix;
        sub.position = &vmd_zero_vector;
        sub.ray_start = &local_start;
        sub.ray_end = &local_end;
        if (model_collide(&sub) && sub.hit_distance < info->hit_time) {
            collide_copy_hit_info(info, &sub, 1);
            collide_from_submodel(&info->hit_point, &sub.hit_local, heavy, &frame.offset, &frame.now);
            vec3d normal;
            vec3d_unrotate(&normal, &sub.hit_normal, &frame.now);
            vec3d_unrotate(&info->normal, &normal, &heavy->orient);
            vec3d delta;
            vec3d_sub(&delta, end, start);
            vec3d_scale_add(&info->light_contact_pos, start, &delta, sub.hit_distance);
        }
    }

    // The rest of the model, without the submodels tested above (hidden
    // like destroyed ones for the query).
    std::vector<int> saved_blown_off((size_t)rotating_count);
    for (int i = 0; i < rotating_count; i++) {
        saved_blown_off[(size_t)i] = pm->submodels[rotating[i]].blown_off;
        pm->submodels[rotating[i]].blown_off = 1;
    }
    mc.orientation = &heavy->orient;
    mc.position = &vmd_zero_vector;
    mc.ray_start = start;
    mc.ray_end = end;
    if (model_collide(&mc) && mc.hit_distance < info->hit_time) {
        collide_copy_hit_info(info, &mc, 0);
        model_submodel_dir_rotate(&info->normal, &mc.hit_normal, model_num, mc.hit_submodel, &heavy->orient);
        vec3d delta;
        vec3d_sub(&delta, end, start);
        vec3d_scale_add(&info->light_contact_pos, start, &delta, mc.hit_distance);
    }
    for (int i = 0; i < rotating_count; i++) {
        pm->submodels[rotating[i]].blown_off = saved_blown_off[(size_t)i];
    }
}

// A turn of less than 30 degrees in one frame: the heavy object's rotating
// frame is used for debris and asteroid contacts.
#define COLLIDE_TARGET_ROTATING_LIMIT 0.27415570616722107f

int collide_target_ship_contact(collision_info *info, vec3d *hitpos, int target_model, int target_submodel,
                                float max_rel_speed)
{
    object *heavy = info->heavy;
    object *light = info->light;

    vec3d start;
    vec3d end;
    vec3d_sub(&start, &light->last_pos, &heavy->last_pos);
    vec3d_sub(&end, &light->pos, &heavy->pos);

    const float frametime = info->frametime;
    const float turn_sq = vec3d_mag_squared(&heavy->phys_info.rotvel) * frametime * frametime;
    if (turn_sq < COLLIDE_TARGET_ROTATING_LIMIT && frametime > 0.0f) {
        info->rotating_frame = 1;
        vec3d in_last_frame;
        vec3d_rotate(&in_last_frame, &start, &heavy->last_orient);
        vec3d_unrotate(&start, &in_last_frame, &heavy->orient);
        vec3d_sub(&info->light_rel_vel, &end, &start);
        vec3d_scale(&info->light_rel_vel, 1.0f / frametime);
        if (max_rel_speed > 0.0f && vec3d_mag(&info->light_rel_vel) > max_rel_speed) {
            info->rotating_frame = 0;
            vec3d_sub(&info->light_rel_vel, &light->phys_info.vel, &heavy->phys_info.vel);
        }
    } else {
        info->rotating_frame = 0;
        vec3d_sub(&info->light_rel_vel, &light->phys_info.vel, &heavy->phys_info.vel);
    }

    if (light->type == OBJ_SHIP) {
        // The target is the heavier: the ship's core sphere swept against it.
        const ship *ls = ship_of_object(light);
        model_collision_query mc;
        memset(&mc, 0, sizeof(mc));
        mc.model_num = target_model;
        mc.submodel_num = target_submodel;
        mc.orientation = &heavy->orient;
        mc.position = &vmd_zero_vector;
        mc.ray_start = &start;
        mc.ray_end = &end;
        mc.sphere_radius = ls ? model_get_core_radius(ls->model_num) : light->radius;
        mc.flags = MC_TEST_MODEL | MC_SWEPT_SPHERE | (target_submodel >= 0 ? MC_ONE_SUBMODEL : 0);
        if (!model_collide(&mc)) {
            return 0;
        }
        collide_copy_hit_info(info, &mc, 0);
        if (!mc.hit_on_edge) {
            if (target_submodel >= 0) {
                vec3d_unrotate(&info->normal, &mc.hit_normal, &heavy->orient);
            } else {
                model_submodel_dir_rotate(&info->normal, &mc.hit_normal, target_model, mc.hit_submodel,
                                          &heavy->orient);
            }
        }
        vec3d delta;
        vec3d_sub(&delta, &end, &start);
        vec3d_scale_add(&info->light_contact_pos, &start, &delta, mc.hit_distance);
    } else {
        // The ship is the heavier: the target's sphere swept against the
        // ship, its rotating submodels each in their own frame.
        ship_set_model_instance(heavy);
        collide_sweep_heavy(info, &start, &end, MC_TEST_MODEL | MC_SWEPT_SPHERE, light->radius);
        ship_clear_model_instance(heavy);
        if (info->hit_time >= FLT_MAX) {
            return 0;
        }
    }

    collide_set_levers(info);
    if (hitpos) {
        vec3d_add(hitpos, &heavy->pos, &info->heavy_lever);
    }
    return 1;
}

// Keeps two friendly small ships that touch moving apart: a kick across the
// line of their centres, or else along their relative motion.
static void collide_kick(collision_info *info)
{
    object *heavy = info->heavy;
    object *light = info->light;
    const float mh = heavy->phys_info.mass;
    const float ml = light->phys_info.mass;
    const ship *hs = ship_of_object(heavy);
    const ship *ls = ship_of_object(light);

    const int small_friends = hs->team == ls->team && (collide_class_flags(heavy) & SCF_SMALL_SHIP) &&
                              (collide_class_flags(light) & SCF_SMALL_SHIP) &&
                              ((heavy->flags & OBJ_FLAG_PLAYER_SHIP) || (light->flags & OBJ_FLAG_PLAYER_SHIP));
    if (small_friends) {
        vec3d d;
        vec3d w;
        vec3d_sub(&d, &heavy->pos, &light->pos);
        vec3d_sub(&w, &heavy->phys_info.vel, &light->phys_info.vel);
        vec3d p = w;
        const float d_sq = vec3d_mag_squared(&d);
        if (d_sq > 0.0f) {
            vec3d_sub_scaled(&p, &d, vec3d_dot(&d, &w) / d_sq);
        }
        vec3d_normalize(&p);
        vec3d_add_scaled(&heavy->phys_info.vel, &p, COLLIDE_KICK_SPEED * ml / (mh + ml));
        vec3d_sub_scaled(&light->phys_info.vel, &p, COLLIDE_KICK_SPEED * mh / (mh + ml));
    } else {
        float s = vec3d_mag_quick(&info->light_rel_vel);
        if (s < 1.0f) {
            s = 1.0f;
        }
        vec3d_add_scaled(&heavy->phys_info.vel, &info->light_rel_vel, COLLIDE_KICK_SPEED * ml / ((mh + ml) * s));
        vec3d_sub_scaled(&light->phys_info.vel, &info->light_rel_vel, COLLIDE_KICK_SPEED * mh / ((mh + ml) * s));
    }
    vec3d_rotate(&heavy->phys_info.prev_ramp_vel, &heavy->phys_info.vel, &heavy->orient);
    vec3d_rotate(&light->phys_info.prev_ramp_vel, &light->phys_info.vel, &light->orient);
}

int collide_ship_ship_contact(collision_info *info, object *pair_light)
{
    object *heavy = info->heavy;
    object *light = info->light;
    if (collide_ships_exempt(heavy, pair_light)) {
        return 0;
    }
    const ship *hs = ship_of_object(heavy);
    const ship *ls = ship_of_object(light);

    vec3d last;
    vec3d now;
    vec3d_sub(&last, &light->last_pos, &heavy->last_pos);
    vec3d_sub(&now, &light->pos, &heavy->pos);

    vec3d start;
    const float max_turn_sq = 0.04f * vec3d_mag_squared(&heavy->phys_info.max_rotvel);
    if (max_turn_sq < COLLIDE_ROTATING_FRAME_LIMIT) {
        info->rotating_frame = 1;
        vec3d in_last_frame;
        vec3d_rotate(&in_last_frame, &last, &heavy->last_orient);
        vec3d_unrotate(&start, &in_last_frame, &heavy->orient);
        if (info->frametime > 0.0f) {
            vec3d_sub(&info->light_rel_vel, &now, &start);
            vec3d_scale(&info->light_rel_vel, 1.0f / info->frametime);
        } else {
            vec3d_sub(&info->light_rel_vel, &light->phys_info.vel, &heavy->phys_info.vel);
        }
    } else {
        info->rotating_frame = 0;
        start = last;
        vec3d_sub(&info->light_rel_vel, &light->phys_info.vel, &heavy->phys_info.vel);
    }

    int flags = MC_TEST_MODEL | MC_SWEPT_SPHERE;
    if (!(hs->flags2 & SHIP2_DONT_COLLIDE_INVISIBLE) &&
        ((heavy->flags & OBJ_FLAG_PLAYER_SHIP) || (light->flags & OBJ_FLAG_PLAYER_SHIP) || hs->team != ls->team)) {
        flags |= MC_INVISIBLE_FACES;
    }

    ship_set_model_instance(heavy);
    collide_sweep_heavy(info, &start, &now, flags, model_get_core_radius(ls->model_num));
    ship_clear_model_instance(heavy);

    if (info->hit_time >= FLT_MAX) {
        return 0;
    }
    collide_set_levers(info);
    return 1;
}

int collide_ship_ship_check(collision_info *info, vec3d *contact_point)
{
    if (!collide_ship_ship_contact(info, info->light)) {
        return 0;
    }
    vec3d_add(contact_point, &info->heavy->pos, &info->heavy_lever);
    collide_impulse(info);
    collide_kick(info);
    return 1;
}

// ------------------------------------------------------------ sounds

// Plays game sound n unless the sound kept in *handle still plays.
static void collide_play_unless_playing(int *handle, int game_sound, const vec3d *point)
{
    if (!snd_is_playing(*handle)) {
        *handle = collide_play_3d_sound(game_sound, point);
    }
}

void collide_play_sounds(const vec3d *point, object *ship_objp, object *other_objp, int player_involved)
{
    vec3d rel;
    vec3d_sub(&rel, &ship_objp->phys_info.desired_vel, &other_objp->phys_info.desired_vel);
    if (vec3d_mag_quick(&rel) > 50.0f) {
        collide_play_3d_sound(COLLIDE_SND_HARD_HIT, point);
    } else {
        collide_play_unless_playing(player_involved ? &Player_collide_scrape_snd : &Other_collide_scrape_snd,
                                    COLLIDE_SND_SCRAPE, point);
    }
    if (obj_get_shield_strength(ship_objp) > 5.0f || obj_get_shield_strength(other_objp) > 5.0f) {
        collide_play_unless_playing(player_involved ? &Player_collide_shield_snd : &Other_collide_shield_snd,
                                    COLLIDE_SND_SHIELD, point);
    }
}

// ------------------------------------------------------------ special cases

void collide_planet_damage(object *ship_objp, object *planet_objp, float frametime)
{
    float d = vec3d_dist_quick(&ship_objp->pos, &planet_objp->pos);
    const float reach = 3.0f * planet_objp->radius;
    if (!(reach > 0.0f) || d > reach) {
        return;
    }
    // Deep inside, the damage stops growing: at the very centre the distance
    // would be 0 and the damage infinite.
    if (!(d >= reach * COLLIDE_PLANET_MIN_DIST_FRACTION)) {
        d = reach * COLLIDE_PLANET_MIN_DIST_FRACTION;
    }
    const float ratio = reach / d;
    ship_apply_blast_damage(ship_objp, planet_objp, nullptr, 4.0f * frametime * ratio * ratio * ratio);

    if (!Collide_planet_warning_set || mission_time - Collide_planet_warning_time >= F1_0 ||
        mission_time < Collide_planet_warning_time) {
        Collide_planet_warning_set = 1;
        Collide_planet_warning_time = mission_time;
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", XSTR("Too close to planet.  Taking damage!", 465));
        collide_play_3d_sound(COLLIDE_SND_PLANET_WARNING, &ship_objp->pos);
    }
}

// The ship type record of a ship object's class; null when it has none.
static const ship_type_info *collide_ship_type_of(const object *objp)
{
    const ship_class_info *sip = collide_ship_class_of(objp);
    if (!sip || sip->ship_type < 0 || sip->ship_type >= (int)Ship_types.size()) {
        return nullptr;
    }
    return &Ship_types[sip->ship_type];
}

void collide_warp_push(object *heavy, object *light, float impulse, const vec3d *normal)
{
    const ship_type_info *heavy_type = collide_ship_type_of(heavy);
    const ship_type_info *light_type = collide_ship_type_of(light);
    if (!heavy_type || !light_type || !(heavy_type->ship_flags & STI_SHIP_WARP_PUSHES) ||
        !(light_type->ship_flags & STI_SHIP_WARP_PUSHABLE)) {
        return;
    }
    if (!(vec3d_mag_quick(&heavy->phys_info.vel) > 3.0f * heavy->phys_info.max_vel.z)) {
        return;
    }
    vec3d push;
    vec3d_sub(&push, &light->pos, &heavy->pos);
    vec3d_sub_scaled(&push, &heavy->orient.fvec, vec3d_dot(&push, &heavy->orient.fvec));
    vec3d_normalize(&push);
    if (vec3d_dot(&push, normal) < 0.0f) {
        vec3d_scale(&push, -1.0f);
    }
    vec3d_add_scaled(&light->phys_info.vel, &push, impulse / light->phys_info.mass);
    vec3d_rotate(&light->phys_info.prev_ramp_vel, &light->phys_info.vel, &light->orient);
}

static int collide_name_is_planet(const ship *shipp)
{
    return strncasecmp(shipp->ship_name, "planet", 6) == 0;
}

// Scheduling while apart: each ship's speed estimate is its top speed (its
// warp-out speed while leaving), at least its current speed and at least 10.
static float collide_ship_ship_speed(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    float estimate = ship_get_max_speed(shipp);
    if (ship_in_final_warpout(shipp)) {
        const float warp = ship_get_warpout_speed(objp);
        if (warp > estimate) {
            estimate = warp;
        }
    }
    const float speed = vec3d_mag(&objp->phys_info.vel);
    if (speed > estimate) {
        estimate = speed;
    }
    return estimate < 10.0f ? 10.0f : estimate;
}

static int collide_arriving_huge(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return (shipp->flags & SHIP_ARRIVING_STAGE_1) && (collide_class_flags(objp) & SCF_HUGE_SHIP);
}

// Sets a ship's hull to -1000 and its shields to 0 when it rams a big ship
// of another team as a kamikaze.
static void collide_kamikaze(object *objp, const object *target)
{
    const ship *shipp = ship_of_object(objp);
    if (shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO ||
        !(Ai_info[shipp->ai_index].flags & AI_FLAG_KAMIKAZE) || !(collide_class_flags(target) & SCF_BIG_SHIP)) {
        return;
    }
    objp->hull_strength = -1000.0f;
    for (int i = 0; i < 4; i++) {
        objp->shield_quadrant[i] = 0.0f;
    }
}

int collide_ship_ship_pair(obj_pair *pair, float frametime)
{
    object *a = pair->a;
    object *b = pair->b;
    if (a->type == OBJ_WAYPOINT || b->type == OBJ_WAYPOINT) {
        return 1;
    }
    const ship *as = ship_of_object(a);
    const ship *bs = ship_of_object(b);
    if (!as || !bs) {
        return 1;
    }

    int player_involved = 0;
    if (a == player_obj || b == player_obj) {
        if (collide_player_warpout_stage() >= 2) {
            return 0;
        }
        player_involved = 1;
    }

    const float dist = vec3d_dist(&a->pos, &b->pos);

    const uint a_flags = collide_class_flags(a);
    const uint b_flags = collide_class_flags(b);
    if ((a_flags & SCF_PLAYER_SHIP) && collide_name_is_planet(bs)) {
        collide_planet_damage(a, b, frametime);
        return 0;
    }
    if (!(a_flags & SCF_PLAYER_SHIP) && collide_name_is_planet(as) && (b_flags & SCF_PLAYER_SHIP)) {
        collide_planet_damage(b, a, frametime);
        return 0;
    }

    if (!(dist < a->radius + b->radius)) {
        if (collide_arriving_huge(a) || collide_arriving_huge(b)) {
            pair->next_check_time = timestamp(0);
        } else {
            const float ms = (dist - a->radius - b->radius) * 1000.0f /
                                 (collide_ship_ship_speed(a) + collide_ship_ship_speed(b)) -
                             200.0f;
            collide_schedule(pair, truncf(ms), 0.0f);
        }
        return 0;
    }

    object *heavy = a;
    object *light = b;
    const float mass_diff = a->phys_info.mass - b->phys_info.mass;
    if (fabsf(mass_diff) < 1.0f) {
        if (OBJ_INDEX(b) > OBJ_INDEX(a)) {
            heavy = b;
            light = a;
        }
    } else if (mass_diff < 0.0f) {
        heavy = b;
        light = a;
    }
    collision_info info;
    collide_info_clear(&info, heavy, light, frametime);

    vec3d contact;
    if (!collide_ship_ship_check(&info, &contact)) {
        return 0;
    }

    if (player_involved && collide_player_warpout_stage() == 1) {
        gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_STOP);
        hud_message_printf_from(HUD_SOURCE_COMPUTER, "%s", XSTR("Warpout sequence aborted.", 466));
    }

    float damage = info.impulse * COLLIDE_DAMAGE_PER_IMPULSE;
    if (damage > 5.0f) {
        damage = 5.0f + (damage - 5.0f) * 0.5f;
    }

    if (as->team != bs->team) {
        collide_kamikaze(a, b);
        collide_kamikaze(b, a);
    }

    if (info.impulse > 0.0f && player_involved) {
        hud_start_text_flash(XSTR("Collision", 1431), COLLIDE_FLASH_MS);
    }

    collide_play_sounds(&contact, a, b, player_involved);
    if (player_involved && info.impulse > 0.0f && player_obj) {
        vec3d direction;
        vec3d_sub(&direction, &contact, &player_obj->pos);
        vec3d_normalize_quiet(&direction);
        joy_ff_play_collision(&direction, -info.impulse / player_obj->phys_info.mass * 300.0f);
    }

    if ((light->flags & OBJ_FLAG_PLAYER_SHIP) || (heavy->flags & OBJ_FLAG_PLAYER_SHIP)) {
        damage *= (float)(game_skill_level * game_skill_level + 1) / 6.0f;
    } else if (as->team == bs->team && a->radius < 50.0f && b->radius < 50.0f) {
        damage *= 0.25f;
    }

    int quadrant = -1;
    if (!(heavy->flags & OBJ_FLAG_NO_SHIELDS)) {
        quadrant = collide_shield_quadrant_at(&contact, heavy);
        if (!ship_is_shield_up(heavy, quadrant)) {
            quadrant = -1;
        }
    }
    ship_apply_local_damage(heavy, light, &contact, 100.0f * damage / heavy->phys_info.mass, quadrant, 0,
                            info.hit_submodel, &info.normal);
    hud_shield_quadrant_hit(heavy, quadrant);
    ship_apply_local_damage(light, heavy, &contact, 100.0f * damage / light->phys_info.mass, -1, 0, -1, nullptr);
    hud_shield_quadrant_hit(light, quadrant);

    collide_warp_push(heavy, light, info.impulse, &info.normal);
    return 0;
}
