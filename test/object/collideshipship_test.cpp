// Ship-ship collisions on generated cube models, seen through hull and
// shield strength, motion, HUD notices and sounds: two ships on a
// collision course (contact, impulse, separation, kick and damage), the
// choice of the heavy ship, the pass-through rules, planets, kamikaze ships,
// the player's warp-out, scheduling, warp pushes and the impulse on its own.

#include "corvessan2/corvessan2.h"
#include "support/collide_world.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "hud/hudshield.h"
#include "hud/hudshield_internal.h"
#include "object/collide_internal.h"

#include <algorithm>
#include <cmath>

namespace {

class ShipShip : public CollideWorld {
protected:
    // A (ship 0): mass 1000, radius 10, at rest at the origin. B (ship 1):
    // mass 100, radius 5 with a core radius of 2, coming down the z axis at
    // 60 per second; this frame it moved from 14 to 11.
    void make_course(uint a_flags = SCF_COLLIDES, uint b_flags = SCF_COLLIDES, int b_team = 1)
    {
        a = make_test_ship(0, {0, 0, 0}, 10.0f, 1000.0f, a_flags, 0);
        b = make_test_ship(1, {0, 0, 11}, 5.0f, 100.0f, b_flags, b_team);
        model_get_polymodel(Ships[1].model_num)->core_radius = 2.0f;
        object *bo = &obj_array[b];
        bo->last_pos = {0, 0, 14};
        bo->phys_info.vel = {0, 0, -60};
        bo->phys_info.speed = 60.0f;
    }

