// Ship debris: creation from a dying ship, the per-frame life of a piece
// (lifetime, arcs, sounds, the distance cull), hits, destruction, the
// collision test against ships and weapons, and drawing.

#include "debris/debris.h"
#include "debris/debris_internal.h"

#include "bmpman/bmpman.h"
#include "fireball/fireballs.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/objcollide.h"
#include "object/objectsnd.h"
#include "particle/particle.h"
#include "physics/physics.h"
#include "radar/radar.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "species_defs/species_defs.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// Keeps a fixed table of debris records, each tied to a world object whose instance number is the
// record's index. debris_create claims a free record, makes the object and sets it moving, and
// debris_process then ages it frame by frame. A lifetime that runs out, a hit that breaks the hull
// and eviction from a full hull list all lead to debris_explode, which marks the object dead but
// leaves the record in use until debris_delete frees it. Hull pieces of small ships are also
// linked in a circular list in creation order. debris_level_init has to come before
// debris_page_in, because it resets the model numbers that the page-in fills.
debris_piece Debris_pieces[MAX_DEBRIS_PIECES];
int Num_debris = 0;
// Counts the pieces on the hull-debris list, so hull pieces of ships with a radius of 50 or more
// are not included.
int Num_hull_debris = 0;
int Debris_model = -1;
int Debris_vaporize_model = -1;
int Debris_num_submodels = 0;

// Sentinel of the hull-debris list; pieces are appended at the tail.
static debris_piece Hull_debris_list;

// Game sounds of debris.
#define DEBRIS_SND_AMBIENT 31
#define DEBRIS_SND_EXPLODE 88
#define DEBRIS_SND_ARC_FIRST 139  // 139 to 143 by arc life

// Pieces farther than this from every player die soon after a check.
#define DEBRIS_CULL_DISTANCE 10000.0f
#define DEBRIS_CHECK_INTERVAL_MS 10000
// Small debris farther than this from the eye is not made.
#define DEBRIS_SMALL_MAX_DISTANCE 200.0f
// Hull pieces of ships at least this large stay off the hull-debris list.
#define DEBRIS_LIST_SHIP_RADIUS 50.0f

#define DEBRIS_NET_UPDATE_HIT 1
#define DEBRIS_NET_UPDATE_DESTROYED 3

// An empty list is the sentinel pointing at itself, which lets append and remove work without
// special cases for the first and last piece.
static void debris_list_init()
{
    Hull_debris_list.next = &Hull_debris_list;
    Hull_debris_list.prev = &Hull_debris_list;
}

static void debris_list_append(debris_piece *db)
{
    // The static sentinel starts zeroed, so a piece made before debris_level_init sets the list up
    // here.
    if (!Hull_debris_list.next) {
        debris_list_init();
    }
    // The old tail is reached through the sentinel's prev, so that pointer has to be overwritten
    // last.
    db->prev = Hull_debris_list.prev;
    db->next = &Hull_debris_list;
    Hull_debris_list.prev->next = db;
    Hull_debris_list.prev = db;
}

// Null links mean that the piece is off the list. Clearing them here makes a second removal do
// nothing.
static void debris_list_remove(debris_piece *db)
{
    if (db->next && db->prev) {
        db->prev->next = db->next;
        db->next->prev = db->prev;
    }
    db->next = db->prev = nullptr;
}

// Plays a game sound in 3-D at pos; nothing for a number outside the table.
static void debris_play_3d(int game_sound, const vec3d *pos, float radius, int priority)
{
    if (!Snds || game_sound < 0 || game_sound >= Num_game_sounds) {
        return;
    }
    snd_play_3d(&Snds[game_sound], pos, &r3d_eye_position, radius, nullptr, 0, 1.0f, priority, nullptr, 1.0f, 0);
}

// A random number in 0 .. range - 1, and 0 when the range is empty.
static int debris_rand_below(int range)
{
    // The number is drawn before the range is looked at, so a call uses up one draw even when the
    // range is empty.
    const int r = rand_counted();
    return range > 0 ? r % range : 0;
}

