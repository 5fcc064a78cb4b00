// The create game screen headless, through the game's state machine, on
// mission and campaign files of our own in a temporary game tree: the lists
// (types, the non-multiplayer file left out, the 200 limit, the filters, the
// file-listing order and the sort after a mode switch), the selection
// published into the netgame with its packets, the lists of a standalone
// server's host from GAME_LIST_REPLY and its choice sent back, the Clanfight
// box, the player list with kick, close and teams, each commit check with
// its popup, the start and its refusal while a client is still joining, and
// "-almission". Packets pass through the recording transport, the network
// services through the recorder, popups are answered by script.

#include "network/multi_create_internal.h"
#include "network/multiui.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_join.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/chatbox_art.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/pending_events.h"
#include "support/popup_answers.h"
#include "support/one_state.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"
#include "support/scoped_ship_classes.h"
#include "support/test_util.h"
#include "tracker/tracker.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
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

// Installed by SetUp as the game's frame wait, so that a test can run hundreds of frames without
// waiting for real time; TearDown puts nullptr back.
void no_wait(unsigned int) {}

// Entry type flags.
const int MULTI = 0x02;
// These are the flags written in mission files. They are not the numbers of netgame.type_flags,
// where the tests expect 1 for cooperative, 2 for teams, 4 for Clanfight and 8 for dogfight. They
// are combined with MULTI: MULTI | COOP is 0x0A and MULTI | TEAMS is 0x12, the values the campaign
// list is checked against.
const int COOP = 0x08;
const int TEAMS = 0x10;
const int DOGFIGHT = 0x20;

// Builds the header of a mission file and nothing after it, which is enough for the lists. An
// empty desc leaves the description section out.
std::string mission_file(const std::string &title, int flags, int players = 4, int respawns = 3,
                         const std::string &desc = "")
{
    std::string text = "#Mission Info\n\n$Version: 0.10\n$Name: " + title +
                       "\n$Author: Test\n$Created: 12/16/26 at 10:00:00\n$Modified: 12/16/26 at 10:00:00\n"
                       "$Notes:\nA test mission.\n$End Notes:\n\n";
    if (!desc.empty()) {
        text += "$Mission Desc:\n" + desc + "\n$end_multi_text\n\n";
    }
    // Zero is a flag value that can be written, so a negative number is what leaves the line out
    // altogether.
    if (flags >= 0) {
        text += "+Game Type Flags: " + std::to_string(flags) + "\n";
    }
    text += "+Num Players: " + std::to_string(players) + "\n+Num Respawns: " + std::to_string(respawns) + "\n";
    return text;
}

// The type is text here, not a number: the screen has to turn "multi coop" into flags itself. The
// campaign's one mission is one.cv2, the name the campaign start is checked against, and its
// formula ends the campaign.
std::string campaign_file(const std::string &name, const std::string &type, int players,
                          const std::string &desc = "")
{
    std::string text = "$Name: " + name + "\n$Type: " + type + "\n";
    if (!desc.empty()) {
        text += "+Description:\n" + desc + "\n$end_multi_text\n";
    }
    text += "+Num Players: " + std::to_string(players) + "\n";
    text += "$Mission: one.cv2\n+Main Hall: 0\n+Formula: ( end-of-campaign )\n#End\n";
    return text;
}

// The packets carry their ints with the lowest byte first: 300 is 0x12C and becomes 2C 01 00 00.
// The masks also make a negative value come out as its two's complement bytes.
Bytes int32(int v)
{
    return {(ubyte)(v & 0xFF), (ubyte)((v >> 8) & 0xFF), (ubyte)((v >> 16) & 0xFF), (ubyte)((v >> 24) & 0xFF)};
}
// A string travels as its length in four bytes and then its letters, with no zero at the end: "ab"
// becomes 02 00 00 00 'a' 'b'.
Bytes str(const std::string &s)
{
    Bytes out = int32((int)s.size());
    out.insert(out.end(), s.begin(), s.end());
    return out;
}
// The first argument is taken by value and grown, so calls can be nested to build a packet without
// changing the pieces passed in.
Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Looks for the bytes of part as one unbroken run at any offset. The senders' helpers below join
// all messages of a socket or address together, so a packet can begin anywhere in them.
bool contains(const Bytes &all, const Bytes &part)
{
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

// Where the 640x480 screen's controls are pressed.
struct point {
    int x, y;
};
// These places hold at 640x480 only. The one test that switches to the larger resolution presses
// none of them, and a new test doing so would need points of its own.
const point FILTER_ALL = {52, 142};
const point FILTER_COOP = {96, 142};
const point FILTER_TEAMS = {141, 142};
const point FILTER_DOGFIGHT = {184, 142};
const point MISSIONS = {42, 359};
const point CAMPAIGNS = {124, 359};
const point KICK = {557, 362};
const point CLOSE = {607, 362};
const point TEAM_1 = {486, 365};
const point TEAM_2 = {520, 365};
const point COMMIT = {596, 449};
const point CLANFIGHT_BOX = {13, 82};
// The first row starts at y 173 and rows are 10 high; the 5 aims at the middle of the row. Row 8
// is pressed at 173 + 80 + 5 = 258. selected_row() does the reverse sum, so the two must change
// together.
point list_row(int row)
{
    return {200, 173 + row * 10 + 5};
}
// Same arithmetic as list_row() from the player list's own top: row 1 is pressed at 164 + 10 + 5 =
// 179. The row is a place in the list as drawn, not an index into net_players; in a team game the
// two differ.
point player_row(int row)
{
    return {500, 164 + row * 10 + 5};
}

// A test writes its files, calls become_host(), then open(), and from there works through click()
// and frame(). The order matters: open() makes the file layer look at the disk again before the
// lists are read, and it enters the screen from the state that become_host() set. The state of the
// screen is read back from what it draws, from the netgame and from the packets sent.
class MultiCreate : public UiSoundTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because the paths below are built from game(), the test's
        // own tree.
        UiSoundTest::SetUp();
        alpha_colors_init();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        std::filesystem::create_directories(to);
        const char *const prefixes[] = {"MultiCreate", "2_MultiCreate", "MC_",        "2_MC_",
                                        "slider",      "2_slider",      "PleaseWait", "2_PleaseWait"};
        testutil::copy_prefixed_files(from, to, prefixes);
        testutil::copy_chatbox_art(game());
        testutil::copy_popup_art(game());
        std::filesystem::create_directories(missions());
        // The art was copied into the tree just now, so the file layer has to look again before
        // bitmaps are loaded from it.
        rescan();
        bm_init();
        saved_.reset(new testutil::SavedNetState());
        // The code under test gets a pointer to a member of this fixture, so TearDown must take it
        // away before the fixture is destroyed.
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_HOST_SETUP));
        game_set_frame_wait(no_wait);
        multi_create_reset();
        saved_tracker_ = tracker_enabled;
        // With the tracker off the commit checks that depend on it stay silent. Tests that want
        // them set the flag themselves, and TearDown restores what was there before.
        tracker_enabled = 0;
        saved_tables_ = tables_checked;
        saved_weapons_ = weapons_tbl_checksummed;
        // Both table checks start as passed. With the tracker on, a 0 in either one brings up a
        // hacked table popup at commit, which EachCommitCheckRefusesWithItsPopup uses by clearing
        // them one at a time.
        tables_checked = 1;
        weapons_tbl_checksummed = 1;
        // A name left here would make the screen start that mission on its first frame, before it
        // reads the lists.
        Cmdline_almission[0] = '\0';
        tracker_heartbeat_requested = 0;
        // Selecting a mission as server makes sure of the ship tables: none
        // are read here.
        saved_ship_tables_ = Ship_tables_loaded;
        Ship_tables_loaded = 1;
    }
    void TearDown() override
    {
        // The screen is reset first, while the network state, the transport and the clock it may
        // use are still in place. After that the pieces go in about the reverse order of SetUp,
        // and the base class goes last.
        multi_create_reset();
        chatbox_destroy();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        game_set_frame_wait(nullptr);
        Cmdline_almission[0] = '\0';
        tracker_enabled = saved_tracker_;
        tracker_heartbeat_requested = 0;
        tables_checked = saved_tables_;
        Ship_tables_loaded = saved_ship_tables_;
        weapons_tbl_checksummed = saved_weapons_;
        role_.reset();
        recorder_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        // Put back after the role, the recorder and the transport are gone, and before the
        // fixture's pilots_ are destroyed, since become_host() and add() point net_players at
        // them.
        saved_.reset();
        UiSoundTest::TearDown();
    }

    std::string missions() const { return game() + "/data/missions"; }
    void write_mission(const std::string &name, const std::string &text)
    {
        testutil::write_file(missions() + "/" + name, text);
    }

    // This machine hosts: the server (entry 0, "Host", id 100) of its own
    // game, or with standalone the host (entry 0, "Host", id 100) of a
    // standalone server (entry 1, id 101, socket 11, address 1).
    void become_host(bool standalone = false)
    {
        // The old role is destroyed before the new one is built. With reset(new ...) alone the new
        // role would be constructed first and the old one's destructor would run after it, over
        // the new role's set-up.
        role_.reset();
        role_.reset(new NetRole(standalone ? NetRole::CLIENT : NetRole::SERVER));
        net_player &self = net_players[0];
        // Added to the flags the entry already has, where add() replaces them.
        self.flags |= NPF_HOST;
        self.player_id = 100;
        // The socket on which the tests look for what a standalone host sends its server. What a
        // server sends its first client is looked for on 11, the number add(1, ...) gives.
        self.reliable_socket = 5;
        // Address 1 is the server's in both set-ups, so a host that is not the server takes
        // address 2. netgame.server_addr below is therefore right for either case.
        self.addr = test_address(standalone ? 2 : 1);
        self.pilot = &pilots_[0];
        self.state = NETPLAYER_STATE_HOST_SETUP;
        std::strcpy(pilots_[0].callsign, "Host");
        netgame.host = &self;
        netgame.server_addr = test_address(1);
        if (standalone) {
            add(1, "Server", NPF_SERVER, NETPLAYER_STATE_JOINED);
            // add() gave the entry address 11. It has to be the same as netgame.server_addr,
            // because receive(1, ...) passes this address on as the sender.
            net_players[1].addr = test_address(1);
            netgame.server = &net_players[1];
        } else {
            netgame.server = &self;
        }
        // The state that open() leaves through GS_EVENT_MULTI_HOST_SETUP, so become_host() has to
        // run before it.
        gameseq_set_state(GS_STATE_MULTI_START_GAME, 1);
    }
