// Class and model change of a ship in play: kept fractions, floors and
// overrides, and everything the new class brings with it.

#include "shiprender_fixture.h"

#include "parse/sexp.h"
#include "physics/physics.h"
#include "ship/ets.h"
#include "corvessan2/frametime_internal.h"

#include <cstdio>
#include <vector>

namespace {

using shiprendertest::CRUISER_MODEL;
using shiprendertest::FIGHTER_MODEL;
using shiprendertest::ship_class_entry;
using shiprendertest::ShipRenderTest;

// Begins with one live Fighter, in objnum and shipnum, and a Cruiser class that differs from it in
// model, strengths, AI class, trails and subsystems, so that a value left over from the old class
// can be told apart.
class ShipChange : public ShipRenderTest {
protected:
    void SetUp() override
    {
        ShipRenderTest::SetUp();
        for (int i = 0; i < 4; i++) {
            for (int k = 0; k < AI_SKILL_LEVELS; k++) {
                // Accuracy differs by class and by skill level, so a value taken from the wrong
                // one shows up: class 3 at skill level 2 has 0.4 + 0.02 = 0.42. Evasion differs by
                // class alone.
                classes_[i].accuracy[k] = 0.1f * (float)(i + 1) + 0.01f * (float)k;
                classes_[i].evasion[k] = 0.2f * (float)(i + 1);
                classes_[i].courage[k] = 0.3f;
                classes_[i].patience[k] = 0.4f;
            }
        }
        model("fighter.tof", FIGHTER_MODEL);
        model("cruiser.tof", CRUISER_MODEL);
        image("trail");
        // The sensors line at the end belongs to the Cruiser, the last entry written. It gives
        // that class one subsystem more than the Fighter, which the tests use to see that the list
        // was rebuilt. The Cruiser has 1000 hull and 800 shield points.
        read_ships(classes(
            ship_class_entry("Fighter", "fighter.tof", "\"fighter\"", "", "$AI Class: Coward\n") +
            ship_class_entry("Cruiser", "cruiser.tof", "\"cruiser\"", "", "$AI Class: Ace\n$Trails:\n+Bitmap: trail\n",
                             "1000", "800") +
            "$Subsystem: sensors, 10, 0.0\n"));
        // Pages in the models of both classes before any ship exists, so the tests can read the
        // Cruiser's model number ahead of the change.
        for (int i = 0; i < Num_ship_classes; i++) {
            ship_class_page_in_model(i);
        }
        objnum = create("Fighter");
        ASSERT_GE(objnum, 0);
        shipnum = obj_array[objnum].instance;
        for (sexp_variable &v : saved_vars_) {
            // The distance of v from the start of the array is its index, so the backup keeps the
            // order of Sexp_variables and TearDown() can copy it back slot by slot.
            v = Sexp_variables[&v - saved_vars_];
        }
    }
    // The variables are global and the override test writes into three of them, so they are put
    // back before the base class takes its own state down.
    void TearDown() override
    {
        for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
            Sexp_variables[i] = saved_vars_[i];
        }
        ShipRenderTest::TearDown();
    }
    static int subsystem_count(const ship &s)
    {
        int n = 0;
        // The list is a ring whose head is a member of the ship and no subsystem itself. The walk
        // ends on coming back to the head; an empty list points to itself and gives 0.
        for (const ship_subsys *ss = s.subsys_list.next; ss != &s.subsys_list; ss = ss->next) {
            n++;
        }
        return n;
    }
    int objnum = -1;
    int shipnum = -1;
    sexp_variable saved_vars_[MAX_SEXP_VARIABLES];
};

// With keep set, each strength moves over as a fraction of its old maximum: 100 of 200 hull is a
// half and gives 500 of 1000, and 100 of 400 shields gives 200 of 800. Hull has a floor of a
// tenth, here 100, while shields may stay at 0. Without keep both come out full.
TEST_F(ShipChange, FractionsFloorsAndOverridesAsATable)
{
    struct row {
        const char *what;
        int keep;
        float hull, shields;         // before, on the fighter (200 / 400)
        int override_index;          // -1 none
        float max_hull, max_shield;  // the ship's maxima before (override rows)
        float expected_hull, expected_shields;
    };
    // An override takes two neighbouring variables, shields at the index and hull at the next one.
    // Starting at the last slot, the second would lie past the end of the table.
    const int last = MAX_SEXP_VARIABLES - 1;
    // In the override row the ship's own maxima divide and the variables multiply: 200 / 400 * 900
    // = 450 hull and 100 / 200 * 600 = 300 shields. In the last row the maxima of 7 play no part:
    // the result, 100 / 200 * 1000 = 500, comes from the class values.
    const row rows[] = {
        {"before the mission: full", 0, 20.0f, 0.0f, -1, 0, 0, 1000.0f, 800.0f},
        {"half hull, quarter shields", 1, 100.0f, 100.0f, -1, 0, 0, 500.0f, 200.0f},
        {"no hull left keeps 10%", 1, 0.0f, 400.0f, -1, 0, 0, 100.0f, 800.0f},
        {"negative hull keeps 10%", 1, -5.0f, 0.0f, -1, 0, 0, 100.0f, 0.0f},
        {"over the maximum is capped", 1, 300.0f, 500.0f, -1, 0, 0, 1000.0f, 800.0f},
        {"override divides and multiplies", 1, 200.0f, 100.0f, 10, 400.0f, 200.0f, 450.0f, 300.0f},
        {"override before the mission", 0, 1.0f, 1.0f, 10, 400.0f, 200.0f, 900.0f, 600.0f},
        // Only the first of the two variables is in the table: no override.
        {"override past the table is ignored", 1, 100.0f, 200.0f, last, 7.0f, 7.0f, 500.0f, 400.0f},
    };
    snprintf(Sexp_variables[10].text, sizeof(Sexp_variables[10].text), "600");  // shields
    snprintf(Sexp_variables[11].text, sizeof(Sexp_variables[11].text), "900");  // hull
    snprintf(Sexp_variables[last].text, sizeof(Sexp_variables[last].text), "5");
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const int obj = create("Fighter", {0.0f, 0.0f, 500.0f});
        ASSERT_GE(obj, 0);
        ship &s = ship_at(obj);
        object *o = &obj_array[obj];
        // The override index and the maxima must be in place before the class change, which reads
        // them together with the current strengths.
        s.hull_shield_override = r.override_index;
        if (r.override_index >= 0) {
            s.ship_max_hull_strength = r.max_hull;
            s.ship_max_shield_strength = r.max_shield;
        }
        o->hull_strength = r.hull;
        obj_set_shield_strength(o, r.shields);
        ship_change_class(o->instance, ship_class_lookup_by_name("Cruiser"), r.keep);
        EXPECT_FLOAT_EQ(o->hull_strength, r.expected_hull);
        EXPECT_FLOAT_EQ(obj_get_shield_strength(o), r.expected_shields);
        // Frees the row's ship, so each row starts with a new fighter and nothing carries over.
        obj_delete(obj);
    }
}

