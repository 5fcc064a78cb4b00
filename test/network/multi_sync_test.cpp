// The mission sync screen headless, entered and run through the game's
// state machine with the built screen art and a clock that moves only by
// each frame's step: the server's steps before and after the briefing as
// the clients' states change (each once, in order, none while a quit is
// pending), the transfers that end or fail, the launch countdown and its
// ticks, the wait for every client in the mission, the client's side (its
// transfer, the count it is told, its own Launch on a standalone server,
// leaving for the briefing), and the player list as it is drawn. Packets
// pass through the recording transport; drawing is read from the recording
// renderer.

#include "network/multiui.h"
#include "network/multi_sync_internal.h"

#include "../ui/ui_sound_fixture.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_packet.h"
#include "mission/missionparse.h"
#include "network/multi_xfer_internal.h"
#include "network/multimsgs.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/one_state.h"
#include "support/popup_answers.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"
#include "support/screen_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace uitest;
using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// Installed as the frame wait in SetUp, so a frame never sleeps and time comes from the queued
// inputs alone.
void no_wait(unsigned int) {}

// Where the low resolution player list starts. Names are drawn at LIST_X + 10 and row k at LIST_Y
// + k * ROW, so the third row is at y 170. The 1024x768 screen has its own coordinates.
const int LIST_X = 38;
const int LIST_Y = 150;
// Divides the two columns for list(): a text left of it is a callsign, one at or right of it is a
// status.
const int STATUS_X = 228;
const int ROW = 10;
// A frame of a quarter second: four to each countdown tick.
const int QUARTER = 250;

// Cuts the name at its last dot, so that "MultiSynch.pcx" compares as "MultiSynch". With no dot
// rfind gives npos, and substr then returns the whole name.
std::string image_name(int handle)
{
    char name[MAX_FILENAME_LEN] = {};
    bm_get_filename(handle, name);
    const std::string s = name;
    return s.substr(0, s.rfind('.'));
}

