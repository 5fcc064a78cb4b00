// Dogfight scoring in the test world (kills credited by the game's own
// scoring, the traitor team) and the dogfight debriefing headless, entered
// and run through the game's state machine with the built screen art: the
// kill matrix as the recording renderer saw it, the departed players' rows,
// the host's statistics decision through the screen's Accept and its
// popups, the leave prompts, the statistics backed out at close, the
// server's steps on a clock the test moves, and the statistics store
// against the tracker test server.

#include "network/multi_dogfight.h"
#include "network/multi_dogfight_internal.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "network/chatbox.h"
#include "network/chatbox_internal.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/scoring.h"
#include "support/chatbox_art.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/one_state.h"
#include "support/popup_answers.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"
#include "support/screen_art.h"
#include "support/test_world.h"
#include "support/tracker_server.h"
#include "tracker/tracker.h"
#include "tracker/tracker_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace uitest;
using testutil::NetworkRecorder;
using testutil::PopupAnswers;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// ---------------------------------------------------------------------------
// Kills in the world

// Three players' fighters (net players 0, the server, 1 and 2) and an AI
// fighter, in a dogfight on the server.
class DogfightKills : public ::testing::Test {
protected:
    // The tables must be in place before world_.start(), and the level before a ship is made.
    // saved_ is created before the net globals are overwritten, and TearDown resets it last.
    // transport_ exists already, since it is built with the fixture itself, so nothing sent during
    // the setup goes anywhere but to the recording.
    void SetUp() override
    {
        testworld::write_fixture_tables(world_);
        ASSERT_TRUE(world_.start());
        world_.level_start();
        saved_.reset(new testutil::SavedNetState());
        game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
        netgame.type_flags = NG_TYPE_DOGFIGHT;
        for (int i = 0; i < 3; i++) {
            net_player &np = net_players[i];
            // Each identity follows from the index: player 2 gets id 102, reliable socket 12 and
            // address number 3. Only entry 0 carries the server and host flags, to match
            // local_net_player below.
            np.flags = NPF_CONNECTED | (i == 0 ? NPF_SERVER | NPF_HOST : 0);
            np.player_id = (short)(100 + i);
            np.reliable_socket = 10 + i;
            np.addr = test_address(1 + i);
            np.pilot = &pilots_[i];
            scoring_clear(&pilots_[i].stats);
            snprintf(pilots_[i].callsign, sizeof(pilots_[i].callsign), "Pilot %d", i);
            fly(i);
        }
        local_net_player = &net_players[0];
        netgame.server = netgame.host = &net_players[0];
        Player = &pilots_[0];
        // The last argument is the ship's team. The AI fighter is on team 1 and the players fly on
        // team 0, which lets the traitor team test tell a changed ship from one left alone.
        ai_ship_ = world_.create_ship("Test Fighter", {0.0f, 0.0f, 3000.0f}, nullptr, 1);
        ASSERT_GE(ai_ship_, 0);
    }
    void TearDown() override
    {
        transport_.reset();
        saved_.reset();
    }
    // A new fighter for net player i (a kill leaves its damage record
    // behind, and a respawn gives a new ship).
    void fly(int i)
    {
        // The ships stand 200 apart along x. The new object number goes into both the net player
        // and the pilot, and it has to be current in the net player because kill() finds killer
        // and victim through net_players[].objnum. The previous ship's object is not removed here.
        const int objnum = world_.create_ship("Test Fighter", {(float)i * 200.0f, 0.0f, 0.0f}, nullptr, 0);
        ASSERT_GE(objnum, 0);
        net_players[i].objnum = objnum;
        pilots_[i].objnum = objnum;
        obj_array[objnum].flags |= OBJ_FLAG_PLAYER_SHIP;
    }
    // The killer's fighter destroys the victim (a player's index, or -1 for
    // the AI fighter) through the game's scoring.
    void kill(int killer, int victim)
    {
        // The damage has to be recorded before the kill is evaluated, since the credit comes from
        // the victim's damage record. A player victim then gets a new ship and with it an empty
        // record. The AI fighter is not replaced and stays the same object through all the kills
        // made of it.
        object *dead = &obj_array[victim < 0 ? ai_ship_ : net_players[victim].objnum];
        scoring_add_damage(dead, &obj_array[net_players[killer].objnum], 500.0f);
        scoring_eval_kill(dead);
        if (victim >= 0) {
            fly(victim);
        }
    }
    std::vector<int> row(int i) const
    {
        // The whole array is copied, unused slots included, so a comparison with a full-length
        // vector also catches a kill counted in a slot that belongs to nobody.
        return std::vector<int>(pilots_[i].stats.mission_player_kills,
                                pilots_[i].stats.mission_player_kills + SCORING_MAX_PLAYERS);
    }

    testworld::TestWorld world_;
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<RecordingTransport> transport_{new RecordingTransport()};
    player pilots_[3];
    int ai_ship_ = -1;
};

