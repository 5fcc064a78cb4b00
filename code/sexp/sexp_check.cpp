// The syntax checker of the mission language: every formula of a mission is
// checked once, after the whole file is read, against the operator table and
// the names the mission and the game data define. Operator families do not
// edit this file.
#include "sexp/sexp.h"
#include "sexp/sexp_support.h"

#include "ai/ai.h"
#include "cmdline/cmdline.h"
#include "gamesnd/eventmusic.h"
#include "globalincs/pstypes.h"
#include "iff_defs/iff_defs.h"
#include "menuui/techmenu.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "stats/medals.h"
#include "corvessan2/corvessan2.h"
#include "weapon/weapon.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One code and its readable text. sexp_error_text returns the text pointer itself for a matching
// row, so it must point at storage that outlives the call, as the string literals below do.
struct error_text_row {
    int code;
    const char *text;
};

// Searched by code from top to bottom, so the order of rows carries no meaning, and if a code
// appeared twice the first row would win. A code without a row still yields a text, built from its
// number by sexp_error_text.
const error_text_row Sexp_error_texts[] = {
    {SEXP_CHECK_NONARG, "Data shouldn't have arguments"},
    {SEXP_CHECK_OP_EXPECTED, "Operator expected instead of data"},
    {SEXP_CHECK_UNKNOWN_OP, "Unrecognized operator"},
    {SEXP_CHECK_TYPE_MISMATCH, "Argument type mismatch"},
    {SEXP_CHECK_BAD_ARG_COUNT, "Argument count is illegal"},
    {SEXP_CHECK_UNKNOWN_TYPE, "Unknown operator argument type"},
    {SEXP_CHECK_INVALID_NUM, "Not a number"},
    {SEXP_CHECK_INVALID_SHIP, "Invalid ship name"},
    {SEXP_CHECK_INVALID_WING, "Invalid wing name"},
    {SEXP_CHECK_INVALID_SUBSYS, "Invalid subsystem name"},
    {SEXP_CHECK_INVALID_IFF, "Invalid team name"},
    {SEXP_CHECK_INVALID_POINT, "Invalid point"},
    {SEXP_CHECK_NEGATIVE_NUM, "Negative number not allowed"},
    {SEXP_CHECK_INVALID_SHIP_WING, "Invalid ship/wing name"},
    {SEXP_CHECK_INVALID_SHIP_TYPE, "Invalid ship type"},
    {SEXP_CHECK_UNKNOWN_MESSAGE, "Invalid message name"},
    {SEXP_CHECK_INVALID_PRIORITY, "Invalid priority"},
    {SEXP_CHECK_INVALID_MISSION_NAME, "Invalid mission filename"},
    {SEXP_CHECK_INVALID_GOAL_NAME, "Invalid goal name"},
    {SEXP_CHECK_INVALID_LEVEL, "Mission level too low in tree"},
    {SEXP_CHECK_INVALID_MSG_SOURCE, "Invalid message source"},
    {SEXP_CHECK_INVALID_DOCKER_POINT, "Invalid docker point"},
    {SEXP_CHECK_INVALID_DOCKEE_POINT, "Invalid dockee point"},
    {SEXP_CHECK_ORDER_NOT_ALLOWED, "Ship not allowed to have this order"},
    {SEXP_CHECK_DOCKING_NOT_ALLOWED, "Ship can't dock with target ship"},
    {SEXP_CHECK_NUM_RANGE_INVALID, "Number is out of range"},
    {SEXP_CHECK_INVALID_EVENT_NAME, "Event name is invalid (not known)"},
    {SEXP_CHECK_INVALID_SKILL_LEVEL, "Skill level name is invalid (not known)"},
    {SEXP_CHECK_INVALID_MEDAL_NAME, "Invalid medal name"},
    {SEXP_CHECK_INVALID_WEAPON_NAME, "Invalid weapon name"},
    {SEXP_CHECK_INVALID_SHIP_CLASS_NAME, "Invalid ship class name"},
    {SEXP_CHECK_INVALID_GAUGE_NAME, "Invalid HUD gauges name"},
    {SEXP_CHECK_INVALID_JUMP_NODE, "Invalid Jump Node name"},
    {SEXP_CHECK_INVALID_AI_CLASS, "Invalid AI class name"},
    {SEXP_CHECK_UNKNOWN_ERROR, "Unknown error"},
    {SEXP_CHECK_INVALID_SUPPORT_SHIP_CLASS, "Invalid support ship class"},
    {SEXP_CHECK_INVALID_SHIP_WITH_BAY, "Ship does not have a fighter bay"},
    {SEXP_CHECK_INVALID_ARRIVAL_LOCATION, "Invalid arrival location"},
    {SEXP_CHECK_INVALID_DEPARTURE_LOCATION, "Invalid departure location"},
    {SEXP_CHECK_INVALID_ARRIVAL_ANCHOR_ALL, "Invalid universal arrival anchor"},
    {SEXP_CHECK_INVALID_SOUNDTRACK_NAME, "Invalid soundtrack name"},
    {SEXP_CHECK_INVALID_INTEL_NAME, "Invalid intel name"},
};

