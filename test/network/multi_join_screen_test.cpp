// The join game screen headless, through the game's state machine: its
// bundled art in a game tree, keys and clicks through SDL's dummy video,
// the test's clocks, games put into the join list as replies put them, what
// it draws read back from the recording renderer, the packets it sends from
// the recording transport, the interface sounds it starts and the popups it
// asks.

#include "network/multi_join_screen_internal.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/alphacolors.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "io/key.h"
#include "network/multi.h"
#include "network/multi_join.h"
#include "network/multi_options.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "support/flip_hook.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/pending_events.h"
#include "support/popup_answers.h"
#include "support/one_state.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"
#include "support/tracker_server.h"
#include "tracker/tracker.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace uitest;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// Installed with game_set_frame_wait so that a frame does not spend real time waiting; the time
// the tests see comes from the input they queue and the fake network clock. TearDown puts the
// default back with a null pointer.
void no_wait(unsigned int) {}

bool same(const net_addr &a, const net_addr &b)
{
    return tsnet_addr_equal(&a, &b) == 1;
}

// The first byte of a packet is its type, and sent_of() picks packets by it. 0xB1 is followed by
// the join request record, which is why last_join_request() starts reading one byte in.
const ubyte GAME_QUERY_TYPE = 0xE2;
const ubyte GAME_INFO_TYPE = 0xE8;
const ubyte JOIN_REQUEST_TYPE = 0xB1;

// Where the buttons are at 640x480 (inside their hot spots).
struct spot {
    int x, y;
};
// Indexed by the button number that press() takes. The tests use 0 and 1 to scroll up and down, 2
// to refresh, 5 to join as an observer, 6 to create a game, 7 to cancel, 8 for help, 9 for options
// and 10 to join. The points hold for 640x480, so the 1024x768 test uses keys instead of press().
const spot BUTTON_AT[11] = {{10, 70},  {10, 310}, {30, 355}, {10, 420}, {10, 460}, {510, 355},
                            {560, 355}, {600, 355}, {548, 436}, {548, 464}, {600, 448}};

