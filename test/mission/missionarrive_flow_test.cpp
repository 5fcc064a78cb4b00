// Arrivals in play, through the headless mission runner on the bundled data:
// lone ships on cues and delays, docked groups, wrecks, fighter-bay
// arrivals, wing waves, reinforcements and arrival messages.
#include "mission/mission_fixture.h"
#include "mission/ship_mission_fixture.h"
#include "support/mission_runner.h"

#include "debris/debris.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using missionrunner::MissionRunner;
using shipmission::entry;
using shipmission::text;

std::string cue(const std::string &formula, int delay = 0, const std::string &location = "Hyperspace")
{
    std::string t = "$Arrival Location: " + location + "\n";
    if (delay > 0) {
        t += "+Arrival Delay: " + std::to_string(delay) + "\n";
    }
    return t + "$Arrival Cue: " + formula + "\n";
}

entry ship_entry(const char *name, const std::string &arrival, const char *cls = "Kestrel",
                 const char *team = "Friendly", const char *pos = "0, 0, 0")
{
    entry e{name, cls, team, pos};
    e.arrival = arrival;
    return e;
}

std::string player()
{
    return text(ship_entry("Alpha 1", cue("( true )")));
}

std::string wing_text(const std::string &name, const std::string &ships, int waves, int threshold,
                      const std::string &arrival, const std::string &tail = "")
{
    return "$Name: " + name + "\n$Waves: " + std::to_string(waves) + "\n$Wave Threshold: " +
           std::to_string(threshold) + "\n$Special Ship: 0\n" + arrival +
           "$Departure Location: Hyperspace\n$Departure Cue: ( false )\n$Ships: ( " + ships + " )\n" + tail + "\n";
}

class ArrivalFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
    }
    void TearDown() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
    }

    void start(const std::string &objects, const std::string &wings = "", const std::string &extra_from = "",
               const std::string &extra_to = "")
    {
        runner.use_bundled_data();
        std::string mission = missiontest::mission_with(objects, wings);
        if (!extra_from.empty()) {
            mission = missiontest::edit(mission, extra_from, extra_to);
        }
        runner.mission("flow.cv2", mission);
        ASSERT_TRUE(runner.start("flow.cv2"));
    }

    // Mission time at which the log first shows the entry type for the
    // name; -1 when it never did.
    float logged_at(int type, const char *name)
    {
        for (int i = 0; i < Num_log_entries; i++) {
            if (Mission_log[i].type == type && !strcmp(Mission_log[i].primary_name, name)) {
                return f2fl(Mission_log[i].time);
            }
        }
        return -1.0f;
    }

    bool present(const char *name) { return runner.ship_objnum(name) >= 0; }

    MissionRunner runner;
};

TEST_F(ArrivalFlowTest, LoneShipsArriveOnTheirCuesAfterTheirDelays)
{
    start(player() + text(ship_entry("Courier", cue("( true )", 4))) +
          text(ship_entry("Scout", cue("( has-time-elapsed 3 )", 2))) + text(ship_entry("Never", cue("( false )"))));
    EXPECT_TRUE(present("Alpha 1"));
    EXPECT_FALSE(present("Courier"));
    runner.step(30 * 8);
    EXPECT_NEAR(logged_at(LOG_SHIP_ARRIVED, "Courier"), 4.0f, 0.1f);
    EXPECT_NEAR(logged_at(LOG_SHIP_ARRIVED, "Scout"), 5.0f, 0.1f);
    EXPECT_FALSE(present("Never"));
    EXPECT_TRUE(present("Courier"));
    EXPECT_TRUE(present("Scout"));
    EXPECT_EQ(mission_find_arrival_parse_object("Courier"), nullptr);
    EXPECT_NE(mission_find_arrival_parse_object("Never"), nullptr);
}

TEST_F(ArrivalFlowTest, ADockedGroupArrivesDockedWithOneLeader)
{
    entry box = ship_entry("Box", cue("( has-time-elapsed 2 )"), "Coffer", "Friendly", "0, 0, 500");
    box.tail = "+Docked With: Home\n$Docker Point: cargo01\n$Dockee Point: cargo01\n";
    entry home = ship_entry("Home", cue("( has-time-elapsed 2 )"), "Bastion", "Friendly", "0, 0, 500");
    start(player() + text(box) + text(home));
    // The capital ship outranks the container: it leads, the container's
    // cue is gone.
    const parse_object *home_p = nullptr;
    const parse_object *box_p = nullptr;
    for (int i = 0; i < Num_parse_objects; i++) {
        if (!strcmp(Parse_objects[i].name, "Home")) {
            home_p = &Parse_objects[i];
        }
        if (!strcmp(Parse_objects[i].name, "Box")) {
            box_p = &Parse_objects[i];
        }
    }
    ASSERT_TRUE(home_p && box_p);
    EXPECT_TRUE(home_p->flags & P_SF_DOCK_LEADER);
    EXPECT_FALSE(box_p->flags & P_SF_DOCK_LEADER);
    EXPECT_EQ(box_p->arrival_cue, Sexp_locked_false);
    EXPECT_FALSE(present("Home"));
    EXPECT_FALSE(present("Box"));

    runner.step(30 * 3);
    ASSERT_TRUE(present("Home"));
    ASSERT_TRUE(present("Box"));
    EXPECT_EQ(logged_at(LOG_SHIP_ARRIVED, "Home"), logged_at(LOG_SHIP_ARRIVED, "Box"));
    EXPECT_TRUE(dock_check_docked_with(&obj_array[runner.ship_objnum("Home")], &obj_array[runner.ship_objnum("Box")]));
    EXPECT_EQ(mission_find_arrival_parse_object("Box"), nullptr);
}

