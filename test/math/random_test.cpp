// Random floats, chances, vectors, the seeded table and the shift-register
// generator. Exact values for seeded C-generator draws come from
// test/data/math/reference.py, which calls the C library's own srand/rand.

#include "math/floating.h"
#include "math/staticrand.h"
#include "math/staticrand_internal.h"

#include "globalincs/systemvars.h"
#include "math_expect.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using mathtest::v3;
using mathtest::vec_near;

namespace {

float angle_deg(const vec3d &a, const vec3d &b)
{
    const float k = vec3d_dot(&a, &b) / (vec3d_mag(&a) * vec3d_mag(&b));
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, k))) * 180.0f / 3.14159265f;
}

// Leaves the C generator and the seeded table in a known state.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        srand(1);
        seeded_rand_table_filled = 0;
    }
    void TearDown() override
    {
        srand(1);
        seeded_rand_table_filled = 0;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Random floats

TEST_F(RandomTest, FractionOfSourceValues)
{
    EXPECT_EQ(rand_fraction(0), 0.0f);
    EXPECT_EQ(rand_fraction(1 << 30), 0.5f);
    EXPECT_EQ(rand_fraction(1 << 29), 0.25f);
    // The top source values round up to 1.0 in single precision; the fraction
    // stays below it.
    for (int v : {2147483646, 2147483600, 2147483584, 2147483520}) {
        EXPECT_LT(rand_fraction(v), 1.0f) << v;
        EXPECT_GT(rand_fraction(v), 0.9999999f) << v;
    }
}

TEST_F(RandomTest, Float01FromTheSeededGenerator)
{
    // reference.py: srand(7), rand() x 2^-31 in single precision.
    const float expected[] = {0.486904144f, 0.86797744f, 0.592591166f, 0.214709833f, 0.0102265384f, 0.514818549f};
    srand(7);
    for (float e : expected) {
        EXPECT_EQ(rand_float01(), e);
    }

    srand(7);
    EXPECT_NEAR(rand_float_range(10, 20), 10 + 4.86904144f, 1e-5f);
    EXPECT_NEAR(rand_float_range(-1, 1), -1 + 2 * 0.86797744f, 1e-6f);
    EXPECT_NEAR(rand_float_range(5, 5), 5.0f, 0);
}

TEST_F(RandomTest, FloatsStayInTheirRange)
{
    srand(99);
    double sum = 0;
    const int n = 20000;
    for (int i = 0; i < n; i++) {
        const float f = rand_float01();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        sum += f;
        const float r = rand_float_range(-3, 5);
        ASSERT_GE(r, -3.0f);
        ASSERT_LT(r, 5.0f);
    }
    EXPECT_NEAR(sum / n, 0.5, 0.01);
}

TEST_F(RandomTest, ChanceDrawsOncePerUnitOfCount)
{
    // With chance 0 nothing returns early, so the number of draws shows.
    struct {
        float count;
        int draws;
    } cases[] = {{2.5f, 3}, {1.0f, 1}, {0.3f, 1}, {0.0f, 1}, {3.0f, 3}, {4.2f, 5}};
    for (const auto &c : cases) {
        srand(42);
        std::vector<int> seq;
        for (int i = 0; i < 8; i++) {
            seq.push_back(rand());
        }
        srand(42);
        EXPECT_EQ(rand_chance(0.0f, c.count), 0) << c.count;
        EXPECT_EQ(rand(), seq[c.draws]) << c.count;
    }
}

TEST_F(RandomTest, ChanceFrequencies)
{
    srand(1234);
    const int n = 20000;
    int always = 0, never = 0, half = 0, partial = 0;
    for (int i = 0; i < n; i++) {
        always += rand_chance(1.0f, 1.0f);
        never += rand_chance(0.7f, 0.0f);  // 0 x chance
        half += rand_chance(1.0f, 0.5f);
        partial += rand_chance(0.5f, 2.5f);  // 1 - 0.5 * 0.5 * 0.75
    }
    EXPECT_EQ(always, n);
    EXPECT_EQ(never, 0);
    EXPECT_NEAR(half / (double)n, 0.5, 0.02);
    EXPECT_NEAR(partial / (double)n, 0.8125, 0.02);
}

TEST_F(RandomTest, RoundToMultiple)
{
    struct {
        float x;
        int step;
        float expected;
    } cases[] = {
        {7.4f, 5, 5},  {7.5f, 5, 10},  {-7.6f, 5, -10}, {-7.4f, 5, -5},  {0, 5, 0},     {2.5f, 5, 5},
        {-2.5f, 5, -5}, {12, 10, 10},  {15, 10, 20},    {-15, 10, -20},  {1.2f, 1, 1},  {99.9f, 100, 100},
        {149, 100, 100}, {150, 100, 200},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(round_to_multiple(c.x, c.step), c.expected) << c.x << " " << c.step;
    }
}

// ---------------------------------------------------------------------------
// Random vectors

TEST_F(RandomTest, UnitVectorsHaveLengthOne)
{
    srand(5);
    for (int i = 0; i < 1000; i++) {
        vec3d v;
        vec3d_rand_unit(&v);
        ASSERT_NEAR(vec3d_mag(&v), 1.0f, 1e-6f);
    }

    // reference.py fractions of srand(7): components (f - 0.5) x 2.
    srand(7);
    vec3d v;
    vec3d_rand_unit(&v);
    const vec3d raw = v3((0.486904144f - 0.5f) * 2, (0.86797744f - 0.5f) * 2, (0.592591166f - 0.5f) * 2);
    EXPECT_TRUE(vec_near(v, mathtest::unit(raw), 1e-6f));
}

TEST_F(RandomTest, PointsOnCircles)
{
    const angles a = {0.4f, 0.3f, -1.0f};
    matrix orient;
    matrix_from_angles(&orient, &a);
    const vec3d centre = v3(10, -4, 7);
    srand(11);
    for (int i = 0; i < 500; i++) {
        vec3d p;
        vec3d_rand_point_on_circle(&p, &centre, &orient, 3.0f, 1);
        vec3d d;
        vec3d_sub(&d, &p, &centre);
        ASSERT_NEAR(vec3d_mag(&d), 3.0f, 1e-5f);
        ASSERT_NEAR(vec3d_dot(&d, &orient.fvec), 0.0f, 1e-5f);

        vec3d_rand_point_on_circle(&p, &centre, &orient, 3.0f, 0);
        vec3d_sub(&d, &p, &centre);
        ASSERT_LE(vec3d_mag(&d), 3.0f + 1e-5f);
        ASSERT_NEAR(vec3d_dot(&d, &orient.fvec), 0.0f, 1e-5f);
    }

    // On the rim with the identity frame: the right row turned by
    // f x 359 degrees the engine's way about forward (reference.py
    // fraction of srand(7)): (cos, -sin, 0).
    srand(7);
    vec3d p;
    vec3d_rand_point_on_circle(&p, &vmd_zero_vector, &vmd_identity_matrix, 2.0f, 1);
    const float ang = 0.486904144f * 359.0f * 3.14159f / 180.0f;
    EXPECT_TRUE(vec_near(p, v3(2 * std::cos(ang), -2 * std::sin(ang), 0), 1e-5f));
}

TEST_F(RandomTest, ConesStayWithinTheirAngles)
{
    // Without a frame the first turn is about v itself, the next two about
    // perpendicular axes, so cos(angle) = cos a1 cos a2 with |a1|, |a2| within
    // the limits.
    const vec3d v = mathtest::unit(v3(1, -2, 0.5f));
    srand(21);
    for (int i = 0; i < 1000; i++) {
        vec3d d;
        vec3d_rand_in_cone(&d, &v, 10.0f, nullptr);
        ASSERT_NEAR(vec3d_mag(&d), 1.0f, 1e-5f);
        ASSERT_LE(angle_deg(d, v), 14.2f);

        vec3d_rand_in_cone_band(&d, &v, 10.0f, 20.0f, nullptr);
        ASSERT_NEAR(vec3d_mag(&d), 1.0f, 1e-5f);
        ASSERT_GE(angle_deg(d, v), 9.99f);
        ASSERT_LE(angle_deg(d, v), 28.3f);
    }

    // With a frame of its own the forward turn moves v as well.
    const angles a = {0.2f, 0.1f, 0.7f};
    matrix orient;
    matrix_from_angles(&orient, &a);
    for (int i = 0; i < 200; i++) {
        vec3d d;
        vec3d_rand_in_cone(&d, &v, 5.0f, &orient);
        ASSERT_NEAR(vec3d_mag(&d), 1.0f, 1e-5f);
        ASSERT_LE(angle_deg(d, v), 15.1f);
    }
}

// ---------------------------------------------------------------------------
// Seeded values

TEST_F(RandomTest, SeededTableAndValues)
{
    // reference.py: srand(12345), then word i = rand x 32768 + rand, wrapped.
    const int32_t table[32] = {122429845,   -1457696965, -937500208,  -2030212914, -239800328, 478413633,
                               -169932523,  -154365227,  1007330240,  -2085160264, -1535748701, 1791714366,
                               -1532624629, 932716630,   -796913853,  -1749620792, 1652423291, -950586566,
                               352696516,   -937690653,  -178086876,  1685643477,  -1362095438, -2020444405,
                               -1326343629, -65308597,   -1227170577, 530193057,   -1361276052, 2101779836,
                               1402116485,  -685190263};
    srand(12345);
    seeded_rand_table_init();
    EXPECT_EQ(seeded_rand_table_filled, 1);
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(seeded_rand_table[i], table[i]) << i;
    }

    struct {
        int seed;
        int value;
        float fraction;
    } cases[] = {
        {0, 122429845, 0.13117981f},       {1, -1457696965, 0.309494019f},   {17, 1762024852, 0.365539551f},
        {255, 1204950484, 0.0852661133f},  {4095, -1749620792, 0.905395508f}, {8191, -685190263, 0.826309204f},
        {123456, 1055272893, 0.186477661f}, {-1, -685190263, 0.826309204f},  {-77777, 1037433955, 0.98588562f},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(seeded_rand_int(c.seed), c.value) << c.seed;
        EXPECT_EQ(seeded_rand_float(c.seed), c.fraction) << c.seed;
        EXPECT_NEAR(seeded_rand_range(c.seed, -10, 30), c.fraction * 40 - 10, 1e-5f) << c.seed;
    }

    // Only bits 0 to 12 select table words.
    for (int s : {0, 1, 17, 4095, 8191}) {
        EXPECT_EQ(seeded_rand_int(s), seeded_rand_int(s + (1 << 13)));
        EXPECT_EQ(seeded_rand_int(s), seeded_rand_int(s | (0x5A5A << 16)));
    }
}

