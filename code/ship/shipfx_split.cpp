// Big-ship deaths: the break into two burning halves (their records, the
// per-frame step, the fireballs, sounds and particles along each cut, the
// clipped drawing) and the chain of death shockwaves along the ship.

#include "ship/shipfx.h"

#include "corvessan2/corvessan2.h"
#include "debris/debris.h"
#include "debugconsole/console.h"
#include "fireball/fireballs.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "object/object.h"
#include "particle/particle.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "weapon/shockwave.h"

#include <math.h>

// Game sounds of the break.
#define SND_SHIP_SPLIT 101
#define SND_SPLIT_EXPLOSION 7

// A sound in a slot is replaced only after it played this long (ms): the
// first while it still plays, the second once it has ended.
#define SPLIT_SOUND_REPLAY_PLAYING_MS 751
#define SPLIT_SOUND_REPLAY_ENDED_MS 401

// A half shorter than this has no length to spin about its cut.
#define SPLIT_MIN_HALF_LENGTH 0.001f

// Three random angles of a death shockwave's model: 0 up to just under a
// full turn.
#define SPLIT_SHOCKWAVE_ANGLE_MAX 6.2517695f

// Ships hold an index into this list, so finished entries are freed through in_use and never
// erased, which would shift the others. A push_back can move the entries, so don't keep a
// split_ship pointer across a call to shipfx_break_apart.
std::vector<split_ship> Split_ships;
int Bs_exp_fire_low = 1;
// Scales the 650 to 900 ms gap between two fireballs of a half. The console command holds it
// within 0.1 to 5, which gives gaps from 65-90 ms up to 3250-4500 ms.
float Bs_exp_fire_time_mult = 1.0f;

static void shipfx_bs_exp_fire_low_cmd()
{
    console_standard_bool("bs_exp_fire_low", "Bs_exp_fire_low", &Bs_exp_fire_low);
}
static console_command Bs_exp_fire_low_command("bs_exp_fire_low", "Toggles Bs_exp_fire_low",
                                               shipfx_bs_exp_fire_low_cmd);

static void shipfx_bs_exp_fire_time_mult_cmd()
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT);
    // A whole number such as 2 arrives as an integer argument and 0.5 as a float, so both kinds
    // are accepted and brought to float before the range test.
    const float value = (console_arg_type & CONSOLE_ARG_INT) ? (float)console_arg_int : console_arg_float;
    if (value < 0.1f || value > 5.0f) {
        console_printf("Illegal value for bs_exp_fire_time_mult. (Must be from 0.1-5) \n\n");
        return;
    }
    Bs_exp_fire_time_mult = value;
}
static console_command Bs_exp_fire_time_mult_command("bs_exp_fire_time_mult",
                                                     "Multiplier time between fireball in big ship explosion",
                                                     shipfx_bs_exp_fire_time_mult_cmd);

void shipfx_split_level_init()
{
    Split_ships.clear();
}

// Turns the ship's index into its record. A null ship, an index outside the list and an entry
// already freed all give null, which callers take as "not breaking up".
static split_ship *shipfx_split_of(const ship *shipp)
{
    if (!shipp || shipp->large_ship_blowup_index < 0 || shipp->large_ship_blowup_index >= (int)Split_ships.size()) {
        return nullptr;
    }
    split_ship *s = &Split_ships[(size_t)shipp->large_ship_blowup_index];
    return s->in_use ? s : nullptr;
}

// The ship's origin as the half carries it.
static void shipfx_half_origin(vec3d *out, const split_ship_half *half)
{
    // A half turns about its own centre, but the model is drawn from the ship's origin. With the
    // cut at 20 and the nose at 100, the front centre lies 60 ahead of the origin and the offset
    // is -60, so this gives the old origin at first and then follows the half as it drifts and
    // spins.
    vec3d off;
    vec3d_unrotate(&off, &half->offset, &half->orient);
    vec3d_add(out, &half->centre, &off);
}

static void shipfx_play_3d(int sound, const vec3d *pos, float vol, int priority, float range_factor)
{
    if (!Snds || sound < 0 || sound >= Num_game_sounds) {
        return;
    }
    snd_play_3d(&Snds[sound], pos, &r3d_eye_position, 0.0f, nullptr, 0, vol, priority, nullptr, range_factor);
}

