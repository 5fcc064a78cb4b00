// Object updates in the headless test world with our ships: the server's
// per-client choice (intervals by level and geometry, still ships without
// position and orientation, the player's own target first, budgets and caps
// per period, packet sizes), the client's own-ship record and its info
// block applied on the server, and the receiver's sequence window, jump
// rule, arrival average, splines and dead reckoning in the move pass. Both
// machines live in this process: packets are caught by the recording
// transport and fed back through the receive walk.

#include "network/multi_obj.h"
#include "network/multi_obj_internal.h"

#include "ai/ai.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_internal.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/recording_transport.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// One server-form entry. On the wire it is 0xFF, the signature low byte first, flags, length and
// sequence number, six bytes in all, followed by as many data bytes as the length says.
struct Record {
    int sig, flags, length, seq;
};

// The OBJECT_UPDATE packets of a datagram (the send buffer gathers them)
// with their server-form records.
struct Packet {
    // Counts from the 0xE6 type byte through the closing zero, so it is the packet's own size
    // inside a datagram that may hold several.
    size_t length;
    std::vector<Record> records;
};
// Walks the datagram packet by packet and stops at the first byte that is not 0xE6, so a datagram
// that opens with another packet type gives an empty list. With one record of 10 data bytes the
// length is 1 + 6 + 10 + 1 = 18.
std::vector<Packet> packets_of(const Bytes &b)
{
    std::vector<Packet> out;
    size_t at = 0;
    while (at < b.size() && b[at] == 0xE6) {
        const size_t start = at++;
        Packet p;
        // A record header is read only when all six of its bytes are present. Any marker other
        // than 0xFF ends the list.
        while (at + 5 < b.size() && b[at] == 0xFF) {
            Record r{b[at + 1] | (b[at + 2] << 8), b[at + 3], b[at + 4], b[at + 5]};
            p.records.push_back(r);
            at += 6 + (size_t)r.length;
        }
        at++;  // the list end
        p.length = at - start;
        out.push_back(p);
    }
    return out;
}
// Flattens the packets into one list in sending order, for tests that care which ship comes first
// but not where packets split.
std::vector<Record> records_of(const Bytes &b)
{
    std::vector<Record> out;
    for (const Packet &p : packets_of(b)) {
        out.insert(out.end(), p.records.begin(), p.records.end());
    }
    return out;
}

