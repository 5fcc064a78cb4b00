// Turret aiming and firing: the lead, gun points, bank rules by weapon
// kind, the next-fire delay table, homing saturation, tracking decay, and
// the cruiser defending itself in a running world.

#include "ai/turret_fixture.h"

#include "math/floating.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/objectdock.h"
#include "support/net_role.h"
#include "support/flight_packets.h"
#include "weapon/flak.h"
#include "weapon/weapon_internal.h"

#include <stdio.h>
#include <string.h>

#include <cmath>
#include <string>

using turrettest::TurretTest;

namespace {

// A profile with chosen fire-delay scales and in-range times.
ai_profile test_profile(float friendly_scale, float hostile_scale)
{
    ai_profile p{};
    for (int i = 0; i < AI_PROFILE_LEVELS; i++) {
        p.friendly_fire_delay_scale[i] = friendly_scale;
        p.hostile_fire_delay_scale[i] = hostile_scale;
        p.ai_in_range_time[i] = 0.0f;
        p.max_missiles_locked_on_player[i] = 1;
    }
    return p;
}

}  // namespace

TEST_F(TurretTest, LeadGrowsWithTrackingTime)
{
    object *parent = world.obj(cruiser);
    const vec3d gun = {0, 21, 60};
    const vec3d aim = {0, 521, 60};
    const vec3d vel = {10, 0, 0};
    vec3d out;
    // No tracking: the aim point itself.
    turret_predict_target_position(&out, &gun, parent, &aim, &vel, 500.0f, 0.0f);
    EXPECT_NEAR(out.x, 0.0f, 1e-3f);
    // Below the 2 s limit: velocity x t x distance from the ship's centre /
    // weapon speed.
    const float d = vec3d_dist_quick(&parent->pos, &aim);
    turret_predict_target_position(&out, &gun, parent, &aim, &vel, 500.0f, 1.5f);
    EXPECT_NEAR(out.x, 10.0f * 1.5f * d / 500.0f, 1e-2f);
    EXPECT_NEAR(out.y, 521.0f, 1e-3f);
    // At and above the limit: the true intercept (accuracy 1: no error).
    turret_predict_target_position(&out, &gun, parent, &aim, &vel, 500.0f, 3.0f);
    const float t = ai_intercept_time(&gun, &vel, &aim, 500.0f);
    EXPECT_NEAR(out.x, 10.0f * t, 1e-2f);
    EXPECT_NEAR(out.y, 521.0f, 1e-3f);
    // A weapon speed below 1 counts as 1.
    turret_predict_target_position(&out, &gun, parent, &aim, &vel, 0.0f, 1.0f);
    EXPECT_NEAR(out.x, 10.0f * d, 1e-1f);
}

TEST_F(TurretTest, InaccurateCrewsMissAtFullTracking)
{
    world.ai_of(cruiser)->accuracy = 0.5f;
    const vec3d gun = {0, 21, 60};
    const vec3d aim = {0, 521, 60};
    const vec3d still = {0, 0, 0};
    vec3d out;
    // k = 1 above twice the limit: the error is (1 - 0.5) x 4 = 2 units.
    turret_predict_target_position(&out, &gun, world.obj(cruiser), &aim, &still, 500.0f, 5.0f);
    EXPECT_NEAR(vec3d_dist(&out, &aim), 2.0f, 1e-3f);
    // At the limit k = 3: 6 units.
    turret_predict_target_position(&out, &gun, world.obj(cruiser), &aim, &still, 500.0f, 2.0f);
    EXPECT_NEAR(vec3d_dist(&out, &aim), 6.0f, 1e-3f);
}

