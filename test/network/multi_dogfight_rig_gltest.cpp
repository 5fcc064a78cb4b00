// A dogfight between real instances of the built game: a "-startgame" host
// and a client that joined from its join screen take the road into our
// melee (every ship armed for a dogfight), the host ends the mission with
// the end-mission key, and both machines go to the dogfight debriefing and
// show the kill matrix with both pilots listed.

#include "support/multi_road.h"

#include "controlconfig/controlsconfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace multiroad;

class RealWindowMultiDogfight : public RealWindowMultiRoad {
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
        road_mission_ = "mp-melee";
    }
};

TEST_F(RealWindowMultiDogfight, TheHostEndsTheMeleeAndBothMachinesShowTheKillMatrix)
{
    multirig::Instance &host = start_host("mp-melee");
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host);
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());

    // Keys in the first moments of flight are not taken: the end-mission
    // key again until the server ends the game.
    const auto end = Clock::now() + std::chrono::seconds(SYNC_TIMEOUT_S);
    bool ended = false;
    while (!ended && Clock::now() < end && host.running()) {
        press(host, "alt+j");
        ended = host.wait_for_log("Server received endgame request, proceeding...", 3);
    }
    ASSERT_TRUE(ended) << rig_.report();
    for (multirig::Instance *player : {&host, &client}) {
        SCOPED_TRACE(player->endpoint());
        EXPECT_TRUE(rig_.wait_for_log(*player, "Dogfight debrief stats for Hana", SYNC_TIMEOUT_S));
        EXPECT_TRUE(rig_.wait_for_log(*player, "Dogfight debrief stats for Ann", SYNC_TIMEOUT_S));
        EXPECT_TRUE(screen_up(*player, "KillMatrix"));
    }
    EXPECT_TRUE(host.running() && client.running()) << rig_.report();
}

}  // namespace
