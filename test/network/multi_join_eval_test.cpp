// Joining on the server: the evaluation of a join request in its order, the
// acceptance into each kind of slot, the common set-up of an entry, the
// count of ships a joiner could take, and the restricted-join question
// answered with the keys through the game's own key poll and dropped by the
// network step when its time is up.
//
// The bans of the operator window and of the ban list file, the acceptance
// packet and the restricted-join answer belong to modules still to come:
// the linker's --wrap (test/CMakeLists.txt) brings their calls here, where a
// test may answer them and sees what was asked.

#include "network/multi_join.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "hud/hudescort.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/recording_transport.h"
#include "support/sdl_input.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the wrapped services were asked while a test watches, and how they
// answer.
struct JoinWatch {
    // While this is false, the wrappers that give answers ask the real services and watch() keeps
    // nothing. JoinServer turns it on at the end of SetUp and off at the start of TearDown.
    bool on = false;
    // Only says that a password is required. The password that the request is compared with is
    // network_settings.server_password, which a case has to set as well.
    bool operator_password = false;
    // Compared with the whole callsign, upper and lower case distinct. Left empty, it bans no
    // request with a callsign.
    std::string operator_banned;  // callsign the operator's list bans
    bool banlist_match = false;
    bool pause_eats_keys = false;  // the pause changed within the last second
    // One line per watched call in the order of the calls: a short name, then the arguments with a
    // space between them. "accepted 2 8 -1" is slot 2, code 8, team -1. Tests compare whole lines,
    // so a change of this format has to be made in their expected strings too.
    std::vector<std::string> calls;
};
JoinWatch Watch;

void watch(const std::string &what)
{
    if (Watch.on) {
        Watch.calls.push_back(what);
    }
}

}  // namespace

extern "C" {
// With --wrap the linker sends calls of a symbol to its __wrap_ version and resolves __real_ plus
// the symbol to the original. The symbols here are mangled C++ names, hence extern "C", which
// keeps the compiler from mangling them again. The name holds the parameter types: if a wrapped
// function changes its signature, its two names here and the linker option have to follow, or
// calls go past the wrapper.
int __real__Z28standalone_requires_passwordv();
int __real__Z20standalone_is_bannedPKc(const char *callsign);
int __real__Z22multi_banlist_containsPK8net_addr(const net_addr *addr);
void __real__Z18send_join_acceptediii(int net_player_num, int code, int team);
void __real__Z26send_restricted_join_queryPKcii(const char *text, int sub_code, int code);
void __real__Z21standalone_add_playerPK10net_player(const net_player *pl);
int __real__Z28gamesnd_play_interface_soundi(int n);
int __real__Z20multi_pause_eat_keysv();

int __wrap__Z20multi_pause_eat_keysv()
{
    // A query wrapper either answers from Watch or asks the real service, never both, so an
    // operator's settings or a ban file on the machine can't change a test's result.
    return Watch.on ? (Watch.pause_eats_keys ? 1 : 0) : __real__Z20multi_pause_eat_keysv();
}

int __wrap__Z28standalone_requires_passwordv()
{
    return Watch.on ? (Watch.operator_password ? 1 : 0) : __real__Z28standalone_requires_passwordv();
}
int __wrap__Z20standalone_is_bannedPKc(const char *callsign)
{
    if (!Watch.on) {
        return __real__Z20standalone_is_bannedPKc(callsign);
    }
    // The pointer is tested first because comparing a std::string with a null char pointer is
    // undefined. A null callsign therefore counts as not banned.
    return callsign && Watch.operator_banned == callsign ? 1 : 0;
}
int __wrap__Z22multi_banlist_containsPK8net_addr(const net_addr *addr)
{
    return Watch.on ? (Watch.banlist_match ? 1 : 0) : __real__Z22multi_banlist_containsPK8net_addr(addr);
}
void __wrap__Z18send_join_acceptediii(int net_player_num, int code, int team)
{
    // The wrappers of actions, unlike those of queries, note the call and then still make it, so
    // the real function's effects take place in the test as well. The note comes first and is kept
    // whatever the real call does.
    watch("accepted " + std::to_string(net_player_num) + " " + std::to_string(code) + " " + std::to_string(team));
    __real__Z18send_join_acceptediii(net_player_num, code, team);
}
void __wrap__Z26send_restricted_join_queryPKcii(const char *text, int sub_code, int code)
{
    // A null pointer can't be appended to a std::string, so it is noted as an empty text, which
    // leaves two spaces in a row. That keeps it apart from the word "null", which the expected
    // lines of the client host's answers contain.
    watch(std::string("restricted ") + (text ? text : "") + " " + std::to_string(sub_code) + " " +
          std::to_string(code));
    __real__Z26send_restricted_join_queryPKcii(text, sub_code, code);
}
int __wrap__Z28gamesnd_play_interface_soundi(int n)
{
    watch("interface_sound " + std::to_string(n));
    return __real__Z28gamesnd_play_interface_soundi(n);
}
void __wrap__Z21standalone_add_playerPK10net_player(const net_player *pl)
{
    // The entry is noted by its index in net_players, found by pointer difference, so pl must
    // point into that array. -1 stands for a null pointer.
    watch("standalone_add " + std::to_string(pl ? (int)(pl - net_players) : -1));
    __real__Z21standalone_add_playerPK10net_player(pl);
}
}

