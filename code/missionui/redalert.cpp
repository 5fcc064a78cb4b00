// Red alert: the countdown started by the mission, the wingman status it
// stores and the next mission restores, the blocks that carry that status
// in pilot files and campaign saves, and the screen that replaces the
// briefing of a red-alert mission.

#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfreader.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/linklist.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hudwingmanstatus.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionweaponchoice.h"
#include "object/object.h"
#include "playerman/pilotfile.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "stats/scoring.h"
#include "ui/ui.h"
#include "weapon/weapon.h"

#include <cstring>
#include <strings.h>

// Carries the player's wing and other marked ships from one mission into the next.
// red_alert_start_mission arms a timer, and red_alert_check_status polls it and, in a campaign,
// fills the slot table when it runs out. red_alert_restore_wingman_status later applies those
// slots by ship name and removes marked ships that have no usable slot. The two block formats
// share one writer and one parser and differ in how a class is stored; parsed data reaches the
// globals through red_alert_commit_block. The screen runs from red_alert_init through
// red_alert_do_frame to red_alert_close, guarded by Red_alert_inited.
red_alert_ship_status Red_alert_wingman_status[MAX_RED_ALERT_SLOTS];
// Number of leading entries of Red_alert_wingman_status in use. Readers clamp it to
// MAX_RED_ALERT_SLOTS before they index the table.
int Red_alert_num_slots = 0;
// File name of the mission in which the slots were stored, not of the one that restores them.
char Red_alert_precursor_mission[32];
// Moment at which the countdown ends; timestamp(-1) means that no countdown is running.
int Red_alert_new_mission_timestamp = 0;

namespace {

// The slots of a block: the count, the precursor and the records, each
// class written by write_class(class, is_ship).
template <typename WriteClass>
void red_alert_write_slots(cfile *file, WriteClass write_class)
{
    // The clamp keeps the loop inside the table and the written count equal to the number of
    // records. With no slots the block is the count alone, without precursor, and the parser stops
    // at the same point.
    const int count = Red_alert_num_slots < MAX_RED_ALERT_SLOTS ? Red_alert_num_slots : MAX_RED_ALERT_SLOTS;
    cf_write_int(count, file);
    if (count < 1) {
        return;
    }
    cf_write_string(Red_alert_precursor_mission, file);
    for (int i = 0; i < count; i++) {
        const red_alert_ship_status *ras = &Red_alert_wingman_status[i];
        cf_write_string(ras->name, file);
        cf_write_float(ras->hull, file);
        write_class(ras->ship_class, 1);
        for (float hits : ras->subsys_current_hits) {
            cf_write_float(hits, file);
        }
        for (float hits : ras->subsys_aggregate_current_hits) {
            cf_write_float(hits, file);
        }
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            write_class(ras->wep[b], 0);
            cf_write_int(ras->wep_count[b], file);
        }
    }
}

