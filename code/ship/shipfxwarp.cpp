// Warp-in and warp-out of ships: the warp times, distances and effect
// radii, the effect fireball (Default style) or animation (the other style),
// the stages a ship goes through and the removal of a departing docked
// group.

#include "ship/shipfx.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "demo/demo.h"
#include "fireball/fireballs.h"
#include "gamesequence/gamesequence.h"
#include "hud/hudmessage.h"
#include "io/timer.h"
#include "math/fvi.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/objectdock.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <math.h>

// Seconds the Default warp-in effect opens before the ship comes through.
#define WARP_IN_OPEN_MS 2000
// The player leaves at most this fast, and at most at this share of the
// ship's top forward speed.
#define PLAYER_WARP_OUT_MAX_SPEED 65.0f
// A top speed of 60 gives 48; a top speed of 100 gives 80, which is then held to 65.
#define PLAYER_WARP_OUT_SPEED_SHARE 0.8f
// Used for the warp time when the player's class names no speed of its own.
#define DEFAULT_PLAYER_WARP_OUT_SPEED 40.0f
// A special-warp device takes ships at most this far off its facing (cosine).
#define SPECIAL_WARP_FACING_BIG 0.866f
// About 45 degrees; the figure for big ships is about 30 degrees, so they must line up better.
#define SPECIAL_WARP_FACING_SMALL 0.707f

// Null for a null ship or a class number outside the table. The entry points test this result
// before their helpers index Ship_classes directly.
static const ship_class_info *warp_class(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return nullptr;
    }
    return &Ship_classes[shipp->ship_class];
}

static bool is_docked(const object *objp)
{
    return dock_get_first_docked_object(objp) != nullptr;
}

// A distance over a time, 0 when the time is none (a model of length 0, a
// class time that rounds to nothing).
static float warp_speed(float distance, float time)
{
    return time > 0.0f ? distance / time : 0.0f;
}

// The distance a ship covers while it passes through the effect: its own length, or twice the
// radius for an object that is not a ship.
float shipfx_get_warp_distance(const object *objp)
{
    if (!objp) {
        return 0.0f;
    }
    const ship *shipp = ship_of_object(objp);
    if (shipp) {
        return ship_get_length(shipp);
    }
    return 2.0f * objp->radius;
}

// Seconds the passage takes. A class time in milliseconds wins over a class speed, then comes the
// player's speed (warp-out only), and last an estimate from the radius.
float shipfx_get_warp_time(const object *objp, int direction)
{
    if (!objp) {
        return 0.0f;
    }
    const ship *shipp = ship_of_object(objp);
    const ship_class_info *sip = warp_class(shipp);
    if (sip) {
        if (direction == WD_WARP_IN) {
            if (sip->warpin_time > 0) {
                return (float)sip->warpin_time / 1000.0f;
            }
            if (sip->warpin_speed != 0.0f) {
                return shipfx_get_warp_distance(objp) / sip->warpin_speed;
            }
        } else {
            if (sip->warpout_time > 0) {
                return (float)sip->warpout_time / 1000.0f;
            }
            if (sip->warpout_speed != 0.0f) {
                return shipfx_get_warp_distance(objp) / sip->warpout_speed;
            }
            if (objp == player_obj) {
                const float speed =
                    sip->player_warpout_speed != 0.0f ? sip->player_warpout_speed : DEFAULT_PLAYER_WARP_OUT_SPEED;
                return shipfx_get_warp_distance(objp) / speed;
            }
        }
    }
    // The estimate runs from 1.5 s at radius 15 or less to 7 s at 1390 or more. Radius 702.5 gives
    // f = 0.5 and so 4.25 s.
    float f = (objp->radius - 15.0f) / 1375.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return 1.5f + 5.5f * f;
}

float shipfx_warp_effect_radius(const object *objp, int direction)
{
    if (!objp) {
        return 0.0f;
    }
    // A docked group is measured as a whole, before the class radius is looked at, so that figure
    // does not apply while the ship is docked.
    if (is_docked(objp)) {
        return 3.0f * dock_group_radius_across_axis(const_cast<object *>(objp), DOCK_AXIS_FORWARD);
    }
    const ship *shipp = ship_of_object(objp);
    const ship_class_info *sip = warp_class(shipp);
    if (sip) {
        const float r = direction == WD_WARP_IN ? sip->warpin_radius : sip->warpout_radius;
        if (r > 0.0f) {
            return r;
        }
    }
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    if (!pm) {
        return objp->radius;
    }
    // Only width and height count, since the ship goes through nose first. A box 20 wide and 10
    // high gives a radius of 30.
    const float w = pm->box_max.x - pm->box_min.x;
    const float h = pm->box_max.y - pm->box_min.y;
    return 3.0f * 0.5f * (w > h ? w : h);
}

