// The create game screen: the host's mission and campaign lists, the
// players who joined, and the start.

#include "network/multiui.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_campaign.h"
#include "network/multi_create_internal.h"
#include "network/multi_data.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_options.h"
#include "network/multi_team.h"
#include "network/multi_tracker.h"
#include "network/multi_validate.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "tracker/tracker.h"
#include "ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Only the first Multi_create_mission_count entries count. The server fills the list from its own
// mission files; elsewhere this screen asks for it with send_game_list_request. Entries move when
// the list is sorted, so an index or pointer into it should not be kept across a change of mode.
multi_create_info Multi_create_mission_list[MULTI_CREATE_MAX_LIST_ITEMS];

int Multi_create_mission_count = 0;

multi_create_info Multi_create_campaign_list[MULTI_CREATE_MAX_LIST_ITEMS];

int Multi_create_campaign_count = 0;

namespace {

const int HELP_OVERLAY = 7;
const int CHATBOX_FLAGS = CHATBOX_LAYOUT_SCREENS;

// Interface sounds.
const int SND_SELECT = 0;
const int SND_COMMIT = 7;
const int SND_SCROLL = 9;
const int SND_FAIL = 10;
const int SND_CLICK = 18;

// The type flags of a list entry.
const int ENTRY_COOP = 0x08;
// These bits are tested against multi_create_info::flags, and the filter values are masked against
// the same field in filter_shows.
const int ENTRY_TEAMS = 0x10;
const int ENTRY_DOGFIGHT = 0x20;

// The netgame's types.
const uint TYPE_COOP = 0x1;
const uint TYPE_TEAMS = 0x2;
const uint TYPE_CLANFIGHT = 0x4;
// The netgame types are numbered apart from the entry flags: 0x8 is dogfight here but coop in a
// list entry. Entry flags must be translated, as multi_create_select does, and not copied across.
const uint TYPE_DOGFIGHT = 0x8;

// The netgame's flags a standalone server's host reads for its tables.
const uint NETGAME_FLAG_SHIPS_INVALID = 0x20;
const uint NETGAME_FLAG_WEAPONS_INVALID = 0x40;
// The options flag that asks a standalone server to close or open the game.
const int OPTION_FLAG_TOGGLE_CLOSED = 0x20;

// Drawing and pointer_row both use this height; if they differed, a click would pick another row
// than the one under the pointer.
const int ROW_HEIGHT = 10;
const int MAX_CALLSIGN_SHOWN = 28;

// The values index the Buttons table and are the numbers multi_create_button_pressed switches on,
// so the order here must match the table rows. The team buttons have to stay adjacent, since the
// code computes BUTTON_TEAM_0 + team and n - BUTTON_TEAM_0.
enum {
    BUTTON_FILTER_ALL = 0,
    BUTTON_FILTER_COOP,
    BUTTON_FILTER_TEAMS,
    BUTTON_FILTER_DOGFIGHT,
    BUTTON_REFRESH,
    BUTTON_PILOT_INFO,
    BUTTON_SCROLL_UP,
    BUTTON_SCROLL_DOWN,
    BUTTON_UNUSED_0,
    BUTTON_UNUSED_1,
    BUTTON_MISSIONS,
    BUTTON_CAMPAIGNS,
    BUTTON_CANCEL,
    BUTTON_TEAM_0,
    BUTTON_TEAM_1,
    BUTTON_KICK,
    BUTTON_CLOSE,
    BUTTON_TEXT_UP,
    BUTTON_TEXT_DOWN,
    BUTTON_HOST_OPTIONS,
    BUTTON_HELP,
    BUTTON_OPTIONS,
    BUTTON_COMMIT,
    NUM_BUTTONS
};

// The first index is the resolution from screen_res, the second the button enum. The picture names
// skip number 07, so from BUTTON_SCROLL_DOWN on they run one ahead of the enum: button 7 is MC_08
// and button 22 is MC_23.
ui_button_info Buttons[2][NUM_BUTTONS] = {
    {
        ui_button_info("MC_00", 32, 129, -1, -1, 0),   ui_button_info("MC_01", 76, 129, -1, -1, 1),
        ui_button_info("MC_02", 121, 129, -1, -1, 2),  ui_button_info("MC_03", 164, 129, -1, -1, 3),
        ui_button_info("MC_04", 399, 129, -1, -1, 4),  ui_button_info("MC_05", 567, 123, -1, -1, 5),
        ui_button_info("MC_06", 1, 161, -1, -1, 6),    ui_button_info("MC_08", 1, 304, -1, -1, 8),
        ui_button_info("MC_09", 613, 160, -1, -1, 9),  ui_button_info("MC_10", 613, 202, -1, -1, 10),
        ui_button_info("MC_11", 22, 346, -1, -1, 11),  ui_button_info("MC_12", 104, 346, -1, -1, 12),
        ui_button_info("MC_13", 392, 341, -1, -1, 13), ui_button_info("MC_14", 472, 352, -1, -1, 14),
        ui_button_info("MC_15", 506, 352, -1, -1, 15), ui_button_info("MC_16", 539, 346, -1, -1, 16),
        ui_button_info("MC_17", 589, 346, -1, -1, 17), ui_button_info("MC_18", 1, 406, -1, -1, 18),
        ui_button_info("MC_19", 1, 447, -1, -1, 19),   ui_button_info("MC_20", 499, 434, -1, -1, 20),
        ui_button_info("MC_21", 534, 426, -1, -1, 21), ui_button_info("MC_22", 534, 452, -1, -1, 22),
        ui_button_info("MC_23", 571, 426, -1, -1, 23),
    },
    {
        ui_button_info("2_MC_00", 51, 207, -1, -1, 0),   ui_button_info("2_MC_01", 122, 207, -1, -1, 1),
        ui_button_info("2_MC_02", 193, 207, -1, -1, 2),  ui_button_info("2_MC_03", 263, 207, -1, -1, 3),
        ui_button_info("2_MC_04", 639, 207, -1, -1, 4),  ui_button_info("2_MC_05", 907, 197, -1, -1, 5),
        ui_button_info("2_MC_06", 1, 258, -1, -1, 6),    ui_button_info("2_MC_08", 1, 487, -1, -1, 8),
        ui_button_info("2_MC_09", 981, 256, -1, -1, 9),  ui_button_info("2_MC_10", 981, 323, -1, -1, 10),
        ui_button_info("2_MC_11", 35, 554, -1, -1, 11),  ui_button_info("2_MC_12", 166, 554, -1, -1, 12),
        ui_button_info("2_MC_13", 628, 545, -1, -1, 13), ui_button_info("2_MC_14", 756, 564, -1, -1, 14),
        ui_button_info("2_MC_15", 810, 564, -1, -1, 15), ui_button_info("2_MC_16", 862, 554, -1, -1, 16),
        ui_button_info("2_MC_17", 943, 554, -1, -1, 17), ui_button_info("2_MC_18", 1, 649, -1, -1, 18),
        ui_button_info("2_MC_19", 1, 716, -1, -1, 19),   ui_button_info("2_MC_20", 798, 695, -1, -1, 20),
        ui_button_info("2_MC_21", 854, 681, -1, -1, 21), ui_button_info("2_MC_22", 854, 724, -1, -1, 22),
        ui_button_info("2_MC_23", 914, 681, -1, -1, 23),
    },
};

// A text label tied to a button. pos is indexed by resolution and then x, y; button is an enum
// value, turned into a pointer to the real button when the screen is built.
struct caption {
    const char *text;
    int id;
    int pos[2][2];
    int colour_set;
    int button;
};
const caption CAPTIONS[] = {
    {"All", 1256, {{36, 158}, {61, 253}}, UI_XSTR_COLOR_GREEN, BUTTON_FILTER_ALL},
    {"Coop", 1257, {{71, 158}, {124, 253}}, UI_XSTR_COLOR_GREEN, BUTTON_FILTER_COOP},
    {"Team", 1258, {{119, 158}, {194, 253}}, UI_XSTR_COLOR_GREEN, BUTTON_FILTER_TEAMS},
    {"Dogfight", 1259, {{166, 158}, {261, 253}}, UI_XSTR_COLOR_GREEN, BUTTON_FILTER_DOGFIGHT},
    {"Refresh Missions", 1260, {{229, 130}, {501, 218}}, UI_XSTR_COLOR_GREEN, BUTTON_REFRESH},
    {"Pilot Info", 1261, {{467, 132}, {814, 216}}, UI_XSTR_COLOR_GREEN, BUTTON_PILOT_INFO},
    {"Missions", 1262, {{27, 376}, {46, 601}}, UI_XSTR_COLOR_GREEN, BUTTON_MISSIONS},
    {"Campaigns", 1263, {{110, 376}, {174, 601}}, UI_XSTR_COLOR_GREEN, BUTTON_CAMPAIGNS},
    {"Cancel", 387, {{328, 364}, {559, 582}}, UI_XSTR_COLOR_PINK, BUTTON_CANCEL},
    {"1", 1264, {{482, 381}, {772, 610}}, UI_XSTR_COLOR_GREEN, BUTTON_TEAM_0},
    {"2", 1265, {{514, 381}, {826, 610}}, UI_XSTR_COLOR_GREEN, BUTTON_TEAM_1},
    {"Kick", 1266, {{539, 381}, {872, 610}}, UI_XSTR_COLOR_PINK, BUTTON_KICK},
    {"Close", 1508, {{582, 381}, {949, 610}}, UI_XSTR_COLOR_PINK, BUTTON_CLOSE},
    {"Host Options", 1267, {{436, 423}, {755, 683}}, UI_XSTR_COLOR_GREEN, BUTTON_HOST_OPTIONS},
    {"Commit", 1062, {{572, 413}, {932, 667}}, UI_XSTR_COLOR_PINK, BUTTON_COMMIT},
};

const char *const BACKGROUNDS[2] = {"MultiCreate", "2_MultiCreate"};
const char *const MASKS[2] = {"MultiCreate-M", "2_MultiCreate-M"};
const char *const SLIDER_BITMAPS[2] = {"slider", "2_slider"};
const char *const PLEASE_WAIT[2] = {"PleaseWait", "2_PleaseWait"};
const int PLEASE_WAIT_POS[2][2] = {{152, 217}, {247, 346}};

const int CREATE_GAME_POS[2][2] = {{13, 116}, {21, 186}};
const int PLAYERS_POS[2][2] = {{467, 150}, {747, 240}};
const int TEAM_POS[2][2] = {{484, 342}, {774, 547}};
const int CLANFIGHT_POS[2][2] = {{6, 95}, {18, 155}};
const int CLANFIGHT_BOX_POS[2][2] = {{6, 75}, {18, 135}};

struct area {
    int x, y, w, h;
};
const area LIST_AREA[2] = {{105, 173, 311, 152}, {62, 275, 600, 262}};
// The rows that fit the list area at 10 pixels each: a height of 152 gives 15 and a height of 262
// gives 26. Change these together with LIST_AREA and ROW_HEIGHT.
const int LIST_ROWS[2] = {15, 26};
const area PLAYER_AREA[2] = {{463, 164, 144, 180}, {741, 262, 144, 180}};
const area SLIDER_AREA[2] = {{3, 197, 13, 105}, {5, 316, 20, 168}};
const int SLIDER_POSITIONS = 200;

// Horizontal positions of the list columns, with widths for the two texts that are shortened to
// fit. builtin_dy shifts that icon vertically within its row.
struct list_columns {
    int type_x;
    int builtin_x, builtin_dy;
    int valid_x;
    int name_x, name_w;
    int players_x;
    int file_x, file_w;
};
// At the low resolution the name runs from 105 to 299, clear of the player count at 314, and the
// file name from 337 to 414, inside the area's right edge at 416.
const list_columns COLUMNS[2] = {{38, 61, -1, 91, 105, 194, 314, 337, 77}, {61, 98, 1, 146, 168, 310, 502, 539, 123}};

// Game-type icons of the list, by entry flag.
const int ICON_COOP = 6;
const int ICON_TEAMS = 7;
const int ICON_DOGFIGHT = 8;
const int ICON_BUILTIN = 9;

// Set from the end of multi_host_setup_init until multi_host_setup_close. Code that can run
// without the screen tests it before touching the slider or the checkbox.
int Screen_up = 0;
int Background = -1;
UI_WINDOW Window;
UI_CHECKBOX Clanfight_box;
UI_SLIDER2 Slider;
UI_BUTTON List_area;
UI_BUTTON Player_area;

int Mode = MULTI_CREATE_MODE_MISSIONS;
// The value is a mask over the entry flags, except that the ALL value lets every entry through.
int Filter = MULTI_CREATE_FILTER_ALL;
int Shown_count = 0;
// Counted among the entries that pass the filter, not in the whole list. It is -1 until
// multi_create_set_mode has run.
int First_shown = -1;
// Also a position among the shown entries, so it means something else after a change of filter or
// mode; list_index_of_shown turns it into a list index.
int Selected = -1;
int Player_selected = 0;
// The player is remembered by id rather than by slot, and the id is looked up again at each use,
// so a player who left stops being selected.
short Selected_player_id = -1;
int Pinfo_requested = 0;
// Loading waits for the first frame, which can put up the loading picture; this flag keeps it from
// happening again on later frames.
int Lists_loaded = 0;

// Any resolution other than GR_1024 falls back to the GR_640 tables, so the result can index the
// two-entry arrays directly.
int screen_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// Also true outside a multiplayer game. Code that goes on to send something to clients therefore
// tests game_is_multiplayer separately.
bool this_is_server()
{
    return !game_is_multiplayer() || multi_is_server();
}

multi_create_info *current_list()
{
    return Mode == MULTI_CREATE_MODE_CAMPAIGNS ? Multi_create_campaign_list : Multi_create_mission_list;
}

int current_count()
{
    const int n = Mode == MULTI_CREATE_MODE_CAMPAIGNS ? Multi_create_campaign_count : Multi_create_mission_count;
    // The counts are globals that other code can write, so they are held to the array's range
    // before any loop uses them.
    return std::max(0, std::min(n, MULTI_CREATE_MAX_LIST_ITEMS));
}

bool filter_shows(const multi_create_info &entry)
{
    return Filter == MULTI_CREATE_FILTER_ALL || (entry.flags & Filter) != 0;
}

// The list index of the n-th shown entry, -1 none.
int list_index_of_shown(int n)
{
    if (n < 0) {
        return -1;
    }
    const multi_create_info *list = current_list();
    const int count = current_count();
    for (int i = 0; i < count; i++) {
        // The countdown happens only for entries that pass the filter. With a coop filter over
        // coop, team, coop and n = 1, index 0 lowers n to 0, index 1 is passed over, and index 2
        // is returned.
        if (filter_shows(list[i]) && n-- == 0) {
            return i;
        }
    }
    return -1;
}

// Returns null when nothing is selected or the position no longer exists. The pointer leads into
// the live list, so it should be used before the list is reloaded or sorted.
const multi_create_info *selected_entry()
{
    const int i = list_index_of_shown(Selected);
    return i >= 0 ? &current_list()[i] : nullptr;
}

// Copies at most room - 1 characters of text (null: none) into field.
void copy_name(char *field, size_t room, const char *text)
{
    if (room == 0) {
        return;
    }
    // With room 5, the text "abcdef" is stored as "abcd" and the terminator. A null text leaves an
    // empty string.
    const size_t n = text ? strnlen(text, room - 1) : 0;
    if (n > 0) {
        std::memcpy(field, text, n);
    }
    field[n] = '\0';
}

void play(int sound)
{
    gamesnd_play_interface_sound(sound);
}

// Compares titles byte by byte, so capitals sort before small letters. File names play no part,
// and equal titles come out in no particular order.
int sort_by_name(const void *a, const void *b)
{
    return std::strcmp(static_cast<const multi_create_info *>(a)->name, static_cast<const multi_create_info *>(b)->name);
}

void slider_set_items(int entries)
{
    if (Screen_up) {
        // The slider counts scroll steps, not entries: 40 entries over 15 rows leave 25 steps, and
        // a list that fits leaves 0.
        Slider.set_number_items(std::max(0, entries - LIST_ROWS[screen_res()]));
    }
}

// The players the screen lists: connected, without a standalone server.
bool player_listed(const net_player &np)
{
    return (np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np);
}

bool team_game()
{
    return (netgame.type_flags & NG_TYPE_TEAM) != 0;
}

// The index of the selected player while it is still in the game, else -1.
int selected_player_index()
{
    if (!Player_selected) {
        return -1;
    }
    const int index = multi_player_index_by_id(Selected_player_id);
    return index >= 0 && (net_players[index].flags & NPF_CONNECTED) ? index : -1;
}

// The listed players in the order the list draws them: by team in team
// games, in index order otherwise.
int players_in_draw_order(int *order)
{
    int n = 0;
    if (team_game()) {
        // Each player has one team, so order receives at most MAX_NET_PLAYERS indices. A player
        // whose team is outside the range is left out of the result.
        for (int team = 0; team < MULTI_TEAM_COUNT; team++) {
            for (int i = 0; i < MAX_NET_PLAYERS; i++) {
                if (player_listed(net_players[i]) && net_players[i].team == team) {
                    order[n++] = i;
                }
            }
        }
    } else {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            if (player_listed(net_players[i])) {
                order[n++] = i;
            }
        }
    }
    return n;
}

