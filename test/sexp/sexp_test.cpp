// The operator table, the node pool and the tree walks of the mission
// language.
#include "sexp/sexp.h"
#include "sexp/sexp_internal.h"

#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/resource.h>
#include <unistd.h>
#include <set>
#include <string>

namespace {

// Turns an operator name into its value. An unknown name is a non-fatal failure that gives -1, so
// the calling test goes on without indexing the table at row -1.
int op_value(const char *name)
{
    int row = sexp_operator_index(name);
    EXPECT_GE(row, 0) << name;
    return row < 0 ? -1 : Sexp_operators[row].value;
}

// ---- table -------------------------------------------------------------------

TEST(SexpTable, CountsPerMenuAndSubmenu)
{
    EXPECT_EQ(Num_sexp_operators, 367);
    std::map<int, int> per_category;
    // Operators that stand in no submenu are counted under -1.
    std::map<int, int> per_submenu;
    for (int i = 0; i < Num_sexp_operators; i++) {
        per_category[Sexp_operators[i].value & OP_CATEGORY_MASK]++;
        per_submenu[sexp_operator_submenu(Sexp_operators[i].value)]++;
    }
    // The twelve counts add up to 367, so an operator added to the table must be added here as
    // well as to the total above. The key is the value's category bits: do-nothing, 0x2925, counts
    // under 0x900.
    const std::map<int, int> expected_categories = {
        {0x400, 16}, {0x500, 9},  {0x600, 13}, {0x700, 11}, {0x800, 48}, {0x900, 173},
        {0xa00, 11}, {0xb00, 18}, {0xf00, 10}, {0xe00, 13}, {0xc00, 20}, {0xd00, 25},
    };
    EXPECT_EQ(per_category, expected_categories);
    // The named submenus hold 171 operators together, and the remaining 196 rows make up the -1
    // entry.
    const std::map<int, int> expected_submenus = {
        {-1, 367 - 171}, {0x900, 9},  {0x901, 15}, {0x902, 22}, {0x903, 20}, {0x904, 16}, {0x905, 12}, {0x907, 9},
        {0x908, 6},      {0x909, 4},  {0x90a, 8},  {0x90b, 15}, {0x90c, 4},  {0x906, 23}, {0x90d, 8},
    };
    EXPECT_EQ(per_submenu, expected_submenus);
}

// The uniqueness checks rest on set insertion, whose second result is false when the name or value
// was already there.
TEST(SexpTable, NamesAndValuesAreUniqueAndValuesCarryTheirCategory)
{
    std::set<std::string> names;
    std::set<int> values;
    for (int i = 0; i < Num_sexp_operators; i++) {
        const sexp_operator &op = Sexp_operators[i];
        EXPECT_TRUE(names.insert(op.text).second) << op.text;
        EXPECT_TRUE(values.insert(op.value).second) << op.text;
        // sexp_operator_arg_type and sexp_operator_return_type take either a row or a value in the
        // same parameter, so the two ranges must not meet. Rows end at 366 (0x16e) and values
        // begin at 0x600.
        EXPECT_GE(op.value, 0x600) << op.text;
        int category = op.value & OP_CATEGORY_MASK;
        EXPECT_GE(category, 0x400) << op.text;
        EXPECT_NE(sexp_operator_return_type(op.value), SEXP_RETURN_UNKNOWN) << op.text;
        EXPECT_LE(op.min, op.max) << op.text;
    }
    // Lookups ignore case and find the first row.
    EXPECT_EQ(sexp_operator_index("WHEN"), sexp_operator_index("when"));
    EXPECT_EQ(sexp_operator_index("no-such-operator"), -1);
    // A null name counts as not found, the same as an unknown one.
    EXPECT_EQ(sexp_operator_index(nullptr), -1);
}

TEST(SexpTable, FixedValues)
{
    // The values are written as literal numbers. A comparison with the OP_ constants alone would
    // still pass if the table and the constants were renumbered together.
    const std::pair<const char *, int> fixed[] = {
        {"true", 0x600}, {"false", 0x601}, {"=", 0x605}, {">", 0x606}, {"<", 0x607}, {"+", 0x700}, {"rand", 0x705},
        {"abs", 0x706}, {"is-destroyed-delay", 0x2400}, {"do-nothing", 0x2925}, {"set-support-ship", 0x2953},
        {"turret-change-weapon", 0x29a0}, {"ai-dock", 0x2b01}, {"ai-chase-any", 0x2b0a},
    };
    for (const auto &f : fixed) {
        EXPECT_EQ(op_value(f.first), f.second) << f.first;
    }
    // These two tie the constants of the header to the numbers that the rows above have just been
    // checked for.
    EXPECT_EQ(OP_TRUE, 0x600);
    EXPECT_EQ(OP_AI_CHASE_ANY, 0x2b0a);
}

TEST(SexpTable, ArgumentTypesByPosition)
{
    struct Case {
        const char *op;
        int position;
        int type;
    };
    // Positions count from 0 and the cases sit on the edges of each pattern. send-message-list
    // repeats in groups of four: position 10 is 10 % 4 = 2, the message of the third group, and
    // position 4 is a source again. rand takes positions 0 to 2, so 3 gives SEXP_ARG_NONE, while
    // "+" still wants a number at 40.
    const Case cases[] = {
        {"not", 0, SEXP_ARG_BOOLEAN},
        {"not", 1, SEXP_ARG_NONE},
        {"+", 0, SEXP_ARG_NUMBER},
        {"+", 40, SEXP_ARG_NUMBER},
        {"is-destroyed-delay", 0, SEXP_ARG_POSITIVE},
        {"is-destroyed-delay", 1, SEXP_ARG_SHIP_OR_WING},
        {"is-destroyed-delay", 9, SEXP_ARG_SHIP_OR_WING},
        {"send-message-list", 0, SEXP_ARG_MESSAGE_SOURCE},
        {"send-message-list", 3, SEXP_ARG_POSITIVE},
        {"send-message-list", 4, SEXP_ARG_MESSAGE_SOURCE},
        {"send-message-list", 5, SEXP_ARG_PRIORITY},
        {"send-message-list", 6, SEXP_ARG_MESSAGE},
        {"send-message-list", 7, SEXP_ARG_POSITIVE},
        {"send-message-list", 10, SEXP_ARG_MESSAGE},
        {"rotating-subsys-set-turn-time", 3, SEXP_ARG_POSITIVE},
        {"rotating-subsys-set-turn-time", 4, SEXP_ARG_POSITIVE},
        {"num-within-box", 6, SEXP_ARG_SHIP_OR_WING},
        {"num-within-box", 20, SEXP_ARG_SHIP_OR_WING},
        {"rand", 2, SEXP_ARG_NUMBER},
        {"rand", 3, SEXP_ARG_NONE},
        {"damaged-escort-priority-all", 19, SEXP_ARG_POSITIVE},
        {"damaged-escort-priority-all", 20, SEXP_ARG_NONE},
        {"was-promotion-granted", 0, SEXP_ARG_NONE},
        {"set-support-ship", 5, SEXP_ARG_NUMBER},
        {"set-support-ship", 4, SEXP_ARG_SUPPORT_SHIP_CLASS},
        {"ai-dock", 2, SEXP_ARG_DOCKEE_POINT},
        {"mission-time", 0, SEXP_ARG_NONE},
        {"disable-builtin-messages", 0, SEXP_ARG_MESSAGE_SOURCE},
        {"when-argument", 5, SEXP_ARG_ACTION},
    };
    for (const Case &c : cases) {
        int row = sexp_operator_index(c.op);
        // Fatal for the test, because the next lines would index the table with a negative row.
        ASSERT_GE(row, 0) << c.op;
        EXPECT_EQ(sexp_operator_arg_type(row, c.position), c.type) << c.op << " " << c.position;
        // The same question asked by value must give the same type as by row.
        EXPECT_EQ(sexp_operator_arg_type(Sexp_operators[row].value, c.position), c.type) << c.op << " " << c.position;
    }
}

TEST(SexpTable, LookupByValueGivesTheDeveloperWarning)
{
    // Puts a known text in the last report. A lookup by row must leave it there, and a lookup by
    // value must replace it with the warning, though both give a correct type.
    parse_developer_warning("marker");
    sexp_operator_arg_type(sexp_operator_index("not"), 0);
    EXPECT_STREQ(parse_last_report(), "marker");
    EXPECT_STRNE(parse_last_report(), "Possible unnecessary search for operator index.  Trace out and see if this is necessary.\n");
    sexp_operator_arg_type(OP_NOT, 0);
    EXPECT_STREQ(parse_last_report(), "Possible unnecessary search for operator index.  Trace out and see if this is necessary.\n");
}

TEST(SexpTable, UnknownOperatorsHaveNoTypes)
{
    // Numbers that are neither a row nor a value: one above the operators in use, the first row
    // past the end, one in the gap between rows and values, and a negative one. None of them may
    // be used as an index.
    EXPECT_EQ(sexp_operator_arg_type(0x2fff, 0), SEXP_ARG_UNKNOWN);
    EXPECT_EQ(sexp_operator_arg_type(Num_sexp_operators, 0), SEXP_ARG_UNKNOWN);
    EXPECT_EQ(sexp_operator_arg_type(1023, 0), SEXP_ARG_UNKNOWN);
    EXPECT_EQ(sexp_operator_arg_type(-5, 0), SEXP_ARG_UNKNOWN);
    // Here the operator is known and the position is what lies out of range.
    EXPECT_EQ(sexp_operator_arg_type(OP_NOT, -1), SEXP_ARG_UNKNOWN);
    EXPECT_EQ(sexp_operator_return_type(0x2fff), SEXP_RETURN_UNKNOWN);
    EXPECT_EQ(sexp_operator_return_type(Num_sexp_operators), SEXP_RETURN_UNKNOWN);
    EXPECT_EQ(sexp_operator_return_type(-1), SEXP_RETURN_UNKNOWN);
}

// A return type can be asked for by row or by value, and both ways must agree. An operator that
// yields no value answers SEXP_RETURN_NOTHING, which differs from the SEXP_RETURN_UNKNOWN of a
// number that is no operator.
TEST(SexpTable, ReturnTypesByRowAndByValue)
{
    const std::pair<const char *, int> cases[] = {
        {"abs", SEXP_RETURN_POSITIVE},          {"+", SEXP_RETURN_NUMBER},
        {"is-cargo", SEXP_RETURN_BOOLEAN},      {"is-ship-visible", SEXP_RETURN_POSITIVE},
        {"get-object-x", SEXP_RETURN_NUMBER},   {"lock-secondary-weapon", SEXP_RETURN_NOTHING},
        {"any-of", SEXP_RETURN_ARGUMENT_LIST},  {"when", SEXP_RETURN_NOTHING},
        {"ai-chase", SEXP_RETURN_AI_GOAL},      {"ai-warp", SEXP_RETURN_AI_GOAL},
        {"goals", SEXP_RETURN_NOTHING},         {"distance-to-nav", SEXP_RETURN_POSITIVE},
        {"string-to-int", SEXP_RETURN_NUMBER},  {"key-reset", SEXP_RETURN_NOTHING},
        {"is-event-true", SEXP_RETURN_BOOLEAN}, {"mission-time", SEXP_RETURN_POSITIVE},
    };
    for (const auto &c : cases) {
        int row = sexp_operator_index(c.first);
        ASSERT_GE(row, 0) << c.first;
        EXPECT_EQ(sexp_operator_return_type(row), c.second) << c.first;
        EXPECT_EQ(sexp_operator_return_type(Sexp_operators[row].value), c.second) << c.first;
    }
}

TEST(SexpTable, SubmenusOfChangeAndOtherOperators)
{
    EXPECT_EQ(sexp_operator_submenu(OP_TURRET_CHANGE_WEAPON), 0x904);
    EXPECT_EQ(sexp_operator_submenu(op_value("set-skybox-model")), 0x90d);
    EXPECT_EQ(sexp_operator_submenu(op_value("modify-variable")), 0x906);
    EXPECT_EQ(sexp_operator_submenu(op_value("send-message")), 0x900);
    // The result -1 covers two situations: do-nothing has the category that the submenus divide
    // but belongs to none of them, and plus is of another category altogether.
    EXPECT_EQ(sexp_operator_submenu(OP_DO_NOTHING), -1);
    EXPECT_EQ(sexp_operator_submenu(op_value("script-eval")), -1);
    EXPECT_EQ(sexp_operator_submenu(OP_PLUS), -1);
    EXPECT_EQ(sexp_operator_submenu(0x29ff), -1);
}

TEST(SexpTable, MenusSubmenusAndGauges)
{
    // The count is asserted first, since entry 10 is read below and would lie outside a shorter
    // menu table.
    ASSERT_EQ(Num_sexp_operator_menus, 11);
    EXPECT_STREQ(Sexp_operator_menus[0].name, "Objectives");
    EXPECT_EQ(Sexp_operator_menus[9].value, 0xe00);
    EXPECT_STREQ(Sexp_operator_menus[10].name, "Training");
    ASSERT_EQ(Num_sexp_change_submenus, 14);
    EXPECT_STREQ(Sexp_change_submenus[12].name, "Special");
    // The submenu table is not in order of value: 0x906 stands at index 12, near the end. Code
    // that needs a submenu has to search by value instead of computing an index.
    EXPECT_EQ(Sexp_change_submenus[12].value, 0x906);
    EXPECT_STREQ(Sexp_change_submenus[13].name, "Backgrounds and Nebula");
    // Gauge names are compared letter for letter, as the table spells them. Changing a spelling in
    // the table fails here.
    EXPECT_STREQ(Sexp_hud_gauge_names[23], "TARGER_MINI_ICON");
    EXPECT_STREQ(Sexp_hud_gauge_names[37], "SUPPORT GUAGE");
    EXPECT_STREQ(Sexp_hud_gauge_names[38], "LAG GUAGE");
}

TEST(SexpTable, HelpRowsLookedUpByValue)
{
    const char *plus = sexp_operator_help_text(OP_PLUS);
    ASSERT_NE(plus, nullptr);
    // With a start position of 0, rfind can match at the beginning alone, so this tests for a
    // prefix.
    EXPECT_EQ(std::string(plus).rfind("Plus (Arithmetic operator)\r\n", 0), 0u);
    EXPECT_NE(std::string(plus).find("Returns a number.  Takes 2 or more numeric arguments."), std::string::npos);
    const char *rand = sexp_operator_help_text(OP_RAND);
    ASSERT_NE(rand, nullptr);
    EXPECT_NE(std::string(rand).find("1:\tLow range of random number."), std::string::npos);
    EXPECT_NE(std::string(rand).find("2:\tHigh range of random number."), std::string::npos);
    const char *dock = sexp_operator_help_text(OP_AI_DOCK);
    ASSERT_NE(dock, nullptr);
    EXPECT_NE(std::string(dock).find("Goal priority (number between 0 and 89)."), std::string::npos);
    EXPECT_NE(sexp_operator_help_text(OP_SET_SUPPORT_SHIP), nullptr);
    // The operators that have no help row.
    const char *without[] = {"ship-untag", "is-event-true", "is-event-false", "is-destroyed", "is-subsystem-destroyed",
                             "is-disabled", "is-disarmed", "has-docked", "has-undocked", "has-arrived", "has-departed",
                             "are-waypoints-done", "add-ship-goal", "add-wing-goal", "clear-ship-goals",
                             "clear-wing-goals", "end-of-campaign", "ai-warp", "goals"};
    for (const char *name : without) {
        EXPECT_EQ(sexp_operator_help_text(op_value(name)), nullptr) << name;
    }
    // The other direction: a help row has to belong to an operator in the table, so a help text
    // left behind by a removed operator is found here.
    for (int i = 0; i < Num_sexp_help_texts; i++) {
        EXPECT_GE(sexp_operator_row_of_value(Sexp_help_texts[i].value), 0);
        EXPECT_NE(std::string(Sexp_help_texts[i].text).find("\r\n"), std::string::npos);
    }
}

TEST(SexpRegistry, NoBodiesBeforeTheFamiliesAreBuilt)
{
    // A known operator without a body and a number that is no operator give the same null. The AI
    // goals stay without a body in this process, because the next test registers theirs in a child
    // process.
    EXPECT_EQ(sexp_operator_body(OP_AI_CHASE), nullptr);
    EXPECT_EQ(sexp_operator_body(0x2fff), nullptr);
    EXPECT_EQ(sexp_operator_body(-1), nullptr);
}

// Stands in for an operator's body. The sum of node and operator value lets the caller see that
// both arguments arrived.
int test_body(int node, int, int op_value)
{
    return node + op_value;
}

TEST(SexpRegistry, RegisteredBodyIsFoundByRowAndValueAndTwiceIsFatal)
{
    // Runs in a child because the second registration ends the process, and because the bodies
    // registered here must not remain for other tests.
    auto r = testutil::run_in_child([] {
        // Two operators that no family gives a body: the AI goals.
        const sexp_body_row rows[] = {{OP_AI_CHASE, test_body}, {OP_AI_CHASE_WING, test_body}};
        sexp_register_operator_bodies(rows, 2);
        // Fetched by row here and by value two lines on, so both ways of asking lead to the one
        // body that the two operators share.
        sexp_op_body body = sexp_operator_body(sexp_operator_index("ai-chase-wing"));
        printf("found=%d same=%d\n", body ? body(1, -1, OP_AI_CHASE_WING) == 1 + OP_AI_CHASE_WING : -1,
               sexp_operator_body(OP_AI_CHASE) == body ? 1 : 0);
        // Flushed before the fatal call, so that the line reaches the parent however the process
        // ends.
        fflush(stdout);
        // A count of 1 hands over ai-chase alone, which is therefore the name expected in the
        // message.
        sexp_register_operator_bodies(rows, 1);
    });
    EXPECT_NE(r.out.find("found=1 same=1"), std::string::npos) << r.out;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Operator 'ai-chase' has two bodies."), std::string::npos) << r.err;
}

// ---- pool ----------------------------------------------------------------------

class SexpPoolTest : public ::testing::Test {
protected:
    // The pool is global and sexp_init keeps marked nodes, so marks left by an earlier test would
    // carry its nodes into the next one. Some tests call this again by hand to start a further
    // case from a fresh pool.
    void SetUp() override
    {
        // Start from an empty pool: unmark everything and clean up twice.
        for (int i = 0; i < Num_sexp_nodes; i++) {
            Sexp_nodes[i].type &= ~SEXP_NODE_MARKED;
        }
        sexp_init();
    }
    // Builds a single node that nothing links to. The text is not checked against the subtype: the
    // tests below use "x" as a number.
    static int atom(const char *text, int subtype = SEXP_SUB_NUMBER)
    {
        return sexp_build_node(text, SEXP_NODE_ATOM, subtype, -1, -1);
    }
    // The two locked atoms count as used, so an empty pool gives 2.
    static int used_nodes()
    {
        int n = 0;
        for (int i = 0; i < Num_sexp_nodes; i++) {
            n += Sexp_nodes[i].type != SEXP_NODE_FREE;
        }
        return n;
    }
    // ( when ( is-destroyed "Alpha 1" ) ( end-mission ) ): returns "when".
    static int build_when(int *outer_list = nullptr)
    {
        // Built from the leaves up, since a node is given the indices of its first and rest when
        // it is made. For the same reason list2 comes before list1, which links to it. The tree
        // has six nodes, seven with the outer list.
        int ship = atom("Alpha 1", SEXP_SUB_STRING);
        int destroyed = sexp_build_node("is-destroyed", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, ship);
        int end = sexp_build_node("end-mission", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, -1);
        // A list node has no text of its own: first leads to its contents and rest to the next
        // element beside it.
        int list2 = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, end, -1);
        int list1 = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, destroyed, list2);
        int when = sexp_build_node("when", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, list1);
        if (outer_list) {
            *outer_list = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, when, -1);
        }
        return when;
    }
};

