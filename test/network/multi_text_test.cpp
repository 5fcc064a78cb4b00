// Text messages between players: the message keys through the control
// actions, the game's key poll and the network step (tap, hold, guard, the
// entry's limit, the kick command), CHAT_TEXT as the receive walk hands it
// to the server and to clients (audiences, relay, who said it, how it is
// shown), and the lines of the game's own that travel as chat. The packets
// are caught by the recording transport; the game clock is set by hand.

#include "network/multimsgs.h"

#include "cfile/cfile.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "hud/hudmessage.h"
#include "io/key.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/packet_builder.h"
#include "support/played_sounds.h"
#include "support/popup_answers.h"
#include "support/recording_transport.h"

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
using Packet = testutil::PacketBuilder;

void no_event(int, int) {}
void no_state(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

// CHAT_TEXT as a sender writes it: the addressee's id for mode 3, the name
// for mode 4.
Bytes chat(int id, int type, int mode, const std::string &text, int addressee = -1, const std::string &name = "")
{
    Packet p(0xC3);
    p.u16(id).i32(type).u8(mode);
    if (mode == MULTI_MSG_TARGET) {
        p.u16(addressee);
    } else if (mode == MULTI_MSG_EXPR) {
        p.str(name);
    }
    return p.str(text).bytes();
}

std::vector<std::string> hud_lines()
{
    std::vector<std::string> out;
    for (scrollback_line *l = Scrollback_used.next; l && l != &Scrollback_used; l = l->next) {
        out.push_back(l->text ? l->text : "");
    }
    return out;
}

class MultiText : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        saved_player_ = Player;
        Player = &own_pilot_;
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        testutil::copy_popup_art(log_->game_root());
        testutil::write_tone_sounds(log_->game_root());
        cfile_exit();
        ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
        screen_.reset(new PopupAnswers());
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        timestamp_set_ticker(1000);
        multi_msg_level_init();
        hud_message_init();
        const char *names[4] = {"Host", "Alpha", "Beta", "Gamma"};
        for (int i = 0; i < 4; i++) {
            pilots_[i] = player();
            std::strcpy(pilots_[i].callsign, names[i]);
        }
    }
    void TearDown() override
    {
        // A kick bans an address.
        multi_ban_table_clear();
        multi_msg_level_init();
        hud_message_init();
        sounds_.reset();
        role_.reset();
        recorder_.reset();
        transport_.reset();
        screen_.reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        cfile_exit();
        log_.reset();
        net_clock_set(nullptr);
        Player = saved_player_;
        saved_.reset();
    }

    // The server (entry 0, id 100, "Host", team 0) with clients Alpha (entry
    // 1, id 101, team 0, socket 11), Beta (entry 2, id 102, team 1, socket
    // 12) and Gamma (entry 3, id 103, team 1, socket 13); or a client (entry
    // 0, id 100, "Host" all the same) whose server is Alpha (entry 1, with
    // server_flags), Beta and Gamma other clients.
    void become(NetRole::Role role, uint local_flags = 0, uint server_flags = 0)
    {
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        netgame.state = NETGAME_STATE_FORMING;
        role_.reset(new NetRole(role));
        const bool server = role == NetRole::SERVER;
        net_player &self = net_players[0];
        self.flags |= local_flags;
        self.player_id = 100;
        self.reliable_socket = 5;
        self.pilot = &pilots_[0];
        self.team = 0;
        self.addr = test_address(server ? 1 : 2);
        netgame.server_addr = test_address(1);
        add(1, server ? test_address(5) : test_address(1), server ? 0 : NPF_SERVER | server_flags, 0);
        add(2, test_address(6), 0, 1);
        add(3, test_address(7), 0, 1);
        netgame.server = server ? &self : &net_players[1];
        gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);
        transport_->clear();
        recorder_->clear();
    }
    void add(int index, const net_addr &addr, uint flags, int team)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = addr;
        np.pilot = &pilots_[index];
        np.team = team;
    }
    void in_flight()
    {
        game_mode |= GM_IN_MISSION;
        netgame.state = NETGAME_STATE_IN_MISSION;
        net_players[0].state = NETPLAYER_STATE_IN_MISSION;
        hud_message_init();
    }

    void receive(int from, const Bytes &bytes)
    {
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 1);
    }
    // The network frame's loss report (LOSS_REPORT, 5 bytes at the start of
    // a message) is left out.
    Bytes reliable_on(int socket)
    {
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                const size_t skip = s.bytes.size() >= 5 && s.bytes[0] == 0xDD ? 5 : 0;
                all.insert(all.end(), s.bytes.begin() + (long)skip, s.bytes.end());
            }
        }
        return all;
    }
    // Whether any packet that left holds the text.
    bool anything_sent_holds(const std::string &text)
    {
        multi_flush_send_buffers();
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            const std::string bytes(s.bytes.begin(), s.bytes.end());
            if (bytes.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // One frame of the game: the clock moves, the network step runs, and
    // the message key's control action fires when held.
    void frame(int ms, int held_action = -1)
    {
        timestamp_set_ticker(timestamp_now() + ms);
        multi_frame();
        if (held_action >= 0) {
            key_process_action(held_action);
        }
    }
    // A key pressed and released (with Shift held for a shifted code), read
    // by the game's key poll until the queue is empty; the last poll's
    // answer.
    int type_key(int key)
    {
        key_flush();
        const bool shifted = (key & KEY_SHIFTED_BIT) != 0;
        if (shifted) {
            key_record_event(KEY_LSHIFT, 1, 0);
        }
        key_record_event(key & KEY_MASK, 1, 0);
        key_record_event(key & KEY_MASK, 0, 0);
        if (shifted) {
            key_record_event(KEY_LSHIFT, 0, 0);
        }
        int result = game_poll();
        while (key_pending()) {
            result = game_poll();
        }
        return result;
    }
    void type_text(const std::string &text)
    {
        for (char ch : text) {
            type_key(key_for(ch));
        }
    }
    static int key_for(char ch)
    {
        for (int code = 0; code < 0x80; code++) {
            if (key_to_ascii(code) == (unsigned char)ch) {
                return code;
            }
            if (key_to_ascii(code | KEY_SHIFTED_BIT) == (unsigned char)ch) {
                return code | KEY_SHIFTED_BIT;
            }
        }
        ADD_FAILURE() << "no key types " << ch;
        return 0;
    }
    // Taps the message key of the mode: the entry opens.
    void open_entry(int mode)
    {
        frame(16, MULTI_MESSAGE_ALL + mode);
        frame(16);
        frame(16);
    }
    std::string prompt()
    {
        char buffer[256];
        return multi_text_msg_draw_prompt(buffer) ? std::string(buffer) : std::string("(closed)");
    }
    std::vector<std::string> sounds_started()
    {
        if (!sounds_) {
            sounds_.reset(new PlayedSounds());
        }
        return sounds_->started();
    }

    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<PopupAnswers> screen_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    std::unique_ptr<PlayedSounds> sounds_;
    player pilots_[4] = {};
    player own_pilot_ = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    player *saved_player_ = nullptr;
};

// ---------------------------------------------------------------------------
// The message keys.

TEST_F(MultiText, ATapOpensTheEntryWithItsPromptAndAHoldTalksInstead)
{
    become(NetRole::CLIENT);
    in_flight();
    const char *prompts[4] = {"ALL : _", "FRIENDLY : _", "HOSTILE : _", "TARGET : _"};
    for (int mode = 0; mode < 4; mode++) {
        SCOPED_TRACE(mode);
        multi_msg_level_init();
        frame(16, MULTI_MESSAGE_ALL + mode);
        EXPECT_EQ(prompt(), "(closed)") << "still held";
        frame(16);
        frame(16);
        EXPECT_EQ(multi_msg_typing(), 1);
        EXPECT_EQ(multi_msg_mode(), mode);
        EXPECT_EQ(prompt(), prompts[mode]);
        EXPECT_FALSE(multi_msg_voice_key_held());
    }

    // Held for half a second: push-to-talk from 325 ms on, and nothing opens
    // when it is let go.
    multi_msg_level_init();
    bool talked_early = false;
    for (int t = 0; t < 300; t += 20) {
        frame(20, MULTI_MESSAGE_FRIENDLY);
        talked_early |= multi_msg_voice_key_held();
    }
    EXPECT_FALSE(talked_early);
    for (int t = 300; t < 500; t += 20) {
        frame(20, MULTI_MESSAGE_FRIENDLY);
    }
    EXPECT_TRUE(multi_msg_voice_key_held());
    EXPECT_EQ(multi_msg_mode(), MULTI_MSG_FRIENDLY);
    frame(20);
    frame(20);
    EXPECT_EQ(multi_msg_mode(), -1);
    EXPECT_EQ(multi_msg_typing(), 0);
    EXPECT_EQ(prompt(), "(closed)");
}

TEST_F(MultiText, OnlyTheFirstKeysModeCountsAndTheSquadMenuKeepsTheKeys)
{
    become(NetRole::CLIENT);
    in_flight();
    frame(16, MULTI_MESSAGE_HOSTILE);
    key_process_action(MULTI_MESSAGE_ALL);
    frame(16);
    frame(16);
    EXPECT_EQ(prompt(), "HOSTILE : _");

    multi_msg_level_init();
    Player->flags |= PLAYER_FLAG_MSG_MENU;
    open_entry(MULTI_MSG_ALL);
    Player->flags &= ~PLAYER_FLAG_MSG_MENU;
    EXPECT_EQ(multi_msg_mode(), -1);
    EXPECT_EQ(prompt(), "(closed)");
}

TEST_F(MultiText, TypingEditsTheLineUpTo75CharactersAndEnterSendsIt)
{
    become(NetRole::CLIENT);
    in_flight();
    open_entry(MULTI_MSG_FRIENDLY);
    type_text("Hi Beta");
    EXPECT_EQ(prompt(), "FRIENDLY : Hi Beta_");
    type_key(KEY_BACKSP);
    EXPECT_EQ(prompt(), "FRIENDLY : Hi Bet_");
    // Modifier keys held with Shift type nothing.
    EXPECT_EQ(type_key(KEY_SHIFTED_BIT | KEY_LCTRL), 0);
    EXPECT_EQ(prompt(), "FRIENDLY : Hi Bet_");
    type_text(std::string(100, 'x'));
    EXPECT_EQ(prompt(), "FRIENDLY : Hi Bet" + std::string(75 - 6, 'x') + "_");

    sounds_started();
    EXPECT_EQ(type_key(KEY_ENTER), 0);
    const std::string line = "Hi Bet" + std::string(69, 'x');
    EXPECT_EQ(reliable_on(5), chat(100, MULTI_MSG_TYPE_CHAT, MULTI_MSG_FRIENDLY, line));
    EXPECT_EQ(multi_msg_typing(), 0);
    EXPECT_EQ(multi_msg_mode(), -1);
    // The sender sees his line at once, with the chat sound.
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"Host: " + line});
    EXPECT_EQ(sounds_started(), std::vector<std::string>{PlayedSounds::game_file(64)});
}

