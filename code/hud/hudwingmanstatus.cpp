// The wingman status gauge: slot states kept from the ship reports and a
// 200 ms hull refresh, drawn as a frame of up to five columns of dots.

#include "hud/hudwingmanstatus.h"
#include "hud/hudwingmanstatus_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/emp.h"

#include <cctype>
#include <cstring>

// Two sources write the shared Wingman_status table once hud_wingman_assign_ship has tied a ship
// to a wing and slot: direct reports of a slot's state, and a periodic pass over the ships in
// play. The gauge init has to run first, since it loads the images, clears the table and arms the
// refresh timer. Drawing counts the visible wings, sizes the frame to that count and places the
// wings in table order, packed against the right edge. Hit flashes run beside this in per-slot
// timers and phase bits, which advance only while the gauge is drawn.
wingman_status Wingman_status[HUD_WINGMAN_MAX_WINGS];

#define WINGMAN_RES 2
#define WINGMAN_ANIMS 5
#define WINGMAN_FLASH_COUNT (HUD_WINGMAN_MAX_WINGS * HUD_WINGMAN_MAX_SLOTS)

// Left piece (with the title), middle piece, right piece, dots (frame 0 a
// live ship, 1 a dead or departed one) and a fifth piece loaded and required.
static const char Wingman_status_filenames[WINGMAN_RES][WINGMAN_ANIMS][32] = {
    {"wingman1", "wingman2", "wingman3", "wingman4", "wingman5"},
    {"wingman1", "wingman2", "wingman3", "wingman4", "wingman5"},
};

// By number of wings shown, 1-5 (entry 0 unused).
static const int Wingman_left_pos[WINGMAN_RES][HUD_WINGMAN_MAX_WINGS + 1][2] = {
    {{0, 0}, {550, 144}, {550, 144}, {515, 144}, {480, 144}, {445, 144}},
    {{0, 0}, {932, 144}, {932, 144}, {897, 144}, {862, 144}, {827, 144}},
};
// Entries 2-4; entry n - 1 down to 2 are drawn for n wings.
static const int Wingman_middle_pos[WINGMAN_RES][HUD_WINGMAN_MAX_WINGS][2] = {
    {{0, 0}, {0, 0}, {586, 144}, {551, 144}, {516, 144}},
    {{0, 0}, {0, 0}, {968, 144}, {933, 144}, {898, 144}},
};
static const int Wingman_right_pos[WINGMAN_RES][2] = {{621, 144}, {1003, 144}};
static const int Wingman_dot_column_x[WINGMAN_RES] = {467, 849};
static const int Wingman_name_pos[WINGMAN_RES][2] = {{459, 185}, {841, 185}};
// The lone wing's diamond for slots 0-3.
static const int Wingman_single_dot_pos[WINGMAN_RES][4][2] = {
    {{589, 159}, {582, 167}, {596, 167}, {589, 175}},
    {{971, 159}, {964, 167}, {978, 167}, {971, 175}},
};
// Offsets of the six slots of a column from its x.
static const int Wingman_slot_offset[HUD_WINGMAN_MAX_SLOTS][2] = {{0, 159}, {-7, 167}, {7, 167},
                                                                  {0, 175}, {-11, 175}, {11, 175}};

static int Wingman_first_frame[WINGMAN_ANIMS] = {-1, -1, -1, -1, -1};
static int Wingman_frame_count[WINGMAN_ANIMS];
static int Wingman_anims_generation = -1;  // bitmap generation of the last full load

// Flash data is indexed by wing * HUD_WINGMAN_MAX_SLOTS + slot: with six slots per wing, wing 2
// slot 3 is entry 15.
static int Wingman_flash_end[WINGMAN_FLASH_COUNT];
static int Wingman_flash_next[WINGMAN_FLASH_COUNT];
// One phase bit per flash entry, set for bright. Five wings of six slots take 30 bits, which still
// fit an int; more wings or slots would need a wider type.
static int Wingman_flash_bits = 0;
// Stays zero until the gauge init stamps it, which keeps the refresh from running before a level
// is set up.
static int Wingman_refresh_timer = 0;

// Guards every table access by wing and slot, and also turns away ships whose slot was left at
// 255.
static bool wingman_valid(int wing, int slot)
{
    return wing >= 0 && wing < HUD_WINGMAN_MAX_WINGS && slot >= 0 && slot < HUD_WINGMAN_MAX_SLOTS;
}

// The result indexes the first dimension of the position tables; anything other than GR_1024 uses
// the GR_640 row.
static int wingman_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// ---------------------------------------------------------------- states

static void wingman_set_state(int wing, int slot, int state)
{
    // Leaves in_use alone: a wing becomes visible through the refresh, not through a state report.
    if (wingman_valid(wing, slot)) {
        Wingman_status[wing].slot_state[slot] = state;
    }
}

