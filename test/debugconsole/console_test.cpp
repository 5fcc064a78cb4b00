/*
 * Tests a text console: its sorted command table, argument reader, line runner and scrolling text
 * buffer. A typical test builds a console_command, which registers itself on construction, passes
 * a line to console_run_line, then checks what the handler stored and what was printed. Handlers
 * take no parameters and return nothing, so the globals Probe, Seen and Flags_seen carry data
 * between them and the tests. The console state is process-wide too, so the ConsoleTest fixture
 * swaps in an empty registry, while the ConsoleStatic tests use the commands registered before
 * main.
 */
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/memory_internal.h"
#include "support/test_util.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs each test against an empty registry and text buffer, and puts the
// static registrations back afterwards.
class ConsoleTest : public ::testing::Test {
protected:
    // The registry is an array of pointers plus a count. Setting the count to 0 is enough to empty
    // it, and the array is copied whole because tests overwrite its slots.
    void SetUp() override
    {
        memcpy(saved_, Console_commands, sizeof(saved_));
        saved_count_ = Console_command_count;
        Console_command_count = 0;
        console_text_clear();
    }
    // Commands declared inside a test body are already destroyed here. Copying the full array and
    // count back replaces whatever entries the test left with the saved ones.
    void TearDown() override
    {
        memcpy(Console_commands, saved_, sizeof(saved_));
        Console_command_count = saved_count_;
        console_text_clear();
    }

    // The whole text buffer as lines joined by "\n", up to the current row.
    static std::string screen()
    {
        // A newline goes between rows but not after the current one. Printing "abc\n" leaves "abc"
        // on row 0 and an empty row 1, which gives "abc\n" again, so expected strings can be
        // written just as they were printed.
        std::string out;
        for (int r = 0; r <= Console_text_row; r++) {
            out += Console_text[r];
            if (r < Console_text_row) {
                out += "\n";
            }
        }
        return out;
    }

    static std::vector<std::string> registered_names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Console_command_count; i++) {
            names.push_back(Console_commands[i]->name);
        }
        return names;
    }

private:
    console_command *saved_[CONSOLE_MAX_COMMANDS];
    int saved_count_ = 0;
};

// For registry tests, which need some handler to register but run no command line.
void noop_handler()
{
}

}  // namespace

TEST(ConsoleStatic, WatchMallocIsRegisteredBeforeMain)
{
    const console_command *cmd = console_command_find("watch_malloc");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->help, "Toggles Watch_malloc");
    // Strictly less than, so this proves the order and also that no two names are equal when case
    // is ignored.
    for (int i = 1; i < Console_command_count; i++) {
        EXPECT_LT(strcasecmp(Console_commands[i - 1]->name, Console_commands[i]->name), 0);
    }
}

TEST_F(ConsoleTest, RegistryKeepsCaseInsensitiveOrderAndRefusesEqualNames)
{
    // Declared out of order on purpose, so insertions land in the middle and at both ends. In
    // ASCII "_" is 95, "S" 83 and "s" 115, which is why the comparison case decides where
    // arc_light goes relative to Arcs.
    console_command art("art", "", noop_handler);
    console_command arc_light("arc_light", "", noop_handler);
    console_command arcs("Arcs", "first", noop_handler);
    console_command arcs_again("arcs", "second", noop_handler);
    console_command zed("ZED", "", noop_handler);
    console_command alpha("alpha", "", noop_handler);

    // "_" sorts before "s" only when letters are compared in lower case.
    EXPECT_EQ(registered_names(), (std::vector<std::string>{"alpha", "arc_light", "Arcs", "art", "ZED"}));

    // A refused command shows it by having all three fields null. The earlier entry stays in place
    // with its own spelling and help text.
    EXPECT_EQ(arcs_again.name, nullptr);
    EXPECT_EQ(arcs_again.help, nullptr);
    EXPECT_EQ(arcs_again.handler, nullptr);
    EXPECT_EQ(console_command_find("ARCS"), &arcs);
    EXPECT_STREQ(console_command_find("arcs")->help, "first");
    EXPECT_EQ(console_command_find("zed"), &zed);
    // "arc" begins two registered names but is neither of them: lookup needs the whole name.
    EXPECT_EQ(console_command_find("arc"), nullptr);
}

