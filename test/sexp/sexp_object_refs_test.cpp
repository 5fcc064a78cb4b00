// Object references, the distances to them and the operators built on them,
// through the real evaluator in a small mission world; then the shared
// support routines: facing, message senders, bank ammunition, vanishing.
#include "globalincs/frameclock.h"
#include "sexp/sexp_world_fixture.h"

#include "hud/hudtarget.h"
#include "math/vecmat.h"
#include "mission/missionmessage.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/objectdock.h"
#include "sexp/sexp_support.h"
#include "support/net_pair.h"
#include "support/net_state.h"
#include "support/recording_transport.h"
#include "weapon/weapon.h"
#include "sexp/sexp_internal.h"

#include <cmath>

namespace {

// Every test starts from the inherited mission world with a freshly initialised evaluator and no
// player ship. A test either passes a formula as text through eval() or calls the support routines
// directly, then checks the global tables the evaluator works on: Ships, obj_array, Parse_objects
// and Sexp_nodes. Within a test nothing is undone between steps. A mission log entry, a changed
// team or a filled bank stays in force for the lines after it, so the order of steps matters.
class SexpObjectRefsTest : public sexpworld::SexpWorldTest {
protected:
    void SetUp() override
    {
        // The base class has to run first: enemy1 and the Parse_objects list used below come from
        // its world, and nothing here creates them.
        sexpworld::SexpWorldTest::SetUp();
        sexp_init();
        // A player's ship in the pair changes which surface a distance is measured to, so a
        // pointer left over from elsewhere would change the expected numbers.
        player_obj = nullptr;
        // Enemy 1 lies across the line between the ships, so the distance to
        // its surface differs from the distance to Alpha 1's.
        matrix across;
        angles a = {0.0f, 0.0f, VM_PI / 2.0f};  // a quarter turn of heading
        matrix_from_angles(&across, &a);
        obj_array[enemy1].orient = across;
        for (int i = 0; i < Num_parse_objects; i++) {
            if (!strcmp(Parse_objects[i].name, "Beta 1")) {
                beta = &Parse_objects[i];
            }
        }
    }
    void TearDown() override
    {
        // The distance test points player_obj at Alpha 1. It is cleared before the base class
        // takes the world down, so the global does not go on pointing at a ship of a finished
        // mission.
        player_obj = nullptr;
        sexpworld::SexpWorldTest::TearDown();
    }
    // The result of a formula, or the code the evaluator recorded in its
    // node for a distance it cannot give (not yet, never).
    int eval(const std::string &text)
    {
        int node = read(text);
        EXPECT_GE(node, 0) << text;
        int r = sexp_eval(node);
        // Read after the evaluation, because the evaluator stores the code in the node while it
        // works. The return value alone does not tell a distance from a missing one.
        int code = Sexp_nodes[node].value;
        return (code == SEXP_RESULT_NOT_YET || code == SEXP_RESULT_NEVER) ? code : r;
    }
    // Returns the reference by value, so that a test can check a field in one expression. The
    // pointers inside it lead into the live tables (obj_array, Ships, Wings, Parse_objects), not
    // to copies.
    static sexp_object_ref resolve(const char *name)
    {
        sexp_object_ref ref;
        sexp_resolve_object_ref(&ref, name);
        return ref;
    }
    // The mission file's entry for Beta 1, which has no ship yet. Operators that reach a waiting
    // ship change this entry, so the tests check team and alt_type here.
    parse_object *beta = nullptr;
};

TEST_F(SexpObjectRefsTest, NamesResolveToTheirKinds)
{
    struct ref_row {
        const char *name;
        int kind;
    };
    // Case is ignored in all kinds of names. The number after the colon of a waypoint counts from
    // 1: the path has three points, so "Nav Path:3" is the last, "Nav Path:4" is nothing, and the
    // path's name without a number is nothing either.
    const ref_row rows[] = {
        {"Alpha 1", SEXP_REF_SHIP},
        {"ALPHA 2", SEXP_REF_SHIP},
        {"Beta 1", SEXP_REF_NOT_ARRIVED},
        {"alpha", SEXP_REF_WING},
        {"<any Hostile>", SEXP_REF_TEAM},
        {"<ANY friendly>", SEXP_REF_TEAM},
        {"<any Neutral>", SEXP_REF_NONE},
        {"<any Rebel>", SEXP_REF_NONE},
        {"Nav Path:1", SEXP_REF_WAYPOINT},
        {"nav path:3", SEXP_REF_WAYPOINT},
        {"Nav Path:4", SEXP_REF_NONE},
        {"Nav Path", SEXP_REF_NONE},
        {"Nobody", SEXP_REF_NONE},
    };
    for (const ref_row &row : rows) {
        EXPECT_EQ(resolve(row.name).kind, row.kind) << row.name;
    }
    EXPECT_EQ(resolve(nullptr).kind, SEXP_REF_NONE);

    sexp_object_ref ship = resolve("Alpha 1");
    EXPECT_EQ(ship.object, &obj_array[alpha1]);
    EXPECT_EQ(ship.ship, &Ships[shipnum(alpha1)]);
    // A reference to a named ship belongs to no team reference, which is marked by -1 and not by a
    // value that could be a team's index.
    EXPECT_EQ(ship.team, -1);
    sexp_object_ref wing = resolve("Alpha");
    EXPECT_EQ(wing.wing, &Wings[0]);
    // A wing reference also carries a ship, its leader, which is Alpha 1 here.
    EXPECT_EQ(wing.ship, &Ships[shipnum(alpha1)]);
    sexp_object_ref team = resolve("<any Hostile>");
    EXPECT_EQ(team.team, iff_lookup_by_name("Hostile"));
    EXPECT_EQ(team.object, &obj_array[enemy1]);
    EXPECT_EQ(resolve("Beta 1").parse_object, beta);
    sexp_object_ref point = resolve("Nav Path:2");
    // Stops the test here, since the next line reads through the pointer.
    ASSERT_NE(point.object, nullptr);
    EXPECT_FLOAT_EQ(point.object->pos.x, 100.0f);
    // A waypoint is an object in its own right, so both fields lead to the same one.
    EXPECT_EQ(point.waypoint, point.object);
}

// The steps use different names on purpose: an entry logged for one name would otherwise decide
// the answer of a later step.
TEST_F(SexpObjectRefsTest, TheLogIsAskedFirstAndAWingNeedsItsLeader)
{
    // A ship destroyed earlier stays gone though a ship of its name is here.
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Enemy 1", nullptr, -1);
    EXPECT_EQ(resolve("Enemy 1").kind, SEXP_REF_GONE);
    mission_log_add_entry(LOG_WING_DEPARTED, "Gamma", nullptr, -1);
    EXPECT_EQ(resolve("Gamma").kind, SEXP_REF_GONE);
    // A ship named like a team reference of no team is found as a ship.
    EXPECT_GE(world.create_ship("Test Fighter", {0.0f, 500.0f, 0.0f}, nullptr, 0, "<any Rebel>"), 0);
    EXPECT_EQ(resolve("<any Rebel>").kind, SEXP_REF_SHIP);
    // The leader's slot is empty: nothing, though Alpha 2 is present.
    Wings[0].special_ship = 2;
    // Index 2 is past the two ships present in Alpha, so there is no leader to find, and the
    // lookup does not fall back on another member.
    EXPECT_EQ(resolve("Alpha").kind, SEXP_REF_NONE);
}

TEST_F(SexpObjectRefsTest, DistancesBetweenShipsWingsTeamsAndPoints)
{
    object *a1 = &obj_array[alpha1];
    object *e1 = &obj_array[enemy1];
    // Between two ships: to the surface of the other one.
    const int to_enemy = (int)hud_target_distance(e1, a1);
    // The first argument is the object whose surface is measured to, the second the point it is
    // measured from. The operator takes them the other way round: its second name is the target.
    const int to_alpha = (int)hud_target_distance(a1, e1);
    // If both numbers were equal, the checks below could not tell one order of names from the
    // other. The quarter turn given to Enemy 1 in SetUp keeps them apart.
    ASSERT_NE(to_enemy, to_alpha);
    EXPECT_EQ(eval("( distance \"Alpha 1\" \"Enemy 1\" )"), to_enemy);
    EXPECT_EQ(eval("( distance \"Enemy 1\" \"Alpha 1\" )"), to_alpha);
    // With the player's ship in the pair the same surface either way round.
    player_obj = a1;
    // Alpha 1 is now the player's ship, so this formula, which gave to_enemy a moment ago, gives
    // the distance to Alpha 1's own surface.
    EXPECT_EQ(eval("( distance \"Alpha 1\" \"Enemy 1\" )"), to_alpha);
    EXPECT_EQ(eval("( distance \"Enemy 1\" \"Alpha 1\" )"), to_alpha);
    player_obj = nullptr;

    // A wing counts its nearest ship; a team its nearest ship of the team.
    const int to_alpha2 = (int)hud_target_distance(&obj_array[alpha2], e1);
    // Alpha 2 is the nearer of the two wing members, so the wing's distance equals the distance to
    // that ship alone.
    EXPECT_EQ(eval("( distance \"Enemy 1\" \"Alpha\" )"), to_alpha2);
    EXPECT_EQ(eval("( distance \"Alpha\" \"Enemy 1\" )"), (int)hud_target_distance(e1, &obj_array[alpha2]));
    // With a team on both sides the nearest pair counts, Enemy 1 and Alpha 2. The surface is still
    // that of the second name's ship, hence to_alpha2.
    EXPECT_EQ(eval("( distance \"<any Hostile>\" \"<any Friendly>\" )"), to_alpha2);
    // A waypoint measures centre to centre.
    vec3d point = {100.0f, 0.0f, 0.0f};
    // The expected value uses the same vec3d_dist_quick and the same cut to a whole number, so
    // rounding cannot make the two differ.
    EXPECT_EQ(eval("( distance \"Alpha 1\" \"Nav Path:2\" )"), (int)vec3d_dist_quick(&a1->pos, &point));
    EXPECT_EQ(sexp_distance_to_ref(a1, &static_cast<const sexp_object_ref &>(resolve("Nav Path:2"))),
              (int)vec3d_dist_quick(&a1->pos, &point));

    // Not yet, and never.
    EXPECT_EQ(eval("( distance \"Alpha 1\" \"Beta 1\" )"), SEXP_RESULT_NOT_YET);
    EXPECT_EQ(eval("( distance \"Beta 1\" \"Alpha 1\" )"), SEXP_RESULT_NOT_YET);
    EXPECT_EQ(eval("( distance \"Alpha 1\" \"<any Neutral>\" )"), SEXP_RESULT_NOT_YET);
    sexp_object_ref none = resolve("Nobody");
    EXPECT_EQ(sexp_distance_to_ref(a1, &none), SEXP_RESULT_NOT_YET);
    sexp_object_ref ship = resolve("Enemy 1");
    // Without an object to measure from, the answer is not yet, even though the reference itself
    // is a present ship.
    EXPECT_EQ(sexp_distance_to_ref(nullptr, &ship), SEXP_RESULT_NOT_YET);
    // The ship itself is still in the world. The log entry alone turns its distance into never, as
    // in the lookup of names.
    mission_log_add_entry(LOG_SHIP_DEPARTED, "Alpha 2", nullptr, -1);
    EXPECT_EQ(eval("( distance \"Enemy 1\" \"Alpha 2\" )"), SEXP_RESULT_NEVER);
    // Never outweighs not yet: Alpha 2 has left for good, so it no longer matters that Beta 1 may
    // still arrive.
    EXPECT_EQ(eval("( distance \"Alpha 2\" \"Beta 1\" )"), SEXP_RESULT_NEVER);
}

TEST_F(SexpObjectRefsTest, DistanceToASubsystem)
{
    ship *a1 = &Ships[shipnum(alpha1)];
    ship_subsys *weapons = nullptr;
    // The list is circular and the ship's own subsys_list member is its head, so the walk ends
    // when it comes back to that address and not at a null pointer.
    for (ship_subsys *ss = a1->subsys_list.next; ss != &a1->subsys_list; ss = ss->next) {
        if (!strcmp(ss->system_info->name, "weapons")) {
            weapons = ss;
        }
    }
    ASSERT_NE(weapons, nullptr);
    vec3d pos;
    hud_subsys_world_pos(&obj_array[alpha1], weapons, &pos);
    // Subsystem names are matched loosely: "Weapon" finds the one called "weapons" in the table.
    // The distance runs from the subsystem's place in the world to the other ship's centre, not to
    // its surface.
    EXPECT_EQ(eval("( distance-ship-subsystem \"Enemy 1\" \"Alpha 1\" \"Weapon\" )"),
              (int)vec3d_dist_quick(&pos, &obj_array[enemy1].pos));
    // The third point has index 2 in the list, since names count from 1 and the array from 0.
    EXPECT_EQ(eval("( distance-ship-subsystem \"Nav Path:3\" \"Alpha 1\" \"weapons\" )"),
              (int)vec3d_dist_quick(&pos, &Waypoint_lists[0].waypoints[2]));
    // Either ship may be the waiting one; this line and the next try both places.
    EXPECT_EQ(eval("( distance-ship-subsystem \"Enemy 1\" \"Beta 1\" \"weapons\" )"), SEXP_RESULT_NOT_YET);
    EXPECT_EQ(eval("( distance-ship-subsystem \"Beta 1\" \"Alpha 1\" \"weapons\" )"), SEXP_RESULT_NOT_YET);

    // A subsystem the ship does not have (after a class change): a warning
    // and not yet, instead of ending the program.
    world.warnings().clear();
    EXPECT_EQ(eval("( distance-ship-subsystem \"Enemy 1\" \"Alpha 1\" \"bridge\" )"), SEXP_RESULT_NOT_YET);
    EXPECT_TRUE(world.warnings().contains("sexp_get_subsystem_world_pos could not find subsystem 'bridge'"))
        << world.warnings().joined();

    // Logged last, because from here on Alpha 1 counts as gone and the checks above would answer
    // never.
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Alpha 1", nullptr, -1);
    EXPECT_EQ(eval("( distance-ship-subsystem \"Enemy 1\" \"Alpha 1\" \"weapons\" )"), SEXP_RESULT_NEVER);
}

TEST_F(SexpObjectRefsTest, ChangeIffReachesShipsWingsAndWaitingShips)
{
    const int hostile = iff_lookup_by_name("Hostile");
    const int friendly = iff_lookup_by_name("Friendly");
    // Beta 1 waits as a member of wing Alpha.
    beta->wing = 0;
    EXPECT_EQ(eval("( change-iff \"Hostile\" \"Alpha\" )"), 1);
    EXPECT_EQ(Ships[shipnum(alpha1)].team, hostile);
    EXPECT_EQ(Ships[shipnum(alpha2)].team, hostile);
    // Beta 1 has no ship to change, so the wing's new team has to show in its mission file entry.
    EXPECT_EQ(beta->team, hostile);

    // A name that is found nowhere is passed over, and the names listed beside it still take
    // effect.
    EXPECT_EQ(eval("( change-iff \"Friendly\" \"Enemy 1\" \"Beta 1\" \"Nobody\" )"), 1);
    EXPECT_EQ(Ships[shipnum(enemy1)].team, friendly);
    EXPECT_EQ(beta->team, friendly);
    // Beta 1 is a member of Alpha, yet changing it alone leaves the rest of the wing hostile.
    EXPECT_EQ(Ships[shipnum(alpha1)].team, hostile);

    // An unknown team changes nobody.
    EXPECT_EQ(eval("( change-iff \"Rebel\" \"Enemy 1\" )"), 1);
    EXPECT_EQ(Ships[shipnum(enemy1)].team, friendly);
}

TEST_F(SexpObjectRefsTest, OnTheServerTheNewTeamAndBankAmmunitionReachTheClients)
{
    testutil::SavedNetState saved;
    testutil::RecordingTransport transport;
    // The two bytes differ, so a packet written in the wrong byte order would be noticed below.
    obj_array[alpha1].net_signature = 0x0123;
    testutil::net_pair_become(true);
    const int hostile = iff_lookup_by_name("Hostile");
    ship *alpha = &Ships[shipnum(alpha1)];
    EXPECT_EQ(eval("( change-iff \"Hostile\" \"Alpha 1\" )"), 1);
    sexp_set_secondary_ammo(shipnum(alpha1), 0, 1, -1, 1);
    // Flushed once, after both calls, so the two packets are expected together in one transmission
    // and in the order of the calls.
    multi_flush_send_buffers();
    ASSERT_EQ(transport.sent().size(), 1u);
    const std::vector<ubyte> sent = transport.sent()[0].bytes;
    // Together 32 bytes. The test stops on any other size, because the checks below read fixed
    // offsets: the second packet starts at 7, right after the first.
    ASSERT_EQ(sent.size(), 7u + 25u) << "SHIP_IFF_CHANGE, then BANK_AMMO";
    EXPECT_EQ(sent[0], 0xEC);
    // The low byte comes first: 0x23 and then 0x01 shifted up by 8 make 0x0123.
    EXPECT_EQ(sent[1] | (sent[2] << 8), 0x0123);
    EXPECT_EQ(sent[3], hostile);
    EXPECT_EQ(sent[7], 0xF1);

    // The client, whose ship still has its old team and full bank, follows.
    testutil::net_pair_become(false);
    // Both ends share one Ships table in this process, so the server's changes are already in it.
    // They are put back first; otherwise the checks would pass without the packets being read.
    alpha->team = iff_lookup_by_name("Friendly");
    alpha->weapons.secondary_bank_ammo[0] = 5;
    const net_addr from = net_players[1].addr;
    multi_process_packet_buffer(sent.data(), (int)sent.size(), &from, 1);
    EXPECT_EQ(alpha->team, hostile);
    EXPECT_EQ(alpha->weapons.secondary_bank_ammo[0], 1);
}

TEST_F(SexpObjectRefsTest, AlternateNamesAndTheClassOwnName)
{
    // Ships and waiting ships hold an index into this shared table, with -1 for no alternate name.
    // It is emptied so that earlier names play no part.
    Num_alt_type_names = 0;
    beta->alt_type = -1;
    EXPECT_EQ(eval("( ship-change-alt-name \"Gunboat\" \"Alpha 1\" \"Beta 1\" )"), 1);
    const int alpha_alt = Ships[shipnum(alpha1)].alt_type;
    ASSERT_GE(alpha_alt, 0);
    EXPECT_STREQ(Alt_type_names[alpha_alt], "Gunboat");
    ASSERT_GE(beta->alt_type, 0);
    EXPECT_STREQ(Alt_type_names[(int)beta->alt_type], "Gunboat");
    // Only the named ships are touched; Alpha 2 keeps its state although its leader was renamed.
    EXPECT_EQ(Ships[shipnum(alpha2)].alt_type, -1);

    // The class's own name, in any case, takes the alternate name away.
    EXPECT_EQ(eval("( ship-change-alt-name \"TEST FIGHTER\" \"Alpha\" )"), 1);
    EXPECT_EQ(Ships[shipnum(alpha1)].alt_type, -1);
    EXPECT_EQ(Ships[shipnum(alpha2)].alt_type, -1);
    // The comparison is made with the class of the ship being changed, so another name clears Beta
    // 1 than cleared the Alpha ships.
    EXPECT_EQ(eval("( ship-change-alt-name \"test enemy\" \"Beta 1\" )"), 1);
    EXPECT_EQ(beta->alt_type, -1);

    // A name longer than the field is cut to it.
    EXPECT_EQ(eval("( ship-change-alt-name \"Long Name Of Thirty One Letters\" \"Enemy 1\" )"), 1);
    EXPECT_LT(strlen(Alt_type_names[Ships[shipnum(enemy1)].alt_type]), (size_t)NAME_LENGTH);
}

TEST_F(SexpObjectRefsTest, InvalidateArgumentReachesOnlyItsOwnArgumentForm)
{
    // Gives one digit per argument of the list operator, in order: 1 while the argument is still
    // valid, 0 once it has been invalidated. The operator's own node is skipped by starting at its
    // rest.
    auto flags_of = [](int list_op) {
        std::string out;
        for (int c = Sexp_nodes[list_op].rest; c >= 0; c = Sexp_nodes[c].rest) {
            out += (Sexp_nodes[c].flags & SEXP_FLAG_ARGUMENT_VALID) ? '1' : '0';
        }
        return out;
    };
    int node = read("( when-argument ( any-of \"a\" \"b\" \"B\" \"c\" ) ( true ) ( invalidate-argument \"B\" \"z\" ) )");
    // The first argument of the formula is a nested list: rest leads to that argument's node, and
    // first leads from there into the list, to its operator.
    int list_op = Sexp_nodes[Sexp_nodes[node].rest].first;
    sexp_eval(node);
    // Candidates are matched with their case, so "B" strikes out the third and leaves "b" alone.
    // "z" matches none and changes nothing.
    EXPECT_EQ(flags_of(list_op), "1101");

    sexp_init();
    // The count and the first candidate have the same text. Of the three arguments 2, "2" and "x"
    // only the middle one may lose its flag, which gives 101.
    node = read("( every-time-argument ( number-of 2 \"2\" \"x\" ) ( true ) ( invalidate-argument \"2\" ) )");
    // Looked up again, because the index found before sexp_init belongs to the earlier formula.
    list_op = Sexp_nodes[Sexp_nodes[node].rest].first;
    sexp_eval(node);
    EXPECT_EQ(flags_of(list_op), "101");  // the count is no candidate

    // An action nested inside another "when" does not reach the list.
    sexp_init();
    node = read("( when-argument ( any-of \"a\" \"b\" ) ( true ) ( when ( true ) ( invalidate-argument \"a\" ) ) )");
    list_op = Sexp_nodes[Sexp_nodes[node].rest].first;
    sexp_eval(node);
    EXPECT_EQ(flags_of(list_op), "11");

    // Outside any argument form nothing happens.
    sexp_init();
    EXPECT_EQ(eval("( when ( true ) ( invalidate-argument \"a\" ) )"), 1);
}

TEST_F(SexpObjectRefsTest, HelpRowsForEveryOperatorHere)
{
    // Each operator needs both a help text and a body. An operator added to this group is covered
    // once it is listed here.
    for (int op : {OP_DISTANCE, OP_DISTANCE_SHIP_SUBSYSTEM, OP_CHANGE_IFF, OP_SHIP_CHANGE_ALT_NAME,
                   OP_INVALIDATE_ARGUMENT}) {
        EXPECT_NE(sexp_operator_help_text(op), nullptr) << op;
        EXPECT_NE(sexp_operator_body(op), nullptr) << op;
    }
}

// ---- support routines ------------------------------------------------------------

TEST_F(SexpObjectRefsTest, FacingAPointAtOnceAndOverTime)
{
    object *obj = &obj_array[alpha1];
    // Alpha 1 stands at this very point, so there is no direction to turn to.
    const vec3d ahead = {0.0f, 0.0f, 0.0f};
    const matrix before = obj->orient;
    world.warnings().clear();
    // A turning time of 0 means at once; the later call passes 2000, in milliseconds.
    sexp_set_object_facing_point(obj, &ahead, 0, 0);
    EXPECT_TRUE(world.warnings().contains("error in sexp setting ship orientation: can't point to self; quitting...\n"))
        << world.warnings().joined();
    // Compared byte by byte: the refused turn must leave the orientation exactly as it was.
    EXPECT_EQ(memcmp(&obj->orient, &before, sizeof(matrix)), 0);

    const vec3d right = {500.0f, 0.0f, 0.0f};
    sexp_set_object_facing_point(obj, &right, 0, 0);
    EXPECT_NEAR(obj->orient.fvec.x, 1.0f, 1e-5f);
    EXPECT_NEAR(obj->orient.fvec.z, 0.0f, 1e-5f);

    // Over two seconds: each frame turns a share, not the whole way.
    const vec3d behind = {500.0f, 0.0f, 500.0f};
    vec3d goal;
    vec3d_sub(&goal, &behind, &obj->pos);
    // With both vectors of length 1 their dot product is the cosine of the angle between them, so
    // a growing value means the ship is turning towards the goal.
    vec3d_normalize(&goal);
    float last = vec3d_dot(&obj->orient.fvec, &goal);
    // Five frames of a thirtieth of a second make a sixth of a second, a small part of the two
    // seconds asked for. The ship starts 45 degrees off, at a cosine of about 0.71.
    flFrametime = 1.0f / 30.0f;
    for (int frame = 0; frame < 5; frame++) {
        sexp_set_object_facing_point(obj, &behind, 2000, 0);
        float now = vec3d_dot(&obj->orient.fvec, &goal);
        EXPECT_GT(now, last) << frame;
        last = now;
    }
    // A cosine of 0.9999 is less than one degree off, so staying below it shows that the turn is
    // still under way.
    EXPECT_LT(last, 0.9999f);
}

TEST_F(SexpObjectRefsTest, MessageSendersByTheirRules)
{
    const void *data = nullptr;
    struct sender_row {
        const char *who;
        int priority;
        // The result decides what data holds: with 1 it is the ship that speaks, with 4 the name
        // without its leading #, and with 3 it is null. A result of 0 for a named ship means that
        // it cannot send the message.
        int source;
    };
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Enemy 1", nullptr, -1);
    // A named sender that is destroyed, still waiting or unknown gets 3 at high priority. At
    // normal or low priority the destroyed and the waiting ship give 0.
    const sender_row rows[] = {
        {"#Command", MESSAGE_PRIORITY_LOW, 4},
        {"<any allied>", MESSAGE_PRIORITY_HIGH, 0},
        {"Alpha", MESSAGE_PRIORITY_NORMAL, 1},
        {"Enemy 1", MESSAGE_PRIORITY_NORMAL, 0},
        {"Enemy 1", MESSAGE_PRIORITY_LOW, 0},
        {"Enemy 1", MESSAGE_PRIORITY_HIGH, 3},
        {"<any wingman>", MESSAGE_PRIORITY_LOW, 2},
        {"<ANY WINGMAN>", MESSAGE_PRIORITY_LOW, 2},
        {"Alpha 2", MESSAGE_PRIORITY_LOW, 1},
        {"Beta 1", MESSAGE_PRIORITY_NORMAL, 0},
        {"Beta 1", MESSAGE_PRIORITY_HIGH, 3},
        {"Nobody", MESSAGE_PRIORITY_HIGH, 3},
    };
    for (const sender_row &row : rows) {
        EXPECT_EQ(sexp_message_sender(row.who, row.priority, &data), row.source)
            << row.who << " " << row.priority;
    }
    EXPECT_EQ(sexp_message_sender("#Command", MESSAGE_PRIORITY_LOW, &data), 4);
    // data has no type of its own, so this cast is right only because the result just checked was
    // 4.
    EXPECT_STREQ(static_cast<const char *>(data), "Command");
    EXPECT_EQ(sexp_message_sender("Alpha 2", MESSAGE_PRIORITY_LOW, &data), 1);
    EXPECT_EQ(data, &Ships[shipnum(alpha2)]);
    // A wing speaks through one of its present ships.
    EXPECT_EQ(sexp_message_sender("alpha", MESSAGE_PRIORITY_LOW, &data), 1);
    // The test accepts either member, so it does not depend on which ship the wing picks.
    EXPECT_TRUE(data == &Ships[shipnum(alpha1)] || data == &Ships[shipnum(alpha2)]);
    EXPECT_EQ(sexp_message_sender("Nobody", MESSAGE_PRIORITY_HIGH, &data), 3);
    EXPECT_EQ(data, nullptr);
    // A ship that is dying can no longer talk.
    Ships[shipnum(alpha2)].flags |= SHIP_DYING;
    EXPECT_EQ(sexp_message_sender("Alpha 2", MESSAGE_PRIORITY_NORMAL, &data), 0);

    struct priority_row {
        const char *text;
        int priority;
    };
    // Case is ignored, and an unknown word such as "urgent" counts as normal. So does a null
    // pointer, checked after the loop.
    const priority_row priorities[] = {{"low", 1}, {"LOW", 1}, {"normal", 2}, {"high", 3}, {"urgent", 2}, {"", 2}};
    for (const priority_row &row : priorities) {
        EXPECT_EQ(sexp_message_priority(row.text), row.priority) << row.text;
    }
    EXPECT_EQ(sexp_message_priority(nullptr), 2);
    // Sending goes to the message queue and never fails for odd senders.
    sexp_send_one_message("Hello", "Nobody", "low", 0, 0);
    sexp_send_one_message("Hello", nullptr, "high", 0, 0);
}

TEST_F(SexpObjectRefsTest, BankAmmunition)
{
    const int s = shipnum(alpha1);
    // A reference into the live table, so what the setters write can be read here without another
    // lookup.
    ship_weapon &sw = Ships[s].weapons;
    const int gun = weapon_class_lookup_by_name("Test Gun");
    const int laser = weapon_class_lookup_by_name("Test Laser");
    const int missile = weapon_class_lookup_by_name("Test Missile");
    ASSERT_GE(gun, 0);
    ASSERT_GE(missile, 0);
    ASSERT_GE(sw.num_secondary_banks, 1);
    sw.num_primary_banks = 2;
    sw.primary_bank_weapons[0] = gun;
    sw.primary_bank_weapons[1] = laser;
    Weapon_classes[gun].cargo_size = 0.5f;
    Weapon_classes[missile].cargo_size = 3.0f;
    sw.secondary_bank_weapons[0] = missile;

    struct ammo_row {
        int secondary;
        int shipnum;
        int bank;
        int capacity;
        int ammo;
        // The new start ammunition of the bank. With -1 the old one stays, and a value above what
        // the bank holds is cut: 1000 becomes 302.
        int limit;
        // All counters are set to 7 before each row, so an expected 7 means that the call left the
        // value alone.
        int expect_ammo;
        int expect_limit;
    };
    // Ammunition is held to the bank's capacity but not to the limit: with 100 rounds and a limit
    // of 50, both values are stored as given.
    const ammo_row rows[] = {
        // Primary: capacity 151 holds 302 rounds of 0.5 (rounded).
        {0, s, 0, 151, 500, -1, 302, 7},
        {0, s, 0, 151, 100, 1000, 100, 302},
        {0, s, 0, 151, 100, 50, 100, 50},
        {0, s, 0, 151, -5, 10, 7, 7},     // a negative amount changes nothing
        {0, s, 1, 151, 100, 10, 7, 7},    // a laser has no rounds
        {0, s, 2, 151, 100, 10, 7, 7},    // past the bank count
        {0, s, -1, 151, 100, 10, 7, 7},
        {0, -1, 0, 151, 100, 10, 7, 7},   // a packet's ship index outside the table
        {0, MAX_SHIPS, 0, 151, 100, 10, 7, 7},
        {0, s + 1 < MAX_SHIPS ? MAX_SHIPS - 1 : s, 0, 151, 100, 10, 7, 7},  // a slot not in use
        // Secondary: capacity 20 holds 6 missiles of 3 (truncated).
        {1, s, 0, 20, 50, 50, 6, 6},
        {1, s, 0, 20, 4, -1, 4, 7},
        {1, s, 0, 20, 0, 0, 0, 0},
        {1, s, 5, 20, 4, 4, 7, 7},
    };
    for (const ammo_row &row : rows) {
        sw.primary_bank_capacity[0] = row.capacity;
        sw.secondary_bank_capacity[0] = row.capacity;
        sw.primary_bank_ammo[0] = sw.primary_bank_ammo[1] = 7;
        sw.primary_bank_start_ammo[0] = sw.primary_bank_start_ammo[1] = 7;
        sw.secondary_bank_ammo[0] = 7;
        sw.secondary_bank_start_ammo[0] = 7;
        // A row with an impossible bank has no counter of its own to look at, so bank 0 is checked
        // for having stayed at 7.
        int bank = row.bank >= 0 && row.bank < 2 ? row.bank : 0;
        if (row.secondary) {
            sexp_set_secondary_ammo(row.shipnum, row.bank, row.ammo, row.limit, 1);
            EXPECT_EQ(sw.secondary_bank_ammo[0], row.expect_ammo) << row.bank << " " << row.ammo;
            EXPECT_EQ(sw.secondary_bank_start_ammo[0], row.expect_limit) << row.bank << " " << row.ammo;
        } else {
            sexp_set_primary_ammo(row.shipnum, row.bank, row.ammo, row.limit, 1);
            EXPECT_EQ(sw.primary_bank_ammo[bank], row.expect_ammo) << row.shipnum << " " << row.bank;
            EXPECT_EQ(sw.primary_bank_start_ammo[bank], row.expect_limit) << row.shipnum << " " << row.bank;
        }
    }

    // A weapon of no round size is never divided by.
    Weapon_classes[missile].cargo_size = 0.0f;
    sw.secondary_bank_ammo[0] = 7;
    sexp_set_secondary_ammo(s, 0, 3, 3, 0);
    // The call asked for 3 rounds. With a size of 0 no capacity can be worked out, so the bank
    // keeps its 7.
    EXPECT_EQ(sw.secondary_bank_ammo[0], 7);
}

TEST_F(SexpObjectRefsTest, VanishingADockedGroup)
{
    object *a1 = &obj_array[alpha1];
    object *a2 = &obj_array[alpha2];
    dock_link_objects(a1, 0, a2, 0);
    dock_walk_info info = {};
    // The walk starts at Alpha 1 and calls the function for each object docked to it, directly or
    // through others, which is how Alpha 2 is reached.
    dock_evaluate_tree(a1, &info, sexp_vanish_object);
    EXPECT_TRUE(a1->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_TRUE(a2->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_FALSE(obj_array[enemy1].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    // Vanishing has only set a flag so far; both objects are still in place and can be undocked
    // before the world is taken down.
    dock_unlink_objects(a1, a2);
}

TEST_F(SexpObjectRefsTest, TheFormulaStreamClosesAtLevelEnd)
{
    // Here -1 stands for no open stream. Closing must then leave it so and not use it as a handle.
    Sexp_sound_stream = -1;
    sexp_sound_level_close();
    EXPECT_EQ(Sexp_sound_stream, -1);
}

}  // namespace
