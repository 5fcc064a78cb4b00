// Shared set-up of the ship effect tests (warps, wash, afterburner, trails,
// fire lights, cloak): a headless test world with a fighter model that has
// two gun lights and an afterburner thruster, a big model with one engine
// thruster at its stern, and classes that exercise the warp keys, the
// afterburner, the engine-wash types and the jump-portal device. The warp
// fireball type is defined by hand (no art is loaded).
#ifndef TEST_SHIP_SHIPFX_FIXTURE_H
#define TEST_SHIP_SHIPFX_FIXTURE_H

#include "ai/ai_internal.h"
#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "fireball/fireballs.h"
#include "fireball/fireballs_internal.h"
#include "mission/missionparse.h"
#include "object/objectdock.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/shipfx.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace shipfxtest {

inline void write_fx_tables(testworld::TestWorld &world)
{
    world.table("weapons.tbl", "#Primary Weapons\n"
                               "$Name: Test Laser\n"
                               "#End\n"
                               "#Secondary Weapons\n"
                               "$Name: Test Missile\n"
                               "#End\n"
                               "$Player Weapon Precedence: ( \"Test Laser\" )\n");
    world.table("ai.tbl", testworld::FIXTURE_AI_TABLE);
    // Box 4 x 2 x 10 (length 10); lights of type 1 at both guns, one of
    // type 0 between them.
    world.model("fxfighter.tof", "version 2117\n"
                                 "submodel hull\n  box 4 2 10\nend\n"
                                 "detail hull\n"
                                 "special $engine01 at 0 0 -5 radius 1 properties \"$special=subsystem\"\n"
                                 "gun_bank\n  point -1 0 5 normal 0 0 1\n  point 1 0 5 normal 0 0 1\nend\n"
                                 "thruster_bank engine $engine01\n  point 0 0 -5.2 normal 0 0 -1 radius 0.8\nend\n"
                                 "light -1 0 4.5 1\n"
                                 "light 1 0 4.5 1\n"
                                 "light 0 0 4.5 0\n"
                                 "eye hull at 0 0.5 2\n");
    // Box 100 x 60 x 400: the stern at z -200, one thruster of radius 20
    // there facing back.
    const std::string big_model = "version 2117\n"
                                  "submodel hull\n  box 100 60 400\nend\n"
                                  "detail hull\n"
                                  "special $engine01 at 0 0 -190 radius 10 properties \"$special=subsystem\"\n"
                                  "thruster_bank engine $engine01\n  point 0 0 -200 normal 0 0 -1 radius 20\nend\n"
                                  "eye hull at 0 0 150\n";
    world.model("fxbig.tof", big_model);
    // The same hull for the class whose engine names a wash type: a model
    // keeps the wash types of the first class that loads it.
    world.model("fxflat.tof", big_model);
    // Keys in the order the class reader takes them: flight, warps, hull,
    // flags, AI and afterburner, subsystems.
    const std::string fighter = "$TOF file: fxfighter.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
                                "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n"
                                "$Rear Velocity: 10.0\n$Forward accel: 2.0\n$Forward decel: 1.5\n";
    const std::string fighter_hull = "$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n"
                                     "$Flags: ( \"fighter\" )\n$AI Class: Pilot\n";
    const std::string big = "$TOF file: fxbig.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
                            "$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 30.0, 30.0, 40.0\n"
                            "$Rear Velocity: 0.0\n$Forward accel: 10.0\n$Forward decel: 10.0\n";
    auto big_hull = [](const char *flag) {
        return std::string("$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 5000\n$Flags: ( \"") +
               flag + "\" )\n$AI Class: Pilot\n";
    };
    std::string t = "#Engine Wash Info\n"
                    "$Name: Wide\n$Angle: 18\n$Radius Mult: 2.0\n$Length: 500\n"
                    "$Name: Flat\n$Angle: 0\n$Radius Mult: 1.0\n$Length: 500\n"
                    "#End\n"
                    "#Ship Classes\n";
    t += "$Name: Fx Fighter\n" + fighter + fighter_hull +
         "$Afterburner: YES\n+Aburn Max Vel: 0.0, 0.0, 140.0\n+Aburn For accel: 1.0\n"
         "+Aburn Fuel: 100\n+Aburn Burn Rate: 10\n+Aburn Rec Rate: 5\n"
         "$Subsystem: engine01, 30, 0.0\n";
    t += "$Name: Fx Timed\n" + fighter +
         "$Warpin speed: 100\n$Warpin time: 3\n$Warpin radius: 50\n$Warpout speed: 50\n" + fighter_hull +
         "$Subsystem: engine01, 30, 0.0\n";
    t += "$Name: Fx Sweeper\n" + fighter +
         "$Warpin type: VOSK\n$Warpin animation: nosuchwarp\n$Warpout type: VOSK\n"
         "$Warpout animation: nosuchwarp\n" +
         fighter_hull + "$Subsystem: engine01, 30, 0.0\n";
    t += "$Name: Fx Capital\n" + big + big_hull("capital") + "$Subsystem: engine01, 300, 0.0\n";
    t += "$Name: Fx Titan\n" + big + big_hull("supercap") + "$Subsystem: engine01, 300, 0.0\n";
    t += "$Name: Fx Cruiser\n" + big + big_hull("cruiser") + "$Subsystem: engine01, 300, 0.0\n";
    std::string flat = big;
    flat.replace(flat.find("fxbig.tof"), 9, "fxflat.tof");
    t += "$Name: Fx Flat Cruiser\n" + flat + big_hull("cruiser") + "$Subsystem: engine01, 300, 0.0\n$Engine Wash: Flat\n";
    t += "$Name: Fx Portal\n" + big + big_hull("ambrith") + "$Subsystem: engine01, 300, 0.0\n";
    t += "#End\n";
    world.table("ships.tbl", t);
}

