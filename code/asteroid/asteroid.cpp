// The asteroid field: creation of the mission's field and of single
// asteroids, their per-frame upkeep (drift, wrap, watching escorted ships),
// throwing asteroids at big ships, drawing, the HUD marks and the console
// switch.

#include "asteroid/asteroid.h"
#include "asteroid/asteroid_internal.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "debugconsole/console.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "hud/hudbrackets.h"
#include "hud/hudescort.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "physics/physics.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "species_defs/species_defs.h"

#include <cmath>
#include <cstring>

// initial_count is the gate for the whole field: asteroid_level_init and asteroid_level_close set
// it to 0, and field creation, paging in and the choice of a throw target do nothing until it is
// above 0.
asteroid_field Asteroid_field;
// A record is free while AF_USED is clear. Its index doubles as the object's instance and as the
// index of its node in Asteroid_objs, so the three must always agree.
asteroid Asteroids[MAX_ASTEROIDS];
// Head of a ring of live asteroids and not an asteroid itself: its objnum stays -1 and a walk ends
// on coming back to it.
asteroid_obj Asteroid_obj_list;
static asteroid_obj Asteroid_objs[MAX_ASTEROIDS];
int Asteroids_enabled = 1;
// Raised once asteroid_create has a valid object and lowered by asteroid_delete. It decides when
// wrapping turns into removal and whether throwing runs at all.
int Num_asteroids = 0;
int Asteroid_throw_objnum = -1;
int Next_asteroid_throw = 0;

// Ship classes asteroids are thrown at and that an asteroid may endanger:
// cruisers, freighters, capital ships, transports, supercaps, drydocks,
// corvettes, gas miners, AWACS and ambrith ships.
#define ASTEROID_BIG_SHIP_CLASSES                                                                             \
    (SCF_CRUISER | SCF_FREIGHTER | SCF_CAPITAL | SCF_TRANSPORT | SCF_SUPERCAP | SCF_DRYDOCK | SCF_CORVETTE | \
     SCF_GAS_MINER | SCF_AWACS | SCF_AMBRITH)

#define ASTEROID_CHECK_INTERVAL_MS 2000
// Beyond this many asteroids, asteroids leaving the field are removed.
#define ASTEROID_WRAP_LIMIT 247
// Plain view: within this distance and this cone of the eye's forward vector.
#define ASTEROID_VIEW_DISTANCE 3000.0f
// A dot product of 0.7 between unit vectors is an angle of about 45.6 degrees, so the cone is
// roughly 91 degrees wide.
#define ASTEROID_VIEW_DOT 0.7f
// Seconds of flight the path test looks ahead.
#define ASTEROID_PATH_SECONDS 24.0f

// HUD gauge "OFFSCREEN_INDICATOR".
#define ASTEROID_OFFSCREEN_GAUGE 24

// Component 0, 1 or 2 of a vector.
static float &axis_of(vec3d *v, int axis)
{
    return axis == 0 ? v->x : (axis == 1 ? v->y : v->z);
}
static float axis_of(const vec3d *v, int axis)
{
    return axis == 0 ? v->x : (axis == 1 ? v->y : v->z);
}

// ---------------------------------------------------------------- random values

// Random values for one asteroid: from seeded generators (seed, seed + 1, ...)
// where every machine must draw the same, else from the common source.
struct asteroid_rng {
    // Each draw in asteroid_create passes its own fixed offset instead of advancing a counter. A
    // seeded value therefore depends on the seed and offset alone, and renumbering the offsets on
    // one machine would make its asteroids differ from the others'.
    int seeded;
    int seed;

    float fraction(int offset) const { return seeded ? seeded_rand_float(seed + offset) : rand_float01(); }
    float range(int offset, float lo, float hi) const
    {
        return seeded ? seeded_rand_range(seed + offset, lo, hi) : rand_float_range(lo, hi);
    }
    void unit_vector(int offset, vec3d *out) const
    {
        if (seeded) {
            seeded_rand_vec(seed + offset, out);
        } else {
            vec3d_rand_unit(out);
        }
    }
};

// ---------------------------------------------------------------- object list

static void asteroid_list_init()
{
    // An empty ring is a head that points at itself. All nodes are unlinked too, so nothing from
    // an earlier mission stays reachable.
    Asteroid_obj_list.next = Asteroid_obj_list.prev = &Asteroid_obj_list;
    Asteroid_obj_list.in_list = 0;
    Asteroid_obj_list.objnum = -1;
    for (asteroid_obj &node : Asteroid_objs) {
        node.next = node.prev = nullptr;
        node.in_list = 0;
        node.objnum = -1;
    }
}

static void asteroid_list_append(int index, int objnum)
{
    // A head with a null next has not been set up since the program started, because statics begin
    // zeroed. Building the ring here lets an asteroid be created before asteroid_level_init has
    // run.
    if (!Asteroid_obj_list.next) {
        asteroid_list_init();
    }
    asteroid_obj *node = &Asteroid_objs[index];
    node->objnum = objnum;
    node->in_list = 1;
    // The new node goes in at the tail, so the list runs from oldest to newest.
    // Asteroid_obj_list.prev must be changed last, because the lines before it still need the old
    // tail.
    node->prev = Asteroid_obj_list.prev;
    node->next = &Asteroid_obj_list;
    Asteroid_obj_list.prev->next = node;
    Asteroid_obj_list.prev = node;
}

