// The team select model on our multiplayer missions loaded for real as the
// server's mission start leaves them: the slots of the cooperative and the
// team-versus-team missions from their ships' names, the players bound to
// the ships before the briefing, the slot rule with and without "Host
// modifies ships", every kind of drop allowed and refused, Lock, the
// commit's checks with their popups, the team select packet as sent and as
// received, the slots applied to the mission's ships after the briefing,
// and the loadout screens' multiplayer questions answered by the model.

#include "network/multiteamselect.h"
#include "network/multiteamselect_internal.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionweaponchoice.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "teamselect_players.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/popup_answers.h"
#include "support/recording_transport.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using testutil::NetRole;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

const uint COOP = NG_TYPE_COOP;
const uint TEAMS = 0x2;

// The drop kinds, short.
const int SHIP = TS_ITEM_SHIP_SLOT;
const int PLAYER = TS_ITEM_PLAYER_SLOT;
const int POOL = TS_ITEM_POOL;

// Members are destroyed in reverse order, after TearDown has run: the runner goes first and saved_
// last. The mission is therefore torn down while the pilots and the network role still stand, and
// the saved network state comes back only at the end.
class TeamSelect : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Only screens that are still open are closed. A test that closes them by hand must clear
        // open_, as the client packet test does halfway, or they would be closed a second time
        // here.
        if (open_) {
            common_select_close();
        }
        teamselect_reset();
        gameseq_init();
    }

    // The mission as the server's mission start leaves it, in a netgame of
    // the type; this machine is the server (entry 0, id 100) and the host
    // unless told otherwise.
    void start(const char *file, uint type, bool host = true)
    {
        // Type, own entry, server and host are all set before runner.start, so the mission loads
        // with the netgame already in place.
        netgame.type_flags = type;
        tstest::set_up_self(pilots_[0], 1);
        net_player &self = net_players[0];
        // The flags are assigned, not or-ed, so a test that needs more of them, such as
        // NPF_TEAM_CAPTAIN on the host, has to add them after start has returned.
        self.flags = NPF_CONNECTED | NPF_SERVER | (host ? NPF_HOST : 0);
        netgame.server = &self;
        // With host false netgame.host is not set here. The caller has to add another entry with
        // NPF_HOST and point netgame.host at it before opening the loadout.
        if (host) {
            netgame.host = &self;
        }
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        ASSERT_TRUE(runner.start(file)) << runner.report_text();
    }

    // The index picks both the pilot and the net_players entry. The packet tests rely on ids
    // running with it: entry 0 is 100, entry 1 is 101. Clients must be added before open_loadout,
    // which is where ships are handed out.
    net_player &add(int index, const char *callsign, int team = 0, uint flags = 0)
    {
        return tstest::add_player(pilots_[index], index, callsign, team, flags);
    }

    // What the mission sync and the briefing do on the server: the players
    // bound to the ships, then the loadout screens set up.
    void open_loadout()
    {
        teamselect_assign_players_to_ships();
        common_select_init();
        open_ = true;
        // Binding the players and opening the screens may queue messages of their own. Emptying
        // every buffer here means that what queued_for returns later was caused by the step under
        // test.
        for (net_player &np : net_players) {
            np.reliable_buffer_size = 0;
        }
    }

    // Gives -1 once the ship has left the mission. flags_of uses the result as an array index
    // unchecked, so it may be asked only about ships that are present.
    int objnum(const char *name) const { return runner.ship_objnum(name); }
    // Masking down to these two flags lets the tests compare for an exact value: a player's ship
    // must have lost the could-be flag, and unrelated object flags don't disturb the comparison.
    uint flags_of(const char *name) const { return obj_array[objnum(name)].flags & (OBJ_FLAG_PLAYER_SHIP | OBJ_FLAG_COULD_BE_PLAYER); }

    // What was queued for the player since the last look.
    Bytes queued_for(int index)
    {
        // Reading also empties the buffer, so a second call returns nothing until something new is
        // queued. Some tests call it just for that, to throw away messages they don't check.
        net_player &np = net_players[index];
        Bytes out(np.reliable_buffer, np.reliable_buffer + np.reliable_buffer_size);
        np.reliable_buffer_size = 0;
        return out;
    }

    // A packet from entry index, walked as the game walks a reliable message.
    void receive(int index, const Bytes &bytes)
    {
        // The sender is known by its address alone, so the same bytes can be played in from
        // different entries to see who is obeyed and who is ignored.
        const net_addr from = net_players[index].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &from, 1);
    }

public:
    // Public because the commit test's lambdas call it through a CoopDrops pointer. C++ allows
    // protected access from a derived test class only through an object of that same derived
    // class.
    ts_team_record &team(int t) { return Ts_teams[t]; }

protected:
    testutil::SavedNetState saved_;
    NetRole role_{NetRole::SERVER};
    player pilots_[MAX_NET_PLAYERS] = {};
    MissionRunner runner;
    bool open_ = false;
};

