// The mission sync screen (game state 38): where the machines of a netgame
// bring themselves to the same mission. Before the briefing the server sees
// that everybody holds the mission file, has loaded it and has a ship;
// after the briefing it hands out the final loadout and settings and, once
// the host launches, counts down five seconds and sends everybody in. The
// server drives every step, each guarded by its bit and done once per
// visit; clients only answer packets. A standalone server runs the same
// steps with nothing drawn.

#include "network/multiui.h"
#include "network/multi_sync_internal.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_campaign.h"
#include "network/multi_dogfight.h"
#include "network/multi_endgame.h"
#include "network/multi_ingame.h"
#include "network/multi_log.h"
#include "network/multi_missioncheck.h"
#include "network/multi_obj.h"
#include "network/multi_observer.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multi_team.h"
#include "network/multi_xfer.h"
#include "network/multimsgs.h"
#include "network/multiteamselect.h"
#include "network/multiutil.h"
#include "network/stand_server.h"
#include "network/tsnet.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/scoring.h"
#include "ui/ui.h"

#include <cstring>

// Takes the machine through one of three syncs, picked by multi_sync_mode when multi_sync_init
// runs. multi_sync_do then handles input, advances the server or client side of the pre- or
// post-briefing sync, and draws. The server moves on when the players' reported states show that
// they have caught up, and marks finished steps as bits in Multi_sync.server_steps; clients watch
// their own file transfer and the countdown. The host's launch runs through
// multi_sync_start_countdown, directly on a server or by packet to a standalone one.
// multi_sync_close returns the animation, background, window and countdown to rest.
int multi_sync_mode = MULTI_SYNC_NONE;

// The values are matched to the fields by position, so a field added to or moved within
// multi_sync_state means a change here too.
multi_sync_state Multi_sync = {0, -1, -1.0f, 0, 0, -1, 3, 0, 0, -1, nullptr, nullptr, 0};

#define LAUNCH_COUNTDOWN 0xE9
// A client's LAUNCH_COUNTDOWN asking the server to start.
#define LAUNCH_COUNTDOWN_REQUEST 255

