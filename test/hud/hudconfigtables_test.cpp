// The HUD screens' fixed tables checked row by row against a copy written
// out separately, so that a typo in either shows; the gauges without a
// picture, the pop-up capable set and the IFF-coloured set as groups; and
// the "nebula_sec_range" switch through the console line runner.

#include "hud/hudconfigtables.h"
#include "hud/hudconfigtables_internal.h"

#include "debugconsole/console.h"
#include "hud/hudlock.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One gauge's expected values. Only the position differs by resolution; hotspot, iff, popup and
// choice must hold in both tables. Where a gauge has a picture, its hotspot equals the number in
// the name; of those named "none", gauge 5 has hotspot 1 and the others -1.
struct region_row {
    // Index into Hud_config_regions[res]. The row is looked up by this number and not by its place
    // in the list, so a repeated number would leave another gauge unchecked while the row count
    // still matched.
    int gauge;
    const char *name;
    int x640, y640, x1024, y1024;
    // Compared with mask_value, iff_colored, popup_allowed and color_choice in that order.
    int hotspot, iff, popup, choice;
};

// name "none" gives "none" at both resolutions, otherwise "HCB_<name>" and
// "2_HCB_<name>".
const region_row REGIONS[] = {
    {0, "35", 407, 69, 652, 112, 35, 1, 0, 2},      {1, "36", 305, 119, 489, 191, 36, 1, 0, 2},
    {2, "none", 1, 1, 1, 1, -1, 1, 0, 0},           {3, "37", 391, 107, 626, 173, 37, 1, 0, 2},
    {4, "63", 575, 352, 920, 564, 63, 0, 0, 0},     {5, "none", 1, 1, 1, 1, 1, 0, 0, 0},
    {6, "40", 285, 146, 456, 235, 40, 0, 0, 0},     {7, "50", 317, 291, 508, 466, 50, 0, 0, 0},
    {8, "31", 123, 249, 198, 399, 31, 0, 0, 0},     {9, "41", 361, 188, 578, 302, 41, 0, 0, 0},
    {10, "30", 123, 221, 198, 354, 30, 0, 0, 0},    {11, "49", 237, 303, 380, 485, 49, 0, 0, 0},
    {12, "51", 435, 304, 696, 486, 51, 0, 0, 0},    {13, "58", 524, 299, 839, 479, 58, 0, 1, 0},
    {14, "61", 566, 299, 906, 479, 61, 0, 1, 0},    {15, "62", 566, 317, 906, 508, 62, 0, 1, 0},
    {16, "55", 504, 216, 807, 346, 55, 0, 1, 0},    {17, "54", 496, 166, 794, 265, 54, 0, 1, 0},
    {18, "29", 123, 142, 198, 228, 29, 0, 0, 0},    {19, "43", 398, 147, 637, 237, 43, 0, 0, 0},
    {20, "39", 250, 212, 403, 339, 39, 0, 0, 0},    {21, "44", 449, 212, 719, 339, 44, 0, 0, 0},
    {22, "none", 1, 1, 1, 1, -1, 0, 0, 0},          {23, "42", 356, 232, 569, 371, 42, 0, 1, 0},
    {24, "34", 438, 5, 701, 9, 34, 1, 0, 2},        {25, "28", 123, 31, 198, 50, 28, 0, 0, 0},
    {26, "32", 309, 33, 495, 55, 32, 0, 1, 0},      {27, "27", 124, 19, 199, 30, 27, 0, 0, 0},
    {28, "45", 307, 249, 491, 399, 45, 1, 0, 1},    {29, "56", 505, 271, 808, 433, 56, 0, 1, 0},
    {30, "33", 309, 87, 495, 141, 33, 0, 0, 0},     {31, "53", 546, 117, 873, 188, 53, 0, 0, 0},
    {32, "none", 1, 1, 1, 1, -1, 0, 0, 0},          {33, "57", 505, 285, 808, 456, 57, 0, 1, 0},
    {34, "none", 1, 1, 1, 1, -1, 0, 0, 0},          {35, "38", 342, 138, 548, 222, 38, 0, 0, 0},
    {36, "52", 465, 8, 744, 14, 52, 0, 0, 0},       {37, "46", 324, 264, 520, 422, 46, 0, 0, 0},
    {38, "47", 418, 262, 670, 419, 47, 0, 0, 0},
};

