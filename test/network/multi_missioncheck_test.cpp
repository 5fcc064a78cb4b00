// The mission-file check: each machine's signature of the mission, the
// server's verdict on a player's report (a table of cases), and the
// incoming-file decision reached through the game's own receive walk, on a
// client taking a mission from its server and on a server refusing what a
// client may not send. The peer is a kit machine with its own transfer
// table over a real reliable connection on loopback.

#include "network/multi_missioncheck.h"

#include "cfile/cfile.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_packet.h"
#include "network/multi_xfer.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/popup_answers.h"
#include "support/test_util.h"
#include "support/xfer_pair.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::PopupAnswers;
using testutil::ScopedNetLog;
using testutil::XferMachine;
using testutil::XferPair;
using testutil::xfer_disk_path;
using testutil::xfer_folder_files;
using testutil::xfer_test_bytes;
using Names = std::vector<std::string>;

const char *const READ_ONLY_TEXT =
    "An outdated copy of this file exists, but it cannot be overwritten by the server because it is set to be "
    "read-only. Change the permissions on this file next time.";

class MissionCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        log_.reset(new ScopedNetLog());
        testutil::copy_popup_art(log_->game_root());
        cfile_exit();
        ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
        recorder_.reset(new NetworkRecorder());
        xfer_init(multi_incoming_file);
    }
    void TearDown() override
    {
        xfer_reset_all();
        testutil::forget_received_missions();
        recorder_.reset();
        role_.reset();
        pair_.reset();
        log_.reset();
        saved_.reset();
        Multi_current_file_length = -1;
        Multi_current_file_checksum = -1;
    }

    void become(NetRole::Role role)
    {
        role_.reset();
        role_.reset(new NetRole(role));
    }
    std::string put(int path_type, const std::string &name, const std::string &bytes)
    {
        const std::string path = xfer_disk_path(path_type, name);
        testutil::write_file(path, bytes);
        return path;
    }
    int checksum16(int path_type, const std::string &name)
    {
        ushort sum = 0;
        EXPECT_EQ(cf_checksum_file_16(name.c_str(), &sum, -1, path_type), 1);
        return (short)sum;
    }

    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    std::unique_ptr<XferPair> pair_;
};

