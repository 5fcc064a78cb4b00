// The netgame's rules and the end of a mission: the squad-message and
// end-mission rules as tables of ranks, flags and ship names; the kill
// limit; the end of the game on the server, a client and a standalone
// server (asked twice); the screens stacked over the game closed top to
// bottom on a scripted state stack; and the per-mission reset of the
// players.

#include "network/multiutil.h"

#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/eventmusic.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "hud/hudconfig.h"
#include "io/mouse.h"
#include "mission/missionbriefcommon.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/pending_events.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetworkRecorder;
using testutil::SavedNetState;
using testutil::ScopedNetLog;
using testutil::pending_events;

// The players of a test's netgame: entry 0 is this machine, entries 1 to 3
// other players, each with a player record of its own; a ship object for
// the entries that fly one.
class NetgameRules : public ::testing::Test {
protected:
    // Every netgame test starts from this state: four connected players without ships, entry 0
    // playing locally. A derived fixture with its own SetUp has to call this one, since the tests
    // write through the pilot pointers it sets.
    void SetUp() override
    {
        // fly() overwrites this object and this ship, so both are copied here and put back in
        // TearDown. Without that, a test that flies a ship would leave its name and type behind in
        // the global arrays.
        saved_obj_ = obj_array[OBJ_SLOT];
        saved_ship_ = Ships[SHIP_SLOT];
        for (int i = 0; i < 4; i++) {
            pilots_[i] = player();
            // An objnum of -1 stands for a player without a ship. It is what the "rule 1: no ship"
            // row relies on, and fly() is what replaces it.
            pilots_[i].objnum = -1;
            net_players[i].pilot = &pilots_[i];
            // A plain assignment clears whatever flags the entry had before, so a test can add its
            // own with |= and know the exact result.
            net_players[i].flags = NPF_CONNECTED;
            net_players[i].player_id = (short)(100 + i);
        }
        local_net_player = &net_players[0];
        game_mode = GM_MULTIPLAYER;
        Player = &pilots_[0];
    }
    // Only the two borrowed array slots are put back by hand here. The copies were made in SetUp,
    // so this must not run without it.
    void TearDown() override
    {
        obj_array[OBJ_SLOT] = saved_obj_;
        Ships[SHIP_SLOT] = saved_ship_;
    }
    // Entry i flies a ship of that name.
    void fly(int i, const char *ship_name)
    {
        // The rules can find a ship's name by going from the pilot's objnum to the object, from
        // its instance to the ship, and on to ship_name, so all the links are set. There is a
        // single object and ship for all entries: flying a second entry would rename the first
        // one's ship too.
        obj_array[OBJ_SLOT].type = OBJ_SHIP;
        obj_array[OBJ_SLOT].instance = SHIP_SLOT;
        std::snprintf(Ships[SHIP_SLOT].ship_name, sizeof(Ships[SHIP_SLOT].ship_name), "%s", ship_name);
        pilots_[i].objnum = OBJ_SLOT;
    }

    // The last slot of each array is borrowed, and fly() ties the two together through the
    // object's instance.
    static const int OBJ_SLOT = MAX_OBJECTS - 1;
    static const int SHIP_SLOT = MAX_SHIPS - 1;
    // As a fixture member it is built before SetUp runs and destroyed after TearDown, so it spans
    // everything a test does to the netgame.
    SavedNetState net_;
    player pilots_[4];

private:
    object saved_obj_;
    ship saved_ship_;
};

// One row drives both rule functions: the rule number goes into the squad-message and the
// end-mission option alike, and each function has its own expected answer. Entry 0 is the one
// asking, entry 1 the one it is compared with.
struct RuleCase {
    const char *what;
    int rule;
    uint self_flags;  // beside NPF_CONNECTED
    int self_rank;
    int other_rank;
    uint other_flags;  // of entry 1, beside NPF_CONNECTED
    const char *ship;  // the ship entry 0 flies, null none
    int squad;         // multi_may_send_squad_message
    int end;           // multi_may_end_mission
};

