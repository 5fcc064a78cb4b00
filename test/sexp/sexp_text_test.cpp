// Reading formulas from mission text and writing them back for reports.
#include "sexp/sexp.h"

#include "cmdline/cmdline.h"
#include "fireball/fireballs.h"
#include "nebula/neb.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "parse/parse_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A node as the test sees it: kind, subtype, text; and the shape below it.
std::string shape(int node)
{
    // Goes along rest in a loop and recurses into the contents of lists alone, so the recursion is
    // as deep as the nesting. An empty list gives "[]" and a negative node gives an empty string.
    std::string out;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        const sexp_node &n = Sexp_nodes[node];
        if (!out.empty()) {
            out += " ";
        }
        // The type also carries the mark and variable bits, so the kind is compared under its
        // mask.
        if ((n.type & SEXP_NODE_KIND_MASK) == SEXP_NODE_LIST) {
            out += "[" + shape(n.first) + "]";
            continue;
        }
        const char *kind = n.subtype == SEXP_SUB_OPERATOR ? "op" : n.subtype == SEXP_SUB_NUMBER ? "num" : "str";
        out += std::string(n.type & SEXP_NODE_VARIABLE ? "var-" : "") + kind + ":" + n.text;
    }
    return out;
}

class SexpTextTest : public parsetest::ParseTest {
protected:
    // Tests with a table of cases call this once per case, so that nodes from one text cannot
    // affect the count or slots of the next.
    void SetUp() override
    {
        parsetest::ParseTest::SetUp();
        for (int i = 0; i < Num_sexp_nodes; i++) {
            Sexp_nodes[i].type &= ~SEXP_NODE_MARKED;
        }
        sexp_init();
    }
    // Gives the index of the formula's head node, negative when the text is refused. Trees read
    // earlier stay in the pool, so several can be compared in one test.
    static int read(const std::string &text)
    {
        parsetest::start_parse(text);
        return sexp_parse_from_text();
    }
    // Fills the slot directly, without going through the parser. The type needs the in-use bit
    // beside the kind for the name to be found.
    static void add_variable(int slot, const char *name, const char *value, int kind = SEXP_VARIABLE_NUMBER)
    {
        Sexp_variables[slot].type = SEXP_VARIABLE_IN_USE | kind;
        SAFE_STRCPY(Sexp_variables[slot].name, name);
        SAFE_STRCPY(Sexp_variables[slot].text, value);
    }
    static int used_nodes()
    {
        int n = 0;
        for (int i = 0; i < Num_sexp_nodes; i++) {
            n += Sexp_nodes[i].type != SEXP_NODE_FREE;
        }
        return n;
    }
    // The result is read up to its terminator, which the writer must supply since the buffer
    // starts full of 'X'.
    static std::string to_text(int node, int size = 1024)
    {
        std::vector<char> buf((size_t)size, 'X');
        sexp_formula_to_text(node, buf.data(), size);
        return buf.data();
    }
};

TEST_F(SexpTextTest, FormulaShapes)
{
    struct Case {
        const char *text;
        const char *shape;
    };
    // An unquoted word in an argument place becomes a number atom, even Alpha. Some older names
    // are read as the present operator, such as set-ship-position as set-object-position. An @ in
    // front of an operator is dropped, and a line break inside quotes is kept. For "()" the
    // expected text is empty, which is also what a negative head gives.
    const Case cases[] = {
        {"( is-destroyed-delay 0 \"Alpha 1\" )", "op:is-destroyed-delay num:0 str:Alpha 1"},
        {"(when (is-destroyed \"Alpha 1\") (end-mission))", "op:when [op:is-destroyed str:Alpha 1] [op:end-mission]"},
        {"( TRUE )", "op:true"},
        {"( has-arrived-delay 0 Alpha )", "op:has-arrived-delay num:0 num:Alpha"},
        {"( send-message \"#Command\" \"High\" \"a (b)\nc d\" )",
         "op:send-message str:#Command str:High str:a (b)\nc d"},
        {"( set-ship-position \"x\" 1 2 3 )", "op:set-object-position str:x num:1 num:2 num:3"},
        {"( change-ship-model \"y\" )", "op:change-ship-class str:y"},
        {"( and ( @true ) ( @not ( false ) ) )", "op:and [op:true] [op:not [op:false]]"},
        {"( when ( ) ( do-nothing ) )", "op:when [] [op:do-nothing]"},
        {"()", ""},
    };
    for (const Case &c : cases) {
        SetUp();
        int head = read(c.text);
        EXPECT_EQ(shape(head), c.shape) << c.text;
    }
}

