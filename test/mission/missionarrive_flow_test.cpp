// Arrivals in play, through the headless mission runner on the bundled data:
// lone ships on cues and delays, docked groups, wrecks, fighter-bay
// arrivals, wing waves, reinforcements and arrival messages.
#include "mission/mission_fixture.h"
#include "mission/ship_mission_fixture.h"
#include "support/mission_runner.h"

#include "debris/debris.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using shipmission::entry;
using shipmission::text;

// Builds the arrival lines of a ship or wing, in the order location, delay, cue. A delay of 0
// writes no delay line at all. The location goes in as it is, so a caller may pass further lines
// inside it, as the "Near Ship" arrival does with its distance and anchor.
std::string cue(const std::string &formula, int delay = 0, const std::string &location = "Hyperspace")
{
    std::string t = "$Arrival Location: " + location + "\n";
    if (delay > 0) {
        t += "+Arrival Delay: " + std::to_string(delay) + "\n";
    }
    return t + "$Arrival Cue: " + formula + "\n";
}

// Returns the entry rather than its text so that a test can still set the tail or the departure
// before it calls text(). The arrival must be whole lines, as cue() makes them.
entry ship_entry(const char *name, const std::string &arrival, const char *cls = "Kestrel",
                 const char *team = "Friendly", const char *pos = "0, 0, 0")
{
    entry e{name, cls, team, pos};
    e.arrival = arrival;
    return e;
}

// The player's ship, there from the start. The tests put it first among the objects, so it takes
// the first parse object and the ships added after it begin at index 1.
std::string player()
{
    return text(ship_entry("Alpha 1", cue("( true )")));
}

// The ships come as quoted names separated by spaces and go between the parentheses of the list.
// The departure cue is false, so a wing leaves a test only by what the test does to it. The tail
// follows the ship list and carries the optional lines, such as flags or wave delays.
std::string wing_text(const std::string &name, const std::string &ships, int waves, int threshold,
                      const std::string &arrival, const std::string &tail = "")
{
    return "$Name: " + name + "\n$Waves: " + std::to_string(waves) + "\n$Wave Threshold: " +
           std::to_string(threshold) + "\n$Special Ship: 0\n" + arrival +
           "$Departure Location: Hyperspace\n$Departure Cue: ( false )\n$Ships: ( " + ships + " )\n" + tail + "\n";
}

class ArrivalFlowTest : public ::testing::Test {
protected:
    // The game mode and the network type are globals that outlive a runner, so each test sets them
    // to single player first, whatever ran before it.
    void SetUp() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
    }
    // Repeated after the test because a failed ASSERT can end a test body early, before its own
    // clean-up.
    void TearDown() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
    }

    // Loads and starts a mission made from the object and wing text. The optional pair replaces a
    // piece of the finished mission text, for sections that the objects and wings do not cover.
    // The bundled data and the mission have to be in place before the runner starts.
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
        // The scan runs from the oldest entry, so a name logged more than once gives its earliest
        // time. The -1 lies below any mission time, which lets a check for 0 or more tell "logged"
        // from "not logged".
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
    // The delay counts from the moment the cue turns true: Courier is due at 0 + 4 = 4 s and Scout
    // at 3 + 2 = 5 s. The eight seconds played below leave room for both.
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
    // A ship that has arrived is off the arrival list, while one whose cue is false stays on it,
    // still waiting.
    EXPECT_EQ(mission_find_arrival_parse_object("Courier"), nullptr);
    EXPECT_NE(mission_find_arrival_parse_object("Never"), nullptr);
}

TEST_F(ArrivalFlowTest, ADockedGroupArrivesDockedWithOneLeader)
{
    // Box is listed before Home and names it as its dock partner, so the leader found below cannot
    // come from the order in the mission. Both have the same cue, due at 2 s.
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
    // The follower's own cue is replaced by the locked false one, so it cannot arrive by itself;
    // it comes in only with its leader.
    EXPECT_EQ(box_p->arrival_cue, Sexp_locked_false);
    EXPECT_FALSE(present("Home"));
    EXPECT_FALSE(present("Box"));

    runner.step(30 * 3);
    ASSERT_TRUE(present("Home"));
    ASSERT_TRUE(present("Box"));
    // Compared exactly, without a tolerance: the group is made in one go, so both entries carry
    // the same mission time.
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
    // Absence alone would also fit a ship still waiting on its false cue. Together with the empty
    // arrival list lookup above, it shows that the ship was made and then broken up.
    EXPECT_FALSE(present("Wreck"));
    EXPECT_TRUE(present("Alpha 1"));
}

