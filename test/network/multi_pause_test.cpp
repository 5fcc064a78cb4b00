// The multiplayer pause headless, through the game's state machine: the
// server's decision on its own key and on MULTI_PAUSE_REQUEST from its
// clients, who may resume, the states in which no pause is taken, the
// client following CLIENT_STATUS, the pause screen over the saved picture
// with the pauser's name on the recording renderer, its keys and buttons,
// the picture kept across the options screen, the audio streams held on
// OpenAL's null output, and the keys thrown away after the screen closed.
// Packets pass through the recording transport.

#include "network/multi_pause.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "io/key.h"
#include "network/chatbox_internal.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup_internal.h"
#include "sound/audiostr.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/pending_events.h"
#include "support/popup_answers.h"
#include "support/one_state.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace uitest;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

void no_wait(unsigned int) {}

Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes int32(int v)
{
    return {(ubyte)(v & 0xFF), (ubyte)((v >> 8) & 0xFF), (ubyte)((v >> 16) & 0xFF), (ubyte)((v >> 24) & 0xFF)};
}

bool contains(const Bytes &all, const Bytes &part)
{
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

class MultiPause : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        std::filesystem::create_directories(to);
        for (const auto &entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            for (const char *p : {"MPPause", "2_MPPause", "PB0", "2_PB0"}) {
                if (name.rfind(p, 0) == 0) {
                    std::filesystem::copy_file(entry.path(), to + "/" + name,
                                               std::filesystem::copy_options::overwrite_existing);
                }
            }
        }
        testutil::copy_popup_art(game());
        sndtest::sox_tone(sound_file("music.wav"), 22050, 1, 16, 3.0);
        rescan();
        bm_init();
        audio_stream_init();
        saved_.reset(new testutil::SavedNetState());
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_PAUSED));
        game_set_frame_wait(no_wait);
        multi_pause_reset();
    }
    void TearDown() override
    {
        multi_pause_close(1);
        multi_pause_reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        game_set_frame_wait(nullptr);
        role_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        saved_.reset();
        audio_stream_shutdown();
        UiSoundTest::TearDown();
    }

    // This machine in flight. As the server (entry 0, "Host", id 100) of
    // clients Alpha (entry 1, id 101, socket 11) and Beta (entry 2, id 102,
    // socket 12): the host of its game, or with standalone a standalone
    // server whose host is Alpha. As a client (entry 0, "Alpha", id 100,
    // socket 5) of the hosting server (entry 1, "Host", id 101), with Beta
    // (entry 2, id 102) another client.
    void become(NetRole::Role role, bool standalone = false)
    {
        multi_pause_close(1);
        multi_pause_reset();
        gameseq_init();
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        netgame.state = NETGAME_STATE_IN_MISSION;
        role_.reset(new NetRole(role));
        const bool server = role == NetRole::SERVER;
        std::strcpy(pilots_[0].callsign, server ? "Host" : "Alpha");
        std::strcpy(pilots_[1].callsign, server ? "Alpha" : "Host");
        std::strcpy(pilots_[2].callsign, "Beta");
        net_player &self = net_players[0];
        self.flags |= NPF_NETWORKING | (server && !standalone ? NPF_HOST : 0);
        self.player_id = 100;
        self.reliable_socket = 5;
        self.addr = test_address(server ? 1 : 2);
        self.pilot = &pilots_[0];
        netgame.server_addr = test_address(1);
        const uint alpha = server ? (standalone ? NPF_HOST : 0) : (NPF_SERVER | NPF_HOST);
        add(1, server ? test_address(5) : test_address(1), alpha);
        add(2, test_address(6), 0);
        netgame.server = server ? &self : &net_players[1];
        game_mode |= GM_IN_MISSION | (standalone ? GM_STANDALONE_SERVER : 0);
        gameseq_set_state(GS_STATE_GAME_PLAY, 1);
        transport_->clear();
        recording_renderer::clear();
    }
    void add(int index, const net_addr &addr, uint flags)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = addr;
        np.pilot = &pilots_[index];
    }

    // The bytes arrive as one reliable message from entry `from`.
    void receive(int from, const Bytes &bytes)
    {
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &net_players[from].addr, 1);
    }
    // One pass of the state machine with this frame's input.
    void frame(const Input &in = wait(10))
    {
        ui_.queue(in);
        gameseq_process_events();
    }
    // What went out unreliably to entry index, and reliably on a socket,
    // since the last clear, once the send buffers were pushed out.
    Bytes datagrams_to(int index)
    {
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (!s.reliable && tsnet_addr_equal(&s.to, &net_players[index].addr)) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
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
    // The server's CLIENT_STATUS to entry index: paused by the player with
    // that id, or running (no ship to report in these tests).
    Bytes paused_status(int index, int pauser_id)
    {
        return cat({0x29, 0x1, (ubyte)(pauser_id & 0xFF), (ubyte)(pauser_id >> 8)},
                   int32(net_players[index].loss_percent));
    }
    Bytes running_status(int index) { return cat({0x29, 0x0}, int32(net_players[index].loss_percent)); }

    bool pause_posted() const
    {
        const std::vector<int> events = testutil::pending_events();
        return std::find(events.begin(), events.end(), GS_EVENT_MULTI_PAUSE) != events.end();
    }
    // A server paused by entry `by` with the pause screen up.
    void paused_by(int by)
    {
        if (by == 0) {
            multi_pause_request(1);
        } else {
            receive(by, {0xB8, 1});
        }
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
        ASSERT_EQ(multi_pauser, &net_players[by]);
        transport_->clear();
    }
    int playing_stream()
    {
        const int h = audio_stream_open("music.wav", 1);
        EXPECT_GE(h, 0);
        audio_stream_play(h, 1.0f, 1);
        return h;
    }

    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetRole> role_;
    player pilots_[3] = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
};