// Base fixture for all the tests here. A test places ships with ship_at(), fills the player table
// with serve(), ties an entry to its ship with fly(), then drives server_step() and reads what the
// transport caught. serve() must come before fly(), because it wipes the entries that fly() fills
// in.
class ObjectUpdates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before anything below touches the network globals, so that TearDown() has the
        // earlier state to go back to.
        saved_.reset(new testutil::SavedNetState());
        for (int i = 0; i < MAX_PLAYERS; i++) {
            saved_pilots_[i] = Players[i];
        }
        saved_player_obj_ = player_obj;
        saved_player_ship_ = Player_ship;
        saved_player_ai_ = Player_ai;
        saved_player_ = Player;
        // The clock is a member lent out by address. TearDown() takes it back before the fixture
        // is destroyed, or the network code would keep a dangling pointer.
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        testworld::write_fixture_tables(world_);
        // A fatal failure here leaves SetUp() and skips the test body, but TearDown() still runs.
        // The saves above therefore have to be complete by this point.
        ASSERT_TRUE(world_.start());
        world_.level_start();
        // Every test starts at 10000 ms on the ticker, which is why the expected send times below
        // are counted from there.
        timestamp_set_ticker(10000);
        mission_time = 0;
    }
    void TearDown() override
    {
        transport_.reset();
        net_clock_set(nullptr);
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i] = saved_pilots_[i];
        }
        player_obj = saved_player_obj_;
        Player_ship = saved_player_ship_;
        Player_ai = saved_player_ai_;
        Player = saved_player_;
        saved_.reset();
        // These tunables are plain globals that tests change: the console test leaves the rate at
        // 4 and the error factor at 0.5. They go back to fixed values here, so a new tunable needs
        // a line of its own.
        oo_update_rate = 1;
        oo_error_factor = 0.8f;
        oo_player_byte_budget = 0;
        multi_oo_reset_timers();
        multi_oo_reset_sequence();
    }

    // This machine the server (entry 0, at its own level) of clients in
    // entries 1..clients at level, in a mission.
    void serve(int clients, int level, int server_level = 3)
    {
        game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
        net_player &self = net_players[0];
        self = net_player();
        self.flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        self.player_id = 100;
        self.pilot = &Players[0];
        self.addr = test_address(1);
        self.local_options.obj_update_level = server_level;
        local_net_player = &self;
        Player = &Players[0];
        netgame.server = &self;
        // Clears the entries past the new client count too. Tests call serve() again with fewer
        // clients, as in the budget test where 11 are followed by 4, and leftovers would still
        // count as participants.
        for (int i = 1; i < MAX_NET_PLAYERS; i++) {
            net_players[i] = net_player();
        }
        for (int i = 1; i <= clients; i++) {
            net_player &np = net_players[i];
            np = net_player();
            np.flags = NPF_CONNECTED;
            np.player_id = (short)(100 + i);
            np.pilot = &Players[i];
            // No ship until fly() gives one.
            Players[i].objnum = -1;
            // Entry 1 gets test_address(11), the same address be_client() uses, so a test can
            // switch sides and still match datagrams by address.
            np.addr = test_address(10 + i);
            np.reliable_socket = 10 + i;
            np.local_options.obj_update_level = level;
        }
        // Callers turn the ticker back to 10000 after a round that ran later, up to 15100 in the
        // interval test. Without the reset the deadlines of the old round would still lie ahead
        // and nothing would be due at the start.
        multi_oo_reset_timers();
        multi_oo_reset_sequence();
    }
    // Entry i flies the ship of objnum, its view that ship's.
    void fly(int i, int objnum)
    {
        Players[i].objnum = objnum;
        // The object number is kept in both tables, the pilot's and the network player's, and the
        // two must agree.
        net_players[i].objnum = objnum;
        obj_array[objnum].flags |= OBJ_FLAG_PLAYER_SHIP;
        // The view is set by hand because in these tests no client record arrives to supply it.
        // Distances and directions to other ships are measured from it, so a ship moved after
        // fly() leaves the view behind.
        net_players[i].oo_player_pos = obj_array[objnum].pos;
        net_players[i].oo_player_orient = obj_array[objnum].orient;
    }
    // One network step of the server at the ticker.
    void server_step(int ticker)
    {
        timestamp_set_ticker(ticker);
        multi_oo_frame();
        multi_oo_send_all();
        // Updates are gathered in a send buffer. Until it is flushed the transport has seen
        // nothing.
        multi_flush_send_buffers();
    }
    // Returns everything unreliable sent to the entry since the transport was last cleared, not
    // just the latest step. The entry is matched by its present address, so it must still hold the
    // one it had at sending.
    std::vector<Bytes> datagrams_to(int entry)
    {
        multi_flush_send_buffers();
        std::vector<Bytes> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (!s.reliable && tsnet_addr_equal(&s.to, &net_players[entry].addr)) {
                out.push_back(s.bytes);
            }
        }
        return out;
    }
    // The signatures in what left for the entry since the last clear.
    std::vector<int> sigs_to(int entry)
    {
        std::vector<int> out;
        for (const Bytes &d : datagrams_to(entry)) {
            for (const Record &r : records_of(d)) {
                out.push_back(r.sig);
            }
        }
        return out;
    }
    int ship_at(const vec3d &pos, const char *name = nullptr)
    {
        const int objnum = world_.create_ship("Test Fighter", pos, nullptr, 0, name);
        EXPECT_GE(objnum, 0);
        // The signature a netgame hands out.
        if (objnum >= 0) {
            // Adding 0x100 keeps the number unique per object and never zero. Zero has a meaning
            // of its own in the client's record, where it stands for no target.
            obj_array[objnum].net_signature = (ushort)(0x100 + objnum);
        }
        return objnum;
    }

    testworld::TestWorld world_;
    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    // Whole copies of the pilots, since serve() and fly() write into the shared array.
    player saved_pilots_[MAX_PLAYERS];
    object *saved_player_obj_ = nullptr;
    ship *saved_player_ship_ = nullptr;
    ai_info *saved_player_ai_ = nullptr;
    player *saved_player_ = nullptr;
};

// Calls the interval function directly with the viewer at the origin looking along +z. The cases
// sit on both sides of the limits: 199 is near and 200 middle, 599 is middle and 600 far. Being
// the target overrides the geometry, so a ship 5000 behind still gets 100 ms at level 0.
TEST_F(ObjectUpdates, IntervalsFollowTheLevelAndWhereTheShipIs)
{
    const matrix ident = vmd_identity_matrix;
    const vec3d at = {0.0f, 0.0f, 0.0f};
    struct Case {
        const char *what;
        vec3d ship;
        int target;
        // Milliseconds, indexed by update level 0 to 3.
        int ms[4];
    } cases[] = {
        {"own target, behind and far", {0, 0, -5000}, 1, {100, 100, 66, 66}},
        {"in front, near", {0, 0, 199}, 0, {150, 100, 66, 66}},
        {"in front, middle", {0, 0, 200}, 0, {250, 180, 120, 66}},
        {"in front, far", {0, 0, 600}, 0, {750, 350, 150, 66}},
        {"beside counts as behind", {100, 0, 5}, 0, {300, 200, 100, 66}},
        {"behind, middle", {0, 0, -599}, 0, {800, 600, 300, 66}},
        {"behind, far", {0, 0, -600}, 0, {2500, 1500, 400, 66}},
    };
    for (const Case &c : cases) {
        for (int level = 0; level < 4; level++) {
            EXPECT_EQ(multi_oo_interval(level, &at, &ident, &c.ship, c.target), c.ms[level])
                << c.what << " at level " << level;
        }
    }
}