// The fixture shared by the screen's tests. A test sets the pilot, command line or files first,
// calls enter(), puts games into the list with add_game(), and then drives single frames with
// frame(), click(), press() or key(). It checks the result in three places: the texts of the last
// frame, the packets held by the recording transport, and the events still waiting in the game
// sequence.
class MultiJoinScreen : public UiSoundTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because game(), rescan() and ui_ are used right after it.
        // TearDown calls the base last for the same reason.
        UiSoundTest::SetUp();
        std::filesystem::create_directories(game() + "/data/interface");
        testutil::copy_prefixed_files(std::string(TEST_BINARY_DIR) + "/data/interface", game() + "/data/interface",
                                      {"MJ_", "2_MJ_", "MultiJoin", "2_MultiJoin", "PWB_", "2_PWB_", "Password",
                                       "2_Password", "slider", "2_slider", "MPPause"});
        testutil::copy_popup_art(game());
        // Follows the copies so that the art is there when the files are looked up. A test that
        // writes or removes tcp.cfg calls it again before it relies on the change.
        rescan();
        bm_init();
        alpha_colors_init();
        // The network state is saved before the clock, the transport and the tests change it, and
        // TearDown gives it back after the transport and the clock are gone. Anything added here
        // that changes network globals belongs below this line.
        saved_.reset(new testutil::SavedNetState());
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_JOIN_GAME));
        // enter() reaches the screen by an event posted from the main menu, so each test has to
        // start in that state.
        gameseq_set_state(GS_STATE_MAIN_MENU, 1);
        game_set_frame_wait(no_wait);
        last_frame_time = 0;

        // These globals steer what entering the screen does: a connect address puts up the joining
        // popup, and the start-game switch moves straight on to hosting. They are saved and then
        // cleared so that a test gets such behaviour by setting them itself.
        saved_connect_ = Cmdline_connect;
        saved_startgame_ = Cmdline_startgame;
        std::memcpy(saved_almission_, Cmdline_almission, sizeof(saved_almission_));
        saved_tracker_ = tracker_enabled;
        Cmdline_connect = nullptr;
        Cmdline_startgame = 0;
        Cmdline_almission[0] = '\0';
        // With the tracker on, the known servers would come from the tracker instead of tcp.cfg,
        // and creating a game would mark the pilot. Tests that want this switch it on themselves.
        tracker_enabled = 0;
        std::memcpy(saved_icons_, Multi_common_icons, sizeof(saved_icons_));

        game_mode = GM_MULTIPLAYER;
        network_settings.protocol = NET_TCP;
        pilot_ = player();
        std::strcpy(pilot_.callsign, "Wren");
        std::strcpy(pilot_.pilot_image, "face01.pcx");
        pilot_.stats.rank = 3;
        // Word 0 holds the option flags, such as LOCAL_OPTION_BROADCAST, and word 1 the object
        // update level. Level 2 is the lowest that creates a game without a warning, so tests that
        // press Create are not held up by a popup.
        pilot_.multi_local_options[0] = 0;
        pilot_.multi_local_options[1] = 2;
        // The screen works on the fixture's own pilot through this pointer, so a test can change
        // pilot_ before or after enter() and can read back the flags the screen sets on it.
        Player = &pilot_;
        local_net_player = &net_players[0];
        multi_join_screen_reset();
        help_overlay_set_state(HELP_MULTIJOIN, 0);
        // Parks the cursor above the list, whose first row is at y 53, and away from the button
        // points, so that the first frame has no button or row under it.
        ui_.queue(at(320, 20));
    }
    void TearDown() override
    {
        // The screen is taken down first, while the transport, the clock and the network state it
        // works with are still in place. The globals follow, then the transport, the clock and the
        // saved network state, much the reverse of SetUp.
        multi_join_screen_reset();
        help_overlay_set_state(HELP_MULTIJOIN, 0);
        std::memcpy(Multi_common_icons, saved_icons_, sizeof(saved_icons_));
        Cmdline_connect = saved_connect_;
        Cmdline_startgame = saved_startgame_;
        std::memcpy(Cmdline_almission, saved_almission_, sizeof(saved_almission_));
        tracker_enabled = saved_tracker_;
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        game_set_frame_wait(nullptr);
        last_frame_time = 0;
        transport_.reset();
        net_clock_set(nullptr);
        saved_.reset();
        UiSoundTest::TearDown();
    }

    // Enters the screen from the main menu (one pass: the enter and a frame).
    void enter()
    {
        // The event is posted and handled in one go, so a frame of the screen has already run when
        // enter() returns. Packets and popups of that first frame belong to this call, which is
        // why tests of the connect popup create their PopupAnswers before it.
        gameseq_post_event(GS_EVENT_MULTI_JOIN_GAME);
        gameseq_process_events();
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on with its
        // next line.
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_JOIN_GAME);
        ASSERT_EQ(multi_join_screen_view().up, 1);
    }
    // One frame of the screen with this input; both clocks move with it.
    void frame(const Input &in = wait(10))
    {
        // The network clock is moved by hand, and the queued input carries the same time for the
        // game's clock. The frame function is then called directly, not through
        // gameseq_process_events(), so an event the screen posts stays pending for posted() and
        // the state does not change under the test.
        clock_.advance_ms(in.dt_ms);
        ui_.queue(in);
        multi_join_game_frame((float)in.dt_ms / 1000.0f);
    }
    // The interface sounds of the watched ones that the frames started.
    std::set<int> sounds_of(const std::function<void()> &body)
    {
        // A sound counts as started when its stored handle differs after the body has run. The set
        // tells whether it was heard, not how often, and sounds outside this list are not
        // reported. In these tests 0 goes with selecting a row, 7 with a join request, 9 with a
        // scroll that moved, 10 with a refusal and 18 with a button that was carried out.
        const int watched[] = {0, 7, 9, 10, 18};
        int before[5];
        for (int i = 0; i < 5; i++) {
            before[i] = Snds_iface_handle[watched[i]];
        }
        body();
        std::set<int> heard;
        for (int i = 0; i < 5; i++) {
            if (Snds_iface_handle[watched[i]] != before[i]) {
                heard.insert(watched[i]);
            }
        }
        return heard;
    }
    std::set<int> click(int x, int y)
    {
        // A click is several frames, with a sound possible in each of them, so the handles are
        // compared around the whole sequence and not frame by frame.
        return sounds_of([&]() {
            for (const Input &in : click_frames(x, y)) {
                frame(in);
            }
        });
    }
    std::set<int> press(int button) { return click(BUTTON_AT[button].x, BUTTON_AT[button].y); }
    std::set<int> key(SDLKey k)
    {
        return sounds_of([&]() { frame(key_in(k)); });
    }

    // A game as its server's reply describes it, put into the join list.
    join_game_entry *add_game(int host, const char *name, ushort flags, const char *mission = "", int players = 0)
    {
        // Stands in for the network reply by handing the list a filled entry. The names are copied
        // up to one byte less than their arrays hold, so an over-long name is shortened and the
        // last byte stays as the entry was initialised.
        join_game_entry g;
        std::strncpy(g.name, name, sizeof(g.name) - 1);
        std::strncpy(g.mission_name, mission, sizeof(g.mission_name) - 1);
        g.flags = flags;
        g.num_players = (ubyte)players;
        // The address tells games apart: the same host number updates the listed game and restarts
        // its expiry, as the "Chatty" test does every second, while a new number adds one. Tests
        // that need several rows must therefore give each its own host.
        g.server_addr = test_address(host);
        // The result is the entry in the list, not the local copy, so tests set its ping or
        // timeout through the pointer and the screen sees the change.
        return multi_join_list_update_game(&g);
    }

    // What the last frame drew, by text.
    std::vector<drawn_text> drawn()
    {
        // Clears the recording and runs one more 10 ms frame, so the result is the drawing of that
        // frame alone. Each call therefore also moves both clocks and can let a timer run out.
        recording_renderer::clear();
        frame();
        return recording_renderer::texts();
    }
    // Returns the first text that matches exactly, as a pointer into the vector passed in. Keep
    // the vector in a variable if the pointer is used later; a temporary will do only for a
    // comparison within the same statement.
    static const drawn_text *find(const std::vector<drawn_text> &texts, const std::string &text)
    {
        for (const drawn_text &t : texts) {
            if (t.text == text) {
                return &t;
            }
        }
        return nullptr;
    }
    // Picks the texts of one list row at 640x480. The x range keeps out labels beside the list
    // that share the row's height, while the ping column at 551 is still inside it. The wide
    // version below does the same for 1024x768, where the ping is at 880.
    static std::vector<drawn_text> row_texts(const std::vector<drawn_text> &texts, int y)
    {
        std::vector<drawn_text> out;
        for (const drawn_text &t : texts) {
            if (t.y == y && t.x >= 23 && t.x < 588) {
                out.push_back(t);
            }
        }
        return out;
    }
    static std::vector<drawn_text> row_texts_wide(const std::vector<drawn_text> &texts, int y)
    {
        std::vector<drawn_text> out;
        for (const drawn_text &t : texts) {
            if (t.y == y && t.x >= 53 && t.x < 940) {
                out.push_back(t);
            }
        }
        return out;
    }
    // The notify line, "" when none shows.
    std::string notify_line()
    {
        // Runs a frame through drawn(). The line is recognised by its height alone: the last of
        // the 28 list rows is at 53 + 27 * 10 = 323, so no row can be taken for it at 640x480.
        for (const drawn_text &t : drawn()) {
            if (t.y == 375) {
                return t.text;
            }
        }
        return "";
    }

    std::vector<RecordingTransport::Sent> sent_of(ubyte type)
    {
        std::vector<RecordingTransport::Sent> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            // Takes unreliable packets alone, in the order they were sent since the transport was
            // last cleared. The test for an empty packet has to come before the look at its first
            // byte.
            if (!s.reliable && !s.bytes.empty() && s.bytes[0] == type) {
                out.push_back(s);
            }
        }
        return out;
    }
    join_request last_join_request()
    {
        join_request jr;
        const std::vector<RecordingTransport::Sent> sent = sent_of(JOIN_REQUEST_TYPE);
        // The size is checked before the record is read, as join_request_read() is given no
        // length. On a miss the test is marked as failed and a default request is returned, so the
        // caller's own checks run without reading past the packet.
        if (sent.empty() || sent.back().bytes.size() != 1 + JOIN_REQUEST_SIZE) {
            ADD_FAILURE() << "no join request sent";
            return jr;
        }
        join_request_read(&jr, sent.back().bytes.data() + 1);
        return jr;
    }
    static join_game_entry *game_at_for_test(int i)
    {
        join_game_entry *e = active_game_list;
        // Walks i steps from the head. Callers pass a position below active_game_count; the result
        // is null for an empty list.
        while (e && i-- > 0) {
            e = e->next;
        }
        return e;
    }
    bool posted(int event) const
    {
        // Looks at the waiting events without handling them. They stay until
        // gameseq_process_events() runs or gameseq_init() drops them, so a test with several steps
        // has to drop them in between.
        const std::vector<int> events = testutil::pending_events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    testutil::FakeNetClock clock_;
    // This and the transport are pointers so that SetUp and TearDown decide the exact moment each
    // takes hold and lets go, which the order of the members could not do.
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<RecordingTransport> transport_;
    player pilot_;
    // The connect text is kept as a pointer because SetUp merely points the global elsewhere. The
    // mission name further down needs a full copy because SetUp empties that array in place.
    const char *saved_connect_ = nullptr;
    int saved_startgame_ = 0;
    char saved_almission_[CMDLINE_MISSION_NAME_LEN + 1] = {};
    int saved_tracker_ = 0;
    int saved_icons_[MULTI_NUM_COMMON_ICONS] = {};
};

TEST_F(MultiJoinScreen, EnteringSetsUpTheLocalPlayerAndAnEmptyListRefusesEveryJoin)
{
    // Set before entering to show that the enter starts from fresh flags: this one must be gone
    // afterwards, while NPF_NETWORKING is set.
    net_players[0].flags = NPF_ACCEPT_PLAYER;
    enter();
    EXPECT_TRUE(net_players[0].flags & NPF_NETWORKING);
    EXPECT_EQ(net_players[0].flags & NPF_ACCEPT_PLAYER, 0u) << "a fresh network start";
    EXPECT_EQ(net_players[0].pilot, &pilot_);
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    EXPECT_NE(multi_join_game_background(), -1);
    EXPECT_EQ(multi_screen_background(), multi_join_game_background());

    const std::vector<drawn_text> texts = drawn();
    const drawn_text *none = find(texts, "<No game servers found>");
    ASSERT_NE(none, nullptr);
    // The message starts 30 pixels left of the name column at x 186, on the height of the first
    // row.
    EXPECT_EQ(none->x, 186 - 30);
    EXPECT_EQ(none->y, 53);
    EXPECT_EQ(std::vector<int>({none->r, none->g, none->b}), std::vector<int>({185, 185, 255}));
    for (const char *label : {"Refresh", "Join as", "Observer", "Create", "Game", "Cancel", "Help", "Options", "Join",
                              "Status", "Server", "Players", "Ping"}) {
        EXPECT_NE(find(texts, label), nullptr) << label;
    }

    // Both ways of joining, as a player and as an observer, must be refused with sound 10 while
    // the list is empty, and no request may go out.
    for (int button : {10, 5}) {
        EXPECT_EQ(press(button).count(10), 1u);
        EXPECT_EQ(notify_line(), "No games found!");
    }
    EXPECT_TRUE(sent_of(JOIN_REQUEST_TYPE).empty());
}

