// The start game screen headless, through the game's state machine: the
// netgame record set up on entering (the game's name from the callsign,
// the security value, the host's entry), the join-mode buttons with their
// sounds and the password box, the rank list with its short names, arrows,
// clicks and refusals, Space and Escape, the "-startgame" variants moving on
// at once, and the host of a standalone game sending its choices to the
// server when it leaves. Drawing goes to the recording renderer, packets
// through the recording transport.

#include "network/multiui.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "stats/scoring.h"
#include "tracker/tracker.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/pending_events.h"
#include "support/popup_answers.h"
#include "support/one_state.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace uitest;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// Takes the place of the wait between frames, so a test can run dozens of frames without real time
// passing. SetUp installs it and TearDown hands back nullptr.
void no_wait(unsigned int) {}

// Low byte first, the order in which the packets checked here carry their numbers: 258 gives 02 01
// 00 00, and -1 gives four bytes of FF.
Bytes int32(int v)
{
    return {(ubyte)(v & 0xFF), (ubyte)((v >> 8) & 0xFF), (ubyte)((v >> 16) & 0xFF), (ubyte)((v >> 24) & 0xFF)};
}
// A string travels as its length in four bytes followed by the characters, with no zero at the
// end: "abc" becomes 03 00 00 00 61 62 63.
Bytes text_field(const std::string &s)
{
    Bytes b = int32((int)s.size());
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
// The first argument is taken by value, so it can be extended and returned while the caller's own
// bytes stay as they were.
Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Ranks of the tests' table; rank 4 is the host pilot's.
const char *const RANK_NAMES[NUM_RANKS] = {
    "Cadet",          "Ensign",    "Lieutenant Junior Grade", "Lieutenant", "Lieutenant Commander",
    "Commander",      "Captain",   "Commodore",               "Rear Admiral", "Admiral"};
// An index into RANK_NAMES with ranks on both sides of it, which the scrolling and refusal tests
// need. Their expected rows and messages are spelled out for this rank, so a change here means
// changing those too.
const int HOST_RANK = 4;

// Screen positions at 640x480: a point inside each button, the rank list's
// rows, the password plate.
struct point {
    int x, y;
};
const point BUTTON_AT[10] = {{10, 190}, {10, 215}, {10, 263}, {8, 288}, {8, 313},
                             {186, 288}, {186, 313}, {545, 435}, {545, 460}, {590, 445}};
// Indices into BUTTON_AT, in the same order: ACCEPT is 9 and finds {590, 445}. A button added to
// one list must go to the same place in the other.
enum { OPEN, PASSWORD, ALLOW_RANK, RANK_UP, RANK_DOWN, ABOVE, BELOW, HELP, OPTIONS, ACCEPT };
// The smaller screen shows two rows of ranks, ten pixels apart; the index is the row on the
// screen, not the rank, which depends on how far the list was scrolled.
const point RANK_ROW_AT[2] = {{60, 300}, {60, 310}};
// Outside the password mode nothing here takes the click, so the tests use it to take the keyboard
// away from the name box.
const point PASSWORD_PLATE_AT = {200, 240};

// The usual path of a test is become_host(), which builds the records from nothing, then
// open_screen(), which enters through the real event, then clicks and keys as single frames. The
// results are read from netgame, from the drawing of the last frame and from the recorded packets.
class MultiStartGame : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        std::filesystem::create_directories(to);
        for (const auto &entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            // The names with "2_" are the art of the larger screen, used by the last test.
            // Searching from position 0 backwards matches a prefix alone, so "2_MSG_040002" is
            // taken for its own entry and not for "MSG_".
            for (const char *p : {"MultiStartGame", "2_MultiStartGame", "MSG_", "2_MSG_"}) {
                if (name.rfind(p, 0) == 0) {
                    // Without the overwrite option a copy left by an earlier test would make
                    // copy_file throw.
                    std::filesystem::copy_file(entry.path(), to + "/" + name,
                                               std::filesystem::copy_options::overwrite_existing);
                }
            }
        }
        testutil::copy_popup_art(game());
        // Comes after the copying, so that the new files are there when the directories are read,
        // and before the first bitmap is asked for.
        rescan();
        bm_init();
        // Taken before anything touches the network globals, because become_host() wipes
        // net_players and netgame. TearDown gives it up after the role, the transport and the
        // clock.
        saved_.reset(new testutil::SavedNetState());
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        gameseq_init();
        // This one state gets its handlers. A test can therefore move on to the create game screen
        // or the options and check the state number without running those screens as well.
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_START_GAME));
        game_set_frame_wait(no_wait);

        saved_num_ranks_ = Num_ranks;
        for (int i = 0; i < NUM_RANKS; i++) {
            // The whole buffer is copied rather than the text alone, so that the bytes behind the
            // terminating zero come back too. It has to happen before the next line writes the
            // test's name over it.
            std::memcpy(saved_rank_names_[i], Ranks[i].name, RANK_NAME_LEN);
            std::strcpy(Ranks[i].name, RANK_NAMES[i]);
        }
        Num_ranks = NUM_RANKS;
        // Saved ahead of clear_command_line(), which sets it to 0.
        saved_startgame_ = Cmdline_startgame;
        clear_command_line();
    }
    void TearDown() override
    {
        // A test that ends on the screen has it closed here, while its role, its transport and its
        // pilot are still in place. One that ended in another state has left the screen through
        // the state machine already.
        if (gameseq_get_state() == GS_STATE_MULTI_START_GAME) {
            multi_start_game_close();
        }
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        game_set_frame_wait(nullptr);
        clear_command_line();
        Cmdline_startgame = saved_startgame_;
        for (int i = 0; i < NUM_RANKS; i++) {
            std::memcpy(Ranks[i].name, saved_rank_names_[i], RANK_NAME_LEN);
        }
        Num_ranks = saved_num_ranks_;
        // Roughly the reverse of setting up: the role and the transport go first, then the clock
        // pointer is taken back, and the saved network state returns last, so nothing writes over
        // it afterwards.
        role_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        saved_.reset();
        UiSoundTest::TearDown();
    }

    // Puts the options to "not given": zero, empty text, and null for the two rank names.
    // Cmdline_startgame is among them, so a test that wants the automatic start has to set it
    // after this call.
    static void clear_command_line()
    {
        Cmdline_startgame = 0;
        Cmdline_gamename[0] = '\0';
        Cmdline_password[0] = '\0';
        Cmdline_allowabove = nullptr;
        Cmdline_allowbelow = nullptr;
        Cmdline_closed = 0;
        Cmdline_restricted = 0;
    }

    // This machine on the join screen about to host: the server and host
    // of its own game (entry 0), or the host of a standalone server's game
    // (entry 0, a client on socket 5, the server entry 1 at address 1).
    void become_host(const char *callsign = "Alpha", bool on_standalone = false)
    {
        // The tests with case tables call this once per case. A screen still open from the case
        // before is closed first, while the records it works on are intact.
        if (gameseq_get_state() == GS_STATE_MULTI_START_GAME) {
            multi_start_game_close();
        }
        gameseq_init();
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        // Created after the players and the netgame were wiped, so whatever it sets there
        // survives. That is also why the host flag below is added with |= and not assigned.
        role_.reset(new NetRole(on_standalone ? NetRole::CLIENT : NetRole::SERVER));
        // A member rather than a local, because Player and the host's entry keep pointing to it
        // after this function returns. Resetting it also drops options an earlier case had set.
        pilot_ = player();
        std::strcpy(pilot_.callsign, callsign);
        pilot_.stats.rank = HOST_RANK;
        // A value to recognise: a test finds 7 in netgame.options after entering and so knows that
        // the pilot's saved options were taken.
        pilot_.multi_host_options.respawn = 7;
        Player = &pilot_;
        net_player &self = net_players[0];
        self.pilot = &pilot_;
        // Well known to two tests: the host that is its own server gets a new id on entering,
        // while the host of a standalone game keeps this 100.
        self.player_id = 100;
        self.addr = test_address(2);
        self.flags |= NPF_HOST;
        if (on_standalone) {
            // The socket to the server; the packet test reads what went out with reliable_on(5).
            self.reliable_socket = 5;
            self.state = NETPLAYER_STATE_STD_HOST_SETUP;
            net_player &server = net_players[1];
            server.flags = NPF_CONNECTED | NPF_SERVER;
            server.player_id = 101;
            server.addr = test_address(1);
            netgame.server_addr = test_address(1);
            netgame.server = &server;
        } else {
            self.state = NETPLAYER_STATE_HOST_SETUP;
        }
        // The state is set directly, without an event, so that the posted start event has the join
        // screen to come from. The transport is cleared last, so that nothing sent during this
        // preparation counts.
        gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);
        transport_->clear();
    }
    // Posts the event that opens the screen and runs its first frame.
    void open_screen()
    {
        gameseq_post_event(GS_EVENT_MULTI_START_GAME);
        frame();
        // A failed ASSERT leaves this helper but not the calling test, which runs on with the
        // failure recorded. Tests that depend on a later state assert it themselves.
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_START_GAME);
    }
    // One pass of the state machine with this frame's input.
    void frame(const Input &in = wait(10))
    {
        // The recorder is emptied between queueing the input and running the pass, so texts() and
        // calls() hold the drawing of this one frame. After a click they show its last frame,
        // which is why many tests run another frame before looking.
        ui_.queue(in);
        recording_renderer::clear();
        gameseq_process_events();
    }
    // Runs the frames; true when one of them started interface sound n.
    bool frames_played(int n, const std::vector<Input> &inputs)
    {
        bool played = false;
        for (const Input &in : inputs) {
            // A started sound is noticed by its handle changing, compared around each single
            // frame. Once seen it stays seen, so it does not matter in which frame of a click the
            // sound began.
            const int before = Snds_iface_handle[n];
            frame(in);
            played = played || Snds_iface_handle[n] != before;
        }
        return played;
    }
    // A click takes several frames, and the sound is looked for in all of them.
    bool click_played(int n, point p) { return frames_played(n, click_frames(p.x, p.y)); }
    void click(point p)
    {
        for (const Input &in : click_frames(p.x, p.y)) {
            frame(in);
        }
    }
    // One frame per character, with the character used directly as the SDL key. SDL's values for
    // letters are those of the lower-case characters, so the texts are lower case, digits and
    // blanks. An empty text runs no frame.
    void type(const std::string &text)
    {
        for (char c : text) {
            frame(key_in((SDLKey)c));
        }
    }
    // Looking does not take the event out: the command line test finds it here and then lets the
    // next frame carry it out.
    bool event_pending(int event) const
    {
        const std::vector<int> events = testutil::pending_events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // What went out reliably on the socket, once the send buffers left.
    Bytes reliable_on(int socket)
    {
        // Packets wait in buffers until they are flushed. The messages are then joined in sending
        // order, which loses the borders between them, so a caller has to search for the start of
        // its packet.
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
    // The texts of the last frame drawn in the colour at x.
    std::vector<std::string> texts_at_x(int x, int r, int g, int b)
    {
        // The position tells the list from the chosen rank's plate, and the colour tells the
        // chosen rank (185, 185, 255) from the others (105, 105, 105). The order is that of
        // drawing.
        std::vector<std::string> out;
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.x == x && t.r == r && t.g == g && t.b == b) {
                out.push_back(t.text);
            }
        }
        return out;
    }
    // Whether the last frame drew the image of that name.
    bool frame_drawn(const char *name)
    {
        // The name is turned into its bitmap handle and compared with the first argument of the
        // recorded calls of slot 12. A name that does not load gives a negative handle and counts
        // as not drawn.
        const int handle = bm_load(name);
        for (const recorded_call &c : recording_renderer::calls()) {
            if (handle >= 0 && c.slot == 12 && !c.args.empty() && (int)c.args[0] == handle) {
                return true;
            }
        }
        return false;
    }

    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetRole> role_;
    player pilot_ = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    char saved_rank_names_[NUM_RANKS][RANK_NAME_LEN] = {};
    int saved_num_ranks_ = 0;
    int saved_startgame_ = 0;
};

