// The small decisions every AI ship keeps up each frame: primary bank and
// linking, countermeasures, reactions to weapons flying at it, shield
// energy, lethality and rearm requests; and the secondary choice by weapon
// flags and the afterburner permission that many behaviours share.

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cmath>

namespace {

// Enemies of the player get the profile value at the skill level, every
// other ship the Medium one.
int profile_level_for(const ship *shipp)
{
    return (shipp && Player_ship && iff_attacks(Player_ship->team, shipp->team)) ? ai_skill_index() : 2;
}

const ai_profile *profile()
{
    return Mission_info.ai_profile;
}

// Without a profile every flag reads as unset, so callers fall back to the plain choice and not
// the smart one.
bool profile_has(uint flag)
{
    const ai_profile *p = profile();
    return p && (p->flags & flag);
}

const weapon_class_info *weapon_class_of(int cls)
{
    return (cls >= 0 && cls < MAX_WEAPON_TYPES) ? &Weapon_classes[cls] : nullptr;
}

// The bank index is not checked here, so callers must pass one below the ship's bank count. A bank
// without a valid weapon class gives 0, the same as a weapon with no flags.
uint primary_flags(const ship_weapon *sw, int bank)
{
    const weapon_class_info *wc = weapon_class_of(sw->primary_bank_weapons[bank]);
    return wc ? wc->flags : 0;
}

// Keeps the current bank when its weapon matches (has the flag, or lacks it
// when want is false), else takes the first bank that does; -1 when none.
int primary_search(ship_weapon *sw, uint flag, bool want)
{
    const int cur = sw->current_primary_bank;
    const int n = sw->num_primary_banks;
    // The class test must stay beside the flag test. An empty bank reports flags 0, so a search
    // with want false would otherwise accept it as a weapon lacking the flag.
    if (cur >= 0 && cur < n && weapon_class_of(sw->primary_bank_weapons[cur]) &&
        ((primary_flags(sw, cur) & flag) != 0) == want) {
        return cur;
    }
    for (int i = 0; i < n; i++) {
        if (!weapon_class_of(sw->primary_bank_weapons[i])) {
            continue;
        }
        if (((primary_flags(sw, i) & flag) != 0) == want) {
            return i;
        }
    }
    return -1;
}

// Same preference for the current bank as primary_search, but on the second flag word, and it can
// only look for a flag that is present.
int primary_search_flags2(ship_weapon *sw, uint flag2)
{
    const int cur = sw->current_primary_bank;
    const int n = sw->num_primary_banks;
    if (cur >= 0 && cur < n) {
        const weapon_class_info *wc = weapon_class_of(sw->primary_bank_weapons[cur]);
        if (wc && (wc->flags2 & flag2)) {
            return cur;
        }
    }
    for (int i = 0; i < n; i++) {
        const weapon_class_info *wc = weapon_class_of(sw->primary_bank_weapons[i]);
        if (wc && (wc->flags2 & flag2)) {
            return i;
        }
    }
    return -1;
}

ai_info *ai_of_object(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

// The reverse of ai_of_object: it goes from the AI record to its ship, then to that ship's object,
// and gives null when either index is out of range.
object *object_of_ai(const ai_info *aip)
{
    if (!aip || aip->ship_index < 0 || aip->ship_index >= MAX_SHIPS) {
        return nullptr;
    }
    const int objnum = Ships[aip->ship_index].objnum;
    return (objnum >= 0 && objnum < MAX_OBJECTS) ? &obj_array[objnum] : nullptr;
}

bool is_small_ship(const ship *shipp)
{
    return (ship_get_class_flags(shipp) & SCF_SMALL_SHIP) != 0;
}

// Object slots are reused, so an index alone may point at a newcomer. The reference holds only
// while the slot is occupied and still carries the signature stored with the index.
bool valid_ref(int objnum, int sig)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE &&
           obj_array[objnum].signature == sig;
}

// Alignment of the weapon's flight with the line to the ship, and the
// distance between them.
float weapon_alignment(const object *objp, const object *wobj, float *dist)
{
    vec3d to_ship;
    *dist = vec3d_normalized_dir(&to_ship, &objp->pos, &wobj->pos);
    // The result is a cosine: 1 means the weapon points straight at the ship, 0.5 is 60 degrees
    // off, and below 0 it points away. It uses the nose direction, not the velocity.
    return vec3d_dot(&wobj->orient.fvec, &to_ship);
}

}  // namespace

// ------------------------------------------------------------------ primaries

