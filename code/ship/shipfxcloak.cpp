// Weapon-fire light flashes (a model light near a gun lit for a moment after
// each shot) and the cloak stages of ships.

#include "ship/shipfx.h"

#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "weapon/muzzleflash.h"
#include "weapon/weapon.h"

#define FIRE_LIGHT_PRIMARY_SECONDS 0.5f
#define FIRE_LIGHT_SECONDARY_SECONDS 0.25f
// Only model lights of this type flash.
#define FIRE_LIGHT_MODEL_TYPE 1

// Cloak: a warp drops it for this long; a badly hurt ship for much longer.
#define CLOAK_DROP_WARP_MS 1000
#define CLOAK_DROP_DAMAGED_MS 25000
#define CLOAK_DROP_HULL_FRACTION 0.2f

// A slot with objnum below 0 is free. The signature is kept next to the object number because a
// number can be taken over by a later object, which must not inherit the flash.
shipfx_fire_light Fire_lights[MAX_FIRE_LIGHTS];
// Highest slot that can be lit, -1 when none is. The loops below stop here, and free slots may lie
// beneath it.
int Fire_light_highest = -1;

void shipfx_fire_light_init()
{
    for (shipfx_fire_light &fl : Fire_lights) {
        fl.objnum = -1;
        fl.signature = 0;
        fl.light_index = -1;
        fl.elapsed = 0.0f;
        fl.duration = 0.0f;
    }
    Fire_light_highest = -1;
}

