// Reactions of AI ships: the hit reaction by mode, bearing and hull, the
// limit on the player's attackers, guards engaging an attacker of their
// charge, the clean-up when a ship leaves, and the player's friendly-fire
// account over sequences of hits at each skill level.
#include "ai/ai_world.h"

#include "ai/aigoals.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "mission/missiongoals.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Runs the AI's hit, guard, retaliation and friendly-fire reactions on ships placed by hand, then
// reads the outcome from their AI records and the player's account. Tests place ships with a clean
// record, set the state a case needs, call one reaction directly and compare mode, submode, target
// and timers. The player's role lives in globals, so a ship has to be made the player before a
// reaction that looks at the player is called. The same globals outlast a test, which is why
// set-up zeroes the friendly-fire account and tear-down drops the player pointers. A derived
// fixture adds timed laser hits by the player, whose effect depends on the hits before them.
class AiReactTest : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        AiWorld::SetUp();
        // Player is created once and then kept by later tests, so the counters below are set back
        // by hand each time.
        if (!Player) {
            player_init();
        }
        Player->friendly_fire_hit_count = 0;
        Player->friendly_fire_total = 0.0f;
        Player->friendly_fire_recent = 0.0f;
        Player->friendly_fire_last_hit = 0;
        Player->friendly_fire_warning_time = 0;
        // Saved for TearDown. With the flag at 0 the player's ship is treated as flown by the
        // player, not by the AI.
        saved_player_ai_ = player_ai_controlled;
        player_ai_controlled = 0;
        game_mode = GM_NORMAL;
    }
    void TearDown() override
    {
        // These pointers refer to objects of the test world, so they are cleared before the base
        // class takes that world down.
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
        player_ai_controlled = saved_player_ai_;
        game_mode = GM_NORMAL;
        AiWorld::TearDown();
    }
    // Ties one ship to all the places that mark the player: the object flag and the three globals.
    // They have to name the same ship, because the reactions reach the player through different
    // ones. A later call repoints the globals but leaves the flag on the earlier ship.
    void make_player(int objnum)
    {
        player_obj = world.obj(objnum);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = world.ship_of(objnum);
        Player_ai = world.ai_of(objnum);
    }
    // A ship at pos facing +z on a team, with a clean AI record in mode.
    int ship_at(const char *cls, float x, float z, int team, int mode = AI_MODE_NONE)
    {
        // The height is fixed at 0, so x and z alone give the distances and bearings that the
        // cases rely on.
        const int objnum = spawn(cls, x, 0.0f, z, team);
        ai_info *aip = world.ai_of(objnum);
        aip->mode = mode;
        // A chaser starts in the attack submode, so a later evade submode can have come only from
        // the reaction under test. Other modes start at 0.
        aip->submode = mode == AI_MODE_CHASE ? CHASE_SUB_ATTACK : 0;
        aip->target_obj = -1;
        aip->target_sig = -1;
        aip->retarget_stamp = timestamp(0);
        aip->active_goal_index = GOAL_NO_ACTIVE;
        return objnum;
    }
    // A laser shot of the parent that sits at the hit ship.
    int shot_from(int parent, int at)
    {
        // The shot is placed at the hit ship's own position, so no flight has to be simulated. The
        // parent is what lets a reaction trace the hit back to the shooter.
        const int w = weapon_create(&world.obj(at)->pos, nullptr, weapon_class_lookup_by_name("Test Laser"), parent);
        EXPECT_GE(w, 0);
        return w;
    }
    // hitter: a ship that rammed the victim or a weapon object.
    void hit_by(int victim, int hitter)
    {
        // The hitter is read from obj_array, because it may be a weapon as well as a ship. The hit
        // position is the victim's centre, so the bearing of an attacker comes from where the
        // hitter or its parent is, not from the point of impact.
        ai_ship_hit(world.obj(victim), &obj_array[hitter], &world.obj(victim)->pos, -1, nullptr);
    }
    int saved_player_ai_ = 0;
};

