// Weapon and ammunition change operators: full loads rounded for ship
// primaries and cut for secondaries and turrets, rearm limits, energy
// primaries, banks out of range, a client's own copy, and turrets that grow
// one bank at most.
#include "sexp/sexp_action_fixture.h"

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "weapon/weapon.h"
#include "sexp/sexp_internal.h"

#include <cstring>

namespace {

using sexpaction::action_row;
using sexpaction::ActionWorldTest;
using W = ActionWorldTest;

class SexpWeaponChangesTest : public ActionWorldTest {
protected:
    void SetUp() override
    {
        ActionWorldTest::SetUp();
        std::memcpy(saved_weapons, Weapon_classes, sizeof(saved_weapons));
        // Round sizes that make the full loads fractional: 25 / 2 = 12.5
        // rounds to 13 for a primary and is cut to 12 elsewhere; the
        // torpedo's 129 / 10 = 12.9 is cut to 12.
        Weapon_classes[weapon_of("Test Gun")].cargo_size = 2.0f;
        Weapon_classes[weapon_of("Test Missile")].cargo_size = 2.0f;
        Weapon_classes[weapon_of("Test Torpedo")].cargo_size = 10.0f;
        Weapon_classes[weapon_of("Test Laser")].cargo_size = 1.0f;
    }
    void TearDown() override
    {
        std::memcpy(Weapon_classes, saved_weapons, sizeof(saved_weapons));
        ActionWorldTest::TearDown();
    }

public:
    // "Alpha 1": a gun bank and a laser bank of capacity 25 each; two
    // missile banks of capacity 25 and 129.
    static void banks(W &w)
    {
        ship_weapon &sw = w.ship_at(w.alpha1).weapons;
        w.primaries(w.alpha1, {{w.weapon_of("Test Gun"), 4, 10}, {w.weapon_of("Test Laser"), 0, 0}});
        w.secondaries(w.alpha1, {{w.weapon_of("Test Missile"), 3, 6}, {w.weapon_of("Test Missile"), 3, 6}});
        sw.primary_bank_capacity[0] = 25;
        sw.primary_bank_capacity[1] = 25;
        sw.secondary_bank_capacity[0] = 25;
        sw.secondary_bank_capacity[1] = 129;
    }
    static const ship_weapon &sw(W &w) { return w.ship_at(w.alpha1).weapons; }

