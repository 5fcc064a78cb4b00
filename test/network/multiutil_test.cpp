// Network signatures (the four counters and the lookup of an object by its
// signature) and the compaction of orientations.

#include "network/multiutil.h"

#include "support/object_world.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Puts the four counters back when a test is done with them.
class SavedNetsigs {
public:
    SavedNetsigs()
    {
        for (int kind = MULTI_SIG_SHIP; kind <= MULTI_SIG_DEBRIS; kind++) {
            saved_[kind] = multi_netsig_peek(kind);
        }
    }
    ~SavedNetsigs()
    {
        for (int kind = MULTI_SIG_SHIP; kind <= MULTI_SIG_DEBRIS; kind++) {
            multi_netsig_set(saved_[kind], kind);
        }
    }

private:
    ushort saved_[5] = {};
};

}  // namespace

TEST(MultiNetsig, EachKindRunsThroughItsRangeAndWraps)
{
    SavedNetsigs saved;
    struct Case {
        int kind;
        ushort first, last;
    } cases[] = {
        {MULTI_SIG_SHIP, 1, 0x2FFE},
        {MULTI_SIG_ASTEROID, 0x6000, 0x7FFE},
        {MULTI_SIG_NON_PERMANENT, 0x8000, 0xFFFE},
        {MULTI_SIG_DEBRIS, 0x4000, 0x5FFE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // A counter at 0 hands out the first value, and peek sets it there.
        multi_netsig_set(0, c.kind);
        EXPECT_EQ(multi_netsig_next(c.kind), c.first);
        EXPECT_EQ(multi_netsig_next(c.kind), c.first + 1);
        multi_netsig_set(0, c.kind);
        EXPECT_EQ(multi_netsig_peek(c.kind), c.first);
        EXPECT_EQ(multi_netsig_peek(c.kind), c.first);
        EXPECT_EQ(multi_netsig_next(c.kind), c.first);

        // Through the last value and round to the first; last + 1 never
        // comes out.
        multi_netsig_set((ushort)(c.last - 1), c.kind);
        EXPECT_EQ(multi_netsig_next(c.kind), c.last - 1);
        EXPECT_EQ(multi_netsig_peek(c.kind), c.last);
        EXPECT_EQ(multi_netsig_next(c.kind), c.last);
        EXPECT_EQ(multi_netsig_peek(c.kind), c.first);
        EXPECT_EQ(multi_netsig_next(c.kind), c.first);
    }
    // The kinds keep their own counters.
    multi_netsig_set(0x1234, MULTI_SIG_SHIP);
    multi_netsig_set(0x9000, MULTI_SIG_NON_PERMANENT);
    EXPECT_EQ(multi_netsig_next(MULTI_SIG_SHIP), 0x1234);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_NON_PERMANENT), 0x9000);
}

TEST(MultiNetsig, UnknownKindsGiveZeroAndChangeNothing)
{
    SavedNetsigs saved;
    multi_netsig_set(0x10, MULTI_SIG_SHIP);
    multi_netsig_set(0x4010, MULTI_SIG_DEBRIS);
    for (int kind : {0, 5, -1, 100}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(multi_netsig_next(kind), 0);
        EXPECT_EQ(multi_netsig_peek(kind), 0);
        multi_netsig_set(0x777, kind);
        EXPECT_EQ(multi_netsig_peek(kind), 0);
    }
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_SHIP), 0x10);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_DEBRIS), 0x4010);
}

using MultiObjectByNetsig = ObjectWorld;

