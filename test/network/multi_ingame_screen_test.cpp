// The ship selection of a player joining our cooperative mission in
// progress, headless: the mission loaded as the joiner's load leaves it,
// the screen entered and stepped through the game's state machine with the
// bundled art, the recording renderer and the bundled sounds, the keys and
// the mouse scripted: the rows of free ships, Up and Down, the request, a
// denial, the deadline, and a list with nothing to take.

#include "network/multi_ingame.h"
#include "network/multi_ingame_internal.h"

#include "../ui/ui_fixture.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd_internal.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/one_state.h"
#include "support/packet_builder.h"
#include "support/played_sounds.h"
#include "support/popup_answers.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"
#include "teamselect_players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using testutil::NetRole;
using testutil::RecordingTransport;
using uitest::Input;
using uitest::click_frames;
using uitest::key_in;
using uitest::wait;
using Bytes = std::vector<ubyte>;
using Packet = testutil::PacketBuilder;

// Both numbers index Snds_iface_handle, the array in which sound_started() watches for a change.
const int SOUND_SELECT = 18;
const int SOUND_REFUSED = 10;
// The middles of the 640x480 screen's accept button and first row.
const int ACCEPT[2] = {590, 450};
const int FIRST_ROW[2] = {300, 77};
// Rows are 30 apart and FIRST_ROW is a middle, so row i has its middle at y 77 + 30 * i and its
// top 15 higher.
const int ROW_HEIGHT = 30;

// A test calls start(), then enter(), then steps the screen with frame() or click(). start() comes
// first because the screen builds its rows from the loaded ships. A test that wants the ships'
// names as they stood before the screen ran reads them between the two.
class IngameScreen : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The deadline tests end with a quit pending, which would otherwise reach the next test.
        multi_quit_state_reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        multi_ingame_level_init();
        // The sounds go before the harness, the reverse of the order in which enter() made them.
        sounds_.reset();
        ui_.reset();
    }

    // This machine (entry 0) joins the mission of the server in entry 1;
    // the mission loaded as the load order leaves it, with free slot ships
    // or none.
    void start(bool free_ships = true)
    {
        netgame.type_flags = NG_TYPE_COOP;
        netgame.state = NETGAME_STATE_IN_MISSION;
        role_.reset(new NetRole(NetRole::CLIENT));
        tstest::set_up_self(pilots_[0], 2);
        net_players[0].flags |= NPF_CONNECTED | NPF_INGAME_JOIN;
        net_players[0].state = NETPLAYER_STATE_INGAME_SHIP_SELECT;
        tstest::add_player(pilots_[1], 1, "Server", 0, NPF_SERVER);
        netgame.server = &net_players[1];
        netgame.server_addr = net_players[1].addr;
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
        multi_release_player_ships();
        // Clearing the flag on every ship object leaves free_ship_names() nothing to find, and the
        // screen then has no rows and a choice of -1.
        if (!free_ships) {
            for (ship_obj *so : ship_objs()) {
                object *obj = &obj_array[ship_obj_ship(so)->objnum];
                obj_set_flags(obj, obj->flags & ~OBJ_FLAG_COULD_BE_PLAYER);
            }
        }
    }
    void enter()
    {
        ui_.reset(new uitest::UiHarness(false));
        // No frame before: an earlier test's clock ran further.
        missionrunner::reset_frame_time();
        alpha_colors_init();
        sounds_.reset(new testutil::PlayedSounds());
        ASSERT_TRUE(sounds_->ok());
        gameseq_init();
        // The event posted next is handled in the first frame, which must leave the machine in
        // this state. The second frame runs the state once more, so a test begins with the list
        // filled and about 20 ms of the deadline spent.
        gameseq_set_dispatch(testutil::only_state(GS_STATE_INGAME_PRE_JOIN));
        gameseq_post_event(GS_EVENT_INGAME_PRE_JOIN);
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_INGAME_PRE_JOIN);
        frame();
    }
    // One input and one pass of the state machine make a frame. The clock moves by the wait in the
    // input, so wait(1000) passes a second of the deadline in a single step.
    void frame(const Input &in = wait(10))
    {
        ui_->queue(in);
        gameseq_process_events();
    }
    void frames(const std::vector<Input> &ins)
    {
        for (const Input &in : ins) {
            frame(in);
        }
    }
    void click(const int *p) { frames(click_frames(p[0], p[1])); }
    // A start is seen by the changed handle in slot n, whatever its value. A different interface
    // sound leaves that slot alone, so SOUND_SELECT and SOUND_REFUSED can be told apart.
    bool sound_started(int n, const std::function<void()> &fn)
    {
        const int before = Snds_iface_handle[n];
        fn();
        return Snds_iface_handle[n] != before;
    }
    std::vector<drawn_text> drawn(const Input &in = wait(10))
    {
        // The recording grows from frame to frame. Noting its length first keeps texts of earlier
        // frames out of the result, which matters when a test expects a row to be gone.
        const size_t first = recording_renderer::calls().size();
        frame(in);
        return recording_renderer::texts_since(first);
    }
    // Matches the start of a text and returns the first hit, or null. The pointer leads into the
    // vector passed in, so the caller must keep that vector in a variable while using it.
    static const drawn_text *find(const std::vector<drawn_text> &texts, const std::string &prefix)
    {
        for (const drawn_text &t : texts) {
            if (t.text.compare(0, prefix.size(), prefix) == 0) {
                return &t;
            }
        }
        return nullptr;
    }
    // The free ships' names in the order of the ship list.
    static std::vector<std::string> free_ship_names()
    {
        std::vector<std::string> out;
        for (ship_obj *so : ship_objs()) {
            const ship *sp = ship_obj_ship(so);
            if (obj_array[sp->objnum].flags & OBJ_FLAG_COULD_BE_PLAYER) {
                out.push_back(sp->ship_name);
            }
        }
        return out;
    }
    // The ship requests this machine sent its server: their signatures.
    std::vector<int> requests()
    {
        // Packets wait in send buffers, so without the flush a request just made would not be in
        // the transport yet.
        multi_flush_send_buffers();
        std::vector<int> out;
        for (const RecordingTransport::Sent &s : transport.sent()) {
            // A packet can lie anywhere within the bytes sent, so each offset is tried for 0x04,
            // the 32-bit value 1 with its low byte first, and a 16-bit signature. The bytes 04 01
            // 00 00 00 2C 01 give 0x2C | (0x01 << 8) = 300. The bound at + 7 keeps the last byte
            // read, at + 6, inside the buffer.
            for (size_t at = 0; s.reliable && at + 7 <= s.bytes.size(); at++) {
                if (s.bytes[at] == 0x04 && s.bytes[at + 1] == 1 && !s.bytes[at + 2] && !s.bytes[at + 3] &&
                    !s.bytes[at + 4]) {
                    out.push_back(s.bytes[at + 5] | (s.bytes[at + 6] << 8));
                }
            }
        }
        // Each call reports only what was sent since the one before. Tests therefore call it once
        // and drop the result to discard the traffic of joining.
        transport.clear();
        return out;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    testutil::SavedNetState saved_;
    RecordingTransport transport;
    std::unique_ptr<NetRole> role_;
    player pilots_[MAX_NET_PLAYERS] = {};
    MissionRunner runner;
    std::unique_ptr<uitest::UiHarness> ui_;
    std::unique_ptr<testutil::PlayedSounds> sounds_;
};

