// The campaign file, the campaign list and progress through the loaded
// campaign. The save file lives in missioncampaignsave.cpp.

#include "mission/missioncampaign.h"
#include "mission/missioncampaign_internal.h"

#include "cfile/cfile.h"
#include "cutscene/cutscenes.h"
#include "cutscene/movie.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "globalincs/gamemode.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "parse/parselo.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "stats/scoring.h"
#include "supernova/supernova.h"
#include "weapon/weapon.h"

#include <cstring>
#include <utility>
#include <strings.h>

// Reads campaign text into the one global Campaign record and moves the player through its
// missions. A load releases the old record, parses the file, then has the save file loaded into
// it; when the campaign file cannot be read, the save alone may fill the record. At the end of a
// mission its goals, events and variables are stored first, then the formulas are evaluated to
// pick next_mission, then mission over settles the outcome, saves and may advance. The header
// readers and the list builder share the parser with loading but leave Campaign alone.
campaign_info Campaign;
// Set to 1 when a load had to make do with the save file. A full load and mission_campaign_init
// put it back to 0, while a load that fails outright leaves it as it was.
int Campaign_file_missing = 0;

// Three parallel arrays: index i is the same campaign in each, so they must be filled, swapped and
// freed together. The strings are owned by the list, and a description is null when none was asked
// for or found.
char *Campaign_list_files[MAX_CAMPAIGNS];
char *Campaign_list_names[MAX_CAMPAIGNS];
char *Campaign_list_descs[MAX_CAMPAIGNS];
int Campaign_list_count = 0;
// While this is set, campaign_list_build returns at once; campaign_list_free clears it.
int Campaign_list_built = 0;

// Classes granted during a mission wait in these lists and reach the allowed pools in
// mission_campaign_mission_over. The counts go back to 0 when a mission is made current.
int Mission_granted_ships[130];
int Num_mission_granted_ships = 0;
int Mission_granted_weapons[200];
int Num_mission_granted_weapons = 0;

// The pools are filled by memset over their size and indexed by class number, so their byte count
// and the class limit must stay equal.
static_assert(sizeof(Campaign.ships_allowed) == MAX_SHIP_CLASSES, "one allowed byte per ship class");
static_assert(sizeof(Campaign.weapons_allowed) == MAX_WEAPON_TYPES, "one allowed byte per weapon class");

// ---------------------------------------------------------------- names

static bool campaign_ends_with(const char *name, const char *ext)
{
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(ext);
    // The length test comes first so that name + n - e cannot point before the start of the name.
    // Case is ignored, so "A.CC2" ends with ".cc2".
    return n >= e && !strcasecmp(name + n - e, ext);
}

// A campaign file name names a file in the missions folder and, through the
// save names, one in the pilots folder: no folder parts, and short enough
// that its stem fits the 32-byte file name field.
static bool campaign_name_is_plain(const char *name)
{
    // Two dots in a row are refused anywhere in the name, so even "a..b" is not plain.
    if (!name || !name[0] || name[0] == '.' || std::strstr(name, "..")) {
        return false;
    }
    for (const char *c = name; *c; c++) {
        // Compared as unsigned: where char is signed, a byte above 0x7F would be negative and fall
        // under the control character test.
        const unsigned char u = (unsigned char)*c;
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':') {
            return false;
        }
    }
    // Only ".cc2" is taken off before measuring: "abc.cc2" has a stem of 3, but "abc.txt" counts
    // as 7.
    size_t stem = std::strlen(name);
    if (campaign_ends_with(name, ".cc2")) {
        stem -= 4;
    }
    return stem > 0 && stem <= MAX_CAMPAIGN_NAME_STEM;
}

// The file name with ".cc2" (out holds 32 bytes); false for a name that is
// not plain.
static bool campaign_file_with_ext(const char *name, char out[32])
{
    if (!campaign_name_is_plain(name)) {
        // out is left unwritten here, so a caller must not read it after a false result.
        return false;
    }
    // "abc" becomes "abc.cc2", while "abc.CC2" is kept as written. Either way the result ends in a
    // four-character extension, which mission_campaign_load relies on when it cuts the stem.
    if (campaign_ends_with(name, ".cc2")) {
        engine_strlcpy(out, name, 32);
    } else {
        std::snprintf(out, 32, "%s.cc2", name);
    }
    return true;
}

// ---------------------------------------------------------------- the record

static void campaign_mission_free(campaign_mission *cm)
{
    // Frees what the mission owns but not cm itself, so it serves both a slot in Campaign and a
    // mission on the stack.
    cm->name = (char *)mem_free(cm->name);
    cm->notes = (char *)mem_free(cm->notes);
    cm->goals = (campaign_stored_goal *)mem_free(cm->goals);
    cm->events = (campaign_stored_goal *)mem_free(cm->events);
    cm->saved_variables = (sexp_variable *)mem_free(cm->saved_variables);
    cm->mission_loop_desc = (char *)mem_free(cm->mission_loop_desc);
    cm->mission_loop_brief_anim = (char *)mem_free(cm->mission_loop_brief_anim);
    cm->mission_loop_brief_sound = (char *)mem_free(cm->mission_loop_brief_sound);
    // Takes off the mark that campaign_read_formula set. Index 0 counts as a real formula, so a
    // mission without one must hold -1 before it gets here.
    if (cm->formula >= 0) {
        sexp_unmark_tree(cm->formula);
    }
    if (cm->mission_loop_formula >= 0) {
        sexp_unmark_tree(cm->mission_loop_formula);
    }
    cm->formula = -1;
    cm->mission_loop_formula = -1;
    cm->num_goals = 0;
    cm->num_events = 0;
    cm->num_saved_variables = 0;
}

// Releases memory and formula marks but leaves plain fields such as the name, the pools and the
// mission indexes, which campaign_reset_record wipes. This must run first: wiping the record
// before freeing would lose the pointers.
void mission_campaign_clear()
{
    mission_campaign_save_reset();
    Campaign.desc = (char *)mem_free(Campaign.desc);
    // Every slot, not only the counted ones: a read abandoned half-way
    // leaves a mission that was never counted.
    for (campaign_mission &cm : Campaign.missions) {
        campaign_mission_free(&cm);
    }
    Campaign.num_missions = 0;
}

