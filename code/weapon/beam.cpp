// Beam weapons: records and firing, the per-frame life cycle and the console
// commands. Collisions and damage are in beamcollide.cpp, drawing and lights
// in beamrender.cpp.

#include "weapon/beam_internal.h"

#include "ai/ai.h"
#include "ai/aiturret.h"
#include "asteroid/asteroid.h"
#include "corvessan2/corvessan2.h"
#include "debris/debris.h"
#include "debugconsole/console.h"
#include "gamesnd/gamesnd.h"
#include "io/timer.h"
#include "math/floating.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "sound/sound.h"
#include "weapon/weapon.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Fires beams and carries each through warm-up, firing and warm-down. Records sit in a fixed array
// and move between a free and an active ring, and each live one is tied to an object by index.
// beam_fire checks the request, takes a record, plans the random part of the shot, aims and tests
// the gun, and gives the record back if a step fails. In each frame beam_update_positions has to
// come first: it empties the hit lists and moves the lines, and beam_process_all then runs the
// timers and applies the hits gathered since.
beam_instance Beams[MAX_BEAMS];
// The two ring heads are not beams themselves. During a level a record is on one ring or the
// other.
beam_instance Beams_free;
beam_instance Beams_active;
// Kept in step with the active ring by beam_take_record and beam_release; both fire functions test
// it against MAX_BEAMS.
int Beams_active_count = 0;

// These six numbers are starting values that the console commands at the end of the file can
// change during play.
float Beam_whack_small = 500.0f;
float Beam_whack_big = 1500.0f;
float Beam_whack_damage = 150.0f;
int Beam_particle_interval_ms = 100;
float Beam_light_scale = 25.5f;
float Beam_aim_factor = 1.0f;

beam_light_entry Beam_lights[MAX_BEAM_LIGHTS];
int Beam_light_count = 0;

// Sound that starts with every beam's firing.
#define BEAM_START_FIRING_SOUND 124

// ---------------------------------------------------------------------------
// Lists and small helpers
// ---------------------------------------------------------------------------


// The shooter while it is still the ship that fired.
static ship *beam_live_shooter(const beam_instance *b)
{
    // An object slot can be reused after its ship is gone. The signature saved when firing then no
    // longer matches, and the shooter counts as lost.
    if (!b->shooter || b->shooter->signature != b->shooter_sig) {
        return nullptr;
    }
    return beam_ship_of(b->shooter);
}

// A hull piece's record; null for small debris, which beams never touch.
const debris_piece *beam_hull_debris_of(const object *obj)
{
    if (!obj || obj->type != OBJ_DEBRIS || obj->instance < 0 || obj->instance >= MAX_DEBRIS_PIECES) {
        return nullptr;
    }
    const debris_piece *db = &Debris_pieces[obj->instance];
    // The index alone proves nothing, since the slot may be free; the used flag has to be set too.
    return ((db->flags & DEBRIS_USED) && db->hull_piece) ? db : nullptr;
}

// The model an object is tested and aimed against; -1 when it has none.
int beam_object_model(const object *obj)
{
    if (!obj) {
        return -1;
    }
    switch (obj->type) {
    case OBJ_DEBRIS: {
        const debris_piece *db = beam_hull_debris_of(obj);
        return db ? db->model_num : -1;
    }
    case OBJ_ASTEROID: {
        if (obj->instance < 0 || obj->instance >= MAX_ASTEROIDS) {
            return -1;
        }
        const asteroid *ast = &Asteroids[obj->instance];
        // Both indexes are checked before the model table is read.
        if (!(ast->flags & AF_USED) || ast->type_index < 0 || ast->type_index >= (int)Asteroid_info.size() ||
            ast->variant < 0 || ast->variant >= MAX_ASTEROID_VARIANTS) {
            return -1;
        }
        return Asteroid_info[ast->type_index].model_numbers[ast->variant];
    }
    case OBJ_SHIP: {
        const ship *shipp = beam_ship_of(obj);
        return shipp ? shipp->model_num : -1;
    }
    case OBJ_WEAPON:
        if (obj->instance >= 0 && obj->instance < MAX_WEAPONS) {
            const int wc = Weapons[obj->instance].weapon_info_index;
            if (wc >= 0 && wc < Num_weapon_types) {
                return Weapon_classes[wc].model_num;
            }
        }
        return -1;
    default:
        return -1;
    }
}

// Gun position and direction; a fighter beam fires along its ship's nose.
static void beam_gun(const beam_instance *b, vec3d *pos, vec3d *dir)
{
    // The position comes from the turret for a fighter too; just the direction is replaced below.
    turret_get_gun_position(b->shooter, b->turret, pos, dir, 1, nullptr);
    if (b->from_fighter && b->shooter) {
        *dir = b->shooter->orient.fvec;
    }
}

static game_sound_entry *beam_sound(int index)
{
    // Gives null for an index outside the table and while no table is loaded, so callers can pass
    // a class's sound number unchecked.
    if (index < 0 || index >= Num_game_sounds || !Snds) {
        return nullptr;
    }
    return &Snds[index];
}

int beam_play_sound(int index, const vec3d *pos, const vec3d *listener, int looping, int force)
{
    // A missing sound gives -1, the same value that loop_sound uses for no sound playing.
    game_sound_entry *entry = beam_sound(index);
    if (!entry) {
        return -1;
    }
    return snd_play_3d(entry, pos, listener, 0.0f, nullptr, looping, 1.0f, 0, nullptr, 1.0f, force);
}

// The point of the beam nearest the listener, clamped to its two ends.
static void beam_nearest_point(const beam_instance *b, const vec3d *listener, vec3d *out)
{
    // A negative result means the nearest point lies before the start, a positive one that it lies
    // past the end. The infinite line's point is then replaced by that end.
    const int where = vec3d_closest_point_on_segment(listener, &b->start_pos, &b->end_pos, out, nullptr);
    if (where < 0) {
        *out = b->start_pos;
    } else if (where > 0) {
        *out = b->end_pos;
    }
}