namespace {

const int SOUND_LAUNCH = 7;
const int SOUND_QUIT = 18;
// The host is warned that quitting ends the game, anybody else is asked.
const int QUIT_PROMPT_WARN_OR_ASK = 3;
// Leaving because the own mission transfer failed.
const int QUIT_KIND_XFER_FAILED = 9;
// Kick reasons: a plain kick, a failed mission transfer.
const int KICK_REASON_PLAIN = 0;
const int KICK_REASON_XFER_FAILED = 1;
// The netgame type bits of the two team-versus-team kinds.
const uint NG_TYPE_TEAM_KINDS = 0x6;
// The skill level every team game is played at.
const int TEAM_GAME_SKILL_LEVEL = 2;

// Used both to draw the player list and to turn a click into a row, so the two stay in step.
const int ROW_HEIGHT = 10;
const int ICON_OFFSET = 10;
const int TEAM_ICON_ROOM = 38;
const int COLUMN_MARGIN = 20;

const char *const BACKGROUNDS[2] = {"MultiSynch", "2_MultiSynch"};
const char *const MASKS[2] = {"MultiSynch-M", "2_MultiSynch-M"};
const char *const COUNTDOWN_ANIMS[2] = {"Count", "2_Count"};
// The player list (x, y, w, h) and the status column (x, w).
const int LIST_AREA[2][4] = {{38, 150, 581, 220}, {38, 228, 958, 367}};
const int STATUS_COLUMN[2][2] = {{228, 391}, {370, 626}};

// The rows follow the MULTI_SYNC_BUTTON_ indices, and the order matters: multi_sync_common_init
// creates the first three for everybody and the fourth for the host, and the last waits for
// multi_sync_create_launch_button. The final number is the hotspot in the mask, which does not
// follow the row order: the third row uses 3 and the fourth 2.
ui_button_info Buttons[2][MULTI_SYNC_NUM_BUTTONS] = {
    {
        ui_button_info("MS_00", 1, 404, -1, -1, 0),
        ui_button_info("MS_01", 1, 446, -1, -1, 1),
        ui_button_info("MS_03", 518, 426, 519, 416, 3),
        ui_button_info("MS_02", 469, 426, 479, 416, 2),
        ui_button_info("MS_04", 571, 420, 577, 416, 4),
    },
    {
        ui_button_info("2_MS_00", 2, 647, -1, -1, 0),
        ui_button_info("2_MS_01", 2, 713, -1, -1, 1),
        ui_button_info("2_MS_03", 829, 682, 831, 667, 3),
        ui_button_info("2_MS_02", 751, 682, 766, 667, 2),
        ui_button_info("2_MS_04", 914, 672, 924, 667, 4),
    },
};

struct heading {
    const char *text;
    int id;
    int pos[2][2];
};
const heading HEADINGS[2] = {
    {"Players", 1269, {{23, 133}, {38, 214}}},
    {"Status", 1304, {{228, 133}, {366, 214}}},
};

UI_WINDOW Window;
UI_BUTTON List_button;

int res_index()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

bool team_game()
{
    return (netgame.type_flags & NG_TYPE_TEAM_KINDS) != 0;
}

bool listed(const net_player &np)
{
    // Drawing, counting and clicking share this test. If one of them used another, the row under
    // the mouse would no longer be the player drawn there.
    return (np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np);
}

bool local_is_host()
{
    return local_net_player && (local_net_player->flags & NPF_HOST);
}

void add_text(const char *text, int id)
{
    if (!game_is_standalone()) {
        multi_common_add_text(XSTR(text, id), 1);
    }
}

void set_own_state(int state)
{
    // The change is sent out as well as stored, because the server's steps wait on the states
    // players report.
    if (local_net_player) {
        local_net_player->state = state;
        send_netplayer_update();
    }
}

bool others_in(int state)
{
    return multi_all_players_in_state(state, 0) != 0;
}

// ------------------------------------------------------------------ screen

void create_button(UI_WINDOW *wnd, ui_button_info *b, int index)
{
    // The button is created one pixel by one; link_hotspot ties it to its region in the window's
    // mask.
    b->button.create(wnd, "", b->x, b->y, 1, 1, 0, 1);
    b->button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
    // The scroll buttons' normal face is part of the background.
    const bool scroll = index == MULTI_SYNC_BUTTON_SCROLL_UP || index == MULTI_SYNC_BUTTON_SCROLL_DOWN;
    b->button.set_bmaps(b->bitmap_name, 3, scroll ? 1 : 0);
    b->button.link_hotspot(b->hotspot);
}

void multi_sync_common_init()
{
    const int res = res_index();
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    Multi_sync.background = bm_load(BACKGROUNDS[res]);

    // The window is new, so a Launch button from an earlier visit no longer counts and may be made
    // again.
    Multi_sync.launch_button_made = 0;
    chatbox_destroy();
    chatbox_open(CHATBOX_LAYOUT_SCREENS);
    multi_common_notify_clear();
    multi_common_set_text("", 0);
    multi_common_load_palette();

    Multi_sync.selected_player = -1;
    const bool host = local_is_host();
    // This count is also the limit of the input loop, so buttons that were not created are not
    // polled.
    Multi_sync.button_count = host ? 4 : 3;
    for (int i = 0; i < Multi_sync.button_count; i++) {
        create_button(&Window, &Buttons[res][i], i);
    }

    ui_button_info &cancel = Buttons[res][MULTI_SYNC_BUTTON_CANCEL];
    Window.add_xstr(XSTR("Cancel", 387), 387, cancel.text_x, cancel.text_y, &cancel.button, UI_XSTR_COLOR_PINK);
    // A server that is not the host is a standalone one and shows nothing.
    if (host) {
        ui_button_info &kick = Buttons[res][MULTI_SYNC_BUTTON_KICK];
        Window.add_xstr(XSTR("Kick", 1266), 1266, kick.text_x, kick.text_y, &kick.button, UI_XSTR_COLOR_PINK);
    }
    for (const heading &h : HEADINGS) {
        Window.add_xstr(XSTR(h.text, h.id), h.id, h.pos[res][0], h.pos[res][1], nullptr, UI_XSTR_COLOR_GREEN);
    }

    const int *area = LIST_AREA[res];
    List_button.create(&Window, "", area[0], area[1], area[2], area[3], 0, 1);
    List_button.hide();
    cancel.button.set_hotkey(KEY_ESC);
}

void multi_sync_create_launch_button()
{
    // offer_launch_button may call this on many frames; the flag makes the first call the one that
    // counts. Nothing is made on a standalone server or while the screen is down, since there is
    // no window to hold the button.
    if (Multi_sync.launch_button_made || game_is_standalone() || !Multi_sync.up) {
        return;
    }
    const int res = res_index();
    ui_button_info &launch = Buttons[res][MULTI_SYNC_BUTTON_LAUNCH];
    create_button(&Window, &launch, MULTI_SYNC_BUTTON_LAUNCH);
    launch.button.set_hotkey(KEY_CTRLED_BIT | KEY_ENTER);
    Window.add_xstr(XSTR("Launch", 801), 801, launch.text_x, launch.text_y, &launch.button, UI_XSTR_COLOR_PINK);
    Multi_sync.launch_button_made = 1;
    // Widens the input loop to take in the new button, the last in the table.
    Multi_sync.button_count = MULTI_SYNC_NUM_BUTTONS;
}

// The Launch button once every other player is ready to enter the mission.
void offer_launch_button()
{
    if (local_is_host() && others_in(NETPLAYER_STATE_SETTINGS_ACK)) {
        multi_sync_create_launch_button();
    }
}

// Connected net players other than a standalone server, observers included.
int connection_count()
{
    int count = 0;
    for (const net_player &np : net_players) {
        if (listed(np)) {
            count++;
        }
    }
    return count;
}

void multi_sync_select_player()
{
    // The selected player may have left since the last frame. The selection then falls to the
    // first listed player, or to -1 when nobody is listed, which the kick button treats as nothing
    // to do.
    const int selected = Multi_sync.selected_player;
    if (selected < 0 || selected >= MAX_NET_PLAYERS || !listed(net_players[selected])) {
        Multi_sync.selected_player = -1;
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            if (listed(net_players[i])) {
                Multi_sync.selected_player = i;
                break;
            }
        }
    }
    if (!List_button.pressed()) {
        return;
    }
    int y = 0;
    List_button.get_mouse_pos(nullptr, &y);
    // Rows count listed players, not slots. With slots 0, 2 and 5 listed, a click at y 23 gives
    // row 2, and the loop below walks to the third listed player, slot 5. Clicks beneath the last
    // name are dropped; y is tested as well because -5 / 10 would also give row 0.
    const int row = y / ROW_HEIGHT;
    if (y < 0 || row >= connection_count()) {
        return;
    }
    Multi_sync.selected_player = -1;
    int k = 0;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        if (listed(net_players[i])) {
            if (k == row) {
                Multi_sync.selected_player = i;
                break;
            }
            k++;
        }
    }
}