static void asteroid_list_remove(int index)
{
    asteroid_obj *node = &Asteroid_objs[index];
    // A node that is not linked is only cleared again, so removing it twice does no harm to the
    // ring. Because next becomes null, a walk standing on a node as it is removed stops there; the
    // loops over this list test for null for that reason.
    if (node->in_list && node->next && node->prev) {
        node->prev->next = node->next;
        node->next->prev = node->prev;
    }
    node->next = node->prev = nullptr;
    node->in_list = 0;
}

static asteroid *asteroid_of(const object *obj)
{
    // Checks the object's type and index range but not AF_USED, so a record whose flags were
    // already cleared is still returned while its object exists.
    if (!obj || obj->type != OBJ_ASTEROID || obj->instance < 0 || obj->instance >= MAX_ASTEROIDS) {
        return nullptr;
    }
    return &Asteroids[obj->instance];
}

// ---------------------------------------------------------------- geometry

static bool asteroid_strictly_inside(const vec3d *p, const vec3d *lo, const vec3d *hi)
{
    return p->x > lo->x && p->x < hi->x && p->y > lo->y && p->y < hi->y && p->z > lo->z && p->z < hi->z;
}

// Moves a point that lies inside the field's inner box out through the
// nearer face on every axis.
static void asteroid_push_out_of_inner_box(const asteroid_field *field, vec3d *p)
{
    if (!field->has_inner_box || !asteroid_strictly_inside(p, &field->inner_box_min, &field->inner_box_max)) {
        return;
    }
    // The point comes out beyond the opposite face by the distance it had gone in. With faces at
    // -100 and 100, a point at -90 has d1 = 10 and d2 = 190 and lands at 100 + 10 = 110; a point
    // at 90 lands at -110. All three axes move, not just one.
    for (int axis = 0; axis < 3; axis++) {
        float &c = axis_of(p, axis);
        const float lo = axis_of(&field->inner_box_min, axis);
        const float hi = axis_of(&field->inner_box_max, axis);
        const float d1 = c - lo;
        const float d2 = hi - c;
        c = (d1 < d2) ? hi + d1 : lo - d2;
    }
}

// Whether a point is in plain view of the eye. strict: the test after a
// wrap, whose limits do not include the edges.
static bool asteroid_in_plain_view(const vec3d *p, bool strict)
{
    vec3d dir;
    const float d = vec3d_normalized_dir(&dir, p, &r3d_eye_position);
    const float c = vec3d_dot(&r3d_eye_matrix.fvec, &dir);
    if (strict) {
        return c > ASTEROID_VIEW_DOT && d < ASTEROID_VIEW_DISTANCE;
    }
    return c >= ASTEROID_VIEW_DOT && d <= ASTEROID_VIEW_DISTANCE;
}

// ---------------------------------------------------------------- creation

object *asteroid_create(asteroid_field *field, int type, int variant)
{
    if (!field) {
        return nullptr;
    }
    int n = -1;
    for (int i = 0; i < MAX_ASTEROIDS; i++) {
        if (!(Asteroids[i].flags & AF_USED)) {
            n = i;
            break;
        }
    }
    if (n < 0) {
        return nullptr;
    }
    // Checked against the list itself so that a short table is never read
    // past.
    if (type < 0 || type >= (int)Asteroid_info.size() || variant < 0 || variant >= MAX_ASTEROID_VARIANTS) {
        return nullptr;
    }
    if (game_is_multiplayer()) {
        variant = 0;
    }
    const asteroid_info *asip = &Asteroid_info[type];
    const int model_num = asip->model_numbers[variant];
    if (model_num < 0) {
        return nullptr;
    }

    asteroid *ast = &Asteroids[n];
    ast->type_index = type;
    ast->variant = variant;
    ast->flags = AF_USED;
    // Each first check falls at a random moment within the next 2000 ms. Asteroids created
    // together would otherwise all run their wrap and path tests in the same frame, every two
    // seconds.
    ast->next_wrap_check = timestamp(rand_counted() % 2001);
    ast->next_target_check = timestamp(rand_counted() % 2001);
    ast->break_up_time = 0;
    ast->endangered_objnum = -1;
    ast->endangered_sig = -1;
    ast->thrown_at_objnum = -1;
    ast->last_hit_pos = vmd_zero_vector;
    const float radius = model_get_radius(model_num);

    asteroid_rng rng;
    rng.seeded = game_is_multiplayer() ? 1 : 0;
    // The network signature taken here is also the random seed, and it is stored on the object
    // below. One number thus identifies the asteroid and reproduces its starting values.
    rng.seed = rng.seeded ? multi_netsig_next(MULTI_SIG_ASTEROID) : 0;

