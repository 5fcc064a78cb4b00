// The control-action relay through the flight frame: a client's actions
// gathered into CONTROL_ACTION at most every 350 ms, sent again until the
// server's echo comes back, run by the server once per sequence number and
// by the client on the echo. The datagrams and reliable messages pass the
// recording transport; the game clock is the test's.

#include "network/multi_control.h"

#include "controlconfig/controlsconfig.h"
#include "globalincs/gamemode.h"
#include "io/key.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "support/net_state.h"
#include "support/recording_transport.h"
#include "support/sdl_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// One CONTROL_ACTION as it travels.
struct control_packet {
    int sequence;
    uint bits[4];
};

Bytes control_bytes(int sequence, uint w0, uint w1, uint w2, uint w3)
{
    Bytes out(CONTROL_ACTION_PACKET_SIZE);
    packet_writer w(out.data(), (int)out.size());
    w.put_header(0xA4);
    w.put_int(sequence);
    w.put_uint(w0);
    w.put_uint(w1);
    w.put_uint(w2);
    w.put_uint(w3);
    return out;
}

// The bit of an action in its word.
uint bit_of(int action)
{
    return 1u << (action % 32);
}

const int INCREASE_WEAPON_BIT_WORD = INCREASE_WEAPON / 32;

// Both machines' tables of net players and their netgame, so that one
// process can play the client and then the server of the same game.
struct machine {
    net_player players[MAX_NET_PLAYERS];
    netgame_info game;
};

class ControlRelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        input_ = std::make_unique<missionrunner::FlightInput>();
        ASSERT_TRUE(input_->ok()) << SDL_GetError();
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        runner_->use_bundled_data();
        ASSERT_TRUE(runner_->start("nw-freighter.cv2")) << runner_->report_text();
        runner_->set_full_frames(true);
        missionrunner::use_test_clock();
        missionrunner::reset_frame_time();
        missionrunner::record_frames();
        control_bindings_reset_defaults();
        saved_.reset(new testutil::SavedNetState());
        saved_mode_ = game_mode;
        transport_.reset(new RecordingTransport());
        wingman_ = ship_named("Alpha 2");
        ASSERT_NE(wingman_, nullptr);
        ASSERT_NE(player_obj, nullptr);
        build_client();
        build_server();
        play(client_);
        multi_control_level_init();
    }
    void TearDown() override
    {
        transport_.reset();
        game_mode = saved_mode_;
        saved_.reset();
        multi_control_level_init();
    }

    static object *ship_named(const char *name)
    {
        const int shipnum = ship_find_by_name(name, 0);
        return shipnum < 0 ? nullptr : &obj_array[Ships[shipnum].objnum];
    }
    static int weapon_level(const object *objp) { return Ships[objp->instance].ets_weapon_level; }

    // The client (entry 0, id 100, socket 5) flying the player's ship, its
    // server entry 1 (id 101) at 10.0.0.1.
    void build_client()
    {
        net_player *p = client_.players;
        p[0].flags = NPF_CONNECTED;
        p[0].player_id = 100;
        p[0].reliable_socket = 5;
        p[0].addr = test_address(2);
        p[0].objnum = OBJ_INDEX(player_obj);
        p[0].pilot = Player;
        p[1].flags = NPF_CONNECTED | NPF_SERVER;
        p[1].player_id = 101;
        p[1].reliable_socket = 6;
        p[1].addr = test_address(1);
        client_.game.server_addr = test_address(1);
        client_.game.state = NETGAME_STATE_IN_MISSION;
    }
    // The server (entry 0) whose client (entry 1, id 100, socket 11, at
    // 10.0.0.2) flies "Alpha 2".
    void build_server()
    {
        net_player *p = server_.players;
        p[0].flags = NPF_CONNECTED | NPF_SERVER;
        p[0].player_id = 101;
        p[0].objnum = OBJ_INDEX(player_obj);
        p[0].pilot = Player;
        p[1].flags = NPF_CONNECTED;
        p[1].player_id = 100;
        p[1].reliable_socket = 11;
        p[1].addr = test_address(2);
        p[1].objnum = OBJ_INDEX(wingman_);
        server_.game.state = NETGAME_STATE_IN_MISSION;
    }
    // Makes this process the machine m, keeping the other one's tables.
    void play(machine &m)
    {
        if (current_) {
            for (int i = 0; i < MAX_NET_PLAYERS; i++) {
                current_->players[i] = net_players[i];
            }
            current_->game = netgame;
        }
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_players[i] = m.players[i];
        }
        netgame = m.game;
        local_net_player = &net_players[0];
        game_mode = (saved_mode_ & ~GM_NORMAL) | GM_MULTIPLAYER;
        current_ = &m;
    }

    // One flight frame inside the network step: what arrived is walked
    // first, what the frame queued leaves after it. key: typed this frame.
    void frame(SDLKey key = SDLK_UNKNOWN)
    {
        if (key != SDLK_UNKNOWN) {
            testutil::push_key(key, true);
            testutil::push_key(key, false);
        }
        os_poll();
        multi_receive_packets();
        runner_->step(1);
        multi_flush_send_buffers();
    }
    // Frames until ms of game time have passed.
    void frames_for(int ms)
    {
        const int start = timestamp_now();
        while (timestamp_now() - start < ms) {
            frame();
        }
    }

    // The CONTROL_ACTION packets of every datagram sent so far, in order;
    // the transport is emptied.
    std::vector<control_packet> sent_controls()
    {
        std::vector<control_packet> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable) {
                continue;
            }
            packet_reader r(s.bytes.data(), (int)s.bytes.size());
            while (r.remaining() >= CONTROL_ACTION_PACKET_SIZE && s.bytes[r.offset()] == 0xA4) {
                r.get_ubyte();
                control_packet c;
                c.sequence = r.get_int();
                for (uint &w : c.bits) {
                    w = r.get_uint();
                }
                out.push_back(c);
            }
            EXPECT_EQ(r.remaining(), 0) << "only control actions travel in these frames";
        }
        transport_->clear();
        return out;
    }
    // The reliable messages sent on a socket; the transport is emptied.
    // The control echoes sent reliably on the socket; the mission state
    // packets the server's script sends every frame are left out.
    Bytes reliable_on(int socket)
    {
        Bytes out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                out.insert(out.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        transport_->clear();
        const int event_status_length = 19;
        for (size_t at = 0; at < out.size();) {
            if (out[at] == 0x2D && at + event_status_length <= out.size()) {
                out.erase(out.begin() + (long)at, out.begin() + (long)at + event_status_length);
            } else {
                at += out[at] == 0xA4 ? CONTROL_ACTION_PACKET_SIZE : 1;
            }
        }
        return out;
    }

    std::unique_ptr<missionrunner::FlightInput> input_;
    std::unique_ptr<missionrunner::MissionRunner> runner_;
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<RecordingTransport> transport_;
    int saved_mode_ = 0;
    object *wingman_ = nullptr;
    machine client_;
    machine server_;
    machine *current_ = nullptr;
};