void shipfx_split_sound(float radius, const vec3d *pos, int sound_handles[2])
{
    if (!pos || !sound_handles || !Snds || SND_SPLIT_EXPLOSION >= Num_game_sounds) {
        return;
    }
    // One slot is picked at random and the other is not tried when this one is busy, so a call may
    // well play nothing. That keeps rapid fireballs from each adding a sound.
    int *slot = &sound_handles[rand_counted() & 1];
    if (*slot != -1) {
        const int duration = snd_get_duration(Snds[SND_SPLIT_EXPLOSION].id);
        // Time played so far in ms: a 2000 ms sound with 1400 left has played 600, under the 751
        // needed, so it keeps its slot. Past that mark its handle is overwritten without a stop,
        // and the new sound starts over the old one.
        const int played = duration - snd_time_remaining(*slot);
        if (snd_is_playing(*slot)) {
            if (played < SPLIT_SOUND_REPLAY_PLAYING_MS) {
                return;
            }
        } else {
            // An ended sound has no time left, so this holds for any
            // explosion sound of 401 ms or more.
            if (played < SPLIT_SOUND_REPLAY_ENDED_MS) {
                return;
            }
            snd_stop(*slot);
        }
    }
    *slot = snd_play_3d(&Snds[SND_SPLIT_EXPLOSION], pos, &r3d_eye_position, 0.0f, nullptr, 0, 0.6f, 0, nullptr,
                        0.0043f * radius + 1.0f);
}

// The radius of the ship's cross-section at depth z, 0 without a usable table.
static float shipfx_cross_section_radius(const loaded_model *pm, float z)
{
    // A result of 0 tells shipfx_split_half_explosion to size the fireball from the ship's radius
    // instead.
    const int n = pm->cross_section_count;
    if (n <= 1 || !pm->cross_sections) {
        return 0.0f;
    }
    const model_cross_section *xc = pm->cross_sections;
    const float span = xc[n - 1].depth - xc[0].depth;
    // A table whose depths do not rise gives no step to divide by.
    if (!(span > 0.0f)) {
        return xc[0].radius;
    }
    // Depth as a fractional table index, which takes the sections as evenly spaced. With 5
    // sections from -100 to 100 the step is 50, so z = 30 gives 2.6 and the larger radius of
    // sections 2 and 3 is used.
    const float f = (z - xc[0].depth) / (span / (float)(n - 1));
    if (!(f >= 0.5f)) {
        return xc[0].radius;
    }
    // Within half a step of either end, or beyond it, the end section's radius is taken alone.
    // With 5 sections that means an index under 0.5 or over 3.5.
    if (f > (float)n - 1.5f) {
        return xc[n - 1].radius;
    }
    const int hi = (int)ceilf(f);
    const int lo = (int)floorf(f);
    const float a = xc[hi < n ? hi : n - 1].radius;
    const float b = xc[lo].radius;
    return a > b ? a : b;
}