TEST_F(MultiText, EscapeClosesWithoutSendingAndTheGuardSwallowsKeysFor350Ms)
{
    become(NetRole::CLIENT);
    in_flight();
    open_entry(MULTI_MSG_ALL);
    type_text("never mind");
    EXPECT_EQ(type_key(KEY_ESC), 0);
    EXPECT_EQ(prompt(), "(closed)");
    EXPECT_TRUE(reliable_on(5).empty());
    EXPECT_TRUE(hud_lines().empty());

    // During the guard the keys go nowhere and the message keys do nothing.
    EXPECT_EQ(type_key(KEY_F2), 0);
    EXPECT_EQ(multi_handle_key(KEY_A), 1);
    frame(100, MULTI_MESSAGE_ALL);
    frame(16);
    frame(16);
    EXPECT_EQ(multi_msg_mode(), -1);
    EXPECT_EQ(prompt(), "(closed)");

    // Past it, keys reach the game and a tap opens the entry again.
    frame(250);
    frame(16);
    EXPECT_EQ(multi_handle_key(KEY_A), 0);
    open_entry(MULTI_MSG_ALL);
    EXPECT_EQ(prompt(), "ALL : _");

    // An outside close (the pause screen's) is the same close.
    multi_text_msg_reset();
    EXPECT_EQ(prompt(), "(closed)");
    EXPECT_EQ(multi_handle_key(KEY_A), 1);

    // A clock that goes back (a new level's) ends the guard: it must not
    // swallow keys until the new clock reaches the old one.
    timestamp_reset();
    EXPECT_EQ(multi_handle_key(KEY_A), 0);
}

