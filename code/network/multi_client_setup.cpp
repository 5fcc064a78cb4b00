// The client setup screen: a joined client's waiting room. It lists the
// netgame's players (by team in a team game), takes team requests, opens
// another pilot's information, shows the netgame and the chat box, and
// starts nothing itself: a game update moves the netgame on.

#include "network/multiui.h"

#include "bmpman/bmpman.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_data.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_team.h"
#include "network/multimsgs.h"
#include "playerman/player.h"
#include "tracker/tracker.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

namespace {

enum {
    BUTTON_LIST_UP = 0,
    BUTTON_LIST_DOWN,
    BUTTON_TEAM_1,
    BUTTON_TEAM_2,
    BUTTON_PILOT_INFO,
    BUTTON_TEXT_UP,
    BUTTON_TEXT_DOWN,
    BUTTON_CANCEL,
    NUM_BUTTONS
};

const int SOUND_SELECT = 18;
const int SOUND_REFUSED = 10;
const int SOUND_TO_SYNC = 7;

// The netgame type bit of a team game whose result counts for the squads.
const uint NG_TYPE_CLANFIGHT = 0x4;
// "Are you sure you want to quit?"
const int QUIT_PROMPT_QUESTION = 2;

const int ROW_HEIGHT = 10;
// Where a row's text starts without a team icon: as far in as with one.
const int LIST_TEXT_OFFSET = 12;
// An observer's mark behind the callsign.
const char *const OBSERVER_MARK = "(0)";

const char *const BACKGROUNDS[2] = {"MultiJoinWait", "2_MultiJoinWait"};
const char *const MASKS[2] = {"MultiJoinWait-M", "2_MultiJoinWait-M"};
const int LIST_AREA[2][4] = {{29, 18, 153, 210}, {46, 29, 254, 336}};
const int NETGAME_LINE[2][2] = {{5, 380}, {47, 618}};
const int CLANFIGHT_BOX[2][2] = {{6, 285}, {18, 450}};
const int CLANFIGHT_LABEL[2][2] = {{6, 305}, {18, 470}};
const char *const CLANFIGHT_BITMAPS = "MC_CF_00";

ui_button_info Buttons[2][NUM_BUTTONS] = {
    {
        ui_button_info("MJW_00", 1, 24, -1, -1, 0),
        ui_button_info("MJW_01", 1, 66, -1, -1, 1),
        ui_button_info("MJW_02", 30, 244, 20, 272, 2),
        ui_button_info("MJW_03", 84, 244, 73, 272, 3),
        ui_button_info("MJW_04", 139, 242, 134, 272, 4),
        ui_button_info("MJW_05", 1, 406, -1, -1, 5),
        ui_button_info("MJW_06", 1, 447, -1, -1, 6),
        ui_button_info("MJW_07", 577, 428, 570, 414, 7),
    },
    {
        ui_button_info("2_MJW_00", 2, 38, -1, -1, 0),
        ui_button_info("2_MJW_01", 2, 106, -1, -1, 1),
        ui_button_info("2_MJW_02", 48, 390, 47, 435, 2),
        ui_button_info("2_MJW_03", 134, 390, 133, 435, 3),
        ui_button_info("2_MJW_04", 223, 388, 225, 435, 4),
        ui_button_info("2_MJW_05", 2, 649, -1, -1, 5),
        ui_button_info("2_MJW_06", 2, 715, -1, -1, 6),
        ui_button_info("2_MJW_07", 923, 685, 931, 667, 7),
    },
};

struct caption {
    const char *text;
    int id;
    int pos[2][2];
    int button;  // the owning button, -1 none
    int colour;
};
const caption CAPTIONS[7] = {
    {"Team 1", 1308, {{20, 272}, {47, 435}}, BUTTON_TEAM_1, UI_XSTR_COLOR_GREEN},
    {"Team 2", 1309, {{73, 272}, {133, 435}}, BUTTON_TEAM_2, UI_XSTR_COLOR_GREEN},
    {"Pilot", 1310, {{134, 272}, {225, 435}}, BUTTON_PILOT_INFO, UI_XSTR_COLOR_GREEN},
    {"Info", 1311, {{134, 283}, {225, 446}}, BUTTON_PILOT_INFO, UI_XSTR_COLOR_GREEN},
    {"Cancel", 387, {{570, 414}, {931, 667}}, BUTTON_CANCEL, UI_XSTR_COLOR_PINK},
    {"Players", 1269, {{38, 8}, {165, 12}}, -1, UI_XSTR_COLOR_GREEN},
    {"Choose Team", 1312, {{27, 231}, {45, 373}}, -1, UI_XSTR_COLOR_GREEN},
};

struct screen_state {
    int up = 0;
    int background = -1;
    // The player id of the selected player, -1 none.
    short multi_join_wait_selected_id = -1;
    // 0 until the first selection: then the local player is selected.
    int multi_join_wait_selection_made = 0;
    // The Pilot Info button asked this frame; the popup opens after the flip.
    int multi_join_wait_pilot_info_requested = 0;
};
screen_state S;
UI_WINDOW Window;
UI_BUTTON List_button;
UI_CHECKBOX Clanfight;

int res_index()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

bool team_game()
{
    return (netgame.type_flags & NG_TYPE_TEAM) != 0;
}

bool listed(const net_player &np)
{
    const bool standalone = multi_is_standalone_entry(np);
    return (np.flags & NPF_CONNECTED) && !standalone && np.pilot;
}

// The listed players in the order of their rows: in a team game team 0's,
// then team 1's; otherwise in net-player order. Returns the count.
int list_rows(int rows[MAX_NET_PLAYERS])
{
    int count = 0;
    if (!team_game()) {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            if (listed(net_players[i])) {
                rows[count++] = i;
            }
        }
        return count;
    }
    for (int team = 0; team < MULTI_TEAM_COUNT; team++) {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            if (listed(net_players[i]) && net_players[i].team == team) {
                rows[count++] = i;
            }
        }
    }
    return count;
}

