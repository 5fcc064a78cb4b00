// The join game screen: the games found on the network and joining one.

#include "network/multi_join_screen_internal.h"
#include "network/multiui.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_data.h"
#include "network/multi_endgame.h"
#include "network/multi_join.h"
#include "network/multi_log.h"
#include "network/multi_options.h"
#include "network/multi_ping.h"
#include "network/net_clock.h"
#include "network/multi_tracker.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "network/tsnet.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "tracker/tracker.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

// Runs the join screen: it asks the network for games, lists the replies and sends a join request
// for the selected one. Each frame handles keys, timed queries, buttons and list clicks, then
// draws, and last sends a request that a button has queued in pending_join. The state S holds two
// references into the ring of games, the selection and the first shown row, each with its
// position; whatever removes a game must mend both. With a connect address the frame skips the
// list and repeats the request on its own, and when hosting at once it does nothing. A game with a
// password opens a modal popup that runs its own loop before the request goes out.
server_item *Multi_join_server_list = nullptr;

namespace {

// These values index the rows of Buttons and are what multi_join_button_pressed receives, so the
// enum and both button tables must keep the same order.
enum {
    MJ_SCROLL_UP = 0,
    MJ_SCROLL_DOWN,
    MJ_REFRESH,
    MJ_TEXT_UP,
    MJ_TEXT_DOWN,
    MJ_JOIN_OBSERVER,
    MJ_CREATE,
    MJ_CANCEL,
    MJ_HELP,
    MJ_OPTIONS,
    MJ_JOIN,
    MJ_NUM_BUTTONS
};

// The first index is the screen size from res_index. The number at the end of a row is not its
// place in the table: it skips 1, so MJ_SCROLL_DOWN, row 1, carries 2.
ui_button_info Buttons[2][MJ_NUM_BUTTONS] = {
    {
        ui_button_info("MJ_00", 1, 57, -1, -1, 0),
        ui_button_info("MJ_02", 1, 297, -1, -1, 2),
        ui_button_info("MJ_03", 10, 338, -1, -1, 3),
        ui_button_info("MJ_04", 1, 405, -1, -1, 4),
        ui_button_info("MJ_05", 1, 446, -1, -1, 5),
        ui_button_info("MJ_06", 489, 339, -1, -1, 6),
        ui_button_info("MJ_07", 538, 339, -1, -1, 7),
        ui_button_info("MJ_08", 583, 339, -1, -1, 8),
        ui_button_info("MJ_09", 534, 426, -1, -1, 9),
        ui_button_info("MJ_10", 534, 454, -1, -1, 10),
        ui_button_info("MJ_11", 571, 426, -1, -1, 11),
    },
    {
        ui_button_info("2_MJ_00", 2, 92, -1, -1, 0),
        ui_button_info("2_MJ_02", 2, 475, -1, -1, 2),
        ui_button_info("2_MJ_03", 16, 541, -1, -1, 3),
        ui_button_info("2_MJ_04", 2, 648, -1, -1, 4),
        ui_button_info("2_MJ_05", 2, 713, -1, -1, 5),
        ui_button_info("2_MJ_06", 783, 542, -1, -1, 6),
        ui_button_info("2_MJ_07", 861, 542, -1, -1, 7),
        ui_button_info("2_MJ_08", 933, 542, -1, -1, 8),
        ui_button_info("2_MJ_09", 854, 681, -1, -1, 9),
        ui_button_info("2_MJ_10", 854, 727, -1, -1, 10),
        ui_button_info("2_MJ_11", 914, 681, -1, -1, 11),
    },
};

struct caption {
    const char *text;
    int id;
    // Indexed by res_index first, then x and y.
    int pos[2][2];
    int colour_set;
    int button;  // the owning button, -1 none
};
const caption CAPTIONS[] = {
    {"Refresh", 1299, {{65, 364}, {104, 582}}, 0, MJ_REFRESH},
    {"Join as", 1300, {{476, 376}, {783, 602}}, 0, MJ_JOIN_OBSERVER},
    {"Observer", 1301, {{467, 385}, {774, 611}}, 0, MJ_JOIN_OBSERVER},
    {"Create", 1408, {{535, 376}, {868, 602}}, 0, MJ_CREATE},
    {"Game", 1302, {{541, 385}, {872, 611}}, 0, MJ_CREATE},
    {"Cancel", 387, {{588, 376}, {941, 602}}, 1, MJ_CANCEL},
    {"Help", 928, {{479, 436}, {782, 699}}, 0, MJ_HELP},
    {"Options", 1036, {{479, 460}, {782, 736}}, 0, MJ_OPTIONS},
    {"Join", 1303, {{589, 416}, {937, 668}}, 1, MJ_JOIN},
    {"Status", 1304, {{37, 37}, {60, 60}}, 0, -1},
    {"Server", 1305, {{116, 37}, {186, 60}}, 0, -1},
    {"Players", 1306, {{471, 37}, {753, 60}}, 0, -1},
    {"Ping", 1307, {{555, 37}, {888, 60}}, 0, -1},
};

// This table and the layout tables below are read with res_index, entry 0 for the small screen and
// entry 1 for GR_1024.
const char *const BACKGROUNDS[2] = {"MultiJoin", "2_MultiJoin"};
const char *const MASKS[2] = {"MultiJoin-M", "2_MultiJoin-M"};
const char *const SLIDER_NAMES[2] = {"slider", "2_slider"};
const int LIST_AREA[2][4] = {{23, 53, 565, 279}, {53, 76, 887, 461}};
const int SLIDER_AREA[2][4] = {{2, 91, 15, 202}, {8, 147, 30, 322}};
const int ROW_FIRST_Y[2] = {53, 77};
const int ROW_STEP = 10;
// Has to agree with the height of LIST_AREA: 28 rows of 10 pixels against 279, and 46 rows against
// 461. Otherwise clicks and drawn rows drift apart.
const int ROWS_SHOWN[2] = {28, 46};
// The two numbers of each column are its left edge and its width.
const int STATUS_COLUMN[2][2] = {{34, 55}, {53, 57}};
const int ICON_X[2] = {98, 124};
const int SPEED_X[2] = {122, 152};
const int NAME_COLUMN[2][2] = {{186, 280}, {206, 311}};
const int PLAYERS_COLUMN[2][2] = {{473, 50}, {748, 67}};
const int PING_X[2] = {551, 880};
// The longest name line cut to the column.
const int NAME_LINE_MAX = 200;

const int JOIN_TIMEOUT_MS = 10000;
const int LAN_QUERY_BROADCAST_MS = 5000;
const int LAN_QUERY_MS = 45000;
const int REFRESH_MS = 15000;
// In seconds, unlike its neighbours, because it is compared with timer_fixed_seconds and not with
// a timestamp.
const int TRACKER_QUERY_S = 15;
const int CONNECT_QUERY_MS = 2000;
const int CONNECT_RESEND_MS = 2000;
// Lines of "tcp.cfg" and address texts longer than this are skipped.
const int ADDRESS_LINE_MAX = 255;

// A game's flags hold its state in bits 3 to 7 and its type in bits 0 to 2. For 0x209 the type is
// 1 and the state 0x08, "Forming".
const ushort STATE_MASK = 0xF8;
const ushort TYPE_MASK = 0x07;

const char *const LOW_UPDATES_TEXT =
    "Warning - You have low object updates selected. A server with low object updates will not be able to handle "
    "more than 1 client without performance problems";
const char *const LOW_UPDATES_INFO =
    "Low update level caps all bandwidth at ~2000 bytes/second. It is appropriate for clients with 28.8 modems, but "
    "is not reccomended for servers. In addition, any clients connecting to this server should use low object "
    "updates as well. To change your settings go to the options menu (f2), and select the Multi button";
const char *const MEDIUM_UPDATES_TEXT =
    "Warning - You have medium object updates selected. A server with medium object updates will not be able to "
    "handle more than 1 or 2 clients without performance problems";
const char *const MEDIUM_UPDATES_INFO =
    "Medium update level caps all bandwidth at ~4000 bytes/second. It is appropriate for clients with 56.6 modems, "
    "but is not reccomended for servers. In addition, any clients connecting to this server should use low object "
    "updates as well. To change your settings go to the options menu (f2), and select the Multi button";
const char *const TRACKER_PILOT_TEXT =
    "Warning\n\nThis pilot has played TQO games. If you continue and play a non-TQO game, your stats will not be "
    "updated";

// The popup choices of the update warnings.
enum { WARN_CANCEL = 0, WARN_CONTINUE = 1, WARN_MORE_INFO = 2 };

// -1 stands for "none" in the indices and stamps. The stamps are timestamps, while
// tracker_query_time is fixed-point seconds.
struct join_screen {
    int up = 0;  // the window is built
    int background = -1;
    // Points into the ring of found games, which owns the entry. selected_index is its position
    // from the head, and the two must change together; the same holds for first and first_index.
    join_game_entry *selected = nullptr;
    int selected_index = -1;
    join_game_entry *first = nullptr;
    int first_index = -1;
    // -1 none, 0 join as a player, 1 join as an observer.
    int pending_join = -1;
    // Deadline of the request under way; while it runs, the join buttons refuse another.
    int join_stamp = -1;
    int lan_query_stamp = -1;
    int refresh_stamp = -1;
    fix tracker_query_time = -1;
    // Set when the command line starts a game directly; the frame then leaves the screen idle.
    int hosting_at_once = 0;
    // "-connect"
    int connect_active = 0;
    net_addr connect_addr = {};
    int connect_query_stamp = -1;
    int connect_resend_stamp = -1;
    // Set once a game has answered and the first request has gone out; from then on the frame
    // merely repeats the request.
    int connect_popup_passed = 0;
};
join_screen S;

UI_WINDOW Window;
UI_BUTTON List_area;
UI_SLIDER2 Slider;

// The password popup.
struct password_popup {
    int open = 0;
    int decided = 0;  // 0 undecided, 1 commit, 2 cancel
    // Handle of the picture under the popup, -1 when the renderer could not save one.
    int saved_screen = -1;
    int background = -1;
};
password_popup P;
UI_WINDOW Password_window;
// Button 0 cancels and button 1 commits, in the order of the name and position tables below.
UI_BUTTON Password_buttons[2];
UI_INPUTBOX Password_input;

const char *const PASSWORD_BACKGROUNDS[2] = {"Password", "2_Password"};
const char *const PASSWORD_MASKS[2] = {"Password-M", "2_Password-M"};
const char *const PASSWORD_BUTTONS[2][2] = {{"PWB_00", "PWB_01"}, {"2_PWB_00", "2_PWB_01"}};
const int PASSWORD_BUTTON_POS[2][2][2] = {{{411, 151}, {460, 151}}, {{659, 242}, {737, 242}}};
const int PASSWORD_INPUT[2][3] = {{134, 112, 367}, {215, 190, 587}};
struct password_caption {
    const char *text;
    int id;
    int pos[2][2];
};
const password_caption PASSWORD_CAPTIONS[3] = {
    {"Cancel", 387, {{400, 141}, {649, 225}}},
    {"Commit", 1062, {{455, 141}, {736, 225}}},
    {"Enter Password", 1332, {{149, 92}, {239, 148}}},
};
// With its terminator this fills the 17 bytes of join_request::passwd exactly.
const int PASSWORD_LEN = 16;

int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

int rows_shown()
{
    return ROWS_SHOWN[res_index()];
}

bool broadcasts_on()
{
    return Player && (Player->multi_local_options[0] & LOCAL_OPTION_BROADCAST);
}

// The game at that position of the ring, null past its end.
join_game_entry *game_at(int index)
{
    join_game_entry *e = active_game_list;
    // Coming back to the head means the index lies past the end: with three games, index 3 takes
    // three steps and gives null. A negative index takes no step and is turned into null by the
    // return.
    for (int i = 0; e && i < index; i++) {
        e = e->next;
        if (e == active_game_list) {
            return nullptr;
        }
    }
    return index >= 0 ? e : nullptr;
}

void move_slider()
{
    // The slider exists only while the window is built, and games can be added or removed without
    // it.
    if (S.up) {
        Slider.set_current_item(S.first_index < 0 ? 0 : S.first_index);
    }
}

void set_slider_positions(int positions)
{
    if (S.up) {
        Slider.set_number_items(positions > 0 ? positions : 0);
    }
}

void select_game(join_game_entry *game, int index)
{
    S.selected = game;
    S.selected_index = index;
    // Asks the server for its description and empties the text area, so that the previous game's
    // text does not stand beside the new selection.
    if (game) {
        send_game_info(&game->server_addr, 0);
    }
    multi_common_set_text("", 0);
}

// A GAME_QUERY and a ping to every listed game.
void query_and_ping_games()
{
    join_game_entry *e = active_game_list;
    // Stops at the count or on the return to the head, whichever comes first, so each game is
    // asked once per round.
    for (int i = 0; e && i < active_game_count; i++, e = e->next) {
        send_game_query(&e->server_addr);
        e->ping.ping_start_ms = net_clock_get()->milliseconds();
        multi_send_ping(&e->server_addr);
        if (e->next == active_game_list) {
            break;
        }
    }
}

void scroll_list_up()
{
    if (S.first == active_game_list) {
        gamesnd_play_interface_sound(10);
    } else {
        S.first = S.first->prev;
        S.first_index--;
        gamesnd_play_interface_sound(9);
    }
    move_slider();
}

void scroll_list_down()
{
    // Scrolls while more games remain from the first row than fit. With 30 games and 28 rows the
    // last position is 2, as 30 - 2 = 28 is not greater than 28.
    if (S.first && active_game_count - S.first_index > rows_shown()) {
        S.first = S.first->next;
        S.first_index++;
        gamesnd_play_interface_sound(9);
    } else {
        gamesnd_play_interface_sound(10);
    }
    move_slider();
}

void page_list_up()
{
    if (S.first) {
        // A page that would pass the head stops on it: from row 10 with 28 shown, 10 - 28 is
        // negative, so the list goes to row 0.
        if (S.first_index - rows_shown() < 0) {
            S.first = active_game_list;
            S.first_index = 0;
        } else {
            for (int i = 0; i < rows_shown(); i++) {
                S.first = S.first->prev;
                S.first_index--;
            }
        }
    }
    gamesnd_play_interface_sound(9);
    move_slider();
}

void page_list_down()
{
    for (int i = 0; S.first && i < rows_shown(); i++) {
        // Checked before each step, so a page ends with the last rows filled. With 60 games and 28
        // rows the first page goes from 0 to 28, and the next stops at 32.
        if (active_game_count - S.first_index <= rows_shown()) {
            break;
        }
        S.first = S.first->next;
        S.first_index++;
    }
    gamesnd_play_interface_sound(9);
    move_slider();
}

void refuse(const char *text)
{
    multi_common_notify(text);
    gamesnd_play_interface_sound(10);
}

// The question put to a pilot marked as having played tracker games: 1 to
// go on.
int tracker_pilot_continues()
{
    const int choice = popup(POPUP_TITLE_LARGE | POPUP_TITLE_RED | POPUP_NEGATIVE_ICON | POPUP_AFFIRMATIVE_ICON, 2,
                             XSTR("&Back", 995), XSTR("&Continue", 780), "%s", XSTR(TRACKER_PILOT_TEXT, 1006));
    // Choice 1 is "Continue". Any other result, a closed popup included, counts as going back.
    return choice == 1;
}

bool pilot_has_tracker_mark()
{
    return Player && (Player->flags & PLAYER_FLAG_TRACKER_PILOT);
}

// Only queues the join. The request is sent at the end of the frame, after drawing, because it may
// open the password popup, which takes over the screen with its own loop.
void join_button(int observer)
{
    if (active_game_count <= 0 || !active_game_list) {
        refuse(XSTR("No games found!", 757));
        return;
    }
    if (!S.selected) {
        refuse(XSTR("No game selected!", 758));
        return;
    }
    // An earlier request blocks a new one until its ten seconds are over or
    // multi_join_reset_join_stamp clears it.
    if (S.join_stamp != -1 && !timestamp_passed(S.join_stamp)) {
        refuse(XSTR("Still waiting on previous join request!", 759));
        return;
    }
    // Observers are not asked, as the question concerns a pilot who plays.
    if (!observer && pilot_has_tracker_mark() && !tracker_pilot_continues()) {
        return;
    }
    S.pending_join = observer ? 1 : 0;
    gamesnd_play_interface_sound(7);
}

void check_keys(int key)
{
    switch (key) {
    case KEY_ESC:
        // Escape first closes the help overlay; a second press leaves the screen.
        if (help_overlay_active(HELP_MULTIJOIN)) {
            help_overlay_set_state(HELP_MULTIJOIN, 0);
        } else {
            gameseq_post_event(GS_EVENT_MAIN_MENU);
            gamesnd_play_interface_sound(18);
        }
        break;
    case KEY_T:
        if (local_net_player) {
            pilot_info_popup_frame((int)(local_net_player - net_players));
        }
        break;
    case KEY_P:
        query_and_ping_games();
        // Moves the automatic refresh back as well, so that it does not repeat the same queries a
        // moment later.
        S.refresh_stamp = timestamp(REFRESH_MS);
        break;
    case KEY_S:
        multi_join_create_game();
        break;
    case KEY_UP:
        scroll_list_up();
        break;
    case KEY_DOWN:
        scroll_list_down();
        break;
    case KEY_PAGEUP:
        page_list_up();
        break;
    case KEY_PAGEDOWN:
        page_list_down();
        break;
    default:
        break;
    }
}

// The row of the list under the mouse, counted from the list head.
int row_under_mouse()
{
    int my = 0;
    List_area.get_mouse_pos(nullptr, &my);
    // Row height turns the pixel into a shown row, and the first shown row is added. At y 35 with
    // first_index 5 this is 3 + 5 = 8. The result may lie past the last game, so callers must
    // check it.
    return my / ROW_STEP + S.first_index;
}

void draw_background()
{
    int bw = 0, bh = 0;
    if (S.background >= 0) {
        bm_get_info(S.background, &bw, &bh);
    }
    // A bitmap that is missing or not of screen size would leave parts of the last frame visible,
    // so the screen is cleared first.
    if (S.background < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (S.background >= 0) {
        gr_screen.gf_set_bitmap(S.background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
}

void draw_centred(const char *text, int x, int width, int y)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    gr_printf(x + (width - w) / 2, y, "%s", text);
}

// Fills one address from a text of "tcp.cfg" or the tracker: 1 when taken.
// A host name is resolved; one that cannot be is refused.
int address_from_text(const char *text, net_addr *addr)
{
    if (!text || !text[0] || std::strlen(text) > (size_t)ADDRESS_LINE_MAX || !tsnet_host_text_valid(text)) {
        return 0;
    }
    // The last colon separates the port. A text without one gets the default port, while a bad
    // port refuses the whole address instead of falling back to the default.
    const char *colon = std::strrchr(text, ':');
    ushort port = TSNET_DEFAULT_PORT;
    if (colon && !multi_join_parse_port(colon + 1, &port)) {
        return 0;
    }
    *addr = net_addr();
    addr->type = NET_TCP;
    if (!tsnet_text_to_addr(addr, text)) {
        return 0;
    }
    // Written after the conversion, so that the port checked above is the one that counts.
    addr->port = port;
    return 1;
}

void append_server(const net_addr &addr)
{
    server_item *item = multi_server_list_add();
    if (item) {
        item->server_addr = addr;
    }
}

void load_servers_from_tracker()
{
    // Without a connection the old list stays. Once past this point it is emptied before the
    // tracker is asked, so a failed answer leaves no servers.
    if (!tracker_socket.connected) {
        return;
    }
    multi_server_list_clear();
    int count = 0;
    tracker_server_record *records =
        tracker_get_server_list(&count, tracker_socket, tracker_timeout(TRACKER_TIMEOUT_SHORT));
    multi_log_printf("Network (CV2CoreTQO): Got %d servers.\n", count);
    // Bounded by the count and by TRACKER_MAX_SERVERS, and skipped when no array came back.
    for (int i = 0; records && i < count && i < TRACKER_MAX_SERVERS; i++) {
        tracker_server_record &r = records[i];
        // The address comes from outside and may fill its field, so it is terminated before it is
        // read as a string.
        r.address[sizeof(r.address) - 1] = '\0';
        // Tracker records must hold a numeric address; unlike in "tcp.cfg", host names are not
        // accepted here.
        if (r.port < 0 || r.port > 65535 || !tsnet_dotted_quad_valid(r.address)) {
            continue;
        }
        net_addr addr = {};
        addr.type = NET_TCP;
        if (!tsnet_text_to_addr(&addr, r.address)) {
            continue;
        }
        // Port 0 means that none was given, and the default takes its place.
        addr.port = r.port ? (ushort)r.port : (ushort)TSNET_DEFAULT_PORT;
        append_server(addr);
    }
    // The array belongs to the caller, so it is released here; deleting null does nothing.
    delete[] records;
}

void load_servers_from_file()
{
    cfile *file = cf_open("tcp.cfg", "rt", CFILE_NORMAL, CF_TYPE_DATA);
    // Without the file the current list is kept.
    if (!file) {
        return;
    }
    multi_server_list_clear();
    // Room for one character past the longest line, which the address
    // check then refuses; a longer line is skipped whole.
    char line[ADDRESS_LINE_MAX + 2];
    int got;
    while ((got = cf_read_line(file, line, (int)sizeof(line))) != CF_LINE_END) {
        if (got == CF_LINE_CUT) {
            continue;
        }
        net_addr addr = {};
        if (address_from_text(line, &addr)) {
            append_server(addr);
        }
    }
    cf_close(file);
}

void join_list_removed(join_game_entry *entry, int index);

void remove_expired_games()
{
    join_game_entry *e = active_game_list;
    int index = 0;
    while (e && active_game_list) {
        // The successor, and whether it closes the circle, are noted first: removing the entry
        // frees it and may move the head, so neither could be told afterwards.
        join_game_entry *next = e->next;
        const bool last_in_walk = next == active_game_list;
        // A timeout of 0 or -1 marks an entry that does not expire.
        if (e->timeout != 0 && e->timeout != -1 && timestamp_passed(e->timeout)) {
            // The order matters. join_list_removed expects the reduced count but still needs the
            // entry linked, because it moves references to the entry's neighbours. Unlinking and
            // deleting come after it.
            active_game_count--;
            join_list_removed(e, index);
            if (e->next == e) {
                active_game_list = nullptr;
                next = nullptr;
            } else {
                e->prev->next = e->next;
                e->next->prev = e->prev;
                if (active_game_list == e) {
                    active_game_list = e->next;
                }
            }
            delete e;
        } else {
            // Advances for kept entries alone, since a removal moves the next game into the same
            // position.
            index++;
        }
        if (last_in_walk) {
            break;
        }
        e = next;
    }
}

// Keeps one of the screen's references (the selection or the first shown
// game) on a listed entry when the entry at that position goes.
void keep_reference(join_game_entry *&ref, int &ref_index, join_game_entry *removed, int index)
{
    // References in front of the removed entry keep their position.
    if (!ref || ref_index < index) {
        return;
    }
    // When the head goes, its successor becomes the new head, so the reference moves there and its
    // index stays 0.
    if (ref == active_game_list && ref == removed) {
        ref = removed->next;
        return;
    }
    // Otherwise a reference to the removed entry moves to the game before it. A reference further
    // down keeps its game, and its index still drops: position 5 becomes 4 when entry 2 goes.
    if (ref == removed) {
        ref = removed->prev;
    }
    ref_index--;
}

void join_list_removed(join_game_entry *entry, int index)
{
    // The last game has no neighbour to move to, so both references are dropped.
    if (entry->next == entry) {
        S.selected = nullptr;
        S.selected_index = -1;
        S.first = nullptr;
        S.first_index = -1;
        set_slider_positions(0);
        return;
    }
    keep_reference(S.selected, S.selected_index, entry, index);
    keep_reference(S.first, S.first_index, entry, index);
    const int rows = rows_shown();
    if (active_game_count > rows) {
        // Steps back when a game below the first row went and the last row would stay empty. With
        // 30 left, 28 rows and first_index 3, only 27 remain, so the list moves to 2.
        while (S.first && active_game_count - S.first_index < rows) {
            S.first = S.first->prev;
            S.first_index--;
        }
        set_slider_positions(active_game_count - rows);
    } else {
        set_slider_positions(0);
    }
    move_slider();
}

// Kept apart from create_gadgets, as the window has to exist before the login and server queries
// while the gadgets follow afterwards.
void create_window()
{
    const int res = res_index();
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    S.background = bm_load(BACKGROUNDS[res]);
}

void create_gadgets()
{
    const int res = res_index();
    for (ui_button_info &b : Buttons[res]) {
        ui_create_screen_button(&Window, &b);
    }
    for (const caption &c : CAPTIONS) {
        // A caption with an owner is tied to that button; column headings pass null and stand
        // alone.
        UI_GADGET *owner = c.button >= 0 ? &Buttons[res][c.button].button : nullptr;
        Window.add_xstr(XSTR(c.text, c.id), c.id, c.pos[res][0], c.pos[res][1], owner, c.colour_set, -1);
    }
    S.pending_join = -1;
    chatbox_destroy();
    const int *a = LIST_AREA[res];
    List_area.create(&Window, "", a[0], a[1], a[2], a[3], 0, 1);
    // The area only catches the mouse. multi_join_draw_game_list draws the rows.
    List_area.hide();
    const int *s = SLIDER_AREA[res];
    // The slider's arrows call back into the same one-row scrolling as the keys, so S.first and
    // the slider stay together.
    Slider.create(&Window, s[0], s[1], s[2], s[3], 0, SLIDER_NAMES[res], multi_join_scroll_up,
                  multi_join_scroll_down, nullptr);
}

// The record of a join request of the local pilot for the selected game.
void fill_join_request(join_request *jr, int observer)
{
    // Fields without a source keep the defaults of join_request. The password is not touched,
    // because the popup has already written it into the record.
    if (Player) {
        SAFE_STRCPY(jr->callsign, Player->callsign);
        if (Player->pilot_image[0]) {
            SAFE_STRCPY(jr->image_filename, Player->pilot_image);
        }
        if (Player->squad_image[0]) {
            SAFE_STRCPY(jr->squad_filename, Player->squad_image);
        }
        jr->player_rank = (ubyte)Player->stats.rank;
        jr->player_options_flags = Player->multi_local_options[0];
        jr->player_options_update = Player->multi_local_options[1];
    }
    if (observer) {
        jr->flags |= JOIN_FLAG_AS_OBSERVER;
    }
    if (game_tables_invalid()) {
        jr->flags |= JOIN_FLAG_TABLES_INVALID;
    }
    // The tracker's player id word stays -1 (the record's own default).
    jr->version = MULTI_JOIN_VERSION;
    jr->version2 = MULTI_JOIN_VERSION;
    if (local_net_player) {
        SAFE_STRCPY(jr->squad_name, local_net_player->squad_name);
    }
}

// 1 when the update-level warning of that level lets the game be created.
int update_warning_allows(int level)
{
    // Levels other than 0 and 1 bring no warning and are let through. "More info" shows the longer
    // text and asks again until another choice is made.
    int choice = WARN_CONTINUE;
    if (level == 0) {
        choice = multi_join_warn_low_updates(1);
        while (choice == WARN_MORE_INFO) {
            choice = multi_join_warn_low_updates(2);
        }
    } else if (level == 1) {
        choice = multi_join_warn_medium_updates(1);
        while (choice == WARN_MORE_INFO) {
            choice = multi_join_warn_medium_updates(2);
        }
    }
    // A negative result, from a popup closed without a choice, counts as a cancel.
    return choice != WARN_CANCEL && choice >= 0;
}

int update_warning(const char *text)
{
    // The button order yields the values WARN_CANCEL, WARN_CONTINUE and WARN_MORE_INFO.
    return popup(0, 3, XSTR("&Cancel", 779), XSTR("&Continue", 780), XSTR("&More info", 781), "%s", text);
}

void password_popup_close()
{
    // Does nothing when the popup is closed, so the reset may call it at any time.
    if (!P.open) {
        return;
    }
    if (P.background >= 0) {
        bm_release(P.background);
        P.background = -1;
    }
    Password_window.destroy();
    if (P.saved_screen != -1) {
        // The picture is put back before its handle is freed, and the handle is then cleared so it
        // is not used twice.
        gr_screen.gf_restore_screen(P.saved_screen);
        gr_screen.gf_free_screen(P.saved_screen);
        P.saved_screen = -1;
    }
    P.open = 0;
}

}  // namespace

int multi_join_parse_port(const char *text, ushort *port)
{
    // Five digits at most keep the value at 99999 or below, so it cannot overflow before the range
    // check. Leading zeros are accepted: "00080" gives 80.
    if (!text || !text[0] || std::strlen(text) > 5) {
        return 0;
    }
    int value = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9') {
            return 0;
        }
        value = value * 10 + (*p - '0');
    }
    // Port 0 is refused as well. The output is written on success alone, so a caller's default
    // survives a failure.
    if (value < 1 || value > 65535) {
        return 0;
    }
    *port = (ushort)value;
    return 1;
}

