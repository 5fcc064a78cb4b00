// Ship firing in the headless test world: bank selection and bay doors,
// primary fire waits, energy and ammunition, gun points, secondaries with
// their locks, tags and remote detonation, countermeasures and tags. Sounds
// play through OpenAL's null output and are seen through the sound entries
// a play binds.

#include "support/test_world.h"

#include "ai/ai_profiles.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/modelanim.h"
#include "playerman/playercontrol.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "support/test_util.h"
#include "weapon/flak.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

// Expected times and ranges in the tests follow from these numbers. The Test Laser waits 0.2 s and
// costs 1.0 energy a shot, the lock missile flies 100 x 5 = 500, and a flak shell 200 x 2 = 400. A
// name is looked up with its part after the # sign, while the messages to the player leave that
// part out.
const char FIRE_WEAPONS[] = "#Primary Weapons\n"
                            "$Name: Test Laser\n"
                            "$Velocity: 300\n$Fire Wait: 0.2\n$Lifetime: 2\n$Energy Consumed: 1.0\n"
                            "$Name: Test Gun\n"
                            "$Velocity: 300\n$Fire Wait: 0.2\n$Lifetime: 2\n"
                            "$Flags: ( \"ballistic\" )\n"
                            "$Name: Cycle Laser\n"
                            "$Velocity: 300\n$Fire Wait: 0.4\n$Lifetime: 2\n"
                            "$Flags: ( \"cycle\" )\n"
                            "$Name: Flak Gun\n"
                            "$Velocity: 200\n$Fire Wait: 0.5\n$Lifetime: 2\n"
                            "$Flags: ( \"Flak\" )\n"
                            "#End\n"
                            "#Secondary Weapons\n"
                            "$Name: Test Missile\n$Velocity: 100\n$Fire Wait: 0.5\n$Lifetime: 5\n"
                            "$Name: Lock Missile#Long\n$Velocity: 100\n$Fire Wait: 0.5\n$Lifetime: 5\n"
                            "$Flags: ( \"No Dumbfire\" )\n"
                            // Flies 500 like the lock missile but locks out to 2000.
                            "$Name: Local Missile\n$Velocity: 100\n$Fire Wait: 0.5\n$Lifetime: 5\n"
                            "$Homing: YES\n+Type: HEAT\n"
                            "$Flags: ( \"No Dumbfire\" \"local ssm\" )\n"
                            "$Local SSM:\n+Lock Range: 2000\n"
                            "$Name: Tag Missile\n$Velocity: 100\n$Fire Wait: 0.5\n$Lifetime: 5\n"
                            "$Flags: ( \"tagged only\" )\n"
                            "$Name: Remote Bomb\n$Velocity: 50\n$Fire Wait: 0.5\n$Lifetime: 10\n"
                            "$Flags: ( \"Remote Detonate\" )\n"
                            "#End\n"
                            "#Countermeasures\n"
                            "$Name: Test Chaff\n$Velocity: 20\n$Lifetime: 4\n"
                            "#End\n"
                            "$Player Weapon Precedence: ( \"Test Laser\" )\n";

// A model with `guns` gun banks (bank 2 has four points, the others two,
// the points' normals leaning outwards) and `missiles` missile banks of two
// points each.
std::string bank_model(int guns, int missiles)
{
    // The model carries a weapons subsystem that the class text below gives its strength to. The
    // jamming tests damage that subsystem.
    std::string d = "version 2117\n"
                    "submodel hull\n  box 4 2 10\nend\n"
                    "detail hull\n"
                    "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n";
    for (int g = 0; g < guns; g++) {
        const float y = (float)g;
        d += "gun_bank\n";
        // Each bank lies one unit higher than the last, with its points at x = -1 and x = 1, so
        // the place of a new shot tells which point fired it. The outward lean of 0.1 tells a shot
        // along the normal from one along the nose.
        d += "  point -1 " + std::to_string(y) + " 5 normal -0.1 0 1\n";
        d += "  point 1 " + std::to_string(y) + " 5 normal 0.1 0 1\n";
        // Bank 2 gets its outer points after the inner ones, so the order is -1, 1, -2, 2. The
        // cycle test expects the shots in just that order.
        if (g == 2) {
            d += "  point -2 2 5 normal 0 0 1\n  point 2 2 5 normal 0 0 1\n";
        }
        d += "end\n";
    }
    for (int m = 0; m < missiles; m++) {
        // Missile banks go downwards from y = -1, away from the gun banks, and their points sit
        // half a unit to either side.
        const float y = -1.0f - (float)m;
        d += "missile_bank\n";
        d += "  point -0.5 " + std::to_string(y) + " 2 normal 0 0 1\n";
        d += "  point 0.5 " + std::to_string(y) + " 2 normal 0 0 1\n";
        d += "end\n";
    }
    d += "shield box 5 3 11\n";
    return d;
}

// Builds one entry of the ship table. Banks are quoted names separated by spaces, and the
// capacities follow in the same order. An empty list leaves its section out, which gives a ship
// without such weapons. The extra flags need a leading space, as they are put straight behind the
// first flag.
std::string ship_class(const std::string &name, const std::string &model, const std::string &pbanks,
                       const std::string &pcap, const std::string &sbanks, const std::string &scap,
                       const std::string &extra_flags = "")
{
    std::string c = "$Name: " + name + "\n$TOF file: " + model +
                    "\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
                    "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
                    "$Forward accel: 2.0\n$Forward decel: 1.5\n";
    if (!pbanks.empty()) {
        // The cycle laser and the flak gun are allowed on every ship with guns but are not fitted
        // by default; tests put them into a bank by hand.
        c += "$Allowed PBanks: ( " + pbanks + " \"Cycle Laser\" \"Flak Gun\" )\n";
        c += "$Default PBanks: ( " + pbanks + " )\n$PBank Capacity: ( " + pcap + " )\n";
    }
    if (!sbanks.empty()) {
        c += "$Default SBanks: ( " + sbanks + " )\n$SBank Capacity: ( " + scap + " )\n";
    }
    // The tests count on some of these values, among them the 2 countermeasures and the 200 hit
    // points. The one subsystem listed is the one in the model.
    c += "$Shields: 300\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n"
         "$Flags: ( \"fighter\"" +
         extra_flags +
         " )\n$AI Class: Pilot\n"
         "$Countermeasure type: Test Chaff\n$Countermeasures: 2\n"
         "$Subsystem: weapons, 20, 0.0\n";
    return c;
}

// Game sounds the firing code plays, and the interface refusal sound (seen
// as -10 in played()).
const int FIRE_SOUNDS[] = {2, 3, 26, 27, 120, 121};

