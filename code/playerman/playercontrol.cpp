// The flight step: the player's inputs of one frame become the flight_controls
// record that the physics flies, and the warp-out stages drive the ship.

#include "playerman/playercontrol.h"

#include "ai/ai.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_obj.h"
#include "object/objectdock.h"
#include "physics/physics.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "sound/sound.h"

#include <cmath>

int Debug_infinite_ammo = 0;
int Debug_cmeasures_enabled = 1;

// The last throttle percent taken from the absolute throttle axis; far away
// at start, so the first reading is always taken.
static float last_abs_throttle = 9.0e9f;
// Set while a throttle key or speed matching chose the throttle: the absolute
// axis is then ignored until it moves.
static int throttle_set_by_key = 0;
// The afterburner action was active in the previous frame.
static int afterburner_key_down = 0;
// The joystick's axes, sampled at most every 100 ms.
static int axes_cache[CONTROL_AXIS_COUNT];
// The value -1 stands for "no sample yet": control_read_axes then reads the joystick at once
// instead of waiting for the timer. The level reset puts it back to -1.
static int axes_poll_timestamp = -1;

#define AXES_POLL_MS 100
// The per-frame step of the keyboard turn and pitch ramps.
#define KEY_TURN_STEP 0.125f
// Largest free-look slew: 60 degrees each way.
#define FREE_LOOK_LIMIT 1.0471976f
// Absolute throttle: changes smaller than this (percent) are not taken while a
// key chose the throttle.
#define ABS_THROTTLE_HYSTERESIS 1.5f

// Game sounds of the throttle steps and the refused warp-out.
#define SND_THROTTLE_MAX 13
#define SND_THROTTLE_ZERO 14
#define SND_THROTTLE_UP 15
#define SND_THROTTLE_DOWN 16
#define SND_PLAYER_WARP_FAIL 47
// The countermeasures gauge.
#define HUD_GAUGE_COUNTERMEASURES 29
#define HUD_GAUGE_POPUP_MS 4000

// An index outside the loaded sound table, or a missing table, plays nothing.
static void game_sound(int n)
{
    if (Snds && n >= 0 && n < Num_game_sounds) {
        snd_play(&Snds[n], 0.0f, 1.0f);
    }
}

// Accepts a target of any object type, so a caller that needs a ship must check the type itself.
// Null covers no AI record, an index out of range and a slot whose object is gone.
static object *player_target_object()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return nullptr;
    }
    object *t = &obj_array[Player_ai->target_obj];
    return t->type == OBJ_NONE ? nullptr : t;
}

// ---- Axes ----

void control_read_axes(int readings[5], float frametime)
{
    if (axes_poll_timestamp == -1 || (timestamp_is_set(axes_poll_timestamp) && timestamp_passed(axes_poll_timestamp))) {
        control_axes_read(&axes_cache[AXIS_TURN], &axes_cache[AXIS_PITCH], &axes_cache[AXIS_BANK],
                          &axes_cache[AXIS_ABS_THROTTLE], &axes_cache[AXIS_REL_THROTTLE]);
        axes_poll_timestamp = timestamp(AXES_POLL_MS);
    }
    // The caller gets a copy, so calls between two samples repeat the same joystick values. The
    // mouse is added to the copy and not to the cache; otherwise its motion would pile up until
    // the next sample.
    for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
        readings[a] = axes_cache[a];
    }

    // The frame time is a divisor below, so a zero-length frame must skip the mouse.
    if (mouse_flight && frametime > 0.0f) {
        // Dividing by the frame time turns the distance moved into a speed, so the same hand
        // movement steers alike at different frame rates. At sensitivity 0 and a 0.05 s frame, k
        // is 3.1329 / 0.05 / 0.6, about 104; a move of 10 then adds 1044, or 0.016 of the 65536
        // scale.
        float k = (mouse_sensitivity + 1.77f) * (mouse_sensitivity + 1.77f) / frametime / 0.6f;
        int dx = 0, dy = 0, dz = 0;
        mouse_get_delta(&dx, &dy, &dz);
        if (Joy_axis_invert[AXIS_TURN]) {
            dx = -dx;
        }
        if (Joy_axis_invert[AXIS_PITCH]) {
            dy = -dy;
        }
        if (Joy_axis_invert[AXIS_ABS_THROTTLE]) {
            dz = -dz;
        }
        // The sums are not limited here and may pass 65536. The mouse also depends on the joystick
        // bindings, since read_axes_into skips an axis that has none.
        readings[AXIS_TURN] += static_cast<int>(dx * k);
        readings[AXIS_PITCH] += static_cast<int>(dy * k);
        readings[AXIS_ABS_THROTTLE] += static_cast<int>(dz * k);
    }
}