// Every state, type, speed and mark of the game info flags, and the ping
// colours, as the list shows them.
TEST_F(MultiJoinScreen, TheListShowsEachGamesStateTypeSpeedMarksPlayersAndPing)
{
    struct Row {
        // The rows show how the word is read. The top hex digit is the speed, with 5 and above
        // shown as "< 56k"; 0x08 to 0x80 are the states from Forming to Playing; 1, 2 and 4 pick
        // the type icon; 0x200 draws "*" and 0x400 draws "c". For example 0x2022 is isdn, Debrief
        // and the second icon.
        ushort flags;
        const char *name;
        const char *mission;
        int players;
        // The average in milliseconds, written straight into the listed entry. 0 draws no ping at
        // all. The values sit on the edges: 300 is still green and 301 is red, 1000 is still
        // written out and 1001 becomes "> 1 sec".
        int ping;
        const char *state;
        int state_rgb[3];
        const char *speed;
        bool speed_green;
        // The marks, a space and the name, then " / " and the mission if there is one. The row
        // named "%s%n%d" checks that a name received from a server is drawn as plain text and not
        // used as a format string.
        const char *line;
        const char *ping_text;  // null: none
        bool ping_green;
    };
    const Row rows[] = {
        {0x0009, "Alpha", "mp-convoy.cv2", 3, 0, "Forming", {50, 190, 50}, "< 56k", false, " Alpha / mp-convoy.cv2",
         nullptr, false},
        {0x1011, "Bravo", "", 1, 300, "Briefing", {200, 0, 0}, "56k", false, " Bravo", "300 ms", true},
        {0x2022, "Charlie", "b", 2, 301, "Debrief", {200, 0, 0}, "isdn", true, " Charlie / b", "301 ms", false},
        {0x3044, "Delta", "", 4, 1001, "Paused", {200, 0, 0}, "cable", true, " Delta", "> 1 sec", false},
        {0x4081, "Echo", "", 12, 1000, "Playing", {200, 0, 0}, "t1/adsl+", true, " Echo", "1000 ms", false},
        {0x5000, "Fox", "", 0, 1, "Unknown", {185, 185, 255}, "< 56k", false, " Fox", "1 ms", true},
        {0x6209, "Golf", "", 0, 0, "Forming", {50, 190, 50}, "< 56k", false, "* Golf", nullptr, false},
        {0x7609, "Hotel", "mp-melee.cv2", 0, 0, "Forming", {50, 190, 50}, "< 56k", false,
         "*c Hotel / mp-melee.cv2", nullptr, false},
        {0x0409, "%s%n%d", "", 0, 0, "Forming", {50, 190, 50}, "< 56k", false, "c %s%n%d", nullptr, false},
    };
    // The three type icons, as the network start-up loads them.
    const int icons[3] = {bm_load("MJ_000001"), bm_load("MJ_020001"), bm_load("MJ_030001")};
    for (int i = 0; i < 3; i++) {
        ASSERT_GE(icons[i], 0);
        // The type icons take slots 6 to 8 of the common icons. TearDown restores the whole array,
        // so the handles released at the end of this test do not stay in it.
        Multi_common_icons[6 + i] = icons[i];
    }
    enter();
    int host = 10;
    for (const Row &r : rows) {
        join_game_entry *e = add_game(host++, r.name, r.flags, r.mission, r.players);
        ASSERT_NE(e, nullptr);
        e->ping.ping_avg = r.ping;
    }
    frame();  // the head is selected
    const std::vector<drawn_text> texts = drawn();

    for (int i = 0; i < (int)(sizeof(rows) / sizeof(rows[0])); i++) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.name);
        // Rows are 10 pixels apart from y 53, so "Charlie", the third, is looked for at 73.
        const int y = 53 + 10 * i;
        const std::vector<drawn_text> row = row_texts(texts, y);
        const drawn_text *state = find(row, r.state);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(std::vector<int>({state->r, state->g, state->b}),
                  std::vector<int>(r.state_rgb, r.state_rgb + 3));
        int w = 0;
        gr_get_string_size(&w, nullptr, r.state);
        // The state column starts at x 34 and is 55 wide. A text 35 pixels wide would start at 34
        // + 20 / 2 = 44.
        EXPECT_EQ(state->x, 34 + (55 - w) / 2) << "centred in its column";

        const drawn_text *speed = find(row, r.speed);
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->x, 122);
        EXPECT_EQ(speed->g, r.speed_green ? 190 : 0);

        const drawn_text *line = find(row, r.line);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->x, 186);
        const bool selected = i == 0;
        // The texts are told apart by their blue part: 255 for the selected row, here the head,
        // and 105 for the others.
        EXPECT_EQ(line->b, selected ? 255 : 105) << "the selection in bright blue";

        const drawn_text *count = find(row, std::to_string(r.players));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->b, selected ? 255 : 105);

        const drawn_text *ping = nullptr;
        // The ping is found by its column and not by its text, so that a row that should have none
        // can be checked as well.
        for (const drawn_text &t : row) {
            if (t.x == 551) {
                ping = &t;
            }
        }
        if (!r.ping_text) {
            EXPECT_EQ(ping, nullptr);
        } else {
            ASSERT_NE(ping, nullptr);
            EXPECT_EQ(ping->text, r.ping_text);
            EXPECT_EQ(ping->g, r.ping_green ? 190 : 0);
        }
    }

    // Each game's type icon in row order, the unknown type none.
    std::vector<int> icon_order;
    // These are still the calls of the frame that drawn() ran, since the checks above only measure
    // text. Running another frame before this loop would add its icons to the list.
    for (const recorded_call &c : recording_renderer::calls()) {
        for (int i = 0; i < 3; i++) {
            if (c.name == "gf_set_bitmap" && (int)c.args[0] == icons[i]) {
                icon_order.push_back(i);
            }
        }
    }
    // Nine rows give eight icons: "Fox" with 0x5000 has no type bit and is skipped, and the last
    // three rows all have type bit 1.
    EXPECT_EQ(icon_order, (std::vector<int>{0, 0, 1, 2, 0, 0, 0, 0}));
    for (int h : icons) {
        bm_release(h);
    }
}