// The index of the connected net player with the id, -1 none.
int connected_player(short id)
{
    if (id < 0) {
        return -1;
    }
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        if ((net_players[i].flags & NPF_CONNECTED) && net_players[i].player_id == id) {
            return i;
        }
    }
    return -1;
}

void select_local_player()
{
    S.multi_join_wait_selected_id = local_net_player ? local_net_player->player_id : -1;
}

void multi_join_wait_select_player()
{
    int rows[MAX_NET_PLAYERS];
    const int count = list_rows(rows);
    if (count == 0) {
        return;
    }
    if (!S.multi_join_wait_selection_made) {
        select_local_player();
        S.multi_join_wait_selection_made = 1;
    } else if (connected_player(S.multi_join_wait_selected_id) < 0) {
        select_local_player();
    }
    if (List_button.pressed()) {
        int y = 0;
        List_button.get_mouse_pos(nullptr, &y);
        const int row = y / ROW_HEIGHT;
        if (y >= 0 && row < count) {
            S.multi_join_wait_selected_id = net_players[rows[row]].player_id;
        }
    }
}

void set_row_colour(const net_player &np)
{
    if (np.player_id == S.multi_join_wait_selected_id) {
        gr_set_color(255, 255, 255);
    } else if (np.flags & NPF_HOST) {
        gr_set_color(185, 185, 255);
    } else {
        gr_set_color(105, 105, 105);
    }
}

// The callsign (from another machine: taken only up to its field's end),
// with the observer mark when asked, cut to the width and drawn as text.
void draw_callsign(const net_player &np, bool observer_mark, int x, int y, int width)
{
    char text[CALLSIGN_LEN + 8];
    const size_t len = strnlen(np.pilot->callsign, CALLSIGN_LEN);
    std::memcpy(text, np.pilot->callsign, len);
    text[len] = '\0';
    if (observer_mark && (np.flags & NPF_OBSERVER)) {
        std::strcat(text, OBSERVER_MARK);
    }
    gr_force_fit_string(text, (int)sizeof(text) - 1, width);
    if (gr_screen.gf_string) {
        gr_screen.gf_string(x, y, text, true);
    }
}

void draw_plain_list()
{
    const int *area = LIST_AREA[res_index()];
    int rows[MAX_NET_PLAYERS];
    const int count = list_rows(rows);
    for (int k = 0; k < count; k++) {
        const net_player &np = net_players[rows[k]];
        set_row_colour(np);
        draw_callsign(np, true, area[0] + LIST_TEXT_OFFSET, area[1] + k * ROW_HEIGHT, area[2] - LIST_TEXT_OFFSET);
    }
}

