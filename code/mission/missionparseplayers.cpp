// The mission sections of the players' side: "#Plot Info", "#Players" (the
// starting ship and the teams' pools) and "#Reinforcements".

#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"
#include "mission/missionparse_sections_internal.h"

#include "ai/ai.h"
#include "cfile/cfile.h"
#include "globalincs/gamemode.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missionmessage.h"
#include "missionui/redalert.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

// ---------------------------------------------------------------------------
// "#Plot Info" and "#Players"

void mission_parse_plot_info()
{
    // The whole section may be left out, but once its header is present each line below has to
    // follow in exactly this order, since none of them is read as optional.
    if (!optional_string("#Plot Info")) {
        return;
    }
    // An old section: its values are read and dropped.
    char dummy[64];
    required_string("$Tour:");
    stuff_string(dummy, STUFF_NAME, NAME_LENGTH);
    required_string("$Pre-Briefing Cutscene:");
    stuff_string(dummy, STUFF_FILESPEC, sizeof(dummy));
    required_string("$Pre-Mission Cutscene:");
    stuff_string(dummy, STUFF_FILESPEC, sizeof(dummy));
    required_string("$Next Mission Success:");
    stuff_string(dummy, STUFF_NAME, NAME_LENGTH);
    required_string("$Next Mission Partial:");
    stuff_string(dummy, STUFF_NAME, NAME_LENGTH);
    required_string("$Next Mission Failure:");
    stuff_string(dummy, STUFF_NAME, NAME_LENGTH);
}

// Whether a pool pair of class cls survives the campaign filter; allowed is
// the campaign's list of size entries.
static bool pool_class_allowed(int cls, const ubyte *allowed, int size)
{
    // The range test guards the array read, so a class of -1 or of size counts as not allowed.
    // Campaign play goes by this result alone. In multiplayer the server keeps any class and the
    // other machines fall back on the list. In other games even an out-of-range class passes, so
    // callers check the range themselves before they use the class as an index.
    const bool campaign_allows = cls >= 0 && cls < size && allowed[cls] != 0;
    if (game_is_campaign_mode()) {
        return campaign_allows;
    }
    if (game_is_multiplayer()) {
        return multi_is_server() || campaign_allows;
    }
    return true;
}

// Pool lists hold (class, amount) pairs: at most this many numbers.
#define POOL_SHIP_LIST_MAX (2 * MAX_POOL_SHIP_CHOICES)
// Also the size of the one buffer that both pool reads share, so the ship limit above must not
// exceed it. 400 numbers make 200 weapon pairs.
#define POOL_WEAPON_LIST_MAX 400
#define POOL_STARTING_WINGS_MAX 3

// Reads one block of lines per team, one after another, into that team's Team_pools entry.
// Num_teams must already be set, because it alone decides how many blocks are expected.
void mission_parse_player_pools()
{
    // The loops below test a class against one limit and then index arrays sized by another, so a
    // change to either limit must stop the build here.
    static_assert(MAX_POOL_SHIP_CHOICES == MAX_SHIP_CLASSES, "one choice per ship class");
    static_assert(MAX_POOL_WEAPONS == MAX_WEAPON_TYPES, "one amount per weapon class");
    static_assert(sizeof(Campaign.ships_allowed) == MAX_SHIP_CLASSES, "campaign ship list");
    static_assert(sizeof(Campaign.weapons_allowed) == MAX_WEAPON_TYPES, "campaign weapon list");

    // Clamped to the range 1 to MAX_TEAM_POOLS: a count of 0 still reads one block, and a larger
    // count cannot index past Team_pools.
    const int teams = Num_teams < 1 ? 1 : (Num_teams > MAX_TEAM_POOLS ? MAX_TEAM_POOLS : Num_teams);
    for (int team = 0; team < teams; team++) {
        team_pool *pool = &Team_pools[team];

        // The name is global, not kept per team, so when several blocks carry this line the last
        // one read stays.
        if (optional_string("$Starting Shipname:")) {
            mission_read_name(Starting_ship_name, NAME_LENGTH);
        }

        required_string("$Ship Choices:");
        int list[POOL_WEAPON_LIST_MAX];
        int count = stuff_int_list(list, POOL_SHIP_LIST_MAX, SHIP_CLASS_LIST_TYPE);
        pool->ship_choice_count = 0;
        // The i + 1 test drops an odd number at the end: with a count of 5 the pairs at 0 and 2
        // are used and the fifth number is ignored.
        for (int i = 0; i + 1 < count; i += 2) {
            const int cls = list[i];
            if (cls < 0 || cls >= MAX_SHIP_CLASSES) {
                parse_error_report(0, "Ship class %d in the ship choices is out of range; it is dropped.\n", cls);
                continue;
            }
            if (!pool_class_allowed(cls, Campaign.ships_allowed, MAX_SHIP_CLASSES)) {
                continue;
            }
            // Kept choices are packed without gaps. If the pairs are (3, 5), (7, 2), (9, 1) and
            // class 7 is filtered out, slots 0 and 1 hold classes 3 and 9. The list limit allows
            // no more pairs than there are slots, so no bound check is needed.
            pool->ship_choice_class[pool->ship_choice_count] = cls;
            pool->ship_choice_amount[pool->ship_choice_count] = list[i + 1];
            pool->ship_choice_count++;
        }

        if (optional_string("+Starting Wings:")) {
            char wings[POOL_STARTING_WINGS_MAX][NAME_LENGTH];
            stuff_string_list(wings, POOL_STARTING_WINGS_MAX);
        }

        pool->default_ship = -1;
        if (optional_string("+Default_ship:")) {
            char name[NAME_LENGTH];
            mission_read_name(name, NAME_LENGTH);
            pool->default_ship = ship_class_lookup_by_name(name);
        }
        // Covers both a missing line and a name for which the lookup gave a negative number.
        if (pool->default_ship < 0) {
            // With no choice kept there is no first slot to take.
            pool->default_ship = pool->ship_choice_count > 0 ? pool->ship_choice_class[0] : -1;
        }

        // Unlike the ship choices, this array is indexed by weapon class. Clearing it gives
        // unlisted classes an amount of 0, and a class listed twice keeps the later amount: (4,
        // 10) then (4, 6) leaves 6 at index 4.
        memset(pool->weapon_amount, 0, sizeof(pool->weapon_amount));
        if (optional_string("+Weaponry Pool:")) {
            count = stuff_int_list(list, POOL_WEAPON_LIST_MAX, WEAPON_POOL_LIST_TYPE);
            for (int i = 0; i + 1 < count; i += 2) {
                const int cls = list[i];
                if (cls < 0 || cls >= MAX_WEAPON_TYPES) {
                    continue;
                }
                if (pool_class_allowed(cls, Campaign.weapons_allowed, MAX_WEAPON_TYPES)) {
                    pool->weapon_amount[cls] = list[i + 1];
                }
            }
        }
    }
}

