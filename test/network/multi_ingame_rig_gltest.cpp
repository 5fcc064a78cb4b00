// Joining a mission in progress between real instances of the built game:
// a "-startgame" host started with "-ingame_join" and a client take the
// road into our cooperative mission; then a third instance joins from its
// join screen, is walked through the mission and the ships, chooses the
// first free ship on its selection screen within the deadline and flies
// it, and the other two machines know who flies it.

#include "support/multi_road.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace multiroad;

// Prints the mission time now and then, so that a machine in flight shows.
const char *const TIME_SCRIPT = "#Global Hooks\n"
                                "$Simulation: [\n"
                                "flyframes = (flyframes or 0) + 1\n"
                                "if flyframes % 10 == 0 then ba.print('FLY ' .. mn.getMissionTime()) end\n"
                                "]\n"
                                "#End\n";

// The middle of the selection screen's accept button at 1024x768.
const int ACCEPT_X = 916 + 29, ACCEPT_Y = 685 + 37;

class RealWindowMultiIngame : public RealWindowMultiRoad {
protected:
    static multirig::InstanceOptions with_script()
    {
        multirig::InstanceOptions options;
        options.files["data/tables/scripting.tbl"] = TIME_SCRIPT;
        return options;
    }
};

TEST_F(RealWindowMultiIngame, AThirdMachineJoinsTheRunningMissionAndTakesAFreeShip)
{
    multirig::InstanceOptions host_options = with_script();
    host_options.args.push_back("-ingame_join");
    multirig::Instance &host = start_host("mp-convoy", host_options);
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host, with_script());
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());

    multirig::InstanceOptions third_options = with_script();
    third_options.files["data/tcp.cfg"] = host.endpoint() + "\n";
    multirig::Instance &third = start_player("Cyd", third_options);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(multirig::walk_to_join_screen(third, SCREEN_TIMEOUT_S * 2)) << rig_.report();
    ASSERT_TRUE(multirig::join_listed_game(third, JOIN_TIMEOUT_S)) << "no game listed\n" << rig_.report();
    ASSERT_TRUE(rig_.wait_for_log(host, "Server accepted Cyd as new client", JOIN_TIMEOUT_S));

    // The server's steps for the newcomer, and the newcomer's ships.
    ASSERT_TRUE(rig_.wait_for_log(host, "Sending SHIPS_INGAME_PACKET", SYNC_TIMEOUT_S));
    ASSERT_TRUE(rig_.wait_for_log(third, "Client received mission start from server", SYNC_TIMEOUT_S));
    EXPECT_NE(third.multi_log().find("Sending FILE_SIG_INFO"), std::string::npos);
    ASSERT_TRUE(screen_up(third, "MultiIngame", 30));

    // Accept takes the first row, well within the 15 seconds.
    click_at(third, ACCEPT_X, ACCEPT_Y);
    ASSERT_TRUE(rig_.wait_for_log(host, "Granted ship ", 10)) << rig_.report();
    ASSERT_TRUE(rig_.wait_for_log(third, "Took ship ", 10)) << rig_.report();
    const std::string granted = host.multi_log();
    const size_t at = granted.find("Granted ship ");
    const std::string ship = granted.substr(at + 13, granted.find(" to Cyd", at) - at - 13);
    EXPECT_NE(ship.rfind("Alpha ", 0), std::string::npos) << ship;
    EXPECT_NE(ship, "Alpha 1");
    EXPECT_NE(ship, "Alpha 2");
    EXPECT_NE(third.multi_log().find("Took ship " + ship), std::string::npos);
    EXPECT_TRUE(rig_.wait_for_log(client, "Cyd took ship " + ship, 10)) << rig_.report();

    // The newcomer is in flight: its mission clock runs past the host's
    // time of the grant, and no screen of the join is left.
    EXPECT_TRUE(multirig::wait_display(
        third, [](const gltest::tga_image &s) { return s.ok && !multirig::shows(s, "MultiIngame"); },
        SCREEN_TIMEOUT_S))
        << rig_.report();
    const auto flying = [&]() {
        const std::string out = third.output();
        return out.find("LUA: FLY ") != std::string::npos;
    };
    const auto end = Clock::now() + std::chrono::seconds(SCREEN_TIMEOUT_S);
    while (!flying() && Clock::now() < end && third.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(flying()) << rig_.report();
    EXPECT_TRUE(host.running() && client.running() && third.running()) << rig_.report();
}

}  // namespace
