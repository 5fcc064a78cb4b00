// The AI frame: what its steps give in one frame, the mode dispatcher's
// table, safety mode, warp-out with a blocked path and
// blocked engines, shockwave escapes, detour legs, the self-destruction of
// disabled wing ships, and two teams finding each other in the test world.
#include "ai/aigoals.h"
#include "ai/awacs.h"
#include "ai_world.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "physics/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The ship whose AI frame the test runs, as the frame hands it to the
// behaviours.
object *Frame_objp = nullptr;
}  // namespace

namespace {

class AiFrameTest : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        AiWorld::SetUp();
        saved_game_mode_ = game_mode;
        awacs_level_init();
    }
    void TearDown() override
    {
        game_mode = saved_game_mode_;
        Ai_enemy_objp = nullptr;
        AiWorld::TearDown();
    }
    void kill_subsystems(int objnum, int type)
    {
        ship *s = world.ship_of(objnum);
        for (ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
            if (ss->system_info->type == type) {
                ss->current_hits = 0.0f;
            }
        }
        ship_recalc_subsys_totals(s);
    }
    void repair_all(int objnum)
    {
        ship *s = world.ship_of(objnum);
        for (ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
            ss->current_hits = ss->max_hits;
        }
        ship_recalc_subsys_totals(s);
        s->flags &= ~SHIP_DISABLED;
    }
    int saved_game_mode_ = 0;
};

// One frame takes a new order and flies it: the goal step makes the attack
// the mode, the target upkeep finds the enemy and the chase sets a
// throttle. Playing dead, a detour leg and warp-out end the frame before
// the target upkeep and the mode.
TEST_F(AiFrameTest, OneFrameTakesAnOrderAndFliesIt)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int enemy = spawn("Test Fighter", 800.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    ai_clear_ship_goals(aip);
    aip->mode = AI_MODE_NONE;
    aip->target_obj = -1;
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_SHIP, 0, world.ship_of(enemy)->ship_name, aip);
    aip->last_throttle = -1.0f;
    flFrametime = 1.0f / 30.0f;
    ai_frame(me, flFrametime);
    EXPECT_EQ(aip->mode, AI_MODE_CHASE);
    EXPECT_EQ(aip->target_obj, enemy);
    EXPECT_EQ(Ai_enemy_objp, world.obj(enemy));
    EXPECT_GE(aip->last_throttle, 0.0f);
    // The upkeep between ran: the shields were managed and the target aged.
    EXPECT_FALSE(timestamp_passed(aip->shield_balance_stamp));
    EXPECT_GT(aip->target_age, 0.0f);

    // Playing dead ends the frame after the rearm upkeep: no target upkeep,
    // no throttle.
    ai_clear_ship_goals(aip);
    aip->mode = AI_MODE_PLAY_DEAD;
    aip->target_age = 0.0f;
    aip->last_throttle = -1.0f;
    ai_frame(me, flFrametime);
    EXPECT_EQ(aip->mode, AI_MODE_PLAY_DEAD);
    EXPECT_EQ(aip->target_age, 0.0f);
    EXPECT_EQ(aip->last_throttle, -1.0f);

    // A detour leg flies on after it, before any target upkeep.
    aip->mode = AI_MODE_CHASE;
    aip->flags |= AI_FLAG_DETOUR_LEG_1;
    aip->detour_point_1 = {0.0f, 0.0f, 3000.0f};
    aip->detour_start_stamp = timestamp_now();
    ai_frame(me, flFrametime);
    EXPECT_TRUE(aip->flags & AI_FLAG_DETOUR_LEG_1);
    EXPECT_EQ(aip->target_age, 0.0f);

    // Warp-out takes the whole frame: an order given meanwhile waits.
    aip->flags &= ~AI_FLAG_DETOUR_LEG_1;
    aip->mode = AI_MODE_WARP_OUT;
    aip->submode = WARP_OUT_SUB_START;
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_SHIP, 0, world.ship_of(enemy)->ship_name, aip);
    ai_frame(me, flFrametime);
    EXPECT_EQ(aip->mode, AI_MODE_WARP_OUT);
    EXPECT_EQ(aip->submode, WARP_OUT_SUB_CLEAR_PATH);
    EXPECT_EQ(aip->active_goal_index, GOAL_NO_ACTIVE);
    EXPECT_EQ(aip->target_age, 0.0f);
}

