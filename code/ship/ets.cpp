// The energy transfer system: level steps, transfers, recharge, the speed
// cap and the AI's rebalance.

#include "ship/ets.h"

#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "sound/sound.h"

#include <cmath>

// Not exact twelfths: the stored values are what every ship's recharge and
// the recharge-percentage queries read.
float Ets_level_fractions[ETS_LEVEL_COUNT] = {0.0f,   0.0833f, 0.167f, 0.25f,  0.333f, 0.417f, 0.5f,
                                              0.583f, 0.667f,  0.75f,  0.833f, 0.9167f, 1.0f};

// When nonzero, ets_update_ship refills a player ship's weapon energy once its ets_ai_timer has
// passed.
int Weapons_always_full = 0;

// ---------------------------------------------------------------- ship access

// The ship and class of a ship object; false for anything else.
static bool ets_ship_of(const object *objp, ship **shipp, ship_class_info **sip)
{
    // The outputs are written only on success. Callers leave their pointers uninitialised, so they
    // must not touch them after a false.
    if (!objp || objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return false;
    }
    ship *sp = &Ships[objp->instance];
    if (sp->ship_class < 0 || sp->ship_class >= MAX_SHIP_CLASSES) {
        return false;
    }
    *shipp = sp;
    *sip = &Ship_classes[sp->ship_class];
    return true;
}

// Decides which systems take part in the split and the steps. An unknown system counts as absent,
// which keeps the null result of ets_level_of away from ets_step.
static bool ets_has_system(const object *objp, const ship *shipp, int system)
{
    switch (system) {
    case ETS_WEAPONS: return ship_has_weapon_energy(shipp);
    case ETS_SHIELDS: return !(objp->flags & OBJ_FLAG_NO_SHIELDS);
    case ETS_ENGINES: return ship_has_max_speed(shipp);
    default: return false;
    }
}

static int *ets_level_of(ship *shipp, int system)
{
    switch (system) {
    case ETS_WEAPONS: return &shipp->ets_weapon_level;
    case ETS_SHIELDS: return &shipp->ets_shield_level;
    case ETS_ENGINES: return &shipp->ets_engine_level;
    default: return nullptr;
    }
}

static int ets_clamp_level(int level)
{
    return level < 0 ? 0 : (level > ETS_MAX_LEVEL ? ETS_MAX_LEVEL : level);
}

// Clamps first, so a level out of range reads an end of the table and not memory beyond it.
static float ets_fraction(int level)
{
    return Ets_level_fractions[ets_clamp_level(level)];
}

static void ets_play(const object *objp, int n)
{
    // The AI's rebalance goes through the same steps and transfers as the player's keys; this test
    // keeps other ships silent.
    if (objp != player_obj || !Snds || n < 0 || n >= Num_game_sounds) {
        return;
    }
    snd_play(&Snds[n], 0.0f, 1.0f, 1, false);
}

// ---------------------------------------------------------------- levels

static void ets_apply_default_split(object *objp, ship *shipp)
{
    const bool w = ets_has_system(objp, shipp, ETS_WEAPONS);
    const bool s = ets_has_system(objp, shipp, ETS_SHIELDS);
    const bool e = ets_has_system(objp, shipp, ETS_ENGINES);
    const int present = (w ? 1 : 0) + (s ? 1 : 0) + (e ? 1 : 0);
    if (present == 0) {
        return;
    }
    // 12 divides evenly by 1, 2 and 3, giving 12, 6 or 4 levels each, so the levels add up to 12
    // for any mix of systems. Absent systems get 0.
    const int share = ETS_MAX_LEVEL / present;
    shipp->ets_weapon_level = w ? share : 0;
    shipp->ets_shield_level = s ? share : 0;
    shipp->ets_engine_level = e ? share : 0;
}

void ets_set_default_levels(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_ship_of(objp, &shipp, &sip)) {
        return;
    }
    // Energy and timer are set even for a class without power output; only the split depends on
    // it.
    shipp->weapon_energy = sip->max_weapon_energy;
    shipp->ets_ai_timer = timestamp(ETS_AI_PERIOD_MS);
    if (sip->power_output != 0.0f) {
        ets_apply_default_split(objp, shipp);
    }
}

void ets_equalize(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_ship_of(objp, &shipp, &sip) || sip->power_output == 0.0f) {
        return;
    }
    ets_apply_default_split(objp, shipp);
}

