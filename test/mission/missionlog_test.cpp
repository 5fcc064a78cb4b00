// The mission log: adding with teams and hidden entries, queries, culling
// (thresholds, obsolete entries, kept entries, a log full of kept entries),
// the client's copy, and the scroll-back lines with their texts, colours,
// marks, wrapping, limit and drawing.
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "localization/localize.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "parse/textutil_internal.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/network_recorder.h"
#include "support/recording_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every character 10 pixels wide.
void fixed_width_measure(int *w, int *h, const char *text, int len)
{
    int width = 0;
    // Stops at len or at the terminating zero, whichever comes first, so a piece of a longer
    // string can be measured in place: len 4 of "Very long" gives 40.
    for (int i = 0; i < len && text[i]; i++) {
        width += 10;
    }
    // Either result pointer may be null: a caller that needs just one of the two sizes passes null
    // for the other.
    if (w) {
        *w = width;
    }
    if (h) {
        *h = 10;
    }
}

// Fixture for the log itself. The log, the mode, the goal, wing, cargo and class counts and the
// text measure are globals shared by the whole test program, so SetUp puts them in a known state
// and TearDown undoes what a test may have left behind.
class MissionLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        // Entries take their time from this clock. At zero, a test that sets no time of its own
        // gets entries stamped 0, which several checks rely on.
        mission_time = 0;
        Lcl_current_lang = LCL_ENGLISH;
        Num_goals = 0;
        Num_ship_classes = 0;
        Num_wings = 0;
        Num_cargo = 0;
        mission_log_init();
        // Replaces the font measure, so positions and wrap points in the line tests follow from
        // character counts alone: a nine-letter word is 90 pixels wide whatever font is loaded.
        split_text_set_measure(fixed_width_measure);
    }
    void TearDown() override
    {
        // The lines own linked lists of text items. They are released here, so a test that fails
        // an ASSERT before its own cleanup leaves none to the next test.
        mission_log_free_lines();
        mission_log_init();
        split_text_set_measure(nullptr);
        // The drawing tests install a renderer; the program starts without.
        gr_screen = screen_info();
        game_mode = GM_NORMAL;
        // The multiplayer tests point this at a net_player on their own stack, which is gone by
        // the time TearDown runs. The pointer must be cleared before another test can follow it.
        local_net_player = nullptr;
        // Clears the slot that a test connected, along with its pilot pointer, so a callsign
        // cannot match in a later test.
        for (net_player &np : net_players) {
            np = net_player();
        }
        Num_goals = 0;
        Num_wings = 0;
        Num_cargo = 0;
        Lcl_current_lang = LCL_ENGLISH;
    }

    // Adds count entries of a type that culling only touches by age.
    static void fill(int count, const char *prefix = "Filler")
    {
        for (int i = 0; i < count; i++) {
            std::string name = std::string(prefix) + " " + std::to_string(i);
            // Goes through the real entry point, so culling can run in the middle of a fill. The
            // names count from 0 ("Filler 0", "Filler 1"), which lets a test read from the first
            // name left how many entries were removed.
            mission_log_add_entry(LOG_SHIP_DEPARTED, name.c_str(), nullptr, -1);
        }
    }

    // Writes count entries straight into the table (no culling on the way),
    // with the given flags.
    static void stuff(int count, int flags, const char *prefix = "Filler")
    {
        for (int i = 0; i < count; i++) {
            // There is no bounds check here: the caller keeps the total within MAX_LOG_ENTRIES.
            // The count is raised in the same step, so a second call appends behind the first.
            mission_log_entry &e = Mission_log[Num_log_entries++];
            memset(&e, 0, sizeof(e));
            e.type = LOG_SHIP_DEPARTED;
            e.flags = flags;
            snprintf(e.primary_name, sizeof(e.primary_name), "%s %d", prefix, i);
            // Zeroing the entry would leave team 0, which is a real team; -1 is the value for no
            // team.
            e.primary_team = -1;
            e.secondary_team = -1;
        }
    }

    static int find(int type, const char *pname)
    {
        // The comparison is exact, upper and lower case included, unlike the log's own queries.
        // The first match wins, and -1 means that the entry is gone.
        for (int i = 0; i < Num_log_entries; i++) {
            if (Mission_log[i].type == type && !strcmp(Mission_log[i].primary_name, pname)) {
                return i;
            }
        }
        return -1;
    }

    // The texts of one line's items joined, and each item as "text@x:colour".
    static std::string line_text(int line)
    {
        std::string out;
        for (const log_text_item *item = Log_lines[line].items; item; item = item->next) {
            out += item->text;
        }
        return out;
    }
    static std::vector<std::string> line_items(int line)
    {
        std::vector<std::string> out;
        for (const log_text_item *item = Log_lines[line].items; item; item = item->next) {
            // Marks are added only when set: an item of colour 1 at x 250 with flags 2 reads
            // "Primary objective @250:1!2", and without flags it ends at the colour.
            out.push_back(std::string(item->text) + "@" + std::to_string(item->x) + ":" + std::to_string(item->color) +
                          (item->flags ? "!" + std::to_string(item->flags) : ""));
        }
        return out;
    }
};

