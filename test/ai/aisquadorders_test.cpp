// Squad orders in the headless test world: the goal each order gives
// through the real AI goal code, the replies, the target rule, wings and all
// fighters, hotkey sets, the order history, reinforcements and the server's
// checks of orders sent by clients.

#include "hud/squad_fixture.h"

#include "mission/missionlog.h"
#include "sexp/sexp.h"
#include "hud/hudsquadmsg_internal.h"

#include <cmath>

namespace {

using squadtest::SquadWorld;

// What the order gave: the goal (mode 0 none) and the reply (-1 none).
struct order_result {
    int mode;
    // What this holds depends on the goal: the weapon's instance for an attack on a bomb, the
    // subsystem's index for an attack on a subsystem, and a fixed value for the other goals.
    int submode;
    std::string target;  // "" none
    int reply;
};

// Adds to the squad world a way to give one order and get its goal and reply back as one value, so
// that the cases can be kept in tables. Goals and replies pile up in the world between orders, so
// they have to be emptied before each one.
class SquadOrders : public SquadWorld {
protected:
    // Orders ship to do order with the player's current target.
    order_result order_ship(int shipnum, int order)
    {
        clear_goals();
        // The result is dropped on purpose: reading the replies empties them, so that the read
        // after the order returns what this order caused.
        replies();
        squadmsg_order_ship(shipnum, order, 1, -1);
        order_result r{0, 0, "", -1};
        const std::vector<ai_goal> goals = goals_of(shipnum);
        // A single order may give one goal at most. With none, the result keeps mode 0, which the
        // tables use for a refused order.
        EXPECT_LE(goals.size(), 1u);
        if (!goals.empty()) {
            r.mode = goals[0].mode;
            r.submode = goals[0].submode;
            // A goal without a named target has a null name. It becomes an empty string here, so
            // the tables can compare plain strings.
            r.target = goals[0].target_name ? goals[0].target_name : "";
            EXPECT_EQ(goals[0].source, GOAL_SOURCE_ORDER_SHIP);
        }
        const auto rep = replies();
        EXPECT_LE(rep.size(), 1u);
        if (!rep.empty()) {
            r.reply = rep[0].first;
            // A reply is a pair of message and sender. For an order to one ship, the ordered ship
            // itself has to answer.
            EXPECT_EQ(rep[0].second, Ships[shipnum].ship_name);
        }
        return r;
    }
    int make_bomb(int team)
    {
        const int cls = weapon_class_lookup_by_name("Test Bomb");
        EXPECT_GE(cls, 0);
        const vec3d pos = {0.0f, 50.0f, 200.0f};
        const int objnum = weapon_create(&pos, nullptr, cls, -1);
        EXPECT_GE(objnum, 0);
        // The bomb has no parent to take a team from, so its team is set directly. The target rule
        // tells friendly from hostile bombs by this value.
        Weapons[obj_array[objnum].instance].team = team;
        return objnum;
    }
};

TEST_F(SquadOrders, EachOrderGivesItsGoalAndReply)
{
    const int wingman = alpha[1];
    const int friend_ship = alpha[2];
    const int enemy_bomb = make_bomb(1);
    const int friendly_bomb = make_bomb(0);
    ship_subsys *engine = ship_find_subsys_by_name(&Ships[enemy], "engine01");
    ASSERT_NE(engine, nullptr);
    // Looked up and not written as a number, because the expected submode of a subsystem attack is
    // the engine's place in the enemy's own list.
    const int engine_index = ship_get_subsys_index(engine, Ships[enemy].objnum);

    // What the player has targeted when giving the order. The two engine kinds select the same
    // subsystem and differ in whether it has any hits left.
    enum target_kind { NONE, ENEMY, FRIEND, ENEMY_BOMB, FRIENDLY_BOMB, ENEMY_ENGINE, ENEMY_DEAD_ENGINE, ITSELF };
    struct order_case {
        int order;
        target_kind target;
        order_result want;
    };
    // Covers for an order both the targets it takes and those it refuses. Some rows show that the
    // current target is left out of the goal: with the enemy targeted, "cover me" still guards
    // Alpha 1. Keeping a safe distance works with and without a target and names it when there is
    // one.
    const order_case cases[] = {
        {SQUAD_ORDER_ATTACK, ENEMY, {GOAL_ATTACK_SHIP, 2, "Enemy 1", MESSAGE_ATTACK_TARGET}},
        {SQUAD_ORDER_ATTACK, NONE, {0, 0, "", MESSAGE_NO_TARGET}},
        {SQUAD_ORDER_ATTACK, FRIEND, {0, 0, "", MESSAGE_NO}},
        {SQUAD_ORDER_ATTACK, ENEMY_BOMB, {GOAL_ATTACK_WEAPON, obj_array[enemy_bomb].instance, "", MESSAGE_ATTACK_TARGET}},
        {SQUAD_ORDER_ATTACK, FRIENDLY_BOMB, {0, 0, "", MESSAGE_NO}},
        {SQUAD_ORDER_DISABLE, ENEMY, {GOAL_DISABLE_SHIP, -1, "Enemy 1", MESSAGE_DISABLE_TARGET}},
        {SQUAD_ORDER_DISARM, ENEMY, {GOAL_DISARM_SHIP, -2, "Enemy 1", MESSAGE_DISARM_TARGET}},
        {SQUAD_ORDER_DESTROY_SUBSYS, ENEMY_ENGINE, {GOAL_ATTACK_SUBSYS, engine_index, "Enemy 1", MESSAGE_ATTACK_TARGET}},
        {SQUAD_ORDER_DESTROY_SUBSYS, ENEMY, {0, 0, "", MESSAGE_NO}},
        {SQUAD_ORDER_DESTROY_SUBSYS, ENEMY_DEAD_ENGINE, {0, 0, "", MESSAGE_NO}},
        {SQUAD_ORDER_PROTECT, FRIEND, {GOAL_GUARD_SHIP, 101, "Alpha 3", MESSAGE_YES}},
        {SQUAD_ORDER_PROTECT, ENEMY, {0, 0, "", MESSAGE_NO}},
        // Told to protect itself: nothing at all, not even an answer.
        {SQUAD_ORDER_PROTECT, ITSELF, {0, 0, "", -1}},
        {SQUAD_ORDER_IGNORE, ENEMY, {GOAL_IGNORE_SHIP_NEW, 0, "Enemy 1", MESSAGE_YES}},
        {SQUAD_ORDER_IGNORE, FRIEND, {0, 0, "", MESSAGE_NO}},
        {SQUAD_ORDER_FORM_ON_WING, NONE, {GOAL_FORM_ON_WING, 0, "Alpha 1", MESSAGE_YES}},
        {SQUAD_ORDER_COVER_ME, ENEMY, {GOAL_GUARD_SHIP, 101, "Alpha 1", MESSAGE_YES}},
        {SQUAD_ORDER_ENGAGE, NONE, {GOAL_ATTACK_ANY, 2, "", MESSAGE_YES}},
        {SQUAD_ORDER_CAPTURE, ENEMY, {GOAL_DOCK, 21, "Enemy 1", MESSAGE_DOCKING_START}},
        {SQUAD_ORDER_CAPTURE, FRIEND, {0, 0, "", MESSAGE_NO}},
        {SQUAD_ORDER_STAY_NEAR_ME, NONE, {GOAL_STAY_NEAR_SHIP, -1, "Alpha 1", MESSAGE_YES}},
        {SQUAD_ORDER_STAY_NEAR_TARGET, ENEMY, {GOAL_STAY_NEAR_SHIP, -1, "Enemy 1", MESSAGE_YES}},
        {SQUAD_ORDER_STAY_NEAR_TARGET, FRIEND, {0, 0, "", MESSAGE_NO}},
        {SQUAD_ORDER_KEEP_SAFE_DIST, NONE, {GOAL_KEEP_SAFE_DIST, -1, "", MESSAGE_YES}},
        {SQUAD_ORDER_KEEP_SAFE_DIST, ENEMY, {GOAL_KEEP_SAFE_DIST, -1, "Enemy 1", MESSAGE_YES}},
        {SQUAD_ORDER_DEPART, NONE, {GOAL_DEPART, -1, "", MESSAGE_DEPART}},
    };
    for (const order_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "order 0x" << std::hex << c.order << std::dec << " target " << c.target);
        // The dead-engine row sets the hits to 0, so they are restored before each row. Otherwise
        // the outcome of later rows would depend on their place in the table.
        engine->current_hits = 30.0f;
        switch (c.target) {
        case NONE: target(-1); break;
        case ENEMY: target(enemy); break;
        case FRIEND: target(friend_ship); break;
        case ENEMY_BOMB: target_object(enemy_bomb); break;
        case FRIENDLY_BOMB: target_object(friendly_bomb); break;
        case ENEMY_ENGINE:
        case ENEMY_DEAD_ENGINE:
            target(enemy);
            // The subsystem is chosen after the ship. The plain enemy row that follows the engine
            // row expects a refusal, so no subsystem may be left over from the row before.
            Player_ai->target_subsys = engine;
            engine->current_hits = c.target == ENEMY_ENGINE ? 30.0f : 0.0f;
            break;
        case ITSELF: target(wingman); break;
        }
        const order_result got = order_ship(wingman, c.order);
        EXPECT_EQ(got.mode, c.want.mode);
        // For a refused order the submode and target name carry no meaning, so just the missing
        // goal and the reply are compared.
        if (c.want.mode) {
            EXPECT_EQ(got.submode, c.want.submode);
            EXPECT_EQ(got.target, c.want.target);
        }
        EXPECT_EQ(got.reply, c.want.reply);
    }
}

