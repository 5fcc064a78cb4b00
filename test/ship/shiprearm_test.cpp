// Rearming and repairing a ship docked with a support ship, frame by frame,
// against the estimate; and the small ship queries around it (threats, the
// eye, warping dock groups, jettison, a support ship on its way).

#include "support/test_world.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "object/objectdock.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using testworld::TestWorld;

// Length of one simulated frame in seconds, also used as the unit for timing tolerances.
const float Frame = 1.0f / 30.0f;

// Holds one Kestrel whose rearm the tests drive by calling the step function themselves; no
// support ship is created. The pointers belong to the world, so they are good only while the world
// and the ship last.
class ShipRearmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        // Mission_info is global and outlives the world, so the values are saved before they are
        // changed.
        saved_flags_ = Mission_info.flags;
        saved_hull_ceiling_ = Mission_info.support.hull_repair_ceiling;
        saved_subsys_ceiling_ = Mission_info.support.subsystem_repair_ceiling;
        // Hull repair is off unless a test switches it on, and both ceilings are 100 percent, so
        // by default neither limits a repair.
        Mission_info.flags = 0;
        Mission_info.support.hull_repair_ceiling = 100.0f;
        Mission_info.support.subsystem_repair_ceiling = 100.0f;
        objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Served");
        ASSERT_GE(objnum, 0);
        objp = world.obj(objnum);
        shipp = world.ship_of(objnum);
        aip = world.ai_of(objnum);
        ASSERT_TRUE(objp && shipp && aip);
    }
    void TearDown() override
    {
        Mission_info.flags = saved_flags_;
        Mission_info.support.hull_repair_ceiling = saved_hull_ceiling_;
        Mission_info.support.subsystem_repair_ceiling = saved_subsys_ceiling_;
        // One test makes its ship the player; the pointer must not outlast the world that owns the
        // object.
        player_obj = nullptr;
    }

    // Steps the rearm (the clock moving with it) until it lets go; the
    // seconds it took, or -1 when it had not finished within the limit.
    float run_until_done(float limit_seconds)
    {
        // A limit of 10 s allows about 300 frames. The frame on which the step reports the end is
        // counted in the returned time.
        for (int frame = 1; frame <= (int)(limit_seconds / Frame); frame++) {
            const int done = ship_rearm_repair_step(objp, Frame);
            // The clock moves by the same amount as the step is given. The spacing of loads and
            // the closing pause run on timestamps, so with a clock standing still they would not
            // pass.
            timestamp_advance(Frame);
            if (done) {
                return (float)frame * Frame;
            }
        }
        return -1.0f;
    }

    // Index of the bank holding the named weapon, -1 none.
    int primary_bank_of(const char *weapon)
    {
        const int wc = weapon_class_lookup_by_name(weapon);
        for (int i = 0; i < shipp->weapons.num_primary_banks; i++) {
            if (shipp->weapons.primary_bank_weapons[i] == wc) {
                return i;
            }
        }
        return -1;
    }
    // Finds the first subsystem of the type. The list is circular with its head inside the ship,
    // so the walk ends on reaching the head again, and an empty list gives null at once.
    ship_subsys *subsys_of_type(int type)
    {
        for (ship_subsys *ss = shipp->subsys_list.next; ss != &shipp->subsys_list; ss = ss->next) {
            if (ss->system_info && ss->system_info->type == type) {
                return ss;
            }
        }
        return nullptr;
    }

    TestWorld world;
    // These stay at -1 and null until SetUp has made the ship.
    int objnum = -1;
    object *objp = nullptr;
    ship *shipp = nullptr;
    ai_info *aip = nullptr;

private:
    int saved_flags_ = 0;
    float saved_hull_ceiling_ = 0.0f;
    float saved_subsys_ceiling_ = 0.0f;
};

