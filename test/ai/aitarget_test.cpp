// Targets: the retarget delay, targeted subsystems, the enemy search as a
// table of candidates, attack orders and the attacker counts.
#include "ai/awacs.h"
#include "ai_world.h"
#include "io/timer.h"
#include "playerman/player.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test spawns ships into a small world, writes their AI records and object flags by hand, and
// then calls one targeting function and checks what it returns and what it left in the record.
// Time moves only when a test steps the world, so delays are tested by setting a stamp and
// stepping past it. The player's ship is known through three global pointers, which TearDown
// empties before the world goes.
class AiTargetTest : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        AiWorld::SetUp();
        awacs_level_init();
    }
    void TearDown() override
    {
        // These three point at records of the test's world, so they are emptied before the base
        // class takes it down. Otherwise the next test would start with a player that no longer
        // exists.
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
        awacs_level_init();
        AiWorld::TearDown();
    }
    // Sets the object flag and all three globals together, since code may ask for the player by
    // either. Whoever calls this inside a loop must empty the globals again before the level
    // restarts.
    void make_player(int objnum)
    {
        player_obj = world.obj(objnum);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = world.ship_of(objnum);
        Player_ai = world.ai_of(objnum);
    }
    // n ships of team attacking target in chase mode.
    void attackers(int target, int n, int team)
    {
        for (int i = 0; i < n; i++) {
            // At 30000 on both x and y the attackers stand far outside the 5000 the searches
            // reach, so they add to the attacker count without becoming candidates.
            const int a = spawn("Test Fighter", 30000.0f + 100.0f * (float)i, 30000.0f, 0.0f, team);
            ai_info *aip = world.ai_of(a);
            aip->target_obj = target;
            // An object number can be used again, so a target is held as number and signature
            // together. Setting only one would leave a record that may count as stale.
            aip->target_sig = world.obj(target)->signature;
            aip->mode = AI_MODE_CHASE;
        }
    }
};

TEST_F(AiTargetTest, AnAiShipKeepsItsTargetUntilTheRetargetTimePasses)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int a = spawn("Test Fighter", 500.0f, 0.0f, 0.0f, hostile_);
    const int b = spawn("Test Fighter", 900.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    // A new record may retarget from its first frame on.
    EXPECT_EQ(ai_set_target(aip, a), -1);
    world.step(1);
    EXPECT_EQ(ai_set_target(aip, a), a);
    EXPECT_EQ(aip->target_sig, world.obj(a)->signature);

    ship_subsys *engine = world.ship_of(a)->subsys_list.next;
    aip->target_subsys = engine;
    // Asking for the same target again keeps the subsystem.
    EXPECT_EQ(ai_set_target(aip, a), a);
    EXPECT_EQ(aip->target_subsys, engine);
    // While the stamp lies ahead a change is refused. The call then returns the target still held,
    // a and not -1, and leaves its subsystem alone.
    aip->retarget_stamp = timestamp(2000);
    EXPECT_EQ(ai_set_target(aip, b), a);
    EXPECT_EQ(aip->target_subsys, engine);

    // Enough steps to carry the clock past the 2000 ms stamp set above.
    world.step(61);
    EXPECT_EQ(ai_set_target(aip, b), b);
    // A change that goes through moves the old target and its subsystem to the prev fields and
    // empties the current subsystem, which belonged to the old ship.
    EXPECT_EQ(aip->prev_target_obj, a);
    EXPECT_EQ(aip->prev_target_subsys, engine);
    EXPECT_EQ(aip->target_subsys, nullptr);
    EXPECT_EQ(aip->target_subsys_obj, -1);
    // Clearing works right after the change to b, so a change does not itself start a new delay.
    EXPECT_EQ(ai_set_target(aip, -1), -1);
    EXPECT_EQ(aip->target_sig, -1);

    // The player's record is always free to change.
    make_player(me);
    // For any other ship this stamp would refuse the change for 5 s.
    aip->retarget_stamp = timestamp(5000);
    EXPECT_EQ(ai_set_target(aip, a), a);
}