TEST_F(ArrivalFlowTest, WingWavesWaitForTheThresholdAndTakeNewNames)
{
    std::string objects = player();
    for (const char *n : {"Wolf A", "Wolf B"}) {
        objects += text(ship_entry(n, cue("( false )"), "Heron", "Hostile", "0, 0, 2000"));
    }
    // Three waves of two with a threshold of 1. A wing of several waves numbers its ships instead
    // of using the names in the mission, and the numbers run on: 1 and 2, then 3 and 4, then 5 and
    // 6.
    start(objects, wing_text("Wolf", "\"Wolf A\" \"Wolf B\"", 3, 1, cue("( true )")));
    // A reference, so the checks after each step read the wing's current counts.
    const wing_record &w = Wings[0];
    // Checked before any frame is stepped: a wing whose cue is already true has its first wave in
    // when the mission starts.
    EXPECT_EQ(w.wave, 1);
    EXPECT_EQ(w.present_count, 2);
    EXPECT_TRUE(present("Wolf 1"));
    EXPECT_TRUE(present("Wolf 2"));

    // Two present: above the threshold, no wave.
    runner.step(10);
    EXPECT_EQ(w.wave, 1);

    ship_vanish(&obj_array[runner.ship_objnum("Wolf 1")]);
    runner.step(3);
    // One ship left equals the threshold, which is enough to call the next wave: 1 + 2 = 3
    // present.
    EXPECT_EQ(w.wave, 2);
    EXPECT_TRUE(present("Wolf 3"));
    EXPECT_TRUE(present("Wolf 4"));
    EXPECT_EQ(w.present_count, 3);
    // The last wave takes the members off the arrival list.
    EXPECT_NE(mission_find_arrival_parse_object("Wolf 4"), nullptr);
    ship_vanish(&obj_array[runner.ship_objnum("Wolf 3")]);
    ship_vanish(&obj_array[runner.ship_objnum("Wolf 4")]);
    // Only Wolf 2 remains of the three, so the count is back at the threshold and the third and
    // last wave is called.
    runner.step(3);
    EXPECT_EQ(w.wave, 3);
    EXPECT_TRUE(present("Wolf 5"));
    EXPECT_EQ(mission_find_arrival_parse_object("Wolf 5"), nullptr);
    EXPECT_EQ(mission_find_arrival_parse_object("Wolf 6"), nullptr);
    // Waves arriving in flight are logged with their wave number.
    const auto logged = runner.lines("log 4 Wolf ");
    // Two lines for three waves: the first wave was in at the start and has no line here. The
    // comparison stops after 15 characters, just past the wave number, to leave out the rest of
    // the line.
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
    // 45 frames are 1.5 s, half a second past the cue.
    runner.step(45);
    EXPECT_TRUE(present("Kite A"));
    EXPECT_TRUE(present("Kite B"));
    EXPECT_NEAR(logged_at(LOG_WING_ARRIVED, "Kite"), 1.0f, 0.1f);
}