TEST_F(TurretTest, GunPointsCycleAndBarrelDirection)
{
    object *parent = world.obj(cruiser);
    vec3d p0, p1, p2, dir;
    top->turret_gun_counter = 0;
    turret_get_gun_position(parent, top, &p0, &dir, 1, nullptr);
    top->turret_gun_counter = 1;
    turret_get_gun_position(parent, top, &p1, &dir, 1, nullptr);
    top->turret_gun_counter = 2;
    turret_get_gun_position(parent, top, &p2, &dir, 1, nullptr);
    // Barrel at (0, 23, 60) at rest, points one unit to either side.
    EXPECT_NEAR(p0.x, -1.0f, 1e-3f);
    EXPECT_NEAR(p1.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p2.x, -1.0f, 1e-3f);
    EXPECT_NEAR(p0.y, 23.0f, 1e-3f);
    EXPECT_NEAR(p0.z, 60.0f, 1e-3f);
    // The barrel's normal is up at rest.
    EXPECT_NEAR(dir.y, 1.0f, 1e-4f);
    // Turned about its barrel axis by 90 degrees the barrel points along z.
    top->barrel_instance.angles.p = 3.14159265f / 2.0f;
    turret_get_gun_position(parent, top, &p0, &dir, 1, nullptr);
    EXPECT_NEAR(std::fabs(dir.z), 1.0f, 1e-3f);
    EXPECT_NEAR(dir.y, 0.0f, 1e-3f);
    // Toward a target point: the unit direction from the gun.
    const vec3d target = {-1, 23, 560};
    top->barrel_instance.angles.p = 0.0f;
    top->turret_gun_counter = 0;
    turret_get_gun_position(parent, top, &p0, &dir, 0, &target);
    EXPECT_NEAR(dir.z, 1.0f, 1e-4f);
    // The turret's position and normal in the world turn with the ship.
    vec3d pos, normal;
    matrix turned = vmd_identity_matrix;
    turned.uvec = {0, 0, 1};
    turned.fvec = {0, -1, 0};
    parent->orient = turned;
    turret_world_position_and_normal(parent, top->system_info, &pos, &normal);
    EXPECT_NEAR(pos.z, 21.0f, 1e-3f);
    EXPECT_NEAR(pos.y, -60.0f, 1e-3f);
    EXPECT_NEAR(normal.z, 1.0f, 1e-4f);
}

TEST_F(TurretTest, BankRulesByWeaponKind)
{
    // Fire-down-normals makes the barrel's own direction count: at rest it
    // points up, so a target off to the side gives a low dot.
    top->system_info->flags |= MSS_FIRE_DOWN_NORMALS;
    top->system_info->turret_turn_rate = 0.0f;
    struct Case {
        const char *weapon;
        vec3d target;
        bool fires;
    } cases[] = {
        {"T Laser", {60, 21, 60}, true},     // within 75: fires whatever the barrel
        {"T Heat", {60, 21, 60}, false},     // heat missiles need 50 or a dot above 0.7
        {"T Heat", {40, 21, 60}, true},
        {"T Laser", {0, 521, 60}, true},     // straight up the barrel
        {"T Laser", {500, 121, 60}, false},  // far and off the barrel
        {"T Aspect", {0, 521, 60}, false},   // lock time not reached
    };
    for (const Case &c : cases) {
        restart_with_cruiser();
        top->system_info->flags |= MSS_FIRE_DOWN_NORMALS;
        arm(top, c.weapon);
        const int enemy = spawn("T Fighter", c.target.x, c.target.y, c.target.z, hostile_);
        aim_top_at(enemy);
        top->turret_next_fire_check = timestamp(0);
        top->turret_next_target_check = timestamp(100000);
        top->turret_tracking_time = 0.0f;
        turret_frame(top);
        EXPECT_EQ(shots_of(top) > 0, c.fires) << c.weapon << " at " << c.target.x << "," << c.target.y;
    }
    top->system_info->flags &= ~MSS_FIRE_DOWN_NORMALS;
}

// A local subspace missile's bank fires out to its lock range, past its
// flight, and however near the enemy: its table minimum does not count
// for it (another missile's does).
TEST_F(TurretTest, ALocalSubspaceMissileFiresToItsLockRangeWithoutAMinimum)
{
    struct Case {
        const char *weapon;
        float height;  // of the enemy above the turret, straight up its barrel
        bool fires;
    } const cases[] = {
        {"T Local", 2000.0f, true},   // beyond its flight of 1000
        {"T Local", 3500.0f, false},  // beyond its lock range of 3000
        {"T Local", 150.0f, true},    // nearer than its minimum of 300
        {"T Standoff", 1000.0f, true},
        {"T Standoff", 150.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " at " + std::to_string(c.height));
        restart_with_cruiser();
        ASSERT_NE(top, nullptr);
        arm(top, c.weapon);
        const int enemy = spawn("T Fighter", 0, 21.0f + c.height, 60, hostile_);
        aim_top_at(enemy);
        top->turret_next_fire_check = timestamp(0);
        top->turret_next_target_check = timestamp(100000);
        top->turret_tracking_time = 0.0f;
        turret_frame(top);
        EXPECT_EQ(shots_of(top) > 0, c.fires);
    }
}

TEST_F(TurretTest, AspectMissileFiresOnceTrackedLongEnough)
{
    arm(top, "T Aspect");  // min lock time 10: the lock needs 5 s of tracking
    const int enemy = spawn("T Fighter", 0, 521, 60, hostile_);
    aim_top_at(enemy);
    top->turret_next_target_check = timestamp(1000000);
    int checks = 0;
    while (shots_of(top) == 0 && checks < 10) {
        top->turret_next_fire_check = timestamp(0);
        top->weapons.next_secondary_fire_stamp[0] = timestamp(0);
        turret_frame(top);
        checks++;
    }
    // Each check adds 2 x 1.0 s: 2, 4, 6 (clamped to 5): the third fires.
    EXPECT_EQ(checks, 3);
    EXPECT_FLOAT_EQ(top->turret_tracking_time, 5.0f);
}