// Each mode runs its own behaviour: what one dispatch leaves in the AI
// record (throttle, mode), against a throttle of -1 before. In this bare
// world most behaviours lack what they work on (a ship to guard, a waypoint
// list, a bay path, a big ship to strafe) and give up, which shows that they
// ran: the modes the dispatcher has nothing for keep their mode. How each
// behaviour flies is tested in its own tests.
TEST_F(AiFrameTest, TheDispatcherTable)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int enemy = spawn("Test Fighter", 800.0f, 0.0f, 0.0f, hostile_);
    const int big = spawn("Test Corvette", 0.0f, 3000.0f, 0.0f, friendly_);
    struct row {
        int mode;
        int submode;
        bool with_enemy;
        bool big_ship;
        bool throttle_set;  // the mode's behaviour set a throttle
        int mode_after;
    };
    const row rows[] = {
        {AI_MODE_CHASE, CHASE_SUB_ATTACK, true, false, true, AI_MODE_CHASE},
        {AI_MODE_CHASE, CHASE_SUB_EVADE_WEAPON, false, false, false, AI_MODE_CHASE},
        {AI_MODE_CHASE, CHASE_SUB_ATTACK, false, false, true, AI_MODE_CHASE},
        {AI_MODE_CHASE, CHASE_SUB_ATTACK, false, true, false, AI_MODE_NONE},
        {AI_MODE_EVADE, 0, true, false, true, AI_MODE_EVADE},
        {AI_MODE_EVADE, 0, false, false, true, AI_MODE_EVADE},
        {AI_MODE_GET_BEHIND, 0, true, false, false, AI_MODE_GET_BEHIND},
        {AI_MODE_STAY_NEAR, 0, true, false, true, AI_MODE_STAY_NEAR},
        {AI_MODE_STILL, 0, true, false, false, AI_MODE_STILL},
        {AI_MODE_GUARD, 0, true, false, false, AI_MODE_NONE},
        {AI_MODE_AVOID, 0, true, false, false, AI_MODE_AVOID},
        {AI_MODE_WAYPOINTS, 0, true, false, false, AI_MODE_NONE},
        {AI_MODE_DOCK, 0, true, false, false, AI_MODE_DOCK},
        {AI_MODE_NONE, 0, true, false, false, AI_MODE_NONE},
        {AI_MODE_BIG_SHIP, 0, true, false, false, AI_MODE_BIG_SHIP},
        {AI_MODE_PATH, 0, true, false, false, AI_MODE_PATH},
        {AI_MODE_BE_REARMED, 0, true, false, false, AI_MODE_BE_REARMED},
        {AI_MODE_EVADE_WEAPON, 0, true, false, false, AI_MODE_EVADE_WEAPON},
        {AI_MODE_STRAFE, 0, true, false, false, AI_MODE_CHASE},
        {AI_MODE_STRAFE, 0, false, false, false, AI_MODE_NONE},
        {AI_MODE_PLAY_DEAD, 0, true, false, false, AI_MODE_PLAY_DEAD},
        {AI_MODE_BAY_EMERGE, 0, true, false, false, AI_MODE_NONE},
        {AI_MODE_BAY_DEPART, 0, true, false, false, AI_MODE_NONE},
        {AI_MODE_SENTRY_GUN, 0, true, false, false, AI_MODE_SENTRY_GUN},
        {AI_MODE_WARP_OUT, 0, true, false, false, AI_MODE_WARP_OUT},
        {AI_MODE_FLY_TO_SHIP, 0, true, false, false, AI_MODE_NONE},
        {22, 0, true, false, false, 22},
        {57, 0, true, false, false, 57},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " submode " << r.submode);
        const int objnum = r.big_ship ? big : me;
        ai_info *aip = world.ai_of(objnum);
        aip->mode = r.mode;
        aip->submode = r.submode;
        aip->threat_weapon_obj = -1;
        aip->last_throttle = -1.0f;
        aip->goal_obj = enemy;
        aip->goal_sig = world.obj(enemy)->signature;
        Frame_objp = world.obj(objnum);
        Ai_enemy_objp = r.with_enemy ? world.obj(enemy) : nullptr;
        ai_mode_dispatch(Frame_objp, aip, flFrametime);
        EXPECT_EQ(aip->last_throttle != -1.0f, r.throttle_set) << aip->last_throttle;
        EXPECT_EQ(aip->mode, r.mode_after);
    }
    // Chase without an enemy leaves weapon evasion once the threat is gone.
    ai_info *aip = world.ai_of(me);
    aip->mode = AI_MODE_CHASE;
    aip->submode = CHASE_SUB_EVADE_WEAPON;
    Frame_objp = world.obj(me);
    Ai_enemy_objp = nullptr;
    ai_mode_dispatch(Frame_objp, aip, flFrametime);
    EXPECT_EQ(aip->submode, CHASE_SUB_ATTACK);
    // Evade without an enemy veers right at half throttle.
    aip->mode = AI_MODE_EVADE;
    ai_mode_dispatch(Frame_objp, aip, flFrametime);
    EXPECT_FLOAT_EQ(aip->last_throttle, 0.5f);
}

