// Dogfight scoring and the dogfight debriefing: every player's count of
// kills of each other player, the players' ships on the traitor team, and
// the kill matrix screen where the host accepts or tosses the statistics.
//
// The matrix is drawn from copies taken when the screen opens, so a player
// who leaves during the debriefing keeps his row and column.

#include "network/multi_dogfight.h"
#include "network/multi_dogfight_internal.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "iff_defs/iff_defs.h"
#include "io/key.h"
#include "localization/localize.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "network/chatbox.h"
#include "network/chatbox_internal.h"
#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multi_tracker.h"
#include "network/multiui.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/scoring.h"
#include "ui/ui.h"

#include <cstring>

// Only the first Dogfight_debrief_count entries are valid, packed without gaps in net-player
// order.
dogfight_debrief_entry Dogfight_debrief_list[MAX_NET_PLAYERS];
int Dogfight_debrief_count = 0;

namespace {

// In this and the following pairs the first entry is for 640 x 480 and the second for 1024 x 768,
// picked with res_index().
const char *const BACKGROUNDS[2] = {"KillMatrix", "2_KillMatrix"};
const char *const MASKS[2] = {"KillMatrix-m", "2_KillMatrix-m"};

// x, y, width, height of the matrix; the icon column's x; the mission
// name's x, y and width.
const int MATRIX_AREA[2][4] = {{43, 133, 569, 269}, {60, 213, 919, 429}};
// Left of the matrix, which starts at x 43 and 60, so the icons stay clear of the names.
const int ICON_X[2] = {28, 45};
const int NAME_AREA[2][3] = {{19, 118, 172}, {33, 194, 272}};
const int ACCEPT_TEXT[2][2] = {{578, 413}, {914, 660}};

// Room left of the columns for the row totals.
const int TOTAL_ROOM = 40;
const int ROW_HEIGHT = 10;
// Callsigns are cut to this many characters and to this share of a column.
const int NAME_CHARS = 28;
const float NAME_SHARE = 0.8f;
// Gap between a row total and the area's right border.
const int TOTAL_MARGIN = 5;

ui_button_info Accept_buttons[2] = {
    ui_button_info("CB_05a", 571, 425, -1, -1, 5),
    ui_button_info("2_CB_05a", 914, 681, -1, -1, 5),
};

UI_WINDOW Window;
int Background = -1;

// Every resolution other than GR_1024 falls back to the GR_640 entry, which keeps the index inside
// the two-entry tables.
int res_index()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

bool dogfight_game()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT);
}

// A connected player who flies: not a standalone server and not an observer
// (an observer who was a player still counts).
bool flying_player(const net_player &np)
{
    if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np)) {
        return false;
    }
    return !(np.flags & NPF_OBSERVER) || (np.flags & NPF_OBSERVER_PLAYER);
}

// Packs the flying players into rows and copies their statistics. Players at net indices 0, 3 and
// 5 become rows 0, 1 and 2, so each row keeps its net index: kill counters, colours and live
// states are looked up by that, not by row.
void build_list()
{
    // Without the reset a second opening would append to the old rows and run past the end of the
    // list.
    dogfight_level_reset();
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        if (!flying_player(np) || !np.pilot) {
            continue;
        }
        dogfight_debrief_entry &e = Dogfight_debrief_list[Dogfight_debrief_count++];
        std::strncpy(e.callsign, np.pilot->callsign, sizeof(e.callsign) - 1);
        // strncpy() writes no terminator when the callsign fills the field.
        e.callsign[sizeof(e.callsign) - 1] = '\0';
        e.stats = np.pilot->stats;
        e.net_player_index = i;
        multi_log_printf("Dogfight debrief stats for %s", e.callsign);
        for (int k = 0; k < SCORING_MAX_PLAYERS; k++) {
            multi_log_printf("%d", e.stats.mission_player_kills[k]);
        }
    }
}

void set_player_colour(int net_player_index)
{
    // White stays in use if the chat box sets no colour.
    int r = 255, g = 255, b = 255;
    chatbox_player_colour(net_player_index, &r, &g, &b);
    gr_set_color(r, g, b);
}

void draw_text(int x, int y, const char *text)
{
    // The text goes through "%s" so that a percent sign in a callsign is not read as a format.
    gr_printf(x, y, "%s", text);
}

// The text centred in the column that starts at left.
void draw_centred(int left, int width, int y, const char *text)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    // A text 25 pixels wide in a column of 105 starts 40 pixels in.
    draw_text(left + (width - w) / 2, y, text);
}

