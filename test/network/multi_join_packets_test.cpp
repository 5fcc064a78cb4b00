// The join handshake's packets as the receive walk hands them to their
// handlers on a server, a client and a host: the join request record, the
// acceptance and its announcement to the others, the rejections in their
// popup, the newcomer announced, the details of everyone already there in
// packets of at most 512 bytes, and the restricted-join question and its
// answers, with the packets caught by the recording transport.

#include "network/multi_join.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "hud/hudmessage.h"
#include "io/key.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/packet_builder.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/played_sounds.h"
#include "support/popup_answers.h"
#include "support/recording_transport.h"
#include "support/scoped_ship_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::PlayedSounds;
using testutil::PopupAnswers;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

void no_event(int, int) {}
void no_state(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

using Packet = testutil::PacketBuilder;

// A NEW_PLAYER packet.
Bytes new_player(int index, const net_addr &addr, int id, uint flags, const std::string &callsign,
                 const std::string &image, const std::string &squad_image, const std::string &squad, int team)
{
    return Packet(0xB4)
        .i32(index)
        .addr(addr)
        .u16(id)
        .i32((int)flags)
        .str(callsign)
        .str(image)
        .str(squad_image)
        .str(squad)
        .u8(team)
        .bytes();
}

Bytes cat_bytes(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes restricted_query(int sub_code, int code, const std::string &text)
{
    return Packet(0x27).u8(sub_code).u8(code).str(text).bytes();
}

// The HUD's lines, oldest first.
std::vector<std::string> hud_lines()
{
    std::vector<std::string> out;
    for (scrollback_line *l = Scrollback_used.next; l && l != &Scrollback_used; l = l->next) {
        out.push_back(l->text ? l->text : "");
    }
    return out;
}

// ---------------------------------------------------------------------------
// The request record.

TEST(JoinRequestRecord, TheFieldsLieAtTheirOffsetsLittleEndian)
{
    join_request jr;
    std::strcpy(jr.passwd, "secret");
    std::strcpy(jr.callsign, "Alpha");
    std::strcpy(jr.image_filename, "alpha.pcx");
    std::strcpy(jr.squad_filename, "wolves");
    jr.player_rank = 7;
    jr.flags = JOIN_FLAG_AS_OBSERVER | JOIN_FLAG_TABLES_INVALID;
    jr.tracker_id = -2;
    jr.player_options_flags = 0x01020304;
    jr.player_options_update = 3;
    std::strcpy(jr.squad_name, "Night Wolves");
    ubyte out[JOIN_REQUEST_SIZE];
    std::memset(out, 0xEE, sizeof(out));
    join_request_write(&jr, out);

    EXPECT_STREQ((const char *)out + 0, "secret");
    EXPECT_STREQ((const char *)out + 17, "Alpha");
    EXPECT_STREQ((const char *)out + 46, "alpha.pcx");
    EXPECT_STREQ((const char *)out + 79, "wolves");
    EXPECT_EQ(out[112], 7);
    EXPECT_EQ(out[113], 0x5);
    EXPECT_EQ(out[114], 0);
    EXPECT_EQ(out[115], 0);
    EXPECT_EQ(Bytes(out + 116, out + 120), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(out + 120, out + 124), (Bytes{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(Bytes(out + 124, out + 128), (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(out[128], 46);
    EXPECT_EQ(out[129], 46);
    EXPECT_STREQ((const char *)out + 130, "Night Wolves");
    EXPECT_EQ(out[163], 0);
    // Nothing of the texts' rooms is left unwritten.
    for (int i = 0; i < JOIN_REQUEST_SIZE; i++) {
        EXPECT_NE(out[i], 0xEE) << "byte " << i;
    }

    join_request back;
    join_request_read(&back, out);
    EXPECT_STREQ(back.passwd, "secret");
    EXPECT_STREQ(back.callsign, "Alpha");
    EXPECT_STREQ(back.image_filename, "alpha.pcx");
    EXPECT_STREQ(back.squad_filename, "wolves");
    EXPECT_EQ(back.player_rank, 7);
    EXPECT_EQ(back.flags, 0x5);
    EXPECT_EQ(back.tracker_id, -2);
    EXPECT_EQ(back.player_options_flags, 0x01020304);
    EXPECT_EQ(back.player_options_update, 3);
    EXPECT_EQ(back.version, 46);
    EXPECT_EQ(back.version2, 46);
    EXPECT_STREQ(back.squad_name, "Night Wolves");
}

TEST(JoinRequestRecord, UnterminatedTextsAreCutAtTheirFieldsLastByte)
{
    ubyte in[JOIN_REQUEST_SIZE];
    std::memset(in, 'x', sizeof(in));
    join_request jr;
    join_request_read(&jr, in);
    EXPECT_EQ(std::string(jr.passwd), std::string(16, 'x'));
    EXPECT_EQ(std::string(jr.callsign), std::string(28, 'x'));
    EXPECT_EQ(std::string(jr.image_filename), std::string(32, 'x'));
    EXPECT_EQ(std::string(jr.squad_filename), std::string(32, 'x'));
    EXPECT_EQ(std::string(jr.squad_name), std::string(32, 'x'));
    EXPECT_EQ(jr.version, 'x');
}

TEST(JoinRequestRecord, EveryRefusalHasItsText)
{
    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {0, "You have been rejected because the game is not in an appropriate state to accept"},
        {1, "You have been rejected because this is a Tessarun Online game and you are not a registered Tessarun "
            "Online pilot"},
        {2, "You have been rejected because this is a password protected game"},
        {3, "You have been rejected because this is a closed game and the mission is in progress"},
        {4, "You have been rejected because this is a rank limited game and your rank is too high"},
        {5, "You have been rejected because this is a rank limited game and your rank is too low"},
        {6, "You have been rejected because there is an identical player already in the game"},
        {7, "You have been rejected because the game is full"},
        {8, "You have been rejected because the netgame is forming and the host has temporarily closed it"},
        {9, "You have been rejected because you are banned from this server"},
        {10, "You have been rejected because this game does not allow observers"},
        {11, "You cannot join at this time since someone else is currently joining.  Try again shortly."},
        {12, "You cannot join this game because you are running an older version of Corvessan than the server.  "
             "Exit Corvessan, and choose the 'Update Corvessan' button in the Corvessan launcher to download the "
             "latest version of Corvessan."},
        {14, "You cannot join a game in progress unless it is a dogfight mission."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_NE(multi_join_reject_text(c.code), nullptr);
        EXPECT_STREQ(multi_join_reject_text(c.code), c.text);
    }
    for (int code : {13, -1, 15, 255}) {
        EXPECT_EQ(multi_join_reject_text(code), nullptr) << code;
    }
}

// ---------------------------------------------------------------------------
// The packets on a server, a client and a host.

class JoinPackets : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        for (int i = 0; i < MAX_PLAYERS; i++) {
            saved_pilots_[i] = Players[i];
        }
        std::strcpy(saved_mission_, Current_mission_filename);
        saved_skill_ = game_skill_level;
        Player = &Players[0];
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        testutil::copy_popup_art(log_->game_root());
        testutil::write_tone_sounds(log_->game_root());
        cfile_exit();
        ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        network_settings.protocol = NET_TCP;
        *multi_join_restricted() = multi_restricted_join();
        for (int i = 0; i < 4; i++) {
            pilots_[i] = player();
        }
        std::strcpy(pilots_[0].callsign, "Alpha");
        std::strcpy(pilots_[1].callsign, "Beta");
        std::strcpy(pilots_[2].callsign, "Gamma");
        std::strcpy(pilots_[3].callsign, "Delta");
    }
    void TearDown() override
    {
        sounds_.reset();
        role_.reset();
        recorder_.reset();
        transport_.reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        *multi_join_restricted() = multi_restricted_join();
        cfile_exit();
        log_.reset();
        net_clock_set(nullptr);
        game_skill_level = saved_skill_;
        saved_.reset();
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i] = saved_pilots_[i];
        }
        std::strcpy(Current_mission_filename, saved_mission_);
    }

    // The server (entry 0, id 100) of clients Alpha (entry 1, id 101,
    // socket 11, 10.0.0.5) and Beta (entry 2, id 102, socket 12, 10.0.0.6);
    // or a client (entry 0, id 100, socket 5, 10.0.0.2) whose server is
    // entry 1 (10.0.0.1), with Beta another client.
    void become(NetRole::Role role, uint local_flags = 0)
    {
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        netgame.state = NETGAME_STATE_FORMING;
        role_.reset(new NetRole(role));
        net_player &self = net_players[0];
        self.flags |= local_flags;
        self.player_id = 100;
        self.reliable_socket = 5;
        const bool server = role == NetRole::SERVER;
        self.addr = test_address(server ? 1 : 2);
        netgame.server_addr = test_address(1);
        add(1, server ? test_address(5) : test_address(1), server ? 0 : NPF_SERVER, &pilots_[0]);
        add(2, test_address(6), 0, &pilots_[1]);
        netgame.server = server ? &self : &net_players[1];
        gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);
    }
    net_player &add(int index, const net_addr &addr, uint flags, player *pilot)
    {
        net_player &np = net_players[index];
        np = net_player();
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = addr;
        np.pilot = pilot;
        if (pilot) {
            pilot->flags |= PLAYER_FLAG_IN_USE;
        }
        return np;
    }

    // The bytes arrive as one message from the address.
    void receive_from(const net_addr &from, const Bytes &bytes, int reliable = 1)
    {
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &from, reliable);
    }
    void receive(int from, const Bytes &bytes) { receive_from(net_players[from].addr, bytes); }

    Bytes reliable_on(int socket)
    {
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
    std::vector<Bytes> datagrams_to(const net_addr &to)
    {
        std::vector<Bytes> all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (!s.reliable && tsnet_addr_equal(&s.to, &to) && s.to.port == to.port) {
                all.push_back(s.bytes);
            }
        }
        return all;
    }
    int recorded(const std::string &call) const
    {
        int n = 0;
        for (const std::string &c : recorder_->calls()) {
            n += c == call;
        }
        return n;
    }
    // Plays are read back from the sound layer, opened on first use.
    std::vector<std::string> sounds_started()
    {
        if (!sounds_) {
            sounds_.reset(new PlayedSounds());
        }
        return sounds_->started();
    }
    void listen_for_sounds()
    {
        sounds_started();
    }

    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    std::unique_ptr<PlayedSounds> sounds_;
    player pilots_[4] = {};
    testutil::ScopedShipClasses ship_classes_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    player saved_pilots_[MAX_PLAYERS];
    char saved_mission_[MISSION_FILENAME_LEN] = {};
    int saved_skill_ = 0;
};

TEST_F(JoinPackets, AJoinRequestGoesStraightToTheServerAsItsRecord)
{
    become(NetRole::CLIENT);
    join_request jr;
    std::strcpy(jr.callsign, "Alpha");
    jr.player_rank = 3;
    const net_addr server = test_address(9, 7810);
    send_join_request(&server, &jr);
    const std::vector<Bytes> sent = datagrams_to(server);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 165u);
    EXPECT_EQ(sent[0][0], 0xB1);
    ubyte record[JOIN_REQUEST_SIZE];
    join_request_write(&jr, record);
    EXPECT_EQ(Bytes(sent[0].begin() + 1, sent[0].end()), Bytes(record, record + JOIN_REQUEST_SIZE));
}