// ---- Reading the controls ----

void player_read_thrust(flight_controls *ci)
{
    // Opposite keys cancel out. The three fields are overwritten, so a second call in the same
    // frame does not double the thrust.
    ci->forward = control_action_time(FORWARD_THRUST) - control_action_time(REVERSE_THRUST);
    ci->sideways = control_action_time(RIGHT_SLIDE_THRUST) - control_action_time(LEFT_SLIDE_THRUST);
    ci->vertical = control_action_time(UP_SLIDE_THRUST) - control_action_time(DOWN_SLIDE_THRUST);
}

// The keyboard ramp: a reversal or a release starts again from 0.
static void ramp(float *value, float step)
{
    // The value carries over from frame to frame, so a held key builds up: a step of 0.125 reaches
    // 1.0 after eight frames. With no key held it drops to 0, which also discards the joystick's
    // share of the last frame before read_axes_into adds the new reading.
    if (step == 0.0f) {
        *value = 0.0f;
    }
    if ((step > 0.0f && *value < 0.0f) || (step < 0.0f && *value > 0.0f)) {
        *value = 0.0f;
    }
    *value += step;
}

// Eases the free-look angles back to the centre: quickly while they are large, then at a steady
// minimum rate so that the end does not drag.
static void free_look_return(float frametime)
{
    angles *a = &free_look_angles;
    if (a->p == 0.0f && a->h == 0.0f) {
        return;
    }
    float f = 1.0f - 2.0f * frametime;
    // m is the larger of the two steps this frame. Below 1 radian per second, f is recomputed so
    // that the larger angle loses exactly frametime radians. With an angle of 0.2 and a frame of
    // 0.05, m is 0.02 and f becomes 0.75, which gives 0.15. Both angles share f, so the view
    // returns along a straight line.
    float m = std::max(fabsf(2.0f * frametime * a->p), fabsf(2.0f * frametime * a->h));
    if (m < frametime && m > 0.0f) {
        f = 1.0f - frametime * 2.0f * frametime / m;
    }
    // A long frame or a very small angle makes f negative, which would swing the view past the
    // centre to the other side.
    f = std::max(0.0f, f);
    a->p *= f;
    a->h *= f;
    if (fabsf(a->p) < 0.005f && fabsf(a->h) < 0.005f) {
        a->p = 0.0f;
        a->h = 0.0f;
    }
    // The bank angle is not reduced here, yet it still keeps the view marked as slewed.
    if (a->p != 0.0f || a->h != 0.0f || a->b != 0.0f) {
        Viewer_mode |= VM_SLEWED;
    } else {
        Viewer_mode &= ~VM_SLEWED;
    }
}