int ai_select_primary_weapon(object *shooter, object *target, int wanted_flags)
{
    ship *shipp = ship_of_object(shooter);
    if (!shipp || !target) {
        return -1;
    }
    ship_weapon *sw = &shipp->weapons;
    const int n = sw->num_primary_banks;

    // The plain choice looks only at the puncture flag. A caller who does not ask for it gets a
    // bank that lacks it. If no bank fits, the current bank stays, and only an unset one becomes
    // bank 0.
    if (!profile_has(AIPF_SMART_PRIMARY_WEAPON_SELECTION)) {
        const int found = primary_search(sw, WCF_PUNCTURE, (wanted_flags & WCF_PUNCTURE) != 0);
        if (found >= 0) {
            sw->current_primary_bank = found;
        } else if (sw->current_primary_bank < 0 && n > 0) {
            sw->current_primary_bank = 0;
        }
        return sw->current_primary_bank;
    }

    if (wanted_flags & WCF_PUNCTURE) {
        const int found = primary_search(sw, WCF_PUNCTURE, true);
        if (found >= 0) {
            sw->current_primary_bank = found;
            return found;
        }
    }
    const float s = obj_get_shield_fraction(target);
    // Shield piercing weapons are looked for once the target has at least a tenth of its shields.
    // The search returns before any scoring, so such a weapon wins even over one with a higher
    // damage rate.
    if (s > 0.05f && s >= 0.1f) {
        const int found = primary_search_flags2(sw, WCF2_PIERCE_SHIELDS);
        if (found >= 0) {
            sw->current_primary_bank = found;
            return found;
        }
    }
    int best = -1;
    float best_score = 0.0f;
    for (int i = 0; i < n; i++) {
        const weapon_class_info *wc = weapon_class_of(sw->primary_bank_weapons[i]);
        if (!wc) {
            continue;
        }
        float factor;
        // The factor follows what the shot will meet. At a shield fraction of 0.8 only the shield
        // factor counts, at 0.3 both factors are added, and at 0.02 only the armor factor counts.
        if (s > 0.05f && s <= 0.5f) {
            factor = wc->armor_factor + wc->shield_factor;
        } else if (s > 0.5f) {
            factor = wc->shield_factor;
        } else {
            factor = wc->armor_factor;
        }
        // A weapon without a fire wait would score without bound.
        const float wait = wc->fire_wait > 0.001f ? wc->fire_wait : 0.001f;
        // This is damage per second weighted by the factor: 20 damage every 0.2 seconds at factor
        // 1.5 scores 150. The strict comparison below leaves a tie with the lower bank.
        const float score = factor * wc->damage / wait;
        if (score > best_score) {
            best_score = score;
            best = i;
        }
    }
    sw->current_primary_bank = best >= 0 ? best : 0;
    return sw->current_primary_bank;
}

void ai_decide_primary_linking(object *objp)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_of_object(objp);
    if (!shipp || !aip) {
        return;
    }
    // The link is cleared first and must be earned again on each call, so every early return that
    // follows leaves the primaries unlinked unless it sets the flag itself.
    shipp->flags &= ~SHIP_PRIMARY_LINKED;
    if (Num_weapons >= 263) {
        return;
    }
    const ship_weapon *sw = &shipp->weapons;
    const ship *tship =
        (aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS) ? ship_of_object(&obj_array[aip->target_obj]) : nullptr;
    if (tship) {
        const uint tflags = ship_get_class_flags(tship);
        // A big target that is not huge, attacked as a whole and not at a subsystem, gets
        // everything at once. This return skips the time, ammunition and energy limits further
        // down.
        if ((tflags & SCF_BIG_SHIP) && !(tflags & SCF_HUGE_SHIP) && !aip->target_subsys) {
            shipp->flags |= SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE;
            return;
        }
    }

    bool may_link = true;
    const int g = aip->active_goal_index;
    // Linking fires both banks together, so on a disable or disarm goal a ship with two banks may
    // link only if both hold puncture weapons. Otherwise the second bank would add ordinary hull
    // damage.
    if (g >= 0 && g < MAX_AI_GOALS && (aip->goals[g].mode & (GOAL_DISABLE_SHIP | GOAL_DISARM_SHIP)) &&
        sw->num_primary_banks == 2) {
        may_link = (primary_flags(sw, 0) & WCF_PUNCTURE) && (primary_flags(sw, 1) & WCF_PUNCTURE);
    }
    if (!may_link) {
        return;
    }
    const int32_t now = (int32_t)mission_time;
    if (now < 30 * F1_0) {
        return;
    }
    // Between 30 and 120 seconds a ship may link in about one window out of four. The time is
    // 16.16 fixed point, so the shift by 17 counts windows of two seconds: 40 seconds gives window
    // 20. Mixing in the object index keeps ships from all deciding alike, and the seed keeps the
    // answer steady within a window.
    if (now < 120 * F1_0 && (seeded_rand_int((int32_t)(now >> 17) ^ OBJ_INDEX(objp)) & 3) != 0) {
        return;
    }
    const ai_profile *p = profile();
    if (!p) {
        return;
    }
    const int lvl = ai_skill_index();
    const float hull_third = shipp->ship_max_hull_strength / 3.0f;
    const bool hurt = objp->hull_strength < hull_third;

    bool all_ballistic = sw->num_primary_banks > 0;
    int ammo = 0;
    int capacity = 0;
    for (int i = 0; i < sw->num_primary_banks; i++) {
        const weapon_class_info *wc = weapon_class_of(sw->primary_bank_weapons[i]);
        // One bank that is empty or not ballistic is enough to send the whole ship to the energy
        // test below. Only ballistic banks add to the ammunition totals.
        if (!wc || !(wc->flags2 & WCF2_BALLISTIC)) {
            all_ballistic = false;
            continue;
        }
        ammo += sw->primary_bank_ammo[i];
        capacity += ship_bank_full_load(sw->primary_bank_weapons[i], sw->primary_bank_capacity[i], 0);
    }
    if ((ship_get_class_flags(shipp) & SCF_BALLISTIC_PRIMARIES) && all_ballistic) {
        const float pct = capacity > 0 ? 100.0f * (float)ammo / (float)capacity : 0.0f;
        // Two thresholds apply. With limits of, say, 80 and 50 percent, a ship holding 60 percent
        // links only when its hull is below a third, and one holding 85 percent links in any
        // state. The return after this keeps ballistic ships away from the energy test.
        if (pct > p->link_ammo_always[lvl] || (pct > p->link_ammo_maybe[lvl] && hurt)) {
            shipp->flags |= SHIP_PRIMARY_LINKED;
        }
        return;
    }
    // The profile gives percentages of the weapon store.
    const float max_energy = shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES
                                 ? Ship_classes[shipp->ship_class].max_weapon_energy
                                 : 0.0f;
    const float pct = max_energy > 0.0f ? 100.0f * shipp->weapon_energy / max_energy : 0.0f;
    if (pct > p->link_energy_always[lvl] || (pct > p->link_energy_maybe[lvl] && hurt)) {
        shipp->flags |= SHIP_PRIMARY_LINKED;
    }
}

