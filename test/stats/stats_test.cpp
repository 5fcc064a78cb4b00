// The statistics pages: labels and values as they reach the renderer.

#include "stats/stats.h"
#include "stats/stats_internal.h"

#include "globalincs/gamemode.h"
#include "graphics/font.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "stats/scoring.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture for the page tests. A test fills the player's record through s(), calls one of the
// stats_draw functions, then reads back what reached the renderer with drawn(). The graphics are a
// 640 by 480 stub, so the positions checked are plain sums of start y and line height.
class StatsPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        gr_screen = screen_info();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_screen.rendering_to_texture = -1;
        recording_renderer::install();
        // Any font will do: the recording renderer keeps the texts.
        saved_font = Current_font;
        // The global font pointer now refers to a member of this fixture, so TearDown has to put
        // the old one back before the object is destroyed.
        Current_font = &test_font;
        saved_mode = game_mode;
        game_mode = GM_NORMAL;
        // The order matters from here: the two scoring calls write through Player, and stats_init
        // takes Player as the pilot whose figures are drawn.
        player_init();
        scoring_clear(&Player->stats);
        scoring_level_init(&Player->stats);
        stats_init();
    }
    void TearDown() override
    {
        game_mode = saved_mode;
        Current_font = saved_font;
        // Reset to a default screen, not restored like the mode and the font, so nothing set up
        // here carries over.
        gr_screen = screen_info();
    }

    // "text@y" of every text drawn since the last clear, at the given x.
    static std::vector<std::string> drawn(int x)
    {
        std::vector<std::string> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                // A non-fatal check: a text in the wrong column fails the test but is still
                // collected, so the list comparison reports it too.
                EXPECT_EQ((int)c.args[0], x) << c.text;
                out.push_back(c.text + "@" + std::to_string((int)c.args[1]));
            }
        }
        // Emptying the record makes each call return just the texts drawn since the previous one.
        // Two draws without a drawn() between them would be merged.
        recording_renderer::clear();
        return out;
    }
    scoring_record &s() { return Player->stats; }
    int saved_mode = 0;
    font test_font{};
    font *saved_font = nullptr;
};

TEST_F(StatsPages, SinglePlayerLabelsEndWithAssists)
{
    stats_draw_labels(STATS_PAGE_MISSION, 5, 100, 10);
    EXPECT_EQ(drawn(5), (std::vector<std::string>{
                            "Mission Stats@100", "Total kills@120", "Primary weapon shots@140",
                            "Primary weapon hits@150", "Primary friendly hits@160", "Primary hit %@170",
                            "Primary friendly hit %@180", "Secondary weapon shots@200", "Secondary weapon hits@210",
                            "Secondary friendly hits@220", "Secondary hit %@230", "Secondary friendly hit %@240",
                            "Assists@260"}));
    // Another start and line height show that the spacing scales: Assists sits 16 lines below the
    // title, so 30 + 16 x 12 = 222, against 100 + 16 x 10 = 260 above.
    stats_draw_labels(STATS_PAGE_ALL_TIME, 0, 30, 12);
    const std::vector<std::string> all = drawn(0);
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all.front(), "All Time Stats@30");
    EXPECT_EQ(all.back(), "Assists@222");
    // Page numbers other than the two known ones draw nothing, on either side of the range.
    stats_draw_labels(2, 0, 0, 10);
    stats_draw_labels(-1, 0, 0, 10);
    EXPECT_TRUE(drawn(0).empty());
}

TEST_F(StatsPages, MultiplayerAddsDeathsAndScore)
{
    game_mode = GM_MULTIPLAYER;
    stats_draw_labels(STATS_PAGE_MISSION, 0, 0, 10);
    std::vector<std::string> mission = drawn(0);
    ASSERT_EQ(mission.size(), 15u);
    EXPECT_EQ(mission[13], "Player Deaths@180");
    EXPECT_EQ(mission[14], "Mission score@200");
    stats_draw_labels(STATS_PAGE_ALL_TIME, 0, 0, 10);
    std::vector<std::string> all = drawn(0);
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all[12], "Assists@160");
    EXPECT_EQ(all[13], "Score@180");

    s().mission_deaths = 2;
    s().mission_score = -40;
    s().score = 12345;
    stats_draw_values(STATS_PAGE_MISSION, 300, 0, 10, 0);
    mission = drawn(300);
    // One fewer than the 15 labels, because the title has no value. Value n therefore belongs to
    // label n + 1 and shares its y.
    ASSERT_EQ(mission.size(), 14u);
    EXPECT_EQ(mission[12], "2@180");
    EXPECT_EQ(mission[13], "-40@200");
    stats_draw_values(STATS_PAGE_ALL_TIME, 300, 0, 10, 1);
    all = drawn(300);
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all[12], "12345@180");  // the score never includes the mission
}

struct value_case {
    const char *name;
    uint fired, hit, friendly;
    const char *hit_pct, *friendly_pct;
};

// StatsPages already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StatsPercent : public StatsPages, public ::testing::WithParamInterface<value_case> {};

