// Electromagnetic pulses in the headless test world: the pulse arithmetic,
// the area effect on bombs, fighters and a cruiser's turrets at chosen
// distances, the ships' and the player's decay, the scrambled and shaken HUD
// with a seeded random source, and the "zap" console command.

#include "../ai/turret_fixture.h"

#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "playerman/player.h"
#include "support/net_role.h"
#include "support/flight_packets.h"
#include "support/recording_renderer.h"
#include "weapon/emp.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace turrettest {
namespace {

class EmpTest : public TurretTest {
protected:
    void SetUp() override
    {
        TurretTest::SetUp();
        emp_level_init();
        timestamp_set_ticker(100000);
        flFrametime = 0.1f;
    }
    void TearDown() override
    {
        emp_level_init();
        if (player_obj) {
            player_obj->flags &= ~OBJ_FLAG_PLAYER_SHIP;
        }
        TurretTest::TearDown();
    }
    void make_player(int objnum)
    {
        player_obj = world.obj(objnum);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = world.ship_of(objnum);
        Player_ai = world.ai_of(objnum);
    }
};

struct pulse_case {
    float strength;
    float time;
    bool taken;
    float intensity;  // afterwards
    float decrease;
};

TEST_F(EmpTest, SuccessivePulsesAddUpToTheCap)
{
    const pulse_case cases[] = {
        {300.0f, 10.0f, true, 0.6f, 0.06f},
        {300.0f, 10.0f, true, 0.998f, 0.0998f},  // 1.2 capped
        {0.0f, 45.0f, true, 0.998f, 0.998f / 29.9f},  // 30 s and more count as 29.9
        {0.0f, 30.0f, true, 0.998f, 0.998f / 29.9f},
        {0.0f, 29.0f, true, 0.998f, 0.998f / 29.0f},
        // Times that would divide by zero or grow the pulse, and numbers
        // that are none, change nothing.
        {100.0f, 0.0f, false, 0.998f, 0.998f / 29.0f},
        {100.0f, -5.0f, false, 0.998f, 0.998f / 29.0f},
        {100.0f, std::numeric_limits<float>::quiet_NaN(), false, 0.998f, 0.998f / 29.0f},
        {std::numeric_limits<float>::infinity(), 5.0f, false, 0.998f, 0.998f / 29.0f},
    };
    float intensity = -1.0f, decrease = 0.0f;
    int i = 0;
    for (const pulse_case &c : cases) {
        EXPECT_EQ(emp_add_pulse(&intensity, &decrease, c.strength, c.time), c.taken) << i;
        EXPECT_FLOAT_EQ(intensity, c.intensity) << i;
        EXPECT_FLOAT_EQ(decrease, c.decrease) << i;
        i++;
    }

    // A negative strength counts as none: the pulse starts from nothing.
    intensity = -1.0f;
    EXPECT_TRUE(emp_add_pulse(&intensity, &decrease, -200.0f, 4.0f));
    EXPECT_FLOAT_EQ(intensity, 0.0f);
    EXPECT_FLOAT_EQ(decrease, 0.0f);
}

TEST_F(EmpTest, AreaPulseReachesFightersByDistance)
{
    const float inner = 100.0f, outer = 1000.0f;
    const vec3d centre = {0.0f, 0.0f, 3000.0f};  // far from the cruiser
    struct {
        float dist;
        float k;  // -1: untouched
    } cases[] = {
        {50.0f, 1.0f},
        {100.0f, 0.9f},  // at the inner radius the falloff applies already
        {500.0f, 0.5f},
        {999.0f, 0.001f},
        {1000.5f, -1.0f},
    };
    std::vector<int> fighters;
    for (const auto &c : cases) {
        fighters.push_back(spawn("T Fighter", c.dist, 0.0f, 3000.0f, hostile_));
    }
    // The first fighter aims at the cruiser; the pulse makes it forget.
    ai_info *aip = world.ai_of(fighters[0]);
    aip->retarget_stamp = 1;
    ai_set_target(aip, cruiser);
    ASSERT_EQ(aip->target_obj, cruiser);

    emp_apply_area(&centre, inner, outer, 300.0f, 10.0f);
    for (size_t i = 0; i < fighters.size(); i++) {
        const ship *sp = world.ship_of(fighters[i]);
        if (cases[i].k < 0.0f) {
            EXPECT_EQ(sp->emp_intensity, -1.0f) << cases[i].dist;
            continue;
        }
        const float k = cases[i].k;
        const float expect = 300.0f * k / 500.0f;
        EXPECT_NEAR(sp->emp_intensity, expect, 1e-4f) << cases[i].dist;
        EXPECT_NEAR(sp->emp_decrease, expect / (10.0f * k), 1e-3f) << cases[i].dist;
    }
    EXPECT_EQ(aip->target_obj, -1);
    // The cruiser is a big ship: no pulse of its own.
    EXPECT_EQ(world.ship_of(cruiser)->emp_intensity, -1.0f);
}

TEST_F(EmpTest, TheServerTellsTheClientsOfEachPulseAndAClientLeavesShipsToIt)
{
    const vec3d centre = {0.0f, 0.0f, 3000.0f};
    const int near_fighter = spawn("T Fighter", 50.0f, 0.0f, 3000.0f, hostile_);
    const int half_fighter = spawn("T Fighter", 500.0f, 0.0f, 3000.0f, hostile_);
    spawn("T Fighter", 2000.0f, 0.0f, 3000.0f, hostile_);  // out of reach
    world.obj(near_fighter)->net_signature = 11;
    world.obj(half_fighter)->net_signature = 12;
    for (const testutil::NetRole::Role role : testutil::NetRole::ALL) {
        testutil::FlightRecorder sent;
        const testutil::NetRole as(role);
        const char *what = testutil::NetRole::name(role);
        world.ship_of(near_fighter)->emp_intensity = -1.0f;
        emp_apply_area(&centre, 100.0f, 1000.0f, 300.0f, 10.0f);
        // The server: an unreliable EMP_EFFECT for each ship in reach, with
        // its own strength and time.
        std::vector<std::string> calls;
        for (const testutil::FlightPacket &p : sent.sent()) {
            EXPECT_FALSE(p.reliable);
            ASSERT_EQ(p.bytes.size(), 11u);
            float intensity, time;
            std::memcpy(&intensity, &p.bytes[3], 4);
            std::memcpy(&time, &p.bytes[7], 4);
            char text[64];
            std::snprintf(text, sizeof(text), "%02X %d %.1f %.1f", p.bytes[0], p.bytes[1] | (p.bytes[2] << 8),
                          intensity, time);
            calls.push_back(text);
        }
        std::sort(calls.begin(), calls.end());
        const std::vector<std::string> want = role == testutil::NetRole::SERVER
                                                  ? std::vector<std::string>{"EB 11 300.0 10.0", "EB 12 150.0 5.0"}
                                                  : std::vector<std::string>{};
        EXPECT_EQ(calls, want) << what;
        // A client leaves the ships to the server.
        EXPECT_EQ(world.ship_of(near_fighter)->emp_intensity > 0.0f, role != testutil::NetRole::CLIENT) << what;
    }
}

TEST_F(EmpTest, BombsNearTheCentreAreDisabled)
{
    const float outer = 1000.0f;
    const vec3d centre = {0.0f, 0.0f, 3000.0f};
    const int bomb_near = weapon_create(&centre, nullptr, wclass("T Bomb"), -1);
    const vec3d at_020 = {200.0f, 0.0f, 3000.0f};
    const vec3d at_030 = {300.0f, 0.0f, 3000.0f};
    const int bomb_in = weapon_create(&at_020, nullptr, wclass("T Bomb"), -1);
    const int bomb_out = weapon_create(&at_030, nullptr, wclass("T Bomb"), -1);
    const int missile_in = weapon_create(&at_020, nullptr, wclass("T Heat"), -1);
    ASSERT_GE(bomb_near, 0);
    ASSERT_GE(bomb_out, 0);
    ASSERT_GE(missile_in, 0);

    emp_apply_area(&centre, 0.0f, outer, 300.0f, 10.0f);
    auto disabled = [](int objnum) { return (Weapons[obj_array[objnum].instance].weapon_flags & WF_EMP_DISABLED) != 0; };
    EXPECT_TRUE(disabled(bomb_near));
    EXPECT_TRUE(disabled(bomb_in));
    EXPECT_FALSE(disabled(bomb_out));
    EXPECT_FALSE(disabled(missile_in));  // not a bomb
}

TEST_F(EmpTest, BigShipTurretsAreDisruptedByDistance)
{
    vec3d top_world, fvec;
    top_pos(&top_world, &fvec);
    // The top turret sits at half the outer radius from the centre, outside
    // the inner one; the bottom turret lies beyond the outer radius.
    const float outer = 200.0f;
    vec3d centre = top_world;
    centre.z += 0.5f * outer;
    const int before = timestamp_now();
    top->disruption_timestamp = timestamp(1000);  // disrupted for 1000 ms more
    const int bottom_before = bottom->disruption_timestamp;
    emp_apply_area(&centre, 10.0f, outer, 300.0f, 10.0f);
    EXPECT_NEAR(top->disruption_timestamp - before, 1000 + 3750, 1);
    EXPECT_EQ(bottom->disruption_timestamp, bottom_before);

    // Within the inner radius: the full 7500 ms.
    top->disruption_timestamp = 1;
    emp_apply_area(&top_world, 50.0f, outer, 300.0f, 10.0f);
    EXPECT_EQ(top->disruption_timestamp - timestamp_now(), EMP_TURRET_DISRUPT_MS);
}

TEST_F(EmpTest, ShipEffectDecaysAndConfusesTheAi)
{
    const int f = spawn("T Fighter", 0.0f, 500.0f, 0.0f, hostile_);
    ship *sp = world.ship_of(f);
    ai_info *aip = world.ai_of(f);
    emp_start_ship(world.obj(f), 250.0f, 5.0f);  // 0.5, 0.1 a second
    ASSERT_FLOAT_EQ(sp->emp_intensity, 0.5f);

    aip->aspect_lock_age = 3.0f;
    aip->target_locked = 1;
    aip->flags |= AI_FLAG_SEEKING_LOCK;
    aip->homing_threat_obj = cruiser;
    // The attack test: whole mission seconds plus 500 x the decayed
    // intensity, a multiple of 7.
    auto attack_sum = [&](int second) {
        const float next = sp->emp_intensity - sp->emp_decrease * flFrametime;
        return second + (int)(500.0f * next);
    };
    int quiet = 100;
    while (attack_sum(quiet) % 7 == 0) {
        quiet++;
    }
    mission_time = i2f(quiet);
    emp_process_ship(sp, flFrametime);
    EXPECT_NEAR(sp->emp_intensity, 0.49f, 1e-5f);
    EXPECT_EQ(aip->aspect_lock_age, 0.0f);
    EXPECT_EQ(aip->target_locked, 0);
    EXPECT_EQ(aip->flags & AI_FLAG_SEEKING_LOCK, 0u);
    EXPECT_EQ(aip->homing_threat_obj, -1);
    EXPECT_NE(aip->target_obj, cruiser);

    int loud = 100;
    while (attack_sum(loud) % 7 != 0) {
        loud++;
    }
    mission_time = i2f(loud);
    emp_process_ship(sp, flFrametime);
    EXPECT_NEAR(sp->emp_intensity, 0.48f, 1e-5f);
    EXPECT_EQ(aip->mode, AI_MODE_CHASE);
    EXPECT_EQ(aip->target_obj, cruiser);  // the only ship of a team it attacks

    // Run down: below zero it is pinned at -1.
    sp->emp_intensity = 0.005f;
    emp_process_ship(sp, flFrametime);
    EXPECT_LT(sp->emp_intensity, 0.0f);
    emp_process_ship(sp, flFrametime);
    EXPECT_EQ(sp->emp_intensity, -1.0f);
}

TEST_F(EmpTest, PlayerHitStartsTheLocalEffect)
{
    const int me = spawn("T Fighter", 0.0f, 0.0f, 3000.0f, friendly_);
    make_player(me);
    Player_ai->target_obj = cruiser;
    Hud_text_flash[0] = '\0';
    const vec3d centre = {0.0f, 0.0f, 3000.0f};
    emp_apply_area(&centre, 100.0f, 1000.0f, 250.0f, 5.0f);
    EXPECT_FLOAT_EQ(Emp_local_intensity, 0.5f);
    EXPECT_FLOAT_EQ(Emp_local_decrease, 0.1f);
    EXPECT_EQ(emp_active_local(), 1);
    EXPECT_EQ(Player_ai->target_obj, -1);
    EXPECT_STREQ(Hud_text_flash, "Emp");
    // The player's ship carries the pulse too, without the AI confusion.
    EXPECT_FLOAT_EQ(world.ship_of(me)->emp_intensity, 0.5f);

    // Per frame the effect decays and the first target jump is planned
    // 100 to 375 ms ahead (1 - 0.5 of 750).
    emp_process_local(flFrametime);
    EXPECT_NEAR(Emp_local_intensity, 0.49f, 1e-5f);
    const int wait = Emp_target_change_time - timestamp_now();
    EXPECT_GE(wait, 100);
    EXPECT_LE(wait, 375);

    emp_stop_local();
    EXPECT_EQ(Emp_local_intensity, -1.0f);
    EXPECT_EQ(Emp_target_change_time, -1);
    EXPECT_EQ(emp_active_local(), 0);
    emp_process_local(flFrametime);
    EXPECT_EQ(Emp_local_intensity, -1.0f);
}

// A new local effect drops the missile lock, empties the text cache and
// flashes the screen; a refused pulse does none of it.
TEST_F(EmpTest, StartingTheLocalEffectDropsTheLockAndFlashesTheScreen)
{
    const int me = spawn("T Fighter", 0.0f, 0.0f, 3000.0f, friendly_);
    make_player(me);
    player *const saved_player = Player;
    Player = &Players[0];
    const float saved_flash[3] = {Game_flash_red, Game_flash_green, Game_flash_blue};
    auto arm_lock = [] {
        Player_ai->target_locked = 1;
        Player->lock_in_cone = 1;
        Player->lock_mark_shown = 1;
        Emp_text_cache[12].change_time = timestamp(5000);
        Game_flash_red = Game_flash_green = Game_flash_blue = 0.0f;
    };

    arm_lock();
    emp_start_local(250.0f, 0.0f);  // no time: refused
    EXPECT_EQ(Player_ai->target_locked, 1);
    EXPECT_EQ(Player->lock_in_cone, 1);
    EXPECT_GT(Emp_text_cache[12].change_time, 0);
    EXPECT_EQ(Game_flash_red, 0.0f);
    EXPECT_EQ(emp_active_local(), 0);

    emp_start_local(250.0f, 5.0f);
    EXPECT_EQ(emp_active_local(), 1);
    EXPECT_EQ(Player_ai->target_locked, 0);
    EXPECT_EQ(Player->lock_in_cone, 0);
    EXPECT_EQ(Player->lock_mark_shown, 0);
    EXPECT_EQ(Emp_text_cache[12].change_time, -1);
    EXPECT_FLOAT_EQ(Game_flash_red, 1.0f);
    EXPECT_FLOAT_EQ(Game_flash_green, 1.0f);
    EXPECT_FLOAT_EQ(Game_flash_blue, 0.5f);

    Game_flash_red = saved_flash[0];
    Game_flash_green = saved_flash[1];
    Game_flash_blue = saved_flash[2];
    Player = saved_player;
}

// Under the local effect the player's target jumps to a random ship each
// time the stamp is reached (none when the draw is the player's own), and
// the next jump is planned 100 to
// (1 - I) x 750 ms ahead; before the stamp, or with it at 0, nothing jumps.
TEST_F(EmpTest, ThePlayersTargetJumpsAtRandomWhenTheStampIsReached)
{
    const int me = spawn("T Fighter", 0.0f, 0.0f, 3000.0f, friendly_);
    make_player(me);
    std::set<int> ships = {cruiser};
    for (int i = 0; i < 4; i++) {
        ships.insert(spawn("T Fighter", 200.0f * (float)(i + 1), 0.0f, 3000.0f, hostile_));
    }
    srand(11);
    Emp_local_intensity = 0.6f;
    Emp_local_decrease = 0.0f;
    Player_ai->target_obj = cruiser;

    Emp_target_change_time = timestamp(200);
    const int planned = Emp_target_change_time;
    emp_process_local(flFrametime);
    EXPECT_EQ(Player_ai->target_obj, cruiser);
    EXPECT_EQ(Emp_target_change_time, planned);

    std::set<int> targets;
    for (int jump = 0; jump < 40; jump++) {
        SCOPED_TRACE(jump);
        timestamp_set_ticker(Emp_target_change_time);
        // A draw of the player's own ship leaves no target.
        Player_ai->target_obj = cruiser;
        emp_process_local(flFrametime);
        const int now_target = Player_ai->target_obj;
        EXPECT_NE(now_target, me);
        EXPECT_TRUE(now_target == -1 || ships.count(now_target)) << now_target;
        targets.insert(now_target);
        const int wait = Emp_target_change_time - timestamp_now();
        EXPECT_GE(wait, 100);
        EXPECT_LE(wait, 300);  // (1 - 0.6) x 750
    }
    EXPECT_GE(targets.size(), 4u);

    // Stamp 0: the target stays.
    Emp_target_change_time = 0;
    Player_ai->target_obj = cruiser;
    timestamp_set_ticker(timestamp_now() + 5000);
    emp_process_local(flFrametime);
    EXPECT_EQ(Player_ai->target_obj, cruiser);
    EXPECT_EQ(Emp_target_change_time, 0);
}

// HUD texts through the renderer's string slot: unchanged and in place
// without EMP (cut at 255 characters, scaled from the base resolution);
// under a strong effect scrambled, emptied for item -1, and shaken by at
// most 8 x I pixels.
TEST_F(EmpTest, HudStringsAreDrawnScrambledAndShakenUnderEmp)
{
    font test_font = {};
    font *const saved_font = Current_font;
    Current_font = &test_font;
    auto drawn = [] {
        std::vector<recorded_call> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                out.push_back(c);
            }
        }
        recording_renderer::clear();
        return out;
    };
    recording_renderer::clear();
    const std::string text = "Target: Alpha 1";

    Emp_local_intensity = -1.0f;
    emp_hud_string(100, 50, 12, text.c_str());
    emp_hud_printf(120, 60, 12, "%d of %s", 3, "Beta");
    emp_hud_string(10, 20, -1, std::string(300, 'x').c_str());
    emp_hud_string(10, 20, 12, nullptr);
    std::vector<recorded_call> got = drawn();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, text);
    EXPECT_EQ(got[0].args, (std::vector<double>{100, 50, 1}));
    EXPECT_EQ(got[1].text, "3 of Beta");
    EXPECT_EQ(got[1].args, (std::vector<double>{120, 60, 1}));
    EXPECT_EQ(got[2].text, std::string(255, 'x'));

    srand(5);
    Emp_local_intensity = 0.998f;
    int scrambled_texts = 0;
    int moved = 0;
    for (int i = 0; i < 60; i++) {
        // Past the cache's change time, so each draw may pick anew.
        timestamp_set_ticker(timestamp_now() + 1000);
        emp_hud_string(100, 50, 12, text.c_str());
        got = drawn();
        ASSERT_EQ(got.size(), 1u);
        const recorded_call &c = got[0];
        EXPECT_EQ(c.text.size(), text.size());
        EXPECT_EQ(c.text.back(), text.back());
        scrambled_texts += c.text != text ? 1 : 0;
        const int dx = (int)c.args[0] - 100;
        const int dy = (int)c.args[1] - 50;
        EXPECT_LE(std::abs(dx), 7);
        EXPECT_LE(std::abs(dy), 7);
        moved += dx != 0 || dy != 0 ? 1 : 0;
    }
    EXPECT_GE(scrambled_texts, 50);
    EXPECT_GE(moved, 40);

    int emptied = 0;
    for (int i = 0; i < 40; i++) {
        emp_hud_string(100, 50, -1, text.c_str());
        got = drawn();
        ASSERT_EQ(got.size(), 1u);
        emptied += got[0].text.empty() ? 1 : 0;
    }
    EXPECT_GE(emptied, 35);
    Current_font = saved_font;
}

