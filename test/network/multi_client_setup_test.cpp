// The client setup screen headless, entered and run through the game's
// state machine with the built screen art: the player list of cooperative
// and team games (players put into the net players as the join would),
// the team request buttons and what they send, the selection and the pilot
// information, the Clanfight indicator, the netgame line, the join sound
// of a NEW_PLAYER arriving while the screen is up, the refusing and
// leaving buttons, and leaving into the mission sync. Packets pass through
// the recording transport; drawing is read from the recording renderer.

#include "network/multiui.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "network/chatbox.h"
#include "network/chatbox_internal.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/packet_builder.h"
#include "support/popup_answers.h"
#include "support/one_state.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"
#include "support/scoped_ship_classes.h"
#include "support/screen_art.h"
#include "tracker/tracker.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace uitest;
using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::PopupAnswers;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

void no_wait(unsigned int) {}

// Where the list's rows are at 640x480: x of the text without an icon, the
// first row's y, the rows' distance.
const int LIST_X = 29;
const int LIST_Y = 18;
const int ROW = 10;

// The file an image was loaded from, without its extension.
std::string image_name(int handle)
{
    char name[MAX_FILENAME_LEN] = {};
    bm_get_filename(handle, name);
    const std::string s = name;
    return s.substr(0, s.rfind('.'));
}

// One row as the list draws it.
struct Row {
    std::string text;
    int x, y;
    int r, g, b;
    bool operator==(const Row &o) const
    {
        return text == o.text && x == o.x && y == o.y && r == o.r && g == o.g && b == o.b;
    }
};
std::ostream &operator<<(std::ostream &os, const Row &r)
{
    return os << "\"" << r.text << "\" at " << r.x << "," << r.y << " in " << r.r << "," << r.g << "," << r.b;
}

const int WHITE[3] = {255, 255, 255};
const int BLUE[3] = {185, 185, 255};
const int GREY[3] = {105, 105, 105};

Row row(const std::string &text, int x, int k, const int colour[3])
{
    return {text, x, LIST_Y + k * ROW, colour[0], colour[1], colour[2]};
}