static void campaign_reset_record()
{
    std::memset(&Campaign, 0, sizeof(Campaign));
    for (campaign_mission &cm : Campaign.missions) {
        // The memset is not enough here, because a formula of 0 would be taken for a real node and
        // be evaluated or unmarked.
        cm.formula = -1;
        cm.mission_loop_formula = -1;
        cm.num_saved_variables = -1;
    }
    Campaign.current_mission = -1;
    Campaign.prev_mission = -1;
    // Kept apart from -1, which mission_campaign_eval_next leaves when a loop formula was run and
    // chose no mission.
    Campaign.loop_mission = -2;
}

// Wipes the record without freeing it, so it belongs before the first load or after
// mission_campaign_clear.
void mission_campaign_init()
{
    campaign_reset_record();
    Campaign_file_missing = 0;
    Num_mission_granted_ships = 0;
    Num_mission_granted_weapons = 0;
}

// ---------------------------------------------------------------- the reader

// Index of the type word, -1 for none of the three.
static int campaign_type_of_word(const char *word)
{
    // The position in this table is the value stored as the campaign type: "single" gives 0 and
    // "multi teams" gives 2. Reordering the words would change what Campaign.type means.
    static const char *const words[] = {"single", "multi coop", "multi teams"};
    for (int i = 0; i < 3; i++) {
        if (!strcasecmp(word, words[i])) {
            return i;
        }
    }
    return -1;
}

// Sets default pools, then lets each list in the file replace its pool. Without lists, every ship
// class flagged for players and every weapon slot is allowed.
void mission_campaign_parse_pools()
{
    const int ships = Num_ship_classes < MAX_SHIP_CLASSES ? Num_ship_classes : MAX_SHIP_CLASSES;
    for (int i = 0; i < MAX_SHIP_CLASSES; i++) {
        Campaign.ships_allowed[i] = (i < ships && (Ship_classes[i].flags & SCF_PLAYER_SHIP)) ? 1 : 0;
    }
    std::memset(Campaign.weapons_allowed, 1, sizeof(Campaign.weapons_allowed));

    // One buffer serves both lists, so MAX_WEAPON_TYPES must not be smaller than MAX_SHIP_CLASSES.
    int list[MAX_WEAPON_TYPES];
    if (optional_string("+Starting Ships:")) {
        // Clearing below ships is enough, since the slots from there up were already set to 0
        // above.
        for (int i = 0; i < ships; i++) {
            Campaign.ships_allowed[i] = 0;
        }
        const int count = stuff_int_list(list, MAX_SHIP_CLASSES, SHIP_CLASS_LIST_TYPE);
        for (int i = 0; i < count; i++) {
            const int cls = list[i];
            // A listed class outside the table, or one not flagged for players, is passed over
            // without a message. A class listed twice just sets the same byte again.
            if (cls >= 0 && cls < ships && (Ship_classes[cls].flags & SCF_PLAYER_SHIP)) {
                Campaign.ships_allowed[cls] = 1;
            }
        }
    }
    if (optional_string("+Starting Weapons:")) {
        // The key alone empties the pool, so an empty list leaves no weapon allowed, whereas
        // leaving the key out allows them all.
        std::memset(Campaign.weapons_allowed, 0, sizeof(Campaign.weapons_allowed));
        const int count = stuff_int_list(list, MAX_WEAPON_TYPES, WEAPON_POOL_LIST_TYPE);
        for (int i = 0; i < count; i++) {
            if (list[i] >= 0 && list[i] < MAX_WEAPON_TYPES) {
                Campaign.weapons_allowed[list[i]] = 1;
            }
        }
    }
}

// A formula read at the parser's position and marked so that mission loads
// keep it; -1 for an empty one.
static int campaign_read_formula()
{
    const int formula = sexp_parse_from_text();
    if (formula >= 0) {
        // campaign_mission_free takes this mark off again, so a formula kept in a mission has to
        // be released through it.
        sexp_mark_tree(formula);
    }
    return formula;
}

// One "$Mission:" block into cm (cleared first).
static void campaign_parse_mission(campaign_mission *cm)
{
    // Old pointers are overwritten, not freed, so cm must be a slot already released or a new
    // local.
    std::memset(cm, 0, sizeof(*cm));
    cm->formula = -1;
    cm->mission_loop_formula = -1;
    cm->num_saved_variables = -1;

    required_string("$Mission:");
    cm->name = stuff_string_alloc(STUFF_NAME, nullptr, NAME_LENGTH);
    // The optional keys are tried one after another at the parser's position, so the file has to
    // give them in the order used here.
    if (optional_string("+Briefing Cutscene:")) {
        stuff_string(cm->briefing_cutscene, STUFF_NAME, sizeof(cm->briefing_cutscene));
    }
    if (optional_string("+Fiction Viewer:")) {
        cm->fiction_viewer = 1;
    }
    if (optional_string("+Flags:")) {
        stuff_int(&cm->flags);
    }
    if (optional_string("+Main Hall:")) {
        stuff_ubyte(&cm->main_hall);
    }
    // The flag wins over the key: "+Main Hall: 3" together with this flag still ends as hall 1. It
    // has to be tested after both keys are read.
    if (cm->flags & CMF_SECOND_MAIN_HALL) {
        cm->main_hall = 1;
    }
    if (optional_string("+Debriefing Persona Index:")) {
        stuff_ubyte(&cm->debrief_persona_index);
    }
    if (optional_string("+Formula:")) {
        cm->formula = campaign_read_formula();
    }
    if (optional_string("+Mission Loop:")) {
        cm->has_mission_loop = 1;
    }
    if (optional_string("+Mission Loop Text:")) {
        cm->mission_loop_desc = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, CAMPAIGN_DESC_LENGTH);
    }
    if (optional_string("+Mission Loop Brief Anim:")) {
        cm->mission_loop_brief_anim = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, CAMPAIGN_LOOP_FILE_LENGTH);
    }
    if (optional_string("+Mission Loop Brief Sound:")) {
        cm->mission_loop_brief_sound = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, CAMPAIGN_LOOP_FILE_LENGTH);
    }
    // The same key as the mission's own formula; position tells the two apart. A "+Formula:"
    // before the loop keys is the mission's, and one after them is the loop's.
    if (optional_string("+Formula:")) {
        cm->mission_loop_formula = campaign_read_formula();
    }
    if (optional_string("+Level:")) {
        stuff_int(&cm->level);
    }
    if (optional_string("+Position:")) {
        stuff_int(&cm->position);
    }
}