// Turret target orders a turret can be told to prefer.
const char *const Turret_target_orders[] = {"Bombs", "Ships", "Asteroids"};

// The skybox model operator takes this name to restore the mission's own.
const char *const Default_model_name = "default";

// The kind is only part of the type field, so the mask has to strip the other bits before the
// comparison. The subtype then separates numbers from strings and operators, which are atoms too.
bool is_number_atom(int node)
{
    const sexp_node &n = Sexp_nodes[node];
    return (n.type & SEXP_NODE_KIND_MASK) == SEXP_NODE_ATOM && n.subtype == SEXP_SUB_NUMBER;
}

bool is_list_node(int node)
{
    return (Sexp_nodes[node].type & SEXP_NODE_KIND_MASK) == SEXP_NODE_LIST;
}

// Doubles as the end test of every argument walk, since a chain ends with a rest of -1. It only
// checks the range of the index, not what the node holds.
bool valid_node(int node)
{
    return node >= 0 && node < Num_sexp_nodes;
}

// NUMBER and POSITIVE stand for each other wherever a type is compared.
bool same_return_type(int a, int b)
{
    // An operator returning NUMBER therefore fits where POSITIVE is expected and the other way
    // round, while BOOLEAN against NUMBER still fails because a plain equality test is all that is
    // left.
    bool a_num = a == SEXP_RETURN_NUMBER || a == SEXP_RETURN_POSITIVE;
    bool b_num = b == SEXP_RETURN_NUMBER || b == SEXP_RETURN_POSITIVE;
    return a == b || (a_num && b_num);
}

// Picks the operators whose last required argument sexp_check_syntax limits to 0 through 89. The
// three named operators count whatever category bits they carry; everything else is decided by its
// category.
bool is_ai_goal_operator(int op_value)
{
    return (op_value & OP_CATEGORY_MASK) == OP_CATEGORY_AI || op_value == OP_AI_CHASE_WING ||
           op_value == OP_AI_GUARD_WING || op_value == OP_AI_WARP;
}

// The expected return type of a list standing at a position of this argument
// type; -1 where no list may stand.
int list_expected_type(int arg_type)
{
    switch (arg_type) {
    case SEXP_ARG_ACTION:
        return SEXP_RETURN_NOTHING;
    case SEXP_ARG_BOOLEAN:
        return SEXP_RETURN_BOOLEAN;
    case SEXP_ARG_NUMBER:
        return SEXP_RETURN_NUMBER;
    case SEXP_ARG_AI_GOAL:
        return SEXP_RETURN_AI_GOAL;
    case SEXP_ARG_POSITIVE:
        return SEXP_RETURN_POSITIVE;
    case SEXP_ARG_ANY_VALUE:
        return SEXP_RETURN_ANY;
    case SEXP_ARG_ARGUMENT_LIST:
        return SEXP_RETURN_ARGUMENT_LIST;
    // Types naming a ship, a wing, a message and the like end here, so such a name has to be
    // written out and cannot be the result of a nested formula. sexp_check_syntax turns the -1
    // into SEXP_CHECK_UNKNOWN_TYPE.
    default:
        return -1;
    }
}

// An optional "-" and then only digits; "-" alone and the empty text pass.
bool is_number_text(const char *text)
{
    if (*text == '-') {
        text++;
    }
    for (; *text; text++) {
        if (!isdigit((unsigned char)*text)) {
            return false;
        }
    }
    return true;
}

bool ship_present(const char *name)
{
    return ship_find_by_name(name, 0) >= 0;
}

// Covers ships the mission file defines but that are still waiting to arrive. They have no entry a
// ship lookup could find, yet a formula may refer to them.
bool ship_not_arrived(const char *name)
{
    return mission_find_arrival_parse_object(name) != nullptr;
}

// The usual meaning of a valid ship name in the rules below. Testing only ships already in the
// world would refuse formulas about later arrivals, because the check runs once, after the file is
// read.
bool ship_or_not_arrived(const char *name)
{
    return ship_present(name) || ship_not_arrived(name);
}

// A wing of that name, present or not.
bool wing_known(const char *name)
{
    return wing_lookup_by_name(name, 1) >= 0;
}

// "path:point" of a waypoint object in the world, point numbers from 1.
bool waypoint_object_named(const char *name)
{
    // The used list is circular with obj_used_list itself as its head, so reaching the head again
    // ends the walk; an empty list ends it at once.
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        if (o->type != OBJ_WAYPOINT) {
            continue;
        }
        // The instance packs two numbers: the path index in the high 16 bits and the point,
        // counted from 0, in the low 16. An instance of 0x00020003 is path 2, point 3, and is
        // compared as the name of Waypoint_lists[2] followed by ":4".
        int path = (o->instance >> 16) & 0xffff;
        int point = o->instance & 0xffff;
        // The path index comes out of the object, so it has to be checked before it is used on
        // Waypoint_lists.
        if (path < 0 || path >= Num_waypoint_lists) {
            continue;
        }
        char text[64];
        snprintf(text, sizeof(text), "%s:%d", Waypoint_lists[path].name, point + 1);
        if (!strcasecmp(text, name)) {
            return true;
        }
    }
    return false;
}

