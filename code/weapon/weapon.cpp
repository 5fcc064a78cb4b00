// The live weapons: creation, deletion, the missile list, the level reset
// and page-in of the classes a level uses, and the laser colour.

#include "weapon/weapon.h"

#include "ai/ai_profiles.h"
#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multiutil.h"
#include "object/objcollide.h"
#include "physics/physics.h"
#include "ship/ship.h"
#include "weapon/corkscrew.h"
#include "weapon/emp.h"
#include "weapon/flak.h"
#include "weapon/muzzleflash.h"
#include "weapon/shockwave.h"
#include "weapon/swarm.h"
#include "weapon/trails.h"
#include "weapon/weapon_internal.h"

#include <string.h>

// An object's instance field indexes this array, so a live weapon never changes slot. Static
// storage starts zeroed, and a weapon_info_index of 0 reads as a live weapon of class 0.
// weapon_level_init must therefore write -1 into the slots before weapon_create can find a free
// one.
weapon_instance Weapons[MAX_WEAPONS];
int Num_weapons = 0;

static missile_obj Missile_objs[MAX_MISSILE_OBJS];
missile_obj Missile_obj_list;

// One count per weapon class. weapon_level_init sizes and zeroes it, weapon_class_mark_used and
// the mission's pools add to it, and the paging code only asks whether a count is above 0.
std::vector<int> Weapon_usage;
int Cmeasures_pending = 0;
int Weapon_flyby_stamp = 1;
int Weapon_impact_sound_stamp = 1;

// Not reset at level start, so the sequence simply runs on from one level to the next.
static int Weapon_next_group = 0;

// Above this many live weapons the object system is asked to free slots.
#define WEAPON_FREE_SLOTS_THRESHOLD 344
#define WEAPON_OBJECT_RADIUS 2.0f
#define WEAPON_OBJECT_FLAGS (OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES | OBJ_FLAG_PHYSICS)
#define WEAPON_BOMB_HULL 50.0f

// ---------------------------------------------------------------------------
// Missile list

static void missile_list_init()
{
    // The list is a ring closed through the head: an empty list is the head pointing at itself.
    // Adding and unlinking then need no special case for the first or last node.
    Missile_obj_list.next = Missile_obj_list.prev = &Missile_obj_list;
    for (int i = 0; i < MAX_MISSILE_OBJS; i++) {
        Missile_objs[i].next = Missile_objs[i].prev = nullptr;
        Missile_objs[i].flags = 0;
        Missile_objs[i].objnum = -1;
    }
}

// The first free node holding objnum, appended at the tail; fatal when none
// is free (secondaries never outnumber the weapon slots).
static int missile_obj_list_add(int objnum)
{
    // The head's links are null only until the first missile_list_init, so this covers an add that
    // comes before any level start.
    if (!Missile_obj_list.next) {
        missile_list_init();
    }
    for (int i = 0; i < MAX_MISSILE_OBJS; i++) {
        missile_obj *node = &Missile_objs[i];
        if (node->flags & MISSILE_OBJ_USED) {
            continue;
        }
        node->objnum = objnum;
        // The old tail is read through the head's prev here and once more two steps down, so the
        // head's prev may only be moved to the new node last. Pool index and list position are
        // unrelated: a reused low node still goes to the end, which keeps the list in creation
        // order.
        node->prev = Missile_obj_list.prev;
        node->next = &Missile_obj_list;
        Missile_obj_list.prev->next = node;
        Missile_obj_list.prev = node;
        node->flags |= MISSILE_OBJ_USED;
        // weapon_create keeps this index in missile_list_index, so weapon_delete can unlink the
        // node without searching.
        return i;
    }
    Error("Fatal Error: Ran out of missile object nodes\n");
}

// Unlinks by index in constant time. A node that is already free has null links, so removing it
// twice leaves its former neighbours alone.
static void missile_obj_list_remove(int index)
{
    if (index < 0 || index >= MAX_MISSILE_OBJS) {
        return;
    }
    missile_obj *node = &Missile_objs[index];
    if (node->next && node->prev) {
        node->prev->next = node->next;
        node->next->prev = node->prev;
    }
    node->next = node->prev = nullptr;
    node->flags = 0;
    node->objnum = -1;
}