TEST_F(TurretTest, TrackingDecaysByTheLastFiredClassAndNeverReadsClassMinusOne)
{
    arm(top, "T Laser");
    EXPECT_EQ(top->turret_decay_weapon, -1);  // as every new turret
    // Nothing fired yet and nothing to shoot: no decay, no fault.
    top->turret_tracking_time = 3.0f;
    top->turret_next_fire_check = timestamp(0);
    top->turret_next_target_check = timestamp(1000000);
    turret_frame(top);
    EXPECT_FLOAT_EQ(top->turret_tracking_time, 3.0f);
    // After a laser shot (fire wait 0.5) a check without a shot takes 2 s.
    const int enemy = spawn("T Fighter", 0, 521, 60, hostile_);
    aim_top_at(enemy);
    top->turret_next_fire_check = timestamp(0);
    turret_frame(top);
    ASSERT_GT(shots_of(top), 0);
    EXPECT_FLOAT_EQ(top->turret_tracking_time, 4.0f);
    EXPECT_EQ(top->turret_decay_weapon, wclass("T Laser"));
    // Far off a barrel that cannot turn: a check without a shot.
    top->system_info->flags |= MSS_FIRE_DOWN_NORMALS;
    const float turn_rate = top->system_info->turret_turn_rate;
    top->system_info->turret_turn_rate = 0.0f;
    world.obj(enemy)->pos = {500, 121, 60};
    top->weapons.next_primary_fire_stamp[0] = timestamp(0);
    top->turret_next_fire_check = timestamp(0);
    const int before = shots_of(top);
    turret_frame(top);
    EXPECT_EQ(shots_of(top), before);
    EXPECT_FLOAT_EQ(top->turret_tracking_time, 2.0f);
    // A protected enemy is dropped and the tracking starts again.
    world.obj(enemy)->flags |= OBJ_FLAG_PROTECTED;
    top->weapons.next_primary_fire_stamp[0] = timestamp(0);
    top->turret_next_fire_check = timestamp(0);
    turret_frame(top);
    EXPECT_EQ(top->turret_enemy_objnum, -1);
    EXPECT_FLOAT_EQ(top->turret_tracking_time, 0.0f);
    top->system_info->flags &= ~MSS_FIRE_DOWN_NORMALS;
    top->system_info->turret_turn_rate = turn_rate;
}

TEST_F(TurretTest, BeamOnlyTurretWithoutBeamFreeDoesNothing)
{
    arm(top, "T Beam");
    const int enemy = spawn("T Fighter", 0, 300, 60, hostile_);
    top->turret_next_fire_check = timestamp(0);
    top->turret_next_target_check = timestamp(0);
    const angles before = top->base_instance.angles;
    for (int i = 0; i < 3; i++) {
        turret_frame(top);
    }
    EXPECT_EQ(top->turret_enemy_objnum, -1);
    EXPECT_EQ(top->base_instance.angles.h, before.h);
    top->turret_flags |= TURRET_FLAG_BEAMS_FREE;
    turret_frame(top);
    EXPECT_EQ(top->turret_enemy_objnum, enemy);
}

TEST_F(TurretTest, NextFireDelayTable)
{
    ai_profile profile = test_profile(2.0f, 3.0f);
    Mission_info.ai_profile = &profile;
    ai_info *aip = world.ai_of(cruiser);
    const int classes = Num_ai_classes;
    const int cls = aip->ai_class;
    const float tail100 = (float)(classes - cls - 1) * 100.0f;
    const float tail40 = (float)(classes - cls - 1) * 40.0f;
    // The cruiser is on the player's team for the friendly rows.
    ship player_ship_record = *world.ship_of(cruiser);
    player_ship_record.team = friendly_;
    Player_ship = &player_ship_record;
    struct Case {
        const char *weapon;
        int team;
        float base;
        bool exact;
    } cases[] = {
        {"T Laser", 0, 2.0f * 500.0f + tail100, false},          // friendly: F
        {"T Laser", 1, 3.0f * 500.0f + tail100, false},          // hostile: H
        {"T Flak", 1, 0.5f * 3.0f * 400.0f + tail40, false},     // flak, hostile
        {"T Flak", 0, 0.5f * 2.0f * 400.0f + tail40, false},
        {"T Huge", 1, 2.0f * 3000.0f + tail100, false},          // huge: F whatever the team
        {"T Same", 1, 500.0f, true},                             // same turret cooldown: exact
    };
    for (const Case &c : cases) {
        world.ship_of(cruiser)->team = c.team == 0 ? friendly_ : hostile_;
        const int wcls = wclass(c.weapon);
        const int bank = Weapon_classes[wcls].subtype == WEAPON_SUBTYPE_SECONDARY ? 3 : 0;
        for (int i = 0; i < 20; i++) {
            turret_set_next_fire_timestamp(bank, wcls, top, aip);
            const int stamp = bank == 0 ? top->weapons.next_primary_fire_stamp[0]
                                        : top->weapons.next_secondary_fire_stamp[0];
            const int delay = timestamp_until(stamp);
            if (c.exact) {
                EXPECT_EQ(delay, (int)c.base) << c.weapon;
            } else {
                EXPECT_GE(delay, (int)(c.base * 0.9f) - 1) << c.weapon << " team " << c.team;
                EXPECT_LT(delay, (int)(c.base * 1.1f) + 1) << c.weapon << " team " << c.team;
            }
        }
    }
}

