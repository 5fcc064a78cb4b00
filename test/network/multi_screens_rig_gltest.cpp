// The multiplayer screens between real instances of the built game: headless
// standalone servers and windowed players under the test display, started by
// the multiplayer rig on loopback addresses of their own. A player joins
// with "-connect", through a "tcp.cfg" server list, through a local
// broadcast between two network namespaces, and through the tracker's server
// list; refusals show their popup once; a host started with "-startgame"
// meets a client on its create game screen and kicks it, and the first
// player of a standalone server hosts a game on it from the server's lists.
// Each screen is recognised in the window by its own background picture,
// popups by the popup panel of our art.

#include "support/multi_rig.h"
#include "support/screen_driver.h"
#include "support/test_util.h"
#include "support/tracker_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The line a standalone server writes once its socket layer and netgame
// are up.
const char *const STARTED_LINE = "multi_level_init()";
const int START_TIMEOUT_S = 60;
// What the screens take to come up on a loaded machine (software
// rendering, several instances side by side).
const int SCREEN_TIMEOUT_S = 90;
// The join request's answer and the reliable connection after it.
const int JOIN_TIMEOUT_S = 60;

// The rejection texts of the join answer.
const char *const REJECTED_PASSWORD = "You have been rejected because this is a password protected game";
const char *const REJECTED_FULL = "You have been rejected because the game is full";

// Places of the 1024x768 interface (window pixels): the join screen's Join
// button and its list's first row, the create game screen's mission and
// player lists and its Kick button, the start game screen's Accept button.
const int CREATE_PLAYERS_X = 741, CREATE_PLAYERS_Y = 262, CREATE_PLAYERS_W = 144;
const int KICK_BUTTON_X = 862 + 12, KICK_BUTTON_Y = 554 + 12;
const int START_ACCEPT_X = 921 + 20, START_ACCEPT_Y = 692 + 20;
const int ROW_HEIGHT = 10;

// The rig's window and query helpers.
using multirig::click_at;
using multirig::drawn_over;
using multirig::names_mission;
using multirig::popup_up;
using multirig::press;
using multirig::shows;
using multirig::wait_display;
using multirig::wait_screen;

bool walk_to_join_screen(multirig::Instance &instance, const std::function<void()> &between = {})
{
    return multirig::walk_to_join_screen(instance, SCREEN_TIMEOUT_S * 2, between);
}

using multirig::game_info;
using multirig::info_players;
using multirig::wait_info;

// ---------------------------------------------------------------- fixture

class RealWindowMultiScreens : public ::testing::Test {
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
        if (HasFailure()) {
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
    }

    multirig::Instance &start_server(multirig::InstanceOptions options = {})
    {
        multirig::Instance &server = rig_.start_standalone(options);
        EXPECT_TRUE(rig_.wait_for_log(server, STARTED_LINE, START_TIMEOUT_S));
        return server;
    }

    // A windowed player with a multiplayer pilot of that callsign.
    multirig::Instance &start_player(const std::string &callsign, multirig::InstanceOptions options = {})
    {
        options.windowed = true;
        multirig::add_multi_pilot(&options, callsign);
        multirig::Instance &player = rig_.start(options);
        EXPECT_TRUE(player.screen() && player.screen()->started()) << rig_.report();
        return player;
    }

    // The server list file of a player's data folder.
    static void list_servers(multirig::InstanceOptions *options, const std::vector<std::string> &lines)
    {
        std::string text;
        for (const std::string &line : lines) {
            text += line + "\n";
        }
        options->files["data/tcp.cfg"] = text;
    }

    // Joins the game the join screen selected first (the only one listed)
    // by its Join button, once it is listed: the first row's status column
    // shows a state word.
    bool join_listed_game(multirig::Instance &player)
    {
        const bool joined = multirig::join_listed_game(player, JOIN_TIMEOUT_S);
        EXPECT_TRUE(joined) << "no game listed\n" << rig_.report();
        return joined;
    }

