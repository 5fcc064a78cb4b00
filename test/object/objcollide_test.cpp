// Collision pairs: admission by type key and the parent rule, the pool with
// its growth, removal, the per-frame pass, the weapon reach scheduling, the
// freeing of weapon slots and the meeting of two swept spheres.

#include "support/collide_world.h"

#include "cmdline/cmdline.h"
#include "globalincs/frameclock.h"
#include "object/collide_internal.h"
#include "weapon/beam.h"

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Exercises the pair pool, its admission rules, the per-frame pass, the weapon reach scheduling,
// the freeing of weapon slots and the swept-sphere test on small scenes built by hand. Creating an
// object or offering a couple to obj_add_pairs puts records on Pairs_used; the tests then compare
// that list, Pairs_free, Pairs_in_use and the objects' num_pairs with each other. The pool, the
// object array, the weapon tables and the clock are global, so the tests that loop over rows
// needing a fresh world run SetUp again for each row. Flags that decide admission have to be set
// before the object whose creation makes the pairs, or the pairs rebuilt afterwards.
enum test_kind {
    K_SHIP,
    K_LASER,
    K_MISSILE,
    K_BOMB,
    K_HOMING,
    K_DEBRIS,
    K_ASTEROID,
    K_BEAM,
    K_FIREBALL,
    K_WAYPOINT,
};

// The table is indexed by test_kind without a range check, so its order must stay that of the
// enum: a kind inserted in the middle without its name would mislabel the traces, and one added
// only to the enum's end would read past the table.
const char *kind_name(int k)
{
    static const char *names[] = {"ship", "laser", "missile", "bomb", "homing", "debris", "asteroid", "beam",
                                  "fireball", "waypoint"};
    return names[k];
}

// These four index Weapon_classes and are filled again by each SetUp. A test that needs a further
// class takes the next free index itself, as the merge test does with 4.
const int CLASS_LASER = 0;
const int CLASS_MISSILE = 1;
const int CLASS_BOMB = 2;
const int CLASS_HOMING = 3;

// The next_ counters hand out the slot for each new object in its type's own table. The four
// weapon kinds share next_weapon, so a laser followed by a bomb takes weapon slots 0 and 1. SetUp
// puts the counters back to 0, which is right only because the world is set up afresh with them.
class Pairs : public CollideWorld {
protected:
    void SetUp() override
    {
        CollideWorld::SetUp();
        set_class(CLASS_LASER, WEAPON_SUBTYPE_PRIMARY, 0);
        set_class(CLASS_MISSILE, WEAPON_SUBTYPE_SECONDARY, 0);
        set_class(CLASS_BOMB, WEAPON_SUBTYPE_SECONDARY, WCF_BOMB);
        set_class(CLASS_HOMING, WEAPON_SUBTYPE_SECONDARY, WCF_HOMING | WCF_HOMING_HEAT);
        next_ship = 0;
        next_weapon = 0;
        next_debris = 0;
        next_asteroid = 0;
        next_beam = 0;
    }

    // Clears the whole record before filling it, so that fields some tests write directly, such as
    // flags2 and lssm_stage5_vel, do not carry over into the next test. For the same reason a test
    // must set those fields after this call, not before.
    void set_class(int c, int subtype, uint flags)
    {
        weapon_class_info *wip = &Weapon_classes[c];
        memset(wip, 0, sizeof(*wip));
        wip->subtype = subtype;
        wip->flags = flags;
        wip->lifetime = 5.0f;
        wip->damage = 10.0f;
        wip->mass = 1.0f;
        wip->max_speed = 100.0f;
        wip->ship_collision_hook = {0, -1, 0, -1};
        wip->weapon_collision_hook = {0, -1, 0, -1};
    }

    // An object of the kind near the origin; its pairs from the merge are
    // removed by offer, which offers the couple itself.
    int make_kind(int kind)
    {
        // Spaces the objects along z by the current object count, 10 units for each, so that two
        // made one after the other do not share a position.
        const vec3d pos = {0.0f, 0.0f, 10.0f * (float)obj_count};
        int objnum = -1;
        switch (kind) {
        case K_SHIP:
            objnum = make_test_ship(next_ship++, pos, 10.0f);
            break;
        case K_LASER:
            objnum = make_test_weapon(next_weapon++, CLASS_LASER, pos, 100.0f);
            break;
        case K_MISSILE:
            objnum = make_test_weapon(next_weapon++, CLASS_MISSILE, pos, 100.0f);
            break;
        case K_BOMB:
            objnum = make_test_weapon(next_weapon++, CLASS_BOMB, pos, 100.0f);
            break;
        case K_HOMING:
            objnum = make_test_weapon(next_weapon++, CLASS_HOMING, pos, 100.0f);
            break;
        case K_DEBRIS:
            objnum = make_test_debris(next_debris++, pos, 5.0f);
            break;
        case K_ASTEROID:
            objnum = make_test_asteroid(next_asteroid++, pos, 5.0f);
            break;
        case K_BEAM:
            objnum = make_test_beam(next_beam++, OBJ_FLAG_RENDERS);
            break;
        case K_FIREBALL:
            objnum = make(OBJ_FIREBALL, 0, OBJ_FLAG_RENDERS);
            break;
        case K_WAYPOINT:
            objnum = make(OBJ_WAYPOINT, -1, OBJ_FLAG_RENDERS);
            break;
        }
        return objnum;
    }

    // Creates a and b with collisions switched off, then switches them on
    // without the table's help and offers the couple (a, b).
    void offer(int a, int b)
    {
        // Creation may already have paired these objects with each other or with something else.
        // Those pairs go first; otherwise the couple would be on the list twice and the exact
        // counts of the admission test would not hold.
        obj_remove_pairs(&obj_array[a]);
        obj_remove_pairs(&obj_array[b]);
        // The flag is written straight into the field because obj_set_flags would itself pair the
        // object with the others when collisions come on. Beams, fireballs and waypoints are made
        // here without the flag, so without this step their refusal would prove nothing about the
        // type key.
        obj_array[a].flags |= OBJ_FLAG_COLLIDES;
        obj_array[b].flags |= OBJ_FLAG_COLLIDES;
        // A check time of -1 asks for a pair that is due at once, stored as 1, and the last
        // argument 0 puts the record at the front of the list. The order of the two arguments
        // matters: a beam is admitted as the first object but not as the second.
        obj_add_pairs(&obj_array[a], &obj_array[b], -1, 0);
    }

    int live_pairs()
    {
        int n = 0;
        // Pairs_used is a head record that holds no pair, so the walk starts at its next, while
        // Pairs_free points straight at the first free record. Starting at the head itself would
        // count one pair too many.
        for (obj_pair *p = Pairs_used.next; p; p = p->next) {
            n++;
        }
        return n;
    }

    int free_pairs()
    {
        int n = 0;
        for (obj_pair *p = Pairs_free; p; p = p->next) {
            n++;
        }
        return n;
    }