TEST_F(SquadOrders, TargetRuleForDisabledShipsNavBuoysAndTheOrderedShip)
{
    target(enemy);
    const int team = Player_ship->team;
    // The same query is made before and after the flag is set, so the refusal can come from
    // nothing but the disabled state.
    EXPECT_EQ(squadmsg_target_valid(SQUAD_ORDER_DISABLE, Player_ai, team, -1), 1);
    Ships[enemy].flags |= SHIP_DISABLED;
    EXPECT_EQ(squadmsg_target_valid(SQUAD_ORDER_DISABLE, Player_ai, team, -1), 0);
    // The full order has to follow the same rule as the query: it is refused with an answer, not
    // dropped in silence.
    EXPECT_EQ(order_ship(alpha[1], SQUAD_ORDER_DISABLE).reply, MESSAGE_NO);
    Ships[enemy].flags &= ~SHIP_DISABLED;

    // In the ship's own command menu its own target orders are refused.
    target(alpha[2]);
    EXPECT_EQ(squadmsg_target_valid(SQUAD_ORDER_PROTECT, Player_ai, team, -1), 1);
    // The last argument is the ship whose menu is open. Alpha 3 is the target and also that ship,
    // so it would be told to guard itself. With -1, as above, no such ship is given and the order
    // is valid.
    EXPECT_EQ(squadmsg_target_valid(SQUAD_ORDER_PROTECT, Player_ai, team, alpha[2]), 0);

    // A nav buoy is never a target; orders without a target need none.
    ship_class_info *cls = &Ship_classes[Ships[enemy].ship_class];
    // The flag belongs to the class, which other ships may share, so the old value is kept and put
    // back before the counter-check.
    const int saved = cls->flags;
    cls->flags |= SCF_NAVBUOY;
    target(enemy);
    EXPECT_EQ(squadmsg_target_valid(SQUAD_ORDER_ATTACK, Player_ai, team, -1), 0);
    cls->flags = saved;
    EXPECT_EQ(squadmsg_target_valid(SQUAD_ORDER_ATTACK, Player_ai, team, -1), 1);
    // Without an AI record there is no target to look at. An order that needs none is still valid,
    // while an attack is not.
    EXPECT_EQ(squadmsg_target_valid(SQUAD_ORDER_DEPART, nullptr, team, -1), 1);
    EXPECT_EQ(squadmsg_target_valid(SQUAD_ORDER_ATTACK, nullptr, team, -1), 0);
}

