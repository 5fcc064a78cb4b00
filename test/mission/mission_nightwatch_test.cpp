// Our campaign's missions "nw-training", "nw-depot" and "nw-fallback", read
// from the built data set by the real reader and played headless by the
// mission runner: the cast and wings, the briefing and debriefing stages
// with their spoken voices present in the data, the music, the depot's
// goal "Hold the depot" (which picks the campaign's branch) and the
// fallback's "Cover the convoy" resolved both ways by the missions' own
// formulas. Kills go through the ships' death
// path so the tests hold whatever the fighters' own skill is.
#include "support/mission_runner.h"

#include "cfile/cfile.h"
#include "mission/missionbriefcommon.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

// Starts a mission on a runner, then checks the loaded globals (Briefings, Debriefings, Wings,
// Messages, Mission_goals) and what follows as mission time is run forward. The fixture's helpers
// wrap that runner, so start() has to come before them in a test. The load tests compare the
// tables right after the start. The outcome tests wait for ships to arrive, kill some of them,
// wait for the event that records the result, and only then read the goal, the debriefing stages
// and the runner's report. The last test uses no fixture and goes through a list of missions with
// a new runner for each.
class NightWatchTest : public ::testing::Test {
protected:
    // The fatal assertion needs a function returning void, so a failed start is recorded as a test
    // failure and not handed back as a value. The data set and the player's AI are chosen before
    // the runner starts the mission.
    void start(const char *mission)
    {
        runner.use_bundled_data();
        runner.set_player_ai(true);
        ASSERT_TRUE(runner.start(mission, 3)) << runner.report_text();
    }

    // False covers a ship that has not arrived as well as one that is gone. A test that needs to
    // know why a ship is absent must ask something else, as the convoy test does with the mission
    // log.
    bool present(const char *name) const { return runner.ship_objnum(name) >= 0; }

    void kill(const char *name) { runner.kill_ship(name); }

    const mission_event *event(const char *name) const { return runner.event(name); }

    // An event counts as true only when its formula index has gone negative, meaning it is no
    // longer being evaluated, and its last result was not zero. An event still pending gives
    // false, and so does a name the mission lacks, so EXPECT_FALSE on this also passes for a
    // misspelt name.
    bool event_true(const char *name) const
    {
        const mission_event *e = event(name);
        return e && e->formula < 0 && e->result != 0;
    }

    const mission_goal *goal(const char *name) const { return runner.goal(name); }

    bool wait_for(const std::function<bool()> &until, float seconds) { return runner.wait_for(until, seconds); }

    // The voice each stage names, and that the data set holds it.
    static void expect_voices(const std::vector<std::string> &expected, const std::vector<std::string> &named,
                              int folder)
    {
        // The whole lists are compared, so order and count matter too. The check is not fatal:
        // after a mismatch the lookups below still run, on the names the mission really gave.
        EXPECT_EQ(named, expected);
        for (const std::string &name : named) {
            EXPECT_TRUE(cf_exists_in_search_path(name.c_str(), folder)) << name << " is not in the data set";
        }
    }

    // Indices of the debriefing stages whose formulas hold now.
    static std::vector<int> debriefing_shown()
    {
        // The formulas are evaluated at the moment of the call, so the answer follows the
        // mission's present state and can change as it runs. A stage with a negative formula is
        // passed over. The result holds stage indices in ascending order: {1} means the second
        // stage shows and the first does not.
        std::vector<int> shown;
        for (int i = 0; i < Debriefings[0].num_stages; i++) {
            if (Debriefings[0].stages[i].formula >= 0 && sexp_eval(Debriefings[0].stages[i].formula) == 1) {
                shown.push_back(i);
            }
        }
        return shown;
    }

    // Waits for the raider wing, which comes half a minute after the
    // start, and the bombers behind it.
    void wait_for_the_raiders()
    {
        // Two waits are needed because each has its own limit of 60 seconds. The raiders come at
        // about 33 s, and the bombers about 55 s later, at 88 s, which one wait of 60 from the
        // start would not reach.
        ASSERT_TRUE(wait_for([&] { return present("Raider A") && present("Raider B") && present("Raider C"); }, 60.0f))
            << runner.report_text();
        ASSERT_TRUE(wait_for([&] { return present("Hammer 1") && present("Hammer 2"); }, 60.0f))
            << runner.report_text();
    }

