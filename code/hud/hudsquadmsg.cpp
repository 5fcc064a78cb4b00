// The squad-message menu: states, lists, keys, drawing and time-out. The
// orders it gives are carried out by the AI's squad orders.

#include "hud/hudsquadmsg.h"
#include "hud/hudsquadmsg_internal.h"

#include "ai/ai.h"
#include "ai/aisquadorders.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "iff_defs/iff_defs.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "weapon/emp.h"
#include <cstdio>
#include <cstring>
#include <strings.h>

// The HUD configuration's number of the menu's gauge ("comm menu").
#define HUD_GAUGE_SQUAD_MENU 36

// Positions of the addressee kinds in the type menu.
enum { TYPE_SHIPS, TYPE_WINGS, TYPE_ALL_FIGHTERS, TYPE_REINFORCEMENTS, TYPE_REARM, TYPE_ABORT_REARM };

// Runs the menu through which the player gives orders to ships and wings, as a state machine
// stepped by squadmsg_frame. squadmsg_toggle opens and closes it; a flag in Player says whether it
// is open, and Squadmsg_mode says which menu is up. squadmsg_shortcut_key parks a pressed key in
// Squadmsg_key, and the current menu draws its list, takes the key through squadmsg_get_key and
// then moves on with set_state or gives the order and closes. An item count of -1 asks the next
// menu to fill its list. A shortcut order narrows the ship and wing lists and is given as soon as
// an addressee is chosen.
static void copy_name(char *dest, size_t size, const char *text)
{
    std::snprintf(dest, size, "%s", text ? text : "");
}

// Tested against the array size as well as the count, since the index goes straight into Wings.
static bool wing_index_valid(int wingnum)
{
    return wingnum >= 0 && wingnum < Num_wings && wingnum < MAX_WINGS;
}

// The player's flag is the only record of an open menu. Without a Player the menu counts as
// closed.
static int menu_open()
{
    return Player && (Player->flags & PLAYER_FLAG_MSG_MENU);
}

static bool is_fighter_or_bomber(const ship *shipp)
{
    return (ship_get_class_flags(shipp) & (SCF_FIGHTER | SCF_BOMBER)) != 0;
}


squadmsg_menu_item Squadmsg_menu_items[SQUADMSG_MAX_MENU_ITEMS];
// -1 means that the list of the current state has not been built yet; 0 is a list that was built
// and came out empty.
int Squadmsg_num_items = 0;
// Index of the first item on the page shown; the number keys count from here.
int Squadmsg_first_item = 0;
int Squadmsg_mode = SQUADMSG_STATE_CLOSED;
// The order bit the menu was opened for, or -1 when the player picks the order himself. Closing
// the menu leaves it as it is; opening resets it.
int Squadmsg_shortcut_command = -1;
// The addressee whose orders are being chosen: a ship index, a wing index or
// SQUADMSG_ALL_FIGHTERS, depending on the state.
int Squadmsg_instance = -1;

static int Squadmsg_timeout = 1;
static int Squadmsg_key = -1;        // the key taken this frame
// Cleared at the start of each frame and set by squadmsg_get_key; a used key restarts the menu's
// time-out.
static int Squadmsg_key_used = 0;
// Until this time, number keys still held after the menu has closed are claimed, so that the press
// which chose an item does not also work as a flight key.
static int Squadmsg_key_eat_stamp = 1;
// The target and subsystem of the last look, kept only for comparison; the subsystem pointer is
// not followed.
static int Squadmsg_seen_target = -1;
static ship_subsys *Squadmsg_seen_subsys = nullptr;
// The page of the order menus, kept across their rebuilds.
static int Squadmsg_order_page = 0;

// The position in this table is the line on the page, so KEY_0 stands last among the digits as the
// tenth line. The page keys must stay at the end, where counted_keys can cut them off.
static const int Squadmsg_keys[] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6,
                                    KEY_7, KEY_8, KEY_9, KEY_0, KEY_PAGEUP, KEY_PAGEDOWN};
static const int SQUADMSG_NUM_KEYS = 12;

// Images of the menu: top, one line, bottom.
static int Squadmsg_images[3] = {-1, -1, -1};
static int Squadmsg_images_generation = 0;  // bitmap generation in which all three loaded, 0 none

// Base-resolution geometry, [0] 640x480, [1] 1024x768.
static const int Menu_x[2] = {445, 827};
static const int Menu_title_x[2] = {447, 829};
static const int Menu_page_x[2] = {590, 937};
static const int MENU_TOP_Y = 5;
static const int MENU_TITLE_Y = 6;
static const int MENU_LINES_Y = 17;
static const int MENU_NUMBER_OFFSET_X = 4;
static const int MENU_NUMBER_Y = 18;
static const int MENU_TEXT_OFFSET_X = 17;
static const int MENU_LINE_STEP = 10;
static const int MENU_PGUP_Y = 9;
static const int MENU_PGDN_Y = 120;

// Game sounds of opening and closing the menu.
static const int SQUADMSG_SND_OPEN = 29;
static const int SQUADMSG_SND_CLOSE = 30;

