// Team-versus-team play: dealing the teams over the participants (observers
// and a standalone server mixed in), newcomers balancing them, team
// requests through the TEAM_UPDATE handler as the walk hands it a client's
// packet, the captains after departures (through the real PLAYER_LEFT and
// removal), validity, the team list on both ends, the teams' points from
// the built kill crediting and goals of our team mission, its ships taking
// their wing's team, and the match result's chat lines. Packets are caught
// by the recording transport.

#include "network/multi_team.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/scoring.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

void no_event(int, int) {}
void no_state(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

const uint OBSERVER = NPF_OBSERVER;
const uint OBSERVER_PLAYER = NPF_OBSERVER | NPF_OBSERVER_PLAYER;
const uint CAPTAIN = NPF_TEAM_CAPTAIN;
const uint LOCKED = NPF_TEAM_LOCKED;

void put_short(Bytes &b, int v)
{
    b.push_back((ubyte)(v & 0xFF));
    b.push_back((ubyte)((v >> 8) & 0xFF));
}

void put_int(Bytes &b, int v)
{
    for (int i = 0; i < 4; i++) {
        b.push_back((ubyte)(((uint)v >> (8 * i)) & 0xFF));
    }
}

struct record {
    int id;
    int flags;  // 0x1 team 1, 0x2 captain
};

Bytes team_list(const std::vector<record> &records)
{
    Bytes b = {0x25, 0};
    for (const record &r : records) {
        b.push_back(0);
        put_short(b, r.id);
        b.push_back((ubyte)r.flags);
    }
    b.push_back(0xFF);
    return b;
}

Bytes team_request(int id, int team)
{
    Bytes b = {0x25, 1};
    put_short(b, id);
    put_int(b, team);
    return b;
}

Bytes player_left(int id)
{
    Bytes b = {0xC2, 255};
    put_short(b, id);
    return b;
}

Bytes host_changed(int id, int value)
{
    Bytes b = {0xB9};
    put_short(b, id);
    put_int(b, value);
    return b;
}

Bytes chat_text(int from_id, const std::string &text)
{
    Bytes b = {0xC3};
    put_short(b, from_id);
    put_int(b, MULTI_MSG_TYPE_NO_SENDER);
    b.push_back(MULTI_MSG_ALL);
    put_int(b, (int)text.size());
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

bool contains(const Bytes &hay, const Bytes &needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// The packets of one type in a stream whose other packets this family's
// tests do not parse: counts the type bytes that open a team packet.
int team_packets(const Bytes &stream)
{
    int n = 0;
    for (size_t i = 0; i + 1 < stream.size(); i++) {
        n += stream[i] == 0x25 && (stream[i + 1] == 0 || stream[i + 1] == 1) ? 1 : 0;
    }
    return n;
}

class TeamPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        std::memcpy(saved_scores_, teamplay_scores, sizeof(saved_scores_));
        saved_teams_ = Num_teams;
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            std::snprintf(pilots_[i].callsign, sizeof(pilots_[i].callsign), "Pilot%d", i);
        }
    }
    void TearDown() override
    {
        role_.reset();
        recorder_.reset();
        transport_.reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        log_.reset();
        net_clock_set(nullptr);
        std::memcpy(teamplay_scores, saved_scores_, sizeof(saved_scores_));
        Num_teams = saved_teams_;
        saved_.reset();
    }

    // This machine as the server (entry 0, id 100) of a team game that is
    // forming: the host, or a standalone server.
    void become_server(bool standalone)
    {
        reset_world(NetRole::SERVER);
        net_player &self = net_players[0];
        if (!standalone) {
            self.flags |= NPF_HOST;
            self.pilot = &pilots_[0];
        }
        self.addr = test_address(1);
        netgame.server = &self;
    }
    // This machine as a client (entry 0, id 100) of a server that hosts
    // (entry 1, id 101).
    void become_client()
    {
        reset_world(NetRole::CLIENT);
        net_players[0].addr = test_address(2);
        net_players[0].pilot = &pilots_[0];
        add(1, NPF_SERVER | NPF_HOST, 0).addr = test_address(1);
        netgame.server = &net_players[1];
    }
    void reset_world(NetRole::Role role)
    {
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        netgame.type_flags = 0x2;
        netgame.state = NETGAME_STATE_FORMING;
        netgame.server_addr = test_address(1);
        role_.reset(new NetRole(role));
        net_player &self = net_players[0];
        self.player_id = 100;
        self.reliable_socket = 5;
        transport_->clear();
        recorder_->clear();
    }
    net_player &add(int index, uint flags, int team)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = test_address(20 + index);
        np.pilot = &pilots_[index];
        np.team = team;
        return np;
    }
    void receive(int from, const Bytes &bytes)
    {
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 1);
    }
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
    // The entries with the captain mark, in index order.
    static std::vector<int> captains()
    {
        std::vector<int> out;
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            if ((net_players[i].flags & NPF_CONNECTED) && (net_players[i].flags & NPF_TEAM_CAPTAIN)) {
                out.push_back(i);
            }
        }
        return out;
    }
    // The team list the server should send now: every connected entry but
    // a standalone server.
    static Bytes current_team_list()
    {
        std::vector<record> records;
        for (const net_player &np : net_players) {
            if (!(np.flags & NPF_CONNECTED) || ((np.flags & NPF_SERVER) && !(np.flags & NPF_HOST))) {
                continue;
            }
            records.push_back({np.player_id, (np.team == 1 ? 1 : 0) | ((np.flags & NPF_TEAM_CAPTAIN) ? 2 : 0)});
        }
        return team_list(records);
    }

    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    player pilots_[MAX_NET_PLAYERS] = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    int saved_scores_[MULTI_TEAM_COUNT] = {};
    int saved_teams_ = 1;
};

