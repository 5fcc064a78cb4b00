// HUD gauge layouts: the built-in rows, "hud_gauges.tbl" blocks per base
// resolution, child positions, custom gauges and ship-class layouts.

#include "hud/hudparse.h"
#include "hud/hudparse_internal.h"

#include "ship/ship.h"
#include "support/table_fixture.h"
#include "support/test_util.h"
#include "parse/parselo_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture behind the layout tests. It gives them two named ship classes and a 640x480 screen,
// reads gauge tables through the real file and parse code, and lets them look at the global
// layouts that result. SetUp and TearDown change globals shared with other tests, so whatever one
// of them sets the other has to undo.
class HudLayoutTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the globals changed here live
        // entirely inside its lifetime.
        testutil::TableTest::SetUp();
        saved_screen_ = gr_screen;
        // hud_gauges_init() ends the process when this flag is clear, so it must be set before
        // load(). The two names below are what "$Ship:" lines are matched against: class 0 is the
        // fighter and class 1 the enemy.
        Ship_tables_loaded = 1;
        Num_ship_classes = 2;
        std::strcpy(Ship_classes[0].name, "Test Fighter");
        std::strcpy(Ship_classes[1].name, "Test Enemy");
        screen(GR_640);
    }
    void TearDown() override
    {
        Ship_tables_loaded = 0;
        Num_ship_classes = 0;
        Ship_classes[0].name[0] = '\0';
        Ship_classes[1].name[0] = '\0';
        gr_screen = saved_screen_;
        testutil::TableTest::TearDown();
    }
    // Switches resolution by editing the globals, with no graphics mode change. A value other than
    // GR_1024 gets 640x480. The width and height matter as well as res, because zero base sizes
    // and percentages are worked out from them. Call it before load(), since the layouts are built
    // for the resolution in force at that time.
    static void screen(int res)
    {
        gr_screen.res = res;
        gr_screen.max_w = res == GR_1024 ? 1024 : 640;
        gr_screen.max_h = res == GR_1024 ? 768 : 480;
    }
    // Writes the table (when given), starts the files and reads the layouts.
    void load(const std::string &table)
    {
        // An empty string writes nothing, which serves two kinds of test: those that want no table
        // at all, and those that have already written their own files and only need them read.
        if (!table.empty()) {
            write_table("hud_gauges.tbl", table);
        }
        start_files();
        hud_gauges_init();
    }
    // Pairs both coordinates of a built-in row so that one EXPECT_EQ compares and prints them
    // together. Custom gauges are not reached this way; their positions are in custom_coords,
    // indexed by custom slot.
    static std::pair<int, int> at(const hud_gauge_layout &l, int row)
    {
        return {l.coords[row][0], l.coords[row][1]};
    }
    // A copy of the whole struct, because screen() changes three of its fields.
    screen_info saved_screen_;
};

using xy = std::pair<int, int>;

TEST_F(HudLayoutTest, WithoutATableTheBuiltInRowsServeAsTheyAre)
{
    load("");
    EXPECT_EQ(Hud_gauge_def_count, HUD_NUM_BUILTIN_GAUGE_DEFS);
    EXPECT_EQ(Hud_custom_gauge_count, 0);
    EXPECT_EQ(at(Current_hud_layout, HG_PLAYER_SHIELD), xy(396, 379));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_LIST), xy(486, 206));
    // Children keep their own absolute defaults instead of landing offset by
    // their parent's position.
    EXPECT_EQ(at(Current_hud_layout, HG_SHIELD_MINI_TEXT_BASE), xy(310, 298));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_HEADER_TEXT), xy(489, 208));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_LIST_START), xy(0, 12));
    EXPECT_STREQ(Current_hud_layout.images[HG_IMAGE_AFTERBURNER], "energy2");
    EXPECT_STREQ(Current_hud_layout.images[HG_IMAGE_SHIELD_MINI], "targhit1");
    EXPECT_STREQ(Current_hud_layout.escort_header, "monitoring");
    EXPECT_EQ(Current_hud_layout.sizes[HG_SIZE_AFTERBURNER][0], 60);
    // set stays 0 until a table's gauge block fills the layout, and -1 for the escort limit
    // likewise means that no table gave one.
    EXPECT_EQ(Current_hud_layout.set, 0);
    EXPECT_EQ(Hud_max_escort_ships, -1);
}