// Maps an object to its record through the instance number. The result is null for a null object,
// another object type or an index outside the table, and the callers return early on it.
static debris_piece *debris_of(const object *obj)
{
    if (!obj || obj->type != OBJ_DEBRIS || obj->instance < 0 || obj->instance >= MAX_DEBRIS_PIECES) {
        return nullptr;
    }
    return &Debris_pieces[obj->instance];
}

void debris_level_init()
{
    // The other fields may stay stale here because debris_create fills them when it claims a
    // record. The exception is arc_points, which are read only for slots with a nonzero arc_end.
    for (debris_piece &db : Debris_pieces) {
        db.flags = 0;
        db.ambient_sound_time = 0;
        db.next = db.prev = nullptr;
    }
    Num_hull_debris = 0;
    debris_list_init();
    Debris_model = -1;
    Debris_vaporize_model = -1;
    Debris_num_submodels = 0;
    Num_debris = 0;
}

void debris_page_in()
{
    Debris_model = model_load("debris01.tof");
    // If the load fails, the submodel count stays at the 0 set by debris_level_init, and
    // debris_create then refuses generic pieces.
    if (Debris_model >= 0) {
        const loaded_model *pm = model_get_polymodel(Debris_model);
        Debris_num_submodels = pm ? pm->submodel_count : 0;
    }
    Debris_vaporize_model = model_load("debris02.tof");

    for (species_info &species : Species) {
        species.debris_texture.bitmap = bm_load(species.debris_texture.filename);
        if (species.debris_texture.bitmap < 0) {
            Warning("Couldn't load species %s debris\ntexture, '%s'\n", species.species_name,
                    species.debris_texture.filename);
        }
        bm_page_in_texture(species.debris_texture.bitmap, 1);
    }
}

// DEBRIS_EXPIRE stands for list membership. It is cleared together with the unlinking, so repeated
// calls lower Num_hull_debris just once.
void debris_unlink_hull_piece(debris_piece *db)
{
    if (!db || !(db->flags & DEBRIS_EXPIRE)) {
        return;
    }
    db->flags &= ~DEBRIS_EXPIRE;
    if (db->hull_piece) {
        debris_list_remove(db);
        Num_hull_debris--;
    }
}

void debris_delete(object *obj)
{
    debris_piece *db = debris_of(obj);
    if (!db) {
        return;
    }
    // This has to come before the flags are zeroed: it relies on DEBRIS_EXPIRE, and without it the
    // list would keep pointing at a record that debris_create may hand out again.
    debris_unlink_hull_piece(db);
    db->flags = 0;
    Num_debris--;
}

void debris_pre_move(object *obj)
{
    (void)obj;
}

// Hull pieces get a network message from the server, a fireball and perhaps a sound, while small
// debris goes straight to the dead mark. The object must still be valid, since its position and
// radius shape the effects.
void debris_explode(object *obj, debris_piece *db)
{
    if (db->hull_piece) {
        if (game_is_multiplayer() && multi_is_server()) {
            send_debris_state(obj, DEBRIS_NET_UPDATE_DESTROYED);
        }
        const int type = (rand_counted() & 1) ? FIREBALL_EXPLOSION_LARGE2 : FIREBALL_EXPLOSION_LARGE1;
        // The fireball is larger than the piece: a radius of 20 gives 35.
        fireball_create(&obj->pos, type, OBJ_INDEX(obj), 1.75f * obj->radius, 0, nullptr);
        // A piece that just broke off makes no sound of its own yet.
        if (mission_time - db->time_created > 2 * F1_0) {
            debris_play_3d(DEBRIS_SND_EXPLODE, &obj->pos, obj->radius, 1);
        }
    }
    // Besides asking for deletion, this flag keeps debris_evict_oldest from choosing the same
    // piece again.
    obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
}

