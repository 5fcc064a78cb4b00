// The state machine on its own: a recording dispatcher stands in for the main
// game file so that the order of leave, enter, event and frame calls shows.

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The log and the hooks are globals because the dispatcher's entries are plain functions that
// carry no data of their own. An empty hook means that the call is only logged.
std::vector<std::string> Calls;
std::function<void(int, int)> On_event;
std::function<void(int, int)> On_enter;
std::function<void(int, int)> On_leave;

// Depth and previous state are read at the moment of the call, so the text shows how far the
// machine had got when it called. A push from 2 to 3 logs "leave 2->3 depth 1 prev 2", meaning
// that the stack had already grown.
std::string describe(const char *what, int a, int b)
{
    return std::string(what) + " " + std::to_string(a) + "->" + std::to_string(b) + " depth " +
           std::to_string(gameseq_get_depth()) + " prev " + std::to_string(gameseq_get_previous_state());
}

// The entry is logged before the hook runs. The hook may change state and so cause leave and enter
// entries, which must come after the event that caused them.
void record_event(int state, int event)
{
    Calls.push_back("event " + std::to_string(event) + " in " + std::to_string(state));
    if (On_event) {
        On_event(state, event);
    }
}

void record_enter(int old_state, int new_state)
{
    Calls.push_back(describe("enter", old_state, new_state));
    if (On_enter) {
        On_enter(old_state, new_state);
    }
}

void record_leave(int old_state, int new_state)
{
    Calls.push_back(describe("leave", old_state, new_state));
    if (On_leave) {
        On_leave(old_state, new_state);
    }
}

void record_frame(int state)
{
    Calls.push_back("frame " + std::to_string(state));
}

// The initialiser is positional: event, enter, leave, frame. Enter and leave have the same
// signature, so swapping them would compile and mix up the log.
const gameseq_dispatch Recorder = {record_event, record_enter, record_leave, record_frame};

// Events of this test: 100 + s sets state s, 200 + s pushes s, 300 pops.
void scripted_events(int state, int event)
{
    (void)state;
    // Event 101 sets state 1 and event 205 pushes state 5. Small numbers such as 7 fall through
    // every branch, which gives the tests events that are read but change nothing.
    if (event >= 100 && event < 200) {
        gameseq_set_state(event - 100);
    } else if (event >= 200 && event < 300) {
        gameseq_push_state(event - 200);
    } else if (event == 300) {
        gameseq_pop_state();
    }
}

// Lists a level's waiting events, oldest first, without consuming them. The level counts up from
// the bottom of the stack, unlike the argument of gameseq_get_state, which counts down from the
// top.
std::vector<int> pending_events(int level)
{
    std::vector<int> out;
    const gameseq_level *lv = gameseq_get_level(level);
    // Equal head and tail mean empty. With a head of 18 and a tail of 2 in the 20-slot ring, the
    // walk visits slots 18, 19, 0 and 1.
    for (int i = lv->head; i != lv->tail; i = (i + 1) % GS_QUEUE_SIZE) {
        out.push_back(lv->events[i]);
    }
    return out;
}

class GameSeqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder goes in before the init and the log is cleared after it, so each test
        // starts with an empty log whatever the init called.
        gameseq_set_dispatch(&Recorder);
        gameseq_init();
        Calls.clear();
        // Scripted events are the default. Tests that only want events read and logged set this
        // hook to null.
        On_event = scripted_events;
        On_enter = nullptr;
        On_leave = nullptr;
    }
    void TearDown() override
    {
        gameseq_set_dispatch(nullptr);
        On_event = nullptr;
        On_enter = nullptr;
        On_leave = nullptr;
    }
};

}  // namespace