void multi_sync_button_pressed(int n)
{
    switch (n) {
    case MULTI_SYNC_BUTTON_SCROLL_UP: multi_common_scroll_up(); break;
    case MULTI_SYNC_BUTTON_SCROLL_DOWN: multi_common_scroll_down(); break;
    case MULTI_SYNC_BUTTON_CANCEL:
        gamesnd_play_interface_sound(SOUND_QUIT);
        multi_request_quit(QUIT_PROMPT_WARN_OR_ASK, -1, -1, -1);
        break;
    case MULTI_SYNC_BUTTON_KICK:
        if (Multi_sync.selected_player >= 0) {
            multi_kick_player_reason(Multi_sync.selected_player, 1, KICK_REASON_PLAIN);
        }
        break;
    case MULTI_SYNC_BUTTON_LAUNCH: multi_sync_start_countdown(); break;
    default: break;
    }
}

void multi_sync_process_input()
{
    // The chat box handles the keyboard first, and the window is given what it returns.
    const int key = Window.process(chatbox_handle_input(-1));
    multi_sync_select_player();
    ui_button_info *buttons = Buttons[res_index()];
    for (int i = 0; i < Multi_sync.button_count; i++) {
        if (buttons[i].button.pressed()) {
            multi_sync_button_pressed(i);
            // Esc pressed Cancel: one press asks once.
            return;
        }
    }
    if (key == KEY_ESC) {
        gamesnd_play_interface_sound(SOUND_QUIT);
        multi_request_quit(QUIT_PROMPT_WARN_OR_ASK, -1, -1, -1);
    }
}

// ----------------------------------------------------------------- drawing

// The callsign as it came (read only up to its field's end), cut to width.
void draw_cut(const char *text, int room, int x, int y, int width)
{
    char cut[256];
    // strnlen stops at the field's size, so a callsign without a terminator is not read past its
    // end. Fitting to the width may alter the text, so it is done on a local copy of at most 255
    // characters and the player's record stays as it was.
    const size_t len = strnlen(text, (size_t)room);
    const size_t n = len < sizeof(cut) - 1 ? len : sizeof(cut) - 1;
    std::memcpy(cut, text, n);
    cut[n] = '\0';
    gr_force_fit_string(cut, (int)sizeof(cut) - 1, width);
    if (gr_screen.gf_string) {
        gr_screen.gf_string(x, y, cut, true);
    }
}

// The transfer text of a player in the mission file transfer state.
void xfer_text(const net_player &np, char *out, size_t room)
{
    // The server can look up the transfer of each player, a client just its own. Progress stays at
    // -1 when there is no transfer to ask about, and a value outside 0 to 1 gives the text without
    // a percentage.
    const bool own_row = &np == local_net_player;
    float progress = -1.0f;
    if ((multi_is_server() || own_row) && np.file_xfer_index >= 0) {
        progress = xfer_slot_progress(np.file_xfer_index);
    }
    if (progress < 0.0f || progress > 1.0f || (!multi_is_server() && !own_row)) {
        std::snprintf(out, room, "%s", XSTR("Mission file xfer", 829));
        return;
    }
    // The fraction is cut, not rounded: 0.5 shows 50%, and 0.999 shows 99%, so 100% appears when
    // the transfer is complete.
    std::snprintf(out, room, XSTR("Mission file xfer %d%%", 828), (int)(progress * 100.0f));
}

void state_text(const net_player &np, char *out, size_t room)
{
    out[0] = '\0';
    // For a machine joining a running game, the other players are shown as in the mission whatever
    // their state says; its own row goes on to show the real state.
    const bool joining = multi_sync_mode == MULTI_SYNC_INGAME ||
                         (local_net_player && (local_net_player->flags & NPF_INGAME_JOIN));
    if (joining && &np != local_net_player) {
        std::snprintf(out, room, "%s", XSTR("In Mission", 812));
        return;
    }
    if (np.state == NETPLAYER_STATE_MISSION_XFER) {
        xfer_text(np, out, room);
        return;
    }
    const char *label = multi_net_player_state_text(np.state);
    if (label) {
        std::snprintf(out, room, "%s", label);
    }
}

