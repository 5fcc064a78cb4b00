// The syntax checker against a small mission world: every argument-type rule
// and every code it returns, with the node it blames; the point syntax; and
// the error texts.
#include "sexp/sexp_world_fixture.h"

#include "cmdline/cmdline.h"
#include "menuui/techmenu.h"
#include "stats/medals.h"

namespace {

// One formula and what the checker must say about it. EveryRuleAndCode and the medal test send a
// row through read(), then check(), and compare the code and, where a text is given, the node left
// in the out parameter. NoRowEndsTheProgram uses the formula alone.
struct check_row {
    const char *formula;
    // 0 means the formula is accepted; anything else is the exact SEXP_CHECK code wanted, so a
    // formula refused for a different reason fails its row too.
    int code;
    const char *bad_text;  // text of the blamed node; null: not compared
};

// Many rows stand in pairs on both sides of a limit: an "ai-chase" priority of 0 or 89 passes
// while -1 and 90 are refused, and "Nav Path:3" passes while "Nav Path:4" is past the last point.
// Names are tried in mixed case because the lookups ignore it. Some rows depend on what is not
// loaded: "Secret Plans" is refused because SetUp empties the intelligence list, and "Brass Star"
// because no medal table has been parsed. A change to the world fixture's names or to that state
// therefore changes the results here.
const check_row Check_rows[] = {
    // Operators, return types and counts.
    {"( when ( true ) \"just text\" )", 0, nullptr},
    {"( and 1 ( true ) )", 0, nullptr},
    {"( and \"text\" ( true ) )", SEXP_CHECK_TYPE_MISMATCH, "text"},
    {"( when ( + 1 2 ) ( do-nothing ) )", SEXP_CHECK_TYPE_MISMATCH, "+"},
    {"( not )", SEXP_CHECK_BAD_ARG_COUNT, "not"},
    {"( not ( true ) ( false ) )", SEXP_CHECK_BAD_ARG_COUNT, "not"},
    {"( script-eval-string \"x\" )", SEXP_CHECK_UNKNOWN_OP, "script-eval-string"},
    {"( was-promotion-granted )", 0, nullptr},
    {"( was-promotion-granted 1 )", SEXP_CHECK_UNKNOWN_TYPE, "1"},
    // Numbers.
    {"( + 1 5a )", SEXP_CHECK_INVALID_NUM, "5a"},
    {"( + 1 - )", 0, nullptr},
    {"( + -3 4 )", 0, nullptr},
    {"( + 1 \"7\" )", SEXP_CHECK_TYPE_MISMATCH, "7"},
    {"( ai-chase \"Enemy 1\" 89 )", 0, nullptr},
    {"( ai-chase \"Enemy 1\" 90 )", SEXP_CHECK_NUM_RANGE_INVALID, "90"},
    {"( ai-chase \"Enemy 1\" -1 )", SEXP_CHECK_NUM_RANGE_INVALID, "-1"},
    {"( ai-chase \"Enemy 1\" 0 )", 0, nullptr},
    {"( ai-undock 100 )", SEXP_CHECK_NUM_RANGE_INVALID, "100"},
    {"( ai-undock 10 \"Enemy 1\" )", 0, nullptr},
    {"( ai-chase-wing \"Alpha\" 95 )", SEXP_CHECK_NUM_RANGE_INVALID, "95"},
    {"( has-docked-delay \"Alpha 1\" \"Enemy 1\" 0 5 )", SEXP_CHECK_NUM_RANGE_INVALID, "0"},
    {"( has-undocked-delay \"Alpha 1\" \"Enemy 1\" 1 0 )", 0, nullptr},
    // "<argument>" short cuts the check of its operator.
    {"( is-destroyed \"<argument>\" )", 0, nullptr},
    {"( + \"<argument>\" \"not a number\" )", 0, nullptr},
    {"( when-argument ( any-of \"Alpha 1\" \"Nobody\" ) ( is-destroyed \"<argument>\" ) ( do-nothing ) )", 0,
     nullptr},
    {"( when-argument \"Alpha 1\" ( true ) ( do-nothing ) )", SEXP_CHECK_TYPE_MISMATCH, "Alpha 1"},
    // Lists in places where none may stand.
    {"( is-destroyed ( + 1 2 ) )", SEXP_CHECK_UNKNOWN_TYPE, ""},
    {"( send-message ( + 1 2 ) \"high\" \"Hello\" )", SEXP_CHECK_UNKNOWN_TYPE, ""},
    {"( add-ship-goal \"Alpha 1\" ( ai-chase \"Beta 1\" 50 ) )", 0, nullptr},
    {"( add-ship-goal \"Alpha 1\" ( + 1 2 ) )", SEXP_CHECK_TYPE_MISMATCH, "+"},
    {"( add-ship-goal \"Alpha 1\" \"chase\" )", SEXP_CHECK_TYPE_MISMATCH, "chase"},
    {"( modify-variable \"x\" ( + 1 2 ) )", 0, nullptr},
    // Ships, wings, points.
    {"( is-disabled \"Alpha 1\" )", 0, nullptr},
    {"( is-disabled \"beta 1\" )", 0, nullptr},
    {"( is-disabled \"Nobody\" )", SEXP_CHECK_INVALID_SHIP, "Nobody"},
    {"( is-disabled 7 )", SEXP_CHECK_TYPE_MISMATCH, "7"},
    {"( clear-wing-goals \"alpha\" )", 0, nullptr},
    {"( clear-wing-goals \"Alpha 1\" )", SEXP_CHECK_INVALID_WING, "Alpha 1"},
    {"( has-arrived \"Alpha\" \"Beta 1\" \"Enemy 1\" )", 0, nullptr},
    {"( has-arrived \"Alpha\" \"Nobody\" )", SEXP_CHECK_INVALID_SHIP_WING, "Nobody"},
    {"( distance \"Alpha 1\" \"Nav Path:3\" )", 0, nullptr},
    {"( distance \"Alpha 1\" \"nav path:1\" )", 0, nullptr},
    {"( distance \"Alpha 1\" \"Nav Path\" )", 0, nullptr},
    {"( distance \"Alpha 1\" \"Nav Path:4\" )", SEXP_CHECK_INVALID_POINT, "Nav Path:4"},
    {"( distance \"Alpha 1\" \"( 1.5 2 3 )\" )", 0, nullptr},
    {"( distance \"Alpha 1\" \"( 1.5  2 3 )\" )", SEXP_CHECK_INVALID_POINT, "( 1.5  2 3 )"},
    {"( distance \"Alpha 1\" \"( -1.5 2 3 )\" )", SEXP_CHECK_INVALID_POINT, "( -1.5 2 3 )"},
    {"( distance \"<any Hostile>\" \"Alpha\" )", 0, nullptr},
    {"( distance \"<any Rebel>\" \"Alpha\" )", SEXP_CHECK_INVALID_POINT, "<any Rebel>"},
    {"( ai-stay-still \"Nav Path:2\" 10 )", 0, nullptr},
    {"( ai-stay-still \"Alpha\" 10 )", SEXP_CHECK_INVALID_POINT, "Alpha"},
    // Subsystems of the ship named by the first, second or third argument.
    {"( is-subsystem-destroyed \"Alpha 1\" \"weapons\" )", 0, nullptr},
    {"( is-subsystem-destroyed \"Alpha 1\" \"Weapon\" )", 0, nullptr},
    {"( is-subsystem-destroyed \"Beta 1\" \"ENGINE01\" )", 0, nullptr},
    {"( is-subsystem-destroyed \"Alpha 1\" \"turret\" )", SEXP_CHECK_INVALID_SUBSYS, "turret"},
    {"( is-subsystem-destroyed \"Alpha 1\" \"Hull\" )", SEXP_CHECK_INVALID_SUBSYS, "Hull"},
    {"( sabotage-subsystem \"Alpha 1\" \"hull\" 10 )", 0, nullptr},
    {"( repair-subsystem \"Alpha 1\" \"HULL\" 10 )", 0, nullptr},
    {"( set-subsystem-strength \"Alpha 1\" \"Hull\" 10 )", 0, nullptr},
    {"( get-object-x \"Alpha 1\" \"Hull\" )", SEXP_CHECK_INVALID_SUBSYS, "Hull"},
    {"( get-object-x \"Alpha 1\" \"<NONE>\" )", 0, nullptr},
    {"( get-object-x \"Nav Path:1\" \"engine01\" )", 0, nullptr},
    {"( is-cargo \"Nothing\" \"Alpha 1\" \"weapons\" )", 0, nullptr},
    {"( is-cargo \"Nothing\" \"Alpha 1\" \"radar\" )", SEXP_CHECK_INVALID_SUBSYS, "radar"},
    {"( missile-locked 1 \"Enemy 1\" \"engine01\" )", 0, nullptr},
    {"( distance-ship-subsystem \"Alpha 1\" \"Beta 1\" \"weapons\" )", 0, nullptr},
    {"( change-ai-class \"Pilot\" \"Alpha 1\" \"weapons\" \"engine01\" )", 0, nullptr},
    {"( is-ai-class \"Pilot\" \"Alpha 1\" \"sensors\" )", SEXP_CHECK_INVALID_SUBSYS, "sensors"},
    {"( cap-subsys-cargo-known-delay 0 \"Enemy 1\" \"weapons\" )", 0, nullptr},
    {"( fire-beam \"Alpha 1\" \"weapons\" \"Enemy 1\" \"engine01\" )", 0, nullptr},
    {"( fire-beam \"Alpha 1\" \"weapons\" \"Enemy 1\" \"bridge\" )", SEXP_CHECK_INVALID_SUBSYS, "bridge"},
    {"( fire-beam \"Alpha 1\" \"bridge\" \"Enemy 1\" )", SEXP_CHECK_INVALID_SUBSYS, "bridge"},
    {"( ship-subsys-guardian-threshold 10 \"Alpha 1\" \"weapons\" )", 0, nullptr},
    {"( awacs-set-radius \"Alpha 1\" \"weapons\" 100 )", 0, nullptr},
    // Teams, message sources, paths, goals and events.
    {"( change-iff \"hostile\" \"Alpha 1\" )", 0, nullptr},
    {"( change-iff \"Rebel\" \"Alpha 1\" )", SEXP_CHECK_INVALID_IFF, "Rebel"},
    {"( send-message \"#Command\" \"high\" \"Hello\" )", 0, nullptr},
    {"( send-message \"<ANY WINGMAN>\" \"high\" \"Hello\" )", 0, nullptr},
    {"( send-message \"Alpha\" \"high\" \"Hello\" )", 0, nullptr},
    {"( send-message \"Beta 1\" \"high\" \"Hello\" )", 0, nullptr},
    {"( send-message \"Enemy 1\" \"whatever\" \"no such message\" )", 0, nullptr},
    {"( send-message \"Nobody\" \"high\" \"Hello\" )", SEXP_CHECK_INVALID_MSG_SOURCE, "Nobody"},
    {"( ai-waypoints \"nav path\" 50 )", 0, nullptr},
    {"( ai-waypoints \"Other Path\" 50 )", SEXP_CHECK_TYPE_MISMATCH, "Other Path"},
    {"( is-goal-incomplete \"protect alpha\" )", 0, nullptr},
    {"( is-goal-incomplete \"Win\" )", SEXP_CHECK_INVALID_GOAL_NAME, "Win"},
    {"( is-previous-goal-true \"m1\" \"Win\" )", 0, nullptr},
    {"( is-previous-goal-incomplete \"m1\" \"Win\" )", 0, nullptr},
    {"( is-event-incomplete \"Meet Up\" )", 0, nullptr},
    {"( is-event-incomplete \"Part Ways\" )", SEXP_CHECK_INVALID_EVENT_NAME, "Part Ways"},
    {"( is-previous-event-false \"m1\" \"Part Ways\" )", 0, nullptr},
    // Tables of the game data.
    {"( ship-type-destroyed 50 \"fighter\" )", 0, nullptr},
    {"( ship-type-destroyed 50 \"dreadnought\" )", SEXP_CHECK_INVALID_SHIP_TYPE, "dreadnought"},
    {"( skill-level-at-least \"very easy\" )", 0, nullptr},
    {"( skill-level-at-least \"Expert\" )", SEXP_CHECK_INVALID_SKILL_LEVEL, "Expert"},
    {"( grant-medal \"Brass Star\" )", SEXP_CHECK_INVALID_MEDAL_NAME, "Brass Star"},
    {"( allow-weapon \"test gun\" )", 0, nullptr},
    {"( allow-weapon \"Big Gun\" )", SEXP_CHECK_INVALID_WEAPON_NAME, "Big Gun"},
    {"( good-secondary-time \"Hostile\" 10 \"Test Torpedo\" \"Alpha 1\" )", 0, nullptr},
    {"( good-secondary-time \"Hostile\" 10 \"Test Missile\" \"Alpha 1\" )", SEXP_CHECK_INVALID_WEAPON_NAME,
     "Test Missile"},
    {"( allow-ship \"TEST ENEMY\" )", 0, nullptr},
    {"( allow-ship \"Cruiser\" )", SEXP_CHECK_INVALID_SHIP_CLASS_NAME, "Cruiser"},
    {"( flash-hud-gauge \"radar\" )", 0, nullptr},
    {"( flash-hud-gauge \"SUPPORT GUAGE\" )", 0, nullptr},
    {"( flash-hud-gauge \"compass\" )", SEXP_CHECK_INVALID_GAUGE_NAME, "compass"},
    {"( change-ai-class \"pilot\" \"Alpha 1\" )", 0, nullptr},
    {"( change-ai-class \"Ace\" \"Alpha 1\" )", SEXP_CHECK_INVALID_AI_CLASS, "Ace"},
    {"( set-support-ship \"hyperspace\" \"<no anchor>\" \"Docking Bay\" \"<no anchor>\" \"Test Support\" 1 )", 0,
     nullptr},
    {"( set-support-ship \"Hyperspace\" \"<no anchor>\" \"Hyperspace\" \"Beta 1\" \"<any support ship class>\" 1 )",
     0, nullptr},
    {"( set-support-ship \"Hyperspace\" \"<no anchor>\" \"Near Ship\" \"<no anchor>\" \"Test Support\" 1 )",
     SEXP_CHECK_INVALID_DEPARTURE_LOCATION, "Near Ship"},
    {"( set-support-ship \"Hyperspace\" \"<no anchor>\" \"Hyperspace\" \"<no anchor>\" \"Test Fighter\" 1 )",
     SEXP_CHECK_INVALID_SUPPORT_SHIP_CLASS, "Test Fighter"},
    {"( set-support-ship \"Hyperspace\" \"Alpha 1\" \"Hyperspace\" \"<no anchor>\" \"Test Support\" 1 )",
     SEXP_CHECK_INVALID_SHIP_WITH_BAY, "Alpha 1"},
    {"( set-support-ship \"Hyperspace\" \"Nobody\" \"Hyperspace\" \"<no anchor>\" \"Test Support\" 1 )",
     SEXP_CHECK_INVALID_SHIP, "Nobody"},
    {"( change-soundtrack \"<no music>\" )", 0, nullptr},
    {"( change-soundtrack \"Battle Hymn\" )", SEXP_CHECK_INVALID_SOUNDTRACK_NAME, "Battle Hymn"},
    {"( tech-add-intel \"Secret Plans\" )", SEXP_CHECK_INVALID_INTEL_NAME, "Secret Plans"},
    {"( set-skybox-model \"default\" )", 0, nullptr},
    {"( set-skybox-model \"stars.tof\" )", 0, nullptr},
    {"( set-skybox-model \"stars.png\" )", SEXP_CHECK_INVALID_MODEL_FILE, "stars.png"},
    {"( weapon-create \"<none>\" \"Test Laser\" 0 0 0 )", 0, nullptr},
    {"( weapon-create \"Beta 1\" \"Test Laser\" 0 0 0 )", 0, nullptr},
    {"( weapon-create \"Nobody\" \"Test Laser\" 0 0 0 )", SEXP_CHECK_INVALID_SHIP, "Nobody"},
    {"( ship-turret-target-order \"Alpha 1\" \"Bombs\" \"ships\" \"Asteroids\" )", 0, nullptr},
    {"( ship-turret-target-order \"Alpha 1\" \"Fighters\" )", SEXP_CHECK_TYPE_MISMATCH, "Fighters"},
    // Texts that any value passes.
    {"( send-message-list \"#Command\" \"low\" \"anything\" 0 )", 0, nullptr},
    {"( key-pressed \"no such key\" )", 0, nullptr},
    {"( modify-variable \"x\" \"any text\" )", 0, nullptr},
};

// Adds to the mission world a tech room without intelligence entries and the helper check(), which
// lets a test name only the node and read back the code and the blamed node. Tests that want an
// entry write slot 0 and raise the count themselves.
class SexpCheckTest : public sexpworld::SexpWorldTest {
protected:
    // No intelligence entries unless a test makes some; the tech room's
    // entries as they were afterwards.
    void SetUp() override
    {
        // The base set-up runs first, so that the values saved below are those it leaves behind
        // and nothing it does can undo the zero count.
        sexpworld::SexpWorldTest::SetUp();
        saved_intel_count_ = Techroom_intel_count;
        // Only slot 0 is kept. A test that writes further entries has to save and restore those
        // itself.
        saved_intel_first_ = Techroom_intel_entries[0];
        Techroom_intel_count = 0;
    }
    // The test framework calls this even after a failed ASSERT has left the test early, so the
    // tech room is put back in that case as well. It undoes SetUp in reverse: our own globals
    // first, the world last.
    void TearDown() override
    {
        Techroom_intel_count = saved_intel_count_;
        Techroom_intel_entries[0] = saved_intel_first_;
        sexpworld::SexpWorldTest::TearDown();
    }
    // Checks a formula from its top operator with recursion on. The node blamed is written through
    // bad, which callers set to -1 beforehand to tell whether anything was written.
    int check(int node, int *bad)
    {
        // The return type asked for is the one the operator's own table row gives. Formulas that
        // yield a number, a truth value, a goal or nothing can so share one helper, and a type
        // mismatch points at an argument rather than at the place of the whole formula.
        int row = sexp_operator_index(Sexp_nodes[node].text);
        return sexp_check_syntax(node, sexp_operator_return_type(row), 1, bad);
    }

