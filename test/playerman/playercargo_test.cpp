// Cargo inspection on the test world with the bundled ships (our fighter,
// cargo container and capital ship), frame by frame with chosen frame times,
// and the scan sounds heard on OpenAL's null output.

#include "ai/ai.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "support/test_world.h"

#include "../sound/sound_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include "sound/ds_internal.h"
#include "sound/sound_internal.h"

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

// Indexes into the Snds table. The first sound is expected once when cargo is revealed, the second
// loops for as long as a scan is under way.
const int SND_REVEAL = 5;
const int SND_SCAN = 66;

// Puts a player ship at the origin facing down +z, with two generated tones in place of the reveal
// and scan sounds. A test places a target with target(), then calls scan() once per simulated
// frame and checks the text, the accumulated Player->cargo_inspect_time and the channels that are
// playing. Much of this state is global, so SetUp builds it and TearDown puts it back for the next
// test.
class CargoScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Selects OpenAL Soft's null backend so that no audio hardware is needed. It must be set
        // before snd_init opens the device, and a driver or configuration chosen in the
        // environment is left alone.
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        for (int n : {SND_REVEAL, SND_SCAN}) {
            // A fatal failure here leaves SetUp before Snds is indexed out of range; TearDown
            // still runs in that case.
            ASSERT_LT(n, Num_game_sounds);
            const std::string name = "cargo" + std::to_string(n) + ".wav";
            SAFE_STRCPY(Snds[n].filename, name.c_str());
            Snds[n].default_volume = 0.8f;
            // Marks the sound as not loaded, so that playing() counts nothing for it until it has
            // been loaded from the new file name.
            Snds[n].id = -1;
            Snds[n].id_sig = -1;
        }
        world.use_bundled_data();
        fs::create_directories(world.tree().file("data/sounds"));
        for (int n : {SND_REVEAL, SND_SCAN}) {
            sndtest::sox_tone(world.tree().file("data/sounds/cargo" + std::to_string(n) + ".wav"), 11025, 1, 16, 3.0);
        }
        ASSERT_TRUE(world.start());
        world.level_start();
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);

        player_objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        // Player has to point at a slot before the lines below write through it.
        Player = &Players[0];
        Player_num = 0;
        player_controls_level_reset();
        world.set_player_pointers(player_objnum);
        game_mode = GM_NORMAL | GM_IN_MISSION;
        game_skill_level = 2;
        Player->target_subsys_in_view = -1;

        // Ships refer to these names by index. A leading '#' marks passengers: the '#' is dropped
        // and the line is headed "passengers:" instead of "cargo:".
        Num_cargo = 3;
        std::strcpy(Cargo_names[0], "Nothing");
        std::strcpy(Cargo_names[1], "Medicine");
        std::strcpy(Cargo_names[2], "#Refugees");
    }
    void TearDown() override
    {
        // Ship_classes outlives the fixture, so scan times changed by set_scan_time() would
        // otherwise carry over into later tests.
        for (auto &c : saved_classes_) {
            Ship_classes[c.first].scan_time = c.second;
        }
        // The player's sounds are stopped while the sound system is still open; snd_close follows.
        player_sounds_stop_all();
        snd_close();
        Loaded_sounds.clear();
        gamesnd_init_tables();
        Num_cargo = 0;
        // These globals point into objects of the test world, which is destroyed with the fixture
        // after TearDown returns.
        Player_ship = nullptr;
        player_obj = nullptr;
        Player_ai = nullptr;
        game_mode = GM_NORMAL;
        game_skill_level = 0;
        // The multiplayer test connects a slot whose pilot and object number must not be seen by
        // later tests.
        for (net_player &np : net_players) {
            np = net_player();
        }
    }

    // A ship of the class ahead of the player at distance z, targeted.
    object *target(const char *class_name, float z, const char *name = "Target 1")
    {
        const int objnum = world.create_ship(class_name, {0.0f, 0.0f, z}, nullptr, 1, name);
        EXPECT_GE(objnum, 0) << class_name;
        Player_ai->target_obj = objnum;
        Player_ai->target_subsys = nullptr;
        // The scan takes its range from this field and not from the positions. Tests can therefore
        // change the distance without moving the ship, while the direction still comes from where
        // the ship stands.
        Player_ai->target_distance = z;
        return world.obj(objnum);
    }
    // Needs a valid target_obj, since it is used as an index without a check.
    ship *target_ship() { return &Ships[obj_array[Player_ai->target_obj].instance]; }
    // Overrides the scan time in milliseconds for the whole class and remembers the old value for
    // TearDown. The tests here call it once per class, so the value saved is the original one.
    void set_scan_time(int ship_class, int ms)
    {
        saved_classes_.push_back({ship_class, Ship_classes[ship_class].scan_time});
        Ship_classes[ship_class].scan_time = ms;
    }
    ship_subsys *subsystem(ship *shipp, const char *name)
    {
        // The list is circular with subsys_list as its head, so arriving back at the head means
        // that the end was reached.
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            if (ss->system_info && !std::strcmp(ss->system_info->subobj_name, name)) {
                return ss;
            }
        }
        // Records a failure without stopping the test, so a caller that dereferences the result
        // asserts that it is not null first.
        ADD_FAILURE() << "no subsystem " << name;
        return nullptr;
    }
    // Runs one frame of the scan and returns the line it wrote. The default frame of 0.016 s adds
    // 16 ms to a running scan.
    std::string scan(float frametime = 0.016f, int *result = nullptr)
    {
        char out[256];
        // Filled with a visible character so that an empty result shows that the function wrote
        // the terminator itself.
        std::memset(out, '?', sizeof(out));
        const int r = player_cargo_scan_text(frametime, out);
        if (result) {
            *result = r;
        }
        return out;
    }
    // Turns the player by a heading in radians. Targets are placed straight ahead on the z axis,
    // so the heading is also the angle between the nose and the target.
    void face(float heading)
    {
        const angles a = {0.0f, 0.0f, heading};
        matrix_from_angles(&player_obj->orient, &a);
    }
    // Counts the channels now playing sound n, which tells a sound started twice from one started
    // once.
    int playing(int n)
    {
        int count = 0;
        for (int i = 0; i < Ds_channel_count; i++) {
            if (Snds[n].id_sig >= 0 && Ds_channels[i].snd_id == Snds[n].id_sig && ds_is_channel_playing(i)) {
                count++;
            }
        }
        return count;
    }

    TestWorld world;
    int player_objnum = -1;
    // Pairs of ship class index and the scan time it had before the test.
    std::vector<std::pair<int, int>> saved_classes_;
};

}  // namespace

