// Kamikaze, tag, glow, escort, support-ship and sensor operators: kamikaze
// on ships, wings with ships still waiting and ships not yet arrived; tags
// at each level with a real artillery strike; glow-point banks; escort
// priorities by the exchange sort on chosen hulls; "set-support-ship"
// stopping at each failing step with the earlier fields kept, and a full
// anchor list; AWACS radius and primitive-sensor range read back by the
// AWACS code.
#include "sexp/sexp_capital_fixture.h"
#include "sexp/sexp_eval_test_util.h"

#include "hud/hudescort.h"
#include "hud/hudescort_internal.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "support/warning_sink.h"
#include "weapon/ssm.h"
#include "weapon/weapon_internal.h"
#include "sexp/sexp_internal.h"

#include <cstring>
#include <string>

namespace {

using sexpcapital::capital_row;
using sexpcapital::CapitalWorldTest;
using W = CapitalWorldTest;

// Runs one formula at a time against a world of ships, ships still to arrive and a capital ship,
// then reads the engine's own tables to see what changed. Many tests are tables of formulas with
// the expected state, and fresh() gives each loop case its own world, so ship references are taken
// after it. Some tests let other engine code act on the result, such as the parse code creating a
// ship or the AWACS code judging visibility. Global tables that the tests overwrite are copied in
// SetUp() and put back in TearDown().
const uint PF_KAMIKAZE = 0x4000;

class SexpEscortSupportTest : public CapitalWorldTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the copies show the tables as the test body finds them.
        CapitalWorldTest::SetUp();
        saved_support = Mission_info.support;
        saved_ssm_count = Ssm_info_count;
        // The whole array is copied, not just the first Ssm_info_count entries, because a test may
        // write an entry that the count did not cover.
        std::memcpy(saved_ssm, Ssm_info, sizeof(saved_ssm));
        saved_anchor_count = Num_anchor_names;
        std::memcpy(saved_anchors, Anchor_names, sizeof(saved_anchors));
    }
    void TearDown() override
    {
        Mission_info.support = saved_support;
        Ssm_info_count = saved_ssm_count;
        std::memcpy(Ssm_info, saved_ssm, sizeof(saved_ssm));
        Num_anchor_names = saved_anchor_count;
        std::memcpy(Anchor_names, saved_anchors, sizeof(saved_anchors));
        // Strikes refer to the strike table by index, so their state is set up again once the old
        // table is back and before the base fixture is taken down.
        ssm_level_init();
        CapitalWorldTest::TearDown();
    }

public:
    // Public because the row callbacks call these helpers through an E reference from inside a
    // class derived from E, where access to protected members would not compile.
    ai_info &ai(const char *name) { return Ai_info[ship_named(name).ai_index]; }
    void hull(const char *name, float fraction)
    {
        // The hull is set directly as a share of the ship's own maximum: with 0.2, a maximum of
        // 100 gives 20.
        obj_named(name).hull_strength = fraction * ship_named(name).ship_max_hull_strength;
    }
    static bool kamikaze(const ai_info &a) { return (a.flags & AI_FLAG_KAMIKAZE) != 0; }

    support_ship_info saved_support = {};
    int saved_ssm_count = 0;
    ssm_info saved_ssm[MAX_SSM_TYPES] = {};
    int saved_anchor_count = 0;
    char saved_anchors[MAX_ANCHOR_NAMES][NAME_LENGTH] = {};
};
using E = SexpEscortSupportTest;

// ---- kamikaze ------------------------------------------------------------------