// ---------------------------------------------------------------------------
// Dealing and balancing.

// For 0 to 12 participants: the first half (at least one) in index order on
// team 0, the rest on team 1, the first of each team its captain, locks
// cleared; a plain observer is passed over but listed, a standalone server
// neither; the list goes to every client; valid only with 1 to 4 a side.
TEST_F(TeamPlay, DealingPutsTheFirstHalfOfTheParticipantsOnTeamZero)
{
    for (int k = 0; k <= MAX_NET_PLAYERS; k++) {
        SCOPED_TRACE("participants " + std::to_string(k));
        // A standalone server and an observer take two entries while they
        // fit; beyond, the host's own entry plays.
        const bool standalone = k <= MAX_NET_PLAYERS - 2;
        become_server(standalone);
        std::vector<int> participants;
        int observer = -1;
        if (standalone) {
            observer = 1;
            add(observer, OBSERVER, 1).flags |= CAPTAIN | LOCKED;
        } else {
            participants.push_back(0);
        }
        for (int i = standalone ? 2 : 1; (int)participants.size() < k; i++) {
            // Every third participant is an observer who was a player.
            const uint flags = participants.size() % 3 == 2 ? OBSERVER_PLAYER : 0;
            add(i, flags | CAPTAIN | LOCKED, 1);
            participants.push_back(i);
        }
        if (!standalone && k < MAX_NET_PLAYERS) {
            observer = k;
            add(observer, OBSERVER, 1);
        }

        teamplay_reset_teams();

        const int first = k <= 1 ? 1 : k / 2;
        std::vector<int> expected_captains;
        for (int n = 0; n < (int)participants.size(); n++) {
            const net_player &np = net_players[participants[n]];
            EXPECT_EQ(np.team, n < first ? 0 : 1) << "entry " << participants[n];
            EXPECT_FALSE(np.flags & LOCKED) << "entry " << participants[n];
            if (n == 0 || n == first) {
                expected_captains.push_back(participants[n]);
            }
        }
        std::sort(expected_captains.begin(), expected_captains.end());
        EXPECT_EQ(captains(), expected_captains);
        EXPECT_EQ(teamplay_teams_valid(), k >= 2 && k <= 8 ? 1 : 0);
        const int client = standalone ? 1 : (k > 1 ? 1 : -1);
        if (client > 0) {
            EXPECT_EQ(reliable_on(10 + client), current_team_list());
        }
        if (observer >= 0) {
            EXPECT_FALSE(net_players[observer].flags & CAPTAIN);
        }
    }
}