int team_icon(const net_player &np)
{
    const bool captain = (np.flags & NPF_TEAM_CAPTAIN) != 0;
    // Teams 0 and 1 have an icon, with another one for the captain. A different team number gives
    // -1, and the caller then draws none.
    if (np.team == 0) {
        return Multi_common_icons[captain ? MICON_TEAM0_SELECT : MICON_TEAM0];
    }
    if (np.team == 1) {
        return Multi_common_icons[captain ? MICON_TEAM1_SELECT : MICON_TEAM1];
    }
    return -1;
}

void multi_sync_render_players()
{
    multi_common_render_text();
    multi_common_render_notify();

    const int res = res_index();
    const int *area = LIST_AREA[res];
    const int status_x = STATUS_COLUMN[res][0];
    const int status_w = STATUS_COLUMN[res][1];
    const bool teams = team_game();
    const int name_x = area[0] + ICON_OFFSET + (teams ? TEAM_ICON_ROOM : 0);
    // The name may run up to the status column less a margin. At 640 that is 228 - 38 - 10 - 20 =
    // 160 pixels, or 122 in a team game, where the icon takes 38 and the name starts that much
    // further right.
    const int name_w = status_x - area[0] - ICON_OFFSET - (teams ? TEAM_ICON_ROOM : 0) - COLUMN_MARGIN;
    int k = 0;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        if (!listed(np)) {
            continue;
        }
        // The row number advances for listed players alone, so gaps between slots leave no empty
        // lines and the rows match those multi_sync_select_player counts.
        const int y = area[1] + k * ROW_HEIGHT;
        k++;
        if (i == Multi_sync.selected_player) {
            gr_set_color(185, 185, 255);
        } else {
            gr_set_color(105, 105, 105);
        }
        if (np.pilot) {
            draw_cut(np.pilot->callsign, CALLSIGN_LEN + 1, name_x, y, name_w);
        }
        if (teams) {
            const int icon = team_icon(np);
            if (icon >= 0 && gr_screen.gf_set_bitmap) {
                gr_screen.gf_set_bitmap(icon, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
                gr_draw_bitmap(area[0] + ICON_OFFSET, y - 2, true);
            }
        }
        char text[64];
        state_text(np, text, sizeof(text));
        if (text[0]) {
            gr_set_color(185, 185, 255);
            draw_cut(text, (int)sizeof(text), status_x, y, status_w - COLUMN_MARGIN);
        }
    }

    anim_render_all(GS_STATE_MULTI_MISSION_SYNC, flFrametime);
    chatbox_draw();
    multi_common_render_voice_icon();
}