// ------------------------------------------------------------ weapons at it

void ai_maybe_launch_countermeasure(object *objp, ai_info *aip)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip) {
        return;
    }
    const uint cflags = ship_get_class_flags(shipp);
    if (!(cflags & (SCF_SMALL_SHIP | SCF_TRANSPORT)) || shipp->cmeasure_count <= 0) {
        return;
    }
    // An unset stamp counts as not yet due, so it has to be started before this function can do
    // anything.
    if (!timestamp_is_set(shipp->cmeasure_fire_stamp) || !timestamp_passed(shipp->cmeasure_fire_stamp)) {
        return;
    }
    const bool player_attacks = Player_ship && iff_attacks(Player_ship->team, shipp->team);
    // Weak enemies of the player never launch. Class 1 at skill 2 sums to 3 and stops here, while
    // class 2 at the same skill goes on to the roll.
    if (player_attacks && aip->ai_class + ai_skill_index() <= 3) {
        return;
    }
    const int threat = aip->homing_threat_obj;
    if (threat < 0 || threat >= MAX_OBJECTS || obj_array[threat].type != OBJ_WEAPON) {
        return;
    }
    const object *wobj = &obj_array[threat];
    const float dist = vec3d_dist(&objp->pos, &wobj->pos);
    // Twice the speed is the distance the weapon covers in two seconds: at speed 150 it must be
    // nearer than 300.
    if (dist >= 2.0f * wobj->phys_info.speed) {
        return;
    }
    aip->homing_threat_dist = dist;

    const ai_profile *p = profile();
    const float chance_scale = p ? p->cm_firing_chance[player_attacks ? ai_skill_index() : 2] : 0.0f;
    const float classes = Num_ai_classes > 0 ? (float)Num_ai_classes : 1.0f;
    // The chance grows with the AI class. Class 3 of 5 with a scale of 0.5 gives 0.3, so about
    // three rolls in ten launch. A failed roll waits c * 2000 + 333 ms, here about 933, so that
    // the odds are not rolled again on the next frame.
    const float c = ((float)aip->ai_class / classes) * chance_scale;
    const float r = rand_float01();
    if (c < r) {
        shipp->cmeasure_fire_stamp = timestamp((int)(c * 2000.0f) + 333);
        return;
    }
    // If the weapon record is not usable nothing is launched and the stamp stays due, so the next
    // call tries again. A launch blocks the next one for 666 ms.
    if (wobj->instance >= 0 && wobj->instance < MAX_WEAPONS && Weapons[wobj->instance].weapon_info_index >= 0) {
        ship_launch_countermeasure(objp, -1);
        shipp->cmeasure_fire_stamp = timestamp(666);
    }
}

// Takes over the whole ship mode, not just a submode. The old mode and submode must be saved
// before they are overwritten, and the ship should not be evading already, or the saved mode would
// be the evasion itself. The end stamp is set 15 seconds ahead. The pointer is not checked for
// null.
void ai_start_evade_weapon(ai_info *aip)
{
    aip->active_goal_index = GOAL_ACTIVE_RESERVED;
    aip->resume_mode = aip->mode;
    aip->resume_submode = aip->submode;
    aip->mode = AI_MODE_EVADE_WEAPON;
    aip->submode = -1;
    aip->submode_start = mission_time;
    aip->mode_end_stamp = timestamp(15000);
}

