// The multiplayer campaign on our two-mission campaign (mp-convoy.cc2): the
// server starts it and sends the mission list, the pool, the mission results
// and moves through the debriefing choices (continue, replay, the end); a
// client keeps its copy of the campaign from the packets, acknowledges the
// pool and the campaign information, and leaves at the campaign's end.
// Packets are caught by the recording transport and fed back through the
// receive walk, as the other machine would get them.

#include "network/multi_campaign.h"

#include "cfile/cfile.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiui.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/packet_builder.h"
#include "support/pending_events.h"
#include "support/popup_answers.h"
#include "support/recording_transport.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::PopupAnswers;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::pending_events;
using testutil::test_address;
using Bytes = std::vector<ubyte>;
using Packet = testutil::PacketBuilder;

// Empty handlers for the event queue. Events and state changes can then be posted by the code
// under test without any screen running.
void no_event(int, int) {}
void no_state(int) {}
// Three event handlers and one state handler, installed by SetUp() and taken out again in
// TearDown(). Posted events stay visible to pending_events(), which is how the tests see where the
// game would go next.
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

// The classes our campaign's pools name, among others.
const char *const Ship_names[] = {"Falcon", "Kestrel", "Heron"};
// The position in each table is the class index the pool packets carry: Blue Laser is 1, Lance
// Missile is 4. Reordering a name changes the expected index lists and packet bytes below.
const char *const Weapon_names[] = {"Red Laser", "Blue Laser", "Green Laser", "Hornet Missile", "Lance Missile"};
// SHIPS and WEAPONS must match the lengths of the two name tables, as SetUp() indexes the tables
// by them and the saved name arrays are sized from them.
const int SHIPS = 3;
const int WEAPONS = 5;

// Turns a per-class flag list into the indices that are set, in rising order, so a test can
// compare it with a short literal. The flags {0, 1, 1} become {1, 2}.
std::vector<int> allowed(const ubyte *list, int size)
{
    std::vector<int> out;
    for (int i = 0; i < size; i++) {
        if (list[i]) {
            out.push_back(i);
        }
    }
    return out;
}

// The entries of a NETPLAYER_UPDATE message: (id, state) pairs.
std::vector<std::pair<int, int>> netplayer_states(const Bytes &b)
{
    // A message of another type gives an empty list, so a wrong packet shows up as a mismatch in
    // the caller's comparison instead of as misread entries.
    std::vector<std::pair<int, int>> out;
    if (b.empty() || b[0] != 0xE4) {
        return out;
    }
    packet_reader r(b.data(), (int)b.size());
    r.get_ubyte();
    // A zero byte announces another entry and a nonzero one ends the list. The failure check comes
    // after the read, so a message cut short ends the loop too.
    while (r.get_ubyte() == 0 && !r.failed()) {
        const int id = r.get_ushort();
        const int state = r.get_int();
        // The two ints and the byte after the state belong to the entry but are not compared. They
        // still have to be read, or the next loop test would look at the wrong byte.
        r.get_int();
        r.get_int();
        r.get_ubyte();
        out.push_back({id, state});
    }
    return out;
}

