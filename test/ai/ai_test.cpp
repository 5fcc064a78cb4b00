// AI records and tables: "ai.tbl" classes across array growth and its fatal
// errors, record allocation, the defaults of a new ship's record at two skill
// levels, class fallbacks, skill names, the goal-target name pool and the two
// mission-level tables.
#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "support/object_world.h"
#include "support/table_fixture.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Five values a, a + 0.01, ... as "$key: ..." text.
std::string level_line(const char *key, float a)
{
    std::string s = std::string(key) + " ";
    for (int i = 0; i < 5; i++) {
        // to_string prints six decimals, so a key with a = 3 gives "3.000000, 3.010000, ...
        // 3.040000". The last value ends the line instead of adding a comma.
        s += std::to_string(a + 0.01f * i) + (i < 4 ? ", " : "\n");
    }
    return s;
}

std::string class_block(int n)
{
    // Each value tells its class, key and level: class 7, courage, level 3 is 7 + 0.2 + 0.03 =
    // 7.23. A value stored in the wrong place therefore shows. The keys follow the order the
    // parser demands.
    const float base = (float)n;
    return "$Name: Class " + std::to_string(n) + "\n" + level_line("$accuracy:", base) +
           level_line("$evasion:", base + 0.1f) + level_line("$courage:", base + 0.2f) +
           level_line("$patience:", base + 0.3f);
}

std::string ai_table(int classes)
{
    // The leading ";" line is a table comment, so every table built here also checks that comments
    // before the section are skipped.
    std::string s = "; classes\n#AI Classes\n";
    for (int i = 0; i < classes; i++) {
        s += class_block(i);
    }
    return s + "#End\n";
}

class AiTableTest : public testutil::TableTest {
protected:
    void TearDown() override
    {
        // The classes read by a test are freed before the base fixture is torn down, so the next
        // test does not start with them.
        ai_free_classes();
        TableTest::TearDown();
    }
};

TEST_F(AiTableTest, ClassesKeepTheirNamesAndValuesAcrossGrowth)
{
    // The counts lie on and around 10 and 20, with 1 and 25 as the ends, to catch names or values
    // lost when the class array grows during a read.
    for (int count : {1, 9, 10, 11, 20, 21, 25}) {
        SCOPED_TRACE(count);
        write_table("ai.tbl", ai_table(count));
        start_files();
        ai_parse_table();
        // The classes of the round before are not freed here, so an exact count also shows that a
        // new read replaces them and does not add to them.
        ASSERT_EQ(Num_ai_classes, count);
        for (int i = 0; i < count; i++) {
            // This compares pointers, not text: each name entry must point into its class record.
            // If growth moved the records and the name list were not updated, the old addresses
            // would fail here.
            EXPECT_EQ(Ai_class_names[i], Ai_classes[i].name);
            EXPECT_EQ(std::string(Ai_class_names[i]), "Class " + std::to_string(i));
            for (int k = 0; k < 5; k++) {
                // The values went through decimal text, so the comparison allows for float
                // rounding.
                EXPECT_FLOAT_EQ(Ai_classes[i].accuracy[k], i + 0.01f * k);
                EXPECT_FLOAT_EQ(Ai_classes[i].evasion[k], i + 0.1f + 0.01f * k);
                EXPECT_FLOAT_EQ(Ai_classes[i].courage[k], i + 0.2f + 0.01f * k);
                EXPECT_FLOAT_EQ(Ai_classes[i].patience[k], i + 0.3f + 0.01f * k);
            }
        }
        // "CLASS 3" is the fourth class, so it exists only when count is above 3; with count 1 the
        // lookup must give -1.
        EXPECT_EQ(ai_class_lookup("CLASS 3"), count > 3 ? 3 : -1);
        EXPECT_EQ(ai_class_lookup("nobody"), -1);
        EXPECT_EQ(ai_class_lookup(nullptr), -1);
        cfile_exit();
    }
}