TEST_F(ArrivalFlowTest, AShipDestroyedBeforeTheMissionIsAWreck)
{
    entry wreck = ship_entry("Wreck", cue("( false )"), "Kestrel", "Friendly", "0, 0, 800");
    wreck.tail = "+Destroy At: 60\n";
    start(player() + text(wreck));
    // Made at the start whatever its cue, and broken up at once.
    EXPECT_EQ(mission_find_arrival_parse_object("Wreck"), nullptr);
    runner.step(2);
    EXPECT_FALSE(present("Wreck"));
    EXPECT_TRUE(present("Alpha 1"));
}

TEST_F(ArrivalFlowTest, WingWavesWaitForTheThresholdAndTakeNewNames)
{
    std::string objects = player();
    for (const char *n : {"Wolf A", "Wolf B"}) {
        objects += text(ship_entry(n, cue("( false )"), "Heron", "Hostile", "0, 0, 2000"));
    }
    start(objects, wing_text("Wolf", "\"Wolf A\" \"Wolf B\"", 3, 1, cue("( true )")));
    const wing_record &w = Wings[0];
    EXPECT_EQ(w.wave, 1);
    EXPECT_EQ(w.present_count, 2);
    EXPECT_TRUE(present("Wolf 1"));
    EXPECT_TRUE(present("Wolf 2"));

    // Two present: above the threshold, no wave.
    runner.step(10);
    EXPECT_EQ(w.wave, 1);

    ship_vanish(&obj_array[runner.ship_objnum("Wolf 1")]);
    runner.step(3);
    EXPECT_EQ(w.wave, 2);
    EXPECT_TRUE(present("Wolf 3"));
    EXPECT_TRUE(present("Wolf 4"));
    EXPECT_EQ(w.present_count, 3);
    // The last wave takes the members off the arrival list.
    EXPECT_NE(mission_find_arrival_parse_object("Wolf 4"), nullptr);
    ship_vanish(&obj_array[runner.ship_objnum("Wolf 3")]);
    ship_vanish(&obj_array[runner.ship_objnum("Wolf 4")]);
    runner.step(3);
    EXPECT_EQ(w.wave, 3);
    EXPECT_TRUE(present("Wolf 5"));
    EXPECT_EQ(mission_find_arrival_parse_object("Wolf 5"), nullptr);
    EXPECT_EQ(mission_find_arrival_parse_object("Wolf 6"), nullptr);
    // Waves arriving in flight are logged with their wave number.
    const auto logged = runner.lines("log 4 Wolf ");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].text.substr(0, 15), "log 4 Wolf  2 a");
    EXPECT_EQ(logged[1].text.substr(0, 15), "log 4 Wolf  3 a");
}

TEST_F(ArrivalFlowTest, AOneWaveWingKeepsItsShipNames)
{
    std::string objects = player();
    for (const char *n : {"Kite A", "Kite B"}) {
        objects += text(ship_entry(n, cue("( false )")));
    }
    start(objects, wing_text("Kite", "\"Kite A\" \"Kite B\"", 1, 0, cue("( has-time-elapsed 1 )")));
    runner.step(45);
    EXPECT_TRUE(present("Kite A"));
    EXPECT_TRUE(present("Kite B"));
    EXPECT_NEAR(logged_at(LOG_WING_ARRIVED, "Kite"), 1.0f, 0.1f);
}

TEST_F(ArrivalFlowTest, ALaterWaveUsesTheCuesTheFirstWaveLeftBehind)
{
    entry member = ship_entry("Wolf A", cue("( false )"), "Heron", "Hostile", "0, 0, 2000");
    member.departure = "$Departure Location: Hyperspace\n$Departure Cue: ( has-time-elapsed 500 )\n";
    start(player() + text(member), wing_text("Wolf", "\"Wolf A\"", 2, 0, cue("( true )")));
    const parse_object *p = &Parse_objects[1];
    ASSERT_STREQ(p->name, "Wolf 1");
    const int departure = p->departure_cue;
    ASSERT_GE(departure, 0);

    // The first wave dies: its ship lets go of the formulas it was made with.
    ship_vanish(&obj_array[runner.ship_objnum("Wolf 1")]);
    runner.step(3);
    ASSERT_TRUE(present("Wolf 2"));
    EXPECT_NE(Sexp_nodes[departure].type, SEXP_NODE_FREE);
    EXPECT_STREQ(Sexp_nodes[departure].text, "has-time-elapsed");
    EXPECT_EQ(ship_of_object(&obj_array[runner.ship_objnum("Wolf 2")])->departure_cue, departure);
    EXPECT_NE(Sexp_nodes[Wings[0].arrival_cue].type, SEXP_NODE_FREE);
    runner.step(30);
    EXPECT_TRUE(present("Wolf 2"));
}

