// The effect, mission-script and status packets on real ships of the test
// world, sent by the server's own senders, caught by the recording
// transport and fed back to a client through the receive walk; the loss
// report and the observer's view on the server; observers set up, switched
// in flight and zoomed to their target.

#include "network/multimsgs.h"
#include "network/multimsgs_effects.h"
#include "network/multi_observer.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "iff_defs/iff_defs.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "observer/observer.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/recording_transport.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// Each test plays both ends in one process. become(true) makes this machine the server, a sender
// queues its packet, sent() flushes and collects the recorded bytes, and deliver() turns the
// machine into a client and runs those bytes through the receive walk. Only the net_players
// entries, the local player and the netgame's server change with the role. Objects, ships and
// Players are the same memory for both ends, so a test resets a value whenever one left by the
// sending half could hide the result.
class EffectPackets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before anything else is touched and released last in TearDown. The assertions
        // further down may end SetUp early, and TearDown still runs then, so the values it puts
        // back must already be stored.
        saved_.reset(new testutil::SavedNetState());
        for (int i = 0; i < 3; i++) {
            saved_pilots_[i] = Players[i];
        }
        saved_obj_ = player_obj;
        saved_ship_ = Player_ship;
        saved_ai_ = Player_ai;
        saved_player_ = Player;
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        testworld::write_fixture_tables(world_);
        ASSERT_TRUE(world_.start());
        world_.level_start();
        ship_ = world_.create_ship("Test Fighter", {0, 0, 0}, nullptr, 0, "Alpha 1");
        other_ = world_.create_ship("Test Enemy", {0, 0, 400}, nullptr, 1, "Beta 1");
        ASSERT_GE(other_, 0);
        // Signatures as a netgame hands them out.
        obj_array[ship_].net_signature = 0x101;
        // The two bytes of 0x102 differ, so a signature read with its bytes swapped would become
        // 0x201, which neither ship has.
        obj_array[other_].net_signature = 0x102;
    }
    void TearDown() override
    {
        transport_.reset();
        // The clock is a member of the fixture, so the global pointer to it must be dropped before
        // the fixture is destroyed.
        net_clock_set(nullptr);
        for (int i = 0; i < 3; i++) {
            Players[i] = saved_pilots_[i];
        }
        player_obj = saved_obj_;
        Player_ship = saved_ship_;
        Player_ai = saved_ai_;
        Player = saved_player_;
        saved_.reset();
    }
    // Entry 0 is this machine: the server of client entry 1, or client
    // entry 1's... as the role says; entry 1 is the other machine.
    void become(bool server)
    {
        for (int i = 0; i < 2; i++) {
            // A fresh entry wipes the flags and loss counters left from the previous role.
            // Whatever a test needs in net_players must therefore be set after become().
            net_players[i] = net_player();
            net_players[i].flags = NPF_CONNECTED;
            net_players[i].player_id = (short)(100 + i);
            net_players[i].pilot = &Players[i];
            net_players[i].reliable_socket = 10 + i;
        }
        game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
        local_net_player = &net_players[0];
        Player = &Players[0];
        if (server) {
            net_players[0].flags |= NPF_SERVER;
            // Addresses belong to the role, not to the entry: the server is 1 and the client is
            // 11. Entry 1 thus has address 11 while this machine is the server and address 1 while
            // it is the client, and receive_from() looks the sender's address up there.
            net_players[0].addr = test_address(1);
            net_players[1].addr = test_address(11);
            netgame.server = &net_players[0];
        } else {
            net_players[1].flags |= NPF_SERVER;
            net_players[0].addr = test_address(11);
            net_players[1].addr = test_address(1);
            netgame.server = &net_players[1];
            netgame.server_addr = test_address(1);
        }
    }
    // Everything the server queued for entry 1, as the buffers it sent.
    std::vector<Bytes> sent()
    {
        // Packets wait in send buffers until they are flushed, and one buffer may carry several of
        // them. The size of the result counts buffers, not packets.
        multi_flush_send_buffers();
        std::vector<Bytes> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            out.push_back(s.bytes);
        }
        // Emptied so that the next call returns only what was sent after this one.
        transport_->clear();
        return out;
    }
    void receive_from(int entry, const Bytes &b, bool reliable)
    {
        const net_addr addr = net_players[entry].addr;
        multi_process_packet_buffer(b.data(), (int)b.size(), &addr, reliable ? 1 : 0);
    }
    // What the server sent, delivered to this machine as a client.
    void deliver(const std::vector<Bytes> &buffers)
    {
        // The machine stays a client afterwards. A test that wants to send as the server again has
        // to call become(true) first.
        become(false);
        for (const Bytes &b : buffers) {
            receive_from(1, b, true);
        }
    }

    testworld::TestWorld world_;
    testutil::FakeNetClock clock_;
    // Held by pointer so that it is created after the clock is set and destroyed before the clock
    // is taken away.
    std::unique_ptr<RecordingTransport> transport_;
    int ship_ = -1;
    int other_ = -1;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    player saved_pilots_[3];
    object *saved_obj_ = nullptr;
    ship *saved_ship_ = nullptr;
    ai_info *saved_ai_ = nullptr;
    player *saved_player_ = nullptr;
};