int pointer_row(const area &a)
{
    int mx = 0;
    int my = 0;
    mouse_get_pos_base_res(&mx, &my);
    // With the area starting at y = 173, a pointer at 195 gives (195 - 173) / 10 = row 2. Only the
    // top is checked here; callers must test the row against the number of rows they show.
    return my < a.y ? -1 : (my - a.y) / ROW_HEIGHT;
}

void draw_bitmap(int handle, int x, int y)
{
    // A picture that failed to load has a negative handle and is simply not drawn, so callers need
    // not check their loads.
    if (handle < 0 || !gr_screen.gf_set_bitmap) {
        return;
    }
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(x, y, true);
}

// The text is fitted in a local copy because the list entries are const. max_chars counts
// characters without the terminator, so 28 gives 29 bytes of room, and the buffer caps it at 255.
void draw_fitted(int x, int y, int width, const char *text, size_t max_chars = 255)
{
    char buf[256];
    copy_name(buf, std::min(sizeof(buf), max_chars + 1), text);
    gr_force_fit_string(buf, (int)sizeof(buf), width);
    gr_printf(x, y, "%s", buf);
}

void draw_background()
{
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
    int w = 0;
    int h = 0;
    // Unless the background covers the screen exactly, the screen is cleared first; otherwise
    // parts of the last frame would remain around or instead of the picture.
    if (Background < 0 || bm_get_info(Background, &w, &h) < 0 || w != gr_screen.max_w_unscaled ||
        h != gr_screen.max_h_unscaled) {
        if (gr_screen.gf_clear) {
            gr_screen.gf_clear();
        }
    }
    draw_bitmap(Background, 0, 0);
}