// The fixture plays one machine of a netgame whose other players exist only as net_players
// entries. A test picks the role with become(), adds players, enters the screen, then alternates
// between setting the players' states by hand and running frames. What the screen did is read from
// Multi_sync, the transport, the recorder and the recording renderer. Global tables are saved in
// SetUp and put back in TearDown.
class MultiSync : public UiSoundTest {
protected:
    // The order matters: the art has to be in the game directory before rescan(), and the net
    // state is saved before the clock, transport and recorder are put in place, so that what is
    // restored later is the state from before the test.
    void SetUp() override
    {
        UiSoundTest::SetUp();
        testutil::copy_screen_art(game(), {"MultiSynch", "2_MultiSynch", "MS_", "2_MS_", "Count", "2_Count",
                                           "Chatbox", "2_Chatbox", "CHB_", "2_CHB_"});
        const std::string to = game() + "/data/interface";
        // Flat team icons, one file for each name, so that images_at() can tell by the file name
        // which of the four was drawn.
        ASSERT_TRUE(make_flat_pcx(to + "/OvalGreen.pcx", 11, 7, "#30c030"));
        ASSERT_TRUE(make_flat_pcx(to + "/OvalGreen01.pcx", 11, 7, "#60f060"));
        ASSERT_TRUE(make_flat_pcx(to + "/OvalRed.pcx", 11, 7, "#c03030"));
        ASSERT_TRUE(make_flat_pcx(to + "/OvalRed01.pcx", 11, 7, "#f06060"));
        testutil::copy_popup_art(game());
        rescan();
        bm_init();
        anim_init();
        // The whole Players array is kept, as the loop below frees every entry and a test may then
        // fill them. TearDown copies it back.
        saved_players_.assign(Players, Players + MAX_PLAYERS);
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i].flags &= ~PLAYER_FLAG_IN_USE;
        }
        saved_.reset(new testutil::SavedNetState());
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        // Points the transfer code at the fixture's own table, so a test can end or fail a
        // transfer by writing a slot's flags. The table selected before is kept for TearDown.
        saved_xfer_ = xfer_select(&xfers_);
        std::memset(&xfers_, 0, sizeof(xfers_));
        multi_common_load_icons();
        gameseq_init();
        // The dispatch is built for the sync state alone. Tests that leave the screen therefore
        // check which state came next and go no further.
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_MISSION_SYNC));
        game_set_frame_wait(no_wait);
    }
    // Undoes SetUp from the top down: the screen is closed while its art, role and transport still
    // exist, and the saved net state goes back after everything that was laid over it is gone.
    void TearDown() override
    {
        // A test that already left the screen has had it closed by the state machine, so it is
        // closed here only when still current.
        if (gameseq_get_state() == GS_STATE_MULTI_MISSION_SYNC) {
            multi_sync_close();
        }
        multi_sync_mode = MULTI_SYNC_NONE;
        chatbox_destroy();
        multi_common_unload_icons();
        multi_common_unload_palette();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        game_set_frame_wait(nullptr);
        xfer_select(saved_xfer_);
        role_.reset();
        recorder_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        saved_.reset();
        std::copy(saved_players_.begin(), saved_players_.end(), Players);
        UiSoundTest::TearDown();
    }

    // This machine in a netgame of the type: as the server that hosts it
    // (entry 0, "Host"), or as a client ("Alpha", entry 0) of the server
    // (entry 1, "Host", also the host unless standalone is set).
    void become(NetRole::Role role, uint type_flags = NG_TYPE_COOP, bool standalone = false)
    {
        // Ends the old role before the entries are wiped and before a new one is made. Without
        // this line, the reset(new NetRole) further down would construct the new role while the
        // old one was still alive, which matters to a test that calls become() more than once.
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        netgame.state = NETGAME_STATE_FORMING;
        netgame.type_flags = type_flags;
        std::strcpy(netgame.mission_name, "mp-convoy.cv2");
        std::strcpy(Current_mission_filename, "mp-convoy.cv2");
        role_.reset(new NetRole(role));
        const bool server = role == NetRole::SERVER;
        net_player &self = net_players[0];
        // The flags are added, not assigned, so whatever the NetRole put in the entry stays.
        self.flags |= NPF_NETWORKING | (server && !standalone ? NPF_HOST : 0);
        self.player_id = 100;
        self.reliable_socket = 5;
        // Address 1 is the server's on both sides. A client is 2, and its entry for the server is
        // given address 1 below in place of the 11 that add() hands out.
        self.addr = test_address(server ? 1 : 2);
        self.pilot = &pilots_[0];
        Player = &pilots_[0];
        std::strcpy(pilots_[0].callsign, server ? "Host" : "Alpha");
        netgame.server_addr = test_address(1);
        if (!server) {
            add(1, "Host", NPF_SERVER | (standalone ? 0 : NPF_HOST));
            net_players[1].addr = test_address(1);
        }
        netgame.server = server ? &self : &net_players[1];
        // The standalone argument changes the NPF_HOST flags and game_mode, not this pointer,
        // which stays on the server's entry.
        netgame.host = server ? &self : &net_players[1];
        if (standalone) {
            game_mode |= GM_STANDALONE_SERVER;
        }
        // Forgets what setting up the role sent and called, so a test's first recorded call or
        // packet comes from the screen.
        transport_->clear();
        recorder_->reset();
    }
    // Overwrites the whole entry, including its state. The index fixes the rest: entry 2 has
    // player id 102, socket 12 and address 12, which is why tests look for Beta's packets on
    // socket 12 and Gamma's on 13. The returned reference lets a caller set the state in the same
    // statement.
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
    // The server's two clients, "Beta" and "Gamma".
    void add_clients()
    {
        add(2, "Beta", 0);
        add(3, "Gamma", 0);
    }
    // Puts every connected player other than this machine and the server in the state, as if each
    // had reported it. No packet is involved, so the next frame's steps see the change at once.
    void clients_in(int state)
    {
        for (int i = 1; i < MAX_NET_PLAYERS; i++) {
            if ((net_players[i].flags & NPF_CONNECTED) && &net_players[i] != local_net_player &&
                !(net_players[i].flags & NPF_SERVER)) {
                net_players[i].state = state;
            }
        }
    }

    // Enters the screen in the mode through the state machine, from the
    // state that leads there, and runs its first frame.
    void enter(int mode)
    {
        multi_sync_mode = mode;
        gameseq_set_state(mode == MULTI_SYNC_POST_BRIEFING ? GS_STATE_BRIEFING : GS_STATE_MULTI_HOST_SETUP, 1);
        gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
    }
    // Runs the state machine once with one input, which also carries the time step; by default a
    // quarter second passes. The recording is cleared first, so what a test reads afterwards was
    // drawn by this frame alone. The screen mode is GR_OPENGL while the game code runs and is put
    // back after it.
    void frame(const Input &in = wait(QUARTER))
    {
        recording_renderer::clear();
        ui_.queue(in);
        const int saved_mode = gr_screen.mode;
        gr_screen.mode = GR_OPENGL;
        gameseq_process_events();
        gr_screen.mode = saved_mode;
    }
    void frames(int n)
    {
        for (int i = 0; i < n; i++) {
            frame();
        }
    }
    // A click takes several inputs and each gets its own frame, so time passes and the recording
    // ends up holding only the last of them.
    void click(int x, int y)
    {
        for (const Input &in : click_frames(x, y)) {
            frame(in);
        }
    }
    // Runs the frames; true when one of them started interface sound n.
    bool sound_in(int n, const std::function<void()> &run)
    {
        const int before = Snds_iface_handle[n];
        run();
        return Snds_iface_handle[n] != before;
    }
    // Ctrl stays held over the frame in which Return arrives and is let go in a third one, so the
    // frames after this see no modifier.
    void ctrl_enter()
    {
        Input down;
        down.press_key = SDLK_LCTRL;
        Input up;
        up.release_key = SDLK_LCTRL;
        frame(down);
        frame(key_in(SDLK_RETURN));
        frame(up);
    }

    // The packet types at the start of each reliable buffer sent on a socket.
    std::vector<int> first_types_on(int socket)
    {
        multi_flush_send_buffers();
        std::vector<int> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket && !s.bytes.empty()) {
                out.push_back(s.bytes[0]);
            }
        }
        return out;
    }
    // The LAUNCH_COUNTDOWN counts in the reliable buffers sent on a socket.
    std::vector<int> counts_on(int socket)
    {
        multi_flush_send_buffers();
        std::vector<int> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket && s.bytes.size() >= 2 && s.bytes[0] == 0xE9) {
                out.push_back(s.bytes[1]);
            }
        }
        return out;
    }
    // The flush comes before the clear. Otherwise packets still waiting in the buffers would be
    // sent by the next flush and be counted as new.
    void forget_sent()
    {
        multi_flush_send_buffers();
        transport_->clear();
    }
    // Hands the bytes to the game's own packet processing with the address of the given entry, so
    // the handlers see them as coming from that player.
    void receive(int from_index, const Bytes &bytes)
    {
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &net_players[from_index].addr, 1);
    }
    // A transfer slot that has ended with the flag (success or failure).
    int transfer_slot(int slot, int end_flag)
    {
        xfer_slot &s = xfers_.slots[slot];
        std::memset(&s, 0, sizeof(s));
        s.flags = XFER_IN_USE | XFER_RECEIVING | end_flag;
        std::strcpy(s.filename, "mp-convoy.cv2");
        s.size = 100;
        s.bytes_done = end_flag ? 100 : 40;
        return slot;
    }

    // The texts the last frame drew in the list, row by row: callsign and
    // status (empty when the row has none).
    struct ListRow {
        std::string name, status;
        int y;
        bool operator==(const ListRow &o) const { return name == o.name && status == o.status && y == o.y; }
    };
    // Found by the test framework when a comparison fails, so that rows are printed as text
    // instead of raw bytes.
    friend std::ostream &operator<<(std::ostream &os, const ListRow &r)
    {
        return os << "\"" << r.name << "\" | \"" << r.status << "\" at " << r.y;
    }
    // Rebuilds the rows from single texts. A callsign opens a row, and a later text in the status
    // column joins it when both have the same y; this relies on a row's name being drawn before
    // its status. Texts outside y 150 to 369 belong to other parts of the screen and are skipped.
    std::vector<ListRow> list() const
    {
        std::vector<ListRow> rows;
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.y < LIST_Y || t.y >= LIST_Y + 220 || t.x < LIST_X) {
                continue;
            }
            if (t.x < STATUS_X) {
                rows.push_back({t.text, "", t.y});
            } else if (!rows.empty() && rows.back().y == t.y) {
                rows.back().status = t.text;
            }
        }
        return rows;
    }
    // The pointer leads into the recording, which the next frame clears, so it must be used before
    // another frame runs.
    const drawn_text *text_in_list(const std::string &text) const
    {
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.text == text && t.y >= LIST_Y && t.y < LIST_Y + 220) {
                return &t;
            }
        }
        return nullptr;
    }
    // A polygon does not name its image, so the handle from the latest gf_set_bitmap is remembered
    // and applied to the polygons after it. A polygon counts when its first vertex rounds to the
    // position. The result is in drawing order: the first name is the bottom image, such as the
    // background at 0, 0.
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

    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    // Indexed like net_players, whose pilot pointers lead here, so the callsigns have to live as
    // long as the fixture does.
    player pilots_[MAX_NET_PLAYERS] = {};
    xfer_table xfers_ = {};

