// The in-flight packets between a server and a client, through the
// recording transport in the headless test world. The engine's tables are
// global, so the two machines are two runs of the same scene: the server run
// plays the events (shots, a missile, a countermeasure, a turret's shot, a
// beam, a destroyed subsystem, a cargo reveal, a new AI goal, a kill) and
// records what it sends after each frame; the client run replays each frame's
// sends through the receive walk, and both runs end with the same objects
// under the same signatures. Then the client's own notices to the server
// (its primary fire, countermeasure, self-destruct, cargo scan and squad
// order), the relays to the other clients, and the notices the server takes
// from a client only for that client's own ship.

#include "network/multimsgs.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "ai/aiturret.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/flight_packets.h"
#include "support/net_state.h"
#include "support/recording_transport.h"
#include "support/test_world.h"
#include "weapon/beam.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::FlightPacket;
using testutil::RecordingTransport;
using testutil::test_address;
using testworld::TestWorld;

const ushort SIG_ALPHA1 = 0x101;
const ushort SIG_ALPHA2 = 0x102;
const ushort SIG_CITADEL = 0x103;
const int SERVER_HOST = 9;
const int CLIENT_HOST = 2;
const int OTHER_HOST = 3;

// What one frame sent: each datagram or reliable message with its bytes.
struct Sent {
    bool reliable;
    std::vector<ubyte> bytes;
};
using FrameSends = std::vector<Sent>;

// What a run ends with, for comparing the two machines.
struct Outcome {
    std::vector<std::pair<int, int>> missiles;  // class, network signature
    int lasers = 0;
    int decoys = 0;
    vec3d decoy_vel = {0.0f, 0.0f, 0.0f};
    int beams = 0;
    float sensors_hits = -1.0f;
    bool cargo_revealed = false;
    int goal_mode = -1;
    std::string goal_target;
    bool alpha2_dying = false;
    ushort alpha2_debris_sig = 0;
};