    int saved_intel_count_ = 0;
    intel_data saved_intel_first_ = {};
};

// Failed EXPECTs let the loop go on to the next row, but a failed ASSERT leaves the whole test, so
// the rows after a formula that cannot be read are not tried.
TEST_F(SexpCheckTest, EveryRuleAndCode)
{
    for (const check_row &row : Check_rows) {
        // All rows share the lines below; without the trace a failure would not tell which formula
        // it belongs to.
        SCOPED_TRACE(row.formula);
        // Each row begins with a fresh start of the sexp system, so its result does not hang on
        // the formulas read before it and rows can be added or moved freely.
        sexp_init();
        int node = read(row.formula);
        ASSERT_GE(node, 0);
        int bad = -1;
        EXPECT_EQ(check(node, &bad), row.code);
        // Rows that must pass carry a null text, so the blamed node is not looked at for them. For
        // the others the index is tested first, because -1, the value set above, would reach
        // outside Sexp_nodes.
        if (row.bad_text) {
            ASSERT_GE(bad, 0);
            EXPECT_STREQ(Sexp_nodes[bad].text, row.bad_text);
        }
    }
}

TEST_F(SexpCheckTest, MedalNamesComeFromTheMedalTable)
{
    // The world's "medals.tbl" holds "Brass Star" and "Wings".
    medals_parse_table();
    // An ASSERT, since the rows below say nothing about the name rule unless both medals were
    // read.
    ASSERT_EQ(Num_medals, 2);
    // "Brass Star" is refused in Check_rows and accepted here; the only difference is the parsed
    // table. "wings" and "WINGS" both have to find "Wings", and "Iron Star" shows that a loaded
    // table still refuses names it does not hold.
    const check_row rows[] = {
        {"( grant-medal \"Brass Star\" )", 0, nullptr},
        {"( grant-medal \"wings\" )", 0, nullptr},
        {"( was-medal-granted \"WINGS\" )", 0, nullptr},
        {"( grant-medal \"Iron Star\" )", SEXP_CHECK_INVALID_MEDAL_NAME, "Iron Star"},
    };
    for (const check_row &row : rows) {
        SCOPED_TRACE(row.formula);
        sexp_init();
        int node = read(row.formula);
        ASSERT_GE(node, 0);
        int bad = -1;
        EXPECT_EQ(check(node, &bad), row.code);
        if (row.bad_text) {
            ASSERT_GE(bad, 0);
            EXPECT_STREQ(Sexp_nodes[bad].text, row.bad_text);
        }
    }
    // EveryRuleAndCode expects "Brass Star" to be unknown, so the medals must not stay loaded for
    // the tests that follow.
    medals_close();
}

// A crash or an exit inside the checker would take the test program with it. In a child it only
// shows as a nonzero status, with the child's error output as the message.
TEST_F(SexpCheckTest, NoRowEndsTheProgram)
{
    // Every formula of the table, checked in a child: none may stop it.
    testutil::ChildResult r = testutil::run_in_child([] {
        for (const check_row &row : Check_rows) {
            sexp_init();
            parsetest::start_parse(row.formula);
            int node = sexp_parse_from_text();
            int bad;
            // The code and the blamed node are dropped, as EveryRuleAndCode compares them. With
            // SEXP_RETURN_ANY no return type has to be looked up first.
            sexp_check_syntax(node, SEXP_RETURN_ANY, 1, &bad);
        }
    });
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

// Builds nodes by hand for shapes that formula text does not give. The last two arguments of
// sexp_build_node are the first child and the next node, -1 for none, so a chain is made from its
// end: a node must exist before another can point to it.
TEST_F(SexpCheckTest, NodesTheReaderNeverBuilds)
{
    sexp_init();
    int bad = -1;
    // A number with something after it where a truth value is wanted.
    int two = sexp_build_node("2", SEXP_NODE_ATOM, SEXP_SUB_NUMBER, -1, -1);
    // "1" is followed by "2". A number may stand for a truth value, so "2" alone passes below, and
    // it is only the node behind "1" that brings SEXP_CHECK_NONARG.
    int one = sexp_build_node("1", SEXP_NODE_ATOM, SEXP_SUB_NUMBER, -1, two);
    EXPECT_EQ(sexp_check_syntax(one, SEXP_RETURN_BOOLEAN, 1, &bad), SEXP_CHECK_NONARG);
    EXPECT_EQ(sexp_check_syntax(two, SEXP_RETURN_BOOLEAN, 1, &bad), 0);
    // Data where an operator belongs.
    int text = sexp_build_node("Alpha 1", SEXP_NODE_ATOM, SEXP_SUB_STRING, -1, -1);
    EXPECT_EQ(sexp_check_syntax(text, SEXP_RETURN_NOTHING, 1, &bad), SEXP_CHECK_OP_EXPECTED);
    EXPECT_EQ(bad, text);
    // An operator name no row holds, at the top and inside a list.
    int unknown = sexp_build_node("frobnicate", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, -1);
    // Any return type would do here, so the code can only come from the name itself.
    EXPECT_EQ(sexp_check_syntax(unknown, SEXP_RETURN_ANY, 1, &bad), SEXP_CHECK_UNKNOWN_OP);
    int list = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, unknown, -1);
    int op = sexp_build_node("not", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, list);
    EXPECT_EQ(sexp_check_syntax(op, SEXP_RETURN_BOOLEAN, 1, &bad), SEXP_CHECK_UNKNOWN_OP);
    // The blame falls on the inner operator, not on the "not" around it, so a mission designer is
    // led to the name that is wrong.
    EXPECT_EQ(bad, unknown);
    // A list headed by a list passes at once, whatever follows it.
    int inner_op = sexp_build_node("+", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, -1);
    int inner = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, inner_op, -1);
    int nested = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, inner, -1);
    int bogus = sexp_build_node("Nobody", SEXP_NODE_ATOM, SEXP_SUB_STRING, -1, -1);
    // Links "Nobody" behind the nested list, as a second argument that names no ship.
    Sexp_nodes[nested].rest = bogus;
    int and_op = sexp_build_node("is-destroyed", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, nested);
    // A plain list in this place, as in "( is-destroyed ( + 1 2 ) )", gives
    // SEXP_CHECK_UNKNOWN_TYPE in Check_rows. The 0 here therefore comes from the extra level of
    // nesting, and it also shows that the walk did not go on to "Nobody".
    EXPECT_EQ(sexp_check_syntax(and_op, SEXP_RETURN_BOOLEAN, 1, &bad), 0);
}

