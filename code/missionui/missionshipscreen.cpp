// The ship selection screen: the ship list and the wing slots drawn over the
// background, picking up and dropping ships through the model's moves, the
// shown class's animation or turning model, and the ship information box.

#include "missionui/missionshipchoice.h"
#include "missionui/missionshipchoice_internal.h"

#include "anim/animplay.h"
#include "anim/packunpack.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "menuui/snazzyui.h"
#include "menuui/techmenu.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multiteamselect.h"
#include "osapi/osapi.h"
#include "parse/textutil.h"
#include "popup/contexthelp.h"
#include "ship/ship.h"
#include "species_defs/species_defs.h"
#include "ui/ui.h"
#include "osapi/osutil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

#define SS_NUM_RES 2
#define SS_NUM_BUTTONS 4
#define SS_BUTTON_SCROLL_UP 0
#define SS_BUTTON_SCROLL_DOWN 1
#define SS_BUTTON_RESET 2
// This button is never shown or enabled. start_drag uses it for its capture_mouse call, and its
// hot spot 99 has no case in ship_select_button_pressed.
#define SS_BUTTON_CAPTURE 3

#define SS_VISIBLE_ROWS 4
// Mask regions in use: eight for the frame and scroll buttons, four list rows from 10 and twelve
// wing slots from 14, which makes 24. A mask value minus SS_FIRST_ROW_REGION is the visible row;
// minus SS_FIRST_SLOT_REGION it is the slot index.
#define SS_NUM_REGIONS 24
#define SS_FIRST_ROW_REGION 10
#define SS_FIRST_SLOT_REGION 14
// Size of the model pictures and their brackets. ss_draw_wing centres the wing name with a literal
// 16, half of this width, so the two must change together.
#define SS_ICON_W 32
#define SS_ICON_H 28
// The selection animation loops back to this frame after its first play.
#define SS_ANIM_LOOP_FRAME 51

// Interface sounds of the screen.
#define SS_SOUND_SCROLLED 9
#define SS_SOUND_REFUSED 10
#define SS_SOUND_DISPLAY 11

// Render flags of the turning model and of the model pictures.
#define SS_MODEL_FLAGS (MRF_NO_NEBULA_FOG | MRF_AUTO_CENTRE | MRF_LOCK_DETAIL)
#define SS_ICON_MODEL_FLAGS (MRF_NO_NEBULA_FOG | MRF_AUTO_CENTRE | MRF_UNLIT | MRF_LOCK_DETAIL)

// Layout and live widget of one screen button. The constructor only records the layout; button
// becomes usable once ship_select_buttons_init has called create on it.
struct ss_button_info {
    const char *bitmap_name;
    int x, y;
    int text_x, text_y;
    int hotspot;
    int repeat;
    UI_BUTTON button;

    ss_button_info(const char *name, int init_x, int init_y, int init_hotspot)
        : bitmap_name(name), x(init_x), y(init_y), text_x(-1), text_y(-1), hotspot(init_hotspot), repeat(0)
    {
    }
};

// Both resolution sets keep the order of the SS_BUTTON_ numbers, so one index works in either.
// Only the set that ss_res() picks is created, and ss_buttons() returns that same set to the rest
// of the screen.
ss_button_info Ship_select_buttons[SS_NUM_RES][SS_NUM_BUTTONS] = {
    {
        ss_button_info("ssb_08", 5, 303, 8),
        ss_button_info("ssb_09", 5, 454, 9),
        ss_button_info("ssb_39", 571, 347, 39),
        ss_button_info("ssb_39", 0, 0, 99),
    },
    {
        ss_button_info("2_ssb_08", 8, 485, 8),
        ss_button_info("2_ssb_09", 8, 727, 9),
        ss_button_info("2_ssb_39", 913, 556, 39),
        ss_button_info("2_ssb_39", 0, 0, 99),
    },
};

const int Ss_reset_label[SS_NUM_RES][2] = {{580, 337}, {938, 546}};

const char *const Ss_background_name[SS_NUM_RES] = {"ShipSelect", "2_ShipSelect"};
const char *const Ss_mask_name[SS_NUM_RES] = {"ShipSelect-m", "2_ShipSelect-m"};

const int Ss_list_icon_pos[SS_NUM_RES][SS_VISIBLE_ROWS][2] = {
    {{23, 331}, {23, 361}, {23, 391}, {23, 421}},
    {{29, 530}, {29, 578}, {29, 626}, {29, 674}},
};
const int Ss_list_count_pos[SS_NUM_RES][SS_VISIBLE_ROWS][2] = {
    {{4, 341}, {4, 371}, {4, 401}, {4, 431}},
    {{10, 540}, {10, 588}, {10, 636}, {10, 684}},
};
// Indexed by slot number, wing * 4 + position. Each wing forms a diamond: position 0 on top, 1
// left, 2 right, 3 at the bottom with the same x as position 0. ss_draw_wing relies on that shared
// x to place the wing name.
const int Ss_slot_pos[SS_NUM_RES][MAX_WSS_SLOTS][2] = {
    {{124, 345}, {100, 376}, {148, 376}, {124, 407}, {222, 345}, {198, 376}, {246, 376}, {222, 407}, {320, 345},
     {296, 376}, {344, 376}, {320, 407}},
    {{218, 584}, {194, 615}, {242, 615}, {218, 646}, {373, 584}, {349, 615}, {397, 615}, {373, 646}, {531, 584},
     {507, 615}, {555, 615}, {531, 646}},
};
const int Ss_anim_origin[SS_NUM_RES][2] = {{257, 84}, {412, 135}};
// The first two values repeat Ss_anim_origin, so a turning model appears where the animation would
// have played. Move both tables together.
const int Ss_model_rect[SS_NUM_RES][4] = {{257, 84, 393, 222}, {412, 135, 629, 355}};
const int Ss_info_origin[SS_NUM_RES][2] = {{28, 78}, {45, 125}};

int Ship_select_inited = 0;
UI_WINDOW Ship_select_window;
int Ship_select_background = -1;
int Ship_select_mask = -1;
// Points into the locked mask bitmap and is valid only between bm_lock in ship_select_init and
// bm_unlock in ship_select_close. Null means that the lock gave nothing and there is nothing to
// unlock.
const ubyte *Ship_select_mask_data = nullptr;
int Ship_select_mask_w = -1, Ship_select_mask_h = -1;
snazzy_region Ship_select_regions[SS_NUM_REGIONS];
float Ship_select_angle = 0.0f;
// The mouse position at pick-up and the icon's offset from it.
static int Ship_select_pickup_pos[2] = {0, 0};
static int Ship_select_drag_offset[2] = {0, 0};

