// The player's views: the free-look and external-camera slews, the look
// directions of the hat with their names, and the local player's eye as a
// multiplayer client reports it.
//
// The eye used for rendering is computed by the game frame from the same
// state (Viewer_mode and the angles and distances below).

#include "playerman/playercontrol.h"
#include "playerman/playercontrol_internal.h"

#include "ai/ai.h"
#include "camera/camera.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "hud/hudmessage.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "observer/observer.h"
#include "ship/ship.h"

angles free_look_angles = {0.0f, 0.0f, 0.0f};
angles free_look_rate = {0.0f, 0.0f, 0.0f};
angles external_camera_angles = {0.0f, 0.0f, 0.0f};
angles external_camera_rate = {0.0f, 0.0f, 0.0f};
float external_camera_distance = 0.0f;
float chase_camera_distance = 0.0f;
float camera_speed = 1.0f;

CONSOLE_COMMAND(camera_speed, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT);
        camera_speed = (console_arg_type & CONSOLE_ARG_INT) ? (float)console_arg_int : console_arg_float;
    }
}

// A key-held turn reaches the full rate of 1 radian per second in 16 frames.
#define VIEW_SLEW_STEP_DIVISOR 16.0f
// The external camera moves its extra distance 4 units per held second.
#define EXTERNAL_CAMERA_ZOOM_RATE 4.0f
// The look-direction name stays while the direction is held: it is shown
// anew every frame for a moment.
#define VIEW_DIRECTION_NAME_SECONDS 0.01f
// The dead camera backs away from the wreck to this distance.
#define DEAD_CAMERA_DISTANCE 50.0f
#define DEAD_CAMERA_BACKOFF_RATE 16.0f

static float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A zero step stops the rate at once; otherwise the step accumulates.
static void slew_rate_step(float *rate, float step)
{
    if (step == 0.0f) {
        *rate = 0.0f;
    } else {
        *rate += step;
    }
}

void view_slew_update(angles *view, angles *rate, float min, float max, int free_look, float frametime)
{
    if (!view || !rate) {
        return;
    }
    const bool external = (Viewer_mode & VM_EXTERNAL) != 0;
    if (!free_look && external && (Viewer_mode & VM_CAMERA_LOCKED)) {
        // The locked camera follows the ship: the turn keys fly the ship.
        return;
    }
    const float left = control_action_time(YAW_LEFT);
    const float right = control_action_time(YAW_RIGHT);
    // Around the ship the camera moves the other way to the view it gives.
    const float turn = external ? (left - right) : (right - left);
    slew_rate_step(&rate->h, turn / VIEW_SLEW_STEP_DIVISOR);

    const float pitch = control_action_time(PITCH_FORWARD) - control_action_time(PITCH_BACK);
    slew_rate_step(&rate->p, pitch / VIEW_SLEW_STEP_DIVISOR);
    rate->b = 0.0f;

    int r[CONTROL_AXIS_COUNT] = {0, 0, 0, 0, 0};
    control_read_axes(r, frametime);
    const float axis_turn = r[AXIS_TURN] / 65536.0f;
    rate->h += external ? -axis_turn : axis_turn;
    rate->p -= r[AXIS_PITCH] / 65536.0f;
    rate->h = clampf(rate->h, -1.0f, 1.0f);
    rate->p = clampf(rate->p, -1.0f, 1.0f);

    // Slowed time must not slow the look around, nor the external camera.
    const float t = (time_compression < F1_0 || external) ? flRealframetime : frametime;
    view->p += rate->p * t;
    view->b += rate->b * t;
    view->h += rate->h * t;

    view->p = clampf(view->p, min, max);
    view->h = clampf(view->h, min, max);
}

static float wrap_angle(float a)
{
    if (a > VM_PI) {
        a -= VM_TWO_PI;
    } else if (a < -VM_PI) {
        a += VM_TWO_PI;
    }
    return a;
}