namespace {

// The state machine's calls go nowhere: states change without their screens.
void no_event(int, int) {}
void no_state(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::test_address;

const int OBSERVER = JOIN_FLAG_AS_OBSERVER;

// Fixture of a server whose packets go to a recording transport and whose clocks stand still until
// a test moves them. Table tests call TearDown and SetUp themselves between their cases, so the
// pair must work repeatedly on one object: whatever SetUp appends to or allocates, TearDown has to
// empty or release.
class JoinServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the network settings are changed below and given back as the last step of
        // TearDown, so that it encloses all the other changes.
        saved_.reset(new testutil::SavedNetState());
        saved_ingame_join_ = Cmdline_ingame_join;
        // Joining a running mission is allowed by default here. The case that tests the switch
        // sets it back to 0 itself.
        Cmdline_ingame_join = 1;
        saved_ticker_ = timestamp_now();
        // A fixed start makes time stamps exact: nothing but a test's own timestamp_set_ticker
        // moves this clock in the steps that compare remaining times such as 1500 or 7500 ms.
        timestamp_set_ticker(1000);
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new testutil::NetworkRecorder());
        // -1 sets no maximum of the settings, which leaves the built-in limits to decide. The
        // cases on the settings' maximum put 3 here.
        network_settings.max_players = -1;
        network_settings.protocol = NET_TCP;
        for (int i = 0; i < MAX_PLAYERS; i++) {
            saved_players_.push_back(Players[i]);
        }
        // Three ship classes of the test's own.
        saved_class_count_ = Num_ship_classes;
        // Only the names of classes 0 to 2 are replaced. With the count at 3 the game sees no
        // others, and the warning of the default class can be compared by name.
        for (int i = 0; i < 3; i++) {
            saved_class_names_.push_back(Ship_classes[i].name);
        }
        Num_ship_classes = 3;
        std::strcpy(Ship_classes[0].name, "Apple Class");
        std::strcpy(Ship_classes[1].name, "Banana Class");
        std::strcpy(Ship_classes[2].name, "Cherry Class");
        obj_init();
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        // The ban table outlives a test, and the cases that kick with a ban all use address 9, the
        // usual requester. Without this, one case's ban would refuse the next case's request with
        // 9.
        multi_ban_table_clear();
        *multi_join_restricted() = multi_restricted_join();
        // Replaced as a whole to drop the answers and lines of an earlier case. Switched on last,
        // so that nothing done by the set-up above is noted.
        Watch = JoinWatch();
        Watch.on = true;
    }
    void TearDown() override
    {
        // First of all, so that the clean-up below reaches the real services and leaves no lines.
        Watch = JoinWatch();
        // The role goes before the recorder and the transport, the reverse of the order in which
        // they were made.
        role_.reset();
        recorder_.reset();
        transport_.reset();
        obj_init();
        // Resetting the objects does not go through this list, so the names written into the ship
        // slots are emptied by hand. Otherwise a slot would still carry a name such as "Alpha 1"
        // in a later test.
        for (int shipnum : ships_) {
            Ships[shipnum].ship_name[0] = '\0';
        }
        // add_player_ship derives the next slot number from the size of this list, so emptying it
        // starts the next case at slot 40 again.
        ships_.clear();
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i] = saved_players_[i];
        }
        // SetUp appends its copies. If the old ones stayed, the next TearDown would restore from
        // them, since it reads from index 0.
        saved_players_.clear();
        for (int i = 0; i < 3; i++) {
            std::strcpy(Ship_classes[i].name, saved_class_names_[i].c_str());
        }
        saved_class_names_.clear();
        Num_ship_classes = saved_class_count_;
        multi_ban_table_clear();
        *multi_join_restricted() = multi_restricted_join();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        // The global clock pointer refers to a member of this fixture and must be dropped before
        // the object is destroyed.
        net_clock_set(nullptr);
        timestamp_set_ticker(saved_ticker_);
        Cmdline_ingame_join = saved_ingame_join_;
        saved_.reset();
    }

    // This machine as the server (entry 0, id 100, its own pilot record 0):
    // a player who hosts, or a standalone server of no player.
    void become_server(bool standalone)
    {
        // A role is released in a step of its own because reset(new ...) constructs the new object
        // before it destroys the old one. The old role's destructor would then run after the new
        // role had been set up.
        role_.reset();
        role_.reset(new NetRole(NetRole::SERVER));
        if (standalone) {
            // A standalone server has no host at first: entry 0 gets no NPF_HOST and netgame.host
            // stays unset. That is what lets the first joiner become host.
            game_mode |= GM_STANDALONE_SERVER;
        } else {
            net_players[0].flags |= NPF_HOST;
        }
        net_players[0].flags |= NPF_NETWORKING;
        net_players[0].player_id = 100;
        net_players[0].addr = test_address(1);
        net_players[0].pilot = &Players[0];
        Players[0].flags |= PLAYER_FLAG_IN_USE;
        Player = &Players[0];
        netgame.server = &net_players[0];
        // An open game that is still forming is the starting point of each case. The set-up
        // functions run after this and change only what they test.
        netgame.state = NETGAME_STATE_FORMING;
        netgame.mode = NETGAME_MODE_OPEN;
    }
    // Fills an entry directly, without the join code. index gives the slot, the pilot record and
    // the id (100 + index), while host gives only the address: add(3, 9) is player 103 at address
    // 9, where evaluate() sends its requests from unless told otherwise. The flags are assigned,
    // so an earlier use of the slot leaves none behind.
    net_player &add(int index, int host, uint flags = 0)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.addr = test_address(host);
        np.pilot = &Players[index];
        // The record must be marked too, or the search for a free pilot record would hand it to
        // the next joiner.
        Players[index].flags |= PLAYER_FLAG_IN_USE;
        return np;
    }
    // Connected players until count of them are in the game.
    void fill_players(int count)
    {
        // The count is taken anew before each entry, so players already counted are included and
        // none is added once the number is reached. Slot 0, the server, is left alone. The
        // addresses start at 21, clear of 9 and 10, which the joiners use.
        for (int i = 1; i < MAX_NET_PLAYERS && multi_count_players() < count; i++) {
            add(i, 20 + i);
        }
    }
    // A ship a player could take, of that name.
    void add_player_ship(const char *name, uint flags = OBJ_FLAG_COULD_BE_PLAYER)
    {
        // Taken before the push below, so that the first ship gets slot 40, the second 41 and so
        // on. The number must be noted in ships_ for TearDown to empty the name.
        const int shipnum = (int)ships_.size() + 40;
        ships_.push_back(shipnum);
        std::strcpy(Ships[shipnum].ship_name, name);
        Ships[shipnum].ai_index = -1;
        obj_create(OBJ_SHIP, -1, shipnum, nullptr, &vmd_zero_vector, 10.0f, flags);
        // Merged at once, because the tests call the evaluation and the count directly, with no
        // object frame in between.
        obj_merge_created_list();
    }
    static join_request request(const char *callsign = "Newcomer", int flags = 0)
    {
        // What isn't set here keeps the defaults of join_request, among them a version that the
        // evaluation takes. The cases on the version overwrite it.
        join_request jr;
        std::strcpy(jr.callsign, callsign);
        jr.flags = (ubyte)flags;
        return jr;
    }
    int evaluate(const join_request &jr, const net_addr &addr = test_address(9))
    {
        // The result is -1 when the request may be accepted, otherwise the number of the reason
        // against it. Nothing is added to the game by this call, which is why tests of the
        // acceptance call multi_add_joining_player themselves.
        return multi_evaluate_join_request(&jr, &addr);
    }
    int watched(const std::string &call) const
    {
        int n = 0;
        // Counts exact matches of the whole line, so an expected 0 also holds when the call came
        // with other arguments. Tests that need silence look at Watch.calls itself.
        for (const std::string &c : Watch.calls) {
            n += c == call;
        }
        return n;
    }

    FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<testutil::NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::vector<player> saved_players_;
    std::vector<int> ships_;
    std::vector<std::string> saved_class_names_;
    int saved_class_count_ = 0;
    int saved_ingame_join_ = 0;
    int saved_ticker_ = 2;
};

// ---------------------------------------------------------------------------
// The evaluation.

struct EvalCase {
    const char *what;
    bool standalone;
    // Runs after become_server and before the evaluation, so it can override both the state of the
    // game and the request.
    std::function<void(JoinServer *, join_request *)> setup;
    // -1 for acceptance, otherwise the plain number of the answer. Several reasons share 7 or 9,
    // so a case has to rule out the others by its set-up.
    int expected;
};

class JoinEvaluation : public JoinServer {
public:
    // The fixture's helpers for the table's set-up functions.
    using JoinServer::add;
    using JoinServer::add_player_ship;
    using JoinServer::fill_players;
};