color Ss_grey, Ss_green;

// First index into the layout tables: 1 for GR_1024, 0 for any other resolution.
// ss_load_selection_anim also takes 1 as the sign to try the "2_" name.
int ss_res()
{
    return (gr_screen.res == GR_1024) ? 1 : 0;
}

void ss_init_colors()
{
    gr_init_color(&Ss_grey, 105, 105, 105);
    gr_init_color(&Ss_green, 0, 120, 0);
}

ss_button_info *ss_buttons()
{
    return Ship_select_buttons[ss_res()];
}

int slot_kind_of(int slot)
{
    return ss_slot_kind(ss_slot_status(slot));
}

// Expects a kind from ss_slot_kind, not a raw status: 0x11, a filled slot with the disabled bit,
// matches neither value until that bit is stripped.
bool kind_filled(int kind)
{
    return kind == SS_SLOT_FILLED || kind == (SS_SLOT_FILLED | SS_SLOT_PLAYER);
}

bool kind_empty(int kind)
{
    return kind == SS_SLOT_EMPTY || kind == (SS_SLOT_EMPTY | SS_SLOT_PLAYER);
}

// Matches 0x4 alone. A locked slot that also carries the player bit (0xC) does not match, which is
// why ss_draw_wing strips SS_SLOT_PLAYER before asking.
bool kind_locked(int kind)
{
    return kind == SS_SLOT_LOCKED;
}

// A slot locked for this player (the drop targets and pick-ups refuse it).
bool slot_locked_for_player(int slot)
{
    // In multiplayer the team select rules decide and the local status bits are not consulted.
    // Otherwise either the locked or the disabled bit is enough to refuse the slot.
    if (game_is_multiplayer()) {
        return teamselect_slot_disabled(slot, -1) != 0;
    }
    return (ss_slot_status(slot) & (SS_SLOT_LOCKED | SS_SLOT_DISABLED)) != 0;
}

// Guards the use of Ss_wings[wing]: it checks the pointer, the range and that the record is in
// use, so callers may index the record once this returns true.
bool wing_has_number(int wing)
{
    return Ss_wings && wing >= 0 && wing < MAX_WING_BLOCKS && Ss_wings[wing].wing_num >= 0;
}

// Null for a class number that loadout_ship_class_ok rejects, including the -1 that stands for no
// class, so callers test the pointer instead of checking the range themselves.
const ship_class_info *class_info(int sc)
{
    return loadout_ship_class_ok(sc) ? &Ship_classes[sc] : nullptr;
}

// Gives the model handle, or -1 when the class is invalid, names no model file or fails to load.
// Textures are paged in at once for a loaded model.
int load_class_model(int sc)
{
    const ship_class_info *sip = class_info(sc);
    if (!sip || !sip->model_file[0]) {
        return -1;
    }
    const int model = model_load(sip->model_file, sip->subsystem_count, sip->subsystems);
    if (model >= 0) {
        model_page_in_textures(model, sc);
    }
    return model;
}

void draw_brackets(int x, int y, int w, int h)
{
    const int len = 5;
    const int r = x + w - 1, b = y + h - 1;
    gr_screen.gf_line(x, y, x + len, y, true);
    gr_screen.gf_line(x, y, x, y + len, true);
    gr_screen.gf_line(r - len, y, r, y, true);
    gr_screen.gf_line(r, y, r, y + len, true);
    gr_screen.gf_line(x, b, x + len, b, true);
    gr_screen.gf_line(x, b - len, x, b, true);
    gr_screen.gf_line(r - len, b, r, b, true);
    gr_screen.gf_line(r, b - len, r, b, true);
}

// The class's icon model as a still picture in colour `colour` with corner
// brackets; the model is loaded on first use.
void draw_icon_model(int sc, int x, int y, int colour)
{
    const ship_class_info *sip = class_info(sc);
    if (!sip || !Ss_icons) {
        return;
    }
    ss_icon_record &icon = Ss_icons[sc];
    // The handle is kept in the icon record, so later frames skip the load. From then on model_num
    // is no longer negative, and draw_icon_frame_or_model and ss_draw_pool_row choose the model
    // picture for this class.
    if (icon.model_num < 0) {
        icon.model_num = load_class_model(sc);
    }
    if (icon.model_num < 0) {
        return;
    }
    if (colour >= 0 && colour < NUM_ICON_COLORS) {
        gr_set_color_record(&Common_icon_colors[colour]);
    }
    common_render_model_icon(icon.model_num, SS_ICON_MODEL_FLAGS, sip->closeup_zoom / 1.25f, x, y, SS_ICON_W,
                             SS_ICON_H, sip, 1);
    // The colour is set a second time because draw_brackets uses whatever colour is current, and
    // the model rendering in between may have changed it.
    if (colour >= 0 && colour < NUM_ICON_COLORS) {
        gr_set_color_record(&Common_icon_colors[colour]);
    }
    draw_brackets(x, y, SS_ICON_W, SS_ICON_H);
}

// A frame of the class's icon record, or its model in that colour.
void draw_icon_frame_or_model(int sc, int frame, int x, int y)
{
    if (!Ss_icons || sc < 0 || sc >= LOADOUT_SHIP_POOL_SIZE) {
        return;
    }
    const ss_icon_record &icon = Ss_icons[sc];
    // A loaded icon model takes precedence over the bitmaps; a class without a normal frame also
    // goes this way. The frame number then serves as the index of the icon colour, so frame 2
    // becomes colour 2.
    if (icon.model_num >= 0 || icon.frames[0] < 0) {
        draw_icon_model(sc, x, y, frame);
    } else if (frame >= 0 && frame < SS_ICON_FRAMES) {
        common_draw_bitmap_at(icon.frames[frame], x, y);
    }
}