TEST_F(SexpTextTest, OperatorAtomTrueIsTheLockedNode)
{
    // A formula of the bare word has no head of its own: its index is the shared node's.
    EXPECT_EQ(read("( true )"), Sexp_locked_true);
    int when = read("( when ( false ) ( do-nothing ) )");
    int list = Sexp_nodes[when].rest;
    EXPECT_EQ(Sexp_nodes[list].first, Sexp_locked_false);
}

TEST_F(SexpTextTest, BareLockedAtomAmongOtherElementsLeavesSharedNodeAlone)
{
    // "true" is the last element of the first formula: it is shared.
    int first = read("( and ( is-destroyed \"a\" ) true )");
    EXPECT_EQ(Sexp_nodes[Sexp_nodes[first].rest].rest, Sexp_locked_true);
    // Followed by another element, it gets a private atom.
    int second = read("( or true false ( is-destroyed \"b\" ) )");
    // Both words have an element after them. Linking that element to the shared node would append
    // it to the first formula too, which ends in the same "true".
    EXPECT_EQ(Sexp_nodes[Sexp_locked_true].rest, -1);
    EXPECT_EQ(Sexp_nodes[Sexp_locked_false].rest, -1);
    EXPECT_EQ(shape(first), "op:and [op:is-destroyed str:a] op:true");
    EXPECT_EQ(shape(second), "op:or op:true op:false [op:is-destroyed str:b]");
    int private_true = Sexp_nodes[second].rest;
    EXPECT_NE(private_true, Sexp_locked_true);
    EXPECT_EQ(Sexp_nodes[private_true].subtype, SEXP_SUB_OPERATOR);
    // A formula that is "true" followed by arguments (operator position).
    int third = read("( true 5 )");
    EXPECT_NE(third, Sexp_locked_true);
    EXPECT_EQ(shape(third), "op:true num:5");
    EXPECT_EQ(Sexp_nodes[Sexp_locked_true].rest, -1);
    // Freeing the private copies leaves the shared atoms in use.
    sexp_free_tree(second);
    // Both trees contain private "true" atoms, and freeing those must not reach the shared one
    // that the first formula still links to.
    sexp_free_tree(third);
    EXPECT_NE(Sexp_nodes[Sexp_locked_true].type, SEXP_NODE_FREE);
    EXPECT_EQ(shape(first), "op:and [op:is-destroyed str:a] op:true");
}

TEST_F(SexpTextTest, ChaseAnyKeepsOnlyItsFirstArgument)
{
    int before = used_nodes();
    int head = read("( ai-chase-any-except 89 \"Alpha 1\" ( is-destroyed \"b\" ) true )");
    EXPECT_EQ(shape(head), "op:ai-chase-any num:89");
    // The operator and its number are the two new nodes. The name, the nested list and the locked
    // atom behind them were cut off and given back.
    EXPECT_EQ(used_nodes(), before + 2);
    for (int i = 0; i < Num_sexp_nodes; i++) {
        if (Sexp_nodes[i].type == SEXP_NODE_FREE) {
            continue;
        }
        // No used node may link to a free slot, because the next atom built would take that slot
        // and appear inside this formula.
        EXPECT_TRUE(Sexp_nodes[i].first < 0 || Sexp_nodes[Sexp_nodes[i].first].type != SEXP_NODE_FREE) << i;
        EXPECT_TRUE(Sexp_nodes[i].rest < 0 || Sexp_nodes[Sexp_nodes[i].rest].type != SEXP_NODE_FREE) << i;
    }
    // Nested inside a goal list too.
    int goals = read("( goals ( ai-chase-any 50 \"x\" \"y\" ) )");
    EXPECT_EQ(shape(goals), "op:goals [op:ai-chase-any num:50]");
}