void ai_react_to_incoming_missile(object *objp, ai_info *aip)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip || !is_small_ship(shipp) || (aip->flags & (AI_FLAG_KAMIKAZE | AI_FLAG_NO_DYNAMIC_GOALS))) {
        return;
    }
    const int threat = aip->homing_threat_obj;
    if (threat < 0) {
        return;
    }
    const object *wobj = threat < MAX_OBJECTS ? &obj_array[threat] : nullptr;
    const weapon_instance *wp = (wobj && wobj->type == OBJ_WEAPON && wobj->instance >= 0 && wobj->instance < MAX_WEAPONS)
                                    ? &Weapons[wobj->instance]
                                    : nullptr;
    const weapon_class_info *wc = wp ? weapon_class_of(wp->weapon_info_index) : nullptr;
    // The threat is forgotten when its slot holds no weapon, when the weapon has no homing flag,
    // or when it now homes on something else. A valid class implies a valid weapon record, so wp
    // can be read after the first test.
    if (!wc || wp->homing_object != objp || !(wc->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT))) {
        aip->homing_threat_obj = -1;
        return;
    }
    // Beyond four seconds of flight the ship does not react yet, but it keeps the threat so that a
    // later call can.
    if (vec3d_dist(&objp->pos, &wobj->pos) >= 4.0f * wobj->phys_info.speed) {
        return;
    }
    bool evade = false;
    switch (aip->mode) {
    case AI_MODE_CHASE: {
        // The shift by 18 counts windows of four seconds, and the object index staggers the ships.
        // At 40 seconds the window is 10; for object 6 the exclusive or gives 12, whose low two
        // bits are 0, so it evades.
        const int h = (int)((((int32_t)mission_time) >> 18) ^ OBJ_INDEX(objp)) & 3;
        // Fewer countermeasures make evasion likelier: with 4 left the roll succeeds half the
        // time, with 8 or more it never does. Ships slower than 40 always evade.
        if (h == 0 || objp->phys_info.speed < 40.0f || rand_float01() < 1.0f - 0.125f * (float)shipp->cmeasure_count) {
            if (aip->submode != CHASE_SUB_ATTACK_LOCKED) {
                aip->submode = CHASE_SUB_EVADE_WEAPON;
                aip->submode_start = mission_time;
            }
        }
        // A chasing ship evades inside its chase mode, so it keeps its goal and never reaches
        // ai_start_evade_weapon.
        return;
    }
    case AI_MODE_DOCK:
        if (obj_is_docked(objp) || (aip->flags & (AI_FLAG_BEING_REARMED | AI_FLAG_REARMING_OTHER))) {
            return;
        }
        // As a guard from here on.
        [[fallthrough]];
    case AI_MODE_GUARD:
        // A guard more than 500 away from its charge does not evade, so it is not drawn still
        // further off. If the guard reference is no longer valid there is nothing to return to,
        // and it evades.
        evade = !(valid_ref(aip->guard_obj, aip->guard_sig) &&
                  vec3d_dist(&objp->pos, &obj_array[aip->guard_obj].pos) > 500.0f);
        break;
    case AI_MODE_EVADE_WEAPON:
    case AI_MODE_STRAFE:
    case AI_MODE_PLAY_DEAD:
    case AI_MODE_BAY_DEPART:
    case AI_MODE_SENTRY_GUN:
    case AI_MODE_WARP_OUT:
        return;
    default:
        evade = true;
        break;
    }
    if (evade) {
        ai_start_evade_weapon(aip);
    }
}

void ai_note_weapon_fired_at(object *target_obj, object *weapon_obj)
{
    ai_info *aip = ai_of_object(target_obj);
    if (!aip || !weapon_obj) {
        return;
    }
    // A stealthy target that fires at its hunter gives its place away.
    const int t = aip->target_obj;
    if (t >= 0 && t < MAX_OBJECTS && weapon_obj->parent == t) {
        object *stealthy = &obj_array[t];
        const ship *sship = ship_of_object(stealthy);
        // Only a target the ship cannot see at this moment is recorded; position, velocity and
        // time are stored together so that they describe the same instant.
        if (sship && (sship->flags2 & SHIP2_STEALTH) && !ai_stealth_target_visibility(target_obj, stealthy)) {
            aip->stealth_known_pos = stealthy->pos;
            aip->stealth_known_vel = stealthy->phys_info.vel;
            aip->stealth_known_stamp = timestamp_now();
        }
    }
    // A dead or reused threat slot has to be cleared before the comparison below, which reads that
    // object's position and heading.
    if (aip->threat_weapon_obj >= 0 &&
        (!valid_ref(aip->threat_weapon_obj, aip->threat_weapon_sig) ||
         obj_array[aip->threat_weapon_obj].type != OBJ_WEAPON)) {
        aip->threat_weapon_obj = -1;
    }
    float d;
    const float a = weapon_alignment(target_obj, weapon_obj, &d);
    if (aip->threat_weapon_obj < 0) {
        // The first threat must be within 1500 and pointed no more than 60 degrees away from the
        // ship.
        if (d < 1500.0f && a >= 0.5f) {
            aip->threat_weapon_obj = OBJ_INDEX(weapon_obj);
            aip->threat_weapon_sig = weapon_obj->signature;
        }
        return;
    }
    float d0;
    const float a0 = weapon_alignment(target_obj, &obj_array[aip->threat_weapon_obj], &d0);
    // The old threat no longer points at the ship, so it is dropped and its distance is made huge.
    // With a0 at 0.3, a new weapon at alignment 0.6 and distance 800 then passes all three tests
    // below. If the new one fails them, no threat remains.
    if (a0 < 0.5f) {
        aip->threat_weapon_obj = -1;
        d0 = 9999.9f;
    }
    // A newcomer replaces the threat only if it is nearer and aimed about as well; the margin of
    // 0.01 keeps tiny differences in heading from deciding.
    if (a >= 0.5f && a > a0 - 0.01f && d < d0) {
        aip->threat_weapon_obj = OBJ_INDEX(weapon_obj);
        aip->threat_weapon_sig = weapon_obj->signature;
    }
}

