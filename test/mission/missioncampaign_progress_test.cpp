// Campaign progress: branches and loops chosen by formulas, closing,
// replaying, skipping, stepping back, jumping, grants and stored results.
#include "mission/campaign_fixture.h"

#include "stats/scoring.h"

#include "playerman/player.h"
#include "mission/missioncampaign_internal.h"

#include <cstdio>

using campaigntest::campaign_text;
using campaigntest::CampaignTest;
using campaigntest::mission_block;

namespace {

// Four missions: the first branches on its goal "Convoy" to m2 (won) or m3
// (lost), grants nothing itself and offers a loop into "side"; m2 replays
// itself while its event "Retry" ended false; m3 ends the campaign.
const char *const kBranching =
    "$Mission: m1.cv2\n"
    "+Formula: ( cond ( ( is-previous-goal-true \"m1.cv2\" \"Convoy\" ) ( next-mission \"m2.cv2\" ) )"
    " ( ( true ) ( next-mission \"m3.cv2\" ) ) )\n"
    "+Mission Loop:\n"
    "+Formula: ( next-mission \"side.cv2\" )\n"
    "$Mission: m2.cv2\n"
    "+Main Hall: 1\n"
    "+Formula: ( cond ( ( is-previous-event-false \"m2\" \"Retry\" ) ( next-mission \"m2.cv2\" ) )"
    " ( ( true ) ( end-of-campaign ) ) )\n"
    "$Mission: m3.cv2\n"
    "+Formula: ( end-of-campaign )\n"
    "$Mission: side.cv2\n"
    "+Formula: ( next-mission \"m2.cv2\" )\n";

// Every test here starts with kBranching loaded as "run", so the tests use bare positions in
// Campaign.missions: m1 is 0, m2 is 1, m3 is 2 and side is 3. Moving or adding a block in
// kBranching shifts these numbers.
class CampaignProgress : public CampaignTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the campaign file is put in place, then it is loaded.
        // A failed ASSERT here makes gtest skip the test body.
        CampaignTest::SetUp();
        prepare({{"run.cc2", campaign_text(kBranching)}});
        ASSERT_EQ(mission_campaign_load("run", Player, 1), 0);
        // Closing depends on this mode. With GM_NORMAL, mission_campaign_mission_over leaves the
        // mission open, as the test OutsideCampaignModeNothingCloses shows.
        game_mode = GM_CAMPAIGN_MODE;
    }

    // The mission's results as the mission runner leaves them.
    static void set_goal(int i, const char *name, int status)
    {
        std::strcpy(Mission_goals[i].name, name);
        Mission_goals[i].status = status;
        // The count grows but does not shrink here, so tests set Num_goals to 0 first. After that,
        // set_goal(2, ...) gives a count of 3, and entries 0 and 1 must have been filled by
        // earlier calls.
        if (Num_goals <= i) {
            Num_goals = i + 1;
        }
    }
    static void set_event(int i, const char *name, int ended, int result)
    {
        std::strcpy(Mission_events[i].name, name);
        // A formula of -1 marks an event that has ended, and result then tells success from
        // failure. Ended with 1 is stored as satisfied, ended with 0 as failed, and not ended as
        // incomplete.
        Mission_events[i].formula = ended ? -1 : 0;
        Mission_events[i].result = result;
        if (Num_mission_events <= i) {
            Num_mission_events = i + 1;
        }
    }

    // What the debriefing does: store, evaluate, close with advance.
    static void finish_mission()
    {
        // The order matters: the formulas ask about the previous mission's goals and events, which
        // they find in the stored results, and closing moves on to the mission that the evaluation
        // put in next_mission.
        mission_campaign_store_goals_events();
        mission_campaign_eval_next();
        mission_campaign_mission_over(1);
    }
};

