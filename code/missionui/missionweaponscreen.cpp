// The weapon loadout screen: the two weapon lists, the bank boxes around the
// overhead view of the selected slot's ship, weapons carried by drag and drop
// through the loadout rules, the weapon icons, the shown weapon's animation
// or turning model and its typed description.

#include "missionui/missionweaponchoice.h"
#include "missionui/missionweaponchoice_internal.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hudbrackets.h"
#include "io/key.h"
#include "lighting/lighting.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "menuui/snazzyui.h"
#include "menuui/techmenu.h"
#include "missionui/missionshipchoice.h"
#include "model/model.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multiteamselect.h"
#include "network/multiui.h"
#include "osapi/osapi.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ui/ui.h"
#include "weapon/weapon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Set by weapon_select_init from whether the "b" background loads. It decides the mask names and
// whether the Apply button exists, so wl_create_buttons and weapon_select_do_frame must both count
// buttons by it.
int Wl_wide_layout = 0;
// The hot values hold for one frame: weapon_select_do_frame resets them to -1 after reading the
// mouse region, then sets the one that matches. wl_draw_icon compares them with the row or bank it
// is given.
int Wl_hot_row = -1;
int Wl_hot_bank = -1;
// Screen state: 1 when the wide layout ("b" background) is in use; the list
// row (0-7), bank and wing slot under the mouse and the bank a carried
// weapon would go to (-1 none); the region under the mouse when the left
// button last went down; the mouse at pick-up and the carried icon's offset
// from it (interface pixels).
static int Wl_hot_slot = -1;
// Set by wl_bank_region_step while a dragged weapon of the fitting kind is over a bank of the
// ship. bank_marked then draws lines to that bank instead of to the banks holding the shown
// weapon.
static int Wl_target_bank = -1;
static int Wl_pressed_region = -1;
// The mouse position stored by start_carry. mouse_away compares against it to tell a plain click
// from a drag, and it keeps its value after the carry ends, which wl_bank_region_step relies on.
static int Wl_pickup_x = 0, Wl_pickup_y = 0;
// Added to the mouse position when the carried icon is drawn, so the icon keeps the place under
// the pointer at which it was grabbed.
static int Wl_carry_offset_x = 0, Wl_carry_offset_y = 0;

// Static storage starts at zero, and 0 passes the ">= 0" handle tests, so wl_overhead_cache_reset
// has to run before the overhead view is drawn or the screen is closed.
wl_overhead_entry Wl_overhead_cache[LOADOUT_SHIP_POOL_SIZE];
// Set to -1 by each weapon_select_init, which makes the next render_overhead_view choose the
// drawing mode again and keeps the ship-change sound quiet for the first ship.
int Wl_overhead_class = -1;
int Wl_overhead_mode = -1;
// The class drawn last (-1 after init) and how it is drawn: 0 the overhead
// bitmap, 1 the model from straight above, 2 the model turning, -1 undecided.
static float Wl_overhead_angle = 0.0f;

// Compared with Wl_shown_weapon at the end of each frame; a difference makes wl_start_weapon_anim
// switch the display. Code that wants the display restarted therefore only has to set this to -1,
// as stop_weapon_anim does.
int Wl_anim_weapon = -1;
// The weapon shown on the right: the class whose animation instance is
// current (-1 none), the turning model's angle, and the description rows
// (0-1 the title, 2-6 the description; 49 characters each) with the typing
// clock in seconds.
static float Wl_weapon_model_angle = 0.0f;
char Wl_desc_rows[WL_DESC_ROWS][WL_DESC_ROW_LEN];
// Counts up to WL_DESC_TYPE_SECONDS in wl_draw_description, which then sets Wl_desc_done and draws
// whole rows from there on. wl_format_description puts both back to the start.
float Wl_desc_elapsed = 0.0f;
int Wl_desc_done = 0;

namespace {

// First index of the layout tables below: 0 for the small layout, 1 for GR_1024, as returned by
// wl_res.
#define WL_NUM_RES 2
// Screen id of the weapon animation among the interface animations.
#define WL_ANIM_SCREEN_ID 3
// The animation repeats from this frame after its first run.
#define WL_ANIM_LOOP_FRAME 51
// Net player state while on this screen.
#define WL_NETPLAYER_STATE 6
// The description is typed in over this time, 50 characters per row.
#define WL_DESC_TYPE_SECONDS 1.5f
// A carried weapon the ship may not take is refused once dragged this far.
#define WL_REFUSE_DRAG_PIXELS 3

// Render flags: the turning model and the overhead model; the model icons.
#define WL_MODEL_FLAGS (MRF_NO_NEBULA_FOG | MRF_AUTO_CENTRE | MRF_LOCK_DETAIL)
#define WL_ICON_MODEL_FLAGS (MRF_NO_NEBULA_FOG | MRF_UNLIT | MRF_LOCK_DETAIL)

const float WL_PI = 3.14159265f;
const float WL_TWO_PI = 2.0f * WL_PI;

// The entries must stay in WL_BUTTON_ order, since the index of a pressed button is passed
// straight to wl_button_pressed. Apply has to stay last: without the wide layout the loops stop
// one entry short to leave it out.
ui_button_info Wl_buttons[WL_NUM_RES][WL_NUM_BUTTONS] = {
    {
        ui_button_info("WLB_27", 24, 276, -1, -1, 27),
        ui_button_info("WLB_26", 24, 125, -1, -1, 26),
        ui_button_info("WLB_09", 24, 454, -1, -1, 9),
        ui_button_info("WLB_08", 24, 303, -1, -1, 8),
        ui_button_info("ssb_39", 571, 347, -1, -1, 39),
        ui_button_info("ssb_39", 0, 0, -1, -1, 99),
        ui_button_info("TSB_34", 603, 374, -1, -1, 34),
        ui_button_info("WLB_40", 0, 90, -1, -1, 40),
    },
    {
        ui_button_info("2_WLB_27", 39, 442, -1, -1, 27),
        ui_button_info("2_WLB_26", 39, 200, -1, -1, 26),
        ui_button_info("2_WLB_09", 39, 727, -1, -1, 9),
        ui_button_info("2_WLB_08", 39, 485, -1, -1, 8),
        ui_button_info("2_ssb_39", 913, 556, -1, -1, 39),
        ui_button_info("2_ssb_39", 0, 0, -1, -1, 99),
        ui_button_info("2_TSB_34", 966, 599, -1, -1, 34),
        ui_button_info("2_WLB_40", 0, 138, -1, -1, 40),
    },
};

const int Wl_reset_label[WL_NUM_RES][2] = {{580, 337}, {938, 546}};
const int Wl_lock_label[WL_NUM_RES][2] = {{602, 364}, {964, 584}};

// Top-left corner of each bank box, primaries 0-2 in the left column and secondaries 3-6 in the
// right one. draw_bank_lines also starts its lines from these positions.
const int Wl_bank_pos[WL_NUM_RES][MAX_SHIP_WEAPONS][2] = {
    {{106, 127}, {106, 158}, {106, 189}, {322, 127}, {322, 158}, {322, 189}, {322, 220}},
    {{170, 203}, {170, 246}, {170, 290}, {552, 203}, {552, 246}, {552, 290}, {552, 333}},
};
// Entries 0-3 are the primary list rows and 4-7 the secondary rows, the same numbering as
// list_class and Wl_hot_row.
const int Wl_row_pos[WL_NUM_RES][2 * WL_VISIBLE_ROWS][2] = {
    {{27, 152}, {27, 182}, {27, 212}, {27, 242}, {36, 331}, {36, 361}, {36, 391}, {36, 421}},
    {{59, 251}, {59, 299}, {59, 347}, {59, 395}, {59, 538}, {59, 586}, {59, 634}, {59, 682}},
};

// The weapon display: [res][single, multi] top-left positions.
const int Wl_anim_pos[WL_NUM_RES][2][2] = {{{408, 82}, {408, 143}}, {{648, 128}, {648, 226}}};
// Width and height of the area in which a weapon without an animation is shown as a turning model.
const int Wl_anim_size[WL_NUM_RES][2] = {{202, 185}, {332, 304}};
const int Wl_title_pos[WL_NUM_RES][2][2] = {{{408, 75}, {408, 136}}, {{648, 118}, {648, 216}}};
const int Wl_desc_pos[WL_NUM_RES][2][2] = {{{408, 247}, {408, 308}}, {{648, 395}, {648, 493}}};
// Widest title, in pixels, that stays on one row; wl_format_description looks for a split point
// beyond it.
const int Wl_title_wrap[WL_NUM_RES] = {200, 320};

// The overhead view: area top-left and size, and the ship name.
const int Wl_overhead_area[WL_NUM_RES][4] = {{91, 117, 291, 226}, {156, 183, 467, 362}};
const int Wl_ship_name_pos[WL_NUM_RES][2] = {{85, 106}, {136, 170}};

UI_WINDOW Wl_ui_window;
int Wl_background_bitmap = -1;
int Wl_mask_bitmap = -1;
// Points into the locked mask bitmap, so it is valid from the bm_lock in weapon_select_init until
// weapon_select_close unlocks it. It is null when the lock fails.
const ubyte *Wl_mask_data = nullptr;
int Wl_mask_w = -1, Wl_mask_h = -1;
// When this is -1, wl_draw_banks marks the banks with corner brackets instead.
int Wl_weapon_slot_bitmap = -1;
snazzy_region Wl_regions[WL_NUM_REGIONS];

color Wl_grey, Wl_white;

int wl_res()
{
    return (gr_screen.res == GR_1024) ? 1 : 0;
}

// Picks the second index of the display positions, which sit lower on the multiplayer screen: the
// small layout's animation starts at y 82 in single player and 143 in multiplayer.
int wl_multi_index()
{
    return game_is_multiplayer() ? 1 : 0;
}

void init_colors()
{
    gr_init_color(&Wl_grey, 105, 105, 105);
    gr_init_color(&Wl_white, 255, 255, 255);
}

// False for an invalid class, so callers may pass -1; the range check has to come before the table
// access.
bool is_laser(int w)
{
    return loadout_weapon_class_ok(w) && Weapon_classes[w].render_type == WEAPON_RENDER_LASER;
}

// Also false for an invalid class. Used where a carried weapon is matched against the kind of a
// bank.
bool is_secondary(int w)
{
    return loadout_weapon_class_ok(w) && Weapon_classes[w].subtype == WEAPON_SUBTYPE_SECONDARY;
}

// Common guard for icon access: null while Wl_icons is unset or when w is outside the pool size,
// -1 included. Callers must test the result before using it.
weapon_icon *icon_of(int w)
{
    if (!Wl_icons || w < 0 || w >= LOADOUT_WEAPON_POOL_SIZE) {
        return nullptr;
    }
    return &Wl_icons[w];
}

// Returns -1 when no valid slot is selected or the slots are not set up; an empty slot also gives
// a negative class, so callers treat both alike.
int selected_class()
{
    if (!loadout_slot_ok(Wl_selected_slot) || !Cur_wing_slots) {
        return -1;
    }
    return Cur_wing_slots[Wl_selected_slot].ship_class;
}

// Ends a carry without moving weapons. Whatever must still happen to the carried weapon has to be
// done before this, because the class, bank and slot it came from are lost here.
void clear_carry()
{
    Wl_carried_class = -1;
    Wl_carried_from_bank = -1;
    Wl_carried_from_slot = -1;
}

// A shift of one pixel on either axis counts as moved. Clicks and drags are told apart by this
// alone, while the refusal of a weapon waits for WL_REFUSE_DRAG_PIXELS.
bool mouse_away()
{
    return ui_mouse.x != Wl_pickup_x || ui_mouse.y != Wl_pickup_y;
}

// The list entry of display row `row` (0-3 primary, 4-7 secondary), -1 none.
int list_class(int row)
{
    if (row >= 0 && row < WL_VISIBLE_ROWS) {
        // The row is relative to the scroll position: with Wl_primary_top at 2, row 1 is list
        // entry 3. Rows past the end of a short list give -1.
        const int i = Wl_primary_top + row;
        return (i >= 0 && i < Wl_primary_count) ? Wl_primary_list[i] : -1;
    }
    if (row >= WL_VISIBLE_ROWS && row < 2 * WL_VISIBLE_ROWS) {
        // Secondary rows start at 4, which is taken off again: with Wl_secondary_top at 2, row 5
        // is list entry 2 + 5 - 4 = 3.
        const int i = Wl_secondary_top + row - WL_VISIBLE_ROWS;
        return (i >= 0 && i < Wl_secondary_count) ? Wl_secondary_list[i] : -1;
    }
    return -1;
}

// The marks depend on the class in the selected slot, so this must run whenever another slot is
// selected. With no class selected sc is -1 and wl_ship_may_carry returns 0, which marks each
// weapon as not allowed.
void refresh_allowed_for_selected()
{
    if (!Wl_icons) {
        return;
    }
    const int sc = selected_class();
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        Wl_icons[w].allowed = wl_ship_may_carry(sc, w);
    }
}