// The slots of a block as red_alert_write_slots wrote them, each class
// read by read_class(r, is_ship) as a current class or -1; nothing when
// classes_known is false (the count is still read).
template <typename ReadClass>
void red_alert_parse_slots(cf_reader *r, bool classes_known, ReadClass read_class, red_alert_block *out)
{
    // The early returns below rely on this: each of them leaves a block with no slots and an empty
    // precursor.
    std::memset(out, 0, sizeof(*out));
    const int count = cf_reader_int(r);
    // With unknown classes the reader stops right after the count, so the precursor and records
    // stay unread and the caller must not expect to be at the end of the block.
    if (count < 1 || cf_reader_failed(r) || !classes_known) {
        return;
    }
    // A stored record takes at least 1 + 4 + 4 + 76 x 4 + 7 x 8 bytes.
    if (count > cf_reader_left(r) / (1 + 4 + 4 + 4 * (RED_ALERT_MAX_SUBSYSTEMS + RED_ALERT_SUBSYSTEM_TYPES) +
                                     8 * RED_ALERT_BANKS)) {
        // The sum is 369 bytes a record. With 1000 bytes left, 1000 / 369 gives 2, so a count of 3
        // fails here instead of running a long loop over data that cannot be there.
        cf_reader_fail(r);
        return;
    }
    cf_reader_string(r, out->precursor, sizeof(out->precursor));
    for (int i = 0; i < count && !cf_reader_failed(r); i++) {
        red_alert_ship_status scratch;
        // Records beyond the table are still read, into scratch, so that the reader ends up behind
        // the whole block.
        red_alert_ship_status *ras = i < MAX_RED_ALERT_SLOTS ? &out->slots[i] : &scratch;
        cf_reader_string(r, ras->name, sizeof(ras->name));
        ras->hull = cf_reader_float(r);
        ras->ship_class = read_class(r, 1);
        for (float &hits : ras->subsys_current_hits) {
            hits = cf_reader_float(r);
        }
        for (float &hits : ras->subsys_aggregate_current_hits) {
            hits = cf_reader_float(r);
        }
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            ras->wep[b] = read_class(r, 0);
            ras->wep_count[b] = cf_reader_int(r);
        }
    }
    // This is reached even if the reader failed inside the loop, so the slots mean something only
    // while cf_reader_failed(r) is false.
    out->num_slots = count < MAX_RED_ALERT_SLOTS ? count : MAX_RED_ALERT_SLOTS;
}

// The current class of a stored class name; -1 for an empty name or one
// the tables no longer hold.
int red_alert_class_by_name(const char *name, int is_ship)
{
    if (!name[0]) {
        return -1;
    }
    return is_ship ? ship_class_lookup_by_name(name) : weapon_class_lookup_by_name(name);
}

// A class stored as a name (from pilot file version 142) or as a bare
// index (below).
int red_alert_read_pilot_class(cf_reader *r, int version, int is_ship)
{
    if (version >= 142) {
        char name[32];
        cf_reader_string_len(r, name, sizeof(name));
        return red_alert_class_by_name(name, is_ship);
    }
    const int index = cf_reader_int(r);
    const int count = is_ship ? Num_ship_classes : Num_weapon_types;
    // A bare index can only be checked for range: it yields whichever class holds that position in
    // the current tables. Anything outside becomes -1, which makes the restore pass over the slot.
    return (index >= 0 && index < count) ? index : -1;
}

// The current class of entry index of a save's name list, -1 outside it.
int red_alert_class_from_list(int index, const char *names, int count, int is_ship)
{
    if (!names || index < 0 || index >= count) {
        return -1;
    }
    char name[32];
    // The list is made of fixed 32-byte entries, so entry 3 starts at byte 96. The cast makes the
    // offset a size_t product rather than an int one.
    engine_strlcpy(name, names + (size_t)index * 32, sizeof(name));
    return red_alert_class_by_name(name, is_ship);
}

}  // namespace

void red_alert_write_pilot_block(cfile *file)
{
    // Classes go out by name, so a pilot file still resolves after the class tables have been
    // reordered.
    red_alert_write_slots(file, [file](int cls, int is_ship) {
        cf_write_string_len(is_ship ? pilot_ship_class_name(cls) : pilot_weapon_class_name(cls), file);
    });
}

void red_alert_parse_pilot_block(cf_reader *r, int pilot_file_version, red_alert_block *out)
{
    red_alert_parse_slots(
        r, true,
        [pilot_file_version](cf_reader *rd, int is_ship) {
            return red_alert_read_pilot_class(rd, pilot_file_version, is_ship);
        },
        out);
}

void red_alert_write_campaign_block(cfile *file)
{
    // Classes go out as raw indices, which have a meaning only next to the class name lists handed
    // to red_alert_parse_campaign_block.
    red_alert_write_slots(file, [file](int cls, int) { cf_write_int(cls, file); });
}

