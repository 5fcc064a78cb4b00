// The team select screen: the ship icons and callsigns of the local team's
// slots, the team's ship pool, the information panel of the chosen class
// and the lock state, with drags between them. On the host a drop goes to
// the team select model; elsewhere it goes to the server as a request.

#include "network/multiteamselect.h"
#include "network/multiteamselect_internal.h"

#include "bmpman/bmpman.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "menuui/snazzyui.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "osapi/osapi.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

namespace {

// These values index the rows of Buttons and the button field of TEXTS, so a new button needs its
// table entry at the same position, before NUM_BUTTONS.
enum {
    BUTTON_BRIEFING = 0,
    BUTTON_SHIP_SELECTION,
    BUTTON_WEAPON_LOADOUT,
    BUTTON_POOL_UP,
    BUTTON_POOL_DOWN,
    BUTTON_COMMIT,
    BUTTON_LOCK,
    NUM_BUTTONS
};

// The first index is screen_res(), the second the button enum. The pool arrows have -1 for a text
// position because no entry of TEXTS names them.
ui_button_info Buttons[2][NUM_BUTTONS] = {
    {
        ui_button_info("CB_00", 7, 3, 37, 7, 0),
        ui_button_info("CB_01", 7, 19, 37, 23, 1),
        ui_button_info("CB_02", 7, 35, 37, 39, 2),
        ui_button_info("TSB_03", 5, 303, -1, -1, 3),
        ui_button_info("TSB_04", 5, 454, -1, -1, 4),
        ui_button_info("TSB_09", 571, 425, 572, 413, 9),
        ui_button_info("TSB_34", 603, 374, 602, 364, 34),
    },
    {
        ui_button_info("2_CB_00", 12, 5, 59, 12, 0),
        ui_button_info("2_CB_01", 12, 31, 59, 37, 1),
        ui_button_info("2_CB_02", 12, 56, 59, 62, 2),
        ui_button_info("2_TSB_03", 8, 485, -1, -1, 3),
        ui_button_info("2_TSB_04", 8, 727, -1, -1, 4),
        ui_button_info("2_TSB_09", 914, 681, 937, 660, 9),
        ui_button_info("2_TSB_34", 966, 599, 964, 584, 34),
    },
};

// A caption with its string id, the button whose text position it takes, and its colour set;
// create_window() adds these to the window.
struct button_text {
    const char *text;
    int id;
    int button;
    int colour_set;
};
const button_text TEXTS[] = {
    {"Briefing", 765, BUTTON_BRIEFING, UI_XSTR_COLOR_GREEN},
    {"Ship Selection", 1067, BUTTON_SHIP_SELECTION, UI_XSTR_COLOR_GREEN},
    {"Weapon Loadout", 1068, BUTTON_WEAPON_LOADOUT, UI_XSTR_COLOR_GREEN},
    {"Commit", 1062, BUTTON_COMMIT, UI_XSTR_COLOR_PINK},
    {"Lock", 1270, BUTTON_LOCK, UI_XSTR_COLOR_GREEN},
};

const char *const BACKGROUNDS[2] = {"TeamSelect", "2_TeamSelect"};
const char *const MASKS[2] = {"TeamSelect-M", "2_TeamSelect-M"};

// Mask values of the pool icons, the ship icons (slot s: 10 + 2s) and the
// callsigns (11 + 2s).
const int POOL_REGION = 5;
const int POOL_SHOWN = 4;
const int SLOT_REGION = 10;
// The pool icons take mask values 5 to 8 and the twelve slots take 10 to 33, two each, so 4 + 24 =
// 28 regions; value 9 belongs to no item.
const int NUM_REGIONS = POOL_SHOWN + 2 * TS_SLOTS;

// Indexed by resolution, slot, then x and y. Each group of four slots forms a diamond: top, left,
// right, bottom.
const int SHIP_ICON_POS[2][TS_SLOTS][2] = {
    {{128, 301}, {91, 347}, {166, 347}, {128, 395}, {290, 301}, {253, 347}, {328, 347}, {290, 395}, {453, 301},
     {416, 347}, {491, 347}, {453, 395}},
    {{205, 482}, {146, 555}, {266, 555}, {205, 632}, {464, 482}, {405, 555}, {525, 555}, {464, 632}, {725, 482},
     {666, 555}, {786, 555}, {725, 632}},
};
// The left edge and top of each callsign box, in the slot order of SHIP_ICON_POS; the text is
// centred over CALLSIGN_WIDTH from there.
const int CALLSIGN_POS[2][TS_SLOTS][2] = {
    {{112, 330}, {74, 377}, {149, 377}, {112, 424}, {274, 330}, {236, 377}, {311, 377}, {274, 424}, {437, 330},
     {399, 377}, {474, 377}, {437, 424}},
    {{187, 517}, {126, 592}, {248, 592}, {187, 667}, {446, 517}, {385, 592}, {507, 592}, {446, 667}, {707, 517},
     {646, 592}, {768, 592}, {707, 667}},
};
const int CALLSIGN_WIDTH = 69;
// Buffers for callsigns are 8 bytes longer than this, so writing a terminator at index 28 stays
// inside them.
const int CALLSIGN_MAX_CHARS = 28;
const int POOL_POS[2][POOL_SHOWN][2] = {{{23, 331}, {23, 361}, {23, 391}, {23, 421}},
                                        {{37, 530}, {37, 578}, {37, 626}, {37, 674}}};
const int POOL_COUNT_OFFSET = 20;
// For each resolution: x, y and the width in which the text is centred.
const int LOCK_TEXT_BOX[2][3] = {{95, 467, 426}, {152, 747, 688}};
const int INFO_POS[2][2] = {{33, 150}, {53, 240}};
const int INFO_VALUE_OFFSET = 150;
const int INFO_ROW = 10;

UI_WINDOW Window;
// Guards everything that touches Window, the buttons or the regions: set at the end of
// create_window(), cleared by teamselect_close().
int Window_created = 0;
int Background = -1;
snazzy_region Regions[NUM_REGIONS];
// Set by the Commit button or Ctrl+Enter and acted on at the end of teamselect_frame(), after the
// frame is drawn.
int Commit_requested = 0;
// The item pressed on, and its class, while tracking.
int Press_kind = -1;
int Press_index = -1;
// Kept from the moment of the press, because the mouse may already be over another item when the
// first movement turns the press into a drag.
int Press_class = -1;

// The first index of every layout table here: 1 for GR_1024, 0 for any other resolution.
int screen_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

ts_team_record &local_team()
{
    return Ts_teams[teamselect_local_team()];
}

void play(int sound)
{
    gamesnd_play_interface_sound(sound);
}

// The next screen is recorded before the event is posted, so it is already set when the event is
// handled.
void to_screen(int screen, int event)
{
    play(TS_SOUND_CLICK);
    Common_next_screen = screen;
    gameseq_post_event(event);
}

// The item of a mask value: its kind and index (-1 none), whether it can be
// pressed on, and the class it carries (-1 none).
struct item {
    int kind = -1;
    int index = -1;
    bool valid = false;
    int ship_class = -1;
};

// Turns a mask value into an item. A slot or pool position that can't be pressed still gets its
// kind and index, so it can be hovered or serve as a drop target; a value outside both ranges
// leaves kind and index at -1.
item item_of_region(int region)
{
    item it;
    const ts_team_record &t = local_team();
    if (region >= POOL_REGION && region < POOL_REGION + POOL_SHOWN) {
        it.kind = TS_ITEM_POOL;
        it.index = region - POOL_REGION;
        // The index is the position on screen; the scroll offset is added only to find the class.
        // With pool_scroll 2, icon 1 carries class number 3 of the list, counting from 0.
        it.ship_class = teamselect_pool_class(it.index + Ts_screen.pool_scroll);
        it.valid = it.ship_class >= 0 && Cur_ship_pool && Cur_ship_pool[it.ship_class] >= 1;
    } else if (region >= SLOT_REGION && region < SLOT_REGION + 2 * TS_SLOTS) {
        // Each slot owns two values, even offsets for the ship and odd for the callsign. Region 15
        // gives offset 5, so slot 2 with remainder 1: the callsign of slot 2.
        const int slot = (region - SLOT_REGION) / 2;
        it.index = slot;
        if ((region - SLOT_REGION) % 2 == 0) {
            it.kind = TS_ITEM_SHIP_SLOT;
            // Both marks without a ship class are negative, so one comparison rules out a missing
            // slot and an emptied one.
            it.valid = t.slot_classes[slot] >= 0;
            it.ship_class = it.valid ? t.slot_classes[slot] : -1;
        } else {
            it.kind = TS_ITEM_PLAYER_SLOT;
            it.valid = t.slot_players[slot] != nullptr;
        }
    }
    return it;
}

// Whether the local player may start dragging the item now.
bool may_drag(int kind, int index, int ship_class)
{
    const net_player *me = local_net_player;
    // The index check protects the slot arrays read below; an observer or a missing local player
    // can drag nothing.
    if (!me || (me->flags & NPF_OBSERVER) || index < 0) {
        return false;
    }
    const ts_team_record &t = local_team();
    switch (kind) {
    case TS_ITEM_PLAYER_SLOT:
        // Players are moved only before the team locks, and only by whoever has authority over its
        // slots. Pool ships, in contrast, can be dragged only after the lock.
        return !t.locked && teamselect_has_authority(-1) && t.slot_players[index];
    case TS_ITEM_POOL:
        return t.locked && ship_class >= 0 && Cur_ship_pool && Cur_ship_pool[ship_class] >= 1;
    case TS_ITEM_SHIP_SLOT:
        return !teamselect_slot_disabled(index, -1) && t.slot_classes[index] >= 0;
    default:
        return false;
    }
}

// Hands the finished drag to the model or the server; the slots are not changed here. A target
// outside all items arrives with kind -1.
void drop(const item &target)
{
    const int from_kind = Ts_screen.drag_kind;
    const int from_index = Ts_screen.drag_index;
    const int sc = Ts_screen.drag_class;
    // A client changes nothing locally: it sends the request and returns. The host goes on to the
    // model below, with -1 naming the local player as requester.
    if (local_net_player && !(local_net_player->flags & NPF_HOST)) {
        multi_send_wss_change_request(local_net_player->player_id, from_kind, from_index, target.kind, target.index,
                                      -1, sc, 2, nullptr);
        return;
    }
    // Applying expects a validated drop, so the check must come first; a refused drop leaves the
    // slots as they were.
    if (teamselect_validate_drop(from_kind, from_index, target.kind, target.index, sc, -1)) {
        teamselect_apply_drop(from_kind, from_index, target.kind, target.index, sc, -1);
    }
}

void draw_bitmap(int handle, int x, int y)
{
    common_draw_bitmap_at(handle, x, y);
}

void draw_background()
{
    int w = 0;
    int h = 0;
    // Without a bitmap of exactly the screen's size, parts of the previous frame would stay
    // visible, so the screen is cleared first where the renderer offers that.
    if (Background < 0 || bm_get_info(Background, &w, &h) < 0 || w != gr_screen.max_w_unscaled ||
        h != gr_screen.max_h_unscaled) {
        if (gr_screen.gf_clear) {
            gr_screen.gf_clear();
        }
    }
    draw_bitmap(Background, 0, 0);
}

void draw_text(int x, int y, const char *text)
{
    gr_screen.gf_string(x, y, text, true);
}

void draw_centred(int x, int y, int width, const char *text)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    // A text 49 wide in a box of 69 starts 10 to the right of x; one wider than the box starts
    // left of x by half the excess.
    draw_text(x + (width - w) / 2, y, text);
}