TEST_F(ShipChange, TheNewClassBringsModelSubsystemsAndEverythingDerived)
{
    ship &s = ship_at(objnum);
    object *o = &obj_array[objnum];
    const ship_class_info &cruiser = sc("Cruiser");
    // Fuel, energy level and clock get values of their own first, so the checks after the change
    // cannot pass on values that were merely left alone.
    s.afterburner_fuel = 1.0f;
    s.ets_shield_level = 0;
    game_total_time = 12345 << 8;
    // If both classes had the same model, the model checks below would prove nothing.
    ASSERT_NE(s.model_num, cruiser.model_num);

    ship_change_class(shipnum, ship_class_lookup_by_name("Cruiser"), 1);

    EXPECT_EQ(s.ship_class, ship_class_lookup_by_name("Cruiser"));
    EXPECT_EQ(s.model_num, cruiser.model_num);
    EXPECT_FLOAT_EQ(o->radius, model_get_radius(cruiser.model_num));
    EXPECT_EQ(s.model_change_time, game_get_total_time());
    EXPECT_EQ(subsystem_count(s), 2);  // engine and sensors of the new class
    EXPECT_FLOAT_EQ(s.afterburner_fuel, cruiser.afterburner_fuel);
    EXPECT_FLOAT_EQ(o->phys_info.max_vel.z, 60.0f);
    EXPECT_FLOAT_EQ(s.ship_max_hull_strength, 1000.0f);
    // One primary bank on the cruiser's model: the bank check fits the class.
    EXPECT_EQ(s.weapons.num_primary_banks, 1);
    // The AI class of the new class, with its values at this skill level.
    const ai_info &aip = Ai_info[s.ai_index];
    EXPECT_EQ(aip.ai_class, cruiser.ai_class);
    EXPECT_EQ(s.weapons.ai_class, cruiser.ai_class);
    EXPECT_FLOAT_EQ(aip.accuracy, Ai_classes[cruiser.ai_class].accuracy[game_skill_level]);
    // Afterburner trails rebuilt at the cruiser's backward thruster.
    ASSERT_EQ(s.num_ab_trails, 1);
    EXPECT_FLOAT_EQ(s.ab_trails[0].pt.z, -101.0f);
    EXPECT_GE(s.ab_trails[0].bitmap, 0);
    // Energy levels back to their defaults.
    const int shield_level = s.ets_shield_level;
    // The default is not written as a number: the level found after the change is kept, wiped, and
    // compared with what ets_set_default_levels() sets for the same ship.
    s.ets_shield_level = 0;
    ets_set_default_levels(o);
    EXPECT_EQ(s.ets_shield_level, shield_level);
}

TEST_F(ShipChange, TheSameClassKeepsTheModelButRenewsSubsystems)
{
    ship &s = ship_at(objnum);
    const int model = s.model_num;
    // Damage, empty fuel and a moved clock make the difference visible: the first two must be
    // renewed, while the model change time must keep its old value.
    s.subsys_list.next->current_hits = 1.0f;
    s.afterburner_fuel = 0.0f;
    const fix before = s.model_change_time;
    game_total_time = 999 << 16;
    ship_change_class(shipnum, s.ship_class, 1);
    EXPECT_EQ(s.model_num, model);
    EXPECT_EQ(s.model_change_time, before);  // no model swap
    // Still one subsystem, so the old list was replaced and not added to.
    EXPECT_EQ(subsystem_count(s), 1);
    EXPECT_FLOAT_EQ(s.subsys_list.next->current_hits, s.subsys_list.next->max_hits);
    EXPECT_FLOAT_EQ(s.afterburner_fuel, sc("Fighter").afterburner_fuel);
}

// Tries the first index past each end, -1 and the count, for the class and for the ship. The other
// argument is valid in each call, so only the bad one can be the reason for the refusal.
TEST_F(ShipChange, BadIndicesChangeNothing)
{
    ship &s = ship_at(objnum);
    const int cls = s.ship_class;
    ship_change_class(shipnum, Num_ship_classes, 1);
    ship_change_class(shipnum, -1, 1);
    ship_change_class(-1, 0, 1);
    ship_change_class(MAX_SHIPS, 0, 1);
    EXPECT_EQ(s.ship_class, cls);
}

}  // namespace