// The partners of a step, in their fixed order: for weapons shields then
// engines, for shields weapons then engines, for engines weapons then
// shields. Absent systems drop out; returns how many remain.
static int ets_partners(const object *objp, const ship *shipp, int system, int out[2])
{
    // Rows are picked by the system's own value, so the order of the rows must match the ETS_
    // constants.
    static const int order[3][2] = {{ETS_SHIELDS, ETS_ENGINES}, {ETS_WEAPONS, ETS_ENGINES}, {ETS_WEAPONS, ETS_SHIELDS}};
    int n = 0;
    for (int other : order[system]) {
        if (ets_has_system(objp, shipp, other)) {
            out[n++] = other;
        }
    }
    return n;
}

// Moves up to `count` levels one at a time over the partners (in the order
// given), each pass giving each partner one (delta +1, up to 12) or taking
// one (delta -1, down to 0); what cannot be placed in twelve passes is
// dropped.
static void ets_spread(ship *shipp, const int *partners, int n, int count, int delta)
{
    // Each pass goes round the partners once, so the load is shared evenly. Taking 2 from partners
    // at 0 and 5 gets one from the second in each of two passes, leaving 0 and 3.
    for (int pass = 0; pass < ETS_MAX_LEVEL && count > 0; pass++) {
        for (int i = 0; i < n && count > 0; i++) {
            int *level = ets_level_of(shipp, partners[i]);
            if (delta > 0 ? *level < ETS_MAX_LEVEL : *level > 0) {
                *level += delta;
                count--;
            }
        }
    }
}

// Shared by the two steps: dir +1 raises the system, -1 lowers it.
static void ets_step(object *objp, int system, int dir)
{
    ship *shipp;
    ship_class_info *sip;
    // The order matters: the range check protects the table in ets_partners, and the ship must be
    // found before its systems are asked for.
    if (system < ETS_WEAPONS || system > ETS_ENGINES || !ets_ship_of(objp, &shipp, &sip) ||
        !ets_has_system(objp, shipp, system)) {
        return;
    }
    int partners[2];
    const int n = ets_partners(objp, shipp, system, partners);
    // A lone system has nobody to trade with, so its level stays and no sound plays.
    if (n == 0) {
        return;
    }
    int *level = ets_level_of(shipp, system);
    const int room = dir > 0 ? ETS_MAX_LEVEL - *level : *level;
    if (room <= 0) {
        ets_play(objp, ETS_SND_REFUSE);
        return;
    }
    // A step is two levels, or one next to the limit. What the system gains its partners lose:
    // raising weapons from 4/4/4 gives 6/3/3, so a total of 12 is kept.
    const int moved = room < 2 ? room : 2;
    *level += dir * moved;
    if (n == 2) {
        // Raising takes first from the higher partner, lowering gives first to
        // the lower one; a tie keeps the fixed order.
        const int a = *ets_level_of(shipp, partners[0]);
        const int b = *ets_level_of(shipp, partners[1]);
        // The order shows only when one level moves or a partner is at its limit. Raising weapons
        // from 11 with shields 0 and engines 1 takes the one level from engines.
        if (dir > 0 ? b > a : b < a) {
            const int t = partners[0];
            partners[0] = partners[1];
            partners[1] = t;
        }
    }
    ets_spread(shipp, partners, n, moved, -dir);
    ets_play(objp, ETS_SND_CHANGE);
}

void ets_increase_level(object *objp, int system)
{
    ets_step(objp, system, 1);
}

void ets_decrease_level(object *objp, int system)
{
    ets_step(objp, system, -1);
}

// ---------------------------------------------------------------- transfers

// The ship of a transfer: present, alive, with weapons and shields.
static bool ets_transfer_ship(object *objp, ship **shipp, ship_class_info **sip)
{
    // Relies on left-to-right evaluation: *shipp is valid only after ets_ship_of has succeeded.
    return ets_ship_of(objp, shipp, sip) && !((*shipp)->flags & SHIP_DYING) &&
           ets_has_system(objp, *shipp, ETS_WEAPONS) && ets_has_system(objp, *shipp, ETS_SHIELDS);
}

void ets_transfer_weapons_to_shields(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_transfer_ship(objp, &shipp, &sip)) {
        return;
    }
    // A tenth of the stored energy goes across per call.
    float amount = shipp->weapon_energy * 0.2f * 0.5f;
    const float strength = obj_get_shield_strength(objp);
    const float max = shipp->ship_max_shield_strength;
    // Amounts already pending count as arrived, so repeated calls cannot promise more than the
    // shields hold. With maximum 200, strength 185, 8 pending and an amount of 10, the total of
    // 203 is too high and the amount becomes 7.
    if (strength + shipp->target_shield_transfer + amount > max) {
        amount = max - strength - shipp->target_shield_transfer;
    }
    if (amount > 0.0f) {
        ets_play(objp, ETS_SND_CHANGE);
        if (amount > shipp->weapon_energy) {
            amount = shipp->weapon_energy;
        }
        // Only the pending amounts change here, by equal and opposite values; the energy and the
        // shields themselves are left alone.
        shipp->target_shield_transfer += amount;
        shipp->target_weapon_transfer -= amount;
    } else {
        ets_play(objp, ETS_SND_REFUSE);
    }
}