// The slot's callsign box text: the player's callsign, else "AI" for a
// player start or "<AI>".
void callsign_text(const ts_team_record &t, int team, int slot, char *out, int size)
{
    const net_player *np = t.slot_players[slot];
    if (np) {
        snprintf(out, size, "%s", np->pilot ? np->pilot->callsign : "");
    } else if (teamselect_slot_player_start(team, slot)) {
        snprintf(out, size, "%s", XSTR("AI", 738));
    } else {
        snprintf(out, size, "<%s>", XSTR("AI", 738));
    }
}

// The tests run in order of priority and the first match wins: own slot before the lock, disabled,
// selected, own slot after the lock, hovered, plain.
int ship_icon_frame(const ts_team_record &t, int slot)
{
    const net_player *me = local_net_player;
    // Without a local player the value -1 matches no slot.
    const int own = me ? me->loadout_slot_index : -1;
    if (!t.locked && slot == own) {
        return 5;
    }
    if (teamselect_slot_disabled(slot, -1)) {
        return 4;
    }
    if (Ts_screen.selected_kind == TS_ITEM_SHIP_SLOT && Ts_screen.selected_index == slot) {
        return 2;
    }
    // Comes after the selection test, so the player's own ship shows frame 2 while selected, and
    // before the hover test, so hovering doesn't change it.
    if (slot == own) {
        return 3;
    }
    if (Ts_screen.hover_kind == TS_ITEM_SHIP_SLOT && Ts_screen.hover_index == slot) {
        return 1;
    }
    return 0;
}