    int pair_count_sum()
    {
        int sum = 0;
        // A pair is counted at both of its objects, so the sum must be twice Pairs_in_use. The
        // loop covers the whole array, unused slots included, so a count left behind on a deleted
        // object shows up as well.
        for (int i = 0; i < MAX_OBJECTS; i++) {
            sum += obj_array[i].num_pairs;
        }
        return sum;
    }

    int next_ship = 0;
    int next_weapon = 0;
    int next_debris = 0;
    int next_asteroid = 0;
    int next_beam = 0;
};

int (*const NO_PAIR)(obj_pair *, float) = nullptr;

// One couple in the order it is offered, with the handler it must get. a_first says whether the
// object offered first ends up as the pair's a; it has no meaning in a row with a null handler.
struct admission_case {
    int a;
    int b;
    int (*handler)(obj_pair *, float);  // null: no pair
    bool a_first;
};

}  // namespace

// Couples are offered in both orders where the order could matter. Ship and laser give a pair with
// the ship as a either way, and laser and bomb one with the laser as a, but missile and bomb keep
// the order they came in, since both are secondaries.
TEST_F(Pairs, AdmissionByTypeKeyChoosesHandlerAndOrder)
{
    // Every weapon here is homing or a bomb/missile pair, so the admission
    // tests of weapon against debris do not interfere with the key table.
    const admission_case cases[] = {
        {K_SHIP, K_SHIP, collide_ship_ship_pair, true},
        {K_SHIP, K_LASER, collide_ship_weapon_pair, true},
        {K_LASER, K_SHIP, collide_ship_weapon_pair, false},
        {K_SHIP, K_DEBRIS, collide_debris_ship_pair, false},
        {K_DEBRIS, K_SHIP, collide_debris_ship_pair, true},
        {K_SHIP, K_ASTEROID, collide_asteroid_ship_pair, false},
        {K_ASTEROID, K_SHIP, collide_asteroid_ship_pair, true},
        {K_LASER, K_LASER, NO_PAIR, true},
        {K_LASER, K_MISSILE, NO_PAIR, true},
        {K_MISSILE, K_LASER, NO_PAIR, true},
        {K_LASER, K_BOMB, collide_weapon_weapon_pair, true},
        {K_BOMB, K_LASER, collide_weapon_weapon_pair, false},
        {K_MISSILE, K_MISSILE, NO_PAIR, true},
        {K_MISSILE, K_BOMB, collide_weapon_weapon_pair, true},
        {K_BOMB, K_MISSILE, collide_weapon_weapon_pair, true},
        {K_BOMB, K_BOMB, collide_weapon_weapon_pair, true},
        {K_HOMING, K_DEBRIS, collide_debris_weapon_pair, false},
        {K_DEBRIS, K_HOMING, collide_debris_weapon_pair, true},
        {K_HOMING, K_ASTEROID, collide_asteroid_weapon_pair, false},
        {K_ASTEROID, K_HOMING, collide_asteroid_weapon_pair, true},
        {K_BEAM, K_SHIP, beam_collide_ship, true},
        {K_BEAM, K_MISSILE, beam_collide_weapon, true},
        // Beams pass through primaries.
        {K_BEAM, K_LASER, NO_PAIR, true},
        {K_BEAM, K_DEBRIS, beam_collide_debris, true},
        {K_BEAM, K_ASTEROID, beam_collide_asteroid, true},
        {K_SHIP, K_BEAM, NO_PAIR, true},
        {K_BEAM, K_BEAM, NO_PAIR, true},
        {K_SHIP, K_FIREBALL, NO_PAIR, true},
        {K_SHIP, K_WAYPOINT, NO_PAIR, true},
        {K_DEBRIS, K_DEBRIS, NO_PAIR, true},
        {K_ASTEROID, K_ASTEROID, NO_PAIR, true},
        {K_DEBRIS, K_ASTEROID, NO_PAIR, true},
        {K_LASER, K_FIREBALL, NO_PAIR, true},
    };
    for (const admission_case &c : cases) {
        SCOPED_TRACE(std::string(kind_name(c.a)) + " + " + kind_name(c.b));
        // The test framework has already run SetUp once before the body. Running it again for each
        // row empties the pool and restarts the slot counters, so that a Pairs_in_use of 1 or 0
        // speaks of this couple alone.
        SetUp();
        const int a = make_kind(c.a);
        const int b = make_kind(c.b);
        offer(a, b);
        // find_pair has to find the record whichever way round it is stored: for a laser offered
        // to a ship, a is the laser here but the pair holds the ship first.
        obj_pair *p = find_pair(a, b);
        if (!c.handler) {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(Pairs_in_use, 0);
            EXPECT_EQ(obj_array[a].num_pairs, 0);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->check_collision, c.handler);
        EXPECT_EQ(p->a, &obj_array[c.a_first ? a : b]);
        EXPECT_EQ(p->b, &obj_array[c.a_first ? b : a]);
        // Time 1 lies in the past of the test clock, so the pass runs the pair at its next turn.
        // It must not be 0, which means never.
        EXPECT_EQ(p->next_check_time, 1);
        EXPECT_EQ(Pairs_in_use, 1);
        EXPECT_EQ(obj_array[a].num_pairs, 1);
        EXPECT_EQ(obj_array[b].num_pairs, 1);
        TearDown();
    }
}

TEST_F(Pairs, NothingWithoutCollidesFlagForTheSameObjectOrWithoutAPool)
{
    const int a = make_kind(K_SHIP);
    const int b = make_kind(K_SHIP);
    // The two ships were paired when they were created. That pair is removed first so that a count
    // of 0 after the two refused offers shows that neither of them added anything.
    obj_remove_pairs(&obj_array[a]);
    obj_array[b].flags &= ~OBJ_FLAG_COLLIDES;
    obj_add_pairs(&obj_array[a], &obj_array[b], -1, 0);
    obj_add_pairs(&obj_array[a], &obj_array[a], -1, 0);
    EXPECT_EQ(Pairs_in_use, 0);

    obj_array[b].flags |= OBJ_FLAG_COLLIDES;
    // With the pool freed, an offer must be ignored rather than start a new pool by growing; only
    // obj_pairs_reset makes one. The same offer succeeds afterwards, so it was the absent pool
    // that refused it.
    obj_pairs_free();
    obj_add_pairs(&obj_array[a], &obj_array[b], -1, 0);
    EXPECT_EQ(Pairs_in_use, 0);
    EXPECT_EQ(Pair_pool_size, 0);
    obj_pairs_reset();
    obj_add_pairs(&obj_array[a], &obj_array[b], -1, 0);
    EXPECT_EQ(Pairs_in_use, 1);
}

