// A small scenario for the AI tests: fighters, a bomber, a corvette, a
// picket ship carrying an AWACS subsystem, a navigation buoy and a support
// ship on two generated models, with weapons of every flag the AI's
// choices look at and four AI classes. The world runs under the built-in
// AI profile.
#ifndef TEST_AI_AI_WORLD_H
#define TEST_AI_AI_WORLD_H

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <string>

namespace aiworld {

// Builds the scenario's weapon, AI class, model and ship files as text and hands them to the
// world. It has to run before world.start(). The pieces refer to each other by name: the ship
// classes name weapons, AI classes and model files written here, and each $Subsystem line names a
// $special point of its model, so rename them together.
inline void write_ai_tables(testworld::TestWorld &world)
{
    // All four primaries reach 500 * 2 = 1000, so range does not separate them; rate and factors
    // do. Damage per second is 10 / 0.2 = 50 for the Laser against both armor and shields. The
    // Ion's 20 becomes 60 on shields but 2 on armor, and the Cutter's 40 becomes 80 on armor but
    // 20 on shields. Changing one number can therefore change which gun is best against a target.
    world.table("weapons.tbl",
                "#Primary Weapons\n"
                "$Name: Test Laser\n$Velocity: 500\n$Fire Wait: 0.2\n$Damage: 10\n"
                "$Armor Factor: 1.0\n$Shield Factor: 1.0\n$Lifetime: 2\n"
                "$Name: Test Ion\n$Velocity: 500\n$Fire Wait: 0.5\n$Damage: 10\n"
                "$Armor Factor: 0.1\n$Shield Factor: 3.0\n$Lifetime: 2\n"
                "$Name: Test Cutter\n$Velocity: 500\n$Fire Wait: 0.25\n$Damage: 10\n"
                "$Armor Factor: 2.0\n$Shield Factor: 0.5\n$Lifetime: 2\n$Flags: ( \"Puncture\" )\n"
                "$Name: Test Piercer\n$Velocity: 500\n$Fire Wait: 1.0\n$Damage: 5\n"
                "$Armor Factor: 1.0\n$Shield Factor: 1.0\n$Lifetime: 2\n$Flags: ( \"pierce shields\" )\n"
                "#End\n"
                "#Secondary Weapons\n"
                "$Name: Test Rocket\n$Velocity: 200\n$Fire Wait: 0.3\n$Damage: 30\n$Lifetime: 5\n"
                "$Name: Test Missile\n$Velocity: 150\n$Fire Wait: 1.0\n$Damage: 50\n$Lifetime: 8\n"
                "$Homing: YES\n+Type: HEAT\n"
                "$Name: Test Torpedo\n$Velocity: 80\n$Fire Wait: 3.0\n$Damage: 500\n$Lifetime: 15\n"
                "$Flags: ( \"Huge\" )\n"
                "$Name: Test Bomb\n$Velocity: 100\n$Fire Wait: 2.0\n$Damage: 200\n$Lifetime: 10\n"
                "$Flags: ( \"Bomber+\" )\n"
                // Flies 1200 but locks on out to 3000.
                "$Name: Test Local SSM\n$Velocity: 150\n$Fire Wait: 1.0\n$Damage: 50\n$Lifetime: 8\n"
                "$Homing: YES\n+Type: HEAT\n$Flags: ( \"local ssm\" )\n$Local SSM:\n+Lock Range: 3000\n"
                "#End\n"
                "$Player Weapon Precedence: ( \"Test Laser\" )\n");
    // The four classes differ in name alone. Each has 0.5 in all five columns, so neither the
    // class nor the skill level changes these four values.
    std::string ai = "#AI Classes\n";
    for (const char *name : {"Cadet", "Pilot", "Ace", "Legend"}) {
        ai += std::string("$Name: ") + name +
              "\n$accuracy: 0.5, 0.5, 0.5, 0.5, 0.5\n$evasion: 0.5, 0.5, 0.5, 0.5, 0.5\n"
              "$courage: 0.5, 0.5, 0.5, 0.5, 0.5\n$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n";
    }
    world.table("ai.tbl", ai + "#End\n");
    // The box sizes are full widths centred on the origin, so the hull ends at z = -5, where the
    // engine sits. The shield box is 1 larger in each dimension and clears the hull by 0.5 on each
    // side. Two gun banks and one missile bank match the banks Test Fighter fills.
    world.model("aifighter.tof", "version 2117\n"
                                 "submodel hull\n  box 4 2 10\nend\n"
                                 "detail hull\n"
                                 "special $engine01 at 0 0 -5 radius 1 properties \"$special=subsystem\"\n"
                                 "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n"
                                 "special $sensors at 0 1 0 radius 1 properties \"$special=subsystem\"\n"
                                 "special $communication at 0 -1 0 radius 1 properties \"$special=subsystem\"\n"
                                 "gun_bank\n  point -1 0 5 normal 0 0 1\n  point 1 0 5 normal 0 0 1\nend\n"
                                 "gun_bank\n  point -2 0 4 normal 0 0 1\n  point 2 0 4 normal 0 0 1\nend\n"
                                 "missile_bank\n  point 0 -1 2 normal 0 0 1\nend\n"
                                 "eye hull at 0 0.5 2\n"
                                 "shield box 5 3 11\n");
    // Shared by the corvette and the picket. The awacs01 point lies on the top face (60 / 2 = 30),
    // and the model has no gun banks, missile banks or shield.
    world.model("aibig.tof", "version 2117\n"
                             "submodel hull\n  box 100 60 400\nend\n"
                             "detail hull\n"
                             "special $engine01 at 0 0 -190 radius 10 properties \"$special=subsystem\"\n"
                             "special $awacs01 at 0 30 0 radius 10 properties \"$special=subsystem\"\n"
                             "eye hull at 0 0 150\n");
    // The pieces shared by the classes below. Each class joins them in one field order: motion,
    // weapon banks, hull, flags, AI class, subsystems.
    const std::string fighter_motion =
        "$TOF file: aifighter.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
        "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
        "$Forward accel: 2.0\n$Forward decel: 1.5\n";
    const std::string fighter_hull = "$Shields: 400\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n";
    const std::string fighter_subsystems = "$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n"
                                           "$Subsystem: sensors, 20, 0.0\n$Subsystem: communication, 20, 0.0\n";
    const std::string big_body = "$TOF file: aibig.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
                                 "$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 30.0, 30.0, 40.0\n"
                                 "$Rear Velocity: 0.0\n$Forward accel: 10.0\n$Forward decel: 10.0\n"
                                 "$Expl inner rad: 100\n$Expl outer rad: 500\n$Expl damage: 200\n$Expl blast: 50\n"
                                 "$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 5000\n";
    std::string classes = "#Ship Classes\n";
    classes += "$Name: Test Fighter\n" + fighter_motion +
               "$Default PBanks: ( \"Test Laser\" \"Test Cutter\" )\n$PBank Capacity: ( 1 1 )\n"
               "$Default SBanks: ( \"Test Missile\" )\n$SBank Capacity: ( 20 )\n" +
               fighter_hull + "$Flags: ( \"fighter\" )\n$AI Class: Pilot\n$Countermeasures: 10\n" +
               fighter_subsystems;
    classes += "$Name: Test Bomber\n" + fighter_motion +
               "$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n"
               "$Default SBanks: ( \"Test Bomb\" )\n$SBank Capacity: ( 20 )\n" +
               fighter_hull + "$Flags: ( \"bomber\" )\n$AI Class: Ace\n" + fighter_subsystems;
    // Support ship and buoy fly like the fighter but list no weapon banks, so they are unarmed and
    // differ from each other by their flag.
    classes += "$Name: Test Support\n" + fighter_motion + fighter_hull +
               "$Flags: ( \"repair_rearm\" )\n$AI Class: Cadet\n" + fighter_subsystems;
    classes += "$Name: Test Buoy\n" + fighter_motion + fighter_hull + "$Flags: ( \"navbuoy\" )\n$AI Class: Cadet\n" +
               fighter_subsystems;
    classes += "$Name: Test Corvette\n" + big_body + "$Flags: ( \"corvette\" )\n$AI Class: Legend\n" +
               "$Subsystem: engine01, 30, 0.0\n";
    // Same body as the corvette; the cruiser flag, the awacs01 subsystem and the $AWACS line set
    // it apart.
    classes += "$Name: Test Picket\n" + big_body + "$Flags: ( \"cruiser\" )\n$AI Class: Legend\n" +
               "$Subsystem: engine01, 30, 0.0\n$Subsystem: awacs01, 30, 0.0\n$AWACS: 1.0, 3000\n";
    classes += "#End\n";
    world.table("ships.tbl", classes);
}

// A started world at level start with the AI tables; teams 0 (Friendly)
// and 1 (Hostile) of the built-in IFF table attack each other.
class AiWorld : public ::testing::Test {
protected:
    // Starts the world, so a derived fixture must add its own tables and models before calling
    // this.
    void SetUp() override
    {
        write_ai_tables(world);
        // A failure here ends SetUp and skips the test body, but TearDown still runs and then
        // writes back the initial values of the saved_ members.
        ASSERT_TRUE(world.start());
        // The profiles are read once per run; a test before may have
        // emptied them.
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
        world.level_start();
        // Saved and set after level_start(), so nothing that call does can overwrite the values
        // chosen here. Level 2 is the middle of the five, counting from 0.
        saved_skill_ = game_skill_level;
        game_skill_level = 2;
        saved_mission_flags_ = Mission_info.flags;
        // Saved but not changed here, so a test may set it freely and TearDown puts it back.
        saved_neb_factor_ = Neb_awacs_factor;
        saved_game_type_ = Mission_info.game_type;
        Mission_info.flags = 0;
        Mission_info.game_type = 0;
        friendly_ = iff_lookup_by_name("Friendly");
        hostile_ = iff_lookup_by_name("Hostile");
        // These checks come after the saving, so a missing team still lets TearDown restore the
        // real values.
        ASSERT_GE(friendly_, 0);
        ASSERT_GE(hostile_, 0);
    }
    // These globals outlive the fixture; without the restore, one test's settings would leak into
    // the next.
    void TearDown() override
    {
        game_skill_level = saved_skill_;
        Mission_info.flags = saved_mission_flags_;
        Mission_info.game_type = saved_game_type_;
        Neb_awacs_factor = saved_neb_factor_;
    }

    // Creates a ship and returns its object number. A failure is recorded without stopping the
    // test, because the fatal ASSERT macros cannot be used in a function that returns a value; the
    // caller then gets the negative number back.
    int spawn(const char *cls, float x, float y, float z, int team)
    {
        const int objnum = world.create_ship(cls, {x, y, z}, nullptr, team);
        EXPECT_GE(objnum, 0) << cls;
        return objnum;
    }

    testworld::TestWorld world;
    int friendly_ = -1;
    int hostile_ = -1;
    int saved_skill_ = 0;
    int saved_mission_flags_ = 0;
    int saved_game_type_ = 0;
    float saved_neb_factor_ = -1.0f;
};

}  // namespace aiworld

#endif
