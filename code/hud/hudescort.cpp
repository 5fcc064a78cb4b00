// The escort list gauge.

#include "hud/hudescort.h"
#include "hud/hudescort_internal.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudparse.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "weapon/emp.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps the ordered list of watched ships, or of players in a dogfight, and draws it as a gauge.
// Ship list changes follow one path: candidates flagged SHIP_ESCORT are gathered into a local
// array, sorted, then merged into Escort_ships. The flag on the ship therefore decides who is a
// candidate, and Escort_ships holds the best of them up to the maximum. Hits store timers in the
// entries, and drawing turns the hull timer into a blink. Nothing is drawn until
// hud_escort_rebuild has run with a nonzero show, and the row pictures also need
// hud_escort_load_frames.
escort_info Escort_ships[MAX_COMPLETE_ESCORT_LIST];
int Num_escort_ships = 0;
int Max_escort_ships = 3;

#define ESCORT_POPUP_MS 4000
#define ESCORT_HIT_MS 1400
// The brightness flips at most once per 200 ms while the 1400 ms hit timer runs, which gives about
// seven phases for one hit.
#define ESCORT_BLINK_MS 200
#define ESCORT_SND_REFUSE 28
#define ESCORT_MAX_OBJNUM 999
#define ESCORT_EMPTY_SIGNATURE -99

// Set by hud_escort_rebuild and not cleared again here, so later rebuilds with show 0 leave the
// gauge visible.
static int Escort_show = 0;
// Position in Escort_ships that was targeted last, not a particular ship. It starts at -1 because
// the target key increments it first, which makes entry 0 the first choice.
static int Escort_next_index = -1;
static int Escort_generation = -1;  // bitmap generation of the last full load
struct escort_anim {
    int first_frame;  // -1 none
    int num_frames;
};
enum { ESCORT_ANIM_TOP, ESCORT_ANIM_SHIP, ESCORT_ANIM_LAST, ESCORT_NUM_ANIMS };
static escort_anim Escort_anims[ESCORT_NUM_ANIMS] = {{-1, 0}, {-1, 0}, {-1, 0}};

// Decides what identifies an entry: np_id in a dogfight, where objnum stays -1, and objnum with
// obj_signature otherwise. Code that indexes obj_array from an entry has to respect that.
static bool escort_dogfight()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT);
}

static void escort_play_refusal()
{
    if (Snds && ESCORT_SND_REFUSE < Num_game_sounds) {
        snd_play(&Snds[ESCORT_SND_REFUSE], 0.0f, 1.0f, 1, false);
    }
}

// Clearing the hit state matters when a slot is reused, since the new occupant would otherwise
// inherit the running timers of the old one.
static void escort_entry_reset(escort_info *e)
{
    e->objnum = -1;
    e->obj_signature = ESCORT_EMPTY_SIGNATURE;
    e->priority = 0;
    e->np_id = -1;
    hud_shield_hit_state_clear(&e->hit);
}

// Max_escort_ships is a shared global, so it is clamped at each use. The result bounds loops over
// arrays of MAX_COMPLETE_ESCORT_LIST entries: 25 gives 20, -1 gives 0.
static int escort_max()
{
    return std::clamp(Max_escort_ships, 0, MAX_COMPLETE_ESCORT_LIST);
}

