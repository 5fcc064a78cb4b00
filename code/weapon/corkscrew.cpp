// Corkscrew missiles: helix records, group firing and the console settings.

#include "weapon/corkscrew.h"

#include "debugconsole/console.h"
#include "io/timer.h"
#include "math/floating.h"
#include "ship/ship.h"
#include "weapon/trails.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <cstring>

// Flies missiles on a helix around a moving centre, launches a ship's queued missiles one after
// another, and serves the console commands that list and change the settings below. A live missile
// owns one slot of this fixed table and finds it through its weapon's cscrew_index. cscrew_attach
// claims the slot, cscrew_pre_move and cscrew_post_move use it as a pair around each physics step,
// and cscrew_release wipes it. The pair must stay balanced: one adds the stored offset and the
// other takes it off again. Radius, twist and fire delay come from the weapon class.
cscrew_state Cscrew_states[MAX_CSCREW_MISSILES];

int Cscrew_helix = 1;
int Cscrew_down_first = 1;
int Cscrew_delay = 30;
int Cscrew_count = 4;
float Cscrew_radius = 1.25f;
float Cscrew_twist = 5.0f;
int Cscrew_counterrotate = 1;
int Cscrew_shrink = 0;
float Cscrew_shrink_value = 0.3f;

void cscrew_reset_all()
{
    // All-zero records are free slots with a zero offset, the state cscrew_attach starts from.
    memset(Cscrew_states, 0, sizeof(Cscrew_states));
}

int cscrew_attach(object *objp)
{
    if (!objp || objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
        return -1;
    }
    const int cls = Weapons[objp->instance].weapon_info_index;
    if (cls < 0) {
        return -1;
    }
    const weapon_class_info *wip = &Weapon_classes[cls];
    for (int i = 0; i < MAX_CSCREW_MISSILES; i++) {
        cscrew_state *cs = &Cscrew_states[i];
        if (cs->flags & CSFLAG_IN_USE) {
            continue;
        }
        cs->flags = CSFLAG_IN_USE;
        // The class setting is tested first, so a random number is drawn only for classes that
        // allow counter-rotation; about half of their missiles then turn the other way.
        if (wip->cscrew_counter_rotate && rand_float01() < 0.5f) {
            cs->flags |= CSFLAG_COUNTER_ROTATE;
        }
        vec3d up = objp->orient.uvec;
        if (Cscrew_down_first) {
            vec3d_scale(&up, -1.0f);
        }
        // This adds to the offset already in the slot, so a free slot must hold zero. With a class
        // radius of 1.25 and Cscrew_down_first set, the offset is 1.25 against the up vector: the
        // centre starts below the missile.
        vec3d_scale_add(&cs->offset, &cs->offset, &up, wip->cscrew_radius);
        cs->course_orient = objp->orient;
        cs->last_pos = objp->pos;
        return i;
    }
    return -1;
}

void cscrew_release(int index)
{
    if (index < 0 || index >= MAX_CSCREW_MISSILES) {
        return;
    }
    // Clearing the in-use flag alone would not do, because the next missile in this slot would add
    // its radius to the old offset.
    memset(&Cscrew_states[index], 0, sizeof(Cscrew_states[index]));
}

// The record of a corkscrew weapon object; null otherwise.
static cscrew_state *cscrew_of(const object *objp, const weapon_instance **wp_out)
{
    if (!objp || objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    const weapon_instance *wp = &Weapons[objp->instance];
    if (wp->weapon_info_index < 0 || wp->cscrew_index < 0 || wp->cscrew_index >= MAX_CSCREW_MISSILES) {
        return nullptr;
    }
    // Written only on success, so callers test the returned record before they use the weapon
    // pointer.
    if (wp_out) {
        *wp_out = wp;
    }
    return &Cscrew_states[wp->cscrew_index];
}

void cscrew_pre_move(object *objp)
{
    cscrew_state *cs = cscrew_of(objp, nullptr);
    if (!cs) {
        return;
    }
    // The last post-move step left the object facing along the helix. The course orientation must
    // be back before physics runs, or the centre would steer off along the spiral.
    if (Cscrew_helix) {
        objp->orient = cs->course_orient;
    }
    vec3d_add(&objp->pos, &objp->pos, &cs->offset);
}

// Takes the position physics has produced as the new centre, swings the missile around it, and
// leaves the object on the helix with a fresh offset for the next pre-move step.
void cscrew_post_move(object *objp, float frametime)
{
    const weapon_instance *wp = nullptr;
    cscrew_state *cs = cscrew_of(objp, &wp);
    if (!cs) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];
    // Scaling by frametime keeps the turn rate independent of the frame rate: a twist of 5 over
    // 0.02 seconds turns the missile by 0.1.
    float angle = wip->cscrew_twist * frametime;
    if (cs->flags & CSFLAG_COUNTER_ROTATE) {
        angle = -angle;
    }
    const vec3d centre = objp->pos;
    vec3d drawn;
    // Taking off the old offset carries the missile along with the centre. The rotation about the
    // forward axis through the centre then changes its angle but not its distance from that axis.
    vec3d_sub(&drawn, &centre, &cs->offset);
    vec3d_rotate_about_axis(&drawn, &drawn, angle, &centre, &objp->orient.fvec);
    objp->pos = drawn;
    if (Cscrew_helix) {
        // Saved before the orientation is overwritten below; this is the value the next pre-move
        // step restores.
        cs->course_orient = objp->orient;
        vec3d along;
        // The missile faces the way it was actually drawn to travel, from the previous helix point
        // to this one, which combines forward flight and twist.
        vec3d_sub(&along, &drawn, &cs->last_pos);
        vec3d_normalize_quiet(&along);
        matrix_from_vectors(&objp->orient, &along, nullptr, nullptr);
        cs->last_pos = drawn;
    }
    // Must use the rotated position: the next pre-move step adds this offset to the drawn position
    // to land on the centre again.
    vec3d_sub(&cs->offset, &centre, &drawn);

    // The trail gets the drawn position, not the centre, so that it shows the spiral.
    if (wp->trail) {
        if (trail_stamp_elapsed(wp->trail)) {
            trail_add_segment(wp->trail, &drawn);
            trail_set_stamp(wp->trail);
        } else {
            trail_set_segment(wp->trail, &drawn);
        }
    }
}