float ai_weapon_time_to_reach(const object *objp, const object *weapon_obj)
{
    if (!objp || !weapon_obj) {
        return -1.0f;
    }
    float d;
    const float a = weapon_alignment(objp, weapon_obj, &d);
    const float speed = weapon_obj->phys_info.speed;
    if (speed < 1.0f) {
        // For a nearly still weapon the division would be meaningless. The result is at least 1,
        // which ai_check_threat_weapon does not treat as urgent.
        return d + 1.0f;
    }
    // Dividing by the squared alignment narrows the reach of badly aimed shots. For radius 10 the
    // limit is 480: at distance 300, alignment 0.9 gives about 370 and counts, while 0.7 gives
    // about 612 and yields -1. The 0.1 test is needed because squaring would hide the sign of a
    // departing weapon.
    if (a > 0.1f && d / (a * a) < 48.0f * objp->radius) {
        return d / speed;
    }
    return -1.0f;
}

void ai_check_threat_weapon(ai_info *aip)
{
    object *objp = object_of_ai(aip);
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !is_small_ship(shipp)) {
        return;
    }
    const int mode = aip->mode;
    // The range 0 to 7 relies on the numeric order of the AI modes. Renumbering them or inserting
    // one changes which modes react here.
    if (!((mode >= 0 && mode <= 7) || mode == AI_MODE_NONE || mode == AI_MODE_PATH || mode == AI_MODE_SAFETY)) {
        return;
    }
    if (mode == AI_MODE_CHASE && aip->submode == CHASE_SUB_ATTACK_LOCKED) {
        return;
    }
    // A ship that has strayed more than 500 from the one it guards carries on and ignores the
    // shot.
    if ((mode == AI_MODE_CHASE || mode == AI_MODE_GUARD) && valid_ref(aip->guard_obj, aip->guard_sig) &&
        vec3d_dist(&objp->pos, &obj_array[aip->guard_obj].pos) > 500.0f) {
        return;
    }
    if (ai_is_instructor(objp)) {
        return;
    }
    if (aip->threat_weapon_obj < 0) {
        return;
    }
    if (!valid_ref(aip->threat_weapon_obj, aip->threat_weapon_sig)) {
        aip->threat_weapon_obj = -1;
        return;
    }
    const float t = ai_weapon_time_to_reach(objp, &obj_array[aip->threat_weapon_obj]);
    // Only an impact less than one second away matters; the -1 that means no hit fails this test
    // as well.
    if (!(t > 0.0f && t < 1.0f)) {
        return;
    }
    // When the ship changes to strafing, that is its whole reaction, and starting an evasion
    // afterwards would override it.
    if (ai_maybe_strafe_on_hit(objp, aip->threat_weapon_obj)) {
        return;
    }
    if (mode != AI_MODE_CHASE) {
        if (!(aip->flags & (AI_FLAG_KAMIKAZE | AI_FLAG_NO_DYNAMIC_GOALS))) {
            ai_start_evade_weapon(aip);
        }
        return;
    }
    // These submodes are left alone, because setting a new one would also restart the submode
    // clock, frame after frame while the weapon approaches.
    switch (aip->submode) {
    case CHASE_SUB_EVADE:
    case CHASE_SUB_AVOID:
    case CHASE_SUB_BREAK_OFF:
    case CHASE_SUB_EVADE_WEAPON:
    case CHASE_SUB_ATTACK_LOCKED:
        return;
    default:
        break;
    }
    // A ship in good shape presses its attack instead of turning away. Either value is enough: a
    // hull at 0.95 with no shields still attacks.
    if (obj_get_hull_fraction(objp) > 0.9f || obj_get_shield_fraction(objp) > 0.8f) {
        aip->submode = CHASE_SUB_CLOSE_ATTACK;
        aip->submode_start = mission_time;
        aip->last_shot_time = mission_time;
    } else {
        aip->submode = CHASE_SUB_EVADE_WEAPON;
        aip->submode_start = mission_time;
    }
}

// ------------------------------------------------------------------ shields

