// The script host on "scripting.tbl" fixtures in temporary game folders:
// the sections and their key order, state names, every item form, overrides,
// missing files and broken tables, hooks that do not compile; text evaluated
// for the mission language in both hosts, and the mission environment.

#include "support/table_fixture.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "hud/hud.h"
#include "scripting/lua.h"
#include "scripting/scripting.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

class ScriptTableTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        testutil::TableTest::SetUp();
        // The view and the HUD of a level start: the "$HUD:" hook does not
        // run under a script camera or with the HUD hidden, which an
        // earlier test may have left.
        Viewer_mode = 0;
        hud_set_visible(1);
        ASSERT_EQ(lua_init_state(&Script_host), 1);
        L = Script_host.lua_state;
    }
    void TearDown() override
    {
        script_attach_lua_state(&Script_host, nullptr);
        testutil::TableTest::TearDown();
    }

    // Writes the table and the named script files, starts the file layer and
    // reads the table; its result.
    int read_table(const std::string &text, const std::vector<std::pair<std::string, std::string>> &scripts = {})
    {
        write_table("scripting.tbl", text);
        for (const auto &script : scripts) {
            write_game("data/scripts/" + script.first, script.second);
        }
        EXPECT_EQ(init(), 0);
        return script_parse_table(&Script_host);
    }

    // The global name as text ("nil" when unset).
    std::string global(const char *name)
    {
        lua_getglobal(L, name);
        std::string out = lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                                          : lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }
    // Runs a hook's main chunk and returns what it appended to the global log.
    std::string run(script_hook &hook)
    {
        lua_pushnil(L);
        lua_setglobal(L, "log");
        script_run_hook(&Script_host, &hook);
        const std::string out = global("log");
        return out == "nil" ? "" : out;
    }

    lua_State *L = nullptr;
};

// Appends text to the global log when run.
std::string logs(const std::string &text)
{
    return "[log = (log or '') .. '" + text + "']";
}

}  // namespace

TEST_F(ScriptTableTest, GlobalKeysInTheirOrderAndStateHooksByName)
{
    ASSERT_EQ(read_table("#Global Hooks\n"
                         "$Global: " + logs("global") + "\n"
                         "$Splash: " + logs("splash") + "\n"
                         "$GameInit: " + logs("init") + "\n"
                         "$Simulation: " + logs("sim") + "\n"
                         "$HUD: " + logs("hud") + "\n"
                         "#End\n"
                         "#State Hooks\n"
                         "$State: gs_state_main_menu\n"
                         "$Hook: " + logs("hall") + "\n"
                         "$State: GS_STATE_NOT_A_STATE\n"
                         "$Hook: " + logs("dropped") + "\n"
                         "$State: GS_STATE_BARRACKS_MENU\n"
                         "$State: GS_STATE_OPTIONS_MENU\n"
                         "$Hook: " + logs("options") + "\n"
                         "#End\n"),
              1);
    const struct {
        int hook;
        const char *log;
    } globals[] = {
        {SCRIPT_HOOK_GLOBAL, "global"}, {SCRIPT_HOOK_SPLASH, "splash"}, {SCRIPT_HOOK_GAMEINIT, "init"},
        {SCRIPT_HOOK_SIMULATION, "sim"}, {SCRIPT_HOOK_HUD, "hud"},
    };
    for (const auto &g : globals) {
        EXPECT_EQ(run(Script_global_hooks[g.hook]), g.log);
        EXPECT_EQ(Script_global_hooks[g.hook].hook_language, 1);
        EXPECT_EQ(Script_global_hooks[g.hook].override_chunk, -1);
    }
    EXPECT_EQ(run(GS_state_hooks[GS_STATE_MAIN_MENU]), "hall");
    EXPECT_EQ(run(GS_state_hooks[GS_STATE_OPTIONS_MENU]), "options");
    // A state without "$Hook:" and the unknown name set nothing.
    for (int state = 0; state < GS_NUM_STATES; state++) {
        if (state != GS_STATE_MAIN_MENU && state != GS_STATE_OPTIONS_MENU) {
            EXPECT_EQ(GS_state_hooks[state].hook_chunk, -1) << gameseq_state_names[state];
            EXPECT_EQ(GS_state_hooks[state].hook_language, 0) << gameseq_state_names[state];
        }
    }
}