public:
    // A client at entry index (id 100 + index, socket 10 + index).
    void add(int index, const char *callsign, uint flags = 0, int state = NETPLAYER_STATE_JOINED)
    {
        // This method is public because the commit cases call it through a MultiCreate reference,
        // and a derived test class may not reach a protected member that way. Entry 2 gets id 102,
        // socket 12 and address 12, clear of the addresses 1 and 2 that become_host() uses.
        net_player &np = net_players[index];
        // Assigned, not added: calling add() again for an entry drops the flags it had, such as a
        // team captain's.
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = test_address(10 + index);
        np.pilot = &pilots_[index];
        np.state = state;
        std::strcpy(pilots_[index].callsign, callsign);
    }
protected:
    // Enters the screen from the start game screen and runs its first
    // frame (the lists are read then).
    void open()
    {
        // Files written since SetUp are unknown to the file layer until this, so a test may write
        // them at any time before open().
        rescan();
        gameseq_post_event(GS_EVENT_MULTI_HOST_SETUP);
        frame();
        // A failed ASSERT leaves open() alone; the calling test runs on. The first failure
        // reported is then the one to look at.
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
        frame();
    }
    // One queued input and one pass of the state machine. A change made by a test to net_players
    // or netgame shows on screen only after another frame().
    void frame(const Input &in = wait(10))
    {
        ui_.queue(in);
        gameseq_process_events();
    }
    void click(point p)
    {
        // Every input of the click gets a frame of its own, so the screen sees the button change
        // from one frame to the next and not all at once.
        for (const Input &in : click_frames(p.x, p.y)) {
            frame(in);
        }
    }
    // Whether running fn started interface sound n.
    bool sound_started(int n, const std::function<void()> &fn)
    {
        // A sound that starts leaves a new handle in its slot, so a changed handle means it was
        // started while fn ran. This does not tell how many times, and a start before the call
        // does not count.
        const int before = Snds_iface_handle[n];
        fn();
        return Snds_iface_handle[n] != before;
    }

    Bytes reliable_on(int socket)
    {
        // Packets wait in the send buffers until they are flushed; without this the transport
        // would not have them yet. The transport is not emptied here, so a test that wants only
        // the packets of its next step clears it first.
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
    // The same for what went unreliably to one address; the other receivers' datagrams and all
    // reliable messages are left out.
    Bytes datagrams_to(const net_addr &to)
    {
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (!s.reliable && tsnet_addr_equal(&s.to, &to)) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
    void receive(int from, const Bytes &bytes)
    {
        // Hands the bytes straight to the packet code as coming from that entry's address, without
        // the transport or a frame. The entry needs its address set beforehand.
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &net_players[from].addr, 1);
    }
    // The start went on to the mission sync screen (its event may still
    // wait, or the state machine took it already).
    bool sync_started() const
    {
        return posted(GS_EVENT_MULTI_MISSION_SYNC) || gameseq_get_state() == GS_STATE_MULTI_MISSION_SYNC;
    }
    bool posted(int event) const
    {
        const std::vector<int> events = testutil::pending_events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // The whole list in its stored order, whatever the filter shows, so it can be used to check
    // the sort.
    std::vector<std::string> mission_files() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < Multi_create_mission_count; i++) {
            out.push_back(Multi_create_mission_list[i].filename);
        }
        return out;
    }
    // A small set: a cooperative, a team and a dogfight mission, one that
    // is not multiplayer, and campaigns of each type.
    void write_small_set()
    {
        // The respawn counts lie on both sides of the limit of 3 that the selection test sets in
        // the options: 5 and 9 are cut down to it, 1 is kept. The player counts 4, 8 and 6 differ
        // so that a mixed-up entry is noticed.
        write_mission("coop.cv2", mission_file("Convoy", MULTI | COOP, 4, 5, "Guard the convoy."));
        write_mission("teams.cv2", mission_file("Border", MULTI | TEAMS, 8, 1, "Hold the border."));
        write_mission("melee.cv2", mission_file("Melee", MULTI | DOGFIGHT, 6, 9, "Everybody fights."));
        // The flags lack the MULTI bit, so this file must stay out of the list. The command line
        // test also uses it as the mission to refuse.
        write_mission("solo.cv2", mission_file("Solo", 0x01, 1, 0));
        testutil::write_file(missions() + "/coopc.cc2", campaign_file("Coop Run", "multi coop", 4, "Two missions."));
        testutil::write_file(missions() + "/teamc.cc2", campaign_file("Team Run", "multi teams", 6));
        testutil::write_file(missions() + "/single.cc2", campaign_file("Alone", "single", 1));
    }
    // The result points into the screen's own list, so a test can look at a field again later, but
    // the entry may be another one after the list is read again or sorted. It is nullptr when the
    // file is not listed.
    const multi_create_info *mission_entry(const std::string &file) const
    {
        for (int i = 0; i < Multi_create_mission_count; i++) {
            if (file == Multi_create_mission_list[i].filename) {
                return &Multi_create_mission_list[i];
            }
        }
        return nullptr;
    }
    // The callsign the player list draws in white, as selected, on the
    // next frame; empty when it draws none so.
    std::string selected_player()
    {
        // The recording is cleared and one frame drawn, so texts found afterwards with find_text()
        // belong to this frame. The text must equal the callsign: an observer, drawn as "Beta(O)",
        // is not recognised here.
        recording_renderer::clear();
        frame();
        for (const drawn_text &t : recording_renderer::texts()) {
            for (const net_player &np : net_players) {
                if ((np.flags & NPF_CONNECTED) && np.pilot && t.text == np.pilot->callsign && t.r == 255 &&
                    t.g == 255 && t.b == 255) {
                    return t.text;
                }
            }
        }
        return "";
    }
    // The texts the mission list (640x480) draws on the next frame.
    std::vector<drawn_text> list_texts()
    {
        recording_renderer::clear();
        frame();
        std::vector<drawn_text> out;
        for (const drawn_text &t : recording_renderer::texts()) {
            // The list's rectangle, x from 105 to 415 and y from 173 to 324. It keeps out the
            // player list, which starts at x 463, and the title above.
            if (t.x >= 105 && t.x < 105 + 311 && t.y >= 173 && t.y < 173 + 152) {
                out.push_back(t);
            }
        }
        return out;
    }
    // Compares whole texts and looks only at what is drawn, so an entry hidden by the filter is
    // not found even though it is in the list.
    bool list_shows(const std::string &text)
    {
        for (const drawn_text &t : list_texts()) {
            if (t.text == text) {
                return true;
            }
        }
        return false;
    }
    // The row (0 the top one) the list draws in bright blue, as the
    // selected entry; -1 when it draws none so.
    int selected_row()
    {
        // The selection is known by its colour alone. The row follows from the text's y: 173 gives
        // 0 and 193 gives (193 - 173) / 10 = 2.
        for (const drawn_text &t : list_texts()) {
            if (t.r == 185 && t.g == 185 && t.b == 255) {
                return (t.y - 173) / 10;
            }
        }
        return -1;
    }
    // The frame the Clanfight box is drawn in on the next frame: 0
    // unchecked, 2 checked; -1 when it is not drawn.
    int clanfight_frame()
    {
        recording_renderer::clear();
        frame();
        // The renderer records bitmap handles, not names, so each handle passed to set_bitmap is
        // turned back into its file name. MC_CF_000000.pcx gives 0 and MC_CF_000002.pcx gives 2.
        // Calls without arguments are skipped before args[0] is read.
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name.find("set_bitmap") == std::string::npos || c.args.empty()) {
                continue;
            }
            char name[64] = {};
            bm_get_filename((int)c.args[0], name);
            for (int f : {0, 2}) {
                if (std::string(name) == "MC_CF_00000" + std::to_string(f) + ".pcx") {
                    return f;
                }
            }
        }
        return -1;
    }
    // Selects the shown entry whose file is named so by clicking the row
    // the list draws that file name on.
    void click_entry(const std::string &file)
    {
        // Looking for the row draws a frame of its own, so the position is the current one even
        // after a sort or a filter. Tests use this in place of fixed rows because the first order
        // of the list comes from the file layer.
        for (const drawn_text &t : list_texts()) {
            if (t.text == file) {
                click({200, t.y + 5});
                return;
            }
        }
        // Not fatal: the test goes on with the old selection, and later checks may fail as a
        // result.
        ADD_FAILURE() << file << " is not shown";
    }

    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    // One record per net player entry, so the same index serves both arrays. The net players'
    // pilot pointers lead here and the callsigns are stored here.
    player pilots_[MAX_NET_PLAYERS] = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    int saved_tracker_ = 0;
    int saved_tables_ = 1;
    int saved_weapons_ = 1;
    int saved_ship_tables_ = 0;
};