// With the hull-debris list full, the oldest piece not already dying is
// destroyed to make room.
static void debris_evict_oldest()
{
    debris_piece *oldest = nullptr;
    if (!Hull_debris_list.next) {
        return;
    }
    for (debris_piece *db = Hull_debris_list.next; db != &Hull_debris_list; db = db->next) {
        // Dying pieces stay linked until they are deleted. Without this test, several creations in
        // a row would pick the same victim.
        if (db->objnum < 0 || db->objnum >= MAX_OBJECTS || (obj_array[db->objnum].flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            continue;
        }
        // The comparison is strict, so of pieces created at the same moment the one nearest the
        // head of the list is taken.
        if (!oldest || db->time_created < oldest->time_created) {
            oldest = db;
        }
    }
    if (oldest) {
        debris_explode(&obj_array[oldest->objnum], oldest);
    }
}

// Works in stages: refuse or evict, find a slot and a model, fill the record, create the object,
// then set mass and motion. Every failure returns null with no record left claimed.
object *debris_create(object *source_obj, int model_num, int submodel_num, const vec3d *pos, const vec3d *exp_center,
                      int hull_flag, float exp_force)
{
    // The ship record is read below for flags, class, team and hull strength, so any other kind of
    // source is refused.
    if (!source_obj || source_obj->type != OBJ_SHIP || source_obj->instance < 0 ||
        source_obj->instance >= MAX_SHIPS) {
        return nullptr;
    }
    const ship *shipp = &Ships[source_obj->instance];
    const int vaporize = (shipp->flags & SHIP_VAPORIZE) != 0;
    // A hull piece without a position starts at the ship's centre, but small debris needs one for
    // the distance test.
    if (!pos) {
        if (!hull_flag) {
            return nullptr;
        }
        pos = &source_obj->pos;
    }

    if (!hull_flag) {
        float dist = vec3d_dist_quick(pos, &r3d_eye_position);
        // Halving the distance doubles the reach for a vaporizing ship: a chip 350 away counts as
        // 175 and is made, while for another ship it is refused.
        if (vaporize) {
            dist *= 0.5f;
        }
        if (dist > DEBRIS_SMALL_MAX_DISTANCE) {
            return nullptr;
        }
    } else if (Num_hull_debris >= MAX_HULL_DEBRIS) {
        // Eviction just marks the oldest piece. Its record comes free in debris_delete, so the
        // room it makes serves later calls.
        debris_evict_oldest();
    }

    // The slot is not claimed until its flags are set further down, so the early returns in
    // between have nothing to undo.
    int n = -1;
    for (int i = 0; i < MAX_DEBRIS_PIECES; i++) {
        if (!(Debris_pieces[i].flags & DEBRIS_USED)) {
            n = i;
            break;
        }
    }
    if (n < 0) {
        return nullptr;
    }

    // The model first: a generic piece needs the generic model loaded.
    int piece_model = model_num;
    int piece_submodel = submodel_num;
    if (model_num < 0) {
        piece_model = vaporize ? Debris_vaporize_model : Debris_model;
        // A submodel count of zero must be caught here, because the count is the divisor of the
        // random choice below.
        if (Debris_num_submodels <= 0 || piece_model < 0) {
            return nullptr;
        }
        piece_submodel = (rand_counted() >> 4) % Debris_num_submodels;
    }

    debris_piece *db = &Debris_pieces[n];
    float time_left;
    // Small debris always gets a time limit, hull pieces only on some draws. With a random value
    // of 0.5, a chip lasts 0.1 + 1.0 = 1.1 seconds, or 3.3 when the ship vaporizes.
    if (!hull_flag) {
        time_left = 0.1f + 2.0f * rand_float01();
    } else if (rand_counted() < 357913941) {
        time_left = 0.5f + 2.0f * rand_float01();
    } else {
        time_left = -1.0f;
    }
    if (vaporize) {
        // Tripling keeps the sign, so -1 becomes -3 and still means no time limit.
        time_left *= 3.0f;
    }

    // An unknown ship class leaves the species at -1, and debris_render then draws the piece with
    // the model's own textures.
    const ship_class_info *sip = (shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES)
                                     ? &Ship_classes[shipp->ship_class]
                                     : nullptr;
    db->next = db->prev = nullptr;
    db->flags = DEBRIS_USED;
    db->time_left = time_left;
    db->hull_piece = hull_flag ? 1 : 0;
    db->ship_objnum = OBJ_INDEX(source_obj);
    db->ship_signature = source_obj->signature;
    db->ship_class = shipp->ship_class;
    db->team = shipp->team;
    db->arc_end_time = 0;
    db->time_created = mission_time;
    db->species = sip ? sip->species : -1;
    // Due relative to creation, like every later check.
    db->distance_check_time = timestamp(40000 + rand_counted() % 2000);
    for (int &end : db->arc_end) {
        end = 0;
    }
    // Zero switches arcs off for good, since debris_process returns before its arc code. Small
    // debris always gets zero and skips the random draw.
    db->arc_interval = (hull_flag && rand_counted() <= 1073741822) ? 1000 : 0;
    db->ambient_sound_time = 0;
    db->model_num = piece_model;
    db->submodel_num = piece_submodel;

    const float radius = model_get_submodel_radius(piece_model, piece_submodel);
    // The first arcs are due 500 to 2000 ms after creation.
    db->next_arc_time = timestamp(500 + rand_counted() % 1501);

    // Small debris is made without the collision flag; hull pieces get it.
    const uint flags = hull_flag ? (OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES | OBJ_FLAG_PHYSICS)
                                 : (OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS);
    const int objnum = obj_create(OBJ_DEBRIS, OBJ_INDEX(source_obj), n, &source_obj->orient, pos, radius, flags);
    // The counters and the hull list have not been touched yet, so clearing the flags undoes the
    // whole claim.
    if (objnum < 0) {
        // Give the record back so that later pieces can still be made.
        db->flags = 0;
        return nullptr;
    }
    db->objnum = objnum;
    object *obj = &obj_array[objnum];

    obj->net_signature = 0;
    if (game_is_multiplayer() && hull_flag) {
        obj->net_signature = multi_netsig_peek(MULTI_SIG_DEBRIS);
    }
    // A piece has an eighth of the ship's full hull strength: 800 gives 100.
    obj->hull_strength = 0.125f * shipp->ship_max_hull_strength;
    Num_debris++;

    // Without a blast centre the push stays zero, which selects a random direction further down.
    vec3d push = vmd_zero_vector;
    if (exp_center) {
        vec3d_sub(&push, pos, exp_center);
    }
    // The factor runs from 10 to 29, so a draw of 5 with a force of 2 gives a speed of 30.
    const float speed = (float)(rand_counted() % 20 + 10) * exp_force;

    physics_info *pi = &obj->phys_info;
    if (hull_flag) {
        db->ambient_sound_time = timestamp(2000);
        const loaded_model *pm = model_get_polymodel(piece_model);
        // This unit box stands in when the submodel cannot be looked up, so that the mass and the
        // divisors below do not become zero.
        vec3d size = {1.0f, 1.0f, 1.0f};
        if (pm && pm->submodels && piece_submodel >= 0 && piece_submodel < pm->submodel_count) {
            vec3d_sub(&size, &pm->submodels[piece_submodel].box_max, &pm->submodels[piece_submodel].box_min);
        }
        const float dx = size.x, dy = size.y, dz = size.z;
        // Mass grows with the two-thirds power of the box volume, roughly like surface area. A 10
        // by 10 by 10 box gives 0.12 * 1000 = 120, and 4.65 * 120^(2/3) is about 113.
        const float mass = 4.65f * (float)pow((double)(0.12f * dx * dy * dz), 0.6666666865348816);
        pi->mass = mass;
        // The piece is treated as a solid box aligned with its axes, so the inverse inertia has
        // diagonal entries only and the rest must be zeroed first.
        memset(&pi->I_body_inv, 0, sizeof(pi->I_body_inv));
        pi->I_body_inv.rvec.x = 12.0f / (mass * (dy * dy + dz * dz));
        pi->I_body_inv.uvec.y = 12.0f / (mass * (dz * dz + dx * dx));
        pi->I_body_inv.fvec.z = 12.0f / (mass * (dy * dy + dx * dx));

        const float ship_radius = source_obj->radius;
        const int spread = (int)(3000.0f * ship_radius);
        // Bigger ships leave pieces that spark for longer: a radius of 30 gives 10 seconds plus a
        // random 0 to 90. A zero radius makes the spread empty, which debris_rand_below handles.
        db->arc_end_time = timestamp((int)(1000.0f * ship_radius / 3.0f + (float)debris_rand_below(spread)));
        if (ship_radius < DEBRIS_LIST_SHIP_RADIUS) {
            db->flags |= DEBRIS_EXPIRE;
            debris_list_append(db);
            Num_hull_debris++;
        }
    }

    // The source's spin in the world frame.
    vec3d spin;
    vec3d_unrotate(&spin, &source_obj->phys_info.rotvel, &source_obj->orient);
    vec3d dir;
    vec3d cross;
    // Too short a push, under about 0.32 long, gives no reliable direction, so a random one sets
    // the speed. The spin term still uses the tiny push and therefore adds little or nothing.
    if (vec3d_mag_squared(&push) < 0.1f) {
        vec3d_rand_unit(&dir);
        vec3d_copy_scale(&pi->vel, &dir, speed);
        vec3d_cross(&cross, &spin, &push);
    } else {
        vec3d_copy_normalize(&dir, &push);
        vec3d_copy_scale(&pi->vel, &dir, speed);
        vec3d_cross(&cross, &spin, &dir);
    }
    // The piece inherits the ship's velocity, plus a sideways share of its spin, as if thrown off
    // a turning body.
    vec3d_add_to(&pi->vel, &source_obj->phys_info.vel);
    vec3d_add_scaled(&pi->vel, &cross, 5.0f);

    vec3d axis;
    vec3d_rand_unit(&axis);
    // Small pieces tumble faster: a drawn 6 with radius 3 gives a rate of 2. Radii below 1 count
    // as 1, which bounds the rate and avoids a division by zero.
    vec3d_copy_scale(&pi->rotvel, &axis, (float)(6 + rand_counted() % 4) / (radius > 1.0f ? radius : 1.0f));

    pi->flags |= PF_DEAD_DAMP;
    physics_limit_rotvel(pi);
    pi->rotdamp = 10000.0f;
    pi->side_slip_time_const = 10000.0f;
    pi->flags |= PF_REDUCED_DAMP | PF_DEAD_DAMP;
    pi->max_vel = vmd_zero_vector;
    pi->max_rotvel = vmd_zero_vector;
    return obj;
}

// Starts a group of arcs on a hull piece and plays its crackle.
static void debris_start_arcs(object *obj, debris_piece *db)
{
    const int f = db->arc_interval;
    // The wait is between f and 2f ms, and f then grows by 100. An interval of 1000 gives 1000 to
    // 2000 ms, the next one 1100 to 2200, so the sparks thin out with age.
    db->next_arc_time = timestamp(f + rand_counted() % (f + 1));
    db->arc_interval += 100;

    const int wanted = (rand_counted() >> 5) % 3 + 1;
    vec3d a1, a2, b1, b2;
    model_submodel_two_random_points(db->model_num, db->submodel_num, &a1, &a2);
    model_submodel_two_random_points(db->model_num, db->submodel_num, &b1, &b2);
    const int life = 100 + rand_counted() % 901;

    int k = 0;
    // i walks the slots and k counts the arcs placed. Slots still in use are left alone, so a
    // nearly full table yields fewer arcs than wanted.
    for (int i = 0; i < MAX_DEBRIS_ARCS && k < wanted; i++) {
        if (db->arc_end[i] != 0) {
            continue;
        }
        db->arc_end[i] = timestamp(life);
        // All the arcs of a group meet at a2, which makes them look like one branching discharge.
        // The sound is placed there too.
        switch (k) {
        case 0:
            db->arc_points[i][0] = a1;
            db->arc_points[i][1] = a2;
            break;
        case 1:
            db->arc_points[i][0] = a2;
            db->arc_points[i][1] = b1;
            break;
        default:
            db->arc_points[i][0] = a2;
            db->arc_points[i][1] = b2;
            break;
        }
        k++;
    }

    vec3d world;
    vec3d_unrotate(&world, &a2, &obj->orient);
    vec3d_add_to(&world, &obj->pos);
    int sound;
    // The sound follows the arc life, with later table entries for longer arcs: 300 ms picks
    // DEBRIS_SND_ARC_FIRST + 2.
    if (life <= 100) {
        sound = DEBRIS_SND_ARC_FIRST;
    } else if (life <= 250) {
        sound = DEBRIS_SND_ARC_FIRST + 1;
    } else if (life <= 500) {
        sound = DEBRIS_SND_ARC_FIRST + 2;
    } else if (life <= 750) {
        sound = DEBRIS_SND_ARC_FIRST + 3;
    } else {
        sound = DEBRIS_SND_ARC_FIRST + 4;
    }
    debris_play_3d(sound, &world, obj->radius, 1);
}

// Whether any player's ship is within the cull distance of the piece.
static bool debris_near_a_player(const object *obj)
{
    if (game_is_multiplayer()) {
        for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
            if ((o->flags & OBJ_FLAG_PLAYER_SHIP) && vec3d_dist_quick(&o->pos, &obj->pos) < DEBRIS_CULL_DISTANCE) {
                return true;
            }
        }
        return false;
    }
    // Without a player object the piece counts as far away.
    return player_obj && !(vec3d_dist_quick(&player_obj->pos, &obj->pos) > DEBRIS_CULL_DISTANCE);
}