// ---------------------------------------------------------------------------
// The record set up afresh.

TEST_F(MultiStartGame, TheGameIsNamedAfterTheHostsCallsign)
{
    // A lower-case "s" at the end takes just the apostrophe, a capital "S" takes "'s". When the
    // result is longer than 32 characters the name is replaced as a whole, not cut: the last
    // callsign has 28 characters and would give 35.
    struct Case {
        const char *callsign;
        const char *name;
    } cases[] = {
        {"Alpha", "Alpha's game"},
        {"Jens", "Jens' game"},
        {"s", "s' game"},
        {"S", "S's game"},
        // 25 characters and "'s game": 32, the longest name kept.
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY's game"},
        // 26 and "'s game": 33.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Temporary name"},
        // 26 ending in "s" and "' game": 32.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYs", "ABCDEFGHIJKLMNOPQRSTUVWXYs' game"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZAB", "Temporary name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.callsign);
        become_host(c.callsign);
        open_screen();
        EXPECT_STREQ(netgame.name, c.name);
        // The name box shows it.
        frame();
        EXPECT_NE(recording_renderer::find_text(c.name), nullptr);
    }
}

TEST_F(MultiStartGame, EnteringSetsUpTheHostsGame)
{
    become_host();
    // Leftovers of an earlier game, put in after become_host() because that clears the netgame.
    // Each differs from what entering must produce, so the checks below cannot pass on values that
    // were simply left alone.
    netgame.mode = NETGAME_MODE_CLOSED;
    std::strcpy(netgame.mission_name, "old.cv2");
    netgame.flags = NETGAME_FLAG_TEMP_CLOSED;
    game_mode |= GM_CAMPAIGN_MODE;
    open_screen();

    EXPECT_EQ(netgame.state, NETGAME_STATE_HOST_SETUP);
    EXPECT_EQ(netgame.mode, NETGAME_MODE_OPEN);
    EXPECT_EQ(netgame.rank_base, HOST_RANK) << "the host's own";
    EXPECT_EQ(netgame.flags, 0u);
    EXPECT_STREQ(netgame.mission_name, "") << "cleared";
    EXPECT_EQ(netgame.setup_word, 1);
    EXPECT_GE(netgame.security, 16);
    EXPECT_LE(netgame.security, 32766);
    EXPECT_EQ(netgame.host, &net_players[0]);
    EXPECT_EQ(netgame.server, &net_players[0]);
    EXPECT_EQ(netgame.options.respawn, 7u) << "the pilot's saved options";
    EXPECT_FALSE(game_mode & GM_CAMPAIGN_MODE);
    const uint flags = net_players[0].flags;
    EXPECT_TRUE(flags & NPF_CONNECTED);
    EXPECT_TRUE(flags & NPF_NETWORKING);
    // A new id from the counter.
    const short next = multi_get_new_player_id();
    // The host came in with id 100. Asking for one more id must give the successor of the one it
    // has now; 0 is accepted as well.
    EXPECT_TRUE(next == net_players[0].player_id + 1 || next == 0) << next;
}