TEST_F(DogfightKills, EachPlayerCountsHisKillsOfEveryOtherPlayer)
{
    struct Kill {
        int killer, victim;
    };
    // Worked through: player 0 kills 1 twice and 2 once, so his row starts 0, 2, 1. Player 1 gets
    // one kill of 0. Player 2 gets one kill of 1 and two of the AI fighter, which gives him one
    // counted player kill but three kills in all.
    const Kill kills[] = {{0, 1}, {0, 1}, {0, 2}, {1, 0}, {2, 1}, {1, -1}, {2, -1}, {2, -1}};
    for (const Kill &k : kills) {
        kill(k.killer, k.victim);
    }
    // The copies are taken while want0 is still all zeros, so the entries set afterwards stay
    // separate for each player.
    std::vector<int> want0(SCORING_MAX_PLAYERS, 0), want1 = want0, want2 = want0;
    want0[1] = 2;
    want0[2] = 1;
    want1[0] = 1;
    want2[1] = 1;
    EXPECT_EQ(row(0), want0);
    EXPECT_EQ(row(1), want1) << "the AI fighter is no player's ship";
    EXPECT_EQ(row(2), want2);
    EXPECT_EQ(pilots_[2].stats.mission_kill_count, 3) << "the other kills count as kills";

    // Each kill sent the killer's dogfight block to the others.
    multi_flush_send_buffers();
    // Several messages can share one send, so every offset is searched for 0x23 with a 3 three
    // bytes further on. Other data could match by chance, which is why the test asks for at least
    // eight, one for each kill above, and not for an exact count. Writing the bound as i + 3 <
    // size keeps sends shorter than four bytes from wrapping the unsigned size.
    int blocks = 0;
    for (const RecordingTransport::Sent &s : transport_->sent()) {
        for (size_t i = 0; i + 3 < s.bytes.size(); i++) {
            blocks += s.bytes[i] == 0x23 && s.bytes[i + 3] == 3;
        }
    }
    EXPECT_GE(blocks, 8);
}

TEST_F(DogfightKills, ASelfKillAndKillsOutsideADogfightCountNothing)
{
    // These calls go to the recorder directly, past the scoring: his own ship, a ship no player
    // flies, no victim at all and no killer at all. Each must return without touching a row.
    dogfight_record_kill(&net_players[1], &obj_array[net_players[1].objnum]);
    dogfight_record_kill(&net_players[1], &obj_array[ai_ship_]);
    dogfight_record_kill(&net_players[1], nullptr);
    dogfight_record_kill(nullptr, &obj_array[net_players[0].objnum]);
    EXPECT_EQ(row(1), std::vector<int>(SCORING_MAX_PLAYERS, 0));
    // A disconnected player's ship is no player's any more.
    net_players[2].flags = 0;
    // net_players[2].objnum still names an existing ship, so it is the cleared flags alone that
    // keep this kill out of the row.
    dogfight_record_kill(&net_players[1], &obj_array[net_players[2].objnum]);
    EXPECT_EQ(row(1), std::vector<int>(SCORING_MAX_PLAYERS, 0));

    // This kill takes the full scoring path in another game type. It raises the ordinary kill
    // count to 1 while the row stays zero. The direct calls above left that ordinary count alone,
    // otherwise it would be more than 1 here.
    netgame.type_flags = NG_TYPE_COOP;
    kill(1, 0);
    EXPECT_EQ(row(1), std::vector<int>(SCORING_MAX_PLAYERS, 0));
    EXPECT_EQ(pilots_[1].stats.mission_kill_count, 1);
}

TEST_F(DogfightKills, EveryFlyingPlayersShipJoinsTheTraitorTeam)
{
    // The observer keeps an object number that names a real ship, so the test shows that the flag
    // is what excludes him and not a missing ship.
    net_players[2].flags |= NPF_OBSERVER;
    const int observer_ship = net_players[2].objnum;
    dogfight_set_player_iffs();
    EXPECT_EQ(world_.ship_of(net_players[0].objnum)->team, Iff_traitor);
    EXPECT_EQ(world_.ship_of(net_players[1].objnum)->team, Iff_traitor);
    EXPECT_EQ(world_.ship_of(observer_ship)->team, 0);
    EXPECT_EQ(world_.ship_of(ai_ship_)->team, 1);

    // Outside a dogfight nobody changes sides.
    fly(1);
    // Player 1 has just been given a new ship on team 0. His former one joined the traitor team
    // above, so checking that one again would prove nothing about this game type.
    netgame.type_flags = NG_TYPE_COOP;
    dogfight_set_player_iffs();
    EXPECT_EQ(world_.ship_of(net_players[1].objnum)->team, 0);
}

// ---------------------------------------------------------------------------
// The screen

const int AREA_X = 43, AREA_Y = 133, AREA_W = 569;
const int ICON_X = 28;
// The centre of Accept.
const int ACCEPT_X = 600, ACCEPT_Y = 445;