void draw_slots()
{
    const int res = screen_res();
    const int team = teamselect_local_team();
    const ts_team_record &t = Ts_teams[team];
    for (int s = 0; s < TS_SLOTS; s++) {
        // A slot that isn't in the mission draws neither icon nor callsign. An emptied slot draws
        // an icon without a class and keeps its callsign box.
        if (t.slot_classes[s] == TS_CLASS_NO_SLOT) {
            continue;
        }
        const int x = SHIP_ICON_POS[res][s][0];
        const int y = SHIP_ICON_POS[res][s][1];
        if (t.slot_classes[s] == TS_CLASS_EMPTY) {
            ss_draw_slot_icon(x, y, -1, 0);
        } else {
            ss_draw_slot_icon(x, y, t.slot_classes[s], ship_icon_frame(t, s));
        }
        if (teamselect_tvt_game() && t.slot_players[s] && (t.slot_players[s]->flags & NPF_TEAM_CAPTAIN)) {
            gr_set_color_record(&alpha_color_bright_blue);
            draw_text(x - 5, y - 5, XSTR("C", 737));
        }

        char name[CALLSIGN_MAX_CHARS + 8];
        callsign_text(t, team, s, name, (int)sizeof(name));
        // Caps the text at 28 characters before it is fitted to the box's pixel width; a shorter
        // text already ends earlier and is unaffected.
        name[CALLSIGN_MAX_CHARS] = '\0';
        gr_force_fit_string(name, (int)sizeof(name), CALLSIGN_WIDTH);
        // Only a slot with a player lights up; the AI texts stay silver under the mouse.
        const bool hot = Ts_screen.hover_kind == TS_ITEM_PLAYER_SLOT && Ts_screen.hover_index == s && t.slot_players[s];
        gr_set_color_record(hot ? &alpha_color_white : &alpha_color_silver);
        draw_centred(CALLSIGN_POS[res][s][0], CALLSIGN_POS[res][s][1], CALLSIGN_WIDTH, name);
    }
}

