// Shared set-up of the collision tests.

#include "support/collide_world.h"

#include "cmdline/cmdline.h"
#include "math/fvi.h"

#include <cmath>

float Test_model_hull_radius[TEST_MAX_MODELS];
float Test_model_shield_radius[TEST_MAX_MODELS];
std::vector<collide_event> Collide_events;

obj_pair test_pair(int a, int b, int (*handler)(obj_pair *), int next_check_time)
{
    obj_pair pair = {};
    pair.a = &obj_array[a];
    pair.b = &obj_array[b];
    pair.check_collision = handler;
    pair.next_check_time = next_check_time;
    return pair;
}

std::vector<collide_event> collide_events_of(const std::string &what)
{
    std::vector<collide_event> out;
    for (const collide_event &e : Collide_events) {
        if (e.what == what) {
            out.push_back(e);
        }
    }
    return out;
}

static int objnum_of(const object *objp)
{
    return objp ? OBJ_INDEX(objp) : -1;
}

int test_model_collide(model_collision_query *mc)
{
    mc->hit_count = 0;
    mc->hit_shield_face = -1;
    mc->hit_texture = -1;
    mc->hit_on_edge = 0;
    if (mc->model_num < 0 || mc->model_num >= TEST_MAX_MODELS) {
        return 0;
    }
    const int shield = (mc->flags & MC_TEST_SHIELD) != 0;
    const float radius = shield ? Test_model_shield_radius[mc->model_num] : Test_model_hull_radius[mc->model_num];
    if (radius <= 0.0f) {
        return 0;
    }

    // The segment in the model's frame.
    vec3d start;
    vec3d end;
    vec3d rel;
    vec3d_sub(&rel, mc->ray_start, mc->position);
    vec3d_rotate(&start, &rel, mc->orientation);
    vec3d_sub(&rel, mc->ray_end, mc->position);
    vec3d_rotate(&end, &rel, mc->orientation);

    const float sweep = (mc->flags & MC_SWEPT_SPHERE) ? mc->sphere_radius : 0.0f;
    const float reach = radius + sweep;
    vec3d d;
    vec3d_sub(&d, &end, &start);
    const float qa = vec3d_mag_squared(&d);
    const float qb = 2.0f * vec3d_dot(&start, &d);
    const float qc = vec3d_mag_squared(&start) - reach * reach;
    // Like faces seen from behind, a sweep that starts inside meets nothing.
    if (qc <= 0.0f || qa == 0.0f) {
        return 0;
    }
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f) {
        return 0;
    }
    const float t = (-qb - sqrtf(disc)) / (2.0f * qa);
    if (t < 0.0f || t > 1.0f) {
        return 0;
    }
    vec3d centre;
    vec3d_scale_add(&centre, &start, &d, t);
    vec3d normal = centre;
    vec3d_normalize(&normal);

    mc->hit_distance = t;
    vec3d_copy_scale(&mc->hit_local, &normal, radius);
    mc->hit_normal = normal;
    mc->hit_submodel = shield ? -1 : 0;
    mc->hit_shield_face = shield ? 0 : -1;
    vec3d world;
    vec3d_unrotate(&world, &mc->hit_local, mc->orientation);
    vec3d_add(&mc->hit_world, &world, mc->position);
    mc->hit_count = 1;
    return 1;
}

int test_sphere_collision_test(object *target, object *other, vec3d *hitpos, collision_info *info)
{
    if (!info) {
        return segment_sphere_intersect(hitpos, &other->last_pos, &other->pos, &target->pos, target->radius);
    }
    object *heavy = info->heavy;
    object *light = info->light;
    vec3d p0;
    vec3d p1;
    vec3d_sub(&p0, &light->last_pos, &heavy->last_pos);
    vec3d_sub(&p1, &light->pos, &heavy->pos);
    const float reach = heavy->radius + light->radius;
    vec3d d;
    vec3d_sub(&d, &p1, &p0);
    float t = 0.0f;
    if (vec3d_mag_squared(&p0) > reach * reach) {
        const float qa = vec3d_mag_squared(&d);
        const float qb = 2.0f * vec3d_dot(&p0, &d);
        const float qc = vec3d_mag_squared(&p0) - reach * reach;
        const float disc = qb * qb - 4.0f * qa * qc;
        if (qa == 0.0f || disc < 0.0f) {
            return 0;
        }
        t = (-qb - sqrtf(disc)) / (2.0f * qa);
        if (t < 0.0f || t > 1.0f) {
            return 0;
        }
    }
    vec3d_scale_add(&info->light_contact_pos, &p0, &d, t);
    info->normal = info->light_contact_pos;
    vec3d_normalize(&info->normal);
    vec3d_copy_scale(&info->hit_point, &info->normal, heavy->radius);
    info->heavy_contact_pos = vmd_zero_vector;
    info->heavy_lever = info->hit_point;
    vec3d_sub(&info->light_lever, &info->hit_point, &info->light_contact_pos);
    vec3d_sub(&info->light_rel_vel, &light->phys_info.vel, &heavy->phys_info.vel);
    info->hit_time = t;
    info->rotating_frame = 0;
    info->hit_submodel = -1;
    info->edge_hit = 0;
    info->moving_submodel_hit = 0;
    vec3d_add(hitpos, &heavy->pos, &info->hit_point);
    return 1;
}