void ai_manage_shields(object *objp, ai_info *aip)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip) {
        return;
    }
    if (!timestamp_is_set(aip->shield_balance_stamp) || !timestamp_passed(aip->shield_balance_stamp)) {
        return;
    }
    const ai_profile *p = profile();
    const float delay = p ? p->shield_manage_delay[profile_level_for(shipp)] : 0.0f;
    const int n = Num_ai_classes;
    const int k = aip->ai_class;
    float seconds = delay;
    // Better classes manage sooner; with a single class the base delay
    // holds (there is no spread to divide by).
    if (n > 1) {
        // The division is done in integers. With five classes the factors for classes 0 to 4 are
        // 3, 2, 1, 0 and 0, so a delay of 2 seconds becomes 8, 6, 4, 2 and 2.
        seconds += (float)((3 * n - 3 * k - 3) / (n - 1)) * delay;
    }
    aip->shield_balance_stamp = timestamp((int)(seconds * 1000.0f));

    if (!is_small_ship(shipp)) {
        return;
    }
    // After ten seconds without a hit no quadrant deserves preference, so the shields are evened
    // out instead.
    if ((int32_t)mission_time - (int32_t)aip->hit_time >= 10 * F1_0) {
        ai_balance_shields(objp);
        return;
    }
    const int hq = aip->hit_quadrant;
    if (hq < 0 || hq > 3) {
        return;
    }
    const float m = obj_get_max_shield_quad(objp);
    const float q = objp->shield_quadrant[hq];
    float a = 0.1f * m;
    // Three quadrants give to one, so each share is limited by the room left in the hit one. With
    // a maximum of 100 and 80 in place, 10 each would reach 110, so the share becomes 20 / 3. A
    // full quadrant gives 0 and ends the transfer.
    if (a * 3.0f + q > m) {
        a = (m - q) / 3.0f;
    }
    if (a <= 0.0f) {
        return;
    }
    float moved = 0.0f;
    for (int i = 0; i < 4; i++) {
        if (i == hq) {
            continue;
        }
        // A quadrant gives no more than it has, so none falls below zero, and the hit quadrant
        // receives exactly what was taken.
        const float give = objp->shield_quadrant[i] < a ? objp->shield_quadrant[i] : a;
        objp->shield_quadrant[i] -= give;
        moved += give;
    }
    objp->shield_quadrant[hq] += moved;
}

void ai_balance_shields(object *objp)
{
    if (!ship_of_object(objp)) {
        return;
    }
    float total = 0.0f;
    for (int i = 0; i < 4; i++) {
        total += objp->shield_quadrant[i];
    }
    // With every quadrant full there is nothing to even out.
    if (total >= obj_get_max_shield_quad(objp) * 4.0f) {
        return;
    }
    const float avg = total / 4.0f;
    const float step = avg * 0.2f;
    // Smart management moves a fifth of the average per call, others a quarter of that. Quadrants
    // of 40, 80, 80 and 40 average 60, so the step is 12 or 3. The clamps in the loop stop each
    // quadrant at the average instead of swinging past it.
    const float move = profile_has(AIPF_SMART_SHIELD_MANAGEMENT) ? step : step / 4.0f;
    for (int i = 0; i < 4; i++) {
        float &q = objp->shield_quadrant[i];
        if (q < avg) {
            q = q + move > avg ? avg : q + move;
        } else if (q > avg) {
            q = q - move < avg ? avg : q - move;
        }
    }
}

// --------------------------------------------------------------- lethality

void ai_update_lethality(object *ship_obj, object *other_obj, float damage)
{
    const ship *hit = ship_of_object(ship_obj);
    if (!hit || !other_obj) {
        return;
    }
    const int parent = other_obj->parent;
    // The shooter may be gone and its slot reused while the shot was in flight, so the signature
    // is compared before the parent gets credit.
    if (parent < 0 || parent >= MAX_OBJECTS || obj_array[parent].signature != other_obj->parent_sig) {
        return;
    }
    object *pobj = &obj_array[parent];
    const ship *pship = ship_of_object(pobj);
    ai_info *paip = ai_of_object(pobj);
    // Damage counts only when the victim's team attacks the shooter's team, so hits on friends do
    // not raise lethality.
    if (!pship || !paip || !iff_attacks(hit->team, pship->team)) {
        return;
    }
    const int wclass = ship_hit_weapon_class(other_obj);
    const weapon_class_info *wc = weapon_class_of(wclass);
    if (wc && (wc->flags & WCF_BEAM) && (ship_get_class_flags(pship) & SCF_BIG_SHIP)) {
        return;
    }
    // 40 points of damage add 1 to the shooter, and the total is held between 0 and 110.
    float l = paip->lethality + damage * 0.025f;
    l = l < 0.0f ? 0.0f : (l > 110.0f ? 110.0f : l);
    paip->lethality = l;
}

// ------------------------------------------------------------------- rearm

