// Our first mission, "sm-picket", played headless by the mission runner on
// the bundled data: it loads with every section and passes the formula
// check, the raider waves and the bomber arrive on their cues, the events
// and directives progress in order, the mission messages are queued and
// played in order with their HUD lines, and the goals resolve with their
// log entries. The kills are driven through the ships' death path so the
// test holds whatever the fighters' own skill is.
#include "support/mission_runner.h"

#include "mission/missionbriefcommon.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "starfield/starfield.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

class PicketMissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner.use_bundled_data();
        runner.set_player_ai(true);
        ASSERT_TRUE(runner.start("sm-picket.cv2", 3));
    }

    bool present(const char *name) const { return runner.ship_objnum(name) >= 0; }

    // Sends the ship into its death roll as a hull at zero would; nothing
    // when it is gone or dying already (the wingmen may have got it).
    void kill(const char *name) { runner.kill_ship(name); }

    const mission_event *event(const char *name) const { return runner.event(name); }

    bool event_done(const char *name) const
    {
        const mission_event *e = event(name);
        return e && e->formula < 0;
    }

    const mission_goal *goal(const char *name) const { return runner.goal(name); }

    // Mission time of the first log entry of the type naming primary; -1 when
    // none.
    float logged_at(int type, const char *primary) const
    {
        for (int i = 0; i < Num_log_entries; i++) {
            if (Mission_log[i].type == type && !strcmp(Mission_log[i].primary_name, primary)) {
                return f2fl(Mission_log[i].time);
            }
        }
        return -1.0f;
    }

    // Names of the messages in the order the report shows them with the
    // prefix ("message queued ", "message playing ").
    std::vector<std::string> messages(const std::string &prefix) const
    {
        std::vector<std::string> out;
        for (const auto &l : runner.lines(prefix)) {
            out.push_back(l.text.substr(prefix.size()));
        }
        return out;
    }

    bool wait_for(const std::function<bool()> &until, float seconds) { return runner.wait_for(until, seconds); }

    // Plays the raid through: both raider waves and the bomber killed as
    // they come.
    void play_the_raid()
    {
        ASSERT_TRUE(wait_for([&] { return present("Raider 1") && present("Raider 2"); }, 20.0f))
            << runner.report_text();
        runner.step(30);
        kill("Raider 1");
        kill("Raider 2");
        ASSERT_TRUE(wait_for([&] { return present("Raider 3") && present("Raider 4"); }, 30.0f))
            << runner.report_text();
        runner.step(30);
        kill("Raider 3");
        kill("Raider 4");
        ASSERT_TRUE(wait_for([&] { return event_done("Destroy the raiders"); }, 30.0f)) << runner.report_text();
        ASSERT_TRUE(wait_for([&] { return present("Hammer 1"); }, 30.0f)) << runner.report_text();
        runner.step(30);
        kill("Hammer 1");
        ASSERT_TRUE(wait_for([&] { return event_done("Sector clear"); }, 30.0f)) << runner.report_text();
        // Time for the last message to be played.
        runner.step(30 * 10);
    }

    MissionRunner runner;
};

