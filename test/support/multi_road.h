// The road of a netgame between real instances of the built game (the
// multiplayer rig), shared by the tests that take windowed players from the
// create game screen through the syncs, the briefing, team select and the
// weapon loadout into flight.
#ifndef TEST_SUPPORT_MULTI_ROAD_H
#define TEST_SUPPORT_MULTI_ROAD_H

#include "support/multi_rig.h"
#include "support/screen_driver.h"
#include "support/test_paths.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace multiroad {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using multirig::click_at;
using multirig::press;
using multirig::wait_display;

// The line a standalone server writes once its socket layer and netgame
// are up.
const char *const STARTED_LINE = "multi_level_init()";
const int START_TIMEOUT_S = 60;
// What the screens take to come up on a loaded machine (software
// rendering, several instances side by side), and a mission's load.
const int SCREEN_TIMEOUT_S = 90;
const int JOIN_TIMEOUT_S = 60;
const int SYNC_TIMEOUT_S = 120;

// Places of the 1024x768 interface (window pixels): the start game screen's
// Accept button, the create game screen's player list, its team "1" button,
// its Campaigns button and its Commit, the team select screen's Lock button and callsign boxes.
const int START_ACCEPT_X = 921 + 20, START_ACCEPT_Y = 692 + 20;
const int CREATE_PLAYERS_X = 741, CREATE_PLAYERS_Y = 262;
const int CREATE_TEAM_0_X = 756 + 22, CREATE_TEAM_0_Y = 564 + 21;
const int CREATE_CAMPAIGNS_X = 166 + 32, CREATE_CAMPAIGNS_Y = 554 + 21;
const int CREATE_COMMIT_X = 914 + 40, CREATE_COMMIT_Y = 681 + 37;
const int LOCK_X = 966 + 16, LOCK_Y = 599 + 16;
const int ROW_HEIGHT = 10;
// The tab buttons of the mission screens (briefing, ship selection, weapon
// loadout) and the colour of the pressed one.
enum { TAB_BRIEFING, TAB_SHIPS, TAB_WEAPONS };
const int TAB_X = 12, TAB_Y[3] = {5, 31, 56}, TAB_W = 38, TAB_H = 22;
const gltest::rgb TAB_PRESSED = {206, 49, 49};
struct box {
    int x, y;
};
const box CALLSIGN_BOXES[4] = {{187, 517}, {126, 592}, {248, 592}, {187, 667}};
const int CALLSIGN_W = 69;

// The game info flags of a game in flight and of a campaign.
const int INFO_IN_MISSION = 0x80;
const int INFO_CAMPAIGN = 0x400;

// The server's sync steps in their order, as its log names them: the
// pre-briefing sync with the mission load, the post-briefing sync with the
// block, the weapon slots and the player settings, then the launch.
const std::vector<std::string> SERVER_STEPS = {
    "Server performing pre-briefing data sync",
    "Sending LOAD_MISSION_NOW",
    "Performing post-briefing data sync",
    "Sending POST_SYNC_DATA",
    "Sending WSS_SLOTS_DATA",
    "Sending PLAYER_SETTINGS",
    "Entering mission mp-convoy",
    "Sending JUMP_INTO_GAME",
};
// A client's: its own post-briefing sync, then the mission start.
const std::vector<std::string> CLIENT_STEPS = {
    "Performing post-briefing data sync",
    "Client received mission start from server - entering mission",
};

class RealWindowMultiRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string skip = screentest::skip_reason();
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
    }

    // Polls until the predicate holds for the instance's output.
    bool wait_output(multirig::Instance &instance, const std::function<bool(const std::string &)> &pred,
                     int timeout_s)
    {
        const auto end = Clock::now() + std::chrono::seconds(timeout_s);
        while (Clock::now() < end && instance.running()) {
            if (pred(instance.output())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    void TearDown() override
    {
        if (!HasFailure()) {
            return;
        }
        for (const auto &instance : rig_.instances()) {
            if (instance->screen() && instance->running()) {
                const gltest::tga_image shot = instance->screen()->display_shot();
                if (shot.ok) {
                    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
                    gltest::write_ppm(shot, std::string(TEST_BINARY_DIR) + "/" + info->test_suite_name() + "." +
                                                info->name() + "." + std::to_string(instance->host()) + ".ppm");
                }
            }
        }
    }

    multirig::Instance &start_server(multirig::InstanceOptions options = {})
    {
        multirig::Instance &server = rig_.start_standalone(options);
        EXPECT_TRUE(rig_.wait_for_log(server, STARTED_LINE, START_TIMEOUT_S));
        return server;
    }

    multirig::Instance &start_player(const std::string &callsign, multirig::InstanceOptions options = {})
    {
        options.windowed = true;
        multirig::add_multi_pilot(&options, callsign, pilot_json_);
        multirig::Instance &player = rig_.start(options);
        EXPECT_TRUE(player.screen() && player.screen()->started()) << rig_.report();
        return player;
    }

    bool screen_up(multirig::Instance &instance, const std::string &screen, int timeout_s = SCREEN_TIMEOUT_S)
    {
        const bool up = multirig::wait_screen(instance, screen, timeout_s);
        EXPECT_TRUE(up) << instance.endpoint() << " shows no " << screen << "\n" << rig_.report();
        return up;
    }

    // A host started with "-startgame" on its create game screen with the
    // mission picked.
    multirig::Instance &start_host(const std::string &mission, multirig::InstanceOptions options = {})
    {
        options.args.insert(options.args.begin(), {"-startgame", "-gamename", "Rig Road"});
        multirig::Instance &host = start_player("Hana", options);
        if (!HasFailure() && screen_up(host, "MultiCreate")) {
            EXPECT_TRUE(multirig::select_on_create_screen(host, host, peer(), mission)) << rig_.report();
        }
        return host;
    }

    // A player that joins the game at the address from its join screen
    // (its "tcp.cfg") and waits on the client setup screen.
    multirig::Instance &join_from_join_screen(const std::string &callsign, multirig::Instance &server,
                                              multirig::InstanceOptions options = {})
    {
        return join_at(callsign, server, server.endpoint(), options);
    }

    // The same with the address ("address:port") the player's join screen
    // asks: another one than the server's own when something (a relay)
    // stands between them.
    multirig::Instance &join_at(const std::string &callsign, multirig::Instance &server, const std::string &address,
                                multirig::InstanceOptions options = {})
    {
        options.files["data/tcp.cfg"] = address + "\n";
        multirig::Instance &player = start_player(callsign, options);
        if (HasFailure()) {
            return player;
        }
        EXPECT_TRUE(multirig::walk_to_join_screen(player, SCREEN_TIMEOUT_S * 2)) << rig_.report();
        EXPECT_TRUE(multirig::join_listed_game(player, JOIN_TIMEOUT_S)) << "no game listed\n" << rig_.report();
        EXPECT_TRUE(rig_.wait_for_log(server, "Server accepted " + callsign + " as new client", JOIN_TIMEOUT_S));
        screen_up(player, "MultiJoinWait");
        return player;
    }

    // The tab of the mission screens a shot shows (TAB_BRIEFING, TAB_SHIPS
    // for the team select screen of a netgame, TAB_WEAPONS), by the tab
    // button drawn pressed at the top left; -1 for another screen.
    static int mission_tab(const gltest::tga_image &shot)
    {
        for (int tab = 0; tab < 3; tab++) {
            if (shot.ok && screentest::Driver::share_near(shot, TAB_X + 4, TAB_Y[tab] + 4, TAB_W - 8, TAB_H - 8,
                                                          TAB_PRESSED, 24) > 0.8) {
                return tab;
            }
        }
        return -1;
    }

    // From the briefing: Tab goes on to the next tab, round the three.
    bool tab_to(multirig::Instance &player, int tab)
    {
        const auto end = Clock::now() + std::chrono::seconds(SCREEN_TIMEOUT_S);
        const auto on_tab = [tab](const gltest::tga_image &s) {
            return mission_tab(s) == tab && !multirig::popup_up(s);
        };
        while (Clock::now() < end && player.running()) {
            if (wait_display(player, on_tab, 5)) {
                return true;
            }
            press(player, "Tab");
        }
        ADD_FAILURE() << player.endpoint() << " did not reach the tab " << tab << "\n" << rig_.report();
        return false;
    }

    // The host launches from the post-briefing sync (Ctrl+Enter, the Launch
    // button's hotkey, once the button exists: a second press is ignored)
    // until the server names the mission it enters.
    // The count: the launch of the game's first mission or of a later one.
    bool launch(multirig::Instance &host, multirig::Instance &server, int count = 1)
    {
        const auto end = Clock::now() + std::chrono::seconds(SYNC_TIMEOUT_S);
        while (Clock::now() < end && host.running() && server.running()) {
            if (server.wait_for_log("Entering mission", 3, count)) {
                return true;
            }
            press(host, "ctrl+Return");
        }
        ADD_FAILURE() << "no launch\n" << rig_.report();
        return false;
    }

    // The host commits on the create game screen: every machine goes
    // through the pre-briefing sync into the briefing; the host takes the
    // team select screen, locks and goes on to the weapon loadout, and so
    // do the clients; the host commits there into the post-briefing sync
    // and launches; everybody enters the mission and the server's game is
    // in flight.
    void fly_the_road(multirig::Instance &host, multirig::Instance &server,
                      const std::vector<multirig::Instance *> &clients)
    {
        click_at(host, CREATE_COMMIT_X, CREATE_COMMIT_Y);
        ASSERT_TRUE(rig_.wait_for_log(server, SERVER_STEPS[0], SYNC_TIMEOUT_S));
        fly_from_briefing(host, server, clients, 1);
    }

    // From the pre-briefing sync of the game's nth mission (1 the first; a
    // campaign's next mission or a replay comes back here) into its flight.
    void fly_from_briefing(multirig::Instance &host, multirig::Instance &server,
                           const std::vector<multirig::Instance *> &clients, int mission)
    {
        ASSERT_TRUE(rig_.wait_for_log(server, "Sending LOAD_MISSION_NOW", SYNC_TIMEOUT_S, mission));

        ASSERT_TRUE(tab_to(host, TAB_SHIPS));
        click_at(host, LOCK_X, LOCK_Y);
        for (multirig::Instance *client : clients) {
            ASSERT_TRUE(tab_to(*client, TAB_SHIPS));
        }
        ASSERT_TRUE(tab_to(host, TAB_WEAPONS));
        for (multirig::Instance *client : clients) {
            ASSERT_TRUE(tab_to(*client, TAB_WEAPONS));
        }
        press(host, "ctrl+Return");
        ASSERT_TRUE(screen_up(host, "MultiSynch"));
        ASSERT_TRUE(rig_.wait_for_log(server, "Sending PLAYER_SETTINGS", SYNC_TIMEOUT_S, mission));
        ASSERT_TRUE(launch(host, server, mission));

        for (multirig::Instance *client : clients) {
            EXPECT_TRUE(rig_.wait_for_log(*client, CLIENT_STEPS.back(), SYNC_TIMEOUT_S, mission));
        }
        // The server enters the game only once every client reports "In
        // Mission": its game answers as one in flight.
        std::string info;
        EXPECT_TRUE(multirig::wait_info(
            peer(), server, [](const std::string &r) { return (multirig::info_flags(r) & INFO_IN_MISSION) != 0; },
            SYNC_TIMEOUT_S, &info))
            << multirig::info_flags(info) << "\n"
            << rig_.report();

        std::vector<std::string> steps = SERVER_STEPS;
        for (std::string &step : steps) {
            if (step == "Entering mission mp-convoy") {
                step = "Entering mission " + road_mission_;
            }
        }
        EXPECT_EQ(multirig::log_order(server.multi_log(), steps), "") << server.multi_log();
        for (multirig::Instance *client : clients) {
            EXPECT_EQ(multirig::log_order(client->multi_log(), CLIENT_STEPS), "") << client->multi_log();
        }
        // Flight shows none of the sync screen.
        for (multirig::Instance *player : clients) {
            EXPECT_TRUE(wait_display(
                *player, [](const gltest::tga_image &s) { return s.ok && !multirig::shows(s, "MultiSynch"); },
                SCREEN_TIMEOUT_S))
                << rig_.report();
        }
        EXPECT_TRUE(server.running()) << rig_.report();
    }

    // A loopback address of its own for the raw peer's game queries.
    int peer()
    {
        if (peer_ < 0) {
            peer_ = rig_.take_host();
        }
        return peer_;
    }

    multirig::Rig rig_;
    int peer_ = -1;
    // What the players' pilot files hold beyond the generator's defaults.
    std::string pilot_json_ = "{}";
    // The mission the road enters (its server names it on entering).
    std::string road_mission_ = "mp-convoy";
};

}  // namespace multiroad

#endif