// Measures the same table through the whole sending path. The ticker moves 1 ms at a time, so the
// gap between two sightings is the interval exactly.
TEST_F(ObjectUpdates, EachLevelHearsOfEachShipAtItsInterval)
{
    const int me = ship_at({0, 0, 0}, "Alpha 1");
    // Maps each object number to its row in expected: near, middle and far ahead, then the same
    // behind.
    const std::map<int, int> ships = {{ship_at({0, 0, 100}), 0},  {ship_at({0, 0, 400}), 1},
                                      {ship_at({0, 0, 1000}), 2}, {ship_at({0, 0, -100}), 3},
                                      {ship_at({0, 0, -400}), 4}, {ship_at({0, 0, -1000}), 5}};
    const int expected[6][4] = {{150, 100, 66, 66},   {250, 180, 120, 66},  {750, 350, 150, 66},
                                {300, 200, 100, 66}, {800, 600, 300, 66}, {2500, 1500, 400, 66}};
    for (int level = 0; level < 4; level++) {
        SCOPED_TRACE(level);
        serve(1, level);
        fly(1, me);
        std::map<int, std::vector<int>> times;
        // The longest interval is 2500 ms, so a run of 5100 ms shows even that ship again at 12500
        // and once more at 15000.
        for (int t = 10000; t <= 15100; t++) {
            // Cleared on each tick, so that whatever is found belongs to time t alone.
            transport_->clear();
            server_step(t);
            for (int sig : sigs_to(1)) {
                times[sig].push_back(t);
            }
        }
        for (const auto &s : ships) {
            const std::vector<int> &seen = times[obj_array[s.first].net_signature];
            ASSERT_GE(seen.size(), 2u);
            EXPECT_EQ(seen[0], 10000) << "every ship is due at once";
            EXPECT_EQ(seen[1] - seen[0], expected[s.second][level]) << "ship case " << s.second;
        }
        EXPECT_TRUE(times[obj_array[me].net_signature].empty()) << "never its own ship";
    }
}

TEST_F(ObjectUpdates, StillShipsTravelWithoutPositionAndTheTargetLeads)
{
    const int me = ship_at({0, 0, 0}, "Alpha 1");
    const int near = ship_at({0, 0, 50});
    const int target = ship_at({0, 0, -3000});
    serve(1, 0);
    fly(1, me);
    // Set by hand here. In play it follows from the target in the client's record, as the own-ship
    // test shows.
    net_players[1].oo_target_objnum = target;
    server_step(10000);
    std::vector<Bytes> d = datagrams_to(1);
    ASSERT_EQ(d.size(), 1u);
    std::vector<Record> r = records_of(d[0]);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].sig, obj_array[target].net_signature) << "the player's own target first";
    // Position is 0x01, orientation 0x02 and hull 0x04. The first record about a ship has to carry
    // position and orientation, as the client has nothing yet to keep.
    EXPECT_EQ(r[0].flags & 0x17, 0x17);
    EXPECT_EQ(r[1].sig, obj_array[near].net_signature);
    EXPECT_EQ(r[1].flags & 0x03, 0x03);

    // Nothing moved: the next records carry no position or orientation,
    // the target still its hull; the target comes every 100 ms at level 0.
    int target_records = 0;
    for (int t = 10001; t <= 11000; t++) {
        transport_->clear();
        server_step(t);
        for (const Bytes &p : datagrams_to(1)) {
            const std::vector<Record> rs = records_of(p);
            ASSERT_FALSE(rs.empty());
            // Looking only at the first record is enough because the target leads whatever packet
            // it travels in.
            if (rs[0].sig == obj_array[target].net_signature) {
                target_records++;
                EXPECT_EQ(rs[0].flags & 0x07, 0x04) << t;
            }
            for (const Record &x : rs) {
                EXPECT_EQ(x.flags & 0x03, 0) << "a still ship at " << t;
            }
        }
    }
    // The first record went out at 10000, so the loop sees those at 10100, 10200 and so on up to
    // 11000, which makes ten.
    EXPECT_EQ(target_records, 10);

    // Once it moves, the position travels again, the orientation not.
    obj_array[near].pos.x += 5.0f;
    transport_->clear();
    // The near ship is on a 150 ms interval. Its last record in the loop fell at 10900 and the
    // next is due at 11050, so by 11200 it has to be in the packet.
    server_step(11200);
    // at() throws when nothing was sent, which fails the test instead of reading past an empty
    // list.
    r = records_of(datagrams_to(1).at(0));
    bool found = false;
    for (const Record &x : r) {
        if (x.sig == obj_array[near].net_signature) {
            found = true;
            EXPECT_EQ(x.flags & 0x03, 0x01);
        }
    }
    EXPECT_TRUE(found);
}

// The total depends on the server's own level and is divided, rounding down, by the participants
// other than the server. Level 0 has 1800 bytes, so 11 clients get 163 each; level 1 has 3400,
// giving 309.
TEST_F(ObjectUpdates, TheBudgetIsSharedByTheOtherParticipants)
{
    struct Case {
        int clients;
        bool standalone;
        int server_level;
        int budget;
    } cases[] = {
        {1, false, 0, 1800}, {4, false, 0, 450}, {11, false, 0, 163}, {11, true, 0, 163},
        {11, false, 1, 309}, {4, false, 2, 11000 / 4}, {2, false, 3, 250000000},
    };
    // At server level 2 the total is this data rate, so four clients get 11000 / 4 = 2750.
    network_settings.datarate = 11000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clients);
        serve(c.clients, 0, c.server_level);
        // A standalone server has no host of its own, so the flag moves to a client. The share
        // stays at 163, because the server is left out of the count either way.
        if (c.standalone) {
            game_mode |= GM_STANDALONE_SERVER;
            net_players[0].flags &= ~NPF_HOST;
            net_players[1].flags |= NPF_HOST;
        }
        // One step is enough to work out the budget anew.
        server_step(10000);
        EXPECT_EQ(oo_player_byte_budget, c.budget);
    }
}