// True when one of the first count records of a fixed table carries that name
// (case ignored); a count past the table's size stops at its end.
template <typename T, size_t N> bool name_in_table(const T (&table)[N], int count, const char *name)
{
    // N is deduced from the array itself, so callers must pass a real array and not a pointer. A
    // count of zero or less finds nothing.
    for (int i = 0; i < count && i < (int)N; i++) {
        if (!strcasecmp(table[i].name, name)) {
            return true;
        }
    }
    return false;
}

bool waypoint_path_known(const char *name)
{
    return name_in_table(Waypoint_lists, Num_waypoint_lists, name);
}

// "<any " followed by an IFF name and one more character (the closing ">").
bool team_reference(const char *name)
{
    if (strncasecmp(name, "<any ", 5) != 0) {
        return false;
    }
    size_t len = strlen(name + 5);
    // Without this test the len - 1 below would wrap around to a huge size for a text that stops
    // right after "<any ".
    if (len == 0) {
        return false;
    }
    char iff[TOKEN_LENGTH];
    // The name without its last character plus the terminator must fit in the buffer; longer texts
    // are simply not a team reference.
    if (len - 1 >= sizeof(iff)) {
        return false;
    }
    // For "<any Hostile>" the rest is "Hostile>", 8 characters long, so 7 are copied and "Hostile"
    // is looked up. The dropped last character is not compared with anything.
    memcpy(iff, name + 5, len - 1);
    iff[len - 1] = '\0';
    return iff_lookup_by_name(iff) >= 0;
}

bool goal_known(const char *name)
{
    return name_in_table(Mission_goals, Num_goals, name);
}

bool event_known(const char *name)
{
    return name_in_table(Mission_events, Num_mission_events, name);
}

bool skill_level_known(const char *name)
{
    for (int level = 0; level < NUM_SKILL_LEVELS; level++) {
        // A level may come back without a name, so the pointer is tested before the comparison.
        const char *skill = ai_skill_level_name(level, 0);
        if (skill && !strcasecmp(skill, name)) {
            return true;
        }
    }
    return false;
}

bool hud_gauge_known(const char *name)
{
    for (const char *gauge : Sexp_hud_gauge_names) {
        if (!strcasecmp(gauge, name)) {
            return true;
        }
    }
    return false;
}

bool ai_class_known(const char *name)
{
    return ai_class_lookup(name) >= 0;
}

bool soundtrack_known(const char *name)
{
    return name_in_table(Soundtracks, Num_soundtracks, name);
}

bool intel_known(const char *name)
{
    return name_in_table(Techroom_intel_entries, Techroom_intel_count, name);
}

bool medal_known(const char *name)
{
    return medals_lookup(name) >= 0;
}

bool support_class_known(const char *name)
{
    // This fixed phrase stands for a free choice of class and is no class name itself, so it has
    // to be accepted before the lookup.
    if (!strcasecmp(name, "<any support ship class>")) {
        return true;
    }
    int cls = ship_class_lookup_by_name(name);
    // Existing is not enough: the class must also carry the support flag. The index test comes
    // first, as a failed lookup gives a negative number.
    return cls >= 0 && (Ship_classes[cls].flags & SCF_SUPPORT);
}

// The class of a ship named in a formula: the ship's own, or the class of
// the ship still waiting to arrive; -1 for neither.
int class_of_named_ship(const char *name)
{
    // A ship in the world takes precedence over a waiting one of the same name, so its current
    // class is used.
    int shipnum = ship_find_by_name(name, 0);
    if (shipnum >= 0) {
        return Ships[shipnum].ship_class;
    }
    parse_object *p = mission_find_arrival_parse_object(name);
    return p ? p->ship_class : -1;
}

// The argument (from 0) that names the ship whose subsystems are meant.
int subsystem_owner_position(int op_value, int position)
{
    // An operator whose subsystem argument follows some other owner than argument 0 needs a case
    // here. Otherwise check_subsystem looks the name up on the class of whatever argument 0 names.
    switch (op_value) {
    case OP_MISSILE_LOCKED:
    case OP_DISTANCE_SHIP_SUBSYSTEM:
    case OP_CAP_SUBSYS_CARGO_KNOWN_DELAY:
    case OP_IS_CARGO:
    case OP_IS_AI_CLASS:
    case OP_SET_CARGO:
    case OP_CHANGE_AI_CLASS:
    case OP_SHIP_SUBSYS_GUARDIAN_THRESHOLD:
        return 1;
    case OP_FIRE_BEAM:
        // This operator can name subsystems of two ships: the one at position 1 belongs to the
        // ship in argument 0, and one at a later position, such as 3, to the ship in argument 2.
        return position == 1 ? 0 : 2;
    default:
        return 0;
    }
}

// Follows the chain behind the operator node, with n = 0 giving the first argument. If the formula
// has fewer arguments the result is no valid node, so the caller has to test it.
int nth_argument(int op_node, int n)
{
    int node = Sexp_nodes[op_node].rest;
    while (n-- > 0 && valid_node(node)) {
        node = Sexp_nodes[node].rest;
    }
    return node;
}