// Sets up a small data tree with its own tables, models and tone for each test. The tests call the
// firing functions directly and move the clock by hand instead of stepping the world, so shots
// stay at their gun points and stamps can be compared to the millisecond. Sound stays off until a
// test calls open_sound; played() then tells what was heard.
class ShipFireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A driver chosen in the environment is respected. Otherwise the null driver is picked
        // here, before anything opens the sound device.
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        // Tables, models and the sound file have to be in the tree before the world starts,
        // because starting it reads them.
        world.table("weapons.tbl", FIRE_WEAPONS);
        world.table("ai.tbl", testworld::FIXTURE_AI_TABLE);
        world.model("gun3.tof", bank_model(3, 3));
        world.model("gun2.tof", bank_model(2, 2));
        world.model("gun1.tof", bank_model(1, 1));
        world.model("gun0.tof", bank_model(0, 0));
        std::string classes = "#Ship Classes\n";
        // The capacities belong to the banks in the order listed. Each missile bank holds 4, and
        // the dual-fire test counts the first one down.
        classes += ship_class("Gunship", "gun3.tof", "\"Test Laser\" \"Test Laser\" \"Test Gun\"", "1, 1, 20",
                              "\"Test Missile\" \"Lock Missile#Long\" \"Remote Bomb\"", "4, 4, 4");
        classes += ship_class("Twin", "gun2.tof", "\"Test Laser\" \"Test Laser\"", "1, 1",
                              "\"Test Missile\" \"Tag Missile\"", "4, 4", " \"gun convergence\"");
        classes += ship_class("Single", "gun1.tof", "\"Test Laser\"", "1", "\"Test Missile\"", "4");
        classes += ship_class("Bare", "gun0.tof", "", "", "", "");
        classes += "#End\n";
        world.table("ships.tbl", classes);
        // The sound file is there before the file layer lists the folder.
        std::filesystem::create_directories(world.tree().file("data/sounds"));
        sndtone_ = world.tree().file("data/sounds/tone.wav");
        sndtest_tone();
        ASSERT_TRUE(world.start());
        world.level_start();
        // Far from the clock's start, so stamps in the past can be made.
        timestamp_set_ticker(100000);
        flFrametime = 1.0f / 30.0f;
        // Level 2 is also the index at which the fire-wait test sets its delay scales, and a level
        // at which damaged weapons can jam.
        game_skill_level = 2;
        // These switches are global and some tests change them, so each test starts from the same
        // values.
        Debug_infinite_ammo = 0;
        Debug_cmeasures_enabled = 1;
        ship_firing_level_init();
    }
    void TearDown() override
    {
        // Runs just for tests that opened the sound. The layer is closed before its list of loaded
        // sounds is emptied, and the tables are built anew because bind_tone wrote over their
        // entries.
        if (sound_open_) {
            snd_close();
            Loaded_sounds.clear();
            gamesnd_init_tables();
            Cmdline_nosound = saved_nosound_;
        }
        game_mode = GM_NORMAL;
        Debug_infinite_ammo = 0;
    }

    // Opens the sound layer on the null output with a tone on every sound
    // the firing code plays.
    void open_sound()
    {
        saved_nosound_ = Cmdline_nosound;
        // Sound has to be allowed before snd_init is called. The earlier setting is kept for
        // TearDown.
        Cmdline_nosound = 0;
        // The tables are filled first; doing it after binding would wipe out the tone entries.
        gamesnd_init_tables();
        for (int n : FIRE_SOUNDS) {
            bind_tone(&Snds[n]);
        }
        bind_tone(&Snds_iface[SND_GENERAL_FAIL]);
        // A failure returns from this helper with sound_open_ still false, so TearDown does not
        // close a layer that never opened.
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        sound_open_ = true;
    }
    static void bind_tone(game_sound_entry *e)
    {
        SAFE_STRCPY(e->filename, "tone.wav");
        e->default_volume = 1.0f;
        e->min = 0;
        e->max = 100000;
        // An entry with -1 has no sound bound to it. Playing it fills in the number, and played()
        // looks for exactly that.
        e->id = -1;
        e->id_sig = -1;
    }
    void sndtest_tone()
    {
        // Writes a mono tone of 0.2 s. The sox program must be installed at this path; when it
        // fails, its error text becomes part of the message.
        const testutil::ChildResult r = testutil::run_program(
            "/usr/bin/sox", {"-n", "-r", "11025", "-c", "1", "-b", "8", "-e", "unsigned-integer", sndtone_, "synth",
                             "0.2", "sine", "440"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }
    // Sounds bound by a play since the last call (the refusal sound as -10).
    std::set<int> played()
    {
        std::set<int> out;
        // Asking also resets every entry, so a bare call throws away what was heard so far. A
        // sound played twice between two calls is reported once.
        for (int n : FIRE_SOUNDS) {
            if (Snds[n].id >= 0) {
                out.insert(n);
            }
            Snds[n].id = -1;
            Snds[n].id_sig = -1;
        }
        game_sound_entry *fail = &Snds_iface[SND_GENERAL_FAIL];
        if (fail->id >= 0) {
            out.insert(-SND_GENERAL_FAIL);
        }
        fail->id = -1;
        fail->id_sig = -1;
        return out;
    }

    // A ship of the class; player makes it the local player's ship.
    int make(const char *cls, bool player = false, int team = 0, const vec3d &pos = {0.0f, 0.0f, 0.0f})
    {
        const int objnum = world.create_ship(cls, pos, nullptr, team);
        EXPECT_GE(objnum, 0) << cls;
        // These globals have to agree on one ship. If just some of them were set, code that goes
        // by another would take a different ship for the player's.
        if (objnum >= 0 && player) {
            player_obj = &obj_array[objnum];
            player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
            Player_ship = &Ships[player_obj->instance];
            Player_ai = &Ai_info[Player_ship->ai_index];
            Player = &Players[0];
        }
        return objnum;
    }
    object *o(int objnum) { return &obj_array[objnum]; }
    ship *s(int objnum) { return &Ships[obj_array[objnum].instance]; }
    ai_info *ai(int objnum) { return &Ai_info[s(objnum)->ai_index]; }
    int cls(const char *name) { return weapon_class_lookup_by_name(name); }

    // Live weapon objects of the class (any class for -1), in object order.
    std::vector<int> weapons_of(int weapon_class = -1)
    {
        std::vector<int> out;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            const object &w = obj_array[i];
            // Without world steps, objects marked as dead stay in the array. They are left out
            // here, so a detonated bomb no longer counts as live.
            if (w.type == OBJ_WEAPON && !(w.flags & OBJ_FLAG_SHOULD_BE_DEAD) &&
                (weapon_class < 0 || Weapons[w.instance].weapon_info_index == weapon_class)) {
                out.push_back(i);
            }
        }
        return out;
    }
    void clear_weapons()
    {
        // The loop runs over a list made beforehand, so deleting objects does not disturb it.
        for (int w : weapons_of()) {
            obj_delete(w);
        }
    }
    // Moves the game clock on by ms.
    void advance(int ms) { timestamp_set_ticker(timestamp_now() + ms); }
    std::string last_hud() { return Hud_message_last_line.text; }

    TestWorld world;
    std::string sndtone_;
    bool sound_open_ = false;
    int saved_nosound_ = 0;
};

// ------------------------------------------------------------ selection

