// Support ships, fighter bays and warp-out checks: whether support may come,
// which support ship answers, which carrier can take ships in, and whether
// engines and navigation still allow a warp-out.

#include "ship/ship.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "network/multi.h"

#include <strings.h>

// Subsystems whose model name starts with this word are fighter bays.
#define SHIP_FIGHTER_BAY_WORD "fighter"
#define SHIP_FIGHTER_BAY_WORD_LEN 7
// Support ships come out of the anchor's fighter bay.
#define SUPPORT_ARRIVE_FROM_BAY 3
// Engines or navigation below this strength keep a ship from warping out.
#define SHIP_WARP_MIN_STRENGTH 0.3f
// The repair-ship search starts with this distance to beat.
#define SHIP_REPAIR_SEARCH_DIST 99999.0f

static const uint Ship_leaving_flags = SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY;

// Counts the ship's fighter bays and the working ones among them.
static void ship_count_fighter_bays(const ship *shipp, int *bays, int *working)
{
    *bays = 0;
    *working = 0;
    const ship_subsys *head = &shipp->subsys_list;
    for (const ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        if (!ss->system_info ||
            strncasecmp(ss->system_info->name, SHIP_FIGHTER_BAY_WORD, SHIP_FIGHTER_BAY_WORD_LEN) != 0) {
            continue;
        }
        (*bays)++;
        if (!ship_subsys_is_destructible(ss) || ss->current_hits > 0.0f) {
            (*working)++;
        }
    }
}

bool ship_fighterbays_destroyed(const ship *shipp)
{
    if (!shipp) {
        return false;
    }
    int bays = 0;
    int working = 0;
    ship_count_fighter_bays(shipp, &bays, &working);
    return bays > 0 && working == 0;
}

// True when the ship's bays let ships through: it has none, or one works.
static bool ship_bays_usable(const ship *shipp)
{
    int bays = 0;
    int working = 0;
    ship_count_fighter_bays(shipp, &bays, &working);
    return bays == 0 || working > 0;
}

int ship_find_team_carrier(int team)
{
    for (const ship_obj *so : ship_objs()) {
        const ship *shipp = ship_obj_ship(so);
        if (!shipp || shipp->team != team || (shipp->flags & Ship_leaving_flags)) {
            continue;
        }
        const int shipnum = (int)(shipp - Ships);
        if (ship_model_has_bay_paths(shipnum) && ship_bays_usable(shipp)) {
            return shipnum;
        }
    }
    return -1;
}

bool ship_support_allowed(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return false;
    }
    const support_ship_info *support = &Mission_info.support;

    // 1. The mission's limit.
    if (support->max_support_ships == 0 ||
        (support->max_support_ships > 0 && support->ships_used >= support->max_support_ships)) {
        return false;
    }

    // 2. A carrier to come out of.
    if (support->arrival_location == SUPPORT_ARRIVE_FROM_BAY) {
        const int anchor = support->arrival_anchor;
        if (anchor < 0 || anchor >= Num_anchor_names || anchor >= MAX_ANCHOR_NAMES) {
            return false;
        }
        const int carrier_num = ship_find_by_name(Anchor_names[anchor], 0);
        const ship *carrier = carrier_num >= 0 ? &Ships[carrier_num] : nullptr;
        if (!carrier || (carrier->flags & Ship_leaving_flags) || !ship_bays_usable(carrier)) {
            return false;
        }
    }

    // 3. The team may be served.
    const bool team_served =
        shipp->team >= 0 && shipp->team < Num_iffs && (Iff_list[shipp->team].flags & IFFF_SUPPORT_ALLOWED);
    if (game_is_normal()) {
        if (!team_served) {
            return false;
        }
    } else {
        if (netgame.type_flags & NG_TYPE_DOGFIGHT) {
            return false;
        }
        if ((Mission_info.game_type & MISSION_TYPE_MULTI_COOP) && !team_served) {
            return false;
        }
    }

    // 4. A support class for the requester.
    const int species = ship_class_get_species(shipp->ship_class);
    const bool species_served = species >= 0 && species < 32 && (support->species_with_support & (1 << species));
    if (support->ship_class < 0 && !species_served) {
        return false;
    }

    // 5. A rearm dock point on the requester.
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!pm) {
        return false;
    }
    for (int i = 0; i < pm->dock_count; i++) {
        if (pm->docks[i].type_flags & DOCK_TYPE_REARM) {
            return true;
        }
    }
    return false;
}

object *ship_find_repair_ship(const object *requester)
{
    const ship *req = ship_of_object(requester);
    if (!req || !ship_support_allowed(requester)) {
        return nullptr;
    }
    object *first = nullptr;
    object *best = nullptr;
    float best_dist = SHIP_REPAIR_SEARCH_DIST;
    int candidates = 0;
    for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
        if (objp->type != OBJ_SHIP || (objp->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (!shipp || shipp->team != req->team || !(ship_get_class_flags(shipp) & SCF_SUPPORT) ||
            (shipp->flags & Ship_leaving_flags)) {
            continue;
        }
        candidates++;
        if (!first) {
            first = objp;
        }
        const bool busy = shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO &&
                          (Ai_info[shipp->ai_index].flags & AI_FLAG_REARMING_OTHER);
        const float dist = vec3d_dist(&objp->pos, &requester->pos);
        if (!busy && dist < best_dist) {
            best = objp;
            best_dist = dist;
        }
        // Only the first two support ships are ever considered.
        if (candidates >= 2) {
            break;
        }
    }
    return best ? best : first;
}

bool ship_engines_allow_warp(const ship *shipp)
{
    if (!shipp) {
        return false;
    }
    if (game_skill_level == 0) {
        return true;
    }
    return ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE) >= SHIP_WARP_MIN_STRENGTH;
}

bool ship_navigation_allows_warp(const ship *shipp)
{
    if (!shipp) {
        return false;
    }
    const ai_profile *profile = Mission_info.ai_profile;
    if (!profile || !(profile->flags & AIPF_NAVIGATION_SUBSYS_GOVERNS_WARP)) {
        return true;
    }
    if (game_skill_level == 0) {
        return true;
    }
    return ship_get_subsys_type_strength(shipp, SUBSYSTEM_NAVIGATION) >= SHIP_WARP_MIN_STRENGTH;
}