TEST_P(StatsPercent, PercentagesAreTruncatedWithABlank)
{
    const value_case &c = GetParam();
    // The same counts go into primary and secondary weapons, so one case checks both percentage
    // pairs: values 4 and 5, then 9 and 10.
    s().mission_primary_shots_fired = (int)c.fired;
    s().mission_primary_shots_hit = (int)c.hit;
    s().mission_primary_friendly_hits = (int)c.friendly;
    s().mission_secondary_shots_fired = (int)c.fired;
    s().mission_secondary_shots_hit = (int)c.hit;
    s().mission_secondary_friendly_hits = (int)c.friendly;
    stats_draw_values(STATS_PAGE_MISSION, 0, 0, 10, 0);
    const std::vector<std::string> v = drawn(0);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[4], std::string(c.hit_pct) + "@70");
    EXPECT_EQ(v[5], std::string(c.friendly_pct) + "@80");
    EXPECT_EQ(v[9], std::string(c.hit_pct) + "@130");
    EXPECT_EQ(v[10], std::string(c.friendly_pct) + "@140");
}

// Two of three is 66.67 and must show 66. 29 of 100 guards the truncation: in double arithmetic
// 0.29 x 100 falls just below 29 and would be cut to 28. With no shots the page shows 0 % instead
// of dividing by zero.
INSTANTIATE_TEST_SUITE_P(Stats, StatsPercent,
                         ::testing::Values(value_case{"NoShots", 0, 0, 0, "0 %", "0 %"},
                                           value_case{"ThreeOfFour", 4, 3, 1, "75 %", "25 %"},
                                           value_case{"TwoOfThree", 3, 2, 0, "66 %", "0 %"},
                                           value_case{"TwentyNineOfHundred", 100, 29, 7, "29 %", "7 %"},
                                           value_case{"All", 7, 7, 7, "100 %", "100 %"}),
                         [](const ::testing::TestParamInfo<value_case> &param_info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(param_info.param.name);
                         });

TEST_F(StatsPages, AllTimeValuesWithAndWithoutTheMission)
{
    s().kill_count_valid = 10;
    s().primary_shots_fired = 100;
    s().primary_shots_hit = 40;
    s().primary_friendly_hits = 2;
    s().secondary_shots_fired = 10;
    s().secondary_shots_hit = 5;
    s().secondary_friendly_hits = 1;
    s().assists = 3;
    s().mission_kill_count_valid = 2;
    s().mission_primary_shots_fired = 100;
    s().mission_primary_shots_hit = 60;
    s().mission_primary_friendly_hits = 0;
    s().mission_secondary_shots_fired = 10;
    s().mission_secondary_shots_hit = 0;
    s().mission_secondary_friendly_hits = 1;
    s().mission_assists = 1;

    stats_draw_values(STATS_PAGE_ALL_TIME, 7, 30, 10, 0);
    EXPECT_EQ(drawn(7), (std::vector<std::string>{"10@50", "100@70", "40@80", "2@90", "40 %@100", "2 %@110", "10@130",
                                                  "5@140", "1@150", "50 %@160", "10 %@170", "3@190"}));
    // With the last argument at 1 the mission's counts are added before the percentages are taken:
    // (40 + 60) of (100 + 100) gives 50 %, and (5 + 0) of (10 + 10) gives 25 %.
    stats_draw_values(STATS_PAGE_ALL_TIME, 7, 30, 10, 1);
    EXPECT_EQ(drawn(7), (std::vector<std::string>{"12@50", "200@70", "100@80", "2@90", "50 %@100", "1 %@110", "20@130",
                                                  "5@140", "2@150", "25 %@160", "10 %@170", "4@190"}));
}

TEST_F(StatsPages, ChosenPlayerAndNoPlayer)
{
    Players[3].stats.mission_kill_count_valid = 9;
    // stats_set_player takes an index into net_players, not Players: slot 2 leads through its
    // pilot to Players[3].
    net_players[2].pilot = &Players[3];
    stats_set_player(2);
    stats_draw_values(STATS_PAGE_MISSION, 0, 0, 10, 0);
    std::vector<std::string> v = drawn(0);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0], "9@20");
    // net_players is global and TearDown leaves it alone, so the link is removed here.
    net_players[2].pilot = nullptr;

    stats_set_player(12);  // outside the table
    // A refused index leaves no player chosen, so the page stays empty instead of showing the
    // previous pilot.
    stats_draw_values(STATS_PAGE_MISSION, 0, 0, 10, 0);
    EXPECT_TRUE(drawn(0).empty());
    stats_init();
    EXPECT_EQ(Stats_player, Player);
    stats_close();
}

TEST(StatsPercentOf, ZeroAndLargeCounts)
{
    EXPECT_EQ(stats_percent(0, 10), 0);
    EXPECT_EQ(stats_percent(5, 0), 0);
    EXPECT_EQ(stats_percent(1, 3), 33);
    // The count fits an unsigned 32-bit integer but not a signed one, and 100 times it overflows
    // both, so the calculation needs a wider type.
    EXPECT_EQ(stats_percent(4000000000u, 4000000000u), 100);
}

}  // namespace
