// Submodel instances and the transforms of the submodel tree: rotation and
// stepped rotation, turret axes and turning, points and directions between a
// submodel's frame and the world, screen boxes, and the dock, bay, live
// debris and arc queries.

#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "math/fvi.h"
#include "math/turntoward.h"
#include "model/model.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/ship.h"

#include <cmath>
#include <strings.h>

namespace {

// The submodel record when the number is valid for the model.
submodel_info *get_submodel(loaded_model *pm, int submodel_num)
{
    // Accepts a null model and any number, so callers can pass on a failed model lookup or a
    // parent of -1 and test only the result.
    if (!pm || !pm->submodels || submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return nullptr;
    }
    return &pm->submodels[submodel_num];
}

bool angles_are_zero(const angles *a)
{
    // An exact comparison is enough: it only lets chain_to_model skip a rotation that would change
    // nothing.
    return a->p == 0.0f && a->b == 0.0f && a->h == 0.0f;
}

// The angle that a movement axis turns; null for any other axis.
float *axis_angle(angles *a, int axis)
{
    switch (axis) {
    case MODEL_AXIS_X:
        return &a->p;
    case MODEL_AXIS_Z:
        return &a->b;
    case MODEL_AXIS_Y:
        return &a->h;
    default:
        return nullptr;
    }
}

// Carries a point (with_offsets) or direction from a submodel's frame into
// the model frame, one chain step at a time, stopping before the root.
void chain_to_model(vec3d *v, loaded_model *pm, int submodel_num, bool with_offsets)
{
    submodel_info *sm = get_submodel(pm, submodel_num);
    // The root's own angles and offset are not applied, so the result is relative to the root's
    // frame.
    while (sm && sm->parent != -1) {
        if (!angles_are_zero(&sm->angles)) {
            matrix m;
            matrix_from_angles(&m, &sm->angles);
            vec3d tmp;
            vec3d_unrotate(&tmp, v, &m);
            *v = tmp;
        }
        // The offset is added after the rotation because it is measured in the parent's frame.
        // With zero angles and an offset of (0, 0, 10), the point (1, 0, 0) becomes (1, 0, 10)
        // before the next step up.
        if (with_offsets) {
            vec3d_add_to(v, &sm->offset);
        }
        sm = get_submodel(pm, sm->parent);
    }
}

// The model number of a ship object's model, -1 when it is not a ship.
int ship_object_model(const object *objp)
{
    // The instance range is checked here because the number is used directly as an index into
    // Ships.
    if (!objp || objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return -1;
    }
    return Ships[objp->instance].model_num;
}

// Rotates and projects the eight corners; returns how many projected and
// the extremes over those.
int project_corners(const vec3d corners[8], int *left, int *top, int *right, int *bottom)
{
    float min_x = 0.0f, max_x = 0.0f, min_y = 0.0f, max_y = 0.0f;
    int projected = 0;
    for (int i = 0; i < 8; i++) {
        vertex v;
        memset(&v, 0, sizeof(v));
        if (r3d_rotate_vertex(&v, &corners[i]) & CC_BEHIND) {
            continue;
        }
        if (r3d_project_vertex(&v) & PF_OVERFLOW) {
            continue;
        }
        // The first projected corner sets all four extremes; starting from the zeros above would
        // wrongly pull screen position 0 into the box.
        if (projected == 0) {
            min_x = max_x = v.sx;
            min_y = max_y = v.sy;
        } else {
            min_x = v.sx < min_x ? v.sx : min_x;
            max_x = v.sx > max_x ? v.sx : max_x;
            min_y = v.sy < min_y ? v.sy : min_y;
            max_y = v.sy > max_y ? v.sy : max_y;
        }
        projected++;
    }
    // When no corner projects, the outputs keep their old values, so callers must look at the
    // count. Null output pointers are skipped.
    if (projected > 0) {
        if (left) {
            *left = (int)min_x;
        }
        if (right) {
            *right = (int)max_x;
        }
        if (top) {
            *top = (int)min_y;
        }
        if (bottom) {
            *bottom = (int)max_y;
        }
    }
    return projected;
}

}  // namespace

// --------------------------------------------------------------- instances