TEST_F(CargoScan, ContainerRevealedInTheFrameTheTimeFirstExceedsTheScanTime)
{
    object *container = target("Coffer", 100.0f);
    ship *shipp = target_ship();
    shipp->cargo1 = 1;
    set_scan_time(shipp->ship_class, 2000);

    // 16 ms frames: 125 frames make exactly 2000 ms, which is not enough.
    for (int frame = 1; frame <= 125; frame++) {
        ASSERT_EQ(scan(), "cargo: inspecting") << frame;
        // The time must grow by exactly 16 each frame; a rounding loss would move the reveal to a
        // later frame.
        ASSERT_EQ(Player->cargo_inspect_time, frame * 16);
    }
    EXPECT_FALSE(shipp->flags & SHIP_CARGO_REVEALED);
    EXPECT_EQ(playing(SND_REVEAL), 0);
    EXPECT_EQ(scan(), "cargo: inspecting");  // the 126th: written before the reveal
    EXPECT_TRUE(shipp->flags & SHIP_CARGO_REVEALED);
    // Frame 126 brings the time to 2016, past the limit of 2000. The reveal then clears it, so the
    // next scan starts from zero.
    EXPECT_EQ(Player->cargo_inspect_time, 0);
    EXPECT_EQ(playing(SND_REVEAL), 1);

    EXPECT_EQ(scan(), "cargo: Medicine");
    EXPECT_EQ(scan(), "cargo: Medicine");
    EXPECT_EQ(playing(SND_REVEAL), 1);  // once
    (void)container;
}

