/*
 * Checks how the program fails and how its memory and string helpers treat edge cases. Code that
 * is expected to end the process runs in a child, and the parent then examines the exit status and
 * the captured output. Fatal errors, failed Verify checks and Lua errors exit with status 1, while
 * a warning returns silently. The allocation tests separate failures that return null from those
 * that take the fatal route.
 */
#include "globalincs/lua_error.h"
#include "globalincs/pstypes.h"
#include "support/test_util.h"

#include <gtest/gtest.h>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

using testutil::run_in_child;

TEST(FatalError, ReportHasMessageFileAndLineAndExitsWithOne)
{
    auto r = run_in_child([] { fatal_error("code/x/y.cpp", 42, "bad value %d", 7); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error: bad value 7\n\nFile: code/x/y.cpp\nLine 42\n"), std::string::npos) << r.err;
}

// The expected line number is taken as __LINE__ + 1, so the Error call must stay on the line
// directly below that constant; putting anything between them breaks the test.
TEST(FatalError, NamesTheSourceFileAsTheProjectHasIt)
{
    // Whatever folder the build compiled from, the report gives the path
    // inside the project; a name from outside it is kept as it is.
    const int line = __LINE__ + 1;
    auto r = run_in_child([] { Error("bad %s", "table"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error: bad table\n\nFile: test/globalincs/errors_test.cpp\nLine " + std::to_string(line) +
                         "\n"),
              std::string::npos)
        << r.err;
    r = run_in_child([] { fatal_error("/elsewhere/code/x.cpp", 9, "m"); });
    EXPECT_NE(r.err.find("File: /elsewhere/code/x.cpp\nLine 9\n"), std::string::npos) << r.err;
}

TEST(FatalError, MessageIsCutTo238Characters)
{
    std::string long_msg(300, 'a');
    auto r = run_in_child([&] { fatal_error("f.cpp", 1, "%s", long_msg.c_str()); });
    EXPECT_EQ(r.exit_status, 1);
    // Only the message is cut, from 300 characters to 238; the file and line after it remain
    // whole.
    std::string expected = "Error: " + std::string(238, 'a') + "\n\nFile: f.cpp\nLine 1\n";
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
}

TEST(FatalError, WholeReportIsCutAt1023Characters)
{
    std::string long_file(2000, 'f');
    auto r = run_in_child([&] { fatal_error(long_file.c_str(), 5, "m"); });
    EXPECT_EQ(r.exit_status, 1);
    size_t start = r.err.find("Error: m");
    ASSERT_NE(start, std::string::npos);
    std::string report = r.err.substr(start);
    // The report (cut at 1023) plus the alert's own line end.
    EXPECT_EQ(report.size(), 1024u);
    // "Error: m", two line ends and "File: " take 16 characters, so 1007 of the 2000 letters of
    // the name fill the rest and the line number is lost.
    EXPECT_EQ(report.find("Line"), std::string::npos);
}

TEST(FatalError, VerifyFailureTakesTheFatalRoad)
{
    auto r = run_in_child([] {
        int value = 3;
        Verify(value == 4);
    });
    EXPECT_EQ(r.exit_status, 1);
    // The text of the condition itself appears in the report, exactly as written in the source.
    EXPECT_NE(r.err.find("Error: Verify failure: value == 4\n"), std::string::npos) << r.err;
}

TEST(FatalError, ExitHandlersStillRun)
{
    auto r = run_in_child([] {
        // A handler registered with atexit runs on a normal exit() but not on abort() or _exit(),
        // so its output shows which way the process ended.
        atexit([] { fprintf(stdout, "handler ran\n"); });
        Error("boom");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find("handler ran"), std::string::npos);
}

TEST(Warning, DoesNothingAndReturns)
{
    auto r = run_in_child([] {
        Warning("just a warning %d", 1);
        printf("after\n");
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "after\n");
    EXPECT_EQ(r.err, "");
}

TEST(MessageBox, WritesCaptionAndQuotedText)
{
    auto r = run_in_child([] { EXPECT_EQ(message_box_stderr(nullptr, "disk full", "CV2_Core Warning"), 0); });
    EXPECT_EQ(r.err, "CV2_Core Warning: \"disk full\"\n");
}

TEST(LuaError, FormatGivenWritesItAndExits)
{
    // With a format given, the message comes from the arguments, so a null Lua state will do.
    auto r = run_in_child([] { lua_error_exit(nullptr, "bad %s", "hook"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "LUA ERROR: \"bad hook\"\n");
}

TEST(LuaError, NoFormatTakesTopOfStack)
{
    auto r = run_in_child([] {
        lua_State *L = luaL_newstate();
        // Without a format, the string on top of the Lua stack is the message, so it must be
        // pushed before the call.
        lua_pushstring(L, "attempt to call a nil value");
        lua_error_exit(L, nullptr);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "LUA ERROR: \"attempt to call a nil value\"\n");
}

TEST(Memory, FreeOfNullReturnsNull)
{
    // The result is null for a null and for a real block alike, so a caller can assign it back to
    // its pointer and leave no stale address.
    EXPECT_EQ(mem_free(nullptr), nullptr);
    void *p = mem_alloc(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mem_free(p), nullptr);
}

TEST(Memory, MayFailAllocationReturnsNullSilently)
{
    auto r = run_in_child([] {
        // 2 to the power 62 bytes is more than a process can get, so the allocation fails without
        // using up real memory. The final 1 permits the failure.
        void *p = mem_alloc((size_t)1 << 62, 1);
        printf("%s\n", p ? "got" : "null");
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "null\n");
    EXPECT_EQ(r.err, "");
}

TEST(Memory, FailuresThatMayNotFailAreFatal)
{
    struct Case {
        const char *name;
        std::function<void()> body;
    };
    const size_t huge = (size_t)1 << 62;
    std::vector<Case> cases = {
        {"alloc", [&] { mem_alloc(huge, 0); }},
        {"realloc null block ignores may_fail", [&] { mem_realloc(nullptr, huge, 1); }},
        {"realloc without may_fail", [&] { mem_realloc(mem_alloc(8), huge, 0); }},
    };
    for (const auto &c : cases) {
        // Each case ends its process, so each needs a child of its own.
        auto r = run_in_child(c.body);
        EXPECT_EQ(r.exit_status, 1) << c.name;
        EXPECT_NE(r.err.find("Error: Out of memory.\n"), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(Memory, ReallocWithMayFailReturnsNullAndKeepsBlock)
{
    auto r = run_in_child([] {
        char *p = (char *)mem_alloc(8);
        strcpy(p, "abc");
        void *q = mem_realloc(p, (size_t)1 << 62, 1);
        printf("%s %s\n", q ? "got" : "null", p);
        // A failed realloc leaves the old block valid and still owned by the caller, so p is freed
        // then; after a success only q may be freed.
        mem_free(q ? q : p);
    });
    EXPECT_EQ(r.out, "null abc\n");
}

TEST(Memory, StrndupPadsAndCuts)
{
    char *a = mem_strndup("hello", 3);
    EXPECT_STREQ(a, "hel");
    mem_free(a);
    char *b = mem_strndup("hi", 5);
    EXPECT_STREQ(b, "hi");
    for (int i = 2; i <= 5; i++) {
        // The copy has room for 5 characters and a terminator, and everything after "hi", indexes
        // 2 to 5, must be zero.
        EXPECT_EQ(b[i], '\0');
    }
    mem_free(b);
    char *c = mem_strdup("copy");
    EXPECT_STREQ(c, "copy");
    mem_free(c);
}

TEST(Strlcpy, CutsAndTerminates)
{
    char buf[4];
    // The result is the length of the source, 6, not the 3 characters that fit, so a result of at
    // least the buffer size tells the caller that the text was cut.
    EXPECT_EQ(engine_strlcpy(buf, "abcdef", sizeof(buf)), 6u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(SAFE_STRCPY(buf, "x"), 1u);
    EXPECT_STREQ(buf, "x");
}