// The same node is checked twice and only the third argument differs. With 0 the condition of the
// "when" is not looked into; with 1 the checker goes down into "is-disabled" and finds the unknown
// ship.
TEST_F(SexpCheckTest, WithoutRecursionInnerOperatorsAreNotChecked)
{
    sexp_init();
    int node = read("( when ( is-disabled \"Nobody\" ) ( do-nothing ) )");
    int bad = -1;
    EXPECT_EQ(sexp_check_syntax(node, SEXP_RETURN_NOTHING, 0, &bad), 0);
    EXPECT_EQ(sexp_check_syntax(node, SEXP_RETURN_NOTHING, 1, &bad), SEXP_CHECK_INVALID_SHIP);
    EXPECT_STREQ(Sexp_nodes[bad].text, "Nobody");
}

TEST_F(SexpCheckTest, VariablesAreCheckedByTheirValue)
{
    sexp_init();
    // The type word needs both bits: one marks the slot as taken, the other says how its text is
    // to be read. The variables are set after sexp_init and it is not called again in this test,
    // so they last through all four checks.
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_STRING;
    strcpy(Sexp_variables[0].name, "target");
    strcpy(Sexp_variables[0].text, "Enemy 1");
    Sexp_variables[1].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
    strcpy(Sexp_variables[1].name, "count");
    strcpy(Sexp_variables[1].text, "12x");
    int bad = -1;
    // "@target" stands for the text of the variable with that name, here "Enemy 1", a ship of the
    // world. The formula is read anew after every change of a value, so the test does not settle
    // whether the value is taken at reading or at checking.
    EXPECT_EQ(check(read("( is-disabled \"@target\" )"), &bad), 0);
    strcpy(Sexp_variables[0].text, "Nobody");
    EXPECT_EQ(check(read("( is-disabled \"@target\" )"), &bad), SEXP_CHECK_INVALID_SHIP);
    // The number type of the variable is not enough: its text "12x" is held to the same rule as a
    // number written in the formula, like "5a" in Check_rows. "-12" below passes, sign included.
    EXPECT_EQ(check(read("( + 1 @count )"), &bad), SEXP_CHECK_INVALID_NUM);
    strcpy(Sexp_variables[1].text, "-12");
    EXPECT_EQ(check(read("( + 1 @count )"), &bad), 0);
}