TEST_F(CargoScan, LineTexts)
{
    struct {
        const char *what;
        const char *class_name;
        float distance;
        bool scannable;
        bool revealed;
        // The number stored in cargo1. In 0x41 the bit 0x40 is ignored and the remaining 1 selects
        // "Medicine".
        int cargo;
        int result;
        const char *text;
    } cases[] = {
        {"container out of range", "Coffer", 400.0f, false, false, 1, 1, "cargo: <unknown>"},
        {"scannable fighter out of range", "Kestrel", 400.0f, true, false, 1, 1, "not scanned"},
        {"container in range", "Coffer", 100.0f, false, false, 1, 1, "cargo: inspecting"},
        {"scannable fighter in range", "Kestrel", 100.0f, true, false, 1, 1, "scanning"},
        {"scannable fighter revealed", "Kestrel", 400.0f, true, true, 1, 1, "Scanned"},
        {"container revealed", "Coffer", 400.0f, false, true, 1, 1, "cargo: Medicine"},
        {"passengers", "Coffer", 400.0f, false, true, 2, 1, "passengers:\n   Refugees"},
        {"mission bit of the cargo number", "Coffer", 400.0f, false, true, 0x41, 1, "cargo: Medicine"},
        {"fighter without the flag", "Kestrel", 100.0f, false, false, 1, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        target(c.class_name, c.distance, c.what);
        ship *shipp = target_ship();
        // Sets exactly the two flags of the row and keeps the others that the new ship was created
        // with.
        shipp->flags = (shipp->flags & ~(SHIP_SCANNABLE | SHIP_CARGO_REVEALED)) |
                       (c.scannable ? SHIP_SCANNABLE : 0) | (c.revealed ? SHIP_CARGO_REVEALED : 0);
        shipp->cargo1 = (ubyte)c.cargo;
        // Rows share one player, so time gathered by an in-range row would otherwise count towards
        // the next one.
        Player->cargo_inspect_time = 0;
        int result = -1;
        EXPECT_EQ(scan(0.016f, &result), c.text);
        EXPECT_EQ(result, c.result);
    }

    // No target: no line.
    Player_ai->target_obj = -1;
    int result = -1;
    EXPECT_EQ(scan(0.016f, &result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(CargoScan, LookingAwayRestartsTheScanButDistanceDoesNot)
{
    target("Coffer", 100.0f);
    for (int i = 0; i < 10; i++) {
        scan(0.05f);
    }
    EXPECT_EQ(Player->cargo_inspect_time, 500);

    // Out of range: the time is kept while the container is too far.
    Player_ai->target_distance = 400.0f;
    EXPECT_EQ(scan(0.05f), "cargo: <unknown>");
    EXPECT_EQ(Player->cargo_inspect_time, 500);
    Player_ai->target_distance = 100.0f;
    scan(0.05f);
    EXPECT_EQ(Player->cargo_inspect_time, 550);

    // Still inside the cone at about 17 degrees off (cos 0.956)...
    face(0.3f);
    EXPECT_EQ(scan(0.05f), "cargo: inspecting");
    EXPECT_EQ(Player->cargo_inspect_time, 600);
    // ... but not at 20 degrees (cos 0.940): one frame away starts it over
    // and ends the cargo line's flashing.
    target_monitor_flash_start(1, 1400);
    face(0.35f);
    EXPECT_EQ(scan(0.05f), "cargo: <unknown>");
    EXPECT_EQ(Player->cargo_inspect_time, 0);
    // The test moves no clock after starting the flash, so its expiry comes from the scan being
    // broken off and not from time running out.
    EXPECT_TRUE(target_monitor_flash_expired(1));
    face(0.0f);
    scan(0.05f);
    // Counts from zero again: 50 and not 650.
    EXPECT_EQ(Player->cargo_inspect_time, 50);
}

TEST_F(CargoScan, RangeGrowsWithTheTargetRadius)
{
    object *container = target("Coffer", 100.0f);
    // The limit itself is out of range. A radius of 50 or less gives 150; above that the radius
    // term takes over.
    const float range = std::max(150.0f, container->radius + 100.0f);
    Player_ai->target_distance = range - 0.5f;
    EXPECT_EQ(scan(), "cargo: inspecting");
    Player_ai->target_distance = range;
    EXPECT_EQ(scan(), "cargo: <unknown>");
    container->radius = 120.0f;  // 220 now
    // 219 lies beyond the minimum of 150, so it is in range only through the enlarged radius.
    Player_ai->target_distance = 219.0f;
    EXPECT_EQ(scan(), "cargo: inspecting");
}

TEST_F(CargoScan, DamagedSensorsHoldTheScan)
{
    target("Coffer", 100.0f);
    scan(0.1f);
    ASSERT_EQ(Player->cargo_inspect_time, 100);
    ship_subsys_info *sensors = &Player_ship->subsys_info[SUBSYSTEM_SENSORS];
    const ship_subsys_info saved = *sensors;
    // Zero of ten hit points left, which makes the sensors useless for scanning.
    sensors->total_hits = 10.0f;
    sensors->current_hits = 0.0f;
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(scan(0.1f), "cargo: inspecting");
    }
    // Two seconds of frames added nothing, yet the progress was not lost either; after the repair
    // it goes on from 100.
    EXPECT_EQ(Player->cargo_inspect_time, 100);
    *sensors = saved;
    scan(0.1f);
    EXPECT_EQ(Player->cargo_inspect_time, 200);
}

TEST_F(CargoScan, CapitalShipScannedBySubsystem)
{
    object *capital = target("Bastion", 200.0f);
    ship *shipp = target_ship();
    Player->target_subsys_in_view = 1;

    // The hull of a capital ship gives no line; a subsystem needs the
    // scannable flag and a name that can hold cargo.
    int result = -1;
    EXPECT_EQ(scan(0.016f, &result), "");
    EXPECT_EQ(result, 0);
    shipp->flags |= SHIP_SCANNABLE;
    // The ship is scannable now, but a turret is not a subsystem that can hold cargo, so there is
    // still no line.
    Player_ai->target_subsys = subsystem(shipp, "turret01");
    EXPECT_EQ(scan(0.016f, &result), "");
    EXPECT_EQ(result, 0);

    ship_subsys *sensors = subsystem(shipp, "sensors");
    ASSERT_NE(sensors, nullptr);
    // No cargo name assigned; once revealed, the line reads "cargo: Nothing".
    sensors->subsys_cargo_name = -1;
    Player_ai->target_subsys = sensors;
    vec3d pos;
    hud_subsys_world_pos(capital, sensors, &pos);
    // Face the subsystem itself.
    vec3d dir;
    vec3d_normalized_dir(&dir, &pos, &player_obj->pos);
    matrix_from_vectors(&player_obj->orient, &dir, nullptr, nullptr);

    // Range: the larger of 300 and the radius plus 250.
    const float range = std::max(300.0f, sensors->system_info->radius + 250.0f);
    Player_ai->target_distance = range;
    EXPECT_EQ(scan(), "cargo: <unknown>");
    Player_ai->target_distance = range - 1.0f;
    EXPECT_EQ(scan(), "cargo: inspecting");

    // Out of sight counts as looking away.
    Player->target_subsys_in_view = 0;
    EXPECT_EQ(scan(), "cargo: <unknown>");
    EXPECT_EQ(Player->cargo_inspect_time, 0);
    Player->target_subsys_in_view = 1;

    set_scan_time(shipp->ship_class, 100);
    // Six frames make 96 ms and the seventh 112, the first value above 100.
    for (int i = 0; i < 7; i++) {
        scan();
    }
    EXPECT_TRUE(sensors->flags & SSF_CARGO_REVEALED);
    // The reveal is recorded on the subsystem alone, and the ship's own flag stays clear.
    EXPECT_FALSE(shipp->flags & SHIP_CARGO_REVEALED);
    EXPECT_EQ(playing(SND_REVEAL), 1);
    EXPECT_EQ(scan(), "cargo: Nothing");

    // With the mission's toggle the capital ship is scanned as a whole.
    shipp->flags2 |= SHIP2_TOGGLE_SUBSYSTEM_SCANNING;
    Player_ai->target_distance = 1000.0f;
    // The targeted subsystem is already revealed, so this text shows that the ship's own state is
    // now used.
    EXPECT_EQ(scan(), "not scanned");
}

TEST_F(CargoScan, SmallShipWithTheToggleScannedBySubsystem)
{
    target("Kestrel", 100.0f);
    ship *shipp = target_ship();
    shipp->flags |= SHIP_SCANNABLE;
    // The toggle reverses the default of the class: a capital ship is then scanned whole, a small
    // ship by subsystem.
    shipp->flags2 |= SHIP2_TOGGLE_SUBSYSTEM_SCANNING;
    int result = -1;
    EXPECT_EQ(scan(0.016f, &result), "");  // no subsystem targeted
    EXPECT_EQ(result, 0);
    ship_subsys *weapons = subsystem(shipp, "weapons");
    ASSERT_NE(weapons, nullptr);
    weapons->subsys_cargo_name = 1;
    // Already revealed, so the name appears at once without scanning time.
    weapons->flags |= SSF_CARGO_REVEALED;
    Player_ai->target_subsys = weapons;
    EXPECT_EQ(scan(0.016f, &result), "cargo: Medicine");
    EXPECT_EQ(result, 1);
}

TEST_F(CargoScan, MultiplayerShowsAnotherPlayersCallsign)
{
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    object *other = target("Kestrel", 400.0f);
    ship *shipp = target_ship();
    shipp->flags |= SHIP_CARGO_REVEALED;
    int result = -1;
    // Not another player's ship: no line without the scannable flag.
    EXPECT_EQ(scan(0.016f, &result), "");
    EXPECT_EQ(result, 0);

    other->flags |= OBJ_FLAG_PLAYER_SHIP;
    std::strcpy(Players[1].callsign, "Raven");
    net_players[1].flags |= NPF_CONNECTED;
    // The callsign is found by matching the target's object number to a connected player and
    // reading that player's pilot.
    net_players[1].objnum = Player_ai->target_obj;
    net_players[1].pilot = &Players[1];
    EXPECT_EQ(scan(0.016f, &result), "Raven");
    EXPECT_EQ(result, 1);

    // In multiplayer only the scannable flag gives a container its line.
    target("Coffer", 400.0f, "Crate");
    EXPECT_EQ(scan(0.016f, &result), "");
    EXPECT_EQ(result, 0);
    target_ship()->flags |= SHIP_SCANNABLE;
    EXPECT_EQ(scan(0.016f, &result), "not scanned");
    EXPECT_EQ(result, 1);
}

TEST_F(CargoScan, TargetMonitorDrivesTheScanAndItsLoopingSound)
{
    object *container = target("Coffer", 100.0f);
    const uint shown = Hud_settings.shown_mask_low;
    Hud_settings.shown_mask_low &= ~(1u << HUD_GAUGE_TARGET_MONITOR);  // gauge off: the scan still runs
    // Drawing the cargo line is what advances the scan, so this call must come before
    // target_monitor_scan_sound, which starts or stops the loop according to the scan's state.
    target_monitor_draw_cargo(container, 0.1f);
    EXPECT_EQ(Player->cargo_inspect_time, 100);

    target_monitor_scan_sound();
    EXPECT_EQ(playing(SND_SCAN), 1);
    target_monitor_scan_sound();
    EXPECT_EQ(playing(SND_SCAN), 1);  // one loop, not a second

    // One radian is about 57 degrees, well outside the view cone, so the scan is reset and the
    // loop has to end.
    face(1.0f);
    target_monitor_draw_cargo(container, 0.1f);
    EXPECT_EQ(Player->cargo_inspect_time, 0);
    target_monitor_scan_sound();
    EXPECT_EQ(playing(SND_SCAN), 0);
    EXPECT_EQ(Player->scan_sound, -1);
    // Hud_settings is global. The checks above are all EXPECT, so a failed one does not skip this
    // restore.
    Hud_settings.shown_mask_low = shown;
}