// One row of the hit table: the victim's state before the hit and what is expected after it. The
// victim sits at the origin facing +z, so attacker_z 800 is a hit from ahead and -800 one from
// behind.
struct hit_case {
    const char *what;
    int mode;
    int submode;
    bool has_target;   // already chasing someone else
    float hull;        // fraction
    float attacker_z;  // attacker position along the victim's nose (victim at 0)
    int want_mode;
    int want_submode;  // -1: not checked
    bool retaliates;   // target becomes the attacker
    bool afterburner;
};

TEST_F(AiReactTest, HitReactionsByModeBearingAndHull)
{
    // The first two rows differ just in the sign of attacker_z, which isolates the bearing as the
    // cause of the afterburner. The rows that ignore hits use the same frontal attacker as the
    // first row, so there the mode alone makes the difference.
    const std::vector<hit_case> cases = {
        {"holding still, hit from the front: retaliates", AI_MODE_STILL, 0, false, 1.0f, 800.0f, AI_MODE_CHASE,
         CHASE_SUB_ATTACK, true, false},
        {"hit from behind lights the afterburner", AI_MODE_STILL, 0, false, 1.0f, -800.0f, AI_MODE_CHASE,
         CHASE_SUB_ATTACK, true, true},
        {"mode None does not react", AI_MODE_NONE, 0, false, 1.0f, 800.0f, AI_MODE_NONE, -1, false, false},
        {"healthy attacker keeps attacking its target", AI_MODE_CHASE, CHASE_SUB_ATTACK, true, 1.0f, 800.0f,
         AI_MODE_CHASE, CHASE_SUB_ATTACK, true, false},
        {"waypoints: a fighter breaks off", AI_MODE_WAYPOINTS, 0, false, 1.0f, 800.0f, AI_MODE_CHASE,
         CHASE_SUB_ATTACK, true, false},
        {"play dead ignores hits", AI_MODE_PLAY_DEAD, 0, false, 1.0f, 800.0f, AI_MODE_PLAY_DEAD, -1, false, false},
        {"warping out ignores hits", AI_MODE_WARP_OUT, 0, false, 1.0f, 800.0f, AI_MODE_WARP_OUT, -1, false, false},
        {"dock mode ignores hits", AI_MODE_DOCK, 0, false, 1.0f, 800.0f, AI_MODE_DOCK, -1, false, false},
        {"safety restarts its spot", AI_MODE_SAFETY, SAFETY_SUB_HOLD_SPOT, false, 1.0f, 800.0f, AI_MODE_SAFETY,
         SAFETY_SUB_PICK_SPOT, false, false},
    };
    for (const hit_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with a fresh level, so ships and AI state of the row before cannot
        // influence the reaction.
        world.level_start();
        const int victim = ship_at("Test Fighter", 0.0f, 0.0f, friendly_, c.mode);
        const int attacker = ship_at("Test Fighter", 0.0f, c.attacker_z, hostile_);
        const int other = ship_at("Test Fighter", 3000.0f, 3000.0f, hostile_);
        ai_info *aip = world.ai_of(victim);
        aip->submode = c.submode;
        // Puts the start of the submode ten seconds into the past, so the victim does not look as
        // if it had just entered it.
        aip->submode_start = mission_time - F1_0 * 10;
        if (c.has_target) {
            // The victim's target before the hit is the attacker itself. In that row a true
            // retaliates therefore means that the target is kept, and the checks for a newly
            // started reaction further down are skipped.
            ai_set_target(aip, attacker);
        }
        (void)other;
        world.obj(victim)->hull_strength = world.ship_of(victim)->ship_max_hull_strength * c.hull;
        world.ship_of(victim)->afterburner_fuel = 100.0f;
        // A burner on the class and a pilot whose class may always use it,
        // so that only the bearing decides.
        ship_class_info *sci = &Ship_classes[world.ship_of(victim)->ship_class];
        // The class record is shared by all ships of the class, so the added flag is taken off
        // again right after the hit, before the results are compared.
        const uint saved_class_flags = sci->flags;
        sci->flags |= SCF_AFTERBURNER;
        aip->ai_class = ai_class_lookup("Legend");
        // Guards the meaning of the rows that expect no afterburner: without this check they would
        // also pass when the victim was unable to burn at all.
        ASSERT_TRUE(ai_may_use_afterburner(world.obj(victim), aip));
        hit_by(victim, attacker);
        sci->flags = saved_class_flags;
        EXPECT_EQ(aip->mode, c.want_mode);
        if (c.want_submode >= 0) {
            EXPECT_EQ(aip->submode, c.want_submode);
        }
        EXPECT_EQ(aip->target_obj == attacker, c.retaliates);
        // A victim that had no target is interrupted by the hit. Its goal slot is then reserved,
        // which marks the chase as a reaction and not as the work of a goal.
        if (c.retaliates && !c.has_target) {
            EXPECT_EQ(aip->active_goal_index, GOAL_ACTIVE_RESERVED);
            EXPECT_EQ(aip->resume_submode, c.mode);
            EXPECT_EQ(aip->last_attacker_obj, attacker);
        }
        EXPECT_EQ((world.obj(victim)->phys_info.flags & PF_AFTERBURNER_ON) != 0, c.afterburner);
        if (c.afterburner) {
            // The burn is a short kick: the off time is exactly half a second of fixed-point
            // mission time after the hit.
            EXPECT_EQ(aip->afterburner_off_time, mission_time + F1_0 / 2);
        }
    }
}