int multi_join_parse_connect(const char *text, net_addr *addr)
{
    // The length limit lets the text fit into host whole, so nothing is cut before it is parsed.
    if (!text || !addr || !text[0] || std::strlen(text) > (size_t)ADDRESS_LINE_MAX) {
        return 0;
    }
    char host[ADDRESS_LINE_MAX + 1];
    SAFE_STRCPY(host, text);
    ushort port = TSNET_DEFAULT_PORT;
    char *colon = std::strrchr(host, ':');
    if (colon) {
        *colon = '\0';
        if (!multi_join_parse_port(colon + 1, &port)) {
            return 0;
        }
    }
    // Four numbers of digits only, each 0 to 255.
    int values[4] = {};
    int count = 0;
    int digits = 0;
    for (const char *p = host;; p++) {
        if (*p >= '0' && *p <= '9') {
            if (++digits > 3) {
                return 0;
            }
            values[count] = values[count] * 10 + (*p - '0');
        } else if ((*p == '.' || *p == '\0') && digits > 0) {
            if (values[count] > 255) {
                return 0;
            }
            count++;
            digits = 0;
            // A dot after the fourth number, as in "1.2.3.4.5", is refused. A text that ends
            // early, as "1.2.3", leaves the loop and fails the count check below.
            if (*p == '\0' || count == 4) {
                if (*p != '\0') {
                    return 0;
                }
                break;
            }
        } else {
            return 0;
        }
    }
    if (count != 4 || (values[0] | values[1] | values[2] | values[3]) == 0) {
        return 0;
    }
    *addr = net_addr();
    addr->type = NET_TCP;
    for (int i = 0; i < 4; i++) {
        addr->addr[i] = (ubyte)values[i];
    }
    addr->port = port;
    return 1;
}

