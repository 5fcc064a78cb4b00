// The campaign save: a single-player pilot's progress in one campaign, one
// binary file per pilot and campaign, with the reading of versions 12 to 14
// and their separate statistics file.
//
// The reader fills a scratch record and applies it only when the whole file
// (and, for older versions, the statistics file) read cleanly: a damaged save
// is refused whole, never half applied.

#include "mission/missioncampaign.h"

#include "cfile/cfile.h"
#include "cfile/cfreader.h"
#include "cutscene/cutscenes.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "localization/localize.h"
#include "menuui/techmenu.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "playerman/pilotfile.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "stats/scoring.h"
#include "weapon/weapon.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <memory>
#include <type_traits>

// The save the reader last refused, empty when none: it is never written
// over, so the player can still restore it.
static char Campaign_save_refused[80];

// ---------------------------------------------------------------- names

static bool campaign_save_standalone()
{
    // Both tests must hold; campaign_save_write then returns -1 before it looks at the player.
    return game_is_multiplayer() && game_is_standalone();
}

// The campaign part of a save name: no folder, no extension.
static void campaign_save_stem(const char *campaign, char out[32])
{
    // base moves past each separator, so the last one wins: "a/b:c.fc2" leaves "c.fc2".
    const char *base = campaign;
    for (const char *c = campaign; *c; c++) {
        if (*c == '/' || *c == '\\' || *c == ':') {
            base = c + 1;
        }
    }
    // Only the last extension is cut, and only after the copy into 32 bytes: "a.b.fc2" becomes
    // "a.b", and a name without a dot stays whole.
    engine_strlcpy(out, base, 32);
    char *dot = std::strrchr(out, '.');
    if (dot) {
        *dot = '\0';
    }
}

// "callsign.campaign.ext" into out (80 bytes); false when either part is not
// a plain name (a save name must never reach outside the pilots folder).
static bool campaign_save_name(char *out, size_t size, const char *callsign, const char *campaign, const char *ext)
{
    // The null tests come first because the loops below read campaign and the callsign goes into
    // the name as it is. False here means that no name may be used, and out may be left unwritten.
    if (!callsign || !campaign || !pilot_callsign_is_valid(callsign)) {
        return false;
    }
    char stem[32];
    campaign_save_stem(campaign, stem);
    // A name such as ".fc2" leaves an empty stem once its extension is cut, so it is refused here
    // together with stems that start with a dot or hold two in a row.
    if (!stem[0] || stem[0] == '.' || std::strstr(stem, "..")) {
        return false;
    }
    // The whole campaign argument is tested, not the stem: "missions/a.fc2" would give the stem
    // "a" but is still refused for its slash. The unsigned copy matters, since a byte above 0x7F
    // held in a signed char would be negative and fail the test against 0x20.
    for (const char *c = campaign; *c; c++) {
        const unsigned char u = (unsigned char)*c;
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':') {
            return false;
        }
    }
    // snprintf returns the length it wanted to write, so a result of size or more means the name
    // was cut. Such a name is refused, because two long names cut at the same place would share
    // one file.
    const int n = std::snprintf(out, size, "%s.%s.%s", callsign, stem, ext);
    return n > 0 && (size_t)n < size;
}

// ---------------------------------------------------------------- the statistics snapshot

// Every field of a statistics record in the record's order; the save keeps
// each as a 32-bit little-endian value.
template <typename F>
static void campaign_stats_fields(scoring_record &s, F field)
{
    // This one list drives the byte count, the writer and the reader, so the three cannot disagree
    // about the order. The order is also the layout on disk: a field moved or inserted here shifts
    // every later one in saves already written.
    field(s.score);
    field(s.rank);
    for (int &v : s.medal_counts) {
        field(v);
    }
    for (int &v : s.kills) {
        field(v);
    }
    field(s.assists);
    field(s.kill_count);
    field(s.kill_count_valid);
    field(s.primary_shots_fired);
    field(s.secondary_shots_fired);
    field(s.primary_shots_hit);
    field(s.secondary_shots_hit);
    field(s.primary_friendly_hits);
    field(s.secondary_friendly_hits);
    field(s.friendly_kills);
    field(s.missions_flown);
    field(s.flight_time);
    field(s.last_flown);
    field(s.last_backup);
    field(s.mission_medal);
    field(s.mission_badge);
    field(s.mission_promotion);
    field(s.mission_score);
    for (int &v : s.mission_kills) {
        field(v);
    }
    for (int &v : s.mission_valid_kills) {
        field(v);
    }
    field(s.mission_kill_count);
    field(s.mission_kill_count_valid);
    field(s.mission_assists);
    field(s.mission_primary_shots_fired);
    field(s.mission_secondary_shots_fired);
    field(s.mission_primary_shots_hit);
    field(s.mission_secondary_shots_hit);
    field(s.mission_primary_friendly_hits);
    field(s.mission_secondary_friendly_hits);
    field(s.mission_friendly_kills);
    field(s.mission_deaths);
    for (int &v : s.mission_player_kills) {
        field(v);
    }
}

// Bytes the record's fields take; the snapshot pads them with zeros.
static int campaign_stats_field_bytes()
{
    // The size is worked out on the first call and kept, with -1 for not yet known. The lambda
    // only adds 4 for each field and ignores the value, so the local record needs no initial
    // contents.
    static int bytes = -1;
    if (bytes < 0) {
        scoring_record s;
        int n = 0;
        campaign_stats_fields(s, [&](auto &) { n += 4; });
        bytes = n;
    }
    return bytes;
}

// Maps the per-class counts of a snapshot read in file order through the
// file's ship names (count entries) to the current classes.
static void campaign_reindex_kills(scoring_record *s, const char (*names)[32], int count)
{
    // These three lists are indexed by ship class. mission_player_kills is not among them and
    // keeps the order it was read in.
    int *lists[] = {s->kills, s->mission_kills, s->mission_valid_kills};
    for (int *list : lists) {
        // The list is rebuilt in place, so its file order has to be copied out before it is
        // cleared. With file names "A", "B" and counts 3, 5, and B now class 0 and A class 1, the
        // result is 5, 3.
        int in_file[SCORING_MAX_SHIP_CLASSES];
        std::memcpy(in_file, list, sizeof(in_file));
        std::memset(list, 0, sizeof(in_file));
        // With a count of zero the loop never touches names, which may then be null. A name that
        // is empty or no longer known drops its count, and if two names lead to one class the
        // later count replaces the earlier.
        for (int k = 0; k < count && k < SCORING_MAX_SHIP_CLASSES; k++) {
            const int cls = names[k][0] ? ship_class_lookup_by_name(names[k]) : -1;
            if (cls >= 0 && cls < SCORING_MAX_SHIP_CLASSES) {
                list[cls] = in_file[k];
            }
        }
    }
}

