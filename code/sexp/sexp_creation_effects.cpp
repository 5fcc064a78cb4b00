// Mission-language operators: ships and weapons created at coordinates of
// the formula, explosions (sound, fireball, area damage, push, shockwave and
// EMP) and warp holes that no ship opens. They let a mission stage events
// that nothing in the world causes.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "asteroid/asteroid.h"
#include "fireball/fireballs.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/pstypes.h"
#include "math/floating.h"
#include "math/vecmat.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "weapon/emp.h"
#include "weapon/shockwave.h"
#include "weapon/weapon.h"

#include <cstring>
#include <strings.h>

// Degrees to radians, to the precision mission angles have always had.
#define SEXP_DEG_TO_RAD 0.017453292f

// The argument after node, or -1.
static int next_arg(int node)
{
    // A node of -1 stays -1, so the bodies can step past the last argument repeatedly and test for
    // absence just once, at the end.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Three numbers from node on into v; returns the node after them.
static int read_point(int node, vec3d *v)
{
    // The three reads and the steps between them must keep this order, as the coordinates are told
    // apart by position alone. The returned node lets the caller carry on with whatever follows
    // the point.
    v->x = (float)sexp_eval_num(node);
    node = next_arg(node);
    v->y = (float)sexp_eval_num(node);
    node = next_arg(node);
    v->z = (float)sexp_eval_num(node);
    return next_arg(node);
}

// Pitch, bank and heading in degrees from node on (absent ones 0) into an
// orientation; returns the node after them.
static int read_orientation(int node, matrix *orient)
{
    angles a;
    // The order is pitch, bank, heading, with bank in the middle. A value of 90 becomes 90 *
    // 0.017453292, about 1.5708 radians.
    a.p = (float)sexp_eval_num(node) * SEXP_DEG_TO_RAD;
    node = next_arg(node);
    a.b = (float)sexp_eval_num(node) * SEXP_DEG_TO_RAD;
    node = next_arg(node);
    a.h = (float)sexp_eval_num(node) * SEXP_DEG_TO_RAD;
    matrix_from_angles(orient, &a);
    return next_arg(node);
}

// Plays game sound index once at pos; an index outside the table plays
// nothing (it comes from the mission file).
static void play_table_sound(int index, const vec3d *pos)
{
    // The table pointer is tested as well as the index, so a missing table gives silence too. With
    // 10 sounds, 0 to 9 are accepted and 10 is refused.
    if (!Snds || index < 0 || index >= Num_game_sounds) {
        return;
    }
    snd_play_3d(&Snds[index], pos, &r3d_eye_position, 0.0f, nullptr, 0, 1.0f, 0, nullptr, 1.0f, 0);
}

// Creates a ship from name, class, position and optional angles. The class is looked up before the
// position is read, so an unknown class ends in a warning with nothing created; the operator
// returns 1 either way.
static int sexp_op_ship_create(int node, int, int)
{
    const char *name = sexp_node_text(node);
    // The placeholder name is turned into a null pointer, so ship_create gets no name instead of
    // the placeholder's text.
    if (name && !strcasecmp(name, SEXP_NONE_STRING)) {
        name = nullptr;
    }
    int n = next_arg(node);
    const char *class_name = sexp_node_text(n);
    const int ship_class = ship_class_lookup_by_name(class_name);
    if (ship_class < 0) {
        // The class text can be null when the argument is missing, and an empty string stands in
        // because %s must not be given a null pointer.
        Warning("Invalid ship class passed to ship-create; ship type '%s' does not exist",
                class_name ? class_name : "");
        return 1;
    }
    vec3d pos;
    n = read_point(next_arg(n), &pos);
    // Without angles the ship keeps the identity orientation. If at least a pitch is present,
    // read_orientation replaces the matrix and takes the missing angles as 0.
    matrix orient = vmd_identity_matrix;
    if (n >= 0) {
        read_orientation(n, &orient);
    }
    ship_create(&orient, &pos, ship_class, name);
    return 1;
}

// Creates a weapon with an optional firing ship and an optional target. Homing is set in a second
// step, since it needs the object number that weapon_create returns.
static int sexp_op_weapon_create(int node, int, int)
{
    const ship *parent = sexp_living_ship(sexp_node_text(node));
    // A firing ship that is absent or no longer living gives -1, and the weapon is created all the
    // same, without a parent.
    const int parent_objnum = parent ? parent->objnum : -1;
    int n = next_arg(node);
    const char *class_name = sexp_node_text(n);
    const int weapon_class = weapon_class_lookup_by_name(class_name);
    if (weapon_class < 0) {
        Warning("Invalid weapon class passed to weapon-create; weapon type '%s' does not exist",
                class_name ? class_name : "");
        return 1;
    }
    vec3d pos;
    n = read_point(next_arg(n), &pos);
    matrix orient;
    // The angles are read even when none are given; they then count as 0. Since arguments go by
    // position, a target can be named only after all three angles are written out.
    n = read_orientation(n, &orient);

    ship *target = n >= 0 ? sexp_living_ship(sexp_node_text(n)) : nullptr;
    ship_subsys *target_subsys = nullptr;
    const int subsys_node = next_arg(n);
    // The subsystem is searched for on the target ship, so it is looked up only once there is one.
    // If the target is not living, the weapon is still created, but without homing.
    if (target && subsys_node >= 0) {
        target_subsys = ship_find_subsys_by_name(target, sexp_node_text(subsys_node));
    }
    const int weapon_objnum = weapon_create(&pos, &orient, weapon_class, parent_objnum, -1, target ? 1 : 0, 0);
    // A negative object number means there is no weapon to steer, so the homing step is skipped.
    if (target && weapon_objnum >= 0) {
        weapon_set_homing_target(weapon_objnum, parent_objnum, target->objnum, 1, target_subsys);
    }
    return 1;
}

// Area damage of an explosion without a shockwave, at once: ships (not
// navigation buoys) and asteroids within the outer radius, falling off
// linearly beyond the inner one; ships are pushed with the full blast.
static void explosion_damage_now(const vec3d *origin, float damage, float blast, float inner, float outer)
{
    object *next = nullptr;
    for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = next) {
        // Damage may end a ship: keep the walk on the list whatever happens.
        next = objp->next;
        if (objp->type == OBJ_SHIP) {
            // The instance is checked against the ship array before it is used as an index; an
            // object that fails is passed over.
            if (objp->instance < 0 || objp->instance >= MAX_SHIPS) {
                continue;
            }
            const ship &s = Ships[objp->instance];
            if (s.ship_class >= 0 && (Ship_classes[s.ship_class].flags & SCF_NAVBUOY)) {
                continue;
            }
        } else if (objp->type != OBJ_ASTEROID) {
            continue;
        }
        float scaled = 0.0f;
        float unused = 0.0f;
        // A negative result means the object is out of reach. The scaled damage comes back through
        // the pointer, while the scaled blast is thrown away because the push below uses the full
        // value.
        if (ship_distance_falloff(origin, &objp->pos, inner, outer, damage, blast, &scaled, &unused) < 0) {
            continue;
        }
        if (objp->type == OBJ_ASTEROID) {
            // Asteroids take the scaled damage and are done; the push further down is for ships
            // alone.
            asteroid_hit(objp, nullptr, nullptr, scaled);
            continue;
        }
        ship_apply_blast_damage(objp, nullptr, origin, scaled);
        vec3d to_ship;
        vec3d_sub(&to_ship, &objp->pos, origin);
        // The direction is copied before it is normalized, because ship_apply_whack also needs the
        // unscaled offset. For a ship 30 units along x from the origin and a blast of 200, the
        // force is (200, 0, 0) and the offset stays (30, 0, 0).
        vec3d force = to_ship;
        vec3d_normalize_quiet(&force);
        vec3d_scale(&force, blast);
        ship_apply_whack(&force, &to_ship, objp);
    }
}