TEST_F(HudLayoutTest, TheHighResolutionDefaultsUseTheirOwnValues)
{
    screen(GR_1024);
    load("");
    EXPECT_EQ(at(Current_hud_layout, HG_PLAYER_SHIELD), xy(634, 670));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_SHIP_HULL), xy(116, 0));
    EXPECT_STREQ(Current_hud_layout.images[HG_IMAGE_WEAPONS_ENERGY], "2_energy2");
    EXPECT_EQ(Current_hud_layout.sizes[HG_SIZE_WEAPONS_ENERGY][0], 96);
    EXPECT_EQ(Current_hud_layout.base_w, 1024);
}

// One table text with the single row to look at afterwards. The res field picks the screen the
// table is read for, which decides which "$Resolution:" blocks count.
struct layout_case {
    const char *what;
    int res;
    const char *table;
    int row;
    xy expected;
};

// A child's position is its parent's plus its own offset scaled by screen size over base size.
// With base 320x240 on a 640x480 screen, (3 2) becomes (6 4), and added to the escort list's (486
// 206) that gives (492 210). With base (320 0) only x is doubled, giving (492 208). A percentage
// places the gauge's centre: 50% of 1024 is 512, less half of the width 20 is 502, and 384 less 5
// is 379.
TEST_F(HudLayoutTest, BlocksAndRowFieldsPlaceGauges)
{
    const layout_case cases[] = {
        {"main gauge in a default block", GR_640,
         "#Main Gauges\n$Default: (640 480)\n$Player Shield: (100 200)\n$Escort List: (10 20)\n#End\n",
         HG_PLAYER_SHIELD, {100, 200}},
        {"rows may be left out", GR_640, "#Main Gauges\n$Default: (640 480)\n$Escort List: (10 20)\n#End\n",
         HG_PLAYER_SHIELD, {396, 379}},
        {"block for the other resolution skipped", GR_640,
         "#Main Gauges\n$Resolution: (1024 768)\n$Player Shield: (1 2)\n$Resolution: (640 480)\n"
         "$Target Shield: (7 8)\n#End\n",
         HG_PLAYER_SHIELD, {396, 379}},
        {"block for this resolution read", GR_640,
         "#Main Gauges\n$Resolution: (1024 768)\n$Player Shield: (1 2)\n$Resolution: (640 480)\n"
         "$Target Shield: (7 8)\n#End\n",
         HG_TARGET_SHIELD, {7, 8}},
        {"high resolution block at 1024x768", GR_1024,
         "#Main Gauges\n$Resolution: (640 480)\n$Player Shield: (1 2)\n$Resolution: (1024 768)\n"
         "$Player Shield: (5 6)\n#End\n",
         HG_PLAYER_SHIELD, {5, 6}},
        {"child relative to its parent", GR_640,
         "#Gauges\n$Default: (640 480)\n$Gauge: Escort List\n$Header Text: (3 2)\n#End\n", HG_ESCORT_HEADER_TEXT,
         {489, 208}},
        {"child scaled by the block's base size", GR_640,
         "#Gauges\n$Default: (320 240)\n$Gauge: Escort List\n$Header Text: (3 2)\n#End\n",
         HG_ESCORT_HEADER_TEXT, {492, 210}},
        {"absolute child keeps its value", GR_640,
         "#Gauges\n$Default: (640 480)\n$Gauge: Escort List\n$List: (0 15)\n#End\n", HG_ESCORT_LIST_START,
         {0, 15}},
        {"child follows a moved parent", GR_640,
         "#Main Gauges\n$Default: (640 480)\n$Escort List: (100 100)\n#End\n#Gauges\n$Default: (640 480)\n"
         "$Gauge: Escort List\n$Header Text: (3 2)\n#End\n",
         HG_ESCORT_HEADER_TEXT, {103, 102}},
        {"percentage after a size", GR_1024,
         "#Main Gauges\n$Default: (1024 768)\n$Afterburner Energy: (0 0)\n+Size: (20 10)\n+Percentage: (50 50)\n#End\n",
         HG_AFTERBURNER_ENERGY, {502, 379}},
        {"zero base size means the screen", GR_640,
         "#Gauges\n$Default: (0 0)\n$Gauge: Escort List\n$Header Text: (3 2)\n#End\n", HG_ESCORT_HEADER_TEXT,
         {489, 208}},
        {"zero height alone means the screen height", GR_640,
         "#Gauges\n$Default: (320 0)\n$Gauge: Escort List\n$Header Text: (3 2)\n#End\n", HG_ESCORT_HEADER_TEXT,
         {492, 208}},
    };
    for (const layout_case &c : cases) {
        SCOPED_TRACE(c.what);
        screen(c.res);
        write_table("hud_gauges.tbl", c.table);
        start_files();
        // Each pass must start again from the built-in rows. The first case moves the player
        // shield to (100 200), and the second, whose table does not mention it, expects (396 379)
        // again.
        hud_gauges_init();
        EXPECT_EQ(at(Current_hud_layout, c.row), c.expected);
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    }
}

