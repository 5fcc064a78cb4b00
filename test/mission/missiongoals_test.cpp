// Mission goals and events read from real mission files and run on a
// controlled clock with formulas of the real evaluator: reading, event
// timelines (repeats, intervals, chaining, sticky false, wave pauses,
// directive counts and sound), scores, goal resolution and announcement,
// validity, the bulk operations, the queries and the console commands. What
// the goals announce is read from the event music (on a stream recorder),
// the sounds started (tones on OpenAL's null output), the HUD line and what
// the server sends (the network recorder).
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/eventmusic_internal.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "io/timer.h"
#include "mission/mission_fixture.h"
#include "mission/missiongoals.h"
#include "mission/missiongoals_internal.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "playerman/player.h"
#include "graphics/2d.h"
#include "support/mission_runner.h"
#include "support/network_recorder.h"
#include "support/played_sounds.h"
#include "support/recording_renderer.h"
#include "support/stream_recorder.h"
#include "support/test_util.h"
#include "sexp/sexp_internal.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using missiontest::edit;
using missiontest::fixture;

// Builds one entry of the "#Events" section. The optional keys follow the formula line and are
// passed without a final newline, which is added here; an empty extra adds no line of its own. The
// closing blank line lets entries be joined with plain +.
std::string event_entry(const std::string &formula, const std::string &extra = "")
{
    return "$Formula: " + formula + "\n" + extra + (extra.empty() ? "" : "\n") + "\n";
}

// Builds one entry of the "#Goals" section in the order type, name, message, formula, options. The
// message is "Do " and the name, so a test can tell which entry a message came from.
std::string goal_entry(const std::string &type, const std::string &name, const std::string &formula,
                       const std::string &extra = "")
{
    return "$Type: " + type + "\n+Name: " + name + "\n$Message: Do " + name + "\n$Formula: " + formula + "\n" + extra +
           (extra.empty() ? "" : "\n") + "\n";
}

// A stand-in for the status operators that report outstanding objects: here
// the body of the training check "special-check" reports the count the test
// sets and stays false. (An AI-goal operator cannot stand in: a mission with
// one outside a ship's goal list is refused at load.)
int Stand_in_count = 0;

// Writes the count anew at each evaluation, so a change of Stand_in_count shows at the next frame
// that evaluates the event.
int stand_in_directive_count(int, int, int)
{
    Directive_count = Stand_in_count;
    return 0;
}

// The stand-in takes the place of the real body for one test.
struct StandInOperator {
    StandInOperator() : real(sexp_swap_operator_body(OP_SPECIAL_CHECK, stand_in_directive_count)) {}
    ~StandInOperator() { sexp_swap_operator_body(OP_SPECIAL_CHECK, real); }
    sexp_op_body real;
};

// The event music of one soundtrack whose every pattern has a file, on the
// stream recorder, level started: a goal's announcement forces a pattern.
class MusicOn {
public:
    // Fills the music state by hand instead of reading a table. The soundtrack must be complete
    // and selected before the level is initialised and started, and frames must then run until a
    // pattern plays, because forced() reads the current pattern. Tests check ok() before relying
    // on it.
    MusicOn()
    {
        Cmdline_nomusic = 0;
        Event_music_inited = 1;
        Event_music_enabled = 1;
        Event_music_level_inited = 0;
        Event_music_begun = 0;
        Current_pattern = -1;
        Num_soundtracks = 1;
        soundtrack_entry &st = Soundtracks[0];
        memset(&st, 0, sizeof(st));
        snprintf(st.name, sizeof(st.name), "Test");
        st.num_patterns = MAX_PATTERNS;
        for (int p = 0; p < MAX_PATTERNS; p++) {
            snprintf(st.pattern_fnames[p], sizeof(st.pattern_fnames[p]), "pattern%d.ogg", p);
            Pattern_num_measures[0][p] = 3.0f;
            Pattern_samples_per_measure[0][p] = 1000;
        }
        Current_soundtrack = 0;
        event_music_level_init(-1);
        event_music_level_start();
        // The first pattern begins a moment after the level starts.
        for (int i = 0; i < 50 && Current_pattern < 0; i++) {
            timestamp_advance(0.1f);
            event_music_do_frame();
        }
    }
    // Closes the level while the music still counts as initialised, and only then resets the flags
    // and the soundtrack selection for the next test.
    ~MusicOn()
    {
        event_music_level_close();
        Event_music_level_inited = 0;
        Event_music_inited = 0;
        Event_music_begun = 0;
        Current_pattern = -1;
        Num_soundtracks = 0;
        Current_soundtrack = -1;
    }
    bool ok() const { return Event_music_level_inited && Current_pattern >= 0; }
    // The pattern an announcement forced the music to since the last look,
    // -1 when none.
    int forced()
    {
        // Looking also consumes. The forced successor is read first, then the pattern gets its
        // default successor back, so a second look gives -1 until another announcement. Tests use
        // this to tell one announcement from the next.
        if (Current_pattern < 0 || !Patterns[Current_pattern].force_pattern) {
            return -1;
        }
        event_pattern &p = Patterns[Current_pattern];
        const int next = p.next;
        p.force_pattern = 0;
        p.next = p.default_next;
        return next;
    }

private:
    // As a member it is in place before the constructor body starts any music and is removed only
    // after the destructor body has closed the level.
    testutil::StreamRecorder streams_;
};

