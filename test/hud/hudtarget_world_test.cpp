// A firefight in the headless test world: fighters of the fixture shoot
// real lasers at each other and the hits reach the HUD through the
// collision pass. The player's shield icon blinks the segment of the
// quadrant that was hit, the target monitor's hull line falls and flashes
// once the target's shields are gone, and a protected ship on the escort
// list flashes its row when it is hit.

#include "hud/hudshield.h"
#include "hud/hudshield_internal.h"

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "hud/hud.h"
#include "hud/hudescort.h"
#include "hud/hudescort_internal.h"
#include "hud/hudmessage.h"
#include "hud/hudtargetbox.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

// An orientation whose forward axis is `fvec` (a unit axis in the plane).
matrix facing(const vec3d &fvec)
{
    matrix m;
    const vec3d up = {0.0f, 1.0f, 0.0f};
    m.fvec = fvec;
    m.uvec = up;
    vec3d_cross(&m.rvec, &up, &fvec);
    return m;
}

class FirefightWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        // The fixture's laser with the reach of a real gun: 1000 m of flight
        // and 10 of damage a shot, so a volley of two takes a few to drain a
        // quadrant of 75 and ten more to take the hull of 200.
        world.table("weapons.tbl", "#Primary Weapons\n"
                                   "$Name: Test Laser\n$Velocity: 500\n$Fire Wait: 0.2\n$Damage: 10\n$Lifetime: 2\n"
                                   "$Name: Test Gun\n$Flags: ( \"ballistic\" )\n"
                                   "#End\n"
                                   "#Secondary Weapons\n"
                                   "$Name: Test Missile\n"
                                   "#End\n"
                                   "$Player Weapon Precedence: ( \"Test Laser\" )\n");
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        world.set_player_pointers(player_objnum);
        ai_set_target(Player_ai, -1);
        // Flown by the test: nobody turns away from the shots.
        world.hold_throttle(player_objnum, 0.0f);
        hud_shield_hit_state_reset(1);
        hud_shield_hit_state_reset(0);
        target_monitor_init();
        target_monitor_new_target_flashes();
        Max_escort_ships = 3;
        hud_escort_clear();
    }
    void TearDown() override
    {
        hud_escort_clear();
        recording_renderer::clear();
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }

    // A hostile fighter at `pos` pointing its guns at `at`, held still.
    int enemy_at(const vec3d &pos, const vec3d &at, const char *name = "Bandit 1")
    {
        vec3d to;
        vec3d_sub(&to, &at, &pos);
        vec3d_normalize(&to);
        const matrix m = facing(to);
        const int objnum = world.create_ship("Test Enemy", pos, &m, 1, name);
        EXPECT_GE(objnum, 0) << name;
        if (objnum >= 0) {
            world.hold_throttle(objnum, 0.0f);
        }
        return objnum;
    }

    // Back at `pos` facing `orient`, at rest: the whack of the last volley
    // pushed and turned the ship.
    void settle(int objnum, const vec3d &pos, const matrix &orient)
    {
        object *o = world.obj(objnum);
        ASSERT_NE(o, nullptr);
        o->pos = o->last_pos = pos;
        o->orient = o->last_orient = orient;
        o->phys_info.vel = o->phys_info.desired_vel = o->phys_info.prev_ramp_vel = vmd_zero_vector;
        o->phys_info.rotvel = o->phys_info.desired_rotvel = vmd_zero_vector;
        o->phys_info.speed = o->phys_info.fspeed = 0.0f;
    }

    // One volley from the ship's primaries, then frames until its shots
    // are spent (hit or gone); false when nothing was fired.
    bool volley(int shooter)
    {
        object *o = world.obj(shooter);
        if (!o || ship_fire_primary_weapons(o, 0, 1, flFrametime) <= 0) {
            return false;
        }
        for (int f = 0; f < 90 && shots_of(shooter) > 0; f++) {
            world.step(1);
        }
        return true;
    }
    // Live weapons fired by the ship.
    static int shots_of(int shooter)
    {
        int n = 0;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_WEAPON && obj_array[i].parent == shooter) {
                n++;
            }
        }
        return n;
    }

    // The hull line of the target monitor as drawn now (-1 when none).
    static int monitor_hull_pct()
    {
        recording_renderer::install();
        target_monitor_render();
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name != "gf_string" || c.text.empty() || c.text.back() != '%') {
                continue;
            }
            // The HUD draws its narrow "1" in place of the digit.
            const char narrow_one = (char)(lcl_special_chars + 1);
            std::string digits;
            for (char ch : c.text) {
                if (ch >= '0' && ch <= '9') {
                    digits += ch;
                } else if (ch == narrow_one) {
                    digits += '1';
                }
            }
            if (!digits.empty()) {
                return std::atoi(digits.c_str());
            }
        }
        return -1;
    }

    TestWorld world;
    int player_objnum = -1;
};

