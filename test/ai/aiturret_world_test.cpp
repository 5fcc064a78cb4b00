// Our capital ship's upper turrets armed with the game's flak cannon and
// heat-seeking missile defend it against a fighter of the other team in a
// running world.

#include "ai/turret_fixture.h"

#include <cstring>

namespace {

// Rearms two turrets of a capital ship, one with flak and one with a homing missile, and steps a
// live world until both have fired at a hostile fighter overhead. The weapon lookup turns class
// names into indices, which are written into the turrets' banks and later used to pick out each
// turret's own live shots. The arming has to come before the first step.
int weapon_class(const char *name)
{
    for (int i = 0; i < Num_weapon_types; i++) {
        if (!strcmp(Weapon_classes[i].name, name)) {
            return i;
        }
    }
    return -1;
}

// Live weapons of class cls fired by turret ss.
int shots_of_class(const ship_subsys *ss, int cls)
{
    int n = 0;
    for (int i = 0; i < MAX_WEAPONS; i++) {
        // A slot counts only while its objnum is not negative, so spent shots drop out of the
        // total.
        if (Weapons[i].objnum >= 0 && Weapons[i].turret_subsys == ss && Weapons[i].weapon_info_index == cls) {
            n++;
        }
    }
    return n;
}

}  // namespace

TEST(TurretWorld, FlakAndMissileTurretsEngageAFighterAboveTheCapitalShip)
{
    testworld::TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    world.level_start();
    const int saved_skill = game_skill_level;
    game_skill_level = 2;
    const int friendly = iff_lookup_by_name("Friendly");
    const int hostile = iff_lookup_by_name("Hostile");
    ASSERT_GE(friendly, 0);
    ASSERT_GE(hostile, 0);
    const int bastion = world.create_ship("Bastion", {0, 0, 0}, nullptr, friendly, "Bastion 1");
    const int fighter = world.create_ship("Kestrel", {0, 450, 60}, nullptr, hostile, "Bandit 1");
    ASSERT_GE(bastion, 0);
    ASSERT_GE(fighter, 0);
    world.hold_throttle(fighter, 0.0f);

    const int flak = weapon_class("Flak Cannon");
    const int missile = weapon_class("Hornet Missile");
    ASSERT_GE(flak, 0);
    ASSERT_GE(missile, 0);
    ship *shipp = world.ship_of(bastion);
    ship_subsys *flak_turret = ship_find_subsys_by_name(shipp, "turret01");
    ship_subsys *missile_turret = ship_find_subsys_by_name(shipp, "turret02");
    ASSERT_NE(flak_turret, nullptr);
    ASSERT_NE(missile_turret, nullptr);
    flak_turret->weapons.primary_bank_weapons[0] = flak;
    // With no primary banks left, the missile in secondary bank 0 is all this turret can fire.
    missile_turret->weapons.num_primary_banks = 0;
    missile_turret->weapons.num_secondary_banks = 1;
    missile_turret->weapons.secondary_bank_weapons[0] = missile;
    missile_turret->weapons.secondary_bank_ammo[0] = 20;
    missile_turret->weapons.secondary_bank_start_ammo[0] = 20;
    missile_turret->weapons.secondary_bank_capacity[0] = 20;
    missile_turret->weapons.next_secondary_fire_stamp[0] = timestamp(0);
    // Only these two turrets fight.
    for (ship_subsys *ss = shipp->subsys_list.next; ss != &shipp->subsys_list; ss = ss->next) {
        if (ss != flak_turret && ss != missile_turret) {
            ss->turret_flags |= TURRET_FLAG_LOCKED;
        }
    }

    int flak_shots = 0;
    int missiles = 0;
    // At most 900 steps, ending early once both turrets have fired.
    for (int i = 0; i < 30 * 30 && (flak_shots == 0 || missiles == 0); i++) {
        world.step(1);
        // Adds one for each step that finds a live shell, not one per shell: a shell alive for 5
        // steps adds 5. Looking after every step catches shots that are gone before the loop ends.
        flak_shots += shots_of_class(flak_turret, flak) > 0 ? 1 : 0;
        missiles += shots_of_class(missile_turret, missile) > 0 ? 1 : 0;
    }
    EXPECT_EQ(flak_turret->turret_enemy_objnum, fighter);
    EXPECT_EQ(missile_turret->turret_enemy_objnum, fighter);
    EXPECT_GT(flak_shots, 0);
    EXPECT_GT(missiles, 0);
    game_skill_level = saved_skill;
}