TEST_F(AiReactTest, AWoundedChaserEvadesAndARearmIsAbortedBelowThirtyPercent)
{
    const int victim = ship_at("Test Fighter", 0.0f, 0.0f, friendly_, AI_MODE_CHASE);
    const int attacker = ship_at("Test Fighter", 0.0f, 800.0f, hostile_);
    ai_info *aip = world.ai_of(victim);
    ai_set_target(aip, attacker);
    // A quarter of the hull is below the 30 percent mark. The attacker is already the target, so
    // what changes is the way of fighting and not the enemy.
    world.obj(victim)->hull_strength = world.ship_of(victim)->ship_max_hull_strength * 0.25f;
    // With all four shield quadrants empty, no remaining shield can make up for the weak hull.
    for (int q = 0; q < 4; q++) {
        world.obj(victim)->shield_quadrant[q] = 0.0f;
    }
    aip->flags |= AI_FLAG_AWAITING_REARM;
    hit_by(victim, attacker);
    EXPECT_EQ(aip->submode, CHASE_SUB_EVADE);
    EXPECT_FALSE(aip->flags & AI_FLAG_AWAITING_REARM);
    EXPECT_TRUE(timestamp_is_set(aip->rearm_check_stamp));
    // Timestamps count milliseconds, so the next rearm check lies about 30 s ahead. The bound of
    // 29000 leaves a second of slack for time that passes during the test.
    EXPECT_GT(timestamp_until(aip->rearm_check_stamp), 29000);
}