// One warp distance per warp time: a ship 300 long with a warp time of 3 s leaves at 100 units a
// second.
float ship_get_warpout_speed(const object *objp)
{
    return warp_speed(shipfx_get_warp_distance(objp), shipfx_get_warp_time(objp, WD_WARP_OUT));
}

// The special-warp device a ship names, or null (the name is then
// forgotten): it must be a ship of a jump-portal class.
static object *special_warp_device(ship *shipp)
{
    // A failed lookup also clears the number stored in the ship, so later calls go straight to the
    // plain case.
    const int objnum = shipp->special_warp_objnum;
    if (objnum >= 0 && objnum < MAX_OBJECTS) {
        object *dev = &obj_array[objnum];
        const ship_class_info *dsip = warp_class(ship_of_object(dev));
        if (dsip && (dsip->flags & SCF_AMBRITH)) {
            return dev;
        }
    }
    shipp->special_warp_objnum = -1;
    return nullptr;
}

// The ship arrives without an effect: it is simply there.
static void warp_in_without_effect(object *objp, ship *shipp)
{
    // Also ends a normal arrival: shipfx_warp_in_step calls this when the ship is through, so both
    // flags must be cleared here.
    shipp->flags &= ~SHIP_ARRIVING;
    objp->phys_info.flags &= ~PF_WARP_IN;
}

// Loads a warp animation into the ship's animation fields; false when it is
// missing or has no frame rate (the caller goes on as for a failed effect).
static bool warp_load_animation(ship *shipp, const char *name)
{
    int frames = 0;
    int fps = 0;
    // An empty name never reaches the loader and counts as missing. On failure the fields are
    // reset, so a bitmap from an earlier warp is not taken for this one.
    const int bitmap = name[0] ? bm_load_animation(name, &frames, &fps, 1, CF_TYPE_ANY) : -1;
    if (bitmap < 0 || fps <= 0 || frames <= 0) {
        shipp->warp_anim_bitmap = -1;
        shipp->warp_anim_nframes = 0;
        return false;
    }
    shipp->warp_anim_bitmap = bitmap;
    shipp->warp_anim_nframes = frames;
    return true;
}

// Milliseconds the ship's loaded warp animation plays; 0 when it has no
// frame rate (or is no longer loaded).
static int warp_anim_length_ms(const ship *shipp)
{
    int frames = 0;
    int fps = 0;
    if (bm_get_info(shipp->warp_anim_bitmap, nullptr, nullptr, nullptr, &frames, &fps) < 0 || fps <= 0) {
        return 0;
    }
    // 45 frames at 15 frames a second play for 3000 ms.
    return (int)((float)frames / (float)fps * 1000.0f);
}