TEST_F(AiTableTest, ParseErrorsAndAMissingTableAreFatal)
{
    // The row without a table has to come first, because the loop never removes a table that an
    // earlier row wrote.
    struct row {
        const char *name;
        const char *text;  // null: no table at all
        const char *expected;
    } rows[] = {
        {"no file", nullptr, "Error: \"ai.tbl\" not found in the data root's tables folder ("},
        {"missing key", "#AI Classes\n$Name: A\n$accuracy: 1, 1, 1, 1, 1\n$evasion: 1, 1, 1, 1, 1\n"
                        "$patience: 1, 1, 1, 1, 1\n#End\n",
         "Error: Error parsing 'ai.tbl'\r\nError code = 1.\r\n"},
        {"keys out of order", "#AI Classes\n$Name: A\n$evasion: 1, 1, 1, 1, 1\n$accuracy: 1, 1, 1, 1, 1\n"
                              "$courage: 1, 1, 1, 1, 1\n$patience: 1, 1, 1, 1, 1\n#End\n",
         "Error: Error parsing 'ai.tbl'\r\nError code = 1.\r\n"},
        {"no section", "$Name: A\n#End\n", "Error: Error parsing 'ai.tbl'\r\nError code = 1.\r\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        if (r.text) {
            write_table("ai.tbl", r.text);
        }
        start_files();
        // A fatal error ends the process, so each case runs in a child and the parent reads its
        // exit status and error text.
        const testutil::ChildResult child = testutil::run_in_child([] {
            Cmdline_noparseerrors = 1;
            ai_init();
        });
        EXPECT_EQ(child.exit_status, 1);
        // Searched as a part of the output because the message for the missing file goes on with a
        // folder path that differs from run to run.
        EXPECT_NE(child.err.find(r.expected), std::string::npos) << child.err;
        cfile_exit();
    }
}

TEST_F(AiTableTest, InitReadsTheTableOnceAndFreesEveryRecord)
{
    write_table("ai.tbl", ai_table(3));
    start_files();
    const testutil::ChildResult child = testutil::run_in_child([] {
        // The records and the goal serial are filled with wrong values first, so that finding -1
        // and 0 later proves ai_init reset them.
        for (ai_info &ai : Ai_info) {
            ai.ship_index = 7;
        }
        Ai_goal_serial = 12;
        ai_init();
        // Kept to compare addresses: a second read that allocated the classes again could give the
        // same values in another place.
        const ai_class *first = Ai_classes;
        ai_init();
        // A second start-up neither reads again nor moves the classes.
        if (Num_ai_classes != 3 || Ai_classes != first || Ai_goal_serial != 0) {
            // The child reports through its exit code, where the parent's expectations cannot see:
            // 4 for a wrong class table or serial, 5 for a record still in use.
            exit(4);
        }
        for (const ai_info &ai : Ai_info) {
            if (ai.ship_index != -1) {
                exit(5);
            }
        }
    });
    EXPECT_EQ(child.exit_status, 0) << child.err;
}

