// The end of a weapon in the headless test world: arming, the impact sound
// and its gate, the damage scale, area damage by distance (with the blast
// whose inner radius reaches its outer one), electronics and child weapons,
// also when the weapon table must make room for them during the collision
// pass.
// What the damage code would receive is seen through the services table.

#include "weapon_flight_world.h"

#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "weapon/shockwave.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace flighttest {
namespace {

// ---------------------------------------------------------------------------
// Arming

TEST_F(FlightWorld, ArmingByTimeDistanceAndRadius)
{
    const int shooter = ship_at({0.0f, 0.0f, 0.0f}, 0);
    const int target = ship_at({0.0f, 0.0f, 500.0f}, 1);
    weapon_class_info &cls = wc("Test Missile");
    struct arm_case {
        const char *what;
        float arm_time, arm_dist, arm_radius;
        float age;
        float shooter_dist;  // how far the missile is from its shooter
        float target_dist;   // from its homing object; < 0: none
        bool shot_down;
        int armed;
    };
    const arm_case cases[] = {
        {"no criteria", 0, 0, 0, 0.1f, 10, -1, false, 1},
        {"shot down, no criteria", 0, 0, 0, 5.0f, 500, -1, true, 0},
        {"shot down after its arm time", 1, 0, 0, 2.0f, 200, -1, true, 1},
        {"before its arm time", 2, 0, 0, 1.0f, 200, -1, false, 0},
        {"after its arm time", 2, 0, 0, 3.0f, 200, -1, false, 1},
        {"near its shooter", 0, 100, 0, 1.0f, 50, -1, false, 0},
        {"clear of its shooter", 0, 100, 0, 1.0f, 150, -1, false, 1},
        {"radius without a target", 0, 0, 100, 1.0f, 200, -1, false, 0},
        {"target within the radius", 0, 0, 100, 1.0f, 400, 50, false, 1},
        {"target beyond the radius", 0, 0, 100, 1.0f, 200, 150, false, 0},
    };
    for (const arm_case &c : cases) {
        SCOPED_TRACE(c.what);
        cls.arm_time = fl2f(c.arm_time);
        cls.arm_dist = c.arm_dist;
        cls.arm_radius = c.arm_radius;
        const int m = fire("Test Missile", {0.0f, 0.0f, c.shooter_dist}, shooter);
        set_age(m, c.age);
        if (c.target_dist >= 0.0f) {
            o(m)->pos.z = 500.0f - c.target_dist;
            o(shooter)->pos.z = o(m)->pos.z - c.shooter_dist;
            wp(m).homing_object = o(target);
        }
        if (c.shot_down) {
            wp(m).weapon_flags |= WF_DESTROYED_BY_WEAPON;
        }
        EXPECT_EQ(weapon_armed(&wp(m)), c.armed);
        obj_delete(m);
        o(shooter)->pos = vmd_zero_vector;
    }
    // With its shooter gone the distance no longer holds it back.
    cls.arm_time = 0;
    cls.arm_dist = 100.0f;
    cls.arm_radius = 0.0f;
    const int m = fire("Test Missile", {0.0f, 0.0f, 10.0f}, shooter);
    EXPECT_EQ(weapon_armed(&wp(m)), 0);
    obj_delete(shooter);
    EXPECT_EQ(weapon_armed(&wp(m)), 1);
}

TEST_F(FlightWorld, AnUnarmedMissileMakesItsDinkyBlast)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int enemy = ship_at({0.0f, 0.0f, 20.0f}, 1);
    weapon_class_info &cls = wc("Blast Missile");
    cls.arm_time = fl2f(5.0f);
    cls.dinky_shockwave = cls.shockwave;
    cls.dinky_shockwave.damage = 4.0f;
    cls.disarmed_impact_snd = 91;
    cls.impact_snd = 90;
    const int m = fire("Blast Missile", {0.0f, 0.0f, 0.0f}, shooter);
    set_age(m, 1.0f);
    weapon_impact(o(m), nullptr, &o(m)->pos);
    const std::vector<handed> blasts = handed_of("blast");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].obj, enemy);
    EXPECT_LE(blasts[0].value, 4.0f);
    EXPECT_EQ(sounds_played(), std::vector<int>{91});
    EXPECT_TRUE(o(m)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

// ---------------------------------------------------------------------------
// Impact sound

TEST_F(FlightWorld, ImpactSoundsByWhatWasHit)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int enemy = ship_at({0.0f, 0.0f, 100.0f}, 1);
    const int player = ship_at({0.0f, 0.0f, 300.0f}, 1);
    player_obj = o(player);
    wc("Test Laser").impact_snd = 80;
    wc("Test Missile").impact_snd = 81;
    wc("Flak Shell").impact_snd = 82;
    struct sound_case {
        const char *what;
        const char *cls;
        int hit;      // -1 nothing
        bool shields;
        std::vector<int> sounds;
    };
    const sound_case cases[] = {
        {"laser into space", "Test Laser", -1, false, {}},
        {"flak into space", "Flak Shell", -1, false, {82}},
        {"missile into space", "Test Missile", -1, false, {81}},
        {"laser on a bare hull", "Test Laser", enemy, false, {80}},
        {"laser on shields", "Test Laser", enemy, true, {39}},
        {"laser on the player's hull", "Test Laser", player, false, {36}},
        {"missile on the player's hull", "Test Missile", player, false, {37}},
        {"missile on the player's shields", "Test Missile", player, true, {40, 37}},
        {"laser on the player's shields", "Test Laser", player, true, {40}},
    };
    for (const sound_case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_handed();
        Weapon_impact_sound_stamp = 1;
        if (c.hit >= 0) {
            obj_set_shield_strength(o(c.hit), c.shields ? 300.0f : 0.0f);
        }
        const int w = fire(c.cls, {0.0f, 0.0f, 0.0f}, shooter);
        const vec3d at = c.hit >= 0 ? o(c.hit)->pos : o(w)->pos;
        weapon_hit_sound(c.hit >= 0 ? o(c.hit) : nullptr, wp(w).weapon_info_index, &at, 1);
        EXPECT_EQ(sounds_played(), c.sounds);
        obj_delete(w);
    }
    player_obj = nullptr;
}

