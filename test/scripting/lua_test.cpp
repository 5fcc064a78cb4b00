// The binding core and the Lua state: argument letters, handles and the
// parent rule, the index and concatenation handlers, the layout of the
// state, its sandbox and the binding's fatal paths.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"
#include "scripting/lua_test_util.h"

#include "object/object.h"
#include "support/test_util.h"
#include "../bmpman/bm_test_util.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

using luatest::lua_error_text;
using luatest::run_fatal;
using luatest::State;

namespace {

// What the last probe read.
std::string Probe_out;

// The macro's numbers are argument positions: the format is the first argument and the values
// start at the second.
std::string fmt(const char *format, ...) ENGINE_PRINTF(1, 2);
std::string fmt(const char *format, ...)
{
    // Text beyond 511 characters is cut by vsnprintf, so an expected message built here has to
    // stay shorter than that.
    char buf[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    return buf;
}

// Like the other probes, it reads its Lua arguments with one format, leaves the count and the
// values in Probe_out and returns no result to Lua. The test then compares a C++ string, untouched
// by Lua's own number formatting.
int probe_b(lua_State *L)
{
    bool b = false;
    const int n = lua_get_args(L, "b", &b);
    Probe_out = fmt("n=%d b=%d", n, (int)b);
    return 0;
}
int probe_d(lua_State *L)
{
    // The start value shows up in Probe_out if the letter never writes its target, so an unread
    // argument cannot pass for a read one.
    double d = -1.0;
    const int n = lua_get_args(L, "d", &d);
    Probe_out = fmt("n=%d d=%g", n, d);
    return 0;
}
int probe_f(lua_State *L)
{
    float f = -1.0f;
    const int n = lua_get_args(L, "f", &f);
    // Nine significant digits are enough to tell any two floats apart: 0.1 narrowed to float
    // prints as 0.100000001, which proves the value went through a float.
    Probe_out = fmt("n=%d f=%.9g", n, (double)f);
    return 0;
}
int probe_i(lua_State *L)
{
    int i = -1;
    const int n = lua_get_args(L, "i", &i);
    Probe_out = fmt("n=%d i=%d", n, i);
    return 0;
}
int probe_s(lua_State *L)
{
    const char *s = "untouched";
    const int n = lua_get_args(L, "s", &s);
    // The pointer read from Lua is put into Probe_out's own text before the function returns, so
    // nothing keeps pointing at a string that the state may collect.
    Probe_out = fmt("n=%d s=%s", n, s);
    return 0;
}
int probe_x(lua_State *L)
{
    // Letter x writes a fixed-point int with 65536 to one: 1.5 arrives as 98304 and -0.5 as
    // -32768.
    int x = -1;
    const int n = lua_get_args(L, "x", &x);
    Probe_out = fmt("n=%d x=%d", n, x);
    return 0;
}
// Optional letters: b, i, s, f, d and x after the bar.
int probe_optional(lua_State *L)
{
    // The defaults are chosen to differ from what the cases pass, so each value shows whether its
    // letter was read. The flag starts as true because probe_optional(false) has to change it.
    bool b = true;
    int i = 7;
    const char *s = "keep";
    float f = 2.5f;
    double d = 3.5;
    int x = 9;
    const int n = lua_get_args(L, "|bisfdx", &b, &i, &s, &f, &d, &x);
    Probe_out = fmt("n=%d b=%d i=%d s=%s f=%g d=%g x=%d", n, (int)b, i, s, (double)f, d, x);
    return 0;
}
// A vector handle, then an optional float.
int probe_of(lua_State *L)
{
    vec3d v = {0, 0, 0};
    float f = -1.0f;
    // The descriptor names the wanted type, the place to write and its size. With a real size the
    // handle's bytes land in v, and f keeps -1 when no second argument is given.
    const int n = lua_get_args(L, "o|f", lua_object_data{Lua_type_vector, &v, (int)sizeof(v)}, &f);
    Probe_out = fmt("n=%d v=%g,%g,%g f=%g", n, (double)v.x, (double)v.y, (double)v.z, (double)f);
    return 0;
}
// An object handle, read as the hook callers write it.
int probe_object(lua_State *L)
{
    script_object_ref ref = {nullptr, -1};
    const int n = lua_get_args(L, "o", lua_object_data{Lua_type_object, &ref, (int)sizeof(ref)});
    // The pointer is printed as an index into obj_array, with -1 for null, so the expected text
    // does not depend on addresses. The signature is the handle's own; the object in the array is
    // not looked at.
    Probe_out = fmt("n=%d obj=%td sig=%d", n, ref.objp ? ref.objp - obj_array : -1, ref.sig);
    return 0;
}
int probe_ship(lua_State *L)
{
    script_object_ref ref = {nullptr, -1};
    // Differs from probe_object only in the type it asks for, which is what the parent rule tests
    // turn on.
    const int n = lua_get_args(L, "o", lua_object_data{Lua_type_ship, &ref, (int)sizeof(ref)});
    Probe_out = fmt("n=%d obj=%td sig=%d", n, ref.objp ? ref.objp - obj_array : -1, ref.sig);
    return 0;
}
int probe_orientation(lua_State *L)
{
    // A size of -1 asks for a pointer to the handle's own block instead of a copy, so the target
    // is a pointer variable. It is not followed here: the test passes a vector, and the type check
    // has to end the program before "read" is stored.
    script_orientation *o = nullptr;
    lua_get_args(L, "o", lua_object_data{Lua_type_orientation, &o, -1});
    Probe_out = "read";
    return 0;
}
int probe_bad_letter(lua_State *L)
{
    int i = 0;
    // No letter q exists, so the call is expected not to come back.
    lua_get_args(L, "q", &i);
    return 0;
}
// Pushes one value of every letter.
int probe_set(lua_State *L)
{
    vec3d v = {1, 2, 3};
    // Variadic arguments arrive promoted: the flag is passed as an int and the float as a double.
    // The null string needs its cast to be passed as a pointer, and it has to push nil so that the
    // vector still lands in eighth place.
    return lua_set_args(L, "bdfisxso", 1, 0.25, (double)1.5f, 42, "text", 98304, (const char *)nullptr,
                        lua_object_data{Lua_type_vector, &v, (int)sizeof(v)});
}
int probe_set_bad(lua_State *L)
{
    // The bar has a meaning only when reading arguments; in a format for pushing it is a bad
    // character.
    return lua_set_args(L, "|", 0);
}

// Handles of the object types for tests: an object, a ship and a weapon
// handle of obj_array[5] and obj_array[6] with signatures 55 and 66.
int make_object(lua_State *L)
{
    // The reference is a local that ends with this call, so the handle must carry its own copy of
    // the bytes for a later probe to read 5 and 55.
    const script_object_ref ref = {&obj_array[5], 55};
    return lua_set_args(L, "o", lua_object_data{Lua_type_object, &ref, (int)sizeof(ref)});
}
int make_ship(lua_State *L)
{
    const script_object_ref ref = {&obj_array[6], 66};
    return lua_set_args(L, "o", lua_object_data{Lua_type_ship, &ref, (int)sizeof(ref)});
}
int make_weapon(lua_State *L)
{
    // Same slot and signature as make_object, so a different outcome in a test can come only from
    // the handle's type.
    const script_object_ref ref = {&obj_array[5], 55};
    return lua_set_args(L, "o", lua_object_data{Lua_type_weapon, &ref, (int)sizeof(ref)});
}
int make_model(lua_State *L)
{
    // Model handles hold a plain int index and have no "__tostring" here, which the concatenation
    // test needs.
    const int index = 0;
    return lua_set_args(L, "o", lua_object_data{Lua_type_model, &index, (int)sizeof(index)});
}
int make_light_userdata(lua_State *L)
{
    // A light userdata is a bare pointer without a block or a type of its own; the address serves
    // only as some valid pointer.
    lua_pushlightuserdata(L, &Probe_out);
    return 1;
}
int make_plain_userdata(lua_State *L)
{
    // The block has the right size for an object handle but no metatable, so it is the missing
    // type that gets it refused.
    lua_newuserdata(L, sizeof(script_object_ref));
    return 1;
}
// A block named "object" that is too short for an object handle.
int make_short_object(lua_State *L)
{
    // The name matches and only the size is wrong, since the handle's struct holds a pointer and
    // an int. That is why the expected message reads "object given, but object expected".
    lua_newuserdata(L, 4);
    luaL_getmetatable(L, "object");
    lua_setmetatable(L, -2);
    return 1;
}

// Registers the probes as functions of the state. The names repeat the C++ names exactly, because
// the binding's error messages quote the called name, as in "probe_b: Argument 1". It is also
// handed to run_fatal to prepare the child's state.
void add_probes(State &s)
{
    const struct {
        const char *name;
        lua_CFunction fn;
    } probes[] = {
        {"probe_b", probe_b},
        {"probe_d", probe_d},
        {"probe_f", probe_f},
        {"probe_i", probe_i},
        {"probe_s", probe_s},
        {"probe_x", probe_x},
        {"probe_optional", probe_optional},
        {"probe_of", probe_of},
        {"probe_object", probe_object},
        {"probe_ship", probe_ship},
        {"probe_orientation", probe_orientation},
        {"probe_bad_letter", probe_bad_letter},
        {"probe_set", probe_set},
        {"probe_set_bad", probe_set_bad},
        {"make_object", make_object},
        {"make_ship", make_ship},
        {"make_weapon", make_weapon},
        {"make_model", make_model},
        {"make_light_userdata", make_light_userdata},
        {"make_plain_userdata", make_plain_userdata},
        {"make_short_object", make_short_object},
    };
    for (const auto &p : probes) {
        s.set_function(p.name, p.fn);
    }
}

// Each test has a new Lua state with the probes in it. Probe_out is a global that outlives the
// fixture, so SetUp clears it to keep one test's text out of the next.
class LuaBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        Probe_out.clear();
        add_probes(state);
    }
    State state;
};

}  // namespace