class GoalsTest : public missiontest::MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        player_init();
        Player->stats.mission_score = 0;
        // Skill 3 has the factor 1, as the skill test's table shows, so the other tests can expect
        // scores exactly as written in the mission.
        game_skill_level = 3;
        reset_clock();
        mission_goals_level_init();
        mission_log_init();
        Stand_in_count = 0;
    }
    void TearDown() override
    {
        // Closing releases the events' texts, and the init after it empties the tables, so that no
        // goal or event reaches the next test.
        mission_goals_level_close();
        mission_goals_level_init();
        mission_log_init();
        game_skill_level = 1;
        MissionTest::TearDown();
    }

    // Loads the minimal mission with these "#Events" and "#Goals" bodies.
    int load_logic(const std::string &events, const std::string &goals = "")
    {
        // The edit looks for the two empty sections exactly as they stand in the fixture, up to
        // the "#Waypoints" heading, and puts the given bodies between the headings.
        std::string text = edit(fixture("minimal.cv2"), "#Events\n\n#Goals\n\n#Waypoints",
                                "#Events\n\n" + events + "\n#Goals\n\n" + goals + "\n#Waypoints");
        // Goals, events and log are emptied before each load, so a test can load several missions
        // in turn without entries of the last one being counted.
        mission_goals_level_init();
        mission_log_init();
        int r = load(text);
        // Reset after the load, so that the mission starts at 0 whatever the clocks did before.
        // The result is that of load, 0 on success.
        reset_clock();
        return r;
    }

    // The mission clock in milliseconds; mission_time and the timestamp
    // ticker follow it.
    static inline int Clock_ms = 0;
    // The three clocks are always reset together: formulas read mission time while the delays run
    // on timestamps, and a difference between them would shift the expected moments.
    static void reset_clock()
    {
        Clock_ms = 0;
        mission_time = 0;
        timestamp_reset();
    }
    // One game-play frame ms after the last one (0: a frame at the same time).
    static void step(int ms)
    {
        // The fixed-point time is worked out from the total, not added up frame by frame, so
        // truncation does not build up: 100 ms gives 6553, but 1000 ms gives exactly 65536. The
        // product is 64-bit because it passes the 32-bit range from 32768 ms on. Both clocks move
        // before the goal pass, which therefore sees the new time.
        Clock_ms += ms;
        mission_time = (fix)((int64_t)Clock_ms * 65536 / 1000);
        timestamp_advance(ms / 1000.0f);
        mission_goals_frame();
    }
    // Frames of ms until the mission clock reaches seconds.
    static void run_until(double seconds, int ms = 100)
    {
        // The half rounds the product, so that 1.9 means 1900 ms even if the multiplication comes
        // out just below. The frame at the target time is included; if the clock is already there,
        // nothing runs.
        while (Clock_ms < (int)(seconds * 1000.0 + 0.5)) {
            step(ms);
        }
    }
    // Fixed-point time has 65536 units a second.
    static double seconds(int mission_fix) { return mission_fix / 65536.0; }
};

// ---- reading ---------------------------------------------------------------

TEST_F(GoalsTest, EventKeysAndDefaults)
{
    // The first entry has nothing but a formula and shows the defaults; the second sets every key,
    // each to a value that differs from its default.
    ASSERT_EQ(load_logic(event_entry("( true )") +
                         event_entry("( false )", "+Name: Full\n+Repeat Count: -1\n+Interval: 4\n+Score: 25\n"
                                                  "+Chained: 6\n+Objective: Destroy the cargo\n"
                                                  "+Objective key: Press T\n+Team: 1")),
              0);
    ASSERT_EQ(Num_mission_events, 2);
    const mission_event &plain = Mission_events[0];
    EXPECT_STREQ(plain.name, "");
    // A formula of 0 or more is still to be evaluated; -1 marks a finished event. The timeline
    // tests rely on this.
    EXPECT_GE(plain.formula, 0);
    EXPECT_EQ(plain.repeat_count, 1);
    EXPECT_EQ(plain.interval, -1);
    EXPECT_EQ(plain.score, 0);
    EXPECT_EQ(plain.chain_delay, -1);
    EXPECT_EQ(plain.objective_text, nullptr);
    EXPECT_EQ(plain.objective_key_text, nullptr);
    EXPECT_EQ(plain.team, -1);
    EXPECT_EQ(plain.timestamp, 0);
    const mission_event &full = Mission_events[1];
    EXPECT_STREQ(full.name, "Full");
    EXPECT_EQ(full.repeat_count, -1);
    EXPECT_EQ(full.interval, 4);
    EXPECT_EQ(full.score, 25);
    EXPECT_EQ(full.chain_delay, 6);
    EXPECT_STREQ(full.objective_text, "Destroy the cargo");
    EXPECT_STREQ(full.objective_key_text, "Press T");
    EXPECT_EQ(full.team, 1);

    // Closing releases the two texts and clears their pointers, but the entry itself can still be
    // read.
    mission_goals_level_close();
    EXPECT_EQ(Mission_events[1].objective_text, nullptr);
    EXPECT_EQ(Mission_events[1].objective_key_text, nullptr);
}

