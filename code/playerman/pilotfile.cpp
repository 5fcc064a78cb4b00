// The pilot file: writer, reader (into a scratch copy, committed only when
// the whole file was read), the save wrapper with its retry popup and the
// header check used by the pilot lists.

#include "playerman/pilotfile.h"
#include "playerman/pilotfile_internal.h"

#include "cfile/cfile.h"
#include "cfile/cfreader.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "cutscene/cutscenes.h"
#include "gamesnd/eventmusic.h"
#include "globalincs/systemvars.h"
#include "hud/hudconfig.h"
#include "io/joy.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "menuui/mainhallmenu.h"
#include "menuui/playermenu.h"
#include "menuui/techmenu.h"
#include "mission/missionbriefcommon.h"
#include "mission/missionparse.h"
#include "missionui/missionbrief.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "network/multi_options.h"
#include "osapi/osregistry.h"
#include "playerman/managepilot.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "stats/scoring.h"
#include "weapon/weapon.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Saves and loads a player record together with program-wide settings such as bindings, HUD,
// volumes and detail, as one sequential binary stream. A save runs from pilot_save_with_retry
// through pilot_file_write to pilot_write_fields. A load runs from pilot_file_read through
// pilot_open_checked and pilot_read_fields into a pilot_scratch, and from there into the record
// and, for the current player, the globals. Fields carry no tags, so writer and reader must visit
// them in the same order and under matching conditions. Ship and weapon classes are matched by
// name, since their table indices can change.
int Pilot_file_version = 0;

// ---------------------------------------------------------------- names

// The ship classes carry their table names once the ship tables fill them;
// until then a class has no name to store.
template <typename T>
static auto pilot_class_name_of(const T &cls, int) -> decltype((const char *)cls.name)
{
    // The trailing decltype removes this overload when T has no name member. When it has one, the
    // literal 0 passed by the caller is an exact match for int and wins over the long overload.
    return cls.name;
}
// Reached only when the overload above drops out, because passing 0 here needs a conversion from
// int to long.
template <typename T>
static const char *pilot_class_name_of(const T &, long)
{
    return "";
}

// An index outside the loaded classes gives an empty string, which pilot_lookup_ship_class turns
// back into -1. That is how an empty slot survives a save and a load.
const char *pilot_ship_class_name(int index)
{
    if (index < 0 || index >= Num_ship_classes || index >= MAX_SHIP_CLASSES) {
        return "";
    }
    return pilot_class_name_of(Ship_classes[index], 0);
}

// Follows the same rule as the ship names: a bank holding -1 is written as an empty name and read
// back as -1.
const char *pilot_weapon_class_name(int index)
{
    if (index < 0 || index >= Num_weapon_types || index >= MAX_WEAPON_TYPES) {
        return "";
    }
    return Weapon_classes[index].name;
}

// The class the player flies by default: the first marked as the default
// player ship, else the first player ship, else the first class (0 when none
// is loaded).
static int pilot_default_player_ship()
{
    // The marks form the outer loop so that the stronger mark wins over a lower index. If class 3
    // is merely a player ship and class 7 is the default one, the result is 7.
    for (uint mark : {(uint)SCF_DEFAULT_PLAYER_SHIP, (uint)SCF_PLAYER_SHIP}) {
        for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
            if (Ship_classes[i].flags & mark) {
                return i;
            }
        }
    }
    return 0;
}

// name must not be null. The result is -1 or an index that is valid both for the loaded classes
// and for the array, so callers may index Ship_classes with any value of 0 or more.
int pilot_lookup_ship_class(const char *name)
{
    if (!name[0]) {
        return -1;
    }
    const int index = ship_class_lookup_by_name(name);
    return (index >= 0 && index < Num_ship_classes && index < MAX_SHIP_CLASSES) ? index : -1;
}

// Gives the same guarantee for Weapon_classes: -1, or an index below both the loaded count and the
// array size.
int pilot_lookup_weapon_class(const char *name)
{
    if (!name[0]) {
        return -1;
    }
    const int index = weapon_class_lookup_by_name(name);
    return (index >= 0 && index < Num_weapon_types && index < MAX_WEAPON_TYPES) ? index : -1;
}

// The callsign becomes a file name, so path separators, colons, control characters, a leading dot
// and ".." are refused, as is anything longer than CALLSIGN_LEN. The file name buffers in this
// code are sized on that limit plus an extension.
int pilot_callsign_is_valid(const char *callsign)
{
    if (!callsign || !callsign[0] || callsign[0] == '.') {
        return 0;
    }
    const size_t len = std::strlen(callsign);
    if (len > CALLSIGN_LEN || std::strstr(callsign, "..")) {
        return 0;
    }
    for (const char *c = callsign; *c; c++) {
        // The unsigned cast matters for accented letters: as a signed char, byte 0xE9 would be
        // negative and would fail the test against 0x20.
        const unsigned char u = (unsigned char)*c;
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':') {
            return 0;
        }
    }
    return 1;
}

static bool pilot_is_standalone()
{
    return game_is_multiplayer() && game_is_standalone();
}

// ---------------------------------------------------------------- writing

// A colour as the drawing layer keeps it, 28 bytes, filler written as zeros.
static void pw_color(cf_writer *w, const color *clr)
{
    cf_writer_int(w, clr->screen_sig);
    cf_writer_ubyte(w, clr->red);
    cf_writer_ubyte(w, clr->green);
    cf_writer_ubyte(w, clr->blue);
    cf_writer_ubyte(w, clr->alpha);
    cf_writer_ubyte(w, clr->ac_type);
    // These 3 bytes and the 4 further down are filler that keeps the record at 4 + 4 + 1 + 3 + 4 +
    // 4 + 4 + 4 = 28 bytes. pilot_read_color skips the same amounts.
    cf_writer_zeros(w, 3);
    cf_writer_int(w, clr->is_alphacolor);
    cf_writer_zeros(w, 4);
    cf_writer_int(w, clr->raw_index);
    cf_writer_int(w, clr->magic);
}