TEST_F(Pairs, ParentRuleKeepsOwnWeaponsOffButOwnDebrisOn)
{
    // The ship is passed as the parent of both weapons and of the debris piece. The parent rule
    // keeps the weapons from pairing with it, but a piece that broke off a ship can still collide
    // with that ship, and the piece is then the pair's a.
    const int ship = make_test_ship(0, {0, 0, 0}, 10.0f);
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, 20}, 100.0f, ship);
    const int bomb = make_test_weapon(1, CLASS_BOMB, {0, 0, 30}, 100.0f, ship);
    const int debris = make_test_debris(0, {0, 0, -20}, 3.0f, 10.0f, ship);
    EXPECT_EQ(find_pair(ship, laser), nullptr);
    EXPECT_EQ(find_pair(ship, bomb), nullptr);
    obj_pair *p = find_pair(ship, debris);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->a, &obj_array[debris]);
    EXPECT_EQ(p->check_collision, collide_debris_ship_pair);
    // Two weapons of one parent are not each other's parents: the bomb and
    // the laser still pair (the handler drops it at once).
    EXPECT_NE(find_pair(laser, bomb), nullptr);
}

TEST_F(Pairs, ComputerLasersNeverPairWithFriendlySmallCraft)
{
    // A pair is refused only when four things hold together: the weapon is a plain laser, its
    // shooter is not the player, the target is on the shooter's team, and the target is a fighter,
    // bomber, support ship or escape pod. The first four rows meet all of them with each small
    // type; each later row breaks exactly one.
    struct small_case {
        uint target_flags;
        int target_team;
        bool player_shooter;
        int weapon_class;
        bool paired;
    };
    const small_case cases[] = {
        {SCF_COLLIDES | SCF_FIGHTER, 0, false, CLASS_LASER, false},
        {SCF_COLLIDES | SCF_SUPPORT, 0, false, CLASS_LASER, false},
        {SCF_COLLIDES | SCF_BOMBER, 0, false, CLASS_LASER, false},
        {SCF_COLLIDES | SCF_ESCAPEPOD, 0, false, CLASS_LASER, false},
        {SCF_COLLIDES | SCF_CRUISER, 0, false, CLASS_LASER, true},
        {SCF_COLLIDES | SCF_FIGHTER, 1, false, CLASS_LASER, true},
        {SCF_COLLIDES | SCF_FIGHTER, 0, true, CLASS_LASER, true},
        {SCF_COLLIDES | SCF_FIGHTER, 0, false, CLASS_HOMING, true},
    };
    for (const small_case &c : cases) {
        SCOPED_TRACE(c.target_flags);
        SetUp();
        const int shooter = make_test_ship(0, {0, 0, 0}, 10.0f, 100.0f, SCF_COLLIDES | SCF_FIGHTER, 0);
        // The player flag has to be on the shooter before the weapon exists, because admission
        // looks at the parent while the weapon is being paired. Set afterwards it would not change
        // the outcome.
        if (c.player_shooter) {
            obj_array[shooter].flags |= OBJ_FLAG_PLAYER_SHIP;
        }
        // The target stands 80 units in front of the weapon, well inside what a weapon of speed
        // 100 covers in its life, so a missing pair comes from the friendly fire rule and not from
        // reach.
        const int target = make_test_ship(1, {0, 0, 100}, 10.0f, 100.0f, c.target_flags, c.target_team);
        const int weapon = make_test_weapon(0, c.weapon_class, {0, 0, 20}, 100.0f, shooter);
        EXPECT_EQ(find_pair(target, weapon) != nullptr, c.paired);
        TearDown();
    }
}

TEST_F(Pairs, WeaponDebrisAdmissionRefusesUnreachableDebris)
{
    const int player = make_test_ship(0, {0, 0, -5000}, 10.0f);
    obj_array[player].flags |= OBJ_FLAG_PLAYER_SHIP;
    const int ai = make_test_ship(1, {5000, 0, -5000}, 10.0f);

    // The four distances separate the rules. At 200 the piece is within reach but inside the 220
    // that computer lasers ignore, at 260 it is outside that limit and still in reach, at 900 it
    // is beyond the 500 a laser can fly, and at -50 it lies behind.
    const int behind = make_test_debris(0, {0, 0, -50}, 5.0f);
    const int near = make_test_debris(1, {0, 0, 200}, 5.0f);
    const int ahead = make_test_debris(2, {0, 0, 260}, 5.0f);
    const int far = make_test_debris(3, {0, 0, 900}, 5.0f);

    // Lasers at the origin flying along +z at 100 for 5 s.
    const int player_laser = make_test_weapon(0, CLASS_LASER, {0, 0, 0}, 100.0f, player);
    const int ai_laser = make_test_weapon(1, CLASS_LASER, {0, 0, 0}, 100.0f, ai);

    // Behind by more than its radius and not closing, or beyond 5 s x 100:
    // never reached.
    EXPECT_EQ(find_pair(behind, player_laser), nullptr);
    EXPECT_EQ(find_pair(far, player_laser), nullptr);
    EXPECT_NE(find_pair(near, player_laser), nullptr);
    EXPECT_NE(find_pair(ahead, player_laser), nullptr);
    // A computer ship's laser ignores debris closer than 4 r + 200 = 220.
    EXPECT_EQ(find_pair(near, ai_laser), nullptr);
    EXPECT_NE(find_pair(ahead, ai_laser), nullptr);
    EXPECT_EQ(find_pair(behind, ai_laser), nullptr);
}

TEST_F(Pairs, PoolGrowsNearFullWithoutLosingLinks)
{
    // 71 ships make 2485 pairs: growth starts at the 2480th.
    const int ships = 71;
    for (int i = 0; i < ships; i++) {
        make_test_ship(i, {(float)i * 100.0f, 0, 0}, 10.0f);
    }
    // 71 * 70 / 2 = 2485 pairs, just short of the 2500 records the pool starts with. Growth sets
    // in before the pool is full and adds 1000 records, so 3500 - 2485 = 1015 must be left on the
    // free list.
    const int expected = ships * (ships - 1) / 2;
    EXPECT_EQ(Pair_pool_size, 3500);
    EXPECT_EQ(Pairs_in_use, expected);
    EXPECT_EQ(live_pairs(), expected);
    EXPECT_EQ(free_pairs(), 3500 - expected);
    EXPECT_EQ(pair_count_sum(), 2 * expected);

    // Every record is on exactly one list and lies inside a block of the pool.
    std::set<obj_pair *> seen;
    // The couples are stored with the lower index first, so that a pair (3,7) and a pair (7,3)
    // count as the same couple and the second insert fails. The set of records beside it catches a
    // record linked twice or sitting on both lists.
    std::set<std::pair<int, int>> couples;
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        EXPECT_TRUE(obj_pair_in_pool(p));
        EXPECT_TRUE(seen.insert(p).second);
        ASSERT_NE(p->a, nullptr);
        ASSERT_NE(p->b, nullptr);
        EXPECT_EQ(p->check_collision, collide_ship_ship_pair);
        const int lo = std::min(OBJ_INDEX(p->a), OBJ_INDEX(p->b));
        const int hi = std::max(OBJ_INDEX(p->a), OBJ_INDEX(p->b));
        EXPECT_TRUE(couples.insert({lo, hi}).second);
    }
    for (obj_pair *p = Pairs_free; p; p = p->next) {
        EXPECT_TRUE(obj_pair_in_pool(p));
        EXPECT_TRUE(seen.insert(p).second);
        // A record on the free list must have its objects cleared. The null a is how a stale
        // pointer to a released record can be told from one to a live pair.
        EXPECT_EQ(p->a, nullptr);
    }
    EXPECT_EQ((int)seen.size(), 3500);
    EXPECT_EQ((int)couples.size(), expected);
}

