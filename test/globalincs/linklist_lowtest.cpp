// The intrusive ring on records of its own: building a ring, its order,
// taking nodes off (also from inside a walk), and the heads that were never
// made into a ring.
#include "globalincs/linklist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The links sit in the record itself, so a node can be on one ring at a time. A ring's head is a
// node of the same type, marked in these tests by a negative id.
struct ring_node {
    ring_node *next;
    ring_node *prev;
    int id;
};

// Ids in ring order, walked forwards with first/next; checks on the way
// that every back link matches.
std::vector<int> forward_ids(ring_node *head)
{
    std::vector<int> ids;
    // The first node's prev must lead back to the head, so the comparison starts from there.
    const ring_node *before = head;
    for (ring_node *n = ring_first(head); n; n = ring_next(head, n)) {
        EXPECT_EQ(n->prev, before) << "node " << n->id;
        before = n;
        ids.push_back(n->id);
        // The largest ring built here has nine nodes. Past 64 the links must be circling without
        // reaching the head, and the walk would otherwise never end.
        if (ids.size() > 64) {
            ADD_FAILURE() << "the ring does not close";
            break;
        }
    }
    // The last node visited must be the head's prev. On an empty ring the loop never ran and
    // before is still the head, so the head must link to itself.
    EXPECT_EQ(head->prev, before);
    return ids;
}

// The number of nodes a ring_each walk returns.
int each_count(ring_node *head)
{
    int visits = 0;
    // Unlike forward_ids, this makes no demand on the links, so it also works on a zeroed head,
    // whose null prev would fail the closing check there.
    for (ring_node *n : ring_each(head)) {
        (void)n;
        visits++;
    }
    return visits;
}

class Ring : public ::testing::Test {
protected:
    void SetUp() override
    {
        ring_init(&head_);
        for (int i = 0; i < 5; i++) {
            nodes_[i].id = i;
            // The table tests call SetUp again for each case. Clearing the links here drops those
            // left by the case before, which may lead to a ring head that has gone out of scope.
            nodes_[i].next = nodes_[i].prev = nullptr;
            ring_append(&head_, &nodes_[i]);
        }
    }

    ring_node head_ = {nullptr, nullptr, -1};
    ring_node nodes_[5];
};

TEST(RingHead, AFreshRingIsEmptyAndLinkedToItself)
{
    ring_node head = {nullptr, nullptr, -1};
    EXPECT_FALSE(ring_is_linked(&head));
    ring_init(&head);
    EXPECT_TRUE(ring_is_linked(&head));
    EXPECT_TRUE(ring_is_empty(&head));
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.prev, &head);
    EXPECT_EQ(ring_first(&head), nullptr);
    EXPECT_EQ(each_count(&head), 0);
}

TEST(RingHead, AHeadClearedToZeroWalksNothing)
{
    ring_node head;
    std::memset(&head, 0, sizeof(head));
    EXPECT_FALSE(ring_is_linked(&head));
    EXPECT_EQ(ring_first(&head), nullptr);
    EXPECT_EQ(each_count(&head), 0);
}

TEST_F(Ring, AppendKeepsOrderAndInsertsGoBesideTheirNode)
{
    EXPECT_EQ(forward_ids(&head_), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(ring_is_empty(&head_));

    ring_node after = {nullptr, nullptr, 10};
    ring_node before = {nullptr, nullptr, 11};
    ring_node at_front = {nullptr, nullptr, 12};
    ring_node at_tail = {nullptr, nullptr, 13};
    // Inserting beside the head reaches the ends: after it is the front, before it is the tail.
    // Around node 2 the order becomes 11, 2, 10.
    ring_insert_after(&nodes_[2], &after);
    ring_insert_before(&nodes_[2], &before);
    ring_insert_after(&head_, &at_front);
    ring_insert_before(&head_, &at_tail);
    EXPECT_EQ(forward_ids(&head_), (std::vector<int>{12, 0, 1, 11, 2, 10, 3, 4, 13}));
}

TEST_F(Ring, ARemovedNodeIsOffEveryRingAndASecondRemoveDoesNothing)
{
    struct removal_case {
        std::vector<int> removed;
        std::vector<int> left;
    };
    const removal_case cases[] = {
        {{0}, {1, 2, 3, 4}},
        {{4}, {0, 1, 2, 3}},
        {{2}, {0, 1, 3, 4}},
        {{2, 2}, {0, 1, 3, 4}},
        {{0, 1, 2, 3, 4}, {}},
    };
    for (const removal_case &c : cases) {
        // The framework ran SetUp once for the whole test, so each case rebuilds the full ring of
        // 0 to 4 for itself.
        SetUp();
        for (int id : c.removed) {
            ring_remove(&nodes_[id]);
            // Removal nulls both links. In the case {2, 2} the second remove meets those nulls and
            // must leave 1 and 3 joined to each other.
            EXPECT_FALSE(ring_is_linked(&nodes_[id]));
            EXPECT_EQ(nodes_[id].next, nullptr);
            EXPECT_EQ(nodes_[id].prev, nullptr);
        }
        EXPECT_EQ(forward_ids(&head_), c.left);
        EXPECT_EQ(ring_is_empty(&head_), c.left.empty());
    }
}

TEST_F(Ring, AWalkThatTakesOffOrMovesTheNodeInHandVisitsEveryNodeOnce)
{
    struct walk_case {
        const char *what;
        bool (*takes)(int id);
        bool move_to_other;  // else removed
        std::vector<int> left;
    };
    const walk_case cases[] = {
        {"every node removed", [](int) { return true; }, false, {}},
        {"even nodes removed", [](int id) { return id % 2 == 0; }, false, {1, 3}},
        {"the last node removed", [](int id) { return id == 4; }, false, {0, 1, 2, 3}},
        {"odd nodes moved to another ring", [](int id) { return id % 2 == 1; }, true, {0, 2, 4}},
        {"every node moved to another ring", [](int) { return true; }, true, {}},
    };
    for (const walk_case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ring_node other = {nullptr, nullptr, -2};
        ring_init(&other);
        std::vector<int> visited;
        std::vector<int> moved;
        // The body clears or relinks n, so ring_each must have its next node in hand before the
        // body runs. Read afterwards, n->next would be null, or lead into the other ring.
        for (ring_node *n : ring_each(&head_)) {
            visited.push_back(n->id);
            if (c.takes(n->id)) {
                // The node leaves its old ring before it joins another; appending overwrites its
                // links, and the old neighbours would still point at it.
                ring_remove(n);
                if (c.move_to_other) {
                    ring_append(&other, n);
                    moved.push_back(n->id);
                }
            }
        }
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(forward_ids(&head_), c.left);
        // In the cases that only remove, moved is empty and this checks that the other ring stayed
        // empty.
        EXPECT_EQ(forward_ids(&other), moved);
    }
}

TEST_F(Ring, AFirstNextWalkEndsAtANodeTakenOffUnderIt)
{
    // The hand in a first/next walk is on a node that goes: the walk stops
    // rather than reaching through the node's cleared links.
    std::vector<int> visited;
    // ring_next reads n's links after the body has run. Once node 1 is removed they are null, so
    // the walk ends with 2, 3 and 4 unvisited but still on the ring.
    for (ring_node *n = ring_first(&head_); n; n = ring_next(&head_, n)) {
        visited.push_back(n->id);
        if (n->id == 1) {
            ring_remove(n);
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    EXPECT_EQ(forward_ids(&head_), (std::vector<int>{0, 2, 3, 4}));
}

}  // namespace