// "Loading" over the screen while the lists are read.
void draw_loading()
{
    const int res = screen_res();
    // This draws and flips a complete frame of its own, since the lists are then read within the
    // same call and the normal drawing comes only afterwards.
    draw_background();
    chatbox_draw();
    const int wait = bm_load(PLEASE_WAIT[res]);
    draw_bitmap(wait, PLEASE_WAIT_POS[res][0], PLEASE_WAIT_POS[res][1]);
    if (wait >= 0) {
        bm_release(wait);
    }
    gr_set_font(1);
    const char *text = XSTR("Loading", 1336);
    int w = 0;
    int h = 0;
    gr_get_string_size(&w, &h, text);
    gr_set_color_record(&alpha_color_silver);
    gr_printf((gr_screen.max_w_unscaled - w) / 2, (gr_screen.max_h_unscaled - h) / 2, "%s", text);
    // Font 1 was set for this one line; later drawing expects font 0 again.
    gr_set_font(0);
    gr_flip();
}

// Used both by the scroll button and as the slider's callback, so the limit is checked here and
// not by the callers.
void multi_create_scroll_up()
{
    if (First_shown > 0) {
        First_shown--;
        play(SND_SCROLL);
    } else {
        play(SND_FAIL);
    }
}

void multi_create_scroll_down()
{
    // Scrolling stops when the last entry reaches the bottom row. With 20 shown entries and 15
    // rows, First_shown ends at 5, because 20 - 5 is no longer greater than 15.
    if (Shown_count - First_shown > LIST_ROWS[screen_res()]) {
        First_shown++;
        play(SND_SCROLL);
    } else {
        play(SND_FAIL);
    }
}

void multi_create_clanfight_changed()
{
    netgame_info copy;
    // Only the server of a multiplayer game changes the real netgame here; in other cases the
    // result goes into a local copy that is dropped on return.
    netgame_info *ng = game_is_multiplayer() && multi_is_server() ? &netgame : &copy;
    const multi_create_info *entry = selected_entry();
    if (Clanfight_box.checked()) {
        if (entry && (entry->flags & ENTRY_TEAMS)) {
            ng->type_flags = TYPE_CLANFIGHT;
        } else {
            // The box cannot stay ticked without a team mission: it is unticked again and the game
            // type stays as it was.
            Clanfight_box.set_state(0);
        }
    } else if (entry && (entry->flags & ENTRY_TEAMS)) {
        ng->type_flags = TYPE_TEAMS;
    } else if (entry && (entry->flags & ENTRY_DOGFIGHT)) {
        ng->type_flags = TYPE_DOGFIGHT;
    } else {
        // An entry that is neither teams nor dogfight, or no entry at all, falls back to coop.
        ng->type_flags = TYPE_COOP;
    }
    if (game_is_multiplayer() && multi_is_server()) {
        send_game_update(nullptr);
        multi_options_send_netgame();
    }
}

void multi_create_select_player()
{
    int order[MAX_NET_PLAYERS];
    // A clicked row is translated through the same order the list is drawn in, so the player
    // picked is the one seen on that row, in team games too.
    const int count = players_in_draw_order(order);
    if (count == 0) {
        return;
    }
    // When nobody is selected, or the selected player has left, the choice falls to the local
    // player, giving the team and kick buttons a definite target.
    if (selected_player_index() < 0 && local_net_player) {
        Player_selected = 1;
        Selected_player_id = local_net_player->player_id;
    }
    if (Player_area.pressed()) {
        const int row = pointer_row(PLAYER_AREA[screen_res()]);
        if (row >= 0 && row < count) {
            Player_selected = 1;
            Selected_player_id = net_players[order[row]].player_id;
        }
    }
}

void player_row_text(const net_player &np, char *text, size_t room)
{
    const char *callsign = np.pilot ? np.pilot->callsign : "";
    std::snprintf(text, room, "%s%s", callsign, (np.flags & NPF_OBSERVER) ? XSTR("(O)", 787) : "");
}

// Rows must come out in the same order as the second branch of players_in_draw_order, since clicks
// are resolved through that function.
void multi_create_draw_players()
{
    const area &a = PLAYER_AREA[screen_res()];
    const int selected = selected_player_index();
    int y = a.y;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        if (!player_listed(np)) {
            continue;
        }
        if (i == selected) {
            gr_set_color_record(&alpha_color_white);
        } else if (np.flags & NPF_HOST) {
            gr_set_color_record(&alpha_color_bright_blue);
        } else {
            gr_set_color_record(&alpha_color_silver);
        }
        char text[CALLSIGN_LEN + 16];
        player_row_text(np, text, sizeof(text));
        draw_fitted(a.x, y, a.w, text, MAX_CALLSIGN_SHOWN);
        y += ROW_HEIGHT;
    }
}