    // Googletest builds a new fixture object for each test, so no test sees the runner of another.
    MissionRunner runner;
};

TEST_F(NightWatchTest, TrainingIsACircuitBehindTheInstructorWithSpokenStages)
{
    start("nw-training.cv2");
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(Player_ship, nullptr);
    EXPECT_STREQ(Player_ship->ship_name, "Alpha 1");
    // The comparison is of ordered lists: it fails on an extra ship, a missing one, or the same
    // ships in another order.
    EXPECT_EQ(runner.ships_present(), (std::vector<std::string>{"Alpha 1", "Instructor", "Depot 1"}));

    // The stage count is settled first, since the checks below index stages 0 and 1 directly.
    ASSERT_EQ(Briefings[0].num_stages, 2);
    // A std::string must not be built from a null pointer, so the text is tested before the search
    // in it.
    ASSERT_NE(Briefings[0].stages[0].text, nullptr);
    EXPECT_NE(std::string(Briefings[0].stages[0].text).find("Night Watch"), std::string::npos);
    expect_voices({"nw_training_brief1.ogg", "nw_training_brief2.ogg"},
                  {Briefings[0].stages[0].voice, Briefings[0].stages[1].voice}, CF_TYPE_VOICE_BRIEFINGS);
    ASSERT_EQ(Debriefings[0].num_stages, 2);
    expect_voices({"nw_training_debrief1.ogg", "nw_training_debrief2.ogg"},
                  {Debriefings[0].stages[0].voice, Debriefings[0].stages[1].voice}, CF_TYPE_VOICE_DEBRIEFINGS);
    EXPECT_STREQ(Mission_info.event_music, "Outpost");
    EXPECT_STREQ(Mission_info.briefing_music, "Briefing");

    // The circuit is flown marker by marker: nothing is met by waiting, and
    // the debriefing shows the stage for an unfinished circuit meanwhile.
    ASSERT_EQ(Num_goals, 1);
    EXPECT_STREQ(Mission_goals[0].name, "Fly the circuit");
    runner.step(30 * 3);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE) << runner.report_text();
    // Only the second stage, index 1, may hold while the goal is incomplete.
    EXPECT_EQ(debriefing_shown(), std::vector<int>{1});
    EXPECT_TRUE(runner.saw("message queued Follow Me from Instructor")) << runner.report_text();
}