TEST_F(RandomTest, SeededTableFillsItselfOnFirstUse)
{
    srand(12345);
    EXPECT_EQ(seeded_rand_int(0), 122429845);
    EXPECT_EQ(seeded_rand_table_filled, 1);

    // Refilled from another seed, the values change; the same seed again
    // gives the same table.
    srand(777);
    seeded_rand_table_init();
    const int other = seeded_rand_int(0);
    EXPECT_NE(other, 122429845);
    srand(777);
    seeded_rand_table_init();
    EXPECT_EQ(seeded_rand_int(0), other);
}

TEST_F(RandomTest, SeededVectorsAndCones)
{
    srand(12345);
    seeded_rand_table_init();

    // reference.py fractions of seeds 0 and 1 (seed 2 read here).
    vec3d v;
    seeded_rand_vec(0, &v);
    const vec3d raw = v3(0.13117981f - 0.5f, 0.309494019f - 0.5f, seeded_rand_float(2) - 0.5f);
    EXPECT_TRUE(vec_near(v, mathtest::unit(raw), 1e-6f));

    for (int s = -300; s < 300; s += 7) {
        seeded_rand_vec(s, &v);
        ASSERT_NEAR(vec3d_mag(&v), 1.0f, 1e-5f) << s;
    }
    // Seed + 1 and + 2 wrap at the top of the range.
    seeded_rand_vec(2147483647, &v);
    EXPECT_NEAR(vec3d_mag(&v), 1.0f, 1e-5f);

    const vec3d dir = v3(0, 0, 1);
    vec3d a, b;
    seeded_rand_cone(1000, &a, &dir, 12.0f, nullptr);
    seeded_rand_cone(1000, &b, &dir, 12.0f, nullptr);
    EXPECT_TRUE(vec_near(a, b, 0));
    for (int s = 0; s < 500; s++) {
        seeded_rand_cone(s, &a, &dir, 12.0f, nullptr);
        ASSERT_NEAR(vec3d_mag(&a), 1.0f, 1e-5f);
        ASSERT_LE(angle_deg(a, dir), 17.0f);  // acos(cos 12 cos 12) = 16.9
    }
}