TEST_F(EffectPackets, ATeamChangeReachesTheClientsShip)
{
    become(true);
    send_ship_iff_change(obj_array[other_].net_signature, 0);
    const std::vector<Bytes> b = sent();
    ASSERT_EQ(b.size(), 1u);
    // One type byte, two bytes of signature and four of team.
    EXPECT_EQ(b[0].size(), 7u);
    deliver(b);
    EXPECT_EQ(world_.ship_of(other_)->team, 0);

    // An unknown IFF (-1) and an unknown signature change nothing.
    become(true);
    send_ship_iff_change(obj_array[other_].net_signature, -1);
    send_ship_iff_change(0x2FF0, 1);
    deliver(sent());
    EXPECT_EQ(world_.ship_of(other_)->team, 0);
    // Nothing is sent from a client.
    become(false);
    send_ship_iff_change(obj_array[other_].net_signature, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(EffectPackets, ANetworkVariableIsCutToItsFieldAndBoundByTheVariablesInUse)
{
    // The variables are replaced and put back by the test itself, and this count shows at the end
    // that the table is as it was.
    const int saved_count = sexp_variable_count();
    sexp_variable saved[3];
    for (int i = 0; i < 3; i++) {
        saved[i] = Sexp_variables[i];
        Sexp_variables[i] = sexp_variable();
        Sexp_variables[i].type = SEXP_VARIABLE_STRING | SEXP_VARIABLE_NETWORK | SEXP_VARIABLE_IN_USE;
        std::snprintf(Sexp_variables[i].name, sizeof(Sexp_variables[i].name), "V%d", i);
        std::strcpy(Sexp_variables[i].text, "old");
    }
    ASSERT_GE(sexp_variable_count(), 3);
    become(true);
    send_mission_variable_set(1, "A value longer than its thirty-one characters");
    // This index and the next lie just past either end of the table.
    send_mission_variable_set(MAX_SEXP_VARIABLES, "far");
    send_mission_variable_set(-1, "negative");
    deliver(sent());
    // The value sent has 45 characters; the first 31 survive, so the cut falls right after the
    // hyphen.
    EXPECT_STREQ(Sexp_variables[1].text, "A value longer than its thirty-");
    EXPECT_EQ(std::strlen(Sexp_variables[1].text), 31u);
    // The neighbours catch a write outside entry 1. An index of -1 turned into 0, for instance,
    // would leave "negative" here.
    EXPECT_STREQ(Sexp_variables[0].text, "old");
    EXPECT_STREQ(Sexp_variables[2].text, "old");
    for (int i = 0; i < 3; i++) {
        Sexp_variables[i] = saved[i];
    }
    EXPECT_EQ(sexp_variable_count(), saved_count);
}

TEST_F(EffectPackets, BankAmmunitionIsCheckedAndClampedByTheSetters)
{
    ship *shipp = world_.ship_of(ship_);
    // With exactly one bank, index 1 in the table below is the first that does not exist.
    ASSERT_EQ(shipp->weapons.num_secondary_banks, 1);
    const int full = shipp->weapons.secondary_bank_ammo[0];
    const int weapon = shipp->weapons.secondary_bank_weapons[0];
    const int me = (int)(shipp - Ships);
    // Kind 1 addresses the secondary banks, and weapon class -1 leaves the bank's weapon alone. A
    // row that wants the full count is either refused as a whole or, for 100000, clamped to
    // capacity.
    struct Case {
        const char *what;
        int shipnum, kind, bank, ammo, weapon_class;
        int want_ammo;
    } cases[] = {
        {"a count", me, 1, 0, 3, -1, 3},
        {"above capacity", me, 1, 0, 100000, -1, full},
        {"ship 400", 400, 1, 0, 1, -1, full},
        {"bank past the ship's", me, 1, 1, 1, -1, full},
        {"kind 2", me, 2, 0, 1, -1, full},
        {"an unknown weapon class", me, 1, 0, 1, MAX_WEAPON_TYPES - 1, full},
        {"with the bank's own class", me, 1, 0, 2, weapon, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both ends share this ship, so the count is refilled for each row. Otherwise a refused
        // row would show the ammunition of the row before it.
        shipp->weapons.secondary_bank_ammo[0] = full;
        become(true);
        send_bank_ammo(c.shipnum, c.kind, c.bank, c.ammo, -1, c.weapon_class);
        const std::vector<Bytes> b = sent();
        // Rows with a bad ship, bank or kind give a packet too: the sender passes the numbers on
        // and the refusal comes after that. The 25 bytes are one type byte and six numbers of four
        // bytes.
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].size(), 25u);
        deliver(b);
        EXPECT_EQ(shipp->weapons.secondary_bank_ammo[0], c.want_ammo);
        // Holds for the unknown class as well: a refused packet must not change the weapon while
        // leaving the count.
        EXPECT_EQ(shipp->weapons.secondary_bank_weapons[0], weapon);
        EXPECT_TRUE(sent().empty()) << "a client's setter sends nothing";
    }
}

TEST_F(EffectPackets, ABoltOfTypeMinusOneIsSentAndCreatesNothing)
{
    become(true);
    const vec3d a = {1, 2, 3};
    const vec3d b = {4, 5, 6};
    send_nebula_bolt(-1, &a, &b);
    const std::vector<Bytes> d = sent();
    ASSERT_EQ(d.size(), 1u);
    // A type byte, one byte for the bolt's type and two vectors of three floats: 1 + 1 + 24. In a
    // single byte, -1 is 0xFF.
    ASSERT_EQ(d[0].size(), 26u);
    EXPECT_EQ(d[0][0], 0xDC);
    EXPECT_EQ(d[0][1], 0xFF);
    // The client reads it whole and goes on with the packet after it.
    become(false);
    Bytes two = d[0];
    // Two copies back to back test the length the client consumes. If it stopped short at the
    // unknown type, the walk would take the rest of the first copy for a new packet.
    two.insert(two.end(), d[0].begin(), d[0].end());
    testutil::ScopedNetLog log;
    receive_from(1, two, false);
    EXPECT_EQ(log.contents().find("Dropped"), std::string::npos) << log.contents();
}

TEST_F(EffectPackets, TheLossIsWorkedOutFromTheReportedBytes)
{
    // The loss is the missing share of the bytes sent: 400 sent and 100 received leave 300
    // missing, which is 75 percent. With nothing sent there is nothing to divide by, and the
    // result is 0 even when 300 bytes are reported.
    struct Case {
        int sent_bytes, received, percent;
    } cases[] = {{1000, 1000, 0}, {1000, 500, 50}, {0, 0, 0}, {0, 300, 0}, {400, 100, 75}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent_bytes);
        // The client's report of what it received.
        become(false);
        local_net_player->loss_bytes_reported = c.received;
        send_loss_report(local_net_player);
        const std::vector<Bytes> d = sent();
        ASSERT_EQ(d.size(), 1u);
        become(true);
        // Set after become(), which has just cleared the entry. The client's report was already
        // turned into bytes, so it survives the switch.
        net_players[1].loss_bytes_sent = c.sent_bytes;
        receive_from(1, d[0], true);
        EXPECT_EQ(net_players[1].loss_percent, c.percent);
        // The sent count starts again from zero for the next report, while the reported figure is
        // kept.
        EXPECT_EQ(net_players[1].loss_bytes_sent, 0);
        EXPECT_EQ(net_players[1].loss_bytes_reported, c.received);
    }
}