TEST_F(JoinPackets, AMachineThatIsNotTheServerIgnoresAJoinRequest)
{
    become(NetRole::CLIENT);
    ubyte record[JOIN_REQUEST_SIZE];
    join_request jr;
    join_request_write(&jr, record);
    Bytes packet = Packet(0xB1).raw(Bytes(record, record + JOIN_REQUEST_SIZE)).bytes();
    receive(1, packet);
    multi_flush_send_buffers();
    EXPECT_TRUE(transport_->sent().empty());
}

// The acceptance to the newcomer Gamma (entry 3 at 10.0.0.7): the accept
// code, with ACCEPT_INGAME the mission and the team, the skill, its slot,
// its id and the game's type, straight to its address; then Gamma to every
// other connected player except the server itself and a machine behind the
// newcomer's own address; the chat line and the server's log line.
TEST_F(JoinPackets, TheAcceptanceTellsTheNewcomerAndAnnouncesItToTheOthers)
{
    struct Case {
        const char *what;
        int code;
        int team;
        int tracker_id;
        Bytes body;
        const char *log_line;
    } cases[] = {
        {"a player", ACCEPT_PLAYER, -1, -1,
         Packet(0xB2).i32(8).i32(2).i32(3).u16(103).i32(NG_TYPE_COOP).bytes(), "Server accepted Gamma as new client"},
        {"into a mission in progress with a team", ACCEPT_INGAME, 1, 7,
         Packet(0xB2).i32(1).str("depot.cv2").u8(1).u8(1).i32(2).i32(3).u16(103).i32(NG_TYPE_COOP).bytes(),
         "Server accepted Gamma (tracker id 7) as new client"},
        {"an observer into a mission in progress, no team", ACCEPT_INGAME | ACCEPT_OBSERVER, -1, -1,
         Packet(0xB2).i32(5).str("depot.cv2").u8(0).i32(2).i32(3).u16(103).i32(NG_TYPE_COOP).bytes(),
         "Server accepted Gamma as new client"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER);
        transport_->clear();
        recorder_->clear();
        std::strcpy(Current_mission_filename, "depot.cv2");
        game_skill_level = 2;
        netgame.type_flags = NG_TYPE_COOP;
        net_player &gamma = add(3, test_address(7), c.code & ACCEPT_OBSERVER ? NPF_OBSERVER : 0, &pilots_[2]);
        gamma.tracker_id = c.tracker_id;
        gamma.last_heard_ms = 0;
        // A second machine behind Gamma's address hears nothing of it.
        add(4, test_address(7, 7900), 0, &pilots_[3]);
        clock_.advance_ms(250);
        const size_t log_before = log_->contents().size();

        send_join_accepted(3, c.code, c.team);
        const std::vector<Bytes> to_gamma = datagrams_to(test_address(7));
        ASSERT_EQ(to_gamma.size(), 1u);
        EXPECT_EQ(to_gamma[0], c.body);
        EXPECT_EQ(gamma.last_heard_ms, clock_.milliseconds());

        const Bytes announce = new_player(3, test_address(7), 103, gamma.flags, "Gamma", "", "", "", 0);
        EXPECT_EQ(reliable_on(11), announce);
        EXPECT_EQ(reliable_on(12), announce);
        EXPECT_TRUE(reliable_on(13).empty());
        EXPECT_TRUE(reliable_on(14).empty());
        EXPECT_TRUE(reliable_on(5).empty());
        EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<Gamma has joined>"});
        EXPECT_EQ(count_of(log_->contents().substr(log_before), c.log_line), 1);
    }
}

