// Respawning in our cooperative mission on the server, played by the
// mission runner through the game's frame: the places ships return to, who
// may come back when a ship dies, the AI-flown player slots queued to
// return, and the end of a respawned ship's invulnerability.

#include "network/multi_respawn.h"
#include "network/multi_respawn_internal.h"

#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "gamesequence/gamesequence.h"
#include "mission/missionparse.h"
#include "network/multi_packet.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/flight_packets.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using missionrunner::MissionRunner;
using testutil::RecordingTransport;

// The server of our cooperative mission with a client (net player 1)
// flying "Alpha 2".
class RespawnMission : public ::testing::Test {
protected:
    void SetUp() override
    {
        netgame.type_flags = NG_TYPE_COOP;
        testutil::add_flight_client(1, 2, 2, 5);
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
        netgame.respawn = 3;
        const int alpha2 = runner.ship_objnum("Alpha 2");
        ASSERT_GE(alpha2, 0);
        multi_bind_player_to_ship(1, &obj_array[alpha2], Ships[obj_array[alpha2].instance].ship_class);
    }

    object *ship_obj(const char *name)
    {
        const int objnum = runner.ship_objnum(name);
        return objnum >= 0 ? &obj_array[objnum] : nullptr;
    }

    // Frames of the mission, each followed by the network frame the game
    // runs after its simulation.
    void fly(int frames)
    {
        for (int i = 0; i < frames; i++) {
            runner.step(1);
            multi_frame();
        }
    }

    int queued() const
    {
        int n = 0;
        for (const ai_respawn_slot &slot : Ai_respawn_queue) {
            n += slot.pobjp != nullptr;
        }
        return n;
    }

    testutil::SavedNetState saved;
    RecordingTransport transport;
    const testutil::NetRole role{testutil::NetRole::SERVER};
    MissionRunner runner;
};

TEST_F(RespawnMission, PointsAreThePlayerShipsAndThePriorityShipIsTheWarden)
{
    // Alpha 1 to 4 are the player slots; the Warden carries the priority.
    ASSERT_EQ(Respawn_point_count, 4);
    EXPECT_EQ(Respawn_point_index, 0);
    for (int i = 0; i < Respawn_point_count; i++) {
        EXPECT_EQ(Respawn_points[i].team, Ships[obj_array[runner.ship_objnum("Alpha 1")].instance].team);
        EXPECT_STREQ(Respawn_points[i].ship_name, "");
    }
    EXPECT_EQ(Respawn_points[0].pos.x, ship_obj("Alpha 1")->pos.x);
    ASSERT_EQ(Respawn_priority_count, 1);
    EXPECT_STREQ(Respawn_priority_ships[0].ship_name, "Warden");

    // Rebuilding starts over.
    Respawn_point_index = 3;
    multi_respawn_build_points();
    EXPECT_EQ(Respawn_point_count, 4);
    EXPECT_EQ(Respawn_point_index, 0);
    EXPECT_EQ(Respawn_priority_count, 1);
}

TEST_F(RespawnMission, ADeadPlayerMayReturnWhileRespawnsAreLeft)
{
    struct Case {
        const char *what;
        uint type_flags;
        int used;
        int limit;
        uint expect;
    };
    const Case cases[] = {
        {"respawns left", NG_TYPE_COOP, 0, 3, NPF_RESPAWNING},
        {"the last one left", NG_TYPE_COOP, 2, 3, NPF_RESPAWNING},
        {"all used", NG_TYPE_COOP, 3, 3, NPF_DEAD_NO_RESPAWN},
        {"none allowed", NG_TYPE_COOP, 0, 0, NPF_DEAD_NO_RESPAWN},
        {"a dogfight has no limit", NG_TYPE_DOGFIGHT, 3, 3, NPF_RESPAWNING},
    };
    object *alpha2 = ship_obj("Alpha 2");
    ASSERT_NE(alpha2, nullptr);
    ASSERT_NE(net_players[1].p_objp, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        netgame.type_flags = c.type_flags;
        netgame.respawn = c.limit;
        net_players[1].p_objp->respawn_count = c.used;
        net_players[1].flags &= ~(NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN);
        multi_respawn_ship_died(alpha2);
        EXPECT_EQ(net_players[1].flags & (NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN), c.expect);
        // A player's ship is never queued for the AI.
        EXPECT_EQ(queued(), 0);
    }
}

TEST_F(RespawnMission, TheClientsShipDyingInTheGameMarksItsPlayer)
{
    runner.kill_ship("Alpha 2");
    runner.step(1);
    EXPECT_TRUE(net_players[1].flags & NPF_RESPAWNING);
    EXPECT_EQ(queued(), 0);
}

