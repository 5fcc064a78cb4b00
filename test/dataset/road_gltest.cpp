// The whole road in a real window: the built game on the bundled data set,
// driven through its window with keys and clicks as a new player would
// play. A pilot is typed in, the main hall's ready-room door opens the
// first mission of our campaign, the briefing, ship selection and weapon
// loadout pass, the player flies a few seconds and fires, jumps out, reads
// the debriefing and its statistics and accepts; the next mission's
// briefing is left for the main hall and the exit door ends the program.
// Each screen is recognised in the game's own screenshots by its known
// regions and colours. Afterwards the pilot file and the campaign save are
// read back through the game's readers with the mission recorded, and a
// second start lists the pilot and enters the hall with it.

#include "cfile/cfile.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const char *const CALLSIGN = "Road";

const gltest::rgb TAB_RED = {206, 49, 49};
const gltest::rgb BUTTON_BLUE = {57, 90, 140};
const gltest::rgb EXIT_DOOR = {90, 41, 24};
const gltest::rgb CAMPAIGN_DOOR = {24, 57, 41};
const gltest::rgb FIGHTER_BLUE = {66, 165, 255};
const gltest::rgb COMMIT_DARK = {24, 41, 57};

struct Rect {
    int x, y, w, h;
};

double share(const gltest::tga_image &shot, const Rect &r, const gltest::rgb &c)
{
    return screentest::Driver::share_near(shot, r.x, r.y, r.w, r.h, c, 12);
}

// ---- What each screen must show (1024x768 interface) ----

// The pilot screen: the Single button lit red beside the blue Multi one.
bool pilot_screen(const gltest::tga_image &s)
{
    return share(s, {690, 136, 60, 10}, TAB_RED) > 0.9 && share(s, {770, 136, 60, 10}, BUTTON_BLUE) > 0.9;
}

// The main hall, uncovered: its exit and campaign doors.
bool main_hall(const gltest::tga_image &s)
{
    return share(s, {845, 645, 110, 30}, EXIT_DOOR) > 0.9 && share(s, {250, 628, 90, 30}, CAMPAIGN_DOOR) > 0.9;
}

// The mission screens' tabs (briefing, ship selection, weapon loadout):
// only the current one red.
bool mission_tab(const gltest::tga_image &s, int current)
{
    for (int tab = 0; tab < 3; tab++) {
        const double red = share(s, {16, 9 + 25 * tab, 28, 14}, TAB_RED);
        if ((tab == current) != (red > 0.9)) {
            return false;
        }
    }
    return true;
}

bool briefing(const gltest::tga_image &s)
{
    return mission_tab(s, 0) && share(s, {925, 695, 40, 20}, COMMIT_DARK) > 0.8;
}

// Flight: the HUD's green over black space around the centre.
bool in_flight(const gltest::tga_image &s)
{
    const int green = screentest::Driver::count_where(
        s, 260, 180, 500, 580, [](const gltest::rgb &c) { return c.g > 90 && c.r < 60 && c.b < 60; });
    const int black = screentest::Driver::count_where(
        s, 0, 0, 1024, 160, [](const gltest::rgb &c) { return c.r < 30 && c.g < 30 && c.b < 30; });
    return green > 500 && black > 1024 * 150;
}

// The debriefing: its first tab red at the top left and the blue Accept
// button at the bottom right.
bool debriefing(const gltest::tga_image &s, int tab)
{
    return share(s, {14, 6 + 32 * tab, 10, 14}, TAB_RED) > 0.9 && share(s, {925, 697, 30, 15}, BUTTON_BLUE) > 0.9;
}

// ---- The files, through the game's own readers ----

struct SavedRoad {
    int pilot_read = -1;
    std::string recent;
    int campaign_loaded = -1;
    int completed = 0;
    std::string goal;
    int goal_status = -1;
    std::string next;
    unsigned primary_shots = 0;
};