// Free nodes are returned too, with objnum -1 and no MISSILE_OBJ_USED flag, so a caller must check
// the flag before using the object number.
missile_obj *missile_obj_by_index(int index)
{
    if (index < 0 || index >= MAX_MISSILE_OBJS) {
        return nullptr;
    }
    return &Missile_objs[index];
}

// ---------------------------------------------------------------------------
// Counters

void weapon_class_mark_used(int weapon_class)
{
    // An empty usage table means no level has been set up yet; such marks are dropped. The range
    // check also lets callers pass a spawn_type of -1 without testing it first.
    if (weapon_class < 0 || weapon_class >= Num_weapon_types || Weapon_usage.empty()) {
        return;
    }
    Weapon_usage[weapon_class]++;
}

// After 255 comes 0, so an id returns after 256 calls and two weapons with equal ids need not come
// from the same salvo. The default group of weapon_create, -1, lies outside this range.
int weapon_next_group_id()
{
    const int id = Weapon_next_group;
    Weapon_next_group = (Weapon_next_group + 1) & 0xFF;
    return id;
}

// ---------------------------------------------------------------------------
// Creation and deletion

// The life of a new weapon of the class from the random fraction r. A
// minimum and maximum give a life between them (the player's countermeasures
// scale the random part by the profile); a maximum alone is a fixed life.
float weapon_pick_life(const weapon_class_info *wip, float r, float random_scale)
{
    // A limit of 0 counts as set; only negative values mean none. With 2 and 6 seconds and r 0.5
    // the life is 4 seconds, and a random_scale of 0.5 makes it 3. The scale leaves the minimum
    // alone, and one above 1 can carry the life past the maximum. A minimum without a maximum is
    // ignored and gives lifetime.
    if (wip->lifetime_min >= 0.0f && wip->lifetime_max >= 0.0f) {
        return wip->lifetime_min + (wip->lifetime_max - wip->lifetime_min) * r * random_scale;
    }
    if (wip->lifetime_max >= 0.0f) {
        return wip->lifetime_max;
    }
    return wip->lifetime;
}

// Falls back to 1, which leaves the random part unchanged, when there is no profile or the skill
// level lies outside the profile's table.
static float weapon_player_cm_life_scale()
{
    const ai_profile *profile = ai_profile_current();
    if (!profile || game_skill_level < 0 || game_skill_level >= AI_PROFILE_LEVELS) {
        return 1.0f;
    }
    return profile->player_cm_life_scale[game_skill_level];
}

// Reads the object's radius, so weapon_create calls it only after the final radius is set.
static void weapon_set_model_detail_distances(const weapon_class_info *wip, const object *objp)
{
    if (wip->render_type != WEAPON_RENDER_MODEL || wip->model_num < 0) {
        return;
    }
    loaded_model *pm = model_get_polymodel(wip->model_num);
    // The id comparison rejects a record that holds a different model than the one asked for.
    if (!pm || pm->id != wip->model_num) {
        return;
    }
    for (int i = 0; i < pm->detail_level_count && i < MAX_MODEL_DETAIL_LEVELS; i++) {
        // A radius of 2 gives steps of 60: levels 0, 1 and 2 get distances 0, 60 and 120. They are
        // written into the loaded model, not the weapon, so they apply to everything drawn with
        // that model and the latest weapon created decides them.
        pm->detail_distances[i] = (objp->radius * 20.0f + 20.0f) * (float)i;
    }
}