void draw_pool()
{
    const int res = screen_res();
    for (int p = 0; p < POOL_SHOWN; p++) {
        const int sc = teamselect_pool_class(p + Ts_screen.pool_scroll);
        // Classes are numbered without gaps, so the first -1 means that the remaining positions
        // are empty too.
        if (sc < 0) {
            break;
        }
        int frame = 0;
        if (Ts_screen.selected_kind == TS_ITEM_POOL && Ts_screen.selected_index == p) {
            frame = 2;
        } else if (Ts_screen.hover_kind == TS_ITEM_POOL && Ts_screen.hover_index == p) {
            frame = 1;
        }
        const int x = POOL_POS[res][p][0];
        const int y = POOL_POS[res][p][1];
        ss_draw_slot_icon(x, y, sc, frame);
        char count[16];
        snprintf(count, sizeof(count), "%d", Cur_ship_pool[sc]);
        gr_set_color_record(&alpha_color_silver);
        draw_text(x - POOL_COUNT_OFFSET, y, count);
    }
}

// Rows are INFO_ROW apart: at the lower resolution row 8 lies at 150 + 8 * 10 = 230. A null or
// empty value leaves the label alone.
void draw_info_row(int row, const char *label, const char *value)
{
    const int res = screen_res();
    const int x = INFO_POS[res][0];
    const int y = INFO_POS[res][1] + row * INFO_ROW;
    gr_set_color_record(&alpha_color_silver);
    draw_text(x, y, label);
    if (value && value[0]) {
        gr_set_color_record(&alpha_color_bright_blue);
        draw_text(x + INFO_VALUE_OFFSET, y, value);
    }
}