    vec3d pos;
    for (int axis = 0; axis < 3; axis++) {
        const float lo = axis_of(&field->box_min, axis);
        const float hi = axis_of(&field->box_max, axis);
        axis_of(&pos, axis) = lo + (hi - lo) * rng.fraction(axis);
    }
    asteroid_push_out_of_inner_box(field, &pos);

    const float two_pi = 6.2831854820251465f;
    angles ang;
    ang.p = rng.fraction(3) * two_pi;
    ang.b = rng.fraction(4) * two_pi;
    ang.h = rng.fraction(5) * two_pi;
    matrix orient;
    matrix_from_angles(&orient, &ang);

    const int objnum = obj_create(OBJ_ASTEROID, -1, n, &orient, &pos, radius,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES | OBJ_FLAG_PHYSICS);
    if (objnum < 0) {
        // Give the record back so that later asteroids can still be made.
        ast->flags = 0;
        return nullptr;
    }
    ast->objnum = objnum;
    asteroid_list_append(n, objnum);
    object *obj = &obj_array[objnum];
    if (rng.seeded) {
        obj->net_signature = (ushort)rng.seed;
    }
    Num_asteroids++;

    physics_info *pi = &obj->phys_info;
    vec3d spin_axis;
    rng.unit_vector(6, &spin_axis);
    // The spin rate lies between 0.1 and 0.35. The desired rotation is set to the same vector, so
    // there is no difference for the physics to work off and the tumbling goes on.
    vec3d_copy_scale(&pi->rotvel, &spin_axis, 0.1f + 0.25f * rng.fraction(7));
    pi->desired_rotvel = pi->rotvel;
    vec3d dir;
    rng.unit_vector(8, &dir);

    // Higher skill gives faster asteroids: the factor on the field's average speed is drawn from
    // 0.5 to 2.0 at skill index 0 and from 1.3 to 3.6 at index 4.
    const float skill = (float)ai_skill_index();
    const float lo = skill / 5.0f + 0.5f;
    const float hi = 2.0f * skill / 5.0f + 2.0f;
    float speed = field->average_speed * rng.range(9, lo, hi);
    // Halves the speed until it is at most twice the type's limit; whatever still exceeds the
    // limit is then cut by a quarter. With a limit of 60, a speed of 300 becomes 150, then 75,
    // then 56.25. The result can stay above the limit, as 115 becomes 86.25. The loop is skipped
    // for limits of zero or less, since with a negative one it would never end.
    if (asip->speed_limit > 0.0f) {
        while (speed > 2.0f * asip->speed_limit) {
            speed *= 0.5f;
        }
    }
    if (speed > asip->speed_limit) {
        speed *= 0.75f;
    }
    vec3d_copy_scale(&pi->vel, &dir, speed);
    pi->desired_vel = pi->vel;

    pi->rotdamp = 10000.0f;
    pi->side_slip_time_const = 10000.0f;
    pi->flags |= PF_REDUCED_DAMP | PF_DEAD_DAMP;
    pi->max_vel = {0.0f, 0.0f, speed};
    pi->mass = 700.0f * radius;
    memset(&pi->I_body_inv, 0, sizeof(pi->I_body_inv));
    // The inverse inertia is the same about every axis, 1 / (mass * radius). A radius of 10 gives
    // mass 7000 and 1 / 70000. A zero radius yields 0 rather than a division by zero.
    const float inertia = (pi->mass * radius > 0.0f) ? 1.0f / (pi->mass * radius) : 0.0f;
    pi->I_body_inv.rvec.x = pi->I_body_inv.uvec.y = pi->I_body_inv.fvec.z = inertia;
    // Hull strength grows with skill, from 0.4 of the type's hit points at index 0 to 0.8 at index
    // 4.
    obj->hull_strength = (skill / 5.0f + 0.8f) * asip->hit_points * 0.5f;
    return obj;
}

// A model variant from the field's slots: a random slot, moving on past
// unset ones; -1 when every slot is unset.
static int asteroid_pick_variant(const asteroid_field *field)
{
    int slot = rand_counted() % MAX_ACTIVE_DEBRIS_TYPES;
    for (int tries = 0; tries < MAX_ACTIVE_DEBRIS_TYPES; tries++) {
        if (field->content_slots[slot] != -1) {
            return slot;
        }
        slot = (slot + 1) % MAX_ACTIVE_DEBRIS_TYPES;
    }
    return -1;
}

