// The damage road of ships in the headless test world: shields, subsystems,
// armour and hull through the three entry points; sparks; whacks; the
// destruction of subsystems with its log entries.

#include "ship_damage_fixture.h"

#include "ai/ai_profiles.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/objectdock.h"
#include "hud/hudtarget.h"
#include "ship/shield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using shipdmgtest::ShipDamageTest;

// ------------------------------------------------------------ shields

TEST(ShieldArithmetic, QuadrantsOfModelPoints)
{
    // The two ground axes alone decide: y never matters, and the larger of |x| and |z| picks the
    // side. Ahead is 1, behind 2, +x is 0 and -x is 3. A point straight above the centre, with x
    // and z both 0, falls into quadrant 0.
    struct Case {
        vec3d p;
        int quadrant;
    } cases[] = {
        {{1.0f, 0.0f, 2.0f}, 1},  {{-1.0f, 0.0f, 0.0f}, 3}, {{0.0f, 0.0f, 5.0f}, 1},
        {{0.0f, 0.0f, -5.0f}, 2}, {{5.0f, 0.0f, 0.0f}, 0},  {{0.0f, 3.0f, 0.0f}, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shield_point_quadrant(&c.p), c.quadrant) << c.p.x << " " << c.p.z;
    }
}

// The return value is the part of the damage that the quadrant could not hold, which the caller
// passes on towards the hull: 30 against 20 empties the quadrant and returns 10, while 5 against
// 20 returns 0 and leaves 15.
TEST_F(ShipDamageTest, ShieldsAbsorbAndReportWhatPassesThrough)
{
    const int f = make("Dmg Fighter");
    object *objp = o(f);
    objp->shield_quadrant[0] = 20.0f;
    EXPECT_FLOAT_EQ(shield_apply_damage(objp, 0, 30.0f), 10.0f);
    EXPECT_FLOAT_EQ(objp->shield_quadrant[0], 0.0f);
    objp->shield_quadrant[1] = 20.0f;
    EXPECT_FLOAT_EQ(shield_apply_damage(objp, 1, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(objp->shield_quadrant[1], 15.0f);
    // Besides draining the quadrant, the call notes on the ship's AI record which one was struck
    // last.
    EXPECT_EQ(ai(f)->hit_quadrant, 1);
    // The hull and every other number outside 0..3 absorbs nothing.
    for (int q : {-1, -7, 4, 100}) {
        EXPECT_FLOAT_EQ(shield_apply_damage(objp, q, 12.0f), 12.0f) << q;
    }
    // A multiplayer client leaves the shield alone.
    become_client();
    objp->shield_quadrant[2] = 20.0f;
    // The full 30 comes back as if there were no shield, and the quadrant keeps its 20.
    EXPECT_FLOAT_EQ(shield_apply_damage(objp, 2, 30.0f), 30.0f);
    EXPECT_FLOAT_EQ(objp->shield_quadrant[2], 20.0f);
}

// A quadrant counts as up only when it holds strictly more than a tenth of its quarter share, here
// 7.5 of 75. Quadrant number 4 asks about the whole shield instead, and compares the sum of the
// quadrants with a tenth of the maximum.
TEST_F(ShipDamageTest, ShieldUpThresholds)
{
    const int f = make("Dmg Fighter");  // 300 shields: 75 a quadrant
    object *objp = o(f);
    for (float &q : objp->shield_quadrant) {
        q = 0.0f;
    }
    objp->shield_quadrant[0] = 7.5f;  // exactly a tenth: down
    EXPECT_EQ(ship_is_shield_up(objp, 0), 0);
    objp->shield_quadrant[0] = 7.6f;
    EXPECT_EQ(ship_is_shield_up(objp, 0), 1);
    objp->shield_quadrant[0] = 30.0f;
    EXPECT_EQ(ship_is_shield_up(objp, 4), 0);  // 30 of 300
    // The sum goes to 30.1, just over the 30 needed, so a tiny charge in another quadrant tips the
    // answer for the whole shield.
    objp->shield_quadrant[1] = 0.1f;
    EXPECT_EQ(ship_is_shield_up(objp, 4), 1);
    // A weak shield keeps the floor of 2 per quadrant.
    const int weak = make("Weak Shield");
    // A tenth of this class's quadrant share would be less than 2, so the floor decides: 1.5 is
    // down and 2.5 is up.
    o(weak)->shield_quadrant[0] = 1.5f;
    EXPECT_EQ(ship_is_shield_up(o(weak), 0), 0);
    o(weak)->shield_quadrant[0] = 2.5f;
    EXPECT_EQ(ship_is_shield_up(o(weak), 0), 1);
}

// ------------------------------------------------------------ the core

// One hit on a fresh ship and what it leaves: hull, the struck quadrant and
// the engine subsystem.
struct CoreCase {
    // Shown through SCOPED_TRACE, so that a failing check in the shared loop names its row.
    const char *name;
    const char *ship_class;
    const char *weapon;   // null: a ship collision (no weapon)
    float damage;
    int quadrant;         // -1 hull
    vec3d local_hit;      // in the ship's frame
    // Runs after the ship is made and before the hit, to put the ship into the state the row
    // needs.
    std::function<void(ShipDamageTest &, int)> setup;
    // This and the two fields below are absolute values left after the hit, not amounts lost.
    float hull;
    float quadrant_left;  // of the struck quadrant (quadrant 0 for hull hits)
    float engine;
};

// Each row sends one hit down the whole road and checks three places at once, so a share that
// lands in the wrong place shows up as well as a wrong amount. For example, 10 damage on a
// quadrant holding 4 must leave the quadrant at 0 and the hull at 194, and 10 at the engine must
// cost engine and hull 10 each.
TEST_F(ShipDamageTest, CoreRoadTable)
{
    const vec3d away = {0.0f, 10.0f, 0.0f};  // far from every subsystem
    const vec3d at_engine = {0.0f, 0.0f, -5.0f};
    const vec3d at_weapons = {0.0f, 0.0f, 3.0f};
    auto nothing = [](ShipDamageTest &, int) {};
    // Builds a setup step that leaves the struck quadrant with the given charge. The value is
    // captured by copy because the inner lambda is called long after this one has returned.
    auto quad = [](float value) {
        return [value](ShipDamageTest &t, int f) { t.o(f)->shield_quadrant[0] = value; };
    };
    // Hull 200, quadrants 75, engine 60, weapons 40 unless said otherwise.
    const CoreCase cases[] = {
        {"hull hit", "Dmg Fighter", "Plain Laser", 10.0f, -1, away, nothing, 190.0f, 75.0f, 60.0f},
        {"shield holds", "Dmg Fighter", "Plain Laser", 10.0f, 0, away, nothing, 200.0f, 65.0f, 60.0f},
        {"shield overflows", "Dmg Fighter", "Plain Laser", 10.0f, 0, away, quad(4.0f), 194.0f, 0.0f, 60.0f},
        // Factor 2: 20 drains, 5 pass, halved again.
        {"shield factor 2", "Dmg Fighter", "Shield Buster", 10.0f, 0, away, quad(15.0f), 197.5f, 0.0f, 60.0f},
        // Factor 0.5: 5 drains, 3 pass and stay.
        {"shield factor 0.5", "Dmg Fighter", "Shield Soft", 10.0f, 0, away, quad(2.0f), 197.0f, 0.0f, 60.0f},
        {"no shields flag", "Dmg Fighter", "Plain Laser", 10.0f, 0, away,
         [](ShipDamageTest &t, int f) { t.o(f)->flags |= OBJ_FLAG_NO_SHIELDS; }, 190.0f, 75.0f, 60.0f},
        {"invulnerable", "Dmg Fighter", "Plain Laser", 10.0f, -1, away,
         [](ShipDamageTest &t, int f) { t.o(f)->flags |= OBJ_FLAG_INVULNERABLE; }, 200.0f, 75.0f, 60.0f},
        {"guardian 50", "Dmg Fighter", "Plain Laser", 30.0f, -1, away,
         [](ShipDamageTest &t, int f) {
             // The threshold is a percentage of the maximum hull: 50 of 200 gives a floor of 100.
             // From 110, a hit of 30 would reach 80 and is held at 100.
             t.s(f)->ship_guardian_threshold = 50;
             t.o(f)->hull_strength = 110.0f;
         },
         100.0f, 75.0f, 60.0f},
        {"guardian already below", "Dmg Fighter", "Plain Laser", 30.0f, -1, away,
         [](ShipDamageTest &t, int f) {
             // A hull already under the floor of 100 loses nothing, but it is not lifted up to the
             // floor either.
             t.s(f)->ship_guardian_threshold = 50;
             t.o(f)->hull_strength = 90.0f;
         },
         90.0f, 75.0f, 60.0f},
        // Subsystems take their share on top of the hull's.
        {"engine and hull", "Dmg Fighter", "Plain Laser", 10.0f, -1, at_engine, nothing, 190.0f, 75.0f, 50.0f},
        {"subsystem factor", "Dmg Fighter", "Subsys Gun", 10.0f, -1, at_engine, nothing, 190.0f, 75.0f, 40.0f},
        {"hull armour", "Dmg Armored", "Plain Laser", 10.0f, -1, away, nothing, 195.0f, 75.0f, 60.0f},
        // The weapons' own armour quarters the hull's share and stands in for
        // the hull's armour.
        {"subsystem armour handed back", "Dmg Armored", "Plain Laser", 8.0f, -1, at_weapons, nothing, 198.0f, 75.0f,
         60.0f},
        {"puncture and armour factor", "Dmg Fighter", "Piercer", 10.0f, -1, away, nothing, 195.0f, 75.0f, 60.0f},
        {"collision is not armoured", "Dmg Armored", nullptr, 10.0f, -1, away, nothing, 190.0f, 75.0f, 60.0f},
        {"negative damage", "Dmg Fighter", "Plain Laser", -10.0f, -1, away, nothing, 200.0f, 75.0f, 60.0f},
    };
    for (const CoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new level for each row keeps ships, flags and damage of one row from reaching the
        // next.
        world.level_start();
        start_level();
        const int f = make(c.ship_class, false, 1);
        // On the other team, and its shot is aimed at the struck ship, so the rule that drops
        // stray friendly fire cannot swallow the hit.
        const int shooter = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 500.0f});
        c.setup(*this, f);
        // The table gives hits in the ship's frame, but the damage call takes a world position.
        const vec3d hit = world_point(f, c.local_hit);
        // Without a weapon the shooter's own ship object is handed over as the other party, which
        // is how the road tells a collision from a shot.
        object *other = c.weapon ? o(fire(c.weapon, shooter, f)) : o(shooter);
        ship_apply_local_damage(o(f), other, &hit, c.damage, c.quadrant, 0);
        EXPECT_FLOAT_EQ(o(f)->hull_strength, c.hull);
        // A hull hit has quadrant -1, which cannot index the array, so quadrant 0 is read to show
        // that the shields were left alone.
        EXPECT_FLOAT_EQ(o(f)->shield_quadrant[c.quadrant < 0 ? 0 : c.quadrant], c.quadrant_left);
        EXPECT_FLOAT_EQ(subsys(f, "engine01")->current_hits, c.engine);
    }
}