TEST_F(ConsoleTest, RegistryRefusesThe301stCommand)
{
    std::vector<std::string> names;
    std::vector<console_command *> cmds;
    // Registered in reverse so every insertion moves the whole table.
    for (int i = CONSOLE_MAX_COMMANDS; i >= 0; i--) {
        // Adding 1000 keeps each number at four digits, so text order equals numeric order. The
        // loop counts from 300 down to 0 and makes 301 names, cmd1300 to cmd1000.
        names.push_back("cmd" + std::to_string(1000 + i));
    }
    // A second loop, because growing the vector can move short strings and invalidate earlier
    // c_str() pointers. Once names is complete, the pointers passed here stay valid to the end of
    // the test.
    for (const std::string &n : names) {
        cmds.push_back(new console_command(n.c_str(), "h", noop_handler));
    }
    EXPECT_EQ(Console_command_count, CONSOLE_MAX_COMMANDS);
    // The last one constructed ("cmd1000") is the 301st and is refused.
    EXPECT_EQ(cmds.back()->name, nullptr);
    EXPECT_EQ(console_command_find("cmd1000"), nullptr);
    EXPECT_STREQ(Console_commands[0]->name, "cmd1001");
    EXPECT_STREQ(Console_commands[CONSOLE_MAX_COMMANDS - 1]->name, "cmd1300");

    // "aaa" would sort ahead of the whole table, so a full table refuses a name wherever it
    // belongs and does not push out the last entry.
    console_command late("aaa", "", noop_handler);
    EXPECT_EQ(late.name, nullptr);
    EXPECT_EQ(Console_command_count, CONSOLE_MAX_COMMANDS);
    for (console_command *c : cmds) {
        delete c;
    }
}

namespace {

// The test sets wanted before the run and the handler fills in the rest.
struct arg_probe {
    int wanted;
    bool reached_end;
    int type;
    int int_value;
    float float_value;
    std::string text;
    std::string as_typed;
};
arg_probe Probe;

void probe_handler()
{
    // console_get_arg does not return when the argument is refused. Clearing the flag first and
    // setting it last therefore tells a finished handler from an abandoned one.
    Probe.reached_end = false;
    console_get_arg(Probe.wanted);
    Probe.type = console_arg_type;
    Probe.int_value = console_arg_int;
    Probe.float_value = console_arg_float;
    Probe.text = console_arg_text;
    Probe.as_typed = console_arg_text_as_typed;
    Probe.reached_end = true;
}

}  // namespace