void draw_team_list()
{
    const int res = res_index();
    const int *area = LIST_AREA[res];
    if (local_net_player && (local_net_player->team == 0 || local_net_player->team == 1)) {
        Buttons[res][local_net_player->team == 0 ? BUTTON_TEAM_1 : BUTTON_TEAM_2].button.draw_forced(2);
    }
    int rows[MAX_NET_PLAYERS];
    const int count = list_rows(rows);
    for (int k = 0; k < count; k++) {
        const net_player &np = net_players[rows[k]];
        const int y = area[1] + k * ROW_HEIGHT;
        set_row_colour(np);
        const bool captain = (np.flags & NPF_TEAM_CAPTAIN) != 0;
        const int icon = np.team == 0 ? Multi_common_icons[captain ? MICON_TEAM0_SELECT : MICON_TEAM0]
                                      : Multi_common_icons[captain ? MICON_TEAM1_SELECT : MICON_TEAM1];
        int offset = 0;
        if (icon >= 0 && gr_screen.gf_set_bitmap) {
            int w = 0;
            bm_get_info(icon, &w);
            gr_screen.gf_set_bitmap(icon, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(area[0], y - 2, true);
            offset = w + 1;
        }
        // Team 0's rows leave observers unmarked.
        draw_callsign(np, np.team == 1, area[0] + offset, y, area[2] - offset);
    }
}

// The mission (or campaign) and its title; the texts came from the server,
// each read only up to its field's end.
void draw_netgame_line()
{
    const char *name = netgame.campaign_mode ? netgame.campaign_name : netgame.mission_name;
    const int name_len = (int)strnlen(name, NETGAME_NAME_LEN);
    if (name_len == 0) {
        return;
    }
    const int title_len = (int)strnlen(netgame.title, NETGAME_NAME_LEN);
    char line[2 * NETGAME_NAME_LEN + 8];
    if (title_len > 0) {
        std::snprintf(line, sizeof(line), "%.*s, %.*s", name_len, name, title_len, netgame.title);
    } else {
        std::snprintf(line, sizeof(line), "%.*s", name_len, name);
    }
    const int *pos = NETGAME_LINE[res_index()];
    gr_set_color(255, 255, 255);
    if (gr_screen.gf_string) {
        gr_screen.gf_string(pos[0], pos[1], line, true);
    }
}

void draw_clanfight()
{
    if (!tracker_enabled) {
        return;
    }
    const bool clanfight = (netgame.type_flags & NG_TYPE_CLANFIGHT) != 0;
    Clanfight.set_state(clanfight ? 1 : 0);
    if (clanfight) {
        gr_set_color(185, 185, 255);
    } else {
        gr_set_color(105, 105, 105);
    }
    const int *pos = CLANFIGHT_LABEL[res_index()];
    if (gr_screen.gf_string) {
        gr_screen.gf_string(pos[0], pos[1], "Clanfight", true);
    }
}

void request_team(int team)
{
    gamesnd_play_interface_sound(SOUND_SELECT);
    if (!local_net_player) {
        return;
    }
    teamplay_request_team(local_net_player, team);
    // The server changed the team itself: everybody hears of it.
    if (multi_is_server()) {
        teamplay_send_team_update();
    }
}

void multi_join_wait_button_pressed(int n)
{
    switch (n) {
    case BUTTON_LIST_UP:
    case BUTTON_LIST_DOWN:
        // The list never scrolls: twelve players fit.
        gamesnd_play_interface_sound(SOUND_REFUSED);
        break;
    case BUTTON_TEAM_1: request_team(0); break;
    case BUTTON_TEAM_2: request_team(1); break;
    case BUTTON_PILOT_INFO: S.multi_join_wait_pilot_info_requested = 1; break;
    case BUTTON_TEXT_UP: multi_common_scroll_up(); break;
    case BUTTON_TEXT_DOWN: multi_common_scroll_down(); break;
    case BUTTON_CANCEL:
        gamesnd_play_interface_sound(SOUND_SELECT);
        multi_request_quit(QUIT_PROMPT_QUESTION, -1, -1, -1);
        break;
    default: break;
    }
}

void check_buttons()
{
    ui_button_info *buttons = Buttons[res_index()];
    for (int i = 0; i < NUM_BUTTONS; i++) {
        if (buttons[i].button.pressed()) {
            multi_join_wait_button_pressed(i);
            break;
        }
    }
}

void show_team_buttons(bool show)
{
    ui_button_info *buttons = Buttons[res_index()];
    for (int i : {BUTTON_TEAM_1, BUTTON_TEAM_2}) {
        if (show) {
            buttons[i].button.enable();
            buttons[i].button.unhide();
        } else {
            buttons[i].button.hide();
            buttons[i].button.disable();
        }
    }
}

void draw_background()
{
    int w = 0, h = 0;
    if (S.background >= 0) {
        bm_get_info(S.background, &w, &h);
    }
    if ((S.background < 0 || w != gr_screen.max_w_unscaled || h != gr_screen.max_h_unscaled) && gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
    if (S.background >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(S.background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
}

void create_screen()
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

    // The box only shows the netgame's kind; nobody ticks it here.
    Clanfight.create(&Window, "", CLANFIGHT_BOX[res][0], CLANFIGHT_BOX[res][1], 0);
    Clanfight.set_bmaps(CLANFIGHT_BITMAPS, 6, 0);
    Clanfight.disable();
    if (!tracker_enabled) {
        Clanfight.hide();
    }

    for (const caption &c : CAPTIONS) {
        UI_GADGET *owner = c.button >= 0 ? &Buttons[res][c.button].button : nullptr;
        Window.add_xstr(XSTR(c.text, c.id), c.id, c.pos[res][0], c.pos[res][1], owner, c.colour, -1);
    }

    const int *area = LIST_AREA[res];
    List_button.create(&Window, "", area[0], area[1], area[2], area[3], 0, 1);
    List_button.hide();
    Buttons[res][BUTTON_CANCEL].button.set_hotkey(KEY_ESC);
    // Hidden from the first frame on, whose buttons are polled before
    // anything is drawn.
    show_team_buttons(team_game());
}

}  // namespace

void multi_join_wait_init()
{
    create_screen();
    S.multi_join_wait_selection_made = 0;
    S.multi_join_wait_selected_id = -1;
    S.multi_join_wait_pilot_info_requested = 0;

    chatbox_destroy();
    chatbox_open(CHATBOX_LAYOUT_CLIENT_SETUP);
    multi_common_notify_clear();
    multi_common_set_text("", 0);
    multi_common_load_palette();

    create_gadgets();

    // A campaign game is the host's to set up again.
    game_mode &= ~GM_CAMPAIGN_MODE;

    if (local_net_player) {
        local_net_player->state = NETPLAYER_STATE_JOINED;
        send_netplayer_update();
    }
    multi_log_printf("Joined netgame %.*s", NETGAME_NAME_LEN, netgame.name);

    // Joined: the server takes our images and passes them on.
    player_data_offer_own_images();
    S.up = 1;
}

void multi_join_wait_do()
{
    if (!S.up) {
        return;
    }
    Window.process(chatbox_handle_input(-1));
    S.multi_join_wait_pilot_info_requested = 0;

    check_buttons();

    draw_background();
    show_team_buttons(team_game());
    draw_clanfight();

    Window.draw();
    multi_join_wait_select_player();
    if (team_game()) {
        draw_team_list();
    } else {
        draw_plain_list();
    }
    multi_common_render_text();
    multi_common_render_notify();
    draw_netgame_line();

    chatbox_draw();
    multi_common_render_voice_icon();
    gr_flip();

    // Not for a player who left in the meantime.
    if (S.multi_join_wait_pilot_info_requested) {
        const int index = connected_player(S.multi_join_wait_selected_id);
        if (index >= 0) {
            pilot_info_popup_frame(index);
        }
    }
}

void multi_join_wait_close()
{
    if (!S.up) {
        return;
    }
    if (S.background >= 0) {
        bm_release(S.background);
    }
    S.background = -1;
    Window.destroy();
    S.up = 0;
    if (netgame.state == NETGAME_STATE_MISSION_SYNC) {
        gamesnd_play_interface_sound(SOUND_TO_SYNC);
    }
}

int multi_client_setup_background()
{
    return S.up ? S.background : -1;
}