// Indexed by net player number. The twelve names set the upper limit for the player count given to
// become(), and the last is long enough to need cutting in a twelve-player matrix.
const char *const CALLSIGNS[12] = {"Host",  "Alpha",  "Bravo",   "Charlie", "Delta",  "Echo",
                                   "Foxtrot", "Golf", "Hotel", "Indigo", "Juliet", "Kilo Longname"};

// A test first calls become() to set up the players, fills in their mission statistics, and then
// calls enter(), which brings the screen up and lets it take in those figures. Each frame() after
// that runs the state machine once, with one input, and leaves only that frame's drawing in the
// recording renderer. What was sent is read from transport_, and chat lines and quit requests from
// recorder_. forget_sent() separates what the entry caused from what the test does next.
class DogfightDebrief : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        // The art has to be in the test's game directory before rescan() and bm_init(), so that
        // the files are there to be found when the icons and the screen are loaded.
        testutil::copy_screen_art(game(), {"KillMatrix", "2_KillMatrix", "CB_05a", "2_CB_05a"});
        testutil::copy_chatbox_art(game());
        testutil::copy_popup_art(game());
        ASSERT_TRUE(make_flat_pcx(game() + "/data/interface/icon-valid.pcx", 9, 9, "#30c030"));
        rescan();
        bm_init();
        // The whole Players array is kept because become() wipes statistics and callsigns in it,
        // and some tests rewrite a record while the screen is up.
        saved_players_.assign(Players, Players + MAX_PLAYERS);
        saved_.reset(new testutil::SavedNetState());
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        multi_common_load_icons();
        multi_debrief_level_reset();
        dogfight_level_reset();
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_DOGFIGHT_DEBRIEF));
        std::strcpy(Mission_info.name, "Open Melee");
        std::strcpy(Current_mission_filename, "mp-melee");
        // The tracker is off unless a test turns it on. Entering the debriefing runs the
        // statistics store, which would otherwise try to reach a tracker in every test.
        saved_tracker_ = tracker_enabled;
        tracker_enabled = 0;
        saved_tables_ = {weapons_tbl_checksummed, tables_checked, Modular_tables_loaded};
        // Valid tables: the store asks the tracker nothing about them.
        weapons_tbl_checksummed = 1;
        tables_checked = 1;
        Modular_tables_loaded = 0;
        saved_frametime_ = flFrametime;
    }
    void TearDown() override
    {
        // Only a test that ends with the screen still up needs closing here. One that moved to
        // another state has had its close run by that change, and the loops that close by hand
        // call gameseq_init() straight after, so the screen is not closed twice.
        if (gameseq_get_state() == GS_STATE_MULTI_DOGFIGHT_DEBRIEF) {
            dogfight_debrief_close();
        }
        chatbox_destroy();
        multi_common_unload_icons();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        multi_debrief_level_reset();
        dogfight_level_reset();
        tracker_enabled = saved_tracker_;
        weapons_tbl_checksummed = saved_tables_[0];
        tables_checked = saved_tables_[1];
        Modular_tables_loaded = saved_tables_[2];
        tracker_socket.Close();
        tracker_session_id = -1;
        tracker_timeout_override_s = 0;
        flFrametime = saved_frametime_;
        // The recorder, the transport, the clock, the net state and then the players are undone in
        // the reverse of the order in which SetUp put them in place.
        recorder_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        saved_.reset();
        std::copy(saved_players_.begin(), saved_players_.end(), Players);
        UiSoundTest::TearDown();
    }

    // This machine as the server and host ("Host", entry 0) of n - 1
    // clients (entries 1 on), or as the client "Alpha" (entry 1) of that
    // host; every player flew the dogfight.
    void become(bool server, int n = 2)
    {
        // Entries from n on are left as they were, so a smaller game after a larger one in the
        // same test would still see the old players. A client needs n to be at least 2, because
        // the local player is then entry 1.
        game_mode = GM_MULTIPLAYER;
        netgame = netgame_info();
        netgame.type_flags = NG_TYPE_DOGFIGHT;
        netgame.state = NETGAME_STATE_IN_MISSION;
        for (int i = 0; i < n; i++) {
            net_player &np = net_players[i];
            np = net_player();
            np.flags = NPF_CONNECTED | (i == 0 ? NPF_SERVER | NPF_HOST : 0);
            np.player_id = (short)(100 + i);
            np.reliable_socket = 10 + i;
            np.addr = test_address(1 + i);
            np.state = NETPLAYER_STATE_IN_MISSION;
            np.pilot = &Players[i];
            // The all-time figures start at zero too. A kill_count read later is therefore exactly
            // what the debriefing folded in from this mission, with no earlier total to subtract.
            std::memset(&Players[i].stats, 0, sizeof(Players[i].stats));
            std::strcpy(Players[i].callsign, CALLSIGNS[i]);
        }
        local_net_player = &net_players[server ? 0 : 1];
        netgame.server = netgame.host = &net_players[0];
        Player = local_net_player->pilot;
        recorder_->reset();
        // Set after the reset, and separate from net_players: the tracker test overrides this
        // number to get the single player case while two entries remain connected.
        recorder_->players = n;
    }
    void enter()
    {
        // The debriefing is entered from flight. The event is only queued here, and the frame that
        // follows takes it and makes the change of state. Tests that look at the matrix run one
        // more frame, so that they read a plain frame of the screen and not the one that opened
        // it.
        gameseq_set_state(GS_STATE_GAME_PLAY, 1);
        gameseq_post_event(GS_EVENT_MULTI_DOGFIGHT_DEBRIEF);
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_DOGFIGHT_DEBRIEF);
    }
    void frame(const Input &in = wait(100))
    {
        // The recording is emptied first, so whatever a test reads afterwards was drawn by this
        // frame. Any drawn_text pointer from an earlier frame must no longer be used.
        recording_renderer::clear();
        ui_.queue(in);
        // Pictures are drawn only by a renderer that is no stub.
        const int saved_mode = gr_screen.mode;
        gr_screen.mode = GR_OPENGL;
        gameseq_process_events();
        gr_screen.mode = saved_mode;
    }
    void click_accept()
    {
        // A click is a series of inputs, and each needs its own frame for the button to see the
        // press and the release one after the other.
        for (const Input &in : click_frames(ACCEPT_X, ACCEPT_Y)) {
            frame(in);
        }
    }
    std::vector<int> types_on(int socket)
    {
        // Messages wait in send buffers, so they are flushed before the transport is read. Only
        // the first byte of each reliable send is taken, which is the type of the first message in
        // it. Nothing is cleared: calling this twice returns the same sends again unless the
        // caller clears the transport in between.
        multi_flush_send_buffers();
        std::vector<int> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket && !s.bytes.empty()) {
                out.push_back(s.bytes[0]);
            }
        }
        return out;
    }
    void forget_sent()
    {
        // Without the flush, messages still in the buffers would survive the clear and be counted
        // with whatever the test does next.
        multi_flush_send_buffers();
        transport_->clear();
        recorder_->reset();
    }
    void receive(int from_index, const Bytes &bytes)
    {
        // The bytes are handed in under the address that become() gave the sending player, so the
        // message is taken as coming from him.
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &net_players[from_index].addr, 1);
    }
    static int width(const std::string &text)
    {
        int w = 0;
        gr_get_string_size(&w, nullptr, text.c_str());
        return w;
    }
    static const drawn_text *drawn(const std::string &text, int y)
    {
        // The row is part of the search because a callsign appears both in the header and at the
        // start of its own row. The first match is returned, or null, and it points into the
        // recording, so it has to be used before the next frame().
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.text == text && t.y == y) {
                return &t;
            }
        }
        return nullptr;
    }
    // The texts of the matrix row at y (the header at the area's top), left
    // to right as drawn.
    static std::vector<std::string> row_at(int y)
    {
        std::vector<std::string> out;
        for (const drawn_text &t : recording_renderer::texts()) {
            // Texts starting outside the matrix area are skipped, so other parts of the screen
            // that happen to draw on the same y do not end up in the row.
            if (t.y == y && t.x >= AREA_X && t.x < AREA_X + AREA_W) {
                out.push_back(t.text);
            }
        }
        return out;
    }
    static void expect_colour_of(const drawn_text *t, int net_player_index)
    {
        ASSERT_NE(t, nullptr);
        int r = 0, g = 0, b = 0;
        // The expected colour is asked of the chat box and not written down here, so the matrix is
        // held to the same colour for a player as his chat lines.
        chatbox_player_colour(net_player_index, &r, &g, &b);
        EXPECT_EQ(t->r, r) << t->text;
        EXPECT_EQ(t->g, g) << t->text;
        EXPECT_EQ(t->b, b) << t->text;
    }
    // Whether the "icon-valid" mark was drawn at the icon column on y.
    static bool marked(int y)
    {
        // A polygon call does not say which picture it draws, so the last bitmap set is followed
        // through the calls. The mark counts only if that bitmap is the valid icon and the
        // polygon's first corner, rounded to whole pixels, is at the icon column on the wanted
        // row.
        int current = -1;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap" && !c.args.empty()) {
                current = (int)c.args[0];
            } else if (current == Multi_common_icons[MICON_VALID] && c.name == "gf_textured_polygon" &&
                       !c.verts.empty() && lroundf(c.verts[0].sx) == ICON_X && lroundf(c.verts[0].sy) == y) {
                return true;
            }
        }
        return false;
    }

    testutil::FakeNetClock clock_;
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::vector<player> saved_players_;
    int saved_tracker_ = 0;
    // Holds weapons_tbl_checksummed, tables_checked and Modular_tables_loaded in that order.
    // TearDown puts them back by index, so both places must change together.
    std::vector<int> saved_tables_;
    float saved_frametime_ = 0.0f;
};

