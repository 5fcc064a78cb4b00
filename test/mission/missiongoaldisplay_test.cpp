// The objectives display headless: which goals are listed (validity, team,
// type, bonus goals once complete), the line layout with its headings and
// blank lines, the limits of 200 lines and 15 goals a list, the drawn lines,
// heading rules and status icons through the recording renderer, and the
// legend in both layouts and languages.
#include "mission/missiongoals.h"
#include "mission/missiongoals_internal.h"

#include "bmpman/bm_test_util.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "parse/textutil.h"
#include "parse/textutil_internal.h"
#include "support/recording_renderer.h"
#include "support/warning_sink.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Stands in for font metrics, so that line breaks can be worked out by hand: every character is 10
// wide. In a 264 pixel column "Protect the freighters" takes 220, and adding " until" would make
// 280, so the line breaks there. Counting stops at len or at a terminator, and either result
// pointer may be null.
void ten_pixels(int *w, int *h, const char *text, int len)
{
    int n = 0;
    while (n < len && text[n]) {
        n++;
    }
    if (w) {
        *w = 10 * n;
    }
    if (h) {
        *h = 10;
    }
}

class GoalDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the renderer is installed, because the tests change the global screen's
        // mode and size and TearDown puts this copy back.
        saved_screen_ = gr_screen;
        bmtest::install_renderer();
        alpha_colors_init();
        split_text_set_measure(ten_pixels);
        game_mode = GM_NORMAL;
        Mission_info.game_type = MISSION_TYPE_SINGLE;
        Lcl_current_lang = LCL_ENGLISH;
        Num_goals = 0;
        memset(Mission_goals, 0, sizeof(Mission_goals));
        icon_handle_ = bm_create(8, 12, 12, pixels_, 0);
    }
    void TearDown() override
    {
        Num_goals = 0;
        game_mode = GM_NORMAL;
        // The team test points this at a net_player on its own stack, which is gone once the test
        // body returns.
        local_net_player = nullptr;
        Lcl_current_lang = LCL_ENGLISH;
        split_text_set_measure(nullptr);
        // The tests may have put icon_handle_ in these slots. They are emptied before bm_close, so
        // that no later display is left with a handle to a closed bitmap.
        for (int &icon : Goal_display.icons) {
            icon = -1;
        }
        bm_close();
        gr_screen = saved_screen_;
    }

    // Appends a goal directly to the global table, without a mission file. The count rises before
    // the name is written, so names start at 1 while indices start at 0: the sixteenth goal is
    // Mission_goals[15] and is called "Goal 16". The type is stored as given, which lets tests
    // pass flags or an unknown type.
    mission_goal &add_goal(int type, const char *message, int status = GOAL_INCOMPLETE, int team = 0)
    {
        mission_goal &g = Mission_goals[Num_goals++];
        snprintf(g.name, sizeof(g.name), "Goal %d", Num_goals);
        g.type = type;
        g.status = status;
        g.team = team;
        SAFE_STRCPY(g.message, message);
        return g;
    }

    static std::string line(int n)
    {
        // Start and length together mark a line, so a wrapped line is read without needing a
        // terminator at its end.
        return std::string(Goal_display.line_starts[n], (size_t)Goal_display.line_lengths[n]);
    }
    static std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Goal_display.num_lines; i++) {
            out.push_back(line(i));
        }
        return out;
    }
    // Status icons in memory, so that their positions can be checked.
    void give_icons()
    {
        // All statuses share one bitmap, so the icon checks tell where an icon is drawn and
        // whether there is one, but not which one.
        for (int &icon : Goal_display.icons) {
            icon = icon_handle_;
        }
    }
    // Where the icons were drawn: the top-left corner of each quad.
    static std::vector<std::pair<int, int>> icon_corners()
    {
        std::vector<std::pair<int, int>> out;
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_textured_polygon" && !call.verts.empty()) {
                out.emplace_back((int)lroundf(call.verts[0].sx), (int)lroundf(call.verts[0].sy));
            }
        }
        return out;
    }
    // Gives the drawn texts in drawing order as "text@x,y", so that one comparison covers wording,
    // position and order.
    static std::vector<std::string> strings()
    {
        std::vector<std::string> out;
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_string") {
                out.push_back(call.text + "@" + std::to_string((int)call.args[0]) + "," +
                              std::to_string((int)call.args[1]));
            }
        }
        return out;
    }

    int icon_handle_ = -1;
    // A member, so the pixels outlive the bitmap made from them: TearDown calls bm_close before
    // the fixture is destroyed.
    ubyte pixels_[12 * 12] = {};
    testutil::WarningRecorder warnings;