// The newcomer takes the acceptance from the server it asked: the slot
// becomes its own entry with the id, the accept bits, its pilot's options
// and the team; the skill level, the game type and the mission are the
// server's. With no reliable connection to be had it leaves the game.
TEST_F(JoinPackets, TheNewcomerTakesItsSlotAndLeavesWhenNoConnectionCanBeMade)
{
    become(NetRole::CLIENT);
    net_players[0].reliable_socket = -1;
    net_players[0].flags = 0;
    Player = &pilots_[0];
    pilots_[0].multi_local_options[0] = 0x5;
    pilots_[0].multi_local_options[1] = 3;
    game_skill_level = 0;
    std::strcpy(Current_mission_filename, "old.cv2");

    receive_from(test_address(1),
                 Packet(0xB2).i32(5).str("depot.cv2").u8(1).u8(1).i32(4).i32(6).u16(250).i32(0x8).bytes(), 0);

    ASSERT_EQ(local_net_player, &net_players[6]);
    const net_player &me = net_players[6];
    EXPECT_EQ(me.player_id, 250);
    EXPECT_EQ(me.flags & ~NPF_TABLES_INVALID,
              NPF_CONNECTED | NPF_NETWORKING | NPF_ACCEPT_INGAME | NPF_ACCEPT_OBSERVER);
    EXPECT_EQ(me.pilot, &pilots_[0]);
    EXPECT_EQ(me.team, 1);
    EXPECT_EQ(me.local_options.flags, 0x5u);
    EXPECT_EQ(me.local_options.obj_update_level, 3);
    EXPECT_EQ(me.file_xfer_index, -1);
    EXPECT_EQ(me.tracker_id, -1);
    EXPECT_EQ(game_skill_level, 4);
    EXPECT_EQ(netgame.type_flags, 0x8u);
    EXPECT_STREQ(Current_mission_filename, "depot.cv2");
    const net_addr server = test_address(1);
    EXPECT_TRUE(tsnet_addr_equal(&netgame.server_addr, &server));
    // The socket layer does not run here: the connection fails.
    EXPECT_EQ(me.reliable_socket, -1);
    EXPECT_EQ(recorded("request_quit 0 2 -1 -1"), 1);
}

TEST_F(JoinPackets, AMachineAlreadyConnectedToItsServerIgnoresAnotherAcceptance)
{
    become(NetRole::CLIENT);
    receive_from(test_address(1), Packet(0xB2).i32(8).i32(1).i32(6).u16(250).i32(0).bytes(), 0);
    EXPECT_EQ(local_net_player, &net_players[0]);
    EXPECT_EQ(net_players[0].player_id, 100);
    EXPECT_EQ(net_players[6].flags, 0u);
    EXPECT_TRUE(recorder_->calls().empty());
    EXPECT_NE(log_->contents().find("Ignored JOIN_ACCEPTED: already connected to the server"), std::string::npos);
}

// A refusal is shown once in a popup with its text and "Ok"; one that
// arrives while the popup is up is dropped; a code without a text shows
// nothing; the server takes no refusals.
TEST_F(JoinPackets, ARejectionIsShownOnceInAPopup)
{
    become(NetRole::CLIENT);
    net_players[0].reliable_socket = -1;
    PopupAnswers answers({SDLK_RETURN, SDLK_RETURN});
    answers.on_popup([&](int) { receive_from(test_address(1), Packet(0xB3).i32(2).bytes(), 0); });
    receive_from(test_address(1), Packet(0xB3).i32(7).bytes(), 0);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "You have been rejected because the game is full");
    EXPECT_EQ(answers.seen()[0].choices, std::vector<std::string>{"Ok"});

    receive_from(test_address(1), Packet(0xB3).i32(JOIN_QUERY_RESTRICTED).bytes(), 0);
    EXPECT_EQ(answers.count(), 1);

    become(NetRole::SERVER);
    receive(1, Packet(0xB3).i32(7).bytes());
    EXPECT_EQ(answers.count(), 1);
}

// A refusal from a machine other than the server the client asked never
// reaches the handler.
TEST_F(JoinPackets, ARejectionFromAnotherMachineIsNotShown)
{
    become(NetRole::CLIENT);
    PopupAnswers answers({SDLK_RETURN});
    receive_from(test_address(9), Packet(0xB3).i32(7).bytes(), 0);
    EXPECT_EQ(answers.count(), 0);
}