void draw_info()
{
    const int sc = Ts_screen.info_class;
    // Rejects -1, which means no class is chosen, and any index past the loaded classes or the
    // table itself.
    if (sc < 0 || sc >= Num_ship_classes || sc >= MAX_SHIP_CLASSES) {
        return;
    }
    const ship_class_info &sip = Ship_classes[sc];
    char name[NAME_LENGTH];
    // The suffix is stripped from a local copy, because strip_name_suffix() edits its argument and
    // the class table must keep the full name.
    snprintf(name, sizeof(name), "%s", sip.name);
    strip_name_suffix(name);
    char speed[32];
    // The cast drops the fraction: 79.9 is shown as 79.
    snprintf(speed, sizeof(speed), XSTR("%d m/s", 743), (int)sip.max_velocity.z);
    draw_info_row(0, XSTR("Class", 739), name);
    draw_info_row(1, XSTR("Type", 740), sip.type_text);
    draw_info_row(2, XSTR("Length", 741), sip.length_text);
    draw_info_row(3, XSTR("Max Velocity", 742), speed);
    draw_info_row(4, XSTR("Maneuverability", 744), sip.maneuverability_text);
    draw_info_row(5, XSTR("Armor", 745), sip.armor_text);
    draw_info_row(6, XSTR("Gun Mounts", 746), sip.gun_mounts_text);
    draw_info_row(7, XSTR("Missile Banks", 747), sip.missile_banks_text);
    draw_info_row(8, XSTR("Manufacturer", 748), sip.manufacturer_text);
}

void draw_buttons()
{
    const int res = screen_res();
    // Forced each frame to mark the screen the player is on.
    Buttons[res][BUTTON_SHIP_SELECTION].button.draw_forced(2);
    ui_button_info &lock = Buttons[res][BUTTON_LOCK];
    const net_player *me = local_net_player;
    if (teamselect_local_team_locked()) {
        draw_bitmap(Ts_lock_frames[2], lock.x, lock.y);
    } else if (teamselect_tvt_game() &&
               !(me && (me->flags & NPF_TEAM_CAPTAIN) && (me->flags & NPF_HOST))) {
        draw_bitmap(Ts_lock_frames[0], lock.x, lock.y);
    } else if (!lock.button.button_down() && !lock.button.button_hilighted()) {
        // The window draws the highlighted and pressed frames only.
        draw_bitmap(Ts_lock_frames[0], lock.x, lock.y);
    }
}