// The steps that can fail come first: class check, slot, model, object. Each early return happens
// before the slot is written or counted, so a failed call leaves no half-made weapon. From the
// memset on, nothing returns early.
int weapon_create(const vec3d *pos, const matrix *orient, int weapon_class, int parent_objnum, int group, int is_locked,
                  int is_spawned)
{
    if (!pos || weapon_class < 0 || weapon_class >= Num_weapon_types) {
        return -1;
    }
    weapon_class_info *wip = &Weapon_classes[weapon_class];
    if (wip->flags & WCF_BEAM) {
        Warning("An attempt to fire a beam ('%s') through weapon_create() was made.", wip->name);
        return -1;
    }

    // With 344 live weapons a new one is made without asking. From 345 on, an answer of 0 refuses
    // the weapon even though a few of the 350 slots are still empty.
    if (Num_weapons > WEAPON_FREE_SLOTS_THRESHOLD) {
        if (collide_free_weapon_slots() == 0) {
            return -1;
        }
    }

    // Searched after the request above, so slots it released can be found. The result is still
    // tested, because a non-zero answer is no proof of an empty slot.
    int n = -1;
    for (int i = 0; i < MAX_WEAPONS; i++) {
        if (Weapons[i].weapon_info_index < 0) {
            n = i;
            break;
        }
    }
    if (n < 0) {
        return -1;
    }

    // The model number goes into the shared class record. Loading comes before obj_create so that
    // a missing model leaves no object to take back.
    if (wip->render_type == WEAPON_RENDER_MODEL) {
        wip->model_num = model_load(wip->model_name);
        if (wip->model_num < 0) {
            return -1;
        }
    }

    // Works on a copy, so the random spread below never alters the caller's matrix. The object is
    // created with the spread heading and its velocity is later taken along that heading, so the
    // weapon flies where it points.
    matrix morient = orient ? *orient : vmd_identity_matrix;
    if (wip->fof != 0.0f) {
        vec3d fvec;
        vec3d_rand_in_cone(&fvec, &morient.fvec, wip->fof, &morient);
        vec3d_normalize_quiet(&fvec);
        matrix_from_vectors(&morient, &fvec, nullptr, nullptr);
    }

    const int objnum = obj_create(OBJ_WEAPON, parent_objnum, n, &morient, pos, WEAPON_OBJECT_RADIUS, WEAPON_OBJECT_FLAGS);
    if (objnum < 0) {
        return -1;
    }
    object *objp = &obj_array[objnum];
    const object *parent = (parent_objnum >= 0 && parent_objnum < MAX_OBJECTS) ? &obj_array[parent_objnum] : nullptr;
    const ship *parent_ship = (parent && parent->type == OBJ_SHIP && parent->instance >= 0 && parent->instance < MAX_SHIPS)
                                  ? &Ships[parent->instance]
                                  : nullptr;

    // Only homing weapons that are not primaries go without this flag; a primary gets it even when
    // its class has WCF_HOMING.
    if (wip->subtype == WEAPON_SUBTYPE_PRIMARY || !(wip->flags & WCF_HOMING)) {
        objp->phys_info.flags |= PF_CONST_VEL;
    }

    weapon_instance *wp = &Weapons[n];
    // Zero is a valid index for the swarm, corkscrew, flak and missile records. Each of those
    // fields must be set to -1 or to a real index below, otherwise weapon_delete would release
    // record 0, which may belong to another weapon.
    memset(wp, 0, sizeof(*wp));
    wp->objnum = objnum;
    wp->homing_object = &obj_used_list;
    wp->homing_subsys = nullptr;
    wp->creation_time = mission_time;
    wp->group_id = group;
    if (parent_ship) {
        wp->team = parent_ship->team;
        wp->species = parent_ship->ship_class >= 0 ? Ship_classes[parent_ship->ship_class].species : -1;
    } else {
        // Also the result for a parent that is not a ship: only a firing ship passes on a team and
        // species.
        wp->team = -1;
        wp->species = -1;
    }
    wp->homing_pos = vmd_zero_vector;
    wp->turret_subsys = nullptr;
    wp->weapon_flags = 0;
    wp->target_num = -1;
    wp->target_sig = -1;
    wp->cmeasure_ignore_sig = -1;
    wp->cmeasure_chase_sig = -1;
    wp->thruster_bitmap = -1;
    wp->thruster_frame = 0.0f;
    wp->thruster_glow_bitmap = -1;
    wp->thruster_glow_frame = 0.0f;
    wp->thruster_glow_noise = 1.0f;
    wp->lssm_warp_idx = -1;

    wp->swarm_index = (wip->flags & WCF_SWARM) ? (short)swarm_attach() : (short)-1;
    if (wip->flags & WCF_PARTICLE_SPEW) {
        // -1 lets the first particles come at once; the 0 left by the memset would mean never.
        wp->pspew_stamp = -1;
    }

    if (game_is_multiplayer()) {
        objp->net_signature = multi_netsig_next(MULTI_SIG_NON_PERMANENT);
        // Every machine gives the children the same signatures: reserve them
        // now.
        if (wip->subtype == WEAPON_SUBTYPE_SECONDARY && (wip->flags & WCF_SPAWN)) {
            // With a counter at 500 and 8 children it moves to 508, so signatures handed out in
            // the meantime cannot fall into the children's range. The cast keeps the sum within 16
            // bits.
            multi_netsig_set((ushort)(multi_netsig_peek(MULTI_SIG_NON_PERMANENT) + wip->spawn_count),
                             MULTI_SIG_NON_PERMANENT);
        }
    }
    // In multiplayer the signature is the seed, so machines that gave this weapon the same
    // signature also get the same life. The signature must therefore be assigned before this line.
    // The same r is used again for remote detonation below.
    const float r = game_is_multiplayer() ? seeded_rand_float(objp->net_signature) : rand_float01();

    wp->weapon_info_index = weapon_class;
    float random_scale = 1.0f;
    if ((wip->flags & WCF_COUNTERMEASURE) && parent && (parent->flags & OBJ_FLAG_PLAYER_SHIP)) {
        random_scale = weapon_player_cm_life_scale();
    }
    wp->lifeleft = weapon_pick_life(wip, r, random_scale);

    if (wip->flags & WCF_COUNTERMEASURE) {
        Cmeasures_pending = 2;
    }
    if ((wip->flags & WCF_REMOTE_DETONATE) && parent && !(parent->flags & OBJ_FLAG_PLAYER_SHIP)) {
        // Cuts the life to between half and all of it: with r 0.5 a life of 8 seconds becomes 6.
        // Shots fired by a player ship, and those without a parent, keep their full life.
        wp->lifeleft *= 0.5f + 0.5f * r;
    }

    physics_info *pi = &objp->phys_info;
    pi->mass = wip->mass;
    pi->side_slip_time_const = 0.0f;
    pi->rotdamp = 0.0f;
    pi->max_vel = vmd_zero_vector;
    pi->max_vel.z = wip->max_speed;
    pi->max_rotvel = vmd_zero_vector;
    // On a weapon object the first shield quadrant carries the class damage, not a shield
    // strength.
    objp->shield_quadrant[0] = wip->damage;
    objp->hull_strength = (wip->flags & WCF_BOMB) ? WEAPON_BOMB_HULL : 0.0f;

    // Replaces the provisional radius given to obj_create. That value stays only for a secondary
    // without a model.
    if (wip->subtype == WEAPON_SUBTYPE_SECONDARY) {
        if (wip->model_num >= 0) {
            objp->radius = model_get_radius(wip->model_num);
        }
    } else if (wip->subtype == WEAPON_SUBTYPE_PRIMARY) {
        objp->radius = wip->laser_head_radius;
    }

    float speed = wip->max_speed;
    if (wip->flags & WCF_HOMING) {
        // A homing weapon starts at a quarter of its top speed plus the parent's speed along its
        // own nose: a top speed of 200 and a parent moving forward at 60 give 110. A parent
        // drifting backwards lowers the result. Other weapons start at full speed and take nothing
        // from the parent.
        speed = wip->max_speed / 4.0f;
        if (parent) {
            speed += vec3d_dot(&parent->phys_info.vel, &parent->orient.fvec);
        }
    }
    vec3d_copy_scale(&pi->desired_vel, &objp->orient.fvec, speed);
    pi->vel = pi->desired_vel;
    pi->speed = vec3d_mag(&pi->vel);

    wp->cscrew_index = (wip->flags & WCF_CORKSCREW) ? (short)cscrew_attach(objp) : (short)-1;

    if (wip->flags2 & WCF2_LOCAL_SSM) {
        // The second delay counts from the first: delays of 2000 and 3000 ms put the warp-out 2
        // seconds and the warp-in 5 seconds from now.
        wp->lssm_warpout_time = timestamp(wip->lssm_warpout_delay);
        wp->lssm_warpin_time = timestamp(wip->lssm_warpout_delay + wip->lssm_warpin_delay);
        wp->lssm_stage = 1;
    } else {
        wp->lssm_stage = -1;
    }

    // Set before flak_create is given the weapon, so a class without WCF_FLAK keeps -1 and
    // weapon_delete has no flak record to release.
    wp->flak_index = -1;
    if (wip->flags & WCF_FLAK) {
        flak_create(wp);
    }
    wp->missile_list_index = -1;
    if (wip->subtype == WEAPON_SUBTYPE_SECONDARY) {
        wp->missile_list_index = missile_obj_list_add(objnum);
    }

    wp->trail = nullptr;
    if (wip->flags & WCF_TRAIL) {
        wp->trail = trail_create(&wip->trail);
        // Null is a normal answer here, and the weapon then flies without a trail. Two points go
        // in at the launch position because trail_set_segment moves only the newest one: the first
        // stays behind as the start of the ribbon while the second can follow the weapon.
        if (wp->trail) {
            trail_add_segment(wp->trail, &objp->pos);
            trail_add_segment(wp->trail, &objp->pos);
        }
    }

    if (player_obj && parent_objnum == OBJ_INDEX(player_obj)) {
        wp->weapon_flags |= WF_NO_FLYBY;
    }
    wp->attack_point_stamp = timestamp(1);
    weapon_set_model_detail_distances(wip, objp);

    if (is_locked) {
        wp->weapon_flags |= WF_LOCKED_WHEN_FIRED;
    }
    if (is_spawned) {
        wp->weapon_flags |= WF_SPAWNED;
    }
    wp->alpha_current = -1.0f;
    wp->alpha_backward = 0;

    // Counted once nothing can fail any more; weapon_delete takes off exactly one for each slot it
    // frees.
    Num_weapons++;
    return objnum;
}