// ---------------------------------------------------------------- letters

TEST_F(LuaBinding, LettersReadMatchingAndConvertibleArguments)
{
    // The count n is more than the letters read: once an optional letter is read, the bar adds
    // one. "|bisfdx" with one argument gives 2 and with six gives 7, while "o|f" with the vector
    // alone gives 1. Skipped functions add nothing, so probe_i(print, 3) still gives 1.
    const struct {
        const char *call;
        const char *read;
    } cases[] = {
        {"probe_b(true)", "n=1 b=1"},
        {"probe_b(false)", "n=1 b=0"},
        {"probe_d(0.125)", "n=1 d=0.125"},
        {"probe_d('2.5')", "n=1 d=2.5"},
        {"probe_f(0.1)", "n=1 f=0.100000001"},
        {"probe_i(12.9)", "n=1 i=12"},
        {"probe_i(-12.9)", "n=1 i=-12"},
        {"probe_i('12')", "n=1 i=12"},
        // Beyond the int range: held at its ends, never wrapped.
        {"probe_i(1e12)", "n=1 i=2147483647"},
        {"probe_i(-1e12)", "n=1 i=-2147483648"},
        {"probe_i(0/0)", "n=1 i=0"},
        {"probe_s('abc')", "n=1 s=abc"},
        {"probe_s(7)", "n=1 s=7"},
        {"probe_s('12')", "n=1 s=12"},
        {"probe_x(1.5)", "n=1 x=98304"},
        {"probe_x(-0.5)", "n=1 x=-32768"},
        // Functions are skipped wherever they stand.
        {"probe_i(print, 3)", "n=1 i=3"},
        {"probe_of(ma.newVector(1, 2, 3), function() end, 2)", "n=3 v=1,2,3 f=2"},
        {"probe_of(ma.newVector(1, 2, 3))", "n=1 v=1,2,3 f=-1"},
        // Optional letters not given keep their values.
        {"probe_optional()", "n=0 b=1 i=7 s=keep f=2.5 d=3.5 x=9"},
        {"probe_optional(false)", "n=2 b=0 i=7 s=keep f=2.5 d=3.5 x=9"},
        {"probe_optional(false, 3, 'x', 0.5, 0.25, 2)", "n=7 b=0 i=3 s=x f=0.5 d=0.25 x=131072"},
        {"probe_optional(print)", "n=0 b=1 i=7 s=keep f=2.5 d=3.5 x=9"},
    };
    for (const auto &c : cases) {
        // A marker, so that a probe that never ran fails its case instead of passing on the
        // previous text.
        Probe_out = "not called";
        EXPECT_EQ(state.run(c.call), "") << c.call;
        EXPECT_EQ(Probe_out, c.read) << c.call;
    }
}