// ---------------------------------------------------------------------------
// The lists.

TEST_F(MultiCreate, TheListsHoldTheMultiplayerMissionsAndCampaignsWithTheirHeaders)
{
    write_small_set();
    become_host();
    open();

    EXPECT_EQ(Multi_create_mission_count, 3) << "the single-player file is left out";
    EXPECT_EQ(mission_entry("solo.cv2"), nullptr);
    struct Expect {
        const char *file, *name;
        int flags, respawn, players;
    } missions[] = {
        {"coop.cv2", "Convoy", MULTI | COOP, 5, 4},
        {"teams.cv2", "Border", MULTI | TEAMS, 1, 8},
        {"melee.cv2", "Melee", MULTI | DOGFIGHT, 9, 6},
    };
    // Entries are looked up by file name, since the order of the list is not fixed at this point.
    // The campaign loop below branches on the file name for the same reason.
    for (const Expect &e : missions) {
        SCOPED_TRACE(e.file);
        const multi_create_info *entry = mission_entry(e.file);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, e.name);
        EXPECT_EQ(entry->flags, e.flags);
        EXPECT_EQ(entry->respawn, e.respawn);
        EXPECT_EQ(entry->max_players, e.players);
        EXPECT_EQ(entry->valid_status, 1) << "not confirmed without the tracker";
    }

    ASSERT_EQ(Multi_create_campaign_count, 2) << "only the multiplayer campaigns";
    std::vector<std::string> campaigns;
    for (int i = 0; i < Multi_create_campaign_count; i++) {
        const multi_create_info &c = Multi_create_campaign_list[i];
        campaigns.push_back(c.filename);
        // A campaign file has no respawn line, so its entry keeps 0, and selecting it publishes 0.
        EXPECT_EQ(c.respawn, 0);
        if (std::string(c.filename) == "coopc.cc2") {
            EXPECT_STREQ(c.name, "Coop Run");
            EXPECT_EQ(c.flags, 0x0A);
            EXPECT_EQ(c.max_players, 4);
        } else {
            EXPECT_STREQ(c.filename, "teamc.cc2");
            EXPECT_EQ(c.flags, 0x12);
            EXPECT_EQ(c.max_players, 6);
        }
    }

    // The rows drawn: display name, player count and file name.
    frame();
    // Of the texts looked for, "8" is the player count of teams.cv2, the only mission of the set
    // with that number.
    for (const char *text : {"Convoy", "Border", "Melee", "coop.cv2", "teams.cv2", "melee.cv2", "8"}) {
        EXPECT_NE(recording_renderer::find_text(text), nullptr) << text;
    }
    EXPECT_EQ(recording_renderer::find_text("Solo"), nullptr);
    EXPECT_NE(recording_renderer::find_text("Create Game"), nullptr);
    EXPECT_NE(recording_renderer::find_text("Host"), nullptr) << "the player list";
}

TEST_F(MultiCreate, BothResolutionsDrawTheScreenAtTheirOwnPlaces)
{
    struct Case {
        // The larger screen's places are not simply the smaller one's times 1.6. The title fits,
        // 13 * 1.6 = 20.8 against 21, but the first row does not: 173 * 1.6 = 276.8 against 275.
        // Each resolution therefore has its own numbers in the table.
        int res, w, h;
        int title_x, title_y;  // "Create Game"
        int row_x, row_y;      // the first row's display name
        int player_x, player_y;
        const char *background;
    } cases[] = {
        {GR_640, 640, 480, 13, 116, 105, 173, 463, 164, "MultiCreate.pcx"},
        {GR_1024, 1024, 768, 21, 186, 168, 275, 741, 262, "2_MultiCreate.pcx"},
    };
    write_mission("coop.cv2", mission_file("Convoy", MULTI | COOP));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.background);
        // The second pass must not keep anything loaded for the first resolution, or the
        // background would still be the small one.
        multi_create_reset();
        gr_init_screen(c.res, GR_STUB, c.w, c.h);
        recording_renderer::install();
        become_host();
        open();
        char name[64] = {};
        ASSERT_GE(multi_create_game_background(), 0);
        bm_get_filename(multi_create_game_background(), name);
        EXPECT_STREQ(name, c.background);
        recording_renderer::clear();
        frame();
        const drawn_text *title = recording_renderer::find_text("Create Game");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->x, c.title_x);
        EXPECT_EQ(title->y, c.title_y);
        const drawn_text *row = recording_renderer::find_text("Convoy");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->x, c.row_x);
        EXPECT_EQ(row->y, c.row_y);
        // The only mission there is gets selected when the list is read, so its row is drawn in
        // the selection's colour.
        EXPECT_EQ((std::vector<int>{row->r, row->g, row->b}), (std::vector<int>{185, 185, 255})) << "selected";
        const drawn_text *host = recording_renderer::find_text("Host");
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->x, c.player_x);
        EXPECT_EQ(host->y, c.player_y);
    }
    // The resolution is global. The points and rectangles of the other tests are those of 640x480,
    // so it is set back.
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    recording_renderer::install();
}

