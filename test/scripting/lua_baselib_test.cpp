// The Base and Math libraries from script text: states and events counted
// from 1, events posted to the real state machine, the player handles over
// the player records, the frame time, the messages and random numbers.

#include "scripting/lua.h"
#include "scripting/lua_test_util.h"

#include "debugconsole/console.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/frameclock.h"
#include "playerman/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using luatest::run_fatal;
using luatest::State;

namespace {

// Filled by record_event, which is called through a plain function pointer and so has nowhere else
// to put what it sees. It outlives a single test, so a test clears it just before it processes
// events.
std::vector<int> Handled_events;
void record_event(int, int event)
{
    Handled_events.push_back(event);
}
void no_change(int, int) {}
void no_frame(int) {}
// Only the event slot records; the other three do nothing, so a processed event is noted here and
// leads to no further action.
const gameseq_dispatch Recording_dispatch = {record_event, no_change, no_change, no_frame};

// The player index a player handle holds.
int handle_player_index(State &s, const char *expression)
{
    // Storing the value in a global keeps it reachable from Lua. The index is read after the pop,
    // when the stack no longer protects the userdata from the collector.
    s.run("held = " + std::string(expression));
    lua_getglobal(s.L, "held");
    const int *index = static_cast<const int *>(lua_touserdata(s.L, -1));
    lua_pop(s.L, 1);
    // lua_touserdata gives null for a value such as nil. The -100 matches no record index, so a
    // missing handle fails the caller's comparison instead of crashing it.
    return index ? *index : -100;
}

// Each test gets its own script state, but the dispatch table, the local player and the frame
// times are globals of the process, so TearDown resets them for the next test.
class LuaBaseLib : public ::testing::Test {
protected:
    void TearDown() override
    {
        gameseq_set_dispatch(nullptr);
        Player = nullptr;
        Player_num = 0;
        flFrametime = 0.0f;
        flRealframetime = 0.0f;
    }
    State s;
};

}  // namespace

TEST_F(LuaBaseLib, StatesAndEventsByOneBasedIndex)
{
    // Script index n reads table entry n - 1, so 52 is the last state and 53 is past the end.
    // Parentheses round a call make Lua keep exactly one value: a call that returns nothing then
    // shows as nil instead of dropping out of the list.
    const struct {
        const char *expression;
        const char *result;
    } cases[] = {
        {"ba.getNumStates(), ba.getNumEvents()", "52,66"},
        {"ba.getStateNameByIndex(1)", "NOT A VALID STATE"},
        {"ba.getStateNameByIndex(2)", "GS_STATE_MAIN_MENU"},
        {"ba.getStateNameByIndex(52) ~= nil, (ba.getStateNameByIndex(53))", "true,nil"},
        {"ba.getStateNameByIndex(0), (ba.getStateNameByIndex(-1))", "nil,nil"},
        {"ba.getEventNameByIndex(1)", "GS_EVENT_MAIN_MENU"},
        {"ba.getEventNameByIndex(66) ~= nil, ba.getEventNameByIndex(67), (ba.getEventNameByIndex(0))", "true,nil,nil"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.eval(c.expression), c.result) << c.expression;
    }
    for (int i = 0; i < gameseq_num_states; i++) {
        EXPECT_EQ(s.eval("ba.getStateNameByIndex(" + std::to_string(i + 1) + ")"), gameseq_state_names[i]);
    }
    for (int i = 0; i < gameseq_num_events; i++) {
        EXPECT_EQ(s.eval("ba.getEventNameByIndex(" + std::to_string(i + 1) + ")"), gameseq_event_names[i]);
    }
}

TEST_F(LuaBaseLib, SetEventPostsToTheStateMachineAndGetStateReadsIt)
{
    gameseq_init();
    gameseq_set_dispatch(&Recording_dispatch);
    // The first call sets the bottom of the stack and the push puts the options menu above it.
    // getState() therefore reads the options menu, depth 1 the main menu, and depth 2 finds
    // nothing.
    gameseq_set_state(GS_STATE_MAIN_MENU);
    gameseq_push_state(GS_STATE_OPTIONS_MENU);

    EXPECT_EQ(s.eval("ba.getState(), ba.getState(1), ba.getState(2), (ba.getState(-1))"),
              "GS_STATE_OPTIONS_MENU,GS_STATE_MAIN_MENU,nil,nil");
    // The lower-case name is accepted. The unknown name must queue nothing, which is why one event
    // is pending after two calls.
    EXPECT_EQ(s.eval("ba.setEvent('gs_event_previous_state')"), "true");
    EXPECT_EQ(s.eval("ba.setEvent('GS_EVENT_NOT_AN_EVENT')"), "false");
    EXPECT_EQ(gameseq_get_pending_event_count(), 1);

    Handled_events.clear();
    gameseq_process_events();
    EXPECT_EQ(Handled_events, std::vector<int>{GS_EVENT_PREVIOUS_STATE});
}