TEST_F(ScriptTableTest, TablesWithOneSectionOrNone)
{
    const struct {
        const char *text;
        bool global_set;
        bool state_set;
    } cases[] = {
        {"#State Hooks\n$State: GS_STATE_MAIN_MENU\n$Hook: [x = 1]\n#End\n", false, true},
        {"#Global Hooks\n$Global: [x = 1]\n#End\n", true, false},
        {"; nothing but a comment\n", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        script_attach_lua_state(&Script_host, nullptr);
        ASSERT_EQ(lua_init_state(&Script_host), 1);
        L = Script_host.lua_state;
        write_table("scripting.tbl", c.text);
        ASSERT_EQ(init(), 0);
        EXPECT_EQ(script_parse_table(&Script_host), 1);
        EXPECT_EQ(Script_global_hooks[SCRIPT_HOOK_GLOBAL].hook_chunk >= 0, c.global_set);
        EXPECT_EQ(GS_state_hooks[GS_STATE_MAIN_MENU].hook_chunk >= 0, c.state_set);
    }
}

// Every item form: a script file, inline code with nested brackets, a block
// of another language, a bare expression line; each with an override.
TEST_F(ScriptTableTest, ItemForms)
{
    ASSERT_EQ(read_table("#Global Hooks\n"
                         "$Global: [[global.lua]]\n"
                         "+Override: [[yes.lua]]\n"
                         "$Splash: [t = {10, 20} log = 'inline ' .. t[2]]\n"
                         "+Override: false\n"
                         "$GameInit: { any text of another language }\n"
                         "+Override: { more }\n"
                         "$Simulation: 6 * 7   \n"
                         "+Override: 1 < 2\n"
                         "#End\n",
                         {{"global.lua", "log = 'from the file'\n"}, {"yes.lua", "return true\n"}}),
              1);
    EXPECT_EQ(run(Script_global_hooks[SCRIPT_HOOK_GLOBAL]), "from the file");
    EXPECT_TRUE(script_run_override(&Script_host, &Script_global_hooks[SCRIPT_HOOK_GLOBAL]));

    EXPECT_EQ(run(Script_global_hooks[SCRIPT_HOOK_SPLASH]), "inline 20");
    EXPECT_FALSE(script_run_override(&Script_host, &Script_global_hooks[SCRIPT_HOOK_SPLASH]));

    const script_hook &other = Script_global_hooks[SCRIPT_HOOK_GAMEINIT];
    EXPECT_EQ(other.hook_language, 2);
    EXPECT_EQ(other.hook_chunk, -1);
    EXPECT_EQ(other.override_language, 2);
    EXPECT_EQ(other.override_chunk, -1);

    // A bare line returns its value (trailing blanks dropped).
    script_hook &line = Script_global_hooks[SCRIPT_HOOK_SIMULATION];
    int value = 0;
    script_run_hook(&Script_host, &line, 'i', &value);
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(script_run_override(&Script_host, &line));
    // A hook without a format runs and gives nothing back.
    EXPECT_EQ(script_run_hook(&Script_host, &line), 1);
}

// An override is consulted only with a main chunk, and runs anew each time.
TEST_F(ScriptTableTest, OverridesNeedAMainChunkAndRunEachTime)
{
    ASSERT_EQ(read_table("#Global Hooks\n"
                         "$Global: [[missing.lua]]\n"
                         "+Override: [asked = 'yes' return true]\n"
                         "$HUD: [x = 1]\n"
                         "+Override: [count = (count or 0) + 1 return count > 2]\n"
                         "#End\n"),
              1);
    EXPECT_TRUE(warnings.contains("Could not load lua script file 'missing.lua'")) << warnings.joined();
    script_hook &missing = Script_global_hooks[SCRIPT_HOOK_GLOBAL];
    EXPECT_EQ(missing.hook_language, 1);
    EXPECT_EQ(missing.hook_chunk, -1);
    EXPECT_GE(missing.override_chunk, 0);
    EXPECT_FALSE(script_run_override(&Script_host, &missing));
    EXPECT_EQ(run(missing), "");
    EXPECT_EQ(global("asked"), "nil");

    script_hook &counted = Script_global_hooks[SCRIPT_HOOK_HUD];
    EXPECT_FALSE(script_run_override(&Script_host, &counted));
    EXPECT_FALSE(script_run_override(&Script_host, &counted));
    EXPECT_TRUE(script_run_override(&Script_host, &counted));
    EXPECT_EQ(global("count"), "3");
}

// A key out of order is not recognised: the required "#End" reports it. A
// parse that gives up keeps the hooks read until then.
TEST_F(ScriptTableTest, KeysOutOfOrderAndAbortedTables)
{
    Cmdline_noparseerrors = 1;
    EXPECT_EQ(read_table("#Global Hooks\n"
                         "$HUD: [log = 'hud']\n"
                         "$Global: [log = 'global']\n"
                         "#End\n"),
              1);
    EXPECT_TRUE(warnings.contains("#End")) << warnings.joined();
    EXPECT_EQ(run(Script_global_hooks[SCRIPT_HOOK_HUD]), "hud");
    EXPECT_EQ(Script_global_hooks[SCRIPT_HOOK_GLOBAL].hook_chunk, -1);

    script_attach_lua_state(&Script_host, nullptr);
    ASSERT_EQ(lua_init_state(&Script_host), 1);
    L = Script_host.lua_state;
    write_table("scripting.tbl", "#Global Hooks\n$Splash: [log = 'splash']\n$Global: 1\n$Global: 2\n$Global: 3\n"
                                 "$Global: 4\n$Global: 5\n$Global: 6\n");
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(script_parse_table(&Script_host), 0);
    EXPECT_EQ(run(Script_global_hooks[SCRIPT_HOOK_SPLASH]), "splash");
}

TEST_F(ScriptTableTest, AMissingTableReadsNothing)
{
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(script_parse_table(&Script_host), 0);
    for (const script_hook &hook : Script_global_hooks) {
        EXPECT_EQ(hook.hook_chunk, -1);
    }
}

// A hook that does not compile ends the program as it is read, with the
// compiler's message naming the chunk and line; so does a hook file of
// precompiled code.
TEST_F(ScriptTableTest, HooksThatDoNotCompileEndTheProgramAtLoad)
{
    const struct {
        const char *table;
        const char *file;
        const char *message;
    } cases[] = {
        {"#Global Hooks\n$GameInit: [x = = 1]\n#End\n", "", "[string \"GameInit\"]:1: unexpected symbol near '='"},
        {"#State Hooks\n$State: GS_STATE_MAIN_MENU\n$Hook: [[bad.lua]]\n#End\n", "local a = 1\nif a then\n",
         "[string \"GS_STATE_MAIN_MENU\"]:3: 'end' expected (to close 'if' at line 2) near '<eof>'"},
        {"#Global Hooks\n$HUD: [x = 1]\n+Override: 1 +\n#End\n", "", "[string \"HUD override\"]:1: unexpected symbol near '<eof>'"},
        {"#Global Hooks\n$Global: [[bad.lua]]\n#End\n", "\033Lua\x51", "Global: precompiled chunks are not loaded"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        write_table("scripting.tbl", c.table);
        write_game("data/scripts/bad.lua", c.file);
        ASSERT_EQ(init(), 0);
        const testutil::ChildResult r = testutil::run_in_child([] {
            script_parse_table(&Script_host);
            printf("survived\n");
        });
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("LUA ERROR: \"" + std::string(c.message), 0), 0u) << r.err;
    }
}

// An override that returns anything but a boolean ends the program.
TEST_F(ScriptTableTest, AnOverrideMustReturnABoolean)
{
    for (const char *item : {"1", "[x = 1]", "'yes'"}) {
        SCOPED_TRACE(item);
        script_attach_lua_state(&Script_host, nullptr);
        ASSERT_EQ(lua_init_state(&Script_host), 1);
        write_table("scripting.tbl", std::string("#Global Hooks\n$Global: [x = 1]\n+Override: ") + item + "\n#End\n");
        ASSERT_EQ(init(), 0);
        ASSERT_EQ(script_parse_table(&Script_host), 1);
        const testutil::ChildResult r = testutil::run_in_child([] {
            script_run_override(&Script_host, &Script_global_hooks[SCRIPT_HOOK_GLOBAL]);
            printf("survived\n");
        });
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("; boolean expected"), std::string::npos) << r.err;
    }
}