private:
    // Holds the net state from before the test and is released in TearDown after the role,
    // recorder and transport.
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::vector<player> saved_players_;
    xfer_table *saved_xfer_ = nullptr;
};

// ---------------------------------------------------------------------------
// Before the briefing, on the server.

TEST_F(MultiSync, ThePreBriefingInitSetsTheGameIntoSyncAndTellsEverybody)
{
    become(NetRole::SERVER);
    add_clients();
    // A captain and a second team are set up on purpose, so that the checks below see the sync
    // undo both in a game without teams.
    net_players[2].flags |= NPF_TEAM_CAPTAIN;
    net_players[3].team = 1;
    enter(MULTI_SYNC_PRE_BRIEFING);
    EXPECT_EQ(netgame.state, NETGAME_STATE_MISSION_SYNC);
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_MISSION_SYNC);
    EXPECT_TRUE(net_players[0].flags & NPF_MISSION_OK);
    EXPECT_EQ(recorder_->calls().front(), "game_update -1") << "the netgame's new state goes out first";
    EXPECT_GE(recorder_->count("reset_players_for_mission"), 1);
    // Outside team games everybody is on team 0 and nobody leads one.
    EXPECT_EQ(net_players[3].team, 0);
    EXPECT_FALSE(net_players[2].flags & NPF_TEAM_CAPTAIN);
    EXPECT_EQ(Multi_sync.server_steps, 0u);
    // The screen's own art.
    ASSERT_GE(Multi_sync.background, 0);
    EXPECT_EQ(image_name(Multi_sync.background), "MultiSynch");
    frame();
    EXPECT_EQ(images_at(0, 0).front(), "MultiSynch");
    for (const char *text : {"Players", "Status", "Cancel", "Kick"}) {
        EXPECT_NE(recording_renderer::find_text(text), nullptr) << text;
    }
    EXPECT_EQ(recording_renderer::find_text("Launch"), nullptr);
}

TEST_F(MultiSync, ATeamGameIsPlayedAtSkillTwoAndKeepsItsTeams)
{
    become(NetRole::SERVER, 0x2);
    add_clients();
    net_players[3].team = 1;
    net_players[3].flags |= NPF_TEAM_CAPTAIN;
    // Starts at a value other than 2, so the 2 found afterwards must have been set by the sync.
    game_skill_level = 4;
    enter(MULTI_SYNC_PRE_BRIEFING);
    EXPECT_EQ(game_skill_level, 2);
    EXPECT_EQ(netgame.options.skill_level, 2);
    EXPECT_EQ(net_players[3].team, 1);
    EXPECT_TRUE(net_players[3].flags & NPF_TEAM_CAPTAIN);
    const std::vector<int> types = first_types_on(12);
    EXPECT_NE(std::find(types.begin(), types.end(), 0x28), types.end()) << "the netgame options go out";
}

// Follows server_steps, a mask with one bit for each step done. Most checks compare the whole
// mask, which proves both that the expected step ran and that no later one ran early.
TEST_F(MultiSync, TheServersPreBriefingStepsFollowTheClientsOnceEachAndInOrder)
{
    become(NetRole::SERVER);
    add_clients();
    // The clients still come from their setup screen.
    clients_in(NETPLAYER_STATE_JOINED);
    enter(MULTI_SYNC_PRE_BRIEFING);
    frames(3);
    EXPECT_EQ(Multi_sync.server_steps, 0u) << "nothing before every client is in the sync";
    // Drops what entering the screen sent. Nothing is dropped after this, so the final count of
    // signature requests covers the rest of the test.
    forget_sent();

    // One client in: still nothing.
    net_players[2].state = NETPLAYER_STATE_MISSION_SYNC;
    frame();
    EXPECT_EQ(Multi_sync.server_steps, 0u);
    clients_in(NETPLAYER_STATE_MISSION_SYNC);
    // Three frames with all clients ready, though one would do: the single request on each socket
    // below shows that a set bit keeps its step from running again.
    frames(3);
    EXPECT_EQ(Multi_sync.server_steps, (uint)MULTI_SYNC_STEP_FILESIG);
    for (int socket : {12, 13}) {
        const std::vector<int> types = first_types_on(socket);
        EXPECT_EQ(std::count(types.begin(), types.end(), 0x09), 1) << "one signature request to socket " << socket;
    }

    // Beta holds the file; Gamma is being sent it and the transfer ends.
    net_players[2].flags |= NPF_MISSION_OK;
    net_players[3].state = NETPLAYER_STATE_MISSION_XFER;
    // Slot 7 is still running here, so Gamma lacks NPF_MISSION_OK and holds back the pool step
    // even though Beta has the file.
    net_players[3].file_xfer_index = transfer_slot(7, 0);
    frame();
    EXPECT_EQ(Multi_sync.server_steps, (uint)MULTI_SYNC_STEP_FILESIG) << "the pool waits for every file";
    // Ends the transfer as the transfer code would, by its flag. The next frame turns that into
    // NPF_MISSION_OK and frees the slot, and the pool step is checked one frame later.
    xfers_.slots[7].flags |= XFER_SUCCEEDED;
    frame();
    EXPECT_TRUE(net_players[3].flags & NPF_MISSION_OK);
    EXPECT_EQ(net_players[3].file_xfer_index, -1);
    EXPECT_FALSE(xfers_.slots[7].flags & XFER_IN_USE) << "the finished slot is released";
    frame();
    EXPECT_EQ(Multi_sync.server_steps, (uint)(MULTI_SYNC_STEP_FILESIG | MULTI_SYNC_STEP_CPOOL));

    // While a quit is pending no step runs, whatever the clients do.
    clients_in(NETPLAYER_STATE_CPOOL_ACK);
    // With both acknowledgements already in, only the pending quit can hold the steps back. The
    // mask has to stay at its first two bits until the value is -1 again.
    recorder_->quit_pending = 1;
    frames(2);
    EXPECT_EQ(Multi_sync.server_steps, (uint)(MULTI_SYNC_STEP_FILESIG | MULTI_SYNC_STEP_CPOOL));
    recorder_->quit_pending = -1;

    // The pool's acknowledgement from both moves on to the load (the
    // mission is held loaded here: the test's game has no mission data).
    multi_sync_set_mission_loaded(1);
    frame();
    EXPECT_EQ(Multi_sync.server_steps, (uint)(MULTI_SYNC_STEP_FILESIG | MULTI_SYNC_STEP_CPOOL |
                                              MULTI_SYNC_STEP_CPOOL_ACK | MULTI_SYNC_STEP_LOAD));
    frames(2);
    EXPECT_EQ(Multi_sync.server_steps & MULTI_SYNC_STEP_SHIPS, 0u) << "ships wait for every client's load";
    // Each step wrote its line in the common text, in order.
    std::vector<int> line_order;
    // find_text reads the last frame only, so all five lines must still be on screen together.
    // Their heights then give the order in which they were written.
    for (const char *line : {"Server performing sync", "Send update packet", "Got file signatures",
                             "Sent filesig request", "Sent load packet"}) {
        const drawn_text *t = recording_renderer::find_text(line);
        ASSERT_NE(t, nullptr) << line;
        line_order.push_back(t->y);
    }
    EXPECT_TRUE(std::is_sorted(line_order.begin(), line_order.end()));
    for (int socket : {12, 13}) {
        const std::vector<int> types = first_types_on(socket);
        EXPECT_EQ(std::count(types.begin(), types.end(), 0x09), 1) << "still one signature request";
    }
}