TEST_F(ShipRearmTest, MissilesComeInLoadsOfFourAndTheShipIsLetGoAfterThePause)
{
    ship_weapon &sw = shipp->weapons;
    ASSERT_GE(sw.num_secondary_banks, 1);
    const int full = sw.secondary_bank_ammo[0];
    ASSERT_EQ(full, 12);  // 24 units of a 2-unit missile
    // Twelve missing missiles make three loads of four.
    sw.secondary_bank_ammo[0] = 0;
    shipp->cmeasure_count = 3;

    // Asked before the first step, because the estimate is worked out from what is missing at that
    // moment.
    const float estimate = ship_estimate_rearm_time(objp);
    // Two further loads one second apart after the first, and the pause.
    EXPECT_NEAR(estimate, 2.0f + 1.2f, 0.01f);

    EXPECT_EQ(ship_rearm_repair_step(objp, Frame), 0);
    EXPECT_EQ(sw.secondary_bank_ammo[0], 4);  // no start sound: the first load at once
    EXPECT_EQ(shipp->cmeasure_count, Ship_classes[shipp->ship_class].countermeasure_count);
    // The marker is cleared by the first load, so later loads have to wait for their interval.
    EXPECT_EQ(aip->rearm_secondary_start, 0);
    timestamp_advance(Frame);

    // The single step made above is one frame that run_until_done does not see, hence the added
    // Frame.
    const float taken = run_until_done(10.0f) + Frame;
    EXPECT_EQ(sw.secondary_bank_ammo[0], full);
    // Loads fall on frames, and the pause restarts on the frame of the
    // last load: a few frames either way.
    EXPECT_NEAR(taken, estimate, 6 * Frame);
    // Finished: the next rearm starts afresh.
    EXPECT_EQ(aip->rearm_secondary_start, 1);
    // A zero stamp means that no closing pause is running any more.
    EXPECT_EQ(aip->rearm_done_stamp, 0);
}

TEST_F(ShipRearmTest, BallisticRoundsComeInHundredsAtTheWeaponsRate)
{
    ASSERT_TRUE(Ship_classes[shipp->ship_class].flags & SCF_BALLISTIC_PRIMARIES);
    // The bank is looked up by weapon name, so the test does not depend on where the class table
    // places the gun.
    const int bank = primary_bank_of("Rail Gun");
    ASSERT_GE(bank, 0);
    ship_weapon &sw = shipp->weapons;
    const int full = sw.primary_bank_ammo[bank];
    ASSERT_EQ(full, 800);  // 400 units of half-unit rounds
    sw.primary_bank_ammo[bank] = 250;

    // 550 missing: six loads, five after the first, 0.05 s apart.
    const float estimate = ship_estimate_rearm_time(objp);
    // That is 0.25 s of loading and 1.2 s of pause, 1.45 s in all.
    EXPECT_NEAR(estimate, 5 * 0.05f + 1.2f, 0.01f);
    EXPECT_EQ(ship_rearm_repair_step(objp, Frame), 0);
    // One load of 100 rounds on top of 250. After five loads the bank holds 750, so the sixth may
    // add only 50.
    EXPECT_EQ(sw.primary_bank_ammo[bank], 350);
    timestamp_advance(Frame);
    const float taken = run_until_done(10.0f) + Frame;
    EXPECT_EQ(sw.primary_bank_ammo[bank], full);  // never past the full load
    // The 0.05 s interval is one and a half frames long, so loads land a little late on the next
    // frame; six frames, 0.2 s, leave room for that.
    EXPECT_NEAR(taken, estimate, 6 * Frame);
}

