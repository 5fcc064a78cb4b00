// Pieces that fly off a ship: the hull debris of an exploding ship, the
// burst of small generic debris, live debris blown off a subsystem's
// submodel with the spin it had, and the effects of a destroyed subsystem.

#include "ship/shipfx.h"

#include "debris/debris.h"
#include "fireball/fireballs.h"
#include "globalincs/gamemode.h"
#include "hud/hudtarget.h"
#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "ship/ship.h"

// A live-debris piece of a subsystem turning slower than this (units per
// second at the piece) keeps the velocity its creation gave it.
#define LIVE_DEBRIS_MIN_SPIN_SPEED 0.1f
// Pieces of ships larger than this radius fly proportionally faster.
#define LIVE_DEBRIS_SCALE_RADIUS 250.0f

// The model of a ship object when it is loaded and is the ship's own.
static loaded_model *shipfx_ship_model(const object *objp, ship **shipp_out)
{
    ship *shipp = ship_of_object(objp);
    if (shipp_out) {
        *shipp_out = shipp;
    }
    if (!shipp) {
        return nullptr;
    }
    loaded_model *pm = model_get_polymodel(shipp->model_num);
    return pm && pm->id == shipp->model_num && pm->submodels ? pm : nullptr;
}

// The submodel whose live-debris list holds smn, -1 none.
static int shipfx_live_debris_parent(const loaded_model *pm, int smn)
{
    for (int i = 0; i < pm->submodel_count; i++) {
        const submodel_info *sm = &pm->submodels[i];
        for (int j = 0; j < sm->live_debris_count; j++) {
            if (sm->live_debris[j] == smn) {
                return i;
            }
        }
    }
    return -1;
}

// The ship's subsystem bound to submodel smn, null none.
static ship_subsys *shipfx_subsys_on_submodel(ship *shipp, int smn)
{
    ship_subsys *head = &shipp->subsys_list;
    for (ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        if (ss->system_info && ss->system_info->subobj_num == smn) {
            return ss;
        }
    }
    return nullptr;
}

// The angle a submodel instance holds about its submodel's movement axis.
static float shipfx_instance_axis_angle(const submodel_instance *smi, int movement_axis)
{
    switch (movement_axis) {
    case MODEL_AXIS_X:
        return smi->angles.p;
    case MODEL_AXIS_Z:
        return smi->angles.b;
    case MODEL_AXIS_Y:
        return smi->angles.h;
    default:
        return 0.0f;
    }
}