TEST_F(SexpPoolTest, FreshPoolHasTheLockedAtomsInTheLowestSlots)
{
    // The set-up released the array: a fresh one of 100 slots.
    EXPECT_EQ(Num_sexp_nodes, 100);
    // The order matters to the slot numbers: "false" is built before "true", and the lowest free
    // slot is used for each.
    EXPECT_EQ(Sexp_locked_false, 0);
    EXPECT_EQ(Sexp_locked_true, 1);
    EXPECT_STREQ(Sexp_nodes[0].text, "false");
    EXPECT_EQ(Sexp_nodes[0].type, SEXP_NODE_ATOM);
    EXPECT_EQ(Sexp_nodes[0].subtype, SEXP_SUB_OPERATOR);
    // The locked atoms start with their result already settled, unlike a newly built atom, which
    // starts as SEXP_RESULT_UNKNOWN.
    EXPECT_EQ(Sexp_nodes[0].value, SEXP_STICKY_FALSE);
    EXPECT_EQ(Sexp_nodes[1].value, SEXP_STICKY_TRUE);
    EXPECT_EQ(Sexp_nodes[1].first, -1);
    EXPECT_EQ(Sexp_nodes[1].rest, -1);
}

TEST_F(SexpPoolTest, TrueAndFalseOperatorAtomsAreTheLockedNodes)
{
    EXPECT_EQ(sexp_build_node("TRUE", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, -1), Sexp_locked_true);
    // The links 5 and 7 are ignored. The node is shared by the formulas that use it, so a link
    // stored in it would show up in all of them.
    EXPECT_EQ(sexp_build_node("False", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, 5, 7), Sexp_locked_false);
    EXPECT_EQ(Sexp_nodes[Sexp_locked_false].first, -1);
    EXPECT_EQ(Sexp_nodes[Sexp_locked_false].rest, -1);
    EXPECT_EQ(used_nodes(), 2);
    // Sharing depends on the subtype: the same word as a string gets a slot of its own, the first
    // one behind the locked pair.
    int text = atom("true", SEXP_SUB_STRING);
    EXPECT_EQ(text, 2);
    EXPECT_EQ(used_nodes(), 3);
}