// The key of "Increase Weapon Energy" and of "Cycle Secondary Weapon Bank".
const SDLKey WEAPON_ENERGY_KEY = SDLK_INSERT;
const SDLKey SECONDARY_BANK_KEY = SDLK_SLASH;

TEST_F(ControlRelay, TheClientWaitsForTheEchoAndGathersActionsWithin350Ms)
{
    const int level = weapon_level(player_obj);
    frame(WEAPON_ENERGY_KEY);
    std::vector<control_packet> sent = sent_controls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sequence, 0);
    EXPECT_EQ(sent[0].bits[INCREASE_WEAPON_BIT_WORD], bit_of(INCREASE_WEAPON));
    EXPECT_EQ(weapon_level(player_obj), level) << "nothing happens before the server answers";

    // The server's echo arrives: the ship changes once.
    transport_->inject_reliable(5, control_bytes(0, sent[0].bits[0], sent[0].bits[1], sent[0].bits[2],
                                                 sent[0].bits[3]));
    frame();
    EXPECT_EQ(weapon_level(player_obj), level + 2);

    // Two actions typed in frames within 350 ms of the last send go together.
    frame(SECONDARY_BANK_KEY);
    frame(WEAPON_ENERGY_KEY);
    EXPECT_TRUE(sent_controls().empty()) << "still inside the 350 ms";
    frames_for(CONTROL_SEND_INTERVAL_MS);
    sent = sent_controls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sequence, 1);
    EXPECT_EQ(sent[0].bits[INCREASE_WEAPON_BIT_WORD], bit_of(INCREASE_WEAPON));
    EXPECT_EQ(sent[0].bits[CYCLE_SECONDARY / 32], bit_of(CYCLE_SECONDARY));
}

