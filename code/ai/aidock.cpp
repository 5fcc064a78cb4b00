// Docking and undocking: the geometry of dock points, the primitive that
// aligns a docker's dock point with the dockee's and moves it there, the dock
// submode machine, and the bookkeeping when two objects dock, undock, or one
// of them leaves the mission.

#include "ai/aidock.h"

#include "ai/ai.h"
#include "ai/aichase.h"
#include "ai/aigoals.h"
#include "ai/ainav.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "hud/hudtarget.h"
#include "io/timer.h"
#include "math/turntoward.h"
#include "mission/missionlog.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"

#include <cmath>

// The HUD gauge that pops up when the player's target docks.
#define DOCK_TARGET_POPUP_GAUGE 5
#define DOCK_TARGET_POPUP_MS 2000

// Ring of the last sixteen dock sounds asked for. The count keeps growing, and its remainder by 16
// is the next slot, so request 17 (count 16) overwrites slot 0.
int Ai_dock_sounds[16];
int Ai_dock_sound_count = 0;

namespace {

const loaded_model *model_of(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp ? model_get_polymodel(shipp->model_num) : nullptr;
}

// Null unless the model has this dock point with at least two slots: the geometry below reads
// points[0] and points[1] without testing again. A negative index, such as a failed dock point
// lookup, gives null too.
const model_dock_point *dock_point_of(const object *objp, int dock_point)
{
    const loaded_model *pm = model_of(objp);
    if (!pm || !pm->docks || dock_point < 0 || dock_point >= pm->dock_count) {
        return nullptr;
    }
    const model_dock_point *dp = &pm->docks[dock_point];
    return dp->slot_count >= 2 ? dp : nullptr;
}

// The first model path of a dock point, -1 when it has none.
int dock_first_path(const object *objp, int dock_point)
{
    const loaded_model *pm = model_of(objp);
    const model_dock_point *dp = dock_point_of(objp, dock_point);
    // The stored path number is checked against the model's own path count, so callers may use a
    // non-negative result as an index into that model's paths.
    if (!pm || !dp || dp->path_count <= 0 || !dp->paths || dp->paths[0] < 0 || dp->paths[0] >= pm->path_count) {
        return -1;
    }
    return dp->paths[0];
}

// Object slots are reused, so an index alone may name a different object later. The signature must
// match too.
bool ref_alive(int objnum, int sig)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE &&
           obj_array[objnum].signature == sig;
}

void play_dock_sound(int sound, const vec3d *pos)
{
    // The request is recorded before the test for a loaded sound table, so the ring also holds
    // sounds that were never played.
    Ai_dock_sounds[Ai_dock_sound_count % 16] = sound;
    Ai_dock_sound_count++;
    if (Snds && sound >= 0 && sound < Num_game_sounds) {
        snd_play_3d(&Snds[sound], pos, &r3d_eye_position);
    }
}

// Submode changes in this file go through here so that the start time stays in step. The back-off
// submode measures its waiting time from it.
void set_submode(ai_info *aip, int submode)
{
    aip->submode = submode;
    aip->submode_start = mission_time;
}

// Row i of out = sum over k of b[k][i] * a-row k: out = transpose(b) * a.
void matrix_transpose_times(matrix *out, const matrix *b, const matrix *a)
{
    const vec3d *brows[3] = {&b->rvec, &b->uvec, &b->fvec};
    const vec3d *arows[3] = {&a->rvec, &a->uvec, &a->fvec};
    // The rows of out are written while a and b are still being read, so out must not be the same
    // matrix as either input.
    vec3d *orows[3] = {&out->rvec, &out->uvec, &out->fvec};
    for (int i = 0; i < 3; i++) {
        vec3d r = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; k++) {
            const float c = i == 0 ? brows[k]->x : (i == 1 ? brows[k]->y : brows[k]->z);
            vec3d_add_scaled(&r, arows[k], c);
        }
        *orows[i] = r;
    }
}

// The speed of the moving part of a move (shared by stages 1 to 4): point p
// of the docker goes toward q.
float dock_move(object *docker, const vec3d *p, const vec3d *q, float factor, float base_speed,
                const dock_approach *ap, int stage)
{
    const float quick = vec3d_dist_quick(p, q);
    // With no distance left there is no direction to normalize, so the docker is stopped instead.
    // The negated test also catches a distance that is not a number.
    if (!(quick > 0.0f)) {
        docker->phys_info.desired_vel = vmd_zero_vector;
        return quick;
    }
    vec3d dir;
    vec3d_normalized_dir(&dir, q, p);
    const float e = vec3d_dist(p, q);
    // The distance part of the speed grows with the square root, so the docker slows as it nears:
    // with factor 1 it is 10 at 100 units and 2 at 4 units.
    float s = sqrtf(e) * factor;
    // A dock point on a moving submodel needs extra speed to be caught. With rate 0.1, an approach
    // at radius 50 and distance 10 adds 0.5; closing or backing off from 50 units out adds 5, the
    // speed of a point circling at that distance.
    if (ap && ap->submodel >= 0) {
        s *= 1.25f;
        if (stage == DOCK_STAGE_APPROACH && e > 0.0f) {
            s += ap->radius * ap->rotation_speed / e;
        } else if (stage == DOCK_STAGE_CLOSE || stage == DOCK_STAGE_BACK_OFF) {
            s += vec3d_dist(&ap->rotation_centre, &docker->pos) * ap->rotation_speed;
        }
    }
    // Only the partner's share of the speed is capped. A base speed of 30 with a distance part of
    // 4 gives 22.75, not 34.
    const float speed = (base_speed < 18.75f ? base_speed : 18.75f) + s;
    vec3d_copy_scale(&docker->phys_info.desired_vel, &dir, speed);
    return e;
}