TEST_F(NightWatchTest, DepotLoadsItsCastWingsStagesAndVoices)
{
    start("nw-depot.cv2");
    ASSERT_NE(Player_ship, nullptr);
    EXPECT_STREQ(Player_ship->ship_name, "Alpha 1");
    EXPECT_EQ(runner.ships_present(), (std::vector<std::string>{"Depot 1", "Alpha 1", "Alpha 2", "Alpha 3"}));
    // The std::string on one side makes this a comparison of characters and not of addresses.
    EXPECT_EQ(Ship_classes[Ships[ship_find_by_name("Depot 1", 0)].ship_class].name, std::string("Holdfast"));

    // The player's wing of three answers orders; the raiders wait for
    // their cue.
    const int alpha = wing_lookup_by_name("Alpha", 1);
    // A negative index means the wing was not found. The check is fatal because the index is used
    // on Wings right after.
    ASSERT_GE(alpha, 0);
    // Starting_wings holds indices into Wings, the same kind of number the lookup returns, so the
    // two can be compared directly.
    EXPECT_EQ(Starting_wings[0], alpha);
    EXPECT_EQ(Wings[alpha].present_count, 3);
    const int raider = wing_lookup_by_name("Raider", 1);
    ASSERT_GE(raider, 0);
    EXPECT_EQ(Wings[raider].ships_per_wave, 3);
    // The wing is defined with three ships to a wave, yet none is present: it exists in the table
    // before it arrives.
    EXPECT_EQ(Wings[raider].present_count, 0);

    ASSERT_EQ(Briefings[0].num_stages, 2);
    EXPECT_EQ(Briefings[0].stages[0].num_icons, 2);
    EXPECT_EQ(Briefings[0].stages[1].num_icons, 4);
    // Icons 2 and 3 are the last two of this stage's four; the first stage has only two icons, so
    // these indices are valid here alone.
    EXPECT_STREQ(Briefings[0].stages[1].icons[2].label, "Raider");
    EXPECT_STREQ(Briefings[0].stages[1].icons[3].label, "Hammer");
    const int hammer = wing_lookup_by_name("Hammer", 1);
    ASSERT_GE(hammer, 0);
    EXPECT_EQ(Wings[hammer].ships_per_wave, 2);
    expect_voices({"nw_depot_brief1.ogg", "nw_depot_brief2.ogg"},
                  {Briefings[0].stages[0].voice, Briefings[0].stages[1].voice}, CF_TYPE_VOICE_BRIEFINGS);
    ASSERT_EQ(Debriefings[0].num_stages, 2);
    expect_voices({"nw_depot_debrief1.ogg", "nw_depot_debrief2.ogg"},
                  {Debriefings[0].stages[0].voice, Debriefings[0].stages[1].voice}, CF_TYPE_VOICE_DEBRIEFINGS);
    // Both stages must carry a recommendation besides their text, whichever way the mission ends.
    for (int i = 0; i < 2; i++) {
        EXPECT_NE(Debriefings[0].stages[i].text, nullptr);
        EXPECT_NE(Debriefings[0].stages[i].recommendation_text, nullptr);
    }
    EXPECT_STREQ(Mission_info.event_music, "Outpost");

    // Each of our messages has its spoken voice in the data set.
    std::vector<std::string> voices;
    // The built-in messages come first in the table, so starting at Num_builtin_messages leaves
    // just the mission's own, in table order. That order is the one the expected list below must
    // follow.
    for (int i = Num_builtin_messages; i < Num_messages; i++) {
        const int w = Messages[i].wave_info;
        // wave_info is an index into Message_waves. A message without a valid one stops the test
        // here, before the index is used.
        ASSERT_TRUE(w >= 0 && w < Num_message_waves) << Messages[i].name;
        voices.push_back(Message_waves[w].name);
    }
    expect_voices({"nw_depot_orders.ogg", "nw_standing_by.ogg", "nw_raiders_inbound.ogg", "nw_bombers_inbound.ogg",
                   "nw_depot_safe.ogg", "nw_depot_lost.ogg"},
                  voices, CF_TYPE_ANY);

    ASSERT_EQ(Num_goals, 1);
    EXPECT_STREQ(Mission_goals[0].name, "Hold the depot");
    // The type field can carry other bits beside the kind of goal, so it is masked before the
    // comparison.
    EXPECT_EQ(Mission_goals[0].type & GOAL_TYPE_MASK, GOAL_TYPE_PRIMARY);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);
    // The outcome tests expect this event to be true or false by name, and a missing event would
    // read as false there. This check shows that the name exists.
    EXPECT_NE(event("Mallard granted"), nullptr);
}