// ---------------------------------------------------------------------------
// Shot plans on the wire
// ---------------------------------------------------------------------------

static ubyte *beam_put_float(ubyte *p, float f)
{
    // The float's bits are sent low byte first with shifts, so the order does not depend on the
    // machine. 1.0 has the bits 0x3F800000 and goes out as 00, 00, 80, 3F.
    uint32_t u;
    memcpy(&u, &f, 4);
    p[0] = (ubyte)u;
    p[1] = (ubyte)(u >> 8);
    p[2] = (ubyte)(u >> 16);
    p[3] = (ubyte)(u >> 24);
    return p + 4;
}

static const ubyte *beam_get_float(const ubyte *p, float *f)
{
    // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would
    // otherwise overflow a signed int.
    const uint32_t u = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
    memcpy(f, &u, 4);
    return p + 4;
}

int beam_shot_plan_write(ubyte *buf, const beam_shot_plan *plan)
{
    // The layout is two vectors, the angle, one byte for the count, then the misses. With five
    // misses that makes 24 + 4 + 1 + 20 = 49 bytes. The buffer's size is not checked here, so the
    // caller must provide enough room.
    ubyte *p = buf;
    for (const vec3d *v : {&plan->dir_first, &plan->dir_last}) {
        p = beam_put_float(p, v->x);
        p = beam_put_float(p, v->y);
        p = beam_put_float(p, v->z);
    }
    p = beam_put_float(p, plan->sweep_angle);
    *p++ = plan->shot_count;
    // Unused misses are written as well, which keeps the size fixed whatever the shot count.
    // beam_shot_plan_read must go through the fields in the same order.
    for (int i = 0; i < MAX_BEAM_SHOTS; i++) {
        p = beam_put_float(p, plan->shot_miss[i]);
    }
    return (int)(p - buf);
}

int beam_shot_plan_read(const ubyte *buf, int len, beam_shot_plan *plan)
{
    // The length is tested once, before a byte is read, and a refused buffer leaves the caller's
    // plan as it was.
    if (!buf || !plan || len < BEAM_SHOT_PLAN_WIRE_SIZE) {
        return -1;
    }
    beam_shot_plan in;
    memset(&in, 0, sizeof(in));
    const ubyte *p = buf;
    for (vec3d *v : {&in.dir_first, &in.dir_last}) {
        p = beam_get_float(p, &v->x);
        p = beam_get_float(p, &v->y);
        p = beam_get_float(p, &v->z);
    }
    p = beam_get_float(p, &in.sweep_angle);
    in.shot_count = *p++;
    for (int i = 0; i < MAX_BEAM_SHOTS; i++) {
        p = beam_get_float(p, &in.shot_miss[i]);
    }
    *plan = in;
    return (int)(p - buf);
}