// The order decides when several actions arrive in one frame: each works on the result of those
// before it, so zero overrides the steps and maximum overrides zero.
static void throttle_steps(flight_controls *ci)
{
    const uint *buttons = Player->buttons;
    // The presets, zero and maximum drop both flags here. The 5 percent steps do not; speed_match
    // drops PLAYER_FLAG_MATCH_SPEED itself when it sees that the throttle has changed.
    const int match_flags = PLAYER_FLAG_MATCH_SPEED | PLAYER_FLAG_AUTO_MATCH;

    const int thirds[2] = {ONE_THIRD_THROTTLE, TWO_THIRDS_THROTTLE};
    const float third_values[2] = {33.3f, 66.6f};
    for (int i = 0; i < 2; i++) {
        if (action_bit_test(buttons, thirds[i])) {
            control_action_mark_used(thirds[i]);
            Player->flags &= ~match_flags;
            if (ci->throttle_percent < third_values[i]) {
                game_sound(SND_THROTTLE_UP);
            } else if (ci->throttle_percent > third_values[i]) {
                game_sound(SND_THROTTLE_DOWN);
            }
            ci->throttle_percent = third_values[i];
            // Without this, read_axes_into would put the absolute axis's value back later in the
            // same frame.
            throttle_set_by_key = 1;
        }
    }
    if (action_bit_test(buttons, PLUS_5_PERCENT_THROTTLE)) {
        control_action_mark_used(PLUS_5_PERCENT_THROTTLE);
        ci->throttle_percent = std::min(100.0f, ci->throttle_percent + 5.0f);
        throttle_set_by_key = 1;
    }
    if (action_bit_test(buttons, MINUS_5_PERCENT_THROTTLE)) {
        control_action_mark_used(MINUS_5_PERCENT_THROTTLE);
        ci->throttle_percent = std::max(0.0f, ci->throttle_percent - 5.0f);
        throttle_set_by_key = 1;
    }
    if (action_bit_test(buttons, ZERO_THROTTLE)) {
        control_action_mark_used(ZERO_THROTTLE);
        Player->flags &= ~match_flags;
        // The sound needs both an open throttle and a ship that is really moving, so repeated
        // presses at rest stay silent.
        if (ci->throttle_percent > 0.0f && player_obj && player_obj->phys_info.fspeed > 0.5f) {
            game_sound(SND_THROTTLE_ZERO);
        }
        ci->throttle_percent = 0.0f;
        throttle_set_by_key = 1;
    }
    if (action_bit_test(buttons, MAX_THROTTLE)) {
        control_action_mark_used(MAX_THROTTLE);
        Player->flags &= ~match_flags;
        if (ci->throttle_percent < 100.0f) {
            game_sound(SND_THROTTLE_MAX);
        }
        ci->throttle_percent = 100.0f;
        throttle_set_by_key = 1;
    }
}

static void speed_match(flight_controls *ci, float t0)
{
    if (!(Player->flags & PLAYER_FLAG_MATCH_SPEED)) {
        return;
    }
    object *target = player_target_object();
    // t0 is the throttle at the start of the frame. Any difference means that the pilot used a
    // throttle key just now, which ends the matching. The exact float comparison works because an
    // untouched throttle is the same copied value.
    if (!target || ci->throttle_percent != t0 || !player_obj) {
        Player->flags &= ~PLAYER_FLAG_MATCH_SPEED;
        return;
    }
    float v = target->phys_info.fspeed;
    // A docked target can show almost no speed of its own, so the speed is taken from the docking
    // code instead.
    if (v < 0.1f && obj_is_docked(target)) {
        v = dock_max_forward_speed(target);
    }
    float d = vec3d_dist(&player_obj->pos, &target->pos);
    if (d < 100.0f) {
        // Close to the target the player flies slower than it, to avoid running into it. The
        // factor is 0.5 at distance 0, 0.75 at 50 and 1.0 at 100, so there is no jump at the
        // border.
        v *= d / 200.0f + 0.5f;
    }
    float top = player_obj->phys_info.max_vel.z;
    if (top > 0.0f) {
        // A target speed of 40 against a top speed of 80 gives 50 percent. A faster target gives
        // more than 100, which read_axes_into limits afterwards.
        ci->throttle_percent = v / top * 100.0f;
        throttle_set_by_key = 1;
    }
}