// The type-1 light of the model nearest point (model axes); -1 none.
static int nearest_fire_light(const loaded_model *pm, const vec3d *point)
{
    // Squared distances are enough to compare, so no root is taken. A null model or one without
    // light points skips the loop and gives -1; on a tie the earlier light stays.
    int best = -1;
    float best_d = 0.0f;
    for (int i = 0; pm && pm->light_points && i < pm->light_point_count; i++) {
        if (pm->light_points[i].type != FIRE_LIGHT_MODEL_TYPE) {
            continue;
        }
        const float d = vec3d_dist_squared(&pm->light_points[i].position, point);
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

// Creates the muzzle flash first, then looks for a model light, so a ship without such lights
// still gets its muzzle flash. A bad weapon class skips only the muzzle flash.
void shipfx_fire_light_start(object *objp, ship *shipp, const vec3d *gun_point, const vec3d *dir, int secondary,
                             int weapon_class)
{
    if (!objp || !shipp || !gun_point) {
        return;
    }
    if (weapon_class >= 0 && weapon_class < MAX_WEAPON_TYPES && weapon_class < Num_weapon_types) {
        const weapon_class_info *wip = &Weapon_classes[weapon_class];
        if ((wip->flags & WCF_MUZZLE_FLASH) && !(wip->flags & WCF_FLAK)) {
            vec3d world;
            // The gun point is in model axes: turn it by the ship's orientation, then add the
            // ship's position to get the world point.
            vec3d_unrotate(&world, gun_point, &objp->orient);
            vec3d_add_to(&world, &objp->pos);
            mflash_create(&world, dir ? dir : &objp->orient.fvec, &objp->phys_info, wip->muzzle_flash);
        }
    }
    const int light = nearest_fire_light(model_get_polymodel(shipp->model_num), gun_point);
    if (light < 0) {
        return;
    }
    const int objnum = OBJ_INDEX(objp);
    const float duration = secondary ? FIRE_LIGHT_SECONDARY_SECONDS : FIRE_LIGHT_PRIMARY_SECONDS;
    int free_slot = -1;
    // Look for this ship and light first, noting the first free slot on the way. A repeated shot
    // restarts its own slot, so one light never fills two slots and its brightness is not added
    // twice.
    for (int i = 0; i <= Fire_light_highest; i++) {
        shipfx_fire_light *fl = &Fire_lights[i];
        if (fl->objnum == objnum && fl->signature == objp->signature && fl->light_index == light) {
            fl->elapsed = 0.0f;
            fl->duration = duration;
            return;
        }
        if (fl->objnum < 0 && free_slot < 0) {
            free_slot = i;
        }
    }
    if (free_slot < 0) {
        if (Fire_light_highest >= MAX_FIRE_LIGHTS - 1) {
            return;  // every slot lit
        }
        free_slot = ++Fire_light_highest;
    }
    shipfx_fire_light *fl = &Fire_lights[free_slot];
    fl->objnum = objnum;
    fl->signature = objp->signature;
    fl->light_index = light;
    fl->elapsed = 0.0f;
    fl->duration = duration;
}

// Adds to values held by the model, not by the ship, and clears nothing: a second call before the
// values are reset adds the same flash again.
void shipfx_fire_light_apply(object *objp, ship *shipp)
{
    if (!objp || !shipp) {
        return;
    }
    loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!pm || !pm->light_points) {
        return;
    }
    const int objnum = OBJ_INDEX(objp);
    for (int i = 0; i <= Fire_light_highest; i++) {
        const shipfx_fire_light *fl = &Fire_lights[i];
        // The light index is checked against the current model's count, and a duration of 0 is
        // kept out of the division. Brightness falls linearly: 0.125 s into a 0.5 s flash it adds
        // 0.75 * 255 + 0.5, cut to 191.
        if (fl->objnum != objnum || fl->signature != objp->signature || fl->light_index < 0 ||
            fl->light_index >= pm->light_point_count || fl->duration <= 0.0f) {
            continue;
        }
        // The model keeps the value as a whole brightness 0..255.
        pm->light_points[fl->light_index].value += (uint)((1.0f - fl->elapsed / fl->duration) * 255.0f + 0.5f);
    }
}

void shipfx_fire_light_frame(float frametime)
{
    for (int i = 0; i <= Fire_light_highest; i++) {
        shipfx_fire_light *fl = &Fire_lights[i];
        if (fl->objnum < 0) {
            continue;
        }
        fl->elapsed += frametime;
        // The object number is tested before it indexes obj_array; a changed signature means the
        // ship that fired is gone.
        const bool gone = fl->objnum >= MAX_OBJECTS || obj_array[fl->objnum].signature != fl->signature;
        if (gone || fl->elapsed >= fl->duration) {
            fl->objnum = -1;
        }
    }
    // Lower the mark past free slots at the end. With slots 0 to 3 in use, freeing 2 changes
    // nothing, but freeing 3 afterwards drops the mark to 1.
    while (Fire_light_highest >= 0 && Fire_lights[Fire_light_highest].objnum < 0) {
        Fire_light_highest--;
    }
}

// ------------------------------------------------------------------ cloak

void shipfx_cloak_pending(ship *shipp, int delay_ms, int new_direction)
{
    if (!shipp) {
        return;
    }
    // A random direction in the x-y plane: z is dropped, so the rest is scaled back to unit
    // length. Without new_direction the texture keeps its shift and drift from before.
    if (new_direction) {
        vec3d rate;
        vec3d_rand_unit(&rate);
        rate.z = 0.0f;
        vec3d_normalize_quiet(&rate);
        shipp->cloak_tex_shift_speed = rate;
        shipp->cloak_tex_shift = {0.0f, 0.0f, 0.0f};
    }
    // Stage 1 only waits; shipfx_cloak_step sets the stealth flag once this stamp has passed.
    shipp->cloak_stage_stamp = timestamp(delay_ms);
    shipp->cloak_stage = 1;
}

// The cloak alpha of a cloaked ship at distance d from the eye with radius r:
// half up close, fading with distance to almost nothing beyond 20 radii.
static int cloak_alpha_at(float d, float r)
{
    float alpha;
    if (d <= 3.0f * r) {
        alpha = 127.5f;
    } else if (d < 20.0f * r) {
        // A straight line in d / r: at 10 radii it is (0.5882353 - 0.2757353) * 255 = 79.7, cut to
        // 79.
        alpha = (d / r * -0.02757353f + 0.5882353f) * 255.0f;
    } else {
        alpha = 7.96875f;
    }
    return (int)alpha;
}

// Stage 3 keeps the cloak down for ms. A ship whose class is stealthy by itself keeps its stealth
// flag.
static void cloak_drop(ship *shipp, int ms)
{
    shipp->cloak_stage = 3;
    shipp->cloak_stage_stamp = timestamp(ms);
    if (shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes ||
        !(Ship_classes[shipp->ship_class].flags & SCF_STEALTH)) {
        shipp->flags2 &= ~SHIP2_STEALTH;
    }
}

// Stages run 1 (waiting), 2 (cloaked), 3 (dropped), then 0, where the ship stays until
// shipfx_cloak_pending starts it again.
void shipfx_cloak_step(ship *shipp, float frametime)
{
    if (!shipp) {
        return;
    }
    const object *objp = (shipp->objnum >= 0 && shipp->objnum < MAX_OBJECTS) ? &obj_array[shipp->objnum] : nullptr;
    switch (shipp->cloak_stage) {
    case 1:
        if (timestamp_passed(shipp->cloak_stage_stamp)) {
            shipp->cloak_stage = 2;
            shipp->flags2 |= SHIP2_STEALTH;
        }
        break;
    case 2: {
        // Without an object or a maximum strength the hull counts as full, so neither causes a
        // drop. A hull of 150 out of 1000 gives 0.15 and drops the cloak.
        const float hull = (objp && shipp->ship_max_hull_strength > 0.0f)
                               ? objp->hull_strength / shipp->ship_max_hull_strength
                               : 1.0f;
        if (shipp->flags & (SHIP_ARRIVING | SHIP_DEPART_WARP)) {
            cloak_drop(shipp, CLOAK_DROP_WARP_MS);
        } else if (hull < CLOAK_DROP_HULL_FRACTION) {
            cloak_drop(shipp, CLOAK_DROP_DAMAGED_MS);
        } else if (objp && objp->type == OBJ_SHIP && objp->radius > 0.0f) {
            shipp->cloak_alpha = cloak_alpha_at(vec3d_dist(&objp->pos, &r3d_eye_position), objp->radius);
        } else {
            shipp->cloak_alpha = 255;
        }
        break;
    }
    case 3:
        if (timestamp_passed(shipp->cloak_stage_stamp)) {
            shipp->cloak_stage = 0;
        }
        break;
    default:
        break;
    }
    // Runs in all stages, so the texture keeps drifting while the cloak waits or is down.
    vec3d_add_scaled(&shipp->cloak_tex_shift, &shipp->cloak_tex_shift_speed, frametime);
}