// Neither the number of gauge colours nor observer_mode is stored. Changing the size of
// gauge_colors therefore changes the file layout, and the reader sets observer_mode to 0 by
// itself.
static void pilot_write_hud(cf_writer *w, const hud_settings *hud)
{
    cf_writer_uint(w, hud->shown_mask_low);
    cf_writer_uint(w, hud->shown_mask_high);
    cf_writer_uint(w, hud->popup_mask_low);
    cf_writer_uint(w, hud->popup_mask_high);
    cf_writer_ubyte(w, (ubyte)hud->spare_count);
    cf_writer_int(w, hud->spare_flags);
    cf_writer_int(w, hud->radar_range);
    for (const color &clr : hud->gauge_colors) {
        pw_color(w, &clr);
    }
}

// The order of this list is the file format; pilot_read_detail repeats it, and a change in one has
// to be made in the other.
static void pilot_write_detail(cf_writer *w, const detail_levels *d)
{
    for (int v : {d->preset, d->nebula_detail, d->model_detail_distance, d->effects_detail, d->debris_amount,
                  d->particle_amount, d->star_count, d->shield_effects, d->lighting, d->target_view_model,
                  d->planets_and_suns, d->weapon_trails}) {
        cf_writer_int(w, v);
    }
}

static void pilot_write_stats(cf_writer *w, const scoring_record *stats)
{
    cf_writer_int(w, stats->score);
    cf_writer_int(w, stats->rank);
    cf_writer_int(w, stats->assists);
    for (int count : stats->medal_counts) {
        cf_writer_int(w, count);
    }
    // Finds the last class with kills so that the trailing zeros are not written. With kills for
    // classes 2 and 5 only, kill_entries is 6 and entries 0 to 5 are stored, zeros included.
    int kill_entries = 0;
    for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
        if (stats->kills[i]) {
            kill_entries = i + 1;
        }
    }
    cf_writer_int(w, kill_entries);
    for (int i = 0; i < kill_entries; i++) {
        // Each entry takes a 16-bit count followed by the class name; the reader relies on the
        // name and not on the position of the entry.
        cf_writer_ushort(w, (ushort)(stats->kills[i] & 0xFFFF));
        cf_writer_string_len(w, pilot_ship_class_name(i));
    }
    cf_writer_int(w, stats->kill_count);
    cf_writer_int(w, stats->kill_count_valid);
    for (uint v : {stats->primary_shots_fired, stats->secondary_shots_fired, stats->primary_shots_hit,
                   stats->secondary_shots_hit, stats->primary_friendly_hits, stats->secondary_friendly_hits,
                   stats->friendly_kills}) {
        cf_writer_uint(w, v);
    }
}

// Both pool counts are written before either pool, and the reader takes them in that order. A pool
// row is an amount and a class name, which lets the amounts find their classes again after the
// tables were reordered.
static void pilot_write_loadout(cf_writer *w, const stored_loadout *lo)
{
    cf_writer_string_len(w, lo->mission_filename);
    cf_writer_string_len(w, lo->mission_modified);
    const int ships = Num_ship_classes < LOADOUT_SHIP_POOL_SIZE ? Num_ship_classes : LOADOUT_SHIP_POOL_SIZE;
    const int weapons = Num_weapon_types < LOADOUT_WEAPON_POOL_SIZE ? Num_weapon_types : LOADOUT_WEAPON_POOL_SIZE;
    cf_writer_int(w, ships);
    cf_writer_int(w, weapons);
    for (int i = 0; i < ships; i++) {
        cf_writer_int(w, lo->ship_pool[i]);
        cf_writer_string_len(w, pilot_ship_class_name(i));
    }
    for (int i = 0; i < weapons; i++) {
        cf_writer_int(w, lo->weapon_pool[i]);
        cf_writer_string_len(w, pilot_weapon_class_name(i));
    }
    // The class numbers are stored next to the names, but for files with names the reader uses
    // them just to keep its place. The slot and bank counts are not stored, so they are part of
    // the layout.
    for (const loadout_slot &slot : lo->slots) {
        cf_writer_int(w, slot.ship_class);
        cf_writer_string_len(w, pilot_ship_class_name(slot.ship_class));
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            cf_writer_int(w, slot.weapon_class[b]);
            cf_writer_int(w, slot.weapon_count[b]);
            cf_writer_string_len(w, pilot_weapon_class_name(slot.weapon_class[b]));
        }
    }
}

static void pilot_write_host_options(cf_writer *w, const multi_server_options *o)
{
    cf_writer_ubyte(w, o->squad_set);
    cf_writer_ubyte(w, o->endgame_set);
    cf_writer_int(w, o->flags);
    cf_writer_uint(w, o->respawn);
    cf_writer_ubyte(w, o->max_observers);
    cf_writer_ubyte(w, o->skill_level);
    cf_writer_ubyte(w, o->voice_qos);
    cf_writer_int(w, o->voice_token_wait);
    cf_writer_int(w, o->voice_record_time);
    cf_writer_int(w, o->mission_time_limit);  // 16.16 seconds
    cf_writer_int(w, o->kill_limit);
}

// The counts are limited to the array sizes here because pilot_write_tech_flags indexes the arrays
// with them unchecked.
static void pilot_write_techroom(cf_writer *w)
{
    const int ships = Num_ship_classes < MAX_SHIP_CLASSES ? Num_ship_classes : MAX_SHIP_CLASSES;
    const int weapons = Num_weapon_types < MAX_WEAPON_TYPES ? Num_weapon_types : MAX_WEAPON_TYPES;
    const int intel = Techroom_intel_count < MAX_INTEL_ENTRIES ? Techroom_intel_count : MAX_INTEL_ENTRIES;
    cf_writer_int(w, ships);
    cf_writer_int(w, weapons);
    cf_writer_int(w, intel);
    pilot_write_tech_flags(w, ships, weapons, intel);
}