TEST_F(SquadOrders, AttackOrdersDropTheProtectionOfSmallShipsAndCaptureSetsIt)
{
    target(enemy);
    obj_of(enemy)->flags |= OBJ_FLAG_PROTECTED;
    // The order of the two commands matters: the attack has to clear the flag first, so that
    // finding it set afterwards proves that the capture order set it.
    order_ship(alpha[1], SQUAD_ORDER_ATTACK);
    EXPECT_FALSE(obj_of(enemy)->flags & OBJ_FLAG_PROTECTED);
    order_ship(alpha[1], SQUAD_ORDER_CAPTURE);
    EXPECT_TRUE(obj_of(enemy)->flags & OBJ_FLAG_PROTECTED);
}

TEST_F(SquadOrders, EngageWithOnlyFriendsLeftIsAnsweredWithEngage)
{
    obj_of(enemy)->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    // The flag just marks the object. It takes a step of the world to remove the ship, and the
    // check below makes sure that it is gone before the order is given.
    world.step(1);
    ASSERT_LT(Ships[enemy].objnum, 0);
    const order_result r = order_ship(alpha[1], SQUAD_ORDER_ENGAGE);
    // The goal is given even with no enemy left; what changes is the answer. With an enemy present
    // the same order is answered with MESSAGE_YES.
    EXPECT_EQ(r.mode, GOAL_ATTACK_ANY);
    EXPECT_EQ(r.reply, MESSAGE_ENGAGE);
}

TEST_F(SquadOrders, AShipWithoutBuiltInMessagesTakesTheOrderSilently)
{
    target(enemy);
    // The flag silences the answer only. The goal is checked as well, to show that the order was
    // not refused.
    Ships[alpha[1]].flags2 |= SHIP2_NO_BUILTIN_MESSAGES;
    const order_result r = order_ship(alpha[1], SQUAD_ORDER_ATTACK);
    EXPECT_EQ(r.mode, GOAL_ATTACK_SHIP);
    EXPECT_EQ(r.reply, -1);
}

TEST_F(SquadOrders, OurWingOrderedToAttackOurEnemyDoesSo)
{
    target(enemy);
    clear_goals();
    replies();
    // Wing 1 is Beta. The order goes to the wing, but each of its ships must end up with the goal,
    // marked as coming from a wing order and not from a ship order.
    EXPECT_EQ(squadmsg_order_wing(1, SQUAD_ORDER_ATTACK, 1, -1), 1);
    for (int shipnum : beta) {
        const std::vector<ai_goal> goals = goals_of(shipnum);
        ASSERT_EQ(goals.size(), 1u);
        EXPECT_EQ(goals[0].mode, GOAL_ATTACK_SHIP);
        EXPECT_EQ(goals[0].source, GOAL_SOURCE_ORDER_WING);
        EXPECT_STREQ(goals[0].target_name, "Enemy 1");
    }
    const auto rep = replies();
    ASSERT_EQ(rep.size(), 1u);  // one ship of the wing answers
    EXPECT_EQ(rep[0].first, MESSAGE_ATTACK_TARGET);
    EXPECT_TRUE(rep[0].second == "Beta 1" || rep[0].second == "Beta 2") << rep[0].second;

    // The goal is carried out: both ships go after the enemy.
    world.step(5);
    // The goals alone do not show that the ships act on them. After five steps the AI has to have
    // turned the goal into a target and a chase.
    for (int shipnum : beta) {
        EXPECT_EQ(ai_of(shipnum)->target_obj, Ships[enemy].objnum) << Ships[shipnum].ship_name;
        EXPECT_EQ(ai_of(shipnum)->mode, AI_MODE_CHASE) << Ships[shipnum].ship_name;
    }
    // Wing orders stay out of the history.
    EXPECT_EQ(squadmsg_order_was_given("Beta 1", "Destroy my target", "Enemy 1"), 0);
}