void red_alert_parse_campaign_block(cf_reader *r, const char *ship_class_names, int ship_count,
                                    const char *weapon_names, int weapon_count, red_alert_block *out)
{
    // Without both name lists no index can be resolved, so the block then comes back empty.
    red_alert_parse_slots(
        r, ship_class_names && weapon_names,
        [&](cf_reader *rd, int is_ship) {
            // The index is taken from the reader before it is checked, so an entry outside the
            // list yields -1 without shifting the fields behind it.
            return is_ship ? red_alert_class_from_list(cf_reader_int(rd), ship_class_names, ship_count, 1)
                           : red_alert_class_from_list(cf_reader_int(rd), weapon_names, weapon_count, 0);
        },
        out);
}

// Replaces the whole table, unused slots included, so nothing of an earlier mission or pilot
// remains. The copy sizes come from the globals, so the arrays of the block must be at least as
// large.
void red_alert_commit_block(const red_alert_block *block)
{
    Red_alert_num_slots = block->num_slots;
    std::memcpy(Red_alert_precursor_mission, block->precursor, sizeof(Red_alert_precursor_mission));
    std::memcpy(Red_alert_wingman_status, block->slots, sizeof(Red_alert_wingman_status));
}

namespace {

// Game sound of the incoming orders.
const int SND_RED_ALERT_ORDERS = 57;
const int RED_ALERT_COUNTDOWN_MS = 4000;
// Ships removed by one restore at most; more are left in the mission.
const int MAX_RED_ALERT_DELETE = 34;

// Decides both which living ships are stored and which ships the restore may change or delete. A
// ship without either flag is left alone by both.
bool red_alert_marked(const ship *shipp)
{
    return (shipp->flags & (SHIP_FROM_PLAYER_WING | SHIP_RED_ALERT_CARRY)) != 0;
}

void store_living_ship(red_alert_ship_status *ras, const ship *shipp)
{
    // Clears the subsystem entries that the ship does not fill, so that no values of an earlier
    // store stay in the slot.
    std::memset(ras, 0, sizeof(*ras));
    engine_strlcpy(ras->name, shipp->ship_name, sizeof(ras->name));
    ras->hull = obj_array[shipp->objnum].hull_strength;
    ras->ship_class = shipp->ship_class;

    const ship_weapon *sw = &shipp->weapons;
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        const int wc = sw->primary_bank_weapons[i];
        ras->wep[i] = wc;
        if (wc < 0) {
            ras->wep_count[i] = -1;
        } else if (wc < Num_weapon_types && (Weapon_classes[wc].flags2 & WCF2_BALLISTIC)) {
            // A primary count is a code: -1 is an empty bank, 1 a weapon without ammunition, and 2
            // or more a ballistic weapon with count - 2 rounds. A ballistic bank with 300 rounds
            // is stored as 302 and an empty one as 2, which keeps it apart from the other cases.
            // restore_ship undoes the offset, so both must change together.
            ras->wep_count[i] = sw->primary_bank_ammo[i] + 2;
        } else {
            ras->wep_count[i] = 1;
        }
    }
    for (int j = 0; j < MAX_SHIP_SECONDARY_BANKS; j++) {
        const int wc = sw->secondary_bank_weapons[j];
        ras->wep[MAX_SHIP_PRIMARY_BANKS + j] = wc;
        // Secondary banks follow the primary ones in the same arrays and hold the plain ammunition
        // count, without the offset of 2.
        ras->wep_count[MAX_SHIP_PRIMARY_BANKS + j] = wc < 0 ? -1 : sw->secondary_bank_ammo[j];
    }

    int k = 0;
    // The list is a ring whose head is the member inside the ship, so reaching that head again
    // ends the walk. Subsystems beyond RED_ALERT_MAX_SUBSYSTEMS are not stored.
    for (const ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list && k < RED_ALERT_MAX_SUBSYSTEMS;
         ss = ss->next) {
        ras->subsys_current_hits[k++] = ss->current_hits;
    }
    for (int t = 0; t < RED_ALERT_SUBSYSTEM_TYPES; t++) {
        ras->subsys_aggregate_current_hits[t] = shipp->subsys_info[t].current_hits;
    }
}