TEST_F(DogfightDebrief, TheMatrixShowsWhoKilledWhomWithTheDiagonalDashedAndTheRowTotals)
{
    become(true, 2);
    Players[0].stats.mission_player_kills[1] = 3;
    Players[1].stats.mission_player_kills[0] = 1;
    enter();
    frame();
    ASSERT_EQ(Dogfight_debrief_count, 2);

    // One column for the row names and one for each player share the width left after 40 pixels
    // for the totals: (569 - 40) / 3 = 176. Column 1 therefore starts at 43 + 176 = 219 and column
    // 2 at 395. Rows are 10 apart, which puts the header at 133 and the two players at 143 and
    // 153.
    const int cw = (AREA_W - 40) / 3;
    const int header = AREA_Y, row0 = AREA_Y + 10, row1 = AREA_Y + 20;
    EXPECT_EQ(row_at(header), (std::vector<std::string>{"Host", "Alpha"}));
    EXPECT_EQ(row_at(row0), (std::vector<std::string>{"Host", "-", "3", "(3)"}));
    EXPECT_EQ(row_at(row1), (std::vector<std::string>{"Alpha", "1", "-", "(1)"}));

    // Header names centred in columns 1 and 2, row names in column 0.
    const drawn_text *alpha = nullptr;
    for (const drawn_text &t : recording_renderer::texts()) {
        if (t.y == header && t.text == "Alpha") {
            alpha = &t;
        }
    }
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->x, AREA_X + 2 * cw + (cw - width("Alpha")) / 2);
    expect_colour_of(alpha, 1);
    const drawn_text *dash = drawn("-", row0);
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->x, AREA_X + cw + (cw - width("-")) / 2);
    EXPECT_EQ(dash->r, 50);
    EXPECT_EQ(dash->g, 50);
    EXPECT_EQ(dash->b, 50);
    const drawn_text *three = drawn("3", row0);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->x, AREA_X + 2 * cw + (cw - width("3")) / 2);
    // The cell stands in Alpha's column but takes the colour of the row's player, Host, who made
    // the kills. Header names take the colour of their own column's player.
    expect_colour_of(three, 0);
    const drawn_text *total = drawn("(1)", row1);
    ASSERT_NE(total, nullptr);
    // Totals are aligned to the right: each ends 5 pixels before the area's right edge, at 43 +
    // 569 - 5 = 607, whatever its width.
    EXPECT_EQ(total->x, AREA_X + AREA_W - width("(1)") - 5);
    expect_colour_of(total, 1);

    // The mission's name in white above the matrix.
    const drawn_text *name = drawn("Open Melee", 118);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, 19);
    EXPECT_EQ(name->r, 255);
    EXPECT_EQ(name->g, 255);
    EXPECT_EQ(name->b, 255);
    EXPECT_FALSE(marked(row0));
    EXPECT_FALSE(marked(row1));
}