void hud_wingman_status_set_dead(int wing, int slot)
{
    wingman_set_state(wing, slot, HUD_WINGMAN_STATUS_DEAD);
}

void hud_wingman_status_set_departed(int wing, int slot)
{
    wingman_set_state(wing, slot, HUD_WINGMAN_STATUS_DEPARTED);
}

void hud_wingman_status_set_alive(int wing, int slot)
{
    wingman_set_state(wing, slot, HUD_WINGMAN_STATUS_ALIVE);
}

void hud_wingman_status_clear_slot(int wing, int slot)
{
    if (!wingman_valid(wing, slot)) {
        return;
    }
    wingman_status *ws = &Wingman_status[wing];
    ws->slot_state[slot] = HUD_WINGMAN_STATUS_NONE;
    // Recomputed from all slots, so the wing gives up its column as soon as its last slot is
    // emptied.
    ws->in_use = 0;
    for (int state : ws->slot_state) {
        if (state != HUD_WINGMAN_STATUS_NONE) {
            ws->in_use = 1;
        }
    }
}

void hud_wingman_status_flash_slot(int wing, int slot)
{
    if (wingman_valid(wing, slot)) {
        // Only the end time moves, so a hit during a running flash prolongs it without disturbing
        // the current phase.
        Wingman_flash_end[wing * HUD_WINGMAN_MAX_SLOTS + slot] = timestamp(HUD_WINGMAN_FLASH_MS);
    }
}

void hud_wingman_assign_ship(int shipnum)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->wingnum < 0 || shipp->wingnum >= MAX_WINGS) {
        return;
    }
    const wing_record *wingp = &Wings[shipp->wingnum];
    // The gauge row comes from the wing's name, not from its index in Wings; a wing whose name has
    // no row leaves the ship's fields as they were.
    const int gauge_wing = squad_wing_index_by_name(wingp->name);
    if (gauge_wing < 0 || gauge_wing >= HUD_WINGMAN_MAX_WINGS) {
        return;
    }
    shipp->wing_status_wing = (ubyte)gauge_wing;
    // 255 marks "no slot" and fails wingman_valid. It remains if the ship is not yet in the wing's
    // list, so the list must be filled before this call; the third ship listed gets slot 2.
    shipp->wing_status_pos = 255;
    const int count = wingp->present_count < MAX_SHIPS_PER_WING ? wingp->present_count : MAX_SHIPS_PER_WING;
    for (int i = 0; i < count; i++) {
        if (wingp->ships[i] == shipnum) {
            shipp->wing_status_pos = (ubyte)i;
            break;
        }
    }
}

void hud_wingman_status_refresh()
{
    if (!timestamp_is_set(Wingman_refresh_timer) || !timestamp_passed(Wingman_refresh_timer)) {
        return;
    }
    Wingman_refresh_timer = timestamp(HUD_WINGMAN_REFRESH_MS);
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        ship *shipp = ship_of_object(objp);
        // Ships never matched to a gauge wing and slot are passed over here.
        if (!shipp || !wingman_valid(shipp->wing_status_wing, shipp->wing_status_pos)) {
            continue;
        }
        wingman_status *ws = &Wingman_status[shipp->wing_status_wing];
        const int slot = shipp->wing_status_pos;
        ws->in_use = 1;
        // A departing ship keeps the state it has, so a reported departure is not turned back to
        // alive while the ship is still in the list.
        if (!(shipp->flags & (SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY))) {
            ws->slot_state[slot] = HUD_WINGMAN_STATUS_ALIVE;
        }
        ws->hull_fraction[slot] = obj_get_hull_fraction(objp);
        // Comes after the alive assignment so that it wins: a ship with no hull left is dead even
        // while departing. Slots of ships no longer listed are not visited and keep their last
        // state.
        if (ws->hull_fraction[slot] <= 0.0f) {
            ws->slot_state[slot] = HUD_WINGMAN_STATUS_DEAD;
        }
    }
}

// ---------------------------------------------------------------- level