void submodel_instance_init(submodel_instance *smi, float desired_rate, float rate_accel)
{
    // Besides clearing the motion, this marks the axis point as not yet found and starts the clock
    // from which model_update_stepped_rotation works out its angle.
    smi->blown_off = 0;
    smi->angles.p = smi->angles.b = smi->angles.h = 0.0f;
    smi->previous_angles = smi->angles;
    smi->current_rate = 0.0f;
    smi->desired_rate = desired_rate;
    smi->rate_accel = rate_accel;
    smi->axis_point_valid = 0;
    smi->start_time = timestamp_now();
}

// Stops the motion and sets the rates to zero, but leaves the axis point and the start time as
// they were.
void submodel_instance_clear(submodel_instance *smi)
{
    smi->blown_off = 0;
    smi->angles.p = smi->angles.b = smi->angles.h = 0.0f;
    smi->previous_angles = smi->angles;
    smi->current_rate = 0.0f;
    smi->desired_rate = 0.0f;
    smi->rate_accel = 0.0f;
}

// Angles, damage and textures are held in the loaded model itself, so state applied for one object
// stays there until it is replaced. This puts back the loaded textures and the initial damage
// state and drops the instance pointers and arcs.
void model_reset_instance(int model_num)
{
    loaded_model *pm = model_get_polymodel(model_num);
    if (!pm) {
        return;
    }
    pm->gun_rotation_angle = 0.0f;
    for (int i = 0; i < MAX_MODEL_TEXTURES; i++) {
        model_texture_slot *slot = &pm->textures[i];
        slot->base.current_handle = slot->base.loaded_handle;
        slot->glow.current_handle = slot->glow.loaded_handle;
        slot->shine.current_handle = slot->shine.loaded_handle;
    }
    for (int i = 0; pm->submodels && i < pm->submodel_count; i++) {
        submodel_info *sm = &pm->submodels[i];
        sm->blown_off = sm->blown_off_at_start;
        sm->angles.p = sm->angles.b = sm->angles.h = 0.0f;
        sm->instance = nullptr;
        sm->arc_count = 0;
    }
    for (int i = 0; pm->light_points && i < pm->light_point_count; i++) {
        pm->light_points[i].value = 0;
    }
    model_clear_thruster_info();
}

// Copies one instance's state into the loaded model, where the transforms read it. The instance
// pointer is kept in the submodel, so smi must stay alive until another is applied or the model is
// reset.
void model_apply_submodel_instance(int model_num, int submodel_num, submodel_instance *smi)
{
    loaded_model *pm = model_get_polymodel(model_num);
    submodel_info *sm = get_submodel(pm, submodel_num);
    if (!sm) {
        return;
    }
    sm->blown_off = smi->blown_off;
    submodel_info *destroyed = get_submodel(pm, sm->destroyed_version);
    if (destroyed) {
        // The intact submodel and its destroyed version trade places: when one is marked blown off
        // the other is not. The destroyed one takes over the angles so that it appears in the same
        // position.
        if (smi->blown_off) {
            destroyed->blown_off = 0;
            destroyed->angles = smi->angles;
            destroyed->instance = smi;
        } else {
            destroyed->blown_off = 1;
        }
    }
    sm->angles = smi->angles;
    sm->instance = smi;
    // Lower-detail copies get the same instance, and the recursion also switches their own
    // destroyed versions.
    for (int i = 0; i < sm->detail_count && i < MAX_SUBMODEL_DETAILS; i++) {
        model_apply_submodel_instance(model_num, sm->details[i], smi);
    }
}