TEST_F(ShipFireTest, PrimaryCycleGoesThroughTheBanksThenLinks)
{
    // Going forward from bank 0, three banks give 1, 2, then all linked with the bank still at 2,
    // then 0 unlinked. Going backward the link comes first: 0 linked, then 2, 1 and 0. The
    // expected pairs form one sequence, each press starting from the state the last one left.
    struct Case {
        const char *cls;
        int direction;
        std::vector<std::pair<int, bool>> expected;  // bank and link after each press
    };
    const Case cases[] = {
        {"Gunship", 0, {{1, false}, {2, false}, {2, true}, {0, false}, {1, false}}},
        {"Gunship", 1, {{0, true}, {2, false}, {1, false}, {0, false}, {0, true}}},
        {"Twin", 0, {{1, false}, {1, true}, {0, false}}},
        {"Twin", 1, {{0, true}, {1, false}, {0, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + (c.direction ? " backward" : " forward"));
        const int ship_obj = make(c.cls);
        for (const auto &step : c.expected) {
            EXPECT_TRUE(ship_select_next_primary(o(ship_obj), c.direction));
            EXPECT_EQ(s(ship_obj)->weapons.current_primary_bank, step.first);
            EXPECT_EQ((s(ship_obj)->flags & SHIP_PRIMARY_LINKED) != 0, step.second);
        }
        obj_delete(ship_obj);
    }
}

TEST_F(ShipFireTest, EmptyBallisticBanksAreSteppedOverAndNeverLinked)
{
    struct Case {
        int start_bank;
        bool linked;
        int gun_ammo;
        int direction;
        // The result of the call. It is true in the last row although the bank stays at 2, because
        // the link changed.
        bool changed;
        int bank;
        bool linked_after;
    };
    const Case cases[] = {
        {1, false, 0, 0, true, 0, false},   // bank 2 empty: on to bank 0
        {0, false, 0, 1, true, 1, false},   // linking refused: last bank, empty, back to 1
        {2, true, 0, 0, true, 0, false},    // linked with an empty gun unlinks to bank 0
        {1, false, 5, 0, true, 2, false},   // a loaded gun is selected
        {2, false, 5, 0, true, 2, true},    // and links
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start_bank << " ammo " << c.gun_ammo << " dir " << c.direction);
        const int ship_obj = make("Gunship");
        ship *sp = s(ship_obj);
        // Empty banks matter just for classes with ballistic guns. Without this check a class that
        // lost the flag would make the rows fail for no visible reason.
        ASSERT_TRUE(ship_get_class_flags(sp) & SCF_BALLISTIC_PRIMARIES);
        sp->weapons.current_primary_bank = c.start_bank;
        sp->flags = c.linked ? (sp->flags | SHIP_PRIMARY_LINKED) : (sp->flags & ~SHIP_PRIMARY_LINKED);
        sp->weapons.primary_bank_ammo[2] = c.gun_ammo;
        EXPECT_EQ(ship_select_next_primary(o(ship_obj), c.direction), c.changed);
        EXPECT_EQ(sp->weapons.current_primary_bank, c.bank);
        EXPECT_EQ((sp->flags & SHIP_PRIMARY_LINKED) != 0, c.linked_after);
        obj_delete(ship_obj);
    }
}

TEST_F(ShipFireTest, OnlyTheLocalPlayerHearsAndReadsSelectionRefusals)
{
    open_sound();
    const int single = make("Single", true);
    const int bare = make("Bare", false, 0, {100.0f, 0.0f, 0.0f});
    // The counter may already have a value from earlier messages, so the tests compare
    // differences: two refusals must add exactly two.
    const int before = Hud_message_line_requests;

    EXPECT_FALSE(ship_select_next_primary(o(single), 0));
    EXPECT_EQ(last_hud(), "This ship has only one primary weapon: Test Laser");
    EXPECT_EQ(played(), std::set<int>{-SND_GENERAL_FAIL});
    EXPECT_FALSE(ship_select_next_secondary(o(single)));
    EXPECT_EQ(last_hud(), "This ship has only one secondary weapon: Test Missile");
    EXPECT_EQ(played(), std::set<int>{-SND_GENERAL_FAIL});
    EXPECT_EQ(Hud_message_line_requests, before + 2);

    // An AI ship is refused silently.
    EXPECT_FALSE(ship_select_next_primary(o(bare), 0));
    EXPECT_FALSE(ship_select_next_secondary(o(bare)));
    EXPECT_EQ(Hud_message_line_requests, before + 2);
    EXPECT_TRUE(played().empty());

    // The player's own bare ship names what it lacks.
    player_obj = o(bare);
    // Moving the two pointers is enough to make the bare ship the player's, and the refusals that
    // were silent a moment ago now bring up messages.
    Player_ship = s(bare);
    EXPECT_FALSE(ship_select_next_primary(o(bare), 0));
    EXPECT_EQ(last_hud(), "This ship has no primary weapons");
    EXPECT_FALSE(ship_select_next_secondary(o(bare)));
    EXPECT_EQ(last_hud(), "This ship has no secondary weapons");
    EXPECT_EQ(Hud_message_line_requests, before + 4);
}

TEST_F(ShipFireTest, SelectionSoundsOfThePlayer)
{
    open_sound();
    const int gunship = make("Gunship", true);
    EXPECT_TRUE(ship_select_next_primary(o(gunship), 0));
    // A new gun bank is heard as sound 2 and a new missile bank as sound 3, so the set also shows
    // which kind of selection answered.
    EXPECT_EQ(played(), std::set<int>{2});
    EXPECT_TRUE(ship_select_next_secondary(o(gunship)));
    EXPECT_EQ(s(gunship)->weapons.current_secondary_bank, 1);
    EXPECT_EQ(played(), std::set<int>{3});

    // Every other bank empty: the selection stays and the player is refused.
    s(gunship)->weapons.secondary_bank_ammo[0] = 0;
    s(gunship)->weapons.secondary_bank_ammo[2] = 0;
    EXPECT_FALSE(ship_select_next_secondary(o(gunship)));
    EXPECT_EQ(s(gunship)->weapons.current_secondary_bank, 1);
    EXPECT_EQ(played(), std::set<int>{-SND_GENERAL_FAIL});

    // The next loaded bank is found past empty ones.
    s(gunship)->weapons.secondary_bank_ammo[0] = 3;
    // Starting at the last bank makes the search wrap around to bank 0, which holds 3 missiles.
    s(gunship)->weapons.current_secondary_bank = 2;
    s(gunship)->weapons.secondary_bank_ammo[1] = 0;
    EXPECT_TRUE(ship_select_next_secondary(o(gunship)));
    EXPECT_EQ(s(gunship)->weapons.current_secondary_bank, 0);
}

// ------------------------------------------------------------ primaries

TEST_F(ShipFireTest, FireWaits)
{
    ai_profile *profile = Mission_info.ai_profile;
    ASSERT_NE(profile, nullptr);
    // The scales are set at index 2 to match the skill level from SetUp. A wait of 200 ms becomes
    // 400 for a friendly AI ship and 600 for a hostile one.
    profile->friendly_fire_delay_scale[2] = 2.0f;
    profile->hostile_fire_delay_scale[2] = 3.0f;
    // Each further linked bank adds half of the single wait: 200, 300, 400. A player's ship that
    // fires late gets the delay back, 200 - 5 = 195, but no more than 12 ms in these rows, so 30
    // ms late gives 188. The cycle laser's 400 ms are shared by two points.
    struct Case {
        const char *name;
        const char *cls;
        bool player;
        int team;
        bool linked;
        int late_ms;
        const char *weapon;  // replaces bank 0's weapon when set
        int expected_ms;
    };
    const Case cases[] = {
        {"single player bank", "Twin", true, 0, false, 0, nullptr, 200},
        {"two linked banks", "Twin", true, 0, true, 0, nullptr, 300},
        {"three linked banks", "Gunship", true, 0, true, 0, nullptr, 400},
        {"friendly AI", "Twin", false, 0, false, 0, nullptr, 400},
        {"hostile AI", "Twin", false, 1, false, 0, nullptr, 600},
        {"player 5 ms late", "Twin", true, 0, false, 5, nullptr, 195},
        {"player 30 ms late", "Twin", true, 0, false, 30, nullptr, 188},
        {"AI late keeps its wait", "Twin", false, 0, false, 30, nullptr, 400},
        {"cycle weapon on two points", "Twin", true, 0, false, 0, "Cycle Laser", 200},
    };
    flFrametime = 0.016f;
    // The local player is another ship, placed well away. The ships under test carry the player
    // flag alone, so the rows show that the flag decides about the wait.
    const int player = make("Single", true, 0, {0.0f, 500.0f, 0.0f});
    (void)player;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int ship_obj = make(c.cls, false, c.team);
        if (c.player) {
            o(ship_obj)->flags |= OBJ_FLAG_PLAYER_SHIP;
        }
        ship *sp = s(ship_obj);
        if (c.weapon) {
            sp->weapons.primary_bank_weapons[0] = cls(c.weapon);
        }
        if (c.linked) {
            sp->flags |= SHIP_PRIMARY_LINKED;
        }
        for (int b = 0; b < sp->weapons.num_primary_banks; b++) {
            // Every bank gets the stamp, since linked fire uses them all. Taking late_ms off makes
            // the bank overdue by that much.
            sp->weapons.next_primary_fire_stamp[b] = timestamp_now() - c.late_ms;
        }
        // The number of shots differs from row to row, so it is enough here that something was
        // fired.
        EXPECT_GT(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 0);
        EXPECT_EQ(timestamp_until(sp->weapons.next_primary_fire_stamp[0]), c.expected_ms);
        obj_delete(ship_obj);
        // Ship and shots are removed so that the next row again has the place at the origin to
        // itself.
        clear_weapons();
    }
}