// Finds the owning ship through its sibling argument, takes that ship's class and searches the
// class's subsystem list. The class is enough, so this works for ships that have not arrived too.
int check_subsystem(int op_node, int op_value, int position, int arg_type, const char *name)
{
    // The none text is accepted before the owner is looked at, so it passes whatever ship the
    // formula names.
    if (arg_type == SEXP_ARG_SUBSYSTEM_OR_NONE && !strcasecmp(name, SEXP_NONE_STRING)) {
        return 0;
    }
    int owner = nth_argument(op_node, subsystem_owner_position(op_value, position));
    const char *ship_name = valid_node(owner) ? sexp_node_text(owner) : nullptr;
    int cls = ship_name ? class_of_named_ship(ship_name) : -1;
    // An owner that cannot be resolved is reported as a bad ship rather than a bad subsystem. The
    // optional type lets it pass, since there is no class to check the name against.
    if (cls < 0 || cls >= Num_ship_classes) {
        return arg_type == SEXP_ARG_SUBSYSTEM_OR_NONE ? 0 : SEXP_CHECK_INVALID_SHIP;
    }
    // The hull is not in a class's subsystem list, so these three operators, which accept it as a
    // target, need it let through before the search. It still requires an owner with a known
    // class.
    if ((op_value == OP_REPAIR_SUBSYSTEM || op_value == OP_SABOTAGE_SUBSYSTEM ||
         op_value == OP_SET_SUBSYSTEM_STRENGTH) &&
        !strcasecmp(name, SEXP_HULL_STRING)) {
        return 0;
    }
    const ship_class_info &sip = Ship_classes[cls];
    for (int i = 0; i < sip.subsystem_count; i++) {
        // The comparison gives zero for a match and treats singular and plural as equal, so a name
        // may differ from the table in that respect.
        if (!name_cmp_ignore_plural(name, sip.subsystems[i].name)) {
            return 0;
        }
    }
    return SEXP_CHECK_INVALID_SUBSYS;
}

bool string_in(const char *name, const char *const *list, int count)
{
    for (int i = 0; i < count; i++) {
        if (!strcasecmp(name, list[i])) {
            return true;
        }
    }
    return false;
}

// The argument types whose rule starts with "a string".
bool arg_type_wants_string(int arg_type)
{
    // Must be kept in step with the second switch of check_argument_rule. A type handled there but
    // absent here never reaches its rule and is reported as SEXP_CHECK_UNKNOWN_TYPE.
    switch (arg_type) {
    case SEXP_ARG_SHIP:
    case SEXP_ARG_SHIP_OR_POINT:
    case SEXP_ARG_WING:
    case SEXP_ARG_SUBSYSTEM:
    case SEXP_ARG_AWACS_SUBSYSTEM:
    case SEXP_ARG_ROTATING_SUBSYSTEM:
    case SEXP_ARG_SUBSYSTEM_OR_NONE:
    case SEXP_ARG_TEAM:
    case SEXP_ARG_DOCKER_POINT:
    case SEXP_ARG_DOCKEE_POINT:
    case SEXP_ARG_MESSAGE:
    case SEXP_ARG_PRIORITY:
    case SEXP_ARG_MISSION_NAME:
    case SEXP_ARG_KEYPRESS:
    case SEXP_ARG_AI_ORDER:
    case SEXP_ARG_JUMP_NODE:
    case SEXP_ARG_CARGO:
    case SEXP_ARG_STRING:
    case SEXP_ARG_NAV_POINT:
    case SEXP_ARG_MESSAGE_SOURCE:
    case SEXP_ARG_GOAL_NAME:
    case SEXP_ARG_EVENT_NAME:
    case SEXP_ARG_SHIP_OR_WING:
    case SEXP_ARG_SHIP_WING_OR_POINT:
    case SEXP_ARG_SHIP_TYPE:
    case SEXP_ARG_SKILL_LEVEL:
    case SEXP_ARG_MEDAL:
    case SEXP_ARG_WEAPON:
    case SEXP_ARG_HUGE_WEAPON:
    case SEXP_ARG_SHIP_CLASS:
    case SEXP_ARG_HUD_GAUGE:
    case SEXP_ARG_AI_CLASS:
    case SEXP_ARG_SUPPORT_SHIP_CLASS:
    case SEXP_ARG_DEPARTURE_LOCATION:
    case SEXP_ARG_BAY_ANCHOR:
    case SEXP_ARG_SOUNDTRACK:
    case SEXP_ARG_INTEL:
    case SEXP_ARG_MODEL_FILE:
    case SEXP_ARG_SHIP_OR_NONE:
    case SEXP_ARG_TURRET_TARGET_ORDER:
        return true;
    default:
        return false;
    }
}