// One explosion at the cut of a half when its stamp has come.
static void shipfx_split_half_explosion(object *objp, split_ship *s, int which)
{
    split_ship_half *half = &s->half[which];
    if (!timestamp_is_set(half->explosion_stamp) || !timestamp_passed(half->explosion_stamp)) {
        return;
    }
    // Ends this half's fireballs for good once the cut needs 0.2 s or less to finish it: at a cut
    // speed of 50 that is the last 10 units. The rear half's speed is negative, hence fabsf.
    if (half->remaining_length <= 0.2f * fabsf(half->cut_speed)) {
        half->explosion_stamp = 0;
        return;
    }

    vec3d pt;
    shipfx_half_origin(&pt, half);
    // The cut's position on the ship's z axis, in model coordinates. It is turned with the half
    // and added to the half's origin, so the fireball stays on the cut however far the half has
    // tumbled.
    const vec3d cut_local = {0.0f, 0.0f, half->cut};
    vec3d cut_world;
    vec3d_unrotate(&cut_world, &cut_local, &half->orient);
    vec3d_add_to(&pt, &cut_world);
    vec3d jitter;
    vec3d_rand_unit(&jitter);
    vec3d_add_scaled(&pt, &jitter, rand_float01() * 0.1f);

    const ship *shipp = ship_of_object(objp);
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    const float xc_radius = pm ? shipfx_cross_section_radius(pm, half->cut) : 0.0f;
    float size;
    if (xc_radius >= 1.0f) {
        // A section radius of 40 gives 56 to 64, then 84 to 96 after the factor below, and the
        // ship's radius caps the result. The fallback branch ends at 0.6 to 0.9 of the ship's
        // radius, so it stays under the cap.
        size = xc_radius * rand_float_range(1.4f, 1.6f);
    } else {
        size = objp->radius * rand_float_range(0.4f, 0.6f);
    }
    size *= 1.5f;
    if (size > objp->radius) {
        size = objp->radius;
    }
    const int type = FIREBALL_EXPLOSION_LARGE1 + (rand_counted() & 1);
    fireball_create(&pt, type, OBJ_INDEX(objp), size, 0, &objp->phys_info.vel, 0.0f, -1, nullptr, Bs_exp_fire_low);

    const int lo = (int)(650.0f * Bs_exp_fire_time_mult);
    const int hi = (int)(900.0f * Bs_exp_fire_time_mult);
    // The + 1 makes both ends possible: at multiplier 1 the gap is 650 + (0 to 250) ms. It also
    // keeps the divisor above zero when lo and hi are equal.
    half->explosion_stamp = timestamp(lo + rand_counted() % (hi - lo + 1));

    shipfx_split_sound(objp->radius, &pt, s->sound_handles);

    // Larger ships throw faster smoke: a radius of 500 gives m = 2 and speeds from 1 to 12.
    const float m = 0.002f * objp->radius + 1.0f;
    particle_emitter_info pe = {};
    pe.count_min = 40;
    pe.count_max = 80;
    pe.pos = pt;
    pe.velocity = half->phys.vel;
    pe.normal = {1.0f, 0.0f, 0.0f};
    pe.normal_variance = 2.0f;
    pe.speed_min = 0.5f * m;
    pe.speed_max = 6.0f * m;
    // The rear half's cut speed is negative: the longest life is its size.
    pe.life_min = 0.0f;
    pe.life_max = fabsf(half->cut_speed);
    pe.radius_min = 0.005f * objp->radius;
    pe.radius_max = 0.015f * objp->radius;
    particle_emit(&pe, PARTICLE_SMOKE2, -1, m);
}

