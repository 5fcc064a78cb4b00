// Engine glows, exhaust particles, glow-point banks, insignias and electrical
// arcs: the effects drawn with a model that are not polygons of its
// submodels.

#include "model/modelthrust.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "globalincs/systemvars.h"
#include "graphics/grbatch.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "object/object.h"
#include "particle/particle.h"
#include "render/3d.h"
#include "ship/ship.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// All fifteen entries lie between 0 and 1. FLICKER_NOISE_COUNT must agree with the list: a larger
// count would pad the table with zeros, a smaller one would not compile.
const float Flicker_noise[FLICKER_NOISE_COUNT] = {0.468225f, 0.168765f, 0.318945f, 0.292866f, 0.553357f,
                                                  0.468225f, 0.180456f, 0.418465f, 0.489958f, 1.0f,
                                                  0.468225f, 0.59982f,  0.664718f, 0.294215f, 0.0f};

// Polygon flags of the effects.
#define MT_GLOW_BITMAP_FLAGS 0x1001     // screen-facing glow-point bitmap
#define MT_GLOW_QUAD_FLAGS 0x1043       // glow-point quad along the normal
#define MT_INSIGNIA_HW_FLAGS 0x1003     // insignia triangle, hardware path
#define MT_INSIGNIA_SW_FLAGS 0x101b     // insignia triangle, lit software path
#define MT_ARC_FLAGS 0x1008             // the rods of an electrical arc
#define MT_PRIMARY_GLOW_FLAGS 0x1019    // engine glow batchers
#define MT_SECONDARY_GLOW_FLAGS 0x101b
#define MT_TERTIARY_GLOW_FLAGS 0x1019

// The floats just below 1.3 and 3 that size the engine glows.
#define MT_GLOW_SIZE_SCALE 1.2999997f
#define MT_BEAM_SIZE_SCALE 2.9999998f

// Arcs: pieces shorter than this are drawn straight; at most this many
// halvings (32 pieces).
#define MT_ARC_MIN_SPLIT_LENGTH 0.3f
#define MT_ARC_MAX_DEPTH 5

// The insignia faces' light factor in the software path.
#define MT_INSIGNIA_LIGHT_FACTOR 1.5f

// The values are matched to the fields by position, so a field added or moved in the struct needs
// the same change here. All bitmap handles start at -1, which keeps model_render_thrusters from
// drawing until thruster info is set.
static const model_thruster_state Model_thruster_defaults = {
    0.0f, 0.0f, 0.1f, -1, -1, 1.0f, false, -1, -1, 1.0f, 1.0f, 1.0f, 1.0f, {0.0f, 0.0f, 0.0f}};

model_thruster_state Model_thruster_state = Model_thruster_defaults;
// Zero makes model_draw_arcs return at once. The glow-point flicker does not look at it.
int Interp_lightning = 1;

// The three engine-glow batchers; they keep their room between frames and
// free it at exit.
static geom_batcher Thruster_primary_batcher;
// This batcher and the tertiary one are allocated, filled and drawn only while their bitmap handle
// is 0 or more. The three tests in model_render_thrusters have to stay alike.
static geom_batcher Thruster_secondary_batcher;
static geom_batcher Thruster_tertiary_batcher;

// The colour of the last arc drawn: an arc of an unknown type keeps it.
static ubyte Arc_colour[3] = {64, 64, 255};

// ---------------------------------------------------------------------------
// Helpers

static bool mt_full_nebula()
{
    return (Mission_info.flags & MISSION_FLAG_FULLNEB) != 0;
}

// A model-frame point in the world, through the instance the renderer
// entered for the model (so an auto-centre shift counts too).
static void mt_instance_point_to_world(vec3d *out, const vec3d *p)
{
    // Orientation comes first, then the origin. Adding the origin before turning would swing the
    // model's position about the world's centre.
    vec3d_unrotate(out, p, &r3d_instance_orient);
    vec3d_add_to(out, &r3d_instance_origin);
}

// A model-frame point as a vertex of the hardware or the software path.
static void mt_make_vertex(vertex *v, const vec3d *p, bool software)
{
    *v = vertex();
    // The software branch rotates the point but does not project it. mt_draw_glow_quad therefore
    // projects its own corners before it hands them to r3d_draw_poly.
    if (software) {
        r3d_rotate_vertex(v, p);
    } else {
        r3d_transfer_vertex(v, p);
    }
}