static void read_axes_into(flight_controls *ci, float frametime)
{
    int r[CONTROL_AXIS_COUNT] = {0, 0, 0, 0, 0};
    if (!game_is_player_dead()) {
        control_read_axes(r, frametime);
    }
    if (Joy_axis_binding[AXIS_TURN] >= 0) {
        // While the modifier is held, the turn axis banks the ship. The sign is reversed because a
        // bank to the right is negative, as with the keys, and readings up to 0.05 are ignored so
        // that a resting stick does not roll the ship.
        if (control_action_active(BANK_WHEN_PRESSED, -1)) {
            float v = r[AXIS_TURN] / 65536.0f;
            if (fabsf(v) > 0.05f) {
                ci->bank -= v;
            }
        } else {
            ci->heading += r[AXIS_TURN] / 65536.0f;
        }
    }
    if (Joy_axis_binding[AXIS_PITCH] >= 0) {
        ci->pitch -= r[AXIS_PITCH] / 65536.0f;
    }
    if (Joy_axis_binding[AXIS_BANK] >= 0) {
        ci->bank -= 1.5f * r[AXIS_BANK] / 65536.0f;
    }
    if (Joy_axis_binding[AXIS_ABS_THROTTLE] >= 0) {
        // The scale overshoots on purpose at both ends: a reading of 0 gives 110, 32768 gives 50
        // and 65536 gives -10. After the limit below, a stick that stops a little short of its end
        // still reaches full or zero throttle.
        float t = (1.0f - (r[AXIS_ABS_THROTTLE] * 1.2f / 65536.0f - 0.1f)) * 100.0f;
        float moved = last_abs_throttle - t;
        // If the axis last gave 50 and a key then chose 100, a drift to 49 is ignored, while a
        // move to 48 takes the throttle back. Once the axis has control, it sets the throttle on
        // each frame.
        if (!throttle_set_by_key || moved < -ABS_THROTTLE_HYSTERESIS || moved > ABS_THROTTLE_HYSTERESIS) {
            ci->throttle_percent = t;
            last_abs_throttle = t;
            throttle_set_by_key = 0;
        }
    }
    // The reading is a rate: full deflection adds 100 percent per second.
    if (Joy_axis_binding[AXIS_REL_THROTTLE] >= 0) {
        ci->throttle_percent += r[AXIS_REL_THROTTLE] / 65536.0f * 100.0f * frametime;
    }
    // This is the common limit for the axes and for speed matching, both of which can leave the
    // range. It must come after them.
    ci->throttle_percent = std::min(100.0f, std::max(0.0f, ci->throttle_percent));
}

// Turns the held key into single start and stop events by comparing it with the previous frame.
static void afterburner_edges(flight_controls *ci)
{
    bool down = control_action_active(AFTERBURNER, -1) != 0;
    if (down && !afterburner_key_down) {
        const ship *shipp = ship_of_object(player_obj);
        bool has_afterburner = shipp && shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes &&
                               (Ship_classes[shipp->ship_class].flags & SCF_AFTERBURNER);
        if (has_afterburner) {
            ci->afterburner_start_flag = 1;
        } else {
            gamesnd_play_fail_sound();
        }
        // Recorded even when the ship has no afterburner, so the fail sound plays once per press
        // and not on every frame. The release then raises the stop flag in that case too.
        afterburner_key_down = 1;
    } else if (!down && afterburner_key_down) {
        ci->afterburner_stop_flag = 1;
        afterburner_key_down = 0;
    }
}