void debris_process(object *obj, float frametime)
{
    debris_piece *db = debris_of(obj);
    if (!db) {
        return;
    }

    if (db->hull_piece) {
        radar_add_contact(obj);
        // The looping sound is attached once. Zeroing the time afterwards keeps later frames from
        // assigning it again.
        if (db->ambient_sound_time && timestamp_passed(db->ambient_sound_time)) {
            obj_snd_assign(OBJ_INDEX(obj), DEBRIS_SND_AMBIENT, &vmd_zero_vector, 0);
            db->ambient_sound_time = 0;
        }
    }

    // Going below zero explodes the piece once, because the negative value left behind reads as no
    // time limit in later frames.
    if (db->time_left >= 0.0f) {
        db->time_left -= frametime;
        if (db->time_left < 0.0f) {
            debris_explode(obj, db);
        }
    }

    if (db->distance_check_time && timestamp_passed(db->distance_check_time)) {
        if (debris_near_a_player(obj)) {
            db->distance_check_time = timestamp(DEBRIS_CHECK_INTERVAL_MS);
        } else {
            db->time_left = 0.1f;
        }
    }

    if (db->arc_interval <= 0) {
        return;
    }

    // Once arc_end_time has passed no new group starts, but arcs already running still finish in
    // the loop below.
    if ((db->arc_end_time == 0 || !timestamp_passed(db->arc_end_time)) && timestamp_is_set(db->next_arc_time) &&
        timestamp_passed(db->next_arc_time)) {
        debris_start_arcs(obj, db);
    }

    for (int i = 0; i < MAX_DEBRIS_ARCS; i++) {
        if (db->arc_end[i] == 0) {
            continue;
        }
        if (!timestamp_passed(db->arc_end[i])) {
            const int r = rand_counted();
            // Now and then one end of a live arc jumps to a new random point, which makes it
            // flicker. The lowest bit of the same draw picks the end.
            if (r < 429496729) {
                vec3d p1, p2;
                model_submodel_two_random_points(db->model_num, db->submodel_num, &p1, &p2);
                db->arc_points[i][r & 1] = p1;
            }
        } else {
            // Zero frees the slot for debris_start_arcs and stops debris_render from drawing the
            // arc.
            db->arc_end[i] = 0;
        }
    }
}

