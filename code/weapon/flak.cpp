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