// A name that does not fit its column is cut with "..." to the column.
TEST_F(MultiJoinScreen, ALongNameIsCutToItsColumn)
{
    enter();
    add_game(10, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 0x0609, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    frame();
    for (const drawn_text &t : row_texts(drawn(), 53)) {
        if (t.x == 186) {
            int w = 0;
            gr_get_string_size(&w, nullptr, t.text.c_str());
            // The name column is 280 pixels wide. The cut is made at the end of the line, so the
            // marks "*c" in front of the name survive it.
            EXPECT_LE(w, 280);
            EXPECT_EQ(t.text.substr(0, 4), "*c W");
            EXPECT_EQ(t.text.substr(t.text.size() - 3), "...");
        }
    }
}

// The first game is selected and asked for its description; the list keeps
// the order the first replies came in.
TEST_F(MultiJoinScreen, TheFirstGameIsSelectedAndAskedForItsDescription)
{
    enter();
    transport_->clear();
    add_game(10, "A", 0x0009);
    add_game(11, "B", 0x0009);
    add_game(12, "C", 0x0009);
    // Left in the common text before the first game is selected, to show that selecting a game
    // empties the old description instead of leaving it until the new one arrives.
    multi_common_set_text("left over", 0);
    frame();
    EXPECT_EQ(multi_join_screen_view().selected, active_game_list);
    EXPECT_EQ(multi_join_screen_view().selected_index, 0);
    const std::vector<RecordingTransport::Sent> infos = sent_of(GAME_INFO_TYPE);
    // One request for three games: the description is asked from the selected game alone, here the
    // head. The packet is the type byte and a zero.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].bytes, Bytes({GAME_INFO_TYPE, 0}));
    EXPECT_TRUE(tsnet_addr_equal(&infos[0].to, &active_game_list->server_addr));
    const std::vector<drawn_text> texts = drawn();
    EXPECT_EQ(find(texts, "left over"), nullptr) << "the common text emptied";
    EXPECT_NE(find(row_texts(texts, 53), " A"), nullptr);
    EXPECT_NE(find(row_texts(texts, 63), " B"), nullptr);
    EXPECT_NE(find(row_texts(texts, 73), " C"), nullptr);

    // A click on the third row selects it with sound 0 and asks it.
    transport_->clear();
    // The third row starts at y 73, and 4 more pixels land inside its height of 10.
    EXPECT_EQ(click(200, 73 + 4).count(0), 1u);
    EXPECT_EQ(multi_join_screen_view().selected_index, 2);
    ASSERT_EQ(sent_of(GAME_INFO_TYPE).size(), 1u);
    // The list is linked round, so the head's prev is the last game, here the third.
    EXPECT_TRUE(tsnet_addr_equal(&sent_of(GAME_INFO_TYPE)[0].to, &active_game_list->prev->server_addr));
    // A click below the last game changes nothing.
    click(200, 53 + 10 * 5 + 4);
    EXPECT_EQ(multi_join_screen_view().selected_index, 2);
}

TEST_F(MultiJoinScreen, KeysAndPagesScrollTheListWithinItsRows)
{
    enter();
    for (int i = 0; i < 30; i++) {
        add_game(10 + i, ("G" + std::to_string(i)).c_str(), 0x0009);
    }
    frame();
    // 30 games less 28 rows leave first_index with a highest value of 2. All the scrolling below
    // is held between 0 and 2: a page down from 1 stops at 2, and a page up from 1 stops at 0.
    EXPECT_EQ(multi_join_screen_view().slider_positions, 2);
    std::vector<drawn_text> texts = drawn();
    EXPECT_NE(find(texts, " G27"), nullptr);
    EXPECT_EQ(find(texts, " G28"), nullptr) << "28 rows at 640x480";

    EXPECT_EQ(key(SDLK_UP), std::set<int>{10}) << "already at the head";
    EXPECT_EQ(key(SDLK_DOWN), std::set<int>{9});
    EXPECT_EQ(multi_join_screen_view().first_index, 1);
    EXPECT_EQ(key(SDLK_PAGEDOWN), std::set<int>{9});
    EXPECT_EQ(multi_join_screen_view().first_index, 2) << "the last game on the last row";
    EXPECT_EQ(key(SDLK_DOWN), std::set<int>{10});
    texts = drawn();
    // With first_index 2 the last row, at y 323, shows game 2 + 27 = 29.
    EXPECT_NE(find(row_texts(texts, 53 + 27 * 10), " G29"), nullptr);
    EXPECT_EQ(key(SDLK_UP), std::set<int>{9});
    EXPECT_EQ(key(SDLK_PAGEUP), std::set<int>{9});
    EXPECT_EQ(multi_join_screen_view().first_index, 0);

    // The list's own buttons do the same.
    EXPECT_EQ(press(1).count(9), 1u);
    EXPECT_EQ(multi_join_screen_view().first_index, 1);
    EXPECT_EQ(press(0).count(9), 1u);
    EXPECT_EQ(press(0).count(10), 1u);
    EXPECT_EQ(multi_join_screen_view().first_index, 0);

    // A double click on a row after scrolling joins the game of that row.
    key(SDLK_PAGEDOWN);
    transport_->clear();
    // The view was moved to first_index 2, so the sixth row is game 2 + 5 = 7. Row and game index
    // differ here, which shows whether the scroll position is added when a click is turned into a
    // game.
    const int y = 53 + 5 * 10 + 4;  // the row of G7
    click(200, y);
    ASSERT_EQ(multi_join_screen_view().selected_index, 7);
    // Two presses and releases in 10 ms frames, close enough to count as a double click. click()
    // is not used for this because its own sequence stands for a single click.
    sounds_of([&]() {
        frame(at(200, y));
        frame(press_at(200, y));
        frame(release_at(200, y));
        frame(press_at(200, y));
        frame(release_at(200, y));
        frame(at(200, y));
    });
    // Exactly one request in all: the single click before only selected the row, and the double
    // click joins once. G7 was added with host 10 + 7 = 17.
    ASSERT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 1u);
    EXPECT_TRUE(same(sent_of(JOIN_REQUEST_TYPE)[0].to, test_address(17)));
}