// Targeting and the other actions carried out on the client alone never
// travel: a client typing only those sends nothing.
TEST_F(ControlRelay, LocalOnlyActionsAreNotSent)
{
    ASSERT_EQ(Control_config[TARGET_NEXT].key_id, KEY_T);
    frame(SDLK_t);
    frames_for(2 * CONTROL_SEND_INTERVAL_MS);
    EXPECT_TRUE(sent_controls().empty());
    frame(WEAPON_ENERGY_KEY);
    frames_for(CONTROL_SEND_INTERVAL_MS);
    const std::vector<control_packet> sent = sent_controls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sequence, 0) << "no number went to the local-only key";
}

TEST_F(ControlRelay, IdleFramesSendNothingButRestartTheWait)
{
    frames_for(1000);
    EXPECT_TRUE(sent_controls().empty());

    // The last idle send step set the wait; a key typed just after it
    // goes out only when the wait is over, with the first number.
    frames_for(CONTROL_SEND_INTERVAL_MS);
    frame(WEAPON_ENERGY_KEY);
    const int typed = timestamp_now();
    std::vector<control_packet> sent;
    while (sent.empty() && timestamp_now() - typed < 1000) {
        frame();
        sent = sent_controls();
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sequence, 0) << "idle steps use no number";
    EXPECT_GT(timestamp_now() - typed, 0);
}

// A send stamp far ahead is one set before the game clock went back (a new
// level restarts it): it does not hold the next set back. One only a little
// ahead does.
TEST_F(ControlRelay, ASendStampMoreThan800MsAheadDoesNotBlock)
{
    frames_for(2000);
    const int sent_at = timestamp_now();

    struct {
        const char *what;
        int back_ms;
        bool sent_at_once;
    } cases[] = {{"clock back 600 ms: the stamp lies 950 ms ahead", 600, true},
                 {"clock back 300 ms: the stamp lies 650 ms ahead", 300, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        multi_control_level_init();
        net_players[0].control_history_count = 0;
        frame(WEAPON_ENERGY_KEY);
        ASSERT_EQ(sent_controls().size(), 1u);
        timestamp_set_ticker(timestamp_now() - c.back_ms);
        frame(SECONDARY_BANK_KEY);
        const std::vector<control_packet> sent = sent_controls();
        // The unanswered first set goes again with the new one.
        EXPECT_EQ(sent.size(), c.sent_at_once ? 2u : 0u);
        timestamp_set_ticker(sent_at + 5000);
        frame();
        sent_controls();
    }
}

TEST_F(ControlRelay, ALostDatagramIsSentAgainAndRunsOnceOnBothMachines)
{
    const int client_level = weapon_level(player_obj);

    frame(WEAPON_ENERGY_KEY);
    std::vector<control_packet> lost = sent_controls();
    ASSERT_EQ(lost.size(), 1u);

    // The first datagram never arrives; the next send step carries the set
    // again under its own number.
    frames_for(CONTROL_SEND_INTERVAL_MS);
    std::vector<control_packet> again = sent_controls();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].sequence, lost[0].sequence);
    EXPECT_EQ(again[0].bits[INCREASE_WEAPON_BIT_WORD], bit_of(INCREASE_WEAPON));
    frames_for(CONTROL_SEND_INTERVAL_MS);
    ASSERT_EQ(sent_controls().size(), 1u) << "still unanswered";

    // The server hears the set twice (a resend and a duplicated datagram):
    // it runs it for the client's ship and echoes it once.
    const Bytes packet = control_bytes(again[0].sequence, again[0].bits[0], again[0].bits[1],
                                       again[0].bits[2], again[0].bits[3]);
    play(server_);
    const int wingman_level = weapon_level(wingman_);
    transport_->inject_datagram(test_address(2), packet);
    transport_->inject_datagram(test_address(2), packet);
    frame();
    EXPECT_EQ(weapon_level(wingman_), wingman_level + 2);
    const Bytes echo = reliable_on(11);
    EXPECT_EQ(echo, packet);
    EXPECT_EQ(weapon_level(player_obj), client_level) << "the server's own ship stays";

    // The client runs its set on the echo, once, even when it arrives twice,
    // and sends it no more.
    play(client_);
    transport_->inject_reliable(5, echo);
    transport_->inject_reliable(5, echo);
    frame();
    EXPECT_EQ(weapon_level(player_obj), client_level + 2);
    frames_for(2 * CONTROL_SEND_INTERVAL_MS);
    EXPECT_TRUE(sent_controls().empty());
}

