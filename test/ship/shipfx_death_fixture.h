// Shared set-up of the death and damage visual tests (break-apart, death
// shockwaves, debris, sparks, arcs, sun tests): a headless test world with a
// capital ship model 400 long (z -200 to 200) that has a split point, a
// cross-section table, two hull debris pieces and a turret with a live
// debris piece; the same hull without split points or debris; a larger
// capital (radius above 250); fighters with and without spark settings; the
// generic debris model; the default shockwave animation.
#ifndef TEST_SHIP_SHIPFX_DEATH_FIXTURE_H
#define TEST_SHIP_SHIPFX_DEATH_FIXTURE_H

#include "support/test_world.h"

#include "debris/debris.h"
#include "debris/debris_internal.h"
#include "fireball/fireballs.h"
#include "fireball/fireballs_internal.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "particle/particle.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "ship/shipfx.h"
#include "weapon/shockwave.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace shipfxdeath {

// The capital hull: box 100 x 60 x 400, a split point at z 50, cross
// sections 10 at the stern, 40 amidships, 20 at the bow; hull debris pieces
// centred at z 150 and z -150; a turret on top at z 100 that turns about y
// with one live debris piece beside it.
inline std::string split_model(bool with_split, bool with_debris, float scale = 1.0f)
{
    // Only lengths go through this, so angles and the literal zeros stay as written. With scale 2
    // the hull's 400 is written as "800.000000".
    auto n = [scale](float v) { return std::to_string(v * scale); };
    std::string m = "version 2117\n";
    m += "cross_section " + n(-200) + " " + n(10) + "\n";
    m += "cross_section " + n(0) + " " + n(40) + "\n";
    m += "cross_section " + n(200) + " " + n(20) + "\n";
    m += "submodel hull\n  box " + n(100) + " " + n(60) + " " + n(400) + "\nend\n";
    // The hull box spans y -30 to 30 and the turret box is 2 high, so an offset of 31 rests the
    // turret's underside exactly on the hull's top face. The turret is written for each variant,
    // even the plain one.
    m += "submodel turret01 parent hull\n  offset 0 " + n(31) + " " + n(100) +
         "\n  properties \"$special=subsystem\"\n  movement rotate y\n  box " + n(6) + " " + n(2) + " " + n(6) +
         "\nend\n";
    if (with_debris) {
        // The offset is taken from the turret, not the hull. The turret reaches x 3 and this box
        // spans x 3 to 5, so the two touch without overlapping.
        m += "submodel gun-debris-turret01 parent turret01\n  offset " + n(4) + " " + n(1) + " 0\n  box " + n(2) +
             " " + n(1) + " " + n(2) + "\nend\n";
        // The two hull pieces cover the ends of the hull, z 100 to 200 here and z -200 to -100 for
        // the next, and leave the middle without a piece.
        m += "submodel debris01\n  offset 0 0 " + n(150) + "\n  box " + n(100) + " " + n(60) + " " + n(100) +
             "\nend\n";
        m += "submodel debris02\n  offset 0 0 " + n(-150) + "\n  box " + n(100) + " " + n(60) + " " + n(100) +
             "\nend\n";
    }
    m += "detail hull\n";
    // This line names submodels that exist only when with_debris is set, so it has to follow the
    // same condition as the blocks above.
    if (with_debris) {
        m += "debris debris01 debris02 gun-debris-turret01\n";
    }
    if (with_split) {
        // The split is off centre: 250 of the hull's length lies behind z 50 and 150 ahead of it.
        // At scale 2 it moves to z 100.
        m += "special $split01 at 0 0 " + n(50) + " radius 0\n";
    }
    m += "special $engine01 at 0 0 " + n(-190) + " radius " + n(10) + " properties \"$special=subsystem\"\n";
    return m;
}

// Three shards, each its own submodel.
const char GENERIC_DEBRIS_MODEL[] = "version 2117\n"
                                    "submodel a\n  box 1 1 2\nend\n"
                                    "submodel b\n  box 2 0.5 1\nend\n"
                                    "submodel c\n  pyramid 1 1 1\nend\n"
                                    "detail a\n";