TEST_F(AiReactTest, AProtectedShipsShotMakesAnUnoccupiedFighterEvade)
{
    const int victim = ship_at("Test Fighter", 0.0f, 0.0f, friendly_, AI_MODE_WAYPOINTS);
    const int shooter = ship_at("Test Fighter", 0.0f, 800.0f, hostile_);
    // The flag goes on the shooter and not on the shot, so the reaction has to look it up through
    // the weapon's parent.
    world.obj(shooter)->flags |= OBJ_FLAG_PROTECTED;
    const int shot = shot_from(shooter, victim);
    ai_info *aip = world.ai_of(victim);
    hit_by(victim, shot);
    EXPECT_EQ(aip->mode, AI_MODE_EVADE_WEAPON);
    // The evasion is temporary: the old mode is remembered, and the end stamp checked below lies
    // more than 14 s ahead.
    EXPECT_EQ(aip->resume_mode, AI_MODE_WAYPOINTS);
    EXPECT_EQ(aip->active_goal_index, GOAL_ACTIVE_RESERVED);
    EXPECT_GT(timestamp_until(aip->mode_end_stamp), 14000);
    // This is the point of the protection: the fighter dodges the shot but does not take the
    // protected ship as its target.
    EXPECT_EQ(aip->target_obj, -1);
    obj_delete(shot);

    // The same shot from an unprotected ship: the fighter turns on it.
    world.obj(shooter)->flags &= ~OBJ_FLAG_PROTECTED;
    // The first hit left the fighter evading with a reserved goal slot. Both are set back so that
    // the second shot again meets an unoccupied fighter and the missing flag is the difference
    // that counts.
    aip->mode = AI_MODE_WAYPOINTS;
    aip->active_goal_index = GOAL_NO_ACTIVE;
    const int shot2 = shot_from(shooter, victim);
    hit_by(victim, shot2);
    EXPECT_EQ(aip->mode, AI_MODE_CHASE);
    EXPECT_EQ(aip->target_obj, shooter);
    obj_delete(shot2);
}

TEST_F(AiReactTest, GuardsEngageAnAttackerOfTheirCharge)
{
    const int charge = ship_at("Test Corvette", 0.0f, 0.0f, friendly_);
    const int guard = ship_at("Test Fighter", 300.0f, 0.0f, friendly_);
    const int attacker = ship_at("Test Fighter", 0.0f, 1500.0f, hostile_);
    ai_info *gaip = world.ai_of(guard);
    // Guard duty is started through the real AI call, so the guard is linked to its charge in the
    // way the hit reaction looks for it.
    ai_start_guard_ship(world.obj(guard), world.obj(charge));
    ASSERT_EQ(gaip->mode, AI_MODE_GUARD);
    // The hit lands on the charge alone. The guard, 300 to the side, is not touched, so its change
    // of mode shows that the news of an attack is passed on to guards.
    hit_by(charge, attacker);
    EXPECT_EQ(gaip->mode, AI_MODE_CHASE);
    EXPECT_EQ(gaip->target_obj, attacker);
    // The reserved goal slot and this remembered mode together let the guard return to its duty
    // once the chase is over.
    EXPECT_EQ(gaip->resume_mode, AI_MODE_GUARD);
    EXPECT_EQ(gaip->active_goal_index, GOAL_ACTIVE_RESERVED);

    // The threat scan finds an enemy closing on the charge.
    world.level_start();
    const int charge2 = ship_at("Test Corvette", 0.0f, 0.0f, friendly_);
    const int guard2 = ship_at("Test Fighter", 300.0f, 0.0f, friendly_);
    const int raider = ship_at("Test Fighter", 0.0f, 900.0f, hostile_);
    ai_start_guard_ship(world.obj(guard2), world.obj(charge2));
    // Nobody has been hit in this level. The guard has to find the raider, 900 from the charge, by
    // the scan alone.
    ai_guard_threat_scan(world.obj(guard2));
    const int type = Ship_classes[world.ship_of(raider)->ship_class].ship_type;
    // Whether the scan picks the raider depends on the ship type table, so the expected answer is
    // computed from it. If the raider has no type, or its type lacks the flag, the guard must
    // leave it alone.
    const bool counted = type >= 0 && (Ship_types[type].ai_flags & STI_AI_GUARDS_ATTACK);
    EXPECT_EQ(world.ai_of(guard2)->target_obj == raider, counted);
}