TEST_F(GoalsTest, RepeatCountOfZeroIsFatal)
{
    const std::string text = edit(fixture("minimal.cv2"), "#Events\n",
                                  "#Events\n\n" + event_entry("( true )", "+Name: Stuck\n+Repeat Count: 0"));
    // The error ends the program, so the load runs in a child process and its exit status and
    // error text are checked here.
    testutil::ChildResult r = testutil::run_in_child([&] { load(text); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Repeat count for mission event Stuck is 0.\nMust be >= 1 or negative!"), std::string::npos)
        << r.err;
}

TEST_F(GoalsTest, GoalKeysAndDefaults)
{
    // Covers both message forms, "+Invalid" with and without a colon, and a type word in lower
    // case.
    ASSERT_EQ(load_logic("", goal_entry("Primary", "First", "( true )") +
                                 "$Type: Secondary\n+Name: Second\n$MessageNew: Two lines\nof text\n"
                                 "$end_multi_text\n$Rating: 3\n$Formula: ( false )\n+Invalid:\n+No music\n"
                                 "+Score: 40\n+Team: 1\n\n" +
                                 goal_entry("bonus", "Third", "( true )", "+Invalid") +
                                 goal_entry("Tertiary", "Fourth", "( true )")),
              0);
    ASSERT_EQ(Num_goals, 4);
    const mission_goal &first = Mission_goals[0];
    EXPECT_STREQ(first.name, "First");
    EXPECT_EQ(first.type, GOAL_TYPE_PRIMARY);
    EXPECT_EQ(first.status, GOAL_INCOMPLETE);
    EXPECT_STREQ(first.message, "Do First");
    EXPECT_EQ(first.score, 0);
    EXPECT_EQ(first.flags, 0);
    EXPECT_EQ(first.team, 0);
    const mission_goal &second = Mission_goals[1];
    // Validity is a bit inside the type, not in flags. Code that compares types must therefore
    // allow for that bit.
    EXPECT_EQ(second.type, GOAL_TYPE_SECONDARY | GOAL_FLAG_INVALID);
    EXPECT_STREQ(second.message, "Two lines\nof text");
    EXPECT_EQ(second.flags, GOAL_FLAG_NO_MUSIC);
    EXPECT_EQ(second.score, 40);
    EXPECT_EQ(second.team, 1);
    EXPECT_EQ(Mission_goals[2].type, GOAL_TYPE_BONUS | GOAL_FLAG_INVALID);
    // An unknown type word is -1: every bit set, so the goal is invalid.
    EXPECT_EQ(Mission_goals[3].type, -1);
    EXPECT_TRUE(Mission_goals[3].type & GOAL_FLAG_INVALID);
    EXPECT_TRUE(warnings.contains("Unable to find [Tertiary] in goal type list")) << warnings.joined();
}

TEST_F(GoalsTest, TablesRefuseEntriesBeyondTheirLimits)
{
    std::string goals;
    // The loop runs one past the limit: 31 goals here and 151 events below, the smallest numbers
    // that are refused.
    for (int i = 0; i <= MAX_GOALS; i++) {
        goals += goal_entry("Primary", "Goal " + std::to_string(i), "( true )");
    }
    std::string events;
    for (int i = 0; i <= MAX_MISSION_EVENTS; i++) {
        events += event_entry("( true )", "+Name: Event " + std::to_string(i));
    }
    const std::string too_many_goals = edit(fixture("minimal.cv2"), "#Goals\n", "#Goals\n\n" + goals);
    const std::string too_many_events = edit(fixture("minimal.cv2"), "#Events\n", "#Events\n\n" + events);

    testutil::ChildResult r = testutil::run_in_child([&] { load(too_many_goals); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Too many goals in the mission; the limit is 30."), std::string::npos) << r.err;
    r = testutil::run_in_child([&] { load(too_many_events); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Too many events in the mission; the limit is 150."), std::string::npos) << r.err;

    // Tolerated parse errors: the tables fill and the surplus is skipped.
    Cmdline_noparseerrors = 1;
    ASSERT_EQ(load_logic(events, goals), 0);
    EXPECT_EQ(Num_goals, MAX_GOALS);
    // The first entries are the ones kept: "Goal 0" to "Goal 29" fill the table and "Goal 30" is
    // dropped.
    EXPECT_STREQ(Mission_goals[MAX_GOALS - 1].name, "Goal 29");
    EXPECT_EQ(Num_mission_events, MAX_MISSION_EVENTS);
    EXPECT_STREQ(Mission_events[MAX_MISSION_EVENTS - 1].name, "Event 149");
}

// ---- event timelines -------------------------------------------------------

TEST_F(GoalsTest, SingleEventFinishesAndScoresWhenTrue)
{
    // The condition first holds in the frame at 2.0 s. That frame finishes the event, stamps both
    // times with the mission clock and adds the score. Later frames skip it because its formula is
    // -1, so the score is still 100 at 5 s.
    ASSERT_EQ(load_logic(event_entry("( has-time-elapsed 2 )", "+Score: 100")), 0);
    const mission_event &e = Mission_events[0];
    run_until(1.9);
    EXPECT_GE(e.formula, 0);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(Player->stats.mission_score, 0);
    run_until(2.0);
    EXPECT_EQ(e.formula, -1);
    EXPECT_EQ(e.result, 1);
    EXPECT_DOUBLE_EQ(seconds(e.timestamp), seconds(mission_time));
    EXPECT_EQ(e.satisfied_time, mission_time);
    EXPECT_EQ(Player->stats.mission_score, 100);
    run_until(5.0);
    EXPECT_EQ(Player->stats.mission_score, 100);
}

TEST_F(GoalsTest, RepeatsAreCountedWhenDueWhateverTheFormulaSays)
{
    // True only in the first second; three counts, five seconds apart.
    ASSERT_EQ(load_logic(event_entry("( < ( mission-time ) 1 )", "+Repeat Count: 3\n+Interval: 5\n+Score: 10")), 0);
    const mission_event &e = Mission_events[0];
    // The frame at 0 finds the formula true, counts 3 down to 2 and starts the timer. From then on
    // the timer decides: at 5 s the formula is false but the count still drops to 1, and at 10 s
    // it reaches 0 and the event finishes.
    step(0);
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(e.repeat_count, 2);
    EXPECT_NE(e.timestamp, 0);
    run_until(4.9);
    EXPECT_EQ(e.repeat_count, 2);
    run_until(5.0);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.repeat_count, 1);
    run_until(9.9);
    EXPECT_GE(e.formula, 0);
    EXPECT_EQ(Player->stats.mission_score, 0);
    run_until(10.0);
    EXPECT_EQ(e.formula, -1);
    EXPECT_EQ(e.repeat_count, 0);
    EXPECT_EQ(e.result, 0);
    EXPECT_NEAR(seconds(e.timestamp), 10.0, 0.01);
    // The score comes once, with the last count, even though the result at that moment is false.
    EXPECT_EQ(Player->stats.mission_score, 10);
}

TEST_F(GoalsTest, RepeatsWithoutIntervalCountOnlyTrueEvaluations)
{
    // True in the first second: ten passes at 100 ms.
    ASSERT_EQ(load_logic(event_entry("( < ( mission-time ) 1 )", "+Repeat Count: 30\n+Score: 10") +
                         event_entry("( true )", "+Repeat Count: -1\n+Score: 10") +
                         event_entry("( true )", "+Repeat Count: -1\n+Interval: 1\n+Score: 10")),
              0);
    // The frames at 0, 0.1 and so on up to 0.9 s make the ten true evaluations, leaving 20 of the
    // 30 counts. From 1.0 s on the formula is false.
    step(0);
    run_until(0.9);
    EXPECT_EQ(Mission_events[0].repeat_count, 30 - 10);
    run_until(3.0);
    // False results without a running timer count nothing.
    EXPECT_EQ(Mission_events[0].repeat_count, 20);
    EXPECT_GE(Mission_events[0].formula, 0);
    // Negative counts never finish nor score, with or without an interval.
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(Mission_events[i].repeat_count, -1);
        EXPECT_GE(Mission_events[i].formula, 0);
    }
    // The timestamp is the running timer. Without an interval none is started and it stays 0; with
    // one it is set at the first count.
    EXPECT_EQ(Mission_events[1].timestamp, 0);
    EXPECT_NE(Mission_events[2].timestamp, 0);
    EXPECT_EQ(Player->stats.mission_score, 0);
}

// A formula that can never become true ends its event at the first pass, whatever its repeat
// count. The elapsed-time event is merely false for now, so it stays open and is satisfied later.
TEST_F(GoalsTest, StickyFalseFinishesTheEventAsFailed)
{
    ASSERT_EQ(load_logic(event_entry("( has-time-elapsed 3 )", "+Score: 50") +
                         event_entry("( false )", "+Repeat Count: 4\n+Score: 50\n+Objective: Hold on")),
              0);
    // Before the first pass no event has become current, so the query calls it inactive rather
    // than failed.
    EXPECT_EQ(mission_event_status(1), EVENT_STATUS_INACTIVE);
    step(100);
    const mission_event &e = Mission_events[1];
    EXPECT_EQ(e.formula, -1);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.repeat_count, 0);
    EXPECT_EQ(e.satisfied_time, mission_time);
    EXPECT_EQ(e.timestamp, mission_time);
    run_until(1.0);
    EXPECT_EQ(mission_event_status(1), EVENT_STATUS_FAILED);
    EXPECT_EQ(mission_event_status(0), EVENT_STATUS_CURRENT);
    run_until(3.0);
    EXPECT_EQ(mission_event_status(0), EVENT_STATUS_SATISFIED);
    EXPECT_EQ(mission_event_status(1), EVENT_STATUS_FAILED);
    // Only the satisfied event's 50 points are here; the failed one adds nothing although it is
    // finished too.
    EXPECT_EQ(Player->stats.mission_score, 50);
    EXPECT_NE(Mission_events[0].current_since, 0);
}

TEST_F(GoalsTest, ChainedEventWaitsForThePreviousAndItsDelay)
{
    // The first event finishes at 1 s and the delay of 3 s counts from its timestamp, so the
    // second may first be evaluated at 4 s. Its formula is true all along, which shows that only
    // the chain holds it back.
    ASSERT_EQ(load_logic(event_entry("( has-time-elapsed 1 )") + event_entry("( true )", "+Chained: 3")), 0);
    run_until(3.9);
    EXPECT_EQ(Mission_events[0].formula, -1);
    EXPECT_NEAR(seconds(Mission_events[0].timestamp), 1.0, 0.01);
    EXPECT_EQ(Mission_events[1].result, 0);
    EXPECT_GE(Mission_events[1].formula, 0);
    EXPECT_EQ(mission_event_status(1), EVENT_STATUS_INACTIVE);
    run_until(4.0);
    EXPECT_EQ(Mission_events[1].result, 1);
    EXPECT_EQ(Mission_events[1].formula, -1);
}

TEST_F(GoalsTest, ChainedEventRestsOnceTheNextChainedEventIsTrue)
{
    // The middle event repeats without end and is true only before 4 s; the
    // last one, chained to it, becomes true at 2 s.
    const std::string middle = "( < ( mission-time ) 4 )";
    for (bool chained : {true, false}) {
        SCOPED_TRACE(chained ? "chained" : "not chained");
        ASSERT_EQ(load_logic(event_entry("( true )") +
                             event_entry(middle, std::string("+Repeat Count: -1") + (chained ? "\n+Chained: 0" : "")) +
                             event_entry("( has-time-elapsed 2 )", "+Chained: 0")),
                  0);
        run_until(2.0);
        EXPECT_EQ(Mission_events[2].result, 1);
        run_until(6.0);
        EXPECT_EQ(Mission_events[1].result, chained ? 1 : 0);
        // Closes this round's events, so that the second round starts without them.
        mission_goals_level_close();
    }
}

TEST_F(GoalsTest, ChainedFirstEventIsEvaluated)
{
    // With no event before it there is nothing to wait for, so the chain delay of 5 s is ignored
    // and the event comes true at 1 s.
    ASSERT_EQ(load_logic(event_entry("( has-time-elapsed 1 )", "+Chained: 5")), 0);
    run_until(1.0);
    EXPECT_EQ(Mission_events[0].result, 1);
}

TEST_F(GoalsTest, ScoresFollowTheSkillFactorTruncated)
{
    struct score_case {
        int skill;
        int score;
        int points;
    };
    // The factors are 0.2, 0.4, 0.7, 1 and 1.25. Fractions are cut off: 7 * 0.7 = 4.9 gives 4, and
    // 3 * 1.25 = 3.75 gives 3. A skill outside the range, 9 here, scores like level 0.
    const std::vector<score_case> cases = {{0, 100, 20}, {1, 100, 40}, {2, 100, 70}, {3, 100, 100},
                                           {4, 100, 125}, {2, 7, 4},   {4, 3, 3},    {9, 100, 20}};
    for (const score_case &c : cases) {
        SCOPED_TRACE("skill " + std::to_string(c.skill) + " score " + std::to_string(c.score));
        ASSERT_EQ(load_logic(event_entry("( true )", "+Score: " + std::to_string(c.score)),
                             goal_entry("Primary", "Win", "( true )", "+Score: " + std::to_string(c.score))),
                  0);
        game_skill_level = c.skill;
        Player->stats.mission_score = 0;
        step(0);
        // The event and the goal each award the points, and each award is truncated by itself: a
        // score of 7 at skill 2 gives 4 + 4 = 8, not the 9 that truncating the sum would give.
        EXPECT_EQ(Player->stats.mission_score, 2 * c.points);
    }
}

TEST_F(GoalsTest, DirectiveSoundPlaysHalfASecondAfterTheDirectiveIsMet)
{
    ASSERT_EQ(load_logic(event_entry("( has-time-elapsed 1 )", "+Objective: Wait") +
                         event_entry("( has-time-elapsed 2 )")),
              0);
    // The sound files are written after the file system was started, so it is shut down and
    // started again to find them.
    testutil::write_tone_sounds(game());
    cfile_exit();
    start_files();
    testutil::PlayedSounds sounds;
    ASSERT_TRUE(sounds.ok());
    const std::vector<std::string> directive = {testutil::PlayedSounds::game_file(SND_DIRECTIVE_COMPLETE)};
    run_until(1.0);
    // Meeting the directive at 1.0 s only sets the timer. The sound starts in the frame at 1.5 s,
    // which also clears the timer so that it plays once.
    EXPECT_NE(Directive_sound_timestamp, 0);
    run_until(1.4);
    EXPECT_TRUE(sounds.started().empty());
    run_until(1.5);
    EXPECT_EQ(sounds.started(), directive);
    EXPECT_EQ(Directive_sound_timestamp, 0);
    // An event without a directive text is silent.
    run_until(4.0);
    EXPECT_TRUE(sounds.started().empty());
}

TEST_F(GoalsTest, TrainingMissionsRunTheFullPassEvery500Ms)
{
    for (bool training : {false, true}) {
        SCOPED_TRACE(training ? "training" : "normal");
        ASSERT_EQ(load_logic("", goal_entry("Primary", "Wait", "( has-time-elapsed 1 )")), 0);
        if (training) {
            Mission_info.game_type |= MISSION_TYPE_TRAINING;
        }
        // A first frame of 300 ms puts the training passes off the whole seconds. The goal's
        // condition holds from 1.0 s, but the pass after 0.8 s comes at 1.3 s, so the delay can be
        // seen.
        step(300);
        double completed_at = -1;
        // The 3 s bound ends the loop even if the goal never completes; completed_at then stays -1
        // and the check after it fails.
        while (completed_at < 0 && mission_time < 3 * 65536) {
            step(100);
            if (Mission_goals[0].status == GOAL_COMPLETE) {
                completed_at = seconds(mission_time);
            }
        }
        // Passes at 0.3, 0.8, 1.3 s in training; every frame otherwise.
        EXPECT_NEAR(completed_at, training ? 1.3 : 1.0, 0.01);
        Mission_info.game_type &= ~MISSION_TYPE_TRAINING;
    }
}

TEST_F(GoalsTest, WavePauseShowsCurrentFor7SecondsThenSatisfied)
{
    StandInOperator stand_in;
    ASSERT_EQ(load_logic(event_entry("( special-check 0 )", "+Objective: Destroy the wing")), 0);
    const mission_event &e = Mission_events[0];
    // This value is a signal that the next wave is still to come, not a number of ships, so the
    // event's count must stay 0.
    Stand_in_count = DIRECTIVE_WAVE_PAUSE;
    step(0);
    EXPECT_TRUE(e.flags & EVENT_FLAG_WAVE_WAIT);
    EXPECT_TRUE(e.flags & EVENT_FLAG_CURRENT);
    EXPECT_EQ(e.count, 0);
    // The status is asked in the last frame before the 7 s are over: the event is still current
    // and has no satisfied time.
    run_until(6.9);
    EXPECT_EQ(mission_event_status(0), EVENT_STATUS_CURRENT);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.satisfied_time, 0);
    run_until(7.0);
    // The first query after 7 s still says current and stamps the time.
    EXPECT_EQ(mission_event_status(0), EVENT_STATUS_CURRENT);
    EXPECT_EQ(e.satisfied_time, mission_time);
    EXPECT_EQ(mission_event_status(0), EVENT_STATUS_SATISFIED);
    run_until(9.0);
    EXPECT_EQ(mission_event_status(0), EVENT_STATUS_SATISFIED);
}

TEST_F(GoalsTest, NewWaveEndsThePauseAndCountsShow)
{
    StandInOperator stand_in;
    ASSERT_EQ(load_logic(event_entry("( special-check 0 )", "+Objective: Destroy the wing")), 0);
    const mission_event &e = Mission_events[0];
    // One outstanding ship does not show while the count is 0.
    Stand_in_count = 1;
    step(0);
    EXPECT_EQ(e.count, 0);
    // The pause begins at the next frame, 0.1 s, and the new ships come at 2.6 s, well within the
    // 7 s. The new count must therefore end the pause itself, not merely outlast it.
    Stand_in_count = DIRECTIVE_WAVE_PAUSE;
    run_until(2.5);
    EXPECT_TRUE(e.flags & EVENT_FLAG_WAVE_WAIT);
    EXPECT_EQ(e.count, 0);
    // The next wave: four ships.
    Stand_in_count = 4;
    step(100);
    // Everything the pause had set is undone: both wave flags, the timer and the satisfied time.
    // Otherwise the directive could still turn satisfied while the new wave is flying.
    EXPECT_FALSE(e.flags & (EVENT_FLAG_WAVE_WAIT | EVENT_FLAG_WAVE_SHOWN));
    EXPECT_EQ(Directive_wave_timestamp, 0);
    EXPECT_EQ(e.satisfied_time, 0);
    EXPECT_EQ(e.count, 4);
    EXPECT_EQ(mission_event_status(0), EVENT_STATUS_CURRENT);
    // A count once shown follows the operators, down to 1 and 0.
    Stand_in_count = 1;
    step(100);
    EXPECT_EQ(e.count, 1);
    Stand_in_count = 0;
    step(100);
    EXPECT_EQ(e.count, 0);
}

TEST_F(GoalsTest, WaveWaitFromTheNetworkChecksTheIndex)
{
    ASSERT_EQ(load_logic(event_entry("( false )")), 0);
    // Below the table, just past the single loaded event and past the whole table: none of the
    // three may start the wave timer.
    mission_event_set_wave_wait(-1);
    mission_event_set_wave_wait(1);
    mission_event_set_wave_wait(MAX_MISSION_EVENTS + 5);
    EXPECT_EQ(Directive_wave_timestamp, 0);
    // The shown flag is set first to prove that a new wait removes it; a flag left from an earlier
    // wave would count this pause as already shown.
    Mission_events[0].flags = EVENT_FLAG_WAVE_SHOWN;
    mission_event_set_wave_wait(0);
    EXPECT_EQ(Mission_events[0].flags, EVENT_FLAG_WAVE_WAIT);
    EXPECT_NE(Directive_wave_timestamp, 0);
}

TEST_F(GoalsTest, ServerSendsEventUpdatesOnlyWhenSomethingChanged)
{
    testutil::NetworkRecorder sent;
    net_player server;
    server.flags = NPF_SERVER;
    ASSERT_EQ(load_logic(event_entry("( has-time-elapsed 1 )") + event_entry("( false )")), 0);
    // Multiplayer is switched on only after the load, so the recorder sees what the frames send.
    game_mode = GM_MULTIPLAYER;
    local_net_player = &server;
    step(0);
    // Both gained the current flag; the second also finished: one update.
    EXPECT_EQ(sent.count("event_status"), 1);
    // Time has passed but no event changed its state, so the count of updates stays at one.
    step(100);
    EXPECT_EQ(sent.count("event_status"), 1);
    // The first comes true: its score goes to its team (any team, no
    // points), and its new state is sent.
    sent.clear();
    run_until(1.0);
    EXPECT_EQ(sent.calls(), std::vector<std::string>({"team_score 0 -1", "event_status 0"}));
    EXPECT_EQ(Player->stats.mission_score, 0);
}

// ---- goals -----------------------------------------------------------------

TEST_F(GoalsTest, GoalsResolveOnceWithTheirAnnouncements)
{
    MusicOn music;
    ASSERT_TRUE(music.ok());
    ASSERT_EQ(load_logic("", goal_entry("Primary", "Arrive", "( has-time-elapsed 1 )", "+Score: 30") +
                                 goal_entry("Secondary", "Hold", "( false )") +
                                 goal_entry("Bonus", "Extra", "( false )") +
                                 goal_entry("Bonus", "Gift", "( true )", "+No music") +
                                 goal_entry("Primary", "Later", "( has-time-elapsed 9 )")),
              0);
    step(0);
    EXPECT_EQ(Mission_goals[1].status, GOAL_FAILED);
    EXPECT_EQ(Mission_goals[2].status, GOAL_FAILED);
    EXPECT_EQ(Mission_goals[3].status, GOAL_COMPLETE);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);
    // Hold failed with music (back to the normal pattern: no hostiles);
    // Extra (bonus) only in the log; Gift complete without music.
    EXPECT_EQ(music.forced(), SONG_NRML_1);
    fix when;
    EXPECT_EQ(mission_log_get_time(LOG_GOAL_FAILED, "Hold", nullptr, &when), 1);
    EXPECT_EQ(mission_log_get_time(LOG_GOAL_FAILED, "Extra", nullptr, &when), 1);
    EXPECT_EQ(mission_log_get_time(LOG_GOAL_SATISFIED, "Gift", nullptr, &when), 1);

    run_until(1.0);
    EXPECT_EQ(Mission_goals[0].status, GOAL_COMPLETE);
    EXPECT_EQ(music.forced(), SONG_VICT_1);
    EXPECT_EQ(Player->stats.mission_score, 30);
    // The log entry carries the goal's index in the table, 0 for "Arrive".
    EXPECT_EQ(Mission_log[Num_log_entries - 1].index, 0);
    const int entries = Num_log_entries;
    // Two more seconds of frames add neither a log entry nor points, because a resolved goal is
    // not evaluated again.
    run_until(3.0);
    EXPECT_EQ(Num_log_entries, entries);
    EXPECT_EQ(Player->stats.mission_score, 30);

    // The end of the mission fails what is left, without announcements.
    EXPECT_EQ(music.forced(), -1);
    mission_goals_fail_unresolved();
    EXPECT_EQ(Mission_goals[4].status, GOAL_FAILED);
    // The goal at the end is still logged as failed, although it is not announced.
    EXPECT_EQ(mission_log_get_time(LOG_GOAL_FAILED, "Later", nullptr, nullptr), 1);
    EXPECT_EQ(music.forced(), -1);
}

TEST_F(GoalsTest, InvalidGoalsAreNotEvaluatedButFailAtTheEnd)
{
    ASSERT_EQ(load_logic("", goal_entry("Primary", "Off", "( true )", "+Invalid") +
                                 goal_entry("Primary", "Toggled", "( has-time-elapsed 2 )") +
                                 goal_entry("Secondary", "Done", "( true )")),
              0);
    step(0);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);
    EXPECT_EQ(Mission_goals[2].status, GOAL_COMPLETE);

    // Goal names are matched without regard to case, here and in the validation below.
    mission_goal_invalidate("toggled");
    // The condition holds from 2 s on, but an invalid goal is passed over, so it is still
    // incomplete at 3 s. It completes in the first frame after it is made valid again.
    run_until(3.0);
    EXPECT_EQ(Mission_goals[1].status, GOAL_INCOMPLETE);
    mission_goal_validate("TOGGLED");
    step(100);
    EXPECT_EQ(Mission_goals[1].status, GOAL_COMPLETE);

    // A resolved goal keeps its validity; unknown names and indices change nothing.
    mission_goal_invalidate("Done");
    mission_goal_invalidate("Nobody");
    // One index below the table, one just past the loaded goals and one past the whole table; the
    // checks below show that no goal was changed.
    mission_goal_set_valid(-1, 0);
    mission_goal_set_valid(Num_goals, 0);
    mission_goal_set_valid(MAX_GOALS + 3, 1);
    EXPECT_FALSE(Mission_goals[2].type & GOAL_FLAG_INVALID);
    EXPECT_FALSE(Mission_goals[1].type & GOAL_FLAG_INVALID);
    EXPECT_TRUE(Mission_goals[0].type & GOAL_FLAG_INVALID);

    mission_goals_fail_unresolved();
    // Failing what is unresolved takes in invalid goals too, although no frame ever evaluated this
    // one.
    EXPECT_EQ(Mission_goals[0].status, GOAL_FAILED);
}