    int run(int first, int second, obj_pair *out = nullptr)
    {
        obj_pair pair = test_pair(first, second, collide_ship_ship_pair, 1);
        const int result = collide_ship_ship_pair(&pair, flFrametime);
        if (out) {
            *out = pair;
        }
        return result;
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
    static float hull_lost(int objnum) { return 100.0f - obj_array[objnum].hull_strength; }

    int a = -1;
    int b = -1;
};

}  // namespace

TEST_F(ShipShip, HeadOnContactBouncesSeparatesAndDamagesBoth)
{
    make_course();
    if (!start_sounds()) {
        GTEST_SKIP() << "no sound output";
    }
    EXPECT_EQ(run(a, b), 0);

    // Impulse 1.1 x 60 / (1/1000 + 1/100) = 6000 along the normal (0, 0, 1)
    // out of A; damage 6000 x 0.005 = 30, softened to 17.5; A takes 100 x
    // 17.5 / 1000 and B 100 x 17.5 / 100, both on the hull.
    EXPECT_NEAR(hull_lost(a), 1.75f, 1e-3f);
    EXPECT_NEAR(hull_lost(b), 17.5f, 1e-2f);

    // After the impulse B stands still and A moves back at 6; the kick of 5
    // along the approach, split by mass, then adds 4.545 and 0.4545.
    const float kick_b = 5.0f * 1000.0f / 1100.0f;
    const float kick_a = 5.0f * 100.0f / 1100.0f;
    EXPECT_NEAR(obj_array[b].phys_info.vel.z, kick_b, 1e-3f);
    EXPECT_NEAR(obj_array[a].phys_info.vel.z, -6.0f - kick_a, 1e-3f);
    EXPECT_NEAR(obj_array[b].phys_info.vel.x, 0.0f, 1e-4f);

    // B is put at its contact position (12) and both are moved apart:
    // 0.2 along the approach and 0.1 along the normal, split by mass.
    EXPECT_NEAR(obj_array[b].pos.z, 12.0f + 0.3f * 1000.0f / 1100.0f, 1e-3f);
    EXPECT_NEAR(obj_array[a].pos.z, -0.3f * 100.0f / 1100.0f, 1e-3f);
    // The ramped velocities follow.
    EXPECT_NEAR(obj_array[b].phys_info.prev_ramp_vel.z, kick_b, 1e-3f);

    // A scrape; no warning for computer ships.
    EXPECT_EQ(sounds_started(), std::vector<int>{COLLIDE_SND_SCRAPE});
    EXPECT_STREQ(Hud_text_flash, "");
}

TEST_F(ShipShip, ShieldedHeavyTakesTheHitOnTheFacingQuadrant)
{
    // Both shield displays get the heavy's quadrant: seen once with the
    // heavy as the player's target, once with the light.
    for (int light_targeted = 0; light_targeted < 2; light_targeted++) {
        SCOPED_TRACE(light_targeted ? "light targeted" : "heavy targeted");
        SetUp();
        make_course();
        Ships[0].ship_max_shield_strength = 200.0f;
        for (float &q : obj_array[a].shield_quadrant) {
            q = 50.0f;
        }
        target_on_hud(light_targeted ? b : a);
        if (!start_sounds()) {
            GTEST_SKIP() << "no sound output";
        }
        run(a, b);
        // (0, 0, 10): x < z sets bit 0. The heavy's quadrant 1 takes its
        // share, the light's hull its own.
        for (int q = 0; q < 4; q++) {
            EXPECT_NEAR(obj_array[a].shield_quadrant[q], q == 1 ? 48.25f : 50.0f, 1e-3f) << q;
        }
        EXPECT_FLOAT_EQ(obj_array[a].hull_strength, 100.0f);
        EXPECT_NEAR(hull_lost(b), 17.5f, 1e-2f);
        EXPECT_TRUE(target_quadrant_flashes(1));
        EXPECT_FALSE(target_quadrant_flashes(-1));
        // Shields above 5 add the shield sound to the scrape.
        std::vector<int> sounds = sounds_started();
        std::sort(sounds.begin(), sounds.end());
        EXPECT_EQ(sounds, (std::vector<int>{COLLIDE_SND_SCRAPE, COLLIDE_SND_SHIELD}));
        TearDown();
    }
}

TEST_F(ShipShip, EqualMassesMakeTheHigherObjectNumberHeavy)
{
    make_course();
    obj_array[a].phys_info.mass = 100.0f;
    obj_array[b].phys_info.mass = 100.5f;
    // B is the heavy one now: A sweeps its core sphere of 7 against B's 5.
    model_get_polymodel(Ships[0].model_num)->core_radius = 7.0f;
    ASSERT_GT(b, a);
    // Only the heavy's shield takes a hit; the light's goes to its hull.
    for (const int objnum : {a, b}) {
        for (float &q : obj_array[objnum].shield_quadrant) {
            q = 50.0f;
        }
    }
    run(a, b);
    EXPECT_FLOAT_EQ(obj_array[b].hull_strength, 100.0f);
    EXPECT_LT(obj_get_shield_strength(&obj_array[b]), 200.0f);
    EXPECT_LT(obj_array[a].hull_strength, 100.0f);
    EXPECT_FLOAT_EQ(obj_get_shield_strength(&obj_array[a]), 200.0f);
}

TEST_F(ShipShip, HardHitsPlayTheirOwnSound)
{
    make_course();
    obj_array[b].phys_info.desired_vel = {0, 0, -60};
    if (!start_sounds()) {
        GTEST_SKIP() << "no sound output";
    }
    run(a, b);
    EXPECT_EQ(sounds_started(), std::vector<int>{COLLIDE_SND_HARD_HIT});
    EXPECT_EQ(Other_collide_scrape_snd, -1);
}

TEST_F(ShipShip, FriendsPassThroughUnlessOneWasDrawn)
{
    make_course(SCF_COLLIDES, SCF_COLLIDES, 0);
    obj_array[a].flags &= ~OBJ_FLAG_WAS_RENDERED;
    obj_array[b].flags &= ~OBJ_FLAG_WAS_RENDERED;
    EXPECT_EQ(run(a, b), 0);
    EXPECT_FLOAT_EQ(obj_array[a].hull_strength, 100.0f);
    EXPECT_FLOAT_EQ(obj_array[b].hull_strength, 100.0f);
    EXPECT_FLOAT_EQ(obj_array[b].phys_info.vel.z, -60.0f);

    obj_array[b].flags |= OBJ_FLAG_WAS_RENDERED;
    run(a, b);
    // Small friends (radii below 50) take a quarter.
    EXPECT_NEAR(hull_lost(a), 1.75f * 0.25f, 1e-3f);
    EXPECT_NEAR(hull_lost(b), 17.5f * 0.25f, 1e-2f);
}

TEST_F(ShipShip, NoContactForDockingOrDeadOrUncollidableShips)
{
    struct exempt_case {
        const char *name;
        void (*arrange)(int a, int b);
    };
    const exempt_case cases[] = {
        {"heavy arriving", [](int, int) { Ships[0].flags |= SHIP_ARRIVING_STAGE_1; }},
        {"docked together",
         [](int heavy, int light) { dock_link_objects(&obj_array[heavy], 0, &obj_array[light], 0); }},
        {"light docking with heavy",
         [](int heavy, int) {
             Ships[1].ai_index = 1;
             Ai_info[1].mode = AI_MODE_DOCK;
             Ai_info[1].goal_obj = heavy;
         }},
        {"heavy docking with light",
         [](int, int light) {
             Ships[0].ai_index = 0;
             Ai_info[0].mode = AI_MODE_DOCK;
             Ai_info[0].goal_obj = light;
         }},
        {"light leaving the heavy's bay",
         [](int heavy, int) {
             Ships[1].ai_index = 1;
             Ai_info[1].mode = AI_MODE_BAY_DEPART;
             Ai_info[1].goal_obj = heavy;
         }},
        {"light emerging from the heavy's bay",
         [](int heavy, int) {
             Ships[1].ai_index = 1;
             Ai_info[1].mode = AI_MODE_BAY_EMERGE;
             Ai_info[1].goal_obj = heavy;
         }},
        {"light dead", [](int, int light) { obj_array[light].flags |= OBJ_FLAG_SHOULD_BE_DEAD; }},
        {"class without collisions", [](int, int) { Ship_classes[1].flags &= ~SCF_COLLIDES; }},
    };
    for (const exempt_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        make_course();
        c.arrange(a, b);
        EXPECT_EQ(run(a, b), 0);
        EXPECT_FLOAT_EQ(obj_array[a].hull_strength, 100.0f);
        EXPECT_FLOAT_EQ(obj_array[b].hull_strength, 100.0f);
        EXPECT_FLOAT_EQ(obj_array[b].phys_info.vel.z, -60.0f);
        if (obj_array[a].dock_list) {
            dock_unlink_objects(&obj_array[a], &obj_array[b]);  // the links are the test's to free
        }
        TearDown();
    }
}

TEST_F(ShipShip, PlayerKickedSidewaysOffAFriendlyFighter)
{
    // B drifts sideways at 6 so that it meets A exactly on the z axis.
    make_course(SCF_COLLIDES | SCF_FIGHTER, SCF_COLLIDES | SCF_FIGHTER, 0);
    obj_array[a].phys_info.mass = 200.0f;
    obj_array[a].flags |= OBJ_FLAG_PLAYER_SHIP | OBJ_FLAG_WAS_RENDERED;
    object *bo = &obj_array[b];
    bo->phys_info.vel = {6, 0, -60};
    bo->last_pos = {-0.2f, 0, 14};
    bo->pos = {0.1f, 0, 11};
    run(a, b);
    // Across the line of centres the relative motion was (-6, 0, 0): 5 split
    // by mass, A (200) gains 5/3 toward -x and B (100) 10/3 toward +x.
    EXPECT_NEAR(obj_array[a].phys_info.vel.x, -5.0f / 3.0f, 0.05f);
    EXPECT_NEAR(bo->phys_info.vel.x, 6.0f + 10.0f / 3.0f, 0.05f);
}

TEST_F(ShipShip, DamageScalesWithSkillWhenAPlayerIsInvolved)
{
    const float base_heavy = 1.75f;
    for (int skill = 0; skill <= 4; skill++) {
        SCOPED_TRACE(skill);
        SetUp();
        make_course();
        game_skill_level = skill;
        obj_array[b].flags |= OBJ_FLAG_PLAYER_SHIP;
        run(a, b);
        EXPECT_NEAR(hull_lost(a), base_heavy * (float)(skill * skill + 1) / 6.0f, 1e-3f);
        TearDown();
    }
}

TEST_F(ShipShip, PlayerSeesTheWarningAndLosesAWarpOutInItsFirstStage)
{
    gameseq_init();
    make_course();
    player_obj = &obj_array[b];
    Player->control_mode = 1;
    if (!start_sounds()) {
        GTEST_SKIP() << "no sound output";
    }
    run(a, b);
    ASSERT_EQ(gameseq_get_pending_event_count(), 1);
    const gameseq_level *level = gameseq_get_level(0);
    EXPECT_EQ(level->events[level->head], GS_EVENT_PLAYER_WARPOUT_STOP);
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"Warpout sequence aborted."});
    EXPECT_EQ(Hud_message_last_line.source, HUD_SOURCE_COMPUTER);
    EXPECT_STREQ(Hud_text_flash, "Collision");
    EXPECT_NE(Player_collide_scrape_snd, -1);
    EXPECT_EQ(sounds_started(), std::vector<int>{COLLIDE_SND_SCRAPE});
}

