// The "#Wings" section of a mission.

#include "mission/missionparse.h"
#include "mission/missionparse_sections_internal.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "mission/missionmessage.h"
#include "missionui/redalert.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "sexp/sexp.h"
#include "ship/ship.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

// Reads the wings of a mission into the Wings table and ties each wing to its ships.
// mission_parse_wings_section loops over the entries and guards the table limit, while
// mission_parse_wings fills the slot at Num_wings, which the loop counts only afterwards. The
// ships must have been read into Parse_objects beforehand, because each one named by a wing is
// looked up there and given its wing and position. In multiplayer, each wing also reserves a block
// of network signatures large enough for all its waves.
static const flag_def_list Wing_flag_names[] = {
    {"ignore-count", WF_IGNORE_COUNT},         {"reinforcement", WF_REINFORCEMENT},
    {"no-arrival-music", WF_NO_ARRIVAL_MUSIC}, {"no-arrival-message", WF_NO_ARRIVAL_MESSAGE},
    {"no-arrival-warp", WF_NO_ARRIVAL_WARP},   {"no-departure-warp", WF_NO_DEPARTURE_WARP},
    {"no-dynamic", WF_NO_DYNAMIC},             {"nav-carry-status", WF_NAV_CARRY},
};
// Sizes the buffer for one "+Flags:" list. It equals the number of entries in the table above, so
// adding a flag there means raising this too.
#define MAX_WING_FLAG_NAMES 8

// Netsignatures of mission ships end here; a wing may not reserve past it.
#define MISSION_SIG_LIMIT 0x2FFF

// ---------------------------------------------------------------------------
// "#Wings"

