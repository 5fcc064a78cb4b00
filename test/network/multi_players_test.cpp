// The net-player records: lookups, counts, the state tests over all other
// players, the player-id counter, the server lag status, binding a player
// to a ship and the client's set-up of an announced entry.

#include "network/multi.h"

#include "network/multi_options.h"
#include "network/multiutil.h"
#include "network/net_clock_internal.h"
#include "support/network_recorder.h"
#include "support/test_world.h"

#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A clock the test moves by hand.
class HandClock : public net_clock {
public:
    // Time stands still until a test writes this field, so a limit can be hit to the exact
    // millisecond.
    int64_t ms = 1000;
    int64_t milliseconds() override { return ms; }
};

// Clean net-player and player records; everything put back afterwards.
class NetPlayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both globals are saved before anything is overwritten. The local player pointer is
        // cleared a few lines on, and some tests set the game mode without putting it back,
        // leaving that to TearDown.
        saved_local_ = local_net_player;
        saved_mode_ = game_mode;
        // Assigning a fresh record, rather than zeroing the memory, gives the fields their start
        // values, several of which are -1 and not 0.
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        local_net_player = nullptr;
    }
    void TearDown() override
    {
        for (net_player &np : net_players) {
            np = net_player();
        }
        // Only the in-use bit is cleared here. Callsigns and object numbers in these records are
        // put back by the tests that write them, so a new test that sets such a field has to reset
        // it as well.
        for (player &p : Players) {
            p.flags &= ~PLAYER_FLAG_IN_USE;
        }
        netgame = netgame_info();
        local_net_player = saved_local_;
        game_mode = saved_mode_;
        // The lag test installs a clock that is a local of its own body and does not remove it. By
        // now that object has gone, so the hook must be dropped before anything asks for the time
        // again.
        net_clock_set(nullptr);
    }
    // Sets just the flags and the id and leaves the other fields as they were. An entry counts as
    // connected only if the caller passes NPF_CONNECTED. The returned reference lets a caller set
    // one more field in the same statement.
    net_player &entry(int i, uint flags, short id)
    {
        net_players[i].flags = flags;
        net_players[i].player_id = id;
        return net_players[i];
    }

private:
    net_player *saved_local_ = nullptr;
    int saved_mode_ = 0;
};

net_addr address(ubyte a, ubyte b, ubyte c, ubyte d, ushort port)
{
    net_addr out = {};
    const ubyte bytes[4] = {a, b, c, d};
    multi_fill_net_address(&out, bytes, nullptr, port);
    return out;
}

}  // namespace