TEST_F(SexpPoolTest, BuildTakesLowestFreeSlotGrowsByHundredAndCutsLongText)
{
    int a = atom("12");
    EXPECT_EQ(a, 2);
    EXPECT_EQ(Sexp_nodes[a].value, SEXP_RESULT_UNKNOWN);
    EXPECT_EQ(Sexp_nodes[a].flags, SEXP_FLAG_ARGUMENT_VALID);
    int b = atom("13");
    sexp_free_node(a);
    EXPECT_EQ(atom("14"), a);
    // Two holes, freed high first and low first: the lower is taken first.
    const int c = atom("15");
    const int d = atom("16");
    // The slots are b = 3, c = 4 and d = 5, with c kept in use so that the holes stay apart. In
    // either order of freeing, the next atoms must land in 3, then 5, then the new slot 6. A free
    // list that simply hands back the latest slot would fail one of the rounds.
    for (const bool high_first : {true, false}) {
        SCOPED_TRACE(high_first);
        sexp_free_node(high_first ? d : b);
        sexp_free_node(high_first ? b : d);
        EXPECT_EQ(atom("17"), b);
        EXPECT_EQ(atom("18"), d);
        EXPECT_EQ(atom("19"), d + 1);
        // Gives slot 6 back, so that the second round starts from the same state as the first.
        sexp_free_node(d + 1);
    }
    (void)c;
    while (used_nodes() < 100) {
        atom("x");
    }
    // Exactly full is not yet a reason to grow; the next atom is what adds the hundred slots.
    EXPECT_EQ(Num_sexp_nodes, 100);
    int grown = atom(std::string(40, 'z').c_str());
    EXPECT_EQ(grown, 100);
    EXPECT_EQ(Num_sexp_nodes, 200);
    // Of the 40 characters 31 are kept, and the text must still be terminated for this comparison
    // to hold.
    EXPECT_EQ(std::string(Sexp_nodes[grown].text), std::string(31, 'z'));
    // Slot 100 went to the new atom; the 99 behind it must come out of the growth free and with
    // empty text.
    for (int i = 101; i < 200; i++) {
        EXPECT_EQ(Sexp_nodes[i].type, SEXP_NODE_FREE);
        EXPECT_EQ(Sexp_nodes[i].text[0], '\0');
    }
}