TEST_F(AiReactTest, ThePlayersAttackerLimitReleasesTheNearestAttacker)
{
    const int player = ship_at("Test Fighter", 0.0f, 0.0f, friendly_);
    make_player(player);
    // The limit comes from the mission's AI profile for the current skill level, so the test
    // follows the data and holds for other limits as well.
    const int limit = Mission_info.ai_profile->max_player_attackers[game_skill_level];
    std::vector<int> chasers;
    for (int i = 0; i < limit; i++) {
        // Fills the limit exactly, at distances 1000, 1500, 2000 and so on. The first chaser is
        // therefore the nearest to the player and the one expected to give way.
        const int c = ship_at("Test Fighter", 0.0f, 1000.0f + 500.0f * (float)i, hostile_, AI_MODE_CHASE);
        world.ai_of(c)->target_obj = player;
        // The signature is set along with the object number, as the pair identifies the player's
        // ship even if an object slot is used again.
        world.ai_of(c)->target_sig = world.obj(player)->signature;
        chasers.push_back(c);
    }
    const int newcomer = ship_at("Test Fighter", 0.0f, 5000.0f, hostile_, AI_MODE_NONE);
    ai_retaliate(world.ai_of(newcomer), world.obj(player));
    EXPECT_EQ(world.ai_of(newcomer)->target_obj, player);
    EXPECT_EQ(world.ai_of(newcomer)->mode, AI_MODE_CHASE);
    // With a limit of 0 there are no chasers, and chasers[0] would read past the end of an empty
    // vector.
    if (limit > 0) {
        // The nearest one backs off and ignores the player for 20 to 29 s.
        ai_info *near = world.ai_of(chasers[0]);
        EXPECT_EQ(near->target_obj, -1);
        EXPECT_EQ(near->ignore_obj, player);
        EXPECT_TRUE(near->flags & AI_FLAG_IGNORE_EXPIRES);
        const int left = timestamp_until(near->ignore_end_stamp);
        // The lower bound is a second below the shortest ignore time, to allow for time that
        // passes between the call and this check.
        EXPECT_GE(left, 19000);
        EXPECT_LE(left, 29000);
    }
    // One more above the limit does not attack at all.
    const int extra = ship_at("Test Fighter", 0.0f, 7000.0f, hostile_, AI_MODE_NONE);
    // Puts the released chaser back on the player too. Together with the newcomer that makes one
    // attacker more than the limit allows: with a limit of 3, three chasers and the newcomer are
    // four.
    for (int c : chasers) {
        world.ai_of(c)->target_obj = player;
        world.ai_of(c)->mode = AI_MODE_CHASE;
    }
    ai_retaliate(world.ai_of(extra), world.obj(player));
    EXPECT_NE(world.ai_of(extra)->target_obj, player);
}

// A released attacker that had left its guard duty for the player goes back
// to guarding when its charge is far from the ship about to attack the
// player (and from the frame's enemy); near that ship it only backs off.
TEST_F(AiReactTest, AReleasedGuardReturnsWhenItsChargeIsFarFromTheNewAttacker)
{
    struct release_case {
        const char *what;
        float charge_x, charge_z;  // the newcomer sits at (0, 5000)
        bool back_to_guard;
    };
    // The newcomer at (0, 5000) is about 20600 away from the first charge and 100 away from the
    // second. The two rows thus lie far on either side of whatever distance decides.
    const release_case cases[] = {
        {"charge far from the newcomer", 20000.0f, 0.0f, true},
        {"charge beside the newcomer", 0.0f, 5100.0f, false},
    };
    for (const release_case &c : cases) {
        const int player = ship_at("Test Fighter", 0.0f, 0.0f, friendly_);
        make_player(player);
        const int limit = Mission_info.ai_profile->max_player_attackers[game_skill_level];
        // Stops the test before chasers[0] is used, since a limit of 0 would leave the vector
        // empty.
        ASSERT_GT(limit, 0);
        const int charge = ship_at("Test Fighter", c.charge_x, c.charge_z, hostile_);
        std::vector<int> chasers;
        for (int i = 0; i < limit; i++) {
            const int a = ship_at("Test Fighter", 0.0f, 1000.0f + 500.0f * (float)i, hostile_, AI_MODE_CHASE);
            world.ai_of(a)->target_obj = player;
            world.ai_of(a)->target_sig = world.obj(player)->signature;
            chasers.push_back(a);
        }
        // The nearest attacker left its guard duty to chase the player.
        ai_info *guard = world.ai_of(chasers[0]);
        // These four values together look like an interrupted guard duty: a reserved goal slot,
        // the mode to go back to, and the charge with its signature.
        guard->active_goal_index = GOAL_ACTIVE_RESERVED;
        guard->resume_mode = AI_MODE_GUARD;
        guard->guard_obj = charge;
        guard->guard_sig = world.obj(charge)->signature;
        const int newcomer = ship_at("Test Fighter", 0.0f, 5000.0f, hostile_, AI_MODE_NONE);
        ai_retaliate(world.ai_of(newcomer), world.obj(player));
        EXPECT_EQ(world.ai_of(newcomer)->target_obj, player) << c.what;
        if (c.back_to_guard) {
            EXPECT_EQ(guard->mode, AI_MODE_GUARD) << c.what;
            EXPECT_EQ(guard->submode, GUARD_SUB_STATION) << c.what;
        } else {
            // Beside the newcomer the released ship still loses its target, but it is not sent
            // back to its charge.
            EXPECT_NE(guard->mode, AI_MODE_GUARD) << c.what;
            EXPECT_EQ(guard->target_obj, -1) << c.what;
        }
    }
}