void multi_create_draw_team_players()
{
    const int res = screen_res();
    const area &a = PLAYER_AREA[res];
    const int selected = selected_player_index();
    int order[MAX_NET_PLAYERS];
    const int count = players_in_draw_order(order);
    int y = a.y;
    for (int k = 0; k < count; k++) {
        const net_player &np = net_players[order[k]];
        const bool captain = (np.flags & NPF_TEAM_CAPTAIN) != 0;
        int icon;
        // Any team other than 0 gets the team 1 icon, which is why the button highlight below
        // tests for 0 and 1 explicitly before it computes an index.
        if (np.team == 0) {
            icon = Multi_common_icons[captain ? MICON_TEAM0_SELECT : MICON_TEAM0];
        } else {
            icon = Multi_common_icons[captain ? MICON_TEAM1_SELECT : MICON_TEAM1];
        }
        if (order[k] == selected) {
            // The button sets a colour of its own: the row's comes after it.
            if (np.team == 0 || np.team == 1) {
                Buttons[res][BUTTON_TEAM_0 + np.team].button.draw_forced(2);
            }
            gr_set_color_record(&alpha_color_white);
        } else if (np.flags & NPF_HOST) {
            gr_set_color_record(&alpha_color_bright_blue);
        } else {
            gr_set_color_record(&alpha_color_silver);
        }
        int x = a.x;
        int icon_w = 0;
        if (icon >= 0 && bm_get_info(icon, &icon_w) >= 0) {
            draw_bitmap(icon, x, y - 2);
            x += icon_w + 1;
        }
        char text[CALLSIGN_LEN + 16];
        player_row_text(np, text, sizeof(text));
        // The icon takes its width plus one pixel from the row: a 12-pixel icon leaves 144 - 13 =
        // 131 pixels for the name. The max keeps a very wide icon from giving a negative width.
        draw_fitted(x, y, std::max(0, a.w - (x - a.x)), text, MAX_CALLSIGN_SHOWN);
        y += ROW_HEIGHT;
    }
}

void multi_create_draw_icons(int index, int y)
{
    const list_columns &c = COLUMNS[screen_res()];
    const multi_create_info &entry = current_list()[index];
    int icon = -1;
    // An entry gets a single type icon; if several type bits were set, the first match in this
    // order would win.
    if (entry.flags & ENTRY_COOP) {
        icon = ICON_COOP;
    } else if (entry.flags & ENTRY_TEAMS) {
        icon = ICON_TEAMS;
    } else if (entry.flags & ENTRY_DOGFIGHT) {
        icon = ICON_DOGFIGHT;
    }
    if (icon >= 0) {
        draw_bitmap(Multi_common_icons[icon], c.type_x, y - 2);
    }
    // Status 0 is the good value here, matching the commit check, which warns about any other.
    // Without the tracker the mark is not drawn at all.
    if (tracker_enabled && entry.valid_status == 0) {
        draw_bitmap(Multi_common_icons[MICON_VALID], c.valid_x, y);
    }
    const builtin_mission_info *builtin = game_find_builtin_mission(entry.filename);
    if (builtin && (builtin->flags & BMT_SHIPPED)) {
        draw_bitmap(Multi_common_icons[ICON_BUILTIN], c.builtin_x, y + c.builtin_dy);
    }
}

// Handles the clicks on the list as well as drawing it. The click is taken before the selected
// entry is fetched, so the highlight already follows it in the same frame.
void multi_create_draw_list()
{
    if (Shown_count <= 0) {
        return;
    }
    const int res = screen_res();
    const area &a = LIST_AREA[res];
    if (List_area.pressed()) {
        const int row = pointer_row(a);
        // The last test rejects clicks on empty rows: with 3 shown entries and no scrolling, row 5
        // lies inside the area but has no entry.
        if (row >= 0 && row < LIST_ROWS[res] && First_shown + row < Shown_count) {
            multi_create_select(First_shown + row);
            play(SND_SELECT);
        }
    }
    const multi_create_info *selected = selected_entry();
    const list_columns &c = COLUMNS[res];
    const multi_create_info *list = current_list();
    const int count = current_count();
    int shown = 0;
    int rows = 0;
    int y = a.y;
    for (int i = 0; i < count && rows < LIST_ROWS[res]; i++) {
        // shown advances only for entries that pass the filter. With First_shown = 2, the first
        // two matching entries are skipped and the third is drawn on the top row.
        if (!filter_shows(list[i]) || shown++ < First_shown) {
            continue;
        }
        const multi_create_info &entry = list[i];
        // The highlight compares file names, so it does not depend on converting the selected
        // position to a list index.
        if (selected && std::strcmp(entry.filename, selected->filename) == 0) {
            gr_set_color_record(&alpha_color_bright_blue);
        } else {
            gr_set_color_record(&alpha_color_silver);
        }
        multi_create_draw_icons(i, y);
        draw_fitted(c.name_x, y, c.name_w, entry.name);
        gr_printf(c.players_x, y, "%d", entry.max_players);
        draw_fitted(c.file_x, y, c.file_w, entry.filename);
        y += ROW_HEIGHT;
        rows++;
    }
}

void draw_texts()
{
    const int res = screen_res();
    gr_set_color_record(&alpha_color_silver);
    gr_printf(CREATE_GAME_POS[res][0], CREATE_GAME_POS[res][1], "%s", XSTR("Create Game", 1268));
    gr_printf(PLAYERS_POS[res][0], PLAYERS_POS[res][1], "%s", XSTR("Players", 1269));
    gr_printf(TEAM_POS[res][0], TEAM_POS[res][1], "%s", XSTR("Team", 1258));
}

void draw_clanfight_text()
{
    if (!tracker_enabled) {
        return;
    }
    const int res = screen_res();
    gr_set_color_record(netgame.type_flags == TYPE_CLANFIGHT ? &alpha_color_bright_blue : &alpha_color_silver);
    gr_printf(CLANFIGHT_POS[res][0], CLANFIGHT_POS[res][1], "%s", "Clanfight");
}

// "-almission": a mission named on the command line starts at once.
// Returns true when the frame ends here.
bool auto_start()
{
    // A client leaves the command-line mission alone and goes on to the normal screen.
    if (Cmdline_almission[0] == '\0' || !multi_is_server()) {
        return false;
    }
    char filename[MISSION_FILENAME_LEN + 8];
    std::snprintf(filename, sizeof(filename), "%s", Cmdline_almission);
    const size_t len = std::strlen(filename);
    // "abc" becomes "abc.cv2", while "abc.CV2" stays as it is. The length test comes first because
    // a name shorter than four characters would put the comparison before the start of the buffer.
    if (len < 4 || strcasecmp(filename + len - 4, ".cv2") != 0) {
        std::snprintf(filename + len, sizeof(filename) - len, ".cv2");
    }
    char title[NAME_LENGTH] = {};
    // A result of 0 means the file is not a multiplayer mission; the player is told and the screen
    // carries on as usual.
    if (mission_get_multi_game_type(filename, title) != 0) {
        netgame.respawn = 99;
        netgame.options.respawn = 99;
        netgame.campaign_mode = 0;
        // With its extension: the clients take only mission file names.
        copy_name(Current_mission_filename, sizeof(Current_mission_filename), filename);
        copy_name(netgame.mission_name, sizeof(netgame.mission_name), filename);
        multi_sync_mode = MULTI_SYNC_PRE_BRIEFING;
        gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
        // The name is cleared on both outcomes, so the attempt is made once and not on each frame.
        Cmdline_almission[0] = '\0';
        return true;
    }
    popup(POPUP_AFFIRMATIVE_ICON | POPUP_BODY_LARGE, 1, XSTR("&Ok", 503), " Not a multi player-mission");
    play(SND_FAIL);
    Cmdline_almission[0] = '\0';
    return false;
}