// The record tests build the AI classes by hand.
class AiRecordTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        // The class table is swapped for the fixture's own, so the old pointer and count are kept
        // for TearDown.
        saved_classes_ = Ai_classes;
        saved_count_ = Num_ai_classes;
        for (int c = 0; c < 2; c++) {
            classes_[c] = ai_class();
            snprintf(classes_[c].name, sizeof(classes_[c].name), "Class %d", c);
            for (int k = 0; k < 5; k++) {
                // Class x 10 + level, plus a quarter step for each trait: class 1, courage, level
                // 2 is 12.5. These values are exact in binary, so the tests can compare them with
                // plain EXPECT_EQ.
                classes_[c].accuracy[k] = c * 10.0f + k;
                classes_[c].evasion[k] = c * 10.0f + k + 0.25f;
                classes_[c].courage[k] = c * 10.0f + k + 0.5f;
                classes_[c].patience[k] = c * 10.0f + k + 0.75f;
            }
        }
        // The global now points into this fixture object. TearDown must put the old pointer back
        // before the object is destroyed, or the global would point to freed memory.
        Ai_classes = classes_;
        Num_ai_classes = 2;
        saved_skill_ = game_skill_level;
        // The tests fill AI records with patterns: the records go back as
        // they were, or a later mission's ships would keep the patterns in
        // what a new record does not set (their goals, for one).
        saved_records_.assign(Ai_info, Ai_info + MAX_AI_INFO);
        ai_level_init();
        // An empty pool means that the first name a test stores gets index 0, which the name tests
        // rely on.
        Num_ai_goal_target_names = 0;
    }
    void TearDown() override
    {
        Ai_classes = saved_classes_;
        Num_ai_classes = saved_count_;
        game_skill_level = saved_skill_;
        Num_ai_goal_target_names = 0;
        // The records are copied back before ai_level_init, so the level reset works on the
        // original records and not on the test's patterns.
        std::copy(saved_records_.begin(), saved_records_.end(), Ai_info);
        ai_level_init();
        ObjectWorld::TearDown();
    }

    // A ship object at pos facing +z whose class names ai_class, with an AI
    // record.
    int ship_with_record(int shipnum, int ai_class_of_class, const vec3d &pos)
    {
        const int objnum = make_ship(shipnum);
        obj_array[objnum].pos = pos;
        // Every ship made here shares class slot 3, so a later call with another AI class changes
        // what earlier ships' class names too.
        Ships[shipnum].ship_class = 3;
        Ship_classes[3].ai_class = ai_class_of_class;
        // The record is only allocated. The caller runs ai_object_init or ai_ship_class_assigned
        // itself, often after filling the record with wrong values.
        Ships[shipnum].ai_index = ai_alloc_slot(shipnum);
        return objnum;
    }

    ai_class classes_[2];
    ai_class *saved_classes_ = nullptr;
    int saved_count_ = 0;
    int saved_skill_ = 0;
    std::vector<ai_info> saved_records_;
    testutil::WarningRecorder warnings;
};

TEST_F(AiRecordTest, SlotsAreTakenLowestFirstAndTheFourHundredAndFirstIsRefused)
{
    for (int i = 0; i < MAX_AI_INFO; i++) {
        // Ship numbers start at 1000, so a slot index stored in place of the ship number would be
        // noticed. ASSERT stops at the first bad slot instead of reporting hundreds.
        ASSERT_EQ(ai_alloc_slot(1000 + i), i);
        ASSERT_EQ(Ai_info[i].ship_index, 1000 + i);
    }
    EXPECT_EQ(ai_alloc_slot(5), -1);
    EXPECT_EQ(warnings.count("Couldn't get AI slot"), 1) << warnings.joined();

    ai_free_slot(17);
    EXPECT_EQ(Ai_info[17].ship_index, -1);
    // Indices outside the table are refused, not written.
    ai_free_slot(-1);
    ai_free_slot(MAX_AI_INFO);
    // The object is null as well, so the index has to be checked before the object is used.
    ai_ship_class_assigned(nullptr, -1);
    ai_ship_class_assigned(nullptr, MAX_AI_INFO);
    // Slot 17 is the only hole in a full table, so the next allocation must find it.
    EXPECT_EQ(ai_alloc_slot(9), 17);
}

TEST_F(AiRecordTest, SkillLevelsOutsideTheTablesReadTheNearestOne)
{
    // Pairs of the level set and the index expected: -3 reads level 0, 9 reads level 4, and levels
    // inside the range are unchanged.
    const int cases[][2] = {{-3, 0}, {0, 0}, {2, 2}, {4, 4}, {9, 4}};
    for (const auto &c : cases) {
        game_skill_level = c[0];
        EXPECT_EQ(ai_skill_index(), c[1]) << c[0];
    }
}