// The comparison is exact because a zero normal marks a point without a direction: its glow bitmap
// skips the facing test, and its engine glow gets a substitute axis.
static bool mt_is_zero(const vec3d *v)
{
    return v->x == 0.0f && v->y == 0.0f && v->z == 0.0f;
}

static ubyte mt_colour_byte(float f)
{
    // Both ends are clamped before the conversion, since a float outside the range of the target
    // type has no defined result. In between the fraction is cut off: 0.5 gives 127.5 and so 127.
    if (f <= 0.0f) {
        return 0;
    }
    if (f >= 1.0f) {
        return 255;
    }
    return (ubyte)(int)(f * 255.0f);
}

// ---------------------------------------------------------------------------
// Thruster state

void model_set_thruster_info(int reserved, const float *scale, int flame_bitmap, int glow_bitmap,
                             float glow_length_factor, bool afterburner, const model_thruster_secondary *secondary)
{
    (void)reserved;
    // The call overwrites the whole state, so nothing set for one ship carries over to the next.
    // The scale argument must point to three floats: x, y and length.
    model_thruster_state &ts = Model_thruster_state;
    ts.x_scale = scale[0];
    ts.y_scale = scale[1];
    ts.length = scale[2];
    // Only the length is held to 0.1 through 1.0; the x and y scales are taken as they come. A
    // length of 1.4 becomes 1.0, and 0 becomes 0.1.
    if (ts.length < 0.1f) {
        ts.length = 0.1f;
    } else if (ts.length > 1.0f) {
        ts.length = 1.0f;
    }
    ts.flame_bitmap = flame_bitmap;
    ts.primary_glow_bitmap = glow_bitmap;
    ts.glow_length_factor = glow_length_factor;
    ts.afterburner = afterburner;

    // Both branches write the same seven fields. A field added to one of them needs a value in the
    // other, or it would keep what the previous caller set.
    if (secondary) {
        ts.secondary_glow_bitmap = secondary->secondary_glow_bitmap;
        ts.tertiary_glow_bitmap = secondary->tertiary_glow_bitmap;
        ts.primary_radius_factor = secondary->primary_radius_factor;
        ts.secondary_width_factor = secondary->secondary_width_factor;
        ts.tertiary_radius_factor = secondary->tertiary_radius_factor;
        ts.secondary_length_factor = secondary->secondary_length_factor;
        // The rotation is copied, so the caller's vector need not outlive the call. Without one
        // the exhaust points straight back.
        if (secondary->rotvel) {
            ts.rotation = *secondary->rotvel;
        } else {
            ts.rotation = vmd_zero_vector;
        }
    } else {
        ts.secondary_glow_bitmap = -1;
        ts.tertiary_glow_bitmap = -1;
        ts.primary_radius_factor = 1.0f;
        ts.secondary_width_factor = 1.0f;
        ts.tertiary_radius_factor = 1.0f;
        ts.secondary_length_factor = 1.0f;
        ts.rotation = vmd_zero_vector;
    }
}

// Besides the thruster state this drops the insignia bitmap and the detail box, so a caller that
// still needs either has to set it again afterwards.
void model_clear_thruster_info()
{
    Model_thruster_state = Model_thruster_defaults;
    model_set_insignia_bitmap(-1);
    model_render_clear_detail_box();
}

// ---------------------------------------------------------------------------
// Subsystem state