TEST_F(Pairs, NextLevelGrowsIntoTheBlocksOfTheLastOne)
{
    const int ships = 71;
    for (int i = 0; i < ships; i++) {
        make_test_ship(i, {(float)i * 100.0f, 0, 0}, 10.0f);
    }
    const int expected = ships * (ships - 1) / 2;
    ASSERT_EQ(Pair_pool_size, 3500);
    // Collects the records whose addresses lie outside the starting block, that is, those that
    // growth added. Both lists are walked because a growth record may be in use or free, and which
    // of them are in use can differ between two levels.
    auto growth_records = [] {
        std::set<obj_pair *> records;
        for (obj_pair *list : {Pairs_used.next, Pairs_free}) {
            for (obj_pair *p = list; p; p = p->next) {
                if (p < Pair_pool || p >= Pair_pool + PAIR_POOL_START_SIZE) {
                    records.insert(p);
                }
            }
        }
        return records;
    };
    const std::set<obj_pair *> first_level = growth_records();
    // Without any growth records the comparison of the two levels further down would hold for two
    // empty sets and show nothing.
    ASSERT_FALSE(first_level.empty());

    // A new level: a fresh pool of the start size, growing again into the
    // memory the last level's growth used, with every link sound.
    obj_pairs_reset();
    // The reset empties the pool but leaves the objects alone, so the rebuild that follows makes
    // the same 2485 pairs and has to grow again. Equal sets of addresses then show that the kept
    // blocks were used again instead of new ones being allocated.
    EXPECT_EQ(Pair_pool_size, PAIR_POOL_START_SIZE);
    EXPECT_EQ(Pairs_in_use, 0);
    obj_rebuild_all_pairs();
    EXPECT_EQ(Pair_pool_size, 3500);
    EXPECT_EQ(Pairs_in_use, expected);
    EXPECT_EQ(live_pairs(), expected);
    EXPECT_EQ(free_pairs(), 3500 - expected);
    EXPECT_EQ(pair_count_sum(), 2 * expected);
    EXPECT_EQ(growth_records(), first_level);

    // Freeing the pool drops the kept blocks too; a later pool still works.
    obj_pairs_free();
    EXPECT_EQ(Pair_pool_size, 0);
    // After a full free the records may lie anywhere, so only the counts are compared from here
    // on, not the addresses.
    obj_pairs_reset();
    obj_rebuild_all_pairs();
    EXPECT_EQ(Pairs_in_use, expected);
    EXPECT_EQ(pair_count_sum(), 2 * expected);
}

TEST_F(Pairs, RemovingAnObjectFreesExactlyItsPairs)
{
    const int a = make_test_ship(0, {0, 0, 0}, 10.0f);
    const int b = make_test_ship(1, {100, 0, 0}, 10.0f);
    const int c = make_test_ship(2, {200, 0, 0}, 10.0f);
    // Three ships give the pairs ab, ac and bc. Deleting b takes ab and bc with it and leaves ac,
    // so one of the 2500 records stays in use and 2499 are free.
    ASSERT_EQ(Pairs_in_use, 3);
    obj_delete(b);
    EXPECT_EQ(Pairs_in_use, 1);
    EXPECT_EQ(live_pairs(), 1);
    EXPECT_EQ(free_pairs(), 2499);
    EXPECT_NE(find_pair(a, c), nullptr);
    EXPECT_EQ(obj_array[a].num_pairs, 1);
    EXPECT_EQ(obj_array[c].num_pairs, 1);

    // Switching collisions off removes the pairs; on again restores them.
    obj_set_flags(&obj_array[a], obj_array[a].flags & ~OBJ_FLAG_COLLIDES);
    EXPECT_EQ(Pairs_in_use, 0);
    EXPECT_EQ(obj_array[c].num_pairs, 0);
    // Switching a back on pairs it with the objects that still exist. Since b has been deleted,
    // only ac returns, and the count is 1 and not 2.
    obj_set_flags(&obj_array[a], obj_array[a].flags | OBJ_FLAG_COLLIDES);
    EXPECT_EQ(Pairs_in_use, 1);
}

TEST_F(Pairs, RebuildKeepsPairCountsMatchingTheLiveList)
{
    for (int i = 0; i < 5; i++) {
        make_test_ship(i, {(float)i * 100.0f, 0, 0}, 10.0f);
    }
    ASSERT_EQ(Pairs_in_use, 10);
    obj_rebuild_all_pairs();
    EXPECT_EQ(Pairs_in_use, 10);  // one pair per couple, not one per order
    EXPECT_EQ(live_pairs(), Pairs_in_use);
    EXPECT_EQ(pair_count_sum(), 2 * Pairs_in_use);
    // Deletes whichever ship is first in the ring. It takes its 4 pairs along and leaves 6, so the
    // objects' counts must add up to 12. A rebuild that left the counts of the old pairs standing
    // would show here too.
    obj_delete(OBJ_INDEX(obj_used_list.next));
    EXPECT_EQ(pair_count_sum(), 2 * Pairs_in_use);
    EXPECT_EQ(live_pairs(), Pairs_in_use);
}

TEST_F(Pairs, RebuildGivesEveryAdmittedCoupleItsPairOnceBeamsIncluded)
{
    // A beam merged first pairs with nothing at its merge (the later objects
    // offer it as their second object); a beam merged last pairs with all.
    const int early_beam = make_test_beam(0);
    const int ship = make_test_ship(0, {0, 0, -400}, 10.0f);
    const int laser = make_test_weapon(0, CLASS_LASER, {0, 0, 0}, 100.0f);
    const int bomb = make_test_weapon(1, CLASS_BOMB, {0, 50, 0}, 100.0f);
    const int missile = make_test_weapon(2, CLASS_MISSILE, {0, 90, 0}, 100.0f);
    const int debris = make_test_debris(0, {0, 0, 300}, 5.0f);
    const int rock = make_test_asteroid(0, {0, 0, 450}, 5.0f);
    const int late_beam = make_test_beam(1);
    const int targets[] = {ship, laser, bomb, missile, debris, rock};
    EXPECT_EQ(obj_array[early_beam].num_pairs, 0);

    struct pair_shape {
        int first;
        int second;
        int (*handler)(obj_pair *, float);
        // The handler is left out of the order on purpose. An expected row with a null handler
        // then still finds the rebuilt pair of the same two objects, and the search for a reversed
        // couple below works without knowing its handler.
        bool operator<(const pair_shape &o) const
        {
            return std::tie(first, second) < std::tie(o.first, o.second);
        }
    };
    auto shapes = [&]() {
        std::set<pair_shape> out;
        for (obj_pair *p = Pairs_used.next; p; p = p->next) {
            // The insert fails if the same two objects appear twice in the same order. Reversed
            // duplicates pass here and are looked for separately after the rebuild.
            EXPECT_TRUE(out.insert({OBJ_INDEX(p->a), OBJ_INDEX(p->b), p->check_collision}).second);
        }
        return out;
    };
    std::set<pair_shape> expected = shapes();
    // Beams pass through primaries: the laser has no beam pair.
    for (int t : targets) {
        if (t != laser) {
            // The pairs of the early beam are added by hand because the merge did not make them.
            // Their handler is left null, meaning not compared, since it differs with the type of
            // the target.
            expected.insert({early_beam, t, nullptr});
        }
    }

    obj_rebuild_all_pairs();
    const std::set<pair_shape> rebuilt = shapes();
    EXPECT_EQ((int)rebuilt.size(), Pairs_in_use);
    EXPECT_EQ(rebuilt.size(), expected.size());
    for (const pair_shape &e : expected) {
        const auto it = rebuilt.find(e);
        ASSERT_NE(it, rebuilt.end()) << e.first << "," << e.second;
        if (e.handler) {
            EXPECT_EQ(it->handler, e.handler);
        }
    }
    // Each couple once, whichever its order.
    for (const pair_shape &r : rebuilt) {
        EXPECT_EQ(rebuilt.count({r.second, r.first, nullptr}), 0u) << r.first << "," << r.second;
    }
    // Six targets less the laser make 5 pairs for each beam. The two beams do not pair with each
    // other, so neither count includes the other beam.
    EXPECT_EQ(obj_array[early_beam].num_pairs, 5);
    EXPECT_EQ(obj_array[late_beam].num_pairs, 5);
    EXPECT_EQ(pair_count_sum(), 2 * Pairs_in_use);
    // A rebuild of the rebuild changes nothing.
    obj_rebuild_all_pairs();
    EXPECT_EQ(shapes().size(), rebuilt.size());
}