void weapon_delete(object *obj)
{
    if (!obj || obj->instance < 0 || obj->instance >= MAX_WEAPONS) {
        return;
    }
    weapon_instance *wp = &Weapons[obj->instance];
    if (wp->weapon_info_index < 0) {
        return;
    }
    // Marking the slot free comes first and works with the test above: a second call for the same
    // object returns there, so records are not released twice and Num_weapons does not drop twice.
    wp->weapon_info_index = -1;
    if (wp->swarm_index >= 0) {
        swarm_release(wp->swarm_index);
        wp->swarm_index = -1;
    }
    if (wp->cscrew_index >= 0) {
        cscrew_release(wp->cscrew_index);
        wp->cscrew_index = -1;
    }
    if (wp->missile_list_index >= 0) {
        missile_obj_list_remove(wp->missile_list_index);
        wp->missile_list_index = -1;
    }
    if (wp->flak_index >= 0) {
        flak_delete(wp->flak_index);
        wp->flak_index = -1;
    }
    // The trail fades out on its own and is freed by the trail code.
    if (wp->trail) {
        trail_object_died(wp->trail);
        wp->trail = nullptr;
    }
    wp->objnum = -1;
    Num_weapons--;
}

// ---------------------------------------------------------------------------
// Level start and page-in

void weapon_level_init()
{
    Num_weapons = 0;
    // The records a slot names (trail, swarm, corkscrew, flak, missile
    // list) are all reset below: a slot of the last level keeps none.
    for (int i = 0; i < MAX_WEAPONS; i++) {
        Weapons[i].weapon_info_index = -1;
        Weapons[i].objnum = -1;
        Weapons[i].trail = nullptr;
        Weapons[i].swarm_index = -1;
        Weapons[i].cscrew_index = -1;
        Weapons[i].flak_index = -1;
        Weapons[i].missile_list_index = -1;
    }
    // trail_init only forgets the trails. The memory is given back by trail_free_all at level
    // close, which therefore has to come before this.
    trail_init();
    swarm_reset_all();
    cscrew_reset_all();
    missile_list_init();
    emp_level_init();
    // Earlier counts are lost here, so classes have to be marked after this call and before
    // weapon_page_in reads them.
    Weapon_usage.assign(MAX_WEAPON_TYPES, 0);
    Weapon_flyby_stamp = timestamp(0);
    Weapon_impact_sound_stamp = 1;
}