TEST_F(MissionLogTest, EntryKeepsItsFieldsAndTime)
{
    // Times are 16.16 fixed point, 65536 to the second, so this is 5.5 seconds. The half second
    // shows that the fraction is stored too.
    mission_time = 5 * 65536 + 32768;
    mission_log_add_entry(LOG_SHIP_DOCKED, "Alpha 1", "Cargo 2", 7);
    mission_log_add_entry(LOG_PLAYER_CALLED_FOR_REINFORCEMENT, nullptr, nullptr, -1);
    mission_log_add_entry(LOG_WAYPOINTS_DONE, "Alpha", "Path 1", -1);
    mission_log_add_entry(LOG_WING_DEPARTED, "Beta", nullptr, 1);
    const std::string long_name(40, 'x');
    mission_log_add_entry(LOG_CARGO_REVEALED, long_name.c_str(), nullptr, 0);
    ASSERT_EQ(Num_log_entries, 5);
    const mission_log_entry &dock = Mission_log[0];
    EXPECT_EQ(dock.type, LOG_SHIP_DOCKED);
    EXPECT_EQ(dock.time, 5 * 65536 + 32768);
    EXPECT_STREQ(dock.primary_name, "Alpha 1");
    EXPECT_STREQ(dock.secondary_name, "Cargo 2");
    EXPECT_EQ(dock.index, 7);
    EXPECT_EQ(dock.flags, 0);
    // A null name is stored as an empty string, so readers can compare names without testing for
    // null.
    EXPECT_STREQ(Mission_log[1].primary_name, "");
    EXPECT_EQ(Mission_log[1].primary_team, -1);
    // Waypoint entries are written for queries but hidden from the player, with no flag passed in
    // by the caller.
    EXPECT_EQ(Mission_log[2].flags, MLF_HIDDEN);
    // No wing named Beta exists here. The team comes from the index argument, which for a departed
    // wing carries the team.
    EXPECT_EQ(Mission_log[3].primary_team, 1);
    // A 40-character name is cut to 31, leaving room for the terminating zero.
    EXPECT_EQ(strlen(Mission_log[4].primary_name), 31u);
}

TEST_F(MissionLogTest, QueriesMatchNamesAndMarkTheEntryKept)
{
    struct query_case {
        const char *what;
        int type;
        const char *pname;
        const char *sname;
        int n;
        int found;     // expected result
        int position;  // entry that must become kept, -1 none
    };
    // The trailing numbers are the positions used in the table below. Entries 3 and 4 differ only
    // in their index, the wave, so the query for the second occurrence has to pass over the first.
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Alpha 1", "Beta 2", 50);  // 0
    mission_log_add_entry(LOG_SHIP_DOCKED, "Alpha 1", "Cargo 2", -1);    // 1
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Gamma 1", "", -1);        // 2
    mission_log_add_entry(LOG_WING_ARRIVED, "Delta", nullptr, 1);        // 3
    mission_log_add_entry(LOG_WING_ARRIVED, "Delta", nullptr, 2);        // 4
    mission_log_add_entry(LOG_SHIP_UNDOCKED, "Cargo 2", "Alpha 1", -1);  // 5
    const std::vector<query_case> cases = {
        {"nothing asked before the event", LOG_SHIP_DESTROYED, "Omega", nullptr, 1, 0, -1},
        {"primary name, any second name", LOG_SHIP_DESTROYED, "alpha 1", nullptr, 1, 1, 0},
        {"second name must match when given", LOG_SHIP_DESTROYED, "Alpha 1", "Epsilon", 1, 0, -1},
        {"second name matching", LOG_SHIP_DESTROYED, "Alpha 1", "BETA 2", 1, 1, 0},
        {"docking in order", LOG_SHIP_DOCKED, "Alpha 1", "Cargo 2", 1, 1, 1},
        {"docking reversed", LOG_SHIP_DOCKED, "Cargo 2", "Alpha 1", 1, 1, 1},
        {"docking needs both names", LOG_SHIP_DOCKED, "Alpha 1", nullptr, 1, 0, -1},
        {"undocking reversed", LOG_SHIP_UNDOCKED, "Alpha 1", "Cargo 2", 1, 1, 5},
        {"second wave", LOG_WING_ARRIVED, "Delta", nullptr, 2, 1, 4},
        {"no third wave", LOG_WING_ARRIVED, "Delta", nullptr, 3, 0, -1},
        {"type must match", LOG_SHIP_DEPARTED, "Alpha 1", nullptr, 1, 0, -1},
    };
    for (const query_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must see just its own mark. Without this reset, an entry kept by an earlier
        // case would fail the check of the next one.
        for (int i = 0; i < Num_log_entries; i++) {
            Mission_log[i].flags &= ~MLF_KEPT;
        }
        // A value no entry can have here, since all were written at time 0. It shows both that a
        // found entry sets the time and that a failed query leaves the caller's variable alone.
        fix when = -1;
        EXPECT_EQ(mission_log_get_time_nth(c.type, c.pname, c.sname, c.n, &when), c.found);
        for (int i = 0; i < Num_log_entries; i++) {
            // Checks each entry, not just the expected one: a query for the second wave must not
            // also keep the first, which would then escape culling for no reason. With position -1
            // no entry may be marked.
            EXPECT_EQ((Mission_log[i].flags & MLF_KEPT) != 0, i == c.position) << "entry " << i;
        }
        EXPECT_EQ(when, c.found ? Mission_log[c.position].time : -1);
    }
    // The time pointer is optional: a caller that only asks whether the event happened passes
    // null.
    EXPECT_EQ(mission_log_get_time(LOG_SHIP_DESTROYED, "Gamma 1", nullptr, nullptr), 1);
}