TEST_F(AiTargetTest, TargetingEnginesTakesAPuncturingPrimary)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int enemy = spawn("Test Fighter", 500.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    ship *s = world.ship_of(me);
    s->weapons.current_primary_bank = 0;
    ship_subsys *weapons = nullptr;
    ship_subsys *engine = nullptr;
    ship *e = world.ship_of(enemy);
    // The list is a ring whose head sits in the ship itself, so the walk ends at the head's
    // address and not at null. Any subsystem that is not an engine lands in weapons.
    for (ship_subsys *ss = e->subsys_list.next; ss != &e->subsys_list; ss = ss->next) {
        (ss->system_info->type == SUBSYSTEM_ENGINE ? engine : weapons) = ss;
    }
    ASSERT_NE(engine, nullptr);
    // The weapons subsystem goes first to show that it leaves the bank at 0. The later check of
    // prev_target_subsys also relies on this order.
    EXPECT_EQ(ai_set_targeted_subsystem(aip, weapons, enemy), weapons);
    EXPECT_EQ(s->weapons.current_primary_bank, 0);
    EXPECT_EQ(ai_set_targeted_subsystem(aip, engine, enemy), engine);
    EXPECT_EQ(s->weapons.current_primary_bank, 1);  // the cutter punctures
    EXPECT_EQ(aip->prev_target_subsys, weapons);
    EXPECT_EQ(aip->target_subsys_obj, enemy);
}

struct candidate {
    const char *cls;
    vec3d pos;
    int team;          // 0 friendly, 1 hostile
    int attackers;     // enemies of it already chasing it
    bool player;       // the player's ship
    // The three flag words are added to what the spawned ship already has, so 0 means an ordinary
    // ship.
    uint obj_flags;
    uint ship_flags;
    uint ship_flags2;
};

struct search_case {
    const char *name;
    int skill;
    std::vector<candidate> candidates;
    float range;
    int max_attackers;
    int expected;  // index into candidates, -1 none
};