TEST_F(AiReactTest, AGoneShipIsNobodysTargetGoalOrCharge)
{
    const int gone = ship_at("Test Fighter", 0.0f, 0.0f, hostile_);
    const int a = ship_at("Test Fighter", 100.0f, 0.0f, friendly_, AI_MODE_CHASE);
    const int b = ship_at("Test Fighter", 200.0f, 0.0f, friendly_);
    ai_info *aa = world.ai_of(a);
    ai_info *bb = world.ai_of(b);
    // The two ships refer to the leaving one in different ways: this one as target and last
    // attacker, the other as goal object and guarded ship. Each kind of reference is checked on
    // its own below.
    ai_set_target(aa, gone);
    aa->enemy_scan_time = F1_0 * 100;
    aa->active_goal_index = GOAL_ACTIVE_RESERVED;
    aa->last_attacker_obj = gone;
    bb->goal_obj = gone;
    bb->guard_obj = gone;
    // The clean-up takes the ship's instance and not its object number. The object still exists at
    // this point, so the references are cleared by this call and not by a deletion.
    ai_ship_gone(world.obj(gone)->instance);
    EXPECT_EQ(aa->target_obj, -1);
    EXPECT_EQ(aa->active_goal_index, GOAL_NO_ACTIVE);
    EXPECT_EQ(aa->last_attacker_obj, -1);
    EXPECT_EQ(bb->goal_obj, -1);
    EXPECT_EQ(bb->guard_obj, -1);
}

// ------------------------------------------------------------ friendly fire

class FriendlyFireTest : public AiReactTest {
protected:
    // The player's ship has to exist before the first hit, because each shot is created with it as
    // parent. The clock starts at 100 s, the time that most hits here use.
    void SetUp() override
    {
        AiReactTest::SetUp();
        player_ = ship_at("Test Fighter", 0.0f, 0.0f, friendly_);
        make_player(player_);
        mission_time = F1_0 * 100;
    }
    // One laser hit by the player on victim at mission time t (seconds).
    void hit_at(int victim, float t)
    {
        // The clock is set, not advanced, so the gap between two calls is exactly the difference
        // of their times. Hits at 100 and then at 110 are 10 s apart, and two at 100 happen at
        // once.
        mission_time = fl2f(t);
        const int shot = shot_from(player_, victim);
        // The test world hands out ships only; the shot is a weapon object.
        ai_player_friendly_fire(world.obj(player_), world.obj(victim), &obj_array[shot]);
        // Deleted at once, so that series of hits do not fill the object list with shots.
        obj_delete(shot);
    }
    // The weight that the ship type table gives to hits on this victim, or 1 for a class without a
    // type. Expected values are built from it, so they follow the table.
    float ff_factor(int victim)
    {
        const int type = Ship_classes[world.ship_of(victim)->ship_class].ship_type;
        return type >= 0 ? Ship_types[type].ff_multiplier : 1.0f;
    }
    int player_ = -1;
};