// Reads the prepared campaign text into Campaign (already cleared).
static void campaign_parse_text()
{
    required_string("$Name:");
    stuff_string(Campaign.name, STUFF_NAME, sizeof(Campaign.name));

    required_string("$Type:");
    char type_word[NAME_LENGTH];
    stuff_string(type_word, STUFF_NAME, sizeof(type_word));
    Campaign.type = campaign_type_of_word(type_word);
    if (Campaign.type < 0) {
        Error("Unknown campaign type %s!", type_word);
    }

    if (optional_string("+Description:")) {
        Campaign.desc = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, CAMPAIGN_DESC_LENGTH);
    }
    // The player count is required for both multiplayer types and is not looked for in a
    // single-player file.
    if (Campaign.type != CAMPAIGN_TYPE_SINGLE) {
        required_string("+Num players:");
        stuff_int(&Campaign.num_players);
    }
    if (optional_string("$Flags:")) {
        stuff_int(&Campaign.flags);
    }
    mission_campaign_parse_pools();

    // This call only looks ahead: campaign_parse_mission and the line after the loop each read
    // their own keyword again.
    while (required_string_either("#End", "$Mission:") == 1) {
        if (Campaign.num_missions < MAX_CAMPAIGN_MISSIONS) {
            campaign_parse_mission(&Campaign.missions[Campaign.num_missions]);
            // Raised only after the block is read, so num_missions never covers a mission whose
            // parse was abandoned.
            Campaign.num_missions++;
        } else {
            // Read the surplus so that "#End" is still found, then drop it.
            campaign_mission surplus;
            campaign_parse_mission(&surplus);
            parse_error_report(0, "Campaign mission %s is beyond the %d missions a campaign holds; it is dropped.\n",
                               surplus.name ? surplus.name : "", MAX_CAMPAIGN_MISSIONS);
            campaign_mission_free(&surplus);
        }
    }
    required_string("#End");

    // A new campaign starts at its first mission with none current. This is set before the save
    // file is loaded, so it cannot overwrite saved progress.
    Campaign.next_mission = 0;
    Campaign.prev_mission = -1;
    Campaign.current_mission = -1;
    Campaign.loop_mission = -2;
}

// Returns 0 when the campaign file was read, -3 when only the save file could be, and -1 when
// neither gave a campaign. With pl null the global Player is used. The previous campaign is gone
// in every case, even when the name is refused.
int mission_campaign_load(const char *filename, player *pl, int load_save)
{
    player *p = pl ? pl : Player;
    char fname[32];
    // The name is copied before the record is wiped, so filename may point into Campaign itself.
    const bool plain = campaign_file_with_ext(filename, fname);

    // The order counts: the old formulas are unmarked before sexp_init sets the nodes up anew, and
    // the record is wiped only after its pointers have been freed.
    mission_campaign_clear();
    sexp_init();
    campaign_reset_record();

    if (plain) {
        try {
            read_file_text(fname, CF_TYPE_MISSIONS);
            reset_parse();
            // The record keeps the name without its extension: "abc.cc2" gives a stem of 3 and the
            // file name "abc". The same stem names the save file.
            const size_t stem = std::strlen(fname) - 4;
            std::memcpy(Campaign.filename, fname, stem);
            Campaign.filename[stem] = '\0';
            campaign_parse_text();

            // The result of the save load is not looked at, so a campaign without a usable save
            // still counts as loaded and returns 0.
            if (load_save && Campaign.type == CAMPAIGN_TYPE_SINGLE) {
                mission_campaign_savefile_load(Campaign.filename, p);
            }
            Campaign_file_missing = 0;
            return 0;
        } catch (const parse_abort_exception &) {
            // Fall through to the save-only road below.
        }
    }

    // The missions are unknown; what was read of them goes.
    mission_campaign_clear();
    campaign_reset_record();
    // A refused name left fname unwritten, so the save road below must not be reached with it.
    // Multiplayer pilots do not take that road either.
    if (!plain || (p && (p->flags & PLAYER_FLAG_IS_MULTI))) {
        return -1;
    }
    char stem[32];
    SAFE_STRCPY(stem, fname);
    stem[std::strlen(stem) - 4] = '\0';
    if (!mission_campaign_savefile_load(stem, p)) {
        // Emptied again after the failed read, so that the record does not pass for a loaded
        // campaign.
        Campaign.filename[0] = '\0';
        Campaign.num_missions = 0;
        return -1;
    }
    SAFE_STRCPY(Campaign.filename, stem);
    Campaign_file_missing = 1;
    return -3;
}

// ---------------------------------------------------------------- header readers

// Runs a reader over a file's text in the parser's own buffers, with its own
// recovery point so that a damaged file cannot reach a stale one. The
// reader's result, or fail_result when the parse is abandoned.
template <typename F>
static int campaign_with_text(const char *fname, int fail_result, int *abort_code, F reader)
{
    try {
        // The new text takes the place of whatever the parser held, so none of these readers may
        // be called in the middle of another parse.
        read_file_text(fname, CF_TYPE_MISSIONS);
        reset_parse();
        return reader();
    } catch (const parse_abort_exception &abort) {
        if (abort_code) {
            *abort_code = abort.code;
        }
        return fail_result;
    }
}