bool is_support_ship(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp && (ship_get_class_flags(shipp) & SCF_SUPPORT);
}

}  // namespace

// ------------------------------------------------------------------ geometry

int ai_dock_point_submodel(const object *objp, int dock_point)
{
    const loaded_model *pm = model_of(objp);
    const int path = dock_first_path(objp, dock_point);
    if (!pm || path < 0 || !pm->paths || !pm->submodels) {
        return -1;
    }
    const int parent = pm->paths[path].parent_submodel;
    // A parent submodel without a movement type counts as part of the hull, so -1 covers both "no
    // usable path" and "does not move".
    if (parent < 0 || parent >= pm->submodel_count || pm->submodels[parent].movement_type < 0) {
        return -1;
    }
    return parent;
}

// Turns a dock point into world space: centre is midway between its first two slots, up runs from
// slot 0 to slot 1, and normal is the first slot's normal. With as_fixed the point is taken as
// rigid with the hull even if its submodel moves. On false the outputs are left untouched.
bool ai_dock_point_world(object *objp, int dock_point, bool as_fixed, vec3d *centre, vec3d *up, vec3d *normal)
{
    const model_dock_point *dp = dock_point_of(objp, dock_point);
    const ship *shipp = ship_of_object(objp);
    if (!dp || !shipp) {
        return false;
    }
    vec3d p0, p1, n;
    const int sub = as_fixed ? -1 : ai_dock_point_submodel(objp, dock_point);
    if (sub >= 0) {
        // The submodel calls sit between setting and clearing the model instance, and any new
        // submodel read belongs inside the pair as well.
        ship_set_model_instance(objp);
        vec3d origin, l0, l1;
        model_submodel_origin(&origin, shipp->model_num, sub);
        // The slots are stored relative to the whole model, while the submodel transform is fed
        // points relative to the submodel's origin, hence the subtraction.
        vec3d_sub(&l0, &dp->points[0], &origin);
        vec3d_sub(&l1, &dp->points[1], &origin);
        model_submodel_point_to_world(&p0, &l0, shipp->model_num, sub, &objp->orient, &objp->pos);
        model_submodel_point_to_world(&p1, &l1, shipp->model_num, sub, &objp->orient, &objp->pos);
        model_submodel_dir_rotate(&n, &dp->normals[0], shipp->model_num, sub, &objp->orient);
        ship_clear_model_instance(objp);
    } else {
        vec3d_unrotate(&p0, &dp->points[0], &objp->orient);
        vec3d_add_to(&p0, &objp->pos);
        vec3d_unrotate(&p1, &dp->points[1], &objp->orient);
        vec3d_add_to(&p1, &objp->pos);
        vec3d_unrotate(&n, &dp->normals[0], &objp->orient);
    }
    // Each output may be null. The attached stage, for one, asks only for the centre.
    if (centre) {
        vec3d_avg(centre, &p0, &p1);
    }
    if (up) {
        vec3d_normalized_dir(up, &p1, &p0);
    }
    if (normal) {
        *normal = n;
        vec3d_normalize_quiet(normal);
    }
    return true;
}

// ------------------------------------------------------------------ approach