// Runs on the first frame. The server reads its own files, while any other host asks the server
// for the lists and does not wait for the answer.
void load_lists()
{
    if (this_is_server()) {
        draw_loading();
        if (tracker_enabled) {
            multi_update_banlist();
            // Validation comes before the missions are loaded, because each entry's validity is
            // read once, at loading, and stored in the list.
            multi_tracker_validate_missions();
        }
        multi_create_load_missions();
        multi_create_load_campaigns();
        // The lists are in place but nothing is counted or selected yet; this call counts the
        // shown entries and selects the first one.
        multi_create_set_mode(MULTI_CREATE_MODE_MISSIONS);
    } else {
        send_game_list_request();
    }
    if (game_is_multiplayer() && multi_is_server()) {
        netgame.state = NETGAME_STATE_FORMING;
        send_game_update(nullptr);
    }
    if (local_net_player) {
        local_net_player->state = NETPLAYER_STATE_HOST_SETUP;
        send_netplayer_update();
    }
    // Set on a client as well, although its lists may still be on the way, so the request goes out
    // a single time.
    Lists_loaded = 1;
}

void check_buttons()
{
    const int res = screen_res();
    for (int i = 0; i < NUM_BUTTONS; i++) {
        // At most one button is handled per frame. The handler may post events or ask to quit, so
        // the frame tests Screen_up again afterwards.
        if (Buttons[res][i].button.pressed()) {
            multi_create_button_pressed(i);
            break;
        }
    }
    if (Clanfight_box.changed()) {
        multi_create_clanfight_changed();
    }
}

void draw_screen()
{
    const int res = screen_res();
    draw_background();
    // The game type can change while the screen is up, so the team buttons are switched on or off
    // before each draw of the window.
    for (int b : {BUTTON_TEAM_0, BUTTON_TEAM_1}) {
        UI_BUTTON &button = Buttons[res][b].button;
        if (team_game()) {
            button.enable();
            button.unhide();
        } else {
            button.hide();
            button.disable();
        }
    }
    Window.draw();
    draw_texts();
    // Selection is settled before the rows are drawn, so a click shows in this frame.
    multi_create_select_player();
    if (team_game()) {
        multi_create_draw_team_players();
    } else {
        multi_create_draw_players();
    }
    multi_create_draw_list();
    const int filter_button = Filter == MULTI_CREATE_FILTER_COOP       ? BUTTON_FILTER_COOP
                              : Filter == MULTI_CREATE_FILTER_TEAMS    ? BUTTON_FILTER_TEAMS
                              : Filter == MULTI_CREATE_FILTER_DOGFIGHT ? BUTTON_FILTER_DOGFIGHT
                                                                       : BUTTON_FILTER_ALL;
    // The pressed look is drawn after Window.draw; drawn earlier, the window would paint the plain
    // button over it.
    Buttons[res][filter_button].button.draw_forced(2);
    multi_common_render_text();
    multi_common_render_notify();
    Buttons[res][Mode == MULTI_CREATE_MODE_CAMPAIGNS ? BUTTON_CAMPAIGNS : BUTTON_MISSIONS].button.draw_forced(2);
    if (netgame.flags & NETGAME_FLAG_TEMP_CLOSED) {
        Buttons[res][BUTTON_CLOSE].button.draw_forced(2);
    }
    chatbox_draw();
    multi_common_render_voice_icon();
    help_overlay_maybe_blit(HELP_OVERLAY);
    draw_clanfight_text();
    gr_flip();
}

void set_filter(int filter)
{
    // Choosing the active filter again is refused, which also leaves the current selection and
    // scroll position untouched.
    if (Filter == filter) {
        play(SND_FAIL);
        return;
    }
    play(SND_CLICK);
    Filter = filter;
    // -1 matches neither mode, so the list stays the same and is only recounted, scrolled to the
    // top and given a new selection.
    multi_create_set_mode(-1);
}

// The Back/Continue question of the commit checks: true for Continue.
bool ask_continue(int flags, const char *text)
{
    // Continue is the second choice and so has index 1. Any other result, including a popup closed
    // without an answer, counts as Back.
    return popup(flags, 2, XSTR("&Back", 995), XSTR("&Continue", 780), "%s", text) == 1;
}

void tell(int flags, const char *text)
{
    popup(flags, 1, XSTR("&Ok", 503), "%s", text);
}

const int ASK_FLAGS = POPUP_AFFIRMATIVE_ICON | POPUP_NEGATIVE_ICON;
const int TELL_FLAGS = POPUP_AFFIRMATIVE_ICON;

}  // namespace

// Returns -1 when nothing is selected, which callers must tell apart from a mission that allows 0
// respawns.
int multi_create_selected_respawns()
{
    const multi_create_info *entry = selected_entry();
    return entry ? entry->respawn : -1;
}

int multi_create_filter()
{
    return Filter;
}

int multi_create_shown_count()
{
    return Shown_count;
}

// Puts the screen's state back to its starting values. An open screen is closed first, while its
// background handle and window can still be released; netgame is not touched.
void multi_create_reset()
{
    if (Screen_up) {
        multi_host_setup_close();
    }
    for (multi_create_info &e : Multi_create_mission_list) {
        e = multi_create_info();
    }
    for (multi_create_info &e : Multi_create_campaign_list) {
        e = multi_create_info();
    }
    Multi_create_mission_count = 0;
    Multi_create_campaign_count = 0;
    Mode = MULTI_CREATE_MODE_MISSIONS;
    Filter = MULTI_CREATE_FILTER_ALL;
    Shown_count = 0;
    First_shown = -1;
    Selected = -1;
    Player_selected = 0;
    Selected_player_id = -1;
    Pinfo_requested = 0;
    Lists_loaded = 0;
}

// Recounts the shown entries and selects the first one. Any value that names neither mode keeps
// the present one, which is how set_filter refreshes the list.
void multi_create_set_mode(int mode)
{
    bool changed = false;
    if ((mode == MULTI_CREATE_MODE_MISSIONS || mode == MULTI_CREATE_MODE_CAMPAIGNS) && mode != Mode) {
        Mode = mode;
        changed = true;
    }
    multi_create_info *list = current_list();
    const int count = current_count();
    Shown_count = 0;
    for (int i = 0; i < count; i++) {
        Shown_count += filter_shows(list[i]) ? 1 : 0;
    }
    // Sorting happens only on a real change of mode. The first load stays in mission mode, so its
    // list keeps the order it was read in. The whole list is sorted, not just the shown part, so
    // the filter still works afterwards.
    if (changed && Shown_count > 0) {
        std::qsort(list, (size_t)count, sizeof(multi_create_info), sort_by_name);
    }
    First_shown = 0;
    // The old selection has to be cleared first: multi_create_select returns at once when asked
    // for the entry already selected, and the new first entry would be skipped. With an empty list
    // it stays -1.
    Selected = -1;
    multi_create_select(0);
    slider_set_items(Shown_count);
}