TEST_F(GoalsTest, AnnouncementsFollowTheTeamInMultiplayer)
{
    MusicOn music;
    ASSERT_TRUE(music.ok());
    testutil::NetworkRecorder sent;
    net_player server;
    server.flags = NPF_SERVER;
    server.team = 0;
    ASSERT_EQ(load_logic("", goal_entry("Primary", "Ours", "( true )", "+Score: 10\n+Team: 0") +
                                 goal_entry("Primary", "Theirs", "( true )", "+Score: 20\n+Team: 1") +
                                 goal_entry("Primary", "Theirs lost", "( false )", "+Team: 1")),
              0);
    game_mode = GM_MULTIPLAYER;
    local_net_player = &server;
    step(0);
    // The status of every goal that resolves is sent, whichever team it belongs to; the team only
    // decides what is announced here.
    EXPECT_EQ(sent.count("goal_status"), 3);
    // Only our team's completion is announced (the victory music, no
    // failure music); the other team's failure is still logged, its
    // completion is not.
    EXPECT_EQ(music.forced(), SONG_VICT_1);
    EXPECT_EQ(mission_log_get_time(LOG_GOAL_SATISFIED, "Ours", nullptr, nullptr), 1);
    EXPECT_EQ(mission_log_get_time(LOG_GOAL_SATISFIED, "Theirs", nullptr, nullptr), 0);
    EXPECT_EQ(mission_log_get_time(LOG_GOAL_FAILED, "Theirs lost", nullptr, nullptr), 1);
    // Scores go to the teams, not to the local pilot.
    EXPECT_EQ(sent.count("team_score"), 2);
    EXPECT_EQ(Player->stats.mission_score, 0);

    // Validity changes are sent before they are made.
    game_mode = GM_NORMAL;
    ASSERT_EQ(load_logic("", goal_entry("Primary", "Open", "( false )", "+Invalid")), 0);
    game_mode = GM_MULTIPLAYER;
    sent.clear();
    mission_goal_validate("Open");
    EXPECT_EQ(sent.calls(), std::vector<std::string>({"goal_status 0 -1 1"}));
    EXPECT_FALSE(Mission_goals[0].type & GOAL_FLAG_INVALID);
}