TEST_F(MultiSync, AMissionLoadedByThePacketGoesOnToShipsAndTheBriefing)
{
    become(NetRole::SERVER);
    add_clients();
    enter(MULTI_SYNC_PRE_BRIEFING);
    // As on a server whose mission the load order already loaded.
    multi_sync_set_mission_loaded(1);
    // Set after entering, because the sync's start resets the players' mission marks. A mark set
    // earlier would be lost and the steps would wait for the files.
    for (net_player &np : net_players) {
        if (np.flags & NPF_CONNECTED) {
            np.flags |= NPF_MISSION_OK;
        }
    }
    clients_in(NETPLAYER_STATE_MISSION_SYNC);
    frame();
    clients_in(NETPLAYER_STATE_CPOOL_ACK);
    frames(2);
    EXPECT_EQ(Multi_sync.server_steps, (uint)(MULTI_SYNC_STEP_FILESIG | MULTI_SYNC_STEP_CPOOL |
                                              MULTI_SYNC_STEP_CPOOL_ACK | MULTI_SYNC_STEP_LOAD));
    EXPECT_EQ(recorder_->count("request_quit"), 0);
    EXPECT_EQ(multi_sync_mission_loaded(), 1);

    // The test's game has no ships for the players: the binding is only
    // asked for.
    recorder_->hold_ship_assignment = true;
    clients_in(NETPLAYER_STATE_MISSION_LOADED);
    frame();
    EXPECT_TRUE(Multi_sync.server_steps & MULTI_SYNC_STEP_SHIPS);
    EXPECT_FALSE(Multi_sync.server_steps & MULTI_SYNC_STEP_BRIEFING);
    EXPECT_EQ(recorder_->count("assign_players_to_ships"), 1);
    // Forgets the calls made so far, so the single game_update counted below is the one that
    // announces the briefing.
    recorder_->clear();
    clients_in(NETPLAYER_STATE_SLOT_ACK);
    frame();
    EXPECT_TRUE(Multi_sync.server_steps & MULTI_SYNC_STEP_BRIEFING);
    EXPECT_EQ(netgame.state, NETGAME_STATE_BRIEFING);
    EXPECT_EQ(recorder_->count("game_update"), 1);
    // The briefing step changes the netgame in one frame, and the state machine has moved on by
    // the end of the next.
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_CMD_BRIEF) << "the host goes on to the briefing";
}

TEST_F(MultiSync, AFailedTransferKicksItsPlayerForTheTransfer)
{
    // Both ways for a transfer to end badly must lead to the same kick. Each round builds its
    // netgame from nothing, and the close and gameseq_init() at the end let the next round enter
    // the screen afresh.
    for (int end : {XFER_FAILED, XFER_TIMED_OUT}) {
        SCOPED_TRACE(end);
        become(NetRole::SERVER);
        add_clients();
        enter(MULTI_SYNC_PRE_BRIEFING);
        clients_in(NETPLAYER_STATE_MISSION_SYNC);
        net_players[2].flags |= NPF_MISSION_OK;
        net_players[3].file_xfer_index = transfer_slot(3, end);
        frame();
        frame();
        // The first number is Gamma's entry. The other two are the reverse of those recorded for
        // the Kick button, "3 1 0", so a kick for a transfer can be told from one the host asked
        // for.
        EXPECT_EQ(recorder_->texts("kick"), std::vector<std::string>{"3 0 1"});
        EXPECT_EQ(net_players[3].file_xfer_index, -1);
        EXPECT_FALSE(xfers_.slots[3].flags & XFER_IN_USE);
        multi_sync_close();
        gameseq_init();
    }
}

// ---------------------------------------------------------------------------
// Before the briefing, on a client.

TEST_F(MultiSync, TheClientsOwnTransferEndsOrLeavesTheGame)
{
    become(NetRole::CLIENT);
    enter(MULTI_SYNC_PRE_BRIEFING);
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_MISSION_SYNC);
    // Socket 5 is the client's own entry's, over which it talks to the server.
    const std::vector<int> types = first_types_on(5);
    EXPECT_NE(std::find(types.begin(), types.end(), 0xE4), types.end()) << "its state goes to the server";
    EXPECT_EQ(Multi_sync.server_steps, 0u);

    // Only in the transfer state is the slot looked at.
    net_players[0].file_xfer_index = transfer_slot(2, XFER_SUCCEEDED);
    frame();
    EXPECT_EQ(net_players[0].file_xfer_index, 2);
    net_players[0].state = NETPLAYER_STATE_MISSION_XFER;
    frame();
    EXPECT_EQ(net_players[0].file_xfer_index, -1);
    EXPECT_EQ(recorder_->count("request_quit"), 0);

    net_players[0].file_xfer_index = transfer_slot(4, XFER_FAILED);
    frame();
    EXPECT_EQ(net_players[0].file_xfer_index, -1);
    // The recorded arguments differ from the "3 -1 -1 -1" of a Cancel, so leaving because of a
    // failed transfer is not mistaken for the player's own wish.
    EXPECT_EQ(recorder_->texts("request_quit"), std::vector<std::string>{"0 -1 9 -1"});
}