// The cases named "before" break two rules at once and so fix the order: version (12), full game
// (7), password (2), temporary close (8), rank (4 or 5), bans of the operator and the list file
// (9), no ship (7), someone joining (11), then the observers' maximum (7) or the question to the
// host (13), the kick ban (9) and last the same address (6). The first player of a standalone
// server skips password, rank and mode but not the bans, which come before its refusal as an
// observer (10).
TEST_F(JoinEvaluation, TheFirstTestThatFiresDecides)
{
    using J = JoinEvaluation;
    // The table's functions take the base fixture. The object passed is the running test, which
    // derives from JoinEvaluation, so the downcast holds and reaches the helpers made public
    // there.
    auto self = [](JoinServer *s) { return static_cast<J *>(s); };
    auto in_mission = [self](JoinServer *s) {
        netgame.state = NETGAME_STATE_IN_MISSION;
        // A player's request in a running mission is refused with 7 when there is no ship to take,
        // so a case that expects another result needs this one.
        self(s)->add_player_ship("Alpha 1");
    };
    const std::vector<EvalCase> cases = {
        {"an open forming game takes a player", false, [](JoinServer *, join_request *) {}, -1},
        {"version 45 is too old", false, [](JoinServer *, join_request *jr) { jr->version = 45; }, 12},
        {"version 46 goes on", false, [](JoinServer *, join_request *jr) { jr->version = 46; }, -1},
        {"version 45 of a full game is still too old", false,
         [self](JoinServer *s, join_request *jr) {
             // Twelve players alone would give 7. The expected 12 is the code for the version, not
             // the number of players.
             self(s)->fill_players(12);
             jr->version = 45;
         },
         12},
        {"a briefing takes no one", false, [](JoinServer *, join_request *) { netgame.state = NETGAME_STATE_BRIEFING; },
         0},
        {"a paused mission takes no one", false,
         [](JoinServer *, join_request *) { netgame.state = NETGAME_STATE_PAUSED; }, 0},
        {"a mission without -ingame_join takes no one", false,
         [in_mission](JoinServer *s, join_request *) {
             // The ship rules out the refusal for want of one, so the 0 comes from the switch
             // alone.
             in_mission(s);
             Cmdline_ingame_join = 0;
         },
         0},
        {"a running mission with -ingame_join takes a player", false,
         [in_mission](JoinServer *s, join_request *) { in_mission(s); }, -1},
        {"the first player of a standalone server is taken into a password game", true,
         [](JoinServer *, join_request *) {
             // The request is given no password, which would be refused with 2 if anyone were in
             // the game already.
             netgame.mode = NETGAME_MODE_PASSWORD;
             std::strcpy(netgame.passwd, "secret");
         },
         -1},
        {"the first player of a standalone server is taken into a rank limited game", true,
         [](JoinServer *, join_request *jr) {
             // Rank 1 under a lower limit of 5 would give 5 on the ordinary path.
             netgame.mode = NETGAME_MODE_RANK_ABOVE;
             netgame.rank_base = 5;
             jr->player_rank = 1;
         },
         -1},
        {"the first player of a standalone server is no observer", true,
         [](JoinServer *, join_request *jr) { jr->flags = OBSERVER; }, 10},
        {"the operator's password is asked of the first player", true,
         [](JoinServer *, join_request *jr) {
             // Both parts are needed: the wrapper says that a password is required, and the
             // settings hold the one to compare. The game's own mode stays open, so the 2 can only
             // come from the operator's password.
             Watch.operator_password = true;
             std::strcpy(network_settings.server_password, "opensesame");
             std::strcpy(jr->passwd, "wrong");
         },
         2},
        {"the operator's password given", true,
         [](JoinServer *, join_request *jr) {
             Watch.operator_password = true;
             std::strcpy(network_settings.server_password, "opensesame");
             std::strcpy(jr->passwd, "opensesame");
         },
         -1},
        {"the operator's ban holds for the first player", true,
         [](JoinServer *, join_request *) { Watch.operator_banned = "Newcomer"; }, 9},
        {"the ban list file holds for the first player", true,
         [](JoinServer *, join_request *) { Watch.banlist_match = true; }, 9},
        {"the kick ban table holds for the first player", true,
         [self](JoinServer *s, join_request *) {
             // The entry is placed at the requester's address and kicked with the ban argument 1,
             // which notes the address. Wiping the slot afterwards makes sure that the result is
             // the ban (9) and not a player at the same address (6).
             self(s)->add(3, 9);
             multi_kick_player_reason(3, 1, 0);
             net_players[3] = net_player();
         },
         9},
        {"a banned first observer is told of the ban", true,
         [](JoinServer *, join_request *jr) {
             // As an observer the request would get 10. The 9 shows that the bans are asked first.
             Watch.banlist_match = true;
             jr->flags = OBSERVER;
         },
         9},
        {"four uncounted observers: full before any password", false,
         [self](JoinServer *s, join_request *jr) {
             // The request has no password either, which would give 2. The 7 shows that the number
             // of observers is tested before it.
             for (int i = 1; i <= 4; i++) {
                 self(s)->add(i, 20 + i, NPF_OBSERVER);
             }
             netgame.mode = NETGAME_MODE_PASSWORD;
             std::strcpy(netgame.passwd, "secret");
             jr->flags = OBSERVER;
         },
         7},
        {"eleven players fill a standalone server", true,
         [self](JoinServer *s, join_request *) { self(s)->fill_players(11); }, 7},
        {"ten players leave room on a standalone server", true,
         [self](JoinServer *s, join_request *) { self(s)->fill_players(10); }, -1},
        {"twelve players fill a game", false, [self](JoinServer *s, join_request *) { self(s)->fill_players(12); },
         7},
        {"the network settings' maximum is reached", false,
         [self](JoinServer *s, join_request *) {
             // The maximum counts as reached when the number of players equals it: 3 of 3 is
             // refused, 2 of 3 in the next case is taken.
             network_settings.max_players = 3;
             self(s)->fill_players(3);
         },
         7},
        {"below the settings' maximum", false,
         [self](JoinServer *s, join_request *) {
             network_settings.max_players = 3;
             self(s)->fill_players(2);
         },
         -1},
        {"a closed game in mission, even with the wrong password", false,
         [in_mission](JoinServer *s, join_request *) {
             in_mission(s);
             netgame.mode = NETGAME_MODE_CLOSED;
         },
         3},
        {"a closed game still forming takes a player", false,
         [](JoinServer *, join_request *) { netgame.mode = NETGAME_MODE_CLOSED; }, -1},
        {"a wrong password", false,
         [](JoinServer *, join_request *jr) {
             netgame.mode = NETGAME_MODE_PASSWORD;
             std::strcpy(netgame.passwd, "secret");
             // Differs only in its capital letter, so the comparison must respect case.
             std::strcpy(jr->passwd, "Secret");
         },
         2},
        {"the right password", false,
         [](JoinServer *, join_request *jr) {
             netgame.mode = NETGAME_MODE_PASSWORD;
             std::strcpy(netgame.passwd, "secret");
             std::strcpy(jr->passwd, "secret");
         },
         -1},
        {"temporarily closed while forming", false,
         [](JoinServer *, join_request *) { netgame.flags |= NETGAME_FLAG_TEMP_CLOSED; }, 8},
        {"a wrong password before the temporary close", false,
         [](JoinServer *, join_request *) {
             netgame.flags |= NETGAME_FLAG_TEMP_CLOSED;
             netgame.mode = NETGAME_MODE_PASSWORD;
             std::strcpy(netgame.passwd, "secret");
         },
         2},
        {"rank too low", false,
         [](JoinServer *, join_request *jr) {
             // RANK_ABOVE with base 3 refuses 2 with code 5. The next case takes 3, so the limit
             // itself is allowed.
             netgame.mode = NETGAME_MODE_RANK_ABOVE;
             netgame.rank_base = 3;
             jr->player_rank = 2;
         },
         5},
        {"rank at the lower limit", false,
         [](JoinServer *, join_request *jr) {
             netgame.mode = NETGAME_MODE_RANK_ABOVE;
             netgame.rank_base = 3;
             jr->player_rank = 3;
         },
         -1},
        {"rank too high", false,
         [](JoinServer *, join_request *jr) {
             // RANK_BELOW refuses what is over the base: 4 against 3 gives code 4.
             netgame.mode = NETGAME_MODE_RANK_BELOW;
             netgame.rank_base = 3;
             jr->player_rank = 4;
         },
         4},
        {"the temporary close before the rank", false,
         [](JoinServer *, join_request *jr) {
             netgame.flags |= NETGAME_FLAG_TEMP_CLOSED;
             netgame.mode = NETGAME_MODE_RANK_BELOW;
             jr->player_rank = 9;
         },
         8},
        {"the operator bans the callsign", true,
         [self](JoinServer *s, join_request *) {
             // With one player in the game the request is no longer the first, so it takes the
             // ordinary path and meets the ban there.
             self(s)->fill_players(1);
             Watch.operator_banned = "Newcomer";
         },
         9},
        {"the operator's ban is only a standalone server's", false,
         [](JoinServer *, join_request *) { Watch.operator_banned = "Newcomer"; }, -1},
        {"the rank before the operator's ban", true,
         [self](JoinServer *s, join_request *jr) {
             // The first player of a standalone server is not held to the rank limit and would get
             // 9 from the ban. With someone already in, rank 9 is tested first and gives 4.
             self(s)->fill_players(1);
             Watch.operator_banned = "Newcomer";
             netgame.mode = NETGAME_MODE_RANK_BELOW;
             jr->player_rank = 9;
         },
         4},
        {"the ban list file", false, [](JoinServer *, join_request *) { Watch.banlist_match = true; }, 9},
        {"no ship for a player in the mission", false,
         [](JoinServer *, join_request *) { netgame.state = NETGAME_STATE_IN_MISSION; }, 7},
        {"a player's own ship is no free one", false,
         [self](JoinServer *s, join_request *) {
             netgame.state = NETGAME_STATE_IN_MISSION;
             // OBJ_FLAG_PLAYER_SHIP marks a ship that a player already flies. It is the only ship
             // in the mission, so none is left to take.
             self(s)->add_player_ship("Alpha 1", OBJ_FLAG_PLAYER_SHIP);
         },
         7},
        {"an observer needs no ship", false,
         [](JoinServer *, join_request *jr) {
             // No ship is added, which would refuse a player with 7.
             netgame.state = NETGAME_STATE_IN_MISSION;
             jr->flags = OBSERVER;
         },
         -1},
        {"the ban list before the ship count", false,
         [](JoinServer *, join_request *) {
             // Without a ship the request would get 7, so the 9 proves that the list is asked
             // first.
             netgame.state = NETGAME_STATE_IN_MISSION;
             Watch.banlist_match = true;
         },
         9},
        {"someone else is joining", false,
         [](JoinServer *, join_request *) { netgame.flags |= NETGAME_FLAG_JOINING; }, 11},
        {"no ship before someone else joining", false,
         [](JoinServer *, join_request *) {
             netgame.state = NETGAME_STATE_IN_MISSION;
             netgame.flags |= NETGAME_FLAG_JOINING;
         },
         7},
        {"observers beyond the options' maximum", false,
         [self](JoinServer *s, join_request *jr) {
             // Two observers against a maximum of 2 leave no room. The next case has one of 2 and
             // is taken.
             netgame.options.max_observers = 2;
             self(s)->add(1, 21, NPF_OBSERVER);
             self(s)->add(2, 22, NPF_OBSERVER);
             jr->flags = OBSERVER;
         },
         7},
        {"an observer within the options' maximum", false,
         [self](JoinServer *s, join_request *jr) {
             netgame.options.max_observers = 2;
             self(s)->add(1, 21, NPF_OBSERVER);
             jr->flags = OBSERVER;
         },
         -1},
        {"someone joining before the observers' maximum", false,
         [](JoinServer *, join_request *jr) {
             // A maximum of 0 would refuse any observer with 7, so the 11 comes from the earlier
             // test of the joining flag.
             netgame.options.max_observers = 0;
             netgame.flags |= NETGAME_FLAG_JOINING;
             jr->flags = OBSERVER;
         },
         11},
        {"a restricted game in mission asks the host", false,
         [in_mission](JoinServer *s, join_request *) {
             // The 13 is no refusal: it tells the caller to put the question to the host. It comes
             // up only in a running mission, as the next case shows.
             in_mission(s);
             netgame.mode = NETGAME_MODE_RESTRICTED;
         },
         13},
        {"a restricted game still forming takes a player", false,
         [](JoinServer *, join_request *) { netgame.mode = NETGAME_MODE_RESTRICTED; }, -1},
        {"someone joining before the host is asked", false,
         [in_mission](JoinServer *s, join_request *) {
             in_mission(s);
             netgame.mode = NETGAME_MODE_RESTRICTED;
             netgame.flags |= NETGAME_FLAG_JOINING;
         },
         11},
        {"a kicked address, whatever its port", false,
         [self](JoinServer *s, join_request *) {
             // The kicked player had port 5555 while the request comes from the default port of
             // test_address, so the ban must compare addresses without ports.
             self(s)->add(3, 9).addr.port = 5555;
             multi_kick_player_reason(3, 1, 0);
             net_players[3] = net_player();
         },
         9},
        {"the host is asked before the kick ban", false,
         [self, in_mission](JoinServer *s, join_request *) {
             in_mission(s);
             netgame.mode = NETGAME_MODE_RESTRICTED;
             self(s)->add(3, 9);
             multi_kick_player_reason(3, 1, 0);
             net_players[3] = net_player();
         },
         13},
        {"a kick without ban bans nothing", false,
         [self](JoinServer *s, join_request *) {
             // The same kick as before with 0 as ban argument: the address may come back at once.
             self(s)->add(3, 9);
             multi_kick_player_reason(3, 0, 0);
             net_players[3] = net_player();
         },
         -1},
        {"the same address is in the game", false,
         [self](JoinServer *s, join_request *) { self(s)->add(2, 9).addr.port = 4444; }, 6},
        {"the kick ban before the same address", false,
         [self](JoinServer *s, join_request *) {
             // Entry 2 stays in the game at address 9 and alone would give 6. Entry 3 at the same
             // address is kicked and wiped, which leaves the ban to be found first.
             self(s)->add(2, 9);
             self(s)->add(3, 9);
             multi_kick_player_reason(3, 1, 0);
             net_players[3] = net_player();
         },
         9},
    };
    for (const EvalCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fixture. The first TearDown pairs with the framework's SetUp and
        // the last SetUp with the framework's TearDown, so every call has its partner.
        TearDown();
        SetUp();
        become_server(c.standalone);
        join_request jr = request();
        c.setup(this, &jr);
        EXPECT_EQ(evaluate(jr), c.expected);
    }
}