TEST_F(FlightWorld, ImpactSoundsWithin50MillisecondsMakeOne)
{
    const int enemy = ship_at({0.0f, 0.0f, 100.0f}, 1);
    obj_set_shield_strength(o(enemy), 0.0f);
    wc("Test Laser").impact_snd = 80;
    const int cls_laser = cls("Test Laser");
    weapon_hit_sound(o(enemy), cls_laser, &o(enemy)->pos, 1);
    weapon_hit_sound(o(enemy), cls_laser, &o(enemy)->pos, 1);
    EXPECT_EQ(sounds_played(), std::vector<int>{80});
    timestamp_advance(0.051f);
    weapon_hit_sound(o(enemy), cls_laser, &o(enemy)->pos, 1);
    EXPECT_EQ(sounds_played(), std::vector<int>{80});

    // A class without a sound still closes the gate.
    timestamp_advance(0.051f);
    wc("Test Laser").impact_snd = -1;
    weapon_hit_sound(o(enemy), cls_laser, &o(enemy)->pos, 1);
    wc("Test Laser").impact_snd = 80;
    weapon_hit_sound(o(enemy), cls_laser, &o(enemy)->pos, 1);
    EXPECT_TRUE(sounds_played().empty());

    // An unset gate plays nothing; missiles into space ignore the gate.
    Weapon_impact_sound_stamp = 0;
    timestamp_advance(0.051f);
    weapon_hit_sound(o(enemy), cls_laser, &o(enemy)->pos, 1);
    EXPECT_TRUE(sounds_played().empty());
    wc("Test Missile").impact_snd = 81;
    weapon_hit_sound(nullptr, cls("Test Missile"), &o(enemy)->pos, 1);
    weapon_hit_sound(nullptr, cls("Test Missile"), &o(enemy)->pos, 1);
    EXPECT_EQ(sounds_played(), (std::vector<int>{81, 81}));
}

// ---------------------------------------------------------------------------
// Damage scale