TEST_F(SexpEscortSupportTest, KamikazeOnShipsWingsAndWaitingShips)
{
    const capital_row rows[] = {
        {nullptr, "( kamikaze 500 \"Alpha 1\" )",
         [](W &w) {
             E &e = static_cast<E &>(w);
             EXPECT_TRUE(E::kamikaze(e.ai("Alpha 1")));
             EXPECT_EQ(e.ai("Alpha 1").kamikaze_damage, 500);
             EXPECT_FALSE(E::kamikaze(e.ai("Alpha 2")));
         }},
        // Damage below 1 turns it off, as "not-kamikaze" does.
        {[](W &w) {
             E &e = static_cast<E &>(w);
             // Flag and damage are set by hand first, or the check for "off" would pass without
             // the formula doing a thing.
             e.ai("Alpha 1").flags |= AI_FLAG_KAMIKAZE;
             e.ai("Alpha 1").kamikaze_damage = 500;
         },
         "( kamikaze 0 \"Alpha 1\" )",
         [](W &w) {
             E &e = static_cast<E &>(w);
             EXPECT_FALSE(E::kamikaze(e.ai("Alpha 1")));
             EXPECT_EQ(e.ai("Alpha 1").kamikaze_damage, 0);
         }},
        {[](W &w) {
             E &e = static_cast<E &>(w);
             e.ai("Enemy 1").flags |= AI_FLAG_KAMIKAZE;
             e.ai("Enemy 1").kamikaze_damage = 500;
         },
         "( not-kamikaze \"Enemy 1\" )",
         [](W &w) {
             E &e = static_cast<E &>(w);
             EXPECT_FALSE(E::kamikaze(e.ai("Enemy 1")));
             EXPECT_EQ(e.ai("Enemy 1").kamikaze_damage, 0);
         }},
        // A wing: its present ships and its ships still waiting to arrive.
        {[](W &) { W::pobj("Beta 1").wing = 0; }, "( kamikaze 250 \"Alpha\" )",
         [](W &w) {
             E &e = static_cast<E &>(w);
             // Beta 1 was moved into wing 0, the wing the formula calls "Alpha". Alpha 1 and Alpha
             // 2 have an ai_info to mark; Beta 1 has not arrived, so its flag and damage go into
             // its parse object.
             EXPECT_TRUE(E::kamikaze(e.ai("Alpha 1")));
             EXPECT_TRUE(E::kamikaze(e.ai("Alpha 2")));
             EXPECT_EQ(e.ai("Alpha 2").kamikaze_damage, 250);
             EXPECT_TRUE(W::pobj("Beta 1").flags & PF_KAMIKAZE);
             EXPECT_FLOAT_EQ(W::pobj("Beta 1").kamikaze_damage, 250.0f);
             EXPECT_FALSE(E::kamikaze(e.ai("Enemy 1")));
         }},
        {[](W &w) {
             E &e = static_cast<E &>(w);
             W::pobj("Beta 1").wing = 0;
             W::pobj("Beta 1").flags |= PF_KAMIKAZE;
             W::pobj("Beta 1").kamikaze_damage = 250.0f;
             e.ai("Alpha 1").flags |= AI_FLAG_KAMIKAZE;
         },
         "( not-kamikaze \"Alpha\" )",
         [](W &w) {
             E &e = static_cast<E &>(w);
             EXPECT_FALSE(E::kamikaze(e.ai("Alpha 1")));
             EXPECT_FALSE(W::pobj("Beta 1").flags & PF_KAMIKAZE);
             EXPECT_FLOAT_EQ(W::pobj("Beta 1").kamikaze_damage, 0.0f);
         }},
        // A ship still to arrive: its parse object.
        {nullptr, "( kamikaze 300 \"Beta 1\" \"Enemy 1\" )",
         [](W &w) {
             E &e = static_cast<E &>(w);
             EXPECT_TRUE(W::pobj("Beta 1").flags & PF_KAMIKAZE);
             EXPECT_FLOAT_EQ(W::pobj("Beta 1").kamikaze_damage, 300.0f);
             EXPECT_TRUE(E::kamikaze(e.ai("Enemy 1")));
         }},
        // A ship that was destroyed is passed over.
        {[](W &) { W::log_at(0.5, LOG_SHIP_DESTROYED, "Alpha 2"); }, "( kamikaze 300 \"Alpha 2\" )",
         [](W &w) { EXPECT_FALSE(E::kamikaze(static_cast<E &>(w).ai("Alpha 2"))); }},
    };
    run_capital_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpEscortSupportTest, AWaitingShipMarkedKamikazeArrivesAsOne)
{
    run("( kamikaze 300 \"Beta 1\" )");
    // Creating the ship from its parse object is what carries the mark over: PF_KAMIKAZE becomes
    // AI_FLAG_KAMIKAZE and the damage 300.0 becomes the integer 300.
    const int objnum = parse_object_create(&pobj("Beta 1"));
    ASSERT_GE(objnum, 0);
    const ai_info &a = Ai_info[Ships[obj_array[objnum].instance].ai_index];
    EXPECT_TRUE(kamikaze(a));
    EXPECT_EQ(a.kamikaze_damage, 300);
}