TEST_F(MissionLogTest, CullingStartsAt666Entries)
{
    // The count is tested before the new entry is written. With 665 present the next one is added
    // without a cull and brings the log to 666; the one after that finds 666 and culls first.
    fill(665);
    mission_log_add_entry(LOG_SHIP_DEPARTED, "Last quiet", nullptr, -1);
    EXPECT_EQ(Num_log_entries, 666);
    EXPECT_STREQ(Mission_log[0].primary_name, "Filler 0");

    // At 666 the oldest 140 go (none is obsolete or kept), then the new one.
    mission_log_add_entry(LOG_SHIP_DEPARTED, "First culled", nullptr, -1);
    // 666 - 140 + 1 = 527 entries. Fillers 0 to 139 are gone, so "Filler 140" moves to the front
    // and the order of the rest is unchanged.
    EXPECT_EQ(Num_log_entries, 666 - 140 + 1);
    EXPECT_STREQ(Mission_log[0].primary_name, "Filler 140");
    EXPECT_STREQ(Mission_log[Num_log_entries - 1].primary_name, "First culled");
}

TEST_F(MissionLogTest, DestructionMakesTheShipsLesserEntriesObsolete)
{
    mission_log_add_entry(LOG_SHIP_SUBSYS_DESTROYED, "Alpha 1", "engine", 1);
    mission_log_add_entry(LOG_SHIP_SUBSYS_DESTROYED, "Alpha 1", "radar", 2);
    // Written in capitals on purpose: the ship's earlier entries are matched without regard to
    // case.
    mission_log_add_entry(LOG_SHIP_DISABLED, "ALPHA 1", nullptr, -1);
    mission_log_add_entry(LOG_SHIP_DISARMED, "Alpha 1", nullptr, -1);
    mission_log_add_entry(LOG_SHIP_DEPARTED, "Alpha 1", nullptr, -1);
    mission_log_add_entry(LOG_SHIP_SUBSYS_DESTROYED, "Beta 1", "engine", 1);
    // A formula asked about the radar: it stays.
    ASSERT_EQ(mission_log_get_time(LOG_SHIP_SUBSYS_DESTROYED, "Alpha 1", "radar", nullptr), 1);

    mission_log_add_entry(LOG_SHIP_DESTROYED, "Alpha 1", nullptr, -1);
    ASSERT_EQ(Num_log_entries, 7);
    // Obsolete and kept are independent marks. The radar entry carries both, and the kept mark
    // wins when entries are removed. The departure, the other ship's entry and the destruction
    // itself stay unmarked.
    const int expected_flags[] = {MLF_OBSOLETE, MLF_OBSOLETE | MLF_KEPT, MLF_OBSOLETE, MLF_OBSOLETE, 0, 0, 0};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(Mission_log[i].flags, expected_flags[i]) << "entry " << i;
    }

    // Below the cull threshold nothing is removed until the lines are built.
    mission_log_build_lines(1000);
    // Building the lines drops the three entries that are obsolete but not kept: 7 - 3 = 4. What
    // stays, in order, is the radar, the departure, Beta 1's engine and the destruction.
    ASSERT_EQ(Num_log_entries, 4);
    EXPECT_STREQ(Mission_log[0].secondary_name, "radar");
    EXPECT_EQ(Mission_log[1].type, LOG_SHIP_DEPARTED);
    EXPECT_EQ(Mission_log[3].type, LOG_SHIP_DESTROYED);
}

TEST_F(MissionLogTest, KeptEntriesSurviveEveryCull)
{
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Target", nullptr, -1);
    fill(664);
    // The query is what protects the entry. It is the oldest in the log, so without the kept mark
    // it would be in the first batch removed.
    ASSERT_EQ(mission_log_get_time(LOG_SHIP_DESTROYED, "Target", nullptr, nullptr), 1);
    for (int round = 0; round < 5; round++) {
        // Five rounds add 1500 entries, more than twice the table's size, so the cull has to run
        // many times over the same kept entry.
        fill(300, ("Round " + std::to_string(round)).c_str());
    }
    EXPECT_LT(Num_log_entries, MAX_LOG_ENTRIES);
    // Position 0 shows that compacting keeps the order: the oldest survivor stays in front of
    // everything written later.
    EXPECT_EQ(find(LOG_SHIP_DESTROYED, "Target"), 0);
    fix when = -1;
    EXPECT_EQ(mission_log_get_time(LOG_SHIP_DESTROYED, "Target", nullptr, &when), 1);
    EXPECT_EQ(when, 0);
}

// Entries every formula has asked about fill the front of the log: the cull
// looks past them instead of losing the new entry.
TEST_F(MissionLogTest, KeptEntriesAtTheFrontDoNotBlockNewEntries)
{
    // As many kept entries as one cull removes. A cull that looked at just the first 140 positions
    // would find nothing to drop and leave the table full.
    stuff(140, MLF_KEPT, "Watched");
    stuff(560, 0);
    ASSERT_EQ(Num_log_entries, MAX_LOG_ENTRIES);
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Newcomer", nullptr, -1);
    // 700 - 140 + 1 = 561. The 140 removed are Filler 0 to 139, taken from behind the kept block,
    // so position 139 still holds the last watched entry and position 140 now holds "Filler 140".
    EXPECT_EQ(Num_log_entries, 700 - 140 + 1);
    EXPECT_STREQ(Mission_log[139].primary_name, "Watched 139");
    EXPECT_STREQ(Mission_log[140].primary_name, "Filler 140");
    EXPECT_STREQ(Mission_log[Num_log_entries - 2].primary_name, "Filler 559");
    EXPECT_EQ(find(LOG_SHIP_DESTROYED, "Newcomer"), Num_log_entries - 1);
}