TEST(LuaBindingFatal, WrongArgumentsEndTheProgramWithTheBindingsMessage)
{
    // The two %d are filled by fmt in the cases below. probe_of() needs 1 and not 2, as letters
    // after the bar do not count as required.
    const std::string not_enough =
        "Not enough arguments for function - need %d, had %d. If you are using objects or handles, make sure that "
        "you are using \":\" to access member functions, rather than \".\"";
    // Argument numbers count the handle of a colon call: in ma.newVector():getDistance(1) the
    // vector is argument 1, so the bad number is reported as argument 2.
    const struct {
        const char *call;
        std::string message;
    } cases[] = {
        {"probe_b(1)", "probe_b: Argument 1 is an invalid type 'Number'; boolean expected"},
        {"probe_b(nil)", "probe_b: Argument 1 is an invalid type 'Nil'; boolean expected"},
        {"probe_d('abc')", "probe_d: Argument 1 is an invalid type 'String'; number expected"},
        {"probe_i({})", "probe_i: Argument 1 is an invalid type 'Table'; number expected"},
        {"probe_x(true)", "probe_x: Argument 1 is an invalid type 'Boolean'; number expected"},
        {"probe_s(false)", "probe_s: Argument 1 is an invalid type 'Boolean'; string expected"},
        {"probe_s(coroutine.create(function() end))", "probe_s: Argument 1 is an invalid type 'Thread'; string expected"},
        // An optional letter of the wrong type is as fatal as a required one.
        {"probe_optional(1)", "probe_optional: Argument 1 is an invalid type 'Number'; boolean expected"},
        {"probe_optional(true, 'x')", "probe_optional: Argument 2 is an invalid type 'String'; number expected"},
        {"probe_of(1)", "probe_of: Argument 1 is an invalid type 'Number'; type 'vector' expected"},
        {"probe_of(ma.newVector(), 'x')", "probe_of: Argument 2 is an invalid type 'String'; number expected"},
        {"probe_i()", fmt(not_enough.c_str(), 1, 0)},
        {"probe_of()", fmt(not_enough.c_str(), 1, 0)},
        // Letter o: light userdata, userdata of no type, a block too short.
        {"probe_object(make_light_userdata())",
         "probe_object: Argument 1 is the wrong type of userdata; Light Userdata given, but object expected"},
        {"probe_object(make_plain_userdata())",
         "probe_object: Argument 1 is the wrong type of userdata; Userdata given, but object expected"},
        {"probe_object(make_short_object())",
         "probe_object: Argument 1 is the wrong type of userdata; object given, but object expected"},
        {"probe_orientation(ma.newVector())",
         "probe_orientation: Argument 1 is the wrong type of userdata; vector given, but orientation expected"},
        // The binding's own members name themselves.
        {"ma.newVector('a')", "newVector: Argument 1 is an invalid type 'String'; number expected"},
        {"ma.newVector():getDistance(1)", "getDistance: Argument 2 is an invalid type 'Number'; type 'vector' expected"},
    };
    for (const auto &c : cases) {
        // The error ends the process, so each call runs in a child whose exit status and output
        // are then checked. The probes have to be registered inside that child's state.
        const testutil::ChildResult r = run_fatal(c.call, add_probes);
        EXPECT_EQ(r.exit_status, 1) << c.call;
        EXPECT_EQ(r.out, "") << c.call;
        // The whole error output is compared, so anything extra written there fails the case as
        // well.
        EXPECT_EQ(r.err, lua_error_text(c.message)) << c.call;
    }
}

TEST(LuaBindingFatal, BadFormatLettersGoThroughTheFatalAlert)
{
    // These are mistakes in C++ code and not in the script, so they take another way out than the
    // argument errors. Only the reading side puts the function's name in front of its message.
    const struct {
        const char *call;
        const char *message;
    } cases[] = {
        {"probe_bad_letter(1)", "probe_bad_letter: Bad character passed to lua_get_args; (q)"},
        {"probe_set_bad()", "Bad character passed to lua_set_args; (|)"},
    };
    for (const auto &c : cases) {
        const testutil::ChildResult r = run_fatal(c.call, add_probes);
        EXPECT_EQ(r.exit_status, 1) << c.call;
        // Only part of the alert is matched; whatever follows the source file's name is left open.
        EXPECT_NE(r.err.find(std::string("Error: ") + c.message + "\n\nFile: code/scripting/lua.cpp"), std::string::npos)
            << c.call << ": " << r.err;
        // The script error heading must be missing, which tells the two fatal paths apart.
        EXPECT_EQ(r.err.find("LUA ERROR"), std::string::npos) << r.err;
    }
}