TEST_F(EmpTest, GaugesFlickerAndJitterWithTheIntensity)
{
    srand(3);
    // Without EMP: always drawn, never moved.
    int x = 100, y = 50;
    emp_jitter_position(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_TRUE(emp_gauge_visible());

    Emp_local_intensity = 0.5f;
    int shown = 0;
    int widest = 0;
    for (int i = 0; i < 4000; i++) {
        shown += emp_gauge_visible() ? 1 : 0;
        x = 100;
        y = 50;
        emp_jitter_position(&x, &y);
        EXPECT_LE(std::abs(x - 100), 4);
        EXPECT_LE(std::abs(y - 50), 4);
        widest = std::max(widest, std::abs(x - 100));
    }
    EXPECT_NEAR(shown / 4000.0, 0.5, 0.05);
    EXPECT_GE(widest, 3);
}

// The text a scramble of item gives at the intensity (a fresh cache).
std::string scrambled(int item, const char *text)
{
    char buf[EMP_TEXT_LEN];
    std::snprintf(buf, sizeof(buf), "%s", text);
    emp_scramble_text(buf, (int)sizeof(buf), item);
    return buf;
}

TEST_F(EmpTest, HudTextScramblesByItemRange)
{
    spawn("T Fighter", 0.0f, 500.0f, 0.0f, hostile_);
    srand(17);
    const char *text = "Target: Alpha 1";
    Emp_local_intensity = 0.0f;
    EXPECT_EQ(scrambled(12, text), text);  // nothing without EMP

    Emp_local_intensity = 0.998f;
    std::set<std::string> ship_names;
    for (ship_obj *so = Ship_obj_list.next; so != &Ship_obj_list; so = so->next) {
        ship_names.insert(Ships[obj_array[so->objnum].instance].ship_name);
    }
    std::set<std::string> weapon_names = {""};
    for (int i = 0; i < Num_weapon_types; i++) {
        weapon_names.insert(Weapon_classes[i].name);
    }
    const std::string junk = "qzxjkvwygmn0123456789!?$%&*+=<>/\\|~^@;:[]{})-_'\"`.";

    for (int round = 0; round < 20; round++) {
        emp_level_init();
        Emp_local_intensity = 0.998f;
        EXPECT_EQ(scrambled(-1, text), "");
        EXPECT_EQ(weapon_names.count(scrambled(3, text)), 1u);
        EXPECT_EQ(ship_names.count(scrambled(7, text)), 1u);
        EXPECT_EQ(scrambled(9, text), "");
        for (int item : {19, 21, 36, 50}) {
            EXPECT_EQ(scrambled(item, text), text) << item;
        }
        for (int item : {10, 20, 35}) {
            const std::string s = scrambled(item, text);
            ASSERT_EQ(s.size(), std::strlen(text)) << item;
            EXPECT_EQ(s.back(), '1') << item;  // the last character stays
            for (size_t i = 0; i + 1 < s.size(); i++) {
                if (s[i] != text[i]) {
                    EXPECT_NE(junk.find(s[i]), std::string::npos) << s;
                }
            }
        }
    }
}

// The HUD text output draws through the renderer's string slot, scaled from
// the base resolution: as given and in place without a pulse (cut at 255
// characters), scrambled for its item and shaken within the pulse's reach
// under one.
TEST_F(EmpTest, HudTextOutputDrawsThroughTheStringSlot)
{
    srand(41);
    recording_renderer::install();
    emp_hud_string(120, 80, 12, "Alpha 1");
    const std::string longer(300, 'a');
    emp_hud_printf(10, 20, 12, "%s", longer.c_str());
    ASSERT_EQ(recording_renderer::count("gf_string"), 2);
    const recorded_call &plain = recording_renderer::calls()[0];
    EXPECT_EQ(plain.text, "Alpha 1");
    ASSERT_EQ(plain.args.size(), 3u);
    EXPECT_EQ(plain.args, (std::vector<double>{120, 80, 1}));
    EXPECT_EQ(recording_renderer::last("gf_string")->text, longer.substr(0, 255));

    Emp_local_intensity = 0.998f;
    int moved = 0;
    for (int i = 0; i < 50; i++) {
        recording_renderer::clear();
        emp_level_init();
        Emp_local_intensity = 0.998f;
        emp_hud_string(120, 80, 12, "Target: Alpha 1");
        emp_hud_string(120, 80, 21, "s: 42");
        ASSERT_EQ(recording_renderer::count("gf_string"), 2);
        const recorded_call &name = recording_renderer::calls()[0];
        const recorded_call &speed = recording_renderer::calls()[1];
        EXPECT_EQ(name.text, Emp_text_cache[12].text);
        EXPECT_EQ(speed.text, "s: 42") << "item 21 keeps its text";
        for (const recorded_call *c : {&name, &speed}) {
            EXPECT_LE(std::abs(c->args[0] - 120), 8);
            EXPECT_LE(std::abs(c->args[1] - 80), 8);
            moved += c->args[0] != 120 || c->args[1] != 80 ? 1 : 0;
        }
    }
    EXPECT_GT(moved, 50);
    recording_renderer::clear();
}

TEST_F(EmpTest, ScrambledTextKeepsItsJunkUntilTheItemChanges)
{
    srand(29);
    Emp_local_intensity = 0.998f;
    const char *text = "Hull integrity nominal";
    const std::string first = scrambled(14, text);
    EXPECT_NE(first, text);
    const int change = Emp_text_cache[14].change_time;
    const int wait = change - timestamp_now();
    // The span runs from 100 down to (1 - 0.998) x 750 = 1.5 ms.
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 100);

    // Other text for the same item shows the cached junk until then.
    EXPECT_EQ(scrambled(14, "something else entirely"), first);
    timestamp_set_ticker(change);
    const std::string second = scrambled(14, text);
    EXPECT_NE(second, first);

    // A cached name loses its suffix.
    Emp_text_cache[15].change_time = timestamp(500);
    std::snprintf(Emp_text_cache[15].text, EMP_TEXT_LEN, "%s", "Alpha 1#hidden");
    EXPECT_EQ(scrambled(15, text), "Alpha 1");

    // A new local pulse empties the cache.
    emp_start_local(10.0f, 5.0f);
    EXPECT_EQ(Emp_text_cache[14].change_time, -1);
    EXPECT_STREQ(Emp_text_cache[14].text, "");
}