TEST_F(MultiCreate, ACampaignOfAnUnknownTypeIsFatal)
{
    write_small_set();
    testutil::write_file(missions() + "/odd.cc2", campaign_file("Odd Run", "multi solo", 2));
    become_host();
    // The error ends the process, so open() runs in a child and the parent checks its exit status
    // and error text.
    const testutil::ChildResult r = testutil::run_in_child([this] { open(); });
    EXPECT_NE(r.exit_status, 0);
    EXPECT_NE(r.err.find("Unknown campaign type multi solo"), std::string::npos) << r.err;
}

TEST_F(MultiCreate, AtMostTwoHundredMissionsAreListed)
{
    // Five files more than the limit of 200. All are of one type, so the count shown under the
    // first filter must stop at the same number as the list.
    for (int i = 0; i < 205; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "m%03d.cv2", i);
        write_mission(name, mission_file("Mission " + std::to_string(i), MULTI | COOP));
    }
    become_host();
    open();
    EXPECT_EQ(Multi_create_mission_count, MULTI_CREATE_MAX_LIST_ITEMS);
    EXPECT_EQ(multi_create_shown_count(), MULTI_CREATE_MAX_LIST_ITEMS);
}

TEST_F(MultiCreate, TheFiltersShowTheirTypesAndTheCurrentOneOnlyRefuses)
{
    write_small_set();
    write_mission("coop2.cv2", mission_file("Convoy Two", MULTI | COOP));
    become_host();
    open();
    struct Case {
        point button;
        int filter;
        int shown;
        const char *first;
    } cases[] = {
        {FILTER_COOP, MULTI_CREATE_FILTER_COOP, 2, nullptr},
        {FILTER_TEAMS, MULTI_CREATE_FILTER_TEAMS, 1, "teams.cv2"},
        {FILTER_DOGFIGHT, MULTI_CREATE_FILTER_DOGFIGHT, 1, "melee.cv2"},
        {FILTER_ALL, MULTI_CREATE_FILTER_ALL, 4, nullptr},
    };
    // "All" is tried last because it is the filter the screen starts with; pressed first it would
    // be refused as already chosen. The counts add up: 2 cooperative, 1 team and 1 dogfight
    // mission make the 4 of "all". Where two entries match, the first one depends on the file
    // order, so no name is given.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_TRUE(sound_started(18, [&]() { click(c.button); }));
        EXPECT_EQ(multi_create_filter(), c.filter);
        EXPECT_EQ(multi_create_shown_count(), c.shown);
        EXPECT_EQ(selected_row(), 0) << "the first shown entry";
        if (c.first) {
            EXPECT_STREQ(netgame.mission_name, c.first);
        }
        // The same filter again: the failure sound and nothing else.
        EXPECT_TRUE(sound_started(10, [&]() { click(c.button); }));
        EXPECT_EQ(multi_create_shown_count(), c.shown);
    }
}

TEST_F(MultiCreate, ADogfightFilterWithoutDogfightsShowsNothingAndCommitDoesNothing)
{
    write_mission("coop.cv2", mission_file("Convoy", MULTI | COOP));
    become_host();
    open();
    click(FILTER_DOGFIGHT);
    EXPECT_EQ(multi_create_shown_count(), 0);
    EXPECT_EQ(selected_row(), -1);
    // Without scripted keys this just counts, so the check below shows that commit stayed silent
    // instead of putting up a refusal.
    PopupAnswers answers;
    click(COMMIT);
    EXPECT_EQ(answers.count(), 0);
    EXPECT_FALSE(sync_started());
}

TEST_F(MultiCreate, TheListKeepsTheFileOrderUntilTheFirstModeSwitchThenSortsByName)
{
    // Titles in the opposite order of the file names.
    write_mission("a.cv2", mission_file("Zulu", MULTI | COOP));
    // By file name the order would be a, b, c and by title it is c, b, a, so the final check
    // cannot pass by sorting on the wrong field.
    write_mission("b.cv2", mission_file("Mike", MULTI | COOP));
    write_mission("c.cv2", mission_file("Alpha", MULTI | COOP));
    testutil::write_file(missions() + "/coopc.cc2", campaign_file("Coop Run", "multi coop", 4));
    become_host();
    rescan();
    char *names[8] = {};
    // The unsorted order depends on the file system, so the test asks the file layer for it and
    // does not assume one. The names come without their extension, which is added back below, and
    // each one is released by the caller.
    const int n = cf_get_filelist(8, names, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_NONE);
    std::vector<std::string> listed;
    for (int i = 0; i < n; i++) {
        listed.push_back(std::string(names[i]) + ".cv2");
        mem_free(names[i]);
    }
    open();
    EXPECT_EQ(mission_files(), listed) << "the file layer's order";

    click(CAMPAIGNS);
    EXPECT_TRUE(list_shows("coopc.cc2")) << "the campaigns";
    EXPECT_FALSE(list_shows("a.cv2"));
    click(MISSIONS);
    EXPECT_TRUE(list_shows("a.cv2")) << "the missions";
    EXPECT_FALSE(list_shows("coopc.cc2"));
    EXPECT_EQ(mission_files(), (std::vector<std::string>{"c.cv2", "b.cv2", "a.cv2"}));
    // Switching modes sorts the list and selects anew, so the choice ends on the title Alpha and
    // not on whatever was selected before.
    EXPECT_STREQ(netgame.mission_name, "c.cv2") << "the first entry is selected again";
    EXPECT_TRUE(sound_started(10, [&]() { click(MISSIONS); })) << "already missions";
}

TEST_F(MultiCreate, BundledMultiplayerMissionsAreListed)
{
    const std::string bundled = std::string(TEST_BINARY_DIR) + "/data/missions/mp-convoy.cv2";
    if (!std::filesystem::exists(bundled)) {
        GTEST_SKIP() << "the bundled set has no multiplayer missions yet";
    }
    // The bundled files are copied into the test's own tree, so nothing else in the real data
    // directory can get into the lists. The campaign file goes with them for the campaign check at
    // the end.
    for (const char *name : {"mp-convoy.cv2", "mp-convoy2.cv2", "mp-border.cv2", "mp-melee.cv2", "mp-convoy.cc2"}) {
        std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/missions/" + name, missions() + "/" + name);
    }
    become_host();
    open();
    const multi_create_info *convoy = mission_entry("mp-convoy.cv2");
    ASSERT_NE(convoy, nullptr);
    EXPECT_STREQ(convoy->name, "Convoy Watch");
    // The type is tested as a bit and not as the whole value, so other flags in the bundled file
    // do not matter.
    EXPECT_TRUE(convoy->flags & COOP);
    EXPECT_EQ(convoy->max_players, 4);
    ASSERT_NE(mission_entry("mp-border.cv2"), nullptr);
    EXPECT_TRUE(mission_entry("mp-border.cv2")->flags & TEAMS);
    ASSERT_NE(mission_entry("mp-melee.cv2"), nullptr);
    EXPECT_TRUE(mission_entry("mp-melee.cv2")->flags & DOGFIGHT);
    ASSERT_EQ(Multi_create_campaign_count, 1);
    EXPECT_STREQ(Multi_create_campaign_list[0].filename, "mp-convoy.cc2");
    EXPECT_EQ(Multi_create_campaign_list[0].flags, 0x0A);
}