TEST_F(AiTargetTest, EnemySearchOverATableOfCandidates)
{
    const vec3d far = {0.0f, 0.0f, 0.0f};
    (void)far;
    // Distances are chosen so that the rule under test turns the result. At 1000 the bomber must
    // count for less than the hull's 600, at 1400 for more. The player at 1000 counts 1800 at Very
    // Easy and loses to 1700, but 1200 at Hard and beats 1300. Where ships are to be rejected, the
    // one valid enemy stands farthest off, so a missed rule picks a nearer ship.
    const std::vector<search_case> cases = {
        {"an unattacked bomber at 1000 beats a corvette hull 600 away", 2,
         {{"Test Bomber", {1000, 0, 0}, 1, 0, false, 0, 0, 0}, {"Test Corvette", {0, 0, -800}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 0},
        {"a corvette hull beats a bomber at 1400", 2,
         {{"Test Bomber", {1400, 0, 0}, 1, 0, false, 0, 0, 0}, {"Test Corvette", {0, 0, -800}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 1},
        {"inside a big ship's box it counts as 10 away", 2,
         {{"Test Fighter", {30, 0, 0}, 1, 0, false, 0, 0, 0}, {"Test Corvette", {0, 0, 100}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 1},
        {"a fighter with max attackers is skipped", 2,
         {{"Test Fighter", {300, 0, 0}, 1, 2, false, 0, 0, 0}, {"Test Fighter", {900, 0, 0}, 1, 0, false, 0, 0, 0}},
         5000.0f, 2, 1},
        {"attackers push a fighter back", 2,
         {{"Test Fighter", {400, 0, 0}, 1, 1, false, 0, 0, 0}, {"Test Fighter", {500, 0, 0}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 1},
        {"a big ship is chosen whatever its attackers", 2,
         {{"Test Corvette", {0, 0, -500}, 1, 5, false, 0, 0, 0}}, 5000.0f, 2, 0},
        {"friends, buoys, protected, dying and arriving ships are no enemies", 2,
         {{"Test Fighter", {100, 0, 0}, 0, 0, false, 0, 0, 0},
          {"Test Buoy", {150, 0, 0}, 1, 0, false, 0, 0, 0},
          {"Test Fighter", {200, 0, 0}, 1, 0, false, OBJ_FLAG_PROTECTED, 0, 0},
          {"Test Fighter", {250, 0, 0}, 1, 0, false, 0, SHIP_DYING, 0},
          {"Test Fighter", {300, 0, 0}, 1, 0, false, 0, SHIP_ARRIVING_STAGE_1, 0},
          {"Test Fighter", {350, 0, 0}, 1, 0, false, 0, SHIP_ARRIVING_STAGE_2, 0},
          {"Test Fighter", {1900, 0, 0}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 6},
        {"an unseen stealth ship is no enemy", 2,
         {{"Test Fighter", {100, 0, 0}, 1, 0, false, 0, 0, SHIP2_STEALTH},
          {"Test Fighter", {1900, 0, 0}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 1},
        {"nothing within range", 2, {{"Test Fighter", {4000, 0, 0}, 1, 0, false, 0, 0, 0}}, 1500.0f, 4, -1},
        {"the player at Very Easy counts 1.8 times as far", 0,
         {{"Test Fighter", {1000, 0, 0}, 1, 0, true, 0, 0, 0}, {"Test Fighter", {1700, 0, 0}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 1},
        {"the player at Easy counts 1.6 times as far", 1,
         {{"Test Fighter", {1000, 0, 0}, 1, 0, true, 0, 0, 0}, {"Test Fighter", {1500, 0, 0}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 1},
        {"the player at Hard counts 1.2 times as far", 3,
         {{"Test Fighter", {1000, 0, 0}, 1, 0, true, 0, 0, 0}, {"Test Fighter", {1300, 0, 0}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 0},
        {"the player at Insane counts as he is", 4,
         {{"Test Fighter", {1000, 0, 0}, 1, 0, true, 0, 0, 0}, {"Test Fighter", {1700, 0, 0}, 1, 0, false, 0, 0, 0}},
         5000.0f, 4, 0},
    };
    for (const search_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs a fresh level, or ships of the row before would join the search.
        world.level_start();
        game_skill_level = c.skill;
        // The searcher sits at the origin, so a candidate's position gives its distance directly.
        const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
        std::vector<int> objs;
        for (const candidate &k : c.candidates) {
            const int o = spawn(k.cls, k.pos.x, k.pos.y, k.pos.z, k.team == 0 ? friendly_ : hostile_);
            // Kept in the order of the candidates, so that expected can index this list.
            objs.push_back(o);
            world.obj(o)->flags |= k.obj_flags;
            world.ship_of(o)->flags |= k.ship_flags;
            world.ship_of(o)->flags2 |= k.ship_flags2;
            if (k.player) {
                make_player(o);
            }
        }
        // Attackers come from the side opposed to the candidate, because only enemies of a ship
        // count as its attackers.
        for (size_t i = 0; i < c.candidates.size(); i++) {
            attackers(objs[i], c.candidates[i].attackers, c.candidates[i].team == 0 ? hostile_ : friendly_);
        }
        const int found = ai_find_enemy_in_mask(me, iff_get_attack_mask(friendly_), -1, c.range, c.max_attackers);
        EXPECT_EQ(found, c.expected < 0 ? -1 : objs[(size_t)c.expected]);
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
}

TEST_F(AiTargetTest, AWingLimitFallsBackToAnyShip)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int near_one = spawn("Test Fighter", 500.0f, 0.0f, 0.0f, hostile_);
    const int far_one = spawn("Test Fighter", 2000.0f, 0.0f, 0.0f, hostile_);
    world.ship_of(far_one)->wingnum = 3;
    const int mask = iff_get_attack_mask(friendly_);
    // The wing limit passes over the nearer ship at 500. No ship is in wing 4, so the next search
    // drops the limit and takes the nearest.
    EXPECT_EQ(ai_find_enemy_in_mask(me, mask, 3, 5000.0f, 4), far_one);
    EXPECT_EQ(ai_find_enemy_in_mask(me, mask, 4, 5000.0f, 4), near_one);
    // The ignored ship is passed over; an ignore entry of a ship gone is
    // emptied.
    ai_info *aip = world.ai_of(me);
    aip->ignore_obj = near_one;
    aip->ignore_sig = world.obj(near_one)->signature;
    aip->ignore_list_obj[2] = far_one;
    // One off the real signature, so the entry means an earlier ship with that number. far_one
    // must still be found, and the entry emptied.
    aip->ignore_list_sig[2] = world.obj(far_one)->signature + 1;
    EXPECT_EQ(ai_find_enemy_in_mask(me, mask, -1, 5000.0f, 4), far_one);
    EXPECT_EQ(aip->ignore_list_obj[2], AI_IGNORE_EMPTY);
    EXPECT_EQ(aip->ignore_obj, near_one);
}

TEST_F(AiTargetTest, TheNearestEnemySearchIsPacedAndKeepsAValidTarget)
{
    game_skill_level = 4;
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int first = spawn("Test Fighter", 1500.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    // With the stamp still ahead no search runs: the result is -1 and even a valid target is
    // dropped.
    aip->enemy_search_stamp = timestamp(1000);
    aip->target_obj = first;
    aip->target_sig = world.obj(first)->signature;
    EXPECT_EQ(ai_find_nearest_enemy(me, 5000.0f, 4), -1);
    EXPECT_EQ(aip->target_obj, -1);

    aip->enemy_search_stamp = timestamp(0);
    EXPECT_EQ(ai_find_nearest_enemy(me, 5000.0f, 4), first);
    // The next search waits 0.5 to 1 s at Insane.
    const int wait = timestamp_until(aip->enemy_search_stamp);
    EXPECT_GE(wait, 500);
    EXPECT_LE(wait, 1000);

    // A valid target stays even when a nearer enemy shows up.
    aip->target_obj = first;
    aip->target_sig = world.obj(first)->signature;
    spawn("Test Fighter", 300.0f, 0.0f, 0.0f, hostile_);
    aip->enemy_search_stamp = timestamp(0);
    EXPECT_EQ(ai_find_nearest_enemy(me, 5000.0f, 4), first);
    // A protected one does not.
    world.obj(first)->flags |= OBJ_FLAG_PROTECTED;
    aip->enemy_search_stamp = timestamp(0);
    EXPECT_NE(ai_find_nearest_enemy(me, 5000.0f, 4), first);
    EXPECT_EQ(ai_find_nearest_enemy(-1, 5000.0f, 4), -1);
}

TEST_F(AiTargetTest, AnAttackOrderStartsTheChase)
{
    const int me = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int enemy = spawn("Test Fighter", 800.0f, 0.0f, 0.0f, hostile_);
    ai_info *aip = world.ai_of(me);
    aip->mode = AI_MODE_NONE;
    // The enemy starts out ignored and protected, and the ship waits for rearming. An explicit
    // order has to override all three.
    aip->ignore_obj = enemy;
    aip->ignore_sig = world.obj(enemy)->signature;
    aip->flags |= AI_FLAG_AWAITING_REARM;
    world.obj(enemy)->flags |= OBJ_FLAG_PROTECTED;

    // An order to attack itself is refused and leaves the mode unchanged.
    ai_start_attack(world.obj(me), world.obj(me), 50, 0);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
    EXPECT_TRUE(timestamp_passed(aip->retarget_stamp));

    ai_start_attack(world.obj(me), world.obj(enemy), 50, 0);
    EXPECT_EQ(aip->mode, AI_MODE_CHASE);
    EXPECT_EQ(aip->submode, CHASE_SUB_ATTACK);
    EXPECT_EQ(aip->target_obj, enemy);
    EXPECT_EQ(aip->ignore_obj, AI_IGNORE_EMPTY);
    EXPECT_FALSE(aip->flags & AI_FLAG_AWAITING_REARM);
    EXPECT_FALSE(world.obj(enemy)->flags & OBJ_FLAG_PROTECTED);
    // The order also holds off other target changes for 12 s.
    EXPECT_EQ(timestamp_until(aip->retarget_stamp), 12000);

    // Without a target the nearest enemy is taken.
    const int other = spawn("Test Fighter", 0.0f, 0.0f, 5000.0f, friendly_);
    ai_start_attack(world.obj(other), nullptr, 50, 0);
    EXPECT_EQ(world.ai_of(other)->target_obj, enemy);
    EXPECT_EQ(world.ai_of(other)->mode, AI_MODE_CHASE);
}

TEST_F(AiTargetTest, AttackersAreEnemiesChasingTheObject)
{
    const int target = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    attackers(target, 3, hostile_);
    EXPECT_EQ(ai_count_attackers(target), 3);
    // A friend aiming at it does not count, nor an enemy in another mode.
    const int mate = spawn("Test Fighter", 100.0f, 0.0f, 0.0f, friendly_);
    world.ai_of(mate)->target_obj = target;
    world.ai_of(mate)->mode = AI_MODE_CHASE;
    const int idle = spawn("Test Fighter", 200.0f, 0.0f, 0.0f, hostile_);
    world.ai_of(idle)->target_obj = target;
    world.ai_of(idle)->mode = AI_MODE_GUARD;
    EXPECT_EQ(ai_count_attackers(target), 3);
    // The instructor of a training mission does not count.
    const int instructor = world.create_ship("Test Fighter", {300.0f, 0.0f, 0.0f}, nullptr, hostile_, "Instructor");
    world.ai_of(instructor)->target_obj = target;
    world.ai_of(instructor)->mode = AI_MODE_CHASE;
    EXPECT_TRUE(ai_is_instructor(world.obj(instructor)));
    EXPECT_FALSE(ai_is_instructor(world.obj(idle)));
    EXPECT_EQ(ai_count_attackers(target), 4);
    Mission_info.game_type = MISSION_TYPE_TRAINING;
    EXPECT_EQ(ai_count_attackers(target), 3);
    // No object has no attackers.
    EXPECT_EQ(ai_count_attackers(-1), 0);
}

}  // namespace