// The model of a model class (and its thrusters flag) and its external model.
static void weapon_load_class_models(weapon_class_info *wip)
{
    // Cleared and then worked out again from the loaded model, so the flag is right however often
    // a class is loaded, and a class without a model never keeps it.
    wip->flags &= ~WCF_THRUSTERS;
    if (wip->render_type == WEAPON_RENDER_MODEL) {
        wip->model_num = model_load(wip->model_name);
        const loaded_model *pm = model_get_polymodel(wip->model_num);
        if (pm && pm->id == wip->model_num && pm->thruster_bank_count > 0) {
            wip->flags |= WCF_THRUSTERS;
        }
    }
    int external = -1;
    if (wip->external_model_name[0]) {
        external = model_load(wip->external_model_name);
    }
    // A class without an external model, or whose external model fails to load, shares its
    // ordinary model number.
    wip->external_model_num = external >= 0 ? external : wip->model_num;
}

static void weapon_page_in_explosion(int index)
{
    // Classes without an explosion may hold a negative index; it is simply skipped.
    if (index < 0 || index >= (int)Weapon_explosions.size()) {
        return;
    }
    const weapon_expl_info *wei = &Weapon_explosions[index];
    for (int i = 0; i < wei->lod_count && i < MAX_WEAPON_EXPL_LOD; i++) {
        bm_page_in_texture(wei->lod[i].bitmap_id, wei->lod[i].num_frames);
    }
}

