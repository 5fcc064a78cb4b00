// Targets of the AI: setting the target and targeted subsystem, the search
// for the best enemy, attack orders, and the counts of attackers and of
// homing weapons.

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/awacs.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "hud/hudlock.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>
#include <strings.h>

namespace {

bool is_player_record(const ai_info *aip)
{
    return aip == Player_ai;
}

// Empties an ignore entry whose object no longer carries its signature.
void ignore_entry_refresh(int *obj, int *sig)
{
    if (*obj < 0 || *obj >= MAX_OBJECTS) {
        return;
    }
    // Object slots are reused, so an index alone could make the AI ignore a newcomer that took the
    // slot of the object once named.
    if (obj_array[*obj].signature != *sig) {
        *obj = AI_IGNORE_EMPTY;
        *sig = -1;
    }
}

// Attack counts of the current search: ships whose AI target is the object,
// plus the live turrets of big, non-huge ships aimed at it.
int Search_attackers[MAX_OBJECTS];

// Fills Search_attackers in one pass over the ships, so that a search need not call
// ai_count_attackers for each candidate. The two counts differ: this one ignores team and AI mode
// and adds turrets. The table is only as fresh as the last call, so ai_find_enemy_in_mask refills
// it at its start.
void count_all_attackers()
{
    memset(Search_attackers, 0, sizeof(Search_attackers));
    for (ship_obj *so : ship_objs()) {
        const ship *shipp = ship_obj_ship(so);
        if (!shipp) {
            continue;
        }
        if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
            const int t = Ai_info[shipp->ai_index].target_obj;
            if (t >= 0 && t < MAX_OBJECTS) {
                Search_attackers[t]++;
            }
        }
        const uint cflags = ship_get_class_flags(shipp);
        if (!(cflags & SCF_BIG_SHIP) || (cflags & SCF_HUGE_SHIP)) {
            continue;
        }
        // The list is a ring whose head lies in the ship itself, so the walk ends on coming back
        // to the head. A big ship whose AI target is an object and which has two live turrets
        // aimed at it adds three to that object's count.
        for (const ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            if (!ss->system_info || ss->system_info->type != SUBSYSTEM_TURRET || ss->current_hits <= 0.0f) {
                continue;
            }
            const int t = ss->turret_enemy_objnum;
            if (t >= 0 && t < MAX_OBJECTS) {
                Search_attackers[t]++;
            }
        }
    }
}

}  // namespace

// ------------------------------------------------------------------ target

int ai_set_target(ai_info *aip, int objnum)
{
    // An objnum of -1 is valid and clears the target. An index out of range leaves the record
    // alone and returns the target it has.
    if (!aip || objnum < -1 || objnum >= MAX_OBJECTS) {
        return aip ? aip->target_obj : -1;
    }
    // An AI ship may change its target only once its retarget stamp is set and has elapsed; the
    // player's record is exempt. The request is refused by returning the old target, so callers
    // must go by the return value or target_obj, not by what they asked for.
    if (!is_player_record(aip) && !(timestamp_is_set(aip->retarget_stamp) && timestamp_passed(aip->retarget_stamp))) {
        return aip->target_obj;
    }
    // The frame re-asserts the current target every time: a target that is
    // still the same object keeps its age and its targeted subsystem. This is
    // needed, not a shortcut: a chasing ship aims at the led point only once
    // its target is a second old (younger, it aims where the target is), so
    // an age restarted at every re-assertion would never lead a shot; and
    // the subsystem an order named would be dropped every frame.
    if (objnum >= 0 && objnum == aip->target_obj && obj_array[objnum].signature == aip->target_sig) {
        return objnum;
    }
    aip->prev_target_obj = aip->target_obj;
    if (objnum >= 0) {
        const object *target = &obj_array[objnum];
        const ship *tship = ship_of_object(target);
        // For a stealth ship, where it was and how it moved at this moment is stored with the time
        // as its last known state.
        if (tship && (tship->flags2 & SHIP2_STEALTH)) {
            aip->stealth_known_pos = target->pos;
            aip->stealth_known_vel = target->phys_info.vel;
            aip->stealth_known_stamp = timestamp_now();
        }
    }
    aip->target_obj = objnum;
    aip->target_age = 0.0f;
    aip->target_sig = objnum >= 0 ? obj_array[objnum].signature : -1;
    // The targeted subsystem belongs to the old target, so it is dropped together with any attack
    // path. A caller that wants a subsystem must therefore set it after the target.
    aip->prev_target_subsys = aip->target_subsys;
    aip->target_subsys = nullptr;
    aip->target_subsys_obj = -1;
    ai_clear_attack_path(aip);
    return aip->target_obj;
}