TEST_F(MultiText, AnEmptyLineSendsNothing)
{
    become(NetRole::CLIENT);
    in_flight();
    open_entry(MULTI_MSG_ALL);
    type_key(KEY_ENTER);
    EXPECT_TRUE(reliable_on(5).empty());
    EXPECT_TRUE(hud_lines().empty());
}

// "kick:" with a callsign kicks with a ban and sends nothing; only the exact
// callsign counts, and the command word's case does not.
TEST_F(MultiText, TheKickCommandKicksTheExactCallsignAndIsNeverSent)
{
    const struct {
        const char *typed;
        const char *kick;  // the recorded kick, "" none
        bool sent;
    } cases[] = {
        {"kick: Beta", "kick 2 1 0", false},
        {"KICK:Beta", "kick 2 1 0", false},
        {"kick: beta", "", false},
        {"kick: Nobody", "", false},
        {"kick:", "", true},
        {"note: Beta", "", true},
        {"kickoff: Beta", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        become(NetRole::SERVER, NPF_HOST);
        in_flight();
        multi_msg_level_init();
        open_entry(MULTI_MSG_ALL);
        type_text(c.typed);
        type_key(KEY_ENTER);
        EXPECT_EQ(recorder_->texts("kick").empty() ? "" : "kick " + recorder_->texts("kick")[0], c.kick);
        EXPECT_EQ(anything_sent_holds(c.typed), c.sent);
        bool shown = false;
        for (const std::string &line : hud_lines()) {
            shown |= line.find(c.typed) != std::string::npos;
        }
        EXPECT_EQ(shown, c.sent);
    }
}

// ---------------------------------------------------------------------------
// Audiences on the server.

TEST_F(MultiText, TheServerRelaysEachLineToItsAudienceAndShowsItWhenItIsOne)
{
    // Teams: Host and Alpha 0, Beta and Gamma 1.
    const struct {
        const char *what;
        int from;  // entry
        int mode;
        int addressee;  // entry, mode 3
        const char *name;  // mode 4
        std::vector<int> receivers;  // entries
        bool server_hears;
    } cases[] = {
        {"all", 1, MULTI_MSG_ALL, -1, "", {2, 3}, true},
        {"friendly from team 0", 1, MULTI_MSG_FRIENDLY, -1, "", {}, true},
        {"friendly from team 1", 2, MULTI_MSG_FRIENDLY, -1, "", {3}, false},
        {"hostile from team 1", 2, MULTI_MSG_HOSTILE, -1, "", {1}, true},
        {"hostile from team 0", 1, MULTI_MSG_HOSTILE, -1, "", {2, 3}, false},
        {"to Gamma", 1, MULTI_MSG_TARGET, 3, "", {3}, false},
        {"to the server", 1, MULTI_MSG_TARGET, 0, "", {}, true},
        {"callsigns beginning gam", 1, MULTI_MSG_EXPR, -1, "gam", {3}, false},
        {"callsigns beginning ho", 2, MULTI_MSG_EXPR, -1, "ho", {}, true},
        {"a name with capitals", 1, MULTI_MSG_EXPR, -1, "Gam", {}, false},
        {"an empty name", 1, MULTI_MSG_EXPR, -1, "", {}, false},
        {"not back to the sender", 1, MULTI_MSG_EXPR, -1, "al", {}, false},
        {"every callsign beginning with a letter", 2, MULTI_MSG_EXPR, -1, "g", {3}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER, NPF_HOST);
        const int addressee_id = c.addressee >= 0 ? 100 + c.addressee : -1;
        receive(c.from, chat(100 + c.from, MULTI_MSG_TYPE_CHAT, c.mode, "hello", addressee_id, c.name));
        const Bytes relayed = chat(100 + c.from, MULTI_MSG_TYPE_CHAT, c.mode, "hello", addressee_id, c.name);
        for (int e = 1; e <= 3; e++) {
            SCOPED_TRACE(e);
            const bool gets = std::find(c.receivers.begin(), c.receivers.end(), e) != c.receivers.end();
            EXPECT_EQ(reliable_on(10 + e), gets ? relayed : Bytes{});
        }
        EXPECT_EQ(recorder_->chat_lines(), c.server_hears ? std::vector<std::string>{"hello"}
                                                          : std::vector<std::string>{});
    }
}

TEST_F(MultiText, ADedicatedServerShowsEveryLineInItsWindow)
{
    for (int mode : {MULTI_MSG_ALL, MULTI_MSG_FRIENDLY, MULTI_MSG_HOSTILE, MULTI_MSG_TARGET, MULTI_MSG_EXPR}) {
        SCOPED_TRACE(mode);
        become(NetRole::SERVER);
        game_mode |= GM_STANDALONE_SERVER;
        receive(2, chat(102, MULTI_MSG_TYPE_CHAT, mode, "hello", 103, "gam"));
        EXPECT_EQ(recorder_->texts("operator_chat"), std::vector<std::string>{"hello"});
        EXPECT_TRUE(reliable_on(12).empty()) << "not back to the sender";
        game_mode &= ~GM_STANDALONE_SERVER;
    }
}

// A client speaks only for itself: the server names the header's sender,
// whatever the packet claims, when it shows and when it relays.
TEST_F(MultiText, TheServerTakesTheSpeakerFromTheSenderNotFromThePacket)
{
    become(NetRole::SERVER, NPF_HOST);
    in_flight();
    receive(1, chat(102, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "I am Beta"));
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"Alpha: I am Beta"});
    EXPECT_EQ(reliable_on(12), chat(101, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "I am Beta"));
    EXPECT_EQ(reliable_on(13), chat(101, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "I am Beta"));
}

