// The whole multiplayer game between real instances of the game's test
// program (the built game reporting its states and, once a second of
// mission time, every object that carries a network signature): a
// "-startgame" host and a client that joined from its join screen take the
// road into our cooperative mission (a copy whose watch ends sooner) and
// fly it to its end by its own event, both reach the debriefing, the host
// accepts, both see the decision and go back to the forming game; at every
// second both machines held the same signed objects. Our two-mission
// campaign (with that copy first) goes on from the first debriefing into
// its second mission.

#include "support/multi_road.h"
#include "support/multi_snapshots.h"

#include "controlconfig/controlsconfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace multiroad;

// The copy of our cooperative mission: Command relieves the watch at 40 s
// and the mission ends at 45 s, with the raiders there since 20 s.
const char *const SHORT_MISSION = "mp-convoy-short";
// A two-mission campaign of our missions that starts with that copy.
const char *const SHORT_CAMPAIGN_TITLE = "Convoy Drill";
// The time from the launch to the debriefing on a loaded machine.
const int MISSION_TIMEOUT_S = 120;
const int DECISION_TIMEOUT_S = 60;

// The net player states of the debriefing and the netgame's forming state.
const char *const NETSTATE_DEBRIEF_ACCEPT = "27";
const char *const NETGAME_FORMING = "1";

// Lines in a log that tell of a player leaving or thrown out.
const std::vector<std::string> QUIT_LINES = {"Deleting player", "Kicking player", "leaving the game",
                                             "Shutting down rel socket"};

std::string short_mission()
{
    std::string text = testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/missions/mp-convoy.cv2");
    for (const auto &swap : {std::pair<std::string, std::string>{"( has-time-elapsed 170 )", "( has-time-elapsed 40 )"},
                             {"( has-time-elapsed 180 )", "( has-time-elapsed 45 )"}}) {
        const size_t at = text.find(swap.first);
        if (at != std::string::npos) {
            text.replace(at, swap.first.size(), swap.second);
        }
    }
    return text;
}

std::string short_campaign()
{
    std::string text = testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/missions/mp-convoy.cc2");
    for (const auto &swap : {std::pair<std::string, std::string>{"$Name: Convoy Duty", "$Name: Convoy Drill"},
                             {"$Mission: mp-convoy.cv2", "$Mission: mp-convoy-short.cv2"}}) {
        const size_t at = text.find(swap.first);
        if (at != std::string::npos) {
            text.replace(at, swap.first.size(), swap.second);
        }
    }
    return text;
}