// Fixture that puts a small known world in place of the global tables: three pilots, three ship
// classes, five weapons and a temporary game root holding the campaign files. A test picks its
// side with become(), calls the campaign code or feeds it packets with receive(), then looks at
// Campaign, netgame, the recorded calls and the messages sent. Since the state is global, whatever
// SetUp() replaces has to be put back by TearDown().
class MultiCampaign : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before anything else is touched and released last in TearDown(), so it brackets
        // every other change the fixture makes to the network state.
        saved_.reset(new testutil::SavedNetState());
        for (int i = 0; i < 3; i++) {
            saved_pilots_[i] = Players[i];
            Players[i] = player();
            std::snprintf(Players[i].callsign, sizeof(Players[i].callsign), "Pilot%d", i);
            Players[i].flags |= PLAYER_FLAG_IS_MULTI;
        }
        Player = &Players[0];
        std::strcpy(saved_mission_, Current_mission_filename);
        saved_sync_mode_ = multi_sync_mode;
        saved_goals_ = Num_goals;
        saved_events_ = Num_mission_events;
        saved_ship_count_ = Num_ship_classes;
        saved_weapon_count_ = Num_weapon_types;
        for (int i = 0; i < SHIPS; i++) {
            std::strcpy(saved_ship_names_[i], Ship_classes[i].name);
            saved_ship_flags_[i] = Ship_classes[i].flags;
            // The whole name field is zeroed before the copy, so nothing of a longer earlier name
            // is left behind the new terminator.
            std::memset(Ship_classes[i].name, 0, sizeof(Ship_classes[i].name));
            std::strcpy(Ship_classes[i].name, Ship_names[i]);
            Ship_classes[i].flags = SCF_PLAYER_SHIP;
        }
        for (int i = 0; i < WEAPONS; i++) {
            std::strcpy(saved_weapon_names_[i], Weapon_classes[i].name);
            std::memset(Weapon_classes[i].name, 0, sizeof(Weapon_classes[i].name));
            std::strcpy(Weapon_classes[i].name, Weapon_names[i]);
        }
        // The class counts shrink to the named entries. That is why the pool test expects just
        // classes 0 to 2 and 0 to 4 when every class is allowed.
        Num_ship_classes = SHIPS;
        Num_weapon_types = WEAPONS;
        // No goals or events are loaded at the start. The results test relies on this: event names
        // stay empty there because Num_mission_events is still 0.
        Num_goals = 0;
        Num_mission_events = 0;

        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        const std::string missions = log_->game_root() + "/data/missions";
        std::filesystem::create_directories(missions);
        for (const char *name : {"mp-convoy.cc2", "mp-convoy.cv2", "mp-convoy2.cv2"}) {
            std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/missions/" + name,
                                       missions + "/" + name);
        }
        testutil::copy_popup_art(log_->game_root());
        // The file system is closed and opened again on the temporary root, after the campaign,
        // the missions and the popup art were copied there. Opened earlier or on another root, it
        // would not be reading the tree prepared here.
        cfile_exit();
        // A failure here leaves SetUp() at once, with transport_ and recorder_ still null.
        // TearDown() still runs then, and its resets of null pointers do nothing.
        ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        mission_campaign_clear();
        mission_campaign_init();
    }
    void TearDown() override
    {
        // The campaign record is emptied first, so no missions, goals or events allocated by one
        // test are carried into the next.
        mission_campaign_clear();
        mission_campaign_init();
        role_.reset();
        recorder_.reset();
        transport_.reset();
        log_.reset();
        // The dispatch table is removed before the sequence is initialised again, so the quiet
        // handlers do not outlast the test.
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        // The clock is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed.
        net_clock_set(nullptr);
        multi_clear_state_timers();
        for (int i = 0; i < SHIPS; i++) {
            std::strcpy(Ship_classes[i].name, saved_ship_names_[i]);
            Ship_classes[i].flags = saved_ship_flags_[i];
        }
        for (int i = 0; i < WEAPONS; i++) {
            std::strcpy(Weapon_classes[i].name, saved_weapon_names_[i]);
        }
        Num_ship_classes = saved_ship_count_;
        Num_weapon_types = saved_weapon_count_;
        Num_goals = saved_goals_;
        Num_mission_events = saved_events_;
        std::strcpy(Current_mission_filename, saved_mission_);
        multi_sync_mode = saved_sync_mode_;
        for (int i = 0; i < 3; i++) {
            Players[i] = saved_pilots_[i];
        }
        saved_.reset();
    }

    // This machine as the server (entry 0, id 100) of clients in entries 1
    // (id 101, socket 11) and 2 (id 102, socket 12), or as a client (entry
    // 0, id 100, socket 5) whose server is entry 1, with another client in
    // entry 2. The game mode's campaign bit is kept across the change.
    void become(NetRole::Role role, bool standalone = false)
    {
        // Read before the old role is released and the new one is set up; further down the bit is
        // put back into whatever mode the new role chose.
        const int campaign = game_mode & GM_CAMPAIGN_MODE;
        // Released on its own first. With only the reset(new NetRole(role)) below, the new role
        // would be constructed before the old one was destroyed, and the old destructor would run
        // over the new setup.
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        // A full copy, because netgame is wiped on the next line. Just the campaign's name and
        // mode come back from it; the Campaign record is not touched here, so a test can fill it
        // as the server and go on as a client.
        const netgame_info kept = netgame;
        netgame = netgame_info();
        std::strcpy(netgame.campaign_name, kept.campaign_name);
        netgame.campaign_mode = kept.campaign_mode;
        netgame.state = NETGAME_STATE_DEBRIEF;
        role_.reset(new NetRole(role));
        game_mode |= campaign | (standalone ? GM_STANDALONE_SERVER : 0);
        net_player &self = net_players[0];
        self.player_id = 100;
        self.reliable_socket = 5;
        self.pilot = &Players[0];
        const bool server = role == NetRole::SERVER;
        self.addr = test_address(server ? 1 : 2);
        netgame.server_addr = test_address(1);
        // Entry 1 is either the first client or the server, depending on the role. Calling
        // receive(1, ...) therefore means "from a client" on the server and "from the server" on a
        // client.
        add(1, server ? test_address(5) : test_address(1), server ? 0 : NPF_SERVER);
        add(2, test_address(6), 0);
        netgame.server = server ? &self : &net_players[1];
        // Messages and calls from before the change are forgotten, so later expectations cover the
        // new role alone. Messages still wanted must be taken with reliable_on() before become()
        // is called.
        transport_->clear();
        recorder_->clear();
    }
    // Fills one remote entry with values derived from its index: entry 2 gets id 102, socket 12
    // and the pilot Players[2]. The index has to stay below 3, the number of pilots the fixture
    // saves and restores.
    void add(int index, const net_addr &addr, uint flags)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = addr;
        np.pilot = &Players[index];
    }

    // The bytes arrive as one reliable message from entry `from`.
    void receive(int from, const Bytes &bytes)
    {
        // The sender is given by address, not by index, so the entry must have been filled by
        // become() first.
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 1);
    }
    // Feeds the messages in the order they were sent. The order matters for split lists and
    // results, where a continuation needs its opening packet.
    void receive_all(int from, const std::vector<Bytes> &messages)
    {
        for (const Bytes &m : messages) {
            receive(from, m);
        }
    }
    // Each message sent reliably on the socket once the send buffers were
    // pushed out.
    std::vector<Bytes> reliable_on(int socket)
    {
        // Messages may still be waiting in the send buffers, so they are pushed out before the
        // record is read. Reading does not consume anything: a second call returns the same
        // messages again plus any new ones, until transport_->clear() or become().
        multi_flush_send_buffers();
        std::vector<Bytes> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                out.push_back(s.bytes);
            }
        }
        return out;
    }
    // Counts the "Dropped " lines in the network log since the test began. The number only grows
    // within a test, so a test expecting a drop compares it with the count taken before.
    int drops() const
    {
        const std::string text = log_->contents();
        int n = 0;
        for (size_t at = text.find("Dropped "); at != std::string::npos; at = text.find("Dropped ", at + 1)) {
            n++;
        }
        return n;
    }

    // The server starts our campaign; what the first client was sent.
    std::vector<Bytes> start_convoy()
    {
        // Always the ordinary server. A test for a standalone server has to call become() and
        // multi_campaign_start() itself.
        become(NetRole::SERVER);
        multi_campaign_start("mp-convoy.cc2");
        return reliable_on(11);
    }

    // A campaign record of count missions named "m<i>.cv2" padded to the
    // longest name a mission may have, as the server holds it.
    static void hold_missions(int count)
    {
        mission_campaign_clear();
        mission_campaign_init();
        Campaign.num_missions = count;
        SAFE_STRCPY(Campaign.name, "Long Run");
        for (int i = 0; i < count; i++) {
            char name[40];
            // The name comes to 31 characters, 32 bytes with its terminator, so a hundred of them
            // take 3200 bytes in a packet list. The number in front keeps them distinct, which
            // lets a test notice swapped entries.
            std::snprintf(name, sizeof(name), "m%03d-a-rather-long-file-nam.cv2", i);
            // Each entry needs its own heap copy, as the buffer lives for one turn of the loop.
            Campaign.missions[i].name = mem_strdup(name);
        }
    }

    // What the tests work with directly. role_ is null until the first become(); the others are
    // made in SetUp(), apart from the clock, which is a plain member.
    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;