void draw_lock_text()
{
    const int res = screen_res();
    const char *text = Ts_screen.lock_text ? XSTR("Ships/Weapons Are Now Free", 750)
                                           : XSTR("Ships/Weapons Locked", 749);
    gr_set_color_record(&alpha_color_bright_blue);
    draw_centred(LOCK_TEXT_BOX[res][0], LOCK_TEXT_BOX[res][1], LOCK_TEXT_BOX[res][2], text);
}

// The carried item follows the mouse from where it was picked up.
void draw_drag()
{
    if (!Ts_screen.dragging) {
        return;
    }
    int mx = 0;
    int my = 0;
    mouse_get_pos_base_res(&mx, &my);
    // The offset from the grab point is added to the item's home position, so the item doesn't
    // jump to the cursor. An icon at (23, 331) grabbed at (30, 340) is drawn at (43, 351) once the
    // mouse reaches (50, 360).
    const int dx = mx - Ts_screen.grab_x;
    const int dy = my - Ts_screen.grab_y;
    const int res = screen_res();
    const int i = Ts_screen.drag_index;
    switch (Ts_screen.drag_kind) {
    case TS_ITEM_PLAYER_SLOT: {
        char name[CALLSIGN_MAX_CHARS + 8];
        // The name is read from the slot again each frame rather than stored at the press, so it
        // follows a change of the slot during the drag.
        callsign_text(local_team(), teamselect_local_team(), i, name, (int)sizeof(name));
        name[CALLSIGN_MAX_CHARS] = '\0';
        gr_force_fit_string(name, (int)sizeof(name), CALLSIGN_WIDTH);
        gr_set_color_record(&alpha_color_silver);
        draw_centred(CALLSIGN_POS[res][i][0] + dx, CALLSIGN_POS[res][i][1] + dy, CALLSIGN_WIDTH, name);
        break;
    }
    case TS_ITEM_POOL:
        // Uses the class stored when the drag began, since the class at this pool position can
        // change with the scroll offset or the pool's contents.
        ss_draw_slot_icon(POOL_POS[res][i][0] + dx, POOL_POS[res][i][1] + dy, Ts_screen.drag_class, 0);
        break;
    case TS_ITEM_SHIP_SLOT:
        ss_draw_slot_icon(SHIP_ICON_POS[res][i][0] + dx, SHIP_ICON_POS[res][i][1] + dy, Ts_screen.drag_class, 0);
        break;
    default:
        break;
    }
}

void button_pressed(int button)
{
    switch (button) {
    case BUTTON_BRIEFING:
        to_screen(COMMON_BRIEFING_SCREEN, GS_EVENT_START_BRIEFING);
        break;
    case BUTTON_SHIP_SELECTION:
        // This screen is already open, so the press only gets the refusal sound.
        play(TS_SOUND_REFUSED);
        break;
    case BUTTON_WEAPON_LOADOUT:
        to_screen(COMMON_WEAPON_SCREEN, GS_EVENT_WEAPON_SELECTION);
        break;
    case BUTTON_POOL_UP:
        if (Ts_screen.pool_scroll > 0) {
            play(TS_SOUND_CLICK);
            Ts_screen.pool_scroll--;
        } else {
            play(TS_SOUND_REFUSED);
        }
        break;
    case BUTTON_POOL_DOWN:
        // Scrolling stops when the last class is in the bottom position. With 6 classes, offsets 0
        // and 1 may advance (6 > 4, 5 > 4), but offset 2 may not (4 > 4 fails).
        if (Ts_screen.pool_classes - Ts_screen.pool_scroll > POOL_SHOWN) {
            play(TS_SOUND_CLICK);
            Ts_screen.pool_scroll++;
        } else {
            play(TS_SOUND_REFUSED);
        }
        break;
    case BUTTON_COMMIT:
        // Only noted here, so that the commit runs once the frame has been drawn.
        Commit_requested = 1;
        break;
    case BUTTON_LOCK:
        teamselect_lock_pressed();
        break;
    default:
        break;
    }
}