TEST_F(ShipRearmTest, ASubsystemIsRepairedBeforeAnyLoadAndEnginesRestoreTheShip)
{
    ship_subsys *engine = subsys_of_type(SUBSYSTEM_ENGINE);
    ASSERT_NE(engine, nullptr);
    engine->current_hits = 0.0f;
    // Changing the hits of one subsystem does not update the ship's totals; this call does, and it
    // is what marks the ship as disabled.
    ship_recalc_subsys_strengths(shipp);
    ASSERT_TRUE(shipp->flags & SHIP_DISABLED);
    // The test puts the ship into a drifting state by hand, to see the repair undo both the flag
    // and the time constant.
    objp->phys_info.flags |= PF_DEAD_DAMP;
    objp->phys_info.side_slip_time_const = 5.0f;
    // The empty bank gives the step something to load, so that its staying empty below means
    // something.
    shipp->weapons.secondary_bank_ammo[0] = 0;

    // Budget per second: 0.15 of the 180-point hull.
    const float per_frame = Frame * shipp->ship_max_hull_strength * 0.15f;
    EXPECT_EQ(ship_rearm_repair_step(objp, Frame), 0);
    // With 180 hull points the budget is 27 points a second, or 0.9 in one frame.
    EXPECT_NEAR(engine->current_hits, per_frame, 0.001f);
    // The total for all engines has to rise together with the single engine, or the two would
    // drift apart.
    EXPECT_NEAR(shipp->subsys_info[SUBSYSTEM_ENGINE].current_hits, per_frame, 0.001f);
    EXPECT_EQ(shipp->weapons.secondary_bank_ammo[0], 0);  // loading waits for the repair
    EXPECT_FALSE(shipp->flags & SHIP_DISABLED) << "any repair of an engine frees a disabled ship";
    EXPECT_FALSE(objp->phys_info.flags & PF_DEAD_DAMP);
    EXPECT_FLOAT_EQ(objp->phys_info.side_slip_time_const, Ship_classes[shipp->ship_class].damp);

    // Starts at 1 for the step already made above. The bound of 1000 ends the loop should the
    // engine never fill.
    int frames = 1;
    while (engine->current_hits < engine->max_hits && frames < 1000) {
        EXPECT_EQ(ship_rearm_repair_step(objp, Frame), 0);
        timestamp_advance(Frame);
        frames++;
    }
    EXPECT_FLOAT_EQ(engine->current_hits, engine->max_hits);
    // The last frame may need less than 0.9 points. It still counts as a frame, which is why the
    // division is rounded up, and the hits stop exactly at the maximum.
    EXPECT_EQ(frames, (int)std::ceil(engine->max_hits / per_frame));
    // The first step after the repair is complete brings the first load of four missiles.
    ship_rearm_repair_step(objp, Frame);
    EXPECT_EQ(shipp->weapons.secondary_bank_ammo[0], 4);
}

TEST_F(ShipRearmTest, ShieldsAndHullRiseToTheirCeilings)
{
    // Hull values are fractions of the maximum, while the ceiling is a percentage: 80 stands for
    // 0.8.
    struct row {
        int hull_flag;
        float ceiling;
        float hull_before;  // fraction of the maximum
        float hull_after;
    };
    const row rows[] = {
        {0, 100.0f, 0.5f, 0.5f},  // the mission does not repair hulls
        {1, 100.0f, 0.5f, 1.0f},
        {1, 80.0f, 0.5f, 0.8f},   // up to the ceiling only
        {1, 80.0f, 0.9f, 0.9f},   // above it: left alone
    };
    for (const row &r : rows) {
        Mission_info.flags = r.hull_flag ? MISSION_FLAG_SUPPORT_REPAIRS_HULL : 0;
        Mission_info.support.hull_repair_ceiling = r.ceiling;
        const float max_hull = shipp->ship_max_hull_strength;
        // All rows share one ship, so hull, shields and the pause stamp are set back for each row.
        objp->hull_strength = max_hull * r.hull_before;
        obj_set_shield_strength(objp, 0.0f);
        aip->rearm_done_stamp = 0;
        // Shields: 0.2 of the maximum a second, so 5 s from nothing.
        for (int i = 0; i < 30; i++) {
            // The clock is not advanced in this test and the return value is ignored: repair
            // amounts follow the frame time passed in, not the timestamps.
            ship_rearm_repair_step(objp, Frame);
        }
        // Thirty frames make one second, after which the shields stand at a fifth of their
        // maximum.
        EXPECT_NEAR(obj_get_shield_strength(objp), shipp->ship_max_shield_strength * 0.2f, 0.5f);
        // Six further seconds make seven in all. Shields need five, and half the hull at 0.15 a
        // second needs about 3.3, so both have reached their end value.
        for (int i = 0; i < 30 * 6; i++) {
            ship_rearm_repair_step(objp, Frame);
        }
        EXPECT_FLOAT_EQ(obj_get_shield_strength(objp), shipp->ship_max_shield_strength);
        EXPECT_NEAR(objp->hull_strength, max_hull * r.hull_after, 0.01f)
            << "flag " << r.hull_flag << " ceiling " << r.ceiling << " from " << r.hull_before;
    }
}