// The shooter's bearing decides the quadrant and so the segment of the
// player's icon that blinks: front, right, rear and left are display
// segments 0, 1, 2 and 3.
TEST_F(FirefightWorld, AnEnemyVolleyBlinksThePlayersSegmentOnTheSideItCameFrom)
{
    struct bearing_case {
        const char *side;
        vec3d pos;
        int segment;
    };
    const bearing_case cases[] = {
        {"front", {0.0f, 0.0f, 150.0f}, 0},
        {"right", {150.0f, 0.0f, 0.0f}, 1},
        {"rear", {0.0f, 0.0f, -150.0f}, 2},
        {"left", {-150.0f, 0.0f, 0.0f}, 3},
    };
    const vec3d origin = {0.0f, 0.0f, 0.0f};
    object *player = world.obj(player_objnum);
    const float full = obj_get_max_shield_quad(player);
    int made = 0;
    for (const bearing_case &c : cases) {
        SCOPED_TRACE(c.side);
        hud_shield_hit_state_reset(1);
        settle(player_objnum, origin, vmd_identity_matrix);
        for (int q = 0; q < 4; q++) {
            player->shield_quadrant[q] = full;
        }
        const float hull_before = player->hull_strength;
        const int enemy = enemy_at(c.pos, origin, ("Bandit " + std::to_string(++made)).c_str());
        ASSERT_GE(enemy, 0);
        ASSERT_TRUE(volley(enemy));
        world.obj(enemy)->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
        world.step(1);

        // The shields took it, in that quadrant alone; the hull is whole.
        const int quadrant = Hud_shield_display_order[c.segment];
        for (int q = 0; q < 4; q++) {
            if (q == quadrant) {
                EXPECT_LT(player->shield_quadrant[q], full) << "quadrant " << q;
            } else {
                EXPECT_FLOAT_EQ(player->shield_quadrant[q], full) << "quadrant " << q;
            }
        }
        EXPECT_FLOAT_EQ(player->hull_strength, hull_before);
        EXPECT_EQ(Hud_player_shield_hits.hit_flags, 1 << c.segment);
        EXPECT_EQ(Hud_target_shield_hits.hit_flags, 0) << "nothing was targeted";
    }

    // The last hit (left) blinks in 200 ms phases and stops 300 ms after
    // the hit; the frames of the volley's flight already used some of it.
    std::vector<int> phases;
    for (int f = 0; f < 12; f++) {
        phases.push_back(hud_shield_blink_step(&Hud_player_shield_hits, 3));
        world.step(1);
    }
    EXPECT_EQ(phases.front(), 1) << "a fresh hit starts bright";
    EXPECT_EQ(phases.back(), 0) << "and ends dark";
    hud_shield_hit_tick();
    EXPECT_EQ(Hud_player_shield_hits.hit_flags, 0);
}

// The player and the enemy trade fire nose to nose. The player's front
// segment blinks; the enemy's front shield soaks the first volleys, then
// the monitor's hull line falls with every volley and flashes on each hull
// hit.
TEST_F(FirefightWorld, TradingFireDrainsTheTargetsShieldThenTheMonitorsHullLineFalls)
{
    const vec3d origin = {0.0f, 0.0f, 0.0f};
    const vec3d ahead = {0.0f, 0.0f, 150.0f};
    const int enemy = enemy_at(ahead, origin);
    ASSERT_GE(enemy, 0);
    const matrix enemy_orient = world.obj(enemy)->orient;
    auto settle_both = [&]() {
        settle(player_objnum, origin, vmd_identity_matrix);
        settle(enemy, ahead, enemy_orient);
    };
    ai_set_target(Player_ai, enemy);
    ASSERT_EQ(Player_ai->target_obj, enemy);
    EXPECT_EQ(monitor_hull_pct(), 100);

    // The enemy fires first: the player's icon blinks at the front.
    ASSERT_TRUE(volley(enemy));
    EXPECT_EQ(Hud_player_shield_hits.hit_flags, 1 << 0);
    EXPECT_EQ(Hud_target_shield_hits.hit_flags, 0);

    // The player answers: the target's front segment is hit, its hull not.
    object *target = world.obj(enemy);
    const float front_full = target->shield_quadrant[1];
    settle_both();
    ASSERT_TRUE(volley(player_objnum));
    EXPECT_LT(target->shield_quadrant[1], front_full);
    EXPECT_NE(Hud_target_shield_hits.hit_flags & (1 << 0), 0);
    EXPECT_EQ(Hud_target_shield_hits.hit_flags & (1 << SHIELD_HIT_HULL), 0);
    EXPECT_EQ(monitor_hull_pct(), 100);
    EXPECT_TRUE(target_monitor_flash_expired(2));

    // More volleys until the hull is hit; the line never rises.
    std::vector<int> hull_line = {100};
    int volleys = 0;
    while (target->hull_strength >= world.ship_of(enemy)->ship_max_hull_strength && volleys < 200) {
        settle_both();
        world.ship_of(player_objnum)->weapon_energy = 1000.0f;
        ASSERT_TRUE(volley(player_objnum)) << "volley " << volleys;
        volleys++;
    }
    ASSERT_LT(target->hull_strength, world.ship_of(enemy)->ship_max_hull_strength) << "the hull was never hit";
    EXPECT_LT(target->shield_quadrant[1], 10.0f) << "the hull is hit once the front shield cannot stop a shot";
    EXPECT_NE(Hud_target_shield_hits.hit_flags & (1 << SHIELD_HIT_HULL), 0);
    EXPECT_FALSE(target_monitor_flash_expired(2)) << "a hull hit flashes the hull line";

    for (int i = 0; i < 6 && world.obj(enemy); i++) {
        const int pct = monitor_hull_pct();
        ASSERT_GE(pct, 0);
        EXPECT_LE(pct, hull_line.back()) << "volley " << i;
        EXPECT_EQ(pct, target_monitor_hull_pct(target->hull_strength / world.ship_of(enemy)->ship_max_hull_strength));
        hull_line.push_back(pct);
        world.ship_of(player_objnum)->weapon_energy = 1000.0f;
        settle_both();
        ASSERT_TRUE(volley(player_objnum));
    }
    EXPECT_LT(hull_line.back(), 100);
    EXPECT_LT(hull_line.back(), hull_line[1]) << "the line fell while the player kept firing";
}

