// A respawn between real instances of the built game: a "-startgame" host
// and a client that joined from its join screen fly our cooperative mission
// in its variant where the client's ship, "Alpha 2", destroys itself ten
// seconds in. The client answers its death popup by keys and flies again at
// its team's respawn point, on its own machine and on the host's. Each
// machine prints, every few frames, the mission time and where each ship is.

#include "support/multi_road.h"

#include "controlconfig/controlsconfig.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace multiroad;

const char *const MISSION = "mp-convoy-loss";

// Each line: "LUA: FLY <mission time> <ship name>=(x,y,z) ..." for every ship.
const char *const POSITION_SCRIPT = "#Global Hooks\n"
                                    "$Simulation: [\n"
                                    "respawnframes = (respawnframes or 0) + 1\n"
                                    "if respawnframes % 5 == 0 then\n"
                                    "  local line = 'FLY ' .. mn.getMissionTime()\n"
                                    "  for i = 1, mn.getNumShips() do\n"
                                    "    local s = mn.getShipByIndex(i)\n"
                                    "    if s then line = line .. ' ' .. s.Name .. '=' .. tostring(s.Position) end\n"
                                    "  end\n"
                                    "  ba.print(line)\n"
                                    "end\n"
                                    "]\n"
                                    "#End\n";

// The start places of Alpha 1 to 4: the team's respawn points.
const double TEAM_POINTS[4][3] = {{0, 0, 0}, {30, 0, -20}, {-30, 0, -20}, {0, 20, -40}};

struct sighting {
    double time = -1;
    bool seen = false;
    double x = 0, y = 0, z = 0;
};

// Every line of the script's in an instance's output: its mission time and
// where the ship was in it, if it was there.
std::vector<sighting> sightings(const std::string &output, const std::string &ship)
{
    std::vector<sighting> out;
    std::istringstream in(output);
    std::string line;
    const std::string key = " " + ship + "=(";
    while (std::getline(in, line)) {
        const size_t fly = line.find("LUA: FLY ");
        sighting s;
        if (fly == std::string::npos || std::sscanf(line.c_str() + fly + 9, "%lf", &s.time) != 1) {
            continue;
        }
        const size_t at = line.find(key);
        s.seen = at != std::string::npos &&
                 std::sscanf(line.c_str() + at + key.size(), "%lf,%lf,%lf", &s.x, &s.y, &s.z) == 3;
        out.push_back(s);
    }
    return out;
}

// The first sighting of the ship after it had been missing for a line or
// more following the time; none (time -1) when it has not come back.
sighting back_after(const std::string &output, const std::string &ship, double since)
{
    bool missed = false;
    for (const sighting &s : sightings(output, ship)) {
        if (s.time < since) {
            continue;
        }
        if (!s.seen) {
            missed = true;
        } else if (missed) {
            return s;
        }
    }
    return sighting();
}

// The first mission time the ship was missing at or after since; -1 none.
double missing_since(const std::string &output, const std::string &ship, double since)
{
    for (const sighting &s : sightings(output, ship)) {
        if (s.time >= since && !s.seen) {
            return s.time;
        }
    }
    return -1;
}

double nearest_team_point(const sighting &s)
{
    double best = 1e30;
    for (const auto &p : TEAM_POINTS) {
        best = std::min(best, std::sqrt((s.x - p[0]) * (s.x - p[0]) + (s.y - p[1]) * (s.y - p[1]) +
                                        (s.z - p[2]) * (s.z - p[2])));
    }
    return best;
}

class RealWindowMultiRespawn : public RealWindowMultiRoad {
protected:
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

    // The script and the mission variant in the user folder of each machine.
    static multirig::InstanceOptions with_variant()
    {
        multirig::InstanceOptions options;
        options.files["data/tables/scripting.tbl"] = POSITION_SCRIPT;
        options.files[std::string("data/missions/") + MISSION + ".cv2"] =
            testutil::read_file(std::string(TEST_DATA_DIR) + "/mission/" + MISSION + ".cv2");
        return options;
    }
};

TEST_F(RealWindowMultiRespawn, TheClientLostToTheEventRespawnsByKeysAndFliesAtItsTeamsPoint)
{
    multirig::Instance &host = start_host(MISSION, with_variant());
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host, with_variant());
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());

    // The event destroys the client's ship at 10 s: it leaves both worlds.
    double lost_at = -1;
    ASSERT_TRUE(wait_output(
        client, [&](const std::string &o) { return (lost_at = missing_since(o, "Alpha 2", 10)) >= 0; }, 60))
        << "the client's ship was not destroyed\n" << rig_.report();
    ASSERT_TRUE(wait_output(host, [&](const std::string &o) { return missing_since(o, "Alpha 2", 10) >= 0; }, 30))
        << rig_.report();

    // The death popup comes up a few seconds later with "Respawn" chosen:
    // Return takes it once it is there.
    sighting back;
    for (int i = 0; i < 20 && back.time < 0 && client.running(); i++) {
        press(client, "Return");
        wait_output(
            client, [&](const std::string &o) { return (back = back_after(o, "Alpha 2", lost_at)).time >= 0; }, 2);
    }
    ASSERT_GE(back.time, 0) << "the client did not fly again\n" << rig_.report();
    EXPECT_LT(nearest_team_point(back), 1000.0) << "back at (" << back.x << "," << back.y << "," << back.z << ")";

    // The host sees the new ship where the client flies it.
    sighting seen;
    ASSERT_TRUE(wait_output(
        host, [&](const std::string &o) { return (seen = back_after(o, "Alpha 2", lost_at)).time >= 0; }, 30))
        << "the host never saw the client's new ship\n" << rig_.report();
    EXPECT_LT(nearest_team_point(seen), 1000.0) << "seen at (" << seen.x << "," << seen.y << "," << seen.z << ")";
    EXPECT_LT(std::fabs(seen.x - back.x) + std::fabs(seen.y - back.y) + std::fabs(seen.z - back.z), 300.0);
    EXPECT_TRUE(host.running() && client.running()) << rig_.report();
}

}  // namespace