private:
    // The values SetUp() found, kept for TearDown(). They are private because a test that changed
    // one would spoil the state handed to the tests after it.
    std::unique_ptr<testutil::SavedNetState> saved_;
    player saved_pilots_[3];
    char saved_mission_[MISSION_FILENAME_LEN];
    int saved_sync_mode_ = MULTI_SYNC_NONE;
    int saved_goals_ = 0, saved_events_ = 0;
    int saved_ship_count_ = 0, saved_weapon_count_ = 0;
    char saved_ship_names_[SHIPS][NAME_LENGTH];
    int saved_ship_flags_[SHIPS];
    char saved_weapon_names_[WEAPONS][NAME_LENGTH];
};

// ---------------------------------------------------------------------------
// The start and the mission list.

TEST_F(MultiCampaign, TheServerStartsTheCampaignAtItsFirstMissionAndSendsTheList)
{
    const std::vector<Bytes> sent = start_convoy();
    EXPECT_EQ(netgame.campaign_mode, 1);
    EXPECT_STREQ(netgame.campaign_name, "mp-convoy.cc2");
    EXPECT_TRUE(game_mode & GM_CAMPAIGN_MODE);
    EXPECT_EQ(Campaign.num_missions, 2);
    EXPECT_EQ(Campaign.current_mission, 0);
    EXPECT_STREQ(Current_mission_filename, "mp-convoy.cv2");
    EXPECT_STREQ(netgame.mission_name, "mp-convoy.cv2");
    EXPECT_EQ(netgame.respawn, 3) << "the first mission's respawns";
    // The list is laid out as sub-code 3, the total of missions as an int, the index of the first
    // name in this packet, the number of names, then the names. Here: 2 missions, starting at 0, 2
    // names.
    const Bytes list = Packet(0xA7).u8(3).i32(2).u8(0).u8(2).str("mp-convoy.cv2").str("mp-convoy2.cv2").bytes();
    EXPECT_EQ(sent, std::vector<Bytes>{list});
    EXPECT_EQ(reliable_on(12), std::vector<Bytes>{list});

    // A client takes the list into a fresh campaign record.
    mission_campaign_clear();
    mission_campaign_init();
    // become() carries the campaign bit over, so it is cleared first. Otherwise the later check
    // that the list sets the bit would pass without the packet doing anything.
    game_mode &= ~GM_CAMPAIGN_MODE;
    become(NetRole::CLIENT);
    // A mark planted in a field the list does not carry, to show that the packet resets more than
    // the mission names.
    Campaign.ships_allowed[2] = 1;
    receive(1, list);
    EXPECT_TRUE(game_mode & GM_CAMPAIGN_MODE);
    ASSERT_EQ(Campaign.num_missions, 2);
    EXPECT_STREQ(Campaign.missions[0].name, "mp-convoy.cv2");
    EXPECT_STREQ(Campaign.missions[1].name, "mp-convoy2.cv2");
    EXPECT_EQ(Campaign.ships_allowed[2], 0) << "the whole record is cleared";
    EXPECT_EQ(drops(), 0);
}