// Call it after ai_set_target, which clears the subsystem whenever the target changes. A null
// subsys clears the choice and the attack path with it.
ship_subsys *ai_set_targeted_subsystem(ai_info *aip, ship_subsys *subsys, int parent_obj)
{
    if (!aip) {
        return nullptr;
    }
    aip->prev_target_subsys = aip->target_subsys;
    aip->target_subsys = subsys;
    aip->target_subsys_obj = parent_obj;
    if (!subsys) {
        ai_clear_attack_path(aip);
        return nullptr;
    }
    // For the player only the lock is restarted; the weapon choice below is for AI ships.
    if (is_player_record(aip)) {
        hud_lock_reset(0.5f);
        return subsys;
    }
    // Against an engine the ship selects its primary weapon again, asking for the puncture flag.
    if (subsys->system_info && subsys->system_info->type == SUBSYSTEM_ENGINE && aip->ship_index >= 0 &&
        aip->ship_index < MAX_SHIPS) {
        ship *shipp = &Ships[aip->ship_index];
        if (shipp->objnum >= 0 && parent_obj >= 0 && parent_obj < MAX_OBJECTS) {
            ai_select_primary_weapon(&obj_array[shipp->objnum], &obj_array[parent_obj], WCF_PUNCTURE);
            ship_animate_primary_banks(shipp);
        }
    }
    return subsys;
}

void ai_clear_attack_path(ai_info *aip)
{
    // Without the flag the path fields are left untouched, so the call costs nothing when no
    // attack path is in use.
    if (!aip || !(aip->flags & AI_FLAG_ATTACK_PATH)) {
        return;
    }
    aip->flags &= ~AI_FLAG_ATTACK_PATH;
    aip->attack_path_end_dist = -1;
    aip->path_first = -1;
    aip->path_current = -1;
    aip->path_count = 0;
}

// ------------------------------------------------------------------ search