TEST_F(SquadOrders, AWingTakesTheSameGoalsAsAShipForTheOrdersBothTake)
{
    const int enemy_bomb = make_bomb(1);
    ship_subsys *engine = ship_find_subsys_by_name(&Ships[enemy], "engine01");
    ASSERT_NE(engine, nullptr);
    const int engine_index = ship_get_subsys_index(engine, Ships[enemy].objnum);
    struct wing_case {
        int order;
        // An object number and not a ship number, because one of the targets is a bomb.
        int target_objnum;  // -1 none
        order_result want;
    };
    // The expected goals are the same values as in the table for single ships. The source of the
    // goal is what differs, and it is checked in the loop.
    const wing_case cases[] = {
        {SQUAD_ORDER_ATTACK, Ships[enemy].objnum, {GOAL_ATTACK_SHIP, 2, "Enemy 1", MESSAGE_ATTACK_TARGET}},
        {SQUAD_ORDER_ATTACK, enemy_bomb, {GOAL_ATTACK_WEAPON, obj_array[enemy_bomb].instance, "", MESSAGE_ATTACK_TARGET}},
        {SQUAD_ORDER_DISABLE, Ships[enemy].objnum, {GOAL_DISABLE_SHIP, -1, "Enemy 1", MESSAGE_DISABLE_TARGET}},
        {SQUAD_ORDER_DISARM, Ships[enemy].objnum, {GOAL_DISARM_SHIP, -2, "Enemy 1", MESSAGE_DISARM_TARGET}},
        {SQUAD_ORDER_DESTROY_SUBSYS, Ships[enemy].objnum, {GOAL_ATTACK_SUBSYS, engine_index, "Enemy 1", MESSAGE_ATTACK_TARGET}},
        {SQUAD_ORDER_PROTECT, Ships[alpha[2]].objnum, {GOAL_GUARD_SHIP, 101, "Alpha 3", MESSAGE_YES}},
        {SQUAD_ORDER_IGNORE, Ships[enemy].objnum, {GOAL_IGNORE_SHIP_NEW, 0, "Enemy 1", MESSAGE_YES}},
        {SQUAD_ORDER_FORM_ON_WING, -1, {GOAL_FORM_ON_WING, 0, "Alpha 1", MESSAGE_YES}},
        {SQUAD_ORDER_COVER_ME, -1, {GOAL_GUARD_SHIP, 101, "Alpha 1", MESSAGE_YES}},
        {SQUAD_ORDER_ENGAGE, -1, {GOAL_ATTACK_ANY, 2, "", MESSAGE_YES}},
    };
    for (const wing_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "order 0x" << std::hex << c.order);
        if (c.target_objnum < 0) {
            target(-1);
        } else {
            target_object(c.target_objnum);
        }
        if (c.order == SQUAD_ORDER_DESTROY_SUBSYS) {
            // Set after the target, since choosing a target in the next row starts again without a
            // subsystem.
            Player_ai->target_subsys = engine;
        }
        clear_goals();
        replies();
        EXPECT_EQ(squadmsg_order_wing(1, c.order, 1, -1), 1);
        for (int shipnum : beta) {
            const std::vector<ai_goal> goals = goals_of(shipnum);
            ASSERT_EQ(goals.size(), 1u) << Ships[shipnum].ship_name;
            EXPECT_EQ(goals[0].mode, c.want.mode);
            EXPECT_EQ(goals[0].submode, c.want.submode);
            EXPECT_EQ(std::string(goals[0].target_name ? goals[0].target_name : ""), c.want.target);
            EXPECT_EQ(goals[0].source, GOAL_SOURCE_ORDER_WING);
        }
        const auto rep = replies();
        // One answer for the whole wing, even though two ships received the goal.
        ASSERT_EQ(rep.size(), 1u);
        EXPECT_EQ(rep[0].first, c.want.reply);
    }
}

TEST_F(SquadOrders, WingOrdersThatAWingCannotTake)
{
    struct wing_case {
        int order;
        // The value returned by the wing order. Capture is refused aloud and returns 1, while the
        // orders that exist for single ships alone return 0 without an answer.
        int returned;
        int reply;  // -1 none
    };
    const wing_case cases[] = {
        {SQUAD_ORDER_CAPTURE, 1, MESSAGE_NO},
        {SQUAD_ORDER_STAY_NEAR_ME, 0, -1},
        {SQUAD_ORDER_KEEP_SAFE_DIST, 0, -1},
        {SQUAD_ORDER_STAY_NEAR_TARGET, 0, -1},
    };
    // A valid enemy target is set for all rows, so a refusal cannot be put down to a missing
    // target.
    target(enemy);
    for (const wing_case &c : cases) {
        SCOPED_TRACE(c.order);
        clear_goals();
        replies();
        EXPECT_EQ(squadmsg_order_wing(1, c.order, 1, -1), c.returned);
        for (int shipnum : beta) {
            EXPECT_TRUE(goals_of(shipnum).empty());
        }
        const auto rep = replies();
        if (c.reply < 0) {
            EXPECT_TRUE(rep.empty());
        } else {
            ASSERT_EQ(rep.size(), 1u);
            EXPECT_EQ(rep[0].first, c.reply);
        }
    }
    // Depart marks the wing as ordered away.
    squadmsg_order_wing(1, SQUAD_ORDER_DEPART, 0, -1);
    EXPECT_TRUE(Wings[1].flags & WF_DEPARTURE_ORDERED);
    // The rows above left the wing without goals, so the first goal found here is the one from the
    // depart order.
    EXPECT_EQ(goals_of(beta[0])[0].mode, GOAL_DEPART);
    EXPECT_EQ(squadmsg_order_wing(-1, SQUAD_ORDER_DEPART, 1, -1), 0);
    // Num_wings is the first index past the wings in use, as MAX_SHIPS is for the ship slots. Both
    // ends of each range are tried, and a bad index returns 0 before any record is read.
    EXPECT_EQ(squadmsg_order_wing(Num_wings, SQUAD_ORDER_DEPART, 1, -1), 0);
    EXPECT_EQ(squadmsg_order_ship(-1, SQUAD_ORDER_DEPART, 1, -1), 0);
    EXPECT_EQ(squadmsg_order_ship(MAX_SHIPS, SQUAD_ORDER_DEPART, 1, -1), 0);
}

TEST_F(SquadOrders, AllFightersSkipsOneShipWingsAndAnswersOnce)
{
    // The ships to be left out each have their own reason: Gamma has a single ship, Hostile is on
    // the other team, and the tanker accepts no orders.
    const std::vector<int> gamma = make_wing("Gamma", 1, 0);
    const std::vector<int> hostile = make_wing("Hostile", 2, 1);
    Ships[tanker].orders_accepted = 0;  // takes no orders
    // A ship in no wing at all. It does get the order, unlike the one ship in Gamma, so the rule
    // is about wings of one and not about single ships.
    const int lone = make_ship("Lone 1", 0, -1, 500.0f, 0.0f);
    target(enemy);
    clear_goals();
    replies();
    squadmsg_order_all_fighters(SQUAD_ORDER_ATTACK, -1);
    for (int shipnum : {alpha[1], alpha[2], beta[0], beta[1], lone}) {
        ASSERT_EQ(goals_of(shipnum).size(), 1u) << Ships[shipnum].ship_name;
        EXPECT_EQ(goals_of(shipnum)[0].mode, GOAL_ATTACK_SHIP);
    }
    // (The player's own ship is in Alpha and shares the wing's goals; its
    // AI does not fly it.)
    for (int shipnum : {gamma[0], hostile[0], tanker}) {
        EXPECT_TRUE(goals_of(shipnum).empty()) << Ships[shipnum].ship_name;
    }
    // The order reaches several wings and a lone ship, yet there is one answer in total and not
    // one for each.
    EXPECT_EQ(replies().size(), 1u);
}