TEST_F(NightWatchTest, DepotHeldWhenTheRaidersDieWhileItStands)
{
    start("nw-depot.cv2");
    wait_for_the_raiders();
    // The orders at 3 s, the raiders 30 s after them, the bombers 55 s
    // after the raiders.
    const mission_event *orders = event("Depot orders");
    // The event must exist and be finished before its satisfied time means anything, so this is
    // fatal and comes first.
    ASSERT_TRUE(orders && orders->formula < 0);
    EXPECT_NEAR(f2fl(orders->satisfied_time), 3.0f, 0.1f);
    // 3 + 30 + 55 = 88 seconds, read as soon as the last bomber is seen.
    EXPECT_NEAR(runner.time(), 88.0f, 1.0f);
    EXPECT_EQ(goal("Hold the depot")->status, GOAL_INCOMPLETE);

    // All five must be dead for the depot to count as held, and wait_for_the_raiders() has made
    // sure that all five are there to be killed.
    for (const char *name : {"Raider A", "Raider B", "Raider C", "Hammer 1", "Hammer 2"}) {
        kill(name);
    }
    ASSERT_TRUE(wait_for([&] { return event_true("Depot safe"); }, 30.0f)) << runner.report_text();
    // The event alone is not the end: the message and the later event checked below get 240 more
    // steps to happen before the report is taken.
    runner.step(30 * 8);
    const std::string report = runner.report_text();

    EXPECT_EQ(goal("Hold the depot")->status, GOAL_COMPLETE) << report;
    EXPECT_TRUE(present("Depot 1"));
    EXPECT_TRUE(event_true("Mallard granted")) << report;
    EXPECT_FALSE(event_true("Depot lost")) << report;
    EXPECT_EQ(debriefing_shown(), std::vector<int>{0});
    for (const char *line : {"message queued Depot Orders from Command", "message queued Raiders Inbound from Command",
                             "message queued Bombers Inbound from Command", "message playing Depot Safe",
                             "hud Command: The raiders are gone and the depot stands. Well done, Alpha."}) {
        EXPECT_TRUE(runner.saw(line)) << line << "\n" << report;
    }
}

TEST_F(NightWatchTest, DepotLostFailsTheGoalAndTheRaidersDyingAfterDoesNotMendIt)
{
    start("nw-depot.cv2");
    wait_for_the_raiders();
    kill("Depot 1");
    ASSERT_TRUE(wait_for([&] { return event_true("Depot lost"); }, 30.0f)) << runner.report_text();
    runner.step(30 * 2);
    // The goal is checked once here, with the attackers still alive, so the later check can show
    // that the failure lasts.
    EXPECT_EQ(goal("Hold the depot")->status, GOAL_FAILED) << runner.report_text();

    for (const char *name : {"Raider A", "Raider B", "Raider C", "Hammer 1", "Hammer 2"}) {
        kill(name);
    }
    // Waiting for both events proves that the mission has registered the attackers' deaths.
    // Without it, a goal still failed below could simply mean it was looked at too early.
    ASSERT_TRUE(wait_for([&] { return event_true("Destroy the raiders") && event_true("Destroy the bombers"); }, 30.0f))
        << runner.report_text();
    runner.step(30 * 5);
    const std::string report = runner.report_text();
    EXPECT_EQ(goal("Hold the depot")->status, GOAL_FAILED) << report;
    EXPECT_FALSE(event_true("Mallard granted")) << report;
    EXPECT_FALSE(event_true("Depot safe")) << report;
    // The stage for a lost depot stays the only one shown, even though the raiders are dead by
    // now.
    EXPECT_EQ(debriefing_shown(), std::vector<int>{1});
    EXPECT_TRUE(runner.saw("hud Command: We have lost Depot 1. Alpha, fall back.")) << report;
}