// The server tells its clients of a turret's shot unreliably: TURRET_FIRED
// with the shot's direction, the ship and the turret's place in its list
// (no weapon signature for a laser), TURRET_FLAK_FIRED also with the range
// its shell bursts at.
TEST_F(TurretTest, OnlyAMultiplayerServerTellsTheClientsOfATurretsShot)
{
    for (const char *weapon_name : {"T Laser", "T Flak"}) {
        for (const testutil::NetRole::Role role : testutil::NetRole::ALL) {
            testutil::FlightRecorder sent;
            const testutil::NetRole as(role);
            const char *what = testutil::NetRole::name(role);
            restart_with_cruiser();
            obj_array[cruiser].net_signature = 31;
            arm(top, weapon_name);
            const int enemy = spawn("T Fighter", 60, 21, 60, hostile_);
            aim_top_at(enemy);
            top->turret_next_fire_check = timestamp(0);
            top->turret_next_target_check = timestamp(100000);
            turret_frame(top);
            ASSERT_GT(shots_of(top), 0) << weapon_name << ", " << what;
            const std::vector<testutil::FlightPacket> packets = sent.sent();
            if (role != testutil::NetRole::SERVER) {
                EXPECT_TRUE(packets.empty()) << weapon_name << ", " << what;
                continue;
            }
            ASSERT_EQ(packets.size(), 1u) << weapon_name;
            const std::vector<ubyte> &b = packets[0].bytes;
            EXPECT_FALSE(packets[0].reliable);
            const bool flak = std::string(weapon_name) == "T Flak";
            int weapon_objnum = -1;
            for (int i = 0; i < MAX_OBJECTS; i++) {
                if (obj_array[i].type == OBJ_WEAPON && obj_array[i].parent == cruiser) {
                    weapon_objnum = i;
                }
            }
            ASSERT_GE(weapon_objnum, 0);
            EXPECT_EQ(Weapons[obj_array[weapon_objnum].instance].weapon_info_index, wclass(weapon_name));
            if (flak) {
                ASSERT_EQ(b.size(), 21u);
                EXPECT_EQ(b[0], 0xAA);
                EXPECT_EQ(b[10] | (b[11] << 8), 31);
                EXPECT_EQ(b[12], ship_get_subsys_index(top, cruiser));
                float range;
                std::memcpy(&range, &b[17], 4);
                const weapon_instance *wp = &Weapons[obj_array[weapon_objnum].instance];
                ASSERT_GE(wp->flak_index, 0);
                EXPECT_NEAR(range, Flak[wp->flak_index].range, 0.05f);
            } else {
                ASSERT_EQ(b.size(), 18u);
                EXPECT_EQ(b[0], 0xA3);
                EXPECT_EQ(b[10], 0);  // no signature for a laser
                EXPECT_EQ(b[11] | (b[12] << 8), 31);
                EXPECT_EQ(b[13], ship_get_subsys_index(top, cruiser));
            }
        }
    }
}

TEST_F(TurretTest, HomingSaturation)
{
    const int heat = wclass("T Heat");
    const int laser = wclass("T Laser");
    const int fighter = spawn("T Fighter", 0, 500, 60, hostile_);
    EXPECT_EQ(ai_homing_fire_allowed(cruiser, -1, heat), 1);
    // Four missiles of 50 damage each on a 1000-hull fighter: more are
    // allowed while their damage stays below the hull.
    for (int i = 0; i < 4; i++) {
        const vec3d p = {(float)(i * 10), 100, 60};
        const int w = weapon_create(&p, nullptr, heat, cruiser);
        ASSERT_GE(w, 0);
        Weapons[obj_array[w].instance].homing_object = world.obj(fighter);
    }
    obj_merge_created_list();
    EXPECT_EQ(ai_homing_fire_allowed(cruiser, fighter, heat), 1);
    world.obj(fighter)->hull_strength = 150.0f;
    EXPECT_EQ(ai_homing_fire_allowed(cruiser, fighter, heat), 0);
    EXPECT_EQ(ai_homing_fire_allowed(cruiser, fighter, laser), 1);  // not homing
    // A beam at a beam-protected ship is refused.
    world.obj(fighter)->flags |= OBJ_FLAG_BEAM_PROTECTED;
    EXPECT_EQ(ai_homing_fire_allowed(cruiser, fighter, wclass("T Beam")), 0);
}

