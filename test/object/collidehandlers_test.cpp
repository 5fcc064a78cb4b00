// Collision handlers of weapons against ships, debris and asteroids, of two
// weapons, and of debris and asteroids against ships, on generated cube
// models, seen through what the owners make of the hits: shield and hull
// strength, sparks, shield impact points, dead weapons, HUD notices and
// sounds; and, through the collision pass, where debris meets a ship.

#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "support/collide_world.h"

#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "hud/hudshield.h"
#include "hud/hudshield_internal.h"
#include "particle/particle.h"
#include "render/3d.h"
#include "ship/shield.h"

#include <cmath>

namespace {

const int CLASS_LASER = 0;
const int CLASS_BOMB = 1;
const int CLASS_HEATSEEKER = 2;

class Handlers : public CollideWorld {
protected:
    void SetUp() override
    {
        CollideWorld::SetUp();
        set_class(CLASS_LASER, WEAPON_SUBTYPE_PRIMARY, 0, 10.0f);
        set_class(CLASS_BOMB, WEAPON_SUBTYPE_SECONDARY, WCF_BOMB, 20.0f);
        set_class(CLASS_HEATSEEKER, WEAPON_SUBTYPE_SECONDARY, WCF_HOMING | WCF_HOMING_HEAT, 30.0f);
        Weapon_classes[CLASS_HEATSEEKER].shockwave.inner_radius = 50.0f;
    }

    void set_class(int c, int subtype, uint flags, float damage)
    {
        weapon_class_info *wip = &Weapon_classes[c];
        memset(wip, 0, sizeof(*wip));
        wip->subtype = subtype;
        wip->flags = flags;
        wip->lifetime = 5.0f;
        wip->damage = damage;
        wip->mass = 2.0f;
        wip->shield_factor = 1.0f;
        wip->armor_factor = 1.0f;
        wip->subsystem_factor = 1.0f;
        wip->max_speed = 500.0f;
        wip->ship_collision_hook = {0, -1, 0, -1};
        wip->weapon_collision_hook = {0, -1, 0, -1};
    }

    // A target ship at the origin: radius 10, hull cube of half size 10,
    // shield cube of 12 with every quadrant at 50 of 50.
    int make_target(uint class_flags = SCF_COLLIDES, bool shield_mesh = true)
    {
        const int objnum = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f, class_flags, 1);
        set_ship_model(objnum, 10.0f, shield_mesh ? 12.0f : 0.0f);
        Ships[0].ship_max_shield_strength = 200.0f;
        for (float &q : obj_array[objnum].shield_quadrant) {
            q = 50.0f;
        }
        return objnum;
    }

    // Turns a weapon around (about its up axis) to fly the other way.
    void fly_backwards(int objnum)
    {
        object *objp = &obj_array[objnum];
        vec3d_scale(&objp->orient.rvec, -1.0f);
        vec3d_scale(&objp->orient.fvec, -1.0f);
        vec3d_scale(&objp->phys_info.vel, -1.0f);
        objp->last_pos = objp->pos;
        objp->last_pos.z -= objp->phys_info.vel.z * flFrametime;
    }

    // Whether the ship came through untouched: full hull, every quadrant as
    // it was, no sparks and no shield points.
    bool untouched(int ship, float quadrants = 50.0f)
    {
        for (float q : obj_array[ship].shield_quadrant) {
            if (q != quadrants) {
                return false;
            }
        }
        return obj_array[ship].hull_strength == 100.0f && hull_sparks(ship).empty() && shield_points(ship).empty();
    }

    // The ship as the player's target, so that its shield hits flash on the
    // target gauge.
    void target_on_hud(int ship)
    {
        Player_ai = &Ai_info[MAX_AI_INFO - 1];
        Player_ai->target_obj = ship;
    }
    bool target_quadrant_flashes(int quadrant) const
    {
        const int slot = quadrant < 0 ? SHIELD_HIT_HULL : Hud_shield_display_order[quadrant];
        return (Hud_target_shield_hits.hit_flags & (1 << slot)) != 0;
    }

    int run(int a, int b, int (*handler)(obj_pair *), obj_pair *out = nullptr)
    {
        obj_pair pair = test_pair(a, b, handler, 1);
        const int result = handler(&pair);
        if (out) {
            *out = pair;
        }
        return result;
    }
};

}  // namespace

// ------------------------------------------------------------ weapon and ship