// Both arms of m1's cond are played, the lost one first.
TEST_F(CampaignProgress, BranchByTheGoalOfThePreviousMission)
{
    for (int won = 0; won <= 1; won++) {
        SCOPED_TRACE(won ? "won" : "lost");
        // The reload drops the first pass's progress, so that num_missions_completed is 1 at the
        // end of either pass.
        ASSERT_EQ(mission_campaign_load("run", Player, 0), 0);
        ASSERT_EQ(mission_campaign_advance(), 0);
        EXPECT_EQ(Campaign.current_mission, 0);
        EXPECT_STREQ(Current_mission_filename, "m1.cv2");
        Num_goals = 0;
        Num_mission_events = 0;
        set_goal(0, "Convoy", won ? GOAL_COMPLETE : GOAL_FAILED);
        finish_mission();
        EXPECT_EQ(Campaign.prev_mission, 0);
        // With Convoy complete the first arm of the cond names m2, position 1. With it failed the
        // ( true ) arm names m3, position 2.
        EXPECT_EQ(Campaign.current_mission, won ? 1 : 2);
        // The loop formula has no condition, so side is offered whether the goal was met or not,
        // and the offer is still there after closing.
        EXPECT_EQ(Campaign.loop_mission, 3);
        EXPECT_EQ(Campaign.num_missions_completed, 1);
        EXPECT_EQ(Campaign.missions[0].completed, 1);
    }
}

TEST_F(CampaignProgress, StoredGoalsEventsAndVariables)
{
    // After a load current_mission is -1. Advancing makes m1 the current mission, which gives the
    // store a mission to write its results to.
    ASSERT_EQ(mission_campaign_advance(), 0);
    Num_goals = 0;
    Num_mission_events = 0;
    set_goal(0, "Convoy", GOAL_COMPLETE);
    set_goal(1, "Escort", GOAL_FAILED);
    // A goal without a name still needs one in the stored results. It gets its zero-based
    // position, so this third goal becomes "Goal #2".
    set_goal(2, "", GOAL_INCOMPLETE);
    set_event(0, "Won", 1, 1);
    set_event(1, "", 1, 0);
    set_event(2, "Later", 0, 0);
    // The fields are flags, text and name. Slots 0 and 2 carry the campaign-persistent flag, slot
    // 1 does not and must be left out.
    Sexp_variables[0] = {SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_CAMPAIGN_PERSISTENT, "7", "kept"};
    Sexp_variables[1] = {SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER, "3", "local"};
    Sexp_variables[2] = {SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_STRING | SEXP_VARIABLE_CAMPAIGN_PERSISTENT, "ace",
                         "title"};
    mission_campaign_store_goals_events();
    const campaign_mission &cm = Campaign.missions[0];
    ASSERT_EQ(cm.num_goals, 3);
    EXPECT_STREQ(cm.goals[2].name, "Goal #2");
    EXPECT_EQ(cm.goals[1].status, GOAL_FAILED);
    // The three events cover the three outcomes: "Won" ended with result 1, the unnamed one ended
    // with 0, and "Later" has not ended.
    ASSERT_EQ(cm.num_events, 3);
    EXPECT_EQ(cm.events[0].status, EVENT_STATUS_SATISFIED);
    EXPECT_STREQ(cm.events[1].name, "Event #1");
    EXPECT_EQ(cm.events[1].status, EVENT_STATUS_FAILED);
    EXPECT_EQ(cm.events[2].status, CAMPAIGN_EVENT_INCOMPLETE);
    // The stored list has no gaps: "title" from slot 2 becomes entry 1, because "local" in slot 1
    // was passed over.
    ASSERT_EQ(cm.num_saved_variables, 2);
    EXPECT_STREQ(cm.saved_variables[0].name, "kept");
    EXPECT_STREQ(cm.saved_variables[1].text, "ace");
    // Sexp_variables is global, so it is emptied here to keep these variables out of later tests.
    sexp_init();
}