TEST_F(MultiCreate, TheTrackersVerdictMarksTheValidMissions)
{
    write_small_set();
    // In valid_status 0 means confirmed and 1 means not. coop.cv2 gets 0, teams.cv2 is listed as
    // invalid and gets 1, and melee.cv2 is not listed at all and gets 1 too. The file has to exist
    // before open(), which reads the lists.
    testutil::write_file(game() + "/data/mvalid.cfg", "'coop.cv2' ... valid\n'teams.cv2' ... invalid\n");
    become_host();
    tracker_read_settings();
    // Set after tracker_read_settings(), so that it is 1 whatever that call leaves in it.
    tracker_enabled = 1;
    open();
    EXPECT_EQ(mission_entry("coop.cv2")->valid_status, 0);
    EXPECT_EQ(mission_entry("teams.cv2")->valid_status, 1);
    EXPECT_EQ(mission_entry("melee.cv2")->valid_status, 1);
    frame();
    EXPECT_NE(recording_renderer::find_text("Clanfight"), nullptr) << "shown with the tracker on";
}

// ---------------------------------------------------------------------------
// Selection.

TEST_F(MultiCreate, SelectingAMissionPublishesItInTheNetgame)
{
    write_small_set();
    become_host();
    add(1, "Alpha");
    // The published respawn count is the smaller of this limit and the mission's own: min(3, 5) =
    // 3 for coop.cv2, min(3, 9) = 3 for melee.cv2 and min(3, 1) = 1 for teams.cv2.
    netgame.options.respawn = 3;
    open();
    // The first list load selected the first entry.
    ASSERT_EQ(selected_row(), 0);
    // Another entry is chosen first, because coop.cv2 may already be the selected one and
    // selecting it again would publish nothing. The transport, the recorder and the heartbeat flag
    // are then cleared, so the checks see the next click alone.
    click_entry("melee.cv2");
    transport_->clear();
    recorder_->clear();
    tracker_heartbeat_requested = 0;

    click_entry("coop.cv2");
    EXPECT_STREQ(netgame.mission_name, "coop.cv2");
    EXPECT_STREQ(netgame.title, "Convoy");
    EXPECT_EQ(netgame.type_flags, 1u);
    EXPECT_EQ(netgame.max_players, 4);
    EXPECT_EQ(netgame.respawn, 3) << "the options' limit under the mission's 5";
    EXPECT_EQ(tracker_heartbeat_requested, 1);
    EXPECT_EQ(recorder_->count("game_update"), 1);
    EXPECT_TRUE(contains(reliable_on(11), {0x28, 0x00})) << "the options to the client";
    frame();
    EXPECT_NE(recording_renderer::find_text("Guard the convoy."), nullptr) << "the description in the text area";

    click_entry("melee.cv2");
    EXPECT_EQ(netgame.type_flags, 8u);
    EXPECT_EQ(netgame.respawn, 3);
    EXPECT_EQ(netgame.max_players, 6);
    click_entry("teams.cv2");
    EXPECT_EQ(netgame.respawn, 1) << "the mission's 1 under the options' limit";

    // The same row again changes nothing.
    recorder_->clear();
    // Only the recorder is checked: a repeated selection must not send the game's data out again.
    click_entry("teams.cv2");
    EXPECT_EQ(recorder_->count("game_update"), 0);

    // A row below the last entry changes nothing.
    click(list_row(8));
    EXPECT_STREQ(netgame.mission_name, "teams.cv2");
}

TEST_F(MultiCreate, ATeamMissionKeepsAClanfightType)
{
    write_small_set();
    become_host();
    add(1, "Alpha");
    open();
    struct Case {
        uint before;
        // A team mission turns cooperative (1) and dogfight (8) into teams (2) but leaves
        // Clanfight (4) alone, as that is played on team missions.
        uint after;
    } cases[] = {{1, 2}, {4, 4}, {8, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        // Going through the cooperative mission makes the later click on teams.cv2 a real change
        // of selection. The type is written by hand after it, because this click itself sets it to
        // 1.
        click_entry("coop.cv2");
        netgame.type_flags = c.before;
        click_entry("teams.cv2");
        EXPECT_EQ(netgame.type_flags, c.after);
    }
}

TEST_F(MultiCreate, SelectingACampaignPublishesItsNameAndPlayers)
{
    write_small_set();
    become_host();
    // Starts from a Clanfight game, to show that the switch to campaigns does not keep that type
    // as a team mission would.
    netgame.type_flags = 4;
    open();
    click(CAMPAIGNS);
    EXPECT_EQ(netgame.campaign_mode, 1);
    EXPECT_EQ(netgame.type_flags, 1u) << "cooperative";
    EXPECT_STREQ(netgame.campaign_name, "coopc.cc2") << "Coop Run sorts first";
    // The other campaign is chosen first, since coopc.cc2 is already selected and a click on it
    // would change nothing.
    click_entry("teamc.cc2");
    EXPECT_STREQ(netgame.campaign_name, "teamc.cc2");
    EXPECT_EQ(netgame.type_flags, 2u);
    EXPECT_EQ(netgame.max_players, 6);
    click_entry("coopc.cc2");
    EXPECT_STREQ(netgame.campaign_name, "coopc.cc2");
    EXPECT_STREQ(netgame.title, "Coop Run");
    EXPECT_EQ(netgame.max_players, 4);
    EXPECT_EQ(netgame.respawn, 0);
    EXPECT_EQ(netgame.type_flags, 1u);
    frame();
    EXPECT_NE(recording_renderer::find_text("Two missions."), nullptr);
}

// ---------------------------------------------------------------------------
// A standalone server's host.

TEST_F(MultiCreate, AStandaloneHostAsksForTheListsAndSendsItsChoice)
{
    become_host(true);
    open();
    EXPECT_EQ(Multi_create_mission_count, 0) << "nothing read locally";
    EXPECT_TRUE(contains(reliable_on(5), {0xB5})) << "GAME_LIST_REQUEST to the server";
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_HOST_SETUP);
    transport_->clear();

    // One entry of the reply: a 0 that says an entry follows, the file name, the title, the flags,
    // the player count in one byte, the respawns and a last byte. After the last entry a 1 stands
    // in place of the 0 and ends the list.
    auto mission = [](const std::string &file, const std::string &name, int flags, int players, int respawn) {
        return cat(cat(cat({0}, str(file)), str(name)), cat(cat(int32(flags), {(ubyte)players}), cat(int32(respawn), {1})));
    };
    Bytes reply = {0xB6, 1};
    // The first three entries must be dropped: a name with a directory in it, one too long for the
    // entry, and one with a campaign's extension in the mission list. The two good ones follow
    // them, which also shows that a dropped entry does not upset the reading of the next.
    reply = cat(reply, mission("../evil.cv2", "Evil", MULTI | COOP, 4, 1));
    reply = cat(reply, mission("name-that-is-far-too-long-to-fit.cv2", "Long", MULTI | COOP, 4, 1));
    reply = cat(reply, mission("wrong.cc2", "Wrong", MULTI | COOP, 4, 1));
    reply = cat(reply, mission("remote.cv2", "Remote", MULTI | COOP, 4, 7));
    reply = cat(reply, mission("duel.cv2", "Duel", MULTI | DOGFIGHT, 2, 0));
    reply.push_back(1);
    receive(1, reply);
    ASSERT_EQ(Multi_create_mission_count, 2) << "only bare names of missions that fit";
    EXPECT_STREQ(Multi_create_mission_list[0].filename, "remote.cv2");
    EXPECT_STREQ(Multi_create_mission_list[1].filename, "duel.cv2");
    EXPECT_EQ(selected_row(), 0);

    // The choice goes to the server; the netgame itself waits for its word.
    const Bytes choice = cat(cat({0x28, 3}, int32(1)), cat(int32(2), cat({0}, str("remote.cv2"))));
    EXPECT_TRUE(contains(reliable_on(5), choice));
    EXPECT_TRUE(contains(datagrams_to(test_address(1)), {0xE8, 0})) << "GAME_INFO asked for the description";
    EXPECT_STREQ(netgame.mission_name, "");

    transport_->clear();
    click_entry("duel.cv2");
    // For the dogfight mission the packet carries 8, the dogfight game type, where the cooperative
    // one carried 1, and the 0 respawns of its own entry.
    EXPECT_TRUE(contains(reliable_on(5), cat(cat({0x28, 3}, int32(8)), cat(int32(0), cat({0}, str("duel.cv2"))))));
}

