// The object-update codecs: exact bytes for edge values (worked out apart
// from the engine, with single-precision arithmetic), the unpacked values,
// and round trips of random values within range.

#include "network/multiutil.h"

#include "math/vecmat.h"
#include "physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// These tests pin down the packed byte layout and the rounding of the position, velocity,
// rotational velocity and orientation codecs. Each codec is one function whose first argument
// selects packing (1) or unpacking (0) and which returns the bytes used either way, so the tests
// pack, compare the buffer as hex text, unpack the same buffer and compare values. The
// table-driven tests fix exact bytes and exact floats at the edges. The random ones stay inside
// the clamping limits and allow only the loss of one quantising step. Two forms of orientation
// exist, told apart by the first byte.
std::string hex(const ubyte *b, int n)
{
    std::string s;
    // Four characters hold the longest piece: a space, two hex digits and the terminator.
    char part[4];
    for (int i = 0; i < n; i++) {
        std::snprintf(part, sizeof(part), i ? " %02X" : "%02X", b[i]);
        s += part;
    }
    return s;
}

// Turns expected text such as "00 7F" back into bytes, so that a test can decode the fields by
// itself. The text must consist of whole digit pairs: each pass takes two characters at once, and
// a lone last digit would carry p past the terminator.
std::vector<ubyte> bytes_of(const char *text)
{
    std::vector<ubyte> out;
    for (const char *p = text; *p;) {
        if (*p == ' ') {
            p++;
            continue;
        }
        out.push_back((ubyte)std::strtoul(std::string(p, 2).c_str(), nullptr, 16));
        p += 2;
    }
    return out;
}

// Walks both matrices as nine consecutive floats starting at rvec.x, so a reported element number
// counts through the right, up and forward rows in that order: element 5 is uvec.z.
void expect_matrix_near(const matrix &a, const matrix &b, float tol)
{
    const float *x = &a.rvec.x;
    const float *y = &b.rvec.x;
    for (int i = 0; i < 9; i++) {
        EXPECT_NEAR(x[i], y[i], tol) << "element " << i;
    }
}

}  // namespace