TEST_F(MultiText, LinesForUnknownPlayersOrInUnknownModesAreIgnored)
{
    become(NetRole::SERVER, NPF_HOST);
    // To an addressee who is not connected, in mode 7, and from a stranger.
    receive(1, chat(101, MULTI_MSG_TYPE_CHAT, MULTI_MSG_TARGET, "hello", 109));
    receive(1, chat(101, MULTI_MSG_TYPE_CHAT, 7, "hello"));
    const net_addr stranger = test_address(9);
    const Bytes b = chat(101, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "hello");
    multi_process_packet_buffer(b.data(), (int)b.size(), &stranger, 1);
    EXPECT_TRUE(recorder_->chat_lines().empty());
    for (int socket : {11, 12, 13}) {
        EXPECT_TRUE(reliable_on(socket).empty());
    }
    // The walk goes on past an ignored line.
    Bytes two = chat(101, MULTI_MSG_TYPE_CHAT, 7, "skipped");
    const Bytes next = chat(101, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "next");
    two.insert(two.end(), next.begin(), next.end());
    receive(1, two);
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"next"});
}

// ---------------------------------------------------------------------------
// On a client.

TEST_F(MultiText, AClientShowsLinesOnlyFromItsServerWithTheSpeakerTheServerNames)
{
    become(NetRole::CLIENT, 0, NPF_HOST);
    in_flight();
    sounds_started();
    receive(1, chat(102, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "from Beta"));
    receive(1, chat(101, MULTI_MSG_TYPE_CHAT, MULTI_MSG_FRIENDLY, "from the host"));
    // Another client's packet, and a line from a player nobody knows.
    receive(2, chat(102, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "sent around the server"));
    receive(1, chat(111, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "from nobody"));
    EXPECT_EQ(hud_lines(), (std::vector<std::string>{"Beta: from Beta", "Alpha: from the host"}));
    EXPECT_EQ(sounds_started(), (std::vector<std::string>{PlayedSounds::game_file(64), PlayedSounds::game_file(64)}));
    // A client relays nothing.
    EXPECT_TRUE(reliable_on(5).empty());
}