TEST(GameSeqNames, TablesAndLookup)
{
    EXPECT_EQ(gameseq_num_states, 52);
    EXPECT_EQ(gameseq_num_events, 66);
    EXPECT_STREQ(gameseq_state_names[0], "NOT A VALID STATE");
    EXPECT_STREQ(gameseq_state_names[GS_STATE_QUIT_GAME], "GS_STATE_QUIT_GAME");
    EXPECT_STREQ(gameseq_state_names[GS_STATE_STORYBOOK], "GS_STATE_STORYBOOK");
    EXPECT_STREQ(gameseq_event_names[GS_EVENT_MAIN_MENU], "GS_EVENT_MAIN_MENU");
    // The lookups compare with the stored spelling, so this text and not the enumerator's own name
    // finds event 59, as the last two checks of this test show.
    EXPECT_STREQ(gameseq_event_names[59], "GS_EVENT_EMD_CAMPAIGN");
    EXPECT_STREQ(gameseq_event_names[GS_EVENT_STORYBOOK], "GS_EVENT_STORYBOOK");

    // Every enumerator's number matches its stored name.
    for (int i = 0; i < gameseq_num_states; i++) {
        // The round trip also proves that no two names are equal, even apart from case: a repeated
        // name would give one index for two numbers.
        EXPECT_EQ(gameseq_state_index(gameseq_state_names[i]), i);
    }
    for (int i = 0; i < gameseq_num_events; i++) {
        EXPECT_EQ(gameseq_event_index(gameseq_event_names[i]), i);
    }
    EXPECT_EQ(gameseq_state_index("gs_state_lab"), 50);
    EXPECT_EQ(gameseq_state_index("Gs_State_Main_Menu"), GS_STATE_MAIN_MENU);
    // An unknown name, an empty one and a null pointer all give -1, never entry 0.
    EXPECT_EQ(gameseq_state_index("GS_STATE_NOWHERE"), -1);
    EXPECT_EQ(gameseq_state_index(""), -1);
    EXPECT_EQ(gameseq_state_index(nullptr), -1);
    EXPECT_EQ(gameseq_event_index("gs_event_emd_campaign"), GS_EVENT_END_CAMPAIGN);
    EXPECT_EQ(gameseq_event_index("GS_EVENT_END_CAMPAIGN"), -1);
}

namespace {

// What the state machine does before its first gameseq_init of the run.
void lifecycle_from_program_start()
{
    gameseq_set_dispatch(&Recorder);
    Calls.clear();
    // Before the init the depth is -1, meaning that no level exists, not even an empty one.
    EXPECT_EQ(gameseq_is_running(), 0);
    EXPECT_EQ(gameseq_get_depth(), -1);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_INVALID);
    EXPECT_EQ(gameseq_get_previous_state(), -1);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);

    // None of these calls may have an effect yet. The posted event is not saved up for later
    // either: the queue is still empty after the init below.
    gameseq_post_event(GS_EVENT_MAIN_MENU);
    gameseq_set_state(GS_STATE_MAIN_MENU);
    gameseq_push_state(GS_STATE_OPTIONS_MENU);
    gameseq_pop_state();
    // With no level there is no state to run, so not even a frame is logged.
    EXPECT_EQ(gameseq_process_events(), GS_STATE_INVALID);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(gameseq_get_depth(), -1);

    gameseq_init();
    EXPECT_EQ(gameseq_is_running(), 1);
    // The init creates the bottom level, in the invalid state and with an empty queue.
    EXPECT_EQ(gameseq_get_depth(), 0);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_INVALID);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
    gameseq_set_dispatch(nullptr);
}

}  // namespace

TEST(GameSeqLifecycle, NothingHappensBeforeInit)
{
    // Before the first gameseq_init of the run: a new process.
    const testutil::ChildResult r = testutil::run_in_new_process([] { lifecycle_from_program_start(); });
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}

