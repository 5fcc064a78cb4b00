// The road of a netgame between real instances of the built game, each with
// its own home, port and loopback address (the multiplayer rig): from the
// create game screen through the mission sync, the briefing, team select and
// the weapon loadout, the post-briefing sync and the launch countdown into
// flight; team select of our team-vs-team mission with the host placing a
// client; and a mission file of a standalone server's own that a client
// lacks, sent to it during the sync (or refused by a read-only copy).
// Screens are recognised in the window by their background pictures; the
// server's progress by its "multi.log" and by the game info it answers.

#include "support/multi_rig.h"
#include "support/screen_driver.h"
#include "support/test_util.h"

#include "cfile/cfile.h"
#include "mission/missionparse.h"
#include "network/multi_xfer.h"
#include "scripting/lua.h"
#include "scripting/scripting.h"
#include "support/test_paths.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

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
        multirig::add_multi_pilot(&options, callsign);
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
    multirig::Instance &start_host(const std::string &mission)
    {
        multirig::InstanceOptions options;
        options.args = {"-startgame", "-gamename", "Rig Road"};
        multirig::Instance &host = start_player("Hana", options);
        if (!HasFailure() && screen_up(host, "MultiCreate")) {
            EXPECT_TRUE(multirig::select_on_create_screen(host, host, peer(), mission)) << rig_.report();
        }
        return host;
    }

    // A player that joins the game at the address from its join screen
    // (its "tcp.cfg") and waits on the client setup screen.
    multirig::Instance &join_from_join_screen(const std::string &callsign, multirig::Instance &server)
    {
        multirig::InstanceOptions options;
        options.files["data/tcp.cfg"] = server.endpoint() + "\n";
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
    bool launch(multirig::Instance &host, multirig::Instance &server)
    {
        const auto end = Clock::now() + std::chrono::seconds(SYNC_TIMEOUT_S);
        while (Clock::now() < end && host.running() && server.running()) {
            if (server.wait_for_log("Entering mission", 3)) {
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
        ASSERT_TRUE(rig_.wait_for_log(server, "Sending LOAD_MISSION_NOW", SYNC_TIMEOUT_S));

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
        ASSERT_TRUE(rig_.wait_for_log(server, "Sending PLAYER_SETTINGS", SYNC_TIMEOUT_S));
        ASSERT_TRUE(launch(host, server));

        for (multirig::Instance *client : clients) {
            EXPECT_TRUE(rig_.wait_for_log(*client, CLIENT_STEPS.back(), SYNC_TIMEOUT_S));
        }
        // The server enters the game only once every client reports "In
        // Mission": its game answers as one in flight.
        std::string info;
        EXPECT_TRUE(multirig::wait_info(
            peer(), server, [](const std::string &r) { return (multirig::info_flags(r) & INFO_IN_MISSION) != 0; },
            SYNC_TIMEOUT_S, &info))
            << multirig::info_flags(info) << "\n"
            << rig_.report();

        EXPECT_EQ(multirig::log_order(server.multi_log(), SERVER_STEPS), "") << server.multi_log();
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
};

// Our cooperative mission between a "-startgame" host and a client that
// joined from its join screen: both logs show the sync steps in order and
// both machines reach flight.
TEST_F(RealWindowMultiRoad, AHostAndAClientFlyOurCooperativeMissionFromTheCreateScreen)
{
    multirig::Instance &host = start_host("mp-convoy");
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host);
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    gltest::write_ppm(client.screen()->display_shot(), std::string(TEST_BINARY_DIR) + "/multi_road_in_flight.ppm");
}

// The same with three instances: a headless standalone server, its first
// player (who hosts the game from the server's lists) and a second client.
TEST_F(RealWindowMultiRoad, AStandaloneServerTakesItsHostAndAClientIntoOurCooperativeMission)
{
    multirig::Instance &server = start_server();
    ASSERT_FALSE(HasFailure());
    multirig::InstanceOptions host_options;
    host_options.args = {"-connect", server.endpoint()};
    multirig::Instance &host = start_player("Hana", host_options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Hana", JOIN_TIMEOUT_S));
    ASSERT_TRUE(screen_up(host, "MultiStartGame"));
    click_at(host, START_ACCEPT_X, START_ACCEPT_Y);
    ASSERT_TRUE(screen_up(host, "MultiCreate"));
    ASSERT_TRUE(multirig::select_on_create_screen(host, server, peer(), "mp-convoy")) << rig_.report();
    multirig::Instance &client = join_from_join_screen("Ann", server);
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, server, {&host, &client});
}

// Our two-mission campaign: the host picks it from the create game
// screen's campaign list and both machines fly into its first mission, in
// a game that answers as a campaign.
TEST_F(RealWindowMultiRoad, AHostAndAClientStartOurCampaignInItsFirstMission)
{
    multirig::InstanceOptions options;
    options.args = {"-startgame", "-gamename", "Rig Campaign"};
    multirig::Instance &host = start_player("Hana", options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen_up(host, "MultiCreate"));
    click_at(host, CREATE_CAMPAIGNS_X, CREATE_CAMPAIGNS_Y);
    // The campaign's name is the game's title.
    ASSERT_TRUE(multirig::select_on_create_screen(host, host, peer(), "Convoy Duty")) << rig_.report();
    multirig::Instance &client = join_from_join_screen("Ann", host);
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    EXPECT_NE(host.count_in_log("Starting campaign mp-convoy"), 0) << host.multi_log();
    EXPECT_NE(multirig::info_flags(multirig::game_info(peer(), host)) & INFO_CAMPAIGN, 0) << rig_.report();
}

// Team select of our team-vs-team mission with three players: the
// newcomers are balanced onto the second team, and the host takes the
// second player (the create game screen's second row) onto its own, so that
// each team has its captain. In team select the host moves that client's
// callsign to another slot of its wing: the host's screen and that client's
// show it (the other team's player sees its own team), the host locks and
// both reach the weapon loadout.
TEST_F(RealWindowMultiRoad, TheHostMovesAClientToAnotherSlotOfOurTeamMissionAndLocks)
{
    multirig::Instance &host = start_host("mp-border");
    ASSERT_FALSE(HasFailure());
    multirig::Instance &ann = join_from_join_screen("Ann", host);
    ASSERT_FALSE(HasFailure());
    multirig::Instance &bob = join_from_join_screen("Bob", host);
    ASSERT_FALSE(HasFailure());
    click_at(host, CREATE_PLAYERS_X + 20, CREATE_PLAYERS_Y + ROW_HEIGHT + ROW_HEIGHT / 2);
    click_at(host, CREATE_TEAM_0_X, CREATE_TEAM_0_Y);
    click_at(host, CREATE_COMMIT_X, CREATE_COMMIT_Y);
    ASSERT_TRUE(rig_.wait_for_log(host, SERVER_STEPS[0], SYNC_TIMEOUT_S));
    ASSERT_TRUE(tab_to(host, TAB_SHIPS));
    ASSERT_TRUE(tab_to(ann, TAB_SHIPS));
    ASSERT_TRUE(tab_to(bob, TAB_SHIPS));

    // The host flies slot 0 and its team mate slot 1: the mate's callsign
    // goes to slot 2.
    const box from = CALLSIGN_BOXES[1], to = CALLSIGN_BOXES[2];
    std::vector<gltest::tga_image> before;
    for (multirig::Instance *player : {&host, &ann, &bob}) {
        player->focus();
        before.push_back(player->screen()->display_shot());
    }
    const auto moved = [&](const gltest::tga_image &old) -> std::function<bool(const gltest::tga_image &)> {
        return [&old, from, to](const gltest::tga_image &s) {
            return multirig::shows(s, "TeamSelect") &&
                   screentest::Driver::changed_pixels(old, s, from.x, from.y, CALLSIGN_W, ROW_HEIGHT) > 10 &&
                   screentest::Driver::changed_pixels(old, s, to.x, to.y, CALLSIGN_W, ROW_HEIGHT) > 10;
        };
    };
    // The drag: pressed on the callsign, moved away and on to the other box
    // in small steps, each held for two pictures (a loaded machine draws
    // slowly, and the screen must see the press before the move). A drag
    // the screen missed is made again, up to three times.
    const int steps[][2] = {{from.x + CALLSIGN_W / 2, from.y + 5},
                            {from.x + CALLSIGN_W / 2 + 8, from.y + 10},
                            {from.x + CALLSIGN_W / 2 + 20, from.y + 20},
                            {(from.x + to.x) / 2 + CALLSIGN_W / 2, to.y + 15},
                            {to.x + CALLSIGN_W / 2, to.y + 5}};
    gltest::tga_image host_after;
    bool host_moved = false;
    for (int attempt = 0; attempt < 3 && !host_moved; attempt++) {
        host.focus();
        for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); i++) {
            host.screen()->move(steps[i][0], steps[i][1]);
            host.screen()->display_shot();
            host.screen()->display_shot();
            if (i == 0) {
                host.screen()->mouse_down();
                host.screen()->display_shot();
                host.screen()->display_shot();
            }
        }
        host.screen()->mouse_up();
        // The pointer leaves the boxes (a callsign under it is drawn white).
        host.screen()->move(600, 300);
        host_moved = wait_display(host, moved(before[0]), 15, &host_after);
    }
    ASSERT_TRUE(host_moved) << "the host's screen shows no move\n" << rig_.report();
    // Both clients' screens change there (the other team's player sees
    // its own team's slots); the host's team mate is the one whose slots
    // look like the host's.
    const auto slots_unlike_host = [&](const gltest::tga_image &shot) {
        int n = 0;
        for (const box &b : CALLSIGN_BOXES) {
            n += screentest::Driver::changed_pixels(host_after, shot, b.x, b.y, CALLSIGN_W, ROW_HEIGHT);
        }
        return n;
    };
    gltest::tga_image ann_after, bob_after;
    const bool ann_moved = wait_display(ann, moved(before[1]), 30, &ann_after);
    const bool bob_moved = wait_display(bob, moved(before[2]), 30, &bob_after);
    const int ann_unlike = slots_unlike_host(ann_after), bob_unlike = slots_unlike_host(bob_after);
    const bool bob_is_mate = bob_unlike < ann_unlike;
    EXPECT_TRUE(bob_is_mate ? bob_moved : ann_moved) << "the team mate's screen shows no move\n" << rig_.report();
    EXPECT_LT(std::min(ann_unlike, bob_unlike) * 4, std::max(ann_unlike, bob_unlike))
        << "one client's slots look like the host's: " << ann_unlike << " and " << bob_unlike << " pixels differ";
    multirig::Instance &mate = bob_is_mate ? bob : ann;

    click_at(host, LOCK_X, LOCK_Y);
    EXPECT_TRUE(tab_to(host, TAB_WEAPONS));
    EXPECT_TRUE(tab_to(mate, TAB_WEAPONS));
    EXPECT_TRUE(host.running()) << rig_.report();
}