class MultiClientSetup : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        testutil::copy_screen_art(game(), {"MultiJoinWait", "2_MultiJoinWait", "MJW_", "2_MJW_", "MC_CF_00", "Chatbox",
                                           "2_Chatbox", "CHB_", "2_CHB_", "MPPause", "2_MPPause"});
        const std::string to = game() + "/data/interface";
        // The team icons, each of its own width so that the text's place
        // tells which one was measured.
        ASSERT_TRUE(make_flat_pcx(to + "/OvalGreen.pcx", 11, 11, "#30c030"));
        ASSERT_TRUE(make_flat_pcx(to + "/OvalGreen01.pcx", 11, 11, "#60f060"));
        ASSERT_TRUE(make_flat_pcx(to + "/OvalRed.pcx", 11, 11, "#c03030"));
        ASSERT_TRUE(make_flat_pcx(to + "/OvalRed01.pcx", 11, 11, "#f06060"));
        testutil::copy_popup_art(game());
        rescan();
        bm_init();
        saved_players_.assign(Players, Players + MAX_PLAYERS);
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i].flags &= ~PLAYER_FLAG_IN_USE;
        }
        saved_.reset(new testutil::SavedNetState());
        saved_tracker_ = tracker_enabled;
        tracker_enabled = 0;
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        multi_common_load_icons();
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_CLIENT_SETUP));
        game_set_frame_wait(no_wait);
    }
    void TearDown() override
    {
        multi_join_wait_close();
        chatbox_destroy();
        multi_common_unload_icons();
        multi_common_unload_palette();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        game_set_frame_wait(nullptr);
        role_.reset();
        recorder_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        tracker_enabled = saved_tracker_;
        saved_.reset();
        std::copy(saved_players_.begin(), saved_players_.end(), Players);
        UiSoundTest::TearDown();
    }

    // This machine joined a forming netgame of the given type: as a client
    // (entry 0, "Alpha", id 100, socket 5) of the server that hosts it
    // (entry 1, "Host", id 101); as the server, entry 0 is the host itself.
    void become(NetRole::Role role, uint type_flags)
    {
        multi_join_wait_close();
        chatbox_destroy();
        gameseq_init();
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        netgame.state = NETGAME_STATE_FORMING;
        netgame.type_flags = type_flags;
        std::strcpy(netgame.name, "Evening Patrol");
        role_.reset(new NetRole(role));
        const bool server = role == NetRole::SERVER;
        net_player &self = net_players[0];
        self.flags |= NPF_NETWORKING | (server ? NPF_HOST : 0);
        self.player_id = 100;
        self.reliable_socket = 5;
        self.addr = test_address(server ? 1 : 2);
        self.pilot = &pilots_[0];
        std::strcpy(pilots_[0].callsign, "Alpha");
        netgame.server_addr = test_address(1);
        if (!server) {
            add(1, "Host", NPF_SERVER | NPF_HOST);
            net_players[1].addr = test_address(1);
        }
        netgame.server = server ? &self : &net_players[1];
        transport_->clear();
        recorder_->reset();
    }
    net_player &add(int index, const char *callsign, uint flags, int team = 0)
    {
        net_player &np = net_players[index];
        np = net_player();
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = test_address(10 + index);
        np.team = team;
        np.pilot = &pilots_[index];
        std::strcpy(pilots_[index].callsign, callsign);
        return np;
    }

    // Enters the screen through the state machine and runs its first frame.
    void enter()
    {
        gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);
        gameseq_post_event(GS_EVENT_MULTI_CLIENT_SETUP);
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_CLIENT_SETUP);
    }
    // One pass of the state machine with this frame's input; the drawing of
    // that frame only is kept.
    void frame(const Input &in = wait(10))
    {
        recording_renderer::clear();
        ui_.queue(in);
        // Images reach the renderer as textured polygons only outside the
        // stub mode.
        const int saved_mode = gr_screen.mode;
        gr_screen.mode = GR_OPENGL;
        gameseq_process_events();
        gr_screen.mode = saved_mode;
    }
    void click(int x, int y)
    {
        for (const Input &in : click_frames(x, y)) {
            frame(in);
        }
    }
    // Runs the frames; true when one of them started interface sound n.
    bool sound_in(int n, const std::function<void()> &frames)
    {
        const int before = Snds_iface_handle[n];
        frames();
        return Snds_iface_handle[n] != before;
    }

    // The texts the last frame drew inside the player list's area, in order.
    std::vector<Row> list_rows() const
    {
        std::vector<Row> out;
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.x >= LIST_X && t.x < LIST_X + 153 && t.y >= LIST_Y && t.y < LIST_Y + 210) {
                out.push_back({t.text, t.x, t.y, t.r, t.g, t.b});
            }
        }
        return out;
    }
    // The names of the images the last frame drew at (x, y).
    std::vector<std::string> images_at(int x, int y) const
    {
        std::vector<std::string> out;
        int handle = -1;
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_set_bitmap" && !call.args.empty()) {
                handle = (int)call.args[0];
            } else if (call.name == "gf_textured_polygon" && !call.verts.empty() && handle >= 0 &&
                       lroundf(call.verts[0].sx) == x && lroundf(call.verts[0].sy) == y) {
                out.push_back(image_name(handle));
            }
        }
        return out;
    }
    // Forgets what was sent so far (the buffers pushed out first).
    void forget_sent()
    {
        multi_flush_send_buffers();
        transport_->clear();
    }
    // What went out reliably on a socket since the last clear.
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
    void receive_from_server(const Bytes &bytes)
    {
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &net_players[1].addr, 1);
    }

    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    player pilots_[MAX_NET_PLAYERS] = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::vector<player> saved_players_;
    int saved_tracker_ = 0;
};