// Sixty ships 100 m ahead are far more than level 0 or 1 can carry in a period, so the cap and not
// the intervals decides when sending stops.
TEST_F(ObjectUpdates, APlayerGetsNoMoreThanItsCapInAPeriod)
{
    const int me = ship_at({0, 0, 0}, "Alpha 1");
    for (int i = 0; i < 60; i++) {
        ship_at({(float)(i % 10) * 30.0f - 150.0f, (float)(i / 10) * 30.0f, 100.0f});
    }
    struct Case {
        int level;
        int cap;
    } cases[] = {{0, 1800}, {1, 3400}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        serve(1, c.level);
        fly(1, me);
        // Both rounds send to the same address, so the first round's packets would otherwise be
        // added to the second round's bytes.
        transport_->clear();
        // Steps from 10000 to 10980 stay within one period. The step at 11000 further down opens
        // the next.
        for (int t = 10000; t < 10990; t += 10) {
            server_step(t);
        }
        int bytes = 0;
        for (const Bytes &d : datagrams_to(1)) {
            for (const Packet &p : packets_of(d)) {
                EXPECT_LE(p.length, 482u);
                // Each packet is charged 34 bytes on top of its own length, and the server's
                // account in oo_period_bytes has to come to the same sum.
                bytes += (int)p.length + 34;
            }
        }
        EXPECT_GE(bytes, c.cap) << "the cap is reached";
        // A packet begun below the cap may still be finished, so the overshoot stays under one
        // full packet with its charge. At level 0 that means less than 1800 + 482 + 34 = 2316.
        EXPECT_LT(bytes, c.cap + 482 + 34) << "and then nothing more but what was begun";
        EXPECT_EQ(net_players[1].oo_period_bytes, bytes);
        // The next period starts again.
        transport_->clear();
        server_step(11000);
        EXPECT_FALSE(datagrams_to(1).empty());
    }
}

// All 120 ships are due on the first step. Their six-byte headers alone come to 720 bytes, so they
// cannot fit in one packet of 482.
TEST_F(ObjectUpdates, ManyShipsSplitIntoPacketsOfAtMost482Bytes)
{
    const int me = ship_at({0, 0, 0}, "Alpha 1");
    std::vector<int> ships;
    for (int i = 0; i < 120; i++) {
        ships.push_back(ship_at({(float)(i % 12) * 25.0f, (float)(i / 12) * 25.0f, 300.0f}));
    }
    serve(1, 3);
    fly(1, me);
    server_step(10000);
    const std::vector<Bytes> d = datagrams_to(1);
    int records = 0;
    int packets = 0;
    for (const Bytes &datagram : d) {
        for (const Packet &p : packets_of(datagram)) {
            EXPECT_LE(p.length, 482u);
            records += (int)p.records.size();
            packets++;
        }
    }
    EXPECT_GT(packets, 5);
    EXPECT_EQ(records, 120) << "level 3 gets every ship whatever the bytes";
}

TEST_F(ObjectUpdates, TheConsoleRefusesAnUpdateRateBelowOne)
{
    console_text_clear();
    console_run_line("oog 4");
    EXPECT_EQ(oo_update_rate, 4);
    // Zero and negative rates leave the old value standing; they are not raised to 1.
    console_run_line("oog 0");
    EXPECT_EQ(oo_update_rate, 4);
    console_run_line("oog -3");
    EXPECT_EQ(oo_update_rate, 4);
    console_run_line("oo_error 0.5");
    EXPECT_FLOAT_EQ(oo_error_factor, 0.5f);
    const int shown = oo_splines_shown;
    console_run_line("bez");
    EXPECT_NE(oo_splines_shown, shown);
    // The command is a toggle, so running it twice ends with the flag as the test found it.
    console_run_line("bez");
    EXPECT_EQ(oo_splines_shown, shown);
}

// ---------------------------------------------------------------------------
// The client's record on the server.