// On this class the hull receives only the remainder that the subsystems did not take up. Sums for
// the first hit: 50 - 40 leaves 10, the sensors take 5 of that (20 to 15), and the last 5 bring
// the hull from 200 to 195.
TEST_F(ShipDamageTest, CarryNoDamageGivesTheHullOnlyWhatIsLeft)
{
    const int f = make("Dmg Carrier", false, 1);
    const int shooter = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 500.0f});
    const vec3d hit = world_point(f, {0.0f, 0.0f, 3.0f});
    // 50 against the 40 of the weapons subsystem: 10 flow on, half of them
    // into the sensors 1 away (reach 2), and the 5 left reach the hull.
    ship_apply_local_damage(o(f), o(fire("Plain Laser", shooter, f)), &hit, 50.0f, -1, 0);
    EXPECT_FLOAT_EQ(subsys(f, "weapons")->current_hits, 0.0f);
    EXPECT_FLOAT_EQ(subsys(f, "sensors")->current_hits, 15.0f);
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 195.0f);

    // Nothing left over: the hull takes nothing.
    const int g = make("Dmg Carrier", false, 1, {0.0f, 300.0f, 0.0f});
    const vec3d hit_g = world_point(g, {0.0f, 0.0f, 3.0f});
    ship_apply_local_damage(o(g), o(fire("Plain Laser", shooter, g)), &hit_g, 10.0f, -1, 0);
    EXPECT_FLOAT_EQ(subsys(g, "weapons")->current_hits, 30.0f);
    EXPECT_FLOAT_EQ(o(g)->hull_strength, 200.0f);

    // Without the flag the hull takes the whole hit besides.
    const int h = make("Dmg Fighter", false, 1, {0.0f, 600.0f, 0.0f});
    const vec3d hit_h = world_point(h, {0.0f, 0.0f, 3.0f});
    ship_apply_local_damage(o(h), o(fire("Plain Laser", shooter, h)), &hit_h, 10.0f, -1, 0);
    EXPECT_FLOAT_EQ(subsys(h, "weapons")->current_hits, 30.0f);
    EXPECT_FLOAT_EQ(o(h)->hull_strength, 190.0f);
}

