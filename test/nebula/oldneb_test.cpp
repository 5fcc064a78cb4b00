// The old background nebula's ".neb" reader, from files made by a small
// writer of ours, and its console command.
#include "../bmpman/bm_test_util.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "nebula/oldneb.h"
#include "nebula/oldneb_internal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One point as the file stores it: x and y are fractions of the way around and from pole to pole,
// and brightness runs from 0 to 31.
struct neb_point {
    float x, y;
    int brightness;
};

// Shifts the value out lowest byte first, so the file is little-endian whatever the host: 100
// becomes 64 00 00 00 in hex.
void put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        out.push_back((char)((v >> (8 * i)) & 0xff));
    }
}
void put_int(std::string &out, int v)
{
    // The cast keeps the two's complement bits, so a lying count of -5 is written as FB FF FF FF.
    put32(out, (uint32_t)v);
}
void put_float(std::string &out, float f)
{
    uint32_t v;
    // Copies the bit pattern; a cast would convert the number, turning 0.5 into 0.
    memcpy(&v, &f, 4);
    put32(out, v);
}

// A ".neb" file: counts as given (they may lie), then the points and
// triangles actually listed.
std::string neb_file(int version, const std::vector<neb_point> &points, const std::vector<std::array<int, 3>> &tris,
                     int point_count = -1000, int tri_count = -1000, const char *magic = "NEBU")
{
    // Takes exactly four characters without a terminator, so magic must hold at least four.
    std::string out(magic, 4);
    put_int(out, version);
    // -1000 stands for "use the real size", which leaves smaller lies such as -5 or 301 free to be
    // written as they are.
    put_int(out, point_count == -1000 ? (int)points.size() : point_count);
    put_int(out, tri_count == -1000 ? (int)tris.size() : tri_count);
    for (const neb_point &p : points) {
        put_float(out, p.x);
        put_float(out, p.y);
        put_int(out, p.brightness);
    }
    for (const auto &t : tris) {
        for (int i : t) {
            put_int(out, i);
        }
    }
    return out;
}

class OldNebulaTest : public ::testing::Test {
protected:
    // Old_nebula is global, so it is reset on both sides of a test to keep one test's nebula out
    // of the next.
    void SetUp() override { Old_nebula = old_nebula_state(); }
    void TearDown() override { Old_nebula = old_nebula_state(); }
    void write(const std::string &name, const std::string &bytes) { tree.write("data/effects/" + name, bytes); }
    bmtest::GameTree tree;
};

// The sphere has radius 10. Brightness is scaled from 0..31 to 0..255 and cut to a whole number: 1
// * 255 / 31 = 8.2 gives 8.
TEST_F(OldNebulaTest, PointsLandOnTheSphereWithTheirBrightness)
{
    write("sky.neb", neb_file(100, {{0.5f, 0.5f, 31}, {0.3f, 0.0f, 1}, {0.0f, 1.0f, 0}, {0.25f, 0.5f, 16}},
                              {{0, 1, 2}, {1, 2, 3}}));
    tree.start();
    old_nebula_load("sky", nullptr);
    ASSERT_EQ(Old_nebula.loaded, 1);
    EXPECT_EQ(Old_nebula.point_count, 4);
    EXPECT_EQ(Old_nebula.triangle_count, 2);
    const vec3d &a = Old_nebula.points[0];
    EXPECT_NEAR(a.x, 10.0f, 1e-4f);
    EXPECT_NEAR(a.y, 0.0f, 1e-4f);
    EXPECT_NEAR(a.z, 0.0f, 1e-4f);
    EXPECT_NEAR(Old_nebula.points[1].z, -10.0f, 1e-4f);  // y = 0: the pole
    EXPECT_NEAR(Old_nebula.points[1].x, 0.0f, 1e-3f);
    EXPECT_NEAR(Old_nebula.points[2].z, 10.0f, 1e-4f);
    // x = 0.25: a quarter turn from x = 0.5.
    EXPECT_NEAR(Old_nebula.points[3].x, 0.0f, 1e-4f);
    EXPECT_NEAR(Old_nebula.points[3].y, 10.0f, 1e-4f);
    EXPECT_EQ(Old_nebula.vertices[0].r, 255);
    EXPECT_EQ(Old_nebula.vertices[1].r, 8);
    EXPECT_EQ(Old_nebula.vertices[2].r, 0);
    EXPECT_EQ(Old_nebula.triangles[1][2], 3);
    // No angles: the identity orientation.
    EXPECT_FLOAT_EQ(Old_nebula.orient.rvec.x, 1.0f);
    EXPECT_FLOAT_EQ(Old_nebula.orient_angles.h, 0.0f);

    // Angles are given in degrees and kept in radians, pitch first and heading last: 90 becomes
    // pi/2 and 180 becomes pi. The name works with its extension here and without it above.
    old_nebula_load_angles("sky.neb", 90, 0, 180);
    EXPECT_EQ(Old_nebula.loaded, 1);
    EXPECT_NEAR(Old_nebula.orient_angles.p, 1.5707964f, 1e-6f);
    EXPECT_NEAR(Old_nebula.orient_angles.h, 3.1415927f, 1e-6f);

    old_nebula_close();
    EXPECT_EQ(Old_nebula.loaded, 0);
}