TEST_F(ShipShip, PlayerBeyondTheFirstWarpOutStageDoesNotCollide)
{
    make_course();
    player_obj = &obj_array[b];
    Player->control_mode = 2;
    obj_pair pair;
    EXPECT_EQ(run(a, b, &pair), 0);
    EXPECT_FLOAT_EQ(obj_array[a].hull_strength, 100.0f);
    EXPECT_FLOAT_EQ(obj_array[b].hull_strength, 100.0f);
    EXPECT_STREQ(Hud_text_flash, "");
    EXPECT_EQ(pair.next_check_time, 1);
    EXPECT_FLOAT_EQ(obj_array[b].phys_info.vel.z, -60.0f);
}

TEST_F(ShipShip, KamikazeDiesOnEnemyBigShipsOnly)
{
    make_course(SCF_COLLIDES | SCF_CRUISER, SCF_COLLIDES | SCF_FIGHTER, 1);
    Ships[1].ai_index = 1;
    Ai_info[1].flags |= AI_FLAG_KAMIKAZE;
    obj_array[b].shield_quadrant[0] = 30.0f;
    run(a, b);
    // Its hull set to -1000 and its shields emptied, then the collision's
    // own damage on top; the cruiser takes only the collision's.
    EXPECT_NEAR(obj_array[b].hull_strength, -1000.0f - 17.5f, 0.01f);
    EXPECT_FLOAT_EQ(obj_array[b].shield_quadrant[0], 0.0f);
    EXPECT_NEAR(obj_array[a].hull_strength, 100.0f - 1.75f, 1e-3f);

    SetUp();
    make_course(SCF_COLLIDES | SCF_FIGHTER, SCF_COLLIDES | SCF_FIGHTER, 1);
    Ships[1].ai_index = 1;
    Ai_info[1].flags |= AI_FLAG_KAMIKAZE;
    run(a, b);
    // Against a fighter only the collision's damage.
    EXPECT_NEAR(obj_array[b].hull_strength, 100.0f - 17.5f, 0.01f);
}