// ---------------------------------------------------------------------------
// The server's decision.

TEST_F(MultiPause, AnyPlayerPausesAndTheServerTellsEveryOtherPlayer)
{
    for (int by : {0, 1, 2}) {
        SCOPED_TRACE(by);
        become(NetRole::SERVER);
        if (by == 0) {
            game_request_pause();
        } else {
            receive(by, {0xB8, 1});
        }
        EXPECT_EQ(multi_paused, 1);
        EXPECT_EQ(multi_pauser, &net_players[by]);
        EXPECT_EQ(netgame.state, NETGAME_STATE_PAUSED);
        EXPECT_TRUE(pause_posted());
        const int id = net_players[by].player_id;
        EXPECT_EQ(datagrams_to(1), paused_status(1, id));
        EXPECT_EQ(datagrams_to(2), paused_status(2, id));
        EXPECT_TRUE(datagrams_to(0).empty()) << "nothing to itself";

        frame();
        EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
        EXPECT_EQ(gameseq_get_previous_state(), GS_STATE_GAME_PLAY) << "over the game";

        // A second pause changes nothing and sends nothing.
        multi_flush_send_buffers();
        transport_->clear();
        receive(by == 2 ? 1 : 2, {0xB8, 1});
        EXPECT_EQ(multi_pauser, &net_players[by]);
        EXPECT_TRUE(datagrams_to(1).empty());
        EXPECT_TRUE(testutil::pending_events().empty());
    }
}

TEST_F(MultiPause, OnlyTheHostOrThePauserResumes)
{
    struct Case {
        const char *what;
        bool standalone;
        int pauser;   // entry that paused
        int resumer;  // entry that asks to resume
        bool resumes;
    } cases[] = {
        {"the pauser, a client", false, 2, 2, true},
        {"another client", false, 2, 1, false},
        {"the host, the server itself", false, 2, 0, true},
        {"the server that paused", false, 0, 0, true},
        {"a client, the server having paused", false, 0, 1, false},
        {"the host, a client of a standalone server", true, 2, 1, true},
        {"the pauser of a standalone server's game", true, 1, 1, true},
        {"a client that is not the host", true, 1, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER, c.standalone);
        paused_by(c.pauser);
        if (c.resumer == 0) {
            // The screen closed the text entry as it opened: its keys are
            // swallowed for 350 ms.
            frame(wait(400));
            frame(key_in(SDLK_ESCAPE));
        } else {
            receive(c.resumer, {0xB8, 0});
            frame();
        }
        if (c.resumes) {
            EXPECT_EQ(multi_paused, 0);
            EXPECT_EQ(multi_pauser, nullptr);
            EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
            EXPECT_EQ(netgame.state, NETGAME_STATE_IN_MISSION);
            EXPECT_TRUE(contains(datagrams_to(1), running_status(1)));
            EXPECT_TRUE(contains(datagrams_to(2), running_status(2)));
        } else {
            EXPECT_EQ(multi_paused, 1);
            EXPECT_EQ(multi_pauser, &net_players[c.pauser]);
            EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
            EXPECT_FALSE(contains(datagrams_to(1), running_status(1)));
        }
    }
}