class FlightPackets : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        transport_.reset(new RecordingTransport());
    }
    void TearDown() override
    {
        transport_.reset();
        world_.reset();
        saved_.reset();
    }

    // The scene both runs start from: two fighters and our capital ship, all
    // of one team, with the signatures their parse objects would give.
    void start_scene()
    {
        transport_->clear();
        world_.reset();
        world_.reset(new TestWorld());
        world_->use_bundled_data();
        for (const char *name : {"hull_capital", "hull_dark", "hull_bomber"}) {
            world_->tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
        }
        ASSERT_TRUE(world_->start());
        world_->level_start(7);
        alpha1_ = world_->create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        alpha2_ = world_->create_ship("Kestrel", {120.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 2");
        citadel_ = world_->create_ship("Bastion", {0.0f, 600.0f, 900.0f}, nullptr, 0, "Citadel");
        ASSERT_GE(alpha1_, 0);
        ASSERT_GE(alpha2_, 0);
        ASSERT_GE(citadel_, 0);
        for (int objnum : {alpha1_, alpha2_, citadel_}) {
            world_->hold_throttle(objnum, 0.0f);
        }
        // Alpha 2 waits in front of the beam turret.
        ship_subsys *beam_turret = ship_find_subsys_by_name(world_->ship_of(citadel_), "turret05");
        ASSERT_NE(beam_turret, nullptr);
        vec3d gun, normal;
        turret_get_gun_position(&obj_array[citadel_], beam_turret, &gun, &normal, 1, nullptr);
        vec3d_scale_add(&obj_array[alpha2_].pos, &gun, &normal, 300.0f);
        obj_array[alpha1_].net_signature = SIG_ALPHA1;
        obj_array[alpha2_].net_signature = SIG_ALPHA2;
        obj_array[citadel_].net_signature = SIG_CITADEL;
        multi_netsig_set(0x4000, MULTI_SIG_DEBRIS);
        multi_netsig_set(0x8000, MULTI_SIG_NON_PERMANENT);
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_players[i] = net_player();
        }
        netgame = netgame_info();
        local_net_player = &net_players[0];
        net_players[0].player_id = 1;
        net_players[0].state = NETPLAYER_STATE_IN_MISSION;
        game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    }
    void become_server()
    {
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
        net_players[0].addr = test_address(SERVER_HOST);
        testutil::add_flight_client(1, 2, CLIENT_HOST, 5);
        testutil::add_flight_client(2, 3, OTHER_HOST, 6);
    }
    void become_client()
    {
        net_players[0].flags = NPF_CONNECTED;
        net_players[0].player_id = 2;
        net_players[0].addr = test_address(CLIENT_HOST);
        net_players[0].reliable_socket = 5;
        testutil::add_flight_client(1, 1, SERVER_HOST, 5);
        net_players[1].flags |= NPF_SERVER;
        netgame.server_addr = test_address(SERVER_HOST);
    }

    // One frame: the world steps and the send buffers leave. What a server
    // sent to its first client (a client's: to its server).
    FrameSends frame()
    {
        world_->step(1);
        transport_->clear();
        multi_flush_send_buffers();
        FrameSends out;
        const net_addr first = test_address(CLIENT_HOST);
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            const bool to_first = s.reliable ? s.socket == 5 : std::memcmp(s.to.addr, first.addr, 4) == 0;
            if (!multi_is_server() || to_first) {
                out.push_back({s.reliable, s.bytes});
            }
        }
        return out;
    }
    // Hands a frame's sends to the receive walk as from the address.
    void receive(const FrameSends &sends, int host)
    {
        const net_addr from = test_address(host);
        for (const Sent &s : sends) {
            multi_process_packet_buffer(s.bytes.data(), (int)s.bytes.size(), &from, s.reliable ? 1 : 0);
        }
    }
    // A client's own packet bytes taken by the server as from that client.
    void receive_packet(const std::vector<ubyte> &bytes, int host, bool reliable)
    {
        receive(FrameSends{{reliable, bytes}}, host);
    }

    // The server's events, one a frame, in order; the client run replays
    // instead. Each returns nothing: what matters is what the world sends.
    void server_event(int step)
    {
        object *a1 = &obj_array[alpha1_];
        object *a2 = &obj_array[alpha2_];
        object *cit = &obj_array[citadel_];
        ship *cship = world_->ship_of(citadel_);
        switch (step) {
        case 0:
            ASSERT_GT(ship_fire_primary_weapons(a1, 0, 1, flFrametime), 0);
            break;
        case 1: {
            world_->ai_of(alpha1_)->target_obj = citadel_;
            world_->ai_of(alpha1_)->target_sig = cit->signature;
            ASSERT_GT(ship_fire_secondary_weapon(a1, 0), 0);
            break;
        }
        case 2:
            ASSERT_EQ(ship_launch_countermeasure(a2, -1), 1);
            break;
        case 3: {
            ship_subsys *turret = ship_find_subsys_by_name(cship, "turret01");
            ASSERT_NE(turret, nullptr);
            vec3d pos, dir;
            turret_get_gun_position(cit, turret, &pos, &dir, 1, nullptr);
            turret_fire_weapon(0, turret, citadel_, &pos, &dir, nullptr);
            break;
        }
        case 4: {
            ship_subsys *turret = ship_find_subsys_by_name(cship, "turret05");
            ASSERT_NE(turret, nullptr);
            beam_fire_info fire;
            std::memset(&fire, 0, sizeof(fire));
            fire.weapon_class = weapon_class_lookup_by_name("Harrow Beam");
            fire.shooter = cit;
            fire.turret = turret;
            fire.accuracy = 1.0f;
            fire.target = a2;
            ASSERT_GE(beam_fire(&fire), 0);
            break;
        }
        case 5: {
            ship_subsys *sensors = ship_find_subsys_by_name(cship, "sensors");
            ASSERT_NE(sensors, nullptr);
            sensors->current_hits = 0.0f;
            ship_handle_subsys_destroyed(cship, sensors, nullptr);
            break;
        }
        case 6:
            ship_reveal_cargo(cship, 0);
            break;
        case 7: {
            ai_info *aip = world_->ai_of(alpha2_);
            ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_GUARD_SHIP, 0, "Citadel", aip);
            ai_goals_process(alpha2_, aip);
            break;
        }
        case 8:
            ship_kill(a2, a1, 1.0f, 0);
            break;
        default:
            break;
        }
    }
    static const int EVENTS = 9;

    Outcome outcome()
    {
        Outcome out;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            const object &o = obj_array[i];
            if (o.type != OBJ_WEAPON || o.instance < 0 || (o.flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
                continue;
            }
            const int wc = Weapons[o.instance].weapon_info_index;
            const weapon_class_info &wip = Weapon_classes[wc];
            if (wip.flags & WCF_COUNTERMEASURE) {
                out.decoys++;
                out.decoy_vel = o.phys_info.vel;
            } else if (wip.subtype == WEAPON_SUBTYPE_SECONDARY) {
                out.missiles.emplace_back(wc, o.net_signature);
            } else {
                out.lasers++;
            }
        }
        std::sort(out.missiles.begin(), out.missiles.end());
        for (int i = 0; i < MAX_OBJECTS; i++) {
            out.beams += obj_array[i].type == OBJ_BEAM;
        }
        ship *cship = world_->ship_of(citadel_);
        out.sensors_hits = cship->subsys_info[SUBSYSTEM_SENSORS].current_hits;
        out.cargo_revealed = (cship->flags & SHIP_CARGO_REVEALED) != 0;
        const ai_info *aip = world_->ai_of(alpha2_);
        if (aip && aip->active_goal_index >= 0 && aip->active_goal_index < MAX_AI_GOALS) {
            out.goal_mode = aip->goals[aip->active_goal_index].mode;
            const char *name = aip->goals[aip->active_goal_index].target_name;
            out.goal_target = name ? name : "";
        }
        const ship *a2 = &Ships[obj_array[alpha2_].instance];
        out.alpha2_dying = (a2->flags & SHIP_DYING) != 0;
        out.alpha2_debris_sig = a2->debris_net_sig;
        return out;
    }

    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<TestWorld> world_;
    int alpha1_ = -1, alpha2_ = -1, citadel_ = -1;
};

// The packets of one type in a frame's sends. Packets of other families
// (a mission-log entry, a chat line) are stepped over a byte at a time.
std::vector<std::vector<ubyte>> of_type(const FrameSends &sends, ubyte type, bool *reliable = nullptr)
{
    std::vector<std::vector<ubyte>> out;
    for (const Sent &s : sends) {
        int at = 0;
        while (at < (int)s.bytes.size()) {
            const int n = testutil::flight_packet_length(s.bytes.data() + at, (int)s.bytes.size() - at);
            if (n <= 0) {
                at++;
                continue;
            }
            if (s.bytes[at] == type) {
                out.emplace_back(s.bytes.begin() + at, s.bytes.begin() + at + n);
                if (reliable) {
                    *reliable = s.reliable;
                }
            }
            at += n;
        }
    }
    return out;
}