// On a client the call records that a campaign is on and under which name. The missions come later
// from the server's list packet, so nothing is loaded and nothing is sent.
TEST_F(MultiCampaign, AClientStartsOnlyTheCampaignFlagAndName)
{
    become(NetRole::CLIENT);
    multi_campaign_start("mp-convoy.cc2");
    EXPECT_EQ(netgame.campaign_mode, 1);
    EXPECT_STREQ(netgame.campaign_name, "mp-convoy.cc2");
    EXPECT_TRUE(game_mode & GM_CAMPAIGN_MODE);
    EXPECT_EQ(Campaign.num_missions, 0) << "no campaign file is read";
    EXPECT_TRUE(reliable_on(5).empty());
}

TEST_F(MultiCampaign, AHundredMissionsGoInSeveralPacketsThatTheClientJoins)
{
    become(NetRole::SERVER);
    hold_missions(MAX_CAMPAIGN_MISSIONS);
    // A null player sends the list to everyone, which the equal number of packets on sockets 11
    // and 12 confirms.
    multi_campaign_send_mission_list(nullptr);
    const std::vector<Bytes> sent = reliable_on(11);
    ASSERT_GT(sent.size(), 1u) << "a hundred names need more than one packet";
    for (const Bytes &m : sent) {
        // Each part must fit the packet limit by itself, since each one is fed through the receive
        // walk as a separate message.
        EXPECT_LE(m.size(), (size_t)MAX_PACKET_SIZE);
    }
    EXPECT_EQ(reliable_on(12).size(), sent.size());

    // To one player only.
    transport_->clear();
    multi_campaign_send_mission_list(&net_players[2]);
    EXPECT_TRUE(reliable_on(11).empty());
    EXPECT_EQ(reliable_on(12).size(), sent.size());

    // Copied into strings before the record is cleared, because the server and the client side of
    // this test share the one global Campaign.
    std::vector<std::string> names;
    for (int i = 0; i < MAX_CAMPAIGN_MISSIONS; i++) {
        names.push_back(Campaign.missions[i].name);
    }
    mission_campaign_clear();
    mission_campaign_init();
    become(NetRole::CLIENT);
    receive_all(1, sent);
    ASSERT_EQ(Campaign.num_missions, MAX_CAMPAIGN_MISSIONS);
    for (int i = 0; i < MAX_CAMPAIGN_MISSIONS; i++) {
        ASSERT_NE(Campaign.missions[i].name, nullptr) << i;
        EXPECT_EQ(names[i], Campaign.missions[i].name) << i;
    }
    EXPECT_EQ(drops(), 0);

    // A continuation alone, without its opening packet, changes nothing.
    mission_campaign_clear();
    mission_campaign_init();
    // The second packet names missions from an index above 0. With no list opened before it, the
    // count stays 0 instead of a record with a gap at its start being built.
    receive(1, sent[1]);
    EXPECT_EQ(Campaign.num_missions, 0);
}

// ---------------------------------------------------------------------------
// The pool.

TEST_F(MultiCampaign, ThePoolCarriesTheCampaignsClassesAndIsAcknowledged)
{
    start_convoy();
    // The pool as read from the campaign file: Falcon (0) and Blue Laser (1) are left out. The
    // gaps make sure that the packet carries class indices and not just counts.
    ASSERT_EQ(allowed(Campaign.ships_allowed, MAX_SHIP_CLASSES), (std::vector<int>{1, 2}));
    ASSERT_EQ(allowed(Campaign.weapons_allowed, MAX_WEAPON_TYPES), (std::vector<int>{0, 2, 3, 4}));
    transport_->clear();
    multi_campaign_send_pool();
    // After sub-code 0 comes 1 for a campaign, then each list as a count and its indices: 2 ships
    // (1, 2) and 4 weapons (0, 2, 3, 4).
    const Bytes pool = Packet(0xA7).u8(0).u8(1).u8(2).u8(1).u8(2).u8(4).u8(0).u8(2).u8(3).u8(4).bytes();
    EXPECT_EQ(reliable_on(11), std::vector<Bytes>{pool});
    EXPECT_EQ(reliable_on(12), std::vector<Bytes>{pool});

    // Without the campaign bit the pool says so.
    game_mode &= ~GM_CAMPAIGN_MODE;
    transport_->clear();
    multi_campaign_send_pool();
    const Bytes none = Packet(0xA7).u8(0).u8(0).bytes();
    EXPECT_EQ(reliable_on(11), std::vector<Bytes>{none});

    // Each case is a pool packet and the classes allowed after it. Weapon 150 is set beforehand: a
    // campaign's lists remove it, even when they are empty, while the pool without a campaign only
    // adds the known classes, so 150 is still there.
    struct Case {
        const char *what;
        Bytes packet;
        std::vector<int> ships, weapons;
    } cases[] = {
        {"the campaign's lists", pool, {1, 2}, {0, 2, 3, 4}},
        {"no campaign: every class there is", none, {0, 1, 2}, {0, 1, 2, 3, 4, 150}},
        {"empty lists: no class", Packet(0xA7).u8(0).u8(1).u8(0).u8(0).bytes(), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Becoming the client anew in each turn also empties the transport, so the acknowledgement
        // counted below belongs to this case.
        become(NetRole::CLIENT);
        std::memset(Campaign.ships_allowed, 0, sizeof(Campaign.ships_allowed));
        std::memset(Campaign.weapons_allowed, 0, sizeof(Campaign.weapons_allowed));
        // A campaign's lists replace whatever was allowed.
        Campaign.weapons_allowed[150] = 1;
        // A state other than the acknowledging one, so that the change made by the packet can be
        // seen.
        net_players[0].state = NETPLAYER_STATE_MISSION_LOADED;
        receive(1, c.packet);
        EXPECT_EQ(allowed(Campaign.ships_allowed, MAX_SHIP_CLASSES), c.ships);
        EXPECT_EQ(allowed(Campaign.weapons_allowed, MAX_WEAPON_TYPES), c.weapons);
        EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_CPOOL_ACK);
        const std::vector<Bytes> up = reliable_on(5);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(netplayer_states(up[0]), (std::vector<std::pair<int, int>>{{100, NETPLAYER_STATE_CPOOL_ACK}}));
    }
    EXPECT_EQ(drops(), 0);
}