TEST_F(NetPlayers, LookupsSeeConnectedEntriesOnlyLowestIndexFirst)
{
    // 0: disconnected, but every field matches; 1 and 3 share an id.
    std::strcpy(Players[0].callsign, "Vexa");
    // Two callsigns that differ only in the case of the first letter. Entry 1 gets "Orlan" and
    // entry 3 "orlan", so a lookup that ignored case would answer 1 for both.
    std::strcpy(Players[1].callsign, "Orlan");
    std::strcpy(Players[2].callsign, "orlan");
    net_player &gone = entry(0, 0, 7);
    gone.addr = address(10, 0, 0, 1, 7808);
    gone.reliable_socket = 3;
    gone.pilot = &Players[0];
    net_player &a = entry(1, NPF_CONNECTED, 7);
    a.addr = address(10, 0, 0, 1, 9000);  // same address, other port
    a.reliable_socket = 5;
    a.pilot = &Players[1];
    net_player &b = entry(3, NPF_CONNECTED | NPF_OBSERVER, 7);
    b.addr = address(10, 0, 0, 2, 7808);
    b.reliable_socket = 3;
    b.pilot = &Players[2];
    // Shares its player record with the disconnected entry 0. "Vexa" therefore matches at 0 and at
    // 4, and the expected 4 shows that the search passes over 0 and goes on.
    entry(4, NPF_CONNECTED, 12).pilot = &Players[0];

    // Equal to entry 0 down to the port, yet the answer has to be 1: entry 0 is not connected, and
    // entry 1 matches although its port is 9000.
    const net_addr first = address(10, 0, 0, 1, 7808);
    const net_addr second = address(10, 0, 0, 2, 1);
    const net_addr nobody = address(10, 0, 0, 9, 7808);
    struct Case {
        const char *what;
        int got, expect;
    } cases[] = {
        {"id shared by 1 and 3", multi_player_index_by_id(7), 1},
        {"id 12", multi_player_index_by_id(12), 4},
        {"unknown id", multi_player_index_by_id(99), -1},
        {"address, port ignored", multi_player_index_by_address(&first), 1},
        {"second address", multi_player_index_by_address(&second), 3},
        {"unknown address", multi_player_index_by_address(&nobody), -1},
        {"null address", multi_player_index_by_address(nullptr), -1},
        {"socket of a disconnected entry", multi_player_index_by_socket(3), 3},
        {"socket 5", multi_player_index_by_socket(5), 1},
        {"callsign, case counts", multi_player_index_by_callsign("orlan"), 3},
        {"callsign Orlan", multi_player_index_by_callsign("Orlan"), 1},
        {"callsign of a disconnected entry", multi_player_index_by_callsign("Vexa"), 4},
        {"null callsign", multi_player_index_by_callsign(nullptr), -1},
    };
    // The lookups already ran while the table was being built; this loop just compares the stored
    // answers.
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, c.expect) << c.what;
    }
    // TearDown leaves callsigns alone, so these three are emptied here to keep them out of later
    // lookups.
    for (int i = 0; i < 3; i++) {
        Players[i].callsign[0] = '\0';
    }
}

TEST_F(NetPlayers, CountsLeaveOutTheStandaloneServerAndTemporaryObservers)
{
    // A standalone server is one with NPF_SERVER but without NPF_HOST, and it drops out of the
    // player and connection counts. An observer adds a connection but no player. With
    // NPF_OBSERVER_PLAYER as well it counts as a player and not as an observer, which gives 2, 2,
    // 0 beside a host server.
    struct Case {
        const char *what;
        std::vector<uint> flags;
        int players, connections, observers;
    } cases[] = {
        {"nobody", {}, 0, 0, 0},
        {"host server and a client", {NPF_CONNECTED | NPF_SERVER | NPF_HOST, NPF_CONNECTED}, 2, 2, 0},
        {"standalone server", {NPF_CONNECTED | NPF_SERVER, NPF_CONNECTED | NPF_HOST}, 1, 1, 0},
        {"observer", {NPF_CONNECTED | NPF_SERVER | NPF_HOST, NPF_CONNECTED | NPF_OBSERVER}, 1, 2, 1},
        {"observer who was a player",
         {NPF_CONNECTED | NPF_SERVER | NPF_HOST, NPF_CONNECTED | NPF_OBSERVER | NPF_OBSERVER_PLAYER}, 2, 2, 0},
        {"disconnected entries", {NPF_SERVER | NPF_HOST, NPF_OBSERVER, 0}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            // Entries beyond the case's list are set to 0, otherwise flags from the case before
            // would still be counted.
            net_players[i].flags = i < (int)c.flags.size() ? c.flags[i] : 0;
        }
        EXPECT_EQ(multi_count_players(), c.players);
        EXPECT_EQ(multi_count_connections(), c.connections);
        EXPECT_EQ(multi_count_observers(), c.observers);
    }
}

