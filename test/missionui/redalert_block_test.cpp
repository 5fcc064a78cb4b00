// The red-alert blocks of pilot files and campaign saves on their own,
// checked against blocks built field by field by our Python generator
// (test/support/redalertgen.py): the bytes the writers give, the two pilot
// forms (indices below version 142, names from it) and the campaign form
// with the save's name lists, and damaged blocks: counts above 32 or
// negative, indices of -1 or outside the lists, unknown and over-long names.

#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"

#include "cfile/cfile.h"
#include "cfile/cfreader.h"
#include "ship/ship.h"
#include "support/test_util.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the parsers against small class tables of its own: indices 0 to 2 are Kestrel, Heron and
// Mallard, weapons 0 and 1 the laser and the missile, and the expected numbers in the tests rest
// on that order. TearDown clears the entries and puts back the counts, so nothing of these classes
// is left for later tests.
class RedAlertBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ships_ = Num_ship_classes;
        saved_weapons_ = Num_weapon_types;
        Num_ship_classes = 3;
        const char *ships[] = {"Kestrel", "Heron", "Mallard"};
        for (int i = 0; i < 3; i++) {
            memset(&Ship_classes[i], 0, sizeof(Ship_classes[i]));
            strcpy(Ship_classes[i].name, ships[i]);
        }
        Num_weapon_types = 2;
        const char *weapons[] = {"Red Laser", "Hornet Missile"};
        for (int i = 0; i < 2; i++) {
            memset(&Weapon_classes[i], 0, sizeof(Weapon_classes[i]));
            strcpy(Weapon_classes[i].name, weapons[i]);
        }
        Red_alert_num_slots = 0;
        memset(Red_alert_wingman_status, 0, sizeof(Red_alert_wingman_status));
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; i++) {
            memset(&Ship_classes[i], 0, sizeof(Ship_classes[i]));
        }
        for (int i = 0; i < 2; i++) {
            memset(&Weapon_classes[i], 0, sizeof(Weapon_classes[i]));
        }
        Num_ship_classes = saved_ships_;
        Num_weapon_types = saved_weapons_;
        Red_alert_num_slots = 0;
        Red_alert_precursor_mission[0] = '\0';
    }

    // The generator's block, with a trailing marker int 0x5a5a5a5a so that a
    // test sees where the reader stopped.
    std::string generate(const std::string &kind, const std::string &json)
    {
        // One file for each kind, so a second call with the same kind overwrites the first; the
        // bytes are returned as a string, which keeps earlier results intact.
        const std::string out = dir_.file(kind + ".bin");
        const testutil::ChildResult r = testutil::run_program(
            "/usr/bin/python3", {std::string(SOURCE_ROOT_DIR) + "/test/support/redalertgen.py", kind, out, json});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        return testutil::read_file(out);
    }
    std::string with_marker(const std::string &block)
    {
        return block + std::string("\x5a\x5a\x5a\x5a", 4);
    }

    // Reads block bytes through one of the parsers; the reader's state and
    // the next int after the block.
    struct read_result {
        bool failed;
        // The int that follows the block, which is the marker if the parser consumed exactly its
        // own bytes. Held at 0 when the read failed, so it means something only with failed false.
        int after;
    };
    read_result parse(const std::string &bytes, const std::function<void(cf_reader *)> &body)
    {
        const std::string path = dir_.file("in.bin");
        testutil::write_file(path, bytes);
        cfile *f = cf_open_raw_path(path.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        cf_reader r;
        cf_reader_init(&r, f);
        body(&r);
        read_result out;
        // Asked before the next int is read, so that a block that ends the file is judged on its
        // own bytes and not on the attempt to read past it.
        out.failed = cf_reader_failed(&r) != 0;
        out.after = out.failed ? 0 : cf_reader_int(&r);
        cf_close(f);
        return out;
    }
    read_result parse_pilot(const std::string &bytes, int version, red_alert_block *block)
    {
        return parse(bytes, [&](cf_reader *r) { red_alert_parse_pilot_block(r, version, block); });
    }
    // The save's lists: the loaded classes in order plus a stranger.
    read_result parse_campaign(const std::string &bytes, red_alert_block *block, bool lists = true)
    {
        // A campaign block holds indices into the save's own lists, which the parser has to turn
        // into loaded classes by name. The last name of each list, ship 3 and weapon 2, is in the
        // save but not loaded and must come back as -1.
        static const char ships[4][32] = {"Kestrel", "Heron", "Mallard", "Albatross"};
        static const char weapons[3][32] = {"Red Laser", "Hornet Missile", "Mass Driver"};
        return parse(bytes, [&](cf_reader *r) {
            // Copies of exactly the lists' size, so that the sanitizers
            // catch a read past them.
            std::vector<char> s(sizeof(ships)), w(sizeof(weapons));
            memcpy(s.data(), ships, sizeof(ships));
            memcpy(w.data(), weapons, sizeof(weapons));
            // The lists go over as flat bytes, 32 for each name, with the counts beside them. The
            // counts stay at 4 and 3 even when the lists are null, so the parser cannot take a
            // count as proof of a list.
            red_alert_parse_campaign_block(r, lists ? s.data() : nullptr, 4, lists ? w.data() : nullptr, 3, block);
        });
    }

    // Writes the stored records with one of the writers and returns the
    // bytes.
    std::string written(void (*writer)(cfile *))
    {
        const std::string path = dir_.file("out.bin");
        cfile *f = cf_open_raw_path(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        writer(f);
        // Closed before the file is read back, so that buffered output is in it.
        cf_close(f);
        return testutil::read_file(path);
    }

    testutil::TempDir dir_;
    int saved_ships_ = 0;
    int saved_weapons_ = 0;
};

// Alpha 2 flies a Heron with a laser and missiles; Alpha 3 was destroyed
// (class -1) and its banks are empty.
void store_two_records()
{
    Red_alert_num_slots = 2;
    strcpy(Red_alert_precursor_mission, "first.cv2");
    red_alert_ship_status &a = Red_alert_wingman_status[0];
    memset(&a, 0, sizeof(a));
    strcpy(a.name, "Alpha 2");
    a.hull = 42.5f;
    a.ship_class = 1;
    // Values at the first and last index of the 64 hits and at the last of the 12 aggregates, so a
    // wrong length or a shift in either array changes what is compared.
    a.subsys_current_hits[0] = 10.0f;
    a.subsys_current_hits[63] = 2.5f;
    a.subsys_aggregate_current_hits[11] = 7.0f;
    for (int b = 0; b < RED_ALERT_BANKS; b++) {
        // memset left 0 here, which is a valid weapon index, the laser; an empty bank has to be
        // -1.
        a.wep[b] = -1;
        a.wep_count[b] = -1;
    }
    a.wep[0] = 0;
    a.wep_count[0] = 1;
    a.wep[3] = 1;
    a.wep_count[3] = 6;
    red_alert_ship_status &d = Red_alert_wingman_status[1];
    memset(&d, 0, sizeof(d));
    strcpy(d.name, "Alpha 3");
    d.ship_class = -1;
    for (int b = 0; b < RED_ALERT_BANKS; b++) {
        d.wep[b] = -1;
        d.wep_count[b] = -1;
    }
}

// 64 values as JSON: 10.0, then 62 zeros, then 2.5, matching the hits that store_two_records sets
// at 0 and 63.
std::string subsys_json()
{
    std::string s = "[10.0";
    for (int i = 1; i < 63; i++) {
        s += ",0.0";
    }
    return s + ",2.5]";
}

const char *const AGGREGATE_JSON = "[0,0,0,0,0,0,0,0,0,0,0,7.0]";

TEST_F(RedAlertBlockTest, TheWritersGiveTheGeneratorsBytes)
{
    store_two_records();
    // The two forms differ in how they refer to classes: by name here, with an empty string for
    // none, and by index with -1 for none in the campaign block below. Alpha 3 omits its hits and
    // banks, so the generator's defaults for them must equal the zeros and -1 stored above.
    const std::string pilot_json =
        std::string("{\"precursor\":\"first.cv2\",\"records\":[") + "{\"name\":\"Alpha 2\",\"hull\":42.5,\"class\":\"Heron\"," +
        "\"subsys\":" + subsys_json() + ",\"aggregate\":" + AGGREGATE_JSON +
        ",\"banks\":[[\"Red Laser\",1],[\"\",-1],[\"\",-1],[\"Hornet Missile\",6],[\"\",-1],[\"\",-1],[\"\",-1]]}," +
        "{\"name\":\"Alpha 3\",\"hull\":0.0,\"class\":\"\"}]}";
    EXPECT_EQ(written(red_alert_write_pilot_block), generate("pilot", pilot_json));

    const std::string campaign_json =
        std::string("{\"precursor\":\"first.cv2\",\"records\":[") + "{\"name\":\"Alpha 2\",\"hull\":42.5,\"class\":1," +
        "\"subsys\":" + subsys_json() + ",\"aggregate\":" + AGGREGATE_JSON +
        ",\"banks\":[[0,1],[-1,-1],[-1,-1],[1,6],[-1,-1],[-1,-1],[-1,-1]]}," +
        "{\"name\":\"Alpha 3\",\"hull\":0.0,\"class\":-1}]}";
    EXPECT_EQ(written(red_alert_write_campaign_block), generate("campaign", campaign_json));

    // Nothing stored: the count alone.
    Red_alert_num_slots = 0;
    // The precursor name is still set from above, so four zero bytes show that it is left out when
    // there are no records.
    EXPECT_EQ(written(red_alert_write_pilot_block), std::string(4, '\0'));
    EXPECT_EQ(written(red_alert_write_campaign_block), std::string(4, '\0'));
}

TEST_F(RedAlertBlockTest, WrittenBlocksReadBackInBothForms)
{
    store_two_records();
    const red_alert_ship_status stored = Red_alert_wingman_status[0];
    // Each pass writes one form and reads it with the matching parser. 142 is the first pilot
    // version with names, which is what the pilot writer produces. The campaign indices pass
    // through the save's lists, where the loaded classes come first in their own order, so Heron
    // is 1 before and after.
    for (int campaign = 0; campaign < 2; campaign++) {
        SCOPED_TRACE(campaign);
        const std::string bytes =
            with_marker(written(campaign ? red_alert_write_campaign_block : red_alert_write_pilot_block));
        static red_alert_block block;
        const read_result r = campaign ? parse_campaign(bytes, &block) : parse_pilot(bytes, 142, &block);
        ASSERT_FALSE(r.failed);
        EXPECT_EQ(r.after, 0x5a5a5a5a);
        ASSERT_EQ(block.num_slots, 2);
        EXPECT_STREQ(block.precursor, "first.cv2");
        const red_alert_ship_status &a = block.slots[0];
        EXPECT_STREQ(a.name, stored.name);
        EXPECT_EQ(a.hull, stored.hull);
        EXPECT_EQ(a.ship_class, 1);
        EXPECT_EQ(0, memcmp(a.subsys_current_hits, stored.subsys_current_hits, sizeof(a.subsys_current_hits)));
        EXPECT_EQ(0, memcmp(a.subsys_aggregate_current_hits, stored.subsys_aggregate_current_hits,
                            sizeof(a.subsys_aggregate_current_hits)));
        EXPECT_EQ(0, memcmp(a.wep, stored.wep, sizeof(a.wep)));
        EXPECT_EQ(0, memcmp(a.wep_count, stored.wep_count, sizeof(a.wep_count)));
        // The destroyed ship's -1 class and empty banks come back as -1.
        EXPECT_EQ(block.slots[1].ship_class, -1);
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            EXPECT_EQ(block.slots[1].wep[b], -1) << b;
        }
    }
}