// On return 0 the name and max_players may be unwritten. An unknown type word also returns 0, but
// by then name, max_players and desc have been filled in, so a caller that passed desc must free
// it whatever the result.
int mission_campaign_get_info(const char *filename, char *name, int *type, int *max_players, char **desc)
{
    if (desc) {
        *desc = nullptr;
    }
    if (type) {
        *type = -1;
    }
    char fname[32];
    if (!campaign_file_with_ext(filename, fname)) {
        return 0;
    }
    char found_name[NAME_LENGTH] = "";
    // Declared outside the reader so that a description read before an abandoned parse can still
    // be freed below.
    char *found_desc = nullptr;
    int found_type = -1;
    int players = 0;
    const int ok = campaign_with_text(fname, 0, nullptr, [&]() {
        // Missing keys answer "no campaign" quietly: one damaged file must
        // not stop the list from being built.
        if (!optional_string("$Name:")) {
            return 0;
        }
        stuff_string(found_name, STUFF_NAME, sizeof(found_name));
        if (!optional_string("$Type:")) {
            return 0;
        }
        char type_word[NAME_LENGTH];
        stuff_string(type_word, STUFF_NAME, sizeof(type_word));
        found_type = campaign_type_of_word(type_word);
        if (desc && optional_string("+Description:")) {
            found_desc = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, CAMPAIGN_DESC_LENGTH);
        }
        // Only the multiplayer types, 1 and 2, carry a player count; for the others players stays
        // 0. Searching ahead also steps over a description that was not asked for.
        if (found_type > 0 && skip_to_string("+Num Players:") == 1) {
            stuff_int(&players);
        }
        return 1;
    });
    if (!ok) {
        // A damaged file is left out rather than ending the program.
        mem_free(found_desc);
        return 0;
    }
    if (name) {
        engine_strlcpy(name, found_name, NAME_LENGTH);
    }
    if (type) {
        *type = found_type;
    }
    if (max_players) {
        *max_players = players;
    }
    if (desc) {
        *desc = found_desc;
    } else {
        mem_free(found_desc);
    }
    return found_type >= 0 ? 1 : 0;
}

// Takes the full file name, since no extension is added here. Returns -1 for a name that is not
// plain or a header that cannot be read. Unlike mission_campaign_get_info, it reports an unknown
// type word through Error.
int mission_campaign_get_type(const char *filename, char *name)
{
    if (!campaign_name_is_plain(filename)) {
        return -1;
    }
    char found_name[NAME_LENGTH] = "";
    char type_word[NAME_LENGTH] = "";
    const int ok = campaign_with_text(filename, 0, nullptr, [&]() {
        if (!optional_string("$Name:")) {
            return 0;
        }
        stuff_string(found_name, STUFF_NAME, sizeof(found_name));
        if (!optional_string("$Type:")) {
            return 0;
        }
        stuff_string(type_word, STUFF_NAME, sizeof(type_word));
        return 1;
    });
    if (!ok) {
        return -1;
    }
    if (name) {
        engine_strlcpy(name, found_name, NAME_LENGTH);
    }
    const int type = campaign_type_of_word(type_word);
    if (type < 0) {
        Error("Unknown campaign type %s", type_word);
    }
    return type;
}

// Returns how many names were stored, or -1 on failure. The caller owns the stored strings.
int mission_campaign_get_mission_names(const char *filename, char *names[], int max)
{
    char fname[32];
    if (!campaign_file_with_ext(filename, fname)) {
        return -1;
    }
    int stored = 0;
    const int result = campaign_with_text(fname, -1, nullptr, [&]() {
        while (skip_to_string("$Mission:") == 1) {
            char name[NAME_LENGTH];
            stuff_string(name, STUFF_NAME, sizeof(name));
            // Names past max are still read but not copied, so the result never exceeds max.
            if (stored < max) {
                names[stored++] = mem_strdup(name);
            }
        }
        return 0;
    });
    if (result < 0) {
        // The names stored before the parse was abandoned are freed, so a caller that gets -1 has
        // nothing to release.
        for (int i = 0; i < stored; i++) {
            names[i] = (char *)mem_free(names[i]);
        }
        return -1;
    }
    return stored;
}

// Returns 0 on success or the code of the failure. names needs room for MAX_CAMPAIGN_MISSIONS
// rows, and after a parse abandoned part-way count still tells how many of them were filled.
int mission_campaign_read_mission_list(const char *filename, char names[][32], int *count)
{
    *count = 0;
    if (!campaign_name_is_plain(filename)) {
        return PARSE_ABORT_FILE_UNREADABLE;
    }
    int code = 0;
    // The return value is not needed: code stays 0 unless an abandoned parse writes its reason
    // there.
    campaign_with_text(filename, -1, &code, [&]() {
        required_string("$Name:");
        advance_to_eoln(nullptr);
        required_string("$Type:");
        advance_to_eoln(nullptr);
        // Keeps it to one warning, however many missions are over the limit.
        bool warned = false;
        while (skip_to_string("$Mission:") == 1) {
            char name[NAME_LENGTH];
            stuff_string(name, STUFF_NAME, sizeof(name));
            if (*count < MAX_CAMPAIGN_MISSIONS) {
                SAFE_STRCPY(names[*count], name);
                (*count)++;
            } else if (!warned) {
                Warning("Campaign %s names more than %d missions; the rest are left out.", filename,
                        MAX_CAMPAIGN_MISSIONS);
                warned = true;
            }
        }
        return 0;
    });
    return code;
}