TEST_F(GameSeqTest, EventsUpToFirstStateChangeThenOneFrame)
{
    // Events that change nothing are all handled in one pass; the first
    // change ends the reading and exactly one frame of the new state runs.
    gameseq_post_event(1);
    gameseq_post_event(2);
    gameseq_post_event(100 + GS_STATE_MAIN_MENU);
    // This push stands behind the set in the queue and must never be carried out.
    gameseq_post_event(200 + GS_STATE_OPTIONS_MENU);
    EXPECT_EQ(gameseq_process_events(), GS_STATE_MAIN_MENU);
    // The previous state stays -1 because a set replaces the state on the same level. Only a state
    // one level down counts as previous.
    const std::vector<std::string> expected = {
        "event 1 in 0",
        "event 2 in 0",
        "event 101 in 0",
        "leave 0->1 depth 0 prev -1",
        "enter 0->1 depth 0 prev -1",
        "frame 1",
    };
    EXPECT_EQ(Calls, expected);
    // The set dropped the push that was queued when it began.
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);

    // An empty queue still runs one frame of the current state.
    Calls.clear();
    EXPECT_EQ(gameseq_process_events(), GS_STATE_MAIN_MENU);
    EXPECT_EQ(Calls, std::vector<std::string>{"frame 1"});
}

TEST_F(GameSeqTest, EventBehindAPopIsHandledOnTheNextPass)
{
    gameseq_set_state(GS_STATE_MAIN_MENU);
    gameseq_push_state(GS_STATE_OPTIONS_MENU);
    Calls.clear();

    // Both events go to the queue of the top level, level 1. The pop ends the pass and moves the
    // unread one down to level 0, where it waits while the main menu runs its frame.
    gameseq_post_event(300);
    gameseq_post_event(100 + GS_STATE_CREDITS);
    EXPECT_EQ(gameseq_process_events(), GS_STATE_MAIN_MENU);
    EXPECT_EQ(gameseq_get_depth(), 0);
    EXPECT_EQ(pending_events(0), std::vector<int>{100 + GS_STATE_CREDITS});
    EXPECT_EQ(Calls.back(), "frame 1");

    EXPECT_EQ(gameseq_process_events(), GS_STATE_CREDITS);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
}

TEST_F(GameSeqTest, SetKeepsEventsPostedByLeaveAndEnter)
{
    gameseq_set_state(GS_STATE_MAIN_MENU);
    gameseq_post_event(7);
    gameseq_post_event(8);
    // Events 7 and 8 were waiting when the set began and are dropped. The two posted by the hooks
    // arrive while the set is under way and must survive it, so that a state can queue work for
    // its successor or for itself.
    On_leave = [](int, int) { gameseq_post_event(41); };
    On_enter = [](int, int) { gameseq_post_event(42); };
    gameseq_set_state(GS_STATE_TECH_MENU);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_TECH_MENU);
    EXPECT_EQ(pending_events(0), (std::vector<int>{41, 42}));
}

TEST_F(GameSeqTest, SetSameStateIsSilentUnlessForced)
{
    gameseq_set_state(GS_STATE_MAIN_MENU);
    gameseq_post_event(7);
    Calls.clear();

    // Without the force argument nothing is called and event 7 keeps waiting. The forced call
    // below goes through leave and enter from 1 to 1, and drops the event like any other set.
    gameseq_set_state(GS_STATE_MAIN_MENU);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(gameseq_get_pending_event_count(), 1);

    gameseq_set_state(GS_STATE_MAIN_MENU, 1);
    const std::vector<std::string> expected = {"leave 1->1 depth 0 prev -1", "enter 1->1 depth 0 prev -1"};
    EXPECT_EQ(Calls, expected);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
}

TEST_F(GameSeqTest, DropStopsAtEndMarker)
{
    gameseq_set_state(GS_STATE_MAIN_MENU);
    gameseq_post_event(7);
    gameseq_post_event(GS_EVENT_END_MARKER);
    gameseq_post_event(9);
    // The set drops event 7 and the marker itself, then stops. Event 9 stands behind the marker
    // and stays.
    gameseq_set_state(GS_STATE_CREDITS);
    EXPECT_EQ(pending_events(0), std::vector<int>{9});
}