TEST_F(MultiSync, LeavingThePreBriefingSyncAbortsTheOpenTransfer)
{
    become(NetRole::CLIENT);
    enter(MULTI_SYNC_PRE_BRIEFING);
    net_players[0].state = NETPLAYER_STATE_MISSION_XFER;
    // A slot without an end flag, so it is the leaving itself that has to free it and clear the
    // index.
    net_players[0].file_xfer_index = transfer_slot(6, 0);
    frame();
    EXPECT_EQ(net_players[0].file_xfer_index, 6) << "still running";
    gameseq_post_event(GS_EVENT_START_BRIEFING);
    frame();
    EXPECT_NE(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
    EXPECT_EQ(net_players[0].file_xfer_index, -1);
    EXPECT_FALSE(xfers_.slots[6].flags & XFER_IN_USE);
}

// ---------------------------------------------------------------------------
// After the briefing: the steps, the launch and the countdown.

TEST_F(MultiSync, ThePostBriefingStepsLaunchCountDownAndEnterTheGameTogether)
{
    become(NetRole::SERVER);
    add_clients();
    clients_in(NETPLAYER_STATE_BRIEFING);
    enter(MULTI_SYNC_POST_BRIEFING);
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_WAITING) << "the state machine's data load, then waiting";
    ASSERT_NE(Multi_sync.countdown_anim, nullptr) << "the countdown animation is loaded";
    EXPECT_EQ(Multi_sync.countdown_instance, nullptr);
    frames(2);
    EXPECT_EQ(Multi_sync.server_steps, 0u);

    clients_in(NETPLAYER_STATE_WAITING);
    frame();
    EXPECT_EQ(Multi_sync.server_steps, (uint)MULTI_SYNC_STEP_POST_DATA);
    clients_in(NETPLAYER_STATE_POST_DATA_ACK);
    frame();
    EXPECT_EQ(Multi_sync.server_steps, (uint)(MULTI_SYNC_STEP_POST_DATA | MULTI_SYNC_STEP_WSS_SLOTS));
    // From here on the sockets carry only what the settings step sends, so one 0x21 over three
    // frames means it was sent once.
    forget_sent();
    clients_in(NETPLAYER_STATE_WSS_ACK);
    frames(3);
    EXPECT_EQ(Multi_sync.server_steps,
              (uint)(MULTI_SYNC_STEP_POST_DATA | MULTI_SYNC_STEP_WSS_SLOTS | MULTI_SYNC_STEP_SETTINGS));
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_SETTINGS_ACK);
    for (int socket : {12, 13}) {
        const std::vector<int> types = first_types_on(socket);
        EXPECT_EQ(std::count(types.begin(), types.end(), 0x21), 1) << "one settings packet to socket " << socket;
    }

    // The Launch button waits for every client's readiness.
    EXPECT_EQ(Multi_sync.launch_button_made, 0);
    // One ready client out of two is not enough, which separates "every client" from "a client".
    net_players[2].state = NETPLAYER_STATE_SETTINGS_ACK;
    frame();
    EXPECT_EQ(Multi_sync.launch_button_made, 0);
    clients_in(NETPLAYER_STATE_SETTINGS_ACK);
    frame();
    EXPECT_EQ(Multi_sync.launch_button_made, 1);
    EXPECT_EQ(Multi_sync.button_count, 5);
    frame();
    EXPECT_NE(recording_renderer::find_text("Launch"), nullptr);

    forget_sent();
    EXPECT_TRUE(sound_in(7, [&] { click(571 + 20, 420 + 20); }));
    // Taken after the click's frames, so the press itself was slightly earlier. The time measured
    // from here is therefore allowed to be off by one frame either way, 4750 to 5250 ms.
    const int pressed_at = ui_.now();
    EXPECT_EQ(counts_on(12), std::vector<int>{5});
    EXPECT_NE(Multi_sync.countdown_instance, nullptr) << "the animation plays";
    frame();
    EXPECT_EQ(images_at(0, 0).size(), 2u) << "its frame over the background's corner";
    // Launch again, by its key, while the countdown runs: nothing new.
    ctrl_enter();
    click(571 + 20, 420 + 20);
    EXPECT_EQ(counts_on(12), std::vector<int>{5});

    // Five one-second ticks: 4, 3, 2, 1 are sent, then everybody jumps in.
    for (int i = 0; i < 40 && Multi_sync.countdown != 0; i++) {
        frame();
    }
    const int launched_after = ui_.now() - pressed_at;
    EXPECT_GE(launched_after, 5000 - QUARTER);
    EXPECT_LE(launched_after, 5000 + QUARTER);
    // The end of the count is not sent as a 0. The last number that goes out is 1.
    EXPECT_EQ(counts_on(12), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(counts_on(13), (std::vector<int>{5, 4, 3, 2, 1}));
    // Zero means that the countdown has finished, while -1 means none was started; the two must
    // not be mixed up when asking whether a launch has happened.
    EXPECT_EQ(Multi_sync.countdown, 0);
    EXPECT_EQ(Multi_sync.countdown_timer, -1.0f);
    EXPECT_EQ(Multi_sync.launch_started, 1);

    // The server waits in the screen until every client reports it is in
    // the mission.
    frames(3);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
    net_players[2].state = NETPLAYER_STATE_IN_MISSION;
    frames(2);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
    clients_in(NETPLAYER_STATE_IN_MISSION);
    // The first frame finds everybody in the mission, and by the end of the second the state
    // machine is in the game.
    frame();
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(netgame.state, NETGAME_STATE_IN_MISSION);
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_IN_MISSION);
    EXPECT_EQ(counts_on(12).size(), 5u) << "no second countdown";
    EXPECT_EQ(Multi_sync.countdown_anim, nullptr) << "the animation is freed on leaving";
}