TEST_F(FlightWorld, DamageScaleByWeaponAndShipClass)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int target = ship_at({0.0f, 0.0f, 100.0f}, 1);
    ship_class_info &sclass = Ship_classes[world.ship_of(target)->ship_class];
    const float max_hull = sclass.max_hull_strength;
    ASSERT_GT(max_hull, 0.0f);
    struct scale_case {
        const char *what;
        uint weapon_flags;
        bool locked;
        uint ship_flags;
        float hull_fraction;
        float scale;
    };
    const scale_case cases[] = {
        {"plain", 0, false, 0, 1.0f, 1.0f},
        {"lock-armed without a lock", WCF_LOCKARM, false, 0, 1.0f, 0.1f},
        {"lock-armed with a lock", WCF_LOCKARM, true, 0, 1.0f, 1.0f},
        {"supercap at full hull", 0, false, SCF_SUPERCAP, 1.0f, 0.25f},
        {"supercap at half hull", 0, false, SCF_SUPERCAP, 0.5f, 0.125f},
        {"supercap weapon on a supercap", WCF_SUPERCAP, false, SCF_SUPERCAP, 0.5f, 1.0f},
        {"big damage, normal weapon", 0, false, SCF_BIG_DAMAGE, 1.0f, 0.9f},
        {"big damage at half hull", 0, false, SCF_BIG_DAMAGE, 0.5f, 0.45f},
        {"big damage, flak", WCF_FLAK, false, SCF_BIG_DAMAGE, 1.0f, 0.045f},
        {"big damage, bomb", WCF_BOMB, false, SCF_BIG_DAMAGE, 1.0f, 1.0f},
        {"big damage, big-ship weapon", WCF_BIG_SHIP, false, SCF_BIG_DAMAGE, 1.0f, 1.0f},
        {"big damage, huge weapon", WCF_HUGE, false, SCF_BIG_DAMAGE, 0.5f, 1.0f},
        {"big damage, beam", WCF_BEAM, false, SCF_BIG_DAMAGE, 1.0f, 1.0f},
        {"big damage, flak bomb", WCF_FLAK | WCF_BOMB, false, SCF_BIG_DAMAGE, 1.0f, 0.05f},
        {"lock-armed dud on a big ship", WCF_LOCKARM, false, SCF_BIG_DAMAGE, 1.0f, 0.09f},
    };
    const uint saved_ship_flags = sclass.flags;
    weapon_class_info &wclass = wc("Test Laser");
    const uint saved_weapon_flags = wclass.flags;
    const int w = fire("Test Laser", {0.0f, 0.0f, 0.0f}, shooter);
    for (const scale_case &c : cases) {
        SCOPED_TRACE(c.what);
        wclass.flags = saved_weapon_flags | c.weapon_flags;
        sclass.flags = saved_ship_flags | c.ship_flags;
        wp(w).weapon_flags = c.locked ? WF_LOCKED_WHEN_FIRED : 0;
        o(target)->hull_strength = max_hull * c.hull_fraction;
        EXPECT_NEAR(weapon_get_damage_scale(cls("Test Laser"), o(w), o(target)), c.scale, 1e-5f);
    }
    sclass.flags = saved_ship_flags;
    wclass.flags = saved_weapon_flags;

    // Anything missing: no scaling.
    EXPECT_FLOAT_EQ(weapon_get_damage_scale(cls("Test Laser"), nullptr, o(target)), 1.0f);
    EXPECT_FLOAT_EQ(weapon_get_damage_scale(cls("Test Laser"), o(w), nullptr), 1.0f);
    EXPECT_FLOAT_EQ(weapon_get_damage_scale(-1, o(w), o(target)), 1.0f);
    EXPECT_FLOAT_EQ(weapon_get_damage_scale(cls("Test Laser"), o(target), o(target)), 1.0f);
}

// ---------------------------------------------------------------------------
// Area damage

