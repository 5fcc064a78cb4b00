// "mainhall.tbl": halls read from real files per rule, the counts that are
// refused before they can write past the record, eleven halls, the variant,
// and the bundled table.

#include "menuui/mainhallmenu.h"
#include "menuui/mainhallmenu_internal.h"

#include "cfile/cfile.h"
#include "support/table_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys of one block, with counts chosen by the caller.
struct BlockSpec {
    std::string bitmap = "Hall";
    std::string substitute;  // empty: no "+Substitute Music:"
    int intercom = 1;
    int misc = 1;
    int doors = 2;
    int sounds_k = 2;   // "+Misc anim sounds:" count
    int trigger_k = 2;  // "+Misc anim trigger:" count
    int tooltip = 440;
};

// Writes the keys in groups by kind, so with intercom = 2 both delays come first, then both
// sounds, then both pans. The counts are written exactly as given, even when they are out of
// range. A count of 0 or -1 still gets its "+Num" line, but its loops add nothing after it.
std::string block(const BlockSpec &b)
{
    std::string t = "$Main Hall\n+Bitmap: " + b.bitmap + "\n+Mask: " + b.bitmap + "-m\n+Music: Main Hall\n";
    if (!b.substitute.empty()) {
        t += "+Substitute Music: " + b.substitute + "\n";
    }
    t += "+Num Intercom Sounds: " + std::to_string(b.intercom) + "\n";
    for (int i = 0; i < b.intercom; i++) {
        t += "+Intercom delay: " + std::to_string(1000 + i) + " " + std::to_string(5000 + i) + "\n";
    }
    for (int i = 0; i < b.intercom; i++) {
        t += "+Intercom sound: " + std::to_string(25 + i) + "\n";
    }
    for (int i = 0; i < b.intercom; i++) {
        t += "+Intercom pan: 0.5\n";
    }
    t += "+Num Misc Animations: " + std::to_string(b.misc) + "\n";
    for (int i = 0; i < b.misc; i++) {
        t += "+Misc anim: misc" + std::to_string(i) + "\n";
    }
    for (int i = 0; i < b.misc; i++) {
        t += "+Misc anim delay: -1 100 200\n";
    }
    for (int i = 0; i < b.misc; i++) {
        t += "+Misc anim coords: " + std::to_string(10 * i) + " 20\n";
    }
    for (int i = 0; i < b.misc; i++) {
        t += "+Misc anim mode: " + std::to_string(i % 3) + "\n";
    }
    for (int i = 0; i < b.misc; i++) {
        t += "+Misc anim pan: -0.25\n";
    }
    for (int i = 0; i < b.misc; i++) {
        // The list carries its own length: sounds_k = 2 gives "+Misc anim sounds: 2 30 31". Read
        // back, the length lands in slot 0 and the values start at slot 1.
        t += "+Misc anim sounds: " + std::to_string(b.sounds_k);
        for (int j = 0; j < b.sounds_k; j++) {
            t += " " + std::to_string(30 + j);
        }
        t += "\n";
    }
    for (int i = 0; i < b.misc; i++) {
        // Trigger j is the number 2 * j, so two triggers give "2 0 2" and nine end in 16. Steps of
        // two keep the triggers apart from the sound numbers and from the slot indices.
        t += "+Misc anim trigger: " + std::to_string(b.trigger_k);
        for (int j = 0; j < b.trigger_k; j++) {
            t += " " + std::to_string(2 * j);
        }
        t += "\n";
    }
    for (int i = 0; i < b.misc; i++) {
        t += "+Misc anim handles: 7\n";
    }
    for (int i = 0; i < b.misc; i++) {
        t += "+Misc anim flags: 9\n";
    }
    t += "+Num Door Animations: " + std::to_string(b.doors) + "\n";
    for (int i = 0; i < b.doors; i++) {
        t += "+Door anim: door" + std::to_string(i) + "\n";
    }
    for (int i = 0; i < b.doors; i++) {
        // The door's index is its first coordinate, so a row read into the wrong door shows up in
        // a comparison.
        t += "+Door coords: " + std::to_string(i) + " 2 3 4\n";
    }
    for (int i = 0; i < b.doors; i++) {
        t += "+Door sounds: 23 24\n";
    }
    for (int i = 0; i < b.doors; i++) {
        // Door 0 gets "0.5" and door 1 "1.5", again to tell the rows apart.
        t += "+Door pan: " + std::to_string(i) + ".5\n";
    }
    t += "+Tooltip Y: " + std::to_string(b.tooltip) + "\n";
    return t;
}

