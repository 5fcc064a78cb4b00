// The mission file reader: the spine of a mission load, the readers the
// section files share, the header ("#Mission Info") and the set-up after the
// last section. The other sections are read in missionparseplayers.cpp,
// missionparsescene.cpp, missionparseobjects.cpp and missionparsewings.cpp.

#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"
#include "mission/missionparse_sections_internal.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "cfile/cfile.h"
#include "controlconfig/hotkeyscreen.h"
#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionbriefcommon.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "missionui/missionshipchoice.h"
#include "missionui/redalert.h"
#include "model/model.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "network/multi_respawn.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "playerman/managepilot.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ets.h"
#include "ship/ship.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

// The reader takes a mission file from its name to a mission ready to fly. mission_load reduces
// the name to a base name, mission_parse_file opens and reads the text, and mission_parse_sections
// walks the sections in file order, filling the tables below, before mission_parse_post_checks
// links them to live ships, wings and the player. The two info functions further down reuse only
// the header reader or scan for single keys. All of them share the one parse text and these
// globals, so one read must finish before the next begins. Aborted parses surface as
// parse_abort_exception and become return codes.
mission_info Mission_info;
ushort Mission_info_checksum = 0;
int All_teams_attack = 0;
// -1 means the mission gave no "+NebAwacs:" value. Each header read puts it back to -1 first, so a
// factor never carries over from the mission read before.
float Neb_awacs_factor = -1.0f;
char Mission_storm_name[NAME_LENGTH] = "none";
int Num_teams = 1;

char Current_mission_filename[MISSION_FILENAME_LEN];
// Four characters longer than Current_mission_filename, which leaves room for ".cv2" after the
// longest base name mission_load accepts: MISSION_FILENAME_LEN - 1 characters, the extension and
// the terminator fill it exactly. It is written only after a parse has succeeded.
char Mission_filename[MISSION_FILENAME_LEN + 4];

char Recent_missions[MAX_RECENT_MISSIONS][MISSION_FILENAME_LEN];
int Num_recent_missions = 0;

// The position of a name corresponds to its flag bit: "ignore-count" at index 1 is the 0x2 that
// post_checks_type_counts tests on a parse object. Inserting or reordering names would shift the
// meaning of the bits after them.
const char *const Parse_object_flags[MAX_PARSE_OBJECT_FLAGS] = {
    "cargo-known", "ignore-count", "protect-ship", "reinforcement", "no-shields",
    "escort", "player-start", "no-arrival-music", "no-arrival-warp", "no-departure-warp",
    "locked", "invulnerable", "hidden-from-sensors", "scannable", "kamikaze",
    "no-dynamic", "red-alert-carry", "beam-protect-ship", "guardian", "special-warp",
};

const char *const Parse_object_flags_2[MAX_PARSE_OBJECT_FLAGS_2] = {
    "primitive-sensors", "no-subspace-drive", "nav-carry-status", "no-bank",
    "affected-by-gravity", "toggle-subsystem-scanning", "targetable-as-bomb", "no-builtin-messages",
    "primaries-locked", "secondaries-locked", "no-death-scream",
};

parse_object Parse_objects[MAX_PARSE_OBJECTS];
int Num_parse_objects = 0;
parse_object Player_start_pobj;

// A standalone server's own ship: no mission lists it; it is of the first
// class, at the origin, in no wing, with no cues, goals or hotkey.
static parse_object standalone_parse_object_make()
{
    // Everything starts at zero, so only the fields for which zero is a real index or handle need
    // the explicit -1. Leaving out p.wing, for example, would put this ship in wing 0.
    parse_object p = {};
    strcpy(p.name, "Standalone Ship");
    p.orientation = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    p.ai_goals = -1;
    p.arrival_cue = -1;
    p.departure_cue = -1;
    p.arrival_anchor = -1;
    p.departure_anchor = -1;
    p.wing = -1;
    p.wing_position = -1;
    p.hotkey = -1;
    p.ai_class = -1;
    p.persona_index = -1;
    p.special_exp_index = -1;
    p.special_hitpoint_index = -1;
    p.alt_type = -1;
    p.initial_hull = 100;
    p.initial_shields = 100;
    return p;
}
parse_object Standalone_parse_object = standalone_parse_object_make();
parse_object Arrival_list;
// One pointer per loaded ship class, in table order, filled before a parse.
static ship_class_info *Ship_class_pointers[MAX_SHIP_CLASSES];

// Heap block owned by this pointer. The next run of mission_parse_sections frees it and sets
// pointer, index and size back together, so pointers into it must not outlive the mission.
subsys_status *Subsys_status = nullptr;
int Subsys_index = 0;
int Subsys_status_size = 0;

char Cargo_names[MAX_CARGO][NAME_LENGTH];
int Num_cargo = 0;
char Anchor_names[MAX_ANCHOR_NAMES][NAME_LENGTH];
int Num_anchor_names = 0;
path_restriction Path_restrictions[MAX_PATH_RESTRICTIONS];
int Num_path_restrictions = 0;
initial_dock Initial_docks[MAX_INITIAL_DOCKS];
int Num_initial_docks = 0;
char Alt_type_names[MAX_ALT_TYPE_NAMES][NAME_LENGTH];
int Num_alt_type_names = 0;

char Starting_ship_name[NAME_LENGTH];

reinforcement Reinforcements[MAX_REINFORCEMENTS];
int Num_reinforcements = 0;
team_pool Team_pools[MAX_TEAM_POOLS];

waypoint_list Waypoint_lists[MAX_WAYPOINT_LISTS];
int Num_waypoint_lists = 0;

static const char *const Game_type_names[] = {"Single Player Only", "Multiplayer Only", "Single/Multi Player",
                                              "Training mission"};
// Runs parallel to Game_type_names: index 2, "Single/Multi Player", yields the single and multi
// bits together. Both arrays must keep the same order and length, because the header reader takes
// the loop bound from the names alone.
static const int Game_type_values[] = {MISSION_TYPE_SINGLE, MISSION_TYPE_MULTI,
                                       MISSION_TYPE_SINGLE | MISSION_TYPE_MULTI, MISSION_TYPE_TRAINING};