// ---------------------------------------------------------------------------
// Entering.
TEST_F(MultiClientSetup, EnteringJoinsTellsTheServerAndOpensTheChatBox)
{
    become(NetRole::CLIENT, NG_TYPE_COOP);
    game_mode |= GM_CAMPAIGN_MODE;
    multi_common_notify("left over");
    enter();
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_JOINED);
    const Bytes sent = reliable_on(5);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], 0xE4) << "the player's new state goes to the server";
    EXPECT_FALSE(game_mode & GM_CAMPAIGN_MODE);
    EXPECT_TRUE(Chatbox.open);
    EXPECT_EQ(Chatbox.flags & (CHATBOX_FLAG_SMALL | CHATBOX_FLAG_BIG), CHATBOX_FLAG_BIG);
    EXPECT_EQ(recording_renderer::find_text("left over"), nullptr) << "the notify line starts empty";

    // The screen's own background, the one popups draw over.
    const int background = multi_client_setup_background();
    ASSERT_GE(background, 0);
    EXPECT_EQ(multi_screen_background(), background);
    EXPECT_EQ(image_name(background), "MultiJoinWait");
    EXPECT_EQ(images_at(0, 0), std::vector<std::string>{"MultiJoinWait"});

    // The headings are drawn every frame; the team captions only in team
    // games.
    frame();
    for (const char *text : {"Players", "Choose Team", "Pilot", "Info", "Cancel"}) {
        EXPECT_NE(recording_renderer::find_text(text), nullptr) << text;
    }
    EXPECT_EQ(recording_renderer::find_text("Team 1"), nullptr);
    EXPECT_EQ(recording_renderer::find_text("Team 2"), nullptr);
}

TEST_F(MultiClientSetup, TheHighResolutionScreenUsesItsOwnArt)
{
    become(NetRole::CLIENT, NG_TYPE_COOP);
    gr_init_screen(GR_1024, GR_STUB, 1024, 768);
    recording_renderer::install();
    enter();
    EXPECT_EQ(image_name(multi_client_setup_background()), "2_MultiJoinWait");
    frame();
    const drawn_text *own = recording_renderer::find_text("Alpha");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->x, 46 + 12);
    EXPECT_EQ(own->y, 29);
    const drawn_text *cancel = recording_renderer::find_text("Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->x, 931);
    EXPECT_EQ(cancel->y, 667);
}

// ---------------------------------------------------------------------------
// The player lists.

TEST_F(MultiClientSetup, ACooperativeGameListsThePlayersInNetPlayerOrder)
{
    for (bool standalone : {false, true}) {
        SCOPED_TRACE(standalone ? "on a standalone server" : "on the host's machine");
        become(NetRole::CLIENT, NG_TYPE_COOP);
        if (standalone) {
            // The server only serves; the host is a client like us.
            add(1, "Server", NPF_SERVER);
            add(5, "Host", NPF_HOST);
        }
        add(2, "Beta", 0);
        add(3, "Gamma", NPF_OBSERVER);
        add(4, "Unlisted", 0).flags = 0;
        enter();
        frame();
        std::vector<Row> want = {row("Alpha", LIST_X + 12, 0, WHITE)};
        if (!standalone) {
            want.push_back(row("Host", LIST_X + 12, 1, BLUE));
        }
        want.push_back(row("Beta", LIST_X + 12, (int)want.size(), GREY));
        want.push_back(row("Gamma(0)", LIST_X + 12, (int)want.size(), GREY));
        if (standalone) {
            want.push_back(row("Host", LIST_X + 12, (int)want.size(), BLUE));
        }
        EXPECT_EQ(list_rows(), want);
        EXPECT_TRUE(images_at(LIST_X, LIST_Y - 2).empty()) << "no team icons";
    }
}

TEST_F(MultiClientSetup, ATeamGameListsTeamZeroThenTeamOneWithTheirIcons)
{
    for (uint type : {0x2u, 0x4u}) {
        SCOPED_TRACE(type);
        become(NetRole::CLIENT, type);
        net_players[0].team = 1;
        net_players[1].flags |= NPF_TEAM_CAPTAIN;
        add(2, "Beta", 0, 0);
        add(3, "Gamma", NPF_OBSERVER, 0);
        add(4, "Delta", NPF_OBSERVER, 1);
        add(5, "Echo", NPF_TEAM_CAPTAIN, 1);
        enter();
        frame();
        const int x = LIST_X + 12;
        const std::vector<Row> want = {
            row("Host", x, 0, BLUE),  row("Beta", x, 1, GREY),      row("Gamma", x, 2, GREY),
            row("Alpha", x, 3, WHITE), row("Delta(0)", x, 4, GREY), row("Echo", x, 5, GREY),
        };
        EXPECT_EQ(list_rows(), want) << "an observer of team 0 is not marked";
        const char *const icons[] = {"OvalGreen01", "OvalGreen", "OvalGreen", "OvalRed", "OvalRed", "OvalRed01"};
        for (int k = 0; k < 6; k++) {
            EXPECT_EQ(images_at(LIST_X, LIST_Y + k * ROW - 2), std::vector<std::string>{icons[k]}) << k;
        }
        // The own team's button shows pressed; both team captions show.
        EXPECT_EQ(images_at(84, 244), std::vector<std::string>{"MJW_030002"});
        EXPECT_TRUE(images_at(30, 244).empty());
        EXPECT_NE(recording_renderer::find_text("Team 1"), nullptr);
        EXPECT_NE(recording_renderer::find_text("Team 2"), nullptr);

        // Without its icon a row's text starts at the list's left.
        multi_common_unload_icons();
        frame();
        EXPECT_EQ(list_rows().front(), row("Host", LIST_X, 0, BLUE));
        multi_common_load_icons();
    }
}