TEST_F(DogfightDebrief, TwelvePlayersShareTheWidthAndLongNamesAreCutToTheirColumn)
{
    become(true, 12);
    for (int i = 0; i < 12; i++) {
        // Player i has i kills of the next player, wrapping round, so player 11 has 11 kills of
        // player 0. Every row then has a different total, and a swap of rows and columns would
        // show.
        Players[i].stats.mission_player_kills[(i + 1) % 12] = i;
        // A kill of one's own slot is not shown: the diagonal is a dash.
        Players[i].stats.mission_player_kills[i] = 7;
    }
    enter();
    frame();
    ASSERT_EQ(Dogfight_debrief_count, 12);
    // 529 / 13 gives columns 40 pixels wide, and a header name may fill four fifths of that, 32
    // pixels. The last name is longer, so it must come out changed.
    const int cw = (AREA_W - 40) / 13;
    const std::vector<std::string> header = row_at(AREA_Y);
    ASSERT_EQ(header.size(), 12u);
    for (const std::string &name : header) {
        EXPECT_LE(width(name), (int)(0.8f * (float)cw)) << name;
    }
    EXPECT_NE(header[11], "Kilo Longname");
    for (int r = 0; r < 12; r++) {
        SCOPED_TRACE(r);
        const std::vector<std::string> row = row_at(AREA_Y + 10 * (r + 1));
        // Fourteen texts: the name, twelve cells and the total. The total is r alone, so the 7 in
        // the player's own slot is left out of the sum as well as hidden by the dash.
        ASSERT_EQ(row.size(), 14u);
        for (int c = 0; c < 12; c++) {
            const std::string want = c == r ? "-" : c == (r + 1) % 12 ? std::to_string(r) : "0";
            EXPECT_EQ(row[c + 1], want) << "column " << c;
        }
        EXPECT_EQ(row[13], "(" + std::to_string(r) + ")");
    }
}