TEST_F(SquadOrders, HotkeySetMembersOnOurTeamTakeTheChosenOrder)
{
    hotkey_node nodes[3] = {};
    // The head of a circular list with links both ways. An empty set has a head that points to
    // itself.
    hotkey_node *head = &Player->hotkey_sets[2];
    const int members[3] = {beta[0], enemy, tanker};
    for (int i = 0; i < 3; i++) {
        // Adds the node at the end, between the last one and the head. For the first node
        // head->prev is the head itself, so the same four links also work on an empty list.
        nodes[i].target_obj = obj_of(members[i]);
        nodes[i].next = head;
        nodes[i].prev = head->prev;
        head->prev->next = &nodes[i];
        head->prev = &nodes[i];
    }
    // Takes out one order and leaves the rest, so the tanker is passed over for this order and not
    // as a ship that takes none.
    Ships[tanker].orders_accepted &= ~SQUAD_ORDER_ENGAGE;

    // Without an order chosen in advance the hotkey is not an order.
    EXPECT_EQ(squadmsg_order_hotkey_set(2), 0);
    EXPECT_EQ(squadmsg_order_hotkey_set(3), 0);  // empty set

    Squadmsg_shortcut_command = SQUAD_ORDER_ENGAGE;
    replies();
    EXPECT_EQ(squadmsg_order_hotkey_set(2), 1);
    EXPECT_EQ(goals_of(beta[0]).size(), 1u);
    // The enemy is in the set but on another team, so being in the set is not enough to be given
    // an order.
    EXPECT_TRUE(goals_of(enemy).empty());
    EXPECT_TRUE(goals_of(tanker).empty());
    EXPECT_EQ(replies().size(), 1u);
    // The nodes are local to this test. The sets have to be emptied before it returns, or the
    // player's list would keep pointers to memory that is gone.
    hotkey_reset();
    // The chosen order is global, so it is set back to none for the tests that follow.
    Squadmsg_shortcut_command = -1;
}

// The history names the goal's own target: orders that take none are
// recorded without one, whatever the player has targeted when giving them.
TEST_F(SquadOrders, TheHistoryNamesTheOrdersOwnTarget)
{
    target(enemy);
    // The names are the texts under which the history is asked for an order, so they have to match
    // the names of the orders and not those of the constants.
    const struct {
        int order;
        const char *name;
    } untargeted[] = {
        {SQUAD_ORDER_ENGAGE, "Engage enemy"},
        {SQUAD_ORDER_FORM_ON_WING, "Form on my wing"},
        {SQUAD_ORDER_COVER_ME, "Cover me"},
    };
    for (const auto &u : untargeted) {
        SCOPED_TRACE(u.name);
        squadmsg_order_ship(alpha[1], u.order, 0, -1);
        // A null target asks for an entry without a target. The second query shows that the enemy,
        // targeted throughout, was not written into the entry.
        EXPECT_EQ(squadmsg_order_was_given("Alpha 2", u.name, nullptr), 1);
        EXPECT_EQ(squadmsg_order_was_given("Alpha 2", u.name, "Enemy 1"), 0);
    }
    // An order that takes the target names it.
    squadmsg_order_ship(alpha[2], SQUAD_ORDER_DISABLE, 0, -1);
    EXPECT_EQ(squadmsg_order_was_given("Alpha 3", "Disable my target", "Enemy 1"), 1);
    target(-1);
}

TEST_F(SquadOrders, TheHistoryKeepsTheLast160ShipOrders)
{
    target(enemy);
    // The first two entries are one with a target and one without. The queries below vary ship,
    // order and target one at a time against them.
    squadmsg_order_ship(alpha[1], SQUAD_ORDER_ATTACK, 0, -1);
    target(-1);
    squadmsg_order_ship(alpha[2], SQUAD_ORDER_FORM_ON_WING, 0, -1);
    EXPECT_EQ(squadmsg_order_was_given("Alpha 2", "Destroy my target", "Enemy 1"), 1);
    // Matching ignores upper and lower case, and an order can be found under more than one name.
    EXPECT_EQ(squadmsg_order_was_given("alpha 2", "attack my target", "enemy 1"), 1);  // the old name
    // Null stands for "no target" and not for "any target", so an entry that names the enemy does
    // not match.
    EXPECT_EQ(squadmsg_order_was_given("Alpha 2", "Destroy my target", nullptr), 0);
    EXPECT_EQ(squadmsg_order_was_given("Alpha 3", "Destroy my target", "Enemy 1"), 0);
    EXPECT_EQ(squadmsg_order_was_given("Alpha 3", "Form on my wing", nullptr), 1);
    EXPECT_EQ(squadmsg_order_was_given("Alpha 3", "Form on my wing", "Enemy 1"), 0);
    EXPECT_EQ(squadmsg_order_was_given("Alpha 3", "no such order", nullptr), 0);
    EXPECT_EQ(squadmsg_order_was_given("Nobody", "Form on my wing", nullptr), 0);
    const int names = Num_anchor_names;
    EXPECT_EQ(squadmsg_order_was_given("Stranger", "Depart", "Other"), 0);
    // The query used names that are not known. It must look them up without registering them, or
    // each question would make the table grow.
    EXPECT_EQ(Num_anchor_names, names);  // a query adds no names

    // A refused order reached the order step too: it is recorded.
    target(alpha[2]);
    squadmsg_order_ship(alpha[1], SQUAD_ORDER_ATTACK, 0, -1);
    EXPECT_EQ(squadmsg_order_was_given("Alpha 2", "Destroy my target", "Alpha 3"), 0);

    // 160 more orders push the first two out.
    target(-1);
    // As many orders as the history can hold, so each earlier entry has to make room. They all go
    // to Beta 1, so none of them can be mistaken for the two entries asked for below.
    for (int i = 0; i < SQUADMSG_HISTORY_MAX; i++) {
        squadmsg_order_ship(beta[0], SQUAD_ORDER_COVER_ME, 0, -1);
    }
    EXPECT_EQ(squadmsg_order_was_given("Alpha 2", "Destroy my target", "Enemy 1"), 0);
    EXPECT_EQ(squadmsg_order_was_given("Alpha 3", "Form on my wing", nullptr), 0);
    EXPECT_EQ(squadmsg_order_was_given("Beta 1", "Cover me", nullptr), 1);
}