TEST_F(MultiClientSetup, CallsignsAreCutToTheListAndDrawnAsTheyAre)
{
    become(NetRole::CLIENT, NG_TYPE_COOP);
    // A full callsign of wide letters, one with format marks, and a name
    // that fills its field without an end.
    add(2, "", 0);
    std::memset(pilots_[2].callsign, 'W', CALLSIGN_LEN);
    pilots_[2].callsign[CALLSIGN_LEN] = '\0';
    add(3, "%s%n%d", 0);
    add(4, "", NPF_OBSERVER);
    std::memset(pilots_[4].callsign, 'i', sizeof(pilots_[4].callsign));
    enter();
    frame();
    const std::vector<Row> rows = list_rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_LT(rows[2].text.size(), (size_t)CALLSIGN_LEN) << "cut to the list's width";
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, rows[2].text.c_str());
    EXPECT_LE(w, 153 - 12);
    EXPECT_EQ(rows[3].text, "%s%n%d");
    EXPECT_LE(rows[4].text.size(), (size_t)CALLSIGN_LEN + 3) << "read up to the field's end";
}

// ---------------------------------------------------------------------------
// Selection and the pilot information.

TEST_F(MultiClientSetup, AClickedRowIsSelectedUntilItsPlayerLeaves)
{
    for (bool teams : {false, true}) {
        SCOPED_TRACE(teams ? "team game" : "cooperative game");
        become(NetRole::CLIENT, teams ? 0x2u : NG_TYPE_COOP);
        add(2, "Beta", 0, 1);
        add(3, "Gamma", 0, 0);
        enter();
        // Team rows: Alpha, Host, Gamma, Beta; plain rows: Alpha, Host, Beta,
        // Gamma.
        const char *third = teams ? "Gamma" : "Beta";
        click(LIST_X + 30, LIST_Y + 2 * ROW + 4);
        frame();
        for (const Row &r : list_rows()) {
            EXPECT_EQ(r.r == 255 && r.b == 255 && r.g == 255, r.text == third) << r;
        }
        // Below the last row: nothing changes.
        click(LIST_X + 30, LIST_Y + 8 * ROW);
        frame();
        ASSERT_NE(recording_renderer::find_text(third), nullptr);
        EXPECT_EQ(recording_renderer::find_text(third)->r, 255);

        // The selected player leaves: the own row is selected again.
        net_players[teams ? 3 : 2].flags = 0;
        frame();
        const std::vector<Row> rows = list_rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], row("Alpha", LIST_X + 12, 0, WHITE));
    }
}

TEST_F(MultiClientSetup, PilotInfoOpensForTheSelectedPlayerAfterTheFrame)
{
    become(NetRole::CLIENT, NG_TYPE_COOP);
    add(2, "Beta", 0);
    recorder_->hold_pilot_info = true;
    enter();
    // Nobody chosen: the own pilot's.
    click(150, 250);
    EXPECT_EQ(recorder_->texts("pilot_info"), std::vector<std::string>{"0"});
    recorder_->clear();
    click(LIST_X + 30, LIST_Y + 2 * ROW + 4);
    click(150, 250);
    EXPECT_EQ(recorder_->texts("pilot_info"), std::vector<std::string>{"2"});
}

// ---------------------------------------------------------------------------
// The buttons.