TEST_F(ArrivalFlowTest, ALaterWaveUsesTheCuesTheFirstWaveLeftBehind)
{
    entry member = ship_entry("Wolf A", cue("( false )"), "Heron", "Hostile", "0, 0, 2000");
    // The departure cue is set far beyond the length of the test, so that it stays false while its
    // nodes are examined.
    member.departure = "$Departure Location: Hyperspace\n$Departure Cue: ( has-time-elapsed 500 )\n";
    start(player() + text(member), wing_text("Wolf", "\"Wolf A\"", 2, 0, cue("( true )")));
    // Index 0 is the player, so index 1 is the wing's only member. It already carries the numbered
    // name of the first wave.
    const parse_object *p = &Parse_objects[1];
    ASSERT_STREQ(p->name, "Wolf 1");
    const int departure = p->departure_cue;
    ASSERT_GE(departure, 0);

    // The first wave dies: its ship lets go of the formulas it was made with.
    ship_vanish(&obj_array[runner.ship_objnum("Wolf 1")]);
    runner.step(3);
    ASSERT_TRUE(present("Wolf 2"));
    // The formula belongs to the parse object as much as to the ship made from it. Were the nodes
    // freed with Wolf 1, the next wave would get a cue whose nodes could be handed out for
    // something else. The text check and the equal index show that Wolf 2 has the very same
    // formula.
    EXPECT_NE(Sexp_nodes[departure].type, SEXP_NODE_FREE);
    EXPECT_STREQ(Sexp_nodes[departure].text, "has-time-elapsed");
    EXPECT_EQ(ship_of_object(&obj_array[runner.ship_objnum("Wolf 2")])->departure_cue, departure);
    EXPECT_NE(Sexp_nodes[Wings[0].arrival_cue].type, SEXP_NODE_FREE);
    // One more second in play shows that Wolf 2 does not leave on a spoiled departure cue.
    runner.step(30);
    EXPECT_TRUE(present("Wolf 2"));
}