TEST_F(RedAlertBlockTest, PilotFilesBelow142HoldIndicesFrom142Names)
{
    struct row {
        const char *kind;
        int version;
        const char *ship;     // JSON value
        const char *weapon;   // JSON value of bank 0
        int ship_class, wep;  // what reads back
    };
    // Kind and version must agree, since the parser learns the form from the version alone. Three
    // ships and two weapons are loaded, so ship 3 and weapon 2 are the first ones out of range.
    const row rows[] = {
        {"pilot-index", 141, "2", "1", 2, 1},
        {"pilot-index", 141, "3", "-1", -1, -1},       // past the loaded classes
        {"pilot-index", 141, "-7", "2", -1, -1},       // negative, past the weapons
        {"pilot-index", 100, "0", "0", 0, 0},
        {"pilot", 142, "\"Mallard\"", "\"Hornet Missile\"", 2, 1},
        {"pilot", 142, "\"mallard\"", "\"\"", 2, -1},  // names match without case
        {"pilot", 142, "\"Albatross\"", "\"Mass Driver\"", -1, -1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.kind) + " " + r.ship);
        // Bank 0 comes from the row; the other six are empty, written as an empty name in the
        // named form and as -1 in the index form.
        const std::string json = std::string("{\"precursor\":\"p\",\"records\":[{\"name\":\"Beta 1\",\"hull\":5.0,") +
                                 "\"class\":" + r.ship + ",\"banks\":[[" + r.weapon + ",3]" +
                                 (std::string(r.kind) == "pilot" ? ",[\"\",-1]" : ",[-1,-1]") + ",[" +
                                 (std::string(r.kind) == "pilot" ? "\"\"" : "-1") + ",-1]," +
                                 (std::string(r.kind) == "pilot" ? "[\"\",-1],[\"\",-1],[\"\",-1],[\"\",-1]]}]}"
                                                                 : "[-1,-1],[-1,-1],[-1,-1],[-1,-1]]}]}");
        static red_alert_block block;
        const read_result res = parse_pilot(with_marker(generate(r.kind, json)), r.version, &block);
        ASSERT_FALSE(res.failed);
        EXPECT_EQ(res.after, 0x5a5a5a5a);
        ASSERT_EQ(block.num_slots, 1);
        EXPECT_STREQ(block.slots[0].name, "Beta 1");
        EXPECT_EQ(block.slots[0].ship_class, r.ship_class);
        EXPECT_EQ(block.slots[0].wep[0], r.wep);
        // The count survives even if its weapon is unknown: the second row reads back as weapon -1
        // with count 3.
        EXPECT_EQ(block.slots[0].wep_count[0], 3);
    }
}