    // A rejection popup that shows once: its text on the output once, the
    // panel in the window; Enter closes it and no second one follows while
    // the join screen stays.
    void expect_rejection_once(multirig::Instance &player, const std::string &text)
    {
        ASSERT_TRUE(player.screen()->wait_for_output(text, JOIN_TIMEOUT_S)) << rig_.report();
        EXPECT_TRUE(wait_display(player, popup_up, 20)) << rig_.report();
        press(player, "Return");
        EXPECT_TRUE(wait_screen(player, "MultiJoin", 30)) << rig_.report();
        // Later join answers and list refreshes bring no second popup.
        EXPECT_FALSE(player.screen()->wait_for_output_count(text, 2, 10)) << player.output();
        EXPECT_EQ(player.screen()->count_in_output(text), 1) << player.output();
    }

    // The game's first player on its create game screen: the row of the
    // mission list that selects the mission (the selection goes out in the
    // game info replies of the server, the instance that serves the game).
    bool select_mission(multirig::Instance &host, multirig::Instance &server, const std::string &mission, int peer)
    {
        return multirig::select_on_create_screen(host, server, peer, mission);
    }

    // The rows of the create game screen's player list that show a name.
    static int player_rows(const gltest::tga_image &shot)
    {
        int rows = 0;
        for (int row = 0; row < 18; row++) {
            if (drawn_over(shot, "MultiCreate", CREATE_PLAYERS_X, CREATE_PLAYERS_Y + row * ROW_HEIGHT,
                           CREATE_PLAYERS_W, ROW_HEIGHT) > 20) {
                rows = row + 1;
            }
        }
        return rows;
    }

    // The host's player list once it shows the screen: its rows.
    int host_rows(multirig::Instance &host)
    {
        gltest::tga_image shot;
        wait_display(
            host, [](const gltest::tga_image &s) { return shows(s, "MultiCreate") && !popup_up(s); }, 30, &shot);
        return player_rows(shot);
    }

    bool wait_host_rows(multirig::Instance &host, int rows)
    {
        return wait_display(
            host,
            [&](const gltest::tga_image &s) { return shows(s, "MultiCreate") && player_rows(s) == rows; }, 30);
    }

    // The host kicks the player on the last row of its player list (the
    // newest): the kicked player shows the kick popup over the join screen
    // and its row leaves the host's list.
    void kick_last_player(multirig::Instance &host, int rows, multirig::Instance &kicked,
                          const std::string &kicked_callsign, multirig::Instance &server)
    {
        click_at(host, CREATE_PLAYERS_X + 20, CREATE_PLAYERS_Y + (rows - 1) * ROW_HEIGHT + ROW_HEIGHT / 2);
        click_at(host, KICK_BUTTON_X, KICK_BUTTON_Y);
        EXPECT_TRUE(rig_.wait_for_log(server, "Kicking player " + kicked_callsign, 30));
        EXPECT_TRUE(wait_display(kicked, popup_up, 60)) << "no kick popup\n" << rig_.report();
        press(kicked, "Return");
        EXPECT_TRUE(wait_screen(kicked, "MultiJoin", 30)) << rig_.report();
        EXPECT_TRUE(wait_host_rows(host, rows - 1)) << rig_.report();
    }

    multirig::Rig rig_;
};

// ---------------------------------------------------------------- joining

