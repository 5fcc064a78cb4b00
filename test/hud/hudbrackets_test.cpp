// Brackets drawn through the recording renderer at 640x480: corner pairs
// clipped at the screen edges, minimum sizes, the distance text, attacker
// ticks, and square and diamond subsystem brackets.

#include "hud/hudbrackets.h"
#include "hud/hudbrackets_internal.h"

#include "ai/ai.h"
#include "cmdline/cmdline.h"
#include "globalincs/gamemode.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudtarget.h"
#include "localization/localize.h"
#include "playerman/player.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

using seg = std::array<int, 4>;

// Keeps the logged calls whose name equals slot and reduces each to its first four arguments, cut
// to int. Draw order is preserved, and the tests below depend on it because they compare whole
// lists or pick strokes by index.
std::vector<seg> segments(const std::string &slot)
{
    std::vector<seg> out;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == slot) {
            out.push_back({(int)c.args[0], (int)c.args[1], (int)c.args[2], (int)c.args[3]});
        }
    }
    return out;
}

// Tests on this fixture run with the renderer alone and no game world, so they create no ships and
// pass -1 wherever a target object is expected.
class BracketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bmtest::install_renderer();
        // A nonzero value pushes the distance text 4 pixels down, so it has to be zero before each
        // test and must not leak out of one that sets it.
        Target_bracket_drawn = 0;
        lcl_special_chars = 127;
        recording_renderer::clear();
    }
    void TearDown() override
    {
        Target_bracket_drawn = 0;
        // The program starts without a renderer: the next test may take a
        // drawn-on screen for a front end that is up.
        gr_screen = screen_info();
    }
    // Puts the expected digits through the same rewrite as the drawn text, so a comparison does
    // not depend on how ones are represented in the font. The rewrite edits its argument in place,
    // hence the local buffer.
    std::string fixed(const char *digits)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%s", digits);
        hud_text_fix_ones(text);
        return text;
    }
};

TEST_F(BracketTest, CornerBracketsDrawOnlyThePairsThatCanReachTheScreen)
{
    struct corner_case {
        const char *what;
        int x1, y1, x2, y2;
        std::vector<seg> want;
    };
    // Strokes are listed as horizontals (top left, bottom left, top right, bottom right), then
    // verticals (top left, top right, bottom left, bottom right). Each covers a quarter of its
    // side, both end pixels included: 40 wide gives 10 pixels, 100 to 109, and 20 high gives 5,
    // 100 to 104. In the second case the left horizontals would span -60 to -41 and are dropped,
    // while the verticals at x = -60 stay. In the third the lower verticals would span 570 to 546,
    // below 480, and are dropped.
    const corner_case cases[] = {
        {"on screen", 100, 100, 140, 120,
         {{100, 100, 109, 100}, {100, 120, 109, 120}, {140, 100, 131, 100}, {140, 120, 131, 120},
          {100, 100, 100, 104}, {140, 100, 140, 104}, {100, 120, 100, 116}, {140, 120, 140, 116}}},
        {"left quarter off the left edge", -60, 100, 20, 200,
         {{20, 100, 1, 100}, {20, 200, 1, 200}, {-60, 100, -60, 124}, {20, 100, 20, 124}, {-60, 200, -60, 176},
          {20, 200, 20, 176}}},
        {"bottom quarter below the screen", 100, 470, 140, 570,
         {{100, 470, 109, 470}, {100, 570, 109, 570}, {140, 470, 131, 470}, {140, 570, 131, 570},
          {100, 470, 100, 494}, {140, 470, 140, 494}}},
        // Right of the screen: the horizontal pairs are dropped, the vertical
        // strokes are tested on y alone.
        {"right of the screen", 700, 100, 780, 140,
         {{700, 100, 700, 109}, {780, 100, 780, 109}, {700, 140, 700, 131}, {780, 140, 780, 131}}},
    };
    for (const corner_case &c : cases) {
        SCOPED_TRACE(c.what);
        recording_renderer::clear();
        hud_draw_corner_brackets(c.x1, c.y1, c.x2, c.y2, 0);
        EXPECT_EQ(segments("gf_gradient_line"), c.want);
    }
}

