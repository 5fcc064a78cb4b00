// The HUD configuration record: defaults, the observer set, the gauge masks,
// radar range names and ".hcf" colour files.

#include "hud/hudconfig.h"

#include "ai/ai.h"
#include "cfile/cfile.h"
#include "hud/hud.h"
#include "observer/observer.h"
#include "observer/observer_internal.h"
#include "ship/ship.h"
#include "support/table_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The settings under test are globals that outlive a test, so SetUp puts the defaults back after
// the files are started. The tests then write colour files into the user folder, read them through
// the record's own functions and compare the globals.
class HudConfigTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        testutil::TableTest::SetUp();
        start_files();
        hud_config_defaults();
    }
    // Builds the text of a colour file whose green and alpha follow the entry number, so an entry
    // taken by the wrong gauge shows up. With red 200, entry 9 reads "+Gauge: gauge 9" and "+RGBA:
    // 200 9 7 109".
    static std::string hcf(int entries, int red, const char *name_prefix = "gauge")
    {
        std::string out;
        for (int i = 0; i < entries; i++) {
            out += "+Gauge: " + std::string(name_prefix) + " " + std::to_string(i) + "\n+RGBA: " +
                   std::to_string(red) + " " + std::to_string(i) + " 7 " + std::to_string(100 + i) + "\n\n";
        }
        return out;
    }
};

TEST_F(HudConfigTest, DefaultsShowAllButTheWarningFlashAndCommMenu)
{
    EXPECT_EQ(Hud_color_level, 8);
    EXPECT_EQ(Hud_settings.shown_mask_low, 0xFFFFFFFFu);
    // The high mask holds the gauges from 32 up: 0x67 has bits 0, 1, 2, 5 and 6 set, which are
    // gauges 32, 33, 34, 37 and 38. The clear bits 3 and 4 are the hidden gauges 35 and 36.
    EXPECT_EQ(Hud_settings.shown_mask_high, 0x67u);
    EXPECT_EQ(Hud_settings.radar_range, 2);
    EXPECT_EQ(Hud_settings.spare_count, 4);
    EXPECT_EQ(Hud_settings.spare_flags, 7);
    for (int g = 0; g < NUM_HUD_GAUGES; g++) {
        SCOPED_TRACE(g);
        const bool hidden = g == 35 || g == 36;
        EXPECT_EQ(hud_config_gauge_shown(g) != 0, !hidden);
        EXPECT_EQ(hud_config_gauge_popup(g), 0);
        EXPECT_EQ(Hud_settings.gauge_colors[g].red, 0);
        EXPECT_EQ(Hud_settings.gauge_colors[g].green, 255);
        EXPECT_EQ(Hud_settings.gauge_colors[g].alpha, 144);
    }
    // An index just outside either end of the table reads as not shown.
    EXPECT_EQ(hud_config_gauge_shown(-1), 0);
    EXPECT_EQ(hud_config_gauge_shown(NUM_HUD_GAUGES), 0);
}

TEST_F(HudConfigTest, TheObserverSetReplacesThePilotsAndComesBack)
{
    ship source{};
    std::strcpy(source.ship_name, "Alpha 1");
    // An empty circular list has a head linked to itself; the zeroed struct alone would leave null
    // links.
    source.subsys_list.next = &source.subsys_list;
    source.subsys_list.prev = &source.subsys_list;
    ai_info source_ai{};
    source_ai.target_obj = 12;
    // The defaults have no pop-up gauge, so bit 16 marks this set as the pilot's: it must turn up
    // in Hud_settings_saved and return with the restore.
    Hud_settings.popup_mask_low = 0x10000;
    Hud_offset_x = 40.0f;
    hud_config_as_observer(&source, &source_ai);
    EXPECT_EQ(Hud_settings.observer_mode, 1);
    EXPECT_EQ(Hud_offset_x, 0.0f);
    // The first seven are bits of the low mask; 32 is bit 0 of the high one, so both words of the
    // observer set are checked.
    const int shown[] = {2, 3, 8, 9, 23, 24, 27, 32};
    int count = 0;
    for (int g = 0; g < NUM_HUD_GAUGES; g++) {
        const bool expected = std::find(std::begin(shown), std::end(shown), g) != std::end(shown);
        EXPECT_EQ(hud_config_gauge_shown(g) != 0, expected) << g;
        count += hud_config_gauge_shown(g) != 0;
        EXPECT_EQ(hud_config_gauge_popup(g), 0);
    }
    EXPECT_EQ(count, 8);
    EXPECT_STREQ(Observer_ship_copy.ship_name, "Alpha 1");
    EXPECT_EQ(Observer_ai_copy.target_obj, 12);
    EXPECT_EQ(Hud_settings_saved.popup_mask_low, 0x10000u);
    hud_config_restore_saved();
    EXPECT_EQ(Hud_settings.observer_mode, 0);
    EXPECT_EQ(Hud_settings.popup_mask_low, 0x10000u);
}