TEST_F(MultiClientSetup, TheTeamButtonsAskTheServerForATeam)
{
    become(NetRole::CLIENT, 0x2);
    enter();
    forget_sent();
    EXPECT_TRUE(sound_in(18, [&] { click(40, 255); }));
    EXPECT_EQ(reliable_on(5), (Bytes{0x25, 1, 100, 0, 0, 0, 0, 0}));
    transport_->clear();
    EXPECT_TRUE(sound_in(18, [&] { click(100, 255); }));
    EXPECT_EQ(reliable_on(5), (Bytes{0x25, 1, 100, 0, 1, 0, 0, 0}));
    EXPECT_EQ(net_players[0].team, 0) << "the server decides";
    EXPECT_EQ(recorder_->count("team_update"), 0);
}

TEST_F(MultiClientSetup, OutsideTeamGamesTheTeamButtonsAreGone)
{
    become(NetRole::CLIENT, NG_TYPE_COOP);
    enter();
    forget_sent();
    EXPECT_FALSE(sound_in(18, [&] { click(40, 255); }));
    EXPECT_FALSE(sound_in(18, [&] { click(100, 255); }));
    EXPECT_TRUE(reliable_on(5).empty());
    EXPECT_TRUE(images_at(30, 244).empty());
}

TEST_F(MultiClientSetup, OnTheServerATeamRequestTakesAtOnceAndIsAnnounced)
{
    become(NetRole::SERVER, 0x2);
    add(1, "Beta", 0, 0);
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    enter();
    forget_sent();
    click(100, 255);
    EXPECT_EQ(net_players[0].team, 1);
    EXPECT_TRUE(net_players[0].flags & NPF_TEAM_LOCKED) << "the host's own choice";
    // Each team keeps a captain: the host alone on team 1, Beta on team 0.
    EXPECT_TRUE(net_players[0].flags & NPF_TEAM_CAPTAIN);
    EXPECT_TRUE(net_players[1].flags & NPF_TEAM_CAPTAIN);
    EXPECT_EQ(recorder_->count("team_update"), 1);
    EXPECT_TRUE(reliable_on(5).empty()) << "no request to itself";
}

TEST_F(MultiClientSetup, TheListButtonsRefuseAndTheTextButtonsScroll)
{
    become(NetRole::CLIENT, NG_TYPE_COOP);
    enter();
    EXPECT_TRUE(sound_in(10, [&] { click(10, 40); }));
    EXPECT_TRUE(sound_in(10, [&] { click(10, 80); }));
    // The common text: set empty on entering, so its buttons are at the end.
    EXPECT_TRUE(sound_in(10, [&] { click(10, 420); }));
    std::string lines;
    for (int i = 0; i < 12; i++) {
        lines += "line " + std::to_string(i) + "\n";
    }
    multi_common_set_text(lines.c_str(), 0);
    EXPECT_TRUE(sound_in(9, [&] { click(10, 460); }));
    EXPECT_TRUE(sound_in(9, [&] { click(10, 420); }));
}

TEST_F(MultiClientSetup, CancelAndEscapeAskWhetherToLeave)
{
    for (bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "Esc" : "Cancel");
        become(NetRole::CLIENT, NG_TYPE_COOP);
        enter();
        PopupAnswers answers({SDLK_ESCAPE});
        const bool sound = sound_in(18, [&] {
            if (by_key) {
                frame(wait(400));
                frame(key_in(SDLK_ESCAPE));
            } else {
                click(600, 450);
            }
        });
        EXPECT_TRUE(sound);
        EXPECT_EQ(recorder_->texts("request_quit"), std::vector<std::string>{"2 -1 -1 -1"});
        ASSERT_EQ(answers.count(), 1);
        EXPECT_NE(answers.seen()[0].text.find("Are you sure you want to quit?"), std::string::npos);
        EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_CLIENT_SETUP) << "the player stayed";
    }
}

// ---------------------------------------------------------------------------
// What the screen shows of the netgame.

TEST_F(MultiClientSetup, TheClanfightBoxShowsOnlyWithTheTracker)
{
    struct Case {
        int tracker;
        uint type;
        bool shown;
        const int *colour;
        int frame;
    } cases[] = {
        {1, 0x4, true, BLUE, 5},
        {1, 0x2, true, GREY, 4},
        {1, NG_TYPE_COOP, true, GREY, 4},
        {0, 0x4, false, nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tracker) + " " + std::to_string(c.type));
        tracker_enabled = c.tracker;
        become(NetRole::CLIENT, c.type);
        enter();
        frame();
        const drawn_text *label = recording_renderer::find_text("Clanfight");
        if (!c.shown) {
            EXPECT_EQ(label, nullptr);
            EXPECT_TRUE(images_at(6, 285).empty());
            continue;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->x, 6);
        EXPECT_EQ(label->y, 305);
        EXPECT_EQ(label->r, c.colour[0]);
        EXPECT_EQ(label->b, c.colour[2]);
        EXPECT_EQ(images_at(6, 285), std::vector<std::string>{"MC_CF_00000" + std::to_string(c.frame)});
    }
}