// Reads a slot update back: slot -> (class, object, player id or -1, state).
struct entry {
    // The tests below see state 1 for a ship flown by a player, 2 for an AI ship that was never
    // taken, and 0 for a ship whose player was moved elsewhere.
    int slot, ship_class, objnum, player_id, state;
};
struct update {
    // An operation still at -1 after reading means the bytes held no slot update. ended becomes
    // true only when the closing 0xFF was really read, which tells a complete list from a cut-off
    // one.
    int operation = -1, team = -1, sound = 0;
    std::vector<entry> entries;
    bool ended = false;
    bool loadout_block = false;  // a WSS_UPDATE with the team's block came first
};
// Skips any loadout blocks in front and then reads one slot update; whatever follows it in the
// buffer is not looked at. Tests therefore drain the queue between steps to be sure which update
// they get.
update read_update(const Bytes &b)
{
    update u;
    packet_reader r(b.data(), (int)b.size());
    int type = r.get_ubyte();
    while (type == 0x16 && !r.failed()) {
        // The team's loadout block, whole or in pieces.
        const int team = r.get_ubyte();
        const int length = r.get_int();
        int bytes = length;
        // The high bit of the team byte marks a piece. One int is then read and dropped, and the
        // next replaces the length as the number of bytes to skip: a whole block of length 300
        // skips 300 bytes, while a piece with length 300 and its own count of 100 skips 100.
        if (team & 0x80) {
            r.get_int();
            bytes = r.get_int();
        }
        // Without the clamp a negative count would turn into a huge size_t and the vector's
        // allocation would fail.
        std::vector<ubyte> skip((size_t)std::max(bytes, 0));
        r.get_bytes(skip.data(), bytes);
        u.loadout_block = true;
        type = r.get_ubyte();
    }
    if (type != 0x24) {
        return u;
    }
    u.operation = r.get_ubyte();
    u.team = r.get_ubyte();
    u.sound = r.get_short();
    // Only operation 1 carries a slot list. A lock is operation 0 and ends after the sound: 0x24,
    // 0, 1, 0xFF, 0xFF reads as a lock of team 1 with sound -1.
    if (u.operation == 1) {
        while (!r.failed()) {
            // Each entry is preceded by one byte. 0xFF closes the list and any other value
            // announces another entry, so the number of slots is never sent. The failed check on
            // the next line keeps a read past the end from counting as a proper close.
            if (r.get_ubyte() == 0xFF) {
                u.ended = !r.failed();
                break;
            }
            entry e;
            e.slot = r.get_ubyte();
            const int sc = r.get_ubyte();
            e.ship_class = sc == 0xFF ? -1 : sc;
            e.objnum = r.get_int();
            // The id is present only after a byte of 1. For a slot without a player nothing
            // follows that byte, so reading a short regardless would shift all later fields.
            e.player_id = r.get_ubyte() == 1 ? r.get_short() : -1;
            e.state = r.get_ubyte();
            u.entries.push_back(e);
        }
    }
    return u;
}

// ---------------------------------------------------------------------------
// Slot names

struct name_case {
    const char *name;
    int team, slot;
};

// The wings lie four slots apart, and the slot is four times the wing's place plus the number less
// one: Beta 3 gives 4 + 2 = 6 and Gamma 4 gives 8 + 3 = 11. Numbers run from 1 to 6, so Alpha 6
// reaches slot 5, but Gamma 5 would be 12, past the last slot, and is refused. Case doesn't
// matter.
TEST_F(TeamSelect, CooperativeSlotsComeFromTheThreeStartingWings)
{
    start("mp-convoy.cv2", COOP);
    const name_case cases[] = {
        {"Alpha 1", 0, 0},  {"alpha 4", 0, 3}, {"ALPHA 6", 0, 5},  {"Beta 1", 0, 4},   {"beta 3", 0, 6},
        {"Gamma 4", 0, 11}, {"Gamma 5", -1, -1}, {"Gamma 6", -1, -1}, {"Alpha 7", -1, -1}, {"Alpha 0", -1, -1},
        {"Delta 1", -1, -1}, {"Warden", -1, -1}, {"", -1, -1},     {"Zeta 1", -1, -1},
    };
    for (const name_case &c : cases) {
        // 7 is no expected result in the table, so a call that left its outputs untouched would
        // show up, also for names that must give -1.
        int t = 7;
        int s = 7;
        teamselect_parse_slot_name(c.name, &t, &s);
        EXPECT_EQ(t, c.team) << c.name;
        EXPECT_EQ(s, c.slot) << c.name;
    }
}

// Here the wing gives the team, Alpha 0 and Zeta 1, and the slot is simply the number less one, so
// both teams count from slot 0. The name alone decides: Zeta 6 gives slot 5 although this mission
// has only four Zeta ships. The wing must open the name, so Depot Zeta has no slot.
TEST_F(TeamSelect, TeamSlotsComeFromTheTwoTeamWings)
{
    start("mp-border.cv2", TEAMS);
    const name_case cases[] = {
        {"Alpha 1", 0, 0}, {"alpha 4", 0, 3}, {"Zeta 1", 1, 0},  {"ZETA 2", 1, 1},    {"zeta 6", 1, 5},
        {"Zeta 9", -1, -1}, {"Beta 1", -1, -1}, {"Gamma 2", -1, -1}, {"Depot Zeta", -1, -1}, {"Depot Alpha", -1, -1},
    };
    for (const name_case &c : cases) {
        int t = 7;
        int s = 7;
        teamselect_parse_slot_name(c.name, &t, &s);
        EXPECT_EQ(t, c.team) << c.name;
        EXPECT_EQ(s, c.slot) << c.name;
    }
    EXPECT_TRUE(teamselect_is_second_team_ship("Zeta 3"));
    EXPECT_TRUE(teamselect_is_second_team_ship("zeta 1"));
    EXPECT_FALSE(teamselect_is_second_team_ship("Alpha 3"));
    EXPECT_FALSE(teamselect_is_second_team_ship("Depot Zeta"));
    // A missing name is valid input and answers false, so callers need not test for null first.
    EXPECT_FALSE(teamselect_is_second_team_ship(nullptr));
}

// ---------------------------------------------------------------------------
// The players bound to the ships