float ai_dock_align_and_approach(object *docker, int docker_point, object *dockee, int dockee_point, int stage,
                                 void *approach, float frametime)
{
    ship *dshipp = ship_of_object(docker);
    // Holding a ship on its dock needs no AI record; flying to it does.
    ai_info *aip = ai_nav_record_of(docker);
    // The approach, back-off, withdraw and clear stages use aip further down without testing it,
    // so a new stage that needs the record must not be added to the two exceptions here.
    if (!dshipp || !dockee || (!aip && stage != DOCK_STAGE_ATTACHED && stage != DOCK_STAGE_CLOSE)) {
        return DOCK_NO_DISTANCE;
    }
    docker->phys_info.forward_thrust = 0.0f;
    // The attached stage is left out so that a ship whose engines are destroyed is still carried
    // along by its dock.
    if (stage != DOCK_STAGE_ATTACHED && ship_get_subsys_type_strength(dshipp, SUBSYSTEM_ENGINE) <= 0.0f) {
        return DOCK_ENGINES_GONE;
    }

    dock_approach local = {};
    // Callers that don't need the details pass null and a scratch record is used. From here on the
    // record is reset, so nothing carries over from an earlier call, and submodel stays -1 unless
    // the dockee's point moves.
    dock_approach *ap = approach ? static_cast<dock_approach *>(approach) : &local;
    *ap = dock_approach{};
    ap->stage = stage;
    ap->submodel = -1;

    // Backing off and clearing need no dock points; the other stages do.
    vec3d docker_up, docker_normal, dockee_up, dockee_normal;
    // The docker's point is taken as fixed, to match the goal orientation below, which is built
    // from the docker's raw model slots. The dockee's point follows its submodel.
    const bool have_points =
        ai_dock_point_world(docker, docker_point, true, &ap->docker_centre, &docker_up, &docker_normal) &&
        ai_dock_point_world(dockee, dockee_point, false, &ap->dockee_centre, &dockee_up, &dockee_normal);
    if (!have_points &&
        (stage == DOCK_STAGE_APPROACH || stage == DOCK_STAGE_CLOSE || stage == DOCK_STAGE_ATTACHED)) {
        return DOCK_NO_DISTANCE;
    }
    const int sub = have_points ? ai_dock_point_submodel(dockee, dockee_point) : -1;
    const bool moving = sub >= 0;
    if (moving && stage != DOCK_STAGE_ATTACHED) {
        const ship *eshipp = ship_of_object(dockee);
        const loaded_model *pm = model_of(dockee);
        ap->submodel = sub;
        vec3d origin;
        ship_set_model_instance(dockee);
        model_submodel_origin(&origin, eshipp->model_num, sub);
        const submodel_instance *smi = pm->submodels[sub].instance;
        // A submodel without instance data counts as standing still, which makes the extra speed
        // in dock_move zero.
        ap->rotation_speed = smi ? smi->current_rate : 0.0f;
        ship_clear_model_instance(dockee);
        vec3d_add(&ap->rotation_centre, &dockee->pos, &origin);
        ap->radius = vec3d_dist(&ap->rotation_centre, &ap->dockee_centre);
    }

    if (stage == DOCK_STAGE_APPROACH || stage == DOCK_STAGE_BACK_OFF || stage == DOCK_STAGE_WITHDRAW ||
        stage == DOCK_STAGE_CLEAR) {
        // A path to a moving dock point goes out of date as the submodel turns, so approach and
        // back-off force the refresh. Closing steers by the dock points themselves and needs no
        // path.
        const bool force = moving && (stage == DOCK_STAGE_APPROACH || stage == DOCK_STAGE_BACK_OFF);
        if (aip) {
            ai_path_refresh(docker, aip, force, force);
        }
    }

    // Support ships get three times the distance part of the speed, and below they also get twice
    // the turning acceleration (0.6 against 0.3 of the maximum rate).
    const float factor = is_support_ship(docker) ? 3.0f : 1.0f;

    // The goal orientation: the docker's dock normal against the dockee's,
    // the two up directions equal.
    matrix goal = docker->orient;
    if (stage == DOCK_STAGE_APPROACH || stage == DOCK_STAGE_CLOSE || stage == DOCK_STAGE_ATTACHED) {
        // Not null here: these three stages have already returned if either dock point was
        // unusable.
        const model_dock_point *rdp = dock_point_of(docker, docker_point);
        vec3d n_r = rdp->normals[0];
        vec3d u_r;
        vec3d_normalized_dir(&u_r, &rdp->points[1], &rdp->points[0]);
        vec3d against;
        vec3d_copy_scale(&against, &dockee_normal, -1.0f);
        matrix a, b;
        // Matrix a is the wanted dock frame in world space and b is the same frame in the docker's
        // model space. Transpose(b) times a is the ship orientation that carries b onto a. If the
        // docker's normal is (0,0,1) and its up is (0,1,0), b is the identity and the goal is
        // simply a.
        matrix_from_vectors(&a, &against, &dockee_up, nullptr);
        matrix_from_vectors(&b, &n_r, &u_r, nullptr);
        matrix_transpose_times(&goal, &b, &a);
    }

    // These two stages turn gradually, within rate and acceleration limits; the attached stage
    // jumps to the goal instead. Both orientation and rotation rate are written back, so the next
    // frame carries on from the same turn.
    if (stage == DOCK_STAGE_APPROACH || stage == DOCK_STAGE_CLOSE) {
        const vec3d max_rates = docker->phys_info.max_rotvel;
        vec3d accels;
        vec3d_copy_scale(&accels, &max_rates, factor > 1.0f ? 0.6f : 0.3f);
        matrix out;
        vec3d rates;
        matrix_rotate_toward_goal(&goal, &docker->orient, &docker->phys_info.rotvel, frametime, &out, &rates,
                                  &max_rates, &accels, stage == DOCK_STAGE_APPROACH ? 1 : 0);
        docker->orient = out;
        docker->phys_info.rotvel = rates;
    }

    // Moving toward the dock starts from the partner's speed, so that a partner under way can be
    // caught. Backing off and withdrawing pass 0 instead.
    const float base_speed = dockee->phys_info.speed;
    switch (stage) {
    case DOCK_STAGE_APPROACH: {
        // Zero when the docker is fully aligned, and each axis can add up to 2. A docker rolled by
        // 90 degrees but pointing the right way scores 1 + 1 + 0 = 2.
        const float err = (1.0f - vec3d_dot(&docker->orient.rvec, &goal.rvec)) +
                          (1.0f - vec3d_dot(&docker->orient.uvec, &goal.uvec)) +
                          (1.0f - vec3d_dot(&docker->orient.fvec, &goal.fvec));
        if (aip->path_first < 0 || aip->path_current < 0 || aip->path_current >= MAX_AI_PATH_POINTS) {
            return DOCK_NO_DISTANCE;
        }
        const vec3d target = Ai_path_points[aip->path_current].pos;
        const float d = vec3d_dist_quick(&docker->pos, &target);
        // A badly aligned docker that is already near goes slower, which gives it time to turn.
        // With an error of 1, a distance of 20 gives 20 / 10 = 2 and a final factor of 3, while a
        // distance of 5 gives 0.5 and a final factor of 1.5. A moving dock point always gets 3.
        float k = err <= 0.1f ? 2.0f : d / (10.0f * err);
        if (k > 2.0f) {
            k = 2.0f;
        }
        k = moving ? 3.0f : k + 1.0f;
        const float e = dock_move(docker, &docker->pos, &target, k * factor, base_speed, ap, stage);
        // The alignment error is added to the distance, so the caller's single limit tests both: a
        // docker on the spot but still turned away does not count as arrived.
        return e + 2.0f * err;
    }
    case DOCK_STAGE_CLOSE: {
        // Here the docker's dock centre is brought to the dockee's, whereas the path stages steer
        // the docker's own position.
        const float e = dock_move(docker, &ap->docker_centre, &ap->dockee_centre, factor, base_speed, ap, stage);
        // Remaining spin counts as distance: a rotation rate of 0.1 adds about 1, so the docker
        // must also have nearly stopped turning.
        return e + 10.0f * vec3d_mag_quick(&docker->phys_info.rotvel);
    }
    case DOCK_STAGE_BACK_OFF:
    case DOCK_STAGE_WITHDRAW: {
        // Back-off aims at the last path point and withdraw at the one before it. For a path that
        // starts at 10 with 5 points these are 14 and 13. The range test below also rejects a path
        // too short to have the point.
        const int back = stage == DOCK_STAGE_BACK_OFF ? 1 : 2;
        const int index = aip->path_first + aip->path_count - back;
        if (aip->path_first < 0 || index < aip->path_first || index >= MAX_AI_PATH_POINTS) {
            return DOCK_NO_DISTANCE;
        }
        const vec3d target = Ai_path_points[index].pos;
        return dock_move(docker, &docker->pos, &target, factor, 0.0f, ap, stage);
    }
    case DOCK_STAGE_CLEAR: {
        // The clear point lies on the line from dockee to docker, 25 units beyond the two radii:
        // radii of 10 and 40 put it 75 from the dockee's centre.
        const float r = docker->radius + dockee->radius + 25.0f;
        vec3d away;
        const float d = vec3d_normalized_dir(&away, &docker->pos, &dockee->pos);
        vec3d clear_point = dockee->pos;
        vec3d_add_scaled(&clear_point, &away, r);
        // Already beyond the clear point: zero tells the caller that the docker has arrived, and
        // no steering is done.
        if (vec3d_dist_quick(&docker->pos, &dockee->pos) > vec3d_dist_quick(&clear_point, &dockee->pos)) {
            return 0.0f;
        }
        ai_mode_turn_towards_point(&clear_point, docker, frametime);
        // Throttle follows how well the nose points away from the dockee. The floor of 0.1 keeps
        // the ship creeping while it still faces the wrong way.
        float throttle = vec3d_dot(&docker->orient.fvec, &away);
        if (throttle < 0.1f) {
            throttle = 0.1f;
        }
        // Past half the clearing distance the throttle is scaled by a factor that grows with
        // distance, from 0.2 just over r / 2 to 0.7 at r. The test also keeps d above zero for the
        // division.
        if (d > r / 2.0f) {
            throttle *= 1.2f - 0.5f * r / d;
        }
        ai_set_throttle(aip, throttle);
        return vec3d_dist_quick(&docker->pos, &clear_point);
    }
    case DOCK_STAGE_ATTACHED: {
        // Orientation must be set before position: the shift is measured from where the dock
        // centre lies after the turn. In the other order the turn would swing the centre off the
        // dockee's point.
        docker->orient = goal;
        // The docker's dock centre moved with the new orientation.
        vec3d centre;
        ai_dock_point_world(docker, docker_point, true, &centre, nullptr, nullptr);
        vec3d shift;
        vec3d_sub(&shift, &ap->dockee_centre, &centre);
        vec3d_add_to(&docker->pos, &shift);
        ap->docker_centre = ap->dockee_centre;
        return DOCK_NO_DISTANCE;
    }
    default:
        return DOCK_NO_DISTANCE;
    }
}