TEST_F(MissionLogTest, LogOfKeptEntriesGrowsForNewEntries)
{
    stuff(MAX_LOG_ENTRIES, MLF_KEPT);
    for (int i = 0; i < 150; i++) {
        mission_log_add_entry(LOG_SHIP_DESTROYED, ("Late " + std::to_string(i)).c_str(), nullptr, -1);
        // Asking about each new entry marks it kept as well, so at no point is there an entry the
        // cull could remove. Each addition beyond MAX_LOG_ENTRIES therefore needs more room in the
        // table.
        ASSERT_EQ(mission_log_get_time(LOG_SHIP_DESTROYED, ("Late " + std::to_string(i)).c_str(), nullptr, nullptr),
                  1);
    }
    EXPECT_EQ(Num_log_entries, MAX_LOG_ENTRIES + 150);
    EXPECT_STREQ(Mission_log[0].primary_name, "Filler 0");
    // The level start gives the table back its design size, empty.
    mission_log_init();
    EXPECT_EQ(Num_log_entries, 0);
    // Writes again after the reset, to show that the table is usable and that nothing from the
    // grown log counts any more.
    fill(3);
    EXPECT_EQ(Num_log_entries, 3);
}

TEST_F(MissionLogTest, MultiplayerOnlyTheServerWritesAndSends)
{
    testutil::NetworkRecorder sent;
    // A fresh net_player lacks NPF_SERVER, which makes this machine a client. The same object
    // becomes the server further down by gaining the flag.
    net_player client;
    game_mode = GM_MULTIPLAYER;
    local_net_player = &client;
    mission_log_add_entry(LOG_SHIP_ARRIVED, "Alpha 1", nullptr, -1);
    // A client does not log events it sees itself; its log is filled by
    // mission_log_add_entry_remote. Writing here too would give it each entry twice.
    EXPECT_EQ(Num_log_entries, 0);
    EXPECT_TRUE(sent.calls().empty());

    // The server sends each entry as it is written, by its index.
    client.flags = NPF_SERVER;
    mission_log_add_entry(LOG_SHIP_ARRIVED, "Alpha 1", nullptr, -1);
    mission_log_add_entry(LOG_SHIP_DEPARTED, "Alpha 1", nullptr, -1);
    EXPECT_EQ(Num_log_entries, 2);
    EXPECT_EQ(sent.calls(), (std::vector<std::string>{"log_entry 0", "log_entry 1"}));

    // A single-player game sends nothing.
    sent.clear();
    // The server flag and local_net_player are left set, so the game mode alone decides that
    // nothing is sent.
    game_mode = GM_NORMAL;
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Alpha 1", nullptr, -1);
    EXPECT_EQ(Num_log_entries, 3);
    EXPECT_TRUE(sent.calls().empty());
}

TEST_F(MissionLogTest, ClientCopyIsBoundedAndTakesOnlyKnownTypes)
{
    const std::string long_name(200, 'n');
    // The values arrive ready made: the time and flags are stored as given, not taken from the
    // local clock or worked out from the ship. The overlong name is cut as for a local entry.
    mission_log_add_entry_remote(LOG_SHIP_SUBSYS_DESTROYED, long_name.c_str(), "turret01", 0x0003, 9 * 65536,
                                 MLF_HIDDEN);
    // Types just below and just above the known range, and a negative one. They are dropped
    // without using up a position, so the count stays at 1.
    mission_log_add_entry_remote(0, "Bad", nullptr, -1, 0, 0);
    mission_log_add_entry_remote(LOG_LAST_TYPE + 1, "Bad", nullptr, -1, 0, 0);
    mission_log_add_entry_remote(-5, "Bad", nullptr, -1, 0, 0);
    ASSERT_EQ(Num_log_entries, 1);
    const mission_log_entry &e = Mission_log[0];
    EXPECT_EQ(strlen(e.primary_name), 31u);
    EXPECT_STREQ(e.secondary_name, "turret01");
    EXPECT_EQ(e.time, 9 * 65536);
    EXPECT_EQ(e.flags, MLF_HIDDEN);
    EXPECT_EQ(e.index, 3);
    // No teams are passed in, so both stay at -1, no team.
    EXPECT_EQ(e.primary_team, -1);
    EXPECT_EQ(e.secondary_team, -1);
}