// ---------------------------------------------------------------- writing

static void campaign_write_snapshot(cf_writer *w, const scoring_record *stats)
{
    // The field list takes its record by non-const reference, so a copy is walked here in place of
    // the caller's const one.
    scoring_record s = *stats;
    campaign_stats_fields(s, [&](auto &v) { cf_writer_int(w, (int)v); });
    // Padding gives every snapshot the same length however many fields it has. The reader works
    // out the same difference to skip, and so lands on the value that follows the snapshot.
    for (int i = campaign_stats_field_bytes(); i < CAMPAIGN_STATS_SNAPSHOT_SIZE; i++) {
        cf_writer_ubyte(w, 0);
    }
}

// Writes a count, then for each entry its name and one status byte; campaign_read_stored is the
// matching reader.
static void campaign_write_stored(cf_writer *w, const campaign_stored_goal *list, int count)
{
    cf_writer_int(w, count);
    for (int i = 0; i < count; i++) {
        cf_writer_string_len(w, list[i].name);
        cf_writer_ubyte(w, (ubyte)list[i].status);
    }
}

// The order of the calls below is the file format. The loader takes the signature, version and
// kind itself, and campaign_read_save takes the rest in the same order, so a change here needs the
// same change there and a new version number. No step tests for errors: campaign_save_write looks
// at w.failed once at the end.
static void campaign_write_fields(cf_writer *w, const player *p)
{
    // The counts are capped at the array sizes, which are also the limits the reader accepts; a
    // larger count in the file would make it refuse the save.
    const int ships = Num_ship_classes < MAX_SHIP_CLASSES ? Num_ship_classes : MAX_SHIP_CLASSES;
    const int weapons = Num_weapon_types < MAX_WEAPON_TYPES ? Num_weapon_types : MAX_WEAPON_TYPES;
    const int intel = Techroom_intel_count < MAX_INTEL_ENTRIES ? Techroom_intel_count : MAX_INTEL_ENTRIES;

    cf_writer_uint(w, CAMPAIGN_SAVE_SIGNATURE);
    cf_writer_int(w, CAMPAIGN_SAVE_VERSION);
    cf_writer_uint(w, CAMPAIGN_SAVE_KIND_SINGLE);
    cf_writer_string_len(w, Campaign.filename);
    cf_writer_int(w, Campaign.prev_mission);
    cf_writer_int(w, Campaign.next_mission);
    cf_writer_int(w, Campaign.loop_reentry);
    cf_writer_int(w, Campaign.loop_enabled);
    cf_writer_int(w, ships);
    cf_writer_int(w, weapons);
    // A class's place in this list is its number throughout the file: the pools, loadout slots and
    // kill counts below carry no names. The name stored beside it lets the loader find the class
    // again when the class tables have changed order.
    for (int i = 0; i < ships; i++) {
        cf_writer_ubyte(w, Campaign.ships_allowed[i]);
        cf_writer_string_len(w, pilot_ship_class_name(i));
    }
    for (int i = 0; i < weapons; i++) {
        cf_writer_ubyte(w, Campaign.weapons_allowed[i]);
        cf_writer_string_len(w, pilot_weapon_class_name(i));
    }

    // The count has to stand before the blocks, so the missions are walked twice.
    int completed = 0;
    for (const campaign_mission &cm : Campaign.missions) {
        completed += cm.completed ? 1 : 0;
    }
    cf_writer_int(w, completed);
    for (int i = 0; i < MAX_CAMPAIGN_MISSIONS; i++) {
        const campaign_mission &cm = Campaign.missions[i];
        if (!cm.completed) {
            continue;
        }
        // Completed missions need not be consecutive, so each block carries its own index: with
        // missions 0 and 3 completed, the count is 2 and the blocks are numbered 0 and 3.
        cf_writer_int(w, i);
        // A missing list is written as a count of zero whatever its counter says, so the writer
        // never follows a null pointer.
        campaign_write_stored(w, cm.goals, cm.goals ? cm.num_goals : 0);
        campaign_write_stored(w, cm.events, cm.events ? cm.num_events : 0);
        const int vars = cm.saved_variables && cm.num_saved_variables > 0 ? cm.num_saved_variables : 0;
        cf_writer_int(w, vars);
        for (int v = 0; v < vars; v++) {
            cf_writer_int(w, cm.saved_variables[v].type);
            cf_writer_string_len(w, cm.saved_variables[v].text);
            cf_writer_string_len(w, cm.saved_variables[v].name);
        }
        campaign_write_snapshot(w, &cm.stats);
        cf_writer_int(w, cm.flags);
    }

    cf_writer_ubyte(w, p->main_hall);
    red_alert_write_campaign_block(w->file);

    // Only the intel count is written here. The reader takes the lengths of the ship and weapon
    // flags from the two counts near the start of the file, so the same values must be passed on.
    cf_writer_int(w, intel);
    pilot_write_tech_flags(w, ships, weapons, intel);

    cf_writer_string_len(w, Stored_loadout.mission_filename);
    cf_writer_string_len(w, Stored_loadout.mission_modified);
    for (int i = 0; i < ships; i++) {
        cf_writer_int(w, Stored_loadout.ship_pool[i]);
    }
    for (int i = 0; i < weapons; i++) {
        cf_writer_int(w, Stored_loadout.weapon_pool[i]);
    }
    // No slot count is stored: the file holds the full array, so changing MAX_WSS_SLOTS or
    // MAX_SHIP_WEAPONS changes the file layout.
    for (const loadout_slot &slot : Stored_loadout.slots) {
        cf_writer_int(w, slot.ship_class);
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            cf_writer_int(w, slot.weapon_class[b]);
            cf_writer_int(w, slot.weapon_count[b]);
        }
    }

    const scoring_record &s = p->stats;
    cf_writer_int(w, s.score);
    cf_writer_int(w, s.rank);
    cf_writer_int(w, s.assists);
    for (int count : s.medal_counts) {
        cf_writer_int(w, count);
    }
    // Trailing zeros are left out by searching from the end for the last class with a kill. Counts
    // 2, 0, 5, 0, 0 give a length of 3 and the values 2, 0, 5; with no kills at all the length is
    // 0.
    int kills = 0;
    for (int i = SCORING_MAX_SHIP_CLASSES - 1; i >= 0; i--) {
        if (s.kills[i]) {
            kills = i + 1;
            break;
        }
    }
    cf_writer_int(w, kills);
    for (int i = 0; i < kills; i++) {
        // Each count takes two bytes here, against four in the mission snapshots, and the reader
        // asks for two bytes per entry to match.
        cf_writer_ushort(w, (ushort)(s.kills[i] & 0xFFFF));
    }
    cf_writer_int(w, s.kill_count);
    cf_writer_int(w, s.kill_count_valid);
    // campaign_read_save lists the same seven fields in the same order; nothing in the file tells
    // them apart.
    for (uint v : {s.primary_shots_fired, s.secondary_shots_fired, s.primary_shots_hit, s.secondary_shots_hit,
                   s.primary_friendly_hits, s.secondary_friendly_hits, s.friendly_kills}) {
        cf_writer_uint(w, v);
    }
    cf_writer_int(w, (int)Cutscenes_viewable);
}