// A protected ship the player adds to the escort list is shot by the enemy.
// A shield hit marks the quadrant's slot of its row; once its shields are
// gone a hull hit blinks the row for 1400 ms, and the other row stays
// steady.
TEST_F(FirefightWorld, AProtectedEscortFlashesItsRowWhenTheEnemyHitsIt)
{
    const vec3d escorted_at = {0.0f, 0.0f, 300.0f};
    const int escorted = world.create_ship("Test Fighter", escorted_at, nullptr, 0, "Freighter 1");
    const int wingman = world.create_ship("Test Fighter", {300.0f, 0.0f, 0.0f}, nullptr, 0, "Beta 1");
    ASSERT_GE(escorted, 0);
    ASSERT_GE(wingman, 0);
    world.hold_throttle(escorted, 0.0f);
    world.hold_throttle(wingman, 0.0f);
    world.obj(escorted)->flags |= OBJ_FLAG_PROTECTED;
    world.ship_of(escorted)->escort_priority = 50;
    world.ship_of(wingman)->escort_priority = 10;
    hud_escort_rebuild(1);  // the level start: nothing flagged yet, the list shown
    ASSERT_EQ(hud_escort_num_ships(), 0);
    hud_escort_add_or_remove(escorted, 0);
    hud_escort_add_or_remove(wingman, 0);
    ASSERT_EQ(hud_escort_num_ships(), 2);
    ASSERT_EQ(hud_escort_ship_objnum(0), escorted);
    ASSERT_EQ(hud_escort_ship_objnum(1), wingman);

    // The enemy sits behind the escorted ship and shoots into its rear.
    const int enemy = enemy_at({0.0f, 0.0f, 150.0f}, escorted_at);
    ASSERT_GE(enemy, 0);
    recording_renderer::install();
    hud_escort_render();
    EXPECT_EQ(Escort_ships[0].hit.bright_flags, 0);
    ASSERT_TRUE(volley(enemy));
    object *victim = world.obj(escorted);
    EXPECT_LT(victim->shield_quadrant[2], obj_get_max_shield_quad(victim));
    EXPECT_FALSE(timestamp_passed(Escort_ships[0].hit.hit_timers[2])) << "the rear slot of the row";
    EXPECT_TRUE(timestamp_passed(Escort_ships[0].hit.hit_timers[SHIELD_HIT_HULL])) << "the hull was not hit";
    EXPECT_TRUE(timestamp_passed(Escort_ships[1].hit.hit_timers[2]));
    // Neither the player's nor the target's icon took it.
    EXPECT_EQ(Hud_player_shield_hits.hit_flags, 0);
    EXPECT_EQ(Hud_target_shield_hits.hit_flags, 0);
    // A shield hit does not blink the row.
    hud_escort_render();
    EXPECT_EQ(Escort_ships[0].hit.bright_flags, 0);

    // Shields down: the next volley reaches the hull and the row blinks.
    world.step(45);
    settle(escorted, escorted_at, vmd_identity_matrix);
    for (int q = 0; q < 4; q++) {
        victim->shield_quadrant[q] = 0.0f;
    }
    const float hull_before = victim->hull_strength;
    world.ship_of(enemy)->weapon_energy = 1000.0f;
    ASSERT_TRUE(volley(enemy));
    EXPECT_LT(victim->hull_strength, hull_before);
    EXPECT_FALSE(timestamp_passed(Escort_ships[0].hit.hit_timers[SHIELD_HIT_HULL]));
    int bright_frames = 0, dark_frames = 0;
    for (int f = 0; f < 60; f++) {
        hud_escort_render();
        if (Escort_ships[0].hit.bright_flags & (1 << SHIELD_HIT_HULL)) {
            bright_frames++;
        } else {
            dark_frames++;
        }
        EXPECT_EQ(Escort_ships[1].hit.bright_flags, 0) << "frame " << f;
        world.step(1);
    }
    EXPECT_GT(bright_frames, 0);
    EXPECT_GT(dark_frames, 0);
    EXPECT_TRUE(timestamp_passed(Escort_ships[0].hit.hit_timers[SHIELD_HIT_HULL])) << "two seconds later the flash is over";
}

}  // namespace