// count halls, each a 640x480 and a 1024x768 block.
std::string halls(int count, BlockSpec lo = {}, BlockSpec hi = {})
{
    std::string t;
    for (int i = 0; i < count; i++) {
        // Both specs are taken by value, so the bitmap set here overrides the caller's and leaves
        // the caller's copy alone. The low block goes first because the reader fills resolution 0
        // of a hall before resolution 1.
        lo.bitmap = "Hall" + std::to_string(i);
        hi.bitmap = "2_Hall" + std::to_string(i);
        t += block(lo) + block(hi);
    }
    return t + "#end\n";
}

// Fixture for the table reader. Tests build text with block() or halls(), hand it to read(), and
// then look at Main_hall_defs[resolution][hall], Main_hall_count and the recorded warnings. Tests
// that expect a fatal error call put() alone and run the reader in a child process.
class MainHallTable : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // Saved before it is zeroed, because one test switches the variant on and TearDown puts
        // this value back.
        saved_variant_ = Main_hall_variant;
        Main_hall_variant = 0;
        Main_hall_count = 0;
    }
    void TearDown() override
    {
        Main_hall_variant = saved_variant_;
        TableTest::TearDown();
    }
    // Writes the table and (re)starts the file layer on it.
    void put(const std::string &text)
    {
        // The file layer is shut down before the table is replaced, and start_files() then opens
        // it on the new text. Tests that loop over several tables call this repeatedly and depend
        // on the fresh start.
        cfile_exit();
        write_table("mainhall.tbl", text);
        start_files();
    }
    void read(const std::string &text)
    {
        put(text);
        main_hall_read_table();
    }

    int saved_variant_ = 0;
};