void draw_screen()
{
    int w = 0, h = 0;
    if (Multi_sync.background >= 0) {
        bm_get_info(Multi_sync.background, &w, &h);
    }
    // A missing background, or one smaller or larger than the screen, is preceded by a clear, so
    // that the last frame does not show through.
    if ((Multi_sync.background < 0 || w != gr_screen.max_w_unscaled || h != gr_screen.max_h_unscaled) &&
        gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
    if (Multi_sync.background >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Multi_sync.background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    Window.draw();
    multi_sync_render_players();
    gr_flip();
}

// Starts the countdown animation once in this sync (nothing without it).
void start_countdown_anim()
{
    if (game_is_standalone() || Multi_sync.countdown_anim_started || !Multi_sync.countdown_anim) {
        return;
    }
    anim_play_struct aps;
    anim_play_init(&aps, Multi_sync.countdown_anim, 0, 0);
    aps.screen_id = GS_STATE_MULTI_MISSION_SYNC;
    aps.framerate_independent = 1;
    Multi_sync.countdown_instance = anim_play(&aps);
    // The flag is set only when an instance came back. After a failed start the next call tries
    // again; after a good one, later frames leave the animation running.
    Multi_sync.countdown_anim_started = Multi_sync.countdown_instance ? 1 : 0;
}

void stop_countdown_anim()
{
    // The playing instance goes before the animation it was made from. Both pointers are nulled,
    // so the calls from the post-briefing setup and from multi_sync_close can follow one another
    // without releasing anything twice.
    if (Multi_sync.countdown_instance) {
        anim_stop(Multi_sync.countdown_instance);
        anim_release_instance(Multi_sync.countdown_instance);
        Multi_sync.countdown_instance = nullptr;
    }
    if (Multi_sync.countdown_anim) {
        anim_free(Multi_sync.countdown_anim);
        Multi_sync.countdown_anim = nullptr;
    }
}

// ------------------------------------------------------------ pre-briefing

void multi_sync_pre_briefing_init()
{
    netgame.state = NETGAME_STATE_MISSION_SYNC;

    if (team_game() && local_is_host()) {
        // The host changes both the netgame's setting and the running game's own level, then sends
        // the options out so the other machines follow.
        netgame.options.skill_level = (ubyte)TEAM_GAME_SKILL_LEVEL;
        game_skill_level = TEAM_GAME_SKILL_LEVEL;
        multi_options_send_netgame();
    }

    if (!game_is_standalone()) {
        set_own_state(NETPLAYER_STATE_MISSION_SYNC);
    }

    if (multi_is_server()) {
        multi_log_printf("Server performing pre-briefing data sync");
        if (!game_is_standalone()) {
            multi_common_set_text(XSTR("Server performing sync\n", 830), 1);
        }
        if (team_game()) {
            teamplay_reset_scores();
        }
        send_game_update(nullptr);
        add_text("Send update packet\n", 831);
        if (local_net_player) {
            // The server needs no transfer of its own mission file, so its own entry is marked at
            // once.
            local_net_player->flags |= NPF_MISSION_OK;
        }
        if (game_is_standalone()) {
            standalone_set_state_text("Mission Sync");
        }
        multi_compute_mission_checksum(netgame.mission_name);
        add_text("Got file signatures\n", 832);
    } else {
        add_text("Sending update state packet\n", 833);
    }

    // Outside team games everybody is put on team 0 without a captain, which clears what an
    // earlier team game may have left in the slots.
    if (!team_game()) {
        for (net_player &np : net_players) {
            np.team = 0;
            np.flags &= ~NPF_TEAM_CAPTAIN;
        }
    }

    teamplay_level_reset();

    // With no step bits set and no mission loaded, the server's chain starts from the beginning on
    // this visit.
    Multi_sync.server_steps = 0;
    Multi_sync.mission_loaded = 0;
}

// Server: every connected player's mission transfer that ended is released;
// a failed one kicks its player.
void check_mission_transfers()
{
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        net_player &np = net_players[i];
        if (!(np.flags & NPF_CONNECTED) || np.file_xfer_index < 0) {
            continue;
        }
        // A transfer in another state than these is still under way and is left for a later frame.
        // When it has ended, the slot is released and the index set to -1 together, so the same
        // slot is not looked at or released again; on failure this happens before the kick.
        const int status = xfer_slot_status(np.file_xfer_index);
        if (status == XFER_STATUS_SUCCESS) {
            np.flags |= NPF_MISSION_OK;
            xfer_slot_release(np.file_xfer_index);
            np.file_xfer_index = -1;
        } else if (status == XFER_STATUS_FAILED || status == XFER_STATUS_TIMED_OUT) {
            xfer_slot_release(np.file_xfer_index);
            np.file_xfer_index = -1;
            multi_kick_player_reason(i, 0, KICK_REASON_XFER_FAILED);
        }
    }
}

void load_mission_locally()
{
    // The loading state is sent before the load starts, so the others can see why this machine
    // goes quiet. The loaded state follows only if the mission loaded and no quit is pending;
    // otherwise the flag stays 0.
    set_own_state(NETPLAYER_STATE_MISSION_LOADING);
    const int loaded = game_start_mission();
    tsnet_drain_unreliable();
    if (!loaded || multi_quit_pending()) {
        // The failed start already leaves the game.
        return;
    }
    Multi_sync.mission_loaded = 1;
    set_own_state(NETPLAYER_STATE_MISSION_LOADED);
    add_text("Loaded mission locally\n", 836);
}

void multi_sync_server_pre_briefing_do()
{
    // The bits form a chain: file signatures, pool, pool acknowledgement, load, ships, briefing.
    // From the acknowledgement on, a step needs the bit of the one before it, and except for the
    // load also a state reported by the players. A step sets its bit as it is taken, so a slow
    // player holds up the chain without the packets being sent again on later frames.
    uint &steps = Multi_sync.server_steps;

    if (!(steps & MULTI_SYNC_STEP_FILESIG) && others_in(NETPLAYER_STATE_MISSION_SYNC)) {
        send_file_sig_request(netgame.mission_name);
        steps |= MULTI_SYNC_STEP_FILESIG;
        add_text("Sent filesig request\n", 834);
    }

    // Read before the transfers are checked, so a file that finishes arriving in this frame lets
    // the chain move on in the next one.
    const bool all_ok = multi_all_players_have_flags(NPF_MISSION_OK, 0) != 0;
    if ((steps & MULTI_SYNC_STEP_FILESIG) && !all_ok) {
        check_mission_transfers();
    }

    // Because of the else, the acknowledgement is not looked for in the same frame that sends the
    // pool.
    if (all_ok && !(steps & MULTI_SYNC_STEP_CPOOL)) {
        steps |= MULTI_SYNC_STEP_CPOOL;
        multi_campaign_send_pool();
    } else if ((steps & MULTI_SYNC_STEP_CPOOL) && !(steps & MULTI_SYNC_STEP_CPOOL_ACK) &&
               others_in(NETPLAYER_STATE_CPOOL_ACK)) {
        steps |= MULTI_SYNC_STEP_CPOOL_ACK;
    }

    if ((steps & MULTI_SYNC_STEP_CPOOL_ACK) && !(steps & MULTI_SYNC_STEP_LOAD)) {
        send_load_mission_now(nullptr);
        steps |= MULTI_SYNC_STEP_LOAD;
        add_text("Sent load packet\n", 835);
        // The server loads its own copy here unless the flag says that has been done. A failed
        // load can leave a quit pending, and the steps below must not run then.
        if (!Multi_sync.mission_loaded) {
            load_mission_locally();
            if (multi_quit_pending()) {
                return;
            }
        }
    }

    if ((steps & MULTI_SYNC_STEP_LOAD) && !(steps & MULTI_SYNC_STEP_SHIPS) &&
        others_in(NETPLAYER_STATE_MISSION_LOADED)) {
        // The ships are assigned first, since the packet that follows reports the result.
        teamselect_assign_players_to_ships();
        send_player_ship_assignment();
        steps |= MULTI_SYNC_STEP_SHIPS;
    }

    if ((steps & MULTI_SYNC_STEP_SHIPS) && !(steps & MULTI_SYNC_STEP_BRIEFING) &&
        others_in(NETPLAYER_STATE_SLOT_ACK)) {
        // The new state is set before the update goes out, so that the update carries it. A
        // standalone server then goes to its waiting state, while a server that also plays starts
        // the game.
        netgame.state = NETGAME_STATE_BRIEFING;
        send_game_update(nullptr);
        gameseq_post_event(game_is_standalone() ? GS_EVENT_MULTI_STD_WAIT : GS_EVENT_START_GAME);
        steps |= MULTI_SYNC_STEP_BRIEFING;
        add_text("Moving to team select\n", 837);
    }
}

void multi_sync_client_pre_briefing_do()
{
    // Concerns this machine's own mission transfer and nothing else. A finished transfer gives its
    // slot back; a failed or timed-out one gives it back and then leaves the game. With no
    // transfer active, the client has nothing to do here between packets.
    if (!local_net_player || local_net_player->state != NETPLAYER_STATE_MISSION_XFER ||
        local_net_player->file_xfer_index < 0) {
        return;
    }
    const int status = xfer_slot_status(local_net_player->file_xfer_index);
    if (status == XFER_STATUS_SUCCESS) {
        xfer_slot_release(local_net_player->file_xfer_index);
        local_net_player->file_xfer_index = -1;
    } else if (status == XFER_STATUS_FAILED || status == XFER_STATUS_TIMED_OUT) {
        xfer_slot_release(local_net_player->file_xfer_index);
        local_net_player->file_xfer_index = -1;
        multi_request_quit(0, -1, QUIT_KIND_XFER_FAILED, -1);
    }
}

// ----------------------------------------------------------- post-briefing

void multi_sync_post_briefing_init()
{
    multi_clear_state_timers();
    multi_log_printf("Performing post-briefing data sync");
    if (multi_is_server()) {
        add_text("Server performing sync\n", 830);
    } else {
        add_text("Client performing sync\n", 838);
    }

    for (player &p : Players) {
        scoring_level_init(&p.stats);
    }

    if (!multi_is_server()) {
        send_ship_flags_sync();
    }
    if (team_game()) {
        teamplay_set_all_ship_teams();
    }

    if (!game_is_standalone()) {
        // Frees an animation still held from before, so loading a new one does not lose the old
        // pointer.
        stop_countdown_anim();
        Multi_sync.countdown_anim = anim_load(COUNTDOWN_ANIMS[res_index()]);
    }
    Multi_sync.countdown_anim_started = 0;

    // Observers who were players watch this mission as plain observers.
    multi_observer_mission_init();

    // These two values describe the countdown. A timer of -1 means none is running here. The count
    // is -1 before a launch, falls from the starting number while it runs, and is 0 on the server
    // once it is over, which the last post-briefing step tests for.
    Multi_sync.countdown_timer = -1.0f;
    Multi_sync.countdown = -1;
    Multi_sync.server_steps = 0;
    Multi_sync.launch_started = 0;
}

// Host: the players' ships from the team select slots, and each player's
// settings record from the ship it flies.
void build_player_ships()
{
    // The slot ships have to be built first, because the loop reads each player's settings from
    // the ship it has been given. A negative index means no ship, and that player is skipped.
    multi_build_slot_ships();
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const int shipnum = multi_player_ship_index(i);
        if (shipnum >= 0) {
            multi_apply_player_ship_settings(&net_players[i], &Ships[shipnum]);
        }
    }
}

