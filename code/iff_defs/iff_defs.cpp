// IFF (team) definitions: the table reader, the colour list and the team
// relation queries.

#include "iff_defs/iff_defs.h"

#include "cfile/cfile.h"
#include "globalincs/def_files.h"
#include "mission/missionparse.h"
#include "parse/parselo.h"

#include <strings.h>

// A team number is an index into this array, and entries from Num_iffs on stay zeroed after
// iff_init. Loops over teams must stop at Num_iffs, not at MAX_IFFS.
iff_entry Iff_list[MAX_IFFS];
int Num_iffs = 0;
int Iff_traitor = 0;

namespace {

const char IFF_TABLE_NAME[] = "iff_defs.tbl";

// "$Attacks:" names and "+Sees" lines an entry may hold.
const int MAX_IFF_ATTACK_NAMES = MAX_IFFS;
const int MAX_IFF_OBSERVED = MAX_IFFS;
const int MAX_IFF_FLAG_NAMES = 2;
const int MAX_IFF_SHIP_FLAG_NAMES = 20;

// The components are kept as given so that iff_add_color can find a colour it already holds. The
// two prepared records differ only in alpha.
struct iff_color {
    int r, g, b;
    color normal;
    color bright;
};

// One list shared by all teams, which refer to it by index. Entries are appended and never moved,
// so an index stays good until iff_init empties the list.
iff_color Iff_colors[MAX_IFF_COLORS];
int Num_iff_colors = 0;

// What the second pass resolves, held per team while the table is read.
struct iff_pending {
    // Names have to wait here because a team may name one that stands further down the table and
    // has no index yet. Element i belongs to Iff_list[i].
    int attack_count;
    char attack_names[MAX_IFF_ATTACK_NAMES][NAME_LENGTH];
    int observed_count;
    char observed_names[MAX_IFF_OBSERVED][NAME_LENGTH];
    int observed_colors[MAX_IFF_OBSERVED];
};

// Num_iffs grows while the table is read, so the answer for a given team is final only once
// iff_init has left its reading loop.
bool iff_valid(int team)
{
    return team >= 0 && team < Num_iffs;
}

// Bit k of the result for each name equal to list entry k; names matching
// none get the warning (format with one %s).
int iff_match_flag_names(const char (*names)[NAME_LENGTH], int name_count, const char *const *list, int list_count,
                         const char *bogus_format)
{
    // Names matching list entries 0 and 3 give 1 | 8 = 9. A repeated name sets the same bit again,
    // and an unknown one adds nothing. The shift needs a list no longer than an int has bits.
    int bits = 0;
    for (int i = 0; i < name_count; i++) {
        bool found = false;
        for (int k = 0; k < list_count; k++) {
            if (strcasecmp(names[i], list[k]) == 0) {
                bits |= 1 << k;
                found = true;
                break;
            }
        }
        if (!found) {
            Warning(bogus_format, names[i]);
        }
    }
    return bits;
}

// Three integers "( r g b )".
void iff_stuff_rgb(int rgb[3])
{
    // Cleared first, so a component that the parser does not write stays 0 instead of being
    // uninitialised.
    rgb[0] = rgb[1] = rgb[2] = 0;
    stuff_int_list(rgb, 3, INTEGER_LIST_TYPE);
}

// Reads one entry, taking its parts in the order the table must give them. Colours go into the
// shared list at once and get their index here, while the names of other teams are only stored for
// iff_resolve.
void iff_parse_entry(iff_entry *iff, iff_pending *pending)
{
    required_string("$IFF Name:");
    stuff_string(iff->iff_name, STUFF_NAME, IFF_NAME_LENGTH);
    parse_set_error_context(iff->iff_name);

    // Both spellings are accepted. With neither present it is the required "$Color:" that the
    // parser reports as missing.
    if (!optional_string("$Colour:")) {
        required_string("$Color:");
    }
    int rgb[3];
    iff_stuff_rgb(rgb);
    iff->color_index = iff_add_color(rgb[0], rgb[1], rgb[2]);

    if (optional_string("$Attacks:")) {
        pending->attack_count = stuff_string_list(pending->attack_names, MAX_IFF_ATTACK_NAMES);
    }

    while (optional_string("+Sees")) {
        // The name runs up to "As:"; a long one is cut like every team name.
        char name[128];
        stuff_string_until(name, "As:", (int)sizeof(name));
        required_string("As:");
        iff_stuff_rgb(rgb);
        // The limit is tested after the whole line has been read, so skipping it leaves the parser
        // at the next item. Its colour is not added to the list either.
        if (pending->observed_count >= MAX_IFF_OBSERVED) {
            // Only one colour per seen team fits; more lines than teams can
            // only repeat one, so the first ten stand.
            Warning("Too many +Sees lines for IFF %s in iff_defs.tbl!  Max is %d.  Ignoring +Sees %s.\n",
                    iff->iff_name, MAX_IFF_OBSERVED, name);
            continue;
        }
        const int slot = pending->observed_count++;
        SAFE_STRCPY(pending->observed_names[slot], name);
        pending->observed_colors[slot] = iff_add_color(rgb[0], rgb[1], rgb[2]);
    }

    // An unknown flag name is warned about and skipped, and the other flags of the list still
    // count.
    iff->flags = 0;
    if (optional_string("$Flags:")) {
        char names[MAX_IFF_FLAG_NAMES][NAME_LENGTH];
        const int count = stuff_string_list(names, MAX_IFF_FLAG_NAMES);
        for (int i = 0; i < count; i++) {
            if (strcasecmp(names[i], "support allowed") == 0) {
                iff->flags |= IFFF_SUPPORT_ALLOWED;
            } else if (strcasecmp(names[i], "exempt from all teams at war") == 0) {
                iff->flags |= IFFF_EXEMPT_FROM_ALL_TEAMS_AT_WAR;
            } else {
                Warning("Bogus string in iff flags: %s\n", names[i]);
            }
        }
    }

    // One buffer serves both flag lists below. That works because the first list has been turned
    // into bits before the second is read.
    char names[MAX_IFF_SHIP_FLAG_NAMES][NAME_LENGTH];
    iff->default_ship_flags = 0;
    if (optional_string("$Default Ship Flags:")) {
        const int count = stuff_string_list(names, MAX_IFF_SHIP_FLAG_NAMES);
        iff->default_ship_flags = iff_match_flag_names(names, count, Parse_object_flags, MAX_PARSE_OBJECT_FLAGS,
                                                       "Bogus string in iff default ship flags: %s\n");
    }
    iff->default_ship_flags2 = 0;
    if (optional_string("$Default Ship Flags2:")) {
        const int count = stuff_string_list(names, MAX_IFF_SHIP_FLAG_NAMES);
        iff->default_ship_flags2 = iff_match_flag_names(names, count, Parse_object_flags_2, MAX_PARSE_OBJECT_FLAGS_2,
                                                        "Bogus string in iff default ship flags2: %s\n");
    }
}

// Second pass: names become team bits and observed colours, then the
// all-teams-at-war masks.
void iff_resolve(const iff_pending *pending)
{
    // Runs after reading has ended, when Num_iffs is final and iff_lookup_by_name can find each
    // team that was read.
    for (int i = 0; i < Num_iffs; i++) {
        iff_entry *iff = &Iff_list[i];
        iff->attackee_bitmask = 0;
        iff->attackee_bitmask_all_teams_at_war = 0;
        for (int j = 0; j < MAX_IFFS; j++) {
            // The cleared record holds 0 here, which is a real colour (white), so "no special
            // colour" has to be written as -1 before the observed colours are filled in.
            iff->observed_color_index[j] = -1;
        }

        for (int k = 0; k < pending[i].attack_count; k++) {
            const int target = iff_lookup_by_name(pending[i].attack_names[k]);
            if (target < 0) {
                Warning("Attack target IFF %s not found for IFF %s in iff_defs.tbl!\n", pending[i].attack_names[k],
                        iff->iff_name);
                continue;
            }
            // A name listed twice changes nothing, and a team may list itself. An unknown name
            // costs only its own bit.
            iff->attackee_bitmask |= iff_get_mask(target);
        }

        for (int k = 0; k < pending[i].observed_count; k++) {
            const int seen = iff_lookup_by_name(pending[i].observed_names[k]);
            if (seen < 0) {
                Warning("Observed color IFF %s not found for IFF %s in iff_defs.tbl!\n",
                        pending[i].observed_names[k], iff->iff_name);
                continue;
            }
            // When two lines name the same team, the later one replaces the earlier.
            iff->observed_color_index[seen] = pending[i].observed_colors[k];
        }
    }

    // With teams 0, 1 and 2 where only 2 is exempt, and team 0 attacking 1 and 2 (mask 6), the war
    // mask of team 0 is 2: team 1 stays and the exempt team drops out. Team 1 with an empty list
    // gets 1, so it attacks team 0. Team 2 keeps its normal mask.
    for (int i = 0; i < Num_iffs; i++) {
        iff_entry *iff = &Iff_list[i];
        if (iff->flags & IFFF_EXEMPT_FROM_ALL_TEAMS_AT_WAR) {
            iff->attackee_bitmask_all_teams_at_war = iff->attackee_bitmask;
            continue;
        }
        for (int j = 0; j < Num_iffs; j++) {
            if (Iff_list[j].flags & IFFF_EXEMPT_FROM_ALL_TEAMS_AT_WAR) {
                continue;
            }
            // Itself only when its own list says so.
            if (j == i && !(iff->attackee_bitmask & iff_get_mask(i))) {
                continue;
            }
            iff->attackee_bitmask_all_teams_at_war |= iff_get_mask(j);
        }
    }
}

}  // namespace