// Reinforcements the player may call ("#Reinforcements").
static const char *const Reinforcement_type_names[NUM_REINFORCEMENT_TYPES] = {"Attack/Protect", "Repair/Rearm"};

// ---------------------------------------------------------------------------
// "#Reinforcements"

void mission_parse_reinforcement(mission_info *pm)
{
    (void)pm;
    // Filled locally and copied into the table as the last step, so an entry that is turned down
    // leaves Reinforcements as it was. The zeroing also keeps the message lists blank when their
    // lines are absent.
    reinforcement entry;
    memset(&entry, 0, sizeof(entry));

    required_string("$Name:");
    mission_read_name(entry.name, NAME_LENGTH);
    required_string("$Type:");
    entry.type = mission_read_name_lookup(Reinforcement_type_names, NUM_REINFORCEMENT_TYPES, "reinforcement type");
    required_string("$Num times:");
    stuff_int(&entry.uses);
    entry.num_used = 0;
    entry.flags = 0;
    entry.arrival_delay = 0;
    if (optional_string("+Arrival delay:")) {
        stuff_int(&entry.arrival_delay);
    }
    if (optional_string("+No Messages:")) {
        stuff_string_list(entry.no_messages, MAX_REINFORCEMENT_MESSAGES);
    }
    if (optional_string("+Yes Messages:")) {
        stuff_string_list(entry.yes_messages, MAX_REINFORCEMENT_MESSAGES);
    }

    wing_record *wing = nullptr;
    // A ship's name is tried first. If that ship flies in a wing, the wing's wave count is changed
    // below while the entry keeps the ship's name. The link from ship to wing is made by
    // mission_parse_wings, so the wings must have been read by now.
    const parse_object *p = parse_object_by_name(entry.name);
    bool found = p != nullptr;
    if (p && p->wing >= 0 && p->wing < Num_wings) {
        wing = &Wings[p->wing];
    }
    if (!wing) {
        const int wingnum = wing_lookup_by_name(entry.name, 1);
        if (wingnum >= 0) {
            found = true;
            wing = &Wings[wingnum];
        }
    }
    if (!found) {
        Warning("Reinforcement %s not found as ship or wing", entry.name);
        return;
    }
    // Tested before the wing is touched, so an entry over the limit does not alter a wave count
    // either.
    if (Num_reinforcements < 0 || Num_reinforcements >= MAX_REINFORCEMENTS) {
        parse_error_report(0, "Too many reinforcements; the limit is %d. %s is ignored.\n", MAX_REINFORCEMENTS,
                           entry.name);
        return;
    }
    if (wing) {
        // The number of uses replaces the count from the wing's "$Waves:" line: "$Num times: 3"
        // leaves the wing with 3 waves.
        wing->waves = entry.uses;
    }
    Reinforcements[Num_reinforcements++] = entry;
}