// Writes one byte per entry and no counts. The caller has to store the counts first, in the order
// ships, weapons, intelligence, and must keep them within the arrays.
void pilot_write_tech_flags(cf_writer *w, int ships, int weapons, int intel)
{
    for (int i = 0; i < ships; i++) {
        cf_writer_ubyte(w, (Ship_classes[i].flags & SCF_IN_TECH_DATABASE) ? 1 : 0);
    }
    for (int i = 0; i < weapons; i++) {
        cf_writer_ubyte(w, (Weapon_classes[i].flags & WCF_IN_TECH_DATABASE) ? 1 : 0);
    }
    for (int i = 0; i < intel; i++) {
        cf_writer_ubyte(w, (Techroom_intel_entries[i].flags & IIF_IN_TECH_DATABASE) ? 1 : 0);
    }
}

// The multiplayer flag decides the version written as well as the optional blocks. The reader
// decides by version alone, so this works as long as PILOT_FILE_VERSION_MULTI does not exceed
// PILOT_FILE_VERSION_OLD_MAX and PILOT_FILE_VERSION_SINGLE does.
static void pilot_write_fields(cf_writer *w, const player *p, const hud_settings *hud)
{
    const bool multi = (p->flags & PLAYER_FLAG_IS_MULTI) != 0;
    cf_writer_uint(w, PILOT_FILE_ID);
    cf_writer_uint(w, multi ? PILOT_FILE_VERSION_MULTI : PILOT_FILE_VERSION_SINGLE);
    // The kind and the rank directly follow the version so that pilot_file_read_header can fetch
    // them without reading the rest.
    cf_writer_ubyte(w, multi ? 1 : 0);
    cf_writer_int(w, p->stats.rank);
    if (multi) {
        cf_writer_ubyte(w, p->main_hall);
    }
    cf_writer_int(w, p->show_tips);
    cf_writer_string_len(w, p->pilot_image);
    cf_writer_string_len(w, p->squad_name);
    cf_writer_string_len(w, p->squad_image);
    cf_writer_string_len(w, p->campaign_file);
    // An unknown last ship is replaced by class 0, whose name is empty if no class is loaded. The
    // reader then falls back to pilot_default_player_ship.
    const bool class_known = p->last_ship_class >= 0 && p->last_ship_class < Num_ship_classes;
    cf_writer_string_len(w, pilot_ship_class_name(class_known ? p->last_ship_class : 0));

    // The number of bindings goes into a single byte, so PILOT_FILE_BINDINGS cannot grow beyond
    // 255 without a change of format.
    cf_writer_ubyte(w, PILOT_FILE_BINDINGS);
    for (int i = 0; i < PILOT_FILE_BINDINGS; i++) {
        cf_writer_short(w, Control_config[i].key_id);
        cf_writer_short(w, Control_config[i].joy_id);
    }
    pilot_write_hud(w, hud);
    if (multi) {
        cf_writer_int(w, (int)Cutscenes_viewable);
    }
    cf_writer_float(w, Master_sound_volume);
    cf_writer_float(w, Event_music_volume);
    cf_writer_float(w, Master_voice_volume);
    pilot_write_detail(w, &Detail);

    // The count is limited before it is written because the same number drives the loop below; a
    // count larger than the names that follow would shift every later field on reading.
    const int recent = Num_recent_missions < 0 ? 0 : (Num_recent_missions > MAX_RECENT_MISSIONS ? MAX_RECENT_MISSIONS : Num_recent_missions);
    cf_writer_int(w, recent);
    for (int i = 0; i < recent; i++) {
        cf_writer_string_len(w, Recent_missions[i]);
    }
    if (multi) {
        pilot_write_stats(w, &p->stats);
    }
    cf_writer_int(w, game_skill_level);
    for (int i = 0; i < CONTROL_AXIS_COUNT; i++) {
        cf_writer_int(w, Joy_axis_binding[i]);
        cf_writer_int(w, Joy_axis_invert[i]);
    }
    cf_writer_int(w, p->saved_flags);
    if (multi) {
        pilot_write_loadout(w, &Stored_loadout);
    }
    pilot_write_host_options(w, &p->multi_host_options);
    cf_writer_int(w, p->multi_local_options[0]);
    cf_writer_int(w, p->multi_local_options[1]);
    cf_writer_int(w, p->sim_room_list_mode);
    cf_writer_int(w, Briefing_voice_enabled);
    // Two values are written: 1 stays 1 and anything else becomes 2.
    cf_writer_int(w, network_settings.protocol == 1 ? 1 : 2);
    if (multi) {
        // This block is written through the file itself rather than the writer. Its place between
        // the network kind and the tech-room flags has to match the call of
        // red_alert_parse_pilot_block in the reader.
        red_alert_write_pilot_block(w->file);
        pilot_write_techroom(w);
    }
    cf_writer_int(w, p->auto_advance);
    cf_writer_int(w, mouse_flight);
    cf_writer_int(w, mouse_sensitivity);
    cf_writer_int(w, Joy_sensitivity);
    cf_writer_int(w, Joy_dead_zone);
    // A negative count is stored as 0 and an excessive one as MAX_PLAYER_VARIABLES, which keeps
    // the loop inside the array and the count in step with the entries.
    const int variables = p->num_variables < 0 ? 0 : (p->num_variables > MAX_PLAYER_VARIABLES ? MAX_PLAYER_VARIABLES : p->num_variables);
    cf_writer_int(w, variables);
    for (int i = 0; i < variables; i++) {
        cf_writer_int(w, p->variables[i].type);
        cf_writer_string_len(w, p->variables[i].text);
        cf_writer_string_len(w, p->variables[i].name);
    }
}

// The callers use 0 for success, so a failure that left errno at 0 is reported as EIO. They clear
// errno before the operation so that an older error is not picked up.
static int pilot_error_number()
{
    return errno ? errno : EIO;
}

