// The statistics pages of the debriefing.

#include "stats/stats.h"
#include "stats/stats_internal.h"

#include "globalincs/gamemode.h"
#include "graphics/font.h"
#include "localization/localize.h"
#include "network/multi.h"
#include "playerman/player.h"

// Draws the debriefing's two columns from one table of lines, Stats_lines, so a label and its
// value share a row. stats_init or stats_set_player picks the record in Stats_player, which later
// draws read. Both draw functions hand stats_walk_page a callback, and it decides which lines show
// and at what height. For values, stats_values_of first copies the page's numbers into a
// stats_page_values, and stats_line_value picks or computes one number per line from it.
player *Stats_player = nullptr;

void stats_init()
{
    // Each pointer is tested before the next is followed. A multiplayer game without a local net
    // player, or whose net player has no pilot, falls back to Player.
    if (game_is_multiplayer() && local_net_player && local_net_player->pilot) {
        Stats_player = local_net_player->pilot;
    } else {
        Stats_player = Player;
    }
}

void stats_set_player(int net_player_index)
{
    // Valid indices run from 0 to MAX_NET_PLAYERS - 1. Any other index clears the choice, so
    // stats_draw_values draws nothing while stats_draw_labels still shows its column.
    if (net_player_index < 0 || net_player_index >= MAX_NET_PLAYERS) {
        Stats_player = nullptr;
        return;
    }
    Stats_player = net_players[net_player_index].pilot;
}

void stats_close()
{
}

int stats_percent(uint part, uint total)
{
    // A zero total would divide by zero below. Larger parts are not capped: 2 of 3 gives 200 / 3 =
    // 66, and 3 of 2 gives 150. The product is formed in 64 bits because part * 100 would wrap in
    // 32 bits from 42,949,673 up.
    if (part == 0 || total == 0) {
        return 0;
    }
    // Whole-number arithmetic truncates exactly where a float quotient
    // could land just below the whole percent.
    return (int)(((unsigned long long)part * 100ull) / (unsigned long long)total);
}

// The numbers one page shows.
struct stats_page_values {
    int kills;
    uint primary_shots, primary_hits, primary_friendly;
    uint secondary_shots, secondary_hits, secondary_friendly;
    int assists;
    // Filled for the mission page only; the all-time page leaves it 0 and has no line for it.
    int deaths;
    int score;
};

static stats_page_values stats_values_of(const scoring_record &s, int page, int include_mission)
{
    stats_page_values v{};
    if (page == STATS_PAGE_MISSION) {
        v.kills = s.mission_kill_count_valid;
        v.primary_shots = (uint)s.mission_primary_shots_fired;
        v.primary_hits = (uint)s.mission_primary_shots_hit;
        v.primary_friendly = (uint)s.mission_primary_friendly_hits;
        v.secondary_shots = (uint)s.mission_secondary_shots_fired;
        v.secondary_hits = (uint)s.mission_secondary_shots_hit;
        v.secondary_friendly = (uint)s.mission_secondary_friendly_hits;
        v.assists = s.mission_assists;
        v.deaths = s.mission_deaths;
        v.score = s.mission_score;
        return v;
    }
    v.kills = s.kill_count_valid;
    v.primary_shots = s.primary_shots_fired;
    v.primary_hits = s.primary_shots_hit;
    v.primary_friendly = s.primary_friendly_hits;
    v.secondary_shots = s.secondary_shots_fired;
    v.secondary_hits = s.secondary_shots_hit;
    v.secondary_friendly = s.secondary_friendly_hits;
    v.assists = s.assists;
    v.score = s.score;
    // Totals that already hold this mission would count it twice here. Percentages are later taken
    // from the sums: 50 hits in 100 shots plus 20 in 20 gives 70 / 120 = 58.
    if (include_mission) {
        v.kills += s.mission_kill_count_valid;
        v.primary_shots += (uint)s.mission_primary_shots_fired;
        v.primary_hits += (uint)s.mission_primary_shots_hit;
        v.primary_friendly += (uint)s.mission_primary_friendly_hits;
        v.secondary_shots += (uint)s.mission_secondary_shots_fired;
        v.secondary_hits += (uint)s.mission_secondary_shots_hit;
        v.secondary_friendly += (uint)s.mission_secondary_friendly_hits;
        v.assists += s.mission_assists;
    }
    return v;
}