TEST_F(FlightWorld, AreaDamageFallsWithTheSquareAndBlastLinearly)
{
    const int ship = ship_at({0.0f, 0.0f, 0.0f}, 1);
    const float r = o(ship)->radius;
    struct area_case {
        const char *what;
        float inner, outer;
        float d;  // distance beyond the ship's radius
        int result;
        float damage, blast;
    };
    const area_case cases[] = {
        {"inside the inner radius", 10, 50, 5, 0, 80, 20},
        {"at the inner radius", 10, 50, 10, 0, 80, 20},
        {"halfway between", 10, 50, 30, 0, 20, 10},
        {"at the outer edge", 10, 50, 50, 0, 0, 0},
        {"beyond", 10, 50, 51, -1, 0, 0},
        {"inner equal to outer, at the edge", 30, 30, 30, 0, 80, 20},
        {"inner equal to outer, beyond", 30, 30, 31, -1, 0, 0},
        {"inner past outer", 40, 30, 30, 0, 80, 20},
    };
    for (const area_case &c : cases) {
        SCOPED_TRACE(c.what);
        const vec3d centre = {c.d + r, 0.0f, 0.0f};
        float damage = -1.0f;
        float blast = -1.0f;
        const int result = weapon_area_calc_damage(o(ship), &centre, c.inner, c.outer, 20.0f, 80.0f, &blast, &damage,
                                                   c.outer);
        EXPECT_EQ(result, c.result);
        if (c.result == 0) {
            EXPECT_FALSE(std::isnan(damage));
            EXPECT_NEAR(damage, c.damage, 1e-3f);
            EXPECT_NEAR(blast, c.blast, 1e-3f);
        }
    }
    // The limit cuts the reach short.
    const vec3d centre = {r + 30.0f, 0.0f, 0.0f};
    float damage = 0.0f;
    float blast = 0.0f;
    EXPECT_EQ(weapon_area_calc_damage(o(ship), &centre, 10.0f, 50.0f, 20.0f, 80.0f, &blast, &damage, 20.0f), -1);
}

TEST_F(FlightWorld, AnInstantBlastReachesShipsAndAsteroidsAndSparesBuoys)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int near = ship_at({0.0f, 0.0f, 15.0f}, 1);
    const float r = o(near)->radius;
    const int mid = ship_at({r + 30.0f, 0.0f, 0.0f}, 1);
    const int far = ship_at({0.0f, 200.0f, 0.0f}, 1);
    const int buoy = ship_at({0.0f, -20.0f, 0.0f}, 1, "Test Enemy");
    Ship_classes[world.ship_of(buoy)->ship_class].flags |= SCF_NAVBUOY;

    const int m = fire("Blast Missile", {0.0f, 0.0f, 0.0f}, shooter);
    weapon_impact(o(m), nullptr, &o(m)->pos);

    std::vector<handed> blasts = handed_of("blast");
    ASSERT_EQ(blasts.size(), 2u);
    // The shooter, far away, and the buoy get nothing; the near ship is
    // inside the inner radius, the other halfway to the outer one.
    EXPECT_EQ(blasts[0].obj, near);
    EXPECT_FLOAT_EQ(blasts[0].value, 80.0f);
    EXPECT_EQ(blasts[1].obj, mid);
    EXPECT_NEAR(blasts[1].value, 20.0f, 1e-3f);
    // Each is pushed away from the centre, with the blast of its distance.
    const std::vector<handed> whacks = handed_of("whack");
    ASSERT_EQ(whacks.size(), 2u);
    EXPECT_NEAR(whacks[0].value, 20.0f, 1e-3f);
    EXPECT_GT(whacks[0].vec.z, 0.0f);
    EXPECT_NEAR(whacks[1].value, 10.0f, 1e-3f);
    EXPECT_GT(whacks[1].vec.x, 0.0f);
    (void)far;
}

TEST_F(FlightWorld, ABlastTakesTheScaleOfTheObjectHitDirectly)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int hit = ship_at({0.0f, 0.0f, 12.0f}, 1);
    const int beside = ship_at({0.0f, 0.0f, -12.0f}, 1);
    wc("Blast Missile").flags |= WCF_LOCKARM;
    const int m = fire("Blast Missile", {0.0f, 0.0f, 0.0f}, shooter);
    weapon_impact(o(m), o(hit), &o(m)->pos);
    const std::vector<handed> blasts = handed_of("blast");
    ASSERT_EQ(blasts.size(), 2u);
    // Both get the blast at the hit ship's scale (8), which the ship's
    // damage then scales once more as the weapon's damage.
    const float scale = weapon_get_damage_scale(cls("Blast Missile"), o(m), o(hit));
    for (const handed &b : blasts) {
        EXPECT_NEAR(b.value, 8.0f * scale, 1e-3f);
    }
    (void)beside;
}