// A null pl means the current player. A standalone server or a record without a callsign has
// nothing to save and gets 0, which callers cannot tell from a completed write.
int pilot_file_write(player *pl)
{
    player *p = pl ? pl : &Players[Player_num];
    if (pilot_is_standalone() || !p->callsign[0]) {
        return 0;
    }
    if (!pilot_callsign_is_valid(p->callsign)) {
        return EINVAL;
    }
    const bool multi = (p->flags & PLAYER_FLAG_IS_MULTI) != 0;
    char filename[CALLSIGN_LEN + 8];
    std::snprintf(filename, sizeof(filename), "%s%s", p->callsign, multi ? ".plr" : ".pl2");

    // The observer gauge set is never what a pilot keeps: store the pilot's
    // own configuration, and put the observer set back only while a mission
    // is being flown.
    const hud_settings *hud = &Hud_settings;
    // In a mission the live observer set stays active and the saved set is written in its place.
    // Outside a mission the saved set is restored first, and hud can go on pointing at
    // Hud_settings.
    if (Hud_settings.observer_mode) {
        if (!game_is_in_mission()) {
            hud_config_restore_saved();
        } else {
            hud = &Hud_settings_saved;
        }
    }

    errno = 0;
    cfile *file = cf_open(filename, "wb", CFILE_NORMAL, multi ? CF_TYPE_MULTI_PLAYERS : CF_TYPE_SINGLE_PLAYERS);
    if (!file) {
        return pilot_error_number();
    }
    cf_writer w = {file, 0};
    errno = 0;
    pilot_write_fields(&w, p, hud);
    // The writer collects failures in one flag, so a single check after the last field is enough.
    // A failed write is discarded rather than closed in the normal way.
    if (w.failed) {
        cf_close_discard(file);
        return pilot_error_number();
    }
    errno = 0;
    // A failed close counts as a failed save too, so pilot_file_read does not delete the earlier
    // file after a write that was not completed.
    if (cf_close(file) != 0) {
        return pilot_error_number();
    }
    return 0;
}

// Repeats the whole write for as long as the user picks the first button. Ignoring returns the
// error number, so a caller with something at stake has to check for 0.
int pilot_save_with_retry(player *pl)
{
    for (;;) {
        const int result = pilot_file_write(pl);
        if (result == 0) {
            return 0;
        }
        const int choice = popup(POPUP_BODY_LARGE, 3, XSTR("&Retry", 41), XSTR("&Ignore", 42),
                                 XSTR("&Quit Game", 43), "%s",
                                 XSTR("Warning\nFailed to save pilot file.  You may be out of disk "
                                      "space.  If so, you should press Alt-Tab, free up some disk "
                                      "space, then come back and choose retry.\n",
                                      44));
        if (choice == 0) {
            continue;
        }
        // Quitting ends the program right here, so this call does not return to the caller.
        if (choice == 2) {
            exit(1);
        }
        return result;
    }
}

// ---------------------------------------------------------------- reading

// Everything a read fills, committed only when the whole file was read.
struct pilot_scratch {
    // Starts as a copy of the target record, so members that the file does not carry keep their
    // values when it is copied back.
    player rec;
    int num_bindings;  // entries of key_id and joy_id the file filled
    short key_id[CONTROL_ACTION_COUNT];
    short joy_id[CONTROL_ACTION_COUNT];
    hud_settings hud;
    // Filled from the file only when old is set; otherwise it keeps the zero that the scratch was
    // created with. The same holds for loadout, red_alert and the three tech arrays.
    int cutscenes_viewable;
    float volume_effects, volume_music, volume_voice;
    detail_levels detail;
    int num_recent;
    char recent[MAX_RECENT_MISSIONS][MISSION_FILENAME_LEN];
    int skill;
    int joy_axis[CONTROL_AXIS_COUNT];
    int joy_invert[CONTROL_AXIS_COUNT];
    stored_loadout loadout;
    int briefing_voices;
    int network_kind;
    red_alert_block red_alert;
    // Holds 1 for shown, 0 for hidden and 0xFF for a class that the file did not mention.
    ubyte ship_tech[MAX_SHIP_CLASSES];
    ubyte weapon_tech[MAX_WEAPON_TYPES];
    ubyte intel_tech[MAX_INTEL_ENTRIES];
    int mouse_flight, mouse_sensitivity, joy_sensitivity, joy_dead_zone;
    // Kept apart from rec because the name cannot just be copied: pilot_set_squad_image must
    // release the old bitmap and load the new one.
    char squad_image[MAX_FILENAME_LEN];
    bool old;  // the fields of earlier and multiplayer files are present
};

// Out-of-range values become the fallback, not the nearest limit. pilot_clamp(9, 0, 3, 2) gives 2,
// not 3.
static int pilot_clamp(int v, int lo, int hi, int fallback)
{
    return (v < lo || v > hi) ? fallback : v;
}

static void pilot_read_color(cf_reader *r, color *clr)
{
    *clr = color();
    clr->screen_sig = cf_reader_int(r);
    clr->red = cf_reader_ubyte(r);
    clr->green = cf_reader_ubyte(r);
    clr->blue = cf_reader_ubyte(r);
    clr->alpha = cf_reader_ubyte(r);
    clr->ac_type = cf_reader_ubyte(r);
    // Reads into no buffer, just to step over the filler that pw_color wrote; the second skip
    // below does the same.
    cf_reader_bytes(r, nullptr, 3);
    clr->is_alphacolor = cf_reader_int(r);
    cf_reader_bytes(r, nullptr, 4);
    clr->raw_index = cf_reader_int(r);
    clr->magic = cf_reader_int(r);
}

static void pilot_read_hud(cf_reader *r, hud_settings *hud)
{
    hud->shown_mask_low = cf_reader_uint(r);
    hud->shown_mask_high = cf_reader_uint(r);
    hud->popup_mask_low = cf_reader_uint(r);
    hud->popup_mask_high = cf_reader_uint(r);
    hud->spare_count = cf_reader_ubyte(r);
    hud->spare_flags = cf_reader_int(r);
    // A range the program does not know becomes 2, so the stored number can serve as an index
    // below RR_COUNT.
    hud->radar_range = pilot_clamp(cf_reader_int(r), 0, RR_COUNT - 1, 2);
    hud->observer_mode = 0;
    for (color &clr : hud->gauge_colors) {
        pilot_read_color(r, &clr);
    }
}