void multi_join_record_pong(const net_addr *sender)
{
    if (!sender) {
        return;
    }
    join_game_entry *game = active_game_list;
    // A pong from an address that is not listed is ignored.
    for (int i = 0; i < active_game_count && game; i++, game = game->next) {
        if (tsnet_addr_equal(&game->server_addr, sender)) {
            multi_ping_record_pong(&game->ping);
            return;
        }
    }
}

void multi_join_reset_join_stamp()
{
    // Ends the wait for an answer, so the join buttons accept a new request, and removes the
    // "sending" notice.
    S.join_stamp = -1;
    multi_common_notify_clear();
}

void multi_join_reset_list()
{
    // The references go before the ring is freed; otherwise the next draw or click would follow
    // pointers to deleted entries.
    S.selected = nullptr;
    S.selected_index = -1;
    S.first = nullptr;
    S.first_index = -1;
    multi_join_list_clear();
}

void multi_join_update_slider()
{
    // Called for each newly found game, also when this screen is not showing.
    if (!S.up) {
        return;
    }
    // The slider counts the games that do not fit: 30 games with 28 rows give 2. When all fit it
    // is 0.
    const int beyond = active_game_count - rows_shown();
    Slider.set_number_items(beyond > 0 ? beyond : 0, 1);
    move_slider();
}