TEST_F(Handlers, LaserOnRaisedShieldsHitsTheQuadrant)
{
    const int ship = make_target();
    target_on_hud(ship);
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, -5}, 500.0f);
    EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair), 0);

    const std::vector<vec3d> points = shield_points(ship);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].z, -12.0f, 1e-3f);
    // (0, 0, -12): x < -z sets bit 1 only; quadrant 2 takes the 10.
    for (int q = 0; q < 4; q++) {
        EXPECT_FLOAT_EQ(obj_array[ship].shield_quadrant[q], q == 2 ? 40.0f : 50.0f) << q;
    }
    EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, 100.0f);
    EXPECT_TRUE(hull_sparks(ship).empty());
    EXPECT_TRUE(target_quadrant_flashes(2));
    EXPECT_FALSE(target_quadrant_flashes(0));
    // The whack is the weapon's velocity times its mass: 1000 on 100.
    EXPECT_NEAR(obj_array[ship].phys_info.vel.z, 10.0f, 1e-3f);
    // The weapon is dead; the pass would drop it with its pairs.
    EXPECT_TRUE(obj_array[laser].flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(Handlers, ShieldsThatCannotStopAHitPassItToTheHull)
{
    struct shield_case {
        const char *name;
        bool dying;
        bool shields_down;
        bool pierce;
        bool no_shields_flag;
        bool surface_shields;
        bool expect_shield_point;
        float expect_z;
        int expect_quadrant;
    };
    const shield_case cases[] = {
        {"dying ship", true, false, false, false, false, false, -10.0f, -1},
        {"quadrant down", false, true, false, false, false, false, -10.0f, -1},
        {"piercing weapon", false, false, true, false, false, true, -10.0f, -1},
        {"no shields at all", false, false, false, true, false, false, -10.0f, -1},
        {"surface shields, up", false, false, false, false, true, true, -12.0f, 2},
    };
    for (const shield_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const int ship = make_target();
        if (c.dying) {
            Ships[0].flags |= SHIP_DYING;
        }
        if (c.shields_down) {
            obj_array[ship].shield_quadrant[2] = 1.0f;
        }
        if (c.pierce) {
            Weapon_classes[CLASS_LASER].flags2 |= WCF2_PIERCE_SHIELDS;
        }
        if (c.no_shields_flag) {
            obj_array[ship].flags |= OBJ_FLAG_NO_SHIELDS;
        }
        if (c.surface_shields) {
            Ship_classes[0].flags2 |= SCF2_SURFACE_SHIELDS;
        }
        const float quadrant_before = obj_array[ship].shield_quadrant[2];
        const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, -5}, 500.0f);
        run(ship, laser, collide_ship_weapon_pair);
        EXPECT_EQ(shield_points(ship).size(), c.expect_shield_point ? 1u : 0u);
        EXPECT_TRUE(obj_array[laser].flags & OBJ_FLAG_SHOULD_BE_DEAD);
        if (c.expect_quadrant >= 0) {
            // Taken by the quadrant; no spark on the hull.
            EXPECT_FLOAT_EQ(obj_array[ship].shield_quadrant[c.expect_quadrant], quadrant_before - 10.0f);
            EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, 100.0f);
            EXPECT_TRUE(hull_sparks(ship).empty());
            ASSERT_EQ(shield_points(ship).size(), 1u);
            EXPECT_NEAR(shield_points(ship)[0].z, c.expect_z, 1e-3f);
        } else {
            // On the hull, with a spark where it struck.
            EXPECT_FLOAT_EQ(obj_array[ship].shield_quadrant[2], quadrant_before);
            if (!c.dying) {
                EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, 90.0f);
            }
            const std::vector<vec3d> sparks = hull_sparks(ship);
            ASSERT_EQ(sparks.size(), 1u);
            EXPECT_NEAR(sparks[0].z, c.expect_z, 1e-3f);
        }
        TearDown();
    }
}

TEST_F(Handlers, SurfaceShieldHullHitWithDownQuadrantGoesToTheHull)
{
    const int ship = make_target(SCF_COLLIDES, false);
    Ship_classes[0].flags2 |= SCF2_SURFACE_SHIELDS;
    obj_array[ship].shield_quadrant[2] = 0.0f;
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, -5}, 500.0f);
    run(ship, laser, collide_ship_weapon_pair);
    EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, 90.0f);
    const std::vector<vec3d> sparks = hull_sparks(ship);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_NEAR(sparks[0].z, -10.0f, 1e-3f);
}