TEST_F(Pairs, CheckTimeAndAddToEndAreHonoured)
{
    const int a = make_kind(K_SHIP);
    const int b = make_kind(K_SHIP);
    const int c = make_kind(K_SHIP);
    obj_remove_pairs(&obj_array[a]);
    obj_remove_pairs(&obj_array[b]);
    obj_remove_pairs(&obj_array[c]);
    ASSERT_EQ(Pairs_in_use, 0);
    // The offers leave the list as ab, ac, because the second one asks for the end. The third,
    // with 0 as its last argument, goes to the front and gives bc, ab, ac. The explicit times 5000
    // and 7 must be stored as they are, unlike -1.
    obj_add_pairs(&obj_array[a], &obj_array[b], -1, 0);
    obj_add_pairs(&obj_array[a], &obj_array[c], 5000, 1);
    ASSERT_EQ(Pairs_in_use, 2);
    EXPECT_EQ(Pairs_used.next->b, &obj_array[b]);
    EXPECT_EQ(Pairs_used.next->next->b, &obj_array[c]);
    EXPECT_EQ(Pairs_used.next->next->next_check_time, 5000);
    obj_add_pairs(&obj_array[b], &obj_array[c], 7, 0);
    EXPECT_EQ(Pairs_used.next->a, &obj_array[b]);
    EXPECT_EQ(Pairs_used.next->next_check_time, 7);
}

namespace {

// The live list, front first: the two objects, the handler and the next
// check time of each pair.
using pair_row = std::tuple<int, int, int (*)(obj_pair *, float), int>;

// Keeps the order of the list, because the pass runs due pairs in that order. Two merges that give
// the same pairs in a different order therefore count as different.
std::vector<pair_row> live_rows()
{
    std::vector<pair_row> rows;
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        rows.emplace_back(OBJ_INDEX(p->a), OBJ_INDEX(p->b), p->check_collision, p->next_check_time);
    }
    return rows;
}

// Where two lists of rows first differ (the shorter one's length when one
// begins the other); -1 when they are equal.
long first_difference(const std::vector<pair_row> &x, const std::vector<pair_row> &y)
{
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; i++) {
        if (x[i] != y[i]) {
            return (long)i;
        }
    }
    return x.size() == y.size() ? -1 : (long)n;
}

// Takes the object out of its ring but leaves its own prev and next pointing at the old
// neighbours. It must be appended to a list again before anything follows its links.
void ring_unlink(object *o)
{
    o->prev->next = o->next;
    o->next->prev = o->prev;
}

// Puts the object just before the head, which is the end of the ring. The object must not be
// linked anywhere else, or its old neighbours would still point to it.
void ring_append(object *list, object *o)
{
    o->prev = list->prev;
    o->next = list;
    list->prev->next = o;
    list->prev = o;
}

}  // namespace