// The writer: 0 written, -1 nothing to write, else the system error number.
static int campaign_save_write()
{
    player *p = Player;
    // Nothing is written on a standalone server, without a player, for a multiplayer pilot, with
    // no campaign loaded or when its file is missing. These cases return -1 and not an error
    // number, as there is nothing to retry.
    if (campaign_save_standalone() || !p || (p->flags & PLAYER_FLAG_IS_MULTI) || !Campaign.filename[0] ||
        Campaign_file_missing) {
        return -1;
    }
    char name[80];
    if (!campaign_save_name(name, sizeof(name), p->callsign, Campaign.filename, "cs2")) {
        return -1;
    }
    // The loader records a refused save under its "cs2" name even when the file it opened was an
    // older "csg" one, so this comparison holds back the new file in both cases.
    if (!strcasecmp(name, Campaign_save_refused)) {
        return -1;
    }
    // errno is cleared before each step so that a value left by an earlier call is not reported as
    // the cause. EIO stands in when the step fails without setting it, since 0 would read as
    // success.
    errno = 0;
    cfile *file = cf_open(name, "wb", CFILE_NORMAL, CF_TYPE_SINGLE_PLAYERS);
    if (!file) {
        return errno ? errno : EIO;
    }
    cf_writer w = {file, 0};
    errno = 0;
    campaign_write_fields(&w, p);
    // One test covers all the writes above, and it must come before the normal close, which is
    // kept for a file that was written in full.
    if (w.failed) {
        cf_close_discard(file);
        return errno ? errno : EIO;
    }
    errno = 0;
    // Closing can fail as well, for instance when buffered data no longer fits on the disk, so its
    // result decides whether the save counts as written.
    if (cf_close(file) != 0) {
        return errno ? errno : EIO;
    }
    return 0;
}

int mission_campaign_save()
{
    // A save that had nothing to write is reported as success, so the retry popup does not appear
    // for it. Code that must know whether a file was really written calls campaign_save_write
    // instead.
    const int result = campaign_save_write();
    return result < 0 ? 0 : result;
}

int mission_campaign_save_with_retry()
{
    for (;;) {
        const int result = mission_campaign_save();
        if (result == 0) {
            return 0;
        }
        std::fprintf(stderr, "Failed to save the campaign progress of %s: %s\n", Player ? Player->callsign : "",
                     std::strerror(result));
        // Without a screen (none yet, or already closed) stderr is all.
        if (!gr_screen.gf_flip || popup_active()) {
            return result;
        }
        // The choices count from 0: retry goes round the loop and writes again, quit ends the
        // program. Ignore, and any other value the popup returns, hands the error number back to
        // the caller.
        const int choice = popup(POPUP_BODY_LARGE, 3, XSTR("&Retry", 41), XSTR("&Ignore", 42),
                                 XSTR("&Quit Game", 43), "%s",
                                 XSTR("Warning\nFailed to save the campaign progress.  You may be out of disk "
                                      "space.  If so, free up some disk space, then come back and choose "
                                      "retry.\n",
                                      -1));
        if (choice == 0) {
            continue;
        }
        if (choice == 2) {
            exit(1);
        }
        return result;
    }
}

void mission_campaign_save_reset()
{
    // Once this is empty, campaign_save_write no longer holds back the name that was refused
    // before.
    Campaign_save_refused[0] = '\0';
}

// A save that exists but cannot be read: said once, and kept as it is.
static void campaign_save_refuse(const char *key, const char *name, const char *reason)
{
    // key is the "cs2" name the writer would use; name is the file that was opened and is shown to
    // the player. Comparing keys keeps the notice from coming up again each time the same campaign
    // is loaded. Only one refusal is remembered, so a different key replaces it.
    if (!strcasecmp(key, Campaign_save_refused)) {
        return;
    }
    SAFE_STRCPY(Campaign_save_refused, key);
    popup_notice(XSTR("The campaign save file \"%s\" cannot be read: %s.\nIt is left as it is; progress in this "
                      "campaign will not be saved until it is restored or removed.",
                      -1),
                 name, reason);
}

// ---------------------------------------------------------------- reading