void debris_hit(object *debris_obj, object *other_obj, const vec3d *hitpos, float damage)
{
    (void)other_obj;
    debris_piece *db = debris_of(debris_obj);
    if (!db) {
        return;
    }

    if (hitpos) {
        particle_emitter_info pe;
        memset(&pe, 0, sizeof(pe));
        pe.count_min = pe.count_max = 10;
        pe.pos = *hitpos;
        pe.velocity = debris_obj->phys_info.vel;
        // The sparks fly outward, along the line from the piece's centre through the hit point.
        vec3d_sub(&pe.normal, hitpos, &debris_obj->pos);
        vec3d_normalize_quiet(&pe.normal);
        pe.normal_variance = 0.3f;
        pe.speed_min = 0.0f;
        pe.speed_max = 10.0f;
        pe.radius_min = 0.2f;
        pe.radius_max = 0.4f;
        pe.life_min = 0.25f;
        pe.life_max = 0.75f;
        particle_emit(&pe, PARTICLE_FIRE, 0, 1.0f);
    }

    // Clients show the sparks but leave hull strength and destruction to the server.
    if (game_is_multiplayer() && !multi_is_server()) {
        return;
    }
    // Negative damage counts as zero. Destruction needs a value below zero, so 100 damage to a
    // strength of 100 leaves the piece alive at exactly 0.
    debris_obj->hull_strength -= damage > 0.0f ? damage : 0.0f;
    if (debris_obj->hull_strength < 0.0f) {
        // No hit message is sent here, since debris_explode announces the destruction of a hull
        // piece itself.
        debris_explode(debris_obj, db);
    } else if (game_is_multiplayer()) {
        send_debris_state(debris_obj, DEBRIS_NET_UPDATE_HIT);
    }
}