void player_controls_frame(flight_controls *ci, float frametime)
{
    if (!ci || !Player) {
        return;
    }
    // These three values build on the previous frame. Everything else in the record starts afresh,
    // so the fire counts and afterburner flags describe one frame only.
    float pitch = ci->pitch;
    float heading = ci->heading;
    float t0 = ci->throttle_percent;
    *ci = flight_controls();
    ci->pitch = pitch;
    ci->heading = heading;
    ci->throttle_percent = t0;

    bool slewing = false;
    if (control_action_active(VIEW_TRACK_TARGET, -1)) {
        Viewer_mode &= ~VM_SLEWED;
        slewing = true;
    }
    if (control_action_active(VIEW_SLEW, -1)) {
        view_slew_update(&free_look_angles, &free_look_rate, -FREE_LOOK_LIMIT, FREE_LOOK_LIMIT, 1, frametime);
        const angles &a = free_look_angles;
        if (a.p != 0.0f || a.b != 0.0f || a.h != 0.0f) {
            Viewer_mode |= VM_SLEWED;
        } else {
            Viewer_mode &= ~VM_SLEWED;
        }
        slewing = true;
    }

    bool ship_keys = true;
    if (Viewer_mode & VM_EXTERNAL) {
        control_action_mark_used(VIEW_EXTERNAL_ACTION);
        // Unless the camera is locked, the external view takes over the turning keys, and the
        // ship's own are not read. The thrust keys still work.
        if (!(Viewer_mode & VM_CAMERA_LOCKED)) {
            slewing = false;
            ship_keys = false;
        }
        external_camera_controls(frametime);
        player_read_thrust(ci);
    }

    if (!slewing && (Viewer_mode & VM_CHASE)) {
        if (control_action_time(VIEW_CENTER) != 0.0f) {
            chase_camera_distance = 0.0f;
        }
        chase_camera_distance +=
            (control_action_time(VIEW_DIST_INCREASE) - control_action_time(VIEW_DIST_DECREASE)) * 4.0f;
        if (chase_camera_distance < 0.0f) {
            chase_camera_distance = 0.0f;
        }
    }

    if (ship_keys) {
        if (control_action_active(BANK_WHEN_PRESSED, -1)) {
            ci->bank = control_action_time(BANK_LEFT) + control_action_time(YAW_LEFT) -
                       control_action_time(YAW_RIGHT) - control_action_time(BANK_RIGHT);
            // Clears the turn built up so far, so the yaw keys bank the ship without also turning
            // it.
            ci->heading = 0.0f;
        } else {
            float h = (control_action_time(YAW_RIGHT) - control_action_time(YAW_LEFT)) * KEY_TURN_STEP;
            ramp(&ci->heading, h);
            ci->bank = control_action_time(BANK_LEFT) - control_action_time(BANK_RIGHT);
        }
        float p = (control_action_time(PITCH_FORWARD) - control_action_time(PITCH_BACK)) * KEY_TURN_STEP;
        ramp(&ci->pitch, p);
        player_read_thrust(ci);
    }

    if (!slewing) {
        free_look_return(frametime);
    }

    view_direction_keys();

    if (!game_is_player_dead()) {
        throttle_steps(ci);
        // Must follow player_read_thrust, which would otherwise overwrite the full forward thrust.
        if (control_action_active(AFTERBURNER, -1)) {
            ci->forward = 1.0f;
        }
        // Has to run after throttle_steps, whose changes it detects through t0, and before the
        // axes are read, which respect the throttle it sets.
        speed_match(ci, t0);
    }

    if (!game_is_player_dead()) {
        read_axes_into(ci, frametime);

        if (control_action_active(FIRE_PRIMARY, -1)) {
            ci->fire_primary_count++;
        }
        if (control_action_active(FIRE_SECONDARY, -1)) {
            ci->fire_secondary_count++;
            // A client's secondaries are fired by the server: the next
            // own-ship update tells it.
            if (game_is_multiplayer() && !multi_is_server() && local_net_player) {
                local_net_player->oo_client_info_pending |= OOC_FIRE_SECONDARY;
            }
        }
        if (action_bit_test(Player->buttons, LAUNCH_COUNTERMEASURE)) {
            control_action_mark_used(LAUNCH_COUNTERMEASURE);
            ci->countermeasure_count++;
            hud_gauge_popup_start(HUD_GAUGE_COUNTERMEASURES, HUD_GAUGE_POPUP_MS);
        }
        afterburner_edges(ci);
    }

    // The axes were added after the keys, so the rotation has to be cleared here once more;
    // otherwise the stick would turn the ship while it moves the view. This also restarts the key
    // ramps from 0.
    if (slewing || ((Viewer_mode & VM_EXTERNAL) && !(Viewer_mode & VM_CAMERA_LOCKED))) {
        ci->heading = 0.0f;
        ci->pitch = 0.0f;
        ci->bank = 0.0f;
    }
}

// ---- The flight step ----

