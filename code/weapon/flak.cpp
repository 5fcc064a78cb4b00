// Flak shell records and the flak explosion animation.

#include "weapon/flak.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "object/object.h"
#include "weapon/weapon.h"

#include <string.h>

flak_info Flak[MAX_FLAK_INFO];
int Flak_explosion_bitmap = -1;

static void flak_free_record(flak_info *fl)
{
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
    obj_set_flags(objp, objp->flags & ~OBJ_FLAG_RENDERS);
    for (int i = 0; i < MAX_FLAK_INFO; i++) {
        if (Flak[i].range < 0.0f) {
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
    if (wp->weapon_info_index < 0 || wp->flak_index < 0 || wp->flak_index >= MAX_FLAK_INFO) {
        return nullptr;
    }
    return &Flak[wp->flak_index];
}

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
        weapon_detonate(weapon_obj);
    }
}

void flak_pick_range(object *weapon_obj, const vec3d *start, const vec3d *target_pos, float weapon_strength)
{
    ENGINE_STUB();
    (void)weapon_strength;
    // Until the aim spread exists, the shell bursts at the predicted point.
    if (start && target_pos) {
        flak_set_detonation_range(weapon_obj, start, vec3d_dist(start, target_pos));
    }
}

void flak_create_muzzle_flash(const vec3d *pos, const vec3d *dir, const physics_info *shooter_phys, int weapon_class)
{
    ENGINE_STUB();
    (void)pos;
    (void)dir;
    (void)shooter_phys;
    (void)weapon_class;
}

void flak_jitter_aim(vec3d *dir, float dist, float weapon_strength)
{
    ENGINE_STUB();
    // Until the aim error exists, flak flies where it is pointed.
    (void)dir;
    (void)dist;
    (void)weapon_strength;
}