static void push_event(const char *what, const object *obj, const object *other, float value, const vec3d *point)
{
    collide_event e;
    e.what = what;
    e.obj = objnum_of(obj);
    e.other = objnum_of(other);
    e.value = value;
    if (point) {
        e.point = *point;
    }
    Collide_events.push_back(e);
}

static void rec_weapon_impact(object *weapon_obj, object *other_obj, const vec3d *hitpos)
{
    push_event("impact", weapon_obj, other_obj, 0.0f, hitpos);
    weapon_obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
}

static void rec_debris_hit(object *debris_obj, object *other_obj, const vec3d *hitpos, float damage)
{
    push_event("debris_hit", debris_obj, other_obj, damage, hitpos);
}

static void rec_asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage)
{
    push_event("asteroid_hit", asteroid_obj, other_obj, damage, hitpos);
}

static void rec_local_damage(object *ship_objp, object *other_objp, const vec3d *hitpos, float damage, int quadrant,
                             int make_spark, int submodel_num, const vec3d *hit_normal)
{
    (void)make_spark;
    (void)hit_normal;
    push_event("damage", ship_objp, other_objp, damage, hitpos);
    Collide_events.back().quadrant = quadrant;
    Collide_events.back().submodel = submodel_num;
}

static void rec_blast_damage(object *ship_objp, object *other_objp, const vec3d *blast_centre, float damage)
{
    push_event("blast", ship_objp, other_objp, damage, blast_centre);
}

static void rec_whack(const vec3d *impulse, const vec3d *point, object *objp)
{
    push_event("whack", objp, nullptr, vec3d_mag(impulse), impulse);
    (void)point;
}

static void rec_shield_point(int objnum, int tri_num, const vec3d *hitpos)
{
    push_event("shield_point", &obj_array[objnum], nullptr, (float)tri_num, hitpos);
}

static void rec_flash(const char *text, int ms)
{
    push_event("flash", nullptr, nullptr, (float)ms, nullptr);
    Collide_events.back().text = text;
}

static void rec_shield_hud(object *objp, int quadrant)
{
    push_event("shield_hud", objp, nullptr, (float)quadrant, nullptr);
    Collide_events.back().quadrant = quadrant;
}

static void rec_wingman(int wing_index, int wing_pos)
{
    push_event("wingman", nullptr, nullptr, (float)(wing_index * 10 + wing_pos), nullptr);
}

static void rec_message(int source, const char *text)
{
    push_event("message", nullptr, nullptr, (float)source, nullptr);
    Collide_events.back().text = text;
}

static int Test_sound_handle = 100;

static int rec_sound(int game_sound, const vec3d *pos)
{
    push_event("sound", nullptr, nullptr, (float)game_sound, pos);
    return Test_sound_handle++;
}

static int rec_beam_culled(object *, object *)
{
    return 0;
}

void CollideWorld::SetUp()
{
    ObjectWorld::SetUp();
    if (!saved) {
        saved_player = Player;
        saved = true;
    }
    player_init();
    Player->control_mode = 0;
    Collide_events.clear();
    memset(Test_model_hull_radius, 0, sizeof(Test_model_hull_radius));
    memset(Test_model_shield_radius, 0, sizeof(Test_model_shield_radius));
    memset(Asteroids, 0, sizeof(Asteroids));
    Asteroids_enabled = 1;
    Ship_types.clear();
    Cmdline_dis_collisions = 0;
    flFrametime = 0.05f;
    mission_time = 0;
    game_skill_level = 2;
    for (ai_info &aip : Ai_info) {
        aip.threat_weapon_obj = -1;
        aip.threat_weapon_sig = -1;
        aip.goal_obj = -1;
    }
    for (ship &s : Ships) {
        s.wing_status_wing = 255;
        s.wing_status_pos = 255;
    }
    for (weapon_instance &w : Weapons) {
        w.objnum = -1;
        w.weapon_info_index = -1;
    }
    collide_sounds_reset();

    collide_hooks_reset();
    collide_hooks &h = Collide_hooks;
    h.model_collide = test_model_collide;
    h.debris_collision_test = test_sphere_collision_test;
    h.asteroid_collision_test = test_sphere_collision_test;
    h.beam_pair_culled = rec_beam_culled;
    h.weapon_impact = rec_weapon_impact;
    h.debris_hit = rec_debris_hit;
    h.asteroid_hit = rec_asteroid_hit;
    h.ship_apply_local_damage = rec_local_damage;
    h.ship_apply_blast_damage = rec_blast_damage;
    h.ship_apply_whack = rec_whack;
    h.shield_hit_add_point = rec_shield_point;
    h.hud_start_text_flash = rec_flash;
    h.hud_shield_quadrant_hit = rec_shield_hud;
    h.hud_wingman_flash = rec_wingman;
    h.hud_message = rec_message;
    h.play_3d_sound = rec_sound;
}

