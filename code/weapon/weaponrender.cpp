// Drawing of weapon objects (laser bolts and their glows through the laser
// batch, model weapons through the model renderer) and the particle spew
// left behind by weapons of spewing classes, with its console commands.

#include "weapon/weapon_internal.h"

#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "graphics/2d.h"
#include "graphics/grbatch.h"
#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "model/modelthrust.h"
#include "particle/particle.h"
#include "render/3d.h"

// Draws one weapon object at a time and emits its trail particles. Drawing looks up the weapon
// instance and its class, steps the fade of a transparent class, then branches on the render type:
// bolts and glows go into the laser batch, models straight to the model renderer. The spew is a
// separate entry point with its own timer in the instance. Class data is only read here; the
// changing state, such as alpha, visibility flag and spew stamp, lives in the instance. The
// console commands at the end edit and print a set of file-local spew values.
#define WEAPON_GLOW_SCALE 2.3f
// The glow reaches this many bolt lengths ahead and half a length behind.
#define WEAPON_GLOW_LENGTH 1.5f
#define WEAPON_GLOW_ALPHA 216       // 255 x 0.85
#define WEAPON_GLOW_ALPHA_DROP 38   // transparent classes: 255 x alpha - 38

// One step of the alpha cycle of a transparent class, per drawing.
static void weapon_cycle_alpha(weapon_instance *wp, const weapon_class_info *wip)
{
    // An alpha of -1 marks an instance not drawn yet, so it starts at the class maximum and takes
    // no step this time.
    if (wp->alpha_current == -1.0f) {
        wp->alpha_current = wip->alpha_max;
        return;
    }
    if (wip->alpha_cycle <= 0.0f) {
        return;
    }
    // A set alpha_backward means alpha is rising. With max 0.8, min 0.2 and cycle 0.25 the
    // drawings give 0.8, 0.55, 0.3, 0.2 (clamped from 0.05, direction turns), 0.45, 0.7, 0.8
    // (clamped from 0.95, turns again).
    if (wp->alpha_backward) {
        wp->alpha_current += wip->alpha_cycle;
        if (wp->alpha_current > wip->alpha_max) {
            wp->alpha_current = wip->alpha_max;
            wp->alpha_backward = 0;
        }
    } else {
        wp->alpha_current -= wip->alpha_cycle;
        if (wp->alpha_current < wip->alpha_min) {
            wp->alpha_current = wip->alpha_min;
            wp->alpha_backward = 1;
        }
    }
}

// The frame of an animated laser texture now: 0 for a still image.
static int weapon_laser_frame(int frames, int fps)
{
    // Also keeps a zero fps away from the division below.
    if (frames < 2 || fps <= 0) {
        return 0;
    }
    return (timestamp_now() / fps) % frames;
}

static void weapon_render_laser(object *obj, weapon_instance *wp, const weapon_class_info *wip)
{
    const bool transparent = (wip->flags2 & WCF2_TRANSPARENT) != 0;
    gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);

    if (wip->laser_bitmap >= 0) {
        const int frame = weapon_laser_frame(wip->laser_bitmap_frames, wip->laser_bitmap_fps);
        const int a = transparent ? (int)(255.0f * wp->alpha_current) : 255;
        vec3d head = obj->pos;
        vec3d_add_scaled(&head, &obj->orient.fvec, wip->laser_length);
        // The flag reflects this drawing alone: it is cleared first and set again only if the
        // batch returns non-zero for the bolt. The glow below does not affect it.
        wp->weapon_flags &= ~WF_VISIBLE;
        if (batch_add_laser(wip->laser_bitmap + frame, &head, wip->laser_head_radius, &obj->pos,
                            wip->laser_tail_radius, a, a, a) != 0.0f) {
            wp->weapon_flags |= WF_VISIBLE;
        }
    }

    if (wip->laser_glow >= 0) {
        color c;
        weapon_get_laser_color(&c, obj);
        const int frame = weapon_laser_frame(wip->laser_glow_frames, wip->laser_glow_fps);
        int a = WEAPON_GLOW_ALPHA;
        if (transparent) {
            // The glow stays a little fainter than the bolt. At alpha 0.1 this is 25 - 38 = -13,
            // hence the clamp to 0.
            a = (int)(255.0f * wp->alpha_current) - WEAPON_GLOW_ALPHA_DROP;
            if (a < 0) {
                a = 0;
            }
        }
        vec3d head = obj->pos;
        // For a bolt of length 10 the glow runs from 15 ahead of the object to 5 behind it, twice
        // the bolt's length.
        vec3d_add_scaled(&head, &obj->orient.fvec, WEAPON_GLOW_LENGTH * wip->laser_length);
        vec3d tail = obj->pos;
        vec3d_add_scaled(&tail, &obj->orient.fvec, (1.0f - WEAPON_GLOW_LENGTH) * wip->laser_length);
        // Colour is scaled by brightness in integers, multiplying before dividing: 216 * 128 / 255
        // gives 108, while 216 / 255 first would give 0.
        batch_add_laser(wip->laser_glow + frame, &head, wip->laser_head_radius * WEAPON_GLOW_SCALE, &tail,
                        wip->laser_tail_radius * WEAPON_GLOW_SCALE, a * c.red / 255, a * c.green / 255,
                        a * c.blue / 255);
    }
}