TEST_F(MultiStartGame, TheSecurityValueIsNeverBelowSixteen)
{
    // A seed whose first draw gives 1..15 before the lift, and one that
    // gives more.
    unsigned low_seed = 0, high_seed = 0;
    int low_draw = 0, high_draw = 0;
    // The numbers rand() gives for a seed differ between C libraries, so fitting seeds are
    // searched for rather than written down. A first draw of 1 to 15 comes about once in 2200
    // seeds, far inside the bound.
    for (unsigned seed = 1; seed < 2000000 && (!low_seed || !high_seed); seed++) {
        srand(seed);
        // The same arithmetic as the expected value rests on: the remainder is 0 to 32765, so the
        // draw is 1 to 32766.
        const int draw = rand() % 32766 + 1;
        if (draw <= 15 && !low_seed) {
            low_seed = seed;
            low_draw = draw;
        } else if (draw > 15 && !high_seed) {
            high_seed = seed;
            high_draw = draw;
        }
    }
    ASSERT_NE(low_seed, 0u);
    become_host();
    // Seeded directly before the event, so that the screen's draw is the first one after it. Any
    // other use of rand() in between would shift the result.
    srand(low_seed);
    gameseq_post_event(GS_EVENT_MULTI_START_GAME);
    frame();
    // A small draw is lifted by 16 and not drawn again: 3 becomes 19, and 1 to 15 become 17 to 31.
    EXPECT_EQ(netgame.security, low_draw + 16);

    become_host();
    srand(high_seed);
    gameseq_post_event(GS_EVENT_MULTI_START_GAME);
    frame();
    // From 16 upwards the draw is used as it is.
    EXPECT_EQ(netgame.security, high_draw);
}