// The signature: length and checksum of the file found in any folder,
// with or without its extension; -1 and -1 for a missing file, which ends
// the game only when it is a built-in mission.
TEST_F(MissionCheck, TheSignatureIsTheFilesLengthAndChecksum)
{
    become(NetRole::CLIENT);
    const std::string bytes = xfer_test_bytes(3000, 1);
    put(CF_TYPE_MISSIONS, "ours.cv2", bytes);
    const int sum = checksum16(CF_TYPE_MISSIONS, "ours.cv2");
    struct Case {
        const char *name;
        int length;
        int checksum;
        const char *quit;  // the request_quit call, or null
    };
    const std::vector<Case> cases = {
        {"ours.cv2", 3000, sum, nullptr},
        {"OURS", 3000, sum, nullptr},
        {"absent.cv2", -1, -1, nullptr},
        {"", -1, -1, nullptr},
        {"zv-01", -1, -1, "request_quit 3 7 -1 -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder_->clear();
        Multi_current_file_length = 5;
        Multi_current_file_checksum = 5;
        multi_compute_mission_checksum(c.name);
        EXPECT_EQ(Multi_current_file_length, c.length);
        EXPECT_EQ(Multi_current_file_checksum, c.checksum);
        EXPECT_EQ(recorder_->count("request_quit"), c.quit ? 1 : 0);
        if (c.quit) {
            EXPECT_EQ(recorder_->calls().back(), c.quit);
        }
    }
}

// The server's verdict on a player's report.
TEST_F(MissionCheck, TheServerJudgesEachReport)
{
    put(CF_TYPE_MISSIONS, "ours.cv2", xfer_test_bytes(2000, 2));
    struct Case {
        const char *what;
        const char *mission;
        int length;       // reported; 0 takes the server's own
        int checksum;     // reported; 0 takes the server's own
        bool ingame;      // the player joins a mission in progress
        int options;      // netgame option flags
        bool mission_ok;  // NPF_MISSION_OK afterwards
        bool sent;        // a transfer of the mission started
        bool quit_order;  // QUIT_ORDER code 2 queued
        const char *kick; // the kick call, or null
    };
    const std::vector<Case> cases = {
        {"built-in, lacking it", "zv-01", -1, -1, false, 3, false, false, false, "kick 1 0 2"},
        {"built-in, holding one", "zv-01", 77, 88, false, 3, true, false, false, nullptr},
        {"built-in, half a lack", "zv-01", -1, 88, false, 3, true, false, false, nullptr},
        {"matching", "ours", 0, 0, false, 3, true, false, false, nullptr},
        {"other checksum", "ours", 0, 1234, false, 3, false, true, false, nullptr},
        {"other length", "ours", 1999, 0, false, 3, false, true, false, nullptr},
        {"lacking it", "ours", -1, -1, false, 3, false, true, false, nullptr},
        {"in-game joiner, missions sent", "ours", 0, 1234, true, 1, false, true, false, nullptr},
        {"in-game joiner, missions not sent", "ours", 0, 1234, true, 2, false, false, true, nullptr},
        {"in-game joiner, matching", "ours.cv2", 0, 0, true, 0, true, false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER);
        recorder_->clear();
        xfer_reset_all();
        net_players[0].player_id = 100;
        net_player &np = net_players[1];
        np = net_player();
        np.flags = NPF_CONNECTED | (c.ingame ? NPF_INGAME_JOIN : 0);
        np.player_id = 101;
        np.reliable_socket = 7;
        SAFE_STRCPY(netgame.mission_name, c.mission);
        netgame.options.flags = c.options;
        multi_compute_mission_checksum("ours.cv2");
        const int length = c.length ? c.length : Multi_current_file_length;
        const int checksum = c.checksum ? c.checksum : Multi_current_file_checksum;

        multi_check_player_mission_file(101, checksum, length);
        EXPECT_EQ((np.flags & NPF_MISSION_OK) != 0, c.mission_ok);
        EXPECT_EQ(np.file_xfer_index >= 0, c.sent);
        if (c.sent) {
            EXPECT_STREQ(xfer_slot_filename(np.file_xfer_index), "ours.cv2");
            EXPECT_EQ(xfer_slot_socket(np.file_xfer_index), 7);
            EXPECT_EQ(xfer_slot_status(np.file_xfer_index), XFER_STATUS_IN_PROGRESS);
        }
        EXPECT_EQ((np.ingame_join_flags & INGAME_JOIN_FLAG_FILE_XFER) != 0, c.ingame && c.sent);
        const bool queued = np.reliable_buffer_size == 5 && np.reliable_buffer[0] == 0xC9 &&
                            np.reliable_buffer[1] == 2;
        EXPECT_EQ(queued, c.quit_order);
        EXPECT_EQ(recorder_->count("kick"), c.kick ? 1 : 0);
        if (c.kick) {
            const std::vector<std::string> &calls = recorder_->calls();
            EXPECT_NE(std::find(calls.begin(), calls.end(), c.kick), calls.end()) << c.kick;
            // The kick itself happened: marked for removal.
            EXPECT_TRUE(np.flags & NPF_KICKED);
        }
    }

    // Ids of nobody, or of an entry that is not connected, change nothing.
    xfer_reset_all();
    net_players[1].flags = 0;
    for (int id : {101, 555, -1}) {
        multi_check_player_mission_file(id, -1, -1);
    }
    EXPECT_EQ(recorder_->count("kick"), 0);
    EXPECT_EQ(net_players[1].file_xfer_index, -1);
}

// This machine as a client whose server (a kit machine) sends files over
// the reliable connection; the client takes them in through the game's
// receive walk and transfer step.
class MissionCheckClient : public MissionCheck {
protected:
    void SetUp() override
    {
        MissionCheck::SetUp();
        pair_.reset(new XferPair(true));
        server().incoming = nullptr;
        // The client's messages reach this machine's own walk, not the pair.
        pair_->receiver().silent = true;
        become(NetRole::CLIENT);
        net_player &self = net_players[0];
        self.flags |= NPF_CONNECTED | NPF_NETWORKING;
        self.player_id = 101;
        self.reliable_socket = pair_->receiver().socket;
        self.addr = pair_->receiver().endpoint->address();
        net_player &s = net_players[1];
        s.flags = NPF_CONNECTED | NPF_SERVER;
        s.player_id = 100;
        s.addr = server().endpoint->address();
        netgame.server = &s;
        netgame.server_addr = s.addr;
    }

    XferMachine &server() { return pair_->sender(); }
    int serve(const std::string &name, int path_type)
    {
        XferMachine::Use use(server());
        return xfer_send_file(server().socket, name.c_str(), path_type, XFER_AUTO_RELEASE);
    }
    // One step of both machines: the server through the pair, the client
    // through its network step's receive walk and transfers.
    void step()
    {
        {
            testutil::NetEndpoint::Use use(*pair_->receiver().endpoint);
            multi_receive_packets();
            xfer_do_frame();
        }
        pair_->step();
    }
    bool step_until(const std::function<bool()> &pred, int max_ms)
    {
        for (int t = 0; t <= max_ms; t += 5) {
            if (pred()) {
                return true;
            }
            step();
        }
        return pred();
    }
    int server_slots()
    {
        int n = 0;
        for (const xfer_slot &s : server().table.slots) {
            n += (s.flags & XFER_IN_USE) != 0;
        }
        return n;
    }
};

// A mission announced by the server goes to the missions folder, or to
// "data/multidata" with the local option, under its lower-case name; the
// client is in state 25 with the slot recorded while it arrives, and the
// file is listed as received.
TEST_F(MissionCheckClient, AMissionFromTheServerArrivesWhereTheOptionsSay)
{
    struct Case {
        const char *announced;
        uint local_options;
        int folder;
        const char *written;
    };
    const std::vector<Case> cases = {
        {"Gift.CV2", 0, CF_TYPE_MISSIONS, "gift.cv2"},
        {"other.cv2", MLO_FLAG_XFER_MULTIDATA, CF_TYPE_MULTI_CACHE, "other.cv2"},
    };
    int seed = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.announced);
        const std::string bytes = xfer_test_bytes(2500, seed++);
        put(CF_TYPE_CACHE, c.announced, bytes);
        local_net_player->local_options.flags = c.local_options;
        local_net_player->state = NETPLAYER_STATE_JOINED;
        local_net_player->file_xfer_index = -1;
        ASSERT_GE(serve(c.announced, CF_TYPE_CACHE), 0);
        ASSERT_TRUE(step_until([] { return local_net_player->file_xfer_index >= 0; }, 2000));
        EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_MISSION_XFER);
        const int slot = local_net_player->file_xfer_index;
        EXPECT_EQ(xfer_slot_path_type(slot), c.folder);
        ASSERT_TRUE(step_until([&] { return xfer_slot_status(slot) == XFER_STATUS_SUCCESS; }, 5000));
        EXPECT_EQ(testutil::read_file(xfer_disk_path(c.folder, c.written)), bytes);
        EXPECT_EQ(multi_xfer_is_received_file(c.written), 1);
        xfer_slot_release(slot);
    }
    EXPECT_EQ(xfer_folder_files(CF_TYPE_MISSIONS), (Names{"gift.cv2"}));
    EXPECT_EQ(xfer_folder_files(CF_TYPE_MULTI_CACHE), (Names{"other.cv2"}));
}