TEST_F(MultiClientSetup, TheNetgameLineNamesTheMissionOrCampaignAndItsTitle)
{
    struct Case {
        int campaign;
        const char *mission;
        const char *campaign_name;
        const char *title;
        const char *line;  // null: nothing drawn
    } cases[] = {
        {0, "mp-convoy.cv2", "", "Convoy Watch", "mp-convoy.cv2, Convoy Watch"},
        {0, "mp-convoy.cv2", "mp-convoy.cc2", "", "mp-convoy.cv2"},
        {1, "mp-convoy.cv2", "mp-convoy.cc2", "Convoy Watch", "mp-convoy.cc2, Convoy Watch"},
        {1, "mp-convoy.cv2", "", "Convoy Watch", nullptr},
        {0, "", "", "Convoy Watch", nullptr},
        {0, "%s%s%n", "", "%d", "%s%s%n, %d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mission + std::string("/") + c.campaign_name + "/" + c.title);
        become(NetRole::CLIENT, NG_TYPE_COOP);
        netgame.campaign_mode = c.campaign;
        std::strcpy(netgame.mission_name, c.mission);
        std::strcpy(netgame.campaign_name, c.campaign_name);
        std::strcpy(netgame.title, c.title);
        enter();
        frame();
        const drawn_text *line = nullptr;
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.x == 5 && t.y == 380) {
                line = &t;
            }
        }
        if (!c.line) {
            EXPECT_EQ(line, nullptr);
            continue;
        }
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text, c.line);
        EXPECT_EQ(line->r + line->g + line->b, 3 * 255);
    }

    // Fields a server filled to their last byte are read to their end.
    become(NetRole::CLIENT, NG_TYPE_COOP);
    std::memset(netgame.mission_name, 'm', sizeof(netgame.mission_name));
    std::memset(netgame.title, 't', sizeof(netgame.title));
    enter();
    frame();
    const std::string want = std::string(NETGAME_NAME_LEN, 'm') + ", " + std::string(NETGAME_NAME_LEN, 't');
    EXPECT_NE(recording_renderer::find_text(want), nullptr);
}

// ---------------------------------------------------------------------------
// Players joining, and leaving the screen.

TEST_F(MultiClientSetup, ANewPlayerIsHeardAndListed)
{
    testutil::ScopedShipClasses ship_classes;
    become(NetRole::CLIENT, NG_TYPE_COOP);
    enter();
    const Bytes announce = testutil::PacketBuilder(0xB4)
                               .i32(3)
                               .addr(test_address(7))
                               .u16(103)
                               .i32(0)
                               .str("Gamma")
                               .str("")
                               .str("")
                               .str("")
                               .u8(0)
                               .bytes();
    EXPECT_TRUE(sound_in(2, [&] { receive_from_server(announce); }));
    frame();
    const std::vector<Row> rows = list_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], row("Gamma", LIST_X + 12, 2, GREY));
}

TEST_F(MultiClientSetup, LeavingIntoTheMissionSyncPlaysItsSound)
{
    struct Case {
        int netgame_state;
        int event;
        bool sound;
    } cases[] = {
        {NETGAME_STATE_MISSION_SYNC, GS_EVENT_MULTI_MISSION_SYNC, true},
        {NETGAME_STATE_FORMING, GS_EVENT_MULTI_JOIN_GAME, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        become(NetRole::CLIENT, NG_TYPE_COOP);
        enter();
        netgame.state = c.netgame_state;
        gameseq_post_event(c.event);
        EXPECT_EQ(sound_in(7, [&] { frame(); }), c.sound);
        EXPECT_NE(gameseq_get_state(), GS_STATE_MULTI_CLIENT_SETUP);
        EXPECT_EQ(multi_client_setup_background(), -1);
    }
}

}  // namespace