TEST_F(ShipFireTest, CycleWeaponsStepThroughTheirGunPoints)
{
    const int ship_obj = make("Gunship", true);
    ship *sp = s(ship_obj);
    sp->weapons.primary_bank_weapons[2] = cls("Cycle Laser");
    sp->weapons.current_primary_bank = 2;
    std::vector<float> xs;
    sp->weapons.next_primary_fire_stamp[2] = timestamp_now();
    for (int shot = 0; shot < 5; shot++) {
        // On time: no late-fire allowance.
        timestamp_set_ticker(sp->weapons.next_primary_fire_stamp[2]);
        clear_weapons();
        ASSERT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 1) << shot;
        // Four points share the wait: 400 ms / 4.
        EXPECT_EQ(timestamp_until(sp->weapons.next_primary_fire_stamp[2]), 100);
        xs.push_back(o(weapons_of()[0])->pos.x);
    }
    // The ship is unrotated at the origin, so the x of a shot is the x of its gun point. The fifth
    // shot is back at the first point.
    EXPECT_EQ(xs, (std::vector<float>{-1.0f, 1.0f, -2.0f, 2.0f, -1.0f}));
}

TEST_F(ShipFireTest, FarStampsArePulledInAndWaitingBanksDoNotFire)
{
    const int ship_obj = make("Single", true);
    ship *sp = s(ship_obj);
    // A stamp 6 s ahead is pulled in to 1 s, while one 4 s ahead is left alone, so the limit lies
    // somewhere between. In both cases the bank still waits and nothing is fired.
    sp->weapons.next_primary_fire_stamp[0] = timestamp(6000);
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 0);
    EXPECT_EQ(timestamp_until(sp->weapons.next_primary_fire_stamp[0]), 1000);
    sp->weapons.next_primary_fire_stamp[0] = timestamp(4000);
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 0);
    EXPECT_EQ(timestamp_until(sp->weapons.next_primary_fire_stamp[0]), 4000);
    EXPECT_TRUE(weapons_of().empty());
}

TEST_F(ShipFireTest, EnergyLimitsLasersAndTheForceFlagOverrides)
{
    const int ship_obj = make("Single", true);
    ship *sp = s(ship_obj);
    // Two gun points at 1.0 each.
    sp->weapon_energy = 1.5f;
    sp->weapons.next_primary_fire_stamp[0] = timestamp_now();
    // One volley costs 2 x 1.0 and 1.5 is there, so neither point fires. The energy is untouched,
    // yet the bank has to wait its 200 ms all the same.
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 0);
    EXPECT_FLOAT_EQ(sp->weapon_energy, 1.5f);
    EXPECT_EQ(timestamp_until(sp->weapons.next_primary_fire_stamp[0]), 200);
    advance(200);
    // With the force argument set, both points fire. The energy stops at 0 and does not fall to
    // -0.5.
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 1, flFrametime), 2);
    EXPECT_FLOAT_EQ(sp->weapon_energy, 0.0f);
    advance(200);
    sp->weapon_energy = 10.0f;
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 2);
    EXPECT_FLOAT_EQ(sp->weapon_energy, 8.0f);
}

TEST_F(ShipFireTest, BallisticAmmunitionRunsOutWithAThrottledEmptySound)
{
    open_sound();
    const int ship_obj = make("Gunship", true);
    ship *sp = s(ship_obj);
    sp->weapons.current_primary_bank = 2;
    sp->weapons.primary_bank_ammo[2] = 3;
    // Four gun points: one salvo takes what is left.
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 4);
    EXPECT_EQ(sp->weapons.primary_bank_ammo[2], 0);
    // Drops the sounds of the salvo, so that the loop sees just its own.
    played();
    for (int i = 0; i < 5; i++) {
        advance(200);
        // The tries come 200, 400, 600, 800 and 1000 ms after the salvo. The sound at 200 blocks
        // those at 400 and 600, and the one at 800 blocks the last, so it is heard at i = 0 and i
        // = 3.
        EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 0);
        // The empty sound plays at most every 500 ms: at 200 and 800 ms.
        EXPECT_EQ(played().count(27), (i == 0 || i == 3) ? 1u : 0u) << i;
    }
    // The debug switch keeps the rounds.
    Debug_infinite_ammo = 1;
    sp->weapons.primary_bank_ammo[2] = 2;
    advance(200);
    // All four points fire although 2 rounds are left, and the count stays at 2.
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 4);
    EXPECT_EQ(sp->weapons.primary_bank_ammo[2], 2);
    // A ship being rearmed does not fire its guns.
    ai(ship_obj)->flags |= AI_FLAG_BEING_REARMED;
    advance(200);
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 0);
}