// Only records what is carried: the pool count and the slot stay as they are until a drop is
// applied, so an abandoned drag needs no undoing. With the icon at (124, 345) and the mouse at
// (130, 350) the offset is (-6, -5); a mouse later at (200, 300) draws the icon at (194, 295).
void start_drag(int from, int sc, int icon_x, int icon_y)
{
    Ship_select_carried_from = from;
    Ship_select_carried_class = sc;
    ss_buttons()[SS_BUTTON_CAPTURE].button.capture_mouse();
    Ship_select_drag_offset[0] = icon_x - ui_mouse.x;
    Ship_select_drag_offset[1] = icon_y - ui_mouse.y;
    Ship_select_pickup_pos[0] = ui_mouse.x;
    Ship_select_pickup_pos[1] = ui_mouse.y;
}

// Tells a click from a drag: only the exact pick-up pixel counts as not moved. A mouse that left
// and came back to it also counts as a click.
bool mouse_at_pickup()
{
    return ui_mouse.x == Ship_select_pickup_pos[0] && ui_mouse.y == Ship_select_pickup_pos[1];
}

// Puts the carried ship on a slot. common_get_drop_type names the move from source and target, and
// a negative kind means there is none to make. The drag ends in either case, so ss_drop_step finds
// nothing left to handle in this frame.
void drop_on_slot(int slot)
{
    common_flash_button_init();
    const int kind = common_get_drop_type(Ship_select_carried_from, Ship_select_carried_class, slot, -1, -1);
    if (kind >= 0) {
        ss_apply_drop(kind, Ship_select_carried_from, Ship_select_carried_class, slot, -1, -1);
    }
    ss_clear_drag();
}

}  // namespace

// The screen's per-frame state: the list row and slot under the mouse, the
// mask region of the last frame the left button was held (-1 none), the
// shown class's model (-1 none) and animating class (-1 none).
static int Ship_select_hot_row = -1;
static int Ship_select_hot_slot = -1;
static int Ship_select_held_region = -1;
int Ship_select_model = -1;
int Ship_select_anim_class = -1;

// At 1024x768 a missing "2_" file is no failure: the plain name is tried next. Null means that the
// class is invalid, names no animation or has no file that loads; ss_start_ship_display then falls
// back to the model.
anim *ss_load_selection_anim(int ship_class)
{
    const ship_class_info *sip = class_info(ship_class);
    if (!sip || !sip->ship_anim[0]) {
        return nullptr;
    }
    char name[NAME_LENGTH + 8];
    if (ss_res() == 1) {
        snprintf(name, sizeof(name), "2_%s.ani", sip->ship_anim);
        anim *a = anim_load(name, 1);
        if (a) {
            return a;
        }
    }
    snprintf(name, sizeof(name), "%s.ani", sip->ship_anim);
    return anim_load(name, 1);
}

// Releases the running instance but keeps the loaded animation in the icon record, so showing the
// class again needs no reload. ship_select_close frees the animation itself.
void ss_stop_ship_anim()
{
    if (Ss_icons && Ship_select_anim_class >= 0 && Ship_select_anim_class < LOADOUT_SHIP_POOL_SIZE) {
        ss_icon_record &icon = Ss_icons[Ship_select_anim_class];
        if (icon.selection_anim_instance) {
            anim_release_instance(icon.selection_anim_instance);
            icon.selection_anim_instance = nullptr;
        }
    }
    Ship_select_anim_class = -1;
}

namespace {

// Starts an animation at the screen's display spot, tagged ON_SHIP_SELECT so that the matching
// anim_render_all call in the frame draws it. It is not looped by the player; loop_selection_anim
// restarts it instead.
anim_instance *play_selection_anim(anim *a, int start_frame)
{
    if (!a) {
        return nullptr;
    }
    anim_play_struct aps;
    const int res = ss_res();
    anim_play_init(&aps, a, Ss_anim_origin[res][0], Ss_anim_origin[res][1]);
    aps.screen_id = ON_SHIP_SELECT;
    aps.framerate_independent = 1;
    aps.skip_frames = 0;
    aps.looped = 0;
    // Keeps the start inside a short animation: with 30 frames, a request for frame 51 starts at
    // 29. An animation reporting no frames starts at 0.
    aps.start_at = std::min(start_frame, std::max(a->total_frames - 1, 0));
    return anim_play(&aps);
}

// 1 when the class is shown by its selection animation (not by its model).
bool class_uses_anim(int sc)
{
    if (Cmdline_ship_choice_3d || !Ss_icons || sc < 0 || sc >= LOADOUT_SHIP_POOL_SIZE) {
        return false;
    }
    return Ss_icons[sc].selection_anim != nullptr;
}

}  // namespace

// Tries the animation first and falls through to the model when "-ship_choice_3d" is set, the
// class names no animation, or the file does not load. Every path that changes the shown class
// first stops the old animation.
void ss_start_ship_display(int ship_class)
{
    const ship_class_info *sip = class_info(ship_class);
    if (!Cmdline_ship_choice_3d && sip && sip->ship_anim[0] && Ss_icons) {
        // The class is already animating: returning here keeps the animation from starting over
        // and the display sound from playing again, for instance when the screen is entered a
        // second time.
        if (Ship_select_anim_class == ship_class) {
            return;
        }
        ss_stop_ship_anim();
        ss_icon_record &icon = Ss_icons[ship_class];
        if (!icon.selection_anim) {
            icon.selection_anim = ss_load_selection_anim(ship_class);
        }
        if (icon.selection_anim) {
            if (!icon.selection_anim_instance) {
                icon.selection_anim_instance = play_selection_anim(icon.selection_anim, 0);
            }
            Ship_select_anim_class = ship_class;
            gamesnd_play_interface_sound(SS_SOUND_DISPLAY);
            return;
        }
        // An animation that does not load: the class turns as a model.
    }
    // Another class's animation would keep playing under the model.
    ss_stop_ship_anim();
    if (ship_class < 0 || !sip) {
        Ship_select_model = -1;
        return;
    }
    Ship_select_model = load_class_model(ship_class);
    gamesnd_play_interface_sound(SS_SOUND_DISPLAY);
}

// Each handle becomes -1 after its release, so calling this twice releases nothing twice.
void ss_unload_wing_icons()
{
    for (int &icon : Common_wing_icons) {
        if (icon >= 0) {
            bm_release(icon);
        }
        icon = -1;
    }
}