// A persistent variable behind a free slot lies outside the slots the store
// walks: it is counted by the table but not copied, and the stored list holds
// only what was copied, never a blank entry.
TEST_F(CampaignProgress, StoredVariablesAreOnlyThoseCopied)
{
    ASSERT_EQ(mission_campaign_advance(), 0);
    Num_goals = 0;
    Num_mission_events = 0;
    // The store walks as many slots as there are variables in use. {1, 0, 1} has two, so slots 0
    // and 1 are walked and v0 alone is copied. {0, 0, 1} has one, so the walk ends at the free
    // slot 0 with nothing copied.
    struct Case {
        int slots[3];  // 1: campaign-persistent number in that slot, 0: free
        int stored;
        const char *first;
    } cases[] = {
        {{1, 0, 1}, 1, "v0"},
        {{0, 1, 1}, 1, "v1"},
        {{0, 0, 1}, 0, nullptr},
        {{1, 1, 0}, 2, "v0"},
    };
    for (const Case &c : cases) {
        // Frees the slots of the case before. Otherwise v0 from the first case would still sit in
        // slot 0 during the second, which expects v1 as its first entry.
        sexp_init();
        for (int i = 0; i < 3; i++) {
            if (c.slots[i]) {
                Sexp_variables[i].type =
                    SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_CAMPAIGN_PERSISTENT;
                std::snprintf(Sexp_variables[i].name, sizeof(Sexp_variables[i].name), "v%d", i);
                std::snprintf(Sexp_variables[i].text, sizeof(Sexp_variables[i].text), "%d", i);
            }
        }
        // All four cases store into mission 0, and a new store replaces the list of the one before
        // instead of adding to it.
        mission_campaign_store_goals_events();
        const campaign_mission &cm = Campaign.missions[0];
        ASSERT_EQ(cm.num_saved_variables, c.stored) << c.slots[0] << c.slots[1] << c.slots[2];
        for (int i = 0; i < cm.num_saved_variables; i++) {
            EXPECT_NE(cm.saved_variables[i].name[0], '\0');
            EXPECT_TRUE(cm.saved_variables[i].type & SEXP_VARIABLE_CAMPAIGN_PERSISTENT);
        }
        if (c.first) {
            EXPECT_STREQ(cm.saved_variables[0].name, c.first);
        } else {
            // When nothing was copied the list pointer is null, so readers must go by
            // num_saved_variables before touching it.
            EXPECT_EQ(cm.saved_variables, nullptr);
        }
    }
    sexp_init();
}

// Covers a formula that names the mission just played, and then the same mission won.
TEST_F(CampaignProgress, ReplayedMissionDiscardsItsResultsAndIsNotCompleted)
{
    // Setting next_mission by hand makes the advance enter m2 directly. m1 is never played, which
    // is why the completed count is still 0 below.
    Campaign.next_mission = 1;
    ASSERT_EQ(mission_campaign_advance(), 0);
    Num_goals = 0;
    Num_mission_events = 0;
    // Ended with result 0 means failed, so is-previous-event-false holds and m2's formula names m2
    // again.
    set_event(0, "Retry", 1, 0);
    finish_mission();
    // The next mission equals the current one, which closing treats as a replay: the results just
    // stored are dropped and the mission counts as not completed.
    EXPECT_EQ(Campaign.current_mission, 1);
    EXPECT_EQ(Campaign.next_mission, 1);
    EXPECT_EQ(Campaign.missions[1].completed, 0);
    EXPECT_EQ(Campaign.missions[1].num_events, 0);
    EXPECT_EQ(Campaign.missions[1].events, nullptr);
    EXPECT_EQ(Campaign.num_missions_completed, 0);
    // The pilot's main hall comes from the "+Main Hall: 1" key of m2.
    EXPECT_EQ(Player->main_hall, 1);

    // Won the second time: the campaign ends after it.
    set_event(0, "Retry", 1, 1);
    // Now "Retry" has succeeded, the first arm fails and the ( true ) arm ends the campaign.
    finish_mission();
    EXPECT_EQ(Campaign.missions[1].completed, 1);
    // An ended campaign is recorded as next_mission -1. Closing carries that into current_mission,
    // and a further advance has nothing to enter and answers -1.
    EXPECT_EQ(Campaign.next_mission, -1);
    EXPECT_EQ(Campaign.current_mission, -1);
    EXPECT_EQ(mission_campaign_advance(), -1);
}