TEST_F(ShipRearmTest, WarpDriveLostBanksAndThePlayersCountdown)
{
    shipp->flags |= SHIP_WARP_BROKEN;
    ship_weapon &sw = shipp->weapons;
    const int class_banks = sw.num_primary_banks;
    ASSERT_EQ(class_banks, 2);
    // A lost bank shows in two places, the lower count and the -1 in its slot; the step has to
    // restore both from the ship class.
    sw.num_primary_banks = 1;
    sw.primary_bank_weapons[1] = -1;

    // The countdown belongs to the player's own ship, so the served ship must be player_obj for it
    // to move.
    player_obj = objp;
    Hud_rearm_countdown = 10.0f;
    // A long step of half a second: the countdown falls by the frame time, 10 - 0.5 = 9.5.
    ship_rearm_repair_step(objp, 0.5f);
    EXPECT_FALSE(shipp->flags & SHIP_WARP_BROKEN);
    EXPECT_EQ(sw.num_primary_banks, class_banks);
    EXPECT_EQ(sw.primary_bank_weapons[1], Ship_classes[shipp->ship_class].primary_bank_weapons[1]);
    EXPECT_FLOAT_EQ(Hud_rearm_countdown, 9.5f);

    // Another ship's rearm leaves the player's countdown alone.
    player_obj = nullptr;
    ship_rearm_repair_step(objp, 0.5f);
    EXPECT_FLOAT_EQ(Hud_rearm_countdown, 9.5f);
}

// Damage is added bit by bit and never undone, so each expected time builds on the ones above and
// the order of the blocks matters.
TEST_F(ShipRearmTest, EstimateAddsEveryTerm)
{
    Mission_info.flags = MISSION_FLAG_SUPPORT_REPAIRS_HULL;
    const float max_hull = shipp->ship_max_hull_strength;
    const float max_shield = shipp->ship_max_shield_strength;
    // Points repaired per second, 27 for a hull of 180. Hull and subsystem repairs are both
    // charged at this rate.
    const float rate = max_hull * 0.15f;
    ship_subsys *engine = subsys_of_type(SUBSYSTEM_ENGINE);
    ASSERT_NE(engine, nullptr);

    EXPECT_NEAR(ship_estimate_rearm_time(objp), 1.2f, 0.001f);  // nothing to do but the pause

    obj_set_shield_strength(objp, max_shield * 0.5f);
    // Half the shields at 0.2 of the maximum a second take 2.5 s.
    EXPECT_NEAR(ship_estimate_rearm_time(objp), 1.2f + 2.5f, 0.01f);

    objp->hull_strength = max_hull - 27.0f;
    // 27 missing points at 27 a second add one second, 4.7 s in all.
    EXPECT_NEAR(ship_estimate_rearm_time(objp), 1.2f + 2.5f + 27.0f / rate, 0.01f);

    engine->current_hits = engine->max_hits - 9.0f;
    // The 9 engine points join the 27 of the hull: 36 / 27 is about 1.33 s.
    EXPECT_NEAR(ship_estimate_rearm_time(objp), 1.2f + 2.5f + 36.0f / rate, 0.01f);

    // Hull repair off: the hull term goes.
    Mission_info.flags = 0;
    // The hull is still damaged, but only the 9 engine points count now, about 0.33 s.
    EXPECT_NEAR(ship_estimate_rearm_time(objp), 1.2f + 2.5f + 9.0f / rate, 0.01f);

    // A ship without shields at all adds no shield term (and divides by
    // nothing).
    shipp->ship_max_shield_strength = 0.0f;
    const float t = ship_estimate_rearm_time(objp);
    // Dividing by a shield maximum of 0 would give infinity or NaN, which the tolerance check
    // below would report less clearly.
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_NEAR(t, 1.2f + 9.0f / rate, 0.01f);
}