// Reads the pilot and its campaign save from the game's user folder under
// home with the file layer on the bundled data.
SavedRoad read_back(const std::string &home)
{
    SavedRoad out;
    const char *old = getenv("HOME");
    const std::string old_home = old ? old : "";
    const char *old_root = getenv("CV2_DATA_ROOT");
    const std::string old_root_value = old_root ? old_root : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("CV2_DATA_ROOT");
    const fs::path cwd = fs::current_path();
    if (cfile_init((std::string(TEST_BINARY_DIR) + "/cv2.exe").c_str(), nullptr) == 0) {
        player *saved_player = Player;
        std::unique_ptr<player> p(new player());
        p->squad_bitmap = -1;
        Player = p.get();
        out.pilot_read = pilot_file_read(CALLSIGN, 1, p.get());
        for (int i = 0; i < Num_recent_missions && i < MAX_RECENT_MISSIONS; i++) {
            out.recent += std::string(Recent_missions[i]) + " ";
        }
        out.campaign_loaded = mission_campaign_load("Corvessan2.cc2", p.get(), 1);
        for (int i = 0; i < Campaign.num_missions; i++) {
            const campaign_mission &m = Campaign.missions[i];
            if (m.name && !std::strcmp(m.name, "nw-training.cv2")) {
                out.completed = m.completed;
                if (m.num_goals > 0 && m.goals) {
                    out.goal = m.goals[0].name;
                    out.goal_status = m.goals[0].status;
                }
            }
        }
        if (Campaign.next_mission >= 0 && Campaign.next_mission < Campaign.num_missions &&
            Campaign.missions[Campaign.next_mission].name) {
            out.next = Campaign.missions[Campaign.next_mission].name;
        }
        out.primary_shots = p->stats.primary_shots_fired;
        mission_campaign_clear();
        Player = saved_player;
        cfile_exit();
    }
    fs::current_path(cwd);
    if (old) {
        setenv("HOME", old_home.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    if (old_root) {
        setenv("CV2_DATA_ROOT", old_root_value.c_str(), 1);
    }
    return out;
}

class RealWindowRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string skip = screentest::skip_reason();
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        fs::create_directories(home());
    }
    void TearDown() override
    {
        if (game_ && game_->running()) {
            game_->stop();
        }
    }
    std::string home() const { return dir_.file("home"); }
    void start()
    {
        screentest::Options opt;
        opt.res = 1;
        opt.home = home();
        game_ = std::make_unique<screentest::Driver>(opt);
    }
    // A press held over a frame of the program, then the release, seen in a
    // frame before the pointer leaves for a corner where it covers nothing
    // checked (a release seen away from the gadget is no click). A popup the
    // press opens takes the screenshot key: then the short wait just ends.
    void press(int x, int y)
    {
        game_->move(x, y);
        game_->mouse_down();
        game_->screenshot(5);
        game_->mouse_up();
        game_->screenshot(1);
        game_->move(1010, 300);
    }
    // Waits for the uncovered main hall. A popup (the new pilot's tip) takes
    // every key, the screenshot key among them: when a screenshot does not
    // come, Enter closes it (over the hall, with the pointer on no door,
    // Enter does nothing).
    bool reach_main_hall(int timeout_s)
    {
        // The game may put the pointer back over a door, which Enter opens.
        game_->move(1010, 300);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
        while (std::chrono::steady_clock::now() < end && game_->running()) {
            const gltest::tga_image shot = game_->screenshot(1);
            if (shot.ok && main_hall(shot)) {
                return true;
            }
            if (!shot.ok) {
                game_->key("Return");
            }
        }
        return false;
    }
    // Takes screenshots until one shows what pred accepts. A screenshot key
    // pressed while the program is busy may be lost: each wait for a
    // picture is short, and the key pressed again.
    bool wait(const std::function<bool(const gltest::tga_image &)> &pred, int timeout_s = 30)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
        while (std::chrono::steady_clock::now() < end && game_->running()) {
            const gltest::tga_image shot = game_->screenshot(3);
            if (shot.ok && pred(shot)) {
                return true;
            }
        }
        return false;
    }
    // Quits through the hall's exit door and its question.
    void quit_from_main_hall()
    {
        press(903, 630);
        bool ended = false;
        for (int tries = 0; tries < 5 && !ended; tries++) {
            game_->key("y");
            ended = game_->wait_exit(6);
        }
        ASSERT_TRUE(ended) << "the exit door did not end the program: " << game_->report();
        EXPECT_EQ(game_->exit_status(), 0) << game_->report();
    }

    testutil::TempDir dir_;
    std::unique_ptr<screentest::Driver> game_;
};