TEST_F(ShipShip, PlanetsBurnPlayerShipsWithAWarningOncePerSecond)
{
    const int fighter = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f, SCF_COLLIDES | SCF_PLAYER_SHIP);
    const int planet = make_test_ship(1, {0, 0, 150}, 100.0f, 1e6f);
    SAFE_STRCPY(Ships[1].ship_name, "PLANET Kolya");
    obj_array[fighter].phys_info.vel = {0, 0, 30};
    obj_array[fighter].hull_strength = 1000.0f;
    mission_time = 10 * F1_0;
    if (!start_sounds()) {
        GTEST_SKIP() << "no sound output";
    }

    EXPECT_EQ(run(fighter, planet), 0);
    // 4 x frame time x (300 / 150)^3, on the hull of the shieldless fighter.
    EXPECT_NEAR(obj_array[fighter].hull_strength, 1000.0f - 4.0f * 0.05f * 8.0f, 1e-3f);
    EXPECT_FLOAT_EQ(obj_array[planet].hull_strength, 100.0f);
    EXPECT_EQ(hud_lines(), std::vector<std::string>{"Too close to planet.  Taking damage!"});
    EXPECT_EQ(Hud_message_last_line.source, HUD_SOURCE_HIDDEN);
    EXPECT_EQ(sounds_started(), std::vector<int>{COLLIDE_SND_PLANET_WARNING});
    // No bounce.
    EXPECT_FLOAT_EQ(obj_array[fighter].phys_info.vel.z, 30.0f);

    // Closer is much worse, but the warning waits a second.
    obj_array[fighter].pos = {0, 0, 75};
    mission_time += F1_0 / 2;
    float hull = obj_array[fighter].hull_strength;
    run(fighter, planet);
    EXPECT_NEAR(hull - obj_array[fighter].hull_strength, 4.0f * 0.05f * 64.0f, 1e-3f);
    EXPECT_TRUE(hud_lines().empty());
    EXPECT_TRUE(sounds_started().empty());
    mission_time += F1_0 / 2;
    run(fighter, planet);
    EXPECT_EQ(hud_lines().size(), 1u);
    // Mission time going back shows it at once.
    mission_time -= 5 * F1_0;
    run(fighter, planet);
    EXPECT_EQ(hud_lines().size(), 1u);

    // Beyond three radii nothing happens; the roles may come either way.
    obj_array[fighter].pos = {0, 0, -200};
    hull = obj_array[fighter].hull_strength;
    run(planet, fighter);
    EXPECT_FLOAT_EQ(obj_array[fighter].hull_strength, hull);
    EXPECT_TRUE(hud_lines().empty());
    obj_array[fighter].pos = {0, 0, 0};
    hull = obj_array[fighter].hull_strength;
    run(planet, fighter);
    EXPECT_NEAR(hull - obj_array[fighter].hull_strength, 4.0f * 0.05f * 8.0f, 1e-3f);
}