// A client learns of a newcomer: a free slot is taken with the announced
// id, flags, team and squad name (cut to the entry's 19 characters), its
// ping record fresh, the chat line shown; during a mission the HUD says so.
// A slot already in use changes nothing. Either way the setup screens play
// their join sound.
TEST_F(JoinPackets, ANewPlayerTakesAFreeSlotAndTheSetupScreensPlayTheJoinSound)
{
    PopupAnswers screen;
    struct Case {
        const char *what;
        int state;
        bool in_mission;
        bool sound;
    } cases[] = {
        {"on the client setup screen", GS_STATE_MULTI_CLIENT_SETUP, false, true},
        {"on the host setup screen", GS_STATE_MULTI_HOST_SETUP, false, true},
        {"in a mission", GS_STATE_GAME_PLAY, true, false},
    };
    const int saved_mode = game_mode;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::CLIENT);
        hud_message_init();
        gameseq_set_state(c.state, 1);
        if (c.in_mission) {
            game_mode |= GM_IN_MISSION;
            netgame.state = NETGAME_STATE_IN_MISSION;
            net_players[0].state = NETPLAYER_STATE_IN_MISSION;
        }
        net_players[3].ping.ping_avg = 40;
        recorder_->clear();
        listen_for_sounds();
        receive(1, new_player(3, test_address(7), 103, NPF_TEAM_LOCKED, "Gamma", "", "",
                              "A squadron name that runs past its field", 1));
        const net_player &np = net_players[3];
        EXPECT_TRUE(np.flags & NPF_CONNECTED);
        EXPECT_TRUE(np.flags & NPF_TEAM_LOCKED);
        EXPECT_EQ(np.player_id, 103);
        EXPECT_EQ(np.team, 1);
        EXPECT_EQ(np.ping.ping_avg, -1);
        EXPECT_EQ(np.last_heard_ms, clock_.milliseconds());
        EXPECT_STREQ(np.squad_name, "A squadron name tha");
        ASSERT_NE(np.pilot, nullptr);
        EXPECT_STREQ(np.pilot->callsign, "Gamma");
        EXPECT_FALSE(np.flags & NPF_OBSERVER);
        // The join line goes where the player can read it: the HUD's chat
        // line in flight, the chat box on the screens.
        EXPECT_EQ(recorder_->chat_lines(),
                  c.in_mission ? std::vector<std::string>{} : std::vector<std::string>{"<Gamma has joined>"});
        const std::vector<std::string> in_flight = {"Gamma has entered the game\n", "<Gamma has joined>"};
        EXPECT_EQ(hud_lines(), c.in_mission ? in_flight : std::vector<std::string>{});
        const std::vector<std::string> join_sound = {PlayedSounds::interface_file(2)};
        // In flight the chat line comes with the chat sound.
        const std::vector<std::string> chat_sound = {PlayedSounds::game_file(64)};
        EXPECT_EQ(sounds_started(), c.sound ? join_sound : chat_sound);

        // Told again: nothing changes but the sound.
        net_players[3].team = 0;
        recorder_->clear();
        const size_t log_before = log_->contents().size();
        receive(1, new_player(3, test_address(8), 110, NPF_OBSERVER, "Other", "", "", "", 1));
        EXPECT_EQ(np.player_id, 103);
        EXPECT_EQ(np.team, 0);
        EXPECT_FALSE(np.flags & NPF_OBSERVER);
        EXPECT_TRUE(recorder_->chat_lines().empty());
        EXPECT_EQ(sounds_started(), c.sound ? join_sound : std::vector<std::string>{});
        EXPECT_EQ(count_of(log_->contents().substr(log_before), "Received notification of new player Other"), 1);
        game_mode = saved_mode;
    }
}

// Image names that would reach the file layer as paths are kept empty; a
// bare name with or without the images' extension is kept. An observer is
// set up through the observer code.
TEST_F(JoinPackets, ANewPlayersImageNamesAreKeptOnlyAsBareNames)
{
    struct Case {
        const char *image;
        const char *kept;
    } cases[] = {
        {"wolf.pcx", "wolf.pcx"},
        {"WOLF.PCX", "WOLF.PCX"},
        {"wolf", "wolf"},
        {"../../pilots/x.pcx", ""},
        {"players/wolf.pcx", ""},
        {"players\\wolf.pcx", ""},
        {"c:wolf.pcx", ""},
        {"wolf..pcx", ""},
        {"wolf.exe", ""},
        {"a-name-of-31-characters-in-.pcx", "a-name-of-31-characters-in-.pcx"},
        {"a-name-of-32-characters-in-i.pcx", ""},
        {"a-name-of-forty-characters-and-more.pcx", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image);
        become(NetRole::CLIENT);
        for (player &p : Players) {
            p = player();
        }
        receive(1, new_player(3, test_address(7), 103, NPF_OBSERVER, "Gamma", c.image, c.image, "", 0));
        const net_player &np = net_players[3];
        ASSERT_TRUE(np.flags & NPF_CONNECTED);
        EXPECT_TRUE(np.flags & NPF_OBSERVER);
        ASSERT_NE(np.pilot, nullptr);
        EXPECT_STREQ(np.pilot->callsign, "Gamma");
        EXPECT_STREQ(np.pilot->pilot_image, c.kept);
        EXPECT_STREQ(np.pilot->squad_image, c.kept);
    }
}

// ---------------------------------------------------------------------------
// The details of everyone already there.

// Server: the twelve players of long callsigns, images and squad names
// other than the newcomer go to it in as many packets as they need, each
// at most 512 bytes, each but the last closed by marker 1.
std::vector<Bytes> split_packets(const Bytes &stream, bool ingame, int *entries)
{
    // Walks the stream's packets by their layout.
    std::vector<Bytes> out;
    size_t at = 0;
    *entries = 0;
    while (at < stream.size()) {
        const size_t start = at;
        EXPECT_EQ(stream[at], 0xBB);
        at++;
        while (at < stream.size() && stream[at] == 0) {
            at += 1 + 4 + 16 + 2;
            for (int s = 0; s < 4; s++) {
                int len = 0;
                std::memcpy(&len, &stream[at], 4);
                at += 4 + (size_t)len;
            }
            at += 4 + (ingame ? 2 : 0);
            (*entries)++;
        }
        at++;  // the marker
        out.emplace_back(stream.begin() + (long)start, stream.begin() + (long)at);
    }
    return out;
}