TEST_F(NetPlayers, StateTestsSkipTheLocalEntryAndOnRequestAStandaloneServer)
{
    // Only the local server: every test over the others holds.
    local_net_player = &entry(0, NPF_CONNECTED | NPF_SERVER | NPF_HOST, 1);
    // A state that none of the calls below ask for. They still return 1, because the local entry
    // is not examined and no other is connected: a test over nobody holds.
    local_net_player->state = NETPLAYER_STATE_JOINED;
    EXPECT_EQ(multi_all_players_in_state(NETPLAYER_STATE_IN_MISSION, 0), 1);
    EXPECT_EQ(multi_all_players_in_states(2, 3, 4, 0), 1);
    EXPECT_EQ(multi_all_players_have_flags(NPF_MISSION_OK, 0), 1);

    // Another machine plays the standalone server; the local entry is a
    // client now.
    local_net_player->flags = NPF_CONNECTED | NPF_HOST;
    // Server without the host flag, so this is the entry that a last argument of 1 leaves out. Its
    // state is what makes the in-mission test fail when it is included.
    entry(2, NPF_CONNECTED | NPF_SERVER, 2).state = NETPLAYER_STATE_JOINED;
    entry(5, NPF_CONNECTED, 3).state = NETPLAYER_STATE_IN_MISSION;
    net_players[5].flags |= NPF_MISSION_OK;
    entry(6, 0, 4).state = NETPLAYER_STATE_JOINED;  // disconnected: never looked at
    struct Case {
        const char *what;
        int got, expect;
    } cases[] = {
        {"server not in mission", multi_all_players_in_state(NETPLAYER_STATE_IN_MISSION, 0), 0},
        {"server skipped", multi_all_players_in_state(NETPLAYER_STATE_IN_MISSION, 1), 1},
        {"one of three", multi_all_players_in_states(NETPLAYER_STATE_JOINED, NETPLAYER_STATE_IN_MISSION, 99, 0), 1},
        {"none of three", multi_all_players_in_states(2, 3, 4, 1), 0},
        {"flags, server lacks them", multi_all_players_have_flags(NPF_MISSION_OK, 0), 0},
        {"flags, server skipped", multi_all_players_have_flags(NPF_MISSION_OK, 1), 1},
        {"any of the bits", multi_all_players_have_flags(NPF_MISSION_OK | NPF_SERVER, 0), 1},
    };
    // With the server included, entry 2 is only joined, so the in-mission test gives 0; with it
    // skipped, entry 5 alone decides and gives 1. For flags one matching bit is enough: entry 2
    // has NPF_SERVER, entry 5 has NPF_MISSION_OK, and asking for both bits together gives 1.
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, c.expect) << c.what;
    }
    // The local entry is recognised by its id: an entry sharing it is
    // skipped as well.
    entry(7, NPF_CONNECTED, 1).state = NETPLAYER_STATE_JOINING;
    // Entry 7 is connected and merely joining, so the result would be 0 if it were looked at.
    EXPECT_EQ(multi_all_players_in_state(NETPLAYER_STATE_IN_MISSION, 1), 1);
}

TEST_F(NetPlayers, StatisticsGoOutForEveryConnectedPlayer)
{
    entry(0, NPF_CONNECTED | NPF_SERVER, 0);  // standalone server
    entry(1, NPF_CONNECTED | NPF_HOST, 1);
    // A plain observer gets no statistics sent, while the next entry, an observer that also has
    // NPF_OBSERVER_PLAYER, does.
    entry(2, NPF_CONNECTED | NPF_OBSERVER, 2);
    entry(3, NPF_CONNECTED | NPF_OBSERVER | NPF_OBSERVER_PLAYER, 3);
    entry(4, 0, 4);
    entry(7, NPF_CONNECTED, 7);
    testutil::NetworkRecorder recorder;
    multi_send_stats_to_all(2);
    // The trailing 2 is the argument given to the call. The standalone server, the plain observer
    // and the disconnected entry 4 are missing from the list, and the rest come in index order.
    const std::vector<std::string> expect = {"player_stats 1 2", "player_stats 3 2", "player_stats 7 2"};
    EXPECT_EQ(recorder.calls(), expect);
}