void CollideWorld::TearDown()
{
    collide_hooks_reset();
    Cmdline_dis_collisions = 0;
    Ship_types.clear();
    Player = saved_player;
    ObjectWorld::TearDown();
}

int CollideWorld::make_test_ship(int shipnum, const vec3d &pos, float radius, float mass, uint class_flags, int team)
{
    const int objnum = obj_create(OBJ_SHIP, -1, shipnum, nullptr, &pos, radius,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    ship *shipp = &Ships[shipnum];
    shipp->objnum = objnum;
    shipp->ship_class = shipnum;
    shipp->model_num = shipnum + 1;
    shipp->team = team;
    shipp->ai_index = -1;
    shipp->ship_max_hull_strength = 100.0f;
    shipp->wing_status_wing = 255;
    shipp->wing_status_pos = 255;
    snprintf(shipp->ship_name, sizeof(shipp->ship_name), "Ship %d", shipnum);
    ship_class_info *sip = &Ship_classes[shipnum];
    sip->flags = class_flags;
    sip->ship_type = -1;
    Test_model_hull_radius[shipnum + 1] = radius;
    object *objp = &obj_array[objnum];
    objp->phys_info.mass = mass;
    memset(&objp->phys_info.I_body_inv, 0, sizeof(matrix));
    objp->phys_info.max_vel = {0.0f, 0.0f, 0.0f};
    objp->phys_info.max_rotvel = {0.0f, 0.0f, 0.0f};
    objp->hull_strength = 100.0f;
    obj_merge_created_list();
    return objnum;
}

int CollideWorld::make_test_weapon(int slot, int wclass, const vec3d &pos, float speed, int parent)
{
    const int objnum = obj_create(OBJ_WEAPON, parent, slot, nullptr, &pos, 0.5f,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    weapon_instance *wp = &Weapons[slot];
    wp->weapon_info_index = wclass;
    wp->objnum = objnum;
    wp->team = -1;
    if (parent >= 0 && obj_array[parent].type == OBJ_SHIP) {
        wp->team = Ships[obj_array[parent].instance].team;
    }
    wp->lifeleft = Weapon_classes[wclass].lifetime;
    wp->creation_time = mission_time;
    wp->weapon_flags = 0;
    wp->homing_object = &obj_used_list;
    wp->lssm_stage = -1;
    object *objp = &obj_array[objnum];
    objp->phys_info.vel = {0.0f, 0.0f, speed};
    objp->phys_info.max_vel = {0.0f, 0.0f, speed};
    objp->phys_info.speed = speed;
    objp->last_pos = pos;
    objp->last_pos.z -= speed * flFrametime;
    obj_merge_created_list();
    return objnum;
}

int CollideWorld::make_test_debris(int slot, const vec3d &pos, float radius, float mass, int parent)
{
    const int objnum = obj_create(OBJ_DEBRIS, parent, slot, nullptr, &pos, radius,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    Debris_pieces[slot].objnum = objnum;
    Debris_pieces[slot].flags = DEBRIS_USED;
    object *objp = &obj_array[objnum];
    objp->phys_info.mass = mass;
    memset(&objp->phys_info.I_body_inv, 0, sizeof(matrix));
    objp->hull_strength = 10.0f;
    obj_merge_created_list();
    return objnum;
}

int CollideWorld::make_test_asteroid(int slot, const vec3d &pos, float radius, float mass, int size)
{
    const int objnum = obj_create(OBJ_ASTEROID, -1, slot, nullptr, &pos, radius,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    Asteroids[slot].flags = 1;
    Asteroids[slot].objnum = objnum;
    Asteroids[slot].type_index = size;
    object *objp = &obj_array[objnum];
    objp->phys_info.mass = mass;
    memset(&objp->phys_info.I_body_inv, 0, sizeof(matrix));
    objp->hull_strength = 10.0f;
    obj_merge_created_list();
    return objnum;
}

obj_pair *CollideWorld::find_pair(int a, int b)
{
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        if ((p->a == &obj_array[a] && p->b == &obj_array[b]) || (p->a == &obj_array[b] && p->b == &obj_array[a])) {
            return p;
        }
    }
    return nullptr;
}