// Only entries 0 and 1 vary from row to row; entries 2 and 3 stay as SetUp left them. For example,
// under rule 0 a rank of 2 against 3 is refused both ways, but with NPF_HOST added the same ranks
// give 0 for the message and 1 for ending the mission.
TEST_F(NetgameRules, SquadMessageAndEndMissionRules)
{
    const RuleCase cases[] = {
        {"rule 2: anyone", 2, 0, 0, 5, 0, nullptr, 1, 1},
        {"an unknown rule counts as 2", 7, 0, 0, 5, 0, nullptr, 1, 1},
        {"an observer gives no orders", 2, NPF_OBSERVER, 0, 0, 0, nullptr, 0, 1},
        {"rule 0: the highest rank", 0, 0, 4, 3, 0, nullptr, 1, 1},
        {"rule 0: equal ranks both may", 0, 0, 3, 3, 0, nullptr, 1, 1},
        {"rule 0: outranked", 0, 0, 2, 3, 0, nullptr, 0, 0},
        {"rule 0: an outranking observer does not count", 0, 0, 2, 6, NPF_OBSERVER, nullptr, 1, 1},
        {"rule 0: an observer who was a player counts", 0, 0, 2, 6, NPF_OBSERVER | NPF_OBSERVER_PLAYER, nullptr,
         0, 0},
        {"rule 0: a standalone server does not count", 0, 0, 2, 6, NPF_SERVER, nullptr, 1, 1},
        {"rule 0: a host server counts", 0, 0, 2, 6, NPF_SERVER | NPF_HOST, nullptr, 0, 0},
        {"rule 0: the host may end the mission anyway", 0, NPF_HOST, 2, 3, 0, nullptr, 0, 1},
        {"rule 1: no ship", 1, 0, 0, 0, 0, nullptr, 0, 0},
        // The rule's comparison as it is written: the name ending in "1" is
        // the refused one.
        {"rule 1: a ship ending in 1", 1, 0, 0, 0, 0, "Alpha 1", 0, 0},
        {"rule 1: a ship ending in 2", 1, 0, 0, 0, 0, "Alpha 2", 1, 1},
        {"rule 1: the host ending in 1 may end the mission", 1, NPF_HOST, 0, 0, 0, "Alpha 1", 0, 1},
        {"rule 3: the host", 3, NPF_HOST, 0, 0, 0, nullptr, 1, 1},
        {"rule 3: anyone else", 3, 0, 9, 0, 0, nullptr, 0, 0},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.what);
        netgame.options.squad_set = (ubyte)c.rule;
        netgame.options.endgame_set = (ubyte)c.rule;
        // Assigned and not added, so that an observer or host flag from one row does not leak into
        // the next.
        net_players[0].flags = NPF_CONNECTED | c.self_flags;
        net_players[1].flags = NPF_CONNECTED | c.other_flags;
        pilots_[0].stats.rank = c.self_rank;
        pilots_[1].stats.rank = c.other_rank;
        // Takes away the ship of the row before. Otherwise the rows after "Alpha 1" that name no
        // ship would still be flying it.
        pilots_[0].objnum = -1;
        if (c.ship) {
            fly(0, c.ship);
        }
        EXPECT_EQ(multi_may_send_squad_message(&net_players[0]), c.squad);
        EXPECT_EQ(multi_may_end_mission(&net_players[0]), c.end);
    }
    // A null player is refused by both functions whatever the rule; the options still hold rule 3
    // from the last row here.
    EXPECT_EQ(multi_may_send_squad_message(nullptr), 0);
    EXPECT_EQ(multi_may_end_mission(nullptr), 0);
}