// Silent when the sound table is missing or the number lies outside it.
static void play_game_sound(int n)
{
    if (Snds && n >= 0 && n < Num_game_sounds) {
        snd_play(&Snds[n]);
    }
}

// Every resolution other than GR_1024 uses the 640x480 column of the position tables.
static int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// Both bits must be set; one of them alone does not make an observer here.
static bool local_observer()
{
    return game_is_multiplayer() && local_net_player &&
           (local_net_player->flags & (NPF_OBSERVER | 0x100)) == (NPF_OBSERVER | 0x100);
}

static bool local_may_message()
{
    return !game_is_multiplayer() || (local_net_player && multi_may_send_squad_message(local_net_player));
}

static bool comms_working()
{
    return Player_ship && hud_comm_state(Player_ship, 1) == 2;
}

static void remember_target()
{
    Squadmsg_seen_target = Player_ai ? Player_ai->target_obj : -1;
    Squadmsg_seen_subsys = Player_ai ? Player_ai->target_subsys : nullptr;
}

// The list of the old state is given up, not cleared: the -1 makes the ship, wing and
// reinforcement menus refill it on their next frame. Both page positions go back to the start.
static void set_state(int state)
{
    Squadmsg_mode = state;
    Squadmsg_num_items = -1;
    Squadmsg_first_item = 0;
    Squadmsg_order_page = 0;
}

// During an EMP effect on the local player neither opening nor closing takes place, so a caller
// cannot count on the menu having changed state.
void squadmsg_toggle()
{
    if (!Player || emp_active_local()) {
        return;
    }
    if (!menu_open()) {
        if (game_is_player_dead() || local_observer()) {
            return;
        }
        Squadmsg_num_items = -1;
        Squadmsg_first_item = 0;
        Squadmsg_order_page = 0;
        Squadmsg_key = -1;
        Squadmsg_mode = SQUADMSG_STATE_TYPE;
        Squadmsg_timeout = timestamp(SQUADMSG_TIMEOUT_MS);
        // Opening drops any earlier shortcut order, so squadmsg_shortcut has to store its order
        // after this call.
        Squadmsg_shortcut_command = -1;
        remember_target();
        play_game_sound(SQUADMSG_SND_OPEN);
        Player->flags |= PLAYER_FLAG_MSG_MENU;
    } else {
        // The closing sound is left out while a message is playing.
        if (!message_anything_playing()) {
            play_game_sound(SQUADMSG_SND_CLOSE);
        }
        Player->flags &= ~PLAYER_FLAG_MSG_MENU;
        Squadmsg_mode = SQUADMSG_STATE_CLOSED;
    }
}

// Opens the menu with the order already chosen, so that only the addressee is left to pick.
// Rearming is let through without working communications.
void squadmsg_shortcut(int order)
{
    if (!Player || !Player_ship) {
        return;
    }
    if (!comms_working() && order != SQUAD_ORDER_REARM) {
        return;
    }
    if (game_is_multiplayer()) {
        if (local_observer()) {
            return;
        }
        if (!local_may_message() && order != SQUAD_ORDER_REARM) {
            gamesnd_play_fail_sound();
        }
    }
    if (Player_ship->team == Iff_traitor || menu_open()) {
        return;
    }
    squadmsg_toggle();
    // squadmsg_toggle may have refused, for instance with the player dead; storing the order then
    // would leave it behind with no menu to use it.
    if (!menu_open()) {
        return;
    }
    Squadmsg_shortcut_command = order;
    // Capture is not offered to wings, so the type menu is skipped and the list of ships comes up
    // at once.
    if (order == SQUAD_ORDER_CAPTURE) {
        set_state(SQUADMSG_STATE_SHIPS);
    }
}

// The page keys belong to the menu only when the list is longer than a page; otherwise they are
// left to the rest of the game.
static int counted_keys()
{
    return Squadmsg_num_items > SQUADMSG_ITEMS_PER_PAGE ? SQUADMSG_NUM_KEYS : SQUADMSG_ITEMS_PER_PAGE;
}

static int menu_key_slot(int key)
{
    const int n = counted_keys();
    for (int i = 0; i < n; i++) {
        if (Squadmsg_keys[i] == key) {
            return i;
        }
    }
    return -1;
}

// Answers 1 when the menu claims the key, so the caller can keep it from its usual action. The key
// is only parked here; it takes effect when the menu is next drawn.
int squadmsg_shortcut_key(int key)
{
    if (!menu_open()) {
        // With the menu closed, it is the state of the keyboard that decides and not the key
        // passed in: while the stamp runs and any menu key is down, every key asked about is
        // claimed.
        if (Squadmsg_key_eat_stamp != 0 && !timestamp_passed(Squadmsg_key_eat_stamp)) {
            const int n = counted_keys();
            for (int i = 0; i < n; i++) {
                if (key_down_state[Squadmsg_keys[i]]) {
                    return 1;
                }
            }
        }
        return 0;
    }
    if (menu_key_slot(key) < 0) {
        return 0;
    }
    const int pressed = key_down_count(key);
    if (pressed) {
        Squadmsg_key = key;
    }
    // A key that is merely held is claimed too, though only a new press is parked.
    return (pressed || key_down_state[key & KEY_MASK]) ? 1 : 0;
}

