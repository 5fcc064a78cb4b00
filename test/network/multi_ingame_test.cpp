// Joining our cooperative mission while it runs, played by the mission
// runner with the game's network frame after each frame: the server's steps
// for a joiner in their order as the joiner reports its states, the ship
// updates, the ships packet cut at its size and the joiner's world rebuilt
// from it (a wing's later wave too), the ship requests granted, denied and
// announced, and a second joiner kept out while the first one chooses.
// (The engine's tables are global: the two machines are two runs.)

#include "network/multi_ingame.h"
#include "network/multi_ingame_internal.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_join.h"
#include "network/multi_log.h"
#include "network/multi_missioncheck.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multi_xfer_internal.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/flight_packets.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/packet_builder.h"
#include "support/pending_events.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using testutil::RecordingTransport;
using testutil::pending_events;
using testutil::test_address;
using Bytes = std::vector<ubyte>;
using Packet = testutil::PacketBuilder;

// On the server's run the joiner is net player 1. On the joiner's own run he is net player 0 and
// net player 1 is the server, so an index means different machines in the two halves.
const int JOINER = 1;
const int JOINER_SOCKET = 5;
const int SERVER_HOST = 9;

// These do nothing when the sequencer calls them. The runs need a dispatch to be set but want no
// game state entered or left as a result.
void no_event(int, int) {}
void no_state(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

// Every machine starts its netgame with the signature counters at their
// kinds' first values.
void reset_signature_counters()
{
    // Both runs call this before the mission starts, so the same mission hands out the same
    // signatures on server and joiner, and the comparisons across runs rest on that. The kinds
    // start far apart: ships count from 1 and debris from 0x4000, so a number such as 0x2F00 still
    // lies in the ships' range.
    multi_netsig_set(1, MULTI_SIG_SHIP);
    multi_netsig_set(0x4000, MULTI_SIG_DEBRIS);
    multi_netsig_set(0x6000, MULTI_SIG_ASTEROID);
    multi_netsig_set(0x8000, MULTI_SIG_NON_PERMANENT);
}

// The packets of the multiplayer log written while the log is open: it is
// opened in the runner's own file layer.
class RunnerLog {
public:
    RunnerLog()
    {
        // The log may be opened only once the runner has set up its file layer, which is why the
        // fixture creates this object after the mission has started. If no path can be built,
        // path_ stays empty and contents() yields an empty text.
        multi_log_open();
        char path[CF_MAX_PATH_LENGTH];
        if (cf_build_path(path, sizeof(path), CF_TYPE_DATA, MULTI_LOG_FILENAME)) {
            path_ = path;
        }
    }
    ~RunnerLog() { multi_log_close(); }
    std::string contents() const
    {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The lines that start with "Sending " since the last call, without
    // their stamps.
    std::vector<std::string> sends()
    {
        // Reading is also draining: seen_ moves to the end of the text, so a line is returned by
        // one call only. The tests call this and drop the result when they want to count just what
        // the next frames send.
        const std::string all = contents();
        std::vector<std::string> out;
        // The start is clamped to the size because substr throws when it is asked to begin past
        // the end, which would happen if the log were shorter than at the last call.
        std::istringstream lines(all.substr(seen_ < all.size() ? seen_ : all.size()));
        seen_ = all.size();
        std::string line;
        while (std::getline(lines, line)) {
            // The stamp in front differs from run to run, so the line is kept from "Sending " on
            // and can be compared as a whole.
            const size_t at = line.find("Sending ");
            if (at != std::string::npos) {
                out.push_back(line.substr(at));
            }
        }
        return out;
    }

private:
    std::string path_;
    size_t seen_ = 0;
};

size_t count(const std::vector<std::string> &lines, const std::string &line)
{
    size_t n = 0;
    for (const std::string &l : lines) {
        // Only a whole line counts. The comparison gives 0 or 1, which is added to the number.
        n += l == line;
    }
    return n;
}

// The SHIPS_INGAME_PACKETs of a run of reliable messages, each cut out by
// its entries.
std::vector<Bytes> ships_packets(const RecordingTransport &transport, int socket)
{
    std::vector<Bytes> out;
    for (const RecordingTransport::Sent &s : transport.sent()) {
        if (!s.reliable || s.socket != socket) {
            continue;
        }
        size_t at = 0;
        // One reliable message can carry several packets back to back. The walk begins at the
        // message's first byte and goes on for as long as the next packet is a ships packet, so
        // another type ends it.
        while (at < s.bytes.size() && s.bytes[at] == 0xC6) {
            packet_reader r(s.bytes.data() + at, (int)(s.bytes.size() - at));
            r.get_ubyte();
            int marker;
            // Each entry is announced by a 0 byte. Any other value is the packet's closing marker,
            // SHIPS_INGAME_MORE or SHIPS_INGAME_LAST, and ends the loop after it has been read.
            while ((marker = r.get_ubyte()) == 0 && !r.failed()) {
                char name[64];
                r.get_string(name, (int)sizeof(name));
                // This skips 18 bytes: the signature in 2, three 32-bit words in 12 and the team
                // in 4. The layout must match the entries built by hand further down.
                r.get_bytes(nullptr, 2 + 12 + 4);
                // The wing index is signed. A ship without a wing carries 0xFFFF, read here as -1,
                // and then no wave number follows. Reading the four bytes regardless would shift
                // every later entry.
                if (r.get_short() >= 0) {
                    r.get_int();
                }
            }
            // A reader that ran out of data gives no usable length, so the rest of this message is
            // dropped rather than cut at a wrong place.
            if (r.failed()) {
                break;
            }
            // The reader was started at this packet, so its offset is the packet's length, from
            // the type byte up to and including the closing marker.
            out.emplace_back(s.bytes.begin() + (long)at, s.bytes.begin() + (long)at + r.offset());
            at += (size_t)r.offset();
        }
    }
    return out;
}

// The facts about a ship that are written down on one machine, so that they can be held against
// the other machine's after the global tables have been filled anew.
struct ship_seen {
    int signature;
    int team;
    int wing;
    int ship_class;
    bool dying;
};

std::map<std::string, ship_seen> ships_now()
{
    std::map<std::string, ship_seen> out;
    for (ship_obj *so : ship_objs()) {
        const ship *sp = ship_obj_ship(so);
        if (sp) {
            // The key is the ship's name, so two ships of one name would share an entry. The size
            // comparisons made with this map count on every ship having its own name.
            out[sp->ship_name] = {obj_array[sp->objnum].net_signature, sp->team, sp->wingnum, sp->ship_class,
                                  (sp->flags & SHIP_DYING) != 0};
        }
    }
    return out;
}

object *ship_named(const char *name)
{
    const int shipnum = ship_find_by_name(name, 0);
    // Null means that no such ship is in the mission now. The tests also use this to show that a
    // ship has not arrived yet.
    return shipnum >= 0 ? &obj_array[Ships[shipnum].objnum] : nullptr;
}

int wing_named(const char *name)
{
    // The index found is the number that the packets carry for a wing, and it is compared with a
    // ship's wingnum.
    for (int w = 0; w < Num_wings; w++) {
        if (!std::strcmp(Wings[w].name, name)) {
            return w;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The server with a joiner in net player 1.

class IngameServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        netgame.type_flags = NG_TYPE_COOP;
        testutil::add_flight_client(JOINER, 2, 2, JOINER_SOCKET);
        // The pilots are global, so they are put aside and blanked with objnum -1, or a ship from
        // an earlier test could seem to be flown. Slot 0, the server's own player, is left as it
        // is.
        for (int i = 1; i < 4; i++) {
            saved_pilots_[i] = Players[i];
            Players[i] = player();
            Players[i].objnum = -1;
        }
        std::strcpy(Players[1].callsign, "Newcomer");
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        saved_ingame_join_ = Cmdline_ingame_join;
        // Joining a running mission hangs on this command line switch, which is global too and is
        // put back in TearDown.
        Cmdline_ingame_join = 1;
    }
    void TearDown() override
    {
        Cmdline_ingame_join = saved_ingame_join_;
        // The log is closed while the runner, in whose file layer it was opened, still exists.
        log_.reset();
        for (int i = 1; i < 4; i++) {
            Players[i] = saved_pilots_[i];
        }
        // The state of the join and of a pending quit lives outside the fixture. Without these
        // resets the next test would begin with what this one left.
        multi_ingame_level_init();
        multi_quit_state_reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
    }
    void start(const char *file = "mp-convoy.cv2")
    {
        reset_signature_counters();
        // The counters must be reset before this line, since the ships take their signatures while
        // the mission starts.
        ASSERT_TRUE(runner.start(file)) << runner.report_text();
        netgame.state = NETGAME_STATE_IN_MISSION;
        std::strcpy(netgame.mission_name, file);
        log_.reset(new RunnerLog());
        // Alpha 1 is the server's own; the other slots fly nobody yet.
        for (const char *name : {"Alpha 2", "Alpha 3", "Alpha 4"}) {
            object *obj = ship_named(name);
            ASSERT_NE(obj, nullptr);
            // A slot ship is either flown, with OBJ_FLAG_PLAYER_SHIP, or free, with
            // OBJ_FLAG_COULD_BE_PLAYER. Whoever sets one flag here clears the other, and the tests
            // below keep to that whenever they hand a ship from one state to the other.
            obj_set_flags(obj, (obj->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
        }
        accept(JOINER);
    }
    // The player becomes a joiner as the join request's acceptance makes
    // him one.
    void accept(int index)
    {
        net_player &np = net_players[index];
        np.flags |= NPF_INGAME_JOIN | NPF_RELIABLE_CONNECTED;
        // With the mission file not yet confirmed, the server has to hold back the load order
        // until the joiner's checksum arrives.
        np.flags &= ~NPF_MISSION_OK;
        np.pilot = &Players[index];
        np.state = NETPLAYER_STATE_JOINED;
        np.objnum = -1;
        // These bits record which steps have been sent. At 0 the join begins with the settings, so
        // calling this again for the same player starts him over.
        np.ingame_join_flags = 0;
        // The first round of ship updates falls due one full interval after the acceptance, and
        // the timing test counts its frames from this moment.
        np.wait_stamp = timestamp(INGAME_SHIP_UPDATE_MS);
        netgame.flags |= NETGAME_FLAG_JOINING;
    }
    // Frames of the mission, each followed by the network frame the game
    // runs after its simulation; the sends pushed out.
    void fly(int frames = 1)
    {
        for (int i = 0; i < frames; i++) {
            runner.step(1);
            // The order is the game's own: the network frame sees the world after the simulation
            // has moved it, and the join steps are taken in here.
            multi_frame();
        }
        // Sends are gathered in buffers. Without the flush the transport would not yet hold the
        // bytes that the tests look for.
        multi_flush_send_buffers();
    }
    // The joiner's packet as it arrives on his reliable socket.
    void from_joiner(const Bytes &bytes, int index = JOINER)
    {
        // The server knows the speaker by his address, so the index decides who is heard. The last
        // argument marks the bytes as having come over the reliable connection.
        const net_addr addr = net_players[index].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 1);
    }
    void report(int state, int index = JOINER)
    {
        // The player is named by his id, not by his index. Only the id and the state vary; the
        // other fields stay the same for every report.
        from_joiner(Packet(0xE4).u8(0).u16(net_players[index].player_id).i32(state).i32(-1).i32(-1).u8(0).u8(0xFF)
                        .bytes(),
                    index);
    }
    // The ship requests the server sent to the socket: sub-type and bytes.
    std::vector<std::pair<int, Bytes>> requests_to(int socket)
    {
        std::vector<std::pair<int, Bytes>> out;
        for (const RecordingTransport::Sent &s : transport.sent()) {
            for (size_t at = 0; s.reliable && s.socket == socket && at + 5 <= s.bytes.size(); at++) {
                // The request packet is type 0x04 followed by its sub-type as a little-endian
                // 32-bit number, so 04 03 00 00 00 is a denial. In these tests 1 asks for a ship,
                // 2 grants it, 3 denies it and 4 tells the others. The scan tries every offset
                // because the packet may stand behind others in the message.
                if (s.bytes[at] == 0x04 && s.bytes[at + 2] == 0 && s.bytes[at + 3] == 0 && s.bytes[at + 4] == 0 &&
                    s.bytes[at + 1] >= 1 && s.bytes[at + 1] <= 4) {
                    // The bytes run to the end of the message, so they may include later packets.
                    // At most one request is taken from each message.
                    out.push_back({s.bytes[at + 1], Bytes(s.bytes.begin() + (long)at, s.bytes.end())});
                    break;
                }
            }
        }
        return out;
    }

    // Members are built in this order and destroyed in reverse. The net state is therefore saved
    // before the transport, the role and the runner touch it, and is the last to go.
    testutil::SavedNetState saved;
    RecordingTransport transport;
    const testutil::NetRole role{testutil::NetRole::SERVER};
    MissionRunner runner;
    std::unique_ptr<RunnerLog> log_;

private:
    player saved_pilots_[4];
    int saved_ingame_join_ = 0;
};

// Each step is provoked by one report from the joiner and carried out in the next network frame.
// The flags checked in between show which steps the server holds as done.
TEST_F(IngameServer, TheJoinGoesStepByStepAsTheJoinerReports)
{
    start();
    net_player &np = net_players[JOINER];

    // The settings once, then nothing until the mission file checks out.
    fly();
    std::vector<std::string> sent = log_->sends();
    EXPECT_EQ(count(sent, "Sending PLAYER_SETTINGS"), 2u);
    // The bit set here is what keeps the settings from going out again in the three frames that
    // follow.
    EXPECT_EQ(np.ingame_join_flags, (uint)INGAME_JOIN_SENT_SETTINGS);
    fly(3);
    EXPECT_EQ(count(log_->sends(), "Sending PLAYER_SETTINGS"), 0u);

    // The joiner's file signature matches the server's.
    multi_compute_mission_checksum(netgame.mission_name);
    ASSERT_GT(Multi_current_file_length, 0);
    from_joiner(Packet(0x06).u16((ushort)Multi_current_file_checksum).i32(Multi_current_file_length).bytes());
    ASSERT_TRUE(np.flags & NPF_MISSION_OK);
    fly();
    sent = log_->sends();
    // The whole list is compared, so both the order and the absence of any other send are checked:
    // the game and the players are updated before the joiner is told to load.
    EXPECT_EQ(sent, (std::vector<std::string>{"Sending GAME_UPDATE", "Sending NETPLAYER_UPDATE",
                                              "Sending LOAD_MISSION_NOW"}));
    fly(2);
    EXPECT_TRUE(log_->sends().empty()) << "nothing more before the joiner has loaded";

    // Loaded: the wing slots, then the ships while the flag says so.
    report(NETPLAYER_STATE_MISSION_LOADED);
    // Whatever the report itself made the server send is dropped, so the counts below cover the
    // frame alone.
    log_->sends();
    fly();
    sent = log_->sends();
    EXPECT_EQ(count(sent, "Sending WSS_SLOTS_DATA"), 1u) << "one team in a cooperative game";
    EXPECT_EQ(count(sent, "Sending SHIPS_INGAME_PACKET"), 1u);
    // This flag stands only from the sending of the ships until the joiner reports that he has
    // them. It is checked to be down again after the post-sync data has gone.
    EXPECT_TRUE(netgame.flags & NETGAME_FLAG_INGAME_JOINING);
    EXPECT_EQ(np.ingame_join_flags & INGAME_JOIN_SENT_SHIPS, (uint)INGAME_JOIN_SENT_SHIPS);
    EXPECT_FALSE(ships_packets(transport, JOINER_SOCKET).empty());

    report(NETPLAYER_STATE_INGAME_SHIPS);
    log_->sends();
    fly();
    EXPECT_EQ(count(log_->sends(), "Sending POST_SYNC_DATA"), 1u);
    EXPECT_FALSE(netgame.flags & NETGAME_FLAG_INGAME_JOINING);

    report(NETPLAYER_STATE_POST_DATA_ACK);
    log_->sends();
    // The jump is looked for in raw bytes, so older messages are cleared away first and cannot
    // match by chance.
    transport.clear();
    fly();
    EXPECT_EQ(count(log_->sends(), "Sending JUMP_INTO_GAME"), 1u);
    EXPECT_EQ(np.ingame_join_flags & INGAME_JOIN_DONE, (uint)INGAME_JOIN_DONE);
    // A player keeps his join marks until he has a ship.
    EXPECT_TRUE(np.flags & NPF_INGAME_JOIN);
    EXPECT_TRUE(netgame.flags & NETGAME_FLAG_JOINING);
    bool jump_with_state = false;
    for (const RecordingTransport::Sent &s : transport.sent()) {
        for (size_t at = 0; s.socket == JOINER_SOCKET && at + 5 <= s.bytes.size(); at++) {
            // A jump is its type byte and a 32-bit state, five bytes in all. The state's low byte
            // is the one compared, and every offset is tried since packets share a message.
            jump_with_state |= s.bytes[at] == 0x0A && s.bytes[at + 1] == NETGAME_STATE_IN_MISSION;
        }
    }
    EXPECT_TRUE(jump_with_state);
    fly(2);
    EXPECT_EQ(count(log_->sends(), "Sending JUMP_INTO_GAME"), 0u) << "each step once";
}

TEST_F(IngameServer, AnObserverIsSentInWithHisStateAndLetsTheNextOneJoin)
{
    start();
    net_player &np = net_players[JOINER];
    // The earlier steps are marked as done by hand, so a single frame takes the only one left, the
    // jump.
    np.flags |= NPF_OBSERVER | NPF_MISSION_OK;
    np.ingame_join_flags = INGAME_JOIN_SENT_SETTINGS | INGAME_JOIN_SENT_LOAD | INGAME_JOIN_SENT_SHIPS |
                           INGAME_JOIN_SENT_POST_DATA;
    np.state = NETPLAYER_STATE_POST_DATA_ACK;
    transport.clear();
    fly();
    // An observer has no ship to ask for, so his marks fall with the jump itself. In the test
    // before, the same step left them standing until a ship was granted.
    EXPECT_FALSE(np.flags & NPF_INGAME_JOIN);
    EXPECT_FALSE(netgame.flags & (NETGAME_FLAG_JOINING | NETGAME_FLAG_INGAME_JOINING));
    ASSERT_GE(np.pilot->objnum, 0);
    // His pilot now owns an object of his own, made by the server in that frame, where accept()
    // had left him without one.
    EXPECT_EQ(obj_array[np.pilot->objnum].type, OBJ_OBSERVER);
    // The jump still carries the netgame state the joiner reads.
    bool jump_with_state = false;
    for (const RecordingTransport::Sent &s : transport.sent()) {
        for (size_t at = 0; s.socket == JOINER_SOCKET && at + 5 <= s.bytes.size(); at++) {
            jump_with_state |= s.bytes[at] == 0x0A && s.bytes[at + 1] == NETGAME_STATE_IN_MISSION;
        }
    }
    EXPECT_TRUE(jump_with_state);
}

TEST_F(IngameServer, ShipUpdatesGoEvery1500msForTheTeamsFreeShips)
{
    start();
    int free_ships = 0;
    for (ship_obj *so : ship_objs()) {
        const ship *sp = ship_obj_ship(so);
        // The same conditions as for the updates: free to be taken and on team 0. A round logs one
        // line for each such ship, so this sum is the expected count.
        free_ships += sp && (obj_array[sp->objnum].flags & OBJ_FLAG_COULD_BE_PLAYER) && sp->team == 0;
    }
    ASSERT_GT(free_ships, 0);
    // A ship of the other side never goes, free or not.
    object *raider_side = ship_named("Warden");
    ASSERT_NE(raider_side, nullptr);

    const auto updates = [&]() { return count(log_->sends(), "Sending INGAME_SHIP_UPDATE"); };
    // At 30 frames a second the 1500 ms pass at frame 45. After 30 frames nothing is due, and
    // after 50 one round has gone. The next is due near 3000 ms, so 80 frames (2667 ms) still show
    // none and 100 frames (3333 ms) show the second. Since updates() drains the log, each count
    // covers its own stretch.
    fly(30);  // 1 s
    EXPECT_EQ(updates(), 0u);
    fly(20);  // 1.67 s
    EXPECT_EQ(updates(), (size_t)free_ships);
    fly(30);
    EXPECT_EQ(updates(), 0u);
    fly(20);
    EXPECT_EQ(updates(), (size_t)free_ships);
}

TEST_F(IngameServer, RequestsAreGrantedDeniedAndAnnounced)
{
    start();
    // A second client already flies; a third has a ship too.
    testutil::add_flight_client(2, 3, 3, 6);
    net_players[2].pilot = &Players[2];
    net_player &np = net_players[JOINER];
    object *alpha3 = ship_named("Alpha 3");
    object *alpha4 = ship_named("Alpha 4");
    ASSERT_NE(alpha3, nullptr);
    ASSERT_NE(alpha4, nullptr);
    obj_set_flags(alpha3, (alpha3->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
    // Alpha 4 is marked as flown without binding a player to it, which is enough for the first
    // denied case.
    obj_set_flags(alpha4, (alpha4->flags & ~OBJ_FLAG_COULD_BE_PLAYER) | OBJ_FLAG_PLAYER_SHIP);
    object *warden = ship_named("Warden");
    ASSERT_NE(warden, nullptr);

    struct Case {
        const char *what;
        ushort netsig;
    };
    // One case for each reason to refuse: taken, never meant for players, and unknown. 0x2F00 is a
    // possible ship signature, but far above those this small mission hands out.
    const Case denied[] = {
        {"a ship a player flies", alpha4->net_signature},
        {"a ship no player may fly", warden->net_signature},
        {"no such ship", 0x2F00},
    };
    for (const Case &c : denied) {
        SCOPED_TRACE(c.what);
        transport.clear();
        from_joiner(Packet(0x04).i32(1).u16(c.netsig).bytes());
        multi_flush_send_buffers();
        const auto sent = requests_to(JOINER_SOCKET);
        // Exactly one answer must come back. Silence would leave the joiner waiting, and a second
        // answer could contradict the first.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, 3);
        // A denial changes nothing on the server: he is still a joiner without a ship and may ask
        // again, as the next case does.
        EXPECT_TRUE(np.flags & NPF_INGAME_JOIN);
        EXPECT_LT(np.objnum, 0);
    }

    // The free ship: his from now on, the others told.
    transport.clear();
    from_joiner(Packet(0x04).i32(1).u16(alpha3->net_signature).bytes());
    multi_flush_send_buffers();
    auto sent = requests_to(JOINER_SOCKET);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 2);
    // The request names the ship by signature, while the server keeps its object index for the
    // player. The signature is the same on all machines, the index need not be.
    EXPECT_EQ(np.objnum, OBJ_INDEX(alpha3));
    EXPECT_EQ(np.state, NETPLAYER_STATE_IN_MISSION);
    EXPECT_FALSE(np.flags & NPF_INGAME_JOIN);
    EXPECT_TRUE(alpha3->flags & OBJ_FLAG_PLAYER_SHIP);
    // Both flags change hands together. If the ship stayed free, it could be granted a second time
    // or go on appearing in the ship updates.
    EXPECT_FALSE(alpha3->flags & OBJ_FLAG_COULD_BE_PLAYER);
    // The netgame's mark falls with the player's own, and that is what lets the next joiner in.
    EXPECT_FALSE(netgame.flags & NETGAME_FLAG_JOINING);
    const auto told = requests_to(6);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, 4);
    packet_reader r(told[0].second.data(), (int)told[0].second.size());
    // The type byte and the sub-type are passed over. Then come the player's index in net_players
    // and the signature of the ship he took.
    r.get_ubyte();
    r.get_int();
    EXPECT_EQ(r.get_int(), JOINER);
    EXPECT_EQ(r.get_ushort(), alpha3->net_signature);

    // A player with a ship asks for another: denied.
    transport.clear();
    // Alpha 4 is made free first, so that the denial can come only from the player already having
    // a ship and not from the ship being taken.
    obj_set_flags(alpha4, (alpha4->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
    from_joiner(Packet(0x04).i32(1).u16(alpha4->net_signature).bytes());
    multi_flush_send_buffers();
    sent = requests_to(JOINER_SOCKET);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 3);
    EXPECT_EQ(np.objnum, OBJ_INDEX(alpha3));

    // The server's own word from a client is nobody's.
    const Bytes grant_from_client = Packet(0x04).i32(4).i32(2).u16(alpha4->net_signature).bytes();
    from_joiner(grant_from_client, 2);
    EXPECT_EQ(multi_player_index_by_object_netsig(alpha4->net_signature), -1);
}

TEST_F(IngameServer, ASecondJoinerWaitsUntilTheFirstHasAShip)
{
    start();
    join_request jr;
    std::strcpy(jr.callsign, "Second");
    network_settings.max_players = -1;
    // Free ships stay for the second one.
    object *alpha4 = ship_named("Alpha 4");
    ASSERT_NE(alpha4, nullptr);
    // With a free ship left over, the refusal below is due to the first joiner still choosing and
    // not to a lack of ships.
    obj_set_flags(alpha4, (alpha4->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
    const net_addr second = test_address(7);
    EXPECT_EQ(multi_evaluate_join_request(&jr, &second), JOIN_DENY_JR_INGAME_JOIN);

    object *alpha3 = ship_named("Alpha 3");
    ASSERT_NE(alpha3, nullptr);
    obj_set_flags(alpha3, (alpha3->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
    from_joiner(Packet(0x04).i32(1).u16(alpha3->net_signature).bytes());
    // The grant must have gone through, or the acceptance that follows would prove nothing about
    // the order of the two joiners.
    ASSERT_EQ(net_players[JOINER].objnum, OBJ_INDEX(alpha3));
    // Here -1 means that no reason to deny was found. The same request from the same address was
    // refused a moment ago; only the first joiner's state has changed.
    EXPECT_EQ(multi_evaluate_join_request(&jr, &second), -1);
}

// ---------------------------------------------------------------------------
// The ships packet from the server to a joiner: two runs of one mission.

struct recorded_join {
    std::vector<Bytes> messages;  // reliable messages to the joiner
    std::map<std::string, ship_seen> ships;
    ushort alpha2 = 0;
};

// There is no SetUp here: serve() and join() each build their own net state, transport, role and
// runner as locals, so the first machine is gone before the second begins.
class IngameShips : public ::testing::Test {
protected:
    void TearDown() override
    {
        multi_ingame_level_init();
        multi_quit_state_reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
    }

    // The server runs the mission until until holds (or for frames), with
    // "Alpha 2" flown by a player, and sends the ships to a joiner.
    recorded_join serve(const std::string &mission_text, const std::function<void(MissionRunner &)> &play)
    {
        recorded_join out;
        testutil::SavedNetState saved;
        RecordingTransport transport;
        const testutil::NetRole role(testutil::NetRole::SERVER);
        netgame.type_flags = NG_TYPE_COOP;
        testutil::add_flight_client(JOINER, 2, 2, JOINER_SOCKET);
        testutil::add_flight_client(2, 3, 3, 6);
        MissionRunner runner;
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        if (!mission_text.empty()) {
            // An empty text plays the bundled convoy mission. Any other text is played under a
            // name of its own, and join() must be given the same text, since the joiner finds
            // ships by what his own copy of the mission holds.
            runner.mission("mp-waves.cv2", mission_text);
        }
        reset_signature_counters();
        EXPECT_TRUE(runner.start(mission_text.empty() ? "mp-convoy.cv2" : "mp-waves.cv2")) << runner.report_text();
        object *alpha2 = ship_named("Alpha 2");
        if (!alpha2) {
            // The function returns a value, so the ASSERT macros, which return nothing, cannot be
            // used in it. The failure is recorded and the half-filled result handed back.
            ADD_FAILURE() << "no Alpha 2";
            return out;
        }
        // Another player flies this ship, so the joiner has one slot ship that he must not find
        // free.
        multi_bind_player_to_ship(2, alpha2, Ships[alpha2->instance].ship_class);
        obj_set_flags(alpha2, (alpha2->flags & ~OBJ_FLAG_COULD_BE_PLAYER) | OBJ_FLAG_PLAYER_SHIP);
        out.alpha2 = alpha2->net_signature;
        // The caller's part comes before the loadout is written, because the slots below are
        // copied from the ships as they stand after it.
        play(runner);
        // The loadout the briefing left: each slot as its ship flies.
        common_set_team_pointers(0);
        for (int s = 0; s < 4; s++) {
            const std::string name = "Alpha " + std::to_string(s + 1);
            object *obj = ship_named(name.c_str());
            if (!obj) {
                continue;
            }
            const ship &sp = Ships[obj->instance];
            loadout_slot &slot = Cur_wing_slots[s];
            slot.ship_class = sp.ship_class;
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                // First every bank is marked empty with -1. The two loops below fill only the
                // banks the ship has, so the others keep this mark.
                slot.weapon_class[b] = -1;
                slot.weapon_count[b] = -1;
            }
            for (int b = 0; b < sp.weapons.num_primary_banks; b++) {
                slot.weapon_class[b] = sp.weapons.primary_bank_weapons[b];
                slot.weapon_count[b] = 1;
            }
            for (int b = 0; b < sp.weapons.num_secondary_banks; b++) {
                // One array holds both kinds: the primaries come first and secondary bank 0 sits
                // at index MAX_LOADOUT_PRIMARY_BANKS. A secondary's count is its ammunition, while
                // a primary is simply there, with a count of 1.
                slot.weapon_class[MAX_LOADOUT_PRIMARY_BANKS + b] = sp.weapons.secondary_bank_weapons[b];
                slot.weapon_count[MAX_LOADOUT_PRIMARY_BANKS + b] = sp.weapons.secondary_bank_ammo[b];
            }
        }
        common_clear_team_pointers();
        transport.clear();
        // What the play left in the send buffers is pushed out and then thrown away. Cleared
        // without the flush, those bytes would come out with the slots and ships and be recorded
        // as part of the join.
        multi_flush_send_buffers();
        transport.clear();
        // As the server's step sends them: the wing slots, then the ships.
        send_wss_slots_data(0, 1, &net_players[JOINER], 0);
        send_ships_ingame_packet(&net_players[JOINER]);
        multi_flush_send_buffers();
        for (const RecordingTransport::Sent &s : transport.sent()) {
            if (s.reliable && s.socket == JOINER_SOCKET) {
                out.messages.push_back(s.bytes);
            }
        }
        std::vector<Bytes> packets = ships_packets(transport, JOINER_SOCKET);
        packets_ = packets;
        // No frame runs between the sending and this snapshot, so it shows the same ships as the
        // packets do.
        out.ships = ships_now();
        return out;
    }

    // The joiner: the same mission freshly loaded as the load order leaves
    // it, a player announced flying the signature, then the recorded
    // messages from its server.
    void join(const std::string &mission_text, const recorded_join &rec,
              const std::function<void()> &check)
    {
        testutil::SavedNetState saved;
        RecordingTransport transport;
        const testutil::NetRole role(testutil::NetRole::CLIENT);
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        netgame.type_flags = NG_TYPE_COOP;
        net_player &self = net_players[0];
        self.flags |= NPF_CONNECTED | NPF_INGAME_JOIN;
        self.player_id = 100;
        self.reliable_socket = JOINER_SOCKET;
        testutil::add_flight_client(1, 1, SERVER_HOST, 11);
        net_players[1].flags |= NPF_SERVER;
        // The messages below are replayed from this player's address, and that is how the joiner
        // knows them as his server's.
        netgame.server = &net_players[1];
        netgame.server_addr = test_address(SERVER_HOST);
        player flier = Players[2];
        testutil::add_flight_client(2, 3, 3, 6);
        net_players[2].pilot = &Players[2];
        MissionRunner runner;
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        if (!mission_text.empty()) {
            runner.mission("mp-waves.cv2", mission_text);
        }
        reset_signature_counters();
        ASSERT_TRUE(runner.start(mission_text.empty() ? "mp-convoy.cv2" : "mp-waves.cv2")) << runner.report_text();
        // On loading, the mission gives out player ships as in an ordinary start. They are
        // released so that only what the packets say makes a ship flown.
        multi_release_player_ships();
        // For now the field holds a signature and not an object index, as the joiner cannot know
        // the index before the ships are there. Once the packets are processed it must be the
        // index of his own Alpha 2.
        Players[2].objnum = rec.alpha2;
        multi_ingame_level_init();
        const net_addr from = test_address(SERVER_HOST);
        for (const Bytes &m : rec.messages) {
            // The messages go in one by one in the order they were sent: the slots before the
            // ships, and a packet marked MORE before the one that ends the list.
            multi_process_packet_buffer(m.data(), (int)m.size(), &from, 1);
        }
        // The checks run as a callback because the mission and the net state exist only until this
        // function returns.
        check();
        Players[2] = flier;
    }

    std::vector<Bytes> packets_;
};

TEST_F(IngameShips, ThePacketsAreCutAtTheirSizeAndTheJoinerRebuildsEveryShip)
{
    const recorded_join rec = serve("", [](MissionRunner &runner) {
        // The raiders' wing arrives after the start.
        runner.wait_for([]() { return ship_named("Raider A") != nullptr; }, 40.0f);
        // Long names fill the packets sooner; the slot ships keep theirs.
        for (ship_obj *so : ship_objs()) {
            ship *sp = ship_obj_ship(so);
            // serve() looks the slot ships up as "Alpha 1" to "Alpha 4" after this has run, so
            // renaming them would leave their slots unfilled.
            if (sp && std::strncmp(sp->ship_name, "Alpha", 5) != 0) {
                // The ending adds 18 bytes to each entry, and snprintf cuts the name where the
                // field ends. The joiner's mission does not know these names, so finding them
                // there shows that the name comes from the packet and the ship from its signature.
                std::string name = std::string(sp->ship_name) + " of the long watch";
                std::snprintf(sp->ship_name, sizeof(sp->ship_name), "%s", name.c_str());
            }
        }
    });
    ASSERT_NE(rec.ships.count("Raider A of the long watch"), 0u);
    ASSERT_GE(packets_.size(), 2u) << "our mission's ships fill more than one packet";
    for (size_t i = 0; i < packets_.size(); i++) {
        SCOPED_TRACE(i);
        const Bytes &p = packets_[i];
        ASSERT_LE(p.size(), (size_t)MAX_PACKET_SIZE);
        if (i + 1 < packets_.size()) {
            EXPECT_EQ(p.back(), SHIPS_INGAME_MORE);
            // The size is taken without the closing marker. A packet is closed with MORE once its
            // entries have reached the limit, so every one but the last must be at or above it,
            // and the last below it.
            EXPECT_GE(p.size() - 1, (size_t)SHIPS_INGAME_PACKET_FULL);
        } else {
            EXPECT_EQ(p.back(), SHIPS_INGAME_LAST);
            EXPECT_LT(p.size() - 1, (size_t)SHIPS_INGAME_PACKET_FULL);
        }
    }

    join("", rec, [&]() {
        // This is the state that makes the server go on: reported back, it brings the post-sync
        // data in the server's test.
        EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_INGAME_SHIPS);
        EXPECT_FALSE(multi_quit_pending());
        const std::map<std::string, ship_seen> here = ships_now();
        // Equal sizes together with finding each name mean that the joiner has no ship too many as
        // well as none missing.
        ASSERT_EQ(here.size(), rec.ships.size());
        for (const auto &entry : rec.ships) {
            SCOPED_TRACE(entry.first);
            const auto it = here.find(entry.first);
            ASSERT_NE(it, here.end());
            EXPECT_EQ(it->second.signature, entry.second.signature);
            EXPECT_EQ(it->second.team, entry.second.team);
            EXPECT_EQ(it->second.wing, entry.second.wing);
            EXPECT_EQ(it->second.ship_class, entry.second.ship_class);
        }
        // The slot ships may be taken, but the one a player flies.
        for (const char *name : {"Alpha 1", "Alpha 3", "Alpha 4"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(ship_named(name)->flags & OBJ_FLAG_COULD_BE_PLAYER);
            EXPECT_FALSE(ship_named(name)->flags & OBJ_FLAG_PLAYER_SHIP);
        }
        object *alpha2 = ship_named("Alpha 2");
        EXPECT_TRUE(alpha2->flags & OBJ_FLAG_PLAYER_SHIP);
        // The signature put in before the replay has been turned into the object's index on this
        // machine.
        EXPECT_EQ(net_players[2].objnum, OBJ_INDEX(alpha2));
        EXPECT_EQ(player_obj, nullptr) << "the joiner flies nothing yet";
    });
}

TEST_F(IngameShips, ALaterWaveIsFoundThroughItsWing)
{
    // The raiders have not come on the joiner: their ships of the second
    // wave are made from the waiting members, found by the signature less
    // the wave before, or else by the place in the wave.
    struct Case {
        const char *what;
        int member;    // the waiting member whose parse signature is used, -1 none
        int arrived;   // else: the place among the wing's arrived ships
        const char *expect_from;
    };
    const Case cases[] = {
        {"the signature less the wave before", 1, -1, "Raider B"},
        {"the place in the wave", -1, 5, "Raider C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorded_join rec;
        // The record is empty, so nothing is replayed and the check meets the mission just as it
        // was loaded.
        join("", rec, [&]() {
            const int raider = wing_named("Raider");
            ASSERT_GE(raider, 0);
            const char *members[3] = {"Raider A", "Raider B", "Raider C"};
            int sig = Wings[raider].net_signature + c.arrived;
            if (c.member >= 0) {
                const parse_object *p = mission_find_arrival_parse_object(members[c.member]);
                ASSERT_NE(p, nullptr);
                sig = p->net_signature + 1;
            }
            // The expected class is read before the packet arrives, while the member is still
            // among those waiting.
            const int class_of = mission_find_arrival_parse_object(c.expect_from)->ship_class;
            // One entry in full: the 0 that announces it, name, signature, two empty words, the
            // object flags, team 1, the wing's index and wave 2. The closing marker ends both the
            // entry list and the whole transfer.
            const Bytes b = Packet(0xC6).u8(0).str("Raider 5").u16(sig).i32(0).i32(0).i32(OBJ_FLAG_RENDERS)
                                .i32(1).u16(raider).i32(2).u8(SHIPS_INGAME_LAST).bytes();
            const net_addr from = test_address(SERVER_HOST);
            multi_process_packet_buffer(b.data(), (int)b.size(), &from, 1);
            EXPECT_FALSE(multi_quit_pending());
            // The joiner has seen no wave at all, so the wave number can only have come from the
            // entry.
            EXPECT_EQ(Wings[raider].wave, 2);
            object *obj = ship_named("Raider 5");
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(obj->net_signature, sig);
            EXPECT_EQ(Ships[obj->instance].wingnum, raider);
            EXPECT_EQ(Ships[obj->instance].ship_class, class_of);
            EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_INGAME_SHIPS);
        });
    }
}

TEST_F(IngameShips, AnEntryThatFitsNoShipOrWingEndsTheJoin)
{
    struct Case {
        const char *what;
        int signature;
        int wing;
        bool ends;
    };
    // -1 stands for the ordinary value: the Warden's own signature, or no wing. Each bad case
    // changes one field of the good entry, so what ends the join is that field.
    const Case cases[] = {
        {"a known ship", -1, -1, false},
        {"a signature of no parse object", 0x2F00, -1, true},
        {"a wing past the mission's wings", -1, 20, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorded_join rec;
        rec.ships.clear();
        join("", rec, [&]() {
            // The Warden waits here until the server sends it.
            const parse_object *warden = mission_find_arrival_parse_object("Warden");
            ASSERT_NE(warden, nullptr);
            // If the ship were already here, finding it at the end would not show that the packet
            // had created it.
            ASSERT_EQ(ship_named("Warden"), nullptr);
            const int sig = c.signature >= 0 ? c.signature : warden->net_signature;
            Packet p(0xC6);
            p.u8(0).str("Warden").u16(sig).i32(0).i32(0).i32(OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES).i32(warden->team);
            if (c.wing >= 0) {
                p.u16(c.wing).i32(1);
            } else {
                // Read as a signed short this is -1, so the entry stops here. An entry with a wing
                // has four more bytes for the wave.
                p.u16(0xFFFF);
            }
            p.u8(SHIPS_INGAME_LAST);
            const Bytes b = p.bytes();
            const net_addr from = test_address(SERVER_HOST);
            multi_process_packet_buffer(b.data(), (int)b.size(), &from, 1);
            // The three results belong together: either the ship is made and the join goes on, or
            // a quit is pending, the state is not reached and no ship is left behind.
            EXPECT_EQ(multi_quit_pending() != 0, c.ends);
            EXPECT_EQ(net_players[0].state == NETPLAYER_STATE_INGAME_SHIPS, !c.ends);
            EXPECT_EQ(ship_named("Warden") != nullptr, !c.ends);
            // The pending quit is global and would otherwise still stand when the next case
            // begins.
            multi_quit_state_reset();
        });
    }
}

// ---------------------------------------------------------------------------
// The joiner's side of the requests.

TEST_F(IngameShips, TheGrantGivesTheJoinerHisShipAndOnlyTheServerIsHeard)
{
    recorded_join rec;
    join("", rec, [&]() {
        object *alpha3 = ship_named("Alpha 3");
        ASSERT_NE(alpha3, nullptr);
        obj_set_flags(alpha3, (alpha3->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
        const net_addr server = test_address(SERVER_HOST);
        const auto receive = [&](const Bytes &b, const net_addr &from) {
            multi_process_packet_buffer(b.data(), (int)b.size(), &from, 1);
        };

        // Another machine may not grant, announce or deny.
        Ingame_join.requested = alpha3->net_signature;
        const net_addr other = test_address(3);
        receive(Packet(0x04).i32(4).i32(2).u16(alpha3->net_signature).bytes(), other);
        EXPECT_FALSE(alpha3->flags & OBJ_FLAG_PLAYER_SHIP);

        // The grant: position, time, banks.
        Packet g(0x04);
        // The position comes first after the sub-type, and the check below reads 100 back as the
        // ship's x.
        g.i32(2).f32(100.0f).f32(-20.0f).f32(5.0f);
        for (float e : {1.0f, 0.0f, 0.0f, 1.0f}) {
            g.f32(e);
        }
        // Among these are the mission time of 77 seconds in fixed point, the 2 respawns left and
        // the weapon energy level 6, each chosen to differ from its neighbours so that a field
        // read out of place shows.
        g.u8(0).i32(77 * F1_0).i32(2).u8(6).u8(4).u8(2).u8(0).u8(1).u8(0);
        g.u8(2).u8(9).u8(3).u8(0).u8(1);
        // The event queue is started afresh, so the single event expected below is the one posted
        // by the grant.
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        receive(g.bytes(), server);
        EXPECT_EQ(player_obj, alpha3);
        EXPECT_TRUE(alpha3->flags & OBJ_FLAG_PLAYER_SHIP);
        EXPECT_FALSE(alpha3->flags & OBJ_FLAG_COULD_BE_PLAYER);
        EXPECT_FLOAT_EQ(alpha3->pos.x, 100.0f);
        // The joiner takes over the server's clock, as his own mission started much later.
        EXPECT_EQ(mission_time, 77 * F1_0);
        EXPECT_EQ(Ships[alpha3->instance].ets_weapon_level, 6);
        EXPECT_EQ(Ships[alpha3->instance].weapons.current_primary_bank, 1);
        EXPECT_TRUE(Ships[alpha3->instance].flags & SHIP_PRIMARY_LINKED);
        EXPECT_FALSE(net_players[0].flags & NPF_INGAME_JOIN);
        EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_IN_MISSION);
        EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_ENTER_GAME});
        const parse_object *pobj = mission_find_arrival_parse_object("Alpha 3");
        ASSERT_NE(pobj, nullptr);
        // The respawns are kept with the mission's entry for the ship and not with the ship, so
        // they outlast its loss.
        EXPECT_EQ(pobj->respawn_count, 2);

        // An announcement binds another player.
        object *alpha4 = ship_named("Alpha 4");
        // From the server the same sub-type that was ignored before takes effect: net player 2
        // gets Alpha 4, while the joiner keeps his own ship.
        receive(Packet(0x04).i32(4).i32(2).u16(alpha4->net_signature).bytes(), server);
        EXPECT_TRUE(alpha4->flags & OBJ_FLAG_PLAYER_SHIP);
        EXPECT_EQ(net_players[2].objnum, OBJ_INDEX(alpha4));
    });
}

}  // namespace

namespace {

using Bytes2 = std::vector<ubyte>;

// The signatures the SHIPS_INGAME_PACKETs list.
std::vector<int> listed_signatures(const std::vector<Bytes2> &packets)
{
    std::vector<int> out;
    for (const Bytes2 &p : packets) {
        packet_reader r(p.data(), (int)p.size());
        r.get_ubyte();
        // The same walk as in ships_packets(), whose output it takes. Either closing marker is not
        // 0 and ends it.
        while (r.get_ubyte() == 0 && !r.failed()) {
            char name[64];
            r.get_string(name, (int)sizeof(name));
            out.push_back(r.get_ushort());
            // Only 16 bytes are skipped here, not 18, since the signature has just been read.
            r.get_bytes(nullptr, 12 + 4);
            if (r.get_short() >= 0) {
                r.get_int();
            }
        }
    }
    return out;
}

TEST_F(IngameServer, TheStandaloneServersOwnShipIsNeverListed)
{
    start();
    object *warden = ship_named("Warden");
    ASSERT_NE(warden, nullptr);
    const ushort kept = warden->net_signature;
    // An ordinary ship borrows the reserved signature for one send and gets its own back before
    // the checks. Everything else about it would have it listed.
    warden->net_signature = STANDALONE_SHIP_SIG;
    multi_flush_send_buffers();
    transport.clear();
    send_ships_ingame_packet(&net_players[JOINER]);
    multi_flush_send_buffers();
    const std::vector<int> sigs = listed_signatures(ships_packets(transport, JOINER_SOCKET));
    warden->net_signature = kept;
    EXPECT_EQ(std::count(sigs.begin(), sigs.end(), STANDALONE_SHIP_SIG), 0);
    // Exactly one ship is left out. Without this count, an empty list would also satisfy the line
    // above.
    EXPECT_EQ(sigs.size(), ships_now().size() - 1);
}

TEST_F(IngameShips, AnObserverGoesStraightIntoTheMission)
{
    recorded_join rec;
    join("", rec, [&]() {
        // The jump packet is the same for everyone; this flag on the joiner's own side decides
        // that no ship has to be chosen.
        net_players[0].flags |= NPF_OBSERVER;
        const Bytes jump = Packet(0x0A).i32(NETGAME_STATE_IN_MISSION).bytes();
        const net_addr from = test_address(SERVER_HOST);
        multi_process_packet_buffer(jump.data(), (int)jump.size(), &from, 1);
        EXPECT_FALSE(net_players[0].flags & NPF_INGAME_JOIN);
        EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_IN_MISSION);
        EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_ENTER_GAME}) << "no selection screen";
        // With no ship of his own, he is given an observer object to look through, made on his
        // machine as the jump is processed.
        ASSERT_NE(player_obj, nullptr);
        EXPECT_EQ(player_obj->type, OBJ_OBSERVER);
    });
}

}  // namespace

namespace {

// The mission file the server sends a joiner whose copy differs: once it
// arrived the join goes on; a failed transfer kicks him.
TEST_F(IngameServer, AMissionFileSentToTheJoinerIsWatched)
{
    struct Case {
        const char *what;
        int flags;
        bool ok;
    };
    const Case cases[] = {
        {"arrived", XFER_IN_USE | XFER_SENDING | XFER_SUCCEEDED, true},
        {"failed", XFER_IN_USE | XFER_SENDING | XFER_FAILED, false},
        {"timed out", XFER_IN_USE | XFER_SENDING | XFER_TIMED_OUT, false},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new player: a failed transfer leaves him kicked, and one that arrived
        // leaves him with the load order already sent.
        testutil::add_flight_client(JOINER, 2, 2, JOINER_SOCKET);
        accept(JOINER);
        net_player &np = net_players[JOINER];
        xfer_table table = {};
        // The transfer code works on whichever table is selected. The local one takes its place
        // and the former is kept, to be selected again before this table goes out of scope at the
        // end of the pass.
        xfer_table *own = xfer_select(&table);
        table.slots[2].flags = c.flags;
        table.slots[2].socket = JOINER_SOCKET;
        // The index has to name the slot filled just above, since the server reads the outcome of
        // the transfer through it.
        np.file_xfer_index = 2;
        np.ingame_join_flags |= INGAME_JOIN_FLAG_FILE_XFER;
        fly();
        // Once it arrived the load order follows at once.
        EXPECT_EQ(count(log_->sends(), "Sending LOAD_MISSION_NOW"), c.ok ? 1u : 0u);
        // The watch ends in every case, so a later frame cannot judge the same transfer twice.
        EXPECT_EQ(np.file_xfer_index, -1);
        EXPECT_FALSE(np.ingame_join_flags & INGAME_JOIN_FLAG_FILE_XFER);
        EXPECT_EQ((np.flags & NPF_MISSION_OK) != 0, c.ok);
        // Confirmed and kicked exclude each other: every outcome leads to exactly one of them, and
        // a timeout counts as a failure.
        EXPECT_EQ((np.flags & NPF_KICKED) != 0, !c.ok);
        if (!c.ok) {
            EXPECT_EQ(np.kick_reason, 1);
        }
        xfer_select(own);
    }
}

}  // namespace