TEST_F(HudConfigTest, RadarRangeNames)
{
    EXPECT_STREQ(hud_radar_range_name(0), "2000 M");
    EXPECT_STREQ(hud_radar_range_name(1), "10,000 M");
    EXPECT_STREQ(hud_radar_range_name(2), "infinity");
    // An index outside 0 to 2 gives a null pointer, which a caller has to test before using the
    // name as a string.
    EXPECT_EQ(hud_radar_range_name(3), nullptr);
    EXPECT_EQ(hud_radar_range_name(-1), nullptr);
    EXPECT_FLOAT_EQ(Radar_ranges[1], 10000.0f);
}

TEST_F(HudConfigTest, NamesOfTheGauges)
{
    EXPECT_STREQ(hud_config_gauge_name(0), "lead indicator");
    EXPECT_STREQ(hud_config_gauge_name(38), "lag gauge");
    // One past the last gauge gives an empty string, not the null pointer that the range names
    // give.
    EXPECT_STREQ(hud_config_gauge_name(39), "");
}

TEST_F(HudConfigTest, AColourFileIsWrittenAndReadBack)
{
    // Each gauge gets its own values, so a shifted or skipped entry cannot pass. Gauge 38 becomes
    // 38, 162, 9, 138, which is the last entry looked for in the text below.
    for (int g = 0; g < NUM_HUD_GAUGES; g++) {
        color *c = &Hud_settings.gauge_colors[g];
        c->red = (ubyte)g;
        c->green = (ubyte)(200 - g);
        c->blue = 9;
        c->alpha = (ubyte)(100 + g);
    }
    hud_config_color_file_write("mine");
    const std::string path = user() + "/data/players/mine.hcf";
    const std::string text = testutil::read_file(path);
    ASSERT_FALSE(text.empty()) << path;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the file begins with this text.
    EXPECT_EQ(text.rfind("+Gauge: lead indicator\n+RGBA: 0 200 9 100\n\n+Gauge: target orientation\n", 0), 0u);
    EXPECT_NE(text.find("+Gauge: lag gauge\n+RGBA: 38 162 9 138\n\n"), std::string::npos);

    // Without this reset the colours set above would still stand, and the comparison would pass
    // even if nothing were read.
    hud_config_defaults();
    cf_build_file_index(nullptr);  // the lookups know the files indexed at start
    hud_config_color_file_read("mine");
    for (int g = 0; g < NUM_HUD_GAUGES; g++) {
        SCOPED_TRACE(g);
        EXPECT_EQ(Hud_settings.gauge_colors[g].red, g);
        EXPECT_EQ(Hud_settings.gauge_colors[g].green, 200 - g);
        EXPECT_EQ(Hud_settings.gauge_colors[g].alpha, 100 + g);
    }
}

TEST_F(HudConfigTest, AShortColourFileLeavesTheLaterGaugesAlone)
{
    Cmdline_noparseerrors = 1;
    write_user("data/players/short.hcf", hcf(10, 200));
    cf_build_file_index(nullptr);
    hud_config_color_file_read("short.hcf");
    // Ten entries fill gauges 0 to 9, so gauge 9 has green 9 and alpha 109 while gauge 10 is the
    // first to keep its default.
    EXPECT_EQ(Hud_settings.gauge_colors[9].red, 200);
    EXPECT_EQ(Hud_settings.gauge_colors[9].green, 9);
    EXPECT_EQ(Hud_settings.gauge_colors[9].alpha, 109);
    EXPECT_EQ(Hud_settings.gauge_colors[10].red, 0);
    EXPECT_EQ(Hud_settings.gauge_colors[38].green, 255);
}

