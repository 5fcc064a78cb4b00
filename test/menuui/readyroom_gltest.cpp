// The ready room and the campaign room in a real window: the main hall test
// screen (the game's start-up with a new pilot) under the test display with
// the screen-test driver on the bundled data set, 1024x768 interface. Our
// campaign chosen in the campaign room, the hall's ready-room door starts
// its first mission (its story, then the briefings); the mission simulator lists our single mission, and a
// click on it and Commit reach the briefing; the campaign room shows our
// campaign's description.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

const gltest::rgb NORMAL = {105, 105, 105};
const gltest::rgb SELECTED = {185, 185, 255};

class RealWindowReadyRoom : public screentest::ScreenTest {
protected:
    void start(const std::string &event)
    {
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("mainhall_test_screen");
        if (!event.empty()) {
            opt.env["SCREEN_TEST_EVENT"] = event;
        }
        start_screen(opt);
    }
    // A press held over a frame and then released.
    void click(int x, int y)
    {
        screen_->move(x, y);
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
    }
};

TEST_F(RealWindowReadyRoom, SelectingOurCampaignThenTheHallsReadyRoomDoorStartsItsFirstMission)
{
    start("campaign_room");
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_CAMPAIGN_ROOM", 60)) << screen_->report();
    // Our campaign is listed and selected; Select takes it and goes back to
    // the hall.
    screen_->key("ctrl+Return");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_MAIN_MENU", 60)) << screen_->report();
    // The ready-room door of our hall (200, 130, 110, 210 at 640x480).
    // The first mission opens with its story, whose Continue (at the top
    // left) goes on to the briefings.
    click(255 * 1024 / 640, 235 * 1024 / 640);
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_STORYBOOK", 60)) << screen_->report();
    click(20, 6);
    EXPECT_TRUE(screen_->wait_for_output("_BRIEF", 60)) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("popup up"), 0) << screen_->report();
}

TEST_F(RealWindowReadyRoom, TheSimulatorListsOurSingleMissionAndCommitGoesToTheBriefing)
{
    start("simulator");
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_SIMULATOR_ROOM", 60)) << screen_->report();
    screen_->move(1000, 20);
    // A new pilot starts with the campaign's missions (none completed yet):
    // Tab goes to the single missions, read under the loading popup.
    screen_->key("Tab");
    // The first line (list box at 43, 175), drawn selected.
    // The font is blended over the background: its pixels come near the
    // line colour, not onto it.
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, 62, 175, 150, 14, SELECTED, 45) > 0.01;
        },
        30))
        << screen_->report();
    click(120, 180);
    // Commit (914, 681, 96 x 77).
    click(962, 719);
    EXPECT_TRUE(screen_->wait_for_output("_BRIEF", 60)) << screen_->report();
}

TEST_F(RealWindowReadyRoom, TheCampaignRoomShowsOurCampaignsDescription)
{
    start("campaign_room");
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_CAMPAIGN_ROOM", 60)) << screen_->report();
    screen_->move(1000, 20);
    // The description box (45, 427, 761, 165) and our campaign's line at
    // the top of the list (64, 34), selected.
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, 45, 427, 700, 16, NORMAL, 20) > 0.01
                   && screentest::Driver::share_near(shot, 64, 34, 150, 14, SELECTED, 45) > 0.01;
        },
        30))
        << screen_->report();
}

}  // namespace