TEST_F(MultiPause, NoPauseOrResumeInTheStatesBeforeAndAfterTheFlight)
{
    const int states[] = {GS_STATE_BRIEFING,          GS_STATE_WEAPON_SELECT,       GS_STATE_DEBRIEF,
                          GS_STATE_MULTI_STD_WAIT,    GS_STATE_TEAM_SELECT,         GS_STATE_STANDALONE_POSTGAME,
                          GS_STATE_MULTI_MISSION_SYNC, GS_STATE_MULTI_DOGFIGHT_DEBRIEF};
    for (int state : states) {
        SCOPED_TRACE(state);
        become(NetRole::SERVER);
        gameseq_set_state(state, 1);
        receive(1, {0xB8, 1});
        multi_pause_request(1);
        EXPECT_EQ(multi_paused, 0);
        EXPECT_EQ(multi_pauser, nullptr);
        EXPECT_FALSE(pause_posted());
        EXPECT_TRUE(datagrams_to(1).empty());

        // A pause that stands is not lifted there either.
        multi_paused = 1;
        multi_pauser = &net_players[1];
        receive(1, {0xB8, 0});
        EXPECT_EQ(multi_paused, 1);
        EXPECT_EQ(multi_pauser, &net_players[1]);
        EXPECT_TRUE(datagrams_to(2).empty());
        multi_pause_reset();
    }
}

TEST_F(MultiPause, ARequestActsForItsSenderOnly)
{
    become(NetRole::SERVER);
    // From an address that is no player's: nothing.
    const net_addr stranger = test_address(9);
    const Bytes request = {0xB8, 1};
    multi_process_packet_buffer(request.data(), (int)request.size(), &stranger, 1);
    EXPECT_EQ(multi_paused, 0);
    EXPECT_FALSE(pause_posted());

    // Beta's request pauses in Beta's name: the one Beta may lift.
    receive(2, {0xB8, 1});
    EXPECT_EQ(multi_pauser, &net_players[2]);
    EXPECT_EQ(datagrams_to(1), paused_status(1, 102));

    // A client takes no request at all.
    become(NetRole::CLIENT);
    receive(1, {0xB8, 1});
    EXPECT_EQ(multi_paused, 0);
    EXPECT_FALSE(pause_posted());
}

// ---------------------------------------------------------------------------
// A client follows the server.

TEST_F(MultiPause, AClientAsksAndFollowsTheServersStatus)
{
    become(NetRole::CLIENT);
    game_request_pause();
    EXPECT_EQ(reliable_on(5), (Bytes{0xB8, 1}));
    EXPECT_EQ(multi_paused, 0) << "only the server decides";
    EXPECT_FALSE(pause_posted());

    // The server's status: paused by Beta.
    receive(1, cat({0x29, 0x1, 102, 0}, int32(0)));
    EXPECT_EQ(multi_paused, 1);
    EXPECT_EQ(multi_pauser, &net_players[2]);
    EXPECT_EQ(netgame.state, NETGAME_STATE_PAUSED);
    frame();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
    // Each status while paused keeps it so.
    receive(1, cat({0x29, 0x1, 102, 0}, int32(0)));
    EXPECT_TRUE(testutil::pending_events().empty());

    // Esc and the Pause key ask the server to resume; the screen stays
    // until the server says so.
    // The screen closed the text entry as it opened: its keys are
    // swallowed for 350 ms.
    frame(wait(400));
    for (SDLKey key : {SDLK_ESCAPE, SDLK_PAUSE}) {
        transport_->clear();
        frame(key_in(key));
        EXPECT_TRUE(contains(reliable_on(5), Bytes{0xB8, 0})) << key;
        EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
    }

    // The status without the pause: the game runs again.
    receive(1, cat({0x29, 0x0}, int32(0)));
    EXPECT_EQ(multi_paused, 0);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(netgame.state, NETGAME_STATE_IN_MISSION);
    EXPECT_EQ(multi_pauser, &net_players[2]) << "the status only names a pauser while paused";
}