TEST_F(NetgameRules, KillLimit)
{
    struct Case {
        const char *what;
        int limit;
        int kills;
        uint flags;  // of the killing entry 2, beside NPF_CONNECTED
        int reached;
    } cases[] = {
        {"reached", 5, 5, 0, 1},
        {"passed", 5, 8, 0, 1},
        {"one short", 5, 4, 0, 0},
        {"a limit of 0 never ends the game", 0, 50, 0, 0},
        {"a negative limit never ends the game", -1, 50, 0, 0},
        {"an observer's kills", 5, 9, NPF_OBSERVER | NPF_OBSERVER_PLAYER, 0},
        {"a standalone server's kills", 5, 9, NPF_SERVER, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        netgame.options.kill_limit = c.limit;
        net_players[2].flags = NPF_CONNECTED | c.flags;
        pilots_[2].stats.mission_kill_count = c.kills;
        // Entry 1 is kept one kill short of the limit, 4 for a limit of 5, so the answer depends
        // on entry 2 alone. It also shows that the kills of different players are not added up: 4
        // and 4 do not reach 5.
        pilots_[1].stats.mission_kill_count = c.limit - 1;
        EXPECT_EQ(multi_kill_limit_reached(), c.reached);
    }
    // A player no longer connected does not count.
    netgame.options.kill_limit = 5;
    // Clearing the flags drops NPF_CONNECTED, and 9 kills against a limit of 5 then count for
    // nothing. Entry 1 still has its 4 from the last row, one short, so it cannot reach the limit
    // instead.
    net_players[2].flags = 0;
    pilots_[2].stats.mission_kill_count = 9;
    EXPECT_EQ(multi_kill_limit_reached(), 0);
}

// The state machine's calls go nowhere: events stay queued for the test.
void no_event(int, int) {}
void no_state(int) {}
// With handlers that do nothing, a posted event has no effect on the state, and the tests can
// compare what was posted with pending_events().
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

// Adds to the four players what ending a game touches: a clock, a log that can be read back, a
// state machine in flight and reliable connections. The tests then look at the queued bytes, the
// log and the posted events.
class EndOfGame : public NetgameRules {
protected:
    void SetUp() override
    {
        NetgameRules::SetUp();
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        gameseq_set_state(GS_STATE_GAME_PLAY);
        saved_player_obj_ = player_obj;
        // No ship object for the local player, which decides how he leaves the mission: the tests
        // expect the forced warp-out event for it. The global is saved first and restored in
        // TearDown.
        player_obj = nullptr;
        for (int i = 0; i < 4; i++) {
            // Each entry gets a different socket number, 10 to 13, so that reliable data is queued
            // per player and queued() can tell them apart.
            net_players[i].reliable_socket = 10 + i;
        }
    }
    void TearDown() override
    {
        // A reliable send to a player the fixture gave no real link drops
        // him, and losing the host asks to quit: nothing of it outlives
        // the test.
        multi_quit_state_reset();
        player_obj = saved_player_obj_;
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        log_.reset();
        // The clock handed over in SetUp is a member of this fixture, so the global pointer to it
        // has to be dropped before the fixture is destroyed.
        net_clock_set(nullptr);
        NetgameRules::TearDown();
    }
    // Returns a copy of the bytes waiting in entry i's reliable buffer, up to its current size, so
    // a result kept by a test does not change when more is queued.
    std::vector<ubyte> queued(int i) const
    {
        return std::vector<ubyte>(net_players[i].reliable_buffer,
                                  net_players[i].reliable_buffer + net_players[i].reliable_buffer_size);
    }
    // Counts occurrences of a piece of text, not whole lines, so a test may pass just the start of
    // a message, as the client test does to show that no such request was handled.
    int count_in_log(const std::string &line) const
    {
        const std::string text = log_->contents();
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
            n++;
        }
        return n;
    }

    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;

private:
    object *saved_player_obj_ = nullptr;
};