void ai_evaluate_enemy_candidate(ai_enemy_search *search, object *candidate)
{
    // Works by elimination and then by weight: the tests down to visibility reject the candidate
    // outright, and the rest turn its distance into a score. The lowest score is kept in best_obj
    // and best_dist, so the caller must reset both before a new round.
    object *self = search->searcher;
    ai_info *aip = search->aip;
    ship *kship = ship_of_object(candidate);
    ship *sship = ship_of_object(self);
    if (!kship || !sship) {
        return;
    }
    const int kobj = OBJ_INDEX(candidate);

    if ((candidate->flags & OBJ_FLAG_PROTECTED) || candidate == self) {
        return;
    }
    // A negative limit admits ships of any wing or none.
    if (search->wing_limit >= 0 && kship->wingnum != search->wing_limit) {
        return;
    }
    if (kship->flags & (SHIP_DYING | SHIP_ARRIVING_STAGE_1 | SHIP_ARRIVING_STAGE_2)) {
        return;
    }
    // Stale entries are emptied before the comparison, or a new object in a reused slot would be
    // skipped as ignored.
    ignore_entry_refresh(&aip->ignore_obj, &aip->ignore_sig);
    if (aip->ignore_obj == kobj) {
        return;
    }
    for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        ignore_entry_refresh(&aip->ignore_list_obj[i], &aip->ignore_list_sig[i]);
        if (aip->ignore_list_obj[i] == kobj) {
            return;
        }
    }
    const uint kflags = ship_get_class_flags(kship);
    if (kflags & (SCF_NAVBUOY | SCF_NO_TYPE)) {
        return;
    }
    if (!iff_matches_mask(kship->team, search->team_mask)) {
        return;
    }

    // A ship the sensors do not show outright gets a second test. A stealth ship must pass the
    // stealth check, any other ship needs a sensor level above 0.4.
    if (!search->skip_visibility && !awacs_get_visibility(candidate, sship)) {
        if (kship->flags2 & SHIP2_STEALTH) {
            if (!ai_stealth_target_visibility(self, candidate)) {
                return;
            }
        } else if (awacs_get_level(candidate, sship, 1) <= 0.4f) {
            return;
        }
    }

    float dist;
    if (kflags & SCF_BIG_SHIP) {
        vec3d nearest;
        // Big ships are measured to the nearest point of their bounding box, since their centre
        // may lie far behind the hull. A searcher inside the box gets a fixed distance of 10.
        if (ai_nearest_point_on_bbox(candidate, &self->pos, &nearest)) {
            dist = 10.0f;
        } else {
            dist = vec3d_dist(&self->pos, &nearest);
        }
    } else {
        dist = vec3d_dist(&self->pos, &candidate->pos);
    }
    if (kflags & (SCF_FIGHTER | SCF_BOMBER)) {
        // Fighters and bombers count as half as far away: one at 1000 scores 500 and beats a
        // larger ship at 600.
        dist *= 0.5f;
    }
    if (!(kflags & SCF_BIG_SHIP)) {
        const int attackers = search->attackers ? search->attackers[kobj] : ai_count_attackers(kobj);
        // Big ships have no limit on attackers. For others, a limit of 4 rules out a target that
        // already has four.
        if (attackers >= search->max_attackers) {
            return;
        }
        // Each attacker adds half the distance again: none leaves it as it is, one gives 1.5
        // times, two give twice. This spreads the attackers over several targets.
        dist *= (float)(attackers + 2) * 0.5f;
    }
    if (candidate->flags & OBJ_FLAG_PLAYER_SHIP) {
        // The lower the skill, the farther away a player's ship seems: the factor is 1.8 at skill
        // 0 and 1.0 at skill 4.
        dist *= 1.0f + (float)(4 - ai_skill_index()) / 5.0f;
    }
    // Since best_dist starts at the search range, the range limits the weighted score, not the
    // true distance: with a range of 1000, a fighter at 1800 without attackers scores 900 and
    // passes. On a tie the ship found earlier stays.
    if (dist < search->best_dist) {
        search->best_dist = dist;
        search->best_obj = kobj;
    }
}

