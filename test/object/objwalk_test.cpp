// Deletions and creations made from inside the object walks: a walk of the
// used ring (as the move pass makes) and the collision pass (in a pair's
// handler). Whatever is deleted, at once or by flag, no freed object gets a
// handler call, every due pair of live objects runs once in list order, and
// no pair is left naming a dead object.

#include "globalincs/frameclock.h"
#include "object/collide_internal.h"
#include "support/collide_world.h"

#include <algorithm>
#include <map>

namespace {

enum strike_where { IN_HANDLER };
enum strike_target { CURRENT, NEXT, PREVIOUS, FAR };
enum strike_mode { AT_ONCE, MARKED };

const char *target_name[] = {"current", "next", "previous", "far"};
const char *mode_name[] = {"at once", "marked"};

const int WORLD_SHIPS = 8;

struct strike_plan {
    strike_where where;
    obj_pair *trigger_pair = nullptr;  // pair whose handler call strikes
    int target = -1;
    strike_mode mode = AT_ONCE;
    bool done = false;
    int created = -1;
};

strike_plan Plan;
std::vector<std::pair<int, int>> Handler_calls;
int Calls_on_dead = 0;

bool slot_dead(const object *objp)
{
    return objp->type == OBJ_NONE;
}

void strike()
{
    Plan.done = true;
    if (Plan.mode == AT_ONCE) {
        obj_delete(Plan.target);
    } else {
        obj_array[Plan.target].flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    }
    // A creation in the same step waits for the next merge.
    Plan.created = obj_create(OBJ_SHIP, -1, 90, nullptr, &vmd_zero_vector, 10.0f,
                              OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
}

int strike_handler(obj_pair *pair, float /*frametime*/)
{
    if (!pair->a || !pair->b || slot_dead(pair->a) || slot_dead(pair->b)) {
        Calls_on_dead++;
        return 0;
    }
    Handler_calls.push_back({OBJ_INDEX(pair->a), OBJ_INDEX(pair->b)});
    if (Plan.where == IN_HANDLER && !Plan.done && pair == Plan.trigger_pair) {
        strike();
        // Dropping the pair after its own object went must not free it twice.
        return 1;
    }
    return 0;
}

void use_strike_handler()
{
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        p->check_collision = strike_handler;
    }
}

class Walks : public CollideWorld {
protected:
    void SetUp() override
    {
        CollideWorld::SetUp();
        obj_pairs_reset();
        Plan = strike_plan();
        Handler_calls.clear();
        Calls_on_dead = 0;
        for (int i = 0; i < WORLD_SHIPS; i++) {
            make_test_ship(i, {(float)i * 1000.0f, 0, 0}, 10.0f);
        }
    }

    std::vector<int> ring()
    {
        std::vector<int> out;
        for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
            out.push_back(OBJ_INDEX(o));
        }
        return out;
    }

    std::vector<obj_pair *> live_list()
    {
        std::vector<obj_pair *> out;
        for (obj_pair *p = Pairs_used.next; p; p = p->next) {
            out.push_back(p);
        }
        return out;
    }

    // Pair counts, lists and objects agree, and no pair names a dead object.
    void expect_pairs_consistent()
    {
        int live = 0;
        int sum = 0;
        for (obj_pair *p = Pairs_used.next; p; p = p->next) {
            live++;
            ASSERT_NE(p->a, nullptr);
            ASSERT_NE(p->b, nullptr);
            EXPECT_NE(p->a->type, OBJ_NONE);
            EXPECT_NE(p->b->type, OBJ_NONE);
        }
        for (int i = 0; i < MAX_OBJECTS; i++) {
            const object *o = &obj_array[i];
            sum += o->num_pairs;
            int own = 0;
            for (obj_pair *p = obj_first_pair(o); p; p = obj_next_pair(p, o)) {
                own++;
                EXPECT_TRUE(p->a == o || p->b == o);
            }
            EXPECT_EQ(own, o->num_pairs) << "object " << i;
            if (o->type == OBJ_NONE) {
                EXPECT_EQ(o->num_pairs, 0) << "object " << i;
            }
        }
        EXPECT_EQ(live, Pairs_in_use);
        EXPECT_EQ(sum, 2 * Pairs_in_use);
    }

    // An object of the given pair that the trigger pair does not name.
    static int other_than_trigger(const obj_pair *p, const obj_pair *trigger)
    {
        const object *o = (p->a != trigger->a && p->a != trigger->b) ? p->a : p->b;
        return OBJ_INDEX(o);
    }
};

}  // namespace