TEST_F(ArrivalFlowTest, ReinforcementWingsBecomeAvailableInsteadOfArriving)
{
    std::string objects = player() + text(ship_entry("Help 1", cue("( false )")));
    // The edit puts the reinforcement entry in front of the background heading and then writes the
    // heading back, so the section after it is still found. The entry is tied to the wing by the
    // name "Help".
    start(objects, wing_text("Help", "\"Help 1\"", 1, 0, cue("( has-time-elapsed 1 )"), "+Flags: ( \"reinforcement\" )\n"),
          "#Background bitmaps", "$Name: Help\n$Type: Attack/Protect\n$Num times: 1\n\n#Background bitmaps");
    ASSERT_EQ(Num_reinforcements, 1);
    EXPECT_FALSE(Reinforcements[0].flags & REINFORCEMENT_AVAILABLE);
    // 1.5 s takes the wing past its cue at 1 s. For a reinforcement the cue sets the available
    // flag and brings no ship in.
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
    // Plays to 12 s, which takes in the second hostile wing at 10 s.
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
    // Arrives at a distance of 200 from the player's ship without a given direction, which is why
    // its position is part of what the two flights compare.
    objects += text(ship_entry("Near", cue("( has-time-elapsed 1 )", 0, "Near Ship\n+Arrival Distance: 200\n$Arrival Anchor: Alpha 1")));
    const std::string wings =
        wing_text("Wolf", "\"Wolf A\" \"Wolf B\"", 2, 0, cue("( has-time-elapsed 2 )"), "+Wave Delay Min: 3\n+Wave Delay Max: 9\n");
    // Each call has a runner of its own, so the second flight starts from a fresh load with
    // nothing but the seed in common.
    auto play = [&](unsigned seed) {
        MissionRunner r;
        r.use_bundled_data();
        r.mission("same.cv2", missiontest::mission_with(objects, wings));
        EXPECT_TRUE(r.start("same.cv2", seed));
        r.step(30 * 3);
        ship_vanish(&obj_array[r.ship_objnum("Wolf 1")]);
        ship_vanish(&obj_array[r.ship_objnum("Wolf 2")]);
        // The first wave is gone at 3 s and the longest wave delay is 9 s, so the second wave is
        // due by about 12 s, inside the 15 s played.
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
    // Two equal reports would prove little if the wave with the drawn delay had not come in
    // either; this shows that the comparison covers it.
    EXPECT_NE(first.find("Wolf 3"), std::string::npos);
}

// ---------------------------------------------------------------- bay arrivals

// Ships launched from a carrier's fighter bay: they wait for a carrier that
// has not arrived, give up on one that is gone, and wait while every bay is
// destroyed.
TEST_F(ArrivalFlowTest, BayArrivalsWaitForTheirCarrier)
{
    // Makes a ship that arrives from a docking bay. The anchor names the carrier, which must be a
    // ship of the same mission.
    auto from_bay = [](const char *name, const char *carrier, const char *cue_text, const char *pos) {
        entry e = ship_entry(name, "$Arrival Location: Docking Bay\n$Arrival Anchor: " + std::string(carrier) +
                                       "\n$Arrival Cue: " + cue_text + "\n",
                             "Kestrel", "Friendly", pos);
        return text(e);
    };
    std::string objects = player();
    // Tender 1 comes at 3 s; its fighter is due at 1 s.
    objects += text(ship_entry("Tender 1", cue("( has-time-elapsed 3 )"), "Tender", "Friendly", "0, 0, 1000"));
    objects += from_bay("Early", "Tender 1", "( has-time-elapsed 1 )", "0, 0, 1000");
    // Tender 2 leaves at 1 s, before its fighter and its wing are due.
    objects += text(ship_entry("Tender 2", cue("( true )"), "Tender", "Friendly", "1000, 0, 1000"));
    objects += from_bay("Late", "Tender 2", "( has-time-elapsed 2 )", "1000, 0, 1000");
    objects += text(ship_entry("Bay A", cue("( false )"), "Kestrel", "Friendly", "1000, 0, 1000"));
    objects += text(ship_entry("Bay B", cue("( false )"), "Kestrel", "Friendly", "1000, 0, 1000"));
    // Tender 3's bay is shot away before its fighter is due.
    objects += text(ship_entry("Tender 3", cue("( true )"), "Tender", "Friendly", "-1000, 0, 1000"));
    objects += from_bay("Held", "Tender 3", "( has-time-elapsed 2 )", "-1000, 0, 1000");
    const std::string wings =
        wing_text("Bay", "\"Bay A\" \"Bay B\"", 2, 0,
                  "$Arrival Location: Docking Bay\n$Arrival Anchor: Tender 2\n$Arrival Cue: ( has-time-elapsed 2 )\n");

    // Set up by hand instead of through start(), because write_tender has to add to the runner's
    // world after the bundled data is chosen and before the mission starts.
    runner.use_bundled_data();
    shipmission::write_tender(runner.world());
    runner.mission("bay.cv2", missiontest::mission_with(objects, wings));
    ASSERT_TRUE(runner.start("bay.cv2"));
    ASSERT_TRUE(present("Tender 2"));
    ASSERT_TRUE(present("Tender 3"));
    ship_subsys *bay = ship_find_subsys_by_name(ship_of_object(&obj_array[runner.ship_objnum("Tender 3")]),
                                                "fighterbay01");
    ASSERT_NE(bay, nullptr);
    const float bay_hits = bay->current_hits;
    // Done at the start, well before the fighter's cue at 2 s. The old hits are kept so that the
    // bay can be brought back later.
    bay->current_hits = 0.0f;

    runner.step(30);
    ship_vanish(&obj_array[runner.ship_objnum("Tender 2")]);
    runner.step(30 * 2);
    // 3 s: nothing launched yet.
    EXPECT_FALSE(present("Early"));
    EXPECT_FALSE(present("Late"));
    EXPECT_FALSE(present("Held"));

    runner.step(30 * 2);
    // The carrier came: its fighter follows it out of the bay.
    ASSERT_TRUE(present("Tender 1"));
    EXPECT_TRUE(present("Early"));
    // The same time is allowed, but not an earlier one. A fighter with no log entry would give -1
    // and fail here too.
    EXPECT_GE(logged_at(LOG_SHIP_ARRIVED, "Early"), logged_at(LOG_SHIP_ARRIVED, "Tender 1"));
    // The carrier that left takes its fighter and its wing's waves with it.
    EXPECT_FALSE(present("Late"));
    const parse_object *late = mission_find_arrival_parse_object("Late");
    // The fighter stays on the arrival list but is marked as unable to arrive, unlike a ship that
    // came in and was taken off.
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->flags & P_SF_CANNOT_ARRIVE);
    const wing_record &bay_wing = Wings[wing_lookup_by_name("Bay", 1)];
    EXPECT_TRUE(bay_wing.flags & WF_WING_GONE);
    // The wing is run through to its last wave without launching: two waves of two ships count as
    // 4 departed and none destroyed.
    EXPECT_EQ(bay_wing.wave, 2);
    EXPECT_EQ(bay_wing.departed_total, 4);
    EXPECT_EQ(bay_wing.destroyed_total, 0);
    // No bay works on Tender 3: its fighter waits, and comes once one does.
    EXPECT_FALSE(present("Held"));
    // A destroyed bay can be mended, so it only holds the fighter back. The mark is kept for a
    // carrier that is gone.
    EXPECT_FALSE(mission_find_arrival_parse_object("Held")->flags & P_SF_CANNOT_ARRIVE);
    bay = ship_find_subsys_by_name(ship_of_object(&obj_array[runner.ship_objnum("Tender 3")]), "fighterbay01");
    bay->current_hits = bay_hits;
    // Two frames are enough, since the fighter's cue has been true since 2 s and only the bay was
    // holding it.
    runner.step(2);
    EXPECT_TRUE(present("Held"));
}