TEST_F(AiFrameTest, SafetyPicksASpotAwayFromTheEnemiesAndCirclesIt)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    ai_info *aip = world.ai_of(me);
    // No enemy near: 100 ahead.
    ai_pick_safety_spot(world.obj(me));
    EXPECT_NEAR(aip->station_point.z, 100.0f, 1e-3f);
    // Two enemies within 1000 (and one beyond, ignored): 2000 beyond the
    // centre of their box, on the line from the ship.
    spawn("Test Fighter", 600.0f, 0.0f, 0.0f, hostile_);
    spawn("Test Bomber", 600.0f, 400.0f, 0.0f, hostile_);
    spawn("Test Fighter", -5000.0f, 0.0f, 0.0f, hostile_);
    spawn("Test Buoy", 0.0f, -300.0f, 0.0f, hostile_);  // no attacking class
    ai_pick_safety_spot(world.obj(me));
    // Centre (600, 200, 0); unit toward it (0.9487, 0.3162, 0).
    EXPECT_NEAR(aip->station_point.x, 600.0f + 2000.0f * 0.94868f, 0.5f);
    EXPECT_NEAR(aip->station_point.y, 200.0f + 2000.0f * 0.31623f, 0.5f);

    // The whole mode in the world: pick, go, hold within a ring about it.
    world.level_start();
    const int runner = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    ai_info *raip = world.ai_of(runner);
    raip->mode = AI_MODE_SAFETY;
    raip->submode = SAFETY_SUB_PICK_SPOT;
    world.step(1);
    EXPECT_EQ(raip->submode, SAFETY_SUB_GO_TO_SPOT);
    const vec3d spot = raip->station_point;
    world.step(30 * 30);
    EXPECT_EQ(raip->submode, SAFETY_SUB_HOLD_SPOT);
    float nearest = 1e9f;
    float farthest = 0.0f;
    for (int i = 0; i < 30 * 40; i++) {
        world.step(1);
        const float d = vec3d_dist(&world.obj(runner)->pos, &spot);
        nearest = d < nearest ? d : nearest;
        farthest = d > farthest ? d : farthest;
        // Circling speed: at most a quarter of the class's top speed.
        EXPECT_LE(raip->last_throttle, 0.25f + 1e-4f);
    }
    EXPECT_GT(farthest - nearest, 1.0f);  // it keeps moving
    EXPECT_LT(farthest, 600.0f);
}