TEST_F(JoinPackets, TheDetailsOfTwelveLongNamedPlayersSplitIntoPacketsOfAtMost512Bytes)
{
    for (int ingame = 0; ingame < 2; ingame++) {
        SCOPED_TRACE(ingame ? "joining in progress" : "joining a forming game");
        become(NetRole::SERVER);
        transport_->clear();
        player long_pilots[MAX_NET_PLAYERS] = {};
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            player &p = long_pilots[i];
            std::snprintf(p.callsign, sizeof(p.callsign), "Pilot%02d-with-a-long-callsign", i);
            std::snprintf(p.pilot_image, sizeof(p.pilot_image), "portrait%02d-with-a-long-name.pcx", i);
            std::snprintf(p.squad_image, sizeof(p.squad_image), "insignia%02d-with-a-long-name.pcx", i);
            p.objnum = -1;
            net_player &np = i == 0 ? net_players[0] : add(i, test_address(20 + i), 0, &p);
            np.pilot = &p;
            np.player_id = (short)(100 + i);
            std::snprintf(np.squad_name, sizeof(np.squad_name), "Squadron-number-%03d", i);
            np.flags |= NPF_CONNECTED | (i == 4 ? NPF_HOST : 0);
        }
        net_players[0].flags |= NPF_SERVER;
        ASSERT_EQ(std::strlen(long_pilots[3].callsign), (size_t)CALLSIGN_LEN);
        ASSERT_EQ(std::strlen(long_pilots[3].pilot_image), (size_t)MAX_FILENAME_LEN - 1);
        ASSERT_EQ(std::strlen(net_players[3].squad_name), (size_t)NET_PLAYER_SQUAD_LEN);

        net_player &newcomer = net_players[11];
        send_new_client_details(&newcomer, ingame);
        multi_flush_send_buffers();
        std::vector<Bytes> sends;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            ASSERT_TRUE(s.reliable);
            EXPECT_EQ(s.socket, 21);
            EXPECT_LE(s.bytes.size(), (size_t)MAX_PACKET_SIZE);
            sends.push_back(s.bytes);
        }
        Bytes stream;
        for (const Bytes &b : sends) {
            stream.insert(stream.end(), b.begin(), b.end());
        }
        int entries = 0;
        const std::vector<Bytes> packets = split_packets(stream, ingame != 0, &entries);
        EXPECT_EQ(entries, 11);
        ASSERT_GE(packets.size(), 3u);
        for (size_t i = 0; i < packets.size(); i++) {
            EXPECT_LE(packets[i].size(), (size_t)MAX_PACKET_SIZE);
            EXPECT_EQ(packets[i].back(), i + 1 < packets.size() ? 1 : 2);
            // A packet closes only when the next entry would not fit.
            if (i + 1 < packets.size()) {
                EXPECT_GT(packets[i].size() + (ingame ? 154 : 152), (size_t)MAX_PACKET_SIZE);
            }
        }

        // The newcomer takes every entry: slot, id, flags, squad name, and
        // the server's and host's records.
        become(NetRole::CLIENT);
        net_players[1] = net_player();
        net_players[2] = net_player();
        for (player &p : Players) {
            p = player();
        }
        local_net_player = &net_players[11];
        net_players[0] = net_player();
        net_player &me = net_players[11];
        me.flags = NPF_CONNECTED | NPF_ACCEPT_PLAYER | (ingame ? NPF_ACCEPT_INGAME : 0);
        me.player_id = 111;
        me.reliable_socket = 5;
        me.pilot = &Players[0];
        Players[0].flags |= PLAYER_FLAG_IN_USE;
        for (const Bytes &b : sends) {
            receive_from(test_address(1), b);
        }
        for (int i = 0; i < 11; i++) {
            SCOPED_TRACE(i);
            const net_player &np = net_players[i];
            EXPECT_TRUE(np.flags & NPF_CONNECTED);
            EXPECT_EQ(np.player_id, 100 + i);
            char squad[32];
            std::snprintf(squad, sizeof(squad), "Squadron-number-%03d", i);
            EXPECT_STREQ(np.squad_name, squad);
            ASSERT_NE(np.pilot, nullptr);
            EXPECT_STREQ(np.pilot->callsign, long_pilots[i].callsign);
            EXPECT_STREQ(np.pilot->pilot_image, long_pilots[i].pilot_image);
            EXPECT_STREQ(np.pilot->squad_image, long_pilots[i].squad_image);
        }
        EXPECT_EQ(netgame.server, &net_players[0]);
        EXPECT_EQ(netgame.host, &net_players[4]);
        const net_addr server = test_address(1);
        EXPECT_TRUE(tsnet_addr_equal(&net_players[0].addr, &server));
        EXPECT_EQ(local_net_player, &net_players[11]);
        EXPECT_EQ(me.player_id, 111);
    }
}

// Entries in a packet that a client cannot take: an index outside the
// table, or more entries than there are players, drop the whole packet;
// the entry of the receiver's own slot is passed over.
TEST_F(JoinPackets, DetailsWithABadIndexOrTooManyEntriesAreDropped)
{
    auto entry = [](Packet &p, int index, int id) {
        p.u8(0).i32(index).addr(test_address(30)).u16(id).str("Pilot").str("").str("").str("").i32(NPF_CONNECTED);
    };
    struct Case {
        const char *what;
        std::vector<int> indices;
        bool taken;
    } cases[] = {
        {"index 12", {3, 12}, false},
        {"index -1", {3, -1}, false},
        {"thirteen entries", {3, 4, 5, 6, 7, 8, 9, 10, 11, 3, 4, 5, 6}, false},
        {"the receiver's own slot", {0, 3}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::CLIENT, NPF_ACCEPT_PLAYER);
        net_players[3] = net_player();
        Packet p(0xBB);
        for (int index : c.indices) {
            entry(p, index, 140 + (index & 0xF));
        }
        p.u8(1);
        receive_from(test_address(1), p.bytes());
        EXPECT_EQ((net_players[3].flags & NPF_CONNECTED) != 0, c.taken);
        EXPECT_EQ(net_players[0].player_id, 100);
        EXPECT_EQ(local_net_player, &net_players[0]);
    }
}

// The details' image names reach the player records only as bare names.
TEST_F(JoinPackets, TheDetailsKeepOnlyBareImageNames)
{
    become(NetRole::CLIENT, NPF_ACCEPT_PLAYER);
    for (int i = 1; i < MAX_PLAYERS; i++) {
        Players[i] = player();
    }
    Packet p(0xBB);
    p.u8(0).i32(3).addr(test_address(30)).u16(103).str("Gamma").str("..\\..\\gamma.pcx").str("wolves.pcx").str("");
    p.i32(NPF_CONNECTED);
    p.u8(0).i32(4).addr(test_address(31)).u16(104).str("Delta").str("delta").str("x/wolves.pcx").str("");
    p.i32(NPF_CONNECTED);
    p.u8(1);
    receive_from(test_address(1), p.bytes());
    ASSERT_NE(net_players[3].pilot, nullptr);
    ASSERT_NE(net_players[4].pilot, nullptr);
    EXPECT_STREQ(net_players[3].pilot->pilot_image, "");
    EXPECT_STREQ(net_players[3].pilot->squad_image, "wolves.pcx");
    EXPECT_STREQ(net_players[4].pilot->pilot_image, "delta");
    EXPECT_STREQ(net_players[4].pilot->squad_image, "");
    EXPECT_EQ(count_of(log_->contents(), "not a plain image file name"), 2);
}