// A standalone server runs the goal pass of every mission frame: its goals
// resolve and their status goes to the clients.
TEST_F(GoalsTest, AStandaloneServerChecksTheGoalsAndSendsTheirStatus)
{
    testutil::NetworkRecorder sent;
    net_player server;
    server.flags = NPF_SERVER;
    ASSERT_EQ(load_logic(event_entry("( has-time-elapsed 1 )"),
                         goal_entry("Primary", "Arrive", "( has-time-elapsed 1 )") +
                             goal_entry("Secondary", "Hold", "( false )")),
              0);
    // Set after the load, so that only the frames run as a standalone server.
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    local_net_player = &server;
    step(0);
    EXPECT_EQ(Mission_goals[1].status, GOAL_FAILED);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);
    run_until(1.0);
    EXPECT_EQ(Mission_goals[0].status, GOAL_COMPLETE);
    // One message for each goal that resolved, "Hold" at 0 s and "Arrive" at 1 s; the frames
    // between send none.
    EXPECT_EQ(sent.count("goal_status"), 2);
    EXPECT_GT(Mission_events[0].satisfied_time, 0);
}

TEST_F(GoalsTest, QueriesCountValidGoalsByTypeAndTeam)
{
    // SetUp has emptied the table, and with no goals at all the answer is yes.
    EXPECT_EQ(mission_goals_all_complete(), 1);
    ASSERT_EQ(load_logic("", goal_entry("Primary", "P1", "( false )") + goal_entry("Primary", "P2", "( false )") +
                                 goal_entry("Secondary", "S1", "( false )", "+Team: 1") +
                                 goal_entry("Bonus", "B1", "( false )") +
                                 goal_entry("Primary", "Off", "( false )", "+Invalid")),
              0);
    EXPECT_EQ(mission_goals_all_complete(), 0);
    // A team of -1 takes in the goals of every team.
    EXPECT_EQ(mission_goals_any_incomplete(GOAL_TYPE_PRIMARY, -1), 1);
    Mission_goals[0].status = GOAL_COMPLETE;
    Mission_goals[1].status = GOAL_COMPLETE;
    EXPECT_EQ(mission_goals_any_incomplete(GOAL_TYPE_PRIMARY, -1), 0);
    // The only secondary goal belongs to team 1, so team 0 has nothing incomplete, while the same
    // question for team 1 gives 1.
    EXPECT_EQ(mission_goals_any_incomplete(GOAL_TYPE_SECONDARY, 0), 0);
    EXPECT_EQ(mission_goals_any_incomplete(GOAL_TYPE_SECONDARY, 1), 1);
    EXPECT_EQ(mission_goals_all_complete(), 0);
    Mission_goals[2].status = GOAL_COMPLETE;
    // The bonus goal and the invalid one do not count.
    EXPECT_EQ(mission_goals_all_complete(), 1);
    // A failed goal is no longer incomplete, but it still keeps the mission from counting as all
    // complete.
    Mission_goals[1].status = GOAL_FAILED;
    EXPECT_EQ(mission_goals_all_complete(), 0);

    int resolved = -1, total = -1;
    // Resolved means complete or failed: P1 is complete and P2 failed, which makes 2 of 2. The
    // invalid primary goal is missing from both numbers.
    mission_goals_count_resolved(GOAL_TYPE_PRIMARY, &resolved, &total, -1);
    EXPECT_EQ(resolved, 2);
    EXPECT_EQ(total, 2);
    mission_goals_count_resolved(GOAL_TYPE_SECONDARY, &resolved, &total, 0);
    // A type without goals for the team sets both results to 0 rather than leaving the earlier 2
    // and 2 in place.
    EXPECT_EQ(resolved, 0);
    EXPECT_EQ(total, 0);
    mission_goals_count_resolved(GOAL_TYPE_BONUS, &resolved, &total, -1);
    EXPECT_EQ(resolved, 0);
    EXPECT_EQ(total, 1);

    EXPECT_STREQ(mission_goal_type_name(GOAL_TYPE_PRIMARY), "Primary");
    EXPECT_STREQ(mission_goal_type_name(GOAL_TYPE_SECONDARY), "Secondary");
    EXPECT_STREQ(mission_goal_type_name(GOAL_TYPE_BONUS), "Bonus");
    EXPECT_EQ(mission_goal_type_name(3), nullptr);
    EXPECT_EQ(mission_goal_type_name(-1), nullptr);
}