class OwnShipUpdates : public ObjectUpdates {
protected:
    // This machine the client in entry 1 flying mine; the server is entry 0.
    void be_client(int mine)
    {
        game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
        net_players[0] = net_player();
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        net_players[0].player_id = 100;
        net_players[0].addr = test_address(1);
        net_players[0].pilot = &Players[0];
        net_players[1] = net_player();
        net_players[1].flags = NPF_CONNECTED;
        net_players[1].player_id = 101;
        net_players[1].addr = test_address(11);
        net_players[1].pilot = &Players[1];
        local_net_player = &net_players[1];
        netgame.server = &net_players[0];
        netgame.server_addr = test_address(1);
        Player = &Players[1];
        Players[1].objnum = mine;
        Players[1].lock_on_centre = 0;
        Players[1].lock_subsys = nullptr;
        // Sets player_obj, Player_ship and Player_ai from the ship. Tests write through these
        // pointers right after be_client().
        world_.set_player_pointers(mine);
        multi_oo_reset_timers();
        multi_oo_reset_sequence();
    }
    // The same entries seen from the server.
    void be_server()
    {
        // Unlike be_client(), this keeps the entries and resets no timer or sequence, so what the
        // client side left in them is still there after the switch.
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        local_net_player = &net_players[0];
        netgame.server = &net_players[0];
        Player = &Players[0];
        // The server in these tests flies no ship of its own.
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    // Feeds the bytes into the receive walk with entry 1's address as the sender, which is how
    // they come to count as that client's.
    void from_client(const Bytes &b)
    {
        const net_addr addr = net_players[1].addr;
        multi_process_packet_buffer(b.data(), (int)b.size(), &addr, 0);
    }
};

TEST_F(OwnShipUpdates, TheClientsRecordAndInfoBlockReachTheServer)
{
    const int mine = ship_at({10, 20, 30}, "Alpha 1");
    const int enemy = ship_at({0, 0, 500}, "Beta 1");
    be_client(mine);
    ship *shipp = world_.ship_of(mine);
    Player_ai->target_obj = enemy;
    Player_ai->target_subsys = ship_get_subsys_by_index(world_.ship_of(enemy), 1);
    Player_ai->target_locked = 1;
    // An event waiting to be sent, unlike the trigger and lock bits, which are read from the
    // ship's state when the record is built.
    local_net_player->oo_client_info_pending = OOC_FIRE_SECONDARY;
    shipp->flags |= SHIP_TRIGGER_DOWN;
    obj_array[mine].phys_info.vel = {0, 0, 40};

    // Armed at once, then every 85 ms.
    std::vector<int> sends;
    for (int t = 10000; t < 10200; t++) {
        timestamp_set_ticker(t);
        multi_oo_frame();
        if (multi_oo_client_send_due()) {
            sends.push_back(t);
        }
    }
    // Asking is what arms the next interval: after 10000 come 10085 and 10170, although nothing
    // has been sent yet.
    EXPECT_EQ(sends, (std::vector<int>{10000, 10085, 10170}));

    // The ticker stands at 10199 and the next turn is at 10255, yet the record goes out. The send
    // itself does not look at the timer, so callers have to ask multi_oo_client_send_due() first.
    multi_oo_send_own_ship();
    std::vector<Bytes> d = datagrams_to(0);
    ASSERT_EQ(d.size(), 1u);
    const Bytes record = d[0];
    EXPECT_EQ(record[0], 0xE6);
    EXPECT_EQ(record[1], 0xFF);
    EXPECT_EQ(record[3], 0) << "the first sequence number";
    EXPECT_EQ(record[4], OOC_FIRE_SECONDARY | OOC_TARGET_LOCKED | OOC_TRIGGER_DOWN);
    EXPECT_EQ(record[5] | (record[6] << 8), obj_array[enemy].net_signature);
    EXPECT_EQ(record[7], 1) << "the targeted subsystem";
    EXPECT_EQ(record[8], 255) << "no lock subsystem";
    EXPECT_EQ(record.back(), 0x00);
    // The client form has no signature, since the sender's ship is known: type, marker, length and
    // sequence number, then the data, then the closing zero. The length at byte 2 covers the data
    // only.
    EXPECT_EQ((int)record.size(), 2 + 2 + record[2] + 1);
    // Cleared once sent, or the same secondary shot would go out again with the next record.
    EXPECT_EQ(local_net_player->oo_client_info_pending, 0);
    EXPECT_EQ(shipp->np_updates[1].seq, 1);

    // The server, where the ship stands elsewhere, takes it all. (In this
    // process both machines share the ship's record: the client's count of
    // the slot is not the server's.)
    be_server();
    shipp->np_updates[1].seq = 0;
    Players[1].objnum = mine;
    ai_info *aip = world_.ai_of(mine);
    aip->target_obj = -1;
    aip->target_locked = 0;
    shipp->flags &= ~SHIP_TRIGGER_DOWN;
    obj_array[mine].pos = {500, 0, 0};
    obj_array[mine].phys_info.vel = {0, 0, 0};
    from_client(record);
    EXPECT_NEAR(obj_array[mine].pos.x, 10.0f, 0.02f) << "more than 100 m off: taken at once";
    EXPECT_NEAR(obj_array[mine].pos.z, 30.0f, 0.02f);
    EXPECT_NEAR(obj_array[mine].phys_info.vel.z, 40.0f, 2.0f);
    // The event bit becomes a count in the controls, which the server's network frame later spends
    // by firing.
    EXPECT_EQ(Players[1].controls.fire_secondary_count, 1);
    EXPECT_EQ(aip->target_obj, enemy);
    EXPECT_EQ(aip->target_subsys, ship_get_subsys_by_index(world_.ship_of(enemy), 1));
    EXPECT_EQ(aip->target_locked, 1);
    EXPECT_TRUE(shipp->flags & SHIP_TRIGGER_DOWN);
    EXPECT_EQ(net_players[1].oo_target_objnum, enemy);
    EXPECT_NEAR(net_players[1].oo_player_pos.x, 10.0f, 0.02f) << "the view the server chooses ships from";

    // A record with no target leaves the server's idea of the target, and
    // an old sequence number is dropped whole.
    Bytes untargeted = record;
    // Number 0 was used by the first record, so this one needs 1 to be accepted.
    untargeted[3] = 1;
    untargeted[5] = untargeted[6] = 0;
    from_client(untargeted);
    EXPECT_EQ(net_players[1].oo_target_objnum, enemy);
    EXPECT_EQ(aip->target_obj, enemy);
    // Moved far away on purpose: if the old record were taken, the 100 m rule would put the ship
    // back at 10 at once and the test would see it.
    obj_array[mine].pos = {-700, 0, 0};
    from_client(record);
    EXPECT_FLOAT_EQ(obj_array[mine].pos.x, -700.0f) << "sequence 0 after 1 is stale";
}

TEST_F(OwnShipUpdates, TheNetworkFrameCarriesTheUpdatesBothWays)
{
    const int mine = ship_at({0, 0, 0}, "Alpha 1");
    const int other = ship_at({0, 0, 300}, "Beta 1");
    serve(1, 2);
    fly(1, mine);
    netgame.state = NETGAME_STATE_IN_MISSION;
    net_players[0].flags |= NPF_NETWORKING;
    net_players[1].last_heard_ms = clock_.milliseconds();
    timestamp_set_ticker(10000);
    multi_clear_state_timers();
    multi_oo_reset_sequence();
    transport_->clear();
    multi_frame();
    // The network frame's other packets share the datagram: the update is
    // found by its type and first record.
    const ushort sig = obj_array[other].net_signature;
    const Bytes update = {0xE6, 0xFF, (ubyte)sig, (ubyte)(sig >> 8)};
    int found = 0;
    for (const Bytes &d : datagrams_to(1)) {
        // Adds one for each datagram that holds the pattern, however often it occurs in it. The
        // pattern includes the signature, so it matches only where the other ship's record comes
        // first in its packet.
        found += std::search(d.begin(), d.end(), update.begin(), update.end()) != d.end() ? 1 : 0;
    }
    EXPECT_EQ(found, 1);

    // The client's frame sends its own ship to the server.
    be_client(mine);
    netgame.state = NETGAME_STATE_IN_MISSION;
    // be_client() has just rebuilt both entries, so the networking flag and the time last heard
    // have to be set again.
    net_players[1].flags |= NPF_NETWORKING;
    net_players[0].last_heard_ms = clock_.milliseconds();
    multi_clear_state_timers();
    transport_->clear();
    multi_frame();
    std::vector<Bytes> own;
    for (const Bytes &d : datagrams_to(0)) {
        if (d.size() > 9 && d[0] == 0xE6 && d[1] == 0xFF) {
            own.push_back(d);
        }
    }
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ((int)own[0].size(), 2 + 2 + own[0][2] + 1) << "one client-form record";
}

TEST_F(OwnShipUpdates, TheServerFiresTheClientsSecondaryFromTheNetworkFrame)
{
    const int mine = ship_at({0, 0, 0}, "Alpha 1");
    serve(1, 2);
    fly(1, mine);
    const int before = world_.ship_of(mine)->weapons.secondary_bank_ammo[0];
    Players[1].controls = flight_controls();
    Players[1].controls.fire_secondary_count = 1;
    flFrametime = 1.0f / 30.0f;
    server_step(10000);
    EXPECT_EQ(world_.ship_of(mine)->weapons.secondary_bank_ammo[0], before - 1);
    // Not for a player who is out.
    net_players[1].flags |= NPF_DEAD_NO_RESPAWN;
    // Ten seconds on, the ammunition still stands one below the start.
    server_step(20000);
    EXPECT_EQ(world_.ship_of(mine)->weapons.secondary_bank_ammo[0], before - 1);
}

// ---------------------------------------------------------------------------
// Receiving on a client.

class ReceivedUpdates : public OwnShipUpdates {
protected:
    void SetUp() override
    {
        OwnShipUpdates::SetUp();
        mine_ = ship_at({0, 0, 0}, "Alpha 1");
        // The ship the records are about. It belongs to nobody on this machine, so its motion
        // comes from the server.
        remote_ = ship_at({300, 0, 0}, "Beta 1");
        be_client(mine_);
        // Keeps afterburner state out of the physics info that record() copies for packing.
        obj_array[remote_].phys_info.flags &= ~PF_AFTERBURNER_ON;
    }
    // A server record about the remote ship: position, zero velocity.
    Bytes record(int seq, const vec3d &pos, int flags = OO_POS_NEW)
    {
        Bytes b = {0xE6, 0xFF};
        const ushort sig = obj_array[remote_].net_signature;
        b.push_back((ubyte)sig);
        b.push_back((ubyte)(sig >> 8));
        b.push_back((ubyte)flags);
        ubyte data[64];
        int n = 0;
        vec3d p = pos;
        // Packs from a copy, so the ship's real velocity stays as it was until the record arrives.
        physics_info pi = obj_array[remote_].phys_info;
        pi.vel = velocity_;
        // The data follows a fixed order: position, velocity, thrust, support block. The flags
        // must tell the same story; with OO_POS_NEW alone the reader expects no orientation, hull
        // or subsystems.
        n += oo_pack_position(1, data, &p);
        n += oo_pack_velocity(1, data + n, &obj_array[remote_].orient, &pi);
        data[n++] = 0;  // thrust
        data[n++] = 0;  // no support block
        // The length precedes the data on the wire, so the data is packed first and its size taken
        // afterwards.
        b.push_back((ubyte)n);
        // The number is one byte and wraps from 255 to 0.
        b.push_back((ubyte)seq);
        b.insert(b.end(), data, data + n);
        b.push_back(0);
        return b;
    }
    void from_server(const Bytes &b)
    {
        const net_addr addr = test_address(1);
        multi_process_packet_buffer(b.data(), (int)b.size(), &addr, 0);
    }
    vec3d pos() const { return obj_array[remote_].pos; }