// ---------------------------------------------------------------------------
// Small helpers

// Copies src into a slot of size bytes, cut to fit.
void mission_copy_name(char *dest, const char *src, size_t size)
{
    // size must be at least 1, since size - 1 is unsigned and would wrap around for 0. With size
    // 32 at most 31 characters are copied, and the terminator is always written behind them.
    // strnlen also keeps the read within that bound when src is longer.
    const size_t n = strnlen(src, size - 1);
    memcpy(dest, src, n);
    dest[n] = '\0';
}

// The part of a path after its last "/".
static const char *base_name_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Reads a name after a key that was already consumed.
void mission_read_name(char *out, int size)
{
    stuff_string(out, STUFF_NAME, size);
}

// Reads a name and looks it up in a name list; -1 and the parser's warning
// when it is not there.
int mission_read_name_lookup(const char *const *list, int count, const char *label)
{
    char name[NAME_LENGTH];
    mission_read_name(name, NAME_LENGTH);
    return string_lookup(name, list, count, label, 1);
}

// Reads an anchor name: its special value, or its Anchor_names index.
int mission_read_anchor()
{
    char name[NAME_LENGTH];
    mission_read_name(name, NAME_LENGTH);
    // The special names are tried first, so an anchor with a special meaning never takes up a slot
    // in Anchor_names. Other names are entered once and found again by later ships that use the
    // same anchor.
    const int special = anchor_special_value(name);
    return special >= 0 ? special : mission_anchor_get_or_add(name);
}

// Reads a list of path names: the index of the matching or new
// Path_restrictions record, -1 for an empty list or a full table.
int mission_read_path_restriction()
{
    path_restriction pr;
    // The whole record is cleared because it may be copied as it stands into Path_restrictions;
    // unused path slots then hold empty names instead of leftover stack contents.
    memset(&pr, 0, sizeof(pr));
    pr.num_paths = stuff_string_list(pr.path_names, MAX_SHIP_BAY_PATHS);
    pr.cached_mask = PATH_MASK_NOT_COMPUTED;
    if (pr.num_paths <= 0) {
        return -1;
    }
    for (int i = 0; i < Num_path_restrictions; i++) {
        const path_restriction *other = &Path_restrictions[i];
        if (other->num_paths != pr.num_paths) {
            continue;
        }
        int j = 0;
        // Names are compared pairwise without regard to case, so the order counts: a list
        // "path01", "path02" shares the record of "PATH01", "path02", but "path02", "path01" gets
        // a record of its own.
        while (j < pr.num_paths && !strcasecmp(other->path_names[j], pr.path_names[j])) {
            j++;
        }
        if (j == pr.num_paths) {
            return i;
        }
    }
    // A full table costs only the restriction: the caller gets -1, the same answer as for an empty
    // list, and the load goes on.
    if (Num_path_restrictions >= MAX_PATH_RESTRICTIONS) {
        Warning("Maximum number of path restrictions reached");
        return -1;
    }
    Path_restrictions[Num_path_restrictions] = pr;
    return Num_path_restrictions++;
}

// Reads a delay in seconds; a negative one is fatal with the message.
int mission_read_delay(const char *fatal_format, const char *name)
{
    int delay = 0;
    stuff_int(&delay);
    if (delay < 0) {
        // fatal_format is used as a real format and must take exactly one string, the name. Zero
        // is accepted as a valid delay.
        Error(fatal_format, name);
    }
    return delay;
}

// Reads a formula; when it holds already, the arrival delay starts now.
int mission_read_arrival_cue(int delay_seconds, int *arrival_delay)
{
    const int cue = sexp_parse_from_text();
    // A cue that is already true starts the clock here: a delay of 5 seconds stores
    // timestamp(5000). Otherwise *arrival_delay is left as the caller set it, so the caller must
    // give it a value beforehand.
    if (cue >= 0 && sexp_result_is_true(sexp_eval(cue))) {
        *arrival_delay = timestamp(delay_seconds * 1000);
    }
    return cue;
}

// Empties the circular arrival list.
static void arrival_list_init()
{
    // An empty list is the head linked to itself. The walks in the post checks start at
    // Arrival_list.next and stop on reaching the head again, so the head is never treated as a
    // ship.
    Arrival_list.next = &Arrival_list;
    Arrival_list.prev = &Arrival_list;
}

// Lays the header out as a fixed byte string for the checksum: name, author, version, created and
// modified, without gaps. out must hold 2 * NAME_LENGTH + 4 + 2 * DATE_LENGTH bytes. Full field
// widths are copied, including what follows each terminator, which is why the callers zero the
// record before parsing into it.
void mission_info_header_bytes(const mission_info *pm, ubyte *out)
{
    size_t at = 0;
    memcpy(out + at, pm->name, NAME_LENGTH);
    at += NAME_LENGTH;
    memcpy(out + at, pm->author, NAME_LENGTH);
    at += NAME_LENGTH;
    uint bits;
    memcpy(&bits, &pm->version, sizeof(bits));
    for (int i = 0; i < 4; i++) {
        // The version goes out lowest byte first whatever the machine's own byte order, so equal
        // headers give equal checksums everywhere. Version 1.0, with the bits 0x3F800000, becomes
        // 00 00 80 3F.
        out[at++] = (ubyte)(bits >> (8 * i));
    }
    memcpy(out + at, pm->created, DATE_LENGTH);
    at += DATE_LENGTH;
    memcpy(out + at, pm->modified, DATE_LENGTH);
}

// ---------------------------------------------------------------------------
// Set-up after the last section