TEST_F(GoalsTest, BulkOperations)
{
    const std::string goals = goal_entry("Primary", "P1", "( false )") + goal_entry("Primary", "P2", "( false )") +
                              goal_entry("Bonus", "B1", "( false )", "+Invalid");
    const std::string events = event_entry("( has-time-elapsed 50 )") + event_entry("( true )");

    ASSERT_EQ(load_logic(events, goals), 0);
    // Failing all goals overrides a completed one and an invalid one alike, and logs one entry for
    // each.
    Mission_goals[0].status = GOAL_COMPLETE;
    mission_goals_fail_all();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Mission_goals[i].status, GOAL_FAILED);
    }
    EXPECT_EQ(Num_log_entries, 3);

    ASSERT_EQ(load_logic(events, goals), 0);
    // Marking writes the results directly. The invalid bonus goal is completed with the rest, the
    // event that waits for 50 s is closed as true, and nothing is logged.
    mission_goals_mark_all_complete();
    mission_events_mark_all_true();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Mission_goals[i].status, GOAL_COMPLETE);
    }
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(Mission_events[i].result, 1);
        EXPECT_EQ(Mission_events[i].formula, -1);
    }
    EXPECT_EQ(Num_log_entries, 0);

    ASSERT_EQ(load_logic(events, goals), 0);
    // The line counter is not reset by a load, so the test compares against its value just before
    // the command.
    const int lines = Hud_message_line_requests;
    mission_goals_mark_type_complete(GOAL_TYPE_BONUS);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);
    EXPECT_EQ(Mission_goals[2].status, GOAL_COMPLETE);
    EXPECT_EQ(Hud_message_line_requests, lines + 1);
    EXPECT_STREQ(Hud_message_last_line.text, "All Bonus goals marked true");

    // The end of the mission closes pending events with a false result.
    step(0);
    mission_goals_fail_unresolved();
    EXPECT_EQ(Mission_events[0].formula, -1);
    EXPECT_EQ(Mission_events[0].result, 0);
    EXPECT_EQ(Mission_events[1].result, 1);
    EXPECT_EQ(Mission_goals[0].status, GOAL_FAILED);
    EXPECT_EQ(Mission_goals[2].status, GOAL_COMPLETE);
}