TEST_F(ShipShip, APlanetDoesFiniteDamageAtItsVeryCentre)
{
    const int fighter = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f, SCF_COLLIDES | SCF_PLAYER_SHIP);
    const int planet = make_test_ship(1, {0, 0, 0}, 100.0f, 1e6f);
    SAFE_STRCPY(Ships[1].ship_name, "planet");
    mission_time = 10 * F1_0;
    // Hulls big enough to show the blasts without the fighter dying.
    obj_array[fighter].hull_strength = 1e10f;
    Ships[0].ship_max_hull_strength = 1e10f;
    EXPECT_EQ(run(fighter, planet), 0);
    // The deepest the damage goes: a thousandth of the reach counts as the
    // distance, so (3R / d)^3 is 1e9.
    const double deepest = 1e10 - (double)obj_array[fighter].hull_strength;
    EXPECT_TRUE(std::isfinite(obj_array[fighter].hull_strength));
    EXPECT_NEAR(deepest, 4.0 * 0.05 * 1e9, 4.0 * 0.05 * 1e9 * 1e-4);
    // Just outside that floor the formula holds unchanged.
    obj_array[fighter].pos = {0, 0, 3.0f};
    obj_array[fighter].hull_strength = 1e7f;
    run(fighter, planet);
    EXPECT_NEAR(1e7f - obj_array[fighter].hull_strength, 4.0f * 0.05f * 1e6f, 4.0f * 0.05f * 1e6f * 1e-3f);

    // A planet without a radius has no reach, even at its centre.
    obj_array[planet].radius = 0.0f;
    obj_array[fighter].pos = {0, 0, 0};
    const float hull = obj_array[fighter].hull_strength;
    run(fighter, planet);
    EXPECT_FLOAT_EQ(obj_array[fighter].hull_strength, hull);
}