class ShockImpactTest : public FlightWorld {
protected:
    void SetUp() override
    {
        bmtest::make_ani(world.tree(), "data/effects/shockwave01.ani", 8, 8, {{200, 100, 50}, {180, 90, 40}},
                         {"--fps", "20"});
        FlightWorld::SetUp();
        Shockwave_default_loaded = 0;
        shockwave_level_init();
    }
    void TearDown() override
    {
        shockwave_level_close();
        Shockwave_default_loaded = 0;
        Shockwave_types.clear();
        FlightWorld::TearDown();
    }
    // The flags of every shockwave in the world, in object order.
    std::vector<int> shockwave_flags()
    {
        obj_merge_created_list();
        std::vector<int> out;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_SHOCKWAVE) {
                out.push_back(Shockwaves[obj_array[i].instance].flags & (SW_WEAPON | SW_WEAPON_KILL));
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ShockImpactTest, ABlastWithASpeedBecomesAShockwave)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int enemy = ship_at({0.0f, 0.0f, 15.0f}, 1);
    wc("Blast Missile").shockwave.speed = 50.0f;
    const int m = fire("Blast Missile", {0.0f, 0.0f, 0.0f}, shooter);
    weapon_impact(o(m), o(enemy), &o(m)->pos);
    EXPECT_TRUE(handed_of("blast").empty());
    EXPECT_EQ(shockwave_flags(), std::vector<int>{SW_WEAPON});

    // Shot down by another weapon: the shockwave says so.
    const int shot = fire("Blast Missile", {0.0f, 0.0f, 0.0f}, shooter);
    const int bolt = fire("Test Laser", {0.0f, 0.0f, 0.0f}, enemy);
    weapon_impact(o(shot), o(bolt), &o(shot)->pos);
    EXPECT_EQ(shockwave_flags(), (std::vector<int>{SW_WEAPON, SW_WEAPON | SW_WEAPON_KILL}));

    // No radii: no blast of any kind.
    wc("Test Missile").shockwave.speed = 0.0f;
    const int plain = fire("Test Missile", {0.0f, 0.0f, 0.0f}, shooter);
    weapon_impact(o(plain), o(enemy), &o(plain)->pos);
    EXPECT_TRUE(handed_of("blast").empty());
}

// ---------------------------------------------------------------------------
// Electronics

TEST_F(FlightWorld, ElectronicsDisruptSubsystemsByType)
{
    const int enemy = ship_at({0.0f, 0.0f, 0.0f}, 1);
    ship *shipp = world.ship_of(enemy);
    ship_subsys *engine = nullptr;
    ship_subsys *weapons = nullptr;
    for (ship_subsys *ss = shipp->subsys_list.next; ss != &shipp->subsys_list; ss = ss->next) {
        if (ss->system_info->type == SUBSYSTEM_ENGINE) {
            engine = ss;
        } else if (ss->system_info->type == SUBSYSTEM_WEAPONS) {
            weapons = ss;
        }
    }
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(weapons, nullptr);
    const int type = Ship_classes[shipp->ship_class].ship_type;
    const float type_factor = (type >= 0 && type < (int)Ship_types.size()) ? Ship_types[type].emp_multiplier : 1.0f;

    weapon_class_info &elec = wc("Blast Missile");
    const int elec_class = cls("Blast Missile");
    elec.shockwave.outer_radius = 100.0f;
    elec.elec_new_style = 1;
    elec.elec_lifetime = 1000;
    elec.elec_intensity = 1.0f;
    elec.elec_engine_mult = 2.0f;
    elec.elec_weapon_mult = 3.0f;
    elec.elec_sensors_mult = 0.5f;
    elec.elec_randomness = 0;
    const vec3d centre = o(enemy)->pos;
    weapon_do_electronics(o(enemy), &centre, elec_class);
    EXPECT_NEAR(timestamp_until(engine->disruption_timestamp), 2000.0f * type_factor, 1.0f);
    EXPECT_NEAR(timestamp_until(weapons->disruption_timestamp), 3000.0f * type_factor, 1.0f);

    // A second pulse adds to what is left.
    timestamp_advance(0.5f);
    weapon_do_electronics(o(enemy), &centre, elec_class);
    EXPECT_NEAR(timestamp_until(engine->disruption_timestamp), 4000.0f * type_factor - 500.0f,
                2.0f);

    // Old style: the lifetime alone; subsystems beyond the outer radius are
    // spared.
    const int other = ship_at({0.0f, 0.0f, 1000.0f}, 1);
    ship *oship = world.ship_of(other);
    elec.elec_new_style = 0;
    const vec3d other_centre = o(other)->pos;
    weapon_do_electronics(o(other), &other_centre, elec_class);
    for (ship_subsys *ss = oship->subsys_list.next; ss != &oship->subsys_list; ss = ss->next) {
        EXPECT_NEAR(timestamp_until(ss->disruption_timestamp), 1000.0f, 1.0f);
    }
    elec.shockwave.outer_radius = 0.5f;
    const int untouched = ship_at({0.0f, 0.0f, 2000.0f}, 1);
    const vec3d untouched_centre = o(untouched)->pos;
    weapon_do_electronics(o(untouched), &untouched_centre, elec_class);
    ship *ushp = world.ship_of(untouched);
    for (ship_subsys *ss = ushp->subsys_list.next; ss != &ushp->subsys_list; ss = ss->next) {
        EXPECT_FALSE(ship_subsys_disrupted(ss));
    }
}