// ---------------------------------------------------------------------------
// The restricted join.

TEST_F(JoinPackets, TheHostOfAStandaloneServerIsAskedAboutAJoiningPlayer)
{
    PopupAnswers screen;
    const int saved_mode = game_mode;
    become(NetRole::CLIENT, NPF_HOST);
    hud_message_init();
    game_mode |= GM_IN_MISSION;
    netgame.state = NETGAME_STATE_IN_MISSION;
    net_players[0].state = NETPLAYER_STATE_IN_MISSION;
    listen_for_sounds();
    const int before = timestamp_now();
    receive(1, restricted_query(0, MULTI_JOIN_QUERY_TEAM1, "Gamma"));
    const multi_restricted_join *rj = multi_join_restricted();
    EXPECT_EQ(rj->code, MULTI_JOIN_QUERY_TEAM1);
    EXPECT_GE(timestamp_until(rj->stamp), 5000 - (timestamp_now() - before));
    EXPECT_LE(timestamp_until(rj->stamp), 5000);
    EXPECT_EQ(sounds_started(), std::vector<std::string>{PlayedSounds::interface_file(15)});
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"Player Gamma has tried to join - allow (y/n) ?"});

    // A client that is not the host is not asked.
    *multi_join_restricted() = multi_restricted_join();
    become(NetRole::CLIENT);
    receive(1, restricted_query(0, MULTI_JOIN_QUERY_ACCEPT, "Gamma"));
    EXPECT_EQ(multi_join_restricted()->stamp, -1);
    game_mode = saved_mode;
}

// The host asked by its standalone server answers with its keys: the
// answer goes to the server as sub-code 1 with the team or sub-code 2 for
// a refusal; a key the question does not take is not used.
TEST_F(JoinPackets, TheHostAnswersTheQuestionWithItsKeys)
{
    struct Case {
        int code;
        int key;
        bool used;
        Bytes answer;
    } cases[] = {
        {MULTI_JOIN_QUERY_ACCEPT, KEY_Y, true, restricted_query(1, 0, "null")},
        {MULTI_JOIN_QUERY_ACCEPT, KEY_N, true, restricted_query(2, 255, "null")},
        {MULTI_JOIN_QUERY_TEAM1, KEY_Y, true, restricted_query(1, 1, "null")},
        {MULTI_JOIN_QUERY_EITHER_TEAM, KEY_2, true, restricted_query(1, 1, "null")},
        {MULTI_JOIN_QUERY_EITHER_TEAM, KEY_Y, false, {}},
        {MULTI_JOIN_QUERY_NONE, KEY_Y, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " key " + std::to_string(c.key));
        become(NetRole::CLIENT, NPF_HOST);
        transport_->clear();
        *multi_join_restricted() = multi_restricted_join();
        receive(1, restricted_query(0, c.code, "Gamma"));
        EXPECT_EQ(multi_handle_key(c.key), c.used ? 1 : 0);
        EXPECT_EQ(reliable_on(5), c.answer);
    }
}

// The answers go to the server from the host, and the question from a
// standalone server to its host.
TEST_F(JoinPackets, TheQuestionAndItsAnswersTravelBetweenTheServerAndTheHost)
{
    become(NetRole::CLIENT, NPF_HOST);
    send_restricted_join_query("null", 1, 1);
    send_restricted_join_query("null", 2, 255);
    EXPECT_EQ(reliable_on(5), cat_bytes(restricted_query(1, 1, "null"), restricted_query(2, 255, "null")));

    become(NetRole::SERVER);
    transport_->clear();
    netgame.host = &net_players[2];
    send_restricted_join_query("Gamma", 0, MULTI_JOIN_QUERY_ACCEPT);
    EXPECT_EQ(reliable_on(12), restricted_query(0, 0, "Gamma"));
    EXPECT_TRUE(reliable_on(11).empty());
}

// On the server only the netgame's host answers: a refusal from anyone
// else changes nothing; the host's refusal closes the question and clears
// the joining flag.
TEST_F(JoinPackets, OnlyTheHostsRefusalClosesTheQuestion)
{
    become(NetRole::SERVER);
    netgame.host = &net_players[2];
    multi_restricted_join *rj = multi_join_restricted();
    rj->code = MULTI_JOIN_QUERY_ACCEPT;
    rj->stamp = timestamp(5000);
    std::strcpy(rj->request.callsign, "Gamma");
    netgame.flags |= NETGAME_FLAG_JOINING;

    for (int sub : {1, 2}) {
        receive(1, restricted_query(sub, sub == 1 ? 0 : 255, "null"));
        EXPECT_NE(rj->stamp, -1) << sub;
        EXPECT_TRUE(netgame.flags & NETGAME_FLAG_JOINING) << sub;
    }
    EXPECT_EQ(count_of(log_->contents(), "Ignored a restricted-join answer from player 101, who is not the host"), 2);

    receive(2, restricted_query(2, 255, "null"));
    EXPECT_EQ(rj->stamp, -1);
    EXPECT_FALSE(netgame.flags & NETGAME_FLAG_JOINING);
}

// ---------------------------------------------------------------------------
// Requests on the server, with the join evaluation and acceptance.

class JoinServerPackets : public JoinPackets {
protected:
    void SetUp() override
    {
        JoinPackets::SetUp();
        saved_ingame_join_ = Cmdline_ingame_join;
        Cmdline_ingame_join = 1;
        saved_ticker_ = timestamp_now();
        timestamp_set_ticker(1000);
        for (int t = 0; t < 2; t++) {
            saved_wings_[t] = Tvt_wing_names[t];
        }
        std::strcpy(Tvt_wing_names[0], "Alpha");
        std::strcpy(Tvt_wing_names[1], "Zeta");
        network_settings.max_players = -1;
        obj_init();
        multi_ban_table_clear();
    }
    void TearDown() override
    {
        obj_init();
        for (int shipnum : ships_) {
            Ships[shipnum].ship_name[0] = '\0';
        }
        for (int t = 0; t < 2; t++) {
            std::strcpy(Tvt_wing_names[t], saved_wings_[t].c_str());
        }
        multi_ban_table_clear();
        timestamp_set_ticker(saved_ticker_);
        Cmdline_ingame_join = saved_ingame_join_;
        JoinPackets::TearDown();
    }