TEST_F(PicketMissionTest, LoadsWithEverySectionAndPassesTheFormulaCheck)
{
    // Started through the game's own road: the formula check at the end of
    // the load found nothing to stop on.
    ASSERT_NE(Player_ship, nullptr);
    EXPECT_STREQ(Player_ship->ship_name, "Alpha 1");
    for (const char *name : {"Alpha 1", "Alpha 2", "Alpha 3", "Warden", "Depot 1"}) {
        EXPECT_TRUE(present(name)) << name;
    }
    for (const char *name : {"Raider 1", "Raider A", "Hammer 1"}) {
        EXPECT_FALSE(present(name)) << name;
    }
    EXPECT_EQ(Ship_classes[Ships[ship_find_by_name("Warden", 0)].ship_class].name, std::string("Bastion"));
    EXPECT_EQ(Ship_classes[Ships[ship_find_by_name("Depot 1", 0)].ship_class].name, std::string("Coffer"));
    EXPECT_STREQ(Ships[ship_find_by_name("Alpha 2", 0)].ship_name, "Alpha 2");
    EXPECT_FALSE(obj_array[runner.ship_objnum("Alpha 2")].flags & OBJ_FLAG_PLAYER_SHIP);

    // The raiders: two waves of two, waiting for their cue.
    const int raider = wing_lookup_by_name("Raider", 1);
    ASSERT_GE(raider, 0);
    EXPECT_EQ(Wings[raider].waves, 2);
    EXPECT_EQ(Wings[raider].wave, 0);
    EXPECT_EQ(Wings[raider].ships_per_wave, 2);
    EXPECT_EQ(Starting_wings[0], wing_lookup_by_name("Alpha"));

    // Briefing of three stages with icons, a debriefing for each outcome.
    ASSERT_EQ(Briefings[0].num_stages, 3);
    EXPECT_EQ(Briefings[0].stages[0].num_icons, 4);
    EXPECT_EQ(Briefings[0].stages[1].num_icons, 3);
    EXPECT_EQ(Briefings[0].stages[0].num_lines, 1);
    EXPECT_STREQ(Briefings[0].stages[1].icons[2].label, "Hammer 1");
    EXPECT_EQ(Debriefings[0].num_stages, 2);

    // One goal of each kind.
    ASSERT_EQ(Num_goals, 3);
    EXPECT_EQ(Mission_goals[0].type & GOAL_TYPE_MASK, GOAL_TYPE_PRIMARY);
    EXPECT_EQ(Mission_goals[1].type & GOAL_TYPE_MASK, GOAL_TYPE_SECONDARY);
    EXPECT_EQ(Mission_goals[2].type & GOAL_TYPE_MASK, GOAL_TYPE_BONUS);
    for (int i = 0; i < Num_goals; i++) {
        EXPECT_EQ(Mission_goals[i].status, GOAL_INCOMPLETE) << Mission_goals[i].name;
    }

    // Events with two directives, our own messages beside the built-in ones.
    EXPECT_EQ(Num_mission_events, 7);
    ASSERT_NE(event("Destroy the raiders"), nullptr);
    ASSERT_NE(event("Destroy the raiders")->objective_text, nullptr);
    EXPECT_STREQ(event("Destroy the raiders")->objective_text, "Destroy Raider wing");
    ASSERT_NE(event("Stop the bomber")->objective_text, nullptr);
    int own_messages = 0;
    for (int i = 0; i < Num_messages; i++) {
        for (const char *name : {"Picket Orders", "Raiders Inbound", "Bomber Inbound", "Sector Clear", "Warden Lost"}) {
            own_messages += !strcmp(Messages[i].name, name);
        }
    }
    EXPECT_EQ(own_messages, 5);

    // The player's pools: our classes and weapons.
    const team_pool &pool = Team_pools[0];
    ASSERT_EQ(pool.ship_choice_count, 3);
    const char *classes[3] = {"Kestrel", "Heron", "Mallard"};
    const int amounts[3] = {4, 2, 2};
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(Ship_classes[pool.ship_choice_class[i]].name, classes[i]);
        EXPECT_EQ(pool.ship_choice_amount[i], amounts[i]);
    }
    EXPECT_EQ(pool.weapon_amount[weapon_class_lookup_by_name("Hornet Missile")], 160);
    EXPECT_EQ(pool.weapon_amount[weapon_class_lookup_by_name("Rail Gun")], 4);

    // Support allowed, the waypoint path, the star background.
    EXPECT_NE(Mission_info.support.max_support_ships, 0);
    ASSERT_EQ(Num_waypoint_lists, 1);
    EXPECT_STREQ(Waypoint_lists[0].name, "Picket Line");
    EXPECT_EQ(Waypoint_lists[0].count, 4);
    EXPECT_EQ(Num_stars, 800);
}