TEST_F(LuaBinding, SetArgsPushesOneValuePerLetter)
{
    // The null string leaves a nil at r[7], a hole inside the table. The vector behind it is not
    // nil, so the length is still 8; with the null in last place the length could not show that it
    // was pushed.
    EXPECT_EQ(state.run("local r = {probe_set()} return #r, r[1], r[2], r[3], r[4], r[5], r[6], r[7], tostring(r[8])"),
              "8,true,0.25,1.5,42,text,1.5,nil,(1.000000,2.000000,3.000000)");
}

// The host's reading of a chunk's results: values below the base are not
// arguments.
TEST_F(LuaBinding, BaseOffsetShiftsTheReading)
{
    lua_State *L = state.L;
    lua_pushnumber(L, 1);
    lua_pushstring(L, "below");
    lua_pushnumber(L, 3);
    // With a base of 2, the first argument is the value at stack index 3. The values 1 and "below"
    // are passed over, so i becomes 3; the count of 2 is the bar and the letter.
    Lua_get_args_base = 2;
    int i = -1;
    const int n = lua_get_args(L, "|i", &i);
    // The base is a global used by later reads too, so a value left here would make the next
    // lua_get_args skip real arguments.
    Lua_get_args_base = 0;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(i, 3);
    lua_settop(L, 0);

    // Nothing above the base: the optional letter is not read.
    lua_pushnumber(L, 5);
    // One value with a base of 1 leaves no arguments at all, which is the same as a chunk that
    // returned nothing.
    Lua_get_args_base = 1;
    i = -1;
    EXPECT_EQ(lua_get_args(L, "|i", &i), 0);
    Lua_get_args_base = 0;
    EXPECT_EQ(i, -1);
    lua_settop(L, 0);
}

// ---------------------------------------------------------------- handles

TEST_F(LuaBinding, ParentRuleAcceptsOneLevelEachWay)
{
    // A handle passes if its type is the wanted one, the wanted type's child or its parent. So
    // object takes ship and weapon handles, and ship takes an object handle, with the reference
    // unchanged in each case.
    const struct {
        const char *call;
        const char *read;
    } cases[] = {
        {"probe_object(make_object())", "n=1 obj=5 sig=55"},
        {"probe_object(make_ship())", "n=1 obj=6 sig=66"},
        {"probe_object(make_weapon())", "n=1 obj=5 sig=55"},
        {"probe_ship(make_ship())", "n=1 obj=6 sig=66"},
        {"probe_ship(make_object())", "n=1 obj=5 sig=55"},
    };
    for (const auto &c : cases) {
        Probe_out = "not called";
        EXPECT_EQ(state.run(c.call), "") << c.call;
        EXPECT_EQ(Probe_out, c.read) << c.call;
    }
}

// Two siblings, and a type two levels below object, are not each other's.
TEST(LuaBindingFatal, ParentRuleRefusesSiblingsAndTwoLevels)
{
    // Weapon and ship share the parent object but neither is the other's parent. The gunship's
    // parent is ship, so object is its grandparent, one level more than the rule looks.
    const struct {
        const char *call;
        const char *message;
    } cases[] = {
        {"probe_ship(make_weapon())",
         "probe_ship: Argument 1 is the wrong type of userdata; Weapon given, but ship expected"},
        {"probe_object(make_gunship())",
         "probe_object: Argument 1 is the wrong type of userdata; gunship given, but object expected"},
    };
    for (const auto &c : cases) {
        // The child process keeps the added type away from the global type list that other tests
        // count.
        const testutil::ChildResult r = testutil::run_in_child([&] {
            // A child type of ship, in this child process only.
            int gunship = -1;
            // The type has to be added before the State is built, because the state takes its
            // metatables from the list of types at that moment.
            lua_add_object_type(&gunship, "gunship", "Test type", &Lua_type_ship);
            // Lua needs a plain C function, and a lambda converts to one only if it captures
            // nothing. A static can be used inside it without a capture, which the local gunship
            // cannot.
            static int Gunship;
            Gunship = gunship;
            State s;
            add_probes(s);
            s.set_function("make_gunship", [](lua_State *L) {
                const script_object_ref ref = {&obj_array[1], 1};
                return lua_set_args(L, "o", lua_object_data{Gunship, &ref, (int)sizeof(ref)});
            });
            // Pushed first so that it sits at stack index 1, the index that the last argument of
            // lua_pcall names as the error handler.
            lua_pushcfunction(s.L, lua_error_handler);
            luaL_loadstring(s.L, c.call);
            lua_pcall(s.L, 0, 0, 1);
        });
        EXPECT_EQ(r.exit_status, 1) << c.call;
        EXPECT_EQ(r.err, lua_error_text(c.message)) << c.call;
    }
}

// The hook variables: both callers' handle type written by the host, read
// back by letter o.
TEST_F(LuaBinding, HookVariableHandleReadsBackByLetterO)
{
    const script_object_ref ref = {&obj_array[9], 1234};
    const lua_object_data data = {Lua_type_ship, &ref, (int)sizeof(ref)};
    // The host puts the handle into the state as a global with this name. The script then passes
    // it on like any other handle, first as a ship and then as its parent type.
    script_set_hook_var(state.host(), "Ship", data);
    EXPECT_EQ(state.run("probe_ship(Ship)"), "");
    EXPECT_EQ(Probe_out, "n=1 obj=9 sig=1234");
    EXPECT_EQ(state.run("probe_object(Ship)"), "");
    EXPECT_EQ(Probe_out, "n=1 obj=9 sig=1234");
    script_remove_hook_var(state.host(), "Ship");
    // A removed variable reads as nil, so no handle from an earlier hook stays visible to scripts.
    EXPECT_EQ(state.eval("Ship"), "nil");

    const int number = 17;
    // For an int, the letter decides what the script sees: 'i' gives the number 17, while 'b'
    // turns 1 into true.
    script_set_hook_var(state.host(), "Count", 'i', number);
    script_set_hook_var(state.host(), "Text", "hello");
    script_set_hook_var(state.host(), "Flag", 'b', 1);
    script_set_hook_var(state.host(), "Ratio", 0.25);
    EXPECT_EQ(state.eval("Count, Text, Flag, Ratio"), "17,hello,true,0.25");
}