TEST_F(ShipFireTest, DamagedWeaponsJamExceptOnTheLowestSkillLevel)
{
    const int ship_obj = make("Single", true);
    ship *sp = s(ship_obj);
    // Counts volleys, not shots. The energy is refilled and the full wait passes before each new
    // try, so nothing but jamming can hold a volley back. The shots are deleted so that they do
    // not pile up over 100 tries.
    auto shots_in = [&](int tries, int force) {
        int volleys = 0;
        for (int i = 0; i < tries; i++) {
            sp->weapon_energy = 100.0f;
            if (ship_fire_primary_weapons(o(ship_obj), 0, force, flFrametime) > 0) {
                volleys++;
            }
            clear_weapons();
            advance(200);
        }
        return volleys;
    };
    // At a tenth of its strength the subsystem blocks every try. The force argument overrides
    // that, and so does skill level 0.
    ship_set_subsys_type_strength(sp, SUBSYSTEM_WEAPONS, 0.1f);
    EXPECT_EQ(shots_in(10, 0), 0);
    EXPECT_EQ(shots_in(10, 1), 10);
    game_skill_level = 0;
    EXPECT_EQ(shots_in(10, 0), 10);

    // Half strength jams when a draw r gives r - 0.2 > 0.5: about 3 in 10.
    game_skill_level = 2;
    ship_set_subsys_type_strength(sp, SUBSYSTEM_WEAPONS, 0.5f);
    srand(7);
    const int fired = shots_in(100, 0);
    // About 70 of 100 volleys are expected. The bounds lie some three standard deviations (about
    // 4.6 each) away, so they allow for another random sequence but not for a different rule.
    EXPECT_GT(fired, 55);
    EXPECT_LT(fired, 85);
}

TEST_F(ShipFireTest, ShotsLeaveTheGunPointsAlongTheShipOrGunNormals)
{
    matrix turned;
    // A quarter turn makes the world position of a gun point clearly different from its local one,
    // so a missing or reversed rotation would show.
    angles a = {0.0f, 0.0f, VM_PI / 2.0f};
    matrix_from_angles(&turned, &a);
    const int single = world.create_ship("Single", {10.0f, 20.0f, 30.0f}, &turned);
    ASSERT_EQ(ship_fire_primary_weapons(o(single), 0, 0, flFrametime), 2);
    std::vector<int> shots = weapons_of();
    ASSERT_EQ(shots.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        const vec3d local = {i == 0 ? -1.0f : 1.0f, 0.0f, 5.0f};
        vec3d expected;
        // Unrotating takes the point from the ship's frame into the world; the ship's position is
        // added afterwards, since it is already in world coordinates.
        vec3d_unrotate(&expected, &local, &turned);
        vec3d_add(&expected, &expected, &o(single)->pos);
        EXPECT_NEAR(o(shots[i])->pos.x, expected.x, 1e-3f);
        EXPECT_NEAR(o(shots[i])->pos.y, expected.y, 1e-3f);
        EXPECT_NEAR(o(shots[i])->pos.z, expected.z, 1e-3f);
        // Without convergence the shots fly along the ship's nose.
        EXPECT_NEAR(vec3d_dot(&o(shots[i])->orient.fvec, &turned.fvec), 1.0f, 1e-4f);
    }
    clear_weapons();

    // A class with gun convergence fires along each point's normal.
    const int twin = world.create_ship("Twin", {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(ship_fire_primary_weapons(o(twin), 0, 0, flFrametime), 2);
    shots = weapons_of();
    ASSERT_EQ(shots.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        vec3d normal = {i == 0 ? -0.1f : 0.1f, 0.0f, 1.0f};
        // The model's normals are not of unit length, so this one is scaled before the dot product
        // can be compared with 1.
        vec3d_normalize(&normal);
        EXPECT_NEAR(vec3d_dot(&o(shots[i])->orient.fvec, &normal), 1.0f, 1e-4f);
    }
}

TEST_F(ShipFireTest, FlakShellsBurstAtTheirRange)
{
    const int ship_obj = make("Single");
    ship *sp = s(ship_obj);
    sp->weapons.primary_bank_weapons[0] = cls("Flak Gun");
    ASSERT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 2);
    for (int w : weapons_of()) {
        const weapon_instance &wp = Weapons[o(w)->instance];
        // The index has to be valid before it is used on the table of flak shells below.
        ASSERT_GE(wp.flak_index, 0);
        // No target: the shell bursts 20 short of where it could reach.
        EXPECT_FLOAT_EQ(Flak[wp.flak_index].range, 2.0f * 200.0f - 20.0f);
        // No frame has run since the shot, so the shell is still at the place it started from.
        EXPECT_FLOAT_EQ(Flak[wp.flak_index].start_pos.z, o(w)->pos.z);
    }
}

TEST_F(ShipFireTest, StopFiringSpinsBarrelsDownAndClearsTheFiredMarks)
{
    const int ship_obj = make("Twin");
    ship *sp = s(ship_obj);
    ASSERT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 2);
    // Firing sets the mark of the bank and stopping takes it off. A ship without guns has nothing
    // to stop and returns 0.
    EXPECT_EQ(sp->weapons.primary_bank_fired[0], 1);
    EXPECT_EQ(ship_stop_fire_primary_banks(o(ship_obj), flFrametime), 1);
    EXPECT_EQ(sp->weapons.primary_bank_fired[0], 0);
    const int bare = make("Bare");
    EXPECT_EQ(ship_stop_fire_primary_banks(o(bare), flFrametime), 0);
    EXPECT_EQ(ship_fire_primary_weapons(o(bare), 0, 0, flFrametime), 0);
    // Locked primaries never fire.
    advance(500);
    sp->flags2 |= SHIP2_PRIMARIES_LOCKED;
    EXPECT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 0);
}

TEST_F(ShipFireTest, PlayerLaunchSoundAndShotCount)
{
    open_sound();
    const int ship_obj = make("Single", true);
    Weapon_classes[cls("Test Laser")].launch_snd = 120;
    Player->stats.mission_primary_shots_fired = 0;
    ASSERT_EQ(ship_fire_primary_weapons(o(ship_obj), 0, 0, flFrametime), 2);
    EXPECT_EQ(played(), std::set<int>{120});
    // The pilot's count goes up by shots, so one press with two gun points counts as 2.
    EXPECT_EQ(Player->stats.mission_primary_shots_fired, 2);
}

// ----------------------------------------------------------- secondaries