TEST_F(TeamSelect, TheServerBindsThePlayersToTheirTeamsShipsAndTheRestFlyUnderAI)
{
    start("mp-border.cv2", TEAMS);
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    add(1, "Blue", 1, NPF_TEAM_CAPTAIN);
    add(2, "Red", 0);
    open_loadout();
    EXPECT_FALSE(multi_quit_pending());

    EXPECT_EQ(net_players[0].loadout_slot_index, 0);
    EXPECT_EQ(net_players[0].objnum, objnum("Alpha 1"));
    EXPECT_EQ(pilots_[0].objnum, objnum("Alpha 1"));
    // Each player takes the first player ship of its team in object order.
    EXPECT_EQ(net_players[1].objnum, objnum("Zeta 1"));
    // Slot indices count within a team. Zeta 1 is slot 0 just as Alpha 1 is, so an index means
    // nothing without the player's team.
    EXPECT_EQ(net_players[1].loadout_slot_index, 0);
    EXPECT_EQ(net_players[2].objnum, objnum("Alpha 2"));
    EXPECT_EQ(net_players[2].loadout_slot_index, 1);
    for (const char *name : {"Alpha 1", "Alpha 2", "Zeta 1"}) {
        EXPECT_EQ(flags_of(name), (uint)OBJ_FLAG_PLAYER_SHIP) << name;
    }
    for (const char *name : {"Alpha 3", "Alpha 4", "Zeta 2", "Zeta 3", "Zeta 4"}) {
        EXPECT_EQ(flags_of(name), (uint)OBJ_FLAG_COULD_BE_PLAYER) << name;
    }

    // The team records: four slots each, the players in their slots.
    EXPECT_EQ(team(0).slot_players[0], &net_players[0]);
    EXPECT_EQ(team(0).slot_players[1], &net_players[2]);
    EXPECT_EQ(team(1).slot_players[0], &net_players[1]);
    EXPECT_EQ(team(1).slot_objects[3], objnum("Zeta 4"));
    for (int t = 0; t < 2; t++) {
        for (int s = 0; s < TS_SLOTS; s++) {
            if (s < 4) {
                EXPECT_GE(team(t).slot_classes[s], 0) << t << " " << s;
            } else {
                // TS_CLASS_NO_SLOT stands for a slot the mission has no ship for. It differs from
                // TS_CLASS_EMPTY, which marks an existing slot whose ship was returned to the
                // pool.
                EXPECT_EQ(team(t).slot_classes[s], TS_CLASS_NO_SLOT) << t << " " << s;
            }
        }
    }
}

TEST_F(TeamSelect, APlayerLeftWithoutAShipEndsTheNetgame)
{
    struct assign_case {
        const char *what;
        const char *file;
        uint type;
        int team_one_players;  // clients on team 1 (team games)
        int team_zero_players;
        bool rename_host_ship;
        bool fails;
    } cases[] = {
        {"four players in four cooperative ships", "mp-convoy.cv2", COOP, 0, 3, false, false},
        {"five players in four cooperative ships", "mp-convoy.cv2", COOP, 0, 4, false, true},
        {"four players on one team of four ships", "mp-border.cv2", TEAMS, 0, 3, false, false},
        {"five players on one team of four ships", "mp-border.cv2", TEAMS, 0, 4, false, true},
        {"the host's ship missing", "mp-convoy.cv2", COOP, 0, 1, true, true},
    };
    // The host is in entry 0 and counts as a player: three added clients make four and fill the
    // four ships, a fourth client is the fifth player and finds none left.
    for (const assign_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case saves and restores the network state for itself and loads its own mission, so
        // the players of one case can't leak into the next.
        testutil::SavedNetState saved;
        NetRole role(NetRole::SERVER);
        {
            MissionRunner run;
            netgame.type_flags = c.type;
            net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
            net_players[0].pilot = &pilots_[0];
            netgame.host = netgame.server = &net_players[0];
            run.use_bundled_data();
            run.set_multiplayer(true);
            ASSERT_TRUE(run.start(c.file));
            int index = 1;
            for (int i = 0; i < c.team_zero_players; i++, index++) {
                add(index, "Pilot", 0);
            }
            if (c.rename_host_ship) {
                // Renamed after loading and before binding, so the ship's name no longer yields a
                // slot. Two players would still find enough ships among the other three, so the
                // quit comes from the host's own ship being gone and not from a shortage.
                std::strcpy(Ships[obj_array[run.ship_objnum("Alpha 1")].instance].ship_name, "Omega 1");
            }
            teamselect_assign_players_to_ships();
            EXPECT_EQ(multi_quit_pending() != 0, c.fails);
            // The pending quit is global. If it stayed set, the next case would appear to fail
            // before anything had been tried.
            multi_quit_state_reset();
        }
    }
}

// ---------------------------------------------------------------------------
// Drops

// A cooperative game of two: the host in slot 0, the client "Wing" in
// slot 1, slots 2 and 3 under AI.
class CoopDrops : public TeamSelect {
protected:
    void SetUp() override
    {
        start("mp-convoy.cv2", COOP);
        add(1, "Wing", 0);
        open_loadout();
        // The tables below name the client's ship by slot 1, so a different binding has to stop
        // the test here before it produces misleading failures.
        ASSERT_EQ(net_players[1].loadout_slot_index, 1);
        kestrel = ship_class_lookup_by_name("Kestrel");
        heron = ship_class_lookup_by_name("Heron");
        ASSERT_GE(kestrel, 0);
        ASSERT_GE(heron, 0);
    }
    int kestrel = -1, heron = -1;
};