TEST_F(SexpTextTest, VariableReferencesHoldTheSlotNumber)
{
    add_variable(3, "Count", "7");
    add_variable(5, "Name", "Beta", SEXP_VARIABLE_STRING);
    // The name is looked up and the text in brackets is ignored. The lookup minds case, so @count
    // gives -1 just like the unknown @Nobody. Quotes decide between string and number, and the
    // brackets may be left out.
    int head = read("( send-message \"@Name[Alpha]\" @Count[0] @count[0] \"@Nobody[x]\" @Count )");
    EXPECT_EQ(shape(head), "op:send-message var-str:5 var-num:3 var-num:-1 var-str:-1 var-num:3");
    int node = Sexp_nodes[head].rest;
    EXPECT_EQ(Sexp_nodes[node].type, SEXP_NODE_ATOM | SEXP_NODE_VARIABLE);
}

TEST_F(SexpTextTest, AdversarialTextsAreRefusedWithoutOverrun)
{
    // Without this flag a parse error ends the process, as the next test shows in a child. With
    // it, a refused text comes back as -1.
    Cmdline_noparseerrors = 1;
    const std::string long_word(200, 'w');
    struct Case {
        std::string text;
        const char *shape;  // null: refused
    };
    // Long words and names are cut to 31 characters, and an overlong variable name is simply not
    // found. Text that ends too early is refused, and so is a balanced nest of 1000 parentheses,
    // although 200 levels are read in a later test.
    const std::vector<Case> cases = {
        {"( is-destroyed \"" + std::string(100, 'n') + "\" )", "op:is-destroyed str:nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        {"( is-destroyed " + long_word + " )", "op:is-destroyed num:wwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},
        {"( is-destroyed \"@" + long_word + "[1]\" )", "op:is-destroyed var-str:-1"},
        {"( when ( is-destroyed \"a\" ) ", nullptr},
        {"( when ( is-destroyed \"a )) ", nullptr},
        {"( when", nullptr},
        {"", nullptr},
        {std::string(1000, '(') + "true" + std::string(1000, ')'), nullptr},
    };
    for (const Case &c : cases) {
        SetUp();
        // Set after SetUp, so that the flag holds for this case whatever the set-up does to it.
        Cmdline_noparseerrors = 1;
        int before = used_nodes();
        int head = read(c.text);
        if (c.shape) {
            EXPECT_EQ(shape(head), c.shape) << c.text;
        } else {
            EXPECT_EQ(head, -1) << c.text;
            // The nodes built before the error was met must be given back.
            EXPECT_EQ(used_nodes(), before) << c.text;
        }
    }
}