// Unlike the functions that go through debris_of, this one needs a non-null object. An index
// outside the table gives -1.
int debris_team_of(const object *obj)
{
    if (obj->instance >= 0 && obj->instance < MAX_DEBRIS_PIECES) {
        return Debris_pieces[obj->instance].team;
    }
    return -1;
}

// Rotation fast enough that a frame turns the heavy object by 30 degrees or
// more: its rotating frame is not used.
#define DEBRIS_ROTATING_FRAME_LIMIT 0.27415570616722107f

int debris_collision_test(object *debris_obj, object *other_obj, vec3d *hitpos, collision_info *info)
{
    debris_piece *db = debris_of(debris_obj);
    if (!db) {
        return 0;
    }

    // A call without info is a ray test along the path the other object flew this frame, so a fast
    // shot cannot pass through between two positions. With info, the ship contact code does the
    // work and hitpos is handed on to it.
    if (!info) {
        model_collision_query mc;
        memset(&mc, 0, sizeof(mc));
        mc.model_num = db->model_num;
        mc.submodel_num = db->submodel_num;
        mc.orientation = &debris_obj->orient;
        mc.position = &debris_obj->pos;
        mc.ray_start = &other_obj->last_pos;
        mc.ray_end = &other_obj->pos;
        mc.flags = MC_TEST_MODEL | MC_ONE_SUBMODEL;
        const int hits = model_collide(&mc);
        if (hits && hitpos) {
            *hitpos = mc.hit_world;
        }
        return hits;
    }

    return collide_target_ship_contact(info, hitpos, db->model_num, db->submodel_num, 0.0f);
}