TEST_F(RealWindowRoad, ANewPilotFliesTheFirstMissionOfOurCampaignToItsDebriefingAndTheNextStartKnowsIt)
{
    {
        SCOPED_TRACE("first start");
        start();
        ASSERT_TRUE(game_->started()) << game_->report();
        ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();

        // A new player types a call sign into the box it starts in.
        game_->type(CALLSIGN);
        game_->key("Return");
        ASSERT_TRUE(reach_main_hall(60)) << "not the main hall: " << game_->report();
        EXPECT_TRUE(fs::exists(game_->user_folder() + "/data/players/single/" + CALLSIGN + ".pl2"));

        // The ready-room door starts the campaign's first mission.
        press(408, 376);
        ASSERT_TRUE(wait(briefing, 60)) << "not the briefing: " << game_->report();
        press(30, 42);
        ASSERT_TRUE(wait([](const gltest::tga_image &s) { return mission_tab(s, 1); }))
            << "not ship selection: " << game_->report();
        press(30, 67);
        ASSERT_TRUE(wait([](const gltest::tga_image &s) {
            return mission_tab(s, 2) && share(s, {370, 380, 40, 40}, FIGHTER_BLUE) > 0.9;
        })) << "not the weapon loadout: " << game_->report();

        // Commit: the mission loads and the HUD comes up.
        press(962, 719);
        ASSERT_TRUE(wait(in_flight, 60)) << "not in flight: " << game_->report();

        // Throttle up, turn and fire the primaries, each held over frames.
        game_->key_down("a");
        game_->screenshot(5);
        game_->key_up("a");
        // Fire until a bolt shows (the screenshot key does not work while
        // Ctrl is held).
        game_->key_down("Left");
        bool fired = false;
        for (int tries = 0; tries < 10 && !fired; tries++) {
            game_->key_down("ctrl");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            game_->key_up("ctrl");
            const gltest::tga_image shot = game_->screenshot(5);
            ASSERT_TRUE(shot.ok) << game_->report();
            fired = screentest::Driver::count_where(shot, 0, 0, 1024, 768, [](const gltest::rgb &c) {
                        return c.r > 150 && c.g < 90 && c.b < 90;
                    }) > 20;
        }
        game_->key_up("Left");
        EXPECT_TRUE(fired) << "no laser bolt was seen";
        EXPECT_TRUE(in_flight(game_->last_shot()));

        // The jump out ends the mission: the debriefing, then its statistics.
        game_->key("alt+j");
        ASSERT_TRUE(wait([](const gltest::tga_image &s) { return debriefing(s, 0); }, 60))
            << "no debriefing: " << game_->report();
        press(33, 46);
        ASSERT_TRUE(wait([](const gltest::tga_image &s) { return debriefing(s, 1); }))
            << "no statistics: " << game_->report();

        // Accept records the mission and goes on to the next one's briefing;
        // Escape there goes back to the hall.
        press(964, 726);
        ASSERT_TRUE(wait(briefing, 60)) << "not the next briefing: " << game_->report();
        game_->key("Escape");
        ASSERT_TRUE(reach_main_hall(30)) << "not back in the main hall: " << game_->report();
        quit_from_main_hall();
        if (HasFatalFailure()) {
            return;
        }
    }

    const SavedRoad saved = read_back(home());
    EXPECT_EQ(saved.pilot_read, 0);
    EXPECT_NE(saved.recent.find("nw-training"), std::string::npos) << saved.recent;
    EXPECT_EQ(saved.campaign_loaded, 0);
    EXPECT_EQ(saved.completed, 1);
    EXPECT_EQ(saved.goal, "Fly the circuit");
    EXPECT_EQ(saved.goal_status, 1);
    EXPECT_EQ(saved.next, "nw-depot.cv2");
    EXPECT_GT(saved.primary_shots, 0u) << "the shots fired were not kept";

    {
        SCOPED_TRACE("second start");
        start();
        ASSERT_TRUE(game_->started()) << game_->report();
        // The pilot is listed on the first line, chosen: its call sign drawn
        // bright over the list.
        ASSERT_TRUE(wait(
            [](const gltest::tga_image &s) {
                return pilot_screen(s) &&
                       screentest::Driver::count_where(s, 183, 185, 60, 12, [](const gltest::rgb &c) {
                           return c.r > 150 && c.g > 150 && c.b > 150;
                       }) > 15;
            },
            60))
            << "the pilot is not listed: " << game_->report();
        game_->key("Return");
        ASSERT_TRUE(reach_main_hall(60)) << "not the main hall: " << game_->report();
        quit_from_main_hall();
    }
}

}  // namespace