void asteroid_create_field()
{
    asteroid_field *field = &Asteroid_field;
    if (!Asteroids_enabled || field->initial_count < 1) {
        return;
    }

    if (field->contents == FIELD_CONTENTS_ASTEROIDS) {
        // All three sizes are loaded for each variant in use, although the loop below creates only
        // large asteroids.
        for (int j = 0; j < MAX_ACTIVE_DEBRIS_TYPES; j++) {
            if (field->content_slots[j] != -1) {
                for (int type = ASTEROID_TYPE_SMALL; type <= ASTEROID_TYPE_LARGE; type++) {
                    asteroid_load(type, j);
                }
            }
        }
        for (int i = 0; i < field->initial_count; i++) {
            const int variant = asteroid_pick_variant(field);
            // Slots do not change during the loop, so one failed pick means every later one would
            // fail as well.
            if (variant < 0) {
                return;
            }
            asteroid_create(field, ASTEROID_TYPE_LARGE, variant);
        }
        return;
    }

    // Ship debris: small pieces are the most common, large ones the rarest.
    int used = 0;
    int bounds[MAX_ACTIVE_DEBRIS_TYPES];
    int total = 0;
    // Debris slots hold asteroid types and are read up to the first -1, so a type placed after a
    // gap is ignored. Asteroid fields, in contrast, may have gaps.
    for (int j = 0; j < MAX_ACTIVE_DEBRIS_TYPES && field->content_slots[j] != -1; j++) {
        const int type = field->content_slots[j];
        // A remainder in C++ keeps the sign of the dividend, so 3 is added to bring a negative
        // type into 0 to 2 as well: -2 gives 1.
        const int size = ((type % 3) + 3) % 3;
        total += size == 0 ? 8 : (size == 1 ? 4 : 1);
        // Running totals of the weights turn one random number into a weighted choice. Types of
        // sizes 0, 1 and 2 give bounds 8, 12 and 13; a draw of 9 from 0 to 12 skips 8 and takes
        // the second type, because 12 > 9.
        bounds[j] = total;
        asteroid_load(type, 0);
        used++;
    }
    // A field that names no debris type makes nothing.
    if (used == 0 || total <= 0) {
        return;
    }
    for (int i = 0; i < field->initial_count; i++) {
        const int r = rand_counted() % total;
        for (int j = 0; j < used; j++) {
            if (bounds[j] > r) {
                asteroid_create(field, field->content_slots[j], 0);
                break;
            }
        }
    }
}

void asteroid_level_init()
{
    Asteroid_field.initial_count = 0;
    Num_asteroids = 0;
    Next_asteroid_throw = timestamp(1);
    Asteroid_throw_objnum = -1;
    asteroid_list_init();
}

void asteroid_page_in()
{
    const asteroid_field *field = &Asteroid_field;
    if (field->initial_count <= 0) {
        return;
    }
    // The two field kinds use a slot differently: for asteroids its index is the variant of each
    // size, for debris its content is the type and the variant is 0. An unknown type or a model
    // number below 0 is passed over.
    auto page_in = [](int type, int variant) {
        if (type < 0 || type >= (int)Asteroid_info.size()) {
            return;
        }
        asteroid_info *asip = &Asteroid_info[type];
        const int model_num = asip->model_numbers[variant];
        if (model_num >= 0) {
            asip->models[variant] = model_get_polymodel(model_num);
            model_page_in_textures(model_num);
        }
    };
    if (field->contents == FIELD_CONTENTS_ASTEROIDS) {
        for (int type = ASTEROID_TYPE_SMALL; type <= ASTEROID_TYPE_LARGE; type++) {
            for (int j = 0; j < MAX_ACTIVE_DEBRIS_TYPES; j++) {
                if (field->content_slots[j] != -1) {
                    page_in(type, j);
                }
            }
        }
    } else {
        for (int j = 0; j < MAX_ACTIVE_DEBRIS_TYPES && field->content_slots[j] != -1; j++) {
            page_in(field->content_slots[j], 0);
        }
    }
}

// Frees the records and marks their objects for removal. The count and the list are not touched
// here; asteroid_delete updates them per object and asteroid_level_init resets them.
void asteroid_level_close()
{
    for (asteroid &ast : Asteroids) {
        if (ast.flags & AF_USED) {
            ast.flags = 0;
            if (ast.objnum >= 0 && ast.objnum < MAX_OBJECTS) {
                obj_array[ast.objnum].flags |= OBJ_FLAG_SHOULD_BE_DEAD;
            }
        }
    }
    Asteroid_field.initial_count = 0;
}

// Lowers the count without looking at AF_USED, so it must run exactly once for each asteroid
// object.
void asteroid_delete(object *obj)
{
    if (!obj || obj->instance < 0 || obj->instance >= MAX_ASTEROIDS) {
        return;
    }
    Asteroids[obj->instance].flags = 0;
    Num_asteroids--;
    asteroid_list_remove(obj->instance);
}

// ---------------------------------------------------------------- per frame

void asteroid_pre_move(object *obj, float frametime)
{
    if (!Asteroids_enabled) {
        return;
    }
    physics_info *pi = &obj->phys_info;
    // Moves the velocity towards the desired one by the fraction frametime of the difference. At
    // 0.05 seconds a gap of 100 shrinks by 5 in that frame, so a knock fades over a few seconds
    // instead of vanishing at once.
    vec3d delta;
    vec3d_sub(&delta, &pi->desired_vel, &pi->vel);
    vec3d_add_scaled(&pi->vel, &delta, frametime);
}