int beam_shot_plan_valid(const beam_shot_plan *plan, int type)
{
    // The count is an unsigned byte, so only its upper end needs a test. A larger one would run
    // past shot_miss.
    if (!plan || plan->shot_count > MAX_BEAM_SHOTS) {
        return 0;
    }
    // Types B and D walk the misses by shot; a count of 0 would divide by 0.
    if (plan->shot_count == 0 && type != BEAM_A_STANDARD && type != BEAM_C_TARGETING && type != BEAM_E_FIXED) {
        return 0;
    }
    const float values[] = {plan->dir_first.x,   plan->dir_first.y,   plan->dir_first.z,   plan->dir_last.x,
                            plan->dir_last.y,    plan->dir_last.z,    plan->sweep_angle,   plan->shot_miss[0],
                            plan->shot_miss[1],  plan->shot_miss[2],  plan->shot_miss[3],  plan->shot_miss[4]};
    // One infinite or NaN value would spread through the aiming arithmetic into the beam's end
    // points, so a single bad number refuses the plan.
    for (float v : values) {
        if (!isfinite(v)) {
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

void beam_init()
{
    ring_init(&Beams_free);
    ring_init(&Beams_active);
}

void beam_level_init()
{
    Beams_active_count = 0;
    ring_init(&Beams_free);
    ring_init(&Beams_active);
    // Clearing the records also wipes their ring links, so the rings are emptied before this and
    // filled again after it.
    memset(Beams, 0, sizeof(Beams));
    for (int i = 0; i < MAX_BEAMS; i++) {
        // Zero is a valid object number, so the cleared records need an explicit -1.
        Beams[i].objnum = -1;
        ring_append(&Beams_free, &Beams[i]);
    }
    Beam_light_count = 0;
}

void beam_level_end()
{
    // This resets the rings and counters alone; it neither deletes beam objects nor stops looping
    // sounds.
    ring_init(&Beams_free);
    ring_init(&Beams_active);
    Beams_active_count = 0;
    Beam_light_count = 0;
}

beam_instance *beam_of_object(const object *obj)
{
    if (!obj || obj->type != OBJ_BEAM || obj->instance < 0 || obj->instance >= MAX_BEAMS) {
        return nullptr;
    }
    beam_instance *b = &Beams[obj->instance];
    // Record and object must name each other. This rejects an object whose record has been
    // released or given to another beam.
    if (b->objnum != OBJ_INDEX(obj)) {
        return nullptr;
    }
    return b;
}

static beam_instance *beam_take_record()
{
    beam_lists_ready();
    beam_instance *b = ring_first(&Beams_free);
    if (!b) {
        return nullptr;
    }
    // The record still holds its previous beam's values, so the firing code has to set each field
    // that is read later.
    ring_remove(b);
    ring_append(&Beams_active, b);
    Beams_active_count++;
    return b;
}

void beam_release(beam_instance *b)
{
    if (!b) {
        return;
    }
    ring_remove(b);
    ring_append(&Beams_free, b);
    if (b->objnum >= 0) {
        const int objnum = b->objnum;
        // Cleared before obj_delete, so that beam_of_object no longer finds this record if the
        // deletion leads back here. Otherwise the record could be released twice.
        b->objnum = -1;
        // The slot is deleted only if it still holds a beam.
        if (objnum < MAX_OBJECTS && obj_array[objnum].type == OBJ_BEAM) {
            obj_delete(objnum);
        }
    }
    if (b->loop_sound != -1) {
        snd_stop(b->loop_sound);
        b->loop_sound = -1;
    }
    // A turret in this animation state has its timer set 50 milliseconds ahead.
    if (b->turret && b->turret->turret_anim_state == 2) {
        b->turret->turret_anim_timer = timestamp(50);
    }
    Beams_active_count--;
}

// ---------------------------------------------------------------------------
// Shot planning and pointing
// ---------------------------------------------------------------------------

// Rows of the slash table: first octant and corner, then the second (1 the
// box's maximum corner, 0 its minimum).
static const int Beam_slash_table[8][4] = {
    {2, 1, 5, 0}, {7, 1, 0, 0}, {1, 1, 6, 0}, {6, 0, 1, 1}, {5, 0, 2, 1}, {0, 0, 7, 1}, {7, 1, 1, 0}, {6, 1, 0, 0},
};

void beam_plan_shots(beam_instance *b, float accuracy, int shots)
{
    // Without a target, as with a fighter's beam, the plan stays as beam_fill_common cleared it.
    if (!b || !b->target) {
        return;
    }
    const int model_num = beam_object_model(b->target);
    const loaded_model *pm = model_num >= 0 ? model_get_polymodel(model_num) : nullptr;
    const weapon_class_info *wip = beam_class(b);
    if (!pm || !wip) {
        return;
    }
    // The miss factor depends on the skill level, and it widens the random ranges below.
    const float m = wip->beam.miss_factor[ai_skill_index()];
    // Clamped before it is narrowed to a byte; 300 would otherwise wrap to 44.
    b->plan.shot_count = (ubyte)(shots < 0 ? 0 : (shots > MAX_BEAM_SHOTS ? MAX_BEAM_SHOTS : shots));

    switch (b->type) {
    case BEAM_B_SLASH: {
        int row = (int)rand_float_range(0.0f, 8.0f);
        // The random range may return its upper end, 8.0, which would be one row past the table.
        if (row > 7) {
            row = 7;
        }
        const int *r = Beam_slash_table[row];
        // Row 0 is 2, 1, 5, 0: the sweep runs from the maximum corner of octant 2 to the minimum
        // corner of octant 5.
        vec3d local_first = r[1] ? pm->octants[r[0]].box_max : pm->octants[r[0]].box_min;
        vec3d local_last = r[3] ? pm->octants[r[2]].box_max : pm->octants[r[2]].box_min;
        vec3d first, last;
        // The corners are in the model's own space, so they are turned by the target's orientation
        // and moved to its position before they are compared with the gun.
        vec3d_unrotate(&first, &local_first, &b->target->orient);
        vec3d_add_to(&first, &b->target->pos);
        vec3d_unrotate(&last, &local_last, &b->target->orient);
        vec3d_add_to(&last, &b->target->pos);
        vec3d gun, dir;
        turret_get_gun_position(b->shooter, b->turret, &gun, &dir, 1, nullptr);
        vec3d_normalized_dir(&b->plan.dir_first, &first, &gun);
        vec3d_normalized_dir(&b->plan.dir_last, &last, &gun);
        float dot = vec3d_dot(&b->plan.dir_first, &b->plan.dir_last);
        // Rounding can leave the dot product slightly above 1, for which acosf gives NaN, and a
        // plan holding NaN fails beam_shot_plan_valid.
        dot = dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot);
        b->plan.sweep_angle = fabsf(acosf(dot));
        break;
    }
    case BEAM_A_STANDARD:
        // An accuracy of 2 with a factor of 1.5 gives a miss between 0 and 4. The added 1 leaves
        // some spread even at an accuracy of 0.
        b->plan.shot_miss[0] = rand_float_range(0.0f, accuracy * m + 1.0f);
        b->plan.shot_count = 1;
        // For this type the two fields hold points on the target's model and not directions;
        // beam_point_at_target reads dir_first that way for big ships.
        model_submodel_two_random_points(model_num, 0, &b->plan.dir_first, &b->plan.dir_last);
        break;
    case BEAM_D_CHASING:
        for (int i = 0; i < b->plan.shot_count; i++) {
            // Later shots may stray further. With m times accuracy equal to 1, the upper limits
            // are 2.0, 2.3 and 2.69 for the first three shots.
            b->plan.shot_miss[i] = rand_float_range(0.0f, powf(1.3f, (float)i) * m * accuracy + 1.0f);
        }
        break;
    case BEAM_E_FIXED: {
        vec3d gun;
        b->plan.shot_miss[0] = 0.0000001f;
        b->plan.shot_count = 1;
        turret_get_gun_position(b->shooter, b->turret, &gun, &b->plan.dir_first, 1, nullptr);
        // A fixed beam does not sweep, so both directions are the gun's.
        b->plan.dir_last = b->plan.dir_first;
        break;
    }
    default:
        break;
    }
}

// Moves end_pos by a random miss in the plane across the beam.
static void beam_jitter(beam_instance *b, float miss)
{
    const ship *shooter = beam_live_shooter(b);
    if (shooter) {
        // Damage to the shooter's weapons subsystem widens the miss: full strength leaves it
        // alone, half strength gives 1.5 times and none gives twice.
        miss *= 2.0f - ship_get_subsys_type_strength(shooter, SUBSYSTEM_WEAPONS);
    }
    vec3d fwd;
    vec3d_sub(&fwd, &b->end_pos, &b->start_pos);
    // With both ends in one place there is no direction to build the plane from, so the end is
    // left alone.
    if (vec3d_mag_squared(&fwd) < 1e-12f) {
        return;
    }
    matrix across;
    matrix_from_vectors(&across, &fwd, nullptr, nullptr);
    vec3d p;
    // The miss is scaled by the target's radius, so the same miss value means a wider error on a
    // larger target. A target is required here.
    vec3d_rand_point_on_circle(&p, &b->end_pos, &across, miss * b->target->radius, 0);
    vec3d d;
    vec3d_sub(&d, &p, &b->start_pos);
    // The end goes twice as far as the chosen point, so the line passes through instead of
    // stopping there: a point 1000 away puts the end at 2000.
    vec3d_scale_add(&b->end_pos, &b->start_pos, &d, 2.0f);
}

int beam_point_at_target(beam_instance *b)
{
    if (!b) {
        return 0;
    }
    // Returns 0 when there is nothing to aim at. A targeting laser is the one type that may come
    // without a target, since it follows its shooter's nose.
    if (b->target) {
        if (beam_object_model(b->target) < 0 || !model_get_polymodel(beam_object_model(b->target))) {
            return 0;
        }
    } else if (b->type != BEAM_C_TARGETING) {
        return 0;
    }
    const weapon_class_info *wip = beam_class(b);
    vec3d gun, dir;
    // A targeting laser starts from an offset on the ship and may have no turret, so the gun is
    // not asked.
    if (b->type != BEAM_C_TARGETING) {
        beam_gun(b, &gun, &dir);
    }

    switch (b->type) {
    case BEAM_A_STANDARD: {
        b->start_pos = gun;
        const ship *target_ship = beam_ship_of(b->target);
        vec3d point;
        bool through = false;
        // A chosen subsystem comes first, then the planned hull point on a big ship. Other targets
        // are aimed at their centre with a random miss.
        if (b->target_subsys && b->target_subsys->system_info) {
            vec3d_unrotate(&point, &b->target_subsys->system_info->position, &b->target->orient);
            vec3d_add_to(&point, &b->target->pos);
            through = true;
        } else if (beam_class_is_big(target_ship)) {
            // The planned point is fixed to the model, so it turns and moves with the target.
            vec3d_unrotate(&point, &b->plan.dir_first, &b->target->orient);
            vec3d_add_to(&point, &b->target->pos);
            through = true;
        }
        if (through) {
            vec3d d;
            vec3d_sub(&d, &point, &b->start_pos);
            vec3d_scale_add(&b->end_pos, &b->start_pos, &d, 2.0f);
        } else {
            b->end_pos = b->target->pos;
            beam_jitter(b, b->plan.shot_miss[0]);
        }
        break;
    }
    case BEAM_B_SLASH:
        b->start_pos = gun;
        // The slash starts along its first direction; beam_move_slash swings it from there while
        // the beam fires.
        vec3d_scale_add(&b->end_pos, &b->start_pos, &b->plan.dir_first, b->range);
        break;
    case BEAM_C_TARGETING:
        if (!b->shooter) {
            return 0;
        }
        vec3d_unrotate(&b->start_pos, &b->local_offset, &b->shooter->orient);
        vec3d_add_to(&b->start_pos, &b->shooter->pos);
        vec3d_scale_add(&b->end_pos, &b->start_pos, &b->shooter->orient.fvec, b->range);
        break;
    case BEAM_D_CHASING: {
        b->start_pos = gun;
        b->end_pos = b->target->pos;
        int shot = b->current_shot;
        // A shot number outside the miss table falls back to the first entry.
        if (shot < 0 || shot >= MAX_BEAM_SHOTS) {
            shot = 0;
        }
        beam_jitter(b, b->plan.shot_miss[shot]);
        break;
    }
    case BEAM_E_FIXED:
        b->start_pos = gun;
        vec3d_scale_add(&b->end_pos, &b->start_pos, &dir, b->range);
        break;
    default:
        break;
    }
    (void)wip;

    // Pairs are made anew along the new line.
    if (b->objnum >= 0 && b->objnum < MAX_OBJECTS) {
        object *obj = &obj_array[b->objnum];
        obj_set_flags(obj, obj->flags & ~OBJ_FLAG_COLLIDES);
        obj_set_flags(obj, obj->flags | OBJ_FLAG_COLLIDES);
    }
    return 1;
}

int beam_can_fire(beam_instance *b)
{
    // The result has three values: 1 to fire, 0 for a beam that should wind down, and -1 when the
    // shooter or gun is lost and the beam has to go at once.
    ship *shooter = beam_live_shooter(b);
    if (!shooter) {
        return -1;
    }
    if (b->type == BEAM_C_TARGETING) {
        // Energy exactly at zero still fires. beam_update_positions takes the energy away, so it
        // can fall below zero there and stop the laser here.
        if (shooter->weapon_energy < 0.0f) {
            if (b->bank >= 0 && b->bank < MAX_SHIP_PRIMARY_BANKS) {
                // The bank is held for two seconds, so a trigger kept down does not restart the
                // laser on the next frame.
                shooter->weapons.next_primary_fire_stamp[b->bank] = timestamp(2000);
            }
            if (b->shooter == player_obj) {
                ship_primary_fail_feedback();
            }
            return 0;
        }
        return 1;
    }
    // A gun that is destroyed or disrupted counts as lost, and the beam gets no warm-down.
    if (!b->turret || b->turret->current_hits <= 0.0f || ship_subsys_disrupted(b->turret)) {
        return -1;
    }
    vec3d gun, g;
    beam_gun(b, &gun, &g);
    vec3d d;
    vec3d_sub(&d, &b->end_pos, &b->start_pos);
    vec3d_normalize_quiet(&d);
    // The limit is a cosine: 0.5 allows 60 degrees off the gun's direction. Without turret data
    // the limit is -1, the cosine of 180 degrees, so the whole sphere is open.
    const float fov = b->turret->system_info ? b->turret->system_info->turret_fov : -1.0f;
    return vec3d_dot(&d, &g) < fov ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Firing
// ---------------------------------------------------------------------------

static bool beam_class_index_ok(int wc)
{
    // As unsigned, a negative index becomes very large, so the first test rejects both ends of the
    // range.
    return (unsigned)wc < MAX_WEAPON_TYPES && wc < Num_weapon_types && (Weapon_classes[wc].flags & WCF_BEAM);
}

// The type a beam fired with this request takes.
static int beam_type_for(const beam_fire_info *fi)
{
    // The order of the overrides matters. A fighter's beam becomes a targeting laser and stays
    // one, a subsystem target then turns other types into the standard beam, and just those still
    // chasing look at the target ship's type.
    int type = Weapon_classes[fi->weapon_class].beam.type;
    if (fi->from_fighter) {
        type = BEAM_C_TARGETING;
    }
    if (fi->target_subsys && type != BEAM_C_TARGETING) {
        type = BEAM_A_STANDARD;
    }
    if (type == BEAM_D_CHASING) {
        const ship *target_ship = beam_ship_of(fi->target);
        if (target_ship) {
            const int st = Ship_classes[target_ship->ship_class].ship_type;
            if (st >= 0 && st < (int)Ship_types.size() && (Ship_types[st].weapon_flags & STI_WEAP_BEAMS_EASILY_HIT)) {
                type = BEAM_A_STANDARD;
            }
        }
    }
    return type;
}

// Fills the parts both fire operations share.
static void beam_fill_common(beam_instance *b, const beam_fire_info *fi)
{
    // The class and shooter are read without a test, so both fire functions check them first.
    const weapon_class_info *wip = &Weapon_classes[fi->weapon_class];
    const ship *shooter = beam_ship_of(fi->shooter);
    // With -1 here beam_release deletes no object, so it can be called before one has been
    // created.
    b->objnum = -1;
    b->weapon_class = fi->weapon_class;
    b->shooter = fi->shooter;
    b->shooter_sig = fi->shooter->signature;
    b->hit_count = 0;
    b->prev_hit_count = 0;
    b->loop_sound = -1;
    b->local_offset = fi->local_offset;
    b->state_flags = 0;
    b->current_shot = 0;
    b->width_scale = 1.0f;
    b->team = (sbyte)(shooter ? shooter->team : 0);
    b->range = wip->beam.range;
    b->from_fighter = fi->from_fighter;
    b->bank = fi->bank;
    b->next_particle_time = -1;
    // beam_plan_shots can return without writing, and the old record's plan must not remain.
    memset(&b->plan, 0, sizeof(b->plan));
    // Both ends start at the shooter, which gives the line a defined place until it is aimed.
    b->start_pos = fi->shooter->pos;
    b->end_pos = fi->shooter->pos;
}

static int beam_create_object(beam_instance *b, int parent)
{
    const vec3d zero = {0.0f, 0.0f, 0.0f};
    // The object carries the record's index in Beams, which is how beam_of_object finds its way
    // back.
    return obj_create(OBJ_BEAM, parent, (int)(b - Beams), nullptr, &zero, 1.0f, OBJ_FLAG_COLLIDES);
}

int beam_fire(beam_fire_info *fire_info)
{
    if (!fire_info || Beams_active_count >= MAX_BEAMS) {
        return -1;
    }
    object *target = fire_info->target;
    // A fighter's beam may be fired at nothing; others need a target of a kind that
    // beam_object_model can look up.
    if (!fire_info->from_fighter) {
        if (!target || (target->type != OBJ_SHIP && target->type != OBJ_WEAPON && target->type != OBJ_DEBRIS &&
                        target->type != OBJ_ASTEROID)) {
            return -1;
        }
    }
    if (!beam_class_index_ok(fire_info->weapon_class) || !beam_ship_of(fire_info->shooter)) {
        return -1;
    }
    // Settled before the plan is checked, because a shot count of 0 is allowed for some types and
    // not for others.
    const int type = beam_type_for(fire_info);
    // A plan that came over the network is checked before anything is taken.
    if (fire_info->plan_override && !beam_shot_plan_valid(fire_info->plan_override, type)) {
        return -1;
    }
    beam_instance *b = beam_take_record();
    if (!b) {
        return -1;
    }
    const weapon_class_info *wip = &Weapon_classes[fire_info->weapon_class];
    beam_fill_common(b, fire_info);
    // -1 means that no warm-up is running. The real time is stamped further down, once the beam
    // has passed the aiming test.
    b->warmup_end = -1;
    b->warmdown_end = -1;
    b->turret = fire_info->turret;
    b->turret_local_pos = (fire_info->turret && fire_info->turret->system_info)
                              ? fire_info->turret->system_info->position
                              : vec3d{0.0f, 0.0f, 0.0f};
    // time_left counts down while firing. time_total stays, so that the fraction already fired can
    // be worked out.
    b->time_left = b->time_total = wip->beam.life;
    b->target = target;
    b->target_subsys = fire_info->target_subsys;
    b->target_sig = target ? target->signature : 0;
    b->type = type;

    if (fire_info->plan_override) {
        // A supplied plan is copied unchanged, so this machine repeats the random choices made by
        // the one that planned the shot.
        b->plan = *fire_info->plan_override;
    } else {
        beam_plan_shots(b, fire_info->accuracy, wip->beam.shots);
    }

    const int objnum = beam_create_object(b, -1);
    if (objnum < 0) {
        beam_release(b);
        return -1;
    }
    b->objnum = objnum;
    // A target whose model is unknown leaves nothing to aim at: no beam.
    if (!beam_point_at_target(b) || beam_can_fire(b) != 1) {
        // A gun pointing too far away also refuses the shot here, while the same result during
        // firing leads to a warm-down.
        beam_release(b);
        return -1;
    }

    // Sent after the last step that can fail, so no message goes out for a refused beam. The plan
    // travels with it, because the random misses could not be worked out again elsewhere.
    if (game_is_multiplayer() && multi_is_server()) {
        send_beam_fired(fire_info->shooter, fire_info->turret, target, fire_info->weapon_class, &b->plan,
                        fire_info->from_fighter);
    }
    b->warmup_end = timestamp(wip->beam.warmup);
    if (!game_is_standalone()) {
        beam_play_sound(wip->beam.warmup_snd, &b->start_pos, &r3d_view_position);
    }
    return objnum;
}

int beam_fire_targeting_laser(beam_fire_info *fire_info, int warmup_end, int warmdown_end, float time_left,
                              float time_total)
{
    // Here the class itself must be of the targeting type; beam_fire would turn another class into
    // one for a fighter.
    if (!fire_info || Beams_active_count >= MAX_BEAMS || !beam_class_index_ok(fire_info->weapon_class) ||
        !beam_ship_of(fire_info->shooter) || Weapon_classes[fire_info->weapon_class].beam.type != BEAM_C_TARGETING) {
        return -1;
    }
    // One laser per bank: the one fired last frame (now warming down) gives
    // way, so holding the trigger keeps a single beam alive and draining.
    for (beam_instance *old : ring_each(&Beams_active)) {
        if (old->type == BEAM_C_TARGETING && old->shooter == fire_info->shooter &&
            old->shooter_sig == fire_info->shooter->signature && old->bank == fire_info->bank) {
            // The record leaves the active ring in the middle of the walk, so ring_each has to
            // cope with the current entry being removed.
            beam_release(old);
        }
    }
    beam_instance *b = beam_take_record();
    if (!b) {
        return -1;
    }
    beam_fill_common(b, fire_info);
    // The caller supplies the timers, so the laser need not start with the warm-up and life of its
    // class.
    b->warmup_end = warmup_end;
    b->warmdown_end = warmdown_end;
    b->time_left = time_left;
    b->time_total = time_total;
    // Without a turret or target, aiming and the firing test have to handle this type before they
    // read either field. Both do.
    b->turret = nullptr;
    b->turret_local_pos = vec3d{0.0f, 0.0f, 0.0f};
    b->target = nullptr;
    b->target_subsys = nullptr;
    b->target_sig = 0;
    b->type = BEAM_C_TARGETING;

    // The shooter's object is the parent here, whereas beam_fire passes -1.
    const int objnum = beam_create_object(b, OBJ_INDEX(fire_info->shooter));
    if (objnum < 0) {
        beam_release(b);
        return -1;
    }
    b->objnum = objnum;
    beam_point_at_target(b);
    return objnum;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

int beam_shooter_objnum(const object *beam_obj)
{
    if (!beam_obj || beam_obj->type != OBJ_BEAM || beam_obj->instance < 0 || beam_obj->instance >= MAX_BEAMS) {
        return -1;
    }
    const beam_instance *b = &Beams[beam_obj->instance];
    // If the slot now holds another object, its number must not be given out as the shooter.
    if (!b->shooter || b->shooter->signature != b->shooter_sig) {
        return -1;
    }
    return OBJ_INDEX(b->shooter);
}

int beam_weapon_class(const object *beam_obj)
{
    if (!beam_obj || beam_obj->type != OBJ_BEAM || beam_obj->instance < 0 || beam_obj->instance >= MAX_BEAMS) {
        return -1;
    }
    return Beams[beam_obj->instance].weapon_class;
}

static beam_instance *beam_of_objnum(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return beam_of_object(&obj_array[objnum]);
}

int beam_last_hit_count(int beam_objnum)
{
    const beam_instance *b = beam_of_objnum(beam_objnum);
    // 0 means that the beam had no hits in the previous list, -1 that there is no such beam.
    return b ? b->prev_hit_count : -1;
}

int beam_get_num_collisions(int beam_objnum)
{
    const beam_instance *b = beam_of_objnum(beam_objnum);
    // Counts the hits gathered since beam_update_positions last set the count to 0.
    return b ? b->hit_count : -1;
}

// One entry of a beam's hit list: 1 with its object and result, 0 for an
// index outside the list.
static int beam_hit_entry(const beam_hit_record *hits, int count, int index, int *hit_objnum,
                          const model_collision_query **result)
{
    if (index < 0 || index >= count) {
        return 0;
    }
    if (hit_objnum) {
        *hit_objnum = hits[index].objnum;
    }
    // The pointer leads into the beam's own record, so it is good only until that list is written
    // again.
    if (result) {
        *result = &hits[index].result;
    }
    return 1;
}

int beam_get_collision(int beam_objnum, int index, int *hit_objnum, const model_collision_query **result)
{
    const beam_instance *b = beam_of_objnum(beam_objnum);
    return b ? beam_hit_entry(b->hits, b->hit_count, index, hit_objnum, result) : 0;
}

int beam_last_hit(int beam_objnum, int index, int *hit_objnum, const model_collision_query **result)
{
    const beam_instance *b = beam_of_objnum(beam_objnum);
    return b ? beam_hit_entry(b->prev_hits, b->prev_hit_count, index, hit_objnum, result) : 0;
}

// ---------------------------------------------------------------------------
// Movement and life cycle
// ---------------------------------------------------------------------------

static void beam_stretch_to_range(beam_instance *b)
{
    vec3d d;
    vec3d_sub(&d, &b->end_pos, &b->start_pos);
    if (vec3d_normalize_quiet(&d) > 0.0f) {
        vec3d_scale_add(&b->end_pos, &b->start_pos, &d, b->range);
    }
}

static void beam_move_slash(beam_instance *b)
{
    vec3d dir = b->plan.dir_first;
    // Directions that are practically equal leave no arc to turn along, so the first is used
    // unchanged. The test on time_total also guards the division below.
    if (vec3d_dot(&b->plan.dir_first, &b->plan.dir_last) < 0.999999999f && b->time_total > 0.0f) {
        // The fraction grows from 0 to 1 over the beam's life: with 4 seconds in total and 3 left,
        // a quarter of the arc is done.
        vec3d_slerp_toward(&dir, &b->plan.dir_first, &b->plan.dir_last,
                           (b->time_total - b->time_left) / b->time_total);
    }
    vec3d_scale_add(&b->end_pos, &b->start_pos, &dir, b->range);
    // If the turn yields an unusable number, the beam falls back to its first direction.
    if (!vec3d_is_valid(&b->end_pos)) {
        vec3d_scale_add(&b->end_pos, &b->start_pos, &b->plan.dir_first, b->range);
    }
}

static void beam_move_chasing(beam_instance *b)
{
    const int n = b->plan.shot_count;
    // No shots or no duration would mean a division by zero below, so such a beam just holds its
    // line.
    if (n < 1 || b->time_total <= 0.0f) {
        b->state_flags &= ~BEAM_BETWEEN_SHOTS;
        beam_stretch_to_range(b);
        return;
    }
    // The life is shared equally among the shots. For 3 shots in 3 seconds, 1.6 seconds elapsed
    // gives shot 1, the second one.
    const float segment = b->time_total / (float)n;
    const float elapsed = b->time_total - b->time_left;
    int k = (int)(elapsed / segment);
    // When the time runs out, elapsed equals the total and the division gives n, one past the last
    // shot.
    if (k > n - 1) {
        k = n - 1;
    }
    if (k < 0) {
        k = 0;
    }
    // The beam is aimed afresh once per shot. In between, its line turns only as the gun moves.
    if (k != b->current_shot) {
        b->current_shot = k;
        beam_point_at_target(b);
    }
    b->state_flags &= ~BEAM_BETWEEN_SHOTS;
    // The second half of each share is the pause. In the example shot 1 pauses from 1.5 seconds
    // on, so at 1.6 the flag is set.
    if ((float)k * segment + 0.5f * segment < elapsed) {
        b->state_flags |= BEAM_BETWEEN_SHOTS;
    }
    beam_stretch_to_range(b);
}

// Moves the beam's start to its gun this frame; dir receives the gun's aim.
// True while the beam is firing, when its far end moves too.
static bool beam_follow_gun(beam_instance *b, vec3d *dir)
{
    vec3d gun;
    beam_gun(b, &gun, dir);
    // The start stays on the gun during warm-up and warm-down too, while the far end waits for
    // firing.
    b->start_pos = gun;
    return beam_firing(b);
}

void beam_update_positions(float frametime)
{
    beam_lists_ready();
    // Last frame's lights are dropped here, before beam_process_all adds new ones.
    Beam_light_count = 0;
    for (beam_instance *b = ring_first(&Beams_active); b; b = ring_next(&Beams_active, b)) {
        // Cleared for beams in each state, so that hits are not applied a second time in the next
        // frame.
        b->hit_count = 0;
        vec3d dir;
        switch (b->type) {
        case BEAM_A_STANDARD:
            if (beam_follow_gun(b, &dir)) {
                // The target's movement is not followed while firing; the aim was taken in
                // beam_begin_firing.
                beam_stretch_to_range(b);
            }
            break;
        case BEAM_B_SLASH:
            if (beam_follow_gun(b, &dir)) {
                beam_move_slash(b);
            }
            break;
        case BEAM_C_TARGETING: {
            ship *shooter = beam_ship_of(b->shooter);
            if (b->shooter) {
                vec3d_unrotate(&b->start_pos, &b->local_offset, &b->shooter->orient);
                vec3d_add_to(&b->start_pos, &b->shooter->pos);
                vec3d_scale_add(&b->end_pos, &b->start_pos, &b->shooter->orient.fvec, b->range);
            }
            const weapon_class_info *wip = beam_class(b);
            if (shooter && wip) {
                // The cost is per second: 10 units at a frame time of 0.05 take 0.5. Nothing stops
                // the energy going below zero, and beam_can_fire relies on that.
                shooter->weapon_energy -= wip->energy_consumed * frametime;
            }
            break;
        }
        case BEAM_D_CHASING:
            if (beam_follow_gun(b, &dir)) {
                beam_move_chasing(b);
            }
            break;
        case BEAM_E_FIXED:
            if (beam_follow_gun(b, &dir)) {
                // A fixed beam takes the gun's direction anew in each frame.
                vec3d_scale_add(&b->end_pos, &b->start_pos, &dir, b->range);
            }
            break;
        default:
            break;
        }
    }
}

static void beam_start_warmdown(beam_instance *b)
{
    const weapon_class_info *wip = beam_class(b);
    // A beam without a class gets a warm-down of no length.
    b->warmdown_end = timestamp(wip ? wip->beam.warmdown : 0);
    if (wip) {
        beam_play_sound(wip->beam.warmdown_snd, &b->start_pos, &r3d_view_position);
    }
    if (b->loop_sound != -1) {
        // The looping sound ends with the firing, and the handle is cleared so that beam_release
        // does not stop it again.
        snd_stop(b->loop_sound);
        b->loop_sound = -1;
    }
}

int beam_begin_firing(beam_instance *b)
{
    b->warmup_end = -1;
    // The target may have moved during the warm-up, so these two types aim again. The others get
    // their line from the plan, the gun or the ship as they move.
    if (b->type == BEAM_A_STANDARD || b->type == BEAM_D_CHASING) {
        beam_point_at_target(b);
    }
    const int r = beam_can_fire(b);
    // Returning 0 leaves the release to the caller, so the record is still valid on return.
    if (r == -1) {
        return 0;
    }
    if (r == 0) {
        // A beam that cannot bear goes straight to its warm-down. It still returns 1, because the
        // record stays in use until that ends.
        beam_start_warmdown(b);
        return 1;
    }
    const weapon_class_info *wip = beam_class(b);
    // The extra start sound is tied to the loop, so a class without a looping sound has neither.
    if (b->loop_sound == -1 && wip && beam_sound(wip->beam.beam_snd)) {
        b->loop_sound = beam_play_sound(wip->beam.beam_snd, &b->start_pos, &r3d_view_position, 1, 1);
        beam_play_sound(BEAM_START_FIRING_SOUND, &b->start_pos, &r3d_view_position);
    }
    return 1;
}

void beam_process_all(float frametime)
{
    beam_lists_ready();
    for (beam_instance *b : ring_each(&Beams_active)) {
        // Tested once for each beam before its state is looked at, because the three states treat
        // the result differently.
        const int r = beam_can_fire(b);
        if (beam_warming_up(b)) {
            // Only a lost shooter or gun ends a warm-up early. One that just points away may still
            // come round, since beam_begin_firing tests again.
            if (r < 0) {
                beam_release(b);
            } else if (b->warmup_end != 0 && beam_stamp_reached(b->warmup_end)) {
                if (!beam_begin_firing(b)) {
                    beam_release(b);
                }
                beam_add_light(b, b->shooter ? OBJ_INDEX(b->shooter) : -1, 0, nullptr);
            }
            continue;
        }
        if (beam_warming_down(b)) {
            // Out of its arc a warm-down runs on to its end; a lost gun cuts it short.
            if (r < 0 || (b->warmdown_end != 0 && beam_stamp_reached(b->warmdown_end))) {
                beam_release(b);
            }
            continue;
        }

        beam_add_light(b, b->shooter ? OBJ_INDEX(b->shooter) : -1, 0, nullptr);
        // The life is used up only here, so warm-up and warm-down do not count towards it.
        b->time_left -= frametime;
        const weapon_class_info *wip = beam_class(b);
        // With 4 seconds in total and a factor of 0.25, shrinking starts when 1 second is left.
        // The flag stays set from then on.
        if (wip && b->time_left <= b->time_total * wip->beam.shrink_factor) {
            b->state_flags |= BEAM_SHRINKING;
        }
        if ((b->state_flags & BEAM_SHRINKING) && wip) {
            // The width loses a fixed amount per second: at 0.5 a full beam is half as wide after
            // one second. The floor of 0.1 keeps it from reaching zero or going negative.
            b->width_scale -= wip->beam.shrink_pct * frametime;
            if (b->width_scale < 0.1f) {
                b->width_scale = 0.1f;
            }
        }
        if (r == -1) {
            beam_release(b);
        } else if (r == 0 || b->time_left <= 0.0f) {
            beam_start_warmdown(b);
        } else {
            beam_apply_hits(b);
            if (b->loop_sound != -1 && wip) {
                vec3d near;
                // A beam can be very long, so its sound is moved to the point nearest the viewer
                // and not left at the gun.
                beam_nearest_point(b, &r3d_view_position, &near);
                game_sound_entry *entry = beam_sound(wip->beam.beam_snd);
                if (entry) {
                    snd_update_3d_position(b->loop_sound, entry, &near);
                }
            }
        }
    }
    // Runs after the loop, when this frame's lights have been collected.
    beam_apply_lights();
}

void beam_pause_sounds()
{
    beam_lists_ready();
    for (beam_instance *b = ring_first(&Beams_active); b; b = ring_next(&Beams_active, b)) {
        if (b->loop_sound != -1) {
            // The sound is muted and not stopped, so its handle stays good for
            // beam_unpause_sounds.
            snd_set_volume(b->loop_sound, 0.0f);
        }
    }
}

void beam_unpause_sounds()
{
    beam_lists_ready();
    for (beam_instance *b = ring_first(&Beams_active); b; b = ring_next(&Beams_active, b)) {
        const weapon_class_info *wip = beam_class(b);
        game_sound_entry *entry = wip ? beam_sound(wip->beam.beam_snd) : nullptr;
        if (b->loop_sound != -1 && entry) {
            vec3d near;
            beam_nearest_point(b, &r3d_view_position, &near);
            // No volume is set here; the update of the position is relied on to make the sound
            // audible again.
            snd_update_3d_position(b->loop_sound, entry, &near);
        }
    }
}

// ---------------------------------------------------------------------------
// Console commands
// ---------------------------------------------------------------------------

static void beam_console_float(float *value)
{
    if (console_process) {
        // Both kinds of number are accepted, so a value typed as 500 works as well as 500.0; the
        // integer is then converted.
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT);
        *value = (console_arg_type & CONSOLE_ARG_INT) ? (float)console_arg_int : console_arg_float;
    }
}

CONSOLE_COMMAND(b_whack_small, "")
{
    beam_console_float(&Beam_whack_small);
}

CONSOLE_COMMAND(b_whack_big, "")
{
    beam_console_float(&Beam_whack_big);
}

CONSOLE_COMMAND(b_whack_damage, "")
{
    beam_console_float(&Beam_whack_damage);
}

CONSOLE_COMMAND(h_time, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        // Takes whole milliseconds, so this command reads its own argument and does not use the
        // helper for floats.
        Beam_particle_interval_ms = console_arg_int;
    }
}

CONSOLE_COMMAND(blight, "")
{
    beam_console_float(&Beam_light_scale);
}

CONSOLE_COMMAND(b_aim, "")
{
    beam_console_float(&Beam_aim_factor);
}

CONSOLE_COMMAND(beam_list, "")
{
    if (!console_process) {
        return;
    }
    // Counts beams from 1 and not weapon classes, so a number in the list is not an index into
    // Weapon_classes.
    int n = 1;
    for (int i = 0; i < Num_weapon_types && i < MAX_WEAPON_TYPES; i++) {
        if (Weapon_classes[i].flags & WCF_BEAM) {
            console_printf("Beam %d : %s\n", n++, Weapon_classes[i].name);
        }
    }
}