// Each step changes one global and tries a name whose result in Check_rows was the opposite, so
// the change alone explains the new result. The steps share one sexp_init.
TEST_F(SexpCheckTest, NamesThatOtherTablesAndSettingsMake)
{
    int bad = -1;
    sexp_init();
    // Music off lets every soundtrack name pass.
    Cmdline_nomusic = 1;
    // An EXPECT, so that the flag is set back on the next line even when this fails; left on, it
    // would let any soundtrack name pass in later tests.
    EXPECT_EQ(check(read("( change-soundtrack \"Battle Hymn\" )"), &bad), 0);
    Cmdline_nomusic = 0;
    // Intelligence entries of the tech room.
    strcpy(Techroom_intel_entries[0].name, "Secret Plans");
    // The entry counts only once the count covers it. TearDown puts both the slot and the count
    // back.
    Techroom_intel_count = 1;
    EXPECT_EQ(check(read("( tech-add-intel \"secret plans\" )"), &bad), 0);
    // A ship that is dying still counts as a ship, but not as a message source.
    Ships[shipnum(enemy1)].flags |= SHIP_DYING;
    EXPECT_EQ(check(read("( is-disabled \"Enemy 1\" )"), &bad), 0);
    // In Check_rows "Enemy 1" is accepted as a sender even with a message that does not exist, so
    // the refusal here is due to the dying flag.
    EXPECT_EQ(check(read("( send-message \"Enemy 1\" \"high\" \"Hello\" )"), &bad), SEXP_CHECK_INVALID_MSG_SOURCE);
}