TEST_F(Handlers, ArrivingShipsAndShipsWithoutCollisionsAreNotHit)
{
    const int ship = make_target();
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, -5}, 500.0f);
    Ships[0].flags |= SHIP_ARRIVING_STAGE_2;
    run(ship, laser, collide_ship_weapon_pair);
    Ships[0].flags &= ~SHIP_ARRIVING_STAGE_2;
    Ship_classes[0].flags &= ~SCF_COLLIDES;
    run(ship, laser, collide_ship_weapon_pair);
    EXPECT_TRUE(untouched(ship));
    EXPECT_FALSE(obj_array[laser].flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(Handlers, ClientPrimariesDoNotWhackWhereTheHostDoes)
{
    const int ship = make_target();
    Ships[0].wing_status_wing = 1;
    Ships[0].wing_status_pos = 3;
    game_mode = GM_MULTIPLAYER;
    net_players[1].flags = NPF_CONNECTED;
    local_net_player = &net_players[1];
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, -5}, 500.0f);
    run(ship, laser, collide_ship_weapon_pair);
    EXPECT_FLOAT_EQ(obj_array[ship].phys_info.vel.z, 0.0f);
    EXPECT_TRUE(obj_array[laser].flags & OBJ_FLAG_SHOULD_BE_DEAD);

    // The host still pushes the ship.
    local_net_player->flags |= NPF_SERVER;
    const int laser2 = make_test_weapon(1, CLASS_LASER, {0, 0, -5}, 500.0f);
    run(ship, laser2, collide_ship_weapon_pair);
    EXPECT_NEAR(obj_array[ship].phys_info.vel.z, 10.0f, 1e-3f);
}

TEST_F(Handlers, ShipRemembersTheFirstThreateningWeapon)
{
    const int ship = make_target();
    Ships[0].ai_index = 0;
    const int near = make_test_weapon(0, CLASS_LASER, {0, 30, -200}, 500.0f);
    run(ship, near, collide_ship_weapon_pair);
    EXPECT_EQ(Ai_info[0].threat_weapon_obj, near);
    EXPECT_EQ(Ai_info[0].threat_weapon_sig, obj_array[near].signature);
    // One too far away this frame to count is ignored.
    Ai_info[0].threat_weapon_obj = -1;
    const int far = make_test_weapon(1, CLASS_LASER, {0, 30, -2000}, 500.0f);
    run(ship, far, collide_ship_weapon_pair);
    EXPECT_EQ(Ai_info[0].threat_weapon_obj, -1);
}

TEST_F(Handlers, MissLeavesSchedulingToTheReachTest)
{
    const int ship = make_target();
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, -1000}, 500.0f);
    obj_pair pair;
    EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair, &pair), 0);
    // (1000 - 10 - 10) / (500 + 10) s less 200 ms.
    EXPECT_NEAR(pair.next_check_time - timestamp_now(), 1721, 2);
    EXPECT_TRUE(untouched(ship));

    const int away = make_test_weapon(1, CLASS_LASER, {0, 0, 100}, 500.0f);
    EXPECT_EQ(run(ship, away, collide_ship_weapon_pair), 1);
}