    int mine_ = -1;
    int remote_ = -1;
    vec3d velocity_ = {0, 0, 0};
};

// A higher number than the last is taken, as in 5 to 6 or 6 to 250. A lower one counts as a wrap
// only when the drop is large: 200 to 5 and 250 to 5 are taken, drops of 50 and 100 are refused as
// stale.
TEST_F(ReceivedUpdates, TheSequenceWindowAcceptsAcrossTheWrap)
{
    struct Step {
        int seq;
        bool taken;
    } steps[] = {{200, true}, {150, false}, {100, false}, {5, true}, {6, true}, {250, true}, {200, false}, {5, true}};
    float x = 1000.0f;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.seq);
        // Every step asks for a place over 100 m from the ship, so a record that is taken shows in
        // the position at once instead of waiting for smoothing.
        x += 1000.0f;
        const float before = pos().x;
        from_server(record(s.seq, {x, 0, 0}));
        if (s.taken) {
            EXPECT_NEAR(pos().x, x, 0.02f);
        } else {
            EXPECT_FLOAT_EQ(pos().x, before);
        }
    }
}

// At 99 m the record is only stored for smoothing and the ship stays at 0. From there 250 m is
// past the limit, so the ship is put there directly.
TEST_F(ReceivedUpdates, APositionWithin100MetresIsSmoothedNotJumped)
{
    obj_array[remote_].pos = {0, 0, 0};
    from_server(record(1, {0, 0, 99}));
    EXPECT_FLOAT_EQ(pos().z, 0.0f);
    from_server(record(2, {0, 0, 250}));
    EXPECT_NEAR(pos().z, 250.0f, 0.02f);
}

