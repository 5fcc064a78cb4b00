// AI profiles: the built-in profile's values, profiles that inherit from the
// first, "+nocreate" edits before and after new blocks, keys in any order
// with unknown ones among them, the two spellings of one field, the limit of
// five profiles, broken tables, and the whole start-up read with add-on
// tables and the default name.
#include "ai/ai_internal.h"
#include "ai/ai_profiles.h"
#include "support/table_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Fixture for tests on the global profile table. Tests work on the real globals, so both ends of a
// test clear them; the inherited table helpers write the input files, start the file layer and
// collect warnings.
class AiProfilesTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // ai_profiles_parse adds to whatever the table already holds, so a profile left from an
        // earlier test would shift the indices and counts checked in the next.
        memset(Ai_profiles, 0, sizeof(Ai_profiles));
        Num_ai_profiles = 0;
        Default_ai_profile = 0;
        // Emptied so that a test which finds a default name here knows the parse has set it.
        Default_ai_profile_name[0] = '\0';
    }
    void TearDown() override
    {
        memset(Ai_profiles, 0, sizeof(Ai_profiles));
        Num_ai_profiles = 0;
        TableTest::TearDown();
    }

    // The built-in profile, then the table as an add-on table would be read.
    void read_after_built_in(const std::string &name, const std::string &text)
    {
        // The table is written before the file layer starts. Tests that add a later table keep the
        // same order: write it, close the files, start them again.
        write_table(name, text);
        start_files();
        // A null name reads the built-in profile into slot 0, so the first new profile of the
        // named table lands in slot 1.
        ai_profiles_parse(nullptr);
        // Only warnings from the named table should reach the test's checks, so those of the
        // built-in read are dropped.
        warnings.clear();
        ai_profiles_parse(name.c_str());
    }
};

// Turns one field into its name for failure messages, its byte offset and five expected values.
// The braces carry no type, so the same macro fills both the float rows and the int rows.
#define FIELD_ROW(field, a, b, c, d, e) {#field, offsetof(ai_profile, field), {a, b, c, d, e}}

// The offset must lead to an array of five floats in ai_profile. Nothing checks this, since the
// reader reaches the field through a cast, so an int field belongs in int_row.
struct level_row {
    const char *name;
    size_t offset;
    float expected[5];
};

const level_row BUILT_IN_FLOAT_ROWS[] = {
    FIELD_ROW(player_afterburner_recharge_scale, 5, 3, 2, 1.5f, 1),
    FIELD_ROW(max_beam_friendly_fire, 0, 5, 10, 20, 30),
    FIELD_ROW(player_cm_life_scale, 3, 2, 1.5f, 1.25f, 1),
    FIELD_ROW(cm_firing_chance, 0.2f, 0.3f, 0.5f, 0.9f, 1.1f),
    FIELD_ROW(ai_in_range_time, 2, 1.4f, 0.75f, 0, -1),
    FIELD_ROW(link_ammo_always, 95, 80, 60, 40, 20),
    FIELD_ROW(link_ammo_maybe, 90, 60, 40, 20, 10),
    FIELD_ROW(link_energy_always, 100, 80, 60, 40, 20),
    FIELD_ROW(link_energy_maybe, 90, 60, 40, 20, 10),
    FIELD_ROW(player_damage_factor, 0.25f, 0.5f, 0.65f, 0.85f, 1),
    FIELD_ROW(player_subsys_damage_factor, 0.2f, 0.4f, 0.6f, 0.8f, 1),
    FIELD_ROW(player_shield_recharge_scale, 4, 2, 1.5f, 1.25f, 1),
    FIELD_ROW(shield_manage_delay, 5, 4, 2.5f, 1.2f, 0.1f),
    FIELD_ROW(friendly_fire_delay_scale, 2, 1.4f, 1.25f, 1.1f, 1),
    FIELD_ROW(hostile_fire_delay_scale, 4, 2.5f, 1.75f, 1.25f, 1),
    FIELD_ROW(turn_time_scale, 3, 2.2f, 1.6f, 1.3f, 1),
    FIELD_ROW(player_weapon_recharge_scale, 10, 4, 2.5f, 2, 1.5f),
};