// ---- tags ------------------------------------------------------------------------

TEST_F(SexpEscortSupportTest, TagsAtEachLevelAndArtillery)
{
    // The strike table is cut down to one known entry, so a found strike has index 0. The entry is
    // zeroed before its fields are filled, which leaves no values from the old table in the fields
    // not named here.
    Ssm_info_count = 1;
    std::memset(&Ssm_info[0], 0, sizeof(Ssm_info[0]));
    std::strcpy(Ssm_info[0].name, "Test Strike");
    Ssm_info[0].count = 1;
    Ssm_info[0].weapon_class = weapon_class_lookup_by_name("Test Missile");
    Ssm_info[0].warp_radius = 10.0f;
    Ssm_info[0].warp_time = 1.0f;
    Ssm_info[0].radius = 50.0f;
    ASSERT_GE(Ssm_info[0].weapon_class, 0);

    struct tag_case {
        const char *formula;
        float tag_left;
        float level2_left;
        bool stamped;  // the first-tag time is now set
        int strikes;
    };
    // A time left of -1 stands for no tag. Level 1 fills tag_left, level 2 fills level2_tag_left,
    // and level 3 fills neither but starts a strike.
    const tag_case cases[] = {
        {"( ship-tag \"Enemy 1\" 1 15 )", 15.0f, -1.0f, true, 0},
        {"( ship-tag \"Enemy 1\" 2 20 )", -1.0f, 20.0f, true, 0},
        {"( ship-tag \"Enemy 1\" 3 5 \"Test Strike\" 100 200 300 )", -1.0f, -1.0f, true, 1},
        // Level 3 without its point, or with an unknown strike: nothing at all.
        {"( ship-tag \"Enemy 1\" 3 5 )", -1.0f, -1.0f, false, 0},
        {"( ship-tag \"Enemy 1\" 3 5 \"Test Strike\" 100 200 )", -1.0f, -1.0f, false, 0},
        {"( ship-tag \"Enemy 1\" 3 5 \"No Strike\" 100 200 300 )", -1.0f, -1.0f, false, 0},
        // Another level only stamps the time.
        {"( ship-tag \"Enemy 1\" 7 5 )", -1.0f, -1.0f, true, 0},
        {"( ship-tag \"Nobody\" 1 15 )", -1.0f, -1.0f, false, 0},
    };
    for (const tag_case &c : cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        // Each case needs to begin with no running strikes, since Ssm_strike_count is compared
        // below as an absolute number.
        ssm_level_init();
        ship &e = ship_named("Enemy 1");
        e.tag_left = -1.0f;
        e.level2_tag_left = -1.0f;
        e.time_first_tagged = 0;
        run(c.formula, true);
        EXPECT_FLOAT_EQ(e.tag_left, c.tag_left);
        EXPECT_FLOAT_EQ(e.level2_tag_left, c.level2_left);
        // Zero stands for never tagged, so this tells the two outcomes apart only while
        // mission_time is not zero.
        EXPECT_EQ(e.time_first_tagged, c.stamped ? mission_time : 0);
        EXPECT_EQ(Ssm_strike_count, c.strikes);
        if (c.strikes) {
            const ssm_strike *s = Ssm_strikes_active.next;
            // Ssm_strikes_active is the head of a ring: when next points back at the head, the
            // list is empty and there is no strike to read.
            ASSERT_NE(s, &Ssm_strikes_active);
            EXPECT_EQ(s->plan.ssm_index, 0);
            EXPECT_FLOAT_EQ(s->plan.target_pos.z, obj_named("Enemy 1").pos.z);
        }
    }

    // The first tag's time stays; untagging clears both times left.
    fresh();
    ship &e = ship_named("Enemy 1");
    e.time_first_tagged = 1234;
    run("( ship-tag \"Enemy 1\" 1 15 )");
    EXPECT_EQ(e.time_first_tagged, 1234);
    // The formula above has set only tag_left; level2_tag_left is given a value here so that the
    // untag has both to clear.
    e.level2_tag_left = 8.0f;
    run("( ship-untag \"Enemy 1\" )");
    EXPECT_FLOAT_EQ(e.tag_left, -1.0f);
    EXPECT_FLOAT_EQ(e.level2_tag_left, -1.0f);

    // A ship of the name that departed is not tagged.
    fresh();
    // The ship still exists in the world, so the log entry alone decides that it is passed over.
    W::log_at(0.5, LOG_SHIP_DEPARTED, "Enemy 1");
    ship_named("Enemy 1").tag_left = -1.0f;
    run("( ship-tag \"Enemy 1\" 1 15 )");
    EXPECT_FLOAT_EQ(ship_named("Enemy 1").tag_left, -1.0f);
}

