// Nav point operators through formulas read, checked and evaluated by the
// real mission language on the action world ("Alpha 1" at the origin flown
// by the player, "Alpha 2" of wing "Alpha", "Enemy 1" 1000 m ahead, the
// path "Nav Path" of three points 100 m apart): adding, deleting, hiding,
// restricting and visiting nav points, the two queries, and nav carry on
// wings, ships and a name both use.
#include "sexp/sexp_action_fixture.h"

#include "autopilot/autopilot.h"
#include "ship/ship.h"
#include "sexp/sexp_internal.h"

#include <string>
#include <utility>

namespace {

using sexpaction::ActionWorldTest;
using W = ActionWorldTest;

// One row: set-up on the restored world with no nav points, the formula,
// its result and the check of what it left.
struct nav_row {
    // Null when the row starts with no nav points and an unaltered world.
    void (*setup)(W &w);
    const char *formula;
    int result;
    void (*check)(W &w);
    bool unchecked = false;  // a name the syntax checker refuses
};

// Text picture of the whole Nav_points table, one field per slot, so a single comparison covers
// names, order and gaps. A slot with zero flags counts as free and shows "-", whatever name it may
// still hold. After three_navs the result is "One|Two|Three|-|-|-|-|-|".
std::string nav_names()
{
    std::string s;
    for (const nav_point &np : Nav_points) {
        s += np.flags ? np.name : "-";
        s += "|";
    }
    return s;
}

// Fills slots 0, 1 and 2 in this order, and the checks index those slots directly. Seen from the
// player at the origin, One is 0 m away, Two 100 m and Three 1000 m.
void three_navs(W &)
{
    nav_add_waypoint("One", "Nav Path", 1, 0);
    nav_add_waypoint("Two", "Nav Path", 2, 0);
    nav_add_ship("Three", "Enemy 1", 0);
}

// Takes every slot, N0 to N7, so that a further add finds no room and must leave the table as it
// was.
void eight_navs(W &)
{
    for (int i = 0; i < MAX_NAVPOINTS; i++) {
        nav_add_waypoint(("N" + std::to_string(i)).c_str(), "Nav Path", 1, 0);
    }
}

class SexpNavPointsTest : public ActionWorldTest {
protected:
    // Nav_points is global, so it is emptied here to keep the last row's points out of later
    // tests.
    void TearDown() override
    {
        nav_level_init();
        ActionWorldTest::TearDown();
    }
    // Every row starts from the same state, so rows do not depend on each other or on their order.
    // The row's own set-up has to come after all the resets, since it adds nav points and edits
    // ships and wings that the resets would otherwise undo.
    void run_nav_rows(const nav_row *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            const nav_row &row = rows[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ": " << row.formula);
            sexp_init();
            restore_world();
            restore_actions();
            reset_facts();
            nav_level_init();
            // Distances are measured from the player's ship, so it has to be chosen before the
            // formula runs.
            make_player(alpha1);
            if (row.setup) {
                row.setup(*this);
            }
            // These rows go straight from read to sexp_eval, because the checked route would
            // refuse a formula that names, say, a path that does not exist.
            if (row.unchecked) {
                const int node = read(row.formula);
                // A failed assertion returns from this function, so the remaining rows are not
                // run.
                ASSERT_GE(node, 0);
                EXPECT_EQ(sexp_eval(node), row.result);
            } else {
                int value = 0;
                EXPECT_EQ(eval_at(row.formula, 1.0, &value), row.result);
            }
            if (row.check) {
                row.check(*this);
            }
        }
    }
};