// A still image counts one frame.
static int weapon_frame_count(int frames)
{
    return frames > 0 ? frames : 1;
}

static void weapon_page_in_class(weapon_class_info *wip)
{
    wip->flags &= ~WCF_THRUSTERS;
    if (wip->render_type == WEAPON_RENDER_LASER) {
        bm_page_in_texture(wip->laser_bitmap, weapon_frame_count(wip->laser_bitmap_frames));
        bm_page_in_texture(wip->laser_glow, weapon_frame_count(wip->laser_glow_frames));
    }
    weapon_load_class_models(wip);
    if (wip->render_type == WEAPON_RENDER_MODEL && wip->model_num >= 0) {
        model_page_in_textures(wip->model_num);
    }
    shockwave_params_load(&wip->shockwave);
    shockwave_params_load(&wip->dinky_shockwave);
    weapon_page_in_explosion(wip->impact_explosion);
    weapon_page_in_explosion(wip->dinky_impact_explosion);
    if (wip->flags & WCF_TRAIL) {
        bm_page_in_texture(wip->trail.bitmap);
    }
    if (wip->flags & WCF_BEAM) {
        for (int s = 0; s < wip->beam.section_count && s < MAX_BEAM_SECTIONS; s++) {
            bm_page_in_texture(wip->beam.sections[s].texture, weapon_frame_count(wip->beam.sections[s].frames));
        }
        bm_page_in_texture(wip->beam.muzzle_glow, weapon_frame_count(wip->beam.muzzle_glow_frames));
        if (wip->beam.particle_ani >= 0) {
            // Starts at 1 so that a single frame is paged in should the query leave the count
            // unwritten.
            int frames = 1;
            bm_get_info(wip->beam.particle_ani, nullptr, nullptr, nullptr, &frames);
            bm_page_in_texture(wip->beam.particle_ani, weapon_frame_count(frames));
        }
    }
    if (wip->flags & WCF_PARTICLE_SPEW) {
        bm_page_in_texture(wip->pspew_bitmap, weapon_frame_count(wip->pspew_bitmap_frames));
    }
    bm_page_in_transparent_texture(wip->decal_texture);
    bm_page_in_transparent_texture(wip->decal_backface_texture);
    mflash_count_use(wip->muzzle_flash);
}