// Runs the evaluation and the acceptance one after the other: the entry that the acceptance fills
// is what the second evaluation finds. The ports 6000 and 6001 differ, so the address alone makes
// the duplicate.
TEST_F(JoinEvaluation, ASecondRequestFromAnAcceptedAddressIsADuplicate)
{
    become_server(false);
    const join_request jr = request();
    const net_addr addr = test_address(9, 6000);
    ASSERT_EQ(multi_evaluate_join_request(&jr, &addr), -1);
    multi_add_joining_player(&jr, &addr, -1);
    const net_addr other_port = test_address(9, 6001);
    EXPECT_EQ(multi_evaluate_join_request(&jr, &other_port), JOIN_DENY_JR_DUP);
}

// ---------------------------------------------------------------------------
// Accepting.

TEST_F(JoinServer, AnOrdinaryPlayerTakesTheFirstFreeSlotAndRecord)
{
    become_server(false);
    // Slot 1 and pilot record 1 are taken, which makes 2 the first free one of both.
    add(1, 21);
    // The join sound is expected in this state. The test of the standalone server sets the same
    // state to show that there it stays silent.
    gameseq_set_state(GS_STATE_MULTI_HOST_SETUP, 1);
    join_request jr = request("Newcomer");
    std::strcpy(jr.image_filename, "face.pcx");
    // The entry keeps 19 characters: "A squad name longer" has exactly 19, and " than 19" is cut
    // off.
    std::strcpy(jr.squad_name, "A squad name longer than 19");
    jr.tracker_id = 77;
    jr.player_options_flags = 0x5;
    jr.player_options_update = 3;
    jr.flags = JOIN_FLAG_TABLES_INVALID;
    const net_addr addr = test_address(9, 6000);
    // Asking for an id uses it up, so the joiner is expected to get the one after it.
    const short next_id = multi_get_new_player_id();

    multi_add_joining_player(&jr, &addr, -1);

    const net_player &np = net_players[2];
    ASSERT_TRUE(np.flags & NPF_CONNECTED);
    // Slot 2, code 8 for an ordinary player, and team -1 as it was passed in.
    EXPECT_EQ(watched("accepted 2 8 -1"), 1);
    EXPECT_EQ(watched("interface_sound 2"), 1) << "the join sound of the host's setup screen";
    EXPECT_EQ(np.player_id, next_id + 1);
    ASSERT_EQ(np.pilot, &Players[2]);
    EXPECT_STREQ(np.pilot->callsign, "Newcomer");
    EXPECT_STREQ(np.pilot->pilot_image, "face.pcx");
    EXPECT_TRUE(np.pilot->flags & PLAYER_FLAG_IN_USE);
    // No ship belongs to the pilot yet.
    EXPECT_EQ(np.pilot->objnum, -1);
    EXPECT_TRUE(tsnet_addr_equal(&np.addr, &addr));
    EXPECT_EQ(np.addr.port, 6000);
    EXPECT_EQ(np.tracker_id, 77);
    EXPECT_STREQ(np.squad_name, "A squad name longer");
    EXPECT_TRUE(np.flags & NPF_TABLES_INVALID);
    EXPECT_TRUE(np.flags & NPF_NETWORKING);
    EXPECT_FALSE(np.flags & (NPF_HOST | NPF_INGAME_JOIN | NPF_OBSERVER));
    EXPECT_EQ(np.local_options.flags, 5u);
    EXPECT_EQ(np.local_options.obj_update_level, 3);
    EXPECT_EQ(np.join_time, clock_.calendar_seconds());
    EXPECT_EQ(np.reliable_socket, -1);
    EXPECT_EQ(np.kick_stamp, -1);
    EXPECT_EQ(np.last_heard_ms, clock_.milliseconds());
    EXPECT_EQ(np.state, NETPLAYER_STATE_JOINING);
    // A joiner of a forming game does not hold up others. The flag is raised for one who joins a
    // running mission.
    EXPECT_FALSE(netgame.flags & NETGAME_FLAG_JOINING);
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    // become_server names no host in netgame, and an ordinary joiner must not become it.
    EXPECT_EQ(netgame.host, nullptr);
}