TEST_F(Handlers, PlayerShipBeyondFirstWarpStageIsNotTested)
{
    const int ship = make_target();
    player_obj = &obj_array[ship];
    Player->control_mode = 2;
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, -5}, 500.0f);
    obj_pair pair;
    EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair, &pair), 0);
    EXPECT_EQ(pair.next_check_time, 1);
    EXPECT_TRUE(untouched(ship));
    EXPECT_FALSE(obj_array[laser].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    Player->control_mode = 1;
    run(ship, laser, collide_ship_weapon_pair);
    EXPECT_FLOAT_EQ(obj_array[ship].shield_quadrant[2], 40.0f);
    EXPECT_TRUE(obj_array[laser].flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(Handlers, ProximityFuseOfAHomingMissileThatOvershotItsTarget)
{
    const int ship = make_target();
    mission_time = F1_0;

    // Launched a second ago, homing on the ship, 20 past it.
    const int missile = make_test_weapon(0, CLASS_HEATSEEKER, {0, 0, 20}, 100.0f);
    Weapons[0].creation_time = 0;
    Weapons[0].homing_object = &obj_array[ship];
    EXPECT_EQ(run(ship, missile, collide_ship_weapon_pair), 0);
    EXPECT_FLOAT_EQ(Weapons[0].lifeleft, 0.001f);

    // Within 0.5 s of launch the fuse stays off.
    Weapons[0].lifeleft = 4.0f;
    Weapons[0].creation_time = F1_0 - 0x4000;
    run(ship, missile, collide_ship_weapon_pair);
    EXPECT_FLOAT_EQ(Weapons[0].lifeleft, 4.0f);

    // Still approaching: no fuse either; nor with another homing target.
    Weapons[0].creation_time = 0;
    fly_backwards(missile);
    run(ship, missile, collide_ship_weapon_pair);
    EXPECT_FLOAT_EQ(Weapons[0].lifeleft, 4.0f);
    fly_backwards(missile);
    Weapons[0].homing_object = &obj_used_list;
    run(ship, missile, collide_ship_weapon_pair);
    EXPECT_FLOAT_EQ(Weapons[0].lifeleft, 4.0f);
    EXPECT_TRUE(untouched(ship));
}

// ------------------------------------------------------------ near a big ship

namespace {

class NearBig : public Handlers {
protected:
    // A cruiser of radius 1000 at rest with a hull cube of half size 900,
    // able to reach 10 with an acceleration time of 2 s.
    int make_cruiser()
    {
        const int objnum = make_test_ship(0, {0, 0, 0}, 1000.0f, 10000.0f, SCF_COLLIDES | SCF_CRUISER, 1);
        set_ship_model(objnum, 900.0f);
        obj_array[objnum].phys_info.max_vel.z = 10.0f;
        obj_array[objnum].phys_info.forward_accel_time_const = 2.0f;
        Ship_classes[0].max_velocity.z = 10.0f;
        obj_array[objnum].flags |= OBJ_FLAG_NO_SHIELDS;
        return objnum;
    }
};

}  // namespace

TEST_F(NearBig, HitAheadIsNotAppliedAndRetestedBeforeItIsDue)
{
    const int ship = make_cruiser();
    // 160 short of the hull at 512: the hit lies 312.5 ms ahead.
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, -1060}, 512.0f);
    obj_array[laser].phys_info.max_vel.z = 512.0f;
    obj_pair pair;
    EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair, &pair), 0);
    EXPECT_TRUE(untouched(ship, 0.0f));
    EXPECT_GE(pair.next_check_time - timestamp_now(), 110);
    EXPECT_LE(pair.next_check_time - timestamp_now(), 114);

    // Closer than 200 ms: due at once, still not applied.
    obj_array[laser].pos.z = -960.0f;
    obj_array[laser].last_pos.z = -960.0f - 512.0f * flFrametime;
    EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair, &pair), 0);
    EXPECT_EQ(pair.next_check_time, 1);
    EXPECT_TRUE(untouched(ship, 0.0f));

    // Through the hull this frame: applied, and the pair goes.
    obj_array[laser].pos.z = -895.0f;
    obj_array[laser].last_pos.z = -895.0f - 512.0f * flFrametime;
    EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair), 1);
    EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, 90.0f);
    ASSERT_EQ(hull_sparks(ship).size(), 1u);
    EXPECT_NEAR(hull_sparks(ship)[0].z, -900.0f, 0.01f);
}

TEST_F(NearBig, MissWaitsForTheShipToDriftAStep)
{
    const int ship = make_cruiser();
    const vec3d start = {950, 0, -300};
    const int laser = make_test_weapon(0, CLASS_LASER, start, 512.0f);
    obj_pair pair;
    EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair, &pair), 0);

    // The same estimate in double precision.
    const double radius = 1000.0;
    const double step = 1000.0 * 0.0133333;
    const double d = sqrt(950.0 * 950.0 + 300.0 * 300.0);
    const double t1 = (d + radius) / (512.0 - 10.0);
    const double s = 10.0 * (1.0 - exp(-t1 / 2.0));
    const double t = (radius + d) / (512.0 - s);
    const double lateral = (10.0 * 0.5 * t / 2.0) * t;
    const double step_time = step / lateral * t;
    ASSERT_GT(t, step_time);
    EXPECT_NEAR(pair.next_check_time - timestamp_now(), step_time * 1000.0 - 200.0, 2.0);
    EXPECT_TRUE(untouched(ship, 0.0f));

    // A laser that dies before the ship can drift a step drops the pair.
    Weapons[0].lifeleft = (float)step_time * 0.9f;
    EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair), 1);
}