// Puts objp back on its dock at partner after partner has moved. Only objp is moved, so the order
// of the arguments decides which ship follows which.
void ai_dock_hold(object *objp, object *partner, float frametime)
{
    if (!objp || !partner || !dock_check_docked_with(objp, partner)) {
        return;
    }
    const int point = dock_find_dockpoint_used_by(objp, partner);
    const int partner_point = dock_find_dockpoint_used_by(partner, objp);
    if (point < 0 || partner_point < 0) {
        return;
    }
    ai_dock_align_and_approach(objp, point, partner, partner_point, DOCK_STAGE_ATTACHED, nullptr, frametime);
}

// ------------------------------------------------------------------ bookkeeping

void ai_do_objects_docked_stuff(object *docker, int docker_point, object *dockee, int dockee_point)
{
    if (!docker || !dockee) {
        return;
    }
    if (dock_check_docked_with(docker, dockee)) {
        Warning("Call to ai_do_objects_docked_stuff when objects are already docked!  Trace out and fix!\n");
        return;
    }
    if (game_is_multiplayer() && (obj_is_docked(docker) || obj_is_docked(dockee))) {
        // A peer's notice must not end the game: the second dock is ignored.
        const ship *busy = ship_of_object(obj_is_docked(docker) ? docker : dockee);
        Warning("Ship %s tried to dock to more than one object.  Multiplayer currently does not support multiple "
                "ship docking.\n",
                busy ? busy->ship_name : "?");
        return;
    }
    dock_link_objects(docker, docker_point, dockee, dockee_point);
    ai_info *raip = ai_nav_record_of(docker);
    ai_info *eaip = ai_nav_record_of(dockee);
    // Only a dock that involves a support ship records the two ships as each other's support
    // partner. The signatures are stored along with the indices so that a reused slot can be told
    // apart later.
    if (raip && eaip && (is_support_ship(docker) || is_support_ship(dockee))) {
        raip->support_obj = OBJ_INDEX(dockee);
        raip->support_sig = dockee->signature;
        eaip->support_obj = OBJ_INDEX(docker);
        eaip->support_sig = docker->signature;
    }
    hud_note_target_docked(docker);
    hud_note_target_docked(dockee);
    if (game_is_multiplayer() && multi_is_server()) {
        send_ai_state_update(docker, AI_STATE_UPDATE_DOCKED);
    }
}