void weapon_page_in()
{
    // Only a table that was never sized gets here with too few entries; after weapon_level_init
    // the marks made by ships are kept.
    if ((int)Weapon_usage.size() < MAX_WEAPON_TYPES) {
        Weapon_usage.assign(MAX_WEAPON_TYPES, 0);
    }
    for (int team = 0; team < MAX_TEAM_POOLS; team++) {
        for (int i = 0; i < Num_weapon_types && i < MAX_POOL_WEAPONS; i++) {
            // Amounts of all team pools are added to the marks already there. The sum has no
            // meaning of its own beyond being above 0.
            Weapon_usage[i] += Team_pools[team].weapon_amount[i];
        }
    }

    // Children of used classes, one level deep: marked from a snapshot so a
    // child marked here does not mark its own children.
    const std::vector<int> used(Weapon_usage.begin(), Weapon_usage.end());
    // If class 10 spawns 11 and 11 spawns 12, and only 10 is used, then 11 is marked but used[11]
    // is still 0, so 12 is not. Reading the live counts would make the result depend on the order
    // of the classes.
    for (int i = 0; i < Num_weapon_types; i++) {
        const weapon_class_info *wip = &Weapon_classes[i];
        if (used[i] > 0 && (wip->flags & WCF_SPAWN)) {
            weapon_class_mark_used(wip->spawn_type);
        }
    }

    for (int i = 0; i < Num_weapon_types; i++) {
        if (Weapon_usage[i] > 0 || Cmdline_loadallweps) {
            weapon_page_in_class(&Weapon_classes[i]);
        }
    }
}

void weapon_load_other_models()
{
    if (Cmdline_loadallweps) {
        return;
    }
    mflash_page_in(true);
    for (int i = 0; i < Num_weapon_types; i++) {
        // Takes the classes weapon_page_in passed over, so it relies on the counts that call
        // completed. Only models and shockwaves are loaded here, not the bitmaps. A class beyond
        // the end of the table counts as unused.
        if (i < (int)Weapon_usage.size() && Weapon_usage[i] > 0) {
            continue;
        }
        weapon_class_info *wip = &Weapon_classes[i];
        weapon_load_class_models(wip);
        shockwave_params_load(&wip->shockwave);
        shockwave_params_load(&wip->dinky_shockwave);
    }
}

// ---------------------------------------------------------------------------
// Laser colour

void weapon_get_laser_color(color *c, object *obj)
{
    // On each early return that finds no live weapon, c is left as it was, so a caller must not
    // count on a colour having been written.
    if (!c || !obj || obj->type != OBJ_WEAPON || obj->instance < 0 || obj->instance >= MAX_WEAPONS) {
        return;
    }
    const weapon_instance *wp = &Weapons[obj->instance];
    if (wp->weapon_info_index < 0 || wp->weapon_info_index >= Num_weapon_types) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];
    const color *c1 = &wip->laser_color_1;
    const color *c2 = &wip->laser_color_2;
    if (c2->red == 0 && c2->green == 0 && c2->blue == 0) {
        gr_init_color(c, c1->red, c1->green, c1->blue);
        return;
    }
    // From colour 1 at launch to colour 2 at half the life.
    float f = wip->lifetime > 0.0f ? 1.0f - wp->lifeleft / wip->lifetime : 1.0f;
    // The fraction of life spent is doubled up to one half and held at 1 after that. With a
    // lifetime of 4 and 3 seconds left, 0.25 becomes 0.5, and a red going from 200 to 100 is drawn
    // as 150. A weapon with more life left than the class lifetime gives a negative fraction and
    // stays at colour 1.
    if (f > 0.5f) {
        f = 1.0f;
    } else if (f < 0.0f) {
        f = 0.0f;
    } else {
        f *= 2.0f;
    }
    const int r = (int)((float)c1->red + (float)(c2->red - c1->red) * f);
    const int g = (int)((float)c1->green + (float)(c2->green - c1->green) * f);
    const int b = (int)((float)c1->blue + (float)(c2->blue - c1->blue) * f);
    gr_init_color(c, r, g, b);
}