// ---------------------------------------------------------------- reinforcements

class SquadReinforcements : public SquadWorld {
protected:
    void SetUp() override
    {
        SquadWorld::SetUp();
        // A failed assertion in the base set-up just returns from that function. Without this
        // check the code below would go on with a world that is only half built.
        if (HasFatalFailure()) {
            return;
        }
        // "Delta", a wing waiting as a reinforcement of team 0.
        delta = Num_wings++;
        wing_record *w = &Wings[delta];
        *w = wing_record();
        std::snprintf(w->name, sizeof(w->name), "%s", "Delta");
        w->ships_per_wave = 1;  // "Delta 1", as its "$Ships:" list would give
        w->flags = WF_REINFORCEMENT;
        // -1 means that there is no cue, so the arrival is not tied to a condition until a test
        // sets one.
        w->arrival_cue = -1;
        w->arrival_delay = 0;
        // Entry 0 can be called twice and has no delay of its own. Entry 1 can be called once and
        // waits 7 s. Tests refer to them by these positions, so the order of the two calls
        // matters.
        add_reinforcement("Delta", 2, 0);
        add_reinforcement("Delta", 1, 7);  // a second entry of the same wing
        // Its ships wait in the arrival list.
        Num_parse_objects = 0;
        // An empty circular list is one whose head points to itself both ways. This drops whatever
        // was linked before.
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        parse_object *pobj = &Parse_objects[Num_parse_objects++];
        *pobj = parse_object();
        std::snprintf(pobj->name, sizeof(pobj->name), "%s", "Delta 1");
        // The wing record holds no ships yet, so this waiting ship and its team are what tell to
        // whom the reinforcement belongs.
        pobj->wing = delta;
        pobj->team = 0;
        pobj->arrival_cue = -1;
        mission_create_initial_ship(pobj);
    }
    void TearDown() override
    {
        // The waiting ship is unlinked and the count cleared before the base class tears the world
        // down, so the next test finds no leftover arrival.
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        Num_parse_objects = 0;
        SquadWorld::TearDown();
    }
    void add_reinforcement(const char *name, int uses, int delay)
    {
        reinforcement &r = Reinforcements[Num_reinforcements++];
        r = reinforcement();
        std::snprintf(r.name, sizeof(r.name), "%s", name);
        r.uses = uses;
        r.num_used = 0;
        r.arrival_delay = delay;
        // The entry is available at once, so no event of a mission is needed before it can be
        // called.
        r.flags = REINFORCEMENT_AVAILABLE;
    }
    int delta = -1;
};

TEST_F(SquadReinforcements, CountsFollowTeamUsesAndTheArrivalCue)
{
    // The counts below depend on the team being found through the waiting ship, so this is checked
    // first.
    ASSERT_EQ(reinforcement_get_team(0), 0);
    EXPECT_EQ(squadmsg_count_reinforcements(0), 2);
    EXPECT_EQ(squadmsg_count_reinforcements(1), 0);
    Reinforcements[0].num_used = 2;
    // Entry 0 has used both of its calls and is no longer offered. Entry 1 of the same wing keeps
    // its own count and remains.
    EXPECT_EQ(squadmsg_count_reinforcements(0), 1);

    // A wing whose arrival can never come true is not offered.
    Reinforcements[0].num_used = 0;
    sexp_init();
    const int cue = sexp_build_node("or", SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, -1);
    ASSERT_GE(cue, 0);
    Wings[delta].arrival_cue = cue;
    // The result is written straight into the node, so nothing has to be evaluated. The cue
    // belongs to the wing, so both entries disappear together, and both return once the result is
    // open again.
    Sexp_nodes[cue].value = SEXP_STICKY_FALSE;
    EXPECT_EQ(squadmsg_count_reinforcements(0), 0);
    Sexp_nodes[cue].value = SEXP_RESULT_UNKNOWN;
    EXPECT_EQ(squadmsg_count_reinforcements(0), 2);
}