TEST_F(SexpPoolTest, CleanUpShrinksOnlyWithMoreThanTwoHundredFreeBehindLastMark)
{
    struct Case {
        int last_marked;
        int expected_slots;
    };
    // With 400 slots, the free ones behind the last mark number 399 minus its index. Mark 198
    // leaves 201 and the pool shrinks to 200; mark 199 leaves exactly 200 and it stays at 400.
    // Mark 150 leaves 249 and also ends at 200 slots, so the size goes to a full hundred, not to
    // the mark.
    for (const Case c : {Case{150, 200}, Case{250, 400}, Case{199, 400}, Case{198, 200}}) {
        SetUp();
        // This loop ends when the pool has just grown to 400, with 301 nodes in use. The next one
        // fills the other 99, so that the marked slots hold real nodes.
        while (Num_sexp_nodes < 400) {
            atom("x");
        }
        while (used_nodes() < 400) {
            atom("x");
        }
        ASSERT_EQ(Num_sexp_nodes, 400);
        // The bit is set directly, for these nodes form no tree. Slot 10 is a mark in front of the
        // last one and must not decide the size.
        Sexp_nodes[10].type |= SEXP_NODE_MARKED;
        Sexp_nodes[c.last_marked].type |= SEXP_NODE_MARKED;
        sexp_init();
        EXPECT_EQ(Num_sexp_nodes, c.expected_slots) << c.last_marked;
        EXPECT_TRUE(Sexp_nodes[c.last_marked].type & SEXP_NODE_MARKED);
        EXPECT_STREQ(Sexp_nodes[c.last_marked].text, "x");
        EXPECT_EQ(Sexp_locked_false, 0);
        EXPECT_EQ(Sexp_locked_true, 1);
        // The two marked nodes and the two locked atoms; the rest were released.
        EXPECT_EQ(used_nodes(), 4);
        Sexp_nodes[10].type &= ~SEXP_NODE_MARKED;
        Sexp_nodes[c.last_marked].type &= ~SEXP_NODE_MARKED;
    }
}