TEST_F(TurretTest, HomingAtThePlayerFollowsTheSkillWindowAndTheProfileLimit)
{
    ai_profile profile = test_profile(1.0f, 1.0f);
    Mission_info.ai_profile = &profile;
    const int heat = wclass("T Heat");
    const int player = spawn("T Fighter", 0, 500, 60, hostile_);
    world.obj(player)->flags |= OBJ_FLAG_PLAYER_SHIP;
    // At skill 4 every window is open; at skill 0 only one in seven.
    game_skill_level = 4;
    EXPECT_EQ(ai_homing_fire_allowed(cruiser, player, heat), 1);
    game_skill_level = 0;
    int open = 0;
    for (int tens = 0; tens < 70; tens++) {
        mission_time = i2f(tens * 10);
        open += ai_homing_fire_allowed(cruiser, player, heat);
    }
    EXPECT_EQ(open, 10);
    // Two missiles already on the player: above the limit of one.
    game_skill_level = 4;
    for (int i = 0; i < 2; i++) {
        const vec3d p = {(float)(i * 10), 100, 60};
        const int w = weapon_create(&p, nullptr, heat, cruiser);
        ASSERT_GE(w, 0);
        Weapons[obj_array[w].instance].homing_object = world.obj(player);
    }
    obj_merge_created_list();
    EXPECT_EQ(ai_homing_fire_allowed(cruiser, player, heat), 0);
    mission_time = 0;
}

TEST_F(TurretTest, CruiserDefendsItselfInTheRunningWorld)
{
    // Both turrets: lasers above, and a fighter of the other team flying
    // over the cruiser.
    const int fighter = spawn("T Fighter", 0, 400, 60, hostile_);
    world.hold_throttle(fighter, 0.0f);
    int fired = 0;
    for (int i = 0; i < 300 && fired == 0; i++) {
        world.step(1);
        fired = shots_of(top);
    }
    EXPECT_GT(fired, 0);
    EXPECT_EQ(top->turret_enemy_objnum, fighter);
    // The belly turret cannot see it through its half space.
    EXPECT_EQ(shots_of(bottom), 0);
}

// Our own capital ship from the game's data set against a fighter of the
// other team.
TEST(TurretDataSet, BastionTurretsEngageAHostileFighter)
{
    testworld::TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    world.level_start();
    const int saved_skill = game_skill_level;
    game_skill_level = 2;
    const int friendly = iff_lookup_by_name("Friendly");
    const int hostile = iff_lookup_by_name("Hostile");
    ASSERT_GE(friendly, 0);
    ASSERT_GE(hostile, 0);
    const int bastion = world.create_ship("Bastion", {0, 0, 0}, nullptr, friendly, "Bastion 1");
    const int fighter = world.create_ship("Kestrel", {0, 450, 0}, nullptr, hostile, "Bandit 1");
    ASSERT_GE(bastion, 0);
    ASSERT_GE(fighter, 0);
    world.hold_throttle(fighter, 0.0f);
    const ship *shipp = world.ship_of(bastion);
    int engaged = 0;
    int shots = 0;
    for (int i = 0; i < 20 * 30 && shots == 0; i++) {
        world.step(1);
        engaged = 0;
        for (const ship_subsys *ss = shipp->subsys_list.next; ss != &shipp->subsys_list; ss = ss->next) {
            if (ss->system_info && ss->system_info->type == SUBSYSTEM_TURRET && ss->turret_enemy_objnum == fighter) {
                engaged++;
                shots += turrettest::turret_shots_of(ss);
            }
        }
    }
    // The upper turrets took the fighter and fired their lasers at it.
    EXPECT_GE(engaged, 1);
    EXPECT_GT(shots, 0);
    game_skill_level = saved_skill;
}