TEST_F(JoinServer, TheFirstPlayerOfAStandaloneServerBecomesItsHost)
{
    become_server(true);
    gameseq_set_state(GS_STATE_MULTI_HOST_SETUP, 1);
    const join_request jr = request("Leader");
    const net_addr addr = test_address(9);
    // Evaluated and then accepted in the order the server needs, since the acceptance does not
    // check the request again.
    ASSERT_EQ(multi_evaluate_join_request(&jr, &addr), -1);
    multi_add_joining_player(&jr, &addr, -1);

    const net_player &np = net_players[1];
    EXPECT_TRUE(np.flags & NPF_HOST);
    // Code 2 tells the newcomer that it is the host. The game leaves the forming state at the same
    // time, for the host's set-up.
    EXPECT_EQ(watched("accepted 1 2 -1"), 1);
    EXPECT_EQ(netgame.host, &np);
    EXPECT_EQ(netgame.state, NETGAME_STATE_STD_HOST_SETUP);
    EXPECT_EQ(watched("standalone_add 1"), 1);
    EXPECT_EQ(watched("interface_sound 2"), 0) << "a standalone server plays nothing";

    // The second is an ordinary player.
    const join_request second = request("Second");
    const net_addr addr2 = test_address(10);
    // Accepted without an evaluation, because only the choice of the role matters here: with a
    // host present the code is 8 and netgame.host keeps pointing at entry 1.
    multi_add_joining_player(&second, &addr2, -1);
    EXPECT_FALSE(net_players[2].flags & NPF_HOST);
    EXPECT_EQ(watched("accepted 2 8 -1"), 1);
    EXPECT_EQ(netgame.host, &net_players[1]);
}

// Follows a late joiner through evaluation and acceptance to its effect on the next request. The
// acceptance raises NETGAME_FLAG_JOINING, and the evaluation of the second request refuses it
// because of that flag.
TEST_F(JoinServer, AnInGameJoinerWaitsAndClosesTheGameToOthers)
{
    struct Case {
        uint type_flags;
        int team;
        const char *expected;
        int expected_team;
    };
    // Both cases ask for team 1. In a cooperative game the team is dropped: -1 goes into the
    // acceptance and the entry gets team 0. With type flag 0x2 the 1 is kept in both places.
    for (const Case &c : {Case{NG_TYPE_COOP, 1, "accepted 1 1 -1", 0}, Case{0x2, 1, "accepted 1 1 1", 1}}) {
        SCOPED_TRACE(c.expected);
        TearDown();
        SetUp();
        become_server(false);
        netgame.state = NETGAME_STATE_IN_MISSION;
        netgame.type_flags = c.type_flags;
        // One ship is enough for the second request as well: it is refused for the joining flag,
        // which is tested after the ship count.
        add_player_ship("Alpha 1");
        const join_request jr = request("Late");
        const net_addr addr = test_address(9);
        ASSERT_EQ(multi_evaluate_join_request(&jr, &addr), -1);
        multi_add_joining_player(&jr, &addr, c.team);

        const net_player &np = net_players[1];
        EXPECT_EQ(watched(c.expected), 1);
        EXPECT_TRUE(np.flags & NPF_INGAME_JOIN);
        EXPECT_EQ(np.ingame_join_flags, 0u);
        EXPECT_EQ(np.team, c.expected_team);
        EXPECT_TRUE(netgame.flags & NETGAME_FLAG_JOINING);
        // 1500 ms on the game clock before its first ship packets.
        EXPECT_EQ(timestamp_until(np.wait_stamp), 1500);
        // The next request waits for this one.
        const join_request next = request("Later");
        EXPECT_EQ(evaluate(next, test_address(10)), JOIN_DENY_JR_INGAME_JOIN);
    }
}

TEST_F(JoinServer, ObserversAreAcceptedWithTheirCodes)
{
    // The acceptance takes the code from the state of the game: 4 for an observer while it forms,
    // and 4 + 1 = 5 in a running mission, where 1 is the code of a late joiner.
    for (int state : {NETGAME_STATE_FORMING, NETGAME_STATE_IN_MISSION}) {
        SCOPED_TRACE(state);
        TearDown();
        SetUp();
        become_server(false);
        netgame.state = state;
        const join_request jr = request("Watcher", OBSERVER);
        const net_addr addr = test_address(9);
        // No ship is added for the running mission, and the observer is accepted all the same.
        multi_add_joining_player(&jr, &addr, -1);
        const net_player &np = net_players[1];
        EXPECT_TRUE(np.flags & NPF_OBSERVER);
        EXPECT_TRUE(np.flags & NPF_CONNECTED);
        EXPECT_EQ(watched(state == NETGAME_STATE_FORMING ? "accepted 1 4 -1" : "accepted 1 5 -1"), 1);
        EXPECT_EQ(np.player_id, net_players[1].player_id);
        EXPECT_EQ(multi_count_observers(), 1);
    }
}