// Whether no node in use links to node (it heads a formula of its own).
static bool heads_a_formula(int node)
{
    for (int i = 0; i < Num_sexp_nodes; i++) {
        // Links in free slots do not count.
        if (Sexp_nodes[i].type != SEXP_NODE_FREE && (Sexp_nodes[i].first == node || Sexp_nodes[i].rest == node)) {
            return false;
        }
    }
    return true;
}

TEST_F(SexpPoolTest, CampaignTreeSurvivesInitAndOldLockedNodesAreRebuilt)
{
    int when = build_when();
    sexp_mark_tree(when);
    int before = used_nodes();
    sexp_init();
    // The count is 8 both times: six marked nodes and the locked pair. The index in when stays
    // valid too, so a marked tree is not moved by the clean-up.
    EXPECT_EQ(used_nodes(), before);
    EXPECT_STREQ(Sexp_nodes[when].text, "when");
    EXPECT_TRUE(heads_a_formula(when));
    // Once unmarked, the tree is released by the next sexp_init and the locked pair remains.
    sexp_unmark_tree(when);
    sexp_init();
    EXPECT_EQ(used_nodes(), 2);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The query needs an #if of its own, because a
// preprocessor without it could not parse the call even behind a defined() test in the same
// condition.
#define SEXP_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro instead. Should both branches apply, repeating an identical definition is
// allowed.
#define SEXP_TEST_UNDER_ASAN 1
#endif

TEST_F(SexpPoolTest, GrowthFailureIsTheConsistencyFailure)
{
#ifdef SEXP_TEST_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#else
    // A new process: in a long run the allocator keeps freed memory about,
    // where the pool could grow without asking for more address space.
    auto r = testutil::run_in_new_process([] {
        // A pool big enough to live in its own mapping, then no more address
        // space: the next growth cannot be had.
        while (Num_sexp_nodes < 20000) {
            atom("x");
        }
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        FILE *statm = fopen("/proc/self/statm", "r");
        if (!statm || fscanf(statm, "%ld", &pages) != 1) {
            // Status 3 tells a failed preparation apart from the expected 1.
            _exit(3);
        }
        fclose(statm);
        // The first number in statm is the size of the address space in pages. The new limit is
        // that size in bytes plus 64 KiB, which leaves a little room for small allocations. The
        // hard limit stays as getrlimit read it.
        limit.rlim_cur = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + 64 * 1024;
        setrlimit(RLIMIT_AS, &limit);
        // Far more atoms than the spare room can hold, so the pool has to ask for memory again.
        // Reaching the print below means that no growth failed.
        for (int i = 0; i < 100000; i++) {
            atom("x");
        }
        printf("grew\n");
    });
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_NE(r.err.find("Sexp_nodes != NULL"), std::string::npos) << r.err;
#endif
}

// ---- tree walks ---------------------------------------------------------------

TEST_F(SexpPoolTest, FreeTreeOfWhenFreesSixAndEmptiesTheHoldingList)
{
    int outer = -1;
    int when = build_when(&outer);
    // The six are when, two list nodes, is-destroyed, its ship name and end-mission. The list that
    // held the tree is not freed, but its first must become -1, or it would point at a slot that
    // the next build reuses.
    EXPECT_EQ(sexp_free_tree(when), 6);
    EXPECT_EQ(Sexp_nodes[outer].first, -1);
    EXPECT_EQ(used_nodes(), 3);
}

TEST_F(SexpPoolTest, FreeNodeOfFirstArgumentRelinksOperator)
{
    int when = build_when();
    int list1 = Sexp_nodes[when].rest;
    int list2 = Sexp_nodes[list1].rest;
    // Frees the list node and what hangs from its first, is-destroyed and the ship name: three
    // nodes. The elements after it stay, and the operator's rest is joined to them.
    EXPECT_EQ(sexp_free_node(list1), 3);
    EXPECT_EQ(Sexp_nodes[when].rest, list2);
    // Freeing a locked atom or no node at all is allowed and counts as 0.
    EXPECT_EQ(sexp_free_node(Sexp_locked_true), 0);
    EXPECT_EQ(sexp_free_node(-1), 0);
}

TEST_F(SexpPoolTest, LockedAtomsSurviveFreeMarkAndReset)
{
    // ( and ( is-destroyed "x" ) true ): "true" as the last element.
    int name = atom("x", SEXP_SUB_STRING);
    int destroyed = sexp_build_node("is-destroyed", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, name);
    // A locked atom can stand in a rest link as the last element, since its own rest is -1 and
    // ends the chain.
    int list = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, destroyed, Sexp_locked_true);
    int op = sexp_build_node("and", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, list);
    int holder = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, Sexp_locked_false, -1);

    sexp_mark_tree(op);
    EXPECT_FALSE(Sexp_nodes[Sexp_locked_true].type & SEXP_NODE_MARKED);
    EXPECT_TRUE(Sexp_nodes[name].type & SEXP_NODE_MARKED);
    sexp_mark_tree(Sexp_locked_true);
    EXPECT_FALSE(Sexp_nodes[Sexp_locked_true].type & SEXP_NODE_MARKED);

    // Set to the sticky value first, so that the reset shows. Unlike marking and freeing, a reset
    // does change the shared node.
    Sexp_nodes[Sexp_locked_true].value = SEXP_STICKY_TRUE;
    sexp_reset_tree_values(op);
    EXPECT_EQ(Sexp_nodes[Sexp_locked_true].value, SEXP_RESULT_UNKNOWN);
    EXPECT_EQ(Sexp_nodes[name].value, SEXP_RESULT_UNKNOWN);

    sexp_unmark_tree(op);
    EXPECT_FALSE(Sexp_nodes[name].type & SEXP_NODE_MARKED);

    // Counts and, the list, is-destroyed and "x"; the locked atom at the end of the chain is
    // passed over.
    EXPECT_EQ(sexp_free_tree(op), 4);
    EXPECT_NE(Sexp_nodes[Sexp_locked_true].type, SEXP_NODE_FREE);
    EXPECT_EQ(sexp_free_tree(Sexp_nodes[holder].first), 0);
    // Since nothing was freed, the holder keeps its link, unlike the outer list of a freed tree.
    EXPECT_EQ(Sexp_nodes[holder].first, Sexp_locked_false);
}

TEST_F(SexpPoolTest, MarkReachesElementsAfterALockedAtom)
{
    // A list whose elements are: 1, true, 2 (as older data may hold).
    int two = atom("2");
    int one = atom("1");
    Sexp_nodes[one].rest = Sexp_locked_true;
    int op = sexp_build_node("+", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, one);
    // The walks must not depend on the locked node's rest: put "2" in front.
    Sexp_nodes[op].rest = two;
    // The chain is now +, 2, 1, true, with the locked atom last.
    Sexp_nodes[two].rest = one;
    sexp_mark_tree(op);
    EXPECT_TRUE(Sexp_nodes[two].type & SEXP_NODE_MARKED);
    EXPECT_TRUE(Sexp_nodes[one].type & SEXP_NODE_MARKED);
    EXPECT_FALSE(Sexp_nodes[Sexp_locked_true].type & SEXP_NODE_MARKED);
    int used = used_nodes();
    sexp_init();
    // The three marked nodes stay, and the locked pair, which carries no mark, is rebuilt: 5
    // before and after.
    EXPECT_EQ(used_nodes(), used);
    sexp_unmark_tree(op);
}

}  // namespace