TEST_F(DogfightDebrief, APlayerWhoLeftKeepsHisRowAndAChoiceOrADepartureIsMarked)
{
    become(true, 3);
    Players[2].stats.mission_player_kills[0] = 4;
    enter();
    // Bravo leaves; his record is taken for somebody else's use.
    net_players[2].flags = 0;
    // The row must still read Bravo with 4 kills after this, which holds only because the screen
    // keeps its own copy of names and figures from the moment it was entered. Reading Players
    // while drawing would show Someone with none.
    std::memset(&Players[2].stats, 0, sizeof(Players[2].stats));
    std::strcpy(Players[2].callsign, "Someone");
    net_players[1].state = NETPLAYER_STATE_DEBRIEF_ACCEPT;
    frame();
    EXPECT_EQ(row_at(AREA_Y + 30), (std::vector<std::string>{"Bravo", "4", "0", "-", "(4)"}));
    EXPECT_FALSE(marked(AREA_Y + 10));
    EXPECT_TRUE(marked(AREA_Y + 20)) << "Alpha has accepted";
    EXPECT_TRUE(marked(AREA_Y + 30)) << "Bravo left";
}

TEST_F(DogfightDebrief, WithOneListedPlayerTheOnlyCellIsADash)
{
    become(true, 1);
    enter();
    frame();
    EXPECT_EQ(row_at(AREA_Y), (std::vector<std::string>{"Host"}));
    EXPECT_EQ(row_at(AREA_Y + 10), (std::vector<std::string>{"Host", "-", "(0)"}));
    const drawn_text *header = drawn("Host", AREA_Y);
    ASSERT_NE(header, nullptr);
    // With two columns the width is 529 / 2 = 264, so the single header name is centred in the
    // column that starts at 43 + 264 = 307.
    const int cw = (AREA_W - 40) / 2;
    EXPECT_EQ(header->x, AREA_X + cw + (cw - width("Host")) / 2);
}

// The host's Accept asks about the statistics: Cancel leaves him free to
// press again, Accept decides for everybody and keeps the statistics at
// close, Toss decides and takes them back out.
TEST_F(DogfightDebrief, TheHostsAcceptDecidesForEverybodyAndTheCloseKeepsOnlyAcceptedStatistics)
{
    struct Case {
        const char *name;
        SDLKey second_answer;  // after a Cancel
        // 1 is accept and 0 is toss; -1, checked after the Cancel, means that nothing has been
        // decided.
        int decision;
        int all_time_kills;
    };
    const Case cases[] = {{"accept", SDLK_a, 1, 3}, {"toss", SDLK_t, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        become(true, 2);
        Players[0].stats.mission_kill_count = 3;
        enter();
        EXPECT_EQ(Players[0].stats.kill_count, 3) << "folded in provisionally";
        forget_sent();
        {
            // The answers are used up in order, one for each popup: Cancel for the first click,
            // then the case's own answer for the second. The block ends before the third click, so
            // that the answers object there counts only its own popups.
            PopupAnswers answers({SDLK_c, c.second_answer});
            click_accept();
            EXPECT_EQ(multi_stats_debrief_choice(), -1) << "cancelled";
            // Entering the debriefing has not changed the host's own state, which is still the one
            // become() gave him, and a cancelled popup must not change it either.
            EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_IN_MISSION);
            click_accept();
            ASSERT_EQ(answers.count(), 2);
            EXPECT_EQ(answers.seen()[0].text, "(Continue Netgame)\nDo you wish to accept these stats?");
            EXPECT_EQ(answers.seen()[0].choices, (std::vector<std::string>{"Cancel", "Accept", "Toss"}));
        }
        EXPECT_EQ(multi_stats_debrief_choice(), c.decision);
        EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_DEBRIEF_ACCEPT);
        multi_flush_send_buffers();
        // The decision is 0x12 followed directly by its value. All offsets are searched because it
        // may share a send with other messages.
        bool decision_sent = false;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            for (size_t i = 0; i + 1 < s.bytes.size(); i++) {
                decision_sent = decision_sent || (s.bytes[i] == 0x12 && s.bytes[i + 1] == c.decision);
            }
        }
        EXPECT_TRUE(decision_sent);
        const std::vector<std::string> chat = recorder_->chat_lines();
        EXPECT_EQ(std::count(chat.begin(), chat.end(), "<stats have been accepted>"), c.decision == 1 ? 1 : 0);
        // A second press changes nothing.
        PopupAnswers none;
        click_accept();
        EXPECT_EQ(none.count(), 0);

        // Leaving the state runs the screen's close. The 3 kills folded in on entry stay after an
        // accept and are taken out again after a toss, which leaves 0.
        gameseq_set_state(GS_STATE_MULTI_HOST_SETUP);
        EXPECT_EQ(Players[0].stats.kill_count, c.all_time_kills);
        gameseq_init();
    }
}