// A slot can be locked by the ship screen's rules or, in multiplayer, be disabled by team select.
// Picking up from a bank tests the first condition alone; dropping needs both to be clear.
bool slot_locked_for_drop(int slot)
{
    if (ss_slot_locked(slot)) {
        return true;
    }
    return game_is_multiplayer() && teamselect_slot_disabled(slot, -1);
}

// Begins a carry from a list row (from_bank and from_slot -1) or from a bank. Nothing leaves the
// pool or the bank here; weapons move when wl_drop_on_bank or wl_drop_on_list sends the request.
void start_carry(int w, int from_bank, int from_slot, int icon_x, int icon_y)
{
    Wl_carried_class = w;
    Wl_carried_from_bank = from_bank;
    Wl_carried_from_slot = from_slot;
    Wl_pickup_x = ui_mouse.x;
    Wl_pickup_y = ui_mouse.y;
    // The hidden capture button holds the mouse for the length of the drag.
    Wl_buttons[wl_res()][WL_BUTTON_CAPTURE].button.capture_mouse();
    common_flash_button_init();
    // For an icon at (27, 152) grabbed with the mouse at (40, 160) the offset is (-13, -8); with
    // the mouse at (100, 200) the icon is drawn at (87, 192).
    Wl_carry_offset_x = icon_x - ui_mouse.x;
    Wl_carry_offset_y = icon_y - ui_mouse.y;
}

// Does nothing unless the current animation has a playing instance, so it can be called each frame
// with the state wanted, as the frame does for the help overlay.
void pause_weapon_anim(bool pause)
{
    weapon_icon *icon = icon_of(Wl_anim_weapon);
    if (!icon || !icon->instance || !anim_playing(icon->instance)) {
        return;
    }
    if (pause) {
        anim_pause(icon->instance);
    } else {
        anim_unpause(icon->instance);
    }
}

void stop_weapon_anim()
{
    weapon_icon *icon = icon_of(Wl_anim_weapon);
    if (icon && icon->instance) {
        // An instance that no longer plays is just forgotten; anim_release_instance is kept for
        // one that still does.
        if (anim_playing(icon->instance)) {
            anim_release_instance(icon->instance);
        }
        icon->instance = nullptr;
    }
    // With no weapon current, the next frame sees a difference from Wl_shown_weapon and starts the
    // display and the description anew.
    Wl_anim_weapon = -1;
}

// Shows the refusal of a weapon the selected ship may not carry and drops
// it back.
void refuse_carried()
{
    char ship_name[NAME_LENGTH];
    const int sc = selected_class();
    // Copied first because the German translation rewrites the name in place and must not touch
    // the class table.
    SAFE_STRCPY(ship_name, loadout_ship_class_ok(sc) ? Ship_classes[sc].name : "");
    if (Lcl_current_lang == LCL_GERMAN) {
        lcl_translate_ship_class_name(ship_name, (int)sizeof(ship_name));
    }
    char weapon_name[32];
    wl_weapon_display_name(Wl_carried_class, weapon_name, sizeof(weapon_name));
    char text[160];
    snprintf(text, sizeof(text), XSTR("A %s is unable to carry %s weaponry", 633), ship_name, weapon_name);
    pause_weapon_anim(true);
    // The finished text goes through "%s" so that a percent sign in a ship or weapon name is not
    // read as a format. The animation is paused around the popup.
    popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", text);
    pause_weapon_anim(false);
    // Must come last: it clears the carry record, from which the weapon name above was taken. A
    // weapon that came from a bank goes back to the pool, one from the list simply stops being
    // carried.
    wl_drop_on_list();
}

// Corner brackets, an icon's model or its centred name in colour `colour`.
void draw_frameless_icon(int w, int x, int y, int colour)
{
    const weapon_icon *icon = icon_of(w);
    if (!icon) {
        return;
    }
    if (colour >= 0 && colour < NUM_ICON_COLORS) {
        gr_set_color_record(&Common_icon_colors[colour]);
    }
    // Fallback for weapons without icon frames. Brackets are drawn in each case; inside them comes
    // the model, else the still bitmap, else the class name.
    hud_draw_corner_brackets(x, y, x + WL_ICON_W, y + WL_ICON_H, 1);
    if (icon->model >= 0) {
        common_render_model_icon(icon->model, WL_ICON_MODEL_FLAGS, 0.4f, x, y, WL_ICON_W, WL_ICON_H, nullptr, 1);
        gr_screen.gf_reset_clip();
    } else if (icon->still_bitmap >= 0) {
        gr_screen.gf_set_clip(x, y, WL_ICON_W, WL_ICON_H, true);
        common_draw_bitmap_at(icon->still_bitmap, 0, 0);
        gr_screen.gf_reset_clip();
    } else if (loadout_weapon_class_ok(w)) {
        int tw = 0, th = 0;
        gr_get_string_size(&tw, &th, Weapon_classes[w].name);
        // Centred by halving the spare room: a name 40 pixels wide starts 8 pixels into the
        // 56-pixel icon. A name wider than the icon spills out equally on both sides.
        gr_screen.gf_string(x + (WL_ICON_W - tw) / 2, y + (WL_ICON_H - th) / 2, Weapon_classes[w].name, true);
    }
}