TEST(OoPackPosition, EdgeCoordinatesPackToExactBytes)
{
    // One coordinate in x; y and z carry fixed values so the field order
    // shows: y = 1.0 (00 00 69), z = -1.0 (FF FF 98, -104.5 moves toward 0).
    struct Case {
        float x;
        const char *x_bytes;
        // The packed code divided by 105. For -0.2 the scaled value is -21, adding 0.5 gives
        // -20.5, and dropping the fraction leaves -20, stored in 24 bits as FF FF EC.
        float x_back;
    } cases[] = {
        {0.0f, "00 00 00", 0.0f},
        {1.0f, "00 00 69", 1.0f},
        {-0.2f, "FF FF EC", -20.0f / 105.0f},
        {0.1f, "00 00 0B", 11.0f / 105.0f},  // 10.5 + 0.5 rounds up
        {12345.678f, "13 C7 A8", 1296296.0f / 105.0f},
        {79891.49f, "7F FF FF", 8388607.0f / 105.0f},
        {79891.5f, "7F FF FF", 8388607.0f / 105.0f},   // just beyond: clamped
        {100000.0f, "7F FF FF", 8388607.0f / 105.0f},
        {-79891.5f, "80 00 01", -8388607.0f / 105.0f},  // +0.5 keeps it inside
        {-100000.0f, "80 00 00", -8388608.0f / 105.0f},
        {-1e30f, "80 00 00", -8388608.0f / 105.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        vec3d pos = {c.x, 1.0f, -1.0f};
        ubyte buf[16];
        // The 0xAA fill makes a write past the ninth byte visible, as no expected output reaches
        // buf[9].
        std::memset(buf, 0xAA, sizeof(buf));
        ASSERT_EQ(oo_pack_position(1, buf, &pos), 9);
        EXPECT_EQ(hex(buf, 9), std::string(c.x_bytes) + " 00 00 69 FF FF 98");
        EXPECT_EQ(buf[9], 0xAA) << "wrote past its 9 bytes";

        // The sevens are a value no case expects, so a coordinate that unpacking left untouched
        // would fail the comparison.
        vec3d back = {7.0f, 7.0f, 7.0f};
        ASSERT_EQ(oo_pack_position(0, buf, &back), 9);
        // Exact equality is intended: the expectation is the same single-precision division of an
        // integer code by 105.
        EXPECT_EQ(back.x, c.x_back);
        EXPECT_EQ(back.y, 1.0f);
        EXPECT_EQ(back.z, -104.0f / 105.0f);
    }
    EXPECT_NEAR(8388607.0f / 105.0f, 79891.49f, 0.01f);
}

TEST(OoPackPosition, ZeroIsNineZeroBytesAndRandomValuesComeBackWithinAStep)
{
    vec3d zero = {0.0f, 0.0f, 0.0f};
    ubyte buf[9];
    oo_pack_position(1, buf, &zero);
    EXPECT_EQ(hex(buf, 9), "00 00 00 00 00 00 00 00 00");

    std::mt19937 rng(132);
    // The range stops short of the largest packable coordinate, about 79891.49, so clamping never
    // enters into the error allowed below.
    std::uniform_real_distribution<float> coord(-79000.0f, 79000.0f);
    for (int i = 0; i < 500; i++) {
        vec3d pos = {coord(rng), coord(rng), coord(rng)};
        vec3d back;
        oo_pack_position(1, buf, &pos);
        ASSERT_EQ(oo_pack_position(0, buf, &back), 9);
        // Half a step up to one and a half toward zero (negative values),
        // plus the single-precision rounding of large values.
        EXPECT_NEAR(back.x, pos.x, 1.5f / 105.0f + std::fabs(pos.x) * 2.5e-7f);
        EXPECT_NEAR(back.y, pos.y, 1.5f / 105.0f + std::fabs(pos.y) * 2.5e-7f);
        EXPECT_NEAR(back.z, pos.z, 1.5f / 105.0f + std::fabs(pos.z) * 2.5e-7f);
    }
}

// The velocity is projected on the object's own axes, divided by 2 and cut toward zero, then
// stored as three signed 10-bit fields, right first, with the two lowest bits of the four bytes
// left zero. In the turned case, {11, 0, 7} has -7 along right and 11 along forward, giving codes
// -3 and 5, the bytes FF 40 00 14, and {10, 0, 6} on return.
TEST(OoPackVelocity, ComponentsAlongOwnAxesPackToExactBytes)
{
    const matrix identity = vmd_identity_matrix;
    // Turned a quarter to the right: right = -z, forward = +x (exact rows).
    const matrix turned = {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    struct Case {
        const char *what;
        const matrix *orient;
        vec3d vel;
        const char *bytes;
        // Codes run from -512 to 511, which is why the limits are lopsided: -1024 at one end and
        // 1022 at the other.
        vec3d back;
    } cases[] = {
        {"zero", &identity, {0.0f, 0.0f, 0.0f}, "00 00 00 00", {0.0f, 0.0f, 0.0f}},
        {"forward beyond the limit", &identity, {0.0f, 0.0f, 1030.0f}, "00 00 07 FC", {0.0f, 0.0f, 1022.0f}},
        {"3.9 drops to one step", &identity, {3.9f, 0.0f, 0.0f}, "00 40 00 00", {2.0f, 0.0f, 0.0f}},
        {"-3.9 moves toward zero", &identity, {-3.9f, 0.0f, 0.0f}, "FF C0 00 00", {-2.0f, 0.0f, 0.0f}},
        {"lowest code", &identity, {-1030.0f, 0.0f, 0.0f}, "80 00 00 00", {-1024.0f, 0.0f, 0.0f}},
        {"-2.5 up", &identity, {0.0f, -2.5f, 0.0f}, "00 3F F0 00", {0.0f, -2.0f, 0.0f}},
        {"all three at their limits", &identity, {1e9f, -1e9f, 1e9f}, "7F E0 07 FC", {1022.0f, -1024.0f, 1022.0f}},
        {"along a turned frame", &turned, {11.0f, 0.0f, 7.0f}, "FF 40 00 14", {10.0f, 0.0f, 6.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        physics_info pi = {};
        pi.vel = c.vel;
        ubyte buf[4];
        ASSERT_EQ(oo_pack_velocity(1, buf, c.orient, &pi), 4);
        EXPECT_EQ(hex(buf, 4), c.bytes);
        physics_info got = {};
        // Starting from fives shows that unpacking overwrites all three components, even where the
        // result is zero.
        got.vel = {5.0f, 5.0f, 5.0f};
        ASSERT_EQ(oo_pack_velocity(0, buf, c.orient, &got), 4);
        EXPECT_EQ(got.vel.x, c.back.x);
        EXPECT_EQ(got.vel.y, c.back.y);
        EXPECT_EQ(got.vel.z, c.back.z);
    }
}

// Same three 10-bit fields as the velocity, but with a step of 1/32 and no orientation involved.
// The codes -512 to 511 therefore span -16 to 15.96875, and -0.046875, which is -1.5 steps, is cut
// to -1 step.
TEST(OoPackRotVelocity, ComponentsPackToExactBytes)
{
    struct Case {
        vec3d rotvel;
        const char *bytes;
        vec3d back;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, "00 00 00 00", {0.0f, 0.0f, 0.0f}},
        {{-20.0f, 0.0f, 0.0f}, "80 00 00 00", {-16.0f, 0.0f, 0.0f}},
        {{0.0f, 15.97f, 0.0f}, "00 1F F0 00", {0.0f, 15.96875f, 0.0f}},
        {{0.0f, 16.0f, 0.0f}, "00 1F F0 00", {0.0f, 15.96875f, 0.0f}},  // just beyond
        {{0.0f, 0.0f, 0.03125f}, "00 00 00 04", {0.0f, 0.0f, 0.03125f}},
        {{0.0f, 0.0f, 0.046875f}, "00 00 00 04", {0.0f, 0.0f, 0.03125f}},  // 1.5 drops to 1
        {{0.0f, 0.0f, -0.03f}, "00 00 00 00", {0.0f, 0.0f, 0.0f}},
        {{-0.046875f, -0.046875f, -0.046875f}, "FF FF FF FC", {-0.03125f, -0.03125f, -0.03125f}},
    };
    for (const Case &c : cases) {
        // A failing case is named by the raw bytes of its three input floats.
        SCOPED_TRACE(hex((const ubyte *)&c.rotvel, 12));
        physics_info pi = {};
        pi.rotvel = c.rotvel;
        ubyte buf[4];
        ASSERT_EQ(oo_pack_rot_velocity(1, buf, &pi), 4);
        EXPECT_EQ(hex(buf, 4), c.bytes);
        physics_info got = {};
        ASSERT_EQ(oo_pack_rot_velocity(0, buf, &got), 4);
        EXPECT_EQ(got.rotvel.x, c.back.x);
        EXPECT_EQ(got.rotvel.y, c.back.y);
        EXPECT_EQ(got.rotvel.z, c.back.z);
    }
}

TEST(OoPackVelocity, RandomValuesComeBackWithinAStep)
{
    std::mt19937 rng(18140);
    // Below 1020 in length, so no own-axis component clamps.
    std::uniform_real_distribution<float> vel(-585.0f, 585.0f);
    // Kept below 15.96875 so that no rotational component clamps either.
    std::uniform_real_distribution<float> rot(-15.9f, 15.9f);
    std::uniform_real_distribution<float> ang(-3.0f, 3.0f);
    for (int i = 0; i < 300; i++) {
        angles a = {ang(rng), ang(rng), ang(rng)};
        matrix orient;
        matrix_from_angles(&orient, &a);
        physics_info pi = {};
        pi.vel = {vel(rng), vel(rng), vel(rng)};
        pi.rotvel = {rot(rng), rot(rng), rot(rng)};
        ubyte buf[8];
        oo_pack_velocity(1, buf, &orient, &pi);
        // The two blocks sit back to back, four bytes each, and are read below at the same
        // offsets.
        oo_pack_rot_velocity(1, buf + 4, &pi);
        physics_info got = {};
        ASSERT_EQ(oo_pack_velocity(0, buf, &orient, &got), 4);
        ASSERT_EQ(oo_pack_rot_velocity(0, buf + 4, &got), 4);
        // Each own-axis component loses less than one step of 2.
        EXPECT_NEAR(got.vel.x, pi.vel.x, 2.0f * std::sqrt(3.0f) + 0.01f);
        EXPECT_NEAR(got.vel.y, pi.vel.y, 2.0f * std::sqrt(3.0f) + 0.01f);
        EXPECT_NEAR(got.vel.z, pi.vel.z, 2.0f * std::sqrt(3.0f) + 0.01f);
        EXPECT_NEAR(got.rotvel.x, pi.rotvel.x, 0.03125f);
        EXPECT_NEAR(got.rotvel.y, pi.rotvel.y, 0.03125f);
        EXPECT_NEAR(got.rotvel.z, pi.rotvel.z, 0.03125f);
    }
}

// After a zero form byte come four signed 12-bit fields: the axis x, y, z in steps of 1/2048, then
// the angle as angle / (pi / 2) - 1 in the same steps. One radian gives -0.3634, or -744 steps,
// stored as D18. A half turn would need 2048 and clamps to 2047, hence the 4095/4096 on return.
TEST(OoPackOrientation, CompactFormPacksAxisAndAngle)
{
    struct Case {
        const char *what;
        vec3d axis;
        float angle;
        const char *bytes;
        float angle_back;
    } cases[] = {
        {"identity", {1.0f, 0.0f, 0.0f}, 0.0f, "00 7F F0 00 00 08 00", 0.0f},
        {"half turn about forward", {0.0f, 0.0f, 1.0f}, VM_PI, "00 00 00 00 7F F7 FF", VM_PI * 4095.0f / 4096.0f},
        {"quarter turn about up", {0.0f, 1.0f, 0.0f}, VM_HALF_PI, "00 00 07 FF 00 00 00", VM_HALF_PI},
        {"one radian about forward", {0.0f, 0.0f, 1.0f}, 1.0f, "00 00 00 00 7F FD 18",
         (-744.0f / 2048.0f + 1.0f) * VM_HALF_PI},
        {"one radian about a slanted axis", {-0.6f, 0.0f, 0.8f}, 1.0f, "00 B3 40 00 66 6D 18",
         (-744.0f / 2048.0f + 1.0f) * VM_HALF_PI},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        matrix m;
        if (c.angle == 0.0f) {
            m = vmd_identity_matrix;
        } else {
            matrix_from_axis_angle(&m, c.angle, &c.axis);
        }
        ubyte buf[24];
        std::memset(buf, 0xAA, sizeof(buf));
        ASSERT_EQ(oo_pack_orientation(1, buf, &m), 7);
        EXPECT_EQ(hex(buf, 7), c.bytes);
        EXPECT_EQ(buf[7], 0xAA);

        matrix back;
        ASSERT_EQ(oo_pack_orientation(0, buf, &back), 7);
        const std::vector<ubyte> b = bytes_of(c.bytes);
        // Reads one 12-bit field out of the expected bytes, counted with the form byte as 0. A
        // field takes either a whole byte and the next high nibble, or a low nibble and the whole
        // next byte. Raw values from 2048 up are negative: B34 is 2868, less 4096 is -1228, or
        // about -0.6.
        auto field = [&](int hi_byte, bool high_nibble_first) {
            const int raw = high_nibble_first ? (b[hi_byte] << 4) | (b[hi_byte + 1] >> 4)
                                              : ((b[hi_byte] & 0xF) << 8) | b[hi_byte + 1];
            return (float)(raw >= 2048 ? raw - 4096 : raw) / 2048.0f;
        };
        const vec3d axis_back = {field(1, true), field(2, false), field(4, true)};
        matrix expect;
        matrix_from_axis_angle(&expect, c.angle_back, &axis_back);
        // The axis read back is not exactly of unit length, for example 2047/2048 for 1.0, so the
        // rotation built from it is orthogonalised before the tight comparison.
        matrix_orthogonalize(&expect);
        expect_matrix_near(back, expect, 1e-6f);
        // Close to the packed orientation too.
        expect_matrix_near(back, m, 0.01f);
    }
}

TEST(OoPackOrientation, HeadingNearPiUsesTheFullForm)
{
    // Forward along -z: heading pi. The nine elements follow the form byte,
    // forward row first, 16 bits each, high byte first; 1.0 clamps to 32767.
    matrix back_turned = {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    // 24 bytes leave room behind the longer, 19-byte form for the 0xAA check.
    ubyte buf[24];
    std::memset(buf, 0xAA, sizeof(buf));
    ASSERT_EQ(oo_pack_orientation(1, buf, &back_turned), 19);
    EXPECT_EQ(hex(buf, 19), "FF 00 00 00 00 80 00 00 00 7F FF 00 00 80 00 00 00 00 00");
    EXPECT_EQ(buf[19], 0xAA);

    // Any non-zero form byte reads the nine fields, unchanged (no
    // orthonormalising).
    for (ubyte form : {(ubyte)0xFF, (ubyte)1}) {
        SCOPED_TRACE((int)form);
        buf[0] = form;
        matrix got;
        ASSERT_EQ(oo_pack_orientation(0, buf, &got), 19);
        const matrix expect = {{-1.0f, 0.0f, 0.0f}, {0.0f, 32767.0f / 32768.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
        // A byte comparison is stricter than float equality: a zero element that came back as
        // negative zero would fail here.
        EXPECT_EQ(std::memcmp(&got, &expect, sizeof(matrix)), 0);
    }
}

TEST(OoPackOrientation, TheHeadingWindowIsOpenAtBothEnds)
{
    struct Case {
        float heading;
        int size;  // 0: decided by the heading read back, compared in double
    } cases[] = {
        {0.0f, 7}, {3.12f, 7}, {3.1299f, 7}, {3.1301f, 19}, {3.14f, 19}, {VM_PI, 19},
        {3.1499f, 19}, {3.1501f, 7}, {3.16f, 7}, {-1.0f, 7},
        // Right at the ends: the float nearest 3.13 lies above 3.13 and the
        // one nearest 3.15 above 3.15.
        {3.13f, 0}, {3.15f, 0}, {std::nextafter(3.13f, 0.0f), 0}, {std::nextafter(3.15f, 0.0f), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        const angles a = {0.1f, 0.2f, c.heading};
        matrix m;
        matrix_from_angles(&m, &a);
        angles read;
        angles_from_matrix(&read, &m);
        // The expectation uses the heading extracted from the matrix, as the trip through the
        // matrix can move it by a rounding step, and widens it to double. A float 3.15 that
        // survived unchanged would then lie above 3.15 and take 7 bytes, while the next float
        // below would take 19.
        const double h = read.h;
        const int expect = c.size ? c.size : (h > 3.13 && h < 3.15 ? 19 : 7);
        ubyte buf[24];
        const int n = oo_pack_orientation(1, buf, &m);
        EXPECT_EQ(n, expect);
        EXPECT_EQ(buf[0], n == 19 ? 0xFF : 0x00);
        matrix back;
        EXPECT_EQ(oo_pack_orientation(0, buf, &back), n);
        expect_matrix_near(back, m, 0.01f);
    }
}

TEST(OoPackOrientation, RandomOrientationsComeBackClose)
{
    std::mt19937 rng(7808);
    std::uniform_real_distribution<float> ang(-3.1f, 3.1f);
    int full = 0;
    for (int i = 0; i < 400; i++) {
        // Halving the first angle keeps it within 1.55, short of a quarter turn.
        angles a = {ang(rng) * 0.5f, ang(rng), ang(rng)};
        if (i % 20 == 0) {
            a.h = VM_PI + ang(rng) * 0.003f;  // inside the full form's window
        }
        matrix m;
        matrix_from_angles(&m, &a);
        ubyte buf[24];
        const int n = oo_pack_orientation(1, buf, &m);
        ASSERT_TRUE(n == 7 || n == 19);
        full += n == 19;
        matrix back;
        ASSERT_EQ(oo_pack_orientation(0, buf, &back), n);
        // The full form stores each element in steps of 1/32768 and so must come back within one
        // step. The compact form gets the looser bound.
        expect_matrix_near(back, m, n == 19 ? 1.0f / 32768.0f : 0.01f);
    }
    // Guards the test itself: without one 19-byte result the tighter comparison would never have
    // run.
    EXPECT_GT(full, 0);
}