// Whether any ship's AI has the object as its target.
static bool asteroid_is_targeted(int objnum)
{
    for (ship_obj *so : ship_objs()) {
        const object *sobj = ship_obj_object(so);
        if (!sobj) {
            continue;
        }
        if (sobj->type != OBJ_SHIP || sobj->instance < 0 || sobj->instance >= MAX_SHIPS) {
            continue;
        }
        const int ai_index = Ships[sobj->instance].ai_index;
        if (ai_index >= 0 && ai_index < MAX_AI_INFO && Ai_info[ai_index].target_obj == objnum) {
            return true;
        }
    }
    return false;
}

// Wraps an asteroid that left the field to its other side (or removes it
// when the field is crowded, or turns it back when the other side is in
// view).
static void asteroid_wrap(object *obj, asteroid *ast, float frametime)
{
    const asteroid_field *field = &Asteroid_field;
    // Only the server or a single-player game relocates asteroids; clients get the outcome through
    // send_asteroid_moved.
    if (field->field_mode != 0 || (game_is_multiplayer() && !multi_is_server())) {
        return;
    }
    const vec3d *p = &obj->pos;
    bool outside = false;
    for (int axis = 0; axis < 3; axis++) {
        if (axis_of(p, axis) < axis_of(&field->box_min, axis) || axis_of(p, axis) > axis_of(&field->box_max, axis)) {
            outside = true;
        }
    }
    const bool in_inner = field->has_inner_box && asteroid_strictly_inside(p, &field->inner_box_min, &field->inner_box_max);
    if (!outside && !in_inner) {
        return;
    }
    // An asteroid that a ship's AI is chasing stays where it is, since a jump across the field
    // would carry the target away. The check is repeated two seconds later.
    if (asteroid_is_targeted(OBJ_INDEX(obj))) {
        return;
    }
    if (asteroid_in_plain_view(&obj->pos, false)) {
        return;
    }
    // Comes after the target and view tests, so an asteroid is removed for crowding only when it
    // is neither targeted nor in plain view.
    if (Num_asteroids >= ASTEROID_WRAP_LIMIT) {
        obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
        return;
    }

    const vec3d old_pos = obj->pos;
    for (int axis = 0; axis < 3; axis++) {
        float &c = axis_of(&obj->pos, axis);
        const float lo = axis_of(&field->box_min, axis);
        const float hi = axis_of(&field->box_max, axis);
        // Shifts by one box width at most. In a box from 0 to 1000, -20 becomes 980, while -1500
        // becomes -500 and is still outside until a later check.
        if (c < lo) {
            c += hi - lo;
        }
        if (c > hi) {
            c -= hi - lo;
        }
    }
    asteroid_push_out_of_inner_box(field, &obj->pos);
    // Once wrapped or turned back, the asteroid no longer counts as thrown, which makes room for
    // another throw.
    ast->thrown_at_objnum = -1;

    if (asteroid_in_plain_view(&obj->pos, true)) {
        obj->pos = old_pos;
        vec3d_scale(&obj->phys_info.vel, -1.0f);
        obj->phys_info.desired_vel = obj->phys_info.vel;
    }

    // Puts the previous position one step behind the new one along the current velocity. With the
    // old value kept, the last movement would appear to span the whole field.
    vec3d_scale_add(&obj->last_pos, &obj->pos, &obj->phys_info.vel, -frametime);
    ast->endangered_objnum = -1;
    ast->endangered_sig = -1;
    // The flag ends up set; the point is to pass it through obj_set_flags as off and then on after
    // the jump, which a direct write to flags would not do.
    obj_set_flags(obj, obj->flags & ~OBJ_FLAG_COLLIDES);
    obj_set_flags(obj, obj->flags | OBJ_FLAG_COLLIDES);
    if (game_is_multiplayer() && multi_is_server()) {
        send_asteroid_moved(obj);
    }
}

// Whether the asteroid's path of the next seconds meets the ship: sphere mode
// sweeps the asteroid's sphere against the polygons, box mode a ray against
// the submodels' boxes. The hit point goes to hitpos (may be null).
static int asteroid_will_hit_ship(const object *asteroid_obj, object *ship_obj, vec3d *hitpos, int sphere_mode)
{
    if (ship_obj->type != OBJ_SHIP || ship_obj->instance < 0 || ship_obj->instance >= MAX_SHIPS) {
        return 0;
    }
    vec3d end;
    // The path is a straight line at the desired velocity, and the ship is taken as standing
    // still. At a speed of 50 it reaches 1200 units ahead.
    vec3d_scale_add(&end, &asteroid_obj->pos, &asteroid_obj->phys_info.desired_vel, ASTEROID_PATH_SECONDS);

    model_collision_query mc;
    memset(&mc, 0, sizeof(mc));
    mc.model_num = Ships[ship_obj->instance].model_num;
    mc.submodel_num = -1;
    mc.orientation = &ship_obj->orient;
    mc.position = &ship_obj->pos;
    mc.ray_start = &asteroid_obj->pos;
    mc.ray_end = &end;
    if (sphere_mode) {
        mc.flags = MC_TEST_MODEL | MC_SWEPT_SPHERE;
        mc.sphere_radius = asteroid_obj->radius;
    } else {
        mc.flags = MC_TEST_MODEL | MC_BOX_ONLY;
    }
    // The ship's state is applied to the shared model for this one query and must be cleared again
    // afterwards, so no return may be placed between the two calls.
    ship_set_model_instance(ship_obj);
    const int hit = model_collide(&mc);
    ship_clear_model_instance(ship_obj);
    if (hit && hitpos) {
        *hitpos = mc.hit_world;
    }
    return hit;
}