// Without a Lua state nothing is compiled and nothing runs.
TEST_F(ScriptTableTest, WithoutALuaStateNothingCompilesOrRuns)
{
    script_attach_lua_state(&Script_host, nullptr);
    L = nullptr;
    write_table("scripting.tbl", "#Global Hooks\n$Global: [x = = broken]\n+Override: true\n#End\n");
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(script_parse_table(&Script_host), 1);
    script_hook &hook = Script_global_hooks[SCRIPT_HOOK_GLOBAL];
    EXPECT_EQ(hook.hook_chunk, -1);
    EXPECT_EQ(hook.override_chunk, -1);
    EXPECT_EQ(script_run_hook(&Script_host, &hook), 1);
    EXPECT_FALSE(script_run_override(&Script_host, &hook));
    EXPECT_FALSE(script_eval_string(&Script_host, "1", "|i", nullptr, "x"));
    EXPECT_FALSE(script_eval_string(script_mission_host(), "x = 1", nullptr, nullptr, "x"));
    script_set_hook_var(&Script_host, "plr", 'i', 1);
    script_remove_hook_var(&Script_host, "plr");
}

// ---------------------------------------------------------------- text evaluation

namespace {

class ScriptEvalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(lua_init_state(&Script_host), 1);
        L = Script_host.lua_state;
    }
    void TearDown() override { script_attach_lua_state(&Script_host, nullptr); }
    lua_State *L = nullptr;
};

}  // namespace