// The int twin of level_row. The two are kept apart because the cast in expect_built_in_values
// depends on the row type, and a float read as an int would compare its bit pattern.
struct int_row {
    const char *name;
    size_t offset;
    int expected[5];
};

// For predict_position_delay, 1.333 x 65536 is 87359.488 and truncates to 87359; an exact 4/3
// would give 87381, so the third value also pins the decimal that is used.
const int_row BUILT_IN_INT_ROWS[] = {
    FIELD_ROW(max_missiles_locked_on_player, 2, 3, 4, 7, 99),
    FIELD_ROW(max_player_attackers, 2, 3, 4, 5, 99),
    FIELD_ROW(max_incoming_asteroids, 3, 4, 5, 7, 10),
    // 16.16 seconds of 2, 1.5, 1.333, 0.5, 0, truncated.
    FIELD_ROW(predict_position_delay, 131072, 98304, 87359, 32768, 0),
};

// Uses EXPECT, not ASSERT, so one run reports every wrong value with its field name and index.
void expect_built_in_values(const ai_profile &p)
{
    for (const level_row &row : BUILT_IN_FLOAT_ROWS) {
        // The offset counts bytes, so it is added to a char pointer before the cast to the field's
        // own type.
        const float *values = (const float *)((const char *)&p + row.offset);
        for (int i = 0; i < 5; i++) {
            EXPECT_FLOAT_EQ(values[i], row.expected[i]) << row.name << "[" << i << "]";
        }
    }
    for (const int_row &row : BUILT_IN_INT_ROWS) {
        const int *values = (const int *)((const char *)&p + row.offset);
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(values[i], row.expected[i]) << row.name << "[" << i << "]";
        }
    }
}

TEST_F(AiProfilesTest, BuiltInProfileHoldsEveryValue)
{
    start_files();
    ai_profiles_parse(nullptr);
    ASSERT_EQ(Num_ai_profiles, 1);
    EXPECT_STREQ(Ai_profiles[0].profile_name, "CV2 RETAIL");
    EXPECT_STREQ(Default_ai_profile_name, "CV2 RETAIL");
    EXPECT_EQ(Ai_profiles[0].flags, 0u);
    expect_built_in_values(Ai_profiles[0]);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();

    // The lookup ignores case, and both an unknown name and a null name give -1, never slot 0.
    EXPECT_EQ(ai_profile_lookup("cv2 retail"), 0);
    EXPECT_EQ(ai_profile_lookup("nobody"), -1);
    EXPECT_EQ(ai_profile_lookup(nullptr), -1);
}