// Yields 0 for anything that is not a valid ship. A caller that finds one of the wanted bits may
// therefore index Ships with the object's instance without checking it again.
static uint asteroid_class_flags(const object *ship_obj)
{
    if (!ship_obj || ship_obj->type != OBJ_SHIP || ship_obj->instance < 0 || ship_obj->instance >= MAX_SHIPS) {
        return 0;
    }
    const int cls = Ships[ship_obj->instance].ship_class;
    return (cls >= 0 && cls < MAX_SHIP_CLASSES) ? Ship_classes[cls].flags : 0;
}

// Finds the escorted big ship the asteroid will hit: the last qualifying
// entry of the escort list.
static void asteroid_find_endangered_ship(object *obj, asteroid *ast)
{
    ast->endangered_objnum = -1;
    ast->endangered_sig = -1;
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT)) {
        return;
    }
    const int player_team = Player_ship ? Player_ship->team : -1;
    const int count = hud_escort_num_ships();
    for (int i = 0; i < count; i++) {
        const int objnum = hud_escort_ship_objnum(i);
        if (objnum < 0 || objnum >= MAX_OBJECTS) {
            continue;
        }
        object *sobj = &obj_array[objnum];
        if (!(asteroid_class_flags(sobj) & ASTEROID_BIG_SHIP_CLASSES)) {
            continue;
        }
        const ship *shipp = &Ships[sobj->instance];
        if (shipp->flags & (SHIP_DYING | SHIP_DEPART_WARP)) {
            continue;
        }
        if (iff_attacks(player_team, shipp->team)) {
            continue;
        }
        // The search goes on after a hit, so a later entry replaces an earlier one. The signature
        // is kept with the number because object slots are reused.
        if (asteroid_will_hit_ship(obj, sobj, nullptr, 1)) {
            ast->endangered_objnum = objnum;
            ast->endangered_sig = sobj->signature;
        }
    }
}

void asteroid_process(object *obj, float frametime)
{
    asteroid *ast = asteroid_of(obj);
    if (!Asteroids_enabled || !ast) {
        return;
    }
    // Wrapping comes first because it changes the position and forgets the endangered ship; the
    // path test further down then works from the new place.
    if (Asteroid_field.field_mode == 0 && timestamp_passed(ast->next_wrap_check)) {
        asteroid_wrap(obj, ast, frametime);
        ast->next_wrap_check = timestamp(ASTEROID_CHECK_INTERVAL_MS);
    }
    // A differing signature means the ship is gone and its slot may hold another object, so the
    // warning is dropped at once instead of waiting for the next path test.
    if (ast->endangered_objnum >= 0 &&
        (ast->endangered_objnum >= MAX_OBJECTS || obj_array[ast->endangered_objnum].signature != ast->endangered_sig)) {
        ast->endangered_objnum = -1;
        ast->endangered_sig = -1;
    }
    if (timestamp_passed(ast->next_target_check)) {
        asteroid_find_endangered_ship(obj, ast);
        ast->next_target_check = timestamp(ASTEROID_CHECK_INTERVAL_MS);
    }
    asteroid_break_up_check(obj, frametime);
}

// ---------------------------------------------------------------- throwing

// Points the asteroid at where the ship will be after t seconds; it starts
// ahead of the ship and flies back along its course, as if it had flown the
// frame's step (frametime seconds) already.
static void asteroid_aim_at_ship(const object *ship_obj, object *asteroid_obj, float t, float frametime)
{
    vec3d jitter;
    vec3d_rand_unit(&jitter);
    vec3d aim;
    vec3d_scale_add(&aim, &ship_obj->pos, &ship_obj->phys_info.vel, t);
    vec3d_add_scaled(&aim, &jitter, 0.5f * ship_obj->radius);

    vec3d dir;
    vec3d_add(&dir, &jitter, &ship_obj->orient.fvec);
    // The random vector can point almost straight against the ship's heading and cancel it. Adding
    // the right vector gives the sum a length that can be normalized.
    if (vec3d_mag_quick(&dir) < 0.1f) {
        vec3d_add_to(&dir, &ship_obj->orient.rvec);
    }
    vec3d_normalize(&dir);

    const float limit = Asteroid_info.empty() ? 0.0f : Asteroid_info[ASTEROID_TYPE_SMALL].speed_limit;
    const float speed = limit * (0.5f + 0.5f * rand_float01());
    physics_info *pi = &asteroid_obj->phys_info;
    vec3d_copy_scale(&pi->vel, &dir, -speed);
    pi->desired_vel = pi->vel;
    // Stepping back t seconds from the aim point makes the asteroid arrive there exactly when the
    // ship should. With t = 30 and speed 40 it starts 1200 units away. This replaces the random
    // position from asteroid_create.
    vec3d_scale_add(&asteroid_obj->pos, &aim, &pi->vel, -t);
    vec3d_scale_add(&asteroid_obj->last_pos, &asteroid_obj->pos, &pi->vel, -frametime);
}