void hud_wingman_gauge_init()
{
    // Once per run (per bitmap generation).
    if (Wingman_anims_generation != bm_generation()) {
        const int res = wingman_res();
        // Handles of an earlier bitmap table name other bitmaps now: a piece
        // not read in this one is not drawn.
        for (int i = 0; i < WINGMAN_ANIMS; i++) {
            Wingman_first_frame[i] = -1;
            Wingman_frame_count[i] = 0;
        }
        for (int i = 0; i < WINGMAN_ANIMS; i++) {
            int fps = 0;
            Wingman_frame_count[i] = 0;
            Wingman_first_frame[i] =
                bm_load_animation(Wingman_status_filenames[res][i], &Wingman_frame_count[i], &fps, 1, CF_TYPE_ANY);
            if (Wingman_first_frame[i] < 0) {
                Warning("Error loading Wingman_status_filenames[gr_screen.res][i]'\n");
                return;
            }
        }
        // Recorded only after all five pieces loaded, so a failed load is tried again at the next
        // init.
        Wingman_anims_generation = bm_generation();
    }
    for (int i = 0; i < WINGMAN_FLASH_COUNT; i++) {
        Wingman_flash_next[i] = timestamp(0);
        Wingman_flash_end[i] = timestamp(0);
    }
    Wingman_flash_bits = 0;
    Wingman_refresh_timer = timestamp(0);
    for (wingman_status &ws : Wingman_status) {
        ws.hidden = 0;
        ws.in_use = 0;
        for (int &state : ws.slot_state) {
            state = HUD_WINGMAN_STATUS_NONE;
        }
    }
    // In a team game the local player sees only one of the first two wings: team 0 hides wing 1
    // and team 1 hides wing 0. Other teams hide neither.
    if (game_is_multiplayer() && (Mission_info.game_type & MISSION_TYPE_MULTI_TEAMS) && local_net_player) {
        if (local_net_player->team == 0) {
            Wingman_status[1].hidden = 1;
        } else if (local_net_player->team == 1) {
            Wingman_status[0].hidden = 1;
        }
    }
    // Must follow the clearing above, which would otherwise wipe the states it fills in; the timer
    // was stamped just before so that this call is already due.
    hud_wingman_status_refresh();
}

void hud_wingman_gauge_page_in()
{
    // Needs the init to have run, as pieces without a handle are skipped.
    for (int i = 0; i < WINGMAN_ANIMS; i++) {
        if (Wingman_first_frame[i] >= 0) {
            bm_page_in_alpha_bitmap(Wingman_first_frame[i], Wingman_frame_count[i]);
        }
    }
}

// ---------------------------------------------------------------- drawing

bool hud_wingman_dot_position(int shown, int column, int slot, int *x, int *y)
{
    // On failure x and y are left unset, so callers must test the result. The column is checked
    // even for a lone wing, whose position does not use it.
    if (slot < 0 || slot >= HUD_WINGMAN_MAX_SLOTS || column < 0 || column >= HUD_WINGMAN_MAX_WINGS) {
        return false;
    }
    const int res = wingman_res();
    if (shown == 1) {
        // The lone wing's diamond holds four; the fifth and sixth ships take
        // the lower outer places a column would give them.
        if (slot < 4) {
            *x = Wingman_single_dot_pos[res][slot][0];
            *y = Wingman_single_dot_pos[res][slot][1];
        } else {
            *x = Wingman_single_dot_pos[res][0][0] + Wingman_slot_offset[slot][0];
            *y = Wingman_slot_offset[slot][1];
        }
        return true;
    }
    *x = Wingman_dot_column_x[res] + 35 * column + Wingman_slot_offset[slot][0];
    *y = Wingman_slot_offset[slot][1];
    return true;
}