// A merge offers each new object to the whole ring in order, the objects
// merged before it in the same merge included: the pairs are those (and in
// the order) that offering every couple to obj_add_pairs one by one gives,
// over a mixed scene of ships (both teams, small and large, the player's,
// one without collisions), weapons of every kind near and far beyond reach
// (lasers of computer ships and of the player, a subspace missile, one
// weapon without a class, one without collisions), debris, asteroids, a
// beam and a fireball.
TEST_F(Pairs, MergeGivesThePairsOfOfferingEveryCoupleInRingOrder)
{
    const int CLASS_SUBSPACE = 4;
    set_class(CLASS_SUBSPACE, WEAPON_SUBTYPE_SECONDARY, 0);
    Weapon_classes[CLASS_SUBSPACE].flags2 = WCF2_LOCAL_SSM;
    // The fixed seed makes runs repeatable with one standard library, but the results of
    // uniform_real_distribution may differ between libraries. The bounds on the pair counts
    // further down are therefore wide, and the exact comparison is made only between lists built
    // from this same scene.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-2500.0f, 2500.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const uint ship_flags[] = {SCF_COLLIDES | SCF_FIGHTER, SCF_COLLIDES | SCF_BOMBER, SCF_COLLIDES | SCF_CRUISER,
                               SCF_COLLIDES | SCF_CAPITAL, SCF_COLLIDES};
    std::vector<int> ships;
    for (int i = 0; i < 14; i++) {
        const vec3d pos = {place(rng), place(rng), place(rng)};
        const int objnum = make_test_ship(i, pos, i % 3 == 0 ? 40.0f : 10.0f, 100.0f, ship_flags[i % 5], i % 2);
        obj_array[objnum].phys_info.max_vel.z = 20.0f + 200.0f * unit(rng);
        obj_array[objnum].phys_info.vel = {0.0f, 0.0f, 100.0f * unit(rng)};
        ships.push_back(objnum);
    }
    obj_array[ships[3]].flags |= OBJ_FLAG_PLAYER_SHIP;
    obj_array[ships[5]].flags &= ~OBJ_FLAG_COLLIDES;
    const int classes[] = {CLASS_LASER, CLASS_LASER, CLASS_LASER, CLASS_MISSILE, CLASS_BOMB, CLASS_HOMING,
                           CLASS_SUBSPACE};
    std::vector<int> weapons;
    for (int i = 0; i < 60; i++) {
        const vec3d pos = {place(rng), place(rng), place(rng)};
        const int parent = i % 9 == 8 ? -1 : ships[(size_t)i % ships.size()];
        const int objnum = make_test_weapon(i, classes[i % 7], pos, 50.0f + 400.0f * unit(rng), parent);
        Weapons[i].lifeleft = 0.5f + 5.0f * unit(rng);
        weapons.push_back(objnum);
    }
    // The odd cases are made by changing objects after their creation. That is enough here,
    // because the pairs made while building the scene are thrown away and made anew from the
    // objects as they then stand.
    Weapons[obj_array[weapons[10]].instance].weapon_info_index = -1;
    obj_array[weapons[11]].flags &= ~OBJ_FLAG_COLLIDES;
    make_test_debris(0, {place(rng), place(rng), place(rng)}, 5.0f);
    make_test_debris(1, {0.0f, 0.0f, 900.0f}, 5.0f);
    make_test_asteroid(0, {place(rng), place(rng), place(rng)}, 5.0f);
    make_test_beam(0);
    make(OBJ_FIREBALL, 0, OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES);
    // More weapons after the others, as the ones a frame fires last.
    for (int i = 60; i < 90; i++) {
        const vec3d pos = {place(rng), place(rng), place(rng)};
        make_test_weapon(i, classes[i % 7], pos, 50.0f + 400.0f * unit(rng), ships[(size_t)i % ships.size()]);
    }

    // Every object back on the created list, without pairs, in ring order.
    std::vector<object *> ring;
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        ring.push_back(o);
    }
    // Empties the pool and takes the objects from the given position on out of the ring.
    // Afterwards only the ring vector remembers them and their order, so they have to be appended
    // to obj_create_list before the next merge.
    const auto unmerge = [&](size_t from) {
        obj_pairs_reset();
        for (size_t i = from; i < ring.size(); i++) {
            ring_unlink(ring[i]);
            ring[i]->flags |= OBJ_FLAG_NOT_IN_COLL;
        }
    };

    unmerge(0);
    for (size_t i = 0; i < ring.size(); i++) {
        // Offers each object, as the first of the couple, to those before it in the ring: with
        // three objects that is (1,0), (2,0), (2,1). This is the order a merge uses, and since
        // each new pair goes to the front, the order of the offers decides the order of the list.
        for (size_t j = 0; j < i; j++) {
            obj_add_pairs(ring[i], ring[j], -1, 0);
        }
    }
    const std::vector<pair_row> expected = live_rows();
    std::map<int (*)(obj_pair *, float), int> by_handler;
    for (const pair_row &row : expected) {
        by_handler[std::get<2>(row)]++;
    }
    // These counts make sure the scene reaches the cases that matter: equal lists would mean
    // little if hardly any pair was admitted or hardly any refused. With 13 colliding ships and 88
    // usable weapons the upper bound is 13 * 88 / 2 = 572.
    EXPECT_GT(by_handler[collide_weapon_weapon_pair], 0);
    EXPECT_GT(by_handler[collide_debris_weapon_pair], 0);
    EXPECT_GT(by_handler[collide_ship_ship_pair], 0);
    // Most ship-weapon couples are far beyond reach or friendly fire.
    EXPECT_GT(by_handler[collide_ship_weapon_pair], 50);
    EXPECT_LT(by_handler[collide_ship_weapon_pair], 13 * 88 / 2);

    // All in one merge, then in two (the later half merged onto the first).
    obj_pairs_reset();
    for (object *o : ring) {
        ring_append(&obj_create_list, o);
    }
    obj_merge_created_list();
    EXPECT_EQ(first_difference(live_rows(), expected), -1);
    EXPECT_EQ(pair_count_sum(), 2 * Pairs_in_use);

    const size_t half = ring.size() / 2;
    // The same scene once more in two merges. The second must offer its objects to the first half
    // already in the ring as well as to each other, and the resulting list may not depend on where
    // the split falls.
    unmerge(0);
    for (size_t i = 0; i < half; i++) {
        ring_append(&obj_create_list, ring[i]);
    }
    obj_merge_created_list();
    for (size_t i = half; i < ring.size(); i++) {
        ring_append(&obj_create_list, ring[i]);
    }
    obj_merge_created_list();
    EXPECT_EQ(first_difference(live_rows(), expected), -1);
}

namespace {

// The handlers are plain function pointers with no room for context, so the call count and the
// answer live in globals. Each test that uses them has to set both before its first pass.
int Test_calls = 0;
int Test_answer = 0;

int counting_handler(obj_pair *pair, float /*frametime*/)
{
    Test_calls++;
    // Puts the pair off by 500 ms even when the answer will drop it, so with an answer of 0 a
    // second pass at the same clock time must not call it again.
    pair->next_check_time = timestamp(500);
    return Test_answer;
}

}  // namespace

TEST_F(Pairs, PassTestsOnlyDuePairsAndDropsOnNonzero)
{
    const int a = make_test_ship(0, {0, 0, 0}, 10.0f);
    const int b = make_test_ship(1, {100, 0, 0}, 10.0f);
    const int c = make_test_ship(2, {200, 0, 0}, 10.0f);
    Test_calls = 0;
    Test_answer = 0;
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        p->check_collision = counting_handler;
    }
    // With one of the three pairs set to never, two calls are expected. That pair must also
    // survive the later round in which the handler answers 1, because its handler is not asked.
    find_pair(a, c)->next_check_time = 0;  // never

    obj_check_all_collisions(flFrametime);
    EXPECT_EQ(Test_calls, 2);
    obj_check_all_collisions(flFrametime);
    EXPECT_EQ(Test_calls, 2);  // both rescheduled 500 ms ahead
    // Sets the clock to exactly the time the two pairs were put off to, 500 ms after a start at
    // 1000. A pair is thus due at its check time itself and not only once that has gone by.
    timestamp_set_ticker(1000 + 500);
    Test_answer = 1;
    obj_check_all_collisions(flFrametime);
    EXPECT_EQ(Test_calls, 4);
    EXPECT_EQ(Pairs_in_use, 1);
    EXPECT_EQ(live_pairs(), 1);
    EXPECT_NE(find_pair(a, c), nullptr);
    EXPECT_EQ(obj_array[b].num_pairs, 0);
    EXPECT_EQ(obj_array[a].num_pairs, 1);
    EXPECT_EQ(free_pairs(), 2499);
}

TEST_F(Pairs, DisCollisionsSwitchesThePassOff)
{
    make_test_ship(0, {0, 0, 0}, 10.0f);
    make_test_ship(1, {100, 0, 0}, 10.0f);
    Test_calls = 0;
    Test_answer = 0;
    Pairs_used.next->check_collision = counting_handler;
    Cmdline_dis_collisions = 1;
    obj_check_all_collisions(flFrametime);
    EXPECT_EQ(Test_calls, 0);
    // The switch is global and has to be cleared again, or later tests in the same process would
    // run without collisions. The pair was not touched while the pass was off, so it is still due
    // and runs at once.
    Cmdline_dis_collisions = 0;
    obj_check_all_collisions(flFrametime);
    EXPECT_EQ(Test_calls, 1);
}

// ------------------------------------------------------------ weapon reach