TEST_F(MultiText, AServerThatIsNotTheHostSpeaksAsServer)
{
    become(NetRole::CLIENT);
    in_flight();
    receive(1, chat(101, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "going down in 5"));
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"<SERVER> going down in 5"});

    // And sees its own typed line so.
    become(NetRole::SERVER);
    in_flight();
    open_entry(MULTI_MSG_ALL);
    type_text("bye");
    type_key(KEY_ENTER);
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"<SERVER> bye"});
    EXPECT_EQ(reliable_on(11), chat(100, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "bye"));
}

// Message types: with the sender, without, and a plain HUD message; in the
// screens the chat box shows them, in flight the HUD.
TEST_F(MultiText, EachMessageTypeIsShownItsWay)
{
    become(NetRole::CLIENT, 0, NPF_HOST);
    in_flight();
    receive(1, chat(102, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "with"));
    receive(1, chat(102, MULTI_MSG_TYPE_NO_SENDER, MULTI_MSG_ALL, "without"));
    receive(1, chat(102, MULTI_MSG_TYPE_HUD, MULTI_MSG_ALL, "Beta Self destructed"));
    EXPECT_EQ(hud_lines(), (std::vector<std::string>{"Beta: with", "without", "Beta Self destructed"}));
    EXPECT_TRUE(recorder_->chat_lines().empty());

    become(NetRole::CLIENT, 0, NPF_HOST);
    receive(1, chat(102, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "in the lobby"));
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"in the lobby"});
}