// Places the effect and starts the clock; the ship is moved later by shipfx_warp_in_step. If the
// effect cannot be made, the ship arrives at once instead of waiting for something that will not
// open.
void shipfx_start_warp_in(object *objp)
{
    ship *shipp = ship_of_object(objp);
    const ship_class_info *sip = warp_class(shipp);
    // A ship that is already arriving is left alone, so a second call cannot restart its effect or
    // its timers.
    if (!sip || (shipp->flags & SHIP_ARRIVING)) {
        return;
    }
    if (game_is_demo_recording()) {
        demo_write_warp_in(objp->signature, (int)shipp->flags);
    }
    // The rest of a docked group arrives with the ship that leads its warp.
    if (is_docked(objp) && !(shipp->flags & SHIP_DOCK_LEADER)) {
        return;
    }
    if (shipp->flags & SHIP_NO_ARRIVAL_WARP) {
        warp_in_without_effect(objp, shipp);
        return;
    }

    object *device = special_warp_device(shipp);
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    // With a device the effect lies ahead by the model's reach behind its origin: box_min.z of -40
    // puts it 40 in front. Otherwise the radius is used.
    const float offset = device ? (pm ? -pm->box_min.z : 0.0f) : objp->radius;
    shipp->warp_effect_pos = objp->pos;
    vec3d_add_scaled(&shipp->warp_effect_pos, &objp->orient.fvec, offset);
    // The 4 s cover the 2 s the effect opens before the ship moves and 2 s after it is through. A
    // warp time of 3 s gives 7 s in all.
    const float lifetime = shipfx_get_warp_time(objp, WD_WARP_IN) + 4.0f;

    if (sip->warpin_type == WT_DEFAULT) {
        float size = shipfx_warp_effect_radius(objp, WD_WARP_IN);
        int fireball;
        if (!device) {
            fireball = fireball_create(&shipp->warp_effect_pos, FIREBALL_WARP, OBJ_INDEX(objp), size, 0, nullptr,
                                       lifetime, shipp->ship_class);
        } else {
            // Keeps the effect inside the device: for a device of radius 100 it is at most 80.
            if (size > 0.8f * device->radius) {
                size = 0.8f * device->radius;
            }
            matrix orient = device->orient;
            const float dz = device->orient.fvec.z;
            const float sz = objp->orient.fvec.z;
            if ((dz < 0.0f && sz > 0.0f) || (dz > 0.0f && sz < 0.0f)) {
                orient.uvec.y = -orient.uvec.y;
                orient.fvec.z = -orient.fvec.z;
            }
            fireball = fireball_create(&shipp->warp_effect_pos, FIREBALL_AMBRITH_WARP, OBJ_INDEX(device), size, 0,
                                       nullptr, lifetime, shipp->ship_class, &orient);
        }
        if (fireball < 0) {
            warp_in_without_effect(objp, shipp);
            return;
        }
        shipp->warp_effect_normal = obj_array[fireball].orient.fvec;
    } else if (sip->warpin_type == WT_SWEEPER) {
        // The animation is loaded once and kept in the ship; a bitmap already there is used again.
        if (shipp->warp_anim_bitmap < 0 && !warp_load_animation(shipp, sip->warpin_anim)) {
            warp_in_without_effect(objp, shipp);
            return;
        }
        if (warp_anim_length_ms(shipp) <= 0) {
            warp_in_without_effect(objp, shipp);
            return;
        }
        shipp->warp_effect_normal = objp->orient.fvec;
    } else {
        warp_in_without_effect(objp, shipp);
        return;
    }

    // A device may face either way, so its normal is turned to point along the ship's heading.
    if (device && vec3d_dot(&shipp->warp_effect_normal, &objp->orient.fvec) < 0.0f) {
        vec3d_scale(&shipp->warp_effect_normal, -1.0f);
    }
    // In the Default style warp_end_time first marks the end of the opening and is set anew when
    // the ship starts to move.
    if (sip->warpin_type == WT_DEFAULT) {
        shipp->warp_end_time = timestamp(WARP_IN_OPEN_MS);
    } else {
        shipp->warp_start_time = timestamp_now();
        shipp->warp_end_time = timestamp(warp_anim_length_ms(shipp));
    }
    shipp->flags |= SHIP_ARRIVING_STAGE_1;
}

void shipfx_warp_in_step(object *objp)
{
    ship *shipp = ship_of_object(objp);
    const ship_class_info *sip = warp_class(shipp);
    if (!sip || (shipp->flags & SHIP_DYING)) {
        return;
    }
    // Two timed stages: in stage 1 the ship waits for the effect to open, in stage 2 it moves
    // through. The else keeps both changes from happening in one call.
    if (sip->warpin_type == WT_DEFAULT) {
        if ((shipp->flags & SHIP_ARRIVING_STAGE_1) && timestamp_passed(shipp->warp_end_time)) {
            // Through the opened effect at warp speed, whatever the controls.
            objp->phys_info.flags |= PF_WARP_IN;
            shipp->flags = (shipp->flags & ~SHIP_ARRIVING_STAGE_1) | SHIP_ARRIVING_STAGE_2;
            const float time = shipfx_get_warp_time(objp, WD_WARP_IN);
            const float speed = warp_speed(shipfx_get_warp_distance(objp), time);
            // The speed covers one warp distance in the warp time. The current, desired and ramp
            // velocities are set together so that they agree; vel is in world axes, while the ramp
            // velocity has only the ship's forward part.
            vec3d_copy_scale(&objp->phys_info.vel, &objp->orient.fvec, speed);
            objp->phys_info.desired_vel = objp->phys_info.vel;
            objp->phys_info.prev_ramp_vel = {0.0f, 0.0f, speed};
            objp->phys_info.forward_thrust = 0.0f;
            shipp->warp_end_time = timestamp((int)(time * 1000.0f));
        } else if ((shipp->flags & SHIP_ARRIVING_STAGE_2) && timestamp_passed(shipp->warp_end_time)) {
            warp_in_without_effect(objp, shipp);
            // The biggest ships bleed their warp speed off slowly.
            if (sip->flags & SCF_SUPERCAP) {
                // Set after the arrival flags are cleared, so the ship counts as arrived while it
                // is still slowing down.
                objp->phys_info.flags |= PF_ARRIVING;
            }
        }
        return;
    }
    // The other style ends by the class warp-in time counted from the start, not by the length of
    // the animation. A sum of 0 is taken as no stamp.
    const int done = shipp->warp_start_time + sip->warpin_time;
    if (done != 0 && timestamp_passed(done)) {
        warp_in_without_effect(objp, shipp);
    }
}