// Entry 0 is server and host, entries 1 and 3 are ordinary players and entry 2 is still joining.
// What entries 1 and 3 receive is compared with what the joiner receives.
TEST_F(EndOfGame, TheServerEndsTheGameAndLeavesTheMissionOnceWhenAskedTwice)
{
    NetworkRecorder recorder;
    net_players[0].flags |= NPF_SERVER | NPF_HOST;
    net_players[2].flags |= NPF_INGAME_JOIN;
    netgame.state = NETGAME_STATE_IN_MISSION;
    // The statistics blocks go before END_GAME; the buffers below hold
    // only what follows them.
    for (int i = 0; i < 4; i++) {
        // The pointers stay null for the rest of the test; the next SetUp points them at its own
        // pilots again.
        net_players[i].pilot = nullptr;
    }
    multi_handle_endgame_request();
    EXPECT_EQ(count_in_log("Server received endgame request, proceeding..."), 1);
    EXPECT_EQ(netgame.state, NETGAME_STATE_ENDGAME);
    EXPECT_EQ(recorder.count("game_update"), 1);
    EXPECT_EQ(recorder.count("player_stats 1 0"), 1);
    EXPECT_EQ(count_in_log("After dogfight stats!"), 1);
    // The joiner is kicked (its leave notice goes to everybody, itself
    // first), then END_GAME to every player but those still joining.
    EXPECT_EQ(recorder.count("kick 2 0 3"), 1);
    // The netgame update follows END_GAME; the joiner, left out of both,
    // still hears the options that go to every connected player.
    const std::vector<ubyte> first = queued(1);
    // An assertion that stops the test, because the bytes up to index 5 are read right below.
    ASSERT_GT(first.size(), 5u);
    // The offsets prove the order: four bytes of leave notice, which the joiner's buffer begins
    // with as well, then END_GAME as the single byte 0xC8, then the start of the netgame update at
    // offset 5.
    EXPECT_EQ(first[0], 0xC2);
    EXPECT_EQ(first[4], 0xC8);
    EXPECT_EQ(first[5], 0xE3);
    EXPECT_EQ(queued(3), first);
    const std::vector<ubyte> joiner = queued(2);
    ASSERT_GE(joiner.size(), 4u);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 4, joiner.begin()));
    // The whole buffer is searched, not just offset 4, so END_GAME may not reach the joiner at a
    // later place either.
    EXPECT_EQ(std::count(joiner.begin(), joiner.end(), (ubyte)0xC8), 0);
    EXPECT_TRUE(net_players[0].flags & NPF_WARPING_OUT);
    // Without a ship of its own the server's player warps out at once.
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_PLAYER_WARPOUT_START_FORCED});

    // The second request is let in and logged again, which brings the count to 2, but the event
    // list still has one warp-out and not two.
    multi_handle_endgame_request();
    EXPECT_EQ(count_in_log("Server received endgame request, proceeding..."), 2);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_PLAYER_WARPOUT_START_FORCED});
}

// Here entry 1 is the server. The client's request is one byte, queued in its own entry 0, and
// everything else about its game stays as it was: the state, the flags, the events and the updates
// sent.
TEST_F(EndOfGame, AClientAsksTheServer)
{
    NetworkRecorder recorder;
    net_players[1].flags |= NPF_SERVER | NPF_HOST;
    netgame.server = &net_players[1];
    netgame.state = NETGAME_STATE_IN_MISSION;
    multi_handle_endgame_request();
    EXPECT_EQ(queued(0), std::vector<ubyte>{0xC8});
    EXPECT_EQ(netgame.state, NETGAME_STATE_IN_MISSION);
    EXPECT_EQ(count_in_log("Server received endgame request"), 0);
    EXPECT_FALSE(net_players[0].flags & NPF_WARPING_OUT);
    EXPECT_TRUE(pending_events().empty());
    EXPECT_EQ(recorder.count("game_update"), 0);
}