// An exited ship keeps its name, hull and class; its banks read as empty
// and its subsystems as unhurt-but-unknown (0), which only matter if the
// class is not -1 and a ship of that name comes back.
void store_exited_ship(red_alert_ship_status *ras, const exited_ship_entry *e)
{
    std::memset(ras, 0, sizeof(*ras));
    engine_strlcpy(ras->name, e->ship_name, sizeof(ras->name));
    ras->hull = (float)e->hull_strength;
    // Class -1 marks a ship that must not return: the restore ignores the slot, so a marked ship
    // of that name finds no match there and is removed. A ship that left in another way keeps its
    // class and can come back.
    ras->ship_class = (e->flags & (SEF_DESTROYED | SEF_PLAYER_DELETED)) ? -1 : e->ship_class;
    for (int b = 0; b < RED_ALERT_BANKS; b++) {
        ras->wep[b] = -1;
        ras->wep_count[b] = -1;
    }
}

// Needs a slot with a class of 0 or more, which the caller checks, and a ship inside the Ships
// array, since its number comes from the pointer difference.
void restore_ship(ship *shipp, const red_alert_ship_status *ras)
{
    const int shipnum = (int)(shipp - Ships);
    // The class goes first, so that the stored hull, banks and subsystem hits written below have
    // the last word over anything the change sets.
    if (ras->ship_class != shipp->ship_class) {
        ship_change_class(shipnum, ras->ship_class, 0);
    }
    obj_array[shipp->objnum].hull_strength = ras->hull;

    ship_weapon *sw = &shipp->weapons;
    int n = 0;
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        // Filled banks are packed towards the front: with an empty first bank and a weapon in the
        // second, the weapon lands in bank 0 and the bank count is 1. Stored 302 gives back 300
        // rounds, while 2 and 1 both give 0.
        if (ras->wep_count[i] > 0 && ras->wep[i] >= 0) {
            sw->primary_bank_weapons[n] = ras->wep[i];
            sw->primary_bank_ammo[n] = ras->wep_count[i] > 1 ? ras->wep_count[i] - 2 : 0;
            n++;
        }
    }
    sw->num_primary_banks = n;
    n = 0;
    for (int j = MAX_SHIP_PRIMARY_BANKS; j < RED_ALERT_BANKS; j++) {
        // Only the weapon decides here, so a launcher that ran dry is kept with 0 rounds.
        if (ras->wep[j] >= 0) {
            sw->secondary_bank_weapons[n] = ras->wep[j];
            sw->secondary_bank_ammo[n] = ras->wep_count[j];
            n++;
        }
    }
    sw->num_secondary_banks = n;

    int k = 0;
    // Hits are matched by position in the list and not by name, so they fit only if the class
    // lists its subsystems in the order they had when stored. Subsystems past the limit keep their
    // own hits.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list && k < RED_ALERT_MAX_SUBSYSTEMS;
         ss = ss->next, k++) {
        ss->current_hits = ras->subsys_current_hits[k];
        if (ss->current_hits <= 0.0f) {
            ss->base_instance.blown_off = 1;
        }
    }
    for (int t = 0; t < RED_ALERT_SUBSYSTEM_TYPES; t++) {
        shipp->subsys_info[t].current_hits = ras->subsys_aggregate_current_hits[t];
    }
}

}  // namespace

int red_alert_mission()
{
    return (Mission_info.flags & MISSION_FLAG_RED_ALERT) ? 1 : 0;
}

void red_alert_clear()
{
    Red_alert_new_mission_timestamp = timestamp(-1);
}

void red_alert_start_mission()
{
    // Without a living player ship no countdown starts. The negated comparison also turns away a
    // hull strength that is not a number.
    if (!player_obj || player_obj->type != OBJ_SHIP || !(player_obj->hull_strength > 0.0f)) {
        return;
    }
    ship *shipp = ship_of_object(player_obj);
    if (!shipp) {
        return;
    }
    shipp->ship_guardian_threshold = 1;
    // A further call while the countdown runs starts it afresh, putting the end 4 seconds after
    // the latest call.
    Red_alert_new_mission_timestamp = timestamp(RED_ALERT_COUNTDOWN_MS);
    if (Snds && SND_RED_ALERT_ORDERS < Num_game_sounds) {
        snd_play(&Snds[SND_RED_ALERT_ORDERS], 0.0f, 1.0f, 1, false);
    }
}