// There are two separate factors, and only the hull's one is dropped in team games and dogfights.
// Alone or in a cooperative game, 10 becomes 5 for the hull and 5 x 0.25 = 1.25 for the engine. In
// a team game the hull takes the full 10, but the engine still loses just 10 x 0.25 = 2.5. A
// computer ship is scaled by neither.
TEST_F(ShipDamageTest, SkillFactorAppliesToPlayersOutsideTeamGames)
{
    Mission_info.ai_profile->player_damage_factor[2] = 0.5f;
    Mission_info.ai_profile->player_subsys_damage_factor[2] = 0.25f;
    struct Case {
        const char *name;
        bool player;
        bool multi;
        uint netgame_type;
        float hull;
        float engine;
    } cases[] = {
        {"computer ship", false, false, 0, 190.0f, 50.0f},
        {"single player", true, false, 0, 195.0f, 58.75f},  // 5 x 0.25 off the engine
        {"cooperative game", true, true, 0, 195.0f, 58.75f},
        {"team game", true, true, NG_TYPE_TEAM, 190.0f, 57.5f},
        {"dogfight", true, true, NG_TYPE_DOGFIGHT, 190.0f, 57.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        world.level_start();
        start_level();
        // Set after the level has started, so that these are the values in force when the hit
        // lands.
        Mission_info.ai_profile->player_damage_factor[2] = 0.5f;
        Mission_info.ai_profile->player_subsys_damage_factor[2] = 0.25f;
        const int f = make("Dmg Fighter", false, 1);
        const int shooter = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 500.0f});
        if (c.player) {
            o(f)->flags |= OBJ_FLAG_PLAYER_SHIP;
        }
        if (c.multi) {
            // The game is joined as server, because a client would leave shields and subsystems
            // unchanged and hide the factors.
            become_server(c.netgame_type);
        }
        const vec3d hit = world_point(f, {0.0f, 0.0f, -5.0f});
        ship_apply_local_damage(o(f), o(fire("Plain Laser", shooter, f)), &hit, 10.0f, -1, 0);
        EXPECT_FLOAT_EQ(o(f)->hull_strength, c.hull);
        EXPECT_FLOAT_EQ(subsys(f, "engine01")->current_hits, c.engine);
        // Multiplayer state outlives the level, so it is undone here before the next row starts.
        leave_multiplayer();
    }
}