// Received texts are shown as they came, never read as formats, and cut to
// their 255-character field.
TEST_F(MultiText, ReceivedTextsArePlainTextCutToTheirField)
{
    become(NetRole::CLIENT, 0, NPF_HOST);
    in_flight();
    receive(1, chat(102, MULTI_MSG_TYPE_CHAT, MULTI_MSG_ALL, "%s%n%d 100%"));
    receive(1, chat(102, MULTI_MSG_TYPE_HUD, MULTI_MSG_ALL, std::string(300, 'w')));
    const std::vector<std::string> lines = hud_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Beta: %s%n%d 100%");
    std::string joined;
    for (size_t i = 1; i < lines.size(); i++) {
        joined += lines[i];
    }
    EXPECT_EQ(joined, std::string(255, 'w'));
}

}  // namespace

// ---------------------------------------------------------------------------
// In the test world: the target's pilot, squad order texts, and the kill
// and self-destruct lines the game sends as chat.

#include "hud/squad_fixture.h"

#include "ship/ship.h"
#include "stats/scoring.h"

namespace {

class MultiTextWorld : public squadtest::SquadWorld {
protected:
    void SetUp() override
    {
        SquadWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        saved_.reset(new testutil::SavedNetState());
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        key_close();
        key_init();
        multi_msg_level_init();
        hud_message_init();
        const char *names[3] = {"Host", "Bravo", "Charlie"};
        for (int i = 0; i < 3; i++) {
            pilots_[i] = player();
            std::strcpy(pilots_[i].callsign, names[i]);
        }
        std::strcpy(Players[0].callsign, "Host");
        obj_of(enemy)->net_signature = 77;
        obj_of(tanker)->net_signature = 78;
    }
    void TearDown() override
    {
        multi_msg_level_init();
        hud_message_init();
        key_close();
        recorder_.reset();
        transport_.reset();
        saved_.reset();
        SquadWorld::TearDown();
    }

    // The server (entry 0, id 100, flying Alpha 1) or a client (the same
    // entry; its server is entry 1), and player Bravo (entry 1, id 101,
    // socket 11) flying Beta 1 and Charlie (entry 2, id 102, socket 12)
    // flying Enemy 1.
    void become(bool server)
    {
        game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        netgame.state = NETGAME_STATE_IN_MISSION;
        local_net_player = &net_players[0];
        net_player &self = net_players[0];
        self.flags = NPF_CONNECTED | (server ? NPF_SERVER | NPF_HOST : 0);
        self.state = NETPLAYER_STATE_IN_MISSION;
        self.player_id = 100;
        self.reliable_socket = 5;
        self.objnum = Ships[alpha[0]].objnum;
        self.pilot = &Players[0];
        self.addr = test_address(server ? 1 : 2);
        netgame.server_addr = test_address(1);
        add(1, beta[0], server ? test_address(5) : test_address(1), server ? 0 : NPF_SERVER | NPF_HOST);
        add(2, enemy, test_address(6), 0);
        net_players[2].team = 1;
        netgame.server = server ? &self : &net_players[1];
        transport_->clear();
        recorder_->clear();
        multi_msg_level_init();
        hud_message_init();
    }
    void add(int index, int shipnum, const net_addr &addr, uint flags)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.state = NETPLAYER_STATE_IN_MISSION;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = addr;
        np.pilot = &pilots_[index];
        np.objnum = Ships[shipnum].objnum;
        np.pilot->objnum = np.objnum;
        obj_of(shipnum)->flags |= OBJ_FLAG_PLAYER_SHIP;
    }
    // The network frame's loss report (LOSS_REPORT, 5 bytes at the start of
    // a message) is left out.
    Bytes reliable_on(int socket)
    {
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                const size_t skip = s.bytes.size() >= 5 && s.bytes[0] == 0xDD ? 5 : 0;
                all.insert(all.end(), s.bytes.begin() + (long)skip, s.bytes.end());
            }
        }
        return all;
    }
    void receive(int from, const Bytes &bytes)
    {
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 1);
    }
    // A tap of the message key, the text typed and Enter.
    void say(int mode, const std::string &text)
    {
        multi_msg_key_down(mode);
        multi_msg_frame();
        multi_msg_frame();
        ASSERT_EQ(multi_msg_typing(), 1);
        for (char ch : text) {
            int code = -1;
            for (int c = 0; c < 0x80 && code < 0; c++) {
                if (key_to_ascii(c) == (unsigned char)ch) {
                    code = c;
                }
            }
            ASSERT_GE(code, 0) << ch;
            multi_msg_handle_key(code);
        }
        multi_msg_handle_key(KEY_ENTER);
    }
    // Whether the packet is one of those in the stream.
    static bool holds(const Bytes &stream, const Bytes &packet)
    {
        return std::search(stream.begin(), stream.end(), packet.begin(), packet.end()) != stream.end();
    }
    static Bytes squad_text(int order, int orderer_id, int sig, int subsys)
    {
        return Packet(0xCB).i32(order).u16(orderer_id).u16(sig).u8(subsys).bytes();
    }

    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    player pilots_[3] = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
};