// "-connect" to a standalone server's address and port: the join screen's
// "Joining netgame" wait finds the game, the request is accepted and the
// reliable connection comes up; the server's log shows the handshake in
// its order (the request accepted, then the reliable connection). The
// server's first player becomes its host and goes on to name the game.
TEST_F(RealWindowMultiScreens, ConnectJoinsAStandaloneServerAsItsHost)
{
    multirig::Instance &server = start_server();
    ASSERT_FALSE(HasFailure());
    multirig::InstanceOptions options;
    options.args = {"-connect", server.endpoint()};
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(rig_.wait_for_log(server, "Server accepted Ann as new client", JOIN_TIMEOUT_S));
    ASSERT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Ann", JOIN_TIMEOUT_S));
    const std::string log = server.multi_log();
    EXPECT_LT(log.find("Server accepted Ann as new client"), log.find("Accepted TCP connection from Ann")) << log;

    // The client's side: its reliable connection made and acknowledged,
    // then the netgame it hosts on the server.
    const char *const client_steps[] = {"Succesfully connected to server in nw_ConnectToServer().",
                                        "Got ACK for IAMHERE!", "Starting netgame as Host on Standalone server"};
    ASSERT_TRUE(rig_.wait_for_log(player, client_steps[2], JOIN_TIMEOUT_S));
    const std::string client_log = player.multi_log();
    for (int step = 1; step < 3; step++) {
        EXPECT_LT(client_log.find(client_steps[step - 1]), client_log.find(client_steps[step])) << client_log;
    }
    EXPECT_EQ(player.count_in_log("No reliable connection to the server after the join was accepted"), 0)
        << rig_.report();

    // The server's first player hosts it: it names the game next.
    EXPECT_TRUE(wait_screen(player, "MultiStartGame", SCREEN_TIMEOUT_S)) << rig_.report();
    EXPECT_TRUE(server.running()) << rig_.report();
    EXPECT_TRUE(player.running()) << rig_.report();
}