// The first big ship whose reach overlaps the field and is not tucked away
// in the inner box; -1 none.
static int asteroid_pick_throw_target()
{
    const asteroid_field *field = &Asteroid_field;
    if (field->initial_count <= 0) {
        return -1;
    }
    for (ship_obj *so : ship_objs()) {
        const object *sobj = ship_obj_object(so);
        if (!sobj) {
            continue;
        }
        if (!(asteroid_class_flags(sobj) & ASTEROID_BIG_SHIP_CLASSES)) {
            continue;
        }
        // The reach is twice the ship's radius. A ship of radius 100 centred at 1150 still
        // overlaps a box that ends at 1000, since 1150 - 200 = 950.
        const float reach = 2.0f * sobj->radius;
        bool overlaps = true;
        bool in_inner = field->has_inner_box != 0;
        for (int axis = 0; axis < 3; axis++) {
            const float c = axis_of(&sobj->pos, axis);
            if (!(c + reach > axis_of(&field->box_min, axis) && c - reach < axis_of(&field->box_max, axis))) {
                overlaps = false;
            }
            // The reach stands on both sides of each comparison and cancels out, so what counts is
            // whether the ship's centre lies strictly inside the inner box.
            if (field->has_inner_box && !(c - reach > axis_of(&field->inner_box_min, axis) - reach &&
                                          c + reach < axis_of(&field->inner_box_max, axis) + reach)) {
                in_inner = false;
            }
        }
        if (overlaps && !in_inner) {
            return so->objnum;
        }
    }
    return -1;
}

static void asteroid_throw_one(int thrown, float frametime)
{
    asteroid_field *field = &Asteroid_field;
    // Set before anything can fail, so an attempt without a result also waits its turn. The delay
    // grows with the asteroids already on their way: none gives 1000 ms, two at skill index 1 give
    // 2 * 1200 / 2 + 1000 = 2200 ms.
    Next_asteroid_throw = timestamp(thrown * 1200 / (ai_skill_index() + 1) + 1000);

    const int target = Asteroid_throw_objnum;
    if (target < 0 || target >= MAX_OBJECTS || obj_array[target].type != OBJ_SHIP) {
        return;
    }
    const int variant = asteroid_pick_variant(field);
    if (variant < 0) {
        return;
    }
    object *obj = asteroid_create(field, ASTEROID_TYPE_LARGE, variant);
    if (!obj) {
        return;
    }
    asteroid_aim_at_ship(&obj_array[target], obj, 24.0f + 20.0f * rand_float01(), frametime);
    if (field->has_inner_box && asteroid_strictly_inside(&obj->pos, &field->inner_box_min, &field->inner_box_max)) {
        obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
        return;
    }
    // Marked only after the inner box test, so a discarded asteroid never counts as thrown. The
    // clients are told last, when position and velocity are final.
    Asteroids[obj->instance].thrown_at_objnum = target;
    if (game_is_multiplayer() && multi_is_server()) {
        send_asteroid_moved(obj);
    }
}

void asteroid_throw_frame(float frametime)
{
    // The master alone throws; its clients hear of each throw.
    if (Num_asteroids <= 0 || Asteroid_field.field_mode != 0 || (game_is_multiplayer() && !multi_is_server())) {
        return;
    }
    Asteroid_throw_objnum = asteroid_pick_throw_target();

    int thrown = 0;
    for (asteroid_obj *node = Asteroid_obj_list.next; node && node != &Asteroid_obj_list; node = node->next) {
        const int objnum = node->objnum;
        if (objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type == OBJ_ASTEROID) {
            const asteroid *ast = asteroid_of(&obj_array[objnum]);
            if (ast && ast->thrown_at_objnum != -1) {
                thrown++;
            }
        }
    }

    const int limit = Mission_info.ai_profile ? Mission_info.ai_profile->max_incoming_asteroids[ai_skill_index()] : 0;
    // The comparison includes the limit, so a limit of 3 still allows a fourth asteroid while
    // three are in flight, and without an AI profile one can be thrown when none is.
    if (timestamp_passed(Next_asteroid_throw) && Asteroid_throw_objnum != -1 && thrown <= limit) {
        asteroid_throw_one(thrown, frametime);
    }
}

// ---------------------------------------------------------------- queries

int asteroid_endangered_ship(const object *asteroid_objp)
{
    const asteroid *ast = asteroid_of(asteroid_objp);
    return ast ? ast->endangered_objnum : -1;
}