TEST_F(ShipFireTest, DualFireAndMissilePointsWrap)
{
    const int ship_obj = make("Gunship", true);
    ship *sp = s(ship_obj);
    std::vector<float> xs;
    for (int i = 0; i < 3; i++) {
        clear_weapons();
        ASSERT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 1);
        xs.push_back(o(weapons_of()[0])->pos.x);
        // The two points of the bank take turns. The one that has just fired starts reloading from
        // 0.
        EXPECT_EQ(sp->secondary_point_reload_pct[0][i % 2], 0.0f);
        advance(500);
    }
    EXPECT_EQ(xs, (std::vector<float>{-0.5f, 0.5f, -0.5f}));
    // The bank began with 4 missiles and three were launched one at a time.
    EXPECT_EQ(sp->weapons.secondary_bank_ammo[0], 1);

    // Dual fire with one missile left launches one.
    sp->flags |= SHIP_SECONDARY_DUAL_FIRE;
    clear_weapons();
    EXPECT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 1);
    EXPECT_EQ(sp->weapons.secondary_bank_ammo[0], 0);
    // The empty bank made the player's ship switch to the next loaded one.
    EXPECT_EQ(sp->weapons.current_secondary_bank, 1);
    // The switch has moved the selection on, so it is set back by hand before the dual launch.
    // From 3 missiles two leave, one from each point, and 1 remains.
    sp->weapons.current_secondary_bank = 0;
    sp->weapons.secondary_bank_ammo[0] = 3;
    advance(1000);
    clear_weapons();
    EXPECT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 2);
    EXPECT_EQ(weapons_of().size(), 2u);
    EXPECT_EQ(sp->weapons.secondary_bank_ammo[0], 1);
}

TEST_F(ShipFireTest, EmptyingABankSwitchesPastEmptyOnes)
{
    open_sound();
    const int ship_obj = make("Gunship", true);
    ship *sp = s(ship_obj);
    sp->weapons.secondary_bank_ammo[0] = 1;
    sp->weapons.secondary_bank_ammo[1] = 0;
    sp->weapons.secondary_bank_ammo[2] = 4;
    EXPECT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 1);
    EXPECT_EQ(sp->weapons.current_secondary_bank, 2);
    // A bank chosen by the automatic switch cannot fire at once; it has to wait a full second.
    EXPECT_EQ(timestamp_until(sp->weapons.next_secondary_fire_stamp[2]), 1000);
    EXPECT_EQ(played(), std::set<int>{3});

    // An AI ship keeps its empty bank.
    const int ai_obj = make("Gunship", false, 1, {100.0f, 0.0f, 0.0f});
    s(ai_obj)->weapons.secondary_bank_ammo[0] = 1;
    EXPECT_EQ(ship_fire_secondary_weapon(o(ai_obj), 0), 1);
    EXPECT_EQ(s(ai_obj)->weapons.current_secondary_bank, 0);
}

TEST_F(ShipFireTest, RemoteDetonationWaitsHalfASecond)
{
    const int ship_obj = make("Gunship", true);
    ship *sp = s(ship_obj);
    sp->weapons.current_secondary_bank = 2;
    ASSERT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 1);
    const int bomb = weapons_of()[0];
    // The ship remembers the object number of its last launch, and the remote detonation finds the
    // bomb by it.
    EXPECT_EQ(sp->weapons.last_fired_weapon_index, bomb);

    // Too early: nothing detonates and the fire wait holds the next bomb.
    advance(300);
    EXPECT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 0);
    EXPECT_FALSE(o(bomb)->flags & OBJ_FLAG_SHOULD_BE_DEAD);

    // After 500 ms the press detonates the bomb and launches nothing.
    advance(250);
    EXPECT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 0);
    EXPECT_TRUE(o(bomb)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_EQ(sp->weapons.last_fired_weapon_index, -1);
    // One of the 4 bombs was launched. Detonating it costs no further bomb, but it does start a
    // new wait of 250 ms.
    EXPECT_EQ(sp->weapons.secondary_bank_ammo[2], 3);
    EXPECT_EQ(timestamp_until(sp->weapons.next_secondary_fire_stamp[2]), 250);
    EXPECT_TRUE(weapons_of().empty());
}

TEST_F(ShipFireTest, LockAndTagRefusals)
{
    open_sound();
    const int player = make("Gunship", true);
    const int twin = make("Twin", false, 1, {0.0f, 0.0f, 300.0f});
    ship *sp = s(player);
    ai_info *aip = ai(player);
    sp->weapons.current_secondary_bank = 1;

    // Both missiles fly 500; the local one locks out to its lock range of
    // 2000 instead.
    struct Case {
        const char *name;
        const char *weapon;
        int target;
        float target_z;
        int locked;
        const char *text;  // null: the missile launches
    };
    // The targets lie on either side of the limits: 300 and 900 around the flight of 500, and 1900
    // and 2100 around the lock range of 2000. In range, the message asks for a lock; beyond it, it
    // says the target is too far.
    const Case cases[] = {
        {"no target", "Lock Missile#Long", -1, 300.0f, 0, "Cannot fire Lock Missile without a lock"},
        {"target in range", "Lock Missile#Long", twin, 300.0f, 0, "Cannot fire Lock Missile without a lock"},
        {"target out of range", "Lock Missile#Long", twin, 900.0f, 0, "Too far from target to acquire lock"},
        {"locked", "Lock Missile#Long", twin, 300.0f, 1, nullptr},
        {"local: no target", "Local Missile", -1, 300.0f, 0, "Cannot fire Local Missile without a lock"},
        {"local: beyond its flight, within the lock range", "Local Missile", twin, 1900.0f, 0,
         "Cannot fire Local Missile without a lock"},
        {"local: beyond the lock range", "Local Missile", twin, 2100.0f, 0, "Too far from target to acquire lock"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sp->weapons.secondary_bank_weapons[1] = cls(c.weapon);
        ASSERT_GE(sp->weapons.secondary_bank_weapons[1], 0);
        o(twin)->pos.z = c.target_z;
        aip->target_obj = c.target;
        aip->target_locked = c.locked;
        // Old text is wiped, so a message from the row before cannot satisfy the check.
        Hud_message_last_line.text[0] = '\0';
        played();
        const int fired = ship_fire_secondary_weapon(o(player), 0);
        if (c.text) {
            EXPECT_EQ(fired, 0);
            EXPECT_EQ(last_hud(), c.text);
            EXPECT_EQ(played(), std::set<int>{26});
            // A refusal also sets a wait, here 800 ms. The step of 1000 ms at the end of the row
            // clears it, and the shorter wait after a real launch too.
            EXPECT_EQ(timestamp_until(sp->weapons.next_secondary_fire_stamp[1]), 800);
        } else {
            EXPECT_EQ(fired, 1);
        }
        advance(1000);
    }
    sp->weapons.secondary_bank_weapons[1] = cls("Lock Missile#Long");

    // Tag-only missiles want a tagged target.
    const int twin_player = make("Twin", true, 0, {0.0f, 50.0f, 0.0f});
    ai(twin_player)->target_obj = twin;
    s(twin_player)->weapons.current_secondary_bank = 1;
    EXPECT_EQ(ship_fire_secondary_weapon(o(twin_player), 0), 0);
    EXPECT_EQ(last_hud(), "Cannot fire Tag Missile if target is not tagged");
    advance(1000);
    // A tag of level 1 for 5 s. The clock was moved past the wait of the refusal first, so the tag
    // is what lets the missile go.
    ship_apply_tag(o(twin)->instance, 1, 5.0f, &o(twin)->pos, &o(twin_player)->pos, 0);
    EXPECT_EQ(ship_fire_secondary_weapon(o(twin_player), 0), 1);

    // The infinite-ammunition switch fires without lock; an AI ship is
    // refused without a word.
    advance(1000);
    player_obj = o(player);
    Player_ship = s(player);
    aip->target_locked = 0;
    Debug_infinite_ammo = 1;
    EXPECT_EQ(ship_fire_secondary_weapon(o(player), 0), 1);
    Debug_infinite_ammo = 0;
    // Taken after the player's own launches, so any line that the AI ship's refusal asked for
    // would show as a difference.
    const int before = Hud_message_line_requests;
    const int ai_ship = make("Gunship", false, 1, {0.0f, -50.0f, 0.0f});
    s(ai_ship)->weapons.current_secondary_bank = 1;
    EXPECT_EQ(ship_fire_secondary_weapon(o(ai_ship), 0), 0);
    EXPECT_EQ(Hud_message_line_requests, before);
}

TEST_F(ShipFireTest, DamagedWeaponsRefuseSecondariesWithAThrottledMessage)
{
    open_sound();
    const int ship_obj = make("Gunship", true);
    ship_set_subsys_type_strength(s(ship_obj), SUBSYSTEM_WEAPONS, 0.1f);
    EXPECT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 0);
    EXPECT_EQ(last_hud(), "Cannot fire Test Missile due to weapons system damage");
    EXPECT_EQ(played(), std::set<int>{26});
    // After 10 ms the launch is still refused, but neither text nor sound is repeated. The
    // untouched 4 missiles show that refusals use up nothing.
    advance(10);
    const int before = Hud_message_line_requests;
    EXPECT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 0);
    EXPECT_EQ(Hud_message_line_requests, before);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(s(ship_obj)->weapons.secondary_bank_ammo[0], 4);
}