TEST_F(NightWatchTest, FallbackLoadsItsCastWingsStagesAndVoices)
{
    start("nw-fallback.cv2");
    ASSERT_NE(Player_ship, nullptr);
    EXPECT_STREQ(Player_ship->ship_name, "Alpha 1");
    EXPECT_EQ(runner.ships_present(), (std::vector<std::string>{"Convoy 1", "Alpha 1", "Alpha 2"}));
    EXPECT_EQ(Ship_classes[Ships[ship_find_by_name("Convoy 1", 0)].ship_class].name, std::string("Coffer"));

    const int alpha = wing_lookup_by_name("Alpha", 1);
    ASSERT_GE(alpha, 0);
    EXPECT_EQ(Starting_wings[0], alpha);
    EXPECT_EQ(Wings[alpha].present_count, 2);
    const int hunter = wing_lookup_by_name("Hunter", 1);
    ASSERT_GE(hunter, 0);
    EXPECT_EQ(Wings[hunter].ships_per_wave, 2);
    EXPECT_EQ(Wings[hunter].present_count, 0);

    // The briefing and the convoy's debriefing stage are kept as they were,
    // with the debriefing's tone; the stage for a lost convoy is spoken.
    ASSERT_EQ(Briefings[0].num_stages, 2);
    expect_voices({"nw_fallback_brief1.ogg", "nw_fallback_brief2.ogg"},
                  {Briefings[0].stages[0].voice, Briefings[0].stages[1].voice}, CF_TYPE_VOICE_BRIEFINGS);
    ASSERT_EQ(Debriefings[0].num_stages, 2);
    ASSERT_NE(Debriefings[0].stages[0].text, nullptr);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with these words; anything else gives npos.
    EXPECT_EQ(std::string(Debriefings[0].stages[0].text).rfind("The convoy reached the fleet", 0), 0u);
    expect_voices({"fallback_debrief1.ogg", "nw_fallback_debrief2.ogg"},
                  {Debriefings[0].stages[0].voice, Debriefings[0].stages[1].voice}, CF_TYPE_VOICE_DEBRIEFINGS);
    EXPECT_STREQ(Mission_info.event_music, "Outpost");
    EXPECT_STREQ(Mission_info.briefing_music, "Briefing");

    std::vector<std::string> voices;
    for (int i = Num_builtin_messages; i < Num_messages; i++) {
        const int w = Messages[i].wave_info;
        ASSERT_TRUE(w >= 0 && w < Num_message_waves) << Messages[i].name;
        voices.push_back(Message_waves[w].name);
    }
    expect_voices({"nw_convoy_orders.ogg", "nw_hunters_inbound.ogg", "nw_convoy_safe.ogg", "nw_convoy_lost.ogg",
                   "nw_star_failing.ogg"},
                  voices, CF_TYPE_ANY);

    ASSERT_EQ(Num_goals, 1);
    EXPECT_STREQ(Mission_goals[0].name, "Cover the convoy");
    EXPECT_EQ(Mission_goals[0].type & GOAL_TYPE_MASK, GOAL_TYPE_PRIMARY);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);
}

TEST_F(NightWatchTest, FallbackConvoyCoveredWhenTheHuntersDieAndThenItJumps)
{
    start("nw-fallback.cv2");
    // The orders at 3 s, the hunters 5 s after them.
    ASSERT_TRUE(wait_for([&] { return present("Hunter A") && present("Hunter B"); }, 30.0f)) << runner.report_text();
    const mission_event *orders = event("Convoy orders");
    ASSERT_TRUE(orders && orders->formula < 0);
    EXPECT_NEAR(f2fl(orders->satisfied_time), 3.0f, 0.1f);
    // 3 + 5 = 8 seconds, when the wait for both hunters ends.
    EXPECT_NEAR(runner.time(), 8.0f, 0.5f);
    EXPECT_EQ(goal("Cover the convoy")->status, GOAL_INCOMPLETE);

    for (const char *name : {"Hunter A", "Hunter B"}) {
        kill(name);
    }
    ASSERT_TRUE(wait_for([&] { return event_true("Convoy safe"); }, 30.0f)) << runner.report_text();
    // Checked while the wait for the convoy's leaving is still to come, and again after it, so
    // that the departure is shown not to undo the goal.
    EXPECT_EQ(goal("Cover the convoy")->status, GOAL_COMPLETE) << runner.report_text();
    // The convoy leaves a few seconds after the goal.
    ASSERT_TRUE(wait_for([&] { return !present("Convoy 1"); }, 40.0f)) << runner.report_text();
    const std::string report = runner.report_text();
    fix departed = 0;
    // The convoy being absent could also mean it was destroyed; the log entry shows that it
    // departed. Only the return value matters here, and the time written to departed is not
    // examined.
    EXPECT_TRUE(mission_log_get_time(LOG_SHIP_DEPARTED, "Convoy 1", nullptr, &departed)) << report;
    EXPECT_EQ(goal("Cover the convoy")->status, GOAL_COMPLETE) << report;
    EXPECT_FALSE(event_true("Convoy lost")) << report;
    EXPECT_EQ(debriefing_shown(), std::vector<int>{0});
    for (const char *line : {"message queued Convoy Orders from Command", "message queued Hunters Inbound from Command",
                             "message playing Convoy Safe",
                             "hud Command: The hunters are gone. Convoy 1, jump when ready. Good work, Alpha."}) {
        EXPECT_TRUE(runner.saw(line)) << line << "\n" << report;
    }
}