// Needs Ship_select_window to exist already, since the buttons and the label attach to it. The hot
// spots linked here must match values in the window's mask, except for the capture button.
void ship_select_buttons_init()
{
    ss_button_info *set = ss_buttons();
    for (int i = 0; i < SS_NUM_BUTTONS; i++) {
        ss_button_info &b = set[i];
        b.button.create(&Ship_select_window, "", b.x, b.y, 60, 30, b.repeat, 0);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name, 3, 1);
        b.button.link_hotspot(b.hotspot);
    }
    const int res = ss_res();
    Ship_select_window.add_xstr(XSTR("Reset", 1337), 1337, Ss_reset_label[res][0], Ss_reset_label[res][1],
                                &set[SS_BUTTON_RESET].button, 0, -1);
    // ss_reset_to_mission does nothing useful to offer in multiplayer, where a reset is not
    // available, so the button is both disabled and hidden.
    if (game_is_multiplayer()) {
        set[SS_BUTTON_RESET].button.disable();
        set[SS_BUTTON_RESET].button.hide();
    }
    set[SS_BUTTON_CAPTURE].button.disable();
    set[SS_BUTTON_CAPTURE].button.hide();
}

void ship_select_button_pressed(int hotspot)
{
    switch (hotspot) {
    case 8:
    case 9: {
        if (Common_current_screen != COMMON_SS_SCREEN) {
            break;
        }
        // Hot spot 8 scrolls up and 9 scrolls down. The return value tells whether the first row
        // really moved, and a list already at its end gives the refusal sound instead.
        const int moved = (hotspot == 8)
                              ? common_scroll_up(&Ship_select_list_top, Ship_select_list_count, SS_VISIBLE_ROWS)
                              : common_scroll_down(&Ship_select_list_top, Ship_select_list_count, SS_VISIBLE_ROWS);
        gamesnd_play_interface_sound(moved ? SS_SOUND_SCROLLED : SS_SOUND_REFUSED);
        break;
    }
    case 39:
        ss_reset_to_mission();
        break;
    default:
        break;
    }
}