// Expired games go; the selection and the first shown game stay on listed
// games.
TEST_F(MultiJoinScreen, ExpiredGamesGoAndTheSelectionAndViewFollow)
{
    struct Case {
        std::vector<int> expire;  // positions of the five games that expire
        int select;               // the selected position before
        int want_selected;        // its position after, -1 none
        std::string want_head;
    };
    // When a game above the selection goes, the index drops with it: without G1 the selected G2
    // moves from 2 to 1. When the selected game itself goes, the one before it is selected, so
    // losing G2 also gives 1. Losing a selected head gives the new head, and losing all five gives
    // no selection.
    const Case cases[] = {
        {{2}, 2, 1, "G0"}, {{3}, 2, 2, "G0"}, {{1}, 2, 1, "G0"},
        {{0}, 0, 0, "G1"}, {{0, 1, 2, 3, 4}, 3, -1, ""}, {{4}, 4, 3, "G0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.select);
        // Each case needs an unbuilt screen and the main menu state again, because enter() starts
        // from there and the list and selection of the last case must be gone.
        multi_join_screen_reset();
        gameseq_set_state(GS_STATE_MAIN_MENU, 1);
        enter();
        std::vector<join_game_entry *> games;
        for (int i = 0; i < 5; i++) {
            games.push_back(add_game(10 + i, ("G" + std::to_string(i)).c_str(), 0x0009));
        }
        frame();
        click(200, 53 + 10 * c.select + 4);
        ASSERT_EQ(multi_join_screen_view().selected_index, c.select);
        for (int i = 0; i < 5; i++) {
            // First no game can expire, then the chosen ones get 5 ms, which the 20 ms frame below
            // outlasts. Without the first step the list would depend on the timeouts set when the
            // games were added.
            games[i]->timeout = 0;  // never
        }
        for (int p : c.expire) {
            games[p]->timeout = timestamp(5);
        }
        frame(wait(20));
        EXPECT_EQ(active_game_count, 5 - (int)c.expire.size());
        EXPECT_EQ(multi_join_screen_view().selected_index, c.want_selected);
        if (c.want_selected < 0) {
            EXPECT_EQ(multi_join_screen_view().selected, nullptr);
            EXPECT_EQ(active_game_list, nullptr);
            EXPECT_NE(find(drawn(), "<No game servers found>"), nullptr);
        } else {
            ASSERT_NE(active_game_list, nullptr);
            EXPECT_STREQ(active_game_list->name, c.want_head.c_str());
            EXPECT_EQ(multi_join_screen_view().selected, game_at_for_test(c.want_selected));
        }
    }
}

// A game that keeps answering stays; one that stops goes after 67.5 s.
TEST_F(MultiJoinScreen, AGameWhoseRepliesStopDisappearsAfterItsExpiry)
{
    enter();
    add_game(10, "Quiet", 0x0009);
    add_game(11, "Chatty", 0x0009);
    frame();
    for (int t = 0; t < 70; t++) {
        frame(wait(1000));
        // The same address as before, so this renews the game's expiry and adds nothing. "Quiet"
        // gets no such reply and passes 67.5 s within the 70 frames of one second.
        add_game(11, "Chatty", 0x0009);
    }
    ASSERT_EQ(active_game_count, 1);
    EXPECT_STREQ(active_game_list->name, "Chatty");
    // "Quiet" was the head and thus selected, so the selection has moved to the game that is left.
    EXPECT_EQ(multi_join_screen_view().selected, active_game_list);
}

TEST_F(MultiJoinScreen, JoiningSendsTheRequestOnceAndTimesOut)
{
    pilot_.multi_local_options[0] = LOCAL_OPTION_BROADCAST;
    std::strcpy(pilot_.squad_image, "squad02.pcx");
    enter();
    add_game(10, "Open", 0x0009);
    frame();
    transport_->clear();
    EXPECT_EQ(press(10).count(7), 1u);
    ASSERT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 1u);
    EXPECT_TRUE(same(sent_of(JOIN_REQUEST_TYPE)[0].to, test_address(10)));
    EXPECT_TRUE(same(netgame.server_addr, test_address(10)));
    const join_request jr = last_join_request();
    EXPECT_STREQ(jr.callsign, "Wren");
    EXPECT_STREQ(jr.image_filename, "face01.pcx");
    EXPECT_STREQ(jr.squad_filename, "squad02.pcx");
    EXPECT_EQ(jr.player_rank, 3);
    // Depends on the game tables the test runs with, so the expected flag is asked from the same
    // function and not fixed.
    EXPECT_EQ(jr.flags, game_tables_invalid() ? JOIN_FLAG_TABLES_INVALID : 0);
    EXPECT_EQ(jr.tracker_id, -1);
    EXPECT_EQ(jr.player_options_flags, LOCAL_OPTION_BROADCAST);
    EXPECT_EQ(jr.player_options_update, 2);
    EXPECT_EQ(jr.version, 46);
    EXPECT_EQ(jr.version2, 46);
    EXPECT_STREQ(jr.passwd, "");
    EXPECT_EQ(notify_line(), "Sending join request...");

    // A request under way blocks both join buttons, not just the one that sent it. Nothing is
    // sent, as the unchanged count shows.
    EXPECT_EQ(press(5).count(10), 1u);
    EXPECT_EQ(notify_line(), "Still waiting on previous join request!");
    EXPECT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 1u);

    frame(wait(10000));
    EXPECT_EQ(notify_line(), "Join request timed out!");
    // -1 means that no request is waiting for an answer; only then does a join button send a new
    // one.
    EXPECT_EQ(multi_join_screen_view().join_stamp, -1);
    // With local broadcasts a game goes 7.5 s after its last reply.
    EXPECT_EQ(active_game_count, 0);
    // The game has to be listed again, otherwise the next press would be refused with "No games
    // found!".
    add_game(10, "Open", 0x0009);
    frame();

    // Now as an observer; a rejection forgets the request at once.
    EXPECT_EQ(press(5).count(7), 1u);
    EXPECT_EQ(last_join_request().flags & JOIN_FLAG_AS_OBSERVER, JOIN_FLAG_AS_OBSERVER);
    multi_join_reset_join_stamp();
    EXPECT_EQ(multi_join_screen_view().join_stamp, -1);
    EXPECT_EQ(notify_line(), "");
    EXPECT_EQ(press(10).count(7), 1u);
    // Three since the transport was cleared: the first join, the observer join and the one after
    // the reset. The refused press in between added none.
    EXPECT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 3u);

    // Accepted: the notify line says so while the flags show.
    net_players[0].flags |= NPF_ACCEPT_PLAYER;
    frame();
    EXPECT_EQ(notify_line(), "Accepted.  Waiting for player data.");
}

TEST_F(MultiJoinScreen, ATeamGameInProgressIsRefusedAndNothingIsSent)
{
    enter();
    // 0x80 is the Playing state and 0x02 the second game type. Joining is refused for the two
    // together.
    add_game(10, "Teams", 0x0082);
    frame();
    transport_->clear();
    // Has to exist before the press, because the popup runs its own frames inside it and takes its
    // keys from here.
    testutil::PopupAnswers answers({SDLK_RETURN});
    press(10);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "Joining ingame is currently not allowed for team vs. team games");
    EXPECT_EQ(answers.seen()[0].choices, std::vector<std::string>{"Ok"});
    EXPECT_TRUE(sent_of(JOIN_REQUEST_TYPE).empty());
    EXPECT_EQ(multi_join_screen_view().join_stamp, -1);
}

// The password popup: typed characters show as stars, at most 16 are
// taken, Commit sends them, Cancel sends nothing.
TEST_F(MultiJoinScreen, ThePasswordPopupTakesSixteenCharactersAndShowsStars)
{
    enter();
    // 0x0100 is the flag for a game with a password, added to the 0x0009 of an open forming game.
    add_game(10, "Locked", 0x0109);
    frame();
    transport_->clear();

    struct Run {
        std::vector<SDLKey> keys;
        bool committed;
        std::string sent;
    };
    // Twenty characters and then Return; the expected password and row of stars are 16 long, so
    // the last four are dropped while Return still commits.
    std::vector<SDLKey> long_word(20, SDLK_k);
    long_word.push_back(SDLK_RETURN);
    const Run runs[] = {
        {{SDLK_s, SDLK_e, SDLK_c, SDLK_r, SDLK_e, SDLK_t, SDLK_RETURN}, true, "secret"},
        {long_word, true, std::string(16, 'k')},
        {{SDLK_a, SDLK_ESCAPE, SDLK_ESCAPE}, false, ""},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(r.sent);
        // The run before may have left a request waiting, which would make the next join refuse
        // before its popup opens.
        multi_join_reset_join_stamp();
        transport_->clear();
        size_t next = 0;
        std::string stars;
        bool was_open = false;
        // The popup runs its own frames inside the calls below, so the test can act only at each
        // flip. The order within a flip matters: read the stars of the frame just drawn, clear the
        // recording, then queue one input for the next frame. The value left at the end is the
        // popup's last row of stars.
        testutil::FlipHook hook([&](int n) {
            if (multi_join_screen_view().password_popup_open) {
                was_open = true;
                for (const drawn_text &t : recording_renderer::texts()) {
                    if (!t.text.empty() && t.text.find_first_not_of('*') == std::string::npos) {
                        stars = t.text;
                    }
                }
            }
            recording_renderer::clear();
            ui_.queue(next < r.keys.size() ? key_in(r.keys[next++]) : wait(10));
            // Keeps a popup that does not close from hanging the test: after 80 flips it records a
            // failure and sends Escape.
            if (n > 80) {
                ADD_FAILURE() << "the popup did not close";
                ui_.queue(key_in(SDLK_ESCAPE));
            }
        });
        multi_join_button_pressed(10);
        multi_join_game_frame(0.01f);
        EXPECT_TRUE(was_open);
        EXPECT_EQ(multi_join_screen_view().password_popup_open, 0);
        if (r.committed) {
            ASSERT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 1u);
            EXPECT_EQ(std::string(last_join_request().passwd), r.sent);
            EXPECT_EQ(stars, std::string(r.sent.size(), '*'));
            EXPECT_NE(multi_join_screen_view().join_stamp, -1);
        } else {
            EXPECT_TRUE(sent_of(JOIN_REQUEST_TYPE).empty());
            EXPECT_EQ(multi_join_screen_view().join_stamp, -1);
        }
    }
}