TEST_F(ScriptEvalTest, TextsFormatsAndHosts)
{
    struct eval_case {
        const char *text;
        bool number;  // "|i" into a destination preset to -1, else nothing
        bool mission;
        bool ok;
        int value;
        const char *chunk_name;
    };
    const eval_case cases[] = {
        {"2+3", true, false, true, 5, "SEXP-OPR_NUMBER"},
        {"2+3", true, true, true, 5, "SEXP-OPR_NUMBER"},
        {"x = 4", false, false, true, -1, "SEXP-OPR_NULL"},
        {"x", true, false, true, 4, "SEXP-OPR_NUMBER"},
        // A call that returns nothing leaves the destination as it was.
        {"print('')", true, false, true, -1, "SEXP-OPR_NUMBER"},
        {"[return 7 * 6]", true, false, true, 42, "SEXP-OPR_NUMBER"},
        {"[y = 1]", false, true, true, -1, "SEXP-OPR_NULL"},
        // Brackets that do not close, braces and texts that do not compile.
        {"[return 7", true, false, false, -1, "SEXP-OPR_NUMBER"},
        {"[", false, false, false, -1, "SEXP-OPR_NULL"},
        {"{ return 1 }", true, false, false, -1, "SEXP-OPR_NUMBER"},
        {"return 1", true, false, false, -1, "SEXP-OPR_NUMBER"},
        {"x = = 1", false, true, false, -1, "SEXP-OPR_NULL"},
        {"\033Lua", false, false, false, -1, "SEXP-OPR_NULL"},
        // A run-time error caught by the script itself is a success.
        {"pcall(error, 'x')", false, true, true, -1, "SEXP-OPR_NULL"},
    };
    for (const eval_case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.mission ? " (mission)" : ""));
        script_host *host = c.mission ? script_mission_host() : &Script_host;
        const int top = lua_gettop(L);
        int value = -1;
        const bool ok = c.number ? script_eval_string(host, c.text, "|i", &value, c.chunk_name)
                                 : script_eval_string(host, c.text, nullptr, nullptr, c.chunk_name);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(lua_gettop(L), top);
    }
}