TEST_F(MultiObjectByNetsig, FindsUsedObjectsThenThoseCreatedThisFrame)
{
    const int a = make(OBJ_DEBRIS);
    const int b = make(OBJ_DEBRIS);
    const int zero = make(OBJ_DEBRIS);
    obj_array[a].net_signature = 0x4001;
    obj_array[b].net_signature = 0x8005;
    obj_array[zero].net_signature = 0;
    // Created this frame: still on the create list.
    const int fresh = obj_create(OBJ_DEBRIS, -1, -1, nullptr, &vmd_zero_vector, 1.0f, OBJ_FLAG_RENDERS);
    ASSERT_GE(fresh, 0);
    obj_array[fresh].net_signature = 0x8006;
    // The same signature on a used and on a new object: the used one wins.
    const int twin = obj_create(OBJ_DEBRIS, -1, -1, nullptr, &vmd_zero_vector, 1.0f, OBJ_FLAG_RENDERS);
    obj_array[twin].net_signature = 0x4001;

    struct Case {
        ushort sig;
        object *expect;
    } cases[] = {
        {0x4001, &obj_array[a]},
        {0x8005, &obj_array[b]},
        {0x8006, &obj_array[fresh]},
        {0, nullptr},  // even though an object carries 0
        {0x1234, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sig);
        EXPECT_EQ(multi_object_by_netsig(c.sig), c.expect);
    }
    obj_merge_created_list();
    EXPECT_EQ(multi_object_by_netsig(0x8006), &obj_array[fresh]);
    obj_delete(b);
    EXPECT_EQ(multi_object_by_netsig(0x8005), nullptr);
}

TEST(MultiOrientCompact, KeepsFourElementsAndTheSignsOfTheOtherFive)
{
    // Orthonormal rows worked out by hand (right = up x forward).
    struct Case {
        const char *what;
        matrix m;
        ubyte signs;
    } cases[] = {
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0},
        {"quarter turn right", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, COMPACT_SIGN_RIGHT_Z},
        {"turned and upside down", {{0.6f, 0, -0.8f}, {0, -1, 0}, {-0.8f, 0, -0.6f}},
         COMPACT_SIGN_RIGHT_Z | COMPACT_SIGN_FORWARD_Z | COMPACT_SIGN_FORWARD_X},
        {"nose down", {{1, 0, 0}, {0, 0.8f, 0.6f}, {0, -0.6f, 0.8f}}, COMPACT_SIGN_FORWARD_Y},
        {"nose up", {{1, 0, 0}, {0, 0.8f, -0.6f}, {0, 0.6f, 0.8f}}, COMPACT_SIGN_UP_Z},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        compacted_orient co;
        multi_orient_compact(&co, &c.m);
        EXPECT_EQ(co.elements[0], c.m.rvec.x);
        EXPECT_EQ(co.elements[1], c.m.rvec.y);
        EXPECT_EQ(co.elements[2], c.m.uvec.x);
        EXPECT_EQ(co.elements[3], c.m.uvec.y);
        EXPECT_EQ(co.signs, c.signs);

        matrix back;
        multi_orient_expand(&co, &back);
        const float *x = &back.rvec.x;
        const float *y = &c.m.rvec.x;
        for (int i = 0; i < 9; i++) {
            // A rebuilt element of 0 comes from the root of a rounding error.
            EXPECT_NEAR(x[i], y[i], 5e-4f) << "element " << i;
        }
    }
    compacted_orient id;
    multi_orient_compact(&id, &vmd_identity_matrix);
    matrix back;
    multi_orient_expand(&id, &back);
    EXPECT_EQ(std::memcmp(&back, &vmd_identity_matrix, sizeof(matrix)), 0);
}

TEST(MultiOrientCompact, RotationsExpandBackClosely)
{
    std::mt19937 rng(18121);
    std::uniform_real_distribution<float> ang(-3.1f, 3.1f);
    for (int i = 0; i < 300; i++) {
        const angles a = {ang(rng) * 0.5f, ang(rng), ang(rng)};
        matrix m;
        matrix_from_angles(&m, &a);
        compacted_orient co;
        multi_orient_compact(&co, &m);
        matrix back;
        multi_orient_expand(&co, &back);
        const float *x = &back.rvec.x;
        const float *y = &m.rvec.x;
        for (int e = 0; e < 9; e++) {
            EXPECT_NEAR(x[e], y[e], 2e-3f) << "element " << e;
        }
    }
}