// ---------------------------------------------------------------- the index handler

namespace {

// A type with a variable, an indexer, a method and a text, on top of the
// API for the tests of member access. Each accessor writes how it was called.
int Probe_type = -1;

// Writes "set" or "get" from the accessor's first upvalue, then the type names of the arguments in
// stack order. This records the exact layout that the index handler passes.
std::string call_args(lua_State *L)
{
    std::string out = lua_toboolean(L, lua_upvalueindex(1)) ? "set" : "get";
    for (int i = 1; i <= lua_gettop(L); i++) {
        out += std::string(" ") + lua_value_type_name(L, i);
    }
    return out;
}

// Works as both getter and setter of Value. The pointer read with size -1 leads into the handle's
// block, so the assignment is still there when the script reads the variable again.
int probe_var_value(lua_State *L)
{
    Probe_out = "Value " + call_args(L);
    int *value = nullptr;
    float f = 0.0f;
    // A count of 3 is the handle, the bar and the number, so it is reached only when a new value
    // was passed. For p.Value = 5 the stack is handle, error function, 5; the function is skipped
    // and f becomes 5. A read has no number after the function and falls short of 3.
    if (lua_get_args(L, "o|f", lua_object_data{Probe_type, &value, -1}, &f) == 3 &&
        lua_toboolean(L, lua_upvalueindex(1))) {
        *value = (int)f;
    }
    return lua_set_args(L, "i", *value);
}

// Here the key stands between the handle and the error function, unlike for a variable's accessor,
// which gets no key. Letter s reads a numeric key as text, so [2] echoes "2".
int probe_indexer(lua_State *L)
{
    Probe_out = "indexer " + call_args(L);
    int *value = nullptr;
    const char *key = nullptr;
    lua_get_args(L, "os", lua_object_data{Probe_type, &value, -1}, &key);
    return lua_set_args(L, "s", key);
}

int probe_twice(lua_State *L)
{
    int value = 0;
    // Reads a copy of the value, so the method cannot change the handle. It leaves Probe_out
    // alone, which lets the tests see that no accessor ran.
    lua_get_args(L, "o", lua_object_data{Probe_type, &value, (int)sizeof(value)});
    return lua_set_args(L, "i", value * 2);
}

int make_probe(lua_State *L)
{
    // The value is 21 unless the script passes another, so make_probe(4):getTwice() gives 8.
    int value = 21;
    lua_get_args(L, "|i", &value);
    return lua_set_args(L, "o", lua_object_data{Probe_type, &value, (int)sizeof(value)});
}

// Adds a complete test type to the global type list for one test and takes it away again. Other
// tests expect the list at its fixed length, so both halves have to stay in step.
class LuaIndexHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This call must come first: it fills Probe_type, which the following lines use to find
        // the new entry.
        lua_add_object_type(&Probe_type, "probe", "Test type", nullptr);
        lua_set_object_indexer(probe_indexer, &Probe_type, "key", "key", "Echoes the key");
        lua_add_object_function(&Probe_type, {"getTwice", probe_twice, nullptr, "Number", "Twice the value"});
        Lua_object_types[Probe_type].variables.push_back({"Value", 0, probe_var_value, "number", "The value"});
        // The state is created after the indexer, the method and the variable are in place; a
        // state built earlier would not know them.
        state.reset(new State);
        state->set_function("make_probe", make_probe);
        Probe_out.clear();
    }
    void TearDown() override
    {
        // The state goes before the type it was built from. The pop_back then relies on the probe
        // type still being the last one in the list.
        state.reset();
        Lua_object_types.pop_back();
        Probe_type = -1;
    }
    std::unique_ptr<State> state;
};

}  // namespace

TEST_F(LuaIndexHandler, ReadsAssignmentsMethodsAndIndexers)
{
    // Probe_out holds just the last accessor call. That is why the case that assigns and then
    // reads shows a "get", and a separate case without the read shows the "set".
    const struct {
        const char *chunk;
        const char *results;
        const char *called;
    } cases[] = {
        // A variable: its accessor with the set flag off, handle and error function.
        {"return make_probe().Value", "21", "Value get Userdata Function"},
        // An assignment: set flag on, the new value after the error function.
        {"local p = make_probe() p.Value = 5 return p.Value", "5", "Value get Userdata Function"},
        {"local p = make_probe() p.Value = 5", "", "Value set Userdata Function Number"},
        // Methods are found, and called with the handle.
        {"return make_probe(4):getTwice()", "8", ""},
        // A key that is no member goes to the indexer, with the key.
        {"return make_probe()[2]", "2", "indexer get Userdata Number Function"},
        {"return make_probe().other", "other", "indexer get Userdata String Function"},
        {"local p = make_probe() p[3] = 1", "", "indexer set Userdata Number Function Number"},
        // Assigning to a method's name finds the method and does nothing else.
        {"local p = make_probe(4) p.getTwice = 1 return p:getTwice()", "8", ""},
    };
    for (const auto &c : cases) {
        // An empty text after the run means that neither the accessor nor the indexer was called,
        // as the method cases expect.
        Probe_out.clear();
        EXPECT_EQ(state->run(c.chunk), c.results) << c.chunk;
        EXPECT_EQ(Probe_out, c.called) << c.chunk;
    }
}