// ---------------------------------------------------------------------------
// The mission results.

TEST_F(MultiCampaign, TheMissionResultsReachTheClientsCampaignWithTheLoadedNames)
{
    start_convoy();
    campaign_mission &flown = Campaign.missions[0];
    flown.num_goals = 2;
    // Allocated with the game's own allocator, like the mission names in hold_missions(), because
    // the arrays become part of the campaign record that mission_campaign_clear() empties.
    flown.goals = (campaign_stored_goal *)mem_alloc(2 * sizeof(campaign_stored_goal));
    flown.goals[0] = {"Protect the convoy", 1};
    // The server's stored name differs on purpose from the "Stop the bombers" loaded on the
    // client. Only the states travel in the results, so the name the client ends up with shows
    // where it was taken from.
    flown.goals[1] = {"Bombers", 0};
    flown.num_events = 1;
    flown.events = (campaign_stored_goal *)mem_alloc(sizeof(campaign_stored_goal));
    flown.events[0] = {"Raiders", 3};
    Campaign.next_mission = 1;
    transport_->clear();
    multi_campaign_send_mission_results();
    // After sub-code 2: mission 0, next mission 1, the mission's name, then the totals of 2 goals
    // and 1 event. Two runs follow, each with its first index, its count and its states: goals
    // from 0, two of them (1, 0), and events from 0, one of them (3).
    const Bytes results = Packet(0xA7)
                              .u8(2)
                              .u8(0)
                              .u8(1)
                              .str("mp-convoy.cv2")
                              .u8(2)
                              .u8(1)
                              .u8(0)
                              .u8(2)
                              .u8(1)
                              .u8(0)
                              .u8(0)
                              .u8(1)
                              .u8(3)
                              .bytes();
    EXPECT_EQ(reliable_on(11), std::vector<Bytes>{results});

    // The client knows the mission list; the mission it flew is loaded with
    // one goal more than the server stored and no event names.
    const Bytes list = Packet(0xA7).u8(3).i32(2).u8(0).u8(2).str("mp-convoy.cv2").str("mp-convoy2.cv2").bytes();
    mission_campaign_clear();
    mission_campaign_init();
    become(NetRole::CLIENT);
    receive(1, list);
    Num_goals = 3;
    std::strcpy(Mission_goals[0].name, "Protect the convoy");
    std::strcpy(Mission_goals[1].name, "Stop the bombers");
    std::strcpy(Mission_goals[2].name, "Spare goal");
    receive(1, results);
    const campaign_mission &cm = Campaign.missions[0];
    // The size comes from the server's total, not from the 3 goals loaded here, so the spare goal
    // gets no entry.
    ASSERT_EQ(cm.num_goals, 2);
    EXPECT_EQ(cm.goals[0].status, 1);
    EXPECT_EQ(cm.goals[1].status, 0);
    EXPECT_STREQ(cm.goals[1].name, "Stop the bombers") << "the names of the mission loaded here";
    ASSERT_EQ(cm.num_events, 1);
    EXPECT_EQ(cm.events[0].status, 3);
    EXPECT_STREQ(cm.events[0].name, "");
    EXPECT_EQ(Campaign.prev_mission, 0);
    // The client takes its new current mission from the packet's next mission; it evaluates no
    // branch itself.
    EXPECT_EQ(Campaign.current_mission, 1);

    // At the last mission the next is none.
    receive(1, Packet(0xA7).u8(2).u8(1).u8(0xFF).str("mp-convoy2.cv2").u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).bytes());
    EXPECT_EQ(Campaign.prev_mission, 1);
    EXPECT_EQ(Campaign.current_mission, -1);
    EXPECT_EQ(drops(), 0);
}