TEST_F(AiFrameTest, WarpOutWaitsForTheDriveAndForAClearPath)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    ai_start_warp_out(world.obj(me), aip);
    ASSERT_EQ(aip->mode, AI_MODE_WARP_OUT);

    // Engines too weak to jump: the drive is blocked, the ship fights on.
    ::ship *s = world.ship_of(me);
    for (ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
        if (ss->system_info->type == SUBSYSTEM_ENGINE) {
            ss->current_hits = ss->max_hits * 0.2f;
        }
    }
    ship_recalc_subsys_totals(s);
    aip->target_age = 0.0f;
    world.step(3);
    EXPECT_TRUE(aip->flags & AI_FLAG_WARP_BLOCKED);
    EXPECT_EQ(aip->submode, WARP_OUT_SUB_START);
    // The rest of the frame ran: the target upkeep aged the target.
    EXPECT_GT(aip->target_age, 0.0f);

    // Repaired with a big ship right ahead: it holds still and turns up,
    // and the warp-out takes the whole frame.
    repair_all(me);
    const int wall = spawn("Test Corvette", 0.0f, 0.0f, 260.0f, friendly_);
    world.step(1);
    const float age = aip->target_age;
    world.step(1);
    EXPECT_FALSE(aip->flags & AI_FLAG_WARP_BLOCKED);
    EXPECT_EQ(aip->target_age, age);
    EXPECT_EQ(aip->submode, WARP_OUT_SUB_CLEAR_PATH);
    EXPECT_FLOAT_EQ(aip->last_throttle, 0.0f);
    // Once its nose points past the wall it leaves through the last
    // submodes.
    std::vector<int> seen = {aip->submode};
    float nose_up = 0.0f;
    for (int i = 0; i < 30 * 6 && aip->submode != WARP_OUT_SUB_WARPING; i++) {
        world.step(1);
        if (world.obj(me)) {
            nose_up = world.obj(me)->orient.fvec.y;
        }
        if (seen.back() != aip->submode) {
            seen.push_back(aip->submode);
        }
    }
    EXPECT_GT(nose_up, 0.05f);
    (void)wall;
    EXPECT_EQ(seen, (std::vector<int>{WARP_OUT_SUB_CLEAR_PATH, WARP_OUT_SUB_ACCELERATE, WARP_OUT_SUB_ENGAGE,
                                      WARP_OUT_SUB_WARPING}));
    // This world has no warp-effect art: the drive engaged, the ship left at
    // once.
    EXPECT_TRUE(!world.obj(me) || (world.obj(me)->flags & OBJ_FLAG_SHOULD_BE_DEAD));
}

TEST_F(AiFrameTest, AcceleratingToWarpBlendsTheVelocityTowardTheWarpSpeed)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    object *o = world.obj(me);
    aip->mode = AI_MODE_WARP_OUT;
    aip->submode = WARP_OUT_SUB_ACCELERATE;
    aip->warp_out_stamp = timestamp(4000);
    o->phys_info.vel = {0.0f, 0.0f, 50.0f};
    flFrametime = 0.25f;
    const float warp = ship_get_warpout_speed(o);
    ai_warp_out_step(o, flFrametime);
    EXPECT_NEAR(o->phys_info.vel.z, warp * 0.25f + 0.75f * 50.0f, 1e-3f);
    EXPECT_NEAR(o->phys_info.desired_vel.z, o->phys_info.vel.z, 1e-4f);
    EXPECT_EQ(aip->submode, WARP_OUT_SUB_ACCELERATE);
    for (int i = 0; i < 40 && aip->submode == WARP_OUT_SUB_ACCELERATE; i++) {
        ai_warp_out_step(o, flFrametime);
    }
    EXPECT_EQ(aip->submode, WARP_OUT_SUB_ENGAGE);
    EXPECT_LT(fabsf(vec3d_mag(&o->phys_info.vel) - warp), 2.0f);
}