// A fighter hull 4 x 2 x 10 with its engine at the back.
const char FIGHTER_MODEL[] = "version 2117\n"
                             "submodel hull\n  box 4 2 10\nend\n"
                             "detail hull\n"
                             "special $engine01 at 0 0 -5 radius 2 properties \"$special=subsystem\"\n"
                             "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n"
                             "special $sensors at 0 0 4 radius 1 properties \"$special=subsystem\"\n";

// A fighter-sized freighter box of radius about 30 (between 20 and 40).
const char MID_MODEL[] = "version 2117\n"
                         "submodel hull\n  box 20 20 50\nend\n"
                         "detail hull\n"
                         "special $engine01 at 0 0 -25 radius 2 properties \"$special=subsystem\"\n";

// Builds one entry of the ship table by joining text, so each optional piece must be empty or end
// in a newline, and flags must arrive with its names already quoted. before_flight lands ahead of
// $Density and expl between the flight values and $Shields. The hull strength is cut to an
// integer, so 200.0f is written as "200".
inline std::string fx_class(const std::string &name, const std::string &model, const std::string &before_flight,
                            const std::string &expl, const std::string &flags, const std::string &subsystems,
                            float hull)
{
    return "$Name: " + name + "\n$TOF file: " + model + "\n" + before_flight +
           "$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
           "$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 30.0, 30.0, 40.0\n$Rear Velocity: 0.0\n"
           "$Forward accel: 10.0\n$Forward decel: 10.0\n" +
           expl + "$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: " + std::to_string((int)hull) +
           "\n$Flags: ( " + flags + " )\n$AI Class: Pilot\n" + subsystems;
}

// Writes the tables and models that the fixture's ships need. SetUp runs it before world.start(),
// so the files are in place when the world loads its data. A new class needs its model written
// here under the same file name as in its $TOF line.
inline void write_tables(testworld::TestWorld &world)
{
    world.table("weapons.tbl", "#Primary Weapons\n"
                               "$Name: Test Laser\n$Velocity: 300\n$Damage: 10\n$Lifetime: 2\n"
                               "#End\n"
                               "$Player Weapon Precedence: ( \"Test Laser\" )\n");
    world.table("ai.tbl", testworld::FIXTURE_AI_TABLE);
    world.model("fxsplit.tof", split_model(true, true));
    world.model("fxplain.tof", split_model(false, false));
    // Doubling the hull takes its half-diagonal from about 208 to about 417, which puts this model
    // past a radius of 250 while the normal one stays below it.
    world.model("fxhuge.tof", split_model(true, true, 2.0f));
    // The same fighter text is written under three names, so the classes with different spark
    // settings each have their own model file. Fx Breaker and Fx Portal, by contrast, share
    // fxsplit.tof.
    world.model("fxfighter.tof", FIGHTER_MODEL);
    world.model("fxfighter2.tof", FIGHTER_MODEL);
    world.model("fxfighter3.tof", FIGHTER_MODEL);
    world.model("fxmid.tof", MID_MODEL);
    world.model("fxmid2.tof", MID_MODEL);
    world.model("debris01.tof", GENERIC_DEBRIS_MODEL);
    world.model("debris02.tof", GENERIC_DEBRIS_MODEL);

    // Goes to the capital-sized classes alone; the fighters and freighters pass an empty string.
    // The shockwave count is added per class, and Fx Plain Breaker leaves it out.
    const std::string expl = "$Expl inner rad: 100\n$Expl outer rad: 300\n$Expl damage: 60\n$Expl blast: 90\n"
                             "$Expl Propagates: YES\n$Shockwave Speed: 100\n";
    const std::string big_subsystems = "$Subsystem: turret01, 50, 1.0\n$Subsystem: engine01, 300, 0.0\n";
    const std::string fighter_subsystems =
        "$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n$Subsystem: sensors, 10, 0.0\n";
    std::string t = "#Ship Classes\n";
    t += fx_class("Fx Breaker", "fxsplit.tof", "", expl + "$Shockwave Count: 3\n", "\"capital\" \"flash\"",
                  big_subsystems, 5000.0f);
    t += fx_class("Fx Plain Breaker", "fxplain.tof", "", expl, "\"capital\"", "$Subsystem: engine01, 300, 0.0\n",
                  5000.0f);
    t += fx_class("Fx Huge", "fxhuge.tof", "", expl + "$Shockwave Count: 2\n", "\"capital\"", big_subsystems,
                  5000.0f);
    t += fx_class("Fx Portal", "fxsplit.tof", "", expl + "$Shockwave Count: 2\n", "\"ambrith\"", big_subsystems,
                  5000.0f);
    t += fx_class("Fx Fighter", "fxfighter.tof", "", "", "\"fighter\"", fighter_subsystems, 200.0f);
    // An explicit 0 for both spews differs from Fx Fighter, which has no spew lines at all. Fx
    // Sparky below gives 40 and 70, two different numbers, so a test can tell which setting was
    // used.
    t += fx_class("Fx Dud", "fxfighter2.tof", "$Impact Spew:\n+Max particles: 0\n$Damage Spew:\n+Max particles: 0\n",
                  "", "\"fighter\"", fighter_subsystems, 200.0f);
    t += fx_class("Fx Sparky", "fxfighter3.tof",
                  "$Impact Spew:\n+Max particles: 40\n$Damage Spew:\n+Max particles: 70\n", "", "\"fighter\"",
                  fighter_subsystems, 200.0f);
    t += fx_class("Fx Freighter", "fxmid.tof", "", "", "\"freighter\"", "$Subsystem: engine01, 30, 0.0\n", 500.0f);
    t += fx_class("Fx Big Freighter", "fxmid2.tof", "", "", "\"freighter\"", "$Subsystem: engine01, 30, 0.0\n",
                  500.0f);
    t += "#End\n";
    world.table("ships.tbl", t);
}