// Reads all its arguments first and then sets off the parts one by one: sound, fireball, damage
// with push, and pulse. Each part has its own condition, so a mission can use one without the
// others by passing zeros.
static int sexp_op_explosion_effect(int node, int, int)
{
    vec3d origin;
    int n = read_point(node, &origin);
    const float damage = (float)sexp_eval_num(n);
    n = next_arg(n);
    const float blast = (float)sexp_eval_num(n);
    n = next_arg(n);
    const float size = (float)sexp_eval_num(n);
    n = next_arg(n);
    const float inner = (float)sexp_eval_num(n);
    n = next_arg(n);
    const float outer = (float)sexp_eval_num(n);
    n = next_arg(n);
    const float speed = (float)sexp_eval_num(n);
    n = next_arg(n);
    int fireball_type;
    // An unknown type leaves here before the sound or any other effect, so a bad formula does not
    // produce half an explosion.
    switch (sexp_eval_num(n)) {
    case 0:
        fireball_type = FIREBALL_EXPLOSION_MEDIUM;
        break;
    case 1:
        fireball_type = FIREBALL_EXPLOSION_LARGE1;
        break;
    case 2:
        fireball_type = FIREBALL_EXPLOSION_LARGE2;
        break;
    default:
        Warning("explosion-effect type is out of range; quitting the explosion...\n");
        return 1;
    }
    n = next_arg(n);
    const int sound = sexp_eval_num(n);
    n = next_arg(n);
    const float emp_intensity = (float)sexp_eval_num(n);
    // Both pulse numbers are optional; left out they are 0, and the pulse further down is skipped.
    const float emp_time = (float)sexp_eval_num(next_arg(n));

    play_table_sound(sound, &origin);
    // The fireball depends on both radii as well as its size, so a purely visual explosion still
    // needs nonzero radii.
    if (size != 0.0f && inner != 0.0f && outer != 0.0f) {
        fireball_create(&origin, fireball_type, -1, size, 0, nullptr);
    }
    if (damage != 0.0f || blast != 0.0f) {
        // The speed is read as a whole number, so 1 is the slowest shockwave, while 0 or a
        // negative value takes the immediate path. The two paths exclude each other, so damage is
        // not dealt twice.
        if (speed >= 1.0f) {
            // The empty braces zero the fields that are not assigned below.
            shockwave_params sw = {};
            sw.inner_radius = inner;
            sw.outer_radius = outer;
            sw.damage = damage;
            sw.blast = blast;
            sw.speed = speed;
            // Each axis gets its own random rotation, so that repeated shockwaves do not all lie
            // the same way.
            sw.rotation.x = rand_float_range(0.0f, 6.2517695f);
            sw.rotation.y = rand_float_range(0.0f, 6.2517695f);
            sw.rotation.z = rand_float_range(0.0f, 6.2517695f);
            sw.damage_type = -1;
            shockwave_create(-1, &origin, &sw, SW_SHIP_DEATH, -1);
        } else {
            explosion_damage_now(&origin, damage, blast, inner, outer);
        }
    }
    // The pulse uses the same two radii as the damage but does not depend on it, so it also works
    // with damage and blast at 0.
    if (emp_intensity != 0.0f && emp_time != 0.0f) {
        emp_apply_area(&origin, inner, outer, emp_intensity, emp_time);
    }
    return 1;
}

