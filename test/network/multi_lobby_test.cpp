// The online lobby through the game's state machine, against a real IRC
// server (ngircd) with a second chat client of ours: entering connects and
// registers, typed lines go out as commands, list 3 shows the channel's
// newest lines, and each way out sends its own quit message once.

#include "network/multi_lobby.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/alphacolors.h"
#include "graphics/font.h"
#include "irc/irc.h"
#include "network/multi_options.h"
#include "osapi/oscredentials.h"
#include "osapi/osregistry.h"
#include "tracker/tracker.h"

#include "support/irc_server.h"
#include "support/one_state.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Installed as the frame wait in SetUp, so that the frames the tests run one after another take no
// real pause; TearDown puts nullptr back.
void no_wait(unsigned int) {}

// Drives the lobby through the real state machine: a test queues input, and each pass of
// gameseq_process_events is one game frame. The IRC client, the settings, the login name and the
// sequence state are globals shared by the tests, so what SetUp changes and what a test sets on
// the way is undone in TearDown.
class OnlineLobby : public uitest::UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        ASSERT_EQ(access(irctest::Ngircd::binary(), X_OK), 0) << "ngircd is missing: run tools/install-deps.sh";
        std::filesystem::create_directories(game() + "/data/interface");
        testutil::copy_prefixed_files(std::string(TEST_BINARY_DIR) + "/data/interface", game() + "/data/interface",
                                      {"TQOChat", "2_TQOChat", "tqb_", "2_tqb_"});
        rescan();
        bm_init();
        gr_set_font(font_load_and_select("font01.bf"));
        alpha_colors_init();
        // Tests overwrite the chat server in these settings; TearDown copies the whole struct
        // back.
        saved_options_ = network_settings;
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_NET_CHAT));
        game_set_frame_wait(no_wait);
        std::strcpy(tracker_login_name, "pilot");
        forget_chat();
    }
    // The client's channel lives for the run: each test starts it empty.
    static void forget_chat()
    {
        // Setting the count to zero is enough to hide old lines, because channel_count reads no
        // further than line_count. The channel nodes themselves stay linked.
        for (irc_channel_node *node = lobby_irc_client.channels; node; node = node->next) {
            node->channel->line_count = 0;
        }
    }
    void TearDown() override
    {
        // A test may end, or fail, while still in the lobby. The state is left first, so the
        // screen is closed before its client is told to quit below.
        if (gameseq_get_state() == GS_STATE_NET_CHAT) {
            gameseq_set_state(GS_STATE_MAIN_MENU);
        }
        irc_quit(&lobby_irc_client, "");
        forget_chat();
        network_settings = saved_options_;
        tracker_login_name[0] = '\0';
        // One test stores a password; it is removed before the settings are read again, so the
        // next test does not start with it.
        os_credential_remove(OS_CREDENTIAL_TRACKER_PASSWORD);
        tracker_read_settings();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        game_set_frame_wait(nullptr);
        Cmdline_mod = nullptr;
        UiSoundTest::TearDown();
    }

    // Posts the event and handles it at once, so the lobby is already entered on return. A failed
    // ASSERT here ends this helper and not the calling test.
    void enter()
    {
        gameseq_post_event(GS_EVENT_NET_CHAT);
        gameseq_process_events();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_NET_CHAT);
    }
    // One game frame with the input.
    void frame(const uitest::Input &in = uitest::wait(20))
    {
        // Queued before the events are processed, so that this very frame finds the input.
        ui_.queue(in);
        gameseq_process_events();
    }
    void click(int x, int y)
    {
        for (const uitest::Input &in : uitest::click_frames(x, y)) {
            frame(in);
        }
    }
    // Sends one key per frame and ends with Return. The input box must already have the focus,
    // which is why the first test clicks into it beforehand.
    void type(const std::string &text)
    {
        for (char c : text) {
            frame(uitest::key_in(uitest::key_of(c)));
        }
        frame(uitest::key_in(SDLK_RETURN));
        // The screen takes the line at the start of its next frame.
        frame();
    }
    // How many lines of the client's channel hold what, after frames (the
    // second client kept answering) until there are at least want.
    int channel_count(const std::string &what, int want = 1, irctest::PlainClient *other = nullptr)
    {
        // Counted afresh on every pass, since each pass looks through the whole channel again.
        // After 15 seconds the last count is returned even when it is below want, so the caller's
        // comparison reports the shortfall. With no current channel the count stays 0.
        int n = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            frame();
            n = 0;
            const irc_channel_node *node = lobby_irc_client.current;
            for (int k = 0; node && k < node->channel->line_count; k++) {
                n += node->channel->lines[k].find(what) != std::string::npos;
            }
            // Stops as soon as want is reached; a caller that expects a second line, beside one
            // left from an earlier visit, must therefore pass 2.
            if (n >= want) {
                break;
            }
            if (other) {
                other->pump();
            } else {
                usleep(10000);
            }
        }
        return n;
    }
    void use_server(const irctest::Ngircd &server) { SAFE_STRCPY(network_settings.chat_server, server.ip().c_str()); }
    // Called between two visits, so that the lobby is entered anew with the larger size already
    // set.
    void at_1024()
    {
        gr_screen.res = GR_1024;
        gr_screen.max_w_unscaled = 1024;
        gr_screen.max_h_unscaled = 768;
    }

    network_options saved_options_;
};