TEST_F(CampaignProgress, LoopEnteredAndLeft)
{
    ASSERT_EQ(mission_campaign_advance(), 0);
    Num_goals = 0;
    Num_mission_events = 0;
    set_goal(0, "Convoy", GOAL_COMPLETE);
    // finish_mission cannot be used here, because the choice about the loop falls between
    // evaluating and closing.
    mission_campaign_store_goals_events();
    mission_campaign_eval_next();
    ASSERT_EQ(Campaign.loop_mission, 3);
    // The loop briefing accepts the loop.
    Campaign.loop_enabled = 1;
    // The way back must be saved before next_mission is overwritten. Here loop_reentry becomes 1
    // (m2) and next_mission becomes 3 (side).
    Campaign.loop_reentry = Campaign.next_mission;
    Campaign.next_mission = Campaign.loop_mission;
    mission_campaign_mission_over(1);
    EXPECT_EQ(Campaign.current_mission, 3);
    EXPECT_EQ(Campaign.loop_enabled, 1);

    // The loop mission leads back to its re-entry mission.
    finish_mission();
    // The formula of side names m2, position 1, which equals loop_reentry. Arriving there is what
    // switches loop_enabled off.
    EXPECT_EQ(Campaign.current_mission, 1);
    EXPECT_EQ(Campaign.loop_enabled, 0);

    // Leaving a loop directly.
    Campaign.loop_enabled = 1;
    Campaign.loop_reentry = 2;
    // Leaving this way needs no stored results and no formula: the campaign goes to loop_reentry,
    // here 2, and the event that starts the game is posted.
    mission_campaign_exit_loop();
    EXPECT_EQ(Campaign.current_mission, 2);
    EXPECT_EQ(Campaign.loop_enabled, 0);
    EXPECT_EQ(last_posted_event(), GS_EVENT_START_GAME);
}

TEST_F(CampaignProgress, SkippingMarksTheMissionAndOffersTheLoop)
{
    ASSERT_EQ(mission_campaign_advance(), 0);
    Num_goals = 0;
    Num_mission_events = 0;
    // The goal is failed on purpose, so that the GOAL_COMPLETE found after the skip can come only
    // from the skip itself.
    set_goal(0, "Convoy", GOAL_FAILED);
    // Both values differ from what the skip resets them to, 0 failures and a popup flag of 1, so
    // the resets show.
    Player->mission_failures = 5;
    Player->show_skip_popup = 0;
    mission_campaign_skip_mission(1);
    EXPECT_TRUE(Campaign.missions[0].flags & CMF_SKIPPED);
    EXPECT_EQ(Campaign.missions[0].goals[0].status, GOAL_COMPLETE);
    EXPECT_EQ(Player->mission_failures, 0);
    EXPECT_EQ(Player->show_skip_popup, 1);
    // The loop formula yields a mission: the loop briefing comes next, the
    // mission is not closed yet.
    EXPECT_EQ(last_posted_event(), GS_EVENT_LOOP_BRIEF);
    EXPECT_EQ(Campaign.missions[0].completed, 0);
}