TEST_F(AiRecordTest, ObjectInitSetsEveryDefaultAndTheClassValuesOfTheSkillLevel)
{
    // Not 0, so that the getaway_time check below cannot pass on a field that was merely cleared.
    mission_time = 0x50000;
    for (int skill : {0, 4}) {
        SCOPED_TRACE(skill);
        game_skill_level = skill;
        ai_level_init();
        const vec3d pos = {10.0f, 20.0f, 30.0f};
        // The skill level also serves as the ship number, so the two passes use different ships, 0
        // and 4.
        const int objnum = ship_with_record(skill, 1, pos);
        object *obj = &obj_array[objnum];
        ai_info *aip = &Ai_info[Ships[skill].ai_index];
        // All but the record's first two ints gets a pattern, so a default that ai_object_init
        // fails to write keeps the pattern and fails its check.
        memset((char *)aip + sizeof(int) * 2, 0x5A, sizeof(ai_info) - sizeof(int) * 2);
        aip->mode = 1234;

        ai_object_init(obj);

        EXPECT_EQ(aip->flags, 0u);
        EXPECT_EQ(aip->mode, 1234);  // set by ship creation and the goals
        EXPECT_EQ(aip->resume_mode, AI_MODE_NONE);
        for (int v : {aip->mode_end_stamp, aip->target_obj, aip->target_sig, aip->prev_target_obj,
                      aip->enemy_wing_limit, aip->goal_obj, aip->goal_sig, aip->guard_obj, aip->guard_sig,
                      aip->guard_wing, aip->ignore_sig, aip->waypoint_list, aip->waypoint_index,
                      aip->waypoint_speed_cap, aip->path_first, aip->active_goal_index, aip->last_attacker_obj,
                      aip->last_attacker_sig, aip->enemy_scan_time, aip->target_subsys_obj, aip->support_obj,
                      aip->support_sig, aip->threat_weapon_obj, aip->threat_weapon_sig, aip->homing_threat_obj,
                      aip->last_hit_target_signature, aip->support_wait_stamp, aip->disabled_destruct_stamp,
                      aip->shockwave_source_obj, aip->attack_path_end_dist}) {
            EXPECT_EQ(v, -1);
        }
        EXPECT_EQ(aip->ignore_obj, -2000);
        for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
            EXPECT_EQ(aip->ignore_list_obj[i], -2000);
            EXPECT_EQ(aip->ignore_list_sig[i], -1);
        }
        for (int v : {aip->path_count, aip->submode, aip->resume_submode, aip->submode_start, aip->submode_parm,
                      aip->predict_stamp, aip->last_shot_time, aip->hit_time, aip->hit_quadrant,
                      aip->afterburner_off_time, aip->depart_stamp}) {
            EXPECT_EQ(v, 0);
        }
        for (float v : {aip->target_age, aip->enemy_in_sight_time, aip->last_throttle, aip->path_prev_dot,
                        aip->stay_near_range, aip->lethality}) {
            EXPECT_EQ(v, 0.0f);
        }
        EXPECT_EQ(aip->getaway_time, 0x50000);
        EXPECT_EQ(aip->homing_threat_dist, 99999.0f);
        EXPECT_EQ(aip->target_subsys, nullptr);
        EXPECT_EQ(aip->prev_target_subsys, nullptr);
        EXPECT_TRUE(vec3d_equal(&aip->attack_point, &vmd_zero_vector));
        // 100 ahead and 10 to the right of the ship facing +z.
        const vec3d ahead = {20.0f, 20.0f, 130.0f};
        // From (10, 20, 30), 10 to the right adds to x and 100 ahead adds to z, which gives (20,
        // 20, 130).
        EXPECT_TRUE(vec3d_equal(&aip->station_point, &ahead));
        EXPECT_TRUE(vec3d_equal(&aip->evade_point, &ahead));
        EXPECT_TRUE(vec3d_equal(&aip->path_obj_pos, &pos));
        EXPECT_EQ(memcmp(&aip->path_obj_orient, &obj->orient, sizeof(matrix)), 0);
        // The call writes to the object as well as to the AI record: the previous forward vector
        // is set to the current one.
        EXPECT_TRUE(vec3d_equal(&obj->phys_info.prev_fvec, &obj->orient.fvec));

        // Class 1 at the skill level of the moment.
        EXPECT_EQ(aip->accuracy, 10.0f + skill);
        EXPECT_EQ(aip->evasion, 10.25f + skill);
        EXPECT_EQ(aip->courage, 10.5f + skill);
        EXPECT_EQ(aip->patience, 10.75f + skill);

        // Read after the init call, so the exact now + 1 below holds only if the timestamp clock
        // does not move between the two.
        const int now = timestamp_now();
        for (int stamp : {aip->path_recheck_stamp, aip->ignore_end_stamp, aip->rearm_check_stamp,
                          aip->primary_reselect_stamp, aip->shield_balance_stamp, aip->retarget_stamp,
                          aip->attack_point_stamp, aip->avoid_check_stamp, aip->attack_path_stamp,
                          aip->small_ship_check_stamp}) {
            EXPECT_EQ(stamp, now + 1);
        }
        // (5 - skill) x (500 .. 999) x 3 milliseconds.
        const int delay = aip->enemy_search_stamp - now;
        // The delay is random, so only its range can be checked: 7500 to 14985 at skill 0, and
        // 1500 to 2997 at skill 4.
        EXPECT_GE(delay, (5 - skill) * 500 * 3);
        EXPECT_LE(delay, (5 - skill) * 999 * 3);
    }
    // The fixture does not save mission_time, so the test puts it back to 0 itself.
    mission_time = 0;
}

