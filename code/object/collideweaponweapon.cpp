// Two weapons: bombs can be shot down by lasers and by each other. The test
// sweeps both weapons' paths of this frame against each other.

#include "object/collide_internal.h"

#include "scripting/scripting.h"

// A bomb younger than this (seconds) cannot be shot down yet.
#define COLLIDE_BOMB_ARM_TIME 1.5f
// Remaining life (s) of a weapon destroyed by another.
#define COLLIDE_SHOT_DOWN_LIFE 0.01f

static void collide_weapon_shot_down(weapon_instance *wp)
{
    wp->lifeleft = COLLIDE_SHOT_DOWN_LIFE;
    wp->weapon_flags |= WF_DESTROYED_BY_WEAPON;
}

// Runs the weapon class's weapon-hit hook main part with "Self" = owner and
// "Weapon" = other, when it has one.
static void collide_run_weapon_hook(script_hook *hook, object *owner, object *other)
{
    if (hook->hook_chunk < 0) {
        return;
    }
    collide_set_hook_object("Self", owner);
    collide_set_hook_object("Weapon", other);
    script_run_hook(&Script_host, hook);
    collide_remove_hook_var("Self");
    collide_remove_hook_var("Weapon");
}

static int collide_run_weapon_override(script_hook *hook)
{
    return hook->override_chunk >= 0 && script_run_override(&Script_host, hook);
}

int collide_weapon_weapon_pair(obj_pair *pair, float /*frametime*/)
{
    object *a = pair->a;
    object *b = pair->b;
    weapon_instance *wpa = collide_weapon_of(a);
    weapon_instance *wpb = collide_weapon_of(b);
    weapon_class_info *wia = collide_weapon_class_of(a);
    weapon_class_info *wib = collide_weapon_class_of(b);
    if (!wpa || !wpb || !wia || !wib) {
        return 1;
    }

    if (a->parent_sig == b->parent_sig) {
        return 1;
    }
    if (wpa->team == wpb->team && vec3d_dot(&a->orient.fvec, &b->orient.fvec) > 0.7f) {
        return 1;
    }

    const int a_bomb = (wia->flags & WCF_BOMB) != 0;
    const int b_bomb = (wib->flags & WCF_BOMB) != 0;
    float ra = a->radius;
    float rb = b->radius;
    if (a_bomb) {
        ra *= 2.0f;
        if (wia->lifetime - wpa->lifeleft < COLLIDE_BOMB_ARM_TIME) {
            return 0;
        }
    }
    if (b_bomb) {
        rb *= 2.0f;
        if (wib->lifetime - wpb->lifeleft < COLLIDE_BOMB_ARM_TIME) {
            return 0;
        }
    }

    if (!collide_broad_may_touch(a, b) || !collide_paths_touch(&a->last_pos, &a->pos, ra, &b->last_pos, &b->pos, rb)) {
        return 0;
    }

    const int a_override = collide_run_weapon_override(&wia->weapon_collision_hook);
    const int b_override = collide_run_weapon_override(&wib->weapon_collision_hook);
    if (!(b_override && !a_override)) {
        collide_run_weapon_hook(&wia->weapon_collision_hook, a, b);
    }
    if (a_override) {
        return 1;
    }
    collide_run_weapon_hook(&wib->weapon_collision_hook, b, a);
    if (b_override) {
        return 1;
    }

    if (a_bomb && b_bomb) {
        collide_weapon_shot_down(wpa);
        collide_weapon_shot_down(wpb);
    } else if (a_bomb) {
        a->hull_strength -= wib->damage;
        if (a->hull_strength < 0.0f) {
            collide_weapon_shot_down(wpa);
        }
    } else if (b_bomb) {
        b->hull_strength -= wia->damage;
        if (b->hull_strength < 0.0f) {
            collide_weapon_shot_down(wpb);
        }
    }
    return 1;
}