// One line of a page: the gap before it (in lines), its label per page, and
// how its value is written (none for the title).
enum stats_value_kind { STATS_TITLE, STATS_COUNT, STATS_PERCENT };

struct stats_line {
    // Multiplied by line_height before the line is drawn, so 2 leaves one blank line above it.
    int gap;
    // Indexed by page number, 0 for the mission and 1 for all time, as is label_id.
    const char *label[2];
    int label_id[2];
    stats_value_kind kind;
    bool multi_only;
    bool mission_page_only;
};

// The values are row indices into Stats_lines and the cases of stats_line_value, so a new line
// needs the same position here and in the table. STATS_LINE_COUNT stays last because it sizes the
// table.
enum stats_line_id {
    STATS_LINE_TITLE,
    STATS_LINE_KILLS,
    STATS_LINE_PRIMARY_SHOTS,
    STATS_LINE_PRIMARY_HITS,
    STATS_LINE_PRIMARY_FRIENDLY,
    STATS_LINE_PRIMARY_PCT,
    STATS_LINE_PRIMARY_FRIENDLY_PCT,
    STATS_LINE_SECONDARY_SHOTS,
    STATS_LINE_SECONDARY_HITS,
    STATS_LINE_SECONDARY_FRIENDLY,
    STATS_LINE_SECONDARY_PCT,
    STATS_LINE_SECONDARY_FRIENDLY_PCT,
    STATS_LINE_ASSISTS,
    STATS_LINE_DEATHS,
    STATS_LINE_SCORE,
    STATS_LINE_COUNT
};

static const stats_line Stats_lines[STATS_LINE_COUNT] = {
    {0, {"Mission Stats", "All Time Stats"}, {114, 128}, STATS_TITLE, false, false},
    {2, {"Total kills", "Total kills"}, {115, 115}, STATS_COUNT, false, false},
    {2, {"Primary weapon shots", "Primary weapon shots"}, {116, 116}, STATS_COUNT, false, false},
    {1, {"Primary weapon hits", "Primary weapon hits"}, {117, 117}, STATS_COUNT, false, false},
    {1, {"Primary friendly hits", "Primary friendly hits"}, {118, 118}, STATS_COUNT, false, false},
    {1, {"Primary hit %%", "Primary hit %%"}, {119, 119}, STATS_PERCENT, false, false},
    {1, {"Primary friendly hit %%", "Primary friendly hit %%"}, {120, 120}, STATS_PERCENT, false, false},
    {2, {"Secondary weapon shots", "Secondary weapon shots"}, {121, 121}, STATS_COUNT, false, false},
    {1, {"Secondary weapon hits", "Secondary weapon hits"}, {122, 122}, STATS_COUNT, false, false},
    {1, {"Secondary friendly hits", "Secondary friendly hits"}, {123, 123}, STATS_COUNT, false, false},
    {1, {"Secondary hit %%", "Secondary hit %%"}, {124, 124}, STATS_PERCENT, false, false},
    {1, {"Secondary friendly hit %%", "Secondary friendly hit %%"}, {125, 125}, STATS_PERCENT, false, false},
    {2, {"Assists", "Assists"}, {126, 126}, STATS_COUNT, false, false},
    {2, {"Player Deaths", "Player Deaths"}, {127, 127}, STATS_COUNT, true, true},
    {2, {"Mission score", "Score"}, {1526, 1527}, STATS_COUNT, true, false},
};