// Calls sexp_check_point directly. It answers 0 or -1 and not a SEXP_CHECK code; for a whole
// formula a bad point shows as SEXP_CHECK_INVALID_POINT.
TEST_F(SexpCheckTest, PointSyntax)
{
    struct point_row {
        const char *text;
        int result;
    };
    // Two forms pass. A path name may be followed by a colon and a point number counted from 1,
    // with nothing after the digits: "Nav Path:0" and "Nav Path:2x" fail. Coordinates are three
    // unsigned numbers in parentheses, where "2." and ".3" are complete numbers. A gap is a single
    // blank or tab, so "( 1  2 3 )" fails for its double blank, and "( 1 2 3 ) " for the one after
    // the parenthesis.
    const point_row rows[] = {
        {"Nav Path", 0},
        {"NAV PATH", 0},
        {"nav path:1", 0},
        {"Nav Path:3", 0},
        {"Nav Path:4", -1},
        {"Nav Path:0", -1},
        {"Nav Path:", -1},
        {"Nav Path:2x", -1},
        {"Nav Path 2", -1},
        {"Other Path", -1},
        {"(1 2 3)", 0},
        {"( 1 2 3 )", 0},
        {"(\t1.5\t2.\t.3\t)", 0},
        {"( 1.5 2 3 )", 0},
        {"(  1 2 3 )", -1},
        {"( 1  2 3 )", -1},
        {"( 1 2 3  )", -1},
        {"( -1 2 3 )", -1},
        {"( +1 2 3 )", -1},
        {"( 1.2.3 2 3 )", -1},
        {"( 1 2 )", -1},
        {"( 1 2 3 4 )", -1},
        {"( 1 2 3 ) ", -1},
        {"( 1 2 3", -1},
        {"1 2 3", -1},
        {"", -1},
    };
    for (const point_row &row : rows) {
        // The brackets in the message make blanks at the ends of a text visible.
        EXPECT_EQ(sexp_check_point(row.text), row.result) << "[" << row.text << "]";
    }
    // A null text is refused like any bad point and must not be read.
    EXPECT_EQ(sexp_check_point(nullptr), -1);
}