TEST_F(OnlineLobby, EnteringRegistersAndTypedLinesGoOut)
{
    irctest::Ngircd server(26, false);
    ASSERT_TRUE(server.up()) << server.output();
    use_server(server);
    irctest::PlainClient other;
    ASSERT_TRUE(other.connect_to(server.ip(), server.port(), "wingman", ""));

    enter();
    EXPECT_TRUE(lobby_irc_client.registered);
    ASSERT_EQ(channel_count("Welcome to the Internet Relay Network pilot", 1, &other), 1) << server.output();

    ASSERT_TRUE(lobby_irc_client.socket.connected);
    click(196 + 20, 280 + 5);  // into the input box
    type("/msg wingman hello from the lobby");
    EXPECT_TRUE(other.wait_for(":pilot!~pilot@127.0.0.1 PRIVMSG wingman :hello from the lobby", 15000))
        << testing::PrintToString(other.lines());
    type("just words");
    EXPECT_EQ(other.count("just words"), 0);

    // The %s must come back unchanged, which shows that received text is not used as a printf
    // format on its way to the channel.
    other.send_line("PRIVMSG pilot :hello %s pilot");
    EXPECT_EQ(channel_count(":wingman!~wingman@127.0.0.1 PRIVMSG pilot :hello %s pilot", 1, &other), 1);

    // Exit: "Leaving", then the main menu.
    click(481 + 10, 435 + 10);
    // The click's frames post the exit event; one more pass of the queue makes sure the state
    // change has been carried out before it is checked.
    gameseq_process_events();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MAIN_MENU);
    EXPECT_FALSE(lobby_irc_client.registered);
}

TEST_F(OnlineLobby, EachWayOutSendsItsOwnQuitOnce)
{
    irctest::Ngircd server(27, false);
    ASSERT_TRUE(server.up()) << server.output();
    use_server(server);
    irctest::PlainClient other;
    ASSERT_TRUE(other.connect_to(server.ip(), server.port(), "wingman", ""));
    other.send_line("JOIN #lobby");
    // The server may hold a new client's commands for a moment.
    ASSERT_TRUE(other.wait_for(":wingman!~wingman@127.0.0.1 JOIN", 15000));

    // One row per way out: which control is used, the quit text the second client must see and the
    // state that follows. The last two rows press the same button and differ in the mod, whose
    // name becomes part of the text.
    struct Way {
        const char *what;
        const char *mod;
        int button;  // -1: Escape
        const char *message;
        int state;
    } ways[] = {
        {"escape", nullptr, -1, "Exiting", GS_STATE_MAIN_MENU},
        {"exit", nullptr, 12, "Leaving", GS_STATE_MAIN_MENU},
        {"games", nullptr, 14, "Going to play game", GS_STATE_MULTI_JOIN_GAME},
        {"games with a mod", "ourmod", 14, "Going to play game (With Mod \"ourmod\")", GS_STATE_MULTI_JOIN_GAME},
    };
    int visit = 0;
    for (const Way &w : ways) {
        SCOPED_TRACE(w.what);
        Cmdline_mod = const_cast<char *>(w.mod);
        // A new name for each visit, pilot0 to pilot3. The second client keeps its lines across
        // the visits, so the name is what separates one visit's join and quit from another's.
        SAFE_STRCPY(tracker_login_name, ("pilot" + std::to_string(visit++)).c_str());
        enter();
        const std::string nick = tracker_login_name;
        ASSERT_GE(channel_count("Welcome to the Internet Relay Network " + nick, 1, &other), 1);
        // Both in one channel, so the quit reaches the second client.
        irc_send_line(&lobby_irc_client, "JOIN #lobby");
        ASSERT_TRUE(other.wait_for(":" + nick + "!~" + nick + "@127.0.0.1 JOIN", 15000));
        if (w.button < 0) {
            // A different handle afterwards shows that Escape started interface sound 18.
            const int before = Snds_iface_handle[18];
            frame(uitest::key_in(SDLK_ESCAPE));
            EXPECT_NE(Snds_iface_handle[18], before);
        } else {
            // Both buttons are clicked at height 440: button 12 at x 491, button 14 at x 583.
            const int x = w.button == 12 ? 481 + 10 : 573 + 10;
            for (const uitest::Input &in : uitest::click_frames(x, 440)) {
                frame(in);
            }
        }
        gameseq_process_events();
        EXPECT_EQ(gameseq_get_state(), w.state);
        const std::string quit = ":" + nick + "!~" + nick + "@127.0.0.1 QUIT :\"" + w.message + "\"";
        EXPECT_TRUE(other.wait_for(quit, 15000)) << testing::PrintToString(other.lines());
        EXPECT_EQ(other.count(":" + nick + "!"), 2) << "one join and one quit";
        // Two of the ways end in the join-game state; each next visit starts from the main menu
        // instead.
        gameseq_set_state(GS_STATE_MAIN_MENU);
    }
}