// Closes m1, steps back to it, and then closes it a second time.
TEST_F(CampaignProgress, SteppingBackRestoresTheStatistics)
{
    Player->stats.score = 100;
    ASSERT_EQ(mission_campaign_advance(), 0);
    Num_goals = 0;
    Num_mission_events = 0;
    set_goal(0, "Convoy", GOAL_COMPLETE);
    Player->stats.score = 250;
    finish_mission();
    ASSERT_EQ(Campaign.current_mission, 1);

    // The snapshot is written by hand, so the restored value is known whatever closing put there.
    Campaign.missions[0].stats.score = 100;
    Player->stats.score = 400;
    // The result 1 means the step was taken. It undoes what closing did: m1 is current and next
    // again, no longer completed, and the completed count falls from 1 to 0.
    EXPECT_EQ(mission_campaign_previous_mission(), 1);
    EXPECT_EQ(Campaign.current_mission, 0);
    EXPECT_EQ(Campaign.next_mission, 0);
    EXPECT_EQ(Campaign.missions[0].completed, 0);
    EXPECT_EQ(Campaign.num_missions_completed, 0);
    EXPECT_EQ(Player->stats.score, 100);
    EXPECT_STREQ(Current_mission_filename, "m1.cv2");

    // Replaying after stepping back takes no new snapshot.
    Player->stats.score = 900;
    finish_mission();
    // The pilot had 900 points at this second closing, yet the snapshot keeps its 100, so another
    // step back would still lead to the state before the first attempt.
    EXPECT_EQ(Campaign.missions[0].stats.score, 100);

    game_mode = GM_NORMAL;
    // Outside campaign mode the step is refused with 0.
    EXPECT_EQ(mission_campaign_previous_mission(), 0);
}

// A promotion by points over two ranks: the snapshot the campaign keeps of
// the statistics from before the mission, and a step back to that mission,
// both hold the rank from before the acceptance.
TEST_F(CampaignProgress, SteppingBackAPromotionOverTwoRanksReturnsTheRankBefore)
{
    // Num_ranks is shared by the whole test program, so the old count is put back at the end.
    const int saved_ranks = Num_ranks;
    Num_ranks = NUM_RANKS;
    for (int i = 0; i < NUM_RANKS; i++) {
        // Evenly spaced limits make the ranks easy to work out: rank 1 starts at 1000 points, rank
        // 2 at 2000 and rank 3 at 3000.
        Ranks[i].points = i * 1000;
    }
    Player->stats.score = 1500;
    Player->stats.rank = 1;
    ASSERT_EQ(mission_campaign_advance(), 0);
    Num_goals = 0;
    Num_mission_events = 0;
    set_goal(0, "Convoy", GOAL_COMPLETE);
    scoring_level_init(&Player->stats);
    Player->stats.mission_score = 2000;
    // 1500 points plus 2000 from the mission make 3500, which passes the limits of ranks 2 and 3,
    // so the pilot goes from rank 1 to rank 3 at once.
    scoring_accept_mission_stats(1);
    ASSERT_EQ(Player->stats.rank, 3);
    finish_mission();
    // Closing runs after the acceptance, so the snapshot cannot be a plain copy of the current
    // statistics. Taking off a single rank would give 2 and fail here.
    EXPECT_EQ(Campaign.missions[0].stats.rank, 1);
    EXPECT_EQ(Campaign.missions[0].stats.score, 1500);

    EXPECT_EQ(mission_campaign_previous_mission(), 1);
    EXPECT_EQ(Player->stats.rank, 1);
    EXPECT_EQ(Player->stats.score, 1500);
    Num_ranks = saved_ranks;
}