TEST_F(MultiCampaign, ResultsTooLongForOnePacketAreSplitAndJoined)
{
    become(NetRole::SERVER);
    hold_missions(2);
    // Set by hand, since this test fills the record itself and does not go through
    // multi_campaign_start().
    game_mode |= GM_CAMPAIGN_MODE;
    Campaign.current_mission = 0;
    Campaign.next_mission = 1;
    campaign_mission &flown = Campaign.missions[0];
    // Both totals travel in one byte, so 255 of each is the most the format can carry: 510 states
    // besides the headers.
    flown.num_goals = 255;
    flown.goals = (campaign_stored_goal *)mem_alloc(255 * sizeof(campaign_stored_goal));
    flown.num_events = 255;
    flown.events = (campaign_stored_goal *)mem_alloc(255 * sizeof(campaign_stored_goal));
    for (int i = 0; i < 255; i++) {
        // Goals cycle through 0, 1, 2 and events through 2, 3, 4. Entry 4 is 1 as a goal and 3 as
        // an event, so states written to the wrong array or shifted by one entry are noticed.
        flown.goals[i] = {"", (sbyte)(i % 3)};
        flown.events[i] = {"", (sbyte)(2 + i % 3)};
    }
    multi_campaign_send_mission_results();
    const std::vector<Bytes> sent = reliable_on(11);
    ASSERT_GT(sent.size(), 1u);
    for (const Bytes &m : sent) {
        EXPECT_LE(m.size(), (size_t)MAX_PACKET_SIZE);
    }

    // A fresh record of the same two missions stands in for the list packet, as results are only
    // taken for a mission the client holds.
    hold_missions(2);
    become(NetRole::CLIENT);
    receive_all(1, sent);
    const campaign_mission &cm = Campaign.missions[0];
    ASSERT_EQ(cm.num_goals, 255);
    ASSERT_EQ(cm.num_events, 255);
    for (int i = 0; i < 255; i++) {
        ASSERT_EQ(cm.goals[i].status, i % 3) << i;
        ASSERT_EQ(cm.events[i].status, 2 + i % 3) << i;
    }
    EXPECT_EQ(Campaign.current_mission, 1);
    EXPECT_EQ(drops(), 0);

    // A continuation for results this machine holds with other counts is
    // left alone.
    hold_missions(2);
    receive(1, sent.back());
    EXPECT_EQ(Campaign.missions[0].num_goals, 0);
}

// ---------------------------------------------------------------------------
// The campaign's end and the handler-only packet.

TEST_F(MultiCampaign, TheCampaignDoneLeavesTheNetgameAfterThePopup)
{
    become(NetRole::CLIENT);
    // One key press is prepared for the popup, which waits for an answer before the client leaves.
    PopupAnswers answers({SDLK_RETURN});
    receive(1, Packet(0xA7).u8(1).bytes());
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "The Campaign Is Complete. Thank You For Playing");
    EXPECT_EQ(answers.seen()[0].choices, std::vector<std::string>{"Ok"});
    // Leaving goes through the recorded request_quit call, so the test can check it without
    // tearing down a real session.
    EXPECT_EQ(recorder_->texts("request_quit"), std::vector<std::string>{"0 -1 -1 -1"});
}

TEST_F(MultiCampaign, TheServerIgnoresCampaignPacketsFromAClient)
{
    start_convoy();
    const Bytes list = Packet(0xA7).u8(3).i32(1).u8(0).u8(1).str("other.cv2").bytes();
    // No answers are prepared, as no popup is expected: the campaign done packet must not open one
    // on the server.
    PopupAnswers answers;
    for (const Bytes &b : {list, Packet(0xA7).u8(1).bytes(), Packet(0xA8).u8(1).i32(1).str("other.cv2").bytes()}) {
        receive(1, b);
    }
    EXPECT_EQ(Campaign.num_missions, 2);
    EXPECT_STREQ(Campaign.missions[0].name, "mp-convoy.cv2");
    EXPECT_EQ(answers.count(), 0);
    EXPECT_EQ(recorder_->count("request_quit"), 0);
    // Ignored is different from dropped. The packets are well formed and are read to their end, so
    // the log reports nothing.
    EXPECT_EQ(drops(), 0);
}