    weapon_class_info saved_weapons[MAX_WEAPON_TYPES];
};

using T = SexpWeaponChangesTest;

TEST_F(SexpWeaponChangesTest, AmmunitionSetters)
{
    const action_row rows[] = {
        // More than fits: the full load, rounded for primaries.
        {T::banks, "( set-primary-ammo \"Alpha 1\" 0 100 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).primary_bank_ammo[0], 13);
             EXPECT_EQ(T::sw(w).primary_bank_start_ammo[0], 10);
         }},
        // A rearm limit above the full load stores the full load.
        {T::banks, "( set-primary-ammo \"Alpha 1\" 0 5 50 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).primary_bank_ammo[0], 5);
             EXPECT_EQ(T::sw(w).primary_bank_start_ammo[0], 13);
         }},
        {T::banks, "( set-primary-ammo \"Alpha 1\" 0 5 7 )",
         [](W &w) { EXPECT_EQ(T::sw(w).primary_bank_start_ammo[0], 7); }},
        // An energy weapon holds no rounds.
        {T::banks, "( set-primary-ammo \"Alpha 1\" 1 5 5 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).primary_bank_ammo[1], 0);
             EXPECT_EQ(T::sw(w).primary_bank_start_ammo[1], 0);
         }},
        // Secondaries cut: 25 / 2 and 129 / 10.
        {T::banks, "( set-secondary-ammo \"Alpha 1\" 0 100 100 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).secondary_bank_ammo[0], 12);
             EXPECT_EQ(T::sw(w).secondary_bank_start_ammo[0], 12);
         }},
        {[](W &w) {
             T::banks(w);
             w.ship_at(w.alpha1).weapons.secondary_bank_weapons[1] = w.weapon_of("Test Torpedo");
         },
         "( set-secondary-ammo \"Alpha 1\" 1 100 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).secondary_bank_ammo[1], 12);
             EXPECT_EQ(T::sw(w).secondary_bank_start_ammo[1], 6);
         }},
        // Banks out of range, negative amounts and ships not here: nothing.
        {T::banks, "( set-secondary-ammo \"Alpha 1\" 2 5 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).secondary_bank_ammo[0], 3);
             EXPECT_EQ(T::sw(w).secondary_bank_ammo[1], 3);
         }},
        {T::banks, "( set-primary-ammo \"Alpha 1\" 0 -4 )",
         [](W &w) { EXPECT_EQ(T::sw(w).primary_bank_ammo[0], 4); }, true},
        {T::banks, "( set-primary-ammo \"Alpha 1\" -1 5 )",
         [](W &w) { EXPECT_EQ(T::sw(w).primary_bank_ammo[0], 4); }, true},
        {[](W &w) {
             T::banks(w);
             w.ship_at(w.alpha1).flags |= SHIP_DYING;
         },
         "( set-primary-ammo \"Alpha 1\" 0 1 )", [](W &w) { EXPECT_EQ(T::sw(w).primary_bank_ammo[0], 4); }},
        // A client of a multiplayer game changes its own copy.
        {[](W &w) {
             T::banks(w);
             game_mode |= GM_MULTIPLAYER;
         },
         "( set-primary-ammo \"Alpha 1\" 0 2 )", [](W &w) { EXPECT_EQ(T::sw(w).primary_bank_ammo[0], 2); }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpWeaponChangesTest, WeaponSetters)
{
    const action_row rows[] = {
        {T::banks, "( set-primary-weapon \"Alpha 1\" 1 \"Test Gun\" 100 50 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).primary_bank_weapons[1], w.weapon_of("Test Gun"));
             EXPECT_EQ(T::sw(w).primary_bank_ammo[1], 13);
             EXPECT_EQ(T::sw(w).primary_bank_start_ammo[1], 13);
         }},
        // Without an amount the counts stay, whatever the new round size.
        {T::banks, "( set-secondary-weapon \"Alpha 1\" 0 \"Test Torpedo\" )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).secondary_bank_weapons[0], w.weapon_of("Test Torpedo"));
             EXPECT_EQ(T::sw(w).secondary_bank_ammo[0], 3);
             EXPECT_EQ(T::sw(w).secondary_bank_start_ammo[0], 6);
         }},
        // Negative amounts are 0; no limit leaves the start count.
        {T::banks, "( set-secondary-weapon \"Alpha 1\" 1 \"Test Torpedo\" -5 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).secondary_bank_ammo[1], 0);
             EXPECT_EQ(T::sw(w).secondary_bank_start_ammo[1], 6);
         },
         true},
        {T::banks, "( set-secondary-weapon \"Alpha 1\" 1 \"Test Torpedo\" 40 40 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).secondary_bank_ammo[1], 12);
             EXPECT_EQ(T::sw(w).secondary_bank_start_ammo[1], 12);
         }},
        // A bank the ship does not have, or an unknown weapon: nothing.
        {T::banks, "( set-primary-weapon \"Alpha 1\" 2 \"Test Gun\" 5 )",
         [](W &w) {
             EXPECT_EQ(T::sw(w).num_primary_banks, 2);
             EXPECT_EQ(T::sw(w).primary_bank_weapons[1], w.weapon_of("Test Laser"));
         }},
        {T::banks, "( set-primary-weapon \"Alpha 1\" 0 \"Plasma\" 5 )",
         [](W &w) { EXPECT_EQ(T::sw(w).primary_bank_weapons[0], w.weapon_of("Test Gun")); }, true},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpWeaponChangesTest, TurretGrowsOneBankAtMost)
{
    // The "weapons" subsystem of "Alpha 1" stands in for a turret with one
    // laser bank; every bank of it has room for 25.
    auto turret = [](W &w) {
        ship_weapon &tw = w.subsys("Alpha 1", "weapons")->weapons;
        tw.num_primary_banks = 1;
        tw.num_secondary_banks = 0;
        tw.primary_bank_weapons[0] = w.weapon_of("Test Laser");
        for (int b = 0; b < MAX_SHIP_PRIMARY_BANKS; b++) {
            tw.primary_bank_capacity[b] = 25;
            tw.next_primary_fire_stamp[b] = 999999;
        }
        for (int b = 0; b < MAX_SHIP_SECONDARY_BANKS; b++) {
            tw.secondary_bank_capacity[b] = 25;
        }
    };
    const action_row rows[] = {
        // Slot 3 of a one-bank turret gives it a second bank, not a third;
        // turret loads are cut.
        {turret, "( turret-change-weapon \"Alpha 1\" \"weapons\" \"Test Gun\" 3 0 )",
         [](W &w) {
             const ship_weapon &tw = w.subsys("Alpha 1", "weapons")->weapons;
             EXPECT_EQ(tw.num_primary_banks, 2);
             EXPECT_EQ(tw.primary_bank_weapons[0], w.weapon_of("Test Laser"));
             EXPECT_EQ(tw.primary_bank_weapons[1], w.weapon_of("Test Gun"));
             EXPECT_EQ(tw.primary_bank_ammo[1], 12);
             EXPECT_EQ(tw.primary_bank_start_ammo[1], 12);
             EXPECT_NE(tw.next_primary_fire_stamp[1], 999999);
         }},
        {turret, "( turret-change-weapon \"Alpha 1\" \"weapons\" \"Test Gun\" 1 2 )",
         [](W &w) {
             const ship_weapon &tw = w.subsys("Alpha 1", "weapons")->weapons;
             EXPECT_EQ(tw.num_primary_banks, 1);
             EXPECT_EQ(tw.primary_bank_weapons[0], w.weapon_of("Test Gun"));
             EXPECT_EQ(tw.num_secondary_banks, 0);
         }},
        {turret, "( turret-change-weapon \"Alpha 1\" \"weapons\" \"Test Missile\" 0 2 )",
         [](W &w) {
             const ship_weapon &tw = w.subsys("Alpha 1", "weapons")->weapons;
             EXPECT_EQ(tw.num_secondary_banks, 1);
             EXPECT_EQ(tw.secondary_bank_weapons[0], w.weapon_of("Test Missile"));
             EXPECT_EQ(tw.secondary_bank_ammo[0], 12);
         }},
        // Both slots 0, a slot past 3, an unknown turret: nothing.
        {turret, "( turret-change-weapon \"Alpha 1\" \"weapons\" \"Test Gun\" 0 0 )",
         [](W &w) {
             const ship_weapon &tw = w.subsys("Alpha 1", "weapons")->weapons;
             EXPECT_EQ(tw.num_primary_banks, 1);
             EXPECT_EQ(tw.primary_bank_weapons[0], w.weapon_of("Test Laser"));
             EXPECT_EQ(tw.num_secondary_banks, 0);
         }},
        {turret, "( turret-change-weapon \"Alpha 1\" \"weapons\" \"Test Gun\" 4 0 )",
         [](W &w) { EXPECT_EQ(w.subsys("Alpha 1", "weapons")->weapons.num_primary_banks, 1); }, true},
        {turret, "( turret-change-weapon \"Alpha 1\" \"turret09\" \"Test Gun\" 1 0 )",
         [](W &w) {
             EXPECT_EQ(w.subsys("Alpha 1", "weapons")->weapons.primary_bank_weapons[0], w.weapon_of("Test Laser"));
         },
         true},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpWeaponChangesTest, EveryOperatorHasHelp)
{
    for (int op : {OP_SET_PRIMARY_AMMO, OP_SET_SECONDARY_AMMO, OP_SET_PRIMARY_WEAPON, OP_SET_SECONDARY_WEAPON, OP_TURRET_CHANGE_WEAPON}) {
        const char *help = sexp_operator_help_text(op);
        ASSERT_NE(help, nullptr) << std::hex << op;
        EXPECT_GT(strlen(help), 40u) << std::hex << op;
    }
}

}  // namespace