// A plain TEST without the world, since the texts depend on the code number alone.
TEST(SexpErrorText, TextsAndTheFallback)
{
    EXPECT_STREQ(sexp_error_text(SEXP_CHECK_NONARG), "Data shouldn't have arguments");
    EXPECT_STREQ(sexp_error_text(SEXP_CHECK_UNKNOWN_TYPE), "Unknown operator argument type");
    EXPECT_STREQ(sexp_error_text(SEXP_CHECK_INVALID_SHIP), "Invalid ship name");
    EXPECT_STREQ(sexp_error_text(SEXP_CHECK_INVALID_GAUGE_NAME), "Invalid HUD gauges name");
    EXPECT_STREQ(sexp_error_text(SEXP_CHECK_INVALID_AI_CLASS), "Invalid AI class name");
    EXPECT_STREQ(sexp_error_text(SEXP_CHECK_INVALID_INTEL_NAME), "Invalid intel name");
    // A code without a text of its own gets one made from its number. 0, the result of a
    // successful check, is treated the same way.
    EXPECT_STREQ(sexp_error_text(-138), "Sexp error code -138");
    EXPECT_STREQ(sexp_error_text(-128), "Sexp error code -128");
    EXPECT_STREQ(sexp_error_text(0), "Sexp error code 0");
    // 43 codes have a text of their own, all different.
    int texts = 0;
    // Goes through the whole range, gaps included, and counts the codes that do not get the
    // fallback. A new code in this range with its own text raises the total, which then has to be
    // changed below.
    for (int code = -200; code <= 0; code++) {
        const char *t = sexp_error_text(code);
        // 15 is the length of "Sexp error code", so the number behind it does not matter to the
        // comparison.
        if (strncmp(t, "Sexp error code", 15) != 0) {
            texts++;
        }
    }
    EXPECT_EQ(texts, 42);
}

}  // namespace