TEST_F(AiFrameTest, ShipsFleeTheBlastOfADyingBigShip)
{
    const int near_one = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int far_one = spawn("Test Fighter", 0.0f, 0.0f, 2000.0f, friendly_);
    const int big = spawn("Test Corvette", 300.0f, 0.0f, 0.0f, hostile_);
    world.ai_of(near_one)->ai_class = 3;  // notices at once over a 1 s frame
    world.ai_of(far_one)->ai_class = 3;
    world.ship_of(big)->flags |= SHIP_DYING;
    ai_warn_ships_of_ship_shockwave(world.obj(big));
    EXPECT_TRUE(world.ai_of(near_one)->flags & AI_FLAG_SHOCKWAVE_SHIP);
    EXPECT_TRUE(world.ai_of(far_one)->flags & AI_FLAG_SHOCKWAVE_SHIP);
    EXPECT_FALSE(world.ai_of(big)->flags & AI_FLAG_SHOCKWAVE_SHIP);  // not small

    flFrametime = 1.0f;
    ai_info *aip = world.ai_of(near_one);
    ASSERT_TRUE(ai_avoid_shockwave(world.obj(near_one), aip, flFrametime));
    EXPECT_EQ(aip->shockwave_source_obj, big);
    vec3d escape;
    ASSERT_TRUE(ai_shockwave_escape_point(world.obj(near_one), aip, &escape));
    EXPECT_NEAR(escape.x, 300.0f - 50000.0f, 1.0f);
    // Beyond 1.5 x the outer radius (750) there is nothing to flee.
    ai_info *far_aip = world.ai_of(far_one);
    EXPECT_FALSE(ai_avoid_shockwave(world.obj(far_one), far_aip, flFrametime));
    EXPECT_FALSE(far_aip->flags & AI_FLAG_SHOCKWAVE_SHIP);
    EXPECT_TRUE(far_aip->flags & AI_FLAG_SHOCKWAVE_NOTICED);
}

TEST_F(AiFrameTest, NoticingAShockwaveIsAChancePerSecondByClass)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int big = spawn("Test Corvette", 300.0f, 0.0f, 0.0f, hostile_);
    world.ship_of(big)->flags |= SHIP_DYING;
    ai_info *aip = world.ai_of(me);
    struct row {
        int ai_class;
        float frametime;
        int low, high;  // noticed in this many of 400 tries (seeded)
    };
    const row rows[] = {{3, 1.0f, 400, 400}, {0, 1.0f, 70, 130}, {1, 1.0f, 165, 235}, {3, 0.25f, 70, 130}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.ai_class);
        srand(7);
        aip->ai_class = r.ai_class;
        flFrametime = r.frametime;
        int noticed = 0;
        for (int i = 0; i < 400; i++) {
            aip->flags = AI_FLAG_SHOCKWAVE_SHIP;
            aip->shockwave_source_obj = -1;
            noticed += ai_avoid_shockwave(world.obj(me), aip, flFrametime) ? 1 : 0;
        }
        EXPECT_GE(noticed, r.low);
        EXPECT_LE(noticed, r.high);
    }
    // A big ship never flees and forgets the warning.
    ai_info *big_aip = world.ai_of(big);
    big_aip->flags |= AI_FLAG_SHOCKWAVE_SHIP;
    EXPECT_FALSE(ai_avoid_shockwave(world.obj(big), big_aip, flFrametime));
    EXPECT_FALSE(big_aip->flags & AI_FLAG_SHOCKWAVE_SHIP);
}