void model_update_rotation(const model_subsystem_info *psub, submodel_instance *smi, float frametime)
{
    loaded_model *pm = model_get_polymodel(psub->model_num);
    const submodel_info *sm = get_submodel(pm, psub->subobj_num);
    if (!sm || sm->movement_type != MODEL_MOVE_ROTATE) {
        return;
    }
    // Kept so that model_list_rotating_submodels can measure how far the submodel turned in the
    // last update.
    smi->previous_angles = smi->angles;
    float frame = frametime;
    float old_rate = smi->current_rate;
    float rate;
    // The rate moves toward the desired one by at most rate_accel * frame and is clamped so that
    // it does not overshoot.
    if (smi->desired_rate > old_rate) {
        rate = old_rate + smi->rate_accel * frame;
        rate = rate < smi->desired_rate ? rate : smi->desired_rate;
    } else if (smi->desired_rate < old_rate) {
        rate = old_rate - smi->rate_accel * frame;
        rate = rate > smi->desired_rate ? rate : smi->desired_rate;
    } else {
        rate = smi->desired_rate;
    }
    // Stored before the axis is checked, so the rate still advances for a submodel without a
    // usable axis.
    smi->current_rate = rate;
    float *angle = axis_angle(&smi->angles, sm->movement_axis);
    if (!angle) {
        return;
    }
    *angle += (rate + old_rate) * 0.5f * frame;
    // A single correction is enough as long as one frame turns the submodel by less than a full
    // circle. The step above uses the mean of the old and new rates: going from 0 to 0.5 in one
    // second adds 0.25 radians.
    if (*angle > VM_TWO_PI) {
        *angle -= VM_TWO_PI;
    } else if (*angle < 0.0f) {
        *angle += VM_TWO_PI;
    }
}

// Derives the angle from the time since start_time instead of adding to the previous angle, so it
// needs no frame time and rounding does not build up. Each cycle is one step of movement followed
// by a pause.
void model_update_stepped_rotation(const model_subsystem_info *psub, submodel_instance *smi)
{
    loaded_model *pm = model_get_polymodel(psub->model_num);
    const submodel_info *sm = get_submodel(pm, psub->subobj_num);
    const model_stepped_rotation *sr = psub->stepped_rotation;
    if (!sm || !sr || sm->movement_type != MODEL_MOVE_ROTATE) {
        return;
    }
    smi->previous_angles = smi->angles;
    float *angle = axis_angle(&smi->angles, sm->movement_axis);
    float cycle = sr->transit_time + sr->pause_time;
    // Written as a negated comparison so that a NaN cycle is refused along with zero and negative
    // ones, before fmodf and the division use it.
    if (!angle || sr->steps < 1 || !(cycle > 0.0f)) {
        return;
    }
    float s = (float)(timestamp_now() - smi->start_time) * 0.001f;
    float r = fmodf(s, cycle);
    // s - r is a whole number of cycles apart from rounding, and adding a half keeps 1.9999 from
    // being cut to 1. With 4 steps, 2 s of transit and 1 s of pause, s = 7 gives r = 1 and k = 2,
    // so the base angle is half a circle.
    int k = (int)((s - r) / cycle + 0.5f);
    if (k >= sr->steps) {
        k %= sr->steps;
    }
    float step_angle = VM_TWO_PI / (float)sr->steps;
    float base = (float)k * step_angle;
    float t = sr->transit_time;
    // Time spent speeding up at the start of a step, and again slowing down at its end. The phases
    // below join without a jump only if a * accel_time equals v and v * (t - accel_time) equals
    // step_angle.
    float accel_time = sr->accel_fraction * t;
    float a = sr->max_acceleration;
    float v = sr->max_velocity;
    if (r < accel_time) {
        *angle = base + a * r * r * 0.5f;
        smi->current_rate = r * a;
    } else if (r < (1.0f - sr->accel_fraction) * t) {
        *angle = base + a * accel_time * accel_time * 0.5f + (r - accel_time) * v;
        smi->current_rate = v;
    } else if (r < t) {
        *angle = base + step_angle - a * (t - r) * (t - r) * 0.5f;
        smi->current_rate = (t - r) * v;
    } else {
        *angle = base + step_angle;
        // At rest during the pause, at the angle from which the next cycle starts.
        smi->current_rate = 0.0f;
    }
}