// "+Image:", "+Text:" and "+Size:" apply to the gauge line above them, and each gauge stores them
// in its own named field. The escort list's image goes to the top piece of the list and its text
// replaces the "monitoring" header.
TEST_F(HudLayoutTest, ImagesTextsAndSizesGoIntoTheirFields)
{
    load("$Max Escort Ships: 5\n#Main Gauges\n$Default: (640 480)\n$Shield Mini: (1 1)\n+Image: minishld\n"
         "$Afterburner Energy: (2 2)\n+Size: (40 90)\n+Image: aburn\n$Escort List: (3 3)\n+Image: esc_top\n"
         "+Text: Watched\n#End\n");
    EXPECT_EQ(Hud_max_escort_ships, 5);
    EXPECT_STREQ(Current_hud_layout.images[HG_IMAGE_SHIELD_MINI], "minishld");
    EXPECT_STREQ(Current_hud_layout.images[HG_IMAGE_AFTERBURNER], "aburn");
    EXPECT_EQ(Current_hud_layout.sizes[HG_SIZE_AFTERBURNER][0], 40);
    EXPECT_EQ(Current_hud_layout.sizes[HG_SIZE_AFTERBURNER][1], 90);
    EXPECT_STREQ(Current_hud_layout.images[HG_IMAGE_ESCORT_TOP], "esc_top");
    EXPECT_STREQ(Current_hud_layout.escort_header, "Watched");
    // "#Main Gauges" alone does not make the layout a table's layout.
    EXPECT_EQ(Default_hud_layout.set, 0);
}

// The first block marks the layout as set, and a later "$Default:" block in the same table then no
// longer applies. Had the second been read, the header would be at (486 + 50, 206 + 50), that is
// (536 256).
TEST_F(HudLayoutTest, ASecondDefaultBlockForASetLayoutIsSkipped)
{
    load("#Gauges\n$Default: (640 480)\n$Gauge: Escort List\n$Header Text: (3 2)\n"
         "$Default: (640 480)\n$Gauge: Escort List\n$Header Text: (50 50)\n#End\n");
    EXPECT_EQ(Default_hud_layout.set, 1);
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_HEADER_TEXT), xy(489, 208));
}

// Only the header text is added to the parent's position here. The list start, the steps and the
// ship columns are offsets in their own right and keep the table's numbers, including the negative
// x of the status column.
TEST_F(HudLayoutTest, TheEscortListChildrenAreReadUnderTheirGauge)
{
    load("#Gauges\n$Default: (640 480)\n$Gauge: Escort List\n$Header Text: (3 2)\n$List: (0 14)\n"
         "$Ship: (0 12)\n+Image: esc_ship\n$Last Ship: (0 13)\n+Image: esc_last\n$Ship Name: (5 0)\n"
         "$Ship Hull: (120 0)\n$Ship Status: (-10 0)\n#End\n");
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_HEADER_TEXT), xy(489, 208));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_LIST_START), xy(0, 14));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_SHIP_STEP), xy(0, 12));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_LAST_SHIP_STEP), xy(0, 13));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_SHIP_NAME), xy(5, 0));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_SHIP_HULL), xy(120, 0));
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_SHIP_STATUS), xy(-10, 0));
    EXPECT_STREQ(Current_hud_layout.images[HG_IMAGE_ESCORT_SHIP], "esc_ship");
    EXPECT_STREQ(Current_hud_layout.images[HG_IMAGE_ESCORT_LAST_SHIP], "esc_last");
}

// The refused block's rows are passed over, so the player shield keeps its built-in place, and
// reading picks up again at the next block, which moves the target shield. The error is looked for
// in the parser's last report.
TEST_F(HudLayoutTest, ANegativeBaseSizeIsAParseErrorAndItsBlockIsRefused)
{
    Cmdline_noparseerrors = 1;
    load("#Main Gauges\n$Default: (-640 480)\n$Player Shield: (1 2)\n$Resolution: (640 480)\n"
         "$Target Shield: (7 8)\n#End\n");
    EXPECT_EQ(at(Current_hud_layout, HG_PLAYER_SHIELD), xy(396, 379));
    EXPECT_EQ(at(Current_hud_layout, HG_TARGET_SHIELD), xy(7, 8));
    EXPECT_NE(std::string(parse_last_report()).find("Negative HUD base size"), std::string::npos)
        << parse_last_report();
}