std::string picture(const char *name, int res)
{
    // Compares the characters, since equal literals need not share an address.
    if (!strcmp(name, "none")) {
        return "none";
    }
    // The std::string turns + into concatenation; two character pointers cannot be added. "35"
    // gives "HCB_35" for res 0 and "2_HCB_35" for res 1.
    return std::string(res ? "2_HCB_" : "HCB_") + name;
}

TEST(HudConfigTables, EveryGaugeRegionAtBothResolutions)
{
    // Stops the test at once when a gauge is added or dropped without its row here, before any row
    // is used as an index.
    ASSERT_EQ(sizeof(REGIONS) / sizeof(REGIONS[0]), (size_t)NUM_HUD_GAUGES);
    for (const region_row &r : REGIONS) {
        for (int res = 0; res < HC_RES_COUNT; res++) {
            // The EXPECT checks carry on after a failure, so the trace is what tells which gauge
            // and resolution a message belongs to.
            SCOPED_TRACE("gauge " + std::to_string(r.gauge) + " res " + std::to_string(res));
            const HC_gauge_region &g = Hud_config_regions[res][r.gauge];
            // The std::string on the right makes this a comparison of text, not of pointers.
            EXPECT_EQ(g.file_name, picture(r.name, res));
            EXPECT_EQ(g.x, res ? r.x1024 : r.x640);
            EXPECT_EQ(g.y, res ? r.y1024 : r.y640);
            EXPECT_EQ(g.mask_value, r.hotspot);
            EXPECT_EQ(g.iff_colored, r.iff);
            EXPECT_EQ(g.popup_allowed, r.popup);
            EXPECT_EQ(g.color_choice, r.choice);
            // These two are the values before any picture is loaded, so the check relies on
            // nothing earlier in the same process having changed the tables.
            EXPECT_EQ(g.bitmap, -1);
            EXPECT_EQ(g.frames_loaded, 0);
        }
    }
}

TEST(HudConfigTables, PictureLessPopupAndIffColouredGaugeSets)
{
    // A set of gauges and the test that picks it out of the real table. The sets are written as
    // plain indices, apart from REGIONS, so a wrong flag copied into both places still shows up
    // here.
    struct group {
        const char *what;
        std::vector<int> gauges;
        // A plain function pointer: the lambdas below convert to it only because they capture
        // nothing.
        bool (*in)(const HC_gauge_region &);
    };
    // Gauge 2 is IFF-coloured but has no picture, so the "drawn red" test has to rule it out by
    // name. Gauge 28 is the one with color_choice 1 and lands in "drawn yellow" instead.
    const group groups[] = {
        {"no picture", {2, 5, 22, 32, 34}, [](const HC_gauge_region &g) { return !strcmp(g.file_name, "none"); }},
        {"may pop up", {13, 14, 15, 16, 17, 23, 26, 29, 33}, [](const HC_gauge_region &g) { return g.popup_allowed != 0; }},
        {"drawn red", {0, 1, 3, 24}, [](const HC_gauge_region &g) { return g.iff_colored && strcmp(g.file_name, "none") && g.color_choice != 1; }},
        {"drawn yellow", {28}, [](const HC_gauge_region &g) { return g.iff_colored && g.color_choice == 1; }},
    };
    for (const group &gr : groups) {
        for (int res = 0; res < HC_RES_COUNT; res++) {
            std::vector<int> found;
            // Indices are collected in ascending order, so the expected lists must be ascending
            // too.
            for (int i = 0; i < NUM_HUD_GAUGES; i++) {
                if (gr.in(Hud_config_regions[res][i])) {
                    found.push_back(i);
                }
            }
            // Comparing whole lists catches a gauge missing from the set as well as one too many.
            EXPECT_EQ(found, gr.gauges) << gr.what << " res " << res;
        }
    }
}