class RealWindowMultiGame : public RealWindowMultiRoad {
protected:
    // The pilots fly with the game's default keys.
    void SetUp() override
    {
        RealWindowMultiRoad::SetUp();
        std::string bindings;
        for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
            bindings += std::string(i ? "," : "") + "[" + std::to_string(Control_config[i].key_default) + "," +
                        std::to_string(Control_config[i].joy_default) + "]";
        }
        pilot_json_ = "{\"bindings\": [" + bindings + "]}";
    }

    // The test program with the short mission (and the campaign) in the
    // user folder: both machines hold the same copy.
    static multirig::InstanceOptions game_options()
    {
        multirig::InstanceOptions options;
        options.program = screentest::test_program(multisnap::PROGRAM);
        options.files[std::string("data/missions/") + SHORT_MISSION + ".cv2"] = short_mission();
        options.files["data/missions/mp-drill.cc2"] = short_campaign();
        return options;
    }

    // A picture of the stage for the record, beside the build.
    void keep_shot(multirig::Instance &instance, const std::string &stage)
    {
        if (!instance.screen() || !instance.running()) {
            return;
        }
        instance.focus();
        const gltest::tga_image shot = instance.screen()->display_shot();
        if (shot.ok) {
            const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
            gltest::write_ppm(shot, std::string(TEST_BINARY_DIR) + "/multi_game." + info->name() + "." + stage +
                                        "." + std::to_string(instance.host()) + ".ppm");
        }
    }

    // Both logs, the states each machine went through and its snapshots.
    std::string dump()
    {
        std::string out = rig_.report();
        for (const auto &instance : rig_.instances()) {
            const std::string output = instance->output();
            out += "\n==== " + instance->endpoint() + " multi.log\n" + instance->multi_log();
            out += "\n==== states:";
            for (const std::string &s : multisnap::reported(output, "state")) {
                out += " " + s;
            }
            out += "\n==== net player states:";
            for (const std::string &s : multisnap::reported(output, "netstate")) {
                out += " " + s;
            }
            out += "\n==== netgame states:";
            for (const std::string &s : multisnap::reported(output, "netgame")) {
                out += " " + s;
            }
            out += "\n==== snapshots:";
            for (const multisnap::mission_snapshots &m : multisnap::read_snapshots(output)) {
                out += "\n  " + multisnap::summary(m);
            }
            out += "\n";
        }
        return out;
    }

    // Until the instance has reported the value under the key at least
    // count times.
    bool wait_reported(multirig::Instance &instance, const std::string &key, const std::string &value, int timeout_s,
                       int count = 1)
    {
        const auto end = Clock::now() + std::chrono::seconds(timeout_s);
        while (Clock::now() < end && instance.running()) {
            if (times_reported(instance, key, value) >= count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ADD_FAILURE() << instance.endpoint() << " reported no " << key << " " << value << " (" << count
                      << ")\n"
                      << dump();
        return false;
    }

    static long times_reported(multirig::Instance &instance, const std::string &key, const std::string &value)
    {
        const std::vector<std::string> all = multisnap::reported(instance.output(), key);
        return std::count(all.begin(), all.end(), value);
    }

    // The key until the instance reports the value under the key once more
    // (a key in the screen's first frames may go unseen).
    bool press_until(multirig::Instance &instance, const std::string &keysym, const std::string &key,
                     const std::string &value, int timeout_s)
    {
        const long before = times_reported(instance, key, value);
        const auto end = Clock::now() + std::chrono::seconds(timeout_s);
        while (Clock::now() < end && instance.running()) {
            if (times_reported(instance, key, value) > before) {
                return true;
            }
            press(instance, keysym);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        ADD_FAILURE() << instance.endpoint() << " never reported " << key << " " << value << "\n" << dump();
        return false;
    }

    // The mission's end by its own event: every machine in the debriefing
    // (the mission's nth debriefing of the game).
    bool reach_debriefing(const std::vector<multirig::Instance *> &players, int count)
    {
        bool all = true;
        for (multirig::Instance *player : players) {
            all = wait_reported(*player, "state", "GS_STATE_DEBRIEF", MISSION_TIMEOUT_S, count) && all;
        }
        for (multirig::Instance *player : players) {
            keep_shot(*player, "debriefing" + std::to_string(count));
        }
        return all;
    }

    // The clients accept (Ctrl+Enter, the Accept button's hotkey), then the
    // host, who answers the statistics question with its Accept ("a"):
    // every log stores the statistics.
    bool accept_debriefing(multirig::Instance &host, const std::vector<multirig::Instance *> &clients, int count)
    {
        for (multirig::Instance *client : clients) {
            if (!press_until(*client, "ctrl+Return", "netstate", NETSTATE_DEBRIEF_ACCEPT, DECISION_TIMEOUT_S)) {
                return false;
            }
        }
        const auto end = Clock::now() + std::chrono::seconds(DECISION_TIMEOUT_S);
        bool asked = false;
        while (Clock::now() < end && host.running() && !asked) {
            press(host, "ctrl+Return");
            asked = wait_display(host, multirig::popup_up, 3);
        }
        if (!asked) {
            ADD_FAILURE() << "the host was not asked about the statistics\n" << dump();
            return false;
        }
        keep_shot(host, "question" + std::to_string(count));
        if (!press_until(host, "a", "netstate", NETSTATE_DEBRIEF_ACCEPT, DECISION_TIMEOUT_S)) {
            return false;
        }
        bool stored = true;
        for (multirig::Instance *player : clients) {
            stored = rig_.wait_for_log(*player, "Stats stored", DECISION_TIMEOUT_S, count) && stored;
        }
        stored = rig_.wait_for_log(host, "Stats stored", DECISION_TIMEOUT_S, count) && stored;
        for (multirig::Instance *player : clients) {
            keep_shot(*player, "accepted" + std::to_string(count));
        }
        return stored;
    }

    // The two machines' snapshots of the game's nth mission agree.
    void expect_same_world(multirig::Instance &a, multirig::Instance &b, size_t mission)
    {
        const std::vector<multisnap::mission_snapshots> sa = multisnap::read_snapshots(a.output());
        const std::vector<multisnap::mission_snapshots> sb = multisnap::read_snapshots(b.output());
        ASSERT_GT(sa.size(), mission) << dump();
        ASSERT_GT(sb.size(), mission) << dump();
        EXPECT_EQ(sa[mission].mission, sb[mission].mission);
        EXPECT_EQ(multisnap::first_difference(sa[mission], sb[mission], a.endpoint(), b.endpoint()), "")
            << multisnap::summary(sa[mission]) << "\n"
            << multisnap::summary(sb[mission]);
        std::printf("%s %s\n%s %s\n", a.endpoint().c_str(), multisnap::summary(sa[mission]).c_str(),
                    b.endpoint().c_str(), multisnap::summary(sb[mission]).c_str());
    }

    // Neither log tells of a player that left or was thrown out, and no
    // machine went back to the join screen once in flight.
    void expect_nobody_left()
    {
        for (const auto &instance : rig_.instances()) {
            for (const std::string &line : QUIT_LINES) {
                EXPECT_EQ(instance->count_in_log(line), 0) << instance->endpoint() << ": " << line << "\n"
                                                           << instance->multi_log();
            }
            const std::vector<std::string> states = multisnap::reported(instance->output(), "state");
            const auto flight = std::find(states.begin(), states.end(), "GS_STATE_GAME_PLAY");
            EXPECT_EQ(std::find(flight, states.end(), "GS_STATE_MULTI_JOIN_GAME"), states.end())
                << instance->endpoint() << " went back to the join screen";
        }
    }

    // A few presses in flight: the client's full throttle and the host's
    // lasers (keys in the first moments of flight, the warp-in, are not
    // taken, and it does not matter: the AI fights anyway).
    static void fly_a_little(multirig::Instance &host, multirig::Instance &client)
    {
        for (int i = 0; i < 3; i++) {
            client.focus();
            client.screen()->key_down("backslash");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            client.screen()->key_up("backslash");
            host.focus();
            host.screen()->key_down("Control_L");
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            host.screen()->key_up("Control_L");
        }
    }
};

// The log lines of each stage, in order: the road into flight, the end of
// the mission (the server's statistics and the mission's own end, sent to
// the clients), the decision and
// the way back to the forming game.
const std::vector<std::string> HOST_GAME_STEPS = {
    "Server performing pre-briefing data sync", "Sending LOAD_MISSION_NOW", "Sending JUMP_INTO_GAME",
    "Stats stored", "Sending GAME_UPDATE",
};
const std::vector<std::string> CLIENT_GAME_STEPS = {
    "Client received mission start from server - entering mission",
    "Received STATS_MISSION\n",  // not the kill counts' "Received STATS_MISSION_KILLS"
    "Receiving force end mission packet",
    "Stats stored",
};

TEST_F(RealWindowMultiGame, AHostAndAClientFlyOurCooperativeMissionToItsEndAndBackToTheFormingGame)
{
    multirig::Instance &host = start_host(SHORT_MISSION, game_options());
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host, game_options());
    ASSERT_FALSE(HasFailure());
    keep_shot(host, "create");
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure()) << dump();
    keep_shot(host, "flight");
    keep_shot(client, "flight");
    fly_a_little(host, client);

    ASSERT_TRUE(reach_debriefing({&host, &client}, 1));
    ASSERT_TRUE(accept_debriefing(host, {&client}, 1)) << dump();

    // Back to the forming game: the host on its create game screen, the
    // client on its setup screen.
    EXPECT_TRUE(wait_reported(host, "state", "GS_STATE_MULTI_HOST_SETUP", DECISION_TIMEOUT_S, 2));
    EXPECT_TRUE(wait_reported(client, "state", "GS_STATE_MULTI_CLIENT_SETUP", DECISION_TIMEOUT_S, 2));
    EXPECT_EQ(multisnap::last_reported(host.output(), "netgame"), NETGAME_FORMING) << dump();
    EXPECT_TRUE(wait_reported(client, "netgame", NETGAME_FORMING, DECISION_TIMEOUT_S, 2));
    keep_shot(host, "forming");
    keep_shot(client, "forming");

    EXPECT_EQ(multirig::log_order(host.multi_log(), HOST_GAME_STEPS), "") << host.multi_log();
    EXPECT_EQ(multirig::log_order(client.multi_log(), CLIENT_GAME_STEPS), "") << client.multi_log();
    expect_nobody_left();
    expect_same_world(host, client, 0);
}