// ---- glow-point banks ----------------------------------------------------------------

TEST_F(SexpEscortSupportTest, GlowPointBanksByNumberSkippingBanksTheModelLacks)
{
    // The rows rely on exactly two banks, numbered 0 and 1: that makes 2 the first number past the
    // end and -1 the last one before the start.
    ASSERT_EQ(capital().glow_bank_active_count, 2);
    const capital_row rows[] = {
        {[](W &w) { w.capital().glow_bank_active[0] = w.capital().glow_bank_active[1] = 0; },
         "( activate-glow-point-bank \"Capital 1\" 0 2 )",
         [](W &w) {
             EXPECT_EQ(w.capital().glow_bank_active[0], 1);
             EXPECT_EQ(w.capital().glow_bank_active[1], 0);
         }},
        {[](W &w) { w.capital().glow_bank_active[0] = w.capital().glow_bank_active[1] = 1; },
         "( deactivate-glow-point-bank \"Capital 1\" -1 1 )",
         [](W &w) {
             EXPECT_EQ(w.capital().glow_bank_active[0], 1);
             // The -1 ahead of it in the formula is skipped and does not end the list: bank 1 is
             // still switched off.
             EXPECT_EQ(w.capital().glow_bank_active[1], 0);
         },
         true},
        // Dying ships count.
        {[](W &w) {
             w.capital().flags |= SHIP_DYING;
             w.capital().glow_bank_active[0] = w.capital().glow_bank_active[1] = 1;
         },
         "( deactivate-glow-point-bank \"Capital 1\" 0 1 )",
         [](W &w) {
             EXPECT_EQ(w.capital().glow_bank_active[0], 0);
             EXPECT_EQ(w.capital().glow_bank_active[1], 0);
         }},
        // A fighter without banks: nothing to change.
        {nullptr, "( activate-glow-point-bank \"Alpha 1\" 0 )",
         [](W &w) { EXPECT_EQ(w.ship_named("Alpha 1").glow_bank_active_count, 0); }},
    };
    run_capital_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// ---- escort list ------------------------------------------------------------------------

bool on_escort_list(int objnum)
{
    // Only the first Num_escort_ships entries are in use; anything after them may be left over
    // from an earlier list.
    for (int i = 0; i < Num_escort_ships; i++) {
        if (Escort_ships[i].objnum == objnum) {
            return true;
        }
    }
    return false;
}

TEST_F(SexpEscortSupportTest, AddRemoveEscortUsesTheNumberAsAFlag)
{
    hud_escort_clear();
    // The 7 is read as nonzero, meaning "add", and not as a priority; the 0 further down removes
    // the ship.
    run("( add-remove-escort \"Capital 1\" 7 )");
    EXPECT_TRUE(capital().flags & SHIP_ESCORT);
    EXPECT_TRUE(on_escort_list(capital_obj));
    run("( add-remove-escort \"Capital 1\" 0 )");
    EXPECT_FALSE(capital().flags & SHIP_ESCORT);
    EXPECT_FALSE(on_escort_list(capital_obj));
    run("( add-remove-escort \"Nobody\" 1 )", true);
    EXPECT_EQ(Num_escort_ships, 0);
}

TEST_F(SexpEscortSupportTest, DamagedEscortPriorityGivesTheMostDamagedTheFirst)
{
    struct priority_case {
        float a1, a2, e1;
        int p_a1, p_a2, p_e1;
    };
    // The ship with the lowest share of hull gets 90 and the others 10. In the first case Alpha 2
    // at 0.2 wins over 0.5 and 0.7; with all three at 1.0 there is no damaged ship, so nobody gets
    // 90.
    const priority_case cases[] = {
        {0.5f, 0.2f, 0.7f, 10, 90, 10},
        {0.2f, 0.5f, 0.7f, 90, 10, 10},
        {0.7f, 0.5f, 0.2f, 10, 10, 90},
        {1.0f, 1.0f, 1.0f, 10, 10, 10},
        // Equal damage: the first of them keeps the first priority.
        {0.4f, 0.4f, 1.0f, 90, 10, 10},
    };
    for (const priority_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a1 << " " << c.a2 << " " << c.e1);
        fresh();
        hud_escort_clear();
        hull("Alpha 1", c.a1);
        hull("Alpha 2", c.a2);
        hull("Enemy 1", c.e1);
        run("( damaged-escort-priority 90 10 \"Alpha 1\" \"Alpha 2\" \"Enemy 1\" )");
        EXPECT_EQ(ship_named("Alpha 1").escort_priority, c.p_a1);
        EXPECT_EQ(ship_named("Alpha 2").escort_priority, c.p_a2);
        EXPECT_EQ(ship_named("Enemy 1").escort_priority, c.p_e1);
        for (const char *name : {"Alpha 1", "Alpha 2", "Enemy 1"}) {
            EXPECT_TRUE(ship_named(name).flags & SHIP_ESCORT) << name;
        }
    }
    // Ships gone or not here are passed over.
    fresh();
    hud_escort_clear();
    W::log_at(0.5, LOG_SHIP_DESTROYED, "Alpha 2");
    // 3 is neither of the two priorities, so it shows that the ship was left alone. At 0.1 it
    // would be the most damaged if it counted, so Alpha 1 at 0.6 gets 90 only because Alpha 2 is
    // passed over.
    ship_named("Alpha 2").escort_priority = 3;
    hull("Alpha 2", 0.1f);
    hull("Alpha 1", 0.6f);
    run("( damaged-escort-priority 90 10 \"Alpha 2\" \"Beta 1\" \"Alpha 1\" )");
    EXPECT_EQ(ship_named("Alpha 2").escort_priority, 3);
    EXPECT_EQ(ship_named("Alpha 1").escort_priority, 90);
}

