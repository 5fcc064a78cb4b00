// The set-up after a mission file was read: the player's ship, the wing
// index lists, the never-arriving marks, the ship type counts and the
// formula check that stops a broken mission at load.
#include "mission/ship_mission_fixture.h"

#include "ai/ai.h"
#include "io/timer.h"
#include "network/multi.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "sexp/sexp.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "mission/missionparse_internal.h"

namespace {

using shipmission::entry;
using shipmission::ShipMissionTest;
using shipmission::text;

// Arrival lines for a ship that is there from the start. They replace the default of an entry,
// whose cue is false and which therefore waits.
const char *const Cue_true = "$Arrival Location: Hyperspace\n$Arrival Cue: ( true )\n";

// Builds an entry whose ship is created during the load. A plain entry{"X"} gives a parse object
// that stays waiting unless a wing brings it in, and many cases below rest on that difference.
entry present(const char *name, const char *cls = "Kestrel", const char *team = "Friendly")
{
    entry e{name, cls, team};
    e.arrival = Cue_true;
    return e;
}

// A "#Wings" entry with waves and flags.
std::string wing_text(const std::string &name, const std::string &ships, int waves, const std::string &cue = "true",
                      const std::string &tail = "")
{
    // The tail comes after "$Ships:", where the optional "+Flags:" line belongs. Threshold and
    // special ship are fixed at 0, so the cases differ in waves, cue, ships and flags.
    return "$Name: " + name + "\n$Waves: " + std::to_string(waves) +
           "\n$Wave Threshold: 0\n$Special Ship: 0\n$Arrival Location: Hyperspace\n$Arrival Cue: ( " + cue +
           " )\n$Departure Location: Hyperspace\n$Departure Cue: ( false )\n$Ships: ( " + ships + " )\n" + tail +
           "\n";
}

// Offers a load that may fail, beside the inherited load, and a way to read the count for the type
// of the Kestrel, the class used when an entry names none.
class PostParseTest : public ShipMissionTest {
protected:
    // Writes and loads a mission without asserting that it loads.
    int try_load(const std::string &objects, const std::string &wings = "", const std::string &start = "")
    {
        world.use_bundled_data();
        std::string mission = missiontest::mission_with(objects, wings);
        // Swaps the rest of the "$Starting Shipname:" line for the given name and leaves the line
        // break in place. The key has to be in the text, since both positions go straight into
        // substr.
        if (!start.empty()) {
            const size_t at = mission.find("$Starting Shipname: ");
            const size_t eol = mission.find('\n', at);
            mission = mission.substr(0, at) + "$Starting Shipname: " + start + mission.substr(eol);
        }
        world.tree().write("data/missions/test.cv2", mission);
        if (!world.start()) {
            // A value of its own, so that a world that did not start is not mistaken for a mission
            // refused with -1.
            return -2;
        }
        world.level_start();
        return mission_load("test");
    }