void ship_select_init()
{
    common_set_interface_palette("ShipPalette");
    common_flash_button_init();
    ss_init_colors();

    // A multiplayer player's slot may hold another class than the one last shown. The box is
    // switched to that class, but only when the slot number is in range, its wing is in use, the
    // slot is filled and something was being shown before.
    if (game_is_multiplayer() && local_net_player && Ss_wings && Cur_wing_slots) {
        const int slot = local_net_player->loadout_slot_index;
        if (slot >= 0 && slot < MAX_WSS_SLOTS && wing_has_number(slot / MAX_WING_SLOTS)
            && kind_filled(slot_kind_of(slot)) && Ship_select_class >= 0
            && Ship_select_class != Cur_wing_slots[slot].ship_class) {
            Ship_select_class = Cur_wing_slots[slot].ship_class;
            ss_start_ship_display(Ship_select_class);
        }
    }

    common_set_active_window(&Ship_select_window);
    Common_current_screen = COMMON_SS_SCREEN;
    // Forgets the region held during an earlier visit, so that it cannot match a release over the
    // same list row now.
    Ship_select_held_region = -1;
    help_overlay_set_state(HELP_SHIP, 0);

    // The window, mask and regions survive a switch to another loadout screen; ship_select_close
    // clears the flag. A later visit therefore only restarts the display and refreshes the common
    // buttons.
    if (Ship_select_inited) {
        Ship_select_open = 1;
        ss_start_ship_display(Ship_select_class);
        common_buttons_load_bitmaps();
        common_reset_buttons();
        return;
    }

    common_select_init();
    // The group's set-up starts on the briefing; this screen is the one
    // showing when it is entered first.
    Common_current_screen = Common_next_screen = COMMON_SS_SCREEN;
    const int res = ss_res();
    Ship_select_mask = bm_load(Ss_mask_name[res]);
    if (Ship_select_mask < 0) {
        Error(res ? "Could not load in '2_shipselect-m'!" : "Could not load in 'shipselect-m'!");
        return;
    }
    // The lock is held for as long as the screen exists, because snazzy_menu_do reads the mask
    // pixels every frame. ship_select_close unlocks the bitmap before releasing it.
    bitmap *locked = bm_lock(Ship_select_mask, 8, BMP_AABITMAP);
    Ship_select_mask_data = locked ? (const ubyte *)locked->data : nullptr;
    bm_get_info(Ship_select_mask, &Ship_select_mask_w, &Ship_select_mask_h);
    help_overlay_load(HELP_SHIP);

    // Values 3 and 4 are skipped, so an index in Ship_select_regions is not the region value:
    // index 3 carries value 5. The frame code works with the values.
    static const int region_values[SS_NUM_REGIONS] = {0,  1,  2,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    for (int i = 0; i < SS_NUM_REGIONS; i++) {
        snazzy_menu_add_region(&Ship_select_regions[i], "", region_values[i], 0, -1);
    }
    Ship_select_inited = 1;
    Ship_select_open = 1;

    Ship_select_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Ship_select_window.set_mask_bmap(Ss_mask_name[res]);
    common_buttons_init(&Ship_select_window);
    ship_select_buttons_init();
    ss_start_ship_display(Ship_select_class);
    Ship_select_background = bm_load(Ss_background_name[res]);
}

// Marks the row as highlighted and, while the button is held on it, picks up one ship of its
// class. The highlight is set before any test, so it also follows the mouse with the button up.
void ss_pool_row_step(int row)
{
    Ship_select_hot_row = row;
    if (!Common_mouse_down || Ship_select_held_region != SS_FIRST_ROW_REGION + row) {
        return;
    }
    const int sc = ss_list_class_at(Ship_select_list_top + row);
    // Refuses an entry past the end of the list, a mission without player wings, and a second
    // pick-up while a ship is already carried.
    if (sc < 0 || Ship_select_num_wings < 1 || Ship_select_carried_class >= 0 || !Cur_ship_pool) {
        return;
    }
    if (Cur_ship_pool[sc] > 0) {
        const int res = ss_res();
        start_drag(-1, sc, Ss_list_icon_pos[res][row][0], Ss_list_icon_pos[res][row][1]);
    }
    common_flash_button_init();
}

// Handles a held button over a slot. Its two halves run in order: a carried ship that was just
// released is dropped, then a pick-up is tried if nothing is carried.
void ss_slot_pickup_step(int wing, int pos)
{
    if (!wing_has_number(wing) || !Cur_wing_slots) {
        return;
    }
    const int slot = wing * MAX_WING_SLOTS + pos;
    if (Common_mouse_released_ss && Ship_select_carried_class >= 0) {
        if (Ship_select_num_wings > 0 && slot_locked_for_player(slot)) {
            return;
        }
        // drop_on_slot ends the drag, so the next test holds and the same call goes on to the
        // pick-up half with the slot's new contents.
        drop_on_slot(slot);
        gamesnd_play_interface_sound(SS_SOUND_PLACED);
    }
    if (Ship_select_carried_class < 0) {
        if (Ship_select_num_wings > 0 && slot_locked_for_player(slot)) {
            return;
        }
        const int status = ss_slot_status(slot);
        // The lock test above has already dealt with the disabled bit where it matters, so only
        // the kind is left to decide: empty and locked slots have nothing to pick up.
        const int exact = status & ~SS_SLOT_DISABLED;
        if (kind_empty(exact) || kind_locked(exact)) {
            return;
        }
        if (kind_filled(exact) && Cur_wing_slots[slot].ship_class >= 0) {
            const int res = ss_res();
            start_drag(slot, Cur_wing_slots[slot].ship_class, Ss_slot_pos[res][slot][0], Ss_slot_pos[res][slot][1]);
        }
        common_flash_button_init();
    }
}

// Sets the highlight and then decides between pick-up, click and drop. A click on a ship is seen
// as a pick-up followed by a release on the same pixel; the 0 returned for it leaves the region
// set, and ship_select_do_frame then shows that ship's class.
int ss_slot_region_step(int wing, int pos)
{
    const int slot = wing * MAX_WING_SLOTS + pos;
    Ship_select_hot_slot = slot;
    if (Common_mouse_down) {
        if (Ship_select_held_region == SS_FIRST_SLOT_REGION + slot) {
            ss_slot_pickup_step(wing, pos);
        }
        return 1;
    }
    if (Ship_select_carried_class < 0) {
        return 1;
    }
    // The slot refuses the ship, but the drag is not ended here. ss_drop_step, later in the frame,
    // ends it once Common_mouse_released_ss is set.
    if (Ship_select_num_wings > 0 && slot_locked_for_player(slot)) {
        gamesnd_play_interface_sound(SS_SOUND_RETURNED);
        return 0;
    }
    if (mouse_at_pickup()) {
        ss_clear_drag();
        return 0;
    }
    drop_on_slot(slot);
    return 1;
}

// Handles a release that no slot took, so it must run after the slot steps. By then a drop on a
// slot or a click has already cleared the drag, and this returns at once.
void ss_drop_step()
{
    if (!Common_mouse_released_ss || Ship_select_carried_class < 0) {
        return;
    }
    // A ship carried from the list was never taken out of the pool, so there is nothing to move
    // back. The sound is left out when the mouse did not move, because that was a click on the
    // row.
    if (Ship_select_carried_from < 0) {
        if (!mouse_at_pickup()) {
            gamesnd_play_interface_sound(SS_SOUND_RETURNED);
        }
    } else {
        common_flash_button_init();
        // Released outside the slots, a ship taken from a slot goes back to the list: the source
        // is the slot, and the carried class is passed as the list target.
        const int kind = common_get_drop_type(Ship_select_carried_from, -1, -1, Ship_select_carried_class, -1);
        if (kind >= 0) {
            ss_apply_drop(kind, Ship_select_carried_from, -1, -1, Ship_select_carried_class, -1);
        }
    }
    ss_clear_drag();
}

// Uses one number for two things: choice selects the bitmap frame, or the icon colour when the
// class is drawn as a model. The shown class (2) wins over the row under the mouse (1).
void ss_draw_pool_row(int row, int ship_class)
{
    if (!Ss_icons || !Cur_ship_pool || ship_class < 0 || ship_class >= LOADOUT_SHIP_POOL_SIZE) {
        return;
    }
    ss_icon_record &icon = Ss_icons[ship_class];
    int choice = 0;
    if (row == Ship_select_hot_row) {
        choice = 1;
    }
    if (ship_class == Ship_select_class) {
        choice = 2;
    }
    icon.current_frame = icon.frames[choice];
    if (Cur_ship_pool[ship_class] < 1) {
        return;
    }
    const int res = ss_res();
    const int x = Ss_list_icon_pos[res][row][0], y = Ss_list_icon_pos[res][row][1];
    if (icon.frames[0] >= 0 && icon.model_num < 0) {
        common_draw_bitmap_at(icon.current_frame, x, y);
    } else {
        draw_icon_model(ship_class, x, y, choice);
    }
    char count[16];
    snprintf(count, sizeof(count), "%d", Cur_ship_pool[ship_class]);
    gr_set_color_record(&Ss_grey);
    gr_screen.gf_string(Ss_list_count_pos[res][row][0], Ss_list_count_pos[res][row][1], count, true);
}

// selected_slot and selected_class are separate marks: the first singles out one slot, the second
// highlights each slot holding that class. The ship selection frame passes -1 for the slot and
// marks by class only.
void ss_draw_wing(int wing, int hot_slot, int selected_slot, int selected_class)
{
    if (!wing_has_number(wing) || !Cur_wing_slots) {
        return;
    }
    // Setting the colours here lets the wing be drawn without ship_select_init having run first.
    ss_init_colors();
    const int res = ss_res();
    const int first = wing * MAX_WING_SLOTS;
    const int wingnum = Ss_wings[wing].wing_num;
    if (wingnum < Num_wings && wingnum < MAX_WINGS) {
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, Wings[wingnum].name);
        gr_set_color_record(&Ss_grey);
        // Centres the name under the diamond: a name 40 pixels wide in the first wing at the low
        // resolution starts at 124 + 16 - 20 = 120. The y value comes from position 3, the lowest
        // icon.
        gr_screen.gf_string(Ss_slot_pos[res][first][0] + 16 - w / 2, Ss_slot_pos[res][first + 3][1] + h + 32,
                            Wings[wingnum].name, true);
    }
    for (int pos = 0; pos < MAX_WING_SLOTS; pos++) {
        const int slot = first + pos;
        const int x = Ss_slot_pos[res][slot][0], y = Ss_slot_pos[res][slot][1];
        const int status = ss_slot_status(slot);
        const int kind = ss_slot_kind(status);
        const int sc = Cur_wing_slots[slot].ship_class;
        if (kind_filled(kind)) {
            // The slot still counts as filled during a drag, since the move happens at the drop,
            // so the ship being carried has to be left out of its slot here.
            const bool dragged_from = selected_class >= 0 && Ship_select_carried_class >= 0
                                      && Ship_select_carried_from == slot;
            if (dragged_from) {
                // Until the mouse moves, the carried icon lies exactly over this slot, so nothing
                // is drawn beneath it. Once it moves, the slot shows as empty.
                if (!mouse_at_pickup()) {
                    ss_draw_slot_icon(x, y, -1, 0);
                }
                continue;
            }
            int frame;
            // Later tests override earlier ones: shown class or chosen slot gives 2, the slot
            // under the mouse 1 (2 while pressed), and the player's own slot 3 unless it is the
            // chosen slot. A disabled slot skips all this and gets 4, or 5 for an own unlocked
            // slot in multiplayer.
            if (!(status & SS_SLOT_DISABLED)) {
                frame = 0;
                if (slot == selected_slot || (sc >= 0 && sc == selected_class)) {
                    frame = 2;
                } else if (slot == hot_slot) {
                    frame = Common_mouse_down ? 2 : 1;
                }
                if ((status & SS_SLOT_PLAYER) && slot != selected_slot) {
                    frame = 3;
                }
            } else {
                frame = (game_is_multiplayer() && teamselect_is_own_unlocked_slot(slot, -1)) ? 5 : 4;
            }
            ss_draw_slot_icon(x, y, sc, frame);
        } else if (kind_empty(kind)) {
            ss_draw_slot_icon(x, y, -1, 0);
        } else if (kind_locked(kind & ~SS_SLOT_PLAYER)) {
            // A locked slot that still holds a ship shows it in the disabled frame; one without a
            // ship gets the first wing icon instead.
            if (sc >= 0) {
                ss_draw_slot_icon(x, y, sc, 4);
            } else {
                common_draw_bitmap_at(Common_wing_icons[0], x, y);
            }
        }
    }
}