TEST_F(CoopDrops, EveryDropIsJudgedByTheSlotRuleAndTheLock)
{
    // Without "Host modifies ships" each player rules its own ship and the host the AI ships as
    // well; with it the host may change any ship and the client not even its own. The cases are
    // only validated, never applied, so all of them see the same slots.
    struct drop_case {
        const char *what;
        bool locked;
        bool host_modifies;
        int requester;  // -1 the host, 1 the client
        int from_kind, from_index, to_kind, to_index;
        bool heron_class;  // the dragged class: Heron, else the slot's own
        bool allowed;
    } cases[] = {
        // Ships, after the lock.
        {"host swaps two AI ships", true, false, -1, SHIP, 2, SHIP, 3, false, true},
        {"host swaps its own ship with an AI ship", true, false, -1, SHIP, 0, SHIP, 2, false, true},
        {"host swaps the client's ship", true, false, -1, SHIP, 1, SHIP, 2, false, false},
        {"host returns an AI ship", true, false, -1, SHIP, 2, POOL, 0, false, true},
        {"host replaces an AI ship from the pool", true, false, -1, POOL, 0, SHIP, 2, true, true},
        {"host drops into a slot the mission lacks", true, false, -1, POOL, 0, SHIP, 5, true, false},
        {"client returns its own ship", true, false, 1, SHIP, 1, POOL, 2, false, true},
        {"client replaces its own ship", true, false, 1, POOL, 1, SHIP, 1, true, true},
        {"client returns an AI ship", true, false, 1, SHIP, 2, POOL, 0, false, false},
        {"client swaps its ship into an AI slot", true, false, 1, SHIP, 1, SHIP, 2, false, false},
        {"host modifies: host changes the client's ship", true, true, -1, SHIP, 1, SHIP, 2, false, true},
        {"host modifies: client's own ship refused", true, true, 1, SHIP, 1, POOL, 0, false, false},
        {"ships before the lock", false, false, -1, SHIP, 2, SHIP, 3, false, false},
        // Players, before the lock.
        {"host moves the client to an empty player start", false, false, -1, PLAYER, 1, PLAYER, 3, false, true},
        {"host swaps itself with the client", false, false, -1, PLAYER, 0, PLAYER, 1, false, true},
        {"client moves itself", false, false, 1, PLAYER, 1, PLAYER, 3, false, false},
        {"host moves an empty player slot", false, false, -1, PLAYER, 2, PLAYER, 3, false, false},
        {"host moves the client after the lock", true, false, -1, PLAYER, 1, PLAYER, 3, false, false},
        {"host moves the client where the mission has no ship", false, false, -1, PLAYER, 1, PLAYER, 6, false, false},
        // Pairs and indices no operation has.
        {"pool onto pool", true, false, -1, POOL, 0, POOL, 1, true, false},
        {"player onto ship", false, false, -1, PLAYER, 1, SHIP, 2, false, false},
        {"ship onto player", true, false, -1, SHIP, 2, PLAYER, 2, false, false},
        {"no target", true, false, -1, SHIP, 2, -1, -1, false, false},
        {"slot 12", true, false, -1, SHIP, 12, SHIP, 2, false, false},
        {"pool position 4", true, false, -1, POOL, 4, SHIP, 2, true, false},
        {"kind 3", true, false, -1, 3, 0, SHIP, 2, false, false},
    };
    for (const drop_case &c : cases) {
        SCOPED_TRACE(c.what);
        team(0).locked = c.locked ? 1 : 0;
        // Only this one bit is switched, so the other host options keep the values the mission
        // start gave them.
        netgame.options.flags = c.host_modifies ? (netgame.options.flags | MSO_FLAG_SS_LEADERS)
                                                : (netgame.options.flags & ~MSO_FLAG_SS_LEADERS);
        // The class travels with the drop: Heron for pool drags, the slot's present class for ship
        // drags, and -1 for everything else. The range check lets the slot 12 case reach the
        // validator without indexing Cur_wing_slots with 12.
        const int sc = c.heron_class ? heron
                                     : (c.from_kind == SHIP && c.from_index >= 0 && c.from_index < 12
                                            ? Cur_wing_slots[c.from_index].ship_class
                                            : -1);
        EXPECT_EQ(teamselect_validate_drop(c.from_kind, c.from_index, c.to_kind, c.to_index, sc, c.requester) != 0,
                  c.allowed);
    }
}