void multi_join_scroll_up()
{
    scroll_list_up();
}

void multi_join_scroll_down()
{
    scroll_list_down();
}

void multi_join_load_server_list()
{
    if (tracker_enabled) {
        load_servers_from_tracker();
    } else {
        load_servers_from_file();
    }
}

void multi_join_query_servers()
{
    broadcast_game_query();
    // Without the tracker the broadcast is the whole query; the rest asks each server of the list
    // in turn.
    if (!tracker_enabled) {
        return;
    }
    multi_log_printf("Network (CV2CoreTQO): Attempting to send_server_query()'s\n");
    const server_item *item = Multi_join_server_list;
    while (item) {
        char text[64];
        tsnet_addr_to_text(text, &item->server_addr);
        multi_log_printf("Network (CV2CoreTQO): send_server_query(%s)\n", text);
        send_game_query(&item->server_addr);
        item = item->next;
        // The list is a ring, so the walk ends on returning to its head. An empty list does not
        // enter the loop.
        if (item == Multi_join_server_list) {
            break;
        }
    }
}

void multi_join_game_enter()
{
    // A fresh network start: the game record and the multiplayer modules.
    netgame = netgame_info();
    multi_level_init();

    if (local_net_player) {
        local_net_player->flags |= NPF_NETWORKING;
        local_net_player->pilot = Player;
        local_net_player->addr = *tsnet_own_address();
        multi_options_fill_local(&local_net_player->local_options, local_net_player);
    }

    game_flush_input();
    chatbox_clear();

    create_window();

    multi_quit_state_reset();
    multi_common_notify_clear();
    multi_common_set_text("", 0);

    multi_common_load_palette();
    multi_common_load_palette();

    help_overlay_load(HELP_MULTIJOIN);
    help_overlay_set_state(HELP_MULTIJOIN, 0);

    // The login has to come before the list is loaded, because load_servers_from_tracker gives up
    // without a connected socket.
    if (tracker_enabled) {
        multi_tracker_login_sequence();
    }

    if (network_settings.protocol == NET_TCP) {
        multi_join_load_server_list();
    }
    multi_join_query_servers();

    // A stamp of -1 makes the first periodic pass query at once. For join_stamp it means that no
    // request is waiting.
    S.lan_query_stamp = -1;
    S.refresh_stamp = -1;
    S.join_stamp = -1;
    S.tracker_query_time = -1;
    multi_join_reset_list();

    create_gadgets();
    // Set after the gadgets exist, as the slider helpers take it as leave to use the slider.
    S.up = 1;

    S.hosting_at_once = 0;
    S.connect_active = 0;
    if (Cmdline_startgame || Cmdline_almission[0]) {
        S.hosting_at_once = 1;
        multi_join_create_game();
        return;
    }

    net_addr target = {};
    // An address that cannot be parsed leaves connect_active 0, and the normal list appears.
    if (Cmdline_connect && Cmdline_connect[0] && multi_join_parse_connect(Cmdline_connect, &target)) {
        S.connect_active = 1;
        S.connect_addr = target;
        send_game_query(&S.connect_addr);
        S.connect_query_stamp = timestamp(CONNECT_QUERY_MS);
        S.connect_popup_passed = 0;
    }
}