// The ship's need for a support ship: 0 none, above 7 desperate.
int ai_rearm_need(object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return 0;
    }
    int n = 0;
    if (Mission_info.flags & MISSION_FLAG_SUPPORT_REPAIRS_HULL) {
        // A full hull adds 0, and since the cast rounds down, any real damage adds at least 1: at
        // 0.9 the term is 6 - 5, at 0.5 it is 6 - 3.
        n += 6 - (int)(obj_get_hull_fraction(objp) * 6.0f);
    }
    const float engines = ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE);
    // Engines weigh twice as much as the other subsystems. At strength 0.5 they add 2, at 0.1 they
    // add 4, and only when destroyed do they add the full 6.
    n += engines <= 0.0f ? 6 : (int)((1.0f - engines) * 3.0f) * 2;
    for (int type : {SUBSYSTEM_COMMUNICATION, SUBSYSTEM_WEAPONS, SUBSYSTEM_SENSORS}) {
        const float s = ship_get_subsys_type_strength(shipp, type);
        n += s <= 0.0f ? 3 : (int)((1.0f - s) * 3.0f);
    }
    const ship_weapon *sw = &shipp->weapons;
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        const int full = ship_bank_full_load(sw->secondary_bank_weapons[i], sw->secondary_bank_capacity[i], 1);
        if (full > 0) {
            // An empty bank adds 3; one round left of four adds 2, from 0.75 * 3 rounded down.
            n += (int)((1.0f - (float)sw->secondary_bank_ammo[i] / (float)full) * 3.0f);
        }
    }
    if ((ship_get_class_flags(shipp) & SCF_BALLISTIC_PRIMARIES) && sw->num_primary_banks > 0) {
        for (int i = 0; i < sw->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
            const weapon_class_info *wc = weapon_class_of(sw->primary_bank_weapons[i]);
            if (!wc || !(wc->flags2 & WCF2_BALLISTIC)) {
                continue;
            }
            const int full = ship_bank_full_load(sw->primary_bank_weapons[i], sw->primary_bank_capacity[i], 0);
            if (full > 0) {
                const float empty = 1.0f - (float)sw->primary_bank_ammo[i] / (float)full;
                // The cube keeps partly used guns from counting. With a single bank, half empty
                // gives 0.6 and adds 0, while fully empty adds 5. With two empty banks each adds
                // 2.
                n += (int)(empty * empty * empty * 5.0f / (float)sw->num_primary_banks);
            }
        }
    }
    return n;
}

bool ai_maybe_request_rearm(object *objp)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_of_object(objp);
    if (!shipp || !aip) {
        return false;
    }
    if (!timestamp_is_set(aip->rearm_check_stamp) || !timestamp_passed(aip->rearm_check_stamp)) {
        return false;
    }
    if (!(ship_get_class_flags(shipp) & (SCF_FIGHTER | SCF_BOMBER)) ||
        (aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED))) {
        return false;
    }
    // The need is cheap to count; the mission's support rules are asked
    // only when there is one.
    const int need = ai_rearm_need(objp);
    if (need == 0 || !ship_support_allowed(objp)) {
        return false;
    }
    const int team = shipp->team;
    // While the team's rearm stamp is still running the request goes out at once, without counting
    // busy ships or nearby enemies.
    if (team >= 0 && team < Num_iffs && timestamp_is_set(Iff_list[team].ai_rearm_timestamp) &&
        !timestamp_passed(Iff_list[team].ai_rearm_timestamp)) {
        ai_request_rearm(objp);
        return true;
    }
    int busy = 0;
    for (ship_obj *so : ship_objs()) {
        const ship *other = ship_obj_ship(so);
        const ai_info *oaip = ai_of_object(ship_obj_object(so));
        if (other && oaip && other->team == team && (oaip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_REARMING_OTHER))) {
            busy++;
        }
    }
    if (busy > 1) {
        return false;
    }
    // Above 7 the ship asks whatever enemies are near, at 2 or less it waits, and from 3 to 7 the
    // enemies around it decide.
    if (need > 7) {
        ai_request_rearm(objp);
        return false;
    }
    if (need <= 2) {
        return false;
    }
    int enemies = 0;
    float nearest = 99999.9f;
    const int mask = iff_get_attacker_mask(team);
    for (ship_obj *so : ship_objs()) {
        const object *eobj = ship_obj_object(so);
        const ship *eship = ship_of_object(eobj);
        if (!eship || !iff_matches_mask(eship->team, mask) || (eship->flags & SHIP_DYING) ||
            (ship_get_class_flags(eship) & (SCF_NAVBUOY | SCF_NO_TYPE))) {
            continue;
        }
        // Part of the radius is taken off so that a large ship counts as near when its hull is,
        // not only its centre.
        const float d = vec3d_dist(&objp->pos, &eobj->pos) - 0.75f * eobj->radius;
        if (d < 2000.0f) {
            enemies++;
            if (d < nearest) {
                nearest = d;
            }
        }
    }
    // A single enemy never prevents a request. More enemies widen the distance required and
    // greater need shrinks it: three enemies at need 5 must all be farther than 1800. Two enemies
    // at need 3 give 2000, which always refuses, since only ships nearer than that were counted.
    if (enemies >= 2 && nearest <= (float)enemies * 3000.0f / (float)need) {
        return false;
    }
    ai_request_rearm(objp);
    return true;
}

void ai_issue_rearm_goal(object *requester_objp, object *support_objp)
{
    ai_info *raip = ai_of_object(requester_objp);
    ai_info *saip = ai_of_object(support_objp);
    const ship *rship = ship_of_object(requester_objp);
    if (!raip || !saip || !rship) {
        return;
    }
    // This flag makes ai_maybe_request_rearm skip the ship from now on, and counts it among the
    // busy ones when its teammates ask.
    raip->flags |= AI_FLAG_AWAITING_REARM;
    if (requester_objp->flags & OBJ_FLAG_PLAYER_SHIP) {
        ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_REARM_SHIP, -1, rship->ship_name, saip);
    }
    ai_add_dynamic_goal(saip, GOAL_REARM_SHIP, rship->ship_name, 1);
}