TEST_F(Walks, DeletionsInAHandlerLeaveEveryDuePairRunOnceInListOrder)
{
    for (strike_target target : {CURRENT, NEXT, PREVIOUS, FAR}) {
        for (strike_mode mode : {AT_ONCE, MARKED}) {
            SCOPED_TRACE(std::string(target_name[target]) + ", " + mode_name[mode]);
            SetUp();
            use_strike_handler();
            const std::vector<obj_pair *> list = live_list();
            ASSERT_EQ((int)list.size(), WORLD_SHIPS * (WORLD_SHIPS - 1) / 2);
            const int trigger_at = 9;
            obj_pair *trigger = list[trigger_at];
            Plan.where = IN_HANDLER;
            Plan.trigger_pair = trigger;
            Plan.mode = mode;
            switch (target) {
            case CURRENT:
                Plan.target = OBJ_INDEX(trigger->a);
                break;
            case NEXT:
                Plan.target = other_than_trigger(list[trigger_at + 1], trigger);
                break;
            case PREVIOUS:
                Plan.target = other_than_trigger(list[trigger_at - 1], trigger);
                break;
            case FAR:
                Plan.target = other_than_trigger(list.back(), trigger);
                break;
            }
            std::vector<std::pair<int, int>> snapshot;
            for (obj_pair *p : list) {
                snapshot.push_back({OBJ_INDEX(p->a), OBJ_INDEX(p->b)});
            }

            obj_check_all_collisions(flFrametime);
            ASSERT_TRUE(Plan.done);
            EXPECT_EQ(Calls_on_dead, 0);

            // A plain walk of the list: pairs after the strike that name an
            // object freed at once are gone; flagged objects keep theirs.
            std::vector<std::pair<int, int>> expected;
            for (size_t i = 0; i < snapshot.size(); i++) {
                const bool names_target = snapshot[i].first == Plan.target || snapshot[i].second == Plan.target;
                if ((int)i > trigger_at && names_target && mode == AT_ONCE) {
                    continue;
                }
                expected.push_back(snapshot[i]);
            }
            EXPECT_EQ(Handler_calls, expected);
            expect_pairs_consistent();
            // The trigger pair was dropped exactly once.
            const int struck_pairs = mode == AT_ONCE ? WORLD_SHIPS - 1 : 0;
            const int dropped = (mode == AT_ONCE && (target == CURRENT)) ? 0 : 1;
            EXPECT_EQ(Pairs_in_use, (int)snapshot.size() - struck_pairs - dropped);

            // The next move pass frees a flagged object with its pairs and
            // pairs the object created in the handler.
            Handler_calls.clear();
            obj_move_all(0.05f);
            EXPECT_EQ(obj_array[Plan.target].type, OBJ_NONE);
            EXPECT_EQ(obj_array[Plan.created].type, OBJ_SHIP);
            EXPECT_EQ(obj_array[Plan.created].num_pairs, (int)ring().size() - 1);
            EXPECT_EQ(Calls_on_dead, 0);
            expect_pairs_consistent();
            TearDown();
        }
    }
}

TEST_F(Walks, WalksNestAndEachStepsOverAnObjectFreedByTheOther)
{
    const std::vector<int> order = ring();
    obj_walk outer;
    obj_walk_start(&outer);
    std::vector<int> outer_seen;
    std::vector<int> inner_seen;
    while (object *o = obj_walk_next(&outer)) {
        outer_seen.push_back(OBJ_INDEX(o));
        if (OBJ_INDEX(o) == order[2]) {
            obj_walk inner;
            obj_walk_start(&inner);
            while (object *p = obj_walk_next(&inner)) {
                inner_seen.push_back(OBJ_INDEX(p));
                if (OBJ_INDEX(p) == order[5]) {
                    // Frees the outer walk's next object and the inner walk's
                    // current one.
                    obj_delete(order[3]);
                    obj_delete(order[5]);
                }
            }
            obj_walk_stop(&inner);
        }
    }
    obj_walk_stop(&outer);
    EXPECT_EQ(inner_seen, order);
    std::vector<int> expected = order;
    expected.erase(std::remove(expected.begin(), expected.end(), order[5]), expected.end());
    expected.erase(std::remove(expected.begin(), expected.end(), order[3]), expected.end());
    EXPECT_EQ(outer_seen, expected);
}

TEST_F(Walks, AWalkEndsAtTheTailItStartedWithAndSurvivesLosingIt)
{
    const std::vector<int> order = ring();
    // Objects merged during the walk wait for the next one.
    obj_walk walk;
    obj_walk_start(&walk);
    std::vector<int> seen;
    while (object *o = obj_walk_next(&walk)) {
        seen.push_back(OBJ_INDEX(o));
        if (seen.size() == 1) {
            make(OBJ_WAYPOINT);
        }
        if (OBJ_INDEX(o) == order[WORLD_SHIPS - 2]) {
            // The tail goes while it is the next object: nothing is left.
            obj_delete(order.back());
        }
    }
    obj_walk_stop(&walk);
    std::vector<int> expected(order.begin(), order.end() - 1);
    EXPECT_EQ(seen, expected);

    // The tail freed while other objects are still ahead: the walk stops at
    // the object before it.
    const std::vector<int> now = ring();
    obj_walk_start(&walk);
    seen.clear();
    while (object *o = obj_walk_next(&walk)) {
        seen.push_back(OBJ_INDEX(o));
        if (seen.size() == 1) {
            make(OBJ_WAYPOINT);
            obj_delete(now.back());
        }
    }
    obj_walk_stop(&walk);
    expected.assign(now.begin(), now.end() - 1);
    EXPECT_EQ(seen, expected);

    // obj_init during a walk ends it.
    obj_walk_start(&walk);
    ASSERT_NE(obj_walk_next(&walk), nullptr);
    obj_init();
    EXPECT_EQ(obj_walk_next(&walk), nullptr);
    obj_walk_stop(&walk);
}