TEST_F(NearBig, DegenerateSpeedsAreTestedAtTheNextPass)
{
    struct degenerate_case {
        const char *name;
        float ship_max_speed;
        float accel_time;
    };
    const degenerate_case cases[] = {
        {"ship as fast as the weapon", 512.0f, 2.0f},
        {"no forward acceleration time", 10.0f, 0.0f},
        {"no drift", 0.0f, 2.0f},
    };
    for (const degenerate_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const int ship = make_cruiser();
        obj_array[ship].phys_info.max_vel.z = c.ship_max_speed;
        obj_array[ship].phys_info.forward_accel_time_const = c.accel_time;
        Ship_classes[0].max_velocity.z = c.ship_max_speed;
        const int laser = make_test_weapon(0, CLASS_LASER, {950, 0, -300}, 512.0f);
        obj_pair pair;
        EXPECT_EQ(run(ship, laser, collide_ship_weapon_pair, &pair), 0);
        EXPECT_EQ(pair.next_check_time, 1);
        TearDown();
    }
}

// ------------------------------------------------------------ weapon and debris

TEST_F(Handlers, WeaponThroughDebrisOrAsteroidHitsIt)
{
    const int debris = make_test_debris(0, {0, 0, 0}, 5.0f);
    const int rock = make_test_asteroid(0, {100, 0, 0}, 5.0f);
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, 2}, 500.0f);
    EXPECT_EQ(run(debris, laser, collide_debris_weapon_pair), 0);
    EXPECT_TRUE(obj_array[laser].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_FLOAT_EQ(obj_array[debris].hull_strength, 990.0f);
    EXPECT_FLOAT_EQ(obj_array[rock].hull_strength, 1000.0f);

    const int laser2 = make_test_weapon(1, CLASS_LASER, {100, 0, 2}, 500.0f);
    EXPECT_EQ(run(rock, laser2, collide_asteroid_weapon_pair), 0);
    EXPECT_TRUE(obj_array[laser2].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_FLOAT_EQ(obj_array[rock].hull_strength, 990.0f);

    // With the asteroid system off nothing is tested.
    Asteroids_enabled = 0;
    const int laser3 = make_test_weapon(2, CLASS_LASER, {100, 0, 2}, 500.0f);
    obj_pair pair;
    EXPECT_EQ(run(rock, laser3, collide_asteroid_weapon_pair, &pair), 0);
    EXPECT_FALSE(obj_array[laser3].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_FLOAT_EQ(obj_array[rock].hull_strength, 990.0f);
    EXPECT_EQ(pair.next_check_time, 1);
}

TEST_F(Handlers, SphereHitWithoutModelHitDoesNothing)
{
    // The path crosses the piece's sphere (radius 5) but passes beside its
    // cube of half size 3.
    const int debris = make_test_debris(0, {0, 0, 0}, 3.0f);
    obj_array[debris].radius = 5.0f;
    const int laser = make_test_weapon(0, CLASS_LASER, {4, 0, 2}, 500.0f);
    EXPECT_EQ(run(debris, laser, collide_debris_weapon_pair), 0);
    EXPECT_FALSE(obj_array[laser].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_FLOAT_EQ(obj_array[debris].hull_strength, 1000.0f);
}

TEST_F(Handlers, WeaponMissingDebrisIsScheduledOrDropped)
{
    const int debris = make_test_debris(0, {0, 0, 0}, 5.0f);
    const int behind = make_test_weapon(0, CLASS_LASER, {0, 0, 100}, 500.0f);
    EXPECT_EQ(run(debris, behind, collide_debris_weapon_pair), 1);
    const int ahead = make_test_weapon(1, CLASS_LASER, {0, 0, -1000}, 500.0f);
    obj_pair pair;
    EXPECT_EQ(run(debris, ahead, collide_debris_weapon_pair, &pair), 0);
    EXPECT_GT(pair.next_check_time - timestamp_now(), 1000);
}

// ------------------------------------------------------------ two weapons

TEST_F(Handlers, TwoBombsThatTouchBothDie)
{
    const int a = make_test_weapon(0, CLASS_BOMB, {0, 0, 0}, 100.0f);
    const int b = make_test_weapon(1, CLASS_BOMB, {0, 0, 1}, 100.0f);
    fly_backwards(b);
    Weapons[0].lifeleft = 3.0f;
    Weapons[1].lifeleft = 3.0f;
    EXPECT_EQ(run(a, b, collide_weapon_weapon_pair), 1);
    EXPECT_FLOAT_EQ(Weapons[0].lifeleft, 0.01f);
    EXPECT_FLOAT_EQ(Weapons[1].lifeleft, 0.01f);
    EXPECT_TRUE(Weapons[0].weapon_flags & WF_DESTROYED_BY_WEAPON);
    EXPECT_TRUE(Weapons[1].weapon_flags & WF_DESTROYED_BY_WEAPON);
}

TEST_F(Handlers, LaserWearsDownABombAndFliesOn)
{
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, 0}, 500.0f);
    const int bomb = make_test_weapon(1, CLASS_BOMB, {0, 0, 1}, 100.0f);
    fly_backwards(bomb);
    Weapons[1].lifeleft = 3.0f;
    obj_array[bomb].hull_strength = 15.0f;
    EXPECT_EQ(run(laser, bomb, collide_weapon_weapon_pair), 1);
    EXPECT_FLOAT_EQ(obj_array[bomb].hull_strength, 5.0f);
    EXPECT_FLOAT_EQ(Weapons[1].lifeleft, 3.0f);
    EXPECT_EQ(run(laser, bomb, collide_weapon_weapon_pair), 1);
    EXPECT_FLOAT_EQ(Weapons[1].lifeleft, 0.01f);
    EXPECT_TRUE(Weapons[1].weapon_flags & WF_DESTROYED_BY_WEAPON);
    EXPECT_FLOAT_EQ(Weapons[0].lifeleft, 5.0f);
    EXPECT_FALSE(Weapons[0].weapon_flags & WF_DESTROYED_BY_WEAPON);
}

TEST_F(Handlers, WeaponPairsThatCannotOrDoNotYetMeet)
{
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, 0}, 500.0f);
    const int bomb = make_test_weapon(1, CLASS_BOMB, {0, 0, 1}, 100.0f);
    fly_backwards(bomb);
    obj_array[bomb].hull_strength = 15.0f;

    // A bomb younger than 1.5 s is ignored for now.
    Weapons[1].lifeleft = 4.0f;
    EXPECT_EQ(run(laser, bomb, collide_weapon_weapon_pair), 0);
    EXPECT_FLOAT_EQ(obj_array[bomb].hull_strength, 15.0f);

    // Paths that do not touch this frame keep the pair.
    Weapons[1].lifeleft = 3.0f;
    obj_array[bomb].pos = {0, 50, 1};
    obj_array[bomb].last_pos = {0, 50, 6};
    EXPECT_EQ(run(laser, bomb, collide_weapon_weapon_pair), 0);
    EXPECT_FLOAT_EQ(obj_array[bomb].hull_strength, 15.0f);

    // Same parent, or same team flying the same way: dropped untouched.
    obj_array[bomb].pos = {0, 0, 1};
    obj_array[bomb].last_pos = {0, 0, 6};
    obj_array[bomb].parent_sig = obj_array[laser].parent_sig;
    EXPECT_EQ(run(laser, bomb, collide_weapon_weapon_pair), 1);
    obj_array[bomb].parent_sig = obj_array[bomb].signature;
    fly_backwards(bomb);
    Weapons[0].team = 2;
    Weapons[1].team = 2;
    EXPECT_EQ(run(laser, bomb, collide_weapon_weapon_pair), 1);
    EXPECT_FLOAT_EQ(obj_array[bomb].hull_strength, 15.0f);
}