TEST_F(CampaignProgress, GrantsFromTheOperatorsAndTheirBounds)
{
    // Cleared first, so that the 1 expected in both tables at the end must come from the grants.
    Campaign.ships_allowed[1] = 0;
    Campaign.weapons_allowed[1] = 0;
    ASSERT_EQ(mission_campaign_advance(), 0);
    // "hornet" shows that case does not matter in a class name. "Nothing" names no ship class and
    // must not raise the count.
    read_file_text_from_string("( allow-ship \"Kestrel\" ) ( allow-weapon \"hornet\" ) ( allow-ship \"Nothing\" )");
    reset_parse();
    // One parse call reads one bracketed expression, so three calls go through the text.
    for (int i = 0; i < 3; i++) {
        sexp_eval(sexp_parse_from_text());
    }
    EXPECT_EQ(Num_mission_granted_ships, 1);
    EXPECT_EQ(Num_mission_granted_weapons, 1);
    // A class granted again is counted again: from 1, the 300 calls push the count up to
    // MAX_SHIP_CLASSES, where it stops.
    for (int i = 0; i < 300; i++) {
        mission_campaign_allow_class(1, 1);
    }
    EXPECT_EQ(Num_mission_granted_ships, MAX_SHIP_CLASSES);
    // A class number one past the last, then a kind that is not 1. Neither may disturb the grants
    // checked below.
    mission_campaign_allow_class(1, MAX_SHIP_CLASSES);
    mission_campaign_allow_class(3, 0);
    Campaign.next_mission = 2;
    // By the end of closing, the grants are in the campaign's allowed tables and the list of the
    // mission is empty.
    mission_campaign_mission_over(1);
    EXPECT_EQ(Campaign.ships_allowed[1], 1);
    EXPECT_EQ(Campaign.weapons_allowed[1], 1);
    EXPECT_EQ(Num_mission_granted_ships, 0);  // the next mission starts afresh
}

TEST_F(CampaignProgress, JumpToKnownAndUnknownMissions)
{
    std::strcpy(Player->campaign_file, "run");
    ASSERT_EQ(mission_campaign_advance(), 0);
    Campaign.next_mission = 1;
    // Closing also writes the save file, whose name is built from the pilot "Alpha" and the
    // campaign "run".
    mission_campaign_mission_over(1);
    const std::string save = single_path("Alpha.run.cs2");
    ASSERT_TRUE(testutil::file_exists(save));

    // Campaign mode is left here, so that the check further down proves that the jump turns it on
    // by itself.
    game_mode = GM_NORMAL;
    // The name is given without its extension and finds m3.cv2 at position 2. The missions before
    // it are marked as skipped, but the target is not.
    mission_campaign_jump_to_mission("m3");
    EXPECT_EQ(Campaign.current_mission, 2);
    EXPECT_EQ(Campaign.prev_mission, 1);
    EXPECT_TRUE(Campaign.missions[0].flags & CMF_SKIPPED);
    EXPECT_TRUE(Campaign.missions[1].flags & CMF_SKIPPED);
    EXPECT_FALSE(Campaign.missions[2].flags & CMF_SKIPPED);
    // Being skipped is not being completed: m1 was closed and counts, m2 was jumped over and does
    // not.
    EXPECT_EQ(Campaign.num_missions_completed, 1);
    EXPECT_TRUE(game_mode & GM_CAMPAIGN_MODE);
    EXPECT_TRUE(testutil::file_exists(save));

    mission_campaign_jump_to_mission("nowhere");
    // An unknown name does not leave things as they are. The save is deleted and the campaign
    // stands at its beginning again, so callers lose the pilot's progress.
    EXPECT_FALSE(testutil::file_exists(save));
    EXPECT_EQ(Campaign.missions[0].completed, 0);
    EXPECT_EQ(Campaign.next_mission, 0);
}