TEST_F(CoopDrops, TheHostsShipDropsChangeThePoolsAndSlotsAndTellEveryone)
{
    team(0).locked = 1;
    const int old_class = Cur_wing_slots[2].ship_class;
    ASSERT_GE(old_class, 0);
    // The new class must differ from the one in the slot. With the same class one pool would be
    // both taken from and added to, and the two counts checked below could not be told apart.
    const int other = old_class == heron ? kestrel : heron;
    const int before_other = Cur_ship_pool[other];
    const int before_old = Cur_ship_pool[old_class];
    ASSERT_GE(before_other, 1);

    // Replace slot 2's ship with another class from the pool: the old one
    // goes back.
    ASSERT_TRUE(teamselect_validate_drop(POOL, 0, SHIP, 2, other, -1));
    EXPECT_EQ(teamselect_apply_drop(POOL, 0, SHIP, 2, other, -1), TS_SOUND_PLACED);
    EXPECT_EQ(Cur_wing_slots[2].ship_class, other);
    EXPECT_EQ(Cur_ship_pool[other], before_other - 1);
    EXPECT_EQ(Cur_ship_pool[old_class], before_old + 1);
    EXPECT_EQ(team(0).slot_classes[2], other);
    const update u = read_update(queued_for(1));
    // A ship change also alters pools and weapons, so the team's loadout block goes out ahead of
    // the slot list. A pure player move sends the list alone.
    EXPECT_TRUE(u.loadout_block);
    EXPECT_EQ(u.operation, 1);
    EXPECT_EQ(u.team, 0);
    // The host's own sound is the return value of teamselect_apply_drop. The packet for a ship
    // change carries -1 in its place, while a player move sends TS_SOUND_PLACED to the others.
    EXPECT_EQ(u.sound, -1);
    // The update lists all slots the mission has, not just the changed one, so a receiver can
    // rebuild the whole team from a single packet.
    ASSERT_EQ(u.entries.size(), 4u);
    EXPECT_TRUE(u.ended);
    EXPECT_EQ(u.entries[0].player_id, 100);
    EXPECT_EQ(u.entries[1].player_id, 101);
    EXPECT_EQ(u.entries[2].player_id, -1);
    EXPECT_EQ(u.entries[2].ship_class, other);
    EXPECT_EQ(u.entries[2].objnum, objnum("Alpha 3"));
    EXPECT_EQ(u.entries[0].state, 1);
    EXPECT_EQ(u.entries[2].state, 2);

    // Return it: the slot empties, its weapons go back.
    EXPECT_EQ(teamselect_apply_drop(SHIP, 2, POOL, 0, other, -1), TS_SOUND_RETURNED);
    EXPECT_EQ(Cur_wing_slots[2].ship_class, -1);
    EXPECT_EQ(Cur_ship_pool[other], before_other);
    // An empty slot is -1 in Cur_wing_slots but TS_CLASS_EMPTY in the team record. Code that
    // compares the two must translate between them.
    EXPECT_EQ(team(0).slot_classes[2], TS_CLASS_EMPTY);
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        // An empty bank may hold zero or a negative count, so both are accepted.
        EXPECT_LE(Cur_wing_slots[2].weapon_count[b], 0) << b;
    }

    // Fill it again, then swap it with slot 3.
    EXPECT_EQ(teamselect_apply_drop(POOL, 0, SHIP, 2, other, -1), TS_SOUND_PLACED);
    // A copy and not a reference, because the swap on the next line overwrites slot 3 and its old
    // contents are what slot 2 is compared with.
    const loadout_slot slot3 = Cur_wing_slots[3];
    EXPECT_EQ(teamselect_apply_drop(SHIP, 2, SHIP, 3, other, -1), TS_SOUND_PLACED);
    EXPECT_EQ(Cur_wing_slots[3].ship_class, other);
    EXPECT_EQ(Cur_wing_slots[2].ship_class, slot3.ship_class);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[0], slot3.weapon_class[0]);
    queued_for(1);

    // A ship dropped on its own slot, or a return from an empty slot,
    // changes nothing and sends nothing.
    Cur_wing_slots[2].ship_class = -1;
    // Slot 2 was emptied directly, without a drop, so the model has to take in the new state
    // before the return from it is tried.
    teamselect_refresh_slots();
    EXPECT_EQ(teamselect_apply_drop(SHIP, 3, SHIP, 3, other, -1), -1);
    EXPECT_EQ(teamselect_apply_drop(SHIP, 2, POOL, 0, other, -1), -1);
    EXPECT_TRUE(queued_for(1).empty());
}

TEST_F(CoopDrops, MovingAndSwappingPlayersRebindsThemAndRewritesTheShipsFlags)
{
    // The client moves to Alpha 4: it flies that ship, Alpha 2 goes to AI.
    ASSERT_TRUE(teamselect_validate_drop(PLAYER, 1, PLAYER, 3, -1, -1));
    EXPECT_EQ(teamselect_apply_drop(PLAYER, 1, PLAYER, 3, -1, -1), TS_SOUND_RETURNED);
    EXPECT_EQ(team(0).slot_players[3], &net_players[1]);
    EXPECT_EQ(team(0).slot_players[1], nullptr);
    EXPECT_EQ(net_players[1].loadout_slot_index, 3);
    EXPECT_EQ(net_players[1].objnum, objnum("Alpha 4"));
    EXPECT_EQ(flags_of("Alpha 4"), (uint)OBJ_FLAG_PLAYER_SHIP);
    // A ship left behind by a move ends with neither flag, unlike AI ships that were never taken
    // and unlike the ship of a player who leaves the game, which both carry
    // OBJ_FLAG_COULD_BE_PLAYER.
    EXPECT_EQ(flags_of("Alpha 2"), 0u);
    update u = read_update(queued_for(1));
    EXPECT_FALSE(u.loadout_block);
    EXPECT_EQ(u.operation, 1);
    EXPECT_EQ(u.sound, TS_SOUND_PLACED);
    ASSERT_EQ(u.entries.size(), 4u);
    EXPECT_EQ(u.entries[3].player_id, 101);
    EXPECT_EQ(u.entries[1].player_id, -1);
    EXPECT_EQ(u.entries[1].state, 0);

    // The host swaps with it: each flies the other's ship.
    EXPECT_EQ(teamselect_apply_drop(PLAYER, 0, PLAYER, 3, -1, -1), TS_SOUND_RETURNED);
    EXPECT_EQ(net_players[0].loadout_slot_index, 3);
    EXPECT_EQ(net_players[1].loadout_slot_index, 0);
    EXPECT_EQ(net_players[0].objnum, objnum("Alpha 4"));
    // The host is the local player, so moving it must also move the global Player_ship. The
    // client's move above had no such effect to check.
    EXPECT_EQ(Player_ship, &Ships[obj_array[objnum("Alpha 4")].instance]);
    EXPECT_EQ(net_players[1].objnum, objnum("Alpha 1"));
    EXPECT_EQ(flags_of("Alpha 1"), (uint)OBJ_FLAG_PLAYER_SHIP);
}