void external_camera_controls(float frametime)
{
    view_slew_update(&external_camera_angles, &external_camera_rate, -VM_TWO_PI, VM_TWO_PI, 0, frametime);

    if (control_action_time(VIEW_CENTER) != 0.0f) {
        external_camera_angles.p = 0.0f;
        external_camera_angles.h = 0.0f;
        external_camera_distance = 0.0f;
    }

    external_camera_distance +=
        (control_action_time(VIEW_DIST_INCREASE) - control_action_time(VIEW_DIST_DECREASE)) * EXTERNAL_CAMERA_ZOOM_RATE *
        camera_speed;
    if (external_camera_distance < 0.0f) {
        external_camera_distance = 0.0f;
    }

    external_camera_angles.p = wrap_angle(external_camera_angles.p);
    external_camera_angles.h = wrap_angle(external_camera_angles.h);
}

void view_direction_keys()
{
    Viewer_mode &= ~VM_LOOK_DIRECTIONS;
    // The first held direction wins, in this order.
    static const int looks[4][2] = {
        {PADLOCK_UP, VM_LOOK_UP},
        {PADLOCK_DOWN, VM_LOOK_REAR},
        {PADLOCK_RIGHT, VM_LOOK_RIGHT},
        {PADLOCK_LEFT, VM_LOOK_LEFT},
    };
    for (const auto &look : looks) {
        if (control_action_active(look[0], -1)) {
            Viewer_mode |= look[1];
            return;
        }
    }
}

void viewer_mode_adjust_orientation(matrix *orient)
{
    if (!orient) {
        return;
    }
    const vec3d r = orient->rvec;
    const vec3d u = orient->uvec;
    const vec3d f = orient->fvec;
    auto neg = [](const vec3d &v) { return vec3d{-v.x, -v.y, -v.z}; };
    if (Viewer_mode & VM_LOOK_UP) {
        orient->fvec = u;
        orient->uvec = neg(f);
        orient->rvec = r;
    } else if (Viewer_mode & VM_LOOK_REAR) {
        orient->fvec = neg(f);
        orient->uvec = u;
        orient->rvec = neg(r);
    } else if (Viewer_mode & VM_LOOK_LEFT) {
        orient->fvec = neg(r);
        orient->uvec = u;
        orient->rvec = f;
    } else if (Viewer_mode & VM_LOOK_RIGHT) {
        orient->fvec = r;
        orient->uvec = u;
        orient->rvec = neg(f);
    }
}

void view_direction_name_show()
{
    if (Viewer_mode & (VM_EXTERNAL | VM_SLEWED | VM_CHASE)) {
        return;
    }
    const char *name = nullptr;
    if (Viewer_mode & VM_LOOK_UP) {
        name = XSTR("top view", 101);
    } else if (Viewer_mode & VM_LOOK_REAR) {
        name = XSTR("rear view", 102);
    } else if (Viewer_mode & VM_LOOK_LEFT) {
        name = XSTR("left view", 103);
    } else if (Viewer_mode & VM_LOOK_RIGHT) {
        name = XSTR("right view", 104);
    }
    if (name) {
        hud_set_timed_text(VIEW_DIRECTION_NAME_SECONDS, "%s", name);
    }
}

// ---- The eye a multiplayer client reports ----

// orient looks from eye toward target; unchanged when the two coincide.
static void eye_look_at(matrix *orient, const vec3d *eye, const vec3d *target, const vec3d *up)
{
    vec3d dir;
    vec3d_sub(&dir, target, eye);
    if (vec3d_mag_squared(&dir) < 1e-12f) {
        return;
    }
    vec3d_normalize(&dir);
    matrix_from_vectors(orient, &dir, up, nullptr);
}

static object *view_target_object()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return nullptr;
    }
    object *t = &obj_array[Player_ai->target_obj];
    return t->type == OBJ_NONE ? nullptr : t;
}