TEST_F(PicketMissionTest, PlayedThroughTheWavesArriveAndTheGoalsResolveInOrder)
{
    play_the_raid();
    const std::string report = runner.report_text();

    // The raiders on their cue (the orders, then 5 s), the second wave after
    // the first is gone, the bomber 15 s after the raiders.
    const mission_event *orders = event("Picket orders");
    ASSERT_TRUE(orders && orders->formula < 0) << report;
    EXPECT_NEAR(f2fl(orders->satisfied_time), 3.0f, 0.1f);
    const float raiders_at = logged_at(LOG_WING_ARRIVED, "Raider");
    EXPECT_NEAR(raiders_at, 8.0f, 0.2f) << report;
    EXPECT_NEAR(logged_at(LOG_SHIP_ARRIVED, "Hammer 1"), raiders_at + 15.0f, 0.2f) << report;
    EXPECT_EQ(runner.lines("log 4 Raider ").size(), 2u) << report;
    EXPECT_GE(logged_at(LOG_WING_DESTROYED, "Raider"), 0.0f) << report;

    // Every event fired, each after the one it waits for.
    for (int i = 0; i < Num_mission_events; i++) {
        const bool expected = strcmp(Mission_events[i].name, "Warden lost") != 0;
        EXPECT_EQ(Mission_events[i].formula < 0 && Mission_events[i].result != 0, expected)
            << Mission_events[i].name << "\n"
            << report;
    }
    const char *order[] = {"Picket orders", "Raiders inbound", "Destroy the raiders", "Sector clear"};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); i++) {
        EXPECT_LT(event(order[i - 1])->satisfied_time, event(order[i])->satisfied_time) << order[i];
    }
    EXPECT_LT(event("Bomber inbound")->satisfied_time, event("Stop the bomber")->satisfied_time);
    EXPECT_LT(event("Stop the bomber")->satisfied_time, event("Sector clear")->satisfied_time);

    // The goals: all three complete, each with its log entry.
    for (const char *name : {"Destroy the raiders", "Protect the Warden", "Keep the depot"}) {
        ASSERT_NE(goal(name), nullptr) << name;
        EXPECT_EQ(goal(name)->status, GOAL_COMPLETE) << name << "\n" << report;
        EXPECT_GE(logged_at(LOG_GOAL_SATISFIED, name), 0.0f) << name;
        EXPECT_LT(logged_at(LOG_GOAL_FAILED, name), 0.0f) << name;
    }
    EXPECT_TRUE(runner.saw("goal Destroy the raiders: complete")) << report;

    // Our messages, queued as their events fired and played in that order,
    // each with its HUD line under its sender.
    std::vector<std::string> own;
    for (const std::string &m : messages("message queued ")) {
        if (m.find("Arrive Enemy") != 0) {
            own.push_back(m);
        }
    }
    const std::vector<std::string> expected_queued = {
        "Picket Orders from Command", "Raiders Inbound from Command", "Bomber Inbound from Warden",
        "Sector Clear from Command"};
    EXPECT_EQ(own, expected_queued) << report;
    // The hostile arrival is announced too.
    EXPECT_NE(report.find("message queued Arrive Enemy"), std::string::npos) << report;

    std::vector<std::string> played;
    for (const std::string &m : messages("message playing ")) {
        if (m != "Arrive Enemy") {
            played.push_back(m);
        }
    }
    const std::vector<std::string> expected_played = {"Picket Orders", "Raiders Inbound", "Bomber Inbound",
                                                      "Sector Clear"};
    EXPECT_EQ(played, expected_played) << report;

    const std::vector<std::string> hud_expected = {
        "hud Command: Alpha, Command. Raiders are on their way to Depot 1. Stay with the Warden.",
        "hud Command: Raider wing is in the sector. Alpha, engage them.",
        "hud Warden: Bomber inbound on our bow! Alpha, get it off us!",
        "hud Command: The sector is clear. Good work, Alpha."};
    size_t next = 0;
    for (const auto &l : runner.lines("hud ")) {
        if (next < hud_expected.size() && l.text == hud_expected[next]) {
            next++;
        }
    }
    EXPECT_EQ(next, hud_expected.size()) << report;

    // Nobody ended the mission for the player: it waits for the jump out.
    EXPECT_TRUE(present("Warden"));
    EXPECT_TRUE(present("Depot 1"));
}

TEST_F(PicketMissionTest, LosingTheWardenFailsTheSecondaryGoal)
{
    ASSERT_TRUE(wait_for([&] { return present("Raider 1"); }, 20.0f)) << runner.report_text();
    kill("Warden");
    ASSERT_TRUE(wait_for([&] { return event_done("Warden lost"); }, 60.0f)) << runner.report_text();
    runner.step(30 * 5);
    const std::string report = runner.report_text();

    EXPECT_EQ(goal("Protect the Warden")->status, GOAL_FAILED) << report;
    EXPECT_GE(logged_at(LOG_GOAL_FAILED, "Protect the Warden"), 0.0f) << report;
    EXPECT_EQ(goal("Destroy the raiders")->status, GOAL_INCOMPLETE) << report;
    EXPECT_EQ(goal("Keep the depot")->status, GOAL_INCOMPLETE) << report;
    EXPECT_NE(report.find("message queued Warden Lost from Command"), std::string::npos) << report;
    EXPECT_NE(report.find("hud Command: We have lost the Warden."), std::string::npos) << report;
}

}  // namespace