TEST_F(RedAlertBlockTest, CampaignIndicesOutsideTheListsOrWithoutListsReadAsNothing)
{
    struct row {
        int ship, weapon;
        int ship_class, wep;
    };
    // Two conditions have to hold: the index lies within the save's list, and the name found there
    // is a loaded class. Ship 3 meets the first and not the second; ship 4 already fails the
    // first.
    const row rows[] = {
        {1, 0, 1, 0},
        {3, 2, -1, -1},    // listed in the save, but not a loaded class
        {-1, -1, -1, -1},
        {4, 3, -1, -1},    // one past each list
        {1000000, -5, -1, -1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.ship);
        const std::string json = "{\"precursor\":\"p\",\"records\":[{\"name\":\"Beta 1\",\"hull\":5.0,\"class\":" +
                                 std::to_string(r.ship) + ",\"banks\":[[" + std::to_string(r.weapon) +
                                 ",2],[-1,-1],[-1,-1],[-1,-1],[-1,-1],[-1,-1],[-1,-1]]}]}";
        static red_alert_block block;
        const read_result res = parse_campaign(with_marker(generate("campaign", json)), &block);
        ASSERT_FALSE(res.failed);
        EXPECT_EQ(res.after, 0x5a5a5a5a);
        ASSERT_EQ(block.num_slots, 1);
        EXPECT_EQ(block.slots[0].ship_class, r.ship_class);
        EXPECT_EQ(block.slots[0].wep[0], r.wep);
    }

    // Without the lists only the count is read.
    const std::string one = generate("campaign", "{\"precursor\":\"p\",\"records\":[{\"name\":\"B\",\"hull\":1.0,"
                                                 "\"class\":0}]}");
    static red_alert_block block;
    const std::string path = dir_.file("nolists.bin");
    // The records stay unread, so the int in res.after is block data and not a marker; it is left
    // uncompared.
    const read_result res = parse_campaign(one, &block, false);
    EXPECT_FALSE(res.failed);
    EXPECT_EQ(block.num_slots, 0);
}