static void dead_eye(vec3d *pos, matrix *orient, object *target)
{
    if (target) {
        if ((Viewer_mode & VM_OTHER_SHIP) && target->type == OBJ_SHIP) {
            ship_get_eye(pos, orient, target);
        } else {
            *pos = player_obj->pos;
        }
        eye_look_at(orient, pos, &target->pos, nullptr);
        return;
    }

    const float ft = flFrametime;
    vec3d dir;
    float d = vec3d_normalized_dir(&dir, &Death_camera.pos, &player_obj->pos);
    if (d <= 0.0f) {
        // The camera sits on the wreck: back away behind it.
        dir = player_obj->orient.fvec;
        vec3d_scale(&dir, -1.0f);
    }
    if (d < DEAD_CAMERA_DISTANCE) {
        d += DEAD_CAMERA_BACKOFF_RATE * ft;
    }
    vec3d_scale_add(&Death_camera.pos, &player_obj->pos, &dir, d);
    if (game_is_player_blown_up()) {
        vec3d_add_scaled(&player_obj->pos, &Dead_player_velocity, ft);
    }
    *pos = Death_camera.pos;
    eye_look_at(orient, pos, &player_obj->pos, nullptr);
}

void player_view_eye(vec3d *pos, matrix *orient)
{
    if (!pos || !orient || !player_obj) {
        return;
    }
    if (game_is_standalone() || !game_is_in_mission()) {
        return;
    }
    object *target = view_target_object();

    if (game_is_player_dead()) {
        dead_eye(pos, orient, target);
        return;
    }

    object *viewed = ((Viewer_mode & VM_OTHER_SHIP) && target) ? target : player_obj;
    if ((Viewer_mode & VM_FREECAMERA) && current_camera) {
        *pos = current_camera->pos;
        *orient = current_camera->orient;
        viewer_obj = nullptr;
        return;
    }

    const float radius = viewed->radius;
    if (Viewer_mode & VM_EXTERNAL) {
        matrix turn;
        matrix_from_angles(&turn, &external_camera_angles);
        matrix around;
        matrix_multiply(&around, &viewed->orient, &turn);
        vec3d_scale_add(pos, &viewed->pos, &around.fvec, 2.0f * radius + external_camera_distance);
        *orient = viewed->orient;
        eye_look_at(orient, pos, &viewed->pos, &viewed->orient.uvec);
        ship_eye_apply_view_angles(orient, &free_look_angles);
    } else if (Viewer_mode & VM_CHASE) {
        vec3d dir = viewed->orient.fvec;
        if (viewed->phys_info.speed >= 0.1f) {
            vec3d_copy_normalize(&dir, &viewed->phys_info.vel);
        }
        vec3d_scale_add(pos, &viewed->pos, &dir, -3.0f * radius - chase_camera_distance);
        vec3d_add_scaled(pos, &viewed->orient.uvec, 0.75f * radius);
        // A touch of right keeps the up vector usable when it lines up with
        // the line of sight.
        vec3d up = viewed->orient.uvec;
        vec3d_add_scaled(&up, &viewed->orient.rvec, 0.00001f);
        *orient = viewed->orient;
        eye_look_at(orient, pos, &viewed->pos, &up);
        ship_eye_apply_view_angles(orient, &free_look_angles);
    } else if (Viewer_mode & VM_WARP_CHASE) {
        *pos = Warp_camera.pos;
        const ship *shipp = ship_of_object(player_obj);
        const vec3d *watched = shipp ? &shipp->warp_effect_pos : &player_obj->pos;
        *orient = player_obj->orient;
        eye_look_at(orient, pos, watched, &player_obj->orient.uvec);
    } else if (viewed->type == OBJ_OBSERVER) {
        observer_get_eye(pos, orient, viewed);
    } else {
        ship_get_eye(pos, orient, viewed);
    }
}