TEST_F(IngameScreen, ListsTheFreeShipsWithTheTimeLeft)
{
    start();
    const std::vector<std::string> names = free_ship_names();
    // names[1] is used below, so two free ships are the least this test can work with.
    ASSERT_GE(names.size(), 2u);
    enter();
    EXPECT_EQ(Ingame_join.row_count, (int)names.size());
    EXPECT_EQ(Ingame_join.selected, 0) << "the first row is chosen";
    EXPECT_EQ(Ingame_join.requested, 0);

    const std::vector<drawn_text> t = drawn();
    for (size_t i = 0; i < names.size(); i++) {
        SCOPED_TRACE(names[i]);
        const drawn_text *row = find(t, names[i]);
        ASSERT_NE(row, nullptr);
        // The text sits 2 below the top of its row: 77 - 15 + 2 = 64 for the first row, 94 for the
        // second.
        EXPECT_EQ(row->y, FIRST_ROW[1] - 15 + 2 + (int)i * ROW_HEIGHT);
    }
    const drawn_text *time = find(t, "Time remaining : ");
    ASSERT_NE(time, nullptr);
    // A few 10 ms frames have run, so just under 15 seconds remain and 14 whole ones show. The 21
    // characters compared are the 17 of the label and "14 s".
    EXPECT_EQ(time->text.substr(0, 21), "Time remaining : 14 s");
    EXPECT_NE(find(t, "Cancel"), nullptr);
    EXPECT_NE(find(t, "Accept"), nullptr);
    // The chosen row in the light colour, the others grey.
    EXPECT_EQ(find(t, names[0])->b, 255);
    EXPECT_EQ(find(t, names[1])->b, 105);

    // A ship another player takes leaves the list.
    object *taken = &obj_array[Ships[ship_find_by_name(names[1].c_str(), 0)].objnum];
    // names keeps the old list, so it still gives the name to miss and the count to fall by one.
    obj_set_flags(taken, (taken->flags & ~OBJ_FLAG_COULD_BE_PLAYER) | OBJ_FLAG_PLAYER_SHIP);
    const std::vector<drawn_text> after = drawn();
    EXPECT_EQ(find(after, names[1]), nullptr);
    EXPECT_EQ(Ingame_join.row_count, (int)names.size() - 1);
}