// Finds a point on the rotation axis by moving two test points through half a turn and
// intersecting their paths. It works on the loaded model's angles, which are restored afterwards,
// and leaves smi unchanged if the submodel or its axis is not usable.
void model_find_submodel_rotation_axis(submodel_instance *smi, int model_num, int submodel_num)
{
    loaded_model *pm = model_get_polymodel(model_num);
    submodel_info *sm = get_submodel(pm, submodel_num);
    if (!sm) {
        return;
    }
    // Two unit points on the axes perpendicular to the rotation axis; a point on the axis itself
    // would not move and would give no line.
    vec3d ends[2];
    memset(ends, 0, sizeof(ends));
    switch (sm->movement_axis) {
    case MODEL_AXIS_X:
        ends[0].y = 1.0f;
        ends[1].z = 1.0f;
        break;
    case MODEL_AXIS_Z:
        ends[0].x = 1.0f;
        ends[1].y = 1.0f;
        break;
    case MODEL_AXIS_Y:
        ends[0].x = 1.0f;
        ends[1].z = 1.0f;
        break;
    default:
        return;
    }
    ::angles saved = sm->angles;
    vec3d at_zero[2], at_half_turn[2];
    // Only this submodel's angles are cleared; its parents keep whatever angles are currently
    // applied.
    sm->angles.p = sm->angles.b = sm->angles.h = 0.0f;
    for (int i = 0; i < 2; i++) {
        model_submodel_point_to_world(&at_zero[i], &ends[i], model_num, submodel_num, &vmd_identity_matrix,
                                      &vmd_zero_vector);
    }
    *axis_angle(&sm->angles, sm->movement_axis) = VM_PI;
    for (int i = 0; i < 2; i++) {
        model_submodel_point_to_world(&at_half_turn[i], &ends[i], model_num, submodel_num, &vmd_identity_matrix,
                                      &vmd_zero_vector);
    }
    sm->angles = saved;

    // Each point and its half-turned copy lie on a line through the axis.
    vec3d dir0, dir1;
    vec3d_sub(&dir0, &at_half_turn[0], &at_zero[0]);
    vec3d_sub(&dir1, &at_half_turn[1], &at_zero[1]);
    float s, t;
    // For a turn about x, the point (0, 1, 0) moves to (0, -1, 0), both shifted by the same
    // offset. The direction is then (0, -2, 0), the lines meet at s = 0.5, and the result is the
    // submodel's own origin.
    lines_closest_params(&at_zero[0], &dir0, &at_zero[1], &dir1, &s, &t);
    vec3d_scale_add(&smi->axis_point, &at_zero[0], &dir0, s);
    smi->axis_point_valid = 1;
}

// ----------------------------------------------------------------- turrets

void model_compute_turret_axes(int model_num, model_subsystem_info *turret)
{
    loaded_model *pm = model_get_polymodel(model_num);
    submodel_info *base = get_submodel(pm, turret->subobj_num);
    submodel_info *barrel = get_submodel(pm, turret->turret_barrel_submodel);
    if (!base || !barrel) {
        return;
    }
    // Clears any instance state applied to the model, so that other rotations do not enter the
    // axes. A caller in the middle of drawing an object has to apply its instances again.
    model_reset_instance(model_num);
    int barrel_num = turret->turret_barrel_submodel;
    vec3d forward, right, up;

    base->angles.h = 0.0f;
    barrel->angles.p = 0.0f;
    // The direction goes up the chain from the barrel, so the barrel's pitch and the base's
    // heading both act on it if the base is one of the barrel's ancestors. At rest this gives the
    // turret normal in the model frame.
    model_submodel_dir_rotate(&forward, &turret->turret_normal, model_num, barrel_num, &vmd_identity_matrix);

    base->angles.h = -VM_HALF_PI;
    barrel->angles.p = -VM_HALF_PI;
    model_submodel_dir_rotate(&right, &turret->turret_normal, model_num, barrel_num, &vmd_identity_matrix);

    base->angles.h = 0.0f;
    barrel->angles.p = -VM_HALF_PI;
    model_submodel_dir_rotate(&up, &turret->turret_normal, model_num, barrel_num, &vmd_identity_matrix);

    // Both angles go back to the zero left by the reset, so the test poses do not stay in the
    // loaded model.
    base->angles.h = 0.0f;
    barrel->angles.p = 0.0f;

    vec3d_normalize(&forward);
    vec3d_normalize(&right);
    vec3d_normalize(&up);
    turret->turret_matrix.fvec = forward;
    turret->turret_matrix.rvec = right;
    turret->turret_matrix.uvec = up;
    // Lets model_turn_turret_toward skip this work from then on. It is not set when the base or
    // barrel is missing.
    turret->flags |= MSS_TURRET_AXES_SET;
}