TEST_F(OnlineLobby, TheLoginPasswordGoesOnlyToTheTrackersOwnHost)
{
    // The tracker's host is the default chat server: its password server
    // takes the login's password.
    irctest::Ngircd tracker_host(28, true);
    ASSERT_TRUE(tracker_host.up()) << tracker_host.output();
    char path[4096];
    ASSERT_TRUE(cf_build_path(path, sizeof(path), CF_TYPE_DATA, "cv2core_tqo.cfg"));
    // The address and port lines make this server the tracker's host. The file and the password
    // must both be in place before tracker_read_settings runs.
    testutil::write_file(path, tracker_host.ip() + "\n12000\n");
    ASSERT_EQ(os_credential_set(OS_CREDENTIAL_TRACKER_PASSWORD, "sesame"), 1);
    tracker_read_settings();
    // Set after the settings are read, so the nick is pilot whatever the read left there.
    SAFE_STRCPY(tracker_login_name, "pilot");
    network_settings.chat_server[0] = '\0';
    enter();
    EXPECT_EQ(channel_count("Welcome to the Internet Relay Network pilot"), 1) << tracker_host.output();
    gameseq_set_state(GS_STATE_MAIN_MENU);

    // Another chat server never sees it: a password server refuses the
    // registration without it, an open one (which would refuse any PASS)
    // takes it.
    irctest::Ngircd other_password(29, true);
    ASSERT_TRUE(other_password.up());
    use_server(other_password);
    enter();
    EXPECT_GE(channel_count("ERROR :Access denied"), 1);
    // Still the one welcome from the first visit, because the channel keeps its lines between
    // visits and the refused registration adds none.
    EXPECT_EQ(channel_count("Welcome to the Internet Relay Network pilot"), 1);
    gameseq_set_state(GS_STATE_MAIN_MENU);

    irctest::Ngircd open_server(30, false);
    ASSERT_TRUE(open_server.up());
    use_server(open_server);
    enter();
    // The second welcome comes from the open server, beside the one kept from the first visit.
    EXPECT_EQ(channel_count("Welcome to the Internet Relay Network pilot", 2), 2);
}

TEST_F(OnlineLobby, ListThreeShowsTheNewest256LinesAndNothingAt640)
{
    // No server: the screen stays empty and the buttons still work.
    SAFE_STRCPY(network_settings.chat_server, "127.0.0.31");
    enter();
    EXPECT_FALSE(lobby_irc_client.registered);
    recording_renderer::clear();
    frame();
    const int before = Snds_iface_handle[10];
    click(1 + 5, 103 + 5);
    EXPECT_NE(Snds_iface_handle[10], before);

    for (int i = 0; i < 300; i++) {
        irc_parse_server_line(&lobby_irc_client, ":srv NOTICE pilot :line " + std::to_string(i));
    }
    recording_renderer::clear();
    frame();
    EXPECT_EQ(recording_renderer::find_text(":srv NOTICE pilot :line 299"), nullptr) << "no lists at 640x480";
    gameseq_set_state(GS_STATE_MAIN_MENU);

    at_1024();
    enter();
    // Clears what earlier frames drew, so the searches below see a single frame. The lines were
    // parsed during the previous visit and are still in the channel.
    recording_renderer::clear();
    frame();
    EXPECT_NE(recording_renderer::find_text(":srv NOTICE pilot :line 299"), nullptr);
    EXPECT_EQ(recording_renderer::find_text(":srv NOTICE pilot :line 43"), nullptr);
}

}  // namespace