TEST_F(ShipShip, ApartTheyWaitForTheirTopSpeeds)
{
    const int ship_a = make_test_ship(0, {0, 0, 0}, 10.0f);
    const int ship_b = make_test_ship(1, {0, 0, 1000}, 5.0f);
    Ship_classes[0].max_velocity.z = 50.0f;
    Ship_classes[1].max_velocity.z = 30.0f;
    obj_pair pair;
    EXPECT_EQ(run(ship_a, ship_b, &pair), 0);
    // (1000 - 15) x 1000 / (50 + 30) - 200.
    EXPECT_EQ(pair.next_check_time - timestamp_now(), 12112);
    // A ship faster than its class counts its own speed.
    obj_array[ship_b].phys_info.vel = {0, 0, -100};
    run(ship_a, ship_b, &pair);
    EXPECT_EQ(pair.next_check_time - timestamp_now(), 6366);
    // Both at rest in a class without speed: at least 10 each.
    Ship_classes[0].max_velocity.z = 0.0f;
    Ship_classes[1].max_velocity.z = 0.0f;
    obj_array[ship_b].phys_info.vel = {0, 0, 0};
    run(ship_a, ship_b, &pair);
    EXPECT_EQ(pair.next_check_time - timestamp_now(), 49050);
    // A capital ship in its first warp-in stage is tested every frame.
    Ship_classes[0].flags |= SCF_CAPITAL;
    Ships[0].flags |= SHIP_ARRIVING_STAGE_1;
    run(ship_a, ship_b, &pair);
    EXPECT_EQ(pair.next_check_time, 1);
}

TEST_F(ShipShip, WaypointsDropThePair)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f);
    const int waypoint = make(OBJ_WAYPOINT, -1, OBJ_FLAG_RENDERS);
    EXPECT_EQ(run(ship, waypoint), 1);
}

TEST_F(ShipShip, WarpPushMovesPushableShipsAside)
{
    Ship_types.resize(2);
    Ship_types[0].ship_flags = STI_SHIP_WARP_PUSHES;
    Ship_types[1].ship_flags = STI_SHIP_WARP_PUSHABLE;
    const int heavy = make_test_ship(0, {0, 0, 0}, 100.0f, 10000.0f);
    const int light = make_test_ship(1, {5, 0, 20}, 5.0f, 10.0f);
    Ship_classes[0].ship_type = 0;
    Ship_classes[1].ship_type = 1;
    object *h = &obj_array[heavy];
    object *l = &obj_array[light];
    h->phys_info.max_vel.z = 10.0f;
    h->phys_info.vel = {0, 0, 50};
    const vec3d up_normal = {0, 0, 1};
    const vec3d left_normal = {-1, 0, 0};

    collide_warp_push(h, l, 100.0f, &up_normal);
    EXPECT_NEAR(l->phys_info.vel.x, 10.0f, 1e-4f);
    EXPECT_NEAR(l->phys_info.prev_ramp_vel.x, 10.0f, 1e-4f);
    collide_warp_push(h, l, 100.0f, &left_normal);
    EXPECT_NEAR(l->phys_info.vel.x, 0.0f, 1e-4f);

    // Not faster than three times its top speed, or a type that is not
    // pushable: nothing.
    h->phys_info.vel = {0, 0, 25};
    collide_warp_push(h, l, 100.0f, &up_normal);
    EXPECT_NEAR(l->phys_info.vel.x, 0.0f, 1e-4f);
    h->phys_info.vel = {0, 0, 50};
    Ship_types[1].ship_flags = 0;
    collide_warp_push(h, l, 100.0f, &up_normal);
    EXPECT_NEAR(l->phys_info.vel.x, 0.0f, 1e-4f);
}