// A run-time error in evaluated text ends the program through the error
// handler with the chunk name in its message; nil where a number is asked
// for ends it with the number-expected message.
TEST_F(ScriptEvalTest, RunTimeErrorsEndTheProgram)
{
    const struct {
        const char *text;
        bool number;
        const char *message;
    } cases[] = {
        {"error('stop here')", false, "[string \"SEXP-OPR_NULL\"]:1: stop here"},
        {"nil", true, "; number expected"},
        {"os.exit(3)", false, "attempt to index global 'os' (a nil value)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const testutil::ChildResult r = testutil::run_in_child([&] {
            int value = -1;
            if (c.number) {
                script_eval_string(script_mission_host(), c.text, "|i", &value, "SEXP-OPR_NUMBER");
            } else {
                script_eval_string(script_mission_host(), c.text, nullptr, nullptr, "SEXP-OPR_NULL");
            }
            printf("survived\n");
        });
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Mission text sees the engine libraries and safe base functions only, and
// cannot reach the full globals or change what the hooks use.
TEST_F(ScriptEvalTest, TheMissionEnvironment)
{
    auto mission_number = [](const std::string &text) {
        int value = -1;
        EXPECT_TRUE(script_eval_string(script_mission_host(), text.c_str(), "|i", &value, "SEXP-OPR_NUMBER")) << text;
        return value;
    };
    for (const char *name : {"io", "os", "package", "require", "loadlib", "dofile", "loadfile", "load", "loadstring",
                             "getfenv", "setfenv", "debug", "getmetatable", "module", "collectgarbage"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mission_number(std::string("(") + name + " == nil) and 1 or 0"), 1);
        EXPECT_EQ(mission_number(std::string("(_G.") + name + " == nil) and 1 or 0"), 1);
    }
    for (const char *name : {"ba", "Base", "ma", "Math", "gr", "Graphics", "ms", "sd", "ts", "mn", "cn", "tb",
                             "string", "table", "math", "pairs", "pcall", "tostring", "tonumber"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mission_number(std::string("(") + name + " ~= nil) and 1 or 0"), 1);
    }
    EXPECT_EQ(mission_number("(string.dump == nil) and 1 or 0"), 1);
    // Changes to the standard libraries and new globals stay in the mission's
    // environment.
    EXPECT_TRUE(script_eval_string(script_mission_host(), "string.upper = nil mine = 1", nullptr, nullptr, "t"));
    int value = -1;
    EXPECT_TRUE(script_eval_string(&Script_host, "(string.upper ~= nil and mine == nil) and 1 or 0", "|i", &value, "t"));
    EXPECT_EQ(value, 1);
}

// ---------------------------------------------------------------- image cache

namespace {

class ScriptImageTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        testutil::TableTest::SetUp();
        gr_screen = screen_info();
        gr_stub_init();
    }
    void TearDown() override
    {
        script_unload_images(&Script_host);
        bm_close();
        gr_screen = screen_info();
        testutil::TableTest::TearDown();
    }
    // A small picture written by ImageMagick under data/interface.
    void picture(const std::string &name)
    {
        const std::string path = game() + "/data/interface/" + name;
        testutil::write_file(path, "");
        const testutil::ChildResult r = testutil::run_program(
            "/usr/bin/convert", {"-size", "4x4", "xc:#80c0ff", "+dither", "-colors", "8", "-type", "Palette", "PCX:" + path});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }
};

}  // namespace

TEST_F(ScriptImageTest, NamesInAnyCaseLoadOnceAndLongNamesStayApart)
{
    const std::string long_a = "a_rather_long_image_name_for_scripts_one";
    const std::string long_b = "a_rather_long_image_name_for_scripts_two";
    picture("Badge.pcx");
    picture(long_a + ".pcx");
    picture(long_b + ".pcx");
    ASSERT_EQ(init(), 0);
    bm_init();

    const int badge = script_load_image(&Script_host, "Badge");
    ASSERT_GE(badge, 0);
    EXPECT_EQ(script_load_image(&Script_host, "BADGE"), badge);
    EXPECT_EQ(Script_host.images.size(), 1u);

    const int a = script_load_image(&Script_host, long_a.c_str());
    const int b = script_load_image(&Script_host, long_b.c_str());
    if (a >= 0 || b >= 0) {
        // Where the bitmap manager takes such names, each keeps its own.
        EXPECT_NE(a, b);
        EXPECT_EQ(script_load_image(&Script_host, long_b.c_str()), b);
    }

    // A name that loads nothing is not cached.
    const size_t cached = Script_host.images.size();
    EXPECT_LT(script_load_image(&Script_host, "no_such_picture"), 0);
    EXPECT_EQ(Script_host.images.size(), cached);

    script_unload_images(&Script_host);
    EXPECT_TRUE(Script_host.images.empty());
}