// Makes the n-th shown entry the current choice and carries its data into the game settings. The
// server writes netgame and sends it out; a client fills a local copy and sends that to the server
// as its wish.
void multi_create_select(int n)
{
    const bool server = this_is_server();
    netgame_info copy;
    netgame_info *ng = server ? &netgame : &copy;
    if (n == Selected) {
        return;
    }
    const int index = list_index_of_shown(n);
    // A position without an entry leaves the earlier choice and the settings unchanged.
    if (index < 0) {
        return;
    }
    const multi_create_info &entry = current_list()[index];
    Selected = n;
    tracker_heartbeat_requested = 1;

    const bool campaign = Mode == MULTI_CREATE_MODE_CAMPAIGNS;
    copy_name(campaign ? ng->campaign_name : ng->mission_name, NETGAME_NAME_LEN + 1, entry.filename);

    const uint previous = ng->type_flags;
    uint type = previous;
    if (entry.flags & ENTRY_TEAMS) {
        // A clan fight is a team game chosen through the checkbox, so moving on to another team
        // mission keeps it. From any other type a team entry gives plain teams.
        type = previous == TYPE_CLANFIGHT ? TYPE_CLANFIGHT : TYPE_TEAMS;
    } else if (entry.flags & ENTRY_COOP) {
        type = TYPE_COOP;
    } else if (entry.flags & ENTRY_DOGFIGHT) {
        type = TYPE_DOGFIGHT;
    }
    ng->type_flags = type;
    if (!(type & NG_TYPE_TEAM)) {
        if (Screen_up) {
            Clanfight_box.set_state(0);
        }
    } else if (type != previous && server && game_is_multiplayer()) {
        teamplay_reset_teams();
    }

    if (!campaign) {
        if (server) {
            // The mission is read just below, and the ship tables have to be in memory by then.
            if (!Ship_tables_loaded) {
                ship_init_tables();
            }
            ng->max_players = mission_get_num_players(entry.filename);
            // Mission_info is shared by all mission reading, so title and description are taken
            // right after the call for this file, before another mission is read.
            copy_name(ng->title, sizeof(ng->title), Mission_info.name);
            multi_common_set_text(Mission_info.description, 0);
        } else {
            send_game_info(&netgame.server_addr, 0);
            // This machine has not read the mission, so the previous description is cleared
            // instead of standing beside the wrong entry.
            multi_common_set_text("", 0);
        }
        // The lower of the two limits holds: a mission that allows 5 respawns under a host option
        // of 3 gives 3.
        ng->respawn = std::min(entry.respawn, (int)netgame.options.respawn);
    } else {
        if (server) {
            char name[NAME_LENGTH] = {};
            int campaign_type = 0;
            int max_players = 0;
            char *desc = nullptr;
            if (mission_campaign_get_info(entry.filename, name, &campaign_type, &max_players, &desc)) {
                copy_name(ng->title, sizeof(ng->title), name);
                ng->max_players = max_players;
            } else {
                // A campaign that cannot be read leaves no name and no player slots, so the
                // settings do not announce a game that cannot be started.
                ng->campaign_name[0] = '\0';
                ng->max_players = 0;
            }
            multi_common_set_text(desc ? desc : "", 0);
            if (desc) {
                // The description is allocated by the info call and belongs to this function. It
                // starts as null, so a failed call leaves nothing to free.
                mem_free(desc);
            }
        }
        ng->respawn = 0;
    }

    if (server) {
        if (game_is_multiplayer()) {
            send_game_update(nullptr);
            multi_options_send_netgame();
        }
    } else {
        // The second argument tells the server which of the two names in the copy was filled in: 1
        // for a campaign, 0 for a mission.
        multi_options_send_mission_choice(ng, campaign ? 1 : 0);
    }
}

// Carries out one button, numbered by the enum. It also works without the screen, which is why the
// slider and the checkbox are guarded by Screen_up.
void multi_create_button_pressed(int n)
{
    const int res = screen_res();
    switch (n) {
    case BUTTON_FILTER_ALL: set_filter(MULTI_CREATE_FILTER_ALL); break;
    case BUTTON_FILTER_COOP: set_filter(MULTI_CREATE_FILTER_COOP); break;
    case BUTTON_FILTER_TEAMS: set_filter(MULTI_CREATE_FILTER_TEAMS); break;
    case BUTTON_FILTER_DOGFIGHT: set_filter(MULTI_CREATE_FILTER_DOGFIGHT); break;
    case BUTTON_REFRESH:
        if (tracker_enabled) {
            // The stored results are deleted first, so that validation has to build them anew.
            cf_delete("mvalid.cfg", CF_TYPE_DATA);
            multi_tracker_validate_missions();
        }
        break;
    case BUTTON_PILOT_INFO: Pinfo_requested = 1; break;
    case BUTTON_SCROLL_UP: {
        const int before = First_shown;
        multi_create_scroll_up();
        // The position is compared because the scroll function may refuse at the end of the list;
        // the slider then stays where it is.
        if (First_shown != before && Screen_up) {
            Slider.force_down();
        }
        break;
    }
    case BUTTON_SCROLL_DOWN: {
        const int before = First_shown;
        multi_create_scroll_down();
        if (First_shown != before && Screen_up) {
            Slider.force_up();
        }
        break;
    }
    case BUTTON_UNUSED_0:
    case BUTTON_UNUSED_1: play(SND_FAIL); break;
    case BUTTON_MISSIONS:
        if (Mode == MULTI_CREATE_MODE_CAMPAIGNS) {
            // The mode flag is set before the list changes, since selecting the first entry
            // already sends the settings to the clients.
            netgame.campaign_mode = 0;
            play(SND_CLICK);
            multi_create_set_mode(MULTI_CREATE_MODE_MISSIONS);
        } else {
            play(SND_FAIL);
        }
        break;
    case BUTTON_CAMPAIGNS:
        if (Screen_up) {
            Clanfight_box.set_state(0);
        }
        // Set before the switch so that a clan fight does not carry over: the first campaign
        // selected then works out its type starting from coop.
        netgame.type_flags = TYPE_COOP;
        if (Mode == MULTI_CREATE_MODE_CAMPAIGNS) {
            play(SND_FAIL);
        } else {
            netgame.campaign_mode = 1;
            play(SND_CLICK);
            multi_create_set_mode(MULTI_CREATE_MODE_CAMPAIGNS);
        }
        break;
    case BUTTON_CANCEL:
        play(SND_CLICK);
        multi_request_quit(3, -1, -1, -1);
        break;
    case BUTTON_TEAM_0:
    case BUTTON_TEAM_1: {
        const int index = selected_player_index();
        if (index >= 0) {
            play(SND_CLICK);
            // The button number less BUTTON_TEAM_0 is the team, 0 or 1.
            teamplay_request_team(&net_players[index], n - BUTTON_TEAM_0);
        } else {
            play(SND_FAIL);
        }
        if (multi_is_server()) {
            teamplay_send_team_update();
        }
        break;
    }
    case BUTTON_KICK: {
        const int index = selected_player_index();
        if (index >= 0) {
            multi_kick_player_reason(index, 0, 0);
        }
        break;
    }
    case BUTTON_CLOSE:
        if (this_is_server()) {
            // The server flips its own flag directly, so the same button closes and reopens the
            // game; a client can only send the wish along with its options.
            netgame.flags ^= NETGAME_FLAG_TEMP_CLOSED;
        } else {
            netgame.options.flags |= OPTION_FLAG_TOGGLE_CLOSED;
            multi_options_send_netgame();
        }
        play(SND_CLICK);
        break;
    case BUTTON_TEXT_UP: multi_common_scroll_up(); break;
    case BUTTON_TEXT_DOWN: multi_common_scroll_down(); break;
    case BUTTON_HOST_OPTIONS:
        play(SND_CLICK);
        gameseq_post_event(GS_EVENT_MULTI_HOST_OPTIONS);
        break;
    case BUTTON_HELP:
        help_overlay_set_state(HELP_OVERLAY, help_overlay_active(HELP_OVERLAY) ? 0 : 1);
        break;
    case BUTTON_OPTIONS:
        play(SND_CLICK);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case BUTTON_COMMIT:
        if (multi_create_commit_checks()) {
            multi_create_start_game();
        }
        break;
    default:
        play(SND_FAIL);
        multi_common_notify(XSTR("Not implemented yet!", 760));
        break;
    }
    (void)res;
}