// Returns 1 while the countdown runs and also on the poll that ends it, and 0 when none is
// running. It has to be polled, as the end of the mission is carried out inside this call.
int red_alert_check_status()
{
    if (!timestamp_is_set(Red_alert_new_mission_timestamp)) {
        return 0;
    }
    if (!timestamp_passed(Red_alert_new_mission_timestamp)) {
        return 1;
    }
    // The end runs once: a second poll before the state changes must not
    // close the campaign mission again (that would skip the next one).
    Red_alert_new_mission_timestamp = timestamp(-1);
    if (game_is_campaign_mode()) {
        // The order counts: the ships are captured while this mission is still the loaded one, and
        // unresolved goals are failed before goals and events are stored. The next mission is
        // evaluated before this one is closed.
        red_alert_store_wingman_status();
        mission_goals_fail_unresolved();
        mission_campaign_store_goals_events();
        scoring_accept_mission_stats(1);
        mission_campaign_eval_next();
        mission_campaign_mission_over(1);
        gameseq_post_event(GS_EVENT_START_GAME);
    } else {
        gameseq_post_event(GS_EVENT_END_GAME);
    }
    return 1;
}

void red_alert_store_wingman_status()
{
    // Starts from an empty table, so slots of an earlier red alert do not mix with those of this
    // mission.
    Red_alert_num_slots = 0;
    engine_strlcpy(Red_alert_precursor_mission, Mission_filename, sizeof(Red_alert_precursor_mission));

    for (ship_obj *so : ship_objs()) {
        const ship *shipp = ship_obj_ship(so);
        // Dying ships get no slot here. Once the table is full the remaining ships are passed
        // over.
        if (!shipp || (shipp->flags & SHIP_DYING) || Red_alert_num_slots >= MAX_RED_ALERT_SLOTS) {
            continue;
        }
        if (red_alert_marked(shipp)) {
            store_living_ship(&Red_alert_wingman_status[Red_alert_num_slots++], shipp);
        }
    }
    // Exited ships come second and share the same limit, so when space runs out it is they that
    // are dropped before living ones.
    for (int i = 0; i < MAX_EXITED_SHIPS && Red_alert_num_slots < MAX_RED_ALERT_SLOTS; i++) {
        const exited_ship_entry *e = &Exited_ships[i];
        if (e->flags & SEF_RED_ALERT_CARRY) {
            store_exited_ship(&Red_alert_wingman_status[Red_alert_num_slots++], e);
        }
    }
}

void red_alert_restore_wingman_status()
{
    // With nothing stored, or outside a campaign, this returns before any ship is removed, so the
    // mission keeps the ships it was designed with.
    if (!game_is_campaign_mode() || Red_alert_num_slots < 1 || ring_is_empty(&Ship_obj_list)) {
        return;
    }
    const int slots = Red_alert_num_slots < MAX_RED_ALERT_SLOTS ? Red_alert_num_slots : MAX_RED_ALERT_SLOTS;
    ship *to_delete[MAX_RED_ALERT_DELETE];
    int num_delete = 0;

    for (ship_obj *so : ship_objs()) {
        ship *shipp = ship_obj_ship(so);
        if (!shipp || !red_alert_marked(shipp)) {
            continue;
        }
        bool applied = false;
        for (int i = 0; i < slots; i++) {
            const red_alert_ship_status *ras = &Red_alert_wingman_status[i];
            // Names are compared without regard to case. The scan goes on after a match, so if two
            // usable slots carry the same name, the values of the later one remain.
            if (ras->ship_class < 0 || strcasecmp(ras->name, shipp->ship_name) != 0) {
                continue;
            }
            restore_ship(shipp, ras);
            applied = true;
        }
        if (!applied) {
            if (num_delete < MAX_RED_ALERT_DELETE) {
                // Deletion waits until the loop is over, because removing a ship would change the
                // list being walked.
                to_delete[num_delete++] = shipp;
            } else {
                Warning("Red alert: too many ships to remove; %s stays in the mission", shipp->ship_name);
            }
        }
    }
    for (int i = 0; i < num_delete; i++) {
        red_alert_delete_ship(to_delete[i]);
    }
}