int shipfx_break_apart(object *objp)
{
    ship *shipp = ship_of_object(objp);
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    // Returning here leaves the ship untouched: no entry is taken and its large_ship_blowup_index
    // keeps its value.
    if (!pm || pm->id != shipp->model_num) {
        return 0;
    }

    // Takes the first free entry, so the list grows no larger than the greatest number of ships
    // breaking up at once during the level.
    size_t index = 0;
    while (index < Split_ships.size() && Split_ships[index].in_use) {
        index++;
    }
    if (index == Split_ships.size()) {
        Split_ships.push_back(split_ship());
    }
    // The pointer is taken only after the possible push_back, which may have moved the list. The
    // entry is then reset, since a reused one still holds the last ship's halves and stamps.
    split_ship *s = &Split_ships[index];
    *s = split_ship();
    s->in_use = 1;
    shipp->large_ship_blowup_index = (int)index;
    // The halves carry on with the ship's own two explosion sounds, so one still playing keeps its
    // slot under the replay rule of shipfx_split_sound.
    s->sound_handles[0] = shipp->explosion_snd_handles[0];
    s->sound_handles[1] = shipp->explosion_snd_handles[1];

    shipfx_play_3d(SND_SHIP_SPLIT, &objp->pos, 1.0f, 1, 3.0f);

    for (split_ship_half &half : s->half) {
        half.parent_obj = OBJ_INDEX(objp);
        half.orient = objp->orient;
        // Each half draws its own first delay of 0 to 100 ms, so the two rows of fireballs are not
        // in step.
        half.explosion_stamp = timestamp(rand_counted() % 101);
    }
    s->flash_stamp = timestamp((int)(0.00075f * objp->radius));
    s->flash_done = 0;

    float cut;
    if (pm->split_plane_count > 0) {
        cut = pm->split_planes[rand_counted() % pm->split_plane_count];
    } else {
        // Without split planes the cut falls at random within a quarter of the core radius on
        // either side of the origin: a core radius of 200 gives -50 to 50.
        cut = (0.5f - rand_float01()) * 0.5f * pm->core_radius;
    }
    const float max_z = pm->box_max.z;
    const float min_z = pm->box_min.z;

    split_ship_half *front = &s->half[0];
    split_ship_half *rear = &s->half[1];
    // Each half's centre is the midpoint between the cut and its end of the model's box. The
    // offset is the exact opposite, so both halves together start out exactly where the whole ship
    // was.
    const float front_mid = (cut + max_z) * 0.5f;
    const float rear_mid = (cut + min_z) * 0.5f;
    front->centre = objp->pos;
    vec3d_add_scaled(&front->centre, &objp->orient.fvec, front_mid);
    front->offset = {0.0f, 0.0f, -front_mid};
    rear->centre = objp->pos;
    vec3d_add_scaled(&rear->centre, &objp->orient.fvec, rear_mid);
    rear->offset = {0.0f, 0.0f, -rear_mid};
    front->clip_normal = {0.0f, 0.0f, 1.0f};
    rear->clip_normal = {0.0f, 0.0f, -1.0f};
    front->cut = cut;
    rear->cut = cut;

    front->submodel_state.assign((size_t)pm->debris_count, 0);
    rear->submodel_state.assign((size_t)pm->debris_count, 0);
    for (int i = 0; i < pm->debris_count; i++) {
        const int sm = pm->debris_submodels[i];
        // A debris submodel belongs to one half only, by its offset and not its extent. One
        // exactly at the cut goes to the rear, as does an invalid submodel number, which the
        // drawing skips.
        const bool in_front = sm >= 0 && sm < pm->submodel_count && pm->submodels[sm].offset.z > cut;
        front->submodel_state[(size_t)i] = in_front ? 1 : 0;
        rear->submodel_state[(size_t)i] = in_front ? 0 : 1;
    }

    for (split_ship_half &half : s->half) {
        physics_init(&half.phys);
        // Set after physics_init, so the initialisation cannot overwrite these values.
        half.phys.flags |= PF_ACCELERATES | PF_DEAD_DAMP;
        half.phys.rotdamp = 10000.0f;
        half.phys.side_slip_time_const = 10000.0f;
    }

    const float front_len = max_z - cut;
    const float rear_len = cut - min_z;
    const float total = front_len + rear_len;
    // Kept in step with the cut from here on: the front's remaining length is max_z - cut, the
    // rear's is cut - min_z.
    front->remaining_length = front_len;
    rear->remaining_length = rear_len;
    const float m = 0.001f * objp->radius + 1.0f;
    const float longer = front_len > rear_len ? front_len : rear_len;
    // The divisor is the time in seconds to burn through the longer half. With total 1200 and
    // radius 500 it is (0.5 + 3 ± 0.5) x 1.5, so 4.5 to 6 s. Even a very short ship keeps at least
    // 2.4 x m, so it never reaches zero. Both cuts run at this speed, so the shorter half is used
    // up first.
    const float speed = longer / ((((total - 200.0f) / 2000.0f) + 3.0f + (rand_float01() - 0.5f)) * m);
    front->cut_speed = speed;
    rear->cut_speed = -speed;
    const float push = m * speed * (0.2f * rand_float01() + 0.6f);

    vec3d r;
    vec3d_rand_unit(&r);
    // Dropping z leaves an axis across the ship's length, so the halves tumble end over end. Roll
    // is set separately below from the ship's own.
    r.z = 0.0f;
    vec3d_normalize_quiet(&r);
    vec3d_scale(&r, 0.15f / m);
    // The rear half turns the other way, faster by the square of the length
    // ratio; a half with no length has nothing to turn (and would divide by 0).
    front->phys.rotvel = front_len > SPLIT_MIN_HALF_LENGTH ? r : vmd_zero_vector;
    if (rear_len > SPLIT_MIN_HALF_LENGTH && front_len > SPLIT_MIN_HALF_LENGTH) {
        // With a front of 300 and a rear of 600 the factor is -0.25: the longer rear turns the
        // opposite way at a quarter of the front's rate.
        vec3d_copy_scale(&rear->phys.rotvel, &r, -(front_len * front_len) / (rear_len * rear_len));
    } else {
        rear->phys.rotvel = vmd_zero_vector;
    }
    // Comes after both assignments above, which leave z at zero, so each half goes on rolling as
    // the ship did.
    front->phys.rotvel.z = objp->phys_info.rotvel.z;
    rear->phys.rotvel.z = objp->phys_info.rotvel.z;
    front->phys.vel = objp->phys_info.vel;
    rear->phys.vel = objp->phys_info.vel;

    // Does something only if a half's first stamp has already come. At this point the halves still
    // have just the ship's velocity, so any smoke made here does not carry the push added below.
    shipfx_split_half_explosion(objp, s, 0);
    shipfx_split_half_explosion(objp, s, 1);

    // Each half takes the share of the push that the other half's length
    // gives it: the longer (heavier) half moves less.
    if (total > SPLIT_MIN_HALF_LENGTH) {
        // With a front of 300, a rear of 600 and a push of 90, the front gains 60 forward and the
        // rear 30 backward, so length times speed is equal on both sides.
        vec3d_add_scaled(&front->phys.vel, &objp->orient.fvec, rear_len * push / total);
        vec3d_add_scaled(&rear->phys.vel, &objp->orient.fvec, -front_len * push / total);
    }

    shipfx_blow_off_all_live_debris(objp);
    return 1;
}