// Teams of entries: players by callsign in multiplayer, wings by their first
// ship, wing destruction and departure by the index.
TEST_F(MissionLogTest, TeamsOfPlayersAndWings)
{
    // Static because net_players keeps a pointer to it until TearDown clears the slot, after this
    // function has returned.
    static player pilot;
    strcpy(pilot.callsign, "Maverick");
    const int objnum = 17;
    const int shipnum = 5;
    // The team is reached in steps: callsign to player slot 3, its object 17, that object's
    // instance 5, then the team of ship 5, which is 2. Each link has to be set up for the lookup
    // to succeed.
    obj_array[objnum].type = OBJ_SHIP;
    obj_array[objnum].instance = shipnum;
    Ships[shipnum].team = 2;
    Ships[shipnum].wingnum = -1;

    net_player server;
    server.flags = NPF_SERVER | NPF_CONNECTED;
    game_mode = GM_MULTIPLAYER;
    local_net_player = &server;
    net_players[3].flags = NPF_CONNECTED;
    net_players[3].pilot = &pilot;
    net_players[3].objnum = objnum;
    // The callsign is in lower case here and as second name, then capitalised as first name below:
    // it matches without regard to case and in either place.
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Wingman", "maverick", 80);
    mission_log_add_entry(LOG_SHIP_DEPARTED, "Maverick", nullptr, -1);
    // A player without a ship stands for the local player's ship.
    static ship local_ship;
    local_ship.team = 1;
    // Player_ship is a global the fixture does not reset, so the test restores the old value
    // itself.
    ship *old_player_ship = Player_ship;
    Player_ship = &local_ship;
    net_players[3].objnum = -1;
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Wingman 2", "Maverick", -1);
    Player_ship = old_player_ship;

    strcpy(Wings[0].name, "Delta");
    Wings[0].ships[0] = shipnum;
    Wings[0].ships_per_wave = 1;  // as its "$Ships:" list would give
    Num_wings = 1;
    // The index of an arrival is the wave, here 1, so the team has to come from the wing's first
    // ship: 2. For the destruction below the index is the team, and the 3 is taken although the
    // ship still says 2.
    mission_log_add_entry(LOG_WING_ARRIVED, "DELTA", nullptr, 1);
    mission_log_add_entry(LOG_WING_DESTROYED, "Delta", nullptr, 3);
    mission_log_add_entry(LOG_GOAL_SATISFIED, "Win", nullptr, 0);

    ASSERT_EQ(Num_log_entries, 6);
    EXPECT_EQ(Mission_log[0].secondary_team, 2);
    EXPECT_EQ(Mission_log[1].primary_team, 2);
    EXPECT_EQ(Mission_log[2].secondary_team, 1);
    EXPECT_EQ(Mission_log[3].primary_team, 2);
    EXPECT_EQ(Mission_log[4].primary_team, 3);
    // Objectives belong to no ship or wing, so both the name and the index 0 are ignored when the
    // team is chosen.
    EXPECT_EQ(Mission_log[5].primary_team, -1);
    // The fixture does not touch obj_array. A slot left as a ship would stay visible to later
    // tests.
    obj_array[objnum].type = OBJ_NONE;
}

// Teams and hidden entries of ships found by name.
TEST_F(MissionLogTest, TeamsAndHiddenEntriesOfNamedShips)
{
    const int objnum = 21;
    obj_array[objnum].type = OBJ_SHIP;
    obj_array[objnum].instance = 7;
    obj_array[objnum + 1].type = OBJ_SHIP;
    obj_array[objnum + 1].instance = 8;
    ship &fighter = Ships[7];
    ship &cruiser = Ships[8];
    strcpy(fighter.ship_name, "Fighter 1");
    fighter.objnum = objnum;
    fighter.team = 1;
    // Wing 0 is a real wing and -1 means none. This one difference makes the fighter's arrival
    // hidden and the cruiser's shown: the wing has its own arrival entry.
    fighter.wingnum = 0;
    fighter.ship_class = 0;
    strcpy(cruiser.ship_name, "Cruiser 1");
    cruiser.objnum = objnum + 1;
    cruiser.team = 2;
    cruiser.wingnum = -1;
    cruiser.ship_class = 1;
    Ship_classes[0].flags = SCF_FIGHTER;
    Ship_classes[1].flags = SCF_CRUISER;
    Num_ship_classes = 2;
    // Checks the setup first: if the name lookup failed, the team and hidden checks below would
    // fail for a reason that has nothing to do with the log.
    EXPECT_EQ(ship_find_by_name("Fighter 1", 0), 7);
    mission_log_add_entry(LOG_SHIP_ARRIVED, "Fighter 1", nullptr, -1);
    mission_log_add_entry(LOG_SHIP_ARRIVED, "Cruiser 1", nullptr, -1);
    mission_log_add_entry(LOG_SHIP_SUBSYS_DESTROYED, "Fighter 1", "engine", 0);
    // The index packs two numbers: the ship class in the upper 16 bits and the subsystem in the
    // lower. 1 << 16 is class 1, subsystem 0.
    mission_log_add_entry(LOG_SHIP_SUBSYS_DESTROYED, "Cruiser 1", "engine", 1 << 16);
    mission_log_add_entry(LOG_SHIP_DOCKED, "Fighter 1", "Cruiser 1", -1);
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Cruiser 1", "Fighter 1", -1);
    ASSERT_EQ(Num_log_entries, 6);
    EXPECT_EQ(Mission_log[0].flags, MLF_HIDDEN);  // arrived in its wing
    EXPECT_EQ(Mission_log[1].flags, 0);
    EXPECT_EQ(Mission_log[2].flags, MLF_HIDDEN);  // a fighter's subsystem
    // Shown, but obsolete once its ship is logged destroyed two entries on.
    EXPECT_EQ(Mission_log[3].flags, MLF_OBSOLETE);
    EXPECT_EQ(Mission_log[4].primary_team, 1);
    EXPECT_EQ(Mission_log[4].secondary_team, 2);
    EXPECT_EQ(Mission_log[5].primary_team, 2);
    EXPECT_EQ(Mission_log[5].secondary_team, 1);
    obj_array[objnum].type = OBJ_NONE;
    obj_array[objnum + 1].type = OBJ_NONE;
}

