// Shared set-up of the ship damage and death tests: a headless test world
// with a few weapons of known factors, two armour types, fighters with
// subsystems at known places, a turreted fighter, a cruiser and a cargo
// container; helpers to make ships and shots and to play at multiplayer.
#ifndef TEST_SHIP_SHIP_DAMAGE_FIXTURE_H
#define TEST_SHIP_SHIP_DAMAGE_FIXTURE_H

#include "support/test_world.h"

#include "corvessan2/corvessan2.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "ship/ship_internal.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <string>

namespace shipdmgtest {

// Fields in the order the weapon table reader takes them.
const char DMG_WEAPONS[] = "#Primary Weapons\n"
                           "$Name: Plain Laser\n$Velocity: 300\n$Damage: 10\n$Damage Type: Energy\n$Lifetime: 2\n"
                           "$Name: Shield Buster\n$Velocity: 300\n$Damage: 10\n$Damage Type: Energy\n"
                           "$Shield Factor: 2.0\n$Lifetime: 2\n"
                           "$Name: Shield Soft\n$Velocity: 300\n$Damage: 10\n$Damage Type: Energy\n"
                           "$Shield Factor: 0.5\n$Lifetime: 2\n"
                           "$Name: Piercer\n$Velocity: 300\n$Damage: 10\n$Armor Factor: 2.0\n$Lifetime: 2\n"
                           "$Flags: ( \"Puncture\" )\n"
                           "$Name: Subsys Gun\n$Velocity: 300\n$Damage: 10\n$Subsystem Factor: 2.0\n$Lifetime: 2\n"
                           "$Name: Sucker\n$Velocity: 300\n$Damage: 10\n$Lifetime: 2\n$Flags: ( \"Esuck\" )\n"
                           "$Leech Weapon: 5.0\n$Leech Afterburner: 7.0\n"
                           "$Name: Tagger\n$Velocity: 300\n$Damage: 1\n$Lifetime: 2\n$Tag: 1 4.0\n"
                           "#End\n"
                           "$Player Weapon Precedence: ( \"Plain Laser\" )\n";

// Both types answer to the damage type Energy, which only Plain Laser, Shield Buster and Shield
// Soft carry; the other weapons name no damage type. As the calculation multiplies, a Plain Laser
// hit of 10 comes to 5 under Half and 2.5 under Quarter. The two values differ so that a result
// shows which armour was used.
const char DMG_ARMOR[] = "#Armor Type\n$Name: Half\n$Damage Type: Energy\n+Calculation: multiplicative\n+Value: 0.5\n"
                         "#End\n"
                         "#Armor Type\n$Name: Quarter\n$Damage Type: Energy\n+Calculation: multiplicative\n"
                         "+Value: 0.25\n#End\n";

// A fighter hull 4 x 2 x 10: engine at the back (radius 2), weapons and
// sensors close together at the front (radius 1 each).
const char DMG_FIGHTER_MODEL[] = "version 2117\n"
                                 "submodel hull\n  box 4 2 10\nend\n"
                                 "detail hull\n"
                                 "special $engine01 at 0 0 -5 radius 2 properties \"$special=subsystem\"\n"
                                 "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n"
                                 "special $sensors at 0 0 4 radius 1 properties \"$special=subsystem\"\n"
                                 "shield box 5 3 11\n";

// A long fighter with an engine at the back and a turret far forward.
const char DMG_TURRETED_MODEL[] = "version 2117\n"
                                  "submodel hull\n  box 4 2 60\nend\n"
                                  "submodel turret01 parent hull\n  offset 0 1 25\n"
                                  "  properties \"$special=subsystem\"\n  movement rotate y\n  box 2 1 2\nend\n"
                                  "detail hull\n"
                                  "special $engine01 at 0 0 -25 radius 2 properties \"$special=subsystem\"\n"
                                  "shield box 5 3 61\n";

// A cruiser of radius above 100 with two turrets and an engine.
const char DMG_CRUISER_MODEL[] = "version 2117\n"
                                 "submodel hull\n  box 80 40 240\nend\n"
                                 "submodel turret01 parent hull\n  offset 0 21 60\n"
                                 "  properties \"$special=subsystem\"\n  movement rotate y\n  box 6 2 6\nend\n"
                                 "submodel turret02 parent hull\n  offset 0 21 -60\n"
                                 "  properties \"$special=subsystem\"\n  movement rotate y\n  box 6 2 6\nend\n"
                                 "detail hull\n"
                                 "special $engine01 at 0 0 -120 radius 10 properties \"$special=subsystem\"\n";

// One class: expl (explosion lines) goes before the shields, after (armour,
// flags, AI class) after the hit points, then the subsystems.
inline std::string dmg_class(const std::string &name, const std::string &model, const std::string &expl,
                             const std::string &after, const std::string &subsystems, float hull = 200.0f,
                             float shields = 300.0f)
{
    // The order of the pieces is the order of the table entry, so a line passed in the wrong
    // argument lands in the wrong place. Hull and shields are cut to whole numbers on the way: 7.9
    // would be written as 7.
    return "$Name: " + name + "\n$TOF file: " + model +
           "\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
           "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
           "$Forward accel: 2.0\n$Forward decel: 1.5\n" +
           expl + "$Shields: " + std::to_string((int)shields) + "\n$Power Output: 2.0\n$Max Weapon Eng: 100\n" +
           "$Hitpoints: " + std::to_string((int)hull) + "\n" + after + subsystems;
}

// Builds the whole ships.tbl text. The model file names here must match those SetUp() writes, and
// weapon damage of 10 is the measure against which the hull and shield figures are chosen below.
inline std::string dmg_ships()
{
    // The names are those of the special points in DMG_FIGHTER_MODEL without the dollar sign; a
    // changed name on one side would leave the subsystem without its place on the model.
    const std::string fighter_subsystems =
        "$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n$Subsystem: sensors, 10, 0.0\n";
    const std::string fighter = "$Flags: ( \"fighter\" )\n$AI Class: Pilot\n";
    std::string t = "#Ship Classes\n";
    t += dmg_class("Dmg Fighter", "dmgfighter.tof", "", fighter, fighter_subsystems);
    // With 8 shield points against 200 of hull, one laser hit of 10 is larger than the whole
    // shield, so a single shot can reach the case where damage is left over.
    t += dmg_class("Weak Shield", "dmgweak.tof", "", fighter, fighter_subsystems, 200.0f, 8.0f);
    // Position decides what an armour line belongs to. Half stands among the class lines and
    // covers the ship; Quarter follows the weapons line and covers that subsystem alone, while
    // engine01 and sensors name no armour of their own.
    t += dmg_class("Dmg Armored", "dmgarmored.tof", "", "$Armor Type: Half\n" + fighter,
                   "$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n$Armor Type: Quarter\n"
                   "$Subsystem: sensors, 10, 0.0\n");
    // The option follows the weapons line and so applies to weapons only; engine01 and sensors
    // stay ordinary subsystems to compare it with.
    t += dmg_class("Dmg Carrier", "dmgcarrier.tof", "", fighter,
                   "$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n+carry-no-damage\n"
                   "$Subsystem: sensors, 10, 0.0\n");
    // The engine sits at z -25 and the turret at z 25, so 50 units lie between them and a hit near
    // one is far from the other.
    t += dmg_class("Dmg Turreted", "dmgturreted.tof", "", fighter,
                   "$Subsystem: engine01, 30, 0.0\n$Subsystem: turret01, 20, 1.0\n");
    // Has no shields, in the table or on the model, so damage meets the hull directly. Its blast
    // radii of 100 and 300 are given here because the other classes either have no explosion lines
    // or, like Dmg Breaker, much smaller ones.
    t += dmg_class("Dmg Cruiser", "dmgcruiser.tof",
                   "$Expl inner rad: 100\n$Expl outer rad: 300\n$Expl damage: 50\n$Expl blast: 100\n",
                   "$Flags: ( \"cruiser\" )\n$AI Class: Pilot\n",
                   "$Subsystem: engine01, 10, 0.0\n$Subsystem: turret01, 5, 1.0\n$Subsystem: turret02, 5, 1.0\n",
                   4000.0f, 0.0f);
    // The same hull and subsystems as Dmg Fighter, so that the explosion lines, with propagation
    // switched on, are the only difference between the two classes.
    t += dmg_class("Dmg Breaker", "dmgbreaker.tof",
                   "$Expl inner rad: 10\n$Expl outer rad: 20\n$Expl damage: 5\n$Expl blast: 5\n"
                   "$Expl Propagates: YES\n",
                   fighter, fighter_subsystems);
    // Lists no subsystems, although the model file it shares in shape with the fighters has three
    // special points, and names no AI class. The 50 hull points equal five plain laser hits of 10.
    t += dmg_class("Dmg Cargo", "dmgcargo.tof", "", "$Flags: ( \"cargo\" )\n", "", 50.0f, 0.0f);
    t += "#End\n";
    return t;
}

class ShipDamageTest : public ::testing::Test {
protected:
    // Tables and models have to be written before world.start(), which reads them, and ships can
    // be made only after the level start. If the start fails, the ASSERT leaves this method early
    // and the test body is skipped, but TearDown() still runs.
    void SetUp() override
    {
        world.table("weapons.tbl", DMG_WEAPONS);
        world.table("armor.tbl", DMG_ARMOR);
        world.table("ai.tbl", testworld::FIXTURE_AI_TABLE);
        // Each class its own copy: classes sharing a model file would share
        // its subsystem binding.
        for (const char *file : {"dmgfighter.tof", "dmgweak.tof", "dmgarmored.tof", "dmgcarrier.tof", "dmgbreaker.tof",
                                 "dmgcargo.tof"}) {
            world.model(file, DMG_FIGHTER_MODEL);
        }
        world.model("dmgturreted.tof", DMG_TURRETED_MODEL);
        world.model("dmgcruiser.tof", DMG_CRUISER_MODEL);
        world.table("ships.tbl", dmg_ships());
        ASSERT_TRUE(world.start());
        world.level_start();
        // Saved after the world has started and before start_level() writes its own values, so
        // TearDown() puts back what the world's start left.
        saved_local_ = local_net_player;
        saved_skill_ = game_skill_level;
        saved_frametime_ = flFrametime;
        start_level();
    }
    // Undoes the global state a test may have changed. The player pointers are cleared because
    // they point into the object and ship arrays, whose entries do not outlive the level; the
    // world itself is a member and is destroyed after this method.
    void TearDown() override
    {
        game_skill_level = saved_skill_;
        flFrametime = saved_frametime_;
        leave_multiplayer();
        Mission_info.game_type = 0;
        player_obj = nullptr;
        Player_ship = nullptr;
    }