void multi_join_game_frame(float frametime)
{
    (void)frametime;
    if (S.hosting_at_once || !S.up) {
        return;
    }

    if (S.connect_active) {
        if (!S.connect_popup_passed) {
            // Waits until the poll has a game and has selected it; the request below depends on
            // that selection. A result of 0 or less ends the attempt and goes back to the main
            // menu.
            const int result = popup_till_condition(multi_join_connect_poll, XSTR("&Cancel", 779), "%s",
                                                    XSTR("Joining netgame", 1500));
            if (result <= 0) {
                gameseq_post_event(GS_EVENT_MAIN_MENU);
                S.connect_active = 0;
                return;
            }
            multi_join_send_request(0);
            S.connect_resend_stamp = timestamp(CONNECT_RESEND_MS);
            S.connect_popup_passed = 1;
        } else if (timestamp_passed(S.connect_resend_stamp)) {
            multi_join_send_request(0);
            S.connect_resend_stamp = timestamp(CONNECT_RESEND_MS);
        }
        return;
    }

    const int key = Window.process() & ~KEY_DEBUGGED_BIT;
    check_keys(key);

    if (mouse_down(MOUSE_LEFT_BUTTON)) {
        help_overlay_set_state(HELP_MULTIJOIN, 0);
    }

    multi_join_periodic();

    const int res = res_index();
    // One button is handled per frame.
    for (int i = 0; i < MJ_NUM_BUTTONS; i++) {
        if (Buttons[res][i].button.pressed()) {
            multi_join_button_pressed(i);
            break;
        }
    }

    multi_join_process_list_click();

    gr_screen.gf_reset_clip();
    draw_background();
    Window.draw();
    multi_join_draw_game_list();
    multi_common_render_text();
    multi_common_render_notify();
    help_overlay_maybe_blit(HELP_MULTIJOIN);
    gr_flip();

    // Done after the flip, when the frame is complete. The mark is cleared before sending, so one
    // press gives one request even if the password popup runs in between.
    if (S.pending_join != -1) {
        const int observer = S.pending_join;
        S.pending_join = -1;
        multi_join_send_request(observer);
    }
}