void shipfx_blow_off_subsys_debris(object *objp, ship *shipp, ship_subsys *ss, const vec3d *exp_center,
                                   float exp_force)
{
    ship *owner = nullptr;
    loaded_model *pm = shipfx_ship_model(objp, &owner);
    if (!pm || !shipp || owner != shipp || !ss || !ss->system_info) {
        return;
    }
    const int smn = ss->system_info->subobj_num;
    if (smn < 0 || smn >= pm->submodel_count || pm->submodels[smn].live_debris_count <= 0) {
        return;
    }
    const int model_num = shipp->model_num;
    submodel_info *parent = &pm->submodels[smn];
    ship_set_model_instance(objp);
    if (!ss->base_instance.axis_point_valid) {
        model_find_submodel_rotation_axis(&ss->base_instance, model_num, smn);
    }

    vec3d unit_axis;
    vec3d world_axis;
    model_submodel_axis_to_world(&unit_axis, &world_axis, model_num, smn, objp);
    const bool has_axis = vec3d_mag_squared(&world_axis) > 0.0f;
    vec3d ang_vel;
    vec3d_copy_scale(&ang_vel, &world_axis, ss->base_instance.current_rate);
    vec3d axis_point;
    vec3d_unrotate(&axis_point, &ss->base_instance.axis_point, &objp->orient);
    vec3d_add_to(&axis_point, &objp->pos);
    const float angle = shipfx_instance_axis_angle(&ss->base_instance, parent->movement_axis);
    matrix turn;
    if (has_axis) {
        matrix_from_axis_angle(&turn, angle, &world_axis);
    } else {
        matrix_set_identity(&turn);
    }

    const uint class_flags =
        shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes ? Ship_classes[shipp->ship_class].flags : 0;
    const bool ambrith = (class_flags & SCF_AMBRITH) != 0;

    for (int i = 0; i < parent->live_debris_count; i++) {
        const int piece_sm = parent->live_debris[i];
        if (piece_sm < 0 || piece_sm >= pm->submodel_count) {
            continue;
        }
        // Where the piece hangs with the parent at rest, then turned by the
        // parent's current angle about its axis.
        const ::angles saved = parent->angles;
        parent->angles.p = parent->angles.b = parent->angles.h = 0.0f;
        vec3d p;
        model_submodel_point_to_world(&p, &vmd_zero_vector, model_num, piece_sm, &objp->orient, &objp->pos);
        parent->angles = saved;
        if (has_axis) {
            vec3d_rotate_about_axis(&p, &p, angle, &axis_point, &world_axis);
        }

        fireball_create(&p, FIREBALL_EXPLOSION_MEDIUM, OBJ_INDEX(objp), pm->submodels[piece_sm].radius);
        object *piece = debris_create(objp, model_num, piece_sm, &p, exp_center, 1, exp_force);
        if (!piece) {
            continue;
        }
        vec3d arm;
        vec3d_sub(&arm, &p, &axis_point);
        vec3d v;
        vec3d_cross(&v, &ang_vel, &arm);
        if (!ambrith) {
            matrix turned;
            matrix_multiply(&turned, &turn, &piece->orient);
            piece->orient = turned;
            const float spin_speed = vec3d_mag(&v);
            if (spin_speed > LIVE_DEBRIS_MIN_SPIN_SPEED) {
                float k = exp_force;
                if (exp_force <= 1.0f) {
                    vec3d rel;
                    vec3d_sub(&rel, &piece->phys_info.vel, &objp->phys_info.vel);
                    k = (0.2f * rand_float01() + 1.2f) * vec3d_mag(&rel) / spin_speed;
                    if (k < 1.0f) {
                        k = 1.0f;
                    }
                }
                vec3d_add_scaled(&piece->phys_info.vel, &v, k);
                if (objp->radius > LIVE_DEBRIS_SCALE_RADIUS) {
                    vec3d_scale(&piece->phys_info.vel, objp->radius / LIVE_DEBRIS_SCALE_RADIUS);
                }
            }
        } else {
            vec3d out;
            vec3d_copy_normalize_unchecked(&out, &arm);
            vec3d wobble;
            vec3d_rand_unit(&wobble);
            vec3d_add_scaled(&out, &wobble, 0.2f);
            const float scale = vec3d_mag_quick(&v) * 1.3f * (0.2f * rand_float01() + 0.9f);
            vec3d_add_scaled(&piece->phys_info.vel, &out, scale);
        }
    }
    ship_clear_model_instance(objp);
}

void shipfx_blow_off_all_live_debris(object *objp)
{
    ship *shipp = nullptr;
    loaded_model *pm = shipfx_ship_model(objp, &shipp);
    if (!pm) {
        return;
    }
    ship_set_model_instance(objp);
    for (int i = 0; i < pm->debris_count; i++) {
        const int smn = pm->debris_submodels[i];
        if (smn < 0 || smn >= pm->submodel_count || !pm->submodels[smn].is_live_debris) {
            continue;
        }
        const int parent = shipfx_live_debris_parent(pm, smn);
        if (parent < 0 || pm->submodels[parent].blown_off) {
            continue;
        }
        ship_subsys *ss = shipfx_subsys_on_submodel(shipp, parent);
        if (!ss) {
            continue;
        }
        vec3d centre;
        model_submodel_point_to_world(&centre, &vmd_zero_vector, shipp->model_num, parent, &objp->orient,
                                      &objp->pos);
        shipfx_blow_off_subsys_debris(objp, shipp, ss, &centre, 3.0f);
        ship_subsys *named = ship_find_subsys_by_name(shipp, ss->system_info->subobj_name);
        if (named) {
            named->base_instance.blown_off = 1;
        }
        // The blow-off put the model back to its own state: the ship's
        // instance again, with this parent gone.
        ship_set_model_instance(objp);
        pm->submodels[parent].blown_off = 1;
    }
    ship_clear_model_instance(objp);
}