// A torpedo with a blast wave warns the firer's team; a team-mate near its
// predicted blast flees along the torpedo's line, forward or back by which
// side of the blast it is on.
TEST_F(AiFrameTest, ShipsFleeTheBlastOfTheirOwnTeamsTorpedo)
{
    const int firer = spawn("Test Fighter", 0.0f, 500.0f, 0.0f, friendly_);
    const int ahead = spawn("Test Fighter", 0.0f, 0.0f, 100.0f, friendly_);
    const int behind = spawn("Test Fighter", 0.0f, 0.0f, -100.0f, friendly_);
    const int far_one = spawn("Test Fighter", 0.0f, 0.0f, 900.0f, friendly_);
    const int foe = spawn("Test Fighter", 0.0f, 0.0f, 50.0f, hostile_);
    const int torpedo = weapon_class_lookup_by_name("Test Torpedo");
    ASSERT_GE(torpedo, 0);
    weapon_class_info *wc = &Weapon_classes[torpedo];
    const float saved_speed = wc->shockwave.speed;
    const float saved_outer = wc->shockwave.outer_radius;
    wc->shockwave.speed = 100.0f;
    wc->shockwave.outer_radius = 200.0f;  // fled within 400 of the blast

    // Not a blast weapon: nobody is warned.
    ai_warn_team_of_weapon_shockwave(world.obj(firer), weapon_class_lookup_by_name("Test Rocket"));
    EXPECT_FALSE(world.ai_of(ahead)->flags & AI_FLAG_SHOCKWAVE_WEAPON);

    // A team-mate awaiting rearm is not warned, nor is the other team.
    world.ai_of(far_one)->flags |= AI_FLAG_AWAITING_REARM;
    ai_warn_team_of_weapon_shockwave(world.obj(firer), torpedo);
    EXPECT_TRUE(world.ai_of(ahead)->flags & AI_FLAG_SHOCKWAVE_WEAPON);
    EXPECT_TRUE(world.ai_of(behind)->flags & AI_FLAG_SHOCKWAVE_WEAPON);
    EXPECT_TRUE(world.ai_of(firer)->flags & AI_FLAG_SHOCKWAVE_WEAPON);
    EXPECT_FALSE(world.ai_of(far_one)->flags & AI_FLAG_SHOCKWAVE_WEAPON);
    EXPECT_FALSE(world.ai_of(foe)->flags & AI_FLAG_SHOCKWAVE_WEAPON);
    world.ai_of(far_one)->flags &= ~AI_FLAG_AWAITING_REARM;
    world.ai_of(far_one)->flags |= AI_FLAG_SHOCKWAVE_WEAPON;

    // No blast weapon in flight: the warning is dropped.
    {
        vec3d point;
        ai_info *aip = world.ai_of(ahead);
        EXPECT_FALSE(ai_shockwave_escape_point(world.obj(ahead), aip, &point));
        EXPECT_FALSE(aip->flags & AI_FLAG_SHOCKWAVE_WEAPON);
        aip->flags |= AI_FLAG_SHOCKWAVE_WEAPON;
    }

    // The torpedo at the origin, flying along +z, unguided: its blast is
    // predicted 1 ahead of it while more than 5 s of life remain.
    matrix forward = vmd_identity_matrix;
    const vec3d at = {0.0f, 0.0f, 0.0f};
    const int w = weapon_create(&at, &forward, torpedo, firer);
    ASSERT_GE(w, 0);
    obj_merge_created_list();
    weapon_instance *wp = &Weapons[obj_array[w].instance];
    wp->homing_object = &obj_used_list;

    struct row {
        int objnum;
        float lifeleft;
        bool flees;
        float escape_z;
    };
    const row rows[] = {
        {ahead, 10.0f, true, 50000.0f},    // ahead of the blast: on along its line
        {behind, 10.0f, true, -50000.0f},  // more than 30 behind: back along it
        {far_one, 10.0f, false, 0.0f},     // 900 away: outside twice the outer radius
        // With 1 s left the blast is predicted half a unit ahead; 20.5 behind
        // it is not yet "more than 30 behind".
        {spawn("Test Fighter", 0.0f, 0.0f, -20.0f, friendly_), 1.0f, true, 50000.0f},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.objnum);
        wp->lifeleft = r.lifeleft;
        ai_info *aip = world.ai_of(r.objnum);
        aip->flags |= AI_FLAG_SHOCKWAVE_WEAPON;
        aip->shockwave_source_obj = -1;
        vec3d point = {};
        EXPECT_EQ(ai_shockwave_escape_point(world.obj(r.objnum), aip, &point), r.flees);
        EXPECT_EQ(aip->shockwave_source_obj, w);
        if (r.flees) {
            EXPECT_NEAR(point.x, 0.0f, 1e-3f);
            EXPECT_NEAR(point.z, r.escape_z, 1e-2f);
        }
    }

    // A homing torpedo's blast is at its target ship: the ship that was out
    // of reach of the unguided blast is now beside the predicted one.
    wc->flags |= WCF_HOMING_HEAT;
    wp->homing_object = world.obj(foe);
    world.obj(foe)->pos = {0.0f, 0.0f, 800.0f};
    {
        ai_info *aip = world.ai_of(far_one);
        vec3d point;
        ASSERT_TRUE(ai_shockwave_escape_point(world.obj(far_one), aip, &point));
        EXPECT_NEAR(point.z, 50000.0f, 1e-2f);
        // "ahead" is now 700 from the predicted blast: out of its reach.
        ai_info *ahead_aip = world.ai_of(ahead);
        ahead_aip->shockwave_source_obj = -1;
        EXPECT_FALSE(ai_shockwave_escape_point(world.obj(ahead), ahead_aip, &point));
    }
    wc->flags &= ~WCF_HOMING_HEAT;

    // Flight taken over: the fleeing ship turns and throttles up.
    {
        flFrametime = 1.0f;
        ai_info *aip = world.ai_of(behind);
        aip->ai_class = 3;
        aip->flags = AI_FLAG_SHOCKWAVE_WEAPON;
        aip->shockwave_source_obj = -1;
        EXPECT_TRUE(ai_avoid_shockwave(world.obj(behind), aip, flFrametime));
        EXPECT_TRUE(aip->flags & AI_FLAG_SHOCKWAVE_NOTICED);
    }

    // The torpedo gone: its source no longer a weapon clears the warning.
    obj_delete(w);
    {
        ai_info *aip = world.ai_of(behind);
        vec3d point;
        EXPECT_FALSE(ai_shockwave_escape_point(world.obj(behind), aip, &point));
        EXPECT_FALSE(aip->flags & AI_FLAG_SHOCKWAVE_WEAPON);
        EXPECT_EQ(aip->shockwave_source_obj, -1);
    }
    wc->shockwave.speed = saved_speed;
    wc->shockwave.outer_radius = saved_outer;
}