TEST_F(SexpEscortSupportTest, DamagedEscortPriorityAllUsesTheExchangeSort)
{
    // The result for equal hulls depends on the order of the ship slots, so the order assumed by
    // the cases is checked first.
    ASSERT_LT(shipnum_of(alpha1), shipnum_of(alpha2));
    ASSERT_LT(shipnum_of(alpha2), shipnum_of(enemy1));
    struct all_case {
        const char *formula;
        float a1, a2, e1;
        int p_a1, p_a2, p_e1;
    };
    // Priorities are dealt out from the weakest hull up, and the last one repeats when ships
    // outnumber them: with 10 and 5, the hull at 0.2 gets 10, those at 0.5 and 0.7 both get 5.
    // With two equal hulls the order A, B, C turns into C, B, A, so Alpha 1 gets 10; a stable sort
    // would have given it 20.
    const all_case cases[] = {
        {"( damaged-escort-priority-all 10 5 )", 0.5f, 0.2f, 0.7f, 5, 10, 5},
        {"( damaged-escort-priority-all 30 20 10 )", 0.5f, 0.2f, 0.7f, 20, 30, 10},
        // Two equal hulls in slot order A, B and a weaker C after them:
        // C swaps with A first, leaving B ahead of A.
        {"( damaged-escort-priority-all 30 20 10 )", 0.5f, 0.5f, 0.2f, 10, 20, 30},
        {"( damaged-escort-priority-all 7 )", 0.1f, 0.2f, 0.3f, 7, 7, 7},
    };
    for (const all_case &c : cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        hud_escort_clear();
        // This operator takes no names and picks ships by SHIP_ESCORT, so the capital must lose
        // the flag or it would take one of the priorities.
        capital().flags &= ~SHIP_ESCORT;
        for (const char *name : {"Alpha 1", "Alpha 2", "Enemy 1"}) {
            ship_named(name).flags |= SHIP_ESCORT;
        }
        hull("Alpha 1", c.a1);
        hull("Alpha 2", c.a2);
        hull("Enemy 1", c.e1);
        run(c.formula);
        EXPECT_EQ(ship_named("Alpha 1").escort_priority, c.p_a1);
        EXPECT_EQ(ship_named("Alpha 2").escort_priority, c.p_a2);
        EXPECT_EQ(ship_named("Enemy 1").escort_priority, c.p_e1);
        // The list was rebuilt from the flagged ships.
        EXPECT_EQ(Num_escort_ships, Max_escort_ships < 3 ? Max_escort_ships : 3);
        EXPECT_FALSE(on_escort_list(capital_obj));
    }
    // No escort ship at all: the list is still rebuilt (empty).
    fresh();
    hud_escort_clear();
    for (int i = 0; i < MAX_SHIPS; i++) {
        Ships[i].flags &= ~SHIP_ESCORT;
    }
    run("( damaged-escort-priority-all 10 )");
    EXPECT_EQ(Num_escort_ships, 0);
}

