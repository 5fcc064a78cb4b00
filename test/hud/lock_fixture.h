// Shared by the missile-lock tests: the player's secondary made an aspect
// seeker with known lock rates.
#ifndef TEST_HUD_LOCK_FIXTURE_H
#define TEST_HUD_LOCK_FIXTURE_H

#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

namespace locktest {

// The player's first secondary bank made current with 4 rounds, its class an
// aspect seeker: a 1 s lock at 100 pixels a second, catching up at 200 with
// a penalty of 10, a range of 2000 m. The class, with its record as it was
// in *saved; -1 when the ship has no secondary bank or the bank is empty.
inline int arm_aspect_seeker(weapon_class_info *saved)
{
    ship_weapon *sw = &Player_ship->weapons;
    if (sw->num_secondary_banks <= 0) {
        return -1;
    }
    sw->current_secondary_bank = 0;
    sw->secondary_bank_ammo[0] = 4;
    const int wc = sw->secondary_bank_weapons[0];
    if (wc < 0) {
        return -1;
    }
    *saved = Weapon_classes[wc];
    weapon_class_info *wip = &Weapon_classes[wc];
    wip->flags = (wip->flags & ~WCF_HOMING_HEAT) | WCF_HOMING_ASPECT;
    wip->min_lock_time = 1.0f;
    wip->lock_pixels_per_sec = 100;
    wip->catchup_pixels_per_sec = 200;
    wip->catchup_penalty = 10;
    wip->weapon_range = 2000.0f;
    return wc;
}

}  // namespace locktest

#endif
