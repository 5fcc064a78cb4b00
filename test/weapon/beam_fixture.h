// The beam tests' world: a cruiser with one beam turret whose barrel points
// up (field of view: the half space above it), a shielded fighter, beam
// classes of every type and a plain laser, in the headless test world with
// the level started and the beam lists ready.
#ifndef TEST_WEAPON_BEAM_FIXTURE_H
#define TEST_WEAPON_BEAM_FIXTURE_H

#include "support/test_world.h"

#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "ship/ship.h"
#include "weapon/beam.h"
#include "weapon/beam_internal.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <string>

namespace beamtest {

// A beam class; extra goes after "+Range:" (sections and more).
inline std::string beam_class(const std::string &name, float damage, float mass, int type, float life, int warmup,
                              int warmdown, const std::string &info = "", float shield_factor = 1.0f,
                              float energy = 0.0f, const std::string &flags = "\"beam\"", float width = 2.0f)
{
    // The info text is pasted in verbatim between the miss factors and the first section, so each
    // line in it must end in a newline or it would run into "$Section:". Numbers go through
    // std::to_string, which writes floats with six decimals: a width of 2.0f becomes "2.000000".
    return "$Name: " + name + "\n$Mass: " + std::to_string(mass) + "\n$Velocity: 1000\n$Damage: " +
           std::to_string(damage) + "\n$Shield Factor: " + std::to_string(shield_factor) +
           "\n$Lifetime: 1\n$Energy Consumed: " + std::to_string(energy) +
           "\n$Flags: ( " + flags + " )\n$BeamInfo:\n+Type: " + std::to_string(type) + "\n+Life: " + std::to_string(life) +
           "\n+Warmup: " + std::to_string(warmup) + "\n+Warmdown: " + std::to_string(warmdown) +
           "\n+Radius: 4\n+Miss Factor: 1 2 3 4 5\n" + info +
           "$Section:\n+Width: " + std::to_string(width) + "\n+Texture: beamtex\n+Flicker: 0\n+Tile Factor: 1 0\n";
}

// The weapons table is put together as one string with a primary, a secondary and a beam list.
// Tests pick a class by its name through BeamTest::cls, so rows can be added or moved without
// changing an index anywhere.
inline std::string beam_weapons()
{
    std::string t = "#Primary Weapons\n"
                    "$Name: Plain Laser\n$Velocity: 300\n$Damage: 10\n$Lifetime: 2\n"
                    "#End\n"
                    "#Secondary Weapons\n"
                    "$Name: Slow Missile\n$Model file: beammissile.tof\n$Velocity: 10\n$Damage: 10\n$Lifetime: 20\n"
                    "#End\n"
                    "#Beam Weapons\n";
    // Read along the parameters: damage 10, mass 0, type 0, life 1 second, warm-up 500 ms,
    // warm-down 300 ms. The life cycle test counts on these times, so a change here moves its
    // expected 500, 1500 and 1800 ms.
    t += beam_class("Aim Beam", 10, 0, 0, 1.0f, 500, 300, "+Range: 3000\n");
    t += beam_class("Slash Beam", 10, 0, 1, 1.0f, 0, 0, "+Range: 3000\n");
    // The shield factor is spelled out just to reach the energy argument. At 30 energy per second
    // the laser costs 3 units over a tenth of a second, which the targeting laser test measures.
    t += beam_class("Target Laser", 0, 0, 2, 0.0f, 0, 0, "+Range: 1000\n", 1.0f, 30.0f);
    // Three shots over 3 seconds make segments of exactly one second, which keeps the timing
    // checks on whole thousands.
    t += beam_class("Chase Beam", 10, 0, 3, 3.0f, 0, 0, "+Shots: 3\n+Range: 3000\n");
    // Asks for more shots than MAX_BEAM_SHOTS, so that the plan has to be capped.
    t += beam_class("Many Shots", 10, 0, 3, 3.0f, 0, 0, "+Shots: 7\n+Range: 3000\n");
    t += beam_class("Fixed Beam", 10, 0, 4, 1.0f, 0, 0, "+Range: 3000\n");
    // Shrinking covers the last quarter of the life, 0.25 x 2 s = 0.5 s. At 2 per second the width
    // falls from 1.0 to 0.1 in 0.45 s, so the floor is reached just before the life ends.
    t += beam_class("Shrink Beam", 10, 0, 0, 2.0f, 0, 0, "+ShrinkFactor: 0.25\n+ShrinkPct: 2\n+Range: 3000\n");
    // Thirty seconds of life keep the beam firing through a whole test, so a warm-down seen there
    // has some other cause than age.
    t += beam_class("Long Beam", 10, 0, 0, 30.0f, 0, 0, "+Range: 3000\n");
    t += beam_class("Shield Beam", 10, 0, 0, 30.0f, 0, 0, "+Range: 3000\n", 1.0f, 0.0f,
                    "\"beam\" \"no pierce shields\"");
    t += beam_class("Heavy Beam", 200, 0, 0, 30.0f, 0, 0, "+Range: 3000\n");
    // This class and the next share their mass and differ only in damage, 100 against 200, so a
    // difference in how they push a target comes from the damage.
    t += beam_class("Soft Push", 100, 100, 0, 30.0f, 0, 0, "+Range: 3000\n");
    t += beam_class("Hard Push", 200, 100, 0, 30.0f, 0, 0, "+Range: 3000\n");
    t += beam_class("Own Push", 10, 40, 0, 30.0f, 0, 0, "+Range: 3000\n");
    // Pierces the layered ships (20 x 8.82 above their hull of 150).
    t += beam_class("Pierce Beam", 20, 0, 0, 30.0f, 0, 0, "+Range: 3000\n");
    // Wider than 0.4 x the fighter's radius: a swept sphere of radius 5.
    t += beam_class("Wide Beam", 10, 0, 0, 30.0f, 0, 0, "+Range: 3000\n", 1.0f, 0.0f, "\"beam\"", 10.0f);
    // Joins the damage of Heavy Beam to the width of Wide Beam.
    t += beam_class("Wide Heavy", 200, 0, 0, 30.0f, 0, 0, "+Range: 3000\n", 1.0f, 0.0f, "\"beam\"", 10.0f);
    // Unlike Fixed Beam it has a warm-up and a warm-down, so the line can be watched in all three
    // phases of its life.
    t += beam_class("Slow Fixed", 10, 0, 4, 1.0f, 200, 300, "+Range: 3000\n");
    // Muzzle glow and warm-up particles; red light.
    t += "$Name: Glow Beam\n@Laser Color: 255 64 0\n$Velocity: 1000\n$Damage: 10\n$Lifetime: 1\n"
         "$Flags: ( \"beam\" )\n$BeamInfo:\n+Type: 0\n+Life: 1\n+Warmup: 1000\n+Warmdown: 1000\n+Radius: 4\n"
         "+PCount: 10\n+PRadius: 0.5\n+PAngle: 30\n+PAni: beamspark\n+Miss Factor: 1 2 3 4 5\n"
         "+Muzzleglow: beamglow\n+Range: 3000\n"
         "$Section:\n+Width: 2\n+Texture: beamtex\n+Flicker: 0\n+Tile Factor: 1 0\n"
         "$Section:\n+Width: 3\n+Texture: beamtex\n+Flicker: 0\n+Tile Factor: 1 0\n";
    t += "#End\n$Player Weapon Precedence: ( \"Plain Laser\" )\n";
    return t;
}

// A fighter 4 x 2 x 10 inside a shield box, with a weapons subsystem.
const char BEAM_FIGHTER_MODEL[] = "version 2117\n"
                                  "submodel hull\n  box 4 2 10\nend\n"
                                  "detail hull\n"
                                  "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n"
                                  "shield box 5 3 11\n";

// A cruiser 80 x 40 x 240 with a turret on its back (barrel up, half-space
// field of view) and a weapons subsystem at its centre.
const char BEAM_CRUISER_MODEL[] = "version 2117\n"
                                  "submodel hull\n  box 80 40 240\nend\n"
                                  "submodel turret01 parent hull\n  offset 0 21 60\n"
                                  "  properties \"$special=subsystem\"\n  properties \"$fov=180\"\n"
                                  "  movement rotate y\n  box 6 2 6\nend\n"
                                  "submodel turret01-barrel parent turret01\n  offset 0 2 0\n"
                                  "  movement rotate x\n  box 1 1 4\nend\n"
                                  "detail hull\n"
                                  "special $weapons at 0 0 0 radius 5 properties \"$special=subsystem\"\n"
                                  "turret_guns turret01 barrel turret01-barrel normal 0 1 0\n  point 0 0 0\nend\n";

// A stack of n thin plates 20 x 0.5 x 20, 4 apart along y and centred on
// the origin: a beam from below meets n undersides and n tops.
inline std::string beam_layer_model(int n)
{
    std::string t = "version 2117\nsubmodel hull\n";
    for (int i = 0; i < n; i++) {
        // Plate i sits at 4i - 2(n - 1), which keeps the stack symmetric: two plates lie at -2 and
        // 2, four at -6, -2, 2 and 6.
        t += "  box 20 0.5 20 at 0 " + std::to_string(4.0f * (float)i - 2.0f * (float)(n - 1)) + " 0\n";
    }
    return t + "end\ndetail hull\n";
}

inline std::string beam_ship(const std::string &name, const std::string &model, const std::string &flags,
                             const std::string &subsystems, float hull, float shields)
{
    // Hull and shields are cut to whole numbers before they are written. The subsystem rows come
    // last and must bring their own newlines; an empty string gives a ship without such rows.
    return "$Name: " + name + "\n$TOF file: " + model +
           "\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
           "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
           "$Forward accel: 2.0\n$Forward decel: 1.5\n$Shields: " +
           std::to_string((int)shields) + "\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: " +
           std::to_string((int)hull) + "\n$Flags: ( " + flags + " )\n$AI Class: Pilot\n" + subsystems;
}

inline std::string beam_ships()
{
    std::string t = "#Ship Classes\n";
    t += beam_ship("Beam Fighter", "beamfighter.tof", "\"fighter\"", "$Subsystem: weapons, 20, 0.0\n", 1000.0f,
                   0.0f);
    // Same body as Beam Fighter, as SetUp writes one model text under both file names. Only the
    // 400 shield points set the two apart.
    t += beam_ship("Shield Fighter", "beamshielded.tof", "\"fighter\"", "$Subsystem: weapons, 20, 0.0\n", 1000.0f,
                   400.0f);
    t += beam_ship("Beam Cruiser", "beamcruiser.tof", "\"cruiser\"",
                   "$Subsystem: weapons, 50, 0.0\n$Subsystem: turret01, 5, 1.0\n", 100000.0f, 0.0f);
    // The sizes must match the loop in SetUp that writes the beamlayer models, or a ship class
    // would name a model file that is not there.
    for (int n : {2, 4, 8}) {
        t += beam_ship("Layer " + std::to_string(n), "beamlayer" + std::to_string(n) + ".tof", "\"fighter\"", "",
                       150.0f, 0.0f);
    }
    t += "#End\n";
    return t;
}

class BeamTest : public ::testing::Test {
protected:
    // Tables, models and art name one another by file, so they are all written before the world
    // starts, and the level starts after that. Skill and frame time are set last.
    void SetUp() override
    {
        world.table("weapons.tbl", beam_weapons());
        world.table("ai.tbl", testworld::FIXTURE_AI_TABLE);
        world.model("beamfighter.tof", BEAM_FIGHTER_MODEL);
        world.model("beamshielded.tof", BEAM_FIGHTER_MODEL);
        world.model("beamcruiser.tof", BEAM_CRUISER_MODEL);
        world.model("beammissile.tof", "version 2117\nsubmodel hull\n  box 1 1 4\nend\ndetail hull\n");
        for (int n : {2, 4, 8}) {
            world.model("beamlayer" + std::to_string(n) + ".tof", beam_layer_model(n));
        }
        world.table("ships.tbl", beam_ships());
        world.tree().write("data/maps/beamtex.tga", bmtest::header_text(16, 16, 16));
        world.tree().write("data/maps/beamglow.tga", bmtest::header_text(16, 16, 16));
        bmtest::make_ani(world.tree(), "data/effects/beamspark.ani", 4, 4, {{255, 128, 0}});
        // A fatal failure here leaves SetUp at once, and googletest then skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(world.start());
        world.level_start();
        // The miss factors are indexed from zero by skill, so level 2 picks the third of "1 2 3 4
        // 5", a factor of 3.
        game_skill_level = 2;
        flFrametime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        // The skill level is a global that outlives the fixture, and a test that walks through the
        // levels leaves it at the highest one. The player pointer must not outlive this world's
        // objects either.
        game_skill_level = 2;
        player_obj = nullptr;
    }

public:
    // Uses EXPECT because googletest's ASSERT macros only work in functions that return void. An
    // unknown name fails the test but still returns the negative index.
    int cls(const char *name)
    {
        const int index = weapon_class_lookup_by_name(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    // The cruiser at the origin and a fighter 500 units above its turret
    // (inside the turret's field of view), both held still.
    void make_pair(const char *fighter_class = "Beam Fighter", int fighter_team = 0)
    {
        // The ships are on different teams unless the caller passes team 1. The fighter shares the
        // turret's z of 60, so it hangs straight above the gun: the gun is at y = 23 and the
        // target 477 units away.
        cruiser = world.create_ship("Beam Cruiser", {0.0f, 0.0f, 0.0f}, nullptr, 1);
        fighter = world.create_ship(fighter_class, {0.0f, 500.0f, 60.0f}, nullptr, fighter_team);
        // A failed ASSERT returns from this helper alone; the calling test would carry on with
        // unset members.
        ASSERT_GE(cruiser, 0);
        ASSERT_GE(fighter, 0);
        world.hold_throttle(cruiser, 0.0f);
        world.hold_throttle(fighter, 0.0f);
        turret = ship_find_subsys_by_name(world.ship_of(cruiser), "turret01");
        ASSERT_NE(turret, nullptr);
    }
    // Needs make_pair first, as the shooter is indexed with cruiser and the turret is taken as it
    // stands. A negative target becomes a null pointer.
    beam_fire_info request(const char *weapon, int target)
    {
        beam_fire_info fi;
        // Clears the fields not set below, among them from_fighter, target_subsys and
        // plan_override, which individual tests fill in afterwards.
        memset(&fi, 0, sizeof(fi));
        fi.weapon_class = cls(weapon);
        fi.shooter = &obj_array[cruiser];
        fi.turret = turret;
        fi.accuracy = 1.0f;
        fi.target = target >= 0 ? &obj_array[target] : nullptr;
        return fi;
    }
    int fire(const char *weapon, int target)
    {
        beam_fire_info fi = request(weapon, target);
        return beam_fire(&fi);
    }
    // Fired with a plan that never misses: the beam runs through the
    // target's centre.
    int fire_exact(const char *weapon, int target)
    {
        beam_fire_info fi = request(weapon, target);
        // The zeroed plan has a miss of 0 for the shot, so no random offset is left. Its
        // directions are zero too, which suits classes that aim at the target and not a slash,
        // whose sweep is read from the plan.
        beam_shot_plan plan;
        memset(&plan, 0, sizeof(plan));
        plan.shot_count = 1;
        fi.plan_override = &plan;
        return beam_fire(&fi);
    }
    // The object number must be valid, so callers check the result of fire first. Records live in
    // the Beams table, so a pointer kept from here can still be read after release, when its
    // objnum is -1.
    beam_instance *beam(int objnum) { return beam_of_object(&obj_array[objnum]); }

    testworld::TestWorld world;
    // These three stay unset until make_pair runs.
    int cruiser = -1;
    int fighter = -1;
    ship_subsys *turret = nullptr;
};

}  // namespace beamtest

#endif