// Searches the wanted wing first and all ships in a second pass if that wing gave nothing. Returns
// the object index or -1 and does not set the target itself. Attackers are counted once for both
// passes.
int ai_find_enemy_in_mask(int objnum, int team_mask, int wing_limit, float range, int max_attackers)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return -1;
    }
    object *self = &obj_array[objnum];
    ship *sship = ship_of_object(self);
    if (!sship || sship->ai_index < 0 || sship->ai_index >= MAX_AI_INFO) {
        return -1;
    }
    ai_info *aip = &Ai_info[sship->ai_index];
    count_all_attackers();

    ai_enemy_search search;
    search.searcher = self;
    search.aip = aip;
    search.team_mask = team_mask;
    search.max_attackers = max_attackers;
    search.attackers = Search_attackers;
    for (int pass = 0; pass < 2; pass++) {
        search.wing_limit = pass == 0 ? wing_limit : -1;
        search.best_obj = -1;
        search.best_dist = range;
        search.skip_visibility = false;
        for (ship_obj *so : ship_objs()) {
            ai_evaluate_enemy_candidate(&search, ship_obj_object(so));
        }

        // A stealthy ship that fired the threat weapon gives itself away.
        const int tw = aip->threat_weapon_obj;
        // The signature shows that the slot still holds the weapon that posed the threat, and the
        // same test is made on the ship that fired it below. Only weapons of the laser subtype
        // give a firer away.
        if (tw >= 0 && tw < MAX_OBJECTS && obj_array[tw].signature == aip->threat_weapon_sig &&
            obj_array[tw].type == OBJ_WEAPON) {
            const object *wobj = &obj_array[tw];
            const weapon_instance *wp = &Weapons[wobj->instance];
            const int parent = wobj->parent;
            if (parent >= 0 && parent < MAX_OBJECTS && obj_array[parent].signature == wobj->parent_sig &&
                wp->weapon_info_index >= 0 && Weapon_classes[wp->weapon_info_index].subtype == WP_LASER) {
                object *firer = &obj_array[parent];
                const ship *fship = ship_of_object(firer);
                if (fship && (fship->flags2 & SHIP2_STEALTH) && ai_stealth_target_visibility(self, firer) != 2) {
                    // The visibility test is lifted for this one candidate only and must be
                    // restored before the next pass. The firer still has to pass the other tests
                    // and beat the best score so far.
                    search.skip_visibility = true;
                    ai_evaluate_enemy_candidate(&search, firer);
                    search.skip_visibility = false;
                }
            }
        }
        // A limit of -1 already covered all ships in the first pass, so a second would find
        // nothing new.
        if (search.best_obj >= 0 || wing_limit == -1) {
            break;
        }
    }
    return search.best_obj;
}

// Searches only when enemy_search_stamp has elapsed. Before that the call clears the current
// target and returns -1, so a caller that needs an answer at once must set the stamp first, as
// ai_start_attack does.
int ai_find_nearest_enemy(int objnum, float range, int max_attackers)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return -1;
    }
    const ship *sship = ship_of_object(&obj_array[objnum]);
    if (!sship || sship->ai_index < 0 || sship->ai_index >= MAX_AI_INFO) {
        return -1;
    }
    ai_info *aip = &Ai_info[sship->ai_index];
    const int mask = iff_get_attack_mask(sship->team);

    if (!timestamp_is_set(aip->enemy_search_stamp) || !timestamp_passed(aip->enemy_search_stamp)) {
        aip->target_obj = -1;
        aip->target_sig = -1;
        return -1;
    }
    const int r = rand_counted();
    // Spreads the searches of many ships over time. The top skill index, one below
    // AI_SKILL_LEVELS, waits 500 to 999 ms; each step lower adds the same amount again, so two
    // steps lower waits three times as long.
    aip->enemy_search_stamp = timestamp((AI_SKILL_LEVELS - ai_skill_index()) * (r % 500 + 500));

    const int t = aip->target_obj;
    if (t >= 0 && t < MAX_OBJECTS) {
        const object *target = &obj_array[t];
        // A current target that is still the same object, hostile and unprotected is kept without
        // a search, even if another enemy is nearer.
        if (target->signature == aip->target_sig) {
            const int team = obj_team(target);
            if (team >= 0 && iff_matches_mask(team, mask) && !(target->flags & OBJ_FLAG_PROTECTED)) {
                return t;
            }
        } else {
            aip->target_obj = -1;
            aip->target_sig = -1;
        }
    }
    return ai_find_enemy_in_mask(objnum, mask, aip->enemy_wing_limit, range, max_attackers);
}

// ------------------------------------------------------------------ orders