// The server is entry 0 without NPF_HOST, and the host is entry 1. Comparing whole vectors checks
// the order too: the postgame event is posted before the warp-out.
TEST_F(EndOfGame, AStandaloneServerPostsItsPostgame)
{
    NetworkRecorder recorder;
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    net_players[0].flags |= NPF_SERVER;
    net_players[1].flags |= NPF_HOST;
    multi_handle_endgame_request();
    EXPECT_EQ(netgame.state, NETGAME_STATE_ENDGAME);
    EXPECT_EQ(pending_events(),
              (std::vector<int>{GS_EVENT_STANDALONE_POSTGAME, GS_EVENT_PLAYER_WARPOUT_START_FORCED}));
}

// The flags decide whether the warp-out is skipped, and the game type decides which debriefing
// follows. An observer in a dogfight gets the dogfight debriefing, while an ordinary player in the
// same dogfight still warps out first.
TEST_F(EndOfGame, AnObserverOrARespawningPlayerGoesStraightToTheDebriefing)
{
    struct Case {
        uint flags;
        uint type_flags;
        int event;
    } cases[] = {
        {NPF_OBSERVER, NG_TYPE_COOP, GS_EVENT_DEBRIEF},
        {NPF_RESPAWNING, NG_TYPE_COOP, GS_EVENT_DEBRIEF},
        {NPF_OBSERVER, NG_TYPE_DOGFIGHT, GS_EVENT_MULTI_DOGFIGHT_DEBRIEF},
        {0, NG_TYPE_DOGFIGHT, GS_EVENT_PLAYER_WARPOUT_START_FORCED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        // Each row starts the state machine over, so that events posted for the row before are not
        // counted in this one.
        gameseq_init();
        gameseq_set_state(GS_STATE_GAME_PLAY);
        net_players[0].flags = NPF_CONNECTED | c.flags;
        netgame.type_flags = c.type_flags;
        multi_leave_mission_for_debrief();
        EXPECT_EQ(pending_events(), std::vector<int>{c.event});
        // Asking again must not post a second event, which would lead into the debriefing twice.
        multi_leave_mission_for_debrief();
        EXPECT_EQ(pending_events().size(), 1u);
    }
}

// ---------------------------------------------------------------------------
// The screens stacked over the game.

std::vector<std::string> Left;
// Notes the name of the state being left. The order of the entries in Left is therefore the order
// in which the screens were closed.
void record_leave(int old_state, int)
{
    Left.push_back(gameseq_state_names[old_state]);
}
// Events are handled as the game handles the ones these screens post.
void handle_event(int, int event)
{
    // Popping on this event is what takes a closed screen off the stack and brings the next one
    // up. Other events are ignored.
    if (event == GS_EVENT_PREVIOUS_STATE) {
        gameseq_pop_state();
    }
}
// Unlike Quiet_dispatch, this one acts on events and records each state that is left, so the stack
// really unwinds during the test.
const gameseq_dispatch Recording_dispatch = {handle_event, no_event, record_leave, no_state};

// The leaving actions put back what their screens kept on entering; these
// screens were never entered here, so what they put back is kept around
// the test and restored after it.
struct KeptSettings {
    // The three arrays are copied in the body; the other settings are taken by the member
    // initialisers below, before the body runs. The object must therefore be made before any
    // screen is closed.
    KeptSettings()
    {
        std::memcpy(controls, Control_config, sizeof(controls));
        std::memcpy(axis_binding, Joy_axis_binding, sizeof(axis_binding));
        std::memcpy(axis_invert, Joy_axis_invert, sizeof(axis_invert));
    }
    ~KeptSettings()
    {
        std::memcpy(Control_config, controls, sizeof(controls));
        std::memcpy(Joy_axis_binding, axis_binding, sizeof(axis_binding));
        std::memcpy(Joy_axis_invert, axis_invert, sizeof(axis_invert));
        Hud_settings = hud;
        Master_sound_volume = sound_volume;
        Master_voice_volume = voice_volume;
        Event_music_volume = music_volume;
        game_skill_level = skill;
        Briefing_voice_enabled = brief_voice;
        mouse_flight = mouse;
        Detail = detail;
    }
    // One element more than there are actions, so the entry after the last action is kept and
    // restored as well.
    control_config_item controls[CONTROL_ACTION_COUNT + 1];
    int axis_binding[CONTROL_AXIS_COUNT];
    int axis_invert[CONTROL_AXIS_COUNT];
    hud_settings hud = Hud_settings;
    float sound_volume = Master_sound_volume;
    float voice_volume = Master_voice_volume;
    float music_volume = Event_music_volume;
    int skill = game_skill_level;
    int brief_voice = Briefing_voice_enabled;
    int mouse = mouse_flight;
    detail_levels detail = Detail;
};

TEST(StackedScreens, ClosedFromTheTopDownWithTheirLeavingActions)
{
    // Lives until the end of the test, so its destructor restores the settings after the last row,
    // even when an expectation failed.
    const KeptSettings kept;
    struct Case {
        const char *what;
        std::vector<int> pushed;  // over GS_STATE_GAME_PLAY, bottom first
        std::vector<std::string> left;
        int skip;
    } cases[] = {
        {"options over the HUD configuration",
         {GS_STATE_HUD_CONFIG, GS_STATE_OPTIONS_MENU},
         {"GS_STATE_OPTIONS_MENU", "GS_STATE_HUD_CONFIG"},
         1},
        {"the control configuration and the hotkeys",
         {GS_STATE_CONTROL_CONFIG, GS_STATE_HOTKEY_SCREEN},
         {"GS_STATE_HOTKEY_SCREEN", "GS_STATE_CONTROL_CONFIG"},
         1},
        {"the objectives over the pause",
         {GS_STATE_MULTI_PAUSED, GS_STATE_SHOW_GOALS},
         {"GS_STATE_SHOW_GOALS", "GS_STATE_MULTI_PAUSED"},
         1},
        {"the mission log", {GS_STATE_MISSION_LOG_SCROLLBACK}, {"GS_STATE_MISSION_LOG_SCROLLBACK"}, 1},
        {"the pause alone", {GS_STATE_MULTI_PAUSED}, {"GS_STATE_MULTI_PAUSED"}, 1},
        {"nothing stacked", {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gameseq_init();
        gameseq_set_dispatch(&Recording_dispatch);
        gameseq_set_state(GS_STATE_GAME_PLAY);
        for (int state : c.pushed) {
            gameseq_push_state(state);
        }
        // Emptied after the pushes, so that the list holds only the states left through closing.
        Left.clear();
        // Set to 0 before the call, so a 1 can only come from this row. With nothing stacked it
        // has to stay 0.
        game_do_state_skip = 0;
        multi_close_stacked_screens();
        EXPECT_EQ(game_do_state_skip, c.skip);
        // The posted leaving events run in the next pass.
        for (int i = 0; i < 4; i++) {
            // The fullest row has two screens over the game, so four passes leave room for both to
            // go, one after the other.
            gameseq_process_events();
        }
        EXPECT_EQ(Left, c.left);
        // Depth 0 means that nothing is left on the stack, and the state below shows that the game
        // itself was not closed along with the screens.
        EXPECT_EQ(gameseq_get_depth(), 0);
        EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    }
    gameseq_set_dispatch(nullptr);
    gameseq_init();
    game_do_state_skip = 0;
}

// ---------------------------------------------------------------------------
// The per-mission reset.

TEST_F(NetgameRules, EachMissionStartsThePlayersAfresh)
{
    // Each entry covers a different case: the server, a player with leftovers of the last mission,
    // an observer who had been a player, and an observer from the start.
    net_players[0].flags |= NPF_SERVER | NPF_HOST | NPF_WARPING_OUT;
    net_players[1].flags |= NPF_MISSION_OK | NPF_RESPAWNING | NPF_WARPING_OUT | NPF_TEAM_LOCKED;
    net_players[2].flags |= NPF_OBSERVER | NPF_OBSERVER_PLAYER | NPF_MISSION_OK;
    net_players[3].flags |= NPF_OBSERVER;
    for (int i = 0; i < 4; i++) {
        net_player &np = net_players[i];
        // The values below all differ from the ones expected after the reset, so a field that was
        // skipped would show. That is why the transfer index is 0 here: its cleared value is -1.
        np.ping.ping_avg = 250;
        np.ping.ping_start_ms = 10;
        np.control_history[3].sequence = 9;
        np.control_history_count = 5;
        np.mission_counters[0] = 3;
        np.mission_counters[1] = 4;
        np.ship_class = 2;
        np.loadout_slot_index = 1;
        np.file_xfer_index = 0;
        np.objnum = 7;
        pilots_[i].objnum = 7;
    }
    // An entry that is not connected, to show that the reset passes over it: its ship class must
    // still be 3 afterwards.
    net_players[5].flags = 0;
    net_players[5].ship_class = 3;
    netgame.flags = NETGAME_FLAG_TEMP_CLOSED | NETGAME_FLAG_JOINING;
    // Each kind of signature is moved on by 0x123 from the start of its range, to show which ones
    // go back. Ships return to 1, not 0, asteroids to 0x6000 and non-permanent objects to 0x8000,
    // while debris keeps 0x4123.
    multi_netsig_set(0x0123, MULTI_SIG_SHIP);
    multi_netsig_set(0x6123, MULTI_SIG_ASTEROID);
    multi_netsig_set(0x8123, MULTI_SIG_NON_PERMANENT);
    multi_netsig_set(0x4123, MULTI_SIG_DEBRIS);

    multi_reset_players_for_mission();

    // Compared as whole values, so a flag too many fails as well as one missing. The server gains
    // NPF_MISSION_OK, which it did not have, while entry 1 loses it but keeps its team lock.
    EXPECT_EQ(net_players[0].flags, (uint)(NPF_CONNECTED | NPF_SERVER | NPF_HOST | NPF_MISSION_OK));
    EXPECT_EQ(net_players[1].flags, (uint)(NPF_CONNECTED | NPF_TEAM_LOCKED));
    // Having been a player, this observer takes part again and loses both observer flags; entry 3,
    // without NPF_OBSERVER_PLAYER, goes on observing.
    EXPECT_EQ(net_players[2].flags, (uint)NPF_CONNECTED);
    EXPECT_EQ(net_players[3].flags, (uint)(NPF_CONNECTED | NPF_OBSERVER));
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const net_player &np = net_players[i];
        // The average goes back to whatever a newly made ping_struct holds, so the test need not
        // repeat that number.
        EXPECT_EQ(np.ping.ping_avg, ping_struct().ping_avg);
        EXPECT_EQ(np.ping.ping_start_ms, -1);
        EXPECT_EQ(np.control_history[3].sequence, 0);
        EXPECT_EQ(np.control_history_count, 0);
        EXPECT_EQ(np.mission_counters[0], 0);
        EXPECT_EQ(np.mission_counters[1], 0);
        EXPECT_EQ(np.ship_class, -1);
        EXPECT_EQ(np.loadout_slot_index, -1);
        EXPECT_EQ(np.file_xfer_index, -1);
        EXPECT_EQ(np.objnum, -1);
        EXPECT_EQ(pilots_[i].objnum, -1);
    }
    EXPECT_EQ(net_players[5].ship_class, 3);
    // The temporary closing is lifted, but the joining flag is left alone.
    EXPECT_EQ(netgame.flags, (uint)NETGAME_FLAG_JOINING);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_SHIP), 1);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_ASTEROID), 0x6000);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_NON_PERMANENT), 0x8000);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_DEBRIS), 0x4123);
    // The reset does not touch the debris signature, so the test sets it back to the start of its
    // range itself. Only EXPECT checks come before, so this line is reached even when one of them
    // fails.
    multi_netsig_set(0x4000, MULTI_SIG_DEBRIS);
}

}  // namespace