TEST_F(IngameScreen, UpAndDownMoveTheChoiceAndTheMouseChoosesARow)
{
    start();
    const size_t n = free_ship_names().size();
    ASSERT_GE(n, 3u);
    enter();
    EXPECT_TRUE(sound_started(SOUND_REFUSED, [&] { frame(key_in(SDLK_UP)); })) << "at the top already";
    EXPECT_EQ(Ingame_join.selected, 0);
    EXPECT_TRUE(sound_started(SOUND_SELECT, [&] { frame(key_in(SDLK_DOWN)); }));
    EXPECT_EQ(Ingame_join.selected, 1);
    frame(key_in(SDLK_UP));
    EXPECT_EQ(Ingame_join.selected, 0);
    // From row 0, n - 1 presses reach the last row and three more must change nothing. With 3
    // ships, five presses end on row 2.
    for (size_t i = 0; i < n + 2; i++) {
        frame(key_in(SDLK_DOWN));
    }
    EXPECT_EQ(Ingame_join.selected, (int)n - 1) << "no further than the last row";

    const int row2[2] = {FIRST_ROW[0], FIRST_ROW[1] + 2 * ROW_HEIGHT};
    EXPECT_TRUE(sound_started(SOUND_SELECT, [&] { click(row2); }));
    EXPECT_EQ(Ingame_join.selected, 2);
}

TEST_F(IngameScreen, AcceptAsksForTheChosenShipOnceAndADenialLetsItAskAgain)
{
    start();
    const std::vector<std::string> names = free_ship_names();
    enter();
    frame(key_in(SDLK_DOWN));
    // Down moved the choice from row 0 to row 1, so the second name's object is the one to be
    // asked for, by its network signature.
    const int wanted = obj_array[Ships[ship_find_by_name(names[1].c_str(), 0)].objnum].net_signature;
    requests();
    EXPECT_TRUE(sound_started(SOUND_SELECT, [&] { click(ACCEPT); }));
    // Comparing the whole vector also catches a request sent twice.
    EXPECT_EQ(requests(), std::vector<int>{wanted});
    EXPECT_EQ(Ingame_join.requested, wanted);
    EXPECT_TRUE(sound_started(SOUND_REFUSED, [&] { click(ACCEPT); })) << "one request at a time";
    EXPECT_TRUE(requests().empty());

    // The server says no: the player is told, and may ask again.
    testutil::PopupAnswers answers({SDLK_RETURN});
    // The denial has the request's 0x04 but the value 3 where the request has 1. It is handed
    // straight to the packet code with the server's address as sender, and the Return prepared
    // above answers the popup it raises.
    const Bytes denial = Packet(0x04).i32(3).bytes();
    multi_process_packet_buffer(denial.data(), (int)denial.size(), &net_players[1].addr, 1);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "You have been denied the requested ship");
    EXPECT_EQ(Ingame_join.requested, 0);
    click(ACCEPT);
    // The denial clears the pending request but not the choice, so the same signature goes out
    // again.
    EXPECT_EQ(requests(), std::vector<int>{wanted});
}

TEST_F(IngameScreen, TheDeadlineEndsTheJoin)
{
    start();
    enter();
    // With the two frames of enter() this comes to about 14.02 seconds, still short of the
    // deadline. The next full second crosses it.
    for (int s = 0; s < 14; s++) {
        frame(wait(1000));
    }
    EXPECT_FALSE(multi_quit_pending());
    frame(wait(1000));
    frame();
    EXPECT_TRUE(multi_quit_pending());
}

TEST_F(IngameScreen, WithNothingFreeAcceptOnlyRefusesAndTheDeadlineComes)
{
    start(false);
    enter();
    EXPECT_EQ(Ingame_join.row_count, 0);
    EXPECT_EQ(Ingame_join.selected, -1);
    requests();
    for (int s = 0; s < 14; s++) {
        frame(wait(1000));
    }
    // The click's frames also use up time, but must stay within the last second for the quit not
    // to be pending yet. A refused Accept does not put off the deadline.
    EXPECT_TRUE(sound_started(SOUND_REFUSED, [&] { click(ACCEPT); }));
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(multi_quit_pending());
    frame(wait(1000));
    frame();
    EXPECT_TRUE(multi_quit_pending());
}

}  // namespace

namespace {

// Without its background the screen cannot be drawn: a fatal error.
TEST(IngameScreenArt, AMissingBackgroundIsFatal)
{
    // In this style the child process runs the test binary afresh up to the death statement,
    // instead of carrying on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The harness and the copied file are made inside the statement, so only the child that dies
    // has them. The mask is supplied so that the background is what is missing, and the message is
    // matched against the child's error output.
    EXPECT_DEATH(
        {
            // A file tree of its own with the screen's mask only.
            uitest::UiHarness ui;
            std::filesystem::create_directories(ui.game_root() + "/data/interface");
            std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/interface/MultiIngame-M.pcx",
                                       ui.game_root() + "/data/interface/MultiIngame-M.pcx");
            ui.rescan();
            multi_ingame_join_init();
        },
        "Couldn't load background bitmap for ingame join");
}

}  // namespace