TEST_F(SquadReinforcements, CallingAWingStartsItsArrivalTimerAndLogsIt)
{
    // Fixes the clock at 10 s, so that the arrival stamp can be compared exactly.
    timestamp_set_ticker(10000);
    squadmsg_send_reinforcement(1);  // 7 s delay
    EXPECT_FALSE(Wings[delta].flags & WF_REINFORCEMENT);
    // The call moves the wing from waiting to arriving. The second flag keeps the fact that it
    // came as a reinforcement.
    EXPECT_TRUE(Wings[delta].flags & WF_BECOMES_REINFORCEMENT);
    // After the call the field holds the moment of arrival and no longer a length of time: 10000 +
    // 7 * 1000 = 17000.
    EXPECT_EQ(Wings[delta].arrival_delay, 10000 + 7000);
    EXPECT_EQ(Reinforcements[1].num_used, 1);
    EXPECT_TRUE(mission_log_get_time(LOG_PLAYER_CALLED_FOR_REINFORCEMENT, "Delta", nullptr, nullptr));

    // Without a delay of its own it comes in 3 to 5 seconds.
    for (int i = 0; i < 20; i++) {
        // A call takes this flag off, so it is put back to make the wing callable again in each
        // round.
        Wings[delta].flags = WF_REINFORCEMENT;
        squadmsg_send_reinforcement(0);
        const int wait = Wings[delta].arrival_delay - 10000;
        EXPECT_GE(wait, 3000);
        EXPECT_LE(wait, 5000);
        // The wait is in whole seconds, so 3000, 4000 and 5000 are the possible values.
        EXPECT_EQ(wait % 1000, 0);
    }
    // A bad index changes nothing.
    const int used = Reinforcements[0].num_used;
    squadmsg_send_reinforcement(-1);
    squadmsg_send_reinforcement(Num_reinforcements);
    // The three bad indexes lie below the list, just past the entries in use, and past the whole
    // array.
    squadmsg_send_reinforcement(MAX_REINFORCEMENTS + 3);
    EXPECT_EQ(Reinforcements[0].num_used, used);
}

// ---------------------------------------------------------------- server

class SquadServer : public SquadWorld {
protected:
    void SetUp() override
    {
        SquadWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        game_mode = GM_MULTIPLAYER;
        // Player 0 is this machine and holds the server flag, so orders are carried out here and
        // are not sent on.
        local_net_player = &net_players[0];
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        net_players[0].state = NETPLAYER_STATE_IN_MISSION;
        net_players[0].objnum = Ships[alpha[0]].objnum;
        net_players[0].pilot = &Players[0];
        // The client flies Beta 1.
        net_players[1].flags = NPF_CONNECTED;
        net_players[1].state = NETPLAYER_STATE_IN_MISSION;
        // The client's ship is what gives it a team and an AI record, and both are needed to judge
        // its orders.
        net_players[1].objnum = Ships[beta[0]].objnum;
        obj_of(beta[0])->flags |= OBJ_FLAG_PLAYER_SHIP;
        // A client names its target by net signature, because object numbers can differ between
        // machines. The tests use 77 for the enemy and 78 for the tanker.
        obj_of(enemy)->net_signature = 77;
        obj_of(tanker)->net_signature = 78;
    }
    // Every goal of every ship and wing, as a count.
    int goal_count()
    {
        int n = 0;
        for (int i = 0; i < MAX_SHIPS; i++) {
            // Slots without an object or an AI record have no goals to read and are skipped.
            if (Ships[i].objnum >= 0 && Ships[i].ai_index >= 0) {
                n += (int)goals_of(i).size();
            }
        }
        return n;
    }
};

TEST_F(SquadServer, AClientOrderIsCarriedOutWithTheTargetItSaw)
{
    ai_info *client_ai = ai_of(beta[0]);
    // The client's record on the server has no target, so the enemy named in the goal must come
    // from the signature sent with the order.
    client_ai->target_obj = -1;
    EXPECT_EQ(squadmsg_process_client_order(1, SQUAD_ORDER_KIND_SHIP, alpha[1], SQUAD_ORDER_ATTACK, 77, -1), 1);
    ASSERT_EQ(goals_of(alpha[1]).size(), 1u);
    EXPECT_STREQ(goals_of(alpha[1])[0].target_name, "Enemy 1");
    EXPECT_EQ(client_ai->target_obj, -1);  // restored afterwards

    // With a subsystem of the target.
    clear_goals();
    // Wing 0 is Alpha, and the last argument is the index of a subsystem of the target. The
    // subsystem is set for this order alone: the client's record must be without one again
    // afterwards.
    EXPECT_EQ(squadmsg_process_client_order(1, SQUAD_ORDER_KIND_WING, 0, SQUAD_ORDER_DESTROY_SUBSYS, 77, 0), 1);
    ASSERT_EQ(goals_of(alpha[1]).size(), 1u);
    EXPECT_EQ(goals_of(alpha[1])[0].mode, GOAL_ATTACK_SUBSYS);
    EXPECT_EQ(client_ai->target_subsys, nullptr);

    clear_goals();
    // Signature 0 stands for no target, which is enough for an order to engage at will.
    EXPECT_EQ(squadmsg_process_client_order(1, SQUAD_ORDER_KIND_ALL, 0, SQUAD_ORDER_ENGAGE, 0, -1), 1);
    EXPECT_FALSE(goals_of(alpha[1]).empty());

    // Local orders on the server are not client orders: no history entry.
    EXPECT_EQ(squadmsg_order_was_given("Alpha 2", "Destroy my target", "Enemy 1"), 0);
}