// ---- scroll-back lines -----------------------------------------------------

class MissionLogLinesTest : public MissionLogTest {
protected:
    void SetUp() override
    {
        // Must come first: it sets the goal, class and cargo counts to zero, and add_goal appends
        // at the current goal count.
        MissionLogTest::SetUp();
        // Static because Ship_classes[1] points at the array beyond the end of this function, for
        // as long as the test runs.
        static model_subsystem_info subsystems[2];
        memset(subsystems, 0, sizeof(subsystems));
        strcpy(subsystems[0].name, "Engine");
        subsystems[0].type = 1;
        strcpy(subsystems[1].name, "Gun01");
        // The turret type makes the line say "Turret" in place of the name "Gun01"; the other
        // subsystem shows its own name.
        subsystems[1].type = SUBSYSTEM_TURRET;
        // Saved before the two fields below are overwritten, so TearDown can put the whole class
        // back and no pointer to the test's subsystems remains.
        saved_class = Ship_classes[1];
        Ship_classes[1].subsystems = subsystems;
        Ship_classes[1].subsystem_count = 2;
        Num_ship_classes = 2;
        strcpy(Cargo_names[0], "Nothing");
        strcpy(Cargo_names[1], "Gold");
        Num_cargo = 2;
        // The order fixes the indices the entries use: goal 0 is the primary one, goal 1 the bonus
        // one.
        add_goal("Primary one", GOAL_TYPE_PRIMARY);
        add_goal("Bonus one", GOAL_TYPE_BONUS);
    }
    void TearDown() override
    {
        Ship_classes[1] = saved_class;
        Num_ship_classes = 0;
        MissionLogTest::TearDown();
    }
    static void add_goal(const char *name, int type)
    {
        mission_goal &g = Mission_goals[Num_goals++];
        memset(&g, 0, sizeof(g));
        strcpy(g.name, name);
        g.type = type;
    }
    static void add_at(int seconds, int type, const char *pname, const char *sname, int index, int pteam = -1,
                       int steam = -1)
    {
        mission_time = seconds * 65536;
        mission_log_add_entry(type, pname, sname, index);
        // Overwrites the teams the log worked out, so colours can be tested without building
        // ships. The last position is taken to be the entry just added, so this needs a call that
        // really writes one.
        Mission_log[Num_log_entries - 1].primary_team = pteam;
        Mission_log[Num_log_entries - 1].secondary_team = steam;
    }
    ship_class_info saved_class;
};