TEST_F(SexpTextTest, UnterminatedFormulaIsAParseError)
{
    auto r = testutil::run_in_child([] {
        parsetest::start_parse("( when ( true ) ");
        sexp_init();
        sexp_parse_from_text();
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Formula has no closing parenthesis."), std::string::npos) << r.err;
}

TEST_F(SexpTextTest, FirstElementThatIsNoOperatorIsFatal)
{
    auto r = testutil::run_in_child([] {
        parsetest::start_parse("( Alpha 1 )");
        sexp_init();
        sexp_parse_from_text();
    });
    EXPECT_EQ(r.exit_status, 1);
    // The same word in an argument place would be accepted as a number atom; the first place
    // demands an operator. The message breaks the line before its full stop, and the comparison
    // includes that.
    EXPECT_NE(r.err.find("Can't find operator Alpha in operator list\n."), std::string::npos) << r.err;
}

TEST_F(SexpTextTest, PageInSetsTheLevelFlags)
{
    Nebula_toggle_used = false;
    Ambrith_warp_used = 0;
    read("( mission-set-nebula 1 )");
    // Reading the formula is enough to set the flag; nothing here evaluates it.
    EXPECT_TRUE(Nebula_toggle_used);
    // The eleventh argument decides: 0 here leaves the flag alone, and the next text differs from
    // this one in that place only.
    read("( warp-effect 0 0 0 0 0 0 1 1 1 1 0 1 )");
    EXPECT_EQ(Ambrith_warp_used, 0);
    read("( warp-effect 0 0 0 0 0 0 1 1 1 1 1 1 )");
    EXPECT_EQ(Ambrith_warp_used, 1);
    Ambrith_warp_used = 0;
    // With a nested formula as the eleventh argument the flag is set as well.
    read("( warp-effect 0 0 0 0 0 0 1 1 1 1 ( + 0 1 ) 1 )");
    EXPECT_EQ(Ambrith_warp_used, 1);
    Ambrith_warp_used = 0;
    read("( special-warpout-name \"a\" \"b\" )");
    EXPECT_EQ(Ambrith_warp_used, 1);
    // Both flags are global, so they are put back for the tests that follow.
    Nebula_toggle_used = false;
    Ambrith_warp_used = 0;
}

// The callback receives nothing but the text, so it collects into a variable outside the test.
std::vector<std::string> Seen_arguments;
void remember(const char *text)
{
    Seen_arguments.push_back(text);
}

TEST_F(SexpTextTest, ForArgumentTextSkipsThePlaceholder)
{
    int head = read("( is-destroyed \"a\" <argument> )");
    Seen_arguments.clear();
    for (int node = Sexp_nodes[head].rest; node >= 0; node = Sexp_nodes[node].rest) {
        // Called for both arguments; the callback runs for "a" and not for the placeholder.
        sexp_for_argument_text(remember, node);
    }
    EXPECT_EQ(Seen_arguments, std::vector<std::string>{"a"});
}

TEST_F(SexpTextTest, WritingFlatIndentedVariablesAndEmpty)
{
    // No formula gives an empty pair without the blank that ends a flat list.
    EXPECT_EQ(to_text(-1), "( )");
    EXPECT_EQ(to_text(read("( is-destroyed \"Alpha 1\" )")), "( is-destroyed \"Alpha 1\" ) ");
    add_variable(2, "Count", "7");
    // A variable is written with its name and present value: 7 comes from the slot, while the 0 in
    // the text is gone.
    EXPECT_EQ(to_text(read("( + @Count[0] 1 )")), "( + Count[7] 1 ) ");
    // 41 characters flat: indented, three blanks per level plus three.
    EXPECT_EQ(to_text(read("( when ( is-destroyed \"Alpha 1\" ) ( end-mission ) )")),
              "( when \n"
              "   ( is-destroyed \"Alpha 1\" ) \n"
              "   ( end-mission ) \n"
              ")");
    // An inner list chooses its own form: the one under "and" is too long and is indented a level
    // further, while its members fit on a line. A flat list leaves a blank before the line end, an
    // indented one does not.
    EXPECT_EQ(to_text(read("( when ( and ( is-destroyed \"Alpha 1\" ) ( has-arrived \"Beta 1\" ) ) "
                           "( end-mission ) )")),
              "( when \n"
              "   ( and \n"
              "      ( is-destroyed \"Alpha 1\" ) \n"
              "      ( has-arrived \"Beta 1\" ) \n"
              "   )\n"
              "   ( end-mission ) \n"
              ")");
}

TEST_F(SexpTextTest, WritingStopsAtTheBufferSize)
{
    int head = read("( when ( and ( is-destroyed \"Alpha 1\" ) ( has-arrived \"Beta 1\" ) ) ( end-mission ) )");
    std::string full = to_text(head);
    for (int size : {1, 2, 5, 20, 41, 60}) {
        // The eight bytes behind the stated size are guards that must keep their 'X'.
        std::vector<char> buf((size_t)size + 8, 'X');
        sexp_formula_to_text(head, buf.data(), size);
        // The size includes the terminator: 5 leaves four characters and 1 leaves an empty string.
        EXPECT_EQ(std::string(buf.data()), full.substr(0, (size_t)size - 1)) << size;
        for (int i = size; i < size + 8; i++) {
            EXPECT_EQ(buf[(size_t)i], 'X') << size;
        }
    }
}

// The error-report form written straight from its rules: each element's
// text once, the list flat when that fits in 40 characters, else indented.
std::string reference_atom(int node)
{
    const sexp_node &n = Sexp_nodes[node];
    if (n.type & SEXP_NODE_VARIABLE) {
        // The atom's text is the slot number, so this form is for formulas whose variables were
        // all found; an unknown one holds -1.
        const sexp_variable &v = Sexp_variables[atoi(n.text)];
        return std::string(v.name) + "[" + v.text + "] ";
    }
    if (n.subtype == SEXP_SUB_STRING) {
        return std::string("\"") + n.text + "\" ";
    }
    return std::string(n.text) + " ";
}

std::string reference_list(int first, int level)
{
    std::vector<std::string> parts;
    for (int e = first; e >= 0; e = Sexp_nodes[e].rest) {
        const bool list = (Sexp_nodes[e].type & SEXP_NODE_KIND_MASK) == SEXP_NODE_LIST;
        // Nested lists are rendered first, each in the form it chose for itself at its own level.
        parts.push_back(list ? reference_list(Sexp_nodes[e].first, level + 1) : reference_atom(e));
    }
    std::string flat = "( ";
    for (const std::string &p : parts) {
        flat += p;
    }
    flat += ") ";
    // The length includes the trailing blank. A list around an indented part cannot come out flat:
    // indenting drops that blank but adds at least one line end, so the part alone has more than
    // 40 characters.
    if (flat.size() <= 40) {
        return flat;
    }
    std::string out = "( ";
    for (size_t i = 0; i < parts.size(); i++) {
        if (i > 0) {
            out += std::string((size_t)(3 * level + 3), ' ');
        }
        out += parts[i] + "\n";
    }
    return out + std::string((size_t)(3 * level), ' ') + ")";
}

// A formula nested depth lists deep: at each level a short list that fits
// on a line, a variable and a string beside the next level down. Written
// over many lines: the table reader cuts a line of more than 4095
// characters into lines of its own.
std::string deep_formula(int depth)
{
    std::string text = "( is-destroyed \"Alpha 1\" )";
    // Wraps from the inside outwards, so the outermost list carries number 1. A depth of 1 returns
    // the innermost list alone, and 2 puts one "and" around it.
    for (int level = depth - 1; level >= 1; level--) {
        text = "( and ( = " + std::to_string(level) + " @Count[0] )\n" + text + " \"Alpha " + std::to_string(level) + "\" )";
    }
    return text;
}

TEST_F(SexpTextTest, DeepFormulasAreWrittenAsTheRulesSay)
{
    add_variable(0, "Count", "7");
    for (int depth : {30, 200}) {
        SCOPED_TRACE(depth);
        SetUp();
        // Added again, since SetUp has run in between and the formula refers to the variable by
        // slot.
        add_variable(0, "Count", "7");
        const int head = read(deep_formula(depth));
        ASSERT_GE(head, 0);
        ASSERT_EQ(parse_error_count, 0);
        const std::string expected = reference_list(head, 0);
        // One more than the expected length, for the terminator: a writer that needs more room
        // than that loses its last character.
        const std::string written = to_text(head, (int)expected.size() + 1);
        EXPECT_EQ(written, expected);
        // Both forms occur: short lists flat, the long ones indented.
        EXPECT_NE(written.find("( = 1 Count[7] ) "), std::string::npos);
        EXPECT_NE(written.find("( and \n"), std::string::npos);
    }
}

TEST_F(SexpTextTest, QuotedStringReaderStopsAtLineEndAndCutsLongText)
{
    // Three strings: one that fits, one longer than the buffer, and one that is still open at the
    // end of its line.
    parsetest::start_parse("\"abc\" \"0123456789\" \"open\nnext");
    char buf[8];
    EXPECT_EQ(sexp_read_quoted_string(buf, sizeof(buf)), 3);
    EXPECT_STREQ(buf, "abc");
    ignore_white_space();
    // Seven characters and the terminator fill the buffer. The rest of the string must still be
    // passed over, or the next read would begin in the middle of it.
    EXPECT_EQ(sexp_read_quoted_string(buf, sizeof(buf)), 7);
    EXPECT_STREQ(buf, "0123456");
    ignore_white_space();
    EXPECT_EQ(sexp_read_quoted_string(buf, sizeof(buf)), 4);
    // The reader stopped at the line end and did not cross it, so "next" is still unread.
    EXPECT_EQ(parsetest::rest_of_line(), "");
}

}  // namespace
