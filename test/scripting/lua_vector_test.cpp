// The vector and orientation types run from script text: components,
// operators, methods against the math library, the lazy matrix and angles of
// an orientation, and screen positions through the 3-D pipeline.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"
#include "scripting/lua_test_util.h"

#include "../render/render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using luatest::lua_error_text;
using luatest::run_fatal;
using luatest::State;

namespace {

// Uses the six-decimal form that a vector's tostring gives in these tests, so results can be
// compared as whole strings: 1, 2, 3 becomes "(1.000000,2.000000,3.000000)".
std::string vec_text(const vec3d &v)
{
    char buf[128];
    snprintf(buf, sizeof(buf), "(%f,%f,%f)", v.x, v.y, v.z);
    return buf;
}

// The orientation handle held in the global name.
script_orientation *global_orientation(State &s, const char *name)
{
    lua_getglobal(s.L, name);
    void *block = lua_touserdata(s.L, -1);
    // Popping keeps the stack balanced. The pointer stays usable afterwards because the global
    // still refers to the userdata, and Lua does not move such blocks. It stops being valid once
    // the global is replaced and the block is collected, or the State ends.
    lua_pop(s.L, 1);
    return static_cast<script_orientation *>(block);
}

void set_orientation(State &s, const char *name, const script_orientation &o)
{
    // The pushed handle is taken off the stack by lua_setglobal, which also keeps it reachable for
    // later chunks. Changes made by scripts are then read through global_orientation, not through
    // the caller's o.
    lua_set_args(s.L, "o", lua_object_data{Lua_type_orientation, &o, (int)sizeof(o)});
    lua_setglobal(s.L, name);
}

}  // namespace