TEST_F(ReceivedUpdates, SplinesBlendTheTwoCoursesAndPhysicsTakesOverWhenLate)
{
    obj_array[remote_].pos = {0, 0, 0};
    obj_array[remote_].phys_info.rotvel = {0, 0, 0};
    obj_array[remote_].phys_info.desired_rotvel = {0, 0, 0};
    // Five arrivals 0.1 s apart: the average is 0.4 / 5.
    const vec3d course[5] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}, {0, 0, 40}};
    for (int i = 0; i < 5; i++) {
        mission_time = fl2f(0.1f * (float)i);
        if (i == 4) {
            // Must be set before the last record arrives, because course A ends where the ship
            // stands at that moment. It is about 9 m from the record, so no jump interferes.
            obj_array[remote_].pos = {0, 8, 36};  // where smoothing had it
        }
        from_server(record(i + 1, course[i]));
    }
    const oo_interp_state *in = multi_oo_interp_state(obj_array[remote_].instance);
    ASSERT_EQ(in->arrival_count, 5);
    // The first arrival has no interval before it but is still counted, hence 0.4 / 5 and not 0.4
    // / 4.
    EXPECT_NEAR(in->average_interval, 0.08f, 1e-5f);

    // Halfway through the interval: u = 0.75, the quadratic weights 1/16,
    // 6/16 and 9/16; A runs from (0,0,30) through and to (0,8,36), B from
    // (0,0,30) through and to (0,0,40); the blend is their mean.
    multi_oo_interp_frame(&obj_array[remote_], 0.04f);
    EXPECT_NEAR(pos().x, 0.0f, 1e-3f);
    // The middle control point coincides with the end here, so the end weighs 6/16 + 9/16 = 15/16.
    // Course A gives y = 7.5 and B gives 0, so the mean is 3.75.
    EXPECT_NEAR(pos().y, 0.5f * 8.0f * 15.0f / 16.0f, 1e-3f);
    // In z course A gives 30/16 + 36 * 15/16 = 35.625 and B gives 39.375, so the blend stands at
    // 37.5.
    EXPECT_NEAR(pos().z, 0.5f * (30.0f / 16.0f + 36.0f * 15.0f / 16.0f) + 0.5f * (30.0f / 16.0f + 40.0f * 15.0f / 16.0f),
                1e-3f);

    // Past the interval the ship flies on by physics.
    obj_array[remote_].phys_info.vel = {0, 0, 20};
    // Wanted and actual velocity are equal, so physics has nothing to speed up or slow down and
    // the distance is plain speed times time.
    obj_array[remote_].phys_info.desired_vel = {0, 0, 20};
    // 0.04 + 0.05 = 0.09 s since the update, past the average of 0.08.
    multi_oo_interp_frame(&obj_array[remote_], 0.05f);
    // Read after the first late frame, so the next one measures physics alone: 20 m/s for 0.1 s is
    // 2 m.
    const vec3d at = pos();
    multi_oo_interp_frame(&obj_array[remote_], 0.1f);
    EXPECT_NEAR(pos().z - at.z, 2.0f, 0.05f);
    EXPECT_NEAR(pos().y, at.y, 1e-4f);
}