static void weapon_render_model(object *obj, weapon_instance *wp, const weapon_class_info *wip)
{
    uint flags = MRF_CENTRE_Z;
    if (!Cmdline_missile_lighting) {
        flags |= MRF_UNLIT;
    }
    if (wip->flags2 & WCF2_TRANSPARENT) {
        model_set_alpha(wp->alpha_current);
        flags |= MRF_ALL_TRANSPARENT;
    }
    model_reset_instance(wip->model_num);

    if ((wip->flags & WCF_THRUSTERS) && (wp->thruster_bitmap >= 0 || wp->thruster_glow_bitmap >= 0)) {
        // Flicker of the flame: the random part adds up to 0.2 and the sum is capped at 1, so a
        // roll of 0.25 gives 0.95 and any roll above 0.5 gives full length.
        float length = 0.9f + rand_float01() / 5.0f;
        if (length > 1.0f) {
            length = 1.0f;
        }
        const float scale[3] = {length, length, length};
        model_set_thruster_info(0, scale, wp->thruster_bitmap, wp->thruster_glow_bitmap, wp->thruster_glow_noise,
                                false, nullptr);
        flags |= MRF_SHOW_THRUSTERS;
    }

    // A local subspace missile is out of normal space while warped out, and
    // half through its warp-out opening while going.
    if (wp->lssm_stage == 3) {
        return;
    }
    // The range test keeps the warp index from reading outside obj_array; without a usable index
    // the model is drawn whole.
    const bool clip = wp->lssm_stage == 2 && wp->lssm_warp_idx >= 0 && wp->lssm_warp_idx < MAX_OBJECTS;
    if (clip) {
        const object *warp = &obj_array[wp->lssm_warp_idx];
        r3d_start_user_clip_plane(&warp->pos, &warp->orient.fvec);
    }
    model_render(wip->model_num, &obj->orient, &obj->pos, flags, OBJ_INDEX(obj));
    // The clip plane must end exactly when it was started, or it would stay on for whatever is
    // drawn next.
    if (clip) {
        r3d_end_user_clip_plane();
    }
}

void weapon_render(object *obj)
{
    weapon_instance *wp = weapon_of_object(obj);
    if (!wp) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];
    // Must come before the drawing below, which reads alpha_current: the initial -1 would
    // otherwise reach the renderers as an alpha. The fade advances once per call, so its speed
    // follows the number of drawings.
    if (wip->flags2 & WCF2_TRANSPARENT) {
        weapon_cycle_alpha(wp, wip);
    }

    switch (wip->render_type) {
    case WEAPON_RENDER_LASER:
        weapon_render_laser(obj, wp, wip);
        break;
    case WEAPON_RENDER_MODEL:
        weapon_render_model(obj, wp, wip);
        break;
    default:
        Warning("Unknown weapon rendering type = %i\n", wip->render_type);
        break;
    }
}

// ---------------------------------------------------------------------------
// Particle spew

static const float WEAPON_DEG_TO_RAD = 3.14159f / 180.0f;

// v turned by a random angle of -90..90 degrees about axis, then scaled.
static void weapon_spew_turn(vec3d *v, const vec3d *axis, float scale)
{
    const float angle = rand_float_range(-90.0f, 90.0f) * WEAPON_DEG_TO_RAD;
    matrix m;
    matrix_from_axis_angle(&m, angle, axis);
    vec3d out;
    vec3d_rotate(&out, v, &m);
    vec3d_copy_scale(v, &out, scale);
}