TEST_F(FlightPackets, TheClientReplaysTheServersFramesIntoTheSameWorld)
{
    start_scene();
    become_server();
    std::vector<FrameSends> frames;
    for (int e = 0; e < EVENTS; e++) {
        server_event(e);
        frames.push_back(frame());
    }
    const Outcome server = outcome();

    // Each event went out as its packet with its delivery.
    struct Expect {
        int event;
        ubyte type;
        bool reliable;
    };
    const Expect expected[] = {
        {0, 0x2B, false}, {1, 0xA0, false}, {2, 0x2C, false}, {3, 0xA3, false}, {4, 0xBC, true},
        {5, 0x10, true},  {6, 0x0E, true},  {7, 0xA6, true},  {8, 0xD2, true},
    };
    for (const Expect &x : expected) {
        bool reliable = !x.reliable;
        const auto packets = of_type(frames[x.event], x.type, &reliable);
        ASSERT_FALSE(packets.empty()) << "event " << x.event;
        EXPECT_EQ(reliable, x.reliable) << "event " << x.event;
    }
    // The laser turret's shot carries no weapon signature, the missile its
    // first one, and the kill the first of the debris signatures it reserved.
    EXPECT_EQ(of_type(frames[3], 0xA3)[0].size(), 18u);
    ASSERT_EQ(server.missiles.size(), 1u);
    const auto missile = of_type(frames[1], 0xA0)[0];
    EXPECT_EQ(missile[3] | (missile[4] << 8), server.missiles[0].second);
    const auto kill = of_type(frames[8], 0xD2)[0];
    EXPECT_EQ(kill[5] | (kill[6] << 8), 0x4000);
    EXPECT_EQ(server.alpha2_debris_sig, 0x4000);
    const loaded_model *pm = model_get_polymodel(world_->ship_of(alpha2_)->model_num);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_DEBRIS), 0x4000 + pm->debris_count);

    start_scene();
    become_client();
    for (const FrameSends &sends : frames) {
        receive(sends, SERVER_HOST);
        frame();
    }
    const Outcome client = outcome();

    EXPECT_EQ(client.missiles, server.missiles);
    EXPECT_EQ(client.lasers, server.lasers);
    EXPECT_GT(client.lasers, 0);
    EXPECT_EQ(client.decoys, 1);
    EXPECT_EQ(client.decoys, server.decoys);
    EXPECT_FLOAT_EQ(client.decoy_vel.x, server.decoy_vel.x);
    EXPECT_FLOAT_EQ(client.decoy_vel.z, server.decoy_vel.z);
    EXPECT_EQ(client.beams, 1);
    EXPECT_EQ(client.beams, server.beams);
    EXPECT_EQ(client.sensors_hits, 0.0f);
    EXPECT_EQ(client.sensors_hits, server.sensors_hits);
    EXPECT_TRUE(client.cargo_revealed);
    EXPECT_EQ(client.goal_mode, GOAL_GUARD_SHIP);
    EXPECT_EQ(client.goal_mode, server.goal_mode);
    EXPECT_EQ(client.goal_target, "Citadel");
    EXPECT_TRUE(client.alpha2_dying);
    EXPECT_TRUE(server.alpha2_dying);
    EXPECT_EQ(client.alpha2_debris_sig, server.alpha2_debris_sig);
}

// The packets a client sends of its own ship go to the server; the server
// fires that ship and relays the shot to every other client.
TEST_F(FlightPackets, AClientsOwnShotsReachTheServerAndTheOthers)
{
    start_scene();
    become_client();
    world_->set_player_pointers(alpha1_);
    ASSERT_GT(ship_fire_primary_weapons(&obj_array[alpha1_], 0, 1, flFrametime), 0);
    ship_fire_primary_weapons(&obj_array[alpha2_], 0, 1, flFrametime);  // not ours: no notice
    world_->ship_of(alpha1_)->cmeasure_fire_stamp = timestamp(0);
    ASSERT_EQ(ship_launch_countermeasure(&obj_array[alpha1_], 1234), 1);
    const FrameSends sent = frame();
    bool reliable = true;
    const auto fired = of_type(sent, 0x2B, &reliable);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_FALSE(reliable);
    EXPECT_EQ(fired[0], (std::vector<ubyte>{0x2B, SIG_ALPHA1 & 0xFF, SIG_ALPHA1 >> 8}));
    const auto decoy = of_type(sent, 0x2C);
    ASSERT_EQ(decoy.size(), 1u);
    int rand_val;
    std::memcpy(&rand_val, &decoy[0][3], 4);
    EXPECT_EQ(rand_val, 1234);

    start_scene();
    become_server();
    net_players[1].objnum = alpha1_;
    int lasers_before = 0;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        lasers_before += obj_array[i].type == OBJ_WEAPON;
    }
    receive(sent, CLIENT_HOST);
    int weapons = 0;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        weapons += obj_array[i].type == OBJ_WEAPON;
    }
    EXPECT_GT(weapons, lasers_before + 1);  // lasers and the decoy
    const FrameSends relayed = frame();
    const auto to_others = testutil::flight_packets(*transport_);
    int primary = 0, cmeasure = 0;
    for (const FlightPacket &p : to_others) {
        // Never back to the shooter.
        EXPECT_NE(std::memcmp(p.to.addr, net_players[1].addr.addr, 4), 0);
        primary += p.bytes[0] == 0x2B;
        cmeasure += p.bytes[0] == 0x2C;
    }
    EXPECT_EQ(primary, 1);
    EXPECT_EQ(cmeasure, 1);
}