    // This machine as a server that plays (the host), or a standalone
    // server whose host is Beta; its pilot is record 0.
    void become_server(bool standalone)
    {
        become(NetRole::SERVER, standalone ? 0 : NPF_HOST);
        for (player &p : Players) {
            p = player();
        }
        if (standalone) {
            game_mode |= GM_STANDALONE_SERVER;
            net_players[2].flags |= NPF_HOST;
            netgame.host = &net_players[2];
        } else {
            netgame.host = &net_players[0];
        }
        net_players[0].pilot = &Players[0];
        Players[0].flags |= PLAYER_FLAG_IN_USE;
        pilots_[0].flags |= PLAYER_FLAG_IN_USE;
        pilots_[1].flags |= PLAYER_FLAG_IN_USE;
        netgame.mode = NETGAME_MODE_OPEN;
        netgame.options.max_observers = 2;
    }
    // A mission under way in which this machine flies.
    void in_mission()
    {
        game_mode |= GM_IN_MISSION;
        netgame.state = NETGAME_STATE_IN_MISSION;
        net_players[0].state = NETPLAYER_STATE_IN_MISSION;
        hud_message_init();
    }
    void add_player_ship(const char *name)
    {
        const int shipnum = (int)ships_.size() + 40;
        ships_.push_back(shipnum);
        std::strcpy(Ships[shipnum].ship_name, name);
        Ships[shipnum].ai_index = -1;
        obj_create(OBJ_SHIP, -1, shipnum, nullptr, &vmd_zero_vector, 10.0f, OBJ_FLAG_COULD_BE_PLAYER);
        obj_merge_created_list();
    }

    static Bytes request(const char *callsign, const char *image = "", const char *squad_image = "",
                         int version = MULTI_JOIN_VERSION)
    {
        join_request jr;
        std::strcpy(jr.callsign, callsign);
        std::strcpy(jr.image_filename, image);
        std::strcpy(jr.squad_filename, squad_image);
        jr.version = (ubyte)version;
        ubyte record[JOIN_REQUEST_SIZE];
        join_request_write(&jr, record);
        return Packet(0xB1).raw(Bytes(record, record + JOIN_REQUEST_SIZE)).bytes();
    }
    // The request arrives from 10.0.0.host, a machine that is no player.
    void request_from(int host, const Bytes &packet) { receive_from(test_address(host), packet, 0); }
    static Bytes rejected(int code) { return Packet(0xB3).i32(code).bytes(); }

    int index_of(const char *callsign) const
    {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            const net_player &np = net_players[i];
            if ((np.flags & NPF_CONNECTED) && np.pilot && std::strcmp(np.pilot->callsign, callsign) == 0) {
                return i;
            }
        }
        return -1;
    }

private:
    int saved_ingame_join_ = 0;
    int saved_ticker_ = 0;
    std::string saved_wings_[2];
    std::vector<int> ships_;
};

// An accepted request: the newcomer gets its slot and JOIN_ACCEPTED at its
// address, the others hear of it; its image names are kept only when they
// are bare names.
TEST_F(JoinServerPackets, AnAcceptedRequestKeepsOnlyBareImageNames)
{
    struct Case {
        const char *image;
        const char *squad_image;
        const char *kept_image;
        const char *kept_squad_image;
    } cases[] = {
        {"gamma.pcx", "wolves", "gamma.pcx", "wolves"},
        {"../../data/gamma.pcx", "c:\\wolves.pcx", "", ""},
        {"gamma.tga", "/etc/wolves.pcx", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image);
        become_server(false);
        transport_->clear();
        request_from(7, request("Gamma", c.image, c.squad_image));
        const int index = index_of("Gamma");
        ASSERT_GE(index, 0) << log_->contents();
        const net_player &np = net_players[index];
        EXPECT_STREQ(np.pilot->pilot_image, c.kept_image);
        EXPECT_STREQ(np.pilot->squad_image, c.kept_squad_image);
        const std::vector<Bytes> answer = datagrams_to(test_address(7));
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0], Packet(0xB2).i32(ACCEPT_PLAYER).i32(game_skill_level).i32(index).u16(np.player_id)
                                 .i32(0).bytes());
        const Bytes announce =
            new_player(index, test_address(7), np.player_id, np.flags, "Gamma", c.kept_image, c.kept_squad_image, "",
                       np.team);
        EXPECT_EQ(reliable_on(11), announce);
        EXPECT_EQ(reliable_on(12), announce);
    }
}

// Refusals go straight back to the requester; every refusal but the one
// for another join under way clears the joining flag.
TEST_F(JoinServerPackets, ARefusedRequestIsAnsweredAtItsAddress)
{
    become_server(false);
    netgame.flags |= NETGAME_FLAG_JOINING;
    request_from(7, request("Gamma"));
    EXPECT_EQ(datagrams_to(test_address(7)), std::vector<Bytes>{rejected(JOIN_DENY_JR_INGAME_JOIN)});
    EXPECT_TRUE(netgame.flags & NETGAME_FLAG_JOINING);

    request_from(8, request("Delta", "", "", 45));
    EXPECT_EQ(datagrams_to(test_address(8)), std::vector<Bytes>{rejected(JOIN_DENY_JR_BAD_VERSION)});
    EXPECT_FALSE(netgame.flags & NETGAME_FLAG_JOINING);
    EXPECT_EQ(index_of("Gamma"), -1);
    EXPECT_EQ(index_of("Delta"), -1);
}

// In a team game the accepted newcomer joins the side with fewer
// participants (counting itself on the team the join gave it) and every
// client hears the teams; an observer is left out of the teams.
TEST_F(JoinServerPackets, ANewcomerToATeamGameJoinsTheSmallerTeam)
{
    become_server(false);
    netgame.type_flags = 0x2;
    net_players[0].team = 0;
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    net_players[1].team = 0;
    net_players[2].team = 1;
    net_players[2].flags |= NPF_TEAM_CAPTAIN;
    transport_->clear();

    request_from(7, request("Gamma"));
    const int gamma = index_of("Gamma");
    ASSERT_GE(gamma, 0) << log_->contents();
    EXPECT_EQ(net_players[gamma].team, 1);
    EXPECT_FALSE(net_players[gamma].flags & NPF_TEAM_CAPTAIN);
    // Records of marker 0, id and flags (0x1 team 1, 0x2 captain).
    Packet list(0x25);
    list.u8(0);
    const int flags[][2] = {{0, 0x2}, {1, 0x0}, {2, 0x3}, {gamma, 0x1}};
    for (const auto &f : flags) {
        list.u8(0).u16(net_players[f[0]].player_id).u8(f[1]);
    }
    const Bytes teams = list.u8(0xFF).bytes();
    const Bytes to_alpha = reliable_on(11);
    EXPECT_TRUE(std::search(to_alpha.begin(), to_alpha.end(), teams.begin(), teams.end()) != to_alpha.end());

    // Two a side now: the next newcomer stays on team 0 only when team 0
    // does not outnumber team 1 with it.
    request_from(8, request("Delta"));
    const int delta = index_of("Delta");
    ASSERT_GE(delta, 0);
    EXPECT_EQ(net_players[delta].team, 1);
}