TEST_F(GameSeqTest, PushRunsEnterWithTheNewLevelInPlace)
{
    gameseq_set_state(GS_STATE_GAME_PLAY);
    gameseq_post_event(7);
    Calls.clear();

    gameseq_push_state(GS_STATE_GAME_PAUSED);
    // Leave sees the new level already counted; enter names the state left.
    const std::vector<std::string> expected = {"leave 2->3 depth 1 prev 2", "enter 2->3 depth 1 prev 2"};
    EXPECT_EQ(Calls, expected);
    // Here 0 is the top state and 1 the one below. An argument of 2 reaches past the bottom and
    // gives the invalid state.
    EXPECT_EQ(gameseq_get_state(0), GS_STATE_GAME_PAUSED);
    EXPECT_EQ(gameseq_get_state(1), GS_STATE_GAME_PLAY);
    EXPECT_EQ(gameseq_get_state(2), GS_STATE_INVALID);
    // The pending count covers only the top level. Event 7 still waits on level 0 and will be read
    // once that level is on top again.
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
    EXPECT_EQ(pending_events(0), std::vector<int>{7});

    // A second push of the current state changes nothing.
    Calls.clear();
    gameseq_push_state(GS_STATE_GAME_PAUSED);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(gameseq_get_depth(), 1);
}

TEST_F(GameSeqTest, PopMovesLeftoversBehindTheLowerLevelsEvents)
{
    gameseq_set_state(GS_STATE_GAME_PLAY);
    gameseq_post_event(11);
    gameseq_post_event(12);
    gameseq_push_state(GS_STATE_OPTIONS_MENU);
    gameseq_post_event(21);
    gameseq_post_event(22);
    gameseq_post_event(23);
    // Kept to show that the pop adds behind the tail and does not rebuild the lower queue: the
    // head must not move.
    const int lower_head = gameseq_get_level(0)->head;
    Calls.clear();

    gameseq_pop_state();
    // Leave runs while the old level is still counted, enter after it has gone. A leave handler
    // therefore sees depth 1 and an enter handler depth 0.
    const std::vector<std::string> expected = {"leave 5->2 depth 1 prev 2", "enter 5->2 depth 0 prev -1"};
    EXPECT_EQ(Calls, expected);
    EXPECT_EQ(gameseq_get_depth(), 0);
    EXPECT_EQ(gameseq_get_level(0)->head, lower_head);
    EXPECT_EQ(pending_events(0), (std::vector<int>{11, 12, 21, 22, 23}));

    // At depth 0 a pop is a silent no-op.
    Calls.clear();
    gameseq_pop_state();
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(gameseq_get_previous_state(), -1);
}

TEST_F(GameSeqTest, RingWrapsAround)
{
    gameseq_set_state(GS_STATE_MAIN_MENU);
    // With no hook the events change nothing, so every pass empties the queue.
    On_event = nullptr;
    // 25 posts and 25 reads, in small batches so the ring never fills.
    for (int batch = 0; batch < 5; batch++) {
        for (int i = 0; i < 5; i++) {
            gameseq_post_event(1);
        }
        gameseq_process_events();
    }
    // 25 posts in a ring of 20 slots bring both indices round to 25 - 20 = 5.
    EXPECT_EQ(gameseq_get_level(0)->tail, 5);
    EXPECT_EQ(gameseq_get_level(0)->head, 5);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
}

TEST_F(GameSeqTest, FullRingRefusesAndKeepsItsEvents)
{
    gameseq_set_state(GS_STATE_MAIN_MENU);
    // One slot always stays free, so 20 slots hold 19 events, numbered 1000 to 1018.
    for (int i = 0; i < GS_QUEUE_SIZE - 1; i++) {
        gameseq_post_event(1000 + i);
    }
    EXPECT_EQ(gameseq_get_pending_event_count(), GS_QUEUE_SIZE - 1);

    // A 20th event would make head equal tail, which reads as empty.
    gameseq_post_event(5000);
    // Posting again after a refusal must be just as harmless: neither 5000 nor 5001 may show up in
    // the queue.
    gameseq_post_event(5001);
    std::vector<int> expected;
    for (int i = 0; i < GS_QUEUE_SIZE - 1; i++) {
        expected.push_back(1000 + i);
    }
    EXPECT_EQ(pending_events(0), expected);

    Calls.clear();
    On_event = nullptr;
    gameseq_process_events();
    // 19 events and one frame make 20 entries, so the last event is at index 18.
    ASSERT_EQ(Calls.size(), (size_t)GS_QUEUE_SIZE);
    EXPECT_EQ(Calls.front(), "event 1000 in 1");
    EXPECT_EQ(Calls[GS_QUEUE_SIZE - 2], "event 1018 in 1");
    EXPECT_EQ(Calls.back(), "frame 1");
}