// The player flies the ship named as the starting ship. A single-player
// mission without that ship cannot be flown: the load is refused.
static void post_checks_player_start()
{
    // Cleared before any of the early returns, so a mission without a flyable player ship does not
    // keep the index from the mission before.
    Player_start_ship_index = -1;
    // Looks in the mission's parsed objects, not among live ships. That separates a name the
    // mission never mentions, which refuses the load, from a ship that is merely not present yet,
    // which ends in a warning further down.
    const bool listed = parse_object_by_name(Starting_ship_name) != nullptr;
    if (!Starting_ship_name[0]) {
        // Nobody to fly (a file without "#Players" names).
        return;
    }
    // In multiplayer the players' ships come from the player starts the
    // network game hands out; only a single-player mission needs this one.
    if (!listed && !game_is_multiplayer()) {
        parse_error_report(0, "$Starting Shipname: %s names no ship of the mission.\n", Starting_ship_name);
        parse_abort(PARSE_ABORT_REQUIRED_STRING);
    }
    // Works only after mission_initial_arrivals has created the ships due at the start; before
    // that even a correct name would find nothing.
    const int shipnum = ship_find_by_name(Starting_ship_name, 0);
    if (shipnum < 0 || Ships[shipnum].objnum < 0) {
        // A ship whose model the reader refuses cannot be flown: the start
        // fails rather than leaving the player without a ship.
        for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS && !game_is_multiplayer(); i++) {
            const parse_object &po = Parse_objects[i];
            if (strcasecmp(po.name, Starting_ship_name) != 0 || po.ship_class < 0 || po.ship_class >= Num_ship_classes
                || po.ship_class >= MAX_SHIP_CLASSES) {
                continue;
            }
            ship_class_info *sip = &Ship_classes[po.ship_class];
            // A class with no model yet gets one load attempt here, because a negative model_num
            // alone does not tell "never loaded" from "cannot be read". Only when it is still
            // negative afterwards is the start refused.
            if (sip->model_num < 0) {
                sip->model_num = model_load(sip->model_file, sip->subsystem_count, sip->subsystems);
            }
            if (sip->model_num < 0) {
                parse_error_report(0, "The player's ship %s cannot be flown: its model \"%s\" cannot be read.\n",
                                   Starting_ship_name, sip->model_file);
                parse_abort(PARSE_ABORT_REQUIRED_STRING);
            }
        }
        // Its ship is not there at the start (not due, or its class is
        // unknown): the player has no ship.
        Warning("The player's starting ship %s is not present at mission start.\n", Starting_ship_name);
        return;
    }
    Player_start_ship_index = shipnum;
    ship *shipp = &Ships[shipnum];
    object *objp = &obj_array[shipp->objnum];
    player_obj = objp;
    if (Player) {
        Player->objnum = shipp->objnum;
    }
    obj_set_flags(objp, objp->flags | OBJ_FLAG_PLAYER_SHIP);
    Player_ship = shipp;
    // Player_ai becomes null when the ship's AI index lies outside the table, so users of
    // Player_ai have to allow for null even with a player ship present.
    Player_ai = (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) ? &Ai_info[shipp->ai_index] : nullptr;
    if (Player_ai) {
        // The player starts without a target; object and signature are reset as a pair so that no
        // old signature stays beside the cleared object.
        Player_ai->target_obj = -1;
        Player_ai->target_sig = 0;
    }
}

// What the formula starting at node belongs to, for a report ("event
// \"Name\"", "arrival cue of ship \"Alpha 1\"", ...); empty when nothing in
// the mission holds it.
static std::string post_checks_formula_owner(int node)
{
    char owner[2 * NAME_LENGTH + 64] = "";
    // Searches from the most specific holder to the least: events, goals, parsed ships, live
    // ships, wings. The first match wins, and if one node serves as both arrival and departure cue
    // it is reported as the arrival cue.
    for (int i = 0; i < Num_mission_events && i < MAX_MISSION_EVENTS; i++) {
        if (Mission_events[i].formula == node) {
            snprintf(owner, sizeof(owner), "event \"%s\"", Mission_events[i].name);
            return owner;
        }
    }
    for (int i = 0; i < Num_goals && i < MAX_GOALS; i++) {
        if (Mission_goals[i].formula == node) {
            snprintf(owner, sizeof(owner), "goal \"%s\"", Mission_goals[i].name);
            return owner;
        }
    }
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        const parse_object &p = Parse_objects[i];
        const char *what = p.arrival_cue == node ? "arrival cue" : p.departure_cue == node ? "departure cue"
                           : p.ai_goals == node                                       ? "initial orders"
                                                                                      : nullptr;
        if (what) {
            snprintf(owner, sizeof(owner), "%s of ship \"%s\"", what, p.name);
            return owner;
        }
    }
    for (int i = 0; i < MAX_SHIPS; i++) {
        const ship &sh = Ships[i];
        // Ships already created are searched as well, skipping slots with a negative objnum, which
        // hold no live ship and may carry old cue numbers.
        if (sh.objnum >= 0 && (sh.arrival_cue == node || sh.departure_cue == node)) {
            snprintf(owner, sizeof(owner), "%s of ship \"%s\"", sh.arrival_cue == node ? "arrival cue" : "departure cue",
                     sh.ship_name);
            return owner;
        }
    }
    for (int i = 0; i < Num_wings && i < MAX_WINGS; i++) {
        const wing_record &w = Wings[i];
        if (w.arrival_cue == node || w.departure_cue == node) {
            snprintf(owner, sizeof(owner), "%s of wing \"%s\"", w.arrival_cue == node ? "arrival cue" : "departure cue",
                     w.name);
            return owner;
        }
    }
    return owner;
}

// The formula written whole: the writer is asked again with a larger buffer
// while it fills the one it has, up to a size no report needs.
static std::string post_checks_formula_text(int node)
{
    const size_t most = 1 << 22;
    std::vector<char> buf(8192);
    for (;;) {
        sexp_formula_to_text(node, buf.data(), (int)buf.size());
        const size_t length = strlen(buf.data());
        // Text that fills the buffer to its last usable character is taken as cut, so the formula
        // is written again into twice the space. From 8192 bytes this takes at most nine doublings
        // to reach 4194304, where the result is accepted even if incomplete, so the loop always
        // ends.
        if (length < buf.size() - 1 || buf.size() >= most) {
            return std::string(buf.data(), length);
        }
        buf.resize(buf.size() * 2);
    }
}