void draw_carried_icon()
{
    const int w = Wl_carried_class;
    const weapon_icon *icon = icon_of(w);
    if (!icon) {
        return;
    }
    // An allowed weapon follows the mouse. One that is not allowed is not drawn at all, and is
    // refused below once it has been dragged far enough.
    if (icon->allowed) {
        const int x = ui_mouse.x + Wl_carry_offset_x;
        const int y = ui_mouse.y + Wl_carry_offset_y;
        if (icon->frames[2] >= 0) {
            common_draw_bitmap_at(icon->frames[2], x, y);
        } else {
            draw_frameless_icon(w, x, y, 2);
        }
        const int bank = Wl_carried_from_bank;
        // wl_draw_banks leaves out the bank being carried from, count included. Until the mouse
        // moves, the count is drawn here at its usual place, so that a mere press on a secondary
        // bank does not make it vanish.
        if (bank >= MAX_LOADOUT_PRIMARY_BANKS && bank < MAX_SHIP_WEAPONS && !mouse_away() && Cur_wing_slots
            && loadout_slot_ok(Wl_carried_from_slot)) {
            const int *p = Wl_bank_pos[wl_res()][bank];
            wl_draw_count(Cur_wing_slots[Wl_carried_from_slot].weapon_count[bank], p[0], p[1]);
        }
        return;
    }
    // Either axis is enough: a shift of (2, 2) does nothing yet, (3, 0) brings up the refusal.
    // This opens a popup in the middle of drawing and ends the carry.
    if (abs(ui_mouse.x - Wl_pickup_x) >= WL_REFUSE_DRAG_PIXELS || abs(ui_mouse.y - Wl_pickup_y) >= WL_REFUSE_DRAG_PIXELS) {
        refuse_carried();
    }
}

// Restarts the weapon animation from its loop frame once it has run out;
// without an animation the shown weapon's model turns.
void weapon_display_step()
{
    const int res = wl_res();
    const int mp = wl_multi_index();
    weapon_icon *shown = icon_of(Wl_shown_weapon);
    // This branch needs the display to have been started for the shown weapon already;
    // wl_start_weapon_anim does that at the end of the frame in which the choice changed.
    if (Wl_anim_weapon >= 0 && Wl_anim_weapon == Wl_shown_weapon && shown && shown->animation) {
        anim_instance *inst = shown->instance;
        // Still running, so leave it alone. The restart below comes when the instance has stopped
        // or has reached its last frame.
        if (inst && anim_playing(inst) && inst->frame_num < inst->stop_at) {
            return;
        }
        // An instance waiting on its last frame still counts as playing. It has to be released
        // before shown->instance is overwritten, or its handle would be lost.
        if (inst && anim_playing(inst)) {
            anim_release_instance(inst);
        }
        anim_play_struct aps;
        anim_play_init(&aps, shown->animation, Wl_anim_pos[res][mp][0], Wl_anim_pos[res][mp][1]);
        aps.screen_id = WL_ANIM_SCREEN_ID;
        aps.skip_frames = 0;
        // A run shorter than the loop frame repeats its last frame.
        aps.start_at = std::min(WL_ANIM_LOOP_FRAME, std::max(shown->animation->total_frames - 1, 0));
        // The first run, started by wl_start_weapon_anim, plays from the beginning. With 80 frames
        // the repeats run from frame 51; with 30 frames min(51, 29) starts them at frame 29.
        shown->instance = anim_play(&aps);
        return;
    }
    if (shown && shown->model >= 0) {
        // The angle is passed by address and carried over from frame to frame, which keeps the
        // model turning smoothly.
        common_render_rotating_model(shown->model, Wl_anim_pos[res][mp][0], Wl_anim_pos[res][mp][1],
                                     Wl_anim_size[res][0], Wl_anim_size[res][1], &Wl_weapon_model_angle, nullptr,
                                     0.65f, 5.2f, WL_MODEL_FLAGS, 1);
        gr_screen.gf_reset_clip();
    }
}

// Releases one team's icon data; with_anims_only the frames and models stay.
void release_icons(weapon_icon *icons)
{
    if (!icons) {
        return;
    }
    // Each handle is reset to -1 or null once released, so a second call on the same records finds
    // nothing to release and the icons can be loaded again later.
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        weapon_icon &icon = icons[w];
        for (int &f : icon.frames) {
            if (f >= 0) {
                bm_release(f);
            }
            f = -1;
        }
        if (icon.still_bitmap >= 0) {
            bm_release(icon.still_bitmap);
            icon.still_bitmap = -1;
        }
        if (icon.model >= 0) {
            model_unload(icon.model);
            icon.model = -1;
        }
        // The instance plays from the animation, so it must go before anim_free below.
        if (icon.instance) {
            if (anim_playing(icon.instance)) {
                anim_release_instance(icon.instance);
            }
            icon.instance = nullptr;
        }
        if (icon.animation) {
            anim_free(icon.animation);
            icon.animation = nullptr;
        }
    }
}

// With false, bitmaps and models are left untouched and animations alone are dropped;
// wl_release_unopened uses that form because the view that loads the others has not been drawn.
void release_overhead(bool bitmaps_and_models)
{
    for (wl_overhead_entry &e : Wl_overhead_cache) {
        if (bitmaps_and_models) {
            if (e.bitmap >= 0) {
                bm_release(e.bitmap);
            }
            e.bitmap = -1;
            if (e.model >= 0) {
                model_unload(e.model);
            }
            e.model = -1;
        }
        // Same order as for the icons: the instance first, then the animation it plays.
        if (e.instance && anim_playing(e.instance)) {
            anim_release_instance(e.instance);
        }
        e.instance = nullptr;
        if (e.animation) {
            anim_free(e.animation);
        }
        e.animation = nullptr;
    }
}