// ------------------------------------------------- secondaries, afterburner

void ai_select_secondary_by_flags(object *objp, ship_weapon *sw, uint priority1, uint priority2)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_of_object(objp);
    if (!shipp || !sw) {
        return;
    }
    const int old_bank = sw->current_secondary_bank;
    const bool smart = profile_has(AIPF_SMART_SECONDARY_WEAPON_SELECTION);
    uint avoid = 0;
    // Huge and bomber weapons are left out unless one of the priorities names them, so they are
    // not spent through the general fallback.
    if (!((priority1 | priority2) & WCF_HUGE)) {
        avoid |= WCF_HUGE;
    }
    if (!((priority1 | priority2) & WCF_BOMBER_PLUS)) {
        avoid |= WCF_BOMBER_PLUS;
    }
    if (smart && priority1 == 0) {
        avoid |= WCF_HOMING_HEAT | WCF_HOMING_ASPECT;
    }

    // The banks holding ammunition, in bank order.
    int classes[MAX_SHIP_SECONDARY_BANKS];
    int banks[MAX_SHIP_SECONDARY_BANKS];
    int count = 0;
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        if (sw->secondary_bank_ammo[i] > 0 && weapon_class_of(sw->secondary_bank_weapons[i])) {
            classes[count] = sw->secondary_bank_weapons[i];
            banks[count] = i;
            count++;
        }
    }

    int selected = -1;
    int candidate = -1;
    for (int i = 0; i < count; i++) {
        const uint f = Weapon_classes[classes[i]].flags;
        if (f & avoid) {
            continue;
        }
        // The first bank matching priority1 ends the search. A priority2 match is only remembered,
        // and a later one replaces it: if banks 0 and 2 both match, 2 is kept.
        if (f & priority1) {
            selected = banks[i];
            break;
        }
        if (f & priority2) {
            candidate = banks[i];
        }
    }
    if (selected < 0) {
        if (smart && priority2 == 0) {
            avoid |= WCF_HOMING_HEAT | WCF_HOMING_ASPECT;
        }
        selected = candidate;
        // With neither priority met, the first loaded bank not on the avoid list is taken. If
        // there is none the result stays -1, and that is stored as the current bank.
        for (int i = 0; selected < 0 && i < count; i++) {
            if (!(Weapon_classes[classes[i]].flags & avoid)) {
                selected = banks[i];
            }
        }
    }
    sw->current_secondary_bank = selected;
    if (selected >= 0 && aip) {
        // Lock progress was built up for the previous weapon, so a change of bank starts it again
        // from nothing.
        if (selected != old_bank) {
            aip->aspect_lock_age = 0.0f;
            aip->target_locked = 0;
        }
        const weapon_class_info *wc = weapon_class_of(sw->secondary_bank_weapons[selected]);
        if (wc && profile_has(AIPF_ALLOW_RAPID_SECONDARY_DUMBFIRE) &&
            !(wc->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) && wc->fire_wait < 0.5f) {
            aip->flags |= AI_FLAG_FAST_SECONDARY_FIRE;
        }
    }
    ship_animate_secondary_banks(shipp);
}

bool ai_may_use_afterburner(object *objp, const ai_info *aip)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !aip || aip->ai_class == 0) {
        return false;
    }
    // In single player a teammate near the player must not burn toward him. The gap runs between
    // the two radii: at gap 100, heading at him with cosine 0.8 gives 80 and is refused, while 0.4
    // gives 40 and is allowed.
    if (!game_is_multiplayer() && Player_ship && player_obj && shipp->team == Player_ship->team && objp != player_obj) {
        const float gap = vec3d_dist_quick(&objp->pos, &player_obj->pos) - player_obj->radius - objp->radius;
        if (gap < 150.0f) {
            vec3d to_player;
            vec3d_normalized_dir(&to_player, &player_obj->pos, &objp->pos);
            const float a = vec3d_dot(&to_player, &objp->orient.fvec);
            if (a > 0.0f && gap * a > 50.0f) {
                return false;
            }
        }
    }
    const int n = Num_ai_classes;
    // The two best classes burn freely; the others get one window of four seconds out of several.
    // With six classes, class 1 has five slots: at 40 seconds the window is 10, so object 5 may
    // burn (15 % 5 is 0) and object 6 waits until window 14, at 56 seconds.
    if (aip->ai_class < n - 2) {
        const int slots = n - aip->ai_class;
        const int32_t window = ((int32_t)mission_time) >> 18;
        return ((OBJ_INDEX(objp) + window) % slots) == 0;
    }
    return true;
}

// ------------------------------------------------------------- rearm progress

void ai_rearm_progress_reset(ai_info *aip)
{
    // The pointer is used without a check, so the caller must pass a valid AI record.
    aip->rearm_secondary_start = 1;
    aip->rearm_primary_start = 1;
    aip->rearm_done_stamp = 0;
}