TEST_F(BracketTest, SmallRectanglesGrowToTheMinimumAndAFullViewDrawsNothing)
{
    hud_draw_target_brackets(100, 100, 110, 110, 0, 0, 0.0f, -1);
    const std::vector<seg> got = segments("gf_gradient_line");
    // Stops here on a short list, since the checks below index up to 7.
    ASSERT_EQ(got.size(), 8u);
    // 10 x 10 widened to 20 x 20 about its centre: corners (95, 95) and (115, 115).
    EXPECT_EQ(got[0], (seg{95, 95, 99, 95}));
    // Right-hand strokes start at the corner and run left, and bottom ones run up, so the second
    // point has the smaller coordinate.
    EXPECT_EQ(got[2], (seg{115, 95, 111, 95}));
    EXPECT_EQ(got[7], (seg{115, 115, 115, 111}));

    // The corrections widen every side after the minimum size.
    recording_renderer::clear();
    // Corrections of 3 and 2 move the corner from (95, 95) to (92, 93). The width becomes 20 + 6 =
    // 26, a quarter of that is 6 in whole pixels, and the top stroke ends at 92 + 5 = 97.
    hud_draw_target_brackets(100, 100, 110, 110, 3, 2, 0.0f, -1);
    EXPECT_EQ(segments("gf_gradient_line")[0], (seg{92, 93, 97, 93}));

    recording_renderer::clear();
    // The rectangle fills the whole 640x480 screen. The distance of 250 would normally print, so
    // an empty log shows that the text is skipped along with the brackets.
    hud_draw_target_brackets(0, 0, 640, 480, 0, 0, 250.0f, -1);
    EXPECT_TRUE(recording_renderer::calls().empty());
    // This one lies wholly left of the screen, with its right edge at -5.
    hud_draw_target_brackets(-50, 10, -5, 40, 0, 0, 250.0f, -1);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(BracketTest, TheDistanceIsRoundedRightAlignedAndDropsBelowTheMonitorText)
{
    // The half in 12.5 rounds up to 13. The text ends 2 pixels past the right edge at 200 and sits
    // 4 below the bottom edge at 160.
    hud_draw_target_brackets(100, 100, 200, 160, 0, 0, 12.5f, -1);
    const recorded_call *text = recording_renderer::last("gf_string");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, fixed("13"));
    int w = 0;
    // The width is measured on the rewritten string, because that is the one being right-aligned.
    gr_get_string_size(&w, nullptr, fixed("13").c_str());
    EXPECT_EQ((int)text->args[0], 200 + 2 - w);
    EXPECT_EQ((int)text->args[1], 164);

    // With the flag set, the same bottom edge of 160 gives y = 168 instead of 164.
    Target_bracket_drawn = 1;
    recording_renderer::clear();
    hud_draw_bracket_distance(200, 160, 1001.0f);
    text = recording_renderer::last("gf_string");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, fixed("1001"));
    EXPECT_EQ((int)text->args[1], 168);

    // No distance, or a point off the clip rectangle: no text.
    recording_renderer::clear();
    hud_draw_target_brackets(100, 100, 200, 160, 0, 0, 0.0f, -1);
    hud_draw_bracket_distance(-1, 100, 50.0f);
    hud_draw_bracket_distance(100, 900, 50.0f);
    // Counts strings only, because the first of the three calls still draws its bracket lines.
    EXPECT_EQ(recording_renderer::count("gf_string"), 0);
}

TEST_F(BracketTest, SquareBracketsThinAndThick)
{
    // Vertical strokes begin one pixel in from the corner, at 21 and 59, as the horizontal stroke
    // already covers the corner pixel.
    hud_draw_square_brackets(10, 20, 50, 60, 0);
    EXPECT_EQ(segments("gf_line"), (std::vector<seg>{{10, 20, 20, 20},
                                                    {50, 20, 40, 20},
                                                    {10, 60, 20, 60},
                                                    {50, 60, 40, 60},
                                                    {10, 21, 10, 30},
                                                    {10, 59, 10, 50},
                                                    {50, 21, 50, 30},
                                                    {50, 59, 50, 50}}));
    recording_renderer::clear();
    // Thick brackets double each of the eight strokes one pixel inward, giving 16. The second top
    // row is at y = 21 and the second bottom row at 59, so the verticals start at 22 and 58.
    hud_draw_square_brackets(10, 20, 50, 60, 1);
    const std::vector<seg> thick = segments("gf_line");
    ASSERT_EQ(thick.size(), 16u);
    EXPECT_EQ(thick[2], (seg{10, 21, 20, 21}));
    EXPECT_EQ(thick[6], (seg{10, 59, 20, 59}));
    EXPECT_EQ(thick[8], (seg{10, 22, 10, 30}));
    EXPECT_EQ(thick[15], (seg{49, 58, 49, 50}));
}

TEST_F(BracketTest, DiamondBracketsStrokeAnEighthOfEachEdgeAndACross)
{
    // The corners of the diamond are the midpoints of the rectangle's sides: (20, 0), (0, 20),
    // (40, 20) and (20, 40). Two strokes end at each, and the last two lines cross at the centre
    // (20, 20), reaching 5 pixels each way.
    hud_draw_diamond_brackets(0, 0, 40, 40, 0);
    // hw = hh = 20, side = 28.28, t = 3.54: dx = dy = (int)(40 * 0.125 + 0.5) = 5.
    EXPECT_EQ(segments("gf_line"), (std::vector<seg>{{15, 5, 20, 0},
                                                    {5, 15, 0, 20},
                                                    {25, 5, 20, 0},
                                                    {35, 15, 40, 20},
                                                    {5, 25, 0, 20},
                                                    {15, 35, 20, 40},
                                                    {35, 25, 40, 20},
                                                    {25, 35, 20, 40},
                                                    {15, 15, 25, 25},
                                                    {15, 25, 25, 15}}));
}