// A quarter of 40 is 10, so the player's hull goes from 200 to 190. The hit is placed right on the
// engine to prove that the subsystem is spared, not merely missed.
TEST_F(ShipDamageTest, TrainingQuartersThePlayersDamageAndSparesItsSubsystems)
{
    Mission_info.game_type |= MISSION_TYPE_TRAINING;
    const int f = make("Dmg Fighter", true, 1);
    const int shooter = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 500.0f});
    const vec3d hit = world_point(f, {0.0f, 0.0f, -5.0f});
    ship_apply_local_damage(o(f), o(shooter), &hit, 40.0f, -1, 0);
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 190.0f);
    EXPECT_FLOAT_EQ(subsys(f, "engine01")->current_hits, 60.0f);
    // Other ships take it all.
    const int other = make("Dmg Fighter", false, 1, {0.0f, 100.0f, 0.0f});
    // Ten units above the centre and so away from the subsystems; only the hull's share is of
    // interest here.
    const vec3d hit2 = world_point(other, {0.0f, 10.0f, 0.0f});
    ship_apply_local_damage(o(other), o(shooter), &hit2, 40.0f, -1, 0);
    EXPECT_FLOAT_EQ(o(other)->hull_strength, 160.0f);
}

// Whether a shot from the same team counts depends on who fired it and on the target the weapon
// was given, not on what it struck. All three shots hit the same ship, so the expected hull runs
// on from check to check: 200, 190, 180.
TEST_F(ShipDamageTest, FriendlyComputerFireNotAimedAtTheShipIsIgnored)
{
    const int f = make("Dmg Fighter", false, 0);
    const int wingman = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 500.0f});
    const int enemy = make("Dmg Fighter", false, 1, {0.0f, 500.0f, 0.0f});
    const vec3d hit = world_point(f, {0.0f, 10.0f, 0.0f});
    // Aimed at the enemy: nothing happens.
    ship_apply_local_damage(o(f), o(fire("Plain Laser", wingman, enemy)), &hit, 10.0f, -1, 0);
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 200.0f);
    // Aimed at this very ship: it counts.
    ship_apply_local_damage(o(f), o(fire("Plain Laser", wingman, f)), &hit, 10.0f, -1, 0);
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 190.0f);
    // A player's stray shot counts too.
    o(wingman)->flags |= OBJ_FLAG_PLAYER_SHIP;
    ship_apply_local_damage(o(f), o(fire("Plain Laser", wingman, enemy)), &hit, 10.0f, -1, 0);
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 180.0f);
}

// Damage to a ship already dying shortens the time left to its final explosion. The cut is 12 s
// times damage over maximum hull, with that ratio capped at 1: 50 of 200 is a quarter, so 3 s, and
// 1000 of 200 still cuts only 12 s.
TEST_F(ShipDamageTest, ADyingShipEndsSoonerInsteadOfTakingDamage)
{
    struct Case {
        const char *name;
        bool player;
        // Milliseconds left before the hit. The last row shows that the player's 1 s minimum only
        // limits the cut: a ship with 800 ms left is not given more time.
        int left_ms;
        float damage;
        int expect_left_ms;
    } cases[] = {
        {"a quarter of the hull cuts 3 s", false, 5000, 50.0f, 2000},
        {"the cut stops at 2 ms", false, 1000, 200.0f, 2},
        {"the cut is at most 12 s", false, 20000, 1000.0f, 8000},
        {"a player keeps 1 s", true, 3000, 200.0f, 1000},
        {"a player below 1 s is left alone", true, 800, 50.0f, 800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        world.level_start();
        start_level();
        const int f = make("Dmg Fighter", false, 1);
        if (c.player) {
            o(f)->flags |= OBJ_FLAG_PLAYER_SHIP;
        }
        // The dying state is set by hand instead of by a killing hit, so that the time left is
        // known exactly.
        s(f)->flags |= SHIP_DYING;
        s(f)->final_death_time = timestamp(c.left_ms);
        o(f)->hull_strength = 0.0f;
        const vec3d hit = world_point(f, {0.0f, 10.0f, 0.0f});
        ship_apply_local_damage(o(f), nullptr, &hit, c.damage, -1, 0);
        EXPECT_EQ(timestamp_until(s(f)->final_death_time), c.expect_left_ms);
        EXPECT_FLOAT_EQ(o(f)->hull_strength, 0.0f);
    }
    // Vaporizing ships and big ones are not hastened.
    world.level_start();
    start_level();
    const int v = make("Dmg Fighter", false, 1);
    s(v)->flags |= SHIP_DYING | SHIP_VAPORIZE;
    s(v)->final_death_time = timestamp(5000);
    const vec3d hit = o(v)->pos;
    // Half the maximum hull would cut 6 s and bring the 5 s left down to the 2 ms floor, so an
    // unchanged 5000 shows that the vaporize flag switched the cut off.
    ship_apply_local_damage(o(v), nullptr, &hit, 100.0f, -1, 0);
    EXPECT_EQ(timestamp_until(s(v)->final_death_time), 5000);
}

// Without a centre, 60 splits into four passes of 15. Each drains the 10 in its quadrant and lets
// 5 through, so the hull loses 20. With a centre the whole 25 meets one quadrant: 10 is absorbed
// and 15 reaches the hull.
TEST_F(ShipDamageTest, BlastsWithAndWithoutACentre)
{
    const int f = make("Dmg Fighter", false, 1);
    for (float &q : o(f)->shield_quadrant) {
        q = 10.0f;
    }
    // No centre: four passes of a quarter each, one per quadrant.
    ship_apply_blast_damage(o(f), nullptr, nullptr, 60.0f);
    for (int q = 0; q < 4; q++) {
        EXPECT_FLOAT_EQ(o(f)->shield_quadrant[q], 0.0f) << q;
    }
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 180.0f);

    // A centre straight ahead: only the front quadrant takes it.
    const int g = make("Dmg Fighter", false, 1, {0.0f, 200.0f, 0.0f});
    for (float &q : o(g)->shield_quadrant) {
        q = 10.0f;
    }
    vec3d centre = o(g)->pos;
    centre.z += 100.0f;
    vec3d local = {0.0f, 0.0f, 1.0f};
    // The expected quadrant is looked up from a point ahead in the ship's frame. This matches the
    // centre set 100 along world z only because the ship has not been turned.
    const int front = shield_point_quadrant(&local);
    ship_apply_blast_damage(o(g), nullptr, &centre, 25.0f);
    for (int q = 0; q < 4; q++) {
        EXPECT_FLOAT_EQ(o(g)->shield_quadrant[q], q == front ? 0.0f : 10.0f) << q;
    }
    EXPECT_FLOAT_EQ(o(g)->hull_strength, 185.0f);
}