TEST_F(AiFrameTest, DetourLegsEndAtTheirPointsOrTimeouts)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    ai_info *aip = world.ai_of(me);
    aip->flags |= AI_FLAG_DETOUR_LEG_1 | AI_FLAG_AVOIDING;
    aip->detour_point_1 = {0.0f, 0.0f, 20000.0f};
    aip->detour_point_2 = {0.0f, 20000.0f, 20000.0f};
    aip->detour_start_stamp = timestamp_now();
    world.step(30 * 14);
    EXPECT_TRUE(aip->flags & AI_FLAG_DETOUR_LEG_1);
    EXPECT_FALSE(aip->flags & AI_FLAG_AVOIDING);
    EXPECT_GT(world.obj(me)->pos.z, 100.0f);  // it flew toward the point
    world.step(30 * 2);
    EXPECT_FALSE(aip->flags & AI_FLAG_DETOUR_LEG_1);
    EXPECT_TRUE(aip->flags & AI_FLAG_DETOUR_LEG_2);
    world.step(30 * 13);
    EXPECT_TRUE(aip->flags & AI_FLAG_DETOUR_LEG_2);
    world.step(30 * 2);
    EXPECT_FALSE(aip->flags & (AI_FLAG_DETOUR_LEG_1 | AI_FLAG_DETOUR_LEG_2));

    // A point within half a second's flight ends the leg at once.
    object *o = world.obj(me);
    o->phys_info.speed = 50.0f;
    aip->flags |= AI_FLAG_DETOUR_LEG_1;
    aip->detour_start_stamp = timestamp_now();
    aip->detour_point_1 = o->pos;
    aip->detour_point_1.z += 20.0f;
    flFrametime = 1.0f / 30.0f;
    EXPECT_TRUE(ai_fly_detour(o, aip, flFrametime));
    EXPECT_TRUE(aip->flags & AI_FLAG_DETOUR_LEG_2);
}