void ai_do_objects_undocked_stuff(object *docker, object *dockee)
{
    if (!docker || !dockee || !dock_check_docked_with(docker, dockee)) {
        Warning("Call to ai_do_objects_undocked_stuff when objects are already undocked!  Trace out and fix!\n");
        return;
    }
    // The update goes out while the two ships are still linked, before the bookkeeping below takes
    // the link apart.
    if (game_is_multiplayer() && multi_is_server()) {
        send_ai_state_update(docker, AI_STATE_UPDATE_UNDOCKED);
    }
    ai_info *raip = ai_nav_record_of(docker);
    ai_info *eaip = ai_nav_record_of(dockee);
    if (raip && eaip) {
        raip->flags &= ~AI_FLAG_BEING_REARMED;
        eaip->flags &= ~AI_FLAG_BEING_REARMED;
        raip->support_obj = -1;
        eaip->support_obj = -1;
        raip->support_sig = -1;
    }
    dock_unlink_objects(docker, dockee);
    hud_note_target_docked(docker);
    hud_note_target_docked(dockee);
}

void ai_ship_leaving(object *objp)
{
    if (!objp) {
        return;
    }
    // The dead links need the dock points used on both sides, so they are recorded while the live
    // links still exist.
    for (dock_instance *d = objp->dock_list; d; d = d->next) {
        object *other = d->docked_objp;
        dock_dead_link(objp, d->dockpoint_used, other, dock_find_dockpoint_used_by(other, objp));
    }
    ai_cancel_support(objp);
    for (dock_instance *d = objp->dock_list; d; d = d->next) {
        ai_info *oaip = ai_nav_record_of(d->docked_objp);
        // Partners still busy docking or undocking are sent on to clear away. The comparison
        // relies on the order of the submode constants: whatever comes before the clear step
        // counts as still attached or on its way in.
        if (oaip && oaip->mode == AI_MODE_DOCK && oaip->submode < DOCK_SUB_UNDOCK_CLEAR) {
            set_submode(oaip, DOCK_SUB_UNDOCK_CLEAR);
        }
    }
    // Each undock unlinks the head of the list (or, refused, ends the walk).
    while (objp->dock_list) {
        // The partner is read before the undock, because that removes the list node it is read
        // from.
        object *other = objp->dock_list->docked_objp;
        ai_do_objects_undocked_stuff(objp, other);
        // If the undock left the partner at the head, the link is cut directly. If even that
        // changes nothing, the walk stops, as it would otherwise never end.
        if (objp->dock_list && objp->dock_list->docked_objp == other) {
            dock_unlink_objects(objp, other);
            if (objp->dock_list && objp->dock_list->docked_objp == other) {
                break;
            }
        }
    }
    if (ai_info *aip = ai_nav_record_of(objp)) {
        aip->mode = AI_MODE_NONE;
    }
}

// Unlike a ship that leaves, a dying one records no dead links, does not cancel its support and
// keeps its own AI mode. It only frees its partners.
void ai_undock_dying_ship(object *objp)
{
    if (!objp) {
        return;
    }
    while (objp->dock_list) {
        object *other = objp->dock_list->docked_objp;
        ai_info *oaip = ai_nav_record_of(other);
        if (oaip && oaip->mode == AI_MODE_DOCK && oaip->submode < DOCK_SUB_UNDOCK_CLEAR) {
            set_submode(oaip, DOCK_SUB_UNDOCK_CLEAR);
        }
        ai_do_objects_undocked_stuff(objp, other);
        // The same partner at the head again means no progress was made, so the loop ends here
        // instead of spinning.
        if (objp->dock_list && objp->dock_list->docked_objp == other) {
            break;
        }
    }
}

// ------------------------------------------------------------------ starting

void ai_start_docking(object *docker, int docker_point, object *dockee, int dockee_point, int priority, int type)
{
    (void)priority;
    ai_info *aip = ai_nav_record_of(docker);
    if (!aip || !dockee) {
        return;
    }
    if (type == AIS_DOCK_TYPE_UNDOCK && dock_check_docked_with(docker, dockee)) {
        // The point the two are docked at, whatever the caller passed.
        dockee_point = dock_find_dockpoint_used_by(dockee, docker);
    }
    if (type == AIS_DOCK_TYPE_DOCK || type == AIS_DOCK_TYPE_UNDOCK) {
        const int path = dock_first_path(dockee, dockee_point);
        if (path < 0) {
            // A bad dock index from a mission drops the goal instead of
            // ending the game.
            const ship *eshipp = ship_of_object(dockee);
            Warning("Cannot find a dock path for ship %s, dock index %d.  Aborting dock.\n",
                    eshipp ? eshipp->ship_name : "?", dockee_point);
            // With path_first set to -1 by the undock start step, the withdraw step has no path to
            // fly and releases the docker on its first run.
            if (type == AIS_DOCK_TYPE_UNDOCK && dock_check_docked_with(docker, dockee)) {
                // Still docked: back off without a path.
                aip->goal_obj = OBJ_INDEX(dockee);
                aip->goal_sig = dockee->signature;
                aip->mode = AI_MODE_DOCK;
                set_submode(aip, DOCK_SUB_UNDOCK_START);
                return;
            }
            if (aip->active_goal_index >= 0 && aip->active_goal_index < MAX_AI_GOALS) {
                ai_active_goal_done(aip);
            }
            return;
        }
        aip->goal_obj = OBJ_INDEX(dockee);
        aip->goal_sig = dockee->signature;
        aip->mode = AI_MODE_DOCK;
        set_submode(aip, type == AIS_DOCK_TYPE_DOCK ? DOCK_SUB_FIND_PATH : DOCK_SUB_UNDOCK_START);
        ai_find_path(docker, OBJ_INDEX(dockee), path, 0);
        // ai_find_path pointed goal_obj at the dockee again; keep both.
        aip->goal_obj = OBJ_INDEX(dockee);
        aip->goal_sig = dockee->signature;
        return;
    }
    // The remaining types need no path, so the goal is set without looking one up. Of these, only
    // starting docked does anything more.
    aip->goal_obj = OBJ_INDEX(dockee);
    aip->goal_sig = dockee->signature;
    aip->mode = AI_MODE_DOCK;
    if (type == AIS_DOCK_TYPE_START_DOCKED) {
        set_submode(aip, DOCK_SUB_DOCKED);
        // Placed docked before any frame runs: the frame clock's step, not
        // used by the attached stage, is passed for form.
        ai_dock_align_and_approach(docker, docker_point, dockee, dockee_point, DOCK_STAGE_ATTACHED, nullptr,
                                   flFrametime);
        ai_do_objects_docked_stuff(docker, docker_point, dockee, dockee_point);
    }
}

