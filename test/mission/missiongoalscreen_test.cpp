// The objectives screen headless with the real toolkit and our bundled art:
// scrolling by keys and buttons with its sounds and refusals, leaving by
// Escape and by the exit button, and the screen's drawing of the goals.
#include "mission/missiongoals.h"
#include "mission/missiongoals_internal.h"

#include "../menuui/techscreens_fixture.h"

#include "mission/missionparse.h"
#include "support/warning_sink.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using techtest::Input;
using uitest::at;
using uitest::key_in;
using uitest::press_at;
using uitest::release_at;

// Each test fills the global goal table with add_goals, then calls open, then feeds input through
// sounds or draws a frame with do_frame. The goal table outlives a test, so both SetUp and
// TearDown reset its count.
class GoalScreenTest : public techtest::TabScreenTest {
protected:
    void SetUp() override
    {
        TabScreenTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        // The art is copied after the base SetUp, so the rescan that follows is needed for the new
        // files to be found.
        testutil::copy_prefixed_files(from, to, {"MOB_", "ObjectivesBG", "Objectives-m", "ObjComp", "ObjIncomp", "ObjFail"});
        rescan();
        Num_goals = 0;
        // add_goals sets just message, type and status, so the other fields rely on this zeroing.
        memset(Mission_goals, 0, sizeof(Mission_goals));
        Mission_info.game_type = MISSION_TYPE_SINGLE;
    }
    void TearDown() override
    {
        // A test may stop before open, and then there is no screen to close.
        if (open_) {
            goal_screen_close();
        }
        Num_goals = 0;
        TabScreenTest::TearDown();
    }
    void add_goals(int count, int type = GOAL_TYPE_PRIMARY)
    {
        for (int i = 0; i < count; i++) {
            // The count goes up before the message is printed, so numbering starts at 1 and runs
            // on across calls: 20 primary goals and then 8 secondary ones end at "Objective number
            // 28".
            mission_goal &g = Mission_goals[Num_goals++];
            snprintf(g.message, sizeof(g.message), "Objective number %d", Num_goals);
            g.type = type;
            g.status = GOAL_INCOMPLETE;
        }
    }
    void open()
    {
        goal_screen_init();
        open_ = true;
        // Drops events left from opening, so later checks see just what the input caused.
        take_events();
    }
    static void do_frame() { goal_screen_do_frame(0.016f); }
    // In these tests 9 goes with a scroll that moves, 10 with a refused one and 18 with leaving.
    std::vector<int> sounds(const Input &in) { return sounds_of(do_frame, in, {9, 10, 18}); }

    bool open_ = false;
};

TEST_F(GoalScreenTest, ScrollsWithinTheLinesWithSoundsAndRefusals)
{
    add_goals(20);
    add_goals(8, GOAL_TYPE_SECONDARY);
    open();
    // Integer division counts whole lines only. The largest offset is then num_lines - visible, so
    // 40 lines with 10 visible would stop at 30.
    const int visible = Goal_display.height / gr_get_font_height();
    // Without more lines than fit there is nothing to scroll, so the test stops here.
    ASSERT_GT(Goal_display.num_lines, visible);
    EXPECT_EQ(sounds(key_in(SDLK_UP)), (std::vector<int>{10}));
    EXPECT_EQ(goal_screen_scroll_offset(), 0);
    EXPECT_EQ(sounds(key_in(SDLK_DOWN)), (std::vector<int>{9}));
    EXPECT_EQ(goal_screen_scroll_offset(), 1);
    // Down until the last line shows, then refused.
    for (int i = 1; i < Goal_display.num_lines - visible; i++) {
        // The loop starts at 1 because one step down was already taken above.
        sounds(key_in(SDLK_DOWN));
    }
    EXPECT_EQ(goal_screen_scroll_offset(), Goal_display.num_lines - visible);
    EXPECT_EQ(sounds(key_in(SDLK_DOWN)), (std::vector<int>{10}));
    EXPECT_EQ(goal_screen_scroll_offset(), Goal_display.num_lines - visible);
    // The scroll-up button (its hot spot on the mask; it repeats, so it acts
    // as it goes down) goes back one line.
    sounds(at(500, 300, 100));
    EXPECT_EQ(sounds(press_at(500, 300)), (std::vector<int>{9}));
    sounds(release_at(500, 300));
    EXPECT_EQ(goal_screen_scroll_offset(), Goal_display.num_lines - visible - 1);
    // Scrolling must not ask for a change of game state.
    EXPECT_TRUE(take_events().empty());
}

TEST_F(GoalScreenTest, EscapeAndExitLeaveWithTheirSound)
{
    add_goals(2);
    open();
    EXPECT_EQ(sounds(key_in(SDLK_ESCAPE)), (std::vector<int>{18}));
    // Taking the events here also empties the list, so the check after the exit button sees that
    // button's event alone.
    EXPECT_EQ(take_events(), (std::vector<int>{GS_EVENT_PREVIOUS_STATE}));
    sounds(at(580, 420, 100));
    sounds(press_at(580, 420));
    // Unlike the scroll button, this one is expected to act on release.
    EXPECT_EQ(sounds(release_at(580, 420)), (std::vector<int>{18}));
    EXPECT_EQ(take_events(), (std::vector<int>{GS_EVENT_PREVIOUS_STATE}));
}

TEST_F(GoalScreenTest, DrawsTheGoalsFromTheScrollOffset)
{
    add_goals(3);
    open();
    std::vector<uitest::DrawnText> texts = uitest::texts_drawn_by(do_frame);
    std::vector<std::string> shown;
    for (const uitest::DrawnText &t : texts) {
        // Text and position are joined into one string, so a match needs both to be right.
        shown.push_back(t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y));
    }
    const int fh = gr_get_font_height();
    auto has = [&](const std::string &s) { return std::find(shown.begin(), shown.end(), s) != shown.end(); };
    EXPECT_TRUE(has("Primary Objectives@81,95")) << testing::PrintToString(shown);
    // Heading on row 0, goals on rows 2, 4 and 6: with a font height of 10, goal 1 is at y 115 and
    // goal 3 at 155.
    EXPECT_TRUE(has("Objective number 1@81," + std::to_string(95 + 2 * fh))) << testing::PrintToString(shown);
    EXPECT_TRUE(has("Objective number 3@81," + std::to_string(95 + 6 * fh))) << testing::PrintToString(shown);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
}

TEST_F(GoalScreenTest, MissingBackgroundIsReportedAndTheScreenGoesOn)
{
    std::filesystem::remove(game() + "/data/interface/ObjectivesBG.pcx");
    rescan();
    add_goals(1);
    // The recorder must exist before open, which is when the warning is raised.
    testutil::WarningRecorder w;
    open();
    EXPECT_TRUE(w.contains("Could not load the background bitmap: ObjectivesBG.pcx")) << w.joined();
    // Forgets the calls made while opening, so the clear counted below comes from the frame
    // itself.
    recording_renderer::clear();
    do_frame();
    EXPECT_GE(recording_renderer::count("gf_clear"), 1);
}

}  // namespace
