// Respawning in our cooperative mission on the server, played by the
// mission runner through the game's frame: the places ships return to, who
// may come back when a ship dies, the AI-flown player slots queued to
// return, and the end of a respawned ship's invulnerability.

#include "network/multi_respawn.h"
#include "network/multi_respawn_internal.h"

#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "globalincs/gamemode.h"
#include "io/key.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "gamesequence/gamesequence.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "model/model.h"
#include "network/multi_endgame.h"
#include "network/multi_packet.h"
#include "network/multi.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "popup/popupdead.h"
#include "ship/ship.h"
#include "support/flight_packets.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/recording_transport.h"
#include "support/sdl_input.h"
#include "support/test_paths.h"
#include "support/test_util.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using testutil::RecordingTransport;

// The server of our cooperative mission with a client (net player 1)
// flying "Alpha 2".
class RespawnMission : public ::testing::Test {
protected:
    void SetUp() override
    {
        netgame.type_flags = game_type();
        testutil::add_flight_client(1, 2, 2, 5);
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
        netgame.respawn = 3;
        const int alpha2 = runner.ship_objnum("Alpha 2");
        ASSERT_GE(alpha2, 0);
        multi_bind_player_to_ship(1, &obj_array[alpha2], Ships[obj_array[alpha2].instance].ship_class);
    }

    virtual uint game_type() const { return NG_TYPE_COOP; }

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

    void TearDown() override
    {
        for (const saved_slot &s : saved_slots_) {
            set_slot(s.team, s.slot, s.was, false);
        }
    }

    // The team's loadout slot as the loadout screens would have left it;
    // the test's end puts the old one back.
    void set_slot(int team, int slot, const loadout_slot &to, bool keep = true)
    {
        if (keep) {
            saved_slots_.push_back({team, slot, *common_team_wing_slot(team, slot)});
        }
        common_set_team_pointers(team);
        Cur_wing_slots[slot] = to;
        common_clear_team_pointers();
    }

    // Packets of the net player's machine, as the game's receive walk takes
    // them.
    void from(int index, const std::vector<ubyte> &bytes)
    {
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &net_players[index].addr, 1);
    }

    // The RESPAWN_NOTICE packets sent since the last call.
    std::vector<testutil::FlightPacket> notices()
    {
        multi_flush_send_buffers();
        std::vector<testutil::FlightPacket> out = testutil::flight_packets_of(transport, 0x07);
        transport.clear();
        return out;
    }

    // Kills the ship and plays on until its wreck has gone.
    void lose(const char *name)
    {
        runner.kill_ship(name);
        ASSERT_GT(runner.run_until([&] { return runner.ship_objnum(name) < 0; }, 30), 0);
        ASSERT_LT(runner.ship_objnum(name), 0) << name << " is still there";
    }

    struct saved_slot {
        int team, slot;
        loadout_slot was;
    };
    std::vector<saved_slot> saved_slots_;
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
    // The host's game takes the mission's three respawns.
    EXPECT_EQ(Mission_info.respawn_count, 3);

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

namespace {

// A loadout slot: the class, then up to three primaries and four
// secondaries with their counts (a class of -1: the slot is empty).
loadout_slot slot_of(const char *ship_class, std::vector<std::pair<const char *, int>> primaries,
                     std::vector<std::pair<const char *, int>> secondaries)
{
    loadout_slot s;
    s.ship_class = ship_class ? ship_class_lookup_by_name(ship_class) : -1;
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        s.weapon_class[b] = -1;
        s.weapon_count[b] = -1;
    }
    for (size_t i = 0; i < primaries.size(); i++) {
        s.weapon_class[i] = weapon_class_lookup_by_name(primaries[i].first);
        s.weapon_count[i] = primaries[i].second;
    }
    for (size_t i = 0; i < secondaries.size(); i++) {
        s.weapon_class[MAX_LOADOUT_PRIMARY_BANKS + i] = weapon_class_lookup_by_name(secondaries[i].first);
        s.weapon_count[MAX_LOADOUT_PRIMARY_BANKS + i] = secondaries[i].second;
    }
    return s;
}

// A sub-code 1 notice as its bytes say.
struct notice {
    int code = -1;
    ushort netsig = 0;
    vec3d pos = {};
    short id = -1;
    int primary = 0, secondary = 0, link = 0, ets = 0;
    char name[64] = {};
};