TEST(LuaVector, ComponentsOperatorsAndText)
{
    State s;
    // The cases below share this v in one State, so their order matters: the tostring(v) case near
    // the end shows that none of the operators before it wrote to v.
    ASSERT_EQ(s.run("v = ma.newVector(1, 2, 3)"), "");
    const struct {
        const char *expression;
        const char *result;
    } cases[] = {
        {"v.x, v[1], v['1']", "1,1,1"},
        {"v.y, v[2], v.z, v['3']", "2,2,3,3"},
        {"v.w, v[4], v.xy, v[0]", "nil,nil,nil,nil"},
        {"tostring(v + 1), tostring(1 + v)", "(2.000000,3.000000,4.000000),(2.000000,3.000000,4.000000)"},
        {"tostring(v - 1), tostring(1 - v)", "(0.000000,1.000000,2.000000),(0.000000,1.000000,2.000000)"},
        {"tostring(v * 2), tostring(2 * v)", "(2.000000,4.000000,6.000000),(2.000000,4.000000,6.000000)"},
        {"tostring(v / 2)", "(0.500000,1.000000,1.500000)"},
        {"tostring(v + '1')", "(2.000000,3.000000,4.000000)"},
        {"tostring(v + ma.newVector(1, 1, 1)), tostring(v - ma.newVector(1, 1, 1))",
         "(2.000000,3.000000,4.000000),(0.000000,1.000000,2.000000)"},
        {"(v / 0).x", "inf"},
        {"tostring(ma.newVector(1, 0, 0):getCrossProduct(ma.newVector(0, 1, 0)))", "(0.000000,0.000000,1.000000)"},
        {"ma.newVector(3, 4, 0):getMagnitude()", "5"},
        {"ma.newVector(1, 1, 1):getDistance(ma.newVector(1, 4, 5))", "5"},
        {"v:getDotProduct(ma.newVector(4, 5, 6))", "32"},
        // The operators give new vectors: v itself is unchanged.
        {"tostring(v)", "(1.000000,2.000000,3.000000)"},
        // Missing components of newVector are 0.
        {"tostring(ma.newVector(7))", "(7.000000,0.000000,0.000000)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.eval(c.expression), c.result) << c.expression;
    }
}

TEST(LuaVector, AssignmentsChangeTheHandleInPlace)
{
    State s;
    // The string '30' is converted to a number, while the assignment to w, which names no
    // component, is dropped without an error.
    EXPECT_EQ(s.run("v = ma.newVector(1, 2, 3) v.x = 10 v[2] = 20 v['3'] = '30' v.w = 5 return tostring(v)"),
              "(10.000000,20.000000,30.000000)");
    // A copy made by an operator does not follow later assignments.
    EXPECT_EQ(s.run("local a = ma.newVector(1, 1, 1) local b = a + 0 a.x = 9 return b.x, a.x"), "1,9");
    // Assigning to a method's name leaves the method.
    EXPECT_EQ(s.run("local a = ma.newVector(3, 4, 0) a.getMagnitude = 1 return a:getMagnitude()"), "5");
}

TEST(LuaVector, MethodsAgreeWithTheMathLibrary)
{
    State s;
    // These components are exact in binary, which keeps the results easy to check by hand: the dot
    // product is -0.75 - 6.75 + 8 = 0.5, and the cross product is (-16.5, -5, 3.375).
    const vec3d a = {1.5f, -2.25f, 4.0f};
    const vec3d b = {-0.5f, 3.0f, 2.0f};
    lua_push_vector(s.L, a);
    lua_setglobal(s.L, "a");
    lua_push_vector(s.L, b);
    lua_setglobal(s.L, "b");
    vec3d cross;
    vec3d_cross(&cross, &a, &b);
    char expected[256];
    snprintf(expected, sizeof(expected), "%.6f,%.6f,%.6f,%s", (double)vec3d_mag(&a), (double)vec3d_dist(&a, &b),
             (double)vec3d_dot(&a, &b), vec_text(cross).c_str());
    EXPECT_EQ(s.eval("string.format('%.6f,%.6f,%.6f', a:getMagnitude(), a:getDistance(b), a:getDotProduct(b)) .. "
                     "',' .. tostring(a:getCrossProduct(b))"),
              expected);
}

TEST(LuaVector, WrongOperandsEndTheProgram)
{
    // A string operand is refused only if it does not convert to a number; '1' is accepted in the
    // operator cases above. In the last case the colon call already passes the vector itself,
    // hence "had 1".
    const struct {
        const char *chunk;
        const char *message;
    } cases[] = {
        {"return ma.newVector() + 'abc'", "__add: Argument 2 is an invalid type 'String'; type 'vector' expected"},
        {"local v = ma.newVector() v.x = nil", "vector: Argument 4 is an invalid type 'Nil'; number expected"},
        {"return ma.newVector():getDistance()",
         "Not enough arguments for function - need 2, had 1. If you are using objects or handles, make sure that you "
         "are using \":\" to access member functions, rather than \".\""},
    };
    for (const auto &c : cases) {
        const testutil::ChildResult r = run_fatal(c.chunk);
        EXPECT_EQ(r.exit_status, 1) << c.chunk;
        EXPECT_EQ(r.err, lua_error_text(c.message)) << c.chunk;
    }
}

// The status tells which half is stale: after MATRIX_CHANGED the angles are, after ANGLES_CHANGED
// the matrix is, and CURRENT means both agree. Reading the stale half rebuilds it from the other
// and returns the status to CURRENT.
TEST(LuaOrientation, MatrixAndAnglesAreBroughtUpToDateLazily)
{
    State s;
    const angles start = {0.3f, 0.2f, 0.5f};
    script_orientation o = {};
    matrix_from_angles(&o.m, &start);
    // Only the matrix is filled in and o.a is still zero, so the right pitch can appear only if
    // the read derives it from the matrix.
    o.status = LUA_ORIENT_MATRIX_CHANGED;
    set_orientation(s, "o", o);
    script_orientation *held = global_orientation(s, "o");
    ASSERT_NE(held, nullptr);

    // Reading an angle computes the angles once.
    angles expected;
    // Derived from the matrix rather than taken from start, so both sides go through the same
    // conversion and its rounding.
    angles_from_matrix(&expected, &o.m);
    char buf[64];
    snprintf(buf, sizeof(buf), "%.5f", (double)expected.p);
    EXPECT_EQ(s.eval("string.format('%.5f', o.p)"), buf);
    EXPECT_EQ(held->status, LUA_ORIENT_CURRENT);

    // The same value again changes nothing; a new heading marks the matrix.
    EXPECT_EQ(s.run("o.h = o.h"), "");
    EXPECT_EQ(held->status, LUA_ORIENT_CURRENT);
    EXPECT_EQ(s.run("o.h = 1.25"), "");
    EXPECT_EQ(held->status, LUA_ORIENT_ANGLES_CHANGED);

    // The next matrix element rebuilds the matrix from the angles.
    angles changed = held->a;
    matrix rebuilt;
    matrix_from_angles(&rebuilt, &changed);
    snprintf(buf, sizeof(buf), "%.5f,%.5f", (double)rebuilt.uvec.y, (double)rebuilt.fvec.z);
    // Elements count from 1 through rvec, uvec and fvec, three each: 5 is the second of uvec, its
    // y, and 9 is the last of fvec, its z. Digit strings work as keys too.
    EXPECT_EQ(s.eval("string.format('%.5f,%.5f', o[5], o['9'])"), buf);
    EXPECT_EQ(held->status, LUA_ORIENT_CURRENT);

    // A matrix element marks the angles; keys that select nothing give nil.
    EXPECT_EQ(s.run("o[1] = 0.5"), "");
    EXPECT_EQ(held->status, LUA_ORIENT_MATRIX_CHANGED);
    EXPECT_FLOAT_EQ(held->m.rvec.x, 0.5f);
    // The key must match as a whole: o.pb gives nil although it begins with the valid key p.
    EXPECT_EQ(s.eval("o[0], o.x, o.pb, o[10]"), "nil,nil,nil,nil");
}

TEST(LuaOrientation, TransposeAndRotations)
{
    State s;
    const angles a = {0.4f, -0.3f, 1.1f};
    script_orientation o = {};
    o.a = a;
    // The matrix in o is all zeros here, so the rotations below give the expected vectors only if
    // they first rebuild it from the angles.
    o.status = LUA_ORIENT_ANGLES_CHANGED;
    set_orientation(s, "o", o);
    matrix m;
    matrix_from_angles(&m, &a);

    const vec3d v = {1.0f, 2.0f, 3.0f};
    vec3d rotated, unrotated;
    vec3d_rotate(&rotated, &v, &m);
    vec3d_unrotate(&unrotated, &v, &m);
    EXPECT_EQ(s.eval("tostring(o:rotateVector(ma.newVector(1, 2, 3))), tostring(o:unrotateVector(ma.newVector(1, "
                     "2, 3)))"),
              vec_text(rotated) + "," + vec_text(unrotated));

    script_orientation *held = global_orientation(s, "o");
    EXPECT_EQ(s.run("o:transpose()"), "");
    EXPECT_EQ(held->status, LUA_ORIENT_MATRIX_CHANGED);
    // Transposing swaps rows and columns, so the second element of rvec is now what was the first
    // of uvec.
    EXPECT_FLOAT_EQ(held->m.rvec.y, m.uvec.x);
    EXPECT_EQ(s.run("o:transpose()"), "");
    EXPECT_EQ(held->status, LUA_ORIENT_MATRIX_CHANGED);
    // Two transposes must restore the matrix. The loop treats it as nine consecutive floats
    // starting at rvec.x, so i = 5 is uvec.z.
    for (int i = 0; i < 9; i++) {
        EXPECT_FLOAT_EQ((&held->m.rvec.x)[i], (&m.rvec.x)[i]) << i;
    }
}

// ---------------------------------------------------------------- screen positions

class LuaScreenCoords : public RenderFrame {};

TEST_F(LuaScreenCoords, PointsAheadProjectAndPointsBehindGiveFalse)
{
    // The view differs from the base resolution on purpose: its centre, 512,384, must be scaled by
    // 640 / 1024 = 0.625 to give 320,240.
    open_view(1024, 768);
    State s;
    // The screen's centre in the base resolution (640 x 480).
    EXPECT_EQ(s.eval("ma.newVector(0, 0, 10):getScreenCoords()"), "320,240");
    // A point behind the eye yields a single false in place of the two coordinates, so a script
    // has to test the first result before using the second.
    EXPECT_EQ(s.eval("ma.newVector(0, 0, -10):getScreenCoords()"), "false");
    // With a frame already open, the calls must leave the depth at 1, neither closing the caller's
    // frame nor leaving another open.
    EXPECT_EQ(r3d_frame_depth(), 1);

    // Outside any frame it opens one for the projection and closes it.
    r3d_end_frame(__FILE__, __LINE__);
    ASSERT_EQ(r3d_frame_depth(), 0);
    const vec3d eye = {0.0f, 0.0f, 0.0f};
    (void)eye;
    EXPECT_EQ(s.eval("ma.newVector(0, 0, 5):getScreenCoords()"), "320,240");
    // The depth must be back at 0, or each call made outside a frame would leave one open.
    EXPECT_EQ(r3d_frame_depth(), 0);
}