// Defines a fireball type by hand so that warp holes can be made without art.
inline void define_fireball_type(int type)
{
    Fireball_types[type].lod_count = 1;
    fireball_lod *lod = &Fireball_types[type].lod[0];
    strcpy(lod->filename, "none");
    lod->bitmap_id = -1;
    lod->num_frames = 1;
    lod->fps = 1;
}

inline void reset_fireballs()
{
    for (fireball &fb : Fireballs) {
        fb.objnum = -1;
    }
    Num_fireballs = 0;
    memset(Fireball_types, 0, sizeof(Fireball_types));
}

class ShipFxWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_fireballs();
        write_fx_tables(world);
        ASSERT_TRUE(world.start());
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
        world.level_start();
        saved_mission_flags_ = Mission_info.flags;
        saved_threshold_ = Mission_info.contrail_speed_threshold;
        saved_skill_ = game_skill_level;
        Mission_info.flags = 0;
        Mission_info.contrail_speed_threshold = 45;
        game_skill_level = 2;
        define_fireball_type(FIREBALL_WARP);
        define_fireball_type(FIREBALL_AMBRITH_WARP);
        shipfx_fire_light_init();
        shipfx_engine_wash_level_init();
    }
    void TearDown() override
    {
        Mission_info.flags = saved_mission_flags_;
        Mission_info.contrail_speed_threshold = saved_threshold_;
        game_skill_level = saved_skill_;
        game_mode = GM_NORMAL;
        player_obj = nullptr;
        Player = nullptr;
        reset_fireballs();
    }

    // A ship of the class at pos facing forward (+z unless given).
    int spawn(const char *cls, float x, float y, float z, const matrix *orient = nullptr)
    {
        const int objnum = world.create_ship(cls, {x, y, z}, orient);
        EXPECT_GE(objnum, 0) << cls;
        return objnum;
    }
    // The fireballs in use.
    static int fireball_count()
    {
        int n = 0;
        for (const fireball &fb : Fireballs) {
            n += fb.objnum >= 0 ? 1 : 0;
        }
        return n;
    }
    // The fireball slot of the most recent live fireball object, null none.
    static const fireball *last_fireball()
    {
        const fireball *best = nullptr;
        for (const fireball &fb : Fireballs) {
            if (fb.objnum >= 0 && (!best || fb.objnum > best->objnum)) {
                best = &fb;
            }
        }
        return best;
    }
    // An orientation facing deg degrees off +z, turned about the up axis.
    static matrix heading(float deg)
    {
        const float a = deg * 3.14159265f / 180.0f;
        matrix m;
        matrix_set_identity(&m);
        m.fvec = {sinf(a), 0.0f, cosf(a)};
        m.rvec = {cosf(a), 0.0f, -sinf(a)};
        return m;
    }

    testworld::TestWorld world;

private:
    int saved_mission_flags_ = 0;
    int saved_threshold_ = 0;
    int saved_skill_ = 0;
};

}  // namespace shipfxtest

#endif