TEST_F(RespawnMission, AnAiFlownPlayerSlotIsQueuedToReturn)
{
    // Alpha 3 is a player slot nobody flies; Delta 1 is an AI wingman.
    runner.kill_ship("Alpha 3");
    runner.kill_ship("Delta 1");
    runner.step(1);
    ASSERT_EQ(queued(), 1);
    EXPECT_STREQ(Ai_respawn_queue[0].pobjp->name, "Alpha 3");
    EXPECT_TRUE(timestamp_is_set(Ai_respawn_queue[0].stamp));
    EXPECT_GT(timestamp_until(Ai_respawn_queue[0].stamp), RESPAWN_AI_DELAY_MS - 1000);

    // Out of respawns, or in a dogfight, it stays dead.
    multi_respawn_level_init();
    parse_object *alpha4 = mission_find_arrival_parse_object("Alpha 4");
    ASSERT_NE(alpha4, nullptr);
    alpha4->respawn_count = 3;
    runner.kill_ship("Alpha 4");
    runner.step(1);
    EXPECT_EQ(queued(), 0);
}

TEST_F(RespawnMission, TheQueueHoldsTwelveAndALeavingPlayersShipJoinsIt)
{
    parse_object *alpha3 = mission_find_arrival_parse_object("Alpha 3");
    ASSERT_NE(alpha3, nullptr);
    multi_respawn_player_left(&net_players[1]);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(Ai_respawn_queue[0].pobjp, net_players[1].p_objp);

    // An observer leaving leaves nothing behind.
    net_players[1].flags |= NPF_OBSERVER;
    multi_respawn_player_left(&net_players[1]);
    EXPECT_EQ(queued(), 1);
    net_players[1].flags &= ~NPF_OBSERVER;

    for (int i = 0; i < RESPAWN_AI_QUEUE_SIZE + 3; i++) {
        multi_respawn_ship_died(ship_obj("Alpha 3"));
    }
    EXPECT_EQ(queued(), RESPAWN_AI_QUEUE_SIZE);
    multi_respawn_level_init();
    EXPECT_EQ(queued(), 0);
}

TEST_F(RespawnMission, InvulnerabilityEndsByTimeOrByFiring)
{
    object *alpha2 = ship_obj("Alpha 2");
    ASSERT_NE(alpha2, nullptr);
    net_players[1].pilot = &Players[1];
    Players[1].controls = flight_controls();
    obj_set_flags(alpha2, alpha2->flags | OBJ_FLAG_INVULNERABLE);
    Respawn_invul_stamp[1] = timestamp(RESPAWN_INVUL_MS);
    fly(30 * 4);
    EXPECT_TRUE(alpha2->flags & OBJ_FLAG_INVULNERABLE);
    fly(30 * 2);
    EXPECT_FALSE(alpha2->flags & OBJ_FLAG_INVULNERABLE);

    obj_set_flags(alpha2, alpha2->flags | OBJ_FLAG_INVULNERABLE);
    Respawn_invul_stamp[1] = timestamp(RESPAWN_INVUL_MS);
    fly(2);
    EXPECT_TRUE(alpha2->flags & OBJ_FLAG_INVULNERABLE);
    net_players[1].pilot->controls.fire_primary_count = 1;
    fly(1);
    EXPECT_FALSE(alpha2->flags & OBJ_FLAG_INVULNERABLE);
}

}  // namespace

namespace {

// A client flying "Alpha 1" of our cooperative mission chooses to watch:
// it becomes an observer, tells the server and goes back into the game.
TEST(RespawnClient, TheObserverChoiceSwitchesAndTellsTheServer)
{
    testutil::SavedNetState saved;
    RecordingTransport transport;
    const testutil::NetRole role(testutil::NetRole::CLIENT);
    netgame.type_flags = NG_TYPE_COOP;
    testutil::add_flight_client(1, 1, 9, 5);
    net_players[1].flags |= NPF_SERVER;
    netgame.server_addr = testutil::test_address(9);
    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_multiplayer(true);
    ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
    ASSERT_GE(Player->objnum, 0);
    transport.clear();

    multi_respawn_request_observer();
    multi_flush_send_buffers();
    runner.step(1);
    EXPECT_TRUE(local_net_player->flags & NPF_OBSERVER);
    const std::vector<ubyte> request = {0x07, 2, 1};
    bool sent = false;
    for (const RecordingTransport::Sent &s : transport.sent()) {
        sent |= s.reliable && s.bytes == request;
    }
    EXPECT_TRUE(sent);
    const std::vector<int> events = runner.posted_events();
    EXPECT_NE(std::find(events.begin(), events.end(), (int)GS_EVENT_ENTER_GAME), events.end());
}

}  // namespace