static void pilot_read_detail(cf_reader *r, detail_levels *d)
{
    for (int *v : {&d->preset, &d->nebula_detail, &d->model_detail_distance, &d->effects_detail, &d->debris_amount,
                   &d->particle_amount, &d->star_count, &d->shield_effects, &d->lighting, &d->target_view_model,
                   &d->planets_and_suns, &d->weapon_trails}) {
        *v = cf_reader_int(r);
    }
}

// Sets kills only for the classes the file names, so the caller has to clear the record first, as
// pilot_read_fields does with scoring_clear.
static void pilot_read_stats(cf_reader *r, scoring_record *stats)
{
    stats->score = cf_reader_int(r);
    stats->rank = pilot_clamp(cf_reader_int(r), 0, NUM_RANKS - 1, 0);
    stats->assists = cf_reader_int(r);
    for (int &count : stats->medal_counts) {
        count = cf_reader_int(r);
    }
    // Each kill entry is a 16-bit count and a length-prefixed name.
    const int entries = cf_reader_count(r, 2 + 4);
    if (entries > SCORING_MAX_SHIP_CLASSES) {
        Warning("Some ship kill information will be lost due to MAX_SHIP_CLASSES decrease");
    }
    for (int i = 0; i < entries && !cf_reader_failed(r); i++) {
        const ushort kills = cf_reader_ushort(r);
        char name[NAME_LENGTH];
        cf_reader_string_len(r, name, sizeof(name));
        // Surplus entries are still read in full and then skipped, because the fields after the
        // list are found by position alone.
        if (i >= SCORING_MAX_SHIP_CLASSES) {
            continue;
        }
        // Kills of a ship class that is no longer loaded are dropped; the totals read below are
        // not reduced to match.
        const int cls = pilot_lookup_ship_class(name);
        if (cls >= 0) {
            stats->kills[cls] = kills;
        }
    }
    stats->kill_count = cf_reader_int(r);
    stats->kill_count_valid = cf_reader_int(r);
    for (uint *v : {&stats->primary_shots_fired, &stats->secondary_shots_fired, &stats->primary_shots_hit,
                    &stats->secondary_shots_hit, &stats->primary_friendly_hits, &stats->secondary_friendly_hits,
                    &stats->friendly_kills}) {
        *v = cf_reader_uint(r);
    }
}

static void pilot_read_loadout(cf_reader *r, int version, stored_loadout *lo)
{
    std::memset(lo, 0, sizeof(*lo));
    // From version 142 on a class name follows the numbers. Older files hold numbers alone, which
    // are then taken as indices into the present tables.
    const bool named = version >= 142;
    cf_reader_string_len(r, lo->mission_filename, sizeof(lo->mission_filename));
    cf_reader_string_len(r, lo->mission_modified, sizeof(lo->mission_modified));
    // The second argument is the smallest size of a pool row: 4 bytes for the amount, plus 4 for
    // the length of an empty name when names are stored.
    const int ships = cf_reader_count(r, named ? 8 : 4);
    const int weapons = cf_reader_count(r, named ? 8 : 4);
    for (int pass = 0; pass < 2; pass++) {
        const int count = pass == 0 ? ships : weapons;
        for (int i = 0; i < count && !cf_reader_failed(r); i++) {
            const int amount = cf_reader_int(r);
            // Without names the position in the list is the class. With names the lookup replaces
            // it, and -1 for an unknown name makes both tests below fail, so the amount is
            // dropped.
            int cls = i;
            if (named) {
                char name[NAME_LENGTH];
                cf_reader_string_len(r, name, sizeof(name));
                cls = pass == 0 ? pilot_lookup_ship_class(name) : pilot_lookup_weapon_class(name);
            }
            if (pass == 0 && cls >= 0 && cls < Num_ship_classes && cls < LOADOUT_SHIP_POOL_SIZE) {
                lo->ship_pool[cls] = amount;
            } else if (pass == 1 && cls >= 0 && cls < Num_weapon_types && cls < LOADOUT_WEAPON_POOL_SIZE) {
                lo->weapon_pool[cls] = amount;
            }
        }
    }
    for (loadout_slot &slot : lo->slots) {
        // The stored number has to be consumed even when a name follows and decides the class.
        const int ship = cf_reader_int(r);
        if (named) {
            char name[NAME_LENGTH];
            cf_reader_string_len(r, name, sizeof(name));
            slot.ship_class = pilot_lookup_ship_class(name);
        } else {
            slot.ship_class = (ship >= 0 && ship < Num_ship_classes) ? ship : -1;
        }
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            const int weapon = cf_reader_int(r);
            // The count is kept even if the weapon class turns out to be unknown and becomes -1;
            // pilot_apply_settings passes the loadout to common_stored_loadout_check afterwards.
            slot.weapon_count[b] = cf_reader_int(r);
            if (named) {
                char name[NAME_LENGTH];
                cf_reader_string_len(r, name, sizeof(name));
                slot.weapon_class[b] = pilot_lookup_weapon_class(name);
            } else {
                slot.weapon_class[b] = (weapon >= 0 && weapon < Num_weapon_types) ? weapon : -1;
            }
        }
    }
}

// Takes the fields in the order of pilot_write_host_options; the one-byte and four-byte sizes must
// agree there as well.
static void pilot_read_host_options(cf_reader *r, multi_server_options *o)
{
    o->squad_set = cf_reader_ubyte(r);
    o->endgame_set = cf_reader_ubyte(r);
    o->flags = cf_reader_int(r);
    o->respawn = cf_reader_uint(r);
    o->max_observers = cf_reader_ubyte(r);
    o->skill_level = cf_reader_ubyte(r);
    o->voice_qos = cf_reader_ubyte(r);
    o->voice_token_wait = cf_reader_int(r);
    o->voice_record_time = cf_reader_int(r);
    o->mission_time_limit = cf_reader_int(r);
    o->kill_limit = cf_reader_int(r);
}