TEST_F(RedAlertBlockTest, CountsAboveThirtyTwoKeepThirtyTwoAndConsumeTheRest)
{
    for (int kind = 0; kind < 3; kind++) {
        SCOPED_TRACE(kind);
        std::string records;
        // Three more than fit. The surplus records must still be read through, or the marker would
        // not be the next int. The hull equals the record's number, so slot 31 shows that the
        // first 32 were kept and not the last.
        for (int i = 0; i < 35; i++) {
            if (i) {
                records += ",";
            }
            records += "{\"name\":\"Ship " + std::to_string(i) + "\",\"hull\":" + std::to_string(i) + ".0,\"class\":" +
                       (kind == 1 ? "\"Heron\"" : "1") + "}";
        }
        const char *const kinds[] = {"pilot-index", "pilot", "campaign"};
        const std::string bytes = with_marker(generate(kinds[kind], "{\"precursor\":\"p\",\"records\":[" + records + "]}"));
        static red_alert_block block;
        const read_result res = kind == 2 ? parse_campaign(bytes, &block)
                                          : parse_pilot(bytes, kind == 1 ? 142 : 141, &block);
        ASSERT_FALSE(res.failed);
        EXPECT_EQ(res.after, 0x5a5a5a5a);
        EXPECT_EQ(block.num_slots, MAX_RED_ALERT_SLOTS);
        EXPECT_STREQ(block.slots[31].name, "Ship 31");
        EXPECT_EQ(block.slots[31].hull, 31.0f);
        EXPECT_EQ(block.slots[31].ship_class, 1);
    }
}