// The server takes a client's primary fire, countermeasure and
// self-destruct only for the ship that client flies.
TEST_F(FlightPackets, TheServerActsOnlyOnTheSendersOwnShip)
{
    start_scene();
    become_server();
    net_players[1].objnum = alpha1_;
    const auto weapons = []() {
        int n = 0;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            n += obj_array[i].type == OBJ_WEAPON;
        }
        return n;
    };
    struct Case {
        const char *what;
        std::vector<ubyte> bytes;
    };
    const Case others[] = {
        {"primary fire of another ship", {0x2B, SIG_ALPHA2 & 0xFF, SIG_ALPHA2 >> 8}},
        {"countermeasure of another ship", {0x2C, SIG_ALPHA2 & 0xFF, SIG_ALPHA2 >> 8, 1, 0, 0, 0}},
        {"self-destruct of another ship", {0xAB, SIG_ALPHA2 & 0xFF, SIG_ALPHA2 >> 8}},
        // What only a server tells: a client's word for it changes nothing.
        {"a kill", {0xD2, SIG_ALPHA2 & 0xFF, SIG_ALPHA2 >> 8, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0}},
        {"a missile", {0xA0, SIG_ALPHA2 & 0xFF, SIG_ALPHA2 >> 8, 0, 0x90, 0, 0, 0, 0xFF}},
        {"a departure", {0xC5, SIG_ALPHA2 & 0xFF, SIG_ALPHA2 >> 8}},
    };
    for (const Case &c : others) {
        const int before = weapons();
        receive_packet(c.bytes, CLIENT_HOST, false);
        EXPECT_EQ(weapons(), before) << c.what;
        EXPECT_EQ(world_->ship_of(alpha2_)->flags & (SHIP_DYING | SHIP_DEPART_WARP), 0u) << c.what;
        EXPECT_TRUE(testutil::flight_packets(*transport_).empty()) << c.what;
    }
    // From an observer nothing is taken either.
    net_players[1].flags |= NPF_OBSERVER;
    receive_packet({0xAB, SIG_ALPHA1 & 0xFF, SIG_ALPHA1 >> 8}, CLIENT_HOST, true);
    world_->step(1);
    EXPECT_EQ(world_->ship_of(alpha1_)->flags & SHIP_DYING, 0u);
    net_players[1].flags &= ~NPF_OBSERVER;

    // Its own ship's self-destruct kills it, and every client hears of it.
    receive_packet({0xAB, SIG_ALPHA1 & 0xFF, SIG_ALPHA1 >> 8}, CLIENT_HOST, true);
    EXPECT_NE(world_->ship_of(alpha1_)->flags & SHIP_DYING, 0u);
    bool reliable = false;
    const auto kills = of_type(frame(), 0xD2, &reliable);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_TRUE(reliable);
    EXPECT_EQ(kills[0][1] | (kills[0][2] << 8), SIG_ALPHA1);
    EXPECT_EQ(kills[0][11], 1);  // self-destruct
}

// A client's self-destruct key sends its own ship's signature to the server.
TEST_F(FlightPackets, TheSelfDestructRequestNamesTheClientsShip)
{
    start_scene();
    become_client();
    world_->set_player_pointers(alpha2_);
    send_self_destruct_packet();
    multi_flush_send_buffers();
    const auto sent = testutil::flight_packets_of(*transport_, 0xAB);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].reliable);
    EXPECT_EQ(sent[0].bytes, (std::vector<ubyte>{0xAB, SIG_ALPHA2 & 0xFF, SIG_ALPHA2 >> 8}));
}

// A client's scan reaches the server once; the server reveals the cargo and
// tells every client, the scanner too. A reveal of a ship the client's own
// ship has not targeted changes nothing.
TEST_F(FlightPackets, ACargoScanGoesThroughTheServerToEveryone)
{
    start_scene();
    become_client();
    world_->set_player_pointers(alpha1_);
    ship_reveal_cargo(world_->ship_of(citadel_), 0);
    multi_flush_send_buffers();
    const auto scan = testutil::flight_packets_of(*transport_, 0x0E);
    ASSERT_EQ(scan.size(), 1u);
    EXPECT_TRUE(scan[0].reliable);

    start_scene();
    become_server();
    net_players[1].objnum = alpha1_;
    receive_packet(scan[0].bytes, CLIENT_HOST, true);
    EXPECT_EQ(world_->ship_of(citadel_)->flags & SHIP_CARGO_REVEALED, 0u) << "not its target";

    world_->ai_of(alpha1_)->target_obj = citadel_;
    receive_packet(scan[0].bytes, CLIENT_HOST, true);
    EXPECT_NE(world_->ship_of(citadel_)->flags & SHIP_CARGO_REVEALED, 0u);
    multi_flush_send_buffers();
    const auto told = testutil::flight_packets_of(*transport_, 0x0E);
    ASSERT_EQ(told.size(), 2u);
    for (const FlightPacket &p : told) {
        EXPECT_TRUE(p.reliable);
        EXPECT_EQ(p.bytes, scan[0].bytes);
    }
    // A client hides no cargo: only the mission does.
    transport_->clear();
    receive_packet({0xED, SIG_CITADEL & 0xFF, SIG_CITADEL >> 8}, CLIENT_HOST, true);
    EXPECT_NE(world_->ship_of(citadel_)->flags & SHIP_CARGO_REVEALED, 0u);
}

// A squad order from the menu of a client travels to the server with the
// client's target, where the squad code gives it for that client.
TEST_F(FlightPackets, ASquadOrderFromAClientIsGivenOnTheServer)
{
    start_scene();
    become_client();
    world_->set_player_pointers(alpha1_);
    Player_ai->target_obj = citadel_;
    Player_ai->target_sig = obj_array[citadel_].signature;
    const int alpha2_ship = obj_array[alpha2_].instance;
    send_squad_order(1, alpha2_ship, 0x8);  // protect the target
    multi_flush_send_buffers();
    const auto order = testutil::flight_packets_of(*transport_, 0xA5);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_TRUE(order[0].reliable);
    ASSERT_EQ(order[0].bytes.size(), 13u);
    EXPECT_EQ(order[0].bytes[1], 1);
    EXPECT_EQ(order[0].bytes[10] | (order[0].bytes[11] << 8), SIG_CITADEL);

    for (const bool observer : {true, false}) {
        start_scene();
        become_server();
        net_players[1].objnum = alpha1_;
        if (observer) {
            net_players[1].flags |= NPF_OBSERVER;
        }
        world_->ship_of(alpha2_)->orders_accepted = 0xFFFF;
        const ai_info *aip = world_->ai_of(alpha2_);
        const int goals_before = aip->goals[0].mode;
        receive_packet(order[0].bytes, CLIENT_HOST, true);
        bool guarding = false;
        for (int g = 0; g < MAX_AI_GOALS; g++) {
            guarding = guarding || (aip->goals[g].mode == GOAL_GUARD_SHIP && aip->goals[g].target_name &&
                                    std::string(aip->goals[g].target_name) == "Citadel");
        }
        if (observer) {
            EXPECT_FALSE(guarding);
            EXPECT_EQ(aip->goals[0].mode, goals_before);
        } else {
            EXPECT_TRUE(guarding);
        }
    }
}

// Little-endian bytes of a signature.
std::vector<ubyte> sig_bytes(ushort sig)
{
    return {(ubyte)(sig & 0xFF), (ubyte)(sig >> 8)};
}