// ---------------------------------------------------------------- wave limits and delays

TEST_F(ArrivalFlowTest, NoMoreThanSixOfAWingArePresent)
{
    std::string objects = player();
    std::string names;
    for (const char *n : {"Wolf A", "Wolf B", "Wolf C", "Wolf D"}) {
        objects += text(ship_entry(n, cue("( false )"), "Heron", "Hostile", "0, 0, 2000"));
        names += std::string("\"") + n + "\" ";
    }
    // Four ships a wave with a threshold of 3, so a single loss calls the next wave while three
    // are still flying.
    start(objects, wing_text("Wolf", names, 3, 3, cue("( true )")));
    const wing_record &w = Wings[wing_lookup_by_name("Wolf", 1)];
    ASSERT_EQ(w.present_count, 4);
    ship_vanish(&obj_array[runner.ship_objnum("Wolf 1")]);
    runner.step(3);
    // Three present at the threshold: the next wave of four comes, cut to
    // the three that fit beside them.
    EXPECT_EQ(w.wave, 2);
    // 3 left + 3 new = 6. The fourth ship of the wave, which would have been Wolf 8, is not made.
    EXPECT_EQ(w.present_count, 6);
    for (const char *n : {"Wolf 5", "Wolf 6", "Wolf 7"}) {
        EXPECT_TRUE(present(n)) << n;
    }
    EXPECT_FALSE(present("Wolf 8"));
    // With six present each slot is in use, so the new ships must also have filled the one that
    // Wolf 1 left.
    for (int i = 0; i < MAX_SHIPS_PER_WING; i++) {
        EXPECT_GE(w.ships[i], 0) << i;
    }
}

// Mission time (s) at which the wing's second wave arrived after the first
// was destroyed at 1 s, single player or as a multiplayer server.
float second_wave_time(bool multiplayer)
{
    // A runner of its own, so one test can fly the same mission in both modes. The checks in here
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    MissionRunner r;
    r.use_bundled_data();
    std::string objects = player();
    objects += text(ship_entry("Wolf A", cue("( false )"), "Heron", "Hostile", "0, 0, 2000"));
    // The same minimum and maximum take the chance out of the delay, so the arrival time can be
    // worked out exactly.
    r.mission("waves.cv2",
              missiontest::mission_with(objects, wing_text("Wolf", "\"Wolf A\"", 2, 0, cue("( true )"),
                                                           "+Wave Delay Min: 3\n+Wave Delay Max: 3\n")));
    EXPECT_TRUE(r.start("waves.cv2"));
    // Switched on only after the start, so the mission loads the same way in both modes and just
    // the play differs. The server flag makes the local player the one who runs the arrivals.
    if (multiplayer) {
        game_mode |= GM_MULTIPLAYER;
        local_net_player = &net_players[0];
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    }
    // Frames of a whole number of milliseconds keep the game clock and the
    // mission time in step over the long delay.
    const float frame = 0.025f;
    // 40 frames of 0.025 s make exactly 1 s.
    r.step(40, frame);
    ship_vanish(&obj_array[r.ship_objnum("Wolf 1")]);
    r.run_until([&] { return r.ship_objnum("Wolf 2") >= 0; }, 30.0f, frame);
    float at = -1.0f;
    for (int i = 0; i < Num_log_entries; i++) {
        // The index of the entry holds the wave number, so this takes the second wave and passes
        // over the others. Without such an entry the result stays -1.
        if (Mission_log[i].type == LOG_WING_ARRIVED && Mission_log[i].index == 2) {
            at = f2fl(Mission_log[i].time);
        }
    }
    // These globals outlast the runner and would turn the next flight into a multiplayer one.
    game_mode = GM_NORMAL;
    local_net_player = nullptr;
    net_players[0].flags = 0;
    return at;
}