void multi_join_game_leave()
{
    // Nothing was built, or it has been taken down already, so a second call has no effect.
    if (!S.up) {
        return;
    }
    if (S.background >= 0) {
        bm_release(S.background);
        S.background = -1;
    }
    help_overlay_unload(HELP_MULTIJOIN);
    multi_join_reset_list();
    Window.destroy();
    S.up = 0;
    S.hosting_at_once = 0;
    S.connect_active = 0;
}

void multi_join_button_pressed(int n)
{
    switch (n) {
    case MJ_SCROLL_UP: scroll_list_up(); break;
    case MJ_SCROLL_DOWN: scroll_list_down(); break;
    case MJ_REFRESH:
        multi_join_load_server_list();
        multi_join_query_servers();
        gamesnd_play_interface_sound(18);
        break;
    case MJ_TEXT_UP: multi_common_scroll_up(); break;
    case MJ_TEXT_DOWN: multi_common_scroll_down(); break;
    case MJ_JOIN_OBSERVER: join_button(1); break;
    case MJ_JOIN: join_button(0); break;
    case MJ_CREATE: multi_join_create_game(); break;
    case MJ_CANCEL:
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        gamesnd_play_interface_sound(18);
        break;
    case MJ_HELP:
        help_overlay_set_state(HELP_MULTIJOIN, help_overlay_active(HELP_MULTIJOIN) ? 0 : 1);
        break;
    case MJ_OPTIONS: gameseq_post_event(GS_EVENT_OPTIONS_MENU); break;
    default: refuse(XSTR("Not implemented yet!", 760)); break;
    }
}

void multi_join_process_list_click()
{
    // The first game to appear is selected without a click and becomes the first row shown.
    if (!S.selected && active_game_list) {
        S.first = active_game_list;
        S.first_index = 0;
        select_game(active_game_list, 0);
        return;
    }
    if (!active_game_list || !S.up) {
        return;
    }
    if (List_area.pressed()) {
        const int row = row_under_mouse();
        // The area reaches below the last game of a short list, so such a click is ignored.
        if (row >= 0 && row < active_game_count) {
            gamesnd_play_interface_sound(0);
            select_game(game_at(row), row);
        }
    }
    // A double click joins only on the selected row, and it takes the same path and checks as the
    // join button.
    if (List_area.double_clicked() && row_under_mouse() == S.selected_index) {
        multi_join_button_pressed(MJ_JOIN);
    }
}

void multi_join_periodic()
{
    if (tracker_enabled) {
        const fix now = timer_fixed_seconds();
        if (S.tracker_query_time == -1 || now >= S.tracker_query_time) {
            S.tracker_query_time = now + TRACKER_QUERY_S * F1_0;
            multi_join_query_servers();
        }
    }
    // The interval depends on the pilot's broadcast option: 5 seconds with it, 45 without.
    if (S.lan_query_stamp == -1 || timestamp_passed(S.lan_query_stamp)) {
        broadcast_game_query();
        S.lan_query_stamp = timestamp(broadcasts_on() ? LAN_QUERY_BROADCAST_MS : LAN_QUERY_MS);
    }
    if (local_net_player &&
        (local_net_player->flags & (NPF_ACCEPT_INGAME | NPF_ACCEPT_HOST | NPF_ACCEPT_OBSERVER | NPF_ACCEPT_PLAYER))) {
        multi_common_notify(XSTR("Accepted.  Waiting for player data.", 770));
    }
    // Giving up clears the stamp, so the notice appears once and the player may try again.
    if (S.join_stamp != -1 && timestamp_passed(S.join_stamp)) {
        S.join_stamp = -1;
        multi_common_notify(XSTR("Join request timed out!", 771));
    }
    if (S.refresh_stamp == -1 || timestamp_passed(S.refresh_stamp)) {
        query_and_ping_games();
        S.refresh_stamp = timestamp(REFRESH_MS);
    }
    // Comes after the queries; references to games that go are moved in the same step, before the
    // list is clicked or drawn.
    multi_join_remove_expired();
}