TEST_F(AiRecordTest, AShipClassWithoutAnAiClassGetsClassZeroWithAWarning)
{
    game_skill_level = 2;
    // With two classes, -1 lies below the table, 2 is the first index past its end and 99 is far
    // beyond it.
    for (int bad : {-1, 2, 99}) {
        SCOPED_TRACE(bad);
        ai_level_init();
        warnings.clear();
        const int objnum = ship_with_record(5, bad, vmd_zero_vector);
        ai_info *aip = &Ai_info[Ships[5].ai_index];
        // Wrong values go in first, so the checks show that assigning a class really resets these
        // three fields.
        aip->ai_class = 77;
        aip->wing_index = 4;
        aip->default_mode = AI_MODE_CHASE;
        ai_ship_class_assigned(&obj_array[objnum], Ships[5].ai_index);
        EXPECT_EQ(aip->ai_class, 0);
        EXPECT_EQ(aip->wing_index, -1);
        EXPECT_EQ(aip->default_mode, AI_MODE_NONE);
        ai_object_init(&obj_array[objnum]);
        // Class 0 at level 2: accuracy 0 x 10 + 2, and patience 0.75 more.
        EXPECT_EQ(aip->accuracy, 2.0f);
        EXPECT_EQ(aip->patience, 2.75f);
        // Two warnings come from the two calls, ai_ship_class_assigned and ai_object_init, as both
        // have to fall back to class 0.
        EXPECT_EQ(warnings.messages().size(), 2u) << warnings.joined();
        // Each pass makes ship 5 again, so its object is deleted first.
        obj_delete(objnum);
    }

    ai_level_init();
    const int objnum = ship_with_record(6, 1, vmd_zero_vector);
    ai_ship_class_assigned(&obj_array[objnum], Ships[6].ai_index);
    EXPECT_EQ(Ai_info[Ships[6].ai_index].ai_class, 1);
}

TEST_F(AiRecordTest, SkillLevelNames)
{
    struct row {
        int level;
        const char *name;
    } rows[] = {{0, "Very Easy"}, {1, "Easy"}, {2, "Medium"}, {3, "Hard"}, {4, "Insane"}, {-1, nullptr}, {5, nullptr}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.level);
        // Both settings must give the same English text here, and null for the same levels.
        for (int localised : {0, 1}) {
            const char *name = ai_skill_level_name(r.level, localised);
            if (!r.name) {
                // A level outside 0 to 4 has no name, whereas ai_skill_index moves such a level to
                // the nearest valid one.
                EXPECT_EQ(name, nullptr);
            } else {
                ASSERT_NE(name, nullptr);
                EXPECT_STREQ(name, r.name);
            }
        }
    }
}