TEST_F(MultiSync, ATeamGameSendsBothTeamsWeaponSlotsAndNoStepRunsWhileQuitting)
{
    become(NetRole::SERVER, 0x4);
    add(2, "Beta", 0, 0);
    add(3, "Gamma", 0, 1);
    enter(MULTI_SYNC_POST_BRIEFING);
    // The clients are ready before the first of these frames, so the empty mask is due to the quit
    // alone; one frame after it is lifted the first step runs.
    clients_in(NETPLAYER_STATE_WAITING);
    recorder_->quit_pending = 1;
    frames(3);
    EXPECT_EQ(Multi_sync.server_steps, 0u) << "held while a quit is pending";
    EXPECT_TRUE(recording_renderer::texts().empty()) << "and nothing is drawn";
    recorder_->quit_pending = -1;
    frame();
    EXPECT_EQ(Multi_sync.server_steps, (uint)MULTI_SYNC_STEP_POST_DATA);
    clients_in(NETPLAYER_STATE_POST_DATA_ACK);
    frame();
    EXPECT_TRUE(Multi_sync.server_steps & MULTI_SYNC_STEP_WSS_SLOTS);
}

// ---------------------------------------------------------------------------
// The countdown on clients and a standalone server.

TEST_F(MultiSync, AClientKeepsTheCountItIsToldOnlyWhileTheScreenIsUp)
{
    become(NetRole::CLIENT);
    // Outside the screen a count means nothing.
    receive(1, {0xE9, 3});
    EXPECT_EQ(Multi_sync.countdown, -1);

    enter(MULTI_SYNC_POST_BRIEFING);
    EXPECT_EQ(Multi_sync.countdown, -1);
    frame();
    EXPECT_EQ(Multi_sync.countdown_instance, nullptr) << "no animation before the first count";
    receive(1, {0xE9, 5});
    EXPECT_EQ(Multi_sync.countdown, 5);
    frame();
    EXPECT_NE(Multi_sync.countdown_instance, nullptr);
    receive(1, {0xE9, 2});
    EXPECT_EQ(Multi_sync.countdown, 2);
    // A 255 reads back as no countdown.
    receive(1, {0xE9, 255});
    EXPECT_EQ(Multi_sync.countdown, -1);
    EXPECT_EQ(Multi_sync.launch_button_made, 0) << "a client that is not the host never gets Launch";
}

TEST_F(MultiSync, TheHostOfAStandaloneGameAsksTheServerToStartTheCountdown)
{
    // The standalone argument stays false although the game's server is one: true would set
    // GM_STANDALONE_SERVER on this machine, which is the client.
    become(NetRole::CLIENT, NG_TYPE_COOP, false);
    // The server is a standalone one; this client hosts the game.
    net_players[1].flags = NPF_CONNECTED | NPF_SERVER;
    net_players[0].flags |= NPF_HOST;
    add(2, "Beta", 0);
    enter(MULTI_SYNC_POST_BRIEFING);
    frame();
    EXPECT_EQ(Multi_sync.launch_button_made, 0) << "Beta is not ready yet";
    net_players[2].state = NETPLAYER_STATE_SETTINGS_ACK;
    net_players[1].state = NETPLAYER_STATE_SETTINGS_ACK;
    frame();
    ASSERT_EQ(Multi_sync.launch_button_made, 1);
    forget_sent();
    ctrl_enter();
    // The host does not count by itself. It sends 255 to the server as a request and leaves the
    // start of the count at 5 to it.
    EXPECT_EQ(counts_on(5), std::vector<int>{255});
    click(571 + 20, 420 + 20);
    EXPECT_EQ(counts_on(5), std::vector<int>{255}) << "asked once";
}

TEST_F(MultiSync, AStandaloneServerStartsTheCountdownOnlyForItsHost)
{
    become(NetRole::SERVER, NG_TYPE_COOP, true);
    add(2, "Host", NPF_HOST);
    add(3, "Beta", 0);
    enter(MULTI_SYNC_POST_BRIEFING);
    EXPECT_EQ(Multi_sync.up, 0) << "no screen";
    EXPECT_EQ(Multi_sync.countdown_anim, nullptr);
    clients_in(NETPLAYER_STATE_SETTINGS_ACK);
    forget_sent();
    receive(3, {0xE9, 255});
    EXPECT_EQ(Multi_sync.countdown, -1) << "only the host launches";
    receive(2, {0xE9, 255});
    EXPECT_EQ(Multi_sync.countdown, 5);
    EXPECT_EQ(counts_on(12), std::vector<int>{5});
    EXPECT_EQ(counts_on(13), std::vector<int>{5});
    // A second request while the count runs must not start it over, so the lists below still hold
    // a single 5.
    receive(2, {0xE9, 255});
    // 21 quarter seconds are 5250 ms, one frame more than the five ticks need.
    frames(4 * 5 + 1);
    EXPECT_EQ(counts_on(12), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(Multi_sync.countdown, 0);
    // Not being the host, it enters once everybody is in the mission.
    clients_in(NETPLAYER_STATE_IN_MISSION);
    frames(2);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
}

// ---------------------------------------------------------------------------
// A client leaves for the briefing when the server says so.

TEST_F(MultiSync, AClientLeavesForTheBriefingOnTheServersGameUpdate)
{
    become(NetRole::CLIENT);
    enter(MULTI_SYNC_PRE_BRIEFING);
    // The server's game update: the netgame's texts, its numbers and the
    // briefing state.
    ubyte data[MAX_PACKET_SIZE];
    // The fields must be written in the order in which the game update is read, since nothing in
    // the packet marks where one ends other than its type.
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xE3);
    w.put_string("Game");
    w.put_string("mp-convoy.cv2");
    w.put_string("Convoy");
    w.put_string("");
    for (int i = 0; i < 7; i++) {
        // Of the seven numbers the second is 4, the sixth holds the type flags and the others are
        // 0.
        w.put_int(i == 1 ? 4 : (i == 5 ? (int)NG_TYPE_COOP : 0));
    }
    w.put_ubyte(0);
    w.put_int(NETGAME_STATE_BRIEFING);
    // A writer that ran out of room would have left a cut packet, and the checks below would then
    // fail for the wrong reason.
    ASSERT_FALSE(w.failed());
    receive(1, Bytes(data, data + w.length()));
    frame();
    EXPECT_NE(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
    EXPECT_EQ(Multi_sync.up, 0);

    // After the briefing the same update does not lead back.
    enter(MULTI_SYNC_POST_BRIEFING);
    receive(1, Bytes(data, data + w.length()));
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
}

// ---------------------------------------------------------------------------
// The player list.

TEST_F(MultiSync, ThePlayerListShowsEachPlayersStateAndTransfer)
{
    become(NetRole::SERVER);
    add(1, "Server", NPF_SERVER);  // as a standalone entry: never listed
    net_players[1].flags &= ~NPF_HOST;
    add(2, "Beta", 0).state = NETPLAYER_STATE_MISSION_LOADED;
    add(3, "Gamma", NPF_OBSERVER).state = NETPLAYER_STATE_MISSION_XFER;
    add(4, "Delta", 0).state = NETPLAYER_STATE_STD_HOST_SETUP;
    // A state number for which the list has no text, to show that such a row keeps its name and
    // gets an empty status.
    add(5, "Echo", 0).state = 26;
    add(6, "Foxtrot", 0).state = NETPLAYER_STATE_MISSION_XFER;
    enter(MULTI_SYNC_PRE_BRIEFING);
    // Transfers started after the sync's reset of the players' mission
    // state.
    net_players[3].file_xfer_index = transfer_slot(1, 0);
    net_players[6].file_xfer_index = transfer_slot(2, 0);
    // A percentage would need a division by the size, so with 0 the text stands without one.
    // Gamma's 40 of 100 bytes gives 40%.
    xfers_.slots[2].size = 0;  // no progress known
    frame();
    // The rows follow the order of the entries and close up over those left out: entry 1 is
    // missing, so Beta in entry 2 is on the second row.
    const std::vector<ListRow> want = {
        {"Host", "Mission Sync", LIST_Y},
        {"Beta", "Mission Loaded", LIST_Y + ROW},
        {"Gamma", "Mission file xfer 40%", LIST_Y + 2 * ROW},
        {"Delta", "", LIST_Y + 3 * ROW},
        {"Echo", "", LIST_Y + 4 * ROW},
        {"Foxtrot", "Mission file xfer", LIST_Y + 5 * ROW},
    };
    EXPECT_EQ(list(), want);
    const drawn_text *host = text_in_list("Host");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->x, LIST_X + 10);
    EXPECT_EQ((std::vector<int>{host->r, host->g, host->b}), (std::vector<int>{185, 185, 255}))
        << "the first listed player is selected";
    const drawn_text *beta = text_in_list("Beta");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ((std::vector<int>{beta->r, beta->g, beta->b}), (std::vector<int>{105, 105, 105}));
    const drawn_text *status = text_in_list("Mission Loaded");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->x, STATUS_X);
    EXPECT_EQ((std::vector<int>{status->r, status->g, status->b}), (std::vector<int>{185, 185, 255}));

    // A click on a row selects its player; one below the last changes
    // nothing; when the selected player leaves, the first is selected.
    click(LIST_X + 50, LIST_Y + ROW + 3);
    EXPECT_EQ(Multi_sync.selected_player, 2);
    // Row 8 would be at y 230, below the six rows there are.
    click(LIST_X + 50, LIST_Y + 8 * ROW + 3);
    EXPECT_EQ(Multi_sync.selected_player, 2);
    net_players[2].flags = 0;
    frame();
    EXPECT_EQ(Multi_sync.selected_player, 0);
}

