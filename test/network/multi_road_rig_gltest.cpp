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

#include "support/multi_road.h"

namespace {

using namespace multiroad;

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