// ---------------------------------------------------------------- files

// A mission of the standalone server's own ("rig-relay.cv2", our
// cooperative mission under another name with a line of script in its
// events) that its host lacks.
class RealWindowMultiRoadFiles : public RealWindowMultiRoad {
protected:
    static std::string relay_mission()
    {
        std::string text = testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/missions/mp-convoy.cv2");
        const std::string name = "$Name: ";
        const size_t at = text.find(name);
        if (at != std::string::npos) {
            text.replace(at, text.find('\n', at) - at, "$Name: Relay Watch");
        }
        return text;
    }

    // The server with the mission, its host connected and on the create
    // game screen with the mission picked from the server's lists.
    multirig::Instance &host_relay(multirig::InstanceOptions host_options, multirig::Instance **server_out)
    {
        multirig::InstanceOptions server_options;
        server_options.files["data/missions/rig-relay.cv2"] = relay_mission();
        multirig::Instance &server = start_server(server_options);
        *server_out = &server;
        host_options.args = {"-connect", server.endpoint()};
        multirig::Instance &host = start_player("Hana", host_options);
        if (HasFailure()) {
            return host;
        }
        EXPECT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Hana", JOIN_TIMEOUT_S));
        if (screen_up(host, "MultiStartGame")) {
            click_at(host, START_ACCEPT_X, START_ACCEPT_Y);
        }
        if (screen_up(host, "MultiCreate")) {
            EXPECT_TRUE(multirig::select_on_create_screen(host, server, peer(), "rig-relay")) << rig_.report();
        }
        return host;
    }
};