void multi_join_remove_expired()
{
    remove_expired_games();
}

void multi_join_send_request(int observer)
{
    join_game_entry *game = S.selected;
    if (!game || !tsnet_network_ok()) {
        return;
    }
    const int type = game->flags & TYPE_MASK;
    const int state = game->flags & STATE_MASK;
    // Type 2 is a team game; it is refused while paused (0x40) or playing (0x80). In other states,
    // such as forming, joining goes on.
    if (type == 2 && (state == 0x40 || state == 0x80)) {
        popup(0, 1, XSTR("&Ok", 503), "%s",
              XSTR("Joining ingame is currently not allowed for team vs. team games", 772));
        return;
    }

    join_request jr;
    if (game->flags & 0x100) {
        // The popup runs frames of its own, so a call that arrives during them must not open a
        // second one.
        if (P.open) {
            return;
        }
        multi_password_popup_open();
        const int committed = multi_password_popup_run(jr.passwd);
        // Closed before the answer is looked at, so its window and saved picture are released on a
        // cancel too.
        password_popup_close();
        if (!committed) {
            return;
        }
    }
    fill_join_request(&jr, observer);

    // Records which server the machine is joining before the request leaves.
    netgame.server_addr = game->server_addr;
    send_join_request(&game->server_addr, &jr);
    S.join_stamp = timestamp(JOIN_TIMEOUT_MS);
    tsnet_drain_unreliable();
    multi_common_notify(XSTR("Sending join request...", 773));
}

void multi_join_create_game()
{
    // Without a pilot level 2 is assumed, for which no warning is shown.
    const int level = Player ? Player->multi_local_options[1] : 2;
    if (!update_warning_allows(level)) {
        return;
    }
    if (local_net_player) {
        local_net_player->flags |= NPF_SERVER | NPF_HOST;
        local_net_player->state = NETPLAYER_STATE_HOST_SETUP;
    }
    if (tracker_enabled) {
        if (Player) {
            // Hosting with the tracker marks the pilot, in the saved flags too. Without the
            // tracker, a pilot who has the mark is asked first.
            Player->flags |= PLAYER_FLAG_TRACKER_PILOT;
            Player->saved_flags |= PLAYER_FLAG_TRACKER_PILOT;
        }
    } else if (pilot_has_tracker_mark() && !tracker_pilot_continues()) {
        return;
    }
    gameseq_post_event(GS_EVENT_MULTI_START_GAME);
    gamesnd_play_interface_sound(18);
}

int multi_join_warn_low_updates(int kind)
{
    // Kind 1 is the warning and any other value the longer explanation, matching the calls of
    // update_warning_allows.
    return update_warning(kind == 1 ? XSTR(LOW_UPDATES_TEXT, 775) : XSTR(LOW_UPDATES_INFO, 776));
}

int multi_join_warn_medium_updates(int kind)
{
    return update_warning(kind == 1 ? XSTR(MEDIUM_UPDATES_TEXT, 777) : XSTR(MEDIUM_UPDATES_INFO, 778));
}

int multi_join_connect_poll()
{
    // Takes the head of the list as selection and first row, so that multi_join_send_request has a
    // game to work on. Until one is listed the query is repeated every two seconds.
    if (active_game_list) {
        S.selected = active_game_list;
        S.selected_index = 0;
        S.first = active_game_list;
        S.first_index = 0;
        return 1;
    }
    if (timestamp_passed(S.connect_query_stamp)) {
        send_game_query(&S.connect_addr);
        S.connect_query_stamp = timestamp(CONNECT_QUERY_MS);
    }
    return -1;
}

void multi_join_draw_game_list()
{
    const int res = res_index();
    int y = ROW_FIRST_Y[res];
    if (!active_game_list) {
        gr_set_color_record(&alpha_color_bright_blue);
        gr_printf(NAME_COLUMN[res][0] - 30, y, "%s", XSTR("<No game servers found>", 763));
        return;
    }
    // The first row may not be set yet, in which case drawing starts at the head.
    join_game_entry *e = S.first ? S.first : active_game_list;
    for (int row = 0; row < rows_shown(); row++) {
        multi_join_draw_status(e, y);
        y += ROW_STEP;
        e = e->next;
        // Ends a list shorter than the window; otherwise the ring would be drawn again from its
        // start.
        if (e == active_game_list) {
            break;
        }
    }
}