// ------------------------------------------------------------ debris, asteroids and ships

namespace {

class RockShip : public Handlers {
protected:
    // A ship of mass 100 at rest at the origin and a rock of mass 10 and
    // radius 5 coming down the z axis at 60 per second, 14 from the ship.
    void place(int rock)
    {
        object *r = &obj_array[rock];
        r->phys_info.vel = {0, 0, -60};
        r->phys_info.speed = 60.0f;
        r->last_pos = {0, 0, 17};
        r->pos = {0, 0, 14};
    }
};

}  // namespace

TEST_F(RockShip, DebrisBouncesOffAndBothTakeDamage)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    const int debris = make_test_debris(0, {0, 0, 14}, 5.0f, 10.0f);
    place(debris);
    if (!start_sounds()) {
        GTEST_SKIP() << "no sound output";
    }
    EXPECT_EQ(run(debris, ship, collide_debris_ship_pair), 0);

    // Impulse 1.1 x 60 / (1/100 + 1/10) = 600: the debris takes 600 / 10,
    // the ship 600 x 0.005, on the hull (no shields).
    EXPECT_NEAR(obj_array[debris].hull_strength, 940.0f, 0.01f);
    EXPECT_NEAR(obj_array[ship].hull_strength, 97.0f, 1e-3f);
    // The debris now moves away from the ship, which is pushed back.
    EXPECT_NEAR(obj_array[debris].phys_info.vel.z, 0.0f, 0.01f);
    EXPECT_NEAR(obj_array[ship].phys_info.vel.z, -6.0f, 0.01f);
    EXPECT_GT(obj_array[debris].pos.z - obj_array[ship].pos.z, 15.0f);
    // A scrape, not the player's.
    EXPECT_EQ(sounds_started(), std::vector<int>{COLLIDE_SND_SCRAPE});
    EXPECT_NE(Other_collide_scrape_snd, -1);
    EXPECT_EQ(Player_collide_scrape_snd, -1);
    EXPECT_STREQ(Hud_text_flash, "");
}