static void warp_out_drive(object *objp, flight_controls *ci, float frametime)
{
    *ci = flight_controls();
    // The record is already cleared at this point, so a missing ship or a dead player flies with
    // no input.
    ship *shipp = ship_of_object(objp);
    if (!shipp || game_is_player_dead()) {
        return;
    }
    warpout_elapsed += frametime;
    float s = ship_get_warpout_speed(objp);
    if (s <= 0.0f) {
        // No warp speed to reach: nothing to drive toward.
        return;
    }
    float *top = &objp->phys_info.max_vel.z;
    float speed = objp->phys_info.fspeed;
    // A forced warp-out is tested first and so ignores broken or disabled warp drives. With s at
    // 100 the top speed becomes 200: the thrust is 1.0 at rest and falls to 0.5 at speed 100,
    // which is just enough to hold s.
    if (warpout_forced) {
        *top = 2.0f * s;
        ci->forward = (std::max(0.0f, s - speed) + s) / (2.0f * s);
    } else if (shipp->flags & (SHIP_WARP_BROKEN | SHIP_WARP_NEVER)) {
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", XSTR("Cannot warp out at this time.", 81));
        game_sound(SND_PLAYER_WARP_FAIL);
        gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_STOP);
    } else {
        // This writes to the ship's own physics record. A ship too slow for the warp speed gets a
        // little headroom: with s at 100 and a limit of 60, the limit becomes 105 and the thrust
        // settles at 100 / 105. It is above 1 while the ship is still slow.
        if (*top < s) {
            *top = s + 5.0f;
        }
        ci->forward = (std::max(0.0f, s - speed) + s) / *top;
    }
    // Stage 1 ends after more than 3 seconds and within 5 percent of the warp speed: for s at 100,
    // between 95 and 105.
    if (Player->control_mode == 1 && warpout_elapsed > 3.0f && fabsf(speed - s) / s < 0.05f) {
        gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_DONE_STAGE1);
    }
}

// Runs one frame of flight, whether or not a warp-out is under way: control mode 0 takes the
// pilot's inputs, modes 1 to 3 the warp-out drive, and other modes keep the record as it was. The
// record then goes to the physics.
void player_warp_out_request(object *objp, float frametime)
{
    if (!objp || !Player) {
        return;
    }
    flight_controls *ci = &Player->controls;
    switch (Player->control_mode) {
    case 0:
        player_controls_frame(ci, frametime);
        break;
    case 1:
    case 2:
    case 3:
        warp_out_drive(objp, ci, frametime);
        break;
    default:
        break;
    }

    if (objp->type == OBJ_SHIP) {
        const ship *shipp = ship_of_object(objp);
        // The inputs have been read by now, but a ship flown by the AI or already dying must not
        // be steered by them.
        if (player_ai_controlled || !shipp || (shipp->flags & SHIP_DYING)) {
            return;
        }
        // Engine wash buffets the ship: its turn axis, full strength at an
        // intensity of 1, is scaled down to a nudge the pilot can fly out of.
        vec3d wash;
        const vec3d *wash_rot = nullptr;
        // Wash is left out during the warp-out stages, so it cannot push the ship off its course.
        if (shipp->wash_intensity > 0.0f && (Player->control_mode < 1 || Player->control_mode > 3)) {
            const float scale = shipp->wash_intensity >= 1.0f ? 0.3f : 0.3f * shipp->wash_intensity;
            // Scaling works on a local copy, which leaves the vector behind the returned pointer
            // unchanged. An intensity of 0.5 gives a scale of 0.15, and values above 1 stay at
            // 0.3.
            wash = *shipfx_wash_turn_axis(shipp);
            vec3d_scale(&wash, scale);
            wash_rot = &wash;
        }
        physics_read_flying_controls(&objp->orient, &objp->phys_info, ci, frametime, wash_rot);
    } else if (objp->type == OBJ_OBSERVER) {
        physics_read_flying_controls(&objp->orient, &objp->phys_info, ci, frametime, nullptr);
    }
}

