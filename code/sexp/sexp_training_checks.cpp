// Mission-language operators: training check operators. "facing" and
// "facing-waypoint" test a cone around the player's forward direction;
// "special-check" runs one of a fixed set of numbered checks and actions on
// the player's shields, ammunition, target and lock, some of them tied to the
// ships and weapons of the training missions by name.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "globalincs/pstypes.h"
#include "hud/hudshield.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Shield quadrants as the training texts name them.
#define TRAINING_QUAD_LEFT 0
#define TRAINING_QUAD_FRONT 1
#define TRAINING_QUAD_REAR 2
#define TRAINING_QUAD_RIGHT 3

// The special check number the evaluator answers itself: training failed.
#define SPECIAL_CHECK_TRAINING_FAILED 2000

// The argument after node, or -1.
static int next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Cosine of the cone of an angle in whole or fractional degrees, with pi
// taken at single precision so that cones at the boundary answer alike on
// every machine.
static float facing_cone_cosine(int node)
{
    const char *text = sexp_node_text(node);
    const double angle = text ? atof(text) : 0.0;
    return (float)cos(angle * (double)3.1415927f / 180.0);
}

// 1 when the point lies inside the cone around the player's forward vector.
static int player_faces_point(const vec3d *point, float cone)
{
    vec3d forward = player_obj->orient.fvec;
    vec3d_normalize(&forward);
    vec3d to_point;
    vec3d_sub(&to_point, point, &player_obj->pos);
    vec3d_normalize(&to_point);
    return vec3d_dot(&forward, &to_point) >= cone ? 1 : 0;
}

static int sexp_op_facing(int node)
{
    const char *name = sexp_node_text(node);
    if (ship_query_presence(name) < 0) {
        return SEXP_STICKY_FALSE;
    }
    const int shipnum = name ? ship_find_by_name(name, 0) : -1;
    if (shipnum < 0 || !player_obj || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
        return 0;
    }
    return player_faces_point(&obj_array[Ships[shipnum].objnum].pos, facing_cone_cosine(next_arg(node)));
}

static int sexp_op_facing_waypoint(int node)
{
    if (!player_obj) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    const int list = waypoint_list_lookup(sexp_node_text(node));
    // A path without points has no first point to face.
    if (list < 0 || Waypoint_lists[list].count <= 0) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    return player_faces_point(&Waypoint_lists[list].waypoints[0], facing_cone_cosine(next_arg(node)));
}

// The ship object of an object number, or null.
static const ship *ship_of_objnum(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type != OBJ_SHIP) {
        return nullptr;
    }
    const int shipnum = obj_array[objnum].instance;
    return shipnum >= 0 && shipnum < MAX_SHIPS ? &Ships[shipnum] : nullptr;
}

// 1 when the player's current target is the ship of that name.
static int player_targets_ship(const char *name)
{
    const ship *target = Player_ai ? ship_of_objnum(Player_ai->target_obj) : nullptr;
    return target && !strcasecmp(target->ship_name, name);
}

static int player_has_lock()
{
    return Player_ai && Player_ai->target_locked;
}

// 1 when a weapon of the class is homing on the ship of that name.
static int weapon_homes_on_ship(const char *weapon_name, const char *ship_name)
{
    const int weapon_class = weapon_class_lookup_by_name(weapon_name);
    if (weapon_class < 0) {
        return 0;
    }
    for (const object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        if (o->type != OBJ_WEAPON || o->instance < 0 || o->instance >= MAX_WEAPONS) {
            continue;
        }
        const weapon_instance &w = Weapons[o->instance];
        if (w.weapon_info_index != weapon_class || !w.homing_object || w.homing_object == &obj_used_list) {
            continue;
        }
        const ship *target = ship_of_objnum(OBJ_INDEX(w.homing_object));
        if (target && !strcasecmp(target->ship_name, ship_name)) {
            return 1;
        }
    }
    return 0;
}

static void damage_quadrant(int quadrant, float damage)
{
    shield_apply_damage(player_obj, quadrant, damage);
}

static void show_quadrant(int quadrant)
{
    hud_shield_quadrant_hit(player_obj, quadrant);
}

// Missiles in the player's secondary banks 0 and 1.
static int player_secondary_missiles()
{
    return Player_ship ? Player_ship->weapons.secondary_bank_ammo[0] + Player_ship->weapons.secondary_bank_ammo[1] : 0;
}