// ---- support ship ---------------------------------------------------------------------------

TEST_F(SexpEscortSupportTest, SetSupportShipWritesEachStepBeforeCheckingTheNext)
{
    // After a failed step the fields behind it must still hold these values: "Nowhere" fails at
    // once and leaves all six checked fields as they are here.
    const support_ship_info start = {0, -1, 0, -1, 0.0f, 0.0f, -1, -1, 0, 0};
    const int alpha1_anchor = mission_anchor_get_or_add("Alpha 1");
    const int enemy1_anchor = mission_anchor_get_or_add("Enemy 1");
    const int support_class = ship_class_lookup_by_name("Test Support");
    ASSERT_GE(support_class, 0);
    struct support_case {
        const char *formula;
        int arrival_location, arrival_anchor, departure_location, departure_anchor, ship_class, max;
        const char *warning;  // null: none
    };
    // Arrival and departure number their places separately: a docking bay is 3 as an arrival place
    // but 1 as a departure place. In the "In front of ship" case the arrival is stored as 2 with
    // its anchor, then "Near Ship" fails as a departure place and the rest keeps its starting
    // value.
    const support_case cases[] = {
        {"( set-support-ship \"Near Ship\" \"Alpha 1\" \"Docking Bay\" \"Enemy 1\" \"Test Support\" 3 )", 1,
         alpha1_anchor, 1, enemy1_anchor, support_class, 3, nullptr},
        {"( set-support-ship \"docking bay\" \"Alpha 1\" \"hyperspace\" \"Enemy 1\" \"<any support ship class>\" -1 )", 3,
         alpha1_anchor, 0, enemy1_anchor, -1, -1, nullptr},
        // "<no anchor>" sends it through hyperspace and keeps the anchor.
        {"( set-support-ship \"Near Ship\" \"<no anchor>\" \"Docking Bay\" \"<no anchor>\" \"Test Support\" 0 )", 0, -1,
         0, -1, support_class, 0, nullptr},
        {"( set-support-ship \"Nowhere\" \"Alpha 1\" \"Docking Bay\" \"Enemy 1\" \"Test Support\" 3 )", 0, -1, 0, -1, -1,
         -1, "Support ship arrival location 'Nowhere' not found.\n"},
        {"( set-support-ship \"In front of ship\" \"Alpha 1\" \"Near Ship\" \"Enemy 1\" \"Test Support\" 3 )", 2,
         alpha1_anchor, 0, -1, -1, -1, "Support ship departure location 'Near Ship' not found.\n"},
        {"( set-support-ship \"Near Ship\" \"Alpha 1\" \"Docking Bay\" \"Enemy 1\" \"Junk Class\" 3 )", 1,
         alpha1_anchor, 1, enemy1_anchor, -1, -1, "Support ship class 'Junk Class' not found.\n"},
        {"( set-support-ship \"Near Ship\" \"Alpha 1\" \"Docking Bay\" \"Enemy 1\" \"Test Fighter\" 3 )", 1,
         alpha1_anchor, 1, enemy1_anchor, -1, -1, "Ship Test Fighter is not a support ship!"},
    };
    for (const support_case &c : cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        // Set again for each case, or a value from the case before could pass for one written by
        // this formula.
        Mission_info.support = start;
        // The recorder must exist before run() and lives for one pass of the loop, so it sees this
        // formula's warnings only.
        testutil::WarningRecorder warnings;
        run(c.formula, true);
        const support_ship_info &s = Mission_info.support;
        EXPECT_EQ(s.arrival_location, c.arrival_location);
        EXPECT_EQ(s.arrival_anchor, c.arrival_anchor);
        EXPECT_EQ(s.departure_location, c.departure_location);
        EXPECT_EQ(s.departure_anchor, c.departure_anchor);
        EXPECT_EQ(s.ship_class, c.ship_class);
        EXPECT_EQ(s.max_support_ships, c.max);
        if (c.warning) {
            EXPECT_EQ(warnings.count(c.warning), 1) << warnings.joined();
        } else {
            EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
        }
    }
}