TEST_F(ShipFireTest, SecondariesLaunchedCountForThePilot)
{
    const int ship_obj = make("Gunship", true);
    Player->stats.mission_secondary_shots_fired = 0;
    ASSERT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 1);
    EXPECT_EQ(Player->stats.mission_secondary_shots_fired, 1);
    s(ship_obj)->flags2 |= SHIP2_SECONDARIES_LOCKED;
    // Moves past the wait of the first launch, leaving the lock as the reason for the refusal.
    advance(1000);
    EXPECT_EQ(ship_fire_secondary_weapon(o(ship_obj), 0), 0);
}

// ------------------------------------------------------- countermeasures

TEST_F(ShipFireTest, CountermeasuresArePacedAndRunOut)
{
    open_sound();
    const int ship_obj = make("Single", true);
    ship *sp = s(ship_obj);
    ASSERT_EQ(sp->cmeasure_count, 2);
    EXPECT_EQ(ship_launch_countermeasure(o(ship_obj), -1), 1);
    std::vector<int> decoys = weapons_of(cls("Test Chaff"));
    ASSERT_EQ(decoys.size(), 1u);
    // The decoy starts behind the ship, half a radius back from its centre.
    EXPECT_NEAR(o(decoys[0])->pos.z, -0.5f * o(ship_obj)->radius, 1e-3f);
    EXPECT_EQ(sp->cmeasure_count, 1);

    // Within 333 ms nothing happens.
    advance(300);
    EXPECT_EQ(ship_launch_countermeasure(o(ship_obj), -1), 0);
    EXPECT_EQ(sp->cmeasure_count, 1);
    // Together with the 300 ms before, this makes 340, just over the pause of 333 ms.
    advance(40);
    EXPECT_EQ(ship_launch_countermeasure(o(ship_obj), -1), 1);
    EXPECT_EQ(sp->cmeasure_count, 0);

    played();
    advance(400);
    EXPECT_EQ(ship_launch_countermeasure(o(ship_obj), -1), 0);
    EXPECT_EQ(last_hud(), "No more countermeasure charges.");
    EXPECT_EQ(played(), std::set<int>{26});

    advance(400);
    // With no type selected, the launch fails and the one charge stays in the ship.
    sp->current_cmeasure = -1;
    sp->cmeasure_count = 1;
    EXPECT_EQ(ship_launch_countermeasure(o(ship_obj), -1), 0);
    EXPECT_EQ(sp->cmeasure_count, 1);

    // The debug switch turns launching off.
    advance(400);
    sp->current_cmeasure = cls("Test Chaff");
    Debug_cmeasures_enabled = 0;
    EXPECT_EQ(ship_launch_countermeasure(o(ship_obj), -1), 0);
    Debug_cmeasures_enabled = 1;
    // The charge refused above is still there, and the earlier refusals do not stand in the way
    // once 400 ms have passed.
    EXPECT_EQ(ship_launch_countermeasure(o(ship_obj), -1), 1);
}

TEST_F(ShipFireTest, ShipsWithoutCountermeasuresAreTold)
{
    const int ship_obj = make("Single", true);
    Ship_classes[s(ship_obj)->ship_class].countermeasure_type = -1;
    EXPECT_EQ(ship_launch_countermeasure(o(ship_obj), -1), 0);
    EXPECT_EQ(last_hud(), "Not equipped with countermeasures");
}

// ---------------------------------------------------------- tags and the rest

TEST_F(ShipFireTest, TagsMarkTheShipAndTheFirstTagTime)
{
    const int target = make("Twin");
    ship *sp = s(target);
    EXPECT_FALSE(ship_is_tagged(o(target)));
    mission_time = fl2f(12.0f);
    ship_apply_tag(o(target)->instance, 2, 3.0f, &o(target)->pos, &o(target)->pos, 0);
    EXPECT_TRUE(ship_is_tagged(o(target)));
    EXPECT_FLOAT_EQ(sp->level2_tag_left, 3.0f);
    EXPECT_EQ(sp->time_first_tagged, fl2f(12.0f));
    mission_time = fl2f(20.0f);
    // Each level has its own remaining time. The second tag comes at 20 s but must not move the
    // time of the first one, which stays at 12 s.
    ship_apply_tag(o(target)->instance, 1, 4.0f, &o(target)->pos, &o(target)->pos, 0);
    EXPECT_FLOAT_EQ(sp->tag_left, 4.0f);
    EXPECT_EQ(sp->time_first_tagged, fl2f(12.0f));

    // Level 3 calls for artillery and shows a message.
    ship_apply_tag(o(target)->instance, 3, 0.0f, &o(target)->pos, &o(target)->pos, 0);
    EXPECT_EQ(last_hud(), "Firing artillery");

    // Not a ship, or no tag time left: untagged.
    sp->tag_left = 0.0f;
    // Both times have to be used up for a ship to count as untagged; a negative rest is treated
    // like zero.
    sp->level2_tag_left = -1.0f;
    EXPECT_FALSE(ship_is_tagged(o(target)));
    EXPECT_FALSE(ship_is_tagged(nullptr));
    EXPECT_EQ(ship_get_class_type(sp), Ship_classes[sp->ship_class].ship_type);
}