TEST_F(ReceivedUpdates, TheMovePassSmoothsRemoteShipsOnly)
{
    EXPECT_TRUE(multi_oo_interp_wanted(&obj_array[remote_]));
    EXPECT_FALSE(multi_oo_interp_wanted(&obj_array[mine_])) << "the local player's ship flies by physics";
    game_mode = GM_NORMAL;
    EXPECT_FALSE(multi_oo_interp_wanted(&obj_array[remote_]));
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    // On the server only ships flown by players.
    be_server();
    EXPECT_FALSE(multi_oo_interp_wanted(&obj_array[remote_]));
    obj_array[remote_].flags |= OBJ_FLAG_PLAYER_SHIP;
    EXPECT_TRUE(multi_oo_interp_wanted(&obj_array[remote_]));
    // Taken off again, as the second half needs the ship to be an ordinary remote one.
    obj_array[remote_].flags &= ~OBJ_FLAG_PLAYER_SHIP;

    // Back on the client, the remote ship does not move until smoothing
    // has its data, while the player's own ship flies by its throttle.
    be_client(mine_);
    world_.hold_throttle(mine_, 1.0f);
    world_.hold_throttle(remote_, 1.0f);
    const vec3d remote_before = pos();
    world_.step(30);
    EXPECT_FLOAT_EQ(pos().z, remote_before.z);
    EXPECT_GT(obj_array[mine_].pos.z, 1.0f);
    // The thirty steps make one second. The time since the last update runs on even though no
    // record ever came.
    EXPECT_NEAR(multi_oo_interp_state(obj_array[remote_].instance)->since_update, 1.0f, 1e-3f);
}

// All ten sent values must be read even though the ship has two subsystems. If the reader stopped
// after two, the next byte, 51, would be taken for the AI mode instead of 3.
TEST_F(ReceivedUpdates, ASubsystemCountPastTheShipsListSetsOnlyTheShipsOwn)
{
    ship *shipp = world_.ship_of(remote_);
    ASSERT_EQ(Ship_classes[shipp->ship_class].subsystem_count, 2);
    const ushort sig = obj_array[remote_].net_signature;
    Bytes b = {0xE6, 0xFF, (ubyte)sig, (ubyte)(sig >> 8), OO_SUBSYSTEMS_AI_NEW};
    Bytes data = {0, 10};  // thrust, then ten subsystems
    for (int i = 0; i < 10; i++) {
        // 51 / 255 = 0.2 of full strength.
        data.push_back(51);  // a fifth
    }
    data.insert(data.end(), {3, 7, 0, 0, 0, 255, 0});  // mode, submode, no target, full energy, no support
    b.push_back((ubyte)data.size());
    b.push_back(1);
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(0);
    // Emptied first, so that the 255 in the record is seen to fill it.
    shipp->weapon_energy = 0.0f;
    from_server(b);
    int n = 0;
    // The list is a ring whose head lies in the ship itself, so the walk ends on coming back to
    // the head.
    for (ship_subsys *ss = shipp->subsys_list.next; ss != &shipp->subsys_list; ss = ss->next, n++) {
        EXPECT_NEAR(ss->current_hits, ss->max_hits * 0.2f, 1e-3f);
    }
    EXPECT_EQ(n, 2);
    EXPECT_EQ(world_.ai_of(remote_)->mode, 3);
    EXPECT_EQ(world_.ai_of(remote_)->submode, 7);
    EXPECT_EQ(world_.ai_of(remote_)->target_obj, -1);
    EXPECT_FLOAT_EQ(shipp->weapon_energy, Ship_classes[shipp->ship_class].max_weapon_energy);
}

TEST_F(ReceivedUpdates, ABadRecordIsSkippedByItsLength)
{
    Bytes good = record(1, {0, 0, 900});
    Bytes unknown = record(1, {0, 0, 1900});
    unknown[2] = 0x34;  // no ship has the signature
    unknown[3] = 0x12;
    // Two entries in one packet: the unknown one is stepped over.
    Bytes both(unknown.begin(), unknown.end() - 1);
    both.insert(both.end(), good.begin() + 1, good.end());
    from_server(both);
    EXPECT_NEAR(pos().z, 900.0f, 0.02f);
    // A length past the packet ends it.
    Bytes cut = record(2, {0, 0, 2900});
    // Byte 5 is the length. The sequence number is new and the position 2000 m away, so the record
    // would show at once if it were taken; only the length keeps it out.
    cut[5] = 200;
    from_server(cut);
    EXPECT_NEAR(pos().z, 900.0f, 0.02f);
}

}  // namespace