TEST_F(TurretTest, DeadDisruptedLockedOrUnarmedTurretsDoNothing)
{
    // A fighter off to the side: a working turret takes it, turns its base
    // toward it (by its turn rate over the frame time) and fires.
    const float saved_frametime = flFrametime;
    flFrametime = 1.0f / 30.0f;
    const int enemy = spawn("T Fighter", 200, 400, 60, hostile_);
    struct Case {
        const char *what;
        void (*spoil)(ship_subsys *ss);
        bool acts;
    } cases[] = {
        {"working", [](ship_subsys *) {}, true},
        {"hit points below 0", [](ship_subsys *ss) { ss->current_hits = -1.0f; }, false},
        {"disrupted", [](ship_subsys *ss) { ss->disruption_timestamp = timestamp(5000); }, false},
        {"locked", [](ship_subsys *ss) { ss->turret_flags |= TURRET_FLAG_LOCKED; }, false},
        {"no weapons", [](ship_subsys *ss) { ss->weapons.num_primary_banks = 0; }, false},
    };
    for (const Case &c : cases) {
        restart_with_cruiser();
        const int target = spawn("T Fighter", 200, 400, 60, hostile_);
        ASSERT_EQ(target, enemy);
        arm(top, "T Laser");
        c.spoil(top);
        const angles before = top->base_instance.angles;
        for (int i = 0; i < 3; i++) {
            top->turret_next_fire_check = timestamp(0);
            top->turret_next_target_check = timestamp(0);
            turret_frame(top);
        }
        EXPECT_EQ(top->turret_enemy_objnum == target, c.acts) << c.what;
        EXPECT_EQ(top->base_instance.angles.h != before.h, c.acts) << c.what;
        EXPECT_EQ(shots_of(top) > 0, c.acts) << c.what;
    }
    flFrametime = saved_frametime;
}

TEST_F(TurretTest, SpawnWeaponsGoIntoCrowdsOfSmallShips)
{
    arm(top, "T Spawn");
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    // Hostile fighters within 1500 of the turret; the rest far away. No
    // enemy is needed.
    int fighters[3];
    for (int i = 0; i < 3; i++) {
        fighters[i] = spawn("T Fighter", 0, 300.0f + 100.0f * (float)i, 60, hostile_);
        world.hold_throttle(fighters[i], 0.0f);
    }
    struct Case {
        int near;
        int min_fired, max_fired;  // of 200 fire checks
    } cases[] = {
        {3, 200, 200},
        {2, 5, 40},  // one in ten
        {1, 0, 0},
    };
    srand(4);
    for (const Case &c : cases) {
        for (int i = 0; i < 3; i++) {
            world.obj(fighters[i])->pos = i < c.near ? vec3d{0.0f, 300.0f + 100.0f * (float)i, 60.0f}
                                                     : vec3d{0.0f, 5000.0f + 100.0f * (float)i, 60.0f};
        }
        EXPECT_EQ(ai_count_hostile_fighters_near(iff_get_attack_mask(friendly_), &pos, 1500.0f), c.near);
        int fired = 0;
        for (int k = 0; k < 200; k++) {
            top->turret_enemy_objnum = -1;
            top->turret_next_target_check = timestamp(1000000);
            top->turret_next_fire_check = timestamp(0);
            top->weapons.next_secondary_fire_stamp[0] = timestamp(0);
            const int before = shots_of(top);
            turret_frame(top);
            if (shots_of(top) > before) {
                fired++;
            } else {
                // Not fired: the next check waits at least a second.
                EXPECT_GE(timestamp_until(top->turret_next_fire_check), 1000) << c.near;
            }
        }
        EXPECT_GE(fired, c.min_fired) << c.near;
        EXPECT_LE(fired, c.max_fired) << c.near;
        for (int i = 0; i < MAX_WEAPONS; i++) {
            if (Weapons[i].weapon_info_index >= 0 && Weapons[i].objnum >= 0 && Weapons[i].turret_subsys == top) {
                obj_delete(Weapons[i].objnum);
            }
        }
    }
}

TEST_F(TurretTest, LeadStaysLinearLongerAgainstThePlayersTeam)
{
    ai_profile profile = test_profile(1.0f, 1.0f);
    for (float &t : profile.ai_in_range_time) {
        t = 3.0f;
    }
    Mission_info.ai_profile = &profile;
    object *parent = world.obj(cruiser);
    const vec3d gun = {0, 21, 60};
    const vec3d aim = {0, 521, 60};
    const vec3d vel = {10, 0, 0};
    const float d = vec3d_dist_quick(&parent->pos, &aim);
    const float linear = 10.0f * 4.0f * d / 500.0f;
    const float intercept = 10.0f * ai_intercept_time(&gun, &vel, &aim, 500.0f);
    ASSERT_GT(std::fabs(linear - intercept), 1.0f);
    struct Case {
        const char *what;
        int player_team;  // -1: no player
        float expected_x;
    } cases[] = {
        {"no player: the limit is 2 s", -1, intercept},
        {"the player on the cruiser's side: 2 s", friendly_, intercept},
        {"the player on a side the cruiser attacks: 2 + 3 s", hostile_, linear},
    };
    for (const Case &c : cases) {
        player_obj = nullptr;
        if (c.player_team >= 0) {
            player_obj = world.obj(spawn("T Fighter", 3000, 0, 0, c.player_team));
        }
        vec3d out;
        turret_predict_target_position(&out, &gun, parent, &aim, &vel, 500.0f, 4.0f);
        EXPECT_NEAR(out.x, c.expected_x, 1e-2f) << c.what;
        EXPECT_NEAR(out.y, 521.0f, 1e-3f) << c.what;
    }
}

