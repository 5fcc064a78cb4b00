// Previous-mission and docking status operators: the campaign's record of
// earlier missions (single missions, skipped, missing and stored ones, with
// the two developer warnings) and the n-th docking or undocking between two
// ships with the not-yet-arrived, destruction and delay rules.
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "parse/sexp_status_fixture.h"

#include "mission/missioncampaign.h"
#include "parse/sexp_status.h"

#include <cstdlib>
#include "mission/missionlog_internal.h"

namespace {

using sexpstatus::secs;
using sexpstatus::status_row;
using sexpstatus::StatusWorldTest;

using W = StatusWorldTest;

// CE is what the docking rows expect when a named ship has not arrived yet. It returns 0 like a
// false answer, but the node value keeps it apart from both the plain 0 and the settled SF.
const int ST = SEXP_STICKY_TRUE;
const int SF = SEXP_STICKY_FALSE;
const int CE = SEXP_RESULT_CANNOT_EVAL;

// The tests run on global state: the campaign record, the game mode and the mission log. SetUp
// builds a campaign of three missions on top of the base world, and TearDown undoes it in reverse,
// so tests may change game_mode freely.
class SexpPreviousMissionTest : public StatusWorldTest {
protected:
    void SetUp() override
    {
        StatusWorldTest::SetUp();
        // add_mission appends at the current mission count, so the campaign has to be empty first.
        // Otherwise "m1.cv2" would not land at index 0, where the store calls below expect it.
        mission_campaign_clear();
        // "m1.cv2" played with a goal won, a goal lost, an event true, one
        // false and one that had not ended; "m2.cv2" skipped; "m3.cv2" played
        // with nothing stored.
        add_mission("m1.cv2", 0);
        add_mission("m2.cv2", CMF_SKIPPED);
        add_mission("m3.cv2", 0);
        // Missions are addressed by index, so the order of the add_mission calls is part of the
        // set-up. Index 2, "m3.cv2", is given no lists at all.
        store(Campaign.missions[0].goals, Campaign.missions[0].num_goals,
              {{"Convoy", GOAL_COMPLETE}, {"Escort", GOAL_FAILED}, {"Bonus", GOAL_INCOMPLETE}});
        store(Campaign.missions[0].events, Campaign.missions[0].num_events,
              {{"Arrive", EVENT_STATUS_SATISFIED}, {"Hold", EVENT_STATUS_FAILED}, {"Wait", CAMPAIGN_EVENT_INCOMPLETE}});
        // The skipped mission is given a failed "Convoy" on purpose. The rows for m2 still expect
        // goal-true to be ST, which shows that the stored status of a skipped mission is not
        // consulted.
        store(Campaign.missions[1].goals, Campaign.missions[1].num_goals, {{"Convoy", GOAL_FAILED}});
        saved_game_mode = game_mode;
    }
    void TearDown() override
    {
        // The tests overwrite game_mode and do not put it back themselves.
        game_mode = saved_game_mode;
        mission_campaign_clear();
        StatusWorldTest::TearDown();
    }
    static void add_mission(const char *name, int flags)
    {
        // Takes the next free slot and raises the count in the same step.
        campaign_mission &cm = Campaign.missions[Campaign.num_missions++];
        // The name is a heap copy handed over to the campaign record; nothing in this class frees
        // it or the lists made by store.
        cm.name = mem_strdup(name);
        cm.flags = flags;
        // Both formulas are set to -1, so the entry refers to no node.
        cm.formula = -1;
        cm.mission_loop_formula = -1;
    }
    // List and count are references into a campaign_mission, so the same code fills goals and
    // events. The old pointer is overwritten without being released, so call this once for each
    // list of a freshly added mission.
    static void store(campaign_stored_goal *&list, int &count,
                      std::initializer_list<std::pair<const char *, int>> items)
    {
        list = (campaign_stored_goal *)mem_alloc(sizeof(campaign_stored_goal) * items.size());
        count = 0;
        // The count doubles as the write index. With three goals the entries go to 0, 1 and 2 and
        // the count ends at 3, which is exactly the room allocated.
        for (const auto &item : items) {
            // A name longer than the field is cut short but still terminated, and a cut name would
            // no longer match the one in a formula.
            std::snprintf(list[count].name, sizeof(list[count].name), "%s", item.first);
            // The status is narrowed to a signed byte, so values passed in must fit that range.
            list[count].status = (sbyte)item.second;
            count++;
        }
    }
    int saved_game_mode = 0;
};

TEST_F(SexpPreviousMissionTest, CampaignRecord)
{
    // Only the node value is listed; the number returned is worked out from it in the loop.
    struct row {
        int mode;
        const char *formula;
        int value;
    };
    const int C = GM_CAMPAIGN_MODE;
    // Clears what was recorded before, so that the final check covers the formulas of this test
    // alone.
    world.warnings().clear();
    // The optional last argument decides only where no record is consulted. In single mission mode
    // goal-true on "Convoy" is ST, and with ( false ) it becomes SF; in the campaign "Escort" is
    // stored as failed, so goal-true stays SF even with ( true ). "Bonus" shows that an incomplete
    // goal is not a true one. Mission names match with or without the extension and in either
    // case.
    const row rows[] = {
        // A single mission: true for the operators asking for true, unless
        // the default argument says otherwise.
        {0, "( is-previous-goal-true \"m1\" \"Convoy\" )", ST},
        {0, "( is-previous-goal-false \"m1\" \"Convoy\" )", SF},
        {0, "( is-previous-goal-incomplete \"m1\" \"Convoy\" )", SF},
        {0, "( is-previous-event-true \"m1\" \"Arrive\" )", ST},
        {0, "( is-previous-goal-true \"m1\" \"Convoy\" ( false ) )", SF},
        {0, "( is-previous-goal-false \"m1\" \"Convoy\" ( false ) )", SF},
        {0, "( is-previous-event-false \"m1\" \"Hold\" ( true ) )", ST},
        // Stored goals and events, by name in any case.
        {C, "( is-previous-goal-true \"m1\" \"convoy\" )", ST},
        {C, "( is-previous-goal-false \"m1.cv2\" \"Convoy\" )", SF},
        {C, "( is-previous-goal-false \"M1\" \"Escort\" )", ST},
        {C, "( is-previous-goal-incomplete \"m1\" \"Bonus\" )", ST},
        {C, "( is-previous-goal-true \"m1\" \"Bonus\" )", SF},
        {C, "( is-previous-event-true \"m1\" \"Arrive\" )", ST},
        {C, "( is-previous-event-false \"m1\" \"Hold\" )", ST},
        {C, "( is-previous-event-incomplete \"m1\" \"Wait\" )", ST},
        {C, "( is-previous-event-true \"m1\" \"Wait\" )", SF},
        // The default has no say over a mission that was played.
        {C, "( is-previous-goal-true \"m1\" \"Escort\" ( true ) )", SF},
        // A skipped mission answers like a single mission.
        {C, "( is-previous-goal-true \"m2\" \"Convoy\" )", ST},
        {C, "( is-previous-goal-false \"m2\" \"Convoy\" )", SF},
        {C, "( is-previous-goal-false \"m2\" \"Convoy\" ( true ) )", ST},
        // A mission outside the campaign: true except for the two asking for true.
        {C, "( is-previous-goal-true \"elsewhere\" \"Convoy\" )", SF},
        {C, "( is-previous-event-true \"elsewhere\" \"Arrive\" )", SF},
        {C, "( is-previous-event-incomplete \"elsewhere\" \"Arrive\" )", ST},
        {C, "( is-previous-goal-false \"elsewhere\" \"Convoy\" ( true ) )", ST},
    };
    for (const row &r : rows) {
        sexp_init();
        game_mode = r.mode;
        int node = read(r.formula);
        int bad = -1;
        // The syntax check has to accept the two-argument and three-argument forms alike, and also
        // a mission such as "elsewhere" that the campaign does not hold.
        EXPECT_EQ(sexp_check_syntax(node, SEXP_RETURN_BOOLEAN, 1, &bad), 0) << r.formula;
        // ST is the one value that returns 1. All expected values here are sticky, since the
        // record of earlier missions does not change during this one.
        EXPECT_EQ(sexp_eval(node), r.value == ST ? 1 : 0) << r.formula << " mode " << r.mode;
        EXPECT_EQ(Sexp_nodes[node].value, r.value) << r.formula << " mode " << r.mode;
    }
    // Even the rows for "elsewhere" must stay silent. A warning belongs to a goal or event missing
    // from a mission that was played, which the next test covers.
    EXPECT_TRUE(world.warnings().messages().empty()) << world.warnings().joined();
}

TEST_F(SexpPreviousMissionTest, MissingGoalsAndEventsWarn)
{
    game_mode = GM_CAMPAIGN_MODE;
    struct row {
        const char *formula;
        int value;
        const char *warning;
    };
    // It makes no difference whether the mission stored nothing, like m3, or stored other names,
    // like m1. The operators asking for true settle to SF and those asking for false or incomplete
    // settle to ST, and the warning text must match to the letter, line break included.
    const row rows[] = {
        {"( is-previous-goal-true \"m3\" \"Convoy\" )", SF,
         "Couldn't find goal name Convoy in mission m3.\nReturning false for goal-true function."},
        {"( is-previous-goal-incomplete \"m1\" \"Gone\" )", ST,
         "Couldn't find goal name Gone in mission m1.\nReturning true for goal-true function."},
        {"( is-previous-event-true \"m1\" \"Gone\" )", SF,
         "Couldn't find event name Gone in mission m1.\nReturning false for event_status function."},
        {"( is-previous-event-false \"m3\" \"Gone\" )", ST,
         "Couldn't find event name Gone in mission m3.\nReturning true for event_status function."},
    };
    for (const row &r : rows) {
        sexp_init();
        // Cleared for each row, so that the count of 1 below belongs to this formula and not to an
        // earlier one.
        world.warnings().clear();
        int node = read(r.formula);
        sexp_eval(node);
        EXPECT_EQ(Sexp_nodes[node].value, r.value) << r.formula;
        // Exactly one such warning is required: neither silence nor a repeat passes.
        EXPECT_EQ(world.warnings().count(r.warning), 1) << r.formula << ": " << world.warnings().joined();
    }
}

TEST_F(SexpPreviousMissionTest, NotArrived)
{
    struct row {
        const char *name;
        int not_arrived;
    };
    // The answer 1 means a known ship or wing that is still awaited, not merely one that is
    // absent. An unknown name and a null pointer therefore both give 0, as does "Alpha", which is
    // already here.
    const row rows[] = {
        {"Beta 1", 1}, {"beta 1", 1}, {"Alpha 1", 0}, {"Alpha", 0}, {"Gamma", 1}, {"Nobody", 0}, {nullptr, 0},
    };
    for (const row &r : rows) {
        EXPECT_EQ(sexp_name_not_arrived(r.name), r.not_arrived) << (r.name ? r.name : "(null)");
    }
    // A wing with a wave here has arrived; one written off has not; one
    // without waves is not a wing that waits.
    gamma_first_wave_destroyed();
    // Gamma answered 1 in the table above. Once its first wave has come it counts as arrived, even
    // though that wave is destroyed.
    EXPECT_EQ(sexp_name_not_arrived("Gamma"), 0);
    // Wings[1] is Gamma. The flag outweighs the wave that did arrive and turns the answer back to
    // 1.
    Wings[1].flags |= WF_ARRIVAL_WRITTEN_OFF;
    EXPECT_EQ(sexp_name_not_arrived("Gamma"), 1);
    // The flag is removed first, so that the last check depends on the arrival total and the wave
    // count alone.
    Wings[1].flags &= ~WF_ARRIVAL_WRITTEN_OFF;
    Wings[1].arrived_total = 0;
    Wings[1].waves = -1;
    EXPECT_EQ(sexp_name_not_arrived("Gamma"), 0);
}

TEST_F(SexpPreviousMissionTest, Docking)
{
    auto docked_once = [](W &) { W::log_at(10, LOG_SHIP_DOCKED, "Enemy 1", "Alpha 1"); };
    // The second docking comes at 30, so a delay of 10 on it ends at 40: the rows expect 0 at 39
    // and ST at 40. Counting from the first docking would already give true at 20.
    auto docked_twice = [](W &) {
        W::log_at(10, LOG_SHIP_DOCKED, "Enemy 1", "Alpha 1");
        W::log_at(20, LOG_SHIP_UNDOCKED, "Alpha 1", "Enemy 1");
        W::log_at(30, LOG_SHIP_DOCKED, "Alpha 1", "Enemy 1");
    };
    // The destruction is logged after both the docking and the undocking, so these rows show which
    // fact each operator lets win.
    auto docked_then_destroyed = [](W &) {
        W::log_at(10, LOG_SHIP_DOCKED, "Alpha 1", "Enemy 1");
        W::log_at(20, LOG_SHIP_UNDOCKED, "Alpha 1", "Enemy 1");
        W::log_at(25, LOG_SHIP_DESTROYED, "Alpha 1");
    };
    // Docking operators look at destruction first: Alpha 1 docked at 10 but was lost at 25, so the
    // answer is SF. Undocking operators look for the event first: the undocking at 20 still gives
    // ST, and only a second one, which can no longer happen, gives SF. With a delay of 50 that
    // undocking is due at 70, so at 40 the answer is a plain 0 despite the loss. The delay limit
    // is inclusive: docked at 10 with delay 10 is 0 at 19.99 and ST at 20.
    const status_row rows[] = {
        {nullptr, "( has-docked \"Alpha 1\" \"Enemy 1\" 1 )", 40, 0, 0, 0},
        {docked_once, "( has-docked \"Alpha 1\" \"Enemy 1\" 1 )", 40, 1, ST, 0},
        {docked_once, "( has-docked \"Alpha 1\" \"Enemy 1\" 2 )", 40, 0, 0, 0},
        {docked_twice, "( has-docked \"Alpha 1\" \"Enemy 1\" 2 )", 40, 1, ST, 0},
        {docked_once, "( has-docked \"Alpha 1\" \"Beta 1\" 1 )", 40, 0, CE, 0},
        {docked_once, "( has-docked \"Beta 1\" \"Enemy 1\" 1 )", 40, 0, CE, 0},
        // A destroyed docker settles it false although it had docked.
        {docked_then_destroyed, "( has-docked \"Alpha 1\" \"Enemy 1\" 1 )", 40, 0, SF, 0},
        {docked_then_destroyed, "( has-undocked \"Enemy 1\" \"Alpha 1\" 1 )", 40, 1, ST, 0},
        {docked_then_destroyed, "( has-undocked \"Enemy 1\" \"Alpha 1\" 2 )", 40, 0, SF, 0},
        {docked_once, "( has-undocked \"Enemy 1\" \"Alpha 1\" 1 )", 40, 0, 0, 0},
        {docked_once, "( has-undocked \"Enemy 1\" \"Beta 1\" 1 )", 40, 0, CE, 0},
        {docked_once, "( has-docked-delay \"Alpha 1\" \"Enemy 1\" 1 10 )", 19.99, 0, 0, 0},
        {docked_once, "( has-docked-delay \"Alpha 1\" \"Enemy 1\" 1 10 )", 20, 1, ST, 0},
        {docked_twice, "( has-docked-delay \"Alpha 1\" \"Enemy 1\" 2 10 )", 39, 0, 0, 0},
        {docked_twice, "( has-docked-delay \"Alpha 1\" \"Enemy 1\" 2 10 )", 40, 1, ST, 0},
        {docked_then_destroyed, "( has-docked-delay \"Alpha 1\" \"Enemy 1\" 1 0 )", 40, 0, SF, 0},
        // The delayed docking asks about destruction before arrival.
        {[](W &) { W::log_at(5, LOG_SHIP_DESTROYED, "Beta 1"); },
         "( has-docked-delay \"Alpha 1\" \"Beta 1\" 1 0 )", 40, 0, SF, 0},
        {[](W &) { W::log_at(5, LOG_SHIP_DESTROYED, "Beta 1"); },
         "( has-undocked-delay \"Alpha 1\" \"Beta 1\" 1 0 )", 40, 0, CE, 0},
        {docked_twice, "( has-undocked-delay \"Enemy 1\" \"Alpha 1\" 1 5 )", 24.99, 0, 0, 0},
        {docked_twice, "( has-undocked-delay \"Enemy 1\" \"Alpha 1\" 1 5 )", 25, 1, ST, 0},
        {docked_then_destroyed, "( has-undocked-delay \"Enemy 1\" \"Alpha 1\" 1 50 )", 40, 0, 0, 0},
        {docked_then_destroyed, "( has-undocked-delay \"Enemy 1\" \"Alpha 1\" 2 0 )", 40, 0, SF, 0},
        {docked_once, "( has-undocked-delay \"Enemy 1\" \"Alpha 1\" 1 0 )", 40, 0, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpPreviousMissionTest, DockingSettlesAtTheSecondDocking)
{
    // One node is used throughout, so the first evaluation must not settle it.
    int node = read("( has-docked \"Alpha 1\" \"Enemy 1\" 2 )");
    log_at(10, LOG_SHIP_DOCKED, "Alpha 1", "Enemy 1");
    mission_time = secs(11);
    EXPECT_EQ(sexp_eval(node), 0);
    // One docking of the two asked for leaves a plain 0. A sticky false here would keep the second
    // docking from ever being noticed.
    EXPECT_EQ(Sexp_nodes[node].value, 0);
    // The undocking takes index 1 of the log, which puts the second docking at index 2, the entry
    // checked at the end.
    log_at(12, LOG_SHIP_UNDOCKED, "Alpha 1", "Enemy 1");
    // Logged with the names swapped, so it counts as the second docking only if the pair matches
    // in either order.
    log_at(13, LOG_SHIP_DOCKED, "Enemy 1", "Alpha 1");
    mission_time = secs(14);
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE);
    // Both docking entries read are kept through the log's culling.
    EXPECT_TRUE(Mission_log[2].flags & MLF_KEPT);
}

}  // namespace