std::vector<ubyte> packet(ubyte type, std::initializer_list<std::vector<ubyte>> fields)
{
    std::vector<ubyte> out{type};
    for (const std::vector<ubyte> &f : fields) {
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

std::vector<ubyte> float_bytes(float v)
{
    std::vector<ubyte> out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

std::vector<ubyte> int_bytes(int v)
{
    std::vector<ubyte> out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

// A homing change names the weapon's new target and its subsystem; a second
// signature that names nothing leaves the old target, and a first that is
// not a weapon's changes nothing.
TEST_F(FlightPackets, AHomingChangeRetargetsTheMissile)
{
    start_scene();
    become_client();
    multi_netsig_set(0x8100, MULTI_SIG_NON_PERMANENT);
    const int missile = weapon_create(&obj_array[alpha1_].pos, nullptr, weapon_class_lookup_by_name("Hornet Missile"),
                                      alpha1_);
    ASSERT_GE(missile, 0);
    ASSERT_EQ(obj_array[missile].net_signature, 0x8100);
    weapon_instance *wp = &Weapons[obj_array[missile].instance];
    ship *cship = world_->ship_of(citadel_);
    const int sensors = ship_get_subsys_index(ship_find_subsys_by_name(cship, "sensors"), citadel_);
    receive_packet(packet(0xA9, {sig_bytes(0x8100), sig_bytes(SIG_CITADEL), {(ubyte)sensors}}), SERVER_HOST, false);
    EXPECT_EQ(wp->homing_object, &obj_array[citadel_]);
    EXPECT_EQ(wp->target_num, citadel_);
    EXPECT_EQ(wp->homing_subsys, ship_find_subsys_by_name(cship, "sensors"));
    receive_packet(packet(0xA9, {sig_bytes(0x8100), sig_bytes(0x7777), {0xFF}}), SERVER_HOST, false);
    EXPECT_EQ(wp->homing_object, &obj_array[citadel_]);
    receive_packet(packet(0xA9, {sig_bytes(SIG_ALPHA2), sig_bytes(SIG_ALPHA1), {0xFF}}), SERVER_HOST, false);
    EXPECT_EQ(wp->homing_object, &obj_array[citadel_]);

    // The server's notice of a detonation blows it up; one naming a ship
    // does nothing.
    receive_packet(packet(0xD1, {sig_bytes(SIG_ALPHA2)}), SERVER_HOST, false);
    EXPECT_EQ(world_->ship_of(alpha2_)->flags & SHIP_DYING, 0u);
    receive_packet(packet(0xD1, {sig_bytes(0x8100)}), SERVER_HOST, false);
    EXPECT_NE(obj_array[missile].flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
}

// "Evaded" flashes when the server says the local player's countermeasure
// drew a missile off; an EMP hit on the local player starts its local effect
// unless it only watches, and puts the ship under EMP in every case.
TEST_F(FlightPackets, EvadedNoticeAndEmpOnTheLocalShip)
{
    start_scene();
    become_client();
    world_->set_player_pointers(alpha1_);
    Hud_text_flash[0] = 0;
    receive_packet({0xDA}, SERVER_HOST, false);
    EXPECT_STREQ(Hud_text_flash, "Evaded");

    for (const bool observer : {true, false}) {
        emp_level_init();
        world_->ship_of(alpha1_)->emp_intensity = -1.0f;
        if (observer) {
            local_net_player->flags |= NPF_OBSERVER;
        } else {
            local_net_player->flags &= ~NPF_OBSERVER;
        }
        receive_packet(packet(0xEB, {sig_bytes(SIG_ALPHA1), float_bytes(200.0f), float_bytes(4.0f)}), SERVER_HOST,
                       false);
        EXPECT_EQ(emp_active_local() != 0, !observer) << (observer ? "observer" : "player");
        EXPECT_GT(world_->ship_of(alpha1_)->emp_intensity, 0.0f);
    }
    local_net_player->flags &= ~NPF_OBSERVER;
}

// A primary weapon's hit the server reports pushes the local player's ship;
// a secondary weapon's class is refused.
TEST_F(FlightPackets, APrimaryHitPushesTheLocalShip)
{
    start_scene();
    become_client();
    world_->set_player_pointers(alpha1_);
    const vec3d hit = {obj_array[alpha1_].pos.x + 3.0f, obj_array[alpha1_].pos.y, obj_array[alpha1_].pos.z};
    const auto hit_packet = [&](const char *weapon) {
        std::vector<ubyte> p{0x1A, (ubyte)weapon_class_lookup_by_name(weapon), 40, 0};
        for (const float f : {0.0f, 0.0f, 5000.0f, hit.x, hit.y, hit.z}) {
            const auto b = float_bytes(f);
            p.insert(p.end(), b.begin(), b.end());
        }
        return p;
    };
    obj_array[alpha1_].phys_info.vel = vmd_zero_vector;
    obj_array[alpha1_].phys_info.rotvel = vmd_zero_vector;
    receive_packet(hit_packet("Hornet Missile"), SERVER_HOST, false);
    EXPECT_EQ(obj_array[alpha1_].phys_info.vel.z, 0.0f);
    receive_packet(hit_packet("Red Laser"), SERVER_HOST, false);
    EXPECT_GT(obj_array[alpha1_].phys_info.vel.z, 0.0f);
}

// The mission's AI class change: "NO-SUBSYS" names the ship's own class, a
// name the ship's subsystem of that name, and an unknown name changes
// nothing.
TEST_F(FlightPackets, AiClassChangesReachTheShipOrItsSubsystem)
{
    start_scene();
    become_client();
    ship *cship = world_->ship_of(citadel_);
    ship_subsys *sensors = ship_find_subsys_by_name(cship, "sensors");
    ASSERT_NE(sensors, nullptr);
    const auto class_packet = [](const std::string &name, int ai_class) {
        std::vector<ubyte> p = packet(0xEF, {sig_bytes(SIG_CITADEL), int_bytes((int)name.size())});
        p.insert(p.end(), name.begin(), name.end());
        const auto c = int_bytes(ai_class);
        p.insert(p.end(), c.begin(), c.end());
        return p;
    };
    const int sensors_class = sensors->ai_class;
    receive_packet(class_packet("NO-SUBSYS", 1), SERVER_HOST, true);
    EXPECT_EQ(world_->ai_of(citadel_)->ai_class, 1);
    EXPECT_EQ(sensors->ai_class, sensors_class);
    receive_packet(class_packet("no such subsystem", 2), SERVER_HOST, true);
    EXPECT_EQ(world_->ai_of(citadel_)->ai_class, 1);
    EXPECT_EQ(sensors->ai_class, sensors_class);
    receive_packet(class_packet("sensors", 2), SERVER_HOST, true);
    EXPECT_EQ(sensors->ai_class, 2);
    EXPECT_EQ(world_->ai_of(citadel_)->ai_class, 1);
    receive_packet(class_packet("sensors", 999), SERVER_HOST, true);
    EXPECT_EQ(sensors->ai_class, 2);
}

// A secondary shot without a weapon signature is the remote detonation: the
// signature counter stays, and the ship's AI target is its own again after
// the shot the server aimed.
TEST_F(FlightPackets, ASecondaryShotLeavesTheShipsOwnTarget)
{
    start_scene();
    become_client();
    ai_info *aip = world_->ai_of(alpha1_);
    aip->target_obj = alpha2_;
    aip->target_sig = obj_array[alpha2_].signature;
    // (With no remote-detonating weapon out, the ship fires one of its own
    // numbering: the counter was left as it was.)
    multi_netsig_set(0x8500, MULTI_SIG_NON_PERMANENT);
    receive_packet(packet(0xA0, {sig_bytes(SIG_ALPHA1), sig_bytes(0), {0x00}, sig_bytes(SIG_CITADEL), {0xFF}}),
                   SERVER_HOST, false);
    for (int i = 0; i < MAX_OBJECTS; i++) {
        if (obj_array[i].type == OBJ_WEAPON && obj_array[i].parent == alpha1_) {
            EXPECT_EQ(obj_array[i].net_signature, 0x8500);
        }
    }
    EXPECT_EQ(aip->target_obj, alpha2_);
    world_->ship_of(alpha1_)->weapons.next_secondary_fire_stamp[0] = timestamp(0);

    // With one, the missile takes the server's signature.
    receive_packet(packet(0xA0, {sig_bytes(SIG_ALPHA1), sig_bytes(0x9000), {0x00}, sig_bytes(SIG_CITADEL), {0xFF}}),
                   SERVER_HOST, false);
    EXPECT_EQ(aip->target_obj, alpha2_);
    bool found = false;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        found = found || (obj_array[i].type == OBJ_WEAPON && obj_array[i].net_signature == 0x9000 &&
                          obj_array[i].parent == alpha1_);
    }
    EXPECT_TRUE(found);
}

// A turret's angles travel as whole radians: 2.9 arrives as 2.0.
TEST_F(FlightPackets, TurretAnglesTravelAsWholeRadians)
{
    start_scene();
    become_server();
    ship_subsys *turret = ship_find_subsys_by_name(world_->ship_of(citadel_), "turret01");
    ASSERT_NE(turret, nullptr);
    vec3d pos, dir;
    turret_get_gun_position(&obj_array[citadel_], turret, &pos, &dir, 1, nullptr);
    const int shot = weapon_create(&pos, nullptr, weapon_class_lookup_by_name("Turret Laser"), citadel_);
    ASSERT_GE(shot, 0);
    turret->base_instance.angles.h = 2.9f;
    turret->barrel_instance.angles.p = -1.7f;
    const int index = ship_get_subsys_index(turret, citadel_);
    send_turret_fired(citadel_, index, shot);
    const auto sent = of_type(frame(), 0xA3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ((short)(sent[0][14] | (sent[0][15] << 8)), 2);
    EXPECT_EQ((short)(sent[0][16] | (sent[0][17] << 8)), -1);

    start_scene();
    become_client();
    turret = ship_find_subsys_by_name(world_->ship_of(citadel_), "turret01");
    int before = 0;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        before += obj_array[i].type == OBJ_WEAPON;
    }
    receive_packet(sent[0], SERVER_HOST, false);
    EXPECT_FLOAT_EQ(turret->base_instance.angles.h, 2.0f);
    EXPECT_FLOAT_EQ(turret->barrel_instance.angles.p, -1.0f);
    int after = 0;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        after += obj_array[i].type == OBJ_WEAPON;
    }
    EXPECT_EQ(after, before + 1);
}

// A client still joining in progress deletes a ship the server killed at
// once, with no death roll; a departure starts the ship's warp-out.
TEST_F(FlightPackets, KillsOfAJoiningClientAndDepartures)
{
    start_scene();
    become_client();
    receive_packet(packet(0xC5, {sig_bytes(SIG_CITADEL)}), SERVER_HOST, true);
    EXPECT_NE(world_->ship_of(citadel_)->flags & SHIP_DEPART_WARP, 0u);

    local_net_player->flags |= NPF_INGAME_JOIN;
    const std::vector<ubyte> kill = packet(0xD2, {sig_bytes(SIG_ALPHA2), sig_bytes(SIG_ALPHA1), sig_bytes(0),
                                                  float_bytes(1.0f), {0, 0x2, 0}});
    receive_packet(kill, SERVER_HOST, true);
    EXPECT_NE(obj_array[alpha2_].type, OBJ_SHIP);
}
// A missile of a client's ship: the other clients hear of it reliably, the
// shooter alone gets SECONDARY_FIRED_OWN, and the shooter's run makes the
// missile on its own ship under the server's signature.
TEST_F(FlightPackets, AClientsMissileReachesItAsItsOwnShot)
{
    start_scene();
    become_server();
    net_players[1].objnum = alpha1_;
    obj_array[alpha1_].flags |= OBJ_FLAG_PLAYER_SHIP;
    world_->ai_of(alpha1_)->target_obj = citadel_;
    world_->ai_of(alpha1_)->target_sig = obj_array[citadel_].signature;
    ASSERT_GT(ship_fire_secondary_weapon(&obj_array[alpha1_], 0), 0);
    multi_flush_send_buffers();
    const auto shots = testutil::flight_packets_of(*transport_, 0xA0);
    const auto own = testutil::flight_packets_of(*transport_, 0xA1);
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_TRUE(shots[0].reliable);
    EXPECT_TRUE(own[0].reliable);
    EXPECT_EQ(shots[0].socket, 6);  // the other client
    EXPECT_EQ(own[0].socket, 5);    // the shooter
    EXPECT_EQ(std::vector<ubyte>(shots[0].bytes.begin() + 3, shots[0].bytes.end()),
              std::vector<ubyte>(own[0].bytes.begin() + 1, own[0].bytes.end()));
    const int server_sig = own[0].bytes[1] | (own[0].bytes[2] << 8);

    start_scene();
    become_client();
    world_->set_player_pointers(alpha1_);
    multi_netsig_set(0x8700, MULTI_SIG_NON_PERMANENT);
    receive_packet(own[0].bytes, SERVER_HOST, true);
    int made = 0;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        if (obj_array[i].type == OBJ_WEAPON && obj_array[i].parent == alpha1_) {
            made++;
            EXPECT_EQ(obj_array[i].net_signature, server_sig);
        }
    }
    EXPECT_EQ(made, 1);
}

// A reinforcement the server made available is one here too; an index past
// the table changes nothing.
TEST_F(FlightPackets, AReinforcementBecomesAvailable)
{
    start_scene();
    become_client();
    const int saved_count = Num_reinforcements;
    const reinforcement saved = Reinforcements[0];
    Num_reinforcements = 1;
    Reinforcements[0].flags = 0;
    receive_packet({0xDB, 1, 0, 0, 0}, SERVER_HOST, true);
    EXPECT_EQ(Reinforcements[0].flags, 0);
    receive_packet({0xDB, 0, 0, 0, 0}, SERVER_HOST, true);
    EXPECT_EQ(Reinforcements[0].flags, REINFORCEMENT_AVAILABLE);
    Reinforcements[0] = saved;
    Num_reinforcements = saved_count;
}
// The server's cargo notices about a subsystem and the mission's hiding of
// a ship's cargo change the marks on a client; a notice naming no subsystem
// of the ship changes nothing.
TEST_F(FlightPackets, CargoNoticesFromTheServer)
{
    start_scene();
    become_client();
    ship *cship = world_->ship_of(citadel_);
    ship_subsys *sensors = ship_find_subsys_by_name(cship, "sensors");
    ASSERT_NE(sensors, nullptr);
    const ubyte index = (ubyte)ship_get_subsys_index(sensors, citadel_);
    receive_packet(packet(0x1C, {sig_bytes(SIG_CITADEL), {250}}), SERVER_HOST, true);
    EXPECT_EQ(sensors->flags & SSF_CARGO_REVEALED, 0);
    receive_packet(packet(0x1C, {sig_bytes(SIG_CITADEL), {index}}), SERVER_HOST, true);
    EXPECT_NE(sensors->flags & SSF_CARGO_REVEALED, 0);
    receive_packet(packet(0xEE, {sig_bytes(SIG_CITADEL), {index}}), SERVER_HOST, true);
    EXPECT_EQ(sensors->flags & SSF_CARGO_REVEALED, 0);

    receive_packet(packet(0x0E, {sig_bytes(SIG_CITADEL)}), SERVER_HOST, true);
    EXPECT_NE(cship->flags & SHIP_CARGO_REVEALED, 0u);
    receive_packet(packet(0xED, {sig_bytes(SIG_CITADEL)}), SERVER_HOST, true);
    EXPECT_EQ(cship->flags & SHIP_CARGO_REVEALED, 0u);
    // A client sends nothing back for what its server told it.
    multi_flush_send_buffers();
    EXPECT_TRUE(testutil::flight_packets(*transport_).empty());
}
// Docking and undocking on the server reach a client as AI_STATE_UPDATE with
// both dock points; the client docks and undocks the same two ships.
TEST_F(FlightPackets, DockingAndUndockingFollowTheServer)
{
    std::vector<FrameSends> frames;
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "client");
        start_scene();
        const int ferry = world_->create_ship("Ferry", {0.0f, 30.0f, 0.0f}, nullptr, 0, "Support 1");
        ASSERT_GE(ferry, 0);
        obj_array[ferry].net_signature = 0x104;
        object *f = &obj_array[ferry];
        object *a1 = &obj_array[alpha1_];
        if (server) {
            become_server();
            ai_do_objects_docked_stuff(f, 0, a1, 0);
            ASSERT_TRUE(dock_check_docked_with(f, a1));
            frames.push_back(frame());
            ai_do_objects_undocked_stuff(f, a1);
            frames.push_back(frame());
            const auto docked = of_type(frames[0], 0xA6);
            ASSERT_EQ(docked.size(), 1u);
            EXPECT_EQ(docked[0], (std::vector<ubyte>{0xA6, 0x04, 0x01, 1, SIG_ALPHA1 & 0xFF, SIG_ALPHA1 >> 8, 0, 0}));
            const auto undocked = of_type(frames[1], 0xA6);
            ASSERT_EQ(undocked.size(), 1u);
            EXPECT_EQ(undocked[0], (std::vector<ubyte>{0xA6, 0x04, 0x01, 2, SIG_ALPHA1 & 0xFF, SIG_ALPHA1 >> 8}));
        } else {
            become_client();
            receive(frames[0], SERVER_HOST);
            EXPECT_TRUE(dock_check_docked_with(f, a1));
            EXPECT_EQ(dock_find_dockpoint_used_by(f, a1), 0);
            receive(frames[1], SERVER_HOST);
            EXPECT_FALSE(dock_check_docked_with(f, a1));
        }
    }
}
// The server's primary fire of an AI ship fires it on a client, continuous
// weapons included, and leaves its trigger as it was; the client's own ship
// named by such a notice is not fired again.
TEST_F(FlightPackets, AnAiShipsPrimaryFireKeepsItsTrigger)
{
    start_scene();
    become_client();
    world_->set_player_pointers(alpha1_);
    const auto shots_of = [](int parent) {
        int n = 0;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            n += obj_array[i].type == OBJ_WEAPON && obj_array[i].parent == parent;
        }
        return n;
    };
    for (const bool trigger : {false, true}) {
        ship *shipp = world_->ship_of(alpha2_);
        for (int b = 0; b < MAX_SHIP_PRIMARY_BANKS; b++) {
            shipp->weapons.next_primary_fire_stamp[b] = timestamp(0);
        }
        shipp->flags = trigger ? (shipp->flags | SHIP_TRIGGER_DOWN) : (shipp->flags & ~(uint)SHIP_TRIGGER_DOWN);
        const int before = shots_of(alpha2_);
        receive_packet(packet(0x2B, {sig_bytes(SIG_ALPHA2)}), SERVER_HOST, false);
        EXPECT_GT(shots_of(alpha2_), before);
        EXPECT_EQ((shipp->flags & SHIP_TRIGGER_DOWN) != 0, trigger);
    }
    const int own_before = shots_of(alpha1_);
    receive_packet(packet(0x2B, {sig_bytes(SIG_ALPHA1)}), SERVER_HOST, false);
    EXPECT_EQ(shots_of(alpha1_), own_before);
}
// A player's death carries the killer's block: the server fills it from the
// dead player's record, and the client stores it in the record of the player
// who flies the ship (here its own), marking the local player dead.
TEST_F(FlightPackets, APlayersDeathCarriesItsKiller)
{
    start_scene();
    become_server();
    player saved_pilot = Players[1];
    net_players[1].objnum = alpha1_;
    net_players[1].pilot = &Players[1];
    obj_array[alpha1_].flags |= OBJ_FLAG_PLAYER_SHIP;
    Players[1].killer_objtype = OBJ_SHIP;
    Players[1].killer_species = 1;
    Players[1].killer_weapon_index = 3;
    const char name[] = "Killer of thirty-one characters";  // the most its field holds
    static_assert(sizeof(name) == sizeof(Players[1].killer_parent_name), "31 characters");
    std::memcpy(Players[1].killer_parent_name, name, sizeof(name));
    send_ship_kill(&obj_array[alpha1_], &obj_array[alpha2_], 1.0f, 0);
    const auto kills = of_type(frame(), 0xD2);
    Players[1] = saved_pilot;
    ASSERT_EQ(kills.size(), 1u);
    const std::vector<ubyte> &k = kills[0];
    ASSERT_GE(k.size(), 21u);
    EXPECT_EQ(k[13], 1);
    EXPECT_EQ(k[14], OBJ_SHIP);
    EXPECT_EQ(k[15], 1);
    EXPECT_EQ(k[16], 3);
    int length;
    std::memcpy(&length, &k[17], 4);
    EXPECT_EQ(length, 31);
    EXPECT_EQ(k.size(), 21u + 31u);

    start_scene();
    become_client();
    world_->set_player_pointers(alpha1_);
    player saved_local = Players[0];
    net_players[0].objnum = alpha1_;
    net_players[0].pilot = &Players[0];
    Players[0].killer_objtype = -1;
    receive_packet(k, SERVER_HOST, true);
    EXPECT_EQ(Players[0].killer_objtype, OBJ_SHIP);
    EXPECT_EQ(Players[0].killer_species, 1);
    EXPECT_EQ(Players[0].killer_weapon_index, 3);
    EXPECT_EQ(std::string(Players[0].killer_parent_name), "Killer of thirty-one characters");
    EXPECT_NE(game_mode & GM_DEAD_DIED, 0);
    EXPECT_NE(world_->ship_of(alpha1_)->flags & SHIP_DYING, 0u);
    Players[0] = saved_local;
}
// A laser that hits a client's ship on the server is reported to that
// client alone, unreliably, with the class, the whole damage, the push and
// the hit point; a countermeasure's success goes to the flyer alone too.
TEST_F(FlightPackets, HitsAndEvasionsAreToldToTheShipsPlayer)
{
    start_scene();
    become_server();
    net_players[1].objnum = alpha1_;
    obj_array[alpha1_].flags |= OBJ_FLAG_PLAYER_SHIP;
    const int laser_class = weapon_class_lookup_by_name("Red Laser");
    vec3d from = obj_array[alpha1_].pos;
    from.z -= 40.0f;
    const int laser = weapon_create(&from, nullptr, laser_class, -1);
    ASSERT_GE(laser, 0);
    std::vector<FlightPacket> hits;
    for (int f = 0; f < 30 && hits.empty(); f++) {
        world_->step(1);
        multi_flush_send_buffers();
        hits = testutil::flight_packets_of(*transport_, 0x1A);
    }
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FALSE(hits[0].reliable);
    EXPECT_EQ(std::memcmp(hits[0].to.addr, net_players[1].addr.addr, 4), 0);
    EXPECT_EQ(hits[0].bytes[1], laser_class);
    EXPECT_GT(hits[0].bytes[2] | (hits[0].bytes[3] << 8), 0);

    transport_->clear();
    send_countermeasure_result(alpha2_);  // nobody flies it
    send_countermeasure_result(alpha1_);
    multi_flush_send_buffers();
    const auto evaded = testutil::flight_packets_of(*transport_, 0xDA);
    ASSERT_EQ(evaded.size(), 1u);
    EXPECT_FALSE(evaded[0].reliable);
    EXPECT_EQ(std::memcmp(evaded[0].to.addr, net_players[1].addr.addr, 4), 0);
    EXPECT_EQ(evaded[0].bytes.size(), 1u);
}
}  // namespace