// The rule of one argument type for an argument whose data type is known.
// Returns 0 or the error code.
int check_argument_rule(int op_node, int op_value, int position, int arg_type, int data_type, int node)
{
    // SEXP_RETURN_NOTHING has two meanings here: sexp_check_syntax assigns it to plain text atoms,
    // and it is also the return type of operators that yield no value. That is why SEXP_ARG_ACTION
    // below tests the same flag as the string types.
    const bool is_string = data_type == SEXP_RETURN_NOTHING;
    const char *name = sexp_node_text(node);
    // The rules below compare and search the name freely, so a missing text becomes an empty one.
    if (!name) {
        name = "";
    }

    // This first switch settles the types that depend on the data type alone or accept anything.
    // It must come before the string test, which would turn away numbers and booleans.
    switch (arg_type) {
    case SEXP_ARG_ACTION:
        return is_string ? 0 : SEXP_CHECK_TYPE_MISMATCH;
    case SEXP_ARG_BOOLEAN:
        return data_type == SEXP_RETURN_BOOLEAN ? 0 : SEXP_CHECK_TYPE_MISMATCH;
    case SEXP_ARG_NUMBER:
    case SEXP_ARG_POSITIVE:
        return (data_type == SEXP_RETURN_NUMBER || data_type == SEXP_RETURN_POSITIVE) ? 0 : SEXP_CHECK_TYPE_MISMATCH;
    case SEXP_ARG_AI_GOAL:
        return data_type == SEXP_RETURN_AI_GOAL ? 0 : SEXP_CHECK_TYPE_MISMATCH;
    case SEXP_ARG_ARGUMENT_LIST:
        return data_type == SEXP_RETURN_ARGUMENT_LIST ? 0 : SEXP_CHECK_TYPE_MISMATCH;

    case SEXP_ARG_VARIABLE_NAME:
    case SEXP_ARG_ANY_VALUE:
    case SEXP_ARG_ARGUMENT_ITEM:
    case SEXP_ARG_BACKGROUND_BITMAP:
    case SEXP_ARG_SUN_BITMAP:
    case SEXP_ARG_NEBULA_STORM:
    case SEXP_ARG_NEBULA_POOF:
        return 0;

    case SEXP_ARG_WAYPOINT_PATH:
        // Any node passes, as long as its text names a path.
        return waypoint_path_known(name) ? 0 : SEXP_CHECK_TYPE_MISMATCH;

    default:
        break;
    }

    if (!arg_type_wants_string(arg_type)) {
        // A position without a type (an operator given an argument where it
        // takes none) is an error of the formula, not of the program.
        return SEXP_CHECK_UNKNOWN_TYPE;
    }
    // Every remaining type wants a string.
    if (!is_string) {
        // Catches mainly numbers in the place of a name. Lists do not get this far for these
        // types, because list_expected_type gives -1 for them and sexp_check_syntax has already
        // returned.
        return SEXP_CHECK_TYPE_MISMATCH;
    }

    switch (arg_type) {
    case SEXP_ARG_SHIP:
        return ship_or_not_arrived(name) ? 0 : SEXP_CHECK_INVALID_SHIP;
    case SEXP_ARG_SHIP_OR_POINT:
        // Tried in turn: a ship, a waypoint object in the world, then a path name, "path:point" or
        // coordinates. sexp_check_point returns 0 on success, hence the negation.
        if (ship_or_not_arrived(name) || waypoint_object_named(name) || !sexp_check_point(name)) {
            return 0;
        }
        return SEXP_CHECK_INVALID_POINT;
    case SEXP_ARG_WING:
        return wing_known(name) ? 0 : SEXP_CHECK_INVALID_WING;
    case SEXP_ARG_SUBSYSTEM:
    case SEXP_ARG_AWACS_SUBSYSTEM:
    case SEXP_ARG_ROTATING_SUBSYSTEM:
    case SEXP_ARG_SUBSYSTEM_OR_NONE:
        return check_subsystem(op_node, op_value, position, arg_type, name);
    case SEXP_ARG_TEAM:
        return iff_lookup_by_name(name) >= 0 ? 0 : SEXP_CHECK_INVALID_IFF;
    // For these types any string is accepted without a lookup, so a misspelled name among them is
    // not reported by this check.
    case SEXP_ARG_DOCKER_POINT:
    case SEXP_ARG_DOCKEE_POINT:
    case SEXP_ARG_MESSAGE:
    case SEXP_ARG_PRIORITY:
    case SEXP_ARG_MISSION_NAME:
    case SEXP_ARG_KEYPRESS:
    case SEXP_ARG_AI_ORDER:
    case SEXP_ARG_JUMP_NODE:
    case SEXP_ARG_CARGO:
    case SEXP_ARG_STRING:
    case SEXP_ARG_NAV_POINT:
        return 0;
    case SEXP_ARG_MESSAGE_SOURCE:
        // A leading "#" marks a source that is taken as written, without comparing the rest to any
        // ship. The other forms are the wingman phrase, a living ship, a wing, or a ship still to
        // arrive.
        if (name[0] == '#' || !strcasecmp(name, "<any wingman>") || sexp_find_living_ship(name) >= 0 ||
            wing_known(name) || ship_not_arrived(name)) {
            return 0;
        }
        return SEXP_CHECK_INVALID_MSG_SOURCE;
    case SEXP_ARG_GOAL_NAME:
        // Mission_goals is not consulted for these three operators, so any goal name passes. Other
        // operators must name a goal of the table. Event names below follow the same pattern.
        if (op_value == OP_IS_PREVIOUS_GOAL_TRUE || op_value == OP_IS_PREVIOUS_GOAL_FALSE ||
            op_value == OP_IS_PREVIOUS_GOAL_INCOMPLETE) {
            return 0;
        }
        return goal_known(name) ? 0 : SEXP_CHECK_INVALID_GOAL_NAME;
    case SEXP_ARG_EVENT_NAME:
        if (op_value == OP_IS_PREVIOUS_EVENT_TRUE || op_value == OP_IS_PREVIOUS_EVENT_FALSE ||
            op_value == OP_IS_PREVIOUS_EVENT_INCOMPLETE) {
            return 0;
        }
        return event_known(name) ? 0 : SEXP_CHECK_INVALID_EVENT_NAME;
    case SEXP_ARG_SHIP_OR_WING:
        return (ship_or_not_arrived(name) || wing_known(name)) ? 0 : SEXP_CHECK_INVALID_SHIP_WING;
    case SEXP_ARG_SHIP_WING_OR_POINT:
        // Accepts everything the ship-or-point type does, and also wings and the "<any ...>" team
        // form.
        if (ship_or_not_arrived(name) || wing_known(name) || waypoint_object_named(name) || !sexp_check_point(name) ||
            team_reference(name)) {
            return 0;
        }
        return SEXP_CHECK_INVALID_POINT;
    case SEXP_ARG_SHIP_TYPE:
        return ship_type_lookup(name) >= 0 ? 0 : SEXP_CHECK_INVALID_SHIP_TYPE;
    case SEXP_ARG_SKILL_LEVEL:
        return skill_level_known(name) ? 0 : SEXP_CHECK_INVALID_SKILL_LEVEL;
    case SEXP_ARG_MEDAL:
        return medal_known(name) ? 0 : SEXP_CHECK_INVALID_MEDAL_NAME;
    case SEXP_ARG_WEAPON:
        return weapon_class_lookup_by_name(name) >= 0 ? 0 : SEXP_CHECK_INVALID_WEAPON_NAME;
    case SEXP_ARG_HUGE_WEAPON: {
        int cls = weapon_class_lookup_by_name(name);
        // The index must be tested before the flags are read, since an unknown weapon gives a
        // negative one. An existing weapon without the huge flag gets the same error as an unknown
        // name.
        return (cls >= 0 && (Weapon_classes[cls].flags & WCF_HUGE)) ? 0 : SEXP_CHECK_INVALID_WEAPON_NAME;
    }
    case SEXP_ARG_SHIP_CLASS:
        return ship_class_lookup_by_name(name) >= 0 ? 0 : SEXP_CHECK_INVALID_SHIP_CLASS_NAME;
    case SEXP_ARG_HUD_GAUGE:
        return hud_gauge_known(name) ? 0 : SEXP_CHECK_INVALID_GAUGE_NAME;
    case SEXP_ARG_AI_CLASS:
        return ai_class_known(name) ? 0 : SEXP_CHECK_INVALID_AI_CLASS;
    case SEXP_ARG_SUPPORT_SHIP_CLASS:
        return support_class_known(name) ? 0 : SEXP_CHECK_INVALID_SUPPORT_SHIP_CLASS;
    case SEXP_ARG_DEPARTURE_LOCATION:
        return (!strcasecmp(name, "Hyperspace") || !strcasecmp(name, "Docking Bay"))
                   ? 0
                   : SEXP_CHECK_INVALID_DEPARTURE_LOCATION;
    case SEXP_ARG_BAY_ANCHOR: {
        if (!strcasecmp(name, "<no anchor>")) {
            return 0;
        }
        int shipnum = ship_find_by_name(name, 0);
        if (shipnum >= 0) {
            // The bay is looked for on the model of a ship that is present. For a ship still
            // waiting to arrive only its existence is checked, so a missing bay goes unreported
            // there.
            return ship_model_has_bay_paths(shipnum) ? 0 : SEXP_CHECK_INVALID_SHIP_WITH_BAY;
        }
        return ship_not_arrived(name) ? 0 : SEXP_CHECK_INVALID_SHIP;
    }
    case SEXP_ARG_SOUNDTRACK:
        // With music switched off on the command line every soundtrack name passes, so the formula
        // is not refused over a soundtrack that will not play.
        if (!strcasecmp(name, "<No Music>") || Cmdline_nomusic) {
            return 0;
        }
        return soundtrack_known(name) ? 0 : SEXP_CHECK_INVALID_SOUNDTRACK_NAME;
    case SEXP_ARG_INTEL:
        return intel_known(name) ? 0 : SEXP_CHECK_INVALID_INTEL_NAME;
    case SEXP_ARG_MODEL_FILE:
        // Looks only at the text: ".tof" in this letter case may stand anywhere in the name, and
        // whether the file exists is not checked here.
        return (!strcasecmp(name, Default_model_name) || strstr(name, ".tof")) ? 0 : SEXP_CHECK_INVALID_MODEL_FILE;
    case SEXP_ARG_SHIP_OR_NONE:
        if (!strcasecmp(name, SEXP_NONE_STRING)) {
            return 0;
        }
        return ship_or_not_arrived(name) ? 0 : SEXP_CHECK_INVALID_SHIP;
    case SEXP_ARG_TURRET_TARGET_ORDER:
        // No code of its own: an unknown order is a plain mismatch.
        return string_in(name, Turret_target_orders, 3) ? 0 : SEXP_CHECK_TYPE_MISMATCH;
    default:
        return SEXP_CHECK_UNKNOWN_TYPE;
    }
}