int model_turn_turret_toward(int model_num, model_subsystem_info *turret, const matrix *orient, angles *base_angles,
                             angles *gun_angles, const vec3d *pos, const vec3d *dst, float frametime)
{
    loaded_model *pm = model_get_polymodel(model_num);
    const submodel_info *base = get_submodel(pm, turret->subobj_num);
    // Only a turret with a separate barrel submodel can be turned here; for a single-part turret
    // the result is 0 and the angles stay as they are.
    if (!base || turret->turret_barrel_submodel == turret->subobj_num ||
        !get_submodel(pm, turret->turret_barrel_submodel)) {
        return 0;
    }
    if (!(turret->flags & MSS_TURRET_AXES_SET)) {
        model_compute_turret_axes(model_num, turret);
    }

    vec3d turret_pos;
    // Only the base's own offset is used, which places the turret correctly when the base hangs
    // directly from the root.
    vec3d_unrotate(&turret_pos, &base->offset, orient);
    vec3d_add_to(&turret_pos, pos);

    matrix world_turret;
    matrix_multiply(&world_turret, orient, &turret->turret_matrix);
    vec3d to_target, dir;
    vec3d_sub(&to_target, dst, &turret_pos);
    // Expresses the direction to the target in the turret's own frame, where z runs along the
    // turret normal.
    vec3d_rotate(&dir, &to_target, &world_turret);
    vec3d_normalize(&dir);

    // Rounding in the normalisation can leave z slightly above 1 or below -1, and acosf would then
    // return NaN.
    float z = dir.z > 1.0f ? 1.0f : (dir.z < -1.0f ? -1.0f : dir.z);
    // A target straight along the normal needs a pitch of 0, one at right angles to it half pi.
    float goal_pitch = acosf(z);
    // atan2 gives -pi to pi, so the heading falls between 0 and two pi. A target with dir.x = 0
    // and dir.y = 1 gives a heading of pi.
    float goal_heading = VM_PI - atan2_safe(dir.x, dir.y);
    // Largest turn in this frame, used for heading and pitch alike: a rate of 1.5 over 0.02
    // seconds allows 0.03 radians.
    float step = turret->turret_turn_rate * frametime;
    angle_turn_toward(&base_angles->h, goal_heading, step);
    angle_turn_toward(&gun_angles->p, goal_pitch, step);
    // Means that the turret was handled, not that it already points at the target.
    return 1;
}

// -------------------------------------------------------------- transforms

void model_submodel_point_to_world(vec3d *out, const vec3d *pnt, int model_num, int submodel_num,
                                   const matrix *orient, const vec3d *pos)
{
    // Working on a copy leaves pnt unchanged and lets out be the same vector. pos is read after
    // out has been written, so those two must be different vectors.
    vec3d p = *pnt;
    chain_to_model(&p, model_get_polymodel(model_num), submodel_num, true);
    vec3d_unrotate(out, &p, orient);
    vec3d_add_to(out, pos);
}

// Like the point version but without offsets or position, because a direction has no place; its
// length is kept.
void model_submodel_dir_rotate(vec3d *out, const vec3d *dir, int model_num, int submodel_num, const matrix *orient)
{
    vec3d d = *dir;
    chain_to_model(&d, model_get_polymodel(model_num), submodel_num, false);
    vec3d_unrotate(out, &d, orient);
}

void model_submodel_dir_to_world(vec3d *out, const vec3d *dir, const object *objp, int submodel_num)
{
    // The object's orientation is read directly, so objp must not be null even though
    // ship_object_model accepts that.
    model_submodel_dir_rotate(out, dir, ship_object_model(objp), submodel_num, &objp->orient);
}

// Gives the axis both in the submodel's frame and in the world. The axis comes from model_num but
// the rotation uses the model of objp's ship, so both must be the same model. Without a known axis
// both results are zero vectors.
void model_submodel_axis_to_world(vec3d *unit_axis, vec3d *world_axis, int model_num, int submodel_num,
                                  const object *objp)
{
    *unit_axis = vmd_zero_vector;
    const submodel_info *sm = get_submodel(model_get_polymodel(model_num), submodel_num);
    int axis = sm ? sm->movement_axis : MODEL_AXIS_NONE;
    if (axis == MODEL_AXIS_X) {
        unit_axis->x = 1.0f;
    } else if (axis == MODEL_AXIS_Z) {
        unit_axis->z = 1.0f;
    } else if (axis == MODEL_AXIS_Y) {
        unit_axis->y = 1.0f;
    }
    model_submodel_dir_to_world(world_axis, unit_axis, objp, submodel_num);
}