// ---------------------------------------------------------------------------
// Clanfight.

TEST_F(MultiCreate, TheClanfightBoxNeedsATeamMission)
{
    write_small_set();
    become_host();
    tracker_read_settings();
    tracker_enabled = 1;
    open();

    click_entry("coop.cv2");
    // The box accepts the click and the screen clears it again, so both the drawn frame and the
    // game type are checked.
    click(CLANFIGHT_BOX);
    EXPECT_EQ(clanfight_frame(), 0) << "cleared again without a team mission";
    EXPECT_EQ(netgame.type_flags, 1u);

    click_entry("teams.cv2");
    recorder_->clear();
    click(CLANFIGHT_BOX);
    EXPECT_EQ(clanfight_frame(), 2);
    // The box switches the type between 2 and 4 while the team mission stays selected; the next
    // click brings it back to 2.
    EXPECT_EQ(netgame.type_flags, 4u);
    EXPECT_EQ(recorder_->count("game_update"), 1);
    recording_renderer::clear();
    frame();
    const drawn_text *label = recording_renderer::find_text("Clanfight");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->b, 255) << "bright blue for a Clanfight game";

    click(CLANFIGHT_BOX);
    EXPECT_EQ(clanfight_frame(), 0);
    EXPECT_EQ(netgame.type_flags, 2u);

    // Campaigns clear the box and make the game cooperative.
    click(CLANFIGHT_BOX);
    // The box is checked once more so that the switch to campaigns has something to clear. It is
    // an ASSERT because the checks after it would mean nothing otherwise.
    ASSERT_EQ(netgame.type_flags, 4u);
    click(CAMPAIGNS);
    EXPECT_EQ(clanfight_frame(), 0);
    EXPECT_EQ(netgame.type_flags, 1u);
}

TEST_F(MultiCreate, WithoutTheTrackerTheClanfightBoxDoesNothing)
{
    write_small_set();
    become_host();
    open();
    click_entry("teams.cv2");
    click(CLANFIGHT_BOX);
    // No frame of the box is drawn at all, which is different from the 0 of an unchecked box. The
    // team type 2 below shows that the click had no effect either.
    EXPECT_EQ(clanfight_frame(), -1) << "not shown";
    EXPECT_EQ(netgame.type_flags, 2u);
    frame();
    EXPECT_EQ(recording_renderer::find_text("Clanfight"), nullptr);
}

// ---------------------------------------------------------------------------
// Players.

TEST_F(MultiCreate, ThePlayerListSelectsKicksAndTheGameCloses)
{
    write_small_set();
    become_host();
    add(1, "Alpha");
    add(2, "Beta", NPF_OBSERVER);
    open();
    EXPECT_EQ(selected_player(), "Host") << "the host itself at first";
    const drawn_text *host = recording_renderer::find_text("Host");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->b, 255) << "white for the selected host";
    EXPECT_NE(recording_renderer::find_text("Beta(O)"), nullptr);

    click(player_row(1));
    EXPECT_EQ(selected_player(), "Alpha");
    click(player_row(5));
    EXPECT_EQ(selected_player(), "Alpha") << "a row without a player";

    click(KICK);
    // The recorder holds the kick, made for entry 1, Alpha.
    EXPECT_EQ(recorder_->texts("kick"), (std::vector<std::string>{"1 0 0"}));

    // A selected player who left gives way to the local player.
    net_players[1].flags = 0;
    // The kick did not take Alpha out of the table, so the test clears the entry by hand. The
    // frame drawn inside selected_player() is the one in which the screen notices it.
    EXPECT_EQ(selected_player(), "Host");

    EXPECT_TRUE(sound_started(18, [&]() { click(CLOSE); }));
    EXPECT_TRUE(netgame.flags & NETGAME_FLAG_TEMP_CLOSED);
    click(CLOSE);
    EXPECT_FALSE(netgame.flags & NETGAME_FLAG_TEMP_CLOSED);
}

TEST_F(MultiCreate, AStandaloneHostAsksTheServerToClose)
{
    become_host(true);
    open();
    transport_->clear();
    click(CLOSE);
    // On a server the same button flips the flag at once; here the local netgame stays as it is
    // and the wish goes out with the options packet.
    EXPECT_FALSE(netgame.flags & NETGAME_FLAG_TEMP_CLOSED) << "the server decides";
    EXPECT_TRUE(contains(reliable_on(5), {0x28, 0x00})) << "the options with the close request";
}

TEST_F(MultiCreate, TeamGamesListThePlayersByTeamWithTheirIcons)
{
    write_small_set();
    become_host();
    add(1, "Alpha");
    add(2, "Beta");
    open();
    click_entry("teams.cv2");
    ASSERT_EQ(netgame.type_flags, 2u);
    // Choosing the team mission dealt the teams: one to team 0, two to team
    // 1, the first of each its captain.
    const int dealt[][2] = {{0, 1}, {1, 1}, {1, 0}};
    // Each row of the table is a player's team and whether it is a captain. The captain flags are
    // taken away again, so that the arrangement below has exactly the one captain it sets.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(net_players[i].team, dealt[i][0]) << i;
        EXPECT_EQ((net_players[i].flags & NPF_TEAM_CAPTAIN) != 0, dealt[i][1] != 0) << i;
        net_players[i].flags &= ~NPF_TEAM_CAPTAIN;
    }
    // The icon table is global and is filled with the test's own bitmaps, so its contents are kept
    // and copied back at the end.
    int saved_icons[MULTI_NUM_COMMON_ICONS];
    std::copy(std::begin(Multi_common_icons), std::end(Multi_common_icons), saved_icons);
    // Frames of buttons that the screen never draws itself.
    Multi_common_icons[MICON_TEAM0] = bm_load("MC_090001");
    // Each icon needs a handle that nothing else on the screen uses; otherwise a button drawn with
    // the same bitmap would be counted as an icon below.
    Multi_common_icons[MICON_TEAM0_SELECT] = bm_load("MC_090002");
    Multi_common_icons[MICON_TEAM1] = bm_load("MC_100001");
    Multi_common_icons[MICON_TEAM1_SELECT] = bm_load("MC_100002");
    net_players[0].team = 1;
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    net_players[1].team = 0;
    net_players[2].team = 1;
    recording_renderer::clear();
    frame();
    // Team 0 first: Alpha on the first row, then the host and Beta.
    const drawn_text *alpha = recording_renderer::find_text("Alpha");
    const drawn_text *host = recording_renderer::find_text("Host");
    const drawn_text *beta = recording_renderer::find_text("Beta");
    ASSERT_TRUE(alpha && host && beta);
    EXPECT_LT(alpha->y, host->y);
    EXPECT_LT(host->y, beta->y);
    int icon_w = 0;
    bm_get_info(Multi_common_icons[MICON_TEAM1_SELECT], &icon_w);
    // The name is moved right by the icon's width and one pixel from the list's left edge at 463.
    EXPECT_EQ(host->x, 463 + icon_w + 1) << "the text right of the icon";
    std::vector<int> icons;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name.find("set_bitmap") != std::string::npos && !c.args.empty()) {
            const int h = (int)c.args[0];
            for (int i : {MICON_TEAM0, MICON_TEAM0_SELECT, MICON_TEAM1, MICON_TEAM1_SELECT}) {
                if (h == Multi_common_icons[i]) {
                    icons.push_back(i);
                }
            }
        }
    }
    // The icons come in row order: Alpha with team 0's plain icon, the host with team 1's captain
    // icon, which is the SELECT one, and Beta with team 1's plain icon.
    EXPECT_EQ(icons, (std::vector<int>{MICON_TEAM0, MICON_TEAM1_SELECT, MICON_TEAM1})) << "the host is team 1's captain";

    // The team buttons move the selected player.
    click(player_row(2));
    EXPECT_EQ(selected_player(), "Beta");
    recorder_->clear();
    // The buttons count from 1 and the teams from 0, so TEAM_1 puts Beta into team 0 and TEAM_2
    // back into team 1. The player moved is the one selected in the list, not the local one.
    click(TEAM_1);
    EXPECT_EQ(net_players[2].team, 0);
    EXPECT_EQ(recorder_->count("team_update"), 1);
    click(TEAM_2);
    EXPECT_EQ(net_players[2].team, 1);
    for (int i : {MICON_TEAM0, MICON_TEAM0_SELECT, MICON_TEAM1, MICON_TEAM1_SELECT}) {
        // The bitmaps are released before the old table is copied back, while their handles are
        // still in it.
        bm_release(Multi_common_icons[i]);
    }
    std::copy(std::begin(saved_icons), std::end(saved_icons), Multi_common_icons);
}

