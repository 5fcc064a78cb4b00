// Flak shell records and the flak explosion animation.

#include "weapon/flak.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "object/object.h"
#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "math/floating.h"
#include "weapon/muzzleflash.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <string.h>

// Gives flak shells a burst distance and detonates them once they are that far from a stored start
// point. flak_create claims a record in the shared Flak array and puts its index in the weapon,
// flak_pick_range or flak_set_detonation_range fills it, flak_maybe_detonate tests it against the
// shell's position, and flak_delete frees it. flak_level_init has to run before flak_create,
// because a record that is merely zeroed reads as taken. Aim and range errors are random, grow as
// weapon strength falls and start from settings that console commands change.
flak_info Flak[MAX_FLAK_INFO];
int Flak_explosion_bitmap = -1;

static void flak_free_record(flak_info *fl)
{
    // The memset leaves range at 0, which means claimed but not yet set, so the -1 that marks the
    // record free has to be written after it.
    memset(fl, 0, sizeof(*fl));
    fl->range = -1.0f;
}

void flak_level_init()
{
    if (Flak_explosion_bitmap < 0) {
        Flak_explosion_bitmap = bm_load_animation("flk2", nullptr, nullptr, 1, CF_TYPE_ANY);
    }
    for (int i = 0; i < MAX_FLAK_INFO; i++) {
        flak_free_record(&Flak[i]);
    }
}

void flak_level_end()
{
    Flak_explosion_bitmap = -1;
}