// Percentages divide by the shots fired of the same weapon class. The title has no case and gives
// 0, which is not drawn.
static int stats_line_value(int line, const stats_page_values &v)
{
    switch (line) {
    case STATS_LINE_KILLS: return v.kills;
    case STATS_LINE_PRIMARY_SHOTS: return (int)v.primary_shots;
    case STATS_LINE_PRIMARY_HITS: return (int)v.primary_hits;
    case STATS_LINE_PRIMARY_FRIENDLY: return (int)v.primary_friendly;
    case STATS_LINE_PRIMARY_PCT: return stats_percent(v.primary_hits, v.primary_shots);
    case STATS_LINE_PRIMARY_FRIENDLY_PCT: return stats_percent(v.primary_friendly, v.primary_shots);
    case STATS_LINE_SECONDARY_SHOTS: return (int)v.secondary_shots;
    case STATS_LINE_SECONDARY_HITS: return (int)v.secondary_hits;
    case STATS_LINE_SECONDARY_FRIENDLY: return (int)v.secondary_friendly;
    case STATS_LINE_SECONDARY_PCT: return stats_percent(v.secondary_hits, v.secondary_shots);
    case STATS_LINE_SECONDARY_FRIENDLY_PCT: return stats_percent(v.secondary_friendly, v.secondary_shots);
    case STATS_LINE_ASSISTS: return v.assists;
    case STATS_LINE_DEATHS: return v.deaths;
    case STATS_LINE_SCORE: return v.score;
    default: return 0;
    }
}

// Copies src into out (size bytes) with every "%%" made "%".
static void stats_unescape_percent(char *out, size_t size, const char *src)
{
    size_t n = 0;
    // The test n + 1 < size keeps a byte for the terminator, so longer text is cut. A null src
    // gives an empty string; size must be at least 1.
    for (const char *p = src; p && *p && n + 1 < size; p++) {
        out[n++] = *p;
        // The second sign of a pair is stepped over once the first is copied, so "Primary hit %%"
        // becomes "Primary hit %".
        if (p[0] == '%' && p[1] == '%') {
            p++;
        }
    }
    out[n] = 0;
}

// Walks the lines of a page, calling draw (line index, y) for each shown one.
template <typename F>
static void stats_walk_page(int page, int y, int line_height, F draw)
{
    const bool multi = game_is_multiplayer();
    for (int i = 0; i < STATS_LINE_COUNT; i++) {
        const stats_line &line = Stats_lines[i];
        // A hidden line adds no gap either, so later lines close up. Single player shows 13 lines
        // on either page; multiplayer shows 15 for the mission and 14 for all time.
        if ((line.multi_only && !multi) || (line.mission_page_only && page != STATS_PAGE_MISSION)) {
            continue;
        }
        y += line.gap * line_height;
        draw(i, y);
    }
}

void stats_draw_labels(int page, int x, int y, int line_height)
{
    // The page number indexes the two-entry label arrays below, so any other number must stop
    // here.
    if (page != STATS_PAGE_MISSION && page != STATS_PAGE_ALL_TIME) {
        return;
    }
    stats_walk_page(page, y, line_height, [&](int i, int line_y) {
        const stats_line &line = Stats_lines[i];
        // A label's "%%" shows as "%"; the text (it may come from a
        // translation table) is printed as an argument, never as a format.
        char text[128];
        stats_unescape_percent(text, sizeof(text), XSTR(line.label[page], line.label_id[page]));
        gr_printf(x, line_y, "%s", text);
    });
}

void stats_draw_values(int page, int x, int y, int line_height, int include_mission)
{
    if ((page != STATS_PAGE_MISSION && page != STATS_PAGE_ALL_TIME) || !Stats_player) {
        return;
    }
    const stats_page_values v = stats_values_of(Stats_player->stats, page, include_mission);
    stats_walk_page(page, y, line_height, [&](int i, int line_y) {
        switch (Stats_lines[i].kind) {
        case STATS_COUNT: gr_printf(x, line_y, "%d", stats_line_value(i, v)); break;
        case STATS_PERCENT: gr_printf(x, line_y, "%d %%", stats_line_value(i, v)); break;
        default: break;
        }
    });
}
