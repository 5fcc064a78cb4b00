// Ship flag and state change operators: each set and clear pair on present
// ships, on ships still to arrive (the ship arrives with the flag) and on
// names already gone; built-in message switches; guardians; vanishing a
// docked pair; scanned cargo of ships and subsystems; glow points; class
// changes of present, warping and waiting ships.
#include "sexp/sexp_action_fixture.h"

#include "globalincs/gamemode.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "object/objectdock.h"
#include "support/warning_sink.h"
#include "sexp/sexp_internal.h"

#include <cstring>
#include <string>

namespace {

using sexpaction::action_row;
using sexpaction::ActionWorldTest;
using W = ActionWorldTest;

// Which word of which record a flag lives in.
enum flag_word { OBJECT_WORD, SHIP_WORD, SHIP2_WORD, PARSE_WORD, PARSE2_WORD };

// One pair of operators and the two places its flag can be found: in the live object or ship, and
// in the parse object of a ship that has yet to arrive. The two bits are independent of each other
// and usually differ.
struct flag_case {
    const char *set_op;
    const char *clear_op;
    flag_word live_word;
    uint live_bit;
    flag_word parse_word;
    uint parse_bit;
};

// set_op is the operator that sets the bit, which is not always the one that sounds positive:
// "shields-off" sets 0x80 and "shields-on" clears it. The bits are written as plain numbers, so
// renumbering a flag makes its row fail.
const flag_case Flag_cases[] = {
    {"protect-ship", "unprotect-ship", OBJECT_WORD, 0x20, PARSE_WORD, 0x4},
    {"beam-protect-ship", "beam-unprotect-ship", OBJECT_WORD, 0x1000, PARSE_WORD, 0x20000},
    {"break-warp", "fix-warp", SHIP_WORD, 0x40000, PARSE_WORD, 0x20000000},
    {"never-warp", "allow-warp", SHIP_WORD, 0x20000, PARSE_WORD, 0x40000000},
    {"ship-invulnerable", "ship-vulnerable", OBJECT_WORD, 0x10, PARSE_WORD, 0x800},
    {"shields-off", "shields-on", OBJECT_WORD, 0x80, PARSE_WORD, 0x10},
    {"ship-vaporize", "ship-no-vaporize", SHIP_WORD, 0x100, PARSE_WORD, 0x400000},
    {"don't-collide-invisible", "collide-invisible", SHIP2_WORD, 0x10, PARSE_WORD, 0x2000000},
    {"ship-targetable-as-bomb", "ship-untargetable-as-bomb", OBJECT_WORD, 0x8000, PARSE2_WORD, 0x40},
    {"ship-invisible", "ship-visible", SHIP_WORD, 0x4000, PARSE_WORD, 0x1000},
    {"ship-stealthy", "ship-unstealthy", SHIP2_WORD, 0x8, PARSE_WORD, 0x800000},
    {"friendly-stealth-invisible", "friendly-stealth-visible", SHIP2_WORD, 0x4, PARSE_WORD, 0x1000000},
    {"disable-builtin-messages", "enable-builtin-messages", SHIP2_WORD, 0x800, PARSE2_WORD, 0x80},
};

class SexpShipFlagsTest : public ActionWorldTest {
protected:
    // Returns the whole word, so a caller can test one bit or check that nothing in the word has
    // changed. Pass only the three live words: the default branch answers with flags2 for anything
    // that is neither OBJECT_WORD nor SHIP_WORD.
    uint live_word(const char *name, flag_word word)
    {
        switch (word) {
        case OBJECT_WORD:
            return obj_named(name).flags;
        case SHIP_WORD:
            return ship_named(name).flags;
        default:
            return ship_named(name).flags2;
        }
    }
    // Counterpart of live_word for a waiting ship. Anything other than PARSE_WORD reads flags2.
    static uint parse_word(const char *name, flag_word word)
    {
        return word == PARSE_WORD ? pobj(name).flags : pobj(name).flags2;
    }
    // Puts the world back between the cases of one test body, where the fixture's own set-up runs
    // just once. Without it the departure of "Alpha 2" logged at the end of one case would carry
    // over into the next.
    void fresh()
    {
        sexp_init();
        restore_world();
        restore_actions();
        reset_facts();
    }
    // The names come already quoted: "protect-ship" with "\"Alpha 1\"" gives ( protect-ship "Alpha
    // 1" ).
    static std::string formula(const char *op, const char *names)
    {
        return std::string("( ") + op + " " + names + " )";
    }
};

TEST_F(SexpShipFlagsTest, EachPairOnPresentWaitingAndGoneShips)
{
    for (const flag_case &c : Flag_cases) {
        // Adds the operator's name to a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.set_op);
        fresh();
        // "Alpha 2" is the bystander of the first formula and the departed ship of the last one.
        // Its whole word is kept, so a change to any bit of it is noticed in both places.
        const uint alpha2_before = live_word("Alpha 2", c.live_word);
        // Present ships get the live bit, the waiting one its parse bit.
        run(formula(c.set_op, "\"Alpha 1\" \"Beta 1\"").c_str());
        // Only the bit of this case is compared; other bits of the word are free to differ.
        EXPECT_EQ(live_word("Alpha 1", c.live_word) & c.live_bit, c.live_bit);
        EXPECT_EQ(parse_word("Beta 1", c.parse_word) & c.parse_bit, c.parse_bit);
        EXPECT_EQ(live_word("Alpha 2", c.live_word), alpha2_before);
        // The second of the pair clears both again.
        run(formula(c.clear_op, "\"Beta 1\" \"Alpha 1\"").c_str());
        EXPECT_EQ(live_word("Alpha 1", c.live_word) & c.live_bit, 0u);
        EXPECT_EQ(parse_word("Beta 1", c.parse_word) & c.parse_bit, 0u);

        // A name the log says has departed is passed over, even while its
        // record is still in the table.
        ship_leaves(alpha2, 0.5, SEF_DEPARTED);
        run(formula(c.set_op, "\"Alpha 2\"").c_str());
        // The ship record can still be read here, so an unchanged word shows that the operator
        // skipped the name and not that the record was gone.
        EXPECT_EQ(live_word("Alpha 2", c.live_word), alpha2_before);
    }
}

TEST_F(SexpShipFlagsTest, WaitingShipArrivesWithTheFlag)
{
    run("( protect-ship \"Beta 1\" )");
    run("( ship-invulnerable \"Beta 1\" )");
    run("( ship-targetable-as-bomb \"Beta 1\" )");
    run("( ship-stealthy \"Beta 1\" )");
    // Brings the waiting ship in by hand. The four formulas before it could only mark the parse
    // object, so flags found on the new object and ship must have been carried over at creation.
    const int objnum = parse_object_create(&pobj("Beta 1"));
    ASSERT_GE(objnum, 0);
    // All three object flags are required at once; a plain truth test of the masked word would
    // pass with just one of them.
    const uint wanted = OBJ_FLAG_PROTECTED | OBJ_FLAG_INVULNERABLE | OBJ_FLAG_TARGETABLE_AS_BOMB;
    EXPECT_EQ(obj_array[objnum].flags & wanted, wanted);
    // Stealth lives in the ship record, which is reached through the instance index of the new
    // object.
    EXPECT_TRUE(Ships[obj_array[objnum].instance].flags2 & SHIP2_STEALTH);
}

// The log says the ship is destroyed while a parse object of the same name still waits. The log
// wins, so the waiting object is not marked.
TEST_F(SexpShipFlagsTest, DestroyedNameLeavesALaterShipOfThatNameAlone)
{
    log_at(0.5, LOG_SHIP_DESTROYED, "Beta 1");
    // Both operators mark a waiting ship in this same word (0x4 and 0x40000 in the other tests),
    // so one comparison covers them.
    const uint before = pobj("Beta 1").flags;
    run("( protect-ship \"Beta 1\" )");
    run("( ship-guardian \"Beta 1\" )");
    EXPECT_EQ(pobj("Beta 1").flags, before);
}

TEST_F(SexpShipFlagsTest, BuiltinMessageSwitches)
{
    // A row holds a set-up step or nullptr, the formula, and the check made after it.
    const action_row rows[] = {
        // Without names: every built-in message of the mission.
        {nullptr, "( disable-builtin-messages )",
         [](W &w) {
             // The switch for the whole mission is a single mission flag; the flags of the ships
             // themselves are not touched.
             EXPECT_TRUE(Mission_info.flags & MISSION_FLAG_NO_BUILTIN_MSGS);
             EXPECT_FALSE(w.ship_named("Alpha 1").flags2 & SHIP2_NO_BUILTIN_MESSAGES);
         }},
        {[](W &) { Mission_info.flags |= MISSION_FLAG_NO_BUILTIN_MSGS; }, "( enable-builtin-messages )",
         [](W &) { EXPECT_FALSE(Mission_info.flags & MISSION_FLAG_NO_BUILTIN_MSGS); }},
        // "#Command" is Command's own switch, in any case.
        {nullptr, "( disable-builtin-messages \"#command\" )",
         [](W &) {
             // Command has a mission flag of its own, and setting it must not silence the whole
             // mission.
             EXPECT_TRUE(Mission_info.flags & MISSION_FLAG_NO_BUILTIN_COMMAND);
             EXPECT_FALSE(Mission_info.flags & MISSION_FLAG_NO_BUILTIN_MSGS);
         },
         true},
        {[](W &) { Mission_info.flags |= MISSION_FLAG_NO_BUILTIN_COMMAND; },
         "( enable-builtin-messages \"#Command\" )",
         [](W &) { EXPECT_FALSE(Mission_info.flags & MISSION_FLAG_NO_BUILTIN_COMMAND); }, true},
        // "<Any Wingman>" is passed over; the ship names are handled.
        {nullptr, "( disable-builtin-messages \"<Any Wingman>\" \"Alpha 1\" \"Beta 1\" )",
         [](W &w) {
             EXPECT_TRUE(w.ship_named("Alpha 1").flags2 & SHIP2_NO_BUILTIN_MESSAGES);
             EXPECT_FALSE(w.ship_named("Alpha 2").flags2 & SHIP2_NO_BUILTIN_MESSAGES);
             // 0x80 is the same parse bit that the "disable-builtin-messages" row of Flag_cases
             // expects.
             EXPECT_TRUE(W::pobj("Beta 1").flags2 & 0x80);
             // A list with "<Any Wingman>" in it must not be taken for the form without names or
             // for "#Command", so both mission flags stay clear.
             EXPECT_EQ(Mission_info.flags & (MISSION_FLAG_NO_BUILTIN_MSGS | MISSION_FLAG_NO_BUILTIN_COMMAND), 0);
         },
         true},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// Unlike the pairs in Flag_cases, a present ship stores this state as a threshold (1 for guarded,
// 0 for not) and not as a bit. A waiting ship still uses a parse bit.
TEST_F(SexpShipFlagsTest, GuardianOnPresentAndWaitingShips)
{
    const action_row rows[] = {
        {nullptr, "( ship-guardian \"Alpha 1\" \"Beta 1\" )",
         [](W &w) {
             EXPECT_EQ(w.ship_named("Alpha 1").ship_guardian_threshold, 1);
             EXPECT_TRUE(W::pobj("Beta 1").flags & 0x40000);
         }},
        {[](W &w) {
             // The state is written directly, so the clearing operator is tested without relying
             // on the setting one.
             w.ship_named("Alpha 1").ship_guardian_threshold = 1;
             W::pobj("Beta 1").flags |= 0x40000;
         },
         "( ship-no-guardian \"Alpha 1\" \"Beta 1\" )",
         [](W &w) {
             EXPECT_EQ(w.ship_named("Alpha 1").ship_guardian_threshold, 0);
             EXPECT_FALSE(W::pobj("Beta 1").flags & 0x40000);
         }},
        {[](W &w) { w.ship_leaves(w.alpha2, 0.5, SEF_DESTROYED); }, "( ship-guardian \"Alpha 2\" )",
         [](W &w) { EXPECT_EQ(w.ship_named("Alpha 2").ship_guardian_threshold, 0); }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipFlagsTest, VanishTakesTheDockedGroup)
{
    // A partner the formula does not name; the dock link is the only thing that ties it to "Alpha
    // 1".
    const int freighter = spawn("Test Support", "Hauler", {0.0f, 50.0f, 0.0f});
    dock_link_objects(&obj_at(alpha1), 0, &obj_at(freighter), 0);
    run("( ship-vanish \"Alpha 1\" )");
    EXPECT_TRUE(obj_at(alpha1).flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_TRUE(obj_at(freighter).flags & OBJ_FLAG_SHOULD_BE_DEAD);
    // Checked on the partner, to show that it leaves by vanishing as well.
    EXPECT_TRUE(ship_at(freighter).flags2 & SHIP2_VANISHED);
    // "Alpha 2" is in the same wing but not docked, so it has to stay.
    EXPECT_FALSE(obj_at(alpha2).flags & OBJ_FLAG_SHOULD_BE_DEAD);
    // Leaving ships keep dead links to their partners until they are deleted,
    // which this world never does: let go of every link here.
    dock_release_object(&obj_at(alpha1));
    dock_release_object(&obj_at(freighter));
}

TEST_F(SexpShipFlagsTest, VanishDoesNothingInMultiplayerOrForGoneNames)
{
    game_mode |= GM_MULTIPLAYER;
    run("( ship-vanish \"Alpha 1\" )");
    EXPECT_FALSE(obj_at(alpha1).flags & OBJ_FLAG_SHOULD_BE_DEAD);
    // Cleared before the second half. Otherwise "Alpha 2" would be spared because of the game
    // mode, and the test of the log entry would prove nothing.
    game_mode &= ~GM_MULTIPLAYER;
    // Only the log is written; the object itself is still there and could be removed.
    log_at(0.5, LOG_SHIP_DEPARTED, "Alpha 2");
    run("( ship-vanish \"Alpha 2\" )");
    EXPECT_FALSE(obj_at(alpha2).flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(SexpShipFlagsTest, SpecialWarpoutName)
{
    // special_warp_objnum holds the object number of the warp device, and -1 stands for none. Both
    // the ship and the device have to be present for it to change.
    const action_row rows[] = {
        {nullptr, "( special-warpout-name \"Alpha 1\" \"Enemy 1\" )",
         [](W &w) { EXPECT_EQ(w.ship_named("Alpha 1").special_warp_objnum, w.enemy1); }},
        // A device that has departed, or a ship not here, changes nothing.
        {[](W &w) { W::log_at(0.5, LOG_SHIP_DEPARTED, "Enemy 1"); (void)w; },
         "( special-warpout-name \"Alpha 1\" \"Enemy 1\" )",
         [](W &w) { EXPECT_EQ(w.ship_named("Alpha 1").special_warp_objnum, -1); }},
        {nullptr, "( special-warpout-name \"Alpha 1\" \"Beta 1\" )",
         [](W &w) { EXPECT_EQ(w.ship_named("Alpha 1").special_warp_objnum, -1); }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipFlagsTest, ScannedAndUnscannedCargo)
{
    const action_row rows[] = {
        {nullptr, "( set-scanned \"Alpha 1\" )",
         [](W &w) {
             // Without a subsystem name the cargo of the ship itself is revealed; the subsystem
             // rows further down use a separate flag on the subsystem.
             EXPECT_TRUE(w.ship_named("Alpha 1").flags & SHIP_CARGO_REVEALED);
             EXPECT_FALSE(w.ship_named("Alpha 2").flags & SHIP_CARGO_REVEALED);
         }},
        {[](W &w) { ship_reveal_cargo(&w.ship_named("Alpha 1"), 0); }, "( set-unscanned \"Alpha 1\" )",
         [](W &w) { EXPECT_FALSE(w.ship_named("Alpha 1").flags & SHIP_CARGO_REVEALED); }},
        // A subsystem name matches with or without its trailing "s".
        {nullptr, "( set-scanned \"Alpha 1\" \"weapon\" )",
         [](W &w) {
             // "weapon" finds "weapons". The other subsystem and the ship's own cargo flag stay
             // clear, so the two kinds of scan do not spill into each other.
             EXPECT_TRUE(w.subsys("Alpha 1", "weapons")->flags & SSF_CARGO_REVEALED);
             EXPECT_FALSE(w.subsys("Alpha 1", "engine01")->flags & SSF_CARGO_REVEALED);
             EXPECT_FALSE(w.ship_named("Alpha 1").flags & SHIP_CARGO_REVEALED);
         },
         true},
        {[](W &w) { ship_subsys_reveal_cargo(&w.ship_named("Alpha 1"), w.subsys("Alpha 1", "weapons"), 0); },
         "( set-unscanned \"Alpha 1\" \"weapons\" )",
         [](W &w) { EXPECT_FALSE(w.subsys("Alpha 1", "weapons")->flags & SSF_CARGO_REVEALED); }},
        // Ships not here or gone are left alone.
        {[](W &w) { w.ship_leaves(w.alpha2, 0.5, SEF_DEPARTED); }, "( set-scanned \"Alpha 2\" )",
         [](W &w) { EXPECT_FALSE(w.ship_named("Alpha 2").flags & SHIP_CARGO_REVEALED); }},
        {nullptr, "( set-scanned \"Beta 1\" )",
         [](W &) { EXPECT_FALSE(W::pobj("Beta 1").flags & P_SF_CARGO_KNOWN); }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipFlagsTest, ScanningASubsystemTheShipLacksOnlyWarns)
{
    // A class change can take away the subsystem a formula names: the game
    // goes on, nothing is scanned and the developer hears of it.
    testutil::WarningRecorder warnings;
    // The recorder has to exist before this call to catch the warning.
    run("( set-scanned \"Alpha 1\" \"reactor\" )", true);
    EXPECT_TRUE(warnings.contains("Couldn't find subsystem 'reactor' on ship 'Alpha 1'"));
    for (const char *name : {"weapons", "engine01"}) {
        EXPECT_FALSE(subsys("Alpha 1", name)->flags & SSF_CARGO_REVEALED) << name;
    }
    // A subsystem that is not found must not turn the call into a scan of the whole ship.
    EXPECT_FALSE(ship_at(alpha1).flags & SHIP_CARGO_REVEALED);
}

TEST_F(SexpShipFlagsTest, ClassChangeOfPresentWarpingAndWaitingShips)
{
    // Ships of our own: the fixture puts its three ships back byte by byte,
    // which a class change (new subsystems) would not survive.
    const int fighter = class_of("Test Fighter");
    const int support = class_of("Test Support");
    // Four ships of one class that differ only in their state, so a difference in the outcome can
    // only come from the flags set below.
    const int raider = spawn("Test Fighter", "Raider", {0.0f, 100.0f, 0.0f});
    const int warping = spawn("Test Fighter", "Warper", {0.0f, 200.0f, 0.0f});
    const int arriving = spawn("Test Fighter", "Newcomer", {0.0f, 300.0f, 0.0f});
    const int dying = spawn("Test Fighter", "Goner", {0.0f, 400.0f, 0.0f});
    ship_at(warping).flags |= SHIP_DEPART_WARP;
    ship_at(arriving).flags |= SHIP_ARRIVING_STAGE_1;
    ship_at(dying).flags |= SHIP_DYING;
    // If the waiting ship already had the new class, the last check of this test would pass
    // without any change.
    ASSERT_NE(pobj("Beta 1").ship_class, support);

    // All five names go into one formula. "Beta 1" comes after the three ships that are refused,
    // which shows that a refused ship does not end the list.
    run("( change-ship-class \"Test Support\" \"Raider\" \"Warper\" \"Newcomer\" \"Goner\" \"Beta 1\" )", true);
    EXPECT_EQ(ship_at(raider).ship_class, support);
    // Ships warping, arriving or dying keep their class.
    EXPECT_EQ(ship_at(warping).ship_class, fighter);
    EXPECT_EQ(ship_at(arriving).ship_class, fighter);
    EXPECT_EQ(ship_at(dying).ship_class, fighter);
    // The ship still to arrive will come in the new class.
    EXPECT_EQ(pobj("Beta 1").ship_class, support);
}

// The name differs from the parse object's only in the case of its first letter, and that is
// enough for it to be passed over. "#command" in the message switches is matched in any case, so
// the two must not be confused.
TEST_F(SexpShipFlagsTest, ClassChangeMatchesAWaitingShipByExactName)
{
    const int enemy = class_of("Test Enemy");
    run("( change-ship-class \"Test Fighter\" \"beta 1\" )", true);
    // Still the class it started with.
    EXPECT_EQ(pobj("Beta 1").ship_class, enemy);
}

TEST_F(SexpShipFlagsTest, GlowPointsOfEveryBank)
{
    const int hauler = spawn("Test Freighter", "Hauler", {0.0f, 0.0f, 500.0f});
    ship &s = ship_at(hauler);
    // The checks below index banks 0 and 1, so the test stops here if the model has a different
    // number of them.
    ASSERT_EQ(s.glow_bank_active_count, 2);
    run("( deactivate-glow-points \"Hauler\" )", true);
    EXPECT_EQ(s.glow_bank_active[0], 0);
    EXPECT_EQ(s.glow_bank_active[1], 0);
    // A dying ship still switches its lights.
    s.flags |= SHIP_DYING;
    // The ship is dying by now. The class change above skips ships in that state, but this
    // operator must not.
    run("( activate-glow-points \"Hauler\" \"Alpha 1\" )", true);
    EXPECT_EQ(s.glow_bank_active[0], 1);
    EXPECT_EQ(s.glow_bank_active[1], 1);
}

TEST_F(SexpShipFlagsTest, EveryOperatorHasHelp)
{
    for (int op : {OP_PROTECT_SHIP, OP_UNPROTECT_SHIP, OP_BEAM_PROTECT_SHIP, OP_BEAM_UNPROTECT_SHIP, OP_BREAK_WARP, OP_FIX_WARP, OP_NEVER_WARP, OP_ALLOW_WARP, OP_SHIP_INVULNERABLE, OP_SHIP_VULNERABLE, OP_SHIELDS_ON, OP_SHIELDS_OFF, OP_SHIP_VAPORIZE, OP_SHIP_NO_VAPORIZE, OP_COLLIDE_INVISIBLE, OP_DONT_COLLIDE_INVISIBLE, OP_SHIP_TARGETABLE_AS_BOMB, OP_SHIP_UNTARGETABLE_AS_BOMB, OP_SHIP_INVISIBLE, OP_SHIP_VISIBLE, OP_SHIP_STEALTHY, OP_SHIP_UNSTEALTHY, OP_FRIENDLY_STEALTH_INVISIBLE, OP_FRIENDLY_STEALTH_VISIBLE, OP_DISABLE_BUILTIN_MESSAGES, OP_ENABLE_BUILTIN_MESSAGES, OP_SHIP_GUARDIAN, OP_SHIP_NO_GUARDIAN, OP_SHIP_VANISH, OP_SPECIAL_WARPOUT_NAME, OP_SET_SCANNED, OP_SET_UNSCANNED, OP_ACTIVATE_GLOW_POINTS, OP_DEACTIVATE_GLOW_POINTS, OP_CHANGE_SHIP_CLASS}) {
        const char *help = sexp_operator_help_text(op);
        // Has to stop the test: strlen on the next line needs a real string.
        ASSERT_NE(help, nullptr) << std::hex << op;
        // A minimum length, so that an empty or one-word help text does not pass.
        EXPECT_GT(strlen(help), 40u) << std::hex << op;
    }
}

}  // namespace