TEST_F(NightWatchTest, FallbackConvoyLostFailsTheGoalForGood)
{
    start("nw-fallback.cv2");
    ASSERT_TRUE(wait_for([&] { return present("Hunter A") && present("Hunter B"); }, 30.0f)) << runner.report_text();
    // The convoy dies while both hunters are alive, so the loss is settled before the hunters' own
    // event can come true.
    kill("Convoy 1");
    ASSERT_TRUE(wait_for([&] { return event_true("Convoy lost"); }, 30.0f)) << runner.report_text();
    runner.step(30 * 2);
    EXPECT_EQ(goal("Cover the convoy")->status, GOAL_FAILED) << runner.report_text();

    for (const char *name : {"Hunter A", "Hunter B"}) {
        kill(name);
    }
    // The goal is read again only after the hunters' deaths have been registered, which makes the
    // second check a real test that the failure is final.
    ASSERT_TRUE(wait_for([&] { return event_true("Destroy the hunters"); }, 30.0f)) << runner.report_text();
    runner.step(30 * 5);
    const std::string report = runner.report_text();
    EXPECT_EQ(goal("Cover the convoy")->status, GOAL_FAILED) << report;
    EXPECT_FALSE(event_true("Convoy safe")) << report;
    EXPECT_EQ(debriefing_shown(), std::vector<int>{1});
    EXPECT_TRUE(runner.saw("hud Command: We have lost Convoy 1. Alpha, come home.")) << report;
}

// Every mission of the campaign has at least a briefing stage and a
// debriefing stage with text, every voice they and the mission's own
// messages name is in the data set, and each names our soundtrack and
// briefing track.
TEST(NightWatchCampaign, EveryMissionHasSpokenBriefingAndDebriefingStages)
{
    for (const char *mission : {"nw-training.cv2", "nw-depot.cv2", "nw-strike.cv2", "nw-fallback.cv2",
                                "nw-freighter.cv2", "nw-recall.cv2"}) {
        // Adds the mission's name to every failure reported in this pass of the loop; the checks
        // are otherwise the same for all six.
        SCOPED_TRACE(mission);
        MissionRunner runner;
        runner.use_bundled_data();
        // A fatal failure here ends the whole test, so the missions later in the list are not
        // tried.
        ASSERT_TRUE(runner.start(mission, 1)) << runner.report_text();
        EXPECT_STREQ(Mission_info.event_music, "Outpost");
        EXPECT_STREQ(Mission_info.briefing_music, "Briefing");
        // At least one stage is required, since with none the loops below would check nothing and
        // pass.
        ASSERT_GE(Briefings[0].num_stages, 1);
        ASSERT_GE(Debriefings[0].num_stages, 1);
        for (int i = 0; i < Briefings[0].num_stages; i++) {
            const brief_stage &st = Briefings[0].stages[i];
            // The pointer is tested before its first character, so a missing text and an empty one
            // both fail without a null being read.
            EXPECT_TRUE(st.text && st.text[0]) << "briefing stage " << i;
            EXPECT_TRUE(cf_exists_in_search_path(st.voice, CF_TYPE_VOICE_BRIEFINGS)) << st.voice;
        }
        for (int i = 0; i < Debriefings[0].num_stages; i++) {
            const debrief_stage &st = Debriefings[0].stages[i];
            EXPECT_TRUE(st.text && st.text[0]) << "debriefing stage " << i;
            EXPECT_TRUE(cf_exists_in_search_path(st.voice, CF_TYPE_VOICE_DEBRIEFINGS)) << st.voice;
        }
        // A mission with no messages of its own passes this loop untouched; one that has them must
        // give each a valid voice.
        for (int i = Num_builtin_messages; i < Num_messages; i++) {
            const int w = Messages[i].wave_info;
            ASSERT_TRUE(w >= 0 && w < Num_message_waves) << Messages[i].name << " has no voice";
            EXPECT_TRUE(cf_exists_in_search_path(Message_waves[w].name)) << Message_waves[w].name;
        }
    }
}

}  // namespace