// Tech-room flags: counts, then one byte per ship class, weapon class and
// intelligence entry; entries beyond what is loaded are read and dropped.
static void pilot_read_techroom(cf_reader *r, pilot_scratch *s)
{
    const int ships = cf_reader_count(r, 1);
    const int weapons = cf_reader_count(r, 1);
    const int intel = cf_reader_count(r, 1);
    // Each flag takes one byte, so the three counts together cannot exceed the bytes left. The sum
    // is formed as long long because three large int counts could overflow. With this settled, the
    // loops below need no failure check of their own.
    if (cf_reader_failed(r) || (long long)ships + weapons + intel > cf_reader_left(r)) {
        cf_reader_fail(r);
        return;
    }
    struct {
        int count;
        ubyte *out;
        int capacity;
    } lists[3] = {{ships, s->ship_tech, MAX_SHIP_CLASSES},
                  {weapons, s->weapon_tech, MAX_WEAPON_TYPES},
                  {intel, s->intel_tech, MAX_INTEL_ENTRIES}};
    for (auto &list : lists) {
        std::memset(list.out, 0xFF, (size_t)list.capacity);  // 0xFF: not stored, left as it is
        for (int i = 0; i < list.count; i++) {
            const ubyte v = cf_reader_ubyte(r);
            if (i < list.capacity) {
                list.out[i] = v ? 1 : 0;
            }
        }
    }
}

// Reads into the scratch alone, so a file that breaks off halfway changes neither the player
// record nor the globals. Failures are not handled here; the reader remembers them and
// pilot_file_read checks once at the end.
static void pilot_read_fields(cf_reader *r, pilot_scratch *s, int version)
{
    player *p = &s->rec;
    const bool old = version <= PILOT_FILE_VERSION_OLD_MAX;
    s->old = old;
    if (cf_reader_ubyte(r)) {
        p->flags |= PLAYER_FLAG_IS_MULTI;
    } else {
        p->flags &= ~PLAYER_FLAG_IS_MULTI;
    }
    cf_reader_int(r);  // the rank comes from the statistics or the campaign save
    if (old) {
        const int hall = cf_reader_ubyte(r);
        // A hall beyond the loaded ones becomes 0: with 3 halls loaded, a stored 5 gives 0. Before
        // the halls are loaded, MAIN_HALL_MAX is the limit.
        const int halls = Main_hall_count > 0 ? Main_hall_count : MAIN_HALL_MAX;
        p->main_hall = (ubyte)(hall < halls ? hall : 0);
    }
    p->show_tips = cf_reader_int(r);
    cf_reader_string_len(r, p->pilot_image, sizeof(p->pilot_image));
    cf_reader_string_len(r, p->squad_name, sizeof(p->squad_name));
    cf_reader_string_len(r, s->squad_image, sizeof(s->squad_image));
    // rec began as a copy of another state of the record, so the old campaign name is wiped before
    // the new one is read.
    std::memset(p->campaign_file, 0, sizeof(p->campaign_file));
    cf_reader_string_len(r, p->campaign_file, sizeof(p->campaign_file));
    char ship_name[NAME_LENGTH];
    cf_reader_string_len(r, ship_name, sizeof(ship_name));
    const int ship_class = pilot_lookup_ship_class(ship_name);
    p->last_ship_class = ship_class >= 0 ? ship_class : pilot_default_player_ship();

    // Stored entries beyond the actions this program has are read and
    // dropped; actions beyond the stored count stay unbound when applied.
    const int bindings = cf_reader_ubyte(r);
    s->num_bindings = bindings < CONTROL_ACTION_COUNT ? bindings : CONTROL_ACTION_COUNT;
    for (int i = 0; i < bindings && !cf_reader_failed(r); i++) {
        short key = cf_reader_short(r);
        short joy = cf_reader_short(r);
        if (i < CONTROL_ACTION_COUNT) {
            // A stored 255 is turned into -1, the value for an unbound action. Other values,
            // including a stored -1, pass through unchanged.
            s->key_id[i] = key == 255 ? -1 : key;
            s->joy_id[i] = joy == 255 ? -1 : joy;
        }
    }
    pilot_read_hud(r, &s->hud);
    if (old) {
        s->cutscenes_viewable = cf_reader_int(r);
    }
    s->volume_effects = cf_reader_float(r);
    s->volume_music = cf_reader_float(r);
    s->volume_voice = cf_reader_float(r);
    pilot_read_detail(r, &s->detail);

    const int recent = cf_reader_count(r, 4);
    s->num_recent = 0;
    for (int i = 0; i < recent && !cf_reader_failed(r); i++) {
        char name[MISSION_FILENAME_LEN];
        cf_reader_string_len(r, name, sizeof(name));
        if (i < MAX_RECENT_MISSIONS) {
            // The names are kept without extension, so "alpha.mis" is remembered as "alpha".
            char *dot = std::strchr(name, '.');
            if (dot) {
                *dot = '\0';
            }
            std::memcpy(s->recent[s->num_recent++], name, sizeof(name));
        }
    }
    // Clears the statistics carried over from the copied record. Files without the optional blocks
    // hold none, so for them the record stays cleared.
    scoring_clear(&p->stats);
    if (old) {
        pilot_read_stats(r, &p->stats);
    }
    s->skill = pilot_clamp(cf_reader_int(r), 0, NUM_SKILL_LEVELS - 1, 1);
    for (int i = 0; i < CONTROL_AXIS_COUNT; i++) {
        // An axis number outside the known range becomes -1, so the control is left without an
        // axis instead of pointing past the axis table.
        s->joy_axis[i] = pilot_clamp(cf_reader_int(r), -1, CONTROL_JOY_AXIS_COUNT - 1, -1);
        s->joy_invert[i] = cf_reader_int(r);
    }
    p->saved_flags = cf_reader_int(r);
    if (old) {
        pilot_read_loadout(r, version, &s->loadout);
    }
    pilot_read_host_options(r, &p->multi_host_options);
    p->multi_local_options[0] = cf_reader_int(r);
    p->multi_local_options[1] = cf_reader_int(r);
    p->sim_room_list_mode = cf_reader_int(r);
    s->briefing_voices = cf_reader_int(r);
    const int kind = cf_reader_int(r);
    // Kinds 1 and 3 both mean 1 here, and 2 stays 2. Any other number keeps the protocol in use,
    // so a stored 0 changes nothing.
    s->network_kind = (kind == 1 || kind == 3) ? 1 : (kind == 2 ? 2 : network_settings.protocol);
    if (old) {
        // Parsed into the scratch and not yet applied; red_alert_commit_block does that once the
        // whole file has proved readable.
        red_alert_parse_pilot_block(r, version, &s->red_alert);
        pilot_read_techroom(r, s);
    }
    p->auto_advance = cf_reader_int(r);
    s->mouse_flight = cf_reader_int(r);
    s->mouse_sensitivity = cf_reader_int(r);
    s->joy_sensitivity = cf_reader_int(r);
    s->joy_dead_zone = cf_reader_int(r);
    // Files of the oldest accepted version end before the variables, so reading on would run past
    // their end and fail the load.
    if (version > PILOT_FILE_VERSION_MIN) {
        // A variable is at least a type and two empty texts.
        const int variables = cf_reader_count(r, 12);
        p->num_variables = variables < MAX_PLAYER_VARIABLES ? variables : MAX_PLAYER_VARIABLES;
        for (int i = 0; i < variables && !cf_reader_failed(r); i++) {
            sexp_variable scratch;
            // Variables beyond the array are read into a throwaway entry, which keeps the reader
            // in step without writing outside variables.
            sexp_variable *var = i < MAX_PLAYER_VARIABLES ? &p->variables[i] : &scratch;
            std::memset(var, 0, sizeof(*var));
            var->type = cf_reader_int(r);
            cf_reader_string_len(r, var->text, sizeof(var->text));
            cf_reader_string_len(r, var->name, sizeof(var->name));
        }
    }
}