// Reads digits of a coordinate: at least one character, digits and at most
// one ".". Returns the position after it, or null.
const char *scan_coordinate(const char *p)
{
    const char *start = p;
    int dots = 0;
    // A second "." ends the scan instead of failing it, and the caller then decides whether what
    // follows is acceptable.
    while (isdigit((unsigned char)*p) || (*p == '.' && dots == 0)) {
        if (*p == '.') {
            dots++;
        }
        p++;
    }
    return p > start ? p : nullptr;
}

// The caller steps over at most one such character at a time, so two blanks in a row make the next
// coordinate scan fail.
bool point_blank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

// Returns 0 for a valid point and -1 otherwise, a null text included. Three forms pass: a path
// name, "path:number" with the number from 1 to the path's count, and "(x y z)" with plain
// numbers. With a path "Alpha" of 4 points, "Alpha" and "Alpha:4" pass and "Alpha:5" does not.
int sexp_check_point(const char *text)
{
    if (!text) {
        return -1;
    }
    for (int i = 0; i < Num_waypoint_lists && i < MAX_WAYPOINT_LISTS; i++) {
        const waypoint_list &path = Waypoint_lists[i];
        size_t len = strlen(path.name);
        // Only the beginning is compared, because a point number may follow. An empty path name
        // would match every text, so it is skipped.
        if (len == 0 || strncasecmp(text, path.name, len) != 0) {
            continue;
        }
        const char *after = text + len;
        if (*after == '\0') {
            return 0;
        }
        // The path name is just a prefix of a longer one, as "Way" is of "Way 2:1", so the search
        // goes on to the remaining paths.
        if (*after != ':') {
            continue;
        }
        const char *digits = after + 1;
        for (const char *c = digits; *c; c++) {
            if (!isdigit((unsigned char)*c)) {
                return -1;
            }
        }
        // Long digit runs cannot be a point number; keep atoi in range.
        if (*digits && strlen(digits) < 6) {
            int point = atoi(digits);
            if (point >= 1 && point <= path.count) {
                return 0;
            }
        }
        // The path matched but its point number is missing or out of range. No further path is
        // tried; the text falls through to the coordinate form, which needs a leading "(".
        break;
    }

    const char *p = text;
    if (*p != '(') {
        return -1;
    }
    p++;
    if (point_blank(*p)) {
        p++;
    }
    for (int i = 0; i < 3; i++) {
        p = scan_coordinate(p);
        if (!p) {
            return -1;
        }
        if (point_blank(*p)) {
            p++;
        }
    }
    // Nothing may follow the closing bracket, so "(10 20.5 30)" passes and "(10 20.5 30) x" does
    // not.
    return (p[0] == ')' && p[1] == '\0') ? 0 : -1;
}