TEST_F(MultiPause, TheServersStatusComesThroughThePausedNetworkStep)
{
    become(NetRole::CLIENT);
    receive(1, cat({0x29, 0x1, 101, 0}, int32(0)));
    frame();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
    transport_->inject_reliable(5, cat({0x29, 0x0}, int32(0)));
    frame();
    EXPECT_EQ(multi_paused, 0);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
}

TEST_F(MultiPause, APauseAndItsResumeInOneWalkLeaveTheGameRunning)
{
    become(NetRole::CLIENT);
    Bytes both = cat({0x29, 0x1, 101, 0}, int32(0));
    const Bytes resume = cat({0x29, 0x0}, int32(0));
    both.insert(both.end(), resume.begin(), resume.end());
    receive(1, both);
    EXPECT_EQ(multi_paused, 0);
    frame();
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY) << "no one is paused";
}

// ---------------------------------------------------------------------------
// The pause screen.

TEST_F(MultiPause, TheScreenShowsWhoPausedOverTheSavedPicture)
{
    struct Case {
        int res, w, h;
        int name_x, name_y;
        const char *background;
    } cases[] = {
        {GR_640, 640, 480, 110, 132, "MPPause.pcx"},
        {GR_1024, 1024, 768, 171, 218, "2_MPPause.pcx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.background);
        gr_init_screen(c.res, GR_STUB, c.w, c.h);
        recording_renderer::install();
        become(NetRole::SERVER);
        receive(2, {0xB8, 1});
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
        EXPECT_EQ(recording_renderer::count("gf_save_screen"), 1);

        recording_renderer::clear();
        std::vector<DrawnText> texts = texts_drawn_by([this] { frame(); });
        EXPECT_EQ(netgame.state, NETGAME_STATE_PAUSED);
        const auto name = std::find_if(texts.begin(), texts.end(), [](const DrawnText &t) { return t.text == "Beta"; });
        ASSERT_NE(name, texts.end());
        EXPECT_EQ(name->x, c.name_x);
        EXPECT_EQ(name->y, c.name_y);
        EXPECT_EQ((std::vector<int>{name->r, name->g, name->b}), (std::vector<int>{185, 185, 255}));
        const auto caption =
            std::find_if(texts.begin(), texts.end(), [](const DrawnText &t) { return t.text == "Mission Paused"; });
        EXPECT_NE(caption, texts.end());

        // The picture first, the background over it.
        const std::vector<recorded_call> &calls = recording_renderer::calls();
        size_t restore = calls.size(), background = calls.size();
        for (size_t i = 0; i < calls.size(); i++) {
            if (calls[i].name == "gf_restore_screen" && restore == calls.size()) {
                restore = i;
            } else if (calls[i].name == "gf_set_bitmap" && background == calls.size()) {
                background = i;
            }
        }
        ASSERT_LT(background, calls.size());
        char file[MAX_FILENAME_LEN] = {};
        bm_get_filename((int)calls[background].args[0], file);
        EXPECT_STREQ(file, c.background);
        EXPECT_LT(restore, background);
        EXPECT_EQ(recording_renderer::count("gf_flip"), 1);

        // No flip under a popup.
        Popup_active = 1;
        recording_renderer::clear();
        frame();
        Popup_active = 0;
        EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    }
}

// The pause screen holds the chat box in its own layout: a line that
// arrives while paused shows where that layout's lines begin.
TEST_F(MultiPause, TheScreenOpensTheChatBoxInItsOwnLayout)
{
    become(NetRole::SERVER);
    receive(1, {0xB8, 1});
    frame();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
    ASSERT_EQ(Chatbox.open, 1);
    EXPECT_EQ(Chatbox.flags, CHATBOX_LAYOUT_PAUSED);
    multi_show_chat_line("back in a minute", 1, 0);
    recording_renderer::clear();
    frame();
    const drawn_text *line = recording_renderer::find_text("back in a minute");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x, 121);
    EXPECT_EQ(line->y, 149);
}