TEST_F(NetPlayers, PlayerIdsRestartAtZeroAfter20000)
{
    // Wherever the counter stands, it reaches 20000 within one round, and
    // each id is the one before plus one.
    short last = multi_get_new_player_id();
    // The ids 0 to 20000 make 20001 values, so even a counter that has just passed 20000 gets back
    // to it within this bound. If the first id drawn was already 20000, the loop does not run at
    // all.
    for (int i = 0; i <= 20001 && last != 20000; i++) {
        const short id = multi_get_new_player_id();
        ASSERT_TRUE(id == last + 1 || (last == 20000 && id == 0)) << last << " then " << id;
        last = id;
    }
    ASSERT_EQ(last, 20000);
    EXPECT_EQ(multi_get_new_player_id(), 0);  // 20001 never comes out
    EXPECT_EQ(multi_get_new_player_id(), 1);
}

TEST_F(NetPlayers, ShipIndexRefusesEveryEntryThatFliesNoShip)
{
    obj_init();
    // The object and the ship refer to each other: the object carries ship index 17 and Ships[17]
    // carries the object number. 17 is also unlike the player index 4 used below, so mixing the
    // two up would show.
    Ships[17].objnum = obj_create(OBJ_SHIP, -1, 17, nullptr, &vmd_zero_vector, 1.0f, OBJ_FLAG_RENDERS);
    // A valid object of another type, for the case where the number is in range but leads to no
    // ship.
    const int debris = obj_create(OBJ_DEBRIS, -1, -1, nullptr, &vmd_zero_vector, 1.0f, OBJ_FLAG_RENDERS);
    obj_merge_created_list();
    struct Case {
        const char *what;
        uint flags;
        bool pilot;
        int objnum;
        int expect;
    } cases[] = {
        {"player in a ship", NPF_CONNECTED, true, Ships[17].objnum, 17},
        {"host server in a ship", NPF_CONNECTED | NPF_SERVER | NPF_HOST, true, Ships[17].objnum, 17},
        {"not connected", 0, true, Ships[17].objnum, -1},
        {"observer", NPF_CONNECTED | NPF_OBSERVER | NPF_OBSERVER_PLAYER, true, Ships[17].objnum, -1},
        {"standalone server", NPF_CONNECTED | NPF_SERVER, true, Ships[17].objnum, -1},
        {"no player record", NPF_CONNECTED, false, Ships[17].objnum, -1},
        {"no object", NPF_CONNECTED, true, -1, -1},
        {"object number too large", NPF_CONNECTED, true, MAX_OBJECTS, -1},
        {"not a ship", NPF_CONNECTED, true, debris, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        net_players[4].flags = c.flags;
        net_players[4].pilot = c.pilot ? &Players[4] : nullptr;
        // The object number is taken from the player record. It is the one varied here, and it
        // decides between 17 and -1 when flags and record are in order.
        Players[4].objnum = c.objnum;
        EXPECT_EQ(multi_player_ship_index(4), c.expect);
    }
    EXPECT_EQ(multi_player_ship_index(-1), -1);
    // MAX_NET_PLAYERS is the first index past the table, so this checks the upper edge as -1
    // checks the lower.
    EXPECT_EQ(multi_player_ship_index(MAX_NET_PLAYERS), -1);
    // Removes the objects made above. The two numbers that pointed at them are reset too, since
    // TearDown does not touch them.
    obj_init();
    Ships[17].objnum = -1;
    Players[4].objnum = -1;
}

TEST_F(NetPlayers, FirstFreePlayerRecordSkipsRecordsInUse)
{
    for (player &p : Players) {
        p.flags |= PLAYER_FLAG_IN_USE;
    }
    EXPECT_EQ(multi_first_free_player_record(), -1);
    // 9 is freed before 4, so the answer 4 shows that the lowest index wins and not the record
    // freed first.
    Players[9].flags &= ~PLAYER_FLAG_IN_USE;
    Players[4].flags &= ~PLAYER_FLAG_IN_USE;
    EXPECT_EQ(multi_first_free_player_record(), 4);
}

TEST_F(NetPlayers, LagStatusFollowsServerSilenceAndPing)
{
    HandClock clock;
    net_clock_set(&clock);
    game_mode = GM_MULTIPLAYER;
    local_net_player = &entry(0, NPF_CONNECTED, 1);
    net_player &server = entry(1, NPF_CONNECTED | NPF_SERVER | NPF_HOST, 0);
    netgame.server = &server;
    // The status is -1 for no lag, 0 for a slow ping and 1 for a silent server. A ping of 400
    // already counts and 399 does not, while silence has to be longer than 4000 ms in a mission.
    // Silence outranks ping: 4001 ms with a ping of 500 gives 1. While the game is forming 4001 ms
    // is still accepted and 40001 ms is not.
    struct Case {
        const char *what;
        int netgame_state;
        int64_t silent_ms;
        int ping_ms;
        int expect;
    } cases[] = {
        {"quiet and quick", NETGAME_STATE_IN_MISSION, 0, 50, -1},
        {"ping 399", NETGAME_STATE_IN_MISSION, 100, 399, -1},
        {"ping 400", NETGAME_STATE_IN_MISSION, 100, 400, 0},
        {"no ping yet", NETGAME_STATE_IN_MISSION, 100, -1, -1},
        {"4.0 s silent in a mission", NETGAME_STATE_IN_MISSION, 4000, 50, -1},
        {"4.001 s silent in a mission", NETGAME_STATE_IN_MISSION, 4001, 50, 1},
        {"4.001 s silent while paused", NETGAME_STATE_PAUSED, 4001, 500, 1},
        {"4.001 s silent while forming", NETGAME_STATE_FORMING, 4001, 50, -1},
        {"40.001 s silent while forming", NETGAME_STATE_FORMING, 40001, 50, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        netgame.state = c.netgame_state;
        // Long after start: times are 64-bit milliseconds.
        clock.ms = 40LL * 3600 * 1000;
        // Silence is set as a distance back from now: 40 hours are 144000000 ms, so 4001 ms of
        // silence puts the last word at 143995999.
        server.last_heard_ms = clock.ms - c.silent_ms;
        server.ping.ping_avg = c.ping_ms;
        EXPECT_EQ(multi_server_lag_status(), c.expect);
    }
    // On the server itself there is no lag to show.
    local_net_player = &server;
    // Taken as silence this would be 40 hours, far past every limit above, so -1 can only come
    // from the local player being the server.
    server.last_heard_ms = 0;
    EXPECT_EQ(multi_server_lag_status(), -1);
}

TEST_F(NetPlayers, JoinSetUpAndAddresses)
{
    // The protocol is a global setting that the fixture does not save, so the test keeps its own
    // copy and puts it back at the end.
    network_options saved = network_settings;
    network_settings.protocol = NET_TCP;
    const ubyte id[4] = {1, 2, 3, 4};
    const ubyte ip[4] = {192, 168, 5, 6};
    net_addr a;
    // Filled with a non-zero pattern first, so that a byte the call does not write shows up in the
    // comparisons below.
    std::memset(&a, 0xEE, sizeof(a));
    multi_fill_net_address(&a, ip, id, 7808);
    EXPECT_EQ(a.type, (uint)NET_TCP);
    EXPECT_EQ(std::memcmp(a.addr, "\xC0\xA8\x05\x06\0\0", 6), 0);
    EXPECT_EQ(std::memcmp(a.net_id, id, 4), 0);
    EXPECT_EQ(a.port, 7808);
    static_assert(sizeof(net_addr) == 16, "a net_addr is 16 bytes");

    // Has to be set before the set-up calls, which compare the entry with it to decide on
    // NPF_NETWORKING: entry 2 gets the flag, entry 6 does not.
    local_net_player = &net_players[2];
    multi_net_player_init_from_join(&net_players[2], &a, 5, &Players[3]);
    multi_net_player_init_from_join(&net_players[6], &a, 7, &Players[6]);
    for (int i : {2, 6}) {
        const net_player &np = net_players[i];
        EXPECT_TRUE(np.flags & NPF_CONNECTED);
        EXPECT_EQ(np.state, NETPLAYER_STATE_JOINING);
        EXPECT_EQ(np.local_options.obj_update_level, 2);
        EXPECT_TRUE(tsnet_addr_equal(&np.addr, &a));
        EXPECT_EQ(np.ship_class, i == 2 ? 5 : 7);
        EXPECT_EQ(np.pilot, i == 2 ? &Players[3] : &Players[6]);
        EXPECT_EQ((np.flags & NPF_NETWORKING) != 0, i == 2) << "only the local entry runs the network step";
    }
    network_settings = saved;
}

TEST_F(NetPlayers, NewRecordsHoldTheirStartValues)
{
    const net_player np;
    EXPECT_EQ(np.reliable_socket, -1);
    EXPECT_EQ(np.file_xfer_index, -1);
    EXPECT_EQ(np.kick_stamp, -1);
    EXPECT_EQ(np.voice_state, -1);
    EXPECT_EQ(np.ping.ping_avg, -1);
    EXPECT_EQ(np.ping.ping_start_ms, -1);
    EXPECT_EQ(np.control_history_count, 0);
    EXPECT_EQ(np.oo_target_objnum, -1);
    EXPECT_EQ(np.oo_period_stamp, -1);
    EXPECT_EQ(np.oo_period_bytes, 0);
    EXPECT_EQ(np.loss_percent, -1);
    EXPECT_EQ(np.loss_status, -1);
    EXPECT_EQ(sizeof(np.unreliable_buffer), 512u);
    EXPECT_EQ(sizeof(np.reliable_buffer), 512u);
    EXPECT_EQ(sizeof(np.squad_name), 20u);
    EXPECT_EQ(sizeof(netgame.passwd), 20u);
    EXPECT_EQ(netgame_info().max_players, -1);

    struct Text {
        int state;
        const char *text;
    } texts[] = {
        {0, "Joining"}, {4, "Briefing"}, {10, "In Mission"}, {16, "Mission Sync"}, {17, nullptr},
        {18, "Host setup"}, {24, "Tessarun Online Stats Updating"}, {25, "Mission file xfer"}, {26, nullptr},
        {29, "Campaign ship/weapon ack"}, {30, nullptr}, {-1, nullptr},
    };
    // The numbering has gaps: 17 and 26 lie between states that have a text, and they return null
    // just as 30 and -1 do. A caller has to be ready for null before printing the result.
    for (const Text &t : texts) {
        const char *got = multi_net_player_state_text(t.state);
        if (t.text) {
            EXPECT_STREQ(got, t.text) << t.state;
        } else {
            EXPECT_EQ(got, nullptr) << t.state;
        }
    }
}

TEST_F(NetPlayers, NetgameOptionDefaultsLeaveNoStrayBytes)
{
    multi_server_options o;
    // Any byte the defaults leave alone keeps the value 0xCD, which is how a skipped one is
    // noticed. The cast to void tells the compiler that overwriting the whole object is intended.
    std::memset(static_cast<void *>(&o), 0xCD, sizeof(o));
    o.skill_level = 3;
    multi_options_set_netgame_defaults(&o);
    ubyte bytes[32];
    // Copied out as raw bytes because the next checks go by offset and not by member.
    std::memcpy(bytes, &o, sizeof(bytes));
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(o.squad_set, 2);
    EXPECT_EQ(o.endgame_set, 3);
    EXPECT_EQ(o.flags, 3);
    EXPECT_EQ(o.respawn, 2u);
    EXPECT_EQ(o.max_observers, 2);
    EXPECT_EQ(o.skill_level, 3) << "the skill level keeps its value";
    EXPECT_EQ(o.voice_qos, 10);
    EXPECT_EQ(o.voice_token_wait, 2000);
    EXPECT_EQ(o.voice_record_time, 5000);
    EXPECT_EQ(o.mission_time_limit, -F1_0);
    EXPECT_EQ(o.kill_limit, 9999);
}

// Binding a player to a ship in the headless world: the record's object,
// the local player's ship and AI, the parse object, the last position.
TEST_F(NetPlayers, BindingAPlayerToAShipInTheWorld)
{
    testworld::TestWorld world;
    testworld::write_fixture_tables(world);
    ASSERT_TRUE(world.start());
    world.level_start();
    const vec3d at = {100.0f, 20.0f, -50.0f};
    const int objnum = world.create_ship("Test Fighter", at, nullptr, 0, "Alpha 2");
    ASSERT_GE(objnum, 0);
    const int other = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 3");
    // A parse object of that name still waiting to arrive.
    parse_object &pobj = Parse_objects[0];
    // The parse object is found by ship name, so this has to be the exact name given to the ship
    // created above.
    std::strcpy(pobj.name, "Alpha 2");
    pobj.ship_class = 0;
    Arrival_list.next = Arrival_list.prev = &Arrival_list;
    pobj.next = Arrival_list.next;
    pobj.prev = &Arrival_list;
    // The list is a ring with Arrival_list as its head. This line must come before the next one:
    // it reaches the old first element through Arrival_list.next, which is about to change. The
    // list was just emptied, so that element is the head itself, and in the end head and parse
    // object point at each other both ways.
    Arrival_list.next->prev = &pobj;
    Arrival_list.next = &pobj;

    game_mode = GM_MULTIPLAYER;
    local_net_player = &entry(0, NPF_CONNECTED | NPF_SERVER | NPF_HOST, 0);
    local_net_player->pilot = &Players[0];
    entry(3, NPF_CONNECTED, 1).pilot = &Players[3];

    // The ship was created with class 0 and is bound with class 4, so finding 4 in the net-player
    // record and in the parse object shows that both take the class passed in.
    multi_bind_player_to_ship(3, world.obj(objnum), 4);
    EXPECT_EQ(net_players[3].objnum, objnum);
    EXPECT_EQ(Players[3].objnum, objnum);
    EXPECT_EQ(net_players[3].ship_class, 4);
    EXPECT_EQ(net_players[3].p_objp, &pobj);
    EXPECT_EQ(pobj.ship_class, 4);
    EXPECT_EQ(net_players[3].oo_player_pos.x, at.x) << "the server keeps where the ship was";
    EXPECT_EQ(multi_player_index_by_object(world.obj(objnum)), 3);
    EXPECT_EQ(multi_player_index_by_object_signature(world.obj(objnum)->signature), 3);
    // The network signature is given to the object after the binding, and the lookup still finds
    // entry 3. It reads the object's present signature, not one noted when the ship was bound.
    world.obj(objnum)->net_signature = 0x0042;
    EXPECT_EQ(multi_player_index_by_object_netsig(0x0042), 3);
    EXPECT_EQ(multi_player_index_by_object_netsig(0x0043), -1);
    EXPECT_EQ(multi_player_ship_index(3), world.obj(objnum)->instance);
    EXPECT_NE(player_obj, world.obj(objnum)) << "another machine's player leaves the local one alone";

    // The local entry: the player's object, ship and AI record follow.
    multi_bind_player_to_ship(0, world.obj(other), 0);
    EXPECT_EQ(player_obj, world.obj(other));
    EXPECT_EQ(Player_ship, world.ship_of(other));
    EXPECT_EQ(Player_ai, world.ai_of(other));
    EXPECT_EQ(net_players[0].p_objp, nullptr) << "no parse object waits under that name";

    // Refusals: a bad index or an object that is no ship.
    multi_bind_player_to_ship(12, world.obj(objnum), 1);
    multi_bind_player_to_ship(3, nullptr, 1);
    // Both refused calls passed class 1, so the 4 from the first binding shows that the record was
    // left alone.
    EXPECT_EQ(net_players[3].ship_class, 4);

    // The ring is closed again before the parse object is blanked, so that the list does not keep
    // leading to an empty record.
    Arrival_list.next = Arrival_list.prev = &Arrival_list;
    pobj = parse_object();
    Players[0].objnum = Players[3].objnum = -1;
}