namespace {

void draw_carried_icon()
{
    if (Ship_select_carried_class < 0 || !Ss_icons) {
        return;
    }
    const int x = ui_mouse.x + Ship_select_drag_offset[0];
    const int y = ui_mouse.y + Ship_select_drag_offset[1];
    const ss_icon_record &icon = Ss_icons[Ship_select_carried_class];
    if (icon.frames[2] >= 0) {
        common_draw_bitmap_at(icon.frames[2], x, y);
    } else {
        draw_icon_model(Ship_select_carried_class, x, y, 2);
    }
}

// Restarts the selection animation from its loop frame once it has played
// to its end.
void loop_selection_anim()
{
    if (Cmdline_ship_choice_3d || !Ss_icons || Ship_select_class < 0 || Ship_select_class >= LOADOUT_SHIP_POOL_SIZE) {
        return;
    }
    ss_icon_record &icon = Ss_icons[Ship_select_class];
    if (!icon.selection_anim || !icon.selection_anim_instance) {
        return;
    }
    anim_instance *inst = icon.selection_anim_instance;
    // Still running and short of its stop frame: leave it alone. Past this point the animation has
    // finished, whether or not the player still lists the instance.
    if (anim_playing(inst) && inst->frame_num < inst->stop_at) {
        return;
    }
    if (anim_playing(inst)) {
        anim_release_instance(inst);
    }
    // The opening frames 0 to 50 are thus seen once per showing, and repeats run from frame 51 to
    // the end.
    icon.selection_anim_instance = play_selection_anim(icon.selection_anim, SS_ANIM_LOOP_FRAME);
    gr_screen.gf_reset_clip();
}

}  // namespace