TEST_F(MultiCampaign, EachUpdateMissionSubCodeIsHandled)
{
    become(NetRole::CLIENT);
    // Planted to tell this list from the other one: the list under 0xA7 clears the whole record,
    // this one leaves the pool alone.
    Campaign.ships_allowed[1] = 1;
    receive(1, Packet(0xA8).u8(1).i32(2).str("a.cv2").str("b.cv2").bytes());
    ASSERT_EQ(Campaign.num_missions, 2);
    EXPECT_STREQ(Campaign.missions[1].name, "b.cv2");
    EXPECT_TRUE(game_mode & GM_CAMPAIGN_MODE);
    EXPECT_EQ(Campaign.ships_allowed[1], 1) << "only the missions are cleared";

    // Mission 1 gets 2 goal states (1, 0) and then 3 event states (4, 3, 2). Unlike the 0xA7
    // results, this form has no first index, no next mission and no name.
    receive(1, Packet(0xA8).u8(2).i32(1).u8(2).u8(1).u8(0).u8(3).u8(4).u8(3).u8(2).bytes());
    const campaign_mission &cm = Campaign.missions[1];
    ASSERT_EQ(cm.num_goals, 2);
    ASSERT_EQ(cm.num_events, 3);
    EXPECT_EQ(cm.goals[0].status, 1);
    EXPECT_EQ(cm.events[2].status, 2);

    // Names into entries from the first one named; past the entries the
    // mission has, nothing.
    receive(1, Packet(0xA8).u8(3).i32(1).u8(2).u8(1).str("Second goal").str("Past the end").bytes());
    EXPECT_STREQ(cm.goals[0].name, "");
    EXPECT_STREQ(cm.goals[1].name, "Second goal");
    receive(1, Packet(0xA8).u8(4).i32(1).u8(1).u8(0).str("An event name longer than its thirty-one").bytes());
    // The name is cut to 31 characters, leaving room for the terminator.
    EXPECT_STREQ(cm.events[0].name, "An event name longer than its t");

    // This sub-code has no body. It only asks the client to acknowledge, and the single message
    // found below shows that the four packets before it were not answered.
    receive(1, Packet(0xA8).u8(5).bytes());
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_CAMPAIGN_INFO_ACK);
    const std::vector<Bytes> up = reliable_on(5);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(netplayer_states(up[0]), (std::vector<std::pair<int, int>>{{100, NETPLAYER_STATE_CAMPAIGN_INFO_ACK}}));

    // Sub-codes 0 and above 5 consume only their sub-code byte: the packet
    // behind them is read.
    for (int sub : {0, 6, 200}) {
        SCOPED_TRACE(sub);
        net_players[0].state = NETPLAYER_STATE_JOINED;
        // Both packets go in as one buffer. If the handler took more or fewer bytes than the
        // unknown sub-code, the walk would not find the acknowledging packet behind it, and the
        // state would stay at joined.
        Bytes both = Packet(0xA8).u8(sub).bytes();
        const Bytes ack = Packet(0xA8).u8(5).bytes();
        both.insert(both.end(), ack.begin(), ack.end());
        receive(1, both);
        EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_CAMPAIGN_INFO_ACK);
    }
    EXPECT_EQ(drops(), 0);
}

TEST_F(MultiCampaign, MalformedCountsAreDroppedAndChangeNothing)
{
    become(NetRole::CLIENT);
    // A good list first, so that every bad packet has something it could damage.
    receive(1, Packet(0xA7).u8(3).i32(2).u8(0).u8(2).str("a.cv2").str("b.cv2").bytes());
    struct Case {
        const char *what;
        Bytes packet;
    } cases[] = {
        {"a list of 101 missions", Packet(0xA7).u8(3).i32(101).u8(0).u8(1).str("x.cv2").bytes()},
        {"a list of -1 missions", Packet(0xA7).u8(3).i32(-1).u8(0).u8(0).bytes()},
        {"names past the list's count", Packet(0xA7).u8(3).i32(1).u8(0).u8(2).str("x.cv2").str("y.cv2").bytes()},
        {"results of mission 100", Packet(0xA7).u8(2).u8(100).u8(0xFF).str("x.cv2").u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).bytes()},
        {"a next mission of 100", Packet(0xA7).u8(2).u8(0).u8(100).str("x.cv2").u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).bytes()},
        {"goal states past the goal count",
         Packet(0xA7).u8(2).u8(0).u8(1).str("x.cv2").u8(1).u8(0).u8(0).u8(2).u8(1).u8(1).u8(0).u8(0).bytes()},
        {"a ship class of 130", Packet(0xA7).u8(0).u8(1).u8(1).u8(130).u8(0).bytes()},
        {"131 ship classes", Packet(0xA7).u8(0).u8(1).u8(131).bytes()},
        {"a weapon class of 200", Packet(0xA7).u8(0).u8(1).u8(0).u8(1).u8(200).bytes()},
        {"a pool that is neither", Packet(0xA7).u8(0).u8(2).bytes()},
        {"an update list of 101 missions", Packet(0xA8).u8(1).i32(101).bytes()},
        {"states of mission -1", Packet(0xA8).u8(2).i32(-1).u8(0).u8(0).bytes()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = drops();
        net_players[0].state = NETPLAYER_STATE_MISSION_LOADED;
        // All classes are allowed beforehand. The pool with weapon 200 has an empty ship list in
        // front of the bad index, so a handler storing ships before it had checked the weapons
        // would clear these flags.
        std::memset(Campaign.ships_allowed, 1, sizeof(Campaign.ships_allowed));
        receive(1, c.packet);
        // Exactly one more drop: the packet is refused as a whole, and its leftover bytes are not
        // taken for further packets.
        EXPECT_EQ(drops(), before + 1);
        ASSERT_EQ(Campaign.num_missions, 2);
        EXPECT_STREQ(Campaign.missions[0].name, "a.cv2");
        EXPECT_EQ(Campaign.missions[0].num_goals, 0);
        EXPECT_EQ(Campaign.current_mission, -1);
        EXPECT_EQ(Campaign.ships_allowed[0], 1);
        // The pool cases must not be acknowledged, or the server would count this player as ready
        // with a pool that was refused.
        EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_MISSION_LOADED);
    }
    // Results for a mission the list does not hold are read and left alone.
    receive(1, Packet(0xA7).u8(2).u8(5).u8(0xFF).str("x.cv2").u8(1).u8(0).u8(0).u8(1).u8(1).u8(0).u8(0).bytes());
    EXPECT_EQ(Campaign.missions[5].num_goals, 0);
    EXPECT_EQ(Campaign.current_mission, -1);
}