private:
    screen_info saved_screen_;
};

// Width 300 less the text column's 36: 26 characters a line.
TEST_F(GoalDisplayTest, SelectionAndLayout)
{
    add_goal(GOAL_TYPE_PRIMARY, "Protect the freighters until the jump gate opens again");
    add_goal(GOAL_TYPE_PRIMARY | GOAL_FLAG_INVALID, "Invalid goal");
    add_goal(GOAL_TYPE_SECONDARY, "Scan cargo", GOAL_COMPLETE);
    add_goal(GOAL_TYPE_BONUS, "Hidden bonus", GOAL_INCOMPLETE);
    add_goal(GOAL_TYPE_BONUS, "Failed bonus", GOAL_FAILED);
    add_goal(GOAL_TYPE_PRIMARY, "Guard", GOAL_FAILED, 1);
    add_goal(GOAL_TYPE_BONUS, "Save all", GOAL_COMPLETE);

    // The 17 lines run from 0 to 16. Headings stand at 0, 9 and 14, each followed by a blank line.
    // One blank line parts two goals of a list, two part a list from the next heading, and none
    // follows the last goal. The star marks a heading in the buffer and is not drawn.
    EXPECT_EQ(mission_goals_display_init(10, 20, 300, 100), 17);
    EXPECT_EQ(lines(), (std::vector<std::string>{"*Primary Objectives", "", "Protect the freighters",
                                                 "until the jump gate opens", "again", "", "Guard", "", "",
                                                 "*Secondary Objectives", "", "Scan cargo", "", "",
                                                 "*Bonus Objectives", "", "Save all"}));
    EXPECT_EQ(Goal_display.icon_x, 10);
    EXPECT_EQ(Goal_display.text_x, 46);
    const goal_display_list &p = Goal_display.lists[GOAL_TYPE_PRIMARY];
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(p.goals[0], &Mission_goals[0]);
    EXPECT_EQ(p.line_offsets[0], 2);
    EXPECT_EQ(p.line_spans[0], 3);
    EXPECT_EQ(p.goals[1], &Mission_goals[5]);
    EXPECT_EQ(p.line_offsets[1], 6);
    EXPECT_EQ(Goal_display.lists[GOAL_TYPE_SECONDARY].line_offsets[0], 11);
    ASSERT_EQ(Goal_display.lists[GOAL_TYPE_BONUS].count, 1);
    EXPECT_EQ(Goal_display.lists[GOAL_TYPE_BONUS].goals[0], &Mission_goals[6]);

    // An invalidated goal is gone at the next build; a bonus goal completed
    // since shows then.
    Mission_goals[0].type |= GOAL_FLAG_INVALID;
    Mission_goals[3].status = GOAL_COMPLETE;
    mission_goals_display_init(10, 20, 300, 100);
    EXPECT_EQ(line(2), "Guard");
    EXPECT_EQ(Goal_display.lists[GOAL_TYPE_BONUS].count, 2);
    mission_goals_display_close();
}

TEST_F(GoalDisplayTest, NoGoalsShowsThePrimaryHeadingAlone)
{
    // Empty secondary and bonus lists get no heading; the primary heading and its blank line are
    // there even without goals.
    EXPECT_EQ(mission_goals_display_init(10, 20, 300, 100), 2);
    EXPECT_EQ(lines(), (std::vector<std::string>{"*Primary Objectives", ""}));
}