int shipfx_split_frame(ship *shipp, float frametime)
{
    split_ship *s = shipfx_split_of(shipp);
    if (!s || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return 1;
    }
    object *objp = &obj_array[shipp->objnum];
    const ship_class_info *sip =
        shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes ? &Ship_classes[shipp->ship_class] : nullptr;

    if (timestamp_passed(s->flash_stamp) && !s->flash_done) {
        // The flash needs the ship to have been drawn and a player object to measure from. The
        // radius test guards the division below.
        if ((objp->flags & OBJ_FLAG_WAS_RENDERED) && player_obj && objp->radius > 0.0f) {
            const float dist = vec3d_dist(&player_obj->pos, &objp->pos);
            // Full strength up to two ship radii plus the player's radius, then 0.1 less for each
            // further ship radius. Five radii beyond that gives 0.5; from nine on, f is no longer
            // above 0.1 and there is no flash.
            float f = 1.0f - 0.1f * (dist - 2.0f * objp->radius - player_obj->radius) / objp->radius;
            if (f > 1.0f) {
                f = 1.0f;
            }
            if (f > 0.1f && sip && (sip->flags2 & SCF2_FLASH)) {
                game_big_flash_start(f);
            }
        }
        // Set even when no flash was shown, so a ship that comes into view later in its break does
        // not flash late.
        s->flash_done = 1;
    }

    for (split_ship_half &half : s->half) {
        physics_sim(&half.centre, &half.orient, &half.phys, frametime);
    }

    split_ship_half *front = &s->half[0];
    split_ship_half *rear = &s->half[1];
    // The rear's speed is negative, so adding it shortens the rear and moves its cut towards the
    // tail. At speed 100 over 0.1 s, a cut at 20 becomes 30 in front and 10 in the rear, and each
    // half loses 10 of its length.
    front->remaining_length -= frametime * front->cut_speed;
    rear->remaining_length += frametime * rear->cut_speed;
    front->cut += frametime * front->cut_speed;
    rear->cut += frametime * rear->cut_speed;

    const float longer =
        front->remaining_length > rear->remaining_length ? front->remaining_length : rear->remaining_length;
    // The longer half decides the end. The shorter one may have been below zero for many frames by
    // then; shipfx_render_split_ship leaves it out and its fireballs have stopped.
    if (longer < 0.0f) {
        s->in_use = 0;
        return 1;
    }
    shipfx_split_half_explosion(objp, s, 0);
    shipfx_split_half_explosion(objp, s, 1);
    return 0;
}