// ------------------------------------------------------------------ the submode machine

namespace {

// The first ship blocking the docker's way to its current path point, when
// the partner is the player's ship; -1 none.
int dock_blocker(object *docker, object *partner, const ai_info *aip, bool big_only)
{
    // Only a docker on its way to the player's ship looks for blockers. For any other partner, or
    // without a current path point, the way counts as clear.
    if (!partner || partner != player_obj || aip->path_first < 0 || aip->path_current < 0 ||
        aip->path_current >= MAX_AI_PATH_POINTS) {
        return -1;
    }
    return ai_first_ship_on_line(&docker->pos, &Ai_path_points[aip->path_current].pos, docker->radius,
                                 OBJ_INDEX(docker), OBJ_INDEX(partner), big_only ? 1 : 0);
}

// Whether a ship blocks the docker's way this frame; the partner's "dock
// blocked" flag is renewed to say so.
bool dock_way_blocked(object *docker, object *partner, const ai_info *aip, bool big_only)
{
    // The flag is written on every call, set or cleared, so it shows the state of the docker that
    // asked last.
    const bool blocked = dock_blocker(docker, partner, aip, big_only) >= 0;
    if (ai_info *paip = ai_nav_record_of(partner)) {
        if (blocked) {
            paip->flags |= AI_FLAG_DOCK_BLOCKED;
        } else {
            paip->flags &= ~AI_FLAG_DOCK_BLOCKED;
        }
    }
    return blocked;
}

ai_goal *active_goal(ai_info *aip)
{
    if (aip->active_goal_index < 0 || aip->active_goal_index >= MAX_AI_GOALS) {
        return nullptr;
    }
    return &aip->goals[aip->active_goal_index];
}

const char *name_of(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp ? shipp->ship_name : "";
}

void popup_if_target(object *objp)
{
    // Tests for an existing dock, so a docking caller must link the two ships before it asks for
    // the popup.
    if (Player_ai && obj_is_docked(objp) && Player_ai->target_obj == OBJ_INDEX(objp)) {
        hud_gauge_popup_start(DOCK_TARGET_POPUP_GAUGE, DOCK_TARGET_POPUP_MS);
    }
}

}  // namespace