TEST_F(JoinServer, WithoutAFreeSlotNothingIsTaken)
{
    become_server(false);
    // All places are taken, and the evaluation is left out on purpose: the acceptance itself must
    // cope with finding no slot.
    fill_players(12);
    const join_request jr = request();
    const net_addr addr = test_address(9);
    multi_add_joining_player(&jr, &addr, -1);
    // No acceptance was sent, no sound asked for and no player reported to the standalone window.
    EXPECT_TRUE(Watch.calls.empty());
    EXPECT_EQ(multi_count_players(), 12);
}

// ---------------------------------------------------------------------------
// The common set-up of an entry.

using ShipClassesOfTest = JoinServer;

TEST_F(ShipClassesOfTest, AnEntryGetsItsClassTheDefaultPlayerShipOrClassZeroWithAWarning)
{
    become_server(false);
    const net_addr addr = test_address(9);
    // The arguments are slot 3, pilot record 3, callsign, address, ship class 1 and id 42. The id
    // is taken as given, not drawn from the counter.
    multi_create_net_player(3, 3, "Pilot", &addr, 1, 42);
    EXPECT_EQ(net_players[3].ship_class, 1);
    EXPECT_EQ(net_players[3].player_id, 42);
    // Compared as a whole, so the set-up may leave no other flag in the entry.
    EXPECT_EQ(net_players[3].flags, (uint)(NPF_NETWORKING | NPF_CONNECTED));
    EXPECT_STREQ(Players[3].callsign, "Pilot");
    EXPECT_TRUE(Players[3].flags & PLAYER_FLAG_IN_USE);

    // No class of the tables' default name: class 0, with a warning.
    {
        testutil::WarningRecorder warnings;
        // Class -1 asks for the default player ship. None of the three test classes bears its
        // name, so class 0 is used and the warning names "Apple Class".
        multi_create_net_player(3, 3, "Pilot", &addr, -1, 42);
        EXPECT_EQ(net_players[3].ship_class, 0);
        EXPECT_EQ(warnings.count("Invalid default player ship specified in ship tables. Setting to Apple Class"),
                  1)
            << warnings.joined();
        // With three classes 3 is one past the last index, so it is handled like no class at all
        // instead of being stored.
        multi_create_net_player(3, 3, "Pilot", &addr, 3, 42);
        EXPECT_EQ(net_players[3].ship_class, 0);
    }
    // The default's class, named in another case.
    const std::string fallback = ship_default_player_ship_name();
    // The tables may name no default ship, and then there is nothing to look up.
    if (!fallback.empty()) {
        std::string upper = fallback;
        for (char &ch : upper) {
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast to unsigned char first.
            ch = (char)toupper((unsigned char)ch);
        }
        // Class 2 is chosen so that a found default differs from the fallback class 0. TearDown
        // puts the old name back.
        std::strcpy(Ship_classes[2].name, upper.c_str());
        testutil::WarningRecorder warnings;
        multi_create_net_player(3, 3, "Pilot", &addr, -1, 42);
        EXPECT_EQ(net_players[3].ship_class, 2);
        EXPECT_TRUE(warnings.messages().empty());
    }
}

TEST_F(ShipClassesOfTest, AnEntryWithoutAnyShipClassIsFatal)
{
    become_server(false);
    Num_ship_classes = 0;
    const net_addr addr = test_address(9);
    // The call runs in a child process, so its exit with code 1 does not end the test run. The
    // text is looked for in the child's error output.
    EXPECT_EXIT(multi_create_net_player(3, 3, "Pilot", &addr, -1, 42), ::testing::ExitedWithCode(1),
                "No ships have been loaded, but we are attempting to set a ship!!");
}

TEST_F(JoinServer, AnEntryInARunningMissionJoinsTheEscortListOfPlayers)
{
    become_server(false);
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    // The list is global and JoinServer does not reset it, so the test empties it before and
    // after.
    hud_escort_clear();
    const net_addr addr = test_address(9);
    // The same call is made twice and only the game's state differs, so the new list entry can
    // come from nothing else.
    multi_create_net_player(4, 4, "Pilot", &addr, 0, 55);
    EXPECT_EQ(hud_escort_num_ships(), 0) << "not while the game forms";
    netgame.state = NETGAME_STATE_IN_MISSION;
    multi_create_net_player(4, 4, "Pilot", &addr, 0, 55);
    EXPECT_GE(hud_escort_num_ships(), 1);
    hud_escort_clear();
}

// ---------------------------------------------------------------------------
// The ships a joiner could take.

TEST_F(JoinServer, CandidateShipsAreCountedByTheirTeamsWingName)
{
    std::strcpy(Tvt_wing_names[0], "Alpha");
    std::strcpy(Tvt_wing_names[1], "Zeta");
    add_player_ship("Alpha 1");
    add_player_ship("Zeta 1");
    add_player_ship("Zeta 2");
    add_player_ship("Beta 1");
    add_player_ship("Zeta 3", OBJ_FLAG_PLAYER_SHIP);
    // Starting at -1, a count that was never written can't pass for a result.
    int team0 = -1;
    int team1 = -1;
    // Team 1 gets the two free ships of its wing, "Zeta 1" and "Zeta 2". "Alpha 1" and "Beta 1"
    // make 2 for team 0, so a ship of neither wing counts there. "Zeta 3" is already flown by a
    // player and counts for no one.
    multi_count_team_ship_slots(&team0, &team1);
    EXPECT_EQ(team0, 2);
    EXPECT_EQ(team1, 2);
}

// ---------------------------------------------------------------------------
// The restricted join, answered through the game's key poll.

class RestrictedJoin : public JoinServer {
protected:
    void SetUp() override
    {
        JoinServer::SetUp();
        video_ = std::make_unique<testutil::DummyVideo>();
        // Closing and opening the keyboard again under the dummy video gives each case a fresh key
        // state.
        key_close();
        key_init();
    }
    void TearDown() override
    {
        // The keyboard is closed while the video it was opened under still exists, and the base
        // fixture goes last.
        key_close();
        video_.reset();
        JoinServer::TearDown();
    }
    // The game's key poll with the key waiting: what it left for the game.
    int poll(int key)
    {
        // Keys left from an earlier poll are dropped, then press and release of one key are
        // queued. The result is 0 when something on the way used the key up, otherwise the game
        // received it.
        key_flush();
        key_record_event(key, 1, 0);
        key_record_event(key, 0, 0);
        return game_poll();
    }
    // The question the server opened for the request from address 9.
    void ask(int code)
    {
        // Fills in the open question by hand, without the evaluation or a question on the screen.
        // A stamp other than -1 means that it is open, here for 5000 ms. The joining flag is
        // raised with it, since a refusal and the time-out have to lower it again.
        multi_restricted_join *q = multi_join_restricted();
        q->request = request("Asker");
        q->addr = test_address(9);
        q->code = code;
        q->stamp = timestamp(5000);
        netgame.flags |= NETGAME_FLAG_JOINING;
    }

private:
    std::unique_ptr<testutil::DummyVideo> video_;
};