TEST(LuaBindingFatal, UnknownNamesOfATypeWithoutIndexerEndTheProgram)
{
    // Reading, assigning and a numeric key all end the same way; the key 1 appears in the message
    // as text in quotes.
    const struct {
        const char *chunk;
        const char *message;
    } cases[] = {
        {"return make_object().Colour", "'Colour' is not a valid element of 'object'"},
        {"local o = make_object() o.Colour = 'x'", "'Colour' is not a valid element of 'object'"},
        {"return make_object()[1]", "'1' is not a valid element of 'object'"},
    };
    for (const auto &c : cases) {
        const testutil::ChildResult r = testutil::run_in_child([&] {
            // The handle types get their members later; one method makes the
            // index handlers of "object" present.
            lua_add_object_function(&Lua_type_object, {"probe", probe_twice, nullptr, nullptr, nullptr});
            // Built after the method is added, since a state made before it would not have the
            // index handlers that this test needs.
            State s;
            add_probes(s);
            lua_pushcfunction(s.L, lua_error_handler);
            luaL_loadstring(s.L, c.chunk);
            lua_pcall(s.L, 0, 0, 1);
        });
        EXPECT_EQ(r.exit_status, 1) << c.chunk;
        EXPECT_EQ(r.err, lua_error_text(c.message)) << c.chunk;
    }
}