// ------------------------------------------------------------ warp-out

static void depart_visit(object *objp, dock_walk_info *)
{
    shipfx_depart_object(objp);
}

// Called for each member of a docked group. The player's object is not marked dead here; the
// debriefing event is posted instead. Other objects are marked, and ships are also reported as
// departed.
void shipfx_depart_object(object *objp)
{
    if (!objp) {
        return;
    }
    if (objp == player_obj) {
        gameseq_post_event(GS_EVENT_DEBRIEF);
        return;
    }
    objp->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    if (objp->type == OBJ_SHIP) {
        ship_departed(objp->instance);
    }
}

// The whole docked group of the ship leaves at once.
static void depart_group(object *objp)
{
    dock_walk_info info{};
    dock_evaluate_tree(objp, &info, depart_visit);
}

// The special geometry when it applies (-1 otherwise).
static int special_warp_out_geometry(object *objp, ship *shipp, float *speed, float *time, vec3d *pos)
{
    // In multiplayer the device is not used, and this return comes before the lookup that could
    // clear its number.
    if (game_is_multiplayer()) {
        return -1;
    }
    object *device = special_warp_device(shipp);
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!device || !pm) {
        return -1;
    }
    vec3d start = objp->pos;
    vec3d_add_to(&start, &pm->autocentre);
    vec3d normal = device->orient.fvec;
    vec3d to_device;
    vec3d_sub(&to_device, &device->pos, &start);
    // Turn the device's normal towards the ship's side. Both the plane test and the facing test
    // below count on that.
    if (vec3d_dot(&to_device, &normal) > 0.0f) {
        vec3d_scale(&normal, -1.0f);
    }
    vec3d hit;
    const float t = ray_plane_intersect(&hit, &device->pos, &normal, &start, &objp->orient.fvec, 0.0f);
    // The distance is shortened by the model's reach behind its origin: t = 300 with box_min.z =
    // -100 leaves 200. Below 0 the device is refused.
    const float d = t + pm->box_min.z;
    if (d < 0.0f) {
        return -1;
    }
    const uint flags = Ship_classes[shipp->ship_class].flags;
    const float threshold = (flags & SCF_BIG_SHIP) ? SPECIAL_WARP_FACING_BIG : SPECIAL_WARP_FACING_SMALL;
    // The normal points back at the ship, so the dot product is negated: flying straight in gives
    // 1, and 40 degrees off gives 0.766, enough for a small ship but not for a big one.
    if (-vec3d_dot(&objp->orient.fvec, &normal) < threshold) {
        return -1;
    }
    float tm = shipfx_get_warp_time(objp, WD_WARP_OUT);
    const float sp = warp_speed(shipfx_get_warp_distance(objp), tm);
    // Add the time to reach the device to the time to pass through it. With speed 50, d = 200 and
    // a passage of 4 s, the total is 8 s. At speed 0 nothing is added, which avoids dividing by
    // it.
    if (sp > 0.0f) {
        tm += d / sp;
    }
    *speed = sp;
    *time = tm;
    *pos = hit;
    // The outputs are written only on success, so after -1 the caller's values are unchanged and
    // it can fall back to the plain geometry.
    return 0;
}

int shipfx_special_warp_out_geometry(object *objp, float *speed, float *time, vec3d *pos)
{
    ship *shipp = ship_of_object(objp);
    if (!warp_class(shipp) || !speed || !time || !pos) {
        return -1;
    }
    return special_warp_out_geometry(objp, shipp, speed, time, pos);
}