notice read_notice(const std::vector<ubyte> &bytes)
{
    notice n;
    packet_reader r(bytes.data(), (int)bytes.size());
    r.get_ubyte();
    n.code = r.get_ubyte();
    if (n.code != 1) {
        return n;
    }
    n.netsig = r.get_ushort();
    n.pos = r.get_vector();
    n.id = r.get_short();
    n.primary = r.get_byte();
    n.secondary = r.get_byte();
    n.link = r.get_ubyte();
    n.ets = r.get_ushort();
    r.get_string(n.name, (int)sizeof(n.name));
    return n;
}

std::vector<ubyte> notice_bytes(ushort netsig, vec3d pos, short id, int primary, int secondary, int link, int ets,
                                const std::string &name)
{
    std::vector<ubyte> out(MAX_PACKET_SIZE);
    packet_writer w(out.data(), (int)out.size());
    w.put_header(0x07);
    w.put_ubyte(1);
    w.put_ushort(netsig);
    w.put_vector(pos);
    w.put_short(id);
    w.put_ubyte((ubyte)primary);
    w.put_ubyte((ubyte)secondary);
    w.put_ubyte((ubyte)link);
    w.put_ushort((ushort)ets);
    w.put_string(name.c_str());
    out.resize(w.length());
    return out;
}

bool in_wing(int shipnum)
{
    const int wingnum = Ships[shipnum].wingnum;
    if (wingnum < 0 || wingnum >= MAX_WINGS) {
        return false;
    }
    for (int i = 0; i < Wings[wingnum].present_count; i++) {
        if (Wings[wingnum].ships[i] == shipnum) {
            return true;
        }
    }
    return false;
}

// Whether the point lies in the ship's bounding box grown twice over.
bool in_grown_box(const vec3d &p, const object *objp)
{
    const loaded_model *pm = model_get_polymodel(Ships[objp->instance].model_num);
    vec3d rel;
    vec3d_sub(&rel, &p, &objp->pos);
    vec3d local;
    vec3d_rotate(&local, &rel, &objp->orient);
    return local.x > 2 * pm->box_min.x && local.x < 2 * pm->box_max.x && local.y > 2 * pm->box_min.y &&
           local.y < 2 * pm->box_max.y && local.z > 2 * pm->box_min.z && local.z < 2 * pm->box_max.z;
}

// Whether the point is clear of every ship's grown box but the one placed.
bool clear_of_ships(const vec3d &p, const object *placed)
{
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        if (o->type == OBJ_SHIP && o != placed && in_grown_box(p, o)) {
            return false;
        }
    }
    return true;
}

// Whether the clearing walk's moves take from to to: the same z, and x and y
// apart by whole 200 m steps (x also by the metre a ship at exactly that
// place adds).
bool reached_by_clearing(const vec3d &from, const vec3d &to, float extra_x = 0.0f)
{
    const auto steps = [](float d) { return std::fabs(d / 200.0f - std::round(d / 200.0f)) < 1e-3f; };
    return std::fabs(to.z - from.z) < 1e-3f && steps(to.x - from.x - extra_x) && steps(to.y - from.y);
}