TEST_F(FriendlyFireTest, HitsAddTheirWeightedDamageCappedByTheRecentShare)
{
    const int pal = ship_at("Test Fighter", 0.0f, 200.0f, friendly_);
    // With a weight of 0 the hits would add nothing, and the cap below would pass without being
    // tested.
    ASSERT_GT(ff_factor(pal), 0.0f);
    const float d = 10.0f * ff_factor(pal) / 5.0f;  // not the player's target: a fifth
    hit_at(pal, 100.0f);
    EXPECT_EQ(Player->friendly_fire_hit_count, 1);
    EXPECT_NEAR(Player->friendly_fire_total, d, 1e-4f);
    // Many hits at once add at most 20 together.
    for (int i = 0; i < 30; i++) {
        hit_at(pal, 100.0f);
    }
    EXPECT_LE(Player->friendly_fire_total, 20.0f + 1e-4f);
    // With a weight of 1 a hit off target adds 10 / 5 = 2, so 31 hits would add 62. The recent
    // share stops them at 20.
    EXPECT_NEAR(Player->friendly_fire_recent, std::min(20.0f, 31 * d), 1e-3f);

    // The player's own target counts whole.
    Player->friendly_fire_total = 0.0f;
    // After the series above the recent share may stand at its cap of 20, and a further hit would
    // then add nothing. It is emptied so that the next hit shows its full weight.
    Player->friendly_fire_recent = 0.0f;
    Player->friendly_fire_hit_count = 0;
    Player_ai->target_obj = pal;
    hit_at(pal, 100.0f);
    EXPECT_NEAR(Player->friendly_fire_total, 10.0f * ff_factor(pal), 1e-4f);

    // After 10 s without a friendly hit the account drops by the seconds
    // passed and the count by half of them; after more than 60 s it starts over.
    Player->friendly_fire_recent = 0.0f;
    Player->friendly_fire_total = 30.0f;
    Player->friendly_fire_hit_count = 8;
    hit_at(pal, 110.0f);
    // The last hit was at 100 s, so 10 s have passed: 30 drops to 20 before the new hit is added.
    // The count goes from 8 to 3 by half of those seconds, and this hit makes it 4.
    EXPECT_NEAR(Player->friendly_fire_total, 20.0f + std::min(20.0f, 10.0f * ff_factor(pal)), 1e-3f);
    EXPECT_EQ(Player->friendly_fire_hit_count, 8 - 5 + 1);
    Player->friendly_fire_recent = 0.0f;
    // This is 90 s after the hit at 110, beyond the 60 s limit, so nothing of the old account is
    // left and the count is 1.
    hit_at(pal, 200.0f);
    EXPECT_EQ(Player->friendly_fire_hit_count, 1);
    EXPECT_NEAR(Player->friendly_fire_total, std::min(20.0f, 10.0f * ff_factor(pal)), 1e-3f);
}

TEST_F(FriendlyFireTest, ABigShipsHullWeighsItsHitsDown)
{
    // 5000 hull: a fifth of the damage, and a fifth again off target.
    const int big = ship_at("Test Corvette", 0.0f, 2000.0f, friendly_);
    const float hull = world.ship_of(big)->ship_max_hull_strength;
    // The weighing divides by the hull in thousands, so a hull above 1000 is needed for the hit to
    // count less.
    ASSERT_GT(hull, 1000.0f);
    if (ff_factor(big) <= 0.0f) {
        GTEST_SKIP() << "the corvette's type takes no friendly-fire account";
    }
    Player_ai->target_obj = big;
    hit_at(big, 100.0f);
    // The corvette is the player's target, so the fifth for hits off target does not apply. With a
    // hull of 5000 and a weight of 1 this gives 10 / 5 = 2.
    EXPECT_NEAR(Player->friendly_fire_total, 10.0f * ff_factor(big) / (hull / 1000.0f), 1e-4f);
}