// ------------------------------------------------------------ small queries

class ShipQuerySmallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
    }
    // The view state lives in globals outside the world. It is set to plain values here, not to
    // saved ones, so a later test starts with no viewer and no slew.
    void TearDown() override
    {
        viewer_obj = nullptr;
        Viewer_mode = 0;
        free_look_angles = {0.0f, 0.0f, 0.0f};
        game_mode = GM_NORMAL;
    }
    TestWorld world;
};

TEST_F(ShipQuerySmallTest, ThreatLevelsFromMissilesAndLocks)
{
    const int target = world.create_ship("Heron", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Target");
    // The hunter is on the other team and 300 units behind the target.
    const int hunter = world.create_ship("Kestrel", {0.0f, 0.0f, -300.0f}, nullptr, 1, "Hunter");
    ASSERT_GE(target, 0);
    ASSERT_GE(hunter, 0);
    object *tobj = world.obj(target);
    EXPECT_EQ(ship_threat_level(tobj), 0);

    ai_info *haip = world.ai_of(hunter);
    // A lock counts only when three things hold together: this target, a lock old enough and a
    // distance within missile range. The blocks below take away the second and then the third.
    haip->target_obj = target;
    haip->aspect_lock_age = 0.5f;
    const float range = ship_get_secondary_weapon_range(world.ship_of(hunter));
    // The 300 units must lie within range, otherwise the level 1 expected next could not come from
    // the lock.
    ASSERT_GT(range, 300.0f);
    EXPECT_EQ(ship_threat_level(tobj), 1);
    haip->aspect_lock_age = 0.05f;  // barely begun
    EXPECT_EQ(ship_threat_level(tobj), 0);
    // The lock is made old enough again, so that the distance alone explains the next 0.
    haip->aspect_lock_age = 0.5f;
    // Placed 50 units beyond the range of the selected secondary weapon.
    world.obj(hunter)->pos.z = -(range + 50.0f);
    EXPECT_EQ(ship_threat_level(tobj), 0);

    // A heat-seeker homing on it outranks any lock.
    const int missile_class = weapon_class_lookup_by_name("Hornet Missile");
    const vec3d at = {0.0f, 0.0f, -100.0f};
    const int wobj = weapon_create(&at, &vmd_identity_matrix, missile_class, hunter, -1, 0, 0);
    ASSERT_GE(wobj, 0);
    // The target is set by hand, so no frame has to run for the missile to find it.
    Weapons[obj_array[wobj].instance].homing_object = tobj;
    EXPECT_EQ(ship_threat_level(tobj), 2);
    // A dumb rocket aimed at it is no homing threat.
    Weapons[obj_array[wobj].instance].weapon_info_index = weapon_class_lookup_by_name("Dart Rocket");
    // The hunter is still out of range, so no lock can hide the result for the rocket.
    EXPECT_EQ(ship_threat_level(tobj), 0);
}

TEST_F(ShipQuerySmallTest, DockGroupWalkFindsTheWarpingShip)
{
    const int a = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Home");
    const int b = world.create_ship("Coffer", {0.0f, 0.0f, 400.0f}, nullptr, 0, "Box");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    dock_link_objects(world.obj(a), 0, world.obj(b), 0);
    // The walk gathers its answer in this struct, so it starts zeroed and is zeroed again before
    // the second walk; an old result would otherwise be carried over.
    dock_walk_info walk = {};
    dock_evaluate_tree(world.obj(a), &walk, ship_dock_group_warping_check);
    EXPECT_FALSE(walk.results.bool_value);
    EXPECT_EQ(walk.results.objp_value, nullptr);

    // The flag is on the partner while the walk starts from the other ship, so the check must
    // reach beyond the object it starts with.
    world.ship_of(b)->flags |= SHIP_DEPART_WARP;
    walk = {};
    dock_evaluate_tree(world.obj(a), &walk, ship_dock_group_warping_check);
    EXPECT_TRUE(walk.results.bool_value);
    EXPECT_EQ(walk.results.objp_value, world.obj(b));
    // The link is undone while both objects still exist.
    dock_unlink_objects(world.obj(a), world.obj(b));
}

TEST_F(ShipQuerySmallTest, JettisonLetsGoLogsAndPushesAway)
{
    const int a = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Home");
    const int b = world.create_ship("Coffer", {0.0f, 0.0f, 400.0f}, nullptr, 0, "Box");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    dock_link_objects(world.obj(a), 0, world.obj(b), 0);
    // The log is emptied first, so an undocking entry found later must come from this jettison.
    mission_log_init();
    ship_jettison_docked(world.obj(a), world.obj(b));
    EXPECT_FALSE(dock_check_docked_with(world.obj(a), world.obj(b)));
    EXPECT_TRUE(mission_log_get_time(LOG_SHIP_UNDOCKED, "Home", "Box", nullptr));
    // The box lies straight ahead on the z axis, so a push along the line between the two ships
    // has no x or y part.
    const vec3d v = world.obj(b)->phys_info.vel;
    EXPECT_GT(v.z, 0.0f) << "pushed away from the ship";
    EXPECT_NEAR(v.x, 0.0f, 0.001f);
    EXPECT_NEAR(v.y, 0.0f, 0.001f);
}

TEST_F(ShipQuerySmallTest, NewAiClassTakesItsSkillValuesAndBecomesTheClassDefault)
{
    const int objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Pilot");
    ASSERT_GE(objnum, 0);
    const int elite = ai_class_lookup("Elite");
    ASSERT_GE(elite, 0);
    // Skill level and class defaults are globals that outlive the world; both are saved here and
    // put back at the end.
    const int saved_skill = game_skill_level;
    const int kestrel = world.ship_of(objnum)->ship_class;
    const int saved_default = Ship_classes[kestrel].ai_class;
    // The tables of an AI class hold one value per skill level, so level 3 selects the entries
    // compared below.
    game_skill_level = 3;
    // Takes the ship slot, not the object number. The ship class is altered as well as the ship,
    // which the last check of this block shows.
    ship_set_ai_class(world.obj(objnum)->instance, elite);
    const ai_info *aip = world.ai_of(objnum);
    EXPECT_EQ(aip->ai_class, elite);
    // The class index is kept twice, in the AI record and in the weapons, and the two must agree.
    EXPECT_EQ(world.ship_of(objnum)->weapons.ai_class, elite);
    EXPECT_FLOAT_EQ(aip->accuracy, Ai_classes[elite].accuracy[3]);
    EXPECT_FLOAT_EQ(aip->evasion, Ai_classes[elite].evasion[3]);
    EXPECT_FLOAT_EQ(aip->courage, Ai_classes[elite].courage[3]);
    EXPECT_FLOAT_EQ(aip->patience, Ai_classes[elite].patience[3]);
    EXPECT_EQ(Ship_classes[kestrel].ai_class, elite);  // later Kestrels start with it

    // Unknown classes and ships change nothing.
    ship_set_ai_class(world.obj(objnum)->instance, Num_ai_classes);
    ship_set_ai_class(-1, 0);
    EXPECT_EQ(aip->ai_class, elite);
    game_skill_level = saved_skill;
    Ship_classes[kestrel].ai_class = saved_default;
}

TEST_F(ShipQuerySmallTest, EtaTextOfADockingShipIsTheHudsEstimate)
{
    const int served = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Served");
    const int support = world.create_ship("Ferry", {0.0f, 0.0f, 1500.0f}, nullptr, 0, "Support 1");
    ASSERT_GE(served, 0);
    ASSERT_GE(support, 0);
    ai_info *aip = world.ai_of(support);
    aip->mode = AI_MODE_DOCK;
    aip->submode = 21;
    // The support ship's goal is the served ship, 1500 units away.
    aip->goal_obj = served;
    const int seconds = hud_support_eta_seconds(support);
    // An estimate of zero or less would make the comparison below prove nothing about the time.
    ASSERT_GT(seconds, 0);
    char want[16];
    // Minutes and seconds with two digits each: 75 seconds would read 01:15.
    snprintf(want, sizeof(want), "%02d:%02d", seconds / 60, seconds % 60);
    char buf[SHIP_ETA_TEXT_LENGTH];
    const char *text = ship_get_eta_text(buf, world.ship_of(support));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, want);
    // Past the approach (the final docking steps): no estimate.
    aip->submode = 26;
    // Mode and goal stay as they were; the submode alone decides that there is no text.
    EXPECT_EQ(ship_get_eta_text(buf, world.ship_of(support)), nullptr);
}

}  // namespace