// A callsign cut to its characters and its share of a column.
void cut_name(char *out, size_t room, const char *callsign, int column_width)
{
    // Two limits apply: first 28 characters or the buffer, whichever is smaller, then 80 percent
    // of the column in pixels. A column of 105 leaves 84 pixels for the name.
    const size_t n = strnlen(callsign, NAME_CHARS);
    std::memcpy(out, callsign, n < room - 1 ? n : room - 1);
    out[n < room - 1 ? n : room - 1] = '\0';
    gr_force_fit_string(out, (int)room - 1, (int)(NAME_SHARE * (float)column_width));
}

// The row's player left the game, or has made his choice.
bool row_marked(const dogfight_debrief_entry &e)
{
    // Read from the live table, unlike the copied statistics, so the mark appears as soon as the
    // player chooses or leaves.
    const net_player &np = net_players[e.net_player_index];
    return !(np.flags & NPF_CONNECTED) || np.state == NETPLAYER_STATE_DEBRIEF_ACCEPT ||
           np.state == NETPLAYER_STATE_DEBRIEF_REPLAY;
}

void draw_background()
{
    int w = 0, h = 0;
    if (Background >= 0) {
        bm_get_info(Background, &w, &h);
    }
    // A missing background, or one whose size differs from the screen, would leave old pixels
    // around it, so the screen is cleared first.
    if ((Background < 0 || w != gr_screen.max_w_unscaled || h != gr_screen.max_h_unscaled) && gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
    if (Background >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
}

void draw_mission_name()
{
    const int *area = NAME_AREA[res_index()];
    char name[NAME_LENGTH + 1];
    std::strncpy(name, Mission_info.name, NAME_LENGTH);
    name[NAME_LENGTH] = '\0';
    gr_force_fit_string(name, (int)sizeof(name) - 1, area[2]);
    gr_set_color(255, 255, 255);
    draw_text(area[0], area[1], name);
}

// Undoes the provisional acceptance made in dogfight_debrief_init() unless the decision is accept.
// Undecided (-1) is treated like tossed (0). The server corrects the record of each flying player,
// any other machine only its own.
void backout_stats()
{
    if (multi_stats_debrief_choice() == 1) {
        return;
    }
    if (game_is_multiplayer() && multi_is_server()) {
        for (net_player &np : net_players) {
            if (flying_player(np) && np.pilot) {
                scoring_backout_accept(&np.pilot->stats);
            }
        }
    } else if (Player) {
        scoring_backout_accept(&Player->stats);
    }
}

}  // namespace

void dogfight_record_kill(net_player *killer, object *victim)
{
    if (!dogfight_game() || !killer || !victim || !killer->pilot) {
        return;
    }
    // The index comes from pointer distance, so killer must point into net_players; the range
    // check below drops results outside the table.
    const int killer_index = (int)(killer - net_players);
    if (killer_index < 0 || killer_index >= MAX_NET_PLAYERS) {
        return;
    }
    const int victim_index = multi_player_index_by_object(victim);
    // The bound is the length of the kill counter array. Victims that belong to no player and
    // kills of oneself are not counted.
    if (victim_index < 0 || victim_index >= SCORING_MAX_PLAYERS || victim_index == killer_index) {
        return;
    }
    killer->pilot->stats.mission_player_kills[victim_index]++;
}

void dogfight_set_player_iffs()
{
    if (!dogfight_game()) {
        return;
    }
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        // All observers are skipped here, including those who were players, whom flying_player()
        // would still count.
        if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np) || (np.flags & NPF_OBSERVER)) {
            continue;
        }
        const int shipnum = multi_player_ship_index(i);
        if (shipnum >= 0 && shipnum < MAX_SHIPS) {
            Ships[shipnum].team = Iff_traitor;
        }
    }
}

void dogfight_debrief_init()
{
    game_mode &= ~GM_IN_MISSION;
    // Keys still pending from the mission must not act on this screen.
    game_flush_input();

    // Provisional: taken out again at close unless the host accepts.
    scoring_accept_mission_stats(1);
    // Sets the decision back to undecided, so that the close judges only what was decided on this
    // screen.
    multi_stats_debrief_init();

    chatbox_destroy();
    chatbox_open(CHATBOX_LAYOUT_SCREENS);
    common_music_init(mission_goals_all_complete() ? 1 : 2);

    // Must follow the acceptance and the setup above, since the rows are copies and do not change
    // afterwards.
    build_list();

    const int res = res_index();
    // A failed load is tolerated: draw_background() then clears the screen instead.
    Background = bm_load(BACKGROUNDS[res]);
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    ui_button_info &accept = Accept_buttons[res];
    ui_create_screen_button(&Window, &accept);
    Window.add_xstr(XSTR("Accept", 1035), 1035, ACCEPT_TEXT[res][0], ACCEPT_TEXT[res][1], &accept.button,
                    UI_XSTR_COLOR_PINK);

    multi_tracker_store_stats();
}