TEST_F(DogfightDebrief, AClientsAcceptAsksNothingAndATossByTheHostReachesItAsAToss)
{
    become(false, 2);
    Players[1].stats.mission_kill_count = 2;
    enter();
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_DEBRIEF);
    forget_sent();
    PopupAnswers none;
    click_accept();
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_DEBRIEF_ACCEPT);
    // Sends go out on the socket in the client's own entry, 10 + 1. The list must hold this one
    // update and nothing else, since forget_sent() dropped what the entry sent.
    EXPECT_EQ(types_on(11), std::vector<int>{0xE4}) << "its state went to the server";

    receive(0, {0x12, 0});
    EXPECT_EQ(multi_stats_debrief_choice(), 0);
    receive(0, {0x12, 1});
    EXPECT_EQ(multi_stats_debrief_choice(), 0) << "the first decision holds";
    gameseq_set_state(GS_STATE_MULTI_HOST_SETUP);
    EXPECT_EQ(Players[1].stats.kill_count, 0) << "tossed: backed out";
}

// Escape asks to leave: the host is asked about the statistics first, a
// client whether to leave before they are stored; once decided, or with the
// tracker on, only the leave's own prompt remains.
TEST_F(DogfightDebrief, EscapeAsksTheLeaveQuestionsOfEachKindOfPlayer)
{
    struct Case {
        const char *name;
        bool server;
        bool tracker;
        bool decided;
        SDLKey answer;
        std::string question;
        std::vector<std::string> requests;
        int decision;
    };
    const std::string host_q = "(Exit Netgame)\nDo you wish to accept these stats?";
    const std::string client_q = "Are you sure you want to leave the netgame before stats are stored?";
    // The first number after request_quit tells the paths apart: 0 where the statistics question
    // was asked and answered, 1 for a host and 3 for a client who were not asked. A cancelled
    // question must give no request at all and leave the decision open.
    const Case cases[] = {
        {"host accepts and leaves", true, false, false, SDLK_a, host_q, {"request_quit 0 -1 -1 -1"}, 1},
        {"host tosses and leaves", true, false, false, SDLK_t, host_q, {"request_quit 0 -1 -1 -1"}, 0},
        {"host cancels", true, false, false, SDLK_c, host_q, {}, -1},
        {"host with the tracker on", true, true, false, SDLK_ESCAPE, "", {"request_quit 1 -1 -1 -1"}, -1},
        {"host after deciding", true, false, true, SDLK_ESCAPE, "", {"request_quit 1 -1 -1 -1"}, 1},
        {"client leaves", false, false, false, SDLK_l, client_q, {"request_quit 0 -1 -1 -1"}, -1},
        {"client cancels", false, false, false, SDLK_c, client_q, {}, -1},
        {"client after the decision", false, false, true, SDLK_ESCAPE, "", {"request_quit 3 -1 -1 -1"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        become(c.server, 2);
        enter();
        // Set only after enter(), because the statistics store runs on entry and would turn to a
        // tracker that this test does not provide. From here on the switch only affects which
        // questions Escape asks.
        tracker_enabled = c.tracker ? 1 : 0;
        if (c.decided) {
            multi_debrief_stats_accept();
        }
        forget_sent();
        std::vector<std::string> asked;
        {
            PopupAnswers answers({c.answer});
            frame(key_in(SDLK_ESCAPE));
            for (const testutil::popup_seen &p : answers.seen()) {
                asked.push_back(p.text);
            }
        }
        // The leave's own prompt may follow (and is escaped): only the
        // statistics questions are counted here.
        const int host_asked = (int)std::count(asked.begin(), asked.end(), host_q);
        const int client_asked = (int)std::count(asked.begin(), asked.end(), client_q);
        EXPECT_EQ(host_asked, c.question == host_q ? 1 : 0);
        EXPECT_EQ(client_asked, c.question == client_q ? 1 : 0);
        std::vector<std::string> requests;
        for (const std::string &call : recorder_->calls()) {
            // Other recorded calls are passed over: rfind with position 0 matches only at the
            // start of the string.
            if (call.rfind("request_quit", 0) == 0) {
                requests.push_back(call);
            }
        }
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(multi_stats_debrief_choice(), c.decision);
        tracker_enabled = 0;
        // A cancelled leave keeps the screen up, so every round closes it by hand. The level reset
        // then clears the decision, without which the next row would start as already decided.
        dogfight_debrief_close();
        gameseq_init();
        multi_debrief_level_reset();
    }
}

// On the game's clock: END_GAME again to a client still in the mission
// at 10 s and every 7 s after, the netgame in the debriefing once everybody
// is, and the host's continue taking everybody to the host setup once the
// client accepted.
TEST_F(DogfightDebrief, TheServerResendsTheEndToStragglersAndFollowsTheHostOnceEveryClientAccepted)
{
    become(true, 2);
    enter();
    forget_sent();
    // The sends are cleared after each step because types_on() returns everything still recorded,
    // and one resend would otherwise be counted again in each later frame. The calls below add up
    // to 9, 11, 16 and 18 seconds, so the resend at 10 falls in the second and the one at 17 in
    // the fourth.
    auto end_games_over = [&](int ms) {
        int n = 0;
        for (int t = 0; t < ms; t += 250) {
            frame(wait(250));
            for (int type : types_on(11)) {
                n += type == 0xC8;
            }
            transport_->clear();
        }
        return n;
    };
    // Frames of a quarter second, the longest the game's clock gives.
    EXPECT_EQ(end_games_over(9000), 0);
    EXPECT_EQ(end_games_over(2000), 1);  // at 10 s
    EXPECT_EQ(end_games_over(5000), 0);  // to 16 s
    EXPECT_EQ(end_games_over(2000), 1);  // at 17 s
    EXPECT_NE(netgame.state, NETGAME_STATE_DEBRIEF);

    // The client arrives, then accepts; the host accepts.
    receive(1, {0xE4});  // too short: nothing changes
    net_players[1].state = NETPLAYER_STATE_DEBRIEF;
    // Eight seconds is longer than the seven between resends, so one still running for a client
    // who has arrived would show up here.
    EXPECT_EQ(end_games_over(8000), 0);
    EXPECT_EQ(netgame.state, NETGAME_STATE_DEBRIEF);
    {
        PopupAnswers answers({SDLK_a});
        click_accept();
    }
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_DOGFIGHT_DEBRIEF) << "the client has not accepted";
    net_players[1].state = NETPLAYER_STATE_DEBRIEF_ACCEPT;
    // One frame lets the server see that the last player has accepted, and the next takes up the
    // change of state that follows from it.
    frame();
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    EXPECT_EQ(Players[0].stats.kill_count, 0);
}

// ---------------------------------------------------------------------------
// The statistics store with the tracker

std::vector<int> tracker_ids(const trackertest::Server &tracker)
{
    // Keeps the order in which the tracker received the messages, since the test checks their
    // sequence and not just which were sent.
    std::vector<int> out;
    for (const trackertest::Event &e : tracker.events()) {
        // 7, the table list, is the tables' validation's: asked once.
        if (e.kind == "recv" && e.id != 7) {
            out.push_back(e.id);
        }
    }
    return out;
}

TEST_F(DogfightDebrief, TheTrackerStoreTellsThePlayerWhatBecameOfTheStatistics)
{
    const std::string accepted = "<stats have been accepted>";
    const std::string tossed = "<stats have been tossed>";
    // Tracker messages: 15 mission check, 20 pilot update, 4 login, 21 pilot
    // data.
    struct Case {
        const char *name;
        std::string script;
        int players;
        std::vector<int> asked;
        std::vector<std::string> chat;
        int session_after;
    };
    // The script fixes the tracker's answers. An update answered with 2 leads to a new login; if
    // that is accepted, the update is sent again and the session becomes 9, which gives 15, 20, 4,
    // 20, 21. If it is refused, the update is not repeated and session 7 stays, but the pilot data
    // is still asked for. With one player the store stops after the mission check and the
    // statistics are tossed.
    const std::vector<Case> cases = {
        {"accepted", "check 1\nupdate 0\npilot 1\n", 2, {15, 20, 21}, {accepted}, 7},
        {"invalid pilot", "check 1\nupdate 1\npilot 1\n", 2, {15, 20, 21},
         {tossed, "WARNING: Your pilot was invalid, this is a serious error, possible data corruption"}, 7},
        {"logged in again and accepted", "check 1\nupdate 2\nupdate 0\nlogin accept 9\npilot 1\n", 2,
         {15, 20, 4, 20, 21}, {accepted}, 9},
        {"the new login fails", "check 1\nupdate 2\nlogin refuse\npilot 1\n", 2, {15, 20, 4, 21}, {tossed}, 7},
        {"a single player", "check 1\nupdate 0\n", 1, {15}, {tossed}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trackertest::Server tracker(c.script);
        ASSERT_NE(tracker.port(), 0);
        // Each case has its own server with its own script, so the socket is opened anew here and
        // closed at the end of the round.
        ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)tracker.port()));
        become(true, 2);
        recorder_->players = c.players;
        tracker_enabled = 1;
        tracker_session_id = 7;
        tracker_timeout_override_s = 1;
        // The whole exchange with the tracker takes place during the entry, which is why the
        // results are checked straight away with no further frame.
        enter();
        EXPECT_EQ(tracker_ids(tracker), c.asked) << tracker.record_text();
        EXPECT_EQ(recorder_->chat_lines(), c.chat);
        EXPECT_EQ(tracker_session_id, c.session_after);
        dogfight_debrief_close();
        gameseq_init();
        tracker_socket.Close();
        tracker_enabled = 0;
        multi_debrief_level_reset();
    }
}

TEST_F(DogfightDebrief, WithTheTrackerOffNothingIsAskedAndTheStatisticsAreTossed)
{
    // The server is running and the socket connected, so the empty list of messages shows that the
    // switch alone held the store back, not a connection that was missing.
    trackertest::Server tracker("check 1\nupdate 0\n");
    ASSERT_NE(tracker.port(), 0);
    ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)tracker.port()));
    become(true, 2);
    enter();
    EXPECT_EQ(tracker_ids(tracker), std::vector<int>{});
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<stats have been tossed>"});
}

}  // namespace