// The lists are emptied before anything is added, then the table is read, and names are resolved
// last. The resolving stands outside the try block so that it also runs for a table that broke off
// halfway.
void iff_init()
{
    memset(Iff_list, 0, sizeof(Iff_list));
    Num_iffs = 0;
    Iff_traitor = 0;
    Num_iff_colors = 0;

    // Static storage keeps its contents between calls, so it is cleared each time. Otherwise the
    // counts of an earlier read would carry over.
    static iff_pending pending[MAX_IFFS];
    memset(pending, 0, sizeof(pending));
    char traitor_name[IFF_NAME_LENGTH] = "";
    const char *source = IFF_TABLE_NAME;

    // These three must come first and in this order, since IFF_COLOR_SELECTION, IFF_COLOR_MESSAGE
    // and IFF_COLOR_TAGGED are the indices 0, 1 and 2 they receive.
    iff_add_color(255, 255, 255);
    iff_add_color(127, 127, 127);
    iff_add_color(255, 255, 0);

    try {
        if (cf_exists_in_search_path(IFF_TABLE_NAME, CF_TYPE_TABLES)) {
            read_file_text(IFF_TABLE_NAME, CF_TYPE_TABLES);
        } else {
            source = "built-in iff_defs.tbl";
            read_file_text_from_string(default_table_text(IFF_TABLE_NAME));
        }
        reset_parse();

        required_string("#IFFs");
        required_string("$Traitor IFF:");
        stuff_string(traitor_name, STUFF_NAME, IFF_NAME_LENGTH);

        while (required_string_either("#End", "$IFF Name:")) {
            // An eleventh team would write past both arrays. Skipping to "#End" lets the
            // required_string after the loop still find it.
            if (Num_iffs >= MAX_IFFS) {
                Warning("Too many iffs in iffs_defs.tbl!  Max is %d.\n", MAX_IFFS);
                skip_to_start_of_string("#End");
                break;
            }
            // The team is counted before its entry is parsed, so an abort inside the entry keeps
            // the team with whatever had been filled in by then.
            const int i = Num_iffs++;
            iff_parse_entry(&Iff_list[i], &pending[i]);
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        // The teams read so far are kept and resolved below.
        Warning(PARSE_ABORT_MESSAGE, source, abort.code);
    }

    Iff_traitor = iff_lookup_by_name(traitor_name);
    // Team 0 stands in even when no team was read. Iff_list[0] is then a cleared record, and the
    // queries treat team 0 as out of range.
    if (Iff_traitor < 0) {
        Iff_traitor = 0;
        Warning("Traitor IFF %s not found in iff_defs.tbl!  Defaulting to %s.\n", traitor_name, Iff_list[0].iff_name);
    }

    iff_resolve(pending);
}

int iff_lookup_by_name(const char *name)
{
    if (!name) {
        return -1;
    }
    // The first match wins, so of two teams with the same name the later cannot be reached by
    // name.
    for (int i = 0; i < Num_iffs; i++) {
        if (strcasecmp(name, Iff_list[i].iff_name) == 0) {
            return i;
        }
    }
    return -1;
}

int iff_get_mask(int team)
{
    return iff_valid(team) ? (1 << team) : 0;
}

int iff_matches_mask(int team, int mask)
{
    return (iff_get_mask(team) & mask) ? 1 : 0;
}

int iff_get_attack_mask(int team)
{
    if (!iff_valid(team)) {
        return 0;
    }
    return All_teams_attack ? Iff_list[team].attackee_bitmask_all_teams_at_war : Iff_list[team].attackee_bitmask;
}

// The relation has a direction: team_a attacking team_b says nothing about the reverse, which is
// held in team_b's own mask.
int iff_attacks(int team_a, int team_b)
{
    return iff_matches_mask(team_b, iff_get_attack_mask(team_a));
}

// No reverse mask is stored, so each team is asked in turn. If teams 0 and 2 attack team 1, the
// result for team 1 is 1 | 4 = 5.
int iff_get_attacker_mask(int team_b)
{
    int mask = 0;
    for (int i = 0; i < Num_iffs; i++) {
        if (iff_attacks(i, team_b)) {
            mask |= iff_get_mask(i);
        }
    }
    return mask;
}

int iff_add_color(int r, int g, int b)
{
    // The three fixed colours count towards the limit, which leaves room for ten different others.
    if (Num_iff_colors >= MAX_IFF_COLORS) {
        Warning("Too many iff colors!  Ignoring the rest...\n");
        return 0;
    }
    for (int i = 0; i < Num_iff_colors; i++) {
        if (Iff_colors[i].r == r && Iff_colors[i].g == g && Iff_colors[i].b == b) {
            return i;
        }
    }
    iff_color *c = &Iff_colors[Num_iff_colors];
    c->r = r;
    c->g = g;
    c->b = b;
    gr_init_alphacolor(&c->normal, r, g, b, IFF_ALPHA_NORMAL, AC_TYPE_BLEND);
    gr_init_alphacolor(&c->bright, r, g, b, IFF_ALPHA_BRIGHT, AC_TYPE_BLEND);
    // The count is raised only after the entry is filled, and the old count is the new index. The
    // first table colour that differs from the fixed three gets 3.
    return Num_iff_colors++;
}

color *iff_get_color(int color_index, int is_bright)
{
    if (color_index < 0 || color_index >= Num_iff_colors) {
        color_index = 0;
    }
    return is_bright ? &Iff_colors[color_index].bright : &Iff_colors[color_index].normal;
}

color *iff_get_color_by_team(int team, int observer_team, int is_bright)
{
    int color_index = 0;
    if (iff_valid(team)) {
        color_index = Iff_list[team].color_index;
        // The observer's choice is used only when it is not -1. The relation is per observer, so
        // two teams can see the same ship in different colours.
        if (iff_valid(observer_team) && Iff_list[observer_team].observed_color_index[team] >= 0) {
            color_index = Iff_list[observer_team].observed_color_index[team];
        }
    }
    return iff_get_color(color_index, is_bright);
}