TEST_F(HudLayoutTest, CustomGaugesGetRowsAndLayoutSlots)
{
    // Custom gauges are numbered in table order: Beacon takes slot 0 and Beacon Label slot 1, with
    // their rows following the built-in ones. They have to be declared before the sections that
    // place them, since their "$Name:" tokens exist only from then on.
    load("#Custom Gauges\n$Name: Beacon\n+Default640X: 5\n+Default640Y: 6\n$Name: Beacon Label\n+Parent: Beacon\n"
         "#End\n#Main Gauges\n$Default: (640 480)\n$Beacon: (30 40)\n+Image: beacon\n+Text: Tower 1\n"
         "+Color: 255 128 0\n#End\n#Gauges\n$Default: (640 480)\n$Gauge: Beacon\n$Beacon Label: (2 3)\n#End\n");
    ASSERT_EQ(Hud_custom_gauge_count, 2);
    ASSERT_EQ(Hud_gauge_def_count, HUD_NUM_BUILTIN_GAUGE_DEFS + 2);
    // The lookup ignores case: the table spells the name with a capital.
    const hud_gauge_def *beacon = hud_gauge_def_find("beacon");
    ASSERT_NE(beacon, nullptr);
    EXPECT_STREQ(beacon->token, "$Beacon:");
    EXPECT_EQ(beacon->custom, 0);
    // The declared defaults stay in the definition row, where index 0 is the 640 column. The
    // position (30 40) from the main gauge block goes into the layout and leaves the row
    // unchanged.
    EXPECT_EQ(beacon->default_coords[0][0], 5);
    EXPECT_EQ(beacon->default_coords[0][1], 6);
    EXPECT_EQ(Current_hud_layout.custom_coords[0][0], 30);
    EXPECT_EQ(Current_hud_layout.custom_coords[0][1], 40);
    EXPECT_STREQ(Current_hud_layout.custom_images[0], "beacon");
    EXPECT_STREQ(Current_hud_layout.custom_texts[0], "Tower 1");
    EXPECT_EQ(Current_hud_layout.custom_colors[0].red, 255);
    EXPECT_EQ(Current_hud_layout.custom_colors[0].green, 128);
    const hud_gauge_def *label = &Hud_gauge_defs[HUD_NUM_BUILTIN_GAUGE_DEFS + 1];
    // The parent is held as a row index into Hud_gauge_defs, not as a custom slot, so Beacon is
    // the first index after the built-in rows.
    EXPECT_EQ(label->parent, HUD_NUM_BUILTIN_GAUGE_DEFS);
    // The child is placed relative to its custom parent.
    EXPECT_EQ(Current_hud_layout.custom_coords[1][0], 32);
    EXPECT_EQ(Current_hud_layout.custom_coords[1][1], 43);
}

// Declares two gauges more than the limit. Extra 0 to Extra 31 are kept, Extra 32 and Extra 33 are
// dropped, and both counts stop at the limit so that later rows are not written past the arrays.
TEST_F(HudLayoutTest, CustomGaugesStopAtThirtyTwo)
{
    std::string table = "#Custom Gauges\n";
    for (int i = 0; i < 34; i++) {
        table += "$Name: Extra " + std::to_string(i) + "\n+Default640X: " + std::to_string(i) + "\n";
    }
    table += "#End\n#Main Gauges\n$Default: (640 480)\n$Player Shield: (11 12)\n#End\n";
    load(table);
    EXPECT_EQ(Hud_custom_gauge_count, HUD_MAX_CUSTOM_GAUGES);
    EXPECT_EQ(Hud_gauge_def_count, HUD_NUM_BUILTIN_GAUGE_DEFS + HUD_MAX_CUSTOM_GAUGES);
    EXPECT_STREQ(Hud_gauge_defs[Hud_gauge_def_count - 1].token, "$Extra 31:");
    // The rest of the table is still read.
    EXPECT_EQ(at(Current_hud_layout, HG_PLAYER_SHIELD), xy(11, 12));
}

