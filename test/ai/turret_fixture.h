// The turret tests' world: a cruiser 80 x 40 x 240 with a gun turret on its
// back (barrel up, two firing points, half-space field of view) and one on
// its belly, a weapons and an engine subsystem; fighters, a bomber and a
// second cruiser; gun, missile, flak, huge, bomb, beam, spawn and local
// subspace missile classes.
#ifndef TEST_AI_TURRET_FIXTURE_H
#define TEST_AI_TURRET_FIXTURE_H

#include "support/test_world.h"

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "ai/ai_profiles.h"
#include "ai/aichase.h"
#include "ai/aiturret.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <string>

namespace turrettest {

// Builds a small game world for turret tests: table and model texts are put together as strings,
// loaded by a TestWorld, and a friendly cruiser with two turrets is placed at the origin. The
// table entries, the model submodels and the file names written in SetUp refer to each other by
// name, so a rename has to be made in each place. A test arms a turret, gives it an enemy, runs
// turret frames by hand and counts the weapons in flight that carry that turret's pointer.
// Game-wide settings are saved in SetUp and put back in TearDown, because they outlive the
// fixture.
inline std::string turret_weapons()
{
    // Velocity times lifetime gives how far a shot flies: 500 * 4 = 2000 for T Laser, 400 * 3 =
    // 1200 for T Flak, 50 * 30 = 1500 for T Bomb. T Small, T Tagged and T Same repeat T Laser's
    // numbers and differ from it by their flag alone, so a turret that treats them differently
    // does so because of the flag. T Spawn names T Heat, so that entry has to stay in the table.
    return "#Primary Weapons\n"
           "$Name: T Laser\n$Velocity: 500\n$Fire Wait: 0.5\n$Damage: 10\n$Lifetime: 4\n"
           "$Name: T Flak\n$Velocity: 400\n$Fire Wait: 0.4\n$Damage: 10\n$Lifetime: 3\n$Flags: ( \"Flak\" )\n"
           "$Name: T Small\n$Velocity: 500\n$Fire Wait: 0.5\n$Damage: 10\n$Lifetime: 4\n"
           "$Flags: ( \"small only\" )\n"
           "$Name: T Tagged\n$Velocity: 500\n$Fire Wait: 0.5\n$Damage: 10\n$Lifetime: 4\n"
           "$Flags: ( \"tagged only\" )\n"
           "$Name: T Same\n$Velocity: 500\n$Fire Wait: 0.5\n$Damage: 10\n$Lifetime: 4\n"
           "$Flags: ( \"same turret cooldown\" )\n"
           "#End\n"
           "#Secondary Weapons\n"
           "$Name: T Heat\n$Velocity: 200\n$Fire Wait: 1.0\n$Damage: 50\n$Lifetime: 10\n"
           "$Homing: YES\n+Type: HEAT\n"
           "$Name: T Aspect\n$Velocity: 200\n$Fire Wait: 1.0\n$Damage: 50\n$Lifetime: 10\n"
           "$Homing: YES\n+Type: ASPECT\n+Min Lock Time: 10\n"
           "$Name: T Huge\n$Velocity: 100\n$Fire Wait: 3.0\n$Damage: 500\n$Lifetime: 20\n$Flags: ( \"Huge\" )\n"
           "$Name: T Bomb\n$Velocity: 50\n$Fire Wait: 2.0\n$Damage: 200\n$Lifetime: 30\n$Flags: ( \"Bomb\" )\n"
           "$Name: T Spawn\n$Velocity: 100\n$Fire Wait: 2.0\n$Damage: 20\n$Lifetime: 10\n"
           "$Flags: ( \"Spawn T Heat, 3\" )\n"
           // Both keep off targets nearer than 300; the local one flies 1000
           // but locks on out to 3000, the other flies 2000.
           "$Name: T Local\n$Velocity: 100\n$Fire Wait: 1.0\n$Damage: 50\n$Lifetime: 10\n"
           "$Homing: YES\n+Type: HEAT\n+Weapon Min Range: 300\n$Flags: ( \"local ssm\" )\n"
           "$Local SSM:\n+Lock Range: 3000\n"
           "$Name: T Standoff\n$Velocity: 200\n$Fire Wait: 1.0\n$Damage: 50\n$Lifetime: 10\n"
           "$Homing: YES\n+Type: HEAT\n+Weapon Min Range: 300\n"
           "#End\n"
           "#Beam Weapons\n"
           "$Name: T Beam\n$Velocity: 1000\n$Damage: 10\n$Lifetime: 1\n$Flags: ( \"beam\" )\n"
           "$BeamInfo:\n+Type: 0\n+Life: 1\n+Warmup: 100\n+Warmdown: 100\n+Radius: 4\n"
           "+Miss Factor: 1 2 3 4 5\n+Range: 3000\n"
           "$Section:\n+Width: 2\n+Texture: beamtex\n+Flicker: 0\n+Tile Factor: 1 0\n"
           "#End\n"
           "$Player Weapon Precedence: ( \"T Laser\" )\n";
}

// Shared by T Fighter and T Bomber, which therefore have the same shape and differ in their class
// flag. The special point is named like the "weapons" subsystem of their table entries.
const char TURRET_FIGHTER_MODEL[] = "version 2117\n"
                                    "submodel hull\n  box 4 2 10\nend\n"
                                    "detail hull\n"
                                    "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n";

// The cruiser's top turret sits at (0, 21, 60), its barrel 2 above that
// with firing points 1 unit to either side.
const char TURRET_CRUISER_MODEL[] = "version 2117\n"
                                    "submodel hull\n  box 80 40 240\nend\n"
                                    "submodel turret01 parent hull\n  offset 0 21 60\n"
                                    "  properties \"$special=subsystem\"\n  properties \"$fov=180\"\n"
                                    "  movement rotate y\n  box 6 2 6\nend\n"
                                    "submodel turret01-barrel parent turret01\n  offset 0 2 0\n"
                                    "  movement rotate x\n  box 1 1 4\nend\n"
                                    "submodel turret02 parent hull\n  offset 0 -21 -60\n"
                                    "  properties \"$special=subsystem\"\n  properties \"$fov=180\"\n"
                                    "  movement rotate y\n  box 6 2 6\nend\n"
                                    "detail hull\n"
                                    "special $weapons at 0 0 0 radius 5 properties \"$special=subsystem\"\n"
                                    "special $engine01 at 0 0 -115 radius 10 properties \"$special=subsystem\"\n"
                                    "turret_guns turret01 barrel turret01-barrel normal 0 1 0\n"
                                    "  point -1 0 0\n  point 1 0 0\nend\n"
                                    "turret_guns turret02 barrel turret02 normal 0 -1 0\n  point 0 0 0\nend\n";

// Two pods with a gap between them: a ray through the centre meets nothing.
const char TURRET_TWIN_MODEL[] = "version 2117\n"
                                 "submodel hull\n  box 20 20 20 at -30 0 0\n  box 20 20 20 at 30 0 0\nend\n"
                                 "detail hull\n";

// A ball of radius 100 with two dozen faces in each octant.
const char TURRET_BALL_MODEL[] = "version 2117\n"
                                 "submodel hull\n  sphere 100 segments 16 rings 12\nend\n"
                                 "detail hull\n";

// Makes one ship entry. The flags argument goes between the parentheses as it stands, so the
// caller supplies the inner quotes, and rest is appended after the AI class, where the subsystem
// lines belong. The hull is cast to int first, so 1000.0f is written as 1000 and not as
// 1000.000000.
inline std::string turret_ship(const std::string &name, const std::string &model, const std::string &flags,
                               const std::string &rest, float hull)
{
    return "$Name: " + name + "\n$TOF file: " + model +
           "\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
           "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
           "$Forward accel: 2.0\n$Forward decel: 1.5\n$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n"
           "$Hitpoints: " +
           std::to_string((int)hull) + "\n$Flags: ( " + flags + " )\n$AI Class: Pilot\n" + rest;
}

// Lists the ship classes in one table section. The turret names in the entries are the submodel
// names in the cruiser's model text, which SetUp also writes out under the gunboat's file name.
inline std::string turret_ships()
{
    std::string t = "#Ship Classes\n";
    // The two small ships get 1000 hit points and the rest 100000, which is 10000 times the T
    // Laser's damage of 10, so the large ones outlast long firing tests.
    t += turret_ship("T Fighter", "tfighter.tof", "\"fighter\"", "$Subsystem: weapons, 20, 0.0\n", 1000.0f);
    t += turret_ship("T Bomber", "tfighter.tof", "\"bomber\"", "$Subsystem: weapons, 20, 0.0\n", 1000.0f);
    t += turret_ship("T Cruiser", "tcruiser.tof", "\"cruiser\"",
                     "$Subsystem: weapons, 50, 0.0\n$Subsystem: engine01, 50, 0.0\n"
                     "$Subsystem: turret01, 5, 1.0\n$Default PBanks: ( \"T Laser\" )\n"
                     "$Subsystem: turret02, 5, 1.0\n$Default PBanks: ( \"T Laser\" )\n",
                     100000.0f);
    // A small ship that carries the cruiser's turrets.
    t += turret_ship("T Gunboat", "tgunboat.tof", "\"fighter\"",
                     "$Subsystem: turret01, 5, 1.0\n$Default PBanks: ( \"T Laser\" )\n", 100000.0f);
    // T Twin and T Ball have no subsystems and serve as shapes to aim at. The twin's pods are 20
    // wide and centred at x = -30 and x = 30, which leaves an opening from -20 to 20 around its
    // centre.
    t += turret_ship("T Twin", "ttwin.tof", "\"cruiser\"", "", 100000.0f);
    t += turret_ship("T Ball", "tball.tof", "\"cruiser\"", "", 100000.0f);
    t += "#End\n";
    return t;
}

// The five values in each list are equal, so the skill level has no influence on them. The ship
// entries name Pilot as their AI class, so that entry has to exist.
const char TURRET_AI[] = "#AI Classes\n"
                         "$Name: Cadet\n"
                         "$accuracy: 1.0, 1.0, 1.0, 1.0, 1.0\n$evasion: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                         "$courage: 0.5, 0.5, 0.5, 0.5, 0.5\n$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                         "$Name: Pilot\n"
                         "$accuracy: 1.0, 1.0, 1.0, 1.0, 1.0\n$evasion: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                         "$courage: 0.5, 0.5, 0.5, 0.5, 0.5\n$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                         "#End\n";

// Weapons in flight that the turret fired.
inline int turret_shots_of(const ship_subsys *ss)
{
    int n = 0;
    for (int i = 0; i < MAX_WEAPONS; i++) {
        // The class and object numbers are tested as well as the pointer, so a slot that is not in
        // use does not count even if an old turret pointer is left in it.
        if (Weapons[i].weapon_info_index >= 0 && Weapons[i].objnum >= 0 && Weapons[i].turret_subsys == ss) {
            n++;
        }
    }
    return n;
}

// googletest makes a new fixture object for each test, so the world and the members start fresh.
// The subsystem pointers belong to the ship made in the current level and must be looked up again
// after a new level is started.
class TurretTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tables, models and the beam texture are written before the world is started, since
        // starting it is what reads them.
        world.table("weapons.tbl", turret_weapons());
        world.table("ai.tbl", TURRET_AI);
        world.model("tfighter.tof", TURRET_FIGHTER_MODEL);
        world.model("tcruiser.tof", TURRET_CRUISER_MODEL);
        world.model("tgunboat.tof", TURRET_CRUISER_MODEL);
        world.model("ttwin.tof", TURRET_TWIN_MODEL);
        world.model("tball.tof", TURRET_BALL_MODEL);
        world.model("trock.tof", "version 2117\nsubmodel rock\n  sphere 10 segments 8 rings 6\nend\ndetail rock\n");
        world.table("ships.tbl", turret_ships());
        // T Beam's section names this texture, so the file has to be there under that name.
        world.tree().write("data/maps/beamtex.tga", bmtest::header_text(16, 16, 16));
        // A fatal failure here skips the test body, but googletest still runs TearDown, which then
        // writes back the initial values of the saved members.
        ASSERT_TRUE(world.start());
        // The profile count is global and may already be filled by an earlier test in the same
        // process, so the defaults are parsed just once.
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
        world.level_start();
        saved_skill_ = game_skill_level;
        // A fixed skill level and no mission profile keep the results independent of what ran
        // before.
        game_skill_level = 2;
        saved_profile_ = Mission_info.ai_profile;
        Mission_info.ai_profile = nullptr;
        // These three are saved without being changed here, so a test is free to set them and
        // TearDown undoes it.
        saved_lethality_ = Lethality_range_factor;
        saved_parent_target_ = Use_parent_target;
        saved_pick_limit_ = Turret_subsys_pick_limit;
        // The teams are found by name, which works only after the tables are loaded; a negative
        // index means the name is not there.
        friendly_ = iff_lookup_by_name("Friendly");
        hostile_ = iff_lookup_by_name("Hostile");
        ASSERT_GE(friendly_, 0);
        ASSERT_GE(hostile_, 0);
        cruiser = world.create_ship("T Cruiser", {0, 0, 0}, nullptr, friendly_);
        ASSERT_GE(cruiser, 0);
        top = ship_find_subsys_by_name(world.ship_of(cruiser), "turret01");
        bottom = ship_find_subsys_by_name(world.ship_of(cruiser), "turret02");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(bottom, nullptr);
    }
    void TearDown() override
    {
        game_skill_level = saved_skill_;
        Mission_info.ai_profile = saved_profile_;
        Lethality_range_factor = saved_lethality_;
        Use_parent_target = saved_parent_target_;
        Turret_subsys_pick_limit = saved_pick_limit_;
        // A test may have pointed the player at a ship of this world, which goes away with the
        // fixture, so the pointers are cleared for the next test.
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }

    int spawn(const char *cls, float x, float y, float z, int team)
    {
        const int objnum = world.create_ship(cls, {x, y, z}, nullptr, team);
        // EXPECT is used because the fatal ASSERT macros need a function that returns void; on
        // failure the negative number is returned to the caller.
        EXPECT_GE(objnum, 0) << cls;
        return objnum;
    }
    static int wclass(const char *name)
    {
        const int n = weapon_class_lookup_by_name(name);
        EXPECT_GE(n, 0) << name;
        return n;
    }
    // Gives the turret a single bank of the class (primary or secondary by
    // the class's subtype).
    static void arm(ship_subsys *ss, const char *name)
    {
        const int cls = wclass(name);
        // Both counts are cleared first, so arming again replaces the weapon. The cruiser's
        // turrets start with T Laser as a primary; after arm(top, "T Heat") there are no primary
        // banks and one secondary bank.
        ss->weapons.num_primary_banks = 0;
        ss->weapons.num_secondary_banks = 0;
        if (Weapon_classes[cls].subtype == WEAPON_SUBTYPE_SECONDARY) {
            ss->weapons.num_secondary_banks = 1;
            ss->weapons.secondary_bank_weapons[0] = cls;
            // Secondary banks use up ammunition, so a stock of 100 keeps the turret from running
            // dry in a short test.
            ss->weapons.secondary_bank_ammo[0] = 100;
            // A stamp zero milliseconds ahead is due at once, so the bank does not hold back the
            // first shot.
            ss->weapons.next_secondary_fire_stamp[0] = timestamp(0);
        } else {
            ss->weapons.num_primary_banks = 1;
            ss->weapons.primary_bank_weapons[0] = cls;
            ss->weapons.next_primary_fire_stamp[0] = timestamp(0);
        }
    }
    // A new level holding only a fresh cruiser, whose top turret is tested.
    void restart_with_cruiser()
    {
        // The new level discards the old ships, so cruiser and top are set again. The bottom
        // pointer is not renewed, so a test that restarts works with top.
        world.level_start();
        cruiser = spawn("T Cruiser", 0, 0, 0, friendly_);
        top = ship_find_subsys_by_name(world.ship_of(cruiser), "turret01");
    }
    // The top turret takes the object as its enemy.
    void aim_top_at(int enemy)
    {
        top->turret_enemy_objnum = enemy;
        // Object numbers are reused when an object dies, so the signature is stored with the
        // number to tell the same object from a later one in its slot.
        top->turret_enemy_signature = world.obj(enemy)->signature;
    }
    // Runs one frame of the turret's AI and nothing else. Its length is the global flFrametime,
    // which SetUp does not set itself.
    void turret_frame(ship_subsys *ss) { turret_ai_frame(world.ship_of(cruiser), ss, cruiser, flFrametime); }
    // Weapons in flight that the turret fired.
    static int shots_of(const ship_subsys *ss) { return turret_shots_of(ss); }
    void top_pos(vec3d *pos, vec3d *fvec)
    {
        turret_world_position_and_normal(world.obj(cruiser), top->system_info, pos, fvec);
    }

    testworld::TestWorld world;
    int cruiser = -1;
    ship_subsys *top = nullptr;
    ship_subsys *bottom = nullptr;
    int friendly_ = -1;
    int hostile_ = -1;
    // These initial values matter when SetUp stops before saving the real ones, because TearDown
    // writes them back in that case too.
    int saved_skill_ = 2;
    ai_profile *saved_profile_ = nullptr;
    float saved_lethality_ = 2.0f;
    int saved_parent_target_ = 0;
    int saved_pick_limit_ = 5;
};

}  // namespace turrettest

#endif