TEST_F(EffectPackets, AReservedPacketEndsItsDatagram)
{
    become(false);
    // The packet appended below asks for team 0, so a team of 1 at the end proves that it was not
    // read.
    world_.ship_of(other_)->team = 1;
    Bytes b = {0xBD, 1, 2};
    ubyte iff[7] = {0xEC, (ubyte)obj_array[other_].net_signature, (ubyte)(obj_array[other_].net_signature >> 8), 0, 0,
                    0, 0};
    b.insert(b.end(), iff, iff + 7);
    receive_from(1, b, true);
    EXPECT_EQ(world_.ship_of(other_)->team, 1) << "the packet after it is lost";
}

// ---------------------------------------------------------------------------
// Observers.

TEST_F(EffectPackets, AnObserversViewMovesItsObjectOnTheServerAndAFlyersIsIgnored)
{
    become(true);
    multi_observer_init_player(1, "Watcher", &net_players[1].addr, &Players[1]);
    net_players[1].player_id = 101;
    EXPECT_TRUE(net_players[1].flags & NPF_OBSERVER);
    EXPECT_STREQ(Players[1].callsign, "Watcher");
    // The pilot has no object yet; the mission init below creates one for the entry flagged as an
    // observer.
    EXPECT_EQ(Players[1].objnum, -1);
    multi_observer_mission_init();
    const int obs = Players[1].objnum;
    ASSERT_GE(obs, 0);
    EXPECT_EQ(obj_array[obs].type, OBJ_OBSERVER);
    EXPECT_EQ(obj_array[obs].net_signature, 0);
    EXPECT_FLOAT_EQ(obj_array[obs].pos.x, 1.0f);
    EXPECT_TRUE(obj_array[obs].flags & OBJ_FLAG_PLAYER_SHIP);

    // The observer's machine sends its view and target.
    const net_player server_side = net_players[1];
    become(false);
    local_net_player->flags |= NPF_OBSERVER;
    const int mine = observer_create(nullptr, &vmd_zero_vector);
    ASSERT_GE(mine, 0);
    obj_array[mine].pos = {100, 200, 300};
    player_obj = &obj_array[mine];
    world_.set_player_pointers(ship_);
    // Set again because the position sent must be the observer's at {100, 200, 300}, whatever
    // set_player_pointers() left in this pointer. That call is made for the sake of Player_ai,
    // which carries the target.
    player_obj = &obj_array[mine];
    Player_ai->target_obj = other_;
    send_observer_position();
    const std::vector<Bytes> d = sent();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].size(), 19u);

    become(true);
    net_players[1] = server_side;
    player_obj = nullptr;
    receive_from(1, d[0], false);
    EXPECT_NEAR(obj_array[obs].pos.y, 200.0f, 0.02f);
    // The object number can be compared directly because both ends use the same object array here.
    EXPECT_EQ(net_players[1].oo_target_objnum, other_);
    EXPECT_NEAR(net_players[1].oo_player_pos.z, 300.0f, 0.02f);

    // The same from a player flying a ship changes nothing.
    obj_array[obs].pos = {1, 1, 1};
    // The same bytes arrive again, with only the flag gone. If they were still obeyed, y would go
    // from 1 back to 200.
    net_players[1].flags &= ~NPF_OBSERVER;
    receive_from(1, d[0], false);
    EXPECT_FLOAT_EQ(obj_array[obs].pos.y, 1.0f);
}

