// The start game screen: the host names the game and says who may join
// (anybody, with a password, or pilots at or above, or at or below, a rank).
// The netgame record is set up afresh on every visit. The host of a game on
// a standalone server edits a record of its own, sent to the server when
// the screen is left.

#include "network/multiui.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_missioncheck.h"
#include "network/multi_options.h"
#include "network/multi_voice.h"
#include "network/tsnet.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "stats/scoring.h"
#include "tracker/tracker.h"
#include "ui/ui.h"

#include <cstring>
#include <strings.h>

namespace {

// Runs the screen from entry to exit around one pointer, multi_start_game_netgame, which the
// button, rank and text-box code edits in place. multi_start_game_init points it at a fresh record
// and then builds the gadgets from that record, so the record has to come first. On a frame,
// multi_start_game_do reads the keyboard, handles a click in the rank list, dispatches at most one
// button, copies changed text boxes into the record and draws. Accepting just posts an event,
// because the record already holds the choices. Screen_up turns frames and closes outside a visit
// into no-ops.
enum {
    BUTTON_OPEN = 0,
    BUTTON_PASSWORD,
    BUTTON_ALLOW_RANK,
    BUTTON_RANK_UP,
    BUTTON_RANK_DOWN,
    BUTTON_ABOVE,
    BUTTON_BELOW,
    BUTTON_HELP,
    BUTTON_OPTIONS,
    BUTTON_ACCEPT,
    NUM_BUTTONS
};

// Interface sounds.
const int SOUND_COMMIT = 7;
const int SOUND_SCROLL = 9;
const int SOUND_FAIL = 10;
const int SOUND_SELECT = 18;

// Input-box flags: no background, Escape empties a box that holds text; the
// password box shows "*" for each character.
const int NAME_BOX_FLAGS = INPUTBOX_NO_BACKGROUND | INPUTBOX_ESC_CLEARS;
const int PASSWORD_BOX_FLAGS = NAME_BOX_FLAGS | INPUTBOX_PASSWORD;
const int PASSWORD_LEN = MULTI_OPTIONS_PASSWD_LEN;

// The rank list's rows are this far apart.
const int RANK_ROW_H = 10;

// In the two-entry tables here, index 0 is the 640 layout and index 1 the 1024 layout; start_res()
// supplies the index.
const char *const BACKGROUNDS[2] = {"MultiStartGame", "2_MultiStartGame"};
const char *const MASKS[2] = {"MultiStartGame-M", "2_MultiStartGame-M"};

// A row holds the art name, the button's x and y, its caption's x and y (-1 for none) and its
// hotspot in the mask. Rows must follow the BUTTON_ order, because a row's index is the number
// handed to button_pressed. The hotspot is that number plus 2 at both sizes: BUTTON_OPEN is 0 and
// uses 2, BUTTON_ACCEPT is 9 and uses 11.
ui_button_info Buttons[2][NUM_BUTTONS] = {
    {
        ui_button_info("MSG_00", 1, 184, 34, 191, 2),
        ui_button_info("MSG_03", 1, 209, 34, 218, 3),
        ui_button_info("MSG_04", 1, 257, 34, 266, 4),
        ui_button_info("MSG_05", 1, 282, -1, -1, 5),
        ui_button_info("MSG_06", 1, 307, -1, -1, 6),
        ui_button_info("MSG_07", 177, 282, 210, 290, 7),
        ui_button_info("MSG_08", 177, 307, 210, 315, 8),
        ui_button_info("MSG_09", 536, 429, 500, 440, 9),
        ui_button_info("MSG_10", 536, 454, 479, 464, 10),
        ui_button_info("MSG_11", 576, 432, 571, 415, 11),
    },
    {
        ui_button_info("2_MSG_00", 2, 295, 51, 307, 2),
        ui_button_info("2_MSG_03", 2, 335, 51, 350, 3),
        ui_button_info("2_MSG_04", 2, 412, 51, 426, 4),
        ui_button_info("2_MSG_05", 2, 452, -1, -1, 5),
        ui_button_info("2_MSG_06", 2, 492, -1, -1, 6),
        ui_button_info("2_MSG_07", 284, 452, 335, 465, 7),
        ui_button_info("2_MSG_08", 284, 492, 335, 505, 8),
        ui_button_info("2_MSG_09", 858, 687, 817, 706, 9),
        ui_button_info("2_MSG_10", 858, 728, 797, 743, 10),
        ui_button_info("2_MSG_11", 921, 692, 921, 664, 11),
    },
};

// pos is indexed by resolution first, then by x and y. A caption with an owning button is tied to
// that gadget when create_screen adds it; a heading gets no owner.
struct caption {
    const char *text;
    int id;
    int pos[2][2];
    int button;  // the owning button, -1 for a heading
    int colour;
};
const caption CAPTIONS[] = {
    {"Open", 1322, {{34, 191}, {51, 307}}, BUTTON_OPEN, UI_XSTR_COLOR_GREEN},
    {"Password Protected", 1325, {{34, 218}, {51, 350}}, BUTTON_PASSWORD, UI_XSTR_COLOR_GREEN},
    {"Allow Rank", 1326, {{34, 266}, {51, 426}}, BUTTON_ALLOW_RANK, UI_XSTR_COLOR_GREEN},
    {"Above", 1327, {{210, 290}, {335, 465}}, BUTTON_ABOVE, UI_XSTR_COLOR_GREEN},
    {"Below", 1328, {{210, 315}, {335, 505}}, BUTTON_BELOW, UI_XSTR_COLOR_GREEN},
    {"Help", 928, {{500, 440}, {817, 706}}, BUTTON_HELP, UI_XSTR_COLOR_GREEN},
    {"Options", 1036, {{479, 464}, {797, 743}}, BUTTON_OPTIONS, UI_XSTR_COLOR_GREEN},
    {"Accept", 1035, {{571, 415}, {921, 664}}, BUTTON_ACCEPT, UI_XSTR_COLOR_PINK},
    {"Start Game", 1329, {{26, 10}, {42, 22}}, -1, UI_XSTR_COLOR_GREEN},
    {"Title", 1330, {{26, 31}, {42, 50}}, -1, UI_XSTR_COLOR_GREEN},
    {"Game Type", 1331, {{12, 165}, {20, 264}}, -1, UI_XSTR_COLOR_GREEN},
};

// x, y, width of the two input boxes; x, y, width, height and rows shown of
// the rank list; where the chosen rank's name goes (the same point at both
// sizes, as the layout gives it).
const int NAME_BOX[2][3] = {{29, 49, 415}, {46, 78, 664}};
const int PASSWORD_BOX[2][3] = {{36, 236, 408}, {58, 377, 652}};
// At 640 the click area is 131 by 16 at (37, 297), and two rows are drawn at y 297 and 307. The
// last number bounds the drawing and the scrolling while the height bounds the clicks, so a change
// to one calls for a look at the other.
const int RANK_LIST[2][5] = {{37, 297, 131, 16, 2}, {60, 469, 652, 32, 4}};
const int RANK_NAME_POS[2][2] = {{242, 254}, {242, 254}};

// The record being edited: the netgame itself, or the separate one of the
// host of a standalone game.
netgame_info *multi_start_game_netgame = nullptr;
netgame_info Standalone_host_record;
// The chosen limit, written together with the record's rank_base. The list's top row is separate:
// the scroll buttons move it alone, so the chosen rank can be out of view.
int multi_start_game_rank = 0;
int multi_start_game_rank_top = 0;

int Screen_up = 0;
int Background = -1;
UI_WINDOW Window;
UI_BUTTON Rank_list_button;
UI_INPUTBOX Name_box;
UI_INPUTBOX Password_box;

int start_res()
{
    // A resolution other than GR_1024 falls back to the 640 layout, so the result is a valid index
    // into the two-entry tables.
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

UI_BUTTON &button(int i)
{
    return Buttons[start_res()][i].button;
}

bool in_rank_mode()
{
    // Reads through the record pointer, so multi_start_game_netgame_init must have run before this
    // is called.
    const int mode = multi_start_game_netgame->mode;
    return mode == NETGAME_MODE_RANK_ABOVE || mode == NETGAME_MODE_RANK_BELOW;
}

int host_rank()
{
    // Without a Player, or with a rank outside 0 to NUM_RANKS - 1, the host counts as rank 0, so
    // the result can index Ranks and serve as a limit unchecked.
    const int rank = Player ? Player->stats.rank : 0;
    return (rank >= 0 && rank < NUM_RANKS) ? rank : 0;
}

const char *rank_name(int rank)
{
    return (rank >= 0 && rank < NUM_RANKS) ? Ranks[rank].name : "";
}

// The rank limit, the record's rank and the list's top row all become r.
void set_rank_and_top(int r)
{
    // The callers pass host_rank(), which is a legal limit for both rank modes, and making it the
    // top row puts it in view at once.
    multi_start_game_rank = r;
    multi_start_game_netgame->rank_base = r;
    multi_start_game_rank_top = r;
}

// The rank-table entry named (without regard to case), -1 none.
int rank_by_name(const char *name)
{
    if (!name || !name[0]) {
        return -1;
    }
    // Num_ranks is capped so that the loop stays below NUM_RANKS, the bound the other rank lookups
    // here use.
    const int count = Num_ranks < NUM_RANKS ? Num_ranks : NUM_RANKS;
    for (int i = 0; i < count; i++) {
        if (Ranks[i].name[0] && !strcasecmp(Ranks[i].name, name)) {
            return i;
        }
    }
    return -1;
}

// A rank's name as the list shows it: "Lieutenant Commander" as
// "Lt. Commander"; any other name unchanged.
void short_rank_name(const char *name, char *out, size_t size)
{
    const char *lieutenant = XSTR("lieutenant", 785);
    const size_t word = std::strlen(lieutenant);
    const char *rest = name + word;
    // The character after the word is read once the prefix has matched, so it lies within the name
    // or is its terminator. It must be a blank: "Lieutenant" alone, or a longer word that merely
    // starts the same way, is copied unchanged at the end.
    if (word > 0 && !strncasecmp(name, lieutenant, word) && (*rest == ' ' || *rest == '\t')) {
        while (*rest == ' ' || *rest == '\t') {
            rest++;
        }
        if (*rest) {
            const char *end = std::strpbrk(rest, "\r\n");
            const size_t rest_len = end ? (size_t)(end - rest) : std::strlen(rest);
            engine_strlcpy(out, XSTR("Lt. ", 786), size);
            const size_t have = std::strlen(out);
            if (have + 1 < size) {
                // take is the smaller of what remains of the name and what fits before the
                // terminator. With size 10 and "Lt. " in place, have is 4 and 10 - 4 - 1 leaves 5,
                // giving "Lt. Comma". The test above keeps this unsigned subtraction from
                // wrapping.
                const size_t take = rest_len < size - have - 1 ? rest_len : size - have - 1;
                std::memcpy(out + have, rest, take);
                out[have + take] = '\0';
            }
            return;
        }
    }
    engine_strlcpy(out, name, size);
}

// The record's name: "<callsign>'s game", or the stand-in name when that
// does not fit.
void set_default_name(netgame_info *rec)
{
    // The 3 extra bytes hold an apostrophe, an "s" and the terminator.
    char possessive[CALLSIGN_LEN + 3] = "";
    player_callsign_possessive(Player ? Player->callsign : "", possessive);
    char name[CALLSIGN_LEN + 64];
    snprintf(name, sizeof(name), XSTR("%s game", 782), possessive);
    // A name of exactly NETGAME_NAME_LEN characters is kept. A longer one is replaced as a whole,
    // not cut, so the game is not listed under half a callsign.
    if (std::strlen(name) > NETGAME_NAME_LEN) {
        SAFE_STRCPY(rec->name, XSTR("Temporary name", 783));
    } else {
        SAFE_STRCPY(rec->name, name);
    }
}

void set_password(netgame_info *rec, const char *text)
{
    // Null becomes an empty password, and longer text is cut to PASSWORD_LEN characters.
    engine_strlcpy(rec->passwd, text ? text : "", PASSWORD_LEN + 1);
}

void show_password_box(bool show)
{
    if (show) {
        Password_box.enable();
        Password_box.unhide();
        Password_box.set_focus();
    } else {
        Password_box.hide();
        Password_box.disable();
        // The focus moves back to the name box so that typing does not stay with a box that is
        // hidden and disabled.
        Name_box.set_focus();
    }
}

void button_pressed(int n)
{
    netgame_info *rec = multi_start_game_netgame;
    switch (n) {
    case BUTTON_OPEN:
        if (rec->mode == NETGAME_MODE_OPEN) {
            gamesnd_play_interface_sound(SOUND_FAIL);
            break;
        }
        rec->mode = NETGAME_MODE_OPEN;
        gamesnd_play_interface_sound(SOUND_SELECT);
        show_password_box(false);
        break;
    case BUTTON_PASSWORD:
        if (rec->mode == NETGAME_MODE_PASSWORD) {
            gamesnd_play_interface_sound(SOUND_FAIL);
            break;
        }
        gamesnd_play_interface_sound(SOUND_SELECT);
        show_password_box(true);
        rec->mode = NETGAME_MODE_PASSWORD;
        // Leaving password mode does not clear rec->passwd, so a host who tries another mode and
        // returns finds the earlier password in the box.
        Password_box.set_text(rec->passwd);
        break;
    case BUTTON_ALLOW_RANK:
        if (in_rank_mode()) {
            gamesnd_play_interface_sound(SOUND_FAIL);
            break;
        }
        gamesnd_play_interface_sound(SOUND_SELECT);
        // The limit starts at the host's own rank, in "above" mode, whatever was chosen on an
        // earlier visit to the rank modes.
        set_rank_and_top(host_rank());
        rec->mode = NETGAME_MODE_RANK_ABOVE;
        show_password_box(false);
        break;
    case BUTTON_RANK_UP:
        if (!in_rank_mode()) {
            break;
        }
        if (multi_start_game_rank_top <= 0) {
            gamesnd_play_interface_sound(SOUND_FAIL);
        } else {
            multi_start_game_rank_top--;
            gamesnd_play_interface_sound(SOUND_SCROLL);
        }
        break;
    case BUTTON_RANK_DOWN:
        if (!in_rank_mode()) {
            break;
        }
        // Scrolling stops once the last rank is in view: with 4 rows shown, the top may advance
        // while more than 4 ranks remain from it downward. A top set further down by
        // set_rank_and_top also ends here, and can still be scrolled up.
        if (RANK_LIST[start_res()][4] >= NUM_RANKS - multi_start_game_rank_top) {
            gamesnd_play_interface_sound(SOUND_FAIL);
        } else {
            multi_start_game_rank_top++;
            gamesnd_play_interface_sound(SOUND_SCROLL);
        }
        break;
    case BUTTON_ABOVE:
    case BUTTON_BELOW:
        if (!in_rank_mode()) {
            gamesnd_play_interface_sound(SOUND_FAIL);
            break;
        }
        rec->mode = n == BUTTON_ABOVE ? NETGAME_MODE_RANK_ABOVE : NETGAME_MODE_RANK_BELOW;
        // A limit legal in one direction may be illegal in the other. A host of rank 3 may have
        // "above 1", but "below 1" would shut the host out, so changing direction goes back to the
        // host's own rank, which suits both.
        set_rank_and_top(host_rank());
        gamesnd_play_interface_sound(SOUND_SELECT);
        break;
    case BUTTON_HELP:
        help_overlay_set_state(HELP_MULTISTART, help_overlay_active(HELP_MULTISTART) ? 0 : 1);
        break;
    case BUTTON_OPTIONS: gameseq_post_event(GS_EVENT_OPTIONS_MENU); break;
    case BUTTON_ACCEPT:
        // The move to the next screen is posted as an event, and copy_changed_boxes still runs
        // later in this frame, so text typed just before the press reaches the record.
        gameseq_post_event(GS_EVENT_MULTI_HOST_SETUP);
        gamesnd_play_interface_sound(SOUND_COMMIT);
        break;
    default: break;
    }
}

void rank_click()
{
    if (!in_rank_mode() || !Rank_list_button.pressed()) {
        return;
    }
    int mx = 0, my = 0;
    Rank_list_button.get_mouse_pos(&mx, &my);
    // The click's y counts from the top of the list. With rank 3 on the first row, a click at y 14
    // gives 14 / 10 = 1, plus 3, so rank 4.
    const int rank = my / RANK_ROW_H + multi_start_game_rank_top;
    if (rank < 0 || rank >= NUM_RANKS) {
        return;
    }
    const int own = host_rank();
    const int mode = multi_start_game_netgame->mode;
    // The host must fall within the host's own limit. For a host of rank 4, "above" accepts 0 to 4
    // and "below" accepts 4 and up; choosing 5 in "above" mode is refused with a notice and leaves
    // the old limit standing.
    if ((mode == NETGAME_MODE_RANK_ABOVE && rank > own) || (mode == NETGAME_MODE_RANK_BELOW && rank < own)) {
        gamesnd_play_interface_sound(SOUND_FAIL);
        char text[256];
        snprintf(text, sizeof(text), XSTR("Illegal value for a host of your rank (%s)\n", 784), rank_name(own));
        multi_common_notify(text);
        return;
    }
    gamesnd_play_interface_sound(SOUND_SELECT);
    multi_start_game_rank = rank;
    multi_start_game_netgame->rank_base = rank;
}

void draw_ranks()
{
    if (!in_rank_mode()) {
        return;
    }
    const int res = start_res();
    const int *list = RANK_LIST[res];
    char shown[RANK_NAME_LEN + 16];
    for (int row = 0; row < list[4]; row++) {
        const int rank = multi_start_game_rank_top + row;
        // The top row can be the host's own rank, so a high rank leaves fewer ranks than rows; the
        // rest of the list stays blank.
        if (rank >= NUM_RANKS) {
            break;
        }
        if (rank == multi_start_game_rank) {
            gr_set_color(185, 185, 255);
        } else {
            gr_set_color(105, 105, 105);
        }
        short_rank_name(rank_name(rank), shown, sizeof(shown));
        gr_printf(list[0], list[1] + row * RANK_ROW_H, "%s", shown);
    }
    // The chosen rank is also drawn apart from the list, so it can be read when scrolling has
    // moved it out of view.
    gr_set_color(185, 185, 255);
    short_rank_name(rank_name(multi_start_game_rank), shown, sizeof(shown));
    gr_printf(RANK_NAME_POS[res][0], RANK_NAME_POS[res][1], "%s", shown);
}

void draw_mode_buttons()
{
    // The mode's buttons are drawn again with a forced frame, over what Window.draw() put there,
    // so this must come after it. A rank mode marks two buttons; closed and restricted modes have
    // none here.
    switch (multi_start_game_netgame->mode) {
    case NETGAME_MODE_OPEN: button(BUTTON_OPEN).draw_forced(2); break;
    case NETGAME_MODE_PASSWORD: button(BUTTON_PASSWORD).draw_forced(2); break;
    case NETGAME_MODE_RANK_ABOVE:
        button(BUTTON_ALLOW_RANK).draw_forced(2);
        button(BUTTON_ABOVE).draw_forced(2);
        break;
    case NETGAME_MODE_RANK_BELOW:
        button(BUTTON_ALLOW_RANK).draw_forced(2);
        button(BUTTON_BELOW).draw_forced(2);
        break;
    default: break;
    }
}

void create_screen()
{
    const int res = start_res();
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    Background = bm_load(BACKGROUNDS[res]);
    multi_common_notify_clear();
    multi_common_set_text("", 0);
    multi_common_load_palette();

    for (ui_button_info &b : Buttons[res]) {
        ui_create_screen_button(&Window, &b);
    }
    for (const caption &c : CAPTIONS) {
        UI_GADGET *owner = c.button >= 0 ? &Buttons[res][c.button].button : nullptr;
        Window.add_xstr(XSTR(c.text, c.id), c.id, c.pos[res][0], c.pos[res][1], owner, c.colour, -1);
    }
    help_overlay_load(HELP_MULTISTART);
    help_overlay_set_state(HELP_MULTISTART, 0);

    // Sets the list's starting state and rank_base. It needs the record chosen by
    // multi_start_game_netgame_init, though the mode is still open.
    set_rank_and_top(host_rank());

    const int *list = RANK_LIST[res];
    Rank_list_button.create(&Window, "", list[0], list[1], list[2], list[3], 0, 1);
    // The gadget is just a click area: draw_ranks paints the rows, and rank_click polls this
    // button.
    Rank_list_button.hide();

    color grey;
    gr_init_color(&grey, 105, 105, 105);
    const int *nb = NAME_BOX[res];
    Name_box.create(&Window, nb[0], nb[1], nb[2], NETGAME_NAME_LEN, "", NAME_BOX_FLAGS, -1, &grey);
    const int *pb = PASSWORD_BOX[res];
    Password_box.create(&Window, pb[0], pb[1], pb[2], PASSWORD_LEN, "", PASSWORD_BOX_FLAGS, -1, &grey);
    // The box starts out of use because a fresh record is in open mode; button_pressed brings it
    // up.
    Password_box.hide();
    Password_box.disable();
    Name_box.set_text(multi_start_game_netgame->name);
    Name_box.set_focus();
}

// "-startgame": the command line's choices, then on to the create game
// screen without waiting for the host.
void apply_command_line()
{
    netgame_info *rec = multi_start_game_netgame;
    if (Cmdline_gamename[0]) {
        SAFE_STRCPY(rec->name, Cmdline_gamename);
        Name_box.set_text(rec->name);
    }
    // The first option present wins: closed, then restricted, then password. A password given
    // together with either of the others is not stored.
    if (Cmdline_closed) {
        rec->mode = NETGAME_MODE_CLOSED;
    } else if (Cmdline_restricted) {
        rec->mode = NETGAME_MODE_RESTRICTED;
    } else if (Cmdline_password[0]) {
        rec->mode = NETGAME_MODE_PASSWORD;
        set_password(rec, Cmdline_password);
        Password_box.set_text(rec->passwd);
    }
    const bool above = rank_by_name(Cmdline_allowabove) >= 0;
    const bool below = rank_by_name(Cmdline_allowbelow) >= 0;
    // A known rank name overrides the mode picked above, and "above" wins when both names are
    // known. An unknown or empty name gives -1 and is ignored. The limit itself is set to the
    // host's own rank.
    if (above || below) {
        set_rank_and_top(host_rank());
        rec->mode = above ? NETGAME_MODE_RANK_ABOVE : NETGAME_MODE_RANK_BELOW;
    }
    gameseq_post_event(GS_EVENT_MULTI_HOST_SETUP);
}

void copy_changed_boxes()
{
    netgame_info *rec = multi_start_game_netgame;
    // An untouched box is not copied, so the default name stays as it was. The buffers match the
    // character limits given to the boxes in create_screen, plus a terminator.
    if (Password_box.changed()) {
        char text[PASSWORD_LEN + 1];
        Password_box.get_text(text);
        set_password(rec, text);
    }
    if (Name_box.changed()) {
        char text[NETGAME_NAME_LEN + 1];
        Name_box.get_text(text);
        SAFE_STRCPY(rec->name, text);
    }
}

}  // namespace

void multi_start_game_netgame_init()
{
    // The server's address and pointer are taken before netgame is wiped; the host of a standalone
    // game needs them back further down to keep talking to that server.
    const net_addr saved_server_addr = netgame.server_addr;
    net_player *const saved_server = netgame.server;
    game_mode &= ~GM_CAMPAIGN_MODE;
    netgame = netgame_info();
    Standalone_host_record = netgame_info();

    net_player *lp = local_net_player;
    const bool standalone_host = lp && lp->state == NETPLAYER_STATE_STD_HOST_SETUP;
    if (standalone_host) {
        multi_start_game_netgame = &Standalone_host_record;
        char text[64] = "";
        const net_addr *server = &saved_server_addr;
        const bool known = server->addr[0] || server->addr[1] || server->addr[2] || server->addr[3];
        multi_log_printf("Starting netgame as Host on Standalone server : %s",
                         known ? tsnet_addr_to_text(text, server) : "Unknown");
    } else {
        multi_start_game_netgame = &netgame;
        netgame.state = NETGAME_STATE_HOST_SETUP;
        multi_log_printf("Starting netgame as Host/Server");
    }
    netgame_info *rec = multi_start_game_netgame;

    if (lp) {
        lp->tracker_id = tracker_player_id;
    }

    // For a non-negative draw this gives 1 to 32766, and values up to 15 are then lifted by 16, so
    // the result lies between 16 and 32766. A draw of 4 gives 5, which becomes 21.
    rec->security = rand_counted() % 32766 + 1;
    if (rec->security <= 15) {
        rec->security += 16;
    }
    rec->mode = NETGAME_MODE_OPEN;
    rec->rank_base = 0;
    rec->flags = 0;
    rec->setup_word = 1;

    if (lp && (lp->flags & NPF_HOST)) {
        rec->host = lp;
    }
    multi_quit_state_reset();
    multi_options_load_player_netgame(&rec->options);
    if (lp) {
        multi_options_fill_local(&lp->local_options, lp);
    }

    set_default_name(rec);

    // Uses the voice settings that multi_options_load_player_netgame has just put into the record,
    // so it has to follow that call.
    multi_voice_set_quality(rec->options.voice_qos, rec->options.voice_record_time);

    if (multi_is_server()) {
        rec->server_addr = *tsnet_own_address();
        rec->server = lp;
        lp->player_id = multi_get_new_player_id();
    } else if (standalone_host) {
        // Both records keep the server: the client's own packets and the
        // checks of what arrives go by the real netgame's server.
        rec->server_addr = saved_server_addr;
        rec->server = saved_server;
        netgame.server_addr = saved_server_addr;
        netgame.server = saved_server;
    }

    if (lp) {
        if (game_tables_invalid()) {
            lp->flags |= NPF_TABLES_INVALID;
        }
        lp->flags |= NPF_CONNECTED | NPF_NETWORKING;
        lp->voice_state = -1;
        // The flag is read from the local options filled in above, so this check cannot move ahead
        // of multi_options_fill_local.
        if (lp->local_options.flags & LOCAL_OPTION_FLUSH_CACHE) {
            multi_log_printf("Flushing multi-data cache");
            multi_flush_multidata();
        }
    }
    game_flush_input();
}

void multi_start_game_init()
{
    // The order matters: create_screen reads the record for the rank and the name, and
    // apply_command_line writes to gadgets that create_screen makes.
    multi_start_game_netgame_init();
    create_screen();
    Screen_up = 1;
    if (Cmdline_startgame) {
        apply_command_line();
    }
}

void multi_start_game_do()
{
    if (!Screen_up) {
        return;
    }
    // The frame after an automatic start only ends it: the event posted on
    // entering moves on.
    if (Cmdline_startgame) {
        // Cleared so that later visits in the same run stop and wait for the host.
        Cmdline_startgame = 0;
        return;
    }

    // Key code 185 (a second Accept key elsewhere) comes from no keyboard
    // this program reads, so Space alone accepts.
    const int key = Window.process() & ~KEY_DEBUGGED_BIT;
    // Escape first closes the help overlay if it is up; another press is then needed to ask about
    // leaving.
    if (key == KEY_ESC) {
        if (help_overlay_active(HELP_MULTISTART)) {
            help_overlay_set_state(HELP_MULTISTART, 0);
        } else {
            gamesnd_play_interface_sound(SOUND_SELECT);
            multi_request_quit(0, -1, -1, -1);
        }
    } else if (key == KEY_SPACEBAR) {
        gamesnd_play_interface_sound(SOUND_COMMIT);
        gameseq_post_event(GS_EVENT_MULTI_HOST_SETUP);
    }

    if (ui_mouse.b1_status & UI_MOUSE_JUST_PRESSED) {
        // A fresh click takes the overlay down. This runs ahead of the button loop, so a Help
        // press handled in the same frame finds it off and turns it on.
        help_overlay_set_state(HELP_MULTISTART, 0);
    }

    rank_click();
    for (int i = 0; i < NUM_BUTTONS; i++) {
        if (button(i).pressed()) {
            button_pressed(i);
            break;
        }
    }
    copy_changed_boxes();

    int bw = 0, bh = 0;
    // Without a background that fills the screen, the frame is cleared first, or the previous
    // picture would show around or behind the gadgets.
    if (Background < 0 || bm_get_info(Background, &bw, &bh) < 0 || bw != gr_screen.max_w_unscaled ||
        bh != gr_screen.max_h_unscaled) {
        if (gr_screen.gf_clear) {
            gr_screen.gf_clear();
        }
    }
    if (Background >= 0) {
        gr_screen.gf_set_bitmap(Background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    Window.draw();
    draw_ranks();
    multi_common_render_notify();
    draw_mode_buttons();
    help_overlay_maybe_blit(HELP_MULTISTART);
    gr_flip();
}

void multi_start_game_close()
{
    if (!Screen_up) {
        return;
    }
    // True for the host of a standalone game, whose choices exist so far just in this machine's
    // own record.
    if (local_net_player && (local_net_player->flags & NPF_HOST) && !multi_is_server()) {
        multi_options_send_name_and_mode(multi_start_game_netgame);
    }
    if (Background != -1) {
        bm_release(Background);
        Background = -1;
    }
    help_overlay_unload(HELP_MULTISTART);
    Window.destroy();
    Screen_up = 0;
}

int multi_start_game_background()
{
    return Screen_up ? Background : -1;
}