void weapon_particle_spew(object *obj)
{
    weapon_instance *wp = weapon_of_object(obj);
    if (!wp) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];
    // Stamp values: 0 means this weapon does not spew, -1 means spew at once, and anything else is
    // the time the next spew is due.
    if (wp->pspew_stamp == 0) {
        return;
    }
    if (wp->pspew_stamp != -1 && !timestamp_passed(wp->pspew_stamp)) {
        return;
    }
    // The next spew is timed from now rather than from the old due time, so a late call gives one
    // spew and does not catch up on missed ones.
    wp->pspew_stamp = timestamp(wip->pspew_time);
    if (wip->pspew_count < 1) {
        return;
    }

    for (int i = 0; i < wip->pspew_count; i++) {
        vec3d dir;
        vec3d_copy_scale(&dir, &obj->orient.fvec, -1.0f);
        // The direction starts out along fvec, so this first turn only scales it. The next two
        // swing it away from the path. Each call scales again, so the final offset is the cube of
        // pspew_scale: 0.8 puts the particle 0.512 from the weapon.
        weapon_spew_turn(&dir, &obj->orient.fvec, wip->pspew_scale);
        weapon_spew_turn(&dir, &obj->orient.rvec, wip->pspew_scale);
        weapon_spew_turn(&dir, &obj->orient.uvec, wip->pspew_scale);

        particle_spawn_info info = {};
        info.pos = obj->pos;
        vec3d_add_to(&info.pos, &dir);
        // Particles inherit a fraction of the weapon's velocity; the random direction shifts only
        // where they start.
        vec3d_copy_scale(&info.velocity, &obj->phys_info.vel, wip->pspew_vel);
        info.lifetime = wip->pspew_life;
        info.radius = wip->pspew_radius;
        // A negative bitmap means the class has none, and smoke particles are used instead.
        if (wip->pspew_bitmap >= 0) {
            info.type = PARTICLE_BITMAP;
            info.bitmap = wip->pspew_bitmap;
        } else {
            info.type = PARTICLE_SMOKE;
            info.bitmap = 0;
        }
        info.tracer_length = -1.0f;
        info.attached_objnum = -1;
        info.attached_sig = -1;
        info.reverse = false;
        particle_create_from_info(&info);
    }
}

// Console settings of the spew; each weapon spews with its class's values.
static int Weapon_pspew_count = 1;
static int Weapon_pspew_time = 25;
static float Weapon_pspew_vel = 0.4f;
static float Weapon_pspew_size = 2.0f;
static float Weapon_pspew_life = 0.15f;
static float Weapon_pspew_scale = 0.8f;

static void weapon_pspew_print()
{
    console_printf("Particle spew settings\n\n");
    console_printf("Particle spew count (pspew_count) : %d\n", Weapon_pspew_count);
    console_printf("Particle spew time (pspew_time) : %d\n", Weapon_pspew_time);
    console_printf("Particle spew velocity (pspew_vel) : %f\n", Weapon_pspew_vel);
    console_printf("Particle spew size (pspew_size) : %f\n", Weapon_pspew_size);
    console_printf("Particle spew lifetime (pspew_life) : %f\n", Weapon_pspew_life);
    console_printf("Particle spew scale (psnew_scale) : %f\n", Weapon_pspew_scale);
}

// Shared body of the integer commands. The argument is optional: without one the value is left
// alone, and the settings are printed either way.
static void weapon_pspew_int(int *value)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT | CONSOLE_ARG_NONE);
        if (console_arg_type & CONSOLE_ARG_INT) {
            *value = console_arg_int;
        }
        weapon_pspew_print();
    }
}

// Float counterpart of weapon_pspew_int, with the same optional argument. The value is stored as
// typed, with no range check.
static void weapon_pspew_float(float *value)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_NONE);
        if (console_arg_type & CONSOLE_ARG_FLOAT) {
            *value = console_arg_float;
        }
        weapon_pspew_print();
    }
}

CONSOLE_COMMAND(pspew_count, "Number of particles spewed at a time")
{
    weapon_pspew_int(&Weapon_pspew_count);
}

CONSOLE_COMMAND(pspew_time, "Time between particle spews")
{
    weapon_pspew_int(&Weapon_pspew_time);
}

CONSOLE_COMMAND(pspew_vel, "Relative velocity of particles (0.0 - 1.0)")
{
    weapon_pspew_float(&Weapon_pspew_vel);
}

CONSOLE_COMMAND(pspew_size, "Size of spewed particles")
{
    weapon_pspew_float(&Weapon_pspew_size);
}

CONSOLE_COMMAND(pspew_life, "Lifetime of spewed particles")
{
    weapon_pspew_float(&Weapon_pspew_life);
}

CONSOLE_COMMAND(pspew_scale, "How far away particles are from the weapon path")
{
    weapon_pspew_float(&Weapon_pspew_scale);
}