// The warp-out geometry in front of the ship, without a device.
static void plain_warp_out_geometry(object *objp, ship *shipp, float *speed, float *time, vec3d *pos)
{
    float tm = shipfx_get_warp_time(objp, WD_WARP_OUT);
    float sp = warp_speed(shipfx_get_warp_distance(objp), tm);
    // The player's speed comes from the ship's top forward speed instead of the class figures; the
    // passage time in tm stays as it was.
    if (objp == player_obj) {
        sp = PLAYER_WARP_OUT_SPEED_SHARE * objp->phys_info.max_vel.z;
        if (sp > PLAYER_WARP_OUT_MAX_SPEED) {
            sp = PLAYER_WARP_OUT_MAX_SPEED;
        }
    }
    const bool docked = is_docked(objp);
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    vec3d centre;
    // A docked group leaves through one hole, so it is centred on the whole group and not on this
    // ship.
    if (docked) {
        dock_group_centre(&centre, objp);
    } else {
        centre = objp->pos;
        if (pm) {
            vec3d_add_to(&centre, &pm->autocentre);
        }
    }
    const bool huge = (Ship_classes[shipp->ship_class].flags & SCF_HUGE_SHIP) != 0;
    float d;
    if (!huge) {
        // Room for the hull plus two seconds of flight: radius 40 at speed 30 gives 60 + 60 = 120
        // ahead, which adds 4 s to the time.
        d = 1.5f * (docked ? dock_group_extent_along_axis(objp, DOCK_AXIS_FORWARD) : objp->radius);
        const float ahead = d + 2.0f * sp;
        d = ahead > d ? ahead : d;
    } else {
        d = 0.5f * ship_get_length(shipp);
    }
    if (sp > 0.0f) {
        tm += d / sp;
    }
    // Done after the time is worked out, so the reach behind the origin moves the hole of a huge
    // ship further ahead without making the time longer.
    if (huge && pm) {
        d -= pm->box_min.z;
    }
    *pos = centre;
    vec3d_add_scaled(pos, &objp->orient.fvec, d);
    *speed = sp;
    *time = tm;
}

// Tries the device first and falls back to the plain geometry, so with valid arguments it always
// returns 0 and fills the outputs.
int shipfx_warp_out_geometry(object *objp, float *speed, float *time, vec3d *pos)
{
    ship *shipp = ship_of_object(objp);
    if (!warp_class(shipp) || !speed || !time || !pos) {
        return -1;
    }
    if (shipp->special_warp_objnum >= 0 && special_warp_out_geometry(objp, shipp, speed, time, pos) == 0) {
        return 0;
    }
    plain_warp_out_geometry(objp, shipp, speed, time, pos);
    return 0;
}