// Wash goes straight to the hull, so full shields of 75 a quadrant change nothing. The mark for a
// wash kill is set only by the hit that kills: 30 leaves 170 and no mark, then 500 sets both the
// mark and the dying flag.
TEST_F(ShipDamageTest, EngineWashIsNeverShieldedAndMarksAWashKill)
{
    const int f = make("Dmg Fighter", false, 1);
    const int washer = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 50.0f});
    ship_apply_engine_wash_damage(o(f), o(washer), 30.0f);
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 170.0f);
    for (int q = 0; q < 4; q++) {
        EXPECT_FLOAT_EQ(o(f)->shield_quadrant[q], 75.0f);
    }
    EXPECT_EQ(s(f)->wash_killed, 0);
    ship_apply_engine_wash_damage(o(f), o(washer), 500.0f);
    EXPECT_EQ(s(f)->wash_killed, 1);
    EXPECT_TRUE(s(f)->flags & SHIP_DYING);
}

// The drain is separate from the hull damage: this hit lands on shield quadrant 0 and still takes
// energy and fuel.
TEST_F(ShipDamageTest, EnergySuckDrainsAfterburnerAndWeaponEnergy)
{
    const int f = make("Dmg Fighter", false, 1);
    const int shooter = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 500.0f});
    s(f)->weapon_energy = 3.0f;
    s(f)->afterburner_fuel = 20.0f;
    const vec3d hit = world_point(f, {0.0f, 10.0f, 0.0f});
    ship_apply_local_damage(o(f), o(fire("Sucker", shooter, f)), &hit, 10.0f, 0, 0);
    EXPECT_FLOAT_EQ(s(f)->weapon_energy, 0.0f);     // 5 off 3: not below 0
    EXPECT_FLOAT_EQ(s(f)->afterburner_fuel, 13.0f);  // 7 off
    // An invulnerable ship ends the road early: no suck.
    o(f)->flags |= OBJ_FLAG_INVULNERABLE;
    ship_apply_local_damage(o(f), o(fire("Sucker", shooter, f)), &hit, 10.0f, 0, 0);
    // The fuel is the telling value here, as the weapon energy was already at 0 and could not show
    // a second drain.
    EXPECT_FLOAT_EQ(s(f)->afterburner_fuel, 13.0f);
}

// The time of the first tag is stored in the fixed-point format of the mission clock, hence fl2f
// on both sides, while the time left for the tag is a plain float.
TEST_F(ShipDamageTest, TagHitsMarkTheShip)
{
    const int f = make("Dmg Fighter", false, 1);
    const int shooter = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 500.0f});
    mission_time = fl2f(12.0f);
    const vec3d hit = world_point(f, {0.0f, 10.0f, 0.0f});
    ship_apply_local_damage(o(f), o(fire("Tagger", shooter, f)), &hit, 1.0f, -1, 0);
    EXPECT_FLOAT_EQ(s(f)->tag_left, 4.0f);
    EXPECT_EQ(s(f)->time_first_tagged, fl2f(12.0f));
}