TEST_F(AiFrameTest, ADisabledWingShipDestroysItselfOnlyInSinglePlayer)
{
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multiplayer" : "single player");
        world.level_start();
        const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, hostile_);
        world.ship_of(me)->wingnum = 0;
        kill_subsystems(me, SUBSYSTEM_ENGINE);
        ai_info *aip = world.ai_of(me);
        object *o = world.obj(me);
        game_mode = multi ? (game_mode | GM_MULTIPLAYER) : (game_mode & ~GM_MULTIPLAYER);
        flFrametime = 1.0f / 30.0f;
        ai_maybe_self_destruct(o, aip, flFrametime);
        if (multi) {
            EXPECT_EQ(aip->disabled_destruct_stamp, -1);
        } else {
            EXPECT_EQ(timestamp_until(aip->disabled_destruct_stamp), 90000);
        }
        const float hull = o->hull_strength;
        timestamp_advance(89.9f);
        ai_maybe_self_destruct(o, aip, flFrametime);
        EXPECT_FLOAT_EQ(o->hull_strength, hull);
        timestamp_advance(0.2f);
        ai_maybe_self_destruct(o, aip, flFrametime);
        if (multi) {
            EXPECT_FLOAT_EQ(o->hull_strength, hull);
        } else {
            EXPECT_LT(o->hull_strength, hull);
        }
        game_mode &= ~GM_MULTIPLAYER;
    }
}

TEST_F(AiFrameTest, RepairedShipsForgetTheCountdownAndLoneShipsHaveNone)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    kill_subsystems(me, SUBSYSTEM_WEAPONS);
    ai_maybe_self_destruct(world.obj(me), aip, flFrametime);
    EXPECT_EQ(aip->disabled_destruct_stamp, -1);  // in no wing
    world.ship_of(me)->wingnum = 2;
    ai_maybe_self_destruct(world.obj(me), aip, flFrametime);
    EXPECT_NE(aip->disabled_destruct_stamp, -1);
    repair_all(me);
    ai_maybe_self_destruct(world.obj(me), aip, flFrametime);
    EXPECT_EQ(aip->disabled_destruct_stamp, -1);
}

TEST_F(AiFrameTest, AFighterWithoutEnginesDiesWithinAboutASecondOfNinetyInTheWorld)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, hostile_);
    world.ship_of(me)->wingnum = 0;
    kill_subsystems(me, SUBSYSTEM_ENGINE);
    world.step(30 * 89);
    ASSERT_NE(world.ship_of(me), nullptr);
    EXPECT_FALSE(world.ship_of(me)->flags & SHIP_DYING);
    world.step(30 * 5);
    const ship *s = world.ship_of(me);
    EXPECT_TRUE(!s || (s->flags & SHIP_DYING));
}

TEST_F(AiFrameTest, TwoTeamsFindEachOtherAndAttack)
{
    std::vector<int> alpha, beta;
    for (int i = 0; i < 3; i++) {
        alpha.push_back(spawn("Test Fighter", 100.0f * (float)i, 0.0f, 0.0f, friendly_));
        beta.push_back(spawn("Test Fighter", 100.0f * (float)i, 0.0f, 2000.0f, hostile_));
    }
    for (int objnum : alpha) {
        world.ai_of(objnum)->mode = AI_MODE_CHASE;
    }
    for (int objnum : beta) {
        world.ai_of(objnum)->mode = AI_MODE_CHASE;
    }
    // Searches start within the skill level's delay (Medium: up to 9 s).
    world.step(30 * 10);
    for (int objnum : alpha) {
        const int t = world.ai_of(objnum)->target_obj;
        EXPECT_TRUE(t == beta[0] || t == beta[1] || t == beta[2]) << objnum;
        EXPECT_EQ(world.ai_of(objnum)->mode, AI_MODE_CHASE);
    }
    int attacks = 0;
    for (int objnum : beta) {
        const int t = world.ai_of(objnum)->target_obj;
        EXPECT_TRUE(t == alpha[0] || t == alpha[1] || t == alpha[2]) << objnum;
        attacks += ai_count_attackers(objnum);
    }
    EXPECT_EQ(attacks, 3);
}

}  // namespace
