// Observer slots and their objects.

#include "observer/observer.h"
#include "observer/observer_internal.h"

#include "ai/ai.h"
#include "model/model.h"
#include "ship/ship.h"

#include "corvessan2/corvessan2.h"
#include "physics/physics.h"
#include "playerman/playercontrol.h"

// A slot's index doubles as the instance number of its object, so the object leads to its slot and
// the slot's objnum leads back to the object. OBS_FLAG_USED alone decides whether observer_create
// may hand a slot out.
observer observer_slots[MAX_OBSERVER_OBS];

// Resets the table only; no object is deleted here.
void observer_init()
{
    for (observer &obs : observer_slots) {
        obs.objnum = -1;
        obs.target_objnum = -1;
        obs.flags = 0;
    }
}

int observer_create(const matrix *orient, const vec3d *pos)
{
    // The lowest free slot wins: with slots 0 and 2 in use, a new observer gets slot 1. The slot
    // is not marked yet, so a failed obj_create below leaves it free with nothing to undo.
    int slot = -1;
    for (int i = 0; i < MAX_OBSERVER_OBS; i++) {
        if (!(observer_slots[i].flags & OBS_FLAG_USED)) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        return -1;
    }

    const int objnum = obj_create(OBJ_OBSERVER, 0, slot, orient, pos, 1.0f, 0);
    if (objnum < 0) {
        return -1;
    }

    object *obj = &obj_array[objnum];
    obj->flags |= OBJ_FLAG_PHYSICS;
    physics_info *pi = &obj->phys_info;
    physics_init(pi);
    pi->flags |= PF_ACCELERATES | PF_SLIDE_ENABLED;
    pi->max_vel = vec3d{OBS_MAX_VEL, OBS_MAX_VEL, OBS_MAX_VEL};
    pi->vel = vmd_zero_vector;
    pi->rotvel = vmd_zero_vector;
    pi->desired_vel = vmd_zero_vector;
    pi->desired_rotvel = vmd_zero_vector;
    pi->prev_ramp_vel = vmd_zero_vector;
    pi->forward_thrust = 0.0f;
    pi->side_thrust = 0.0f;
    pi->vert_thrust = 0.0f;
    pi->speed = 0.0f;
    pi->fspeed = 0.0f;
    pi->heading = 0.0f;
    pi->prev_fvec = vmd_zero_vector;
    pi->last_rotmat = matrix{};

    // Claimed only once the object exists, so a slot marked here holds a real object number.
    observer_slots[slot].flags |= OBS_FLAG_USED;
    observer_slots[slot].objnum = objnum;
    observer_slots[slot].target_objnum = -1;
    return objnum;
}

void observer_delete(object *obj)
{
    const int slot = obj->instance;
    if (slot < 0 || slot >= MAX_OBSERVER_OBS) {
        return;
    }
    observer_slots[slot].objnum = -1;
    observer_slots[slot].target_objnum = -1;
    // Clearing the flag is what lets observer_create hand the slot out again.
    observer_slots[slot].flags = 0;
}

void observer_get_eye(vec3d *eye_pos, matrix *eye_orient, const object *obj)
{
    *eye_pos = obj->pos;
    *eye_orient = obj->orient;
    // The turn is applied to the caller's matrix, so the object's own orientation stays as it is.
    if (Viewer_mode & VM_LOOK_DIRECTIONS) {
        viewer_mode_adjust_orientation(eye_orient);
    }
}

ship Observer_ship_copy;
ai_info Observer_ai_copy;

// An empty list is a head linked to itself, so a walk that stops at the head ends at once. The
// pointers are dropped without being freed, because after a record copy they still belong to the
// source ship.
static void observer_ship_copy_make_empty(ship *s)
{
    s->subsys_list.next = &s->subsys_list;
    s->subsys_list.prev = &s->subsys_list;
    s->n_own_subsystems = 0;
    s->own_subsystems = nullptr;
    s->shield_integrity = nullptr;
    s->ship_replacement_textures = nullptr;
    s->glow_bank_active = nullptr;
    s->glow_bank_active_count = 0;
    for (trail *&t : s->trail_handles) {
        t = nullptr;
    }
    for (trail *&t : s->ab_trail_handles) {
        t = nullptr;
    }
    s->num_ab_trails = 0;
}

namespace {
// Builds the ship copy before the entry point like the ship table's records,
// and undoes it at exit.
struct observer_copy_lifetime {
    observer_copy_lifetime()
    {
        Observer_ship_copy.objnum = -1;
        Observer_ship_copy.ai_index = -1;
        Observer_ship_copy.ship_list_index = -1;
        observer_ship_copy_make_empty(&Observer_ship_copy);
        model_anim_state_init(&Observer_ship_copy.subsys_list.anim_state);
        model_anim_state_init(&Observer_ship_copy.fighter_beam_turret_data.anim_state);
        Observer_ai_copy.ship_index = -1;
    }
    ~observer_copy_lifetime()
    {
        model_anim_state_destroy(&Observer_ship_copy.subsys_list.anim_state);
        model_anim_state_destroy(&Observer_ship_copy.fighter_beam_turret_data.anim_state);
    }
};
// Defined after the two records in the same source, so they are constructed before this
// constructor fills them and still exist when its destructor runs.
observer_copy_lifetime Observer_copy_lifetime;
}  // namespace

ship *observer_ship_copy()
{
    return &Observer_ship_copy;
}

ai_info *observer_ai_copy()
{
    return &Observer_ai_copy;
}

void observer_copy_records(const ship *shipp, const ai_info *aip)
{
    // Either pointer may be null, which leaves the matching copy as it was.
    if (shipp) {
        Observer_ship_copy = *shipp;
        // The source's subsystems, arrays and trails stay the source's: the
        // copy must not point into memory freed with the original ship.
        observer_ship_copy_make_empty(&Observer_ship_copy);
    }
    if (aip) {
        Observer_ai_copy = *aip;
    }
}

void hud_observer_hook()
{
}