// Marks each slot free without deleting the object behind it, and wipes the type table too. Types
// must therefore be defined again afterwards; to remove live fireballs during a test and keep the
// types, use clear_fireballs.
inline void reset_fireballs()
{
    for (fireball &fb : Fireballs) {
        fb.objnum = -1;
    }
    Num_fireballs = 0;
    memset(Fireball_types, 0, sizeof(Fireball_types));
}

// Defines a fireball type by hand so that explosions can be made without art.
inline void define_fireball_type(int type)
{
    Fireball_types[type].lod_count = 1;
    fireball_lod *lod = &Fireball_types[type].lod[0];
    strcpy(lod->filename, "none");
    lod->bitmap_id = -1;
    // One frame at 1 frame per second describes a one-second animation, with no bitmap behind it.
    lod->num_frames = 1;
    lod->fps = 1;
}

// Gives each test a fresh world with known clock, debris, fireball, shockwave and particle state,
// and puts the changed globals back afterwards. The helpers take object numbers and look up the
// ship through obj_array each time.
class ShipFxDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bmtest::make_ani(world.tree(), "data/effects/shockwave01.ani", 8, 8,
                         {{200, 100, 50}, {180, 90, 40}, {160, 80, 30}, {140, 70, 20}}, {"--fps", "20"});
        write_tables(world);
        // A failure here leaves SetUp at once. The test body is then skipped, but TearDown still
        // runs.
        ASSERT_TRUE(world.start());
        world.level_start();
        // A fixed start makes times repeatable: after advance_ms(250) the clock reads 100250.
        timestamp_set_ticker(100000);
        flFrametime = 1.0f / 30.0f;
        saved_mode_ = game_mode;
        game_mode = GM_NORMAL;
        Mission_info.game_type = 0;
        reset_fireballs();
        // Has to come after reset_fireballs, which would wipe these definitions.
        for (int type : {FIREBALL_EXPLOSION_MEDIUM, FIREBALL_EXPLOSION_LARGE1, FIREBALL_EXPLOSION_LARGE2}) {
            define_fireball_type(type);
        }
        reset_debris();
        // Cleared before shockwave_level_init so that a default animation loaded for an earlier
        // world does not count as loaded in this one.
        Shockwave_default_loaded = 0;
        shockwave_level_init();
        particle_kill_all();
        shipfx_split_level_init();
        r3d_eye_position = vmd_zero_vector;
        matrix_set_identity(&r3d_eye_matrix);
        // Tests may change these globals freely; TearDown writes them back in the same order of
        // width, number, life.
        saved_settings_[0] = Particle_width;
        saved_settings_[1] = Particle_number;
        saved_settings_[2] = Particle_life;
        saved_time_mult_ = Bs_exp_fire_time_mult;
        saved_fire_low_ = Bs_exp_fire_low;
        player_obj = nullptr;
    }
    void TearDown() override
    {
        Particle_width = saved_settings_[0];
        Particle_number = saved_settings_[1];
        Particle_life = saved_settings_[2];
        Bs_exp_fire_time_mult = saved_time_mult_;
        Bs_exp_fire_low = saved_fire_low_;
        game_mode = saved_mode_;
        player_obj = nullptr;
        shipfx_split_level_init();
        shockwave_level_close();
        Shockwave_default_loaded = 0;
        Shockwave_types.clear();
        debris_level_init();
        // The model numbers belong to this test's world, so they are dropped rather than left for
        // the next test to use.
        Debris_model = -1;
        Debris_vaporize_model = -1;
        Debris_num_submodels = 0;
        particle_kill_all();
        reset_fireballs();
    }

    int make(const char *cls, const vec3d &pos = {0.0f, 0.0f, 0.0f}, const matrix *orient = nullptr)
    {
        const int objnum = world.create_ship(cls, pos, orient);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. A failed creation still returns its negative number, so it must not be passed on
        // to o() or s(), which index without a check.
        EXPECT_GE(objnum, 0) << cls;
        return objnum;
    }
    object *o(int objnum) { return &obj_array[objnum]; }
    ship *s(int objnum) { return &Ships[obj_array[objnum].instance]; }
    split_ship *split_of(int objnum)
    {
        const int i = s(objnum)->large_ship_blowup_index;
        // Null means that the ship has no split under way. The size is cast to int so that an
        // index of -1 is compared as a signed number.
        return i >= 0 && i < (int)Split_ships.size() ? &Split_ships[(size_t)i] : nullptr;
    }
    // The ship's submodel of that name; a failure and -1 when it has none.
    int submodel_named(int objnum, const char *name)
    {
        const loaded_model *pm = model_get_polymodel(s(objnum)->model_num);
        for (int i = 0; i < pm->submodel_count; i++) {
            if (!strcmp(pm->submodels[i].name, name)) {
                return i;
            }
        }
        ADD_FAILURE() << name;
        return -1;
    }
    // Advances the game clock by ms without running the world.
    static void advance_ms(int ms) { timestamp_set_ticker(timestamp_now() + ms); }

    static int count_objects(int type)
    {
        int n = 0;
        // Scans the slots instead of obj_used_list, so objects still waiting for
        // obj_merge_created_list are counted as well.
        for (int i = 0; i < MAX_OBJECTS; i++) {
            n += obj_array[i].type == type ? 1 : 0;
        }
        return n;
    }
    // Pass 1 for hull pieces and 0 for the small generic shards; the flag is compared for
    // equality.
    static int count_debris(int hull)
    {
        int n = 0;
        for (const debris_piece &db : Debris_pieces) {
            n += (db.flags & DEBRIS_USED) && db.hull_piece == hull ? 1 : 0;
        }
        return n;
    }
    // Every debris piece gone, the generic debris models loaded.
    static void reset_debris()
    {
        debris_level_init();
        Debris_model = model_load("debris01.tof");
        Debris_vaporize_model = model_load("debris02.tof");
        // Both debris models are written from the same text, so the count of 3 taken from the
        // first holds for the second too.
        Debris_num_submodels = model_get_polymodel(Debris_model)->submodel_count;
    }
    // Deletes every fireball object (the types stay defined).
    static void clear_fireballs()
    {
        for (fireball &fb : Fireballs) {
            if (fb.objnum >= 0) {
                obj_delete(fb.objnum);
            }
        }
    }
    static int count_fireballs()
    {
        int n = 0;
        for (const fireball &fb : Fireballs) {
            n += fb.objnum >= 0 ? 1 : 0;
        }
        return n;
    }

    testworld::TestWorld world;

private:
    // These starting values matter when SetUp stops early: TearDown then writes them to the
    // globals although nothing was saved.
    int saved_mode_ = GM_NORMAL;
    float saved_settings_[3] = {1.2f, 1.2f, 1.2f};
    float saved_time_mult_ = 1.0f;
    int saved_fire_low_ = 1;
};

}  // namespace shipfxdeath

#endif