// Applies the program-wide settings read with the current pilot.
static void pilot_apply_settings(const pilot_scratch *s)
{
    // An action the file does not cover stays unbound.
    control_bindings_clear();
    for (int i = 0; i < s->num_bindings; i++) {
        Control_config[i].key_id = s->key_id[i];
        Control_config[i].joy_id = s->joy_id[i];
    }
    // Replaces the whole set at once. The scratch has observer_mode at 0, so loading a pilot also
    // leaves the observer gauges.
    Hud_settings = s->hud;
    Master_sound_volume = s->volume_effects;
    Event_music_volume = s->volume_music;
    Master_voice_volume = s->volume_voice;
    // The stream volumes are set after the globals they are taken from, so that sound already
    // playing follows the loaded pilot.
    audio_stream_set_type_volume(Master_voice_volume, ASF_VOICE);
    audio_stream_set_type_volume(Event_music_volume, ASF_EVENTMUSIC);
    // Whether event music is on is not stored; it follows from the volume, and a volume of 0 turns
    // it off.
    Event_music_enabled = Event_music_volume > 0.0f ? 1 : 0;
    Detail = s->detail;
    Num_recent_missions = s->num_recent;
    std::memcpy(Recent_missions, s->recent, sizeof(Recent_missions));
    game_skill_level = s->skill;
    for (int i = 0; i < CONTROL_AXIS_COUNT; i++) {
        Joy_axis_binding[i] = s->joy_axis[i];
        Joy_axis_invert[i] = s->joy_invert[i];
    }
    Briefing_voice_enabled = s->briefing_voices;
    network_settings.protocol = s->network_kind;
    mouse_flight = s->mouse_flight;
    mouse_sensitivity = s->mouse_sensitivity;
    Joy_sensitivity = s->joy_sensitivity;
    Joy_dead_zone = s->joy_dead_zone;
    // What follows comes from the optional blocks. Without this return the zeros of an unfilled
    // scratch would replace the loadout, and a tech value of 0 would hide every loaded class.
    if (!s->old) {
        return;
    }
    Cutscenes_viewable = (uint32_t)s->cutscenes_viewable;
    Stored_loadout = s->loadout;
    // The check runs on the global after the copy, since the scratch is const and is discarded
    // after the load.
    common_stored_loadout_check(&Stored_loadout);
    red_alert_commit_block(&s->red_alert);
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        // Showing a ship sets the multiplayer mark as well, while hiding it clears only the first
        // mark. An entry of 0xFF matches neither test and leaves both as they are.
        if (s->ship_tech[i] == 1) {
            Ship_classes[i].flags |= SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI;
        } else if (s->ship_tech[i] == 0) {
            Ship_classes[i].flags &= ~SCF_IN_TECH_DATABASE;
        }
    }
    for (int i = 0; i < Num_weapon_types && i < MAX_WEAPON_TYPES; i++) {
        if (s->weapon_tech[i] == 1) {
            Weapon_classes[i].flags |= WCF_IN_TECH_DATABASE;
        } else if (s->weapon_tech[i] == 0) {
            Weapon_classes[i].flags &= ~WCF_IN_TECH_DATABASE;
        }
    }
    for (int i = 0; i < Techroom_intel_count && i < MAX_INTEL_ENTRIES; i++) {
        if (s->intel_tech[i] == 1) {
            Techroom_intel_entries[i].flags |= IIF_IN_TECH_DATABASE;
        } else if (s->intel_tech[i] == 0) {
            Techroom_intel_entries[i].flags &= ~IIF_IN_TECH_DATABASE;
        }
    }
}

