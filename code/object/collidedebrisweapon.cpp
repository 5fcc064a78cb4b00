// Weapons against debris pieces and asteroids: a sphere test of the
// weapon's path of this frame, then the owner's model test; a miss far from
// the target is scheduled by the weapon reach test.

#include "object/collide_internal.h"

#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "math/fvi.h"
#include "weapon/weapon.h"

// target is the debris piece or asteroid, weapon_objp the weapon.
static int collide_target_weapon(obj_pair *pair, object *target, object *weapon_objp, int is_asteroid)
{
    const weapon_class_info *wip = collide_weapon_class_of(weapon_objp);
    if (!wip) {
        return 1;
    }
    vec3d hitpos;
    if (collide_broad_may_touch(target, weapon_objp) &&
        segment_sphere_intersect(&hitpos, &weapon_objp->last_pos, &weapon_objp->pos, &target->pos,
                                 target->radius)) {
        const int hit = is_asteroid ? asteroid_collision_test(target, weapon_objp, &hitpos, nullptr)
                                    : debris_collision_test(target, weapon_objp, &hitpos, nullptr);
        if (hit) {
            weapon_impact(weapon_objp, target, &hitpos);
            if (is_asteroid) {
                asteroid_hit(target, weapon_objp, &hitpos, wip->damage);
            } else {
                debris_hit(target, weapon_objp, &hitpos, wip->damage);
            }
        }
        return 0;
    }
    return weapon_cannot_reach(weapon_objp, target, pair);
}

// A weapon's own motion is its whole sweep: the step is not needed.
int collide_debris_weapon_pair(obj_pair *pair, float /*frametime*/)
{
    return collide_target_weapon(pair, pair->a, pair->b, 0);
}

int collide_asteroid_weapon_pair(obj_pair *pair, float /*frametime*/)
{
    if (!Asteroids_enabled) {
        return 0;
    }
    return collide_target_weapon(pair, pair->a, pair->b, 1);
}