TEST_F(MultiTextWorld, ALineToTheTargetGoesToItsPilotAndWithoutAPilotNowhere)
{
    become(false);
    target(beta[0]);
    say(MULTI_MSG_TARGET, "cover me");
    EXPECT_EQ(reliable_on(5), chat(100, MULTI_MSG_TYPE_CHAT, MULTI_MSG_TARGET, "cover me", 101));
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"Host: cover me"});

    for (int shipnum : {tanker, -1}) {
        SCOPED_TRACE(shipnum);
        become(false);
        target(shipnum);
        say(MULTI_MSG_TARGET, "anyone");
        EXPECT_TRUE(reliable_on(5).empty());
        EXPECT_TRUE(hud_lines().empty());
        EXPECT_EQ(multi_msg_typing(), 0) << "the entry closes all the same";
    }

    // On the server the line goes to the target's pilot only.
    become(true);
    target(enemy);
    say(MULTI_MSG_TARGET, "surrender");
    EXPECT_EQ(reliable_on(12), chat(100, MULTI_MSG_TYPE_CHAT, MULTI_MSG_TARGET, "surrender", 102));
    EXPECT_TRUE(reliable_on(11).empty());
}

// The squad-message menu's order to a ship a human flies goes to him as
// text and gets no wingman's reply; other ships answer as before.
TEST_F(MultiTextWorld, AnOrderToAHumansShipReachesHimAsText)
{
    become(true);
    target(enemy);
    replies();
    EXPECT_EQ(squadmsg_order_ship(beta[0], SQUAD_ORDER_ATTACK, 1, -1), 0);
    EXPECT_TRUE(replies().empty());
    EXPECT_EQ(reliable_on(11), squad_text(SQUAD_ORDER_ATTACK, 100, 77, 255));
    EXPECT_TRUE(reliable_on(12).empty());

    transport_->clear();
    EXPECT_EQ(squadmsg_order_ship(alpha[1], SQUAD_ORDER_ATTACK, 1, -1), 1);
    EXPECT_EQ(replies().size(), 1u);
    EXPECT_TRUE(reliable_on(11).empty());

    // A wing with a human in it: he hears, the wing does not answer.
    transport_->clear();
    EXPECT_EQ(squadmsg_order_wing(Ships[beta[0]].wingnum, SQUAD_ORDER_FORM_ON_WING, 1, -1), 0);
    EXPECT_TRUE(replies().empty());
    EXPECT_EQ(reliable_on(11), squad_text(SQUAD_ORDER_FORM_ON_WING, 100, 77, 255));
}

// A client's order to the wing of the server's own ship is shown on the
// server at once, with the client as the orderer and the client's target.
TEST_F(MultiTextWorld, AnOrderToTheServersOwnWingIsShownThere)
{
    become(true);
    Player_ai->target_obj = -1;
    squadmsg_process_client_order(1, SQUAD_ORDER_KIND_WING, Ships[alpha[0]].wingnum, SQUAD_ORDER_PROTECT, 78, -1);
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"ORDER FROM <Bravo> : Protect Tanker"});
    EXPECT_TRUE(reliable_on(11).empty());
    EXPECT_TRUE(reliable_on(12).empty());
}