// Creating a game with low or medium object updates warns first; "More
// info" explains and asks again.
TEST_F(MultiJoinScreen, CreatingAGameWarnsOfLowAndMediumUpdates)
{
    // Answers by choice: 0 Cancel, 1 Continue, 2 More info, -1 Escape.
    struct Case {
        int level;
        std::vector<int> answers;
        std::vector<std::string> texts;  // the start of each popup's text
        bool created;
    };
    const Case cases[] = {
        {0, {0}, {"Warning - You have low object updates"}, false},
        {0, {2, 1}, {"Warning - You have low object updates", "Low update level caps"}, true},
        {1, {2, 2, -1}, {"Warning - You have medium", "Medium update level", "Medium update level"}, false},
        {1, {1}, {"Warning - You have medium object updates"}, true},
        {2, {}, {}, true},
        {3, {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        multi_join_screen_reset();
        // Drops the start event of a case that created a game, which posted() would otherwise
        // still find in the next case.
        gameseq_init();
        gameseq_set_state(GS_STATE_MAIN_MENU, 1);
        pilot_.multi_local_options[1] = c.level;
        enter();
        std::vector<SDLKey> keys;
        for (int a : c.answers) {
            // "c" is Cancel, "m" is More info, Return takes the choice the cursor is on, and
            // Escape leaves the popup.
            keys.push_back(a == 0 ? SDLK_c : a == 2 ? SDLK_m : a == 1 ? SDLK_RETURN : SDLK_ESCAPE);
        }
        testutil::PopupAnswers answers(keys);
        // Continue shares its key with Cancel: it is chosen by moving to it.
        answers.on_popup([&](int n) {
            if (n < (int)c.answers.size() && c.answers[n] == 1) {
                ui_.queue(key_in(SDLK_TAB));
            }
        });
        std::set<int> heard;
        if (c.level == 0) {
            heard = key(SDLK_s);  // the create key
        } else {
            heard = press(6);
        }
        ASSERT_EQ(answers.count(), (int)c.texts.size());
        for (size_t i = 0; i < c.texts.size(); i++) {
            EXPECT_EQ(answers.seen()[i].text.rfind(c.texts[i], 0), 0u) << answers.seen()[i].text;
            EXPECT_EQ(answers.seen()[i].choices, (std::vector<std::string>{"Cancel", "Continue", "More info"}));
        }
        EXPECT_EQ(posted(GS_EVENT_MULTI_START_GAME), c.created);
        EXPECT_EQ(heard.count(18), c.created ? 1u : 0u);
        // A refused creation must leave the local player without the server and host flags. Since
        // a refusing case follows one that created a game, this also needs enter() to have cleared
        // the flags.
        EXPECT_EQ((net_players[0].flags & (NPF_SERVER | NPF_HOST)) != 0, c.created);
        if (c.created) {
            EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_HOST_SETUP);
        }
    }
}

// A pilot who played tracker games is asked before a game without the
// tracker; with the tracker on, creating a game marks the pilot.
TEST_F(MultiJoinScreen, ATrackerPilotIsAskedBeforeAGameWithoutTheTracker)
{
    pilot_.flags = PLAYER_FLAG_TRACKER_PILOT;
    enter();
    add_game(10, "Open", 0x0009);
    frame();
    transport_->clear();
    {
        // Two ways of backing out, "b" for the join and Escape for the creation. Neither may send
        // a request or post an event.
        testutil::PopupAnswers answers({SDLK_b, SDLK_ESCAPE});
        press(10);
        press(6);
        ASSERT_EQ(answers.count(), 2);
        EXPECT_NE(answers.seen()[0].text.find("This pilot has played TQO games. If you continue and play a non-TQO "
                                              "game, your stats will not be updated"),
                  std::string::npos)
            << answers.seen()[0].text;
        EXPECT_EQ(answers.seen()[0].choices, (std::vector<std::string>{"Back", "Continue"}));
    }
    EXPECT_TRUE(sent_of(JOIN_REQUEST_TYPE).empty());
    EXPECT_FALSE(posted(GS_EVENT_MULTI_START_GAME));
    {
        testutil::PopupAnswers answers({SDLK_c});
        press(10);
        EXPECT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].text.rfind("Warning", 0), 0u);
    }
    EXPECT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 1u);
    // The observer button does not ask.
    {
        testutil::PopupAnswers answers;
        // Lets the request sent above time out; otherwise the observer press would be refused for
        // that reason and would say nothing about the popup.
        frame(wait(10000));
        press(5);
        EXPECT_EQ(answers.count(), 0);
    }

    // With the tracker on the game is created and the pilot marked in both
    // flag words.
    pilot_.flags = 0;
    pilot_.saved_flags = 0;
    tracker_enabled = 1;
    multi_join_create_game();
    EXPECT_TRUE(posted(GS_EVENT_MULTI_START_GAME));
    EXPECT_TRUE(pilot_.flags & PLAYER_FLAG_TRACKER_PILOT);
    EXPECT_TRUE(pilot_.saved_flags & PLAYER_FLAG_TRACKER_PILOT);
}

TEST_F(MultiJoinScreen, KeysAndButtonsOfTheScreen)
{
    enter();
    EXPECT_EQ(key(SDLK_ESCAPE).count(18), 1u);
    EXPECT_TRUE(posted(GS_EVENT_MAIN_MENU));
    // The frames leave the event pending, so the queue is emptied and the state set again before
    // the next button. Otherwise the check for the cancel button would find the event Escape
    // posted.
    gameseq_init();
    gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);

    EXPECT_EQ(press(7).count(18), 1u);
    EXPECT_TRUE(posted(GS_EVENT_MAIN_MENU));
    gameseq_init();
    gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);

    press(9);
    EXPECT_TRUE(posted(GS_EVENT_OPTIONS_MENU));
    gameseq_init();
    gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);

    // Help toggles the overlay; Escape then only switches it off.
    press(8);
    EXPECT_TRUE(help_overlay_active(HELP_MULTIJOIN));
    key(SDLK_ESCAPE);
    EXPECT_FALSE(help_overlay_active(HELP_MULTIJOIN));
    EXPECT_FALSE(posted(GS_EVENT_MAIN_MENU));

    // Refresh queries again with sound 18; P queries and pings every game.
    add_game(10, "A", 0x0009);
    add_game(11, "B", 0x0009);
    frame();
    transport_->clear();
    EXPECT_EQ(press(2).count(18), 1u);
    // Drops the packets of the refresh, so that the counts below are those of the P key alone: one
    // query and one ping for each of the two games.
    transport_->clear();
    frame(key_in(SDLK_p));
    EXPECT_EQ(sent_of(GAME_QUERY_TYPE).size(), 2u);
    EXPECT_EQ(sent_of(0xD5).size(), 2u);

    // One past the last button of BUTTON_AT, so it cannot be clicked and is passed to the handler
    // directly.
    EXPECT_EQ(sounds_of([]() { multi_join_button_pressed(11); }), std::set<int>{10});
    EXPECT_EQ(notify_line(), "Not implemented yet!");
}