// Runs one step per call; a submode set inside a case takes effect on the next call. Docking goes
// from finding and following the path to aligning, closing, then docked or rearming. Undocking
// goes from start through back-off, withdraw and clear to done.
void ai_dock_mode(object *docker, float frametime)
{
    ship *shipp = ship_of_object(docker);
    ai_info *aip = ai_nav_record_of(docker);
    if (!shipp || !aip) {
        return;
    }
    // A ship may stay docked without an active goal, but not without its partner. In other
    // submodes up to withdraw, losing either one sends the docker to the clear step in this same
    // call. The clear and done steps are left alone, so they can finish.
    const bool goal_lost = aip->goal_obj < 0 || !ref_alive(aip->goal_obj, aip->goal_sig);
    if ((!active_goal(aip) && aip->submode != DOCK_SUB_DOCKED) || goal_lost) {
        if (aip->mode == AI_MODE_DOCK && aip->submode <= DOCK_SUB_UNDOCK_WITHDRAW) {
            set_submode(aip, DOCK_SUB_UNDOCK_CLEAR);
        }
    }
    object *partner = (aip->goal_obj >= 0 && aip->goal_obj < MAX_OBJECTS && !goal_lost) ? &obj_array[aip->goal_obj]
                                                                                         : nullptr;

    int docker_point = 0;
    int dockee_point = 0;
    ai_goal *goal = active_goal(aip);
    // While docking, the points come from the goal, since no link exists yet. While undocking they
    // come from the link itself, which shows where the ships really are joined.
    if (aip->submode == DOCK_SUB_ALIGN || aip->submode == DOCK_SUB_CLOSE || aip->submode == DOCK_SUB_REARMING) {
        if (goal) {
            docker_point = goal->docker_point;
            dockee_point = goal->dockee_point;
        }
    } else if (aip->submode >= DOCK_SUB_UNDOCK_START && aip->submode <= DOCK_SUB_UNDOCK_WITHDRAW && partner) {
        docker_point = dock_find_dockpoint_used_by(docker, partner);
        dockee_point = dock_find_dockpoint_used_by(partner, docker);
    }
    const float ft = frametime;

    switch (aip->submode) {
    case DOCK_SUB_FIND_PATH:
        ai_path_follow(docker, frametime);
        // A short path only brings a warning; docking goes on with it.
        if (aip->path_count <= 3) {
            const loaded_model *pm = partner ? model_get_polymodel(ship_of_object(partner)->model_num) : nullptr;
            const int mp = aip->path_model_path;
            Warning("Ship class %s has only %i points on dock path \"%s\".  Recommended minimum number of points is "
                    "4.  Docking along that path will look strange.  You may wish to edit the model.",
                    partner ? Ship_classes[ship_of_object(partner)->ship_class].name : "?", aip->path_count,
                    (pm && mp >= 0 && mp < pm->path_count) ? pm->paths[mp].name : "");
        }
        set_submode(aip, DOCK_SUB_FOLLOW_PATH);
        // Forgets the path, so that the next step does its index arithmetic only once
        // ai_path_follow has supplied a valid path_first.
        aip->path_first = -1;
        break;

    case DOCK_SUB_FOLLOW_PATH: {
        if (!partner) {
            break;
        }
        // Only big ships count as blocking here, while aligning and closing stop for any ship. If
        // no avoiding move is made, path following goes on as usual.
        if (dock_way_blocked(docker, partner, aip, true)) {
            if (ai_avoid_big_ship(docker, partner, aip, &partner->pos, 7.0f, frametime)) {
                break;
            }
        }
        ai_path_follow(docker, frametime);
        if (aip->path_first < 0) {
            break;
        }
        const int i = aip->path_current - aip->path_first;
        // Aligning aims at the second-last path point. On a path of 5, index 4 has gone one too
        // far and is stepped back to 3; index 3 is right, but the docker first slows to within 1.5
        // of its partner's speed.
        if (i >= aip->path_count - 1) {
            set_submode(aip, DOCK_SUB_ALIGN);
            aip->path_current -= 1;
        } else if (i >= aip->path_count - 2) {
            const float partner_speed = partner->phys_info.speed;
            if (docker->phys_info.speed > partner_speed + 1.5f) {
                // The floor of 1 keeps the division defined for a ship with no top speed. A
                // partner at 10 and a maximum of 50 give a throttle of 0.2.
                const float max_speed = shipp->current_max_speed > 0.0f ? shipp->current_max_speed : 1.0f;
                ai_set_throttle(aip, partner_speed / max_speed);
            } else {
                set_submode(aip, DOCK_SUB_ALIGN);
            }
        }
        break;
    }

    case DOCK_SUB_ALIGN: {
        if (!partner) {
            break;
        }
        if (dock_way_blocked(docker, partner, aip, false)) {
            ai_set_throttle(aip, 0.0f);
            set_submode(aip, DOCK_SUB_FOLLOW_PATH);
            break;
        }
        const float d = ai_dock_align_and_approach(docker, docker_point, partner, dockee_point, DOCK_STAGE_APPROACH,
                                                   nullptr, frametime);
        // The limit grows with the frame time because a longer frame moves the ship further in one
        // step. At 0.05 seconds it is 1.3 for the player's ship and 0.7 for others.
        const float limit = partner == player_obj ? 6.0f * ft + 1.0f : 4.0f * ft + 0.5f;
        // The lower bound keeps a failed call, which returns DOCK_NO_DISTANCE, from passing as an
        // arrival.
        if (d < limit && d > DOCK_NO_DISTANCE) {
            set_submode(aip, DOCK_SUB_CLOSE);
            aip->path_current += 1;
        }
        break;
    }

    case DOCK_SUB_CLOSE: {
        if (!partner) {
            break;
        }
        if (dock_way_blocked(docker, partner, aip, false)) {
            ai_set_throttle(aip, 0.0f);
            set_submode(aip, DOCK_SUB_ALIGN);
            break;
        }
        dock_approach ap;
        const float d =
            ai_dock_align_and_approach(docker, docker_point, partner, dockee_point, DOCK_STAGE_CLOSE, &ap, frametime);
        // A faster partner widens the limit: a frame of 0.05 seconds and a speed of 9 give 0.1 *
        // (3 + 1) = 0.4. A moving dock point at radius 50 and rate 0.1 adds another 1.
        float limit = 2.0f * ft * (sqrtf(partner->phys_info.speed) + 1.0f);
        if (ap.submodel >= 0) {
            limit += 4.0f * ft * ap.radius * ap.rotation_speed;
        }
        if (d < limit && d > DOCK_NO_DISTANCE) {
            ai_dock_align_and_approach(docker, docker_point, partner, dockee_point, DOCK_STAGE_CLOSE, nullptr,
                                       frametime);
            ship_set_physics_from_class(docker);
            ai_do_objects_docked_stuff(docker, docker_point, partner, dockee_point);
            // Sound and popups wait until after the link is made, and are skipped if making it
            // changed the submode. The next submode is set either way.
            if (aip->submode == DOCK_SUB_CLOSE) {
                play_dock_sound(SND_DOCK_ATTACH, &docker->pos);
                popup_if_target(docker);
                popup_if_target(partner);
            }
            set_submode(aip, (aip->flags & AI_FLAG_REARMING_OTHER) ? DOCK_SUB_REARMING : DOCK_SUB_DOCKED);
        }
        break;
    }

    case DOCK_SUB_REARMING: {
        if (!partner) {
            break;
        }
        // The close stage runs every frame to keep the support ship at the dock point while it
        // works, and its result doubles as a measure of drift.
        const float d = ai_dock_align_and_approach(docker, docker_point, partner, dockee_point, DOCK_STAGE_CLOSE,
                                                   nullptr, frametime);
        const ai_info *paip = ai_nav_record_of(partner);
        if (partner->phys_info.speed > 25.0f) {
            ai_abort_rearm(docker);
        } else if (d > 5.0f) {
            if (paip && (paip->flags & AI_FLAG_BEING_REARMED)) {
                ai_rearm_link_update(partner, docker, REARM_PAUSED);
            }
            if (d > 2.0f * docker->radius + 2.0f * partner->radius) {
                set_submode(aip, DOCK_SUB_ALIGN);
            }
        } else if (paip && (paip->flags & AI_FLAG_AWAITING_REARM)) {
            ai_rearm_link_update(partner, docker, REARM_STARTED);
        }
        break;
    }

    case DOCK_SUB_DOCKED:
        if (goal) {
            if (partner) {
                mission_log_add_entry(LOG_SHIP_DOCKED, shipp->ship_name, name_of(partner), -1);
            }
            // Only a docking goal ends here. An undocking goal has to stay active until the done
            // step finishes it.
            if (goal->mode == GOAL_DOCK) {
                ai_active_goal_done(aip);
            }
        } else {
            ai_default_behaviour(docker);
        }
        break;

    case DOCK_SUB_UNDOCK_START: {
        const int path = partner ? dock_first_path(partner, dockee_point) : -1;
        if (path >= 0) {
            ai_find_path(docker, OBJ_INDEX(partner), path, 0);
        } else {
            // No path to back off along: clear away from the partner at once.
            aip->path_first = -1;
            aip->path_count = 0;
        }
        play_dock_sound(SND_DOCK_DETACH, &docker->pos);
        set_submode(aip, path >= 0 ? DOCK_SUB_UNDOCK_BACK_OFF : DOCK_SUB_UNDOCK_WITHDRAW);
        break;
    }

    case DOCK_SUB_UNDOCK_BACK_OFF: {
        // The docker waits three seconds after detaching before it starts to back off.
        if (mission_time - aip->submode_start < 3 * F1_0 || !partner) {
            break;
        }
        // This step runs every frame, so the goal's flag makes sure the departure sound is played
        // once for that goal.
        if (goal && !(goal->flags & GOAL_FLAG_BACKOFF_SOUND)) {
            goal->flags |= GOAL_FLAG_BACKOFF_SOUND;
            play_dock_sound(SND_DOCK_DEPART, &docker->pos);
        } else if (!goal) {
            play_dock_sound(SND_DOCK_DEPART, &docker->pos);
        }
        dock_approach ap;
        const float d = ai_dock_align_and_approach(docker, docker_point, partner, dockee_point, DOCK_STAGE_BACK_OFF,
                                                   &ap, frametime);
        const vec3d ref = ap.submodel >= 0 ? ap.dockee_centre : partner->pos;
        // Either reaching the path's last point or getting more than two docker radii away ends
        // the back-off. The distance is taken from the dock centre if the point moves, otherwise
        // from the partner's centre.
        if ((d < 2.0f * ft && d > DOCK_NO_DISTANCE) || vec3d_dist_quick(&docker->pos, &ref) > 2.0f * docker->radius) {
            set_submode(aip, DOCK_SUB_UNDOCK_WITHDRAW);
        }
        break;
    }

    case DOCK_SUB_UNDOCK_WITHDRAW: {
        if (!partner) {
            break;
        }
        // Without a usable path d stays 0, which counts as arrived, so the ships are separated at
        // once.
        float d = 0.0f;
        if (aip->path_first >= 0 && aip->path_count >= 2) {
            d = ai_dock_align_and_approach(docker, docker_point, partner, dockee_point, DOCK_STAGE_WITHDRAW, nullptr,
                                           frametime);
        }
        // Any one of three things ends the withdrawal: the path point is reached, the ships are
        // more than twice their summed radii apart, or the partner moves at about 2 or faster.
        if ((d < 2.0f && d > DOCK_NO_DISTANCE) ||
            vec3d_dist_quick(&docker->pos, &partner->pos) > 2.0f * (docker->radius + partner->radius) ||
            partner->phys_info.speed + 0.005f > 2.0f) {
            const bool support = is_support_ship(docker);
            // Rearming must be ended before the undock below, which resets support_obj and so
            // loses the ship being served.
            if (support && ref_alive(aip->support_obj, aip->support_sig)) {
                ai_rearm_link_update(&obj_array[aip->support_obj], docker, REARM_ENDED);
            }
            // The link may already be gone, in which case the undock call would only warn and do
            // nothing.
            if (dock_check_docked_with(docker, partner)) {
                ai_do_objects_undocked_stuff(docker, partner);
            }
            ship_set_physics_from_class(docker);
            set_submode(aip, DOCK_SUB_UNDOCK_CLEAR);
            if (!support) {
                mission_log_add_entry(LOG_SHIP_UNDOCKED, shipp->ship_name, name_of(partner), -1);
            }
        }
        break;
    }

    case DOCK_SUB_UNDOCK_CLEAR: {
        if (!partner) {
            set_submode(aip, DOCK_SUB_UNDOCK_DONE);
            break;
        }
        // Clearing away needs no dock points, so the zeros only fill the parameters.
        const float d = ai_dock_align_and_approach(docker, 0, partner, 0, DOCK_STAGE_CLEAR, nullptr, frametime);
        // A docker of radius 10 is done within 10 units of the clear point. One already beyond it
        // gets 0 back and passes too.
        if (d < 0.5f * docker->radius + 5.0f && d > DOCK_NO_DISTANCE) {
            set_submode(aip, DOCK_SUB_UNDOCK_DONE);
            // A support ship still marked as rearming at this point never reached a normal end, so
            // the rearming is reported as aborted.
            if (is_support_ship(docker) && (aip->flags & AI_FLAG_REARMING_OTHER)) {
                ai_rearm_link_update(partner, docker, REARM_ABORTED);
            }
        }
        break;
    }

    case DOCK_SUB_UNDOCK_DONE:
        // The mode is cleared before the goal is finished, so that any mode set while finishing it
        // is not overwritten here.
        aip->mode = AI_MODE_NONE;
        if (goal && goal->mode == GOAL_UNDOCK) {
            ai_active_goal_done(aip);
        }
        break;

    default:
        break;
    }
}