TEST_F(MissionLogLinesTest, EveryTypeAsTextColourAndMark)
{
    struct line_case {
        int type;
        const char *pname;
        const char *sname;
        int index;
        int pteam;
        int steam;
        std::vector<std::string> items;  // "text@x:colour" and "!marks"
    };
    // The name starts at x 75 and the description at 250; each further item starts where the last
    // one ended. "Destroyed" has 9 characters, so "  Kill: " is at 340, its 8 put the killer at
    // 420, and "Beta 2" puts the percentage at 480. A first name's colour is its team plus 3, so
    // no team gives 2; a second name without a team gets 0. Objective names and highlighted
    // details get 1. Mark 2 is satisfied, 1 failed.
    const std::vector<line_case> cases = {
        {LOG_SHIP_DESTROYED, "Alpha 1", "Beta 2", 40, 1, 0,
         {"Alpha 1@75:4", "Destroyed@250:0", "  Kill: @340:0", "Beta 2@420:3", " (40%)@480:1"}},
        {LOG_SHIP_DESTROYED, "Alpha 2", "", 40, -1, -1, {"Alpha 2@75:2", "Destroyed@250:0"}},
        {LOG_SHIP_DESTROYED, "Alpha 3", "Beta 2", -1, 0, -1,
         {"Alpha 3@75:3", "Destroyed@250:0", "  Kill: @340:0", "Beta 2@420:0"}},
        {LOG_WING_DESTROYED, "Delta", nullptr, 1, 1, -1, {"Delta@75:4", "Destroyed@250:0"}},
        {LOG_SHIP_ARRIVED, "Gamma 1", nullptr, -1, 2, -1, {"Gamma 1@75:5", "Arrived@250:0"}},
        {LOG_WING_ARRIVED, "Delta", nullptr, 1, 1, -1, {"Delta@75:4", "Arrived@250:0"}},
        {LOG_WING_ARRIVED, "Delta", nullptr, 2, 1, -1, {"Delta@75:4", "Arrived (wave 2)@250:0"}},
        {LOG_SHIP_DEPARTED, "Gamma 1", nullptr, -1, -1, -1, {"Gamma 1@75:2", "Departed@250:0"}},
        {LOG_WING_DEPARTED, "Delta", nullptr, 1, 1, -1, {"Delta@75:4", "Departed@250:0"}},
        {LOG_SHIP_DOCKED, "Tug", "Barge", -1, 0, 1, {"Tug@75:3", "Docked with @250:0", "Barge@370:4"}},
        {LOG_SHIP_UNDOCKED, "Tug", "Barge", -1, 0, -1, {"Tug@75:3", "Undocked with @250:0", "Barge@390:0"}},
        {LOG_SHIP_SUBSYS_DESTROYED, "Cruiser", "engine", (1 << 16) | 0, 1, -1,
         {"Cruiser@75:4", "Subsystem @250:0", "Engine@350:1", " destroyed@410:0"}},
        {LOG_SHIP_SUBSYS_DESTROYED, "Cruiser", "gun01", (1 << 16) | 1, 1, -1,
         {"Cruiser@75:4", "Subsystem @250:0", "Turret@350:1", " destroyed@410:0"}},
        // A client's entry lost the class part; an index past the list has no name.
        {LOG_SHIP_SUBSYS_DESTROYED, "Cruiser", "engine", 7, 1, -1,
         {"Cruiser@75:4", "Subsystem @250:0", " destroyed@350:0"}},
        {LOG_SHIP_SUBSYS_DESTROYED, "Cruiser", "engine", (40 << 16) | 1, 1, -1,
         {"Cruiser@75:4", "Subsystem @250:0", " destroyed@350:0"}},
        {LOG_SHIP_DISABLED, "Cruiser", nullptr, -1, 1, -1, {"Cruiser@75:4", "Disabled@250:0"}},
        {LOG_SHIP_DISARMED, "Cruiser", nullptr, -1, 1, -1, {"Cruiser@75:4", "Disarmed@250:0"}},
        {LOG_PLAYER_CALLED_FOR_REARM, "Alpha 1", nullptr, -1, 0, -1, {"Alpha 1@75:3", "called for rearm@250:0"}},
        {LOG_PLAYER_CALLED_FOR_REINFORCEMENT, "Help", nullptr, -1, -1, -1,
         {"Help@75:2", "Called in as reinforcement@250:0"}},
        {LOG_GOAL_SATISFIED, "Primary one", nullptr, 0, -1, -1,
         {"Primary one@75:1", "Primary objective @250:1!2", "satisfied.@430:1!2"}},
        {LOG_GOAL_FAILED, "Primary one", nullptr, 0, -1, -1,
         {"Primary one@75:1", "Primary objective @250:1!1", "failed.@430:1!1"}},
        {LOG_GOAL_SATISFIED, "Bonus one", nullptr, 1, -1, -1,
         {"Bonus one@75:1", "Bonus objective @250:1!2", "satisfied.@410:1!2"}},
        {LOG_PLAYER_ABORTED_REARM, "Alpha 1", nullptr, -1, -1, -1, {"Alpha 1@75:2", "aborted rearm@250:0"}},
        {LOG_CARGO_REVEALED, "Barge", nullptr, 1, -1, -1, {"Barge@75:2", "Cargo revealed: @250:0", "Gold@410:1"}},
        {LOG_CAP_SUBSYS_CARGO_REVEALED, "Barge", "Hold", 0, -1, -1,
         {"Barge@75:2", "Hold@250:0", " subsystem cargo revealed: @290:0", "Nothing@560:1"}},
        {LOG_SELF_DESTRUCTED, "Alpha 1", nullptr, -1, 0, -1, {"Alpha 1@75:3", "Self Destructed@250:0"}},
    };
    for (const line_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.pname);
        // Starts each case with an empty log, so the one line built belongs to it and no earlier
        // entry for the same ship is affected.
        mission_log_init();
        add_at(65, c.type, c.pname, c.sname, c.index, c.pteam, c.steam);
        // Wide enough that nothing wraps: the longest case ends at x 630.
        mission_log_build_lines(1000);
        ASSERT_EQ(Num_log_lines, 1);
        EXPECT_EQ(Log_lines[0].time_ms, 65000);
        EXPECT_EQ(line_items(0), c.items);
        mission_log_free_lines();
    }
}

TEST_F(MissionLogLinesTest, HiddenEntriesAndFailedBonusObjectivesHaveNoLine)
{
    add_at(1, LOG_WAYPOINTS_DONE, "Alpha", "Path", -1);
    add_at(2, LOG_GOAL_FAILED, "Bonus one", nullptr, 1);
    add_at(3, LOG_GOAL_FAILED, "Primary one", nullptr, 0);
    add_at(4, LOG_SHIP_ARRIVED, "Wing ship", nullptr, -1);
    // Sets the flag by hand, because no ship of this name exists from which the log could tell
    // that it belongs to a wing.
    Mission_log[Num_log_entries - 1].flags |= MLF_HIDDEN;
    add_at(5, LOG_WING_ARRIVED, "Wing", nullptr, 1);
    mission_log_build_lines(1000);
    // Two of five remain. The failed bonus objective is left out although its entry is not marked
    // hidden, while the failed primary one is shown.
    ASSERT_EQ(Num_log_lines, 2);
    EXPECT_EQ(Log_lines[0].time_ms, 3000);
    EXPECT_EQ(line_text(0), "Primary onePrimary objective failed.");
    EXPECT_EQ(Log_lines[1].time_ms, 5000);
    EXPECT_EQ(line_text(1), "WingArrived");
}

TEST_F(MissionLogLinesTest, GermanObjectivesShowTheWordForObjective)
{
    Lcl_current_lang = LCL_GERMAN;
    add_at(1, LOG_GOAL_SATISFIED, "Primary one", nullptr, 0);
    add_at(2, LOG_SHIP_ARRIVED, "Alpha 1", nullptr, -1);
    mission_log_build_lines(1000);
    ASSERT_EQ(Num_log_lines, 2);
    // Only the objective's name is replaced, in the same place and colour. The ship's name in the
    // next line is shown as logged.
    EXPECT_EQ(line_items(0)[0], "Einsatzziel@75:1");
    EXPECT_EQ(line_items(1)[0], "Alpha 1@75:2");
}