// Input is settled before anything is drawn: slot and row steps, then buttons, then clicks, then
// leftover drops. Moving ss_drop_step earlier would take ships released over a slot before the
// slot could.
void ship_select_do_frame(float frametime)
{
    if (!Ship_select_inited) {
        return;
    }
    const int res = ss_res();
    // The region menu reads the mouse module directly: bring in this
    // frame's input first, so that it sees the same press or release as the
    // window's input step below.
    os_poll();
    int action = SNAZZY_ACTION_NONE;
    int region = snazzy_menu_do(Ship_select_mask_data, Ship_select_mask_w, Ship_select_mask_h, SS_NUM_REGIONS,
                                Ship_select_regions, &action, 0, nullptr);
    // Cleared every frame and set again by the row or slot step, so the highlight goes out as soon
    // as the mouse leaves.
    Ship_select_hot_row = -1;
    Ship_select_hot_slot = -1;

    const int key = common_select_do(frametime);

    // The animation stands still while the help overlay covers the screen and resumes when the
    // overlay goes away.
    if (Ss_icons && Ship_select_class >= 0 && Ship_select_class < LOADOUT_SHIP_POOL_SIZE) {
        anim_instance *inst = Ss_icons[Ship_select_class].selection_anim_instance;
        if (inst && anim_playing(inst)) {
            if (help_overlay_active(HELP_SHIP)) {
                anim_pause(inst);
            } else {
                anim_unpause(inst);
            }
        }
    }

    common_check_keys(key);

    // Not updated once the button is up, so on the release frame it still names the region where
    // the button was last held. The list click below compares against it.
    if (Common_mouse_down) {
        Ship_select_held_region = region;
    }

    if (region >= SS_FIRST_ROW_REGION && region < SS_FIRST_SLOT_REGION) {
        ss_pool_row_step(region - SS_FIRST_ROW_REGION);
    } else if (region >= SS_FIRST_SLOT_REGION && region < SS_FIRST_SLOT_REGION + MAX_WSS_SLOTS) {
        const int slot = region - SS_FIRST_SLOT_REGION;
        // The step used the event itself, so the region is cleared to keep the click handling
        // below from also changing the shown class.
        if (ss_slot_region_step(slot / MAX_WING_SLOTS, slot % MAX_WING_SLOTS) == 1) {
            region = -1;
        }
    }

    common_check_buttons();
    ss_button_info *set = ss_buttons();
    for (int i = 0; i < SS_NUM_BUTTONS; i++) {
        if (set[i].button.pressed()) {
            ship_select_button_pressed(set[i].hotspot);
        }
    }

    if (region >= 0 && action == SNAZZY_ACTION_CHOSEN) {
        if (region >= SS_FIRST_ROW_REGION && region < SS_FIRST_SLOT_REGION) {
            const int sc = ss_list_class_at(Ship_select_list_top + region - SS_FIRST_ROW_REGION);
            // A list click counts only when the release is over the row where the button was last
            // held. Choosing the class already shown does nothing, which avoids a restart and a
            // second sound.
            if (sc >= 0 && Ship_select_held_region == region && sc != Ship_select_class) {
                Ship_select_class = sc;
                ss_start_ship_display(sc);
            }
        } else if (region >= SS_FIRST_SLOT_REGION && region < SS_FIRST_SLOT_REGION + MAX_WSS_SLOTS && Cur_wing_slots) {
            const int slot = region - SS_FIRST_SLOT_REGION;
            const int sc = Cur_wing_slots[slot].ship_class;
            // The slot's wing must be in use and the slot filled, so a stale class number in an
            // unused slot is not shown. Disabled slots pass, because slot_kind_of drops that bit.
            if (wing_has_number(slot / MAX_WING_SLOTS) && kind_filled(slot_kind_of(slot)) && Ship_select_class >= 0
                && sc >= 0 && sc != Ship_select_class) {
                Ship_select_class = sc;
                ss_start_ship_display(sc);
            }
        }
    }

    ss_drop_step();

    loop_selection_anim();

    common_draw_bitmap_at(Ship_select_background, 0, 0);
    anim_render_all(0, frametime);
    anim_render_all(ON_SHIP_SELECT, frametime);

    Ship_select_window.draw();
    common_redraw_pressed_buttons();
    for (int i = 0; i < SS_NUM_BUTTONS; i++) {
        if (set[i].button.button_down()) {
            set[i].button.draw_forced(2);
        }
    }
    common_draw_screen_button();
    for (int row = 0; row < SS_VISIBLE_ROWS; row++) {
        const int sc = ss_list_class_at(Ship_select_list_top + row);
        // ss_list_class_at gives -1 past the end of the list, so the rows after this one are empty
        // too.
        if (sc < 0) {
            break;
        }
        ss_draw_pool_row(row, sc);
    }
    for (int w = 0; w < MAX_WING_BLOCKS; w++) {
        ss_draw_wing(w, Ship_select_hot_slot, -1, Ship_select_class);
    }
    // Drawn after the list and all wings so that the carried ship stays on top of them.
    draw_carried_icon();
    ss_draw_ship_info();

    common_loadout_draw_end(COMMON_SS_SCREEN, HELP_SHIP, 0);
    common_loadout_take_commit();

    const ship_class_info *sip = class_info(Ship_select_class);
    // A valid model handle alone is not enough: ss_start_ship_display does not touch
    // Ship_select_model when it starts an animation, so class_uses_anim keeps a model from being
    // drawn over an animated class.
    if ((Cmdline_ship_choice_3d || !class_uses_anim(Ship_select_class)) && sip && Ship_select_model >= 0) {
        const int *r = Ss_model_rect[res];
        // Bigger classes turn slower, as in the tech room.
        common_render_rotating_model(Ship_select_model, r[0], r[1], r[2], r[3], &Ship_select_angle,
                                     &sip->closeup_position, sip->closeup_zoom * 1.3f,
                                     techroom_ship_turn_period(sip->flags), SS_MODEL_FLAGS, 1);
    }

    gr_screen.gf_reset_clip();
    gr_flip();
}

// Frees the icon bitmaps and animations first, even when the screen itself was never built, and
// then the window, mask and background if it was. Handles and pointers are reset along the way, so
// a second call finds nothing to release.
void ship_select_close()
{
    key_flush();
    if (Ss_icons) {
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            ss_icon_record &icon = Ss_icons[c];
            for (int &f : icon.frames) {
                if (f >= 0) {
                    bm_release(f);
                }
                f = -1;
            }
            icon.current_frame = -1;
            // The instance plays from the loaded animation, so it has to go before anim_free.
            if (icon.selection_anim_instance) {
                anim_release_instance(icon.selection_anim_instance);
                icon.selection_anim_instance = nullptr;
            }
            if (icon.selection_anim) {
                anim_free(icon.selection_anim);
                icon.selection_anim = nullptr;
            }
        }
    }
    Ship_select_open = 0;
    if (!Ship_select_inited) {
        return;
    }
    if (Ship_select_mask >= 0) {
        if (Ship_select_mask_data) {
            bm_unlock(Ship_select_mask);
        }
        bm_release(Ship_select_mask);
    }
    Ship_select_mask = -1;
    Ship_select_mask_data = nullptr;
    if (Ship_select_background >= 0) {
        bm_release(Ship_select_background);
        Ship_select_background = -1;
    }
    help_overlay_unload(HELP_SHIP);
    Ship_select_window.destroy();
    Ship_select_anim_class = -1;
    Ship_select_inited = 0;
}

void ss_draw_slot_icon(int x, int y, int ship_class, int frame)
{
    if (ship_class < 0) {
        common_draw_bitmap_at(Common_wing_icons[1], x, y);
        return;
    }
    draw_icon_frame_or_model(ship_class, frame, x, y);
}

// ---------------------------------------------------------------------------
// The ship information box