// The server sends the mission in the pre-briefing sync: the client's copy
// equals the server's, its list of received files names it, and its Script
// host runs no text of that mission.
TEST_F(RealWindowMultiRoadFiles, AMissionTheClientLacksArrivesThroughTheSync)
{
    multirig::Instance *server = nullptr;
    multirig::Instance &host = host_relay({}, &server);
    ASSERT_FALSE(HasFailure());
    const std::string copy = host.user_folder() + "/data/missions/rig-relay.cv2";
    ASSERT_FALSE(fs::exists(copy));

    click_at(host, CREATE_COMMIT_X, CREATE_COMMIT_Y);
    ASSERT_TRUE(rig_.wait_for_log(*server, "Server performing pre-briefing data sync", SYNC_TIMEOUT_S));
    // The copy appears whole: the transfer writes a temporary file and
    // renames it at its verified end.
    const auto end = Clock::now() + std::chrono::seconds(SYNC_TIMEOUT_S);
    const std::string list = host.user_folder() + "/data/received_missions.txt";
    while ((!fs::exists(copy) || testutil::read_file(list).find("rig-relay") == std::string::npos) &&
           Clock::now() < end && host.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(copy)) << rig_.report();
    EXPECT_EQ(testutil::read_file(copy), relay_mission());
    EXPECT_TRUE(host.running()) << rig_.report();
    EXPECT_EQ(server->count_in_log("Kicking player"), 0) << rig_.report();

    // The list the instance wrote in its user folder, read by the file
    // layer and the Script host of a child of this process under its home:
    // text of the received mission runs no more, text of a bundled one does.
    const std::string root = screentest::bundled_root();
    const std::string home = host.home();
    const testutil::ChildResult r = testutil::run_in_child([&] {
        setenv("HOME", home.c_str(), 1);
        if (cfile_init((root + "/cv2.exe").c_str()) != 0 || lua_init_state(&Script_host) != 1) {
            printf("no file layer or no Lua\n");
            return;
        }
        printf("listed %d %d\n", multi_xfer_is_received_file("rig-relay.cv2"),
               multi_xfer_is_received_file("mp-convoy.cv2"));
        for (const char *mission : {"rig-relay", "mp-convoy"}) {
            SAFE_STRCPY(Mission_filename, mission);
            int result = 0;
            const bool ran = script_eval_string(&Script_host, "1 + 1", "|i", &result, "rig");
            printf("%s %s %d\n", mission, ran ? "ran" : "refused", result);
        }
    });
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("listed 1 0\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("rig-relay refused 0\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("mp-convoy ran 2\n"), std::string::npos) << r.out << r.err;
}