void red_alert_delete_ship(ship *shipp)
{
    if (!shipp || shipp->objnum < 0) {
        return;
    }
    const int shipnum = (int)(shipp - Ships);
    const int wingnum = shipp->wingnum;
    // Everything needed after obj_delete is copied first, as the ship entry cannot be relied on
    // once its object is gone. The cast makes a stored 0xFF read as -1, so the test below sees it
    // as no position.
    const signed char status_wing = (signed char)shipp->wing_status_wing;
    const signed char status_pos = (signed char)shipp->wing_status_pos;
    if (status_wing >= 0 && status_pos >= 0) {
        hud_wingman_status_set_dead(status_wing, status_pos);
    }
    // Must come before obj_delete, since the entry is made from the ship itself. The flag makes
    // store_exited_ship write class -1 if the entry is carried into a further red alert, so the
    // ship stays gone.
    ship_add_exited_ship(shipp, SEF_PLAYER_DELETED);
    obj_delete(shipp->objnum);
    if (wingnum >= 0 && wingnum < MAX_WINGS) {
        ship_remove_from_wing(shipnum, &Wings[wingnum]);
    }
}

// The red alert screen.

int Red_alert_inited = 0;
int Red_alert_voice = -1;
// Set once playback has begun; an opened stream that has not been played yet leaves it at 0.
int Red_alert_voice_started = 0;
int Red_alert_flash_up = 0;
float Red_alert_flash_time = 0.0f;

namespace {

const int SND_REFUSED = 10;
const int TEXT_DELAY_MS = 200;
const float FLASH_STEP_S = 0.25f;

UI_WINDOW Red_alert_window;
// The first index is the value of red_alert_res(). The second is the button number passed to
// red_alert_button_pressed, so the entries must stay in the order of the RED_ALERT_BUTTON_ values.
ui_button_info Red_alert_buttons[2][RED_ALERT_NUM_BUTTONS] = {
    {
        ui_button_info("RAB_00", 2, 445, -1, -1, 0),
        ui_button_info("RAB_01", 575, 432, -1, -1, 1),
    },
    {
        ui_button_info("2_RAB_00", 4, 712, -1, -1, 0),
        ui_button_info("2_RAB_01", 920, 691, -1, -1, 1),
    },
};

struct red_alert_label {
    const char *text;
    int id;
    int pos[2][2];
    int button;
};
// Two labels belong to the replay button, as its caption takes two rows. Each position is an x, y
// pair chosen by red_alert_res().
const red_alert_label LABELS[3] = {
    {"Replay", 1405, {{46, 451}, {75, 722}}, RED_ALERT_BUTTON_REPLAY},
    {"Previous Mission", 1452, {{46, 462}, {75, 733}}, RED_ALERT_BUTTON_REPLAY},
    {"Continue", 1069, {{564, 413}, {902, 661}}, RED_ALERT_BUTTON_CONTINUE},
};

const char *const BACKGROUNDS[2] = {"RedAlert", "2_RedAlert"};
const char *const MASKS[2] = {"RedAlert-m", "2_RedAlert-m"};
// x, y, w, h of the text box; the title sits above the title row.
const int TEXT_BOX[2][4] = {{14, 151, 522, 289}, {52, 241, 785, 463}};
const int TITLE_ROW_Y[2] = {140, 200};
const int TITLE_FONT = 1;

int Red_alert_background = -1;
int Red_alert_text_stamp = 0;

int red_alert_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

bool briefing_has_stages()
{
    return Briefing && Briefing->num_stages > 0;
}

// A voice name that means no voice: empty, or beginning with "none".
bool no_voice_name(const char *name)
{
    // Only the first four letters count, in either case, so "None.wav" means no voice as well.
    return !name || !name[0] || !strncasecmp(name, "none", 4);
}

}  // namespace