TEST_F(HudLayoutTest, ShipClassLayoutsAreSelectedByClass)
{
    // Three things are tried at once: an unknown ship name, which warns and fills no class, a
    // block for the other resolution, which is skipped, and one that fits the screen. The last
    // gives Test Enemy a header at (486 + 4, 206 + 4), that is (490 210), against (489 208) in the
    // default layout.
    load("#Gauges\n$Default: (640 480)\n$Gauge: Escort List\n$Header Text: (3 2)\n#End\n"
         "#Ship Gauges\n$Ship: Nobody Flies This\n$Resolution: (640 480)\n$Gauge: Escort List\n$Header Text: (9 9)\n"
         "$Ship: Test Enemy\n$Resolution: (1024 768)\n$Gauge: Escort List\n$Header Text: (8 8)\n"
         "$Resolution: (640 480)\n$Gauge: Escort List\n$Header Text: (4 4)\n#End\n");
    EXPECT_TRUE(warnings.contains("Nobody Flies This")) << warnings.joined();
    EXPECT_EQ(Ship_hud_layouts[0].set, 0);
    EXPECT_EQ(Ship_hud_layouts[1].set, 1);
    hud_layout_select(1);
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_HEADER_TEXT), xy(490, 210));
    // Rows the ship block left out come from the default layout.
    EXPECT_EQ(at(Current_hud_layout, HG_PLAYER_SHIELD), xy(396, 379));
    // A class whose layout is not set falls back to the default, and so do indices just below and
    // just past the array, so callers may pass -1 for no ship.
    hud_layout_select(0);
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_HEADER_TEXT), xy(489, 208));
    hud_layout_select(-1);
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_HEADER_TEXT), xy(489, 208));
    hud_layout_select(MAX_SHIP_CLASSES);
    EXPECT_EQ(at(Current_hud_layout, HG_ESCORT_HEADER_TEXT), xy(489, 208));
}

// Main gauge rows do not set a class layout any more than they set the default one. Selecting the
// class therefore gives the default layout, and the shield at (1 1) is never seen.
TEST_F(HudLayoutTest, ShipMainGaugesAloneLeaveTheClassLayoutUnset)
{
    load("#Ship Main Gauges\n$Ship: Test Fighter\n$Default: (640 480)\n$Player Shield: (1 1)\n#End\n");
    EXPECT_EQ(Ship_hud_layouts[0].set, 0);
    hud_layout_select(0);
    EXPECT_EQ(at(Current_hud_layout, HG_PLAYER_SHIELD), xy(396, 379));
}

// Both files are written before the call, so load("") only reads them. Each moves a different
// gauge, and both moves have to survive: the add-on adds to the main table's result without
// starting over.
TEST_F(HudLayoutTest, AddOnTablesAreReadAfterTheMainTable)
{
    write_table("hud_gauges.tbl", "#Main Gauges\n$Default: (640 480)\n$Player Shield: (1 1)\n#End\n");
    write_table("extra-hdg.tbm", "#Main Gauges\n$Default: (640 480)\n$Target Shield: (2 2)\n#End\n");
    load("");
    EXPECT_EQ(at(Current_hud_layout, HG_PLAYER_SHIELD), xy(1, 1));
    EXPECT_EQ(at(Current_hud_layout, HG_TARGET_SHIELD), xy(2, 2));
}

TEST_F(HudLayoutTest, TheCurrentLayoutIsACopyThatASelectionRestores)
{
    load("");
    hud_gauge_def *def = hud_gauge_def_find("Player Shield");
    ASSERT_NE(def, nullptr);
    // The pointer leads into the layout passed in, so writing through it moves the gauge in the
    // current layout alone. The next selection copies the default over it and the change is gone.
    int *coords = hud_gauge_def_coords(&Current_hud_layout, def);
    coords[0] = 9;
    EXPECT_EQ(Default_hud_layout.coords[HG_PLAYER_SHIELD][0], 396);
    hud_layout_select(0);
    EXPECT_EQ(Current_hud_layout.coords[HG_PLAYER_SHIELD][0], 396);
    EXPECT_EQ(hud_gauge_def_find(nullptr), nullptr);
    EXPECT_EQ(hud_gauge_def_find("No Such Gauge"), nullptr);
}

// Runs in a child process because the fatal error exits with status 1 and would take the test
// program with it. The flag is cleared first, since SetUp has set it.
TEST_F(HudLayoutTest, StartingBeforeTheShipTablesIsFatal)
{
    Ship_tables_loaded = 0;
    const testutil::ChildResult r = testutil::run_in_child([] { hud_gauges_init(); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Could not initialize hudparse.cpp as ships were not inited first."), std::string::npos)
        << r.err;
}

}  // namespace