// An outdated copy that may not be written: the client refuses the file,
// tells its player and leaves the game.
TEST_F(RealWindowMultiRoadFiles, AReadOnlyOutdatedCopyMakesTheClientLeaveWithThePopup)
{
    multirig::InstanceOptions host_options;
    const std::string outdated = "; an older Relay Watch\n" + relay_mission();
    host_options.files["data/missions/rig-relay.cv2"] = outdated;
    multirig::Instance *server = nullptr;
    multirig::Instance &host = host_relay(host_options, &server);
    ASSERT_FALSE(HasFailure());
    const std::string copy = host.user_folder() + "/data/missions/rig-relay.cv2";
    fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    click_at(host, CREATE_COMMIT_X, CREATE_COMMIT_Y);
    ASSERT_TRUE(wait_display(host, multirig::popup_up, SYNC_TIMEOUT_S)) << rig_.report();
    gltest::write_ppm(host.screen()->display_shot(), std::string(TEST_BINARY_DIR) + "/multi_road_read_only.ppm");
    press(host, "Return");
    EXPECT_TRUE(rig_.wait_for_log(*server, "Deleting player Hana", 60));
    EXPECT_EQ(testutil::read_file(copy), outdated);
    EXPECT_EQ(server->count_in_log("Sending LOAD_MISSION_NOW"), 0) << rig_.report();
    EXPECT_TRUE(server->running()) << rig_.report();
}

}  // namespace