// Casts a ray from the asteroid's centre against the ship's boxes and divides the distance, less
// the radius, by the current speed: a hit 500 away with radius 50 and speed 45 gives 10 seconds.
// Returns -1 when no ship is endangered, the ray misses or the asteroid stands still. The ray can
// miss where the swept sphere that named the ship grazed it.
float asteroid_time_to_impact(const object *asteroid_objp)
{
    const asteroid *ast = asteroid_of(asteroid_objp);
    if (!ast || ast->endangered_objnum < 0 || ast->endangered_objnum >= MAX_OBJECTS) {
        return -1.0f;
    }
    vec3d hit;
    if (!asteroid_will_hit_ship(asteroid_objp, &obj_array[ast->endangered_objnum], &hit, 0)) {
        return -1.0f;
    }
    float dist = vec3d_dist(&asteroid_objp->pos, &hit) - asteroid_objp->radius;
    if (dist < 0.0f) {
        dist = 0.0f;
    }
    const float speed = vec3d_mag(&asteroid_objp->phys_info.vel);
    return speed > 0.0f ? dist / speed : -1.0f;
}

void asteroid_mark_endangering()
{
    const int current_target = Player_ai ? Player_ai->target_obj : -1;
    for (asteroid_obj *node = Asteroid_obj_list.next; node && node != &Asteroid_obj_list; node = node->next) {
        const int objnum = node->objnum;
        if (objnum < 0 || objnum >= MAX_OBJECTS || objnum == current_target) {
            continue;
        }
        object *obj = &obj_array[objnum];
        const asteroid *ast = asteroid_of(obj);
        if (!ast || ast->endangered_objnum < 0) {
            continue;
        }
        vertex v;
        r3d_rotate_vertex(&v, &obj->pos);
        r3d_project_vertex(&v);
        if (!(v.flags & PF_PROJECTED)) {
            continue;
        }
        gr_set_color_record(iff_get_color(0, 1));
        hud_show_object_brackets(obj, &v);
        // Non-zero clip codes mean that the centre lies outside the view, so an arrow at the
        // screen edge is added if the gauge is active.
        if (hud_gauge_is_active(ASTEROID_OFFSCREEN_GAUGE) && v.codes != 0 && player_obj) {
            hud_draw_offscreen_indicator(&v, &obj->pos, hud_target_distance(obj, player_obj));
        }
    }
}

void asteroid_target_nearest_threat()
{
    if (!player_obj || !Player_ai) {
        return;
    }
    float best = 999999.0f;
    int best_objnum = -1;
    for (asteroid_obj *node = Asteroid_obj_list.next; node && node != &Asteroid_obj_list; node = node->next) {
        const int objnum = node->objnum;
        if (objnum < 0 || objnum >= MAX_OBJECTS) {
            continue;
        }
        const object *obj = &obj_array[objnum];
        const asteroid *ast = asteroid_of(obj);
        if (!ast || ast->endangered_objnum < 0) {
            continue;
        }
        const float d = vec3d_dist_quick(&obj->pos, &player_obj->pos);
        // On equal distances the asteroid earlier in the list wins. If no asteroid endangers a
        // ship, the player's present target is left alone.
        if (d < best) {
            best = d;
            best_objnum = objnum;
        }
    }
    if (best_objnum >= 0) {
        ai_set_target(Player_ai, best_objnum);
    }
}

void asteroid_render(object *obj)
{
    const asteroid *ast = asteroid_of(obj);
    if (!Asteroids_enabled || !ast || ast->type_index < 0 || ast->type_index >= (int)Asteroid_info.size()) {
        return;
    }
    // The type is range-checked above, but the variant is used as it is, relying on
    // asteroid_create to admit only valid ones.
    const int model_num = Asteroid_info[ast->type_index].model_numbers[ast->variant];
    model_reset_instance(model_num);
    model_render(model_num, &obj->orient, &obj->pos, MRF_DARKEN_WITH_DISTANCE, OBJ_INDEX(obj));
}

CONSOLE_COMMAND(asteroids, "Turns asteroids on/off")
{
    // Process, help and status are separate requests, so each is tested on its own. Switching off
    // deletes nothing: asteroids stop being updated and drawn, and show again when switched back
    // on.
    if (console_process) {
        console_get_arg(CONSOLE_ARG_TRUE | CONSOLE_ARG_FALSE | CONSOLE_ARG_NONE);
        if (console_arg_type & CONSOLE_ARG_TRUE) {
            Asteroids_enabled = 1;
        } else if (console_arg_type & CONSOLE_ARG_FALSE) {
            Asteroids_enabled = 0;
        } else if (console_arg_type & CONSOLE_ARG_NONE) {
            Asteroids_enabled = !Asteroids_enabled;
        }
    }
    if (console_help) {
        console_printf("Usage: asteroids [bool]\nTurns asteroid system on/off.  If nothing passed, then toggles it.\n");
    }
    if (console_status) {
        console_printf("asteroids are %s\n", Asteroids_enabled ? "ON" : "OFF");
    }
}