// The timed work: LAN queries every 45 s (5 s with local broadcasts), and
// every 15 s a query and a ping to each listed game.
TEST_F(MultiJoinScreen, ServersAreQueriedAndGamesPingedOnTheirTimers)
{
    enter();
    add_game(10, "A", 0x0009);
    frame();
    ASSERT_NE(multi_join_screen_view().lan_query_stamp, -1);
    transport_->clear();
    // Just short of the 15 s, so nothing may go out yet; the 200 ms below carry the clock past it.
    // Both steps are needed to show when the timer runs out and not merely that it does.
    frame(wait(14900));
    EXPECT_TRUE(sent_of(GAME_QUERY_TYPE).empty());
    frame(wait(200));
    EXPECT_EQ(sent_of(GAME_QUERY_TYPE).size(), 1u);
    EXPECT_EQ(sent_of(0xD5).size(), 1u);
    EXPECT_EQ(timestamp_until(multi_join_screen_view().lan_query_stamp) > 5000, true) << "45 s without broadcasts";

    pilot_.multi_local_options[0] = LOCAL_OPTION_BROADCAST;
    // The option is changed while a 45 s timer is running. The shorter interval takes hold when
    // that timer has run out and is set again.
    frame(wait(45000));
    EXPECT_LE(timestamp_until(multi_join_screen_view().lan_query_stamp), 5000);
}

// "-connect": the address is asked at once and again every 2 s while the
// "Joining netgame" popup waits; once the game is listed the join request
// goes, and again every 2 s.
TEST_F(MultiJoinScreen, ConnectJoinsTheGivenServerFromItsPopup)
{
    Cmdline_connect = "10.0.0.5:7900";
    net_addr server = test_address(5, 7900);
    {
        // The screen's first frame puts the popup up.
        testutil::PopupAnswers answers({SDLK_UNKNOWN});
        answers.each_frame([&](int n) {
            if (n < 6) {
                // The popup's frames do not pass through frame(), so the test moves the network
                // clock and queues the input itself. Three such steps make 2.1 s, enough for the
                // address to be asked a second time before the game is listed.
                clock_.advance_ms(700);
                ui_.queue(wait(700));
            } else if (n == 6) {
                add_game(5, "Target", 0x0009);
            }
        });
        enter();
        EXPECT_EQ(multi_join_screen_view().connect_active, 1);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].text, "Joining netgame");
        EXPECT_EQ(answers.seen()[0].choices, std::vector<std::string>{"Cancel"});
    }
    EXPECT_GE(sent_of(GAME_QUERY_TYPE).size(), 2u) << "asked again while waiting";
    const std::vector<RecordingTransport::Sent> queries = sent_of(GAME_QUERY_TYPE);
    ASSERT_GE(queries.size(), 1u);
    EXPECT_TRUE(tsnet_addr_equal(&queries[0].to, &server));
    EXPECT_EQ(queries[0].to.port, 7900);
    ASSERT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 1u);
    EXPECT_TRUE(tsnet_addr_equal(&sent_of(JOIN_REQUEST_TYPE)[0].to, &server));

    // The request goes again every 2 s (counted in frames of 100 ms, the
    // popup's own frames having moved the game clock on their own).
    int frames = 0;
    // It is not known how much of the 2 s has already gone, so the test first runs up to the
    // second request and counts from there: 19 frames of 100 ms must send nothing, and the 20th
    // completes the 2 s and sends the third.
    while (sent_of(JOIN_REQUEST_TYPE).size() < 2u && frames < 40) {
        frame(wait(100));
        frames++;
    }
    ASSERT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 2u);
    for (int i = 0; i < 19; i++) {
        frame(wait(100));
    }
    EXPECT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 2u);
    frame(wait(100));
    EXPECT_EQ(sent_of(JOIN_REQUEST_TYPE).size(), 3u);
    EXPECT_TRUE(tsnet_addr_equal(&sent_of(JOIN_REQUEST_TYPE)[2].to, &server));
}

TEST_F(MultiJoinScreen, CancellingTheConnectPopupGoesBackToTheMainMenu)
{
    Cmdline_connect = "10.0.0.5";
    testutil::PopupAnswers answers({SDLK_ESCAPE});
    enter();
    // No port in the text means 7808.
    EXPECT_EQ(multi_join_screen_view().connect_addr.port, 7808);
    EXPECT_EQ(answers.count(), 1);
    EXPECT_TRUE(posted(GS_EVENT_MAIN_MENU));
    EXPECT_EQ(multi_join_screen_view().connect_active, 0);
    EXPECT_TRUE(sent_of(JOIN_REQUEST_TYPE).empty());
}

TEST_F(MultiJoinScreen, StartingToHostMovesOnToTheStartGameScreen)
{
    Cmdline_startgame = 1;
    enter();
    EXPECT_TRUE(posted(GS_EVENT_MULTI_START_GAME));
    EXPECT_TRUE(net_players[0].flags & NPF_HOST);
    // The event to the start game screen is already pending, and the frame after it must not draw
    // the join screen again.
    recording_renderer::clear();
    frame();
    EXPECT_TRUE(recording_renderer::texts().empty()) << "nothing more is done";
}

// "tcp.cfg" of the data folder: its good lines become the known servers
// (7808 without a port), asked at once; empty, over-long, unresolvable and
// malformed lines are skipped. A refresh without the file keeps the list.
TEST_F(MultiJoinScreen, TheKnownServersComeFromTheAddressFile)
{
    // The socket layer has to run for this test, since the file also holds a host name, and
    // "localhost" is expected to come back as 127.0.0.1.
    tsnet_init(NET_TCP, testutil::free_udp_port());
    ASSERT_EQ(Tsnet_current->network_status, NETWORK_STATUS_RUNNING);
    // The number with its 250 leading zeros would still be 7808, so it is the length of the line
    // that rules it out.
    const std::string long_line = "10.0.0.9:" + std::string(250, '0') + "7808";
    // Also covered: a line ending in a carriage return, and a last line without a newline. Both
    // count as good lines.
    testutil::write_file(game() + "/data/tcp.cfg", "10.0.0.5\n"
                                                   "10.0.0.6:7900\r\n"
                                                   "\n" +
                                                       long_line +
                                                       "\n"
                                                       "no-such-host.invalid\n"
                                                       "10.0.0.7:99999\n"
                                                       "10.0.0.8:abc\n"
                                                       "300.1.1.1\n"
                                                       "localhost:7901\n"
                                                       "10.0.0.10:7902");
    rescan();
    enter();
    std::vector<std::pair<std::string, int>> servers;
    const server_item *item = Multi_join_server_list;
    while (item) {
        char text[64];
        servers.push_back({tsnet_addr_to_text(text, &item->server_addr), item->server_addr.port});
        item = item->next;
        // The servers are linked in a ring, so the walk ends when it is back at the head; the null
        // test covers an empty list.
        if (item == Multi_join_server_list) {
            break;
        }
    }
    const std::vector<std::pair<std::string, int>> want = {
        {"10.0.0.5", 7808}, {"10.0.0.6", 7900}, {"127.0.0.1", 7901}, {"10.0.0.10", 7902}};
    EXPECT_EQ(servers, want);
    std::vector<int> asked;
    for (const RecordingTransport::Sent &q : sent_of(GAME_QUERY_TYPE)) {
        asked.push_back(q.to.port);
    }
    // Two rounds over the four servers, each in the order of the file.
    EXPECT_EQ(asked, (std::vector<int>{7808, 7900, 7901, 7902, 7808, 7900, 7901, 7902}))
        << "the enter's query and the first timed one";

    std::filesystem::remove(game() + "/data/tcp.cfg");
    rescan();
    press(2);
    int count = 0;
    for (item = Multi_join_server_list; item; item = item->next == Multi_join_server_list ? nullptr : item->next) {
        count++;
    }
    EXPECT_EQ(count, 4);
    // The screen is taken down while the socket layer is still running, then the layer is shut
    // down. TearDown resets the screen once more, which does no harm.
    multi_join_screen_reset();
    tsnet_shutdown();
}