// The same with three instances: a headless standalone server, its first
// player, who hosts the game from the server's lists, and a second client.
// The server runs the mission and relays the host's decision; everybody
// goes back to the forming game, the server to its own main state.
TEST_F(RealWindowMultiGame, AStandaloneServerRunsOurMissionToItsEndForItsHostAndAClient)
{
    multirig::InstanceOptions server_options = game_options();
    multirig::Instance &server = start_server(server_options);
    ASSERT_FALSE(HasFailure());
    multirig::InstanceOptions host_options = game_options();
    host_options.args = {"-connect", server.endpoint()};
    multirig::Instance &host = start_player("Hana", host_options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Hana", JOIN_TIMEOUT_S));
    ASSERT_TRUE(screen_up(host, "MultiStartGame"));
    click_at(host, START_ACCEPT_X, START_ACCEPT_Y);
    ASSERT_TRUE(screen_up(host, "MultiCreate"));
    ASSERT_TRUE(multirig::select_on_create_screen(host, server, peer(), SHORT_MISSION)) << rig_.report();
    multirig::Instance &client = join_from_join_screen("Ann", server, game_options());
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, server, {&host, &client});
    ASSERT_FALSE(HasFailure()) << dump();
    fly_a_little(host, client);

    ASSERT_TRUE(reach_debriefing({&host, &client}, 1));
    ASSERT_TRUE(accept_debriefing(host, {&client}, 1)) << dump();

    // The server waited in its postgame state and goes back to its main
    // state with the game still there: it did not start over.
    EXPECT_TRUE(wait_reported(server, "state", "GS_STATE_STANDALONE_MAIN", DECISION_TIMEOUT_S, 2));
    const std::vector<std::string> server_states = multisnap::reported(server.output(), "state");
    EXPECT_EQ(std::count(server_states.begin(), server_states.end(), "GS_STATE_STANDALONE_POSTGAME"), 1) << dump();
    EXPECT_EQ(std::count(server_states.begin(), server_states.end(), "GS_STATE_DEBRIEF"), 0) << dump();
    EXPECT_EQ(server.count_in_log("Standalone server initializing"), 1) << server.multi_log();
    EXPECT_TRUE(wait_reported(host, "state", "GS_STATE_MULTI_HOST_SETUP", DECISION_TIMEOUT_S, 2));
    EXPECT_TRUE(wait_reported(client, "state", "GS_STATE_MULTI_CLIENT_SETUP", DECISION_TIMEOUT_S, 2));
    for (multirig::Instance *player : {&server, &host, &client}) {
        EXPECT_TRUE(wait_reported(*player, "netgame", NETGAME_FORMING, DECISION_TIMEOUT_S, 2));
    }
    keep_shot(host, "forming");
    keep_shot(client, "forming");

    EXPECT_EQ(multirig::log_order(server.multi_log(), SERVER_STEPS), "") << server.multi_log();
    EXPECT_EQ(multirig::log_order(server.multi_log(), {"Sending JUMP_INTO_GAME", "Standlone entering postgame"}), "")
        << server.multi_log();
    for (multirig::Instance *player : {&host, &client}) {
        EXPECT_EQ(multirig::log_order(player->multi_log(), CLIENT_GAME_STEPS), "") << player->multi_log();
    }
    expect_nobody_left();
    expect_same_world(server, host, 0);
    expect_same_world(server, client, 0);
}