// Opens a warp hole at the first point, turned towards the second. Type, shape and direction are
// all checked before fireball_create, so a rejected formula creates nothing.
static int sexp_op_warp_effect(int node, int, int)
{
    vec3d origin, location;
    int n = read_point(node, &origin);
    n = read_point(n, &location);
    const float radius = (float)sexp_eval_num(n);
    n = next_arg(n);
    int duration = sexp_eval_num(n);
    // Short durations are raised, not refused: 0 or 3 becomes 4, while 4 and 10 stay as they are.
    if (duration <= 3) {
        duration = 4;
    }
    n = next_arg(n);
    const int open_sound = sexp_eval_num(n);
    n = next_arg(n);
    const int close_sound = sexp_eval_num(n);
    n = next_arg(n);
    int fireball_type;
    switch (sexp_eval_num(n)) {
    case 0:
        fireball_type = FIREBALL_WARP;
        break;
    case 1:
        fireball_type = FIREBALL_AMBRITH_WARP;
        break;
    default:
        Warning("warp-effect type is out of range; quitting the warp...\n");
        return 1;
    }
    n = next_arg(n);
    int flags;
    // A formula without a shape argument gets the flat form. An argument that is present but
    // neither 0 nor 1 is refused.
    switch (n >= 0 ? sexp_eval_num(n) : 0) {
    case 0:
        flags = FBF_WARP_VIA_SEXP;
        break;
    case 1:
        flags = FBF_WARP_VIA_SEXP | FBF_WARP_3D;
        break;
    default:
        Warning("warp-effect shape is out of range; quitting the warp...\n");
        return 1;
    }
    vec3d direction;
    vec3d_sub(&direction, &location, &origin);
    // Two equal points give no direction to build an orientation from. Exact comparison is enough,
    // because equal whole-number coordinates convert to equal floats and their difference is
    // exactly 0.
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) {
        Warning("error in warp-effect: warp can't point to itself; quitting the warp...\n");
        return 1;
    }
    matrix orient;
    // Only the forward direction is supplied; the null pointers leave the other two axes to
    // matrix_from_vectors.
    matrix_from_vectors(&orient, &direction, nullptr, nullptr);
    fireball_create(&origin, fireball_type, -1, radius, 0, nullptr, (float)duration, -1, &orient, 0, flags,
                    open_sound, close_sound);
    return 1;
}