TEST_F(CoopDrops, AChangeRequestIsCarriedOutOnTheHostOnlyWhenValid)
{
    team(0).locked = 1;
    const int slot1 = Cur_wing_slots[1].ship_class;
    // The client may not touch an AI ship; its own goes back to the pool.
    teamselect_process_change_request(SHIP, 2, POOL, 0, Cur_wing_slots[2].ship_class, 1);
    // A refused request leaves the slot's ship in place. The last argument names the client, so
    // the host's wider rights over AI ships don't apply.
    EXPECT_GE(Cur_wing_slots[2].ship_class, 0);
    teamselect_process_change_request(SHIP, 1, POOL, 0, slot1, 1);
    EXPECT_EQ(Cur_wing_slots[1].ship_class, -1);
    EXPECT_EQ(read_update(queued_for(1)).operation, 1);
}

TEST_F(CoopDrops, LockFixesThePlayersOnceAndTellsTheOthers)
{
    EXPECT_FALSE(teamselect_local_team_locked());
    teamselect_lock_pressed();
    EXPECT_TRUE(teamselect_local_team_locked());
    EXPECT_EQ(Ts_screen.lock_text, 1);
    const update u = read_update(queued_for(1));
    // A lock is sent as operation 0 with no slot list, since no ship or player changes with it.
    EXPECT_EQ(u.operation, 0);
    EXPECT_EQ(u.team, 0);
    EXPECT_EQ(u.sound, -1);
    // Pressed again it is refused and sends nothing.
    teamselect_lock_pressed();
    EXPECT_TRUE(queued_for(1).empty());
}

TEST_F(CoopDrops, TheCommitChecksStopAtTheFirstSlotThatFailsWithItsText)
{
    // Must exist before the first commit, because it records the popups and answers them in the
    // user's place.
    testutil::PopupAnswers answers;
    struct commit_case {
        const char *what;
        std::function<void(CoopDrops *)> setup;
        const char *text;  // null: the commit goes ahead
    } cases[] = {
        {"players not placed", [](CoopDrops *) {}, "Players have not yet been assigned to their ships"},
        {"a player's slot without a ship",
         [](CoopDrops *t) {
             // The lock check comes first. Each later case has to lock the team, or it would stop
             // at the "not yet assigned" popup and never reach its own check.
             t->team(0).locked = 1;
             Cur_wing_slots[0].ship_class = -1;
         },
         "You have not yet assigned all necessary ships"},
        {"a ship without primaries",
         [](CoopDrops *t) {
             t->team(0).locked = 1;
             // Banks 0 to 2 hold the primaries and those from 3 on the secondaries. Slot 2 is
             // flown by the AI, so this also shows that unarmed AI ships block the commit.
             for (int b = 0; b < 3; b++) {
                 Cur_wing_slots[2].weapon_count[b] = 0;
             }
         },
         "There are ships without primary weapons!"},
        {"a ship without secondaries",
         [](CoopDrops *t) {
             t->team(0).locked = 1;
             for (int b = 3; b < MAX_SHIP_WEAPONS; b++) {
                 Cur_wing_slots[0].weapon_count[b] = 0;
             }
         },
         "There are ships without secondary weapons!"},
        {"all ships armed", [](CoopDrops *t) { t->team(0).locked = 1; }, nullptr},
    };
    // The cases spoil the slots on purpose. Each one starts again from this copy, unlocked, so
    // damage from an earlier case can't trigger the wrong check.
    loadout_slot saved[MAX_WSS_SLOTS];
    std::memcpy(saved, Cur_wing_slots, sizeof(saved));
    for (const commit_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(Cur_wing_slots, saved, sizeof(saved));
        team(0).locked = 0;
        c.setup(this);
        // Clears the event a successful commit would have queued, so the count after the press
        // belongs to this case alone.
        gameseq_init();
        const int before = answers.count();
        teamselect_commit_pressed();
        if (c.text) {
            // The count is cumulative over the cases, hence the comparison with before. It is an
            // ASSERT because back() on an empty list is undefined.
            ASSERT_EQ(answers.count(), before + 1);
            EXPECT_NE(answers.seen().back().text.find(c.text), std::string::npos) << answers.seen().back().text;
            EXPECT_EQ(answers.seen().back().choices, std::vector<std::string>{"Ok"});
            EXPECT_EQ(gameseq_get_pending_event_count(), 0);
        } else {
            EXPECT_EQ(answers.count(), before);
            EXPECT_EQ(gameseq_get_pending_event_count(), 1);
        }
    }
}

TEST_F(TeamSelect, ASinglePlayerCommitsWithoutPressingLock)
{
    start("mp-convoy.cv2", COOP);
    open_loadout();
    testutil::PopupAnswers answers;
    gameseq_init();
    teamselect_commit_pressed();
    EXPECT_EQ(answers.count(), 0);
    // With no one else to wait for, the commit locks the team itself, so the check for unplaced
    // players can't stop it.
    EXPECT_TRUE(teamselect_local_team_locked());
    EXPECT_EQ(gameseq_get_pending_event_count(), 1);
    // Nobody else heard of the lock.
    EXPECT_EQ(Ts_screen.lock_text, 0);
}

// ---------------------------------------------------------------------------
// The loadout screens ask the model