TEST_F(SexpEscortSupportTest, SetSupportShipWithAFullAnchorListStoresNoAnchor)
{
    // The names already present stay and the free places are filled up. The formula below expects
    // "Anchor 3" at index 3, which needs no more than three names in the list at the start.
    for (int i = Num_anchor_names; i < MAX_ANCHOR_NAMES; i++) {
        snprintf(Anchor_names[i], NAME_LENGTH, "Anchor %d", i);
    }
    Num_anchor_names = MAX_ANCHOR_NAMES;
    // 5 looks like a real index, so the -1 expected below proves that the field was written and
    // not just left alone.
    Mission_info.support.arrival_anchor = 5;
    testutil::WarningRecorder warnings;
    run("( set-support-ship \"Near Ship\" \"Brand New\" \"Docking Bay\" \"Anchor 3\" \"Test Support\" 2 )", true);
    EXPECT_EQ(Num_anchor_names, MAX_ANCHOR_NAMES);
    EXPECT_EQ(Mission_info.support.arrival_location, 1);
    EXPECT_EQ(Mission_info.support.arrival_anchor, -1);
    EXPECT_TRUE(warnings.contains("Brand New")) << warnings.joined();
    // A name already listed is still found, and the later steps run.
    EXPECT_EQ(Mission_info.support.departure_anchor, 3);
    EXPECT_EQ(Mission_info.support.max_support_ships, 2);
}

// ---- sensors ----------------------------------------------------------------------------------