    int fighters()
    {
        // The counts are kept by ship type, not by class, so the class is turned into its type
        // first. A type outside the table reads as 0 instead of indexing past its end.
        const int type = ship_class_get_type(ship_class_lookup_by_name("Kestrel"));
        return (type >= 0 && type < (int)Ship_type_counts.size()) ? Ship_type_counts[(size_t)type].total : 0;
    }
};

TEST_F(PostParseTest, ThePlayerFliesTheStartingShip)
{
    // The starting ship stands second in the file, so this fails if the player were simply given
    // the first ship.
    load(text(present("Beta 1")) + text(present("Alpha 1")));
    const int objnum = objnum_of("Alpha 1");
    ASSERT_GE(objnum, 0);
    ASSERT_GE(Player_start_ship_index, 0);
    EXPECT_STREQ(Ships[Player_start_ship_index].ship_name, "Alpha 1");
    // Object, ship and AI pointers have to name the same ship; a mix would let the player steer
    // one ship while the AI record belonged to another.
    EXPECT_EQ(player_obj, &obj_array[objnum]);
    EXPECT_EQ(Player_ship, ship_of(objnum));
    EXPECT_EQ(Player_ai, &Ai_info[Player_ship->ai_index]);
    EXPECT_TRUE(obj_array[objnum].flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_FALSE(obj_array[objnum_of("Beta 1")].flags & OBJ_FLAG_PLAYER_SHIP);
}

TEST_F(PostParseTest, AMissionWithoutTheStartingShipIsRefused)
{
    // The starting name is sound but its ship is not in the mission. The load returns -1, and the
    // report names the key at fault.
    EXPECT_EQ(try_load(text(present("Beta 1")), "", "Alpha 1"), -1);
    EXPECT_NE(std::string(parse_last_report()).find("$Starting Shipname:"), std::string::npos)
        << parse_last_report();
}

TEST_F(PostParseTest, WingIndexListsInSinglePlayer)
{
    const std::string objects = text(present("Alpha 1")) + text(entry{"Zeta 1"}) + text(entry{"Delta 1"});
    // The order in the file makes Delta wing 0, Alpha wing 1 and Zeta wing 2. The lists have fixed
    // places by name and store these indices, with -1 where the mission lacks the wing.
    load(objects, wing_text("Delta", "\"Delta 1\"", 1, "false") + wing_text("Alpha", "\"Alpha 1\"", 1) +
                      wing_text("Zeta", "\"Zeta 1\"", 1, "false"));
    EXPECT_EQ(Starting_wings[0], 1);
    EXPECT_EQ(Starting_wings[1], -1);  // no "Beta"
    EXPECT_EQ(Starting_wings[2], -1);
    // Alpha sits at place 0 and Delta at place 3, so the row holds wing index 1 first and wing
    // index 0 fourth.
    const int squadron[MAX_SQUADRON_WINGS] = {1, -1, -1, 0, -1};
    for (int i = 0; i < MAX_SQUADRON_WINGS; i++) {
        EXPECT_EQ(Squadron_wings[i], squadron[i]) << i;
    }
    EXPECT_EQ(TVT_wings[0], 1);
    EXPECT_EQ(TVT_wings[1], 2);
}

TEST_F(PostParseTest, NeverArrivingMarksOnlyForStickyFalseCues)
{
    // This cue is false at load too but can become true after 5 seconds. Marking it would lose the
    // ship, so the mark depends on the formula being false for good and not on its present value.
    entry timed{"Timed"};
    timed.arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( has-time-elapsed 5 )\n";
    load(text(present("Alpha 1")) + text(entry{"Ghost"}) + text(timed));
    EXPECT_TRUE(pobj("Ghost")->flags & P_SF_CANNOT_ARRIVE);
    EXPECT_FALSE(pobj("Timed")->flags & P_SF_CANNOT_ARRIVE);
    EXPECT_FALSE(pobj("Alpha 1")->flags & P_SF_CANNOT_ARRIVE);
}

TEST_F(PostParseTest, ShipTypeCountsOfTheShipsToCome)
{
    entry ignored = present("Ignored");
    ignored.tail = "+Flags: ( \"ignore-count\" )\n";
    entry ghost{"Ghost"};  // never arrives, still counted
    // A row holds the ship and wing texts and the expected total. The three-wave wing gives 6: its
    // two present ships plus two later waves of two. The wing whose cue is still false counts its
    // two listed ships and not its second wave.
    struct count_case {
        const char *what;
        std::string objects;
        std::string wings;
        int fighters;
    } cases[] = {
        {"the player is not counted", text(present("Alpha 1")), "", 0},
        {"present ships", text(present("Alpha 1")) + text(present("B")) + text(present("C")), "", 2},
        {"waiting ships", text(present("Alpha 1")) + text(ghost), "", 1},
        {"ignore-count ships", text(present("Alpha 1")) + text(ignored), "", 0},
        {"later waves of a wing",
         text(present("Alpha 1")) + text(entry{"W 1"}) + text(entry{"W 2"}),
         wing_text("Wolf", "\"W 1\" \"W 2\"", 3), 2 + 2 * 2},
        {"an ignore-count wing",
         text(present("Alpha 1")) + text(entry{"W 1"}) + text(entry{"W 2"}),
         wing_text("Wolf", "\"W 1\" \"W 2\"", 3, "true", "+Flags: ( \"ignore-count\" )\n"), 0},
        {"a wing still to come",
         text(present("Alpha 1")) + text(entry{"W 1"}) + text(entry{"W 2"}),
         wing_text("Wolf", "\"W 1\" \"W 2\"", 2, "false"), 2},
    };
    world.use_bundled_data();
    // A mission is in place before the world starts; the loop then overwrites the same file and
    // reloads it in the running world.
    world.tree().write("data/missions/test.cv2", missiontest::mission_with(cases[0].objects));
    ASSERT_TRUE(world.start());
    for (const count_case &c : cases) {
        SCOPED_TRACE(c.what);
        world.tree().write("data/missions/test.cv2", missiontest::mission_with(c.objects, c.wings));
        // Starts a new level before each load, so that the totals of one case do not run into the
        // next.
        world.level_start();
        ASSERT_EQ(mission_load("test"), 0);
        EXPECT_EQ(fighters(), c.fighters);
    }
}

TEST_F(PostParseTest, StartingWingShipsSelectTheirFirstBanks)
{
    // "Alpha 2" has a false cue of its own and arrives through its wing, whose cue is true.
    // "Other" is present but in no wing, so it must not get the player-wing flag.
    load(text(present("Alpha 1")) + text(entry{"Alpha 2"}) + text(present("Other")),
         wing_text("Alpha", "\"Alpha 2\"", 1));
    const ship *wingman = ship_of(objnum_of("Alpha 2"));
    ASSERT_NE(wingman, nullptr);
    EXPECT_TRUE(wingman->flags & SHIP_FROM_PLAYER_WING);
    // Bank 0 is picked for both kinds of weapon, so the wingman has a selected bank from the
    // start.
    EXPECT_EQ(wingman->weapons.current_primary_bank, 0);
    EXPECT_EQ(wingman->weapons.current_secondary_bank, 0);
    EXPECT_FALSE(ship_of(objnum_of("Other"))->flags & SHIP_FROM_PLAYER_WING);
}

TEST_F(PostParseTest, TheChecksumOfTheLoadIsKept)
{
    load(text(present("Alpha 1")));
    // The load copies its checksum to the "previous" one. The arrival message is not due, while
    // both waiting times are already running stamps.
    EXPECT_EQ(Previous_info_checksum, Mission_info_checksum);
    EXPECT_EQ(Enemy_arrival_msg_due, 0);
    EXPECT_TRUE(timestamp_is_set(Enemy_arrival_msg_allowed));
    EXPECT_TRUE(timestamp_is_set(Arrival_music_allowed));
}

// The formula check runs in a child: a wrong formula ends the program.
class FormulaCheckTest : public PostParseTest {
protected:
    // Puts one event named "Broken" ahead of the goals and loads the mission. The result is
    // dropped on purpose: with a wrong formula mission_load does not come back, and if it did,
    // EXPECT_EXIT would fail for want of an exit.
    void load_with_event(const std::string &formula)
    {
        world.use_bundled_data();
        std::string mission = missiontest::mission_with(text(present("Alpha 1")) + text(present("Beta 1")));
        mission = missiontest::edit(mission, "#Goals", "$Formula: " + formula + "\n+Name: Broken\n\n#Goals");
        world.tree().write("data/missions/test.cv2", mission);
        ASSERT_TRUE(world.start());
        world.level_start();
        mission_load("test");
    }
};

TEST_F(FormulaCheckTest, AWrongFormulaStopsTheLoadWithItsText)
{
    // The "%" stays as written in the composed message.
    EXPECT_EXIT(load_with_event("( has-time-elapsed \"abc%d\" )"), ::testing::ExitedWithCode(1),
                "\\.\n\nIn sexpression: .*has-time-elapsed \"?abc%d\"? .*\n\\(Error appears to be: abc%d\\)");
}

TEST_F(FormulaCheckTest, ABadNameDeepInALongFormulaIsNamedWithItsEvent)
{
    // A mistyped ship name 22 levels down a real event formula: far beyond
    // what the fatal message keeps of the formula.
    std::string formula = "( is-disabled \"Alhpa 1\" )";
    // Each round wraps the formula in one more "and" between two sound conditions. Starting from
    // one level, 21 rounds make 22, with the mistyped name at the very bottom.
    for (int level = 0; level < 21; level++) {
        formula = "( and ( has-arrived-delay " + std::to_string(level) + " \"Alpha 1\" ) " + formula +
                  " ( > ( mission-time ) " + std::to_string(level) + " ) )";
    }
    // The whole report with the whole formula comes first on standard
    // error; the fatal message then opens with the error, the name and the
    // event.
    EXPECT_EXIT(load_with_event(formula), ::testing::ExitedWithCode(1),
                "Mission formula error in event \"Broken\":\nInvalid ship name\\.\n\nIn sexpression: \\( and .*"
                "\\( is-disabled \"Alhpa 1\" \\) .*\\(Error appears to be: Alhpa 1\\)\n.*"
                "Error: Invalid ship name\\.\n\\(Error appears to be: Alhpa 1\\)\nIn event \"Broken\"\\.\n");
}

TEST_F(FormulaCheckTest, AnAiGoalOutsideAGoalListIsRefused)
{
    // A goal operator gives no truth value, and neither does a goal list, so an event refuses
    // both. The text after "In sexpression:" shows which form was turned down.
    EXPECT_EXIT(load_with_event("( ai-chase \"Beta 1\" 50 )"), ::testing::ExitedWithCode(1),
                "Argument type mismatch\\.\n\nIn sexpression: .*ai-chase");
    EXPECT_EXIT(load_with_event("( goals ( ai-chase \"Beta 1\" 50 ) )"), ::testing::ExitedWithCode(1),
                "Argument type mismatch\\.\n\nIn sexpression: .*goals");
}

TEST_F(FormulaCheckTest, GoalListsOfShipsPass)
{
    entry chaser{"Chaser"};
    // The list refused in an event is accepted under a ship's "$AI Goals:". The load runs in this
    // process because no exit is expected, and the parse object keeps the formula's node.
    chaser.ai = "$AI Goals: ( goals ( ai-chase \"Alpha 1\" 50 ) )\n";
    load(text(present("Alpha 1")) + text(chaser));
    EXPECT_NE(pobj("Chaser")->ai_goals, -1);
}

}  // namespace