TEST_F(EmpTest, ZapGivesANamedShipAFullPulse)
{
    const int f = world.create_ship("T Fighter", {0.0f, 600.0f, 0.0f}, nullptr, hostile_, "Zapped");
    ASSERT_GE(f, 0);
    ship *sp = world.ship_of(f);
    sp->emp_intensity = 0.3f;  // already under EMP: still the full pulse
    EXPECT_EQ(console_run_line("zap Zapped"), CONSOLE_RUN_DONE);
    EXPECT_FLOAT_EQ(sp->emp_intensity, 0.998f);
    EXPECT_FLOAT_EQ(sp->emp_decrease, 0.0998f);

    sp->emp_intensity = -1.0f;
    console_run_line("zap \"zapped\"");
    EXPECT_FLOAT_EQ(sp->emp_intensity, 0.998f);

    sp->emp_intensity = -1.0f;
    console_run_line("zap Nobody");
    console_run_line("zap 12");
    EXPECT_EQ(sp->emp_intensity, -1.0f);
    EXPECT_STREQ(console_command_find("zap")->help, "zap a ship with an EMP effect");
}

TEST_F(EmpTest, ReceivedPulsesWithBadTimesAreRefused)
{
    const int f = spawn("T Fighter", 0.0f, 600.0f, 0.0f, hostile_);
    ship *sp = world.ship_of(f);
    emp_start_ship(world.obj(f), 300.0f, 0.0f);
    emp_start_ship(world.obj(f), 300.0f, -2.0f);
    emp_start_ship(world.obj(f), 300.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(sp->emp_intensity, -1.0f);
    emp_start_ship(world.obj(f), -300.0f, 3.0f);
    EXPECT_EQ(sp->emp_intensity, 0.0f);
    EXPECT_TRUE(std::isfinite(sp->emp_decrease));
    emp_start_ship(world.obj(cruiser), 300.0f, 3.0f);  // a big ship is a ship too
    EXPECT_FLOAT_EQ(world.ship_of(cruiser)->emp_intensity, 0.6f);
    emp_start_ship(nullptr, 300.0f, 3.0f);
}

}  // namespace
}  // namespace turrettest
