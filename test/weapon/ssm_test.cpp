// Subspace missile strikes: "ssm.tbl" fixtures (limits, missing keys, bad
// text, counts above the record), strikes stepped over fixed frames (holes
// opening, launches at half a hole's life, release), plans given whole and
// received over the wire, valid and malformed.

#include "special_world.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "ship/ship.h"
#include "weapon/ssm.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace specialtest {
namespace {

// Builds strike tables as text, has the parser read them, and runs the resulting strikes frame by
// frame. This helper writes one complete entry; read_table stores the joined entries in the
// world's tree and parses them into the global Ssm_info, whose indices follow the order of the
// accepted entries. The strike tests then call ssm_create and watch the global active list while
// they alternate world.step with ssm_process, since the strikes move on only in that pass. A table
// needs its closing "#end", which entry does not add.
std::string entry(const char *name, const char *weapon = "Strike Missile", int count = 3, float warp_time = 2.0f)
{
    return std::string("$SSM: ") + name + "\n+Weapon: " + weapon + "\n+Count: " + std::to_string(count) +
           "\n+WarpRadius: 20\n+WarpTime: " + std::to_string(warp_time) + "\n+Radius: 300\n+Offset: 100\n";
}

class SsmTest : public SpecialWorld {
protected:
    void SetUp() override
    {
        // The base comes first because it starts the world. An ASSERT that fails in there returns
        // from the base SetUp only, so the lines below still run.
        SpecialWorld::SetUp();
        // The flag is a global of the whole program, so TearDown puts the old value back.
        saved_noparseerrors_ = Cmdline_noparseerrors;
        Cmdline_noparseerrors = 1;
        ssm_level_init();
    }
    void TearDown() override
    {
        Cmdline_noparseerrors = saved_noparseerrors_;
        // Leaves no types behind for later tests: the table is global and its count says how many
        // entries hold.
        Ssm_info_count = 0;
        SpecialWorld::TearDown();
    }
    void read_table(const std::string &text)
    {
        world.tree().write("data/tables/ssm.tbl", text);
        cf_build_file_index(nullptr);  // the lookups know the files indexed at start
        // Cleared just before parsing, so that warned sees the messages of this table alone. A
        // test may therefore read several tables in turn.
        world.warnings().clear();
        ssm_init();
    }
    bool warned(const std::string &part)
    {
        for (const std::string &w : world.warnings().messages()) {
            if (w.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    int saved_noparseerrors_ = 0;
};

TEST_F(SsmTest, TableReadsTypesAndFindsThemWhateverTheCase)
{
    // The order of the entries gives the indices: Hammer is 0 and Anvil is 1.
    read_table(entry("Hammer") + entry("Anvil", "Strike Missile", 5, 4.0f) + "#end\n");
    ASSERT_EQ(Ssm_info_count, 2);
    const ssm_info &anvil = Ssm_info[1];
    EXPECT_STREQ(anvil.name, "Anvil");
    EXPECT_EQ(anvil.count, 5);
    EXPECT_EQ(anvil.weapon_class, cls("Strike Missile"));
    EXPECT_FLOAT_EQ(anvil.warp_radius, 20.0f);
    EXPECT_FLOAT_EQ(anvil.warp_time, 4.0f);
    EXPECT_FLOAT_EQ(anvil.radius, 300.0f);
    EXPECT_FLOAT_EQ(anvil.offset, 100.0f);
    EXPECT_EQ(ssm_lookup_by_name("hAMMER"), 0);
    EXPECT_EQ(ssm_lookup_by_name("ANVIL"), 1);
    EXPECT_EQ(ssm_lookup_by_name("Tongs"), -1);
    EXPECT_EQ(ssm_lookup_by_name(nullptr), -1);
    EXPECT_TRUE(world.warnings().messages().empty()) << world.warnings().joined();
}

TEST_F(SsmTest, TableLimitsAndEntriesWithoutAWeapon)
{
    // "Lost" names no known class, so "Reuses" gets index 1 and "Type3" index 2. The loop adds
    // nine types, which makes eleven good entries for ten places: "Type10" lands at 9 and "Type11"
    // finds no room.
    std::string text = entry("First") + entry("Lost", "No Such Weapon") + entry("Reuses");
    for (int i = 3; i <= 11; i++) {
        text += entry(("Type" + std::to_string(i)).c_str());
    }
    read_table(text + "#end\n");
    EXPECT_EQ(Ssm_info_count, 10);
    EXPECT_STREQ(Ssm_info[1].name, "Reuses");  // the entry naming no class left its slot
    EXPECT_EQ(ssm_lookup_by_name("Lost"), -1);
    EXPECT_EQ(ssm_lookup_by_name("Type10"), 9);
    EXPECT_EQ(ssm_lookup_by_name("Type11"), -1);  // read and dropped
}

TEST_F(SsmTest, CountAboveTheRecordIsCappedWithAWarning)
{
    // One count above the limit and one that is kept as it is, to show that only an excessive
    // count is cut and reported.
    read_table(entry("Big", "Strike Missile", 12) + entry("Exact", "Strike Missile", 10) + "#end\n");
    ASSERT_EQ(Ssm_info_count, 2);
    EXPECT_EQ(Ssm_info[0].count, MAX_SSM_COUNT);
    EXPECT_EQ(Ssm_info[1].count, 10);
    EXPECT_TRUE(warned("\"Big\" asks for 12 missiles")) << world.warnings().joined();
    EXPECT_FALSE(warned("\"Exact\""));
}

TEST_F(SsmTest, UnexpectedTextOrAMissingEndStopsTheReadingWithAnError)
{
    // Entries read before the fault stay. In the first case "Kept" counts and "Never", behind the
    // rubbish, is not reached; in the second both entries stay although "#end" is missing; in the
    // third the fault comes first, so there are no types.
    struct {
        std::string text;
        int types;
        const char *named;
    } cases[] = {
        {entry("Kept") + "Rubbish follows\n" + entry("Never") + "#end\n", 1, "found [Rubbish]"},
        {entry("Kept") + entry("Also"), 2, "found [end of file]"},
        {"#Wrong start\n" + entry("Never") + "#end\n", 0, "found [#Wrong]"},
    };
    for (const auto &c : cases) {
        read_table(c.text);
        EXPECT_EQ(Ssm_info_count, c.types) << c.named;
        EXPECT_TRUE(warned(c.named)) << c.named << ": " << world.warnings().joined();
        EXPECT_EQ(ssm_lookup_by_name("Never"), -1);
    }
}

TEST_F(SsmTest, MissingKeyIsReportedByTheParser)
{
    // Written out by hand because entry always includes "+Count:".
    read_table("$SSM: Broken\n+Weapon: Strike Missile\n+WarpRadius: 20\n+WarpTime: 2\n+Radius: 300\n"
               "+Offset: 100\n#end\n");
    EXPECT_TRUE(warned("Missing required token: [+Count:]")) << world.warnings().joined();
    EXPECT_EQ(ssm_lookup_by_name("Broken"), -1);
}

class SsmStrikeTest : public SsmTest {
protected:
    void SetUp() override
    {
        SsmTest::SetUp();
        define_warp_hole();
        // "Barrage" becomes type 0 and "Empty", with no missiles, type 1, so 2 is the first index
        // without a type.
        read_table(entry("Barrage", "Strike Missile", 3, 2.0f) + entry("Empty", "Strike Missile", 0) + "#end\n");
        ASSERT_EQ(Ssm_info_count, 2);
    }
    // Origin and target differ in z only, so the ring of holes lies in a plane of constant z and
    // its radius can be read from x and y.
    const vec3d origin = {0.0f, 0.0f, 0.0f};
    const vec3d target = {0.0f, 0.0f, 2000.0f};
};

TEST_F(SsmStrikeTest, NewStrikePlansHolesOnARingTowardTheTarget)
{
    srand(12);
    // Five strikes of three missiles give fifteen random delays and places to hold against the
    // limits.
    for (int round = 0; round < 5; round++) {
        ssm_create(&target, &origin, 0, nullptr, 1);
    }
    ASSERT_EQ(Ssm_strike_count, 5);
    // The active list is a ring with Ssm_strikes_active as its head, so the walk ends when it
    // comes back to the head, which is no strike itself.
    for (ssm_strike *s = Ssm_strikes_active.next; s != &Ssm_strikes_active; s = s->next) {
        EXPECT_EQ(s->plan.ssm_index, 0);
        EXPECT_EQ(s->team, 1);
        for (int i = 0; i < 3; i++) {
            // delay_time holds a moment on the clock, not a length, so the present time is taken
            // off to get the wait.
            const int wait = s->plan.delay_time[i] - timestamp_now();
            EXPECT_GE(wait, 1);
            EXPECT_LE(wait, 1199);
            const vec3d &p = s->plan.start_pos[i];
            EXPECT_NEAR(p.z, 100.0f, 1e-3f);  // moved by the offset toward the target
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 300.0f, 1e-2f);
            EXPECT_EQ(s->warp_objnum[i], -1);
            EXPECT_EQ(s->done[i], 0);
        }
        EXPECT_EQ(s->plan.delay_time[3], 0);  // beyond the count: unused
    }
}

TEST_F(SsmStrikeTest, HolesOpenThenLaunchAtHalfLifeThenTheStrikeIsReleased)
{
    ssm_create(&target, &origin, 0, nullptr, 1);
    // The pointer is good only while the strike is active.
    ssm_strike *s = Ssm_strikes_active.next;
    ASSERT_NE(s, &Ssm_strikes_active);
    const float dt = 0.05f;
    std::vector<int> opened(3, -1), launched(3, -1);
    int released = -1;
    // 100 frames of 0.05 s are 5 s, ample for a wait of at most 1.2 s and half of a 2 s hole life.
    for (int frame = 1; frame <= 100 && released < 0; frame++) {
        world.step(1, dt);
        ssm_process();
        // Checked before s is read again, because a released strike's record no longer belongs to
        // this test.
        if (Ssm_strike_count == 0) {
            released = frame;
            break;
        }
        for (int i = 0; i < 3; i++) {
            if (opened[i] < 0 && s->warp_objnum[i] >= 0) {
                opened[i] = frame;
                EXPECT_EQ(obj_array[s->warp_objnum[i]].type, OBJ_FIREBALL);
                // Its delay has come.
                EXPECT_TRUE(timestamp_passed(s->plan.delay_time[i]));
            }
            if (launched[i] < 0 && s->done[i]) {
                launched[i] = frame;
            }
        }
    }
    int last_launch = 0;
    // The gap should be 20 frames of 0.05 s; the tolerance of 2.5 frames accepts 18 to 22. A hole
    // opened in frame 10 thus launches between frames 28 and 32.
    for (int i = 0; i < 3; i++) {
        ASSERT_GE(opened[i], 1) << i;
        ASSERT_GE(launched[i], 1) << i;
        EXPECT_LE(opened[i], 25) << i;  // within 1.2 s
        // Half of a 2 s life after its hole opened.
        EXPECT_NEAR((launched[i] - opened[i]) * dt, 1.0f, 2.5f * dt) << i;
        last_launch = std::max(last_launch, launched[i]);
    }
    // The pass that launches the last missile does not release the strike; the next one does, when
    // it finds them all done.
    EXPECT_EQ(released, last_launch + 1);
    EXPECT_EQ(count_of("Strike Missile"), 3);
    // The missiles fly for the calling ship's team, at the target.
    for (int i = 0; i < MAX_WEAPONS; i++) {
        if (Weapons[i].objnum >= 0 && Weapons[i].weapon_info_index == cls("Strike Missile")) {
            EXPECT_EQ(Weapons[i].team, 1);
            const object *m = &obj_array[Weapons[i].objnum];
            vec3d to_target;
            vec3d_normalized_dir(&to_target, &target, &m->pos);
            // 0.99 allows about 8 degrees. A missile launched 300 off the axis and merely flying
            // along +z would reach only about 0.988, so this shows that it was turned toward the
            // target.
            EXPECT_GT(vec3d_dot(&to_target, &m->orient.fvec), 0.99f);
        }
    }
}

TEST_F(SsmStrikeTest, RefusedStrikes)
{
    ssm_create(&target, &origin, 2, nullptr, 0);   // no such type
    ssm_create(&target, &origin, -1, nullptr, 0);
    ssm_create(&target, &origin, 10, nullptr, 0);
    ssm_create(nullptr, &origin, 0, nullptr, 0);
    ssm_create(&target, nullptr, 0, nullptr, 0);
    EXPECT_EQ(Ssm_strike_count, 0);
    // One strike more than there are records: the last is refused and the count stays at the
    // limit.
    for (int i = 0; i < MAX_SSM_STRIKES + 1; i++) {
        ssm_create(&target, &origin, 0, nullptr, 0);
    }
    EXPECT_EQ(Ssm_strike_count, MAX_SSM_STRIKES);
}

TEST_F(SsmStrikeTest, TypeWithoutMissilesIsReleasedAtOnce)
{
    // The strike is accepted and takes a record; the first pass finds nothing to launch and frees
    // it without a frame being stepped.
    ssm_create(&target, &origin, 1, nullptr, 0);
    EXPECT_EQ(Ssm_strike_count, 1);
    ssm_process();
    EXPECT_EQ(Ssm_strike_count, 0);
}

ssm_strike_plan sample_plan(int index)
{
    ssm_strike_plan plan;
    // Cleared first because a later test compares the whole record with memcmp, including entries
    // that are not set below.
    memset(&plan, 0, sizeof(plan));
    plan.ssm_index = index;
    plan.target_pos = {10.0f, -20.0f, 3000.5f};
    for (int i = 0; i < 3; i++) {
        plan.delay_time[i] = timestamp(100 * (i + 1));
        plan.start_pos[i] = {(float)i, 2.5f * (float)i, -7.25f};
    }
    return plan;
}

TEST_F(SsmStrikeTest, GivenPlanIsUsedUnchanged)
{
    const ssm_strike_plan plan = sample_plan(0);
    ssm_create(&target, &origin, 0, &plan, 2);
    ASSERT_EQ(Ssm_strike_count, 1);
    const ssm_strike *s = Ssm_strikes_active.next;
    // The plan's target differs from the one passed beside it, (10, -20, 3000.5) against (0, 0,
    // 2000), so equality also shows that the plan's own target wins.
    EXPECT_EQ(memcmp(&s->plan, &plan, sizeof(plan)), 0);
    EXPECT_EQ(s->team, 2);
}

TEST_F(SsmStrikeTest, PlansWithTypesThatDoNotExistAreRefused)
{
    // The type passed beside the plan is a valid 0, so the refusal can only come from the index
    // inside the plan. 2 is the first index past the two types read.
    for (int bad : {-1, -100, 2, 10, 1 << 30}) {
        const ssm_strike_plan plan = sample_plan(bad);
        ssm_create(&target, &origin, 0, &plan, 0);
        EXPECT_EQ(Ssm_strike_count, 0) << bad;
    }
}

TEST_F(SsmStrikeTest, BrokenStrikeIsReleasedAndThePassMovesOn)
{
    ssm_create(&target, &origin, 0, nullptr, 0);
    ssm_create(&target, &origin, 0, nullptr, 0);
    ASSERT_EQ(Ssm_strike_count, 2);
    // Spoiled after creation, because ssm_create would refuse such an index. It is the first
    // strike in the list, so the pass meets it before the good one.
    Ssm_strikes_active.next->plan.ssm_index = -3;
    // The good strike after the broken one still runs.
    for (int frame = 0; frame < 80; frame++) {
        world.step(1, 0.05f);
        ssm_process();
    }
    EXPECT_EQ(Ssm_strike_count, 0);
    // Three missiles, all from the good strike: the broken one was released without launching.
    EXPECT_EQ(count_of("Strike Missile"), 3);
}

}  // namespace
}  // namespace specialtest