TEST_F(MultiStartGame, TheHostOfAStandaloneGameEditsItsOwnRecordAndKeepsItsServer)
{
    become_host("Alpha", true);
    open_screen();
    // Until the host leaves, its choices sit in a record of the screen's own. Here netgame must
    // therefore still have the values become_host() gave it.
    EXPECT_EQ(netgame.state, 0) << "the server's game is not set to host setup here";
    EXPECT_STREQ(netgame.name, "") << "the name goes to the screen's own record";
    // The server stays known: its packets are still taken and this
    // client's own still reach it.
    EXPECT_TRUE(tsnet_addr_equal(&netgame.server_addr, &net_players[1].addr));
    EXPECT_EQ(netgame.server, &net_players[1]);
    EXPECT_EQ(net_players[0].player_id, 100) << "the id the server gave stays";
    frame();
    // The callsign's game name is nowhere in netgame, so finding it drawn shows that the name box
    // reads the screen's own record.
    EXPECT_NE(recording_renderer::find_text("Alpha's game"), nullptr);
}

TEST_F(MultiStartGame, TheLogTellsHowTheGameIsHostedButNeverItsPassword)
{
    // "multi.log" in the write location of this test's file tree.
    multi_log_open();
    become_host();
    tracker_player_id = 4711;
    // Set after become_host(), which resets the pilot. With this option entering empties the
    // multi-data cache, and the file written next is there to be missed afterwards.
    pilot_.multi_local_options[0] = LOCAL_OPTION_FLUSH_CACHE;
    const std::string cached = std::string(cfile_user_dir()) + "data/multidata/old.cv2";
    testutil::write_file(cached, "#Mission Info\n");
    ASSERT_TRUE(std::filesystem::exists(cached));
    clear_command_line();
    // The automatic start takes the password from the command line, so the first of the two
    // passwords gets in without being typed.
    Cmdline_startgame = 1;
    std::strcpy(Cmdline_password, "sesame");
    open_screen();
    EXPECT_STREQ(netgame.passwd, "sesame");
    EXPECT_EQ(net_players[0].tracker_id, 4711) << "the tracker's id of the pilot";
    EXPECT_FALSE(std::filesystem::exists(cached)) << "the cache emptied before the game";
    // open_screen() ran the first frame, which queued the move to the create game screen; this one
    // carries it out, so the first visit is over before the second begins.
    frame();
    tracker_player_id = -1;

    become_host("Alpha", true);
    open_screen();
    click(BUTTON_AT[PASSWORD]);
    // The second password comes through the box instead, to cover the other way in, and this time
    // the host is under a standalone server.
    type("abc123");
    click(BUTTON_AT[ACCEPT]);
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
    // Closed before it is read, so that what was logged is in the file.
    multi_log_close();

    std::string text;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(std::string(cfile_user_dir()))) {
        if (entry.path().filename() == MULTI_LOG_FILENAME) {
            std::ifstream in(entry.path());
            std::stringstream all;
            all << in.rdbuf();
            text += all.str();
        }
    }
    EXPECT_NE(text.find("Starting netgame as Host/Server"), std::string::npos) << text;
    EXPECT_NE(text.find("Flushing multi-data cache"), std::string::npos) << text;
    EXPECT_NE(text.find("Starting netgame as Host on Standalone server : "), std::string::npos) << text;
    // The three lines found above matter for these two checks: on an empty text, with no log file
    // found, the absence of a password would prove nothing.
    EXPECT_EQ(text.find("sesame"), std::string::npos);
    EXPECT_EQ(text.find("abc123"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The join modes.

TEST_F(MultiStartGame, ModeButtonsSetTheModeWithTheirSounds)
{
    become_host();
    open_screen();
    // The steps run on one open screen, so each starts from the mode the step before it left. A
    // click that is taken plays 18 and one without effect plays 10, such as ABOVE and BELOW
    // outside a rank mode or a second PASSWORD. BELOW is taken again even when it is already
    // chosen.
    struct Step {
        int button;
        int sound;  // the interface sound it plays
        int mode;   // the mode after it
        bool password_box;
    } steps[] = {
        {OPEN, 10, NETGAME_MODE_OPEN, false},
        {ABOVE, 10, NETGAME_MODE_OPEN, false},
        {BELOW, 10, NETGAME_MODE_OPEN, false},
        {PASSWORD, 18, NETGAME_MODE_PASSWORD, true},
        {PASSWORD, 10, NETGAME_MODE_PASSWORD, true},
        {ALLOW_RANK, 18, NETGAME_MODE_RANK_ABOVE, false},
        {ALLOW_RANK, 10, NETGAME_MODE_RANK_ABOVE, false},
        {BELOW, 18, NETGAME_MODE_RANK_BELOW, false},
        {BELOW, 18, NETGAME_MODE_RANK_BELOW, false},
        {ABOVE, 18, NETGAME_MODE_RANK_ABOVE, false},
        {OPEN, 18, NETGAME_MODE_OPEN, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "button " << s.button << " to mode " << s.mode);
        EXPECT_TRUE(click_played(s.sound, BUTTON_AT[s.button]));
        EXPECT_EQ(netgame.mode, s.mode);
        // Typed on the first PASSWORD step alone, the one with sound 18. The second one finds the
        // box already filled, and its six stars show that clicking again does not empty it.
        if (s.button == PASSWORD && s.sound == 18) {
            type("sesame");
            EXPECT_STREQ(netgame.passwd, "sesame");
        }
        // Draws the mode as the click left it; the frames of the click itself may still show the
        // old one.
        frame();
        // The password box shows its "*" only while it is up.
        const bool stars = recording_renderer::find_text("******") != nullptr;
        if (s.password_box) {
            EXPECT_TRUE(stars);
        } else {
            EXPECT_FALSE(stars);
        }
    }
    EXPECT_STREQ(netgame.passwd, "sesame") << "kept through the other modes";
}

TEST_F(MultiStartGame, ThePressedLookFollowsTheMode)
{
    become_host();
    open_screen();
    // Also run in order on one screen. Choosing ALLOW_RANK must press two buttons, its own and the
    // one for ranks above, because that is the rank mode it starts with; BELOW then moves the
    // second mark and leaves the first.
    struct Case {
        int button;  // pressed first, -1 none
        std::vector<const char *> pressed;
        std::vector<const char *> not_pressed;
    } cases[] = {
        {-1, {"MSG_000002"}, {"MSG_030002", "MSG_040002"}},
        {PASSWORD, {"MSG_030002"}, {"MSG_000002", "MSG_040002"}},
        {ALLOW_RANK, {"MSG_040002", "MSG_070002"}, {"MSG_080002", "MSG_000002"}},
        {BELOW, {"MSG_040002", "MSG_080002"}, {"MSG_070002", "MSG_030002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        if (c.button >= 0) {
            click(BUTTON_AT[c.button]);
        }
        // Away from the buttons, so that none is highlighted.
        frame(at(300, 150));
        for (const char *name : c.pressed) {
            EXPECT_TRUE(frame_drawn(name)) << name;
        }
        for (const char *name : c.not_pressed) {
            EXPECT_FALSE(frame_drawn(name)) << name;
        }
    }
}

TEST_F(MultiStartGame, TypedNamesAndPasswordsKeepTheirBounds)
{
    become_host();
    open_screen();
    // Escape empties the name box that holds text.
    frame(key_in(SDLK_ESCAPE));
    EXPECT_STREQ(netgame.name, "");
    // The box used up the Escape, so it must not leave the game as well.
    EXPECT_FALSE(multi_quit_pending());
    type("night owls squadron open evening sortie");
    // 39 characters are typed, and the last seven, " sortie", no longer fit.
    EXPECT_STREQ(netgame.name, "night owls squadron open evening") << "32 characters";

    click(BUTTON_AT[PASSWORD]);
    // The click on PASSWORD gave the password box the keyboard. Of the 21 letters from "a" to "u"
    // it keeps those up to "p".
    type("abcdefghijklmnopqrstu");
    EXPECT_STREQ(netgame.passwd, "abcdefghijklmnop") << "16 characters";
    frame();
    EXPECT_NE(recording_renderer::find_text("****************"), nullptr);
    EXPECT_EQ(recording_renderer::find_text("abcdefghijklmnop"), nullptr) << "never shown";
}

// ---------------------------------------------------------------------------
// The rank list.

TEST_F(MultiStartGame, TheRankListShowsShortNamesAndScrolls)
{
    become_host();
    open_screen();
    frame();
    // The rows of the list are drawn at x 37, and the plate with the chosen rank at x 242.
    EXPECT_TRUE(texts_at_x(37, 105, 105, 105).empty()) << "no list outside a rank mode";
    EXPECT_EQ(recording_renderer::find_text("Lt. Commander"), nullptr);

    EXPECT_TRUE(click_played(18, BUTTON_AT[ALLOW_RANK]));
    EXPECT_EQ(netgame.rank_base, HOST_RANK);
    // The pointer rests away from the buttons and the rows, so that no highlight changes the
    // colours looked for.
    frame(at(300, 150));
    EXPECT_EQ(texts_at_x(37, 185, 185, 255), std::vector<std::string>{"Lt. Commander"}) << "the chosen rank";
    EXPECT_EQ(texts_at_x(37, 105, 105, 105), std::vector<std::string>{"Commander"});
    EXPECT_EQ(texts_at_x(242, 185, 185, 255), std::vector<std::string>{"Lt. Commander"});

    // The list opens with the host's rank 4 on top. Four clicks up bring the top to 3, 2, 1 and 0
    // with sound 9 each; the fifth cannot go further and plays 10; one click down brings it to 1.
    struct Step {
        int button;
        int sound;
        std::vector<std::string> rows;  // the two rows shown after it
    } steps[] = {
        {RANK_UP, 9, {"Lieutenant", "Lt. Commander"}},
        {RANK_UP, 9, {"Lt. Junior Grade", "Lieutenant"}},
        {RANK_UP, 9, {"Ensign", "Lt. Junior Grade"}},
        {RANK_UP, 9, {"Cadet", "Ensign"}},
        {RANK_UP, 10, {"Cadet", "Ensign"}},
        {RANK_DOWN, 9, {"Ensign", "Lt. Junior Grade"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.rows[0]);
        EXPECT_TRUE(click_played(s.sound, BUTTON_AT[s.button]));
        frame(at(300, 150));
        std::vector<std::string> rows;
        // Selected by position alone, because the chosen rank is drawn in another colour than its
        // neighbour and both belong to the rows.
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.x == 37) {
                rows.push_back(t.text);
            }
        }
        EXPECT_EQ(rows, s.rows);
    }
    // Down to the last two ranks, then no further.
    for (int i = 0; i < 7; i++) {
        // From top row 1 seven clicks lead to 8, where the two rows show ranks 8 and 9, the end of
        // the table. The eighth is refused.
        EXPECT_TRUE(click_played(9, BUTTON_AT[RANK_DOWN]));
    }
    EXPECT_TRUE(click_played(10, BUTTON_AT[RANK_DOWN]));
    frame(at(300, 150));
    EXPECT_EQ(texts_at_x(37, 105, 105, 105), (std::vector<std::string>{"Rear Admiral", "Admiral"}));
}

TEST_F(MultiStartGame, RankClicksBeyondTheHostsOwnRankAreRefused)
{
    // The message uses the full name from the rank table, not the short form the list shows.
    const std::string refusal = "Illegal value for a host of your rank (Lieutenant Commander)\n";
    // The list opens at rank 4, so after u clicks up row r shows rank 4 - u + r: one click up and
    // row 0 is rank 3. Under ABOVE a rank up to the host's own is taken, under BELOW one from it
    // upwards, so the host's rank stays within what its game admits.
    struct Case {
        int mode_button;
        int top_clicks_up;  // rank-list scrolling before the click
        int row;
        int rank;  // the row's rank
        bool taken;
    } cases[] = {
        {ABOVE, 1, 0, 3, true},    // lower than the host's: allowed at or above it
        {ABOVE, 0, 1, 5, false},   // higher than the host's
        {ABOVE, 0, 0, 4, true},    // the host's own
        {BELOW, 0, 1, 5, true},
        {BELOW, 1, 0, 3, false},
        {BELOW, 1, 1, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode button " << c.mode_button << " rank " << c.rank);
        become_host();
        open_screen();
        click(BUTTON_AT[ALLOW_RANK]);
        // ALLOW_RANK has to come first, because ABOVE and BELOW have no effect outside a rank
        // mode.
        click(BUTTON_AT[c.mode_button]);
        for (int i = 0; i < c.top_clicks_up; i++) {
            click(BUTTON_AT[RANK_UP]);
        }
        // Noted before the row is clicked: taken or refused, a click in the list must not change
        // the mode.
        const int mode = netgame.mode;
        if (c.taken) {
            EXPECT_TRUE(click_played(18, RANK_ROW_AT[c.row]));
            EXPECT_EQ(netgame.rank_base, c.rank);
        } else {
            EXPECT_TRUE(click_played(10, RANK_ROW_AT[c.row]));
            EXPECT_EQ(netgame.rank_base, HOST_RANK) << "the rank stays";
            frame();
            EXPECT_NE(recording_renderer::find_text(refusal), nullptr);
            // The notify line goes after 3.5 s.
            frame(wait(3600));
            // 3600 ms are past the line's time; this further frame is the one whose drawing is
            // checked.
            frame();
            EXPECT_EQ(recording_renderer::find_text(refusal), nullptr);
        }
        EXPECT_EQ(netgame.mode, mode);
    }
}

TEST_F(MultiStartGame, RankClicksOutsideARankModeDoNothing)
{
    become_host();
    open_screen();
    // Three different sounds are watched: that of a choice taken, that of scrolling and that of a
    // refusal.
    EXPECT_FALSE(click_played(18, RANK_ROW_AT[0]));
    EXPECT_FALSE(click_played(9, BUTTON_AT[RANK_UP]));
    EXPECT_FALSE(click_played(10, BUTTON_AT[RANK_DOWN]));
    EXPECT_EQ(netgame.rank_base, HOST_RANK);
    EXPECT_EQ(netgame.mode, NETGAME_MODE_OPEN);
}

// ---------------------------------------------------------------------------
// Moving on and leaving.

TEST_F(MultiStartGame, AcceptAndSpaceGoOnToTheCreateGameScreen)
{
    become_host();
    open_screen();
    EXPECT_TRUE(click_played(7, BUTTON_AT[ACCEPT]));
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);

    // While the name box has the keyboard, Space is a blank of the name.
    become_host();
    open_screen();
    frame(key_in(SDLK_SPACE));
    EXPECT_STREQ(netgame.name, "Alpha's game ");
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_START_GAME);
    // A click on the empty password plate leaves the keys to the screen.
    click(PASSWORD_PLATE_AT);
    EXPECT_TRUE(frames_played(7, {key_in(SDLK_SPACE)}));
    // The Space was a single frame, so one more pass is run for the change of state to take place.
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
    EXPECT_STREQ(netgame.name, "Alpha's game ");
}

TEST_F(MultiStartGame, EscapeClosesTheHelpOrLeavesTheGame)
{
    become_host();
    open_screen();
    click(BUTTON_AT[HELP]);
    EXPECT_TRUE(help_overlay_active(HELP_MULTISTART));
    click(PASSWORD_PLATE_AT);
    EXPECT_FALSE(help_overlay_active(HELP_MULTISTART)) << "a click switches it off";
    click(BUTTON_AT[HELP]);
    ASSERT_TRUE(help_overlay_active(HELP_MULTISTART));
    // The overlay gets the Escape first and the key goes no further. With no overlay up, the next
    // Escape leaves.
    frame(key_in(SDLK_ESCAPE));
    EXPECT_FALSE(help_overlay_active(HELP_MULTISTART));
    EXPECT_FALSE(multi_quit_pending());

    EXPECT_TRUE(frames_played(18, {key_in(SDLK_ESCAPE)}));
    EXPECT_TRUE(multi_quit_pending()) << "left without a question";
}

TEST_F(MultiStartGame, OptionsOpensTheOptionsScreen)
{
    become_host();
    open_screen();
    click(BUTTON_AT[OPTIONS]);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_OPTIONS_MENU);
}