// Through the collision pass: where the debris meets the ship's hull, on
// the face turned to it, the debris throws its sparks, and a shielded ship
// takes the blow on the shield quadrant facing that point.
TEST_F(RockShip, TheContactPointIsWhereSparksFlyAndPicksTheShieldQuadrant)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    Ships[0].ship_max_shield_strength = 200.0f;
    for (float &q : obj_array[ship].shield_quadrant) {
        q = 50.0f;
    }
    const int debris = make_test_debris(0, {0, 0, 14}, 5.0f, 10.0f);
    place(debris);
    particles_enabled = 1;
    r3d_eye_position = vmd_zero_vector;
    Particles.clear();
    obj_check_all_collisions();

    ASSERT_FALSE(Particles.empty());
    for (const particle &p : Particles) {
        EXPECT_NEAR(p.pos.x, 0.0f, 1e-3f);
        EXPECT_NEAR(p.pos.y, 0.0f, 1e-3f);
        EXPECT_NEAR(p.pos.z, 10.0f, 1e-3f);
    }
    // (0, 0, 10): x < z sets bit 0; quadrant 1 alone takes the 3.
    for (int q = 0; q < 4; q++) {
        EXPECT_NEAR(obj_array[ship].shield_quadrant[q], q == 1 ? 47.0f : 50.0f, 1e-3f) << q;
    }
    EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, 100.0f);
    EXPECT_NEAR(obj_array[debris].hull_strength, 940.0f, 0.01f);
    Particles.clear();
}

TEST_F(RockShip, OwnDebrisDoesNotDamageItsParent)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    const int debris = make_test_debris(0, {0, 0, 14}, 5.0f, 10.0f, ship);
    place(debris);
    run(debris, ship, collide_debris_ship_pair);
    EXPECT_NEAR(obj_array[debris].hull_strength, 940.0f, 0.01f);
    EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, 100.0f);
}

TEST_F(RockShip, PlayerSeesTheCollisionWarning)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    player_obj = &obj_array[ship];
    const int debris = make_test_debris(0, {0, 0, 14}, 5.0f, 10.0f);
    place(debris);
    if (!start_sounds()) {
        GTEST_SKIP() << "no sound output";
    }
    run(debris, ship, collide_debris_ship_pair);
    EXPECT_STREQ(Hud_text_flash, "Collision");
    EXPECT_NE(Player_collide_scrape_snd, -1);
    EXPECT_EQ(sounds_started(), std::vector<int>{COLLIDE_SND_SCRAPE});

    // During any warp-out stage the player's ship is left alone.
    hud_start_text_flash(nullptr, 0);
    const float hull = obj_array[ship].hull_strength;
    const float debris_hull = obj_array[debris].hull_strength;
    place(debris);
    Player->control_mode = 1;
    EXPECT_EQ(run(debris, ship, collide_debris_ship_pair), 0);
    EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, hull);
    EXPECT_FLOAT_EQ(obj_array[debris].hull_strength, debris_hull);
    EXPECT_STREQ(Hud_text_flash, "");
    EXPECT_TRUE(sounds_started().empty());
}