// A newcomer the join put on a team goes to team 1 when team 0 has more
// participants counting it, else to team 0 (so one alone goes to team 1);
// it ends unlocked, captain of a team that had none, and everybody hears
// the teams.
TEST_F(TeamPlay, NewcomersBalanceTheTeams)
{
    struct Case {
        int team0;
        int team1;
        int joined_on;
        int expected;
    } cases[] = {
        {2, 2, 0, 1}, {2, 3, 0, 0}, {3, 2, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0},
        {1, 0, 1, 0}, {4, 3, 1, 0}, {4, 2, 1, 1}, {0, 1, 0, 0}, {1, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.team0) + " and " + std::to_string(c.team1) + ", joined on team " +
                     std::to_string(c.joined_on));
        become_server(true);
        int next = 1;
        for (int t = 0; t < 2; t++) {
            for (int n = 0; n < (t == 0 ? c.team0 : c.team1); n++) {
                add(next++, n == 0 ? CAPTAIN : 0, t);
            }
        }
        // A plain observer on team 0 is not counted.
        add(next++, OBSERVER, 0);
        const int newcomer = next;
        add(newcomer, LOCKED, c.joined_on);

        teamplay_assign_new_player(&net_players[newcomer]);

        const net_player &np = net_players[newcomer];
        EXPECT_EQ(np.team, c.expected);
        EXPECT_FALSE(np.flags & LOCKED);
        const int members = c.expected == 0 ? c.team0 : c.team1;
        EXPECT_EQ((np.flags & CAPTAIN) != 0, members == 0);
        EXPECT_EQ(reliable_on(10 + newcomer), current_team_list());
    }

    // Let into a running mission on the team the host answered, it stays
    // there; without an answer it is balanced as any newcomer.
    for (int given : {0, 1, -1}) {
        SCOPED_TRACE("in flight, given team " + std::to_string(given));
        become_server(true);
        add(1, CAPTAIN, 0);
        add(2, CAPTAIN, 1);
        add(3, 0, 1);
        add(4, NPF_INGAME_JOIN, given);
        teamplay_assign_new_player(&net_players[4]);
        EXPECT_EQ(net_players[4].team, given >= 0 ? given : 0);
        EXPECT_EQ(reliable_on(11), current_team_list());
    }

    // An observer, or a game without teams, changes nothing and sends nothing.
    for (bool observer : {true, false}) {
        SCOPED_TRACE(observer ? "observer" : "no team game");
        become_server(true);
        add(1, 0, 0);
        add(2, observer ? OBSERVER : 0, 0);
        netgame.type_flags = observer ? 0x2 : NG_TYPE_COOP;
        teamplay_assign_new_player(&net_players[2]);
        EXPECT_EQ(net_players[2].team, 0);
        EXPECT_TRUE(reliable_on(12).empty());
    }
}

// Placed at its accept, the newcomer keeps its team when it reports itself
// joined: the team list goes out again and nobody moves.
TEST_F(TeamPlay, ANewcomerKeepsItsTeamWhenItHasJoined)
{
    become_server(true);
    add(1, CAPTAIN, 0);
    add(2, 0, 0);
    add(3, CAPTAIN, 1);
    add(4, 0, 1);
    net_player &newcomer = add(5, 0, 0);
    newcomer.state = NETPLAYER_STATE_JOINING;
    teamplay_assign_new_player(&newcomer);
    ASSERT_EQ(newcomer.team, 1);
    transport_->clear();

    Bytes joined = {0xE4, 0};
    put_short(joined, 105);
    put_int(joined, NETPLAYER_STATE_JOINED);
    put_int(joined, -1);
    put_int(joined, -1);
    joined.push_back(0);
    joined.push_back(0xFF);
    receive(5, joined);

    EXPECT_EQ(newcomer.state, NETPLAYER_STATE_JOINED);
    EXPECT_EQ(newcomer.team, 1);
    EXPECT_TRUE(contains(reliable_on(15), current_team_list()));
}

// ---------------------------------------------------------------------------
// Requests.