TEST_F(TurretTest, DamagedWeaponsSpreadTheAimAnewEveryFourSeconds)
{
    arm(top, "T Laser");
    const int enemy = spawn("T Fighter", 0, 521, 60, hostile_);
    object *eobj = world.obj(enemy);
    ship *shipp = world.ship_of(cruiser);
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    top->turret_enemy_objnum = enemy;
    top->turret_tracking_time = 0.0f;  // no lead: the aim point itself
    auto aim_at = [&](float seconds) {
        mission_time = (fix)(seconds * 65536.0f);
        vec3d predicted;
        turret_aim(shipp, cruiser, top, world.obj(cruiser), eobj, &predicted, &fvec, flFrametime);
        return predicted;
    };
    // Intact enough (0.7 and above): on the enemy.
    ship_set_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS, 0.8f);
    vec3d p = aim_at(1.0f);
    EXPECT_LT(vec3d_dist(&p, &eobj->pos), 1e-3f);
    // At 0.4: off by (1 - 0.4) x 1.5 radii, the same within a 4-second
    // stretch, another in the next.
    ship_set_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS, 0.4f);
    const vec3d a = aim_at(0.5f);
    const vec3d b = aim_at(3.9f);
    const vec3d c = aim_at(4.1f);
    EXPECT_NEAR(vec3d_dist(&a, &eobj->pos), 0.6f * 1.5f * eobj->radius, 1e-3f);
    EXPECT_NEAR(vec3d_dist(&c, &eobj->pos), 0.6f * 1.5f * eobj->radius, 1e-3f);
    EXPECT_LT(vec3d_dist(&a, &b), 1e-4f);
    EXPECT_GT(vec3d_dist(&a, &c), 0.05f * eobj->radius);
    mission_time = 0;
}

TEST_F(TurretTest, AnEnemyDockedWithTheShipOrBeingDockedWithIsDropped)
{
    arm(top, "T Laser");
    const int enemy = spawn("T Fighter", 0, 421, 60, hostile_);
    const int other = spawn("T Fighter", 3000, 421, 60, hostile_);
    ai_info *aip = world.ai_of(cruiser);
    struct Case {
        const char *what;
        bool docked;
        int dock_goal;  // -1: not docking
        bool kept;
    } cases[] = {
        {"docked with the cruiser", true, -1, false},
        {"the ship the cruiser docks with", false, enemy, false},
        {"the cruiser docks with another", false, other, true},
        {"nothing to do with docking", false, -1, true},
    };
    for (const Case &c : cases) {
        if (c.docked) {
            dock_link_objects(world.obj(cruiser), 0, world.obj(enemy), 0);
        }
        const int saved_mode = aip->mode;
        if (c.dock_goal >= 0) {
            aip->mode = AI_MODE_DOCK;
            aip->goal_obj = c.dock_goal;
        }
        aim_top_at(enemy);
        top->turret_next_target_check = timestamp(1000000);
        top->turret_next_fire_check = timestamp(0);
        top->weapons.next_primary_fire_stamp[0] = timestamp(0);
        const int before = shots_of(top);
        turret_frame(top);
        EXPECT_EQ(top->turret_enemy_objnum == enemy, c.kept) << c.what;
        EXPECT_EQ(shots_of(top) > before, c.kept) << c.what;
        if (c.docked) {
            dock_unlink_objects(world.obj(cruiser), world.obj(enemy));
        }
        aip->mode = saved_mode;
        aip->goal_obj = -1;
    }
}