TEST_F(MissionLogLinesTest, LongDescriptionsWrapToContinuationLines)
{
    // 250 + 10 characters fit a width of 350.
    add_at(7, LOG_SHIP_DOCKED, "Tug", "Very long ship name", -1, 0, 1);
    add_at(8, LOG_SHIP_ARRIVED, "Next", nullptr, -1, 0);
    mission_log_build_lines(350);
    ASSERT_EQ(Num_log_lines, 5);
    EXPECT_EQ(Log_lines[0].time_ms, 7000);
    // "Docked with " would end at 250 + 120 = 370, past 350, so it breaks after "Docked". "with "
    // then takes 50 pixels of the next line, and "Very" fits from 300 to 340, but "Very long"
    // would reach 390.
    EXPECT_EQ(line_items(0), (std::vector<std::string>{"Tug@75:3", "Docked@250:0"}));
    // Continuation lines carry time 0, so the time stands once, at the first line of its entry.
    EXPECT_EQ(Log_lines[1].time_ms, 0);
    EXPECT_EQ(line_items(1), (std::vector<std::string>{"with @250:0", "Very@300:4"}));
    EXPECT_EQ(line_items(2), (std::vector<std::string>{"long ship@250:4"}));
    EXPECT_EQ(line_items(3), (std::vector<std::string>{"name@250:4"}));
    EXPECT_EQ(Log_lines[4].time_ms, 8000);
    EXPECT_EQ(line_items(4), (std::vector<std::string>{"Next@75:3", "Arrived@250:0"}));
}

TEST_F(MissionLogLinesTest, UnbreakableWordsNeverStallTheWrap)
{
    // Right of x 250 there are 50 pixels, room for five characters, while the name has 21 without
    // a space. A wrap that waited for a fitting break would make no progress.
    add_at(1, LOG_SHIP_DOCKED, "Tug", "Averyveryverylongname", -1, 0, 1);
    mission_log_build_lines(300);
    ASSERT_GE(Num_log_lines, 2);
    // Joining the lines shows that no character is lost or repeated, wherever the breaks fall.
    EXPECT_EQ(line_text(0) + line_text(1) + line_text(2), "TugDocked with Averyveryverylongname");
}

TEST_F(MissionLogLinesTest, LineStoreStopsAt1000Lines)
{
    // 660 entries stay below the 666 at which culling starts, so all of them are still there. At
    // three lines each they would need 1980 lines, well over the limit.
    for (int i = 0; i < 660; i++) {
        add_at(i, LOG_SHIP_DOCKED, "Tug", "Barge with a long name", -1);
    }
    mission_log_build_lines(400);
    EXPECT_EQ(Num_log_lines, MAX_LOG_LINES);
    // Three lines per entry: the last stored line starts an entry.
    EXPECT_EQ(line_text(0), "TugDocked with ");
    EXPECT_EQ(line_text(1), "Barge with a");
    EXPECT_EQ(line_text(2), "long name");
    EXPECT_EQ(Log_lines[MAX_LOG_LINES - 1].time_ms, 333000);
    EXPECT_EQ(line_text(MAX_LOG_LINES - 1), "TugDocked with ");
    mission_log_free_lines();
    EXPECT_EQ(Num_log_lines, 0);
    // The item pointers are cleared as well as the count, so freeing again in TearDown finds
    // nothing to release twice.
    EXPECT_EQ(Log_lines[0].items, nullptr);
}

TEST_F(MissionLogLinesTest, DrawingPlacesTimesItemsAndMarks)
{
    recording_renderer::install();
    add_at(65, LOG_GOAL_SATISFIED, "Primary one", nullptr, 0);
    add_at(70, LOG_SHIP_DEPARTED, "Alpha 1", nullptr, -1, 0);
    add_at(75, LOG_SHIP_DEPARTED, "Alpha 2", nullptr, -1, 0);
    mission_log_build_lines(1000);
    ASSERT_EQ(Num_log_lines, 3);
    // Drops whatever was recorded up to here, so the calls read below come from drawing alone.
    recording_renderer::clear();
    // Room for two lines of the 16-pixel fallback font.
    mission_log_draw_lines(0, 20, 100, 600, 40);
    std::vector<std::string> strings;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_string" && call.text != ":") {
            // The first two arguments are x and y. An item's x is the area's left edge plus its
            // position in the line, 20 + 75 = 95 and 20 + 250 = 270; the second line is 16 pixels
            // lower, at 116.
            strings.push_back(call.text + "@" + std::to_string((int)call.args[0]) + "," +
                              std::to_string((int)call.args[1]));
        }
    }
    EXPECT_NE(std::find(strings.begin(), strings.end(), "Primary one@95,100"), strings.end());
    EXPECT_NE(std::find(strings.begin(), strings.end(), "Primary objective @270,100"), strings.end());
    EXPECT_NE(std::find(strings.begin(), strings.end(), "Alpha 1@95,116"), strings.end());
    // A third line would run from 132 to 148, past the bottom of the area at 140, so it is left
    // out whole.
    for (const std::string &s : strings) {
        EXPECT_EQ(s.find("Alpha 2"), std::string::npos) << s;
    }
    recording_renderer::clear();
    mission_log_draw_lines(2, 20, 100, 600, 40);
    bool drew_third = false;
    for (const recorded_call &call : recording_renderer::calls()) {
        drew_third = drew_third || (call.name == "gf_string" && call.text == "Alpha 2");
    }
    EXPECT_TRUE(drew_third);
}

}  // namespace