// A formula that the checker refuses stops the load. The fatal message is
// cut short, so it opens with the error, the offending text and what the
// formula belongs to; the whole report, with the formula written out in
// full, goes to standard error first.
static ENGINE_NORETURN void post_checks_formula_error(int node, int error, int bad_node)
{
    const char *error_text = sexp_error_text(error);
    // The checker may blame no node or report an index outside the pool; the report then shows an
    // empty text instead of reading past Sexp_nodes.
    const char *blamed = (bad_node >= 0 && bad_node < Num_sexp_nodes) ? Sexp_nodes[bad_node].text : "";
    const std::string owner = post_checks_formula_owner(node);
    const std::string formula = post_checks_formula_text(node);
    const std::string in = owner.empty() ? std::string() : "In " + owner + ".\n";

    // Written and flushed before Error is called, since Error ends the program and buffered output
    // could be lost with it.
    fprintf(stderr, "Mission formula error%s%s:\n%s.\n\nIn sexpression: %s\n(Error appears to be: %s)\n",
            owner.empty() ? "" : " in ", owner.c_str(), error_text, formula.c_str(), blamed);
    fflush(stderr);

    // Kept to the 8192 characters of the formula the report always had.
    const std::string shown = formula.size() > 8191 ? formula.substr(0, 8191) : formula;
    const std::string message = std::string(error_text) + ".\n(Error appears to be: " + blamed + ")\n" + in +
                                "\nIn sexpression: " + shown;
    // Shown as composed: a "%" inside the formula is no format.
    Error("%s", message.c_str());
}

// Every formula root is checked against the operator table; a wrong one
// stops the program with the formula shown. AI-goal operators are only
// valid inside a ship's "$AI Goals:" list: anywhere else they would reach
// the evaluator, which has no body for them.
static void post_checks_formulas()
{
    const int count = Num_sexp_nodes;
    if (count <= 0 || !Sexp_nodes) {
        return;
    }
    // A root is a live node that no other live node points to. If node 5 has rest = 6, then 6 gets
    // marked and only 5 is checked; its check covers the nodes below it. Links that are negative
    // or outside the pool are ignored.
    std::vector<char> referenced((size_t)count, 0);
    for (int i = 0; i < count; i++) {
        const sexp_node &n = Sexp_nodes[i];
        if (n.type == SEXP_NODE_FREE) {
            continue;
        }
        if (n.first >= 0 && n.first < count) {
            referenced[(size_t)n.first] = 1;
        }
        if (n.rest >= 0 && n.rest < count) {
            referenced[(size_t)n.rest] = 1;
        }
    }
    // Marks the nodes that start a ship's initial orders, the one place where goal operators may
    // stand at the root.
    std::vector<char> goal_lists((size_t)count, 0);
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        if (Parse_objects[i].ai_goals >= 0 && Parse_objects[i].ai_goals < count) {
            goal_lists[(size_t)Parse_objects[i].ai_goals] = 1;
        }
    }
    for (int node = 0; node < count; node++) {
        if (Sexp_nodes[node].type == SEXP_NODE_FREE || referenced[(size_t)node]) {
            continue;
        }
        const int op = sexp_operator_index(Sexp_nodes[node].text);
        const int return_type = sexp_operator_return_type(op);
        int bad_node = node;
        int error = 0;
        // op is tested before Sexp_operators is indexed, because a root whose text is no operator
        // gives a negative index. Such roots fall through to sexp_check_syntax, which decides
        // about them. bad_node starts as the root itself, so a type mismatch found here blames the
        // root.
        if (!goal_lists[(size_t)node] && op >= 0 &&
            (return_type == SEXP_RETURN_AI_GOAL || Sexp_operators[op].value == OP_GOALS)) {
            error = SEXP_CHECK_TYPE_MISMATCH;
        } else {
            error = sexp_check_syntax(node, return_type, 1, &bad_node);
        }
        if (error) {
            post_checks_formula_error(node, error, bad_node);
        }
    }
}

// The player's own ship and ships marked to be ignored stay out of the totals, and a wing's ignore
// flag covers all its ships. Because it compares with player_obj, the counting has to run after
// post_checks_player_start.
static bool ship_counts_toward_types(const ship *shipp, const object *objp)
{
    if (objp == player_obj || (shipp->flags & SHIP_IGNORE_COUNT)) {
        return false;
    }
    return !(shipp->wingnum >= 0 && shipp->wingnum < MAX_WINGS && (Wings[shipp->wingnum].flags & WF_IGNORE_COUNT));
}

static void post_checks_type_counts()
{
    for (ship_obj *so : ship_objs()) {
        const object *objp = ship_obj_object(so);
        const ship *shipp = ship_of_object(objp);
        if (shipp && ship_counts_toward_types(shipp, objp)) {
            ship_type_counts_add_total(shipp->ship_class, 1);
        }
    }
    // Ships still to come: the first wave of a wing is among the ships made.
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->flags & 0x2) {  // "ignore-count"
            continue;
        }
        if (p->wing < 0 || p->wing >= MAX_WINGS) {
            ship_type_counts_add_total(p->ship_class, 1);
        } else if (!(Wings[p->wing].flags & WF_IGNORE_COUNT) && Wings[p->wing].waves > 1) {
            // A wing of 3 waves adds 2 for each of its entries in the list, the first wave having
            // been counted among the live ships; a wing with a single wave adds nothing here.
            ship_type_counts_add_total(p->ship_class, Wings[p->wing].waves - 1);
        }
    }
}