// A read-only outdated copy is refused: the popup, the client's network
// step stopped, a quit without a prompt, and the copy as it was. The test
// reads the file's mode bits, so it holds for root too.
TEST_F(MissionCheckClient, AReadOnlyOutdatedCopyRefusesAndLeaves)
{
    const std::string old_path = put(CF_TYPE_MISSIONS, "gift.cv2", "old copy");
    ASSERT_EQ(chmod(old_path.c_str(), 0444), 0);
    put(CF_TYPE_CACHE, "gift.cv2", xfer_test_bytes(900, 30));
    const int out = serve("gift.cv2", CF_TYPE_CACHE);
    ASSERT_GE(out, 0);
    PopupAnswers answers({SDLK_RETURN});
    ASSERT_TRUE(step_until([&] { return answers.count() == 1; }, 2000));
    EXPECT_EQ(answers.seen()[0].text, READ_ONLY_TEXT);
    EXPECT_EQ(answers.seen()[0].choices, (Names{"Ok"}));
    EXPECT_FALSE(local_net_player->flags & NPF_NETWORKING);
    EXPECT_EQ(recorder_->count("request_quit"), 1);
    EXPECT_EQ(recorder_->calls().back(), "request_quit 0 -1 -1 -1");
    EXPECT_EQ(local_net_player->file_xfer_index, -1);
    // The client has left (its departure notice reached the server) before
    // its refusal could go out; the server's transfer ends by its time-out.
    ASSERT_TRUE(step_until([&] { return server_slots() == 0; }, XFER_TIMEOUT_MS + 1000));
    EXPECT_EQ(server().others, (std::vector<int>{0xC2}));
    EXPECT_EQ(server().count(XFER_PACKET_ACK), 0);
    chmod(old_path.c_str(), 0644);
    EXPECT_EQ(testutil::read_file(old_path), "old copy");
    EXPECT_EQ(xfer_folder_files(CF_TYPE_MISSIONS), (Names{"gift.cv2"}));
}