void ets_transfer_shields_to_weapons(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_transfer_ship(objp, &shipp, &sip)) {
        return;
    }
    const float strength = obj_get_shield_strength(objp);
    // A fifth of the shield strength, limited like the other direction: at strength 100 the amount
    // is 20, but weapons at 65 of 80 with nothing pending take only 15. A result of 0 or less is
    // refused with a sound.
    float amount = strength * 0.2f;
    const float max = sip->max_weapon_energy;
    if (shipp->weapon_energy + shipp->target_weapon_transfer + amount > max) {
        amount = max - shipp->weapon_energy - shipp->target_weapon_transfer;
    }
    if (amount > 0.0f) {
        ets_play(objp, ETS_SND_CHANGE);
        if (amount > strength) {
            amount = strength;
        }
        shipp->target_weapon_transfer += amount;
        shipp->target_shield_transfer -= amount;
    } else {
        ets_play(objp, ETS_SND_REFUSE);
    }
}

// ---------------------------------------------------------------- per frame

float ets_speed_cap(int level, float max_speed, float oclk_speed)
{
    const float f = ets_fraction(level);
    const float normal = Ets_level_fractions[4];
    // Exact comparison works because both values come from the same table. Level 4, the share of a
    // three-way split, therefore gives exactly the class's normal speed.
    if (f == normal) {
        return max_speed;
    }
    if (f == 0.0f) {
        return max_speed / 2.0f;
    }
    if (f == 1.0f) {
        return oclk_speed;
    }
    if (f > normal) {
        // Straight line from max_speed at level 4 to oclk_speed at level 12: with 60 and 90, level
        // 8 gives 60 + 0.334 * 30 / 0.667, about 75.
        return max_speed + (f - normal) * (oclk_speed - max_speed) / (1.0f - normal);
    }
    // Straight line from half speed at level 0 up to max_speed at level 4: with a maximum of 60,
    // level 2 gives 30 + 0.167 * 30 / 0.333, about 45.
    return max_speed / 2.0f + f * (max_speed / 2.0f) / normal;
}