TEST_F(MultiPause, TheExitButtonAsksToLeaveTheMission)
{
    struct Case {
        const char *what;
        NetRole::Role role;
        SDLKey answer;
        const char *question;
        bool leaves;
    } cases[] = {
        {"a client stays", NetRole::CLIENT, SDLK_n, "Are you sure you want to quit?", false},
        {"a client leaves", NetRole::CLIENT, SDLK_y, "Are you sure you want to quit?", true},
        {"the host is warned and stays", NetRole::SERVER, SDLK_c,
         "Warning - quitting will end the game for all players!", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(c.role);
        if (c.role == NetRole::SERVER) {
            paused_by(1);
        } else {
            receive(1, cat({0x29, 0x1, 101, 0}, int32(0)));
            frame();
            ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
        }
        // The screen closed the text entry as it opened: its keys are
        // swallowed for 350 ms.
        frame(wait(400));
        testutil::PopupAnswers answers({c.answer});
        for (const Input &in : click_frames(518, 341)) {
            frame(in);
        }
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].text, c.question);
        EXPECT_EQ((net_players[0].flags & NPF_CONNECTED) == 0, c.leaves);
        if (!c.leaves) {
            EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
        }
    }
}

TEST_F(MultiPause, ThePictureStaysAcrossTheOptionsScreen)
{
    become(NetRole::SERVER);
    paused_by(1);
    EXPECT_EQ(recording_renderer::count("gf_save_screen"), 1);

    gameseq_post_event(GS_EVENT_OPTIONS_MENU);
    frame();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_OPTIONS_MENU);
    EXPECT_EQ(recording_renderer::count("gf_free_screen"), 0);
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
    frame();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
    EXPECT_EQ(recording_renderer::count("gf_save_screen"), 1) << "the picture of the game, not of the options";
    recording_renderer::clear();
    frame();
    EXPECT_EQ(recording_renderer::count("gf_restore_screen"), 1);

    // Back to the game for good: the picture goes.
    receive(1, {0xB8, 0});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(recording_renderer::count("gf_free_screen"), 1);
}

TEST_F(MultiPause, AudioStreamsHoldWhileTheScreenIsUp)
{
    become(NetRole::SERVER);
    const int stream = playing_stream();
    paused_by(0);
    EXPECT_EQ(audio_stream_is_paused(stream), 1);
    multi_pause_request(0);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(audio_stream_is_paused(stream), 0);
    EXPECT_EQ(audio_stream_is_playing(stream), 1);
}

TEST_F(MultiPause, AStandaloneServerShowsNothing)
{
    become(NetRole::SERVER, true);
    recording_renderer::clear();
    paused_by(2);
    frame();
    EXPECT_EQ(netgame.state, NETGAME_STATE_PAUSED);
    EXPECT_EQ(recording_renderer::count("gf_save_screen"), 0);
    EXPECT_EQ(recording_renderer::count("gf_restore_screen"), 0);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    receive(1, {0xB8, 0});
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(multi_paused, 0);
}

// ---------------------------------------------------------------------------
// Keys after the screen closed.

TEST_F(MultiPause, KeysOfTheFirstSecondAfterTheScreenClosedAreThrownAway)
{
    become(NetRole::SERVER);
    EXPECT_EQ(multi_pause_eat_keys(), 0) << "no pause yet";
    paused_by(1);
    ui_.queue(wait(500));
    receive(1, {0xB8, 0});
    ASSERT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);

    struct Step {
        int after_ms;  // since the close
        bool eaten;
    } steps[] = {{0, true}, {999, true}, {1000, false}, {1100, false}};
    int at = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.after_ms);
        ui_.queue(key_in(SDLK_a, s.after_ms - at));
        at = s.after_ms;
        os_poll();
        const int key = game_poll();
        EXPECT_EQ(key == 0, s.eaten);
        if (!s.eaten) {
            EXPECT_EQ(key, KEY_A);
        }
    }

    // A new level forgets the close.
    paused_by(1);
    receive(1, {0xB8, 0});
    multi_pause_reset();
    EXPECT_EQ(multi_pause_eat_keys(), 0);
}

}  // namespace