// NaN fails every ordered comparison, so a simple test for damage below zero would let it through
// and turn the hull into NaN for good. A negative hit must not work as a repair either, neither on
// the hull nor on the shield.
TEST_F(ShipDamageTest, HullDamageNeverGoesNegativeOrNaN)
{
    const int f = make("Dmg Fighter", false, 1);
    const vec3d hit = world_point(f, {0.0f, 10.0f, 0.0f});
    ship_apply_local_damage(o(f), nullptr, &hit, NAN, -1, 0);
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 200.0f);
    ship_apply_local_damage(o(f), nullptr, &hit, -50.0f, 0, 0);
    EXPECT_FLOAT_EQ(o(f)->hull_strength, 200.0f);
    EXPECT_FLOAT_EQ(o(f)->shield_quadrant[0], 75.0f);
}

// ------------------------------------------------------------ sparks

TEST_F(ShipDamageTest, SparkLimitsFollowHullAndSize)
{
    const int f = make("Dmg Fighter");
    struct Case {
        float hull;
        int sparks;
    } cases[] = {{200.0f, 1}, {161.0f, 1}, {160.0f, 2}, {61.0f, 2}, {60.0f, 3}, {1.0f, 3}};
    // The steps lie at 80 % and 30 % of the maximum hull of 200, and the boundary itself already
    // belongs to the higher count: 160 gives 2 sparks and 60 gives 3.
    for (const Case &c : cases) {
        o(f)->hull_strength = c.hull;
        EXPECT_EQ(ship_max_hit_sparks(o(f)), c.sparks) << c.hull;
    }
    const int cruiser = make("Dmg Cruiser", false, 0, {0.0f, 2000.0f, 0.0f});
    const float r = o(cruiser)->radius;
    // Big ships go by radius instead: 0.08 of it, cut to a whole number and held between 3 and 8.
    // A radius of 50 would give 4, one of 30 would give 2 and be raised to 3.
    int expect = (int)(0.08f * r);
    expect = expect < 3 ? 3 : (expect > 8 ? 8 : expect);
    EXPECT_EQ(ship_max_hit_sparks(o(cruiser)), expect);
    // An object that is no ship, here a weapon in flight, gets the answer 1.
    EXPECT_EQ(ship_max_hit_sparks(o(fire("Plain Laser", f, -1))), 1);
}

TEST_F(ShipDamageTest, HullHitsMakeSparksUpToTheLimit)
{
    const int f = make("Dmg Fighter", false, 1);
    const vec3d hit = world_point(f, {0.0f, 1.0f, 0.0f});
    ship_apply_local_damage(o(f), nullptr, &hit, 1.0f, -1, 1);
    // Fatal on failure, since the checks below read the first entry.
    ASSERT_EQ(s(f)->num_hit_sparks, 1);
    EXPECT_EQ(s(f)->hit_sparks[0].submodel_num, -1);
    EXPECT_NEAR(s(f)->hit_sparks[0].pos.y, 1.0f, 1e-4f);
    // A fighter at nearly full hull: its spark dies out after about 2.8 s.
    EXPECT_GE(timestamp_until(s(f)->hit_sparks[0].end_time), 1900);
    // The lifetime is checked as a band of 900 ms on either side of 2.8 s, not as one value.
    EXPECT_LE(timestamp_until(s(f)->hit_sparks[0].end_time), 3700);
    // At full limit the count stays.
    ship_apply_local_damage(o(f), nullptr, &hit, 1.0f, -1, 1);
    // After two hits of 1 the hull is at 198, still over 80 %, so the limit is 1 and the second
    // hit may not add a spark.
    EXPECT_EQ(s(f)->num_hit_sparks, 1);
    // Shield hits and hits without the spark flag make none.
    const int g = make("Dmg Fighter", false, 1, {0.0f, 300.0f, 0.0f});
    const vec3d hit_g = world_point(g, {0.0f, 1.0f, 0.0f});
    ship_apply_local_damage(o(g), nullptr, &hit_g, 1.0f, 0, 1);
    ship_apply_local_damage(o(g), nullptr, &hit_g, 1.0f, -1, 0);
    EXPECT_EQ(s(g)->num_hit_sparks, 0);
    // The mission's initial sparks: the eighth and later overwrite.
    for (int i = 0; i < 10; i++) {
        const vec3d p = {(float)i, 0.0f, 0.0f};
        ship_add_hit_spark(o(g), &p);
    }
    // This way of adding sparks is bound only by the size of the array. The same ship, with its
    // hull nearly full, would be allowed a single spark from hits.
    EXPECT_EQ(s(g)->num_hit_sparks, MAX_SHIP_HIT_SPARKS);
}

// Once the limit is reached, a new hit has to take over an existing spark. The sparks are laid out
// 10 apart along x, so only number 5, at x 50, is close to the new hit at 50.5.
TEST_F(ShipDamageTest, ABigShipReplacesTheSparkNearTheNewHit)
{
    const int c = make("Dmg Cruiser", false, 0);
    const int limit = ship_max_hit_sparks(o(c));
    // The setup needs the cruiser's limit to fill the whole array; a smaller model would leave no
    // spark 5 to replace.
    ASSERT_EQ(limit, MAX_SHIP_HIT_SPARKS);
    for (int i = 0; i < limit; i++) {
        const vec3d w = world_point(c, {10.0f * (float)i, 20.0f, 0.0f});
        ship_add_spark_at_hit(o(c), &w, -1);
    }
    ASSERT_EQ(s(c)->num_hit_sparks, limit);
    // A hit within 1 unit of spark 5 replaces spark 5, whatever the dice say.
    for (int round = 0; round < 10; round++) {
        const vec3d w = world_point(c, {50.5f, 20.0f, 0.0f});
        ship_add_spark_at_hit(o(c), &w, -1);
        EXPECT_NEAR(s(c)->hit_sparks[5].pos.x, 50.5f, 1e-3f);
        for (int i = 0; i < limit; i++) {
            if (i != 5) {
                EXPECT_NEAR(s(c)->hit_sparks[i].pos.x, 10.0f * (float)i, 1e-3f) << i;
            }
        }
        // Puts the spark back, so that the next round must really move it again. Left at 50.5, the
        // check would pass even if some later hit replaced nothing.
        s(c)->hit_sparks[5].pos.x = 50.0f;
    }
    EXPECT_EQ(s(c)->num_hit_sparks, limit);
}