// With the tracker on, the known servers are the tracker's game servers
// whose address is a dotted address (port 0 meaning 7808), asked at once
// with a log line each.
TEST_F(MultiJoinScreen, WithTheTrackerTheKnownServersAreTheTrackersGameServers)
{
    tsnet_init(NET_TCP, testutil::free_udp_port());
    // Port 0 of "beta" becomes 7808, and "gamma" is left out because its address has three parts
    // instead of four.
    trackertest::Server tracker("server alpha 10.0.0.1 7000 3 1\n"
                                "server beta 10.0.0.2 0 1 1\n"
                                "server gamma 10.0.0 7000 1 1\n"
                                "server delta 10.0.0.4 7003 0 2\n");
    ASSERT_NE(tracker.port(), 0);
    ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)tracker.port()));
    tracker_enabled = 1;
    transport_->clear();
    // Loaded and asked directly, without entering the screen, so the packet count holds no queries
    // from the screen's own frames.
    multi_join_load_server_list();
    multi_join_query_servers();

    std::vector<std::pair<std::string, int>> servers;
    const server_item *item = Multi_join_server_list;
    while (item) {
        char text[64];
        servers.push_back({tsnet_addr_to_text(text, &item->server_addr), item->server_addr.port});
        item = item->next == Multi_join_server_list ? nullptr : item->next;
    }
    const std::vector<std::pair<std::string, int>> want = {
        {"10.0.0.1", 7000}, {"10.0.0.2", 7808}, {"10.0.0.4", 7003}};
    EXPECT_EQ(servers, want);
    // Three usable servers, each asked twice.
    EXPECT_EQ(sent_of(GAME_QUERY_TYPE).size(), 6u) << "the query of every server and the tracker's own";

    tracker_socket.Close();
    tracker_enabled = 0;
    multi_join_screen_reset();
    tsnet_shutdown();
}

// At 1024x768 the list has its own columns and 46 rows.
TEST_F(MultiJoinScreen, TheHighResolutionListHasItsOwnColumnsAndRows)
{
    // The resolution is set before enter(), as the screen is laid out when it is built. The
    // recording renderer is installed again after it, before anything is drawn.
    gr_init_screen(GR_1024, GR_STUB, 1024, 768);
    recording_renderer::install();
    enter();
    const std::vector<drawn_text> first = drawn();
    const drawn_text *none = find(first, "<No game servers found>");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->x, 206 - 30);
    EXPECT_EQ(none->y, 77);
    for (int i = 0; i < 50; i++) {
        add_game(10 + i, ("G" + std::to_string(i)).c_str(), 0x4009, "", 2)->ping.ping_avg = 20;
    }
    frame();
    // 50 games less 46 rows. The last row is at 77 + 45 * 10 = 527 and shows G45, and a page down
    // stops at first_index 4.
    EXPECT_EQ(multi_join_screen_view().slider_positions, 4);
    const std::vector<drawn_text> texts = drawn();
    const std::vector<drawn_text> last = row_texts_wide(texts, 77 + 45 * 10);
    EXPECT_NE(find(last, " G45"), nullptr);
    EXPECT_EQ(find(texts, " G46"), nullptr);
    const drawn_text *name = find(last, " G45");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, 206);
    EXPECT_NE(find(last, "t1/adsl+"), nullptr);
    EXPECT_EQ(find(last, "t1/adsl+")->x, 152);
    EXPECT_EQ(find(last, "20 ms")->x, 880);
    int w = 0;
    gr_get_string_size(&w, nullptr, "2");
    EXPECT_EQ(find(last, "2")->x, 748 + (67 - w) / 2);
    key(SDLK_PAGEDOWN);
    EXPECT_EQ(multi_join_screen_view().first_index, 4);
}

TEST(MultiJoinConnect, TheConnectAddressIsANumericDottedAddressWithAnOptionalPort)
{
    struct Case {
        const char *text;
        bool ok;
        ubyte addr[4];
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1", true, {127, 0, 0, 1}, 7808},
        {"10.1.2.3:7900", true, {10, 1, 2, 3}, 7900},
        {"192.168.0.255:65535", true, {192, 168, 0, 255}, 65535},
        {"0.0.0.1:1", true, {0, 0, 0, 1}, 1},
        {"0.0.0.0", false, {}, 0},
        {"256.1.1.1", false, {}, 0},
        {"1.2.3", false, {}, 0},
        {"1.2.3.4.5", false, {}, 0},
        {"1..3.4", false, {}, 0},
        {"1.2.3.4:", false, {}, 0},
        {"1.2.3.4:0", false, {}, 0},
        {"1.2.3.4:65536", false, {}, 0},
        {"1.2.3.4:80x", false, {}, 0},
        {"1.2.3.4:-5", false, {}, 0},
        {"a.b.c.d", false, {}, 0},
        {"localhost:7808", false, {}, 0},
        {"1.2.3.4 ", false, {}, 0},
        {"0001.2.3.4", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        net_addr addr = {};
        // A marker value: a refused text must leave the caller's address as it was, so 99 has to
        // be there afterwards.
        addr.port = 99;
        ASSERT_EQ(multi_join_parse_connect(c.text, &addr), c.ok ? 1 : 0);
        if (c.ok) {
            EXPECT_EQ(addr.type, (uint)NET_TCP);
            EXPECT_EQ(std::vector<int>(addr.addr, addr.addr + 4), std::vector<int>(c.addr, c.addr + 4));
            EXPECT_EQ(addr.port, c.port);
        } else {
            EXPECT_EQ(addr.port, 99) << "untouched";
        }
    }
    const std::string too_long = "1.2.3.4:" + std::string(300, '1');
    net_addr addr = {};
    EXPECT_EQ(multi_join_parse_connect(too_long.c_str(), &addr), 0);
    EXPECT_EQ(multi_join_parse_connect(nullptr, &addr), 0);
}

TEST_F(MultiJoinScreen, TheMakeCommandAddsMadeUpForming)
{
    enter();
    console_run_line("mj_make 0");
    EXPECT_EQ(active_game_count, 0);
    console_run_line("mj_make 3");
    // An ASSERT, because the loop below follows three links without testing for null.
    ASSERT_EQ(active_game_count, 3);
    join_game_entry *e = active_game_list;
    for (int i = 0; i < 3; i++, e = e->next) {
        EXPECT_EQ(std::string(e->name), "Game " + std::to_string(i));
        // 0x200 draws the "*" mark, and 0x009 is the forming state with the first game type.
        EXPECT_EQ(e->flags, 0x209);
        EXPECT_EQ(e->num_players, 0);
        // Each made-up game has its own address; equal ones would update a single entry instead of
        // adding three.
        EXPECT_EQ(e->server_addr.addr[0], i);
    }
}

// Going to the options screen keeps the screen built; coming back only
// empties the list.
TEST_F(MultiJoinScreen, TheOptionsScreenKeepsTheScreenBuilt)
{
    enter();
    add_game(10, "A", 0x0009);
    frame();
    press(9);
    // Here the events are really handled, so the leave and enter steps of the state change run,
    // which the tests that only look at pending events do not reach.
    gameseq_process_events();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_OPTIONS_MENU);
    EXPECT_EQ(multi_join_screen_view().up, 1);
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
    gameseq_process_events();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_JOIN_GAME);
    EXPECT_EQ(multi_join_screen_view().up, 1);
    EXPECT_EQ(active_game_count, 0);
    EXPECT_EQ(multi_join_screen_view().selected, nullptr);

    // Leaving for the main menu, unlike the options screen, takes the screen down: the view
    // reports it as not up, and the background handle is -1 again.
    gameseq_post_event(GS_EVENT_MAIN_MENU);
    gameseq_process_events();
    EXPECT_EQ(multi_join_screen_view().up, 0);
    EXPECT_EQ(multi_join_game_background(), -1);
}

}  // namespace