namespace {

// One completed mission as the file holds it. The three lists belong to the block until
// campaign_apply_save moves them into Campaign; whatever is left is freed by scratch_free.
struct save_mission_block {
    int index;
    int num_goals;
    campaign_stored_goal *goals;
    int num_events;
    campaign_stored_goal *events;
    int num_variables;  // -1 when the version stores none
    sexp_variable *variables;
    // Set only from version 15, where the snapshot is part of the save. When it is zero,
    // campaign_apply_save does not copy stats, so the mission's current record is not overwritten
    // with zeros.
    int has_stats;
    scoring_record stats;
    int flags;
};

// Everything a save holds, read before any of it is applied.
struct save_scratch {
    // Decides which fields below were read at all: names from 14, variables from 13, the later
    // part from 15.
    int version;
    uint kind;
    int prev_mission;
    int next_mission;
    int loop_reentry;
    int loop_enabled;
    // Number of entries in use in the ship arrays of this record, all of them in file order and
    // not in the order of Ship_classes. weapon_count does the same for weapons.
    int ship_count;
    int weapon_count;
    char ship_names[MAX_SHIP_CLASSES][32];
    ubyte ships_allowed[MAX_SHIP_CLASSES];
    char weapon_names[MAX_WEAPON_TYPES][32];
    ubyte weapons_allowed[MAX_WEAPON_TYPES];
    // Also the number of blocks scratch_free looks at, so it has to include a block as soon as
    // that block may own memory.
    int num_blocks;
    save_mission_block blocks[MAX_CAMPAIGN_MISSIONS];
    // Version 15 only from here on.
    ubyte main_hall;
    red_alert_block red_alert;
    // Intel entries have no names in the file, so they are matched by position alone.
    int intel_count;
    ubyte ship_tech[MAX_SHIP_CLASSES];
    ubyte weapon_tech[MAX_WEAPON_TYPES];
    ubyte intel_tech[MAX_INTEL_ENTRIES];
    char loadout_file[32];
    char loadout_time[48];
    int ship_pool[MAX_SHIP_CLASSES];
    int weapon_pool[MAX_WEAPON_TYPES];
    loadout_slot slots[MAX_WSS_SLOTS];
    // The pilot's own totals. The kills are still in file order here and are moved to current
    // classes when applied.
    scoring_record stats;
    int cutscenes;
    // From an old statistics file: snapshots by mission index.
    int old_stats_read[MAX_CAMPAIGN_MISSIONS];
    scoring_record old_stats[MAX_CAMPAIGN_MISSIONS];
};

// Frees the lists that were not handed over. The pointers campaign_apply_save has moved are null
// by then, so after a successful load this normally has nothing left to release.
void scratch_free(save_scratch *s)
{
    for (int i = 0; i < s->num_blocks; i++) {
        save_mission_block &b = s->blocks[i];
        b.goals = (campaign_stored_goal *)mem_free(b.goals);
        b.events = (campaign_stored_goal *)mem_free(b.events);
        b.variables = (sexp_variable *)mem_free(b.variables);
    }
    s->num_blocks = 0;
}

// With this as the deleter of the loader's unique_ptr, each of its early returns frees the lists
// as well as the record.
struct scratch_deleter {
    void operator()(save_scratch *s) const
    {
        scratch_free(s);
        delete s;
    }
};

}  // namespace

static void campaign_read_snapshot(cf_reader *r, scoring_record *out)
{
    // Clearing first gives a defined value to anything in the record that the field list does not
    // visit.
    std::memset(out, 0, sizeof(*out));
    // Every field is read as a 32-bit int and cast back to its own type, the reverse of the cast
    // in campaign_write_snapshot.
    campaign_stats_fields(*out, [&](auto &v) { v = (std::remove_reference_t<decltype(v)>)cf_reader_int(r); });
    // Skips the zero padding; the null destination means that the bytes are read past and not
    // kept.
    cf_reader_bytes(r, nullptr, CAMPAIGN_STATS_SNAPSHOT_SIZE - campaign_stats_field_bytes());
}

// A list of stored goals or events: count, then name and status each.
static int campaign_read_stored(cf_reader *r, campaign_stored_goal **out)
{
    // 5 is the least an entry can take: four bytes of length for an empty name and one status
    // byte. When the count is zero or the read fails, *out is left as it was, which is null in a
    // fresh scratch record.
    const int count = cf_reader_count(r, 5);
    if (cf_reader_failed(r) || count <= 0) {
        return 0;
    }
    // The list is stored in *out before its entries are read, so a file that ends halfway still
    // leaves it where scratch_free can find it.
    campaign_stored_goal *list = (campaign_stored_goal *)mem_alloc(sizeof(campaign_stored_goal) * (size_t)count);
    std::memset(list, 0, sizeof(campaign_stored_goal) * (size_t)count);
    *out = list;
    for (int i = 0; i < count && !cf_reader_failed(r); i++) {
        cf_reader_string_len(r, list[i].name, sizeof(list[i].name));
        list[i].status = (sbyte)cf_reader_ubyte(r);
    }
    return count;
}

// Reads a count that will index a fixed array. Zero and limit itself are accepted; anything
// outside fails the reader and returns 0, so the loops that follow do not run past the array.
static int campaign_read_list_count(cf_reader *r, int limit)
{
    const int count = cf_reader_int(r);
    if (count < 0 || count > limit) {
        cf_reader_fail(r);
        return 0;
    }
    return count;
}