// Returns 1 when the game may start. The checks run in a fixed order and the first refusal or Back
// ends them. Nothing in the settings changes, so the host can correct the problem and commit
// again.
int multi_create_commit_checks()
{
    const multi_create_info *entry = selected_entry();
    if (Selected < 0 || !entry) {
        return 0;
    }
    const bool server = this_is_server();

    // The server looks at its own table checks. A client host cannot see those and goes by the
    // flags in the netgame.
    const bool ships_failed = server ? tables_checked == 0 : (netgame.flags & NETGAME_FLAG_SHIPS_INVALID) != 0;
    if (tracker_enabled && ships_failed &&
        !ask_continue(ASK_FLAGS, XSTR("You or the server you are playing on has a hacked ships.tbl. Your stats will "
                                      "not be updated on TQO",
                                      1051))) {
        return 0;
    }
    const bool weapons_failed =
        server ? weapons_tbl_checksummed == 0 : (netgame.flags & NETGAME_FLAG_WEAPONS_INVALID) != 0;
    if (tracker_enabled && weapons_failed &&
        !ask_continue(ASK_FLAGS, XSTR("You or the server you are playing on has a hacked weapons.tbl. Your stats "
                                      "will not be updated on TQO",
                                      1052))) {
        return 0;
    }

    bool hacked = false;
    // Every flagged player is announced in the chat, not just the first, so the loop runs to its
    // end before any question is asked.
    for (net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || !(np.flags & NPF_TABLES_INVALID)) {
            continue;
        }
        hacked = true;
        char text[CALLSIGN_LEN + 64];
        const char *what = XSTR("has hacked tables/data", 1271);
        if (np.pilot) {
            std::snprintf(text, sizeof(text), "%s %s", np.pilot->callsign, what);
        } else {
            std::snprintf(text, sizeof(text), "somebody %s", what);
        }
        multi_send_chat_text(local_net_player, text, MULTI_MSG_ALL);
    }
    if (hacked) {
        // A clan fight is refused outright here, while other games leave the decision to the host.
        // Without the tracker the host is still asked, with a shorter text that does not mention
        // stats.
        if (tracker_enabled && netgame.type_flags == TYPE_CLANFIGHT) {
            tell(TELL_FLAGS, XSTR("One or more players has hacked data files. You cannot play a Clanfight match "
                                  "unless all clients have legal data",
                                  1272));
            return 0;
        }
        const char *text = tracker_enabled ? XSTR("One or more players has hacked data files. If you continue, "
                                                  "stats will not be stored at the end of the mission",
                                                  1273)
                                           : XSTR("One or more players has hacked data files", 1274);
        if (!ask_continue(ASK_FLAGS, text)) {
            return 0;
        }
    }

    const int observers = multi_count_observers();
    // Reaching the limit is allowed; with a maximum of 2, the third observer blocks the start.
    if (observers > (int)netgame.options.max_observers) {
        char text[256];
        std::snprintf(text, sizeof(text),
                      XSTR("There are too many observers in the game\n\nMax : %d\nCurrently %d\n\nPlease dump a few",
                           791),
                      (int)netgame.options.max_observers, observers);
        tell(TELL_FLAGS, text);
        return 0;
    }
    const int players = multi_count_players();
    if (players > netgame.max_players) {
        char text[256];
        std::snprintf(text, sizeof(text),
                      XSTR("There are too many players in the game\n\nMax : %d\nCurrently %d\n\nPlease dump a few",
                           792),
                      netgame.max_players, players);
        tell(TELL_FLAGS, text);
        return 0;
    }
    if (team_game() && !teamplay_teams_valid()) {
        play(SND_FAIL);
        tell(TELL_FLAGS | POPUP_BODY_LARGE, XSTR("Teams and/or team captains are not assigned properly", 793));
        return 0;
    }
    if (tracker_enabled) {
        // Only missions carry a validity worth testing. Campaign entries are loaded without
        // setting one, so campaign mode skips this question.
        if (Mode == MULTI_CREATE_MODE_MISSIONS && entry->valid_status != 0 &&
            !ask_continue(ASK_FLAGS, XSTR("You have selected a mission which is either invalid or unknown to TQO. "
                                          "Your stats will not be saved if you continue",
                                          996))) {
            return 0;
        }
        // Counts players without regard to observers' limits above; a clan fight skips this
        // warning.
        if (netgame.type_flags != TYPE_CLANFIGHT && players == 1 &&
            !ask_continue(ASK_FLAGS | POPUP_TITLE_RED | POPUP_TITLE_LARGE,
                          XSTR("Warning\n\nIf you start a TQO mission by yourself, your stats will not be updated",
                               997))) {
            return 0;
        }
    }
    return 1;
}

// Fixes the chosen mission or campaign and starts it. The server moves itself on to the sync
// state, while a client host asks the server to start.
void multi_create_start_game()
{
    if (!multi_all_players_in_state(NETPLAYER_STATE_JOINED, 1)) {
        tell(TELL_FLAGS | POPUP_BODY_LARGE, XSTR("Please wait until all clients have finished joining", 788));
        play(SND_FAIL);
        return;
    }
    play(SND_COMMIT);
    const multi_create_info *entry = selected_entry();
    if (Mode == MULTI_CREATE_MODE_MISSIONS) {
        // The commit checks already demand an entry, but this function can be called on its own,
        // so a missing one is reported instead of dereferenced.
        if (!entry) {
            multi_common_notify(XSTR("No mission selected!", 789));
            return;
        }
        netgame.campaign_mode = 0;
        copy_name(Current_mission_filename, sizeof(Current_mission_filename), entry->filename);
        copy_name(netgame.mission_name, sizeof(netgame.mission_name), entry->filename);
        multi_log_printf("Starting single mission %s, with %d players", entry->filename, multi_count_players());
    } else {
        if (!entry) {
            multi_common_notify(XSTR("No campaign selected!", 790));
            return;
        }
        netgame.campaign_mode = 1;
        multi_campaign_start(entry->filename);
        multi_log_printf("Starting campaign %s, with %d players", entry->filename, multi_count_players());
    }
    const bool server = this_is_server();
    if (team_game()) {
        if (server) {
            // The teams are locked before they are sent, so what the clients receive is the final
            // assignment.
            teamplay_lock_teams();
            teamplay_send_team_update();
        } else {
            multi_send_start_game_info(0, 1);
            // Without this return the request at the end of the function would go out a second
            // time.
            return;
        }
    }
    if (server) {
        multi_sync_mode = MULTI_SYNC_PRE_BRIEFING;
        gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
    } else {
        // A chosen campaign starts from its beginning.
        multi_send_start_game_info(0, 1);
    }
}

// Builds the screen. The window comes first because buttons, captions, checkbox, slider and click
// areas all attach to it. Lists are emptied here but not read; the first frame does that.
void multi_host_setup_init()
{
    if (local_net_player) {
        local_net_player->flags |= NPF_HOST;
    }
    Player_selected = 0;
    Selected_player_id = -1;
    Pinfo_requested = 0;

    const int res = screen_res();
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    Background = bm_load(BACKGROUNDS[res]);
    chatbox_destroy();
    chatbox_open(CHATBOX_FLAGS);
    help_overlay_load(HELP_OVERLAY);
    help_overlay_set_state(HELP_OVERLAY, 0);
    multi_common_notify_clear();
    multi_common_load_palette();

    for (int i = 0; i < NUM_BUTTONS; i++) {
        ui_button_info &b = Buttons[res][i];
        // Only the two scroll buttons repeat while held down; a repeating commit or kick button
        // would act several times for one press.
        const int repeat = i == BUTTON_SCROLL_UP || i == BUTTON_SCROLL_DOWN;
        ui_create_screen_button(&Window, &b, repeat);
    }
    // Captions take a pointer to their button, so they are added after the buttons have been
    // created.
    for (const caption &c : CAPTIONS) {
        Window.add_xstr(XSTR(c.text, c.id), c.id, c.pos[res][0], c.pos[res][1], &Buttons[res][c.button].button,
                        c.colour_set, -1);
    }
    Clanfight_box.create(&Window, "", CLANFIGHT_BOX_POS[res][0], CLANFIGHT_BOX_POS[res][1], 0);
    Clanfight_box.set_bmaps("MC_CF_00", 6, 0);
    // The box exists even without the tracker, hidden and disabled, so code that reads or sets its
    // state needs no extra test.
    if (!tracker_enabled) {
        Clanfight_box.hide();
        Clanfight_box.disable();
    }
    UI_BUTTON &refresh = Buttons[res][BUTTON_REFRESH].button;
    // Refreshing rewrites the validity results on this machine, so the button is offered only on a
    // multiplayer server with the tracker on.
    if (!(tracker_enabled && game_is_multiplayer() && multi_is_server())) {
        refresh.hide();
        refresh.disable();
    }

    Filter = MULTI_CREATE_FILTER_ALL;
    for (multi_create_info &e : Multi_create_mission_list) {
        e = multi_create_info();
    }
    for (multi_create_info &e : Multi_create_campaign_list) {
        e = multi_create_info();
    }
    Mode = MULTI_CREATE_MODE_MISSIONS;
    First_shown = -1;
    Selected = -1;
    Shown_count = 0;

    const area &s = SLIDER_AREA[res];
    Slider.create(&Window, s.x, s.y, s.w, s.h, SLIDER_POSITIONS, SLIDER_BITMAPS[res], multi_create_scroll_up,
                  multi_create_scroll_down);
    const area &l = LIST_AREA[res];
    List_area.create(&Window, "", l.x, l.y, l.w, l.h, 0, 1);
    // Hidden but not disabled: the area shows nothing of its own yet still reports presses, which
    // the list drawing code reads. The player area works the same way.
    List_area.hide();
    const area &p = PLAYER_AREA[res];
    Player_area.create(&Window, "", p.x, p.y, p.w, p.h, 0, 1);
    Player_area.hide();
    Buttons[res][BUTTON_COMMIT].button.set_hotkey(KEY_CTRLED_BIT | KEY_ENTER);

    game_mode &= ~GM_CAMPAIGN_MODE;
    // The images go out as soon as the game is ours.
    player_data_offer_own_images();
    Multi_create_mission_count = 0;
    Multi_create_campaign_count = 0;
    Lists_loaded = 0;
    // Set last, so that code guarded by it finds all the controls created.
    Screen_up = 1;
}