namespace {

// Takes rotation seconds already cut to a whole number, where fewer is better: 7.5 arrives as 7
// and reads "Good", 10 to 14 read "Very Poor", and 15 or more "Extremely Poor".
const char *maneuverability_rating(int seconds)
{
    if (seconds < 7) {
        return "Excellent";
    }
    if (seconds == 7) {
        return "Good";
    }
    if (seconds == 8) {
        return "Average";
    }
    if (seconds == 9) {
        return "Poor";
    }
    if (seconds < 15) {
        return "Very Poor";
    }
    return "Extremely Poor";
}

const char *armor_rating(int strength)
{
    static const struct {
        int below;
        const char *word;
    } ratings[] = {{601, "Light"},         {701, "Average"},        {901, "Medium"},          {1101, "Heavy"},
                   {1301, "Very Heavy"},   {2001, "Ultra Heavy"},   {30001, "Light Capital"}, {75001, "Medium Capital"},
                   {200001, "Heavy Capital"}, {800001, "Very Heavy Capital"}};
    // The first limit above the strength wins, so the table must stay in ascending order. A
    // strength of 600 is "Light", 601 is "Average", and 800001 passes every limit and gets the
    // last word below.
    for (const auto &r : ratings) {
        if (strength < r.below) {
            return r.word;
        }
    }
    return "Ultra Heavy Capital";
}

// Draws one fact: the label in grey and the value below it in green. Texts
// are drawn as they are, never used as formats.
void info_row(int x, int y, int d, const char *label, const char *value)
{
    gr_set_color_record(&Ss_grey);
    gr_screen.gf_string(x, y + d, label, true);
    // A null or empty value leaves just the label, which is how an unknown manufacturer is shown.
    if (value && value[0]) {
        gr_set_color_record(&Ss_green);
        gr_screen.gf_string(x + 4, y + d + 10, value, true);
    }
}

void copy_text(char *out, size_t size, const char *text)
{
    engine_strlcpy(out, text ? text : "", size);
}

}  // namespace

// Each fact prefers the text given in the class table and falls back to a value worked out from
// the class or its model. Rows are 20 pixels apart, with the value 10 below its label.
void ss_draw_ship_info()
{
    const ship_class_info *sip = class_info(Ship_select_class);
    if (!sip) {
        return;
    }
    ss_init_colors();
    // A writable view of the same class record as sip, needed only because the German case below
    // edits length_text in place.
    ship_class_info *owned = &Ship_classes[Ship_select_class];
    const int res = ss_res();
    const int x = Ss_info_origin[res][0], y = Ss_info_origin[res][1];
    // May be null. The rows that need the model then show "Unknown" or count banks instead of gun
    // points, and the turret row is left out.
    const loaded_model *pm = (Ship_select_model >= 0) ? model_get_polymodel(Ship_select_model) : nullptr;
    char value[NAME_LENGTH + 64];
    char number[32];

    copy_text(value, sizeof(value), sip->name);
    strip_name_suffix(value);
    info_row(x, y, 0, XSTR("Class", 739), value);

    if (sip->type_text) {
        copy_text(value, sizeof(value), sip->type_text);
    } else {
        ship_class_type_name(value, Ship_select_class, (int)sizeof(value));
    }
    info_row(x, y, 20, XSTR("Type", 740), value);

    if (sip->length_text) {
        if (Lcl_current_lang == LCL_GERMAN) {
            // "Meters" runs past the box in German: its final letter is
            // blanked once, in the class's own text.
            char *meters = strstr(owned->length_text, "Meters");
            if (meters) {
                // Index 5 is the final "s": "20 Meters" becomes "20 Meter ". The next frame's
                // strstr no longer finds the word, so the text is not changed again.
                meters[5] = ' ';
            }
        }
        copy_text(value, sizeof(value), sip->length_text);
    } else if (!pm) {
        copy_text(value, sizeof(value), "Unknown");
    } else {
        // Length is the model's extent along z, cut to whole metres: from -8.5 to 10.0 gives "18
        // M".
        snprintf(value, sizeof(value), "%d M", (int)(pm->box_max.z - pm->box_min.z));
    }
    info_row(x, y, 40, XSTR("Length", 741), value);

    snprintf(value, sizeof(value), XSTR("%d m/s", 743), (int)sip->max_velocity.z);
    info_row(x, y, 60, XSTR("Max Velocity", 742), value);

    if (sip->maneuverability_text) {
        copy_text(value, sizeof(value), sip->maneuverability_text);
    } else if (!pm) {
        copy_text(value, sizeof(value), "Unknown");
    } else {
        copy_text(value, sizeof(value),
                  maneuverability_rating((int)(sip->rotation_time.x + sip->rotation_time.y)));
    }
    info_row(x, y, 80, XSTR("Maneuverability", 744), value);

    if (sip->armor_text) {
        copy_text(value, sizeof(value), sip->armor_text);
    } else {
        copy_text(value, sizeof(value), armor_rating((int)(sip->max_hull_strength + sip->max_shield_strength)));
    }
    info_row(x, y, 100, XSTR("Armor", 745), value);

    const char *gun_label = XSTR("Gun Mounts", 746);
    if (sip->gun_mounts_text) {
        copy_text(value, sizeof(value), sip->gun_mounts_text);
    } else if (!pm) {
        // Without the model only the number of banks is known, not the gun points in them, so the
        // label changes along with the meaning of the number.
        gun_label = "Gun Banks";
        copy_text(value, sizeof(value), sip->primary_bank_count ? int_to_str(sip->primary_bank_count, number, 10)
                                                                : "None");
    } else {
        // Adds up the firing points of all gun banks: two banks with two slots each show 4.
        int points = 0;
        for (int b = 0; b < pm->gun_bank_count && pm->gun_banks; b++) {
            points += pm->gun_banks[b].slot_count;
        }
        copy_text(value, sizeof(value), points ? int_to_str(points, number, 10) : "None");
    }
    info_row(x, y, 120, gun_label, value);

    if (sip->missile_banks_text) {
        copy_text(value, sizeof(value), sip->missile_banks_text);
    } else {
        copy_text(value, sizeof(value), sip->secondary_bank_count ? int_to_str(sip->secondary_bank_count, number, 10)
                                                                  : "None");
    }
    info_row(x, y, 140, XSTR("Missile Banks", 747), value);

    int d = 160;
    int turrets = 0;
    if (pm && sip->subsystems) {
        for (int i = 0; i < sip->subsystem_count; i++) {
            if (sip->subsystems[i].type == SUBSYSTEM_TURRET) {
                turrets++;
            }
        }
    }
    // The turret row appears only when there are turrets, and it pushes the manufacturer down from
    // 160 to 180.
    if (turrets > 0) {
        info_row(x, y, d, "Turrets", int_to_str(turrets, number, 10));
        d += 20;
    }

    if (sip->manufacturer_text) {
        copy_text(value, sizeof(value), sip->manufacturer_text);
    } else if (sip->species >= 0 && sip->species < (int)Species.size()) {
        copy_text(value, sizeof(value), Species[sip->species].species_name);
    } else {
        value[0] = '\0';
    }
    info_row(x, y, d, XSTR("Manufacturer", 748), value);
}