namespace {

// One weapon against one other object. A result of 1 means the weapon can never reach it, and the
// pair's check time is then left alone; with 0 the check time is set, either to a delay or to at
// once.
struct reach_case {
    const char *name;
    bool homing;
    float weapon_speed;
    vec3d other_pos;
    float other_radius;
    float other_max_speed;
    float life;
    int expect_result;
    int expect_delay;  // ms from now; 0 = at once (timestamp 1); -1 = untouched
};

}  // namespace

TEST_F(Pairs, WeaponReachSchedulesByTheEarliestMeeting)
{
    // Weapons at the origin flying along +z; the other object with radius R.
    // Straight: meeting at (D - R - 10) / (vw + vo); homing: (|d| - R - 10)
    // / (vw + vo); the pair waits 200 ms less, at once when that is not
    // above 100 ms.
    const reach_case cases[] = {
        {"straight 1000 ms", false, 1000.0f, {0, 0, 1020}, 0.0f, 10.0f, 5.0f, 0, 800},
        {"straight 250 ms", false, 1000.0f, {0, 0, 262.5f}, 0.0f, 10.0f, 5.0f, 0, 0},
        {"straight beyond life", false, 1000.0f, {0, 0, 1020}, 0.0f, 10.0f, 0.5f, 1, -1},
        {"straight never near", false, 1000.0f, {5000, 0, 0}, 5.0f, 10.0f, 5.0f, 1, -1},
        {"straight inside now", false, 1000.0f, {0, 0, 0}, 5.0f, 10.0f, 5.0f, 0, 0},
        {"straight behind", false, 1000.0f, {0, 0, -100}, 5.0f, 10.0f, 5.0f, 1, -1},
        {"straight equal speeds", false, 1000.0f, {0, 0, 2000}, 0.0f, 1000.0f, 5.0f, 0, 0},
        {"homing 1000 ms", true, 990.0f, {0, 600, 800}, 40.0f, 10.0f, 5.0f, 0, 750},
        {"homing close", true, 990.0f, {0, 0, 100}, 40.0f, 10.0f, 5.0f, 0, 0},
        {"homing touching", true, 990.0f, {0, 0, 30}, 40.0f, 10.0f, 5.0f, 0, 0},
        {"homing beyond life", true, 990.0f, {0, 600, 800}, 40.0f, 10.0f, 0.5f, 1, -1},
        {"homing no closing speed", true, -10.0f, {0, 0, 1000}, 0.0f, 10.0f, 5.0f, 0, 0},
    };
    // First row: (1020 - 0 - 10) / (1000 + 10) = 1 s, less 200 ms gives 800. At 262.5 the meeting
    // is 250 ms away, which leaves 50 and so at once. Homing over a distance of 1000: (1000 - 40 -
    // 10) / 1000 = 950 ms, which leaves 750. Two straight speeds of 1000 are an exception: the sum
    // would give 795 ms, but the pair is expected at once.
    for (const reach_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set_class(CLASS_LASER, WEAPON_SUBTYPE_PRIMARY, c.homing ? WCF_HOMING : 0);
        const int other = make_test_ship(0, c.other_pos, c.other_radius);
        // The speed of the other object is taken from its maximum forward velocity, not from its
        // current one, so the meeting time is the earliest possible even if the object speeds up
        // later.
        obj_array[other].phys_info.max_vel.z = c.other_max_speed;
        const int weapon = make_test_weapon(0, CLASS_LASER, {0, 0, 0}, c.weapon_speed);
        Weapons[0].lifeleft = c.life;
        // A record of the test's own, outside the pool, starting at a check time that none of the
        // rows would produce. If 12345 is still there afterwards, the function did not write to
        // the pair.
        obj_pair pair = test_pair(other, weapon, collide_ship_weapon_pair, 12345);
        EXPECT_EQ(weapon_cannot_reach(&obj_array[weapon], &obj_array[other], &pair), c.expect_result);
        if (c.expect_delay < 0) {
            EXPECT_EQ(pair.next_check_time, 12345);
        } else if (c.expect_delay == 0) {
            EXPECT_EQ(pair.next_check_time, 1);
        } else {
            EXPECT_NEAR(pair.next_check_time - timestamp_now(), c.expect_delay, 1);
        }
        TearDown();
    }
}

TEST_F(Pairs, WeaponReachWithoutPairOnlyTestsBehind)
{
    const int other = make_test_ship(0, {0, 0, -100}, 5.0f);
    const int weapon = make_test_weapon(0, CLASS_LASER, {0, 0, 0}, 1000.0f);
    EXPECT_EQ(weapon_cannot_reach(&obj_array[weapon], &obj_array[other], nullptr), 1);
    obj_array[other].pos = {0, 0, 5000};
    EXPECT_EQ(weapon_cannot_reach(&obj_array[weapon], &obj_array[other], nullptr), 0);
    // Homing weapons are never behind.
    set_class(CLASS_LASER, WEAPON_SUBTYPE_PRIMARY, WCF_HOMING);
    // The same place behind the weapon that gave 1 before now gives 0, because a homing weapon can
    // turn round. The class is looked up at the time of the call, so changing it after the weapon
    // was made is enough.
    obj_array[other].pos = {0, 0, -100};
    EXPECT_EQ(weapon_cannot_reach(&obj_array[weapon], &obj_array[other], nullptr), 0);
}

TEST_F(Pairs, WeaponReachUsesStageFiveSpeedAndMovingSlowTargets)
{
    Weapon_classes[CLASS_LASER].flags2 = WCF2_LOCAL_SSM;
    Weapon_classes[CLASS_LASER].lssm_stage5_vel = 2000.0f;
    const int other = make_test_ship(0, {0, 0, 3030}, 0.0f);
    // A slow target that drifts at 20 counts as 30.
    obj_array[other].phys_info.max_vel.z = 0.0f;
    obj_array[other].phys_info.vel = {20.0f, 0, 0};
    const int weapon = make_test_weapon(0, CLASS_LASER, {0, 0, 0}, 500.0f);
    // In stage 5 the speed comes from lssm_stage5_vel instead of the weapon's own. With the 500 it
    // was made with, the meeting would be 3020 / 530, about 5.7 s away, far from the expected 1.49
    // s.
    Weapons[0].lssm_stage = 5;
    obj_pair pair = test_pair(other, weapon, collide_ship_weapon_pair, 0);
    // (3030 - 10) / (2000 + 30) = 1.4877 s.
    EXPECT_EQ(weapon_cannot_reach(&obj_array[weapon], &obj_array[other], &pair), 0);
    EXPECT_NEAR(pair.next_check_time - timestamp_now(), 1487.7 - 200.0, 2.0);
}

// ------------------------------------------------------------ weapon slots