// Turns the parsed tables into a running start state, and the steps depend on each other. Arrivals
// create the ships, then the player is attached, wing names are resolved and ships placed.
// Formulas are checked before AI goals are processed, so a refused formula stops the load before
// any order is acted on. Counting comes after the player's ship is known.
void mission_parse_post_checks()
{
    mission_initial_arrivals();
    post_checks_player_start();

    for (int i = 0; i < MAX_STARTING_WINGS; i++) {
        Starting_wings[i] = wing_lookup_by_name(Starting_wing_names[i], 1);
    }
    for (int i = 0; i < MAX_SQUADRON_WINGS; i++) {
        Squadron_wings[i] = wing_lookup_by_name(Squadron_wing_names[i], 1);
    }
    for (int i = 0; i < MAX_TVT_WINGS; i++) {
        TVT_wings[i] = wing_lookup_by_name(Tvt_wing_names[i], 1);
    }
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM)) {
        // In a team game the two team wings take over the first two starting slots, and the third
        // is emptied so that no cooperative wing remains beside them.
        Starting_wings[0] = TVT_wings[0];
        Starting_wings[1] = TVT_wings[1];
        Starting_wings[2] = -1;
    }

    ai_path_points_reset();

    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        // For a ship in a wing the wing's cue decides and the ship's own is not looked at. A cue
        // already settled as permanently false marks the entry as one that cannot arrive.
        const int cue = (p->wing >= 0 && p->wing < MAX_WINGS) ? Wings[p->wing].arrival_cue : p->arrival_cue;
        if (cue >= 0 && cue < Num_sexp_nodes && Sexp_nodes[cue].value == SEXP_STICKY_FALSE) {
            p->flags |= P_SF_CANNOT_ARRIVE;
        }
    }

    // Newly made objects are merged into the main list before the ships are walked and placed
    // below.
    obj_merge_created_list();

    for (ship_obj *so : ship_objs()) {
        ship *shipp = ship_obj_ship(so);
        // Ships in a wing are left out because mission_place_wing_wave positions them as a group
        // in the next loop; placing them singly as well would move them twice.
        if (shipp && shipp->wingnum < 0) {
            mission_set_arrival_location(shipp->arrival_anchor, shipp->arrival_location, shipp->arrival_distance,
                                         so->objnum, shipp->arrival_path_mask);
        }
    }
    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        if (Wings[w].present_count > 0) {
            mission_place_wing_wave(&Wings[w], Wings[w].present_count);
        }
    }

    mission_support_queue_reset();
    post_checks_formulas();
    ai_goals_process_all();
    post_checks_type_counts();

    for (ship_obj *so : ship_objs()) {
        ship *shipp = ship_obj_ship(so);
        if (!shipp || !(shipp->flags & SHIP_FROM_PLAYER_WING)) {
            continue;
        }
        // A ship without banks keeps its current bank setting, since selecting bank 0 would name a
        // bank that does not exist.
        if (shipp->weapons.num_primary_banks > 0) {
            shipp->weapons.current_primary_bank = 0;
        }
        if (shipp->weapons.num_secondary_banks > 0) {
            shipp->weapons.current_secondary_bank = 0;
        }
    }

    if (player_obj) {
        ets_set_default_levels(player_obj);
    }
    if (game_is_multiplayer()) {
        multi_respawn_build_points();
    }
    // Saved hotkeys survive a replay of the same mission and are dropped when the header differs.
    // The comparison has to come before Previous_info_checksum is updated at the end, or it would
    // always find the two equal.
    if (Mission_info_checksum != Previous_info_checksum) {
        hotkey_saved_clear();
    }

    Arrival_music_allowed = timestamp(0);
    Enemy_arrival_msg_allowed = timestamp(0);
    Enemy_arrival_msg_due = 0;
    for (int t = 0; t < MAX_ARRIVAL_TEAMS; t++) {
        Team_arrival_msg_allowed[t] = timestamp(0);
        Team_arrival_msg_due[t] = 0;
    }
    Previous_info_checksum = Mission_info_checksum;
}

// ---------------------------------------------------------------------------
// "#Mission Info"