TEST_F(FlightWorld, AnElectronicsWeaponDisruptsShipsWithinReach)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const int enemy = ship_at({0.0f, 0.0f, 60.0f}, 1);
    weapon_class_info &cls = wc("Test Missile");
    cls.flags |= WCF_ELECTRONICS;
    cls.shockwave.outer_radius = 100.0f;
    cls.elec_lifetime = 4000;
    const int m = fire("Test Missile", {0.0f, 0.0f, 0.0f}, shooter);
    weapon_impact(o(m), nullptr, &o(m)->pos);
    ship *shipp = world.ship_of(enemy);
    for (ship_subsys *ss = shipp->subsys_list.next; ss != &shipp->subsys_list; ss = ss->next) {
        EXPECT_TRUE(ship_subsys_disrupted(ss));
    }
    ship *own = world.ship_of(shooter);
    for (ship_subsys *ss = own->subsys_list.next; ss != &own->subsys_list; ss = ss->next) {
        EXPECT_FALSE(ship_subsys_disrupted(ss));
    }
}

// ---------------------------------------------------------------------------
// Children

std::vector<int> live_weapons_of(int weapon_class)
{
    std::vector<int> out;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        const object &w = obj_array[i];
        if (w.type == OBJ_WEAPON && !(w.flags & OBJ_FLAG_SHOULD_BE_DEAD) &&
            Weapons[w.instance].weapon_info_index == weapon_class) {
            out.push_back(i);
        }
    }
    return out;
}

TEST_F(FlightWorld, ChildrenFanOutInTheConeWithVariedLives)
{
    const int shooter = ship_at({0.0f, 0.0f, -500.0f}, 0);
    const matrix heading = facing({1.0f, 0.0f, 0.0f});
    const int child_class = cls("Cluster Child");
    std::vector<float> first_lives;
    for (int run = 0; run < 2; run++) {
        srand(7);
        const int m = fire("Cluster", {10.0f, 20.0f, 30.0f}, shooter, &heading);
        wp(m).weapon_flags |= WF_LOCKED_WHEN_FIRED;
        const float radius = o(m)->radius;
        weapon_impact(o(m), nullptr, &o(m)->pos);
        obj_merge_created_list();
        const std::vector<int> children = live_weapons_of(child_class);
        ASSERT_EQ(children.size(), 4u);
        std::vector<float> lives;
        for (int c : children) {
            vec3d dir;
            const float dist = vec3d_normalized_dir(&dir, &o(c)->pos, &o(m)->pos);
            EXPECT_NEAR(dist, radius, 1e-3f);
            // Within 30 degrees of the parent's heading, and flying that way.
            EXPECT_GE(dir.x, std::cos(30.0f * 3.14159265f / 180.0f) - 1e-4f);
            EXPECT_NEAR(vec3d_dot(&dir, &o(c)->orient.fvec), 1.0f, 1e-3f);
            EXPECT_GE(wp(c).lifeleft, 2.0f * 0.8f);
            EXPECT_LT(wp(c).lifeleft, 2.0f * 1.2f);
            EXPECT_TRUE(wp(c).weapon_flags & WF_SPAWNED);
            EXPECT_TRUE(wp(c).weapon_flags & WF_LOCKED_WHEN_FIRED);
            EXPECT_EQ(o(c)->parent, shooter);
            lives.push_back(wp(c).lifeleft);
            obj_delete(c);
        }
        if (run == 0) {
            first_lives = lives;
        } else {
            // The same seed gives the same volley.
            EXPECT_EQ(lives, first_lives);
        }
    }

    // With the shooter gone there are no children.
    const int orphan = fire("Cluster", {0.0f, 0.0f, 0.0f}, shooter);
    obj_delete(shooter);
    weapon_impact(o(orphan), nullptr, &o(orphan)->pos);
    obj_merge_created_list();
    EXPECT_TRUE(live_weapons_of(child_class).empty());
}