void debris_render(object *obj)
{
    debris_piece *db = debris_of(obj);
    if (!db) {
        return;
    }
    const loaded_model *pm = model_get_polymodel(db->model_num);
    int replacement[MAX_MODEL_TEXTURES];
    const int *textures = nullptr;
    // The species texture replaces the model's own only when the model has a single texture. The
    // remaining entries stay at -1.
    if (pm && db->species >= 0 && db->species < (int)Species.size() && pm->texture_count == 1) {
        for (int &t : replacement) {
            t = -1;
        }
        replacement[0] = Species[db->species].debris_texture.bitmap;
        textures = replacement;
    }

    model_reset_instance(db->model_num);
    // Arcs are left out when the piece looks small: with a radius of 4 they are drawn up to a
    // distance of 200.
    if (vec3d_dist(&r3d_eye_position, &obj->pos) < 50.0f * obj->radius) {
        for (int i = 0; i < MAX_DEBRIS_ARCS; i++) {
            if (db->arc_end[i] != 0) {
                model_submodel_add_arc(db->model_num, db->submodel_num, &db->arc_points[i][0], &db->arc_points[i][1],
                                       0);
            }
        }
    }
    const uint flags = db->hull_piece ? 0u : MRF_UNLIT;
    model_render_submodel(db->model_num, db->submodel_num, &obj->orient, &obj->pos, flags, OBJ_INDEX(obj), textures);
}