// Without "-noparseerrors" (the player's case) a short or damaged colour
// file never ends the game: the reader keeps the entries it read, stops at
// the first it cannot read with a warning, and the later gauges keep their
// colours.
TEST_F(HudConfigTest, ADamagedColourFileKeepsTheLaterColoursWithAWarning)
{
    ASSERT_EQ(Cmdline_noparseerrors, 0);
    const std::string two = hcf(2, 200);
    struct damage {
        const char *what;
        std::string text;
        int read;  // entries taken
    };
    // Where two good entries come first, both are kept whatever follows. In the "junk" case the
    // same two entries come after the bad text, and none is taken, because the reader does not
    // search ahead for the next entry.
    const damage cases[] = {
        {"two entries", two, 2},
        {"no +RGBA: in the third", two + "+Gauge: gauge 2\n\n", 2},
        {"three values in the third", two + "+Gauge: gauge 2\n+RGBA: 200 2 7\n\n", 2},
        {"a word for a value", two + "+Gauge: gauge 2\n+RGBA: 200 two 7 102\n\n", 2},
        {"something else first", "junk\n" + two, 0},
        {"nothing in it", "\n", 0},
    };
    for (const damage &c : cases) {
        SCOPED_TRACE(c.what);
        // Colours and warnings left from the case before would hide a failure in this one, so both
        // are cleared each time round.
        hud_config_defaults();
        warnings.clear();
        write_user("data/players/damaged.hcf", c.text);
        hud_config_color_file_read("damaged");
        for (int g = 0; g < c.read; g++) {
            EXPECT_EQ(Hud_settings.gauge_colors[g].red, 200) << g;
            EXPECT_EQ(Hud_settings.gauge_colors[g].green, g) << g;
            EXPECT_EQ(Hud_settings.gauge_colors[g].alpha, 100 + g) << g;
        }
        for (int g = c.read; g < NUM_HUD_GAUGES; g++) {
            EXPECT_EQ(Hud_settings.gauge_colors[g].red, 0) << g;
            EXPECT_EQ(Hud_settings.gauge_colors[g].green, 255) << g;
            EXPECT_EQ(Hud_settings.gauge_colors[g].alpha, 144) << g;
        }
        EXPECT_TRUE(warnings.contains("damaged.hcf")) << warnings.joined();
    }
}

// A colour file written in this run reads back at once, before any new
// look at the folders; a name found nowhere changes nothing.
TEST_F(HudConfigTest, AColourFileWrittenThisRunReadsBackAtOnce)
{
    for (int g = 0; g < NUM_HUD_GAUGES; g++) {
        // Red 67 and blue 203 both differ from the default 0, so finding them after the reset
        // proves that the file was read.
        Hud_settings.gauge_colors[g].red = 67;
        Hud_settings.gauge_colors[g].blue = 203;
    }
    hud_config_color_file_write("fresh");
    hud_config_defaults();
    hud_config_color_file_read("fresh");
    EXPECT_EQ(Hud_settings.gauge_colors[0].red, 67);
    EXPECT_EQ(Hud_settings.gauge_colors[38].blue, 203);

    hud_config_defaults();
    hud_config_color_file_read("nowhere");
    EXPECT_EQ(Hud_settings.gauge_colors[0].red, 0);
    EXPECT_EQ(Hud_settings.gauge_colors[0].green, 255);
}

TEST_F(HudConfigTest, GaugeNamesInAColourFileAreOnlyLabels)
{
    // The labels here match no gauge name, yet the colours arrive: entries are assigned by their
    // position in the file. The last one, number 38, gives green 38 and alpha 138.
    write_user("data/players/other.hcf", hcf(NUM_HUD_GAUGES, 50, "Anzeige"));
    cf_build_file_index(nullptr);
    hud_config_color_file_read("other");
    EXPECT_EQ(Hud_settings.gauge_colors[0].red, 50);
    EXPECT_EQ(Hud_settings.gauge_colors[38].green, 38);
    EXPECT_EQ(Hud_settings.gauge_colors[38].alpha, 138);
}

TEST_F(HudConfigTest, AColourFileNameWithAFolderIsNotWritten)
{
    // These three calls must return without writing. Taken as plain text, the first name would
    // lead to "data/escape.hcf", one folder up, and the empty one to a file called just ".hcf".
    hud_config_color_file_write("../escape");
    hud_config_color_file_write("");
    hud_config_color_file_write(nullptr);
    EXPECT_FALSE(testutil::file_exists(user() + "/data/escape.hcf"));
    EXPECT_FALSE(testutil::file_exists(user() + "/data/players/.hcf"));
}

}  // namespace