TEST_F(AiRecordTest, GoalTargetNamesArePooledWithoutRegardToCase)
{
    // -2 is neither a pool index nor the -1 of a refusal, so the index checks prove that the call
    // wrote its result.
    int a = -2;
    int b = -2;
    const char *first = ai_goal_name_store("Alpha 1", &a);
    const char *second = ai_goal_name_store("ALPHA 1", &b);
    // The same pointer means one shared slot, which keeps the spelling that was stored first.
    EXPECT_EQ(first, second);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_STREQ(first, "Alpha 1");

    // A name longer than a slot is kept cut and still finds itself.
    const std::string long_name(40, 'x');
    int c = -2;
    int d = -2;
    const char *cut = ai_goal_name_store(long_name.c_str(), &c);
    // The search has to allow for the cut: comparing all 40 characters with the 31 stored would
    // never match, and each store of the name would use up another slot.
    EXPECT_EQ(ai_goal_name_store(long_name.c_str(), &d), cut);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(strlen(cut), 31u);

    // A null name gives a null result and index -1 and takes no slot; the fill below still starts
    // at 2.
    EXPECT_EQ(ai_goal_name_store(nullptr, &c), nullptr);
    EXPECT_EQ(c, -1);

    for (int i = 2; i < MAX_AI_GOAL_NAMES; i++) {
        ASSERT_NE(ai_goal_name_store(("Ship " + std::to_string(i)).c_str(), &c), nullptr);
        ASSERT_EQ(c, i);
    }
    // Full: a known name is still found, a new one is refused.
    EXPECT_EQ(ai_goal_name_store("alpha 1", &c), first);
    warnings.clear();
    EXPECT_EQ(ai_goal_name_store("Beta 1", &c), nullptr);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(Num_ai_goal_target_names, MAX_AI_GOAL_NAMES);
    EXPECT_EQ(warnings.count("Too many goal target names (max 100); \"Beta 1\" is not stored.\n"), 1)
        << warnings.joined();
}

TEST_F(AiRecordTest, GoodRearmTimesAndGoodSecondaries)
{
    iff_init();
    // The test uses team 1, so the list needs at least two entries.
    ASSERT_GE(Num_iffs, 2);
    ai_set_good_rearm_time(1, 10);
    // The time is given in seconds and stored as a timestamp in milliseconds: 10 becomes 10000
    // from now.
    EXPECT_EQ(Iff_list[1].ai_rearm_timestamp, timestamp_now() + 10000);
    // These two team numbers lie just outside the list, one at each end, and the calls have only
    // to return.
    ai_set_good_rearm_time(-1, 10);
    ai_set_good_rearm_time(Num_iffs, 10);

    for (int i = 0; i < MAX_AI_GOOD_SECONDARIES; i++) {
        EXPECT_EQ(Ai_good_secondaries[i].weapon_class, -1);
        // Entries fill in order, and the names alternate in case so that they all share one pool
        // slot.
        ai_add_good_secondary_time(1, 20 + i, 30 + i, i % 2 ? "Target" : "target");
    }
    ai_add_good_secondary_time(1, 99, 99, "Other");  // full: nothing
    for (int i = 0; i < MAX_AI_GOOD_SECONDARIES; i++) {
        EXPECT_EQ(Ai_good_secondaries[i].team, 1);
        EXPECT_EQ(Ai_good_secondaries[i].weapon_class, 20 + i);
        EXPECT_EQ(Ai_good_secondaries[i].seconds, 30 + i);
        // Compares pointers: each entry refers to the pooled name and holds no copy of its own.
        EXPECT_EQ(Ai_good_secondaries[i].ship_name, Ai_goal_target_names[0]);
    }
    // Still 1, so the refused entry did not leave "Other" behind in the pool.
    EXPECT_EQ(Num_ai_goal_target_names, 1);

    // A new level must drop both tables: the rearm time goes back to 0 and each entry to -1 with
    // no ship name.
    ai_level_init();
    EXPECT_EQ(Iff_list[1].ai_rearm_timestamp, 0);
    for (const ai_good_secondary &entry : Ai_good_secondaries) {
        EXPECT_EQ(entry.team, -1);
        EXPECT_EQ(entry.weapon_class, -1);
        EXPECT_EQ(entry.seconds, -1);
        EXPECT_EQ(entry.ship_name, nullptr);
    }
}

}  // namespace