void multi_join_draw_status(join_game_entry *game, int y)
{
    if (!game) {
        return;
    }
    const int res = res_index();
    const bool selected = game == S.selected;

    int icon = -1;
    switch (game->flags & TYPE_MASK) {
    case 1: icon = Multi_common_icons[6]; break;
    case 2: icon = Multi_common_icons[7]; break;
    case 4: icon = Multi_common_icons[8]; break;
    default: break;
    }
    if (icon >= 0) {
        gr_screen.gf_set_bitmap(icon, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(ICON_X[res], y - 1, true);
    }

    const char *word = nullptr;
    color *word_colour = &alpha_color_bright_red;
    // Compares the whole state field, so a value with two state bits set shows as "Unknown".
    switch (game->flags & STATE_MASK) {
    case 0x08:
        word = XSTR("Forming", 764);
        word_colour = &alpha_color_bright_green;
        break;
    case 0x10: word = XSTR("Briefing", 765); break;
    case 0x20: word = XSTR("Debrief", 766); break;
    case 0x40: word = XSTR("Paused", 767); break;
    case 0x80: word = XSTR("Playing", 768); break;
    default:
        word = XSTR("Unknown", 769);
        word_colour = &alpha_color_bright_blue;
        break;
    }
    gr_set_color_record(word_colour);
    draw_centred(word, STATUS_COLUMN[res][0], STATUS_COLUMN[res][1], y);

    static const char *const SPEEDS[5] = {"< 56k", "56k", "isdn", "cable", "t1/adsl+"};
    // Bits 12 to 14 hold the connection speed. Flags 0x3009 give 3, "cable". Values 5 to 7 have no
    // name and are shown as the first entry, which keeps the index inside the table.
    int speed = (game->flags >> 12) & 0x7;
    if (speed > 4) {
        speed = 0;
    }
    gr_set_color_record(speed >= 2 ? &alpha_color_bright_green : &alpha_color_bright_red);
    gr_printf(SPEED_X[res], y, "%s", SPEEDS[speed]);

    // Texts from the server are drawn as they are, cut to their fields.
    char name[sizeof(game->name)];
    char mission[sizeof(game->mission_name)];
    SAFE_STRCPY(name, game->name);
    SAFE_STRCPY(mission, game->mission_name);
    char line[NAME_LINE_MAX + 1];
    // A star marks flag 0x200 and a "c" flag 0x400. The slash appears only with a mission name:
    // flags 0x209 with the name "Game 0" and no mission give "* Game 0".
    std::snprintf(line, sizeof(line), "%s%s %s%s%s", (game->flags & 0x200) ? "*" : "",
                  (game->flags & 0x400) ? "c" : "", name, mission[0] ? " / " : "", mission);
    gr_force_fit_string(line, NAME_LINE_MAX, NAME_COLUMN[res][1]);
    gr_set_color_record(selected ? &alpha_color_bright_blue : &alpha_color_silver);
    gr_printf(NAME_COLUMN[res][0], y, "%s", line);

    const int ping = game->ping.ping_avg;
    // Until a ping has been measured the column stays empty. Up to 300 ms is green, 301 to 1000
    // red, and above that the text replaces the number.
    if (ping > 0) {
        if (ping > 1000) {
            gr_set_color_record(&alpha_color_bright_red);
            gr_printf(PING_X[res], y, "%s", XSTR("> 1 sec", 761));
        } else {
            gr_set_color_record(ping <= 300 ? &alpha_color_bright_green : &alpha_color_bright_red);
            gr_printf(PING_X[res], y, "%d%s", ping, XSTR(" ms", 762));
        }
    }

    char count[8];
    std::snprintf(count, sizeof(count), "%d", (int)game->num_players);
    gr_set_color_record(selected ? &alpha_color_bright_blue : &alpha_color_silver);
    draw_centred(count, PLAYERS_COLUMN[res][0], PLAYERS_COLUMN[res][1], y);
}

void multi_password_popup_open()
{
    if (P.open) {
        return;
    }
    const int res = res_index();
    // Not every renderer can save the screen; -1 then stands for no picture and the popup draws
    // over a cleared screen.
    P.saved_screen = gr_screen.gf_save_screen ? gr_screen.gf_save_screen() : -1;
    Password_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Password_window.set_mask_bmap(PASSWORD_MASKS[res]);
    P.background = bm_load(PASSWORD_BACKGROUNDS[res]);
    for (int i = 0; i < 2; i++) {
        UI_BUTTON &b = Password_buttons[i];
        // The size of 1 by 1 is not the clickable area: link_hotspot ties the button to its region
        // of the mask.
        b.create(&Password_window, "", PASSWORD_BUTTON_POS[res][i][0], PASSWORD_BUTTON_POS[res][i][1], 1, 1, 0, 1);
        b.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.set_bmaps(PASSWORD_BUTTONS[res][i], 3, 1);
        b.link_hotspot(i);
    }
    Password_buttons[1].set_hotkey(KEY_ENTER);
    for (const password_caption &c : PASSWORD_CAPTIONS) {
        Password_window.add_xstr(XSTR(c.text, c.id), c.id, c.pos[res][0], c.pos[res][1], nullptr,
                                 UI_XSTR_COLOR_GREEN, -1);
    }
    const int *in = PASSWORD_INPUT[res];
    Password_input.create(&Password_window, in[0], in[1], in[2], PASSWORD_LEN, "",
                          INPUTBOX_NO_BACKGROUND | INPUTBOX_ESC_CLEARS | INPUTBOX_PASSWORD, -1,
                          &alpha_color_silver);
    Password_input.set_focus();
    // Cleared on opening, or the answer of the previous popup would end the new one at once.
    P.decided = 0;
    P.open = 1;
}

// Blocks in its own frame loop until the player decides, and gives 1 for a commit. It must follow
// multi_password_popup_open; the caller closes the popup afterwards.
int multi_password_popup_run(char *passwd)
{
    if (!P.open) {
        return 0;
    }
    while (!P.decided) {
        game_set_frametime(gameseq_get_state());
        game_state_background_frame(gameseq_get_state(), 0);
        const int key = Password_window.process() & ~KEY_DEBUGGED_BIT;
        if (key == KEY_ESC) {
            P.decided = 2;
        }
        // Copied on each change, so the buffer is current when Enter is pressed. It needs room for
        // PASSWORD_LEN characters and the terminator. Without any typing it keeps what the caller
        // put there.
        if (passwd && Password_input.changed()) {
            Password_input.get_text(passwd);
        }
        if (Password_buttons[1].pressed()) {
            gamesnd_play_interface_sound(18);
            P.decided = 1;
        } else if (Password_buttons[0].pressed()) {
            gamesnd_play_interface_sound(18);
            P.decided = 2;
        }
        gr_screen.gf_reset_clip();
        gr_screen.gf_clear();
        // The loop clears the screen every frame, so the picture beneath has to be put back each
        // time before the popup is drawn.
        if (P.saved_screen != -1) {
            gr_screen.gf_restore_screen(P.saved_screen);
        }
        if (P.background >= 0) {
            gr_screen.gf_set_bitmap(P.background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(0, 0, true);
        }
        Password_window.draw();
        gr_flip();
    }
    return P.decided == 1 ? 1 : 0;
}

int multi_join_game_background()
{
    return S.up ? S.background : -1;
}

// Hands out a copy of the state; its game pointers still point into the ring and go stale when an
// entry is removed.
join_screen_view multi_join_screen_view()
{
    join_screen_view v;
    v.up = S.up;
    v.selected = S.selected;
    v.selected_index = S.selected_index;
    v.first = S.first;
    v.first_index = S.first_index;
    v.join_stamp = S.join_stamp;
    v.lan_query_stamp = S.lan_query_stamp;
    v.refresh_stamp = S.refresh_stamp;
    v.connect_active = S.connect_active;
    v.connect_addr = S.connect_addr;
    v.password_popup_open = P.open;
    // The slider is asked only while its window is built.
    v.slider_positions = S.up ? Slider.get_number_items() : 0;
    return v;
}

void multi_join_screen_reset()
{
    // The popup and screen are taken down before S is overwritten, since S and P hold the handles
    // they must release. The list is cleared again because multi_join_game_leave returns early
    // when the screen is not up.
    password_popup_close();
    multi_join_game_leave();
    S = join_screen();
    multi_join_list_clear();
    multi_server_list_clear();
}

CONSOLE_COMMAND(mj_make, "Adds made-up games to the join screen's list (count)")
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_INT);
    const int n = console_arg_int;
    for (int i = 0; i < n; i++) {
        join_game_entry game;
        std::snprintf(game.name, sizeof(game.name), "Game %d", i);
        // Type 1, state "Forming" and the star mark, so the rows look like ordinary open games.
        game.flags = 0x209;
        game.num_players = 0;
        game.server_addr.type = NET_TCP;
        // The address sets the games apart, because an equal one refreshes the listed entry
        // instead of adding a row. It repeats after 256: game 256 gets byte 0 again and updates
        // the first. With no replies the entries expire like any other.
        game.server_addr.addr[0] = (ubyte)i;
        multi_join_list_update_game(&game);
    }
}