void create_window()
{
    const int res = screen_res();
    // The window must exist before the mask, buttons and captions are attached to it.
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    Background = bm_load(BACKGROUNDS[res]);
    for (int i = 0; i < NUM_BUTTONS; i++) {
        ui_create_screen_button(&Window, &Buttons[res][i], i == BUTTON_POOL_UP || i == BUTTON_POOL_DOWN);
    }
    for (const button_text &t : TEXTS) {
        const ui_button_info &b = Buttons[res][t.button];
        Window.add_xstr(XSTR(t.text, t.id), t.id, b.text_x, b.text_y, &Buttons[res][t.button].button, t.colour_set,
                        -1);
    }
    // A player without authority over the team's slots can't press Lock.
    if (!teamselect_has_authority(-1)) {
        Buttons[res][BUTTON_LOCK].button.disable();
    }
    // The ids given here must match the ranges item_of_region() decodes, and the pool regions come
    // first in the array.
    for (int i = 0; i < POOL_SHOWN; i++) {
        snazzy_menu_add_region(&Regions[i], "", POOL_REGION + i, 0, -1);
    }
    // Ids alternate between ship icon and callsign, slot by slot, starting at SLOT_REGION.
    for (int i = 0; i < 2 * TS_SLOTS; i++) {
        snazzy_menu_add_region(&Regions[POOL_SHOWN + i], "", SLOT_REGION + i, 0, -1);
    }
    chatbox_open(CHATBOX_LAYOUT_SCREENS);
    Commit_requested = 0;
    Window_created = 1;
    // Brings the pool count and slot classes up to date before the first frame draws them.
    teamselect_refresh_slots();
}

// Written by teamselect_frame() and read by teamselect_handle_mouse() later in the same frame; -1
// matches no item.
int Mouse_region = -1;

}  // namespace

void teamselect_screen_lock_done()
{
    if (Window_created) {
        Buttons[screen_res()][BUTTON_LOCK].button.disable();
    }
}

void teamselect_init()
{
    common_select_init();
    // Both are set to this screen, so no change of screen is pending until to_screen() names
    // another.
    Common_current_screen = Common_next_screen = COMMON_SS_SCREEN;
    // Entering again without a close in between keeps the existing window and its buttons.
    if (!Window_created) {
        create_window();
    }
    multi_common_load_palette();
    if (local_net_player) {
        local_net_player->state = NETPLAYER_STATE_SHIP_SELECT;
    }
}

// A press passes through two states. Tracking starts on a valid item and remembers it with the
// grab point; the first movement then turns it into a drag if may_drag() allows. Release ends
// tracking without effect, or ends a drag with a drop. Mouse_region must be current before the
// call.
void teamselect_handle_mouse()
{
    const item under = item_of_region(Mouse_region);
    if (under.kind == TS_ITEM_PLAYER_SLOT && under.valid &&
        (Ts_screen.hover_kind != under.kind || Ts_screen.hover_index != under.index)) {
        // Sounds once on reaching an occupied callsign, not on each frame the mouse rests there;
        // hence the comparison with the old hover before it is overwritten.
        play(TS_SOUND_CLICK);
    }
    Ts_screen.hover_kind = under.kind;
    Ts_screen.hover_index = under.index;

    const bool held = (ui_mouse.b1_status & UI_MOUSE_DOWN) != 0;
    int mx = 0;
    int my = 0;
    mouse_get_pos_base_res(&mx, &my);

    if (!Ts_screen.dragging) {
        // The button came up without a drag: the press is over, but the selection and information
        // panel it set remain.
        if (Ts_screen.tracking && !held) {
            Ts_screen.tracking = 0;
        }
        // Tests the button's state, not the moment it went down, so a button already held counts
        // as a press when the mouse reaches a valid item.
        if (held && !Ts_screen.tracking && under.valid) {
            Ts_screen.tracking = 1;
            Press_kind = under.kind;
            Press_index = under.index;
            Press_class = under.ship_class;
            // Pressing a callsign clears the ship selection and the panel, as a player carries no
            // class; a ship or pool icon becomes the selection and fills the panel.
            if (under.kind == TS_ITEM_PLAYER_SLOT) {
                Ts_screen.selected_kind = Ts_screen.selected_index = -1;
                Ts_screen.info_class = -1;
            } else {
                Ts_screen.selected_kind = under.kind;
                Ts_screen.selected_index = under.index;
                Ts_screen.info_class = under.ship_class;
            }
            Ts_screen.grab_x = mx;
            Ts_screen.grab_y = my;
        } else if (Ts_screen.tracking && held && (mx != Ts_screen.grab_x || my != Ts_screen.grab_y)) {
            // When refused, tracking stays on, so the test is repeated on later frames while the
            // button is held and the mouse is away from the grab point.
            if (may_drag(Press_kind, Press_index, Press_class)) {
                Ts_screen.dragging = 1;
                Ts_screen.drag_kind = Press_kind;
                Ts_screen.drag_index = Press_index;
                Ts_screen.drag_class = Press_kind == TS_ITEM_PLAYER_SLOT ? -1 : Press_class;
                Ts_screen.tracking = 0;
            }
        }
        return;
    }
    if (!held) {
        // The drag ends whatever becomes of the drop; the target is the item under the mouse in
        // this frame.
        Ts_screen.dragging = 0;
        drop(under);
    }
}