TEST_F(CampaignProgress, PlayerPersistentVariables)
{
    const int persistent = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_PLAYER_PERSISTENT;
    // Leaves two places free, at positions 98 and 99, with v0 to v97 before them.
    Player->num_variables = MAX_PLAYER_VARIABLES - 2;
    for (int i = 0; i < MAX_PLAYER_VARIABLES - 2; i++) {
        Player->variables[i] = {persistent, "0", ""};
        std::snprintf(Player->variables[i].name, sizeof(Player->variables[i].name), "v%d", i);
    }
    Sexp_variables[0] = {persistent, "5", "V3"};
    Sexp_variables[1] = {persistent, "6", "new1"};
    Sexp_variables[2] = {SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER, "9", "local"};
    Sexp_variables[3] = {persistent, "7", "new2"};
    // This variable comes after the two that take the last free places, so the list must still end
    // with "new2".
    Sexp_variables[4] = {persistent | 1, "8", "block"};
    // "V3" finds v3 and sets its text to 5, "local" lacks the player-persistent flag and is passed
    // over, and "new1" and "new2" are appended in slot order.
    mission_campaign_store_player_persistent();
    // Existing names are updated (any case), new ones appended up to 100.
    EXPECT_EQ(Player->num_variables, MAX_PLAYER_VARIABLES);
    EXPECT_STREQ(Player->variables[3].text, "5");
    EXPECT_STREQ(Player->variables[98].name, "new1");
    EXPECT_STREQ(Player->variables[99].name, "new2");

    // With 100 stored, known names are still updated.
    Sexp_variables[0] = {persistent, "11", "v4"};
    Sexp_variables[1] = {persistent, "12", "new2"};
    // Slot 3 still held "new2" with the text 7. Left in place, it would be stored after slot 1 and
    // overwrite the 12 expected below.
    Sexp_variables[3] = {SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER, "7", "other"};
    mission_campaign_store_player_persistent();
    EXPECT_EQ(Player->num_variables, MAX_PLAYER_VARIABLES);
    EXPECT_STREQ(Player->variables[4].text, "11");
    EXPECT_STREQ(Player->variables[99].text, "12");
    sexp_init();
}

TEST_F(CampaignProgress, OutsideCampaignModeNothingCloses)
{
    game_mode = GM_NORMAL;
    // Advancing works without campaign mode. It is the closing below that needs it, and without it
    // no progress is recorded and no save is written.
    ASSERT_EQ(mission_campaign_advance(), 0);
    Campaign.next_mission = 1;
    mission_campaign_mission_over(1);
    EXPECT_EQ(Campaign.current_mission, 0);
    EXPECT_EQ(Campaign.missions[0].completed, 0);
    EXPECT_FALSE(testutil::file_exists(single_path("Alpha.run.cs2")));
}

TEST_F(CampaignProgress, AdvanceResults)
{
    Campaign.next_mission = -1;
    EXPECT_EQ(mission_campaign_advance(), -1);
    // After the -1 for an ended campaign, this gives the other failure: next_mission names
    // position 0, but the cleared campaign has no missions, and the answer is -2.
    mission_campaign_clear();
    Campaign.next_mission = 0;
    EXPECT_EQ(mission_campaign_advance(), -2);
}

}  // namespace