TEST_F(Pairs, FreeingSlotsDeletesWeaponsThatDieBeforeTheirNextTest)
{
    // The missiles do not pair with each other, only with the ship. With that pair next tested in
    // 2 s, a missile with 1 s left dies before the test and can go at no loss, while the one with
    // 5 s left may still hit.
    const int ship = make_test_ship(0, {0, 0, 300}, 10.0f);
    int doomed[3];
    for (int i = 0; i < 3; i++) {
        doomed[i] = make_test_weapon(i, CLASS_MISSILE, {(float)i, 0, 0}, 100.0f);
        Weapons[i].lifeleft = 1.0f;
    }
    const int keeper = make_test_weapon(3, CLASS_MISSILE, {3, 0, 0}, 100.0f);
    Weapons[3].lifeleft = 5.0f;
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        p->next_check_time = timestamp(2000);
    }
    ASSERT_NE(find_pair(ship, keeper), nullptr);
    EXPECT_EQ(collide_free_weapon_slots(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(obj_array[doomed[i]].type, OBJ_NONE);
        // The marks are what the call leaves behind for each weapon slot: -1 for the deleted
        // weapons as well as for slot 4, which never held one, and 1 for the weapon whose pair
        // still matters.
        EXPECT_EQ(Pair_weapon_marks[i], -1);
    }
    EXPECT_EQ(obj_array[keeper].type, OBJ_WEAPON);
    EXPECT_EQ(Pair_weapon_marks[3], 1);
    EXPECT_EQ(Pair_weapon_marks[4], -1);
}

TEST_F(Pairs, FreeingSlotsOtherwiseTakesThePairlessClosestToExpiry)
{
    // Six weapons without pairs (collisions off) and one with a pair.
    std::vector<int> weapons;
    for (int i = 0; i < 6; i++) {
        weapons.push_back(make_test_weapon(i, CLASS_LASER, {(float)i * 10, 0, 0}, 100.0f));
        // Goes through obj_set_flags so that any pairs are removed together with the flag. It is
        // also done before the ship exists, so that creating the ship pairs it with none of these
        // six.
        obj_set_flags(&obj_array[weapons.back()], obj_array[weapons.back()].flags & ~OBJ_FLAG_COLLIDES);
        Weapons[i].lifeleft = 10.0f - (float)i;
    }
    make_test_ship(0, {0, 0, 500}, 10.0f);
    const int paired = make_test_weapon(6, CLASS_LASER, {0, 0, 0}, 100.0f);
    // The paired weapon gets the shortest life of all, 0.5 s. If life alone decided, it would go
    // first; that it stays shows that weapons without pairs are taken before it.
    Weapons[6].lifeleft = 0.5f;
    ASSERT_EQ(Pairs_in_use, 1);

    // At most four weapons are taken in this step, although six without pairs are available.
    EXPECT_EQ(collide_free_weapon_slots(), 4);
    // Lives 10, 9, 8, 7, 6, 5: the four shortest (indices 2..5) went.
    EXPECT_EQ(obj_array[weapons[0]].type, OBJ_WEAPON);
    EXPECT_EQ(obj_array[weapons[1]].type, OBJ_WEAPON);
    for (int i = 2; i < 6; i++) {
        EXPECT_EQ(obj_array[weapons[i]].type, OBJ_NONE);
    }
    EXPECT_EQ(obj_array[paired].type, OBJ_WEAPON);
}

TEST_F(Pairs, FreeingSlotsBreaksTiesInLifeByTheLowerSlot)
{
    // Six pairless weapons with the same life left, slot 3 shorter-lived.
    std::vector<int> weapons;
    for (int i = 0; i < 6; i++) {
        weapons.push_back(make_test_weapon(i, CLASS_LASER, {(float)i * 10, 0, 0}, 100.0f));
        obj_set_flags(&obj_array[weapons.back()], obj_array[weapons.back()].flags & ~OBJ_FLAG_COLLIDES);
        Weapons[i].lifeleft = i == 3 ? 1.0f : 4.0f;
    }
    EXPECT_EQ(collide_free_weapon_slots(), 4);
    // The shortest life goes first, which is slot 3 with 1 s. The other five are equal at 4 s, so
    // slots 0, 1 and 2 fill the remaining three places and 4 and 5 stay.
    const int kept[6] = {0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(obj_array[weapons[(size_t)i]].type, kept[i] ? OBJ_WEAPON : OBJ_NONE) << "slot " << i;
    }
}

TEST_F(Pairs, FreeingSlotsFallsBackToAnyWeaponAndIgnoresLongLives)
{
    make_test_ship(0, {0, 0, 1000}, 10.0f);
    const int w0 = make_test_weapon(0, CLASS_LASER, {0, 0, 0}, 100.0f);
    const int w1 = make_test_weapon(1, CLASS_LASER, {5, 0, 0}, 100.0f);
    Weapons[0].lifeleft = 3.0f;
    Weapons[1].lifeleft = 2000.0f;  // not below 1000 s: never picked
    EXPECT_EQ(collide_free_weapon_slots(), 1);
    EXPECT_EQ(obj_array[w0].type, OBJ_NONE);
    EXPECT_EQ(obj_array[w1].type, OBJ_WEAPON);
    // Nothing is freed when only a weapon with 1000 s or more to live is left. A caller therefore
    // cannot count on getting a slot and has to handle an answer of 0.
    EXPECT_EQ(collide_free_weapon_slots(), 0);
}

// ------------------------------------------------------------ swept paths

TEST_F(Pairs, PathsTouchTable)
{
    // Two spheres that move in a straight line over the same span of time, from p0 to p1 and from
    // q0 to q1. They touch only if at one common moment their centres are no farther apart than r1
    // + r2; paths that merely cross are not enough.
    struct touch_case {
        const char *name;
        vec3d p0, p1;
        float r1;
        vec3d q0, q1;
        float r2;
        int touch;
    };
    const touch_case cases[] = {
        {"crossing at the middle", {-50, 0, 0}, {50, 0, 0}, 1, {0, -50, 0}, {0, 50, 0}, 1, 1},
        {"crossing at different times", {-50, 0, 0}, {50, 0, 0}, 1, {0, -150, 0}, {0, -50, 0}, 1, 0},
        {"far apart", {0, 0, 0}, {10, 0, 0}, 1, {0, 500, 0}, {10, 500, 0}, 1, 0},
        {"parallel close", {0, 0, 0}, {100, 0, 0}, 1, {0, 1.5f, 0}, {100, 1.5f, 0}, 1, 1},
        {"parallel just apart", {0, 0, 0}, {100, 0, 0}, 1, {0, 2.5f, 0}, {100, 2.5f, 0}, 1, 0},
        {"ends touching", {0, 0, 0}, {10, 0, 0}, 2, {20, 0, 0}, {11, 0, 0}, 2, 1},
        {"head on, meet midway", {0, 0, 0}, {100, 0, 0}, 1, {100, 0, 0}, {0, 0, 0}, 1, 1},
    };
    // In the second row the first sphere is at the origin halfway through while the other is still
    // 100 away, and they come no closer than about 70.7, so the answer is 0. In the head-on row
    // both start and end 100 apart and meet at x = 50, which a test of the end positions alone
    // would miss.
    for (const touch_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collide_paths_touch(&c.p0, &c.p1, c.r1, &c.q0, &c.q1, c.r2), c.touch);
    }
}