// Never returns null. A code without a row is written into one static buffer that the next such
// call overwrites, so a caller who keeps the text must copy it.
const char *sexp_error_text(int code)
{
    for (const error_text_row &row : Sexp_error_texts) {
        if (row.code == code) {
            return row.text;
        }
    }
    static char buffer[64];
    snprintf(buffer, sizeof(buffer), "Sexp error code %d", code);
    return buffer;
}

// Checks the formula whose operator is at node and returns 0 or an error code. The operator, its
// return type and its argument count come first, then each argument against the type the table
// gives for its position. bad_node may be null; it is also written on success, so it tells
// something only after a nonzero return.
int sexp_check_syntax(int node, int return_type, int recursive, int *bad_node)
{
    int scratch;
    // Redirecting a null pointer to a local lets the rest of the function write through it without
    // testing.
    if (!bad_node) {
        bad_node = &scratch;
    }
    *bad_node = node;
    if (!valid_node(node)) {
        return SEXP_CHECK_OP_EXPECTED;
    }

    // A bare number may stand as a whole boolean formula, but only alone: anything chained after
    // it would be arguments to data.
    if (is_number_atom(node) && return_type == SEXP_RETURN_BOOLEAN) {
        return Sexp_nodes[node].rest == -1 ? 0 : SEXP_CHECK_NONARG;
    }

    if (Sexp_nodes[node].subtype != SEXP_SUB_OPERATOR) {
        return SEXP_CHECK_OP_EXPECTED;
    }
    // row is the place in Sexp_operators and is what the table queries take, while op.value
    // identifies the operator in comparisons. The two are not interchangeable.
    int row = sexp_operator_index(Sexp_nodes[node].text);
    if (row < 0) {
        return SEXP_CHECK_UNKNOWN_OP;
    }
    const sexp_operator &op = Sexp_operators[row];
    // Evaluating a script text always ends the program, so a mission that
    // uses it is refused here, where the loader reports the formula.
    if (op.value == OP_SCRIPT_EVAL_STRING) {
        return SEXP_CHECK_UNKNOWN_OP;
    }

    // Callers that accept any result pass SEXP_RETURN_ANY.
    if (return_type != SEXP_RETURN_ANY && !same_return_type(sexp_operator_return_type(row), return_type)) {
        return SEXP_CHECK_TYPE_MISMATCH;
    }

    // Arguments are counted before any is examined, so a wrong count is reported at the operator,
    // where bad_node still points.
    int count = 0;
    bool has_argument_shortcut = false;
    for (int arg = Sexp_nodes[node].rest; valid_node(arg); arg = Sexp_nodes[arg].rest) {
        count++;
        if (!strcmp(Sexp_nodes[arg].text, SEXP_ARGUMENT_STRING) && !is_list_node(arg)) {
            has_argument_shortcut = true;
        }
        if (count > Num_sexp_nodes) {
            break;  // a damaged chain that loops
        }
    }
    if (count < op.min || count > op.max) {
        return SEXP_CHECK_BAD_ARG_COUNT;
    }
    // The argument placeholder stands for a value not known at this point, so one of them as a
    // direct argument skips the type rules for all arguments of this operator, nested formulas
    // included. The count has been checked by then.
    if (has_argument_shortcut || count == 0) {
        return 0;
    }

    int position = 0;
    for (int arg = Sexp_nodes[node].rest; valid_node(arg); arg = Sexp_nodes[arg].rest, position++) {
        int arg_type = sexp_operator_arg_type(row, position);
        // Each branch below reduces the argument to a data type, which check_argument_rule then
        // compares with what the position wants.
        int data_type;
        *bad_node = arg;

        if (is_list_node(arg)) {
            int first = Sexp_nodes[arg].first;
            if (!valid_node(first)) {
                return SEXP_CHECK_OP_EXPECTED;
            }
            if (is_list_node(first)) {
                return 0;
            }
            int inner = sexp_operator_index(Sexp_nodes[first].text);
            if (inner < 0) {
                *bad_node = first;
                return SEXP_CHECK_UNKNOWN_OP;
            }
            data_type = sexp_operator_return_type(inner);
            int expected = list_expected_type(arg_type);
            if (expected < 0) {
                return SEXP_CHECK_UNKNOWN_TYPE;
            }
            // Without recursion only the inner operator's return type is judged, not its own
            // arguments. The nested call moves bad_node, so it is set back to this argument before
            // its own rule runs.
            if (recursive) {
                int z = sexp_check_syntax(first, expected, recursive, bad_node);
                if (z) {
                    return z;
                }
                *bad_node = arg;
            }
        } else if (is_number_atom(arg)) {
            const char *text = sexp_node_text(arg);
            if (!text) {
                text = "";
            }
            if (!is_number_text(text)) {
                return SEXP_CHECK_INVALID_NUM;
            }
            int value = atoi(text);
            // Position 2 is the third argument, and for these two operators a literal there must
            // be at least 1.
            if ((op.value == OP_HAS_DOCKED_DELAY || op.value == OP_HAS_UNDOCKED_DELAY) && position == 2 &&
                value <= 0) {
                return SEXP_CHECK_NUM_RANGE_INVALID;
            }
            // Positions count from 0, so op.min - 1 is the last required argument. With a minimum
            // of 3 that is position 2, where 89 passes and 90 is refused. A nested formula in that
            // place is not range checked.
            if (is_ai_goal_operator(op.value) && position == op.min - 1 && (value < 0 || value > 89)) {
                return SEXP_CHECK_NUM_RANGE_INVALID;
            }
            // A literal number is accepted as a truth value, so it is given the boolean type here;
            // otherwise the boolean rule would report a mismatch.
            if (arg_type == SEXP_ARG_BOOLEAN) {
                data_type = SEXP_RETURN_BOOLEAN;
            } else {
                data_type = text[0] == '-' ? SEXP_RETURN_NUMBER : SEXP_RETURN_POSITIVE;
            }
        } else if (Sexp_nodes[arg].subtype == SEXP_SUB_OPERATOR) {
            // An operator named without parentheses stands for its value.
            int bare = sexp_operator_index(Sexp_nodes[arg].text);
            // If the name is not in the operator table the atom is treated as plain text, and the
            // string rules decide about it.
            data_type = bare >= 0 ? sexp_operator_return_type(bare) : SEXP_RETURN_NOTHING;
        } else {
            data_type = SEXP_RETURN_NOTHING;
        }

        int z = check_argument_rule(node, op.value, position, arg_type, data_type, arg);
        if (z) {
            return z;
        }
        // Bounds the walk by the number of nodes, so a chain that loops cannot keep it running
        // forever.
        if (position > Num_sexp_nodes) {
            break;
        }
    }
    return 0;
}
