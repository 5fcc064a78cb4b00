// Mission-language operators: object, variable, script and effect operators.
// They move and turn objects, change mission variables, run script text from
// the mission, toggle nebula poofs, recolour HUD gauges, play table sounds
// and change the skybox model.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "globalincs/pstypes.h"
#include "hud/hudparse.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "object/object.h"
#include "render/3d.h"
#include "scripting/scripting.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "starfield/starfield.h"

#include <cstdio>
#include <strings.h>

// The argument after node, or -1.
static int next_arg(int node)
{
    // Keeps -1 as -1, which allows nested calls such as the three steps over a vector's numbers
    // even when the list is too short.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// The object a reference acts on: a ship's, a wing leader's, a waypoint's
// or a team's first ship's; null for every other kind.
static object *ref_object(const sexp_object_ref &ref)
{
    // Checks the kind before the object is used, so callers need a single null test for both an
    // unsuitable reference and one without an object.
    switch (ref.kind) {
    case SEXP_REF_SHIP:
    case SEXP_REF_WING:
    case SEXP_REF_WAYPOINT:
    case SEXP_REF_TEAM:
        return ref.object;
    default:
        return nullptr;
    }
}

// Three numbers from node on, as a vector.
static vec3d read_vector(int node)
{
    // Mission numbers are whole, so each component is an int converted to float. The position in
    // the list is not handed back: a caller that needs the argument after the vector must step
    // over the three nodes itself.
    vec3d v;
    v.x = (float)sexp_eval_num(node);
    node = next_arg(node);
    v.y = (float)sexp_eval_num(node);
    node = next_arg(node);
    v.z = (float)sexp_eval_num(node);
    return v;
}

static float *vector_axis(vec3d *v, int axis)
{
    // Returns an address inside the vector so that the caller can write through it. 0 is x, 1 is y
    // and any other value is z; the result is valid only as long as the vector is.
    return axis == 0 ? &v->x : (axis == 1 ? &v->y : &v->z);
}

// One body for the three axis operators. It replaces a single component of the desired velocity
// and leaves the other two as they were, either in the world's frame or in the object's own.
static int sexp_op_set_object_speed(int node, int, int op_value)
{
    sexp_object_ref ref;
    sexp_resolve_object_ref(&ref, sexp_node_text(node));
    object *obj = ref_object(ref);
    // Without an object the operator still counts as done, and the speed and frame arguments are
    // not evaluated.
    if (!obj) {
        return 1;
    }
    const int axis = op_value == OP_SET_OBJECT_SPEED_X ? 0 : (op_value == OP_SET_OBJECT_SPEED_Y ? 1 : 2);
    const int speed_node = next_arg(node);
    const float speed = (float)sexp_eval_num(speed_node);
    const int local_node = next_arg(speed_node);
    // The third argument is optional. The test for a real node comes first, so a missing one means
    // the world's frame and nothing is evaluated for it.
    const bool local = local_node >= 0 && sexp_result_is_true(sexp_eval(local_node));
    // A reference, so both branches write straight into the object's physics data.
    vec3d &desired = obj->phys_info.desired_vel;
    if (!local) {
        *vector_axis(&desired, axis) = speed;
        return 1;
    }
    // Into the object's frame, one component replaced, back into the world.
    vec3d in_frame;
    // Needed because one local axis generally mixes all three world components. For an object
    // whose z axis points along world x, a velocity of (30,0,0) becomes (0,0,30); setting z to 50
    // gives (0,0,50), which turns back into (50,0,0).
    vec3d_rotate(&in_frame, &desired, &obj->orient);
    *vector_axis(&in_frame, axis) = speed;
    vec3d_unrotate(&desired, &in_frame, &obj->orient);
    return 1;
}

// What move_by_offset needs, passed through the untyped data pointer of the wing and team walks.
// It lives on the caller's stack, so it is meant for use during the walk only.
struct rigid_move {
    const object *leader;
    vec3d offset;  // new leader position minus old
};

// Callback for the wing and team walks; data must point to a rigid_move, as the cast cannot check
// it.
static void move_by_offset(object *obj, void *data)
{
    const rigid_move *move = static_cast<const rigid_move *>(data);
    // The leader already stands at the target when the walk runs. Adding the offset to it as well
    // would carry it past the target by the same distance again.
    if (obj != move->leader) {
        vec3d_add_to(&obj->pos, &move->offset);
    }
}

// Places the referenced object exactly on the point and shifts the rest of its wing or team by the
// same offset. Only positions change; orientation and velocity are left alone.
static int sexp_op_set_object_position(int node, int, int)
{
    sexp_object_ref ref;
    sexp_resolve_object_ref(&ref, sexp_node_text(node));
    object *obj = ref_object(ref);
    if (!obj) {
        return 1;
    }
    const vec3d target = read_vector(next_arg(node));
    rigid_move move = {obj, {}};
    // Must be computed before the position is overwritten, or the offset would be zero. A leader
    // going from (100,0,0) to (400,0,50) gives (300,0,50), so a wingman at (80,0,10) ends at
    // (380,0,60).
    vec3d_sub(&move.offset, &target, &obj->pos);
    obj->pos = target;
    // The rest of a wing or team keeps its place relative to the one moved.
    if (ref.kind == SEXP_REF_WING) {
        sexp_for_wing_objects(ref.wing, move_by_offset, &move);
    } else if (ref.kind == SEXP_REF_TEAM) {
        sexp_for_team_objects(ref.team, move_by_offset, &move);
    }
    return 1;
}

// The settings of one turn, shared by all objects it is applied to. The point is a copy, so it
// stays the same while a whole wing or team is being turned.
struct facing_turn {
    vec3d point;
    int turn_time_ms;
    int bank;
};

// Has the signature of the group walks' callback but is also called directly for a single object,
// so all cases go through the same code. data must point to a facing_turn.
static void turn_toward(object *obj, void *data)
{
    const facing_turn *turn = static_cast<const facing_turn *>(data);
    sexp_set_object_facing_point(obj, &turn->point, turn->turn_time_ms, turn->bank);
}

// Serves two argument layouts: three coordinates, or the name of one object. After either, rest
// stands on the turn time, so the remaining code is common to both.
static int sexp_op_set_object_facing(int node, int, int op_value)
{
    sexp_object_ref ref;
    sexp_resolve_object_ref(&ref, sexp_node_text(node));
    object *obj = ref_object(ref);
    if (!obj) {
        return 1;
    }
    facing_turn turn;
    int rest = next_arg(node);
    if (op_value == OP_SET_OBJECT_FACING_OBJECT) {
        sexp_object_ref other;
        sexp_resolve_object_ref(&other, sexp_node_text(rest));
        const object *target = ref_object(other);
        // A target that cannot be resolved leaves the object's facing alone, and the operator
        // still returns 1.
        if (!target) {
            return 1;
        }
        // The target's position is read once, now. If the target moves afterwards, this turn still
        // aims at the place where it was.
        turn.point = target->pos;
        rest = next_arg(rest);
    } else {
        turn.point = read_vector(rest);
        // rest stands on x here, so three steps pass y and z and reach the turn time. It becomes
        // -1 when the list ends with the coordinates.
        rest = next_arg(next_arg(next_arg(rest)));
    }
    // Turn time and bank are both optional; a missing one reaches sexp_eval_num as node -1.
    turn.turn_time_ms = sexp_eval_num(rest);
    turn.bank = sexp_eval_num(next_arg(rest));
    // Unlike the position operator, the leader gets no special treatment: each object of the walk
    // turns toward the same point, so the ships of a wing do not end up parallel.
    if (ref.kind == SEXP_REF_WING) {
        sexp_for_wing_objects(ref.wing, turn_toward, &turn);
    } else if (ref.kind == SEXP_REF_TEAM) {
        sexp_for_team_objects(ref.team, turn_toward, &turn);
    } else {
        turn_toward(obj, &turn);
    }
    return 1;
}

static int sexp_op_modify_variable(int node, int, int)
{
    // The server decides variables; clients hear the network ones from it.
    if (game_is_multiplayer() && !multi_is_server()) {
        return 1;
    }
    const int slot = sexp_variable_slot_of_node(node, "modify-variable");
    // A negative slot means that the node gave no usable variable; it must not reach the array
    // index below.
    if (slot < 0) {
        return 1;
    }
    const int value_node = next_arg(node);
    const int type = Sexp_variables[slot].type;
    // The type is a set of bits, and the number bit is tested first, so it decides if both should
    // be set.
    if (type & SEXP_VARIABLE_NUMBER) {
        char text[TOKEN_LENGTH];
        // Variables hold their value as text, so the evaluated number is written out in decimal: a
        // result of -12 is stored as "-12". The evaluator reads the text back as a number when it
        // notices that it changed.
        snprintf(text, sizeof(text), "%d", sexp_eval_num(value_node));
        sexp_set_variable_text(slot, text);
    } else if (type & SEXP_VARIABLE_STRING) {
        // Takes the argument's text directly instead of evaluating it as a number, so "10" stays
        // the two characters as given.
        sexp_set_variable_text(slot, sexp_node_text(value_node));
    } else {
        Warning("modify-variable: variable '%s' is neither a number nor a string; nothing done\n",
                Sexp_variables[slot].name);
    }
    return 1;
}

// Mission text runs in the host's restricted environment: a mission file may
// come from another player.
static int sexp_script_eval(int node, int, int op_value)
{
    const char *text = sexp_node_text(node);
    // Gives both the script call and the warning below a real string to work with.
    if (!text) {
        text = "";
    }
    bool ok = true;
    // Only the number operator passes this on to be filled in. "script-eval" therefore returns -1
    // even when its text ran well, and the number operator does so when the script gives no
    // number.
    int result = -1;
    switch (op_value) {
    case OP_SCRIPT_EVAL:
        ok = script_eval_string(script_mission_host(), text, nullptr, nullptr, "SEXP-OPR_NULL");
        break;
    case OP_SCRIPT_EVAL_NUM:
        ok = script_eval_string(script_mission_host(), text, "|i", &result, "SEXP-OPR_NUMBER");
        break;
    default:
        // The language has no string results, so this operator cannot give
        // its answer; the checker refuses it when a mission loads.
        Warning("script-eval-string cannot work: the mission language has no string return type\n");
        // Returns at once, so the syntax warning after the switch is not added to this one.
        return -1;
    }
    if (!ok) {
        Warning("sexp-script-eval failed to evaluate string \"%s\"; check your syntax", text);
    }
    return result;
}

static int sexp_op_nebula_toggle_poof(int node, int, int)
{
    // Evaluated before the name is checked, so whatever the second argument does when evaluated
    // happens even if there is no poof to change.
    const int on = sexp_result_is_true(sexp_eval(next_arg(node)));
    const char *name = sexp_node_text(node);
    if (!name) {
        return 1;
    }
    for (int k = 0; k < NEB2_MAX_POOFS; k++) {
        if (!strcasecmp(name, Neb2_poof_names[k])) {
            // Poof k owns bit k of the flags. For k = 3 the mask is 8: switching it off turns 0x0F
            // into 0x07, and switching it on again restores 0x0F.
            if (on) {
                Neb2_poof_flags |= 1 << k;
            } else {
                Neb2_poof_flags &= ~(1 << k);
            }
            // Requested on any name match, even when the bit already had the wanted value; a name
            // that matches nothing leaves both the flags and the nebula alone.
            neb2_mark_for_regen();
            break;
        }
    }
    return 1;
}

// Only gauges whose colour lives in the layout (the table's own gauges) can
// be recoloured; the built-in ones take theirs from the HUD configuration.
static int sexp_op_hud_set_color(int node, int, int)
{
    const hud_gauge_def *def = hud_gauge_def_find(sexp_node_text(node));
    int n = next_arg(node);
    // The mask keeps the low eight bits, so values outside 0 to 255 wrap around and are not
    // clamped: 256 gives 0, 300 gives 44 and -1 gives 255.
    const int red = sexp_eval_num(n) & 0xff;
    n = next_arg(n);
    const int green = sexp_eval_num(n) & 0xff;
    n = next_arg(n);
    const int blue = sexp_eval_num(n) & 0xff;
    // custom is used as an array index just below, so it must lie within the table of custom
    // colours; a negative one marks a gauge without an entry there. The test comes after the three
    // colour arguments, which are thus evaluated in any case.
    if (!def || def->custom < 0 || def->custom >= HUD_MAX_CUSTOM_GAUGES) {
        return 1;
    }
    // A reference into the current layout, so the change applies to that layout's own entry. Only
    // the three colour components are written.
    color &c = Current_hud_layout.custom_colors[def->custom];
    c.red = (ubyte)red;
    c.green = (ubyte)green;
    c.blue = (ubyte)blue;
    return 1;
}

// The first three arguments are the point in the world and the fourth is the index; an index that
// cannot be used still lets the formula go on with 1.
static int sexp_op_play_sound_from_table(int node, int, int)
{
    const vec3d pos = read_vector(node);
    // read_vector does not report where it stopped, so the three coordinates are stepped over
    // again from the first node.
    const int index = sexp_eval_num(next_arg(next_arg(next_arg(node))));
    // The index comes from the mission file: outside the table, play nothing.
    if (!Snds || index < 0 || index >= Num_game_sounds) {
        return 1;
    }
    snd_play_3d(&Snds[index], &pos, &r3d_eye_position, 0.0f, nullptr, 0, 1.0f, 0, nullptr, 1.0f, 0);
    return 1;
}

static int sexp_op_set_skybox_model(int node, int, int)
{
    const char *name = sexp_node_text(node);
    // The null test must precede strcasecmp, which needs a real string. The word is matched in any
    // case, so a model file cannot be chosen under that name.
    if (name && !strcasecmp(name, "default")) {
        // Points at the mission's own text without copying it.
        name = Mission_info.skybox_model;
    }
    starfield_set_background_model(name, nullptr);
    return 1;
}

// The speed, facing and script bodies each serve several operators and choose by op_value. In the
// first and last of these, the final branch takes any operator not named before it, so a new row
// there needs a look at the body too.
static const sexp_body_row Sexp_object_effect_bodies[] = {
    {OP_SET_OBJECT_SPEED_X, sexp_op_set_object_speed},
    {OP_SET_OBJECT_SPEED_Y, sexp_op_set_object_speed},
    {OP_SET_OBJECT_SPEED_Z, sexp_op_set_object_speed},
    {OP_SET_OBJECT_POSITION, sexp_op_set_object_position},
    {OP_SET_OBJECT_FACING, sexp_op_set_object_facing},
    {OP_SET_OBJECT_FACING_OBJECT, sexp_op_set_object_facing},
    {OP_MODIFY_VARIABLE, sexp_op_modify_variable},
    {OP_SCRIPT_EVAL, sexp_script_eval},
    {OP_SCRIPT_EVAL_NUM, sexp_script_eval},
    {OP_SCRIPT_EVAL_STRING, sexp_script_eval},
    {OP_NEBULA_TOGGLE_POOF, sexp_op_nebula_toggle_poof},
    {OP_HUD_SET_COLOR, sexp_op_hud_set_color},
    {OP_PLAY_SOUND_FROM_TABLE, sexp_op_play_sound_from_table},
    {OP_SET_SKYBOX_MODEL, sexp_op_set_skybox_model},
};

// axis and word must be string literals, as they are joined with the text around them while
// compiling. The result is a single literal that fits one help row.
#define SPEED_HELP(axis, word)                                                                                  \
    "set-object-speed-" axis "\r\n\tSets the " word " component of an object's desired velocity.\r\n\r\n"     \
    "Takes 2 or 3 arguments...\r\n\t1:\tShip, wing, waypoint or \"<any team>\" (a wing moves its leader, a " \
    "team its first ship).\r\n\t2:\tSpeed in meters per second.\r\n"                                          \
    "\t3:\tTrue to set it in the object's own frame rather than the world's (optional)."

// The order of arguments described here has to follow the order in which the bodies step through
// the links; nothing in the code ties the two together.
static const sexp_help_text Sexp_object_effect_help[] = {
    {OP_SET_OBJECT_SPEED_X, SPEED_HELP("x", "x")},
    {OP_SET_OBJECT_SPEED_Y, SPEED_HELP("y", "y")},
    {OP_SET_OBJECT_SPEED_Z, SPEED_HELP("z", "z")},
    {OP_SET_OBJECT_POSITION,
     "set-object-position\r\n\tMoves an object to a point. A wing or team moves as one body with the ship "
     "placed.\r\n\r\nTakes 4 arguments...\r\n\t1:\tShip, wing, waypoint or \"<any team>\".\r\n"
     "\t2:\tX coordinate.\r\n\t3:\tY coordinate.\r\n\t4:\tZ coordinate."},
    {OP_SET_OBJECT_FACING,
     "set-object-facing\r\n\tTurns an object toward a point, at once or over a time. Every ship of a wing or "
     "team turns.\r\n\r\nTakes 4 to 6 arguments...\r\n\t1:\tShip, wing, waypoint or \"<any team>\".\r\n"
     "\t2:\tX coordinate.\r\n\t3:\tY coordinate.\r\n\t4:\tZ coordinate.\r\n"
     "\t5:\tTurn time in milliseconds (optional; 0 turns at once).\r\n\t6:\tBank while turning (optional)."},
    {OP_SET_OBJECT_FACING_OBJECT,
     "set-object-facing-object\r\n\tTurns an object toward another object, at once or over a time. Every ship "
     "of a wing or team turns.\r\n\r\nTakes 2 to 4 arguments...\r\n"
     "\t1:\tShip, wing, waypoint or \"<any team>\" to turn.\r\n\t2:\tObject to face.\r\n"
     "\t3:\tTurn time in milliseconds (optional; 0 turns at once).\r\n\t4:\tBank while turning (optional)."},
    {OP_MODIFY_VARIABLE,
     "modify-variable\r\n\tChanges a mission variable: a number variable takes the value of the number, a "
     "string variable the text as written. In multiplayer only the host changes it.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tVariable.\r\n\t2:\tNew value."},
    {OP_SCRIPT_EVAL,
     "script-eval\r\n\tRuns script text, without the file, system and loading libraries.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tScript text."},
    {OP_SCRIPT_EVAL_NUM,
     "script-eval-num\r\n\tRuns script text and returns the whole number it gives (-1 when it gives none).\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tScript text."},
    {OP_SCRIPT_EVAL_STRING,
     "script-eval-string\r\n\tCannot be used: the mission language has no string results.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tScript text."},
    {OP_NEBULA_TOGGLE_POOF,
     "nebula-toggle-poof\r\n\tShows or hides one kind of nebula poof.\r\n\r\nTakes 2 arguments...\r\n"
     "\t1:\tName of the poof.\r\n\t2:\tTrue to show it, false to hide it."},
    {OP_HUD_SET_COLOR,
     "hud-set-color\r\n\tSets the colour of a HUD gauge.\r\n\r\nTakes 4 arguments...\r\n\t1:\tHUD gauge name."
     "\r\n\t2:\tRed (0 to 255).\r\n\t3:\tGreen (0 to 255).\r\n\t4:\tBlue (0 to 255)."},
    {OP_PLAY_SOUND_FROM_TABLE,
     "play-sound-from-table\r\n\tPlays a game sound once at a point in space. An index outside the sound table "
     "plays nothing.\r\n\r\nTakes 4 arguments...\r\n\t1:\tX coordinate.\r\n\t2:\tY coordinate.\r\n"
     "\t3:\tZ coordinate.\r\n\t4:\tIndex of the sound in the sound table."},
    {OP_SET_SKYBOX_MODEL,
     "set-skybox-model\r\n\tReplaces the skybox model; \"default\" brings back the mission's own.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tModel file name."},
};

// Makes this family's operators known in two steps, bodies and then help texts, each with a count
// derived from its own array.
void sexp_family_object_effects_register()
{
    sexp_register_operator_bodies(Sexp_object_effect_bodies,
                                  (int)(sizeof(Sexp_object_effect_bodies) / sizeof(Sexp_object_effect_bodies[0])));
    sexp_register_help_texts(Sexp_object_effect_help,
                             (int)(sizeof(Sexp_object_effect_help) / sizeof(Sexp_object_effect_help[0])));
}