// Opens a pilot file and checks its signature and version. The open file, or
// null with *result set.
static cfile *pilot_open_checked(const char *filename, int path_type, int max_version, int *version, int *result)
{
    errno = 0;
    cfile *file = cf_open(filename, "rb", CFILE_NORMAL, path_type);
    // Any failure to open is reported as ENOENT, whatever the cause. Callers take that value as
    // the signal to try the earlier extension.
    if (!file) {
        *result = ENOENT;
        return nullptr;
    }
    cf_reader r;
    cf_reader_init(&r, file);
    const uint id = cf_reader_uint(&r);
    *version = cf_reader_int(&r);
    if (cf_reader_failed(&r) || id != PILOT_FILE_ID) {
        Warning("Player file has invalid signature");
        cf_close(file);
        *result = PILOT_FILE_BAD_SIGNATURE;
        return nullptr;
    }
    // Both limits are accepted. The caller chooses the upper one, since single-player and
    // multiplayer files have different newest versions.
    if (*version < PILOT_FILE_VERSION_MIN || *version > max_version) {
        Warning("Pilot file %s is %s", filename, *version < PILOT_FILE_VERSION_MIN ? "out of date" : "too new");
        cf_close(file);
        *result = EPROTO;
        return nullptr;
    }
    // On success the file stands just behind the signature and version, and the caller has to
    // close it. On the failure paths it has already been closed.
    cf_set_version(file, *version);
    *result = 0;
    return file;
}

int pilot_file_read_header(const char *filename, int path_type, int max_version, int *version, int *is_multi,
                           int *rank)
{
    int file_version = 0;
    int result = 0;
    cfile *file = pilot_open_checked(filename, path_type, max_version, &file_version, &result);
    // The version is passed on even when the file was refused, so a caller can see which number
    // was out of range; it stays 0 if the file could not be opened.
    if (version) {
        *version = file_version;
    }
    if (!file) {
        return result;
    }
    cf_reader r;
    // A fresh reader continues where pilot_open_checked stopped, so the next byte is the kind and
    // the next int the rank.
    cf_reader_init(&r, file);
    const int multi = cf_reader_ubyte(&r);
    const int file_rank = cf_reader_int(&r);
    cf_close(file);
    // The file is closed before the check, so a header that breaks off leaves nothing open.
    // is_multi and rank are then left untouched.
    if (cf_reader_failed(&r)) {
        return PILOT_FILE_BAD_SIGNATURE;
    }
    if (is_multi) {
        *is_multi = multi;
    }
    if (rank) {
        *rank = pilot_clamp(file_rank, 0, NUM_RANKS - 1, 0);
    }
    return 0;
}

int pilot_file_read(const char *callsign, int single, player *pl)
{
    // A standalone server has no pilot file. It resets the current Player, ignoring both callsign
    // and pl, and reports success.
    if (pilot_is_standalone()) {
        *Player = player();
        Player->squad_bitmap = -1;
        std::strcpy(Player->callsign, "Standalone");
        std::strcpy(Player->short_callsign, "Standalone");
        return 0;
    }
    player *p = pl ? pl : &Players[Player_num];
    if (!pilot_callsign_is_valid(callsign)) {
        return EINVAL;
    }
    char filename[CALLSIGN_LEN + 8];
    std::snprintf(filename, sizeof(filename), "%s%s", callsign, single ? ".pl2" : ".plr");
    const int folder = single ? CF_TYPE_SINGLE_PLAYERS : CF_TYPE_MULTI_PLAYERS;
    const int max_version = single ? PILOT_FILE_VERSION_SINGLE : PILOT_FILE_VERSION_MULTI;
    int version = 0;
    int result = 0;
    bool converted = false;
    cfile *file = pilot_open_checked(filename, folder, max_version, &version, &result);
    // Only a missing ".pl2" leads to the older file. A damaged or too new ".pl2" is reported, so
    // stale data does not quietly take its place.
    if (!file && result == ENOENT && single) {
        // A single-player pilot of an earlier release.
        std::snprintf(filename, sizeof(filename), "%s.plr", callsign);
        file = pilot_open_checked(filename, CF_TYPE_SINGLE_PLAYERS, max_version, &version, &result);
        converted = file != nullptr;
    }
    if (!file) {
        return result;
    }
    // Set before the fields are read, and it keeps this value even if the rest of the file turns
    // out to be damaged.
    Pilot_file_version = version;

    // The scratch holds several full tables, so it lives on the heap, and the smart pointer frees
    // it on the early returns below.
    std::unique_ptr<pilot_scratch> s(new pilot_scratch());
    s->rec = *p;
    cf_reader r;
    cf_reader_init(&r, file);
    pilot_read_fields(&r, s.get(), version);
    errno = 0;
    if (cf_close(file) != 0) {
        return pilot_error_number();
    }
    // Checked after the close so that the damaged case does not leave the file open. Up to this
    // point neither the record nor the globals have been touched.
    if (cf_reader_failed(&r)) {
        Warning("Pilot file %s is damaged", filename);
        return PILOT_FILE_BAD_SIGNATURE;
    }

    *p = s->rec;
    // The copied record still carries the bitmap handle it had before the load, because the file
    // stores no handle. This call releases it and then loads the new image.
    pilot_set_squad_image(p, s->squad_image);
    // The settings are global, so loading some other record must not replace the bindings, volumes
    // and HUD of the player in use.
    if (p == Player) {
        pilot_apply_settings(s.get());
    }
    // The callsign is not stored in the file and comes from the argument. It was checked against
    // CALLSIGN_LEN above, so the copy is complete.
    std::memset(p->callsign, 0, sizeof(p->callsign));
    std::strncpy(p->callsign, callsign, CALLSIGN_LEN);
    player_set_short_callsign(p, 80);
    char last[CALLSIGN_LEN + 2];
    // One letter for the kind is appended: a single-player "Alpha" is remembered as "AlphaS", a
    // multiplayer one as "AlphaM". The buffer has room for that letter and the terminator.
    std::snprintf(last, sizeof(last), "%s%s", callsign, (p->flags & PLAYER_FLAG_IS_MULTI) ? "M" : "S");
    settings_write_string(nullptr, "LastPlayer", last);

    if (converted) {
        // The earlier file goes only once the new one is safely written.
        const int saved = pilot_save_with_retry(p);
        // If the user ignored a failed save, the ".plr" stays and can be converted at the next
        // load. The load itself still succeeds, since the record is already filled.
        if (saved == 0 && !Player_select_mode) {
            std::snprintf(filename, sizeof(filename), "%s.plr", callsign);
            cf_delete(filename, CF_TYPE_SINGLE_PLAYERS);
        }
    }
    return 0;
}
