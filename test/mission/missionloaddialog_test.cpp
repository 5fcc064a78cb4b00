// The mission load dialog headless with the real toolkit: mission files and
// campaigns in a temporary game tree, input pushed through SDL's dummy
// driver, the posted events read back. The lists, the campaign filter, the
// exclusive choice between the two lists, Ok, Cancel, Escape, double-click
// and Enter, swapping the focus, and the chosen name reaching
// Current_mission_filename.
#include "mission/missionloaddialog.h"

#include "../menuui/techscreens_fixture.h"

#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "support/warning_sink.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using techtest::Input;
using uitest::at;
using uitest::key_in;
using uitest::press_at;
using uitest::release_at;

const int MISSION_X = 460, RECENT_X = 260, FILTER_X = 60, LIST_Y = 150;
const int OK_X = 160, CANCEL_X = 290, BUTTON_Y = 440;

std::string campaign(const std::string &name, const std::vector<std::string> &missions)
{
    std::string text = "$Name: " + name + "\n$Type: single\n";
    for (const std::string &m : missions) {
        text += "$Mission: " + m + "\n+Main Hall: 0\n+Formula: ( end-of-campaign )\n";
    }
    return text + "#End\n";
}

class LoadDialogTest : public techtest::TabScreenTest {
protected:
    void SetUp() override
    {
        TabScreenTest::SetUp();
        std::filesystem::create_directories(game() + "/data/missions");
        for (const char *name : {"charlie", "alpha", "Bravo"}) {
            testutil::write_file(game() + "/data/missions/" + name + ".cv2", "#Mission Info\n");
        }
        testutil::write_file(game() + "/data/missions/tour2.cc2", campaign("Second Tour", {"s1.cv2"}));
        testutil::write_file(game() + "/data/missions/tour1.cc2", campaign("First Tour", {"f1.cv2", "f2.cv2"}));
        rescan();
        // What an earlier campaign held is freed: the start-up reset only empties
        // the record.
        mission_campaign_clear();
        mission_campaign_init();
        campaign_list_free();
        Num_recent_missions = 2;
        SAFE_STRCPY(Recent_missions[0], "recent1");
        SAFE_STRCPY(Recent_missions[1], "recent2");
        Current_mission_filename[0] = '\0';
        Campaign.current_mission = 3;
    }
    void TearDown() override
    {
        if (open_) {
            mission_load_dialog_close();
        }
        campaign_list_free();
        Num_recent_missions = 0;
        TabScreenTest::TearDown();
    }

    void open()
    {
        mission_load_dialog_init();
        open_ = true;
        gr_get_string_size(nullptr, &lh_, "*");
        take_events();
    }
    void step(const Input &in) { frame(mission_load_dialog_do_frame, in); }
    int item_y(int item) const { return LIST_Y + item * lh_ + lh_ / 2; }
    // Presses and releases over a point over two frames.
    void click(int x, int y, int dt = 100)
    {
        step(press_at(x, y, dt));
        step(at(x, y));
        step(release_at(x, y));
    }
    // Ok, then the events it posted.
    std::vector<int> press_ok()
    {
        take_events();
        click(OK_X, BUTTON_Y);
        return take_events();
    }

    bool open_ = false;
    int lh_ = 10;
};

TEST_F(LoadDialogTest, OkStartsTheFirstMissionOutsideTheCampaign)
{
    open();
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "alpha");
    EXPECT_EQ(Campaign.current_mission, -1);
    // The campaign list stays built after the dialog closes.
    mission_load_dialog_close();
    open_ = false;
    EXPECT_EQ(Campaign_list_count, 2);
}

TEST_F(LoadDialogTest, DoubleClickAndEnterStartWithoutOk)
{
    open();
    // A single click only makes the item current.
    click(MISSION_X, item_y(1), 1000);
    EXPECT_TRUE(take_events().empty());
    step(press_at(MISSION_X, item_y(2), 1000));
    step(release_at(MISSION_X, item_y(2), 50));
    step(press_at(MISSION_X, item_y(2), 100));
    EXPECT_EQ(take_events(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "charlie");
    step(release_at(MISSION_X, item_y(2)));

    step(key_in(SDLK_UP, 1000));
    step(key_in(SDLK_RETURN));
    EXPECT_EQ(take_events(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "Bravo");
}

TEST_F(LoadDialogTest, OnlyOneListKeepsACurrentItem)
{
    open();
    // Clicking a recently played entry clears the mission list's item: Ok
    // starts the recent one.
    click(RECENT_X, item_y(1));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "recent2");
    // Clicking a mission takes the choice back.
    click(MISSION_X, item_y(2));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "charlie");
}

TEST_F(LoadDialogTest, ArrowKeysSwapTheFocus)
{
    open();
    step(key_in(SDLK_LEFT));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "recent1");
    step(key_in(SDLK_RIGHT));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "alpha");
}

TEST_F(LoadDialogTest, ArrowKeysDoNothingWithoutRecentMissions)
{
    Num_recent_missions = 0;
    open();
    step(key_in(SDLK_DOWN));
    step(key_in(SDLK_LEFT));
    step(key_in(SDLK_RIGHT));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "Bravo");
}

TEST_F(LoadDialogTest, CampaignFilterListsTheCampaignsMissions)
{
    open();
    // Entries: "All campaigns", "Player Missions", then the campaigns by
    // file name. The first click focuses the filter, the held one picks.
    ASSERT_EQ(Campaign_list_count, 2);
    click(FILTER_X, item_y(2));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "f1.cv2");
    click(FILTER_X, item_y(3));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "s1.cv2");
    // Player missions: always empty, nothing to start.
    click(FILTER_X, item_y(1));
    EXPECT_TRUE(press_ok().empty());
    // A recently played mission starts whatever the filter shows.
    click(RECENT_X, item_y(0));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "recent1");
    click(FILTER_X, item_y(0));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_STREQ(Current_mission_filename, "alpha");
}

TEST_F(LoadDialogTest, CancelAndEscapeReturnToTheMainMenu)
{
    open();
    click(CANCEL_X, BUTTON_Y);
    std::vector<int> events = take_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], GS_EVENT_MAIN_MENU);
    step(key_in(SDLK_ESCAPE));
    events = take_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], GS_EVENT_MAIN_MENU);
    EXPECT_EQ(Current_mission_filename[0], '\0');
}

// The file layer lists names of up to 31 characters with their extension,
// and those start; a longer file is never offered, so no cut name can start
// another file.
TEST_F(LoadDialogTest, NamesUpToTheMissionNameLengthOnly)
{
    const std::string longest(27, 'x');
    const std::string too_long(40, 'y');
    for (const std::string &name : {longest, too_long}) {
        testutil::write_file(game() + "/data/missions/" + name + ".cv2", "#Mission Info\n");
    }
    rescan();
    Num_recent_missions = 0;
    open();
    step(key_in(SDLK_END));
    EXPECT_EQ(press_ok(), (std::vector<int>{GS_EVENT_START_GAME}));
    EXPECT_EQ(std::string(Current_mission_filename), longest);
}

}  // namespace