// ---------------------------------------------------------------------------
// The debriefing's choices.

TEST_F(MultiCampaign, ContinueReplayAndTheEndOfTheCampaign)
{
    start_convoy();
    // The debriefing evaluated the first mission's branch.
    mission_campaign_eval_next();
    ASSERT_EQ(Campaign.next_mission, 1);

    // Nothing chosen yet.
    recorder_->clear();
    // The argument is the choice: 0 for none yet, 1 to continue, 2 to replay.
    multi_campaign_do_debrief(0);
    EXPECT_TRUE(recorder_->calls().empty());
    EXPECT_TRUE(pending_events().empty());

    // Continue: the second mission through the pre-briefing sync.
    multi_sync_mode = MULTI_SYNC_NONE;
    multi_campaign_do_debrief(1);
    EXPECT_EQ(recorder_->count("reset_players_for_mission"), 1);
    EXPECT_EQ(Campaign.current_mission, 1);
    EXPECT_STREQ(Current_mission_filename, "mp-convoy2.cv2");
    EXPECT_STREQ(netgame.mission_name, "mp-convoy2.cv2");
    EXPECT_EQ(netgame.state, NETGAME_STATE_MISSION_SYNC);
    EXPECT_EQ(recorder_->texts("game_update"), std::vector<std::string>{"-1"});
    EXPECT_EQ(multi_sync_mode, MULTI_SYNC_PRE_BRIEFING);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_MULTI_MISSION_SYNC});

    // Replay: the same mission again, the campaign not advanced.
    gameseq_init();
    recorder_->clear();
    netgame.state = NETGAME_STATE_DEBRIEF;
    multi_sync_mode = MULTI_SYNC_NONE;
    // This mission is the last, so its evaluation finds no next one. Replay has to stay at mission
    // 1 all the same and must not treat this as the end of the campaign.
    mission_campaign_eval_next();
    multi_campaign_do_debrief(2);
    EXPECT_EQ(Campaign.current_mission, 1);
    EXPECT_STREQ(Current_mission_filename, "mp-convoy2.cv2");
    EXPECT_EQ(netgame.state, NETGAME_STATE_MISSION_SYNC);
    EXPECT_EQ(recorder_->count("reset_players_for_mission"), 0);
    EXPECT_EQ(multi_sync_mode, MULTI_SYNC_PRE_BRIEFING);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_MULTI_MISSION_SYNC});

    // Continue after the last mission: back to the host setup, no campaign
    // done notice.
    gameseq_init();
    recorder_->clear();
    transport_->clear();
    netgame.state = NETGAME_STATE_DEBRIEF;
    mission_campaign_eval_next();
    ASSERT_EQ(Campaign.next_mission, -1);
    multi_campaign_do_debrief(1);
    EXPECT_EQ(Campaign.current_mission, -1);
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    EXPECT_EQ(recorder_->texts("game_update"), std::vector<std::string>{"-1"});
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_MULTI_HOST_SETUP});
    for (const Bytes &m : reliable_on(11)) {
        // The length is tested first, so a shorter message is never indexed past its end. The
        // bytes looked for are those of the campaign done packet, 0xA7 followed by 1.
        EXPECT_FALSE(m.size() >= 2 && m[0] == 0xA7 && m[1] == 1) << "no campaign done";
    }

    // With no current mission left, the debriefing's choice does nothing.
    gameseq_init();
    recorder_->clear();
    // The end of the campaign left current_mission at -1, so a repeated choice finds nothing to
    // act on and does not post a second move to the host setup.
    multi_campaign_do_debrief(1);
    EXPECT_TRUE(recorder_->calls().empty());
    EXPECT_TRUE(pending_events().empty());
}

TEST_F(MultiCampaign, AStandaloneServerGoesToItsMainStateAtTheEnd)
{
    // Started by hand because start_convoy() would become the ordinary server again and lose the
    // standalone bit.
    become(NetRole::SERVER, true);
    multi_campaign_start("mp-convoy.cc2");
    EXPECT_STREQ(netgame.mission_name, "mp-convoy.cv2");
    // Two rounds of evaluating and continuing: the first moves to mission 1, the second finds none
    // left. Only the second goes to the standalone main state, where the ordinary server goes to
    // the host setup.
    mission_campaign_eval_next();
    multi_campaign_do_debrief(1);
    EXPECT_STREQ(netgame.mission_name, "mp-convoy2.cv2");
    gameseq_init();
    mission_campaign_eval_next();
    multi_campaign_do_debrief(1);
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_STANDALONE_MAIN});
}

TEST_F(MultiCampaign, AClientDecidesNothingInTheDebriefing)
{
    // The server's start fills the Campaign record, which become() keeps. The client thus holds a
    // campaign with a next mission ready, and only its role stops it from advancing.
    start_convoy();
    mission_campaign_eval_next();
    become(NetRole::CLIENT);
    multi_campaign_do_debrief(1);
    EXPECT_EQ(Campaign.current_mission, 0);
    EXPECT_TRUE(pending_events().empty());
    EXPECT_TRUE(recorder_->calls().empty());
}

}  // namespace