TEST_F(RedAlertBlockTest, DamagedCountsAndNames)
{
    static red_alert_block block;
    // A negative count: nothing follows and nothing is stored.
    read_result res = parse_pilot(with_marker(generate("pilot", "{\"count\":-3}")), 142, &block);
    EXPECT_FALSE(res.failed);
    // The marker directly behind the count shows that a negative count is read as no records, with
    // no precursor name either.
    EXPECT_EQ(res.after, 0x5a5a5a5a);
    EXPECT_EQ(block.num_slots, 0);
    res = parse_campaign(with_marker(generate("campaign", "{\"count\":-1}")), &block);
    EXPECT_FALSE(res.failed);
    EXPECT_EQ(block.num_slots, 0);

    // A count larger than the records that follow: the read fails and the
    // commit of a whole file would be refused.
    res = parse_pilot(generate("pilot", "{\"count\":5,\"precursor\":\"p\",\"records\":[{\"name\":\"A\",\"hull\":1.0,"
                                        "\"class\":\"Heron\"}]}"),
                      142, &block);
    EXPECT_TRUE(res.failed);
    // The largest int as a count with no records behind it: the read must run out of bytes and
    // report it, not trust the number.
    res = parse_campaign(generate("campaign", "{\"count\":2147483647,\"precursor\":\"p\",\"records\":[]}"), &block);
    EXPECT_TRUE(res.failed);

    // Names longer than their fields are cut to 31 characters and the rest
    // consumed.
    const std::string long_name(80, 'N');
    const std::string long_class(70, 'C');
    res = parse_pilot(with_marker(generate("pilot", "{\"precursor\":\"" + long_name + "\",\"records\":[{\"name\":\"" +
                                                        long_name + "\",\"hull\":1.0,\"class\":\"" + long_class +
                                                        "\"}]}")),
                      142, &block);
    ASSERT_FALSE(res.failed);
    EXPECT_EQ(res.after, 0x5a5a5a5a);
    EXPECT_EQ(std::string(block.precursor), long_name.substr(0, 31));
    EXPECT_EQ(std::string(block.slots[0].name), long_name.substr(0, 31));
    EXPECT_EQ(block.slots[0].ship_class, -1);
}

}  // namespace