void ai_start_attack(object *attacker, object *target, int priority, int keep_subsys)
{
    (void)priority;
    // Sets the target, calls off any rearm, clears the target from the ignore entries and switches
    // to chasing. The stamps are part of the order: they are opened before the target is set and
    // closed afterwards.
    ship *shipp = ship_of_object(attacker);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return;
    }
    ai_info *aip = &Ai_info[shipp->ai_index];
    if (Player_ship && shipp->team == Player_ship->team) {
        aip->avoid_check_stamp = timestamp(0);
    }
    // Marks the retarget delay as elapsed; otherwise ai_set_target could refuse the new target and
    // the order would be lost.
    aip->retarget_stamp = timestamp(0);
    if (target == attacker) {
        return;
    }
    if (target) {
        const int tobj = OBJ_INDEX(target);
        // The aspect lock starts over only for a new target, so repeating an order does not cost
        // the ship its lock.
        if (tobj != aip->target_obj) {
            aip->aspect_lock_age = 0.0f;
        }
        ai_set_target(aip, tobj);
    } else {
        // Without a named target the ship looks for one itself, and the search stamp must have
        // elapsed for that search to run. Ships that already have four attackers are passed over
        // unless they are big.
        aip->enemy_search_stamp = timestamp(0);
        ai_set_target(aip, ai_find_nearest_enemy(OBJ_INDEX(attacker), 99999.9f, 4));
    }
    if (aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED)) {
        ai_abort_rearm(attacker);
    }
    aip->rearm_check_stamp = timestamp(60000);
    // Holds the ordered target for 12 seconds against other changes made through ai_set_target.
    aip->retarget_stamp = timestamp(12000);

    // Read from the record, not from the argument, because the search may have picked the target;
    // -1 is possible if it found none.
    const int tobj = aip->target_obj;
    if (tobj >= 0 && tobj < MAX_OBJECTS) {
        // An ordered target must not stay on the ignore entries, or the next enemy search would
        // reject it.
        if (aip->ignore_obj == tobj) {
            aip->ignore_obj = AI_IGNORE_EMPTY;
            aip->ignore_sig = -1;
        }
        ignore_entry_refresh(&aip->ignore_obj, &aip->ignore_sig);
        for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
            if (aip->ignore_list_obj[i] == tobj) {
                aip->ignore_list_obj[i] = AI_IGNORE_EMPTY;
                aip->ignore_list_sig[i] = -1;
            }
            ignore_entry_refresh(&aip->ignore_list_obj[i], &aip->ignore_list_sig[i]);
        }
    }
    aip->mode = AI_MODE_CHASE;
    aip->submode = CHASE_SUB_ATTACK;
    aip->submode_start = mission_time;

    // With keep_subsys set, the targeted subsystem, the attack path and the target's protection
    // all stay. Otherwise the target's protected flag is cleared on the object itself, which opens
    // it to the searches of other ships too.
    if (!keep_subsys) {
        aip->prev_target_subsys = aip->target_subsys;
        aip->target_subsys = nullptr;
        aip->target_subsys_obj = -1;
        ai_clear_attack_path(aip);
        if (tobj >= 0 && tobj < MAX_OBJECTS) {
            obj_array[tobj].flags &= ~OBJ_FLAG_PROTECTED;
        }
    }
}

// ------------------------------------------------------------------ counts

int ai_count_attackers(int objnum)
{
    // Counts ships hostile to the object's team that have it as their AI target. Objects without a
    // team have no attackers. Turrets are not counted here.
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return 0;
    }
    const int target_team = obj_team(&obj_array[objnum]);
    const bool training = (Mission_info.game_type & MISSION_TYPE_TRAINING) != 0;
    int count = 0;
    for (ship_obj *so : ship_objs()) {
        const object *objp = ship_obj_object(so);
        const ship *shipp = ship_of_object(objp);
        if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
            continue;
        }
        // In training missions an instructor does not count as an attacker.
        if (training && ai_is_instructor(objp)) {
            continue;
        }
        if (target_team < 0 || !iff_attacks(shipp->team, target_team)) {
            continue;
        }
        const ai_info *aip = &Ai_info[shipp->ai_index];
        if (aip->target_obj != objnum) {
            continue;
        }
        // In multiplayer a player's ship counts by its target alone; other ships must also be in
        // chase mode, so one that merely holds the target while doing something else is left out.
        if (game_is_multiplayer() && (objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
            count++;
        } else if (aip->mode == AI_MODE_CHASE) {
            count++;
        }
    }
    return count;
}

// Goes by the start of the ship's name, ignoring case, so "Instructor 2" matches as well.
bool ai_is_instructor(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp && strncasecmp(shipp->ship_name, "instructor", 10) == 0;
}