// A debris submodel already gone from the ship: a live-debris piece whose
// subsystem was blown off (the pieces flew then). Hull pieces always hang
// on: the model keeps every debris submodel hidden from its own drawing, so
// that mark says nothing about them.
static bool shipfx_debris_blown_off(const loaded_model *pm, int smn)
{
    if (!pm->submodels[smn].is_live_debris) {
        return false;
    }
    for (int i = 0; i < pm->submodel_count; i++) {
        const submodel_info *sm = &pm->submodels[i];
        for (int j = 0; j < sm->live_debris_count; j++) {
            if (sm->live_debris[j] == smn) {
                return sm->blown_off != 0;
            }
        }
    }
    // A live-debris piece that no submodel lists counts as gone, so it is neither drawn with a
    // half nor released from it.
    return true;
}

// Draws the part of one half that lies beyond its cut, and its debris
// submodels; a debris submodel the cut has passed becomes a debris piece.
static void shipfx_render_split_half(object *objp, ship *shipp, split_ship_half *half, int which)
{
    loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!pm || pm->id != shipp->model_num) {
        return;
    }
    vec3d normal;
    vec3d_unrotate(&normal, &half->clip_normal, &half->orient);
    vec3d origin;
    shipfx_half_origin(&origin, half);
    r3d_start_user_clip_plane(&origin, &normal);

    // The states were sized when the ship broke up, so the smaller of the two counts keeps both
    // lists within bounds.
    const int count = pm->debris_count < (int)half->submodel_state.size() ? pm->debris_count
                                                                          : (int)half->submodel_state.size();
    for (int i = 0; i < count; i++) {
        if (half->submodel_state[(size_t)i] != 1) {
            continue;
        }
        const int smn = pm->debris_submodels[i];
        if (smn < 0 || smn >= pm->submodel_count) {
            continue;
        }
        const submodel_info *sm = &pm->submodels[smn];
        bool passed;
        if (which == 0) {
            // The piece is let go when the cut is within 0.1 s of its far end: one ending at z =
            // 80 with a cut speed of 100 goes once the cut is past 70. In the rear test the
            // negative speed mirrors this, so one ending at -80 goes once the cut is below -70.
            passed = sm->offset.z + sm->box_max.z - 0.1f * half->cut_speed < half->cut;
        } else {
            passed = sm->offset.z + sm->box_min.z - 0.1f * half->cut_speed > half->cut;
        }
        vec3d off;
        vec3d_unrotate(&off, &sm->offset, &half->orient);
        vec3d pos;
        vec3d_add(&pos, &origin, &off);
        const bool gone = shipfx_debris_blown_off(pm, smn);
        if (!gone) {
            // Drawn before the test for release, so the piece still shows with the half on the
            // frame it is let go.
            model_render_submodel(shipp->model_num, smn, &half->orient, &pos, 0, OBJ_INDEX(objp),
                                  shipp->ship_replacement_textures);
        }
        if (!passed) {
            continue;
        }
        // Marked before the debris object is made, so a piece whose creation fails, or which is
        // already gone, is not tried again on the next frame.
        half->submodel_state[(size_t)i] = 2;
        if (gone) {
            continue;
        }
        object *piece = debris_create(objp, shipp->model_num, smn, &pos, &half->centre, 1, 1.0f);
        if (!piece) {
            continue;
        }
        vec3d_scale(&piece->phys_info.rotvel, 4.0f);
        piece->orient = half->orient;
        vec3d away;
        vec3d_sub(&away, &pos, &half->centre);
        vec3d spin;
        // The cross product needs the full arm, so that pieces farther from the half's centre get
        // more speed from its spin. Only afterwards is the arm cut to unit length, to serve as the
        // outward direction.
        vec3d_cross(&spin, &away, &half->phys.rotvel);
        vec3d_normalize_quiet(&away);
        vec3d vel = spin;
        vec3d_add_to(&vel, &half->phys.vel);
        // Adds 10 to 40 units per second straight away from the half's centre. The sum then
        // replaces the velocity debris_create gave the piece.
        vec3d_add_scaled(&vel, &away, rand_float01() * 30.0f + 10.0f);
        piece->phys_info.vel = vel;
    }

    const vec3d cut_local = {0.0f, 0.0f, half->cut};
    vec3d cut_world;
    vec3d_unrotate(&cut_world, &cut_local, &half->orient);
    vec3d plane_point;
    vec3d_add(&plane_point, &origin, &cut_world);
    // Moves the clip plane from the origin, where it stood for the debris submodels, to the cut.
    // The whole model is then drawn once per half, and the plane leaves only what lies beyond that
    // half's cut.
    r3d_start_user_clip_plane(&plane_point, &normal);
    model_render(shipp->model_num, &half->orient, &origin, 0, OBJ_INDEX(objp), -1, shipp->ship_replacement_textures);
}