// The eye of a model with an eye point, on our generated fighter.
TEST(ShipEye, FromTheModelsEyePointAndTheViewersSlew)
{
    TestWorld world;
    // This test uses the generated tables instead of the bundled data, because it needs a model
    // with a known eye point.
    testworld::write_fixture_tables(world);
    ASSERT_TRUE(world.start());
    world.level_start();
    const int objnum = world.create_ship("Test Fighter", {10.0f, 0.0f, 0.0f}, nullptr, 0, "Eye");
    ASSERT_GE(objnum, 0);
    object *objp = world.obj(objnum);
    vec3d pos;
    matrix orient;
    ship_get_eye(&pos, &orient, objp);
    // The eye is the ship's position plus the model's eye point: 10 in x comes from the ship, 0.5
    // in y and 2 in z from the model. The ship is not turned, so no rotation enters.
    EXPECT_NEAR(pos.x, 10.0f, 0.001f);
    EXPECT_NEAR(pos.y, 0.5f, 0.001f);
    EXPECT_NEAR(pos.z, 2.0f, 0.001f);
    EXPECT_NEAR(orient.fvec.z, 1.0f, 0.001f);

    // The viewer's slew turns the eye; another ship's eye is not slewed.
    viewer_obj = objp;
    Viewer_mode = 0;
    // The third angle turns the view sideways, in radians. Half a radian moves the forward vector
    // from (0, 0, 1) to about (0.48, 0, 0.88).
    free_look_angles = {0.0f, 0.0f, 0.5f};
    ship_get_eye(&pos, &orient, objp);
    EXPECT_NEAR(orient.fvec.x, std::sin(0.5f), 0.01f);
    EXPECT_NEAR(orient.fvec.z, std::cos(0.5f), 0.01f);
    // The angles stay at 0.5 while the viewer is cleared, so a straight view shows that the slew
    // applies only to the viewer's own object.
    viewer_obj = nullptr;
    ship_get_eye(&pos, &orient, objp);
    EXPECT_NEAR(orient.fvec.z, 1.0f, 0.001f);
    // There is no fixture here to clean up, so the test resets the global angles itself.
    free_look_angles = {0.0f, 0.0f, 0.0f};
}