// Our two-mission campaign: after the first mission's debriefing the host
// accepts and the campaign goes on; both machines take the road again
// into its second mission and fly it with the same world.
TEST_F(RealWindowMultiGame, OurCampaignGoesOnFromTheFirstDebriefingIntoItsSecondMission)
{
    multirig::InstanceOptions options = game_options();
    options.args = {"-startgame", "-gamename", "Rig Campaign"};
    multirig::add_multi_pilot(&options, "Hana", pilot_json_);
    options.windowed = true;
    multirig::Instance &host = rig_.start(options);
    ASSERT_TRUE(host.screen() && host.screen()->started()) << rig_.report();
    ASSERT_TRUE(screen_up(host, "MultiCreate"));
    click_at(host, CREATE_CAMPAIGNS_X, CREATE_CAMPAIGNS_Y);
    ASSERT_TRUE(multirig::select_on_create_screen(host, host, peer(), SHORT_CAMPAIGN_TITLE)) << rig_.report();
    multirig::Instance &client = join_from_join_screen("Ann", host, game_options());
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure()) << dump();

    ASSERT_TRUE(reach_debriefing({&host, &client}, 1));
    ASSERT_TRUE(accept_debriefing(host, {&client}, 1)) << dump();
    EXPECT_TRUE(rig_.wait_for_log(host, "Sending CAMPAIGN_UPDATE mission results of mp-convoy-short",
                                  DECISION_TIMEOUT_S));

    // The next mission's road: the pre-briefing sync, the briefing, team
    // select, the loadout and the launch, into mp-convoy2.
    fly_from_briefing(host, host, {&client}, 2);
    ASSERT_FALSE(HasFailure()) << dump();
    for (multirig::Instance *player : {&host, &client}) {
        EXPECT_TRUE(wait_reported(*player, "mission", "mp-convoy2.cv2", SYNC_TIMEOUT_S));
        EXPECT_TRUE(wait_reported(*player, "state", "GS_STATE_GAME_PLAY", SYNC_TIMEOUT_S, 2));
    }
    // A few seconds of the second mission on both machines.
    const auto seconds_of_second = [](multirig::Instance &player) {
        const std::vector<multisnap::mission_snapshots> all = multisnap::read_snapshots(player.output());
        return all.size() > 1 ? all[1].seconds.size() : 0;
    };
    const auto end = Clock::now() + std::chrono::seconds(SCREEN_TIMEOUT_S);
    while (Clock::now() < end && host.running() && client.running() &&
           (seconds_of_second(host) < 8 || seconds_of_second(client) < 8)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    keep_shot(host, "second_mission");
    keep_shot(client, "second_mission");
    EXPECT_GE(seconds_of_second(client), 8u) << dump();
    EXPECT_EQ(multirig::log_order(host.multi_log(), {"Starting campaign mp-drill",
                                                     "Sending CAMPAIGN_UPDATE mission results of mp-convoy-short",
                                                     "Stats stored", "Sending LOAD_MISSION_NOW",
                                                     "Entering mission mp-convoy2"}),
              "")
        << host.multi_log();
    EXPECT_EQ(multirig::log_order(client.multi_log(),
                                  {"Receiving force end mission packet", "Stats stored", CLIENT_STEPS.back().c_str()}),
              "")
        << client.multi_log();
    expect_nobody_left();
    expect_same_world(host, client, 0);
    expect_same_world(host, client, 1);
}

}  // namespace