// Checks one value or more from nearly every group of keys. The two resolutions get different
// substitute tracks and tooltip heights, so a mix-up between the blocks would be seen.
TEST_F(MainHallTable, OneHallFillsBothResolutions)
{
    BlockSpec hi;
    hi.substitute = "Other Track";
    hi.tooltip = 700;
    read(halls(1, BlockSpec{}, hi));
    ASSERT_EQ(Main_hall_count, 1);
    const main_hall_def &lo = Main_hall_defs[0][0];
    EXPECT_STREQ(lo.bitmap, "Hall0");
    EXPECT_STREQ(lo.mask, "Hall0-m");
    EXPECT_STREQ(lo.music, "Main Hall");
    EXPECT_EQ(lo.num_intercom_sounds, 1);
    EXPECT_EQ(lo.intercom_delay[0][0], 1000);
    EXPECT_EQ(lo.intercom_delay[0][1], 5000);
    EXPECT_EQ(lo.intercom_sound[0], 25);
    EXPECT_FLOAT_EQ(lo.intercom_pan[0], 0.5f);
    EXPECT_EQ(lo.num_misc_anims, 1);
    EXPECT_STREQ(lo.misc_anim_name[0], "misc0");
    EXPECT_EQ(lo.misc_anim_delay[0][0], -1);
    EXPECT_EQ(lo.misc_anim_delay[0][1], 100);
    EXPECT_EQ(lo.misc_anim_delay[0][2], 200);
    EXPECT_EQ(lo.misc_anim_coords[0][1], 20);
    EXPECT_FLOAT_EQ(lo.misc_anim_pan[0], -0.25f);
    // Slot 0 is the count 2, and slots 1 and 2 are the sounds 30 and 31.
    EXPECT_EQ(lo.misc_anim_sounds[0][0], 2);
    EXPECT_EQ(lo.misc_anim_sounds[0][1], 30);
    EXPECT_EQ(lo.misc_anim_sounds[0][2], 31);
    EXPECT_EQ(lo.misc_anim_triggers[0][0], 2);
    // The second trigger, 2 * 1 = 2, not the count, which is in slot 0.
    EXPECT_EQ(lo.misc_anim_triggers[0][2], 2);
    EXPECT_EQ(lo.misc_anim_sound_handles[0][0], 7);
    EXPECT_EQ(lo.misc_anim_sound_played[0][0], 9);
    EXPECT_EQ(lo.num_door_anims, 2);
    EXPECT_STREQ(lo.door_anim_name[1], "door1");
    EXPECT_EQ(lo.door_anim_coords[1][0], 1);
    EXPECT_EQ(lo.door_anim_coords[1][3], 4);
    EXPECT_EQ(lo.door_sounds[1][0], 23);
    EXPECT_EQ(lo.door_sounds[1][1], 24);
    EXPECT_FLOAT_EQ(lo.door_pan[1], 1.5f);
    EXPECT_EQ(lo.tooltip_y, 440);
    // The blocks have no key for a description, so after the read these pointers must still be
    // null.
    for (const char *d : lo.region_descript) {
        EXPECT_EQ(d, nullptr);
    }

    // The first index is the resolution and the second the hall, so this is the 1024x768 record of
    // the same hall.
    const main_hall_def &h = Main_hall_defs[1][0];
    EXPECT_STREQ(h.bitmap, "2_Hall0");
    EXPECT_STREQ(h.substitute_music, "Other Track");
    EXPECT_EQ(h.tooltip_y, 700);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

// With a count of zero the text holds no lines of that group, and the reader must go straight to
// the next "+Num" key. Two halls are read to show that it stays in step across blocks.
TEST_F(MainHallTable, CountsOfZeroSkipTheirKeysAndNamesAreCut)
{
    BlockSpec none;
    none.intercom = 0;
    none.misc = 0;
    none.doors = 0;
    std::string text = halls(2, none, none);
    const std::string long_name(40, 'n');
    // Only the first match is replaced, which is the 640x480 bitmap of hall 0. The high block
    // reads "+Bitmap: 2_Hall0" and does not match, and the mask keeps its short name.
    text.replace(text.find("+Bitmap: Hall0"), std::string("+Bitmap: Hall0").size(), "+Bitmap: " + long_name);
    read(text);
    ASSERT_EQ(Main_hall_count, 2);
    for (int res = 0; res < 2; res++) {
        for (int n = 0; n < 2; n++) {
            EXPECT_EQ(Main_hall_defs[res][n].num_intercom_sounds, 0);
            EXPECT_EQ(Main_hall_defs[res][n].num_misc_anims, 0);
            EXPECT_EQ(Main_hall_defs[res][n].num_door_anims, 0);
        }
    }
    // Of the 40 characters the first 31 are kept.
    EXPECT_EQ(std::string(Main_hall_defs[0][0].bitmap), long_name.substr(0, 31));
    EXPECT_STREQ(Main_hall_defs[1][1].bitmap, "2_Hall1");
}

// Halls 0 to 9 are kept, so index 9 is the last one filled. The eleventh hall brings two blocks
// but must give a single warning.
TEST_F(MainHallTable, ElevenHallsKeepTenWithOneWarning)
{
    read(halls(11));
    EXPECT_EQ(Main_hall_count, MAIN_HALL_MAX);
    EXPECT_STREQ(Main_hall_defs[1][9].bitmap, "2_Hall9");
    EXPECT_EQ(warnings.count("Number of main halls in mainhall.tbl has exceeded max of 10. All further main halls "
                             "will be ignored."),
              1)
        << warnings.joined();
}

// Five doors are needed because the variant also changes door index 4. Hall 0 is read from equal
// blocks and must keep the table's values, which shows that the change is confined to hall 1.
TEST_F(MainHallTable, TheVariantChangesHallOneAtBothResolutions)
{
    BlockSpec five;
    five.doors = 5;
    Main_hall_variant = 1;
    read(halls(2, five, five));
    ASSERT_EQ(Main_hall_count, 2);
    EXPECT_STREQ(Main_hall_defs[0][1].bitmap, "ohallhead");
    EXPECT_STREQ(Main_hall_defs[1][1].bitmap, "2_ohallhead");
    EXPECT_STREQ(Main_hall_defs[0][1].door_anim_name[4], "ohallheads");
    EXPECT_STREQ(Main_hall_defs[1][1].door_anim_name[4], "2_ohallheads");
    EXPECT_EQ(Main_hall_defs[0][1].door_sounds[4][0], 61);
    EXPECT_EQ(Main_hall_defs[1][1].door_sounds[4][1], 61);
    EXPECT_STREQ(Main_hall_defs[0][0].bitmap, "Hall0");
    EXPECT_EQ(Main_hall_defs[0][0].door_sounds[4][0], 23);

    // Without the variant the next read gives the table's values again.
    Main_hall_variant = 0;
    // Reads the same file again without a put(), so the only thing that differs from the first
    // read is the variant.
    main_hall_read_table();
    EXPECT_STREQ(Main_hall_defs[0][1].bitmap, "Hall1");
}

// Counts beyond what a record holds: refused with a parse error naming the
// key, whatever the count; the halls before the block stay.
TEST_F(MainHallTable, CountsBeyondTheArraysAreRefused)
{
    // One broken count and the key that the error message must name.
    struct Case {
        const char *key;
        BlockSpec spec;
    };
    std::vector<Case> cases;
    BlockSpec b;
    b.intercom = 11;
    cases.push_back({"+Num Intercom Sounds:", b});
    // Back to the defaults before the next count is set, so that each case breaks one limit and
    // the message can come from no other key.
    b = {};
    b.misc = 11;
    cases.push_back({"+Num Misc Animations:", b});
    b = {};
    b.doors = 11;
    cases.push_back({"+Num Door Animations:", b});
    b = {};
    // Ten values and their count would need eleven slots. Nine values, which end in slot 9, are
    // accepted by the limits test below, so ten is the first length refused.
    b.sounds_k = 10;
    cases.push_back({"+Misc anim sounds:", b});
    b = {};
    b.trigger_k = 10;
    cases.push_back({"+Misc anim trigger:", b});
    b = {};
    // A negative count passes a check against the upper limit alone, so it has a case of its own.
    // The block then holds "-1" and no door lines.
    b.doors = -1;
    cases.push_back({"+Num Door Animations:", b});

    std::string first = halls(1);
    // Takes the "#end" off a good hall so that more blocks can follow it. This is the one hall
    // that must survive each refused block.
    first.resize(first.size() - std::string("#end\n").size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The broken block stands where the 640x480 record of hall 1 is read, followed by a normal
        // block for 1024x768.
        const std::string text = first + block(c.spec) + block(BlockSpec{}) + "#end\n";
        put(text);

        // Fatal as any parse error.
        testutil::ChildResult r = testutil::run_in_child([] { main_hall_read_table(); });
        // The error ends the process, so the read is done in a child and judged by its exit status
        // and error output. The test itself goes on to the tolerated read.
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find(c.key), std::string::npos) << r.err;

        // Tolerated: the read ends there, nothing beyond the arrays written.
        Cmdline_noparseerrors = 1;
        // Two cases share the key "+Num Door Animations:". Without the clearing, the second could
        // pass on the warning left by the first.
        warnings.clear();
        main_hall_read_table();
        // Switched back at once, since the child of the next case must again find parse errors
        // fatal.
        Cmdline_noparseerrors = 0;
        EXPECT_EQ(Main_hall_count, 1);
        EXPECT_TRUE(warnings.contains(c.key)) << warnings.joined();
        // The refused record may hold partial data, so the test asks only that its counts stay
        // within the arrays.
        EXPECT_LE(Main_hall_defs[0][1].num_intercom_sounds, MAX_INTERCOM_SOUNDS);
        EXPECT_LE(Main_hall_defs[0][1].num_misc_anims, MAX_MISC_ANIMATIONS);
        EXPECT_LE(Main_hall_defs[0][1].num_door_anims, MAX_DOOR_ANIMATIONS);
    }
}