// The client asks from its death popup: its ship comes back in its team's
// loadout slot, in its wing, beside the Warden and clear of it, with the
// banks, links and energy it flew with, invulnerable for five seconds;
// every client hears where.
TEST_F(RespawnMission, TheClientsRequestBringsItBackBesideTheWardenForAWhileInvulnerable)
{
    set_slot(0, 1, slot_of("Kestrel", {{"Red Laser", 1}, {"Rail Gun", 1}}, {{"Hornet Missile", 20}, {"Lance Missile", 6}}));
    net_players[1].pilot = &Players[1];
    lose("Alpha 2");
    ASSERT_TRUE(net_players[1].flags & NPF_RESPAWNING);
    net_players[1].ship_settings.cur_primary_bank = 1;
    net_players[1].ship_settings.cur_secondary_bank = 1;
    net_players[1].ship_settings.fire_flags = 0x3;
    net_players[1].ets_levels = (6 << 8) | (3 << 4) | 3;
    Players[1].buttons[0] = 0xFF;
    Players[1].controls.fire_primary_count = 1;
    notices();

    from(1, {0x07, 2, 0});
    object *back = ship_obj("Alpha 2");
    ASSERT_NE(back, nullptr);
    const ship &sp = Ships[back->instance];
    EXPECT_EQ(net_players[1].objnum, OBJ_INDEX(back));
    EXPECT_EQ(net_players[1].flags & (NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN), 0u);
    EXPECT_TRUE(back->flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_FALSE(back->flags & OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_TRUE(back->flags & OBJ_FLAG_INVULNERABLE);
    EXPECT_EQ(mission_find_arrival_parse_object("Alpha 2")->respawn_count, 1);
    EXPECT_TRUE(in_wing(back->instance));
    EXPECT_EQ(sp.weapons.secondary_bank_weapons[1], weapon_class_lookup_by_name("Lance Missile"));
    EXPECT_EQ(sp.weapons.secondary_bank_ammo[1], 6);
    EXPECT_EQ(sp.weapons.current_primary_bank, 1);
    EXPECT_EQ(sp.weapons.current_secondary_bank, 1);
    EXPECT_TRUE(sp.flags & SHIP_PRIMARY_LINKED);
    EXPECT_TRUE(sp.flags & SHIP_SECONDARY_DUAL_FIRE);
    EXPECT_EQ(sp.ets_shield_level, 6);
    EXPECT_EQ(sp.ets_weapon_level, 3);
    EXPECT_EQ(Players[1].buttons[0], 0u);
    EXPECT_EQ(Players[1].controls.fire_primary_count, 0);
    const object *warden = ship_obj("Warden");
    EXPECT_LT(vec3d_dist(&back->pos, &warden->pos), 1000.0f);
    EXPECT_TRUE(clear_of_ships(back->pos, back));

    const std::vector<testutil::FlightPacket> sent = notices();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].reliable);
    EXPECT_EQ(sent[0].socket, 5);
    const notice n = read_notice(sent[0].bytes);
    EXPECT_EQ(n.code, 1);
    EXPECT_EQ(n.netsig, back->net_signature);
    EXPECT_EQ(n.pos.x, back->pos.x);
    EXPECT_EQ(n.pos.z, back->pos.z);
    EXPECT_EQ(n.id, 2);
    EXPECT_EQ(n.primary, 1);
    EXPECT_EQ(n.link, 3);
    EXPECT_EQ(n.ets, (6 << 8) | (3 << 4) | 3);
    EXPECT_STREQ(n.name, "Alpha 2");

    // The shield holds for five seconds, then drops.
    fly(30 * 4);
    EXPECT_TRUE(back->flags & OBJ_FLAG_INVULNERABLE);
    fly(30 * 2);
    EXPECT_FALSE(back->flags & OBJ_FLAG_INVULNERABLE);
}

// The class and weapons come from the team's loadout slot, whatever the
// mission gave the ship; an empty slot leaves the ship as its parse object
// has it.
TEST_F(RespawnMission, TheRespawnedShipTakesItsTeamsLoadoutSlot)
{
    struct Case {
        const char *what;
        loadout_slot slot;
        const char *ship_class;
        const char *primary;
    };
    const Case cases[] = {
        {"an empty slot", slot_of(nullptr, {}, {}), "Kestrel", "Red Laser"},
        {"a Heron with a green laser", slot_of("Heron", {{"Green Laser", 1}}, {{"Dart Rocket", 10}}), "Heron",
         "Green Laser"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_slot(0, 1, c.slot);
        lose("Alpha 2");
        from(1, {0x07, 2, 0});
        object *back = ship_obj("Alpha 2");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Ships[back->instance].ship_class, ship_class_lookup_by_name(c.ship_class));
        EXPECT_EQ(Ships[back->instance].weapons.primary_bank_weapons[0], weapon_class_lookup_by_name(c.primary));
    }
    EXPECT_EQ(mission_find_arrival_parse_object("Alpha 2")->respawn_count, 2);
}