TEST_F(RestrictedJoin, TheServersOwnAnswerAcceptsOnTheTeamOfTheKey)
{
    struct Case {
        int code;
        int key;
        int team;  // -1 refused, -2 the key is not an answer
    };
    // The questions with one possible team take Y or N, and Y means the team of the question. The
    // one with both teams open takes 1 for team 0 and 2 for team 1, and there Y is no answer. With
    // no question code no key is taken.
    const Case cases[] = {
        {MULTI_JOIN_QUERY_ACCEPT, KEY_Y, 0},       {MULTI_JOIN_QUERY_ACCEPT, KEY_N, -1},
        {MULTI_JOIN_QUERY_TEAM0, KEY_Y, 0},        {MULTI_JOIN_QUERY_TEAM0, KEY_N, -1},
        {MULTI_JOIN_QUERY_TEAM1, KEY_Y, 1},        {MULTI_JOIN_QUERY_TEAM1, KEY_N, -1},
        {MULTI_JOIN_QUERY_EITHER_TEAM, KEY_1, 0},  {MULTI_JOIN_QUERY_EITHER_TEAM, KEY_2, 1},
        {MULTI_JOIN_QUERY_EITHER_TEAM, KEY_Y, -2}, {MULTI_JOIN_QUERY_ACCEPT, KEY_1, -2},
        {MULTI_JOIN_QUERY_NONE, KEY_Y, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " key " + std::to_string(c.key));
        TearDown();
        SetUp();
        become_server(false);
        netgame.state = NETGAME_STATE_IN_MISSION;
        // Without this type flag a team given to the acceptance may be dropped, as it is in a
        // cooperative game, and the cases for team 1 could not be told apart.
        netgame.type_flags = 0x2;
        add_player_ship("Alpha 1");
        ask(c.code);
        const int left = poll(c.key);
        // A key that is no answer must change nothing: it reaches the game, the question stays
        // open and no one is added.
        if (c.team == -2) {
            EXPECT_NE(left, 0) << "the key goes on to the game";
            EXPECT_NE(multi_join_restricted()->stamp, -1);
            EXPECT_FALSE(net_players[1].flags & NPF_CONNECTED);
            continue;
        }
        EXPECT_EQ(left, 0) << "the answer key is used up";
        EXPECT_EQ(multi_join_restricted()->stamp, -1);
        if (c.team < 0) {
            EXPECT_FALSE(net_players[1].flags & NPF_CONNECTED);
            EXPECT_FALSE(netgame.flags & NETGAME_FLAG_JOINING) << "others may ask again";
            EXPECT_TRUE(Watch.calls.empty());
        } else {
            // Asserted, because the pilot pointer read on the next line belongs to a filled entry.
            ASSERT_TRUE(net_players[1].flags & NPF_CONNECTED);
            EXPECT_STREQ(net_players[1].pilot->callsign, "Asker");
            EXPECT_EQ(net_players[1].team, c.team);
            EXPECT_EQ(watched("accepted 1 1 " + std::to_string(c.team)), 1);
        }
        // A second press finds no question.
        EXPECT_NE(poll(c.key), 0);
    }
}

// The host here is not the server, so an answer must not add a player on this machine but go out
// as one packet to the server.
TEST_F(RestrictedJoin, AHostThatIsAClientSendsItsAnswerToTheServer)
{
    // In the lines expected, 1 after the text is an acceptance followed by the team, 2 a refusal
    // followed by 255 in place of a team. KEY_2 on the question of both teams gives "1 1":
    // accepted, team 1.
    const struct {
        int code;
        int key;
        const char *sent;
    } cases[] = {
        {MULTI_JOIN_QUERY_ACCEPT, KEY_Y, "restricted null 1 0"},
        {MULTI_JOIN_QUERY_TEAM1, KEY_Y, "restricted null 1 1"},
        {MULTI_JOIN_QUERY_EITHER_TEAM, KEY_2, "restricted null 1 1"},
        {MULTI_JOIN_QUERY_TEAM0, KEY_N, "restricted null 2 255"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        TearDown();
        SetUp();
        role_.reset(new NetRole(NetRole::CLIENT));
        // Entry 0 is this machine, the host, and entry 1 added below is the server that the answer
        // goes to.
        net_players[0].flags |= NPF_HOST;
        net_players[0].player_id = 101;
        add(1, 1, NPF_SERVER);
        netgame.server = &net_players[1];
        multi_join_restricted()->code = c.code;
        multi_join_restricted()->stamp = timestamp(5000);
        EXPECT_EQ(poll(c.key), 0);
        // Exactly one call: an acceptance made locally would have left a second line.
        ASSERT_EQ(Watch.calls.size(), 1u);
        EXPECT_EQ(Watch.calls[0], c.sent);
        EXPECT_EQ(multi_join_restricted()->stamp, -1);
    }
}

TEST_F(RestrictedJoin, AnUnansweredQuestionGoesAfterFiveSecondsOfNetworkSteps)
{
    become_server(false);
    netgame.state = NETGAME_STATE_IN_MISSION;
    ask(MULTI_JOIN_QUERY_ACCEPT);
    // The step at 4990 ms leaves the question open. Another 20 ms make 5010, past its 5000, and
    // the next step drops it and lowers the joining flag.
    timestamp_set_ticker(timestamp_now() + 4990);
    multi_frame();
    EXPECT_NE(multi_join_restricted()->stamp, -1);
    EXPECT_TRUE(netgame.flags & NETGAME_FLAG_JOINING);
    timestamp_set_ticker(timestamp_now() + 20);
    multi_frame();
    EXPECT_EQ(multi_join_restricted()->stamp, -1);
    EXPECT_FALSE(netgame.flags & NETGAME_FLAG_JOINING);
    // The requester was told nothing, and a late answer finds no question.
    EXPECT_TRUE(transport_->sent().empty());
    EXPECT_NE(poll(KEY_Y), 0);
    EXPECT_FALSE(net_players[1].flags & NPF_CONNECTED);
}

// Walks one question through the order in which a key is offered: the text entry, the
// restricted-join question, then the lock after a pause. The question's stamp is checked at each
// stage to see whether the key got that far.
TEST_F(RestrictedJoin, TheTextMessageTakesKeysFirstAndThePauseLast)
{
    become_server(false);
    netgame.state = NETGAME_STATE_IN_MISSION;
    add_player_ship("Alpha 1");

    // A tap of the message key opens the entry, which takes the key: the
    // question stays open.
    ask(MULTI_JOIN_QUERY_ACCEPT);
    multi_msg_level_init();
    multi_msg_key_down(MULTI_MSG_ALL);
    multi_msg_frame();
    multi_msg_frame();
    ASSERT_EQ(multi_msg_typing(), 1);
    EXPECT_EQ(poll(KEY_Y), 0);
    EXPECT_NE(multi_join_restricted()->stamp, -1);
    // -1 passes no key. The result 1 means that the game must not act on held keys in this frame
    // either.
    EXPECT_EQ(multi_handle_key(-1), 1) << "the key state of this frame too";

    // Escape closes the entry; the keys of the guard after it are used up.
    EXPECT_EQ(poll(KEY_ESC), 0);
    EXPECT_EQ(multi_msg_typing(), 0);
    EXPECT_EQ(poll(KEY_Y), 0);
    EXPECT_NE(multi_join_restricted()->stamp, -1);
    // The guard after the entry was closed runs on the game clock. 351 ms and one message frame
    // end it, so the next keys are offered to the question again.
    timestamp_set_ticker(timestamp_now() + 351);
    multi_msg_frame();

    // A key the question does not take is used up just after the pause
    // changed; the question still waits.
    Watch.pause_eats_keys = true;
    // A is no answer to the question and goes past it to the pause lock, which uses it up. The Y
    // polled below is an answer and never gets to the lock.
    EXPECT_EQ(poll(KEY_A), 0);
    EXPECT_EQ(multi_handle_key(-1), 1) << "the key state of this frame too";
    EXPECT_NE(multi_join_restricted()->stamp, -1);
    // The answer comes before the pause's lock.
    EXPECT_EQ(poll(KEY_Y), 0);
    EXPECT_EQ(multi_join_restricted()->stamp, -1);
    EXPECT_TRUE(net_players[1].flags & NPF_CONNECTED);
}

TEST_F(RestrictedJoin, KeysReachTheGameWhenNoQuestionIsOpen)
{
    become_server(false);
    // The key comes back unchanged, not merely as something other than 0.
    EXPECT_EQ(poll(KEY_Y), KEY_Y);
    EXPECT_EQ(multi_handle_key(-1), 0);
}

// ---------------------------------------------------------------------------
// The list of found games, filled by the game-info replies of servers.

class JoinList : public JoinServer {
protected:
    void SetUp() override
    {
        JoinServer::SetUp();
        // The list is global and not part of what JoinServer saves, so it is emptied on both sides
        // of each test.
        multi_join_list_clear();
    }
    // A machine looking for games: in multiplayer, on the join screen, not
    // in any game yet.
    void on_join_screen()
    {
        role_.reset(new NetRole(NetRole::CLIENT));
        // This machine's own entry must not look like a player in a game while it is only
        // searching.
        net_players[0].flags = 0;
        gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);
    }
    void TearDown() override
    {
        multi_join_list_clear();
        JoinServer::TearDown();
    }
    // A game-info reply from the server at host:port through the receive walk.
    void reply(int host, int port, const char *name, int players)
    {
        ubyte data[MAX_PACKET_SIZE];
        packet_writer w(data, (int)sizeof(data));
        // The fields have to be written in the order in which the receiver reads them, since the
        // packet carries no names for them.
        w.put_header(0xE1);
        w.put_ubyte(MULTI_JOIN_VERSION);
        w.put_ubyte(MULTI_JOIN_VERSION);
        w.put_string(name);
        w.put_string("m.cv2");
        w.put_string("Title");
        w.put_ubyte((ubyte)players);
        w.put_ushort(0x0009);
        transport_->inject_datagram(test_address(host, port), std::vector<ubyte>(data, data + w.length()));
        // Injecting only queues the datagram. The receive step reads it and brings the list up to
        // date, so the list can be checked when reply() returns.
        multi_receive_packets();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        const join_game_entry *e = active_game_list;
        // The list is a ring, so following next never meets a null pointer. The count ends the
        // walk, and the pointer test covers the empty list.
        for (int i = 0; e && i < active_game_count; i++, e = e->next) {
            out.push_back(e->name);
        }
        return out;
    }
    int pings_to(int host) const
    {
        int n = 0;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            // A ping is an unreliable datagram of the single byte 0xD5. The host number of
            // test_address is the fourth byte of the address, which tells the servers apart.
            n += !s.reliable && s.bytes == std::vector<ubyte>{0xD5} && s.to.addr[3] == host;
        }
        return n;
    }
};