TEST_F(TurretTest, NextFireDelayInTeamGamesAndByAiClass)
{
    ai_profile profile = test_profile(2.0f, 3.0f);
    Mission_info.ai_profile = &profile;
    ai_info *aip = world.ai_of(cruiser);
    ASSERT_EQ(Num_ai_classes, 2);
    // A hostile cruiser: outside team games its crews take the hostile
    // scale H = 3; in team games every crew takes F = 2.
    ship player_ship_record = *world.ship_of(cruiser);
    player_ship_record.team = friendly_;
    Player_ship = &player_ship_record;
    world.ship_of(cruiser)->team = hostile_;
    const int saved_mode = game_mode;
    const uint saved_flags = netgame.type_flags;
    struct Case {
        const char *what;
        bool multiplayer;
        uint type_flags;
        const char *weapon;
        int ai_class;
        float base;
    } cases[] = {
        {"team game (0x2), flak", true, 0x2, "T Flak", 1, 0.5f * 2.0f * 400.0f},
        {"team game (0x4), laser", true, 0x4, "T Laser", 1, 2.0f * 500.0f},
        {"team game, laser, the lower class", true, 0x4, "T Laser", 0, 2.0f * 500.0f + 100.0f},
        {"team game, flak, the lower class", true, 0x2, "T Flak", 0, 0.5f * 2.0f * 400.0f + 40.0f},
        {"dogfight: the hostile scale", true, 0x8, "T Laser", 1, 3.0f * 500.0f},
        {"single player, the lower class", false, 0x4, "T Laser", 0, 3.0f * 500.0f + 100.0f},
        {"single player, flak, the lower class", false, 0x4, "T Flak", 0, 0.5f * 3.0f * 400.0f + 40.0f},
    };
    const int saved_class = aip->ai_class;
    for (const Case &c : cases) {
        game_mode = c.multiplayer ? GM_MULTIPLAYER : GM_NORMAL;
        netgame.type_flags = c.type_flags;
        aip->ai_class = c.ai_class;
        const int wcls = wclass(c.weapon);
        for (int i = 0; i < 20; i++) {
            turret_set_next_fire_timestamp(0, wcls, top, aip);
            const int delay = timestamp_until(top->weapons.next_primary_fire_stamp[0]);
            EXPECT_GE(delay, (int)(c.base * 0.9f) - 1) << c.what;
            EXPECT_LT(delay, (int)(c.base * 1.1f) + 1) << c.what;
        }
    }
    aip->ai_class = saved_class;
    game_mode = saved_mode;
    netgame.type_flags = saved_flags;
}

TEST_F(TurretTest, TheFiringAnimationOpensBeforeTheFirstShot)
{
    arm(top, "T Laser");
    model_subsystem_info *tp = top->system_info;
    // The turret's definition gets the opening for this test only.
    struct restore {
        model_subsystem_info *tp;
        model_subsystem_info saved;
        ~restore()
        {
            tp->flags = saved.flags;
            tp->triggered_rotation_count = saved.triggered_rotation_count;
            tp->triggered_rotations = saved.triggered_rotations;
        }
    } restore_definition{tp, *tp};
    triggered_rotation opening;
    memset(&opening, 0, sizeof(opening));
    opening.type = ANIM_TRIGGER_TURRET_FIRING;
    opening.subtype = -1;
    opening.instance = -1;
    opening.time = 600;
    opening.start_sound = opening.loop_sound = opening.end_sound = -1;
    opening.angle = {0.0f, 0.0f, 0.5f};
    opening.velocity = {0.0f, 0.0f, 1.0f};
    opening.acceleration = {0.0f, 0.0f, 4.0f};
    tp->flags |= MSS_TRIGGERED;
    tp->triggered_rotation_count = 1;
    tp->triggered_rotations = &opening;

    const int enemy = spawn("T Fighter", 0, 421, 60, hostile_);
    aim_top_at(enemy);
    top->turret_next_target_check = timestamp(1000000);
    top->turret_next_fire_check = timestamp(0);
    turret_frame(top);
    // Opening: no shot until its time is up.
    EXPECT_EQ(top->turret_anim_state, 1);
    const int open_at = top->turret_anim_timer;
    ASSERT_GT(timestamp_until(open_at), 0);
    int first_shot = -1;
    for (int f = 0; f < 120 && first_shot < 0; f++) {
        world.step(1, 0.01f);
        top->turret_next_fire_check = timestamp(0);
        turret_frame(top);
        if (shots_of(top) > 0) {
            first_shot = timestamp_now();
        } else if (!timestamp_passed(open_at)) {
            EXPECT_EQ(top->turret_anim_state, 1) << f;
        }
    }
    ASSERT_GE(first_shot, 0);
    EXPECT_GE(first_shot, open_at);
    // Open now; the shot holds it open a little longer.
    EXPECT_EQ(top->turret_anim_state, 2);
    EXPECT_GT(timestamp_until(top->turret_anim_timer), 0);
    EXPECT_LE(timestamp_until(top->turret_anim_timer), 100);
    // No more shots: the ship's frame closes it once the timer has passed.
    top->turret_flags |= TURRET_FLAG_LOCKED;
    const int close_at = top->turret_anim_timer;
    for (int f = 0; f < 30 && top->turret_anim_state != 0; f++) {
        world.step(1, 0.01f);
        if (!timestamp_passed(close_at)) {
            EXPECT_EQ(top->turret_anim_state, 2) << f;
        }
    }
    EXPECT_EQ(top->turret_anim_state, 0);
    EXPECT_TRUE(timestamp_passed(close_at));
}