// The file's part of a save; false when it must be refused.
static bool campaign_read_save(cf_reader *r, save_scratch *s)
{
    char filename[32];
    // The campaign was already chosen by the name of the save, so this is read only to move on to
    // the next value.
    cf_reader_string_len(r, filename, sizeof(filename));  // not compared
    s->prev_mission = cf_reader_int(r);
    s->next_mission = cf_reader_int(r);
    s->loop_reentry = cf_reader_int(r);
    s->loop_enabled = cf_reader_int(r);
    s->ship_count = campaign_read_list_count(r, MAX_SHIP_CLASSES);
    s->weapon_count = campaign_read_list_count(r, MAX_WEAPON_TYPES);
    // Before version 14 there are no names between the flags. Trying to read them would take the
    // following flags for text and shift the rest of the file.
    for (int i = 0; i < s->ship_count; i++) {
        s->ships_allowed[i] = cf_reader_ubyte(r);
        if (s->version >= 14) {
            cf_reader_string_len(r, s->ship_names[i], sizeof(s->ship_names[i]));
        }
    }
    for (int i = 0; i < s->weapon_count; i++) {
        s->weapons_allowed[i] = cf_reader_ubyte(r);
        if (s->version >= 14) {
            cf_reader_string_len(r, s->weapon_names[i], sizeof(s->weapon_names[i]));
        }
    }

    const int blocks = campaign_read_list_count(r, MAX_CAMPAIGN_MISSIONS);
    for (int i = 0; i < blocks && !cf_reader_failed(r); i++) {
        save_mission_block &b = s->blocks[i];
        // Counted before the block is filled, so that if a later read fails scratch_free still
        // reaches the lists this block has already received.
        s->num_blocks = i + 1;
        b.index = cf_reader_int(r);
        // The index is used directly on Campaign.missions when the save is applied, so a bad one
        // has to fail here.
        if (b.index < 0 || b.index >= MAX_CAMPAIGN_MISSIONS) {
            cf_reader_fail(r);
            break;
        }
        b.num_goals = campaign_read_stored(r, &b.goals);
        b.num_events = campaign_read_stored(r, &b.events);
        // -1 makes campaign_apply_save leave the mission's current variables alone. A count of 0
        // from version 13 on is different: it replaces them with an empty list.
        b.num_variables = -1;
        if (s->version >= 13) {
            // A variable takes at least 12 bytes: four for its type and four for the length of
            // each of its two strings.
            const int vars = cf_reader_count(r, 12);
            b.num_variables = cf_reader_failed(r) ? 0 : vars;
            if (vars > 0 && !cf_reader_failed(r)) {
                b.variables = (sexp_variable *)mem_alloc(sizeof(sexp_variable) * (size_t)vars);
                std::memset(b.variables, 0, sizeof(sexp_variable) * (size_t)vars);
                for (int v = 0; v < vars && !cf_reader_failed(r); v++) {
                    b.variables[v].type = cf_reader_int(r);
                    cf_reader_string_len(r, b.variables[v].text, sizeof(b.variables[v].text));
                    cf_reader_string_len(r, b.variables[v].name, sizeof(b.variables[v].name));
                }
            }
        }
        if (s->version >= 15) {
            campaign_read_snapshot(r, &b.stats);
            b.has_stats = 1;
        }
        b.flags = cf_reader_int(r);
    }
    // Two endings share this test: a failed reader returns false, while an undamaged older save
    // ends here and returns true.
    if (s->version < 15 || cf_reader_failed(r)) {
        return !cf_reader_failed(r);
    }

    s->main_hall = cf_reader_ubyte(r);
    // The first row of each name table stands for the whole table, as the rows are adjacent and 32
    // bytes long.
    red_alert_parse_campaign_block(r, s->ship_names[0], s->ship_count, s->weapon_names[0], s->weapon_count,
                                   &s->red_alert);
    s->intel_count = campaign_read_list_count(r, MAX_INTEL_ENTRIES);
    cf_reader_bytes(r, s->ship_tech, s->ship_count);
    cf_reader_bytes(r, s->weapon_tech, s->weapon_count);
    cf_reader_bytes(r, s->intel_tech, s->intel_count);

    cf_reader_string_len(r, s->loadout_file, sizeof(s->loadout_file));
    cf_reader_string_len(r, s->loadout_time, sizeof(s->loadout_time));
    for (int i = 0; i < s->ship_count; i++) {
        s->ship_pool[i] = cf_reader_int(r);
    }
    for (int i = 0; i < s->weapon_count; i++) {
        s->weapon_pool[i] = cf_reader_int(r);
    }
    for (loadout_slot &slot : s->slots) {
        const int ship = cf_reader_int(r);
        // Slots hold places in this file's ship list, and campaign_apply_save uses them to index
        // ship_map, of which only ship_count entries are set. With 60 ships in the file, 59 is
        // kept and 60 becomes -1, an empty slot. Weapons are treated the same way.
        slot.ship_class = (ship >= 0 && ship < s->ship_count) ? ship : -1;
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            const int weapon = cf_reader_int(r);
            slot.weapon_class[b] = (weapon >= 0 && weapon < s->weapon_count) ? weapon : -1;
            slot.weapon_count[b] = cf_reader_int(r);
        }
    }

    scoring_record &st = s->stats;
    std::memset(&st, 0, sizeof(st));
    st.score = cf_reader_int(r);
    st.rank = cf_reader_int(r);
    st.assists = cf_reader_int(r);
    for (int &count : st.medal_counts) {
        count = cf_reader_int(r);
    }
    const int kills = cf_reader_count(r, 2);
    // Counts beyond the array are still read, then dropped, so that the values after them are
    // found at the right place.
    for (int k = 0; k < kills && !cf_reader_failed(r); k++) {
        const int value = cf_reader_ushort(r);
        if (k < SCORING_MAX_SHIP_CLASSES) {
            st.kills[k] = value;
        }
    }
    st.kill_count = cf_reader_int(r);
    st.kill_count_valid = cf_reader_int(r);
    for (uint *v : {&st.primary_shots_fired, &st.secondary_shots_fired, &st.primary_shots_hit,
                    &st.secondary_shots_hit, &st.primary_friendly_hits, &st.secondary_friendly_hits,
                    &st.friendly_kills}) {
        *v = cf_reader_uint(r);
    }
    s->cutscenes = cf_reader_int(r);
    return !cf_reader_failed(r);
}