TEST_F(FriendlyFireTest, TheTraitorThresholdFollowsTheSkillLevel)
{
    const struct {
        int skill;
        // In these rows the threshold falls by 16.6667 for each skill level: 150 - 2 * 16.6667 is
        // 116.6667, and 150 - 4 * 16.6667 is 83.3333.
        float threshold;
    } levels[] = {{0, 150.0f}, {2, 116.6667f}, {4, 83.3333f}};
    for (const auto &l : levels) {
        SCOPED_TRACE(l.skill);
        game_skill_level = l.skill;
        world.level_start();
        player_ = ship_at("Test Fighter", 0.0f, 0.0f, friendly_);
        make_player(player_);
        const int pal = ship_at("Test Fighter", 0.0f, 200.0f, friendly_);
        Player_ai->target_obj = pal;
        const float d = 10.0f * ff_factor(pal);
        ASSERT_GT(d, 0.0f);
        // Just below the threshold after this hit: still friends.
        Player->friendly_fire_hit_count = 0;
        Player->friendly_fire_recent = 0.0f;
        // At skill 0 with a weight of 1 the account starts at 139.99. The first hit brings it to
        // 149.99, just under 150, and the second to 159.99, which makes the player a traitor.
        Player->friendly_fire_total = l.threshold - d - 0.01f;
        hit_at(pal, 100.0f);
        EXPECT_EQ(Player_ship->team, friendly_);
        // The next one crosses it.
        Player->friendly_fire_recent = 0.0f;
        hit_at(pal, 100.0f);
        EXPECT_EQ(Player_ship->team, Iff_traitor);
    }
}

TEST_F(FriendlyFireTest, MultiplayerOrTheMissionFlagKeepTheAccountUnchanged)
{
    const int pal = ship_at("Test Fighter", 0.0f, 200.0f, friendly_);
    Mission_info.flags |= MISSION_FLAG_NO_TRAITOR;
    hit_at(pal, 100.0f);
    EXPECT_EQ(Player->friendly_fire_hit_count, 0);
    // Clearing the mission flag first leaves multiplayer as the one reason for the next hit to be
    // ignored.
    Mission_info.flags = 0;
    game_mode = GM_MULTIPLAYER;
    hit_at(pal, 100.0f);
    EXPECT_EQ(Player->friendly_fire_hit_count, 0);
    // Back to a normal game, so that the hit on an enemy is ignored because of its team and not
    // because of the game mode.
    game_mode = GM_NORMAL;
    // Hits on enemies never count.
    const int foe = ship_at("Test Fighter", 0.0f, 300.0f, hostile_);
    hit_at(foe, 100.0f);
    EXPECT_EQ(Player->friendly_fire_hit_count, 0);
}

TEST_F(FriendlyFireTest, ShootingTheInstructorEndsTheTraining)
{
    // Created directly in the world because this case depends on the ship's name, which is the
    // last argument.
    const int instructor = world.create_ship("Test Fighter", {0.0f, 0.0f, 200.0f}, nullptr, friendly_, "Instructor");
    ASSERT_GE(instructor, 0);
    Player_ai->target_obj = instructor;
    // One hit on the player's own target adds 10 times the type's weight. With a weight of 1 the
    // account goes from 49 to 59 and passes 50, which ends the training.
    Player->friendly_fire_total = 49.0f;
    hit_at(instructor, 100.0f);
    if (ff_factor(instructor) > 0.0f) {
        EXPECT_GT(Player->friendly_fire_total, 50.0f);
        EXPECT_EQ(Player->friendly_fire_warning_time, fl2f(100.0f));
        // The player is disarmed: the weapons subsystems are left without strength, so no further
        // shots can follow.
        EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(Player_ship, SUBSYSTEM_WEAPONS), 0.0f);
    }
    // Never a traitor for shooting the instructor.
    EXPECT_EQ(Player_ship->team, friendly_);
}

}  // namespace