void mission_parse_info_section(mission_info *pm, int mode)
{
    skip_to_start_of_string("#Mission Info");
    required_string("#Mission Info");

    required_string("$Version:");
    stuff_float(&pm->version);
    required_string("$Name:");
    mission_read_name(pm->name, NAME_LENGTH);
    required_string("$Author:");
    mission_read_name(pm->author, NAME_LENGTH);
    required_string("$Created:");
    stuff_string(pm->created, STUFF_DATE, DATE_LENGTH);
    required_string("$Modified:");
    stuff_string(pm->modified, STUFF_DATE, DATE_LENGTH);
    required_string("$Notes:");
    stuff_string(pm->notes, STUFF_NOTES, NOTES_LENGTH);

    if (optional_string("$Mission Desc:")) {
        stuff_string(pm->description, STUFF_MULTI_TEXT, MISSION_DESC_LENGTH);
    } else {
        strcpy(pm->description, "No description\n");
    }

    // An unknown type name leaves the single-player default in place. "Single/Multi Player" sets
    // both bits and then also the cooperative bit. A "+Game Type Flags:" entry, when present,
    // replaces the whole value read from the name.
    pm->game_type = MISSION_TYPE_SINGLE;
    if (optional_string("+Game Type:")) {
        char type[NAME_LENGTH];
        mission_read_name(type, NAME_LENGTH);
        for (int i = 0; i < (int)(sizeof(Game_type_names) / sizeof(Game_type_names[0])); i++) {
            if (!strcasecmp(type, Game_type_names[i])) {
                pm->game_type = Game_type_values[i];
            }
        }
        if (pm->game_type & MISSION_TYPE_MULTI) {
            pm->game_type |= MISSION_TYPE_MULTI_COOP;
        }
    }
    if (optional_string("+Game Type Flags:")) {
        stuff_int(&pm->game_type);
    }

    pm->flags = 0;
    if (optional_string("+Flags:")) {
        stuff_int(&pm->flags);
    }

    Neb_awacs_factor = -1.0f;
    if (optional_string("+NebAwacs:")) {
        stuff_float(&Neb_awacs_factor);
    }

    if (optional_string("+Storm:")) {
        char storm[NAME_LENGTH];
        mission_read_name(storm, NAME_LENGTH);
        // The name is read in either mode so that the parser gets past it, but the storm is
        // selected only when the mission is really being loaded.
        if (mode == 0) {
            strcpy(Mission_storm_name, storm);
            lightning_select_storm(Mission_storm_name);
        }
    }

    pm->contrail_speed_threshold = 45;
    if (optional_string("$Contrail Speed Threshold:")) {
        stuff_int(&pm->contrail_speed_threshold);
    }

    pm->player_count = 1;
    pm->respawn_count = 0;
    // Missions without the multiplayer bit keep one player and no respawns. The test uses the
    // final game type, so the flags entry above decides whether these two keys are looked for at
    // all.
    if (pm->game_type & MISSION_TYPE_MULTI) {
        if (optional_string("+Num Players:")) {
            stuff_int(&pm->player_count);
        }
        if (optional_string("+Num Respawns:")) {
            stuff_int(&pm->respawn_count);
        }
    }

    if (optional_string("+Red Alert:")) {
        int red_alert = 0;
        stuff_int(&red_alert);
        // This entry has the last word over the same bit in "+Flags:": 0 clears a bit that was set
        // there, and a missing entry leaves it as it was. "+Scramble:" below works the same way.
        if (red_alert) {
            pm->flags |= MISSION_FLAG_RED_ALERT;
        } else {
            pm->flags &= ~MISSION_FLAG_RED_ALERT;
        }
    }
    red_alert_clear();
    if (optional_string("+Scramble:")) {
        int scramble = 0;
        stuff_int(&scramble);
        if (scramble) {
            pm->flags |= MISSION_FLAG_SCRAMBLE;
        } else {
            pm->flags &= ~MISSION_FLAG_SCRAMBLE;
        }
    }

    // Everything below writes to globals or to the pilot, which a read made only to describe a
    // mission must not touch. New fields that such a read needs belong above this point.
    if (mode == 1) {
        return;
    }

    support_ship_info *support = &pm->support;
    support->arrival_location = ARRIVE_AT_LOCATION;
    support->arrival_anchor = -1;
    support->departure_location = DEPART_AT_LOCATION;
    support->departure_anchor = -1;
    support->hull_repair_ceiling = 100.0f;
    support->subsystem_repair_ceiling = 100.0f;
    support->max_support_ships = -1;
    support->ship_class = -1;
    support->ships_used = 0;
    support->species_with_support = 0;
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        const int species = Ship_classes[i].species;
        if ((Ship_classes[i].flags & SCF_SUPPORT) && species >= 0 && species < 32) {
            // One bit per species that has a support ship class: species 0 and 2 give 0x5. The
            // range test above keeps the shift within the 32 bits.
            support->species_with_support |= 1 << species;
        }
    }

    if (optional_string("+Disallow Support:")) {
        int disallow = 0;
        stuff_int(&disallow);
        support->max_support_ships = disallow > 0 ? 0 : -1;
    }
    if (optional_string("+Hull Repair Ceiling:")) {
        float ceiling = 0.0f;
        stuff_float(&ceiling);
        // A ceiling outside 0 to 100 is ignored rather than clamped: 150 leaves the default of
        // 100, while 0 is a valid value.
        if (ceiling >= 0.0f && ceiling <= 100.0f) {
            support->hull_repair_ceiling = ceiling;
        }
    }
    if (optional_string("+Subsystem Repair Ceiling:")) {
        float ceiling = 0.0f;
        stuff_float(&ceiling);
        if (ceiling >= 0.0f && ceiling <= 100.0f) {
            support->subsystem_repair_ceiling = ceiling;
        }
    }

    All_teams_attack = optional_string("+All Teams Attack") ? 1 : 0;

    // This value and the two viewer entries after it are parsed into locals and dropped; reading
    // them moves the parser on to the next key.
    if (optional_string("+Player Entry Delay:")) {
        float delay;
        stuff_float(&delay);
    }
    if (optional_string("+Viewer pos:")) {
        vec3d pos;
        stuff_vec3d(&pos);
    }
    if (optional_string("+Viewer orient:")) {
        matrix orient;
        stuff_matrix(&orient);
    }

    pm->squad_reassign_name[0] = '\0';
    pm->squad_reassign_logo[0] = '\0';
    if (optional_string("+SquadReassignName:")) {
        mission_read_name(pm->squad_reassign_name, NAME_LENGTH);
        if (optional_string("+SquadReassignLogo:")) {
            mission_read_name(pm->squad_reassign_logo, NAME_LENGTH);
        }
    }
    // Squad reassignment is discarded in multiplayer. Otherwise the pilot's squad changes only in
    // campaign mode and when a name was given, so a lone mission leaves the pilot as it is.
    if (game_is_multiplayer()) {
        pm->squad_reassign_name[0] = '\0';
        pm->squad_reassign_logo[0] = '\0';
    } else if (Player && pm->squad_reassign_name[0] && game_is_campaign_mode()) {
        pilot_set_squad_name(Player, pm->squad_reassign_name);
        pilot_set_squad_image(Player, pm->squad_reassign_logo);
    }

    if (optional_string("$Starting wing names:")) {
        stuff_string_list(Starting_wing_names, MAX_STARTING_WINGS);
    }
    if (optional_string("$Squadron wing names:")) {
        stuff_string_list(Squadron_wing_names, MAX_SQUADRON_WINGS);
    }
    if (optional_string("$Team-versus-team wing names:")) {
        stuff_string_list(Tvt_wing_names, MAX_TVT_WINGS);
    }
    // The comparison is case-sensitive, so "Alpha" and "alpha" count as different and stop the
    // program. It runs after all the lists are read, since either one may have been replaced by
    // the mission.
    if (strcmp(Starting_wing_names[0], Tvt_wing_names[0]) != 0) {
        Error("The first starting wing and the first team-versus-team wing must have the same wing name.\n");
    }

    // Must be settled before the later sections: mission_parse_sections reads one command briefing
    // per team. Both the multiplayer and the team bit are needed for two teams.
    Num_teams = ((pm->game_type & MISSION_TYPE_MULTI) && (pm->game_type & MISSION_TYPE_MULTI_TEAMS)) ? 2 : 1;

    pm->load_screen_640[0] = '\0';
    pm->load_screen_1024[0] = '\0';
    if (optional_string("$Load Screen 640:")) {
        mission_read_name(pm->load_screen_640, NAME_LENGTH);
    }
    if (optional_string("$Load Screen 1024:")) {
        mission_read_name(pm->load_screen_1024, NAME_LENGTH);
    }
    if (pm->load_screen_640[0] && !pm->load_screen_1024[0]) {
        Warning("Mission: %s\nhas a 640x480 loading screen but no 1024x768 loading screen!", pm->name);
    }
    if (pm->load_screen_1024[0] && !pm->load_screen_640[0]) {
        Warning("Mission: %s\nhas a 1024x768 loading screen but no 640x480 loading screen!", pm->name);
    }

    pm->skybox_model[0] = '\0';
    if (optional_string("$Skybox model:")) {
        mission_read_name(pm->skybox_model, NAME_LENGTH);
    }

    // A default index outside the table falls back to profile 0, so ai_profile always points to an
    // entry. A name that is not found in the table keeps this default.
    const int default_profile =
        (Default_ai_profile >= 0 && Default_ai_profile < MAX_AI_PROFILES) ? Default_ai_profile : 0;
    pm->ai_profile = &Ai_profiles[default_profile];
    if (optional_string("$AI Profile:")) {
        char profile[NAME_LENGTH];
        mission_read_name(profile, NAME_LENGTH);
        const int index = ai_profile_lookup(profile);
        if (index >= 0 && index < MAX_AI_PROFILES) {
            pm->ai_profile = &Ai_profiles[index];
        }
    }

    if (pm->flags & MISSION_FLAG_PLAYER_START_AI) {
        player_ai_controlled = 1;
    }
}