TEST_F(ControlRelay, TheServerRunsEachNumberOnceAndOnlyForAPlayingSender)
{
    play(server_);
    const int level = weapon_level(wingman_);
    const struct {
        const char *what;
        uint sender_flags;
        net_addr from;
        int sequence;
        int runs;
    } cases[] = {
        {"a new number", NPF_CONNECTED, test_address(2), 4, 1},
        {"the same number again", NPF_CONNECTED, test_address(2), 4, 0},
        {"the next number", NPF_CONNECTED, test_address(2), 5, 1},
        {"an observer", NPF_CONNECTED | NPF_OBSERVER, test_address(2), 6, 0},
        {"a stranger", NPF_CONNECTED, test_address(9), 7, 0},
    };
    int expected = level;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        net_players[1].flags = c.sender_flags;
        const Bytes packet = control_bytes(c.sequence, 0, 0, bit_of(INCREASE_WEAPON), 0);
        transport_->inject_datagram(c.from, packet);
        frame();
        expected += 2 * c.runs;
        EXPECT_EQ(weapon_level(wingman_), expected);
        EXPECT_EQ(reliable_on(11), c.runs ? packet : Bytes());
    }
}

// A peer's set names no action beyond the table: such bits are dropped
// before the server runs or echoes the set.
TEST_F(ControlRelay, TheServerDropsBitsBeyondTheActionTable)
{
    play(server_);
    const int level = weapon_level(wingman_);
    net_players[1].flags = NPF_CONNECTED;
    const uint beyond = ~((1u << (CONTROL_ACTION_COUNT - 96)) - 1u);
    transport_->inject_datagram(test_address(2), control_bytes(4, 0, 0, bit_of(INCREASE_WEAPON), beyond));
    frame();
    EXPECT_EQ(weapon_level(wingman_), level + 2);
    EXPECT_EQ(reliable_on(11), control_bytes(4, 0, 0, bit_of(INCREASE_WEAPON), 0));
}

// The server keeps the last 30 numbers a client sent: an old one beyond
// them counts as new again, one within them does not.
TEST_F(ControlRelay, TheServersHistoryHoldsTheLast30Numbers)
{
    play(server_);
    for (int seq = 0; seq < NET_PLAYER_CONTROL_HISTORY + 1; seq++) {
        transport_->inject_datagram(test_address(2), control_bytes(seq, 0, 0, 0, 0));
    }
    frame();
    EXPECT_EQ(net_players[1].control_history_count, NET_PLAYER_CONTROL_HISTORY);
    EXPECT_EQ(multi_control_history_find(&net_players[1], 0, 0), 0);
    EXPECT_EQ(multi_control_history_find(&net_players[1], 1, 0), 1);
    EXPECT_EQ(multi_control_history_find(&net_players[1], NET_PLAYER_CONTROL_HISTORY, 0), 1);
}

TEST(ControlHistory, FindAndRemove)
{
    net_player pl;
    EXPECT_EQ(multi_control_history_find(&pl, 0, 0), 0) << "empty";
    EXPECT_EQ(multi_control_history_find(nullptr, 0, 0), 0);
    for (int i = 0; i < 3; i++) {
        pl.control_history[i].sequence = 10 + i;
        pl.control_history[i].action_bits[0] = i;
    }
    pl.control_history_count = 3;
    EXPECT_EQ(multi_control_history_find(&pl, 13, 1), 0);
    EXPECT_EQ(multi_control_history_find(&pl, 11, 0), 1);
    EXPECT_EQ(pl.control_history_count, 3);
    EXPECT_EQ(multi_control_history_find(&pl, 11, 1), 1);
    EXPECT_EQ(pl.control_history_count, 2);
    EXPECT_EQ(pl.control_history[1].sequence, 12);
    EXPECT_EQ(pl.control_history[1].action_bits[0], 2);
    EXPECT_EQ(multi_control_history_find(&pl, 11, 0), 0);
    // A count beyond the table reads only the table.
    pl.control_history_count = 1000;
    EXPECT_EQ(multi_control_history_find(&pl, 12, 0), 1);
}

// Bits whose action does not run stay set in the caller's copy.
TEST_F(ControlRelay, BitsOfActionsThatFailStaySet)
{
    play(server_);
    net_players[1].flags |= NPF_RESPAWNING;
    uint bits[4] = {0, 0, bit_of(INCREASE_WEAPON), 0};
    multi_apply_control_actions(&net_players[1], bits, 0);
    EXPECT_EQ(bits[INCREASE_WEAPON_BIT_WORD], bit_of(INCREASE_WEAPON));
    EXPECT_EQ(executing_remote_actions, 0);
    net_players[1].flags &= ~NPF_RESPAWNING;
    multi_apply_control_actions(&net_players[1], bits, 0);
    EXPECT_EQ(bits[INCREASE_WEAPON_BIT_WORD], 0u);
}

}  // namespace