// Sets up the departure; shipfx_warp_out_step then watches for its end. SHIP_DEPART_WARP is set on
// each path that goes ahead, and it makes a second call do nothing.
void shipfx_start_warp_out(object *objp)
{
    ship *shipp = ship_of_object(objp);
    const ship_class_info *sip = warp_class(shipp);
    if (!sip || (shipp->flags & (SHIP_DEPART_WARP | SHIP_DYING | SHIP_DISABLED))) {
        return;
    }
    if (sip->flags & SCF_HUGE_SHIP) {
        shipp->ship_guardian_threshold = 1;
    }
    if (game_is_demo_recording()) {
        demo_write_warp_out(objp->signature, (int)shipp->flags);
    }
    // Only the server announces the departure, and only for ships that are not flown by players.
    if (game_is_multiplayer() && multi_is_server() && !(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
        send_ship_departed(objp);
    }
    // Without an effect there is nothing to wait for: the whole docked group leaves in this call.
    if (shipp->flags & SHIP_NO_DEPARTURE_WARP) {
        shipp->flags |= SHIP_DEPART_WARP;
        depart_group(objp);
        return;
    }
    if (sip->warpout_type == WT_SWEEPER) {
        // A missing animation, or one without a frame rate, leaves like a
        // failed effect: at once.
        shipp->flags |= SHIP_DEPART_WARP;
        if (!warp_load_animation(shipp, sip->warpout_anim) || warp_anim_length_ms(shipp) <= 0) {
            depart_group(objp);
            return;
        }
        shipp->warp_start_time = timestamp_now();
        shipp->warp_end_time = timestamp(warp_anim_length_ms(shipp));
        return;
    }

    if (objp == player_obj) {
        hud_message_printf("Subspace drive engaged");
    }
    // The ship leaves through its device when the device's geometry allows
    // it, else through a hole of its own in front of it.
    float speed = 0.0f;
    float time = 0.0f;
    object *device = nullptr;
    if (shipfx_special_warp_out_geometry(objp, &speed, &time, &shipp->warp_effect_pos) == 0) {
        // Geometry and device are settled together: device stays null unless the special geometry
        // was accepted, and the choices of effect below depend on it.
        device = special_warp_device(shipp);
    } else {
        shipfx_warp_out_geometry(objp, &speed, &time, &shipp->warp_effect_pos);
    }
    // The effect outlasts the computed departure time by 2 s.
    const float lifetime = time + 2.0f;
    float size = shipfx_warp_effect_radius(objp, WD_WARP_OUT);
    int fireball;
    if (!device) {
        fireball = fireball_create(&shipp->warp_effect_pos, Cmdline_tqp ? FIREBALL_AMBRITH_WARP : FIREBALL_WARP,
                                   OBJ_INDEX(objp), size, 1, nullptr, lifetime, shipp->ship_class);
    } else {
        if (size > 0.8f * device->radius) {
            size = 0.8f * device->radius;
        }
        fireball = fireball_create(&shipp->warp_effect_pos, FIREBALL_AMBRITH_WARP, OBJ_INDEX(device), size, 1,
                                   nullptr, lifetime, shipp->ship_class);
    }
    if (fireball < 0) {
        shipp->flags |= SHIP_DEPART_WARP;
        depart_group(objp);
        return;
    }
    shipp->warp_effect_normal = obj_array[fireball].orient.fvec;
    // The opposite turn to warp-in: the normal must point back against the ship's heading, because
    // the step takes the ship as passed when it lies on the far side.
    if (device && vec3d_dot(&shipp->warp_effect_normal, &objp->orient.fvec) > 0.0f) {
        vec3d_scale(&shipp->warp_effect_normal, -1.0f);
    }
    // For the player the stage lasts as long as the effect does. For others it is only an upper
    // limit, as passing the effect normally ends it sooner: a time of 8 s gives 16 s.
    const float stage_time = objp == player_obj ? fireball_life_left(&obj_array[fireball]) : 2.0f * time;
    shipp->warp_end_time = timestamp((int)(stage_time * 1000.0f));
    shipp->flags |= SHIP_DEPART_WARP;

    // The player flying the ship keeps the controls; anything else is set
    // on its way at warp speed.
    if (objp != player_obj || player_ai_controlled) {
        vec3d_copy_scale(&objp->phys_info.vel, &objp->orient.fvec, speed);
        objp->phys_info.desired_vel = objp->phys_info.vel;
        objp->phys_info.prev_ramp_vel = {0.0f, 0.0f, speed};
        objp->phys_info.forward_thrust = 1.0f;
    }
}

void shipfx_warp_out_step(object *objp)
{
    ship *shipp = ship_of_object(objp);
    const ship_class_info *sip = warp_class(shipp);
    if (!sip || (shipp->flags & SHIP_DYING)) {
        return;
    }
    if (shipp->flags & SHIP_DISABLED) {
        // A disabled drive cancels the departure.
        shipp->flags &= ~(SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY);
        return;
    }
    if (sip->warpout_type == WT_SWEEPER) {
        const int done = shipp->warp_start_time + sip->warpout_time;
        if (done != 0 && timestamp_passed(done)) {
            depart_group(objp);
        }
        return;
    }
    vec3d rel;
    vec3d_sub(&rel, &objp->pos, &shipp->warp_effect_pos);
    // Distance beyond the effect plane, negative while still in front of it. With the normal at
    // (0, 0, -1) and the ship 30 past along z, the dot product is -30 and passed is 30.
    const float passed = -vec3d_dot(&rel, &shipp->warp_effect_normal);
    if (objp == player_obj) {
        // Passing by more than the radius means the whole ship is through, not just its centre.
        if (Player && Player->control_mode == 2 && passed > objp->radius) {
            gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_DONE_STAGE2);
        }
        if (timestamp_passed(shipp->warp_end_time)) {
            gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_DONE);
            // Reported directly, because shipfx_depart_object would post the debriefing event for
            // the player's object instead.
            ship_departed(objp->instance);
        }
        return;
    }
    // The time limit also ends the departure of a ship that never gets through, for instance one
    // that was stopped or pushed aside.
    if (passed > objp->radius || (shipp->flags & SHIP_NO_DEPARTURE_WARP) || timestamp_passed(shipp->warp_end_time)) {
        depart_group(objp);
    }
}