// The item chosen by the key taken this frame (an index into the items), or
// -1. Page keys move the page.
static int squadmsg_get_key()
{
    if (emp_active_local()) {
        return -1;
    }
    const int key = Squadmsg_key;
    // Taken out at once, so that one press cannot act in two frames or in the menu that follows.
    Squadmsg_key = -1;
    if (key < 0) {
        return -1;
    }
    const int slot = menu_key_slot(key);
    if (slot < 0) {
        return -1;
    }
    // Set before the key's effect is known, so a page key at the end of the list still keeps the
    // menu from timing out.
    Squadmsg_key_used = 1;
    Squadmsg_key_eat_stamp = timestamp(SQUADMSG_KEY_EAT_MS);
    if (key == KEY_PAGEDOWN) {
        // With pages of ten and 23 items the first item goes 0, 10, 20 and stays there, because 20
        // + 10 is not below 23.
        if (Squadmsg_first_item + SQUADMSG_ITEMS_PER_PAGE < Squadmsg_num_items) {
            Squadmsg_first_item += SQUADMSG_ITEMS_PER_PAGE;
        }
        return -1;
    }
    if (key == KEY_PAGEUP) {
        if (Squadmsg_first_item > 0) {
            Squadmsg_first_item -= SQUADMSG_ITEMS_PER_PAGE;
            if (Squadmsg_first_item < 0) {
                Squadmsg_first_item = 0;
            }
        }
        return -1;
    }
    // On a second page starting at item 10, the key 3 is slot 2 and means item 12.
    const int item = Squadmsg_first_item + slot;
    if (item >= Squadmsg_num_items) {
        // A digit past the end of the list does not count as used, so it does not prolong the
        // menu's life.
        Squadmsg_key_used = 0;
        return -1;
    }
    // The reinforcement menu also receives its greyed items, since it closes on them without
    // sending anything. In the other menus a greyed item only gives the fail sound.
    if (Squadmsg_mode == SQUADMSG_STATE_REINFORCEMENTS || Squadmsg_menu_items[item].active) {
        return item;
    }
    gamesnd_play_interface_sound(SND_GENERAL_FAIL);
    return -1;
}

// ---------------------------------------------------------------- lists

static void add_item(int instance, int active, const char *text)
{
    // Accepts the unbuilt mark of -1, so a list can be started by simply adding to it.
    if (Squadmsg_num_items < 0) {
        Squadmsg_num_items = 0;
    }
    // Items beyond the array are dropped without notice. The counting functions go on counting, so
    // their result can exceed the length of the list.
    if (Squadmsg_num_items >= SQUADMSG_MAX_MENU_ITEMS) {
        return;
    }
    squadmsg_menu_item &it = Squadmsg_menu_items[Squadmsg_num_items++];
    it.instance = instance;
    it.active = active;
    copy_name(it.text, sizeof(it.text), text);
}

static bool ship_is_instructor(const ship *shipp)
{
    // Only the first ten letters count and case does not, so "Instructor 2" matches as well.
    return !strncasecmp(shipp->ship_name, "instructor", 10);
}

// A ship of the team can take the ship in: it can depart through a bay.
static bool can_depart(const ship *shipp)
{
    if (shipp->flags & SHIP_DISABLED) {
        return false;
    }
    // A ship with a subspace drive needs no carrier; one without it can leave only when its team
    // has one.
    return !(shipp->flags2 & SHIP2_NO_SUBSPACE_DRIVE) || ship_find_team_carrier(shipp->team) >= 0;
}

static bool ship_type_accepts_orders(const ship *shipp)
{
    // The type may be negative or beyond the table; such a ship takes no orders.
    const int type = ship_get_class_type(shipp);
    return type >= 0 && type < (int)Ship_types.size() && (Ship_types[type].ai_flags & STI_AI_ACCEPT_PLAYER_ORDERS);
}

// With add_to_list 0 it only counts, which the type menu uses to grey its ship line; otherwise the
// same ships go into the list. Both uses share one set of tests, so an open line leads to a list
// that is not empty.
int squadmsg_count_ships(int add_to_list)
{
    if (!Player_ship) {
        return 0;
    }
    int count = 0;
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        ship *shipp = squadmsg_object_ship(objp);
        if (!shipp || objp == player_obj || !ship_type_accepts_orders(shipp) || shipp->team != Player_ship->team) {
            continue;
        }
        // Ships that are dying or already leaving are passed over, and so are instructors and
        // ships that accept no order at all.
        if ((shipp->flags & (SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY)) || ship_is_instructor(shipp) ||
            shipp->orders_accepted == 0) {
            continue;
        }
        // In a single-player game any object marked as a player's ship is left out; in multiplayer
        // the ships of the other players can be addressed.
        if ((objp->flags & OBJ_FLAG_PLAYER_SHIP) && !game_is_multiplayer()) {
            continue;
        }
        // For a shortcut order only ships that accept that very order remain, and for departure
        // only those that have a way to leave.
        if (Squadmsg_shortcut_command >= 0) {
            if (!(shipp->orders_accepted & Squadmsg_shortcut_command)) {
                continue;
            }
            if (Squadmsg_shortcut_command == SQUAD_ORDER_DEPART && !can_depart(shipp)) {
                continue;
            }
        }
        count++;
        if (add_to_list) {
            // The item carries the index into Ships, which the order menu and squadmsg_order_ship
            // use later.
            add_item(objp->instance, 1, shipp->ship_name);
        }
    }
    return count;
}

