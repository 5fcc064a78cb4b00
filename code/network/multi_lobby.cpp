// The online lobby: a chat with other players over IRC before the games,
// through the lobby's chat client. The screen keeps no chat of its own: it
// shows the client's current channel.

#include "network/multi_lobby.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "irc/irc.h"
#include "localization/localize.h"
#include "network/multi_options.h"
#include "tracker/tracker.h"
#include "ui/ui.h"

#include <cstring>
#include <string>

namespace {

// Pointers allocated for each list, and so the most chat lines fill_chat_list can show.
const int LIST_ITEMS = 256;
const int NUM_BUTTONS = 15;
// These values index BUTTON_POS and L.buttons and are also the hot spot numbers linked in
// online_lobby_init, so reordering the position table means changing them too.
enum { BUTTON_EXIT = 12, BUTTON_HELP = 13, BUTTON_GAMES = 14 };

// Both name pairs are indexed by lobby_res: 0 for the small layout, 1 for GR_1024.
const char *const BACKGROUNDS[2] = {"TQOChat", "2_TQOChat"};
const char *const MASKS[2] = {"TQOChat-M", "2_TQOChat-M"};

// Button positions per resolution; the hot spot is the button's index.
const int BUTTON_POS[NUM_BUTTONS][2][2] = {
    {{1, 103}, {1, 164}},     {{1, 334}, {1, 534}},     {{17, 386}, {27, 617}},   {{71, 385}, {113, 616}},
    {{115, 385}, {184, 616}}, {{1, 443}, {1, 708}},     {{330, 96}, {528, 119}},  {{330, 131}, {528, 175}},
    {{618, 92}, {988, 112}},  {{618, 128}, {988, 168}}, {{615, 171}, {984, 241}}, {{615, 355}, {984, 568}},
    {{481, 435}, {771, 695}}, {{533, 433}, {852, 692}}, {{573, 432}, {916, 691}},
};

// A text drawn beside a button: its default wording and XSTR id, the index of the button it
// belongs to, and x and y for each resolution.
struct label {
    const char *text;
    int id;
    int button;
    int pos[2][2];
};
// A button may own two entries, one per line of its caption: "Web" and "Ranking" both belong to
// button 2.
const label LABELS[9] = {
    {"Web", 1313, 2, {{18, 415}, {28, 664}}},     {"Ranking", 1314, 2, {{5, 425}, {8, 680}}},
    {"Pilot", 1310, 3, {{71, 415}, {113, 664}}},  {"Info", 1311, 3, {{74, 425}, {118, 680}}},
    {"Find", 1315, 4, {{120, 415}, {192, 664}}},  {"Motd", 1316, 5, {{34, 455}, {54, 728}}},
    {"Exit", 1416, 12, {{495, 420}, {792, 672}}}, {"Help", 928, 13, {{540, 415}, {864, 664}}},
    {"Games", 1319, 14, {{590, 415}, {944, 664}}},
};

// The three lists at 1024x768; at 640x480 they have no size.
const int LIST_RECT[3][4] = {{590, 120, 380, 85}, {45, 190, 215, 385}, {310, 265, 660, 315}};

const int INPUT_X[2] = {196, 315};
const int INPUT_Y[2] = {280, 615};
const int INPUT_W[2] = {412, 660};
// Longest typed line per resolution. online_lobby_frame terminates its 128-byte buffer at this
// index, so the values must stay below 128.
const int INPUT_LEN[2] = {56, 90};
const int INPUT_FLAGS = 8;

// The screen's whole state. The items arrays are owned here from online_lobby_init to
// online_lobby_close, but the strings they point to are not.
struct lobby_screen {
    UI_WINDOW window;
    UI_BUTTON buttons[NUM_BUTTONS];
    UI_LISTBOX lists[3];
    UI_INPUTBOX input;
    char **items[3] = {};
    int background = -1;
    bool up = false;
};
lobby_screen L;

int lobby_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// The chat server: the network settings' own, else the tracker's host.
std::string chat_server()
{
    if (network_settings.chat_server[0]) {
        return network_settings.chat_server;
    }
    return tracker_host_name();
}

void quit_chat(const std::string &message)
{
    irc_quit(&lobby_irc_client, message);
}

// List 3 shows the newest lines of the current channel.
void fill_chat_list()
{
    // The list gets pointers straight into the channel's stored lines, not copies. That is why
    // online_lobby_frame calls this again after every irc_frame, which may have changed those
    // lines.
    UI_LISTBOX &list = L.lists[2];
    const irc_channel_node *node = lobby_irc_client.current;
    if (!node) {
        list.set_new_list(0, L.items[2]);
        return;
    }
    const irc_channel *channel = node->channel;
    // With 300 stored lines the first one shown is 300 - 256 = 44; with fewer than 256 the result
    // is negative and becomes 0.
    int first = channel->line_count - LIST_ITEMS;
    if (first < 0) {
        first = 0;
    }
    int count = 0;
    for (int i = first; i < channel->line_count; i++) {
        L.items[2][count++] = const_cast<char *>(channel->lines[i].c_str());
    }
    list.set_new_list(count, L.items[2]);
    list.scroll_to_end();
}

}  // namespace