void add_regions()
{
    // Values in the mask bitmap that weapon_select_do_frame compares with the WL_FIRST_ ranges.
    // Their order is free, but there must be exactly WL_NUM_REGIONS of them, as the loop reads
    // that many.
    static const int values[WL_NUM_REGIONS] = {0,  1,  2,  5,  6,  7,  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                               25, 28, 29, 30, 31, 10, 11, 12, 13, 32, 33, 34, 35, 36, 37, 38};
    for (int i = 0; i < WL_NUM_REGIONS; i++) {
        snazzy_menu_add_region(&Wl_regions[i], "", values[i], 0, -1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Init, close

void wl_overhead_cache_reset()
{
    // Overwrites the handles without releasing them, so anything still loaded must have been
    // released before.
    for (wl_overhead_entry &e : Wl_overhead_cache) {
        e.bitmap = -1;
        e.model = -1;
        e.animation = nullptr;
        e.instance = nullptr;
    }
}

void wl_create_buttons()
{
    const int res = wl_res();
    ui_button_info *set = Wl_buttons[res];
    // Apply has the highest index, so stopping one short leaves it out when the background has no
    // place for it.
    const int count = Wl_wide_layout ? WL_NUM_BUTTONS : WL_NUM_BUTTONS - 1;
    for (int i = 0; i < count; i++) {
        ui_button_info &b = set[i];
        b.button.create(&Wl_ui_window, "", b.x, b.y, 60, 30, 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name, 3, 1);
        b.button.link_hotspot(b.hotspot);
    }
    // Lock and Reset exclude each other: single player gets Reset, multiplayer gets Lock.
    if (!game_is_multiplayer()) {
        set[WL_BUTTON_LOCK].button.hide();
        set[WL_BUTTON_LOCK].button.disable();
    } else {
        set[WL_BUTTON_RESET].button.hide();
        set[WL_BUTTON_RESET].button.disable();
        const int flags = local_net_player ? local_net_player->flags : 0;
        // In a team game the captain may lock; otherwise the host may. Others see the button but
        // cannot press it, and a missing local player counts as having neither right.
        if (netgame.type_flags & NG_TYPE_TEAM) {
            if (!(flags & NPF_TEAM_CAPTAIN)) {
                set[WL_BUTTON_LOCK].button.disable();
            }
        } else if (!(flags & NPF_HOST)) {
            set[WL_BUTTON_LOCK].button.disable();
        }
    }
    Wl_ui_window.add_xstr(XSTR("Reset", 1337), 1337, Wl_reset_label[res][0], Wl_reset_label[res][1],
                          &set[WL_BUTTON_RESET].button, 0, -1);
    Wl_ui_window.add_xstr(XSTR("Lock", 1270), 1270, Wl_lock_label[res][0], Wl_lock_label[res][1],
                          &set[WL_BUTTON_LOCK].button, 0, -1);
    // This button is there for its mouse capture during a drag; start_carry uses it although it is
    // neither visible nor clickable.
    set[WL_BUTTON_CAPTURE].button.hide();
    set[WL_BUTTON_CAPTURE].button.disable();
}

void weapon_select_init()
{
    common_set_interface_palette("WeaponPalette");
    common_flash_button_init();
    init_colors();
    if (game_is_multiplayer() && local_net_player) {
        local_net_player->state = WL_NETPLAYER_STATE;
    }
    ss_stop_ship_anim();
    // Resets Wl_anim_weapon even when the screen is already open, so the shown weapon's animation
    // and description start over on each entry.
    stop_weapon_anim();

    common_set_active_window(&Wl_ui_window);
    Common_current_screen = COMMON_WEAPON_SCREEN;
    Wl_overhead_class = -1;

    // A slot must be chosen before the allowed marks are worked out, since they describe what the
    // selected slot's class may carry.
    if (Wl_selected_slot < 0 || selected_class() < 0) {
        wl_select_default_slot();
    }
    if (selected_class() >= 0) {
        refresh_allowed_for_selected();
    }
    help_overlay_set_state(HELP_WEAPON, 0);

    // The screen is still open from an earlier visit: bitmaps, mask and window are kept until
    // weapon_select_close, so just the shared buttons and the selection are renewed.
    if (Wl_inited) {
        wl_choose_shown_weapon();
        common_buttons_load_bitmaps();
        common_reset_buttons();
        wl_select_default_slot();
        return;
    }

    common_select_init();
    // The group's set-up starts on the briefing; this screen is the one
    // showing when it is entered first.
    Common_current_screen = Common_next_screen = COMMON_WEAPON_SCREEN;
    const int res = wl_res();
    const char *prefix = res ? "2_" : "";
    const bool multi = game_is_multiplayer();
    char name[64];
    snprintf(name, sizeof(name), "%s%s", prefix, multi ? "WeaponLoadoutMultib" : "WeaponLoadoutb");
    Wl_background_bitmap = bm_load(name);
    // The wide background is tried first and its presence alone selects the layout; the plain one
    // is the fallback. Mask names and button count follow from this choice.
    Wl_wide_layout = Wl_background_bitmap >= 0 ? 1 : 0;
    if (!Wl_wide_layout) {
        snprintf(name, sizeof(name), "%s%s", prefix, multi ? "WeaponLoadoutMulti" : "WeaponLoadout");
        Wl_background_bitmap = bm_load(name);
    }

    snprintf(name, sizeof(name), "%s%s", prefix, Wl_wide_layout ? "weaponloadout-mb" : "weaponloadout-m");
    Wl_mask_bitmap = bm_load(name);
    // Wl_inited is still 0 on this path, which is how weapon_select_do_frame knows that it must
    // not go on.
    if (Wl_mask_bitmap < 0) {
        Error(res ? "Could not load in '2_weaponloadout-m'!" : "Could not load in 'weaponloadout-m'!");
        return;
    }
    // The lock is held for as long as the screen is open, because snazzy_menu_do reads the mask
    // data each frame.
    bitmap *locked = bm_lock(Wl_mask_bitmap, 8, BMP_AABITMAP);
    Wl_mask_data = locked ? (const ubyte *)locked->data : nullptr;
    bm_get_info(Wl_mask_bitmap, &Wl_mask_w, &Wl_mask_h);
    help_overlay_load(HELP_WEAPON);
    add_regions();

    Wl_ui_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    // The window's button mask has a multiplayer version, while the region mask loaded above is
    // the same in both modes.
    if (multi) {
        snprintf(name, sizeof(name), "%s%s", prefix, Wl_wide_layout ? "weaponloadoutmulti-mb" : "weaponloadoutmulti-m");
    } else {
        snprintf(name, sizeof(name), "%s%s", prefix, Wl_wide_layout ? "weaponloadout-mb" : "weaponloadout-m");
    }
    Wl_ui_window.set_mask_bmap(name);
    common_buttons_init(&Wl_ui_window);
    wl_create_buttons();
    // From here on weapon_select_close is responsible for the resources; wl_release_unopened does
    // nothing while this is set.
    Wl_inited = 1;
    wl_select_default_slot();
    Wl_weapon_slot_bitmap = bm_load(res ? "2_weapon_slot" : "weapon_slot");
}

void weapon_select_close()
{
    // Has to come before release_icons, which frees the animation this instance is playing. It
    // also sets Wl_anim_weapon to -1 for the next opening.
    stop_weapon_anim();
    // Unlock while the bitmap handle is still valid; the release follows below. Wl_mask_data is
    // cleared so that nothing reads the mask after that.
    if (Wl_mask_bitmap >= 0 && Wl_mask_data) {
        bm_unlock(Wl_mask_bitmap);
    }
    Wl_mask_data = nullptr;
    Wl_ui_window.destroy();
    help_overlay_unload(HELP_WEAPON);
    if (Wl_mask_bitmap >= 0) {
        bm_release(Wl_mask_bitmap);
    }
    Wl_mask_bitmap = -1;
    if (Wl_background_bitmap >= 0) {
        bm_release(Wl_background_bitmap);
    }
    Wl_background_bitmap = -1;
    release_icons(Wl_icons);
    release_overhead(true);
    // Without a shown weapon, the next opening can choose one that suits the loadout in force
    // then.
    Wl_shown_weapon = -1;
    Wl_inited = 0;
    if (Wl_weapon_slot_bitmap >= 0) {
        bm_release(Wl_weapon_slot_bitmap);
    }
    Wl_weapon_slot_bitmap = -1;
    clear_carry();
}

// Counterpart of weapon_select_close for icons loaded while the screen itself stayed closed. The
// test on Wl_inited keeps it from releasing data that the open screen is using.
void wl_release_unopened()
{
    if (Wl_inited) {
        return;
    }
    release_icons(Wl_icons);
    release_overhead(false);
}

// ---------------------------------------------------------------------------
// Buttons and carrying

void wl_button_pressed(int index)
{
    switch (index) {
    case WL_BUTTON_PRIMARY_DOWN:
    case WL_BUTTON_PRIMARY_UP:
    case WL_BUTTON_SECONDARY_DOWN:
    case WL_BUTTON_SECONDARY_UP: {
        const bool primary = index == WL_BUTTON_PRIMARY_DOWN || index == WL_BUTTON_PRIMARY_UP;
        const bool down = index == WL_BUTTON_PRIMARY_DOWN || index == WL_BUTTON_SECONDARY_DOWN;
        int *top = primary ? &Wl_primary_top : &Wl_secondary_top;
        const int count = primary ? Wl_primary_count : Wl_secondary_count;
        // The scroll functions change *top themselves and report whether it moved; at either end
        // of the list the refusal sound is played instead.
        const int moved = down ? common_scroll_down(top, count, WL_VISIBLE_ROWS)
                               : common_scroll_up(top, count, WL_VISIBLE_ROWS);
        gamesnd_play_interface_sound(moved ? WL_SOUND_SCROLLED : WL_SOUND_REFUSED);
        break;
    }
    case WL_BUTTON_RESET:
        wl_reset_loadout();
        break;
    case WL_BUTTON_LOCK:
        teamselect_lock_pressed();
        // Pressing Lock need not lock the team, so the button is disabled only after the team's
        // state has been asked for.
        if (teamselect_local_team_locked()) {
            Wl_buttons[wl_res()][WL_BUTTON_LOCK].button.disable();
        }
        break;
    case WL_BUTTON_APPLY:
        wl_apply_to_wing();
        break;
    default:
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "Button %d is not yet implemented", index);
        break;
    }
}

void wl_pick_from_list(int row)
{
    // Observers may look at the weapons, but a list weapon cannot be carried by them.
    if (game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_OBSERVER)) {
        return;
    }
    // The frame calls this repeatedly while the button is held on a row; a carry in progress must
    // not be restarted, or its pick-up point would follow the mouse.
    if (Wl_carried_class >= 0 || !Cur_weapon_pool) {
        return;
    }
    const int w = list_class(row);
    // An empty pool entry stays in the list but cannot be picked up. The test on w also covers
    // rows past the list's end, so row is a valid index for the position below.
    if (w < 0 || w >= LOADOUT_WEAPON_POOL_SIZE || Cur_weapon_pool[w] <= 0) {
        return;
    }
    const int *p = Wl_row_pos[wl_res()][row];
    start_carry(w, -1, -1, p[0], p[1]);
}

void wl_pick_from_bank(int bank)
{
    // An existing carry is left alone, as in wl_pick_from_list. A locked slot gives nothing up, so
    // no weapon can be dragged out of it.
    if (!loadout_slot_ok(Wl_selected_slot) || !Cur_wing_slots || Wl_carried_class >= 0 || ss_slot_locked(Wl_selected_slot)) {
        return;
    }
    if (bank < 0 || bank >= MAX_SHIP_WEAPONS) {
        return;
    }
    const loadout_slot &s = Cur_wing_slots[Wl_selected_slot];
    const int w = s.weapon_class[bank];
    // An empty bank, whether its class is -1 or its count is 0, has nothing to carry.
    if (w < 0 || s.weapon_count[bank] <= 0) {
        return;
    }
    const int *p = Wl_bank_pos[wl_res()][bank];
    start_carry(w, bank, Wl_selected_slot, p[0], p[1]);
    // Matches names whose first four letters are "fury" in any case. This must follow start_carry,
    // which sets the offset that is shifted here.
    if (s.weapon_count[bank] >= 100 && loadout_weapon_class_ok(w) && !strncasecmp(Weapon_classes[w].name, "fury", 4)) {
        Wl_carry_offset_x += 3;
    }
}

int wl_drop_on_bank(int bank)
{
    // Returning 0 here keeps the carry. The frame then calls wl_drop_on_list, which sends weapons
    // taken from a bank back to the pool.
    if (!loadout_slot_ok(Wl_selected_slot) || !Cur_wing_slots || slot_locked_for_drop(Wl_selected_slot)) {
        return 0;
    }
    // A negative count marks a bank the slot does not have; 0 is an empty bank and accepts a drop.
    if (bank < 0 || bank >= MAX_SHIP_WEAPONS || Cur_wing_slots[Wl_selected_slot].weapon_count[bank] < 0) {
        return 0;
    }
    // A click without movement ends the carry here. Otherwise wl_drop_on_list, called later in the
    // same frame, would empty the bank that was merely clicked.
    if (!mouse_away()) {
        clear_carry();
        return 0;
    }
    // A weapon the ship may not carry never reaches a bank, even when it is
    // let go in the frame it was first moved.
    const weapon_icon *icon = icon_of(Wl_carried_class);
    if (icon && !icon->allowed) {
        refuse_carried();
        return 0;
    }
    // The request's result is not looked at: a client gets 0 and waits for the server, and a move
    // that changed nothing still used up the release. The caller clears the carry on 1.
    wl_request_move(Wl_carried_from_bank, Wl_carried_class, bank, -1, Wl_selected_slot, -1, false);
    return 1;
}

void wl_drop_on_list()
{
    // Called in each frame without the mouse button down, so it must be harmless when nothing is
    // carried.
    if (Wl_carried_class >= 0) {
        // A list weapon was not taken out of the pool when picked up, so there is nothing to give
        // back, just the sound if it was really dragged.
        if (Wl_carried_from_bank < 0) {
            if (mouse_away()) {
                gamesnd_play_interface_sound(WL_SOUND_RETURNED);
            }
        } else if (Wl_carried_from_bank < MAX_SHIP_WEAPONS && loadout_slot_ok(Wl_carried_from_slot)) {
            // Uses the slot stored at pick-up and not Wl_selected_slot, so the weapons leave the
            // bank they were taken from.
            wl_request_move(Wl_carried_from_bank, -1, -1, Wl_carried_class, Wl_carried_from_slot, -1, false);
        }
    }
    clear_carry();
}

int wl_bank_region_step(int bank)
{
    // For a locked slot not even the highlight is set, and a carried weapon is left for
    // wl_drop_on_list.
    if (!loadout_slot_ok(Wl_selected_slot) || ss_slot_locked(Wl_selected_slot)) {
        return 0;
    }
    Wl_hot_bank = bank;
    int result = 0;
    if (!Common_mouse_down) {
        const bool was_carried = Wl_carried_class >= 0;
        if (was_carried && wl_drop_on_bank(bank) == 1) {
            clear_carry();
        }
        // The carry ended in this call and the mouse had moved, by a move or by a refusal. A plain
        // click also ends the carry but gives 0, so the frame can still treat it as choosing the
        // weapon to show.
        if (was_carried && Wl_carried_class < 0 && mouse_away()) {
            result = 1;
        }
    } else if (Wl_pressed_region == WL_FIRST_BANK_REGION + bank) {
        wl_pick_from_bank(bank);
    }
    if (Wl_carried_class >= 0 && mouse_away() && Cur_wing_slots) {
        const bool secondary_bank = bank >= MAX_LOADOUT_PRIMARY_BANKS;
        // Primary weapons go with banks 0-2 and secondaries with 3-6: a secondary over bank 4
        // compares true with true and marks it, over bank 1 true with false and does not.
        if (is_secondary(Wl_carried_class) == secondary_bank
            && Cur_wing_slots[Wl_selected_slot].weapon_count[bank] >= 0) {
            Wl_target_bank = bank;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// The frame

void weapon_select_do_frame(float frametime)
{
    if (!Wl_inited) {
        weapon_select_init();
        // Opening failed for want of the region mask; nothing below may run without it.
        if (!Wl_inited) {
            return;
        }
    }
    const int res = wl_res();
    // The region menu reads the mouse module directly: bring in this
    // frame's input first, so that it sees the same press or release as the
    // window's input step below.
    os_poll();
    int action = SNAZZY_ACTION_NONE;
    int region = snazzy_menu_do(Wl_mask_data, Wl_mask_w, Wl_mask_h, WL_NUM_REGIONS, Wl_regions, &action, 0, nullptr);
    // Cleared after the region is read and before it is evaluated, so a highlight disappears as
    // soon as the mouse leaves its region.
    Wl_hot_slot = Wl_hot_row = Wl_target_bank = Wl_hot_bank = -1;

    const int key = common_select_do(frametime);
    // The weapon animation stands still while the help overlay is up and goes on once it is
    // closed.
    pause_weapon_anim(help_overlay_active(HELP_WEAPON) != 0);
    common_check_keys(key);

    if (Common_mouse_down) {
        Wl_pressed_region = region;
    }

    if (region >= WL_FIRST_SECONDARY_ROW_REGION && region < WL_FIRST_SECONDARY_ROW_REGION + WL_VISIBLE_ROWS) {
        Wl_hot_row = region - WL_FIRST_SECONDARY_ROW_REGION + WL_VISIBLE_ROWS;
        if (Wl_pressed_region == region && Common_mouse_down) {
            wl_pick_from_list(Wl_hot_row);
        }
    } else if (region >= WL_FIRST_PRIMARY_ROW_REGION && region < WL_FIRST_PRIMARY_ROW_REGION + WL_VISIBLE_ROWS) {
        Wl_hot_row = region - WL_FIRST_PRIMARY_ROW_REGION;
        if (Wl_pressed_region == region && Common_mouse_down) {
            wl_pick_from_list(Wl_hot_row);
        }
    } else if (region >= WL_FIRST_SLOT_REGION && region < WL_FIRST_SLOT_REGION + MAX_WSS_SLOTS) {
        Wl_hot_slot = region - WL_FIRST_SLOT_REGION;
    } else if (region >= WL_FIRST_BANK_REGION && region < WL_FIRST_BANK_REGION + MAX_SHIP_WEAPONS) {
        if (wl_bank_region_step(region - WL_FIRST_BANK_REGION) == 1) {
            // The release was used by the drop. Without this the same click could also pass as a
            // choice further down and change the shown weapon.
            region = -1;
        }
    }

    // Must follow the bank step, which gets the first chance at the release. Whatever is still
    // carried here was let go elsewhere or could not be placed.
    if (!Common_mouse_down) {
        wl_drop_on_list();
    }

    common_check_buttons();
    ui_button_info *set = Wl_buttons[res];
    const int button_count = Wl_wide_layout ? WL_NUM_BUTTONS : WL_NUM_BUTTONS - 1;
    for (int i = 0; i < button_count; i++) {
        if (set[i].button.pressed()) {
            wl_button_pressed(i);
        }
    }

    // Choices are handled after the drops, so Wl_carried_class shows whether this release still
    // belongs to a drag.
    if (region >= 0 && action == SNAZZY_ACTION_CHOSEN) {
        const bool secondary_row =
            region >= WL_FIRST_SECONDARY_ROW_REGION && region < WL_FIRST_SECONDARY_ROW_REGION + WL_VISIBLE_ROWS;
        const bool primary_row =
            region >= WL_FIRST_PRIMARY_ROW_REGION && region < WL_FIRST_PRIMARY_ROW_REGION + WL_VISIBLE_ROWS;
        if ((secondary_row || primary_row) && Wl_carried_class < 0 && Wl_pressed_region == region) {
            const int row = secondary_row ? region - WL_FIRST_SECONDARY_ROW_REGION + WL_VISIBLE_ROWS
                                          : region - WL_FIRST_PRIMARY_ROW_REGION;
            const int w = list_class(row);
            if (w >= 0) {
                Wl_shown_weapon = w;
                wl_pick_from_list(row);
            }
        } else if (region >= WL_FIRST_SLOT_REGION && region < WL_FIRST_SLOT_REGION + MAX_WSS_SLOTS) {
            const int slot = region - WL_FIRST_SLOT_REGION;
            // Empty slots cannot be selected; the overhead view and the allowed marks need a ship
            // class.
            if (Ship_select_num_wings >= 1 && Cur_wing_slots && Cur_wing_slots[slot].ship_class >= 0) {
                Wl_selected_slot = slot;
                // Keeps the "not allowed" icons in step with the newly selected ship.
                refresh_allowed_for_selected();
            }
        } else if (region >= WL_FIRST_BANK_REGION && region < WL_FIRST_BANK_REGION + MAX_SHIP_WEAPONS) {
            const int bank = region - WL_FIRST_BANK_REGION;
            if (loadout_slot_ok(Wl_selected_slot) && Cur_wing_slots && Wl_carried_class < 0 && Wl_pressed_region == region) {
                const loadout_slot &s = Cur_wing_slots[Wl_selected_slot];
                // An empty bank leaves the shown weapon as it is.
                if (s.weapon_class[bank] >= 0 && s.weapon_count[bank] >= 1) {
                    Wl_shown_weapon = s.weapon_class[bank];
                }
            }
        }
    }

    gr_screen.gf_reset_clip();
    common_draw_bitmap_at(Wl_background_bitmap, 0, 0);
    anim_render_all(0, frametime);
    anim_render_all(ON_SHIP_SELECT, frametime);

    // Comes before the anim_render_all call for WL_ANIM_SCREEN_ID below, so a restarted animation
    // is drawn in the same frame and leaves no gap.
    weapon_display_step();

    Wl_ui_window.draw();
    common_redraw_pressed_buttons();
    for (int i = 0; i < button_count; i++) {
        if (set[i].button.button_down()) {
            set[i].button.draw_forced(2);
        }
    }
    if (Cur_weapon_pool) {
        for (int row = 0; row < 2 * WL_VISIBLE_ROWS; row++) {
            const int w = list_class(row);
            if (w < 0) {
                continue;
            }
            const int *p = Wl_row_pos[res][row];
            // The weapon's own class is also the selected_test, so a list entry appears selected
            // exactly when it is the shown weapon.
            wl_draw_icon(w, p[0], p[1], Cur_weapon_pool[w], true, row, -1, w);
        }
    }
    anim_render_all(WL_ANIM_SCREEN_ID, frametime);
    // Forgets instances that have ended, so that release_overhead does not meet a stale pointer.
    for (wl_overhead_entry &e : Wl_overhead_cache) {
        if (e.instance && !anim_playing(e.instance)) {
            e.instance = nullptr;
        }
    }
    render_overhead_view(frametime);
    wl_draw_banks(Wl_selected_slot);
    for (int w = 0; w < MAX_WING_BLOCKS; w++) {
        ss_draw_wing(w, Wl_hot_slot, Wl_selected_slot, -1);
    }
    common_draw_screen_button();

    // Drawn pressed after the normal button pass, so the locked state stays visible although the
    // button is disabled.
    if (game_is_multiplayer() && teamselect_local_team_locked()) {
        set[WL_BUTTON_LOCK].button.draw_forced(2);
    }

    // Drawn after the lists, banks and wings so that the dragged icon lies on top of them.
    if (Wl_carried_class >= 0) {
        draw_carried_icon();
    }

    // The switch to a newly chosen weapon happens here, before the description is drawn, so the
    // new text starts typing in this frame.
    if (Wl_shown_weapon != Wl_anim_weapon) {
        wl_start_weapon_anim(Wl_shown_weapon);
    }
    wl_draw_description(frametime);

    common_loadout_draw_end(COMMON_WEAPON_SCREEN, HELP_WEAPON, 1);
    gr_flip();

    // Left until the frame has been drawn and flipped, after the last use of the screen's data in
    // this function.
    common_loadout_take_commit();
}

// ---------------------------------------------------------------------------
// Overhead view and bank boxes

namespace {

int load_overhead_model(int sc)
{
    const ship_class_info &sip = Ship_classes[sc];
    if (!sip.model_file[0]) {
        // Without a model file the caller gets the same -1 as for a failed load.
        return -1;
    }
    const int model = model_load(sip.model_file, sip.subsystem_count, sip.subsystems, 1);
    if (model >= 0) {
        model_page_in_textures(model, sc);
    }
    return model;
}

void choose_overhead_mode(int sc)
{
    wl_overhead_entry &e = Wl_overhead_cache[sc];
    const ship_class_info &sip = Ship_classes[sc];
    Wl_overhead_mode = -1;
    // The model is used when the command line asks for it or when the class names no overhead
    // image. If it cannot be loaded, the image is tried next.
    if (Cmdline_ship_choice_3d || !sip.ship_overhead[0]) {
        if (e.model < 0) {
            e.model = load_overhead_model(sc);
        }
        if (e.model >= 0) {
            Wl_overhead_mode = Cmdline_ship_choice_3d ? 2 : 1;
        }
    }
    if (Wl_overhead_mode >= 0) {
        return;
    }
    // Already loaded on an earlier visit to this class; the cache keeps it until the screen
    // closes.
    if (e.bitmap >= 0) {
        Wl_overhead_mode = 0;
        return;
    }
    char name[NAME_LENGTH + 4];
    snprintf(name, sizeof(name), "%s%s", wl_res() ? "2_" : "", sip.ship_overhead);
    int frames = 0;
    // The image may be an animation or a single bitmap, so both loaders are tried in turn.
    int handle = bm_load_animation(name, &frames, nullptr, 0, CF_TYPE_ANY);
    if (handle < 0) {
        handle = bm_load(name);
    }
    if (handle < 0) {
        Warning("Unable to load overhead image for ship '%s', generating one instead", sip.name);
        // The model has not necessarily been loaded at this point; render_overhead_view does that
        // when it finds e.model negative.
        Wl_overhead_mode = 1;
        return;
    }
    e.bitmap = handle;
    Wl_overhead_mode = 0;
}

// Lines from bank box `bank` to the firing points of one model bank.
void draw_bank_lines(int bank, const model_fire_bank &fb, const matrix &orient)
{
    const int res = wl_res();
    const int bx = Wl_bank_pos[res][bank][0], by = Wl_bank_pos[res][bank][1];
    const int ax = Wl_overhead_area[res][0], ay = Wl_overhead_area[res][1];
    const bool primary = bank < MAX_LOADOUT_PRIMARY_BANKS;
    gr_set_color_record(&Common_icon_colors[2]);
    // Lines start 50 pixels from the box on the side facing the ship: for a primary bx + 56 + 50,
    // for a secondary bx - 50. In the small layout bank 0 starts at x 212 and bank 3 at x 272,
    // both 12 pixels down, at half the box height.
    const int start_x = primary ? bx + 106 : bx - 50;
    gr_screen.gf_circle(start_x, by + 12, 10, true);
    for (int i = 0; i < fb.slot_count && i < MAX_MODEL_BANK_SLOTS; i++) {
        vec3d world;
        // The firing point is in model space: it is first turned by the ship's orientation, then
        // put through the current view. The 3D frame opened by render_overhead_view must therefore
        // still be open.
        vec3d_unrotate(&world, &fb.points[i], &orient);
        vertex v{};
        r3d_rotate_vertex(&v, &world);
        r3d_project_vertex(&v);
        float sx = v.sx, sy = v.sy;
        // The projection gives canvas pixels; the lines are drawn in
        // interface pixels.
        gr_unsize_screen_posf(&sx, &sy);
        // The projected position is relative to the overhead area, so the area's top-left corner
        // is added to get a screen position.
        const int g = ax + (int)sx, h = ay + (int)sy;
        // Set anew for each firing point because gr_resize_screen_pos changes both values in
        // place.
        int cx, cy = by + 12;
        if (primary) {
            gr_screen.gf_line(start_x, by + 12, g - 4, by + 12, true);
            cx = g - 5;
        } else {
            gr_screen.gf_line(start_x, by + 12, g + 4, by + 12, true);
            cx = g;
        }
        // gf_curve takes no scaling flag as gf_line and gf_circle do here, so its position is
        // converted by hand.
        gr_resize_screen_pos(&cx, &cy);
        gr_screen.gf_curve(cx, cy, 5, primary ? 1 : 0);
        // Starts 5 pixels below the horizontal line, the size passed to gf_curve, so the corner
        // piece joins the two lines.
        gr_screen.gf_line(g, by + 17, g, h, true);
        gr_screen.gf_circle(g, h, 10, true);
    }
}

// While a carried weapon is over a fitting bank, that bank alone is marked. Otherwise it is each
// bank holding the shown weapon: with it in banks 0 and 1 both get lines, but hovering over bank 2
// leaves lines to 2 only.
bool bank_marked(int bank, int slot_class_in_bank)
{
    return (slot_class_in_bank >= 0 && slot_class_in_bank == Wl_shown_weapon && Wl_target_bank < 0)
           || bank == Wl_target_bank;
}

void draw_ship_name()
{
    if (!loadout_slot_ok(Wl_selected_slot)) {
        return;
    }
    char name[NAME_LENGTH];
    ss_slot_display_name(Wl_selected_slot / MAX_WING_SLOTS, Wl_selected_slot % MAX_WING_SLOTS, name,
                         (int)sizeof(name));
    init_colors();
    gr_set_color_record(&Wl_grey);
    const int res = wl_res();
    gr_screen.gf_string(Wl_ship_name_pos[res][0], Wl_ship_name_pos[res][1], name, true);
}

}  // namespace

void render_overhead_view(float frametime)
{
    if (Wl_selected_slot == -1 || !loadout_slot_ok(Wl_selected_slot) || !Cur_wing_slots) {
        return;
    }
    const int sc = Cur_wing_slots[Wl_selected_slot].ship_class;
    if (!loadout_ship_class_ok(sc)) {
        Warning("ivalid ship class (%d) passed for render_overhead_view", sc);
        return;
    }
    if (sc != Wl_overhead_class) {
        // Silent for the first ship after the screen is entered, when the last class is -1.
        if (Wl_overhead_class != -1) {
            gamesnd_play_interface_sound(WL_SOUND_RETURNED);
        }
        Wl_overhead_class = sc;
        choose_overhead_mode(sc);
    }
    const int res = wl_res();
    const int *area = Wl_overhead_area[res];
    wl_overhead_entry &e = Wl_overhead_cache[sc];
    if (Wl_overhead_mode == 0) {
        common_draw_bitmap_at(e.bitmap, area[0], area[1]);
        draw_ship_name();
        return;
    }
    // Happens when the overhead image failed to load and the mode was set to the model without
    // loading one. If this fails too, the name is all that is drawn.
    if (e.model < 0) {
        e.model = load_overhead_model(sc);
    }
    if (e.model < 0) {
        draw_ship_name();
        return;
    }
    const ship_class_info &sip = Ship_classes[sc];
    matrix orient;
    if (Cmdline_ship_choice_3d) {
        // One full turn takes techroom_ship_turn_period seconds, whatever the frame rate: with a
        // period of 10 s, a 0.1 s frame adds a hundredth of a turn, about 0.063 radians.
        Wl_overhead_angle += frametime * WL_TWO_PI / techroom_ship_turn_period(sip.flags);
        while (Wl_overhead_angle > WL_TWO_PI) {
            Wl_overhead_angle -= WL_TWO_PI;
        }
        const angles view = {-0.6f, 0.0f, 0.0f};
        matrix_from_angles(&orient, &view);
        const angles turn = {0.0f, 0.0f, Wl_overhead_angle};
        // The fixed tilt is set first and the turn applied to it, so the ship spins about its own
        // axis while the viewing angle stays the same.
        matrix_rotate_by_angles(&orient, &turn);
    } else {
        // A quarter turn in radians, which shows the ship from straight above.
        const angles view = {-1.570795f, 0.0f, 0.0f};
        matrix_from_angles(&orient, &view);
    }

    gr_screen.gf_set_clip(area[0], area[1], area[2], area[3], true);
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&sip.closeup_position, &r3d_eye_matrix, sip.closeup_zoom * 1.3f);
    model_set_locked_detail_level(0);
    if (!Cmdline_nohtl) {
        // These graphics functions are optional pointers, so each is tested. The matching end
        // calls come below in reverse order, after the bank lines.
        if (gr_screen.gf_set_projection) {
            gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, gr_view_near, gr_view_far);
        }
        if (gr_screen.gf_set_view) {
            gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
        }
    }
    light_reset();
    const vec3d light_dir = {0.5f, 2.0f, -2.0f};
    light_add_directional(&light_dir, 0.65f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    light_rotate_all();
    model_reset_instance(e.model);
    model_render(e.model, &orient, &vmd_zero_vector, WL_MODEL_FLAGS, -1, -1, 0);
    // The clip area is lifted before the lines are drawn, because they begin near the bank boxes,
    // outside the area of the ship.
    gr_screen.gf_reset_clip();

    // Only the banks with boxes get lines: guns 0-2, missiles 0-3.
    const loaded_model *pm = model_get_polymodel(e.model);
    const loadout_slot &slot = Cur_wing_slots[Wl_selected_slot];
    if (pm) {
        // Limited both by what the model has and by the number of boxes; a model with five gun
        // banks gets lines for the first three at most.
        for (int i = 0; i < pm->gun_bank_count && i < MAX_LOADOUT_PRIMARY_BANKS && pm->gun_banks; i++) {
            if (bank_marked(i, slot.weapon_class[i])) {
                draw_bank_lines(i, pm->gun_banks[i], orient);
            }
        }
        for (int k = 0; k < pm->missile_bank_count && k < MAX_SHIP_WEAPONS - MAX_LOADOUT_PRIMARY_BANKS
                        && pm->missile_banks;
             k++) {
            const int bank = MAX_LOADOUT_PRIMARY_BANKS + k;
            if (bank_marked(bank, slot.weapon_class[bank])) {
                draw_bank_lines(bank, pm->missile_banks[k], orient);
            }
        }
    }
    // Closes the view and projection set above and must test the same switch, so that begin and
    // end stay paired.
    if (!Cmdline_nohtl) {
        if (gr_screen.gf_end_view) {
            gr_screen.gf_end_view();
        }
        if (gr_screen.gf_end_projection) {
            gr_screen.gf_end_projection();
        }
    }
    r3d_end_frame(__FILE__, __LINE__);
    draw_ship_name();
}

void wl_draw_banks(int slot)
{
    if (slot == -1 || !loadout_slot_ok(slot) || !Cur_wing_slots) {
        return;
    }
    const loadout_slot &s = Cur_wing_slots[slot];
    const int sc = s.ship_class;
    const int res = wl_res();
    for (int i = 0; i < MAX_SHIP_WEAPONS; i++) {
        const int bx = Wl_bank_pos[res][i][0], by = Wl_bank_pos[res][i][1];
        bool has_bank = false;
        if (loadout_ship_class_ok(sc)) {
            const ship_class_info &sip = Ship_classes[sc];
            has_bank = (i < MAX_LOADOUT_PRIMARY_BANKS) ? i < sip.primary_bank_count
                                                       : i - MAX_LOADOUT_PRIMARY_BANKS < sip.secondary_bank_count;
        }
        // Boxes are drawn for the banks the class has, filled or not, so an empty bank still shows
        // as a place to drop on.
        if (has_bank) {
            if (Wl_weapon_slot_bitmap >= 0) {
                common_draw_bitmap_at(Wl_weapon_slot_bitmap, bx - 2, by - 2);
            } else {
                gr_set_color_record(&Common_icon_colors[0]);
                hud_draw_corner_brackets(bx, by, bx + WL_ICON_W, by + WL_ICON_H, 1);
            }
        }
        // The weapon being dragged is drawn at the mouse instead. This comes after the box, which
        // therefore stays visible.
        if (Wl_carried_class >= 0 && Wl_carried_from_bank == i && Wl_carried_from_slot == slot) {
            continue;
        }
        if (s.weapon_class[i] != -1 && s.weapon_count[i] >= 1) {
            // Counts are shown for secondary banks only. The row is -1, as these icons belong to
            // no list.
            wl_draw_icon(s.weapon_class[i], bx, by, s.weapon_count[i], i >= MAX_LOADOUT_PRIMARY_BANKS, -1, i,
                         s.weapon_class[i]);
        }
    }
}

// ---------------------------------------------------------------------------
// Icons, description, animation

void wl_load_icon(int w)
{
    weapon_icon *icon = icon_of(w);
    if (!icon || !loadout_weapon_class_ok(w)) {
        return;
    }
    const weapon_class_info &wi = Weapon_classes[w];
    // Icon frames are skipped in 3D mode, except for a laser without a tech model, which has no
    // model to show instead.
    if (!Cmdline_ship_choice_3d || (is_laser(w) && !wi.tech_model_name[0])) {
        if (wi.icon_name[0]) {
            int n = 0;
            const int first = bm_load_animation(wi.icon_name, &n, nullptr, 0, CF_TYPE_ANY);
            if (first >= 0) {
                // The frames of an animation have consecutive handles: a file of 4 frames starting
                // at handle 40 fills entries 0-3 with 40-43 and leaves 4 and 5 as they were.
                // Frames beyond the sixth are ignored.
                for (int i = 0; i < std::min(n, WL_ICON_FRAMES); i++) {
                    icon->frames[i] = first + i;
                }
                return;
            }
        }
    }
    if (icon->model < 0) {
        if (wi.tech_model_name[0]) {
            icon->model = model_load(wi.tech_model_name, 0, nullptr, 0);
        }
        // A weapon that names a model file needs it; one that names none
        // (a bolt whose bitmap did not load) shows its name instead.
        if (!is_laser(w) && icon->model < 0 && wi.model_name[0]) {
            icon->model = model_load(wi.model_name, 0, nullptr, 1);
        }
    }
}

void wl_load_anim(int w)
{
    weapon_icon *icon = icon_of(w);
    if (!icon || !loadout_weapon_class_ok(w)) {
        return;
    }
    // In 3D mode these weapons are shown by their turning model, so no animation is loaded.
    if (Cmdline_ship_choice_3d && !is_laser(w)) {
        return;
    }
    const weapon_class_info &wi = Weapon_classes[w];
    if (wi.anim_name[0] && !icon->animation) {
        if (wl_res() == 1) {
            char name[64];
            snprintf(name, sizeof(name), "2_%s.ani", wi.anim_name);
            icon->animation = anim_load(name, 1);
        }
        // Reached in the small layout too, and when the "2_" file is missing, so the ordinary
        // animation serves both resolutions.
        if (!icon->animation) {
            icon->animation = anim_load(wi.anim_name, 1);
        }
    }
    // With no animation and no model yet, a model is loaded so that weapon_display_step has
    // something to turn. Lasers are left out.
    if (!icon->animation && icon->model < 0 && !is_laser(w) && wi.model_name[0]) {
        icon->model = model_load(wi.model_name, 0, nullptr, 1);
    }
}

void wl_draw_count(int count, int x, int y)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", std::min(count, 9999));
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, text);
    init_colors();
    gr_set_color_record(&Wl_grey);
    // The text's right edge lands at x - 4 whatever its width: a count 20 pixels wide beside an
    // icon at x 322 starts at 298.
    gr_screen.gf_string(x - (w + 4), y + 8, text, true);
}

void wl_draw_icon(int w, int x, int y, int count, bool show_count, int row, int bank, int selected_test)
{
    if (Wl_selected_slot == -1) {
        return;
    }
    weapon_icon *icon = icon_of(w);
    if (!icon) {
        return;
    }
    // Icons are loaded the first time they are drawn. A weapon for which nothing can be loaded is
    // tried again at each drawing and meanwhile shows its name.
    if (icon->frames[0] < 0 && icon->still_bitmap < 0 && icon->model < 0) {
        wl_load_icon(w);
    }
    // Later tests override earlier ones: not allowed wins over selected, and selected over
    // highlighted.
    int state = 0;
    // The ">= 0" tests matter: list icons pass bank -1 and bank icons row -1, which would
    // otherwise equal a hot value of -1 and highlight icons when the mouse is over none.
    if (Wl_carried_class < 0 && ((Wl_hot_row >= 0 && row == Wl_hot_row) || (Wl_hot_bank >= 0 && bank == Wl_hot_bank))) {
        state = 1;
    }
    if (Wl_shown_weapon >= 0 && Wl_shown_weapon == selected_test) {
        state = 2;
    }
    if (!icon->allowed) {
        state = 3;
    }
    if (icon->frames[0] >= 0) {
        // A state without a frame of its own shows the normal one.
        common_draw_bitmap_at(icon->frames[state] >= 0 ? icon->frames[state] : icon->frames[0], x, y);
    } else {
        // Colour per state for icons without frames. The "not allowed" state uses entry 4, so the
        // state cannot serve as the index itself.
        static const int state_colour[4] = {0, 1, 2, 4};
        draw_frameless_icon(w, x, y, state_colour[state]);
    }
    if (show_count) {
        wl_draw_count(count, x, y);
    }
}

void wl_format_description()
{
    Wl_desc_elapsed = 0.0f;
    Wl_desc_done = 0;
    // Emptied before the class is checked, so an invalid shown weapon leaves no text of the
    // previous one.
    for (auto &row : Wl_desc_rows) {
        row[0] = '\0';
    }
    if (!loadout_weapon_class_ok(Wl_shown_weapon)) {
        return;
    }
    const weapon_class_info &wi = Weapon_classes[Wl_shown_weapon];
    const int wrap = Wl_title_wrap[wl_res()];

    // The title, split in two rows near the proportional point when wide.
    engine_strlcpy(Wl_desc_rows[0], wi.title, WL_DESC_ROW_LEN);
    int width = 0, height = 0;
    gr_get_string_size(&width, &height, Wl_desc_rows[0]);
    const int len = (int)strlen(Wl_desc_rows[0]);
    if (width > wrap && width > 0) {
        // Estimates how many characters fit: 40 characters measuring 250 pixels with a wrap of 200
        // give 40 / 250 * 200 = 32. The search for a space then goes back from character 32.
        int p = (int)((float)len / (float)width * (float)wrap);
        p = std::min(p, len - 1);
        int split = -1;
        for (int i = p; i >= 1; i--) {
            if (Wl_desc_rows[0][i] == ' ') {
                split = i;
                break;
            }
        }
        if (split > 0) {
            // The second half must be copied before the next line cuts the first row at the space.
            // The space itself is dropped. If no space is found, the title stays on one row.
            engine_strlcpy(Wl_desc_rows[1], Wl_desc_rows[0] + split + 1, WL_DESC_ROW_LEN);
            Wl_desc_rows[0][split] = '\0';
        }
    }

    // The description: a line break starts the next row; each row keeps at
    // most 49 characters and lines past the last row are dropped.
    const char *text = wi.description ? wi.description : "";
    // A line break right at the start would otherwise leave the first description row empty.
    if (*text == '\n') {
        text++;
    }
    int row = 2, col = 0;
    for (; *text && row < WL_DESC_ROWS; text++) {
        if (*text == '\n') {
            Wl_desc_rows[row][col] = '\0';
            row++;
            col = 0;
            continue;
        }
        // The rest of an overlong line is skipped up to its line break, not wrapped. Stopping at
        // 49 characters leaves room for the terminator.
        if (col < WL_DESC_ROW_LEN - 1) {
            Wl_desc_rows[row][col++] = *text;
        }
    }
    // Ends the last row when the text ran out without a line break. When the rows ran out instead,
    // row is past the array and nothing may be written.
    if (row < WL_DESC_ROWS) {
        Wl_desc_rows[row][col] = '\0';
    }
}

void wl_draw_description(float frametime)
{
    const int res = wl_res();
    const int mp = wl_multi_index();
    init_colors();
    int x[WL_DESC_ROWS - 1], y[WL_DESC_ROWS - 1];
    for (int r = 0; r < 2; r++) {
        x[r] = Wl_title_pos[res][mp][0];
        y[r] = Wl_title_pos[res][mp][1] + 10 * r;
    }
    for (int r = 2; r < WL_DESC_ROWS - 1; r++) {
        x[r] = Wl_desc_pos[res][mp][0];
        y[r] = Wl_desc_pos[res][mp][1] + 10 * (r - 2);
    }
    if (Wl_desc_done) {
        gr_set_color_record(&Wl_grey);
        for (int r = 0; r < WL_DESC_ROWS - 1; r++) {
            gr_screen.gf_string(x[r], y[r], Wl_desc_rows[r], true);
        }
        return;
    }
    // Characters shown so far in each row; all rows type at the same time. After 0.75 s it is 50 *
    // 0.75 / 1.5 = 25.
    const int n = (int)(50.0f * Wl_desc_elapsed / WL_DESC_TYPE_SECONDS);
    for (int r = 0; r < WL_DESC_ROWS - 1; r++) {
        const char *row = Wl_desc_rows[r];
        // The row is longer than what is typed so far: the finished part is drawn in grey and the
        // character at index n in white right behind it. Shorter rows are already complete.
        if ((int)strlen(row) > n) {
            char head[WL_DESC_ROW_LEN];
            engine_strlcpy(head, row, (size_t)n + 1);
            gr_set_color_record(&Wl_grey);
            gr_screen.gf_string(x[r], y[r], head, true);
            int w = 0, h = 0;
            gr_get_string_size(&w, &h, head);
            const char lead[2] = {row[n], '\0'};
            gr_set_color_record(&Wl_white);
            gr_screen.gf_string(x[r] + w, y[r], lead, true);
        } else {
            gr_set_color_record(&Wl_grey);
            gr_screen.gf_string(x[r], y[r], row, true);
        }
    }
    // Advanced after drawing, so the first frame shows just the leading character of each row. At
    // 1.5 s the count reaches 50, more than the 49 characters a row can hold, so no text is cut
    // off by the switch to whole rows.
    Wl_desc_elapsed += frametime;
    if (Wl_desc_elapsed >= WL_DESC_TYPE_SECONDS) {
        Wl_desc_done = 1;
    }
}

void wl_start_weapon_anim(int w)
{
    // With no weapon to show, whatever is displayed stays. The same weapon again is ignored, so
    // calling this repeatedly does not restart its animation or text.
    if (w < 0 || w == Wl_anim_weapon) {
        return;
    }
    // Must run before Wl_anim_weapon is changed, since it finds the old instance through that
    // value.
    stop_weapon_anim();
    wl_format_description();
    Wl_anim_weapon = w;
    weapon_icon *icon = icon_of(w);
    // Weapons with a model are drawn by weapon_display_step and need no animation; their
    // description has been restarted all the same.
    if (!icon || icon->model >= 0) {
        return;
    }
    if (!icon->animation) {
        wl_load_anim(w);
    }
    // The load may have failed or have produced a model instead, and then neither the playback nor
    // its sound starts.
    if (icon->animation && !icon->instance) {
        const int res = wl_res();
        const int mp = wl_multi_index();
        anim_play_struct aps;
        anim_play_init(&aps, icon->animation, Wl_anim_pos[res][mp][0], Wl_anim_pos[res][mp][1]);
        aps.screen_id = WL_ANIM_SCREEN_ID;
        aps.skip_frames = 0;
        icon->instance = anim_play(&aps);
        gamesnd_play_interface_sound(WL_SOUND_ANIM);
    }
}