TEST_F(LuaBinding, ConcatenationInBothOrders)
{
    // The handle may stand on either side, and the other operand may be a number, which is joined
    // as text: 5 becomes "5".
    const struct {
        const char *expression;
        const char *result;
    } cases[] = {
        {"'at ' .. ma.newVector(1, 2, 3)", "at (1.000000,2.000000,3.000000)"},
        {"ma.newVector(1, 2, 3) .. ' here'", "(1.000000,2.000000,3.000000) here"},
        {"5 .. ma.newVector()", "5(0.000000,0.000000,0.000000)"},
        // No "__tostring" of the engine's: the text alone.
        {"'model ' .. make_model()", "model "},
        {"make_model() .. ' after'", " after"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(state.eval(c.expression), c.result) << c.expression;
    }
}

// ---------------------------------------------------------------- the state

TEST_F(LuaBinding, LibrariesAreOneTableUnderBothNames)
{
    const char *const pairs[][2] = {{"Base", "ba"},   {"Math", "ma"},     {"Campaign", "cn"},
                                    {"Mission", "mn"}, {"Tables", "tb"},  {"Mouse", "ms"},
                                    {"Graphics", "gr"}, {"Sound", "sd"},  {"Testing", "ts"}};
    ASSERT_EQ(Lua_library_list.size(), 9u);
    for (size_t i = 0; i < 9; i++) {
        EXPECT_STREQ(Lua_library_list[i].name, pairs[i][0]);
        EXPECT_STREQ(Lua_library_list[i].short_name, pairs[i][1]);
        // For the first pair this evaluates "Base == ba and type(Base)". It gives "table" only if
        // both names hold the very same table; two equal but separate tables would give "false".
        const std::string same = std::string(pairs[i][0]) + " == " + pairs[i][1] + " and type(" + pairs[i][0] + ")";
        EXPECT_EQ(state.eval(same), "table") << pairs[i][0];
    }
    EXPECT_EQ(state.eval("type(ba.getNumStates), type(ma.newVector), ba.__index ~= nil"), "function,function,true");
}

TEST(LuaDescription, TypesInTheirFixedOrderWithParents)
{
    // The position in this list is the type's number, so a type inserted in the middle shifts the
    // numbers behind it. Upper and lower case are part of the names.
    const char *const names[] = {"vector",     "orientation", "model",          "event",     "cmission",
                                 "species",    "shiptype",    "weaponclass",    "shipclass", "shields",
                                 "Team",       "object",      "Weapon",         "camera",    "weaponbank",
                                 "weaponbanktype", "subsystem", "texture",      "shiptextures", "ship",
                                 "wing",       "player"};
    // This also fails if an earlier test in the same process left a type of its own in the list.
    ASSERT_EQ(Lua_object_types.size(), 22u);
    for (size_t i = 0; i < 22; i++) {
        EXPECT_STREQ(Lua_object_types[i].name, names[i]);
        const int parent = Lua_object_types[i].parent;
        // Only Weapon at 12 and ship at 19 have a parent, the object type at 11; -1 means none.
        EXPECT_EQ(parent, (i == 12 || i == 19) ? 11 : -1) << names[i];
    }
    EXPECT_EQ(Lua_type_vector, 0);
    EXPECT_EQ(Lua_type_orientation, 1);
    EXPECT_EQ(Lua_type_object, 11);
    EXPECT_EQ(Lua_type_weapon, 12);
    EXPECT_EQ(Lua_type_ship, 19);
    EXPECT_EQ(Lua_type_player, 21);
    // The indexer's record comes first among a type's functions.
    EXPECT_STREQ(Lua_object_types[0].functions[0].name, "__indexer");
    // The counts include the "__indexer" record, so the vector type has ten functions besides it.
    EXPECT_EQ(Lua_object_types[0].functions.size(), 11u);
    EXPECT_EQ(Lua_object_types[1].functions.size(), 4u);
    EXPECT_EQ(Lua_library_list[0].functions.size(), 13u);
    EXPECT_EQ(Lua_library_list[1].functions.size(), 2u);
}

TEST_F(LuaBinding, MetatablesAndTheRegistryNames)
{
    lua_State *L = state.L;
    luaL_getmetatable(L, "vector");
    ASSERT_TRUE(lua_istable(L, -1));
    // The registry is used in both directions: the name leads to the metatable and the metatable,
    // as a key, leads back to the name. lua_rawget replaces its key with the result, so a copy is
    // pushed and the metatable stays for the checks below.
    lua_pushvalue(L, -1);
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_STREQ(lua_tostring(L, -1), "vector");
    lua_pop(L, 1);
    const char *const keys[] = {"__concat", "__index", "__newindex", "__indexer", "__add", "__sub",
                                "__mul",    "__div",   "__tostring", "getMagnitude", "getScreenCoords"};
    for (const char *key : keys) {
        // The metatable is on top at the start of each round, and popping the function brings it
        // back there for the next key.
        lua_getfield(L, -1, key);
        EXPECT_TRUE(lua_iscfunction(L, -1)) << key;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Every type has its concatenation, named back in the registry.
    for (const lua_lib_h &type : Lua_object_types) {
        luaL_getmetatable(L, type.name);
        lua_getfield(L, -1, "__concat");
        EXPECT_TRUE(lua_iscfunction(L, -1)) << type.name;
        lua_pop(L, 1);
        // The metatable itself serves as the key this time and is replaced by the name, so the one
        // pop after it leaves the stack as it was.
        lua_rawget(L, LUA_REGISTRYINDEX);
        EXPECT_STREQ(lua_tostring(L, -1), type.name);
        lua_pop(L, 1);
    }
}

TEST_F(LuaBinding, ShipFindsTheMembersOfObjectAndItsOwnFirst)
{
    // Members of the handle types land with their own work; two stand-ins
    // show the parent's pass and the replacement by the type's own pass.
    lua_add_object_function(&Lua_type_object, {"getName", probe_twice, nullptr, nullptr, nullptr});
    lua_add_object_function(&Lua_type_object, {"isObject", make_model, nullptr, nullptr, nullptr});
    lua_add_object_function(&Lua_type_ship, {"getName", make_ship, nullptr, nullptr, nullptr});
    // The fixture's state was built before the three functions were added and does not contain
    // them, so a second one is needed.
    State s;
    lua_State *L = s.L;
    luaL_getmetatable(L, "ship");
    lua_getfield(L, -1, "isObject");
    // With isObject's function now on top, the metatable has moved down to -2. Afterwards getName
    // is at -1 and isObject at -2.
    lua_getfield(L, -2, "getName");
    // Both types have a getName here; finding make_ship and not probe_twice proves that ship's own
    // function replaced the one inherited from object.
    const bool own = lua_iscfunction(L, -1) && lua_tocfunction(L, -1) == make_ship;
    const bool inherited = lua_iscfunction(L, -2) && lua_tocfunction(L, -2) == make_model;
    // Takes the two functions of object and the one of ship off the ends of the global lists
    // again, since later tests count and use those lists.
    Lua_object_types[Lua_type_object].functions.resize(Lua_object_types[Lua_type_object].functions.size() - 2);
    Lua_object_types[Lua_type_ship].functions.pop_back();
    EXPECT_TRUE(own);
    EXPECT_TRUE(inherited);
}

TEST(LuaBindingFatal, DuplicateTypeNamesAndIndexWithMethodsEndTheProgram)
{
    const testutil::ChildResult dup = testutil::run_in_child([] {
        int again = -1;
        // Metatables are registered by type name, so a second "vector" cannot get one of its own
        // when lua_init_state reaches it.
        lua_add_object_type(&again, "vector", "Second vector", nullptr);
        script_host host = {"CV2_Core Scripting", 0, nullptr, 0, {}};
        lua_init_state(&host);
    });
    EXPECT_EQ(dup.exit_status, 1);
    EXPECT_EQ(dup.err, lua_error_text("Couldn't create metatable for object 'vector'"));

    const testutil::ChildResult mixed = testutil::run_in_child([] {
        // A type may have its own "__index" or named methods, not both, because methods are
        // themselves found through an index handler.
        lua_add_object_function(&Lua_type_model, {"__index", probe_twice, nullptr, nullptr, nullptr});
        lua_add_object_function(&Lua_type_model, {"getName", probe_twice, nullptr, nullptr, nullptr});
        script_host host = {"CV2_Core Scripting", 0, nullptr, 0, {}};
        lua_init_state(&host);
    });
    EXPECT_EQ(mixed.exit_status, 1);
    // This one takes the fatal alert and not the script error text, so only a part of the output
    // is matched.
    EXPECT_NE(mixed.err.find("Error: Attempt to set both an indexing operator and methods for Lua class 'model'; get "
                             "a coder\n"),
              std::string::npos)
        << mixed.err;
}

TEST(LuaBindingFatal, ScriptErrorsEndTheProgramWhateverTheirValue)
{
    // Level 0 keeps Lua from putting the chunk name and line in front of the message. A number is
    // reported as its text, while a table, nil or boolean has no text and is described by its
    // type.
    const struct {
        const char *chunk;
        const char *message;
    } cases[] = {
        {"error('plain text', 0)", "plain text"},
        {"error(42, 0)", "42"},
        {"error({})", "(error object is a table value)"},
        {"error(nil)", "(error object is a nil value)"},
        {"error(true)", "(error object is a boolean value)"},
    };
    for (const auto &c : cases) {
        const testutil::ChildResult r = run_fatal(c.chunk);
        EXPECT_EQ(r.exit_status, 1) << c.chunk;
        EXPECT_EQ(r.out, "") << c.chunk;
        EXPECT_EQ(r.err, lua_error_text(c.message)) << c.chunk;
    }
}

// ---------------------------------------------------------------- the sandbox

TEST_F(LuaBinding, SandboxRemovesWhatReachesTheMachine)
{
    const char *const absent[] = {"dofile",     "loadfile",  "io.popen",  "io.tmpfile",   "os.execute",
                                  "os.exit",    "os.remove", "os.rename", "os.tmpname",   "os.setlocale",
                                  "debug",      "package",   "module",    "loadlib"};
    for (const char *name : absent) {
        // A removed name reads as nil. For the entries with a dot this also needs the io and os
        // tables to be there still, or the chunk would fail on indexing nil.
        EXPECT_EQ(state.eval(name), "nil") << name;
    }
    const char *const present[] = {"print",     "pcall",     "loadstring",    "coroutine.create", "table.insert",
                                   "string.format", "math.sqrt", "io.open",   "io.write",         "io.lines",
                                   "os.time",   "os.clock",  "os.date",       "os.getenv",        "require"};
    for (const char *name : present) {
        // The type is asked for because printing a function would give an address. Note that
        // require stays although the package table is gone.
        EXPECT_EQ(state.eval("type(" + std::string(name) + ")"), "function") << name;
    }
}

TEST_F(LuaBinding, SandboxReadsFilesAndRefusesWriting)
{
    testutil::TempDir dir;
    const std::string path = dir.file("notes.txt");
    testutil::write_file(path, "first line\nsecond\n");
    const std::string quoted = "'" + path + "'";

    EXPECT_EQ(state.eval("io.open(" + quoted + "):read('*l')"), "first line");
    EXPECT_EQ(state.eval("io.open(" + quoted + ", 'rb'):read('*a')"), "first line\nsecond\n");
    // Modes that could create, cut or change a file are refused, including "r+" and "rb+", which
    // start with a reading letter.
    for (const char *mode : {"w", "wb", "a", "ab", "r+", "rb+", "w+", "a+"}) {
        // A refusal is raised as an error, so pcall returns false and the message. The last
        // argument of string.find turns pattern matching off, so the word is searched for as it
        // stands.
        const std::string chunk = "local ok, err = pcall(io.open, " + quoted + ", '" + mode +
                                  "') return ok, string.find(err, 'refused', 1, true) ~= nil";
        EXPECT_EQ(state.run(chunk), "false,true") << mode;
    }
    // io.output takes no file name; the standard output stays usable.
    EXPECT_EQ(state.run("local ok = pcall(io.output, " + quoted + ") return ok, io.output() == io.stdout"),
              "false,true");
    // An open with "w" empties a file at once, so the unchanged text proves that the refusal comes
    // before the file is touched.
    EXPECT_EQ(testutil::read_file(path), "first line\nsecond\n");
    EXPECT_FALSE(testutil::file_exists(dir.file("new.txt")));
    // The same for a path that does not exist yet: the refused open must not leave an empty file
    // behind.
    EXPECT_EQ(state.run("pcall(io.open, '" + dir.file("new.txt") + "', 'w')"), "");
    EXPECT_FALSE(testutil::file_exists(dir.file("new.txt")));
}

// Text still loads; precompiled chunks, which Lua 5.1 runs unchecked, do not.
TEST_F(LuaBinding, SandboxLoadsTextButNoPrecompiledChunks)
{
    EXPECT_EQ(state.eval("loadstring('return 1 + 2')()"), "3");
    // load calls its reader until it gets nil, so the flag hands the text out once and then ends
    // it.
    EXPECT_EQ(state.run("local done = false return load(function() if done then return nil end done = true "
                        "return 'return 7' end)()"),
              "7");
    // string.dump is still there to produce a compiled chunk. The refusal comes back as nil and a
    // message, the way loadstring reports a syntax error, and is not raised.
    EXPECT_EQ(state.run("local bin = string.dump(function() return 1 end) local f, err = loadstring(bin) "
                        "return f, string.find(err, 'refused', 1, true) ~= nil"),
              "nil,true");
    // The reader returns the compiled text on its first call and nil on the next, so load meets
    // the same check piece by piece.
    EXPECT_EQ(state.run("local bin = string.dump(function() return 1 end) local f, err = load(function() "
                        "local b = bin bin = nil return b end) return f, string.find(err, 'refused', 1, true) ~= nil"),
              "nil,true");
}

// require loads a Lua file of the scripts folder through the file layer,
// once; names with folders, and files elsewhere, are refused.
TEST(LuaSandboxRequire, LoadsScriptsOfTheScriptsFolderOnce)
{
    bmtest::GameTree tree;
    // The global counter goes up each time the file is run, which makes a second run visible to
    // the test.
    tree.write("data/scripts/helper.lua", "loads = (loads or 0) + 1 return {twice = function(x) return 2 * x end}");
    // This script returns nothing, and require then answers true.
    tree.write("data/scripts/plain.lua", "plain_ran = true");
    // A real file outside the scripts folder: 'hidden' has to fail because of where the file lies,
    // not because there is none.
    tree.write("data/tables/hidden.lua", "return 1");
    // Begins with the bytes that mark a compiled Lua 5.1 chunk. The zeros are added as a
    // std::string, because a plain C string would end at the first of them.
    tree.write("data/scripts/compiled.lua", std::string("\x1bLua\x51") + std::string(20, '\0'));
    tree.start();
    State s;
    // The arguments are evaluated from left to right, so loads is read after all the requires. It
    // is 1 only if 'helper' and 'helper.lua' count as one script and the result is kept.
    EXPECT_EQ(s.eval("require('helper').twice(4), require('helper.lua').twice(5), require('helper') == "
                     "require('helper'), loads"),
              "8,10,true,1");
    EXPECT_EQ(s.eval("require('plain'), plain_ran"), "true,true");
    const char *const refused[] = {"'../tables/hidden'", "'hidden'", "'/etc/passwd'", "'nothing'", "'compiled'"};
    for (const char *name : refused) {
        // The extra parentheses cut pcall's results down to the first, leaving out the error
        // message, whose text is not part of this test.
        EXPECT_EQ(s.eval("(pcall(require, " + std::string(name) + "))"), "false") << name;
    }
}