// ---------------------------------------------------------------------------
// Loading

// Two entries of the recent list name the same mission: equal up to their
// first "." (the pilot file keeps names without extension), case ignored.
static bool recent_names_same(const char *a, const char *b)
{
    // "Alpha.cv2" and "alpha" both have five characters before the dot and count as the same
    // mission; the equal lengths keep "alpha" from matching "alpha2".
    const size_t la = strcspn(a, ".");
    const size_t lb = strcspn(b, ".");
    return la == lb && strncasecmp(a, b, la) == 0;
}

void mission_recent_list_add(const char *filename)
{
    if (!filename) {
        return;
    }
    char old[MAX_RECENT_MISSIONS][MISSION_FILENAME_LEN];
    const int old_count = Num_recent_missions < 0                     ? 0
                          : Num_recent_missions > MAX_RECENT_MISSIONS ? MAX_RECENT_MISSIONS
                                                                      : Num_recent_missions;
    // The old list is copied aside because slot 0 is overwritten next. With A, B, C in the list,
    // playing B gives B, A, C: the new name goes in front, its earlier entry is skipped and the
    // rest keep their order. When the list is full of other names the last one drops out.
    memcpy(old, Recent_missions, sizeof(old));

    mission_copy_name(Recent_missions[0], base_name_of(filename), MISSION_FILENAME_LEN);
    int count = 1;
    for (int i = 0; i < old_count && count < MAX_RECENT_MISSIONS; i++) {
        if (!recent_names_same(old[i], Recent_missions[0])) {
            strcpy(Recent_missions[count++], old[i]);
        }
    }
    Num_recent_missions = count;
}

int mission_load(const char *filename)
{
    if (!filename) {
        return -1;
    }
    // A longer name would be cut into the name of another file.
    if (filename != Current_mission_filename) {
        if (strlen(filename) >= MISSION_FILENAME_LEN) {
            return -1;
        }
        strcpy(Current_mission_filename, filename);
    }

    // Only the base name is opened: a name may come from a host, and the file
    // layer refuses folders in names.
    char name[128];
    const char *base = base_name_of(filename);
    if (strlen(base) >= MISSION_FILENAME_LEN) {
        return -1;
    }
    strcpy(name, base);
    // Everything from the first dot on is replaced, so "missions/foo.bar.cv2" opens as "foo.cv2",
    // and a name without extension gains one.
    char *dot = strchr(name, '.');
    if (dot) {
        *dot = '\0';
    }
    strcat(name, ".cv2");

    if (mission_parse_file(name, 0) != 0) {
        return -1;
    }
    if (quick_start) {
        ss_quick_start_ship(1);
    }
    // Reached only after a successful parse, so a refused mission does not enter the recent list;
    // the pilot is saved afterwards so that the new list goes with it.
    mission_recent_list_add(filename);
    pilot_save_with_retry(nullptr);
    return 0;
}

// Returns 0 on success, -1 for an unusable name, or the code of the parse abort. A file that
// cannot be opened is fatal instead, so callers that only want to probe a file use
// mission_read_info.
int mission_parse_file(const char *filename, int flags)
{
    if (!filename || strlen(filename) >= sizeof(Mission_filename)) {
        return -1;
    }
    Num_anchor_names = 0;
    All_teams_attack = 0;
    Num_path_restrictions = 0;
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        Ship_class_pointers[i] = &Ship_classes[i];
    }

    try {
        lcl_externalization_open();
        cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_MISSIONS);
        if (!fp) {
            Error("Couldn't open mission '%s'\n", filename);
        }
        cf_close(fp);
        read_file_text(filename, CF_TYPE_MISSIONS);
        memset(&Mission_info, 0, sizeof(Mission_info));
        mission_parse_sections(&Mission_info, flags);
        lcl_externalization_close();
    } catch (const parse_abort_exception &abort) {
        // Both ways out close the localization files opened at the start of the try block; a new
        // return inside it would have to do the same.
        lcl_externalization_close();
        return abort.code;
    }
    strcpy(Mission_filename, filename);
    return 0;
}