// The skill scale of a player ship's recharge from the mission's AI profile
// (1 without one).
static float ets_player_scale(const object *objp, bool shields)
{
    if (!(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
        return 1.0f;
    }
    const ai_profile *profile = Mission_info.ai_profile;
    // The skill level indexes the profile's tables, so one out of range falls back to 1.
    if (!profile || game_skill_level < 0 || game_skill_level >= AI_PROFILE_LEVELS) {
        return 1.0f;
    }
    return shields ? profile->player_shield_recharge_scale[game_skill_level]
                   : profile->player_weapon_recharge_scale[game_skill_level];
}

void ets_update_ship(object *objp, float frametime)
{
    ship *shipp;
    ship_class_info *sip;
    if (frametime <= 0.0f || !ets_ship_of(objp, &shipp, &sip) || (shipp->flags & SHIP_DYING) ||
        sip->power_output == 0.0f) {
        return;
    }

    const float max_weapon = sip->max_weapon_energy;
    // At level 12 and scale 1 this gains 4% of the maximum per second, or 25 seconds from empty to
    // full. Level 4 with a maximum of 100 gains about 1.33 per second.
    shipp->weapon_energy += frametime * 0.04f * max_weapon * ets_fraction(shipp->ets_weapon_level) *
                            ets_player_scale(objp, false);
    if (shipp->weapon_energy > max_weapon) {
        shipp->weapon_energy = max_weapon;
    }

    const float max_shield = shipp->ship_max_shield_strength;
    const float shield_gain = frametime * 0.02f * max_shield * ets_fraction(shipp->ets_shield_level) *
                              ets_player_scale(objp, true);
    obj_add_shield_strength(objp, shield_gain);
    const float total = obj_get_shield_strength(objp);
    // Shrinks the quadrants by one common factor, so the total meets the maximum while their
    // proportions stay: a total of 250 against 200 multiplies each by 0.8.
    if (total > max_shield && total > 0.0f) {
        const float scale = max_shield / total;
        for (float &q : objp->shield_quadrant) {
            q *= scale;
        }
    }

    // Worked out afresh from the class values each time, so the engine damage factor below does
    // not build up from frame to frame.
    shipp->current_max_speed = ets_speed_cap(shipp->ets_engine_level, sip->max_speed, sip->max_overclock_speed);
    // The local player at skill level 0 keeps full speed whatever the state of the engines.
    if (!(objp == player_obj && game_skill_level == 0)) {
        const float engines = ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE);
        if (engines < 0.5f) {
            // Damage counts only below half strength, and then at once: just under 0.5 the cap
            // falls to about 0.71 of itself, at 0.25 to half, and at 0 to nothing.
            shipp->current_max_speed *= std::sqrt(engines > 0.0f ? engines : 0.0f);
        }
    }

    if (timestamp_is_set(shipp->ets_ai_timer) && timestamp_passed(shipp->ets_ai_timer)) {
        if (!(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
            ets_ai_balance(objp);
            // Rearmed only for ships that are not players'. A player ship's timer is left as it
            // is.
            shipp->ets_ai_timer = timestamp(ETS_AI_PERIOD_MS);
        } else if (Weapons_always_full) {
            shipp->weapon_energy = max_weapon;
        }
    }
}

void ets_ai_balance(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    // The zero checks also protect the division by max_weapon_energy just below.
    if (!ets_ship_of(objp, &shipp, &sip) || sip->power_output == 0.0f || (shipp->flags & SHIP_DYING) ||
        shipp->ship_max_shield_strength == 0.0f || sip->max_speed == 0.0f || sip->max_weapon_energy == 0.0f) {
        return;
    }
    // Both shares are taken once. The level steps do not change energy or shields, so the shares
    // hold for the whole pass, while levels are read again because each step shifts the others
    // too.
    const float w = shipp->weapon_energy / sip->max_weapon_energy;
    const float s = obj_get_shield_fraction(objp);
    const bool shields = ets_has_system(objp, shipp, ETS_SHIELDS);

    // Exactly 1 can occur because ets_update_ship clamps the energy to the maximum. With weapons
    // and shields both full, 4/4/4 becomes 2/5/5 here and 3/3/6 after the shield step: spare power
    // drifts to the engines.
    if (w == 1.0f) {
        ets_decrease_level(objp, ETS_WEAPONS);
    }
    if (shields) {
        if (s == 1.0f) {
            ets_decrease_level(objp, ETS_SHIELDS);
        }
        // Shields are raised only if weapons are not low as well; with both under 0.3 just the
        // weapons step below runs.
        if (s < 0.3f && w > 0.3f) {
            ets_increase_level(objp, ETS_SHIELDS);
        }
    }
    if (w < 0.3f) {
        ets_increase_level(objp, ETS_WEAPONS);
    }
    // Keeps the engines from being starved by the steps above, which may have taken levels from
    // them.
    if (shipp->ets_engine_level <= 2) {
        ets_increase_level(objp, ETS_ENGINES);
    }
    if (shields) {
        if (s < 0.1f) {
            // Waits until the pending shield amount is back to 0, so transfers do not pile up from
            // one pass to the next.
            if (shipp->target_shield_transfer == 0.0f && !(shipp->flags & SHIP_DYING)) {
                ets_transfer_weapons_to_shields(objp);
            }
        } else if (w < 0.05f && (s > 0.3f || w <= 0.01f)) {
            // With shields between 0.1 and 0.3 this needs weapons at 0.01 or less; above 0.3 it is
            // enough that they are under 0.05.
            ets_transfer_shields_to_weapons(objp);
        }
        // Around half full, between 0.4 and 0.6, the level is pulled toward 4: 6 drops to 4, 2
        // rises to 4, and 4 itself is left alone.
        if (std::fabs(s - 0.5f) < 0.1f) {
            if (shipp->ets_shield_level >= 5) {
                ets_decrease_level(objp, ETS_SHIELDS);
            } else if (shipp->ets_shield_level <= 3) {
                ets_increase_level(objp, ETS_SHIELDS);
            }
        }
    }
    // The same pull for weapons. It runs last, so it can take back or add to what the shield step
    // just moved.
    if (std::fabs(w - 0.5f) < 0.1f) {
        if (shipp->ets_weapon_level >= 5) {
            ets_decrease_level(objp, ETS_WEAPONS);
        } else if (shipp->ets_weapon_level <= 3) {
            ets_increase_level(objp, ETS_WEAPONS);
        }
    }
}

// ---------------------------------------------------------------- queries

int ets_system_present(const object *objp, int system)
{
    ship *shipp;
    ship_class_info *sip;
    // The second test reads shipp, which is set only if the first one succeeded.
    return ets_ship_of(objp, &shipp, &sip) && ets_has_system(objp, shipp, system) ? 1 : 0;
}

int ets_system_level(const object *objp, int system)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_ship_of(objp, &shipp, &sip)) {
        return 0;
    }
    const int *level = ets_level_of(shipp, system);
    // 0 stands for an unknown system and for an object that is no ship as well as for a real level
    // 0; ets_system_present tells an absent system apart.
    return level ? ets_clamp_level(*level) : 0;
}