TEST_F(CoopDrops, TheLoadoutScreensClosedSlotsFollowTheRule)
{
    // Before the lock every slot is closed; the own slot is the unlocked
    // one the ship selection marks.
    for (int s = 0; s < 4; s++) {
        EXPECT_TRUE(teamselect_slot_disabled(s, -1)) << s;
        EXPECT_EQ(teamselect_is_own_unlocked_slot(s, -1), s == 0 ? 1 : 0) << s;
        EXPECT_EQ(teamselect_is_own_unlocked_slot(s, 1), s == 1 ? 1 : 0) << s;
    }
    EXPECT_EQ(wl_handle_move_request(1, -1, -1, 0, -1, 1), -1);

    // The weapon loadout's Lock button locks the team for everybody.
    wl_button_pressed(WL_BUTTON_LOCK);
    EXPECT_TRUE(teamselect_local_team_locked());
    EXPECT_EQ(read_update(queued_for(1)).operation, 0);
    // The mark belongs to the time before the lock only. Afterwards the host's slot is open for
    // changes but no longer reported as its own unlocked one.
    EXPECT_FALSE(teamselect_is_own_unlocked_slot(0, -1));
    // The ship selection's slot marks: the client's ship is closed to the
    // host, the AI ships are open.
    EXPECT_EQ(ss_slot_status(1) & SS_SLOT_DISABLED, SS_SLOT_DISABLED);
    EXPECT_EQ(ss_slot_status(2) & SS_SLOT_DISABLED, 0);
    EXPECT_EQ(ss_slot_status(0) & SS_SLOT_DISABLED, 0);
    // The weapon loadout's requests: the client's own slot is open to it,
    // another is not.
    EXPECT_EQ(wl_handle_move_request(1, 3, -1, -1, -1, 2), -1);
    // The two requests differ only in their last argument, so it alone decides between the refusal
    // above and this acceptance.
    EXPECT_NE(wl_handle_move_request(1, 3, -1, -1, -1, 1), -1);

    // The commit button of the common frame runs the team select checks.
    testutil::PopupAnswers answers;
    // The host's missing ship gives the commit a reason to stop. The popup then shows that the
    // common commit path went through the team select checks.
    Cur_wing_slots[0].ship_class = -1;
    Common_commit_pressed = 1;
    common_loadout_take_commit();
    ASSERT_EQ(answers.count(), 1);
    EXPECT_NE(answers.seen()[0].text.find("You have not yet assigned all necessary ships"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The packet

TEST_F(TeamSelect, AClientTakesTheServersSlotUpdateAndNobodyElses)
{
    start("mp-convoy.cv2", COOP);
    add(1, "Wing", 0);
    open_loadout();
    // Build the server's update of a move of the client to slot 2.
    team(0).slot_players[2] = team(0).slot_players[1];
    // The move is written straight into the record and the ships' flags, so the packet describes
    // the new state while net_players[1] still holds its old slot.
    team(0).slot_players[1] = nullptr;
    obj_array[objnum("Alpha 2")].flags &= ~OBJ_FLAG_PLAYER_SHIP;
    obj_array[objnum("Alpha 3")].flags = (obj_array[objnum("Alpha 3")].flags & ~OBJ_FLAG_COULD_BE_PLAYER) |
                                         OBJ_FLAG_PLAYER_SHIP;
    send_team_select_update(0, 1, TS_SOUND_PLACED);
    const Bytes update_bytes = queued_for(1);
    ASSERT_EQ(read_update(update_bytes).entries.size(), 4u);
    // These flags are what the packet describes. They are kept as the expected result, since the
    // ships are put back to the old state before the packet is received.
    const uint alpha2 = flags_of("Alpha 2");
    const uint alpha3 = flags_of("Alpha 3");
    // Closed by hand because the same screens are opened again below for the client. open_ follows
    // each step so TearDown closes them exactly once.
    common_select_close();
    open_ = false;

    // This machine becomes the client "Wing" of that server.
    game_mode = GM_MULTIPLAYER;
    // The local player sits in entry 0, so the entries trade places, ids and addresses included.
    // From here on entry 1 is the server, and packets from it count as the server's word.
    std::swap(net_players[0], net_players[1]);
    local_net_player = &net_players[0];
    net_players[0].flags = NPF_CONNECTED;
    net_players[1].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    netgame.server = netgame.host = &net_players[1];
    netgame.server_addr = net_players[1].addr;
    net_players[0].loadout_slot_index = 1;
    common_select_init();
    open_ = true;
    // Back to the flags before the move. Otherwise the ships would already match the packet and
    // the test would pass even if nothing were applied.
    obj_array[objnum("Alpha 2")].flags |= OBJ_FLAG_PLAYER_SHIP;
    obj_array[objnum("Alpha 3")].flags &= ~OBJ_FLAG_PLAYER_SHIP;

    // From another client it is dropped.
    add(2, "Other", 0);
    receive(2, update_bytes);
    EXPECT_EQ(net_players[0].loadout_slot_index, 1);

    receive(1, update_bytes);
    EXPECT_EQ(net_players[0].loadout_slot_index, 2);
    EXPECT_EQ(net_players[0].objnum, objnum("Alpha 3"));
    EXPECT_EQ(team(0).slot_players[2], &net_players[0]);
    EXPECT_EQ(team(0).slot_players[1], nullptr);
    EXPECT_EQ(flags_of("Alpha 2"), alpha2);
    EXPECT_EQ(flags_of("Alpha 3"), alpha3);
}

TEST_F(TeamSelect, TheServerTakesALockOnlyFromTheTeamsCaptainAndPassesItOn)
{
    start("mp-border.cv2", TEAMS);
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    add(1, "Blue", 1, NPF_TEAM_CAPTAIN);
    add(2, "Red", 0);
    add(3, "Teal", 1);
    open_loadout();
    // The bytes are type 0x24, operation 0, the team, and a two-byte sound of -1.
    const Bytes lock_team1 = {0x24, 0, 1, 0xFF, 0xFF};
    const Bytes lock_team0 = {0x24, 0, 0, 0xFF, 0xFF};
    // A player without the captain's mark, and a captain of the other team.
    receive(3, lock_team1);
    receive(1, lock_team0);
    EXPECT_FALSE(team(0).locked);
    EXPECT_FALSE(team(1).locked);
    EXPECT_TRUE(queued_for(2).empty());

    receive(1, lock_team1);
    EXPECT_TRUE(team(1).locked);
    EXPECT_FALSE(team(0).locked);
    // The accepted lock goes on unchanged to the players of both teams. The sender already knows
    // and gets nothing back, as the check two lines down shows.
    EXPECT_EQ(queued_for(2), lock_team1);
    EXPECT_EQ(queued_for(3), lock_team1);
    EXPECT_TRUE(queued_for(1).empty());
}

// A standalone server hears its host: an update naming an object that is no
// ship is not applied; one naming the slots' ships is.
TEST_F(TeamSelect, AnUpdateNamingAnObjectThatIsNoShipIsNotApplied)
{
    start("mp-convoy.cv2", COOP, false);
    add(1, "Boss", 0, NPF_HOST);
    netgame.host = &net_players[1];
    open_loadout();
    // Entry 0 is only the server and flies nothing, so the first ship goes to the host in entry 1.
    ASSERT_EQ(net_players[1].objnum, objnum("Alpha 1"));
    int not_a_ship = -1;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        if (obj_array[i].type != OBJ_SHIP) {
            not_a_ship = i;
            break;
        }
    }
    ASSERT_GE(not_a_ship, 0);
    auto update_of = [](int objnum, int player_id, int state) {
        // Header, then one entry for slot 1: operation 1, team 0, sound -1, a 0 to announce the
        // entry, the slot, and 0xFF for no class.
        Bytes b = {0x24, 1, 0, 0xFF, 0xFF, 0, 1, 0xFF};
        // The object number goes out low byte first: 300 becomes 0x2C, 0x01, 0, 0.
        for (int i = 0; i < 4; i++) {
            b.push_back((ubyte)((objnum >> (8 * i)) & 0xFF));
        }
        if (player_id >= 0) {
            // The id is a short whose high byte is fixed at 0, so this helper can only send ids up
            // to 255. 101 becomes 1, 101, 0.
            b.insert(b.end(), {1, (ubyte)player_id, 0});
        } else {
            b.push_back(0);
        }
        b.insert(b.end(), {(ubyte)state, 0xFF});
        return b;
    };
    const uint before = obj_array[not_a_ship].flags;
    // Apart from the object the entry is valid, so the refusal rests on the object's type. The
    // player must keep its old ship and the slot must stay free: nothing of the entry is half
    // applied.
    receive(1, update_of(not_a_ship, 101, 1));
    EXPECT_EQ(obj_array[not_a_ship].flags, before);
    EXPECT_EQ(net_players[1].objnum, objnum("Alpha 1"));
    EXPECT_EQ(team(0).slot_players[1], nullptr);

    receive(1, update_of(objnum("Alpha 2"), 101, 1));
    EXPECT_EQ(net_players[1].objnum, objnum("Alpha 2"));
    EXPECT_EQ(net_players[1].loadout_slot_index, 1);
    EXPECT_EQ(team(0).slot_players[1], &net_players[1]);
    EXPECT_EQ(flags_of("Alpha 2"), (uint)OBJ_FLAG_PLAYER_SHIP);
}

// ---------------------------------------------------------------------------
// After the briefing

TEST_F(CoopDrops, TheSlotsBecomeTheMissionsShipsAndEmptiedSlotsAreRemoved)
{
    team(0).locked = 1;
    // Object numbers are looked up now, because after the build Alpha 3 can no longer be found by
    // name.
    const int alpha3 = objnum("Alpha 3");
    const int alpha4 = objnum("Alpha 4");
    ASSERT_EQ(teamselect_apply_drop(SHIP, 2, POOL, 0, Cur_wing_slots[2].ship_class, -1), TS_SOUND_RETURNED);
    ASSERT_EQ(teamselect_apply_drop(POOL, 0, SHIP, 3, heron, -1), TS_SOUND_PLACED);
    const int wing = wing_lookup_by_name("Alpha", 1);
    ASSERT_GE(wing, 0);
    const int ships_before = Wings[wing].present_count;

    // Until this call the drops have changed only the loadout slots. Here they reach the mission:
    // slot 2 is empty, so Alpha 3 is removed, and slot 3 turns Alpha 4 into a Heron.
    multi_build_slot_ships();
    ASSERT_EQ(multi_deleted_ship_count(), 1);
    EXPECT_EQ(multi_deleted_ship(0), alpha3);
    // Only index 0 is in use, so 1 and -1 lie just outside the list on either side and must give
    // -1.
    EXPECT_EQ(multi_deleted_ship(1), -1);
    EXPECT_EQ(multi_deleted_ship(-1), -1);
    EXPECT_EQ(runner.ship_objnum("Alpha 3"), -1);
    // The removed ship is entered among the exited ships, so later questions about it by name
    // still get an answer.
    EXPECT_EQ(ship_find_exited_ship_by_name("Alpha 3") >= 0, true);
    EXPECT_EQ(Wings[wing].present_count, ships_before - 1);
    EXPECT_EQ(Ships[obj_array[alpha4].instance].ship_class, heron);
}

TEST_F(CoopDrops, APlayerWhoLeftGivesItsShipToTheAI)
{
    // The call takes no player, so the model finds who left from the cleared flag. The flag must
    // be cleared before it.
    net_players[1].flags &= ~NPF_CONNECTED;
    teamselect_player_left();
    EXPECT_EQ(team(0).slot_players[1], nullptr);
    EXPECT_EQ(team(0).slot_players[0], &net_players[0]);
    EXPECT_EQ(flags_of("Alpha 2"), (uint)OBJ_FLAG_COULD_BE_PLAYER);
}

}  // namespace