TEST_F(SquadServer, ForgedClientOrdersAreDropped)
{
    // The new wing is put at the end of the list, so the rows below reach it as Num_wings - 1.
    const int enemy_wing = make_wing("Hostile", 2, 1)[0];
    (void)enemy_wing;
    const int no_orders = make_ship("Quiet 1", 0, -1, 900.0f, 0.0f);
    Ships[no_orders].orders_accepted = 0;
    // Alpha 3 is flown by a third player.
    net_players[2].flags = NPF_CONNECTED;
    net_players[2].objnum = Ships[alpha[2]].objnum;
    obj_of(alpha[2])->flags |= OBJ_FLAG_PLAYER_SHIP;

    struct forged {
        const char *what;
        // The arguments in the order in which the client sends them. The kinds used below are 1
        // for a ship, 2 for a wing and 4 for a reinforcement.
        int sender, kind, index, order, sig, subsys;
    };
    const int A2 = alpha[1];
    // Sender 1 ordering Alpha 2 to attack signature 77 is accepted in the test above. Most rows
    // change one part of that order, so the refusal can be put down to that part. An order is a
    // single bit, which is why two valid orders joined together are refused as well.
    const forged cases[] = {
        {"unknown sender", 7, 1, A2, SQUAD_ORDER_ATTACK, 77, -1},
        {"sender out of range", 12, 1, A2, SQUAD_ORDER_ATTACK, 77, -1},
        {"negative sender", -1, 1, A2, SQUAD_ORDER_ATTACK, 77, -1},
        {"kind 0", 1, 0, A2, SQUAD_ORDER_ATTACK, 77, -1},
        {"kind 5", 1, 5, A2, SQUAD_ORDER_ATTACK, 77, -1},
        {"no order", 1, 1, A2, 0, 77, -1},
        {"two orders", 1, 1, A2, SQUAD_ORDER_ATTACK | SQUAD_ORDER_DISABLE, 77, -1},
        {"unknown bit", 1, 1, A2, 0x10000, 77, -1},
        {"negative order", 1, 1, A2, -1, 77, -1},
        {"order with a reinforcement", 1, 4, 0, SQUAD_ORDER_ATTACK, 0, -1},
        {"ship index below", 1, 1, -1, SQUAD_ORDER_ATTACK, 77, -1},
        {"ship index above", 1, 1, MAX_SHIPS, SQUAD_ORDER_ATTACK, 77, -1},
        {"free ship slot", 1, 1, MAX_SHIPS - 1, SQUAD_ORDER_ATTACK, 77, -1},
        {"enemy ship", 1, 1, enemy, SQUAD_ORDER_ATTACK, 78, -1},
        {"ship refusing the order", 1, 1, no_orders, SQUAD_ORDER_ATTACK, 77, -1},
        {"ship of another player", 1, 1, alpha[2], SQUAD_ORDER_ATTACK, 77, -1},
        {"wing index below", 1, 2, -1, SQUAD_ORDER_ATTACK, 77, -1},
        {"wing index above", 1, 2, Num_wings, SQUAD_ORDER_ATTACK, 77, -1},
        {"enemy wing", 1, 2, Num_wings - 1, SQUAD_ORDER_ATTACK, 78, -1},
        {"reinforcement index", 1, 4, 0, 0, 0, -1},
        {"reinforcement index below", 1, 4, -1, 0, 0, -1},
        {"subsystem past the list", 1, 1, A2, SQUAD_ORDER_DESTROY_SUBSYS, 77, 2},
        {"subsystem far past the list", 1, 1, A2, SQUAD_ORDER_DESTROY_SUBSYS, 77, 100000},
        {"negative subsystem", 1, 1, A2, SQUAD_ORDER_DESTROY_SUBSYS, 77, -7},
        {"subsystem without a target", 1, 1, A2, SQUAD_ORDER_DESTROY_SUBSYS, 0, 0},
    };
    for (const forged &c : cases) {
        SCOPED_TRACE(c.what);
        clear_goals();
        replies();
        // Kept for comparison, since an order can also leave its mark on a wing's flags, as a
        // departure does, without giving a goal.
        const int wing_flags = Wings[1].flags;
        EXPECT_EQ(squadmsg_process_client_order(c.sender, c.kind, c.index, c.order, c.sig, c.subsys), 0);
        EXPECT_EQ(goal_count(), 0);
        // A dropped order is not answered either, unlike one refused because of its target.
        EXPECT_TRUE(replies().empty());
        EXPECT_EQ(Wings[1].flags, wing_flags);
    }

    // A participant that is not connected any more, or has no ship.
    net_players[1].flags = 0;
    EXPECT_EQ(squadmsg_process_client_order(1, 1, A2, SQUAD_ORDER_ATTACK, 77, -1), 0);
    // Connected again, so that the missing ship is the one reason left for the next refusal.
    net_players[1].flags = NPF_CONNECTED;
    net_players[1].objnum = -1;
    EXPECT_EQ(squadmsg_process_client_order(1, 1, A2, SQUAD_ORDER_ATTACK, 77, -1), 0);
    EXPECT_EQ(goal_count(), 0);

    // Only a server takes client orders.
    net_players[1].objnum = Ships[beta[0]].objnum;
    // The client is complete again and the order itself is valid. What is missing now is the
    // server flag of this machine.
    net_players[0].flags = NPF_CONNECTED;
    EXPECT_EQ(squadmsg_process_client_order(1, 1, A2, SQUAD_ORDER_ATTACK, 77, -1), 0);
    EXPECT_EQ(goal_count(), 0);
}

}  // namespace

TEST_F(SquadServer, OrdersFromANetPlayerOutOfRangeOrFromAClientGiveNoGoalHere)
{
    target(enemy);
    clear_goals();
    // MAX_NET_PLAYERS is the first number past the player list, so there is no player whose target
    // could be used. The goal count shows that the order stopped there.
    EXPECT_EQ(squadmsg_order_ship(alpha[1], SQUAD_ORDER_ATTACK, 1, MAX_NET_PLAYERS), 0);
    EXPECT_EQ(squadmsg_order_wing(1, SQUAD_ORDER_ATTACK, 1, MAX_NET_PLAYERS), 0);
    EXPECT_EQ(goal_count(), 0);

    // The server itself carries its orders out.
    EXPECT_EQ(squadmsg_order_ship(alpha[1], SQUAD_ORDER_ATTACK, 0, -1), 0);
    // The return value is 0 here too, although the order was carried out, so the goal is the proof
    // and not the value returned.
    EXPECT_EQ(goal_count(), 1);

    // On a client the orders go to the server instead.
    clear_goals();
    // Without the server flag this machine counts as a client, which the next line makes sure of.
    // The same orders as above then leave no goal in the local world.
    net_players[0].flags = NPF_CONNECTED;
    ASSERT_TRUE(multi_is_client());
    EXPECT_EQ(squadmsg_order_ship(alpha[1], SQUAD_ORDER_ATTACK, 1, -1), 0);
    EXPECT_EQ(squadmsg_order_wing(1, SQUAD_ORDER_ATTACK, 1, -1), 0);
    EXPECT_EQ(goal_count(), 0);
}