// The counterpart of the refused counts: ten entries of each kind and nine values in each list
// must fit. It looks at the last slot of the last entry, where an error by one would show.
TEST_F(MainHallTable, LimitsThemselvesAreAccepted)
{
    BlockSpec full;
    full.intercom = 10;
    full.misc = 10;
    full.doors = 10;
    full.sounds_k = 9;
    full.trigger_k = 9;
    read(halls(1, full, full));
    ASSERT_EQ(Main_hall_count, 1);
    // Value j is 30 + j, so the ninth is 30 + 8 = 38. The ninth trigger below is 2 * 8 = 16.
    EXPECT_EQ(Main_hall_defs[1][0].misc_anim_sounds[9][9], 38);
    EXPECT_EQ(Main_hall_defs[1][0].misc_anim_triggers[9][9], 16);
    EXPECT_STREQ(Main_hall_defs[1][0].door_anim_name[9], "door9");
}

TEST_F(MainHallTable, MissingKeysAndOddBlocksAreParseErrors)
{
    // A hall of one block reads its 1024x768 record from the next hall's
    // block; an odd number of blocks meets "#end" where "$Main Hall" is due.
    BlockSpec b;
    // The first two blocks make up hall 0. The third is the low record of hall 1, and "#end" comes
    // where its high block should begin.
    std::string odd = block(b) + block(b) + block(b) + "#end\n";
    std::string missing = halls(1);
    // Erases the first match alone, so the 640x480 block lacks its tooltip line while the 1024x768
    // block is whole.
    missing.erase(missing.find("+Tooltip Y: 440\n"), std::string("+Tooltip Y: 440\n").size());
    for (const std::string &text : {odd, missing}) {
        put(text);
        testutil::ChildResult r = testutil::run_in_child([] { main_hall_read_table(); });
        EXPECT_EQ(r.exit_status, 1) << r.err;
        EXPECT_NE(r.err.find("Missing required token"), std::string::npos) << r.err;
    }
}

TEST_F(MainHallTable, TheBundledTableReads)
{
    // The bundled text goes through the same write and restart as the made-up tables, so it is
    // read under the same conditions.
    read(testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/tables/mainhall.tbl"));
    ASSERT_GE(Main_hall_count, 1);
    for (int res = 0; res < 2; res++) {
        const main_hall_def &m = Main_hall_defs[res][0];
        // Seven doors are required at both resolutions. The other counts have only a lower bound.
        EXPECT_EQ(m.num_door_anims, 7);
        EXPECT_GE(m.num_misc_anims, 2);
        EXPECT_GE(m.num_intercom_sounds, 1);
    }
    EXPECT_STREQ(Main_hall_defs[1][0].bitmap, "2_MainHall1");
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

}  // namespace