void player_toggle_speed_match(const char *no_target_text, const char *off_text, const char *on_text)
{
    if (!Player) {
        return;
    }
    if (game_is_multiplayer() && (multi_is_observer() || (player_obj && player_obj->type == OBJ_OBSERVER))) {
        return;
    }
    auto show = [](const char *text) {
        if (text && *text) {
            hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", text);
        }
    };
    object *target = player_target_object();
    if (!target) {
        show(no_target_text);
        return;
    }
    if (target->type != OBJ_SHIP) {
        return;
    }
    // Tested before the target's movement, so matching can be switched off even when the target
    // has stopped.
    if (Player->flags & PLAYER_FLAG_MATCH_SPEED) {
        Player->flags &= ~PLAYER_FLAG_MATCH_SPEED;
        show(off_text);
        return;
    }
    // Uses the same docking fallback as speed_match, so a ship carried by its docked partner
    // counts as moving.
    bool moving = target->phys_info.fspeed > 0.1f ||
                  (obj_is_docked(target) && dock_max_forward_speed(target) > 0.1f);
    if (!moving) {
        return;
    }
    // Only the flag is set here; speed_match changes the throttle when the next frame's controls
    // are read.
    Player->flags |= PLAYER_FLAG_MATCH_SPEED;
    show(on_text);
}

// ---- Level start ----

void player_controls_level_reset()
{
    if (Player) {
        Player->controls = flight_controls();
    }
    free_look_angles = {0.0f, 0.0f, 0.0f};
    external_camera_angles = {0.0f, 0.0f, 0.0f};
    external_camera_distance = 0.0f;
    Viewer_mode = 0;
    // The old mission's objects are no longer valid. Until these pointers are set again, the
    // target lookups return null. Player itself stays, since it outlives the mission.
    player_obj = nullptr;
    Player_ship = nullptr;
    Player_ai = nullptr;
    player_ai_controlled = 0;
    axes_poll_timestamp = -1;
    afterburner_key_down = 0;

    if (Player) {
        player *pl = Player;
        // Rebuilding the flags from the saved ones drops those that belong to a single mission,
        // such as speed matching, unless they were saved.
        pl->flags = pl->saved_flags | PLAYER_FLAG_IN_USE;
        pl->ai_target_objnum = 0;
        pl->ai_attack_weight = 0.0f;
        pl->ai_target_signature = 0;
        pl->ai_last_order_timestamp = 0;
        pl->control_mode = 0;
        // The friendly-fire account is the mission's: its decay counts from
        // the last hit's mission time, which a new mission's clock would
        // put in the future, so an old account would never fall back.
        pl->friendly_fire_hit_count = 0;
        pl->friendly_fire_last_hit = 0;
        pl->friendly_fire_recent = 0.0f;
        pl->friendly_fire_total = 0.0f;
        pl->friendly_fire_warning_time = 0;
        // The ship code's radio pacing: timers "at once", counts cleared.
        pl->check6_test_timestamp = 1;
        pl->check6_next_timestamp = 1;
        pl->check6_count = 0;
        pl->repair_sound = -1;
        // The handle is forgotten, not stopped, so a scan sound still playing must be ended with
        // player_stop_scan_sound first. The value -1 lets player_start_scan_sound begin a new one.
        pl->scan_sound = -1;
        pl->praise_count = 0;
        pl->praise_delay_timestamp = 1;
        pl->praise_pending_timestamp = 0;
        pl->ask_help_count = 0;
        pl->ask_help_timestamp = 1;
        pl->wingman_death_msg_count = 0;
        pl->wingman_death_msg_timestamp = 1;
        pl->chatter_timestamp = 1;
        // A half-finished scan would otherwise count toward the first ship inspected in the new
        // mission.
        pl->cargo_inspect_time = 0;
        pl->target_is_dying = -1;
        pl->target_screen_x = -1;
        pl->target_screen_y = -1;
        pl->lock_in_cone = -1;
        pl->lock_subsys = nullptr;
        pl->lock_subsys_parent = -1;
        pl->lock_on_centre = 0;
        pl->killer_objtype = -1;
        pl->killer_weapon_index = -1;
        pl->killer_parent_name[0] = '\0';
        pl->death_message[0] = '\0';
    }
    player_all_alone_level_reset();
}