// Sums the offsets up the chain and ignores all angles, so this is the origin at rest: offsets of
// (0, 2, 0) and (0, 0, 5) give (0, 2, 5). The root gives zero.
void model_submodel_origin(vec3d *out, int model_num, int submodel_num)
{
    *out = vmd_zero_vector;
    loaded_model *pm = model_get_polymodel(model_num);
    const submodel_info *sm = get_submodel(pm, submodel_num);
    while (sm && sm->parent != -1) {
        vec3d_add_to(out, &sm->offset);
        sm = get_submodel(pm, sm->parent);
    }
}

// ------------------------------------------------------------ screen boxes

int model_screen_bounding_box(int model_num, const matrix *orient, const vec3d *pos, int *left, int *top, int *right,
                              int *bottom)
{
    loaded_model *pm = model_get_polymodel(model_num);
    const submodel_info *root = get_submodel(pm, pm ? pm->detail_level_roots[0] : -1);
    if (!root) {
        return 2;
    }
    // The box corners are in the model's frame, so the instance must be in place before they are
    // rotated and has to be removed again on the way out.
    r3d_start_instance_matrix(pos, orient, 0);
    int projected = project_corners(root->box_corners, left, top, right, bottom);
    r3d_done_instance(0);
    // Returns 0 only when all eight corners projected. With 2, the edges cover just those that
    // did, or are untouched if none did.
    return projected == 8 ? 0 : 2;
}

int model_submodel_screen_bounding_box(int model_num, int submodel_num, const matrix *orient, const vec3d *pos,
                                       int *left, int *top, int *right, int *bottom)
{
    const submodel_info *sm = get_submodel(model_get_polymodel(model_num), submodel_num);
    if (!sm) {
        return 1;
    }
    // The submodel's own offset and angles are not applied, so the caller passes the position and
    // orientation of the frame its corners are in.
    r3d_start_instance_matrix(pos, orient, 0);
    int projected = project_corners(sm->box_corners, left, top, right, bottom);
    r3d_done_instance(0);
    // Less strict than the whole-model version: one projected corner is enough for 0, so the box
    // may cover only part of the submodel. An invalid submodel number returns 1.
    return projected == 0 ? 2 : 0;
}

int model_sphere_screen_rect(float radius, const vec3d *centre, int *left, int *top, int *right, int *bottom)
{
    vertex v;
    memset(&v, 0, sizeof(v));
    r3d_rotate_vertex(&v, centre);
    r3d_project_vertex(&v);
    if (v.flags & PF_OVERFLOW) {
        // The outputs are not written in this case.
        return 2;
    }
    // The size on screen shrinks with depth: radius 10 at depth 100 with a half width of 512 and a
    // scale of 1 gives 51.2 pixels to each side of the centre.
    float half_w = radius * r3d_canvas_half_width / v.z * r3d_view_scale.x;
    float half_h = radius * r3d_canvas_half_height / v.z * r3d_view_scale.y;
    if (left) {
        *left = (int)(v.sx - half_w);
    }
    if (right) {
        *right = (int)(v.sx + half_w);
    }
    if (top) {
        *top = (int)(v.sy - half_h);
    }
    if (bottom) {
        *bottom = (int)(v.sy + half_h);
    }
    return 0;
}

// ----------------------------------------------------------------- queries

int model_find_dock_point_by_name(int model_num, const char *name)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || pm->dock_count < 1 || !pm->docks) {
        return -1;
    }
    static const struct {
        const char *name;
        int type;
    } DOCK_TYPE_NAMES[] = {
        {"cargo", DOCK_TYPE_CARGO},
        {"rearm", DOCK_TYPE_REARM},
        {"generic", DOCK_TYPE_GENERIC},
    };
    // The type words are tried before the docks' own names, so "cargo" returns the first dock of
    // that type even if some dock is called that. If no dock has the type, the result is -1
    // without a search by name.
    for (const auto &dt : DOCK_TYPE_NAMES) {
        if (!strcasecmp(name, dt.name)) {
            return model_find_dock_point_by_type(model_num, dt.type, 0);
        }
    }
    for (int i = 0; i < pm->dock_count; i++) {
        if (!strcasecmp(pm->docks[i].name, name)) {
            return i;
        }
    }
    return -1;
}