void multi_sync_launch_mission()
{
    if (Multi_sync.launch_started) {
        return;
    }
    // A second call does nothing while the flag is set. run_countdown clears the flag that the
    // button press had set just before calling, as the launch would otherwise be skipped here.
    Multi_sync.launch_started = 1;
    multi_log_printf("Entering mission %s", Current_mission_filename);
    send_jump_into_game(nullptr);
    multi_oo_reset_sequence();
    add_text("Sending mission start packet\n", 843);
}

void run_countdown()
{
    // The timer starts at 0 and grows by the frame time. Starting from 5, each time it reaches a
    // second the count drops and is sent: 4, 3, 2, 1. The next drop to 0 sends no count but
    // launches, and -1 stops the timer. It restarts from 0 after a step, dropping the excess, so a
    // step lasts at least a second.
    if (Multi_sync.countdown_timer <= -1.0f) {
        return;
    }
    Multi_sync.countdown_timer += flFrametime;
    start_countdown_anim();
    if (Multi_sync.countdown_timer < 1.0f) {
        return;
    }
    Multi_sync.countdown--;
    Multi_sync.countdown_timer = 0.0f;
    if (Multi_sync.countdown > 0) {
        send_launch_countdown(Multi_sync.countdown);
    } else {
        Multi_sync.countdown = 0;
        Multi_sync.countdown_timer = -1.0f;
        Multi_sync.launch_started = 0;
        multi_sync_launch_mission();
    }
}