void shipfx_render_split_ship(object *objp)
{
    ship *shipp = ship_of_object(objp);
    split_ship *s = shipfx_split_of(shipp);
    if (!s) {
        return;
    }
    for (int i = 0; i < 2; i++) {
        if (s->half[i].remaining_length > 0.0f) {
            // The index also picks the direction of the release test: 0 must stay the front half
            // and 1 the rear.
            shipfx_render_split_half(objp, shipp, &s->half[i], i);
        }
    }
    // Each half leaves its clip plane active, so it is ended once here; otherwise whatever is
    // drawn next would be clipped too.
    r3d_end_user_clip_plane();
}

void shipfx_death_shockwaves(ship *shipp, const shockwave_params *sw)
{
    if (!shipp || !sw || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS || shipp->ship_class < 0 ||
        shipp->ship_class >= Num_ship_classes) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const int n = sip->shockwave_count;
    if (n <= 0) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    // Without a matching model these zeros stay, so both ends fall on the object's position and
    // every wave starts there.
    vec3d base = vmd_zero_vector;
    float min_z = 0.0f;
    float max_z = 0.0f;
    if (pm && pm->id == shipp->model_num) {
        if (pm->submodel_count > 0 && pm->submodels) {
            base = pm->submodels[0].offset;
        }
        min_z = pm->box_min.z;
        max_z = pm->box_max.z;
    }
    // The line of waves runs through the hull submodel's x and y offset, and from one end of the
    // model's box to the other in z.
    vec3d rear_local = {base.x, base.y, min_z};
    vec3d front_local = {base.x, base.y, max_z};
    vec3d rear;
    vec3d front;
    vec3d_unrotate(&rear, &rear_local, &objp->orient);
    vec3d_add_to(&rear, &objp->pos);
    vec3d_unrotate(&front, &front_local, &objp->orient);
    vec3d_add_to(&front, &objp->pos);
    vec3d along;
    vec3d_sub(&along, &front, &rear);

    for (int i = 1; i <= n; i++) {
        vec3d pos;
        if (sip->flags & SCF_AMBRITH) {
            pos = objp->pos;
        } else {
            pos = rear;
            // Dividing by n + 1 spaces the waves evenly and keeps them off the very ends: three
            // waves sit at 1/4, 1/2 and 3/4 of the length, a single one at the middle.
            vec3d_add_scaled(&pos, &along, (float)i / (float)(n + 1));
        }
        // A fresh copy for each wave, so the random factors below do not build up from one wave to
        // the next.
        shockwave_params wave = *sw;
        // Damage and blast are shared out among the waves: 300 over three waves gives 75 to 125
        // each. Speed is varied but not divided, since it is not a total to share.
        wave.damage *= rand_float_range(0.75f, 1.25f) / (float)n;
        wave.blast *= rand_float_range(0.75f, 1.25f) / (float)n;
        wave.speed *= rand_float_range(0.75f, 1.25f);
        wave.rotation.x = rand_float_range(0.0f, SPLIT_SHOCKWAVE_ANGLE_MAX);
        wave.rotation.y = rand_float_range(0.0f, SPLIT_SHOCKWAVE_ANGLE_MAX);
        wave.rotation.z = rand_float_range(0.0f, SPLIT_SHOCKWAVE_ANGLE_MAX);
        // Drawn separately for each wave and not tied to i, so the delays follow no order along
        // the hull.
        const int delay = (int)rand_float_range(0.0f, 350.0f);
        shockwave_create(shipp->objnum, &pos, &wave, SW_SHIP_DEATH, delay);
    }
}