    // The level state these tests count on, after every level start.
    void start_level()
    {
        // A fixed clock value makes timestamps the same in each test, whatever ran before it.
        timestamp_set_ticker(100000);
        // One frame is a thirtieth of a second, so an effect of 30 units per second comes to 1
        // unit per frame.
        flFrametime = 1.0f / 30.0f;
        game_skill_level = 2;
        Mission_info.game_type = 0;
        // The log, the list of exited ships and the counts by ship type start empty, so what a
        // test finds there, for instance through count_log(), stems from its own ships.
        mission_log_init();
        Num_exited_ships = 0;
        Ship_type_counts.clear();
        Player = &Players[0];
    }

    // A ship of the class; player makes it the local player's ship.
    int make(const char *cls, bool player = false, int team = 0, const vec3d &pos = {0.0f, 0.0f, 0.0f},
             const char *name = nullptr)
    {
        const int objnum = world.create_ship(cls, pos, nullptr, team, name);
        // EXPECT records a failure but goes on, so a negative number can be returned. It must not
        // be handed to o(), s() or ai(), which index the arrays without a check.
        EXPECT_GE(objnum, 0) << cls;
        if (objnum >= 0 && player) {
            // The pointers are found in a chain: object, its ship instance, then that ship's AI
            // entry. A second call with player set moves the pointers to the new ship, but the
            // first ship keeps its player flag.
            player_obj = &obj_array[objnum];
            player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
            Player_ship = &Ships[player_obj->instance];
            Player_ai = &Ai_info[Player_ship->ai_index];
            Player = &Players[0];
        }
        return objnum;
    }

public:
    object *o(int objnum) { return &obj_array[objnum]; }
    // Valid for ship objects only. The instance of a shot made by fire() is an index into Weapons,
    // not into Ships.
    ship *s(int objnum) { return &Ships[obj_array[objnum].instance]; }
    ai_info *ai(int objnum) { return &Ai_info[s(objnum)->ai_index]; }

protected:
    // Gives a null pointer, with a recorded failure, if the ship has no subsystem of that name.
    // ASSERT cannot be used here because the method returns a value.
    ship_subsys *subsys(int objnum, const char *name)
    {
        ship_subsys *ss = ship_find_subsys_by_name(s(objnum), name);
        EXPECT_NE(ss, nullptr) << name;
        return ss;
    }
    // A point of the ship's frame in the world.
    vec3d world_point(int objnum, const vec3d &local)
    {
        vec3d w;
        // The rotation has to come before the position is added, or the position would be turned
        // as well. For an unrotated ship at (0, 0, 100), the local engine point (0, 0, -5) becomes
        // (0, 0, 95).
        vec3d_unrotate(&w, &local, &o(objnum)->orient);
        vec3d_add_to(&w, &o(objnum)->pos);
        return w;
    }
    // A shot of the class from the shooter, aimed at target (-1 none), made
    // beside the shooter; its object number.
    int fire(const char *weapon, int shooter, int target)
    {
        const int cls = weapon_class_lookup_by_name(weapon);
        EXPECT_GE(cls, 0) << weapon;
        vec3d pos = o(shooter)->pos;
        // The fighter's shield box is 3 high and so reaches 1.5 above its centre; 3 units up
        // starts the shot outside it. The offset is along the world's y axis, not the ship's own.
        pos.y += 3.0f;
        const int w = weapon_create(&pos, nullptr, cls, shooter);
        EXPECT_GE(w, 0) << weapon;
        if (w >= 0) {
            // The target is written straight into the new weapon, without a check that it exists,
            // so a test can name any object number or -1.
            Weapons[obj_array[w].instance].target_num = target;
        }
        return w;
    }
    // A client is a connected local player without the server flag. The flags are assigned, not
    // added, so a server flag from an earlier become_server() goes away.
    void become_client()
    {
        game_mode = GM_MULTIPLAYER;
        local_net_player = &net_players[0];
        net_players[0].flags = NPF_CONNECTED;
    }
    // Uses the same player slot as become_client(), with the server flag added, and sets the type
    // of the net game, which a client leaves as it was.
    void become_server(uint netgame_type)
    {
        game_mode = GM_MULTIPLAYER;
        local_net_player = &net_players[0];
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
        netgame.type_flags = netgame_type;
    }
    // Also runs from TearDown() for tests that never left single player; there it only writes back
    // the normal values. It relies on saved_local_ having been taken in SetUp().
    void leave_multiplayer()
    {
        game_mode = GM_NORMAL;
        net_players[0].flags = 0;
        netgame.type_flags = 0;
        local_net_player = saved_local_;
    }
    // Returns a copy, so a test can keep one message and compare it with a later one.
    std::string last_hud() { return Hud_message_last_line.text; }
    int count_log(int type)
    {
        int n = 0;
        for (int i = 0; i < Num_log_entries; i++) {
            // The comparison is worked out first and adds 1 for a match, 0 otherwise.
            n += Mission_log[i].type == type;
        }
        return n;
    }

    testworld::TestWorld world;
    // These starting values are what TearDown() writes back if SetUp() stops before it has saved
    // the real ones.
    net_player *saved_local_ = nullptr;
    int saved_skill_ = 1;
    float saved_frametime_ = 0.0f;
};

}  // namespace shipdmgtest

#endif