// The old statistics file of versions 12 to 14; false when it exists but is
// damaged (the whole save is then refused and nothing converted).
static bool campaign_read_old_stats(const char *callsign, const char *campaign, save_scratch *s)
{
    char name[80];
    // No usable name, or no file under it, simply means no statistics. The save itself can still
    // be loaded.
    if (!campaign_save_name(name, sizeof(name), callsign, campaign, "css")) {
        return true;
    }
    cfile *file = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_SINGLE_PLAYERS);
    if (!file) {
        return true;
    }
    cf_reader r;
    cf_reader_init(&r, file);
    const uint signature = cf_reader_uint(&r);
    const int version = cf_reader_int(&r);
    // A file with the wrong signature is treated like an absent one: the load goes on and its
    // missions receive no statistics from it.
    if (cf_reader_failed(&r) || signature != CAMPAIGN_STATS_SIGNATURE) {
        Warning("Campaign stats save file has invalid signature");
        cf_close(file);
        return true;
    }
    if (version < 1) {
        Warning("Campaign save file too old -- not compatible.  Deleting file.\nYou can continue from here without "
                "trouble\n\n");
        // The file is closed before it is deleted because some platforms refuse to remove an open
        // file.
        cf_close(file);
        cf_delete(name, CF_TYPE_SINGLE_PLAYERS);
        return true;
    }
    std::unique_ptr<char[][32]> names;
    int name_count = 0;
    if (version >= 2) {
        // This file has its own ship list, separate from the one in the save. Its count is not
        // held to MAX_SHIP_CLASSES, so the names go on the heap; campaign_reindex_kills stops at
        // the size of the kill arrays.
        name_count = cf_reader_count(&r, 4);
        if (!cf_reader_failed(&r) && name_count > 0) {
            names.reset(new char[name_count][32]());
            for (int i = 0; i < name_count && !cf_reader_failed(&r); i++) {
                cf_reader_string_len(&r, names[i], 32);
            }
        }
    }
    // The record length depends on the version and has to be known even for records that are
    // skipped. Each entry is a four-byte mission index followed by one snapshot.
    const int size = version >= 2 ? CAMPAIGN_STATS_SNAPSHOT_SIZE : CAMPAIGN_STATS_SNAPSHOT_SIZE_V1;
    const int count = cf_reader_count(&r, 4 + size);
    bool warned = false;
    for (int i = 0; i < count && !cf_reader_failed(&r); i++) {
        const int index = cf_reader_int(&r);
        if (index < 0 || index >= MAX_CAMPAIGN_MISSIONS) {
            cf_reader_fail(&r);
            break;
        }
        if (version < 2) {
            // No layout of these is known: the mission keeps no statistics.
            cf_reader_bytes(&r, nullptr, size);
            if (!warned) {
                Warning("Campaign stats save file of version 1: its statistics snapshots are left out");
                warned = true;
            }
            continue;
        }
        campaign_read_snapshot(&r, &s->old_stats[index]);
        // The kills are moved to current classes at once, while this file's names are at hand.
        // Snapshots inside a version 15 save wait for campaign_apply_save, which uses the names of
        // the save.
        campaign_reindex_kills(&s->old_stats[index], names.get(), name_count);
        s->old_stats_read[index] = 1;
    }
    const bool ok = !cf_reader_failed(&r);
    cf_close(file);
    return ok;
}

// Opens the save of that callsign and campaign: the current name, else the
// older one. Null when there is none; name receives the name opened.
static cfile *campaign_open_save(const char *callsign, const char *campaign, char *name, size_t size)
{
    const bool multi = game_is_multiplayer();
    // The current extension is tried first, so an older file left beside a converted one is not
    // read. If the conversion could not be written, the older file is still found on the next
    // load.
    for (const char *ext : {multi ? "ms2" : "cs2", multi ? "msg" : "csg"}) {
        if (!campaign_save_name(name, size, callsign, campaign, ext)) {
            return nullptr;
        }
        cfile *file = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_SINGLE_PLAYERS);
        if (file) {
            return file;
        }
    }
    return nullptr;
}