void mission_parse_sections(mission_info *pm, int flags)
{
    // The counts are emptied before any section is read because the section readers append to
    // these tables. Without this, wings, goals or waypoints of the previous mission would stay in
    // front of the new ones.
    Num_wings = 0;
    Num_goals = 0;
    Num_waypoint_lists = 0;
    Num_cargo = 0;
    Starting_ship_name[0] = '\0';
    memset(&Player_start_pobj, 0, sizeof(Player_start_pobj));
    memset(Initial_docks, 0, sizeof(Initial_docks));
    Num_initial_docks = 0;
    arrival_list_init();
    reset_parse();
    Num_ai_goal_target_names = 0;
    sexp_init();
    mem_free(Subsys_status);
    Subsys_status = nullptr;
    Subsys_index = 0;
    Subsys_status_size = 0;

    mission_parse_info_section(pm, 0);
    ubyte header[MISSION_HEADER_CHECKSUM_BYTES];
    mission_info_header_bytes(pm, header);
    // Taken before the early return, so a read limited to the mission info also leaves a checksum.
    Mission_info_checksum = multi_header_checksum(header, MISSION_HEADER_CHECKSUM_BYTES);
    if (flags & MPF_ONLY_MISSION_INFO) {
        return;
    }

    mission_parse_plot_info();
    mission_parse_variables_section();
    mission_parse_briefing_info();
    cmd_brief_reset();
    // The either-call gives 0 when the first string comes next and non-zero for the second.
    // Command briefings are therefore optional, and the section loops below run until their
    // closing heading turns up.
    if (required_string_either("#Command Briefing", "#Briefing") == 0) {
        for (int team = 0; team < Num_teams; team++) {
            mission_parse_cmd_brief(team);
        }
    }
    mission_parse_briefing(0);
    mission_parse_debriefing();
    mission_parse_alt_types(pm);
    mission_parse_objects_section(pm, flags);
    mission_parse_wings_section(pm);

    required_string("#Events");
    while (required_string_either("#Goals", "$Formula:")) {
        if (Num_mission_events >= MAX_MISSION_EVENTS) {
            parse_error_report(1, "Too many events in the mission; the limit is %d.\n", MAX_MISSION_EVENTS);
            // The surplus event's own "$Formula:" has to be consumed first; otherwise the skip
            // would stop at that same key and the loop would never advance.
            required_string("$Formula:");
            skip_to_start_of_string_either("$Formula:", "#Goals");
            continue;
        }
        mission_parse_events();
        Num_mission_events++;
    }
    required_string("#Goals");
    while (required_string_either("#Waypoints", "$Type:")) {
        mission_parse_goals();
    }
    mission_parse_waypoints(pm);
    required_string("#Messages");
    while (required_string_either("#Reinforcements", "$Name")) {
        message_parse();
    }
    required_string("#Reinforcements");
    Num_reinforcements = 0;
    while (required_string_either("#Background bitmaps", "$Name:")) {
        mission_parse_reinforcement(pm);
    }
    mission_parse_backgrounds(pm);
    mission_parse_asteroid_fields();
    mission_parse_music(pm);
    // Last on purpose: it resolves names and cues across sections and needs all of them read.
    mission_parse_post_checks();
}

// Reads only the header of a mission into info, or into Mission_info when info is null. Returns 0,
// -1 for a name that is missing or too long or a file that is absent or empty, or the code of the
// parse abort. The record is zeroed before parsing, so a failed parse can leave it partly filled.
int mission_read_info(const char *filename, mission_info *info, int mode)
{
    if (!filename) {
        return -1;
    }
    char name[56];
    size_t length = strcspn(filename, ".");
    // At most 51 characters before the dot fit: 51, plus 4 for ".cv2", plus the terminator make
    // the 56 bytes of the buffer.
    if (length + 4 >= sizeof(name)) {
        return -1;
    }
    memcpy(name, filename, length);
    strcpy(name + length, ".cv2");
    if (!info) {
        info = &Mission_info;
    }

    try {
        lcl_externalization_open();
        cfile *fp = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
        const int file_length = fp ? cf_length(fp) : 0;
        if (fp) {
            cf_close(fp);
        }
        if (file_length <= 0) {
            lcl_externalization_close();
            return -1;
        }
        read_file_text(name, CF_TYPE_MISSIONS);
        memset(info, 0, sizeof(*info));
        reset_parse();
        Num_cargo = 0;
        Num_ai_goal_target_names = 0;
        // Mode 1 leaves the formula nodes alone, so describing a mission does not wipe the pool.
        if (mode == 0) {
            sexp_init();
        }
        mission_parse_info_section(info, mode);
        lcl_externalization_close();
    } catch (const parse_abort_exception &abort) {
        lcl_externalization_close();
        return abort.code;
    }
    return 0;
}

int mission_get_num_players(const char *filename)
{
    // The answer passes through Mission_info, whose previous contents are overwritten by this
    // call. Missions without the multiplayer bit report 1 player.
    if (mission_read_info(filename, &Mission_info, 1) != 0) {
        return -1;
    }
    return Mission_info.player_count;
}

// Scans for two keys instead of parsing the header, which keeps it cheap for whole lists of files.
// Returns the game type flags when the multiplayer bit is among them, otherwise 0. Only "+Game
// Type Flags:" counts; the written type name is not consulted.
int mission_get_multi_game_type(const char *filename, char *name)
{
    if (!filename) {
        return 0;
    }
    cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    const int file_length = fp ? cf_length(fp) : 0;
    if (fp) {
        cf_close(fp);
    }
    if (file_length <= 0) {
        return 0;
    }

    int result = 0;
    lcl_externalization_open();
    try {
        read_file_text(filename, CF_TYPE_ANY);
        reset_parse();
        if (skip_to_string("$Name:") == 1) {
            char mission_name[NAME_LENGTH];
            mission_read_name(mission_name, NAME_LENGTH);
            if (name) {
                // A non-null name needs room for NAME_LENGTH characters. It is filled before the
                // type is known, so it can hold a mission's name even when the result is 0.
                strcpy(name, mission_name);
            }
            if (skip_to_string("+Game Type Flags:") == 1) {
                int type = 0;
                stuff_int(&type);
                if (type & MISSION_TYPE_MULTI) {
                    result = type;
                }
            }
        }
    } catch (const parse_abort_exception &) {
        // One malformed file in the missions folder must not end the
        // program while the lists are built: it is skipped.
        Warning("Bogus!  Trying to get multi game type on mission %s returned as a mission from cf_get_filelist\n",
                filename);
        result = 0;
    }
    // The catch block falls through to here, so this one close serves both the normal and the
    // aborted path; the early returns above come before the open and need none.
    lcl_externalization_close();
    return result;
}