void mission_parse_wings(mission_info *pm)
{
    (void)pm;
    // The caller has checked that this slot exists. It is not counted yet, so the loops over
    // earlier wings below do not compare the wing with itself.
    const int wingnum = Num_wings;
    wing_record *wingp = &Wings[wingnum];

    required_string("$Name:");
    mission_read_name(wingp->name, NAME_LENGTH);
    // A repeated name is reported once, and the wing is still read into its own slot.
    for (int i = 0; i < wingnum; i++) {
        if (!strcasecmp(Wings[i].name, wingp->name)) {
            parse_error_report(0, "Redundant wing name: %s\n", wingp->name);
            break;
        }
    }
    wingp->arrived_total = 0;
    wingp->destroyed_total = 0;
    wingp->departed_total = 0;
    wingp->flags = 0;

    if (optional_string("+Squad Logo:")) {
        mission_read_name(wingp->squad_logo, NAME_LENGTH);
        // A logo already loaded by an earlier wing is shared instead of being loaded again. Wings
        // whose bitmap is negative are passed over, as they have nothing to share.
        int shared = -1;
        for (int i = 0; i < wingnum; i++) {
            if (Wings[i].squad_logo_bitmap >= 0 && !strcasecmp(Wings[i].squad_logo, wingp->squad_logo)) {
                shared = i;
                break;
            }
        }
        if (shared >= 0) {
            wingp->squad_logo_bitmap = Wings[shared].squad_logo_bitmap;
        } else {
            wingp->squad_logo_bitmap = -1;
            wing_load_squad_logo(wingp);
        }
    }

    required_string("$Waves:");
    stuff_int(&wingp->waves);
    wingp->wave = 0;
    required_string("$Wave Threshold:");
    stuff_int(&wingp->wave_threshold);
    required_string("$Special Ship:");
    stuff_int(&wingp->special_ship);

    wingp->arrival_anchor = -1;
    wingp->arrival_distance = 0;
    wingp->arrival_paths = -1;
    required_string("$Arrival Location:");
    wingp->arrival_location = mission_read_name_lookup(Arrival_location_names, MAX_ARRIVAL_NAMES, "Arrival Location");
    if (optional_string("+Arrival Distance:")) {
        stuff_int(&wingp->arrival_distance);
        // Only the two arrival modes measured from a ship need a positive distance. The correction
        // applies to a distance given in the file; with no such line the value stays 0.
        if (wingp->arrival_distance <= 0 && (wingp->arrival_location == ARRIVE_NEAR_SHIP ||
                                             wingp->arrival_location == ARRIVE_IN_FRONT_OF_SHIP)) {
            Warning("Arrival distance for wing %s cannot be %d.  Setting to 1.\n", wingp->name,
                    wingp->arrival_distance);
            wingp->arrival_distance = 1;
        }
    }
    // An anchor line is mandatory for each arrival mode except ARRIVE_AT_LOCATION, which keeps -1.
    if (wingp->arrival_location != ARRIVE_AT_LOCATION) {
        required_string("$Arrival Anchor:");
        wingp->arrival_anchor = mission_read_anchor();
    }
    if (optional_string("+Arrival Paths:")) {
        wingp->arrival_paths = mission_read_path_restriction();
    }
    int delay = 0;
    if (optional_string("+Arrival delay:")) {
        delay = mission_read_delay("Cannot have arrival delay < 0 on wing %s", wingp->name);
    }
    // Delays are stored negated, so 5 in the file becomes -5. This has to be set before the cue is
    // read, because mission_read_arrival_cue is given the address of the field along with the
    // positive delay.
    wingp->arrival_delay = -delay;
    required_string("$Arrival Cue:");
    wingp->arrival_cue = mission_read_arrival_cue(delay, &wingp->arrival_delay);

    wingp->departure_anchor = -1;
    wingp->departure_paths = -1;
    required_string("$Departure Location:");
    wingp->departure_location =
        mission_read_name_lookup(Departure_location_names, MAX_DEPARTURE_NAMES, "Departure Location");
    if (wingp->departure_location != DEPART_AT_LOCATION) {
        required_string("$Departure Anchor:");
        wingp->departure_anchor = mission_read_anchor();
    }
    if (optional_string("+Departure Paths:")) {
        wingp->departure_paths = mission_read_path_restriction();
    }
    delay = 0;
    if (optional_string("+Departure delay:")) {
        delay = mission_read_delay("Cannot have departure delay < 0 on wing %s", wingp->name);
    }
    // Negated like the arrival delay, but the departure cue is a plain expression and its reader
    // does not receive the field.
    wingp->departure_delay = -delay;
    required_string("$Departure Cue:");
    wingp->departure_cue = sexp_parse_from_text();

    required_string("$Ships:");
    // The names are kept until the end of the function, where they are matched with the parse
    // objects. Their number becomes the size of a wave.
    char ship_names[MAX_SHIPS_PER_WING][NAME_LENGTH];
    const int ship_count = stuff_string_list(ship_names, MAX_SHIPS_PER_WING);
    wingp->ships_per_wave = ship_count;
    wingp->present_count = 0;

    // Parsed here because of its place in the text, but attached only after ai_clear_wing_goals
    // has run; attached any earlier, the goals would be wiped.
    int goals = -1;
    if (optional_string("$AI Goals:")) {
        goals = sexp_parse_from_text();
    }

    wingp->hotkey = -1;
    if (optional_string("+Hotkey:")) {
        stuff_int(&wingp->hotkey);
    }

    if (optional_string("+Flags:")) {
        char flag_names[MAX_WING_FLAG_NAMES][NAME_LENGTH];
        const int n = stuff_string_list(flag_names, MAX_WING_FLAG_NAMES);
        for (int i = 0; i < n; i++) {
            int found = 0;
            for (const flag_def_list &f : Wing_flag_names) {
                if (!strcasecmp(flag_names[i], f.name)) {
                    wingp->flags |= f.def;
                    found = 1;
                    break;
                }
            }
            // An unknown flag costs only a warning, and the rest of the list is still applied.
            if (!found) {
                Warning("unknown wing flag\n%s\n\nSkipping.", flag_names[i]);
            }
        }
    }

    wingp->wave_delay_min = 0;
    wingp->wave_delay_max = 0;
    if (optional_string("+Wave Delay Min:")) {
        stuff_int(&wingp->wave_delay_min);
    }
    if (optional_string("+Wave Delay Max:")) {
        stuff_int(&wingp->wave_delay_max);
    }
    wingp->wave_timer = timestamp(0);

    ai_clear_wing_goals(wingnum);

    // Only a multiplayer game numbers the wing's ships; a record used by an
    // earlier mission keeps no number of its own.
    wingp->net_signature = 0;
    if (game_is_multiplayer()) {
        // Wings listed as starting or team-versus-team wings may have only one wave in
        // multiplayer. Otherwise the server, and no other machine, requests that the game be quit.
        if (multi_is_server() && wingp->waves > 1) {
            bool player_wing = false;
            for (int i = 0; i < MAX_STARTING_WINGS; i++) {
                player_wing = player_wing || !strcasecmp(wingp->name, Starting_wing_names[i]);
            }
            for (int i = 0; i < MAX_TVT_WINGS; i++) {
                player_wing = player_wing || !strcasecmp(wingp->name, Tvt_wing_names[i]);
            }
            if (player_wing) {
                multi_request_quit(0, -1, 10, -1);
            }
        }
        // The wing takes the next free signature as its base and moves the counter past all its
        // ships. With a base of 100, 4 ships per wave and 3 waves, the counter goes to 112,
        // leaving 100 to 111 for this wing.
        wingp->net_signature = multi_netsig_next(MULTI_SIG_SHIP);
        // 64-bit: waves come from the file and may be anything.
        const long long next = (long long)wingp->net_signature + (long long)wingp->ships_per_wave * wingp->waves;
        // Checked before the cast to ushort below, which would wrap a large total around to a
        // small number.
        if (next > MISSION_SIG_LIMIT) {
            Error("Too many total ships in mission (%d) for network signature assignment", MISSION_SIG_LIMIT);
        }
        multi_netsig_set((ushort)next, MULTI_SIG_SHIP);
    }

    // No ship has been created for the wing yet, so each slot is marked empty with -1.
    for (int i = 0; i < MAX_SHIPS_PER_WING; i++) {
        wingp->ships[i] = -1;
    }

    if (goals >= 0) {
        // Starts at the rest link of the root, so the root node itself is skipped and each node
        // after it is added as one goal. The tree is freed only after the walk, which reads its
        // links.
        for (int goal = Sexp_nodes[goals].rest; goal >= 0; goal = Sexp_nodes[goal].rest) {
            ai_add_wing_goal_sexp(goal, GOAL_SOURCE_MISSION_WING, wingnum);
        }
        sexp_free_tree(goals);
    }

    // Each name must match exactly one parse object; none or several is an error. The comparison
    // respects case, unlike the one for wing names, so "Alpha 1" and "alpha 1" are different
    // ships. The wing number written here is what mission_parse_reinforcement later follows from a
    // ship to its wing.
    for (int position = 0; position < ship_count; position++) {
        int matches = 0;
        for (int i = 0; i < Num_parse_objects; i++) {
            if (!strcmp(Parse_objects[i].name, ship_names[position])) {
                Parse_objects[i].wing = wingnum;
                Parse_objects[i].wing_position = position;
                matches++;
            }
        }
        if (matches == 0) {
            Error("Cannot load mission -- for wing %s, ship %s is not present in #Objects section.\n", wingp->name,
                  ship_names[position]);
        }
        if (matches > 1) {
            Error("Cannot load mission -- for wing %s, ship %s is specified multiple times in wing.\n", wingp->name,
                  ship_names[position]);
        }
    }
}

// Reads entries until the "#Events" header, which is left in place for its own reader. Wings are
// appended to those already counted, as Num_wings is not reset here.
void mission_parse_wings_section(mission_info *pm)
{
    required_string("#Wings");
    while (required_string_either("#Events", "$Name:")) {
        if (Num_wings >= MAX_WINGS) {
            parse_error_report(1, "Too many wings in the mission; the limit is %d.\n", MAX_WINGS);
            // The current "$Name:" has to be consumed first. Otherwise the skip would stop at this
            // same entry and the loop would never move on.
            required_string("$Name:");
            skip_to_start_of_string_either("$Name:", "#Events");
            continue;
        }
        mission_parse_wings(pm);
        // Raised only after the entry is complete, because mission_parse_wings uses the old value
        // as its own index.
        Num_wings++;
    }
}