TEST_F(ArrivalFlowTest, WaveDelaysAreLongerInMultiplayer)
{
    EXPECT_NEAR(second_wave_time(false), 1.0f + 3.0f, 0.06f);
    // The wave is lost at 1 s and the set delay is 3 s: 4 s in single player, and 7 s more, 11 s
    // in all, as a server.
    EXPECT_NEAR(second_wave_time(true), 1.0f + 3.0f + 7.0f, 0.06f);
}

// Arrival messages of a team game: each of the two teams hears its own
// "Arrive Enemy" from Command, at most once in 30 s; wings of other IFFs
// announce nothing. played_as_team is the local player's team; the times
// the message was queued locally come back.
std::vector<float> team_arrival_messages(int played_as_team)
{
    MissionRunner r;
    r.use_bundled_data();
    std::string objects = player();
    objects += text(ship_entry("Red A", cue("( false )"), "Kestrel", "Friendly", "0, 0, 1000"));
    objects += text(ship_entry("Blue A", cue("( false )"), "Heron", "Hostile", "0, 0, -1000"));
    objects += text(ship_entry("Grey A", cue("( false )"), "Heron", "Neutral", "1000, 0, 0"));
    objects += text(ship_entry("Red B", cue("( false )"), "Kestrel", "Friendly", "-1000, 0, 0"));
    // The wings come one by one at 1, 2, 3 and 5 s, so the time of a message tells which arrival
    // caused it.
    r.mission("teams.cv2",
              missiontest::mission_with(objects, wing_text("Red", "\"Red A\"", 1, 0, cue("( has-time-elapsed 1 )")) +
                                                     wing_text("Blue", "\"Blue A\"", 1, 0, cue("( has-time-elapsed 2 )")) +
                                                     wing_text("Grey", "\"Grey A\"", 1, 0, cue("( has-time-elapsed 3 )")) +
                                                     wing_text("Redtwo", "\"Red B\"", 1, 0, cue("( has-time-elapsed 5 )"))));
    EXPECT_TRUE(r.start("teams.cv2"));
    game_mode |= GM_MULTIPLAYER;
    netgame.type_flags = NG_TYPE_TEAM;
    local_net_player = &net_players[0];
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    net_players[0].team = played_as_team;
    r.step(30 * 8);
    std::vector<float> at;
    for (const auto &l : r.lines("message queued Arrive Enemy")) {
        EXPECT_EQ(l.text, "message queued Arrive Enemy from Command");
        at.push_back(l.time);
    }
    // These two arrivals are expected to add no message, which means something only if the ships
    // did come in.
    EXPECT_TRUE(r.ship_objnum("Grey A") >= 0) << r.report_text();
    EXPECT_TRUE(r.ship_objnum("Red B") >= 0) << r.report_text();
    game_mode = GM_NORMAL;
    netgame.type_flags = 0;
    local_net_player = nullptr;
    // The whole record is replaced, since the team was changed as well as the flags.
    net_players[0] = net_player();
    return at;
}

TEST_F(ArrivalFlowTest, TeamGamesAnnounceArrivalsPerTeam)
{
    const std::vector<float> red = team_arrival_messages(0);
    // One message for team 0, at the arrival of Red. Redtwo at 5 s falls inside the 30 s pause and
    // adds none.
    ASSERT_EQ(red.size(), 1u);
    EXPECT_NEAR(red[0], 1.0f, 0.1f);
    const std::vector<float> blue = team_arrival_messages(1);
    ASSERT_EQ(blue.size(), 1u);
    // Team 1 is timed apart from team 0: its message comes with Blue at 2 s, although the other
    // team's went out only a second before.
    EXPECT_NEAR(blue[0], 2.0f, 0.1f);
}

}  // namespace