static bool wing_counts(int w)
{
    const wing_record &wing = Wings[w];
    if ((wing.flags & (WF_WING_GONE | WF_WING_DEPARTING)) || wing.present_count <= 0) {
        return false;
    }
    // The leader answers for the whole wing: its team and its accepted orders decide whether the
    // wing is listed.
    const int leader = squadmsg_wing_leader(w);
    if (leader < 0 || !Player_ship || Ships[leader].team != Player_ship->team) {
        return false;
    }
    // The player's own wing is left out when one ship is all it has present, as there would be no
    // wingman to address.
    if (Player_ship->wingnum == w && wing.present_count == 1) {
        return false;
    }
    const int accepted = Ships[leader].orders_accepted;
    if (accepted == 0) {
        return false;
    }
    return Squadmsg_shortcut_command < 0 || (accepted & Squadmsg_shortcut_command);
}

// The starting wings come first, in their own order, then the rest by index. With starting wings 2
// and 0 and four wings in all, the order is 2, 0, 1, 3.
int squadmsg_count_wings(int add_to_list)
{
    bool listed[MAX_WINGS] = {};
    int order[MAX_WINGS];
    int n = 0;
    for (int s = 0; s < MAX_STARTING_WINGS; s++) {
        const int w = Starting_wings[s];
        // The listed marks keep a wing from appearing twice, and with that the order array cannot
        // overflow, since each index below MAX_WINGS is entered once at most.
        if (wing_index_valid(w) && !listed[w]) {
            listed[w] = true;
            order[n++] = w;
        }
    }
    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        if (!listed[w]) {
            listed[w] = true;
            order[n++] = w;
        }
    }
    int count = 0;
    for (int i = 0; i < n; i++) {
        if (!wing_counts(order[i])) {
            continue;
        }
        count++;
        if (add_to_list) {
            add_item(order[i], 1, Wings[order[i]].name);
        }
    }
    return count;
}

// ---------------------------------------------------------------- drawing