TEST(HudConfigTables, ConfigurationButtons)
{
    struct row {
        // Not the same as the row's index: the numbers jump from 3 to 8 and from 20 to 24, so
        // index 4 is number 8 and index 17 is number 24.
        int number;
        int x640, y640, x1024, y1024;
    };
    // Bitmap and hot spot are the same number: "HCB_%02d".
    const row rows[HC_NUM_BUTTONS] = {
        {0, 6, 27, 9, 44},       {1, 30, 27, 48, 44},     {2, 55, 27, 88, 44},     {3, 80, 27, 127, 44},
        {8, 6, 291, 9, 466},     {9, 30, 291, 48, 466},   {10, 55, 291, 88, 466},  {11, 80, 291, 127, 466},
        {12, 4, 329, 6, 526},    {13, 4, 348, 6, 556},    {14, 4, 367, 6, 586},    {15, 2, 439, 3, 703},
        {16, 266, 456, 426, 730}, {17, 292, 456, 467, 730}, {18, 327, 421, 524, 674}, {19, 327, 440, 524, 704},
        {20, 327, 459, 524, 734}, {24, 472, 436, 755, 698}, {25, 523, 433, 837, 693}, {26, 576, 434, 922, 695},
    };
    for (int i = 0; i < HC_NUM_BUTTONS; i++) {
        for (int res = 0; res < HC_RES_COUNT; res++) {
            SCOPED_TRACE("button " + std::to_string(i) + " res " + std::to_string(res));
            const ui_button_info &b = Hud_config_buttons[res][i];
            char name[16];
            // Two digits with a leading zero: number 8 becomes "HCB_08", or "2_HCB_08" at the
            // higher resolution, which fits the 16 characters with room for the terminator.
            snprintf(name, sizeof(name), "%sHCB_%02d", res ? "2_" : "", rows[i].number);
            EXPECT_STREQ(b.bitmap_name, name);
            EXPECT_EQ(b.x, res ? rows[i].x1024 : rows[i].x640);
            EXPECT_EQ(b.y, res ? rows[i].y1024 : rows[i].y640);
            // The buttons carry no caption position of their own; the captions have their own
            // table, checked in the next test.
            EXPECT_EQ(b.text_x, -1);
            EXPECT_EQ(b.text_y, -1);
            EXPECT_EQ(b.hotspot, rows[i].number);
        }
    }
}

TEST(HudConfigTables, CaptionsTiedToTheirButtons)
{
    struct row {
        const char *text;
        int id;
        int x640, y640, x1024, y1024;
        // An index into Hud_config_buttons, not a picture number: 8 for "On" is the button drawn
        // with HCB_12. "Select" and "All" share button 17.
        int button;  // -1 none
    };
    const row rows[HC_NUM_TEXTS] = {
        {"R", 1512, 14, 8, 23, 14, -1},          {"G", 1513, 37, 8, 60, 14, -1},
        {"B", 1514, 62, 8, 100, 14, -1},         {"I", 1515, 90, 8, 144, 14, -1},
        {"On", 1285, 36, 334, 58, 536, 8},       {"Off", 1286, 36, 353, 58, 566, 9},
        {"Popup", 1453, 36, 372, 58, 596, 10},   {"Save", 1454, 51, 428, 82, 688, 11},
        {"Amber", 1455, 364, 426, 582, 685, 14}, {"Blue", 1456, 364, 445, 582, 715, 15},
        {"Green", 1457, 364, 464, 582, 745, 16}, {"Select", 1550, 442, 413, 760, 671, 17},
        {"All", 1551, 442, 424, 760, 682, 17},   {"Reset", 1337, 515, 413, 850, 669, 18},
        {"Accept", 1035, 573, 413, 930, 670, 19},
    };
    for (int i = 0; i < HC_NUM_TEXTS; i++) {
        for (int res = 0; res < HC_RES_COUNT; res++) {
            SCOPED_TRACE(std::string(rows[i].text) + " res " + std::to_string(res));
            const UI_XSTR_RECORD &t = Hud_config_texts[res][i];
            EXPECT_STREQ(t.text, rows[i].text);
            EXPECT_EQ(t.text_id, rows[i].id);
            EXPECT_EQ(t.x, res ? rows[i].x1024 : rows[i].x640);
            EXPECT_EQ(t.y, res ? rows[i].y1024 : rows[i].y640);
            EXPECT_EQ(t.font_number, -1);
            // Row 14 is "Accept", the last one and the only caption with the other colour set.
            EXPECT_EQ(t.colour_set, i == 14 ? 1 : 0);
            // Compares addresses, so a caption must point to the button of its own resolution; one
            // in the 1024 table tied to the 640 button fails even though the index is right.
            EXPECT_EQ(t.owner, rows[i].button < 0 ? nullptr : &Hud_config_buttons[res][rows[i].button].button);
        }
    }
}