TEST_F(MultiTextWorld, TheOrderTextSaysWhatWasOrdered)
{
    const struct {
        const char *what;
        int order;
        int sig;
        int subsys;
        const char *text;  // "" nothing shown
    } cases[] = {
        {"attack", SQUAD_ORDER_ATTACK, 77, 255, "Attack Enemy 1"},
        {"disable", SQUAD_ORDER_DISABLE, 77, 0, "Disable Enemy 1"},
        {"disarm", SQUAD_ORDER_DISARM, 77, 255, "Disarm Enemy 1"},
        {"protect", SQUAD_ORDER_PROTECT, 78, 255, "Protect Tanker"},
        {"ignore", SQUAD_ORDER_IGNORE, 77, 255, "Ignore Enemy 1"},
        {"form on my wing", SQUAD_ORDER_FORM_ON_WING, 0, 255, "Form on my wing"},
        {"cover me", SQUAD_ORDER_COVER_ME, 0, 255, "Cover me"},
        {"engage", SQUAD_ORDER_ENGAGE, 0, 255, "Engage enemy!"},
        {"a subsystem", SQUAD_ORDER_DESTROY_SUBSYS, 77, SUBSYSTEM_ENGINE, "Disable subsystem Engine on Enemy 1"},
        {"a radar", SQUAD_ORDER_DESTROY_SUBSYS, 77, SUBSYSTEM_RADAR, "Disable subsystem Radar on Enemy 1"},
        {"a subsystem of no type", SQUAD_ORDER_DESTROY_SUBSYS, 77, 0, ""},
        {"no subsystem", SQUAD_ORDER_DESTROY_SUBSYS, 77, 255, ""},
        {"attack without a target", SQUAD_ORDER_ATTACK, 0, 255, ""},
        {"attack a target that is gone", SQUAD_ORDER_ATTACK, 999, 255, ""},
        {"an order with no text", SQUAD_ORDER_REARM, 0, 255, ""},
        {"two orders at once", SQUAD_ORDER_ATTACK | SQUAD_ORDER_IGNORE, 77, 255, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        become(false);
        receive(1, squad_text(c.order, 101, c.sig, c.subsys));
        EXPECT_EQ(hud_lines(), c.text[0] ? std::vector<std::string>{std::string("ORDER FROM <Bravo> : ") + c.text}
                                         : std::vector<std::string>{});
    }
    // An orderer nobody knows shows nothing.
    become(false);
    receive(1, squad_text(SQUAD_ORDER_ATTACK, 150, 77, 255));
    EXPECT_TRUE(hud_lines().empty());
}

// An order text names its orderer: a player gives only his own, the server
// may speak for anybody.
TEST_F(MultiTextWorld, AnOrderTextFromAnotherPlayerNamesThatPlayer)
{
    become(false);
    receive(2, squad_text(SQUAD_ORDER_ATTACK, 101, 77, 255));
    EXPECT_TRUE(hud_lines().empty());
    receive(2, squad_text(SQUAD_ORDER_ATTACK, 102, 77, 255));
    EXPECT_EQ(hud_lines(), std::vector<std::string>{std::string("ORDER FROM <") + pilots_[2].callsign +
                                                    "> : Attack Enemy 1"});
}

// The game's own lines that travel as chat: a self-destruct as a plain HUD
// message, a player's kill as a line from the server.
TEST_F(MultiTextWorld, KillAndSelfDestructLinesGoOutAsChat)
{
    become(true);
    ship_self_destruct(obj_of(beta[0]));
    EXPECT_TRUE(holds(reliable_on(12), chat(101, MULTI_MSG_TYPE_HUD, MULTI_MSG_ALL, "Bravo Self destructed")));
    const std::vector<std::string> server_lines = hud_lines();
    EXPECT_NE(std::find(server_lines.begin(), server_lines.end(), "Bravo Self destructed"), server_lines.end());

    become(true);
    ship *dead = &Ships[enemy];
    dead->damage_attacker_sig[0] = obj_of(alpha[0])->signature;
    dead->damage_by_attacker[0] = 100.0f;
    dead->damage_count = 100.0f;
    scoring_eval_kill(obj_of(enemy));
    // The line names both pilots itself: it goes without the sender's name.
    const Bytes line = chat(100, MULTI_MSG_TYPE_NO_SENDER, MULTI_MSG_ALL, "Host gets the kill for Charlie");
    EXPECT_TRUE(holds(reliable_on(11), line));
    EXPECT_TRUE(holds(reliable_on(12), line));

    // A client shows what arrives from its server.
    become(false);
    receive(1, chat(102, MULTI_MSG_TYPE_HUD, MULTI_MSG_ALL, "Charlie Self destructed"));
    receive(1, chat(101, MULTI_MSG_TYPE_NO_SENDER, MULTI_MSG_ALL, "Bravo gets the kill for Charlie"));
    EXPECT_EQ(hud_lines(), (std::vector<std::string>{"Charlie Self destructed", "Bravo gets the kill for Charlie"}));
}

}  // namespace