// Not every case is a bad one: loaded is the value Old_nebula.loaded must have after the load, 1
// for files that are accepted.
struct BadFile {
    const char *what;
    std::string bytes;
    int loaded;
};

TEST_F(OldNebulaTest, VersionsCountsAndTruncationDecideWhetherAFileLoads)
{
    const std::vector<neb_point> one = {{0.5f, 0.5f, 31}};
    const std::vector<neb_point> many(MAX_OLD_NEBULA_POINTS, neb_point{0.5f, 0.5f, 3});
    std::string truncated = neb_file(150, one, {{0, 0, 0}});
    // The whole file is 16 bytes of header, 12 for the point and 12 for the triangle; cutting 40
    // to 38 leaves the last index half there.
    truncated.resize(truncated.size() - 2);
    const std::vector<BadFile> cases = {
        {"version 100", neb_file(100, one, {}), 1},
        {"version 199", neb_file(199, one, {}), 1},
        {"version 99", neb_file(99, one, {}), 0},
        {"version 200", neb_file(200, one, {}), 0},
        {"bad magic", neb_file(100, one, {}, -1000, -1000, "NEBX"), 0},
        {"300 points and 200 triangles fit",
         neb_file(120, many, std::vector<std::array<int, 3>>(MAX_OLD_NEBULA_TRIANGLES, {0, 1, 2})), 1},
        {"301 points", neb_file(100, one, {}, 301, 0), 0},
        {"201 triangles", neb_file(100, one, {}, 1, 201), 0},
        {"negative points", neb_file(100, one, {}, -5, 0), 0},
        {"negative triangles", neb_file(100, one, {}, 1, -1), 0},
        {"counts longer than the file", neb_file(100, one, {}, 2, 0), 0},
        {"truncated triangle", truncated, 0},
        {"empty file", std::string(), 0},
    };
    for (size_t i = 0; i < cases.size(); i++) {
        write("case" + std::to_string(i) + ".neb", cases[i].bytes);
    }
    tree.start();
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].what);
        // Set beforehand so that a refused file has to clear the flag, not merely leave it alone.
        Old_nebula.loaded = 1;
        old_nebula_load(("case" + std::to_string(i)).c_str(), nullptr);
        EXPECT_EQ(Old_nebula.loaded, cases[i].loaded);
    }
    old_nebula_load("missing", nullptr);
    EXPECT_EQ(Old_nebula.loaded, 0);
}

TEST_F(OldNebulaTest, NebulaConsoleLoadsAndUnloads)
{
    // No triangles are listed: a file with points alone still loads.
    write("cloud.neb", neb_file(101, {{0.5f, 0.5f, 10}}, {}));
    tree.start();
    console_text_clear();
    console_run_line("nebula cloud");
    EXPECT_EQ(Old_nebula.loaded, 1);
    console_run_line("nebula");
    EXPECT_EQ(Old_nebula.loaded, 0);
    console_text_clear();
    console_run_line("help nebula");
    EXPECT_STREQ(Console_text[0], "Usage: nebula filename");
    EXPECT_STREQ(Console_text[1], "Loads the nebula file. No filename takes away nebula");
}

}  // namespace