// ---------------------------------------------------------------- ticks and subsystems

class BracketWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        world.tree().copy_built({"hud"});
        // The headless image layer reads a text header: the tick is a 5 x 5
        // alpha image.
        std::FILE *f = std::fopen(world.tree().file("data/hud/attacker.pcx").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("5 5 8 0 0 0", f);
        std::fclose(f);
        ASSERT_TRUE(world.start());
        world.level_start();
        player_objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        Player = &Players[0];
        Player_num = 0;
        world.set_player_pointers(player_objnum);
        game_mode = GM_NORMAL;
        hud_config_defaults();
        // Marks the tick image as not loaded, so that the drawing code has to load it within the
        // test.
        Attacker_tick_bitmap = -1;
        Cmdline_targetinfo = 0;
        recording_renderer::clear();
    }
    // The switch is a global that outlives the fixture, and left on it would add name lines to
    // later tests.
    void TearDown() override { Cmdline_targetinfo = 0; }
    // n ships of the team chasing objnum.
    void attack(int objnum, int n, int team)
    {
        for (int i = 0; i < n; i++) {
            // The running counter keeps names unique over several calls in one test.
            const int a = world.create_ship("Kestrel", {(float)(i * 40), 200.0f, 0.0f}, nullptr, team,
                                            ("Attacker " + std::to_string(attackers++)).c_str());
            ai_info *aip = world.ai_of(a);
            aip->target_obj = objnum;
            aip->mode = AI_MODE_CHASE;
        }
    }
    TestWorld world;
    int player_objnum = -1;
    int attackers = 0;
};

TEST_F(BracketWorld, AttackerTicksCountAttackersBeyondThePlayerUpToFour)
{
    struct tick_case {
        int attackers;
        int target_team;  // 1 hostile: the player counts as one attacker
        int ticks;
    };
    // For a hostile target the ticks are attackers minus one, for a friendly one the full number,
    // and four is the ceiling: 5 and 6 attackers on a hostile both give 4.
    const tick_case cases[] = {{1, 1, 0}, {2, 1, 1}, {4, 1, 3}, {5, 1, 4}, {6, 1, 4}, {1, 0, 1}, {3, 0, 3}};
    int n = 0;
    for (const tick_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.attackers << " attackers on team " << c.target_team);
        // Ships from earlier cases stay in the world, still chasing their own targets, so the
        // count has to pick out those aimed at this one.
        const int target = world.create_ship("Kestrel", {0.0f, 0.0f, 500.0f + 100.0f * n}, nullptr, c.target_team,
                                             ("Target " + std::to_string(n)).c_str());
        n++;
        attack(target, c.attackers, c.target_team == 1 ? 0 : 1);
        recording_renderer::clear();
        hud_draw_target_brackets(100, 100, 200, 160, 0, 0, 0.0f, target);
        // Holds from the first case on, although that one draws no tick.
        ASSERT_GE(Attacker_tick_bitmap, 0);
        std::vector<std::array<int, 2>> ticks;
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_alpha_bitmap") {
                ticks.push_back({(int)call.args[0], (int)call.args[1]});
            }
        }
        ASSERT_EQ((int)ticks.size(), c.ticks);
        // A full column starts 3 pixels higher: four ticks sit at y = 97, 104, 111 and 118, while
        // three sit at 100, 107 and 114. All are 3 pixels right of the bracket.
        const int lift = c.ticks == 4 ? 3 : 0;
        for (int i = 0; i < c.ticks; i++) {
            EXPECT_EQ(ticks[i], (std::array<int, 2>{203, 100 - lift + 7 * i}));
        }
    }
}

TEST_F(BracketWorld, TargetInformationNamesTheShipBesideTheTicks)
{
    const int target = world.create_ship("Kestrel", {0.0f, 0.0f, 500.0f}, nullptr, 1, "Raider 3");
    // Three attackers on a hostile target leave two ticks.
    attack(target, 3, 0);
    Cmdline_targetinfo = 1;
    hud_draw_target_brackets(100, 100, 200, 160, 0, 0, 0.0f, target);
    std::vector<std::string> lines;
    std::vector<int> xs;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_string") {
            lines.push_back(c.text);
            xs.push_back((int)c.args[0]);
        }
    }
    // The ship's name comes first and its class second. The distance of 0 prints nothing, so these
    // are the only strings.
    EXPECT_EQ(lines, (std::vector<std::string>{"Raider 3", "Kestrel"}));
    // Two ticks moved the text 7 to the right.
    EXPECT_EQ(xs, (std::vector<int>{210, 210}));
}

}  // namespace