void multi_sync_server_post_briefing_do()
{
    uint &steps = Multi_sync.server_steps;

    if (!(steps & MULTI_SYNC_STEP_POST_DATA) && others_in(NETPLAYER_STATE_WAITING)) {
        // When this server is also the host, the ships are built here so that the data sent next
        // describes them.
        if (local_is_host()) {
            build_player_ships();
        }
        send_post_sync_data(nullptr, 0);
        add_text("Sending post briefing block information\n", 839);
        steps |= MULTI_SYNC_STEP_POST_DATA;
    }

    if (!(steps & MULTI_SYNC_STEP_WSS_SLOTS) && (steps & MULTI_SYNC_STEP_POST_DATA) &&
        others_in(NETPLAYER_STATE_POST_DATA_ACK)) {
        // A team game sends one set of slots per team, other games a single set. The second
        // argument is 1 on the last packet of either branch.
        if (team_game()) {
            send_wss_slots_data(0, 0, nullptr, 0);
            send_wss_slots_data(1, 1, nullptr, 0);
        } else {
            send_wss_slots_data(0, 1, nullptr, 0);
        }
        add_text("Sending weapon slots information\n", 840);
        steps |= MULTI_SYNC_STEP_WSS_SLOTS;
    }

    if (!(steps & MULTI_SYNC_STEP_SETTINGS) && (steps & MULTI_SYNC_STEP_WSS_SLOTS) &&
        others_in(NETPLAYER_STATE_WSS_ACK)) {
        send_player_settings(nullptr);
        // The server marks itself as having the settings directly, since it is the one sending
        // them.
        set_own_state(NETPLAYER_STATE_SETTINGS_ACK);
        add_text("Sending player settings packets\n", 841);
        steps |= MULTI_SYNC_STEP_SETTINGS;
    }

    run_countdown();

    // Entered when the countdown has run out and the other players report being in the mission. A
    // host also needs launch_started, which multi_sync_launch_mission has set again by then; a
    // standalone server is not the host and goes without. The test of the own state makes this
    // happen once, as the event would otherwise be posted again on the following frames.
    if (Multi_sync.countdown == 0 && others_in(NETPLAYER_STATE_IN_MISSION) &&
        (!local_is_host() || Multi_sync.launch_started) && local_net_player &&
        local_net_player->state != NETPLAYER_STATE_IN_MISSION) {
        local_net_player->state = NETPLAYER_STATE_IN_MISSION;
        netgame.state = NETGAME_STATE_IN_MISSION;
        gameseq_post_event(GS_EVENT_ENTER_GAME);
        add_text("Moving into game\n", 842);
    }

    offer_launch_button();
}

void multi_sync_client_post_briefing_do()
{
    // A client keeps no timer: the count arrives by packet, and the first one of 0 or more starts
    // the animation, which then plays by itself.
    if (Multi_sync.countdown >= 0) {
        start_countdown_anim();
    }
    offer_launch_button();
}

}  // namespace

// ------------------------------------------------------------------ public

void multi_sync_init()
{
    Multi_sync.countdown = -1;
    multi_clear_state_timers();
    death_popup_wall_time = -1;

    // The screen comes before the setup for the mode, since building it empties the text area that
    // the setup writes its first lines to.
    if (!game_is_standalone()) {
        multi_sync_common_init();
        Multi_sync.up = 1;
    }

    switch (multi_sync_mode) {
    case MULTI_SYNC_PRE_BRIEFING: multi_sync_pre_briefing_init(); break;
    case MULTI_SYNC_POST_BRIEFING: multi_sync_post_briefing_init(); break;
    case MULTI_SYNC_INGAME: multi_ingame_sync_init(); break;
    default: break;
    }
}