void teamselect_frame()
{
    if (!Window_created) {
        return;
    }
    const int res = screen_res();
    // The region menu reads the mouse itself: this frame's input first, so
    // that it sees what the window's step sees.
    os_poll();
    Mouse_region = snazzy_menu_do(Window.mask_pixels, Window.mask_width, Window.mask_height, NUM_REGIONS, Regions,
                                  nullptr, 0, nullptr);

    // The chat box handles the input first, and what it returns is what the window processes.
    const int key = Window.process(chatbox_handle_input(-1));
    switch (key) {
    case KEY_TAB:
        to_screen(COMMON_WEAPON_SCREEN, GS_EVENT_WEAPON_SELECTION);
        break;
    case KEY_CTRLED_BIT | KEY_ENTER:
        Commit_requested = 1;
        break;
    case KEY_ESC:
        play(TS_SOUND_CLICK);
        multi_request_quit(3, -1, -1, -1);
        break;
    default:
        break;
    }

    for (int i = 0; i < NUM_BUTTONS; i++) {
        if (Buttons[res][i].button.pressed()) {
            button_pressed(i);
            // At most one button is handled per frame, the lowest index first.
            break;
        }
    }
    // A button may have left the screen.
    if (!Window_created) {
        return;
    }

    // Runs before the drawing so that hover, selection and drag changes show in the same frame.
    teamselect_handle_mouse();
    draw_background();
    Window.draw();
    // Has to follow Window.draw(), because it paints the forced button frame and the Lock frames
    // that the window doesn't draw.
    draw_buttons();
    draw_slots();
    draw_pool();
    draw_info();
    draw_lock_text();
    chatbox_draw();
    multi_common_render_voice_icon();
    // Drawn last so that the carried item lies above everything else on the screen.
    draw_drag();

    if (Commit_requested) {
        // Cleared before the call, so a commit that fails its checks isn't tried again on the next
        // frame.
        Commit_requested = 0;
        teamselect_commit_pressed();
    }
    gr_flip();
}

void teamselect_close()
{
    // Comes before the window test because the model's set-up loads these frames, so they can be
    // present when the window was never created.
    teamselect_release_lock_frames();
    if (!Window_created) {
        return;
    }
    snazzy_flush();
    if (Background >= 0) {
        bm_release(Background);
        Background = -1;
    }
    Window.destroy();
    Window_created = 0;
    // Drops a press or drag in progress, so the screen doesn't reopen in the middle of one.
    Ts_screen.tracking = Ts_screen.dragging = 0;
}
