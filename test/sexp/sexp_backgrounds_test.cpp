// Background-bitmap and sun operators on the action world with a sky table of
// our own: angles, scales and divisions converted and clamped, the variable
// given the new instance's index, and the names, variables and slots refused.
#include "sexp/sexp_action_fixture.h"
#include "sexp/sexp_eval_test_util.h"

#include "../bmpman/bm_test_util.h"
#include "starfield/starfield.h"
#include "network/multi.h"
#include "sexp/sexp_support.h"
#include "support/network_recorder.h"
#include "support/variable_sets.h"
#include "support/warning_sink.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <strings.h>
#include <vector>

namespace {

using sexpaction::ActionWorldTest;

// Degrees to radians, the unit in which placed instances hold their angles. The shortened pi is
// about 2.7e-6 low, so 359 degrees comes out roughly 5e-6 off, which still fits the 1e-5 tolerance
// of the angle checks.
const float DEG = 3.14159f / 180.0f;

// Swaps global sky tables and variables for known ones and puts the old ones back afterwards. The
// tests rely on the state SetUp leaves: nothing placed, slot 6 a number variable at "-1" and slot
// 7 a string variable at "none".
class SexpBackgroundsTest : public ActionWorldTest {
protected:
    void SetUp() override
    {
        world.table("stars.tbl", "$Bitmap: Planet01\n$Bitmap: Planet02\n#end\n"
                                 "$Sun: SunA\n$Sunglow: GlowA\n$SunRGBI: 1 1 1 1\n#end\n#end\n#end\n");
        // A bitmap and a sun whose images are nowhere: adding them fails.
        world.table("unpainted-str.tbm", "$Bitmap: Unpainted\n#end\n"
                                         "$Sun: Dark\n$Sunglow: GlowA\n$SunRGBI: 1 1 1 1\n#end\n#end\n#end\n");
        // The two bitmaps, the sun and its glow get an image. "Unpainted" and "Dark" stay without
        // one, so they are found by name in the tables but cannot be added.
        for (const char *n : {"Planet01", "Planet02", "SunA", "GlowA"}) {
            world.tree().write(std::string("data/maps/") + n + ".tga", bmtest::header_text(16, 16, 16));
        }
        ActionWorldTest::SetUp();
        // Taken after the base set-up and put back before the base tear-down, so the base class
        // finds its own variables again.
        std::memcpy(saved_variables, Sexp_variables, sizeof(saved_variables));
        // The sky tables of this tree alone, as the tests found them after:
        // a sun of these left first in the table would be the default sun of
        // a later test's mission.
        saved_bitmap_table_ = Starfield_bitmap_table;
        saved_sun_table_ = Sun_table;
        // Emptied before the parse calls, so that the tables hold just the entries written above.
        // The files have to exist by then.
        Starfield_bitmap_table.clear();
        Sun_table.clear();
        starfield_parse_table("stars.tbl");
        starfield_parse_table("unpainted-str.tbm");
        starfield_clear_placed();
        // "-1" is never a valid index, so a test can tell an untouched variable from one that was
        // given the first instance's index, "0".
        variable(6, "Slot", SEXP_VARIABLE_NUMBER, "-1");
        variable(7, "Label", SEXP_VARIABLE_STRING, "none");
    }
    void TearDown() override
    {
        // Placed instances go first, while the tables they were made from are still there; the
        // saved tables and variables follow, and the base class comes last.
        starfield_clear_placed();
        Starfield_bitmap_table = saved_bitmap_table_;
        Sun_table = saved_sun_table_;
        std::memcpy(Sexp_variables, saved_variables, sizeof(saved_variables));
        ActionWorldTest::TearDown();
    }
    // Fills a variable slot directly, without a mission file. The type is assigned whole, so a
    // modified mark left by an earlier operator is dropped as well. The kind may combine several
    // flags, such as number and network. Text that is too long is cut and stays terminated.
    static void variable(int slot, const char *name, int kind, const char *value)
    {
        sexp_variable &v = Sexp_variables[slot];
        v.type = SEXP_VARIABLE_IN_USE | kind;
        snprintf(v.name, sizeof(v.name), "%s", name);
        snprintf(v.text, sizeof(v.text), "%s", value);
    }
    sexp_variable saved_variables[MAX_SEXP_VARIABLES];
    std::vector<starfield_bitmap> saved_bitmap_table_;
    std::vector<starfield_bitmap> saved_sun_table_;
};

TEST_F(SexpBackgroundsTest, BitmapAnglesScalesAndDivisions)
{
    // One row: the numeric arguments as written in the formula, then the instance expected from
    // them, with angles in radians, scales as factors and divisions as counts.
    struct bitmap_case {
        const char *args;  // angles, scales, divisions
        float p, b, h, sx, sy;
        int dx, dy;
    };
    // Angles lose whole turns but keep their sign: 400 gives 40, -400 gives -40 and 720 gives 0.
    // Scales are percentages held between 0.1 and 18: 250 gives 2.5, 5 would be 0.05 and becomes
    // 0.1, 2500 would be 25 and becomes 18. Divisions are held between 1 and 5, so 0 and -3 become
    // 1 and 9 becomes 5.
    const bitmap_case cases[] = {
        {"400 -30 720 100 250 2 3", 40 * DEG, -30 * DEG, 0, 1.0f, 2.5f, 2, 3},
        {"0 -400 359 5 2500 0 9", 0, -40 * DEG, 359 * DEG, 0.1f, 18.0f, 1, 5},
        {"0 0 0 -50 1800 -3 5", 0, 0, 0, 0.1f, 18.0f, 1, 5},
    };
    for (const bitmap_case &c : cases) {
        SCOPED_TRACE(c.args);
        // With the list emptied for each row, the new instance is always number 0, which both the
        // list access and the variable check below depend on.
        starfield_clear_placed();
        const std::string formula = std::string("( add-background-bitmap \"Planet01\" ") + c.args + " @Slot[0] )";
        run(formula.c_str(), true);
        ASSERT_EQ(Placed_bitmaps.size(), 1u);
        const starfield_bitmap_instance &sbi = Placed_bitmaps[0];
        EXPECT_NEAR(sbi.ang.p, c.p, 1e-5f);
        EXPECT_NEAR(sbi.ang.b, c.b, 1e-5f);
        EXPECT_NEAR(sbi.ang.h, c.h, 1e-5f);
        EXPECT_FLOAT_EQ(sbi.scale_x, c.sx);
        EXPECT_FLOAT_EQ(sbi.scale_y, c.sy);
        EXPECT_EQ(sbi.div_x, c.dx);
        EXPECT_EQ(sbi.div_y, c.dy);
        EXPECT_STREQ(Sexp_variables[6].text, "0");
        EXPECT_TRUE(Sexp_variables[6].type & SEXP_VARIABLE_MODIFIED);
    }
}

// Reading a formula, as the mission reader does, marks the bitmaps and suns
// it names for the level's page-in; an "<argument>" names none.
TEST_F(SexpBackgroundsTest, ReadingAFormulaMarksItsBitmapsForThePageIn)
{
    // Gives the entry's preload mark, or -1 if the table lacks the name. A missing entry therefore
    // fails a check for 0 as well as one for 1.
    auto preload_of = [](const std::vector<starfield_bitmap> &table, const char *name) {
        for (const starfield_bitmap &b : table) {
            if (!strcasecmp(b.name, name)) {
                return b.preload;
            }
        }
        return -1;
    };
    // The formulas are read but not evaluated, so the marks can come from reading alone. Planet01
    // and Dark appear in none of them and must stay at 0.
    read("( add-background-bitmap \"Planet02\" 0 0 0 100 100 1 1 @Slot[0] )");
    read("( add-sun-bitmap \"SunA\" 0 0 0 100 @Slot[0] )");
    read("( add-background-bitmap <argument> 0 0 0 100 100 1 1 @Slot[0] )");
    EXPECT_EQ(preload_of(Starfield_bitmap_table, "Planet02"), 1);
    EXPECT_EQ(preload_of(Starfield_bitmap_table, "Planet01"), 0);
    EXPECT_EQ(preload_of(Sun_table, "SunA"), 1);
    EXPECT_EQ(preload_of(Sun_table, "Dark"), 0);
}

// The value stored is the position among the placed instances, not the table entry: the third add
// names Planet01 again and yields 2. The lower-case "planet02" shows that the name is matched
// without regard to case.
TEST_F(SexpBackgroundsTest, VariablesGetTheIndexOfTheNewInstance)
{
    run("( add-background-bitmap \"Planet01\" 0 0 0 100 100 1 1 @Slot[0] )", true);
    run("( add-background-bitmap \"planet02\" 0 0 0 100 100 1 1 @Slot[0] )", true);
    EXPECT_STREQ(Sexp_variables[6].text, "1");
    run("( add-background-bitmap \"Planet01\" 0 0 0 100 100 1 1 @Slot[0] )", true);
    EXPECT_STREQ(Sexp_variables[6].text, "2");
    EXPECT_EQ(Placed_bitmaps.size(), 3u);

    // Suns count in their own list.
    run("( add-sun-bitmap \"SunA\" 0 0 0 100 @Slot[0] )", true);
    // Three bitmaps are already placed, yet the first sun gets 0.
    EXPECT_STREQ(Sexp_variables[6].text, "0");
    run("( add-sun-bitmap \"SunA\" 400 -30 0 2500 @Slot[0] )", true);
    EXPECT_STREQ(Sexp_variables[6].text, "1");
    ASSERT_EQ(Placed_suns.size(), 2u);
    EXPECT_NEAR(Placed_suns[1].ang.p, 40 * DEG, 1e-5f);
    EXPECT_NEAR(Placed_suns[1].ang.b, -30 * DEG, 1e-5f);
    // The sun's single scale argument sets both axes. 2500 percent gives 25, which a bitmap would
    // not be allowed; the limit for suns is 50, so 9000 percent below ends there, and 1 percent is
    // raised to 0.1.
    EXPECT_FLOAT_EQ(Placed_suns[1].scale_x, 25.0f);
    EXPECT_FLOAT_EQ(Placed_suns[1].scale_y, 25.0f);
    run("( add-sun-bitmap \"SunA\" 0 0 0 9000 @Slot[0] )", true);
    EXPECT_FLOAT_EQ(Placed_suns[2].scale_x, 50.0f);
    run("( add-sun-bitmap \"SunA\" 0 0 0 1 @Slot[0] )", true);
    EXPECT_FLOAT_EQ(Placed_suns[3].scale_x, 0.1f);
    // The sun operator takes no divisions; the instance gets 1.
    EXPECT_EQ(Placed_suns[3].div_x, 1);
}

TEST_F(SexpBackgroundsTest, UnknownNamesAndUnfitVariablesAreRefused)
{
    struct refused_case {
        const char *formula;
        const char *warning;
    };
    // Each operator searches its own table, which is why Planet01, a valid bitmap, is unknown as a
    // sun. The rows after the name checks use valid names, so the refusal there comes from the
    // variable argument alone.
    const refused_case cases[] = {
        {"( add-background-bitmap \"Nowhere\" 0 0 0 100 100 1 1 @Slot[0] )",
         "sexp-add-background-bitmap: Background bitmap Nowhere not found!"},
        {"( add-sun-bitmap \"Planet01\" 0 0 0 100 @Slot[0] )", "sexp-add-sun-bitmap: Sun Planet01 not found!"},
        {"( add-background-bitmap \"Planet01\" 0 0 0 100 100 1 1 \"@Label[x]\" )",
         "sexp-add-background-bitmap: Variable Label must be a number variable!"},
        {"( add-sun-bitmap \"SunA\" 0 0 0 100 \"@Label[x]\" )",
         "sexp-add-sun-bitmap: Variable Label must be a number variable!"},
        // Not a variable, an unknown one, and a missing last argument.
        {"( add-background-bitmap \"Planet01\" 0 0 0 100 100 1 1 6 )", "not a variable"},
        {"( add-sun-bitmap \"SunA\" 0 0 0 100 @Nobody[0] )", "not in use"},
        {"( add-sun-bitmap \"SunA\" 0 0 0 100 )", "not a variable"},
    };
    for (const refused_case &c : cases) {
        SCOPED_TRACE(c.formula);
        // A new recorder for each row, so that a warning from an earlier row cannot satisfy this
        // one.
        testutil::WarningRecorder warnings;
        run(c.formula, true);
        EXPECT_TRUE(warnings.contains(c.warning)) << warnings.joined();
        // The lists are not cleared between rows, as no row may place anything.
        EXPECT_TRUE(Placed_bitmaps.empty());
        EXPECT_TRUE(Placed_suns.empty());
        EXPECT_STREQ(Sexp_variables[6].text, "-1");
        EXPECT_STREQ(Sexp_variables[7].text, "none");
    }
}

TEST_F(SexpBackgroundsTest, SlotsOutsideTheTableAreRefused)
{
    const int node = read("( add-sun-bitmap \"SunA\" 0 0 0 100 @Slot[0] )");
    ASSERT_GE(node, 0);
    int var = node;
    // The variable is the last argument, so following the rest links to their end finds its node.
    while (Sexp_nodes[var].rest >= 0) {
        var = Sexp_nodes[var].rest;
    }
    for (const char *slot : {"100", "-1", "2147483647", "55"}) {
        SCOPED_TRACE(slot);
        // The node holds the slot number as text. Overwriting it reaches slot values that the
        // formula's "@Slot[0]" would not give, and the same tree can be evaluated again.
        snprintf(Sexp_nodes[var].text, TOKEN_LENGTH, "%s", slot);
        testutil::WarningRecorder warnings;
        // A refused operator still yields 1; the warning and the empty list are what show the
        // refusal.
        EXPECT_EQ(sexp_eval(node), 1);
        EXPECT_TRUE(warnings.contains("not in use")) << warnings.joined();
        EXPECT_TRUE(Placed_suns.empty());
    }
}

TEST_F(SexpBackgroundsTest, AFailedAddWarnsAndLeavesTheVariableSet)
{
    const struct {
        const char *formula;
        const char *warning;
    } cases[] = {
        {"( add-background-bitmap \"Unpainted\" 0 0 0 100 100 1 1 @Slot[0] )",
         "Unable to add starfield bitmap: 'Unpainted'!"},
        {"( add-sun-bitmap \"Dark\" 0 0 0 100 @Slot[0] )", "Unable to add sun: 'Dark'!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.formula);
        starfield_clear_placed();
        // Back to "-1" and without the modified mark, so the checks below can only be met by this
        // row's own write.
        variable(6, "Slot", SEXP_VARIABLE_NUMBER, "-1");
        testutil::WarningRecorder warnings;
        run(c.formula, true);
        EXPECT_TRUE(warnings.contains(c.warning)) << warnings.joined();
        EXPECT_TRUE(Placed_bitmaps.empty());
        EXPECT_TRUE(Placed_suns.empty());
        // The index the instance would have had.
        EXPECT_STREQ(Sexp_variables[6].text, "0");
        EXPECT_TRUE(Sexp_variables[6].type & SEXP_VARIABLE_MODIFIED);
    }
}

TEST_F(SexpBackgroundsTest, TheServerSendsANetworkIndexVariable)
{
    // Slot 8 differs from "Slot" by the network flag, which decides whether the server sends the
    // new value.
    variable(8, "Shared", SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_NETWORK, "-1");
    net_player *saved_local = local_net_player;
    const struct {
        const char *what;
        bool multiplayer;
        int flags;
        const char *formula;
        // Slot and value of each expected send; an empty list means that nothing may be sent.
        std::vector<std::pair<int, std::string>> sent;
    } cases[] = {
        {"alone", false, 0, "( add-background-bitmap \"Planet01\" 0 0 0 100 100 1 1 @Shared[0] )", {}},
        {"client", true, NPF_CONNECTED, "( add-background-bitmap \"Planet01\" 0 0 0 100 100 1 1 @Shared[0] )", {}},
        {"server", true, NPF_CONNECTED | NPF_SERVER,
         "( add-background-bitmap \"Planet01\" 0 0 0 100 100 1 1 @Shared[0] )", {{8, "0"}}},
        {"server, sun", true, NPF_CONNECTED | NPF_SERVER, "( add-sun-bitmap \"SunA\" 0 0 0 100 @Shared[0] )",
         {{8, "0"}}},
        // A plain variable stays on the server.
        {"server, own variable", true, NPF_CONNECTED | NPF_SERVER,
         "( add-background-bitmap \"Planet01\" 0 0 0 100 100 1 1 @Slot[0] )", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        starfield_clear_placed();
        if (c.multiplayer) {
            game_mode |= GM_MULTIPLAYER;
        } else {
            game_mode &= ~GM_MULTIPLAYER;
        }
        net_players[0].flags = c.flags;
        local_net_player = &net_players[0];
        // Created for each row before the formula runs, so that it holds this row's sends alone.
        testutil::VariableSetListener sends;
        run(c.formula, true);
        std::vector<std::string> want;
        for (const auto &slot_value : c.sent) {
            // For slot 8 with the value "0" this builds "variable_set 8 0", the form in which the
            // listener notes a call.
            want.push_back("variable_set " + std::to_string(slot_value.first) + " " + slot_value.second);
        }
        EXPECT_EQ(sends.calls(), want);
    }
    // The pointer was aimed at net_players[0] by the rows and goes back to what it was before the
    // test.
    local_net_player = saved_local;
}

TEST_F(SexpBackgroundsTest, HelpRowsForEveryOperator)
{
    sexptest::expect_help_rows({"add-background-bitmap", "add-sun-bitmap"});
}

}  // namespace