// On a standalone server with the host as a client: requests through the
// handler as they arrive from the players. The host moves anybody, locked
// or not, and locks them; another player only itself, and only unlocked;
// a team other than 0 or 1 or an unknown player changes nothing. Every
// change keeps the captains and is announced; a refusal sends nothing.
TEST_F(TeamPlay, RequestsFollowTheLockAndTheHostsAuthority)
{
    struct Case {
        const char *what;
        int sender;
        int target;  // entry, or -1 for an unknown id
        int team;
        bool target_locked;
        bool changed;
        std::vector<int> captains_after;
    } cases[] = {
        {"a player asks for the other team", 2, 2, 1, false, true, {1, 3}},
        {"a player whose team is locked", 2, 2, 1, true, false, {1, 3}},
        {"a player asks to move another", 2, 4, 0, false, false, {1, 3}},
        {"a player asks to move the host", 2, 1, 1, false, false, {1, 3}},
        {"the host moves a locked player", 1, 4, 0, true, true, {1, 3}},
        {"the host moves another's captain", 1, 3, 0, false, true, {1, 4}},
        {"the host moves itself", 1, 1, 1, false, true, {2, 3}},
        {"the host asks for team 2", 1, 4, 2, false, false, {1, 3}},
        {"a player asks for team -1", 2, 2, -1, false, false, {1, 3}},
        {"an unknown player", 1, -1, 1, false, false, {1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_server(true);
        add(1, NPF_HOST | CAPTAIN, 0);
        add(2, 0, 0);
        add(3, CAPTAIN, 1);
        add(4, 0, 1);
        netgame.host = &net_players[1];
        if (c.target >= 0 && c.target_locked) {
            net_players[c.target].flags |= LOCKED;
        }
        const int team_before = c.target >= 0 ? net_players[c.target].team : 0;

        receive(c.sender, team_request(c.target >= 0 ? 100 + c.target : 555, c.team));

        EXPECT_EQ(log_->contents().find("Dropped"), std::string::npos) << log_->contents();
        if (c.target >= 0) {
            const net_player &np = net_players[c.target];
            EXPECT_EQ(np.team, c.changed ? c.team : team_before);
            EXPECT_EQ((np.flags & LOCKED) != 0, c.changed ? c.sender == 1 : c.target_locked);
        }
        EXPECT_EQ(captains(), c.captains_after);
        const Bytes to_other = reliable_on(12);
        if (c.changed) {
            EXPECT_EQ(to_other, current_team_list());
        } else {
            EXPECT_EQ(team_packets(to_other), 0);
        }
    }
}

// A client takes a request from its hosting server under the same rule and
// announces nothing; its own request goes to the server, a bad team nowhere.
TEST_F(TeamPlay, AClientAppliesRequestsQuietlyAndSendsItsOwn)
{
    become_client();
    add(2, 0, 0);
    add(3, LOCKED, 1);
    receive(1, team_request(102, 1));
    receive(1, team_request(103, 0));
    EXPECT_EQ(net_players[2].team, 1);
    EXPECT_TRUE(net_players[2].flags & LOCKED);
    EXPECT_EQ(net_players[3].team, 0);
    EXPECT_TRUE(transport_->sent().empty() && reliable_on(5).empty());

    teamplay_request_team(local_net_player, 1);
    teamplay_request_team(local_net_player, 3);
    EXPECT_EQ(reliable_on(5), team_request(100, 1));
    EXPECT_EQ(net_players[0].team, 0) << "the server decides";
}

// The server's own request form: at once, locked only when the server is
// the host, the captains kept (the calling screen announces).
TEST_F(TeamPlay, TheServerSetsATeamAtOnce)
{
    for (bool standalone : {false, true}) {
        SCOPED_TRACE(standalone ? "standalone" : "host");
        become_server(standalone);
        add(1, CAPTAIN, 0);
        add(2, 0, 0);
        add(3, CAPTAIN, 1);
        teamplay_request_team(&net_players[1], 1);
        EXPECT_EQ(net_players[1].team, 1);
        EXPECT_EQ((net_players[1].flags & LOCKED) != 0, !standalone);
        EXPECT_FALSE(net_players[1].flags & CAPTAIN);
        EXPECT_TRUE(net_players[standalone ? 2 : 0].flags & CAPTAIN) << "team 0 has a captain again";
        teamplay_request_team(&net_players[2], 5);
        EXPECT_EQ(net_players[2].team, 0);
    }
}

// ---------------------------------------------------------------------------
// The team list.

// A client takes the server's list: teams and captain marks, unknown ids
// skipped. A list of more records than there are net players, or one whose
// end marker is missing, is dropped whole; the server never takes one.
TEST_F(TeamPlay, AClientTakesOnlyAWholeTeamList)
{
    become_client();
    add(2, CAPTAIN, 0);
    add(3, 0, 0);
    receive(1, team_list({{100, 1}, {102, 0}, {103, 3}, {777, 3}}));
    EXPECT_EQ(net_players[0].team, 1);
    EXPECT_EQ(net_players[2].team, 0);
    EXPECT_FALSE(net_players[2].flags & CAPTAIN);
    EXPECT_EQ(net_players[3].team, 1);
    EXPECT_TRUE(net_players[3].flags & CAPTAIN);

    std::vector<record> thirteen(MAX_NET_PLAYERS + 1, record{102, 3});
    receive(1, team_list(thirteen));
    Bytes cut = team_list({{102, 3}});
    cut.pop_back();
    receive(1, cut);
    EXPECT_EQ(net_players[2].team, 0);
    EXPECT_FALSE(net_players[2].flags & CAPTAIN);
    EXPECT_NE(log_->contents().find("Dropped"), std::string::npos) << log_->contents();

    // Twelve records are a whole list.
    std::vector<record> twelve(MAX_NET_PLAYERS, record{102, 3});
    receive(1, team_list(twelve));
    EXPECT_EQ(net_players[2].team, 1);

    become_server(false);
    add(1, 0, 0);
    receive(1, team_list({{101, 3}}));
    EXPECT_EQ(net_players[1].team, 0);
    EXPECT_FALSE(net_players[1].flags & CAPTAIN);
}

// The list names every connected player but a standalone server, observers
// included, in index order; a client sends none.
TEST_F(TeamPlay, TheTeamListNamesEveryoneButAStandaloneServer)
{
    become_server(true);
    add(1, CAPTAIN, 0);
    add(3, OBSERVER, 1);
    add(5, CAPTAIN, 1);
    teamplay_send_team_update();
    EXPECT_EQ(reliable_on(11), team_list({{101, 2}, {103, 1}, {105, 3}}));

    become_client();
    teamplay_send_team_update();
    EXPECT_TRUE(reliable_on(5).empty());
}

// ---------------------------------------------------------------------------
// Validity.

TEST_F(TeamPlay, TeamsAreValidWithOneCaptainAndOneToFourParticipantsEach)
{
    struct Seat {
        uint flags;
        int team;
    };
    struct Case {
        const char *what;
        std::vector<Seat> seats;  // entries 1 on
        int valid;
    } cases[] = {
        {"one a side", {{CAPTAIN, 0}, {CAPTAIN, 1}}, 1},
        {"four a side", {{CAPTAIN, 0}, {0, 0}, {0, 0}, {0, 0}, {CAPTAIN, 1}, {0, 1}, {0, 1}, {0, 1}}, 1},
        {"five against three", {{CAPTAIN, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {CAPTAIN, 1}, {0, 1}, {0, 1}}, 0},
        {"one participant", {{CAPTAIN, 0}}, 0},
        {"team 1 without a captain", {{CAPTAIN, 0}, {0, 1}}, 0},
        {"two captains on team 0", {{CAPTAIN, 0}, {CAPTAIN, 0}, {CAPTAIN, 1}}, 0},
        {"an observer's captain mark does not count", {{CAPTAIN, 0}, {OBSERVER | CAPTAIN, 1}, {0, 1}}, 0},
        {"an observer who was a player counts", {{CAPTAIN, 0}, {OBSERVER_PLAYER | CAPTAIN, 1}}, 1},
        {"observers do not fill a team", {{CAPTAIN, 0}, {0, 0}, {0, 0}, {0, 0}, {OBSERVER, 0}, {CAPTAIN, 1}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_server(true);
        for (size_t i = 0; i < c.seats.size(); i++) {
            add((int)i + 1, c.seats[i].flags, c.seats[i].team);
        }
        EXPECT_EQ(teamplay_teams_valid(), c.valid);
    }
}

// Locking marks every participant and leaves observers alone.
TEST_F(TeamPlay, LockingMarksTheParticipants)
{
    become_server(true);
    add(1, 0, 0);
    add(2, OBSERVER, 0);
    add(3, OBSERVER_PLAYER, 1);
    teamplay_lock_teams();
    EXPECT_TRUE(net_players[1].flags & LOCKED);
    EXPECT_FALSE(net_players[2].flags & LOCKED);
    EXPECT_TRUE(net_players[3].flags & LOCKED);
    EXPECT_FALSE(net_players[0].flags & LOCKED) << "a standalone server has no team";
}

// ---------------------------------------------------------------------------
// Departures.

// A client leaves (PLAYER_LEFT from it, the server removes it): while
// forming, or with both captains still there, the captains are kept and
// announced; a lost captain ends the game outside a mission (13); in
// flight a team left empty ends it (11, 12), and a lost captain is
// replaced by the team's first participant, announced with HOST_CHANGED 1.
TEST_F(TeamPlay, CaptainsAfterDepartures)
{
    struct Seat {
        uint flags;
        int team;
    };
    const std::vector<Seat> Four = {{NPF_HOST, 0}, {CAPTAIN, 0}, {CAPTAIN, 1}, {0, 1}};
    struct Case {
        const char *what;
        int state;
        bool flying;
        std::vector<Seat> seats;  // entries 1 on; entry 1 hosts
        int leaver;
        int quit_error;  // -1 none
        std::vector<int> captains_after;
        int announced;  // entry announced as a new captain, -1 none
    } cases[] = {
        {"forming: team 0's captain", NETGAME_STATE_FORMING, false, Four, 2, -1, {1, 3}, -1},
        {"forming: team 1's last player", NETGAME_STATE_FORMING, false,
         {{NPF_HOST, 0}, {CAPTAIN, 0}, {CAPTAIN, 1}}, 3, -1, {2}, -1},
        {"briefing: a player who is no captain", NETGAME_STATE_BRIEFING, false, Four, 4, -1, {2, 3}, -1},
        {"briefing: team 0's captain", NETGAME_STATE_BRIEFING, false, Four, 2, 13, {3}, -1},
        {"flight: team 0's last player", NETGAME_STATE_IN_MISSION, true,
         {{NPF_HOST, 1}, {CAPTAIN, 0}, {CAPTAIN, 1}}, 2, 11, {3}, -1},
        {"flight: team 1's last player", NETGAME_STATE_IN_MISSION, true,
         {{NPF_HOST, 0}, {CAPTAIN, 0}, {CAPTAIN, 1}}, 3, 12, {2}, -1},
        {"flight: team 1's captain", NETGAME_STATE_IN_MISSION, true, Four, 3, -1, {2, 4}, 4},
        {"flight: team 0's captain", NETGAME_STATE_IN_MISSION, true, Four, 2, -1, {1, 3}, 1},
        {"flight: a player who is no captain", NETGAME_STATE_IN_MISSION, true, Four, 4, -1, {2, 3}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_server(true);
        for (size_t i = 0; i < c.seats.size(); i++) {
            add((int)i + 1, c.seats[i].flags, c.seats[i].team);
        }
        netgame.host = &net_players[1];
        netgame.state = c.state;
        if (c.flying) {
            game_mode |= GM_IN_MISSION;
        }

        receive(c.leaver, player_left(100 + c.leaver));

        EXPECT_FALSE(net_players[c.leaver].flags & NPF_CONNECTED);
        const std::vector<std::string> quits = recorder_->texts("request_quit");
        if (c.quit_error < 0) {
            EXPECT_TRUE(quits.empty());
            EXPECT_EQ(captains(), c.captains_after);
            EXPECT_TRUE(contains(reliable_on(11), current_team_list()));
        } else {
            EXPECT_EQ(quits, std::vector<std::string>{"0 -1 " + std::to_string(c.quit_error) + " -1"});
        }
        const Bytes to_host = reliable_on(11);
        for (int i = 1; i <= 4; i++) {
            EXPECT_EQ(contains(to_host, host_changed(100 + i, 1)), i == c.announced) << "entry " << i;
        }
        game_mode &= ~GM_IN_MISSION;
    }
}

// ---------------------------------------------------------------------------
// The points and the result.

// Only the server of a team game adds, for team 0 or 1.
TEST_F(TeamPlay, ScoresAddOnlyOnTheServerOfATeamGame)
{
    struct Case {
        const char *what;
        bool server;
        uint type;
        int team;
        int expected0;
        int expected1;
    } cases[] = {
        {"server, team 0", true, 0x2, 0, 7, 0}, {"server, team 1", true, 0x4, 1, 0, 7},
        {"server, team 2", true, 0x2, 2, 0, 0}, {"server, team -1", true, 0x2, -1, 0, 0},
        {"client", false, 0x2, 0, 0, 0},        {"cooperative game", true, NG_TYPE_COOP, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.server) {
            become_server(false);
        } else {
            become_client();
        }
        netgame.type_flags = c.type;
        teamplay_reset_scores();
        teamplay_add_score(10, c.team);
        teamplay_add_score(-3, c.team);
        EXPECT_EQ(teamplay_scores[0], c.expected0);
        EXPECT_EQ(teamplay_scores[1], c.expected1);
    }
}

// The lines of the result go as chat to every player and show here.
TEST_F(TeamPlay, TheMatchResultIsToldAsChatLines)
{
    const std::string Rule = "----****";
    struct Case {
        int teams;
        int points0;
        int points1;
        std::vector<std::string> middle;
    } cases[] = {
        {2, 0, 0, {"<Team 1 had 0 points>", "<Team 2 had 0 points>", "<Match was a tie>"}},
        {2, 5, -3, {"<Team 1 had 5 points>", "<Team 2 had -3 points>", "<Team 1 (green) is the winner>"}},
        {2, -3, -5, {"<Team 1 had -3 points>", "<Team 2 had -5 points>", "<Match was a tie>"}},
        {2, -3, 4, {"<Team 1 had -3 points>", "<Team 2 had 4 points>", "<Team 2 (red) is the winner>"}},
        {2, 3, 9, {"<Team 1 had 3 points>", "<Team 2 had 9 points>", "<Team 2 (red) is the winner>"}},
        {2, 7, 7, {"<Team 1 had 7 points>", "<Team 2 had 7 points>", "<Match was a tie>"}},
        {2, -1, -1, {"<Team 1 had -1 points>", "<Team 2 had -1 points>", "<Match was a tie>"}},
        {1, 5, 0, {"<Team 1 had 5 points>", "<Team 1 (green) is the winner>"}},
        {0, 3, 9, {"<Match was a tie>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.points0) + " against " + std::to_string(c.points1) + ", teams " +
                     std::to_string(c.teams));
        become_server(false);
        add(1, 0, 1);
        Num_teams = c.teams;
        teamplay_scores[0] = c.points0;
        teamplay_scores[1] = c.points1;
        teamplay_report_match_result();
        std::vector<std::string> lines = {Rule};
        lines.insert(lines.end(), c.middle.begin(), c.middle.end());
        lines.push_back(Rule);
        EXPECT_EQ(recorder_->chat_lines(), lines);
        Bytes sent;
        for (const std::string &l : lines) {
            const Bytes one = chat_text(100, l);
            sent.insert(sent.end(), one.begin(), one.end());
        }
        EXPECT_EQ(reliable_on(11), sent);
    }

    become_client();
    teamplay_report_match_result();
    EXPECT_TRUE(recorder_->chat_lines().empty());
}

// ---------------------------------------------------------------------------
// Our team mission.

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The server of a team game plays our team mission: kills of the other
// team's ships add to the killer's team, kills of its own subtract, and
// the goals and events of a team add their scores to it, all times the
// skill factor.
TEST(TeamMission, KillsGoalsAndEventsScoreForTheirTeams)
{
    testutil::SavedNetState saved;
    NetRole role(NetRole::SERVER);
    netgame.type_flags = 0x2;
    net_players[0].flags |= NPF_HOST;
    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_multiplayer(true);
    ASSERT_TRUE(runner.start("mp-border.cv2")) << runner.report_text();
    teamplay_reset_scores();

    const int alpha = runner.ship_objnum("Alpha 1");
    ASSERT_GE(alpha, 0);
    net_players[0].pilot = Player;
    multi_bind_player_to_ship(0, &obj_array[alpha], Ships[obj_array[alpha].instance].ship_class);
    const float factor = scoring_skill_factor();

    struct Kill {
        const char *victim;
        int sign;
    } kills[] = {{"Zeta 2", 1}, {"Alpha 3", -1}};
    int expected = 0;
    for (const Kill &k : kills) {
        SCOPED_TRACE(k.victim);
        const int victim = runner.ship_objnum(k.victim);
        ASSERT_GE(victim, 0);
        ship *dead = &Ships[obj_array[victim].instance];
        ASSERT_GT(dead->kill_score, 0);
        scoring_add_damage(&obj_array[victim], &obj_array[alpha], 500.0f);
        scoring_eval_kill(&obj_array[victim]);
        expected += k.sign * (int)(factor * (float)dead->kill_score);
        EXPECT_EQ(teamplay_scores[0], expected);
        EXPECT_EQ(teamplay_scores[1], 0);
    }

    // Depot Zeta falls: team 0's goal and event score for team 0.
    const mission_goal *take = MissionRunner::goal("Take Depot Zeta");
    const mission_event *down = MissionRunner::event("Depot Zeta down");
    ASSERT_NE(take, nullptr);
    ASSERT_NE(down, nullptr);
    ASSERT_GT(take->score, 0);
    ASSERT_GT(down->score, 0);
    runner.kill_ship("Depot Zeta");
    ASSERT_TRUE(runner.wait_for([&] { return take->status == GOAL_COMPLETE && down->result != 0; }, 20.0f))
        << runner.report_text();
    expected += (int)((float)take->score * factor) + (int)((float)down->score * factor);
    EXPECT_EQ(teamplay_scores[0], expected);
    EXPECT_EQ(teamplay_scores[1], 0);
}

// In a team game each ship of a team's starting wing flies for that team,
// whatever the file gave it; other ships, and every ship outside a team
// game, keep the file's team. The post-briefing pass puts a changed one
// back.
TEST(TeamMission, ShipsTakeTheirWingsTeam)
{
    for (bool team_game : {true, false}) {
        SCOPED_TRACE(team_game ? "team game" : "cooperative game");
        testutil::SavedNetState saved;
        NetRole role(NetRole::SERVER);
        netgame.type_flags = team_game ? 0x2 : NG_TYPE_COOP;
        MissionRunner runner;
        runner.use_bundled_data();
        std::string text = read_file(runner.world().tree().file("data/missions/mp-border.cv2"));
        ASSERT_FALSE(text.empty());
        // Every hostile ship of the file made neutral: the Zeta wing and
        // its depot.
        for (size_t at = text.find("$Team: Hostile"); at != std::string::npos; at = text.find("$Team: Hostile")) {
            text.replace(at, std::strlen("$Team: Hostile"), "$Team: Neutral");
        }
        runner.mission("tvt-neutral.cv2", text);
        runner.set_multiplayer(true);
        ASSERT_TRUE(runner.start("tvt-neutral.cv2")) << runner.report_text();
        const int neutral = iff_lookup_by_name("Neutral");
        ASSERT_GE(neutral, 2);
        auto team_of = [&](const char *name) {
            const int objnum = runner.ship_objnum(name);
            return objnum >= 0 ? Ships[obj_array[objnum].instance].team : -99;
        };
        for (const char *name : {"Zeta 1", "Zeta 2", "Zeta 3", "Zeta 4"}) {
            EXPECT_EQ(team_of(name), team_game ? 1 : neutral) << name;
        }
        EXPECT_EQ(team_of("Alpha 2"), 0);
        EXPECT_EQ(team_of("Depot Zeta"), neutral);

        if (team_game) {
            Ships[obj_array[runner.ship_objnum("Zeta 3")].instance].team = neutral;
            teamplay_set_all_ship_teams();
            EXPECT_EQ(team_of("Zeta 3"), 1);
            EXPECT_EQ(team_of("Depot Zeta"), neutral);
        }
    }
}

}  // namespace