// Moves a completely read record into the game state and has no way to fail, so all checks must be
// done before it is called. Without full, technology flags are only added, and the loadout's pools
// and slots and the viewable cutscenes stay as they are in memory.
static void campaign_apply_save(save_scratch *s, player *p, bool full)
{
    Campaign.type = s->kind == CAMPAIGN_SAVE_KIND_SINGLE ? CAMPAIGN_TYPE_SINGLE : CAMPAIGN_TYPE_MULTI_COOP;
    Campaign.prev_mission = s->prev_mission;
    Campaign.next_mission = s->next_mission;
    Campaign.loop_reentry = s->loop_reentry;
    Campaign.loop_enabled = s->loop_enabled;

    // Ship and weapon classes by name from version 14, by position before.
    int ship_map[MAX_SHIP_CLASSES];
    int weapon_map[MAX_WEAPON_TYPES];
    for (int i = 0; i < s->ship_count; i++) {
        // The maps turn a place in the file into a current class, or a negative value when the
        // class is gone. If the file lists "A", "B" and only B remains, now as class 0, the map is
        // -1, 0. Classes the file does not mention keep their present allowed flag.
        ship_map[i] = s->version >= 14 ? pilot_lookup_ship_class(s->ship_names[i]) : i;
        if (ship_map[i] >= 0) {
            Campaign.ships_allowed[ship_map[i]] = s->ships_allowed[i];
        }
    }
    for (int i = 0; i < s->weapon_count; i++) {
        weapon_map[i] = s->version >= 14 ? pilot_lookup_weapon_class(s->weapon_names[i]) : i;
        if (weapon_map[i] >= 0) {
            Campaign.weapons_allowed[weapon_map[i]] = s->weapons_allowed[i];
        }
    }

    Campaign.num_missions_completed = s->num_blocks;
    for (int i = 0; i < s->num_blocks; i++) {
        save_mission_block &b = s->blocks[i];
        campaign_mission &cm = Campaign.missions[b.index];
        cm.completed = 1;
        // The mission may still hold lists from before the load; they are freed before the new
        // pointers replace them.
        mem_free(cm.goals);
        mem_free(cm.events);
        cm.goals = b.goals;
        cm.num_goals = b.num_goals;
        cm.events = b.events;
        cm.num_events = b.num_events;
        // Ownership has passed to Campaign. Without these nulls scratch_free would release the
        // same lists when the loader returns.
        b.goals = nullptr;
        b.events = nullptr;
        if (b.num_variables >= 0) {
            mem_free(cm.saved_variables);
            cm.saved_variables = b.variables;
            cm.num_saved_variables = b.num_variables;
            b.variables = nullptr;
        }
        if (b.has_stats) {
            cm.stats = b.stats;
            campaign_reindex_kills(&cm.stats, s->ship_names, s->ship_count);
        }
        cm.flags = b.flags;
    }
    // Entries are set only when an old statistics file was read, which the loader does just for
    // versions before 15, so this does not compete with the snapshots copied above.
    for (int i = 0; i < MAX_CAMPAIGN_MISSIONS; i++) {
        if (s->old_stats_read[i]) {
            Campaign.missions[i].stats = s->old_stats[i];
        }
    }
    // Older versions hold nothing further. Going on would clear the pilot's totals and loadout
    // with the zeros of fields that were never read.
    if (s->version < 15) {
        return;
    }

    p->main_hall = s->main_hall;
    red_alert_commit_block(&s->red_alert);

    const int ships = Num_ship_classes < MAX_SHIP_CLASSES ? Num_ship_classes : MAX_SHIP_CLASSES;
    const int weapons = Num_weapon_types < MAX_WEAPON_TYPES ? Num_weapon_types : MAX_WEAPON_TYPES;
    const int intel = Techroom_intel_count < MAX_INTEL_ENTRIES ? Techroom_intel_count : MAX_INTEL_ENTRIES;
    // On a full load the flags are first removed from every class, including those the save does
    // not name; otherwise entries unlocked in another campaign would stay visible.
    if (full) {
        for (int i = 0; i < ships; i++) {
            Ship_classes[i].flags &= ~(uint)SCF_IN_TECH_DATABASE;
        }
        for (int i = 0; i < weapons; i++) {
            Weapon_classes[i].flags &= ~WCF_IN_TECH_DATABASE;
        }
        for (int i = 0; i < intel; i++) {
            Techroom_intel_entries[i].flags &= ~IIF_IN_TECH_DATABASE;
        }
    }
    for (int i = 0; i < s->ship_count; i++) {
        const int cls = ship_map[i];
        if (cls < 0) {
            continue;
        }
        if (s->ship_tech[i]) {
            // Both ship flags are set together, but the clearing takes away only
            // SCF_IN_TECH_DATABASE, so the multiplayer flag is not lost by loading a save.
            Ship_classes[cls].flags |= SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI;
        } else if (full) {
            Ship_classes[cls].flags &= ~(uint)SCF_IN_TECH_DATABASE;
        }
    }
    for (int i = 0; i < s->weapon_count; i++) {
        const int cls = weapon_map[i];
        if (cls >= 0 && s->weapon_tech[i]) {
            Weapon_classes[cls].flags |= WCF_IN_TECH_DATABASE;
        }
    }
    // The second limit covers a file with more entries than the game has now; the surplus is
    // ignored.
    for (int i = 0; i < s->intel_count && i < intel; i++) {
        if (s->intel_tech[i]) {
            Techroom_intel_entries[i].flags |= IIF_IN_TECH_DATABASE;
        }
    }

    // The mission name and time are taken in both modes, while the pools and slots below come from
    // the save only on a full load.
    SAFE_STRCPY(Stored_loadout.mission_filename, s->loadout_file);
    SAFE_STRCPY(Stored_loadout.mission_modified, s->loadout_time);
    if (full) {
        for (int i = 0; i < s->ship_count; i++) {
            if (ship_map[i] >= 0) {
                Stored_loadout.ship_pool[ship_map[i]] = s->ship_pool[i];
            }
        }
        for (int i = 0; i < s->weapon_count; i++) {
            if (weapon_map[i] >= 0) {
                Stored_loadout.weapon_pool[weapon_map[i]] = s->weapon_pool[i];
            }
        }
        for (int i = 0; i < MAX_WSS_SLOTS; i++) {
            const loadout_slot &in = s->slots[i];
            loadout_slot &out = Stored_loadout.slots[i];
            // A slot goes through two steps: the place in the file, then the map. File ship 4 with
            // ship_map[4] equal to 7 becomes class 7, and a slot is left without a class if it was
            // empty or its class is gone.
            out.ship_class = in.ship_class >= 0 ? ship_map[in.ship_class] : -1;
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                out.weapon_class[b] = in.weapon_class[b] >= 0 ? weapon_map[in.weapon_class[b]] : -1;
                out.weapon_count[b] = in.weapon_count[b];
            }
        }
    }
    // A loadout with counts or classes that cannot be used is dropped.
    common_stored_loadout_check(&Stored_loadout);

    // The record is cleared first because only the pilot's running totals are copied below; the
    // mission fields are not stored in this part of the file.
    scoring_clear(&p->stats);
    scoring_record &st = p->stats;
    st.score = s->stats.score;
    st.rank = s->stats.rank;
    st.assists = s->stats.assists;
    std::memcpy(st.medal_counts, s->stats.medal_counts, sizeof(st.medal_counts));
    // The kill counts follow the save's ship list, so the map used for the allowed ships fits them
    // too. Classes beyond the length written in the file read as zero.
    for (int k = 0; k < s->ship_count && k < SCORING_MAX_SHIP_CLASSES; k++) {
        if (ship_map[k] >= 0) {
            st.kills[ship_map[k]] = s->stats.kills[k];
        }
    }
    st.kill_count = s->stats.kill_count;
    st.kill_count_valid = s->stats.kill_count_valid;
    st.primary_shots_fired = s->stats.primary_shots_fired;
    st.secondary_shots_fired = s->stats.secondary_shots_fired;
    st.primary_shots_hit = s->stats.primary_shots_hit;
    st.secondary_shots_hit = s->stats.secondary_shots_hit;
    st.primary_friendly_hits = s->stats.primary_friendly_hits;
    st.secondary_friendly_hits = s->stats.secondary_friendly_hits;
    st.friendly_kills = s->stats.friendly_kills;
    if (full) {
        Cutscenes_viewable = (uint32_t)s->cutscenes;
    }
}