TEST_F(LuaBaseLib, PlayerHandlesOverThePlayerRecords)
{
    // No local player: nothing.
    Player = nullptr;
    EXPECT_EQ(s.eval("ba.getCurrentPlayer(), ba.getPlayerByIndex(1), ba.getNumPlayers()"), "nil,nil,0");

    player_init();
    EXPECT_EQ(s.eval("ba.getNumPlayers()"), "1");
    EXPECT_EQ(handle_player_index(s, "ba.getCurrentPlayer()"), 0);
    EXPECT_EQ(handle_player_index(s, "ba.getPlayerByIndex(1)"), 0);
    EXPECT_EQ(s.eval("ba.getPlayerByIndex(2), (ba.getPlayerByIndex(0))"), "nil,nil");

    // The local player at record 3: every index up to getNumPlayers answers.
    Player_num = 3;
    // Player and Player_num have to name the same record. With record 3 the count is 3 + 1 = 4, so
    // index 4 gives record 3 and index 5 is out of range.
    Player = &Players[3];
    EXPECT_EQ(s.eval("ba.getNumPlayers()"), "4");
    EXPECT_EQ(handle_player_index(s, "ba.getCurrentPlayer()"), 3);
    EXPECT_EQ(handle_player_index(s, "ba.getPlayerByIndex(ba.getNumPlayers())"), 3);
    EXPECT_EQ(handle_player_index(s, "ba.getPlayerByIndex(2)"), 1);
    EXPECT_EQ(s.eval("(ba.getPlayerByIndex(5))"), "nil");
}

TEST_F(LuaBaseLib, FrameTimeBeforeAndAfterCompression)
{
    // Both values are exact in binary and print without rounding, and they differ, so reading the
    // wrong clock shows.
    flFrametime = 0.5f;
    flRealframetime = 0.25f;
    EXPECT_EQ(s.eval("ba.getFrametime(), ba.getFrametime(false), ba.getFrametime(true)"), "0.5,0.5,0.25");
}

TEST_F(LuaBaseLib, RandomNumbersAndNewVectors)
{
    // The chunk returns the first number outside its range, so an empty result means that all 400
    // draws were within bounds.
    EXPECT_EQ(s.run("for i = 1, 200 do local r = ma.getRandomNumber() if r < 0 or r > 1 then return r end end "
                    "for i = 1, 200 do local r = ma.getRandomNumber(-3, 7) if r < -3 or r > 7 then return r end end"),
              "");
    // From 5 up to the default 1 is empty.
    EXPECT_EQ(s.eval("ma.getRandomNumber(5), ma.getRandomNumber(2, 2), (ma.getRandomNumber(3, 2))"), "nil,2,nil");
    EXPECT_EQ(s.eval("tostring(ma.newVector()), tostring(ma.newVector(1, 2)), tostring(ma.newVector(1, 2, 3))"),
              "(0.000000,0.000000,0.000000),(1.000000,2.000000,0.000000),(1.000000,2.000000,3.000000)");
}

TEST(LuaBaseLibMessages, PrintWarnsAndGoesOnErrorEnds)
{
    const testutil::ChildResult printed = run_fatal("ba.print('hello', 'there') ba.warning('careful') print_done = 1",
                                                    nullptr);
    EXPECT_EQ(printed.exit_status, 0) << printed.err;
    EXPECT_EQ(printed.err, "LUA: there\n");
    EXPECT_EQ(printed.out, "survived\n");

    const testutil::ChildResult erred = run_fatal("ba.error('broken')");
    // The message is searched for rather than compared whole, so the text after the source path
    // may vary.
    EXPECT_EQ(erred.exit_status, 1);
    EXPECT_NE(erred.err.find("Error: LUA ERROR: broken\n\nFile: code/scripting/lua_baselib.cpp"), std::string::npos)
        << erred.err;
}