// Requests act only for the header's sender: one that may not respawn or
// watch is ignored, a stranger's is consumed and dropped, and one client's
// request never brings back another's ship.
TEST_F(RespawnMission, RequestsActOnlyForTheSenderAndItsState)
{
    testutil::add_flight_client(2, 3, 3, 6);
    net_players[1].pilot = &Players[1];
    net_players[2].pilot = &Players[2];
    lose("Alpha 2");
    struct Case {
        const char *what;
        uint flags;
        ubyte choice;
        bool respawns;
        bool watches;
    };
    const Case cases[] = {
        {"watching while respawns are left", NPF_RESPAWNING, 1, false, false},
        {"respawning while alive", 0, 0, false, false},
        {"respawning with none left", NPF_DEAD_NO_RESPAWN, 0, false, false},
        {"watching with none left", NPF_DEAD_NO_RESPAWN, 1, false, true},
        {"any other byte asks to watch", NPF_DEAD_NO_RESPAWN, 7, false, true},
        {"respawning", NPF_RESPAWNING, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        net_players[1].flags = NPF_CONNECTED | c.flags;
        // The other client may respawn: nobody asks for it.
        net_players[2].flags = NPF_CONNECTED | NPF_RESPAWNING;
        net_players[2].p_objp = mission_find_arrival_parse_object("Alpha 3");
        const int64_t before = net_players[1].last_heard_ms;
        from(1, {0x07, 2, c.choice});
        EXPECT_EQ(ship_obj("Alpha 2") != nullptr, c.respawns);
        EXPECT_EQ((net_players[1].flags & NPF_OBSERVER) != 0, c.watches);
        if (c.watches) {
            EXPECT_TRUE(net_players[1].flags & NPF_OBSERVER_PLAYER);
            EXPECT_FALSE(net_players[1].flags & (NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN));
            ASSERT_GE(net_players[1].objnum, 0);
            EXPECT_EQ(obj_array[net_players[1].objnum].type, OBJ_OBSERVER);
            EXPECT_GE(net_players[1].last_heard_ms, before);
        }
        EXPECT_EQ(mission_find_arrival_parse_object("Alpha 3")->respawn_count, 0);
    }

    // A machine that is no player of the game asks in vain.
    lose("Alpha 2");
    net_players[1].flags = NPF_CONNECTED | NPF_RESPAWNING;
    const std::vector<ubyte> ask = {0x07, 2, 0};
    const net_addr stranger = testutil::test_address(77);
    multi_process_packet_buffer(ask.data(), (int)ask.size(), &stranger, 1);
    EXPECT_EQ(ship_obj("Alpha 2"), nullptr);
}

// The first ship that dies in a row with more players: it falls to the
// place beside the Warden on any of its six sides, as far out as the
// Warden's model reaches along that axis; the sides whose place lies in
// the Warden's own grown box are walked clear of it.
TEST_F(RespawnMission, PlacesBesideThePriorityShipOnEachSide)
{
    const object *warden = ship_obj("Warden");
    object *placed = ship_obj("Delta 1");
    ASSERT_NE(warden, nullptr);
    ASSERT_NE(placed, nullptr);
    const loaded_model *pm = model_get_polymodel(Ships[warden->instance].model_num);
    ASSERT_NE(pm, nullptr);
    const vec3d size = {pm->box_max.x - pm->box_min.x, pm->box_max.y - pm->box_min.y,
                          pm->box_max.z - pm->box_min.z};
    struct Side {
        const char *name;
        vec3d offset;
        int seen = 0;
        int moved = 0;
    };
    Side sides[] = {
        {"right", {size.x, 0, 0}},  {"left", {-size.x, 0, 0}},    {"up", {0, size.y, 0}},
        {"down", {0, -size.y, 0}}, {"forward", {0, 0, size.z}}, {"backward", {0, 0, -size.z}},
    };
    for (int i = 0; i < 300; i++) {
        multi_respawn_place_ship(placed, Ships[placed->instance].team);
        ASSERT_TRUE(clear_of_ships(placed->pos, placed));
        int found = 0;
        for (Side &s : sides) {
            vec3d at;
            vec3d_add(&at, &warden->pos, &s.offset);
            if (reached_by_clearing(at, placed->pos)) {
                found++;
                s.seen++;
                s.moved += vec3d_dist(&at, &placed->pos) > 0.01f;
            }
        }
        ASSERT_EQ(found, 1) << "at (" << placed->pos.x << "," << placed->pos.y << "," << placed->pos.z << ")";
    }
    for (const Side &s : sides) {
        SCOPED_TRACE(s.name);
        EXPECT_GT(s.seen, 0);
        vec3d at;
        vec3d_add(&at, &warden->pos, &s.offset);
        // Only a place inside the Warden's grown box is moved.
        EXPECT_EQ(s.moved > 0, in_grown_box(at, warden));
        EXPECT_TRUE(s.moved == 0 || s.moved == s.seen);
    }
}

// Without a priority ship: the team's point from the search index on, the
// index staying on the point taken; the traitor team takes the point at
// the index whatever its team.
TEST_F(RespawnMission, PlacesAtTheTeamsPointFromTheSearchIndex)
{
    object *placed = ship_obj("Delta 1");
    ASSERT_NE(placed, nullptr);
    const int friendly = Ships[placed->instance].team;
    const int hostile = Ships[obj_array[runner.ship_objnum("Raider A") >= 0 ? runner.ship_objnum("Raider A")
                                                                             : runner.ship_objnum("Warden")]
                                 .instance]
                            .team == friendly
                            ? friendly + 1
                            : Ships[obj_array[runner.ship_objnum("Raider A")].instance].team;
    struct Case {
        const char *what;
        std::vector<int> teams;
        int index;
        int team;
        int expect;
    };
    const Case cases[] = {
        {"the point at the index is the team's", {friendly, hostile}, 0, friendly, 0},
        {"the index moves on to the team's point", {hostile, hostile, friendly}, 0, friendly, 2},
        {"and round past the last", {friendly, hostile, hostile}, 1, friendly, 0},
        {"no point of the team: twelve steps on", {hostile, hostile, hostile, hostile, hostile}, 0, friendly, 2},
        {"the traitor team takes the point at the index", {friendly, hostile}, 1, Iff_traitor, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Respawn_priority_count = 0;
        Respawn_point_count = (int)c.teams.size();
        for (int i = 0; i < Respawn_point_count; i++) {
            Respawn_points[i].ship_name[0] = '\0';
            Respawn_points[i].pos = {5000.0f * (i + 1), 9000.0f, 0.0f};
            Respawn_points[i].team = c.teams[i];
        }
        Respawn_point_index = c.index;
        multi_respawn_place_ship(placed, c.team);
        EXPECT_EQ(Respawn_point_index, c.expect);
        EXPECT_EQ(placed->pos.x, Respawn_points[c.expect].pos.x);
        EXPECT_EQ(placed->pos.y, Respawn_points[c.expect].pos.y);
    }

    // The priority ship of another team is no place for this one in a team
    // game; in a cooperative game any is.
    multi_respawn_build_points();
    Respawn_priority_ships[0].team = hostile;
    netgame.type_flags = NG_TYPE_TEAM;
    multi_respawn_place_ship(placed, friendly);
    EXPECT_EQ(Respawn_point_index, 0);
    // Alpha 1 sits on its own point.
    EXPECT_TRUE(reached_by_clearing(Respawn_points[0].pos, placed->pos, 1.0f));
    netgame.type_flags = NG_TYPE_COOP;
    multi_respawn_place_ship(placed, friendly);
    EXPECT_LT(vec3d_dist(&placed->pos, &ship_obj("Warden")->pos), 1000.0f);
}

// Two of a team in a row share the point: the second is walked 200 m off
// the first. A ship sitting exactly on the point pushes a metre along x
// before the walk takes the new one out of its box.
TEST_F(RespawnMission, TheClearingWalkMovesOffShipsInTheWay)
{
    object *first = ship_obj("Delta 1");
    object *second = ship_obj("Delta 2");
    const object *freighter = ship_obj("Freighter 1");
    ASSERT_TRUE(first && second && freighter);
    const int team = Ships[first->instance].team;
    Respawn_priority_count = 0;
    Respawn_point_count = 2;
    Respawn_points[0].pos = {20000.0f, 0.0f, 0.0f};
    Respawn_points[0].team = team;
    Respawn_points[1].pos = freighter->pos;
    Respawn_points[1].team = team + 1;

    Respawn_point_index = 0;
    multi_respawn_place_ship(first, team);
    EXPECT_EQ(first->pos.x, 20000.0f);
    multi_respawn_place_ship(second, team);
    EXPECT_EQ(Respawn_point_index, 0);
    // A metre along x for sitting on the first one, then 200 m out of its box.
    EXPECT_NEAR(vec3d_dist(&second->pos, &first->pos), 200.0f, 1.01f);
    EXPECT_TRUE(reached_by_clearing(first->pos, second->pos, 1.0f));

    multi_respawn_place_ship(second, team + 1);
    EXPECT_EQ(Respawn_point_index, 1);
    EXPECT_TRUE(clear_of_ships(second->pos, second));
    EXPECT_TRUE(reached_by_clearing(freighter->pos, second->pos, 1.0f));
}

// The same mission played as a dogfight.
class RespawnDogfight : public RespawnMission {
protected:
    uint game_type() const override { return NG_TYPE_DOGFIGHT; }
};

// In a dogfight a dead player always may come back, and it comes back on
// the traitor team, at the point of the search index.
TEST_F(RespawnDogfight, RespawnsJoinTheTraitorTeam)
{
    netgame.respawn = 1;
    parse_object *alpha2 = mission_find_arrival_parse_object("Alpha 2");
    alpha2->respawn_count = 5;
    lose("Alpha 2");
    ASSERT_TRUE(net_players[1].flags & NPF_RESPAWNING);
    Respawn_priority_count = 0;
    Respawn_point_index = 2;
    from(1, {0x07, 2, 0});
    object *back = ship_obj("Alpha 2");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Ships[back->instance].team, Iff_traitor);
    EXPECT_EQ(Respawn_point_index, 2);
    // Alpha 3 may still sit on its own point.
    EXPECT_TRUE(reached_by_clearing(Respawn_points[2].pos, back->pos) ||
                reached_by_clearing(Respawn_points[2].pos, back->pos, 1.0f));
    EXPECT_EQ(alpha2->respawn_count, 6);
}

// The AI-flown player slot comes back 7 s after it died; while a ship of
// its name still flies apart it waits on in steps of a second, and each
// client hears of it by its parse object's signature.
TEST_F(RespawnMission, AnAiSlotReturnsOnlyOnceItsWreckHasGone)
{
    runner.kill_ship("Alpha 3");
    runner.step(1);
    ASSERT_EQ(queued(), 1);
    // Due while the wreck is still there.
    Ai_respawn_queue[0].stamp = timestamp(0);
    runner.step(1);
    ASSERT_GE(runner.ship_objnum("Alpha 3"), 0) << "the wreck went too soon for this test";
    notices();
    multi_respawn_frame();
    EXPECT_EQ(queued(), 1);
    EXPECT_GT(timestamp_until(Ai_respawn_queue[0].stamp), RESPAWN_AI_RETRY_MS - 100);
    EXPECT_LE(timestamp_until(Ai_respawn_queue[0].stamp), RESPAWN_AI_RETRY_MS);
    EXPECT_TRUE(notices().empty());

    ASSERT_GT(runner.run_until([&] { return runner.ship_objnum("Alpha 3") < 0; }, 30), 0);
    const parse_object *pobjp = mission_find_arrival_parse_object("Alpha 3");
    int back = -1;
    for (int i = 0; i < 30 * 2 && back < 0; i++) {
        fly(1);
        back = runner.ship_objnum("Alpha 3");
    }
    ASSERT_GE(back, 0);
    EXPECT_EQ(queued(), 0);
    EXPECT_TRUE(obj_array[back].flags & OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_FALSE(obj_array[back].flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_EQ(pobjp->respawn_count, 1);
    const std::vector<testutil::FlightPacket> sent = notices();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, (std::vector<ubyte>{0x07, 3, (ubyte)(pobjp->net_signature & 0xFF),
                                                (ubyte)(pobjp->net_signature >> 8)}));
    fly(30 * 2);
    EXPECT_EQ(runner.ship_objnum("Alpha 3"), back);
}

}  // namespace

namespace {

// The death popup in the whole flight frame of our cooperative mission, on
// the server (with a client, net player 1, flying "Alpha 2") or on a client
// (of a server at 10.0.0.9, net player 1); the local player flies "Alpha 1"
// and answers by keys.
class RespawnPopup : public ::testing::Test {
protected:
    void start(testutil::NetRole::Role as)
    {
        finish();
        saved_ = std::make_unique<testutil::SavedNetState>();
        transport_ = std::make_unique<RecordingTransport>();
        input_ = std::make_unique<missionrunner::FlightInput>();
        ASSERT_TRUE(input_->ok()) << SDL_GetError();
        role_ = std::make_unique<testutil::NetRole>(as);
        netgame.type_flags = NG_TYPE_COOP;
        net_players[0].player_id = 100;
        net_players[0].flags |= NPF_CONNECTED;
        if (as == testutil::NetRole::SERVER) {
            testutil::add_flight_client(1, 2, 2, 5);
        } else {
            testutil::add_flight_client(1, 1, 9, 5);
            net_players[1].flags |= NPF_SERVER;
            netgame.server_addr = testutil::test_address(9);
            netgame.server = &net_players[1];
        }
        runner_ = std::make_unique<MissionRunner>();
        runner_->use_bundled_data();
        runner_->set_multiplayer(true);
        ASSERT_TRUE(runner_->start("mp-convoy.cv2")) << runner_->report_text();
        netgame.respawn = 3;
        const int alpha1 = runner_->ship_objnum("Alpha 1");
        ASSERT_GE(alpha1, 0);
        net_players[0].pilot = Player;
        multi_bind_player_to_ship(0, &obj_array[alpha1], Ships[obj_array[alpha1].instance].ship_class);
        runner_->set_full_frames(true);
        missionrunner::use_test_clock();
        missionrunner::reset_frame_time();
        missionrunner::record_frames();
    }
    void TearDown() override { finish(); }

    // Everything the last start set up goes, in the reverse order.
    void finish()
    {
        popupdead_close();
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        multi_quit_state_reset();
        runner_.reset();
        role_.reset();
        input_.reset();
        transport_.reset();
        saved_.reset();
    }

    // The local ship dies and blows up; the popup comes up as the death
    // state's timer brings it (the runner plays no game states).
    void die(uint flags)
    {
        runner_->kill_ship("Alpha 1");
        runner_->step(1);
        // A client hears of its ship's death from the server's kill notice,
        // which marks it as the server would.
        if (!multi_is_server()) {
            local_net_player->flags |= flags;
        }
        ASSERT_EQ(local_net_player->flags & (NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN), flags);
        ASSERT_GT(runner_->run_until([&] { return runner_->ship_objnum("Alpha 1") < 0; }, 30), 0);
        ASSERT_LT(runner_->ship_objnum("Alpha 1"), 0);
        popupdead_start();
        ASSERT_TRUE(popupdead_is_active());
        runner_->step(2);
        ASSERT_TRUE(popupdead_is_active());
        transport_->clear();
    }

    void tap(SDLKey key)
    {
        testutil::push_key(key, true);
        testutil::push_key(key, false);
        os_poll();
        runner_->step(1);
    }

    // Whether a reliable send held the bytes as one of its packets.
    bool sent(const std::vector<ubyte> &bytes)
    {
        return !sent_from(bytes, bytes.size()).empty();
    }

    // The bytes of the first reliable send's packet that opens with the
    // prefix, length bytes long; empty when none.
    std::vector<ubyte> sent_from(const std::vector<ubyte> &prefix, size_t length)
    {
        multi_flush_send_buffers();
        for (const RecordingTransport::Sent &p : transport_->sent()) {
            if (!p.reliable) {
                continue;
            }
            const auto at = std::search(p.bytes.begin(), p.bytes.end(), prefix.begin(), prefix.end());
            if (at != p.bytes.end() && (size_t)(p.bytes.end() - at) >= length) {
                return std::vector<ubyte>(at, at + length);
            }
        }
        return {};
    }

    bool posted(int event) const
    {
        const std::vector<int> events = runner_->posted_events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<missionrunner::FlightInput> input_;
    std::unique_ptr<testutil::NetRole> role_;
    std::unique_ptr<MissionRunner> runner_;
};

// A client's three choices: "Respawn" asks the server, "Observer Mode"
// (with no respawn left) watches and tells the server, "Return To Flight
// Deck" leaves the game; the popup is gone after each.
TEST_F(RespawnPopup, AClientsThreeChoices)
{
    struct Case {
        const char *what;
        uint flags;
        std::vector<SDLKey> keys;
        std::vector<ubyte> request;  // empty: none
        bool watches;
        bool leaves;
    };
    const Case cases[] = {
        {"Respawn", NPF_RESPAWNING, {SDLK_RETURN}, {0x07, 2, 0}, false, false},
        {"Observer Mode", NPF_DEAD_NO_RESPAWN, {SDLK_RETURN}, {0x07, 2, 1}, true, false},
        {"Return To Flight Deck", NPF_RESPAWNING, {SDLK_DOWN, SDLK_RETURN}, {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start(testutil::NetRole::CLIENT);
        if (HasFatalFailure()) {
            return;
        }
        die(c.flags);
        if (HasFatalFailure()) {
            return;
        }
        for (SDLKey key : c.keys) {
            tap(key);
        }
        runner_->step(1);
        EXPECT_FALSE(popupdead_is_active());
        if (!c.request.empty()) {
            EXPECT_TRUE(sent(c.request));
        }
        EXPECT_EQ((local_net_player->flags & NPF_OBSERVER) != 0, c.watches);
        // A client leaves at once on its own decision.
        EXPECT_EQ((local_net_player->flags & NPF_CONNECTED) == 0, c.leaves);
        // Asking alone brings no ship: the server's notice does.
        EXPECT_LT(runner_->ship_objnum("Alpha 1"), 0);
    }
}

// The server's only choice with a client in the game is "Respawn": its ship
// comes back at once, invulnerable, and the client hears of it.
TEST_F(RespawnPopup, TheServerRespawnsAtOnce)
{
    start(testutil::NetRole::SERVER);
    ASSERT_FALSE(HasFatalFailure());
    die(NPF_RESPAWNING);
    ASSERT_FALSE(HasFatalFailure());
    tap(SDLK_RETURN);
    runner_->step(1);
    EXPECT_FALSE(popupdead_is_active());
    const int back = runner_->ship_objnum("Alpha 1");
    ASSERT_GE(back, 0);
    EXPECT_EQ(player_obj, &obj_array[back]);
    EXPECT_EQ(Player->objnum, back);
    EXPECT_TRUE(obj_array[back].flags & OBJ_FLAG_INVULNERABLE);
    EXPECT_TRUE(posted(GS_EVENT_ENTER_GAME));
    const ushort netsig = obj_array[back].net_signature;
    const std::vector<ubyte> notice = sent_from({0x07, 1, (ubyte)(netsig & 0xFF), (ubyte)(netsig >> 8)}, 27 + 7);
    ASSERT_FALSE(notice.empty()) << "no notice to the client";
    EXPECT_EQ(read_notice(notice).id, 100);
    EXPECT_STREQ(read_notice(notice).name, "Alpha 1");
}

// A client that asked: the server's notice brings its ship back where the
// server put it, under the server's signature, with the banks, links and
// energy it sent; the old ship goes, the popup's pending time is cleared
// and the game is entered again. The notice from anyone but the server is
// ignored, and so is one naming no waiting ship.
TEST_F(RespawnPopup, TheServersNoticeBringsTheClientBack)
{
    start(testutil::NetRole::CLIENT);
    ASSERT_FALSE(HasFatalFailure());
    testutil::add_flight_client(2, 7, 7, 7);
    object *old = player_obj;
    die(NPF_RESPAWNING);
    ASSERT_FALSE(HasFatalFailure());
    popupdead_close();
    death_popup_timestamp = timestamp(2500);
    const vec3d at = {900.0f, 50.0f, -300.0f};
    const std::vector<ubyte> notice = notice_bytes(0x7001, at, 100, 1, 1, 3, (2 << 8) | (5 << 4) | 5, "Alpha 1");

    multi_process_packet_buffer(notice.data(), (int)notice.size(), &net_players[2].addr, 1);
    EXPECT_LT(runner_->ship_objnum("Alpha 1"), 0) << "a client's word brought the ship back";
    const std::vector<ubyte> stray = notice_bytes(0x7001, at, 100, 0, 0, 0, 0, std::string(40, 'A'));
    multi_process_packet_buffer(stray.data(), (int)stray.size(), &net_players[1].addr, 1);
    EXPECT_LT(runner_->ship_objnum("Alpha 1"), 0);

    multi_process_packet_buffer(notice.data(), (int)notice.size(), &net_players[1].addr, 1);
    const int back = runner_->ship_objnum("Alpha 1");
    ASSERT_GE(back, 0);
    const object &objp = obj_array[back];
    const ship &sp = Ships[objp.instance];
    EXPECT_EQ(player_obj, &objp);
    EXPECT_EQ(Player_ship, &sp);
    EXPECT_EQ(objp.net_signature, 0x7001);
    EXPECT_EQ(objp.pos.x, at.x);
    EXPECT_EQ(objp.pos.y, at.y);
    EXPECT_EQ(objp.pos.z, at.z);
    EXPECT_FALSE(objp.flags & OBJ_FLAG_INVULNERABLE);
    EXPECT_TRUE(objp.flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_TRUE(sp.flags & SHIP_PRIMARY_LINKED);
    EXPECT_EQ(sp.ets_shield_level, 2);
    EXPECT_EQ(sp.ets_engine_level, 5);
    EXPECT_NE(old->type, OBJ_GHOST);
    EXPECT_EQ(death_popup_timestamp, -1);
    EXPECT_FALSE(local_net_player->flags & NPF_RESPAWNING);
    runner_->step(1);
    EXPECT_TRUE(posted(GS_EVENT_ENTER_GAME));
}

// The server's word of an AI-flown slot come back: the client makes the
// ship of the parse object with that signature; an unknown one makes none.
TEST_F(RespawnPopup, TheServersAiNoticeBringsTheSlotBackOnAClient)
{
    start(testutil::NetRole::CLIENT);
    ASSERT_FALSE(HasFatalFailure());
    runner_->kill_ship("Alpha 3");
    ASSERT_GT(runner_->run_until([&] { return runner_->ship_objnum("Alpha 3") < 0; }, 30), 0);
    const parse_object *pobjp = mission_find_arrival_parse_object("Alpha 3");
    ASSERT_NE(pobjp, nullptr);
    const std::vector<ubyte> unknown = {0x07, 3, 0xFE, 0xFF};
    multi_process_packet_buffer(unknown.data(), (int)unknown.size(), &net_players[1].addr, 1);
    EXPECT_LT(runner_->ship_objnum("Alpha 3"), 0);
    const std::vector<ubyte> ai = {0x07, 3, (ubyte)(pobjp->net_signature & 0xFF), (ubyte)(pobjp->net_signature >> 8)};
    multi_process_packet_buffer(ai.data(), (int)ai.size(), &net_players[1].addr, 1);
    const int back = runner_->ship_objnum("Alpha 3");
    ASSERT_GE(back, 0);
    EXPECT_TRUE(obj_array[back].flags & OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_FALSE(obj_array[back].flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_EQ(pobjp->respawn_count, 1);
}

}  // namespace