// The client setup screen proper: a second player "-connect"s to a
// standalone server that already has its host and waits there.
TEST_F(RealWindowMultiScreens, ASecondConnectingPlayerWaitsOnTheClientSetupScreen)
{
    multirig::Instance &server = start_server();
    ASSERT_FALSE(HasFailure());
    multirig::InstanceOptions host_options;
    host_options.args = {"-connect", server.endpoint()};
    multirig::Instance &host = start_player("Hana", host_options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Hana", JOIN_TIMEOUT_S));
    // The host names the game (Accept) and goes on to the create
    // game screen, where the server takes players.
    ASSERT_TRUE(wait_screen(host, "MultiStartGame", SCREEN_TIMEOUT_S)) << rig_.report();
    click_at(host, START_ACCEPT_X, START_ACCEPT_Y);
    ASSERT_TRUE(wait_screen(host, "MultiCreate", SCREEN_TIMEOUT_S)) << rig_.report();
    // The server answers queries once its game has a mission.
    ASSERT_TRUE(select_mission(host, server, "mp-convoy", rig_.take_host())) << rig_.report();

    multirig::InstanceOptions options;
    options.args = {"-connect", server.endpoint()};
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(rig_.wait_for_log(server, "Server accepted Ann as new client", JOIN_TIMEOUT_S));
    ASSERT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Ann", JOIN_TIMEOUT_S));
    const std::string log = server.multi_log();
    EXPECT_LT(log.find("Server accepted Ann as new client"), log.find("Accepted TCP connection from Ann")) << log;
    EXPECT_TRUE(wait_screen(player, "MultiJoinWait", SCREEN_TIMEOUT_S)) << rig_.report();
    const gltest::tga_image shot = player.screen()->display_shot();
    gltest::write_ppm(shot, std::string(TEST_BINARY_DIR) + "/multi_client_setup_screen.ppm");
    EXPECT_TRUE(player.running()) << rig_.report();
}

// Without "-connect": the pilot screen, the main hall's multiplayer door,
// and the join screen, which finds the server named in "tcp.cfg" (with an
// empty line, an overlong one and one that is no address around it),
// lists it and joins it by its Join button. Screenshots of the list and of
// the screen after the join are kept beside the build.
TEST_F(RealWindowMultiScreens, TheJoinScreenListsTheServerOfTcpCfgAndJoinsItByItsButton)
{
    multirig::Instance &server = start_server();
    ASSERT_FALSE(HasFailure());
    multirig::InstanceOptions options;
    list_servers(&options, {"", std::string(300, '7'), "not an address at all!", server.endpoint()});
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(walk_to_join_screen(player)) << rig_.report();
    ASSERT_TRUE(join_listed_game(player));
    gltest::write_ppm(player.screen()->display_shot(), std::string(TEST_BINARY_DIR) + "/multi_join_list.ppm");
    ASSERT_TRUE(rig_.wait_for_log(server, "Server accepted Ann as new client", JOIN_TIMEOUT_S));
    ASSERT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Ann", JOIN_TIMEOUT_S));
    // The first player of a standalone server names the game next.
    EXPECT_TRUE(wait_screen(player, "MultiStartGame", SCREEN_TIMEOUT_S)) << rig_.report();
    gltest::write_ppm(player.screen()->display_shot(), std::string(TEST_BINARY_DIR) + "/multi_join_joined.ppm");
}

// A game with a password: the join opens the password popup, a wrong
// password typed into it brings the server's refusal, shown once.
TEST_F(RealWindowMultiScreens, AWrongPasswordIsRefusedWithOnePopup)
{
    multirig::InstanceOptions host_options;
    host_options.args = {"-startgame", "-gamename", "Locked Convoy", "-password", "letmein"};
    multirig::Instance &host = start_player("Hana", host_options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(wait_screen(host, "MultiCreate", SCREEN_TIMEOUT_S)) << rig_.report();

    multirig::InstanceOptions options;
    list_servers(&options, {host.endpoint()});
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(walk_to_join_screen(player)) << rig_.report();
    ASSERT_TRUE(join_listed_game(player));
    ASSERT_TRUE(wait_screen(player, "Password", 30)) << rig_.report();
    player.focus();
    player.screen()->type("opensesame");
    press(player, "Return");
    expect_rejection_once(player, REJECTED_PASSWORD);
    EXPECT_EQ(host.count_in_log("Server accepted Ann as new client"), 0) << rig_.report();
}

// A standalone server that takes one player ("+max_players" of its
// "multi.cfg"): with its host there, the next player is told the game is
// full, once.
TEST_F(RealWindowMultiScreens, AFullGameIsRefusedWithOnePopup)
{
    multirig::InstanceOptions server_options;
    server_options.files["data/multi.cfg"] = "+name Rig Server\n+max_players 1\n";
    multirig::Instance &server = start_server(server_options);
    ASSERT_FALSE(HasFailure());
    multirig::InstanceOptions host_options;
    host_options.args = {"-connect", server.endpoint()};
    multirig::Instance &host = start_player("Hana", host_options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Hana", JOIN_TIMEOUT_S));
    ASSERT_TRUE(wait_screen(host, "MultiStartGame", SCREEN_TIMEOUT_S)) << rig_.report();
    click_at(host, START_ACCEPT_X, START_ACCEPT_Y);
    ASSERT_TRUE(wait_screen(host, "MultiCreate", SCREEN_TIMEOUT_S)) << rig_.report();
    ASSERT_TRUE(select_mission(host, server, "mp-convoy", rig_.take_host())) << rig_.report();

    multirig::InstanceOptions options;
    list_servers(&options, {server.endpoint()});
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(walk_to_join_screen(player)) << rig_.report();
    ASSERT_TRUE(join_listed_game(player));
    expect_rejection_once(player, REJECTED_FULL);
    EXPECT_EQ(server.count_in_log("Server accepted Ann as new client"), 0) << rig_.report();
}

// "Broadcast Locally" (on in the generator's pilots): a server in one
// network namespace, a player in another joined to it by a veth pair, both
// on the default port, no "tcp.cfg": the player's broadcast query finds
// the game, which it joins by the Join button.
TEST_F(RealWindowMultiScreens, BroadcastLocallyFindsAServerWithoutAServerList)
{
    multirig::NetnsPair pair;
    if (!pair.skip_reason().empty()) {
        GTEST_SKIP() << pair.skip_reason();
    }
    multirig::InstanceOptions server_options;
    pair.place(&server_options, 0);
    server_options.port = 7808;
    multirig::Instance &server = start_server(server_options);
    ASSERT_FALSE(HasFailure());

    multirig::InstanceOptions options;
    pair.place(&options, 1);
    // The query goes to the sender's own game port: machines of one local
    // network share it.
    options.port = 7808;
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(walk_to_join_screen(player)) << rig_.report();
    ASSERT_TRUE(join_listed_game(player));
    ASSERT_TRUE(rig_.wait_for_log(server, "Server accepted Ann as new client", JOIN_TIMEOUT_S));
    EXPECT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Ann", JOIN_TIMEOUT_S));
}

// The tracker branch: a player with the tracker on logs in on entering the
// join screen (tables, login, pilot statistics, then the server list, in
// that order), lists the standalone server that the tracker's server
// records name (beside records the address check drops) and joins it. Its
// "multi.log" names the login, never the password.
TEST_F(RealWindowMultiScreens, TheTrackerLoginFillsTheListFromTheTrackersServers)
{
    const int TRACKER_SERVER_LIST_ID = 1;
    const int TRACKER_LOGIN_ID = 4;
    const int TRACKER_GET_TABLES_ID = 7;
    const int TRACKER_GET_PILOT_ID = 21;
    const std::string login = "rigpilot";
    const std::string password = "Zq7-tracker-secret";

    multirig::Instance &server = start_server();
    ASSERT_FALSE(HasFailure());
    trackertest::Server tracker("login accept 4242\n"
                                "pilot 0 1200 3 3600 1700000000 12 4 0 500 200 1 40 20 0 2 0 0\n"
                                "server Nowhere 300.1.2.3 7808 0 1\n"
                                "server RigServer " + server.ip() + " " + std::to_string(server.port()) + " 0 1\n",
                                600);
    ASSERT_NE(tracker.port(), 0);

    multirig::InstanceOptions options;
    options.settings = "[TQO]\nCV2CoreTQO=1\nLogin=" + login + "\nPassword=" + password +
                       "\nSupress_TO_Warning=1\n";
    options.files["data/cv2core_tqo.cfg"] = "127.0.0.1\n" + std::to_string(tracker.port()) + "\n";
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());

    // The sequence's popups (the tables' verdict among them) take Enter.
    ASSERT_TRUE(walk_to_join_screen(player)) << tracker.record_text() << rig_.report();
    ASSERT_TRUE(tracker.wait_for(TRACKER_SERVER_LIST_ID, 1, 60)) << tracker.record_text() << rig_.report();
    const long tables = tracker.received(TRACKER_GET_TABLES_ID).empty()
                            ? -1
                            : tracker.received(TRACKER_GET_TABLES_ID).at(0).ms;
    ASSERT_FALSE(tracker.received(TRACKER_LOGIN_ID).empty()) << tracker.record_text();
    ASSERT_FALSE(tracker.received(TRACKER_GET_PILOT_ID).empty()) << tracker.record_text();
    const long logged_in = tracker.received(TRACKER_LOGIN_ID).at(0).ms;
    const long pilot = tracker.received(TRACKER_GET_PILOT_ID).at(0).ms;
    const long servers = tracker.received(TRACKER_SERVER_LIST_ID).at(0).ms;
    EXPECT_GE(tables, 0) << tracker.record_text();
    EXPECT_LE(tables, logged_in) << tracker.record_text();
    EXPECT_LE(logged_in, pilot) << tracker.record_text();
    EXPECT_LE(pilot, servers) << tracker.record_text();

    EXPECT_TRUE(rig_.wait_for_log(player, "Network (CV2CoreTQO): Got 2 servers.", 30));
    ASSERT_TRUE(join_listed_game(player));
    ASSERT_TRUE(rig_.wait_for_log(server, "Server accepted Ann as new client", JOIN_TIMEOUT_S));
    gltest::write_ppm(player.screen()->display_shot(), std::string(TEST_BINARY_DIR) + "/multi_tracker_joined.ppm");

    const std::string log = player.multi_log();
    EXPECT_NE(log.find(login), std::string::npos) << log;
    EXPECT_EQ(log.find(password), std::string::npos) << log;
}

// ---------------------------------------------------------------- hosting

// "-startgame" with a game name: the start game screen passes by itself and
// the host waits on its create game screen, where it picks our cooperative
// mission. A client joins it from its join screen ("tcp.cfg") and shows in
// the host's player list (and in its game's player count); the host kicks
// it, and the kicked player is back on its join screen with the kick popup.
TEST_F(RealWindowMultiScreens, AStartgameHostTakesAClientOnItsCreateScreenAndKicksIt)
{
    multirig::InstanceOptions host_options;
    host_options.args = {"-startgame", "-gamename", "Rig Convoy"};
    multirig::Instance &host = start_player("Hana", host_options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(wait_screen(host, "MultiCreate", SCREEN_TIMEOUT_S)) << rig_.report();
    const int peer = rig_.take_host();
    ASSERT_TRUE(select_mission(host, host, "mp-convoy", peer)) << game_info(peer, host) << rig_.report();
    std::string info = game_info(peer, host);
    EXPECT_NE(info.find("Rig Convoy"), std::string::npos) << info;
    EXPECT_NE(info.find("Convoy Watch"), std::string::npos) << info;
    EXPECT_EQ(info_players(info), 1) << info;
    const int rows_before = host_rows(host);
    EXPECT_GE(rows_before, 1);

    multirig::InstanceOptions options;
    list_servers(&options, {host.endpoint()});
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(walk_to_join_screen(player)) << rig_.report();
    ASSERT_TRUE(join_listed_game(player));
    ASSERT_TRUE(rig_.wait_for_log(host, "Server accepted Ann as new client", JOIN_TIMEOUT_S));
    EXPECT_TRUE(wait_screen(player, "MultiJoinWait", SCREEN_TIMEOUT_S)) << rig_.report();
    EXPECT_TRUE(wait_info(peer, host, [](const std::string &r) { return info_players(r) == 2; }, 30, &info))
        << info;
    EXPECT_TRUE(wait_host_rows(host, rows_before + 1)) << "the client's row is not drawn\n" << rig_.report();

    kick_last_player(host, rows_before + 1, player, "Ann", host);
    EXPECT_TRUE(host.running()) << rig_.report();
}

// The same on a standalone server: its first player ("-connect") hosts,
// names the game on the start game screen, picks our cooperative mission
// from the lists the server sent, sees a second player arrive from its
// join screen and kicks it.
TEST_F(RealWindowMultiScreens, TheHostOfAStandaloneServerPicksFromItsListsAndKicksAClient)
{
    multirig::Instance &server = start_server();
    ASSERT_FALSE(HasFailure());
    multirig::InstanceOptions host_options;
    host_options.args = {"-connect", server.endpoint()};
    multirig::Instance &host = start_player("Hana", host_options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Hana", JOIN_TIMEOUT_S));
    ASSERT_TRUE(wait_screen(host, "MultiStartGame", SCREEN_TIMEOUT_S)) << rig_.report();
    click_at(host, START_ACCEPT_X, START_ACCEPT_Y);
    ASSERT_TRUE(wait_screen(host, "MultiCreate", SCREEN_TIMEOUT_S)) << rig_.report();
    const int peer = rig_.take_host();
    ASSERT_TRUE(select_mission(host, server, "mp-convoy", peer)) << game_info(peer, server) << rig_.report();
    const int rows_before = host_rows(host);
    EXPECT_GE(rows_before, 1);

    // From its join screen: a kicked "-connect" player would ask to join
    // again as soon as it is back there.
    multirig::InstanceOptions options;
    list_servers(&options, {server.endpoint()});
    multirig::Instance &player = start_player("Ann", options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(walk_to_join_screen(player)) << rig_.report();
    ASSERT_TRUE(join_listed_game(player));
    ASSERT_TRUE(rig_.wait_for_log(server, "Server accepted Ann as new client", JOIN_TIMEOUT_S));
    EXPECT_TRUE(wait_screen(player, "MultiJoinWait", SCREEN_TIMEOUT_S)) << rig_.report();
    EXPECT_TRUE(wait_host_rows(host, rows_before + 1)) << "the client's row is not drawn\n" << rig_.report();

    kick_last_player(host, rows_before + 1, player, "Ann", server);
    EXPECT_TRUE(server.running()) << rig_.report();
}

}  // namespace