TEST_F(ArrivalFlowTest, ReinforcementWingsBecomeAvailableInsteadOfArriving)
{
    std::string objects = player() + text(ship_entry("Help 1", cue("( false )")));
    start(objects, wing_text("Help", "\"Help 1\"", 1, 0, cue("( has-time-elapsed 1 )"), "+Flags: ( \"reinforcement\" )\n"),
          "#Background bitmaps", "$Name: Help\n$Type: Attack/Protect\n$Num times: 1\n\n#Background bitmaps");
    ASSERT_EQ(Num_reinforcements, 1);
    EXPECT_FALSE(Reinforcements[0].flags & REINFORCEMENT_AVAILABLE);
    runner.step(45);
    EXPECT_TRUE(Reinforcements[0].flags & REINFORCEMENT_AVAILABLE);
    EXPECT_FALSE(present("Help 1"));
}

TEST_F(ArrivalFlowTest, ArrivalMessagesForFriendsAndPacedForEnemies)
{
    std::string objects = player();
    objects += text(ship_entry("Beta 1", cue("( false )")));
    objects += text(ship_entry("Vulture 1", cue("( false )"), "Heron", "Hostile", "0, 0, 3000"));
    objects += text(ship_entry("Raven 1", cue("( false )"), "Heron", "Hostile", "0, 0, -3000"));
    start(objects, wing_text("Beta", "\"Beta 1\"", 1, 0, cue("( has-time-elapsed 1 )")) +
                       wing_text("Vulture", "\"Vulture 1\"", 1, 0, cue("( has-time-elapsed 2 )")) +
                       wing_text("Raven", "\"Raven 1\"", 1, 0, cue("( has-time-elapsed 10 )")));
    runner.step(30 * 12);
    const auto queued = runner.lines("message queued");
    int beta = 0;
    int enemy = 0;
    for (const auto &l : queued) {
        if (l.text == "message queued Beta Arrived from Beta 1") {
            beta++;
            EXPECT_NEAR(l.time, 1.0f, 0.1f);
        }
        if (l.text.find("message queued Arrive Enemy") == 0) {
            enemy++;
            // 2 to 3 s after the first hostile wing.
            EXPECT_GE(l.time, 2.0f + 2.0f - 0.05f);
            EXPECT_LE(l.time, 2.0f + 3.0f + 0.05f);
        }
    }
    EXPECT_EQ(beta, 1) << runner.report_text();
    EXPECT_EQ(enemy, 1) << runner.report_text();
}

TEST_F(ArrivalFlowTest, TheSameSeedGivesTheSameReport)
{
    std::string objects = player();
    for (const char *n : {"Wolf A", "Wolf B"}) {
        objects += text(ship_entry(n, cue("( false )"), "Heron", "Hostile", "0, 0, 2000"));
    }
    objects += text(ship_entry("Near", cue("( has-time-elapsed 1 )", 0, "Near Ship\n+Arrival Distance: 200\n$Arrival Anchor: Alpha 1")));
    const std::string wings =
        wing_text("Wolf", "\"Wolf A\" \"Wolf B\"", 2, 0, cue("( has-time-elapsed 2 )"), "+Wave Delay Min: 3\n+Wave Delay Max: 9\n");
    auto play = [&](unsigned seed) {
        MissionRunner r;
        r.use_bundled_data();
        r.mission("same.cv2", missiontest::mission_with(objects, wings));
        EXPECT_TRUE(r.start("same.cv2", seed));
        r.step(30 * 3);
        ship_vanish(&obj_array[r.ship_objnum("Wolf 1")]);
        ship_vanish(&obj_array[r.ship_objnum("Wolf 2")]);
        r.step(30 * 12);
        std::string positions;
        for (const std::string &name : r.ships_present()) {
            const object *o = &obj_array[r.ship_objnum(name.c_str())];
            positions += name + " " + std::to_string(o->pos.x) + " " + std::to_string(o->pos.z) + "\n";
        }
        mission_parse_release();
        return r.report_text() + positions;
    };
    const std::string first = play(7);
    EXPECT_EQ(first, play(7));
    EXPECT_NE(first.find("Wolf 3"), std::string::npos);
}

}  // namespace