// ------------------------------------------------------------ whacks

TEST_F(ShipDamageTest, AWhackPushesTheShipOrItsDockedGroup)
{
    const int a = make("Dmg Fighter");
    const vec3d impulse = {0.0f, 100.0f, 0.0f};
    const vec3d centre = {0.0f, 0.0f, 0.0f};
    const float mass = o(a)->phys_info.mass;
    ship_apply_whack(&impulse, &centre, o(a));
    // An impulse changes the velocity by impulse over mass, so the expected speed is worked out
    // from the ship's own mass.
    EXPECT_NEAR(o(a)->phys_info.vel.y, 100.0f / mass, 1e-3f);

    // Docked to a partner of the same mass: half the push for each.
    const int b = make("Dmg Fighter", false, 0, {0.0f, 500.0f, 0.0f});
    const int c = make("Dmg Fighter", false, 0, {0.0f, 500.0f, 30.0f});
    // The pair lies 30 apart along z, which puts their common centre 15 away from either ship. A
    // push along y therefore has a lever arm and must also cause rotation.
    dock_link_objects(o(b), 0, o(c), 0);
    ship_apply_whack(&impulse, &centre, o(b));
    EXPECT_NEAR(o(b)->phys_info.vel.y, 100.0f / (2.0f * mass), 1e-3f);
    // Applied off the group's centre, it also turns the object.
    EXPECT_GT(vec3d_mag(&o(b)->phys_info.rotvel), 0.0f);
    // The link is dropped before the test ends, so the two ships are separate again when the world
    // is cleaned up.
    dock_unlink_objects(o(b), o(c));
}

// ------------------------------------------------------ subsystem damage

TEST_F(ShipDamageTest, SubsystemRangesByType)
{
    // Reach: twice the radius, three times for a turret; the full share
    // inside half of it, then falling to nothing at its edge.
    struct Case {
        const char *name;
        float fraction;  // of the reach
        // The share does not fall smoothly from full. Three quarters out it is 1 - 0.75 = 0.25,
        // and by the same rule a hit at exactly half the reach gives a half, as the sensors get in
        // the carrier test, while just inside that point it is the full share.
        float share;     // of the damage
    } cases[] = {
        {"inside half the reach", 0.4f, 1.0f},
        {"three quarters out", 0.75f, 0.25f},
        {"beyond the reach", 1.1f, 0.0f},
    };
    for (const char *name : {"engine01", "turret01"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            world.level_start();
            start_level();
            const int f = make("Dmg Turreted", false, 1);
            ship_subsys *ss = subsys(f, name);
            // The reach is worked out here from the subsystem's type and radius, so the rows can
            // be given as fractions and hold for both types.
            const float reach = (ss->system_info->type == SUBSYSTEM_TURRET ? 3.0f : 2.0f) * ss->system_info->radius;
            vec3d at;
            hud_subsys_world_pos(o(f), ss, &at);
            // Starts at the subsystem's own world position and moves out along x, so the distance
            // to it is exactly the given fraction of the reach.
            at.x += c.fraction * reach;
            const float before = ss->current_hits;
            const float returned = ship_apply_subsys_damage(o(f), nullptr, &at, 10.0f, nullptr);
            // The return value is what is left for the hull. For this class it is the full 10 in
            // each row, even where the subsystem took all of it.
            EXPECT_FLOAT_EQ(returned, 10.0f);
            EXPECT_NEAR(before - ss->current_hits, 10.0f * c.share, 1e-3f);
        }
    }
    world.level_start();
    start_level();
    const int f = make("Dmg Turreted", false, 1);
    // The loop covers both reach factors only if these two names really are a turret and an
    // engine.
    EXPECT_EQ(subsys(f, "turret01")->system_info->type, SUBSYSTEM_TURRET);
    EXPECT_EQ(subsys(f, "engine01")->system_info->type, SUBSYSTEM_ENGINE);
}