namespace {

// The campaign we ship, read from the data set with its own missions: the
// training leads to the depot, whose goal picks the strike or the fallback,
// with the drifting freighter offered as a side trip; the depot grants the
// Mallard when its goal is held. The strike ends in a red alert whose
// recall mission follows it before the end.
TEST_F(CampaignTest, BundledCampaignBranchesAndOffersItsLoop)
{
    // The order sets the class numbers used below: the Mallard is ship class 2.
    set_ship_classes({"Kestrel", "Heron", "Mallard"}, {true, true, true});
    set_weapon_classes({"Red Laser", "Green Laser", "Rail Gun", "Hornet Missile", "Flare"});
    const std::string folder = std::string(SOURCE_ROOT_DIR) + "/data/missions/";
    std::vector<std::pair<std::string, std::string>> files;
    for (const char *name : {"Corvessan2.cc2", "nw-training.cv2", "nw-depot.cv2", "nw-strike.cv2",
                             "nw-fallback.cv2", "nw-freighter.cv2", "nw-recall.cv2"}) {
        const std::string text = testutil::read_file(folder + name);
        // Stops at the file that could not be read, by name, instead of failing later in a
        // formula.
        ASSERT_FALSE(text.empty()) << name;
        files.push_back({name, text});
    }
    prepare(files);

    // A new pilot finds it.
    EXPECT_EQ(mission_campaign_load_for_player(Player), 0);
    EXPECT_STREQ(Campaign.name, "Night Watch");
    ASSERT_EQ(Campaign.num_missions, 6);
    EXPECT_EQ(Campaign.ships_allowed[2], 0);  // the Mallard is earned
    EXPECT_EQ(Campaign.weapons_allowed[2], 0);
    campaign_list_build(0, 1, 0);
    ASSERT_EQ(Campaign_list_count, 1);
    EXPECT_STREQ(Campaign_list_names[0], "Night Watch");
    // A built list stays until it is freed, and a later build would return the old one.
    campaign_list_free();

    for (int held = 0; held <= 1; held++) {
        SCOPED_TRACE(held ? "depot held" : "depot lost");
        ASSERT_EQ(mission_campaign_load("Corvessan2", Player, 0), 0);
        game_mode = GM_CAMPAIGN_MODE;
        ASSERT_EQ(mission_campaign_advance(), 0);
        EXPECT_STREQ(Current_mission_filename, "nw-training.cv2");
        Num_goals = 0;
        Num_mission_events = 0;
        mission_campaign_store_goals_events();
        mission_campaign_eval_next();
        mission_campaign_mission_over(1);
        ASSERT_STREQ(Current_mission_filename, "nw-depot.cv2");

        // The helpers of CampaignProgress do not belong to this fixture, so the goal is written
        // straight into the mission tables.
        Num_goals = 1;
        std::strcpy(Mission_goals[0].name, "Hold the depot");
        Mission_goals[0].status = held ? GOAL_COMPLETE : GOAL_FAILED;
        if (held) {
            mission_campaign_allow_class(1, 2);  // what the depot's event does
        }
        mission_campaign_store_goals_events();
        mission_campaign_eval_next();
        EXPECT_EQ(Campaign.missions[Campaign.loop_mission].name, std::string("nw-freighter.cv2"));
        // Take the side trip.
        Campaign.loop_enabled = 1;
        // As in the loop test above, the strike or the fallback must be remembered before
        // next_mission is replaced by the side trip.
        Campaign.loop_reentry = Campaign.next_mission;
        Campaign.next_mission = Campaign.loop_mission;
        mission_campaign_mission_over(1);
        EXPECT_STREQ(Current_mission_filename, "nw-freighter.cv2");
        // held doubles as the expected value, 0 or 1: the grant was made during the depot mission
        // and was taken over when that mission closed.
        EXPECT_EQ(Campaign.ships_allowed[2], held);

        Num_goals = 0;
        mission_campaign_store_goals_events();
        mission_campaign_eval_next();
        mission_campaign_mission_over(1);
        EXPECT_STREQ(Current_mission_filename, held ? "nw-strike.cv2" : "nw-fallback.cv2");
        EXPECT_EQ(Campaign.loop_enabled, 0);

        // The strike has the recall mission after it, while the fallback is the last mission. The
        // evaluation after this block therefore belongs to the recall or to the fallback, and both
        // end the campaign.
        if (held) {
            mission_campaign_store_goals_events();
            mission_campaign_eval_next();
            mission_campaign_mission_over(1);
            EXPECT_STREQ(Current_mission_filename, "nw-recall.cv2");
        }

        mission_campaign_store_goals_events();
        mission_campaign_eval_next();
        EXPECT_EQ(Campaign.next_mission, -1);
        mission_campaign_mission_over(1);
        // Held: training, depot, freighter, strike and recall make 5. Lost: training, depot,
        // freighter and fallback make 4.
        EXPECT_EQ(Campaign.num_missions_completed, held ? 5 : 4);
        // Removes the save of the finished run, so that the second pass does not find it on disk.
        std::remove(single_path("Alpha.Corvessan2.cs2").c_str());
    }
}

}  // namespace