// Action operators answer 1 even when the name is unknown or the table is full, so their result
// proves little and the check function carries the test. Query operators answer through the result
// and mostly need no check.
const nav_row Nav_rows[] = {
    // Adding.
    {nullptr, "( add-nav-waypoint \"First\" \"Nav Path\" 2 )", 1,
     [](W &) {
         EXPECT_EQ(nav_names(), "First|-|-|-|-|-|-|-|");
         EXPECT_EQ(Nav_points[0].flags, NAV_ON_WAYPOINT);
         EXPECT_EQ(Nav_points[0].nav_target, &Waypoint_lists[0]);
         // Waypoint numbers count from 1: 1 is the path's first point, and the next row shows 0
         // being raised to 1.
         EXPECT_EQ(Nav_points[0].waypoint_index, 2);
     }},
    {nullptr, "( add-nav-waypoint \"First\" \"nav path\" 0 )", 1,
     [](W &) { EXPECT_EQ(Nav_points[0].waypoint_index, 1); }},
    {nullptr, "( add-nav-waypoint \"Past\" \"Nav Path\" 4 )", 1, [](W &) { EXPECT_EQ(nav_names(), "-|-|-|-|-|-|-|-|"); }},
    {nullptr, "( add-nav-waypoint \"Lost\" \"No Path\" 1 )", 1,
     [](W &) {
         // An unknown path still uses up a slot: the nav point keeps its name and type but has a
         // null target.
         EXPECT_EQ(nav_names(), "Lost|-|-|-|-|-|-|-|");
         EXPECT_EQ(Nav_points[0].nav_target, nullptr);
     },
     true},
    {nullptr, "( add-nav-ship \"Ship Nav\" \"Enemy 1\" )", 1,
     [](W &w) {
         EXPECT_EQ(Nav_points[0].flags, NAV_ON_SHIP);
         EXPECT_EQ(Nav_points[0].nav_target, &w.ship_named("Enemy 1"));
     }},
    {eight_navs, "( add-nav-ship \"Ninth\" \"Enemy 1\" )", 1,
     [](W &) { EXPECT_EQ(nav_names(), "N0|N1|N2|N3|N4|N5|N6|N7|"); }},
    {eight_navs, "( add-nav-waypoint \"Ninth\" \"Nav Path\" 1 )", 1,
     [](W &) { EXPECT_EQ(nav_names(), "N0|N1|N2|N3|N4|N5|N6|N7|"); }},
    // Deleting.
    {three_navs, "( del-nav \"One\" )", 1,
     [](W &) {
         // Deleting closes the gap. Two moves from slot 1 to slot 0 and Three from 2 to 1, so a
         // slot index held across a deletion names another point.
         EXPECT_EQ(nav_names(), "Two|Three|-|-|-|-|-|-|");
         // The flags must move along with the name.
         EXPECT_EQ(Nav_points[1].flags, NAV_ON_SHIP);
     }},
    {three_navs, "( del-nav \"Four\" )", 1, [](W &) { EXPECT_EQ(nav_names(), "One|Two|Three|-|-|-|-|-|"); }},
    // Flags; an unknown name changes nothing.
    {three_navs, "( hide-nav \"two\" )", 1, [](W &) { EXPECT_EQ(Nav_points[1].flags, NAV_ON_WAYPOINT | NAV_HIDDEN); }},
    {[](W &w) {
         three_navs(w);
         // The flag is set directly, so this row tests unhide-nav without relying on hide-nav.
         Nav_points[1].flags |= NAV_HIDDEN;
     },
     "( unhide-nav \"Two\" )", 1, [](W &) { EXPECT_EQ(Nav_points[1].flags, NAV_ON_WAYPOINT); }},
    {three_navs, "( restrict-nav \"Three\" )", 1,
     [](W &) { EXPECT_EQ(Nav_points[2].flags, NAV_ON_SHIP | NAV_RESTRICTED); }},
    {[](W &w) {
         three_navs(w);
         Nav_points[2].flags |= NAV_RESTRICTED;
     },
     "( unrestrict-nav \"Three\" )", 1, [](W &) { EXPECT_EQ(Nav_points[2].flags, NAV_ON_SHIP); }},
    {three_navs, "( set-nav-visited \"One\" )", 1,
     [](W &) { EXPECT_EQ(Nav_points[0].flags, NAV_ON_WAYPOINT | NAV_VISITED); }},
    {[](W &w) {
         three_navs(w);
         Nav_points[0].flags |= NAV_VISITED;
     },
     "( unset-nav-visited \"One\" )", 1, [](W &) { EXPECT_EQ(Nav_points[0].flags, NAV_ON_WAYPOINT); }},
    {three_navs, "( hide-nav \"Nobody\" )", 1,
     [](W &) {
         // All slots are searched, since a failed lookup must not end up marking some other point.
         for (const nav_point &np : Nav_points) {
             EXPECT_FALSE(np.flags & NAV_HIDDEN);
         }
     }},
    // Queries.
    {three_navs, "( is-nav-visited \"One\" )", 0, nullptr},
    {[](W &w) {
         three_navs(w);
         // The point is named One and the formula asks for "one", so this row also covers lookup
         // without regard to case.
         Nav_points[0].flags |= NAV_VISITED;
     },
     "( is-nav-visited \"one\" )", 1, nullptr},
    {three_navs, "( is-nav-visited \"Nobody\" )", 0, nullptr},
    {three_navs, "( distance-to-nav \"Two\" )", 100, nullptr},
    {three_navs, "( distance-to-nav \"Three\" )", 1000, nullptr},
    {three_navs, "( distance-to-nav \"One\" )", 0, nullptr},  // the player is on it
    {three_navs, "( distance-to-nav \"Nobody\" )", 0, nullptr},
    {[](W &) { nav_add_ship("Ghost", "Nobody", 0); }, "( distance-to-nav \"Ghost\" )", 0, nullptr},
    {three_navs, "( = ( distance-to-nav \"Three\" ) 1000 )", 1, nullptr},
    // Nav carry: wings first, then the first ship in the world of the name.
    {nullptr, "( set-nav-carry \"Alpha\" \"Enemy 1\" )", 1,
     [](W &w) {
         EXPECT_TRUE(Wings[0].flags & WF_NAV_CARRY);
         EXPECT_TRUE(w.ship_named("Enemy 1").flags2 & SHIP2_NAV_CARRY_STATUS);
         // Marking the wing does not mark its ships one by one.
         EXPECT_FALSE(w.ship_named("Alpha 1").flags2 & SHIP2_NAV_CARRY_STATUS);
     }},
    {[](W &w) {
         Wings[0].flags |= WF_NAV_CARRY;
         w.ship_named("Enemy 1").flags2 |= SHIP2_NAV_CARRY_STATUS;
         // Alpha 2 is marked but not named in the formula, so it shows whether clearing the wing
         // wrongly reaches its members.
         w.ship_named("Alpha 2").flags2 |= SHIP2_NAV_CARRY_STATUS;
     },
     "( unset-nav-carry \"alpha\" \"enemy 1\" )", 1,
     [](W &w) {
         EXPECT_FALSE(Wings[0].flags & WF_NAV_CARRY);
         EXPECT_FALSE(w.ship_named("Enemy 1").flags2 & SHIP2_NAV_CARRY_STATUS);
         EXPECT_TRUE(w.ship_named("Alpha 2").flags2 & SHIP2_NAV_CARRY_STATUS);
     }},
    // A ship that bears the wing's name: the wing is marked, not the ship.
    {[](W &w) { strcpy(w.ship_named("Enemy 1").ship_name, "Alpha"); }, "( set-nav-carry \"Alpha\" )", 1,
     [](W &w) {
         EXPECT_TRUE(Wings[0].flags & WF_NAV_CARRY);
         // The set-up renamed Enemy 1, so the ship is now found under the wing's name. The index
         // is asserted before it is used on Ships.
         const int shipnum = ship_find_by_name("Alpha", 0);
         ASSERT_GE(shipnum, 0);
         EXPECT_FALSE(Ships[shipnum].flags2 & SHIP2_NAV_CARRY_STATUS);
         (void)w;
     }},
};