// Returns the first match, or -1 for a null or unknown name.
int mission_campaign_find_mission(const char *name)
{
    if (!name) {
        return -1;
    }
    char wanted[NAME_LENGTH + 8];
    // A name without a dot gets the mission extension: "m1" is looked up as "m1.cv2". A name with
    // a dot is compared as given.
    if (!std::strchr(name, '.')) {
        std::snprintf(wanted, sizeof(wanted), "%s.cv2", name);
    } else {
        SAFE_STRCPY(wanted, name);
    }
    for (int i = 0; i < Campaign.num_missions && i < MAX_CAMPAIGN_MISSIONS; i++) {
        if (Campaign.missions[i].name && !strcasecmp(Campaign.missions[i].name, wanted)) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- the list

static int Campaign_list_multiplayer = 0;

// Keeps single-player campaigns whose header reads cleanly.
static int campaign_list_filter(const char *filename)
{
    int type = -1;
    int players = 0;
    const int ok = mission_campaign_get_info(filename, nullptr, &type, &players, nullptr);
    return (ok && !Campaign_list_multiplayer && type == CAMPAIGN_TYPE_SINGLE) ? 1 : 0;
}

// Does nothing while a list exists, so different arguments take effect only after
// campaign_list_free.
void campaign_list_build(int with_descriptions, int sort, int multiplayer)
{
    if (Campaign_list_built) {
        return;
    }
    // The filter receives nothing but a file name, so the mode reaches it through this static,
    // which must be set before the listing starts.
    Campaign_list_multiplayer = multiplayer;
    char *files[MAX_CAMPAIGNS] = {};
    // A filter already in place is left alone, which is one reason the loop below checks every
    // file again itself.
    if (!cf_filelist_filter) {
        cf_filelist_filter = campaign_list_filter;
    }
    const int listed = cf_get_filelist(MAX_CAMPAIGNS, files, CF_TYPE_MISSIONS, "*.cc2", CF_SORT_NONE);
    // The names are read once the listing is done, so that each entry's
    // name and description belong to its file whatever the lister visits.
    Campaign_list_count = 0;
    for (int i = 0; i < listed; i++) {
        char name[NAME_LENGTH];
        int type = -1;
        int players = 0;
        char *desc = nullptr;
        // With multiplayer set every file is dropped and the list ends up empty. Otherwise name is
        // used only after a successful header read, as it holds nothing before that.
        if (multiplayer ||
            !mission_campaign_get_info(files[i], name, &type, &players, with_descriptions ? &desc : nullptr) ||
            type != CAMPAIGN_TYPE_SINGLE) {
            // A header with an unknown type word fails and can still hand back a description, so
            // it is freed here together with the file name.
            mem_free(desc);
            mem_free(files[i]);
            continue;
        }
        // The list takes over the file name string from the lister; it is not copied.
        Campaign_list_files[Campaign_list_count] = files[i];
        Campaign_list_names[Campaign_list_count] = mem_strdup(name);
        Campaign_list_descs[Campaign_list_count] = desc;
        Campaign_list_count++;
    }
    // A full array cannot tell "exactly full" from "cut short", so the warning appears in both
    // cases.
    if (listed >= MAX_CAMPAIGNS) {
        Warning("The campaign list holds %d campaign files; any more are left out.", MAX_CAMPAIGNS);
    }

    if (sort) {
        // A Shell sort by file name, not by title, ignoring case. The gap halves each round: five
        // entries use gaps 2 and 1, and the last round is a plain insertion sort. Entries that
        // compare equal are not swapped.
        for (int gap = Campaign_list_count / 2; gap > 0; gap /= 2) {
            for (int i = gap; i < Campaign_list_count; i++) {
                for (int j = i - gap; j >= 0; j -= gap) {
                    if (strcasecmp(Campaign_list_files[j], Campaign_list_files[j + gap]) <= 0) {
                        break;
                    }
                    std::swap(Campaign_list_files[j], Campaign_list_files[j + gap]);
                    std::swap(Campaign_list_names[j], Campaign_list_names[j + gap]);
                    std::swap(Campaign_list_descs[j], Campaign_list_descs[j + gap]);
                }
            }
        }
    }
    Campaign_list_built = 1;
}

// Every string taken from the list becomes invalid here, so callers must be done with them or have
// copied them.
void campaign_list_free()
{
    for (int i = 0; i < MAX_CAMPAIGNS; i++) {
        Campaign_list_files[i] = (char *)mem_free(Campaign_list_files[i]);
        Campaign_list_names[i] = (char *)mem_free(Campaign_list_names[i]);
        Campaign_list_descs[i] = (char *)mem_free(Campaign_list_descs[i]);
    }
    Campaign_list_count = 0;
    Campaign_list_built = 0;
}

// Tries the player's own campaign, then the default one, then the first in the list. A player who
// has a campaign set gets the result of that load alone, with no fallback.
int mission_campaign_load_for_player(player *pl)
{
    player *p = pl ? pl : Player;
    if (p && p->campaign_file[0]) {
        return mission_campaign_load(p->campaign_file, p, 1);
    }
    int result = mission_campaign_load(CAMPAIGN_DEFAULT, p, 1);
    // Also goes on after -3, so a default campaign known only from its save gives way to the first
    // listed campaign. With an empty list the default's result is what is returned.
    if (result == 0) {
        return 0;
    }
    // A list that was already built is used as it stands, and it is freed below as well.
    campaign_list_build(0, 0, 0);
    if (Campaign_list_count > 0 && Campaign_list_files[0] && Campaign_list_files[0][0]) {
        result = mission_campaign_load(Campaign_list_files[0], p, 1);
    }
    // Freed only after the load, which is given a pointer into the list.
    campaign_list_free();
    return result;
}

// ---------------------------------------------------------------- progress

static bool campaign_index_valid(int index)
{
    return index >= 0 && index < Campaign.num_missions && index < MAX_CAMPAIGN_MISSIONS;
}

// Evaluates a formula afresh: its cached results are cleared first.
static void campaign_eval_formula(int formula)
{
    if (formula >= 0) {
        // Without this, values cached by an earlier evaluation could answer in place of the
        // results stored since.
        sexp_reset_tree_values(formula);
        sexp_eval(formula);
    }
}

// A formula answers by setting Campaign.next_mission, so the field starts at -1 and stays there
// when nothing is chosen. Call this after the mission's results are stored and before
// mission_campaign_mission_over, which compares next_mission with the current mission.
void mission_campaign_eval_next()
{
    Campaign.next_mission = -1;
    const int cur = Campaign.current_mission;
    if (!campaign_index_valid(cur)) {
        return;
    }
    campaign_mission *cm = &Campaign.missions[cur];
    campaign_eval_formula(cm->formula);
    if (cm->has_mission_loop) {
        // The loop formula answers through the same field, so the main choice is set aside
        // meanwhile. If the formula picks 4 and the loop formula picks 7, this ends with
        // loop_mission 7 and next_mission 4.
        const int next = Campaign.next_mission;
        Campaign.next_mission = -1;
        campaign_eval_formula(cm->mission_loop_formula);
        Campaign.loop_mission = Campaign.next_mission;
        Campaign.next_mission = next;
    }
}

// Makes next_mission current (the caller checked that it may).
static void campaign_make_next_current()
{
    Campaign.current_mission = Campaign.next_mission;
    const campaign_mission &cm = Campaign.missions[Campaign.current_mission];
    engine_strlcpy(Current_mission_filename, cm.name ? cm.name : "", sizeof(Current_mission_filename));
    // Reaching the mission where the main line resumes ends the loop. next_mission itself is not
    // changed in this function, so callers can still read it afterwards.
    if (Campaign.current_mission == Campaign.loop_reentry) {
        Campaign.loop_enabled = 0;
    }
    // Grants belong to one mission; any not yet added to the pools are dropped here.
    Num_mission_granted_ships = 0;
    Num_mission_granted_weapons = 0;
}

// Whether the next mission can be made current.
static bool campaign_can_advance()
{
    return Campaign.name[0] && Campaign.num_missions > 0 && campaign_index_valid(Campaign.next_mission);
}

// Returns 0 once the next mission is current, -2 for a campaign without missions, and -1 when
// there is no campaign name or no valid next mission. The -1 test on next_mission comes first, so
// it also wins for an empty campaign. Nothing changes on failure.
int mission_campaign_advance()
{
    if (Campaign.next_mission == -1 || !Campaign.name[0]) {
        return -1;
    }
    if (Campaign.num_missions <= 0) {
        return -2;
    }
    if (!campaign_index_valid(Campaign.next_mission)) {
        return -1;
    }
    campaign_make_next_current();
    return 0;
}

// Drops only the results of playing; the name, formulas and loop texts stay, so the mission can be
// played again.
static void campaign_free_results(campaign_mission *cm)
{
    cm->goals = (campaign_stored_goal *)mem_free(cm->goals);
    cm->events = (campaign_stored_goal *)mem_free(cm->events);
    cm->saved_variables = (sexp_variable *)mem_free(cm->saved_variables);
    cm->num_goals = 0;
    cm->num_events = 0;
    cm->num_saved_variables = 0;
}

// A zero-filled array of count entries (null for none).
template <typename T>
static T *campaign_alloc_array(int count)
{
    if (count <= 0) {
        return nullptr;
    }
    T *array = (T *)mem_alloc(sizeof(T) * (size_t)count);
    std::memset((void *)array, 0, sizeof(T) * (size_t)count);
    return array;
}

// A variable in use (not a block, which bit 0 marks) kept by the campaign.
static bool campaign_variable_is_persistent(int type)
{
    return (type & SEXP_VARIABLE_IN_USE) && !(type & 1) && (type & SEXP_VARIABLE_CAMPAIGN_PERSISTENT);
}

void mission_campaign_store_goals_events()
{
    const int cur = Campaign.current_mission;
    if (!campaign_index_valid(cur)) {
        return;
    }
    campaign_mission *cm = &Campaign.missions[cur];
    // Results of an earlier run are freed first, so calling this twice replaces them rather than
    // leaking or adding to them.
    campaign_free_results(cm);

    const int goals = Num_goals < 0 ? 0 : (Num_goals > MAX_GOALS ? MAX_GOALS : Num_goals);
    cm->num_goals = goals;
    cm->goals = campaign_alloc_array<campaign_stored_goal>(goals);
    for (int i = 0; i < goals; i++) {
        const mission_goal &g = Mission_goals[i];
        if (g.name[0]) {
            SAFE_STRCPY(cm->goals[i].name, g.name);
        } else {
            // Unnamed entries are numbered from 0, so the first goal becomes "Goal #0" and has a
            // name to be found by.
            std::snprintf(cm->goals[i].name, sizeof(cm->goals[i].name), "Goal #%d", i);
        }
        cm->goals[i].status = (sbyte)g.status;
    }

    const int events =
        Num_mission_events < 0 ? 0 : (Num_mission_events > MAX_MISSION_EVENTS ? MAX_MISSION_EVENTS : Num_mission_events);
    cm->num_events = events;
    cm->events = campaign_alloc_array<campaign_stored_goal>(events);
    for (int i = 0; i < events; i++) {
        const mission_event &e = Mission_events[i];
        if (e.name[0]) {
            SAFE_STRCPY(cm->events[i].name, e.name);
        } else {
            std::snprintf(cm->events[i].name, sizeof(cm->events[i].name), "Event #%d", i);
        }
        // A formula of -1 marks an event as settled, and its result decides between satisfied and
        // failed. Any event that still has a formula is stored as incomplete, whatever its result
        // says.
        if (e.formula == -1) {
            cm->events[i].status = (sbyte)(e.result ? EVENT_STATUS_SATISFIED : EVENT_STATUS_FAILED);
        } else {
            cm->events[i].status = CAMPAIGN_EVENT_INCOMPLETE;
        }
    }

    // The count spans the whole table but the copy walks only as many slots
    // as there are variables in use, so a persistent variable behind a free
    // slot is not copied: the stored count is what was copied, never blank
    // entries that the pilot's campaign file would keep.
    const int in_use = sexp_variable_count();
    const int persistent = sexp_campaign_persistent_count();
    cm->saved_variables = campaign_alloc_array<sexp_variable>(persistent);
    int n = 0;
    for (int i = 0; i < in_use && i < MAX_SEXP_VARIABLES && n < persistent; i++) {
        const int type = Sexp_variables[i].type;
        if (campaign_variable_is_persistent(type)) {
            cm->saved_variables[n++] = Sexp_variables[i];
        }
    }
    cm->num_saved_variables = n;
    // The array was sized by persistent, so it can exist although nothing was copied, for example
    // with persistent 1 and n 0. Freeing it keeps a zero count paired with no array.
    if (n == 0) {
        cm->saved_variables = (sexp_variable *)mem_free(cm->saved_variables);
    }
}

// Expects next_mission to have been chosen already. If it equals the current mission the mission
// is replayed; otherwise the mission is closed and, in a single-player campaign, saved. A non-zero
// advance then makes the next mission current. Outside campaign mode nothing happens.
void mission_campaign_mission_over(ubyte advance)
{
    if (!game_is_campaign_mode()) {
        return;
    }
    const int cur = Campaign.current_mission;
    // Grants are paid into the pools before the save further down, so the record is up to date
    // when it is saved.
    for (int i = 0; i < Num_mission_granted_ships && i < MAX_SHIP_CLASSES; i++) {
        const int cls = Mission_granted_ships[i];
        if (cls >= 0 && cls < MAX_SHIP_CLASSES) {
            Campaign.ships_allowed[cls] = 1;
        }
    }
    for (int i = 0; i < Num_mission_granted_weapons && i < MAX_WEAPON_TYPES; i++) {
        const int cls = Mission_granted_weapons[i];
        if (cls >= 0 && cls < MAX_WEAPON_TYPES) {
            Campaign.weapons_allowed[cls] = 1;
        }
    }
    if (campaign_index_valid(cur)) {
        campaign_mission *cm = &Campaign.missions[cur];
        // Keeps a copy of the player's stats with the mission, which
        // mission_campaign_previous_mission later puts back. The adjustment below works on this
        // copy and leaves the player's own stats as they are.
        if (Campaign.prev_mission != cur && Player) {
            cm->stats = Player->stats;
            if (!game_is_multiplayer()) {
                scoring_backout_accept(&cm->stats);
            }
        }
        // On a replay prev_mission, the completed count and the save file stay as they are, and
        // the mission remains current.
        if (cur == Campaign.next_mission) {
            // The formula chose this mission again: it is played once more.
            campaign_free_results(cm);
            if (cm->formula >= 0) {
                Sexp_nodes[cm->formula].value = SEXP_RESULT_UNKNOWN;
            }
        } else {
            Campaign.prev_mission = cur;
            // No mission is current from here until the next one is made so, and helpers that
            // check the index do nothing in between.
            Campaign.current_mission = -1;
            // The flag keeps a mission that is finished a second time from being counted twice.
            if (cm->completed != 1) {
                Campaign.num_missions_completed++;
                cm->completed = 1;
            }
            if (Campaign.type == CAMPAIGN_TYPE_SINGLE) {
                mission_campaign_save_with_retry();
            }
        }
    }
    // Runs for a replay as well, and does not depend on advance.
    if (campaign_index_valid(Campaign.next_mission) && Player) {
        Player->main_hall = Campaign.missions[Campaign.next_mission].main_hall;
    }
    if (advance && campaign_can_advance()) {
        campaign_make_next_current();
    }
}

// Passes the mission as if everything in it had succeeded. Goals and events are marked before they
// are stored, and stored before the formulas run, so that the formulas see the finished results.
// With post_event 0 the caller has to end the mission and move on itself.
void mission_campaign_skip_mission(int post_event)
{
    const int cur = Campaign.current_mission;
    mission_goals_mark_all_complete();
    mission_events_mark_all_true();
    if (campaign_index_valid(cur)) {
        Campaign.missions[cur].flags |= CMF_SKIPPED;
    }
    mission_campaign_store_goals_events();
    mission_campaign_eval_next();
    if (Player) {
        Player->mission_failures = 0;
        Player->show_skip_popup = 1;
    }
    if (!post_event) {
        return;
    }
    // When a loop is on offer, the loop briefing comes first and mission_campaign_mission_over is
    // not called here.
    if (campaign_index_valid(cur) && Campaign.missions[cur].has_mission_loop && Campaign.loop_mission != -1) {
        gameseq_post_event(GS_EVENT_LOOP_BRIEF);
        return;
    }
    mission_campaign_mission_over(1);
    // next_mission still holds the chosen index after the advance, so -1 here means that the
    // formula chose no further mission.
    gameseq_post_event(Campaign.next_mission != -1 ? GS_EVENT_START_GAME : GS_EVENT_MAIN_MENU);
}

char Campaign_skip_exempt_mission[MAX_FILENAME_LEN] = "";

// Compares whole file names without regard to case, so the exempt name needs its extension. A
// mission without a name is never exempt.
int mission_campaign_skip_exempt()
{
    const int cur = Campaign.current_mission;
    if (!Campaign_skip_exempt_mission[0] || !campaign_index_valid(cur) || !Campaign.missions[cur].name) {
        return 0;
    }
    return strcasecmp(Campaign.missions[cur].name, Campaign_skip_exempt_mission) == 0 ? 1 : 0;
}

// Returns 1 after stepping back and 0 when there is no valid previous mission or no campaign mode.
int mission_campaign_previous_mission()
{
    if (!game_is_campaign_mode() || !campaign_index_valid(Campaign.prev_mission)) {
        return 0;
    }
    const int prev = Campaign.prev_mission;
    Campaign.current_mission = prev;
    // next_mission is set as well, so a later advance leads to this same mission and not to the
    // one after it.
    Campaign.next_mission = prev;
    if (Campaign.num_missions_completed > 0) {
        Campaign.num_missions_completed--;
    }
    campaign_mission *cm = &Campaign.missions[prev];
    // Cleared along with the lowered count, so finishing the mission again counts it once more.
    cm->completed = 0;
    mission_campaign_save_with_retry();
    if (Player) {
        Player->stats = cm->stats;
    }
    engine_strlcpy(Current_mission_filename, cm->name ? cm->name : "", sizeof(Current_mission_filename));
    Num_mission_granted_ships = 0;
    Num_mission_granted_weapons = 0;
    return 1;
}

// Leaves the loop for the mission where the main line resumes. current_mission is cleared first,
// so if that index is not valid the loop mission does not stay current.
void mission_campaign_exit_loop()
{
    Campaign.next_mission = Campaign.loop_reentry;
    Campaign.current_mission = -1;
    Campaign.loop_enabled = 0;
    if (campaign_can_advance()) {
        campaign_make_next_current();
    }
    gameseq_post_event(GS_EVENT_START_GAME);
}

// Loads the player's campaign anew, so progress held only in memory is lost. The name must come
// without an extension, since ".cv2" is added in every case.
void mission_campaign_jump_to_mission(const char *name)
{
    if (!name) {
        return;
    }
    mission_campaign_load_for_player(nullptr);
    char wanted[NAME_LENGTH + 8];
    std::snprintf(wanted, sizeof(wanted), "%s.cv2", name);
    for (int i = 0; i < Campaign.num_missions && i < MAX_CAMPAIGN_MISSIONS; i++) {
        campaign_mission *cm = &Campaign.missions[i];
        if (cm->name && !strcasecmp(cm->name, wanted)) {
            Campaign.next_mission = i;
            // A match at index 3 sets next_mission to 3 and prev_mission to 2, and missions 0 to 2
            // have been flagged as skipped by then. A match at index 0 gives -1, meaning no
            // previous mission.
            Campaign.prev_mission = i - 1;
            campaign_make_next_current();
            game_mode |= GM_CAMPAIGN_MODE;
            gameseq_post_event(GS_EVENT_START_GAME);
            return;
        }
        cm->flags |= CMF_SKIPPED;
        Campaign.num_missions_completed = i;
    }
    // Nothing matched, and by now every mission is flagged as skipped. Deleting the save and
    // loading again brings back a fresh campaign. The name is copied because it lives in the
    // record that the reload wipes.
    char campaign[sizeof(Campaign.filename)];
    SAFE_STRCPY(campaign, Campaign.filename);
    mission_campaign_delete_save(campaign);
    mission_campaign_load(campaign, nullptr, 1);
}

// Notes a grant, with kind 1 for ships and 2 for weapons; the pools change only at mission over.
// Another kind, a class out of range or a full list is ignored without a message. A repeated class
// takes another place in the list but sets the same pool byte.
void mission_campaign_allow_class(int kind, int cls)
{
    if (kind == 1) {
        if (cls >= 0 && cls < MAX_SHIP_CLASSES && Num_mission_granted_ships < MAX_SHIP_CLASSES) {
            Mission_granted_ships[Num_mission_granted_ships++] = cls;
        }
    } else if (kind == 2) {
        if (cls >= 0 && cls < MAX_WEAPON_TYPES && Num_mission_granted_weapons < MAX_WEAPON_TYPES) {
            Mission_granted_weapons[Num_mission_granted_weapons++] = cls;
        }
    }
}

int mission_campaign_has_fiction()
{
    if (!game_is_campaign_mode() || !campaign_index_valid(Campaign.current_mission)) {
        return 0;
    }
    return Campaign.missions[Campaign.current_mission].fiction_viewer ? 1 : 0;
}

void mission_campaign_briefing_cutscene(int stage)
{
    if (!game_is_campaign_mode() || stage != 1 || !campaign_index_valid(Campaign.current_mission)) {
        return;
    }
    const campaign_mission &cm = Campaign.missions[Campaign.current_mission];
    if (cm.briefing_cutscene[0]) {
        // In campaign mode the movie player marks what it plays viewable.
        movie_play(cm.briefing_cutscene);
    }
}

// Copies the mission's player-persistent variables into the pilot, matching by name without regard
// to case. A known name is overwritten and a new one is appended.
void mission_campaign_store_player_persistent()
{
    if (!game_is_campaign_mode() || Campaign.type != CAMPAIGN_TYPE_SINGLE || !Player) {
        return;
    }
    const int in_use = sexp_variable_count();
    for (int i = 0; i < in_use && i < MAX_SEXP_VARIABLES; i++) {
        const sexp_variable &v = Sexp_variables[i];
        if (!(v.type & SEXP_VARIABLE_IN_USE) || (v.type & 1) || !(v.type & SEXP_VARIABLE_PLAYER_PERSISTENT)) {
            continue;
        }
        // Read again for each variable, because appending one raises the count.
        int stored = Player->num_variables;
        if (stored > MAX_PLAYER_VARIABLES) {
            stored = MAX_PLAYER_VARIABLES;
        }
        int slot = -1;
        for (int j = 0; j < stored; j++) {
            if (!strcasecmp(Player->variables[j].name, v.name)) {
                slot = j;
                break;
            }
        }
        if (slot >= 0) {
            Player->variables[slot] = v;
        } else if (stored < MAX_PLAYER_VARIABLES) {
            Player->variables[stored] = v;
            Player->num_variables = stored + 1;
        } else {
            popup(0, 1, "&OK",
                  "Too many player-persistent variables (last valid variable: %s, max number of variables: %d).  "
                  "The remaining ones will not be saved.  Press OK to continue.",
                  Player->variables[MAX_PLAYER_VARIABLES - 1].name, MAX_PLAYER_VARIABLES);
            // Stops the whole walk, so later variables are not stored even if the pilot already
            // has a slot for them. It also means the popup appears at most once.
            return;
        }
    }
}

void mission_campaign_end()
{
    event_music_level_close();
    // Open goals are failed and the stats accepted before mission over, which copies the player's
    // stats into the mission.
    mission_goals_fail_unresolved();
    scoring_accept_mission_stats(1);
    mission_campaign_mission_over(1);
    movie_play_two("endpart1.mve", Supernova_status == 2 ? "endprt2b.mve" : "endprt2a.mve");
    gameseq_post_event(GS_EVENT_MAIN_MENU);
}

void end_of_campaign_init()
{
}

void end_of_campaign_close()
{
}