TEST_F(SexpEscortSupportTest, AwacsRadiusIsReadBackByTheAwacsCode)
{
    // "Enemy 1" is stealthy: "Alpha 1" sees it only within reach of the
    // capital's AWACS sensor, some 2200 units from it.
    ship_named("Enemy 1").flags2 |= SHIP2_STEALTH;
    awacs_level_init();
    awacs_process();
    const object &enemy = obj_named("Enemy 1");
    const ship &viewer = ship_named("Alpha 1");
    EXPECT_FLOAT_EQ(cap_subsys("sensors")->awacs_radius, 1000.0f);
    // The radius of 1000 falls short of the 2200 units, and a negative level means not seen.
    EXPECT_LT(awacs_get_level(&enemy, &viewer, 1), 0.0f);

    run("( awacs-set-radius \"Capital 1\" \"sensors\" 3000 )");
    EXPECT_FLOAT_EQ(cap_subsys("sensors")->awacs_radius, 3000.0f);
    // 3000 reaches past 2200. There is no further awacs_process() in this test, so the new radius
    // has to count without one.
    EXPECT_GT(awacs_get_level(&enemy, &viewer, 1), 1.0f);

    // Subsystems without the AWACS flag, and unknown names, are left alone.
    const float engine_radius = cap_subsys("engine01")->awacs_radius;
    run("( awacs-set-radius \"Capital 1\" \"engine01\" 5000 )", true);
    EXPECT_FLOAT_EQ(cap_subsys("engine01")->awacs_radius, engine_radius);
    run("( awacs-set-radius \"Capital 1\" \"bogus\" 5000 )", true);
    run("( awacs-set-radius \"Nobody\" \"sensors\" 5000 )", true);
    EXPECT_FLOAT_EQ(cap_subsys("sensors")->awacs_radius, 3000.0f);
}

TEST_F(SexpEscortSupportTest, PrimitiveSensorRangeIsReadBackByTheAwacsCode)
{
    // "Alpha 1" with primitive sensors sees "Enemy 1", 1000 away, only
    // within its range.
    ship &viewer = ship_named("Alpha 1");
    viewer.flags2 |= SHIP2_PRIMITIVE_SENSORS;
    const object &enemy = obj_named("Enemy 1");
    run("( primitive-sensors-set-range \"Alpha 1\" 500 )");
    EXPECT_EQ(viewer.primitive_sensor_range, 500);
    EXPECT_LT(awacs_get_level(&enemy, &viewer, 1), 0.0f);
    run("( primitive-sensors-set-range \"Alpha 1\" 2500 )");
    EXPECT_EQ(viewer.primitive_sensor_range, 2500);
    EXPECT_GT(awacs_get_level(&enemy, &viewer, 1), 0.0f);

    // A ship of the name that departed keeps its range.
    W::log_at(0.5, LOG_SHIP_DEPARTED, "Alpha 1");
    // The last range stored was 2500, so a 100 written by this formula would show in the check.
    run("( primitive-sensors-set-range \"Alpha 1\" 100 )");
    EXPECT_EQ(viewer.primitive_sensor_range, 2500);
}

TEST_F(SexpEscortSupportTest, HelpRowsForEveryOperator)
{
    sexptest::expect_help_rows({"kamikaze", "not-kamikaze", "ship-tag", "activate-glow-point-bank",
                                "deactivate-glow-point-bank", "add-remove-escort", "damaged-escort-priority",
                                "damaged-escort-priority-all", "set-support-ship", "awacs-set-radius",
                                "primitive-sensors-set-range"});
    // The table is indexed by position, while the help lookup takes the operator's value, hence
    // the two steps. "ship-untag" is listed but has no help text, so null is the expected answer.
    const int untag = sexp_operator_index("ship-untag");
    ASSERT_GE(untag, 0);
    EXPECT_EQ(sexp_operator_help_text(Sexp_operators[untag].value), nullptr);
}

}  // namespace