TEST_F(ShipShip, AsteroidsCountHeavierAgainstBigShipsDuringTheImpulse)
{
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f, SCF_COLLIDES | SCF_CRUISER);
    const int rock = make_test_asteroid(0, {0, 0, 12}, 2.0f, 50.0f, 0);
    collision_info info;
    collide_info_clear(&info, &obj_array[rock], &obj_array[ship], flFrametime);
    info.normal = {0, 0, -1};
    info.heavy_lever = {0, 0, -2};
    info.light_lever = {0, 0, 10};
    info.light_contact_pos = {0, 0, -12};
    info.light_rel_vel = {0, 0, 10};
    info.moving_submodel_hit = 0;
    info.hit_submodel = -1;
    collide_impulse(&info);
    // The cruiser counts as 10 x 50 = 500 instead of 100.
    EXPECT_NEAR(info.impulse, 1.1f * 10.0f / (1.0f / 50.0f + 1.0f / 500.0f), 1e-2f);
    EXPECT_FLOAT_EQ(obj_array[ship].phys_info.mass, 100.0f);
    EXPECT_FLOAT_EQ(obj_array[rock].phys_info.mass, 50.0f);
    // Pushed apart along the normal: the ship (light) along it.
    EXPECT_LT(obj_array[ship].phys_info.vel.z, 0.0f);
    EXPECT_GT(obj_array[rock].phys_info.vel.z, 0.0f);
}

TEST_F(ShipShip, ImpulseAtALeverSpinsTheBody)
{
    const int heavy = make_test_ship(0, {0, 0, 0}, 10.0f, 1000.0f);
    const int light = make_test_ship(1, {3, 0, 11}, 5.0f, 100.0f);
    object *l = &obj_array[light];
    l->phys_info.I_body_inv.rvec = {0.01f, 0, 0};
    l->phys_info.I_body_inv.uvec = {0, 0.01f, 0};
    l->phys_info.I_body_inv.fvec = {0, 0, 0.01f};
    l->phys_info.max_rotvel = {10, 10, 10};
    collision_info info;
    collide_info_clear(&info, &obj_array[heavy], l, flFrametime);
    info.normal = {0, 0, 1};
    info.heavy_lever = {0, 0, 10};
    info.light_lever = {-3, 0, -1};
    info.light_contact_pos = {3, 0, 11};
    info.light_rel_vel = {0, 0, -20};
    info.moving_submodel_hit = 0;
    info.hit_submodel = -1;
    collide_impulse(&info);
    // The light's resistance grows by ((0.2 I (r x n)) x r) . n = 0.2 x
    // 0.01 x 9.
    const float resist = 1.0f / 1000.0f + 1.0f / 100.0f + 0.2f * 0.01f * 9.0f;
    EXPECT_NEAR(info.impulse, 1.1f * 20.0f / resist, 1e-2f);
    EXPECT_GT(fabsf(l->phys_info.rotvel.y), 0.0f);
}

TEST_F(ShipShip, ShieldQuadrantOfAWorldPointFollowsTheOrientation)
{
    const int ship = make_test_ship(0, {100, 0, 0}, 10.0f);
    object *s = &obj_array[ship];
    const vec3d ahead = {100, 0, 10};
    const vec3d behind = {100, 0, -10};
    const vec3d right = {110, 0, 0};
    const vec3d left = {90, 0, 0};
    EXPECT_EQ(collide_shield_quadrant_at(&ahead, s), 1);
    EXPECT_EQ(collide_shield_quadrant_at(&behind, s), 2);
    EXPECT_EQ(collide_shield_quadrant_at(&right, s), 0);
    EXPECT_EQ(collide_shield_quadrant_at(&left, s), 3);
    // Turned to face +x, the point on its right-hand side in the world (+x)
    // is now ahead.
    s->orient.rvec = {0, 0, -1};
    s->orient.fvec = {1, 0, 0};
    EXPECT_EQ(collide_shield_quadrant_at(&right, s), 1);
}