TEST_F(ShipFireTest, ArtilleryLocksClearWhenNoLaserHits)
{
    const int ship_obj = make("Twin");
    ai_info *aip = ai(ship_obj);
    // A stale lock is set up by hand, and any live object will do as its target. No targeting
    // laser is firing, so one pass has to clear the object, the signature and the time together.
    aip->artillery_objnum = ship_obj;
    aip->artillery_sig = o(ship_obj)->signature;
    aip->artillery_lock_time = 1.5f;
    ship_process_targeting_lasers(flFrametime);
    EXPECT_EQ(aip->artillery_objnum, -1);
    EXPECT_EQ(aip->artillery_sig, -1);
    EXPECT_EQ(aip->artillery_lock_time, 0.0f);
}

// ------------------------------------------------------------- bay doors

TEST(ShipFireBays, AnOpeningBayHoldsTheFirstMissile)
{
    TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    world.level_start();
    world.step(5);
    const int mallard = world.create_ship("Mallard", {0.0f, 0.0f, 0.0f});
    ASSERT_GE(mallard, 0);
    ship *sp = world.ship_of(mallard);
    // The gun bank has no bay: it opens at once.
    EXPECT_EQ(sp->primary_animation_position[0], SHIP_BANK_OPEN);
    EXPECT_EQ(sp->secondary_animation_position[0], SHIP_BANK_OPENING);

    // Selecting bank 1 closes bay 0 and opens bay 1.
    ASSERT_TRUE(ship_select_next_secondary(world.obj(mallard)));
    EXPECT_EQ(sp->secondary_animation_position[0], SHIP_BANK_CLOSED);
    EXPECT_EQ(sp->secondary_animation_position[1], SHIP_BANK_OPENING);
    // Kept in a variable, because the firing attempt and the frames that follow could change the
    // ship's own field.
    const int done = sp->secondary_animation_done_time[1];
    ASSERT_GT(timestamp_until(done), 0);
    const int ammo = sp->weapons.secondary_bank_ammo[1];
    ASSERT_GT(ammo, 0);
    // Pressing too early is refused while the bay is still opening, and no missile is lost.
    EXPECT_EQ(ship_fire_secondary_weapon(world.obj(mallard), 0), 0);
    EXPECT_EQ(sp->weapons.secondary_bank_ammo[1], ammo);

    int frames = 0;
    // Runs the world until the opening time is over; the limit keeps a door that never opens from
    // hanging the test.
    while (!timestamp_passed(done) && frames < 300) {
        world.step(1);
        frames++;
    }
    ASSERT_LT(frames, 300);
    EXPECT_EQ(ship_fire_secondary_weapon(world.obj(mallard), 0), 1);
    EXPECT_EQ(sp->secondary_animation_position[1], SHIP_BANK_OPEN);
    EXPECT_EQ(sp->weapons.secondary_bank_ammo[1], ammo - 1);
}

// ------------------------------------------------------- in the test world

TEST(ShipFireWorld, AFighterFiresAtItsTargetAtTheFireWait)
{
    TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    world.level_start();
    const int kestrel = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
    const int heron = world.create_ship("Heron", {0.0f, 0.0f, 400.0f}, nullptr, 1);
    ASSERT_GE(kestrel, 0);
    ASSERT_GE(heron, 0);
    object *k = world.obj(kestrel);
    // The player flag keeps the AI from flying the ship, so its nose stays on the target straight
    // ahead.
    k->flags |= OBJ_FLAG_PLAYER_SHIP;
    world.ai_of(kestrel)->target_obj = heron;
    const ship *sp = world.ship_of(kestrel);
    const int laser = sp->weapons.primary_bank_weapons[sp->weapons.current_primary_bank];
    ASSERT_GE(laser, 0);
    const float wait_ms = Weapon_classes[laser].fire_wait * 1000.0f;

    std::vector<int> volley_times;
    std::set<int> seen;
    for (int f = 0; f < 60; f++) {
        // The energy is topped up before each try, which leaves the fire wait as the pace of the
        // volleys.
        world.ship_of(kestrel)->weapon_energy = 100.0f;
        const int fired = ship_fire_primary_weapons(world.obj(kestrel), 0, 0, flFrametime);
        if (fired > 0) {
            volley_times.push_back(timestamp_now());
        }
        world.step(1);
        for (int i = 0; i < MAX_OBJECTS; i++) {
            // Object numbers serve as the record of known bolts, so each slot is looked at once. A
            // later bolt in a reused slot is passed over.
            if (obj_array[i].type == OBJ_WEAPON && obj_array[i].parent == kestrel && !seen.count(i)) {
                seen.insert(i);
                // New bolts fly from the nose towards the target.
                EXPECT_GT(obj_array[i].phys_info.vel.z, 0.0f);
            }
        }
    }
    ASSERT_GE(volley_times.size(), 6u);
    for (size_t i = 1; i < volley_times.size(); i++) {
        // Tries happen once a frame, so a volley can come up to a frame off the wait. The 34 ms
        // are a frame of 33.3 ms rounded up.
        const int gap = volley_times[i] - volley_times[i - 1];
        // The late-fire allowance keeps the pace within a frame of the wait.
        EXPECT_GE(gap, (int)wait_ms - 34) << i;
        EXPECT_LE(gap, (int)wait_ms + 34) << i;
    }
}

}  // namespace

namespace {

TEST(ShipFireWorld, AFighterLaunchesAMissileFromItsRailsAtTheLockedTarget)
{
    TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    world.level_start();
    world.step(5);
    const int kestrel = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
    const int heron = world.create_ship("Heron", {0.0f, 0.0f, 400.0f}, nullptr, 1);
    ASSERT_GE(kestrel, 0);
    ASSERT_GE(heron, 0);
    ai_info *aip = world.ai_of(kestrel);
    aip->target_obj = heron;
    // The lock is set directly instead of waiting for the ship to acquire it.
    aip->target_locked = 1;
    const ship *sp = world.ship_of(kestrel);
    const int bank = sp->weapons.current_secondary_bank;
    ASSERT_GE(bank, 0);
    const loaded_model *pm = model_get_polymodel(sp->model_num);
    ASSERT_NE(pm, nullptr);
    // The bank number indexes the model's missile banks below, so it must be within their count.
    ASSERT_GT(pm->missile_bank_count, bank);

    ASSERT_EQ(ship_fire_secondary_weapon(world.obj(kestrel), 0), 1);
    // The launch itself returns the number of missiles; the object is found through the index that
    // the ship stores.
    const int missile = sp->weapons.last_fired_weapon_index;
    ASSERT_GE(missile, 0);
    const object *m = &obj_array[missile];
    EXPECT_EQ(m->type, OBJ_WEAPON);
    // It starts on the first point of the bank (the ship sits unrotated at
    // the origin) and is set on the locked target.
    const vec3d &point = pm->missile_banks[bank].points[0];
    EXPECT_NEAR(m->pos.x, point.x, 1e-3f);
    EXPECT_NEAR(m->pos.y, point.y, 1e-3f);
    EXPECT_NEAR(m->pos.z, point.z, 1e-3f);
    EXPECT_EQ(Weapons[m->instance].homing_object, &obj_array[heron]);
    world.step(10);
    // Ten frames later the missile must have moved forward from its rail, towards the target on
    // the z axis.
    EXPECT_GT(obj_array[missile].pos.z, point.z);
}

}  // namespace