TEST_F(MultiStartGame, TheCommandLineChoosesAndMovesOnAtOnce)
{
    // Where several options are given one wins: closed over restricted, restricted over a
    // password, above over below. A password that does not win is not stored. Rank names match in
    // any case ("cadet"), an unknown one leaves the game open, and in both rank cases rank_base
    // stays the host's own.
    struct Case {
        const char *what;
        const char *gamename;
        bool closed, restricted;
        const char *password;
        const char *above, *below;
        const char *name;
        int mode;
        const char *passwd;
        int rank;
    } cases[] = {
        {"nothing", "", false, false, "", nullptr, nullptr, "Alpha's game", NETGAME_MODE_OPEN, "", HOST_RANK},
        {"a name", "Night Owls", false, false, "", nullptr, nullptr, "Night Owls", NETGAME_MODE_OPEN, "", HOST_RANK},
        {"closed wins", "", true, true, "sesame", nullptr, nullptr, "Alpha's game", NETGAME_MODE_CLOSED, "", HOST_RANK},
        {"restricted", "", false, true, "sesame", nullptr, nullptr, "Alpha's game", NETGAME_MODE_RESTRICTED, "", HOST_RANK},
        {"a password", "", false, false, "sesame", nullptr, nullptr, "Alpha's game", NETGAME_MODE_PASSWORD,
         "sesame", HOST_RANK},
        {"no such rank", "", false, false, "", nullptr, "Nobody", "Alpha's game", NETGAME_MODE_OPEN, "", HOST_RANK},
        {"at or below", "", false, false, "", nullptr, "cadet", "Alpha's game", NETGAME_MODE_RANK_BELOW, "",
         HOST_RANK},
        {"above wins", "", false, false, "", "Captain", "Cadet", "Alpha's game", NETGAME_MODE_RANK_ABOVE, "",
         HOST_RANK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_host();
        clear_command_line();
        Cmdline_startgame = 1;
        std::strcpy(Cmdline_gamename, c.gamename);
        std::strcpy(Cmdline_password, c.password);
        Cmdline_closed = c.closed;
        Cmdline_restricted = c.restricted;
        Cmdline_allowabove = c.above;
        Cmdline_allowbelow = c.below;
        gameseq_post_event(GS_EVENT_MULTI_START_GAME);
        // This one frame opens the screen and makes the automatic start. The next state is merely
        // queued by then, so the record can be examined while the screen is still current.
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_START_GAME);
        EXPECT_STREQ(netgame.name, c.name);
        EXPECT_EQ(netgame.mode, c.mode);
        EXPECT_STREQ(netgame.passwd, c.passwd);
        EXPECT_EQ(netgame.rank_base, c.rank);
        EXPECT_EQ(Cmdline_startgame, 0) << "the first frame ends the automatic start";
        EXPECT_TRUE(event_pending(GS_EVENT_MULTI_HOST_SETUP));
        frame();
        EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
    }
    // The next visit waits for the host again.
    become_host();
    clear_command_line();
    open_screen();
    frame();
    // With Cmdline_startgame back at 0 two frames pass and the screen stays.
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_START_GAME);
}