TEST_F(MultiSync, AClientSeesOnlyItsOwnTransferProgress)
{
    become(NetRole::CLIENT);
    add(2, "Beta", 0).state = NETPLAYER_STATE_MISSION_XFER;
    enter(MULTI_SYNC_PRE_BRIEFING);
    // Beta's slot is valid and at 40% in this machine's table, so the missing percentage below
    // comes from the player not being the local one and not from a lack of data.
    net_players[2].file_xfer_index = transfer_slot(1, 0);
    net_players[0].state = NETPLAYER_STATE_MISSION_XFER;
    net_players[0].file_xfer_index = transfer_slot(2, 0);
    xfers_.slots[2].bytes_done = 57;
    frame();
    const std::vector<ListRow> rows = list();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].status, "Mission file xfer 57%");
    EXPECT_EQ(rows[2].status, "Mission file xfer");
    EXPECT_EQ(recording_renderer::find_text("Kick"), nullptr) << "Kick is the host's";

    // Joining a mission in progress, every other player is in the mission.
    net_players[0].flags |= NPF_INGAME_JOIN;
    frame();
    const std::vector<ListRow> joining = list();
    ASSERT_EQ(joining.size(), 3u);
    EXPECT_EQ(joining[1].status, "In Mission");
    EXPECT_EQ(joining[2].status, "In Mission");
}

TEST_F(MultiSync, JoiningAMissionInProgressTheScreenOnlyDraws)
{
    become(NetRole::CLIENT);
    net_players[0].flags |= NPF_INGAME_JOIN;
    net_players[0].state = NETPLAYER_STATE_JOINED;
    net_players[1].state = NETPLAYER_STATE_IN_MISSION;
    // The debriefing state is chosen to differ from what the list must show: to a joiner, every
    // other player reads "In Mission" whatever the entry says.
    add(2, "Beta", 0).state = NETPLAYER_STATE_DEBRIEF;
    enter(MULTI_SYNC_INGAME);
    frames(2);
    const std::vector<ListRow> want = {
        {"Alpha", "Joined", LIST_Y},
        {"Host", "In Mission", LIST_Y + ROW},
        {"Beta", "In Mission", LIST_Y + 2 * ROW},
    };
    EXPECT_EQ(list(), want);
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_JOINED) << "the joiner's own steps are not the screen's";
    EXPECT_EQ(Multi_sync.countdown_anim, nullptr);
}

TEST_F(MultiSync, ATeamGameMarksEachRowWithItsTeam)
{
    become(NetRole::SERVER, 0x2);
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    add(2, "Beta", 0, 0);
    add(3, "Gamma", NPF_TEAM_CAPTAIN, 1);
    add(4, "Delta", 0, 1);
    enter(MULTI_SYNC_PRE_BRIEFING);
    frame();
    // In row order: a captain has the icon whose name ends in 01 and other players the plain one,
    // green for team 0 and red for team 1. The icon sits two pixels above its row's text, so the
    // first is at y 148.
    const char *const icons[] = {"OvalGreen01", "OvalGreen", "OvalRed01", "OvalRed"};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(images_at(LIST_X + 10, LIST_Y + k * ROW - 2), std::vector<std::string>{icons[k]}) << k;
    }
    const drawn_text *beta = text_in_list("Beta");
    ASSERT_NE(beta, nullptr);
    // The icon takes the place where the name would start, at 48, and the name moves 38 to the
    // right, to 86.
    EXPECT_EQ(beta->x, LIST_X + 10 + 38);
}