void dogfight_debrief_render_matrix()
{
    const int n = Dogfight_debrief_count;
    if (n <= 0) {
        return;
    }
    const int res = res_index();
    const int *area = MATRIX_AREA[res];
    const int left = area[0];
    const int top = area[1];
    const int right = area[0] + area[2];
    // One column for the row names plus one per player. Four players at 640 x 480 give (569 - 40)
    // / 5 = 105 pixels: names start at x 43, the player columns at 148, 253, 358 and 463, and the
    // last ends at 568, before the totals.
    const int cw = (area[2] - TOTAL_ROOM) / (n + 1);
    char name[NAME_CHARS + 8];

    for (int i = 0; i < n; i++) {
        const dogfight_debrief_entry &e = Dogfight_debrief_list[i];
        cut_name(name, sizeof(name), e.callsign, cw);
        set_player_colour(e.net_player_index);
        draw_centred(left + (i + 1) * cw, cw, top, name);
    }

    for (int r = 0; r < n; r++) {
        const dogfight_debrief_entry &row = Dogfight_debrief_list[r];
        // The header line sits at the top itself, so row 0 starts one row height lower: 143 when
        // the top is 133.
        const int y = top + ROW_HEIGHT * (r + 1);
        if (row_marked(row) && MICON_VALID < MULTI_NUM_COMMON_ICONS && Multi_common_icons[MICON_VALID] >= 0 &&
            gr_screen.gf_set_bitmap) {
            gr_screen.gf_set_bitmap(Multi_common_icons[MICON_VALID], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(ICON_X[res], y, true);
        }
        cut_name(name, sizeof(name), row.callsign, cw);
        set_player_colour(row.net_player_index);
        draw_centred(left, cw, y, name);

        // Sums only the columns drawn, so the total always matches the numbers visible in the row.
        int total = 0;
        for (int c = 0; c < n; c++) {
            const int column_left = left + (c + 1) * cw;
            // A player has no count against himself; the diagonal gets a grey dash and adds
            // nothing.
            if (c == r) {
                gr_set_color(50, 50, 50);
                draw_centred(column_left, cw, y, "-");
                continue;
            }
            // The column number is a position in the packed list and must be turned into the net
            // index the counters use.
            const int kills = row.stats.mission_player_kills[Dogfight_debrief_list[c].net_player_index];
            total += kills;
            char count[16];
            snprintf(count, sizeof(count), "%d", kills);
            set_player_colour(row.net_player_index);
            draw_centred(column_left, cw, y, count);
        }
        char sum[24];
        snprintf(sum, sizeof(sum), "(%d)", total);
        int w = 0;
        gr_get_string_size(&w, nullptr, sum);
        set_player_colour(row.net_player_index);
        // Right-aligned: with the border at 612, a total 20 pixels wide starts at 587.
        draw_text(right - w - TOTAL_MARGIN, y, sum);
    }
}

void dogfight_debrief_do_frame()
{
    // The chat box sees the input first, and the window handles what it passes back.
    const int key = Window.process(chatbox_handle_input(-1));
    if (key == KEY_ESC) {
        multi_debrief_leave_request();
    }
    if (Accept_buttons[res_index()].button.pressed()) {
        multi_debrief_accept_request();
    }

    common_music_do();
    // On the server this also runs the step that acts on the host's choice and may post the event
    // that leaves the screen.
    multi_stats_debrief_frame();

    draw_background();
    Window.draw();
    dogfight_debrief_render_matrix();
    chatbox_draw();
    draw_mission_name();
    gr_flip();
}

void dogfight_debrief_close()
{
    chatbox_destroy();
    // The decision is read here, before the next debriefing resets it to undecided.
    backout_stats();
    common_music_close();
    Window.destroy();
    if (Background >= 0) {
        bm_release(Background);
        // Cleared so that a second close does not release the same handle again.
        Background = -1;
    }
    // The copied rows belong to the screen: none outlives it.
    dogfight_level_reset();
}

void dogfight_level_reset()
{
    Dogfight_debrief_count = 0;
    std::memset(Dogfight_debrief_list, 0, sizeof(Dogfight_debrief_list));
}