// Damage is spent on the nearest subsystem first and the surplus carries on: 12 against the 5 left
// in the weapons leaves 7, and the sensors drop from 20 to 13. The hit at 3.2 has the sensors
// within half their reach, so they get all 7.
TEST_F(ShipDamageTest, OverkillFlowsToTheNextNearest)
{
    const int f = make("Dmg Fighter", false, 1);
    // The weapons subsystem (40) is nearer than the sensors (20).
    subsys(f, "weapons")->current_hits = 5.0f;
    const vec3d hit = world_point(f, {0.0f, 0.0f, 3.2f});
    ship_apply_subsys_damage(o(f), nullptr, &hit, 12.0f, nullptr);
    EXPECT_FLOAT_EQ(subsys(f, "weapons")->current_hits, 0.0f);
    EXPECT_FLOAT_EQ(subsys(f, "sensors")->current_hits, 13.0f);  // 7 flowed on
    // The ship also keeps totals per subsystem type, and the damage call must bring them up to
    // date by itself; nothing here asks for a recount.
    EXPECT_FLOAT_EQ(s(f)->subsys_info[SUBSYSTEM_WEAPONS].current_hits, 0.0f);
    EXPECT_FLOAT_EQ(s(f)->subsys_info[SUBSYSTEM_SENSORS].current_hits, 13.0f);
}

// The guardian threshold is a percentage of the subsystem's maximum, so 20 of 60 stops a hit of
// 100 at 12.
TEST_F(ShipDamageTest, SubsystemGuardianAndFloor)
{
    const int f = make("Dmg Fighter", false, 1);
    ship_subsys *engine = subsys(f, "engine01");
    engine->subsys_guardian_threshold = 20;  // keeps 12 of 60
    const vec3d hit = world_point(f, {0.0f, 0.0f, -5.0f});
    ship_apply_subsys_damage(o(f), nullptr, &hit, 100.0f, nullptr);
    EXPECT_FLOAT_EQ(engine->current_hits, 12.0f);
    // A share of 0.1 or less is not taken.
    engine->subsys_guardian_threshold = 0;
    // The guardian had to be switched off first. With it on, the engine would stay at 12 anyway
    // and the check would say nothing about the smallest share.
    ship_apply_subsys_damage(o(f), nullptr, &hit, 0.1f, nullptr);
    EXPECT_FLOAT_EQ(engine->current_hits, 12.0f);
    // A client changes nothing.
    become_client();
    ship_apply_subsys_damage(o(f), nullptr, &hit, 5.0f, nullptr);
    EXPECT_FLOAT_EQ(engine->current_hits, 12.0f);
}

TEST_F(ShipDamageTest, DestroyingSubsystemsLogsAndDisables)
{
    // The struck ship is the player's, so its subsystem factor is set to 1 to let the whole 100
    // count against the engine's 60.
    Mission_info.ai_profile->player_subsys_damage_factor[2] = 1.0f;
    const int f = make("Dmg Fighter", true, 1, {0.0f, 0.0f, 0.0f}, "Target 1");
    const vec3d hit = world_point(f, {0.0f, 0.0f, -5.0f});
    ship_apply_subsys_damage(o(f), nullptr, &hit, 100.0f, nullptr);
    EXPECT_TRUE(s(f)->flags & SHIP_DISABLED);
    // The order matters: the loss of the subsystem is logged first and its consequence for the
    // ship second. The check is fatal because both entries are read below.
    ASSERT_GE(Num_log_entries, 2);
    EXPECT_EQ(Mission_log[0].type, LOG_SHIP_SUBSYS_DESTROYED);
    EXPECT_STREQ(Mission_log[0].primary_name, "Target 1");
    EXPECT_STREQ(Mission_log[0].secondary_name, "engine01");
    // One number carries two: the ship class in the upper 16 bits and the subsystem's number in
    // the lower ones, which is 0 for engine01. Class 3 would give 196608.
    EXPECT_EQ(Mission_log[0].index, s(f)->ship_class * 65536 + 0);
    EXPECT_EQ(Mission_log[1].type, LOG_SHIP_DISABLED);

    // A fighter's last turret disarms nothing; a cruiser's does.
    mission_log_init();
    const int t = make("Dmg Turreted", false, 1, {0.0f, 300.0f, 0.0f});
    vec3d at_turret;
    hud_subsys_world_pos(o(t), subsys(t, "turret01"), &at_turret);
    ship_apply_subsys_damage(o(t), nullptr, &at_turret, 100.0f, nullptr);
    EXPECT_EQ(count_log(LOG_SHIP_DISARMED), 0);
    EXPECT_EQ(count_log(LOG_SHIP_SUBSYS_DESTROYED), 1);

    mission_log_init();
    const int c = make("Dmg Cruiser", false, 1, {0.0f, 3000.0f, 0.0f}, "Cruiser 1");
    // The subsystems form a ring whose head is the list member itself, so the walk ends on coming
    // back to it.
    for (ship_subsys *ss = s(c)->subsys_list.next; ss != &s(c)->subsys_list; ss = ss->next) {
        if (ss->system_info->type == SUBSYSTEM_TURRET) {
            // The handler expects the strength to be at 0 already. Turrets are emptied one at a
            // time, so the second still works while the first is handled, and only the second call
            // finds none left and logs the disarming.
            ss->current_hits = 0.0f;
            ship_handle_subsys_destroyed(s(c), ss, nullptr);
        }
    }
    // Only the last turret's loss disarms.
    EXPECT_EQ(count_log(LOG_SHIP_DISARMED), 1);
    EXPECT_EQ(count_log(LOG_SHIP_SUBSYS_DESTROYED), 2);
}

}  // namespace