// One frame of a piece at (x, y), with the gauge's EMP effects.
static void wingman_draw_piece(int anim, int frame, int x, int y)
{
    // A frame at or past the loaded count would address a bitmap outside this animation.
    if (Wingman_first_frame[anim] < 0 || frame >= Wingman_frame_count[anim] || !emp_gauge_visible()) {
        return;
    }
    // Shifts only the local copies, so each piece is shaken on its own and the layout tables stay
    // intact.
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(Wingman_first_frame[anim] + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

// Whether a slot is in the bright phase of its hit flash.
static bool wingman_slot_bright(int wing, int slot)
{
    const int i = wing * HUD_WINGMAN_MAX_SLOTS + slot;
    const int end = Wingman_flash_end[i];
    if (end != 0 && timestamp_passed(end)) {
        return false;
    }
    // The first draw after a hit usually finds this time long past and toggles at once. The bit is
    // not cleared when a flash ends, so the next flash starts in the phase opposite to the last
    // one shown.
    if (timestamp_is_set(Wingman_flash_next[i]) && timestamp_passed(Wingman_flash_next[i])) {
        Wingman_flash_next[i] = timestamp(HUD_WINGMAN_REFRESH_MS);
        Wingman_flash_bits ^= 1 << i;
    }
    return (Wingman_flash_bits & (1 << i)) != 0;
}

static void wingman_draw_wing(int wing, int position, int shown)
{
    if (Wingman_first_frame[3] < 0 || Wingman_first_frame[4] < 0) {
        return;
    }
    // Packs the wings against the right edge: with three shown, positions 0 to 2 become columns 2
    // to 4, at x 537, 572 and 607 in the smaller layout.
    const int column = position - shown + HUD_WINGMAN_MAX_WINGS;
    const wingman_status *ws = &Wingman_status[wing];
    for (int slot = 0; slot < HUD_WINGMAN_MAX_SLOTS; slot++) {
        const bool bright = wingman_slot_bright(wing, slot);
        int frame;
        switch (ws->slot_state[slot]) {
        case HUD_WINGMAN_STATUS_ALIVE:
            frame = 0;
            // Exactly half hull already counts as damaged and is drawn red.
            if (ws->hull_fraction[slot] <= 0.5f) {
                gr_set_color_record(bright ? &alpha_color_bright_red : &alpha_color_red);
            } else {
                hud_gauge_set_color(HUD_GAUGE_WINGMEN_STATUS, bright ? -3 : -1);
            }
            break;
        case HUD_WINGMAN_STATUS_DEPARTED:
            frame = 1;
            hud_gauge_set_color(HUD_GAUGE_WINGMEN_STATUS, bright ? -3 : -1);
            break;
        case HUD_WINGMAN_STATUS_DEAD:
            frame = 1;
            // The flash phase is ignored here, so a dead ship's dot stays steady.
            gr_set_color_record(&alpha_color_red);
            break;
        // Continues the slot loop, so an empty slot draws no dot but still keeps its place in the
        // column.
        default: continue;
        }
        int x, y;
        if (hud_wingman_dot_position(shown, column, slot, &x, &y)) {
            wingman_draw_piece(3, frame, x, y);
        }
    }

    // The label: the wing name's first three letters in lower case, centred.
    char label[4] = {};
    const char *name = Squadron_wing_names[wing];
    // Stops early for names shorter than three letters; the zeroed fourth character always ends
    // the string.
    for (int i = 0; i < 3 && name[i]; i++) {
        label[i] = (char)tolower((unsigned char)name[i]);
    }
    const int res = wingman_res();
    int ax, ay;
    if (shown == 1) {
        ax = Wingman_single_dot_pos[res][0][0] + 4;
        ay = Wingman_single_dot_pos[res][0][1] + 26;
    } else {
        // Centres the label 4 pixels right of the column's x, as for the lone wing: column 4 gives
        // 459 + 140 + 12 = 611 against a dot x of 607.
        ax = Wingman_name_pos[res][0] + 35 * column + 12;
        ay = Wingman_name_pos[res][1];
    }
    int w = 0;
    gr_get_string_size(&w, nullptr, label);
    hud_gauge_set_color(HUD_GAUGE_WINGMEN_STATUS, -4);
    // Half the width is rounded up: a 15-pixel label starts 8 pixels left of the centre.
    gr_screen.gf_string(ax - (int)((float)w * 0.5f + 0.5f), ay, label, true);
}

void hud_wingman_gauge_draw()
{
    int shown = 0;
    for (const wingman_status &ws : Wingman_status) {
        if (ws.in_use > 0 && !ws.hidden) {
            shown++;
        }
    }
    if (shown == 0) {
        return;
    }
    if (shown == 1) {
        int ships = 0;
        for (const wingman_status &ws : Wingman_status) {
            if (ws.in_use > 0) {
                for (int state : ws.slot_state) {
                    ships += state != HUD_WINGMAN_STATUS_NONE ? 1 : 0;
                }
            }
        }
        // With a single column, at least two slots must hold a state for the gauge to appear; dead
        // and departed ships count towards the two.
        if (ships < 2) {
            return;
        }
    }
    const int res = wingman_res();
    hud_gauge_set_color(HUD_GAUGE_WINGMEN_STATUS, -4);
    wingman_draw_piece(0, 0, Wingman_left_pos[res][shown][0], Wingman_left_pos[res][shown][1]);
    gr_screen.gf_string(Wingman_left_pos[res][shown][0] + 2, Wingman_left_pos[res][shown][1] + 2,
                        XSTR("wingmen", 352), true);
    // One and two wings need no middle piece, as the left and right pieces cover two columns. Four
    // wings draw entries 3 and 2, at x 551 and 586 in the smaller layout.
    for (int i = shown - 1; i >= 2; i--) {
        wingman_draw_piece(1, 0, Wingman_middle_pos[res][i][0], Wingman_middle_pos[res][i][1]);
    }
    wingman_draw_piece(2, 0, Wingman_right_pos[res][0], Wingman_right_pos[res][1]);

    int position = 0;
    for (int wing = 0; wing < HUD_WINGMAN_MAX_WINGS; wing++) {
        // Has to select the same wings as the count at the top: position must stay below shown, or
        // the column would run past the last one and its dots would be rejected. Hidden wings
        // leave no gap.
        if (Wingman_status[wing].in_use > 0 && Wingman_status[wing].hidden != 1) {
            wingman_draw_wing(wing, position++, shown);
        }
    }
}