TEST_F(MultiSync, TheHighResolutionScreenUsesItsOwnArtAndAnimation)
{
    become(NetRole::SERVER);
    gr_init_screen(GR_1024, GR_STUB, 1024, 768);
    // Installed again after the change of resolution and before the screen is entered, so that its
    // drawing is still recorded.
    recording_renderer::install();
    enter(MULTI_SYNC_POST_BRIEFING);
    EXPECT_EQ(image_name(Multi_sync.background), "2_MultiSynch");
    ASSERT_NE(Multi_sync.countdown_anim, nullptr);
    frame();
    const drawn_text *host = recording_renderer::find_text("Host");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->x, 38 + 10);
    EXPECT_EQ(host->y, 228);
    const drawn_text *cancel = recording_renderer::find_text("Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->x, 831);
    EXPECT_EQ(cancel->y, 667);
}

TEST_F(MultiSync, CancelAndEscAskToLeaveAndKickRemovesTheSelectedPlayer)
{
    become(NetRole::SERVER);
    add_clients();
    enter(MULTI_SYNC_PRE_BRIEFING);
    testutil::PopupAnswers answers({SDLK_ESCAPE, SDLK_ESCAPE});
    EXPECT_TRUE(sound_in(18, [&] { frame(key_in(SDLK_ESCAPE)); }));
    click(518 + 20, 426 + 20);
    EXPECT_EQ(recorder_->texts("request_quit"), (std::vector<std::string>{"3 -1 -1 -1", "3 -1 -1 -1"}));
    // The third row, y 173, is Gamma in entry 3. It has to be selected before the Kick button is
    // pressed, since the first listed player is selected until then.
    click(LIST_X + 50, LIST_Y + 2 * ROW + 3);
    click(469 + 20, 426 + 20);
    EXPECT_EQ(recorder_->texts("kick"), std::vector<std::string>{"3 1 0"});
}

}  // namespace

namespace {

// A standalone server with our cooperative mission's data: its pre-briefing
// steps run with nothing drawn, through the real mission load, up to the
// wait state it keeps while the briefing runs.
class MultiSyncStandalone : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        // The mission is started by the runner before any net state is touched, so the ships and
        // tables it needs are loaded when the server's own load runs.
        runner_->use_bundled_data();
        ASSERT_TRUE(runner_->start("mp-convoy.cv2")) << runner_->report_text();
        saved_.reset(new testutil::SavedNetState());
        // Kept before the role and the standalone bit change it, and put back only after the role
        // has ended.
        saved_mode_ = game_mode;
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        role_.reset(new NetRole(NetRole::SERVER));
        game_mode |= GM_STANDALONE_SERVER;
        net_player &self = net_players[0];
        self.flags |= NPF_NETWORKING;
        self.player_id = 100;
        self.pilot = &pilots_[0];
        std::strcpy(pilots_[0].callsign, "server");
        netgame.server = &self;
        std::strcpy(netgame.mission_name, "mp-convoy.cv2");
        for (int i : {1, 2}) {
            net_player &np = net_players[i];
            // The host is the client in entry 1, not the server in entry 0, as it must be on a
            // standalone server. The sockets are 11 and 12, following the same rule as in the
            // fixture above.
            np.flags = NPF_CONNECTED | NPF_MISSION_OK | (i == 1 ? NPF_HOST : 0);
            np.player_id = (short)(100 + i);
            np.reliable_socket = 10 + i;
            np.addr = test_address(10 + i);
            np.pilot = &pilots_[i];
            std::strcpy(pilots_[i].callsign, i == 1 ? "Host" : "Beta");
        }
        netgame.host = &net_players[1];
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_MISSION_SYNC));
    }
    void TearDown() override
    {
        if (gameseq_get_state() == GS_STATE_MULTI_MISSION_SYNC) {
            multi_sync_close();
        }
        multi_sync_mode = MULTI_SYNC_NONE;
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        role_.reset();
        recorder_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        game_mode = saved_mode_;
        saved_.reset();
    }
    void clients_in(int state)
    {
        net_players[1].state = state;
        net_players[2].state = state;
    }

    std::unique_ptr<missionrunner::MissionRunner> runner_;
    std::unique_ptr<testutil::SavedNetState> saved_;
    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    player pilots_[MAX_NET_PLAYERS] = {};
    int saved_mode_ = 0;
};

// Calls the state machine directly, with no input or drawing between calls. Each call stands for
// one frame, and the clients' states are moved on between them to release the next steps.
TEST_F(MultiSyncStandalone, ItLoadsTheMissionAndWaitsOutTheBriefing)
{
    multi_sync_mode = MULTI_SYNC_PRE_BRIEFING;
    gameseq_set_state(GS_STATE_STANDALONE_MAIN, 1);
    gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
    gameseq_process_events();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
    EXPECT_EQ(Multi_sync.up, 0);
    EXPECT_NE(net_players[0].state, NETPLAYER_STATE_MISSION_SYNC) << "a standalone server keeps its own state";

    // Both clients hold the file (the sync's reset cleared the marks).
    net_players[1].flags |= NPF_MISSION_OK;
    net_players[2].flags |= NPF_MISSION_OK;
    clients_in(NETPLAYER_STATE_MISSION_SYNC);
    gameseq_process_events();
    clients_in(NETPLAYER_STATE_CPOOL_ACK);
    gameseq_process_events();
    EXPECT_EQ(Multi_sync.server_steps, (uint)(MULTI_SYNC_STEP_FILESIG | MULTI_SYNC_STEP_CPOOL |
                                              MULTI_SYNC_STEP_CPOOL_ACK | MULTI_SYNC_STEP_LOAD));
    EXPECT_EQ(Multi_sync.mission_loaded, 1) << "the server loaded the mission itself";
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_MISSION_LOADED);
    EXPECT_GE(ship_find_by_name("Alpha 1", 0), 0) << "the mission's ships are there";
    EXPECT_EQ(recorder_->count("request_quit"), 0);

    clients_in(NETPLAYER_STATE_MISSION_LOADED);
    gameseq_process_events();
    clients_in(NETPLAYER_STATE_SLOT_ACK);
    gameseq_process_events();
    // The first call after the slot acknowledgement makes the briefing step, and this second one
    // lets the state machine finish the change to the wait state.
    gameseq_process_events();
    EXPECT_EQ(netgame.state, NETGAME_STATE_BRIEFING);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_STD_WAIT);
}

}  // namespace
