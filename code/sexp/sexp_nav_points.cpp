// Mission-language operators: nav point operators. They create, remove,
// hide, restrict and query the autopilot's nav points and mark the ships and
// wings the autopilot carries along; the nav points themselves belong to
// the autopilot module.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"

#include "autopilot/autopilot.h"
#include "ship/ship.h"

#include <climits>
#include <strings.h>

// The argument after node, or -1.
static int next_arg(int node)
{
    // Gives -1 for -1, so the bodies below can step through optional or missing arguments and
    // leave the test to the point of use.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// The answer is never sticky, because another formula can set or clear the visited mark later.
static int sexp_op_is_nav_visited(int node, int, int)
{
    return nav_is_visited(sexp_node_text(node)) ? 1 : 0;
}

static int sexp_op_distance_to_nav(int node, int, int)
{
    const unsigned int dist = nav_distance_to(sexp_node_text(node));
    // A plain cast could turn a large distance negative, and negative results are read by the
    // evaluator as codes, not numbers. A distance of 3000000000 is returned as 2147483647 instead
    // of -1294967296.
    return dist > (unsigned int)INT_MAX ? INT_MAX : (int)dist;
}

// The changes report true to the mission whatever the nav code answers:
// a full table or an unknown name is not the formula's failure.
static int sexp_op_add_nav_waypoint(int node, int, int)
{
    const char *name = sexp_node_text(node);
    // Kept in a variable because two values hang on it: its own text is the path's name, and the
    // argument after it is the number of the point on that path.
    const int path = next_arg(node);
    nav_add_waypoint(name, sexp_node_text(path), sexp_eval_num(next_arg(path)), 0);
    return 1;
}

// Takes the new nav point's name first and the ship's name second. The ship is handed on by name,
// so finding it is left to the nav code.
static int sexp_op_add_nav_ship(int node, int, int)
{
    nav_add_ship(sexp_node_text(node), sexp_node_text(next_arg(node)), 0);
    return 1;
}

// Shared by the seven operators that change one existing nav point; op_value picks the call. Only
// the first argument is read, unlike sexp_op_nav_carry, which goes through the whole list.
static int sexp_op_nav_change(int node, int, int op_value)
{
    const char *name = sexp_node_text(node);
    switch (op_value) {
    case OP_DEL_NAV:
        nav_delete(name);
        break;
    case OP_HIDE_NAV:
        nav_hide(name);
        break;
    case OP_UNHIDE_NAV:
        nav_unhide(name);
        break;
    case OP_RESTRICT_NAV:
        nav_restrict(name);
        break;
    case OP_UNRESTRICT_NAV:
        nav_unrestrict(name);
        break;
    case OP_SET_NAV_VISITED:
        nav_set_visited(name);
        break;
    case OP_UNSET_NAV_VISITED:
        nav_unset_visited(name);
        break;
    // An operator without a case changes nothing yet still returns 1, so registering a new one
    // with this body without adding its case would fail silently.
    default:
        break;
    }
    return 1;
}

// "set-nav-carry" and "unset-nav-carry": a wing of the name first, else the
// first ship in the world of that name.
static int sexp_op_nav_carry(int node, int, int op_value)
{
    // Only two operators use this body, so anything other than OP_SET_NAV_CARRY means clearing the
    // mark.
    const bool set = op_value == OP_SET_NAV_CARRY;
    // The step to the next argument sits in the loop header, so each continue below still moves on
    // to the next name.
    for (int n = node; n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        // An empty or missing name is skipped by itself; the names after it are still handled.
        if (!name || !name[0]) {
            continue;
        }
        // The wing lookup must come first and end the handling of this name. If a wing and a ship
        // are both called "Alpha", only the wing is marked and the ship keeps its flags.
        const int wingnum = wing_lookup_by_name(name, 1);
        if (wingnum >= 0) {
            wing_record &w = Wings[wingnum];
            // Changes this one bit and leaves the other flags as they were, so repeating the
            // operator has no further effect. The mark goes on the wing record; the flags of the
            // wing's ships are not touched here.
            w.flags = set ? (w.flags | WF_NAV_CARRY) : (w.flags & ~WF_NAV_CARRY);
            continue;
        }
        const int shipnum = ship_find_by_name(name, 1);
        // A name that is neither a wing nor a ship is passed over without a warning.
        if (shipnum >= 0) {
            ship &s = Ships[shipnum];
            // A ship's mark is kept in flags2, with a different constant from the wing's; the two
            // are not interchangeable.
            s.flags2 = set ? (s.flags2 | SHIP2_NAV_CARRY_STATUS) : (s.flags2 & ~SHIP2_NAV_CARRY_STATUS);
        }
    }
    return 1;
}

// The seven operators listed with sexp_op_nav_change need a matching case in its switch, and the
// two listed with sexp_op_nav_carry are told apart by one comparison there.
static const sexp_body_row Sexp_nav_point_bodies[] = {
    {OP_IS_NAV_VISITED, sexp_op_is_nav_visited},
    {OP_DISTANCE_TO_NAV, sexp_op_distance_to_nav},
    {OP_ADD_NAV_WAYPOINT, sexp_op_add_nav_waypoint},
    {OP_ADD_NAV_SHIP, sexp_op_add_nav_ship},
    {OP_DEL_NAV, sexp_op_nav_change},
    {OP_HIDE_NAV, sexp_op_nav_change},
    {OP_UNHIDE_NAV, sexp_op_nav_change},
    {OP_RESTRICT_NAV, sexp_op_nav_change},
    {OP_UNRESTRICT_NAV, sexp_op_nav_change},
    {OP_SET_NAV_VISITED, sexp_op_nav_change},
    {OP_UNSET_NAV_VISITED, sexp_op_nav_change},
    {OP_SET_NAV_CARRY, sexp_op_nav_carry},
    {OP_UNSET_NAV_CARRY, sexp_op_nav_carry},
};

// Rows are tied to operators by their value, not by position, so the order here need not follow
// the table of bodies.
static const sexp_help_text Sexp_nav_point_help[] = {
    {OP_IS_NAV_VISITED,
     "is-nav-visited\r\n\tTrue once the player's ship has come within 1000 meters of the nav point, or a "
     "formula marked it visited.\r\n\r\nTakes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_DISTANCE_TO_NAV,
     "distance-to-nav\r\n\tDistance in meters from the player's ship to the nav point (0 for a nav point that "
     "does not exist or has nothing to sit on).\r\n\r\nTakes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_ADD_NAV_WAYPOINT,
     "add-nav-waypoint\r\n\tAdds a nav point on one point of a waypoint path. Nothing is added when eight nav "
     "points exist already or the path has no such point.\r\n\r\nTakes 3 arguments...\r\n"
     "\t1:\tName of the new nav point.\r\n\t2:\tName of the waypoint path.\r\n"
     "\t3:\tNumber of the point on the path, counted from 1."},
    {OP_ADD_NAV_SHIP,
     "add-nav-ship\r\n\tAdds a nav point on a ship. Nothing is added when eight nav points exist already."
     "\r\n\r\nTakes 2 arguments...\r\n\t1:\tName of the new nav point.\r\n\t2:\tName of the ship."},
    {OP_DEL_NAV,
     "del-nav\r\n\tRemoves a nav point; the ones after it move up one place.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_HIDE_NAV,
     "hide-nav\r\n\tHides a nav point: it is not shown and cannot be selected.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_UNHIDE_NAV,
     "unhide-nav\r\n\tShows a hidden nav point again.\r\n\r\nTakes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_RESTRICT_NAV,
     "restrict-nav\r\n\tMakes a nav point unselectable while it stays known.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_UNRESTRICT_NAV,
     "unrestrict-nav\r\n\tMakes a restricted nav point selectable again.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_SET_NAV_VISITED,
     "set-nav-visited\r\n\tMarks a nav point as visited.\r\n\r\nTakes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_UNSET_NAV_VISITED,
     "unset-nav-visited\r\n\tMarks a nav point as not visited.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tName of the nav point."},
    {OP_SET_NAV_CARRY,
     "set-nav-carry\r\n\tThe autopilot takes these ships and wings along to the nav point. A name used by a "
     "wing and a ship names the wing.\r\n\r\nTakes 1 or more arguments...\r\n\tAll:\tShips or wings."},
    {OP_UNSET_NAV_CARRY,
     "unset-nav-carry\r\n\tThe autopilot no longer takes these ships and wings along.\r\n\r\n"
     "Takes 1 or more arguments...\r\n\tAll:\tShips or wings."},
};

// Hands over both tables with counts taken from the arrays themselves, so added rows are picked up
// without a change here.
void sexp_family_nav_points_register()
{
    sexp_register_operator_bodies(Sexp_nav_point_bodies,
                                  (int)(sizeof(Sexp_nav_point_bodies) / sizeof(Sexp_nav_point_bodies[0])));
    sexp_register_help_texts(Sexp_nav_point_help,
                             (int)(sizeof(Sexp_nav_point_help) / sizeof(Sexp_nav_point_help[0])));
}