// The fourth reply comes from host 32 again on another port. It counts as the same server: name
// and number of players are replaced, while place, address and the total of 3 stay.
TEST_F(JoinList, GamesAreListedInTheOrderOfTheirFirstRepliesOncePerServer)
{
    on_join_screen();
    reply(31, 7808, "First", 1);
    reply(32, 7808, "Second", 2);
    reply(33, 7808, "Third", 3);
    reply(32, 7000, "Second again", 4);
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Second again", "Third"}));
    EXPECT_EQ(active_game_count, 3);
    // The entry before the head is the last one, and its next leads back to the head, which closes
    // the ring.
    EXPECT_EQ(active_game_list->prev->next, active_game_list);
    EXPECT_EQ(active_game_list->next->num_players, 4);
    EXPECT_EQ(active_game_list->next->server_addr.port, 7808) << "the first reply's address stays";
    // Each new server is pinged once, a refresh pings nobody.
    EXPECT_EQ(pings_to(31), 1);
    EXPECT_EQ(pings_to(32), 1);
    multi_join_list_clear();
    EXPECT_EQ(active_game_list, nullptr);
    EXPECT_EQ(active_game_count, 0);
}

TEST_F(JoinList, ARefreshKeepsThePingsOfTheServer)
{
    on_join_screen();
    reply(31, 7808, "Game", 1);
    ASSERT_EQ(active_game_count, 1);
    // The ping went out when the first reply listed the server. The pong received 80 ms later on
    // this clock therefore gives an average of 80.
    clock_.advance_ms(80);
    // Its pong, as the join screen credits it.
    transport_->inject_datagram(test_address(31, 7808), std::vector<ubyte>{0xD6});
    multi_receive_packets();
    EXPECT_EQ(active_game_list->ping.ping_avg, 80);
    reply(31, 7808, "Renamed", 5);
    EXPECT_STREQ(active_game_list->name, "Renamed");
    EXPECT_EQ(active_game_list->ping.ping_avg, 80);
    // The refresh neither starts the average again nor counts as a ping.
    EXPECT_EQ(active_game_list->ping.num_pings, 1);
}

TEST_F(JoinList, EntriesGoStaleAfterTheirTimeOut)
{
    role_.reset(new NetRole(NetRole::CLIENT));
    Player = &Players[0];
    for (bool broadcast : {false, true}) {
        SCOPED_TRACE(broadcast ? "local broadcasts" : "no broadcasts");
        multi_join_list_clear();
        Players[0].multi_local_options[0] = broadcast ? LOCAL_OPTION_BROADCAST : 0;
        join_game_entry game;
        std::strcpy(game.name, "Game");
        game.server_addr = test_address(31);
        join_game_entry *e = multi_join_list_update_game(&game);
        ASSERT_NE(e, nullptr);
        // Without local broadcasts an entry is kept 60000 ms longer: 67500 against 7500.
        EXPECT_EQ(timestamp_until(e->timeout), broadcast ? 7500 : 67500);
        // A refresh starts the time-out again.
        timestamp_set_ticker(timestamp_now() + 1000);
        multi_join_list_update_game(&game);
        EXPECT_EQ(timestamp_until(e->timeout), broadcast ? 7500 : 67500);
    }
}

TEST_F(JoinList, TheKnownServerRingKeepsItsOrder)
{
    // With two entries the ring closes on itself: a and b are each other's next and previous. The
    // head stays a, because a new entry goes to the end.
    server_item *a = multi_server_list_add();
    server_item *b = multi_server_list_add();
    ASSERT_TRUE(a && b);
    a->server_addr = test_address(31);
    b->server_addr = test_address(32);
    EXPECT_EQ(Multi_join_server_list, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    // The refresh queries each of them.
    broadcast_game_query();
    int queries = 0;
    for (const RecordingTransport::Sent &s : transport_->sent()) {
        // A query is the single byte 0xE2. The total of 2 matches one for each server in the ring.
        queries += s.bytes == std::vector<ubyte>{0xE2};
    }
    EXPECT_EQ(queries, 2);
    multi_server_list_clear();
    EXPECT_EQ(Multi_join_server_list, nullptr);
}

}  // namespace