// Runs one frame: command-line start, first loading, input, buttons, drawing, and then the pilot
// popup. Without an open screen it does nothing.
void multi_create_game_frame(float frametime)
{
    (void)frametime;
    if (!Screen_up) {
        return;
    }
    // Comes before the loading step, so a mission named on the command line starts without the
    // lists being read.
    if (auto_start()) {
        return;
    }
    if (!Lists_loaded) {
        load_lists();
    }

    // The chatbox sees the input first and hands what it returns to the window, so typed chat need
    // not trigger hotkeys.
    const int key = Window.process(chatbox_handle_input(-1)) & ~KEY_DEBUGGED_BIT;
    if (key == KEY_ESC) {
        // Escape closes an open help overlay first; only a second press asks to leave the game.
        if (help_overlay_active(HELP_OVERLAY)) {
            help_overlay_set_state(HELP_OVERLAY, 0);
        } else {
            play(SND_CLICK);
            multi_request_quit(3, -1, -1, -1);
        }
    }
    if (mouse_down(MOUSE_LEFT_BUTTON)) {
        help_overlay_set_state(HELP_OVERLAY, 0);
    }
    check_buttons();
    // A button may have closed the screen, and drawing would then use a destroyed window and a
    // released background.
    if (!Screen_up) {
        return;
    }

    draw_screen();

    if (Pinfo_requested) {
        // The request is cleared before the popup runs, so one press opens it once. If the
        // selected player has left meanwhile, the request is dropped.
        Pinfo_requested = 0;
        const int index = selected_player_index();
        if (index >= 0) {
            pilot_info_popup_frame(index);
        }
    }
}

// May be called repeatedly: the first call clears Screen_up and later ones return at once. The
// lists and the selection survive it; multi_create_reset clears those.
void multi_host_setup_close()
{
    if (!Screen_up) {
        return;
    }
    if (Background >= 0) {
        bm_release(Background);
        Background = -1;
    }
    help_overlay_unload(HELP_OVERLAY);
    Window.destroy();
    Screen_up = 0;
}

// Fills the mission list with the files that parse as multiplayer missions and fit an entry. Order
// follows the file search, which does not sort.
void multi_create_load_missions()
{
    if (!cf_exists("mvalid.cfg", CF_TYPE_DATA)) {
        multi_tracker_validate_missions();
    }
    char *names[MULTI_CREATE_MAX_LIST_ITEMS] = {};
    const int count = cf_get_filelist(MULTI_CREATE_MAX_LIST_ITEMS, names, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_NONE);
    Multi_create_mission_count = 0;
    for (int i = 0; i < count; i++) {
        char filename[MULTI_CREATE_NAME_LEN + 8];
        // A name that does not fit the entry would name another file.
        const int len = std::snprintf(filename, sizeof(filename), "%s.cv2", names[i]);
        // Each name is allocated by the file search and freed here, ahead of the tests, so that no
        // way of skipping a file leaks it.
        mem_free(names[i]);
        // snprintf returns the length the full name needs, even when it cut the text, so this
        // comparison catches names that were shortened.
        if (len < 0 || len > MULTI_CREATE_NAME_LEN) {
            continue;
        }
        char title[NAME_LENGTH] = {};
        const int flags = mission_get_multi_game_type(filename, title);
        if (flags == 0 || Multi_create_mission_count >= MULTI_CREATE_MAX_LIST_ITEMS) {
            continue;
        }
        const int players = mission_get_num_players(filename);
        if (players < 0) {
            continue;
        }
        multi_create_info &e = Multi_create_mission_list[Multi_create_mission_count];
        copy_name(e.filename, sizeof(e.filename), filename);
        copy_name(e.name, sizeof(e.name), title);
        e.flags = flags;
        // Taken from the shared Mission_info, which at this point describes the file just read;
        // reading another mission before this line would give the entry a wrong count.
        e.respawn = Mission_info.respawn_count;
        e.max_players = (ubyte)players;
        e.valid_status = (ubyte)multi_mission_validity(filename);
        Multi_create_mission_count++;
    }
    // Counts all missions, as though no filter were set; multi_create_set_mode corrects it to the
    // shown number.
    slider_set_items(Multi_create_mission_count);
}

void multi_create_load_campaigns()
{
    Multi_create_campaign_count = 0;
    char *names[MULTI_CREATE_MAX_LIST_ITEMS] = {};
    const int count = cf_get_filelist(MULTI_CREATE_MAX_LIST_ITEMS, names, CF_TYPE_MISSIONS, "*.cc2", CF_SORT_NONE);
    for (int i = 0; i < count; i++) {
        char filename[MULTI_CREATE_NAME_LEN + 8];
        const int len = std::snprintf(filename, sizeof(filename), "%s.cc2", names[i]);
        mem_free(names[i]);
        // A full list skips the entry but does not end the loop, because the remaining names still
        // have to be freed.
        if (len < 0 || len > MULTI_CREATE_NAME_LEN || Multi_create_campaign_count >= MULTI_CREATE_MAX_LIST_ITEMS) {
            continue;
        }
        // Name and type first: a type word the game does not know is fatal.
        char name[NAME_LENGTH] = {};
        const int type = mission_campaign_get_type(filename, name);
        int max_players = 0;
        // The type is tested first, so the fuller read happens only for coop and team campaigns.
        // Single-player campaigns and unreadable files are left out.
        if ((type != CAMPAIGN_TYPE_MULTI_COOP && type != CAMPAIGN_TYPE_MULTI_TEAMS) ||
            !mission_campaign_get_info(filename, nullptr, nullptr, &max_players)) {
            continue;
        }
        multi_create_info &e = Multi_create_campaign_list[Multi_create_campaign_count];
        copy_name(e.filename, sizeof(e.filename), filename);
        copy_name(e.name, sizeof(e.name), name);
        // 0x0A contains the coop entry bit 0x08 and 0x12 the teams bit 0x10, so filters, icons and
        // type selection treat campaigns like missions.
        e.flags = type == CAMPAIGN_TYPE_MULTI_COOP ? 0x0A : 0x12;
        e.respawn = 0;
        e.max_players = (ubyte)max_players;
        Multi_create_campaign_count++;
    }
}

// Gives -1 while the screen is down, so a caller cannot draw a handle that has been released.
int multi_create_game_background()
{
    return Screen_up ? Background : -1;
}