static void draw_image(int index, int x, int y)
{
    // Handles are used only in the generation that loaded them. When one of the three images
    // failed to load, the stored generation is 0 and the menu is drawn as text without its
    // background.
    if (Squadmsg_images_generation != bm_generation() || Squadmsg_images[index] < 0 || !emp_gauge_visible()) {
        return;
    }
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(Squadmsg_images[index], GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

// Draws the open menu's title, lines and page marks.
static void squadmsg_draw_menu(const char *title)
{
    const int r = res_index();
    hud_gauge_set_color(HUD_GAUGE_SQUAD_MENU, -3);
    if (title) {
        gr_printf(Menu_title_x[r], MENU_TITLE_Y, "%s", title);
    }
    // Becomes the number of lines on this page, held between 0 and a full page; the lower bound
    // also covers an unbuilt list of -1.
    int shown = Squadmsg_num_items - Squadmsg_first_item;
    if (shown > SQUADMSG_ITEMS_PER_PAGE) {
        shown = SQUADMSG_ITEMS_PER_PAGE;
    }
    if (shown < 0) {
        shown = 0;
    }
    // The background and the text run down in step, one pixel apart. Three items lie at 17, 27 and
    // 37 with their text at 18, 28 and 38; an extra note line then lies at 47 with its text at 49,
    // and the bottom image at 57.
    int line_y = MENU_LINES_Y;
    int number_y = MENU_NUMBER_Y;
    bool any_active = false;
    for (int i = 0; i < shown; i++) {
        const squadmsg_menu_item &it = Squadmsg_menu_items[Squadmsg_first_item + i];
        hud_gauge_set_color(HUD_GAUGE_SQUAD_MENU, -1);
        draw_image(1, Menu_x[r], line_y);
        line_y += MENU_LINE_STEP;
        hud_gauge_set_color(HUD_GAUGE_SQUAD_MENU, it.active ? -3 : -2);
        // Looks at the visible page only, so the note about valid items speaks of this page and
        // not of the whole list.
        any_active = any_active || it.active;
        const int number_x = Menu_x[r] + MENU_NUMBER_OFFSET_X;
        // The tenth line is numbered 0, matching KEY_0 in the key table.
        emp_hud_printf(number_x, number_y, 26 + i, "%1d.", (i + 1) % 10);
        emp_hud_string(number_x + MENU_TEXT_OFFSET_X, number_y, 26 + i, it.text);
        number_y += MENU_LINE_STEP;
    }
    const bool not_allowed = !local_may_message();
    const bool more_below = Squadmsg_first_item + SQUADMSG_ITEMS_PER_PAGE < Squadmsg_num_items;
    int note_y = -1;
    // One more background line is added when there is a note to show or when the list goes on
    // below; in the latter case it may stay blank.
    if (not_allowed || !any_active || more_below || Squadmsg_shortcut_command >= 0) {
        hud_gauge_set_color(HUD_GAUGE_SQUAD_MENU, -1);
        draw_image(1, Menu_x[r], line_y);
        note_y = line_y + 2;
        line_y += MENU_LINE_STEP;
    }
    draw_image(2, Menu_x[r], line_y);

    target_monitor_flash_start(6, 1400);
    target_monitor_flash_color(6, 0);
    if (Squadmsg_first_item > 0) {
        gr_printf(Menu_page_x[r], MENU_PGUP_Y, "%s", XSTR("[pgup]", 312));
    }
    if (more_below) {
        gr_printf(Menu_page_x[r], MENU_PGDN_Y, "%s", XSTR("[pgdn]", 313));
    }
    if (note_y >= 0) {
        const char *note = nullptr;
        // One note at most: the missing permission goes before an empty choice, and that before
        // the name of the shortcut order.
        if (not_allowed) {
            note = XSTR("Not allowed to message", 315);
        } else if (!any_active) {
            note = XSTR("No valid items", 314);
        } else if (Squadmsg_shortcut_command >= 0) {
            note = squadmsg_order_text(Squadmsg_shortcut_command);
        }
        if (note) {
            gr_printf(Menu_x[r] + MENU_NUMBER_OFFSET_X, note_y, "%s", note);
        }
    }
}

// ---------------------------------------------------------------- states

static void squadmsg_type_menu()
{
    Squadmsg_first_item = 0;
    Squadmsg_num_items = 0;
    for (int i = 0; i < SQUAD_NUM_ORDER_TYPES; i++) {
        add_item(i, 1, Comm_order_types[i]);
    }
    squadmsg_menu_item *items = Squadmsg_menu_items;
    const bool traitor = Player_ship && Player_ship->team == Iff_traitor;
    if (traitor) {
        for (int i = 0; i < SQUAD_NUM_ORDER_TYPES; i++) {
            items[i].active = 0;
        }
    } else {
        if (squadmsg_count_ships(0) == 0) {
            items[TYPE_SHIPS].active = 0;
        }
        if (squadmsg_count_wings(0) == 0) {
            items[TYPE_WINGS].active = 0;
        }
        bool fighters = false;
        for (ship_obj *so : ship_objs()) {
            if (!Player_ship) {
                break;
            }
            if (so->objnum < 0 || so->objnum >= MAX_OBJECTS || ship_obj_object(so) == player_obj) {
                continue;
            }
            const ship *shipp = squadmsg_object_ship(ship_obj_object(so));
            // Here it is enough that a fighter or bomber of the team accepts some order; which one
            // is sorted out in the order menu.
            if (shipp && shipp->team == Player_ship->team && !ship_is_instructor(shipp) &&
                is_fighter_or_bomber(shipp) && shipp->orders_accepted != 0) {
                fighters = true;
                break;
            }
        }
        if (!fighters) {
            items[TYPE_ALL_FIGHTERS].active = 0;
        }
        if (Player_ship && squadmsg_count_reinforcements(Player_ship->team) == 0) {
            items[TYPE_REINFORCEMENTS].active = 0;
        }
        items[TYPE_REARM].active = 1;
        items[TYPE_ABORT_REARM].active = 0;
        // Without working communications or permission everything is greyed and only the call for
        // rearming is opened again. This has to follow the single tests above, whose results it
        // wipes out.
        if (!comms_working() || !local_may_message()) {
            for (squadmsg_menu_item &it : Squadmsg_menu_items) {
                it.active = 0;
            }
            items[TYPE_REARM].active = 1;
        }
        // Once support is on its way or at work, the two rearm lines change places: calling is
        // closed and calling off is opened, even with communications down.
        if ((Player_ai && (Player_ai->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED))) ||
            (player_obj && mission_is_ship_awaiting_support(player_obj))) {
            items[TYPE_REARM].active = 0;
            items[TYPE_ABORT_REARM].active = 1;
        }
        // Comes after the rules that open the rearm lines, so that a ship which may not have
        // support sees both closed.
        if (!player_obj || !ship_support_allowed(player_obj)) {
            items[TYPE_REARM].active = 0;
            items[TYPE_ABORT_REARM].active = 0;
        }
    }
    // A shortcut order can be given to ships, wings and all fighters only, so the other three
    // lines are closed.
    if (Squadmsg_shortcut_command >= 0) {
        items[TYPE_REINFORCEMENTS].active = 0;
        items[TYPE_REARM].active = 0;
        items[TYPE_ABORT_REARM].active = 0;
    }

    squadmsg_draw_menu(XSTR("Message What", 316));
    // The items were added in the order of the TYPE_ values, so the index of the chosen line can
    // be compared with them directly.
    const int k = squadmsg_get_key();
    switch (k) {
    case TYPE_SHIPS:
        set_state(SQUADMSG_STATE_SHIPS);
        break;
    case TYPE_WINGS:
        set_state(SQUADMSG_STATE_WINGS);
        break;
    case TYPE_ALL_FIGHTERS:
        set_state(SQUADMSG_STATE_ALL_FIGHTERS);
        break;
    case TYPE_REINFORCEMENTS:
        if (Squadmsg_shortcut_command < 0) {
            set_state(SQUADMSG_STATE_REINFORCEMENTS);
            player_next_chatter_timestamp();
        }
        break;
    case TYPE_REARM:
        if (Squadmsg_shortcut_command < 0) {
            set_state(SQUADMSG_STATE_REARM);
        }
        break;
    case TYPE_ABORT_REARM:
        if (Squadmsg_shortcut_command < 0) {
            set_state(SQUADMSG_STATE_ABORT_REARM);
        }
        break;
    default:
        break;
    }
}

// The ship and wing menus: the list counted on entry, a chosen item ordered at
// once when the menu was opened for a shortcut order, else its orders menu.
static void squadmsg_target_menu(int (*count)(int), const char *title, int (*order)(int, int, int, int),
                                 int orders_state)
{
    // Filled only on entry, so the lines do not move under the player's fingers while he reads.
    // The count is set to 0 first, so an empty result is not taken for an unbuilt list in the next
    // frame.
    if (Squadmsg_num_items == -1) {
        Squadmsg_num_items = 0;
        count(1);
    }
    squadmsg_draw_menu(title);
    const int k = squadmsg_get_key();
    if (k < 0) {
        return;
    }
    // The item is read before anything is ordered or the state changes, as both may end the use of
    // this list.
    const int instance = Squadmsg_menu_items[k].instance;
    if (Squadmsg_shortcut_command >= 0) {
        order(instance, Squadmsg_shortcut_command, 1, -1);
        squadmsg_toggle();
    } else {
        Squadmsg_instance = instance;
        set_state(orders_state);
    }
}

// Rebuilds the order list from the offered bits. The page is kept across
// frames so that every order of a long list can be reached.
static void build_order_items(int offered)
{
    Squadmsg_num_items = 0;
    for (const comm_order &c : Comm_orders) {
        // An order gets a line only when its bit is offered. All lines start out active and the
        // calling menu then greys those that do not apply.
        if (offered & c.item) {
            add_item(c.item, 1, c.name);
        }
    }
    // The list can shrink between frames; a page that now starts past its end falls back to the
    // first.
    if (Squadmsg_order_page >= Squadmsg_num_items) {
        Squadmsg_order_page = 0;
    }
    Squadmsg_first_item = Squadmsg_order_page;
}

// It only takes lines away and never opens one, so it has to run after the accepted orders have
// been applied. The ordered ship is -1 when the order goes to a group.
static void apply_target_rule(int ordered_ship)
{
    const int team = Player_ship ? Player_ship->team : -1;
    for (int i = 0; i < Squadmsg_num_items; i++) {
        squadmsg_menu_item &it = Squadmsg_menu_items[i];
        if ((it.instance & SQUAD_ORDERS_NEED_TARGET) && !squadmsg_target_valid(it.instance, Player_ai, team, ordered_ship)) {
            it.active = 0;
        }
    }
}

// Reads the key of an order menu; the chosen order bit or -1.
static int order_menu_key()
{
    const int k = squadmsg_get_key();
    // A page key has just moved the first item; unless it is saved here, the rebuild in the next
    // frame would jump back to the old page.
    Squadmsg_order_page = Squadmsg_first_item;
    return k < 0 ? -1 : Squadmsg_menu_items[k].instance;
}

static void squadmsg_ship_order_menu()
{
    const bool all = Squadmsg_instance == SQUADMSG_ALL_FIGHTERS;
    // The ship may have gone while its menu was open. The menu then closes before the index is
    // used.
    if (!all && !squadmsg_ship_index_in_use(Squadmsg_instance)) {
        squadmsg_toggle();
        return;
    }
    // Two sources decide about a line: the class says which orders are listed, and the ship
    // itself, further down, which of them are active.
    const int offered = all ? SQUAD_ORDERS_ALL_FIGHTERS : ship_class_player_orders(Ships[Squadmsg_instance].ship_class);
    build_order_items(offered);
    if (all) {
        for (int i = 0; i < Squadmsg_num_items; i++) {
            squadmsg_menu_item &it = Squadmsg_menu_items[i];
            // For each order, counts the team's fighters and bombers and those accepting it. With
            // four of them, none accepting greys the line, two accepting adds the mark and four
            // leave it plain.
            int fighters = 0, accepting = 0;
            for (ship_obj *so : ship_objs()) {
                if (!Player_ship) {
                    break;
                }
                if (so->objnum < 0 || so->objnum >= MAX_OBJECTS) {
                    continue;
                }
                const ship *shipp = squadmsg_object_ship(ship_obj_object(so));
                if (!shipp || shipp->team != Player_ship->team || !is_fighter_or_bomber(shipp)) {
                    continue;
                }
                fighters++;
                if (shipp->orders_accepted & it.instance) {
                    accepting++;
                }
            }
            if (accepting == 0) {
                it.active = 0;
            } else if (accepting < fighters) {
                // Put together in a separate buffer, because snprintf must not read from the text
                // it is writing to.
                char text[32];
                std::snprintf(text, sizeof(text), "%s%s", it.text, XSTR("(*)", 320));
                copy_name(it.text, sizeof(it.text), text);
            }
        }
        apply_target_rule(-1);
    } else {
        const ship *shipp = &Ships[Squadmsg_instance];
        for (int i = 0; i < Squadmsg_num_items; i++) {
            squadmsg_menu_item &it = Squadmsg_menu_items[i];
            // Sets the line both ways, then departure is closed again for a ship that has no way
            // to leave.
            it.active = (shipp->orders_accepted & it.instance) ? 1 : 0;
            if (it.instance == SQUAD_ORDER_DEPART && !can_depart(shipp)) {
                it.active = 0;
            }
        }
        apply_target_rule(Squadmsg_instance);
    }
    squadmsg_draw_menu(XSTR("What Command", 321));
    const int order = order_menu_key();
    if (order < 0) {
        return;
    }
    if (all) {
        squadmsg_order_all_fighters(order, -1);
    } else {
        squadmsg_order_ship(Squadmsg_instance, order, 1, -1);
    }
    squadmsg_toggle();
}

// The list shows what any ship present in the wing could do by its class, while the first ship
// alone decides which lines are active.
static void squadmsg_wing_order_menu()
{
    if (!wing_index_valid(Squadmsg_instance)) {
        squadmsg_toggle();
        return;
    }
    const wing_record &wing = Wings[Squadmsg_instance];
    int offered = 0;
    // Bounded by the array as well as by the count of ships present, and each index is checked
    // before it is used.
    for (int i = 0; i < wing.present_count && i < MAX_SHIPS_PER_WING; i++) {
        if (squadmsg_ship_index_in_use(wing.ships[i])) {
            offered |= ship_class_player_orders(Ships[wing.ships[i]].ship_class);
        }
    }
    // Removed even when the classes allow it; capture goes to a single ship.
    offered &= ~SQUAD_ORDER_CAPTURE;
    build_order_items(offered);
    const int first = (wing.present_count > 0) ? wing.ships[0] : -1;
    // With no usable first ship the accepted orders are 0, so the lines appear but are all greyed.
    const int accepted = squadmsg_ship_index_in_use(first) ? Ships[first].orders_accepted : 0;
    for (int i = 0; i < Squadmsg_num_items; i++) {
        Squadmsg_menu_items[i].active = (accepted & Squadmsg_menu_items[i].instance) ? 1 : 0;
    }
    apply_target_rule(-1);
    squadmsg_draw_menu(XSTR("What Command", 321));
    const int order = order_menu_key();
    if (order < 0) {
        return;
    }
    squadmsg_order_wing(Squadmsg_instance, order, 1, -1);
    squadmsg_toggle();
}

static void squadmsg_reinforcement_menu()
{
    if (Squadmsg_num_items == -1) {
        Squadmsg_num_items = 0;
        for (int i = 0; i < Num_reinforcements && i < MAX_REINFORCEMENTS; i++) {
            const reinforcement &r = Reinforcements[i];
            // A reinforcement whose uses are spent is left out altogether, whereas one that is
            // merely not available yet is listed greyed.
            if (r.num_used == r.uses) {
                continue;
            }
            if (Player_ship && reinforcement_get_team(i) != Player_ship->team) {
                continue;
            }
            add_item(i, (r.flags & REINFORCEMENT_AVAILABLE) ? 1 : 0, r.name);
        }
    }
    squadmsg_draw_menu(XSTR("Select Ship/Wing", 319));
    const int k = squadmsg_get_key();
    if (k < 0) {
        return;
    }
    // Closing leaves the items in place, so k can still be used below. The menu closes for a
    // greyed choice as well, and nothing is sent.
    squadmsg_toggle();
    if (!Squadmsg_menu_items[k].active) {
        return;
    }
    const int index = Squadmsg_menu_items[k].instance;
    if (game_is_multiplayer() && multi_is_client()) {
        // A client counts the use itself and asks the server to send the reinforcement, so its own
        // list drops a spent one the next time it is built.
        Reinforcements[index].num_used++;
        send_squad_order(SQUAD_ORDER_KIND_REINFORCEMENT, index, 0);
    } else {
        squadmsg_send_reinforcement(index);
    }
}

// Returns 1 when a key was used, the target changed or a client sent a rearm request, and 0
// otherwise. A dead player or a passed time-out closes an open menu before anything is drawn.
int squadmsg_frame()
{
    if (!Player || game_is_player_dead() || timestamp_passed(Squadmsg_timeout)) {
        if (menu_open()) {
            squadmsg_toggle();
        }
        return 0;
    }
    Squadmsg_key_used = 0;
    int target_changed = 0;
    const int target = Player_ai ? Player_ai->target_obj : -1;
    ship_subsys *subsys = Player_ai ? Player_ai->target_subsys : nullptr;
    // Choosing another target or subsystem counts as activity like a key press and restarts the
    // time-out below, since many orders are given against the target.
    if (target != Squadmsg_seen_target || subsys != Squadmsg_seen_subsys) {
        target_changed = 1;
        remember_target();
    }
    hud_gauge_set_color(HUD_GAUGE_SQUAD_MENU, -1);

    // A client does not carry out rearm requests itself: it sends them and closes, and the two
    // rearm cases of the switch are left to the server and to single-player games.
    if (game_is_multiplayer() && multi_is_client() &&
        (Squadmsg_mode == SQUADMSG_STATE_REARM || Squadmsg_mode == SQUADMSG_STATE_ABORT_REARM)) {
        send_squad_order(SQUAD_ORDER_KIND_SHIP, 0,
                         Squadmsg_mode == SQUADMSG_STATE_REARM ? SQUAD_ORDER_REARM : SQUAD_ORDER_ABORT_REARM);
        squadmsg_toggle();
        return 1;
    }

    draw_image(0, Menu_x[res_index()], MENU_TOP_Y);
    switch (Squadmsg_mode) {
    case SQUADMSG_STATE_TYPE:
        squadmsg_type_menu();
        break;
    case SQUADMSG_STATE_SHIPS:
        squadmsg_target_menu(squadmsg_count_ships, XSTR("Select Ship", 317), squadmsg_order_ship,
                             SQUADMSG_STATE_SHIP_ORDERS);
        break;
    case SQUADMSG_STATE_WINGS:
        squadmsg_target_menu(squadmsg_count_wings, XSTR("Select Wing", 318), squadmsg_order_wing,
                             SQUADMSG_STATE_WING_ORDERS);
        break;
    case SQUADMSG_STATE_SHIP_ORDERS:
        squadmsg_ship_order_menu();
        break;
    case SQUADMSG_STATE_WING_ORDERS:
        squadmsg_wing_order_menu();
        break;
    case SQUADMSG_STATE_REINFORCEMENTS:
        squadmsg_reinforcement_menu();
        break;
    case SQUADMSG_STATE_REARM:
        squadmsg_request_rearm(1, player_obj);
        break;
    case SQUADMSG_STATE_ABORT_REARM:
        if (player_obj) {
            ai_abort_rearm(player_obj);
        }
        squadmsg_toggle();
        break;
    case SQUADMSG_STATE_ALL_FIGHTERS:
        // This state lasts one frame. It either turns into the ship order menu, with a marker in
        // place of a ship index, or gives the waiting shortcut order at once.
        if (Squadmsg_shortcut_command < 0) {
            Squadmsg_instance = SQUADMSG_ALL_FIGHTERS;
            set_state(SQUADMSG_STATE_SHIP_ORDERS);
        } else {
            squadmsg_order_all_fighters(Squadmsg_shortcut_command, -1);
            squadmsg_toggle();
        }
        break;
    default:
        break;
    }
    hud_clip_full_with_offsets();
    if (Squadmsg_key_used || target_changed) {
        Squadmsg_timeout = timestamp(SQUADMSG_TIMEOUT_MS);
        return 1;
    }
    return 0;
}

void squadmsg_mission_init()
{
    // The images are loaded once for each bitmap generation. If one of them fails, 0 is stored, so
    // the next mission start tries all three again.
    if (Squadmsg_images_generation != bm_generation()) {
        static const char *const names[3] = {"message1", "message2", "message3"};
        bool all = true;
        for (int i = 0; i < 3; i++) {
            Squadmsg_images[i] = bm_load_animation(names[i], nullptr, nullptr, 1, CF_TYPE_ANY);
            if (Squadmsg_images[i] < 0) {
                all = false;
            }
        }
        Squadmsg_images_generation = all ? bm_generation() : 0;
    }
    Squadmsg_key_eat_stamp = timestamp(0);
    Squadmsg_mode = SQUADMSG_STATE_CLOSED;
    Squadmsg_shortcut_command = -1;
    Squadmsg_num_items = 0;
    Squadmsg_first_item = 0;
}

void squadmsg_page_in()
{
    for (int handle : Squadmsg_images) {
        // Images that did not load hold a negative handle and are passed over.
        if (handle >= 0) {
            bm_page_in_alpha_bitmap(handle);
        }
    }
}

// ---------------------------------------------------------------- hotkeys

int squadmsg_order_hotkey_set(int n)
{
    if (Squadmsg_shortcut_command < 0 || n < 0 || n >= MAX_KEYED_TARGETS || !Player || !Player_ship) {
        return 0;
    }
    hotkey_node *head = &Player->hotkey_sets[n];
    // The set is a ring closed by its head, so a head pointing at itself is empty, as is one that
    // was never linked.
    if (!head->next || head->next == head) {
        return 0;
    }
    const int order = Squadmsg_shortcut_command;
    // Marks the first ship that really gets the order. If the first of three ships does not accept
    // it, the second is ordered with 1 and the third with 0.
    int first = 1;
    for (hotkey_node *node = head->next; node && node != head; node = node->next) {
        ship *shipp = squadmsg_object_ship(node->target_obj);
        if (!shipp || shipp->team != Player_ship->team || !(shipp->orders_accepted & order)) {
            continue;
        }
        squadmsg_order_ship(node->target_obj->instance, order, first, -1);
        first = 0;
    }
    // squadmsg_toggle would open a closed menu, so it is called only when there is one to close.
    if (menu_open()) {
        squadmsg_toggle();
    }
    return 1;
}