// Observers who do not count as players still take slots: with every slot
// taken the request is refused as full, and nothing is overwritten.
TEST_F(JoinServerPackets, WithEverySlotTakenARequestIsRefusedAsFull)
{
    become_server(false);
    netgame.options.max_observers = 4;
    for (int i = 3; i < MAX_NET_PLAYERS; i++) {
        add(i, test_address(20 + i), i >= 10 ? NPF_OBSERVER : 0, &Players[i]);
    }
    ASSERT_EQ(multi_count_players(), 10);
    request_from(7, request("Gamma"));
    EXPECT_EQ(datagrams_to(test_address(7)), std::vector<Bytes>{rejected(JOIN_DENY_JR_FULL)});
    EXPECT_EQ(index_of("Gamma"), -1);
    for (int i = 3; i < MAX_NET_PLAYERS; i++) {
        EXPECT_EQ(net_players[i].player_id, 100 + i);
    }
}

// A restricted game in progress on a server that plays: the question by the
// team situation, on the HUD with the game sound, the request kept with its
// address for 5 s, the joining flag set; the requester hears nothing yet.
TEST_F(JoinServerPackets, ARestrictedRequestOnAServerThatPlaysIsAskedOnItsHud)
{
    PopupAnswers screen;
    struct Case {
        const char *what;
        uint type_flags;
        std::vector<const char *> ships;
        int code;
        const char *question;
    } cases[] = {
        {"cooperative", NG_TYPE_COOP, {"Alpha 1"}, MULTI_JOIN_QUERY_ACCEPT, "Player Gamma has tried to join, accept y/n ?"},
        {"team game, both teams", 0x2, {"Alpha 1", "Zeta 1"}, MULTI_JOIN_QUERY_EITHER_TEAM,
         "Player Gamma has tried to join. Accept on team 1 or 2 ?"},
        {"team game, team 0 only", 0x2, {"Alpha 1"}, MULTI_JOIN_QUERY_TEAM0,
         "Player Gamma has tried to join team 0, accept y/n ? ?"},
        {"team game, team 1 only", 0x2, {"Zeta 2"}, MULTI_JOIN_QUERY_TEAM1,
         "Player Gamma has tried to join team 1, accept y/n ?"},
    };
    const int saved_mode = game_mode;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        obj_init();
        become_server(false);
        in_mission();
        netgame.mode = NETGAME_MODE_RESTRICTED;
        netgame.type_flags = c.type_flags;
        for (const char *ship : c.ships) {
            add_player_ship(ship);
        }
        *multi_join_restricted() = multi_restricted_join();
        transport_->clear();
        listen_for_sounds();
        const size_t log_before = log_->contents().size();

        request_from(7, request("Gamma"));
        const multi_restricted_join *rj = multi_join_restricted();
        EXPECT_EQ(rj->code, c.code);
        EXPECT_EQ(timestamp_until(rj->stamp), 5000);
        EXPECT_STREQ(rj->request.callsign, "Gamma");
        const net_addr gamma = test_address(7);
        EXPECT_TRUE(tsnet_addr_equal(&rj->addr, &gamma));
        EXPECT_TRUE(netgame.flags & NETGAME_FLAG_JOINING);
        EXPECT_EQ(hud_lines(), std::vector<std::string>{c.question});
        EXPECT_EQ(sounds_started(), std::vector<std::string>{PlayedSounds::game_file(1)});
        EXPECT_TRUE(datagrams_to(gamma).empty());
        EXPECT_EQ(index_of("Gamma"), -1);
        EXPECT_EQ(count_of(log_->contents().substr(log_before), "Receive restricted join request from Gamma"), 1);
        game_mode = saved_mode;
    }
}

// On a standalone server the question goes to the netgame's host; the
// host's yes brings the requester in on the team it names, and a second
// request meanwhile waits its turn.
TEST_F(JoinServerPackets, ARestrictedRequestOnAStandaloneServerIsPutToItsHost)
{
    become_server(true);
    in_mission();
    netgame.mode = NETGAME_MODE_RESTRICTED;
    netgame.type_flags = 0x2;
    add_player_ship("Alpha 1");
    add_player_ship("Zeta 1");
    listen_for_sounds();

    request_from(7, request("Gamma"));
    EXPECT_EQ(reliable_on(12), restricted_query(0, MULTI_JOIN_QUERY_EITHER_TEAM, "Gamma"));
    EXPECT_TRUE(reliable_on(11).empty());
    EXPECT_TRUE(hud_lines().empty());
    EXPECT_TRUE(sounds_started().empty());
    EXPECT_NE(multi_join_restricted()->stamp, -1);

    request_from(8, request("Delta"));
    EXPECT_EQ(datagrams_to(test_address(8)), std::vector<Bytes>{rejected(JOIN_DENY_JR_INGAME_JOIN)});

    receive(2, restricted_query(1, 1, "null"));
    const int index = index_of("Gamma");
    ASSERT_GE(index, 0) << log_->contents();
    const net_player &np = net_players[index];
    EXPECT_TRUE(np.flags & NPF_INGAME_JOIN);
    EXPECT_EQ(np.team, 1);
    EXPECT_EQ(multi_join_restricted()->stamp, -1);
    EXPECT_TRUE(netgame.flags & NETGAME_FLAG_JOINING) << "the in-game join holds it now";
    const std::vector<Bytes> answer = datagrams_to(test_address(7));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0][0], 0xB2);
    EXPECT_EQ(answer[0][1], ACCEPT_INGAME);

    // A second yes finds no question open.
    receive(2, restricted_query(1, 0, "null"));
    int gammas = 0;
    for (const net_player &p : net_players) {
        gammas += (p.flags & NPF_CONNECTED) && p.pilot && std::strcmp(p.pilot->callsign, "Gamma") == 0;
    }
    EXPECT_EQ(gammas, 1);
}

}  // namespace
