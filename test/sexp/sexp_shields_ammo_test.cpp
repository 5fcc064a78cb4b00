// Shield, ammunition and secondary-preference operators: weak quadrants of
// small ships only, ammunition percentages per bank and averaged over all
// banks (energy primaries count as full, banks that started empty as 0),
// and the AI's table of secondary preferences.
#include "sexp/sexp_query_fixture.h"

#include "ai/ai.h"
#include "mission/missionlog.h"
#include "sexp/sexp_internal.h"

#include <cstring>

namespace {

using sexpquery::query_row;
using sexpquery::QueryWorldTest;

using W = QueryWorldTest;

class SexpShieldsAmmoTest : public QueryWorldTest {
protected:
    // The class of every present ship ("Test Fighter" and "Test Enemy")
    // carries only these class flags.
    static void class_flags(W &w, uint flags)
    {
        Ship_classes[w.class_of("Test Fighter")].flags = flags;
        Ship_classes[w.class_of("Test Enemy")].flags = flags;
    }
    // The fighter "Alpha 1" with one laser bank and one ballistic bank at
    // half its start ammunition; missiles at 1/3 and 2/3 of theirs.
    static void mixed_banks(W &w)
    {
        w.primaries(w.alpha1, {{w.weapon_of("Test Laser"), 0, 0}, {w.weapon_of("Test Gun"), 50, 100}});
        w.secondaries(w.alpha1, {{w.weapon_of("Test Missile"), 10, 30}, {w.weapon_of("Test Missile"), 20, 30}});
    }
};

TEST_F(SexpShieldsAmmoTest, ShieldQuadLow)
{
    // Each quadrant of our fighters holds at most 300 / 4 = 75.
    auto one_weak = [](W &w) { w.quadrants(w.alpha1, 75.0f, 75.0f, 30.0f, 75.0f); };
    const query_row rows[] = {
        // The percentage is an upper bound: 100 holds for full quadrants.
        {nullptr, "( shield-quad-low \"Alpha 1\" 100 )", 1, 1, 1},
        {nullptr, "( shield-quad-low \"Alpha 1\" 99 )", 1, 0, 0},
        {one_weak, "( shield-quad-low \"Alpha 1\" 40 )", 1, 1, 1},
        {one_weak, "( shield-quad-low \"Alpha 1\" 39 )", 1, 0, 0},
        {[](W &w) { w.quadrants(w.alpha1, 75.0f, 75.0f, 75.0f, 0.0f); }, "( shield-quad-low \"Alpha 1\" 0 )", 1, 1,
         1},
        // Support ships, bombers and escape pods answer like fighters.
        {[](W &w) { class_flags(w, SCF_SUPPORT); }, "( shield-quad-low \"Alpha 1\" 100 )", 1, 1, 1},
        {[](W &w) { class_flags(w, SCF_BOMBER); }, "( shield-quad-low \"Alpha 1\" 100 )", 1, 1, 1},
        {[](W &w) { class_flags(w, SCF_ESCAPEPOD); }, "( shield-quad-low \"Alpha 1\" 100 )", 1, 1, 1},
        // Any other class never does, however weak its shields.
        {[](W &w) {
             class_flags(w, SCF_CRUISER);
             w.quadrants(w.enemy1, 0.0f, 0.0f, 0.0f, 0.0f);
         },
         "( shield-quad-low \"Enemy 1\" 100 )", 1, 0, 0},
        {[](W &w) { class_flags(w, 0); }, "( shield-quad-low \"Enemy 1\" 100 )", 1, 0, 0},
        // A ship without shield strength has no quadrant to compare.
        {[](W &w) {
             w.ship_at(w.alpha1).ship_max_shield_strength = 0.0f;
             w.quadrants(w.alpha1, 0.0f, 0.0f, 0.0f, 0.0f);
         },
         "( shield-quad-low \"Alpha 1\" 100 )", 1, 0, 0},
        // Ships that are not here.
        {nullptr, "( shield-quad-low \"Beta 1\" 100 )", 1, 0, 0},
        {[](W &w) { w.ship_at(w.alpha1).flags |= SHIP_DYING; }, "( shield-quad-low \"Alpha 1\" 100 )", 1, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShieldsAmmoTest, AmmunitionPercentages)
{
    const query_row rows[] = {
        // Averages: (100 + 50) / 2 and (33 + 66) / 2.
        {mixed_banks, "( primary-ammo-pct \"Alpha 1\" 3 )", 1, 75, 1},
        {mixed_banks, "( secondary-ammo-pct \"Alpha 1\" 4 )", 1, 49, 1},
        // One bank each.
        {mixed_banks, "( primary-ammo-pct \"Alpha 1\" 0 )", 1, 100, 1},
        {mixed_banks, "( primary-ammo-pct \"Alpha 1\" 1 )", 1, 50, 1},
        {mixed_banks, "( secondary-ammo-pct \"Alpha 1\" 0 )", 1, 33, 1},
        {mixed_banks, "( secondary-ammo-pct \"Alpha 1\" 1 )", 1, 66, 1},
        {mixed_banks, "( secondary-ammo-pct \"Alpha 1\" ( + 1 0 ) )", 1, 66, 1},
        // Banks the ship does not have.
        {mixed_banks, "( primary-ammo-pct \"Alpha 1\" 2 )", 1, 0, 0},
        {mixed_banks, "( primary-ammo-pct \"Alpha 1\" -1 )", 1, 0, 0},
        {mixed_banks, "( secondary-ammo-pct \"Alpha 1\" 2 )", 1, 0, 0},
        {mixed_banks, "( secondary-ammo-pct \"Alpha 1\" 3 )", 1, 0, 0},
        {mixed_banks, "( secondary-ammo-pct \"Alpha 1\" 5 )", 1, 0, 0},
        {mixed_banks, "( primary-ammo-pct \"Alpha 1\" 4 )", 1, 0, 0},
        // Energy primaries only: always full.
        {[](W &w) { w.primaries(w.alpha1, {{w.weapon_of("Test Laser"), 0, 0}}); },
         "( primary-ammo-pct \"Alpha 1\" 3 )", 1, 100, 1},
        // A bank that started empty counts as 0 %, alone and in the average.
        {[](W &w) { w.secondaries(w.alpha1, {{w.weapon_of("Test Missile"), 5, 0}}); },
         "( secondary-ammo-pct \"Alpha 1\" 0 )", 1, 0, 0},
        {[](W &w) {
             w.secondaries(w.alpha1, {{w.weapon_of("Test Missile"), 0, 0}, {w.weapon_of("Test Missile"), 8, 8}});
         },
         "( secondary-ammo-pct \"Alpha 1\" 4 )", 1, 50, 1},
        {[](W &w) { w.primaries(w.alpha1, {{w.weapon_of("Test Gun"), 7, 0}}); }, "( primary-ammo-pct \"Alpha 1\" 3 )",
         1, 0, 0},
        // A ship without banks of the kind asked.
        {[](W &w) { w.secondaries(w.alpha1, {}); }, "( secondary-ammo-pct \"Alpha 1\" 4 )", 1, 0, 0},
        {[](W &w) { w.primaries(w.alpha1, {}); }, "( primary-ammo-pct \"Alpha 1\" 3 )", 1, 0, 0},
        {[](W &w) { w.primaries(w.alpha1, {}); }, "( primary-ammo-pct \"Alpha 1\" 0 )", 1, 0, 0},
        // A ship that is not here.
        {mixed_banks, "( primary-ammo-pct \"Beta 1\" 3 )", 1, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// The preference table after a formula: {team, weapon class, count, ship}.
TEST_F(SexpShieldsAmmoTest, GoodSecondaryTime)
{
    const int torpedo = weapon_of("Test Torpedo");
    ASSERT_GE(torpedo, 0);
    EXPECT_EQ(eval_at_any("( good-secondary-time \"Hostile\" 2 \"Test Torpedo\" \"Alpha 1\" )"), 1);
    const ai_good_secondary &first = Ai_good_secondaries[0];
    EXPECT_EQ(first.team, iff_lookup_by_name("Hostile"));
    EXPECT_EQ(first.weapon_class, torpedo);
    EXPECT_EQ(first.seconds, 2);
    ASSERT_NE(first.ship_name, nullptr);
    EXPECT_STREQ(first.ship_name, "Alpha 1");
    EXPECT_EQ(Ai_good_secondaries[1].weapon_class, -1);

    // An unknown weapon adds nothing; an unknown team is -1 (names the
    // checker refuses, which "<argument>" can still bring in).
    EXPECT_EQ(sexp_eval(read("( good-secondary-time \"Hostile\" 2 \"No Such Weapon\" \"Alpha 1\" )")), 1);
    EXPECT_EQ(Ai_good_secondaries[1].weapon_class, -1);
    EXPECT_EQ(sexp_eval(read("( good-secondary-time \"Nobody\" 1 \"Test Torpedo\" \"Alpha 2\" )")), 1);
    EXPECT_EQ(Ai_good_secondaries[1].team, -1);
    EXPECT_EQ(Ai_good_secondaries[1].weapon_class, torpedo);

    // Against a ship that has departed or been destroyed: nothing.
    log_at(1, LOG_SHIP_DEPARTED, "Enemy 1");
    log_at(1, LOG_SHIP_DESTROYED, "Alpha 2");
    EXPECT_EQ(eval_at_any("( good-secondary-time \"Hostile\" 2 \"Test Torpedo\" \"Enemy 1\" )"), 1);
    EXPECT_EQ(eval_at_any("( good-secondary-time \"Hostile\" 2 \"Test Torpedo\" \"Alpha 2\" )"), 1);
    EXPECT_EQ(Ai_good_secondaries[2].weapon_class, -1);
}

TEST_F(SexpShieldsAmmoTest, TheEleventhPreferenceIsDropped)
{
    const int torpedo = weapon_of("Test Torpedo");
    for (int i = 1; i <= MAX_AI_GOOD_SECONDARIES + 1; i++) {
        char formula[128];
        snprintf(formula, sizeof(formula), "( good-secondary-time \"Hostile\" %d \"Test Torpedo\" \"Alpha 1\" )", i);
        EXPECT_EQ(eval_at_any(formula), 1);
    }
    ASSERT_EQ(MAX_AI_GOOD_SECONDARIES, 10);
    for (int i = 0; i < MAX_AI_GOOD_SECONDARIES; i++) {
        EXPECT_EQ(Ai_good_secondaries[i].weapon_class, torpedo) << i;
        EXPECT_EQ(Ai_good_secondaries[i].seconds, i + 1) << i;
    }
}

TEST_F(SexpShieldsAmmoTest, EveryOperatorHasHelp)
{
    for (int op : {OP_SHIELD_QUAD_LOW, OP_PRIMARY_AMMO_PCT, OP_SECONDARY_AMMO_PCT, OP_GOOD_SECONDARY_TIME}) {
        const char *help = sexp_operator_help_text(op);
        ASSERT_NE(help, nullptr) << std::hex << op;
        EXPECT_GT(strlen(help), 40u);
    }
}

}  // namespace