// One numbered check of the training missions; 1 or 0, and 0 for a number
// that names no check.
static int special_check(int check)
{
    if (!player_obj) {
        return 0;
    }
    float *quad = player_obj->shield_quadrant;
    const float max = obj_get_max_shield_quad(player_obj);
    switch (check) {
    case 0: return player_targets_ship("Freighter 1") && player_has_lock();
    case 1: return weapon_homes_on_ship("Interceptor#weak", "Freighter 1");
    case 2: {
        const ship_subsys *ss = Player_ai ? Player_ai->target_subsys : nullptr;
        return player_targets_ship("Freighter 1") && ss && ss->system_info &&
               !name_cmp_ignore_plural(ss->system_info->subobj_name, "Weapons") && player_has_lock();
    }
    case 3:
        damage_quadrant(TRAINING_QUAD_FRONT, 10.0f);
        show_quadrant(TRAINING_QUAD_FRONT);
        return 1;
    case 4:
        damage_quadrant(TRAINING_QUAD_FRONT, 10.0f);
        show_quadrant(TRAINING_QUAD_FRONT);
        return quad[TRAINING_QUAD_FRONT] < 2.0f;
    case 5:
        // A recharge of 200 a second, never above one quadrant's maximum.
        damage_quadrant(TRAINING_QUAD_FRONT, -200.0f * flFrametime);
        if (quad[TRAINING_QUAD_FRONT] > max) {
            quad[TRAINING_QUAD_FRONT] = max;
        }
        return quad[TRAINING_QUAD_FRONT] > quad[TRAINING_QUAD_REAR] - 2.0f;
    case 6:
        quad[TRAINING_QUAD_FRONT] = 1.0f;
        quad[TRAINING_QUAD_REAR] = 1.0f;
        quad[TRAINING_QUAD_RIGHT] = 1.0f;
        show_quadrant(TRAINING_QUAD_FRONT);
        return 1;
    case 7:
        return quad[TRAINING_QUAD_LEFT] + quad[TRAINING_QUAD_REAR] + quad[TRAINING_QUAD_RIGHT] < 2.0f ||
               quad[TRAINING_QUAD_FRONT] > max - 5.0f;
    case 8:
        return quad[TRAINING_QUAD_LEFT] + quad[TRAINING_QUAD_FRONT] + quad[TRAINING_QUAD_RIGHT] < 2.0f ||
               quad[TRAINING_QUAD_REAR] > max - 5.0f;
    case 9:
        quad[TRAINING_QUAD_LEFT] = 0.0f;
        quad[TRAINING_QUAD_RIGHT] = 0.0f;
        show_quadrant(TRAINING_QUAD_RIGHT);
        return 1;
    case 10: return Player_ship && player_secondary_missiles() < 8;
    case 11: return Player_ship && player_secondary_missiles() >= 8;
    case 12: return Player_ship && player_secondary_missiles() < 4;
    case 13:
        quad[TRAINING_QUAD_FRONT] = 0.0f;
        show_quadrant(TRAINING_QUAD_FRONT);
        return 1;
    case 100: return Player_ship && Player_ship->cmeasure_count <= 0;
    default: return 0;
    }
}

static int sexp_op_facing_body(int node, int, int op_value)
{
    return op_value == OP_FACING ? sexp_op_facing(node) : sexp_op_facing_waypoint(node);
}

static int sexp_op_special_check(int node, int, int)
{
    const int check = sexp_eval_num(node);
    if (check == SPECIAL_CHECK_TRAINING_FAILED) {
        return Training_failed ? 1 : 0;
    }
    return special_check(check);
}

static const sexp_body_row Sexp_training_checks_bodies[] = {
    {OP_FACING, sexp_op_facing_body},
    {OP_FACING_WAYPOINT, sexp_op_facing_body},
    {OP_SPECIAL_CHECK, sexp_op_special_check},
};

static const sexp_help_text Sexp_training_checks_help[] = {
    {OP_FACING,
     "Facing (Boolean training operator)\r\n\tTrue when the ship lies inside a cone around the player's forward "
     "direction.  A ship that has not arrived yet makes it false for good."
     "\r\n\r\nTakes 2 arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\tHalf-angle of the cone in degrees (90 is the whole forward half)."},
    {OP_FACING_WAYPOINT,
     "Facing-waypoint (Boolean training operator)\r\n\tTrue when the first point of the waypoint path lies "
     "inside a cone around the player's forward direction.\r\n\r\nTakes 2 arguments...\r\n"
     "\t1:\tName of the waypoint path.\r\n\t2:\tHalf-angle of the cone in degrees."},
    {OP_SPECIAL_CHECK,
     "Special-check (Boolean training operator)\r\n\tRuns one of the numbered checks written for the training "
     "missions: 0 to 2 the player's lock on \"Freighter 1\", 3 to 9 and 13 the player's shield quadrants, 10 to "
     "12 the missiles in the first two banks, 100 no countermeasures left, 2000 the training has failed.  Any "
     "other number is false.\r\n\r\nTakes 1 argument...\r\n\t1:\tNumber of the check."},
};

void sexp_family_training_checks_register()
{
    sexp_register_operator_bodies(Sexp_training_checks_bodies, (int)(sizeof(Sexp_training_checks_bodies) /
                                                                     sizeof(Sexp_training_checks_bodies[0])));
    sexp_register_help_texts(Sexp_training_checks_help,
                             (int)(sizeof(Sexp_training_checks_help) / sizeof(Sexp_training_checks_help[0])));
}
