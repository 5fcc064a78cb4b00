// The energy transfer tests' world: the headless test world with ship
// classes made to order (ets_class) and ships of them (EtsWorld::make).
// Sounds play through OpenAL's null output and are seen through the sound
// entries a play binds.
#ifndef TEST_SHIP_ETS_FIXTURE_H
#define TEST_SHIP_ETS_FIXTURE_H

#include "ship/ets.h"

#include "ai/ai_profiles.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "sound/sound.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace etstest {

using testworld::TestWorld;
namespace fs = std::filesystem;

// A class on the fixture model; weapon energy 0 lacks weapons, speed 0
// lacks engines.
inline std::string ets_class(const char *name, float speed, float weapon_energy, float power, const char *oclk)
{
    // The optional overclock line belongs between the power output and the weapon energy, so the
    // text is built in two parts. std::to_string writes six decimals, so a speed of 60 becomes
    // 60.000000.
    std::string c = std::string("$Name: ") + name + "\n$TOF file: testfighter.tof\n$Density: 1\n$Damp: 0.1\n" +
                    "$Rotdamp: 0.3\n$Max Velocity: 0.0, 0.0, " + std::to_string(speed) + "\n" +
                    "$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n$Forward accel: 2.0\n" +
                    "$Forward decel: 1.5\n$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n" +
                    "$Shields: 400\n$Power Output: " + std::to_string(power) + "\n";
    // Null leaves the line out of the class altogether, as for the Turret, which has no speed to
    // raise.
    if (oclk) {
        c += std::string("$Max Oclk Speed: ") + oclk + "\n";
    }
    c += "$Max Weapon Eng: " + std::to_string(weapon_energy) + "\n$Hitpoints: 200\n$Flags: ( \"fighter\" )\n" +
         "$AI Class: Pilot\n$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n";
    return c;
}

// Builds a fresh world for each test, with five ship classes that differ in which systems they
// have. A test that listens for sounds calls open_sound() first, makes its ships, calls played()
// to drop whatever has sounded so far, then acts and calls played() again. The skill level, the
// player object and the sound entries are globals shared with the game code, so tests change them
// directly.
class EtsWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver choice has to be in the environment before OpenAL opens a device. A choice
        // already made outside the test run is kept.
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        testworld::write_fixture_tables(world);
        std::string classes = "#Ship Classes\n";
        classes += ets_class("Full", 60.0f, 100.0f, 2.0f, "90.0");
        classes += ets_class("Gunboat", 60.0f, 100.0f, 2.0f, "90.0");
        classes += ets_class("Turret", 0.0f, 100.0f, 2.0f, nullptr);
        classes += ets_class("Glider", 60.0f, 0.0f, 2.0f, "90.0");
        classes += ets_class("Dead Power", 60.0f, 100.0f, 0.0f, "90.0");
        classes += "#End\n";
        world.table("ships.tbl", classes);
        std::filesystem::create_directories(world.tree().file("data/sounds"));
        const std::string tone = world.tree().file("data/sounds/tone.wav");
        const testutil::ChildResult r = testutil::run_program(
            "/usr/bin/sox", {"-n", "-r", "11025", "-c", "1", "-b", "8", "-e", "unsigned-integer", tone, "synth",
                             "0.1", "sine", "440"});
        // A fatal failure here skips the test body but still runs TearDown(), which then finds
        // sound_open_ false and leaves the sound layer alone.
        ASSERT_EQ(r.exit_status, 0) << r.err;
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        // The recharge test uses this as an index into the profile's scales, and the damage test
        // lowers it to 0 for the easiest level.
        game_skill_level = 2;
        Weapons_always_full = 0;
        player_obj = nullptr;
    }
    void TearDown() override
    {
        if (sound_open_) {
            snd_close();
            gamesnd_init_tables();
            Cmdline_nosound = saved_nosound_;
        }
        Weapons_always_full = 0;
        player_obj = nullptr;
    }

    // Opens the sound layer on the null output with a tone on sounds 11
    // and 12.
    void open_sound()
    {
        saved_nosound_ = Cmdline_nosound;
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        // Both entries are written by index below, so the table must reach past the higher one.
        ASSERT_GT(Num_game_sounds, ETS_SND_REFUSE);
        for (int n : {ETS_SND_CHANGE, ETS_SND_REFUSE}) {
            game_sound_entry *e = &Snds[n];
            SAFE_STRCPY(e->filename, "tone.wav");
            e->default_volume = 1.0f;
            e->min = 0;
            e->max = 100000;
            // A negative id means nothing is bound; played() takes 0 or more as a play.
            e->id = -1;
            e->id_sig = -1;
        }
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        sound_open_ = true;
    }
    // The sounds 11 and 12 played since the last call.
    std::set<int> played()
    {
        // Repeated plays of one sound count once, and a change together with a refusal gives both
        // numbers. Clearing the ids makes the next call start afresh.
        std::set<int> out;
        for (int n : {ETS_SND_CHANGE, ETS_SND_REFUSE}) {
            if (Snds[n].id >= 0) {
                out.insert(n);
            }
            Snds[n].id = -1;
            Snds[n].id_sig = -1;
        }
        return out;
    }

    // A ship of the class; player makes it the local player's ship.
    object *make(const char *cls, bool player = false)
    {
        // Ships stand 100 units apart along z, the first at 0 and the second at 100, so they don't
        // share a spot.
        const int objnum = world.create_ship(cls, {0.0f, 0.0f, (float)(made_++) * 100.0f});
        // A fatal assertion can't be used in a function that returns a value, hence the check and
        // the null return.
        EXPECT_GE(objnum, 0) << cls;
        if (objnum < 0) {
            return nullptr;
        }
        object *o = world.obj(objnum);
        // The object flag and the player pointers are separate marks: the recharge test toggles
        // only the flag, the damage test only player_obj.
        if (player) {
            o->flags |= OBJ_FLAG_PLAYER_SHIP;
            player_obj = o;
            Player_ship = world.ship_of(objnum);
        }
        return o;
    }
    static ship *s(object *o) { return &Ships[o->instance]; }
    static void set_levels(object *o, int w, int sh, int e)
    {
        // Written straight in, with no check that the levels add up to 12, so tests can start from
        // splits such as 12, 12, 4.
        s(o)->ets_weapon_level = w;
        s(o)->ets_shield_level = sh;
        s(o)->ets_engine_level = e;
    }
    static std::vector<int> levels(object *o)
    {
        return {s(o)->ets_weapon_level, s(o)->ets_shield_level, s(o)->ets_engine_level};
    }
    // Takes the shields off a ship and sets its levels up again.
    static void strip_shields(object *o)
    {
        // The flag must come first because the default split depends on it: a Full ship goes from
        // 4, 4, 4 to 6, 0, 6.
        o->flags |= OBJ_FLAG_NO_SHIELDS;
        ets_set_default_levels(o);
    }

    TestWorld world;
    int made_ = 0;
    // Set only once open_sound() has got through, so TearDown() closes just what was opened.
    bool sound_open_ = false;
    int saved_nosound_ = 0;
};

}  // namespace etstest

#endif
