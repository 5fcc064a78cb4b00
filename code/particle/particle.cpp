// Particles and emitters: one growable list of live particles per level,
// drawn through one geometry batcher per frame of each built-in animation and
// the shared per-texture batches for caller bitmaps.

#include "particle/particle.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/grbatch.h"
#include "math/floating.h"
#include "object/object.h"
#include "particle/particle_internal.h"
#include "render/3d.h"

#include <cstdlib>

// Spawn requests become entries in one list, which is aged and compacted by particle_move_all and
// drawn by particle_render_all. Bursts from particle_emit go through particle_create to
// particle_create_from_info, which appends the entry. particle_init empties the list and prepares
// the fire and smoke animations with their batchers, so it must run before those types can be
// drawn. Entries move to lower slots as others die, so an index or pointer into the list does not
// stay valid across a move.
std::vector<particle> Particles;
// While this is 0, creation, movement and drawing return at once. Live particles are kept but
// frozen, neither ageing nor dying, and carry on when it is set again.
int particles_enabled = 1;

namespace {

// The three built-in animations of the fire and smoke types.
struct builtin_anim {
    const char *filename;
    int first_frame;  // -1 until loaded
    int frame_count;
    geom_batcher *batchers;  // one per frame, made with the load
    int generation;          // bitmap generation of the load, 0 never
};

builtin_anim Anim_fire = {"particleexp01", -1, 0, nullptr, 0};
builtin_anim Anim_smoke = {"particlesmoke01", -1, 0, nullptr, 0};
builtin_anim Anim_smoke2 = {"particlesmoke02", -1, 0, nullptr, 0};

// Texture-map flags of every particle quad: textured, world-space vertices
// on the hardware path.
const int PARTICLE_TMAP_FLAGS = TMAP_FLAG_TEXTURED | TMAP_HTL_3D_UNLIT;

// Bursts keep full strength up to this many ranges from the eye.
const float PARTICLE_FULL_DISTANCE = 125.0f;

// The drawing code uses the result unchecked, which holds because it asks only for the three types
// handled here.
builtin_anim *anim_of_type(int type)
{
    switch (type) {
    case PARTICLE_FIRE:
        return &Anim_fire;
    case PARTICLE_SMOKE:
        return &Anim_smoke;
    case PARTICLE_SMOKE2:
        return &Anim_smoke2;
    default:
        return nullptr;
    }
}

// frame_count must still be the count the array was made with, so callers free before they reload
// or reset it.
void free_batchers(builtin_anim *anim)
{
    if (!anim->batchers) {
        return;
    }
    for (int i = 0; i < anim->frame_count; i++) {
        geom_batcher_free(&anim->batchers[i]);
    }
    delete[] anim->batchers;
    anim->batchers = nullptr;
}

// Loads the animation unless it is loaded in this bitmap generation (art of
// an earlier one is gone).
void load_anim(builtin_anim *anim)
{
    if (anim->first_frame < 0 || anim->generation != bm_generation()) {
        // Must come before the load, which overwrites the frame_count that the freeing loop
        // depends on. The cleared pointer also tells particle_init to make new batchers.
        free_batchers(anim);
        anim->generation = bm_generation();
        int fps = 0;
        // A failed load leaves first_frame negative, so the next particle_init tries again, and
        // paging and drawing skip the animation meanwhile.
        anim->first_frame = bm_load_animation(anim->filename, &anim->frame_count, &fps, 0, CF_TYPE_ANY);
        if (anim->first_frame < 0) {
            anim->frame_count = 0;
        }
    }
}

// Frame of a fraction of life p out of n frames, clamped to 0 .. n - 1.
int frame_at(int n, float p)
{
    // Adding 0.5 rounds to the nearest frame. With n = 4, p = 0.1 gives 0.9 and frame 0, p = 0.5
    // gives 2.5 and frame 2, and p = 1 gives 4.5, cut to 4 and clamped to 3.
    int frame = (int)((float)n * p + 0.5f);
    if (frame > n - 1) {
        frame = n - 1;
    }
    if (frame < 0) {
        frame = 0;
    }
    return frame;
}


void render_batchers(const builtin_anim *anim)
{
    if (anim->first_frame < 0 || !anim->batchers) {
        return;
    }
    for (int i = 0; i < anim->frame_count; i++) {
        geom_batcher *batcher = &anim->batchers[i];
        if (batcher->n_to_render > 0) {
            // The frames of an animation have consecutive bitmap handles, so batcher i draws with
            // first_frame + i.
            gr_screen.gf_set_bitmap(anim->first_frame + i, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
            geom_batcher_render(batcher, PARTICLE_TMAP_FLAGS);
        }
    }
}

}  // namespace

void particle_init()
{
    Particles.clear();

    load_anim(&Anim_fire);
    load_anim(&Anim_smoke);
    load_anim(&Anim_smoke2);

    // Batchers survive a repeated init in the same bitmap generation; they are made only after a
    // load has cleared them. One is needed per frame because each batcher is drawn with a single
    // bitmap.
    if (Anim_fire.first_frame >= 0 && !Anim_fire.batchers) {
        Anim_fire.batchers = new (std::nothrow) geom_batcher[Anim_fire.frame_count];
        Verify(Anim_fire.batchers != nullptr);
    }
    if (Anim_smoke.first_frame >= 0 && !Anim_smoke.batchers) {
        Anim_smoke.batchers = new (std::nothrow) geom_batcher[Anim_smoke.frame_count];
        Verify(Anim_smoke.batchers != nullptr);
    }
    if (Anim_smoke2.first_frame >= 0 && !Anim_smoke2.batchers) {
        Anim_smoke2.batchers = new (std::nothrow) geom_batcher[Anim_smoke2.frame_count];
        Verify(Anim_smoke2.batchers != nullptr);
    }
}

void particle_close()
{
    for (builtin_anim *anim : {&Anim_fire, &Anim_smoke, &Anim_smoke2}) {
        // Freed before frame_count is zeroed, or the loop over the batchers would run no times.
        // The reset values make the next particle_init load everything again.
        free_batchers(anim);
        anim->first_frame = -1;
        anim->frame_count = 0;
        anim->generation = 0;
    }
}

void particle_page_in()
{
    const builtin_anim *anims[3] = {&Anim_fire, &Anim_smoke, &Anim_smoke2};
    for (const builtin_anim *anim : anims) {
        if (anim->first_frame >= 0) {
            bm_page_in_texture(anim->first_frame, anim->frame_count);
        }
    }
}

void particle_kill_all()
{
    Particles.clear();
}

void particle_create_from_info(const particle_spawn_info *info)
{
    if (!particles_enabled) {
        return;
    }

    particle part;
    part.pos = info->pos;
    part.velocity = info->velocity;
    part.age = 0.0f;
    part.lifetime = info->lifetime;
    part.radius = info->radius;
    part.type = info->type;
    part.bitmap = info->bitmap;
    part.frame_count = 1;
    part.tracer_length = info->tracer_length;
    part.attached_objnum = info->attached_objnum;
    part.attached_sig = info->attached_sig;
    part.reverse = info->reverse;
    // The slot at birth, kept when the particle moves down the list. Drawing takes it modulo 8 as
    // the orientation, so most types hold one orientation for life.
    part.creation_index = (int)Particles.size();

    if (info->type == PARTICLE_BITMAP || info->type == PARTICLE_BITMAP_PERSISTENT) {
        int nframes = 0;
        int fps = 0;
        // Failed info leaves a frame count of 0, which drawing treats like 1: the bitmap itself is
        // used with no frame added.
        if (bm_get_info(info->bitmap, nullptr, nullptr, nullptr, &nframes, &fps) < 0) {
            nframes = 0;
        }
        part.frame_count = nframes;
        // An animation plays exactly once; one that reports no rate keeps
        // the caller's lifetime rather than living for ever.
        if (nframes > 1 && fps > 0) {
            // Replaces the caller's lifetime: 30 frames at 15 a second live 2 seconds.
            part.lifetime = (float)nframes / (float)fps;
        }
    }

    Particles.push_back(part);
}

void particle_create(const vec3d *pos, const vec3d *vel, float lifetime, float radius, int type, int bitmap,
                     float tracer_length, const object *objp, bool reverse)
{
    (void)tracer_length;
    if (type < 0 || type >= PARTICLE_NUM_TYPES) {
        return;
    }

    particle_spawn_info info;
    info.pos = *pos;
    info.velocity = *vel;
    info.lifetime = lifetime;
    info.radius = radius;
    info.type = type;
    info.bitmap = bitmap;
    info.tracer_length = -1.0f;
    // An attachment is the object's slot plus its signature, because a slot can be reused by
    // another object. With an object given, pos is an offset in that object's own frame, as
    // drawing rotates it by the object's orientation and adds its position.
    if (objp) {
        info.attached_objnum = (short)OBJ_INDEX(objp);
        info.attached_sig = objp->signature;
    } else {
        info.attached_objnum = -1;
        info.attached_sig = -1;
    }
    info.reverse = reverse;
    particle_create_from_info(&info);
}

// Scales the emitter's count by detail level and distance, draws a random number in that range,
// then gives each particle its own life, speed, radius and direction.
void particle_emit(const particle_emitter_info *pe, int type, int bitmap, float range)
{
    if (!particles_enabled) {
        return;
    }

    const int detail = Detail.particle_amount;
    // Detail 1 gives 50 percent, 3 gives 100 and 4 gives 125, so high detail exceeds the emitter's
    // own counts. Detail 0 or less makes both bounds 0 for ordinary counts, and nothing is
    // emitted.
    int percent = detail <= 0 ? 0 : 25 * detail + 25;

    const float dist = vec3d_dist_quick(&pe->pos, &r3d_eye_position);
    // Distance is counted in multiples of range, so a larger range keeps a burst at full strength
    // farther out: with range 2 it starts thinning beyond 250 units.
    const float ranges = dist / range;
    if (ranges > PARTICLE_FULL_DISTANCE) {
        // The fall-off is inverse to distance: 100 percent at 250 ranges becomes 100 * 125 / 250 =
        // 50.
        percent = (int)((float)percent * PARTICLE_FULL_DISTANCE / ranges);
        if (percent <= 0) {
            return;
        }
    }

    // At 50 percent, counts of 10 to 20 become 5 to 10, and the draw below is 5 + rand() % 6.
    // Integer division rounds small bursts down, possibly to none.
    const int low = percent * pe->count_min / 100;
    int high = percent * pe->count_max / 100;
    // A maximum below the minimum would leave no range to draw from.
    if (high < low) {
        high = low;
    }
    const int count = low + rand() % (high - low + 1);
    if (count <= 0) {
        return;
    }

    for (int i = 0; i < count; i++) {
        const float life = pe->life_min + rand_float01() * (pe->life_max - pe->life_min);
        const float speed = pe->speed_min + rand_float01() * (pe->speed_max - pe->speed_min);
        const float radius = pe->radius_min + rand_float01() * (pe->radius_max - pe->radius_min);

        vec3d dir;
        // Each axis is shifted by its own random amount of up to normal_variance either way.
        // Normalizing afterwards leaves speed alone to set how fast the particle leaves the
        // emitter.
        dir.x = pe->normal.x + (2.0f * rand_float01() - 1.0f) * pe->normal_variance;
        dir.y = pe->normal.y + (2.0f * rand_float01() - 1.0f) * pe->normal_variance;
        dir.z = pe->normal.z + (2.0f * rand_float01() - 1.0f) * pe->normal_variance;
        vec3d_normalize_quiet(&dir);

        vec3d vel;
        // The emitter's own velocity is added, so particles from a moving source drift along with
        // it.
        vec3d_scale_add(&vel, &pe->velocity, &dir, speed);

        if (type >= 0 && type < PARTICLE_NUM_TYPES) {
            particle_create(&pe->pos, &vel, life, radius, type, bitmap, -1.0f, nullptr, false);
        }
    }
}

void particle_move_all(float frametime)
{
    if (!particles_enabled) {
        return;
    }

    // Survivors are copied down over the removed ones, so each particle is
    // visited once whatever its neighbours do.
    size_t kept = 0;
    for (size_t i = 0; i < Particles.size(); i++) {
        particle &part = Particles[i];

        // Drops entries whose object number is out of range before it can index obj_array below.
        if (part.attached_objnum >= MAX_OBJECTS) {
            continue;
        }
        part.age += frametime;
        // Age is advanced first, so a particle whose life ends within this frame is gone before it
        // is drawn.
        if (part.age > part.lifetime) {
            continue;
        }
        // Only free particles move by their velocity. An attached one keeps its offset and follows
        // the object when drawn; a changed signature means the slot no longer holds that object,
        // so the particle is dropped.
        if (part.attached_objnum < 0) {
            vec3d_add_scaled(&part.pos, &part.velocity, frametime);
        } else if (obj_array[part.attached_objnum].signature != part.attached_sig) {
            continue;
        }

        // Until the first removal kept equals i and nothing is copied. Later survivors fill the
        // gaps in their old order, and kept never passes i, so no unvisited entry is overwritten.
        if (kept != i) {
            Particles[kept] = part;
        }
        kept++;
    }
    Particles.resize(kept);
}

void particle_render_all()
{
    if (!particles_enabled) {
        return;
    }

    for (size_t i = 0; i < Particles.size(); i++) {
        const particle &part = Particles[i];
        // The fraction of life used up, which picks the animation frame.
        const float p = part.age / part.lifetime;

        const bool tracer = part.tracer_length > 0.0f;
        vec3d head = part.pos;
        vec3d tail = part.pos;
        vertex pos_vertex = {};

        if (tracer) {
            // A tracer draws from its stored position as a world position,
            // attached or not.
            vec3d dir = part.velocity;
            vec3d_normalize_quiet(&dir);
            vec3d_add_scaled(&tail, &dir, part.tracer_length);
        } else {
            vec3d world = part.pos;
            if (part.attached_objnum >= 0 && part.attached_objnum < MAX_OBJECTS) {
                const object *objp = &obj_array[part.attached_objnum];
                // Turns the stored offset from the object's frame into world axes, then moves it
                // to the object's position.
                vec3d_unrotate(&world, &part.pos, &objp->orient);
                vec3d_add_to(&world, &objp->pos);
            }
            vertex rotated = {};
            // A nonzero result means the point is not to be drawn, so the particle is skipped
            // before any batch grows. Tracers do not pass through this test.
            if (r3d_rotate_vertex(&rotated, &world)) {
                continue;
            }
            // The software path needs the vertex already in view space; the hardware path takes
            // the world position and is transformed later.
            if (Cmdline_nohtl) {
                pos_vertex = rotated;
            } else {
                r3d_transfer_vertex(&pos_vertex, &world);
            }
        }

        switch (part.type) {
        case PARTICLE_DEBUG:
            gr_set_color(255, 0, 0);
            r3d_draw_sphere_at_point(&part.pos, part.radius);
            break;

        case PARTICLE_FIRE:
        case PARTICLE_SMOKE:
        case PARTICLE_SMOKE2: {
            builtin_anim *anim = anim_of_type(part.type);
            if (anim->first_frame < 0 || !anim->batchers) {
                break;
            }
            int frame = frame_at(anim->frame_count, p);
            if (part.reverse) {
                // Plays the animation backwards: frame 0 of 4 becomes 3, and 3 becomes 0.
                frame = anim->frame_count - frame - 1;
            }
            geom_batcher *batcher = &anim->batchers[frame];
            // Makes room for one more quad before it is added.
            geom_batcher_grow(batcher, 1, 0);
            if (tracer) {
                geom_batcher_add_laser(batcher, &head, part.radius, &tail, part.radius, 255, 255, 255);
            } else {
                // Plain smoke takes its orientation from the current list slot and frame, so it
                // changes as the animation advances or the list closes up. The other types keep
                // the one fixed at creation.
                const int orient =
                    part.type == PARTICLE_SMOKE ? (int)((i + (size_t)frame) % 8) : part.creation_index % 8;
                geom_batcher_add_bitmap(batcher, &pos_vertex, orient, part.radius, 0.0f);
            }
            break;
        }

        case PARTICLE_BITMAP:
        case PARTICLE_BITMAP_PERSISTENT: {
            int bitmap = part.bitmap;
            if (part.frame_count > 1) {
                bitmap += frame_at(part.frame_count, p);
            }
            if (tracer) {
                batch_add_laser(bitmap, &head, part.radius, &tail, part.radius, 255, 255, 255);
            } else {
                batch_add_bitmap(bitmap, PARTICLE_TMAP_FLAGS, &pos_vertex, part.creation_index % 8, part.radius,
                                 1.0f, 0.0f);
            }
            break;
        }

        default:
            break;
        }
    }

    // Drawing waits until every particle has been added, so each animation frame's bitmap is set
    // once rather than once per particle. The caller bitmaps gathered in the shared batches follow
    // last.
    render_batchers(&Anim_fire);
    render_batchers(&Anim_smoke);
    render_batchers(&Anim_smoke2);

    batch_render_all();
}

CONSOLE_COMMAND(particles, "Turns particles on/off")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_TRUE | CONSOLE_ARG_FALSE | CONSOLE_ARG_NONE);
        if (console_arg_type & CONSOLE_ARG_TRUE) {
            particles_enabled = 1;
        } else if (console_arg_type & CONSOLE_ARG_FALSE) {
            particles_enabled = 0;
        } else if (console_arg_type & CONSOLE_ARG_NONE) {
            // With no argument the command flips the current state.
            particles_enabled = !particles_enabled;
        }
    }
    if (console_help) {
        console_printf("Usage: particles [bool]\nTurns particle system on/off.  If nothing passed, then toggles it.\n");
    }
    if (console_status) {
        console_printf("particles are %s\n", particles_enabled ? "ON" : "OFF");
    }
}