// ---------------------------------------------------------------------------
// Shift-register generator

TEST(RandomLfsr, SequenceFromTheSeed)
{
    // The state lives from the first call of the run: look at it in a new
    // process.
    auto r = testutil::run_in_new_process([] {
        const int first[] = {24576, 12288, 6144, 3072, 1536, 768, 384, 192, 96, 48, 24, 12, 6, 3};
        for (int expected : first) {
            if (rand_lfsr() != expected) {
                exit(2);
            }
        }
        // 3 is odd: 1 ^ 0x6000.
        if (rand_lfsr() != 24577) {
            exit(3);
        }
    });
    EXPECT_EQ(r.exit_status, 0);
}

TEST(RandomLfsr, MaximalPeriodOf32767)
{
    // Whatever state it is in, the next 32767 values are distinct, lie in
    // 1 .. 32767 and then repeat.
    std::vector<int> seq;
    std::set<int> seen;
    for (int i = 0; i < 32767 * 2; i++) {
        seq.push_back(rand_lfsr());
    }
    for (int i = 0; i < 32767; i++) {
        ASSERT_GE(seq[i], 1);
        ASSERT_LE(seq[i], 32767);
        seen.insert(seq[i]);
        ASSERT_EQ(seq[i], seq[i + 32767]);
        // Each step: shift right, feed back 0x6000 when the bit out was set.
        const int next = (seq[i] >> 1) ^ ((seq[i] & 1) ? 0x6000 : 0);
        ASSERT_EQ(seq[i + 1], next);
    }
    EXPECT_EQ(seen.size(), 32767u);
}