TEST_F(MultiStartGame, TheHostOfAStandaloneGameSendsItsChoicesWhenLeaving)
{
    // What follows the security value depends on the mode: nothing for an open game, the password
    // as a string, or the rank as a number.
    struct Case {
        const char *what;
        int button;  // -1 none
        std::string password;
        int mode;
        Bytes tail;  // after the security value
    } cases[] = {
        {"open", -1, "", NETGAME_MODE_OPEN, {}},
        {"password", PASSWORD, "abc", NETGAME_MODE_PASSWORD, text_field("abc")},
        {"rank", ALLOW_RANK, "", NETGAME_MODE_RANK_ABOVE, int32(HOST_RANK)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_host("Alpha", true);
        open_screen();
        if (c.button >= 0) {
            click(BUTTON_AT[c.button]);
        }
        // Goes to the password box the click has just opened. The other two cases have an empty
        // text, so the name box, which may hold the keyboard, gets no keys.
        type(c.password);
        transport_->clear();
        click(BUTTON_AT[ACCEPT]);
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
        EXPECT_STREQ(netgame.name, "") << "the real record waits for the server";
        // The options packet is the last thing the leave queued (the
        // client's own periodic state may go before it). The security value
        // is the one drawn for the screen's record: read it back from where
        // it sits in the packet.
        const Bytes all = reliable_on(5);
        // The start of the packet as far as it can be known beforehand: two fixed bytes and the
        // name. The mode and the security value follow it.
        const Bytes head = cat({0x28, 2}, text_field("Alpha's game"));
        // The last match is taken, because nothing may come after this packet. Without a match the
        // result is all.end(), and the assertion stops before it is used as a start.
        const auto found = std::find_end(all.begin(), all.end(), head.begin(), head.end());
        ASSERT_NE(found, all.end());
        const Bytes sent(found, all.end());
        // Four bytes of mode and four of security value must be there before they are read by
        // position.
        ASSERT_GE(sent.size(), head.size() + 8);
        const size_t at_mode = head.size();
        EXPECT_EQ(Bytes(sent.begin() + at_mode, sent.begin() + at_mode + 4), int32(c.mode));
        const int security = sent[at_mode + 4] | sent[at_mode + 5] << 8 | sent[at_mode + 6] << 16 |
                             sent[at_mode + 7] << 24;
        EXPECT_GE(security, 16);
        EXPECT_LE(security, 32766);
        // Compared up to the end of what was sent, so extra bytes fail too: for the open game the
        // packet has to stop right after the security value.
        EXPECT_EQ(Bytes(sent.begin() + at_mode + 8, sent.end()), c.tail);
    }

    // The host that is its own server sends nothing.
    become_host();
    open_screen();
    transport_->clear();
    click(BUTTON_AT[ACCEPT]);
    // Pushes out anything still buffered, so that an empty record really means that nothing was
    // sent.
    multi_flush_send_buffers();
    EXPECT_TRUE(transport_->sent().empty());
}

// ---------------------------------------------------------------------------
// The larger screen.

TEST_F(MultiStartGame, TheLargerScreenKeepsItsOwnPositions)
{
    // The window and the screen at the larger size, so that pointer
    // positions are screen positions.
    ASSERT_NE(SDL_SetVideoMode(1024, 768, 0, SDL_SWSURFACE), nullptr);
    gr_init_screen(GR_1024, GR_STUB, 1024, 768);
    gr_screen.rendering_to_texture = -1;  // drawing to the screen, as after start-up
    // Follows gr_init_screen(), so that the recorder's functions are the ones in place when the
    // screen draws.
    recording_renderer::install();
    become_host();
    open_screen();
    // Allow Rank at 2, 412 (48 x 36).
    click({20, 430});
    ASSERT_EQ(netgame.mode, NETGAME_MODE_RANK_ABOVE);
    frame(at(600, 200));
    const drawn_text *name = recording_renderer::find_text("Alpha's game");
    ASSERT_NE(name, nullptr);
    // Drawn inside the clip the name box sets around itself at 46, 78.
    const recorded_call *clip = nullptr;
    // name->call is the place of the text among the recorded calls. Walking up to it and keeping
    // the latest clip finds the one in force when the name was drawn.
    for (size_t i = 0; i < name->call; i++) {
        if (recording_renderer::calls()[i].name == "gf_set_clip") {
            clip = &recording_renderer::calls()[i];
        }
    }
    ASSERT_NE(clip, nullptr);
    // One pixel up and to the left of the box at 46, 78.
    EXPECT_EQ((int)clip->args[0], 45);
    EXPECT_EQ((int)clip->args[1], 77);
    // Four rows from the host's rank, and the chosen one at the point the
    // layout gives for both sizes.
    std::vector<std::string> rows;
    for (const drawn_text &t : recording_renderer::texts()) {
        // On this size the rows start at x 60 instead of 37, and four fit, so ranks 4 to 7 show.
        if (t.x == 60) {
            rows.push_back(t.text);
        }
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Lt. Commander", "Commander", "Captain", "Commodore"}));
    EXPECT_EQ(texts_at_x(242, 185, 185, 255), std::vector<std::string>{"Lt. Commander"});
    EXPECT_TRUE(frame_drawn("2_MSG_040002"));
    EXPECT_TRUE(frame_drawn("2_MSG_070002"));
}

}  // namespace