TEST_F(GoalDisplayTest, TeamGamesShowTheLocalPlayersTeam)
{
    add_goal(GOAL_TYPE_PRIMARY, "Ours", GOAL_INCOMPLETE, 1);
    add_goal(GOAL_TYPE_PRIMARY, "Theirs", GOAL_INCOMPLETE, 0);
    net_player me;
    me.team = 1;
    local_net_player = &me;
    game_mode = GM_MULTIPLAYER;
    Mission_info.game_type = MISSION_TYPE_MULTI | MISSION_TYPE_MULTI_TEAMS;
    mission_goals_display_init(10, 20, 300, 100);
    // The goal of team 0 leaves no gap: heading, blank line and one goal make three lines.
    EXPECT_EQ(lines(), (std::vector<std::string>{"*Primary Objectives", "", "Ours"}));
    // A cooperative game shows every goal.
    Mission_info.game_type = MISSION_TYPE_MULTI | MISSION_TYPE_MULTI_COOP;
    mission_goals_display_init(10, 20, 300, 100);
    EXPECT_EQ(Goal_display.lists[GOAL_TYPE_PRIMARY].count, 2);
}

TEST_F(GoalDisplayTest, ListAndLineLimits)
{
    for (int i = 0; i < 16; i++) {
        add_goal(GOAL_TYPE_PRIMARY, "Short");
    }
    {
        testutil::WarningRecorder w;
        mission_goals_display_init(10, 20, 300, 100);
        EXPECT_EQ(Goal_display.lists[GOAL_TYPE_PRIMARY].count, 15);
        EXPECT_TRUE(w.contains("Goal 16")) << w.joined();
    }
    // Messages of 64 one-letter words wrapped 50 pixels wide: two words a
    // line, 32 lines each; the buffer stops at 200 lines with one warning.
    std::string many;
    for (int i = 0; i < 63; i++) {
        // With the final word this makes 127 characters. Three words measure 50, the full width of
        // the column, yet the expected line holds only two.
        many += "a ";
    }
    many += "a";
    Num_goals = 0;
    for (int i = 0; i < 12; i++) {
        // Six goals a list stay below the limit of 15, so the one warning expected can only come
        // from the line limit.
        add_goal(i < 6 ? GOAL_TYPE_PRIMARY : GOAL_TYPE_SECONDARY, many.c_str());
    }
    testutil::WarningRecorder w;
    EXPECT_EQ(mission_goals_display_init(10, 20, 36 + 50, 100), GOAL_DISPLAY_MAX_LINES);
    EXPECT_TRUE(w.contains("Goal text space exhausted")) << w.joined();
    EXPECT_EQ(w.messages().size(), 1u) << w.joined();
    EXPECT_EQ(line(Goal_display.lists[GOAL_TYPE_PRIMARY].line_offsets[0]), "a a");
    for (const goal_display_list &l : Goal_display.lists) {
        for (int i = 0; i < l.count; i++) {
            // Holds for the goal at which the buffer ran out as well: its span must not count
            // lines that were never stored.
            EXPECT_LE(l.line_offsets[i] + l.line_spans[i], GOAL_DISPLAY_MAX_LINES);
        }
    }
    // Drawing near the end stays within the buffer.
    recording_renderer::clear();
    mission_goals_display_draw(195);
    EXPECT_EQ(strings().size(), 5u);
}

TEST_F(GoalDisplayTest, UnknownGoalTypeEndsTheProgram)
{
    add_goal(5, "Odd");
    // The program exits, so the call runs in a child process, where the exit code and the error
    // text are checked.
    EXPECT_EXIT(mission_goals_display_init(10, 20, 300, 100), ::testing::ExitedWithCode(1),
                "Unknown goal priority encountered when displaying goals in mission");
}