TEST_F(GameSeqTest, PushBeyondTheTopLevelIsRefused)
{
    gameseq_set_state(1);
    // State s lands on level s - 1. The states must differ from one another, since pushing the
    // current state does nothing.
    for (int s = 2; s <= GS_STACK_LEVELS; s++) {
        gameseq_push_state(s);
    }
    ASSERT_EQ(gameseq_get_depth(), GS_STACK_LEVELS - 1);
    EXPECT_EQ(gameseq_get_state(), GS_STACK_LEVELS);
    gameseq_post_event(77);
    Calls.clear();

    // A refused push calls no handler and leaves the top level's queue alone, so event 77 is still
    // there.
    gameseq_push_state(30);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(gameseq_get_depth(), GS_STACK_LEVELS - 1);
    EXPECT_EQ(gameseq_get_state(), GS_STACK_LEVELS);
    EXPECT_EQ(pending_events(GS_STACK_LEVELS - 1), std::vector<int>{77});

    // Every level below is intact and pops back in order.
    for (int s = GS_STACK_LEVELS - 1; s >= 1; s--) {
        // Each pop uncovers the state one lower and carries event 77 down with it, until it
        // reaches level 0.
        gameseq_pop_state();
        EXPECT_EQ(gameseq_get_state(), s);
    }
    EXPECT_EQ(gameseq_get_depth(), 0);
    EXPECT_EQ(pending_events(0), std::vector<int>{77});
}

TEST_F(GameSeqTest, PopIntoAFullQueueKeepsTheLowerEvents)
{
    gameseq_set_state(GS_STATE_GAME_PLAY);
    // Two free slots left on level 0.
    std::vector<int> expected;
    // Posts 17 events into a queue that holds 19. They are only stored, not processed, so their
    // numbers set no states here.
    for (int i = 0; i < GS_QUEUE_SIZE - 3; i++) {
        gameseq_post_event(100 + i);
        expected.push_back(100 + i);
    }
    gameseq_push_state(GS_STATE_OPTIONS_MENU);
    gameseq_post_event(31);
    gameseq_post_event(32);
    gameseq_post_event(33);
    gameseq_pop_state();

    // 31 and 32 fit and follow in order; 33 is dropped rather than written
    // over an event still waiting on level 0.
    expected.push_back(31);
    expected.push_back(32);
    EXPECT_EQ(gameseq_get_depth(), 0);
    EXPECT_EQ(pending_events(0), expected);
    // Level 0 is now full: 17 events of its own and two from the popped level make 19.
    EXPECT_EQ(gameseq_get_pending_event_count(), GS_QUEUE_SIZE - 1);
}

TEST_F(GameSeqTest, EndMarkerStopsAPass)
{
    gameseq_set_state(GS_STATE_MAIN_MENU);
    On_event = nullptr;
    gameseq_post_event(1);
    gameseq_post_event(GS_EVENT_END_MARKER);
    // Event 2 stands behind the marker. The marker is taken out of the queue without being handed
    // to the dispatcher, and the frame still runs after it.
    gameseq_post_event(2);
    Calls.clear();
    gameseq_process_events();
    const std::vector<std::string> expected = {"event 1 in 1", "frame 1"};
    EXPECT_EQ(Calls, expected);
    EXPECT_EQ(pending_events(0), std::vector<int>{2});
}

TEST_F(GameSeqTest, InitStartsAfresh)
{
    gameseq_set_state(GS_STATE_MAIN_MENU);
    gameseq_push_state(GS_STATE_OPTIONS_MENU);
    gameseq_post_event(5);
    // The init starts from depth 1 with an event waiting, and must discard the stack, the states
    // and the queue together.
    gameseq_init();
    EXPECT_EQ(gameseq_get_depth(), 0);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_INVALID);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
}