TEST(HudConfigTables, ScrollbackButtons)
{
    struct row {
        const char *name;
        int x, y, tx, ty;
    };
    // Both resolutions are written out in full because the last name breaks the pattern ("CB_05a")
    // and the larger positions are not an exact scaling of the smaller.
    const row rows[HC_RES_COUNT][SCROLLBACK_NUM_BUTTONS] = {
        {{"LB_00", 1, 67, -1, -1},
         {"LB_01", 1, 307, -1, -1},
         {"LB_02", 111, 376, 108, 413},
         {"LB_03", 209, 376, 205, 413},
         {"LB_04", 12, 376, 7, 413},
         {"CB_05a", 571, 425, 564, 413}},
        {{"2_LB_00", 1, 108, -1, -1},
         {"2_LB_01", 1, 492, -1, -1},
         {"2_LB_02", 177, 602, 173, 661},
         {"2_LB_03", 335, 602, 335, 661},
         {"2_LB_04", 20, 602, 11, 661},
         {"2_CB_05a", 914, 681, 946, 661}},
    };
    for (int res = 0; res < HC_RES_COUNT; res++) {
        for (int i = 0; i < SCROLLBACK_NUM_BUTTONS; i++) {
            const ui_button_info &b = Scrollback_buttons[res][i];
            const row &r = rows[res][i];
            SCOPED_TRACE(r.name);
            EXPECT_STREQ(b.bitmap_name, r.name);
            EXPECT_EQ(b.x, r.x);
            EXPECT_EQ(b.y, r.y);
            EXPECT_EQ(b.text_x, r.tx);
            EXPECT_EQ(b.text_y, r.ty);
            // Here the hot spot is the button's index, so "CB_05a" has 5.
            EXPECT_EQ(b.hotspot, i);
        }
    }
}

TEST(HudConfigTables, TargetRefreshTimerIsDueAtStart)
{
    // Reads the global as it stands, so it holds only while nothing run earlier in the process has
    // set the timer again.
    EXPECT_EQ(Target_refresh_timer, 1);
}

// Joins the console's rows into one string for searching. Each row ends in a newline, so a phrase
// that ran over two rows would not be found.
std::string console_screen()
{
    std::string out;
    // The bound is inclusive: with Console_text_row at 0 there is still one row to read.
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        out += "\n";
    }
    return out;
}

TEST(HudConfigTables, NebulaSecRangeConsoleSwitch)
{
    const int saved = Nebula_sec_range;
    // A known start value, so that the first bare command must give 1.
    Nebula_sec_range = 0;
    struct step {
        const char *line;
        int after;
    };
    // Each step starts from the value the last one left. The second "true" shows that an argument
    // sets the value and does not toggle it, and the closing "false" leaves the 0 that the status
    // check below expects.
    const step steps[] = {{"nebula_sec_range", 1}, {"nebula_sec_range", 0}, {"nebula_sec_range true", 1},
                          {"nebula_sec_range true", 1}, {"nebula_sec_range false", 0}};
    for (const step &s : steps) {
        console_run_line(s.line);
        EXPECT_EQ(Nebula_sec_range, s.after) << s.line;
    }
    // Emptied before each query so that the text found can only come from the command run next.
    console_text_clear();
    console_run_line("status nebula_sec_range");
    EXPECT_NE(console_screen().find("nebula_sec_range is FALSE"), std::string::npos) << console_screen();
    console_text_clear();
    console_run_line("help nebula_sec_range");
    EXPECT_NE(console_screen().find("Usage: nebula_sec_range [bool]"), std::string::npos) << console_screen();
    EXPECT_NE(console_screen().find("Sets Nebula_sec_range to true or false.  If nothing passed, then toggles it."),
              std::string::npos)
        << console_screen();
    const console_command *cmd = console_command_find("nebula_sec_range");
    // Must be an ASSERT, because the next line reads through the pointer.
    ASSERT_NE(cmd, nullptr);
    // The short help held in the command's record is a different text from the usage lines that
    // "help" prints.
    EXPECT_STREQ(cmd->help, "Toggles Nebula_sec_range");
    Nebula_sec_range = saved;
}

}  // namespace