void flak_create(weapon_instance *wp)
{
    if (!wp || wp->objnum < 0 || wp->objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[wp->objnum];
    // Done before the search for a record, so a shell that gets none is hidden too.
    obj_set_flags(objp, objp->flags & ~OBJ_FLAG_RENDERS);
    for (int i = 0; i < MAX_FLAK_INFO; i++) {
        if (Flak[i].range < 0.0f) {
            // Leaving the negative range is what claims the record; without this the next shell
            // would be given the same one.
            Flak[i].range = 0.0f;
            wp->flak_index = (short)i;
            return;
        }
    }
}

void flak_delete(int index)
{
    if (index < 0 || index >= MAX_FLAK_INFO) {
        return;
    }
    flak_free_record(&Flak[index]);
}

// The flak record of a live flak shell object; null otherwise.
static flak_info *flak_record_of(object *weapon_obj)
{
    if (!weapon_obj || weapon_obj->type != OBJ_WEAPON || weapon_obj->instance < 0 ||
        weapon_obj->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    const weapon_instance *wp = &Weapons[weapon_obj->instance];
    // Rejecting a negative class here lets flak_pick_range index Weapon_classes with it unchecked.
    if (wp->weapon_info_index < 0 || wp->flak_index < 0 || wp->flak_index >= MAX_FLAK_INFO) {
        return nullptr;
    }
    return &Flak[wp->flak_index];
}

// The range must not be negative, since flak_create takes a record with a negative range as free.
void flak_set_detonation_range(object *weapon_obj, const vec3d *start, float range)
{
    flak_info *f = flak_record_of(weapon_obj);
    if (!f || !start) {
        return;
    }
    f->start_pos = *start;
    f->range = range;
}

void flak_maybe_detonate(object *weapon_obj)
{
    const flak_info *f = flak_record_of(weapon_obj);
    if (!f) {
        return;
    }
    // A shell whose range was never set bursts at once.
    if (f->range <= vec3d_dist(&f->start_pos, &weapon_obj->pos)) {
        // The test uses the straight distance from start_pos, not the path flown: with range 435 a
        // shell 430 away flies on and one 436 away bursts.
        weapon_detonate(weapon_obj);
    }
}

// Console-settable errors and the muzzle-flash radius.
float Flak_range_error = 65.0f;
float Flak_aim_error = 60.0f;
float Flak_muzzle_flash_radius = 15.0f;
int Flak_muzzle_flash_counter = 0;

// The error e grown by damage: e at full strength, 1.65 e with the weapons
// subsystems destroyed.
static float flak_error_at(float error, float weapon_strength)
{
    // With error 65, strength 1 gives 65, strength 0.5 gives 86.125 and strength 0 gives 107.25.
    return error + error * 0.65f * (1.0f - weapon_strength);
}

float flak_get_range(object *weapon_obj)
{
    const flak_info *f = flak_record_of(weapon_obj);
    // A result of 0 can also come from a flak shell whose range is not set yet.
    return f ? f->range : 0.0f;
}

void flak_pick_range(object *weapon_obj, const vec3d *start, const vec3d *target_pos, float weapon_strength)
{
    flak_info *f = flak_record_of(weapon_obj);
    if (!f || !start || !target_pos) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[Weapons[weapon_obj->instance].weapon_info_index];
    const float dist = vec3d_dist(&weapon_obj->pos, target_pos);
    // A det_range of 0 means no cap. A target beyond the cap gets exactly det_range, with no
    // random error, measured from start instead of the shell's present position.
    if (wip->det_range != 0.0f && dist > wip->det_range) {
        f->range = wip->det_range;
        f->start_pos = *start;
        return;
    }
    // At full strength and the default error of 65, a target 500 away gives a range from 435 to
    // 565.
    float range = dist + flak_error_at(Flak_range_error, weapon_strength) * rand_float_range(-1.0f, 1.0f);
    // A near target can push the sum below zero: 40 - 65 is -25, which becomes 10. Without the
    // clamp the record would look free while its shell still flies.
    if (range < FLAK_MIN_RANGE) {
        range = FLAK_MIN_RANGE;
    }
    f->range = range;
    f->start_pos = weapon_obj->pos;
}

void flak_jitter_aim(vec3d *dir, float dist, float weapon_strength)
{
    if (!dir) {
        return;
    }
    matrix orient;
    // Only the right vector of this frame is used: it is perpendicular to dir, so the offset
    // pushes the aim purely sideways.
    matrix_from_vectors(&orient, dir, nullptr, nullptr);
    const float error = rand_float_range(0.0f, flak_error_at(Flak_aim_error, weapon_strength));
    if (error <= 0.0f) {
        return;
    }
    vec3d offset;
    vec3d_copy_scale(&offset, &orient.rvec, error);
    const vec3d origin = {0.0f, 0.0f, 0.0f};
    // Turning the offset by a random whole degree about dir spreads the misses around the full
    // circle, not just to one side.
    const float angle = (float)(rand_counted() % 360) * VM_PI / 180.0f;
    vec3d_rotate_about_axis(&offset, &offset, angle, &origin, dir);
    vec3d aimed;
    // dir must be a unit vector for this to be the target point. The offset is a length at that
    // distance, so an error of 60 turns the aim about 5.7 degrees at 600 but about 11.3 degrees at
    // 300.
    vec3d_copy_scale(&aimed, dir, dist);
    vec3d_add(&aimed, &aimed, &offset);
    vec3d_copy_normalize(dir, &aimed);
}

void flak_create_muzzle_flash(const vec3d *pos, const vec3d *dir, const physics_info *shooter_phys, int weapon_class)
{
    if (weapon_class < 0 || weapon_class >= Num_weapon_types || !pos || !dir) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[weapon_class];
    if (!(wip->flags & WCF_FLAK) || !(wip->flags & WCF_MUZZLE_FLASH) || wip->muzzle_flash < 0) {
        return;
    }
    // One counter serves all flak guns, so about every third accepted shot of them together makes
    // a flash, not every third shot of each gun.
    if (Flak_muzzle_flash_counter % 3 == 0) {
        mflash_create(pos, dir, shooter_phys, wip->muzzle_flash);
    }
    Flak_muzzle_flash_counter = Flak_muzzle_flash_counter >= 9999 ? 0 : Flak_muzzle_flash_counter + 1;
}

// A float setting changes only for a float argument.
static void flak_console_float(float *value)
{
    if (!console_process) {
        return;
    }
    // Reading the argument fills console_arg_type and the value, so it has to come before the type
    // test.
    console_get_arg(CONSOLE_ARG_FLOAT);
    if (console_arg_type & CONSOLE_ARG_FLOAT) {
        *value = console_arg_float;
    }
}

CONSOLE_COMMAND(flak, "show flak dcf commands")
{
    if (!console_process) {
        return;
    }
    console_printf("flak_err <float>      : set the radius of error for flak targeting\n");
    console_printf("flak_range <float>\t\t: set the radius of error for detonation of a flak shell\n");
    console_printf("flak_rad <float>      : set the radius for the muzzle flash on a flak gun\n");
}

CONSOLE_COMMAND(flak_err, "set the radius of error for flak targeting")
{
    // The new value counts from the next call of flak_jitter_aim, which reads the setting each
    // time.
    flak_console_float(&Flak_aim_error);
}

CONSOLE_COMMAND(flak_range, "set the radius of error for detonation of a flak shell")
{
    flak_console_float(&Flak_range_error);
}

CONSOLE_COMMAND(flak_rad, "set the radius of flak gun muzzle flash")
{
    flak_console_float(&Flak_muzzle_flash_radius);
}