int mission_campaign_savefile_load(const char *filename, player *pl)
{
    // A null pl means the current player. Another pilot can be passed in too, though Campaign and
    // the other globals are changed either way.
    player *p = pl ? pl : Player;
    if (!filename || !filename[0] || !p || (p->flags & PLAYER_FLAG_IS_MULTI)) {
        return 0;
    }
    // Full means that the state in memory cannot belong to this campaign: a pilot is just being
    // selected, or the file is not the one named in the pilot's campaign_file. Loading the same
    // campaign again later gives false.
    const bool full =
        gameseq_get_state() == GS_STATE_INITIAL_PLAYER_SELECT || std::strcmp(filename, p->campaign_file) != 0;

    char key[80];
    // Built with the extension the writer uses, whatever file is opened below, because refusals
    // are recorded and compared under that name.
    if (!campaign_save_name(key, sizeof(key), p->callsign, filename, "cs2")) {
        key[0] = '\0';
    }
    char name[80];
    cfile *file = campaign_open_save(p->callsign, filename, name, sizeof(name));
    if (!file) {
        // The refused file has since been removed, so the block is lifted and progress can be
        // saved again.
        if (!strcasecmp(key, Campaign_save_refused)) {
            Campaign_save_refused[0] = '\0';
        }
        return 0;
    }
    // The record holds several arrays sized by MAX_CAMPAIGN_MISSIONS and is too large for the
    // stack to be a good place. The parentheses zero it, and the code relies on that for null list
    // pointers and for has_stats and old_stats_read being off.
    std::unique_ptr<save_scratch, scratch_deleter> scratch(new save_scratch());
    save_scratch *s = scratch.get();
    cf_reader r;
    cf_reader_init(&r, file);
    const uint signature = cf_reader_uint(&r);
    s->version = cf_reader_int(&r);
    if (cf_reader_failed(&r) || signature != CAMPAIGN_SAVE_SIGNATURE) {
        Warning("Campaign save file has invalid signature");
        cf_close(file);
        campaign_save_refuse(key, name, XSTR("it is not a campaign save", -1));
        return 0;
    }
    // A save this old is deleted and no refusal is recorded, so the next save can be written
    // normally.
    if (s->version < CAMPAIGN_SAVE_VERSION_MIN) {
        Warning("Campaign save file too old -- not compatible.  Deleting file.\nYou can continue from here without "
                "trouble\n\n");
        cf_close(file);
        cf_delete(name, CF_TYPE_SINGLE_PLAYERS);
        return 0;
    }
    // A newer save is kept, and recording it as refused stops this program from writing its own
    // version over it.
    if (s->version > CAMPAIGN_SAVE_VERSION) {
        Warning("Campaign save file %s is of version %d, newer than this program reads", name, s->version);
        cf_close(file);
        campaign_save_refuse(key, name, XSTR("it was written by a newer version of the game", -1));
        return 0;
    }
    s->kind = cf_reader_uint(&r);
    const bool read = campaign_read_save(&r, s);
    // Everything needed is now in the scratch record. Closing at once also lets the conversion
    // below delete the file.
    cf_close(file);
    if (!read) {
        Warning("Campaign save file %s is damaged; it is not read", name);
        campaign_save_refuse(key, name, XSTR("it is damaged", -1));
        return 0;
    }
    // The statistics file is read before anything is applied, so when it turns out damaged the
    // campaign in memory is still unchanged.
    if (s->version < CAMPAIGN_SAVE_VERSION && !campaign_read_old_stats(p->callsign, filename, s)) {
        Warning("Campaign stats save file of %s is damaged; the save is not read", name);
        campaign_save_refuse(key, name, XSTR("its statistics file is damaged", -1));
        return 0;
    }
    // A save that now reads without error, for example after being restored, ends an earlier
    // refusal. This has to come before the conversion, which would otherwise be held back.
    if (!strcasecmp(key, Campaign_save_refused)) {
        Campaign_save_refused[0] = '\0';
    }
    campaign_apply_save(s, p, full);

    // The writer takes its data from Player and the globals, so a save loaded for another pilot is
    // not converted: it would be written under the wrong callsign.
    if (s->version < CAMPAIGN_SAVE_VERSION && p == Player) {
        // Convert: the old files go only once the new one is written.
        if (campaign_save_write() == 0) {
            // Reached only on 0. A result of -1 means that no file was written, and deleting then
            // would lose the only copy of the progress.
            mission_campaign_delete_old_saves(filename);
        }
    }
    return 1;
}

// ---------------------------------------------------------------- deleting

void mission_campaign_delete_save(const char *filename)
{
    if (!Player || (Player->flags & PLAYER_FLAG_IS_MULTI) || !filename) {
        return;
    }
    char name[80];
    if (campaign_save_name(name, sizeof(name), Player->callsign, filename, "cs2")) {
        cf_delete(name, CF_TYPE_SINGLE_PLAYERS);
        // With the unreadable file gone there is nothing left to protect, so saving under this
        // name is allowed again.
        if (!strcasecmp(name, Campaign_save_refused)) {
            Campaign_save_refused[0] = '\0';
        }
    }
}

void mission_campaign_delete_old_saves(const char *filename)
{
    if (!Player || (Player->flags & PLAYER_FLAG_IS_MULTI) || !filename) {
        return;
    }
    char name[80];
    // "csg" is the older save and "css" its statistics file. They go together, as the statistics
    // are read only alongside an older save.
    for (const char *ext : {"csg", "css"}) {
        if (campaign_save_name(name, sizeof(name), Player->callsign, filename, ext)) {
            cf_delete(name, CF_TYPE_SINGLE_PLAYERS);
        }
    }
}

void mission_campaign_delete_all_saves(const char *callsign, int multi)
{
    // Multiplayer pilots are left alone: the function looks only for "cs2" files, the kind written
    // for single-player pilots.
    if (multi || !callsign || !pilot_callsign_is_valid(callsign)) {
        return;
    }
    char pattern[80];
    // For the callsign "ace" the pattern is "ace.*.cs2".
    std::snprintf(pattern, sizeof(pattern), "%s.*%s", callsign, ".cs2");
    // The filter is a global of the file lister. It is switched off so that no save is hidden from
    // this search, then put back for whoever had set it.
    int (*pending)(const char *) = cf_filelist_filter;
    cf_filelist_filter = nullptr;
    char *names[MAX_CAMPAIGNS] = {};
    // One call returns at most MAX_CAMPAIGNS names, the size of the array.
    const int count = cf_get_filelist(MAX_CAMPAIGNS, names, CF_TYPE_SINGLE_PLAYERS, pattern);
    cf_filelist_filter = pending;
    // The pattern's wildcards are the lister's: a callsign holding one must
    // still remove only its own saves.
    const size_t len = std::strlen(callsign);
    for (int i = 0; i < count; i++) {
        // Equal first characters mean the name has at least len of them, so names[i][len] is
        // within the string or its terminator. For "ace", "ace.story" passes, while "acer.story"
        // has an r in that place and is kept.
        if (!strncasecmp(names[i], callsign, len) && names[i][len] == '.') {
            char name[CF_MAX_PATH_LENGTH];
            // The listed names come without their extension, so it is added again before deleting.
            std::snprintf(name, sizeof(name), "%s.cs2", names[i]);
            cf_delete(name, CF_TYPE_SINGLE_PLAYERS);
            if (!strcasecmp(name, Campaign_save_refused)) {
                Campaign_save_refused[0] = '\0';
            }
        }
        // The listed names belong to the caller and are freed whether or not the file was deleted.
        mem_free(names[i]);
    }
}