TEST_F(GoalDisplayTest, DrawnLinesRulesAndIcons)
{
    gr_screen.mode = GR_OPENGL;
    add_goal(GOAL_TYPE_PRIMARY, "Protect the freighters until the jump gate opens again");
    add_goal(GOAL_TYPE_PRIMARY, "Guard", GOAL_FAILED);
    add_goal(GOAL_TYPE_SECONDARY, "Scan cargo", GOAL_COMPLETE);
    add_goal(GOAL_TYPE_BONUS, "Save all", GOAL_COMPLETE);
    mission_goals_display_init(10, 20, 300, 100);
    // Done after the display is built, so that nothing the build does to the icon slots can
    // replace these handles.
    give_icons();

    // Without a font the lines are 16 high: six fit in 100.
    recording_renderer::clear();
    mission_goals_display_draw(0);
    EXPECT_EQ(strings(), (std::vector<std::string>{"Primary Objectives@46,20", "Protect the freighters@46,52",
                                                   "until the jump gate opens@46,68", "again@46,84"}));
    std::vector<std::string> rules;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_line") {
            rules.push_back(call.describe());
        }
    }
    // Rules at the heading's middle, left of it and from its end (16 wide
    // without a font) to the area's right edge.
    EXPECT_EQ(rules, (std::vector<std::string>{"gf_line(10, 27, 44, 27, 1)", "gf_line(63, 27, 310, 27, 1)"}));
    // The first goal's icon is centred on its three lines; the second's
    // would reach below the area.
    EXPECT_EQ(icon_corners(), (std::vector<std::pair<int, int>>{{10, 70}}));

    recording_renderer::clear();
    mission_goals_display_draw(9);
    EXPECT_EQ(strings(), (std::vector<std::string>{"Secondary Objectives@46,20", "Scan cargo@46,52",
                                                   "Bonus Objectives@46,100"}));
    EXPECT_EQ(icon_corners(), (std::vector<std::pair<int, int>>{{10, 54}}));

    // The icon follows the status at every draw; an unknown status has none.
    Mission_goals[2].status = 7;
    recording_renderer::clear();
    mission_goals_display_draw(9);
    EXPECT_TRUE(icon_corners().empty());
}

// Each case gives a resolution, a language and the expected texts and icon corners. German shifts
// the first two entries at 640 (195 to 175, 306 to 316) but only the second at 1024 (486 to 536);
// "Failed" stays put. The words are English in every case, so only the layout is compared.
TEST_F(GoalDisplayTest, LegendPositionsByResolutionAndLanguage)
{
    const struct {
        int res;
        int lang;
        std::vector<std::string> texts;
        std::vector<std::pair<int, int>> icons;
    } cases[] = {
        {GR_640, LCL_ENGLISH, {"Complete@195,344", "Incomplete@306,344", "Failed@432,344"},
         {{170, 339}, {280, 339}, {406, 339}}},
        {GR_1024, LCL_ENGLISH, {"Complete@310,546", "Incomplete@486,546", "Failed@688,546"},
         {{272, 542}, {448, 542}, {650, 542}}},
        {GR_640, LCL_GERMAN, {"Complete@175,344", "Incomplete@316,344", "Failed@432,344"},
         {{150, 339}, {290, 339}, {406, 339}}},
        {GR_1024, LCL_GERMAN, {"Complete@310,546", "Incomplete@536,546", "Failed@688,546"},
         {{272, 542}, {498, 542}, {650, 542}}},
    };
    for (const auto &c : cases) {
        gr_init_screen(c.res, GR_OPENGL, c.res == GR_1024 ? 1024 : 640, c.res == GR_1024 ? 768 : 480);
        gr_screen.mode = GR_OPENGL;
        Lcl_current_lang = c.lang;
        give_icons();
        // Cleared after the screen is set up, so that the log holds the legend's calls alone.
        recording_renderer::clear();
        mission_goals_display_legend();
        EXPECT_EQ(strings(), c.texts) << c.res << " " << c.lang;
        EXPECT_EQ(icon_corners(), c.icons) << c.res << " " << c.lang;
    }
}

}  // namespace