TEST_F(EffectPackets, TheNextMissionKeepsObserversButNotTheirPlayerMark)
{
    become(true);
    // The second flag is the one a player gets by switching to an observer in flight. It lasts for
    // that mission only, whereas the first carries over.
    net_players[1].flags |= NPF_OBSERVER | NPF_OBSERVER_PLAYER;
    multi_observer_mission_init();
    EXPECT_TRUE(net_players[1].flags & NPF_OBSERVER);
    EXPECT_FALSE(net_players[1].flags & NPF_OBSERVER_PLAYER);
    EXPECT_EQ(obj_array[Players[1].objnum].type, OBJ_OBSERVER);
}

TEST_F(EffectPackets, APlayerBecomesAnObserverInFlightAndZoomsToItsTarget)
{
    become(false);
    // The switch works on the local pilot's current ship, so the pilot's object number and the
    // player pointers must both name it beforehand.
    Players[0].objnum = ship_;
    world_.set_player_pointers(ship_);
    local_net_player->flags |= NPF_DEAD_NO_RESPAWN;
    Players[0].flags |= PLAYER_FLAG_MATCH_SPEED | PLAYER_FLAG_AUTO_MATCH;
    multi_observer_switch_local();
    EXPECT_EQ(world_.obj(ship_), nullptr) << "the ship is gone";
    ASSERT_NE(player_obj, nullptr);
    EXPECT_EQ(player_obj->type, OBJ_OBSERVER);
    // The player's ship was just deleted. These pointers now lead to the observer's own ship and
    // AI records, so code that reads them does not reach into the freed slot.
    EXPECT_EQ(Player_ship, observer_ship_copy());
    EXPECT_EQ(Player_ai, observer_ai_copy());
    // The mask covers three bits: the two observer flags must be set and the no-respawn flag
    // cleared.
    EXPECT_EQ(local_net_player->flags & (NPF_OBSERVER | NPF_OBSERVER_PLAYER | NPF_DEAD_NO_RESPAWN),
              (uint)(NPF_OBSERVER | NPF_OBSERVER_PLAYER));
    EXPECT_FALSE(Players[0].flags & (PLAYER_FLAG_MATCH_SPEED | PLAYER_FLAG_AUTO_MATCH));

    // No target: nothing.
    Player_ai->target_obj = -1;
    multi_observer_zoom_to_target();
    // 1 is the x at which the observer was created, so the view has not moved.
    EXPECT_FLOAT_EQ(player_obj->pos.x, 1.0f);
    // Three radii in front of the target's centre, facing it.
    Player_ai->target_obj = other_;
    multi_observer_zoom_to_target();
    const object *t = &obj_array[other_];
    // A target of radius 10 would be viewed from 30 units away.
    EXPECT_NEAR(vec3d_dist(&player_obj->pos, &t->pos), 3.0f * t->radius, 1e-3f);
    vec3d to;
    vec3d_sub(&to, &t->pos, &player_obj->pos);
    vec3d_normalize(&to);
    // Both vectors have length 1, so a dot product of 1 means that the view points straight at the
    // target.
    EXPECT_NEAR(vec3d_dot(&to, &player_obj->orient.fvec), 1.0f, 1e-5f);
    // Outside multiplayer it does nothing.
    const vec3d at = player_obj->pos;
    // Moved off the zoomed position first, because a zoom that still worked would pull the view
    // back by these 50 units.
    player_obj->pos.x += 50.0f;
    game_mode = GM_NORMAL;
    multi_observer_zoom_to_target();
    EXPECT_FLOAT_EQ(player_obj->pos.x, at.x + 50.0f);
}

}  // namespace