void multi_sync_do()
{
    if (!game_is_standalone() && Multi_sync.up) {
        multi_sync_process_input();
    }
    // The input just handled may have asked to leave, and no further sync step may then send
    // packets or load a mission.
    if (multi_quit_pending()) {
        return;
    }

    const bool server = multi_is_server();
    switch (multi_sync_mode) {
    case MULTI_SYNC_PRE_BRIEFING:
        if (server) {
            multi_sync_server_pre_briefing_do();
        } else {
            multi_sync_client_pre_briefing_do();
        }
        break;
    case MULTI_SYNC_POST_BRIEFING:
        if (server) {
            multi_sync_server_post_briefing_do();
        } else {
            multi_sync_client_post_briefing_do();
        }
        break;
    // The in-game sync has no step here; its frames handle input and draw.
    default: break;
    }

    // Checked again because a step can itself end in leaving, for instance after a failed load or
    // transfer.
    if (!game_is_standalone() && Multi_sync.up && !multi_quit_pending()) {
        draw_screen();
    }
}

void multi_sync_close()
{
    switch (multi_sync_mode) {
    case MULTI_SYNC_POST_BRIEFING:
        if (local_net_player && (local_net_player->flags & NPF_CONNECTED)) {
            for (net_player &np : net_players) {
                np.mission_counters[0] = 0;
                np.mission_counters[1] = 0;
            }
        }
        if (netgame.type_flags & NG_TYPE_DOGFIGHT) {
            dogfight_set_player_iffs();
        }
        break;
    case MULTI_SYNC_PRE_BRIEFING:
        // Leaving in the middle of a download gives the transfer slot back, which the frame code
        // will no longer do.
        if (local_net_player && local_net_player->file_xfer_index >= 0) {
            xfer_slot_release(local_net_player->file_xfer_index);
            local_net_player->file_xfer_index = -1;
        }
        break;
    default: break;
    }

    // Only the post-briefing sync loads the animation; a mode changed under
    // a running sync must not keep it.
    stop_countdown_anim();
    // Window and background exist just on a machine that drew the screen. Clearing the flag makes
    // a second close skip them.
    if (Multi_sync.up) {
        if (Multi_sync.background >= 0) {
            bm_release(Multi_sync.background);
        }
        Multi_sync.background = -1;
        death_popup_wall_time = -1;
        Window.destroy();
        Multi_sync.up = 0;
    }
    Multi_sync.launch_button_made = 0;
    // Off the screen no countdown runs or shows.
    Multi_sync.countdown = -1;
    Multi_sync.countdown_timer = -1.0f;
}

void multi_sync_start_countdown()
{
    // Stops a second press from restarting the countdown. A server starts counting at once. A host
    // on a standalone server sends the request instead; that server calls this same function from
    // the packet handler and takes the first branch, and the count then comes back to the host by
    // packet.
    if (Multi_sync.launch_started) {
        return;
    }
    Multi_sync.launch_started = 1;
    if (multi_is_server()) {
        gamesnd_play_interface_sound(SOUND_LAUNCH);
        Multi_sync.countdown_timer = 0.0f;
        Multi_sync.countdown = MULTI_SYNC_COUNTDOWN_SECONDS;
        send_launch_countdown(MULTI_SYNC_COUNTDOWN_SECONDS);
    } else {
        send_launch_countdown(LAUNCH_COUNTDOWN_REQUEST);
    }
}

void multi_sync_set_countdown(int count)
{
    Multi_sync.countdown = count;
}

void multi_sync_set_mission_loaded(int loaded)
{
    // A nonzero value set before the server's load step makes that step skip its own load; the
    // pre-briefing setup puts it back to 0.
    Multi_sync.mission_loaded = loaded;
}

int multi_sync_mission_loaded()
{
    return Multi_sync.mission_loaded;
}

// ------------------------------------------------------ LAUNCH_COUNTDOWN

void send_launch_countdown(int seconds)
{
    if (!game_is_multiplayer() || !local_net_player) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(LAUNCH_COUNTDOWN);
    // The value travels in one byte, so counts and the request value 255 both fit, while anything
    // above 255 would wrap.
    w.put_ubyte((ubyte)seconds);
    if (w.failed()) {
        return;
    }
    if (multi_is_server()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    } else {
        // A client's buffer is the one its server link sends.
        multi_send_reliable(local_net_player, data, w.length());
    }
}

void multi_handle_launch_countdown(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    // Read as signed, so 5 stays 5 while 255 becomes -1. The byte is read and the packet finished
    // before the tests below, so an ignored packet is still consumed in full. Away from the sync
    // screen a count has no meaning and is dropped.
    const signed char count = r.get_byte();
    multi_packet_done(r, hinfo);
    if (r.failed() || gameseq_get_state() != GS_STATE_MULTI_MISSION_SYNC) {
        return;
    }
    if (game_is_standalone()) {
        // Only the host may launch the game.
        const int from = hinfo->id < 0 ? -1 : multi_player_index_by_id(hinfo->id);
        if (from >= 0 && (net_players[from].flags & NPF_HOST)) {
            multi_sync_start_countdown();
        }
        return;
    }
    if (multi_is_server()) {
        // The countdown is the server's own.
        return;
    }
    // A client takes over the server's number as it comes, and its next frame starts the animation
    // if that is 0 or more.
    multi_sync_set_countdown(count);
}