TEST_F(RockShip, SupercapsTakeAtMostAFifthOfTheirHull)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f, SCF_COLLIDES | SCF_SUPERCAP);
    Ships[0].ship_max_hull_strength = 10.0f;
    const int debris = make_test_debris(0, {0, 0, 14}, 5.0f, 10.0f);
    place(debris);
    run(debris, ship, collide_debris_ship_pair);
    const float damage = 100.0f - obj_array[ship].hull_strength;
    EXPECT_GE(damage, 1.0f);
    EXPECT_LT(damage, 2.0f);
}

TEST_F(RockShip, HeavierDebrisHitsTheShipAsTheLightObject)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    obj_array[ship].shield_quadrant[0] = 50.0f;
    const int debris = make_test_debris(0, {0, 0, 14}, 5.0f, 1000.0f);
    place(debris);
    run(debris, ship, collide_debris_ship_pair);
    // As the light object the ship takes it on the hull, past its shield.
    EXPECT_FLOAT_EQ(obj_array[ship].shield_quadrant[0], 50.0f);
    EXPECT_LT(obj_array[ship].hull_strength, 100.0f);
}

TEST_F(RockShip, AsteroidImpulseIsLimitedAndWarpingShipsTakeAThird)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    const int rock = make_test_asteroid(0, {0, 0, 14}, 5.0f, 10.0f, 2);
    place(rock);
    run(rock, ship, collide_asteroid_ship_pair);
    // Impulse 600 limited to (60 + 2 x 0) x 1000 / 110 = 545.45.
    const double limited = 60.0 * 1000.0 / 110.0;
    EXPECT_NEAR(obj_array[rock].hull_strength, 1000.0 - limited / 10.0, 0.01);
    EXPECT_NEAR(obj_array[ship].hull_strength, 100.0 - limited * 0.001, 1e-4);

    // The same hit on a ship in warp-out mode does a third of it.
    SetUp();
    const int ship2 = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    Ships[0].ai_index = 0;
    Ai_info[0].mode = AI_MODE_WARP_OUT;
    const int rock2 = make_test_asteroid(0, {0, 0, 14}, 5.0f, 10.0f, 2);
    place(rock2);
    run(rock2, ship2, collide_asteroid_ship_pair);
    EXPECT_NEAR(obj_array[ship2].hull_strength, 100.0 - limited * 0.001 / 3.0, 1e-4);
}

TEST_F(RockShip, DeadOrDisabledAsteroidsAreLeftAlone)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    const int rock = make_test_asteroid(0, {0, 0, 14}, 5.0f, 10.0f);
    place(rock);
    obj_array[rock].hull_strength = -1.0f;
    EXPECT_EQ(run(rock, ship, collide_asteroid_ship_pair), 0);
    obj_array[rock].hull_strength = 5.0f;
    Asteroids_enabled = 0;
    EXPECT_EQ(run(rock, ship, collide_asteroid_ship_pair), 0);
    EXPECT_FLOAT_EQ(obj_array[ship].hull_strength, 100.0f);
    EXPECT_FLOAT_EQ(obj_array[rock].hull_strength, 5.0f);
    EXPECT_FLOAT_EQ(obj_array[ship].phys_info.vel.z, 0.0f);
}

TEST_F(RockShip, ApartTheyAreScheduledByTheirSpeeds)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f);
    Ship_classes[0].max_velocity.z = 50.0f;
    const int debris = make_test_debris(0, {0, 0, 1000}, 5.0f);
    obj_array[debris].phys_info.speed = 20.0f;
    obj_pair pair;
    EXPECT_EQ(run(debris, ship, collide_debris_ship_pair, &pair), 0);
    // (1000 - 10 - 5 - 10) x 1000 / (50 + 20) - 200.
    EXPECT_EQ(pair.next_check_time - timestamp_now(), 13728);

    const int rock = make_test_asteroid(0, {0, 0, 1000}, 5.0f);
    EXPECT_EQ(run(rock, ship, collide_asteroid_ship_pair, &pair), 0);
    // An asteroid at rest counts as 10.
    EXPECT_EQ(pair.next_check_time - timestamp_now(), 16050);

    // Fast ships count their own velocity; close pairs are due at once.
    obj_array[ship].phys_info.vel.z = 130.0f;
    EXPECT_EQ(run(debris, ship, collide_debris_ship_pair, &pair), 0);
    EXPECT_EQ(pair.next_check_time - timestamp_now(), 6300);
    obj_array[debris].pos = {0, 0, 30};
    EXPECT_EQ(run(debris, ship, collide_debris_ship_pair, &pair), 0);
    EXPECT_EQ(pair.next_check_time, 1);
}