int model_find_dock_point_by_type(int model_num, int type_flags, int first_index)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || pm->dock_count < 1 || !pm->docks || first_index < 0) {
        return -1;
    }
    for (int i = first_index; i < pm->dock_count; i++) {
        // One shared bit is enough for a match, and a mask of zero matches nothing. To go on to
        // the next match, call again with the previous result plus one.
        if (pm->docks[i].type_flags & type_flags) {
            return i;
        }
    }
    return -1;
}

int model_find_bay_path_by_name(int model_num, const char *name)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || !pm->bay_list) {
        return -1;
    }
    for (int i = 0; i < pm->bay_list->count && i < MAX_MODEL_BAYS; i++) {
        int path = pm->bay_list->paths[i];
        // The path number is checked before it is used as an index into the model's paths.
        if (path >= 0 && path < pm->path_count && !strcasecmp(pm->paths[path].name, name)) {
            // Returns the position in the bay list, not the path number.
            return i;
        }
    }
    return -1;
}

void model_submodel_add_arc(int model_num, int submodel_num, const vec3d *p1, const vec3d *p2, int arc_type)
{
    loaded_model *pm = model_get_polymodel(model_num);
    // -1 stands for the root of the most detailed level.
    if (pm && submodel_num == -1) {
        submodel_num = pm->detail_level_roots[0];
    }
    submodel_info *sm = get_submodel(pm, submodel_num);
    // When the submodel already holds its full number of arcs a new one is dropped silently;
    // model_reset_instance empties the list.
    if (!sm || sm->arc_count >= MAX_SUBMODEL_ARCS) {
        return;
    }
    sm->arcs[sm->arc_count][0] = *p1;
    sm->arcs[sm->arc_count][1] = *p2;
    sm->arc_types[sm->arc_count] = (ubyte)arc_type;
    sm->arc_count++;
}

// Lists the direct children of the root that rotate and turned by less than 30 degrees in their
// last update. The size of list is not checked, so it needs room for every direct child.
void model_list_rotating_submodels(int *list, int *count, const object *objp)
{
    *count = 0;
    int model_num = ship_object_model(objp);
    loaded_model *pm = model_get_polymodel(model_num);
    const submodel_info *root = get_submodel(pm, pm ? pm->detail_level_roots[0] : -1);
    if (!root) {
        return;
    }
    ship *shipp = &Ships[objp->instance];
    for (int child = root->first_child; child >= 0; child = pm->submodels[child].next_sibling) {
        const submodel_info *sm = &pm->submodels[child];
        // blown_off is read from the loaded model, so this ship's instances must have been applied
        // first. Submodels that are the destroyed version of another are left out.
        if (sm->blown_off || sm->intact_version != -1 || sm->movement_type != MODEL_MOVE_ROTATE) {
            continue;
        }
        const ship_subsys *bound = nullptr;
        // The subsystem list is circular with its head inside the ship, so the walk ends when it
        // comes back to that head.
        for (const ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            if (ss->system_info && ss->system_info->subobj_num == child) {
                bound = ss;
                break;
            }
        }
        if (!bound) {
            continue;
        }
        const submodel_instance *smi = &bound->base_instance;
        vec3d delta = {smi->angles.p - smi->previous_angles.p, smi->angles.b - smi->previous_angles.b,
                       smi->angles.h - smi->previous_angles.h};
        float turned = vec3d_mag(&delta);
        // Takes the shorter way round when the angle wrapped: from 6.2 to 0.05 the difference is
        // 6.15, which becomes about 0.13.
        if (turned > VM_PI) {
            turned = VM_TWO_PI - turned;
        }
        // A submodel that did not move at all passes this test too; only a large jump in one
        // update keeps it off the list.
        if (turned < VM_PI / 6.0f) {
            list[(*count)++] = child;
        }
    }
}