// A cluster that strikes a ship while the weapon table is full makes room
// for its children from inside the collision pass: the shortest-lived
// weapons go at once with their pairs (their strikes, had they not landed
// yet, with them), and the pass goes on: a laser striking another ship in
// the same frame still lands, and no pair is left on a weapon that went.
TEST_F(FlightWorld, ChildrenOfAStrikeInAFullWeaponTableTakeSlotsFreedDuringThePass)
{
    const int shooter = ship_at({0.0f, 0.0f, -3000.0f}, 0);
    const int struck = ship_at({0.0f, 0.0f, 0.0f}, 1);
    const int beside = ship_at({300.0f, 0.0f, 0.0f}, 1);
    const int third = ship_at({-300.0f, 0.0f, 0.0f}, 1);
    const matrix along_x = facing({1.0f, 0.0f, 0.0f});
    // Four bolts just short of the ship beside, with the least life left.
    std::vector<int> doomed;
    for (int i = 0; i < 4; i++) {
        const int w = fire("Test Laser", {300.0f - o(beside)->radius - 3.0f, (float)i - 1.5f, 0.0f}, shooter, &along_x);
        ASSERT_GE(w, 0);
        wp(w).lifeleft = 0.3f;
        doomed.push_back(w);
    }
    // The cluster, about to strike its ship.
    const int cluster = fire("Cluster", {0.0f, 0.0f, -7.5f}, shooter);
    ASSERT_GE(cluster, 0);
    // Bolts that reach the ship beside in a second fill the table up to
    // where a new weapon needs room made (above 344 slots used).
    std::vector<int> filler;
    while (Num_weapons < 344) {
        const int k = (int)filler.size();
        const int w = fire("Test Laser", {-100.0f, (float)(k % 20) * 2.0f - 19.0f, (float)(k / 20) * 2.0f - 17.0f},
                           shooter, &along_x);
        ASSERT_GE(w, 0);
        filler.push_back(w);
    }
    // And a bolt about to strike the third ship.
    const int late = fire("Test Laser", {-300.0f - o(third)->radius - 3.0f, 0.0f, 0.0f}, shooter, &along_x);
    ASSERT_GE(late, 0);
    ASSERT_EQ(Num_weapons, 345);
    std::vector<int> signatures(MAX_OBJECTS, 0);
    for (int i = 0; i < MAX_OBJECTS; i++) {
        signatures[i] = o(i)->signature;
    }
    auto gone = [&](int objnum) { return o(objnum)->type != OBJ_WEAPON || o(objnum)->signature != signatures[objnum]; };
    forget_handed();

    world.step(1);

    // The cluster struck and its four children flew off in its place.
    EXPECT_TRUE(gone(cluster) || (o(cluster)->flags & OBJ_FLAG_SHOULD_BE_DEAD));
    const std::vector<int> children = live_weapons_of(cls("Cluster Child"));
    EXPECT_EQ(children.size(), 4u);
    for (int c : children) {
        EXPECT_LT(vec3d_dist(&o(c)->pos, &o(struck)->pos), 20.0f);
    }
    // The room came from the four short-lived bolts, freed while the pass
    // ran; every other bolt flies on.
    for (int w : doomed) {
        EXPECT_TRUE(gone(w)) << w;
    }
    for (int w : filler) {
        EXPECT_FALSE(gone(w)) << w;
    }
    EXPECT_EQ(Num_weapons, 345);
    std::map<int, float> lost;
    for (const handed &h : handed_of("blast")) {
        lost[h.obj] = h.value;
    }
    // The late bolt was not freed and still struck.
    EXPECT_NEAR(lost[third], 12.0f, 1e-3f);
    // The pass reaches the cluster's pair before those of the doomed bolts:
    // freed first, they struck nothing.
    EXPECT_EQ(lost[beside], 0.0f);
    // Every pair left is between two live objects of the world.
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        ASSERT_NE(p->a, nullptr);
        ASSERT_NE(p->b, nullptr);
        EXPECT_NE(p->a->type, OBJ_NONE);
        EXPECT_NE(p->b->type, OBJ_NONE);
    }
}

}  // namespace
}  // namespace flighttest