// Games and Exit send their quit message before posting the event; the screen itself is taken down
// later by online_lobby_close.
void online_lobby_button_pressed(int button)
{
    switch (button) {
    case BUTTON_GAMES: {
        std::string message = "Going to play game";
        // A mod named "abc" gives: Going to play game (With Mod "abc").
        if (Cmdline_mod && Cmdline_mod[0]) {
            message += std::string(" (With Mod \"") + Cmdline_mod + "\")";
        }
        quit_chat(message);
        gameseq_post_event(GS_EVENT_MULTI_JOIN_GAME);
        break;
    }
    case BUTTON_EXIT:
        quit_chat("Leaving");
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        break;
    case BUTTON_HELP:
        break;
    default:
        gamesnd_play_interface_sound(10);
        break;
    }
}

void online_lobby_init()
{
    const std::string server = chat_server();
    // A failed connection leaves an empty screen; the client logs why.
    if (!server.empty()) {
        (void)irc_connect_and_register(&lobby_irc_client, tracker_login_name,
                                       tracker_password_for_host(server.c_str()), server.c_str(),
                                       IRC_DEFAULT_PORT);
    }
    // The arrays must exist before the lists are created below, since each list is handed its
    // array. The trailing parentheses set the pointers to null.
    for (char **&items : L.items) {
        items = new char *[LIST_ITEMS]();
    }
    const int res = lobby_res();
    L.window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    L.window.set_mask_bmap(MASKS[res]);
    L.background = bm_load(BACKGROUNDS[res]);
    for (int i = 0; i < NUM_BUTTONS; i++) {
        UI_BUTTON &b = L.buttons[i];
        b.create(&L.window, "", BUTTON_POS[i][res][0], BUTTON_POS[i][res][1], 1, 1, 0, 1);
        b.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        char name[32];
        // Button 5 loads "tqb_05" at the small resolution and "2_tqb_05" at 1024x768.
        std::snprintf(name, sizeof(name), "%stqb_%02d", res ? "2_" : "", i);
        b.set_bmaps(name, 3, 1);
        b.link_hotspot(i);
    }
    for (int i = 0; i < 3; i++) {
        const int *r = LIST_RECT[i];
        if (res) {
            L.lists[i].create(&L.window, r[0], r[1], r[2], r[3], 0, L.items[i], nullptr, LIST_ITEMS);
        } else {
            // The lists are created even without a size, because fill_chat_list sets the third
            // one's contents at either resolution.
            L.lists[i].create(&L.window, 0, 0, 0, 0, 0, L.items[i], nullptr, LIST_ITEMS);
        }
        L.lists[i].set_drawframe(0);
    }
    for (const label &l : LABELS) {
        L.window.add_xstr(XSTR(l.text, l.id), l.id, l.pos[res][0], l.pos[res][1], &L.buttons[l.button],
                          l.button == BUTTON_EXIT ? UI_XSTR_COLOR_PINK : UI_XSTR_COLOR_GREEN, -1);
    }
    L.input.create(&L.window, INPUT_X[res], INPUT_Y[res], INPUT_W[res], INPUT_LEN[res], "", INPUT_FLAGS);
    L.input.set_text("");
    L.up = true;
}

// Typed input goes to the chat client first, then the client gets its frame, and the list is
// refilled from the result. The window is processed after that, so it works on current lines.
void online_lobby_frame()
{
    if (!L.up) {
        return;
    }
    const int res = lobby_res();
    if (L.input.pressed()) {
        char typed[128] = {};
        L.input.get_text(typed);
        typed[INPUT_LEN[res]] = '\0';
        L.input.set_text("");
        irc_parse_user_command(&lobby_irc_client, typed);
    }
    irc_frame(&lobby_irc_client);
    fill_chat_list();

    const int key = L.window.process() & ~KEY_DEBUGGED_BIT;
    // Esc posts the event without quitting the chat. online_lobby_close then sends "Exiting" if
    // the client is still registered.
    if (key == KEY_ESC) {
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        gamesnd_play_interface_sound(18);
    }
    for (int i = 0; i < NUM_BUTTONS; i++) {
        // The first pressed button ends the loop, so one frame handles one button at most.
        if (L.buttons[i].pressed()) {
            online_lobby_button_pressed(i);
            break;
        }
    }

    int bw = 0, bh = 0;
    if (L.background >= 0) {
        bm_get_info(L.background, &bw, &bh);
    }
    // A missing background, or one that does not match the screen size, would leave old pixels
    // showing, so the screen is cleared first.
    if (L.background < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (L.background >= 0) {
        gr_screen.gf_set_bitmap(L.background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    L.window.draw();
    gr_flip();
}

void online_lobby_close()
{
    if (!L.up) {
        return;
    }
    if (L.background >= 0) {
        bm_release(L.background);
    }
    L.background = -1;
    // The window goes before the arrays are freed, because its lists still point into them.
    L.window.destroy();
    for (char **&items : L.items) {
        delete[] items;
        items = nullptr;
    }
    // The test keeps "Exiting" from following the message that Games or Exit has already sent.
    if (lobby_irc_client.registered) {
        quit_chat("Exiting");
    }
    L.up = false;
}
