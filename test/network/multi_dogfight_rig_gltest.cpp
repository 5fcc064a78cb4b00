// A dogfight between real instances of the built game: a "-startgame" host
// whose netgame ends at one kill and a client that joined from its join
// screen take the road into our melee; a script in the host's tables has
// the host's pilot shoot down an unflown fighter at once, the server ends
// the game at its kill limit, and both machines show the kill matrix with
// both pilots listed.

#include "support/multi_road.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace multiroad;

// On the host: the first frame that sees an unflown ship of the melee has
// the host's "Alpha 1" shoot it down (it would destroy itself at 2 s).
const char *const KILL_SCRIPT = "#Global Hooks\n"
                                "$Simulation: [\n"
                                "if not dogfight_kill then\n"
                                "  local shooter = nil\n"
                                "  local victim = nil\n"
                                "  for i = 1, mn.getNumShips() do\n"
                                "    local s = mn.getShipByIndex(i)\n"
                                "    if s and s.Name == 'Alpha 1' then shooter = s end\n"
                                "    if s and (s.Name == 'Beta 3' or s.Name == 'Beta 4') then victim = s end\n"
                                "  end\n"
                                "  if shooter and victim then\n"
                                "    dogfight_kill = true\n"
                                "    ba.print('DOGFIGHT KILL ' .. victim.Name)\n"
                                "    victim:kill(shooter)\n"
                                "  end\n"
                                "end\n"
                                "]\n"
                                "#End\n";

class RealWindowMultiDogfight : public RealWindowMultiRoad {
protected:
    void SetUp() override
    {
        RealWindowMultiRoad::SetUp();
        road_mission_ = "mp-melee";
    }
};

TEST_F(RealWindowMultiDogfight, TheMeleeEndsAtTheKillLimitWithTheKillMatrixOnBothMachines)
{
    // The host's netgame options come from its pilot: a kill limit of one.
    pilot_json_ = "{\"host\": [2, 3, 3, 2, 2, 0, 10, 2000, 5000, -65536, 1]}";
    multirig::InstanceOptions host_options;
    host_options.files["data/tables/scripting.tbl"] = KILL_SCRIPT;
    multirig::Instance &host = start_host("mp-melee", host_options);
    ASSERT_FALSE(HasFailure());
    pilot_json_ = "{}";
    multirig::Instance &client = join_from_join_screen("Ann", host);
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());

    const auto end = Clock::now() + std::chrono::seconds(SCREEN_TIMEOUT_S);
    while (Clock::now() < end && host.running() && host.output().find("LUA: DOGFIGHT KILL") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_NE(host.output().find("LUA: DOGFIGHT KILL"), std::string::npos) << rig_.report();
    EXPECT_TRUE(rig_.wait_for_log(host, "Server received endgame request, proceeding...", SYNC_TIMEOUT_S));
    for (multirig::Instance *player : {&host, &client}) {
        SCOPED_TRACE(player->endpoint());
        EXPECT_TRUE(rig_.wait_for_log(*player, "Dogfight debrief stats for Hana", SYNC_TIMEOUT_S));
        EXPECT_TRUE(rig_.wait_for_log(*player, "Dogfight debrief stats for Ann", SYNC_TIMEOUT_S));
        EXPECT_TRUE(screen_up(*player, "KillMatrix"));
    }
    EXPECT_TRUE(host.running() && client.running()) << rig_.report();
}

}  // namespace