TEST_F(AiProfilesTest, NewProfileInheritsTheFirstExceptWhatItSets)
{
    read_after_built_in("extra-aip.tbm", "#AI Profiles\n"
                                         "$Profile Name: Steady\n"
                                         "$AI Turn Time Scale: 1, 1, 1, 1, 1\n"
                                         "$smart shield management: YES\n"
                                         "#End\n");
    ASSERT_EQ(Num_ai_profiles, 2);
    // The expected profile starts as a copy of slot 0 and then gets just the changes the table
    // asks for. The byte comparison below therefore fails if any other field differs, without
    // listing them all.
    ai_profile expected = Ai_profiles[0];
    engine_strlcpy(expected.profile_name, "Steady", sizeof(expected.profile_name));
    for (float &v : expected.turn_time_scale) {
        v = 1.0f;
    }
    // A plain assignment is enough because the built-in profile has no flags set.
    expected.flags = AIPF_SMART_SHIELD_MANAGEMENT;
    EXPECT_EQ(memcmp(&Ai_profiles[1], &expected, sizeof(ai_profile)), 0);
    // Setting a flag in the new profile must not reach back into the one it was copied from.
    EXPECT_EQ(Ai_profiles[0].flags, 0u);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(AiProfilesTest, NocreateEditsInPlaceAndLaterNewBlocksStartEmpty)
{
    read_after_built_in("edit-aip.tbm", "#AI Profiles\n"
                                        "$Profile Name: Before\n"
                                        "$Max Player Attackers: 1, 1, 1, 1, 1\n"
                                        "$Profile Name: cv2 retail\n"
                                        "+nocreate\n"
                                        "$Max Incoming Asteroids: 9, 9, 9, 9, 9\n"
                                        "$ignore lower bound for minimum speed of docked ship: YES\n"
                                        "$Profile Name: Ghost\n"
                                        "+nocreate\n"
                                        "$Max Incoming Asteroids: 1, 2, 3, 4, 5\n"
                                        "$Profile Name: After\n"
                                        "$AI In Range Time: 7, 7, 7, 7, 7\n"
                                        "#End\n");
    // The three are the edited first profile, "Before" and "After". "Ghost" matches nothing and
    // has "+nocreate", so its block is read but adds no profile.
    ASSERT_EQ(Num_ai_profiles, 3);
    EXPECT_EQ(ai_profile_lookup("Ghost"), -1);

    // Edited in place: only the two keys changed.
    EXPECT_STREQ(Ai_profiles[0].profile_name, "cv2 retail");
    // Slot 0 also takes the spelling of the edit block, "cv2 retail", although it was found
    // without regard to case.
    EXPECT_EQ(Ai_profiles[0].max_incoming_asteroids[2], 9);
    EXPECT_EQ(Ai_profiles[0].flags, (uint)AIPF_NO_MIN_DOCK_SPEED_CAP);
    // 99 is the built-in value; a new block that starts empty would show 0 here.
    EXPECT_EQ(Ai_profiles[0].max_player_attackers[4], 99);

    // Made before the edit: a copy of the first profile as it was then.
    EXPECT_STREQ(Ai_profiles[1].profile_name, "Before");
    EXPECT_EQ(Ai_profiles[1].max_player_attackers[4], 1);
    // 5 is the built-in value. A 9 would mean that the copy was taken after the edit, or that the
    // edit also changed profiles made earlier.
    EXPECT_EQ(Ai_profiles[1].max_incoming_asteroids[2], 5);
    EXPECT_FLOAT_EQ(Ai_profiles[1].turn_time_scale[0], 3.0f);

    // Made after a "+nocreate" block of the same table: starts empty.
    ai_profile expected;
    // Cleared as raw bytes, not copied from slot 0, so that the whole record can be compared,
    // including the name buffer past its terminator.
    memset(&expected, 0, sizeof(expected));
    engine_strlcpy(expected.profile_name, "After", sizeof(expected.profile_name));
    for (float &v : expected.ai_in_range_time) {
        v = 7.0f;
    }
    EXPECT_EQ(memcmp(&Ai_profiles[2], &expected, sizeof(ai_profile)), 0);

    // The next table starts copying the first profile again.
    write_table("next-aip.tbm", "#AI Profiles\n$Profile Name: Next\n#End\n");
    cfile_exit();
    start_files();
    ai_profiles_parse("next-aip.tbm");
    ASSERT_EQ(Num_ai_profiles, 4);
    // 9 comes from the edited first profile. The original would give 5, and an empty start would
    // give 0, so this shows both that copying is back on and that it uses the profile as it now
    // stands.
    EXPECT_EQ(Ai_profiles[3].max_incoming_asteroids[2], 9);
}

TEST_F(AiProfilesTest, KeysInAnyOrderAndUnknownKeysAreRead)
{
    // "Shuffled" names no profile, so its "+nocreate" block adds nothing but makes "Mixed" start
    // empty. The values checked below must then come from the table's own lines, not from
    // inheritance.
    read_after_built_in("order-aip.tbm", "#AI Profiles\n"
                                         "$Profile Name: Shuffled\n"
                                         "+nocreate\n"
                                         "$Profile Name: Mixed\n"
                                         "$Player Weapon Recharge Scale: 1, 2, 3, 4, 5\n"
                                         "$Unknown Tuning: 1, 2, 3\n"
                                         "$smart primary weapon selection: YES\n"
                                         "$Predict Position Delay: 0.25, 0.5, 1, 2, 3\n"
                                         "$AI Damage Reduction to Player Hull: 0.1, 0.1, 0.1, 0.1, 0.1\n"
                                         "$Player Damage Factor: 0.3, 0.3, 0.3, 0.3, 0.3\n"
                                         "$AI Damage Reduction to Player Subsys: 0.7, 0.7, 0.7, 0.7, 0.7\n"
                                         "+something odd\n"
                                         "$AI Shield Manage Delays: 6, 6, 6, 6, 6\n"
                                         "$big ships can attack beam turrets on untargeted ships: YES\n"
                                         "$Max Missles Locked on Player: 8, 8, 8, 8, 8\n"
                                         "$Player Afterburner Recharge Scale: 9, 9, 9, 9, 9\n"
                                         "$smart primary weapon selection: NO\n"
                                         "$huge turret weapons ignore bombs: YES\n"
                                         "#End\n");
    ASSERT_EQ(Num_ai_profiles, 2);
    const ai_profile &p = Ai_profiles[1];
    EXPECT_STREQ(p.profile_name, "Mixed");
    EXPECT_FLOAT_EQ(p.player_weapon_recharge_scale[4], 5.0f);
    // Seconds become 16.16 fixed point: 0.25 x 65536 = 16384, and 3 x 65536 = 196608 for the last
    // value.
    EXPECT_EQ(p.predict_position_delay[0], 16384);
    EXPECT_EQ(p.predict_position_delay[4], 196608);
    // Both spellings fill one field; the later line wins.
    EXPECT_FLOAT_EQ(p.player_damage_factor[0], 0.3f);
    // Only one spelling of this key is in the table, so 0.7 shows that the alternative spelling
    // reaches the field by itself.
    EXPECT_FLOAT_EQ(p.player_subsys_damage_factor[0], 0.7f);
    EXPECT_FLOAT_EQ(p.shield_manage_delay[0], 6.0f);
    EXPECT_EQ(p.max_missiles_locked_on_player[0], 8);
    EXPECT_FLOAT_EQ(p.player_afterburner_recharge_scale[0], 9.0f);
    // Smart primary weapon selection is set by a YES line and cleared by a later NO, so just the
    // other two flags remain. A NO has to clear the bit, not merely skip setting it.
    EXPECT_EQ(p.flags, (uint)(AIPF_BIG_SHIPS_CAN_ATTACK_BEAM_TURRETS_ON_UNTARGETED_SHIPS |
                              AIPF_HUGE_TURRET_WEAPONS_IGNORE_BOMBS));
    // "Mixed" came after a "+nocreate" block: what it leaves out is 0.
    EXPECT_EQ(p.max_player_attackers[4], 0);
}

TEST_F(AiProfilesTest, AtMostFiveProfilesTheRestOfTheTableIsSkipped)
{
    // The built-in profile takes one of the five slots, so P1 to P4 fill slots 1 to 4 and P5 is
    // the first without room.
    std::string text = "#AI Profiles\n";
    for (int i = 1; i <= 5; i++) {
        text += "$Profile Name: P" + std::to_string(i) + "\n$Max Player Attackers: " + std::to_string(i) +
                ", 1, 1, 1, 1\n";
    }
    text += "#End\n";
    read_after_built_in("many-aip.tbm", text);
    ASSERT_EQ(Num_ai_profiles, 5);
    EXPECT_STREQ(Ai_profiles[4].profile_name, "P4");
    EXPECT_EQ(ai_profile_lookup("P5"), -1);
    // The warning names the table being read and is given once.
    EXPECT_EQ(warnings.count("Too many profiles in many-aip.tbm!  Max is 5.\n"), 1) << warnings.joined();
}

TEST_F(AiProfilesTest, AParseErrorEndsTheTableAndKeepsWhatWasRead)
{
    Cmdline_noparseerrors = 1;
    // The text stops without "#End", so the error comes only after the values of "Cut" have been
    // read.
    read_after_built_in("broken-aip.tbm", "#AI Profiles\n"
                                          "$Profile Name: Good\n"
                                          "$AI Turn Time Scale: 2, 2, 2, 2, 2\n"
                                          "$Profile Name: Cut\n"
                                          "$Max Player Attackers: 3, 3, 3, 3, 3\n");
    // The built-in profile, "Good" and "Cut" all count: the block being read when the error
    // strikes is kept along with the finished one.
    ASSERT_EQ(Num_ai_profiles, 3);
    EXPECT_STREQ(Ai_profiles[1].profile_name, "Good");
    EXPECT_FLOAT_EQ(Ai_profiles[1].turn_time_scale[0], 2.0f);
    EXPECT_EQ(Ai_profiles[2].max_player_attackers[0], 3);
    EXPECT_TRUE(warnings.contains("Error parsing 'broken-aip.tbm'")) << warnings.joined();

    // A table that is not a profile table at all adds nothing.
    write_table("junk-aip.tbm", "#Something Else\n$Profile Name: Never\n#End\n");
    cfile_exit();
    start_files();
    ai_profiles_parse("junk-aip.tbm");
    // Without its section heading the table is given up before any profile is made, so the count
    // stays at 3.
    EXPECT_EQ(Num_ai_profiles, 3);
    EXPECT_EQ(ai_profile_lookup("Never"), -1);
}

// ai_profiles_init runs once per process: each case runs in a child that
// prints what it read.
std::string init_in_child()
{
    // The profiles are read once per run: each start-up in a new process.
    const testutil::ChildResult r = testutil::run_in_new_process([] {
        ai_profiles_init();
        ai_profiles_init();  // a second call reads nothing again
        printf("%d %d", Num_ai_profiles, Default_ai_profile);
        for (int i = 0; i < Num_ai_profiles; i++) {
            // Prints one " name=scale" pair per profile. The first turn time scale is enough to
            // tell which table set it, as each table in the test uses a different number.
            printf(" %s=%g", Ai_profiles[i].profile_name, Ai_profiles[i].turn_time_scale[0]);
        }
    });
    // An expectation, not an assertion, because this function returns a string; a failed child
    // shows its error text and the caller still compares the output.
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return r.out;
}

TEST_F(AiProfilesTest, StartUpReadsTheTablesAndPicksTheDefaultByName)
{
    start_files();
    // With no tables at all there is one profile, default index 0, and the built-in scale of 3.
    EXPECT_EQ(init_in_child(), "1 0 CV2 RETAIL=3");
    cfile_exit();

    // The default is named here, but its profile exists only in an add-on table, so the name can
    // be matched only after all the tables are read. "second" also differs in case from "Second".
    write_table("ai_profiles.tbl", "#AI Profiles\n$Default Profile: second\n"
                                   "$Profile Name: First\n$AI Turn Time Scale: 2, 2, 2, 2, 2\n#End\n");
    write_table("b-aip.tbm", "#AI Profiles\n$Profile Name: Second\n$AI Turn Time Scale: 5, 5, 5, 5, 5\n#End\n");
    write_table("a-aip.tbm", "#AI Profiles\n$Profile Name: cv2 retail\n+nocreate\n"
                             "$AI Turn Time Scale: 4, 4, 4, 4, 4\n#End\n");
    start_files();
    // Three profiles with default index 2, which is "Second". The 4 shows the in-place edit of the
    // built-in profile, which adds no entry of its own.
    EXPECT_EQ(init_in_child(), "3 2 cv2 retail=4 First=2 Second=5");
    cfile_exit();

    // An unknown default name leaves the first profile the default.
    write_table("b-aip.tbm", "#AI Profiles\n$Default Profile: Nobody\n#End\n");
    start_files();
    EXPECT_EQ(init_in_child(), "2 0 cv2 retail=4 First=2");
}

}  // namespace