// Every operator here has a body of its own, which is why the bodies leave their second and third
// parameters unnamed.
static const sexp_body_row Sexp_creation_effect_bodies[] = {
    {OP_SHIP_CREATE, sexp_op_ship_create},
    {OP_WEAPON_CREATE, sexp_op_weapon_create},
    {OP_EXPLOSION_EFFECT, sexp_op_explosion_effect},
    {OP_WARP_EFFECT, sexp_op_warp_effect},
};

static const sexp_help_text Sexp_creation_effect_help[] = {
    {OP_SHIP_CREATE,
     "ship-create\r\n\tCreates a ship of a class at a point.\r\n\r\nTakes 5 to 8 arguments...\r\n"
     "\t1:\tName of the new ship (\"<none>\" for a name of its own).\r\n\t2:\tShip class.\r\n"
     "\t3:\tX coordinate.\r\n\t4:\tY coordinate.\r\n\t5:\tZ coordinate.\r\n"
     "\t6:\tPitch in degrees (optional).\r\n\t7:\tBank in degrees (optional).\r\n"
     "\t8:\tHeading in degrees (optional)."},
    {OP_WEAPON_CREATE,
     "weapon-create\r\n\tCreates a weapon at a point, homing on a target when one is given.\r\n\r\n"
     "Takes 5 to 10 arguments...\r\n\t1:\tShip that fired it, or \"<none>\".\r\n\t2:\tWeapon class.\r\n"
     "\t3:\tX coordinate.\r\n\t4:\tY coordinate.\r\n\t5:\tZ coordinate.\r\n"
     "\t6:\tPitch in degrees (optional).\r\n\t7:\tBank in degrees (optional).\r\n"
     "\t8:\tHeading in degrees (optional).\r\n\t9:\tTarget ship (optional).\r\n"
     "\t10:\tTarget subsystem (optional)."},
    {OP_EXPLOSION_EFFECT,
     "explosion-effect\r\n\tSets off an explosion at a point: its sound, a fireball, damage and push within "
     "the radii (as a shockwave when it has a speed), and an electromagnetic pulse.\r\n\r\n"
     "Takes 11 to 13 arguments...\r\n\t1:\tX coordinate.\r\n\t2:\tY coordinate.\r\n\t3:\tZ coordinate.\r\n"
     "\t4:\tDamage.\r\n\t5:\tBlast force.\r\n\t6:\tSize of the fireball.\r\n\t7:\tInner radius (full damage)."
     "\r\n\t8:\tOuter radius (no damage beyond).\r\n\t9:\tShockwave speed (below 1: damage at once).\r\n"
     "\t10:\tType (0 medium, 1 and 2 large).\r\n\t11:\tIndex of the sound in the sound table.\r\n"
     "\t12:\tEMP intensity (optional).\r\n\t13:\tEMP duration in seconds (optional)."},
    {OP_WARP_EFFECT,
     "warp-effect\r\n\tOpens a warp hole at a point, facing another point.\r\n\r\n"
     "Takes 12 arguments...\r\n\t1:\tX coordinate of the hole.\r\n\t2:\tY coordinate of the hole.\r\n"
     "\t3:\tZ coordinate of the hole.\r\n\t4:\tX coordinate it faces.\r\n\t5:\tY coordinate it faces.\r\n"
     "\t6:\tZ coordinate it faces.\r\n\t7:\tRadius.\r\n\t8:\tDuration in seconds (at least 4).\r\n"
     "\t9:\tOpening sound index.\r\n\t10:\tClosing sound index.\r\n\t11:\tType (0 standard, 1 portal).\r\n"
     "\t12:\tShape (0 flat, 1 three-dimensional)."},
};

void sexp_family_creation_effects_register()
{
    // Bodies and help texts are handed over as separate tables, each with its own count, so a new
    // operator needs a row in both to have its help.
    sexp_register_operator_bodies(Sexp_creation_effect_bodies,
                                  (int)(sizeof(Sexp_creation_effect_bodies) / sizeof(Sexp_creation_effect_bodies[0])));
    sexp_register_help_texts(Sexp_creation_effect_help,
                             (int)(sizeof(Sexp_creation_effect_help) / sizeof(Sexp_creation_effect_help[0])));
}