TEST_F(MultiCreate, APlayerJoiningIsAnnouncedWithTheJoinSound)
{
    write_small_set();
    become_host();
    open();
    testutil::ScopedShipClasses classes;
    // Adding a player can write to the global Players table, so it is copied first and put back
    // after the check.
    std::vector<player> saved_players(Players, Players + MAX_PLAYERS);
    join_request jr;
    std::strcpy(jr.callsign, "Gamma");
    const net_addr addr = test_address(20);
    EXPECT_TRUE(sound_started(2, [&]() { multi_add_joining_player(&jr, &addr, 0); }));
    std::copy(saved_players.begin(), saved_players.end(), Players);
}

// ---------------------------------------------------------------------------
// Commit.

TEST_F(MultiCreate, EachCommitCheckRefusesWithItsPopup)
{
    // Each case starts from a game that could be started and spoils one thing. arrange runs after
    // open() and just before the click, so that neither the selection nor the reading of the lists
    // undoes it. The text is searched for as a part of the popup's, while the choices must match
    // in full.
    struct Case {
        const char *what;
        std::function<void(MultiCreate &)> arrange;
        const char *text;           // the start of the popup's text
        std::vector<std::string> choices;
    } cases[] = {
        {"ships table", [](MultiCreate &) { tracker_enabled = 1; tables_checked = 0; },
         "You or the server you are playing on has a hacked ships.tbl", {"Back", "Continue"}},
        {"weapons table", [](MultiCreate &) { tracker_enabled = 1; weapons_tbl_checksummed = 0; },
         "You or the server you are playing on has a hacked weapons.tbl", {"Back", "Continue"}},
        {"hacked player", [](MultiCreate &) { net_players[1].flags |= NPF_TABLES_INVALID; },
         "One or more players has hacked data files", {"Back", "Continue"}},
        {"hacked player on the tracker", [](MultiCreate &) { tracker_enabled = 1; net_players[1].flags |= NPF_TABLES_INVALID; },
         "One or more players has hacked data files. If you continue", {"Back", "Continue"}},
        {"hacked player in a Clanfight", [](MultiCreate &) {
             // In a Clanfight there is no way to continue, so the popup has "Ok" alone. The type
             // is written directly, without a team mission being selected.
             tracker_enabled = 1; netgame.type_flags = 4; net_players[1].flags |= NPF_TABLES_INVALID; },
         "One or more players has hacked data files. You cannot play a Clanfight match", {"Ok"}},
        {"observers", [](MultiCreate &t) {
             // Two observers against a limit of one; both numbers appear in the expected text.
             netgame.options.max_observers = 1;
             t.add(2, "Obs1", NPF_OBSERVER);
             t.add(3, "Obs2", NPF_OBSERVER); },
         "There are too many observers in the game\n\nMax : 1\nCurrently 2", {"Ok"}},
        {"players", [](MultiCreate &) { netgame.max_players = 1; },
         "There are too many players in the game\n\nMax : 1\nCurrently 2", {"Ok"}},
        {"teams", [](MultiCreate &) { netgame.type_flags = 2; },
         "Teams and/or team captains are not assigned properly", {"Ok"}},
        {"mission unknown to the tracker", [](MultiCreate &) { tracker_enabled = 1; },
         "You have selected a mission which is either invalid or unknown to TQO", {"Back", "Continue"}},
        {"alone on the tracker", [](MultiCreate &) {
             // Clears Alpha's entry, so that the host is the only player left.
             tracker_enabled = 1; net_players[1] = net_player(); },
         "Warning\n\nIf you start a TQO mission by yourself", {"Back", "Continue"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh screen, player table and netgame. This has to come before
        // become_host(), which writes into both and sets the netgame's host and server pointers.
        multi_create_reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        tracker_enabled = 0;
        tables_checked = 1;
        weapons_tbl_checksummed = 1;
        write_mission("coop.cv2", mission_file("Convoy", MULTI | COOP));
        become_host();
        add(1, "Alpha");
        open();
        ASSERT_STREQ(netgame.mission_name, "coop.cv2");
        // With the tracker on, an unconfirmed mission would be refused before the check for a lone
        // player could speak. The list was read with the tracker off, so the loaded entry has to
        // be marked as valid too, not just the file.
        if (std::string(c.what) == "alone on the tracker") {
            testutil::write_file(game() + "/data/mvalid.cfg", "'coop.cv2' ... valid\n");
            Multi_create_mission_list[0].valid_status = 0;
        }
        c.arrange(*this);
        recorder_->clear();
        // Escape turns each popup down, including those that offer "Continue", so no case may go
        // on to the start.
        PopupAnswers answers({SDLK_ESCAPE});
        click(COMMIT);
        ASSERT_GE(answers.count(), 1);
        // The last popup is the one compared, as a case may bring up more than one. For the hacked
        // player without the tracker the count is checked below to be exactly one.
        const testutil::popup_seen &seen = answers.seen().back();
        EXPECT_NE(seen.text.find(c.text), std::string::npos) << seen.text;
        EXPECT_EQ(seen.choices, c.choices);
        EXPECT_FALSE(sync_started()) << "refused";
        if (std::string(c.what) == "hacked player") {
            EXPECT_EQ(answers.count(), 1);
        }
    }
}

TEST_F(MultiCreate, AHackedPlayerIsNamedToAllAndContinueStarts)
{
    write_mission("coop.cv2", mission_file("Convoy", MULTI | COOP));
    become_host();
    add(1, "Alpha", NPF_TABLES_INVALID);
    open();
    transport_->clear();
    // The C key picks "Continue", so the same popup that stopped the start in the test above now
    // lets it through.
    PopupAnswers answers({SDLK_c});
    click(COMMIT);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "One or more players has hacked data files");
    // The chat text is still in the send buffers after the click; it is flushed before the
    // transport is searched.
    multi_flush_send_buffers();
    bool named = false;
    for (const RecordingTransport::Sent &s : transport_->sent()) {
        const std::string bytes(s.bytes.begin(), s.bytes.end());
        named |= bytes.find("Alpha has hacked tables/data") != std::string::npos;
    }
    EXPECT_TRUE(named) << "the chat text to everybody";
    EXPECT_TRUE(sync_started());
}

TEST_F(MultiCreate, CommitStartsTheSelectedMission)
{
    write_small_set();
    become_host();
    add(1, "Alpha");
    open();
    click_entry("melee.cv2");
    // Emptied, like the sync mode below, so that the values checked at the end can come from the
    // commit alone.
    Current_mission_filename[0] = '\0';
    multi_sync_mode = MULTI_SYNC_NONE;
    PopupAnswers answers;
    EXPECT_TRUE(sound_started(7, [&]() { click(COMMIT); }));
    EXPECT_EQ(answers.count(), 0);
    EXPECT_TRUE(sync_started());
    EXPECT_EQ(multi_sync_mode, MULTI_SYNC_PRE_BRIEFING);
    EXPECT_STREQ(Current_mission_filename, "melee.cv2");
    EXPECT_STREQ(netgame.mission_name, "melee.cv2");
    EXPECT_EQ(netgame.campaign_mode, 0);
}

TEST_F(MultiCreate, ATeamGameLocksTheTeamsBeforeItStarts)
{
    write_small_set();
    become_host();
    add(1, "Alpha");
    open();
    click_entry("teams.cv2");
    // Two teams with one captain each pass the team check. They are set by hand, so the test does
    // not depend on how the selection dealt them.
    net_players[0].team = 0;
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    net_players[1].team = 1;
    net_players[1].flags |= NPF_TEAM_CAPTAIN;
    // Cleared after the mission was chosen, so the one team update counted below is the one sent
    // with the locks.
    recorder_->clear();
    PopupAnswers answers;
    click(COMMIT);
    EXPECT_EQ(answers.count(), 0);
    EXPECT_TRUE(net_players[0].flags & NPF_TEAM_LOCKED);
    EXPECT_TRUE(net_players[1].flags & NPF_TEAM_LOCKED);
    EXPECT_EQ(recorder_->count("team_update"), 1);
    EXPECT_TRUE(sync_started());
}

TEST_F(MultiCreate, CommitStartsTheSelectedCampaign)
{
    write_small_set();
    become_host();
    add(1, "Alpha");
    open();
    click(CAMPAIGNS);
    click_entry("coopc.cc2");
    PopupAnswers answers;
    // Emptied after the selection, so that the mission list found below was sent by the commit.
    transport_->clear();
    click(COMMIT);
    EXPECT_EQ(netgame.campaign_mode, 1);
    EXPECT_STREQ(netgame.campaign_name, "coopc.cc2");
    EXPECT_TRUE(game_mode & GM_CAMPAIGN_MODE);
    EXPECT_TRUE(sync_started());
    // The server plays the campaign from its first mission and tells the
    // client its missions.
    EXPECT_EQ(Campaign.current_mission, 0);
    EXPECT_STREQ(Current_mission_filename, "one.cv2");
    EXPECT_STREQ(netgame.mission_name, "one.cv2");
    // The packet ends with the name written as str() does it: the length 7 in four bytes and then
    // the seven letters of one.cv2.
    const Bytes list = {0xA7, 3, 1, 0, 0, 0, 0, 1, 7, 0, 0, 0, 'o', 'n', 'e', '.', 'c', 'v', '2'};
    EXPECT_TRUE(contains(reliable_on(11), list)) << "the mission list to the client";
    // The start loaded the global campaign, which is emptied and set up anew for the tests that
    // follow.
    mission_campaign_clear();
    mission_campaign_init();
}

TEST_F(MultiCreate, TheStartWaitsForEveryClientToFinishJoining)
{
    write_small_set();
    become_host();
    add(1, "Alpha", 0, NETPLAYER_STATE_JOINING);
    open();
    PopupAnswers answers({SDLK_RETURN});
    // The refusal is the failure sound together with a popup, which the scripted Return closes.
    EXPECT_TRUE(sound_started(10, [&]() { click(COMMIT); }));
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "Please wait until all clients have finished joining");
    EXPECT_FALSE(sync_started());

    // The refused commit left the screen usable: once the client has joined, a second press starts
    // the game without anything being chosen again.
    net_players[1].state = NETPLAYER_STATE_JOINED;
    click(COMMIT);
    EXPECT_TRUE(sync_started());
}