TEST_F(SexpNavPointsTest, OperatorsTable)
{
    run_nav_rows(Nav_rows, sizeof(Nav_rows) / sizeof(Nav_rows[0]));
}

TEST_F(SexpNavPointsTest, EveryOperatorHasItsHelpRow)
{
    // Each operator constant is paired with its formula name, so a help text filed under the wrong
    // operator shows up.
    const std::pair<int, const char *> ops[] = {
        {OP_IS_NAV_VISITED, "is-nav-visited"},     {OP_DISTANCE_TO_NAV, "distance-to-nav"},
        {OP_ADD_NAV_WAYPOINT, "add-nav-waypoint"}, {OP_ADD_NAV_SHIP, "add-nav-ship"},
        {OP_DEL_NAV, "del-nav"},                   {OP_HIDE_NAV, "hide-nav"},
        {OP_UNHIDE_NAV, "unhide-nav"},             {OP_RESTRICT_NAV, "restrict-nav"},
        {OP_UNRESTRICT_NAV, "unrestrict-nav"},     {OP_SET_NAV_VISITED, "set-nav-visited"},
        {OP_UNSET_NAV_VISITED, "unset-nav-visited"}, {OP_SET_NAV_CARRY, "set-nav-carry"},
        {OP_UNSET_NAV_CARRY, "unset-nav-carry"},
    };
    for (const auto &op : ops) {
        const char *name = op.second;
        SCOPED_TRACE(name);
        const char *help = sexp_operator_help_text(op.first);
        ASSERT_NE(help, nullptr);
        // Searching backwards from position 0 can match just at the start, so the result is 0
        // exactly when the help text begins with the operator's name.
        EXPECT_EQ(std::string(help).rfind(name, 0), 0u);
    }
}

}  // namespace