void red_alert_init()
{
    if (Red_alert_inited) {
        return;
    }
    const int res = red_alert_res();
    // The window comes first because the buttons and labels attach to it, and its mask holds the
    // areas that the hotspot numbers refer to.
    Red_alert_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Red_alert_window.set_mask_bmap(MASKS[res]);
    for (int i = 0; i < RED_ALERT_NUM_BUTTONS; i++) {
        ui_button_info &b = Red_alert_buttons[res][i];
        b.button.create(&Red_alert_window, "", b.x, b.y, 60, 30, 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name, 3, 1);
        b.button.link_hotspot(b.hotspot);
    }
    for (const red_alert_label &l : LABELS) {
        Red_alert_window.add_xstr(XSTR(l.text, l.id), l.id, l.pos[res][0], l.pos[res][1],
                                  &Red_alert_buttons[res][l.button].button, UI_XSTR_COLOR_PINK, -1);
    }
    Red_alert_buttons[res][RED_ALERT_BUTTON_CONTINUE].button.set_hotkey(KEY_CTRLED_BIT | KEY_ENTER);

    Red_alert_background = bm_load(BACKGROUNDS[res]);
    Red_alert_voice = -1;

    if (!Briefing) {
        Briefing = &Briefings[0];
    }
    if (briefing_has_stages()) {
        const brief_stage *st = &Briefing->stages[0];
        // Only the first stage is shown. The width given here is that of the text box, and
        // red_alert_do_frame later draws into the same box.
        brief_color_text_init(st->text, TEXT_BOX[res][2], 0);
        if (!no_voice_name(st->voice)) {
            // The stream is only opened here; red_alert_do_frame starts it.
            Red_alert_voice = audio_stream_open(st->voice, ASF_VOICE);
        }
    }

    // Ship and weapon choice are set up although this screen shows neither; red_alert_close makes
    // the matching wl_release_unopened call.
    ss_init_all();
    wl_common_init();

    Red_alert_text_stamp = timestamp(TEXT_DELAY_MS);
    Red_alert_voice_started = 0;
    Red_alert_inited = 1;
}

void red_alert_button_pressed(int button)
{
    switch (button) {
    case RED_ALERT_BUTTON_REPLAY:
        // The && keeps the campaign untouched outside campaign mode. If there is no mission to go
        // back to, the player hears the refusal sound and stays on the screen.
        if (game_is_campaign_mode() && mission_campaign_previous_mission()) {
            gameseq_post_event(game_mission_start_allowed() ? GS_EVENT_START_GAME : GS_EVENT_MAIN_MENU);
        } else {
            gamesnd_play_interface_sound(SND_REFUSED);
        }
        break;
    case RED_ALERT_BUTTON_CONTINUE:
        mouse_set_pos(gr_screen.max_w / 2, gr_screen.max_h / 2);
        gameseq_post_event(game_mission_start_allowed() ? GS_EVENT_ENTER_GAME : GS_EVENT_MAIN_MENU);
        break;
    default:
        break;
    }
}