int model_subsystem_is_working(int objnum, int subsystem_index)
{
    // Whatever can't be resolved counts as working: a negative index, an object that is not a
    // ship, a bad class or an index past the class's table. Engine glows thus stay on for models
    // drawn without a ship.
    if (subsystem_index < 0 || objnum < 0 || objnum >= MAX_OBJECTS) {
        return 1;
    }
    const object *objp = &obj_array[objnum];
    if (objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return 1;
    }
    ship *shipp = &Ships[objp->instance];
    if (shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 1;
    }
    const ship_class_info *sic = &Ship_classes[shipp->ship_class];
    if (!sic->subsystems || subsystem_index >= sic->subsystem_count) {
        return 1;
    }

    // The index refers to the class's table, while hit points live in the ship's own list. The
    // subobject name links the two.
    char name[MODEL_NAME_LEN];
    engine_strlcpy(name, sic->subsystems[subsystem_index].subobj_name, sizeof(name));

    // A ship record that never had its list linked holds no subsystems.
    const ship_subsys *head = &shipp->subsys_list;
    // The list is circular, with the head inside the ship as its end mark. The null test covers a
    // list that was never linked.
    for (const ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        if (!ss->system_info || strcmp(ss->system_info->subobj_name, name) != 0) {
            continue;
        }
        // The first entry with the name decides. It fails at zero hits or while disrupted, even
        // with hits left.
        if (ss->current_hits <= 0.0f || ship_subsys_disrupted(ss)) {
            return 0;
        }
        return 1;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Glow-point banks

void model_update_glow_banks(loaded_model *pm)
{
    if (!pm || !pm->glow_banks) {
        return;
    }
    const int now = timestamp_now();
    for (int i = 0; i < pm->glow_bank_count; i++) {
        model_glow_bank *bank = &pm->glow_banks[i];
        if (bank->last_toggle == 0) {
            bank->last_toggle = now;
        }
        // An off time of 0 means the bank does not blink, so its lit value stays as it was.
        if (bank->off_time == 0) {
            continue;
        }
        const int period = bank->on_time + bank->off_time;
        if (period <= 0) {
            // A negative time from a file would make the period 0 or less.
            continue;
        }
        // The offset lets banks with equal times blink out of step. With a period of 1000 and an
        // offset of 200, a time of 5500 gives phase 300. One call changes a bank at most once.
        const int phase = (now - bank->phase_offset) % period;
        if (bank->lit && phase < bank->on_time) {
            bank->last_toggle = now;
            bank->lit = 0;
        } else if (!bank->lit && phase > bank->off_time) {
            bank->last_toggle = now;
            bank->lit = 1;
        }
    }
}

// Switches the model's fog off when the renderer has it on for the model.
static void mt_fog_off()
{
    // Both callers dim their effect by the fog amount at its point, so renderer fog on top would
    // count the nebula twice. The fog is still off when they return.
    if (gr_screen.current_fog_mode != 0) {
        gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
    }
}

// A screen-facing glow bitmap at a point with a facing normal.
static void mt_draw_glow_bitmap(const model_glow_bank *bank, const vec3d *pnt, const vec3d *norm, float radius,
                                bool software)
{
    // A point with a zero normal keeps alpha 1 and shows from every side.
    float alpha = 1.0f;
    if (!mt_is_zero(norm)) {
        vec3d to_eye;
        vec3d_normalized_dir(&to_eye, &r3d_view_position, pnt);
        // The glow fades with the angle to the eye. A dot product of 0.25 or less draws nothing,
        // 0.5 gives 3 * 0.25 = 0.75, and from about 0.58 on the alpha is full.
        const float a = vec3d_dot(&to_eye, norm) - 0.25f;
        if (a <= 0.0f) {
            return;
        }
        alpha = std::min(3.0f * a, 1.0f);
    }

    // In a full nebula the glow is dimmed by the fog at its world position but made half as large
    // again. A radius of 4 becomes 6, so the draw below receives 3 and 6.
    if (mt_full_nebula()) {
        vec3d world;
        mt_instance_point_to_world(&world, pnt);
        alpha *= 1.0f - neb2_get_fog_amount_at(&world);
        radius *= 1.5f;
        mt_fog_off();
    }

    vertex v;
    mt_make_vertex(&v, pnt, software);
    // The alpha belongs to the bitmap state, so this has to come right before the draw for each
    // point.
    gr_screen.gf_set_bitmap(bank->bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, alpha);
    r3d_draw_bitmap(&v, 0, radius * 0.5f, MT_GLOW_BITMAP_FLAGS, radius);
}

// A quad along the point's normal, one radius wide, facing the eye.
static void mt_draw_glow_quad(const model_glow_bank *bank, const vec3d *pnt, const vec3d *norm, float width,
                              bool software)
{
    // The quad runs from the point to the point plus its normal. Its length is therefore the
    // normal's length, and a normal that isn't unit length stretches or shortens it.
    vec3d start = *pnt;
    vec3d end;
    vec3d_add(&end, &start, norm);

    // The quad is built where the eye is known, in the model's frame, so
    // the direction stays in that frame too.
    vec3d dir;
    vec3d_sub(&dir, &end, &start);
    vec3d_normalize_quiet(&dir);

    // Each end gets its own sideways vector, perpendicular to the quad's axis and to the line to
    // the eye, so the quad faces the viewer at both ends even from close by.
    vec3d side[2];
    const vec3d *ends[2] = {&start, &end};
    for (int k = 0; k < 2; k++) {
        vec3d to_eye;
        vec3d_normalized_dir(&to_eye, &r3d_view_position, ends[k]);
        vec3d_cross(&side[k], &dir, &to_eye);
        vec3d_normalize_quiet(&side[k]);
    }

    const float half = width * 0.5f;
    vec3d corner[4];
    // The corners go round the quad, and the u and v tables below use the same order: u runs along
    // the normal, v across the width. Reordering one without the other twists the texture.
    vec3d_scale_add(&corner[0], &start, &side[0], -half);
    vec3d_scale_add(&corner[1], &end, &side[1], -half);
    vec3d_scale_add(&corner[2], &end, &side[1], half);
    vec3d_scale_add(&corner[3], &start, &side[0], half);
    static const float corner_u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float corner_v[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    vertex verts[4];
    vertex *list[4];
    for (int k = 0; k < 4; k++) {
        mt_make_vertex(&verts[k], &corner[k], software);
        if (software) {
            r3d_project_vertex(&verts[k]);
        }
        verts[k].u = corner_u[k];
        verts[k].v = corner_v[k];
        list[k] = &verts[k];
    }

    const int bitmap = mt_full_nebula() ? bank->nebula_bitmap : bank->bitmap;
    // Which way the corners wind depends on the eye, so back-face culling could drop the quad.
    // Culling is on after the draw whatever it was before.
    gr_screen.gf_set_cull(false);
    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    r3d_draw_poly(4, list, MT_GLOW_QUAD_FLAGS);
    gr_screen.gf_set_cull(true);
}

// The positions stay in the model's frame, so the caller must have entered the model's instance
// before this call.
void model_render_glow_points(loaded_model *pm, ship *shipp, const matrix *orient, bool software)
{
    (void)orient;
    if (!pm || !pm->glow_banks || pm->glow_bank_count <= 0) {
        return;
    }

    const submodel_info *detail0 = nullptr;
    if (pm->submodels && pm->detail_level_count > 0 && pm->detail_level_roots[0] >= 0 &&
        pm->detail_level_roots[0] < pm->submodel_count) {
        detail0 = &pm->submodels[pm->detail_level_roots[0]];
    }
    // Arcs on the root of the first detail level serve as the sign of damage, whichever detail
    // level is being drawn.
    const int arc_count = detail0 ? detail0->arc_count : 0;
    const int now = timestamp_now();

    for (int i = 0; i < pm->glow_bank_count; i++) {
        const model_glow_bank *bank = &pm->glow_banks[i];
        if (!bank->lit) {
            continue;
        }
        // The ship can switch single banks off. A bank beyond the ship's count, or a ship without
        // the array, counts as switched on.
        if (shipp && shipp->glow_bank_active && i < shipp->glow_bank_active_count && !shipp->glow_bank_active[i]) {
            continue;
        }

        const submodel_info *parent = nullptr;
        // Submodel 0 counts as no parent, so points on it are used just as they are stored.
        if (bank->parent_submodel > 0 && pm->submodels && bank->parent_submodel < pm->submodel_count) {
            parent = &pm->submodels[bank->parent_submodel];
        }

        for (int j = 0; j < bank->point_count; j++) {
            const model_glow_point *gpt = &bank->points[j];

            // A damaged model's lights flicker while it carries arcs.
            if (arc_count > 0 && seeded_rand_int(now % 20) % (arc_count + j) != 1) {
                // A point shows only when the drawn number leaves remainder 1. With three arcs,
                // point 2 divides by 5, so 6 or 11 shows it and 7 hides it. The divisor can't be
                // zero, as arc_count is above 0 here.
                continue;
            }

            vec3d pnt = gpt->position;
            vec3d norm = gpt->normal;
            if (parent) {
                if (parent->blown_off) {
                    continue;
                }
                // Turn the point about the submodel's pivot with its
                // current angles.
                angles turn;
                // Two pi minus an angle is the opposite turn: 0.5 becomes about 5.78, the same as
                // -0.5. For a turn about one axis this makes up for vec3d_rotate, which goes into
                // a matrix's frame rather than out of it.
                turn.p = VM_TWO_PI - parent->angles.p;
                turn.b = VM_TWO_PI - parent->angles.b;
                turn.h = VM_TWO_PI - parent->angles.h;
                matrix m;
                matrix_from_angles(&m, &turn);
                vec3d local;
                // The pivot is taken off before the turn and put back after it; otherwise the
                // point would swing about the model's origin. The normal is a direction, so it is
                // turned without any shift.
                vec3d_sub(&local, &gpt->position, &parent->offset);
                vec3d_rotate(&pnt, &local, &m);
                vec3d_add_to(&pnt, &parent->offset);
                vec3d_rotate(&norm, &gpt->normal, &m);
            }

            // A bank of another type draws nothing.
            if (bank->type == 0) {
                mt_draw_glow_bitmap(bank, &pnt, &norm, gpt->radius, software);
            } else if (bank->type == 1) {
                mt_draw_glow_quad(bank, &pnt, &norm, gpt->radius, software);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Engine glows

// One emission of a thruster particle definition at a glow point.
static void mt_emit_thruster_particles(const thruster_particle_info *def, const object *objp, const vec3d *world_pos,
                                       const matrix *orient, float radius)
{
    particle_emitter_info pe;
    memset(&pe, 0, sizeof(pe));
    pe.pos = *world_pos;
    // Particles leave against the object's forward vector, whatever way the glow point's own
    // normal points.
    vec3d_copy_scale(&pe.normal, &orient->fvec, -1.0f);
    pe.velocity = objp->phys_info.vel;
    // The speed range follows the object's speed: at 80 the particles get 60 to 100, and a resting
    // object gives 0 for both ends.
    const float speed = vec3d_mag_quick(&objp->phys_info.vel);
    pe.speed_min = 0.75f * speed;
    pe.speed_max = 1.25f * speed;
    pe.count_min = def->count_min;
    pe.count_max = def->count_max;
    pe.radius_min = radius * def->min_radius;
    pe.radius_max = radius * def->max_radius;
    pe.normal_variance = def->variance;
    // The lifetime comes from the bitmap's animation.
    particle_emit(&pe, PARTICLE_BITMAP, def->bitmap, 1.0f);
}

// One pass over the glow points fills the batchers and emits particles; the batches are drawn only
// after it. The caller must have entered the model's instance, as the eye is compared with
// model-frame points, while orient and pos must describe the same placement for fog and particles.
void model_render_thrusters(int model_num, int objnum, ship *shipp, const matrix *orient, const vec3d *pos)
{
    const model_thruster_state &ts = Model_thruster_state;
    loaded_model *pm = model_get_polymodel(model_num);
    // The primary glow bitmap switches everything here: without it there are no other glows and no
    // particles either.
    if (!pm || ts.primary_glow_bitmap < 0 || !pm->thruster_banks || pm->thruster_bank_count <= 0) {
        return;
    }

    // The points are counted first because the batchers need their room before filling. Each point
    // adds at most one item to each batcher, so the total is enough; banks skipped later just
    // leave room unused.
    int point_total = 0;
    for (int i = 0; i < pm->thruster_bank_count; i++) {
        point_total += pm->thruster_banks[i].point_count;
    }
    if (point_total <= 0) {
        return;
    }
    geom_batcher_allocate(&Thruster_primary_batcher, point_total, 0);
    if (ts.secondary_glow_bitmap >= 0) {
        geom_batcher_allocate(&Thruster_secondary_batcher, point_total, 0);
    }
    if (ts.tertiary_glow_bitmap >= 0) {
        geom_batcher_allocate(&Thruster_tertiary_batcher, point_total, 0);
    }

    // The exhaust bends away from the way the ship turns.
    vec3d bend = {0.5f * ts.rotation.y, -0.5f * ts.rotation.x, -1.0f};
    // Without rotation the direction is (0, 0, -1). A rotation.y of 1 gives (0.5, 0, -1), which
    // normalizes to about (0.447, 0, -0.894).
    vec3d_normalize_quiet(&bend);

    const bool nebula = mt_full_nebula();
    const object *objp = (objnum >= 0 && objnum < MAX_OBJECTS) ? &obj_array[objnum] : nullptr;
    const bool is_ship = objp && objp->type == OBJ_SHIP;
    const ship_class_info *sic =
        (shipp && shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES) ? &Ship_classes[shipp->ship_class]
                                                                                  : nullptr;

    for (int i = 0; i < pm->thruster_bank_count; i++) {
        const model_thruster_bank *bank = &pm->thruster_banks[i];
        // The test needs both a ship object and a ship record. A bank of a failed engine is passed
        // over whole, so its particles stop along with its glows.
        if (is_ship && shipp && !model_subsystem_is_working(objnum, bank->subsystem_index)) {
            continue;
        }

        for (int j = 0; j < bank->point_count; j++) {
            const model_glow_point *gpt = &bank->points[j];
            const vec3d *p = &gpt->position;
            const float r = gpt->radius;

            vec3d to_eye;
            vec3d_normalized_dir(&to_eye, &r3d_view_position, p);
            const float dot = vec3d_dot(&to_eye, &gpt->normal);

            vec3d t;
            // The substitute axis only feeds the size. The dot product with a zero normal is 0, so
            // such a point has no primary glow but can still have the other two.
            if (mt_is_zero(&gpt->normal)) {
                t.x = 1.0f;
                t.y = 0.0f;
                t.z = 0.0f;
            } else {
                vec3d_copy_normalize(&t, &gpt->normal);
            }
            // The scaled normal, shifted by 0.1 on each axis, sets the size. For a normal of (0,
            // 0, -1), length 1.0 gives (-0.1, -0.1, -1.1) and m of about 1.11; length 0.1 gives
            // about 0.245.
            t.x = t.x * ts.x_scale - 0.1f;
            t.y = t.y * ts.y_scale - 0.1f;
            t.z = t.z * ts.length - 0.1f;
            const float m = std::fabs(vec3d_mag(&t));

            // The fixed 3.4 keeps the glow from shrinking away at low thrust: m of 1.11 gives
            // about 4.84, and m of 0.245 still gives about 3.72.
            const float g = m * MT_GLOW_SIZE_SCALE + 3.4f;
            // The primary glow shows only from the side its normal points to, with full alpha from
            // a dot product of one third; 0.2 gives 0.6.
            float alpha = dot > 0.0f ? std::min(3.0f * dot, 1.0f) : 0.0f;
            float fog_factor = 1.0f;

            if (nebula) {
                vec3d world;
                vec3d_unrotate(&world, p, orient);
                vec3d_add_to(&world, pos);
                const float fog = neb2_get_fog_amount_at(&world);
                // Fog is kept in two forms: alpha joins it with the facing fade for the primary
                // glow, while fog_factor holds fog alone for the glows that don't use that fade.
                alpha = std::min(alpha * (1.0f - fog), 1.0f);
                fog_factor = std::min(1.0f - fog, 1.0f);
                mt_fog_off();
            }

            const float size = (0.5f * ts.glow_length_factor + g) * r;
            vertex v;
            mt_make_vertex(&v, p, Cmdline_nohtl != 0);

            if (alpha > 0.0f) {
                const ubyte c = mt_colour_byte(alpha);
                // The whole batch is drawn with one bitmap alpha of 1.0, so the brightness of a
                // single point has to travel in its vertex colour.
                v.r = v.g = v.b = v.a = c;
                geom_batcher_add_bitmap(&Thruster_primary_batcher, &v, 0, size * 0.5f * ts.primary_radius_factor,
                                        size * 0.325f);
            }

            if (ts.tertiary_glow_bitmap >= 0) {
                // The vertex is used again, so its colour must be set anew here. The fog factor
                // alone applies, which keeps this glow visible from behind as well.
                const ubyte c = mt_colour_byte(fog_factor);
                v.r = v.g = v.b = v.a = c;
                geom_batcher_add_bitmap_rotated(&Thruster_tertiary_batcher, &v, 0,
                                                size * 0.6f * ts.tertiary_radius_factor, m * 4.0f, std::fabs(dot));
            }

            if (ts.secondary_glow_bitmap >= 0) {
                const float k = m * MT_BEAM_SIZE_SCALE + 1.7f;
                // The beam fades out when seen from ahead of the exhaust. With a dot product of
                // -0.75 or less it is gone, -0.5 gives 0.75, and from about -0.42 on it is full.
                float beam_alpha = (vec3d_dot(&to_eye, &bend) + 0.75f) * 3.0f;
                if (beam_alpha > 1.0f) {
                    beam_alpha = 1.0f;
                }
                if (beam_alpha > 0.0f) {
                    if (nebula) {
                        beam_alpha *= fog_factor;
                    }
                    vec3d beam_end;
                    // With both factors at 1 the beam is four times as long as the width value
                    // passed. For m of 1.11 and a radius of 2, k is about 5.03, the width about 10
                    // and the length about 40.
                    vec3d_scale_add(&beam_end, p, &bend, 4.0f * k * r * ts.secondary_length_factor);
                    geom_batcher_add_beam(&Thruster_secondary_batcher, p, &beam_end,
                                          k * r * ts.secondary_width_factor, beam_alpha);
                }
            }

            // Emission happens on every call for each working point, so drawing the same ship
            // twice in a frame also emits twice.
            if (sic && objp) {
                vec3d world;
                vec3d_unrotate(&world, p, orient);
                vec3d_add_to(&world, pos);
                const thruster_particle_info *defs =
                    ts.afterburner ? sic->afterburner_particles : sic->thruster_particles;
                const int def_count = ts.afterburner ? sic->afterburner_particle_count : sic->thruster_particle_count;
                for (int d = 0; d < def_count && d < MAX_THRUSTER_PARTICLES; d++) {
                    mt_emit_thruster_particles(&defs[d], objp, &world, orient, r);
                }
            }
        }
    }

    // The old depth mode is kept and put back after the last batch, so later drawing isn't left in
    // the mode of the glows.
    const int old_zbuffer = gr_screen.gf_zbuffer_set(2);
    gr_screen.gf_set_bitmap(ts.primary_glow_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    geom_batcher_render(&Thruster_primary_batcher, MT_PRIMARY_GLOW_FLAGS);
    // Each bitmap is set directly before its own batch, because a batcher draws with whatever
    // bitmap is current.
    if (ts.secondary_glow_bitmap >= 0) {
        gr_screen.gf_set_bitmap(ts.secondary_glow_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
        geom_batcher_render(&Thruster_secondary_batcher, MT_SECONDARY_GLOW_FLAGS);
    }
    if (ts.tertiary_glow_bitmap >= 0) {
        gr_screen.gf_set_bitmap(ts.tertiary_glow_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
        geom_batcher_render(&Thruster_tertiary_batcher, MT_TERTIARY_GLOW_FLAGS);
    }
    gr_screen.gf_zbuffer_set(old_zbuffer);
}

// ---------------------------------------------------------------------------
// Insignias

void model_render_insignias(int model_num, int detail_level)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    const int bitmap = model_render_get_insignia_bitmap();
    if (!pm || pm->insignia_count <= 0 || bitmap < 0) {
        return;
    }
    // All the insignias share this bitmap, so it is set once, ahead of the loops.
    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);

    const bool software = Cmdline_nohtl != 0;
    // The counts are held to the sizes of the fixed tables here and for the faces below, so a
    // larger count in the model can't run past them.
    const int count = std::min(pm->insignia_count, MAX_MODEL_INSIGNIAS);
    for (int i = 0; i < count; i++) {
        const model_insignia *ins = &pm->insignias[i];
        if (ins->detail_level != detail_level) {
            continue;
        }
        const int faces = std::min(ins->face_count, MAX_INSIGNIA_FACES);
        for (int f = 0; f < faces; f++) {
            vertex verts[3];
            vertex *list[3];
            bool usable = true;
            for (int k = 0; k < 3; k++) {
                const int vi = ins->faces[f][k];
                // A single bad corner index drops the whole face, since the list would otherwise
                // hold a corner that was never filled. The other faces are still drawn.
                if (vi < 0 || vi >= ins->vertex_count || vi >= MAX_INSIGNIA_VERTICES) {
                    usable = false;
                    break;
                }
                vec3d corner;
                // Vertices are stored relative to the insignia's offset. Lighting below uses the
                // same shifted corner.
                vec3d_add(&corner, &ins->vertices[vi], &ins->offset);
                mt_make_vertex(&verts[k], &corner, software);
                verts[k].u = ins->u[f][k];
                verts[k].v = ins->v[f][k];
                if (software) {
                    // The face's own normal: the table holds one per face.
                    light_apply_rgb(&verts[k].r, &verts[k].g, &verts[k].b, &corner, &ins->normals[f],
                                    MT_INSIGNIA_LIGHT_FACTOR);
                }
                list[k] = &verts[k];
            }
            if (!usable) {
                continue;
            }
            // The flags follow the path: only software corners had their colours lit above.
            r3d_draw_poly(3, list, software ? MT_INSIGNIA_SW_FLAGS : MT_INSIGNIA_HW_FLAGS);
        }
    }
}

// ---------------------------------------------------------------------------
// Electrical arcs

// Draws one arc between two points of the current frame: split at a jittered
// midpoint while long enough, else three rods of falling width.
static void model_draw_arc_segment(const vec3d *v1, const vec3d *v2, const ubyte colour[3], const ubyte glow[3],
                                   int depth)
{
    // The quick distance is an approximation, good enough for deciding on a split and sizing the
    // jitter.
    const float len = vec3d_dist_quick(v1, v2);
    if (len >= MT_ARC_MIN_SPLIT_LENGTH && depth < MT_ARC_MAX_DEPTH) {
        vec3d mid;
        vec3d_avg(&mid, v1, v2);
        // Each axis moves by up to 0.15 of the length either way, so a piece of length 2 bends by
        // at most 0.3 per axis. The jitter shrinks with the pieces, giving large bends first and
        // fine ones later.
        mid.x += (rand_float01() - 0.5f) * len * 0.3f;
        mid.y += (rand_float01() - 0.5f) * len * 0.3f;
        mid.z += (rand_float01() - 0.5f) * len * 0.3f;
        // Both halves use the same midpoint, which keeps the arc joined. The depth limit ends the
        // recursion even when the jitter keeps the pieces long.
        model_draw_arc_segment(v1, &mid, colour, glow, depth + 1);
        model_draw_arc_segment(&mid, v2, colour, glow, depth + 1);
        return;
    }

    static const ubyte white[3] = {255, 255, 255};
    const ubyte *rod_colours[3] = {colour, glow, white};
    // The rods share one axis and are drawn from widest to narrowest: the arc's colour outside,
    // the paler glow within it and white as the core.
    static const float rod_widths[3] = {0.6f, 0.45f, 0.3f};
    for (int i = 0; i < 3; i++) {
        vertex templates[4];
        for (int k = 0; k < 4; k++) {
            templates[k] = vertex();
            templates[k].r = rod_colours[i][0];
            templates[k].g = rod_colours[i][1];
            templates[k].b = rod_colours[i][2];
            templates[k].a = 255;
        }
        r3d_draw_rod(v1, rod_widths[i], v2, rod_widths[i], templates, MT_ARC_FLAGS);
    }
}

void model_draw_arcs(int model_num, int submodel_num, uint flags)
{
    // The test comes before any random draw, so a skipped call uses up no random numbers here.
    if ((flags & MRF_OUTLINE_NO_COLOR) || !Interp_lightning) {
        return;
    }
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || !pm->submodels || submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return;
    }
    const submodel_info *sm = &pm->submodels[submodel_num];
    const int count = std::min(sm->arc_count, MAX_SUBMODEL_ARCS);
    for (int i = 0; i < count; i++) {
        if (sm->arc_types[i] == 0) {
            // One random bit picks between two shades for the whole arc. It is drawn again for
            // each arc on each call, which makes the arcs flicker.
            const bool first = (rand_counted() & 0x10) != 0;
            Arc_colour[0] = first ? 64 : 128;
            Arc_colour[1] = first ? 64 : 128;
            Arc_colour[2] = 255;
        } else if (sm->arc_types[i] == 1) {
            const bool first = (rand_counted() & 0x10) != 0;
            Arc_colour[0] = first ? 64 : 128;
            Arc_colour[1] = first ? 64 : 128;
            Arc_colour[2] = first ? 5 : 10;
        }
        ubyte glow[3];
        for (int k = 0; k < 3; k++) {
            // The glow is halfway from the arc's colour to white, in whole numbers: 64 gives 64 +
            // 95 = 159, 128 gives 191, and 255 stays 255. The sum can't pass 255, so the cast
            // loses nothing.
            glow[k] = (ubyte)(Arc_colour[k] + (255 - Arc_colour[k]) / 2);
        }
        model_draw_arc_segment(&sm->arcs[i][0], &sm->arcs[i][1], Arc_colour, glow, 0);
    }
}