// The connected, non-observer player with that id, or null.
static net_player *escort_net_player(short id)
{
    if (id < 0) {
        return nullptr;
    }
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && np.player_id == id) {
            return &np;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- gathering

// 1 when the ship object may be listed.
static int escort_ship_listable(const object *objp)
{
    if (!objp || objp->type != OBJ_SHIP || OBJ_INDEX(objp) > ESCORT_MAX_OBJNUM ||
        (objp->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
        return 0;
    }
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !(shipp->flags & SHIP_ESCORT) ||
        (shipp->flags & (SHIP_HIDDEN_FROM_SENSORS | SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY))) {
        return 0;
    }
    // A stealth ship is listed only for its own team, and not even there when it carries
    // SHIP2_FRIENDLY_STEALTH_INVISIBLE. Without a player ship, team 0 stands in for the player's
    // team.
    if (shipp->flags2 & SHIP2_STEALTH) {
        const int player_team = Player_ship ? Player_ship->team : 0;
        if (shipp->team != player_team || (shipp->flags2 & SHIP2_FRIENDLY_STEALTH_INVISIBLE)) {
            return 0;
        }
    }
    return 1;
}

// Fills list, which must have room for MAX_COMPLETE_ESCORT_LIST entries, and returns how many were
// written. The order is that of the source collection, so callers sort afterwards. Candidates
// beyond the array's size are dropped before any sorting, whatever their priority.
static int escort_gather(escort_info *list)
{
    int n = 0;
    if (escort_dogfight()) {
        for (const net_player &np : net_players) {
            if (n >= MAX_COMPLETE_ESCORT_LIST) {
                break;
            }
            // Observers do not compete, and a server entry without a pilot has no callsign or
            // kills to show.
            if (!(np.flags & NPF_CONNECTED) || (np.flags & NPF_OBSERVER) || (np.flags & NPF_SERVER && !np.pilot)) {
                continue;
            }
            escort_entry_reset(&list[n]);
            list[n].np_id = np.player_id;
            list[n].priority = -1;
            n++;
        }
        return n;
    }
    for (ship_obj *so : ship_objs()) {
        if (n >= MAX_COMPLETE_ESCORT_LIST) {
            break;
        }
        const object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        if (!escort_ship_listable(objp)) {
            continue;
        }
        escort_entry_reset(&list[n]);
        list[n].objnum = so->objnum;
        list[n].obj_signature = objp->signature;
        list[n].priority = ship_of_object(objp)->escort_priority;
        n++;
    }
    return n;
}

// Returns -1 for a player who is gone or has no pilot, which keeps that case apart from a real
// count of 0 kills.
static int escort_kills(short id)
{
    const net_player *np = escort_net_player(id);
    return np && np->pilot ? np->pilot->stats.mission_kill_count_valid : -1;
}

// Negative when a goes before b.
static int escort_compare(const escort_info *a, const escort_info *b)
{
    if (escort_dogfight()) {
        const int ka = escort_kills(a->np_id);
        const int kb = escort_kills(b->np_id);
        if (ka < 0 || kb < 0) {
            return 0;
        }
        return kb - ka;
    }
    if (a->priority != b->priority) {
        return b->priority - a->priority;
    }
    const ship *sa = ship_of_object(&obj_array[a->objnum]);
    const ship *sb = ship_of_object(&obj_array[b->objnum]);
    if (!sa || !sb) {
        return 0;
    }
    return strcasecmp(sa->ship_name, sb->ship_name);
}

// Stable insertion sort.
static void escort_sort(escort_info *list, int n)
{
    for (int i = 1; i < n; i++) {
        const escort_info key = list[i];
        int j = i - 1;
        // Only a strictly positive result moves an entry, which is what keeps ties in their
        // gathered order. Priorities 2, 7, 5 become 7, 2, 5 and then 7, 5, 2.
        while (j >= 0 && escort_compare(&list[j], &key) > 0) {
            list[j + 1] = list[j];
            j--;
        }
        list[j + 1] = key;
    }
}

// The candidates become the list; ships that stay keep their hit flashes.
static void escort_merge(escort_info *list, int n)
{
    const int count = std::min(escort_max(), n);
    // The old count is saved before it is overwritten, because the search below must cover all
    // entries of the previous list, even when the new one is shorter.
    const int old_count = Num_escort_ships;
    Num_escort_ships = count;
    if (escort_dogfight()) {
        return;
    }
    // The result is built in a separate array because the order may change: writing straight into
    // Escort_ships could overwrite an old entry that a later candidate still has to match.
    escort_info merged[MAX_COMPLETE_ESCORT_LIST];
    for (int i = 0; i < count; i++) {
        merged[i] = list[i];
        bool found = false;
        for (int j = 0; j < old_count; j++) {
            if (Escort_ships[j].obj_signature == list[i].obj_signature) {
                // Taking over the whole old entry carries its running hit timers along. Matching
                // goes by signature, so a new object that reuses an old object number does not
                // inherit them. The position comes from the fresh sort.
                merged[i] = Escort_ships[j];
                found = true;
                break;
            }
        }
        if (!found && list[i].objnum <= ESCORT_MAX_OBJNUM) {
            hud_shield_hit_state_clear(&merged[i].hit);
        }
    }
    for (int i = 0; i < count; i++) {
        Escort_ships[i] = merged[i];
    }
}

// list must be sorted before the merge, since the merge keeps just the first escort_max()
// candidates. With a maximum of 3 and five flagged ships, the two that sort last stay flagged but
// are not shown.
static void escort_gather_sort_merge()
{
    escort_info list[MAX_COMPLETE_ESCORT_LIST];
    const int n = escort_gather(list);
    escort_sort(list, n);
    escort_merge(list, n);
}

// ---------------------------------------------------------------- list changes

void hud_escort_rebuild(int show)
{
    const int max = escort_max();
    for (int i = 0; i < max; i++) {
        escort_entry_reset(&Escort_ships[i]);
    }
    escort_info list[MAX_COMPLETE_ESCORT_LIST];
    const int n = escort_gather(list);
    escort_sort(list, n);
    Num_escort_ships = std::min(max, n);
    // The hit state is not copied, so after a rebuild the rows start with the cleared timers from
    // the reset above. The merge path is the one that preserves them.
    for (int i = 0; i < Num_escort_ships; i++) {
        Escort_ships[i].objnum = list[i].objnum;
        Escort_ships[i].obj_signature = list[i].obj_signature;
        Escort_ships[i].priority = list[i].priority;
        Escort_ships[i].np_id = list[i].np_id;
    }
    if (show) {
        Escort_show = 1;
    }
}

void hud_escort_clear()
{
    Num_escort_ships = 0;
    const int max = escort_max();
    for (int i = 0; i < max; i++) {
        escort_entry_reset(&Escort_ships[i]);
    }
}

static int escort_listed(int objnum)
{
    for (int i = 0; i < Num_escort_ships; i++) {
        if (Escort_ships[i].objnum == objnum) {
            return 1;
        }
    }
    return 0;
}

// Works on a fresh set of candidates rather than on the visible list, so the new ship competes by
// priority with the flagged ships. It can push a lower one out of view or fall outside the maximum
// itself.
void hud_escort_add_ship(object *objp, int quiet)
{
    if (!objp || objp->type != OBJ_SHIP) {
        return;
    }
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    const int objnum = OBJ_INDEX(objp);
    escort_info list[MAX_COMPLETE_ESCORT_LIST];
    int n = escort_gather(list);
    bool present = false;
    for (int i = 0; i < n; i++) {
        if (list[i].obj_signature == objp->signature) {
            present = true;
            break;
        }
    }
    bool refused = false;
    if (!present && !escort_dogfight()) {
        if (n < MAX_COMPLETE_ESCORT_LIST) {
            escort_entry_reset(&list[n]);
            list[n].objnum = objnum;
            list[n].obj_signature = objp->signature;
            list[n].priority = shipp->escort_priority;
            n++;
            // Later gathers look at this flag alone to find the ship. Without it the ship would
            // vanish from the list at the next merge.
            shipp->flags |= SHIP_ESCORT;
        } else {
            // No room among the candidates: the ship is not flagged.
            refused = true;
        }
    }
    escort_sort(list, n);
    escort_merge(list, n);
    // The message also appears when the ship was accepted as a candidate but sorted below the
    // visible part. With a maximum of 3 and three higher priorities listed, it is flagged yet not
    // shown, and it can move up once a place becomes free.
    if (!quiet && (refused || (Num_escort_ships == escort_max() && !escort_listed(objnum)))) {
        hud_message_printf(XSTR("Escort list is full with %d ships", 288), Num_escort_ships);
        escort_play_refusal();
    }
    hud_gauge_popup_start(HUD_GAUGE_ESCORT, ESCORT_POPUP_MS);
}

// Removes one entry, then gathers again so that a flagged ship waiting outside the maximum can
// take the free place. The count may therefore be the same afterwards, and entries may have moved,
// so callers must not rely on indexes they held before. An objnum of -1 skips the flag step.
static void escort_remove_index(int index, int objnum)
{
    if (index < 0 || index >= Num_escort_ships) {
        return;
    }
    if (objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type == OBJ_SHIP) {
        ship *shipp = ship_of_object(&obj_array[objnum]);
        if (shipp) {
            // Must happen before the gather below, which would otherwise find the flag still set
            // and put the ship straight back.
            shipp->flags &= ~SHIP_ESCORT;
        }
    }
    // Closing the gap keeps the remaining entries, with their hit timers, inside the counted range
    // where the merge looks for them. Removing index 0 of 3 moves 1 to 0 and 2 to 1.
    for (int i = index; i < Num_escort_ships - 1; i++) {
        Escort_ships[i] = Escort_ships[i + 1];
    }
    Num_escort_ships--;
    escort_gather_sort_merge();
    hud_gauge_popup_start(HUD_GAUGE_ESCORT, ESCORT_POPUP_MS);
}

void hud_escort_remove_ship(int objnum)
{
    if (escort_dogfight() || objnum < 0 || objnum >= MAX_OBJECTS || Num_escort_ships <= 0) {
        return;
    }
    for (int i = 0; i < Num_escort_ships; i++) {
        if (Escort_ships[i].obj_signature == obj_array[objnum].signature) {
            // The loop has to end here, because the removal has just rebuilt the list it was
            // walking.
            escort_remove_index(i, objnum);
            return;
        }
    }
}

// Acts as a toggle, with the visible list deciding the direction. A ship that is flagged but cut
// off by the maximum is not found below, so it takes the add path.
void hud_escort_add_or_remove(int objnum, int quiet)
{
    if (escort_dogfight() || objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[objnum];
    if (objp->type != OBJ_SHIP) {
        if (!quiet) {
            escort_play_refusal();
        }
        return;
    }
    for (int i = 0; i < Num_escort_ships; i++) {
        if (Escort_ships[i].obj_signature == objp->signature) {
            escort_remove_index(i, objnum);
            return;
        }
    }
    hud_escort_add_ship(objp, quiet);
}

void hud_escort_frame()
{
    if (escort_dogfight()) {
        for (int i = 0; i < Num_escort_ships;) {
            if (!escort_net_player(Escort_ships[i].np_id)) {
                escort_remove_index(i, -1);
            } else {
                i++;
            }
        }
        return;
    }
    // The index advances only past an entry that stays, since a removal puts another entry in the
    // same place. A dead or hidden ship fails escort_ship_listable too, so the gather inside the
    // removal cannot bring it back.
    for (int i = 0; i < Num_escort_ships;) {
        const int objnum = Escort_ships[i].objnum;
        const object *objp = objnum >= 0 && objnum < MAX_OBJECTS ? &obj_array[objnum] : nullptr;
        const ship *shipp = objp ? ship_of_object(objp) : nullptr;
        const bool gone = !objp || (objp->flags & OBJ_FLAG_SHOULD_BE_DEAD) ||
                          (shipp && (shipp->flags & SHIP_HIDDEN_FROM_SENSORS));
        if (gone) {
            escort_remove_index(i, objnum);
        } else {
            i++;
        }
    }
}

void hud_escort_ship_hit(object *objp, int quadrant)
{
    if (!objp || escort_dogfight() || quadrant < -1 || quadrant > 3) {
        return;
    }
    const int objnum = OBJ_INDEX(objp);
    for (int i = 0; i < Num_escort_ships; i++) {
        if (Escort_ships[i].objnum != objnum) {
            continue;
        }
        hud_gauge_popup_start(HUD_GAUGE_ESCORT, ESCORT_POPUP_MS);
        // The range check above protects this table lookup. Quadrants go through the display order
        // into slots 0 to 3, and -1 selects the hull slot. Row drawing here reads the hull slot
        // alone, so a shield hit pops the gauge up without making the name blink.
        const int slot = quadrant >= 0 ? Hud_shield_display_order[quadrant] : SHIELD_HIT_HULL;
        Escort_ships[i].hit.hit_timers[slot] = timestamp(ESCORT_HIT_MS);
    }
}

void hud_escort_target_next_entry()
{
    if (Num_escort_ships <= 0) {
        escort_play_refusal();
        return;
    }
    Escort_next_index++;
    // Wraps around, so three entries give 0, 1, 2, 0. The test also catches a list that has shrunk
    // below the remembered position since the last call.
    if (Escort_next_index < 0 || Escort_next_index >= Num_escort_ships) {
        Escort_next_index = 0;
    }
    const int objnum = Escort_ships[Escort_next_index].objnum;
    // Dogfight entries carry objnum -1 and end here, with the position already advanced but no
    // target set.
    if (!Player_ai || objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    ai_set_target(Player_ai, objnum);
    hud_restore_remembered_subsys(ship_of_object(&obj_array[objnum]));
}

int hud_escort_num_ships()
{
    return Num_escort_ships;
}

int hud_escort_ship_objnum(int index)
{
    if (index < 0 || index >= Num_escort_ships) {
        return -1;
    }
    const int objnum = Escort_ships[index].objnum;
    // Object numbers are reused, so a valid number alone does not prove that it is still the
    // listed ship. The signature comparison does.
    if (objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].signature != Escort_ships[index].obj_signature) {
        return -1;
    }
    return objnum;
}

void hud_escort_remove_net_player(short player_id)
{
    if (!game_is_multiplayer() || Num_escort_ships <= 0) {
        return;
    }
    for (int i = 0; i < Num_escort_ships; i++) {
        if (Escort_ships[i].np_id == player_id) {
            escort_remove_index(i, -1);
            return;
        }
    }
}

// Adds a missing player by rebuilding the whole list, which also brings the kill order up to date.
// Passing 0 leaves the gauge's visibility as it was.
void hud_escort_ensure_net_player(short player_id)
{
    if (!game_is_multiplayer()) {
        return;
    }
    for (int i = 0; i < Num_escort_ships; i++) {
        if (Escort_ships[i].np_id == player_id) {
            return;
        }
    }
    hud_escort_rebuild(0);
}

// ---------------------------------------------------------------- frames

void hud_escort_load_frames()
{
    // Loading is repeated only when the bitmap generation has changed. The generation is recorded
    // after a pass without failure, so a failed load is tried again at the next call.
    if (Escort_generation != bm_generation()) {
        const char *names[ESCORT_NUM_ANIMS] = {Current_hud_layout.images[HG_IMAGE_ESCORT_TOP],
                                               Current_hud_layout.images[HG_IMAGE_ESCORT_SHIP],
                                               Current_hud_layout.images[HG_IMAGE_ESCORT_LAST_SHIP]};
        bool failed = false;
        // Handles of an earlier bitmap table name other bitmaps now.
        for (int i = 0; i < ESCORT_NUM_ANIMS; i++) {
            Escort_anims[i] = {-1, 0};
        }
        for (int i = 0; i < ESCORT_NUM_ANIMS; i++) {
            // An empty name means the layout has no picture for this part. It keeps handle -1,
            // which drawing and page-in skip, and does not count as a failure.
            if (!names[i][0]) {
                continue;
            }
            int fps = 0;
            Escort_anims[i].first_frame = bm_load_animation(names[i], &Escort_anims[i].num_frames, &fps, 1, CF_TYPE_ANY);
            if (Escort_anims[i].first_frame < 0) {
                Escort_anims[i] = {-1, 0};
                Warning("Could not load in ani: %s\n", names[i]);
                failed = true;
                break;
            }
        }
        if (!failed) {
            Escort_generation = bm_generation();
            Escort_next_index = -1;
        }
    } else {
        Escort_next_index = -1;
    }
    // A negative layout value leaves the current maximum in place; zero is accepted and yields an
    // empty list.
    if (Hud_max_escort_ships >= 0) {
        Max_escort_ships = Hud_max_escort_ships;
    }
    Max_escort_ships = std::clamp(Max_escort_ships, 0, MAX_COMPLETE_ESCORT_LIST);
}

void hud_escort_page_in()
{
    for (const escort_anim &a : Escort_anims) {
        if (a.first_frame >= 0) {
            bm_page_in_alpha_bitmap(a.first_frame, a.num_frames);
        }
    }
}

// ---------------------------------------------------------------- drawing

static void escort_frame_draw(int anim, int x, int y)
{
    const int handle = Escort_anims[anim].first_frame;
    if (handle < 0 || !emp_gauge_visible()) {
        return;
    }
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

static void escort_text(int x, int y, const char *text)
{
    gr_screen.gf_string(x + (int)Hud_offset_x, y + (int)Hud_offset_y, text, true);
}

// A ship's name is scrambled under EMP as its row's own text item.
#define ESCORT_EMP_FIRST_NAME 6

// A ship row at (x, y).
static void escort_ship_row(int index, int x, int y)
{
    escort_info *e = &Escort_ships[index];
    if (e->objnum < 0 || e->objnum >= MAX_OBJECTS) {
        return;
    }
    const object *objp = &obj_array[e->objnum];
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    const int player_team = Player_ship ? Player_ship->team : 0;
    int bright = 0;
    // While the hull timer runs, each expiry of the flash timer flips one bit of bright_flags, and
    // that bit picks the bright team colour. Once the hull timer has passed, bright stays 0
    // whatever the bit holds.
    if (shipp && timestamp_is_set(e->hit.hit_timers[SHIELD_HIT_HULL]) &&
        !timestamp_passed(e->hit.hit_timers[SHIELD_HIT_HULL])) {
        if (!timestamp_is_set(e->hit.flash_timers[SHIELD_HIT_HULL]) ||
            timestamp_passed(e->hit.flash_timers[SHIELD_HIT_HULL])) {
            e->hit.flash_timers[SHIELD_HIT_HULL] = timestamp(ESCORT_BLINK_MS);
            e->hit.bright_flags ^= 1 << SHIELD_HIT_HULL;
        }
        bright = (e->hit.bright_flags >> SHIELD_HIT_HULL) & 1;
    }
    color *c = iff_get_color_by_team(shipp->team, player_team, bright);
    if (c) {
        gr_set_color_record(c);
    }
    const int *status = Current_hud_layout.coords[HG_ESCORT_SHIP_STATUS];
    const int *name_at = Current_hud_layout.coords[HG_ESCORT_SHIP_NAME];
    const int *hull_at = Current_hud_layout.coords[HG_ESCORT_SHIP_HULL];
    if ((shipp->flags & SHIP_DISABLED) || ship_subsys_type_disrupted(shipp, SUBSYSTEM_ENGINE)) {
        escort_text(x + status[0], y + status[1], XSTR("D", 284));
    }
    // Fitting and drawing use a local copy, so the ship's own name stays whole.
    char name[NAME_LENGTH];
    std::snprintf(name, sizeof(name), "%s", shipp->ship_name);
    gr_force_fit_string(name, NAME_LENGTH - 1, 100);
    // Each row needs its own text item number so that names are scrambled separately: row 2 uses
    // item 8.
    emp_hud_string(x + name_at[0] + (int)Hud_offset_x, y + name_at[1] + (int)Hud_offset_y,
                   ESCORT_EMP_FIRST_NAME + index, name);

    float hull = 0.0f;
    target_monitor_object_strength(objp, nullptr, &hull);
    int pct = (int)(hull * 100.0f + 0.5f);
    // Rounds to the nearest percent but shows 0 only for a hull that is really at zero. A strength
    // of 0.004 gives (int)0.9, which is 0, and is raised to 1.
    if (pct == 0 && hull > 0.0f) {
        pct = 1;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%d", pct);
    escort_text(x + hull_at[0] + (pct < 100 ? 2 : 0), y + hull_at[1], text);
}

// A dogfight row at (x, y).
static void escort_player_row(int index, int x, int y)
{
    const net_player *np = escort_net_player(Escort_ships[index].np_id);
    if (!np || !np->pilot) {
        return;
    }
    const int *name_at = Current_hud_layout.coords[HG_ESCORT_SHIP_NAME];
    const int *hull_at = Current_hud_layout.coords[HG_ESCORT_SHIP_HULL];
    char name[CALLSIGN_LEN + 1];
    std::snprintf(name, sizeof(name), "%s", np->pilot->callsign);
    gr_force_fit_string(name, CALLSIGN_LEN, 60);
    escort_text(x + name_at[0], y + name_at[1], name);
    const int kills = np->pilot->stats.mission_kill_count_valid;
    char text[32];
    const object *objp = np->objnum >= 0 && np->objnum < MAX_OBJECTS ? &obj_array[np->objnum] : nullptr;
    const ship *shipp = objp ? ship_of_object(objp) : nullptr;
    if (shipp) {
        // The division is guarded against a zero maximum, and the fraction is cut off rather than
        // rounded: 170 of 200 gives 85, 199 of 200 gives 99. A negative hull is shown as 0.
        int pct = shipp->ship_max_hull_strength > 0.0f
                      ? (int)(objp->hull_strength / shipp->ship_max_hull_strength * 100.0f)
                      : 0;
        std::snprintf(text, sizeof(text), "(%d%%) %d", std::max(pct, 0), kills);
    } else {
        std::snprintf(text, sizeof(text), "%d", kills);
    }
    // The text can hold both hull and kills, as in "(85%) 3", so it starts 40 pixels further left
    // than a ship's plain percentage.
    escort_text(x + hull_at[0] - 40, y + hull_at[1], text);
}

static void escort_row(int index, int x, int y)
{
    if (escort_dogfight()) {
        // Only the first three rows carry a player.
        if (index < 3) {
            escort_player_row(index, x, y);
        }
    } else {
        escort_ship_row(index, x, y);
    }
    // A ship row leaves its team colour set, so the gauge colour is restored before the next row's
    // frame is drawn.
    hud_gauge_set_color(HUD_GAUGE_ESCORT, -1);
}

void hud_escort_render()
{
    if (!Escort_show || Num_escort_ships <= 0) {
        return;
    }
    hud_gauge_set_color(HUD_GAUGE_ESCORT, -1);
    const int *top = Current_hud_layout.coords[HG_ESCORT_LIST];
    escort_frame_draw(ESCORT_ANIM_TOP, top[0] + (int)Hud_offset_x, top[1] + (int)Hud_offset_y);
    const int *header = Current_hud_layout.coords[HG_ESCORT_HEADER_TEXT];
    escort_text(header[0], header[1], Current_hud_layout.escort_header);

    const int *start = Current_hud_layout.coords[HG_ESCORT_LIST_START];
    const int *step = Current_hud_layout.coords[HG_ESCORT_SHIP_STEP];
    const int *last = Current_hud_layout.coords[HG_ESCORT_LAST_SHIP_STEP];
    int x = top[0] + start[0];
    int y = top[1] + start[1];
    const int n = Num_escort_ships;
    // Rows before the last use the ship frame and the normal step; the last row has its own frame
    // and its own step. With four entries they sit at start, start + step, start + 2 * step, and
    // start + 2 * step + last. A single entry skips the loop and takes the last-row frame at
    // start.
    for (int i = 0; i < n - 1; i++) {
        escort_frame_draw(ESCORT_ANIM_SHIP, x + (int)Hud_offset_x, y + (int)Hud_offset_y);
        escort_row(i, x, y);
        if (i < n - 2) {
            x += step[0];
            y += step[1];
        }
    }
    if (n > 1) {
        x += last[0];
        y += last[1];
    }
    escort_frame_draw(ESCORT_ANIM_LAST, x + (int)Hud_offset_x, y + (int)Hud_offset_y);
    escort_row(n - 1, x, y);
}