void shipfx_create_hull_debris(object *objp, int model_num, const vec3d *exp_center)
{
    ship *shipp = nullptr;
    loaded_model *pm = shipfx_ship_model(objp, &shipp);
    if (!pm || model_num != shipp->model_num) {
        return;
    }
    // Every peer names the pieces alike: the signatures reserved for this
    // ship's debris, one per piece, then the counter as it was.
    const bool own_signatures = game_is_multiplayer() && game_is_in_mission() && shipp->debris_net_sig != 0;
    const ushort saved_sig = multi_netsig_peek(MULTI_SIG_DEBRIS);
    if (own_signatures) {
        multi_netsig_set(shipp->debris_net_sig, MULTI_SIG_DEBRIS);
    }
    bool live_done = false;
    for (int i = 0; i < pm->debris_count; i++) {
        const int smn = pm->debris_submodels[i];
        if (smn < 0 || smn >= pm->submodel_count) {
            continue;
        }
        if (pm->submodels[smn].is_live_debris) {
            if (!live_done) {
                live_done = true;
                shipfx_blow_off_all_live_debris(objp);
            }
            continue;
        }
        vec3d pos;
        vec3d_unrotate(&pos, &pm->submodels[smn].offset, &objp->orient);
        vec3d_add_to(&pos, &objp->pos);
        if (debris_create(objp, model_num, smn, &pos, exp_center, 1, 3.0f) && own_signatures) {
            multi_netsig_set((ushort)(multi_netsig_peek(MULTI_SIG_DEBRIS) + 1), MULTI_SIG_DEBRIS);
        }
    }
    if (own_signatures) {
        multi_netsig_set(saved_sig, MULTI_SIG_DEBRIS);
    }
}

void shipfx_debris_burst(object *objp, int model_num, int submodel_num, int count, const vec3d *exp_center)
{
    if (!objp || !model_get_polymodel(model_num)) {
        return;
    }
    if (submodel_num == 0) {
        shipfx_create_hull_debris(objp, model_num, exp_center);
    }
    // In multiplayer the vertex picks come from the seeded generator keyed by
    // the object's signature: every peer makes the same pieces, and the
    // common random source is left alone.
    const bool seeded = game_is_multiplayer();
    const int seed = objp->net_signature;
    for (int i = 0; i < count; i++) {
        vec3d p1;
        vec3d p2;
        if (seeded) {
            model_submodel_two_seeded_points(model_num, submodel_num, seed + 2 * i, &p1, &p2);
        } else {
            model_submodel_two_random_points(model_num, submodel_num, &p1, &p2);
        }
        vec3d mid;
        vec3d_avg(&mid, &p1, &p2);
        vec3d pos;
        model_submodel_point_to_world(&pos, &mid, model_num, submodel_num, &objp->orient, &objp->pos);
        debris_create(objp, -1, -1, &pos, exp_center, 0, 1.0f);
    }
}

void shipfx_subsys_destroyed_effects(object *objp, ship *shipp, ship_subsys *ss, const vec3d *exp_center)
{
    if (!objp || !shipp || !ss || !ss->system_info) {
        return;
    }
    const model_subsystem_info *psub = ss->system_info;
    vec3d p;
    hud_subsys_world_pos(objp, ss, &p);

    const int sparks = shipp->num_hit_sparks < MAX_SHIP_HIT_SPARKS ? shipp->num_hit_sparks : MAX_SHIP_HIT_SPARKS;
    for (int i = 0; i < sparks; i++) {
        if (shipp->hit_sparks[i].submodel_num == psub->subobj_num) {
            shipp->hit_sparks[i].end_time = timestamp(1);
        }
    }
    shipfx_debris_burst(objp, shipp->model_num, psub->subobj_num, 50, &p);
    shipfx_blow_off_subsys_debris(objp, shipp, ss, exp_center, 1.0f);
    fireball_create(&p, FIREBALL_EXPLOSION_MEDIUM, OBJ_INDEX(objp), psub->radius);
}