// Works off cscrew_missiles_left, which must be set elsewhere to start a group. The current
// secondary bank is looked up again on every call, so a bank change in mid-group takes effect at
// once.
void ship_cscrew_volley_frame(int shipnum)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->cscrew_missiles_left == 0) {
        return;
    }
    const int bank = shipp->weapons.current_secondary_bank;
    const int cls = (bank >= 0 && bank < MAX_SHIP_SECONDARY_BANKS) ? shipp->weapons.secondary_bank_weapons[bank] : -1;
    if (cls < 0 || cls >= Num_weapon_types || !(Weapon_classes[cls].flags & WCF_CORKSCREW)) {
        // Switched away from the corkscrew bank: the rest of the group is dropped.
        shipp->cscrew_missiles_left = 0;
        return;
    }
    if (!timestamp_passed(shipp->cscrew_next_fire)) {
        return;
    }
    // The timer restarts and the count drops whatever the launch call returns, so a group ends
    // after its set number of attempts. With 3 left and a delay of 30, the attempts are at least
    // 30 ms apart.
    shipp->cscrew_next_fire = timestamp(Weapon_classes[cls].cscrew_fire_delay);
    ship_fire_secondary_weapon(&obj_array[shipp->objnum], 1);
    shipp->cscrew_missiles_left--;
}

static const char *cscrew_on_off(int value)
{
    return value ? "ON" : "OFF";
}

void cscrew_print_settings()
{
    console_printf("Corkscrew settings\n\n");
    console_printf("Delay (cscrew_delay) : %d\n", Cscrew_delay);
    console_printf("Count (cscrew_count) : %d\n", Cscrew_count);
    console_printf("Radius (cscrew_radius) :\t%f\n", Cscrew_radius);
    console_printf("Twist (cscrew_twist) : %f\n", Cscrew_twist);
    console_printf("Helix (cscrew_helix): %s\n", cscrew_on_off(Cscrew_helix));
    console_printf("Counterrotate (cscrew_counter): %s\n", cscrew_on_off(Cscrew_counterrotate));
    console_printf("Shrink (cscrew_shrink): %s\n", cscrew_on_off(Cscrew_shrink));
    console_printf("Corkscrew shrink (cscrew_shrinkval): %f\n", Cscrew_shrink_value);
    console_printf("Corkscrew down first : %s\n", cscrew_on_off(Cscrew_down_first));
}

// The setters change their value only for an argument of their type; every
// command lists the settings after its change.
static void cscrew_set_int(int *value)
{
    // Without console_process no argument is read and the value stays, but the settings are still
    // listed.
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        if (console_arg_type & CONSOLE_ARG_INT) {
            *value = console_arg_int;
        }
    }
    cscrew_print_settings();
}

static void cscrew_set_float(float *value)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        if (console_arg_type & CONSOLE_ARG_FLOAT) {
            *value = console_arg_float;
        }
    }
    cscrew_print_settings();
}

// Any nonzero value becomes 0 and zero becomes 1, so the settings stay usable as plain on/off
// flags.
static void cscrew_toggle(int *value)
{
    if (console_process) {
        *value = !*value;
    }
    cscrew_print_settings();
}

CONSOLE_COMMAND(cscrew, "Listing of corkscrew missile debug console functions")
{
    cscrew_print_settings();
}

CONSOLE_COMMAND(cscrew_delay, "Change the delay between corkscrew firing")
{
    cscrew_set_int(&Cscrew_delay);
}

CONSOLE_COMMAND(cscrew_count, "Change the # of corkscrew missiles fired")
{
    cscrew_set_int(&Cscrew_count);
}

CONSOLE_COMMAND(cscrew_radius, "Change the radius of corkscrew missiles")
{
    cscrew_set_float(&Cscrew_radius);
}

CONSOLE_COMMAND(cscrew_twist, "Change the rate of the corkscrew twist")
{
    cscrew_set_float(&Cscrew_twist);
}

CONSOLE_COMMAND(cscrew_helix, "Attempt to orient missile nicely along the corkscrew")
{
    cscrew_toggle(&Cscrew_helix);
}

CONSOLE_COMMAND(cscrew_counter, "Counterrotate every other missile")
{
    cscrew_toggle(&Cscrew_counterrotate);
}

CONSOLE_COMMAND(cscrew_shrink, "Shrink the radius of every other missile")
{
    cscrew_toggle(&Cscrew_shrink);
}

CONSOLE_COMMAND(cscrew_shrinkval, "Change the rate at which the radii shrink")
{
    cscrew_set_float(&Cscrew_shrink_value);
}

CONSOLE_COMMAND(cscrew_down, "Cause the missile to spiral down first")
{
    cscrew_toggle(&Cscrew_down_first);
}