TEST_F(MultiCreate, AStandaloneHostSendsTheStartToTheServer)
{
    become_host(true);
    open();
    // A reply with a single entry, laid out as in AStandaloneHostAsksForTheListsAndSendsItsChoice.
    // Of the two closing 1s the first belongs to the entry and the second ends the list.
    Bytes reply = cat(cat({0xB6, 1, 0}, str("remote.cv2")), str("Remote"));
    reply = cat(reply, cat(int32(MULTI | COOP), {4}));
    reply = cat(reply, cat(int32(1), {1, 1}));
    receive(1, reply);
    ASSERT_EQ(Multi_create_mission_count, 1);
    // Selecting does not fill in a standalone host's netgame, which waits for the server, and
    // commit compares the number of players with this limit. The test supplies it in the server's
    // place.
    netgame.max_players = 4;
    PopupAnswers answers;
    click(COMMIT);
    EXPECT_EQ(answers.count(), 0);
    // The selection alone left this name empty on a standalone host; it is the commit that fills
    // it in, even though the sync screen is not entered here.
    EXPECT_STREQ(netgame.mission_name, "remote.cv2");
    EXPECT_FALSE(sync_started()) << "the server starts it";
}

// ---------------------------------------------------------------------------
// "-almission".

TEST_F(MultiCreate, AMissionFromTheCommandLineStartsAtOnce)
{
    write_small_set();
    become_host();
    // Given without an extension; the checks below expect the screen to add it.
    std::strcpy(Cmdline_almission, "coop");
    multi_sync_mode = MULTI_SYNC_NONE;
    rescan();
    // The steps of open() are written out because open() insists on still being in the host setup
    // state, which a start at once may already have left.
    gameseq_post_event(GS_EVENT_MULTI_HOST_SETUP);
    frame();
    frame();
    EXPECT_TRUE(sync_started());
    // The number comes from the command line start and not from the file, whose header allows 5.
    EXPECT_EQ(netgame.respawn, 99);
    EXPECT_EQ(netgame.options.respawn, 99u);
    EXPECT_EQ(netgame.campaign_mode, 0);
    // With the extension the clients' mission file names need.
    EXPECT_STREQ(netgame.mission_name, "coop.cv2");
    EXPECT_STREQ(Current_mission_filename, "coop.cv2");
    EXPECT_EQ(multi_sync_mode, MULTI_SYNC_PRE_BRIEFING);
    EXPECT_EQ(Cmdline_almission[0], '\0') << "forgotten";
    EXPECT_EQ(Multi_create_mission_count, 0) << "the frame ended before the lists";
}

TEST_F(MultiCreate, ACommandLineMissionThatIsNotMultiplayerIsRefused)
{
    write_small_set();
    become_host();
    std::strcpy(Cmdline_almission, "solo");
    rescan();
    PopupAnswers answers({SDLK_RETURN});
    gameseq_post_event(GS_EVENT_MULTI_HOST_SETUP);
    // Both frames lie inside the call, so it does not matter in which of them the mission is
    // refused.
    EXPECT_TRUE(sound_started(10, [&]() {
        frame();
        frame();
    }));
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, " Not a multi player-mission");
    // The name is dropped on a refusal too, so the next frame does not try the same mission again.
    EXPECT_EQ(Cmdline_almission[0], '\0');
    EXPECT_FALSE(sync_started());
    EXPECT_EQ(Multi_create_mission_count, 3) << "the screen goes on";
}

// ---------------------------------------------------------------------------
// Leaving.

TEST_F(MultiCreate, HostOptionsAndBackKeepTheScreen)
{
    write_small_set();
    become_host();
    open();
    click_entry("teams.cv2");
    const int background = multi_create_game_background();
    EXPECT_GE(background, 0);
    // The state is set directly and not through an event, so the change is made before the next
    // line. The same background handle, selection and list afterwards show that the screen was
    // kept and not built again.
    gameseq_set_state(GS_STATE_MULTI_HOST_OPTIONS, 1);
    gameseq_set_state(GS_STATE_MULTI_HOST_SETUP, 1);
    EXPECT_EQ(multi_create_game_background(), background);
    EXPECT_STREQ(netgame.mission_name, "teams.cv2");
    EXPECT_EQ(Multi_create_mission_count, 3);

    gameseq_set_state(GS_STATE_MAIN_MENU, 1);
    // Any other way out frees the screen, and -1 says that there is no background any more.
    EXPECT_EQ(multi_create_game_background(), -1);
}

TEST_F(MultiCreate, EscapeAsksToQuit)
{
    write_small_set();
    become_host();
    open();
    recorder_->clear();
    // The host is warned first; Escape there keeps the game.
    PopupAnswers answers({SDLK_ESCAPE});
    // Two Escapes are at work: this one is typed on the screen and asks to quit, the scripted one
    // answers the warning. The state checked at the end shows that turning the warning down keeps
    // the host on the screen.
    EXPECT_TRUE(sound_started(18, [&]() { frame(key_in(SDLK_ESCAPE)); }));
    EXPECT_EQ(recorder_->texts("request_quit"), (std::vector<std::string>{"3 -1 -1 -1"}));
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
}

}  // namespace