TEST_F(ConsoleTest, ArgumentsAreClassifiedByType)
{
    console_command probe("probe", "", probe_handler);
    const int W = CONSOLE_ARG_WORD;
    // A wide mask for the malformed numbers: they are accepted as plain words, so those rows check
    // how the text is classified and not whether it is refused.
    const int ALL = 0x7FF;
    // A type is a set of bits, and an argument passes when it shares one with wanted. "1" is a
    // word, float, int and true at once, while "0x10" has no float bit. Decimal integers too large
    // for int stop at INT_MAX, 0xFFFFFFFF keeps its 32 bits and reads as -1, and "1.2.3" is read
    // as far as 1.2. Quoted text does not count as a word.
    struct {
        const char *arg;
        int wanted;
        int type;
        int int_value;
        float float_value;
        const char *text;
    } cases[] = {
        {"ON", CONSOLE_ARG_TRUE, W | CONSOLE_ARG_TRUE, 0, 0.0f, "on"},
        {"true", CONSOLE_ARG_TRUE, W | CONSOLE_ARG_TRUE, 0, 0.0f, "true"},
        {"1", CONSOLE_ARG_TRUE, W | CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT | CONSOLE_ARG_TRUE, 1, 1.0f, "1"},
        {"0x10", CONSOLE_ARG_TRUE, W | CONSOLE_ARG_INT | CONSOLE_ARG_HEX | CONSOLE_ARG_TRUE, 16, 0.0f, "0x10"},
        {"off", CONSOLE_ARG_FALSE, W | CONSOLE_ARG_FALSE, 0, 0.0f, "off"},
        {"FALSE", CONSOLE_ARG_FALSE, W | CONSOLE_ARG_FALSE, 0, 0.0f, "false"},
        {"0", CONSOLE_ARG_FALSE, W | CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT | CONSOLE_ARG_FALSE, 0, 0.0f, "0"},
        {"0x0", CONSOLE_ARG_FALSE, W | CONSOLE_ARG_INT | CONSOLE_ARG_HEX | CONSOLE_ARG_FALSE, 0, 0.0f, "0x0"},
        {"1.5", CONSOLE_ARG_FLOAT, W | CONSOLE_ARG_FLOAT, 0, 1.5f, "1.5"},
        {"1.2.3", CONSOLE_ARG_FLOAT, W | CONSOLE_ARG_FLOAT, 0, 1.2f, "1.2.3"},
        {"250", CONSOLE_ARG_INT, W | CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT | CONSOLE_ARG_TRUE, 250, 250.0f, "250"},
        {"99999999999", CONSOLE_ARG_INT, W | CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT | CONSOLE_ARG_TRUE, INT_MAX,
         99999999999.0f, "99999999999"},
        {"0xFFFFFFFF", CONSOLE_ARG_HEX, W | CONSOLE_ARG_INT | CONSOLE_ARG_HEX | CONSOLE_ARG_TRUE, -1, 0.0f,
         "0xffffffff"},
        {"0x100000000", ALL, W, 0, 0.0f, "0x100000000"},  // does not fit 32 bits
        {"0x", ALL, W, 0, 0.0f, "0x"},
        {"0x1g", ALL, W, 0, 0.0f, "0x1g"},
        {"12abc", ALL, W, 0, 0.0f, "12abc"},
        {"Foo_Bar2", CONSOLE_ARG_WORD, W, 0, 0.0f, "foo_bar2"},
        {"+", CONSOLE_ARG_PLUS, W | CONSOLE_ARG_PLUS, 0, 0.0f, "+"},
        {"-5", CONSOLE_ARG_MINUS, W | CONSOLE_ARG_MINUS, 0, 0.0f, "-"},  // the sign is its own token
        {",", CONSOLE_ARG_COMMA, W | CONSOLE_ARG_COMMA, 0, 0.0f, ","},
        {"*", CONSOLE_ARG_WORD, W, 0, 0.0f, "*"},
        {"\"Big Ship\" x", CONSOLE_ARG_QUOTED, CONSOLE_ARG_QUOTED, 0, 0.0f, "\"big ship\""},
        {"\"open end", CONSOLE_ARG_QUOTED, CONSOLE_ARG_QUOTED, 0, 0.0f, "\"open end"},
        {"", CONSOLE_ARG_NONE, CONSOLE_ARG_NONE, 0, 0.0f, ""},
        {" \t ", CONSOLE_ARG_NONE, CONSOLE_ARG_NONE, 0, 0.0f, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        // Start from a blank record, so values from the previous row cannot satisfy this one.
        Probe = arg_probe();
        Probe.wanted = c.wanted;
        EXPECT_EQ(console_run_line((std::string("probe ") + c.arg).c_str()), CONSOLE_RUN_DONE);
        EXPECT_TRUE(Probe.reached_end);
        EXPECT_EQ(Probe.type, c.type);
        // The number globals are compared only when the matching type bit is set; the zeros in
        // other rows are fillers.
        if (c.type & CONSOLE_ARG_INT) {
            EXPECT_EQ(Probe.int_value, c.int_value);
        }
        if (c.type & CONSOLE_ARG_FLOAT) {
            EXPECT_FLOAT_EQ(Probe.float_value, c.float_value);
        }
        EXPECT_EQ(Probe.text, c.text);
    }
    // None of the accepted arguments may print anything.
    EXPECT_EQ(screen(), "");
}

TEST_F(ConsoleTest, TokenKeepsItsSpellingAndIsCutAt127Characters)
{
    console_command probe("probe", "", probe_handler);
    Probe = arg_probe();
    Probe.wanted = CONSOLE_ARG_QUOTED;
    // The quotes are part of the token in both spellings.
    console_run_line("probe \"MiXed Ä\"");
    EXPECT_EQ(Probe.as_typed, "\"MiXed Ä\"");
    EXPECT_EQ(Probe.text, "\"mixed Ä\"");  // only A to Z change

    Probe.wanted = CONSOLE_ARG_WORD;
    const std::string long_word(300, 'Q');
    console_run_line(("probe " + long_word).c_str());
    EXPECT_EQ(Probe.as_typed, std::string(127, 'Q'));
    EXPECT_EQ(Probe.text, std::string(127, 'q'));
}

namespace {
std::vector<std::string> Seen;
void list_handler()
{
    // Each call takes one token and moves console_command_rest past it, so the rest has to be
    // recorded before the next call. For "3, 4.5" it goes from ", 4.5" to " 4.5" to empty; the
    // blank before 4.5 stays until the next read skips it.
    console_get_arg(CONSOLE_ARG_INT);
    Seen.push_back(std::to_string(console_arg_int) + "|" + console_command_rest);
    console_get_arg(CONSOLE_ARG_COMMA);
    Seen.push_back(std::string(",|") + console_command_rest);
    console_get_arg(CONSOLE_ARG_FLOAT);
    Seen.push_back(std::to_string(console_arg_float) + "|" + console_command_rest);
    // Asking for no argument checks that the line is used up. A leftover token would abandon the
    // handler and "end" would be missing from Seen.
    console_get_arg(CONSOLE_ARG_NONE);
    Seen.push_back("end");
}
}  // namespace

TEST_F(ConsoleTest, ArgumentsAreReadInTurnWithTheRestOfTheLine)
{
    console_command list("list", "", list_handler);
    Seen.clear();
    EXPECT_EQ(console_run_line("list 3, 4.5"), CONSOLE_RUN_DONE);
    EXPECT_EQ(Seen, (std::vector<std::string>{"3|, 4.5", ",| 4.5", "4.500000|", "end"}));
}

TEST_F(ConsoleTest, WrongOrMissingArgumentAbandonsTheHandler)
{
    console_command probe("probe", "", probe_handler);
    // Messages quote the lower-case text, so MAYBE is reported as 'maybe'. An absent argument has
    // its own message, and 1.5 is a float but not a boolean.
    struct {
        const char *line;
        int wanted;
        const char *message;
    } cases[] = {
        {"probe", CONSOLE_ARG_INT, "Error: Not enough parameters.\n"},
        {"probe 1.5", CONSOLE_ARG_TRUE, "Error: '1.5' invalid type\n"},
        {"probe MAYBE", CONSOLE_ARG_TRUE | CONSOLE_ARG_FALSE, "Error: 'maybe' invalid type\n"},
        {"probe \"Q\"", CONSOLE_ARG_WORD, "Error: '\"q\"' invalid type\n"},
        // A missing argument that was wanted passes; here it is refused as a type.
        {"probe x", CONSOLE_ARG_NONE, "Error: 'x' invalid type\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        console_text_clear();
        Probe = arg_probe();
        Probe.wanted = c.wanted;
        EXPECT_EQ(console_run_line(c.line), CONSOLE_RUN_ABANDONED);
        EXPECT_FALSE(Probe.reached_end);
        // The buffer ends on a fresh row after the message.
        std::string message = c.message;
        message.pop_back();
        EXPECT_EQ(screen(), message + "\n");
        // The runner must clear its flag even when the handler is cut short, or the next line
        // would start with it still set.
        EXPECT_EQ(console_process, 0);
    }
}

TEST(ConsoleOutsideRunner, GetArgWithoutADispatcherIsFatal)
{
    // The call ends the process, so it runs in a child, and the exit status and error output are
    // checked from here.
    auto r = testutil::run_in_child([] { console_get_arg(CONSOLE_ARG_INT); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("console_get_arg called outside a console command"), std::string::npos) << r.err;
}

namespace {
struct flag_seen {
    int process, help, status;
    std::string rest;
};
// A list and not a single record, so that a handler run twice or not at all shows in the size.
std::vector<flag_seen> Flags_seen;
void flag_handler()
{
    // Copied while the handler runs, because the runner resets the flags before it returns.
    Flags_seen.push_back({console_process, console_help, console_status, console_command_rest});
}
}  // namespace

TEST_F(ConsoleTest, LineRunnerSetsExactlyOneFlag)
{
    console_command cmd("Gamma", "Sets gamma", flag_handler);
    // The rest starts right after the command name and keeps its leading blank. With a help or
    // status prefix it still starts after the name, so "status Gamma extra" leaves " extra".
    struct {
        const char *line;
        int result;
        int process, help, status;
        const char *rest;
    } cases[] = {
        {"gamma 1.2", CONSOLE_RUN_DONE, 1, 0, 0, " 1.2"},
        {"  GAMMA", CONSOLE_RUN_DONE, 1, 0, 0, ""},
        {"help gamma", CONSOLE_RUN_DONE, 0, 1, 0, ""},
        {"status Gamma extra", CONSOLE_RUN_DONE, 0, 0, 1, " extra"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Flags_seen.clear();
        EXPECT_EQ(console_run_line(c.line), c.result);
        // ASSERT leaves the test here, so the indexing below never touches an empty list.
        ASSERT_EQ(Flags_seen.size(), 1u);
        EXPECT_EQ(Flags_seen[0].process, c.process);
        EXPECT_EQ(Flags_seen[0].help, c.help);
        EXPECT_EQ(Flags_seen[0].status, c.status);
        EXPECT_EQ(Flags_seen[0].rest, c.rest);
        EXPECT_EQ(console_process | console_help | console_status, 0);
    }

    // Three lines but two messages: an empty line does nothing silently, and after "help" it is
    // the second word that is reported as unknown.
    Flags_seen.clear();
    EXPECT_EQ(console_run_line("gama 1"), CONSOLE_RUN_NOTHING);
    EXPECT_EQ(console_run_line(""), CONSOLE_RUN_NOTHING);
    EXPECT_EQ(console_run_line("help nothing_here"), CONSOLE_RUN_NOTHING);
    EXPECT_TRUE(Flags_seen.empty());
    EXPECT_EQ(screen(), "Unknown command: 'gama'\nUnknown command: 'nothing_here'\n");

    console_text_clear();
    // Without a name, help lists the registered commands with their help text and counts as done.
    EXPECT_EQ(console_run_line("help"), CONSOLE_RUN_DONE);
    EXPECT_EQ(screen(), "Gamma - Sets gamma\n");
}

TEST_F(ConsoleTest, CommandNamedHelpIsRunAsItself)
{
    // A registered command takes precedence over the built-in help prefix. No gamma command exists
    // here, so reading the line as a help request would have given CONSOLE_RUN_NOTHING.
    console_command cmd("help", "", flag_handler);
    Flags_seen.clear();
    EXPECT_EQ(console_run_line("help gamma"), CONSOLE_RUN_DONE);
    ASSERT_EQ(Flags_seen.size(), 1u);
    EXPECT_EQ(Flags_seen[0].process, 1);
    EXPECT_EQ(Flags_seen[0].rest, " gamma");
}

// Runs against the static registry, as the game would.
TEST(ConsoleStatic, WatchMallocFollowsTheBooleanPattern)
{
    // There is no fixture here to empty the text buffer, so the test clears it itself, at the end
    // as well.
    console_text_clear();
    // No argument flips the value, and a boolean sets it whatever it was, so TRUE on 1 stays 1.
    // 0x2 counts as true because it is a nonzero integer. 1.5 is refused and the old value 1
    // stays.
    struct {
        const char *line;
        int before;
        int after;
        int result;
    } cases[] = {
        {"watch_malloc", 0, 1, CONSOLE_RUN_DONE},
        {"watch_malloc", 1, 0, CONSOLE_RUN_DONE},
        {"watch_malloc on", 0, 1, CONSOLE_RUN_DONE},
        {"watch_malloc TRUE", 1, 1, CONSOLE_RUN_DONE},
        {"watch_malloc 0", 1, 0, CONSOLE_RUN_DONE},
        {"watch_malloc 0x2", 0, 1, CONSOLE_RUN_DONE},
        {"watch_malloc off", 1, 0, CONSOLE_RUN_DONE},
        {"watch_malloc 1.5", 1, 1, CONSOLE_RUN_ABANDONED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Watch_malloc = c.before;
        EXPECT_EQ(console_run_line(c.line), c.result);
        EXPECT_EQ(Watch_malloc, c.after);
    }

    console_text_clear();
    Watch_malloc = 1;
    console_run_line("help watch_malloc");
    // Help must only print: the line has no argument, which in a normal run would have toggled the
    // value to 0.
    EXPECT_EQ(Watch_malloc, 1);
    EXPECT_EQ(std::string(Console_text[0]), "Usage: watch_malloc [bool]");
    EXPECT_EQ(std::string(Console_text[1]), "Sets Watch_malloc to true or false.  If nothing passed, then toggles it.");

    console_text_clear();
    console_run_line("status watch_malloc");
    EXPECT_EQ(std::string(Console_text[0]), "watch_malloc is TRUE");
    Watch_malloc = 0;
    console_text_clear();
    console_run_line("status watch_malloc");
    EXPECT_EQ(std::string(Console_text[0]), "watch_malloc is FALSE");
    console_text_clear();
}

TEST_F(ConsoleTest, TextBufferWrapsAfter79Characters)
{
    // One character more than a row holds: 79 fill row 0 and the 80th lands on row 1, leaving the
    // column at 1.
    console_printf("%s", std::string(80, 'x').c_str());
    EXPECT_EQ(std::string(Console_text[0]), std::string(79, 'x'));
    EXPECT_EQ(std::string(Console_text[1]), "x");
    EXPECT_EQ(Console_text_row, 1);
    EXPECT_EQ(Console_text_column, 1);
}

TEST_F(ConsoleTest, TabsStopEvery28ColumnsAndWrapPast78)
{
    // A tab goes to the next multiple of 28, a full 28 columns on when already at a stop: 27 gives
    // 28, but 28 gives 56. From 56 or 60 the next stop would be 84, past the row's end, so the
    // cursor moves to column 0 of the next row.
    struct {
        int column;
        int row_after;
        int column_after;
    } cases[] = {
        {0, 0, 28}, {27, 0, 28}, {28, 0, 56}, {55, 0, 56}, {56, 1, 0}, {60, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        console_text_clear();
        console_printf("%s", std::string((size_t)c.column, 'a').c_str());
        console_putc('\t');
        EXPECT_EQ(Console_text_row, c.row_after);
        EXPECT_EQ(Console_text_column, c.column_after);
        // The gap is filled with real spaces, so column 27 gives 27 letters and one space. After a
        // wrap the new row is still empty.
        if (c.row_after == 0) {
            EXPECT_EQ(std::string(Console_text[0]),
                      std::string((size_t)c.column, 'a') + std::string((size_t)(c.column_after - c.column), ' '));
        } else {
            EXPECT_EQ(std::string(Console_text[1]), "");
        }
    }
}

TEST_F(ConsoleTest, TextBufferScrollsAfterRow24)
{
    for (int i = 0; i < 30; i++) {
        console_printf("line %d\n", i);
    }
    EXPECT_EQ(Console_text_row, CONSOLE_ROWS - 1);
    EXPECT_EQ(std::string(Console_text[0]), "line 6");
    EXPECT_EQ(std::string(Console_text[23]), "line 29");
    EXPECT_EQ(std::string(Console_text[24]), "");
    // The empty last row takes this text without another scroll.
    console_printf("tail");
    EXPECT_EQ(std::string(Console_text[24]), "tail");
}

TEST_F(ConsoleTest, PrintfIsLimitedTo1999Characters)
{
    const std::string long_text(2500, 'z');
    console_printf("%s", long_text.c_str());
    // 1999 characters at 79 per row: 25 full rows scrolled through, 24 on the last.
    int total = 0;
    for (int r = 0; r <= Console_text_row; r++) {
        total += (int)strlen(Console_text[r]);
    }
    EXPECT_EQ(Console_text_row, 24);
    // This is what shows the cut: all 2500 characters would leave 2500 % 79 = 51 on the last row
    // instead of 24.
    EXPECT_EQ((int)strlen(Console_text[24]), 1999 % 79);
    // The text needs 26 rows and the buffer has 25, so one full row is gone: 24 * 79 + 24 = 1920
    // of the 1999 characters remain.
    EXPECT_EQ(total, 24 * 79 + 1999 % 79);
}