// A client takes files only from its server's socket.
TEST_F(MissionCheckClient, FilesFromAnotherSocketAreRefused)
{
    const std::vector<ubyte> header = testutil::xfer_header_packet(3, "gift.cv2", 10, 0);
    const int other = local_net_player->reliable_socket + 1;
    EXPECT_EQ(xfer_process_packet(header.data() + 1, (int)header.size() - 1, other), (int)header.size() - 1);
    EXPECT_EQ(xfer_find_by_name("gift.cv2"), -1);
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_JOINING);
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MISSIONS).empty());
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());
}

// This machine as the server; a client (a kit machine) announces files.
class MissionCheckServer : public MissionCheck {
protected:
    void SetUp() override
    {
        MissionCheck::SetUp();
        pair_.reset(new XferPair(false));
        pair_->receiver().silent = true;
        become(NetRole::SERVER);
        net_players[0].player_id = 100;
        net_players[0].addr = pair_->receiver().endpoint->address();
        netgame.server = &net_players[0];
        netgame.server_addr = net_players[0].addr;
        net_player &c = net_players[1];
        c.flags = NPF_CONNECTED;
        c.player_id = 101;
        c.reliable_socket = pair_->receiver().socket;
        c.addr = client().endpoint->address();
    }
    XferMachine &client() { return pair_->sender(); }
    void step()
    {
        {
            testutil::NetEndpoint::Use use(*pair_->receiver().endpoint);
            multi_receive_packets();
            xfer_do_frame();
        }
        pair_->step();
    }
};

// A client cannot write a mission (or anything but an image) on the
// server: its announcement is refused and the server's own copy stays.
TEST_F(MissionCheckServer, AClientsMissionFileIsRefused)
{
    put(CF_TYPE_MISSIONS, "ours.cv2", "the server's mission");
    for (const char *name : {"ours.cv2", "OURS.CV2", "notes.txt"}) {
        SCOPED_TRACE(name);
        put(CF_TYPE_CACHE, name, xfer_test_bytes(800, 40));
        int out;
        {
            XferMachine::Use use(client());
            out = xfer_send_file(client().socket, name, CF_TYPE_CACHE, 0);
        }
        ASSERT_GE(out, 0);
        for (int i = 0; i < 400 && client().count(XFER_PACKET_NAK) == 0; i++) {
            step();
        }
        EXPECT_EQ(client().count(XFER_PACKET_NAK), 1);
        EXPECT_EQ(client().count(XFER_PACKET_ACK), 0);
        client().received.clear();
        XferMachine::Use use(client());
        EXPECT_EQ(xfer_slot_status(out), XFER_STATUS_NONE);
    }
    EXPECT_EQ(testutil::read_file(xfer_disk_path(CF_TYPE_MISSIONS, "ours.cv2")), "the server's mission");
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());
}

// The server's check of a client lacking the mission sends it, and the
// client's copy equals the server's.
TEST_F(MissionCheckServer, AClientLackingTheMissionIsSentIt)
{
    // The client takes it into its cache folder (both machines share one
    // disk here).
    client().incoming = [](int slot) { xfer_slot_set_path_type(slot, CF_TYPE_CACHE); };
    // The client machine is the pair's sender side; its messages are taken
    // in by the pair.
    const std::string bytes = xfer_test_bytes(4000, 50);
    put(CF_TYPE_MISSIONS, "ours.cv2", bytes);
    SAFE_STRCPY(netgame.mission_name, "ours");
    multi_compute_mission_checksum("ours");
    multi_check_player_mission_file(101, -1, -1);
    const int slot = net_players[1].file_xfer_index;
    ASSERT_GE(slot, 0);
    for (int i = 0; i < 2000 && xfer_slot_status(slot) == XFER_STATUS_IN_PROGRESS; i++) {
        step();
    }
    EXPECT_EQ(xfer_slot_status(slot), XFER_STATUS_SUCCESS);
    EXPECT_EQ(testutil::read_file(xfer_disk_path(CF_TYPE_CACHE, "ours.cv2")), bytes);
    EXPECT_EQ(client().announced, (Names{"ours.cv2"}));
}

// The multiplayer data folder is emptied; the missions folder is not.
TEST_F(MissionCheck, FlushingMultidataEmptiesOnlyThatFolder)
{
    put(CF_TYPE_MULTI_CACHE, "a.pcx", "a");
    put(CF_TYPE_MULTI_CACHE, "b.cv2", "b");
    put(CF_TYPE_MISSIONS, "b.cv2", "kept");
    multi_flush_multidata();
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());
    EXPECT_EQ(xfer_folder_files(CF_TYPE_MISSIONS), (Names{"b.cv2"}));
}

}  // namespace