void red_alert_blit_title(float frametime)
{
    const int res = red_alert_res();
    const char *title = XSTR("Incoming Transmission", 1406);
    gr_set_font(TITLE_FONT);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, title);

    // The factor 4 is 1 / FLASH_STEP_S and must change with it, or the intensity leaves the range
    // 0 to 1. While fading out, 0.125 s gives 0.5 and a red of 127; the next step climbs back from
    // 0.
    const float intensity = Red_alert_flash_up ? 4.0f * Red_alert_flash_time : 1.0f - 4.0f * Red_alert_flash_time;
    color flash;
    gr_init_alphacolor(&flash, (int)(intensity * 255.0f), 0, 0, 255, AC_TYPE_HALF);
    gr_set_color_record(&flash);
    const int *box = TEXT_BOX[res];
    // Centres the title over the text box: a title 200 wide at the lower resolution starts at 14 +
    // (522 - 200) / 2 = 175. With a height of 12 its top is at 140 - 12 - 5 = 123.
    gr_screen.gf_string(box[0] + (box[2] - w) / 2, TITLE_ROW_Y[res] - h - 5, title, true);

    gr_set_color(105, 105, 105);
    Red_alert_flash_time += frametime;
    if (Red_alert_flash_time >= FLASH_STEP_S) {
        Red_alert_flash_time = 0.0f;
        Red_alert_flash_up = !Red_alert_flash_up;
    }
    gr_set_font(0);
}

void red_alert_do_frame(float frametime)
{
    if (!Red_alert_inited) {
        return;
    }
    // A single-player mission flagged to have no briefing commits the loadout at once, and nothing
    // is drawn.
    if (!game_is_multiplayer() && (Mission_info.flags & MISSION_FLAG_NO_BRIEFING)) {
        loadout_commit();
        return;
    }
    const int res = red_alert_res();
    const int k = Red_alert_window.process(-1, 1);
    // Bit 15 is masked off, so Esc is recognised whether or not that bit is set.
    if (k > 0 && (k & ~0x8000) == KEY_ESC) {
        gameseq_post_event(GS_EVENT_MAIN_MENU);
    }
    for (int i = 0; i < RED_ALERT_NUM_BUTTONS; i++) {
        if (Red_alert_buttons[res][i].button.pressed()) {
            red_alert_button_pressed(i);
        }
    }

    int bw = 0, bh = 0;
    if (Red_alert_background >= 0) {
        bm_get_info(Red_alert_background, &bw, &bh);
    }
    // A background of exactly the screen size covers everything, so clearing is needed only when
    // it failed to load or has another size.
    if (Red_alert_background < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (Red_alert_background >= 0) {
        gr_screen.gf_set_bitmap(Red_alert_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    Red_alert_window.draw();
    gr_set_font(0);

    if (timestamp_passed(Red_alert_text_stamp) && briefing_has_stages()) {
        const int *box = TEXT_BOX[res];
        // brief_render_text stands first in the chain, so the text is drawn even with no voice or
        // with voices switched off. Its result holds the voice back until it is nonzero.
        if (brief_render_text(0, box[0], box[1], box[3], frametime, 0, 1) && Red_alert_voice >= 0 &&
            Briefing_voice_enabled && !audio_stream_is_playing(Red_alert_voice)) {
            audio_stream_play(Red_alert_voice, Master_voice_volume, 0);
            Red_alert_voice_started = 1;
        }
    }

    red_alert_blit_title(frametime);
    gr_flip();
}

void red_alert_close()
{
    // Closing a screen that was never opened, or closing twice, releases nothing.
    if (Red_alert_inited) {
        if (Red_alert_voice >= 0) {
            audio_stream_stop(Red_alert_voice, 1, 0);
            audio_stream_close(Red_alert_voice, 0);
        }
        // Back to -1, so the pause calls and the next close do not touch a stream that is already
        // closed.
        Red_alert_voice = -1;
        wl_release_unopened();
        if (Red_alert_background >= 0) {
            bm_release(Red_alert_background);
            Red_alert_background = -1;
        }
        Red_alert_window.destroy();
        common_free_interface_palette();
        game_flush_input();
    }
    Red_alert_inited = 0;
}

void red_alert_voice_pause()
{
    // A stream that is open but not yet started is left alone, so pausing and resuming cannot set
    // off the voice ahead of its text.
    if (Red_alert_voice >= 0 && Red_alert_voice_started) {
        audio_stream_pause(Red_alert_voice);
    }
}

void red_alert_voice_unpause()
{
    if (Red_alert_voice >= 0 && Red_alert_voice_started) {
        audio_stream_unpause(Red_alert_voice);
    }
}