// ---- console commands ------------------------------------------------------

class GoalsConsoleTest : public GoalsTest {
protected:
    // Joins the rows of the console's text up to the current one. The last row gets no newline, so
    // output that ended in a newline has an empty last row and comes back exactly as printed.
    static std::string console_output()
    {
        std::string out;
        for (int r = 0; r <= Console_text_row; r++) {
            out += Console_text[r];
            if (r < Console_text_row) {
                out += "\n";
            }
        }
        return out;
    }
    // Clears the text first, so that the result holds this command's output and nothing from an
    // earlier one.
    static std::string run(const std::string &line)
    {
        console_text_clear();
        console_run_line(line.c_str());
        return console_output();
    }
};

TEST_F(GoalsConsoleTest, ShowMissionGoalsListsEveryGoal)
{
    ASSERT_EQ(load_logic("", goal_entry("Primary", "Arrive", "( false )") +
                                 goal_entry("Secondary", "Scan", "( false )") +
                                 goal_entry("Bonus", "Extra", "( false )")),
              0);
    Mission_goals[0].status = GOAL_COMPLETE;
    Mission_goals[1].status = GOAL_INCOMPLETE;
    Mission_goals[2].status = GOAL_FAILED;
    EXPECT_EQ(run("show_mission_goals"),
              " 0.                           Arrive(   Primary) -- satisfied.\n"
              " 1.                             Scan( Secondary) -- not satisfied\n"
              " 2.                            Extra(     Bonus) -- failed\n");
    // A status outside the known three must still print its line, with a placeholder in place of
    // the status word.
    Mission_goals[0].status = 7;
    EXPECT_NE(run("show_mission_goals").find("Arrive(   Primary) -- "), std::string::npos);
    EXPECT_NE(console_output().find("[unknown goal status]."), std::string::npos);
    EXPECT_EQ(run("help show_mission_goals"),
              "Usage: show_mission_goals\n\nList all mission goals and their current status.\n");
}

TEST_F(GoalsConsoleTest, ChangeMissionGoalSetsStatusesDirectly)
{
    MusicOn music;
    ASSERT_TRUE(music.ok());
    ASSERT_EQ(load_logic("", goal_entry("Primary", "A", "( false )") + goal_entry("Primary", "B", "( false )") +
                                 goal_entry("Primary", "C", "( true )")),
              0);
    struct change_case {
        const char *line;
        int goal;
        int status;
        const char *output;
    };
    // The cases run in order on the same three goals, and no frame runs between them, so formulas
    // cannot change a status. A missing status means incomplete, and 1 and 0 work like true and
    // false. Goal 3 is one past the last; its -1 skips the status check.
    const std::vector<change_case> cases = {
        {"change_mission_goal 1 true", 1, GOAL_COMPLETE, ""},
        {"change_mission_goal 1 false", 1, GOAL_FAILED, ""},
        {"change_mission_goal 0 Satisfied", 0, GOAL_COMPLETE, ""},
        {"change_mission_goal 0 failed", 0, GOAL_FAILED, ""},
        {"change_mission_goal 0 unknown", 0, GOAL_INCOMPLETE, ""},
        {"change_mission_goal 0 1", 0, GOAL_COMPLETE, ""},
        {"change_mission_goal 0 0", 0, GOAL_FAILED, ""},
        {"change_mission_goal 1", 1, GOAL_INCOMPLETE, ""},
        {"change_mission_goal 3 true", -1, 0, "First parameter must be a valid goal number.\n"},
        {"change_mission_goal 2 Maybe", 2, GOAL_INCOMPLETE,
         "Unknown status Maybe.  Use 'satisfied', 'failed', or 'unknown'\n"},
    };
    for (const change_case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.output);
        if (c.goal >= 0) {
            EXPECT_EQ(Mission_goals[c.goal].status, c.status);
        }
    }
    // Written directly: no announcement, no log entry.
    EXPECT_EQ(music.forced(), -1);
    // The statuses were changed eight times by now, yet the log is still empty.
    EXPECT_EQ(Num_log_entries, 0);

    // A goal put back to incomplete is evaluated again.
    Mission_goals[2].status = GOAL_FAILED;
    run("change_mission_goal 2");
    // The formula is true, so the goal that was put back completes in the next frame like one
    // never resolved.
    step(0);
    EXPECT_EQ(Mission_goals[2].status, GOAL_COMPLETE);

    EXPECT_EQ(run("help change_mission_goal"),
              "Usage: change_mission_goal <goal_num> <status>\n"
              "<goal_num> --  Integer number of goal to change.  See show_mission_goals\n"
              "<status>   --  [bool] where a true value makes the goal satisfied,\n"
              "               a false value makes the goal failed.\n"
              "The <status> field may also be one of 'satisfied', 'failed', or 'unknown'\n"
              "\nExamples:\n\n'change_mission_goal 1 true' makes goal 1 successful.\n"
              "'change_mission_goal 2' marks goal 2 not complete\n"
              "'change_mission_goal 0 satisfied' marks goal 0 as satisfied\n");
}

}  // namespace

// ---- in flight -------------------------------------------------------------

namespace {

// The texts drawn since the renderer's log was last cleared.
std::vector<std::string> texts_drawn()
{
    std::vector<std::string> out;
    for (const drawn_text &t : recording_renderer::texts()) {
        out.push_back(t.text);
    }
    return out;
}

// Looks for part of a text, so a notice is found whatever else stands on the same line. Nothing
// drawn gives false.
bool drew(const std::vector<std::string> &drawn, const std::string &part)
{
    for (const std::string &s : drawn) {
        if (s.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The bundled patrol with its first goal met after two seconds: the flight
// frame draws the objective notice on the HUD when it is met, not before.
TEST(GoalsInFlight, AMetGoalIsAnnouncedOnTheHud)
{
    missionrunner::FlightInput input;
    ASSERT_TRUE(input.ok());
    missionrunner::MissionRunner runner;
    runner.use_bundled_data();
    std::string text = testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/missions/sm-patrol.cv2");
    const std::string formula = "$Formula: ( is-event-true-delay \"Nav 3 reached\" 0 )";
    const size_t at = text.find(formula);
    // Stops the test if the bundled mission no longer has this formula; otherwise the flight would
    // run with the old condition.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, formula.size(), "$Formula: ( has-time-elapsed 2 )");
    // Stored under its own name, so that the runner starts the edited copy and not the bundled
    // mission.
    runner.mission("goals.cv2", text);
    ASSERT_TRUE(runner.start("goals.cv2", 1)) << runner.report_text();
    // Needed because the notice is looked for among the texts a frame draws.
    runner.set_full_frames(true);

    bool before = false;
    while (Mission_goals[0].status != GOAL_COMPLETE && runner.time() < 5.0f) {
        // Cleared before each frame, so that drew() looks only at what this frame put on the
        // screen.
        recording_renderer::clear();
        runner.step(1);
        // A frame counts as too early only if the goal is still unmet after it; the frame that
        // completes the goal may already draw the notice.
        before = before || (Mission_goals[0].status != GOAL_COMPLETE && drew(texts_drawn(), "primary objective"));
    }
    // Three more frames give the notice time to appear. The log was last cleared before the
    // completing frame, so drawn covers that frame and these three.
    runner.step(3);
    const std::vector<std::string> drawn = texts_drawn();

    EXPECT_EQ(Mission_goals[0].status, GOAL_COMPLETE);
    EXPECT_FALSE(before);
    EXPECT_TRUE(drew(drawn, "primary objective")) << testing::PrintToString(drawn);
    EXPECT_TRUE(drew(drawn, "complete (1/2)")) << testing::PrintToString(drawn);
    EXPECT_EQ(mission_log_get_time(LOG_GOAL_SATISFIED, "Fly the patrol", nullptr, nullptr), 1);
}
